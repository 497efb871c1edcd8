// The reactions every playback screen shares: the keys and events that leave the screen, in
// their direct form (the screen is idle: the change is asked at once) and their cancel form
// (the screen is busy: the change waits in the screen's pending record for WAIT_FINISH).
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/ui/dlg.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_local.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr uint32_t kSettingPlayMode_cmn = 207;

int32_t post_cmn(const EvthContext* ctx, uint32_t event) {
    if (ctx == nullptr) {
        play_log_err(2, event);
        return 1;
    }
    return evth_Post(ctx, event);
}

int32_t wait_for(const EvthContext* ctx, PlayPending* pending, uint32_t type) {
    play_HoldChange(pending, 2, type);
    post_cmn(ctx, QVT_WAIT_FINISH);
    return 0;
}

int32_t end_selection() {
    evth_play_select_Reset();
    return 0;
}

uint8_t play_mode_cmn() {
    uint8_t mode = 1;
    if (evth_Stg_GetValue(kSettingPlayMode_cmn, &mode) != 0) return 1;
    return mode;
}

int32_t event_of(const EvthContext* ctx) { return ctx != nullptr && ctx->param_count > 0 ? ctx->params[0] : 0; }

struct RmcnRow {
    uint32_t remote;
    uint32_t body;
};
const RmcnRow kRmcnKeys[] = {
    {3707, QVT_KEY_PLAY},     {3713, QVT_KEY_MENU},     {3714, QVT_KEY_DEL},      {3715, QVT_KEY_SET},
    {3752, QVT_KEY_SET},      {3716, QVT_KEY_UP_ON},    {3753, QVT_KEY_UP_ON},    {3717, QVT_KEY_UP_REP},
    {3754, QVT_KEY_UP_REP},   {3718, QVT_KEY_DOWN_ON},  {3755, QVT_KEY_DOWN_ON},  {3719, QVT_KEY_DOWN_REP},
    {3756, QVT_KEY_DOWN_REP}, {3720, QVT_KEY_LEFT_ON},  {3757, QVT_KEY_LEFT_ON},  {3721, QVT_KEY_LEFT_REP},
    {3758, QVT_KEY_LEFT_REP}, {3722, QVT_KEY_RIGHT_ON}, {3759, QVT_KEY_RIGHT_ON}, {3723, QVT_KEY_RIGHT_REP},
    {3760, QVT_KEY_RIGHT_REP},
};
static_assert(sizeof kRmcnKeys / sizeof kRmcnKeys[0] == 21, "the remote-key table has 21 rows");

constexpr EvthHandlerRow rmcn_row(uint32_t remote) { return {remote, evth_play_cmn_RmcnKey}; }
const EvthHandlerRow kRmcnRows[] = {
    rmcn_row(3707), rmcn_row(3713), rmcn_row(3714), rmcn_row(3715), rmcn_row(3752), rmcn_row(3716), rmcn_row(3753),
    rmcn_row(3717), rmcn_row(3754), rmcn_row(3718), rmcn_row(3755), rmcn_row(3719), rmcn_row(3756), rmcn_row(3720),
    rmcn_row(3757), rmcn_row(3721), rmcn_row(3758), rmcn_row(3722), rmcn_row(3759), rmcn_row(3723), rmcn_row(3760),
};

const EvthHandlerRow kCmnIdleRows[] = {
    {QVT_KEY_PLAY, evth_play_cmn_playKey}, {3707, evth_play_cmn_playKey},   {QVT_KEY_MENU, evth_play_cmn_menuKey},
    {3713, evth_play_cmn_menuKey},         {QVT_SW_PWER_OFF, evth_play_power_off},
    {QVT_USB_IN, evth_play_usb_in},        {QVT_USB_OUT, evth_play_usb_out},
    {QVT_DRV_UNMOUNT, evth_play_cmn_drv_unmount}, {16700, evth_play_cmn_drv_unmount},
    {4135, evth_play_cmn_print_error},
    {3051, evth_play_cmn_gorec},           {3053, evth_play_cmn_gorec},     {3901, evth_play_cmn_gorec},
    PLAY_LEAVE_EVENTS(evth_play_cmn_leave), {QVT_KEY_MODE_MEDIA, evth_play_cmn_gorec_media},
    {QVT_KEY_DRIVE, evth_play_cmn_leave},  {QVT_KEY_ISO, evth_play_cmn_leave},  {QVT_KEY_T_LIFT, evth_play_cmn_leave},
};

}  // namespace

