// Deleting the image on screen or a folder, and the dialog, progress, wait and change states
// that every playback family shares: the delete key's checks choose the dialog, the dialog
// states draw it and take its keys, the progress state runs the delete and turns its result
// into the next screen or an error dialog.
#include <atomic>
#include <cstring>
#include <iterator>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/sys/sys_dbg.h"
#include "app/ui/dlg.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_idx.h"
#include "app/ui/play/play_local.h"
#include "app/ui/play/play_movie.h"
#include "app/ui/play/play_sel.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/pbinfo/mprsrv_pbinfo.h"
#include "platform/bytes/byte_order.h"

std::atomic<uint32_t> play_DeleteReqId{0};

namespace {

constexpr uint16_t kDlgNone_del = 4096;
constexpr uint16_t kDlgDeleteOne = 1280;
constexpr uint16_t kDlgDeleteFolder = 1281;
constexpr uint16_t kDlgProtected_del = 1286;
constexpr uint16_t kDlgDeleteFromJump = 1301;
constexpr uint16_t kDlgRecording_del = 3586;
constexpr uint16_t kDlgProgress_del = 1536;
constexpr uint16_t kDlgCardError = 2819;
constexpr uint16_t kDlgCannotRotate_del = 1027;
// The application status bit that a running progress dialog holds (an operation edits the card).
constexpr uint32_t kPlayStatusProgress = 32;

uint16_t s_delDlgId = kDlgNone_del;
// The result of the last delete, as its completion reported it.
uint32_t s_delResult = 0;

int32_t post_del(const EvthContext* ctx, uint32_t event) { return ctx == nullptr ? 1 : evth_Post(ctx, event); }

// The file server's completion (its task): the delete's result at word 2.
void delete_done_del(const void* completion) {
    const auto* done = static_cast<const FileCtrlDone*>(completion);
    uint32_t result = done != nullptr ? done->result : 1;
    play_DeleteReqId.store(0);
    const uint32_t payload[3] = {0, 0, result};
    if (APP_PostEvent(APP_SRC_FILE, kPlayFileEventImageCtrl, payload, sizeof payload) != 0) play_log_err(1, result);
}

bool delete_ok(uint32_t result) { return result == 0 || result == 19; }

// While the camera records, nothing on its card is deleted: the dialog says so, and the delete
// key that opened it closes it again.
bool refused_while_recording(const EvthContext* ctx, int32_t* posted) {
    if ((EVNT_STAT_GetAppActForRec() & 1u) == 0) return false;
    s_delDlgId = kDlgRecording_del;
    play_SetDlgOpenKey(QVT_KEY_DEL);
    *posted = post_del(ctx, QVT_ERROR_DIALOG_START);
    return true;
}

}  // namespace

uint16_t evth_play_delete_GetInhibitDlg() {
    uint32_t state = play_GetDriveInfo()->status;
    bool two = APP_UpdateSetting169State().is_two != 0;
    if ((state & 0x4) != 0) return 272;
    if ((state & 0x10) != 0) return two ? 516 : 258;
    if ((state & 0x8) != 0) return 279;
    return kDlgNone_del;
}

void play_SetDeleteDlg(uint16_t id) { s_delDlgId = id; }
uint16_t play_GetDeleteDlg() { return s_delDlgId; }

int32_t evth_play_delete_OperateOneDelete(const EvthContext* ctx) {
    play_log_in(60, "evth_play_delete_OperateOneDelete");
    uint16_t inhibit = evth_play_delete_GetInhibitDlg();
    if (inhibit != kDlgNone_del) {
        s_delDlgId = inhibit;
        return post_del(ctx, QVT_CERT_DIALOG_START);
    }
    int32_t posted = 0;
    if (refused_while_recording(ctx, &posted)) return posted;
    if (app_PlayMng_GetMcrState() == PLAY_MCR_MOVIE_IDX) {
        // The movie under the index's cursor (the media server's current movie).
        uint32_t content = 0, protect = 1;
        if (app_PlayModelIdx_GetCurMovie(&content, &protect) != 0) {
            play_log_err(19, 0);
            return 0;
        }
        if (protect == 0) {
            s_delDlgId = kDlgProtected_del;
            play_SetDlgOpenKey(QVT_KEY_DEL);
            return post_del(ctx, QVT_ERROR_DIALOG_START);
        }
        s_delDlgId = play_GetJumpKind() == 4 ? kDlgDeleteFromJump : kDlgDeleteOne;
        return post_del(ctx, QVT_SELECT_DIALOG_START);
    }
    uint32_t object = 0;
    FileCtrlObjectInfo info{};
    if (FILE_CTRL_GetCurrentObjectID(1, &object) != 0 || FILE_CTRL_GetImageObjectInfo(object, &info) != 0) {
        // The object cannot be read: the card's error dialog, closed by the delete key.
        s_delDlgId = kDlgCardError;
        play_SetDlgOpenKey(QVT_KEY_DEL);
        return post_del(ctx, QVT_ERROR_DIALOG_START);
    }
    if (info.attr == 1) {
        s_delDlgId = kDlgProtected_del;
        play_SetDlgOpenKey(QVT_KEY_DEL);
        return post_del(ctx, QVT_ERROR_DIALOG_START);
    }
    s_delDlgId = play_GetJumpKind() == 4 ? kDlgDeleteFromJump : kDlgDeleteOne;
    return post_del(ctx, QVT_SELECT_DIALOG_START);
}

