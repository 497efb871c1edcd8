// The mode sequence engine: message conversion, state, dispatch and transitions.
#include "app/mode/mode_seq.h"

#include <cstring>

#include "app/core/cmn.h"

namespace {

// ---- message conversion ------------------------------------------------------------------------

// A value taken from the message: its byte offset and width (1, 2 or 4; 0 for none).
struct ModeMsgField {
    uint8_t offset;
    uint8_t width;
};
struct ModeMsgEventRow {
    uint16_t event;
    ModeMsgField values[5];  // val1..val5
};

constexpr ModeMsgField kNone{0, 0};
constexpr ModeMsgField b(uint8_t offset) { return {offset, 1}; }
constexpr ModeMsgField h(uint8_t offset) { return {offset, 2}; }
constexpr ModeMsgField w(uint8_t offset) { return {offset, 4}; }

// Indexed by class-1 operation: the event it produces and where its values come from.
constexpr ModeMsgEventRow kMsgEventTable[MODE_OP_NUM] = {
    {0, {b(4), b(5), b(6), kNone, kNone}},    // 0 application-change request
    {3, {h(4), kNone, kNone, kNone, kNone}},  // 1 a service started or resumed
    {1, {b(4), kNone, kNone, kNone, kNone}},  // 2 IPCM link check complete
    {2, {b(4), b(5), kNone, kNone, kNone}},   // 3 MODE_SW complete {kind, flag}
    {4, {w(4), kNone, kNone, kNone, kNone}},  // 4 media start complete {request id}
    {5, {w(4), kNone, kNone, kNone, kNone}},  // 5 media stop complete
    {6, {b(4), kNone, kNone, kNone, kNone}},  // 6 USB start complete {failure}
    {7, {b(4), kNone, kNone, kNone, kNone}},  // 7 USB stop complete {failure}
    {9, {b(4), kNone, kNone, kNone, kNone}},  // 8 connection kind
    {8, {b(4), kNone, kNone, kNone, kNone}},  // 9 USB stop request
    {10, {kNone, kNone, kNone, kNone, kNone}},  // 10 start
    {11, {w(4), w(8), kNone, kNone, kNone}},    // 11 cache start complete {id, failure}
    {12, {w(4), w(8), kNone, kNone, kNone}},    // 12 cache stop complete
    {13, {h(4), kNone, kNone, kNone, kNone}},   // 13 pre-off complete {module}
    {14, {h(4), kNone, kNone, kNone, kNone}},   // 14 pre-off cancel complete
    {15, {w(4), kNone, kNone, kNone, kNone}},   // 15 capture end
    {16, {w(4), kNone, kNone, kNone, kNone}},   // 16 capture cancel complete
    {17, {b(4), kNone, kNone, kNone, kNone}},   // 17 MODE_SW of kind 17 complete
    {18, {h(4), b(6), kNone, kNone, kNone}},    // 18 off complete {module, flag}
    {19, {w(4), kNone, kNone, kNone, kNone}},   // 19 backup flush complete {failure}
    {20, {b(4), b(5), kNone, kNone, kNone}},    // 20 shut-down timer {timer, count}
    {21, {b(4), b(5), b(6), b(7), kNone}},      // 21 event control start complete
    {22, {b(4), b(5), b(6), b(7), kNone}},      // 22 event control end complete
    {MODE_EVT_NONE, {kNone, kNone, kNone, kNone, kNone}},  // 23 unused
    {24, {b(4), kNone, kNone, kNone, kNone}},   // 24 mute control complete
    {MODE_EVT_NONE, {kNone, kNone, kNone, kNone, kNone}},  // 25 unused
    {26, {b(4), kNone, kNone, kNone, kNone}},   // 26 Varsel service status
    {27, {w(4), kNone, kNone, kNone, kNone}},   // 27 media play/record server started
    {28, {w(4), kNone, kNone, kNone, kNone}},   // 28 media play/record server stopped
    {29, {kNone, kNone, kNone, kNone, kNone}},  // 29 media check started
    {30, {kNone, kNone, kNone, kNone, kNone}},  // 30 boot key status received
    {31, {h(4), kNone, kNone, kNone, kNone}},   // 31 audio output set {failure}
    {32, {kNone, kNone, kNone, kNone, kNone}},  // 32 set-information callback unregistered
    {33, {w(4), kNone, kNone, kNone, kNone}},   // 33 firmware updater state
    {34, {kNone, kNone, kNone, kNone, kNone}},  // 34 USB command receive ended with -8
    {35, {kNone, kNone, kNone, kNone, kNone}},  // 35 event-manager event 0x7004
    {36, {kNone, kNone, kNone, kNone, kNone}},  // 36 event-manager event 0x7057
    {37, {b(4), b(5), b(6), b(7), b(8)}},       // 37 battery status bytes
    {38, {b(4), kNone, kNone, kNone, kNone}},   // 38 power-source flag
    {39, {b(4), b(5), b(6), w(8), w(12)}},      // 39 lens current version
    {40, {kNone, kNone, kNone, kNone, kNone}},  // 40 USB command channel failure
};

constexpr uint16_t kOpAppChange = 0;
constexpr uint16_t kOpModeSwComp = 3;
constexpr uint16_t kOpUsbStop = 9;
constexpr uint16_t kOpModeSwCancelComp = 17;
constexpr size_t kCallbackAt = 8;  // byte offset of the callback of operations 0 and 9

uint32_t field(const ModeMsg* message, ModeMsgField f) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(message);
    switch (f.width) {
        case 1: return bytes[f.offset];
        case 2: {
            uint16_t v;
            std::memcpy(&v, bytes + f.offset, sizeof v);
            return v;
        }
        case 4: {
            uint32_t v;
            std::memcpy(&v, bytes + f.offset, sizeof v);
            return v;
        }
        default: return 0;
    }
}

