// The monitor brightness screen: how the brightness is controlled (LCD_BRIGHTNESS: auto,
// manual, sunny weather) and, in manual, its level (LCD_BRIGHTNESS_LEVEL, -2 to +2), written on
// every step. A mode-select state chooses the control; the auto state serves auto and sunny
// weather, the manual state shows the level.
#include <cstdio>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

namespace {

constexpr uint32_t kBrightAutoStart = 12230, kBrightManualStart = 12231, kBrightModeSelectStart = 12232;
constexpr uint8_t kModes[3] = {1, 2, 3};
constexpr int8_t kLevels[5] = {2, 1, 0, -1, -2};  // brighter first
constexpr uint16_t kStrBrightTitle = 910, kStrFirstBrightMode = 2266, kStrBrightKeys = 2265, kStrBrightLevel = 2269;

struct BrightData {
    int32_t mode_cursor;
    int32_t level_row;  // 1: the cursor on the level row
    int32_t level_index;
    int32_t drawing;    // 1 manual, 2 auto
    int32_t entry;
};
BrightData s_bright;

// A stored 3 counts as 0; the index of the level, 5 when it is none of the five.
int32_t level_index() {
    int8_t level = static_cast<int8_t>(stg_setting(STG_PARAM_ID_LCD_BRIGHTNESS_LEVEL));
    if (level == 3) level = 0;
    for (int32_t i = 0; i < 5; ++i)
        if (kLevels[i] == level) return i;
    return 5;
}

int32_t mode_index(uint8_t mode) {
    for (int32_t i = 0; i < 3; ++i)
        if (kModes[i] == mode) return i;
    return 0;
}

int32_t br_redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }

// The state of the stored control: auto and sunny weather share one.
int32_t to_mode_state(const EvthContext* ctx) {
    uint8_t mode = stg_setting(STG_PARAM_ID_LCD_BRIGHTNESS);
    if (mode == 1 || mode == 3) return evth_Post(ctx, kBrightAutoStart);
    if (mode == 2) return evth_Post(ctx, kBrightManualStart);
    return 1;
}

int32_t br_init(const EvthContext* ctx) {
    appstg_TraceIn("evth_brightness_InitStateEntry");
    s_bright = BrightData{};
    s_bright.level_index = level_index();
    s_bright.mode_cursor = mode_index(stg_setting(STG_PARAM_ID_LCD_BRIGHTNESS));
    s_bright.entry = 2;
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return to_mode_state(ctx);
}

int32_t br_auto_entry(const EvthContext*) {
    s_bright.drawing = 2;
    return br_redraw();
}
int32_t br_manual_entry(const EvthContext*) {
    s_bright.drawing = 1;
    return br_redraw();
}
int32_t br_to_select(const EvthContext* ctx) {
    APP_SetDlgKeyMask(9, STG_KEY_SET);
    return evth_Post(ctx, kBrightModeSelectStart);
}
int32_t br_menu(const EvthContext* ctx) {
    APP_SetDlgKeyMask(9, STG_KEY_CANCEL);
    return evth_stgcmn_ChgMenu(ctx);
}
int32_t br_row(int32_t row, uint32_t key) {
    if (s_bright.level_row == row) return 0;
    s_bright.level_row = row;
    APP_SetDlgKeyMask(9, key);
    return br_redraw();
}
int32_t br_up(const EvthContext*) { return br_row(0, STG_KEY_UP); }
int32_t br_down(const EvthContext*) { return br_row(1, STG_KEY_DOWN); }
int32_t br_level(int32_t step, uint32_t key) {
    if (s_bright.level_row != 1) return 0;
    int32_t next = s_bright.level_index + step;
    if (s_bright.level_index > 4) next = 2;  // a level none of the five starts again at 0
    if (next < 0 || next > 4) return 0;
    if (evth_Stg_SetValue(STG_PARAM_ID_LCD_BRIGHTNESS_LEVEL, static_cast<uint8_t>(kLevels[next])) != 0) return 0;
    s_bright.level_index = next;
    APP_SetDlgKeyMask(9, key);
    return br_redraw();
}
int32_t br_left(const EvthContext*) { return br_level(1, STG_KEY_LEFT); }
int32_t br_right(const EvthContext*) { return br_level(-1, STG_KEY_RIGHT); }
int32_t br_manual_set(const EvthContext* ctx) {
    if (s_bright.level_row != 0) return 0;
    s_bright.drawing = 1;
    return br_to_select(ctx);
}
int32_t br_help(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    dlg_DrawReq_FnGuide(5247);
    return 0;
}
int32_t br_manual_help(const EvthContext*) {
    if (s_bright.level_row == 0) dlg_DrawReq_FnGuide(5247);
    return 0;
}

int32_t br_select_entry(const EvthContext*) { return br_redraw(); }
int32_t br_select_move(int32_t step, uint32_t key) {
    int32_t next = s_bright.mode_cursor + step;
    if (next < 0 || next > 2) return 0;
    s_bright.mode_cursor = next;
    APP_SetDlgKeyMask(10, key);
    return br_redraw();
}
int32_t br_select_up(const EvthContext*) { return br_select_move(-1, STG_KEY_UP); }
int32_t br_select_down(const EvthContext*) { return br_select_move(1, STG_KEY_DOWN); }
int32_t br_select_set(const EvthContext* ctx) {
    APP_SetDlgKeyMask(10, STG_KEY_SET);
    uint8_t mode = kModes[s_bright.mode_cursor];
    if (evth_Stg_SetValue(STG_PARAM_ID_LCD_BRIGHTNESS, mode) != 0) return 1;
    if (mode != 2) return evth_Post(ctx, kBrightAutoStart);
    s_bright.level_row = 1;
    s_bright.level_index = level_index();
    return evth_Post(ctx, kBrightManualStart);
}
int32_t br_select_menu(const EvthContext* ctx) {
    APP_SetDlgKeyMask(10, STG_KEY_CANCEL);
    s_bright.mode_cursor = mode_index(stg_setting(STG_PARAM_ID_LCD_BRIGHTNESS));
    return to_mode_state(ctx);
}
int32_t br_select_help(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    dlg_DrawReq_FnGuide(static_cast<uint16_t>(5248 + s_bright.mode_cursor));
    return 0;
}

