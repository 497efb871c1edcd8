// The listener chain of the scene events, the state dispatcher with its handler tables, the
// common handler table and the event history of the debug monitor.
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app_log.h"
#include "app/sys/sys_rl.h"
#include "app/ui/dlg.h"
#include "app/ui/rec/rec.h"
#include "mprsrv/src/cmn/mprsrv.h"

namespace {

constexpr uint16_t kDispatchLog = APP_LOG_MODULE_MAIN;
constexpr uint16_t kLocDispatch = 200;
// Added to the state number in the history, so entering state 321 is stored as 10000321 and stays
// apart from the plain event ids handled here.
constexpr uint32_t kStateEntryBase = 10000000;

// Null stands for the default: evth_GodListener then falls back to evth_TopListener.
EvthListener s_listener = nullptr;
// Raised by h_post_3901 and through evth_SetOneShotFlag. Reading it does not clear it, so it stays
// up until the setter is called with 0.
uint8_t s_one_shot = 0;

// ---- the common handler table ------------------------------------------------------------------

int32_t h_usb_out(const EvthContext*) { return APP_RequestUsbOutMode(); }
int32_t h_ca_error(const EvthContext*) { return dlg_DrawRequest(2818, 3384); }
// The direct-print start and finish of the debug monitor have nothing to show here.
int32_t h_dds(const EvthContext*) { return 0; }
// Status 0 and statuses 1 to 3 each have their own dialog; a status above 3 draws nothing and
// returns 0.
int32_t h_fake_battery(const EvthContext*) {
    uint8_t status = evth_GetFakeBatteryStatus();
    if (status == 0) return dlg_DrawRequest(0, 3534);
    if (status <= 3) return dlg_DrawRequest(1, 3540);
    return 0;
}
int32_t h_bc_lock(const EvthContext*) { return dlg_DrawRequest(2, 3567); }
int32_t h_thermal(const EvthContext*) { return dlg_DrawRequest(2816, 3590); }
int32_t h_debug_ok(const EvthContext*) { return dlg_DrawReq_Debug("OK"); }
int32_t h_mute_done(const EvthContext* ctx) { return APP_MuteCompletion(ctx->event_data); }
// Returns 1, which is also what evth_StateDispatch returns when it finds no handler, so its caller
// cannot tell the two cases apart.
int32_t h_hdmi_out(const EvthContext* ctx) {
    APP_PostRedrawIfReady(ctx->engine);
    return 1;
}
int32_t h_busy_down_post_3901(const EvthContext* ctx) {
    APP_ReleaseBusy();
    return evth_Post(ctx, 3901);
}
int32_t h_post_3901(const EvthContext* ctx) {
    uint32_t event = static_cast<uint32_t>(ctx->params[0]);
    // Both ends of the range count: 3851 and 3855 raise the flag, while 3860, which shares this
    // handler, only posts 3901.
    if (event >= 3851 && event <= 3855) s_one_shot = 1;
    return evth_Post(ctx, 3901);
}
int32_t h_post_3903(const EvthContext* ctx) { return evth_Post(ctx, 3903); }
int32_t h_media_done(const EvthContext* ctx) {
    uint32_t event = static_cast<uint32_t>(ctx->params[0]);
    if (event == 16584 && !APP_MountNoticeAsksRepair()) return 0;
    // A restore or salvage is offered for a medium in the camera: the notice that the recovery
    // of a recording sends after the card was pulled from it finds none, and the card's next
    // mount tells it again when the card comes back.
    if ((event == 16582 || event == 16583) && !APP_IsMediumInfoKnown()) return 0;
    // The restore is another card's (the mount found the journals not this card's, after the
    // notice of a wake's or a start's first look): asked of this card, its go-ahead could only
    // fail and the screen would wait for that card; the card it belongs to asks at its mount.
    if (event == 16582 && APP_IsRestoreAnotherCards()) return 0;
    // While a dialog is busy the event is dropped here, before any repair transition is stored.
    if (dlg_IsBusy() != 0) return 0;
    // Stored before the post, so that the repair transition is already in place when 4310 is
    // handled.
    APP_SetTransInfoRepair(APP_RepairTransitionOf(event));
    return evth_Post(ctx, 4310);
}
int32_t h_movie_rl_off(const EvthContext*) {
    MPRSRV_ChangeReleaseLock(APP_RL_FACTOR_MOVIE, 0);
    return 0;
}
int32_t h_busy_down(const EvthContext*) {
    APP_ReleaseBusy();
    return 0;
}
// The first data word picks the direction: 0 sets mount flag 0x01 and draws the dialog, 1 clears
// the same flag and erases. Any other value leaves flag and screen alone.
int32_t h_media_error(const EvthContext* ctx) {
    if (ctx->event_data[0] == 0) {
        APP_SetMountFlags(0x01, 1);
        return dlg_DrawRequest(2819, 3414);
    }
    if (ctx->event_data[0] == 1) {
        APP_SetMountFlags(0x01, 0);
        return dlg_EraseRequest(8);
    }
    return 0;
}
int32_t h_debug_dialog(const EvthContext* ctx) {
    uint32_t group = ctx->event_data[0];
    uint32_t item = ctx->event_data[1];
    uint16_t dialog = 0;
    // Group 2 is resolved here and the other groups by APP_DebugDialogOf. Item 3 of group 2 gives
    // dialog 2816; item 5 has no row, so dialog stays 0 and the request becomes an erase.
    if (group == 2) {
        static const uint16_t kGroup2[][2] = {{1, 2818}, {2, 2817}, {3, 2816}, {4, 2563}, {6, 2565}};
        for (const auto& row : kGroup2) {
            if (row[0] == item) dialog = row[1];
        }
    } else {
        dialog = APP_DebugDialogOf(group, item);
    }
    if (dialog == 0) return dlg_EraseRequest(14);
    dlg_SetFactor(0xFFFFFFFFu, 1);
    if (dialog == 3335 || dialog == 3336) return dlg_DrawReq_InvGuide(dialog);
    return dlg_DrawRequest(dialog, 5017);
}

// find_handler scans these rows in order and stops at the first match, so a second row for the
// same event would never be reached. The order of different events does not matter.
const EvthHandlerRow kCommonRows[] = {
    {3802, h_usb_out},        {4402, h_ca_error},       {6701, h_dds},           {6702, h_dds},
    {4162, h_fake_battery},   {4163, h_bc_lock},        {4191, h_thermal},       {4194, h_debug_ok},
    {4014, h_mute_done},      {4181, h_hdmi_out},       {4182, h_hdmi_out},      {3251, h_busy_down_post_3901},
    {3252, h_busy_down_post_3901}, {3361, h_busy_down_post_3901},
    {3201, h_post_3901},      {3202, h_post_3901},      {3451, h_post_3901},     {3452, h_post_3901},
    {3453, h_post_3901},      {3454, h_post_3901},      {3455, h_post_3901},     {3456, h_post_3901},
    {3457, h_post_3901},      {3458, h_post_3901},      {3459, h_post_3901},     {3460, h_post_3901},
    {3461, h_post_3901},      {3462, h_post_3901},      {3392, h_post_3901},     {3053, h_post_3901},
    {3051, h_post_3901},      {3061, h_post_3901},      {3611, h_post_3901},     {3147, h_post_3901},
    {3067, h_post_3901},      {3351, h_post_3901},      {3352, h_post_3901},     {3146, h_post_3901},
    {3148, h_post_3901},      {3381, h_post_3901},      {3382, h_post_3901},     {3391, h_post_3901},
    {3601, h_post_3901},      {3860, h_post_3901},      {3851, h_post_3901},     {3852, h_post_3901},
    {3853, h_post_3901},      {3854, h_post_3901},      {3855, h_post_3901},     {3149, h_post_3903},
    {3725, h_post_3903},      {16581, h_media_done},    {16582, h_media_done},   {16583, h_media_done},
    {16584, h_media_done},    {4310, h_movie_rl_off},   {3104, h_busy_down},     {3101, h_busy_down},
    {3111, h_busy_down},      {3116, h_busy_down},      {3064, h_busy_down},     {3065, h_busy_down},
    {3066, h_busy_down},      {3707, h_busy_down},      {3708, h_busy_down},     {3713, h_busy_down},
    {4403, h_media_error},    {15000, h_debug_dialog},
};
// The row count follows the array, so a new row needs no other change. The null parent makes this
// table the end of a search.
const EvthHandlerTable kCommonTable = {kCommonRows, sizeof kCommonRows / sizeof kCommonRows[0], nullptr};

// The events whose dialog handling ends with a count-down of the busy counter.
bool dialog_busy_event(int32_t event) {
    static const int32_t kEvents[] = {3104, 3101, 3111, 3116, 3115, 3064, 3065, 3066,
                                      3392, 3361, 3302, 3251, 3252, 3707, 3708, 3713};
    for (int32_t e : kEvents) {
        if (e == event) return true;
    }
    return false;
}

// Looks an event up in a handler table and its parents: the handler, or null. A row without
// a handler ends the search.
EvthHandler find_handler(const EvthHandlerTable* table, uint32_t event) {
    for (const EvthHandlerTable* t = table; t != nullptr; t = t->parent) {
        for (uint32_t i = 0; i < t->count; ++i) {
            // The handler is returned even when it is null, so a row without one hides the
            // parents' rows for that event. It does not hide the common table: evth_StateDispatch
            // still looks there when common is 1.
            if (t->rows[i].event == event) return t->rows[i].handler;
        }
    }
    return nullptr;
}

// Clamps count to 0..EVTH_PARAM_MAX, so params must have room for EVTH_PARAM_MAX values. A
// parameter that cannot be read is logged and becomes 0 but still counts in the result, so a
// positive result does not prove that params[0] was read.
int32_t read_params(const QvEvent* event, int32_t count, int32_t* params) {
    int32_t n = count < EVTH_PARAM_MAX ? count : EVTH_PARAM_MAX;
    if (n < 0) n = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (QvEvent_getParam(event, i, &params[i]) != QV_OK) {
            APP_LogErr(kDispatchLog, kLocDispatch, 6, static_cast<uint32_t>(i));
            params[i] = 0;
        }
    }
    return n;
}

