// Dialog requests and display factors: the request builders, the factor slots and their
// priority walk, the erase types, the hide judgement, the capture phase, the
// display-adjustment notice and the hand-over of requests made in other tasks.
#include "app/ui/dlg.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/sys/sys_info.h"
#include "app/ui/dlg_internal.h"
#include "app/ui/draw_osd.h"

namespace {

constexpr uint16_t kLocReq = 10;
constexpr uint16_t kLocRlook = 32;
constexpr uint16_t kLocHide = 40;
constexpr int32_t kStartFactorNoBootKeys = 2;
constexpr uint32_t kBootKeyA = 3;   // remembered as bit 1
constexpr uint32_t kBootKeyB = 33;  // remembered as bit 2
constexpr uint32_t kSceneProgressDone = 4144;
constexpr uint16_t kDialogPowerOff = 3587;
constexpr uint32_t kMountKeepsCardErr = 0x01;  // mount flag: a card error stays on erase
constexpr uint32_t kFlagCardError = 0x02;
// Both progress types post kSceneProgressDone when a waiting request reaches DLG_PERCENT_MAX. Type
// 9 alone gives way to a shown power-off dialog and reaches its slot only after it has won the
// priority test; type 10 is stored at once like other dialogs.
constexpr uint32_t kProgressType = 9;
constexpr uint32_t kProgressTypeSk = 10;

// The one state object behind the functions here. Requests lie in slots, one per factor group, and
// the factor word says which slots count. The lowest set bit has the highest priority, so erasing
// a factor lets the next waiting request come up from its slot.
DlgModule s_dlg;

void info(const char* text, uint32_t value = 0) { APP_LogInf(kDlgLog, kLocReq, 0, value, text); }

// ---- requests of other tasks -------------------------------------------------------------------

enum ForwardOp : uint8_t { kForwardRequest = 0, kForwardErase = 1, kForwardDrawRequest = 2 };
// Travels as raw bytes: dlg_TakeForwardedRequest copies it back with memcpy, so it must stay
// trivially copyable. The text is carried inside, because a pointer to the caller's text could be
// stale by the time the application task reads it.
struct Forward {
    uint8_t op;
    uint8_t redraw;
    uint8_t has_text;
    uint8_t reserved;
    uint32_t value;  // erase type, or the `from` of dlg_DrawRequest
    DlgReqData request;
    char text[DLG_DEBUG_TEXT_MAX + 4];
};
static_assert(sizeof(Forward) <= APP_PAYLOAD_SIZE, "a forwarded request fits an application event");

// A request of a task of the task table other than the application's goes to the
// application task; unregistered threads (tests) and the application task run it here.
bool in_other_task() {
    uint8_t tid = CMN_GetTid();
    if (tid == 0) return false;
    const CmnTaskRow* row = CMN_TaskRow(tid);
    // A task id without a table row counts as not foreign, so its request runs directly in the
    // calling thread.
    return row != nullptr && row->mbfid != APP_MBF;
}

// A 0 means only that the request was queued; the result of running it later does not come back to
// the caller. When the post fails the request is dropped and logged with its dialog id, which is 0
// for an erase because that builder leaves the request zeroed.
int32_t forward_request(const Forward& f) {
    // No waiting: a server's completion or the timer task must not stall on a full mailbox.
    if (app_PostEventNoWait(APP_SRC_APP, DLG_APP_EVENT_REQUEST, &f, sizeof f) != 0) {
        APP_LogErr(kDlgLog, kLocReq, 16, f.request.dlg_id);
        return 1;
    }
    return 0;
}

// The request a builder made: the text goes into the module's buffer the payload points at.
int32_t send_built(DlgReqData* r, const char* text, size_t length) {
    // The check comes before the module buffers are touched, so a foreign task writes only its own
    // Forward. The application task then calls this function again with the carried text and takes
    // the local branch below.
    if (in_other_task()) {
        Forward f{};
        f.op = kForwardRequest;
        f.request = *r;
        if (text != nullptr) {
            f.has_text = 1;
            // Longer text is cut to one byte less than the field; since f starts zeroed, the copy
            // is terminated in either case.
            std::memcpy(f.text, text, length < sizeof f.text ? length : sizeof f.text - 1);
        }
        return forward_request(f);
    }
    if (text != nullptr) {
        char* buffer = r->dlg_id == DLG_ID_DEBUG ? s_dlg.debug_text : s_dlg.folder_name;
        size_t room = r->dlg_id == DLG_ID_DEBUG ? DLG_DEBUG_TEXT_MAX : DLG_FOLDER_NAME_SIZE;
        // Clearing room + 1 bytes removes the tail of a longer earlier text and leaves a
        // terminator even when the new text fills all of room. Both buffers must therefore hold
        // one byte more than their limit.
        std::memset(buffer, 0, room + 1);
        std::memcpy(buffer, text, length < room ? length : room);
        // Folder requests get the buffer's address in their payload. For a debug request the text
        // is only placed in debug_text and the payload stays as the builder left it.
        if (r->dlg_id != DLG_ID_DEBUG) dlg_PutText(r, buffer);
    }
    return dlg_SendReq(r, 0);
}

DlgReqData make(uint32_t kind, uint16_t id) {
    DlgReqData r{};
    r.kind = kind;
    r.dlg_id = id;
    return r;
}

void put_date(DlgReqData* r, uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second) {
    // Fills bytes 8 to 14. Byte 15 is left to the caller, which writes there the form that tells
    // how the date is to be read.
    dlg_Put16(r, 8, year);
    dlg_Put8(r, 10, month);
    dlg_Put8(r, 11, day);
    dlg_Put8(r, 12, hour);
    dlg_Put8(r, 13, minute);
    dlg_Put8(r, 14, second);
}

// ---- erase types ---------------------------------------------------------------------------------

// carderr and the application's card-error flag go off only while the mount does not keep them.
void erase_card_error() {
    // Leaving here keeps the factor bit and the application's flag in step: either both go off or
    // both stay.
    if ((APP_GetMountFlags() & kMountKeepsCardErr) != 0) return;
    dlg_SwitchFactor(DLG_FACTOR_CARDERR, 1);
    APP_SetMountFlags(kFlagCardError, 0);
}

// Takes bits out of the factor word and leaves the slots as they are. Types not listed change
// nothing. Type 13 drops the card error whatever the mount flag says, while type 8 respects the
// flag.
void erase_factors(uint32_t type) {
    switch (type) {
        case 1: dlg_SwitchFactor(DLG_FACTOR_NORMAL | DLG_FACTOR_FNGUIDE | DLG_FACTOR_PRINTNORMAL, 1); break;
        case 2:
            dlg_SwitchFactor(DLG_FACTOR_MEDIAERR | DLG_FACTOR_MEDIAWARNING | DLG_FACTOR_PRINTNORMAL, 1);
            erase_card_error();
            break;
        case 3: dlg_SwitchFactor(DLG_FACTOR_FNGUIDE, 1); break;
        case 4: dlg_SwitchFactor(DLG_FACTOR_INVGUIDE, 1); break;
        case 5: dlg_SwitchFactor(DLG_FACTOR_PRINTERR | DLG_FACTOR_PRINTWARNING | DLG_FACTOR_PRINTNORMAL, 1); break;
        case 6:
            dlg_SwitchFactor(DLG_FACTOR_USB | DLG_FACTOR_PRINTERR | DLG_FACTOR_PRINTWARNING | DLG_FACTOR_PRINTNORMAL, 1);
            break;
        case 7: dlg_SwitchFactor(DLG_FACTOR_RELLOCK, 1); break;
        case 8: erase_card_error(); break;
        case 9: dlg_SwitchFactor(DLG_FACTOR_MEDIAERR, 1); break;
        case 10: dlg_SwitchFactor(DLG_FACTOR_MEDIAWARNING, 1); break;
        case 11:
            // Type 11 switches off the factor alone; unlike types 2 and 8 it does not touch the
            // application's card-error flag.
            if ((APP_GetMountFlags() & kMountKeepsCardErr) == 0) dlg_SwitchFactor(DLG_FACTOR_CARDERR, 1);
            dlg_SwitchFactor(DLG_FACTOR_MEDIAERR | DLG_FACTOR_MEDIAWARNING, 1);
            break;
        case 12:
        case 14: dlg_SwitchFactor(0xFFFFFFFFu, 1); break;
        case 13: dlg_SwitchFactor(DLG_FACTOR_CARDERR, 1); break;
        default: break;
    }
}

// Ids 256, 512 and 768 are left out on purpose of this list's use: dlg_SetsNotice adds them
// itself, and dlg_NoticeOnCurrent handles them under conditions of their own.
bool sets_notice_a(uint16_t id) {
    static const uint16_t kIds[] = {0,   1,   2,   257, 262, 263, 267, 268, 269, 270, 273,  274,  276,  513,  518,
                                    519, 523, 524, 525, 770, 771, 774, 776, 779, 780, 781,  782,  2816, 2817, 2818,
                                    2819, 2821, 3352, 3353, 3354};
    for (uint16_t i : kIds)
        if (i == id) return true;
    return false;
}

// The display-adjustment code of a class 0-7.
uint32_t notice_code(uint32_t klass) {
    static const uint32_t kCodes[8] = {12, 8, 3, 1, 2, 6, 5, 0};
    // Class 2 gives code 3 and class 3 gives code 1. A class of 8 or more gives 0, the same code
    // as class 7, so callers that must draw nothing for class 8 test for it first.
    return klass < 8 ? kCodes[klass] : 0;
}

// DLG_ID_NONE is what the queries test for an empty notice. Class 8 lies just past the code table,
// and dlg_ShowNotice and dlg_NoticeOnDraw skip it.
constexpr DlgNotice kNoNotice{3, DLG_ID_NONE, 8};

}  // namespace

