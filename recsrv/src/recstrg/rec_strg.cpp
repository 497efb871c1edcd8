#include "recsrv/src/recstrg/rec_strg.h"

#include <cstring>

#include "app/core/cmn.h"
#include "app/mode/mode_ctrl.h"

// The service itself comes later; until then the task marks its start, reports it to the
// mode task and serves its mailbox, so senders never block on it.
void tsk_rec_strg() {
    CMN_SchedClockMark("tsk_rec_strg");
    MODE_CTRL_NotifyTaskStart(MODE_TASK_START_REC_STRG);
    CMN_TaskServeIdle(8);
}

// The menu's commands come with the service.
int32_t REC_STRG_DbgMenu(int32_t argc, const char* const*) { return argc; }

int32_t REC_STRG_ReqRemainCount() {
    constexpr int32_t kRecStrgMbf = 8;
    constexpr uint32_t kRequestRemainCount = 6;
    uint8_t message[24] = {};
    std::memcpy(message, &kRequestRemainCount, sizeof kRequestRemainCount);
    return CMN_SndMbfNoWait(kRecStrgMbf, message, sizeof message) == 0 ? 0 : 1;
}