// ---- event history ---------------------------------------------------------------------------

uint32_t s_history[APP_EVENT_HISTORY_WORDS];
// The next slot to write. It runs from 1 to APP_EVENT_HISTORY_WORDS - 1, because slot 0 holds the
// index of the newest entry.
int32_t s_history_index = 1;
// True once 322, 372 or 422 has been recorded, until a state outside repeated_state is entered.
// Events other than state entries leave it alone.
bool s_history_repeat = false;

bool repeated_state(int32_t state) {
    return state == 321 || state == 322 || state == 371 || state == 372 || state == 421 || state == 422;
}

}  // namespace

// The row with state 0 ends the table; the row loop in evth_StateDispatch relies on such a
// terminator in the tables it is given.
const EvthStateRow evth_common_Tbl[2] = {{1, &kCommonTable}, {0, nullptr}};

// Runs the common handler directly, without looking at the current state. A missing context,
// missing parameters and an event without a handler all give 1.
int32_t evth_CommonEvent(const EvthContext* ctx) {
    if (ctx == nullptr || ctx->params == nullptr || ctx->param_count < 1) return 1;
    EvthHandler handler = find_handler(evth_common_Tbl[0].table, static_cast<uint32_t>(ctx->params[0]));
    return handler != nullptr ? handler(ctx) : 1;
}