int32_t evth_play_delete_OperateFolderDelete(const EvthContext* ctx) {
    play_log_in(61, "evth_play_delete_OperateFolderDelete");
    uint16_t inhibit = evth_play_delete_GetInhibitDlg();
    if (inhibit != kDlgNone_del) {
        s_delDlgId = inhibit;
        return post_del(ctx, QVT_CERT_DIALOG_START);
    }
    int32_t posted = 0;
    if (refused_while_recording(ctx, &posted)) return posted;
    s_delDlgId = kDlgDeleteFolder;
    return post_del(ctx, QVT_SELECT_DIALOG_START);
}

int32_t evth_play_delete_OperateRoll(const EvthContext* ctx) {
    play_log_in(63, "evth_play_delete_OperateRoll");
    uint16_t inhibit = evth_play_delete_GetInhibitDlg();
    if (inhibit != kDlgNone_del) {
        s_delDlgId = inhibit;
        post_del(ctx, QVT_CERT_DIALOG_START);
        return 1;
    }
    uint32_t kind = app_PlayMng_GetMcrState();
    if (kind == PLAY_MCR_MOVIE_IDX || kind == PLAY_MCR_JUMP) {
        s_delDlgId = kDlgCannotRotate_del;
        post_del(ctx, QVT_CERT_DIALOG_START);
        return 1;
    }
    return 0;
}

int32_t evth_play_delete_dispDialog() {
    switch (s_delDlgId) {
        case kDlgDeleteFolder: return dlg_DrawReq_FolderName(kDlgDeleteFolder, play_GetFolderInfo()->name);
        case kDlgDeleteOne: return dlg_DrawReq_OneDell(0);
        case 256: case 258: case 261: case 266: case 272: case 279: case 516: case 522: case 1024: case 1027:
        case kDlgProtected_del: case kDlgDeleteFromJump: case kDlgCardError: case kDlgRecording_del:
            return dlg_DrawRequest(s_delDlgId, 0);
        default: play_log_err(19, s_delDlgId); return 1;
    }
}

int32_t evth_play_delete_Exec(const EvthContext* ctx) {
    play_log_in(62, "evth_play_delete_Exec");
    int32_t result = 0;
    s_delResult = 0;
    bool one = s_delDlgId == kDlgDeleteOne || s_delDlgId == kDlgDeleteFromJump;
    if (one && app_PlayMng_GetMcrState() == PLAY_MCR_MOVIE_IDX) {
        // The media server's play mode first; the delete starts on its answer.
        result = MPRSRV_PLAY_Enter();
    } else if (one) {
        uint32_t object = 0;
        result = FILE_CTRL_GetCurrentObjectID(1, &object) != 0 ? 1 : play_DeleteOneImage(object);
    } else if (s_delDlgId == kDlgDeleteFolder) {
        play_DeleteReqId.store(0);
        result = play_DeleteFolderImage(APP_IsMountType2() ? 1 : 0, play_GetFolderInfo()->folderNo);
    }
    if (result != 0) s_delResult = static_cast<uint32_t>(result);
    post_del(ctx, QVT_PROGRESS_START);
    return result;
}

int32_t play_DeleteOneImage(uint32_t object) {
    FileCtrlDeleteOneReq req{object, delete_done_del};
    uint32_t id = 0;
    int32_t r = FILE_CTRL_DeleteOneImage(&req, &id);
    if (r == 0) play_DeleteReqId.store(id);
    return r;
}

int32_t play_DeleteFolderImage(uint8_t drive, uint16_t folder) {
    FileCtrlDeleteFolderReq req{drive, folder, delete_done_del};
    uint32_t id = 0;
    int32_t r = FILE_CTRL_DeleteFolderImage(&req, &id);
    if (r == 0) play_DeleteReqId.store(id);
    return r;
}

int32_t evth_play_delete_ProgressUpdate() {
    uint32_t id = play_DeleteReqId.load();
    uint8_t percent = 0;
    if (id != 0) FILE_CTRL_GetProgress(id, &percent);
    if (percent >= 100) return 0;
    return dlg_DrawReq_ProgBar(kDlgProgress_del, percent);
}

int32_t evth_play_delete_MovieOne() {
    int32_t failed = 0;
    failed |= MPRSRV_InitCList();
    uint32_t content = 0, date = 0;
    failed |= MPRSRV_GetCurrentContent(&content);
    failed |= MPRSRV_AddCList(content, 0);
    failed |= MPRSRV_GetCurrentDate(&date);
    MprsrvEditDeleteParam param{MPRSRV_EDIT_UNIT_SELECT, date};
    failed |= MPRSRV_EDIT_Delete(&param);
    return failed != 0 ? 1 : 0;
}

int32_t evth_play_delete_ProgressFin() {
    int32_t r = dlg_DrawReq_ProgBar(kDlgProgress_del, 100);
    s_delDlgId = kDlgNone_del;
    return r;
}

// ---- the states every family shares --------------------------------------------------------------

namespace {

// The controls a dialog hands on after closing itself.
#define PLAY_DIALOG_LEAVE_EVENTS(H)                                                                          \
    {3051, H}, {3053, H}, {3901, H}, {3251, H}, {3252, H}, {3903, H}, {4310, H}, {3361, H}, {3067, H},       \
        {3146, H}, {3371, H}, {3381, H}, {3382, H}, {3451, H}, {3452, H}, {3453, H}, {3454, H}, {3455, H},   \
        {3456, H}, {3457, H}, {3458, H}, {3459, H}, {3460, H}, {3461, H}, {3462, H}, {3064, H}, {3065, H},   \
        {3066, H}, {QVT_KEY_RMCN_SLIDESHOW, H}, {QVT_USB_IN, H}, {QVT_USB_OUT, H}, {QVT_KEY_MODE_MEDIA, H}

// The pending change of each family (the cancel forms' record), and whether a drawing runs.
PlayPending s_pending{0, 0};

// The selection's pending dialog, or the delete's.
bool selection_dialog() { return evth_play_select_GetDlgId() != PLAY_SEL_DLG_NONE; }

// A dialog state's dialog is up: the answers the dialog layer posts after a key (yes, no, its
// time out) close it once, also when the key itself reached the state too.
bool s_dialog_open = false;

int32_t evth_play_dialog_Entry(const EvthContext* ctx) {
    if (ctx != nullptr && ctx->param_count > 1) app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
    s_dialog_open = true;
    if (selection_dialog()) {
        if (evth_play_select_dispDialog() != 0) play_log_err(17, evth_play_select_GetDlgId());
    } else if (evth_play_delete_dispDialog() != 0) {
        play_log_err(17, s_delDlgId);
    }
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    return 0;
}

// The dialog's layers erased and its ids cleared.
void close_dialog() {
    s_dialog_open = false;
    dlg_EraseRequest(1);
    dlg_EraseRequest(8);
    s_delDlgId = kDlgNone_del;
    evth_play_select_SetDlgId(PLAY_SEL_DLG_NONE);
}

}  // namespace

