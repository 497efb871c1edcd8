// The folder jump screen: up and down step to the previous or next folder that holds images
// (empty folders are passed over, at most one round of folders), the page of the chosen
// folder is drawn as in the index, and SET, PLAY, MENU or the index key open the still index
// on that folder. The delete key deletes the folder's images.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/ui/dlg.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_idx.h"
#include "app/ui/play/play_local.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr uint32_t kViewFjump = 7;
constexpr uint32_t QVT_GET_OBJ_NO_FIN = 4613;

uint32_t s_fjReq = 0;          // 0/4 draw, 1 next folder with images, 2 previous, 3 read again
// A key that asked for another page while one is drawn: the drawing is let finish (wait 1),
// then the file processing runs for the key; wait 0 goes back to it at once (the drawing
// ended before the cancel state was entered).
struct FjumpCancel {
    bool asked;
    uint8_t wait;
};
FjumpCancel s_fjCancel{false, 0};
int16_t s_fjFolderOffset = 0;  // of the shown folder from the play folder (application task)
bool s_fjAssigning = false;

int32_t post_fjmp(const EvthContext* ctx, uint32_t event) { return ctx == nullptr ? 1 : evth_Post(ctx, event); }

void record_state_fjmp(const EvthContext* ctx) {
    if (ctx != nullptr && ctx->param_count > 1) app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
}

bool media_error_fjmp(uint32_t result) {
    return result == 14 || result == 0x1000000a || result == 0x10000006 || result == 0x20000006 || result == 0x2000000a;
}

int32_t to_dialog_fjmp(const EvthContext* ctx) {
    *play_FamPending() = PlayPending{0, 25};
    return post_fjmp(ctx, QVT_WAIT_FINISH);
}

// The folder search: from the shown folder one step in `dir`, on over empty folders, for at
// most one round of the drive's folders; then the file server makes the found folder the play
// folder (its answer: QVT_CURRRENT_CHANGE_FIN). 1 when nothing was asked.
int32_t app_PlayModelFjump_AssignPlayFolder(int32_t dir) {
    FileCtrlDriveInfo drive{};
    uint8_t d = APP_IsMountType2() ? 1 : 0;
    uint32_t folders = FILE_CTRL_GetDriveInfo(d, &drive) == 0 ? drive.totalFolderNum : 0;
    int32_t offset = s_fjFolderOffset;
    bool found = false;
    for (uint32_t step = 0; step < folders && !found; ++step) {
        offset += dir;
        FileCtrlFolderInfo info{};
        if (FILE_CTRL_GetImageFolderInfo(1, static_cast<int16_t>(offset), &info) != 0) {
            if (info.objCount > 0) {
                found = true;
                break;
            }
            // Past the first or the last folder: the file server counts folders round.
            continue;
        }
        found = info.objCount > 0;
    }
    if (!found) {
        // No other folder holds images: the shown one stays.
        play_PostFileAnswer(0, 0);
        return 0;
    }
    if (evth_AssignPlayFolder(offset) != 0) return 1;
    s_fjFolderOffset = 0;
    return 0;
}

int32_t update_draw_info_fjmp() {
    int32_t r = app_SetPlayModelIdx_ImageInfo();
    if (r != 0) return r;
    if (play_GetDriveInfo()->totalFileNum == 0) {
        play_SetDlgKind(2);
        return 2;
    }
    app_PlayModelIdx_SetCursorFromCurrent();
    return 0;
}

int32_t top_entry_fjmp(const EvthContext* ctx) {
    play_log_in(80, "evth_play_fjump_top_entry");
    uint32_t state = ctx != nullptr && ctx->param_count > 1 ? static_cast<uint32_t>(ctx->params[1]) : 0;
    app_PlayMng_SetLev2State(state);
    app_PlayMng_SetMcrState(PLAY_MCR_FJMP);
    s_fjFolderOffset = 0;
    s_fjReq = 3;
    s_fjCancel = FjumpCancel{false, 0};
    app_PlayModelIdx_SetDrawKind(IDX_DRAW_PAGE);
    return 0;
}