const EvthHandlerTable play_RmcnKeyTbl = evth_Table(kRmcnRows);
const EvthHandlerTable play_CmnIdleTbl = evth_Table(kCmnIdleRows, &play_RmcnKeyTbl);

namespace {
// The recording key the common table made of an external flash's status event (fitted, taken
// off, charged): the flash changed, the user asked for nothing, playback stays.
bool rec_key_of_flash(const EvthContext* ctx) {
    if (event_of(ctx) != 3901 || evth_GetOneShotFlag() == 0) return false;
    play_log_inf("NORMAL END", 3901);
    return true;
}
}  // namespace

int32_t evth_play_cmn_gorec(const EvthContext* ctx) {
    play_log_in(20, "evth_play_cmn_gorec");
    if (rec_key_of_flash(ctx)) return 0;
    if (play_IsPrintSelecting()) return 2;
    return evth_play_cmn_GoChgStateProc(ctx, 1);
}
int32_t evth_play_cmn_gorec_cancel(const EvthContext* ctx, PlayPending* pending) {
    if (rec_key_of_flash(ctx)) return 0;
    // While choosing pictures to print the busy step goes on untouched.
    if (play_IsPrintSelecting()) return 0;
    return wait_for(ctx, pending, 1);
}

// ---- the leave-screen family: back to shooting by the control that asked for it ----------------

namespace {

// The direct form asks for the change at once; while choosing pictures to print the control
// does nothing (2), the repair excepted.
int32_t leave_for(const EvthContext* ctx, uint32_t type, bool in_print) {
    if (in_print && play_IsPrintSelecting()) return 2;
    return evth_play_cmn_GoChgStateProc(ctx, type);
}
// The cancel form waits for the running step with the change pending.
int32_t leave_after(const EvthContext* ctx, PlayPending* pending, uint32_t type, int32_t in_print) {
    if (in_print >= 0 && play_IsPrintSelecting()) return in_print;
    return wait_for(ctx, pending, type);
}

}  // namespace

int32_t evth_play_cmn_gorec_movie(const EvthContext* ctx) {
    play_log_in(27, "evth_play_cmn_gorec_movie");
    return leave_for(ctx, 6, true);
}
int32_t evth_play_cmn_gorec_mainLv(const EvthContext* ctx) {
    play_log_in(28, "evth_play_cmn_gorec_mainLv");
    return leave_for(ctx, 2, true);
}
int32_t evth_play_cmn_gorec_telecon(const EvthContext* ctx) {
    play_log_in(29, "evth_play_cmn_gorec_telecon");
    return leave_for(ctx, 3, true);
}
int32_t evth_play_cmn_gorec_popup(const EvthContext* ctx) {
    play_log_in(30, "evth_play_cmn_gorec_popup");
    int32_t result = leave_for(ctx, 1, true);
    // Shooting says why the flash did not rise.
    if (result != 2) APP_SetInvalidityType(3);
    return result;
}
int32_t evth_play_cmn_gorec_expmode(const EvthContext* ctx) {
    play_log_in(31, "evth_play_cmn_gorec_expmode");
    return leave_for(ctx, 4, true);
}
int32_t evth_play_cmn_gorec_lens(const EvthContext* ctx) {
    play_log_in(32, "evth_play_cmn_gorec_lens");
    return leave_for(ctx, 5, true);
}
int32_t evth_play_cmn_gorepair(const EvthContext* ctx) {
    play_log_in(33, "evth_play_cmn_gorepair");
    return leave_for(ctx, 38, false);
}
// The menu, and the movie index (from the movie screens' down key).
int32_t evth_play_cmn_gomenu(const EvthContext* ctx) {
    play_log_in(224, "evth_play_cmn_gomenu");
    return evth_play_cmn_GoChgStateProc(ctx, 12);
}
int32_t evth_play_cmn_goplay_movie_index(const EvthContext* ctx) {
    play_log_in(225, "evth_play_cmn_goplay_movie_index");
    return evth_play_cmn_GoChgStateProc(ctx, 35);
}
int32_t evth_play_cmn_gorec_media(const EvthContext* ctx) {
    play_log_in(34, "evth_play_cmn_gorec_media");
    if (play_IsPrintSelecting()) {
        EVNT_MGR_SetAppChangeStatus(8, 0);
        return 2;
    }
    return evth_play_cmn_GoChgStateProc(ctx, 1);
}