int32_t evth_play_dialog_Exit(const EvthContext* ctx) {
    close_dialog();
    return post_del(ctx, QVT_IDLE_START);
}

// A certification dialog's end on a screen that draws itself again after it.
int32_t evth_play_dialog_Exit_certDlg(const EvthContext* ctx) {
    close_dialog();
    return post_del(ctx, QVT_REDRAW_START);
}

namespace {

// A dialog closed for a control that acts on: a selection ends with it.
void close_for_leave(uint32_t event) {
    if (play_IsSelecting()) evth_play_select_Reset();
    if (dlg_EraseGuide() != 0) play_log_err(1, event);
    close_dialog();
}

}  // namespace

// The controls that leave the screen close the dialog first and then do what they do on the
// screen; while choosing pictures to print only USB, the card's removal and the power switch
// act (the medium key only clears its change status).
int32_t evth_play_dialog_GoNextSnr(const EvthContext* ctx) {
    play_log_in(90, "evth_play_dialog_GoNextSnr");
    uint32_t event = ctx != nullptr && ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    bool print = play_IsPrintSelecting();
    if (!print) close_for_leave(event);
    switch (event) {
        case QVT_USB_IN: return evth_play_usb_in(ctx);
        case QVT_USB_OUT: return evth_play_usb_out(ctx);
        case QVT_DRV_UNMOUNT: return evth_play_cmn_drv_unmount(ctx);
        case QVT_SW_PWER_OFF: return evth_play_power_off(ctx);
        case QVT_KEY_MODE_MEDIA:
            if (print) {
                EVNT_MGR_SetAppChangeStatus(8, 0);
                return 0;
            }
            return evth_play_cmn_gorec(ctx);
        default: break;
    }
    if (print) return 0;
    if (event == QVT_KEY_RMCN_SLIDESHOW) return evth_play_cmn_slideshowKey(ctx);
    if (event == QVT_KEY_MENU || event == 3713) return evth_play_cmn_menuKey(ctx);
    if (event == QVT_KEY_DRIVE) return evth_play_cmn_DriveKey(ctx);
    if (event == QVT_KEY_ISO) return evth_play_cmn_ISOKey(ctx);
    if (event == QVT_KEY_T_LIFT) return evth_play_cmn_ToneLiftKey(ctx);
    return evth_play_cmn_leave(ctx);
}

