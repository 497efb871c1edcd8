// Capture control and the still-play server: their tasks.
#pragma once

#include <cstdint>

void tsk_rec_cam();
void tsk_play();

// The still-play server's debug menu on the test FIFO: (argument count, arguments).
int32_t PLAY_DbgMenu(int32_t argc, const char* const* argv);

// ---- what the mode task asks of them ----------------------------------------------------------
// Until the services are built their steps answer at once, in the caller's thread.

// A service's completion with its module id (capture control 10, still play 25).
using RecCamDoneCallback = int32_t (*)(int32_t module);

// The MFC control result {32-bit result (0 ok), 32-bit MFC mode switched to (1 or 2)}.
struct RecCamMfcResult {
    uint32_t result;
    uint32_t mfc_mode;
};
using RecCamMfcCallback = int32_t (*)(const RecCamMfcResult* result);
struct RecCamCapt46Req {
    uint8_t kind;  // MFC control kind 1-4, 0 for an unknown MFC state
    RecCamMfcCallback callback;
};
// Non-zero when the request could not be sent.
int32_t REC_CAM_ReqCapt46(const RecCamCapt46Req* record);
int32_t REC_CAM_ReqCmd53();   // 1 when posting fails
int32_t REC_CAM_ReqCmd118();  // the posting result
int32_t REC_CAM_ReqPreOff(RecCamDoneCallback completion);
int32_t REC_CAM_ReqPreOffCancel(RecCamDoneCallback completion);
int32_t REC_CAM_ReqOff(RecCamDoneCallback completion);
int32_t REC_CAM_Resume(RecCamDoneCallback completion);

int32_t PLAY_ReqPreOff(RecCamDoneCallback completion);
int32_t PLAY_ReqPreOffCancel(RecCamDoneCallback completion);
int32_t PLAY_ReqOff(RecCamDoneCallback completion);
