/*
 * Keeps the state that the recording screens share: the screen model, blink and guide timers,
 * display types, the recording mode and the mute. app_Rec_Init clears it and installs the key
 * judge in capture control. After that, evth_RecListener runs each event through the state table
 * and publishes a small snapshot of the resulting screen. The judge combines that snapshot with
 * stored settings to decide whether a key may go on to capture control. Settings are read afresh
 * at each question, so most answers follow a changed setting without any notification.
 */
#include "app/ui/rec/rec.h"

#include <atomic>
#include <cstring>

#include "app/capture/rec_af.h"
#include "app/capture/rec_cam.h"
#include "app/capture/rec_expo.h"
#include "app/capture/rec_shoot.h"
#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_ctrl.h"
#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_rtc.h"
#include "app/ui/draw_osd.h"
#include "app/ui/rec/rec_local.h"

namespace {

constexpr uint32_t kSettingRecMode = 180;
// A marker in slot 0 rather than a mode to report: it sends app_Rec_GetRecMode to the remembered
// still mode or to slot 1.
constexpr uint8_t kRecModeSlotOne = 112;

constexpr int32_t kKeyRows = 7;

struct RecState {
    uint8_t start_factor;
    // A copy taken by app_Rec_Init and app_Rec_ResetMode; app_Rec_GetRecMode reads the settings
    // instead and may already differ from it.
    uint8_t rec_mode;
    uint32_t const_remain;
    uint8_t iauto;
    uint8_t cwb_flag;
    uint8_t disp[2];
    // Two parts of equal size, copied out separately by APP_CopyRecInfoHead and
    // APP_CopyRecInfoTail.
    uint8_t info[2 * APP_REC_INFO_PART_SIZE];
    int32_t exposure_selector;
    uint8_t muted;  // the recording's mute asked of mode control (1) or its end (0)
};
RecState s_rec;
// The still mode a movie recording took the mode dial's setting from (0 none). The dial's own
// writes go to slot 0 alone, so slot 1 may hold an older mode.
uint8_t s_movie_still_mode = 0;

int32_t noop_cb(uint8_t*) { return 0; }

RecModel s_model;

}  // namespace

RecModel& rec_model() { return s_model; }

namespace {
constexpr uint32_t kSettingDispType = 204;
constexpr uint32_t kBkupFinderDispType = 0x2120400, kBkupExpandedDispType = 0x2120700,
                   kBkupExposureDispType = 0x2120800;
// The exposure kind and the number after it share one item; a kind not listed falls back to the
// finder's item.
uint32_t disp_type_item(uint8_t kind) {
    switch (kind) {
        case REC_KIND_LV_EXPANDED: return kBkupExpandedDispType;
        case REC_KIND_EXPOSURE:
        case REC_KIND_EXPOSURE + 1: return kBkupExposureDispType;
        default: return kBkupFinderDispType;
    }
}
}  // namespace

namespace {
// The elapse slots of the blink types 1-5 and their periods in counter ticks (microseconds).
struct BlinkSlot {
    uint32_t start;
    uint32_t period;
    bool running;
};
// Indexed by blink type. Entry 0 is filler, since the callers reject type 0; type 1 uses slot 0,
// which leaves slot 1 free for the dial guide.
constexpr uint8_t kBlinkSlotOf[6] = {0, 0, 2, 3, 4, 5};
constexpr uint32_t kBlinkPeriod[6] = {0, 2000000, 1000000, 4000000, 3000000, 3000000};
BlinkSlot s_slots[6];
uint8_t s_blink_on[6];
uint32_t now_ticks() {
    uint32_t ticks = 0;
    sys_tc_get(&ticks);
    return ticks;
}
// The unsigned subtraction stays right when the counter wraps: a start of 0xFFFFFFF0 and a present
// count of 0x10 give 32 ticks elapsed.
bool slot_over(const BlinkSlot& slot) { return slot.running && now_ticks() - slot.start >= slot.period; }
}  // namespace

