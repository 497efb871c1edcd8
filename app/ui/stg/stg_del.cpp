// The delete and protect-release screens: two twin screens of two items, SELECT (to the
// playback selection) and ALL (every image of the folder, or every movie of the date, after a
// confirmation). In folder view the file server deletes or releases the folder's images; in
// date view the media server does it for the current date. A progress dialog follows the
// operation; a leaving key during it records where to go once the operation has stopped.
// Application task only; the servers' completions only post.
#include <atomic>
#include <cstring>
#include <initializer_list>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/play/play_movie_inhibit.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/pbinfo/mprsrv_pbinfo.h"
#include "platform/bytes/byte_order.h"

// The file's own names: a unity batch compiles it with the other screens beside it.
namespace stgdel {
namespace {

// Raised by start_folder and start_date. A refused file-server request takes it back at once,
// otherwise operation_stopped clears it.
constexpr uint32_t kAppStatusEditing = 32;
constexpr uint32_t kKeySound = 9;
// The completion callbacks post these ids under APP_SRC_FILE. The state tables below react to the
// kEvMedia and kEvDpof ids instead, so the two sets must not be mixed.
constexpr uint16_t kFileEventDelAll = 10, kFileEventProtectAll = 14, kFileEventDpofCancelAll = 23;
constexpr uint16_t kDlgRecording = 3586, kDlgFailed = 2819, kDlgPowerOff = 3587;
constexpr uint16_t kStrKeys = 2265;
// These values are also the bounds that item_move checks and the panel rows that view_del_Layer1
// marks, so renumbering them moves the cursor on the panel.
constexpr int32_t kSelect = 0, kAll = 1;

// Events of these screens.
constexpr uint32_t kEvDlgTimeout = 4143, kEvDlgProgUpdateFin = 4144, kEvMediaDelAllFinish = 4652,
                   kEvMediaProtectAllFinish = 4653, kEvDpofCancelAllFinish = 4657, kEvMprDeleteFin = 16070, kEvMprProtectFin = 16071,
                   kEvMprPlayExitFin = 16051, kEvCompleteUnmount = 4022, kEvKeyMenu = 3101, kEvKeySet = 3133,
                   kEvPowerOff = 3302;

// What differs between the twins (and the print-order screen's release of all orders, which
// shares their confirmation, progress, cancel and error states).
struct Twin {
    // Also true for kDpof, so a branch on this flag alone takes in the print orders. Code that
    // must tell them apart tests dpof as well.
    bool protect;
    bool dpof;
    // twin_of_state treats init to cancel as one closed range, so init must stay the lowest
    // number, cancel the highest, and the ranges of the three rows must not overlap.
    uint32_t init, layer1, check, err, prog, cancel;
    // folder_dlg and date_dlg open the confirmation. cursor_dlg is the one check_redraw uses when
    // the choice moves, except for a delete opened from playback.
    uint16_t title, progress_dlg, folder_dlg, date_dlg, cursor_dlg;
    uint16_t select_text, folder_text, date_text;
    // 0 means no guide: item_guide then draws nothing.
    uint16_t guide_select, guide_all, guide_all_date;
};
constexpr Twin kDelete = {false, false, 3501, 3502, 3504, 3505, 3506, 3507, 710, 1536, 1297, 1298, 1281, 885, 886, 887,
                          4097, 4098, 4099};
constexpr Twin kProtect = {true, false, 3511, 3512, 3514, 3515, 3516, 3517, 884, 1540, 1307, 1308, 1294, 885, 1841, 1842,
                           4353, 4354, 4355};
// Used from the confirmation state on. The item texts and guides stay 0 because the print-order
// screen draws its own panel, and the three equal dialog ids make a redraw show the same
// confirmation again.
constexpr Twin kDpof = {true, true, 3521, 3522, 3526, 3527, 3528, 3529, 892, 1540, 1294, 1294, 1294, 0, 0, 0,
                        0, 0, 0};

// The running operation. The request id is set here and cleared by the finish event; the
// completions in the servers' tasks only post their result.
struct ExecInfo {
    // 0 means no file-server request is running. start_date stores nothing here, so in date view 0
    // does not mean that the operation has ended.
    std::atomic<uint32_t> request;
    // 0 is success. It holds word 2 of a file-server finish or word 0 of a media-server finish,
    // and err_entry uses it to pick the print orders' dialog.
    uint32_t result;
    // Percent last read or set. Besides the drawing it decides how prog_folder_finish leaves:
    // below 100 it draws the full bar first, otherwise it leaves at once.
    uint8_t progress;
    uint8_t date_view;   // the operation runs on the media server
    // Must be set before QVT_STG_DLG_ERR_START is posted, because err_entry draws whatever stands
    // here and falls back to kDlgFailed on 0.
    uint16_t err_dlg;
};
// One slot for each twin, indexed by twin_index. The accessors at the end of the file use the
// fixed indexes 0, 1 and 2, so the order is part of the contract.
ExecInfo s_exec[3];
int32_t s_item[3] = {kSelect, kSelect, kSelect};

// dpof is tested first because kDpof has protect set too; the other way round the print orders
// would share slot 1 with the protect screen. The result is 0 for kDelete, 1 for kProtect and 2
// for kDpof.
int32_t twin_index(const Twin& t) { return t.dpof ? 2 : t.protect ? 1 : 0; }

// State 3514 lies between 3511 and 3517 and gives kProtect; 3508 lies between two ranges and gives
// nullptr.
const Twin* twin_of_state(uint32_t state) {
    for (const Twin* t : {&kDelete, &kProtect, &kDpof})
        if (state >= t->init && state <= t->cancel) return t;
    return nullptr;
}
// The twin is worked out from the current state at each call and not remembered, which lets one
// set of handlers serve three screens. A state outside the ranges counts as the delete screen.
const Twin& twin_now() {
    const Twin* t = twin_of_state(static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG)));
    return t != nullptr ? *t : kDelete;
}