namespace {

// An error dialog closes with the key that opened it, or SET and MENU.
int32_t error_key(const EvthContext* ctx) {
    uint32_t id = ctx != nullptr && ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    uint32_t opener = play_GetDlgOpenKey();
    if (id == QVT_KEY_DEL && opener != QVT_KEY_DEL) return 0;
    play_SetDlgOpenKey(0);
    return evth_play_dialog_Exit(ctx);
}

// The dialog layer's answer to a key on an error or certification dialog (its OK, a no, or
// the dialog's own time out): the dialog is gone, the screen takes its keys again.
int32_t dialog_answered(const EvthContext* ctx) { return s_dialog_open ? evth_play_dialog_Exit(ctx) : 0; }

// PLAY in an error dialog leaves playback for shooting, as on the screen; while pictures are
// chosen it ends the choice and the screen is drawn again; while choosing pictures to print
// it does nothing.
int32_t evth_play_dialog_Error_PlayKey(const EvthContext* ctx) {
    if (play_IsPrintSelecting()) return 0;
    bool selecting = play_IsSelecting();
    play_SetDlgOpenKey(0);
    close_for_leave(QVT_KEY_PLAY);
    if (selecting) return evth_play_cmn_PostRedraw(ctx);
    return evth_play_cmn_gorec(ctx);
}

// PLAY in a certification dialog closes it; while pictures are chosen it ends the choice and
// the screen is drawn again.
int32_t cert_play(const EvthContext* ctx) {
    if (!play_IsSelecting()) return evth_play_dialog_Exit(ctx);
    close_for_leave(QVT_KEY_PLAY);
    return evth_play_cmn_PostRedraw(ctx);
}

int32_t evth_play_dialog_Exec(const EvthContext* ctx) {
    dlg_EraseRequest(1);
    if (selection_dialog()) {
        // A refused start leaves the marks as they are.
        if (evth_play_select_Exec(ctx) != 0) return evth_play_dialog_Exit(ctx);
        return 0;
    }
    return evth_play_delete_Exec(ctx);
}

int32_t evth_play_dialog_ProgressEntry(const EvthContext* ctx) {
    if (ctx != nullptr && ctx->param_count > 1) app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
    EVNT_STAT_SetAppStatus(kPlayStatusProgress, 1, "evth_play_dialog_ProgressEntry", __LINE__);
    if (evth_play_select_IsRunning()) {
        evth_play_select_ProgressUpdate();
        return 0;
    }
    if (s_delResult != 0) {
        // The file server refused the request: its result is the delete's result.
        const uint32_t payload[3] = {0, 0, s_delResult};
        APP_PostEvent(APP_SRC_FILE, kPlayFileEventImageCtrl, payload, sizeof payload);
        return 0;
    }
    evth_play_delete_ProgressUpdate();
    return 0;
}

// The progress dialog closes itself at its timer: each timeout draws it again with the
// operation's progress until the file server's completion ends it.
int32_t evth_play_dialog_ProgressUpdate(const EvthContext*) {
    if (evth_play_select_IsRunning()) return evth_play_select_ProgressUpdate();
    if (s_delResult != 0) return 0;
    return evth_play_delete_ProgressUpdate();
}

// The end of a selection's execution: its certification dialog, the dialog of its error, or
// the selection ends and the screen reads its pictures again.
int32_t selection_done(const EvthContext* ctx, uint32_t result) {
    uint32_t kind = evth_play_select_ProgressFin(result);
    dlg_EraseRequest(1);
    if (kind == 7 || kind == 15) return post_del(ctx, QVT_CERT_DIALOG_START);
    if (kind != 0) {
        play_log_err(15, result);
        uint16_t id = evth_play_select_GetErrDlgId(kind);
        evth_play_select_SetDlgId(id);
        play_SetDlgOpenKey(0);
        if (id != PLAY_SEL_DLG_NONE) return post_del(ctx, QVT_ERROR_DIALOG_START);
    }
    evth_play_select_Reset();
    return post_del(ctx, QVT_FILE_PROC_START);
}

int32_t evth_play_dialog_ProgressFin(const EvthContext* ctx) {
    EVNT_STAT_SetAppStatus(kPlayStatusProgress, 0, "evth_play_dialog_ProgressFin", __LINE__);
    uint32_t result = play_AnswerResult(ctx);
    if (evth_play_select_IsRunning()) return selection_done(ctx, result);
    s_delResult = 0;
    evth_play_delete_ProgressFin();
    dlg_EraseRequest(1);
    if (delete_ok(result)) return post_del(ctx, QVT_FILE_PROC_START);
    // A card error in the delete: the card's error dialog.
    play_log_err(15, result);
    s_delDlgId = kDlgCardError;
    play_SetDlgOpenKey(0);
    return post_del(ctx, QVT_ERROR_DIALOG_START);
}

// The movie index's delete: the media server's play mode entered, the movie deleted, the play
// mode left; the index then reads its date again (the deleted movie's neighbour current).
uint32_t s_movieDelResult = 0;
uint32_t answer_word(const EvthContext* ctx) {
    return ctx != nullptr && ctx->event_data != nullptr ? ByteOrder_ReadLE32(ctx->event_data) : 1;
}
int32_t movie_failed(const EvthContext* ctx, uint32_t result) {
    play_log_err(15, result);
    if (evth_play_select_IsRunning()) {
        // A failed execution ends the selection; the card's error says so.
        evth_play_select_Reset();
        play_SelectionForget();
    }
    s_delResult = 0;
    s_movieDelResult = 0;
    evth_play_delete_ProgressFin();
    dlg_EraseRequest(1);
    s_delDlgId = kDlgCardError;
    play_SetDlgOpenKey(0);
    return post_del(ctx, QVT_ERROR_DIALOG_START);
}
int32_t movie_progress_entry(const EvthContext* ctx) {
    if (ctx != nullptr && ctx->param_count > 1) app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
    s_movieDelResult = 0;
    if (evth_play_select_IsRunning()) return dlg_DrawReq_ProgBar(evth_play_select_GetDlgId(), 0);
    // The server refused its play mode: nothing was deleted.
    if (s_delResult != 0) return movie_failed(ctx, s_delResult);
    return dlg_DrawReq_ProgBar(kDlgProgress_del, 0);
}
int32_t movie_progress_update(const EvthContext*) {
    if (evth_play_select_IsRunning()) return evth_play_select_ProgressUpdate();
    uint32_t percent = 0;
    if (MPRSRV_PB_INFO_GetProgress(&percent) != 0 || percent >= 100) return 0;
    return dlg_DrawReq_ProgBar(kDlgProgress_del, static_cast<uint8_t>(percent));
}
int32_t movie_entered(const EvthContext* ctx) {
    uint32_t result = answer_word(ctx);
    if (result != 0) return movie_failed(ctx, result);
    int32_t failed = evth_play_select_IsRunning() ? evth_play_select_ExecMovie() : evth_play_delete_MovieOne();
    if (failed == 0) return 0;
    // The delete could not start: the play mode is left, then the card's error.
    s_movieDelResult = 1;
    if (MPRSRV_PLAY_Exit() != 0) return movie_failed(ctx, 1);
    return 0;
}
int32_t movie_deleted(const EvthContext* ctx) {
    s_movieDelResult = answer_word(ctx);
    if (MPRSRV_PLAY_Exit() != 0) return movie_failed(ctx, s_movieDelResult != 0 ? s_movieDelResult : 1);
    return 0;
}
int32_t movie_left(const EvthContext* ctx) {
    uint32_t result = s_movieDelResult != 0 ? s_movieDelResult : answer_word(ctx);
    if (result != 0) return movie_failed(ctx, result);
    if (evth_play_select_IsRunning()) {
        // The marked movies are done: the bar full, the selection over, the index read again.
        evth_play_select_ProgressFin(0);
        dlg_EraseRequest(1);
        evth_play_select_Reset();
        return post_del(ctx, QVT_FILE_PROC_START);
    }
    s_delResult = 0;
    evth_play_delete_ProgressFin();
    dlg_EraseRequest(1);
    return post_del(ctx, QVT_FILE_PROC_START);
}

// ---- the progress's cancel: a key that leaves the screen while a delete, protect or print
// order runs --------------------------------------------------------------------------------------

// The common handler a cancelled progress runs once its operation has ended (none: nothing).
EvthHandler s_playAfterCancelAction = nullptr;
// A change the progress-cancel state's entry carries out ({0, type}); {1, 0} while none waits.
PlayPending s_playPendingChg{1, 0};

constexpr uint32_t QVT_MODE_FINISH_PROCESS = 8314;
constexpr uint32_t QVT_REQ_REPAIR = 4310;

uint32_t dialog_event_of(const EvthContext* ctx) {
    return ctx != nullptr && ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
}

}  // namespace