int32_t get_draw_info_fjmp(const EvthContext* ctx, uint32_t result) {
    if (result == 2 || result == 4) {
        play_log_err(15, result);
        return 0;
    }
    if (media_error_fjmp(result)) {
        play_SetDlgKind(7);
        return to_dialog_fjmp(ctx);
    }
    if (update_draw_info_fjmp() == 2) {
        play_log_inf("FJUMP CHG_TO_PLAY_ERR_DLG", 0);
        return to_dialog_fjmp(ctx);
    }
    // The page is the one of the current picture, from its first cell: the object numbers
    // are asked from the cursor's cell back (the view tab's focus would ask them from the
    // current picture on, which shows only the pictures after it). The index opened from the
    // folder then starts with the focus on its view tab.
    app_PlayModelIdx_SetTabFocus(0);
    int32_t asked = app_PlayModelIdx_ReqObjectNo();
    app_PlayModelIdx_SetTabFocus(1);
    return asked != 0 ? 1 : 0;
}

int32_t file_proc_entry_fjmp(const EvthContext* ctx) {
    record_state_fjmp(ctx);
    s_fjCancel = FjumpCancel{false, 0};
    uint32_t req = s_fjReq;
    s_fjReq = 0;
    switch (req) {
        case 1:
        case 2:
            s_fjAssigning = true;
            if (app_PlayModelFjump_AssignPlayFolder(req == 1 ? 1 : -1) != 0) {
                s_fjAssigning = false;
                return post_fjmp(ctx, QVT_IDLE_START);
            }
            return 0;
        case 0:
        case 3: return get_draw_info_fjmp(ctx, 0);
        default: return post_fjmp(ctx, QVT_VIEW_PROC_START);
    }
}

int32_t file_proc_moved_fjmp(const EvthContext* ctx) {
    if (!s_fjAssigning) return 1;
    s_fjAssigning = false;
    return get_draw_info_fjmp(ctx, play_AnswerResult(ctx));
}

int32_t file_proc_object_numbers_fjmp(const EvthContext* ctx) {
    uint32_t count = ctx != nullptr && ctx->event_data != nullptr ? ByteOrder_ReadLE32(ctx->event_data + 4) : 0;
    PlayInfo* info = play_GetInfo();
    info->count = count <= PLAY_SLOTS ? count : PLAY_SLOTS;
    app_PlayModelIdx_GetPage()->on_page = info->count;
    return post_fjmp(ctx, QVT_VIEW_PROC_START);
}

int32_t draw_entry_fjmp(const EvthContext* ctx) {
    record_state_fjmp(ctx);
    PlayInfo* info = play_GetInfo();
    for (uint32_t i = 0; i < info->count; ++i) {
        FileCtrlObjectInfo object_info{};
        if (FILE_CTRL_GetImageObjectInfo(info->ids[i], &object_info) != 0) return 1;
        play_AllocSlot(info->ids[i]);
        play_SetObjectInfo(&object_info, info->ids[i]);
    }
    const FileCtrlFolderInfo* folder = play_GetFolderInfo();
    play_log_inf("Folder", folder->folderNo);
    play_log_inf(folder->name, folder->objCount);
    view_SetExecutor(kViewFjump, view_Play_Index);
    if (play_ViewRequest(kViewFjump, app_PlayModelIdx_GetDrawKind()) != 0) return 1;
    return 0;
}

int32_t draw_done_fjmp(const EvthContext* ctx) {
    if (view_SetOSD_Fjump() != 0) play_log_err(5, kViewFjump);
    if (s_fjCancel.asked) {
        // The cancel state, already asked for, goes on to the key's page.
        s_fjCancel.wait = 0;
        return 0;
    }
    if (play_FamPending()->type != 0) return post_fjmp(ctx, QVT_WAIT_FINISH);
    return post_fjmp(ctx, QVT_IDLE_START);
}