bool from_play() { return appstg_GetFromPlayFlag() != 0; }
// Narrower than from_play: it reads the menu's transition info, not the playback flag, and is
// false for the protect screen and the print orders because both have protect set.
bool from_play_delete(const Twin& t) { return !t.protect && APP_GetTransInfoStgMenu() == 29; }
int32_t redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }
// The target is recorded before the event is posted, so it is in place by the time the event is
// handled.
int32_t leave(const EvthContext* ctx, int32_t target) {
    evth_stgcmn_SetTargetID(target);
    return evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
}

// The completions of the file server (its task): the result goes with the posted event.
void post_file_result(uint16_t event, const void* completion) {
    const auto* done = static_cast<const FileCtrlDone*>(completion);
    // Word 0 is the request id and word 2 the result, which is where the finish handlers read it.
    // A null completion becomes id 0 with result 1, so it is treated as a failure. s_exec is left
    // alone here because this runs in the server's task.
    const uint32_t payload[3] = {done != nullptr ? done->id : 0u, 0, done != nullptr ? done->result : 1u};
    if (APP_PostEvent(APP_SRC_FILE, event, payload, sizeof payload) != 0)
        appstg_TraceInfo("appStg_AllExec_cb: post", payload[2]);
}

// Reads the 32-bit little-endian word at byte offset 4 * word, so word 2 covers bytes 8 to 11. The
// length is not checked here: the event must carry at least word + 1 words.
uint32_t event_word(const EvthContext* ctx, int32_t word) {
    return ByteOrder_ReadLE32(ctx->event_data + 4 * word);
}

// The operation has stopped: nothing runs any more and the editing status goes.
void operation_stopped(ExecInfo& exec) {
    // From here on prog_timeout stops polling the file server, and in folder view prog_update_fin
    // takes the next finished dialog update as the signal to leave.
    exec.request.store(0);
    EVNT_STAT_SetAppStatus(kAppStatusEditing, 0, "appStg_OperationStopped", __LINE__);
}

// ---- items ----------------------------------------------------------------------------------------

int32_t init_entry(const EvthContext* ctx) {
    const Twin& t = twin_now();
    appstg_TraceIn(t.protect ? "evth_protect_InitStateEntry" : "evth_del_InitStateEntry");
    // Only the init state puts the cursor back. Returning to layer 1 from an error runs
    // layer_entry, which just redraws, so the chosen item survives.
    s_item[twin_index(t)] = kSelect;
    ExecInfo& exec = s_exec[twin_index(t)];
    exec.request.store(0);
    exec.result = 0;
    exec.progress = 0;
    exec.date_view = 0;
    exec.err_dlg = 0;
    if (redraw() != 0) return 1;
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    // Layer 1 is started only after the redraw and the timer stop have both succeeded.
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}
int32_t layer_entry(const EvthContext*) { return redraw(); }

// The list {-1, 0, 1, 99}: a step onto an end changes nothing and draws nothing.
template <int32_t Step>
int32_t item_move(const EvthContext*) {
    // A reference into the twin's own slot, so moving the cursor on one screen leaves the other's
    // alone.
    int32_t& item = s_item[twin_index(twin_now())];
    int32_t next = item + Step;
    if (next < kSelect || next > kAll) return 0;
    item = next;
    redraw();
    // Reached only when the cursor has moved. From kAll a step of 1 gives 2, which has already
    // returned above, so a key at the end sets no key sound.
    APP_SetDlgKeyMask(kKeySound, Step < 0 ? STG_KEY_UP : STG_KEY_DOWN);
    return 0;
}

int32_t item_set(const EvthContext* ctx) {
    const Twin& t = twin_now();
    if (s_item[twin_index(t)] == kSelect) {
        // The playback selection of the images to act on.
        int32_t target = t.protect ? 29 : APP_GetTransInfoStgMenu() == 29 ? 33 : 27;
        leave(ctx, target);
    } else {
        // ALL starts nothing yet: the operation runs only after the confirmation posts its execute
        // event and check_exec moves on to the progress state.
        evth_Post(ctx, QVT_STG_DLG_CHECK_START);
    }
    if (APP_GetOutputSignalType() != 0) APP_SetScreenStateBit(STG_SCREEN_BIT_HDMI, 1);
    APP_SetDlgKeyMask(kKeySound, STG_KEY_SET);
    return 0;
}

int32_t item_menu(const EvthContext* ctx) {
    // Opened from playback, the menu key is consumed without a sound or a change of screen.
    if (from_play()) return 0;
    APP_SetDlgKeyMask(kKeySound, STG_KEY_CANCEL);
    return evth_stgcmn_ChgMenu(ctx);
}
// Unlike the menu key, an unmount does leave a delete screen opened from playback, and goes back
// to playback instead of the menu.
int32_t unmount(const EvthContext* ctx) {
    return from_play_delete(twin_now()) ? evth_stgcmn_ChgPlay(ctx) : evth_stgcmn_ChgMenu(ctx);
}
// From playback this and cec_exit both leave for target 38. They differ only when the screen was
// opened from the menu.
int32_t cec_menu(const EvthContext* ctx) { return from_play() ? leave(ctx, 38) : evth_stgcmn_ChgStgCecMenu(ctx); }
int32_t cec_exit(const EvthContext* ctx) { return from_play() ? leave(ctx, 38) : evth_stgcmn_ChgMenu(ctx); }

int32_t hdmi_redraw(const EvthContext* ctx) {
    appstg_TraceInfo("evth_del_HdmiRedraw()\n");
    // A screen opened from playback is not redrawn for the new output but left; only one opened
    // from the menu stays and draws itself again.
    if (from_play()) {
        appstg_TraceInfo("CEC Mode, goto PlayApp()\n");
        return evth_stgcmn_ChgPlay(ctx);
    }
    appstg_TraceInfo("NORMAL Mode, will redraw\n");
    APP_PostRedrawIfReady(ctx->engine);
    return redraw();
}

