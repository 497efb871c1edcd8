// Still-play server: has the companion processor decode still images (and movie
// thumbnails) into the panel or the external output. Its task tsk_play serves mailbox 9;
// the request functions run in the client's thread and only post.
#pragma once

#include <cstdint>

#include "fs/file_ctrl/file_img_cache.h"

// Result codes of the server.
constexpr int32_t PLAY_OK = 0;
constexpr int32_t PLAY_ERR_NG = 1;
constexpr int32_t PLAY_ERR_PARAM = 2;
constexpr int32_t PLAY_ERR_MEDIA0 = 3;
constexpr int32_t PLAY_ERR_MEDIA1 = 4;
constexpr int32_t PLAY_ERR_FILE_BUSY = 5;
constexpr int32_t PLAY_ERR_BUSY = 6;
constexpr int32_t PLAY_ERR_CANCEL = 7;

// Module ids.
constexpr uint32_t SRV_PLAY_STILL = 0x401;
constexpr uint32_t APP_VIEW = 0x102;

constexpr int32_t PLAY_STILL_MBF = 9;
constexpr int32_t PLAY_STILL_MSG_SIZE = 32;
constexpr uint32_t PLAY_STILL_SLOTS = 25;
// The server's number in the mode task's power sequence.
constexpr int32_t PLAY_STILL_MODULE_NO = 25;

// Client events.
constexpr uint32_t PLAY_EVENT_COMP = 0;
constexpr uint32_t PLAY_EVENT_CANCEL_END = 1;
constexpr uint32_t PLAY_EVENT_GET_CACHE = 2;
constexpr uint32_t PLAY_EVENT_COMP_DRAW = 3;

// One image of a draw request: its rectangle on the panel and on the external output, and
// its object number (bit 30: MP4 movie; bit 29 without bit 30: AVCHD movie).
struct PlayImageRect {
    uint16_t panel[4];  // x, y, width, height
    uint16_t ext[4];
    uint32_t object;
};
static_assert(sizeof(PlayImageRect) == 20, "image rectangle entry");

// What the client hears of one image.
struct PlayImageSlot {
    int32_t result;
    CacheHeader* block;  // null when none is held
    uint32_t object;
    uint32_t own_camera;  // 1 when this camera shot it
};

struct PlayClientEvent {
    uint32_t event;
    PlayImageSlot* slot;  // null for COMP and CANCEL_END
    const void* data;     // the zoom draw's result record with its final event, else null
};
using PlayClientFn = void (*)(const PlayClientEvent* event);

constexpr uint32_t PLAY_OUTPUT_EXTERNAL = 2;
// Draw kinds.
constexpr uint32_t PLAY_DRAW_THUMB_FIRST = 0;
constexpr uint32_t PLAY_DRAW_THUMB_FIRST_B109 = 1;
constexpr uint32_t PLAY_DRAW_PRIMARY_FIRST = 2;

// The draw-images request (copied; the image list must stay valid until the request ends).
struct PlayDrawImagesReq {
    uint32_t requester;  // APP_VIEW from the views
    uint32_t draw_kind;
    uint32_t reserved;
    uint32_t word12;     // 1 sets byte 40 of the decode parameters
    uint32_t rotate;     // 1: turn each picture by its Exif orientation
    PlayClientFn client;
    uint32_t output;     // PLAY_OUTPUT_EXTERNAL, else the panel
    uint16_t panel_plane_width;
    uint16_t panel_plane_height;
    uint16_t ext_plane_width;
    uint16_t ext_plane_height;
    const PlayImageRect* images;
    uint32_t count;      // 1 .. PLAY_STILL_SLOTS
};

// Decode sources of an image.
constexpr uint8_t PLAY_SRC_THUMBNAIL = 1;
constexpr uint8_t PLAY_SRC_PRIMARY = 2;
constexpr uint8_t PLAY_SRC_PREVIEW = 3;
constexpr uint8_t PLAY_SRC_PREVIEW_SIZE = 4;  // preview read to learn the primary's size

// Image limits (inclusive), set at the task's start.
extern uint32_t play_still_ImageXMAX;
extern uint32_t play_still_ImageYMAX;
extern uint32_t play_still_ImageXMIN;
extern uint32_t play_still_ImageYMIN;

// 1 when a picture of this size can be decoded.
bool play_still_InLimits(uint32_t width, uint32_t height);

// Fills the decode parameter area of `block` for image `index` of `req`, decoded from
// `source`: 0 built, 1 the picture cannot be drawn (no block, unknown source, a size
// outside the limits).
int32_t play_still_BuildDecParam(const PlayDrawImagesReq* req, uint32_t index, uint8_t source, CacheHeader* block);