DlgModule& dlg_Module() { return s_dlg; }

void dlg_Init() {
    // The state of a machine before (a host process that holds one after another) goes: the
    // module is made again as at the program's start.
    s_dlg.~DlgModule();
    // The object is rebuilt at the same address, so pointers handed out earlier by the getters
    // still point at the module but see start values. The rebuild is not atomic, so no other
    // thread may be using the module meanwhile.
    new (&s_dlg) DlgModule();
}

// ---- shared helpers ------------------------------------------------------------------------------------

int32_t dlg_Post(uint32_t event) {
    // The current context comes first and the one stored by dlg_SetContext is the fallback. With
    // neither, 1 is returned; callers in this file ignore that, so their state change stands
    // although no scene was told.
    QvEngineContext* context = APP_GetCurrentContext();
    if (context == nullptr) context = s_dlg.context;
    if (context == nullptr) return 1;
    return evth_PostQvtEvent(context, event) == QV_OK ? 0 : 1;
}

// Stores the address itself, not the characters, so the text must outlive the request. Copying by
// bytes avoids relying on the payload being aligned for a pointer.
void dlg_PutText(DlgReqData* r, const char* text) {
    uintptr_t address = reinterpret_cast<uintptr_t>(text);
    std::memcpy(r->payload, &address, sizeof address);
}

const char* dlg_GetText(const DlgReqData* r) {
    uintptr_t address = 0;
    std::memcpy(&address, r->payload, sizeof address);
    // Only the module's own buffers are ever addressed.
    const char* text = reinterpret_cast<const char*>(address);
    // The payload may just as well hold a date, a percentage or zeros. Comparing the value with
    // the two buffer addresses before use turns such contents into a null result instead of a wild
    // pointer.
    if (text != s_dlg.folder_name && text != s_dlg.debug_text) return nullptr;
    return text;
}