int32_t item_guide(const EvthContext* ctx) {
    // The first data byte tells which timer ran out; a non-zero check means the timeout is not for
    // the guide.
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    const Twin& t = twin_now();
    bool date_view = appStg_DelMdl_IsDateView();
    uint16_t id = s_item[twin_index(t)] == kSelect ? t.guide_select : date_view ? t.guide_all_date : t.guide_all;
    // The protect test comes first, so s_item[0] is read only when it is the current screen's own
    // slot. Opened from playback, SELECT then has 4101 in place of guide_select.
    if (!t.protect && s_item[0] == kSelect && from_play()) id = 4101;
    return id != 0 ? dlg_DrawReq_FnGuide(id) : 0;
}

// ---- confirmation ---------------------------------------------------------------------------------

uint16_t confirm_dialog(const Twin& t) {
    // The print orders have no folder or date variant, so they are settled before the view is
    // looked at.
    if (t.dpof) return t.folder_dlg;
    // For the delete screen in date view this gives 1303 from playback and 1298 from the menu; in
    // folder view the pair is 1302 and 1297. The protect screen ignores where it was opened from:
    // 1308 for a date, 1307 for a folder.
    if (appStg_DelMdl_IsDateView()) return !t.protect && from_play() ? 1303 : t.date_dlg;
    return !t.protect && from_play() ? 1302 : t.folder_dlg;
}

// Only the delete dialogs carry data, the date or the folder they act on; the protect and
// print-order dialogs are drawn by id alone. If the date or folder cannot be read, no dialog is
// drawn and 1 is returned.
int32_t show_confirm(const Twin& t, uint16_t id) {
    if (t.dpof) return dlg_DrawRequest(id, 0) != 0 ? 1 : 0;
    if (appStg_DelMdl_IsDateView() && !t.protect) {
        uint32_t date = 0;
        if (MPRSRV_GetCurrentDate(&date) != 0) {
            appstg_TraceInfo("MPRSRV_GetCurrentDate error");
            return 1;
        }
        // The date is packed in decimal digits as year, month, day: 20310708 / 10000 is 2031,
        // 20310708 / 100 % 100 is 7 and 20310708 % 100 is 8.
        DlgDate d{static_cast<uint16_t>(date / 10000), static_cast<uint8_t>(date / 100 % 100), static_cast<uint8_t>(date % 100)};
        return dlg_DrawReq_specifiedDate(id, &d) != 0 ? 1 : 0;
    }
    if (!t.protect) {
        FileCtrlFolderInfo info{};
        if (FILE_CTRL_GetImageFolderInfo(1, 0, &info) != FILE_CTRL_OK) {
            appstg_TraceInfo("FILE_CTRL_GetImageFolderInfo error");
            return 1;
        }
        DlgFolder folder{};
        folder.folder_number = info.folderNo;
        // Copies the whole name array, so DlgFolder's name must be at least as large as the file
        // server's. The struct was zeroed above, so any bytes beyond the copy are 0.
        std::memcpy(folder.name, info.name, sizeof info.name);
        return dlg_DrawReq_Folder(id, &folder) != 0 ? 1 : 0;
    }
    return dlg_DrawRequest(id, 0) != 0 ? 1 : 0;
}

int32_t check_entry(const EvthContext* ctx) {
    const Twin& t = twin_now();
    appstg_TraceIn(t.protect ? "evth_protect_CheckDlgStateEntry" : "evth_del_CheckDlgStateEntry");
    // Bit 0 of the recording activity refuses the operation before the user is asked. The dialog
    // id is stored first because err_entry reads it when the posted event is handled.
    if ((EVNT_STAT_GetAppActForRec() & 1u) != 0) {
        s_exec[twin_index(t)].err_dlg = kDlgRecording;
        return evth_Post(ctx, QVT_STG_DLG_ERR_START);
    }
    return show_confirm(t, confirm_dialog(t));
}
// A cursor key moves the dialog's choice: it is drawn again.
int32_t check_redraw(const EvthContext*) {
    const Twin& t = twin_now();
    // This covers the print orders too, since their protect flag is set; no folder or date has to
    // be read for them.
    if (t.protect) return dlg_DrawRequest(t.cursor_dlg, 0) != 0 ? 1 : 0;
    return show_confirm(t, from_play() ? 1302 : t.cursor_dlg);
}
// The print orders' dialog is drawn again on the dials and the held keys as well.
int32_t check_redraw_dpof(const EvthContext* ctx) { return twin_now().dpof ? check_redraw(ctx) : 1; }
int32_t check_exec(const EvthContext* ctx) { return evth_Post(ctx, QVT_STG_PROGEXE_START); }
// Also the way out for the menu key and two of the remote events. The dialog is hidden before the
// screen changes.
int32_t check_cancel(const EvthContext* ctx) {
    evth_stgcmn_HideDialog();
    return evth_stgcmn_ChgPlay(ctx);
}
int32_t check_menu(const EvthContext* ctx) {
    // A delete screen that playback opened ignores the menu key here, and the confirmation stays
    // up.
    if (from_play_delete(twin_now())) return 0;
    return check_cancel(ctx);
}

// ---- operation ------------------------------------------------------------------------------------

int32_t draw_progress(const Twin& t, uint8_t percent) { return dlg_DrawReq_ProgBar(t.progress_dlg, percent); }

