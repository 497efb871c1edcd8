// The still-play server's own state: shared by its task's source files only.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/extif/extif_conv.h"
#include "app/playsrv/play_still.h"
#include "fs/file_ctrl/file_img.h"

enum PlayCmd : uint32_t {
    PLAY_CMD_FIRST = 3,
    PLAY_CMD_DECODE = 3,
    PLAY_CMD_READ = 4,
    PLAY_CMD_DECODE_DONE = 5,
    PLAY_CMD_FILE_READ_DONE = 6,
    PLAY_CMD_PICTURE_DONE = 7,
    PLAY_CMD_FETCH = 8,
    PLAY_CMD_FETCH_FILE_DONE = 9,
    PLAY_CMD_FETCH_PICTURE_DONE = 10,
    PLAY_CMD_CANCEL = 11,
    PLAY_CMD_ZOOM = 12,
    PLAY_CMD_ZOOM_READ = 13,
    PLAY_CMD_ZOOM_FILE_READ_DONE = 14,
    PLAY_CMD_ZOOM_PICTURE_DONE = 15,
    PLAY_CMD_ZOOM_SIZE_DONE = 16,
    PLAY_CMD_ZOOM_DECODE_DONE = 17,
    PLAY_CMD_HISTOGRAM = 18,
    PLAY_CMD_HIST_READ = 19,
    PLAY_CMD_HIST_FILE_READ_DONE = 20,
    PLAY_CMD_HIST_PICTURE_DONE = 21,
    PLAY_CMD_HIST_DECODE_DONE = 22,
    PLAY_CMD_HIST_DATA_DONE = 23,
    PLAY_CMD_SCROLL_OPEN_HELD = 24,
    PLAY_CMD_SCROLL_DECODE = 25,
    PLAY_CMD_SCROLL_DISPLAY = 26,
    PLAY_CMD_SCROLL_CLOSE = 27,
    PLAY_CMD_SCROLL_REPORT = 28,
    PLAY_CMD_SCROLL_FILE_DONE = 29,
    PLAY_CMD_SCROLL_PICTURE_DONE = 30,
    PLAY_CMD_MAG_FILE_DONE = 31,
    PLAY_CMD_MAG_PICTURE_DONE = 32,
    PLAY_CMD_WAIT_DRAW = 33,
    PLAY_CMD_S3D_DRAW = 34,
    PLAY_CMD_S3D_DRAW_READ = 35,
    PLAY_CMD_S3D_DRAW_FILE_DONE = 36,
    PLAY_CMD_S3D_DRAW_PICTURE_DONE = 37,
    PLAY_CMD_S3D_DRAW_DECODE_DONE = 38,
    PLAY_CMD_S3D_OPEN = 39,
    PLAY_CMD_S3D_DECODE = 40,
    PLAY_CMD_S3D_DISPLAY = 41,
    PLAY_CMD_S3D_CLOSE = 42,
    PLAY_CMD_S3D_REPORT = 43,
    PLAY_CMD_S3D_FILE_DONE = 44,
    PLAY_CMD_S3D_PICTURE_DONE = 45,
    PLAY_CMD_LAST = 45,
};

// Read status of an image.
enum : uint8_t { PLAY_RD_NONE = 0, PLAY_RD_READING = 2, PLAY_RD_READ = 3, PLAY_RD_FAILED = 4, PLAY_RD_RELEASED = 5 };
// Draw status of an image.
enum : uint8_t {
    PLAY_DR_WAIT = 0,
    PLAY_DR_READY = 1,
    PLAY_DR_NOTHING = 2,
    PLAY_DR_BUILT = 3,
    PLAY_DR_DECODING = 4,
    PLAY_DR_DRAWN = 5,
    PLAY_DR_FAILED = 6,
    PLAY_DR_DONE = 9,
};

// Which request runs on the pipeline's words and slots.
enum : uint32_t { PLAY_VAR_DRAW = 0, PLAY_VAR_HISTOGRAM = 1, PLAY_VAR_ZOOM = 2 };

// Zoom modes and aspect classes of the zoom draw.
enum : uint32_t { PLAY_ZOOM_ANY = 0, PLAY_ZOOM_OWN_ONLY = 2, PLAY_ZOOM_NONE = 3 };
enum : uint32_t { PLAY_ASPECT_UNKNOWN = 0, PLAY_ASPECT_NORMAL = 1, PLAY_ASPECT_WIDE = 2 };

// The zoom draw's own request copy and geometry; the pipeline's words serve it too.
struct PlayZoom {
    PlayZoomReq req;
    PlayZoomPos pos;
    PlayZoomResult result;
    uint32_t mode;    // PLAY_ZOOM_*
    uint32_t aspect;  // PLAY_ASPECT_*
    uint32_t thumb_width;
    uint32_t thumb_height;
    uint32_t size_read;  // 1 while the thumbnail is read for its size only
    // The magnified window of image 0, in picture coordinates, for the navigator's box.
    uint32_t window[4];
    uint32_t band;         // the picture's height (its 16:9 band for a wide picture)
    uint32_t pic_width;
    uint8_t rotation;
    uint32_t wide_width;   // the camera's own wide size: width and 16:9 band height
    uint32_t wide_band;
};
extern PlayZoom play_still_zoom;

