// The Grin Trigger screen: the grin-triggered release off or on (GRIN_TRIGGER) with its
// sensitivity (GRIN_DETECT). Every move is written at once and stays on cancel; the
// application status bit 2048 follows the on row so that the application sees the release armed.
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

namespace {

// The event handlers and the drawing meet in one shared status, s_grin_sts. The init handler fills
// its two cursors from the stored settings and posts the start of layer 1, whose entry requests a
// drawing. A key moves a cursor through the shared screen-status model, writes the rows now
// selected and requests a redraw, and view_grin_Layer1 draws from the cursors alone. Row order is
// therefore part of the logic: cursor1 equal to 1 means the on row throughout.
constexpr uint16_t kStrGrinTitle = 652, kStrGrinOff = 968, kStrGrinOn = 969, kStrGrinSensitivity = 970, kStrGrinFirstLevel = 971,
                   kStrGrinKeys = 2265;
constexpr uint8_t kGrinWindows[3] = {2, 1, 0};

// Keep the rows in the order of the strings from kStrGrinFirstLevel, because the drawing adds
// cursor2 to that id: value 18 is row 1 and shows string 972.
const StgItem kDetect[] = {{0, STG_PARAM_ID_GRIN_DETECT, 17, 0, nullptr},
                           {1, STG_PARAM_ID_GRIN_DETECT, 18, 0, nullptr},
                           {2, STG_PARAM_ID_GRIN_DETECT, 19, 0, nullptr},
                           STG_ITEM_LIST_END};
const StgItem kGrinItems[] = {{0, STG_PARAM_ID_GRIN_TRIGGER, 1, 0, nullptr},
                              {1, STG_PARAM_ID_GRIN_TRIGGER, 16, 0, kDetect},
                              STG_ITEM_LIST_END};

StgScreenSts s_grin_sts;

// Takes the state from the cursor and not from the setting, so it has to run after the cursor has
// moved.
void set_app_status() {
    EVNT_STAT_SetAppStatus(STG_APP_STATUS_GRIN, s_grin_sts.cursor1 == 1 ? 1 : 0, "appStg_GrinMdl_SetAppStatus", __LINE__);
}

int32_t grin_redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }

int32_t grin_init(const EvthContext* ctx) {
    appstg_TraceIn("evth_grin_InitStateEntry");
    s_grin_sts = StgScreenSts{};
    // Set before the model call, which reads it: with 0 levels it would only clear the cursors,
    // and with 1 it would leave the sensitivity at row 0.
    s_grin_sts.levels = 2;
    mdl_stgcmn_InitScreenSts(kGrinItems, kGrinWindows, &s_grin_sts);
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}
int32_t grin_entry(const EvthContext*) { return grin_redraw(); }

int32_t grin_row(bool forwards) {
    if (forwards) {
        mdl_stgcmn_CursorNextScreenStsLevel1(kGrinItems, kGrinWindows, &s_grin_sts);
    } else {
        mdl_stgcmn_CursorPrevScreenStsLevel1(kGrinItems, kGrinWindows, &s_grin_sts);
    }
    // The move has already set cursor2 from the stored sensitivity, so going from off to on with
    // 18 stored writes 16 and then 18 and keeps the user's level. The off row has no list, so
    // there only the value 1 is written.
    mdl_stgcmn_ApplyScreenSts(kGrinItems, &s_grin_sts);
    set_app_status();
    return grin_redraw();
}
int32_t grin_up(const EvthContext*) { return grin_row(false); }
int32_t grin_down(const EvthContext*) { return grin_row(true); }