// ---- requests ------------------------------------------------------------------------------------

// The single fetch: the preview data of one object handed to the client without drawing.
struct PlayGetImageResult {
    int32_t result;
    CacheHeader* block;  // valid during the client call only
    uint32_t object;
    uint32_t own_camera;
};
struct PlayGetImageEvent {
    uint32_t cancelled;  // 1 when the fetch was cancelled (result 7)
    const PlayGetImageResult* result;
};
using PlayGetImageFn = void (*)(const PlayGetImageEvent* event);
struct PlayGetImageReq {
    uint32_t requester;
    PlayGetImageFn client;
    uint32_t object;
};
// 6 busy, 2 without client, 1 not posted, else 0.
int32_t PLAY_STILL_ReqGetImage(const PlayGetImageReq* req);

// 6 busy, 2 bad record, 1 not posted, else 0.
int32_t PLAY_STILL_ReqDecode(const PlayDrawImagesReq* req);
// The same, and the companion's histogram of each drawn picture is read into its block
// before PLAY_EVENT_COMP_DRAW.
int32_t PLAY_STILL_ReqDecodeHistogram(const PlayDrawImagesReq* req);

// ---- zoom draw -----------------------------------------------------------------------------------

// Where the magnified view looks, in reference coordinates (play_still_ImageXMAX x YMAX).
struct PlayZoomPos {
    uint32_t x;
    uint32_t y;
    uint32_t step;  // index into the magnification table
};
// Position modes: below 2 the server opens a new view, from 2 on it uses the client's.
constexpr uint32_t PLAY_ZOOM_POS_NEW = 0;
constexpr uint32_t PLAY_ZOOM_POS_CLIENT = 2;

struct PlayZoomReq {
    uint32_t requester;  // APP_VIEW from the views
    uint32_t kind;       // 2
    uint32_t reserved;
    uint32_t pos_mode;
    uint32_t word16;     // 1 sets byte 40 of the decode parameters
    uint32_t rotate;
    PlayClientFn client;
    uint32_t output;
    uint16_t panel_plane_width;
    uint16_t panel_plane_height;
    uint16_t ext_plane_width;
    uint16_t ext_plane_height;
    const PlayImageRect* images;  // entry 0 the magnified view, entry 1 the navigator
    const PlayZoomPos* pos;
    uint32_t count;               // 1 or 2
};

// Edge flags of the view, in screen directions.
constexpr uint32_t PLAY_ZOOM_EDGE_TOP = 1;
constexpr uint32_t PLAY_ZOOM_EDGE_BOTTOM = 2;
constexpr uint32_t PLAY_ZOOM_EDGE_LEFT = 4;
constexpr uint32_t PLAY_ZOOM_EDGE_RIGHT = 8;

// Handed to the client with the zoom draw's final event (PlayClientEvent::data).
struct PlayZoomResult {
    uint32_t step;
    int32_t shown;   // the magnification in tenths as the screens show it; -1 beyond the table
    uint32_t edges;  // PLAY_ZOOM_EDGE_*
    uint32_t x;      // the view's centre, reference coordinates, even
    uint32_t y;
    uint32_t box[4];  // the navigator's box on the display: x, y, width, height
};

constexpr uint32_t PLAY_ZOOM_STEPS = 37;
struct PlayZoomMag {
    uint32_t shown;
    float mag;
};
extern const PlayZoomMag magTableEY_WIDE[PLAY_ZOOM_STEPS];

// 6 busy, 2 bad record (no client, no list, no position, count not 1 or 2), 1 not posted.
int32_t PLAY_STILL_ReqZoomDecode(const PlayZoomReq* req);

// ---- the panorama's header data ------------------------------------------------------------------

using PlayMagCacheFn = void (*)(CacheHeader* block);
// Reads the object's header data for the client, which keeps the block until
// PLAY_PANORAMA_FreeMagCache: 0 started, 1 the object is nowhere (the client is not called),
// 5 the status or the read failed (the client is called at once with null).
int32_t PLAY_PANORAMA_GetMagCache(uint32_t object, PlayMagCacheFn client);
// 0 for object 0 (nothing sent); else the file server's answer to giving the block back.
int32_t PLAY_PANORAMA_FreeMagCache(uint32_t object);
// ---- the panorama scroll ---------------------------------------------------------------------------

