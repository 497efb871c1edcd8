#include "app/ui/dlg.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/sys/sys_info.h"

namespace {

constexpr uint16_t kLogLocationRlook = 32;
constexpr int32_t kStartFactorNoBootKeys = 2;
constexpr uint32_t kBootKeyA = 3;   // remembered as bit 1
constexpr uint32_t kBootKeyB = 33;  // remembered as bit 2
constexpr uint16_t kIdleDialogA = 267;
constexpr uint16_t kIdleDialogB = 523;
constexpr DlgPending kPendingReset = {-1, 3, 8};

// The layer's state, owned by the application task; the layer state and busy words are
// also read from the notification entry's thread.
struct Layer {
    std::atomic<uint32_t> layer_state{0};
    std::atomic<uint32_t> busy{0};
    uint32_t request_state = 0;
    uint32_t result_word = 0;
    uint32_t disp_factor = 0;
    uint32_t rlook = 0;
    uint8_t boot_keys = 0;
    uint8_t timer_sequence = 0;
    uint32_t last_erase_type = 0;
    DlgRequest current{DLG_REQ_DRAW, 0, DLG_ID_NONE, 0, 0, {}};
    DlgPending pending = kPendingReset;
    QvEngineContext* context = nullptr;
};

Layer s_layer;

// Makes a new current request of `kind`; the caller fills the contents.
DlgRequest& begin_request(uint16_t kind, uint16_t dialog_id, uint32_t value) {
    DlgRequest& r = s_layer.current;
    r = DlgRequest{kind, CMN_GetTid(), dialog_id, 0, value, {}};
    return r;
}

// The dialog scenes that draw a request come with the dialog system; until then taking the
// request is all there is to do.
int32_t draw(uint16_t kind, uint16_t dialog_id, uint32_t value, const void* contents, size_t size) {
    if (dialog_id == DLG_ID_NONE) return 1;
    DlgRequest& r = begin_request(kind, dialog_id, value);
    if (contents != nullptr) std::memcpy(r.contents.bytes, contents, size);
    return 0;
}

// A request whose contents are one record; refused when the record is missing.
template <typename Record>
int32_t draw_record(uint16_t kind, uint16_t dialog_id, const Record* record) {
    static_assert(sizeof(Record) <= sizeof(DlgRequest{}.contents), "the record fits the request");
    if (record == nullptr) return 1;
    return draw(kind, dialog_id, 0, record, sizeof *record);
}

// The dialog's state handlers run through the application's state dispatcher (dialog
// module table, application type 6, no common table) once that table exists; until then
// no handler is found, which the dispatcher reports as 1.
int32_t run_dialog_handlers(void*, QvEngineContext*, int32_t, const QvEvent*, void*) { return 1; }

}  // namespace

// ---- draw and erase ------------------------------------------------------------------------------

int32_t dlg_DrawRequest(uint16_t dialog_id, uint32_t value) { return draw(DLG_REQ_DRAW, dialog_id, value, nullptr, 0); }

int32_t dlg_DrawReq_OneDell(uint32_t value) { return draw(DLG_REQ_ONE_DELL, DLG_ID_ONE_DELL, value, nullptr, 0); }

int32_t dlg_DrawReq_ProgBar(uint16_t dialog_id, uint32_t percent) {
    if (percent > DLG_PERCENT_MAX) return 1;
    return draw(DLG_REQ_PROG_BAR, dialog_id, percent, nullptr, 0);
}

int32_t dlg_DrawReq_Folder(uint16_t dialog_id, const DlgFolder* folder) {
    return draw_record(DLG_REQ_FOLDER, dialog_id, folder);
}

int32_t dlg_DrawReq_specifiedDate(uint16_t dialog_id, const DlgDate* date) {
    return draw_record(DLG_REQ_SPECIFIED_DATE, dialog_id, date);
}

int32_t dlg_DrawReq_MediaRemain(uint16_t dialog_id, const uint16_t counts[2]) {
    if (counts == nullptr) return 1;
    return draw(DLG_REQ_MEDIA_REMAIN, dialog_id, 0, counts, 2 * sizeof counts[0]);
}

int32_t dlg_DrawReq_SelectVal(uint16_t dialog_id, uint32_t value) {
    return draw(DLG_REQ_SELECT_VAL, dialog_id, value, nullptr, 0);
}

int32_t dlg_DrawReq_Time(const SysRtcDateTime* date_time) { return draw_record(DLG_REQ_TIME, DLG_ID_TIME, date_time); }

int32_t dlg_DrawReq_Version(uint16_t dialog_id, const DlgVersion* version) {
    return draw_record(DLG_REQ_VERSION, dialog_id, version);
}

int32_t dlg_DrawReq_timeSec(uint16_t dialog_id, const DlgTimeSec* time) {
    return draw_record(DLG_REQ_TIME_SEC, dialog_id, time);
}

int32_t dlg_DrawReq_Debug(const char* text) {
    if (text == nullptr) return 1;
    char kept[DLG_DEBUG_TEXT_MAX + 1] = {};
    std::strncpy(kept, text, DLG_DEBUG_TEXT_MAX);
    return draw(DLG_REQ_DEBUG, 0, 0, kept, sizeof kept);
}

