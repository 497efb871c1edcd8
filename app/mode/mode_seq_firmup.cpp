// The lens firmware update (main state FIRMUP): the companion processor is switched to its
// recording mode, the lens's version is read and, when the card's update applies, the image
// is handed to the companion processor, which writes it into the lens. FIRMUP is left only
// towards PREOFF.
#include <cstring>

#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_local.h"
#include "app/mode/mode_req.h"
#include "app/mode/mode_seq.h"

namespace {

enum : uint16_t {
    kFirmupIn = 0,
    kFirmupWaitAvconMode = 1,
    kFirmUp = 2,
    kFirmupWaitEvntCtrlStart = 3,
    kFirmupWaitEvntCtrlEnd = 4,
    kFirmupWaitGetLensVersion = 5,
};

constexpr uint8_t kModeSwRec = 6;

void firmup_go(uint16_t sub) { mode_ctrl_SetState(MODE_MAIN_FIRMUP, sub); }

void lens_update_failed() {
    const uint8_t failed = 1;
    mode_ctrl_SendEvnt(MODE_EVNT_LENS_END, &failed, 1);
}

int32_t park_app(const ModeSeqEvent* e) { return e->code == MODE_EVT_APP_CHANGE_REQ ? mode_ctrl_Park(e) : 1; }

void firmup_in_entry() { firmup_go(kFirmupWaitAvconMode); }

void firmup_avcon_entry() { mode_ctrl_ReqModeSw(kModeSwRec, 0); }

int32_t firmup_avcon_handler(const ModeSeqEvent* e) {
    if (park_app(e) == 0) return 0;
    if (e->code != MODE_EVT_MODE_SW_COMP) return 1;
    if (e->val1 != kModeSwRec) {
        mode_ctrl_ReqModeSw(kModeSwRec, 0);
        return 0;
    }
    mode_ctrl_LeaveCrit(MODE_SECT_APP_CHANGE);
    firmup_go(kFirmupWaitEvntCtrlEnd);
    return 0;
}

// The event-control end of application 17, which is the message of application 1.
void firmup_evnt_ctrl_end_entry() { mode_ctrl_ReqEvntCtrl(MODE_APP_FIRMUP, 1); }

int32_t firmup_evnt_ctrl_end_handler(const ModeSeqEvent* e) {
    if (park_app(e) == 0) return 0;
    if (e->code != MODE_EVT_EVNT_CTRL_END_COMP) return 1;
    firmup_go(kFirmupWaitGetLensVersion);
    return 0;
}

void firmup_lens_version_entry() {
    if (mode_ctrl_ReqLensVersion() != 0) firmup_go(kFirmUp);
}

int32_t firmup_lens_version_handler(const ModeSeqEvent* e) {
    if (park_app(e) == 0) return 0;
    if (e->code != MODE_EVT_LENS_VERSION) return 1;
    mode_ctrl_StoreLensVersion(e);
    firmup_go(kFirmUp);
    return 0;
}

void firmup_entry() {
    if (mode_ctrl_ReplayParkedApp()) return;
    mode_ctrl_NotifyAppChanged(MODE_APP_FIRMUP, 0);
    mode_ctrl_ReqTarget = 0;
    if (mode_ctrl_AccyCheckDat() != 0) {
        mode_ctrl_AccyRemoveFiles();
        lens_update_failed();
    } else if (mode_ctrl_AccySendBin() != 0) {
        lens_update_failed();
    }
}

int32_t firmup_handler(const ModeSeqEvent* e) {
    if (e->code != MODE_EVT_APP_CHANGE_REQ) return 1;
    if (e->val1 == MODE_APP_PREOFF) {
        mode_ctrl_ReqTarget = MODE_APP_PREOFF;
        firmup_go(kFirmupWaitEvntCtrlStart);
    } else if (e->val1 == MODE_APP_FIRMUP) {
        mode_ctrl_NotifyAppChanged(MODE_APP_FIRMUP, 0);
    }
    return 0;
}

void firmup_evnt_ctrl_start_entry() { mode_ctrl_ReqEvntCtrl(mode_ctrl_ReqTarget, 0); }

int32_t firmup_evnt_ctrl_start_handler(const ModeSeqEvent* e) {
    if (park_app(e) == 0) return 0;
    if (e->code != MODE_EVT_EVNT_CTRL_START_COMP) return 1;
    uint8_t target = mode_ctrl_ReqTarget;
    if (e->val4 == 1) {
        if (target == MODE_APP_PREOFF) mode_ctrl_SetState(MODE_MAIN_PREOFF, 0);
        return 0;
    }
    mode_ctrl_ReqTarget = 0;
    mode_ctrl_NotifyAppChanged(target, 2);
    firmup_go(kFirmUp);
    return 0;
}

constexpr ModeStepRow kFirmupRows[] = {
    {firmup_in_entry, nullptr, nullptr},                                      // 0 IN
    {firmup_avcon_entry, firmup_avcon_handler, nullptr},                      // 1 WAIT_AVCON_MODE
    {firmup_entry, firmup_handler, nullptr},                                  // 2 FIRMUP
    {firmup_evnt_ctrl_start_entry, firmup_evnt_ctrl_start_handler, nullptr},  // 3 WAIT_EVNT_CTRL_START_COMP
    {firmup_evnt_ctrl_end_entry, firmup_evnt_ctrl_end_handler, nullptr},      // 4 WAIT_EVNT_CTRL_END_COMP
    {firmup_lens_version_entry, firmup_lens_version_handler, nullptr},        // 5 WAIT_GET_LENS_VERSION
};

}  // namespace

const ModeStepTable mode_ctrl_FirmUpSteps = {kFirmupRows, 6};
