// The mode sequence engine: message conversion, state, dispatch, transitions, parking and
// replay, answers to requesters, the mode switch, the common handling and the list hand-over.
#include "app/mode/mode_seq.h"

#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif_ops.h"
#include "app/mode/mode_local.h"
#include "app/mode/mode_req.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "platform/bytes/byte_order.h"

uint8_t mode_ctrl_ReqTarget = 0;
uint8_t mode_ctrl_ConnState = MODE_CONN_NONE;
uint8_t mode_ctrl_UsbServiceFlag = 0;
uint8_t mode_ctrl_BattStatus[5] = {3, 0, 0, 0, 0};
uint8_t mode_ctrl_PowerSource = 0;
uint8_t mode_ctrl_FirstModeSwFlag = 0;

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

// Written by the mode task; the state pair and the last switched kind are also read by
// other tasks without a lock.
uint16_t s_main_state = MODE_MAIN_NONE;
uint16_t s_sub_state = MODE_SUB_NONE;
uint8_t s_last_mode_sw = kModeSwFirstKind;           // kind of the last MODE_SW completion
uint8_t s_last_connection_sub = kConnectionSubKindFirst;  // last connection kind 10 or 11
ModeCtrlCallback s_app_change_cb = nullptr;
ModeCtrlCallback s_usb_stop_cb = nullptr;
uint8_t s_preoff_off_factor = 1;
uint8_t s_preoff_shut_seconds = 0;

// The five slots; an empty one holds code 41.
ModeSeqEvent s_app_slot;
ModeSeqEvent s_usb_slot;
ModeSeqEvent s_replay_a;
ModeSeqEvent s_replay_b;
ModeSeqEvent s_usb_restart_slot;

void clear_slot(ModeSeqEvent* slot) {
    std::memset(slot, 0, sizeof *slot);
    slot->code = MODE_EVT_NONE;
}
bool slot_full(const ModeSeqEvent& slot) { return slot.code != MODE_EVT_NONE; }

// ---- step tables and state handlers ----------------------------------------------------------------

// Application mode states: only the current row's handler; declined without one.
int32_t state_app(const ModeSeqEvent* event);

using ModeStateHandler = int32_t (*)(const ModeSeqEvent*);

// Indexed by main state.
const ModeStepTable* const kStepTables[MODE_MAIN_NUM] = {
    &mode_ctrl_NoneSteps,  &mode_ctrl_OffSteps,     &mode_ctrl_FullSteps,    &mode_ctrl_FullSteps,
    &mode_ctrl_UsbSteps,   &mode_ctrl_ShortSteps,   &mode_ctrl_PreOffSteps,  &mode_ctrl_ShutOffSteps,
    &mode_ctrl_FullSteps,  &mode_ctrl_FullSteps,    &mode_ctrl_FullSteps,    &mode_ctrl_FullSteps,
    &mode_ctrl_FullSteps,  &mode_ctrl_FullSteps,    &mode_ctrl_ShortSteps,   &mode_ctrl_MovieSteps,
    &mode_ctrl_MovieSteps, &mode_ctrl_PanoramaSteps, &mode_ctrl_FirmUpSteps,
};
const ModeStateHandler kStateHandlers[MODE_MAIN_NUM] = {
    mode_ctrl_StateNoneOff, mode_ctrl_StateNoneOff, state_app, state_app, state_app, state_app, state_app,
    state_app, state_app, state_app, state_app, state_app, state_app, state_app, state_app, state_app,
    state_app, state_app, state_app,
};

const ModeStepRow* seq_row_of(uint16_t main_state, uint16_t sub_state) {
    if (main_state >= MODE_MAIN_NUM) return nullptr;
    const ModeStepTable* table = kStepTables[main_state];
    if (table == nullptr || sub_state >= table->count) return nullptr;
    return &table->rows[sub_state];
}

// 1 when the current row has no handler or the handler declined.
int32_t row_handler(const ModeSeqEvent* event) {
    const ModeStepRow* row = seq_row_of(s_main_state, s_sub_state);
    if (row == nullptr || row->handler == nullptr) return 1;
    return row->handler(event) != 0 ? 1 : 0;
}

int32_t state_app(const ModeSeqEvent* event) { return row_handler(event); }

void mode_ctrl_Transit(uint16_t old_main, uint16_t old_sub, uint16_t new_main, uint16_t new_sub) {
    const ModeStepRow* old_row = seq_row_of(old_main, old_sub);
    if (old_row != nullptr && old_row->exit != nullptr) old_row->exit();
    const ModeStepRow* new_row = seq_row_of(new_main, new_sub);
    if (new_row != nullptr && new_row->entry != nullptr) new_row->entry();
}

