// The shooting states of capture control: entry actions of each state change, the key flags
// and key actions, the mode words, the lens status and the shooting-state commands 0..38.
#include "app/capture/rec_shoot.h"
#include "app/capture/rec_cam_shared.h"
#include "app/capture/rec_expo.h"

#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif_ops.h"
#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_io.h"
#include "recsrv/src/recstrg/rec_strg.h"

// Handlers of the other shooting parts (rec_release_lock.cpp, rec_flash.cpp,
// rec_release_timer.cpp, rec_release_req.cpp).
int32_t rec_lock_Cleaning(const RecCamCmd* record);
int32_t rec_lock_CleaningB(const RecCamCmd* record);
int32_t rec_lock_ClearBootWait(const RecCamCmd* record);
int32_t rec_lock_BootReady(const RecCamCmd* record);
int32_t rec_lock_ParamAck(const RecCamCmd* record);
int32_t rec_lock_EnableParams(const RecCamCmd* record);
int32_t rec_lock_S1Inhibit(const RecCamCmd* record);
int32_t rec_flash_FireStatus(const RecCamCmd* record);
int32_t rec_flash_ExtCharge(const RecCamCmd* record);
int32_t rec_flash_ChargeInfo(const RecCamCmd* record);
int32_t rec_flash_ChargeTimeout(const RecCamCmd* record);
int32_t rec_flash_AssistTimeout(const RecCamCmd* record);
int32_t rec_flash_ChargeDone(const RecCamCmd* record);
int32_t rec_flash_ExtType(const RecCamCmd* record);
int32_t rec_flash_Link(const RecCamCmd* record);
int32_t rec_flash_ChargeComp(const RecCamCmd* record);
int32_t rec_flash_PopupInfo(const RecCamCmd* record);
int32_t rec_flash_KeyState(const RecCamCmd* record);
int32_t rec_flash_ExtDetect(const RecCamCmd* record);
int32_t rec_timer_Cancel(const RecCamCmd* record);
int32_t rec_timer_CancelDone(const RecCamCmd* record);
int32_t rec_timer_RemoteKey(const RecCamCmd* record);
int32_t rec_req_CtrlMfc(const RecCamCmd* record);
int32_t rec_req_MfcRelease(const RecCamCmd* record);
int32_t rec_req_MfcAf(const RecCamCmd* record);
int32_t rec_req_MirrorComp(const RecCamCmd* record);
int32_t rec_req_MirrorDone(const RecCamCmd* record);
int32_t rec_req_ZoomDone(const RecCamCmd* record);

namespace {

constexpr uint8_t kOff = 1;

// What the shooting states share. rec_shoot_Init clears it whole except words, which
// rec_shoot_PowerOn resets.
struct ShootData {
    // Indexed by the RECCAM_KEY_ numbers. Most entries are 0 or 1, but the cursor entry holds 1..8
    // for the direction and the eye-sensor entry holds the raw byte of its command, so test those
    // for the value meant.
    uint8_t keys[RECCAM_KEY_FLAG_NUM];
    RecCamModeWords words;
    // Derived by recompute_allowed from the state and the mode words d, e, mfc and finder. A
    // change to any of these needs another call, or the keys go on acting under the old
    // permissions.
    RecCamAllowed allowed;
    // 1 while both eye-start flags are set; rec_cam_RefreshIndicator then takes source 5 instead
    // of 4.
    uint8_t eye_pair;
    uint8_t af_source;
    uint8_t ae_lock;
    // Zero after a reset, so the cursor and AF key commands do nothing until
    // REC_CAM_SetCursorKeyEnable stores 1.
    uint8_t cursor_enable;
    uint8_t focus_hold;
    uint8_t metering_skip;  // a METERING_MODE change in state 12 skips the next reaction outside it
    uint8_t mfc_capture_end;  // a capture ended during manual-focus check
};
ShootData s_shoot{};

// Writing only a differing value spares the store a write that changes nothing.
void shoot_set_setting(int32_t id, uint8_t value) {
    if (rec_cam_GetSetting(id) != value) STG_SetValue(STG_MODE_EFFECTIVE, id, value);
}

bool in(uint32_t state, std::initializer_list<uint32_t> states) {
    for (uint32_t s : states) {
        if (s == state) return true;
    }
    return false;
}

bool pressed(const RecCamCmd* r) { return r->param[0] != 0; }

// Either hold key is enough, and losing the permission ends the hold even with a key down. The
// focus side hears only of real changes, so this may be called after any key or permission update.
void hold_update() {
    uint8_t on = s_shoot.allowed.hold && (s_shoot.keys[RECCAM_KEY_HOLD_A] || s_shoot.keys[RECCAM_KEY_HOLD_B]) ? 1 : 0;
    if (s_shoot.focus_hold == on) return;
    s_shoot.focus_hold = on;
    rec_cam_SetFocusHold(on);
    rec_cam_UpdateCamParam();
}

// The one place that changes the lock: it keeps the cached flag, the stored setting (1 on, 2 off)
// and the camera parameters in step. Writing any of them elsewhere would let the early return skip
// a needed update.
void set_ae_lock(uint8_t on) {
    if (on == s_shoot.ae_lock) return;
    s_shoot.ae_lock = on;
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AE_LOCK, on ? 1 : 2);
    rec_cam_SetAeLock(on);
    rec_cam_RefreshIndicator();
    rec_cam_UpdateCamParam();
}

// The AE-lock keys' rule for the button mode: hold follows the keys, toggle acts on a press.
void ae_lock_update(bool press) {
    // Any button value other than 1 and 2 leaves the lock as it is.
    uint8_t button = rec_cam_GetSetting(STG_PARAM_ID_AEL_BUTTON);
    if (button == 1) {
        // In hold mode either key keeps the lock, so releasing one while the other is down does
        // not drop it. A key still held when the permission returns locks again.
        bool held = s_shoot.keys[RECCAM_KEY_AEL] || s_shoot.keys[RECCAM_KEY_AEL_SUB];
        set_ae_lock(s_shoot.allowed.ae_lock && held ? 1 : 0);
    } else if (button == 2 && press) {
        // Each permitted press flips the lock; a press without permission can only switch it off.
        set_ae_lock(s_shoot.allowed.ae_lock ? (s_shoot.ae_lock ? 0 : 1) : 0);
    }
}

