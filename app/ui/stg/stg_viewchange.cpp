// The playback view change screen: a two-row list, stills or movies (PLAYMODE 1 or 2), written
// on SET, after which the settings module returns to playback in that view. Movies are refused
// with an error dialog while the camera is busy recording. Application task only.
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

namespace {

// Runs a two-row list on one cursor, s_view.value, which the key handlers move, the drawing
// function reads and SET turns into the stored play mode. Entry loads the cursor from the setting,
// asks for a redraw and posts the request that starts the list state; the handler tables then
// route key, dial and HDMI events to the functions above them. Moving the cursor stores nothing,
// so leaving by MENU has nothing to put back. A refused movie choice goes to the error state,
// whose handlers either return to the list or leave the screen.
constexpr int32_t kStill = 0, kMovie = 1;
constexpr uint8_t kPlayModeStill = 1, kPlayModeMovie = 2;
constexpr uint32_t kViewSound = 9;
constexpr uint32_t kTargetViewSelect = 54, kTargetMenuCec = 37;
constexpr uint16_t kDlgMovieRefused = 3586, kDlgFrom = 346;
constexpr uint32_t kDlgTimeout = 4143;
constexpr uint16_t kStrViewTitle = 875, kStrStill = 1902, kStrMovie = 1903, kStrViewKeys = 2265;

struct ViewChangeData {
    int32_t value;  // 0 still, 1 movie
};
ViewChangeData s_view{kStill};

int32_t vc_redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }

bool vc_from_play() { return appstg_GetFromPlayFlag() != 0; }