// ---- common handling ----------------------------------------------------------------------------------

constexpr uint16_t kEvntConnectAnswer = 0x7009;
constexpr uint16_t kEvntConnectKind = 0x700A;
constexpr uint16_t kEvntJack = 0x3000;


void connection_kind(uint32_t kind) {
    switch (kind) {
        case 0: mode_ctrl_ConnState = 7; break;
        case 1: mode_ctrl_ConnState = 8; break;
        case 3: mode_ctrl_ConnState = 9; break;
        case 4: mode_ctrl_ConnState = 10; break;
        case 6: mode_ctrl_ConnState = 11; break;
        case 7: mode_ctrl_ConnState = MODE_CONN_STOP_NEEDED; break;
        case 10:
        case 11: s_last_connection_sub = static_cast<uint8_t>(kind); break;
        default: break;
    }
    const uint8_t answer = static_cast<uint8_t>(kind);
    mode_ctrl_SendEvnt(kEvntConnectAnswer, &answer, 1);
}

void service_status(uint32_t status) {
    if (mode_ctrl_VarselGetSMode() != 0) {
        if (status != 0) {
            mode_ctrl_VarselOn();
            mode_ctrl_ConnState = MODE_CONN_VARSEL;
        } else {
            mode_ctrl_VarselOff();
            mode_ctrl_ConnState = MODE_CONN_NONE;
        }
        return;
    }
    if (status != 0) {
        const uint8_t kind = 7;
        mode_ctrl_SendEvnt(kEvntConnectKind, &kind, 1);
    } else {
        const uint8_t jack[2] = {0, 0};
        mode_ctrl_SendEvnt(kEvntJack, jack, sizeof jack);
    }
}

void mode_ctrl_CommonEvent(const ModeSeqEvent* event) {
    switch (event->code) {
        case MODE_EVT_CONNECTION_KIND: connection_kind(event->val1); break;
        case MODE_EVT_SERVICE_STATUS: service_status(event->val1); break;
        case MODE_EVT_EVNT_7004:
            if (!mode_ctrl_IsModeSwitching() && (s_last_mode_sw == 2 || s_last_mode_sw == 18)) mode_ctrl_ReqModeSw(2, 0);
            break;
        case MODE_EVT_EVNT_7057:
            if (mode_ctrl_IsVarselReadyReq() == 0) {
                mode_ctrl_RegistVarselStatus();
                mode_ctrl_SetVarselReadyReq(1);
            }
            if (mode_ctrl_VarselGetSMode() == 0) mode_ctrl_UsbServiceStart();
            break;
        case MODE_EVT_BATTERY: {
            const uint32_t v[5] = {event->val1, event->val2, event->val3, event->val4, event->val5};
            for (int i = 0; i < 5; ++i) mode_ctrl_BattStatus[i] = static_cast<uint8_t>(v[i]);
            break;
        }
        case MODE_EVT_POWER_SOURCE: mode_ctrl_PowerSource = static_cast<uint8_t>(event->val1); break;
        default: break;
    }
}

// ---- list hand-over -------------------------------------------------------------------------------------

constexpr uint32_t kListBlockMark = 0x2000;
constexpr uint32_t kListEntries = 128;
constexpr uint32_t kListKind2At = 0x204;
constexpr uint32_t kListKind1At = 0x604;
constexpr uint32_t kListKind0At = 0xA04;
constexpr uint32_t kListBlockSize = kListKind0At + 4 * kListEntries;

void list_done(const void*) { mode_ctrl_Post(MODE_MSG_CLASS_LIST, 1); }

void hand_over(uint8_t* area, uint32_t count, uint8_t kind) {
    FileCtrlCacheMemoryReq request{area, static_cast<uint8_t>(count), kind, list_done};
    uint32_t id = 0;
    FILE_CTRL_AddCacheMemory(&request, &id);
}

uint32_t entry(const uint8_t* block, uint32_t at, uint32_t i) { return ByteOrder_ReadLE32(block + at + 4 * i); }