// The file server's requests of the three screens, each under its own name: 0 asked, 1 refused
// (the editing status taken back). The request's id goes to `id`.
int32_t appStg_DpofMdl_AllReleaseExec(uint32_t* id) {
    FileCtrlReleaseDpofReq req{static_cast<uint8_t>(APP_IsMountType2() ? 1 : 0), appStg_DpofMdl_AllReleaseExec_cb};
    return FILE_CTRL_ReleaseDpofFile(&req, id) == FILE_CTRL_OK ? 0 : 1;
}
int32_t appStg_DelMdl_FolderDelExec(uint32_t* id) {
    FileCtrlFolderInfo info{};
    // The folder number comes from this lookup, so when it fails nothing is requested and the
    // caller sees the same 1 as for a refusal.
    if (FILE_CTRL_GetImageFolderInfo(1, 0, &info) != FILE_CTRL_OK) return 1;
    FileCtrlDeleteFolderReq req{static_cast<uint8_t>(APP_IsMountType2() ? 1 : 0), info.folderNo, appStg_DelMdl_AllDelExec_cb};
    return FILE_CTRL_DeleteFolderImage(&req, id) == FILE_CTRL_OK ? 0 : 1;
}
int32_t appStg_ProtectMdl_AllReleaseExec(uint32_t* id) {
    FileCtrlSetAttrAllReq req{static_cast<uint8_t>(APP_IsMountType2() ? 1 : 0), 0, 0, appStg_ProtectMdl_AllReleaseExec_cb};
    return FILE_CTRL_SetAttrAllImage(&req, id) == FILE_CTRL_OK ? 0 : 1;
}
// The movie date view's requests of the media server: the current date's movies deleted, every
// movie's protection released; their progress and end come from the media server.
int32_t appStg_DelMdl_DateDelExec() {
    uint32_t date = 0, allowed = 0;
    MPRSRV_GetCurrentDate(&date);
    APP_CheckMovieInhibit(3, 0, &allowed);
    MprsrvEditDeleteParam param{MPRSRV_EDIT_UNIT_DATE, date};
    return MPRSRV_EDIT_Delete(&param) != 0 ? 1 : 0;
}
int32_t appStg_ProtectMdl_MovieAllReleaseExec() {
    uint32_t allowed = 0;
    APP_CheckMovieInhibit(4, 0, &allowed);
    MprsrvEditProtectParam param{MPRSRV_EDIT_UNIT_ALL, 0, 0};
    return MPRSRV_EDIT_Protect(&param) != 0 ? 1 : 0;
}

int32_t start_folder(const Twin& t, ExecInfo& exec) {
    uint32_t id = 0;
    // The status goes up before the request is made. The refusal path below has to take it back
    // itself, because it returns without an id and operation_stopped is not called for it.
    EVNT_STAT_SetAppStatus(kAppStatusEditing, 1, "appStg_AllExec", __LINE__);
    // dpof is tested before protect because both are set for the print orders; in the other order
    // they would start the protect release.
    const int32_t r = t.dpof      ? appStg_DpofMdl_AllReleaseExec(&id)
                      : t.protect ? appStg_ProtectMdl_AllReleaseExec(&id)
                                  : appStg_DelMdl_FolderDelExec(&id);
    if (r != 0) {
        appstg_TraceInfo(t.dpof      ? "appStg_DpofMdl_AllReleaseExec error"
                         : t.protect ? "appStg_ProtectMdl_AllReleaseExec error"
                                     : "appStg_DelMdl_FolderDelExec error",
                         static_cast<uint32_t>(r));
        EVNT_STAT_SetAppStatus(kAppStatusEditing, 0, "appStg_AllExec", __LINE__);
        return 1;
    }
    // Storing the id after the call is early enough: the completion only posts an event, and that
    // event is handled on this same task, so operation_stopped cannot run before this line.
    exec.request.store(id);
    return 0;
}

int32_t start_date(const Twin& t, ExecInfo& exec) {
    EVNT_STAT_SetAppStatus(kAppStatusEditing, 1, "appStg_MovieAllExec", __LINE__);
    // This flag steers the rest of the run: prog_timeout polls the media server, the file-server
    // finish is ignored in the progress state, and a leaving key sends a cancel request.
    exec.date_view = 1;
    // The media server's own progress and end follow; a refusal shows as its end's result.
    if (t.protect) appStg_ProtectMdl_MovieAllReleaseExec();
    else appStg_DelMdl_DateDelExec();
    return 0;
}

int32_t prog_entry(const EvthContext*) {
    const Twin& t = twin_now();
    appstg_TraceIn(t.protect ? "evth_protect_ProgBarStateEntry" : "evth_del_ProgBarStateEntry");
    ExecInfo& exec = s_exec[twin_index(t)];
    // The slot is cleared before the start, not after it, because start_date sets date_view and a
    // later reset would lose it.
    exec.result = 0;
    exec.progress = 0;
    exec.date_view = 0;
    // The print orders go to the file server in either view.
    int32_t started = appStg_DelMdl_IsDateView() && !t.dpof ? start_date(t, exec) : start_folder(t, exec);
    if (started != 0) return 1;
    // The default destination, used when the operation runs to its end. A leaving key replaces it
    // through prog_cancel.
    evth_stgcmn_SetTargetID(9);
    evth_stgcmn_SetTargetQvtEvent(0);
    draw_progress(t, 0);
    return 0;
}

int32_t prog_timeout(const EvthContext*) {
    const Twin& t = twin_now();
    ExecInfo& exec = s_exec[twin_index(t)];
    if (exec.date_view != 0) {
        uint32_t percent = 0;
        MPRSRV_PB_INFO_GetProgress(&percent);
        // A value above 100 is skipped: the last percentage and the drawn bar stay as they are.
        if (percent <= 100) {
            exec.progress = static_cast<uint8_t>(percent);
            draw_progress(t, exec.progress);
        }
        return 0;
    }
    uint32_t id = exec.request.load();
    // Polls only while a request id is held. The file server writes straight into exec.progress; a
    // value above 100 is kept but not drawn, and later timeouts then skip the poll.
    if (exec.progress <= 100 && id != 0) {
        FILE_CTRL_GetProgress(id, &exec.progress);
        if (exec.progress <= 100) draw_progress(t, exec.progress);
    }
    return 0;
}

