// The rotation view: the current still in the rotation layout; each SET turns it a quarter
// turn counter-clockwise by having the file server rewrite its Exif orientation on the card,
// left and right step to the previous and next picture, Fn, PLAY and MENU go back. A picture
// without an orientation (or a mirrored one), a protected picture and a camera busy recording
// refuse with their dialog.
#include <cstdio>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/playsrv/play_still.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_local.h"

namespace {

constexpr uint32_t QVT_KEY_RMCN_ROTATE = 3706;

constexpr uint32_t PLAY_VIEW_ROLL = 9;
constexpr uint16_t kDlgNone_roll = 4096;
constexpr uint16_t kDlgCannotRotate = 1027;  // no orientation, no Exif, a special picture
constexpr uint16_t kDlgProtected_roll = 1286;
constexpr uint16_t kDlgRecording_roll = 3586;
constexpr uint16_t kKindMpo = 0x80;
constexpr uint32_t kAppActForRec = 1;  // bit 0 of the application's recording activity
// The rotation layout of the 640 x 480 screen.
constexpr uint16_t kRollRect[4] = {64, 48, 512, 384};

// What the next file step does.
enum RollAction : uint32_t { kRotate = 0, kNext = 1, kPrevious = 2, kNothing = 3 };

struct RollValues {
    uint32_t action;
    uint16_t dialog;     // kDlgNone_roll when none is to be shown
    bool dialog_shown;
    bool rotating;       // a rotation request runs
    bool stepping;       // an object move runs
    bool drawing;
    int32_t draw_result;
    uint32_t drawn_object;
    uint16_t orientation;  // of the picture drawn, its Exif value; 0 none read
    PlayImageRect rect[1];
};
RollValues s_roll{kNothing, kDlgNone_roll, false, false, false, false, 0, 0, 0, {}};

int32_t post_roll(const EvthContext* ctx, uint32_t event) { return play_Post(ctx, event); }
void roll_file_cb(const void*) {}

// ---- the view --------------------------------------------------------------------------------------

// Still play's client (its task): the picture's result and orientation, then the end.
void roll_draw_cb(const PlayClientEvent* e) {
    if (e == nullptr) return;
    if (e->event == PLAY_EVENT_COMP_DRAW && e->slot != nullptr) {
        s_roll.draw_result = e->slot->result;
        const CacheHeader* block = e->slot->block;
        s_roll.orientation = block != nullptr && block->parse_data.pri_img.orien_offset != 0
                                 ? block->parse_data.pri_img.orien
                                 : 0;
    } else if (e->event == PLAY_EVENT_COMP || e->event == PLAY_EVENT_CANCEL_END) {
        play_ViewResponse(10);
    }
}

int32_t request_roll_draw() {
    if (play_GetInfo()->count == 0) return 1;
    uint16_t width = 640, height = 480;
    uint32_t kind = play_GetOutputSize(&width, &height);
    PlayImageRect& r = s_roll.rect[0];
    std::memcpy(r.panel, kRollRect, sizeof r.panel);
    play_ScaleLayoutRect(kRollRect, kind, r.ext);
    r.object = play_GetCurObject();
    s_roll.drawn_object = r.object;
    s_roll.orientation = 0;
    PlayDrawImagesReq req{APP_VIEW, PLAY_DRAW_PRIMARY_FIRST, 0, 0, 1, roll_draw_cb,
                          kind == 0 ? 0u : PLAY_OUTPUT_EXTERNAL, 640, 480, width, height, s_roll.rect, 1};
    s_roll.draw_result = -1;
    return PLAY_STILL_ReqDecode(&req);
}

int32_t view_Play_Roll(void* data) {
    int32_t plane = play_ViewPlaneStep(play_ViewEvent(data));
    if (plane >= 0) return plane;
    switch (play_ViewEvent(data)) {
        case 8:
            if (request_roll_draw() != 0) {
                play_log_err(5, 8);
                s_roll.draw_result = PLAY_ERR_NG;
                view_ResumeDraw(false);
                return 0;
            }
            return 2;
        case 10:
            view_ResumeDraw(false);
            return 0;
        default: play_log_err(19, play_ViewEvent(data)); return 2;
    }
}

// ---- the information over the picture ----------------------------------------------------------------

constexpr const char* kRollLayout = "_qvroot.playmode.play_layouts.layoutroll";
constexpr const char* kRollFooter = "_qvroot.playmode.play_layouts.layoutroll.Futter";
constexpr const char* kRollKeyGuide = "_qvroot.playmode.play_layouts.layoutroll.KeyGuide";
// The footer: "SET Rotate    Left/Right Select image", from its form and the two actions.
constexpr uint16_t kStrRollFooter = 136, kStrRollRotate = 135, kStrRollSelect = 126;
constexpr uint32_t kRollFooterChars = 100;
constexpr uint16_t kStrBack_roll = 702;

struct RollOsd {
    uint32_t media, view, number, protect, battery, undisplay, footer;  // registered once
    uint32_t caps[1], texts[1];
};
RollOsd s_roll_osd;

void register_roll_osd() {
    if (s_roll_osd.media != 0) return;
    s_roll_osd.media = play_RegisterStagePath(kRollLayout, "Media");
    s_roll_osd.view = play_RegisterStagePath(kRollLayout, "View");
    s_roll_osd.number = play_RegisterStagePath(kRollLayout, "FileNum");
    s_roll_osd.protect = play_RegisterStagePath(kRollLayout, "Protect");
    s_roll_osd.battery = play_RegisterStagePath(kRollLayout, "Battery");
    s_roll_osd.undisplay = play_RegisterStagePath(kRollLayout, "Undisplay");
    s_roll_osd.footer = play_RegisterStagePath(kRollLayout, "Futter.Text");
    view_RegisterKeyGuide(kRollLayout, 1, s_roll_osd.caps, s_roll_osd.texts);
}

QvEngineObject* roll_root() { return QvEngineContext_GetRoot(APP_GetCurrentContext()); }

int32_t view_SetOsd_Roll_Futter(QvEngineObject* root) {
    if (root == nullptr) return 1;
    register_roll_osd();
    const DrawOsdArgs args{{DRAW_OSD_GetString(kStrRollRotate, 1), DRAW_OSD_GetString(kStrRollSelect, 1), nullptr}};
    uint16_t text[kRollFooterChars + 1] = {};
    static const uint16_t kBlank[] = {' ', 0};
    int32_t result = 0;
    if (args.arg[0] == nullptr || args.arg[1] == nullptr ||
        DRAW_OSD_FormatString(kStrRollFooter, &args, kRollFooterChars, text) != 0) {
        play_log_err(19, kStrRollFooter);
        result = 1;
    }
    DrawOsdTextReq req{};
    req.root = root;
    req.object_id = s_roll_osd.footer;
    req.text = result == 0 ? text : kBlank;
    req.colour = 1;  // white
    req.horizontal = 1;
    result |= DRAW_OSD_SetText(&req);
    return result | play_ShowStageObject(root, kRollFooter, true);
}

}  // namespace