void mode_ctrl_HandOverLists(uintptr_t address) {
    if (address == 0) return;
    // The block comes from the companion processor's memory information: it must lie wholly
    // in one configuration area before a byte of it is read.
    auto* block = reinterpret_cast<uint8_t*>(address);
    int32_t area = CMN_GetConfIdByLogical(address);
    if (area < 0 || !CMN_ConfRangeValid(area, address, kListBlockSize)) return;
    const auto own = static_cast<uint32_t>(address);  // logical addresses lie below 4 GiB
    if (entry(block, 0, 0) != kListBlockMark) {
        std::memcpy(block + kListKind1At, &own, sizeof own);
        hand_over(block + kListKind1At, 1, 1);
        return;
    }
    for (uint32_t at : {kListKind2At, kListKind0At}) {
        uint32_t count = 0;
        while (count < kListEntries && entry(block, at, count) != 0) ++count;
        if (count != 0) hand_over(block + at, count, at == kListKind2At ? 2 : 0);
    }
    uint32_t count = kListEntries;
    for (uint32_t i = 0; i < kListEntries; ++i) {
        if (entry(block, kListKind1At, i) == 0) {
            std::memcpy(block + kListKind1At + 4 * i, &own, sizeof own);
            count = i + 1;
            break;
        }
    }
    hand_over(block + kListKind1At, count, 1);
}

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
        case MODE_OP_APP_CHANGE: {
            s_app_change_cb = callback_of(message);  // a new request replaces an unanswered one
            bool preoff = message->payload[0] == MODE_APP_PREOFF;
            s_preoff_off_factor = preoff ? message->payload[1] : 1;
            s_preoff_shut_seconds = preoff ? message->payload[2] : 0;
            mode_ctrl_EnterWarn(MODE_SECT_APP_CHANGE);
            break;
        }
        case MODE_OP_USB_STOP: s_usb_stop_cb = callback_of(message); break;
        case MODE_OP_MODE_SW_COMP:
        case MODE_OP_MODE_SW_CANCEL_COMP: s_last_mode_sw = message->payload[0]; break;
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
    mode_ctrl_InitPreOff();
    mode_ctrl_ReqTarget = 0;
    mode_ctrl_ConnState = MODE_CONN_NONE;
    mode_ctrl_UsbServiceFlag = 0;
    mode_ctrl_FirstModeSwFlag = 0;
    clear_slot(&s_app_slot);
    clear_slot(&s_usb_slot);
    clear_slot(&s_replay_a);
    clear_slot(&s_replay_b);
    clear_slot(&s_usb_restart_slot);
    mode_ctrl_ResetSections();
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
    display_ctrl_NotifySeqState(s_main_state, s_sub_state);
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

int32_t mode_ctrl_SeqMsg(const ModeMsg* message) {
    if (message == nullptr) return 1;
    ModeSeqEvent event;
    mode_ctrl_MsgToEvent(message, &event);
    if (event.code == MODE_EVT_NONE) return 0;  // operation outside the table: dropped
    mode_ctrl_Dispatch(&event);
    // Both replay slots are read before either is dispatched: a parked USB stop request is
    // served before a parked application change. A replayed request may release another
    // parked one (a USB stop served in a steady step frees the change parked beside it); that
    // one is replayed in a further pass rather than left until some later message. Each pass
    // takes its events out of the slots, so the passes end.
    for (int32_t pass = 0; pass < 4 && (slot_full(s_replay_b) || slot_full(s_replay_a)); ++pass) {
        ModeSeqEvent b = s_replay_b;
        ModeSeqEvent a = s_replay_a;
        if (slot_full(b)) {
            clear_slot(&s_replay_b);
            mode_ctrl_Dispatch(&b);
        }
        if (slot_full(a)) {
            clear_slot(&s_replay_a);
            mode_ctrl_Dispatch(&a);
        }
    }
    return 0;
}

int32_t mode_ctrl_ListMsg(const ModeMsg* message) {
    if (message == nullptr) return 1;
    if (message->operation == 0) {
        uint32_t word = 0;
        std::memcpy(&word, message->payload, sizeof word);
        mode_ctrl_HandOverLists(word);
    }
    return 0;
}

// ---- slots --------------------------------------------------------------------------------------------

int32_t mode_ctrl_Park(const ModeSeqEvent* event) {
    if (event == nullptr) return 1;
    if (event->code == MODE_EVT_APP_CHANGE_REQ) {
        s_app_slot = *event;
        if (event->val1 == MODE_APP_PREOFF) mode_ctrl_OfferErrFactor(static_cast<uint8_t>(event->val2));
        return 0;
    }
    if (event->code == MODE_EVT_USB_STOP_REQ) {
        s_usb_slot = *event;
        return 0;
    }
    return 1;
}

bool mode_ctrl_HasParkedApp() { return slot_full(s_app_slot); }
bool mode_ctrl_HasParkedUsb() { return slot_full(s_usb_slot); }

int32_t mode_ctrl_ReleaseParked(uint8_t application, uint8_t result) {
    if (slot_full(s_usb_slot)) {
        s_replay_b = s_usb_slot;
        clear_slot(&s_usb_slot);
        if (!slot_full(s_app_slot)) mode_ctrl_NotifyAppChanged(application, result);
        mode_ctrl_ReqTarget = 0;
        return 1;
    }
    if (slot_full(s_app_slot)) {
        // The requested target and its callback stay for the replayed request.
        s_replay_a = s_app_slot;
        clear_slot(&s_app_slot);
        return 2;
    }
    mode_ctrl_NotifyAppChanged(application, result);
    mode_ctrl_ReqTarget = 0;
    return 0;
}

