// The display control block: its events, records, request slots and callbacks, the state
// change, the states NONE and NORMAL, the common handling (backlight and brightness, with
// the steady-brightness timer), the busy table and the commands of its states.
#include <cstring>

#include "app/capture/rec_cam.h"
#include "app/capture/rec_shoot.h"
#include "app/core/cmn.h"
#include "app/extif/extif_ops.h"
#include "app/mode/mode_disp_local.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_sound.h"
#include "connect/hdmibrg/hdmi_brg.h"

DispState g_disp;

namespace {

constexpr uint32_t kDispBlogSetState = 0x8600000e;
constexpr uint8_t kLevelDcJack = 8;
constexpr uint8_t kLevelDefault = 6;
constexpr uint32_t kSteadyItems[4] = {0, 0x1108000, 0x1108100, 0x1108200};
constexpr uint8_t kTargetLcd = 1;
constexpr uint8_t kTargetEvf = 2;

const DispStepRow* rows_of(uint16_t main_state, uint16_t* count);

// ---- records ----------------------------------------------------------------------------------------

void reset_records() {
    g_disp.dev = DispDevKind{1, 0, 0, 0};
    g_disp.audio = DispAudio{4, 4};
    g_disp.lcd_reverse = 0;
    g_disp.yuv_sp_mute_exec = 0;
    g_disp.first_rec = 1;
    g_disp.mute = DispMute{7, 0, 1, 1, 1};
}

// ---- message conversion ----------------------------------------------------------------------------

ModeCtrlCallback callback_at(const ModeMsg* m, size_t offset) {
    ModeCtrlCallback cb;
    std::memcpy(&cb, reinterpret_cast<const uint8_t*>(m) + offset, sizeof cb);
    return cb;
}

void disp_convert(const ModeMsg* m, DispEvent* e) {
    std::memset(e, 0, sizeof *e);
    e->number = DISP_EV_NONE;
    if (m->operation >= DISP_EV_NONE) return;  // reported to the error hook; no state acts on it
    e->number = m->operation;
    std::memcpy(&e->value, m->payload, sizeof e->value);
    e->sub = m->payload[4];
    switch (m->operation) {
        case DISP_EV_MUTE_REQ:
        case DISP_EV_YUV_MUTE_REQ: {
            uint8_t requester = e->sub < 3 ? e->sub : DISP_REQUESTER_DISP;
            g_disp.mute_cb[requester] = callback_at(m, 12);
            break;
        }
        case DISP_EV_DEV_REQ: g_disp.dev_cb = callback_at(m, 8); break;
        case DISP_EV_LV_CHG_REQ: g_disp.lv_cb = callback_at(m, 8); break;
        case DISP_EV_MFC_15FPS_REQ: g_disp.mfc15_cb = callback_at(m, 4); break;
        default: break;
    }
}

// ---- completions of commands (other threads: they only post) ------------------------------------------

int32_t cb_liveview(void* d, uint32_t, ExtifCmdDesc*) { return disp_PostStatus16(d, DISP_EV_LV_CHG_COMP, 0); }
int32_t cb_hist_start(void* d, uint32_t, ExtifCmdDesc*) { return disp_PostStatus16(d, DISP_EV_RT_HIST_START_COMP, 0); }
int32_t cb_hist_stop(void* d, uint32_t, ExtifCmdDesc*) { return disp_PostStatus16(d, DISP_EV_RT_HIST_STOP_COMP, 0); }
int32_t cb_mute(void* d, uint32_t, ExtifCmdDesc*) { return disp_PostStatus16(d, DISP_EV_MUTE_COMP, 0); }

// Capture control's answer to the MFC control, from its task: {32-bit result (0 ok), MFC mode
// byte}.
int32_t cb_mfc_control(uint8_t* record) {
    if (record == nullptr) return 1;
    uint32_t result = 0;
    std::memcpy(&result, record, sizeof result);
    return disp_Post(DISP_EV_MFC_CTRL_COMP, result != 0 ? 1 : 0, record[4]);
}

int32_t steady_timer_expired(uint8_t number) {
    return disp_Post(DISP_EV_BRIGHT_STEADY_TIMER, uint32_t{number} | uint32_t{g_disp.steady_count} << 8, 0);
}

// ---- steady brightness timer ---------------------------------------------------------------------------

void steady_start(uint8_t phase) {
    int32_t item = CMN_BkupRead(kSteadyItems[phase]);  // tens of milliseconds
    uint32_t tenth = item > 0 ? static_cast<uint32_t>(item) : 0;
    g_disp.steady_count++;
    g_disp.steady_tid = mode_ctrl_StartOneShotTimer(tenth * 10, steady_timer_expired);
    g_disp.steady_phase = phase;
}

void steady_stop() {
    if (g_disp.steady_tid != 0) mode_ctrl_StopTimer(g_disp.steady_tid);
    g_disp.steady_tid = 0;
}

uint8_t auto_level() { return disp_CurrentBacklight().dc_jack_state == 1 ? kLevelDcJack : disp_CurrentBacklight().level_auto; }

// ---- common handling ------------------------------------------------------------------------------------

int32_t common(const DispEvent* e) {
    DispBacklight& bl = disp_CurrentBacklight();
    switch (e->number) {
        case DISP_EV_BACKLIGHT_CTRL: {
            uint8_t v = disp_byte(*e, 0);
            if (disp_Plane0Unmuted() && bl.ctrl != v) {
                disp_SendCurrentBacklight(v, disp_BrightnessAuto() ? auto_level() : disp_ManualLevel());
            }
            bl.ctrl = v;
            return 0;
        }
        case DISP_EV_BRIGHTNESS_LEVEL:
            if (disp_Plane0Unmuted()) {
                bool dc = disp_BrightnessAuto() && bl.dc_jack_state == 1;
                disp_SendCurrentBacklight(bl.ctrl, dc ? kLevelDcJack : disp_byte(*e, 0));
            }
            return 0;
        case DISP_EV_BRIGHTNESS_CHANGE_LEVEL:
            if (g_disp.steady_phase == 1 || g_disp.steady_phase == 2) {
                bl.level_auto = disp_byte(*e, 0);
            } else if (g_disp.steady_phase == 3) {
                bl.level_auto = disp_byte(*e, 0);
                steady_stop();
                steady_start(3);
            }
            return 0;
        case DISP_EV_BRIGHT_STEADY_TIMER: {
            uint8_t timer = disp_byte(*e, 0);
            uint8_t count = disp_byte(*e, 1);
            if (timer != g_disp.steady_tid || count != g_disp.steady_count) return 0;  // a late expiry
            steady_stop();
            if (g_disp.steady_phase == 1 || g_disp.steady_phase == 2) {
                steady_start(static_cast<uint8_t>(g_disp.steady_phase + 1));
            } else if (g_disp.steady_phase == 3 && disp_Plane0Unmuted() && disp_BrightnessAuto()) {
                disp_SendCurrentBacklight(bl.ctrl, auto_level());
            }
            return 0;
        }
        case DISP_EV_HDMI_OTP_START: HDMI_BRG_StartOtp(); return 0;
        case DISP_EV_DC_JACK: {
            uint8_t s = disp_byte(*e, 0);
            if (s > 1) return 0;
            g_disp.backlight[0].dc_jack_state = s;
            g_disp.backlight[1].dc_jack_state = s;
            if (disp_BrightnessAuto() && s == 1) disp_SendCurrentBacklight(bl.ctrl, kLevelDcJack);
            return 0;
        }
        case DISP_EV_HISTOGRAM_ADDR:
            g_disp.lv.histo_addr_enable = 0;
            g_disp.lv.histo_addr = e->value;
            return 0;
        default: return 1;
    }
}

// ---- NONE and NORMAL -------------------------------------------------------------------------------------

int32_t disp_none_handler(const DispEvent* e) {
    g_disp.forced_current = 3;
    if (e->number != DISP_EV_START) return 1;
    steady_start(1);
    display_ctrl_SetState(DISP_MAIN_NORMAL, 0);
    return 0;
}

void normal_ent_entry() {
    if (!disp_Empty(g_disp.park_mfc15)) {
        g_disp.cur_mfc15 = g_disp.park_mfc15;
        disp_Clear(&g_disp.park_mfc15);
        display_ctrl_SetState(DISP_MAIN_LV_CHG_MFC_15FPS, 0);
        return;
    }
    display_ctrl_SetState(DISP_MAIN_NORMAL, 1);
}

// A live-view change is allowed only while the companion processor shows a recording mode
// and the sequence engine rests in a steady step of a mode with live view.
bool live_view_allowed() {
    uint8_t kind = mode_ctrl_GetLastModeSwKind();
    if (kind != 6 && kind != 10) return false;
    uint16_t m = 0, s = 0;
    mode_ctrl_GetState(&m, &s);
    switch (m) {
        case 2: case 8: case 9: case 12: case 15: return s == 2;
        case 5: case 14: return s == 1;
        case 4: return s == 5;
        default: return false;
    }
}

int32_t idle_handler(const DispEvent* e) {
    switch (e->number) {
        case DISP_EV_MUTE_REQ:
        case DISP_EV_YUV_MUTE_REQ:
            g_disp.cur_mute = *e;
            display_ctrl_SetState(DISP_MAIN_MUTE, 0);
            return 0;
        case DISP_EV_DEV_REQ:
            g_disp.cur_dev = *e;
            display_ctrl_SetState(DISP_MAIN_DEV, 0);
            return 0;
        case DISP_EV_LV_CHG_REQ:
            if (!live_view_allowed()) {
                disp_AnswerLiveView(DISP_RESULT_WRONG_MODE);
                return 0;
            }
            g_disp.cur_lv = *e;
            mode_ctrl_EnterWarn(MODE_SECT_LIVEVIEW);
            display_ctrl_SetState(DISP_MAIN_LV_CHG, 0);
            return 0;
        case DISP_EV_FORCED_OUT_REQ:
            g_disp.cur_forced = *e;
            display_ctrl_SetState(DISP_MAIN_FORCED_OUT, 0);
            return 0;
        case DISP_EV_COLOR_BAR_REQ: {
            uint16_t m = 0, s = 0;
            mode_ctrl_GetState(&m, &s);
            if (mode_ctrl_GetLastModeSwKind() == 2 && m == 3 && s == 2) {
                g_disp.cur_colbar = *e;
                display_ctrl_SetState(DISP_MAIN_DRAW_COL_BAR, 0);
            }
            return 0;
        }
        case DISP_EV_MFC_15FPS_REQ:
            g_disp.cur_mfc15 = *e;
            display_ctrl_SetState(DISP_MAIN_LV_CHG_MFC_15FPS, 0);
            return 0;
        default: return 1;
    }
}

constexpr DispStepRow kDispNoneRows[1] = {{nullptr, disp_none_handler, nullptr}};
constexpr DispStepRow kNormalRows[2] = {{normal_ent_entry, nullptr, nullptr}, {nullptr, idle_handler, nullptr}};

const DispStepRow* rows_of(uint16_t main_state, uint16_t* count) {
    switch (main_state) {
        case DISP_MAIN_NONE: *count = 1; return kDispNoneRows;
        case DISP_MAIN_NORMAL: *count = 2; return kNormalRows;
        case DISP_MAIN_LV_CHG: *count = 6; return disp_LvChgRows;
        case DISP_MAIN_MUTE: *count = 4; return disp_MuteRows;
        case DISP_MAIN_DEV: *count = 16; return disp_DevRows;
        case DISP_MAIN_FORCED_OUT: *count = 7; return disp_ForcedOutRows;
        case DISP_MAIN_DRAW_COL_BAR: *count = 3; return disp_ColorBarRows;
        case DISP_MAIN_LV_CHG_MFC_15FPS: *count = 3; return disp_Mfc15Rows;
        default: *count = 0; return nullptr;
    }
}

const DispStepRow* disp_row_of(uint16_t main_state, uint16_t sub_state) {
    uint16_t count = 0;
    const DispStepRow* rows = rows_of(main_state, &count);
    return rows != nullptr && sub_state < count ? &rows[sub_state] : nullptr;
}

// ---- names ---------------------------------------------------------------------------------------------------

const char* const kDispMainNames[DISP_MAIN_NUM] = {"NONE", "NORMAL", "LV_CHG", "MUTE", "DEV", "FORCED_OUT",
                                               "DRAW_COL_BAR", "LV_CHG_MFC_15FPS"};
const char* const kNormalSubs[] = {"ENT", "IDLE"};
const char* const kLvSubs[] = {"ENT", "LVCHG_CTRL_COMP_WAIT", "QFC_CTRL_COMP_WAIT", "RT_HIST_START_COMP_WAIT",
                               "RT_HIST_STOP_COMP_WAIT", "QUE_CHECK"};
const char* const kMuteSubs[] = {"ENT", "PANEL_COMP_WAIT", "VIDEO_COMP_WAIT", "COMP"};
const char* const kDevSubs[] = {"ENT", "RT_HIST_START_COMP_WAIT", "RT_HIST_STOP_COMP_WAIT", "LCD_ON_COMP_WAIT",
                                "LCD_OFF_COMP_WAIT", "HDMI_MUTE_ON_COMP_WAIT", "HDMI_CLK_COMP_WAIT",
                                "HDMI_VIDEO_OUT_ON_COMP_WAIT", "HDMI_SIGNAL_SET_COMP_WAIT", "HDMI_MUTE_OFF_COMP_WAIT",
                                "HDMI_VIDEO_OUT_OFF_COMP_WAIT", "HDMI_AUDIO_OUT_ON_COMP_WAIT",
                                "HDMI_AUDIO_OUT_OFF_COMP_WAIT", "EVF_ON_COMP_WAIT", "EVF_OFF_COMP_WAIT", "QUE_CHECK"};
const char* const kForcedSubs[] = {"ENT", "DEVICEOFF_COMP_WAIT", "CLKCTRL_COMP_WAIT", "AV_SETDEV_COMP_WAIT",
                                   "HDMI_SETDEV_COMP_WAIT", "COMP", "MUTE_OFF_COMP_WAIT"};
const char* const kColorBarSubs[] = {"ENT", "COMP_WAIT", "COMP"};
const char* const kMfc15Subs[] = {"ENT", "CTRL_COMP_WAIT", "QUE_CHECK"};

}  // namespace