// Call after the state or a mode word has changed. It compares the new permissions with the old
// ones and runs a reaction just for those that differ, so a repeated call costs nothing.
void recompute_allowed() {
    uint32_t st = rec_ctrl_GetState();
    const RecCamModeWords& w = s_shoot.words;
    RecCamAllowed now{};
    now.af_lamp = in(st, {1, 2, 3, 4, 5, 9, 11, 12, 14, 15, 19}) && w.mfc == 0 && w.finder != 0;
    bool words_clear = w.d == 0 && w.e == 0;
    now.af_trigger = in(st, {1, 2, 3, 4, 5, 12, 14, 19}) && words_clear;
    now.hold = in(st, {1, 2, 3, 4, 5, 14, 19}) && words_clear;
    now.ae_lock = in(st, {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 19});
    now.lens_bits = in(st, {1, 14, 19});
    RecCamAllowed old = s_shoot.allowed;
    // Stored before the reactions below, because hold_update, ae_lock_update and
    // rec_cam_RefreshIndicator read the permissions from s_shoot.
    s_shoot.allowed = now;
    if (old.af_lamp != now.af_lamp) {
        rec_cam_SetAfLampAllowed(now.af_lamp);
        rec_cam_UpdateCamParam();
    }
    if (old.af_trigger != now.af_trigger) rec_cam_RefreshIndicator();
    if (old.hold != now.hold) hold_update();
    // Not a key press: hold mode follows the new permission at once, while toggle mode keeps its
    // lock.
    if (old.ae_lock != now.ae_lock) ae_lock_update(false);
    // Set by the extended lens information while allowed; cleared here when not.
    if (old.lens_bits != now.lens_bits && !now.lens_bits) {
        rec_cam_SetLensBits(0, 0);
        rec_cam_UpdateCamParam();
    }
}

// Types 0 and 1 report a press of the AF and the cursor key, 2 and 3 their release: d[0] is 1 for
// a release, d[1] is 1 for the cursor. A release first clears the key word, which stops
// rec_cam_RefreshIndicator from picking a source in manual-focus check. Types 4 and 6 change the
// word without sending an event.
void key_state_event(uint32_t type) {
    uint8_t d[2] = {0, 0};
    switch (type) {
        case 0: break;
        case 1: d[1] = 1; break;
        case 2: rec_cam_SetMfcKeyWord(0); d[0] = 1; break;
        case 3: rec_cam_SetMfcKeyWord(0); d[0] = 1; d[1] = 1; break;
        case 4: rec_cam_SetMfcKeyWord(1); rec_cam_RefreshIndicator(); return;
        case 6: rec_cam_SetMfcKeyWord(0); return;
        default: return;
    }
    rec_ctrl_SendEvent(0x8025, d, sizeof d);
}

void eye_pair() {
    s_shoot.eye_pair = s_shoot.keys[RECCAM_KEY_EYESTART_A] == 1 && s_shoot.keys[RECCAM_KEY_EYESTART_B] == 1;
    rec_cam_RefreshIndicator();
}

// The reaction runs only when the flag really changes, so key repeats do not restart focusing.
void key_flag(uint32_t index, uint8_t value) {
    if (rec_cam_SetKeyFlag(index, value)) rec_cam_KeyFlagChanged(index, value);
}

// ---- commands 0..38 ------------------------------------------------------------------------------

int32_t cmd_s1(const RecCamCmd* r) {
    bool on = pressed(r);
    key_flag(r->id == 1 ? RECCAM_KEY_S1_SUB : RECCAM_KEY_S1, on ? 1 : 0);
    // Command 1 uses key actions 2 and 3 (release-lock reason 4), the other S1 commands 0 and 1
    // (reason 3). A press of command 1 gives 2 + 1 = 3, which sets reason 4.
    uint32_t base = r->id == 1 ? 2 : 0;
    rec_cam_KeyAction(base + (on ? 1 : 0));
    if (on) {
        CMN_SchedClockMark("S1");
        // Inverts the pin's present level, so it changes on each press command, repeats included.
        SYS_GPIO_Write(0x10000, SYS_GPIO_Read(0x10000) != 0 ? 0 : 1);
    }
    rec_cam_UpdateCamParam();
    return 0;
}

int32_t cmd_s2(const RecCamCmd* r) { return rec_cam_KeyAction(pressed(r) ? 5 : 4); }

int32_t cmd_remote_s2(const RecCamCmd* r) { return rec_cam_KeyAction(pressed(r) ? 7 : 6); }

// A key press acts only in the states of its row of the dispatch table; its release in every
// state that takes key commands.
bool press_ignored(const RecCamCmd* r, std::initializer_list<uint32_t> press_states) {
    // Releases pass in every state, since a key pressed in one state may be let go in another and
    // its flag would otherwise stay set.
    return pressed(r) && !in(rec_ctrl_GetState(), press_states);
}

int32_t cmd_cursor(const RecCamCmd* r) {
    if (press_ignored(r, {0, 1, 9})) return 0;
    if (s_shoot.cursor_enable != 1) return 0;
    // The release skips the mode-word and AF-area tests, which may have changed since the press.
    if (!pressed(r)) {
        key_flag(RECCAM_KEY_CURSOR, 0);
    } else if (s_shoot.words.d == 0 && s_shoot.words.e == 0 && rec_cam_GetSetting(STG_PARAM_ID_AF_AREA) == 3) {
        // Commands 3..10 become 1..8, which keeps 0 free to mean released.
        key_flag(RECCAM_KEY_CURSOR, static_cast<uint8_t>(r->id - 2));
    }
    return 0;
}

int32_t cmd_af_key(const RecCamCmd* r) {
    if (press_ignored(r, {0, 1, 9})) return 0;
    if (s_shoot.cursor_enable != 1) return 0;
    if (!pressed(r)) {
        key_flag(RECCAM_KEY_AF, 0);
    } else if (s_shoot.words.d == 0 && s_shoot.words.e == 0) {
        key_flag(RECCAM_KEY_AF, 1);
    }
    return 0;
}

int32_t cmd_ael(const RecCamCmd* r) {
    if (press_ignored(r, {0, 1, 8, 9, 11, 15, 16})) return 0;
    uint32_t index = r->id == 14 ? RECCAM_KEY_AEL : RECCAM_KEY_AEL_SUB;
    bool press = pressed(r);
    if (press) {
        const RecCamModeWords& w = s_shoot.words;
        // Word e may be 0 or 3 here, whereas the cursor and AF keys need it to be 0.
        if (w.d != 0 || (w.e != 0 && w.e != 3) || w.mfc != 0) return 0;
    }
    // A repeat writes the same 1 again and reports no change, so holding the key in toggle mode
    // flips the lock once, not on every repeat. The flash-lock request below does not look at the
    // change and goes out on repeats too.
    bool changed = rec_cam_SetKeyFlag(index, press ? 1 : 0) != 0;
    if (press && rec_cam_GetSetting(STG_PARAM_ID_FLASH_MODE) == 20) rec_cam_FlashLockRequest();
    if (changed) ae_lock_update(press);
    return 0;
}

int32_t cmd_hold(const RecCamCmd* r) {
    // Only the press is refused; the release still clears the flag and ends the hold.
    if (pressed(r) && in(rec_ctrl_GetState(), {2, 3, 4, 5})) return 0;  // not while releasing
    rec_cam_SetKeyFlag(r->id == 17 ? RECCAM_KEY_HOLD_A : RECCAM_KEY_HOLD_B, pressed(r) ? 1 : 0);
    hold_update();
    return 0;
}