// The card, the playback mark, the number, the protection, the footer, the battery and the key
// guide; over a picture that could not be drawn also why not.
int32_t view_SetOSD_Roll(int32_t play_result) {
    QvEngineObject* root = roll_root();
    if (root == nullptr) return 1;
    register_roll_osd();
    uint32_t object = play_GetCurObject();
    const FileCtrlObjectInfo* info = play_GetObjectInfo(object);
    char number[16] = " ";
    char place[24] = " ";
    if (info != nullptr) view_OneFrameNumberTexts(object, number, sizeof number, place, sizeof place);
    const char* media = view_MediaText();
    int32_t result = play_PutStageText(root, s_roll_osd.media, media[0] != 0 ? media : " ");
    result |= play_PutStageText(root, s_roll_osd.view, media[0] != 0 ? "PLAY" : " ");
    result |= play_PutStageText(root, s_roll_osd.number, number);
    result |= play_PutStageText(root, s_roll_osd.protect, info != nullptr && (info->attr & 1u) != 0 ? "Protected" : " ");
    result |= view_PutBatteryText(root, s_roll_osd.battery);
    result |= play_result != 0 ? view_SetOsd_Undiplay(root, s_roll_osd.undisplay) : play_PutStageText(root, s_roll_osd.undisplay, " ");
    result |= view_SetOsd_Roll_Futter(root);
    static const char* const kCaps[1] = {"MENU"};
    const uint16_t ids[1] = {kStrBack_roll};
    const PlayKeyGuideOsd guide{kRollKeyGuide, 1, s_roll_osd.caps, s_roll_osd.texts};
    result |= view_PutKeyGuide(root, guide, kCaps, ids, true);
    result |= play_ShowStageObject(root, kRollLayout, true);
    return result != 0 ? 1 : 0;
}