// The file server's finish, in the progress state.
int32_t prog_folder_finish(const EvthContext* ctx) {
    const Twin& t = twin_now();
    ExecInfo& exec = s_exec[twin_index(t)];
    // In date view the end comes from the media server through mpr_finish, so a file-server finish
    // must not stop the run.
    if (exec.date_view != 0) return 0;
    // Comes before the result is looked at, so the request id and editing status are cleared on
    // the error path as well.
    operation_stopped(exec);
    exec.result = event_word(ctx, 2);
    if (exec.result != 0) {
        appstg_TraceInfo("appStg_AllExec result", exec.result);
        exec.err_dlg = kDlgFailed;
        return evth_Post(ctx, QVT_STG_DLG_ERR_START);
    }
    // Leaving takes two steps here. At 60 percent, say, the bar is set to 100 and drawn, and the
    // finished update then reaches prog_update_fin, which finds request 0 and leaves. At 100
    // nothing is drawn, so there is no update to wait for and the event is posted directly.
    if (exec.progress < 100) {
        exec.progress = 100;
        return draw_progress(t, 100);
    }
    return evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
}
// In the cancel state the finish leaves for the target the cancel recorded.
int32_t cancel_folder_finish(const EvthContext* ctx) {
    ExecInfo& exec = s_exec[twin_index(twin_now())];
    if (exec.date_view != 0 && !twin_now().protect) return 0;
    // A leaving key does not stop a file-server request, so it ends here. Its result is stored,
    // but even a failure goes to the recorded target and not to the error state.
    if (exec.date_view == 0) {
        operation_stopped(exec);
        exec.result = event_word(ctx, 2);
    }
    return evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
}
int32_t prog_update_fin(const EvthContext* ctx) {
    ExecInfo& exec = s_exec[twin_index(twin_now())];
    // Arrives after ordinary progress updates as well; the non-zero request id keeps those from
    // leaving early. In date view mpr_play_exit does the leaving.
    if (exec.date_view == 0 && exec.request.load() == 0) return evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
    return 0;
}

// The media server's finish of the date-view operation (its result in the first word).
int32_t mpr_finish(const EvthContext* ctx) {
    const Twin& t = twin_now();
    ExecInfo& exec = s_exec[twin_index(t)];
    exec.result = event_word(ctx, 0);
    // The progress and cancel states share this handler, so it has to ask which one is current.
    bool cancelling = static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG)) == t.cancel;
    if (exec.result != 0) {
        appstg_TraceInfo(t.protect ? "mprsrv error\n" : "mprsrv EditDelete error\n", exec.result);
        exec.err_dlg = kDlgFailed;
        // Once a leaving key was taken, its target wins and no error dialog is started.
        if (!cancelling) evth_Post(ctx, QVT_STG_DLG_ERR_START);
        // Needed on the failure path too: the end of this exit is what brings mpr_play_exit, which
        // clears the editing status.
        MPRSRV_PLAY_Exit();
        return 0;
    }
    MPRSRV_PLAY_Exit();
    // The full bar is drawn here, but the screen is left only when the play exit has ended.
    exec.progress = 100;
    return cancelling ? 0 : draw_progress(t, 100);
}
// The end of the play exit: the date-view operation is over.
int32_t mpr_play_exit(const EvthContext* ctx) {
    ExecInfo& exec = s_exec[twin_index(twin_now())];
    // A failed exit is only traced; the operation still counts as over and the steps below run.
    if (event_word(ctx, 0) != 0) appstg_TraceInfo("mprsrv PlayExit error\n");
    // Nothing else clears the editing status of a date-view operation.
    operation_stopped(exec);
    // When the error state is already up, its dialog stays and the user or its timeout decides
    // where to go.
    if (static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG)) == twin_now().err) return 0;
    return evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
}

// Event -> target of a leaving key during the operation.
struct CancelRow {
    uint32_t event;
    int32_t target;
};
// A leaving key needs a row here and a binding in STG_DEL_CANCEL_KEYS. Without a row cancel_target
// returns -1 and no target is recorded.
constexpr CancelRow kCancelTable[] = {
    {3451, 5}, {3452, 5}, {3453, 5}, {3454, 5}, {3455, 5}, {3456, 5}, {3457, 5}, {3458, 5}, {3459, 5}, {3460, 5},
    {3461, 5}, {3462, 5}, {3104, 9},  {kEvKeyMenu, 19}, {3116, 26}, {3065, 21}, {3111, 25}, {3064, 22},
    {3066, 23}, {3801, 20}, {3802, 1}, {kEvCompleteUnmount, 19}, {3051, 1}, {3067, 4}, {3146, 1}, {3371, 6},
    {3381, 6},  {3382, 6}, {3361, 3}, {3251, 1}, {3252, 1}, {kEvPowerOff, 31}, {3392, 1}, {3901, 1}, {3903, 2},
    {3391, 1},  {3147, 1}, {3761, 38}, {3762, 38}, {3708, 18}, {3707, 9}, {4310, 56},
};

// Returns the target, or -1 when the event must not leave. The order matters: the twin's
// exclusions come first, then a high-priority target, then the delete screen's own unmount case,
// then the row. For event 4022 the delete screen gives 9 when the transition info is 29 and
// otherwise the row's 19, while protect and print orders give -1.
int32_t cancel_target(const Twin& t, uint32_t event) {
    for (const CancelRow& row : kCancelTable) {
        if (row.event != event) continue;
        if (t.protect && event == kEvCompleteUnmount) return -1;
        if (t.dpof && event == 3903) return -1;
        int32_t target = evth_stgcmn_CheckHighPriorityEvent(event);
        if (target != 0) return target;
        if (!t.protect && event == kEvCompleteUnmount && APP_GetTransInfoStgMenu() == 29) return 9;
        return row.target;
    }
    return -1;
}