// Expects a single factor bit; a mask of several bits matches no case and gives -1. The five error
// factors share one slot, so a newer error request replaces the older one there even while both
// bits are set.
int32_t dlg_SlotOfFactor(uint32_t factor) {
    switch (factor) {
        case DLG_FACTOR_ERR_2818: case DLG_FACTOR_ERR_2817: case DLG_FACTOR_ERR_2816: case DLG_FACTOR_ERR_2:
        case DLG_FACTOR_ERR_0: return DLG_SLOT_ERR;
        case DLG_FACTOR_USB: return DLG_SLOT_USB;
        case DLG_FACTOR_PRINTERR: return DLG_SLOT_PRINTERR;
        case DLG_FACTOR_PRINTWARNING: return DLG_SLOT_PRINTWARNING;
        case DLG_FACTOR_CARDERR: return DLG_SLOT_CARDERR;
        case DLG_FACTOR_RELLOCK: return DLG_SLOT_RELLOCK;
        case DLG_FACTOR_MEDIAERR: return DLG_SLOT_MEDIAERR;
        case DLG_FACTOR_INVGUIDE: return DLG_SLOT_INVGUIDE;
        case DLG_FACTOR_MEDIAWARNING: return DLG_SLOT_MEDIAWARNING;
        case DLG_FACTOR_PRINTNORMAL: return DLG_SLOT_PRINTNORMAL;
        case DLG_FACTOR_NORMAL: return DLG_SLOT_NORMAL;
        case DLG_FACTOR_FNGUIDE: return DLG_SLOT_FNGUIDE;
        default: return -1;
    }
}

const char* dlg_SlotName(uint32_t slot) {
    // The order must follow the DLG_SLOT_ values, since the slot number is the index. The names go
    // into log lines.
    static const char* const kNames[DLG_SLOT_COUNT] = {"normal",       "err",          "rellock",    "usb",
                                                       "carderr",      "mediaerr",     "mediawarning", "printerr",
                                                       "printwarning", "printnormal",  "fnguide",    "invguide"};
    return slot < DLG_SLOT_COUNT ? kNames[slot] : "";
}

void dlg_SwitchFactor(uint32_t bits, uint32_t off) { dlg_SetFactor(bits, off); }

// Keeps the current request and the adjustment notice together; writing s_dlg.current directly
// would leave the notice at the previous request.
void dlg_SetCurrent(const DlgReqData* request) {
    s_dlg.current = *request;
    dlg_NoticeOnCurrent(request);
}

// Walks from bit 0, the highest priority, and returns 0 when the factor may be shown or 1 when it
// must wait. With 0x04 and 0x10 on, testing 0x04 meets its own bit first and gives 0; testing 0x10
// meets 0x04 in the word and gives 1.
int32_t dlg_PriorityTest(uint32_t factor) {
    uint32_t word = s_dlg.factor;
    for (int bit = 0; bit < 32; ++bit) {
        uint32_t b = 1u << bit;
        // This test has to precede the one on the word. dlg_SendReq switches the factor on before
        // calling, so with the order reversed a request would find its own bit in the word and
        // wait for itself.
        if ((factor & b) != 0) {
            // The new dialog outranks everything shown (or has the same priority): cursors
            // start afresh.
            s_dlg.cursor.draw_mode = 0;
            s_dlg.dial_cursor.draw_mode = 0;
            return 0;
        }
        if ((word & b) != 0) return 1;
    }
    return 0;
}

// ---- the central entry ---------------------------------------------------------------------------------