// ---- framework -----------------------------------------------------------------------------------------------

int32_t disp_Post(uint16_t operation, uint32_t value, uint8_t sub) {
    uint8_t payload[5];
    std::memcpy(payload, &value, sizeof value);
    payload[4] = sub;
    return mode_ctrl_Post(MODE_MSG_CLASS_DISPLAY, operation, payload, sizeof payload);
}

int32_t disp_PostStatus16(void* data, uint16_t operation, uint8_t sub) {
    if (data == nullptr) return 1;
    uint16_t status;
    std::memcpy(&status, data, sizeof status);
    if (status > 1) return 1;
    return disp_Post(operation, status, sub);
}

void disp_Clear(DispEvent* e) {
    std::memset(e, 0, sizeof *e);
    e->number = DISP_EV_NONE;
}

void display_ctrl_SetState(uint16_t main_state, uint16_t sub_state) {
    const uint8_t data[4] = {static_cast<uint8_t>(main_state), static_cast<uint8_t>(main_state >> 8),
                             static_cast<uint8_t>(sub_state), static_cast<uint8_t>(sub_state >> 8)};
    mode_ctrl_BlogBytes(kDispBlogSetState, data, sizeof data);
    if (main_state == g_disp.main_state && sub_state == g_disp.sub_state) return;
    uint16_t old_main = g_disp.main_state;
    uint16_t old_sub = g_disp.sub_state;
    g_disp.main_state = main_state;
    g_disp.sub_state = sub_state;
    const DispStepRow* old_row = disp_row_of(old_main, old_sub);
    if (old_row != nullptr && old_row->exit != nullptr) old_row->exit();
    const DispStepRow* new_row = disp_row_of(main_state, sub_state);
    if (new_row != nullptr && new_row->entry != nullptr) new_row->entry();
}