// A power-off during the progress: the notice when the application core's operation check passes, else the
// display goes off.
int32_t power_off_notice(const EvthContext* ctx, uint32_t event) {
    if (event != kEvPowerOff) return 0;
    if (!APP_CheckPowerOffOperation()) return evth_stgcmn_SetDispOffOnPowerOff(ctx);
    return dlg_DrawRequest(kDlgPowerOff, 0);
}

int32_t prog_cancel(const EvthContext* ctx) {
    const Twin& t = twin_now();
    // The leaving event's id comes as the first parameter. Without parameters 0 is used, which has
    // no row and so gives no target.
    uint32_t event = ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    power_off_notice(ctx, event);
    if (s_exec[twin_index(t)].date_view != 0) {
        if (t.protect) {
            appstg_TraceInfo("MPRSRV_EDIT_CancelProtect()\n");
            MPRSRV_EDIT_CancelProtect();
        } else {
            appstg_TraceInfo("MPRSRV_EDIT_CancelDelete()\n");
            MPRSRV_EDIT_CancelDelete();
        }
    }
    // In folder view the file server's request is left to finish.
    int32_t target = cancel_target(t, event);
    // The default target from prog_entry stays and the progress state goes on.
    if (target < 0) return 1;
    evth_stgcmn_SetTargetID(target);
    // The cancel state does not leave by itself; it waits for the finish of the operation and then
    // goes to the target recorded here.
    return evth_Post(ctx, QVT_STG_PROGCANCEL_START);
}
// A further leaving key in the cancel state only replaces the target, so the last accepted key
// decides. No second cancel request is sent and the state does not change.
int32_t cancel_record(const EvthContext* ctx) {
    const Twin& t = twin_now();
    uint32_t event = ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    power_off_notice(ctx, event);
    int32_t target = cancel_target(t, event);
    if (target < 0) return 1;
    evth_stgcmn_SetTargetID(target);
    return 0;
}

// ---- error ----------------------------------------------------------------------------------------

int32_t err_entry(const EvthContext*) {
    const Twin& t = twin_now();
    ExecInfo& exec = s_exec[twin_index(t)];
    uint16_t id = exec.err_dlg != 0 ? exec.err_dlg : kDlgFailed;
    // The print orders' file: 12 the card is full, 13 the file is read-only.
    if (t.dpof && id == kDlgFailed && exec.result == 12) id = 1292;
    if (t.dpof && id == kDlgFailed && exec.result == 13) id = 1309;
    // The id really drawn is written back, because err_timeout and the error-dialog accessors read
    // it afterwards.
    exec.err_dlg = id;
    return dlg_DrawRequest(id, 0) != 0 ? 1 : 0;
}
int32_t err_timeout(const EvthContext* ctx) {
    const Twin& t = twin_now();
    // A print-order failure stays on the screen until a key or another event leaves it; only its
    // recording refusal times out. Errors of the delete and protect screens go back to layer 1 on
    // the timeout.
    if (t.dpof && s_exec[twin_index(t)].err_dlg != kDlgRecording) return 0;
    if (dlg_EraseGuide() != 0) return 1;
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}
// The delete screen's error goes back to playback for an HDMI redraw; the others' errors stay.
int32_t err_hdmi_redraw(const EvthContext* ctx) { return twin_now().protect ? 1 : evth_stgcmn_ChgPlay(ctx); }
int32_t err_set(const EvthContext* ctx) {
    evth_stgcmn_HideDialog();
    return evth_stgcmn_ChgPlay(ctx);
}

// ---- tables ---------------------------------------------------------------------------------------

#define STG_DEL_NOP_KEYS                                                                                  \
    {3111, evth_stgcmn_jobFuncNOP}, {3621, evth_stgcmn_jobFuncNOP}, {3061, evth_stgcmn_jobFuncNOP},      \
        {3611, evth_stgcmn_jobFuncNOP}, { 3116, evth_stgcmn_jobFuncNOP }
// Binds the twelve events 3451 to 3462 to one handler. The last entry has no trailing comma, so
// each use supplies its own.
#define STG_DEL_MODE_DIAL(handler)                                                                        \
    {3451, handler}, {3452, handler}, {3453, handler}, {3454, handler}, {3455, handler}, {3456, handler}, \
        {3457, handler}, {3458, handler}, {3459, handler}, {3460, handler}, {3461, handler}, { 3462, handler }

// The keys every state of both screens takes alike, before the shared remote keys.
constexpr EvthHandlerRow kDelCommon[] = {
    {3065, evth_stgcmn_ChgISO},         {3064, evth_stgcmn_ChgDrive},       {3066, evth_stgcmn_ChgTLR},
    {3371, evth_stgcmn_ChgLens},        {3381, evth_stgcmn_ChgLens},        {3382, evth_stgcmn_ChgLens},
    {3801, evth_stgcmn_USB_IN},         {3802, evth_stgcmn_USB_OUT},        {3708, evth_stgcmn_ChgPlaySlideShow},
    {3766, evth_stgcmn_CecPlaySlideShow}, {3763, evth_stgcmn_CecPlayIndex}, {4041, evth_stgcmn_ChgAPO},
    {kEvPowerOff, evth_stgcmn_ChgPreOff},
};
const EvthHandlerTable kDelCommonTable = evth_Table(kDelCommon, &kStgRemoteKeyTable);