// The medium key on the print screens: only while print pictures are being chosen does it act
// (as the playback's own); while a job prints it does nothing, the job keeps its medium.
int32_t evth_play_cmn_mediaKey_print(const EvthContext* ctx) {
    play_log_in(226, "evth_play_cmn_mediaKey_print");
    if (play_IsPrintSelecting()) return evth_play_cmn_gorec_media(ctx);
    return 0;
}

int32_t evth_play_cmn_gorec_movie_cancel(const EvthContext* ctx, PlayPending* pending) {
    return leave_after(ctx, pending, 6, 0);
}
int32_t evth_play_cmn_gorec_mainLv_cancel(const EvthContext* ctx, PlayPending* pending) {
    return leave_after(ctx, pending, 2, 2);
}
int32_t evth_play_cmn_gorec_telecon_cancel(const EvthContext* ctx, PlayPending* pending) {
    return leave_after(ctx, pending, 3, 2);
}
int32_t evth_play_cmn_gorec_popup_cancel(const EvthContext* ctx, PlayPending* pending) {
    int32_t result = leave_after(ctx, pending, 1, 2);
    if (result != 2) APP_SetInvalidityType(3);
    return result;
}
int32_t evth_play_cmn_gorec_expmode_cancel(const EvthContext* ctx, PlayPending* pending) {
    return leave_after(ctx, pending, 4, 2);
}
int32_t evth_play_cmn_gorec_lens_cancel(const EvthContext* ctx, PlayPending* pending) {
    return leave_after(ctx, pending, 5, 2);
}
int32_t evth_play_cmn_gorepair_cancel(const EvthContext* ctx, PlayPending* pending) {
    return leave_after(ctx, pending, 38, -1);
}
int32_t evth_play_cmn_gorec_media_cancel(const EvthContext* ctx, PlayPending* pending) {
    if (play_IsPrintSelecting()) return evth_play_cmn_gorec_media(ctx);
    return wait_for(ctx, pending, 1);
}
int32_t evth_play_usb_in_cancel(const EvthContext* ctx, PlayPending* pending) { return wait_for(ctx, pending, 21); }
int32_t evth_play_usb_out_cancel(const EvthContext* ctx, PlayPending* pending) { return wait_for(ctx, pending, 22); }
int32_t evth_play_cmn_zoomKey_cancel(const EvthContext*) {
    play_log_in(35, "evth_play_cmn_zoomKey_cancel");
    return 0;
}