int32_t key_up_fjmp(const EvthContext* ctx) {
    APP_SetBeep(27, 4);
    s_fjReq = 2;
    app_PlayModelIdx_SetDrawKind(IDX_DRAW_PAGE);
    return post_fjmp(ctx, QVT_FILE_PROC_START);
}
int32_t key_down_fjmp(const EvthContext* ctx) {
    APP_SetBeep(27, 5);
    s_fjReq = 1;
    app_PlayModelIdx_SetDrawKind(IDX_DRAW_PAGE);
    return post_fjmp(ctx, QVT_FILE_PROC_START);
}
// Up and down while a page is drawn: the key's folder once the drawing has ended.
int32_t ask_after_draw_fjmp(const EvthContext* ctx, uint32_t req, uint8_t draw_kind) {
    s_fjReq = req;
    app_PlayModelIdx_SetDrawKind(draw_kind);
    s_fjCancel = FjumpCancel{true, 1};
    return post_fjmp(ctx, QVT_VIEW_PROC_CANCEL);
}
int32_t key_up_cancel_fjmp(const EvthContext* ctx) {
    APP_SetBeep(27, 4);
    return ask_after_draw_fjmp(ctx, 2, IDX_DRAW_PAGE);
}
int32_t key_down_cancel_fjmp(const EvthContext* ctx) {
    APP_SetBeep(27, 5);
    return ask_after_draw_fjmp(ctx, 1, IDX_DRAW_PAGE);
}
int32_t hdmi_redraw_cancel_fjmp(const EvthContext* ctx) { return ask_after_draw_fjmp(ctx, 4, IDX_DRAW_PAGE); }

// VIEW_CANCEL: back to the file processing at once, or when the running drawing (or the
// answer outstanding) has ended.
int32_t draw_cancel_entry_fjmp(const EvthContext* ctx) {
    record_state_fjmp(ctx);
    if (s_fjCancel.asked && s_fjCancel.wait == 1) return 0;
    s_fjCancel = FjumpCancel{false, 0};
    return post_fjmp(ctx, QVT_FILE_PROC_START);
}
int32_t draw_cancel_fin_fjmp(const EvthContext* ctx) {
    s_fjCancel = FjumpCancel{false, 0};
    if (play_FamPending()->type != 0) return post_fjmp(ctx, QVT_WAIT_FINISH);
    return post_fjmp(ctx, QVT_FILE_PROC_START);
}

int32_t push_play_fjmp(const EvthContext* ctx) {
    APP_SetBeep(27, 0);
    if (play_GetInfo()->count == 0) return 0;
    play_SetJumpKind(0);
    return evth_play_cmn_GoChgStateProc(ctx, 15);
}
int32_t push_set_fjmp(const EvthContext* ctx) {
    APP_SetBeep(25, 3);
    if (play_GetInfo()->count == 0) return 0;
    play_SetJumpKind(0);
    return evth_play_cmn_GoChgStateProc(ctx, 15);
}
int32_t push_del_fjmp(const EvthContext* ctx) { return evth_play_delete_OperateFolderDelete(ctx); }
// The TV remote's content menu opens the index as PLAY does, without a sound of its own.
int32_t push_index_fjmp(const EvthContext* ctx) {
    if (play_GetInfo()->count == 0) return 0;
    play_SetJumpKind(0);
    return evth_play_cmn_GoChgStateProc(ctx, 15);
}
// The battery, power-supply, thermal and wireless-card events redraw the panel over the page;
// the HDMI output's redraw request draws the page again.
int32_t chg_bat_fjmp(const EvthContext* ctx) {
    s_fjReq = 4;
    app_PlayModelIdx_SetDrawKind(IDX_DRAW_CURSOR);
    return evth_play_cmn_PostFileProc(ctx);
}
int32_t hdmi_redraw_fjmp(const EvthContext* ctx) {
    s_fjReq = 4;
    app_PlayModelIdx_SetDrawKind(IDX_DRAW_PAGE);
    return evth_play_cmn_PostFileProc(ctx);
}

int32_t chg_entry_fjmp(const EvthContext* ctx) {
    view_HideOSD_Fjump();
    uint32_t type = play_GetChgStateType();
    if (type == 14 || type == 17 || type == 19) {
        play_log_inf("MUTE", type);
        view_SuspendDraw();
        APP_SetScreenStateBit(0x80000000u, 1);
    }
    return evth_play_cmn_chgStateProc_entry(ctx);
}