bool mode_ctrl_ReplayParkedApp() {
    if (!slot_full(s_app_slot)) return false;
    s_replay_a = s_app_slot;
    clear_slot(&s_app_slot);
    return true;
}

void mode_ctrl_ClearUsbRestartSlot() { clear_slot(&s_usb_restart_slot); }
void mode_ctrl_StoreUsbRestartSlot(const ModeSeqEvent* event) {
    if (event != nullptr) s_usb_restart_slot = *event;
}
bool mode_ctrl_TakeUsbRestartSlot() {
    if (!slot_full(s_usb_restart_slot)) return false;
    clear_slot(&s_usb_restart_slot);
    return true;
}

// ---- answers -------------------------------------------------------------------------------------------

void mode_ctrl_NotifyAppChanged(uint8_t application, uint8_t result) {
    CMN_SchedClockMark("App Changed");
    if (s_app_change_cb == nullptr) return;
    ModeCtrlCallback cb = s_app_change_cb;
    s_app_change_cb = nullptr;
    uint8_t record[3] = {0, application, result};
    cb(record);
    mode_ctrl_LeaveWarn(MODE_SECT_APP_CHANGE);
}

void mode_ctrl_NotifyUsbStop(uint8_t application, uint8_t result) {
    if (s_usb_stop_cb == nullptr) return;
    ModeCtrlCallback cb = s_usb_stop_cb;
    s_usb_stop_cb = nullptr;
    uint8_t record[3] = {2, application, result};
    cb(record);
}

// ---- mode switch ---------------------------------------------------------------------------------------

int32_t mode_ctrl_ReqModeSw(uint8_t kind, uint8_t value) {
    ExtifModeReq request{};
    request.callback = mode_ctrl_CbModeSwComp;
    switch (kind) {
        case 2: case 6: case 9: case 10: case 18: case 19: break;
        case 1:
            request.body[2] = mode_ctrl_GetOffFactorCA();
            request.body[3] = mode_ctrl_GetShutOffParam();
            break;
        case 16:
            request.body[1] = value != 0 ? 1 : 0;
            request.body[2] = mode_ctrl_GetOffFactorCA();
            break;
        default: kind = 17; break;
    }
    request.body[0] = kind;
    CMN_SchedClockMark("MODE_SW Req.");
    int32_t rc = EXTIF_MODE_SwitchAvMode(&request);
    mode_ctrl_EnterCrit(MODE_SECT_APP_CHANGE);
    return rc == 0 ? 0 : 1;
}

int32_t mode_ctrl_CbModeSwComp(void* data, uint8_t*, uint32_t) {
    CMN_SchedClockMark("MODE_SW Comp.");
    if (data == nullptr) return 1;
    const auto* cmp = static_cast<const ExtifSwitchModeCmp*>(data);
    uint8_t payload[2] = {cmp->mode, 0};
    switch (cmp->mode) {
        case 1: case 2: case 6: case 9: case 10: case 18: case 19:
            return mode_ctrl_Post(MODE_MSG_CLASS_MODE, MODE_OP_MODE_SW_COMP, payload, 2);
        case 16:
            payload[1] = cmp->update_defect_info == 1 ? 1 : 0;
            return mode_ctrl_Post(MODE_MSG_CLASS_MODE, MODE_OP_MODE_SW_COMP, payload, 2);
        case 17: return mode_ctrl_Post(MODE_MSG_CLASS_MODE, MODE_OP_MODE_SW_CANCEL_COMP, payload, 1);
        default: return 1;
    }
}

bool mode_ctrl_IsModeSwitching() {
    uint16_t m = s_main_state;
    uint16_t s = s_sub_state;
    switch (m) {
        case 2: case 3: case 8: case 9: case 10: case 11: case 12: case 13: case 15: case 16: case 17: return s == 1;
        case 6: return s == 3 || s == 4;
        case 7: return s == 3;
        default: return false;
    }
}

bool mode_ctrl_IsMovieMode() {
    if (mode_ctrl_IsModeSwitching()) return s_main_state == MODE_MAIN_MOVIE_REC || s_main_state == MODE_MAIN_MOVIE_PLAY;
    return s_last_mode_sw == 9 || s_last_mode_sw == 10;
}

int32_t mode_ctrl_GetLastModeSw(uint8_t* kind) {
    if (kind == nullptr) return 1;
    *kind = s_last_mode_sw;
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
