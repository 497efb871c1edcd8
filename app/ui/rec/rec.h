// The recording and settings screens as the application core drives them: their
// initialisation, the values they keep for the core (recording mode, remaining shots, key
// judge rows, custom white balance) and their listeners.
//
// The screens themselves are not built yet: their listeners take the exits that leave the
// recording screen (the PLAY and MENU keys, the power switch) and run the state
// dispatcher on module tables without states, so any other event reaches no handler.
#pragma once

#include <cstdint>

#include "gui/qv_engine.h"

void app_Rec_Init();
int32_t app_Rec_SetConstRemain(uint32_t value);
uint32_t app_Rec_GetConstRemain();
// The handling of notification 0x7047 (media): the recording screens' mount checks.
void app_Rec_OnMediaNotify();
// Setting 180, or its slot-1 value while the current value is 112.
uint8_t app_Rec_GetRecMode();
// Resets the recording mode and asks capture control for a recording-state reset.
void app_Rec_ResetMode();
uint8_t app_Rec_GetIAutoStatus();
void app_Rec_SetIAutoStatus(uint8_t value);
// 1 when a key of that row may go to capture control, 0 when not, 255 for an unknown row.
int32_t app_Rec_JudgeKeyRow(int32_t row);
void app_Cwb_SetFlag(uint8_t value);
uint8_t app_Cwb_GetFlag();
int32_t app_Rec_ResetDispDefaults();

// The capture-information record's parts for the debug monitor's dump.
constexpr uint32_t APP_REC_INFO_PART_SIZE = 16;
void APP_CopyRecInfoHead(uint8_t* destination);
void APP_CopyRecInfoTail(uint8_t* destination);

// Which exposure value the recording screen's dial adjusts: 1 shutter speed, 2 aperture,
// 0 none; the exposure scales focus their line by it.
int32_t APP_GetExposureSelector();
void app_Rec_SetExposureSelector(int32_t selector);

// The quick function (settings kind 41): three slots, QUICKFUNCTION1-3, each holding a function
// code 21-28 or 35 for an empty slot, and the cursor on the slot it opens on.
// The setting a function code edits (0 for an unknown code, traced "param error").
int32_t appstg_GetQuickFunctionSettingId(uint8_t code);
int32_t evth_stgcmn_GetQuickFunctionTarget(uint8_t code);
// Moves the cursor in the direction (1 or -1) until it rests on an enabled slot: 1, or 0 when
// no slot is enabled (the cursor then ends one step further).
int32_t appstg_AdjustQuickFunctionCursor(int32_t direction);
int32_t appstg_MoveQuickFunctionCursor(int32_t steps);
int32_t appstg_AdjustQuickFunctionCursorFwd();
int32_t appstg_GetQuickFunctionCursor();  // 0..2
void appstg_ResetQuickFunctionCursor();
int32_t appstg_QuickFunctionCode();
// The settings kind of the slot under the cursor; 7 (drive) when the slot names none.
int32_t appstg_GetCurrentQuickFunctionTransInfo();
// The menu changed the slots or the centre soft key's function: the remembered cursor goes. 0.
int32_t appStg_ClearQuickFuncState();

// The listeners the top module selects.
int32_t evth_RecListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
int32_t evth_MovieRecListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
int32_t evth_StgListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
int32_t evth_CwbListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