// The cursor is loaded before the redraw is requested because view_viewchange_Layer1 takes the
// highlighted row from it. If the redraw is refused or the dialog timer does not stop, the result
// is 1 and the list state is not requested.
int32_t vc_init(const EvthContext* ctx) {
    appstg_TraceIn("evth_viewchange_InitStateEntry");
    appStg_ViewChangeMdl_CursorPosInit();
    if (vc_redraw() != 0 || mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}
int32_t vc_layer(const EvthContext*) { return vc_redraw(); }

// Moves stop at the ends: a move past them is no move (no redraw, no key sound).
template <int32_t To, uint32_t Key>
int32_t vc_move(const EvthContext*) {
    // With two rows the direction alone gives the target: UP on the still row finds 0 equal to To
    // and ends here, DOWN on it stores 1 and goes on.
    if (s_view.value == To) return 0;
    s_view.value = To;
    vc_redraw();
    APP_SetDlgKeyMask(kViewSound, Key);
    return 0;
}

int32_t vc_set(const EvthContext* ctx) {
    appstg_TraceIn("evth_viewchange_Layer1StatePushKeySet");
    // The check stands before the write, so a refused choice leaves PLAYMODE as it was. Bit 0
    // alone is tested, and stills are accepted even when it is set.
    if (s_view.value == kMovie && (EVNT_STAT_GetAppActForRec() & 1u) != 0) return evth_Post(ctx, QVT_STG_DLG_ERR_START);
    // Rows count from 0 but the setting from 1: the movie row, 1, is stored as 2.
    evth_Stg_SetValue(STG_PARAM_ID_PLAYMODE, s_view.value == kMovie ? kPlayModeMovie : kPlayModeStill);
    evth_stgcmn_SetTargetID(kTargetViewSelect);
    evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
    if (APP_GetOutputSignalType() != 0) APP_SetScreenStateBit(STG_SCREEN_BIT_HDMI, 1);
    APP_SetDlgKeyMask(kViewSound, STG_KEY_SET);
    return 0;
}

int32_t vc_menu(const EvthContext* ctx) {
    if (vc_from_play()) return 0;
    APP_SetDlgKeyMask(kViewSound, STG_KEY_CANCEL);
    return evth_stgcmn_ChgMenu(ctx);
}
int32_t vc_cec_menu(const EvthContext* ctx) {
    evth_stgcmn_SetTargetID(kTargetMenuCec);
    return evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
}
// MENU is ignored when the screen was opened from playback, but these events still leave it then,
// through the CEC menu target.
int32_t vc_cec_exit(const EvthContext* ctx) { return vc_from_play() ? vc_cec_menu(ctx) : evth_stgcmn_ChgMenu(ctx); }
int32_t vc_redraw_req(const EvthContext* ctx) {
    // Opened from playback, the screen is not redrawn on this request but left for playback.
    if (vc_from_play()) return evth_stgcmn_ChgPlay(ctx);
    APP_PostRedrawIfReady(ctx->engine);
    return vc_redraw();
}
int32_t vc_help(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    return dlg_DrawReq_FnGuide(s_view.value == kMovie ? 5221 : 5220);
}

int32_t err_entry(const EvthContext*) { return dlg_DrawRequest(kDlgMovieRefused, kDlgFrom) != 0 ? 1 : 0; }
// Posts the list's start, not the screen's, and vc_layer does not reload the setting, so the
// cursor is still on the movie row after the dialog closes. If the erase fails, nothing is posted.
int32_t err_close(const EvthContext* ctx) {
    if (dlg_EraseGuide() != 0) return 1;
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

constexpr EvthHandlerRow kViewInit[] = {{EVTH_EVENT_STATE_ENTRY, vc_init}};
constexpr EvthHandlerRow kViewLayer[] = {
    {EVTH_EVENT_STATE_ENTRY, vc_layer},
    {STG_EV_KEY_UP_ON, vc_move<kStill, STG_KEY_UP>},
    {STG_EV_KEY_UP_REP, vc_move<kStill, STG_KEY_UP>},
    {STG_EV_DIAL_FRONT_MINUS, vc_move<kStill, STG_KEY_UP>},
    {3753, vc_move<kStill, STG_KEY_UP>},
    {3754, vc_move<kStill, STG_KEY_UP>},
    {STG_EV_KEY_DOWN_ON, vc_move<kMovie, STG_KEY_DOWN>},
    {STG_EV_KEY_DOWN_REP, vc_move<kMovie, STG_KEY_DOWN>},
    {STG_EV_DIAL_FRONT_PLUS, vc_move<kMovie, STG_KEY_DOWN>},
    {3755, vc_move<kMovie, STG_KEY_DOWN>},
    {3756, vc_move<kMovie, STG_KEY_DOWN>},
    {STG_EV_KEY_SET, vc_set},
    {3752, vc_set},
    {STG_EV_KEY_MENU, vc_menu},
    {3764, vc_cec_exit},
    {3765, vc_cec_exit},
    {3761, vc_cec_menu},
    {3762, vc_cec_menu},
    {STG_EV_HDMI_REQ_REDRAW, vc_redraw_req},
    {STG_EV_HELPGUIDE_TIMEOUT, vc_help},
    {3111, evth_stgcmn_jobFuncNOP},
    {3621, evth_stgcmn_jobFuncNOP},
    {3061, evth_stgcmn_jobFuncNOP},
    {3611, evth_stgcmn_jobFuncNOP},
    {3116, evth_stgcmn_jobFuncNOP},
    {3751, evth_stgcmn_ChgCecStandby},
    {3763, evth_stgcmn_CecPlayIndex},
    {3766, evth_stgcmn_CecPlaySlideShow},
    {4022, evth_stgcmn_ChgMenu},
};
// While the dialog is up, some events act differently from the list state: 4022 goes to playback
// instead of the menu, and an HDMI redraw request leaves for playback without asking where the
// screen was opened from.
constexpr EvthHandlerRow kViewErr[] = {
    {EVTH_EVENT_STATE_ENTRY, err_entry},
    {kDlgTimeout, err_close},
    {STG_EV_KEY_SET, err_close},
    {3752, err_close},
    {3251, evth_stgcmn_ChgRecNormalDlg},
    {3252, evth_stgcmn_ChgRecNormalDlg},
    {3901, evth_stgcmn_ChgRecNormalDlg},
    {3361, evth_stgcmn_ChgRecLvMainDlg},
    {3067, evth_stgcmn_ChgRecTeleconDlg},
    {4022, evth_stgcmn_ChgPlay},
    {STG_EV_HDMI_REQ_REDRAW, evth_stgcmn_ChgPlay},
    {STG_EV_KEY_PLAY, evth_stgcmn_ChgPlay},
    {4181, evth_stgcmn_ChgPlay},
    {3707, evth_stgcmn_ChgPlay},
    {3111, evth_stgcmn_jobFuncNOP},
    {3621, evth_stgcmn_jobFuncNOP},
    {3061, evth_stgcmn_jobFuncNOP},
    {3611, evth_stgcmn_jobFuncNOP},
    {3116, evth_stgcmn_jobFuncNOP},
    {3763, evth_stgcmn_CecPlayIndex},
    {3766, evth_stgcmn_CecPlaySlideShow},
};

}  // namespace

// Turns the stored 1 or 2 into row 0 or 1. Another value, say 3, is traced and shown as still; the
// setting itself stays 3 until SET writes it.
void appStg_ViewChangeMdl_CursorPosInit() {
    uint8_t mode = stg_setting(STG_PARAM_ID_PLAYMODE, kPlayModeStill);
    if (mode == kPlayModeMovie) {
        s_view.value = kMovie;
    } else {
        if (mode != kPlayModeStill) appstg_TraceInfo("Unknown STG_VAL_PLAYMODE_MOVIE value (%d)\n", mode);
        s_view.value = kStill;
    }
}
int32_t appStg_ViewChangeMdl_Value() { return s_view.value; }

const EvthHandlerTable kStgViewInitTable = evth_Table(kViewInit);
const EvthHandlerTable kStgViewLayerTable = evth_Table(kViewLayer, &kStgRecExitTable);
const EvthHandlerTable kStgViewErrTable = evth_Table(kViewErr, &kStgRecExitTable);

int32_t view_viewchange_Layer1() {
    int32_t rc = view_stg_PanelTitle(kStrViewTitle);
    // Results are gathered with |=, so a failing part does not keep the later ones from being
    // drawn; the return value reduces them to 0 or 1.
    rc |= view_stg_PanelRow(0, kStrStill, s_view.value == kStill, false);
    rc |= view_stg_PanelRow(1, kStrMovie, s_view.value == kMovie, false);
    // The panel's remaining slots, 2 to 4, are passed string 0 and no highlight.
    for (int32_t slot = 2; slot < 5; ++slot) rc |= view_stg_PanelRow(slot, 0, false, false);
    rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
    rc |= view_stg_PanelKeys(kStrViewKeys);
    return rc != 0 ? 1 : 0;
}
