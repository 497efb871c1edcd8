// Direct printing: the screen of a print job on a printer connected over USB. It starts the
// job (the print selection or the picture shown), shows the printing and progress dialogs,
// follows the print control's reports (progress, completion, abort, printer errors), lets the
// user cancel, and ends with a confirmation that returns to the single image. The printing
// itself is the print control's; this screen only asks it to start and to stop.
#include <cstdint>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/mode/mode_ctrl.h"
#include "app/ui/dlg.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_local.h"
#include "app/ui/play/play_sel.h"
#include "connect/prtctrl/prt_ctrl.h"

namespace {

constexpr uint32_t QVT_PRINT_PROGRESS = 4131;
constexpr uint32_t QVT_PRINT_ABORT_IND = 4132;
constexpr uint32_t QVT_PRINT_ABORT_COMP = 4133;
constexpr uint32_t QVT_PRINT_COMP = 4134;
constexpr uint32_t QVT_DLG_SELECT_EXEC = 4141;
constexpr uint32_t QVT_YUV_MUTE_FIN = 4020;  // the mode task's answer to a picture-plane mute
constexpr uint32_t QVT_PRT_DLG_PROGRESS = 8801;
constexpr uint32_t QVT_PRT_DLG_PRTCOMP = 8803;
constexpr uint32_t QVT_PRT_DLG_PRTSTOP = 8804;
constexpr uint32_t QVT_PRT_DLG_PRTBUSY = 8805;
constexpr uint32_t QVT_PRT_DLG_FATALPRTERR = 8807;

constexpr uint16_t kDlgStarted_prt = 2306, kDlgProgress_prt = 2307, kDlgStopping_prt = 2308, kDlgDone_prt = 2309,
                   kDlgBusy_prt = 2326;
constexpr uint32_t kEraseAll_prt = 5;

constexpr uint32_t kFlagAbortReported = 1;
constexpr uint32_t kFlagPowerOff = 4;

struct PrintValues_prt {
    uint32_t flags;
    bool muted;   // this screen muted the picture plane for an HDMI change
    bool script;  // the change step took a power-off or a pulled cable while it waited
};
PrintValues_prt s_print;

// The printer's error codes: the error kind and what the screen does.
enum PrintAction : uint32_t { kActNone = 0, kActFatal = 1, kActClearable = 16, kActBusy = 32, kActCleared = 48 };
struct ErrorRow_prt {
    uint8_t code, kind;
    uint32_t action;
};
// While printing, in the error state and in the change step.
constexpr ErrorRow_prt kFullTable_prt[] = {
    {1, 11, kActFatal},      {4, 9, kActFatal},       {7, 13, kActFatal},      {12, 18, kActClearable}, {2, 16, kActClearable},
    {13, 17, kActClearable}, {11, 18, kActClearable}, {5, 15, kActClearable},  {8, 19, kActClearable},  {10, 20, kActClearable},
    {3, 16, kActClearable},  {6, 15, kActClearable},  {9, 19, kActClearable},  {14, 15, kActBusy},      {0, 8, kActCleared},
};
// While stopping, with the printer busy and at the end's confirmation.
constexpr ErrorRow_prt kShortTable_prt[] = {{1, 11, kActFatal}, {4, 9, kActFatal}, {7, 13, kActFatal}, {14, 8, kActBusy}, {0, 8, kActNone}};

template <size_t N>
ErrorRow_prt look_up_prt(const ErrorRow_prt (&table)[N], uint8_t code) {
    for (const ErrorRow_prt& r : table)
        if (r.code == code) return r;
    return ErrorRow_prt{code, 8, kActNone};
}

uint8_t error_code_prt(const EvthContext* ctx) {
    return ctx != nullptr && ctx->event_data != nullptr ? ctx->event_data[0] : 0;
}

void draw_prt(uint16_t dialog) {
    if (dlg_DrawRequest(dialog, 0) != 0) play_log_err(5, dialog);
}
void erase_prt() { dlg_EraseRequest(kEraseAll_prt); }

int32_t post_print(const EvthContext* ctx, uint32_t event) { return play_Post(ctx, event); }

// Leaves printing through the playback dialog of the error's kind.
int32_t fatal_prt(const EvthContext* ctx, const ErrorRow_prt& r) {
    play_SetDlgKind(r.kind);
    return evth_play_cmn_GoChgStateProc(ctx, 25);
}

}  // namespace