void evth_SetOneShotFlag(uint8_t value) { s_one_shot = value; }
uint8_t evth_GetOneShotFlag() { return s_one_shot; }

void evth_SetListener(EvthListener listener) { s_listener = listener; }
EvthListener evth_GetListener() { return s_listener; }

int32_t evth_PostQvtEvent(QvEngineContext* engine, uint32_t event_id) {
    return QvEngineContext_PostEvent(engine, event_id);
}

// Takes a state entry first, then looks the event up in the table of the current state and, if
// common is 1, in the common table. The result is the handler's own, 1 when there is none, or the
// range check's code when a state is refused.
int32_t evth_StateDispatch(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void*,
                           const EvthStateRow* table, int32_t app_type, int32_t common) {
    APP_LogInf(kDispatchLog, kLocDispatch, 0, 0, "##### Start #####");
    // Zeroed so that params[0] and params[1], which are read below whatever the count, are 0 when
    // the event does not carry them.
    int32_t params[EVTH_PARAM_MAX] = {};
    int32_t n = read_params(event, count, params);
    if (n > 0) app_Rec_NoteMountEvent(params[0]);
    if (params[0] == static_cast<int32_t>(EVTH_EVENT_STATE_ENTRY)) {
        int32_t range = evth_StateRangeCheck(params[1], app_type);
        if (range != 0) {
            APP_LogInf(kDispatchLog, kLocDispatch, 0, static_cast<uint32_t>(params[1]), "evth_StateRangeCheck err");
            return range;
        }
        // Set before the current state is read back, so the entry event is looked up under the
        // state being entered. A state refused by the range check returns above without reaching
        // this call.
        SetNowState(params[1], app_type);
    }
    int32_t now = evth_GetNowState(app_type);
    APP_LogInf(kDispatchLog, kLocDispatch, 0, static_cast<uint32_t>(app_type), "apptype");
    APP_LogInf(kDispatchLog, kLocDispatch, 0, static_cast<uint32_t>(now), "NowState");
    APP_LogInf(kDispatchLog, kLocDispatch, 0, static_cast<uint32_t>(params[0]), "param[0]");
    APP_LogInf(kDispatchLog, kLocDispatch, 0, static_cast<uint32_t>(params[1]), "param[1]");
    const EvthHandlerTable* handlers = nullptr;
    for (const EvthStateRow* row = table; row != nullptr && row->state != 0; ++row) {
        if (row->state == static_cast<uint32_t>(now)) {
            handlers = row->table;
            break;
        }
    }
    // A state without a table ends here, before the common table is tried, even when common is 1.
    if (handlers == nullptr) {
        APP_LogInf(kDispatchLog, kLocDispatch, 0, 0, "evth_GetfuncTbl notfind funcTbl");
        return 1;
    }
    uint32_t id = static_cast<uint32_t>(params[0]);
    EvthHandler handler = find_handler(handlers, id);
    if (handler == nullptr && common == 1) handler = find_handler(evth_common_Tbl[0].table, id);
    int32_t result = 1;
    if (handler != nullptr) {
        // The context and params live on this stack frame, so a handler must not keep pointers to
        // them after it returns.
        EvthContext ctx{engine, user, params, n, APP_CurrentEventData};
        result = handler(&ctx);
    }
    APP_LogInf(kDispatchLog, kLocDispatch, 0, static_cast<uint32_t>(result), "##### End #####");
    return result;
}

