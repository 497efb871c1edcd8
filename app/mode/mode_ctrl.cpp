// The mode task, its messages and its request interface; the timers and the section
// bookkeeping of its control blocks; the settings change hook.
#include "app/mode/mode_ctrl.h"

#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_local.h"
#include "app/mode/mode_req.h"
#include "app/stg/stg.h"
#include "app/sys/sys_dbg.h"
#include "app/sys/sys_rl.h"
#include "connect/hdmibrg/hdmi_brg.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr uint32_t kBlogAppChange = 0x86000001;
constexpr uint32_t kBlogTaskStart = 0x86000002;
constexpr uint32_t kBlogUsbStop = 0x86000003;
constexpr uint32_t kBlogDispMute = 0x86000004;
constexpr uint32_t kBlogDispDevice = 0x86000005;
constexpr uint32_t kBlogBacklight = 0x86000007;
constexpr uint32_t kBlogHdmiOtp = 0x86000008;
constexpr uint32_t kBlogMfc15fps = 0x86000009;
constexpr uint32_t kBlogMainSw = 0x8600000a;
constexpr uint32_t kBlogYuvMute = 0x8600000b;
constexpr uint32_t kBlogBackupStart = 0x8600000c;
// Set by the display control block while a live-view change to the MFC kind is under way.
constexpr uint32_t kRlFactorMfcChange = 0x8000;

constexpr uint8_t kApplicationNum = 18;
constexpr uint32_t kDispMuteBits = 0x37;
constexpr uint32_t kYuvMuteBit = 0x1000;
constexpr uint8_t kDeviceRequestMax = 5;
constexpr uint8_t kLcdReverseMax = 3;
constexpr uint8_t kLiveViewKindMax = 3;
constexpr uint8_t kMfcStateMax = 5;
constexpr uint8_t kForcedOutMax = 11;
constexpr uint8_t kColorBarMax = 10;

// Display operations (class 8) posted by the request functions.
constexpr uint16_t kDispOpMuteReq = 0;
constexpr uint16_t kDispOpDevReq = 2;
constexpr uint16_t kDispOpLvChgReq = 3;
constexpr uint16_t kDispOpBacklight = 7;
constexpr uint16_t kDispOpBrightnessLevel = 8;
constexpr uint16_t kDispOpForcedOut = 10;
constexpr uint16_t kDispOpColorBar = 12;
constexpr uint16_t kDispOpHdmiOtp = 18;
constexpr uint16_t kDispOpMfc15fps = 26;
constexpr uint16_t kDispOpYuvMuteReq = 27;
constexpr uint8_t kRequesterDisp = 0;
constexpr uint8_t kRequesterYuv = 1;

// Power (class 2) and thermal (class 32) operations of the settings hook.
constexpr uint16_t kPowerOpDeepStandby = 13;
constexpr uint16_t kPowerOpDriveMode = 14;
constexpr uint16_t kPowerOpAutoOffVf = 15;
constexpr uint16_t kPowerOpEyeStartAf = 16;
constexpr uint16_t kPowerOpDemo = 23;
constexpr uint16_t kThermalOpBulb = 0;
constexpr uint16_t kThermalOpIso = 1;
constexpr uint16_t kThermalOpDial = 2;

constexpr size_t kCallbackAt8 = 8;
constexpr size_t kCallbackAt12 = 12;

// The 28 bytes a request writes at its end.
ModeMsg message(uint16_t msg_class, uint16_t operation) {
    ModeMsg m{};
    m.msg_class = msg_class;
    m.operation = operation;
    return m;
}

void put_callback(ModeMsg* m, size_t offset, ModeCtrlCallback callback) {
    static_assert(kCallbackAt12 + sizeof(ModeCtrlCallback) <= 4 + MODE_MSG_PAYLOAD_SIZE, "callback in the payload");
    std::memcpy(reinterpret_cast<uint8_t*>(m) + offset, &callback, sizeof callback);
}

void put_word(ModeMsg* m, size_t offset, uint32_t value) {
    ByteOrder_WriteLE32(reinterpret_cast<uint8_t*>(m) + offset, value);
}

int32_t send(const ModeMsg& m) { return MODE_CTRL_SendMsg(&m, 0) == 0 ? 0 : 2; }

// ---- sections --------------------------------------------------------------------------------

constexpr int32_t kWarnCode = 161;
constexpr int32_t kCritCode = 162;