void display_ctrl_Reset() {
    std::memset(&g_disp, 0, sizeof g_disp);
    g_disp.main_state = DISP_MAIN_NONE;
    g_disp.sub_state = 0;
    reset_records();
    g_disp.lv = DispLvKind{0, 4, 1, 1, 0};
    g_disp.backlight[0] = DispBacklight{0, 6, 0};
    g_disp.backlight[1] = DispBacklight{0, 6, 0};
    g_disp.forced_current = 3;
    for (DispEvent* e : {&g_disp.cur_mute, &g_disp.cur_dev, &g_disp.cur_lv, &g_disp.cur_forced, &g_disp.cur_colbar,
                         &g_disp.cur_mfc15, &g_disp.park_dev, &g_disp.park_lv, &g_disp.park_mfc15}) {
        disp_Clear(e);
    }
    for (DispEvent& e : g_disp.mute_queue) disp_Clear(&e);
}

void display_ctrl_PartialReset() { reset_records(); }

// The timer manager has dropped every timer (the wake-up): the steady timer's number is no
// longer ours and may already belong to another owner, so it must not be stopped later.
void display_ctrl_TimersDropped() { g_disp.steady_tid = 0; }

int32_t display_ctrl_Dispatch(const ModeMsg* message) {
    if (message == nullptr) return 1;
    DispEvent e;
    disp_convert(message, &e);
    if (e.number == DISP_EV_NONE) return 0;
    const DispStepRow* row = disp_row_of(g_disp.main_state, g_disp.sub_state);
    int32_t declined = row != nullptr && row->handler != nullptr ? row->handler(&e) : 1;
    if (declined != 0) common(&e);
    return 0;
}