int32_t cmd_popup(const RecCamCmd* r) {
    // The remote's flash key, press and release, only where the pop-up key is pressed.
    if (r->id == 33 && !in(rec_ctrl_GetState(), {0, 1, 2, 6, 8, 9, 11, 13, 14, 15, 16, 19, 20})) return 0;
    rec_cam_FlashPopupKey(r);
    return 0;
}

int32_t cmd_mode_dial(const RecCamCmd* r) {
    // The MODE_DIAL value for positions 0..14. Position 15 has no entry and takes the scene stored
    // in SCENE_SELECT, so position 14 gives 5 and position 15 whatever scene was last chosen.
    static constexpr uint8_t kDial[15] = {1, 2, 3, 4, 16, 17, 49, 52, 53, 54, 50, 51, 80, 18, 5};
    uint8_t position = r->param[0];
    if (position > 15) return 3;
    shoot_set_setting(STG_PARAM_ID_MODE_DIAL, position == 15 ? rec_cam_GetSetting(STG_PARAM_ID_SCENE_SELECT) : kDial[position]);
    // In state 0 just the setting is stored; in the others the bracket, AE lock, lamp, flash
    // assist and focus left from the old mode are reset as well.
    if (rec_ctrl_GetState() != 0) {
        rec_cam_BracketResetRequest();
        rec_cam_AeLockOff();
        shoot_set_setting(STG_PARAM_ID_GRIN_TRIGGER, kOff);
        rec_cam_AfLampOff();
        rec_cam_FlashAssistOff();
        rec_cam_FocusDrive(7);
    }
    return 0;
}

int32_t cmd_focus_switch(const RecCamCmd* r) {
    rec_cam_CancelRunningCapture();
    // The focus-mode switch writes FOCUS_MODE only on bodies whose switch controls it; this
    // body's backup store names no such flag, so the lens switch alone is written here.
    if (r->id == 38) shoot_set_setting(STG_PARAM_ID_LENS_SW, r->param[0] == 1 ? 32 : 16);
    shoot_set_setting(STG_PARAM_ID_GRIN_TRIGGER, kOff);
    rec_cam_FocusDrive(9);
    // Posted rather than called, so the indicator and parameter refresh of cmd_refresh runs as a
    // command of its own after this one.
    RecCamCmd refresh;
    rec_ctrl_ClearCmd(&refresh);
    refresh.id = 126;
    REC_CAM_PostCmd(&refresh);
    return 0;
}

int32_t cmd_eye_sensor(const RecCamCmd* r) {
    rec_cam_SetKeyFlag(RECCAM_KEY_EYE_SENSOR, r->param[0]);
    eye_pair();
    return 0;
}

int32_t cmd_eye_start(const RecCamCmd* r) {
    rec_cam_SetKeyFlag(r->id == 27 ? RECCAM_KEY_EYESTART_A : RECCAM_KEY_EYESTART_B, r->param[0] != 0 ? 1 : 0);
    eye_pair();
    return 0;
}

int32_t cmd_lens_detect(const RecCamCmd* r) {
    uint8_t v = r->param[0];
    // 0 is no lens: the error is cleared and release-lock reason 0 withdrawn. 1 and 2 are lenses,
    // accepted only while LENS_ERROR is 1, the value cmd_lens_error writes when there is no error.
    // Other values, or a lens with an error pending, change none of the lens settings but still
    // reach the common reset at the end.
    if (v == 0) {
        shoot_set_setting(STG_PARAM_ID_LENS_ERROR, 1);
        shoot_set_setting(STG_PARAM_ID_LENS_DETECT, 1);
        rec_cam_SetRlReason(0, 0);
        STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_ADJUST_REGIST_ENABLE, REC_CAM_SETTING_ON);
        rec_cam_SetLensPresent(0);
    } else if (v <= 2 && rec_cam_GetSetting(STG_PARAM_ID_LENS_ERROR) == 1) {
        shoot_set_setting(STG_PARAM_ID_LENS_DETECT, v == 1 ? 16 : 17);
        rec_cam_SetRlReason(0, 1);
        rec_cam_SetLensPresent(1);
    }
    shoot_set_setting(STG_PARAM_ID_GRIN_TRIGGER, kOff);
    rec_cam_RefreshIndicator();
    rec_cam_BracketResetRequest();
    rec_cam_AeLockOff();
    rec_cam_CancelRunningCapture();
    return 0;
}

int32_t cmd_finder(const RecCamCmd* r) {
    rec_cam_CancelRunningCapture();
    return rec_cam_SetFinderMode(r->param[0]);
}

// For commands a state accepts without acting on them; it reports success, unlike the null handler
// of an unknown command.
int32_t ignored(const RecCamCmd*) { return 0; }

// ---- commands 39..136 of the shooting states ----------------------------------------------------

uint8_t lens_value(uint8_t v) { return v == 0 ? kOff : REC_CAM_SETTING_ON; }

int32_t cmd_lens_info(const RecCamCmd* r) {
    const uint8_t* p = r->param;
    int32_t result = 0;
    // Each byte stands alone: a value above 1 skips its own setting and makes the result 3, and
    // the rest are still stored. With p[1] = 2, AF_SPOT_LENS keeps its value, p[2] is written and
    // the command returns 3.
    auto put = [&](int32_t id, uint8_t v) {
        if (v > 1) {
            result = 3;
            return;
        }
        shoot_set_setting(id, lens_value(v));
    };
    put(STG_PARAM_ID_MF_LENS, p[0]);
    put(STG_PARAM_ID_AF_SPOT_LENS, p[1]);
    put(STG_PARAM_ID_LENS_SW_PRIORITY, p[2]);
    put(255, p[5]);
    put(STG_PARAM_ID_AFC_COMPLIANT, p[6]);
    put(STG_PARAM_ID_AF_MF_SW_SUPPORT, p[7]);
    if (p[4] == 1 || p[4] == 2) {
        shoot_set_setting(STG_PARAM_ID_LENS_KIND, p[4]);
    } else {
        result = 3;
    }
    return result;
}

int32_t cmd_lens_error(const RecCamCmd* r) {
    rec_cam_CancelRunningCapture();
    const uint8_t* p = r->param;
    // All four bytes must be zero to clear the error. A nonzero one also takes back release-lock
    // reason 0, which cmd_lens_detect gave when the lens was attached.
    if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) {
        shoot_set_setting(STG_PARAM_ID_LENS_ERROR, 1);
    } else {
        shoot_set_setting(STG_PARAM_ID_LENS_ERROR, REC_CAM_SETTING_ON);
        rec_cam_SetRlReason(0, 0);
        rec_cam_BracketResetRequest();
    }
    return 0;
}

int32_t cmd_flag_reset(const RecCamCmd* r) {
    // Goes round rec_cam_KeyFlagChanged, so clearing the flag has no reaction of its own; the key
    // action and the parameter update do the work. An index out of range is skipped and the action
    // still runs.
    if (r->param[0] < RECCAM_KEY_FLAG_NUM) rec_cam_SetKeyFlag(r->param[0], 0);
    rec_cam_KeyAction(r->param[1]);
    rec_cam_UpdateCamParam();
    return 0;
}