ModeSection s_warn{};
ModeSection s_crit{};

void report_section(int32_t code) { mode_ctrl_ErrReport(0, 0, code); }

void enter(ModeSection* s, uint16_t bit, int32_t code) {
    if (((s->current | s->pending) & bit) != 0) return;
    if (s->current == 0) {
        s->current = bit;
    } else if (s->pending == 0) {
        s->pending = bit;
    } else {
        report_section(code);  // the overlap current | pending
    }
    if (s->current != 0 && s->pending != 0) report_section(code);
}

void leave(ModeSection* s, uint16_t bit) {
    if ((s->pending & bit) != 0) {
        s->pending = static_cast<uint16_t>(s->pending & ~bit);
    } else if ((s->current & bit) != 0) {
        s->current = static_cast<uint16_t>(s->current & ~bit);
        if (s->pending != 0) {
            s->current = s->pending;
            s->pending = 0;
        }
    }
}

// ---- the task's dispatch ----------------------------------------------------------------------------

void handle_msg(const ModeMsg* m) {
    switch (m->msg_class) {
        case MODE_MSG_CLASS_MODE: mode_ctrl_SeqMsg(m); break;
        case MODE_MSG_CLASS_POWER: power_ctrl_Dispatch(m); break;
        case MODE_MSG_CLASS_LIST: mode_ctrl_ListMsg(m); break;
        case MODE_MSG_CLASS_DISPLAY: display_ctrl_Dispatch(m); break;
        case MODE_MSG_CLASS_MEDIA: media_ctrl_Dispatch(m); break;
        case MODE_MSG_CLASS_THERMAL: thermal_ctrl_Dispatch(m); break;
        default: break;  // another class, or two class bits: dropped
    }
}

// The settings the mode task follows, entered into the store's notification table.
constexpr int32_t kFollowedSettings[] = {
    STG_PARAM_ID_USER_SHUTTER_SPEED,  STG_PARAM_ID_DRIVE_MODE_DETAIL,    STG_PARAM_ID_USER_ISO_NUMBER,
    STG_PARAM_ID_ISO_AUTO_MAX,        STG_PARAM_ID_EYE_START_AF,         STG_PARAM_ID_AUTO_OFF_VF,
    STG_PARAM_ID_LCD_BRIGHTNESS,      STG_PARAM_ID_LCD_BRIGHTNESS_LEVEL, STG_PARAM_ID_POWER_SAVE_LV,
    STG_PARAM_ID_POWER_SAVE_OVF,      STG_PARAM_ID_MODE_DIAL,            STG_PARAM_ID_EVF_BRIGHTNESS,
    STG_PARAM_ID_EVF_BRIGHTNESS_LEVEL, STG_PARAM_ID_DEMO_MODE,
};

void follow_settings() {
    for (int32_t id : kFollowedSettings) STG_SetNotifyCallback(id, MODE_CTRL_MODULE_ID, MODE_CTRL_StgChangeCb);
}

// The start steps shared by the task start and the resume: the start request, then the
// display block's start event.
void run_start_steps() {
    ModeMsg start = message(MODE_MSG_CLASS_MODE, MODE_OP_START);
    mode_ctrl_SeqMsg(&start);
    ModeMsg disp = message(MODE_MSG_CLASS_DISPLAY, MODE_DISP_OP_START);
    display_ctrl_Dispatch(&disp);
}

// A brightness level for the backlight message: level_auto for the automatic setting (1),
// the level setting + 6 for the manual ones (6 when it cannot be read).
int32_t post_level(uint8_t level) { return mode_ctrl_Post(MODE_MSG_CLASS_DISPLAY, kDispOpBrightnessLevel, &level, 1); }

uint8_t manual_level(int32_t level_id) {
    uint8_t v = 0;
    return STG_GetValue(0, level_id, &v) == 0 ? static_cast<uint8_t>(v + 6) : 6;
}

int32_t brightness_change(bool viewfinder_setting, const StgNotifyView* n) {
    if (display_ctrl_IsViewfinder() != viewfinder_setting) return STG_OK_NOSYNC;
    if (n->new_value == 1) return post_level(display_ctrl_GetCurrentBacklight().level_auto) == 0 ? STG_OK_NOSYNC : STG_NG;
    bool manual = viewfinder_setting ? n->new_value == 2 : (n->new_value == 2 || n->new_value == 3);
    if (!manual) return STG_OK_NOSYNC;
    int32_t level_id = viewfinder_setting ? STG_PARAM_ID_EVF_BRIGHTNESS_LEVEL : STG_PARAM_ID_LCD_BRIGHTNESS_LEVEL;
    return post_level(manual_level(level_id)) == 0 ? STG_OK_NOSYNC : STG_NG;
}