bool play_PrintIsMuted() { return s_print.muted; }

uint16_t play_PrintErrorDialog(uint32_t kind) {
    switch (kind) {
        case 15: return 2312;
        case 16: return 2321;
        case 17: return 2325;
        case 18: return 2322;
        case 19: return 2315;
        case 20: return 2318;
        default: return 0;
    }
}

namespace {

void draw_error_prt(uint32_t kind) {
    uint16_t dialog = play_PrintErrorDialog(kind);
    if (dialog != 0) draw_prt(dialog);
}

// ---- the job ----------------------------------------------------------------------------------

int32_t evth_play_print_entry(const EvthContext* ctx) {
    play_log_in(110, "evth_play_print_entry");
    play_RecordState(ctx);
    s_print = PrintValues_prt{};
    play_SetDlgKind(8);
    draw_prt(kDlgStarted_prt);
    int32_t result = evth_play_select_StartPrint();
    if (result != 0) play_log_err(1, static_cast<uint32_t>(result));
    return result;
}

int32_t evth_play_print_progStart(const EvthContext* ctx) {
    erase_prt();
    return post_print(ctx, QVT_PRT_DLG_PROGRESS);
}

int32_t evth_play_print_progress_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    draw_prt(kDlgProgress_prt);
    return 0;
}

int32_t evth_play_print_comp(const EvthContext* ctx) {
    erase_prt();
    return post_print(ctx, QVT_PRT_DLG_PRTCOMP);
}

int32_t evth_play_print_prtingCancel(const EvthContext* ctx) {
    play_log_in(111, "evth_play_print_prtingCancel");
    erase_prt();
    int32_t result = 0;
    if (PRT_CTRL_AbortPrint() != 0) {
        play_log_err(1, 0);
        result = 1;
    }
    s_print.flags = 0;
    post_print(ctx, QVT_PRT_DLG_PRTSTOP);
    return result;
}

int32_t evth_play_print_AbortInd(const EvthContext* ctx) {
    erase_prt();
    s_print.flags |= kFlagAbortReported;
    return post_print(ctx, QVT_PRT_DLG_PRTSTOP);
}

// The power switch while printing: the job stops first, the stopping state powers off.
int32_t evth_play_print_prting_PWOff(const EvthContext* ctx) {
    erase_prt();
    s_print.flags |= kFlagPowerOff;
    return post_print(ctx, QVT_PRT_DLG_PRTSTOP);
}

int32_t evth_play_print_prtingErr(const EvthContext* ctx) {
    ErrorRow_prt r = look_up_prt(kFullTable_prt, error_code_prt(ctx));
    switch (r.action) {
        case kActFatal: return fatal_prt(ctx, r);
        case kActClearable:
            erase_prt();
            play_SetDlgKind(r.kind);
            return post_print(ctx, QVT_PRT_DLG_FATALPRTERR);
        case kActBusy: erase_prt(); return post_print(ctx, QVT_PRT_DLG_PRTBUSY);
        default: return 0;
    }
}

// ---- the end, stopping, busy, error ---------------------------------------------------------------

int32_t evth_play_print_endConfirm_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    draw_prt(kDlgDone_prt);
    return 0;
}
int32_t evth_play_print_endConfirm_exec(const EvthContext* ctx) {
    erase_prt();
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}
int32_t evth_play_print_wait_prtErr(const EvthContext* ctx) {
    ErrorRow_prt r = look_up_prt(kShortTable_prt, error_code_prt(ctx));
    if (r.action == kActFatal) {
        erase_prt();
        return fatal_prt(ctx, r);
    }
    if (r.action == kActBusy) {
        erase_prt();
        return post_print(ctx, QVT_PRT_DLG_PRTBUSY);
    }
    return 0;
}

