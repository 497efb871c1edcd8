// The application task and its main loop: the scene engine's set-up, the receive-dispatch-
// update loop, the tick timer and the posting of application events.
#include "app/core/app/app.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/mode/mode_ctrl.h"
#include "app/sys/sys_sound.h"
#include "app/sys/sys_timer.h"
#include "gui/qv_port.h"
#include "mprsrv/src/cmn/mprsrv.h"

// app_Step refills this from byte 8 of each full-size message before it dispatches, for view
// messages as well as events. A failed receive or a message of another length leaves the previous
// payload in place.
uint8_t APP_CurrentEventData[APP_PAYLOAD_SIZE];

namespace {

constexpr uint16_t kTaskLog = APP_LOG_MODULE_MAIN;
constexpr uint16_t kLocMain = 160;
constexpr uint32_t kTickMs = 67;
constexpr uint32_t kRlFactorsAtStart = 8 | 0x80000;
// Base of the memory-map words. The four offsets below are added to it, so the frame buffer's
// start, for instance, is read from 0x10000000 + 224 = 0x100000E0.
constexpr uint32_t kMemMapBlock = 0x10000000;
constexpr uint32_t kFrameBufferStartWord = 224;
constexpr uint32_t kFrameBufferSizeWord = 228;
constexpr uint32_t kUserSpaceStartWord = 736;
constexpr uint32_t kUserSpaceSizeWord = 740;
constexpr uint32_t kScreenWidth = 640;
constexpr uint32_t kScreenHeight = 480;
constexpr int32_t kActivityPlaying = 2;

QvEngineContext s_context;

// The tick timer (0 none) and the engine activity of the last loop. Written by tsk_app; the
// timer number is also read by the timer callback.
std::atomic<uint8_t> s_tick_timer{0};
// Starts at -1 so that the first app_SetTimer pass sees a change and hands the engine its
// activity, even an activity of 0.
int32_t s_activity = -1;
int32_t s_timer_result_flag = 0;
// Result of the latest SYS_TIMER_Start of the tick timer, success included. The result flag above
// it changes only through its setter.
int32_t s_timer_flag = 0;

// The last (source, event) pair APP_PostEvent logged; shared by every poster without a lock:
// a lost or doubled record is the only effect.
std::atomic<uint32_t> s_last_logged{0xFFFFFFFFu};

std::atomic<uint32_t> s_pending_beep{0};

QvScenarioRow s_scenario_rows[] = {
    {"app_uud_snr.qvf", {}},  {"app_stg_snr.qvf", {}},  {"app_cwb_snr.qvf", {}},       {"app_repair_snr.qvf", {}},
    {"app_play_snr.qvf", {}}, {"app_menu_snr.qvf", {}}, {"app_rhg_snr.qvf", {}},       {"app_rec_snr.qvf", {}},
    {"app_usb_snr.qvf", {}},  {"app_hdmi_snr.qvf", {}}, {"app_dds_snr.qvf", {}},       {"app_dlg_snr.qvf", {}},
    {"app_movie_rec_snr.qvf", {}},
};
// The row count is taken from the array, so a scenario added to the rows is counted without
// another edit.
QvScenarioList s_scenario_list = {0, sizeof s_scenario_rows / sizeof s_scenario_rows[0], s_scenario_rows};

// The event id is added to this base to give the number in the event log: event 5 of APP_SRC_EVNT
// is logged as 0x120006, the tick (11) of APP_SRC_APP as 0x10000C.
uint32_t code_base(uint16_t source) {
    if (source == APP_SRC_EVNT) return 0x120001;
    if (source == APP_SRC_MODE) return 0x110001;
    return 0x100001;
}

// Common body of both posting functions. The message is zeroed first and sent at its full 128
// bytes, so a short or null payload arrives padded with zeros. With a null payload the length is
// not looked at; a payload over 120 bytes returns 1 before anything is sent or logged.
int32_t post_event(uint16_t source, uint16_t event_id, const void* payload, uint32_t length, bool wait) {
    AppMsg msg{};
    msg.type = APP_MSG_EVENT;
    msg.source = source;
    msg.event_id = event_id;
    if (payload != nullptr) {
        if (length > APP_PAYLOAD_SIZE) return 1;
        std::memcpy(msg.payload, payload, length);
    }
    int32_t rc = wait ? CMN_SndMbfTmo(APP_MBF, &msg, sizeof msg, -1) : CMN_SndMbfNoWait(APP_MBF, &msg, sizeof msg);
    int32_t result = 0;
    if (rc != 0) {
        APP_LogErr(kTaskLog, kLocMain, 16, event_id);
        result = 1;
    }
    // Event in the high half, source in the low half: the tick gives 0x000B0101. Only a pair that
    // differs from the last one is logged, so a run of ticks leaves one record, while A, B, A
    // leaves three. A failed send is logged here too.
    uint32_t pair = static_cast<uint32_t>(event_id) << 16 | source;
    if (s_last_logged.exchange(pair) != pair) {
        CMN_BlogEventParamArgs(source, event_id + code_base(source), 0, msg.payload);
    }
    return result;
}

}  // namespace