int32_t brightness_level_change(bool viewfinder_setting, const StgNotifyView* n) {
    if (display_ctrl_IsViewfinder() != viewfinder_setting) return STG_OK_NOSYNC;
    uint8_t mode = 0;
    int32_t mode_id = viewfinder_setting ? STG_PARAM_ID_EVF_BRIGHTNESS : STG_PARAM_ID_LCD_BRIGHTNESS;
    bool readable = STG_GetValue(0, mode_id, &mode) == 0;
    bool manual = viewfinder_setting ? mode == 2 : (mode == 2 || mode == 3);
    if (readable && !manual) return STG_OK_NOSYNC;
    return post_level(static_cast<uint8_t>(n->new_value + 6)) == 0 ? STG_OK_NOSYNC : STG_NG;
}

int32_t post_result(uint16_t msg_class, uint16_t operation, uint8_t byte) {
    return mode_ctrl_Post(msg_class, operation, &byte, 1) == 0 ? STG_OK_NOSYNC : STG_NG;
}

}  // namespace

// ---- shared helpers --------------------------------------------------------------------------------

void mode_ctrl_BlogWord(uint32_t code, uint32_t value) {
    const uint8_t data[7] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24), 0, 0, 0};
    CMN_BlogEventDataArgs(MODE_CTRL_BLOG_ID, code, data);
}

void mode_ctrl_BlogBytes(uint32_t code, const uint8_t* bytes, uint32_t count) {
    uint8_t data[7] = {};
    for (uint32_t i = 0; i < count && i < sizeof data; ++i) data[i] = bytes[i];
    CMN_BlogEventDataArgs(MODE_CTRL_BLOG_ID, code, data);
}

int32_t mode_ctrl_Post(uint16_t msg_class, uint16_t operation, const void* payload, uint32_t length) {
    ModeMsg m = message(msg_class, operation);
    if (payload != nullptr) std::memcpy(m.payload, payload, length < sizeof m.payload ? length : sizeof m.payload);
    return MODE_CTRL_SendMsg(&m, 0) == 0 ? 0 : 10;
}

int32_t mode_ctrl_SendEvnt(uint16_t code, const uint8_t* bytes, uint32_t count) {
    EvntMsg m{};
    m.code = code;
    if (bytes != nullptr) std::memcpy(m.param, bytes, count < sizeof m.param ? count : sizeof m.param);
    return EVNT_MGR_SendMsg(&m);
}

uint8_t mode_ctrl_StartRepeatTimer(uint32_t interval_ms, SysTimerCallback callback) {
    SysTimerSetting setting{SYS_TIMER_MODE_PERIODIC, interval_ms};
    uint8_t number = 0;
    return SYS_TIMER_Start(&setting, callback, &number) == SYS_TIMER_OK ? number : 0;
}

uint8_t mode_ctrl_StartOneShotTimer(uint32_t interval_ms, SysTimerCallback callback) {
    SysTimerSetting setting{SYS_TIMER_MODE_ONCE, interval_ms};
    uint8_t number = 0;
    return SYS_TIMER_Start(&setting, callback, &number) == SYS_TIMER_OK ? number : 0;
}

int32_t mode_ctrl_StopTimer(uint8_t number) {
    uint8_t rc = SYS_TIMER_Stop(number);
    return rc == SYS_TIMER_OK || rc == SYS_TIMER_NOT_IN_USE ? 0 : 1;
}

void mode_ctrl_ErrReport(int32_t level, int32_t klass, int32_t code) {
    if (auto report = CMN_Upcalls().err_report) report(MODE_ERR_MODULE, level, klass, code);
}

void mode_ctrl_EnterWarn(uint16_t bit) { enter(&s_warn, bit, kWarnCode); }
void mode_ctrl_LeaveWarn(uint16_t bit) { leave(&s_warn, bit); }
void mode_ctrl_EnterCrit(uint16_t bit) { enter(&s_crit, bit, kCritCode); }
void mode_ctrl_LeaveCrit(uint16_t bit) { leave(&s_crit, bit); }
ModeSection mode_ctrl_GetWarnSection() { return s_warn; }
ModeSection mode_ctrl_GetCritSection() { return s_crit; }
void mode_ctrl_ResetSections() {
    s_warn = {};
    s_crit = {};
}