// What the scroll client hears: {event, length, data}; the open and decode answers carry the
// companion's 12 answer bytes (byte 0: 0 done, 1 failed, else fatal), the display answers
// {result, run id}, the close {result}, the notices the companion's first 10 bytes.
constexpr uint16_t PLAY_PANORAMA_OPEN_FINISH = 44;
constexpr uint16_t PLAY_PANORAMA_DEC_FINISH = 45;
constexpr uint16_t PLAY_PANORAMA_PLAY_FINISH = 46;
constexpr uint16_t PLAY_PANORAMA_PLAY_END = 47;
constexpr uint16_t PLAY_PANORAMA_STOP_FINISH = 48;
constexpr uint16_t PLAY_PANORAMA_CLOSE_FINISH = 49;
constexpr uint16_t PLAY_PANORAMA_DISP_NOTIFY = 50;
constexpr uint16_t PLAY_PANORAMA_STOP_NOTIFY = 51;
struct PlayPanoramaNotice {
    uint16_t event;
    uint16_t length;
    uint8_t data[12];
};
using PlayScrollFn = void (*)(const PlayPanoramaNotice* notice);
// The records the client fills: the open record (six 16-bit fields, five 32-bit fields), the
// decode record (an image of the decode parameter area), the display record.
constexpr uint32_t PLAY_SCROLL_OPEN_BYTES = 116;
constexpr uint32_t PLAY_SCROLL_DECODE_BYTES = 132;
constexpr uint32_t PLAY_SCROLL_DISPLAY_BYTES = 44;
struct PlayScrollDecodeReq {
    const void* record;  // PLAY_SCROLL_DECODE_BYTES
    uint32_t word;
};
struct PlayScrollDisplayReq {
    const void* record;  // PLAY_SCROLL_DISPLAY_BYTES
    uint32_t mode;       // 0 start, 1 stop
};
// The one scroll client: 0, 2 for none.
int32_t PLAY_STILL_SetScrollCallback(PlayScrollFn client);
// Reads the panorama at the request's read index (in the caller's thread) and opens the
// scroll on it; every failure is reported to the client as a failed open. 0 asked.
int32_t PLAY_STILL_ReqScrollOpen(const void* const* open_record, const PlayDrawImagesReq* req);
int32_t PLAY_STILL_ReqScrollDecode(const PlayScrollDecodeReq* req);
int32_t PLAY_STILL_ReqScrollDisplay(const PlayScrollDisplayReq* req);
// Gives the panorama's block back, then closes; the other form only closes.
int32_t PLAY_STILL_ReqScrollClose();
int32_t PLAY_STILL_ReqScrollCloseOnly();
// The companion's scroll notices (IPCM thread): 0 taken, 1 refused (a stale run, another
// kind).
struct ExtifCmdDesc;
int32_t PLAY_STILL_ScrollDispNotifyCb(void* data, uint32_t reserved, ExtifCmdDesc* desc);
// The 3D still draw on the external output (output 2): each image's left picture in the
// left half of its rectangle, the right one in the right half; the client hears each image
// and the end as from PLAY_STILL_ReqDecode. 6 while one runs, 2 a bad request.
int32_t PLAY_STILL_DrawS3DImage(const PlayDrawImagesReq* req);

// The 3D panorama scroll: the same steps on both pictures of a 3D panorama, decoded side by
// side, with its own client; while open it takes the companion's scroll notices.
int32_t PLAY_STILL_SetS3DScrollCallback(PlayScrollFn client);
// Refused (a failed open reported, nothing changed) while a 3D scroll is open.
int32_t PLAY_STILL_ReqS3DScrollOpen(const void* const* open_record, const PlayDrawImagesReq* req);
int32_t PLAY_STILL_ReqS3DScrollDecode(const PlayScrollDecodeReq* req);
int32_t PLAY_STILL_ReqS3DScrollDisplay(const PlayScrollDisplayReq* req);
int32_t PLAY_STILL_ReqS3DScrollClose();
int32_t PLAY_STILL_S3DScrollNotifyCb(void* data, uint32_t reserved, ExtifCmdDesc* desc);
// The request the draw pipeline holds (the debug menu's scroll runs on it).
const PlayDrawImagesReq* play_still_get_ReqDrawImagesInfo();

// Posts {11, kind}: the mailbox layer's result.
int32_t PLAY_STILL_ReqCancel(uint32_t kind);

// The mode task's power steps: the function is called at once with PLAY_STILL_MODULE_NO;
// its result is returned (0 without a function).
using PlayModeFn = int32_t (*)(int32_t module);
int32_t PLAY_STILL_ReqPreoff(PlayModeFn fn);
int32_t PLAY_STILL_ReqPreoffCancel(PlayModeFn fn);
int32_t PLAY_STILL_ReqOff(PlayModeFn fn);

void tsk_play();

// The still-play server's debug menu on the test FIFO: (argument count, arguments; the first
// is the command). An unknown or missing command runs `help`.
int32_t PLAY_DbgMenu(int32_t argc, const char* const* argv);