// This table and kLayer1 serve the delete and protect screens. The print-order screen has its own
// tables for these states and joins in at the confirmation.
constexpr EvthHandlerRow kInit[] = {{EVTH_EVENT_STATE_ENTRY, init_entry}};
constexpr EvthHandlerRow kLayer1[] = {
    STG_DEL_NOP_KEYS,
    {EVTH_EVENT_STATE_ENTRY, layer_entry},
    {kEvKeySet, item_set}, {3715, item_set}, {3752, item_set},
    {3121, item_move<-1>}, {3123, item_move<-1>}, {3402, item_move<-1>}, {3632, item_move<-1>},
    {3753, item_move<-1>}, {3754, item_move<-1>},
    {3124, item_move<1>}, {3126, item_move<1>}, {3401, item_move<1>}, {3631, item_move<1>},
    {3755, item_move<1>}, {3756, item_move<1>},
    STG_DEL_MODE_DIAL(evth_stgcmn_ChgRecExpmode),
    {3104, evth_stgcmn_ChgPlay}, {3707, evth_stgcmn_ChgPlay}, {4181, evth_stgcmn_ChgPlay},
    {kEvKeyMenu, item_menu},
    {3067, evth_stgcmn_ChgRecTelecon}, {3146, evth_stgcmn_ChgRecPopup},
    {3051, evth_stgcmn_ChgRecNormal}, {3251, evth_stgcmn_ChgRecNormal}, {3252, evth_stgcmn_ChgRecNormal},
    {3901, evth_stgcmn_ChgRecNormal}, {3391, evth_stgcmn_ChgRecNormal}, {3147, evth_stgcmn_ChgRecNormal},
    {3361, evth_stgcmn_ChgRecLvMain},
    {kEvCompleteUnmount, unmount},
    {STG_EV_HDMI_REQ_REDRAW, hdmi_redraw},
    {3751, evth_stgcmn_ChgCecStandby},
    {4230, evth_stgcmn_StartHelpGuide},
    {STG_EV_HELPGUIDE_TIMEOUT, item_guide},
    {3761, cec_menu}, {3762, cec_menu}, {3764, cec_exit}, {3765, cec_exit},
};
// Two groups of cursor events: the first redraws the dialog on all three screens, the second goes
// through check_redraw_dpof and acts only for the print orders.
constexpr EvthHandlerRow kCheck[] = {
    STG_DEL_NOP_KEYS,
    {EVTH_EVENT_STATE_ENTRY, check_entry},
    {3121, check_redraw}, {3124, check_redraw}, {3753, check_redraw}, {3755, check_redraw},
    {3123, check_redraw_dpof}, {3126, check_redraw_dpof}, {3754, check_redraw_dpof}, {3756, check_redraw_dpof},
    {3401, check_redraw_dpof}, {3402, check_redraw_dpof}, {3631, check_redraw_dpof}, {3632, check_redraw_dpof},
    {QVT_DLG_SELECT_EXEC, check_exec},
    {QVT_DLG_SELECT_CANCEL, check_cancel}, {3764, check_cancel}, {3765, check_cancel},
    {kEvKeyMenu, check_menu}, {3713, check_menu},
    STG_DEL_MODE_DIAL(evth_stgcmn_ChgRecExpmode),
    {3104, evth_stgcmn_ChgPlay}, {kEvCompleteUnmount, evth_stgcmn_ChgPlay}, {3707, evth_stgcmn_ChgPlay},
    {4181, evth_stgcmn_ChgPlay}, {STG_EV_HDMI_REQ_REDRAW, evth_stgcmn_ChgPlay},
    {3067, evth_stgcmn_ChgRecTeleconDlg}, {3146, evth_stgcmn_ChgRecPopupDlg},
    {3051, evth_stgcmn_ChgRecNormalDlg}, {3251, evth_stgcmn_ChgRecNormalDlg}, {3252, evth_stgcmn_ChgRecNormalDlg},
    {3901, evth_stgcmn_ChgRecNormalDlg}, {3361, evth_stgcmn_ChgRecLvMainDlg},
    {3751, evth_stgcmn_ChgCecStandby}, {3761, cec_menu}, {3762, cec_menu},
};
// The play-exit row belongs here because a failed date-view operation can reach this state before
// its exit has ended, and mpr_play_exit must still clear the editing status.
constexpr EvthHandlerRow kErr[] = {
    STG_DEL_NOP_KEYS,
    {EVTH_EVENT_STATE_ENTRY, err_entry},
    {kEvDlgTimeout, err_timeout},
    {kEvMprPlayExitFin, mpr_play_exit},
    {3251, evth_stgcmn_ChgRecNormalDlg}, {3252, evth_stgcmn_ChgRecNormalDlg}, {3901, evth_stgcmn_ChgRecNormalDlg},
    STG_DEL_MODE_DIAL(evth_stgcmn_ChgRecExpmode),
    {3361, evth_stgcmn_ChgRecLvMainDlg}, {3067, evth_stgcmn_ChgRecTeleconDlg},
    {kEvKeySet, err_set}, {3715, err_set}, {3752, err_set},
    {3104, evth_stgcmn_ChgPlay}, {kEvCompleteUnmount, evth_stgcmn_ChgPlay}, {4181, evth_stgcmn_ChgPlay},
    {3707, evth_stgcmn_ChgPlay}, {STG_EV_HDMI_REQ_REDRAW, err_hdmi_redraw},
    {3761, evth_stgcmn_ChgStgCecMenu}, {3762, evth_stgcmn_ChgStgCecMenu},
};
// The keys that leave during the operation (the cancel table's events).
#define STG_DEL_CANCEL_KEYS(handler)                                                                          \
    STG_DEL_MODE_DIAL(handler), {3065, handler}, {3064, handler}, {3066, handler}, {3067, handler},          \
        {3801, handler}, {3802, handler}, {kEvCompleteUnmount, handler}, {3051, handler}, {3361, handler},   \
        {3251, handler}, {3252, handler}, {kEvPowerOff, handler}, {3371, handler}, {3381, handler},          \
        {3382, handler}, {3392, handler}, {3901, handler}, {4310, handler}, {3391, handler}, {3147, handler}, \
        {3903, handler}, {3761, handler}, {3762, handler}, {3104, handler}, {3708, handler}, { 3707, handler }