void play_SetAfterCancelAction(EvthHandler reaction) { s_playAfterCancelAction = reaction; }
EvthHandler play_GetAfterCancelAction() { return s_playAfterCancelAction; }

int32_t play_SetAfterCancelActionByEvent(const EvthContext* ctx) {
    const uint32_t event = dialog_event_of(ctx);
    EvthHandler reaction = nullptr;
    switch (event) {
        case 3051: case 3053: case 3251: case 3252: case 3901: reaction = evth_play_cmn_gorec; break;
        case QVT_KEY_DRIVE: reaction = evth_play_cmn_DriveKey; break;
        case QVT_KEY_ISO: reaction = evth_play_cmn_ISOKey; break;
        case QVT_KEY_T_LIFT: reaction = evth_play_cmn_ToneLiftKey; break;
        case 3067: reaction = evth_play_cmn_gorec_telecon; break;
        case 3146: reaction = evth_play_cmn_gorec_popup; break;
        case QVT_SW_PWER_OFF: reaction = evth_play_power_off; break;
        case 3361: reaction = evth_play_cmn_gorec_mainLv; break;
        case 3371: case 3381: case 3382: reaction = evth_play_cmn_gorec_lens; break;
        case QVT_KEY_MODE_MEDIA:
            // While choosing pictures to print the medium key only gives its change status back.
            if (play_IsPrintSelecting()) {
                EVNT_MGR_SetAppChangeStatus(8, 0);
                return 0;
            }
            reaction = evth_play_cmn_gorec;
            break;
        case 3751: reaction = evth_play_cmn_apoTimeout; break;
        case QVT_USB_IN: reaction = evth_play_usb_in; break;
        case QVT_USB_OUT: reaction = evth_play_usb_out; break;
        case 3903: reaction = evth_play_cmn_gorec_movie; break;
        case QVT_REQ_REPAIR: reaction = evth_play_cmn_gorepair; break;
        default:
            if (event >= 3451 && event <= 3462) {
                reaction = evth_play_cmn_gorec_expmode;
                break;
            }
            return 1;
    }
    s_playAfterCancelAction = reaction;
    return 0;
}

int32_t play_DialogFinishThen(const EvthContext* ctx, EvthHandler reaction) {
    int32_t erased = 0;
    if (play_IsSelecting()) {
        evth_play_select_Reset();
        erased = dlg_EraseGuide();
    } else if (!play_IsPrintSelecting()) {
        erased = dlg_EraseGuide();
    }
    return reaction != nullptr ? reaction(ctx) : erased;
}

int32_t evth_play_dialog_Cancel(const EvthContext* ctx) {
    play_log_in(91, "evth_play_dialog_Cancel");
    if (ctx == nullptr) return 1;
    if (play_SetAfterCancelActionByEvent(ctx) != 0) play_log_err(19, dialog_event_of(ctx));
    return post_del(ctx, QVT_PROGRESS_CANCEL);
}

int32_t evth_play_dialog_Cancel_script(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    if (play_SetAfterCancelActionByEvent(ctx) != 0) play_log_err(19, dialog_event_of(ctx));
    return 0;
}

int32_t evth_play_dialog_ProgCancelEntry(const EvthContext* ctx) {
    play_log_in(92, "evth_play_dialog_ProgCancelEntry");
    if (ctx == nullptr) return 1;
    if (ctx->param_count > 1) app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
    if (s_playPendingChg.wait != 0) return 0;
    const uint32_t type = s_playPendingChg.type;
    s_playPendingChg = PlayPending{1, 0};
    const int32_t result = evth_play_cmn_GoChgStateProc(ctx, type);
    if (result != 0) play_log_err(1, type);
    return result;
}

int32_t evth_play_dialog_checkParam(const EvthContext* ctx) {
    const uint32_t result = play_AnswerResult(ctx);
    if (result == 0x1000000a || result == 0x10000006 || result == 0x20000006 || result == 0x2000000a) {
        play_log_err(15, result);
        play_SetDlgKind(7);
        return 2;
    }
    if (result == 2 || result == 4) {
        play_log_err(11, result);
        SYS_ErrLog(103, 1);
        return 1;
    }
    return 0;
}

int32_t evth_play_dialog_ProgressFinCancel(const EvthContext* ctx) {
    play_log_in(93, "evth_play_dialog_ProgressFinCancel");
    if (ctx == nullptr) return 1;
    EVNT_STAT_SetAppStatus(kPlayStatusProgress, 0, "evth_play_dialog_ProgressFinCancel", __LINE__);
    const uint32_t result = play_AnswerResult(ctx);
    // The operation's end shows the bar full; the bar's end (QVT_DLG_PROG_UPDATE_FIN) then runs
    // the remembered reaction. A selection's end is its own.
    if (evth_play_dialog_checkParam(ctx) != 2) {
        if (evth_play_select_IsRunning()) {
            evth_play_select_ProgressFin(result);
            return 0;
        }
        s_delResult = 0;
        evth_play_delete_ProgressFin();
        return 0;
    }
    // A file error: the card's error on the playback dialog screen, at once.
    play_log_inf("DLG_DRAW_ENTRY_CANCEL CHG_TO_PLAY_ERR_DLG", result);
    if (play_IsSelecting()) evth_play_select_Reset();
    dlg_EraseGuide();
    play_SetDlgKind(7);
    s_playPendingChg = PlayPending{1, 0};
    s_playAfterCancelAction = nullptr;
    const int32_t changed = evth_play_cmn_GoChgStateProc(ctx, 25);
    if (changed != 0) play_log_err(1, 25);
    return 0;
}