int32_t dlg_SendReq(const DlgReqData* request, int32_t redraw) {
    if (request == nullptr) return 1;
    if (in_other_task()) {
        Forward f{};
        f.op = kForwardRequest;
        f.redraw = static_cast<uint8_t>(redraw != 0 ? 1 : 0);
        f.request = *request;
        return forward_request(f);
    }
    info("pstDlgReqData->kind", request->kind);
    info("pstDlgReqData->dlg_id", request->dlg_id);
    uint32_t factor = 0;
    int32_t result = 0;
    switch (request->kind) {
        case DLGKIND_FNGUIDE:
        case DLGKIND_INVGUIDE: {
            bool known = request->kind == DLGKIND_FNGUIDE ? dlg_GetGuideRow(request->dlg_id) != nullptr
                                                          : dlg_GetConvRow(request->dlg_id) != nullptr;
            // Unknown ids are refused before anything is stored, so a bad guide cannot leave a
            // factor on without a usable slot.
            if (!known) {
                info("dlg_SendReq unknown guide id", request->dlg_id);
                return 1;
            }
            uint32_t slot = request->kind == DLGKIND_FNGUIDE ? DLG_SLOT_FNGUIDE : DLG_SLOT_INVGUIDE;
            // Stored before the priority test, so that a guide that has to wait can still be found
            // by a later walk in evth_dlg_JudgeHide.
            s_dlg.slots.slot[slot] = *request;
            factor = request->kind == DLGKIND_FNGUIDE ? DLG_FACTOR_FNGUIDE : DLG_FACTOR_INVGUIDE;
            dlg_SwitchFactor(factor, 0);
            result = dlg_PriorityTest(factor);
            break;
        }
        case DLGKIND_DIALOG: {
            const DlgConvRow* row = dlg_GetConvRow(request->dlg_id);
            if (row == nullptr) {
                // The table has no row for the id: nothing is stored, nothing is shown.
                info("dlg_SendReq unknown dlg_id", request->dlg_id);
                return 1;
            }
            factor = row->factor;
            int32_t slot = dlg_SlotOfFactor(factor);
            if (slot < 0) return 1;
            // Progress of type 9 is held back here, because a request that loses the priority test
            // or meets the power-off dialog must not replace the slot's contents.
            if (row->type != kProgressType) s_dlg.slots.slot[slot] = *request;
            // During a capture, media errors and warnings are parked and the call returns before
            // their factor goes on, so no walk can bring them up early. Ids 267 and 523 are copied
            // to the capture slots too but carry on through the normal path.
            if (APP_GetCaptHideFlag() == 1) {
                if (request->dlg_id == 267 || request->dlg_id == 523) {
                    s_dlg.capt_slots.slot[slot] = *request;
                } else if (factor == DLG_FACTOR_MEDIAERR || factor == DLG_FACTOR_MEDIAWARNING) {
                    // Shown when the capture ends.
                    s_dlg.capt_pending |= factor;
                    s_dlg.capt_slots.slot[slot] = *request;
                    return 0;
                }
            }
            dlg_SwitchFactor(factor, 0);
            result = dlg_PriorityTest(factor);
            uint8_t progress = dlg_Get8(request, 8);
            bool progress_type = row->type == kProgressType || row->type == kProgressTypeSk;
            // A bar hidden behind a higher dialog still has to report its end. Byte 8 is where
            // dlg_DrawReq_ProgBar puts the percentage, so a waiting request at DLG_PERCENT_MAX
            // posts the event although it is not drawn.
            if (result == 1 && progress_type && progress == DLG_PERCENT_MAX) dlg_Post(kSceneProgressDone);
            if (result == 0 && row->type == kProgressType) {
                // A shown power-off dialog is not overwritten by progress even when the factor
                // walk would allow it. The completion is still posted, and setting result to 1
                // makes the request end as a waiting one.
                if (s_dlg.shown.dlg_id == kDialogPowerOff) {
                    if (progress == DLG_PERCENT_MAX) dlg_Post(kSceneProgressDone);
                    result = 1;
                } else {
                    s_dlg.slots.slot[slot] = *request;
                }
            }
            break;
        }
        default: return 0;
    }
    if (result == 1) return 0;  // the request waits in its slot
    info("dlg_SendReq OverWrite OK!!");
    // A repeat of the dialog already on screen, such as a bar going from 10 to 11 percent, is
    // drawn again without another beep. Function guides and redraws after a capture are silent as
    // well.
    bool same_shown = s_dlg.shown.dlg_id == request->dlg_id && s_dlg.factor != 0;
    dlg_SetCurrent(request);
    // Current request and layer state are set before the draw event is posted, so whoever handles
    // the event finds them ready.
    s_dlg.state.store(DLG_LAYER_TAKES_EVENTS);
    if (request->kind != DLGKIND_FNGUIDE && redraw == 0 && !same_shown) APP_DlgBeep(request->dlg_id);
    dlg_Post(kDlgSceneDrawRequest);
    return 0;
}

// ---- builders -------------------------------------------------------------------------------------------

int32_t dlg_DrawRequest(uint16_t dialog_id, uint32_t from) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawRequest");
    // Uses its own operation so that `from` survives the hand-over. The id and origin are recorded
    // only when the application task runs the call again, and the other builders do not update
    // them.
    if (in_other_task()) {
        Forward f{};
        f.op = kForwardDrawRequest;
        f.value = from;
        f.request = make(DLGKIND_DIALOG, dialog_id);
        return forward_request(f);
    }
    s_dlg.last_id = dialog_id;
    s_dlg.last_from = from;
    DlgReqData r = make(DLGKIND_DIALOG, dialog_id);
    return dlg_SendReq(&r, 0);
}

int32_t dlg_DrawReq_OneDell(uint32_t value) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_OneDell");
    DlgReqData r = make(DLGKIND_DIALOG, DLG_ID_ONE_DELL);
    dlg_Put32(&r, 8, value);
    return send_built(&r, nullptr, 0);
}

int32_t dlg_DrawReq_ProgBar(uint16_t dialog_id, uint32_t percent) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_ProgBar");
    // Refuses values above DLG_PERCENT_MAX before narrowing to a byte, since a larger number could
    // wrap into a plausible percentage: 256 would become 0.
    if (percent > DLG_PERCENT_MAX) return 1;
    DlgReqData r = make(DLGKIND_DIALOG, dialog_id);
    dlg_Put8(&r, 8, static_cast<uint8_t>(percent));
    return send_built(&r, nullptr, 0);
}

int32_t dlg_DrawReq_Folder(uint16_t dialog_id, const DlgFolder* folder) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_Folder");
    if (folder == nullptr) return 1;
    DlgReqData r = make(DLGKIND_DIALOG, dialog_id);
    // The length is bounded by the array, so a name that fills it without a terminator is still
    // read correctly.
    return send_built(&r, folder->name, strnlen(folder->name, sizeof folder->name));
}

int32_t dlg_DrawReq_FolderName(uint16_t dialog_id, const char* name16) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_Folder");
    if (name16 == nullptr) return 1;
    DlgReqData r = make(DLGKIND_DIALOG, dialog_id);
    return send_built(&r, name16, strnlen(name16, DLG_FOLDER_NAME_SIZE));
}

int32_t dlg_DrawReq_specifiedDate(uint16_t dialog_id, const DlgDate* date) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_specifiedDate");
    if (date == nullptr) return 1;
    DlgReqData r = make(DLGKIND_DIALOG, dialog_id);
    put_date(&r, date->year, date->month, date->day, 0, 0, 0);
    // The time fields are zero here and mean nothing; the form in byte 15 marks the request as a
    // date alone. dlg_DrawReq_timeSec fills the same bytes and marks them as a time alone.
    dlg_Put8(&r, 15, DLG_DATE_ONLY);
    return send_built(&r, nullptr, 0);
}