// S1, the AE-lock keys, the remote's play and slide-show keys and the CEC menu keys do
// nothing on these states.
#define BRIGHT_HELD {3051, nullptr}, {3061, nullptr}, {3611, nullptr}, {3707, nullptr}, {3708, nullptr}, \
                    {3761, nullptr}, {3762, nullptr}
constexpr EvthHandlerRow kBrInit[] = {{EVTH_EVENT_STATE_ENTRY, br_init}};
constexpr EvthHandlerRow kBrAuto[] = {{EVTH_EVENT_STATE_ENTRY, br_auto_entry}, {STG_EV_KEY_SET, br_to_select},
                                      {STG_EV_KEY_MENU, br_menu}, {STG_EV_HELPGUIDE_TIMEOUT, br_help}, BRIGHT_HELD};
constexpr EvthHandlerRow kBrManual[] = {
    {EVTH_EVENT_STATE_ENTRY, br_manual_entry}, {STG_EV_KEY_UP_ON, br_up},        {STG_EV_KEY_UP_REP, br_up},
    {STG_EV_DIAL_FRONT_MINUS, br_up},          {STG_EV_KEY_DOWN_ON, br_down},    {STG_EV_KEY_DOWN_REP, br_down},
    {STG_EV_DIAL_FRONT_PLUS, br_down},         {STG_EV_KEY_LEFT_ON, br_left},    {STG_EV_KEY_LEFT_REP, br_left},
    {STG_EV_KEY_RIGHT_ON, br_right},           {STG_EV_KEY_RIGHT_REP, br_right}, {STG_EV_KEY_SET, br_manual_set},
    {STG_EV_KEY_MENU, br_menu},                {STG_EV_HELPGUIDE_TIMEOUT, br_manual_help}, BRIGHT_HELD};
constexpr EvthHandlerRow kBrSelect[] = {
    {EVTH_EVENT_STATE_ENTRY, br_select_entry}, {STG_EV_KEY_UP_ON, br_select_up},    {STG_EV_KEY_UP_REP, br_select_up},
    {STG_EV_DIAL_FRONT_MINUS, br_select_up},   {STG_EV_KEY_DOWN_ON, br_select_down}, {STG_EV_KEY_DOWN_REP, br_select_down},
    {STG_EV_DIAL_FRONT_PLUS, br_select_down},  {STG_EV_KEY_SET, br_select_set},     {STG_EV_KEY_MENU, br_select_menu},
    {STG_EV_HELPGUIDE_TIMEOUT, br_select_help}, BRIGHT_HELD};
#undef BRIGHT_HELD
constexpr EvthHandlerRow kBrAdjust[] = {{EVTH_EVENT_STATE_ENTRY, evth_Nothing}};

}  // namespace

const EvthHandlerTable kStgBrightInitTable = evth_Table(kBrInit);
const EvthHandlerTable kStgBrightAutoTable = evth_Table(kBrAuto, &kStgRecExitTable);
const EvthHandlerTable kStgBrightManualTable = evth_Table(kBrManual, &kStgRecExitTable);
const EvthHandlerTable kStgBrightSelectTable = evth_Table(kBrSelect, &kStgRecExitTable);
const EvthHandlerTable kStgBrightAdjustTable = evth_Table(kBrAdjust);

int32_t appStg_BrightLevelIndex() { return s_bright.level_index; }
int32_t appStg_BrightLevelRow() { return s_bright.level_row; }
int32_t appStg_BrightModeCursor() { return s_bright.mode_cursor; }

// The title, the control's rows (the stored one marked by the cursor in the auto and manual
// states, the mode cursor in mode select) and, for manual, the level.
int32_t view_bright_Draw() {
    bool select = evth_GetNowState(APP_TYPE_STG) == 3381;
    int32_t stored = mode_index(stg_setting(STG_PARAM_ID_LCD_BRIGHTNESS));
    int32_t focus = select ? s_bright.mode_cursor : stored;
    int32_t rc = view_stg_PanelTitle(kStrBrightTitle);
    // The mode select checks the stored mode.
    for (int32_t slot = 0; slot < 3; ++slot)
        rc |= view_stg_PanelRowChosen(slot, static_cast<uint16_t>(kStrFirstBrightMode + slot),
                                      slot == focus && (select || s_bright.level_row == 0), select && slot == stored);
    for (int32_t slot = 3; slot < 5; ++slot) rc |= view_stg_PanelRow(slot, 0, false, false);
    if (s_bright.drawing == 1 && s_bright.level_index <= 4) {
        // The scale runs from the darkest level on the left to the brightest on the right; its
        // number has a sign, zero the plus-minus sign (a Latin-1 byte: the format widens bytes).
        int8_t v = kLevels[s_bright.level_index];
        char number[8];
        std::snprintf(number, sizeof number, "%+d", v);
        rc |= view_stg_PanelLevelScale(5, 4 - s_bright.level_index, kStrBrightLevel, v == 0 ? "\xB1" "0" : number,
                                       s_bright.level_row == 1);
    } else {
        rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
    }
    rc |= view_stg_PanelKeys(kStrBrightKeys);
    return rc != 0 ? 1 : 0;
}