int32_t APP_PostEvent(uint16_t source, uint16_t event_id, const void* payload, uint32_t length) {
    return post_event(source, event_id, payload, length, true);
}

int32_t app_PostEventNoWait(uint16_t source, uint16_t event_id, const void* payload, uint32_t length) {
    return post_event(source, event_id, payload, length, false);
}

// The operation becomes the event id under APP_SRC_EVNT, so it arrives in from_event_server
// exactly like a notification of the event manager with that code.
int32_t APP_SendMsgToApp(uint16_t operation, const void* payload, uint32_t length) {
    return app_PostEventNoWait(APP_SRC_EVNT, operation, payload, length) == 0 ? 0 : 1;
}

// ---- the scene engine ------------------------------------------------------------------------------

static void engine_error(void*, void*, int32_t code) {
    std::printf("[ERR][APP]qvt_Engine err= %X\n", static_cast<uint32_t>(code));
}

QvEngineContext* qvt_Init() {
    APP_LogIn(kTaskLog, kLocMain, 0, nullptr, "qvt_Init");
    MemParams areas{};
    CMN_ReadMemMapWord(kMemMapBlock + kFrameBufferStartWord, &areas.fbPhysical);
    CMN_ReadMemMapWord(kMemMapBlock + kFrameBufferSizeWord, &areas.fbSize);
    CMN_ReadMemMapWord(kMemMapBlock + kUserSpaceStartWord, &areas.userPhysical);
    CMN_ReadMemMapWord(kMemMapBlock + kUserSpaceSizeWord, &areas.userSize);
    // The regions stay mapped for the process: a second set-up (tests) keeps them.
    if (!MEM_IsMapped()) MEM_Initialize(&areas);
    QvPort_Init();
    QvEngine_SetPortCallbacks(QvPort_GetFirstCallback(), QvPort_GetSecondCallback());
    // The chain stops at the first option the engine refuses, and the engine is then initialised
    // with 0 instead of 1.
    bool options = QvEngine_SetDebugOption(0, 0) == QV_OK && QvEngine_SetDebugOption(1, 256) == QV_OK &&
                   QvEngine_SetDebugOption(2, 129) == QV_OK;
    QvEngine_Init(kScreenWidth, kScreenHeight, options ? 1 : 0);
    QvEngineContext_Init(&s_context, 0, 1);
    QvEngine_setErrorCallback(&s_context, engine_error, nullptr, nullptr);
    QvEngineContext_SetRun(&s_context, 1);
    // app_Step fetches its engine through APP_GetCurrentContext, so the context has to be
    // registered here before the loop starts.
    APP_SetCurrentContext(&s_context);
    QvEngineContext_SetListener(&s_context, evth_GodListener, nullptr, nullptr);
    // A failed load of the resource or of the top scenario is only logged; the set-up goes on and
    // the context is returned all the same.
    if (QvEngineContext_LoadResource(&s_context, "/usr/data/scenarios/app_qvt_rsf.rsf") != QV_OK) {
        APP_LogInf(kTaskLog, kLocMain, 0, 0, "qvt_Init LoadResource err");
    }
    QvEngineContext_SetScenarioDir(&s_context, "/usr/data/scenarios/");
    QvEngineContext_SetScenarioList(&s_context, &s_scenario_list);
    if (QvEngineContext_LoadScenario(&s_context, "/usr/data/scenarios/app_top_snr.qvf") != QV_OK) {
        APP_LogInf(kTaskLog, kLocMain, 0, 0, "qvt_Init LoadScenario err");
    }
    QvEngine_SetStartFlag(0);
    return &s_context;
}