void display_ctrl_GetState(uint16_t* main_state, uint16_t* sub_state) {
    if (main_state != nullptr) *main_state = g_disp.main_state;
    if (sub_state != nullptr) *sub_state = g_disp.sub_state;
}

DispDevKind display_ctrl_GetDevKind() { return g_disp.dev; }
DispLvKind display_ctrl_GetLvKind() { return g_disp.lv; }
DispMute display_ctrl_GetMute() { return g_disp.mute; }
DispAudio display_ctrl_GetAudio() { return g_disp.audio; }
DispBacklight* display_ctrl_Backlight(int32_t which) { return &g_disp.backlight[which == 1 ? 1 : 0]; }
DispBacklight display_ctrl_GetCurrentBacklight() { return disp_CurrentBacklight(); }
bool display_ctrl_IsViewfinder() { return (g_disp.dev.now_dev_kind & DISP_DEV_EVF) != 0; }

DispDebugInfo display_ctrl_GetDebugInfo() {
    return DispDebugInfo{g_disp.lvchg_flag,   g_disp.mfc_mode,     g_disp.yuv_sp_mute_exec, g_disp.steady_phase,
                         g_disp.steady_tid,   g_disp.steady_count, g_disp.lcd_reverse};
}

const char* display_ctrl_StateName(uint16_t main_state, uint16_t sub_state, bool sub) {
    if (main_state >= DISP_MAIN_NUM) return "---";
    if (!sub) return kDispMainNames[main_state];
    auto pick = [sub_state](const char* const* names, size_t count) { return sub_state < count ? names[sub_state] : "---"; };
    switch (main_state) {
        case DISP_MAIN_NONE: return sub_state == 0 ? "NONE" : "---";
        case DISP_MAIN_NORMAL: return pick(kNormalSubs, 2);
        case DISP_MAIN_LV_CHG: return pick(kLvSubs, 6);
        case DISP_MAIN_MUTE: return pick(kMuteSubs, 4);
        case DISP_MAIN_DEV: return pick(kDevSubs, 16);
        case DISP_MAIN_FORCED_OUT: return pick(kForcedSubs, 7);
        case DISP_MAIN_DRAW_COL_BAR: return pick(kColorBarSubs, 3);
        default: return pick(kMfc15Subs, 3);
    }
}