ModeCtrlCallback callback_of(const ModeMsg* message) {
    ModeCtrlCallback cb;
    std::memcpy(&cb, reinterpret_cast<const uint8_t*>(message) + kCallbackAt, sizeof cb);
    return cb;
}
static_assert(kCallbackAt + sizeof(ModeCtrlCallback) <= 4 + MODE_MSG_PAYLOAD_SIZE, "callback lies in the payload");

// ---- engine variables ----------------------------------------------------------------------------

constexpr uint8_t kModeSwFirstKind = 1;
constexpr uint8_t kConnectionSubKindFirst = 11;
constexpr uint8_t kPreOffApplication = 5;

// Written by the mode task; the state pair is also read by other tasks without a lock.
uint16_t s_main_state = MODE_MAIN_NONE;
uint16_t s_sub_state = MODE_SUB_NONE;
uint8_t s_last_mode_sw = kModeSwFirstKind;           // kind of the last MODE_SW completion
uint8_t s_last_connection_sub = kConnectionSubKindFirst;  // last connection kind 10 or 11
ModeCtrlCallback s_app_change_cb = nullptr;
ModeCtrlCallback s_usb_stop_cb = nullptr;
uint8_t s_preoff_off_factor = 1;
uint8_t s_preoff_shut_seconds = 0;

// ---- step tables and state handlers ----------------------------------------------------------------

// Application mode states: only the current row's handler; declined without one.
int32_t state_app(const ModeSeqEvent* event);

using ModeStateHandler = int32_t (*)(const ModeSeqEvent*);

// Indexed by main state. The application-mode sequences fill their rows as they are built.
const ModeStepTable* const kStepTables[MODE_MAIN_NUM] = {
    &mode_ctrl_NoneSteps, &mode_ctrl_OffSteps, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
const ModeStateHandler kStateHandlers[MODE_MAIN_NUM] = {
    mode_ctrl_StateNoneOff, mode_ctrl_StateNoneOff, state_app, state_app, state_app, state_app, state_app,
    state_app, state_app, state_app, state_app, state_app, state_app, state_app, state_app, state_app,
    state_app, state_app, state_app,
};

const ModeStepRow* row_of(uint16_t main_state, uint16_t sub_state) {
    if (main_state >= MODE_MAIN_NUM) return nullptr;
    const ModeStepTable* table = kStepTables[main_state];
    if (table == nullptr || sub_state >= table->count) return nullptr;
    return &table->rows[sub_state];
}

// 1 when the current row has no handler or the handler declined.
int32_t row_handler(const ModeSeqEvent* event) {
    const ModeStepRow* row = row_of(s_main_state, s_sub_state);
    if (row == nullptr || row->handler == nullptr) return 1;
    return row->handler(event) != 0 ? 1 : 0;
}

int32_t state_app(const ModeSeqEvent* event) { return row_handler(event); }

void mode_ctrl_Transit(uint16_t old_main, uint16_t old_sub, uint16_t new_main, uint16_t new_sub) {
    const ModeStepRow* old_row = row_of(old_main, old_sub);
    if (old_row != nullptr && old_row->exit != nullptr) old_row->exit();
    const ModeStepRow* new_row = row_of(new_main, new_sub);
    if (new_row != nullptr && new_row->entry != nullptr) new_row->entry();
}

// Events every state declined. The connection-kind answers, the Varsel service status, the
// USB and playback switches and the battery records come with the services they talk to;
// until then every declined event is dropped.
void mode_ctrl_CommonEvent(const ModeSeqEvent*) {}

}  // namespace