// PLAY on an error dialog of the folder jump opens the index of the folder shown, as on the
// page; while pictures are chosen it hands on as the dialogs do, while choosing pictures to
// print it does nothing.
int32_t dialog_error_play_fjmp(const EvthContext* ctx) {
    if (play_IsPrintSelecting()) return 0;
    if (play_IsSelecting()) return evth_play_dialog_GoNextSnr(ctx);
    dlg_EraseGuide();
    return push_play_fjmp(ctx);
}
// An HDMI request while a dialog is up closes it and draws the whole page again.
int32_t dialog_hdmi_redraw_fjmp(const EvthContext* ctx) {
    s_fjReq = 4;
    app_PlayModelIdx_SetDrawKind(IDX_DRAW_PAGE);
    return evth_play_dialog_Exit_certDlg(ctx);
}
const EvthHandlerRow kErrorRows_fjmp[] = {{QVT_KEY_PLAY, dialog_error_play_fjmp}, {4181, dialog_hdmi_redraw_fjmp},
                                          {4182, dialog_hdmi_redraw_fjmp}};
const EvthHandlerRow kDialogRows_fjmp[] = {{4181, dialog_hdmi_redraw_fjmp}, {4182, dialog_hdmi_redraw_fjmp}};
const EvthHandlerTable kError_fjmp = evth_Table(kErrorRows_fjmp, &play_FamErrorDlg);
const EvthHandlerTable kCert_fjmp = evth_Table(kDialogRows_fjmp, &play_FamCertDlg);
const EvthHandlerTable kSelect_fjmp = evth_Table(kDialogRows_fjmp, &play_FamSelectDlg);

const EvthHandlerRow kTopRows_fjmp[] = {{EVTH_EVENT_STATE_ENTRY, top_entry_fjmp}};
const EvthHandlerRow kIdleRows_fjmp[] = {
    {EVTH_EVENT_STATE_ENTRY, play_IdleRedrawEntry},
    {QVT_KEY_UP_ON, key_up_fjmp},
    {QVT_KEY_UP_REP, key_up_fjmp},
    {QVT_KEY_DOWN_ON, key_down_fjmp},
    {QVT_KEY_DOWN_REP, key_down_fjmp},
    {QVT_KEY_PLAY, push_play_fjmp},
    {QVT_KEY_MENU, push_play_fjmp},
    {QVT_KEY_EV_ON, push_play_fjmp},
    {QVT_KEY_SET, push_set_fjmp},
    {QVT_KEY_DEL, push_del_fjmp},
    {3763, push_index_fjmp},
    {4041, evth_play_cmn_apoTimeout},
    {QVT_BATTERY_PREEND, chg_bat_fjmp},
    {QVT_BATTERY_CHANGE, chg_bat_fjmp},
    {3805, chg_bat_fjmp},
    {3806, chg_bat_fjmp},
    {4192, chg_bat_fjmp},
    {4193, chg_bat_fjmp},
    {4024, chg_bat_fjmp},
    {4182, hdmi_redraw_fjmp},
};
const EvthHandlerRow kFileRows_fjmp[] = {{EVTH_EVENT_STATE_ENTRY, file_proc_entry_fjmp},
                                         {QVT_FILESRV_COMP, file_proc_moved_fjmp},
                                         {QVT_GET_OBJ_NO_FIN, file_proc_object_numbers_fjmp}};
const EvthHandlerRow kViewRows_fjmp[] = {{EVTH_EVENT_STATE_ENTRY, draw_entry_fjmp},
                                         {QVT_DRAW_FINISH, draw_done_fjmp},
                                         {4041, evth_play_cmn_apoTimeout},
                                         {QVT_KEY_UP_ON, key_up_cancel_fjmp},
                                         {QVT_KEY_UP_REP, key_up_cancel_fjmp},
                                         {QVT_KEY_DOWN_ON, key_down_cancel_fjmp},
                                         {QVT_KEY_DOWN_REP, key_down_cancel_fjmp},
                                         {4181, hdmi_redraw_cancel_fjmp},
                                         {4182, hdmi_redraw_cancel_fjmp}};