void display_ctrl_NotifySeqState(uint16_t, uint16_t) { disp_UpdateYuvSpMute(); }

// ---- busy table ---------------------------------------------------------------------------------------------

namespace {

// The mute-queue slot of a mute control id; -1 for an id that chooses none.
int mute_slot(uint32_t id) {
    if ((id & 0x10) != 0) return 0;
    if ((id & 0x20) != 0) return 1;
    if ((id & 0x800) != 0) return 2;
    if ((id & 0x1000) != 0 || id == 0) return 3;
    return -1;
}

}  // namespace

int32_t disp_BusyRequest(const DispEvent* e) {
    uint16_t m = g_disp.main_state;
    switch (e->number) {
        case DISP_EV_MUTE_REQ:
        case DISP_EV_YUV_MUTE_REQ:
            if (m == DISP_MAIN_MUTE) {
                int slot = mute_slot(e->value);
                if (slot >= 0) g_disp.mute_queue[slot] = *e;
            } else {
                disp_AnswerMute(e->sub < 3 ? e->sub : DISP_REQUESTER_DISP, DISP_RESULT_BUSY);
            }
            return 0;
        case DISP_EV_DEV_REQ:
            if (m == DISP_MAIN_DEV) g_disp.park_dev = *e;
            else disp_AnswerDevice(DISP_RESULT_BUSY);
            return 0;
        case DISP_EV_LV_CHG_REQ:
            if (m == DISP_MAIN_LV_CHG) g_disp.park_lv = *e;
            else disp_AnswerLiveView(DISP_RESULT_BUSY);
            return 0;
        case DISP_EV_MFC_15FPS_REQ:
            if (m != DISP_MAIN_DRAW_COL_BAR) g_disp.park_mfc15 = *e;
            return 0;
        default: return 1;
    }
}