int32_t mode_ctrl_MsgToEvent(const ModeMsg* message, ModeSeqEvent* event) {
    if (message == nullptr || event == nullptr) return 1;
    std::memset(event, 0, sizeof *event);
    event->code = MODE_EVT_NONE;
    if (message->operation >= MODE_OP_NUM) return 0;
    const ModeMsgEventRow& row = kMsgEventTable[message->operation];
    event->code = row.event;
    uint32_t* values[5] = {&event->val1, &event->val2, &event->val3, &event->val4, &event->val5};
    for (int i = 0; i < 5; ++i) *values[i] = field(message, row.values[i]);

    switch (message->operation) {
        case kOpAppChange: {
            s_app_change_cb = callback_of(message);  // a new request replaces an unanswered one
            bool preoff = message->payload[0] == kPreOffApplication;
            s_preoff_off_factor = preoff ? message->payload[1] : 1;
            s_preoff_shut_seconds = preoff ? message->payload[2] : 0;
            break;
        }
        case kOpUsbStop: s_usb_stop_cb = callback_of(message); break;
        case kOpModeSwComp:
        case kOpModeSwCancelComp: s_last_mode_sw = message->payload[0]; break;
        default: break;
    }
    return 0;
}

void mode_ctrl_InitState() {
    s_main_state = MODE_MAIN_NONE;
    s_sub_state = MODE_SUB_NONE;
    s_last_mode_sw = kModeSwFirstKind;
    s_last_connection_sub = kConnectionSubKindFirst;
    s_app_change_cb = nullptr;
    s_usb_stop_cb = nullptr;
    s_preoff_off_factor = 1;
    s_preoff_shut_seconds = 0;
}

void mode_ctrl_GetState(uint16_t* main_state, uint16_t* sub_state) {
    if (main_state == nullptr || sub_state == nullptr) return;
    *main_state = s_main_state;
    *sub_state = s_sub_state;
}

int32_t mode_ctrl_SetState(uint16_t main_state, uint16_t sub_state) {
    const uint8_t data[7] = {static_cast<uint8_t>(main_state), static_cast<uint8_t>(main_state >> 8),
                             static_cast<uint8_t>(sub_state), static_cast<uint8_t>(sub_state >> 8), 0, 0, 0};
    CMN_BlogEventDataArgs(MODE_CTRL_BLOG_ID, MODE_BLOG_SET_STATE, data);
    if (main_state == s_main_state && sub_state == s_sub_state) return 0;
    uint16_t old_main = s_main_state;
    uint16_t old_sub = s_sub_state;
    // Stored before exit and entry run: an entry that changes state again moves on at once.
    s_main_state = main_state;
    s_sub_state = sub_state;
    mode_ctrl_Transit(old_main, old_sub, main_state, sub_state);
    // The display control block learns of the new state once it is built.
    return 0;
}

int32_t mode_ctrl_StateNoneOff(const ModeSeqEvent* event) {
    if (row_handler(event) == 0) return 0;
    switch (event->code) {
        case MODE_EVT_CONNECTION_KIND:
            if (event->val1 == 10 || event->val1 == 11) s_last_connection_sub = static_cast<uint8_t>(event->val1);
            return 0;
        case MODE_EVT_SERVICE_STATUS: return 0;  // no service mode before OFF is left
        default: return 1;
    }
}

int32_t mode_ctrl_Dispatch(const ModeSeqEvent* event) {
    if (event == nullptr) return 1;
    int32_t declined = s_main_state < MODE_MAIN_NUM ? kStateHandlers[s_main_state](event) : 1;
    if (declined != 0) mode_ctrl_CommonEvent(event);
    return 0;
}

// Requests that arrive while a sequence is under way are parked and replayed by the
// application-mode sequences; until those exist nothing is parked and nothing replayed.
int32_t mode_ctrl_SeqMsg(const ModeMsg* message) {
    if (message == nullptr) return 1;
    ModeSeqEvent event;
    mode_ctrl_MsgToEvent(message, &event);
    if (event.code == MODE_EVT_NONE) return 0;  // operation outside the table: dropped
    mode_ctrl_Dispatch(&event);
    return 0;
}

uint8_t mode_ctrl_GetLastConnectionSubKind() { return s_last_connection_sub; }
uint8_t mode_ctrl_GetLastModeSwKind() { return s_last_mode_sw; }
ModeCtrlCallback mode_ctrl_GetAppChangeCb() { return s_app_change_cb; }
ModeCtrlCallback mode_ctrl_GetUsbStopCb() { return s_usb_stop_cb; }

void mode_ctrl_GetPreOffInfo(uint8_t* off_factor, uint8_t* shut_seconds) {
    if (off_factor != nullptr) *off_factor = s_preoff_off_factor;
    if (shut_seconds != nullptr) *shut_seconds = s_preoff_shut_seconds;
}