int32_t evth_play_print_prtStop_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    draw_prt(kDlgStopping_prt);
    if ((s_print.flags & kFlagPowerOff) != 0) return evth_play_cmn_GoChgStateProc(ctx, 23);
    return 0;
}
int32_t evth_play_print_prtStop_cancel(const EvthContext* ctx) {
    erase_prt();
    return post_print(ctx, QVT_PRT_DLG_PRTCOMP);
}
int32_t evth_play_print_prtStop_abortComp(const EvthContext* ctx) {
    erase_prt();
    if ((s_print.flags & kFlagAbortReported) != 0) return evth_play_cmn_GoChgStateProc(ctx, 24);
    return post_print(ctx, QVT_PRT_DLG_PRTCOMP);
}
int32_t evth_play_print_prtStop_prtErr(const EvthContext* ctx) {
    ErrorRow_prt r = look_up_prt(kShortTable_prt, error_code_prt(ctx));
    if (r.action == kActFatal) return fatal_prt(ctx, r);
    if (r.action == kActBusy) {
        erase_prt();
        return post_print(ctx, QVT_PRT_DLG_PRTBUSY);
    }
    return 0;
}

int32_t evth_play_print_prterBusy_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    if (PRT_CTRL_AbortPrint() != 0) play_log_err(1, 1);
    draw_prt(kDlgBusy_prt);
    return 0;
}
int32_t evth_play_print_prterBusy_cancel(const EvthContext* ctx) {
    erase_prt();
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}
int32_t evth_play_print_prterBusy_prtErr(const EvthContext* ctx) {
    ErrorRow_prt r = look_up_prt(kShortTable_prt, error_code_prt(ctx));
    return r.action == kActFatal ? fatal_prt(ctx, r) : 0;
}
int32_t evth_play_print_prterBusy_unmount(const EvthContext* ctx) {
    erase_prt();
    play_SetDlgKind(1);
    return evth_play_cmn_GoChgStateProc(ctx, 25);
}

int32_t evth_play_print_fatalErr_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    draw_error_prt(play_GetDlgKind());
    return 0;
}
int32_t evth_play_print_fatalErr_prtErr(const EvthContext* ctx) {
    ErrorRow_prt r = look_up_prt(kFullTable_prt, error_code_prt(ctx));
    switch (r.action) {
        case kActFatal: play_SetDlgKind(r.kind); return 0;
        case kActClearable:
            play_SetDlgKind(r.kind);
            draw_error_prt(r.kind);
            return 0;
        case kActBusy: erase_prt(); return post_print(ctx, QVT_PRT_DLG_PRTBUSY);
        case kActCleared:
            erase_prt();
            play_SetDlgKind(r.kind);
            return post_print(ctx, QVT_PRT_DLG_PROGRESS);
        default: return 0;
    }
}

// An HDMI change while printing: the picture plane is muted once (the dialogs stay), and the
// panel drawn again. The mode task's answer comes back as event 4020 {control result, result,
// kind: 1 mute, 0 unmute}; a busy answer asks again. The change step unmutes the plane and
// changes the screen only on the unmute's answer.
constexpr uint32_t kMuteAnswerBusy = 4;
constexpr uint8_t kKindUnmute = 0, kKindMute = 1;

// The completions run in the mode task: they hand the answer to the application.
int32_t post_mute_answer_prt(const uint8_t* record, uint8_t kind) {
    if (record == nullptr) return 2;
    const uint8_t payload[3] = {record[2], record[3], kind};
    if (APP_PostEvent(APP_SRC_MODE, record[0], payload, sizeof payload) != 0) {
        play_log_err(2, record[0]);
        return 2;
    }
    return 0;
}
int32_t evth_play_print_yuv_mute_cb(uint8_t* record) { return post_mute_answer_prt(record, kKindMute); }
int32_t evth_play_print_yuv_mute_clear_cb(uint8_t* record) { return post_mute_answer_prt(record, kKindUnmute); }

bool request_mute_prt(bool on) {
    ModeMuteReq req{on ? 0x1000u : 0u, on ? evth_play_print_yuv_mute_cb : evth_play_print_yuv_mute_clear_cb};
    if (MODE_CTRL_ReqYuvMute(&req) != 0) {
        play_log_err(1, on ? 1 : 0);
        return false;
    }
    return true;
}
// 0 asked (the flag set), 1 refused.
int32_t mute_prt() {
    if (!request_mute_prt(true)) return 1;
    s_print.muted = true;
    return 0;
}
int32_t evth_play_print_yuv_mute(const EvthContext* ctx) {
    int32_t result = s_print.muted ? 0 : mute_prt();
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    return result;
}

