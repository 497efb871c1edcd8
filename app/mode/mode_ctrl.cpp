#include "app/mode/mode_ctrl.h"

#include "app/core/cmn.h"
#include "platform/bkup/bkup.h"

namespace {

constexpr uint16_t kModeBlogId = 136;
constexpr uint32_t kBlogBackupStart = 0x8600000c;

// Each backup step runs once per state; the flag is set even when the call fails.
bool s_backup_initialised = false;
bool s_backup_started = false;

}  // namespace

int32_t MODE_CTRL_ReqBackupStart() {
    const uint8_t none[7] = {};
    CMN_BlogEventParamArgs(kModeBlogId, kBlogBackupStart, 0, none);
    if (!s_backup_initialised) {
        s_backup_initialised = true;
        if (Bkup_init() != 0) return 2;
    }
    if (!s_backup_started) {
        s_backup_started = true;
        if (Bkup_start() != 0) return 2;
    }
    return 0;
}

void tsk_mode() {
    CMN_SchedClockMark("tsk_mode");
    CMN_TaskServeIdle(6);
}

// The menu's commands come with the service.
int32_t MODE_DbgMenu(int32_t argc, const char* const*) { return argc; }