int32_t evth_play_dialog_ProgCancelFin(const EvthContext* ctx) {
    play_log_in(94, "evth_play_dialog_ProgCancelFin");
    if (ctx == nullptr) return 1;
    EVNT_STAT_SetAppStatus(kPlayStatusProgress, 0, "evth_play_dialog_ProgCancelFin", __LINE__);
    dlg_EraseRequest(1);
    EvthHandler reaction = s_playAfterCancelAction;
    s_playAfterCancelAction = nullptr;
    return play_DialogFinishThen(ctx, reaction);
}

int32_t evth_play_dialog_ModeFin(const EvthContext* ctx) {
    play_log_in(95, "evth_play_dialog_ModeFin");
    if (ctx == nullptr) return 1;
    if (play_IsPrintSelecting()) return 0;
    if (play_IsSelecting()) evth_play_select_Reset();
    const int32_t erased = dlg_EraseGuide();
    post_del(ctx, QVT_DIALOG_FINISH);
    return erased;
}

// ---- the screen fill before a dialog ------------------------------------------------------------------

namespace {

// Rows {fill state, view screen, value}: which painting the view layer is asked for in each
// family's fill state; the row of state 1 is every other state's and ends the table.
struct YuvFillRow {
    uint32_t state, screen, value;
};
constexpr YuvFillRow play_YuvFillTbl[] = {
    {7412, 4, 2}, {7432, 3, 1}, {7452, 5, 3}, {7472, 6, 4}, {7492, 6, 4}, {7512, 6, 4}, {8052, 6, 4},
    {8072, 6, 4}, {7532, 11, 7}, {7552, 11, 7}, {7712, 7, 5}, {1, 26, 10},
};
uint32_t s_playFillState = 0;
// Bit 0 the fill is drawn, bit 1 the operation's progress has finished, bit 4 an HDMI redraw
// asked for while the fill was drawn.
uint8_t s_playFillFlags = 0;
uint8_t s_playProgCancelMode = 0;  // 1: a key interrupted the fill
constexpr uint8_t kFillDrawn = 0x01, kFillProgressDone = 0x02, kFillRedraw = 0x10;

// The fill's painting: the plane of the picture area painted (the companion's answer ends it).
uint8_t s_fill_request[20] = {};
int32_t view_Play_YuvFill(void* data) {
    const uint8_t event = play_ViewEvent(data);
    switch (event) {
        case 4: return play_PaintYuv(0) != 0 ? 1 : 2;
        case 3: case 5: case 8: return 0;
        default: play_log_err(19, event); return 2;
    }
}

}  // namespace

int32_t play_YuvFillDoneCb(int32_t result) {
    if (result != 0) play_log_err(5, static_cast<uint32_t>(result));
    return evth_PostQvtEvent(APP_GetCurrentContext(), QVT_DRAW_FINISH) == 0 ? 0 : 1;
}

int32_t play_YuvFillRequest(const EvthContext* ctx) {
    if (ctx != nullptr && dialog_event_of(ctx) == EVTH_EVENT_STATE_ENTRY && ctx->param_count > 1)
        s_playFillState = static_cast<uint32_t>(ctx->params[1]);
    const YuvFillRow* row = &play_YuvFillTbl[std::size(play_YuvFillTbl) - 1];
    for (const YuvFillRow& r : play_YuvFillTbl) {
        if (r.state == s_playFillState) {
            row = &r;
            break;
        }
    }
    std::memset(s_fill_request, 0, sizeof s_fill_request);
    s_fill_request[0] = 4;  // the private event of the fill
    s_fill_request[4] = static_cast<uint8_t>(row->screen);
    s_fill_request[8] = static_cast<uint8_t>(row->value);
    s_fill_request[16] = 3;
    view_SetExecutor(PLAY_VIEW_DLG, view_Play_YuvFill);
    ViewRequest request{0, PLAY_VIEW_DLG, play_YuvFillDoneCb, s_fill_request};
    const int32_t sent = view_SendRequest(&request);
    if (sent == 0) play_YuvFillDoneCb(0);
    return sent == 0 || sent == 2 ? 0 : 1;
}

int32_t evth_play_dialog_YuvFillEntry(const EvthContext* ctx) {
    play_log_in(96, "evth_play_dialog_YuvFillEntry");
    s_playProgCancelMode = 0;
    s_playFillFlags = 0;
    const int32_t result = play_YuvFillRequest(ctx);
    if (result != 0) play_log_err(1, static_cast<uint32_t>(result));
    return result;
}

