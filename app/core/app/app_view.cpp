// The view layer: view requests and responses, view flags, the scenario stack, the dialog
// and invalid-operation timers, and the beep selection.
#include "app/core/app/app_view.h"

#include <atomic>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/sys/sys_timer.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/menu/menu_listener.h"
#include "app/ui/play/play.h"

namespace {

// View requests enter through view_SendRequest, which picks an executor by kind and runs its first
// step. A step that returns 2 leaves the request open, and each view response that comes back
// through the message buffer to view_Dispatch runs the next step, until another result ends it and
// calls the requester's callback. Dialog requests bypass this state. The timer callbacks post
// events carrying a sequence number, so that an event from an earlier arming can be told apart.
// Beeps are looked up by screen code and kind and left as one pending value. view_Init has to run
// before the screens register their executors, because it clears the table.
constexpr uint16_t kViewLog = APP_LOG_MODULE_MAIN;
constexpr uint16_t kLocView = 500;
// The stored item counts tenths of a second: 30 gives 3000 ms.
constexpr uint32_t kDlgTimerItem = 0x1130500;  // dialog timer, 100 ms units (0: 500 ms)
constexpr uint32_t kInvTimerItem = 0x1130400;  // invalid-operation dialog timer, 200 ms units
constexpr uint8_t kGuideSetting = 16;
constexpr uint32_t kRetryMs = 10;

// ---- view state --------------------------------------------------------------------------------

ViewExecutor s_executors[VIEW_KIND_NUM];
// Executor and callback of the open non-dialog request. view_Dispatch clears both when the request
// ends.
ViewExecutor s_current = nullptr;
ViewCallback s_callback = nullptr;
std::atomic<uint8_t> s_executing{0};  // also read by view_SendResponse in other tasks
std::atomic<uint8_t> s_flags{0};
int32_t s_depth = 0;
// Starts at -1, which no response byte can equal, so the first response is logged as a change.
std::atomic<int32_t> s_last_response{-1};

// The hooks accept any data and return 0, and view_SendRequest ignores the result, so a hook
// cannot refuse a request.
int32_t pre_rec(void*) { return 0; }
int32_t pre_dlg(void*) { return 0; }
using PreRequest = int32_t (*)(void*);
// Kinds 0, 1 and the dialog have a hook. The null returned for the others makes view_SendRequest
// skip the step.
PreRequest pre_request_of(uint32_t kind) {
    if (kind == 0 || kind == 1) return pre_rec;
    if (kind == VIEW_KIND_DLG) return pre_dlg;
    return nullptr;
}

// Types 15 and 17 lie inside the play range but have no case, so they take the default.
const char* scenario_of(int32_t type) {
    switch (type) {
        case 0: case 1: return "rec";
        case 2: return "movie_rec";
        case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
        case 16: case 18: case 19: return "play";
        case 20: return "menu";
        case 21: return "stg";
        case 22: return "cwb";
        case 23: return "dlg";
        case 24: return "rhg";
        case 25: return "uud";
        default: return "";
    }
}

// ---- timers ----------------------------------------------------------------------------------

std::atomic<uint8_t> s_dlg_timer{0};
// Counts armings and wraps after 255. A posted timeout carries the value current when it fired,
// which tells a late event from the present one.
std::atomic<uint8_t> s_dlg_sequence{0};
std::atomic<uint8_t> s_inv_timer{0};
std::atomic<uint8_t> s_inv_sequence{0};
// Sequence whose post failed, held apart from s_inv_sequence so that the retry sends the original
// number even if a new arming has moved the counter on.
std::atomic<uint8_t> s_inv_retry_sequence{0};
std::atomic<uint8_t> s_inv_retry_timer{0};
int32_t s_inv_type = 0;

// Returns the timer's number, or 0 when the start fails. The callers keep 0 for "no timer", so
// they need no separate error value.
uint8_t start_timer(uint8_t mode, uint32_t ms, SysTimerCallback callback) {
    SysTimerSetting setting{mode, ms};
    uint8_t number = 0;
    return SYS_TIMER_Start(&setting, callback, &number) == SYS_TIMER_OK ? number : 0;
}

// ---- beep tables ------------------------------------------------------------------------------

struct BeepRow3 {
    // Both ends of the range are inclusive.
    uint32_t first, last;  // screen codes; 0 0 for any
    uint32_t bits[3];
};
// Columns 0 to 2 belong to kinds 14 to 16. The 0 0 row matches every code, so it must stay last.
// Screen 27 with kind 15 gives 65536; screen 5 with kind 14 falls through to the last row and
// gives 16384.
const BeepRow3 kTableA[] = {
    {19, 25, {256, 256, 0}}, {28, 29, {256, 256, 0}}, {26, 26, {2048, 256, 0}},
    {27, 27, {256, 65536, 32768}}, {0, 0, {16384, 0, 0}},
};
// Columns 0 to 2 belong to kinds 18 to 20, with the row for any code last again. Screen 5 with
// kind 20 gives 16384 from its own row.
const BeepRow3 kTableB[] = {
    {19, 29, {16, 16, 256}}, {5, 5, {1, 1, 16384}}, {0, 0, {16, 16, 16384}},
};
struct BeepRow10 {
    uint8_t codes[3];  // screen codes of the row (0 unused)
    uint32_t bits[10];
};
// The column is the kind itself, 0 to 9, and a 0 entry means no beep. No screen code appears in
// two rows, so the row order does not matter. Screen 42 with kind 1 finds the row {34, 42} and
// gives 1; screen 5 has no row and stays silent for these kinds.
const BeepRow10 kTableC[] = {
    {{1}, {16384, 8, 0, 2048, 64, 32, 32, 64, 64, 32}},
    {{2, 3}, {16384, 1, 0, 2048, 64, 32, 0, 0, 64, 32}},
    {{4}, {16384, 1, 0, 2048, 65536, 32768, 0, 0, 65536, 32768}},
    {{6}, {16384, 1, 256, 2048, 65536, 32768, 32, 64, 65536, 32768}},
    {{7}, {16384, 1, 0, 2048, 64, 32, 32, 64, 64, 32}},
    {{8}, {16384, 1, 0, 2048, 65536, 32768, 32, 64, 65536, 32768}},
    {{9}, {16384, 1, 2048, 2048, 64, 32, 32768, 65536, 64, 32}},
    {{10}, {16384, 1, 0, 2048, 64, 32, 0, 0, 64, 32}},
    {{11}, {16384, 16, 256, 256, 2048, 256, 256, 256, 65536, 32768}},
    {{12}, {16384, 1, 256, 0, 2048, 256, 256, 256, 65536, 32768}},
    {{13}, {16384, 16, 256, 2048, 2048, 2048, 256, 256, 65536, 32768}},
    {{14}, {16384, 1, 0, 2048, 65536, 32768, 0, 0, 65536, 32768}},
    {{15}, {16384, 0, 0, 2048, 64, 32, 32, 64, 65536, 32768}},
    {{16}, {16384, 1, 2048, 0, 65536, 32768, 32768, 65536, 0, 0}},
    {{17}, {16384, 1, 256, 0, 2048, 256, 256, 256, 65536, 32768}},
    {{18}, {16384, 1, 2048, 2048, 64, 32, 32, 64, 65536, 32768}},
    {{19}, {16384, 16, 256, 256, 2048, 256, 32768, 65536, 65536, 32768}},
    {{20}, {16384, 16, 256, 2048, 65536, 32768, 32768, 65536, 65536, 32768}},
    {{21}, {1, 16, 256, 2048, 2048, 256, 0, 0, 65536, 32768}},
    {{22}, {1, 16, 256, 2048, 2048, 0, 32768, 65536, 65536, 32768}},
    {{23}, {1, 1, 2048, 2048, 2048, 256, 32768, 65536, 65536, 32768}},
    {{24}, {1, 1, 2048, 2048, 65536, 32768, 32768, 65536, 65536, 32768}},
    {{25}, {1, 1, 0, 2048, 0, 0, 32768, 65536, 65536, 32768}},
    {{26}, {1, 1, 0, 2048, 2048, 0, 32768, 65536, 65536, 32768}},
    {{27}, {1, 1, 256, 2048, 65536, 32768, 32768, 65536, 65536, 32768}},
    {{28}, {16384, 16, 256, 2048, 2048, 256, 32768, 65536, 65536, 32768}},
    {{29}, {1, 16, 256, 2048, 2048, 256, 32768, 65536, 64, 32}},
    {{30}, {1, 1, 0, 2048, 64, 32, 0, 0, 64, 32}},
    {{31}, {0, 16, 0, 0, 0, 0, 0, 0, 0, 0}},
    {{32}, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
    {{33, 46}, {0, 0, 0, 2048, 0, 0, 0, 0, 0, 0}},
    {{34, 42}, {0, 1, 0, 2048, 0, 0, 0, 0, 0, 0}},
    {{35, 40, 41}, {0, 0, 0, 2048, 64, 32, 0, 0, 64, 32}},
    {{36}, {0, 1, 2048, 2048, 64, 32, 0, 0, 64, 32}},
    {{37, 38, 43}, {0, 1, 0, 2048, 64, 32, 0, 0, 64, 32}},
    {{39, 45}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {{44}, {0, 16, 0, 2048, 64, 32, 0, 0, 0, 0}},
    {{47}, {0, 1, 2048, 0, 0, 0, 0, 0, 0, 0}},
};

// Takes the first row that fits, so a specific row must stand before the one for any code. The
// column is not checked and must be 0 to 2.
template <size_t N>
uint32_t first_match(const BeepRow3 (&rows)[N], uint32_t code, uint32_t column) {
    for (const BeepRow3& row : rows) {
        if ((row.first == 0 && row.last == 0) || (code >= row.first && code <= row.last)) return row.bits[column];
    }
    return 0;
}

// The listener key tables: the events of row 0, then what rows 1 and 2 add.
bool in_row0(int32_t e) {
    return (e >= 3101 && e <= 3103) || e == 3121 || e == 3123 || e == 3124 || e == 3126 || e == 3127 || e == 3129 ||
           e == 3130 || e == 3132 || e == 3133 || e == 3401 || e == 3402 || e == 3903 || e == 4021 || e == 4022;
}
// Rows 1 and 2 both include row 0 but differ from each other: event 3705 is in row 1 (3703 to
// 3723), while row 2 takes only 3707, 3708 and 3713 upwards from that range.
bool in_row(int32_t row, int32_t e) {
    if (in_row0(e)) return true;
    if (row == 1) {
        return e == 3061 || e == 3111 || e == 3116 || e == 3611 || e == 3621 || e == 3631 || e == 3632 ||
               (e >= 3703 && e <= 3723) || (e >= 3752 && e <= 3777);
    }
    if (row == 2) return e == 3707 || e == 3708 || (e >= 3713 && e <= 3723) || (e >= 3752 && e <= 3777);
    return false;
}

bool guide_on_screen() {
    uint32_t kind = dlg_GetCurrentRequest()->kind;
    return kind == DLGKIND_FNGUIDE || kind == DLGKIND_INVGUIDE;
}

}  // namespace

// ---- requests ---------------------------------------------------------------------------------------

void view_Init() {
    // Resets the request state and the executor table; the view flags, scenario depth and last
    // response keep their values.
    APP_LogIn(kViewLog, kLocView, 0, nullptr, "view_Init");
    DRAW_OSD_Init(0);
    s_current = nullptr;
    s_callback = nullptr;
    s_executing.store(0);
    // Wipes every registration, so an executor set before this call is lost. The three built-in
    // ones follow for that reason.
    std::memset(s_executors, 0, sizeof s_executors);
    s_executors[VIEW_KIND_DLG] = view_Dlg;
    s_executors[VIEW_KIND_UUD] = uud_DrawView;
    s_executors[MENU_VIEW_KIND] = view_Menu;
    uint8_t language = 0;
    // The text mode is left alone when the setting cannot be read.
    if (evth_Stg_GetValue(164, &language) == 0) DRAW_OSD_SetTextMode(language);
}

// Kinds 10, 15 and those from 26 up are dropped without a report. A later registration replaces
// the earlier one, the built-in ones included.
void view_SetExecutor(uint32_t kind, ViewExecutor executor) {
    if (kind < VIEW_KIND_NUM && kind != 10 && kind != 15) s_executors[kind] = executor;
}

// True while a step runs and between steps that returned 2. A dialog drawn through
// view_SendRequest does not count.
bool view_IsExecuting() { return s_executing.load() != 0; }

int32_t view_OSD_Disp_Req() {
    DrawOsdDispReq request{1, 1};
    if (DRAW_OSD_DispRequest(&request) != 0) {
        APP_LogErr(kViewLog, kLocView, 8, 0);
        return 1;
    }
    return 0;
}

// Returns the first step's result: 2 means the request goes on and the callback will report its
// end. A request that ends in its first step reports only through this return value, since
// view_Dispatch alone calls the callback.
int32_t view_SendRequest(const ViewRequest* request) {
    APP_LogIn(kViewLog, kLocView, 0, nullptr, "view_SendRequest");
    if (request == nullptr) {
        APP_LogErr(kViewLog, kLocView, 2, 0);
        return 1;
    }
    // The hook runs before the executor is looked up, so it has already run when the request is
    // then refused.
    if (PreRequest pre = request->kind < VIEW_KIND_NUM ? pre_request_of(request->kind) : nullptr) pre(request->data);
    ViewExecutor executor = request->kind < VIEW_KIND_NUM ? s_executors[request->kind] : nullptr;
    if (executor == nullptr) {
        APP_LogErr(kViewLog, kLocView, 5, request->kind);
        return 1;
    }
    // Only a restart of the same running executor is refused, and modes 1 and 2 lift even that. A
    // request for a different executor takes over at once, and the callback of the one it
    // displaces is overwritten without being called.
    if (s_executing.load() != 0 && executor == s_current && request->mode != 1 && request->mode != 2) {
        APP_LogErr(kViewLog, kLocView, 5, request->kind);
        APP_LogInf(kViewLog, kLocView, 0, request->kind, "view_SendRequest ohter exec err");
        return 1;
    }
    // Set before the executor draws, and left set whatever the executor returns; view_ResumeDraw
    // and view_KeepSuspended clear it.
    APP_SetAppFlag(APP_FLAG_DRAW_SUSPENDED, 1);
    // The dialog runs directly and leaves s_current, s_callback and s_executing untouched, so it
    // can be drawn between two steps of another request without breaking that request.
    if (request->kind == VIEW_KIND_DLG) return executor(request->data);
    s_current = executor;
    s_callback = request->callback;
    return view_Execute(request->data);
}

// Runs one step. The data is the request's own on the first step and a view response on later
// ones, so an executor must know from its own state which it was handed.
int32_t view_Execute(void* data) {
    APP_LogIn(kViewLog, kLocView, 0, nullptr, "view_Execute");
    if (s_current == nullptr) {
        APP_LogErr(kViewLog, kLocView, 5, 0);
        return 1;
    }
    // Set before the call, so that a response sent from inside the step already finds an executor
    // running.
    s_executing.store(1);
    int32_t result = s_current(data);
    // 2 is the one result that keeps the request open.
    if (result != 2) s_executing.store(0);
    return result;
}

void view_Dispatch(const uint8_t* response) {
    APP_LogIn(kViewLog, kLocView, 0, nullptr, "view_Dispatch");
    // The cast only fits the executor's untyped parameter.
    int32_t result = view_Execute(const_cast<uint8_t*>(response));
    // 2 means another response is awaited, so the callback has to wait too.
    if (result > 1) return;
    APP_LogInf(kViewLog, kLocView, 0, static_cast<uint32_t>(result), "view_CallBack");
    // Copied out first because the state is cleared before the call. The callback may then send a
    // new request, whose executor and callback would be lost if the clearing came afterwards.
    ViewCallback callback = s_callback;
    // The executor's request ends with its completion.
    s_current = nullptr;
    s_callback = nullptr;
    if (callback == nullptr) {
        APP_LogErr(kViewLog, kLocView, 15, 0);
        return;
    }
    if (callback(result) == 1) APP_LogInf(kViewLog, kLocView, 0, 0, "view_CallBack  callback exec err");
}

// The 2 returned on success is also the result that keeps a request open in view_Execute. A
// missing executor is logged, but the response is still sent.
int32_t view_SendResponse(const uint8_t* response) {
    APP_LogIn(kViewLog, kLocView, 0, nullptr, "view_SendResponse");
    if (response == nullptr) return 1;
    if (s_executing.load() == 0) APP_LogInf(kViewLog, kLocView, 0, 0, "view_SendResponse no executor");
    // The message type fills bytes 0 and 1, bytes 2 and 3 stay zero, and the 28 response bytes
    // follow from byte 4 to byte 31.
    uint8_t message[APP_MSG_SIZE] = {};
    const uint16_t type = APP_MSG_VIEW;
    std::memcpy(message, &type, sizeof type);
    std::memcpy(message + 4, response, VIEW_RESPONSE_SIZE);
    int32_t result = 2;
    // The no-wait send keeps the drawing side from blocking on a full buffer; the failure is
    // returned as 1 instead.
    if (CMN_SndMbfNoWait(APP_MBF, message, APP_MSG_SIZE) != 0) {
        APP_LogErr(kViewLog, kLocView, 16, response[0]);
        result = 1;
    }
    // Writes the event only when the first response byte differs from the previous one, so a run
    // of equal responses leaves one entry. This happens even if the send failed.
    if (s_last_response.exchange(response[0]) != response[0]) {
        CMN_BlogEventParamArgs(0, response[0] + 0x100001u, 0, response);
    }
    return result;
}

void view_SuspendDraw() {
    APP_SetAppFlag(APP_FLAG_DRAW_SUSPENDED, 1);
    view_SetFlags(VIEW_FLAG_SUSPENDED, 1);
}

// Undoes view_SuspendDraw, then asks for one kind of drawing: forced sets VIEW_FLAG_FORCED,
// otherwise VIEW_FLAG_REDRAW. The other bit is not cleared.
void view_ResumeDraw(bool forced) {
    APP_SetAppFlag(APP_FLAG_DRAW_SUSPENDED, 0);
    view_SetFlags(VIEW_FLAG_SUSPENDED, 0);
    view_SetFlags(forced ? VIEW_FLAG_FORCED : VIEW_FLAG_REDRAW, 1);
}

// Ends with the same bits as view_ResumeDraw(true), but raises the forced flag before the
// suspended one falls, so no reader sees both of them clear in between.
void view_KeepSuspended() {
    APP_SetAppFlag(APP_FLAG_DRAW_SUSPENDED, 0);
    view_SetFlags(VIEW_FLAG_FORCED, 1);
    view_SetFlags(VIEW_FLAG_SUSPENDED, 0);
}

// Each change is one atomic step, so tasks changing different bits do not undo each other. Several
// bits can be passed together.
void view_SetFlags(uint8_t bits, uint8_t on) {
    if (on != 0) s_flags.fetch_or(bits);
    else s_flags.fetch_and(static_cast<uint8_t>(~bits));
}
uint8_t view_GetFlags() { return s_flags.load(); }
void view_ClearFlags() { s_flags.store(0); }

// The depth grows only on a successful push, yet the root is returned either way; a caller that
// needs to know of a failure must compare view_GetScenarioDepth.
QvEngineObject* view_PushScenario(int32_t type) {
    QvEngineContext* engine = APP_GetCurrentContext();
    if (QvEngineContext_PushScenario(engine, scenario_of(type)) == QV_OK) ++s_depth;
    return QvEngineContext_GetRoot(engine);
}

void view_PopScenario() {
    // The depth never falls below 0, even if the engine pops a scenario that was not counted here.
    if (QvEngineContext_PopScenario(APP_GetCurrentContext()) == QV_OK && s_depth > 0) --s_depth;
}

int32_t view_GetScenarioDepth() { return s_depth; }

int32_t APP_SetIconRequest(uint32_t object, uint32_t, uint16_t kind) {
    DrawOsdCommandReq command{QvEngineContext_GetRoot(APP_GetCurrentContext()), object, kind};
    if (DRAW_OSD_ObjectCommand(&command) != 0) {
        APP_LogErr(kViewLog, kLocView, 8, object);
        return 1;
    }
    return 0;
}

bool APP_IsNoMediaInfo() {
    const PlayMediaInfo* info = play_GetMediaInfo();
    return info->mount != 0 || info->status != 1;
}

// ---- dialog timer ---------------------------------------------------------------------------------

int32_t APP_ArmDlgTimer() {
    uint8_t value = 0;
    if (evth_Stg_GetValue(168, &value) != 0) return 1;
    if (value != kGuideSetting) return 0;
    APP_StopDlgTimer();
    int32_t tenths = CMN_BkupRead(kDlgTimerItem);
    // An item of 0 or below gives 500 ms; 20 gives 2000 ms.
    uint32_t ms = tenths > 0 ? static_cast<uint32_t>(tenths) * 100 : 500;
    uint8_t number = start_timer(SYS_TIMER_MODE_ONCE, ms, APP_DlgTimerUp_CB);
    if (number == 0) return 1;
    s_dlg_timer.store(number);
    // Moves on only after a successful start, so timeouts posted for earlier armings stop matching
    // in APP_CheckDlgTimerType.
    s_dlg_sequence.fetch_add(1);
    return 0;
}

void APP_StopDlgTimer() {
    // The exchange hands the number to one caller only, so two tasks stopping at once do not stop
    // the same timer twice.
    uint8_t timer = s_dlg_timer.exchange(0);
    if (timer != 0) SYS_TIMER_Stop(timer);
}

// Returns 0 if the timeout belongs to the latest arming. With the counter at 6, a queued event
// carrying 5 gets 1 and leaves the newer timer running.
int32_t APP_CheckDlgTimerType(uint8_t sequence) {
    if (sequence != s_dlg_sequence.load()) return 1;
    APP_StopDlgTimer();
    return 0;
}

// Runs in the timer task: only posts.
int32_t APP_DlgTimerUp_CB(uint8_t number) {
    // 0 is tested by itself because s_dlg_timer is also 0 after a stop, and the two would compare
    // equal.
    if (number == 0 || number != s_dlg_timer.load()) return 0;
    uint8_t sequence = s_dlg_sequence.load();
    app_PostEventNoWait(APP_SRC_APP, APP_EVT_HELP_GUIDE_TIMEOUT, &sequence, 1);
    return 0;
}

// ---- invalid-operation dialog ----------------------------------------------------------------------

void APP_SetInvalidityType(int32_t type) { s_inv_type = type; }

// Type 3 is changed to 0 for good, until the next APP_SetInvalidityType, when setting 180 reads 1
// to 4. APP_GetInvalidityDlgID then gives 4096 instead of 3328, so the order of the two calls
// matters.
int32_t APP_AdjustInvalidityType() {
    uint8_t value = 0;
    if (s_inv_type == 3 && evth_Stg_GetValue(180, &value) == 0 && value >= 1 && value <= 4) s_inv_type = 0;
    return s_inv_type;
}

uint16_t APP_GetInvalidityDlgID() {
    APP_LogIn(kViewLog, kLocView, 0, nullptr, "APP_GetInvalidityDlgID");
    // Chooses within the pairs of types 11 to 13: type 11 gives 3332 when it holds and 3331
    // otherwise.
    bool two = APP_IsSetting169Two();
    switch (s_inv_type) {
        case 1: case 2: case 3: case 4: return 3328;
        case 5: return 3337;
        case 6: return 3329;
        case 7: return 3330;
        case 8: return 3339;
        case 9: return 3338;
        case 10: return 3342;
        case 11: return two ? 3332 : 3331;
        case 12: return two ? 3334 : 3333;
        case 13: return two ? 3336 : 3335;
        case 14: return 3340;
        case 15: return 3350;
        case 16: return 3343;
        case 17: return 3344;
        case 18: return 3353;
        case 19: return 3354;
        case 20: return 3352;
        case 21: return 3357;
        case 22: return 3358;
        case 23: return 3356;
        case 24: return 3360;
        case 25: return 3362;
        case 26: return 3351;
        default: return 4096;
    }
}

int32_t APP_SetInvalidityDlgTimer() {
    APP_LogIn(kViewLog, kLocView, 0, nullptr, "APP_SetInvalidityDlgTimer");
    // Advanced before the start, so earlier timeouts become stale even when the new timer cannot
    // be started.
    s_inv_sequence.fetch_add(1);
    int32_t fifths = CMN_BkupRead(kInvTimerItem);
    // An item of 15 gives 3000 ms. Unlike the dialog timer there is no fallback: 0 or a negative
    // item asks for 0 ms.
    uint32_t ms = (fifths > 0 ? static_cast<uint32_t>(fifths) : 0) * 200;
    uint8_t number = start_timer(SYS_TIMER_MODE_ONCE, ms, APP_InvalidityDlgTimerUp_CB);
    if (number == 0) {
        APP_LogErr(kViewLog, kLocView, 14, 0);
        return 1;
    }
    s_inv_timer.store(number);
    return 0;
}

int32_t APP_KillInvalidityDlgTimer() {
    APP_LogIn(kViewLog, kLocView, 0, nullptr, "APP_KillInvalidityDlgTimer");
    // The number is forgotten before the stop, so a callback that still comes for it finds no
    // match and posts nothing, even if the stop fails.
    uint8_t timer = s_inv_timer.exchange(0);
    if (timer != 0 && SYS_TIMER_Stop(timer) != SYS_TIMER_OK) {
        APP_LogErr(kViewLog, kLocView, 14, timer);
        return 1;
    }
    return 0;
}

uint8_t APP_GetInvalidityDlgTimerSeq() { return s_inv_sequence.load(); }

int32_t APP_TentativeDispInvalidityDlg() {
    APP_LogIn(kViewLog, kLocView, 0, nullptr, "APP_TentativeDispInvalidityDlg");
    return dlg_DrawReq_Debug("InvalidOperation");
}

// Runs in the timer task: only posts; a failed post keeps the sequence for the retry timer.
int32_t APP_InvalidityDlgTimerUp_CB(uint8_t number) {
    APP_LogIn(kViewLog, kLocView, 0, nullptr, "APP_InvalidityDlgTimerUp_CB");
    if (number == 0 || number != s_inv_timer.load()) return 0;
    uint8_t sequence = s_inv_sequence.load();
    if (app_PostEventNoWait(APP_SRC_APP, APP_EVT_INV_DLG_TIMEOUT, &sequence, 1) != 0) {
        APP_LogErr(kViewLog, kLocView, 16, sequence);
        // Stored before the retry timer starts, because its callback reads it and may run at once.
        s_inv_retry_sequence.store(sequence);
        APP_SetInvalidityDlgRetryTimer();
    }
    return 0;
}

// Sends the kept sequence and re-arms itself after each failed post, so it tries about every 10 ms
// until the post succeeds or the timer cannot be started.
int32_t APP_InvalidityDlgRetryTimerUp_CB(uint8_t) {
    APP_LogIn(kViewLog, kLocView, 0, nullptr, "APP_InvalidityDlgRetryTimerUp_CB");
    // Cleared before the post, since a re-arm below stores a new number that must not be
    // overwritten.
    s_inv_retry_timer.store(0);
    uint8_t sequence = s_inv_retry_sequence.load();
    if (app_PostEventNoWait(APP_SRC_APP, APP_EVT_INV_DLG_TIMEOUT, &sequence, 1) != 0) {
        APP_LogErr(kViewLog, kLocView, 16, sequence);
        APP_SetInvalidityDlgRetryTimer();
    }
    return 0;
}

int32_t APP_SetInvalidityDlgRetryTimer() {
    APP_LogIn(kViewLog, kLocView, 0, nullptr, "APP_SetInvalidityDlgRetryTimer");
    uint8_t number = start_timer(1, kRetryMs, APP_InvalidityDlgRetryTimerUp_CB);
    if (number == 0) return 1;
    s_inv_retry_timer.store(number);
    return 0;
}

// ---- beep ----------------------------------------------------------------------------------------------

void APP_SetBeep(uint32_t screen_code, uint32_t kind) {
    if (kind == 27) {
        APP_SetPendingBeep(2);
        return;
    }
    if (APP_GetPendingBeep() != 0) return;
    uint32_t bits = 0;
    switch (kind) {
        case 10: case 11: case 23: bits = 2048; break;
        case 12: case 13: case 22: bits = 256; break;
        case 21: bits = 1; break;
        case 25: bits = 0x10000; break;
        case 26: bits = 0x8000; break;
        // Subtracting 14 turns the kind into a column: kind 16 reads column 2.
        case 14: case 15: case 16: bits = first_match(kTableA, screen_code, kind - 14); break;
        case 18: case 19: case 20: bits = first_match(kTableB, screen_code, kind - 18); break;
        default:
            if (kind <= 9) {
                for (const BeepRow10& row : kTableC) {
                    for (uint8_t code : row.codes) {
                        // Code 0 marks an unused slot in a row, so it is skipped; otherwise screen
                        // 0 would match every row with a free slot.
                        if (code != 0 && code == screen_code && row.bits[kind] != 0) bits = row.bits[kind];
                    }
                }
            }
            break;
    }
    // A lookup without a result leaves the pending beep as it was.
    if (bits != 0) APP_SetPendingBeep(bits);
}

uint32_t APP_SetDlgKeyMask(uint32_t sound_class, uint32_t kind) {
    APP_SetBeep(sound_class, kind);
    // The answer depends on the kind alone, not on whether the beep was accepted.
    return kind == 27 ? 2 : sound_class;
}

// Only params[0], the event, is examined. Returns 1 for bad arguments, an unreadable setting or a
// failed erase, and 0 both when the event was handled and when the row does not contain it.
int32_t APP_SetListenerKeyTable(int32_t row, int32_t count, const int32_t* params, QvEngineContext* engine) {
    uint8_t guide = 0;
    if (evth_Stg_GetValue(168, &guide) != 0 || count < 1 || params == nullptr || row < 0 || row > 2) return 1;
    if (!in_row(row, params[0])) return 0;
    // A guide on screen is erased; with none showing, the dialog factor is set instead.
    if (guide_on_screen()) {
        if (dlg_EraseRequest(3) != 0) return 1;
    } else {
        dlg_SetFactor(0x40000, 1);
    }
    // Comes last, so a failed erase sends no event to the engine.
    if (guide == kGuideSetting) QvEngineContext_SendEvent(engine, 4230);
    return 0;
}