uint8_t answer_kind_prt(const EvthContext* ctx) { return ctx != nullptr && ctx->event_data != nullptr ? ctx->event_data[2] : 0xFF; }
uint8_t answer_result_prt(const EvthContext* ctx) { return ctx != nullptr && ctx->event_data != nullptr ? ctx->event_data[1] : 0; }

int32_t evth_play_print_yuv_mute_fin(const EvthContext* ctx) {
    if (answer_kind_prt(ctx) != kKindMute) return 0;
    uint8_t result = answer_result_prt(ctx);
    if (result == 0) return 0;
    s_print.muted = false;
    if (result == kMuteAnswerBusy) return mute_prt();
    play_log_err(1, result);
    return 1;
}

// The change step. A plane this screen muted is unmuted first; the screen changes on the
// answer. An unmute that cannot be asked, or that fails, changes the screen all the same:
// nothing else would ever take the screen out of the step.
int32_t unmute_prt() {
    if (!request_mute_prt(false)) return 1;
    s_print.muted = false;
    return 0;
}
int32_t evth_play_print_chgStateProc_entry(const EvthContext* ctx) {
    if (!s_print.muted) return evth_play_cmn_chgStateProc_entry(ctx);
    s_print.script = false;
    view_SuspendDraw();
    APP_SetScreenStateBit(0x80000000u, 1);
    if (unmute_prt() != 0) {
        evth_play_cmn_chgStateProc_entry(ctx);
        return 1;
    }
    return 0;
}
int32_t evth_play_print_yuv_mute_clear_fin(const EvthContext* ctx) {
    if (answer_kind_prt(ctx) != kKindUnmute) return 0;
    uint8_t result = answer_result_prt(ctx);
    if (result == kMuteAnswerBusy) {
        s_print.muted = true;
        if (unmute_prt() == 0) return 0;
    } else if (result != 0) {
        play_log_err(1, result);
    }
    // Answered, given up, or a repeat that could not be asked: the screen changes now.
    int32_t changed = evth_play_cmn_chgStateProc_entry(ctx);
    return result == 0 ? changed : 1;
}

// The change step waits for the unmute's answer. A fatal printer error meanwhile turns the
// change into the playback dialog of its kind, the error cleared turns that dialog back into
// the single image (a power-off or the cable's leaving stays); once the power switch or the
// cable asked for more in the step, the printer's reports change nothing.
int32_t evth_play_print_chgStateProc_prtErr(const EvthContext* ctx) {
    if (s_print.script) return 0;
    uint8_t code = error_code_prt(ctx);
    ErrorRow_prt r = look_up_prt(kFullTable_prt, code);
    if (r.action == kActFatal) {
        play_SetDlgKind(r.kind);
        return evth_play_bw_script(ctx);
    }
    if (code == 0) {
        play_SetDlgKind(8);
        if (play_GetChgStateType() == 25) play_SetChgStateType(14);
    }
    return 0;
}
// The power switch and the pulled cable while the step waits: the change it makes becomes
// theirs (power off, the cable's leaving) instead of being lost.
int32_t evth_play_print_chgStateProc_script(const EvthContext* ctx) {
    s_print.script = true;
    return evth_play_bw_script(ctx);
}

#define PLAY_PRINT_COMMON                                                                          \
    {QVT_USB_OUT, evth_play_usb_out}, {QVT_KEY_MODE_MEDIA, evth_play_cmn_mediaKey_print}, \
        {4181, evth_play_print_yuv_mute}, {4182, evth_play_print_yuv_mute}, {QVT_YUV_MUTE_FIN, evth_play_print_yuv_mute_fin}