int32_t evth_play_dialog_YuvFillFin(const EvthContext* ctx) {
    switch (dialog_event_of(ctx)) {
        case QVT_DLG_PROG_UPDATE_FIN: s_playFillFlags |= kFillProgressDone; break;
        case 4181:
        case 4182:
            if ((s_playFillFlags & kFillDrawn) != 0) {
                s_playFillFlags = static_cast<uint8_t>(s_playFillFlags & ~kFillDrawn);
                play_YuvFillRequest(ctx);
            } else {
                s_playFillFlags |= kFillRedraw;
            }
            break;
        case QVT_DRAW_FINISH:
            if ((s_playFillFlags & kFillRedraw) != 0) {
                s_playFillFlags = static_cast<uint8_t>(s_playFillFlags & ~kFillRedraw);
                play_YuvFillRequest(ctx);
            } else {
                s_playFillFlags |= kFillDrawn;
                APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
            }
            break;
        default: play_log_err(19, dialog_event_of(ctx)); break;
    }
    if (s_playFillFlags != (kFillDrawn | kFillProgressDone)) return 0;
    s_playFillFlags = 0;
    const int32_t result = s_playProgCancelMode == 1 ? evth_play_dialog_ProgCancelFin(ctx) : evth_play_dialog_ModeFin(ctx);
    if (result != 0) play_log_err(1, s_playProgCancelMode);
    return result;
}

int32_t evth_play_dialog_YuvFill_Cancel_script(const EvthContext* ctx) {
    s_playProgCancelMode = 1;
    return evth_play_dialog_Cancel_script(ctx);
}

