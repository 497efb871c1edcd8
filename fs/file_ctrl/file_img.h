// The image requests of the file server that the playback side uses: get an object's
// images into the image cache and give them back. The answer of a get-image request holds
// the object's CacheHeader (file_img_cache.h) until the matching free-image-memory request.
#pragma once

#include <cstdint>

#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_img_cache.h"

// Completion of a get-image request: the header on success, null on failure.
struct FileCtrlImageDone {
    CacheHeader* header;
    uint32_t id;
    uint32_t result;
};

struct FileCtrlGetImageReq {
    uint32_t object;
    uint32_t parts;  // FILE_IMG_* cache-type bits
    FileCtrlCallback callback;
};
struct FileCtrlFreeImageReq {
    uint32_t object;
    FileCtrlCallback callback;  // may be null; gets {id, result}
};
// Gives back `count` holds of one object at once.
struct FileCtrlFreeImageMultiReq {
    uint32_t object;
    uint32_t count;
    FileCtrlCallback callback;  // may be null; gets {id, result}
};
// Read-ahead of the objects around the current one: on (1) or off (0), and which part it
// reads (FILE_IMG_PRI, FILE_IMG_SCN or FILE_IMG_THM; the screennail at start).
struct FileCtrlCacheAheadReq {
    uint32_t value;  // its low byte
    FileCtrlCallback callback;  // FileCtrlDone
};

// 0 posted, 2 not posted, 3 bad arguments (no part bit in 0x3f; a count of 0).
int32_t FILE_CTRL_GetImage(const FileCtrlGetImageReq* req, uint32_t* id);
// An MP4 movie's thumbnail (object number with FILE_CTRL_OBJ_MOVIE) as a picture, read from
// the thumbnail file beside the movie into the image cache: FileCtrlImageDone, as GetImage.
int32_t FILE_CTRL_GetMp4ThmImage(const FileCtrlGetImageReq* req, uint32_t* id);
// An AVCHD movie's thumbnail, held by the media core's AV index of the medium (`handle`),
// as a picture: its JPEG becomes the object's thumbnail and primary. FileCtrlImageDone, as
// GetImage; 2 when the AV index does not know the movie (or none is installed), 3, 5, 9, 10
// for the index's other refusals, 20 for data that is no JPEG.
struct FileCtrlAvcHdThmReq {
    uint32_t object;
    uint32_t handle;
    FileCtrlCallback callback;
};
int32_t FILE_CTRL_GetAvcHdThmImage(const FileCtrlAvcHdThmReq* req, uint32_t* id);
// The AV index as the file server asks it: the program installs the media core's at start;
// the calls run in the file server's task under semaphore 158. Each answers 0 or the media
// core's result.
struct FileCtrlAviIndex {
    // The content id of the entry {category 0, group = folder, content = file}.
    uint32_t (*content_id)(uint32_t handle, uint16_t folder, uint16_t file, uint32_t* content);
    // The content's thumbnail JPEG into `buffer` (room for `size` bytes) and its length.
    uint32_t (*thumbnail)(uint32_t handle, uint32_t content, uint32_t size, uint8_t* buffer, uint32_t* length);
    // The still the file server has just written (its file at `path`, shot at the date and
    // time given as year, month, day, hour, minute, second) registered in the card's index,
    // and the still of DCF number folder * 10000 + file removed from it once its files are
    // deleted; both write the index out. The index's own manager is used (none: 1).
    uint32_t (*register_still)(const char* path, const uint16_t shot[6]);
    uint32_t (*remove_still)(uint16_t folder, uint16_t file);
};
void FILE_CTRL_SetAviIndex(const FileCtrlAviIndex* index);  // null: none
constexpr uint32_t FILE_CTRL_AVI_THUMBNAIL_MAX = 0x50000;
int32_t FILE_CTRL_FreeImageMemory(const FileCtrlFreeImageReq* req, uint32_t* id);
int32_t FILE_CTRL_FreeImageMemoryMulti(const FileCtrlFreeImageMultiReq* req, uint32_t* id);
int32_t FILE_CTRL_SetCacheAhead(const FileCtrlCacheAheadReq* req, uint32_t* id);
int32_t FILE_CTRL_SetCacheAheadType(const FileCtrlCacheAheadReq* req, uint32_t* id);