const EvthHandlerRow kStartRows_prt[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_print_entry}, {QVT_PRINT_PROGRESS, evth_play_print_progStart},
    {QVT_PRINT_ABORT_IND, evth_play_print_AbortInd}, {QVT_PRINT_ABORT_COMP, evth_play_print_comp},
    {QVT_PRINT_ERROR, evth_play_print_prtingErr},    {QVT_SW_PWER_OFF, evth_play_print_prting_PWOff},
    PLAY_PRINT_COMMON,
};
const EvthHandlerRow kProgressRows_prt[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_print_progress_entry}, {QVT_PRINT_PROGRESS, evth_play_print_progress_entry},
    {QVT_DLG_SELECT_EXEC, evth_play_print_prtingCancel},     {QVT_PRINT_ABORT_IND, evth_play_print_AbortInd},
    {QVT_PRINT_ABORT_COMP, evth_play_print_comp},            {QVT_PRINT_COMP, evth_play_print_comp},
    {QVT_PRINT_ERROR, evth_play_print_prtingErr},            {QVT_SW_PWER_OFF, evth_play_print_prting_PWOff},
    PLAY_PRINT_COMMON,
};
const EvthHandlerRow kEndRows_prt[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_print_endConfirm_entry}, {QVT_DLG_SELECT_EXEC, evth_play_print_endConfirm_exec},
    {QVT_KEY_PLAY, evth_play_print_endConfirm_exec},           {QVT_PRINT_ERROR, evth_play_print_wait_prtErr},
    {QVT_DRV_UNMOUNT, evth_play_cmn_drv_unmount},              {QVT_SW_PWER_OFF, evth_play_power_off},
    PLAY_PRINT_COMMON,
};
const EvthHandlerRow kStopRows_prt[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_print_prtStop_entry}, {QVT_DLG_SELECT_EXEC, evth_play_print_prtStop_cancel},
    {QVT_PRINT_ABORT_COMP, evth_play_print_prtStop_abortComp}, {QVT_PRINT_ERROR, evth_play_print_prtStop_prtErr},
    {QVT_SW_PWER_OFF, evth_play_power_off},                  PLAY_PRINT_COMMON,
};
const EvthHandlerRow kBusyRows_prt[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_print_prterBusy_entry}, {QVT_DLG_SELECT_EXEC, evth_play_print_prterBusy_cancel},
    {QVT_PRINT_ERROR, evth_play_print_prterBusy_prtErr},      {QVT_DRV_UNMOUNT, evth_play_print_prterBusy_unmount},
    {QVT_SW_PWER_OFF, evth_play_power_off},                   PLAY_PRINT_COMMON,
};
const EvthHandlerRow kErrorRows_prt[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_print_fatalErr_entry}, {QVT_DLG_SELECT_EXEC, evth_play_print_prtingCancel},
    {QVT_PRINT_ABORT_IND, evth_play_print_AbortInd},         {QVT_PRINT_ABORT_COMP, evth_play_print_prtStop_abortComp},
    {QVT_PRINT_COMP, evth_play_print_comp},                  {QVT_PRINT_ERROR, evth_play_print_fatalErr_prtErr},
    {QVT_SW_PWER_OFF, evth_play_print_prting_PWOff},         PLAY_PRINT_COMMON,
};
const EvthHandlerRow kChgRows_prt[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_print_chgStateProc_entry}, {QVT_PRINT_ERROR, evth_play_print_chgStateProc_prtErr},
    {QVT_SW_PWER_OFF, evth_play_print_chgStateProc_script}, {QVT_USB_OUT, evth_play_print_chgStateProc_script},
    {QVT_YUV_MUTE_FIN, evth_play_print_yuv_mute_clear_fin},
};
#undef PLAY_PRINT_COMMON

const EvthHandlerTable kStart_prt = evth_Table(kStartRows_prt);
const EvthHandlerTable kProgress_prt = evth_Table(kProgressRows_prt);
const EvthHandlerTable kEnd_prt = evth_Table(kEndRows_prt, &play_RmcnKeyTbl);
const EvthHandlerTable kStop_prt = evth_Table(kStopRows_prt);
const EvthHandlerTable kBusy_prt = evth_Table(kBusyRows_prt);
const EvthHandlerTable kError_prt = evth_Table(kErrorRows_prt);
const EvthHandlerTable kChg_prt = evth_Table(kChgRows_prt);

}  // namespace

const EvthStateRow play_PrintStates[] = {
    {7750, &kStart_prt}, {7751, &kProgress_prt}, {7752, &kEnd_prt}, {7753, &kStop_prt},
    {7754, &kBusy_prt},  {7756, &kError_prt},    {7758, &kChg_prt}, {0, nullptr},
};
