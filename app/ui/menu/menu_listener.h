// The menu's layer handlers and state table (the menu screen's listener dispatches into it).
// Each handler answers 0 when handled, 1 when a model step or the drawing request failed.
#pragma once

#include <cstdint>

#include "app/core/app/app_evth.h"

// The menu's view kind.
constexpr uint32_t MENU_VIEW_KIND = 20;

// Scene events the menu posts to its scenario.
constexpr uint32_t MENU_EVENT_LAYER1 = 9000;
constexpr uint32_t MENU_EVENT_LAYER2 = 9001;
constexpr uint32_t MENU_EVENT_CEC_LIST = 9002;
constexpr uint32_t MENU_EVENT_LAYER0 = 9003;
constexpr uint32_t MENU_EVENT_ITEM_BRANCH = 9005;
constexpr uint32_t MENU_EVENT_SETTING_BRANCH = 9006;

// States 556 (layer 0), 502 (layer 1), 504 (CEC list), 503 (layer 2), 505 (item branch), 506
// (setting branch); zero-terminated. The start, dialog and model states are the common
// model's (appTabMenu_MdlStateTbl); every state's table ends in its common events.
extern const EvthStateRow appTabMenu_StateTbl[];

// The menu screen's listener (the top module selects it when the menu starts): 0 when a
// state took the event, else the event id. A power-off or USB event no state took is
// posted again at the next state entry.
int32_t evth_MenuListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);

// The view of view kind 20: 0 drawn, 1 a drawing step failed, 2 not a drawing event.
int32_t view_Menu(void* data);
// Draws the page of the current menu state under the menu scenario's root.
int32_t menu_View_SetMenu(QvEngineObject* root);
// The next layer-2 drawing redraws layer 1 first (a previewed colour changed it).
void menu_View_SetLayer2Redraw();

int32_t appTabMenu_CmnMdl_DrawRequest();

// The colour scheme: by the UI colour code (1 black, 3 and 5 blue, 4 pink, others white) the
// menu scene's `new_menu` is linked to its variant of that scheme, where the scene has one,
// and the colour is kept as the menu's current one.
int32_t menu_LinkColour(uint8_t colour);
// Links the colour of the UICOLOR setting when it differs from the current one (a previewed
// colour that was not chosen, or a change made elsewhere).
int32_t menu_ApplyColourSetting();
uint8_t menu_GetColour();
// Forgets the remembered tab cursors and the dial lock (menu start).
void appTabMenu_ResetListener();

int32_t menu_Layer0_HandleEntry(const EvthContext* ctx);
int32_t menu_Layer0_HandleKeyUp(const EvthContext* ctx);
int32_t menu_Layer0_HandleKeyDown(const EvthContext* ctx);
int32_t menu_Layer0_HandleKeyLeft(const EvthContext* ctx);
int32_t menu_Layer0_HandleKeyRight(const EvthContext* ctx);
int32_t menu_Layer0_HandleDialLeft(const EvthContext* ctx);
int32_t menu_Layer0_HandleDialRight(const EvthContext* ctx);
int32_t menu_Layer0_HandleKeySet(const EvthContext* ctx);
int32_t menu_Layer0_HandleMountMedia(const EvthContext* ctx);    // trace only
int32_t menu_Layer0_HandleUnMountMedia(const EvthContext* ctx);  // trace only
int32_t menu_Layer0_HandleAsHwCrush(const EvthContext* ctx);     // trace only
int32_t menu_Layer0_HandleAsHwOK(const EvthContext* ctx);        // trace only
int32_t menu_Layer1_HandleEntry(const EvthContext* ctx);
int32_t menu_Layer1_HandleKeyUp(const EvthContext* ctx);
int32_t menu_Layer1_HandleKeyDown(const EvthContext* ctx);
int32_t menu_Layer1_HandleDial(const EvthContext* ctx);
int32_t menu_Layer1_HandleKeySet(const EvthContext* ctx);
int32_t menu_Layer1_HandleSK1(const EvthContext* ctx);
int32_t menu_Layer1_HandleMountMedia(const EvthContext* ctx);
int32_t menu_Layer1_HandleUnMountMedia(const EvthContext* ctx);
int32_t menu_Layer1_HandleAsHwCrush(const EvthContext* ctx);
int32_t menu_Layer1_HandleAsHwOK(const EvthContext* ctx);
int32_t menu_Layer1_HdmiReqRedraw(const EvthContext* ctx);
int32_t menu_Layer0_RefreshPage(const EvthContext* ctx);
int32_t menu_Layer2_InitCursor();
int32_t menu_Layer2_HandleEntry(const EvthContext* ctx);
int32_t menu_Layer2_HandleKeyUp(const EvthContext* ctx);
int32_t menu_Layer2_HandleKeyDown(const EvthContext* ctx);
int32_t menu_Layer2_HandleDial(const EvthContext* ctx);
int32_t menu_Layer2_HandleKeySet(const EvthContext* ctx);
// Back to the list (9000).
int32_t menu_Layer2_HandleMountMedia(const EvthContext* ctx);
int32_t menu_Layer2_HandleUnMountMedia(const EvthContext* ctx);
int32_t menu_Layer2_HandleAsHwCrush(const EvthContext* ctx);
int32_t menu_Layer2_HandleSK1(const EvthContext* ctx);
int32_t menu_Layer2_GotoLayer1(const EvthContext* ctx);
int32_t tabMenu_ItemBranchStateEntry(const EvthContext* ctx);
int32_t tabMenu_StgBranchStateEntry(const EvthContext* ctx);
// Help guide: 4230 (the cursor moved) and 4231 (the help timer ran out).
int32_t menu_HelpGuide_CursorMoved(const EvthContext* ctx);
int32_t menu_HelpGuide_TimeOut(const EvthContext* ctx);