// Switching on again restarts the full period. Switching off clears the flag but leaves the slot
// running, so app_Rec_BlinkExpired, which looks at the slot alone, can still report its end.
void app_Rec_BlinkStart(uint8_t type, uint8_t on) {
    if (type < 1 || type > 5) return;
    if (on == 0) {
        s_blink_on[type] = 0;
        return;
    }
    s_blink_on[type] = 1;
    s_slots[kBlinkSlotOf[type]] = BlinkSlot{now_ticks(), kBlinkPeriod[type], true};
}
bool app_Rec_BlinkIsOn(uint8_t type) { return type >= 1 && type <= 5 && s_blink_on[type] != 0; }
// Reports each expiry once: the slot is stopped here, so the next call gives false until the blink
// is started again. The on flag is left as it was.
bool app_Rec_BlinkExpired(uint8_t type) {
    if (type < 1 || type > 5) return false;
    BlinkSlot& slot = s_slots[kBlinkSlotOf[type]];
    if (!slot_over(slot)) return false;
    slot.running = false;
    return true;
}
// True while the blink is on and its period has not run out. Unlike app_Rec_BlinkExpired it
// changes nothing, so it can be asked repeatedly.
bool app_Rec_BlinkHolds(uint8_t type) {
    if (!app_Rec_BlinkIsOn(type)) return false;
    const BlinkSlot& slot = s_slots[kBlinkSlotOf[type]];
    return slot.running && !slot_over(slot);
}
// All blinks share this phase, taken from the counter and not from their own start: on for the
// first half of each second. A count of 1300000 leaves 300000, which is on.
bool app_Rec_BlinkPhaseOn() { return now_ticks() % 1000000 < 500000; }
// Clears types 2 and 3; the flags of types 1, 4 and 5 and all the slots stay as they are.
void app_Rec_BlinkStopAll() {
    s_blink_on[2] = 0;
    s_blink_on[3] = 0;
}

namespace {
// The control-dial guide's timer: elapse slot 1, which no blink type uses.
constexpr uint8_t kDialGuideSlot = 1;
constexpr uint32_t kDialGuidePeriod = 10000000;
uint8_t s_dial_guide_blink = 0;
}  // namespace

void app_Rec_DialGuideBlink(uint8_t on) {
    s_dial_guide_blink = on != 0 ? 1 : 0;
    if (on != 0) s_slots[kDialGuideSlot] = BlinkSlot{now_ticks(), kDialGuidePeriod, true};
}
bool app_Rec_DialGuideBlinkIsOn() { return s_dial_guide_blink != 0; }
void app_Rec_DialGuideBlinkStart() {
    uint8_t family = 0;
    if (STG_GetValue(0, 186, &family) != STG_OK) return;
    if (family == 16 || family == 33 || family == 34) app_Rec_DialGuideBlink(1);
}
// Unlike the typed blinks, expiry here also clears the on flag, so the guide's blink ends with the
// call that returns true.
bool app_Rec_DialGuideBlinkExpired() {
    if (s_dial_guide_blink == 0 || !slot_over(s_slots[kDialGuideSlot])) return false;
    s_slots[kDialGuideSlot].running = false;
    s_dial_guide_blink = 0;
    return true;
}

void app_Rec_ArmModeGuide(uint8_t bits) {
    uint8_t family = 0;
    if (STG_GetValue(0, 186, &family) != STG_OK) return;
    // 0xFF means that the family has no screen with a mode guide, and nothing is armed.
    uint8_t kind = family == 16 ? REC_KIND_FINDER : family == 34 ? REC_KIND_LV : 0xFF;
    // Bits are added to those already pending; they stay until app_Rec_ModeGuideDone clears them.
    if (kind != 0xFF && app_Rec_GetDispType(kind) == 17) s_model.mode_guide_bits |= bits;
}

void app_Rec_SetGuideFromSetting() {
    uint8_t guidance = 0;
    s_model.guide_flag = STG_GetValue(0, 168, &guidance) == STG_OK && guidance == 16 ? 1 : 0;
}