void view_HideOSD_Roll() {
    QvEngineObject* root = roll_root();
    if (root != nullptr && play_ShowStageObject(root, kRollLayout, false) != 0) play_log_err(5, 0);
}

namespace {

// ---- rotating --------------------------------------------------------------------------------------

// 4096 when the picture on screen may be turned, else the dialog that says why not. Only the
// upright and turned orientations (1, 3, 6, 8) turn: a mirrored picture would lose its mirror.
uint16_t evth_play_roll_CheckRotate() {
    const FileCtrlObjectInfo* info = play_GetObjectInfo(play_GetCurObject());
    uint16_t o = s_roll.drawn_object == play_GetCurObject() ? s_roll.orientation : 0;
    bool turnable = o == 1 || o == 3 || o == 6 || o == 8;
    if (info == nullptr || (info->kinds & kKindMpo) != 0 || !turnable) return kDlgCannotRotate;
    if ((EVNT_STAT_GetAppActForRec() & kAppActForRec) != 0) return kDlgRecording_roll;
    return kDlgNone_roll;
}

// The file server's completion (its task): only posts.
void rotation_done(const void* completion) {
    const auto* done = static_cast<const FileCtrlDone*>(completion);
    uint32_t result = done != nullptr ? done->result : 1;
    play_PostFileAnswer(play_GetCurObject(), result);
}

int32_t evth_play_roll_ModifyRotate(const EvthContext* ctx) {
    s_roll.dialog = evth_play_roll_CheckRotate();
    if (s_roll.dialog != kDlgNone_roll) {
        play_log_inf("can not roll", s_roll.dialog);
        play_SetDlgOpenKey(QVT_KEY_SET);
        return post_roll(ctx, QVT_ERROR_DIALOG_START);
    }
    // A quarter turn counter-clockwise: 1 -> 8 -> 3 -> 6 -> 1, sent as the file server's codes.
    uint32_t code = 8;
    switch (s_roll.orientation) {
        case 3: code = 2; break;
        case 6: code = 0; break;
        case 8: code = 4; break;
        default: break;
    }
    FileCtrlRotationReq req{play_GetCurObject(), code, rotation_done};
    uint32_t id = 0;
    if (FILE_CTRL_UpdateImageRotation(&req, &id) != 0) {
        play_log_err(1, code);
        return post_roll(ctx, QVT_VIEW_PROC_START);
    }
    s_roll.rotating = true;
    return 0;
}

// ---- steps -----------------------------------------------------------------------------------------

int32_t evth_play_roll_top_entry(const EvthContext* ctx) {
    play_log_in(95, "evth_play_roll_top_entry");
    play_RecordState(ctx);
    s_roll.action = kNothing;
    s_roll.dialog = kDlgNone_roll;
    s_roll.dialog_shown = false;
    s_roll.rotating = s_roll.stepping = false;
    return post_roll(ctx, QVT_FILE_PROC_START);
}

int32_t evth_play_roll_FileProcFin(const EvthContext* ctx);

int32_t evth_play_roll_FileProcEntry(const EvthContext* ctx) {
    uint32_t id = 0;
    FileCtrlCacheAheadReq ahead{1, roll_file_cb};
    if (FILE_CTRL_SetCacheAhead(&ahead, &id) != 0) play_log_err(1, 1);
    FileCtrlCacheAheadReq type{2, roll_file_cb};
    if (FILE_CTRL_SetCacheAheadType(&type, &id) != 0) play_log_err(1, 2);
    app_PlayMng_SetLev2State(7231);
    play_RecordState(ctx);
    uint32_t action = s_roll.action;
    s_roll.action = kNothing;
    switch (action) {
        case kRotate: return evth_play_roll_ModifyRotate(ctx);
        case kNext:
        case kPrevious:
            if (evth_AssignPlayObject(action == kNext ? +1 : -1) == 0) {
                s_roll.stepping = true;
                return 0;
            }
            return post_roll(ctx, QVT_VIEW_PROC_START);
        default: return post_roll(ctx, QVT_VIEW_PROC_START);
    }
}

int32_t evth_play_roll_FileProcFin(const EvthContext* ctx) {
    if (!s_roll.rotating && !s_roll.stepping) return 1;
    s_roll.rotating = s_roll.stepping = false;
    uint32_t result = play_AnswerResult(ctx);
    if (play_IsCardErrorAnswer(result)) {
        play_SetDlgKind(7);
        *play_FamPending() = PlayPending{0, 25};
        return post_roll(ctx, QVT_WAIT_FINISH);
    }
    if (result == 2 || result == 4) {
        // The server refused: the picture on screen stays as it is.
        play_log_err(103, result);
        return post_roll(ctx, QVT_IDLE_START);
    }
    if (result != 0) play_log_err(15, result);
    return post_roll(ctx, QVT_VIEW_PROC_START);
}

int32_t evth_play_roll_drawProc_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    if (play_LoadCurrentImageInfo() != 0 || play_GetInfo()->count == 0) {
        play_log_inf("ROLL CHG_TO_PLAY_ERR_DLG", 0);
        *play_FamPending() = PlayPending{0, 25};
        return post_roll(ctx, QVT_WAIT_FINISH);
    }
    view_SetExecutor(PLAY_VIEW_ROLL, view_Play_Roll);
    s_roll.drawing = true;
    if (play_ViewRequest(PLAY_VIEW_ROLL, 8) != 0) {
        s_roll.drawing = false;
        play_log_err(5, PLAY_VIEW_ROLL);
        return post_roll(ctx, QVT_IDLE_START);
    }
    return 0;
}