int32_t disp_MuteSlot(uint32_t id) { return mute_slot(id); }

// ---- answers ---------------------------------------------------------------------------------------------------

void disp_AnswerLiveView(uint8_t result) {
    ModeCtrlCallback cb = g_disp.lv_cb;
    g_disp.lv_cb = nullptr;
    mode_ctrl_LeaveWarn(MODE_SECT_LIVEVIEW);
    if (cb == nullptr) return;
    uint8_t record[4] = {5, g_disp.lv.now_lv_kind, g_disp.mfc_mode, result};
    cb(record);
}

void disp_AnswerMute(uint8_t requester, uint8_t result) {
    if (requester > 2) return;
    ModeCtrlCallback cb = g_disp.mute_cb[requester];
    g_disp.mute_cb[requester] = nullptr;
    if (cb == nullptr) return;
    uint8_t record[5] = {static_cast<uint8_t>(requester == DISP_REQUESTER_YUV ? 7 : 3), 0, g_disp.mute.now_mute_kind,
                         result, 0};
    cb(record);
}

void disp_AnswerDevice(uint8_t result) {
    ModeCtrlCallback cb = g_disp.dev_cb;
    g_disp.dev_cb = nullptr;
    if (cb == nullptr) return;
    uint8_t record[5] = {4, g_disp.dev.signal_type, g_disp.dev.now_dev_kind, result, g_disp.lcd_reverse};
    cb(record);
}

void disp_AnswerMfc15(uint8_t result) {
    ModeCtrlCallback cb = g_disp.mfc15_cb;
    g_disp.mfc15_cb = nullptr;
    if (cb == nullptr) return;
    uint8_t record[4] = {6, 2, 0, result};
    cb(record);
}

// ---- records ---------------------------------------------------------------------------------------------------

void disp_StoreLvNow(uint8_t kind) {
    uint8_t before = g_disp.lv.now_lv_kind;
    g_disp.lv.now_lv_kind = kind;
    if (kind == before) return;
    uint8_t reported = kind == 1 || kind == 2 ? kind : 0;
    power_ctrl_LvChange(reported);
    thermal_ctrl_SetLv(reported);
}

void disp_StoreDevNow(uint8_t kind) {
    uint8_t before = g_disp.dev.now_dev_kind;
    g_disp.dev.now_dev_kind = kind;
    if (kind == before) return;
    if (kind == DISP_DEV_HDMI) SOUND_CTRL_Restrict();
    else if (before == DISP_DEV_HDMI) SOUND_CTRL_AllowAll();
}