// Takes the finishes of both servers; exec.date_view decides in the handlers which of them counts.
// The leaving keys all go through prog_cancel.
constexpr EvthHandlerRow kProg[] = {
    STG_DEL_NOP_KEYS,
    {EVTH_EVENT_STATE_ENTRY, prog_entry},
    {kEvDlgTimeout, prog_timeout},
    {kEvMediaDelAllFinish, prog_folder_finish},
    {kEvMediaProtectAllFinish, prog_folder_finish},
    {kEvDpofCancelAllFinish, prog_folder_finish},
    {kEvDlgProgUpdateFin, prog_update_fin},
    {kEvMprDeleteFin, mpr_finish},
    {kEvMprProtectFin, mpr_finish},
    {kEvMprPlayExitFin, mpr_play_exit},
    STG_DEL_CANCEL_KEYS(prog_cancel),
};
// The entry does nothing on purpose: running prog_entry again would reset the slot and start a
// second operation. The timeout row keeps the progress bar moving until the finish.
constexpr EvthHandlerRow kCancel[] = {
    STG_DEL_NOP_KEYS,
    {EVTH_EVENT_STATE_ENTRY, evth_stgcmn_jobFuncNOP},
    {kEvDlgTimeout, prog_timeout},
    {kEvMediaDelAllFinish, cancel_folder_finish},
    {kEvMediaProtectAllFinish, cancel_folder_finish},
    {kEvDpofCancelAllFinish, cancel_folder_finish},
    {kEvDlgProgUpdateFin, prog_update_fin},
    {kEvMprDeleteFin, mpr_finish},
    {kEvMprProtectFin, mpr_finish},
    {kEvMprPlayExitFin, mpr_play_exit},
    STG_DEL_CANCEL_KEYS(cancel_record),
};
#undef STG_DEL_MODE_DIAL
#undef STG_DEL_NOP_KEYS
#undef STG_DEL_CANCEL_KEYS

}  // namespace
}  // namespace stgdel

const EvthHandlerTable kStgDelInitTable = evth_Table(stgdel::kInit);
// Events without a row in the state's own table go on to the common keys and from there to the
// shared remote keys.
const EvthHandlerTable kStgDelLayer1Table = evth_Table(stgdel::kLayer1, &stgdel::kDelCommonTable);
const EvthHandlerTable kStgDelCheckTable = evth_Table(stgdel::kCheck, &stgdel::kDelCommonTable);
const EvthHandlerTable kStgDelErrTable = evth_Table(stgdel::kErr, &stgdel::kDelCommonTable);
// No common table is chained to this one or to the cancel table, because its keys change the
// screen directly and would bypass the cancel handling while an operation runs.
const EvthHandlerTable kStgDelProgTable = evth_Table(stgdel::kProg);
const EvthHandlerTable kStgDelCancelTable = evth_Table(stgdel::kCancel);

// Any play mode other than 1 counts as date view. The setting is read at each call, while a
// running operation relies on exec.date_view, fixed when it started.
bool appStg_DelMdl_IsDateView() { return stg_setting(STG_PARAM_ID_PLAYMODE, 1) != 1; }

// The three callbacks run in the file server's task and differ only in the event they post.
void appStg_DelMdl_AllDelExec_cb(const void* completion) { stgdel::post_file_result(stgdel::kFileEventDelAll, completion); }
void appStg_ProtectMdl_AllReleaseExec_cb(const void* completion) { stgdel::post_file_result(stgdel::kFileEventProtectAll, completion); }
void appStg_DpofMdl_AllReleaseExec_cb(const void* completion) {
    stgdel::post_file_result(stgdel::kFileEventDpofCancelAll, completion);
}
uint16_t appStg_DpofErrDialog() { return stgdel::s_exec[2].err_dlg; }

int32_t appStg_DelItem(bool protect) { return stgdel::s_item[protect ? 1 : 0]; }
// 0 when no file-server request runs, which includes a date-view operation.
uint32_t appStg_DelRequestId(bool protect) { return stgdel::s_exec[protect ? 1 : 0].request.load(); }
uint16_t appStg_DelErrDialog(bool protect) { return stgdel::s_exec[protect ? 1 : 0].err_dlg; }
uint8_t appStg_DelProgress(bool protect) { return stgdel::s_exec[protect ? 1 : 0].progress; }

// The title, the two items and the key line on the settings panel.
int32_t view_del_Layer1() {
    const stgdel::Twin& t = stgdel::twin_now();
    bool date_view = appStg_DelMdl_IsDateView();
    int32_t item = stgdel::s_item[stgdel::twin_index(t)];
    // The delete screen opened from playback shows 950 for its first item in place of the twin's
    // own text.
    uint16_t first = !t.protect && stgdel::from_play() ? 950 : t.select_text;
    // Results are collected with OR, so a failing row does not keep the rest of the panel from
    // being drawn; one failure still makes the function return 1.
    int32_t rc = view_stg_PanelTitle(t.title);
    rc |= view_stg_PanelRow(0, first, item == stgdel::kSelect, false);
    rc |= view_stg_PanelRow(1, date_view ? t.date_text : t.folder_text, item == stgdel::kAll, false);
    // Rows 2 to 4 are cleared because the print-order screen fills some of them on the same kind
    // of panel.
    for (int32_t slot = 2; slot < 5; ++slot) rc |= view_stg_PanelRow(slot, 0, false, false);
    rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
    rc |= view_stg_PanelKeys(stgdel::kStrKeys);
    return rc != 0 ? 1 : 0;
}