// The drive-mode, ISO and Tone Lifter keys open their setting screens (changes 7, 8, 9);
// while choosing pictures to print they do nothing (0).
int32_t evth_play_cmn_DriveKey(const EvthContext* ctx) {
    play_log_in(36, "evth_play_cmn_DriveKey");
    if (play_IsPrintSelecting()) return 0;
    return evth_play_cmn_GoChgStateProc(ctx, 7);
}
int32_t evth_play_cmn_ISOKey(const EvthContext* ctx) {
    play_log_in(37, "evth_play_cmn_ISOKey");
    if (play_IsPrintSelecting()) return 0;
    return evth_play_cmn_GoChgStateProc(ctx, 8);
}
int32_t evth_play_cmn_ToneLiftKey(const EvthContext* ctx) {
    play_log_in(38, "evth_play_cmn_ToneLiftKey");
    if (play_IsPrintSelecting()) return 0;
    return evth_play_cmn_GoChgStateProc(ctx, 9);
}
int32_t evth_play_cmn_DriveKey_cancel(const EvthContext* ctx, PlayPending* pending) {
    return leave_after(ctx, pending, 7, 0);
}
int32_t evth_play_cmn_ISOKey_cancel(const EvthContext* ctx, PlayPending* pending) {
    return leave_after(ctx, pending, 8, 0);
}
int32_t evth_play_cmn_ToneLiftKey_cancel(const EvthContext* ctx, PlayPending* pending) {
    return leave_after(ctx, pending, 9, 0);
}

int32_t evth_play_cmn_fnKey(const EvthContext* ctx) {
    play_log_in(227, "evth_play_cmn_fnKey");
    if (play_IsSelecting() || play_IsPrintSelecting()) return 0;
    // A write-protected or full card cannot take the turned picture: its dialog instead.
    if (evth_play_delete_OperateRoll(ctx) != 0) return 0;
    APP_SetBeep(27, 13);
    return evth_play_cmn_GoChgStateProc(ctx, 17);
}
int32_t evth_play_cmn_fnKey_cancel(const EvthContext* ctx, PlayPending* pending) {
    if (play_IsSelecting() || play_IsPrintSelecting()) return 0;
    return wait_for(ctx, pending, 17);
}

int32_t evth_play_cmn_leave(const EvthContext* ctx) {
    uint32_t event = static_cast<uint32_t>(event_of(ctx));
    // The finder and live-view switches and the shooting keys count the application's busy
    // down, as the common table does for them.
    if (event == 3251 || event == 3252 || event == 3361 || (event >= QVT_KEY_DRIVE && event <= QVT_KEY_T_LIFT)) {
        APP_ReleaseBusy();
    }
    if (event >= QVT_KEY_MODE_P && event <= QVT_KEY_MODE_MACRO) return evth_play_cmn_gorec_expmode(ctx);
    switch (event) {
        case 3051: case 3053: case 3901: case 3251: case 3252: case 3201: case 3202: case 3351: case 3601:
            return evth_play_cmn_gorec(ctx);
        case 3903: return evth_play_cmn_gorec_movie(ctx);
        case 4310: return evth_play_cmn_gorepair(ctx);
        case 3361: return evth_play_cmn_gorec_mainLv(ctx);
        case 3067: return evth_play_cmn_gorec_telecon(ctx);
        case 3146: return evth_play_cmn_gorec_popup(ctx);
        case 3371: case 3381: case 3382: return evth_play_cmn_gorec_lens(ctx);
        case QVT_KEY_MODE_MEDIA: return evth_play_cmn_gorec_media(ctx);
        case QVT_KEY_DRIVE: return evth_play_cmn_DriveKey(ctx);
        case QVT_KEY_ISO: return evth_play_cmn_ISOKey(ctx);
        case QVT_KEY_T_LIFT: return evth_play_cmn_ToneLiftKey(ctx);
        default: play_log_err(19, event); return 3;
    }
}