// The sensitivity moves only on the on row (the off row has no list).
int32_t grin_level(bool forwards) {
    if (forwards) {
        mdl_stgcmn_CursorNextScreenStsLevel2(kGrinItems, kGrinWindows, &s_grin_sts);
    } else {
        mdl_stgcmn_CursorPrevScreenStsLevel2(kGrinItems, kGrinWindows, &s_grin_sts);
    }
    // On the off row this just writes the off value again. The status bit needs no update, as
    // cursor1 has not changed.
    mdl_stgcmn_ApplyScreenSts(kGrinItems, &s_grin_sts);
    return grin_redraw();
}
int32_t grin_left(const EvthContext*) { return grin_level(false); }
int32_t grin_right(const EvthContext*) { return grin_level(true); }

int32_t grin_set(const EvthContext* ctx) {
    mdl_stgcmn_ApplyScreenSts(kGrinItems, &s_grin_sts);
    set_app_status();
    return evth_stgcmn_ChgRecNormal(ctx);
}

int32_t grin_help(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    dlg_DrawReq_FnGuide(s_grin_sts.cursor1 == 1 ? 2818 : 2817);
    return 0;
}

constexpr EvthHandlerRow kGrinInit[] = {{EVTH_EVENT_STATE_ENTRY, grin_init}};
// The AE-lock keys and the shared remote table's keys are left to the application's common
// handling.
constexpr EvthHandlerRow kGrinLayer[] = {
    {EVTH_EVENT_STATE_ENTRY, grin_entry}, {STG_EV_KEY_UP_ON, grin_up},      {STG_EV_KEY_UP_REP, grin_up},
    {STG_EV_DIAL_FRONT_MINUS, grin_up},   {STG_EV_KEY_DOWN_ON, grin_down},  {STG_EV_KEY_DOWN_REP, grin_down},
    {STG_EV_DIAL_FRONT_PLUS, grin_down},  {STG_EV_KEY_LEFT_ON, grin_left},  {STG_EV_KEY_LEFT_REP, grin_left},
    {STG_EV_KEY_RIGHT_ON, grin_right},    {STG_EV_KEY_RIGHT_REP, grin_right}, {STG_EV_KEY_SET, grin_set},
    {STG_EV_KEY_MENU, evth_stgcmn_ChgMenu}, {STG_EV_HELPGUIDE_TIMEOUT, grin_help},
    {3061, nullptr}, {3611, nullptr}, {3903, nullptr}, {3713, nullptr}, {3714, nullptr}, {3715, nullptr}, {3716, nullptr},
    {3717, nullptr}, {3718, nullptr}, {3719, nullptr}, {3720, nullptr}, {3721, nullptr}, {3722, nullptr},
    {3723, nullptr},
};

}  // namespace

const EvthHandlerTable kStgGrinInitTable = evth_Table(kGrinInit);
const EvthHandlerTable kStgGrinLayerTable = evth_Table(kGrinLayer, &kStgRecExitTable);

int32_t appStg_GrinCursor(int32_t level) { return level == 2 ? s_grin_sts.cursor2 : s_grin_sts.cursor1; }

int32_t view_grin_Layer1() {
    int32_t rc = view_stg_PanelTitle(kStrGrinTitle);
    rc |= view_stg_PanelRow(0, kStrGrinOff, s_grin_sts.cursor1 == 0, false);
    rc |= view_stg_PanelRow(1, kStrGrinOn, s_grin_sts.cursor1 == 1, false);
    // The panel has five rows, so the three below the list are drawn empty.
    for (int32_t slot = 2; slot < 5; ++slot) rc |= view_stg_PanelRow(slot, 0, false, false);
    if (s_grin_sts.cursor1 == 1) {
        char level[16] = "";
        view_stg_StringAscii(static_cast<uint16_t>(kStrGrinFirstLevel + s_grin_sts.cursor2), level, sizeof level);
        rc |= view_stg_PanelValue(kStrGrinSensitivity, level, nullptr, false);
    } else {
        // Format 0 hides the strip, so no sensitivity stays visible after a move to the off row.
        rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
    }
    rc |= view_stg_PanelKeys(kStrGrinKeys);
    return rc != 0 ? 1 : 0;
}
