// The client records of the EXTIF commands: the descriptor every layer works on, the callback
// type, and the records a client hands to an operation (to the companion) or receives in its
// callback (from the companion). The converters (extif_conv.h) read and write them; a client
// below the companion interface (the system services' beeps and clock) fills them without a
// link to it and hands them up through the requests the interface installs.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- commands and callbacks -------------------------------------------------------------------

// The unit every layer works on. On send `data` is the client's record; on receive the
// converted record (a 256-byte buffer of the receive task, valid during the callback).
struct ExtifCmdDesc {
    uint32_t cmd_id;
    uint32_t kind;
    void* data;
};

// A completion or notification callback: (data, a reserved word, the descriptor).
using ExtifCallback = int32_t (*)(void* data, uint32_t reserved, ExtifCmdDesc* desc);

// ---- client records: from the companion --------------------------------------------------------

struct ExtifSwitchModeCmp {
    uint8_t mode;
    uint8_t update_defect_info;
};
struct ExtifStartCaptReq {
    uintptr_t spoolAddr;  // logical, the header converted
    uint32_t smallMemoryBlockSize;
    uint8_t autoHdr2ndRelease;
    uint8_t postDevelopment;
    uint8_t option;  // payload byte 10
};
struct ExtifWriteCaptFileReq {
    uintptr_t spoolAddr;
    uint32_t smallMemoryBlockSize;
};
struct ExtifMemoryInfo {
    uintptr_t pSmblk;  // logical, the block converted
};
struct ExtifObjEntryRemove {
    uint32_t dcfobj_no[4];
};
struct ExtifLiveviewCmp {
    uint16_t errCode;
    uint16_t main_lv_pixel_width;
    uint16_t main_lv_pixel_height;
};
struct ExtifHistogramDataCmp {
    uintptr_t cacheAddr;
    uint16_t errCode;
};
struct ExtifPictureCmp {
    uint16_t errCode;
    uintptr_t cacheAddr;
};
struct ExtifHistogramStartCmp {
    uint16_t errCode;
    uintptr_t address;  // written only when the companion gave one
};
struct ExtifAfInfoReq {  // also the face information
    uintptr_t pVoid;
    uint32_t size;
};
struct ExtifDdsDataInfo {
    uint32_t word0;  // read big-endian
    uint32_t word1;
    uint32_t count;  // always 2 from IPCM
};
struct ExtifAfIslandShift {
    int16_t adj_shift_x;
    int16_t adj_shift_y;
    uint16_t max_shift_x;
    uint16_t max_shift_y;
};
struct ExtifHistogramArea {
    uintptr_t histoDataAddr;
};
struct ExtifMfcZoomCmp {
    uint16_t value_a;  // payload bytes 2-3
    uint16_t value_b;  // payload bytes 4-5
    uint8_t value_c;   // payload byte 6
    uint8_t error;     // payload byte 0
};
struct ExtifLensUpdateProgress {
    uint32_t done;
    uint32_t total;
};
struct ExtifProgressNotify {
    uint32_t word0;
    uint32_t word1;
    uint8_t byte8;
};
struct ExtifScrollDisplayNotify {
    uint8_t byte0;
    uint8_t byte2;
    uint16_t value[4];
};

// ---- client records: to the companion -------------------------------------------------------

// The common head of a request whose callback precedes its parameters: {word 0, callback}
// then the parameter bytes; `body[k]` is the command set's record byte 8 + k.
struct ExtifReqHead {
    uint32_t word0;
    ExtifCallback callback;
};
struct ExtifBodyReq {
    ExtifReqHead head;
    uint8_t body[32];
};
// The completion callback of a one-shot mode request (switch mode, its cancel, audio
// output select): the completion record, the mode family's scratch record (32 bytes for the
// switch and its cancel, 16 for the audio output) and the mode byte of a switch, else 0.
// Runs on the IPCM receive task.
using ExtifModeCallback = int32_t (*)(void* data, uint8_t* scratch, uint32_t mode);
// The record of a one-shot mode request: the layout of ExtifBodyReq with the mode
// family's callback.
struct ExtifModeReq {
    uint32_t word0;
    ExtifModeCallback callback;
    uint8_t body[32];
};
static_assert(offsetof(ExtifModeReq, callback) == offsetof(ExtifBodyReq, head.callback) &&
                  offsetof(ExtifModeReq, body) == offsetof(ExtifBodyReq, body),
              "a mode request is laid out as a body request");
// Requests that carry a draw-cache header (decode-draw, histogram data, picture, scroll).
struct ExtifCacheReq {
    void* cache_header;
    ExtifCallback callback;
};
struct ExtifPaintYuvReq {
    void* cache_header;
    uint32_t param[2];
    ExtifCallback callback;
};
struct ExtifDispOsdReq {
    uint32_t word0;
    void* osd;  // in a configuration area
    uint32_t param;
    ExtifCallback callback;
};
struct ExtifDispYuvReq {  // read at its byte offsets: nothing wide precedes the parameters
    uint32_t word[3];
    uint8_t param[4];
    uint32_t word4;
    ExtifCallback callback;
};
static_assert(offsetof(ExtifDispYuvReq, param) == 12, "display parameters at bytes 12-15");
struct ExtifStartCaptCmp {
    void* spool_header;
    uint32_t word1;
    uint8_t byte8;
};
struct ExtifWriteCaptFileCmp {
    void* spool_header;
    uint32_t word1;
};
struct ExtifSettingInfoReq {
    void* address;  // in a configuration area
    uint32_t size;
};
struct ExtifAfInfoCmp {  // also the face information
    void* data;  // in area 3
    uint32_t size;
};
struct ExtifLensUpdateReq {
    uint32_t word0;
    ExtifCallback callback;
    ExtifCallback progress;
    void* image;  // in a configuration area
    uint32_t size;
};
struct ExtifSoundPlayReq {
    uint8_t data[16];  // bytes 8-11 and 12-15 are physical addresses sent with bit 31
    ExtifCallback completion;
    ExtifCallback ack;
    ExtifCallback precomp;
};
static_assert(offsetof(ExtifBodyReq, body) == sizeof(ExtifReqHead), "parameters follow the head");
