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

// 0 posted, 2 not posted, 3 bad arguments (no part bit in 0x3f).
int32_t FILE_CTRL_GetImage(const FileCtrlGetImageReq* req, uint32_t* id);
int32_t FILE_CTRL_FreeImageMemory(const FileCtrlFreeImageReq* req, uint32_t* id);