// ---- requests ----------------------------------------------------------------------------------------

int32_t MODE_CTRL_SendMsg(const ModeMsg* message, int32_t wait) {
    if (message == nullptr) return 1;
    // Without waiting a full mailbox fails the post at once, so that no requester (a timer or
    // completion callback, a request function) stalls on the mode task.
    if (wait != 1 && wait != 2) return CMN_SndMbfNoWait(MODE_CTRL_MBF, message, MODE_MSG_SIZE) < 0 ? 1 : 0;
    return CMN_SndMbfTmo(MODE_CTRL_MBF, message, MODE_MSG_SIZE, wait == 1 ? -1 : -2) < 0 ? 1 : 0;
}

int32_t MODE_CTRL_ReqAppChange(const ModeAppChangeReq* record) {
    if (record == nullptr || record->application >= kApplicationNum || record->callback == nullptr) return 1;
    const uint8_t blog[3] = {record->application, record->end_factor, record->timer};
    mode_ctrl_BlogBytes(kBlogAppChange, blog, 3);
    ModeMsg m = message(MODE_MSG_CLASS_MODE, MODE_OP_APP_CHANGE);
    m.payload[0] = record->application;
    m.payload[1] = record->end_factor;
    m.payload[2] = record->timer;
    put_callback(&m, kCallbackAt8, record->callback);
    return send(m);
}

int32_t MODE_CTRL_NotifyTaskStart(uint32_t id) {
    mode_ctrl_BlogWord(kBlogTaskStart, id);
    ModeMsg m = message(MODE_MSG_CLASS_MODE, MODE_OP_TASK_START);
    put_word(&m, 4, id);
    return send(m);
}

int32_t MODE_CTRL_ReqUsbStop(const ModeUsbStopReq* record) {
    if (record == nullptr || record->zero != 0 || record->callback == nullptr) return 1;
    mode_ctrl_BlogWord(kBlogUsbStop, 0);
    ModeMsg m = message(MODE_MSG_CLASS_MODE, MODE_OP_USB_STOP);
    put_callback(&m, kCallbackAt8, record->callback);
    return send(m);
}

int32_t MODE_CTRL_ReqMediaChange(const ModeMediaChangeReq* record) {
    if (record == nullptr || record->slot > 1 || record->callback == nullptr) return 1;
    ModeMsg m = message(MODE_MSG_CLASS_MEDIA, MODE_MEDIA_OP_CHANGE_REQ);
    m.payload[0] = record->slot;
    put_callback(&m, kCallbackAt8, record->callback);
    return send(m);
}

int32_t MODE_CTRL_NoteMediaSlot(uint8_t slot) {
    if (slot > 1) return 1;
    ModeMsg m = message(MODE_MSG_CLASS_MEDIA, MODE_MEDIA_OP_SLOT_IN_USE);
    m.payload[0] = slot;
    return send(m);
}

namespace {

int32_t mute_request(const ModeMuteReq* record, uint16_t operation, uint8_t requester) {
    ModeMsg m = message(MODE_MSG_CLASS_DISPLAY, operation);
    put_word(&m, 4, record->control_id);
    m.payload[4] = requester;
    put_callback(&m, kCallbackAt12, record->callback);
    return send(m);
}

}  // namespace

int32_t MODE_CTRL_ReqDispMute(const ModeMuteReq* record) {
    if (record == nullptr || (record->control_id & ~kDispMuteBits) != 0 || record->callback == nullptr) return 1;
    mode_ctrl_BlogWord(kBlogDispMute, record->control_id & 0xFF);
    return mute_request(record, kDispOpMuteReq, kRequesterDisp);
}

int32_t MODE_CTRL_ReqYuvMute(const ModeMuteReq* record) {
    if (record == nullptr || (record->control_id & ~kYuvMuteBit) != 0 || record->callback == nullptr) return 1;
    mode_ctrl_BlogWord(kBlogYuvMute, record->control_id);
    return mute_request(record, kDispOpYuvMuteReq, kRequesterYuv);
}