int32_t evth_play_cmn_leave_cancel(const EvthContext* ctx, PlayPending* pending) {
    uint32_t event = static_cast<uint32_t>(event_of(ctx));
    if (event >= QVT_KEY_MODE_P && event <= QVT_KEY_MODE_MACRO) return evth_play_cmn_gorec_expmode_cancel(ctx, pending);
    switch (event) {
        case 3051: case 3053: case 3901: case 3251: case 3252: case 3201: case 3202: case 3351: case 3601:
            return evth_play_cmn_gorec_cancel(ctx, pending);
        case 3903: return evth_play_cmn_gorec_movie_cancel(ctx, pending);
        case 4310: return evth_play_cmn_gorepair_cancel(ctx, pending);
        case 3361: return evth_play_cmn_gorec_mainLv_cancel(ctx, pending);
        case 3067: return evth_play_cmn_gorec_telecon_cancel(ctx, pending);
        case 3146: return evth_play_cmn_gorec_popup_cancel(ctx, pending);
        case 3371: case 3381: case 3382: return evth_play_cmn_gorec_lens_cancel(ctx, pending);
        case 3801: return evth_play_usb_in_cancel(ctx, pending);
        case 3802: return evth_play_usb_out_cancel(ctx, pending);
        case QVT_KEY_MODE_MEDIA: return evth_play_cmn_gorec_media_cancel(ctx, pending);
        case QVT_KEY_AEL_ON: case 3611: return evth_play_cmn_zoomKey_cancel(ctx);
        case QVT_KEY_DRIVE: return evth_play_cmn_DriveKey_cancel(ctx, pending);
        case QVT_KEY_ISO: return evth_play_cmn_ISOKey_cancel(ctx, pending);
        case QVT_KEY_T_LIFT: return evth_play_cmn_ToneLiftKey_cancel(ctx, pending);
        default: play_log_err(19, event); return 3;
    }
}

int32_t evth_play_cmn_playKey(const EvthContext* ctx) {
    play_log_in(21, "evth_play_cmn_playKey");
    uint32_t mcr = app_PlayMng_GetMcrState();
    if (mcr == PLAY_MCR_AREV || mcr == PLAY_MCR_3D) {
        APP_SetBeep(19, 0);
        return evth_play_cmn_GoChgStateProc(ctx, 14);
    }
    if (play_IsSelecting()) {
        APP_SetBeep(23, 0);
        int32_t r = end_selection();
        post_cmn(ctx, QVT_FILE_PROC_START);
        return r;
    }
    if (play_IsPrintSelecting()) return 1;
    APP_SetBeep(19, 0);
    return evth_play_cmn_GoChgStateProc(ctx, 1);
}
int32_t evth_play_cmn_playKey_cancel(const EvthContext* ctx, PlayPending* pending) {
    uint32_t mcr = app_PlayMng_GetMcrState();
    if (mcr == PLAY_MCR_AREV || mcr == PLAY_MCR_3D) {
        APP_SetBeep(19, 0);
        return evth_play_cmn_GoChgStateProc(ctx, 14);
    }
    if (!play_IsSelecting() && !play_IsPrintSelecting()) {
        APP_SetBeep(19, 0);
        wait_for(ctx, pending, 1);
    }
    return 1;
}

int32_t evth_play_cmn_menuKey(const EvthContext* ctx) {
    play_log_in(22, "evth_play_cmn_menuKey");
    if (play_IsSelecting()) {
        APP_SetBeep(23, 1);
        int32_t r = end_selection();
        post_cmn(ctx, QVT_FILE_PROC_START);
        return r;
    }
    if (play_IsPrintSelecting()) return 0;
    APP_SetBeep(20, 1);
    return evth_play_cmn_GoChgStateProc(ctx, 12);
}
int32_t evth_play_cmn_menuKey_cancel(const EvthContext* ctx, PlayPending* pending) {
    APP_SetBeep(20, 1);
    if (play_IsSelecting() || play_IsPrintSelecting()) return 0;
    return wait_for(ctx, pending, 12);
}

int32_t evth_play_cmn_indexKey(const EvthContext* ctx) {
    play_log_in(23, "evth_play_cmn_indexKey");
    bool movie = play_mode_cmn() == 2;
    APP_SetBeep(movie ? 28 : 19, 5);
    if (evth_play_cmn_GoChgStateProc(ctx, movie ? 35 : 15) != 0) play_log_err(1, 0);
    return 0;
}

int32_t evth_play_cmn_dispKey(const EvthContext* ctx) {
    APP_SetBeep(19, 4);
    return evth_play_cmn_GoChgStateProc(ctx, 26);
}

int32_t evth_play_power_off(const EvthContext* ctx) { return evth_play_cmn_GoChgStateProc(ctx, 23); }
int32_t evth_play_power_off_cancel(const EvthContext* ctx, PlayPending* pending) { return wait_for(ctx, pending, 23); }