int32_t cmd_lock_control(const RecCamCmd* r) {
    // The answer comes later to rec_ctrl_rcvAFAEControlCompCb, which passes it on as a message.
    ExtifReqHead request{r->param[0], rec_ctrl_rcvAFAEControlCompCb};
    return EXTIF_REC_LockControl(&request) == EXTIF_OK ? 0 : 1;
}

int32_t cmd_camera_mode(const RecCamCmd* r) {
    // The mode is in the second byte. 1..15 map to states through the switch, and a number outside
    // that range changes nothing.
    uint8_t mode = r->param[1];
    if (mode < 1 || mode > 15) return 3;
    uint32_t st = rec_ctrl_GetState();
    switch (mode) {
        // The capture phase is added so that the mode report does not throw a running release back
        // to idle: phase 0 gives state 1, phase 1 gives state 2.
        case 1: rec_ctrl_SetState(1 + rec_cam_GetCapturePhase()); break;
        case 2: rec_ctrl_SetState(6); break;
        case 3: rec_ctrl_SetState(7); break;
        case 4:
        case 13: rec_ctrl_SetState(8); break;
        case 5:
            // State 18 is not left through this mode.
            if (st != 18) rec_ctrl_SetState(9);
            break;
        case 6: {
            ExtifCbReq out{nullptr};
            EXTIF_REC_CamStrobeOut(&out);
            rec_cam_ExtFlashReset();
            // Sending is stopped after the strobe request and the flash reset, and before the
            // state entry of 10 runs its own steps.
            rec_cam_SetSendAllowed(0);
            rec_ctrl_SetState(10);
            break;
        }
        case 14:
            rec_ctrl_SetState(19);
            rec_cam_FocusDrive(9);  // the focus side derives the area type of this mode
            rec_cam_UpdateCamParam();
            break;
        case 15: rec_ctrl_SetState(20); break;
        default: rec_ctrl_SetState(mode + 4); break;  // 7..12 -> 11..16
    }
    return 0;
}

int32_t cmd_setting_changed(const RecCamCmd* r) {
    // Byte layout shared with on_setting_changed: the id at 4..7, the new value at 12 and the old
    // one at 13.
    uint32_t id = 0;
    std::memcpy(&id, r->param + 4, sizeof id);
    uint8_t now = r->param[12];
    uint8_t before = r->param[13];
    switch (id) {
        case STG_PARAM_ID_FLASH_MODE:
            // Only crossing the value 1 matters; a change between two other flash modes falls
            // through both tests.
            if (before == 1 && now != 1) rec_cam_FlashCtrl(3);
            else if (before != 1 && now == 1) rec_cam_FlashCtrl(2);
            return 0;
        case STG_PARAM_ID_GRIN_TRIGGER: rec_cam_RefreshIndicator(); return 0;
        case STG_PARAM_ID_METERING_MODE:
            if (rec_ctrl_GetState() == 12) {
                // A flag, not a count: several changes in state 12 still spare the AE lock from
                // just one later change.
                s_shoot.metering_skip = 1;
            } else if (s_shoot.metering_skip) {
                s_shoot.metering_skip = 0;
            } else {
                rec_cam_AeLockOff();
            }
            return 0;
        case STG_PARAM_ID_AEL_BUTTON: rec_cam_AeLockOff(); return 0;
        // rec_shoot_Init applies the same rule once at start, since this case sees only later
        // changes.
        case STG_PARAM_ID_NO_LENS_RELEASE: rec_cam_SetRlReason(2, now == 2 ? 1 : 0); return 0;
        case STG_PARAM_ID_MODE_DIAL: rec_cam_SetRlReason(1, now == 4 ? 1 : 0); return 0;
        case STG_PARAM_ID_LV_ZOOM:
            rec_cam_AeLockOff();
            REC_STRG_CheckCardCapacity();
            return 0;
        default: return 1;
    }
}

int32_t cmd_key_action_15_16(const RecCamCmd* r) { return rec_cam_KeyAction(r->param[0] == 1 ? 16 : 15); }

int32_t cmd_reset_drive(const RecCamCmd* r) {
    // Only the press resets the bracket; the release cancels a running capture too.
    if (pressed(r)) rec_cam_BracketResetRequest();
    rec_cam_CancelRunningCapture();
    rec_cam_UpdateCamParam();
    return 0;
}

int32_t cmd_state_17(const RecCamCmd* r) {
    if (r->param[0] == 1) rec_ctrl_SetState(17);
    return 0;
}

int32_t cmd_word_c(const RecCamCmd* r) {
    // No permission depends on word c, so nothing is recomputed. A larger value is dropped without
    // an error.
    if (r->param[0] <= 1) s_shoot.words.c = r->param[0];
    return 0;
}

int32_t cmd_word_d_e(const RecCamCmd* r) {
    // Command 97 sets word d (0..1) and 96 sets word e (0..3). Both must be 0 for the AF trigger
    // and hold permissions, hence the recompute after a change.
    uint8_t v = r->param[0];
    uint8_t* word = r->id == 97 ? &s_shoot.words.d : &s_shoot.words.e;
    if (v > (r->id == 97 ? 1 : 3)) return 3;
    if (*word == v) return 0;
    *word = v;
    recompute_allowed();
    return 0;
}

int32_t cmd_key_action_12(const RecCamCmd*) { return rec_cam_KeyAction(12); }

int32_t cmd_refresh(const RecCamCmd*) {
    rec_cam_RefreshIndicator();
    rec_cam_UpdateCamParam();
    return 0;
}

int32_t cmd_clear_shared_flag(const RecCamCmd*) {
    // The shared flash byte of the service RAM area has no reader in this system.
    return 0;
}

}  // namespace

RecCamHandler rec_shoot_StateHandler(uint32_t state, uint32_t id) {
    // These two states take no keys at all. Entering 18 clears the key flags, so a release dropped
    // there leaves none of them set.
    if (state == 10 || state == 18) return ignored;
    bool idle = state == 0 || state == 1 || state == 9;
    switch (id) {
        case 0:
        case 1:
        case 31:
        case 34: return cmd_s1;
        case 2: return cmd_s2;
        case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: return cmd_cursor;
        case 11: return cmd_af_key;
        case 14:
        case 15: return cmd_ael;
        case 16:
        case 33: return cmd_popup;
        case 17:
        case 18: return cmd_hold;
        case 19: return cmd_mode_dial;
        case 20:
        case 38: return cmd_focus_switch;
        case 23: return cmd_eye_sensor;
        case 24: return rec_flash_KeyState;
        case 25: return cmd_lens_detect;
        case 27:
        case 29: return cmd_eye_start;
        case 28: return rec_flash_ExtDetect;
        case 30: return cmd_finder;
        case 32:
        case 35: return cmd_remote_s2;
        // The remote keys are limited by state here, and by the mode words in their handler.
        case 36:
        case 37: return in(state, {0, 1, 3, 9, 12, 13, 14}) ? rec_timer_RemoteKey : ignored;
        default: (void)idle; return ignored;  // 12, 13, 21, 22, 26: the dials and display information
    }
}