int32_t evth_play_roll_drawProc_fin(const EvthContext* ctx) {
    s_roll.drawing = false;
    if (view_SetOSD_Roll(s_roll.draw_result) != 0) play_log_err(5, 10);
    PlayObjectSlot* slot = play_GetSlot(play_GetCurObject());
    if (slot != nullptr) slot->draw_code = static_cast<uint16_t>(s_roll.draw_result);
    return post_roll(ctx, QVT_IDLE_START);
}

int32_t evth_play_roll_drawCancel_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    return s_roll.drawing ? 0 : post_roll(ctx, QVT_FILE_PROC_START);
}
int32_t evth_play_roll_drawCancel_fin(const EvthContext* ctx) {
    s_roll.drawing = false;
    return post_roll(ctx, QVT_FILE_PROC_START);
}

// ---- keys ------------------------------------------------------------------------------------------

int32_t evth_play_roll_pushSetKey(const EvthContext* ctx) {
    const FileCtrlObjectInfo* info = play_GetObjectInfo(play_GetCurObject());
    if (info != nullptr && (info->attr & 1) != 0) {
        s_roll.dialog = kDlgProtected_roll;
        play_SetDlgOpenKey(QVT_KEY_SET);
        return post_roll(ctx, QVT_ERROR_DIALOG_START);
    }
    // A write-protected or full card cannot take the turned picture (the rotation may have been
    // opened from a screen that did not ask the card): its dialog, and nothing is written.
    uint16_t card = evth_play_delete_GetInhibitDlg();
    if (card != kDlgNone_roll) {
        s_roll.dialog = card;
        play_SetDlgOpenKey(QVT_KEY_SET);
        return post_roll(ctx, QVT_ERROR_DIALOG_START);
    }
    APP_SetBeep(25, 3);
    s_roll.action = kRotate;
    return post_roll(ctx, QVT_FILE_PROC_START);
}
int32_t evth_play_roll_pushRightKey(const EvthContext* ctx) {
    APP_SetBeep(25, 7);
    s_roll.action = kNext;
    return post_roll(ctx, QVT_FILE_PROC_START);
}
int32_t evth_play_roll_pushLeftKey(const EvthContext* ctx) {
    APP_SetBeep(25, 6);
    s_roll.action = kPrevious;
    return post_roll(ctx, QVT_FILE_PROC_START);
}
uint32_t roll_return_change() { return play_GetPlayState() == PLAY_MCR_IDX ? 15 : 14; }
int32_t evth_play_roll_pushPlayKey(const EvthContext* ctx) {
    APP_SetBeep(25, 0);
    return evth_play_cmn_GoChgStateProc(ctx, roll_return_change());
}
int32_t roll_zoom_key(const EvthContext*) {
    play_log_inf("zoom key", 0);
    return 0;
}
// A battery change draws the same picture again, also in the middle of a draw.
int32_t evth_play_roll_chgBat(const EvthContext* ctx) {
    s_roll.action = kNothing;
    return post_roll(ctx, QVT_FILE_PROC_START);
}
int32_t evth_play_roll_chgBat_busy(const EvthContext* ctx) {
    s_roll.action = kNothing;
    return post_roll(ctx, QVT_VIEW_PROC_CANCEL);
}

