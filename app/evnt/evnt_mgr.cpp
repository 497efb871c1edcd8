#include "app/evnt/evnt_mgr.h"

#include <cstring>

#include "app/core/app/app.h"
#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/extif/extif_haif.h"
#include "app/mode/mode_ctrl.h"
#include "app/sys/sys_haif.h"

namespace {

// Stand-in for the event manager's notification callbacks.
int32_t post_notification(void* data, uint32_t, ExtifCmdDesc* desc) {
    if (desc == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    uint8_t message[EVNT_MGR_MSG_SIZE] = {};
    uint16_t head[2] = {EVNT_MGR_SRC_EXTIF, static_cast<uint16_t>(desc->cmd_id)};
    std::memcpy(message, head, sizeof head);
    if (data != nullptr) std::memcpy(message + sizeof head, data, sizeof message - sizeof head);
    CMN_PSndMbf(EVNT_MGR_MBF, message, sizeof message);
    if (desc->cmd_id == EXTIF_CMD_ID_HOST_COMM_END) SYS_HAIF_Hold(0);
    return EXTIF_OK;
}

}  // namespace

void EVNT_MGR_ExtifInit() {
    uint32_t ids[EXTIF_HAIF_BIT_NUM];
    uint32_t count = extif_haif_GetNotifyIds(ids, EXTIF_HAIF_BIT_NUM);
    for (uint32_t i = 0; i < count; ++i) {
        if (extif_GetCallback(ids[i]) == nullptr) extif_SetCallback(ids[i], post_notification);
    }
}

// ---- the routing stand-in ------------------------------------------------------------------------

namespace {

constexpr int32_t kModuleId = 9;
constexpr uint16_t kEvMainSw = 0x1000;
constexpr uint16_t kEvNormalKey = 0x6000;
constexpr uint16_t kEvStatus = 0x7000;
constexpr uint16_t kEvApo = 0x7028;
constexpr uint16_t kEvCtrlChange = 0x703A;
constexpr uint16_t kEvCtrlAnswer = 0x703B;
constexpr uint16_t kEvAppResume = 0x7051;
constexpr uint16_t kEvAccyPending = 0x7059;
constexpr uint8_t kKeyMainSw = 48;
constexpr uint8_t kPhaseStart = 0;
constexpr uint8_t kPhaseEnd = 2;
constexpr uint32_t kNormalKeys = 11;

struct EvntMsg {
    uint16_t source;
    uint16_t code;
    uint8_t data[24];
};
static_assert(sizeof(EvntMsg) == EVNT_MGR_MSG_SIZE, "the event message is 28 bytes");

uint8_t s_normal_keys[kNormalKeys];

void to_app(uint16_t code, const uint8_t* data, size_t length) {
    EvntMsg m{EVNT_MGR_SRC_EVENT_SERVER, code, {}};
    std::memcpy(m.data, data, length < sizeof m.data ? length : sizeof m.data);
    APP_SendEventNotifyCb(&m);
}

// Key-scan notifications: the main switch (byte 0: 1 on) and the normal keys (one byte a key,
// 1 pressed) become key events {key, state} for the application.
void route_extif(const EvntMsg& m) {
    if (m.code == EXTIF_CMD_ID_DETECT_MAIN_SW) {
        const uint8_t key[2] = {kKeyMainSw, m.data[0]};
        to_app(kEvMainSw, key, sizeof key);
    } else if (m.code == EXTIF_CMD_ID_DETECT_NEW_NORMAL_SW) {
        for (uint32_t i = 0; i < kNormalKeys; ++i) {
            if (m.data[i] == s_normal_keys[i]) continue;
            s_normal_keys[i] = m.data[i];
            const uint8_t key[2] = {static_cast<uint8_t>(i), m.data[i]};
            to_app(kEvNormalKey, key, sizeof key);
        }
    }
}

void route(EvntMsg& m) {
    if (m.source == EVNT_MGR_SRC_EXTIF) {
        route_extif(m);
        return;
    }
    switch (m.code) {
        case kEvCtrlChange:
            if (m.data[2] == kPhaseStart) {
                m.data[2] = 1;
                APP_SendEventNotifyCb(&m);
            } else if (m.data[2] == kPhaseEnd) {
                m.code = kEvCtrlAnswer;
                m.data[3] = 1;
                MODE_CTRL_SendEventNotifyCb(&m);
            }
            break;
        case kEvStatus:
        case kEvApo:
        case kEvAppResume:
        case kEvAccyPending: APP_SendEventNotifyCb(&m); break;
        default: MODE_CTRL_SendEventNotifyCb(&m); break;
    }
}

int32_t post_own(uint16_t code) {
    EvntMsg m{EVNT_MGR_SRC_EVENT_SERVER, code, {}};
    return EVNT_MGR_SendMsg(&m);
}

int32_t done(EvntMgrDoneCallback callback) {
    if (callback != nullptr) callback(kModuleId);
    return 0;
}

}  // namespace

void tsk_evnt_mgr() {
    CMN_SchedClockMark("tsk_evnt_mgr");
    for (;;) {
        alignas(EvntMsg) uint8_t buffer[64];
        if (CMN_RcvMbfTmo(EVNT_MGR_MBF, buffer, -1) != EVNT_MGR_MSG_SIZE) continue;
        EvntMsg m;
        std::memcpy(&m, buffer, sizeof m);
        route(m);
    }
}

int32_t EVNT_MGR_SendMsg(const void* message) {
    if (message == nullptr) return 1;
    if (CMN_SndMbf(EVNT_MGR_MBF, message, EVNT_MGR_MSG_SIZE) >= 0) return 0;
    return CMN_SndMbf(EVNT_MGR_MBF, message, EVNT_MGR_MSG_SIZE) >= 0 ? 0 : 1;
}

int32_t EVNT_MGR_ReqStartEventNotify() { return post_own(kEvStatus); }
int32_t EVNT_MGR_ReqPreOff(EvntMgrDoneCallback callback) { return done(callback); }
int32_t EVNT_MGR_ReqPreOffCancel(EvntMgrDoneCallback callback) { return done(callback); }
int32_t EVNT_MGR_ReqOff(EvntMgrDoneCallback callback) { return done(callback); }

int32_t EVNT_MGR_ReqAppResume(EvntMgrDoneCallback callback) {
    CMN_SchedClockMark("->  App Resume Req.");
    post_own(kEvAppResume);
    return done(callback);
}

// The menu's commands come with the service.
int32_t EVNT_DbgMenu(int32_t argc, const char* const*) { return argc; }