// Passes an event down the chain: history, HDMI layer, dialog layer, then the installed listener.
// A layer that takes the event ends the chain, so the history comes first to record events that
// never reach a state handler.
int32_t evth_GodListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    int32_t params[EVTH_PARAM_MAX] = {};
    int32_t n = read_params(event, count, params);
    APP_DbgEventHistoryAdd(n, params);
    uint8_t hdmi = APP_GetHdmiOutState();
    if ((hdmi == APP_HDMI_ACTIVE || hdmi == APP_HDMI_REDRAW) && evth_HdmiLayer(user, engine, count, event, user2) == 1) {
        return 1;
    }
    // A gate result of 2 lets the event through to the listener; any other result means the dialog
    // layer has used it up.
    if (dlg_GetLayerState() == DLG_LAYER_TAKES_EVENTS &&
        APP_DlgListenerGate(user, engine, count, event, user2) != 2) {
        // The state and common handlers do not run for an event taken here, so h_busy_down, for
        // example, cannot release the busy counter for 3104. It is done here instead, but only
        // while bit 0 of the release lock status is clear.
        if (n > 0 && dialog_busy_event(params[0]) && (SYS_RL_GetStatus() & 1u) == 0) APP_ReleaseBusy();
        return 0;
    }
    EvthListener listener = s_listener != nullptr ? s_listener : evth_TopListener;
    return listener(user, engine, count, event, user2);
}

// ---- event history ------------------------------------------------------------------------------

void APP_DbgEventHistoryAdd(int32_t count, const int32_t* params) {
    if (count < 1 || params == nullptr) return;
    uint32_t event = static_cast<uint32_t>(params[0]);
    if (event == EVTH_EVENT_TICK) return;
    uint32_t entry = event;
    if (event == EVTH_EVENT_STATE_ENTRY) {
        int32_t state = count > 1 ? params[1] : 0;
        // Keeps states that alternate from flooding the history. For entries 321, 322, 321, 322
        // the first two are stored and the rest dropped; entering a state outside the set is
        // stored and ends the suppression.
        if (s_history_repeat && repeated_state(state)) return;
        entry = static_cast<uint32_t>(state) + kStateEntryBase;
        s_history_repeat = state == 322 || state == 372 || state == 422 ||
                           (s_history_repeat && (state == 321 || state == 371 || state == 421));
    }
    s_history[s_history_index] = entry;
    s_history[0] = static_cast<uint32_t>(s_history_index);
    // Wraps to 1 and not to 0, to keep the index word intact. With 8 words, slot 7 would be
    // followed by slot 1, overwriting the oldest entry.
    s_history_index = s_history_index >= APP_EVENT_HISTORY_WORDS - 1 ? 1 : s_history_index + 1;
}

// Hands out the live buffer, not a copy, so later events change what the caller sees. Word 0 is
// the index of the newest entry, or 0 when nothing has been recorded since the start or the last
// clear.
const uint32_t* APP_DbgEventHistory() { return s_history; }

// The repeat flag is reset with the buffer; left set, it would keep the next entry of a state such
// as 321 out of the empty history.
void APP_DbgEventHistoryClear() {
    std::memset(s_history, 0, sizeof s_history);
    s_history_index = 1;
    s_history_repeat = false;
}