int32_t dlg_DrawReq_timeSec(uint16_t dialog_id, const DlgTimeSec* time) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_timeSec");
    if (time == nullptr) return 1;
    DlgReqData r = make(DLGKIND_DIALOG, dialog_id);
    put_date(&r, time->years, static_cast<uint8_t>(time->months), static_cast<uint8_t>(time->days),
             static_cast<uint8_t>(time->hours), static_cast<uint8_t>(time->minutes), static_cast<uint8_t>(time->seconds));
    dlg_Put8(&r, 15, DLG_TIME_ONLY);
    return send_built(&r, nullptr, 0);
}

int32_t dlg_DrawReq_MediaRemain(uint16_t dialog_id, const uint16_t counts[2]) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_MediaRemain");
    if (counts == nullptr) return 1;
    DlgReqData r = make(DLGKIND_DIALOG, dialog_id);
    dlg_Put16(&r, 8, counts[0]);
    dlg_Put16(&r, 10, counts[1]);
    return send_built(&r, nullptr, 0);
}

int32_t dlg_DrawReq_timeArea(uint16_t dialog_id, uint16_t area_text, uint8_t flag) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_timeArea");
    DlgReqData r = make(DLGKIND_DIALOG, dialog_id);
    // Bytes 16 and 18 are the places draw_time_record uses for the zone text and the summer-time
    // mark.
    dlg_Put16(&r, 16, area_text);
    dlg_Put8(&r, 18, flag);
    return send_built(&r, nullptr, 0);
}

int32_t dlg_DrawReq_SelectVal(uint16_t dialog_id, uint32_t value) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_SelectVal");
    DlgReqData r = make(DLGKIND_DIALOG, dialog_id);
    // Only the low 16 bits travel: 65537 arrives as 1.
    dlg_Put16(&r, 8, static_cast<uint16_t>(value));
    return send_built(&r, nullptr, 0);
}

static int32_t draw_time_record(uint16_t dialog_id, const DlgTimeRecord* record) {
    if (record == nullptr) return 1;
    DlgReqData r = make(DLGKIND_DIALOG, dialog_id);
    put_date(&r, record->year, record->month, record->day, record->hour, record->minute, record->second);
    // Forms above DLG_DATE_DMY_24H fall back to year/month/day with AM/PM, so the request never
    // carries a form beyond that range.
    dlg_Put8(&r, 15, record->form <= DLG_DATE_DMY_24H ? record->form : DLG_DATE_YMD_AMPM);
    dlg_Put16(&r, 16, record->zone_text);
    dlg_Put8(&r, 18, record->summer != 0 ? 1 : 0);
    return send_built(&r, nullptr, 0);
}

// A clock alone: year/month/day with AM/PM, no zone, no summer-time mark.
static int32_t draw_clock(uint16_t dialog_id, const SysRtcDateTime* date_time) {
    if (date_time == nullptr) return 1;
    DlgTimeRecord record{date_time->year, date_time->month, date_time->day, date_time->hour, date_time->minute,
                         date_time->second, DLG_DATE_YMD_AMPM, 0, 0};
    return draw_time_record(dialog_id, &record);
}

int32_t dlg_DrawReq_Time(const SysRtcDateTime* date_time) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_Time");
    return draw_clock(DLG_ID_TIME, date_time);
}

int32_t dlg_DrawReq_TimeFirst(const SysRtcDateTime* date_time) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_TimeFirst");
    return draw_clock(DLG_ID_TIME_FIRST, date_time);
}

int32_t dlg_DrawReq_Time(const DlgTimeRecord* record) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_Time");
    return draw_time_record(DLG_ID_TIME, record);
}

int32_t dlg_DrawReq_TimeFirst(const DlgTimeRecord* record) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_TimeFirst");
    return draw_time_record(DLG_ID_TIME_FIRST, record);
}

int32_t dlg_DrawReq_VersionMenu(uint16_t dialog_id) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_VersionMenu");
    uint8_t major = 0, minor = 0;
    // If the version cannot be read, no request is made and the dialog on screen stays.
    if (SYS_GetFirmVersion(&major, &minor) != 0) return 1;
    DlgReqData r = make(DLGKIND_DIALOG, dialog_id);
    dlg_Put8(&r, 12, major);
    dlg_Put8(&r, 13, minor);
    // The second version pair (bytes 20-21) comes from the platform's memory-area table,
    // which holds none here: it stays 0.
    return send_built(&r, nullptr, 0);
}

int32_t dlg_DrawReq_Version(uint16_t dialog_id, const DlgVersion* version) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_Version");
    if (version == nullptr) return 1;
    DlgReqData r = make(DLGKIND_DIALOG, dialog_id);
    // The four values take bytes 8, 12, 16 and 20, four bytes each, so the request must reach at
    // least to byte 23.
    for (uint32_t i = 0; i < 4; ++i) dlg_Put32(&r, 8 + 4 * i, version->value[i]);
    return send_built(&r, nullptr, 0);
}

int32_t dlg_DrawReq_Debug(const char* text) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_Debug");
    if (text == nullptr) return 1;
    DlgReqData r = make(DLGKIND_DIALOG, DLG_ID_DEBUG);
    return send_built(&r, text, strnlen(text, DLG_DEBUG_TEXT_MAX));
}

int32_t dlg_DrawReq_FnGuide(uint16_t guide_id) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_FnGuide");
    DlgReqData r = make(DLGKIND_FNGUIDE, guide_id);
    return send_built(&r, nullptr, 0);
}