// The handlers of these ids do not depend on the state at lookup; those that care read it
// themselves. Null tells the caller that the id has no handler here.
RecCamHandler rec_shoot_CommonHandler(uint32_t id) {
    switch (id) {
        case 43: return rec_lock_Cleaning;
        case 44: return rec_lock_CleaningB;
        case 46: return rec_req_CtrlMfc;
        case 47: return rec_req_MfcRelease;
        case 48: return rec_req_MfcAf;
        case 50: return rec_timer_Cancel;
        case 53: return rec_lock_ClearBootWait;
        case 54: return rec_lock_BootReady;
        case 58: return cmd_clear_shared_flag;
        case 64: return cmd_lens_info;
        case 65: return rec_flash_FireStatus;
        case 66: return rec_flash_ExtCharge;
        case 67: return rec_flash_ChargeInfo;
        case 71: return rec_flash_ChargeTimeout;
        case 72: return rec_flash_AssistTimeout;
        case 73:
        case 74: return rec_req_MirrorDone;
        case 75: return rec_flash_ChargeDone;
        case 79: return rec_flash_ExtType;
        case 81: return cmd_setting_changed;
        case 83: return cmd_key_action_12;
        case 84: return rec_timer_CancelDone;
        case 89: return cmd_state_17;
        case 90: return cmd_key_action_15_16;
        case 95: return cmd_word_c;
        case 96:
        case 97: return cmd_word_d_e;
        case 98: return rec_ctrl_HandleEventSelfTimerCapt;
        case RECCAM_CMD_S2_PERMISSION: return rec_ctrl_HandleEventInfoS2;
        case 108: return cmd_lock_control;
        case 110: return cmd_reset_drive;
        case 112: return rec_lock_ParamAck;
        case 114: return rec_flash_Link;
        case 116: return cmd_lens_error;
        case 117: return cmd_flag_reset;
        case 118: return rec_lock_EnableParams;
        case 119: return rec_flash_ChargeComp;
        case 121: return rec_flash_PopupInfo;
        case 124:
        case 125: return rec_req_MirrorComp;
        case 126: return cmd_refresh;
        case 127:
        case 128: return rec_req_ZoomDone;
        case 130: return rec_lock_S1Inhibit;
        default: return nullptr;
    }
}

int32_t rec_shoot_CameraMode(const RecCamCmd* record) { return cmd_camera_mode(record); }

int32_t rec_ctrl_rcvAFAEControlCompCb(void* data, uint32_t, ExtifCmdDesc*) {
    constexpr uint32_t kLockControlIndex = 86;
    // The sender must supply at least RECCAM_PARAM_SIZE bytes, because that many are copied
    // whatever the answer's length. The index 86 goes right behind them to tell the receiver which
    // request was answered. Null data and a failed send both return 10.
    if (data == nullptr) return 10;
    uint8_t payload[REC_CAM_CMD_SIZE] = {};
    std::memcpy(payload, data, RECCAM_PARAM_SIZE);
    std::memcpy(payload + RECCAM_PARAM_SIZE, &kLockControlIndex, sizeof kLockControlIndex);
    return REC_CAM_SendMsg(RECCAM_MSG_EXTIF, payload, sizeof payload) == 0 ? 0 : 10;
}

void rec_shoot_StateEntry(uint32_t old_state, uint32_t new_state) {
    // Read once, before the steps below can change anything, so the whole entry works from one
    // value.
    bool grin = rec_cam_GetSetting(STG_PARAM_ID_GRIN_TRIGGER) == REC_CAM_SETTING_ON;
    if (new_state == 12) {
        shoot_set_setting(STG_PARAM_ID_SPECIAL_SETTING, REC_CAM_SETTING_ON);
        rec_cam_SetRlReason(9, 1);
        if (old_state == 19 && grin) rec_cam_RefreshIndicator();
    } else if (old_state == 12) {
        rec_cam_SetRlReason(9, 0);
        // Going from 12 to 3 keeps the special setting on for the capture, and the branch for
        // leaving 3 switches it off. On the path 12, 3, 1 it is therefore cleared at the second
        // step, while 12 to 1 clears it at once.
        if (new_state != 3) shoot_set_setting(STG_PARAM_ID_SPECIAL_SETTING, kOff);
    } else if (old_state == 3) {
        shoot_set_setting(STG_PARAM_ID_SPECIAL_SETTING, kOff);
    } else if (old_state == 19 && grin) {
        rec_cam_RefreshIndicator();
    }
    if (new_state == 1 || new_state == 19) rec_cam_SetAfLampInhibit(0, 0);
    else if (in(new_state, {2, 3, 4, 5, 14})) rec_cam_SetAfLampInhibit(0, 1);
    else rec_cam_AfLampOff();
    if (new_state == 1) REC_STRG_CheckCardCapacity();
    rec_cam_FlashCtrl(in(new_state, {1, 2, 3, 4, 5, 12, 14}) ? 1 : 0);
    if (new_state == 10) {
        rec_cam_ReleaseStep(5);
        rec_cam_ReleaseKind(6);
        rec_cam_CleaningOff();
    } else if (new_state == 18) {
        // Keys held now count as released; each needs a fresh press to act again.
        std::memset(s_shoot.keys, 0, sizeof s_shoot.keys);
        rec_cam_FreezeParams();
    }
    // Reads the state from rec_ctrl_GetState, not from new_state, so the new state must already be
    // in force when this function is called.
    recompute_allowed();
}

// The settings store tells capture control of the settings it receives (its rows of the
// store's receiver table): the change becomes command 81.
static int32_t on_setting_changed(const StgNotifyView* view) {
    // Packs the change into the 16-byte record that REC_CAM_NotifySettingChange takes. A missing
    // view counts as handled.
    if (view == nullptr) return STG_OK;
    uint8_t record[16] = {};
    uint32_t id = static_cast<uint32_t>(view->id);
    std::memcpy(record + 4, &id, sizeof id);
    record[12] = view->new_value;
    record[13] = view->old_value;
    REC_CAM_NotifySettingChange(record);
    return STG_OK;
}

int32_t REC_CAM_NotifySettingChange(const uint8_t* record) {
    if (record == nullptr) return -1;
    uint32_t id = 0;
    // The record must be 16 bytes long. The id 0x7FFF and a new value of STG_NO_VALUE carry no
    // usable change and are refused before anything is posted.
    std::memcpy(&id, record + 4, sizeof id);
    if (id == 0x7FFF || record[12] == STG_NO_VALUE) return -1;
    RecCamCmd cmd;
    rec_ctrl_ClearCmd(&cmd);
    cmd.id = 81;
    std::memcpy(cmd.param, record, 16);
    // Queued, so the reaction in cmd_setting_changed does not run inside the store's callback.
    return REC_CAM_PostCmd(&cmd) == 0 ? 0 : -1;
}