int32_t evth_play_usb_in(const EvthContext* ctx) {
    if (event_of(ctx) == 16701 && ctx->event_data != nullptr && ByteOrder_ReadLE32(ctx->event_data) == 0) return 3;
    if (play_IsSelecting() || play_IsPrintSelecting()) end_selection();
    return evth_play_cmn_GoChgStateProc(ctx, 21);
}
int32_t evth_play_usb_out(const EvthContext* ctx) { return evth_play_cmn_GoChgStateProc(ctx, 22); }

int32_t evth_play_cmn_drv_unmount(const EvthContext* ctx) {
    play_log_in(24, "evth_play_cmn_drv_unmount");
    if (event_of(ctx) == 16700 && ctx->event_data != nullptr && ByteOrder_ReadLE32(ctx->event_data) == 1) return 3;
    if (!play_IsSelecting()) dlg_EraseRequest(2);
    else end_selection();
    play_SetDlgKind(1);
    return evth_play_cmn_GoChgStateProc(ctx, 25);
}
int32_t evth_play_cmn_drv_unmount_cancel(const EvthContext* ctx, PlayPending* pending) {
    int32_t r = play_IsSelecting() ? end_selection() : 0;
    play_SetDlgKind(1);
    wait_for(ctx, pending, 25);
    return r;
}

// A mount starts while a picture is shown: the playback dialog screen says the medium is
// being accessed, and the mount's end opens the playback top again.
int32_t evth_play_cmn_drv_mount(const EvthContext* ctx) {
    play_log_in(26, "evth_play_cmn_drv_mount");
    play_SetDlgKind(5);
    if (app_PlayMng_GetCurState() == 7429) dlg_EraseGuide();
    return evth_play_cmn_GoChgStateProc(ctx, 25);
}
int32_t evth_play_cmn_drv_mount_cancel(const EvthContext* ctx, PlayPending* pending) {
    play_SetDlgKind(5);
    return wait_for(ctx, pending, 25);
}

int32_t evth_play_cmn_RmcnKey(const EvthContext* ctx) {
    uint32_t id = static_cast<uint32_t>(event_of(ctx));
    for (const RmcnRow& row : kRmcnKeys) {
        if (row.remote == id) {
            post_cmn(ctx, row.body);
            break;
        }
    }
    return 0;
}

int32_t evth_play_cancel_script(const EvthContext* ctx, PlayPending* pending) {
    if (pending == nullptr) return 0;
    switch (event_of(ctx)) {
        case 3302: pending->type = 23; break;
        case 3392:
            if (play_IsPrintSelecting()) EVNT_MGR_SetAppChangeStatus(8, 0);
            else play_HoldChange(pending, pending->wait, 1);
            break;
        case 3801: play_HoldChange(pending, pending->wait, 21); break;
        case 3802: play_HoldChange(pending, pending->wait, 22); break;
        case 4310: if (pending->type != 23) pending->type = 38; break;
        default: break;
    }
    return 0;
}

int32_t evth_play_bw_script(const EvthContext* ctx) {
    switch (event_of(ctx)) {
        case 3302: case 4041: play_RaiseChgStateType(23); break;
        case 3392:
            if (play_IsPrintSelecting()) EVNT_MGR_SetAppChangeStatus(8, 0);
            else play_RaiseChgStateType(1);
            break;
        case 3801: play_RaiseChgStateType(21); break;
        case 3802: play_RaiseChgStateType(22); break;
        case 4135: play_RaiseChgStateType(25); break;
        case 4310: if (play_GetChgStateType() != 23) play_RaiseChgStateType(38); break;
        default: break;
    }
    return 0;
}

int32_t evth_play_cmn_PostFileProc(const EvthContext* ctx) { return ctx == nullptr ? 1 : (post_cmn(ctx, QVT_FILE_PROC_START), 0); }
int32_t evth_play_cmn_PostRedraw(const EvthContext* ctx) { return ctx == nullptr ? 1 : (post_cmn(ctx, QVT_REDRAW_START), 0); }