// Lets the engine work off its events, then draws if the engine asks for it and the view flags
// allow it. The flags are read after the update, so one raised during the update counts in the
// same pass.
void qvt_Update() {
    APP_LogIn(kTaskLog, kLocMain, 0, nullptr, "qvt_Update");
    int32_t result = QvEngine_update();
    uint8_t flags = view_GetFlags();
    // No flag means no drawing, and FORCED overrides everything else. TICK alone draws; TICK with
    // MODE_CHANGE does not. Flags are cleared only after a render, so that TICK is still there
    // once MODE_CHANGE has been taken away.
    bool wanted = flags != 0 && ((flags & VIEW_FLAG_FORCED) != 0 ||
                                 (flags & (VIEW_FLAG_MODE_CHANGE | VIEW_FLAG_SUSPENDED | VIEW_FLAG_USB_PULLED)) == 0);
    if (result == QV_UPDATE_RENDER && wanted) {
        QvEngine_render();
        QvEngine_afterRender();
        view_ClearFlags();
        APP_SetScreenStateBit(0x80000000u, 0);
        APP_ApplyPendingDisplayBits();
    }
    evth_SetOneShotFlag(0);
}

// ---- the tick timer ------------------------------------------------------------------------------

void app_SetTimer(QvEngineContext* engine) {
    int32_t activity = QvEngineContext_GetActivity(engine);
    if (activity != s_activity) {
        s_activity = activity;
        QvEngine_SetActivity(engine, activity);
    }
    // The tick is needed only while the engine plays or the busy flag is 1; otherwise no timer is
    // started and the loop sleeps until the next message.
    if (activity != kActivityPlaying && APP_GetBusyFlag() != 1) return;
    uint8_t held = s_tick_timer.load();
    uint32_t remaining = 0;
    // A tick timer that the timer manager still knows is left to run, so messages arriving between
    // ticks do not push the tick back.
    if (held != 0 && SYS_TIMER_GetRemain(held, &remaining) == SYS_TIMER_OK) return;
    SysTimerSetting setting{SYS_TIMER_MODE_ONCE, kTickMs};
    uint8_t number = 0;
    uint8_t rc = SYS_TIMER_Start(&setting, app_TimerUp_CB, &number);
    s_timer_flag = rc;
    if (rc != SYS_TIMER_OK) {
        APP_LogInf(kTaskLog, kLocMain, 0, rc, "app_SetTimer error");
        APP_LogErr(kTaskLog, kLocMain, 14, rc);
        return;
    }
    s_tick_timer.store(number);
    // Cleared only after a successful start: after a failure the busy flag stays and the next pass
    // tries again.
    APP_ClearBusyFlag();
}

// Runs in the timer task: only posts the tick.
int32_t app_TimerUp_CB(uint8_t) {
    app_PostEventNoWait(APP_SRC_APP, APP_EVT_TICK, nullptr, 0);
    return 0;
}

// The exchange takes the number and empties the holder in one step, so a second call finds 0 and
// cannot stop a timer that has since gone to another owner.
void app_KillTimer() {
    uint8_t held = s_tick_timer.exchange(0);
    if (held != 0) SYS_TIMER_Stop(held);
}