DispBacklight& disp_CurrentBacklight() { return g_disp.backlight[display_ctrl_IsViewfinder() ? 1 : 0]; }

bool disp_Plane0Unmuted() { return (g_disp.mute.now_mute_kind & 0x11) == 0 && (g_disp.mute.new_mute_kind & 0x11) == 0; }

bool disp_BrightnessAuto() {
    uint8_t v = 0;
    int32_t id = display_ctrl_IsViewfinder() ? STG_PARAM_ID_EVF_BRIGHTNESS : STG_PARAM_ID_LCD_BRIGHTNESS;
    return STG_GetValue(0, id, &v) != 0 || v == 1;
}

uint8_t disp_ManualLevel() {
    uint8_t v = 0;
    int32_t id = display_ctrl_IsViewfinder() ? STG_PARAM_ID_EVF_BRIGHTNESS_LEVEL : STG_PARAM_ID_LCD_BRIGHTNESS_LEVEL;
    return STG_GetValue(0, id, &v) == 0 ? static_cast<uint8_t>(v + 6) : kLevelDefault;
}

void disp_UpdateYuvSpMute() {
    if (g_disp.yuv_sp_mute_exec == 1) return;
    uint16_t m = 0, s = 0;
    mode_ctrl_GetState(&m, &s);
    if (s != 2) return;
    uint8_t lv = g_disp.lv.now_lv_kind;
    bool rec = (m == 2 || m == 15) && (lv == 1 || lv == 2);
    bool play = m == 3 || m == 9 || m == 10 || m == 11 || m == 16 || m == 17;
    if (rec || play) g_disp.yuv_sp_mute_exec = 1;
}

// ---- commands ---------------------------------------------------------------------------------------------------

int32_t disp_SendLiveView(uint8_t kind) {
    ExtifBodyReq r{};
    r.head.callback = cb_liveview;
    r.body[0] = kind > 3 ? 0 : kind;
    mode_ctrl_EnterCrit(MODE_SECT_LIVEVIEW);
    return EXTIF_MODE_SetLiveviewMode(&r);
}

int32_t disp_SendHistogramStart() {
    ExtifReqHead r{0, cb_hist_start};
    return EXTIF_MODE_HistogramStart(&r);
}

int32_t disp_SendHistogramStop() {
    ExtifReqHead r{0, cb_hist_stop};
    return EXTIF_MODE_HistogramStop(&r);
}

int32_t disp_SendMute(uint8_t device, uint8_t mask, uint8_t value) {
    ExtifBodyReq r{};
    r.head.callback = cb_mute;
    r.body[0] = device;
    r.body[4] = mask;
    r.body[8] = value;
    return EXTIF_MODE_DispMuteSet(&r);
}

// The backlight record as the mode family reads it: level word at byte 8, target word at
// 12, automatic flag at 16, on flag at 17.
int32_t disp_SendBacklight(uint8_t on, uint8_t level, uint8_t automatic, uint8_t target) {
    uint8_t r[20] = {};
    uint32_t lvl = (level >= 1 && level <= 5) || (level >= 7 && level <= 11) ? level : kLevelDefault;
    uint32_t tgt = target;
    std::memcpy(r + 8, &lvl, sizeof lvl);
    std::memcpy(r + 12, &tgt, sizeof tgt);
    r[16] = automatic;
    r[17] = on;
    return EXTIF_MODE_BacklightSet(r);
}

int32_t disp_SendCurrentBacklight(uint8_t ctrl, uint8_t level) {
    return disp_SendBacklight(ctrl == 0 ? 1 : 0, level, disp_BrightnessAuto() ? 1 : 0,
                              display_ctrl_IsViewfinder() ? kTargetEvf : kTargetLcd);
}

int32_t disp_SendMfcControl(uint8_t mfc_state) {
    uint8_t kind;
    switch (mfc_state) {
        case 0: case 3: kind = 2; break;
        case 1: kind = 1; break;
        case 2: kind = 4; break;
        case 4: case 5: kind = 3; break;
        default: kind = 0; break;
    }
    RecCamMfcReq r{kind, cb_mfc_control};
    return REC_CAM_ReqCtrlMfc(&r);
}