int32_t evth_play_roll_chgStateProc_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    view_HideOSD_Roll();
    uint32_t type = play_GetChgStateType();
    if (type == 19 || type == 14) {
        view_SuspendDraw();
        APP_SetScreenStateBit(0x80000000u, 1);
    }
    return evth_play_cmn_chgStateProc_entry(ctx);
}

// ---- the rotation's error dialog ---------------------------------------------------------------------

int32_t evth_play_roll_dialog_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    if (s_roll.dialog == kDlgNone_roll) return post_roll(ctx, QVT_DIALOG_FINISH);
    s_roll.dialog_shown = dlg_DrawRequest(s_roll.dialog, 0) == 0;
    return 0;
}
void close_dialog() {
    s_roll.dialog = kDlgNone_roll;
    if (s_roll.dialog_shown) dlg_EraseRequest(1);
    s_roll.dialog_shown = false;
}
// The dialog answers SET itself too (its yes): only the first close draws the picture again.
int32_t evth_play_roll_dialog_close(const EvthContext* ctx) {
    if (s_roll.dialog == kDlgNone_roll && !s_roll.dialog_shown) return 0;
    close_dialog();
    return post_roll(ctx, QVT_DIALOG_FINISH);
}
int32_t evth_play_roll_dialog_leave(const EvthContext* ctx) {
    close_dialog();
    return evth_play_roll_pushPlayKey(ctx);
}
// DEL closes only a dialog DEL opened (the rotation's own open with SET: DEL does nothing).
int32_t evth_play_roll_dialog_del(const EvthContext* ctx) {
    if (play_GetDlgOpenKey() != QVT_KEY_DEL) return 0;
    play_SetDlgOpenKey(0);
    return evth_play_roll_dialog_close(ctx);
}
// The second dialog's PLAY and MENU: as in the families' error dialogs, playback is left for
// shooting (nothing while choosing pictures to print).
int32_t evth_play_roll_dialog_play(const EvthContext* ctx) {
    if (play_IsPrintSelecting()) return 0;
    play_SetDlgOpenKey(0);
    close_dialog();
    return evth_play_cmn_gorec(ctx);
}
// The HDMI output's requests: the dialog goes and the picture is read and drawn again.
int32_t evth_play_roll_dialog_hdmi(const EvthContext* ctx) {
    if (dlg_EraseGuide() != 0) play_log_err(1, 0);
    close_dialog();
    return post_roll(ctx, QVT_REDRAW_START);
}

const EvthHandlerRow kTopRows_roll[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_roll_top_entry}};
const EvthHandlerRow kIdleRows_roll[] = {
    {EVTH_EVENT_STATE_ENTRY, play_IdleRedrawEntry},
    {QVT_KEY_SET, evth_play_roll_pushSetKey},
    {QVT_KEY_RIGHT_ON, evth_play_roll_pushRightKey},   {QVT_KEY_RIGHT_REP, evth_play_roll_pushRightKey},
    {QVT_KEY_LEFT_ON, evth_play_roll_pushLeftKey},     {QVT_KEY_LEFT_REP, evth_play_roll_pushLeftKey},
    {QVT_KEY_FUNC, evth_play_roll_pushPlayKey},        {QVT_KEY_MENU, evth_play_roll_pushPlayKey},
    {QVT_KEY_PLAY, evth_play_roll_pushPlayKey},        {QVT_KEY_RMCN_ROTATE, evth_play_roll_pushPlayKey},
    {QVT_KEY_AEL_ON, roll_zoom_key},           {QVT_KEY_RMCN_SLIDESHOW, evth_play_cmn_slideshowKey},
    {QVT_BATTERY_PREEND, evth_play_roll_chgBat},       {QVT_BATTERY_CHANGE, evth_play_roll_chgBat},
    // The front dial and the grip's dial step as the arrows; the grip's zoom key does nothing
    // here; the television's play keys start the slideshow; the supply, heat, wireless-card
    // and HDMI events draw the same picture again.
    {3401, evth_play_roll_pushRightKey}, {3631, evth_play_roll_pushRightKey},
    {3402, evth_play_roll_pushLeftKey},  {3632, evth_play_roll_pushLeftKey},
    {3611, roll_zoom_key},               {3766, evth_play_cmn_slideshowKey}, {3776, evth_play_cmn_slideshowKey},
    PLAY_REDRAW_EVENTS(evth_play_roll_chgBat),
};
const EvthHandlerRow kFileRows_roll[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_roll_FileProcEntry}, {QVT_FILESRV_COMP, evth_play_roll_FileProcFin}};
const EvthHandlerRow kDrawRows_roll[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_roll_drawProc_entry}, {QVT_DRAW_FINISH, evth_play_roll_drawProc_fin},
    {QVT_BATTERY_PREEND, evth_play_roll_chgBat_busy},        {QVT_BATTERY_CHANGE, evth_play_roll_chgBat_busy},
    PLAY_REDRAW_EVENTS(evth_play_roll_chgBat_busy)};
