// The still-play server's own state: shared by its task's source files only.
#pragma once

#include <cstdint>

#include "app/playsrv/play_still.h"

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
    PLAY_CMD_HISTOGRAM = 18,
    PLAY_CMD_WAIT_DRAW = 33,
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

// The draw pipeline's words, slots and per-image arrays.
struct PlayPipeline {
    PlayDrawImagesReq req;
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
void play_still_ReadStep();
void play_still_FileReadDone(const uint8_t* payload);
void play_still_PictureDone(const uint8_t* payload);
void play_still_DecodeDone(const uint8_t* payload);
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
