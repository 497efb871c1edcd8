#include "app/core/app/app.h"

#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_ctrl.h"

// The application's main loop comes with its screens. Until then this stand-in marks the
// task's start, reports it to the mode task and asks the mode task for the applications a
// user of the camera would reach: recording once the event flow opens (and again after a
// resume), the lens update when the start-up announces one, playback or recording with the play key, the menu with the menu key, pre-off
// when the main switch goes off or the auto power off fires, and power-off once pre-off is
// reached. It answers the mode task's controller change 0x703A at once.
namespace {

constexpr int32_t kAppMbf = 4;
constexpr int32_t kAppMsgSize = 128;
constexpr uint16_t kTypeEvent = 0x101;
constexpr uint16_t kSrcEventServer = 0x201;
constexpr uint16_t kSrcMode = 0x501;

constexpr uint16_t kEvMainSw = 0x1000;
constexpr uint16_t kEvNormalKey = 0x6000;
constexpr uint16_t kEvStatus = 0x7000;
constexpr uint16_t kEvApo = 0x7028;
constexpr uint16_t kEvCtrlChange = 0x703A;
constexpr uint16_t kEvCtrlAnswer = 0x703B;
constexpr uint16_t kEvAppResume = 0x7051;
constexpr uint16_t kEvAccyPending = 0x7059;

constexpr uint8_t kAppRec = 1;
constexpr uint8_t kAppPlay = 2;
constexpr uint8_t kAppMenu = 4;
constexpr uint8_t kAppPreOff = 5;
constexpr uint8_t kAppPowerOff = 6;
constexpr uint8_t kAppLensUpdate = 17;
constexpr uint8_t kKeyPlay = 0;
constexpr uint8_t kKeyMenu = 1;
constexpr uint8_t kStopMainSw = 1;
constexpr uint8_t kStopApo = 2;

struct AppMsg {
    uint16_t type;
    uint16_t zero;
    uint16_t source;
    uint16_t event;
    uint8_t payload[120];
};
static_assert(sizeof(AppMsg) == kAppMsgSize, "the application message is 128 bytes");

// Owned by tsk_app.
uint8_t s_current = 0;   // the application the mode task reached, 0 none
bool s_pending = false;  // a change request is unanswered

int32_t post(uint16_t source, uint16_t event, const uint8_t* data, size_t length) {
    AppMsg m{kTypeEvent, 0, source, event, {}};
    std::memcpy(m.payload, data, length < sizeof m.payload ? length : sizeof m.payload);
    return CMN_PSndMbf(kAppMbf, &m, sizeof m) < 0 ? 2 : 0;
}

// The mode task's answer {event id, application, result}, in the mode task's thread.
int32_t on_mode_answer(uint8_t* record) {
    if (record == nullptr) return 1;
    return post(kSrcMode, record[0], record + 1, 2);
}

void request(uint8_t application, uint8_t stop_cause) {
    // The time-out of the request follows the stop cause: none for the main switch and the
    // auto power off, 5 s otherwise.
    ModeAppChangeReq r{application, stop_cause, static_cast<uint8_t>(stop_cause != 0 ? 0 : 5), on_mode_answer};
    s_pending = MODE_CTRL_ReqAppChange(&r) == 0;
}

void on_event(uint16_t code, const uint8_t* d) {
    switch (code) {
        case kEvStatus:
            if (s_current == 0 && !s_pending) request(kAppRec, 0);
            break;
        case kEvAccyPending:
            if (s_current == 0 && !s_pending) request(kAppLensUpdate, 0);
            break;
        case kEvAppResume:
            s_current = 0;
            s_pending = false;
            MODE_CTRL_NotifyTaskStart(MODE_TASK_START_APP);
            break;
        case kEvMainSw:
            if (d[1] == 0 && s_current != kAppPreOff) request(kAppPreOff, kStopMainSw);
            break;
        case kEvApo:
            if (s_current != kAppPreOff) request(kAppPreOff, kStopApo);
            break;
        case kEvNormalKey:
            if (d[1] != 1 || s_pending || s_current == 0 || s_current == kAppPreOff) break;
            if (d[0] == kKeyPlay) request(s_current == kAppPlay ? kAppRec : kAppPlay, 0);
            if (d[0] == kKeyMenu) request(s_current == kAppMenu ? kAppRec : kAppMenu, 0);
            break;
        case kEvCtrlChange: {
            uint8_t answer[EVNT_MGR_MSG_SIZE] = {};
            const uint16_t head[2] = {0, kEvCtrlAnswer};
            std::memcpy(answer, head, sizeof head);
            answer[4] = d[0];
            answer[5] = d[1];
            answer[6] = 1;  // phase: start
            answer[7] = 1;  // success
            EVNT_MGR_SendMsg(answer);
            break;
        }
        default: break;
    }
}

void on_answer(const uint8_t* d) {
    s_pending = false;
    if (d[1] != 0) return;
    s_current = d[0];
    if (s_current == kAppPreOff) request(kAppPowerOff, 0);
}

}  // namespace

int32_t APP_SendEventNotifyCb(const void* event) {
    if (event == nullptr) return 2;
    uint16_t head[2];
    std::memcpy(head, event, sizeof head);
    return post(kSrcEventServer, head[1], static_cast<const uint8_t*>(event) + 4, 24);
}

void tsk_app() {
    CMN_SchedClockMark("tsk_app");
    MODE_CTRL_NotifyTaskStart(MODE_TASK_START_APP);
    for (;;) {
        alignas(AppMsg) uint8_t buffer[kAppMsgSize];
        if (CMN_RcvMbfTmo(kAppMbf, buffer, -1) != kAppMsgSize) continue;
        AppMsg m;
        std::memcpy(&m, buffer, sizeof m);
        if (m.type != kTypeEvent) continue;
        if (m.source == kSrcMode && m.event == 0) on_answer(m.payload);
        else if (m.source == kSrcEventServer) on_event(m.event, m.payload);
    }
}