int32_t evth_play_cmn_slideshowKey(const EvthContext* ctx) {
    play_log_in(25, "evth_play_cmn_slideshowKey");
    bool movie = play_mode_cmn() == 2;
    if (play_IsPrintSelecting()) return 0;
    if (play_IsNoMedium()) return evth_play_cmn_NoCard_pushInvKey(ctx);
    // A medium without pictures has nothing to show.
    if (play_GetInfo()->count == 0 && !movie) return 0;
    if (play_IsSelecting()) end_selection();
    if (app_PlayMng_GetMcrState() == PLAY_MCR_SSS) {
        APP_SetBeep(26, 14);
        return evth_play_cmn_GoChgStateProc(ctx, 14);
    }
    APP_SetBeep(19, 14);
    return evth_play_cmn_GoChgStateProc(ctx, movie ? 36 : 19);
}
int32_t evth_play_cec_key_play(const EvthContext* ctx) { return evth_play_cmn_slideshowKey(ctx); }

bool play_IsNoMedium() {
    uint8_t mount = APP_GetMountType();
    return mount == 0 || mount == 3;
}

namespace {
// The erasing steps of the TV remote's menu keys; their failures are only logged.
void erase_for_cec() {
    if (app_PlayMng_GetCurState() == 7809 && dlg_EraseRequest(4) != 0) play_log_err(2, 4);
    if (dlg_EraseGuide() != 0) play_log_err(2, 0);
}
}  // namespace

int32_t evth_play_cec_key_menu(const EvthContext* ctx) {
    play_log_in(39, "evth_play_cec_key_menu");
    erase_for_cec();
    if (play_IsSelecting() || play_IsPrintSelecting()) end_selection();
    return evth_play_cmn_GoChgStateProc(ctx, 10);
}

int32_t evth_play_cec_key_index(const EvthContext* ctx) {
    play_log_in(40, "evth_play_cec_key_index");
    erase_for_cec();
    if (play_IsNoMedium()) return evth_play_cmn_NoCard_pushInvKey(ctx);
    uint32_t type = 15;
    switch (app_PlayMng_GetMcrState()) {
        case PLAY_MCR_IDX: case PLAY_MCR_FJMP: type = 14; break;
        case PLAY_MCR_MOVIE_ONE: case 7112: case 7113: type = 35; break;
        case PLAY_MCR_MOVIE_IDX: case PLAY_MCR_JUMP: type = 34; break;
        default: break;
    }
    return evth_play_cmn_GoChgStateProc(ctx, type);
}

int32_t evth_play_cmn_print_error(const EvthContext* ctx) {
    play_log_in(41, "evth_play_cmn_print_error");
    uint32_t kind = play_CmnPrintErrorKind(ctx != nullptr && ctx->event_data != nullptr ? ctx->event_data[0] : 0);
    if (kind == 0) return 0;
    dlg_EraseGuide();
    play_SetDlgKind(kind);
    int32_t result = evth_play_cmn_GoChgStateProc(ctx, 25);
    play_log_inf("print error end", static_cast<uint32_t>(result));
    return result;
}
int32_t evth_play_cmn_print_error_cancel(const EvthContext* ctx, PlayPending* pending) {
    uint32_t kind = play_CmnPrintErrorKind(ctx != nullptr && ctx->event_data != nullptr ? ctx->event_data[0] : 0);
    if (kind == 0) return 0;
    play_SetDlgKind(kind);
    play_HoldChange(pending, 1, 25);
    post_cmn(ctx, QVT_WAIT_FINISH);
    return 0;
}
uint32_t play_CmnPrintErrorKind(uint8_t code) {
    switch (code) {
        case 1: return 11;
        case 4: return 9;
        case 7: return 13;
        default: return 0;
    }
}