// The wake-up has dropped every timer: the tick timer's number is no longer ours and may belong
// to another owner already, so it is neither stopped later nor taken for a running tick timer.
void app_ForgetTimer() { s_tick_timer.store(0); }

// The number is written even when it is 0, but the remaining time is left untouched when no timer
// is held.
uint8_t app_GetTimerRemain(uint8_t* number, uint32_t* remaining) {
    uint8_t held = s_tick_timer.load();
    if (number != nullptr) *number = held;
    if (held == 0) return 255;
    uint32_t ms = 0;
    uint8_t rc = SYS_TIMER_GetRemain(held, &ms);
    if (remaining != nullptr) *remaining = ms;
    return rc;
}

void app_ResetView() {
    view_ClearFlags();
    // Zero, not the -1 of the start: the next app_SetTimer reports the activity to the engine only
    // if it is something other than 0.
    s_activity = 0;
    app_KillTimer();
}

void app_SetTimerResultFlag(int32_t value) { s_timer_result_flag = value; }
int32_t app_GetTimerResultFlag() { return s_timer_result_flag; }
int32_t app_GetTimerFlag() { return s_timer_flag; }

// ---- beep ---------------------------------------------------------------------------------------------

void APP_FlushBeep() {
    // Taken and cleared in one step, so bits set after this point are kept for the next flush.
    uint32_t bits = s_pending_beep.exchange(0);
    if (bits != 0) SOUND_CTRL_ReqBeep(bits);
}

uint32_t APP_GetPendingBeep() { return s_pending_beep.load(); }
void APP_SetPendingBeep(uint32_t bits) { s_pending_beep.store(bits); }

// ---- the task -----------------------------------------------------------------------------------------

void app_Init() {
    APP_LogIn(kTaskLog, kLocMain, 0, nullptr, "app_Init");
    if (evth_Init() != 0) APP_LogErr(kTaskLog, kLocMain, 4, 0);
    QvEngineContext* engine = qvt_Init();
    view_Init();
    APP_SetRlFactor(kRlFactorsAtStart, 0);
    if (engine == nullptr) APP_LogErr(kTaskLog, kLocMain, 2, 0);
    if (MODE_CTRL_NotifyTaskStart(MODE_TASK_START_APP) != 0) APP_LogErr(kTaskLog, kLocMain, 10, MODE_TASK_START_APP);
    MPRSRV_AppInit();
}

// Only a message of exactly 128 bytes is dispatched. A failed receive or another length skips to
// the update, so the engine, the tick timer and the beeps are still served.
void app_Step(const uint8_t* message, int32_t length) {
    QvEngineContext* engine = APP_GetCurrentContext();
    if (length == APP_MSG_SIZE && message != nullptr) {
        std::memcpy(APP_CurrentEventData, message + 8, APP_PAYLOAD_SIZE);
        // The type is little-endian: bytes 01 01 give APP_MSG_EVENT. Both dispatchers get the
        // message from byte 4, past the type and the zero word.
        uint16_t type = static_cast<uint16_t>(message[0] | (message[1] << 8));
        if (type == APP_MSG_EVENT) {
            evth_DispatchEvent(message + 4, engine);
        } else if (type == APP_MSG_VIEW) {
            view_Dispatch(message + 4);
        } else {
            APP_LogInf(kTaskLog, kLocMain, 0, type, "app_DispatchEvent unexpected switch root");
        }
    }
    // The order matters: the dispatch has queued scene events, the update lets the engine handle
    // them, evth_AfterUpdate looks at what is left in the queue, and the timer follows the
    // activity the update ended with.
    qvt_Update();
    evth_AfterUpdate(engine);
    app_SetTimer(engine);
    APP_FlushBeep();
}

void tsk_app() {
    CMN_SchedClockMark("tsk_app");
    alignas(AppMsg) uint8_t buffer[APP_MSG_SIZE] = {};
    app_Init();
    for (;;) {
        int32_t length = CMN_RcvMbfTmo(APP_MBF, buffer, -1);
        app_Step(buffer, length);
    }
}