const EvthHandlerRow kCancelRows_roll[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_roll_drawCancel_entry}, {QVT_DRAW_FINISH, evth_play_roll_drawCancel_fin}};
const EvthHandlerRow kChgRows_roll[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_roll_chgStateProc_entry}};
const EvthHandlerRow kDialogRows_roll[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_roll_dialog_entry}, {QVT_DLG_YES, evth_play_roll_dialog_close},
    {QVT_DLG_NO, evth_play_roll_dialog_close},            {QVT_DLG_TIMEOUT, evth_play_roll_dialog_close},
    {QVT_KEY_SET, evth_play_roll_dialog_close},           {QVT_KEY_MENU, evth_play_roll_dialog_leave},
    {QVT_KEY_PLAY, evth_play_roll_dialog_leave},          {QVT_KEY_DEL, evth_play_roll_dialog_del},
    {4181, evth_play_roll_dialog_hdmi},                   {4182, evth_play_roll_dialog_hdmi},
};
// The second variant: only the dialog's yes closes it back to the rotation; its no, its time
// and SET close it too, PLAY and MENU leave playback as the families' error dialogs do.
const EvthHandlerRow kDialog2Rows_roll[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_roll_dialog_entry}, {QVT_DLG_YES, evth_play_roll_dialog_close},
    {QVT_DLG_NO, evth_play_roll_dialog_close},            {QVT_DLG_TIMEOUT, evth_play_roll_dialog_close},
    {QVT_KEY_SET, evth_play_roll_dialog_close},           {QVT_KEY_MENU, evth_play_roll_dialog_play},
    {QVT_KEY_PLAY, evth_play_roll_dialog_play},           {4181, evth_play_roll_dialog_hdmi},
    {4182, evth_play_roll_dialog_hdmi},
};

const EvthHandlerTable kTop_roll = evth_Table(kTopRows_roll);
const EvthHandlerTable kIdle_roll = evth_Table(kIdleRows_roll, &play_CmnIdleTbl);
const EvthHandlerTable kFile_roll = evth_Table(kFileRows_roll, &play_FamBusy);
const EvthHandlerTable kDraw_roll = evth_Table(kDrawRows_roll, &play_FamBusy);
const EvthHandlerTable kCancel_roll = evth_Table(kCancelRows_roll, &play_FamBusy);
const EvthHandlerTable kChg_roll = evth_Table(kChgRows_roll);
// The other events of both dialogs go to the families' error-dialog handlers (the power-off,
// a card pulled, the screens that leave playback, then the remote's keys): on the remote's keys
// alone the main switch's power-off under the dialog was lost, and the camera never went off.
const EvthHandlerTable kDialog_roll = evth_Table(kDialogRows_roll, &play_FamErrorDlg);
const EvthHandlerTable kDialog2_roll = evth_Table(kDialog2Rows_roll, &play_FamErrorDlg);

}  // namespace

// The top 7560, then idle 7561, file 7562, draw 7563, draw cancel 7564, change 7565, wait
// 7566 and the rotation's error dialog 7567 and 7568.
const EvthStateRow play_RollStates[] = {
    {7560, &kTop_roll},  {7561, &kIdle_roll}, {7562, &kFile_roll},         {7563, &kDraw_roll},
    {7564, &kCancel_roll}, {7565, &kChg_roll}, {7566, &play_FamWaitFinish}, {7567, &kDialog_roll},
    {7568, &kDialog2_roll}, {0, nullptr},
};
