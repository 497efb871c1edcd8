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

// States 556 (layer 0), 502 (layer 1), 503 (layer 2), 505 (item branch); zero-terminated.
extern const EvthStateRow appTabMenu_StateTbl[];

int32_t appTabMenu_CmnMdl_DrawRequest();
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
int32_t menu_Layer1_HandleEntry(const EvthContext* ctx);
int32_t menu_Layer1_HandleKeyUp(const EvthContext* ctx);
int32_t menu_Layer1_HandleKeyDown(const EvthContext* ctx);
int32_t menu_Layer1_HandleDial(const EvthContext* ctx);
int32_t menu_Layer1_HandleKeySet(const EvthContext* ctx);
int32_t menu_Layer1_HandleSK1(const EvthContext* ctx);
int32_t menu_Layer1_HandleMountMedia(const EvthContext* ctx);
int32_t menu_Layer1_HandleUnMountMedia(const EvthContext* ctx);
int32_t menu_Layer2_HandleEntry(const EvthContext* ctx);
int32_t menu_Layer2_HandleKeyUp(const EvthContext* ctx);
int32_t menu_Layer2_HandleKeyDown(const EvthContext* ctx);
int32_t menu_Layer2_HandleDial(const EvthContext* ctx);
int32_t menu_Layer2_HandleKeySet(const EvthContext* ctx);
int32_t menu_Layer2_HandleSK1(const EvthContext* ctx);
int32_t menu_Layer2_GotoLayer1(const EvthContext* ctx);
int32_t tabMenu_ItemBranchStateEntry(const EvthContext* ctx);