// The live-view and direct kinds share one setting, so changing either changes both. The other
// kinds live in backup items, of which the low byte is used. A failed setting read gives 0.
uint8_t app_Rec_GetDispType(uint8_t kind) {
    if (kind == REC_KIND_LV || kind == REC_KIND_DIRECT) {
        uint8_t value = 0;
        return STG_GetValue(0, kSettingDispType, &value) == STG_OK ? value : 0;
    }
    return static_cast<uint8_t>(CMN_BkupRead(disp_type_item(kind)));
}

void app_Rec_SetDispType(uint8_t kind, uint8_t value) {
    if (kind == REC_KIND_LV || kind == REC_KIND_DIRECT) {
        evth_Stg_SetValue(kSettingDispType, value);
    } else {
        CMN_BkupWrite(disp_type_item(kind), value);
    }
    // The kind last written becomes the current one, which app_Rec_GetCurDispType reports.
    s_model.disp_kind = kind;
}

void app_Rec_GetCurDispType(uint8_t* kind, uint8_t* value) {
    if (kind != nullptr) *kind = s_model.disp_kind;
    if (value != nullptr) *value = app_Rec_GetDispType(s_model.disp_kind);
}

void app_Rec_Init() {
    s_rec = RecState{};
    s_model = RecModel{};
    for (BlinkSlot& slot : s_slots) slot = BlinkSlot{};
    for (uint8_t& on : s_blink_on) on = 0;
    s_dial_guide_blink = 0;
    s_model.exit_reason = REC_EXIT_NONE;
    s_model.dialog_id = REC_DIALOG_NONE;
    // Must come before the app_Rec_GetRecMode call below, which would otherwise return a mode
    // remembered from an earlier recording.
    s_movie_still_mode = 0;
    app_Rec_ZoomPosReset();
    app_Rec_HelpGuideInit();
    // State 0 matches no live-view state, so the judge answers 0 to keys until the listener
    // publishes a real state.
    app_Rec_PublishJudgeState(0, 0, 0);
    REC_CAM_InstallKeyJudge(APP_JudgeRecKeySend);
    s_rec.start_factor = static_cast<uint8_t>(SYS_GetStartFactor());
    s_rec.rec_mode = app_Rec_GetRecMode();
}

int32_t app_Rec_SetConstRemain(uint32_t value) {
    s_rec.const_remain = value;
    return 0;
}
uint32_t app_Rec_GetConstRemain() { return s_rec.const_remain; }

// The mount-related scene events of the recording screens come with them.
void app_Rec_OnMediaNotify() {}

// With 112 in slot 0, a remembered still mode wins over slot 1. For example, slot 0 at 112 and a
// remembered 4 give 4; with nothing remembered, slot 1's value is returned. A failed read gives 0.
uint8_t app_Rec_GetRecMode() {
    uint8_t value = 0;
    if (STG_GetValue(0, kSettingRecMode, &value) != STG_OK) return 0;
    if (value == kRecModeSlotOne && s_movie_still_mode != 0) return s_movie_still_mode;
    if (value == kRecModeSlotOne && STG_GetValue(1, kSettingRecMode, &value) != STG_OK) return 0;
    return value;
}

void app_Rec_EnterMovieMode() {
    uint8_t value = 0;
    // A repeated call finds 112 already in place and keeps the mode remembered the first time.
    if (STG_GetValue(0, kSettingRecMode, &value) == STG_OK && value != kRecModeSlotOne) s_movie_still_mode = value;
    STG_SetValue(0, kSettingRecMode, kRecModeSlotOne);
}

void app_Rec_LeaveMovieMode() {
    uint8_t value = 0;
    // A dial turned during the recording has written its own mode already.
    if (STG_GetValue(0, kSettingRecMode, &value) == STG_OK && value == kRecModeSlotOne) {
        // Needs s_movie_still_mode still set, which is why it is cleared last. With 4 remembered,
        // slot 0 goes from 112 back to 4.
        const uint8_t still = app_Rec_GetRecMode();
        if (still != kRecModeSlotOne && still != 0) STG_SetValue(0, kSettingRecMode, still);
    }
    s_movie_still_mode = 0;
}