void rec_shoot_Init() {
    STG_SetNotifyCallback(STG_PARAM_ID_NO_LENS_RELEASE, REC_CTRL_EVENT_ROUTE, on_setting_changed);
    RecCamModeWords words = s_shoot.words;  // the task's start sets them, not the reset
    s_shoot = ShootData{};
    s_shoot.words = words;
    rec_release_lock_Init();
    rec_flash_Init();
    rec_release_req_Init();
    rec_map_Init();
    // The callback reports changes, not the value already stored, so the release lock for a
    // missing lens is set by hand.
    if (rec_cam_GetSetting(STG_PARAM_ID_NO_LENS_RELEASE) == 2) rec_cam_SetRlReason(2, 1);
    // The reset left every permission at 0, so each one the present state grants counts as new and
    // gets its reaction.
    recompute_allowed();
}

void rec_shoot_CaptureStarted() {
    // Runs first because it chooses by the trigger kind and drive mode of the shot, before the
    // release steps of key action 13 move on.
    rec_cam_SelfTimerCaptureStarted();
    rec_cam_FlashCtrl(10);
    // Lifts the mask that rec_ctrl_HandleEventSelfTimerCapt set at the end of the countdown.
    rec_cam_RlMaskB(0);
    rec_cam_SetKeyFlag(RECCAM_KEY_S2_MFC, 0);
    rec_cam_KeyAction(13);
}

void rec_shoot_CaptureEnding() {
    rec_cam_KeyAction(14);
    // Lets the next rec_cam_SetMfcMode change leave the AF lamp alone, once.
    if (s_shoot.words.mfc != 0) s_shoot.mfc_capture_end = 1;
}

void rec_shoot_CaptureEnded() { rec_cam_SelfTimerCaptureEnded(); }

int32_t rec_cam_SetKeyFlag(uint32_t index, uint8_t value) {
    // Returns 1 only for a real change, and 0 for the same value or a bad index. It has no side
    // effects: callers that need the reaction use key_flag or act on the result.
    if (index >= RECCAM_KEY_FLAG_NUM || s_shoot.keys[index] == value) return 0;
    s_shoot.keys[index] = value;
    return 1;
}

void rec_cam_KeyFlagChanged(uint32_t index, uint8_t value) {
    if (index > RECCAM_KEY_EYE_SENSOR) return;
    bool mfc = s_shoot.words.mfc != 0;
    // In manual-focus check the AF and cursor keys work as a pair, and a release is reported only
    // when the other key is up too. With both down, letting go of AF sends nothing and letting go
    // of the cursor then sends type 3.
    if (index == RECCAM_KEY_AF && mfc) {
        if (value == 1) key_state_event(0);
        else if (value == 0 && s_shoot.keys[RECCAM_KEY_CURSOR] == 0) key_state_event(2);
    } else if (index == RECCAM_KEY_CURSOR && mfc) {
        if (value != 0) key_state_event(1);
        else if (s_shoot.keys[RECCAM_KEY_AF] != 1) key_state_event(3);
    }
    rec_cam_RefreshIndicator();
    // Only the main S1 flag does this; releasing the second S1 key keeps the AF lock.
    if (index == RECCAM_KEY_S1 && value == 0) rec_cam_ClearAfLock();
}

uint8_t rec_cam_GetKeyFlag(uint32_t index) { return index < RECCAM_KEY_FLAG_NUM ? s_shoot.keys[index] : 0; }

int32_t rec_cam_KeyAction(uint32_t n) {
    // Actions 0..17 turn key and capture events into release-lock reasons and release steps. In
    // the paired numbers 0 to 3, 15 and 16 one sets a reason and the other clears it, so a press
    // and its release must use the same pair.
    if (n > 17) return 3;
    bool mfc = s_shoot.words.mfc != 0;
    switch (n) {
        case 0: case 1: rec_cam_SetRlReason(3, n == 1 ? 1 : 0); break;
        case 2: case 3: rec_cam_SetRlReason(4, n == 3 ? 1 : 0); break;
        case 4:
            rec_cam_SetRlReason(8, 0);
            rec_cam_ReleaseStep(0);
            break;
        case 5:
            rec_cam_SetRlReason(8, 1);
            // During manual-focus check a full press goes to the release path of that mode as
            // well.
            if (mfc) rec_cam_MfcRelease(0);
            break;
        case 6:
            rec_cam_SetRlReason(8, 0);
            rec_cam_SetTrigger(0, 0);
            rec_cam_ReleaseStep(0);
            break;
        case 7:
            rec_cam_SetRlReason(8, 1);
            if (mfc) rec_cam_MfcRelease(0);
            else rec_cam_SetTrigger(1, 0);
            break;
        case 8:
        case 9:
            // Passes for detail values 0xC0 to 0xCF only: 0xC3 & 0xF0 is 0xC0, while 0xB0 fails
            // and the remote key does nothing.
            if ((rec_cam_GetSetting(STG_PARAM_ID_DRIVE_MODE_DETAIL) & 0xF0) == 0xC0) rec_cam_ReleaseKind(n - 8);
            break;
        case 10:
            // Release state 5 is entered only from rest: no capture phase, no full press (reason
            // 8) and no other release state. Otherwise it would overwrite a release under way.
            if (rec_cam_GetCapturePhase() == 0 && rec_cam_GetRlReason(8) == 0 && rec_cam_GetReleaseState() == 0) {
                rec_cam_SetReleaseState(5);
            }
            break;
        case 11:
            rec_cam_ReleaseKind(5);
            // Only 5 is taken back, so a release that has moved to another state is not reset.
            if (rec_cam_GetReleaseState() == 5) rec_cam_SetReleaseState(0);
            break;
        case 12: break;
        case 13:
            rec_cam_ReleaseKind(4);
            rec_cam_ReleaseStep(3);
            if (rec_cam_GetReleaseState() == 5) rec_cam_SetReleaseState(0);
            rec_cam_SetRlReason(9, 0);
            break;
        case 14:
            rec_cam_ReleaseKind(9);
            rec_cam_ReleaseStep(4);
            break;
        case 15: case 16: rec_cam_SetRlReason(10, n == 16 ? 1 : 0); break;
        case 17: rec_cam_MfcRelease(1); break;
    }
    return 0;
}