const EvthHandlerRow kViewCancelRows_fjmp[] = {{EVTH_EVENT_STATE_ENTRY, draw_cancel_entry_fjmp},
                                               {QVT_DRAW_FINISH, draw_cancel_fin_fjmp},
                                               {QVT_GET_OBJ_NO_FIN, draw_cancel_fin_fjmp},
                                               {QVT_FILESRV_COMP, draw_cancel_fin_fjmp}};
const EvthHandlerRow kChgRows_fjmp[] = {{EVTH_EVENT_STATE_ENTRY, chg_entry_fjmp}};

const EvthHandlerTable kTop_fjmp = evth_Table(kTopRows_fjmp);
const EvthHandlerTable kIdle_fjmp = evth_Table(kIdleRows_fjmp, &play_CmnIdleTbl);
const EvthHandlerTable kFile_fjmp = evth_Table(kFileRows_fjmp, &play_FamBusy);
const EvthHandlerTable kView_fjmp = evth_Table(kViewRows_fjmp, &play_FamBusy);
const EvthHandlerTable kViewCancel_fjmp = evth_Table(kViewCancelRows_fjmp, &play_FamBusy);
const EvthHandlerTable kChg_fjmp = evth_Table(kChgRows_fjmp);

}  // namespace

namespace {

constexpr const char* kFjumpLayout = "_qvroot.playmode.play_layouts.layoutfjump";
struct FjumpOsd {
    uint32_t label, name, count;  // registered once
};
FjumpOsd s_fj_osd;

QvEngineObject* fjump_root() { return QvEngineContext_GetRoot(APP_GetCurrentContext()); }

}  // namespace

int32_t view_SetOSD_Fjump() {
    QvEngineObject* root = fjump_root();
    if (root == nullptr) return 1;
    if (s_fj_osd.label == 0) {
        s_fj_osd.label = play_RegisterStagePath(kFjumpLayout, "FolderText");
        s_fj_osd.name = play_RegisterStagePath(kFjumpLayout, "FolderName");
        s_fj_osd.count = play_RegisterStagePath(kFjumpLayout, "Count");
    }
    // The page is the index's drawing without its cursor, marks and texts.
    view_HideOSD_Index();
    const FileCtrlFolderInfo* folder = play_GetFolderInfo();
    char name[sizeof folder->name + 1] = {};
    for (size_t i = 0; i < sizeof folder->name && folder->name[i] != 0; ++i) {
        char c = folder->name[i];
        name[i] = c >= 0x20 && c < 0x7f ? c : '?';
    }
    if (name[0] == 0) std::snprintf(name, sizeof name, "%03u", static_cast<unsigned>(folder->folderNo % 1000u));
    char count[16];
    std::snprintf(count, sizeof count, "%u", static_cast<unsigned>(folder->objCount));
    int32_t result = play_PutStageText(root, s_fj_osd.label, "Folder");
    result |= play_PutStageText(root, s_fj_osd.name, name);
    result |= play_PutStageText(root, s_fj_osd.count, count);
    result |= play_ShowStageObject(root, kFjumpLayout, true);
    return result != 0 ? 1 : 0;
}

void view_HideOSD_Fjump() {
    if (play_ShowStageObject(fjump_root(), kFjumpLayout, false) != 0) play_log_err(5, kViewFjump);
}

const EvthStateRow play_FjmpStates[] = {
    {7261, &kTop_fjmp},
    {7701, &kIdle_fjmp},
    {7702, &kFile_fjmp},
    {7703, &kView_fjmp},
    {7704, &kViewCancel_fjmp},
    {7705, &kChg_fjmp},
    {7706, &play_FamWaitFinish},
    {7707, &play_FamProgress},
    {7708, &play_FamProgressCancel},
    {7709, &kError_fjmp},
    {7710, &kCert_fjmp},
    {7711, &kSelect_fjmp},
    {7712, &play_FamYuvFill},
    {0, nullptr},
};