int32_t dlg_DrawReq_FnGuideEx(uint16_t guide_id) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_FnGuideEx");
    DlgReqData r = make(DLGKIND_FNGUIDE, guide_id);
    // This byte is the only difference from dlg_DrawReq_FnGuide, where it stays 0.
    dlg_Put8(&r, 8, 1);
    return send_built(&r, nullptr, 0);
}

int32_t dlg_DrawReq_InvGuide(uint16_t guide_id) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_DrawReq_InvGuide");
    DlgReqData r = make(DLGKIND_INVGUIDE, guide_id);
    return send_built(&r, nullptr, 0);
}

// Goes straight to the view without slot, factor or priority test. As no factor is switched on,
// the next priority walk knows nothing of this request and shows whatever the factor word holds.
int32_t dlg_fmt_draw_req(const DlgReqData* request) {
    if (request == nullptr) return 1;
    dlg_SetCurrent(request);
    return dlg_ViewRequest(VIEW_EVENT_DISPUPDATE);
}

// ---- erase and factors ----------------------------------------------------------------------------------

int32_t dlg_EraseRequest(uint32_t erase_type) {
    APP_LogIn(kDlgLog, kLocReq, 0, nullptr, "dlg_EraseRequest");
    if (in_other_task()) {
        Forward f{};
        f.op = kForwardErase;
        f.value = erase_type;
        // The result is not passed on: the caller gets 0 even when the mailbox was full, and the
        // failure appears only in the log.
        forward_request(f);
        return 0;
    }
    erase_factors(erase_type);
    s_dlg.last_erase = erase_type;
    // Posted after the factors are off, so the redraw sees the reduced word. It is posted for an
    // unknown type too, where nothing changed.
    dlg_Post(kDlgSceneRedraw);
    return 0;
}

int32_t dlg_EraseGuide() { return dlg_EraseRequest(1); }
uint32_t dlg_GetLastEraseType() { return s_dlg.last_erase; }

// Returns the word after the change. With 0x14 on, clearing 0x04 leaves and returns 0x10; an off
// of 0 adds the bits instead.
uint32_t dlg_SetDispFactor(uint32_t bits, uint32_t off) {
    if (off == 0) s_dlg.factor |= bits;
    else s_dlg.factor &= ~bits;
    return s_dlg.factor;
}

uint32_t dlg_GetDispFactor() { return s_dlg.factor; }

int32_t dlg_Setrlook(uint32_t flags, uint32_t off) {
    // Reacts only to the rlook bit and to an off of 0 or 1. The state has a field of its own apart
    // from the factor word, so the erase types do not reset it.
    if ((flags & DLG_FACTOR_RLOOK) == 0 || off > 1) return 0;
    s_dlg.rlook = off == 0 ? 1 : 0;
    APP_LogInf(kDlgLog, kLocRlook, flags, off, off == 0 ? "dlg_Setrlook DLG_FACTOR_ON = " : "dlg_Setrlook DLG_FACTOR_OFF = ");
    return 0;
}

uint32_t dlg_GetRlook() { return s_dlg.rlook; }

// ---- hide judgement and capture phase --------------------------------------------------------------------

int32_t evth_dlg_JudgeHide() {
    // Brings up the highest waiting request after a change of factors. Returns 1 when one was made
    // current, 0 when no factor is on, and -1 when the lowest set bit has no slot; the walk then
    // stops without trying the bits after it.
    APP_LogInf(kDlgLog, kLocHide, 0, s_dlg.factor, "evth_dlg_JudgeHide Factor");
    // The dial cursor belongs to the media warning; without that factor it starts afresh for the
    // next warning.
    if ((s_dlg.factor & DLG_FACTOR_MEDIAWARNING) == 0) s_dlg.dial_cursor = DlgCursor{};
    if (s_dlg.factor == 0) return 0;
    for (int bit = 0; bit < 32; ++bit) {
        uint32_t b = 1u << bit;
        if ((s_dlg.factor & b) == 0) continue;
        int32_t slot = dlg_SlotOfFactor(b);
        if (slot < 0) {
            APP_LogInf(kDlgLog, kLocHide, 0, b, "evth_dlg_JudgeHide unexpected switch root");
            return -1;
        }
        char line[64];
        std::snprintf(line, sizeof line, "dlg_SetReqData(&pTmpData->%s)", dlg_SlotName(static_cast<uint32_t>(slot)));
        APP_LogInf(kDlgLog, kLocHide, 0, 0, line);
        // Sets the slot's request directly rather than through dlg_SendReq, so a dialog that
        // returns after an erase does not beep and is not tested again.
        dlg_SetCurrent(&s_dlg.slots.slot[slot]);
        dlg_Post(kDlgSceneDrawRequest);
        return 1;
    }
    return 0;
}

// The capture phase is the application's capture-end status (its capture hide flag).
void dlg_CaptBegin() { APP_SetCaptHideFlag(1); }
uint32_t dlg_GetCaptStatus() { return APP_GetCaptHideFlag(); }