int32_t MODE_CTRL_ReqDispDevice(const ModeDispDeviceReq* record) {
    if (record == nullptr || record->request > kDeviceRequestMax || record->callback == nullptr) return 1;
    mode_ctrl_BlogWord(kBlogDispDevice, record->request);
    ModeMsg m = message(MODE_MSG_CLASS_DISPLAY, kDispOpDevReq);
    m.payload[0] = record->request;
    m.payload[1] = record->lcd_reverse > kLcdReverseMax ? 0 : record->lcd_reverse;
    put_callback(&m, kCallbackAt8, record->callback);
    return send(m);
}

int32_t MODE_CTRL_ReqLiveViewChange(const ModeLiveViewReq* record) {
    if (record == nullptr || record->kind > kLiveViewKindMax || record->mfc_state > kMfcStateMax ||
        record->callback == nullptr) {
        return 1;
    }
    ModeMsg m = message(MODE_MSG_CLASS_DISPLAY, kDispOpLvChgReq);
    m.payload[0] = record->kind;
    m.payload[1] = record->mfc_state;
    put_callback(&m, kCallbackAt8, record->callback);
    return send(m);
}

namespace {

int32_t byte_request(const uint8_t* value, uint8_t max, uint16_t operation) {
    if (value == nullptr || *value > max) return 1;
    ModeMsg m = message(MODE_MSG_CLASS_DISPLAY, operation);
    m.payload[0] = *value;
    return send(m);
}

}  // namespace

int32_t MODE_CTRL_ReqBacklight(const uint8_t* value) {
    if (value == nullptr || *value > 1) return 1;
    mode_ctrl_BlogWord(kBlogBacklight, *value);
    return byte_request(value, 1, kDispOpBacklight);
}

int32_t MODE_CTRL_ReqForcedOut(const uint8_t* value) { return byte_request(value, kForcedOutMax, kDispOpForcedOut); }
int32_t MODE_CTRL_ReqColorBar(const uint8_t* value) { return byte_request(value, kColorBarMax, kDispOpColorBar); }

int32_t MODE_CTRL_ReqHdmiOtp() {
    mode_ctrl_BlogWord(kBlogHdmiOtp, 0);
    return send(message(MODE_MSG_CLASS_DISPLAY, kDispOpHdmiOtp));
}

int32_t MODE_CTRL_ReqMfc15fps(const ModeMfc15fpsReq* record) {
    if (record == nullptr) return 1;
    mode_ctrl_BlogWord(kBlogMfc15fps, 0);
    ModeMsg m = message(MODE_MSG_CLASS_DISPLAY, kDispOpMfc15fps);
    std::memcpy(m.payload, &record->callback, sizeof record->callback);
    return send(m);
}

// ---- direct calls ---------------------------------------------------------------------------------------

int32_t MODE_CTRL_SetMainSwState(uint8_t value) {
    mode_ctrl_BlogWord(kBlogMainSw, value);
    return HDMI_BRG_SetMainSwFlag(value == 1 ? 1 : 0) != 0 ? 2 : 0;
}

int32_t MODE_CTRL_ReqBackupStart() {
    const uint8_t none[7] = {};
    CMN_BlogEventParamArgs(MODE_CTRL_BLOG_ID, kBlogBackupStart, 0, none);
    mode_ctrl_BkupPowerOn();
    if (mode_ctrl_BkupInit() != 0) return 2;
    if (mode_ctrl_BkupStart() != 0) return 2;
    return 0;
}

int32_t MODE_CTRL_GetWideToneInfo(uint8_t* out30) {
    static constexpr uint8_t kGamut[10] = {0x92, 0x9B, 0x52, 0xF4, 0x8D, 0x72, 0x96, 0x8C, 0xC2, 0x92};
    if (out30 == nullptr) return 2;
    std::memset(out30, 0, 30);
    out30[1] = 10;
    std::memcpy(out30 + 2, kGamut, sizeof kGamut);
    return 0;
}

int32_t MODE_CTRL_GetHistogramAddr(uint32_t* out) {
    if (out == nullptr) return 2;
    DispLvKind lv = display_ctrl_GetLvKind();
    if (lv.histo_addr_enable == 0) {
        *out = lv.histo_addr;
        return 0;
    }
    *out = 0;
    return 2;
}

uint8_t MODE_CTRL_GetCurrentApp() {
    uint16_t main_state = 0, sub_state = 0;
    mode_ctrl_GetState(&main_state, &sub_state);
    return main_state >= MODE_MAIN_REC && main_state < MODE_MAIN_NUM ? static_cast<uint8_t>(main_state - 1) : 0;
}