void app_Rec_Reset() {
    s_model.disp_mode = 0;
    s_model.restart_kind = 0;
    REC_CAM_SetDialEnable(1);
}
void APP_RecStateReset() { app_Rec_Reset(); }

void app_Rec_ModeGuideDone(uint8_t bits) { s_model.mode_guide_bits = static_cast<uint8_t>(s_model.mode_guide_bits & ~bits); }

int32_t app_Rec_SendModeGuideState(uint8_t value) { return APP_SendMsgToApp(REC_APP_MSG_MODE_GUIDE, &value, 1); }

// Returns 2 when the screen is not in display mode 1, otherwise 1 if a key table was set and 0 if
// not.
int32_t app_Rec_SelectKeyTable(int32_t count, const int32_t* params, QvEngineContext* engine) {
    // The exposure adjustment's keys go by the listener key table of row 0.
    if (s_model.disp_mode != 1) return 2;
    return APP_SetListenerKeyTable(0, count, params, engine) != 0 ? 1 : 0;
}

void app_Rec_ResetMode() {
    s_rec.rec_mode = app_Rec_GetRecMode();
    REC_CAM_ReqResetBracket(noop_cb);
}

namespace {
// MF peaking: the setting's level picks the pair of backup items that hold the companion's
// two level bytes; the colour setting picks the colour (packed Y, Cb, Cr).
constexpr uint32_t kSettingPeakingFocus = 19, kSettingPeakingLevel = 279, kSettingPeakingColour = 280;
constexpr uint8_t kPeakingOff = 1, kFocusManual = 32, kFocusDirectManual = 48;
constexpr uint32_t kBkupPeakingWhileZoomed = 0x1131000;
// Luma is the low byte: 0x8080EB is Y 0xEB with both chroma bytes at the neutral 0x80.
constexpr uint32_t kColourWhite = 0x8080EB, kColourRed = 0xF05A51, kColourYellow = 0x9210D2;
int32_t peaking_done(uint32_t*, uint32_t, uint32_t, uint32_t) { return 0; }
DrawOsdPeaking s_peaking_sent{};
uint8_t peaking_setting(uint32_t id) {
    uint8_t value = 0;
    return STG_GetValue(0, id, &value) == STG_OK ? value : 0;
}
// Levels 16 and 18 have their own item pairs; any other level, and peaking off, uses the default
// pair. Off is sent as a full record too, with the enable byte 0 and white.
void send_peaking(bool enabled, uint8_t level, uint32_t colour) {
    uint32_t item_a = 0x1131200, item_b = 0x1131500;
    if (enabled && level == 16) {
        item_a = 0x1131300;
        item_b = 0x1131600;
    } else if (enabled && level == 18) {
        item_a = 0x1131100;
        item_b = 0x1131400;
    }
    DrawOsdPeaking record{};
    record.p[1] = enabled ? 1 : 0;
    record.p[2] = static_cast<uint8_t>(CMN_BkupRead(item_a));
    record.p[6] = static_cast<uint8_t>(CMN_BkupRead(item_b));
    record.colour = enabled ? colour : kColourWhite;
    record.callback = peaking_done;
    s_peaking_sent = record;
    DRAW_OSD_SetPeaking(&record);
}
}  // namespace

DrawOsdPeaking app_Rec_LastPeaking() { return s_peaking_sent; }

void app_Rec_ApplyPeaking() {
    const uint8_t level = peaking_setting(kSettingPeakingLevel);
    const uint8_t focus = peaking_setting(kSettingPeakingFocus);
    bool enabled = level != kPeakingOff && (focus == kFocusManual || focus == kFocusDirectManual) &&
                   APP_GetOutputSignalType() == 0;
    // While the live view is magnified, peaking needs the backup item to be exactly 1.
    if (s_model.lv_zoom != 0 && CMN_BkupRead(kBkupPeakingWhileZoomed) != 1) enabled = false;
    const uint8_t colour = peaking_setting(kSettingPeakingColour);
    send_peaking(enabled, level, colour == 2 ? kColourRed : colour == 3 ? kColourYellow : kColourWhite);
}
void app_Rec_PeakingOff() { send_peaking(false, 0, kColourWhite); }