int32_t evth_play_cmn_histgramKey(const EvthContext* ctx) {
    play_log_in(42, "evth_play_cmn_histgramKey");
    if (play_IsSelecting() || app_PlayMng_GetMcrState() == PLAY_MCR_ONE) return 0;
    APP_SetBeep(27, 11);
    play_SetdispTypeOnePlay(17);
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}

int32_t evth_play_cmn_apoTimeout(const EvthContext*) {
    play_log_in(43, "evth_play_cmn_apoTimeout");
    APP_SetTopNextAppType(1);
    return APP_TransToPowerOff();
}

int32_t evth_play_cmn_goplay(const EvthContext* ctx) {
    play_log_in(44, "evth_play_cmn_goplay");
    return evth_play_cmn_GoChgStateProc(ctx, play_mode_cmn() == 2 ? 34 : 14);
}
int32_t evth_play_cmn_goplay_cancel(const EvthContext* ctx, PlayPending* pending) {
    return wait_for(ctx, pending, play_mode_cmn() == 2 ? 34 : 14);
}
int32_t evth_play_cmn_dispKey_cancel(const EvthContext* ctx, PlayPending* pending) { return wait_for(ctx, pending, 26); }
int32_t evth_play_cmn_goOnePlay(const EvthContext* ctx) {
    play_log_in(45, "evth_play_cmn_goOnePlay");
    dlg_EraseGuide();
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}
int32_t evth_play_cmn_zoomKey(const EvthContext*) {
    play_log_in(46, "evth_play_cmn_zoomKey");
    return 0;
}
int32_t evth_play_cmn_ignore(const EvthContext*) { return 0; }
int32_t evth_play_cmn_PostViewCancel(const EvthContext* ctx) { return ctx == nullptr ? 1 : (post_cmn(ctx, QVT_VIEW_PROC_CANCEL), 0); }
int32_t evth_play_cmn_RedrawAfterSelect(const EvthContext* ctx) {
    int32_t result = dlg_EraseGuide();
    post_cmn(ctx, QVT_REDRAW_START);
    return result;
}

uint8_t play_TimerStart(PlayTimer* timer, uint32_t milliseconds, SysTimerCallback callback) {
    play_TimerStop(timer);
    timer->armed = true;
    ++timer->generation;
    SysTimerSetting setting{SYS_TIMER_MODE_ONCE, milliseconds};
    uint8_t number = 0;
    uint8_t r = SYS_TIMER_Start(&setting, callback, &number);
    if (r != SYS_TIMER_OK) {
        play_log_err(1, milliseconds);
        return r;
    }
    timer->number = number;
    return 0;
}

void play_TimerStop(PlayTimer* timer) {
    timer->armed = false;
    if (timer->number == 0) return;
    uint8_t number = timer->number;
    timer->number = 0;
    if (SYS_TIMER_Stop(number) != SYS_TIMER_OK) play_log_err(1, number);
}

int32_t play_TimerExpired(const PlayTimer* timer, uint8_t number, uint16_t event) {
    if (number != timer->number) return 0;
    uint8_t generation = timer->generation;
    if (APP_PostEvent(APP_SRC_APP, event, &generation, 1) != 0) play_log_err(1, number);
    return 0;
}

bool play_TimerIsCurrent(const PlayTimer* timer, const EvthContext* ctx) {
    uint8_t generation = ctx != nullptr && ctx->event_data != nullptr ? ctx->event_data[0] : 0;
    return timer->armed && generation == timer->generation;
}

int32_t play_IdleRedrawEntry(const EvthContext* ctx) {
    play_RecordState(ctx);
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    return 0;
}
int32_t play_WaitDone(const EvthContext* ctx, PlayPending* pending, uint32_t fallback) {
    uint32_t type = pending->type;
    *pending = PlayPending{0, 0};
    return evth_play_cmn_GoChgStateProc(ctx, type == 0 ? fallback : type);
}
int32_t play_WaitEntry(const EvthContext* ctx, PlayPending* pending, uint32_t fallback) {
    play_RecordState(ctx);
    return pending->wait != 0 ? 0 : play_WaitDone(ctx, pending, fallback);
}