int32_t dlg_CaptEnd_ReDraw() {
    // The flag must go off first. Otherwise dlg_SendReq below would take a media request for one
    // made during the capture and park it again, and the reset at the end would wipe it.
    APP_SetCaptHideFlag(0);
    constexpr uint32_t kMedia = DLG_FACTOR_MEDIAERR | DLG_FACTOR_MEDIAWARNING | DLG_FACTOR_PRINTNORMAL;
    // With mount type 0 the media factors are dropped from both the word and the parked set, so
    // the walk below cannot bring them up. The card error follows only if its mount flag does not
    // hold it.
    if (APP_GetMountType() == 0) {
        dlg_SwitchFactor(kMedia, 1);
        s_dlg.capt_pending &= ~kMedia;
        if ((APP_GetMountFlags() & kMountKeepsCardErr) == 0) {
            dlg_SwitchFactor(DLG_FACTOR_CARDERR, 1);
            s_dlg.capt_pending &= ~DLG_FACTOR_CARDERR;
            APP_SetMountFlags(kFlagCardError, 0);
        }
    }
    // Parked factors are not in the word yet, so the walk needs both sets to find the highest
    // request. Their contents move from the capture slots to the normal ones before the walk reads
    // them.
    uint32_t combined = s_dlg.factor | s_dlg.capt_pending;
    if ((combined & DLG_FACTOR_MEDIAWARNING) == 0) s_dlg.dial_cursor = DlgCursor{};
    if ((s_dlg.capt_pending & DLG_FACTOR_MEDIAERR) != 0)
        s_dlg.slots.slot[DLG_SLOT_MEDIAERR] = s_dlg.capt_slots.slot[DLG_SLOT_MEDIAERR];
    if ((s_dlg.capt_pending & DLG_FACTOR_MEDIAWARNING) != 0)
        s_dlg.slots.slot[DLG_SLOT_MEDIAWARNING] = s_dlg.capt_slots.slot[DLG_SLOT_MEDIAWARNING];
    int32_t result = 0;
    for (int bit = 0; bit < 32; ++bit) {
        uint32_t b = 1u << bit;
        if ((combined & b) == 0) continue;
        int32_t slot = dlg_SlotOfFactor(b);
        if (slot < 0) {
            APP_LogInf(kDlgLog, kLocHide, 0, b, "evth_dlg_JudgeHide unexpected switch root");
            result = 1;
            break;
        }
        char line[64];
        std::snprintf(line, sizeof line, "dlg_CaptEnd_ReDraw(&pTmpData->%s)", dlg_SlotName(static_cast<uint32_t>(slot)));
        APP_LogInf(kDlgLog, kLocHide, 0, 0, line);
        const DlgReqData& r = s_dlg.slots.slot[slot];
        // The warnings 267 and 523 are not shown again after a capture; their factor is switched
        // off instead.
        if (slot == DLG_SLOT_MEDIAWARNING && (r.dlg_id == 267 || r.dlg_id == 523)) {
            dlg_SwitchFactor(DLG_FACTOR_MEDIAWARNING, 1);
        } else {
            // The copy keeps the argument apart from the slot that dlg_SendReq assigns to. The
            // redraw argument of 1 suppresses the beep.
            DlgReqData copy = r;
            dlg_SendReq(&copy, 1);
        }
        break;
    }
    // Cleared on the error exit as well, so the next capture starts with nothing parked.
    s_dlg.capt_pending = 0;
    s_dlg.capt_slots = DlgSlots{};
    return result;
}

// ---- state queries ---------------------------------------------------------------------------------------

uint32_t dlg_GetLayerState() { return s_dlg.state.load(); }
void dlg_SetLayerState(uint32_t state) { s_dlg.state.store(state); }
uint32_t dlg_GetLastRequestFrom() { return s_dlg.last_from; }
uint16_t dlg_GetLastRequestId() { return static_cast<uint16_t>(s_dlg.last_id); }
uint32_t dlg_IsBusy() { return s_dlg.mpr_requested.load(); }
// This getter and the ones below return pointers to the live state, not snapshots; the next
// request can change what they point at.
const DlgReqData* dlg_GetCurrentRequest() { return &s_dlg.current; }
const DlgShown* dlg_GetShownDialog() { return &s_dlg.shown; }
const DlgSlots* dlg_GetSlots() { return &s_dlg.slots; }
DlgCursor* dlg_Cursor() { return &s_dlg.cursor; }
DlgCursor* dlg_DialCursor() { return &s_dlg.dial_cursor; }

// ---- display-adjustment notice -----------------------------------------------------------------------------

bool dlg_SetsNotice(uint16_t id) { return id == 256 || id == 512 || id == 768 || sets_notice_a(id); }

// Decides whether a new current request replaces the notice. Dialogs 256 and 512 also become the
// saved notice, 768 does not displace a notice of class 2 or 3, and a listed inverse guide does
// not displace class 2. Requests that match no case leave the notice as it was.
void dlg_NoticeOnCurrent(const DlgReqData* r) {
    DlgNotice& n = s_dlg.notice;
    if (r->kind == DLGKIND_DIALOG) {
        const DlgConvRow* row = dlg_GetConvRow(r->dlg_id);
        // An id without a table row is treated as class 0.
        uint32_t klass = row != nullptr ? row->klass : 0;
        if (r->dlg_id == 256 || r->dlg_id == 512) {
            n = DlgNotice{DLGKIND_DIALOG, r->dlg_id, klass};
            s_dlg.saved = n;
        } else if (sets_notice_a(r->dlg_id) || (r->dlg_id == 768 && n.klass != 2 && n.klass != 3)) {
            n = DlgNotice{DLGKIND_DIALOG, r->dlg_id, klass};
        }
    } else if (r->kind == DLGKIND_FNGUIDE) {
        n = DlgNotice{DLGKIND_FNGUIDE, r->dlg_id, 0};
    } else if (r->kind == DLGKIND_INVGUIDE) {
        uint16_t id = r->dlg_id;
        bool listed = id == 3328 || id == 3329 || id == 3337 || (id >= 3340 && id <= 3342);
        if (listed && n.klass != 2) n = DlgNotice{DLGKIND_INVGUIDE, id, 0};
    }
}

void dlg_ResetNotice() {
    s_dlg.notice = kNoNotice;
    s_dlg.saved = kNoNotice;
}

void dlg_ResetNoticeRestore() {
    // After 256 and then 257, saved holds 256 and the notice 257, so the first call brings 256
    // back. A second call finds both equal and clears them, which keeps a restored notice from
    // returning for ever.
    if (s_dlg.saved.dlg_id == DLG_ID_NONE || s_dlg.saved.dlg_id == s_dlg.notice.dlg_id) {
        dlg_ResetNotice();
    } else {
        s_dlg.notice = s_dlg.saved;
    }
}

