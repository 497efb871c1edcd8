#include "recsrv/src/recstrg/rec_strg.h"

#include <cstring>

#include "app/core/cmn.h"
#include "app/mode/mode_ctrl.h"
#include "app/sys/sys_info.h"

// The service itself comes later; until then the task marks its start, reports it to the
// mode task and serves its mailbox, so senders never block on it.
void tsk_rec_strg() {
    CMN_SchedClockMark("tsk_rec_strg");
    MODE_CTRL_NotifyTaskStart(MODE_TASK_START_REC_STRG);
    CMN_TaskServeIdle(8);
}

// The menu's commands come with the service.
int32_t REC_STRG_DbgMenu(int32_t argc, const char* const*) { return argc; }

// ---- the mode task's steps ----------------------------------------------------------------------

uint16_t rec_strg_sys_firm_ver = 0;

int32_t REC_STRG_ReqCaptEndNotify(const RecStrgNotifyReq* record) {
    if (record == nullptr) return 2;
    if (record->callback != nullptr) record->callback(record->user_data);
    return 0;
}

int32_t REC_STRG_ReqOff(int32_t (*completion)(int32_t module)) {
    if (completion != nullptr) completion(24);
    return 0;
}

void REC_STRG_UpdateFirmVersion() {
    uint8_t major = 0;
    uint8_t minor = 0;
    if (SYS_GetFirmVersion(&major, &minor) != 0) return;
    rec_strg_sys_firm_ver = static_cast<uint16_t>(major << 8 | minor);
}

int32_t REC_STRG_ReqRemainCount() {
    constexpr int32_t kRecStrgMbf = 8;
    constexpr uint32_t kRequestRemainCount = 6;
    uint8_t message[24] = {};
    std::memcpy(message, &kRequestRemainCount, sizeof kRequestRemainCount);
    return CMN_SndMbfNoWait(kRecStrgMbf, message, sizeof message) == 0 ? 0 : 1;
}