void rec_cam_RefreshIndicator() {
    // Picks one AF source by priority and passes it to the focus side and the indicator. Call it
    // after a change of a key flag, the finder or manual-focus-check word, release-lock reasons 14
    // and 15 or the GRIN_TRIGGER setting. Without the AF trigger permission the source is 0.
    const uint8_t* k = s_shoot.keys;
    uint8_t source = 0;
    if (!s_shoot.allowed.af_trigger) {
        source = 0;
    } else if (s_shoot.words.mfc != 0) {
        // The keys count only once the key word is 1; before that the source stays 0 even with a
        // key down.
        if (rec_cam_GetMfcKeyWord() == 1) source = k[RECCAM_KEY_AF] ? 2 : k[RECCAM_KEY_CURSOR] ? 3 : 0;
    } else if (s_shoot.words.finder == 0) {
        // With finder word 0 the order is AF key, cursor, the S1 flags, then the eye sensor. The
        // sensor counts only at the value 1, so a stored 2 does not start focusing.
        if (k[RECCAM_KEY_AF] == 1) source = 2;
        else if (k[RECCAM_KEY_CURSOR] != 0) source = 3;
        else if (k[0] == 1 || k[1] == 1 || k[2] == 1) source = 1;
        else if (k[RECCAM_KEY_EYE_SENSOR] == 1)
            source = (rec_cam_GetSetting(STG_PARAM_ID_EYE_START_AF) != REC_CAM_SETTING_ON || s_shoot.eye_pair) ? 5 : 4;
    } else if (rec_cam_GetSetting(STG_PARAM_ID_GRIN_TRIGGER) == REC_CAM_SETTING_ON && k[0] != 1 && k[1] != 1 &&
               k[3] != 1 && k[2] != 1) {
        source = 6;
    } else if (k[RECCAM_KEY_AF]) {
        source = 2;
    } else if (k[RECCAM_KEY_CURSOR]) {
        source = 3;
    } else if (k[0] || k[1] || k[2] || rec_cam_GetRlReason(14) || rec_cam_GetRlReason(15)) {
        // Reasons 14 and 15 stand for a self-timer and a multi-frame or continuous shot. They keep
        // this source after the photographer has let go of the keys.
        source = 1;
    }
    s_shoot.af_source = source;
    // The source as (focus input, AF indicator type).
    static constexpr uint8_t kInput[7] = {0, 1, 3, 4, 5, 6, 8};
    // Both tables are indexed by the source and need an entry for each of 0..6. Source 5 drives
    // focus input 6 but shows indicator 0, so the two cannot be derived from each other.
    static constexpr uint8_t kIndicator[7] = {0, 1, 2, 3, 4, 0, 5};
    rec_cam_FocusDrive(kInput[source]);
    rec_cam_SetAfIndicator(kIndicator[source]);
}

namespace {

// The four busy tests of the application forwarding; an extended lens byte (command 26) of 1
// counts as a held key unless the caller leaves the lens out.
bool busy_test(uint32_t kind, bool with_lens) {
    uint32_t st = rec_ctrl_GetState();
    bool with_19 = kind == 1 || kind == 3;
    // State 19 counts for kinds 1 and 3 only; the other two report not busy there even with a key
    // held.
    if (!in(st, {1, 2, 3, 4, 5, 14}) && !(with_19 && st == 19)) return false;
    const uint8_t* k = s_shoot.keys;
    uint8_t rs = rec_cam_GetReleaseState();
    // Flag 4 is tested against 0 because it holds a direction, not just 1.
    bool keys = k[0] == 1 || k[1] == 1 || k[3] == 1 || k[8] == 1 || k[9] == 1 || k[4] != 0 ||
                (with_lens && rec_expo_LensExtOn() != 0);
    switch (kind) {
        // The kinds differ in the flags and release states they add. With only flag 2 set, kinds 1
        // and 4 are busy and 2 and 3 are not; in release state 4 with no key held, kind 2 alone is
        // not busy.
        case 1: return keys || k[2] == 1 || k[6] == 1 || k[7] == 1 || (rs >= 3 && rs <= 5);
        case 2: return keys || k[6] == 1 || k[7] == 1 || rs == 3 || rs == 5;
        case 3: return keys || k[6] == 1 || k[7] == 1 || (rs >= 3 && rs <= 5);
        case 4: return keys || k[2] == 1 || (rs >= 3 && rs <= 5);
        default: return false;
    }
}

}  // namespace

bool rec_cam_Busy(uint32_t kind) { return busy_test(kind, true); }
bool rec_cam_BusyKeys(uint32_t kind) { return busy_test(kind, false); }

uint8_t rec_cam_GetAfTriggerSource() { return s_shoot.af_source; }
RecCamAllowed rec_cam_GetAllowed() { return s_shoot.allowed; }
RecCamModeWords rec_cam_GetModeWords() { return s_shoot.words; }

void rec_shoot_PowerOn() {
    // The words are cleared here because rec_shoot_Init deliberately carries them over.
    s_shoot.words = RecCamModeWords{};
    rec_release_lock_PowerOn();
    rec_cam_SelfTimerPowerOn();
}

int32_t rec_cam_SetFinderMode(uint8_t mode) {
    if (mode > 2) return 3;
    if (mode == s_shoot.words.finder) return 0;
    s_shoot.words.finder = mode;
    // A key held across the switch counts as released until it is pressed again. The reasons 3 to
    // 6 are withdrawn below for the same cause, since the release of a forgotten key may come late
    // or not at all.
    for (uint32_t i : {0u, 1u, 2u, 3u, 4u, 6u, 7u, 8u, 9u}) s_shoot.keys[i] = 0;
    rec_cam_RefreshIndicator();
    for (uint32_t reason : {3u, 4u, 5u, 6u}) rec_cam_SetRlReason(reason, 0);
    rec_cam_ReleaseKind(7);
    rec_cam_ResetAfDisplay();
    recompute_allowed();
    // Called again because recompute_allowed runs it only when the hold permission changed, while
    // the key flags it reads have been touched above.
    hold_update();
    rec_cam_BracketResetRequest();
    rec_cam_AeLockOff();
    rec_cam_AfLampOff();
    rec_cam_FlashAssistOff();
    return 0;
}

int32_t rec_cam_SetMfcMode(uint8_t mode) {
    if (mode > 2) return 3;
    if (mode == s_shoot.words.mfc) return 0;
    s_shoot.words.mfc = mode;
    recompute_allowed();
    // Needed on its own: the AF trigger permission does not depend on this word, so
    // recompute_allowed would not refresh the source.
    rec_cam_RefreshIndicator();
    if (mode == 1) rec_cam_AeLockOff();
    if (mode == 0) key_state_event(6);
    // Used up by the first mode change after a capture; the changes after that switch the lamp off
    // as usual.
    if (s_shoot.mfc_capture_end) {
        s_shoot.mfc_capture_end = 0;
    } else {
        rec_cam_AfLampOff();
    }
    rec_cam_FlashAssistOff();
    return 0;
}

uint8_t rec_cam_GetShootAeLock() { return s_shoot.ae_lock; }

void rec_cam_AeLockOff() {
    // A lock key still held in hold mode does not bring the lock back by itself; that takes a key
    // change or a new permission.
    if (s_shoot.ae_lock == 1) set_ae_lock(0);
}

int32_t REC_CAM_SetCursorKeyEnable(uint8_t value) {
    s_shoot.cursor_enable = value;
    return 0;
}