const DlgNotice* dlg_GetNotice() { return &s_dlg.notice; }

int32_t dlg_IsNoticeActive() {
    const DlgNotice& n = s_dlg.notice;
    if (n.dlg_id == DLG_ID_NONE) return 0;
    // Dialogs 267 and 523 are recorded as notices but do not count as active.
    if (n.kind == DLGKIND_DIALOG && (n.dlg_id == 267 || n.dlg_id == 523)) return 0;
    return 1;
}

void dlg_ShowNotice() {
    const DlgNotice& n = s_dlg.notice;
    // The guide has to be told apart by kind, because its class is 0 and would otherwise be drawn
    // as code 12. An inverse guide, also class 0, does take that path.
    if (n.kind == DLGKIND_FNGUIDE) DRAW_OSD_DisplayAdjustF();
    else if (n.klass != 8) DRAW_OSD_DisplayAdjustD(notice_code(n.klass));
}

int32_t dlg_IsNoticeClass2() { return s_dlg.notice.klass == 2 ? 1 : 0; }

void dlg_NoticeOnDraw() {
    uint16_t shown = s_dlg.shown.dlg_id;
    // Looks at the dialog on screen, not at the notice: while one of these is shown, nothing is
    // drawn. Class 4 is skipped below as well, although dlg_ShowNotice draws it with code 2.
    if (shown == 256 || shown == 257 || shown == 276 || shown == 512 || shown == 513 || shown == 525) return;
    const DlgNotice& n = s_dlg.notice;
    if (n.kind == DLGKIND_DIALOG && n.klass != 8 && n.klass != 4) DRAW_OSD_DisplayAdjustD(notice_code(n.klass));
}

void dlg_NoticeOnClear() {
    const DlgNotice& n = s_dlg.notice;
    if (s_dlg.saved.dlg_id == DLG_ID_NONE && n.kind == DLGKIND_DIALOG && n.dlg_id == 3072) {
        DRAW_OSD_DisplayAdjustF();
        dlg_ResetNotice();
    }
}

void dlg_ResetPending() { dlg_ResetNotice(); }

const DlgPending* dlg_GetPending() {
    const DlgNotice& n = s_dlg.notice;
    // The view is one shared object rebuilt at each call, so a pointer kept from an earlier call
    // shows the newer values. An empty notice is reported as id -1.
    s_dlg.pending_view = DlgPending{n.dlg_id == DLG_ID_NONE ? -1 : static_cast<int32_t>(n.dlg_id),
                                    static_cast<int32_t>(n.kind), static_cast<int32_t>(n.klass)};
    return &s_dlg.pending_view;
}

int32_t dlg_EraseType10IfIdle() {
    const DlgNotice& n = s_dlg.notice;
    // Type 10 switches off the media warning factor; the notice itself is left in place.
    if (n.kind == DLGKIND_DIALOG && (n.dlg_id == 267 || n.dlg_id == 523)) dlg_EraseRequest(10);
    return 0;
}

void dlg_NoteErrorHistory(uint32_t operation, uint32_t state_word) {
    // State 2 leaves no trace. Otherwise the bits add up: operation 3 followed by 33 gives 0x3,
    // and only making the module again clears them.
    if (state_word == 2) return;
    if (operation == 3) s_dlg.error_history |= 0x1;
    else if (operation == 33) s_dlg.error_history |= 0x2;
}

uint32_t dlg_GetErrorHistory() { return s_dlg.error_history; }

// ---- boot keys, debug print, context -----------------------------------------------------------------------

void dlg_BootKeyMemory(uint32_t key) {
    // With this start factor no key is remembered. Otherwise the keys accumulate, so both together
    // give 0x06.
    if (SYS_GetStartFactor() == kStartFactorNoBootKeys) return;
    if (key == kBootKeyA) s_dlg.boot_keys |= 0x02;
    else if (key == kBootKeyB) s_dlg.boot_keys |= 0x04;
}

uint8_t dlg_GetBootKeyMemory() { return s_dlg.boot_keys; }

void dlg_PrintCurrent() {
    // Prints what dlg_DrawRequest last recorded, which can differ from the current request when
    // another builder made that one.
    std::printf("dlg_id:%d\n", static_cast<int>(s_dlg.last_id));
    std::printf("request from:%d\n", static_cast<int>(s_dlg.last_from));
    std::printf("grep dlg_DrawReq. Dlg_id is defined app_dlg_id_define.h \n");
}

// The pointer is kept as it is, so the context must stay valid until another one is set here.
void dlg_SetContext(QvEngineContext* context) { s_dlg.context = context; }

void dlg_TakeForwardedRequest(const uint8_t* payload) {
    if (payload == nullptr) return;
    Forward f;
    // Always reads a whole Forward, so the payload must hold that many bytes even for an erase.
    // The local copy also gives the fields proper alignment.
    std::memcpy(&f, payload, sizeof f);
    // Ends the text whatever arrived, before its length is taken.
    f.text[sizeof f.text - 1] = '\0';
    switch (f.op) {
        case kForwardRequest:
            if (f.has_text != 0) {
                // Must run in the application's task: there send_built fills the module's buffer,
                // while in another registered task the calls here would only queue the request
                // again.
                send_built(&f.request, f.text, strnlen(f.text, sizeof f.text));
            } else {
                dlg_SendReq(&f.request, f.redraw);
            }
            return;
        case kForwardDrawRequest: dlg_DrawRequest(f.request.dlg_id, f.value); return;
        case kForwardErase: dlg_EraseRequest(f.value); return;
        default: return;
    }
}
