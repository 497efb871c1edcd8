#include "app/capture/rec_cam.h"

#include "app/core/cmn.h"
#include "app/mode/mode_ctrl.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_rec_cam() {
    CMN_SchedClockMark("tsk_rec_cam");
    CMN_TaskServeIdle(7);
}

void tsk_play() {
    CMN_SchedClockMark("tsk_play");
    MODE_CTRL_NotifyTaskStart(MODE_TASK_START_PLAY);
    CMN_TaskServeIdle(9);
}

// The menu's commands come with the service.
int32_t PLAY_DbgMenu(int32_t argc, const char* const*) { return argc; }

// ---- the mode task's steps: answered at once until the services exist ------------------------

namespace {

constexpr int32_t kRecCamModule = 10;
constexpr int32_t kPlayModule = 25;

int32_t done(RecCamDoneCallback completion, int32_t module) {
    if (completion != nullptr) completion(module);
    return 0;
}

}  // namespace

int32_t REC_CAM_ReqCapt46(const RecCamCapt46Req* record) {
    if (record == nullptr || record->callback == nullptr) return 1;
    // The MFC mode reached: 1 for the film kind, 2 for the preview kinds, none for 0.
    RecCamMfcResult result{0, record->kind == 1 ? 1u : record->kind == 0 ? 0u : 2u};
    record->callback(&result);
    return 0;
}
int32_t REC_CAM_ReqCmd53() { return 0; }
int32_t REC_CAM_ReqCmd118() { return 0; }
int32_t REC_CAM_ReqPreOff(RecCamDoneCallback completion) { return done(completion, kRecCamModule); }
int32_t REC_CAM_ReqPreOffCancel(RecCamDoneCallback completion) { return done(completion, kRecCamModule); }
int32_t REC_CAM_ReqOff(RecCamDoneCallback completion) { return done(completion, kRecCamModule); }
int32_t REC_CAM_Resume(RecCamDoneCallback completion) { return done(completion, kRecCamModule); }
int32_t PLAY_ReqPreOff(RecCamDoneCallback completion) { return done(completion, kPlayModule); }
int32_t PLAY_ReqPreOffCancel(RecCamDoneCallback completion) { return done(completion, kPlayModule); }
int32_t PLAY_ReqOff(RecCamDoneCallback completion) { return done(completion, kPlayModule); }