uint8_t rec_cam_GetFinderMode() { return s_shoot.words.finder; }
uint8_t rec_cam_GetMfcMode() { return s_shoot.words.mfc; }

uint8_t rec_cam_GetModeWord(uint32_t word) {
    switch (word) {
        case 0: return s_shoot.words.c;
        case 1: return s_shoot.words.d;
        case 2: return s_shoot.words.e;
        default: return 0;
    }
}

uint8_t rec_cam_IsBusy1() { return rec_cam_Busy(1) ? 1 : 0; }
uint8_t rec_cam_LensBitsAllowed() { return s_shoot.allowed.lens_bits; }

// ---- converters of the key, switch and status events ------------------------------------------------

namespace {

int32_t zero_or_one(const uint8_t* d, RecCamCmd* r) {
    // The converters share their results: 0 filled in, 2 no command for this code, 3 a value out
    // of range.
    if (d[0] > 1) return 3;
    r->param[0] = d[0];
    return 0;
}

}  // namespace

// (key state, repeat flag): (1, 0) pressed 1, (1, 1) repeat 3, (0, 0) released 0.
int32_t rec_shoot_PressRule(const uint8_t* d, RecCamCmd* r) {
    // d[0] is the key code and is not looked at here. A repeat without a press is refused with 3.
    // The handlers' pressed() test takes both 1 and 3 as pressed.
    if (d[1] == 1 && d[2] == 0) r->param[0] = 1;
    else if (d[1] == 1 && d[2] == 1) r->param[0] = 3;
    else if (d[1] == 0 && d[2] == 0) r->param[0] = 0;
    else return 3;
    return 0;
}

int32_t rec_shoot_ConvCursor(const uint8_t* d, RecCamCmd* r) {
    // The position gives the command: the four single bits come first, then their pairs (9 = 8 +
    // 1, 6 = 4 + 2). Code 10 is at index 5, becomes command 8, and cmd_cursor stores 6. Reordering
    // this table changes the directions.
    static constexpr uint8_t kBits[8] = {1, 2, 8, 4, 9, 10, 5, 6};
    for (uint32_t i = 0; i < 8; ++i) {
        if (d[0] == kBits[i]) {
            r->id = 3 + i;
            return rec_shoot_PressRule(d, r);
        }
    }
    return 2;
}

int32_t rec_shoot_ConvSwitch(const uint8_t* d, RecCamCmd* r) {
    switch (d[0]) {
        case 16:
            r->id = 30;
            // On system codes 8..10 the switch selects finder mode 1 or 0, inverted: a switch
            // value of 0 gives mode 1. On other codes the event's value is ignored and mode 2 is
            // always sent.
            if (uint8_t code = SYS_GetSysCode(); code >= 8 && code <= 10) {
                if (d[2] != 0 || d[1] > 1) return 3;
                r->param[0] = static_cast<uint8_t>(1 - d[1]);
            } else {
                r->param[0] = 2;
            }
            return 0;
        case 17:
        case 20:
            r->id = d[0] == 17 ? 20 : 38;
            if (d[2] != 0 || d[1] > 1) return 3;
            r->param[0] = d[1];
            return 0;
        case 18:
            r->id = 19;
            // 15 is the highest position cmd_mode_dial accepts.
            if (d[2] != 0 || d[1] > 15) return 3;
            r->param[0] = d[1];
            return 0;
        default: return 2;
    }
}

int32_t rec_shoot_ConvCaptureKey(const uint8_t* d, RecCamCmd* r) {
    struct Row {
        uint8_t code;
        uint8_t command;
    };
    static constexpr Row kRows[] = {{32, 2},  {33, 0},  {45, 1},  {46, 11}, {34, 14}, {35, 15},  {36, 17},
                                    {39, 24}, {40, 16}, {42, 18}, {44, 25}, {43, 110}, {47, 123}};
    for (const Row& row : kRows) {
        if (row.code != d[0]) continue;
        r->id = row.command;
        if (row.code == 39) {
            // Inverted: 1 in the event becomes 0 in the command. Like code 44, this is a switch
            // and not a key, so a repeat flag is an error.
            if (d[2] != 0 || d[1] > 1) return 3;
            r->param[0] = d[1] == 1 ? 0 : 1;
            return 0;
        }
        if (row.code == 44) {
            if (d[2] != 0 || d[1] > 2) return 3;
            r->param[0] = d[1];
            return 0;
        }
        return rec_shoot_PressRule(d, r);
    }
    return 2;  // 37, 38, 41: no command; the forwarding rules still apply
}

int32_t rec_shoot_ConvEyeStartA(const uint8_t* d, RecCamCmd* r) {
    // 0 succeeds with an empty command, and a code other than 0 and 1 leaves the record as it came
    // in.
    if (d[0] == 0) {
        r->id = RECCAM_CMD_NONE;
        return 0;
    }
    if (d[0] != 1) return 0;
    r->id = 27;
    if (d[1] > 2) return 3;
    // 2 is let through; cmd_eye_start turns any nonzero value into 1.
    r->param[0] = d[1];
    return 0;
}

int32_t rec_shoot_ConvEyeSensor(const uint8_t* d, RecCamCmd* r) {
    if (d[0] > 2) return 3;
    r->param[0] = d[0];
    return 0;
}

int32_t rec_shoot_ConvZeroOne(const uint8_t* d, RecCamCmd* r) { return zero_or_one(d, r); }

int32_t rec_shoot_ConvExtFlash(const uint8_t* d, RecCamCmd* r) {
    // Event states 1 and 2 are merged into 1, and 3 becomes 2.
    static constexpr uint8_t kStates[4] = {0, 1, 1, 2};
    if (d[0] > 3) return 3;
    r->param[0] = kStates[d[0]];
    return 0;
}

int32_t rec_shoot_ConvRemote(const uint8_t* d, RecCamCmd* r) {
    if (d[0] != 1 && d[0] != 2) return 2;
    r->id = d[0] == 1 ? 36 : 37;
    return rec_shoot_PressRule(d, r);
}

int32_t rec_shoot_ConvWordE(const uint8_t* d, RecCamCmd* r) {
    if (d[0] > 3) return 3;
    r->param[0] = d[0];
    return 0;
}

int32_t rec_shoot_ConvLink(const uint8_t* d, RecCamCmd* r) {
    // The two bytes keep their positions and are not range-checked here.
    r->param[2] = d[2];
    r->param[3] = d[3];
    return 0;
}

int32_t rec_shoot_ConvLensError(const uint8_t* d, RecCamCmd* r) {
    std::memcpy(r->param, d, 4);
    return 0;
}

int32_t rec_shoot_ConvFlagReset(const uint8_t* d, RecCamCmd* r) {
    // Clears key flag 1 and runs key action 2, which takes back release-lock reason 4 just as
    // releasing the key of command 1 does.
    if (d[0] == 45) {
        r->param[0] = 1;
        r->param[1] = 2;
    }
    return 0;
}