// The draw pipeline's words, slots and per-image arrays.
struct PlayPipeline {
    PlayDrawImagesReq req;
    volatile uint32_t variant;  // PLAY_VAR_*, set with the read state by the request
    // Busy states, read and set by the request functions in the client's thread.
    volatile uint32_t read_state;  // 0 idle, 1 ready to read, 2 reading, 5 no more to read
    volatile uint32_t draw_state;  // 0 idle, 3 waiting, 4 decoding, 9 no more to draw
    uint32_t read_index;
    uint32_t draw_index;
    uint32_t cancel_pending;
    uint32_t hold;
    PlayImageSlot slots[PLAY_STILL_SLOTS];
    uint8_t read_status[PLAY_STILL_SLOTS];
    uint8_t draw_status[PLAY_STILL_SLOTS];
    uint8_t source[PLAY_STILL_SLOTS];
    uint8_t cache_reported[PLAY_STILL_SLOTS];
    uint32_t pending_id[PLAY_STILL_SLOTS];

    uint32_t half_grid;
    char maker[5];
    char model[16];
    uint32_t sizes[8];  // width and height of the camera's four image sizes
};
extern PlayPipeline play_still_pipe;

// The payload of a file-server read completion, as the server posts it to itself.
struct PlayFileReadMsg {
    CacheHeader* block;
    uint32_t result;
};
static_assert(sizeof(PlayFileReadMsg) <= 28, "a still-play payload is 28 bytes");

// The panel's pixel aspect when backup item 0x1100c00 reads 2: a picture is fitted 4/3 wider
// and its width drawn 3/4.
constexpr float PLAY_PANEL_WIDE = 1.3333334f;
constexpr float PLAY_PANEL_NARROW = 0.75f;

// The movie-kind flags of an image's type word.
constexpr uint32_t PLAY_MOVIE_MP4 = 0x40000000;
constexpr uint32_t PLAY_MOVIE_AVCHD = 0x20000000;
constexpr uint16_t PLAY_BLOG_SOURCE = 137;  // the still player's binary-log source
constexpr int32_t PLAY_BUSY_RETRY_MS = 50;  // before a refused companion request is sent again

// Picture geometry: up to a multiple, and to even pixel counts.
// The second picture of a two-picture file (a 3D still's right one) and the file's picture
// count, as the file server's parse record of the block holds them.
inline STL_ImgInfo play_still_RightPrimary(const CacheHeader* block) { return block->parse_data.pri_img_mp[0]; }
inline STL_ImgInfo play_still_RightPreview(const CacheHeader* block) { return block->parse_data.scn_img_mp[0]; }
inline uint32_t play_still_PictureCount(const CacheHeader* block) { return block->parse_data.mp_view_count; }

inline uint32_t play_still_RoundUp(uint32_t value, uint32_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}
inline uint32_t play_still_UpEven(uint32_t v) { return (v + 1) & ~1u; }
inline uint32_t play_still_DownEven(uint32_t v) { return v & ~1u; }

// Posts {command, payload} to mailbox 9: 0 posted, 1 not.
int32_t play_still_Post(uint32_t command, const void* payload, uint32_t length);
void play_still_Init();
// Runs one received message (a length other than 32 is command 0 and dropped).
void play_still_Dispatch(const uint8_t* message, int32_t length);
// 1 when the block's maker and model are this camera's.
uint32_t play_still_OwnCamera(const CacheHeader* block);
// File-server result to the server's result code.
int32_t play_still_MapFileResult(uint32_t result);

void play_still_ClearPipeline();
void play_still_StartDecode(bool histogram);
void play_still_StartZoom();
void play_still_ReadStep();
void play_still_FileReadDone(const uint8_t* payload);
void play_still_PictureDone(const uint8_t* payload);
void play_still_DecodeDone(const uint8_t* payload);
void play_still_HistogramDone(const uint8_t* payload);
void play_still_ZoomSizeDone(const uint8_t* payload);
// Gives an image's block back to the file server, without completion.
void play_still_FreeBlock(uint32_t object);
// The file-read completion of the pipeline (posts the running variant's command).
void play_still_FileReadCb(const void* completion);
void play_still_WaitDraw();
void play_still_Cancel(uint32_t kind);