int32_t dlg_DrawReq_FnGuide(uint16_t guide_id) { return draw(DLG_REQ_FN_GUIDE, guide_id, 0, nullptr, 0); }
int32_t dlg_DrawReq_FnGuideEx(uint16_t guide_id) { return draw(DLG_REQ_FN_GUIDE_EX, guide_id, 0, nullptr, 0); }
int32_t dlg_DrawReq_InvGuide(uint16_t dialog_id) { return draw(DLG_REQ_INV_GUIDE, dialog_id, 0, nullptr, 0); }

int32_t dlg_EraseRequest(uint32_t erase_type) {
    if (erase_type < DLG_ERASE_TYPE_FIRST || erase_type > DLG_ERASE_TYPE_LAST) return 1;
    // Removing the dialog scenes of the type and posting the redraw come with the dialog system.
    s_layer.last_erase_type = erase_type;
    return 0;
}

int32_t dlg_EraseGuide() { return dlg_EraseRequest(DLG_ERASE_TYPE_GUIDE); }
uint32_t dlg_GetLastEraseType() { return s_layer.last_erase_type; }

void dlg_ResetPending() { s_layer.pending = kPendingReset; }
const DlgPending* dlg_GetPending() { return &s_layer.pending; }

int32_t dlg_EraseType10IfIdle() {
    uint16_t id = s_layer.current.dialog_id;
    if (s_layer.request_state == 0 && (id == kIdleDialogA || id == kIdleDialogB)) dlg_EraseRequest(DLG_ERASE_TYPE_IDLE);
    return 0;
}

// ---- state words -----------------------------------------------------------------------------------

uint32_t dlg_GetLayerState() { return s_layer.layer_state.load(); }
uint32_t dlg_IsBusy() { return s_layer.busy.load(); }
const DlgRequest* dlg_GetCurrentRequest() { return &s_layer.current; }
void dlg_SetLayerState(uint32_t state) { s_layer.layer_state.store(state); }
void dlg_SetBusy(uint32_t busy) { s_layer.busy.store(busy); }
void dlg_SetRequestState(uint32_t state) { s_layer.request_state = state; }
uint32_t dlg_GetRequestState() { return s_layer.request_state; }
void dlg_SetResultWord(uint32_t result) { s_layer.result_word = result; }
void dlg_SetTimerSequence(uint8_t sequence) { s_layer.timer_sequence = sequence; }

uint32_t dlg_SetDispFactor(uint32_t bits, uint32_t off) {
    if (off == 0) s_layer.disp_factor |= bits;
    else s_layer.disp_factor &= ~bits;
    return s_layer.disp_factor;
}

uint32_t dlg_GetDispFactor() { return s_layer.disp_factor; }

int32_t dlg_Setrlook(uint32_t flags, uint32_t off) {
    if ((flags & DLG_FACTOR_RLOOK) == 0 || off > 1) return 0;
    // Setting the application's release-lock factor 8 itself comes with the application's
    // status block; the dialog layer keeps what it asked for.
    s_layer.rlook = off == 0 ? 1 : 0;
    APP_LogInf(APP_LOG_MODULE_DLG, kLogLocationRlook, flags, off,
               off == 0 ? "dlg_Setrlook DLG_FACTOR_ON = " : "dlg_Setrlook DLG_FACTOR_OFF = ");
    return 0;
}

uint32_t dlg_GetRlook() { return s_layer.rlook; }

void dlg_BootKeyMemory(uint32_t key) {
    if (SYS_GetStartFactor() == kStartFactorNoBootKeys) return;
    if (key == kBootKeyA) s_layer.boot_keys |= 0x02;
    else if (key == kBootKeyB) s_layer.boot_keys |= 0x04;
}

uint8_t dlg_GetBootKeyMemory() { return s_layer.boot_keys; }

void dlg_PrintCurrent() {
    std::printf("dlg_id:%d\n", static_cast<int>(s_layer.current.dialog_id));
    std::printf("request from:%d\n", static_cast<int>(s_layer.current.requester));
}

// ---- events --------------------------------------------------------------------------------------

void dlg_SetContext(QvEngineContext* context) { s_layer.context = context; }

int32_t dlg_TimerEvent(const DlgTimerEventMsg* event) {
    if (event == nullptr || s_layer.context == nullptr) return 1;
    uint32_t scene_event;
    if (event->event_id == DLG_APP_EVENT_TIMER_A) scene_event = DLG_SCENE_EVENT_TIMER_A;
    else if (event->event_id == DLG_APP_EVENT_TIMER_B) scene_event = DLG_SCENE_EVENT_TIMER_B;
    else return 1;
    if (event->sequence != s_layer.timer_sequence) return 1;  // a timer of a dialog that is gone
    return QvEngineContext_PostEvent(s_layer.context, scene_event) == QV_OK ? 0 : 1;
}

int32_t evth_DlgListener(void* user, QvEngineContext* context, int32_t count, const QvEvent* event, void* user2) {
    if (s_layer.layer_state.load() != DLG_LAYER_TAKES_EVENTS) return 2;
    if (run_dialog_handlers(user, context, count, event, user2) != 0) return 2;
    return static_cast<int32_t>(s_layer.result_word);
}

int32_t view_Dlg(void*) { return 0; }