namespace {

int32_t chg_entry(const EvthContext* ctx) { return evth_play_cmn_chgStateProc_entry(ctx); }

bool s_wait_held = false;  // the wait state holds a change for its step's end

int32_t wait_done(const EvthContext* ctx) {
    s_wait_held = false;
    PlayPending pending = s_pending;
    s_pending = PlayPending{0, 0};
    if (pending.type == 0) return post_del(ctx, QVT_IDLE_START);
    return evth_play_cmn_GoChgStateProc(ctx, pending.type);
}

// A change asked for while a step worked (the cancel forms' wait marker) waits for the step's
// end: the draw's, the file server's or the application change's answer performs it. A change
// with no step running (the marker 0, or the step's own end that posted the wait) goes at once.
int32_t wait_entry(const EvthContext* ctx) {
    s_wait_held = s_pending.wait != 0 && view_IsExecuting();
    return s_wait_held ? 0 : wait_done(ctx);
}

int32_t busy_play(const EvthContext* ctx) { return evth_play_cmn_playKey_cancel(ctx, &s_pending); }
int32_t busy_power(const EvthContext* ctx) { return evth_play_power_off_cancel(ctx, &s_pending); }
int32_t busy_unmount(const EvthContext* ctx) { return evth_play_cmn_drv_unmount_cancel(ctx, &s_pending); }
int32_t busy_leave(const EvthContext* ctx) { return evth_play_cmn_leave_cancel(ctx, &s_pending); }

int32_t wait_step_end(const EvthContext* ctx) { return s_wait_held ? wait_done(ctx) : 0; }
// While a change waits for its step, the power switch, the card, PLAY and the leaving controls
// still take the change over, as in the busy step; the step's end performs theirs.
int32_t wait_play(const EvthContext* ctx) { return s_wait_held ? busy_play(ctx) : 0; }
int32_t wait_power(const EvthContext* ctx) { return s_wait_held ? busy_power(ctx) : 0; }
int32_t wait_unmount(const EvthContext* ctx) { return s_wait_held ? busy_unmount(ctx) : 0; }
int32_t wait_leave(const EvthContext* ctx) { return s_wait_held ? busy_leave(ctx) : 0; }

const EvthHandlerRow kSelectRows[] = {
    // The dialog answers SET itself with yes (4141) or no (4142) by its cursor.
    {EVTH_EVENT_STATE_ENTRY, evth_play_dialog_Entry}, {QVT_DLG_YES, evth_play_dialog_Exec},
    {QVT_KEY_DEL, evth_play_dialog_Exit},            {QVT_KEY_MENU, evth_play_dialog_Exit}, {QVT_DLG_NO, evth_play_dialog_Exit},
    {QVT_DRV_UNMOUNT, evth_play_cmn_drv_unmount}, {QVT_SW_PWER_OFF, evth_play_power_off},
    {QVT_MODE_FINISH_PROCESS, evth_play_dialog_ModeFin},
    PLAY_DIALOG_LEAVE_EVENTS(evth_play_dialog_GoNextSnr),
};
const EvthHandlerRow kErrorRows_del[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_dialog_Entry}, {QVT_KEY_DEL, error_key}, {QVT_KEY_SET, error_key},
    {QVT_KEY_MENU, error_key},              {QVT_KEY_PLAY, evth_play_dialog_Error_PlayKey},
    {QVT_DLG_YES, dialog_answered},         {QVT_DLG_NO, dialog_answered}, {QVT_DLG_TIMEOUT, dialog_answered},
    {QVT_DRV_UNMOUNT, evth_play_cmn_drv_unmount},
    {QVT_SW_PWER_OFF, evth_play_power_off},       {QVT_MODE_FINISH_PROCESS, evth_play_dialog_ModeFin},
    PLAY_DIALOG_LEAVE_EVENTS(evth_play_dialog_GoNextSnr),
};
#undef PLAY_DIALOG_LEAVE_EVENTS
const EvthHandlerRow kCertRows[] = {{QVT_KEY_PLAY, cert_play}};
// The keys that would leave the screen cancel the progress first; their reaction runs once
// the operation has ended.
const EvthHandlerRow kProgressRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_dialog_ProgressEntry}, {QVT_IMAGE_CTRL_FINISH, evth_play_dialog_ProgressFin},
    {QVT_DLG_TIMEOUT, evth_play_dialog_ProgressUpdate},      {QVT_DRV_UNMOUNT, busy_unmount},
    {QVT_SW_PWER_OFF, evth_play_dialog_Cancel},               {QVT_USB_IN, evth_play_dialog_Cancel},
    {QVT_USB_OUT, evth_play_dialog_Cancel},                   {QVT_REQ_REPAIR, evth_play_dialog_Cancel},
    {3051, evth_play_dialog_Cancel}, {3053, evth_play_dialog_Cancel}, {3901, evth_play_dialog_Cancel},
    {3903, evth_play_dialog_Cancel}, {3251, evth_play_dialog_Cancel}, {3252, evth_play_dialog_Cancel},
    {3361, evth_play_dialog_Cancel}, {3067, evth_play_dialog_Cancel}, {3146, evth_play_dialog_Cancel},
    {3064, evth_play_dialog_Cancel}, {3065, evth_play_dialog_Cancel}, {3066, evth_play_dialog_Cancel},
    {3451, evth_play_dialog_Cancel}, {3452, evth_play_dialog_Cancel}, {3453, evth_play_dialog_Cancel},
    {3454, evth_play_dialog_Cancel}, {3455, evth_play_dialog_Cancel}, {3456, evth_play_dialog_Cancel},
    {3457, evth_play_dialog_Cancel}, {3458, evth_play_dialog_Cancel}, {3459, evth_play_dialog_Cancel},
    {3460, evth_play_dialog_Cancel}, {3461, evth_play_dialog_Cancel}, {3462, evth_play_dialog_Cancel},
};
const EvthHandlerRow kProgressCancelRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_dialog_ProgCancelEntry}, {QVT_DLG_TIMEOUT, evth_play_dialog_ProgressUpdate},
    {QVT_IMAGE_CTRL_FINISH, evth_play_dialog_ProgressFinCancel}, {QVT_DLG_PROG_UPDATE_FIN, evth_play_dialog_ProgCancelFin},
    {QVT_REQ_REPAIR, evth_play_dialog_Cancel_script},          {QVT_SW_PWER_OFF, evth_play_dialog_Cancel_script},
    {QVT_USB_IN, evth_play_dialog_Cancel_script},              {QVT_USB_OUT, evth_play_dialog_Cancel_script},
    {QVT_KEY_MODE_MEDIA, evth_play_dialog_Cancel_script},
};
const EvthHandlerRow kYuvFillRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_dialog_YuvFillEntry}, {QVT_DLG_TIMEOUT, evth_play_dialog_ProgressUpdate},
    {QVT_IMAGE_CTRL_FINISH, evth_play_dialog_ProgressFin},   {QVT_DRAW_FINISH, evth_play_dialog_YuvFillFin},
    {QVT_DLG_PROG_UPDATE_FIN, evth_play_dialog_YuvFillFin},  {4181, evth_play_dialog_YuvFillFin},
    {4182, evth_play_dialog_YuvFillFin},                     {QVT_REQ_REPAIR, evth_play_dialog_YuvFill_Cancel_script},
    {QVT_SW_PWER_OFF, evth_play_dialog_YuvFill_Cancel_script}, {QVT_USB_IN, evth_play_dialog_YuvFill_Cancel_script},
    {QVT_USB_OUT, evth_play_dialog_YuvFill_Cancel_script},   {QVT_KEY_MODE_MEDIA, evth_play_dialog_YuvFill_Cancel_script},
};
const EvthHandlerRow kMovieProgressRows[] = {
    {EVTH_EVENT_STATE_ENTRY, movie_progress_entry}, {QVT_MPR_PLAY_ENTER_FIN, movie_entered},
    {QVT_MPR_DELETE_FIN, movie_deleted},            {QVT_MPR_PROTECT_FIN, movie_deleted},
    {QVT_MPR_PLAY_EXIT_FIN, movie_left},
    {QVT_DLG_TIMEOUT, movie_progress_update},       {QVT_SW_PWER_OFF, busy_power},
    {QVT_DRV_UNMOUNT, busy_unmount},
};
const EvthHandlerRow kChgRows[] = {{EVTH_EVENT_STATE_ENTRY, chg_entry}};
const EvthHandlerRow kWaitRows_del[] = {
    {EVTH_EVENT_STATE_ENTRY, wait_entry}, {QVT_DRAW_FINISH, wait_step_end},
    {QVT_FILESRV_COMP, wait_step_end},    {QVT_APP_CHG_FIN, wait_step_end},
    {QVT_KEY_PLAY, wait_play},            {QVT_SW_PWER_OFF, wait_power},
    {QVT_DRV_UNMOUNT, wait_unmount},      PLAY_LEAVE_BUSY_EVENTS(wait_leave),
};
const EvthHandlerRow kBusyRows[] = {
    {QVT_KEY_PLAY, busy_play}, {QVT_SW_PWER_OFF, busy_power}, {QVT_DRV_UNMOUNT, busy_unmount},
    PLAY_LEAVE_BUSY_EVENTS(busy_leave),
};

}  // namespace

const EvthHandlerTable play_FamSelectDlg = evth_Table(kSelectRows, &play_RmcnKeyTbl);
const EvthHandlerTable play_FamErrorDlg = evth_Table(kErrorRows_del, &play_RmcnKeyTbl);
const EvthHandlerTable play_FamCertDlg = evth_Table(kCertRows, &play_FamErrorDlg);
const EvthHandlerTable play_FamProgress = evth_Table(kProgressRows);
const EvthHandlerTable play_FamProgressCancel = evth_Table(kProgressCancelRows);
const EvthHandlerTable play_FamYuvFill = evth_Table(kYuvFillRows);
const EvthHandlerTable play_FamMovieProgress = evth_Table(kMovieProgressRows);
const EvthHandlerTable play_FamChgState = evth_Table(kChgRows);
const EvthHandlerTable play_FamWaitFinish = evth_Table(kWaitRows_del);
const EvthHandlerTable play_FamBusy = evth_Table(kBusyRows);

PlayPending* play_FamPending() { return &s_pending; }
void play_FamReset() {
    s_pending = PlayPending{0, 0};
    s_wait_held = false;
    s_dialog_open = false;
}
