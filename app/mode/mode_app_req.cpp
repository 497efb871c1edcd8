// The mode task's requests that the application sends: application change, USB stop, display
// mute, output device and live view, and the queries of the mode state that do not post.
#include <cstring>

#include "app/core/cmn.h"
#include "app/mode/mode_ctrl.h"
#include "app/mode/mode_seq.h"

namespace {

constexpr uint32_t kBlogAppChange = 0x86000001;
constexpr uint32_t kBlogUsbStop = 0x86000003;
constexpr uint32_t kBlogDispMute = 0x86000004;
constexpr uint32_t kBlogDispDevice = 0x86000005;
constexpr uint32_t kBlogMainSw = 0x8600000a;
constexpr uint32_t kBlogYuvMute = 0x8600000b;
constexpr uint8_t kAppNumberLimit = 18;
constexpr uint32_t kDispMuteIds = 0x37;
constexpr uint32_t kYuvMuteIds = 0x1000;
constexpr uint8_t kDeviceRequestMax = 5;
constexpr uint8_t kLcdReverseMax = 3;
constexpr uint8_t kLiveViewKindMax = 3;
constexpr uint8_t kMfcStateMax = 5;
constexpr uint16_t kOpAppChange = 0;
constexpr uint16_t kOpUsbStop = 9;
constexpr uint16_t kOpDispMute = 0;
constexpr uint16_t kOpDispDevice = 2;
constexpr uint16_t kOpLiveView = 3;
constexpr uint16_t kOpYuvMute = 27;
constexpr uint32_t kVarselHdmiMuteByte = 0x43;
constexpr uint16_t kMainMovieRec = 15;
constexpr uint16_t kMainMoviePlay = 16;

void blog(uint32_t code, uint8_t a, uint8_t b = 0, uint8_t c = 0) {
    const uint8_t data[7] = {a, b, c, 0, 0, 0, 0};
    CMN_BlogEventDataArgs(MODE_CTRL_BLOG_ID, code, data);
}

void blog_word(uint32_t code, uint32_t value) {
    const uint8_t data[7] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24), 0, 0, 0};
    CMN_BlogEventDataArgs(MODE_CTRL_BLOG_ID, code, data);
}

ModeMsg message(uint16_t msg_class, uint16_t operation) {
    ModeMsg msg{};
    msg.msg_class = msg_class;
    msg.operation = operation;
    return msg;
}

// The callback's place: a host pointer at payload offset `at` - 4 (message offset `at`).
void put_callback(ModeMsg* msg, int32_t at, ModeCtrlCallback callback) {
    static_assert(sizeof(ModeCtrlCallback) <= MODE_MSG_PAYLOAD_SIZE - 8, "a callback fits the payload");
    std::memcpy(msg->payload + (at - 4), &callback, sizeof callback);
}

int32_t send(const ModeMsg* msg) { return MODE_CTRL_SendMsg(msg, 0) == 0 ? 0 : 2; }

}  // namespace

int32_t MODE_CTRL_ReqAppChange(const ModeAppChangeReq* record) {
    if (record == nullptr || record->application >= kAppNumberLimit || record->callback == nullptr) return 1;
    blog(kBlogAppChange, record->application, record->end_factor, record->timer);
    ModeMsg msg = message(MODE_MSG_CLASS_MODE, kOpAppChange);
    msg.payload[0] = record->application;
    msg.payload[1] = record->end_factor;
    msg.payload[2] = record->timer;
    put_callback(&msg, 8, record->callback);
    return send(&msg);
}

int32_t MODE_CTRL_ReqUsbStop(const ModeUsbStopReq* record) {
    if (record == nullptr || record->zero != 0 || record->callback == nullptr) return 1;
    blog(kBlogUsbStop, 0);
    ModeMsg msg = message(MODE_MSG_CLASS_MODE, kOpUsbStop);
    put_callback(&msg, 8, record->callback);
    return send(&msg);
}

namespace {
int32_t mute(const ModeMuteReq* record, uint32_t allowed, uint16_t operation, uint8_t requester, uint32_t code) {
    if (record == nullptr || (record->control_id & ~allowed) != 0 || record->callback == nullptr) return 1;
    if (operation == kOpDispMute) blog(code, static_cast<uint8_t>(record->control_id));
    else blog_word(code, record->control_id);
    ModeMsg msg = message(MODE_MSG_CLASS_DISPLAY, operation);
    std::memcpy(msg.payload, &record->control_id, sizeof record->control_id);
    msg.payload[4] = requester;
    put_callback(&msg, 12, record->callback);
    return send(&msg);
}
}  // namespace

int32_t MODE_CTRL_ReqDispMute(const ModeMuteReq* record) {
    return mute(record, kDispMuteIds, kOpDispMute, 0, kBlogDispMute);
}

int32_t MODE_CTRL_ReqYuvMute(const ModeMuteReq* record) {
    return mute(record, kYuvMuteIds, kOpYuvMute, 1, kBlogYuvMute);
}

int32_t MODE_CTRL_ReqDispDevice(const ModeDispDeviceReq* record) {
    if (record == nullptr || record->request > kDeviceRequestMax || record->callback == nullptr) return 1;
    blog(kBlogDispDevice, record->request);
    ModeMsg msg = message(MODE_MSG_CLASS_DISPLAY, kOpDispDevice);
    msg.payload[0] = record->request;
    msg.payload[1] = record->lcd_reverse <= kLcdReverseMax ? record->lcd_reverse : 0;
    put_callback(&msg, 8, record->callback);
    return send(&msg);
}

int32_t MODE_CTRL_ReqLiveViewChange(const ModeLiveViewReq* record) {
    if (record == nullptr || record->kind > kLiveViewKindMax || record->mfc_state > kMfcStateMax ||
        record->callback == nullptr) {
        return 1;
    }
    ModeMsg msg = message(MODE_MSG_CLASS_DISPLAY, kOpLiveView);
    msg.payload[0] = record->kind;
    msg.payload[1] = record->mfc_state;
    put_callback(&msg, 8, record->callback);
    return send(&msg);
}

int32_t MODE_CTRL_SetMainSwState(uint8_t value) {
    blog(kBlogMainSw, value);
    return 0;
}

int32_t MODE_CTRL_SetHdmiMuteFlag(uint8_t value) {
    if (pRam_VarselAddr_L_1 != nullptr) pRam_VarselAddr_L_1[kVarselHdmiMuteByte] = value == 1 ? 1 : 0;
    return 0;
}

int32_t MODE_CTRL_IsNotMovieMode() {
    uint16_t main_state = 0;
    uint16_t sub_state = 0;
    mode_ctrl_GetState(&main_state, &sub_state);
    return main_state == kMainMovieRec || main_state == kMainMoviePlay ? 0 : 1;
}

int32_t MODE_CTRL_GetHdmiCapability(uint8_t* out) {
    if (out != nullptr) *out = 0;
    return 2;
}