// The single fetch (play_still_fetch.cpp).
struct PlayFetch {
    PlayGetImageReq req;
    volatile uint32_t state;  // 0 idle, 1 requested, 2 reading, 3 done, 4 failed, 7 cancelled
    uint32_t cancel;
    uint32_t pending_id;
    PlayGetImageResult result;
};
extern PlayFetch play_still_fetch;
void play_still_ClearFetch();
void play_still_FetchStart();
void play_still_FetchFileDone(const uint8_t* payload);
void play_still_FetchPictureDone(const uint8_t* payload);
void play_still_FetchCancel();
// The panorama scroll (play_still_scroll.cpp): its notices' registration at the task's
// start, commands 24 to 30, and the current run id.
void play_still_ScrollInit();
void play_still_ScrollCommand(uint32_t command, const uint8_t* payload);
uint8_t play_still_ScrollRunId();
// What the scroll and 3D paths share (play_still_scroll.cpp): a read block's completion
// posted as {block, result} with command `Cmd` (a failed picture command gives no block),
// a panorama notice posted for its client's command, the event of a companion scroll notice
// for the current run (0 refused; a stop takes the next run id; `kind6` also ends a run with
// kind 6), the display record written into a block, and a display step's answer (false for
// a failed step, reported as such).
void play_still_PostBlock(uint32_t command, CacheHeader* block, uint32_t result);
template <uint32_t Cmd>
void play_still_BlockFileCb(const void* completion) {
    const auto* done = static_cast<const FileCtrlImageDone*>(completion);
    play_still_PostBlock(Cmd, done != nullptr ? done->header : nullptr, done != nullptr ? done->result : 1u);
}
template <uint32_t Cmd>
int32_t play_still_BlockPictureCb(void* data, uint32_t, ExtifCmdDesc*) {
    const auto* done = static_cast<const ExtifPictureCmp*>(data);
    bool ok = done != nullptr && done->errCode == 0;
    play_still_PostBlock(Cmd, ok ? reinterpret_cast<CacheHeader*>(done->cacheAddr) : nullptr, done != nullptr ? done->errCode : 1u);
    return 0;
}
void play_still_PostNotice(uint32_t command, uint16_t event, const void* data, uint16_t length);
uint16_t play_still_ScrollNoticeEvent(const ExtifScrollDisplayNotify* notice, std::atomic<uint8_t>* run_id, bool kind6,
                                      uint8_t raw[10]);
void play_still_ScrollWriteDisplay(CacheHeader* block, const uint8_t* record, uint32_t mode);
bool play_still_ScrollDisplayAnswer(const void* data, uint8_t run, std::atomic<uint8_t>* run_id, uint32_t command);
// Below full HD the external rectangles are given in a 640 x 480 space (the parameter builders).
void play_still_ScaleBelowFullHd(uint32_t plane_w, uint32_t plane_h, uint32_t* x, uint32_t* y, uint32_t* w, uint32_t* h);

// The 3D panorama scroll (play_still_s3dscroll.cpp): commands 39 to 45, its run id.
void play_still_S3DScrollCommand(uint32_t command, const uint8_t* payload);
uint8_t play_still_S3DScrollRunId();
// The 3D still draw (play_still_s3d.cpp): commands 34 to 38, and the decode parameters of
// one half (`right` the right picture) of image `index`: 0 built, 1 not drawn (the panel, a
// picture outside the limits).
void play_still_S3DDrawCommand(uint32_t command, const uint8_t* payload);
int32_t play_still_BuildS3DParam(const PlayDrawImagesReq* req, uint32_t index, uint8_t source, bool right,
                                 CacheHeader* block);
// Commands 31 and 32: the panorama header data for its client.
void play_still_MagCacheDone(uint32_t command, const uint8_t* payload);

// The zoom draw (play_still_zoom.cpp).
void play_still_ZoomInit();
void play_still_ZoomClear();
// Before image 0 is read: true when a read of the thumbnail for its size was issued (its
// completion is command 16).
bool play_still_ZoomBeforeRead(uint32_t r);
// The aspect class from a block the companion handed over: false when it cannot be told.
bool play_still_ZoomAspectFromBlock(const CacheHeader* block);
// The zoom draw's decode parameters for image `index`: 0 built, 1 not drawn.
int32_t play_still_BuildZoomParam(uint32_t index, uint8_t source, CacheHeader* block);

// Shared by the parameter builders (play_still_param.cpp).
struct PlayFit {
    uint32_t w, h;
};
// The shown picture fitted into `rect` (x, y, w, h): `fit_w` is the width the ratio is taken
// with, `scaled_factor` changes the scaled width back; both sizes limited to the rectangle.
PlayFit play_still_Fit(const uint16_t rect[4], float fit_w, float scaled_factor, uint32_t shown_w, uint32_t shown_h);
uint8_t play_still_Rotation(uint32_t rotate_flag, uint16_t orientation);
void play_still_PlaneSize(uint16_t width, uint16_t height, uint8_t rotation, uint16_t* out_w, uint16_t* out_h);
void play_still_PutRect(uint16_t out[4], uint32_t x, uint32_t y, uint32_t w, uint32_t h);
void play_still_Tone(DecParamArea* p);
// The decode's source: the picture's rotation on both planes, the chosen picture `select`
// at width x height (rounded up to the decoder's 16 x 8 units), cropped whole.
void play_still_SetSource(DecParamArea* p, uint8_t rotation, uint8_t select, uint32_t width, uint32_t height);
bool play_still_IsAvchd(uint32_t object);
// 1 when backup item 0x1100c00 says the panel's pixels are not square.
bool play_still_PanelAspect();
