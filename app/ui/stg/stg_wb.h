// The white-balance screen's model: its item tree (WB_MODE, the colour shifts of the preset
// modes, colour temperature and filter) and the screen status it moves over it. The status's
// mode word is the depth: 1 choosing the mode, 2 tuning the chosen mode's shift.
#pragma once

#include <cstdint>

#include "app/ui/stg/stg_cmn.h"

const StgItem* appStg_WbMdl_GetstItemData();
void appStg_WbMdl_GetstScreenSts(StgScreenSts* out);
int32_t appStg_WbMdl_CurrentStateLevel();
// 1 a row without sub-list, 2 a mode with its shift list, 3 colour temperature and filter.
int32_t appStg_WbMdl_ItemKind();
void appStg_WbMdl_InitialSts();
// Writes the selected values; a WB_MODE that reads 128 or 144 afterwards is stored as 240.
void appStg_WbMdl_SetCurrValue();
// Each gives whether the cursor moved.
bool appStg_WbMdl_CursorUpLevel1(bool stop_on_edge);
bool appStg_WbMdl_CursorDownLevel1(bool stop_on_edge);
bool appStg_WbMdl_CursorUpLevel3();
bool appStg_WbMdl_CursorDownLevel3();
bool appStg_WbMdl_CursorLeft(bool stop_on_edge);
bool appStg_WbMdl_CursorRight(bool stop_on_edge);
int32_t appStg_WbMdl_GetLevel2Param(int32_t row1);
int32_t appStg_WbMdl_GetLevel3Param(int32_t row1, int32_t row2);
void appStg_WbMdl_CursorInitLev3();
void appStg_WbMdl_CursorInitLev2Next();
void appStg_WbMdl_BackupPartial();
void appStg_WbMdl_RestorePartial();
uint16_t appStg_WbMdl_GetHelpGuideDlgId(uint32_t setting, uint8_t value);
void appStg_WbMdl_HelpGuideDrawReq();
