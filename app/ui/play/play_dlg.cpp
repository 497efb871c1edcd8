// The playback dialog screen: when playback cannot show an image (no card, no image, a medium
// that cannot be used or is busy, a card error, a printer error) it blanks the video plane,
// opens the dialog of the playback dialog kind and waits for a key or a medium event that
// leaves it, mostly by reopening the playback top.
#include <cstring>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/ui/dlg.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_local.h"

namespace {

constexpr uint32_t QVT_PLAY_DLG_READY = 4635;

struct DlgKindRow {
    uint32_t kind;
    uint32_t event;
    uint32_t state;
    uint16_t dialog;     // setting 169 not 2
    uint16_t dialog169;  // setting 169 is 2
};
const DlgKindRow kKinds[] = {
    {1, 4620, 7803, 261, 517},   {2, 4621, 7804, 1025, 1025}, {3, 4631, 7808, 257, 513},
    {4, 4634, 7811, 276, 525},   {5, 4622, 7805, 3584, 3584}, {6, 4623, 7806, 1026, 1026},
    {7, 4633, 7810, 2819, 2819}, {9, 4625, 7807, 2310, 2310}, {10, 4625, 7807, 2311, 2311},
    {11, 4625, 7807, 2319, 2319}, {12, 4625, 7807, 2320, 2320}, {13, 4625, 7807, 2313, 2313},
    {14, 4625, 7807, 2314, 2314}, {21, 4632, 7809, 0, 0},
};

constexpr uint32_t kSettingPlayModeDlg = 207;  // PLAY_MODE: 2 movie play
constexpr uint16_t kDlgNoImages = 1024;
constexpr uint32_t kNoCardDialogFinish = 8312;  // QVT_DIALOG_FINISH

const DlgKindRow* row_of(uint32_t kind) {
    for (const DlgKindRow& row : kKinds) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

struct DlgScreen {
    uint8_t redraw_in_init;
    uint8_t force_fill;
    uint32_t pend_print_kind;
    PlayPending pend;
};
DlgScreen s_dlg;

int32_t post_dlg(const EvthContext* ctx, uint32_t event) { return ctx == nullptr ? 1 : evth_Post(ctx, event); }

void record_state(const EvthContext* ctx) {
    if (ctx != nullptr && ctx->param_count > 1) app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
}

bool printer_kind(uint32_t kind) { return kind >= 9 && kind <= 14; }

// The view handler of view screen 17: black, shown; the request then ends.
int32_t view_Play_Dlg(void* data) {
    uint8_t event = play_ViewEvent(data);
    switch (event) {
        case 0:
            if (play_PaintYuv(0) != 0) {
                play_log_err(5, 0);
                return 2;
            }
            return 2;
        case 3:
            if (play_DispYuv(0) != 0) play_log_err(5, 3);
            return 2;
        case 8:
            view_ResumeDraw(false);
            return 0;
        default: play_log_err(19, event); return 2;
    }
}

int32_t yuv_fill(const EvthContext* ctx) {
    uint32_t kind = play_GetDlgKind();
    if (s_dlg.force_fill != 0 || !printer_kind(kind)) {
        s_dlg.force_fill = 0;
        view_SetExecutor(PLAY_VIEW_DLG, view_Play_Dlg);
        if (play_ViewRequest(PLAY_VIEW_DLG, 0) != 0) {
            play_log_err(1, kind);
            return 1;
        }
        return 0;
    }
    play_log_inf(" Not ReqYuvFill Dlg ", kind);
    return post_dlg(ctx, QVT_PLAY_DLG_READY);
}

int32_t init_entry(const EvthContext* ctx) {
    play_log_in(70, "evth_play_dlg_init_entry");
    app_PlayMng_SetMcrState(PLAY_MCR_DLG);
    record_state(ctx);
    s_dlg.pend_print_kind = 0;
    return yuv_fill(ctx);
}

int32_t init_fin(const EvthContext* ctx) {
    if (s_dlg.redraw_in_init != 0) {
        s_dlg.redraw_in_init = 0;
        return yuv_fill(ctx);
    }
    if (s_dlg.pend_print_kind != 0) play_SetDlgKind(s_dlg.pend_print_kind);
    return post_dlg(ctx, QVT_PLAY_DLG_READY);
}

int32_t top_entry(const EvthContext* ctx) {
    app_PlayMng_SetMcrState(PLAY_MCR_DLG);
    record_state(ctx);
    const DlgKindRow* row = row_of(play_GetDlgKind());
    if (row == nullptr) {
        play_log_err(19, play_GetDlgKind());
        return 0;
    }
    return post_dlg(ctx, row->event);
}

// The dialog of the kind, over the blanked plane.
int32_t draw_kind_dialog(const EvthContext* ctx) {
    const DlgKindRow* row = row_of(play_GetDlgKind());
    if (row == nullptr) {
        play_log_err(19, play_GetDlgKind());
        return 0;
    }
    // The invalid-operation guide of the screen that asked for it ("No 3D images." of the 3D
    // screens).
    if (row->kind == 21) {
        if (dlg_DrawReq_InvGuide(APP_GetInvalidityDlgID()) != 0) play_log_err(17, APP_GetInvalidityDlgID());
        APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
        return 0;
    }
    // The medium the dialog speaks of is the card drive chosen now (a drive change may have
    // chosen the second since the start).
    uint16_t id = APP_UpdateSetting169State().is_two != 0 ? row->dialog169 : row->dialog;
    // An empty card says what the play mode looks for: "No images." in the still play,
    // "No movies." (1025) in the movie play.
    uint8_t mode = 1;
    if (row->kind == 2 && (evth_Stg_GetValue(kSettingPlayModeDlg, &mode) != 0 || mode != 2)) id = kDlgNoImages;
    if (dlg_DrawRequest(id, 0) != 0) play_log_err(17, id);
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    return 0;
}

int32_t dialog_entry_dlg(const EvthContext* ctx) {
    record_state(ctx);
    return draw_kind_dialog(ctx);
}

}  // namespace

uint32_t evth_play_dlg_PrintErrorKind(uint8_t code, uint32_t current, bool from_dialog) {
    uint32_t base = code == 1 ? 11 : code == 4 ? 9 : code == 7 ? 13 : 0;
    if (base == 0) return 0;
    if (from_dialog) return code == 7 ? 14 : 10;
    return base + (current == 10 || current == 12 || current == 14 ? 1 : 0);
}

int32_t evth_play_dlg_judgeCancel() {
    const uint32_t kind = play_GetDlgKind();
    const bool leaves = kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 6 || kind == 21;
    return leaves && !play_IsPrintSelecting() ? 1 : 0;
}

int32_t evth_play_dlg_dialogHide() {
    uint32_t kind = play_GetDlgKind();
    uint32_t type = kind == 7 ? 8 : printer_kind(kind) ? 5 : kind == 21 ? 4 : 1;
    int32_t r = dlg_EraseRequest(type);
    // The no-card and medium dialogs are media warnings: they go with the medium's erase.
    if (kind == 1 || kind == 3 || kind == 4) dlg_EraseRequest(2);
    if (r != 0) play_log_err(1, kind);
    return r;
}

namespace {

int32_t hide_then(const EvthContext* ctx, uint32_t type) {
    evth_play_dlg_dialogHide();
    return evth_play_cmn_GoChgStateProc(ctx, type);
}
// A mount has started: the playback top is opened again, and it hears the mount's end.
int32_t mount_start(const EvthContext* ctx) { return hide_then(ctx, 24); }
// PLAY leaves playback for shooting, as it does on the playback screens: reopening the playback
// top would only bring back the same dialog (no card, no image, an unusable medium), so the
// key could never leave playback.
int32_t push_play(const EvthContext* ctx) {
    if (play_IsPrintSelecting()) return 0;
    APP_SetBeep(19, 0);
    return hide_then(ctx, 1);
}
int32_t drv_mount(const EvthContext* ctx) {
    uint16_t state = APP_GetMountState();
    if (state != 2 && state != 8 && state != 16) evth_play_dlg_dialogHide();
    return evth_play_cmn_GoChgStateProc(ctx, 24);
}
int32_t drv_unmount(const EvthContext* ctx) {
    evth_play_dlg_dialogHide();
    play_SetDlgKind(1);
    return evth_play_cmn_GoChgStateProc(ctx, 25);
}
int32_t push_menu(const EvthContext* ctx) {
    if (play_IsPrintSelecting()) return 0;
    if (play_GetDlgKind() != 7) evth_play_dlg_dialogHide();
    return evth_play_cmn_menuKey(ctx);
}
int32_t pwr_off(const EvthContext* ctx) {
    if (evth_play_dlg_dialogHide() != 0) return 1;
    return evth_play_power_off(ctx);
}
// A leave the common handler `r` answered: a refused change (2) leaves the dialog up, else
// the dialog goes.
int32_t hide_unless_refused(int32_t r) {
    if (r == 2) return 2;
    evth_play_dlg_dialogHide();
    return r;
}
int32_t gorec(const EvthContext* ctx) { return hide_unless_refused(evth_play_cmn_gorec(ctx)); }
int32_t usb_in_dlg(const EvthContext* ctx) {
    evth_play_dlg_dialogHide();
    return evth_play_usb_in(ctx);
}

// The shooting controls, the movie key, the repair request, the lens and the medium: the
// common handler first, then the dialog goes unless the change was refused.
int32_t leave_dlg(const EvthContext* ctx) { return hide_unless_refused(evth_play_cmn_leave(ctx)); }
int32_t media_dlg(const EvthContext* ctx) { return hide_unless_refused(evth_play_cmn_gorec_media(ctx)); }
int32_t usb_out_dlg(const EvthContext* ctx) {
    evth_play_dlg_dialogHide();
    return evth_play_usb_out(ctx);
}
// The drive-mode, ISO and Tone Lifter keys open their screens; nothing while choosing pictures
// to print.
int32_t setting_key_dlg(const EvthContext* ctx) {
    if (play_IsPrintSelecting()) return 0;
    evth_play_dlg_dialogHide();
    return evth_play_cmn_leave(ctx);
}
// An HDMI request draws the whole dialog screen again; on the zoom-not-possible dialog and the
// invalid-operation guide it opens the playback top instead.
int32_t redraw_dlg(const EvthContext* ctx) {
    // The printer's error dialog is drawn without blanking the plane, but not after a redraw.
    if (app_PlayMng_GetCurState() == 7807) s_dlg.force_fill = 1;
    evth_play_dlg_dialogHide();
    return post_dlg(ctx, QVT_PLAY_DIALOG_START);
}
int32_t goplaytop_dlg(const EvthContext* ctx) {
    evth_play_dlg_dialogHide();
    return evth_play_cmn_GoChgStateProc(ctx, 24);
}

// A printer's error (its code in the event's first byte) turns the dialog into the printer
// error's kind; code 0 (the error is gone) reopens the playback top from the printer dialog.
uint8_t print_code(const EvthContext* ctx) { return ctx != nullptr && ctx->event_data != nullptr ? ctx->event_data[0] : 0xFF; }

int32_t print_error(const EvthContext* ctx) {
    uint8_t code = print_code(ctx);
    uint32_t state = app_PlayMng_GetCurState();
    // The invalid-operation and card-error dialogs take no printer errors.
    if (state == 7809 || state == 7810) return 1;
    if (state != 7807) {
        // From another dialog: codes 1 and 4 give kind 10, code 7 kind 14.
        uint32_t kind = evth_play_dlg_PrintErrorKind(code, play_GetDlgKind(), true);
        if (kind == 0) return 0;
        evth_play_dlg_dialogHide();
        play_SetDlgKind(kind);
        return post_dlg(ctx, QVT_PLAY_DIALOG_START);
    }
    if (code == 0) return hide_then(ctx, 24);
    uint32_t kind = evth_play_dlg_PrintErrorKind(code, play_GetDlgKind(), false);
    if (kind == 0) return 0;
    evth_play_dlg_dialogHide();
    play_SetDlgKind(kind);
    return post_dlg(ctx, QVT_PLAY_DIALOG_START);
}

// While the plane is blanked the printer's kind waits for the dialog.
int32_t print_error_init(const EvthContext* ctx) {
    uint8_t code = print_code(ctx);
    if (code == 0) {
        evth_play_dlg_dialogHide();
        s_dlg.pend_print_kind = 0;
        return 0;
    }
    uint32_t current = s_dlg.pend_print_kind != 0 ? s_dlg.pend_print_kind : play_GetDlgKind();
    uint32_t kind = evth_play_dlg_PrintErrorKind(code, current, false);
    if (kind == 0) {
        play_log_err(19, code);
        return 0;
    }
    evth_play_dlg_dialogHide();
    s_dlg.pend_print_kind = kind;
    return 0;
}

int32_t chg_entry_dlg(const EvthContext* ctx) {
    record_state(ctx);
    return evth_play_cmn_chgStateProc_entry(ctx);
}

int32_t wait_entry_dlg(const EvthContext* ctx) {
    record_state(ctx);
    s_dlg.redraw_in_init = 0;
    if (s_dlg.pend.wait == 0 && s_dlg.pend.type != 0) {
        uint32_t type = s_dlg.pend.type;
        s_dlg.pend = PlayPending{0, 0};
        return evth_play_cmn_GoChgStateProc(ctx, type);
    }
    return 0;
}
int32_t wait_fin(const EvthContext* ctx) {
    uint32_t type = s_dlg.pend.type;
    s_dlg.pend = PlayPending{0, 0};
    return type == 0 ? 0 : evth_play_cmn_GoChgStateProc(ctx, type);
}

// Keys while the plane is blanked: the change waits for the blanking.
int32_t init_power(const EvthContext* ctx) {
    s_dlg.pend = PlayPending{1, 23};
    return post_dlg(ctx, QVT_WAIT_FINISH);
}
int32_t init_goplaytop(const EvthContext* ctx) {
    play_HoldChange(&s_dlg.pend, 1, 24);
    return post_dlg(ctx, QVT_WAIT_FINISH);
}

// The controls while the plane is blanked: the change waits for the blanking's end (the kinds
// a leave may cancel only); a printer error's kind or the shooting switch of a printer dialog
// does not leave.
int32_t init_leave(const EvthContext* ctx) {
    if (evth_play_dlg_judgeCancel() != 1) return 0;
    return evth_play_cmn_leave_cancel(ctx, &s_dlg.pend);
}
int32_t init_lv_ovf(const EvthContext* ctx) {
    if (play_IsPrintSelecting() || printer_kind(play_GetDlgKind())) return 0;
    play_HoldChange(&s_dlg.pend, 1, 1);
    return post_dlg(ctx, QVT_WAIT_FINISH);
}
int32_t init_usb_in(const EvthContext* ctx) { return evth_play_usb_in_cancel(ctx, &s_dlg.pend); }
int32_t init_usb_out(const EvthContext* ctx) { return evth_play_usb_out_cancel(ctx, &s_dlg.pend); }
int32_t init_standby(const EvthContext* ctx) { return evth_play_power_off_cancel(ctx, &s_dlg.pend); }
// An HDMI request while blanking: the blanking runs again at its end.
int32_t init_redraw(const EvthContext*) {
    s_dlg.redraw_in_init = 1;
    return 0;
}
int32_t wait_script_dlg(const EvthContext* ctx) { return evth_play_cancel_script(ctx, &s_dlg.pend); }

const EvthHandlerRow kInitRows[] = {
    {EVTH_EVENT_STATE_ENTRY, init_entry}, {QVT_DRAW_FINISH, init_fin}, {QVT_SW_PWER_OFF, init_power},
    {QVT_PRINT_ERROR, print_error_init},
    {4021, init_goplaytop},               {QVT_DRV_UNMOUNT, init_goplaytop},
    {3251, init_lv_ovf},                  {3252, init_lv_ovf},
    {3051, init_leave}, {3053, init_leave}, {3901, init_leave}, {3201, init_leave}, {3202, init_leave},
    {3351, init_leave}, {3601, init_leave}, {3903, init_leave}, {4310, init_leave}, {3361, init_leave},
    {3067, init_leave}, {3146, init_leave}, {3371, init_leave}, {3381, init_leave}, {3382, init_leave},
    {3451, init_leave}, {3452, init_leave}, {3453, init_leave}, {3454, init_leave}, {3455, init_leave},
    {3456, init_leave}, {3457, init_leave}, {3458, init_leave}, {3459, init_leave}, {3460, init_leave},
    {3461, init_leave}, {3462, init_leave},
    {QVT_USB_IN, init_usb_in},            {QVT_USB_OUT, init_usb_out},
    {3751, init_standby},                 {4181, init_redraw},        {4182, init_redraw},
};
const EvthHandlerRow kWaitRows_dlg[] = {
    {EVTH_EVENT_STATE_ENTRY, wait_entry_dlg}, {QVT_DRAW_FINISH, wait_fin},
    {4310, wait_script_dlg},                  {QVT_SW_PWER_OFF, wait_script_dlg},
    {QVT_USB_IN, wait_script_dlg},            {QVT_USB_OUT, wait_script_dlg},
    {QVT_KEY_MODE_MEDIA, wait_script_dlg},
};
const EvthHandlerRow kTopRows_dlg[] = {{EVTH_EVENT_STATE_ENTRY, top_entry}};
const EvthHandlerRow kChgRows_dlg[] = {{EVTH_EVENT_STATE_ENTRY, chg_entry_dlg}};
const EvthHandlerRow kDialogRows[] = {
    {EVTH_EVENT_STATE_ENTRY, dialog_entry_dlg}, {QVT_KEY_PLAY, push_play}, {QVT_KEY_MENU, push_menu},
    {4021, drv_mount},                      {QVT_DRV_UNMOUNT, drv_unmount},
    {QVT_SW_PWER_OFF, pwr_off},             {3051, gorec},         {3053, gorec},
    {3901, gorec},                          {QVT_USB_IN, usb_in_dlg},
    {QVT_PRINT_ERROR, print_error},         PLAY_LEAVE_EVENTS(leave_dlg),
    {QVT_KEY_MODE_MEDIA, media_dlg},        {QVT_USB_OUT, usb_out_dlg},
    {QVT_KEY_DRIVE, setting_key_dlg},       {QVT_KEY_ISO, setting_key_dlg},
    {QVT_KEY_T_LIFT, setting_key_dlg},      {4041, evth_play_cmn_apoTimeout},
    {3751, evth_play_cmn_apoTimeout},       {4181, redraw_dlg},    {4182, redraw_dlg},
};

const EvthHandlerTable kInit = evth_Table(kInitRows);
const EvthHandlerTable kWait_dlg = evth_Table(kWaitRows_dlg);
const EvthHandlerTable kTop_dlg = evth_Table(kTopRows_dlg);
const EvthHandlerTable kChg = evth_Table(kChgRows_dlg);
const EvthHandlerTable kDialogChained = evth_Table(kDialogRows, &play_RmcnKeyTbl);
const EvthHandlerTable kDialog = evth_Table(kDialogRows);
// The zoom-not-possible dialog gives way to the playback top, where the picture shows again:
// at its time-out, and on the keys that asked for the zoom (SET, AEL and the remote's zoom
// and centre keys) and PLAY.
int32_t unable_zoom_back(const EvthContext* ctx) { return hide_then(ctx, 24); }
int32_t unable_zoom_play(const EvthContext* ctx) {
    if (play_IsPrintSelecting()) return 0;
    return hide_then(ctx, 24);
}
constexpr uint32_t QVT_KEY_VG_AEL_ON = 3611;
constexpr uint32_t QVT_KEY_RMCN_JS_CENTER = 3715;
// The remote's slideshow key and the TV's play keys start the slideshow from the dialog: the
// playback is entered again for it (entry 27). That transition hands the events to the top
// at once, which opens the slideshow; only when it is refused is the playback top opened
// here, so that the screen does not stay without its dialog. The slideshow key does nothing
// while pictures are chosen for printing.
constexpr uint32_t QVT_KEY_CEC_RMCN_PLAY = 3766;
constexpr uint32_t QVT_KEY_CEC_RMCN_PLAY_FORWARD = 3776;
constexpr int32_t kPlayEntrySlideshow = 27;
int32_t slideshow_from_dialog(const EvthContext* ctx) {
    evth_play_dlg_dialogHide();
    if (APP_TransToPlay(kPlayEntrySlideshow) == 0) return 0;
    return evth_play_cmn_GoChgStateProc(ctx, 24);
}
int32_t push_slideshow_dlg(const EvthContext* ctx) {
    if (play_IsPrintSelecting()) return 0;
    return slideshow_from_dialog(ctx);
}
const EvthHandlerRow kUnableZoomRows[] = {
    {QVT_DLG_TIMEOUT, unable_zoom_back},        {QVT_KEY_SET, unable_zoom_back},
    {QVT_KEY_AEL_ON, unable_zoom_back},         {QVT_KEY_VG_AEL_ON, unable_zoom_back},
    {QVT_KEY_RMCN_ZOOMIN_ON, unable_zoom_back}, {QVT_KEY_RMCN_ZOOMIN_REP, unable_zoom_back},
    {QVT_KEY_RMCN_JS_CENTER, unable_zoom_back}, {QVT_KEY_PLAY, unable_zoom_play},
    {4181, goplaytop_dlg},                      {4182, goplaytop_dlg},
    {QVT_KEY_RMCN_SLIDESHOW, push_slideshow_dlg}, {QVT_KEY_CEC_RMCN_PLAY, slideshow_from_dialog},
    {QVT_KEY_CEC_RMCN_PLAY_FORWARD, slideshow_from_dialog},
};
const EvthHandlerTable kDialogUnableZoom = evth_Table(kUnableZoomRows, &kDialogChained);
// The start of a mount: the no-card dialog and the cancel form of the unusable medium's leave
// for the playback top; the invalid-operation guide takes it as the mount itself.
const EvthHandlerRow kMountStartRows[] = {{4023, mount_start}};
// SET on the guide (its yes) reopens the playback top.
int32_t inv_exec(const EvthContext* ctx) {
    APP_SetInvalidityType(0);
    return hide_then(ctx, 24);
}
// The guide's own timer ran out: the guide goes and the playback top opens again. A time-out
// of an older timer (its sequence number in the event's first byte) is late and ignored.
constexpr uint32_t QVT_INV_DLG_TIMEOUT = 4220;
int32_t inv_timeout(const EvthContext* ctx) {
    if (ctx == nullptr || ctx->event_data == nullptr || ctx->event_data[0] != APP_GetInvalidityDlgTimerSeq()) return 0;
    return hide_then(ctx, 24);
}
const EvthHandlerRow kInvMountRows[] = {{4023, drv_mount},         {QVT_DLG_YES, inv_exec},
                                        {4181, goplaytop_dlg},     {4182, goplaytop_dlg},
                                        {QVT_INV_DLG_TIMEOUT, inv_timeout}};
const EvthHandlerTable kDialogMountStart = evth_Table(kMountStartRows, &kDialogChained);
// "No images." closes itself after its time like every short message; on the empty card's
// screen it is all there is to see, so it is shown again until a key leaves the screen.
const EvthHandlerRow kNoPictRows[] = {{QVT_DLG_TIMEOUT, draw_kind_dialog}};
const EvthHandlerTable kDialogNoPict = evth_Table(kNoPictRows, &kDialogChained);
const EvthHandlerTable kDialogInv = evth_Table(kInvMountRows, &kDialogChained);

}  // namespace

// A playback key that needs a card, pressed without one: the no-card dialog over the screen.
int32_t evth_play_cmn_NoCard_pushInvKey(const EvthContext* ctx) {
    play_log_in(90, "evth_play_cmn_NoCard_pushInvKey");
    return post_dlg(ctx, QVT_ERROR_DIALOG_START);
}

int32_t evth_play_cmn_NoCard_ErrorDlg_Entry() {
    const DlgKindRow* row = row_of(1);
    uint16_t id = APP_UpdateSetting169State().is_two != 0 ? row->dialog169 : row->dialog;
    int32_t result = dlg_DrawRequest(id, 0);
    if (result != 0) play_log_err(17, id);
    return result;
}

// The review's own no-card dialogs end in the single image (the key asked for playback).
int32_t evth_play_cmn_NoCard_ErrorDlg_Exit(const EvthContext* ctx) {
    play_log_in(91, "evth_play_cmn_NoCard_ErrorDlg_Exit");
    uint32_t state = app_PlayMng_GetCurState();
    if (state == 7608 || state == 7628 || state == 7649) play_RaiseChgStateType(14);
    if (dlg_EraseGuide() != 0) play_log_err(1, state);
    return post_dlg(ctx, kNoCardDialogFinish);
}

const EvthStateRow play_DlgStates[] = {
    {7812, &kInit},           {7813, &kWait_dlg},       {7801, &kTop_dlg},            {7802, &kChg},
    {7803, &kDialogMountStart}, {7804, &kDialogNoPict}, {7805, &kDialogChained}, {7806, &kDialogUnableZoom},
    {7807, &kDialog},           {7808, &kDialog},        {7809, &kDialogInv},     {7810, &kDialog},
    {7811, &kDialogMountStart}, {0, nullptr},
};