int32_t MODE_CTRL_SetHdmiMuteFlag(uint8_t value) {
    if (pRam_VarselAddr_L_1 != nullptr) pRam_VarselAddr_L_1[0x43] = value == 1 ? 1 : 0;
    return 0;
}

int32_t MODE_CTRL_IsNotMovieMode() { return mode_ctrl_IsMovieMode() ? 0 : 1; }

// ---- settings change hook -----------------------------------------------------------------------------------

int32_t MODE_CTRL_StgChangeCb(const StgNotifyView* n) {
    if (n == nullptr) return STG_ERR_PARAMETER;
    uint8_t now = n->new_value;
    uint8_t old = n->old_value;
    switch (n->id) {
        case STG_PARAM_ID_USER_SHUTTER_SPEED:
            if ((now == 0) == (old == 0)) return STG_OK_NOSYNC;
            return post_result(MODE_MSG_CLASS_THERMAL, kThermalOpBulb, now == 0 ? 1 : 0);
        case STG_PARAM_ID_DRIVE_MODE_DETAIL:
            if ((now == 192) == (old == 192)) return STG_OK_NOSYNC;
            return post_result(MODE_MSG_CLASS_POWER, kPowerOpDriveMode, now == 192 ? 1 : 0);
        case STG_PARAM_ID_USER_ISO_NUMBER: return post_result(MODE_MSG_CLASS_THERMAL, kThermalOpIso, now);
        case STG_PARAM_ID_ISO_AUTO_MAX: return STG_OK_NOSYNC;
        case STG_PARAM_ID_EYE_START_AF: return post_result(MODE_MSG_CLASS_POWER, kPowerOpEyeStartAf, now == 16 ? 1 : 0);
        case STG_PARAM_ID_AUTO_OFF_VF: return post_result(MODE_MSG_CLASS_POWER, kPowerOpAutoOffVf, now == 16 ? 1 : 0);
        case STG_PARAM_ID_LCD_BRIGHTNESS: return brightness_change(false, n);
        case STG_PARAM_ID_LCD_BRIGHTNESS_LEVEL: return brightness_level_change(false, n);
        case STG_PARAM_ID_POWER_SAVE_LV: return post_result(MODE_MSG_CLASS_POWER, kPowerOpDeepStandby, 0);
        case STG_PARAM_ID_POWER_SAVE_OVF: return post_result(MODE_MSG_CLASS_POWER, kPowerOpDeepStandby, 1);
        case STG_PARAM_ID_MODE_DIAL:
            if ((now == 54) == (old == 54)) return STG_OK_NOSYNC;
            return post_result(MODE_MSG_CLASS_THERMAL, kThermalOpDial, now == 54 ? 1 : 0);
        case STG_PARAM_ID_EVF_BRIGHTNESS: return brightness_change(true, n);
        case STG_PARAM_ID_EVF_BRIGHTNESS_LEVEL: return brightness_level_change(true, n);
        case STG_PARAM_ID_DEMO_MODE: return post_result(MODE_MSG_CLASS_POWER, kPowerOpDemo, now == 16 ? 1 : 0);
        default: return STG_ERR_INVALID_OPERATION;
    }
}

// ---- the task -----------------------------------------------------------------------------------------------

void mode_ctrl_RunStartSteps() { run_start_steps(); }

void mode_ctrl_HandleMsg(const ModeMsg* message) {
    if (message != nullptr) handle_msg(message);
}

void tsk_mode() {
    CMN_SchedClockMark("tsk_mode");
    mode_ctrl_InitState();
    mode_ctrl_InitStartUp();
    display_ctrl_Reset();
    power_ctrl_Init();
    media_ctrl_Reset();
    thermal_ctrl_Init();
    SYS_RL_Set(kRlFactorMfcChange, SYS_RL_MODE_CLEAR);
    follow_settings();
    run_start_steps();

    for (;;) {
        alignas(ModeMsg) uint8_t buffer[MODE_MSG_SIZE] = {};
        int32_t length = CMN_RcvMbfTmo(MODE_CTRL_MBF, buffer, -1);
        if (length != MODE_MSG_SIZE) continue;  // a failed receive (-50, -1) or a stray length
        ModeMsg m;
        std::memcpy(&m, buffer, sizeof m);
        mode_ctrl_HandleMsg(&m);
    }
}