void app_Rec_SetSmartAutoStatus(uint8_t on) {
    REC_CAM_ReqBokeMode(on);
    // Grin Trigger (setting 22 at 16), application status bit 0x800, waits while the background
    // is defocused.
    uint8_t grin = 0;
    if (STG_GetValue(0, 22, &grin) == STG_OK && grin == 16)
        EVNT_STAT_SetAppStatus(0x800, on != 1 ? 1 : 0, "app_Rec_SetSmartAutoStatus", __LINE__);
}

uint16_t app_Rec_GetCaptureStatus() { return REC_CAM_GetIndicatorWord(); }

uint8_t app_Rec_GetIAutoStatus() { return s_rec.iauto; }
void app_Rec_SetIAutoStatus(uint8_t value) { s_rec.iauto = value; }

namespace {

// What the judge reads of the application task's screen, published after every event the
// recording listener handled: capture control's task reads them without the model.
std::atomic<int32_t> s_judge_state{0};
std::atomic<uint8_t> s_judge_zoom{0};
std::atomic<uint8_t> s_judge_dial_guide{0};
std::atomic<uint8_t> s_judge_af_type{0};

constexpr int32_t kStateLvDraw = 371, kStateLvIdle = 372, kStateDirectIdle = 422;
// Rows are key rows and columns are situation bits, lowest first. Column 4, the MF-assist
// situation, passes row 1 alone, while column 5 passes every row.
constexpr uint8_t kJudgeTable[kKeyRows][7] = {
    {0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 1, 1},
    {0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 1, 1},
};

uint8_t judge_setting(uint32_t id) {
    uint8_t value = 0;
    return STG_GetValue(0, id, &value) == STG_OK ? value : 0;
}

}  // namespace

// The MF-assist situation: the magnified manual-focus view may take the cursor keys.
bool app_Rec_MfAssistTest(uint8_t dial, uint8_t af_type) {
    if (judge_setting(217) == 1) return false;
    // This is the focus setting that peaking also reads, compared with the same values 32 and 48.
    const uint8_t disp = judge_setting(19);
    switch (APP_GetLensState()) {
        case 0: return judge_setting(136) == 1;
        case 1: return disp == 32;
        default: break;
    }
    if (judge_setting(266) != 19 || dial < 1 || dial > 4) return false;
    if (disp == 32) return true;
    return disp == 48 && REC_CAM_GetAfLockFlag() == 1 && REC_CAM_IsIdle() != 1 && af_type < 2;
}

namespace {

// Several bits may be set at once: an idle live view with dial 4 and MF assist gives 8 + 0x10 =
// 0x18. Bit 1 stands for live view with nothing special, and 0 for a screen that is none of these.
uint32_t situation_bits() {
    int32_t state = s_judge_state.load();
    uint8_t zoom = s_judge_zoom.load();
    if (state == kStateLvIdle || (state == kStateLvDraw && zoom == 0)) {
        uint8_t dial = app_Rec_GetRecMode();
        uint32_t bits = dial == 4 ? 8 : dial == 64 ? 4 : 0;
        if (app_Rec_MfAssistTest(dial, s_judge_af_type.load())) bits |= 0x10;
        if (dial != 64 && s_judge_dial_guide.load() != 0) bits |= 2;
        return bits == 0 ? 1 : bits;
    }
    // The drawing state gets here when the view is magnified, and is then treated like the direct
    // screen.
    if (state == kStateDirectIdle || state == kStateLvDraw) return 0x20;
    return 0;
}

}  // namespace

void app_Rec_PublishJudgeState(int32_t state, uint8_t zoom_level, uint8_t dial_guide, uint8_t af_type) {
    s_judge_state.store(state);
    s_judge_zoom.store(zoom_level);
    s_judge_dial_guide.store(dial_guide);
    s_judge_af_type.store(af_type);
}

// Keys go on to capture control only where the live-view screens let them: the first
// situation whose answer is 1 passes the key; a row without an answer gives 255.
int32_t app_Rec_JudgeKeyRow(int32_t row) {
    uint32_t bits = situation_bits();
    // Tested before the row's range, so outside these screens even an unknown row gets 0 and not
    // 255.
    if (bits == 0) return 0;
    if (row < 0 || row >= kKeyRows) return 255;
    int32_t last = 255;
    for (uint32_t j = 0; j < 7; ++j) {
        if ((bits & (1u << j)) == 0) continue;
        // With bits 0x18, row 1 reads 0 and then 1, so the key passes; row 0 reads 0 twice and the
        // answer is 0.
        last = kJudgeTable[row][j];
        if (last == 1) return 1;
    }
    return last;
}

void app_Cwb_SetFlag(uint8_t value) { s_rec.cwb_flag = value; }
uint8_t app_Cwb_GetFlag() { return s_rec.cwb_flag; }

namespace {
constexpr uint32_t kRecMuteOn = 23, kRecMuteOff = 22;  // mode control's display-mute requests

// A request for the state already held is not sent again and counts as success. The state changes
// only once mode control accepts, so after a refusal the same call can be repeated.
int32_t request_rec_mute(uint8_t muted) {
    if (s_rec.muted == muted) return 0;
    ModeMuteReq request{muted != 0 ? kRecMuteOn : kRecMuteOff, noop_cb};
    if (MODE_CTRL_ReqDispMute(&request) != 0) return 1;
    s_rec.muted = muted;
    return 0;
}
}  // namespace

int32_t app_Rec_ReqMute() { return request_rec_mute(1); }
int32_t app_Rec_ReqUnmute() { return request_rec_mute(0); }
uint8_t app_Rec_IsMuted() { return s_rec.muted; }

void app_Rec_InitAtBoot() {
    s_model.before_ovf_lv_sw = 0;
    app_Rec_ZoomPosReset();
}

int32_t app_Rec_ResetDispDefaults() {
    s_rec.disp[0] = 16;
    s_rec.disp[1] = 10;
    return 0;
}

// The destination must have room for APP_REC_INFO_PART_SIZE bytes; null is ignored.
void APP_CopyRecInfoHead(uint8_t* destination) {
    if (destination != nullptr) std::memcpy(destination, s_rec.info, APP_REC_INFO_PART_SIZE);
}
void APP_CopyRecInfoTail(uint8_t* destination) {
    if (destination != nullptr) std::memcpy(destination, s_rec.info + APP_REC_INFO_PART_SIZE, APP_REC_INFO_PART_SIZE);
}

int32_t APP_GetExposureSelector() { return s_rec.exposure_selector; }
void app_Rec_SetExposureSelector(int32_t selector) { s_rec.exposure_selector = selector; }

// The end of a mount or of an unmount clears the mark; other events leave it alone.
void app_Rec_NoteMountEvent(int32_t id) {
    if (id == static_cast<int32_t>(QVT_MOUNT_START)) rec_model().mounting = 1;
    if (id == static_cast<int32_t>(QVT_COMPLETE_MOUNT) || id == static_cast<int32_t>(QVT_COMPLETE_UNMOUNT))
        rec_model().mounting = 0;
}

int32_t evth_RecListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    // A card's mount as the screen shows it (the shots-left mark), whichever state is current
    // (the dispatcher notes it for every screen, this one included).
    int32_t result = evth_StateDispatch(user, engine, count, event, user2, kRecStateTable, APP_TYPE_REC, 1);
    uint8_t level = 0;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    uint8_t record[224] = {};
    // The AF type is the record's first byte, or 0 when capture control gives no record.
    const uint8_t af_type = REC_CAM_GetDispCtrlInfo(record) == 0 ? record[0] : 0;
    app_Rec_PublishJudgeState(evth_GetNowState(APP_TYPE_REC), level, rec_model().dial_guide, af_type);
    return result;
}
