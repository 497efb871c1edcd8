// The recording and settings screens as the application core drives them: their
// initialisation, the values they keep for the core (recording mode, remaining shots, key
// judge rows, custom white balance) and their listeners.
//
// The still recording screen runs its state table (the common states, the optical-finder
// information, live-view and direct live-view families); the movie recording screen's listener
// takes over from the live view's movie key until it hands the screen back.
#pragma once

#include <cstdint>

#include "app/core/app/app_evth.h"
#include "gui/qv_engine.h"

void app_Rec_Init();
// A card's mount as the recording screen marks it (its shots left read "Mount" meanwhile):
// every screen's events pass here, so a mount that ends under another screen (the repair
// screen a mount opens, say) is seen ended when the recording screen comes back.
void app_Rec_NoteMountEvent(int32_t event);
int32_t app_Rec_SetConstRemain(uint32_t value);
uint32_t app_Rec_GetConstRemain();
// The handling of notification 0x7047 (media): the recording screens' mount checks.
void app_Rec_OnMediaNotify();
// Setting 180, or its slot-1 value while the current value is 112.
uint8_t app_Rec_GetRecMode();
// Resets the recording mode and asks capture control for a recording-state reset.
void app_Rec_ResetMode();
// The intelligent auto's background defocus on (1) or off (0), through capture control;
// Grin Trigger (when set on) waits while it is on.
void app_Rec_SetSmartAutoStatus(uint8_t on);
uint8_t app_Rec_GetIAutoStatus();
void app_Rec_SetIAutoStatus(uint8_t value);
// The key judge's step (capture control's task calls it): 1 when a key of that row may go to
// capture control, 0 when not, 255 for an unknown row. Its inputs, the recording state, the
// magnified-view level and the dial-guide mode, are published by the application task.
int32_t app_Rec_JudgeKeyRow(int32_t row);
// `af_type` is the AF display type of capture control's display record (its byte 0).
void app_Rec_PublishJudgeState(int32_t state, uint8_t zoom_level, uint8_t dial_guide, uint8_t af_type = 0);
// The MF-assist test at a mode-dial position: the magnified manual-focus view is available
// (setting 217 not off; without a lens when the release without one is allowed, with a
// manual-focus lens in manual focus, else with DEL's custom function the assist at P, A, S
// or M in manual focus, or in direct manual focus while the AF is locked, a shooting key is
// held and the AF display type below 2). Safe in any task.
bool app_Rec_MfAssistTest(uint8_t dial, uint8_t af_type);

// ---- direct adjustments (live view) ----------------------------------------------------------------
// Exposure compensation (setting 2) one third of a stop up or down between 0x50 and 0xB0: 1
// when written, 0 at a bound or for a value outside the 13 codes.
int32_t app_Rec_ExpCompStepUp();
int32_t app_Rec_ExpCompStepDown();
// The AF point (setting 27) one step: 0 up, 1 down, 2 right, 3 left, 4 dial plus, 5 dial minus.
// An invalid point becomes 1; a step with no neighbour leaves it. 1 for an unreadable setting
// or a direction outside 0-5.
int32_t app_Rec_MoveFocusFrame(int32_t direction);
// The flexible spot (setting 219, 1-187 on 17 columns x 11 rows) one step, then its position
// sent to capture control (camera-parameter record 75): 0, or 1 when the request failed.
int32_t app_Rec_FlexSpotUp();
int32_t app_Rec_FlexSpotDown();
int32_t app_Rec_FlexSpotLeft();
int32_t app_Rec_FlexSpotRight();
int32_t app_Rec_SendFlexSpotPosition();
// The sensor coordinates of a grid index: 1 for an index outside 1-187.
int32_t app_Rec_FlexSpotPosition(uint8_t index, uint16_t* x, uint16_t* y);
int32_t app_Rec_IsFlexSpotAdjustable();
// The magnified view: position {x 0-32, y 0-20}, level 0-3 and the timer that ends it.
constexpr uint8_t REC_ZOOM_EDGE_LEFT = 1, REC_ZOOM_EDGE_RIGHT = 2, REC_ZOOM_EDGE_TOP = 4, REC_ZOOM_EDGE_BOTTOM = 8;
void app_Rec_ZoomPosReset();
void app_Rec_ZoomPosInit();
void app_Rec_ZoomPosUp();
void app_Rec_ZoomPosDown();
void app_Rec_ZoomPosLeft();
void app_Rec_ZoomPosRight();
uint8_t app_Rec_ZoomEdgeFlags();
void app_Rec_GetZoomPos(uint8_t* x, uint8_t* y, uint8_t* level);
void app_Rec_SetZoomPos(uint8_t x, uint8_t y);
void app_Rec_SetZoomLevel(uint8_t level);
uint8_t app_Rec_ZoomLevelCycle();     // the magnifier key: 0 and 3 give 2, 2 gives 3, 1 stays
uint8_t app_Rec_ZoomLevelCycleAll();  // 0, 1, 2, 3, 0 ...
int32_t app_Rec_ZoomTimerPeriod();    // milliseconds; 0 when setting 217 asks for no timer
// Starts (or restarts) the one-shot timer that posts application event 43: 0, 1 when none.
int32_t app_Rec_StartZoomTimer();
// The window (position and level) to the display: 0 sent, 1 refused; `ending` asks for the
// whole picture again. The rate request, for levels 2 and 3 only (1 otherwise). The companion's
// answers come back as application events 36 and 35.
int32_t app_Rec_ZoomSendWindow(int32_t ending);
int32_t app_Rec_ZoomSendRate();
// What the last of them sent, in display pixels: {x, y, rate, reset flag}.
struct ZoomWindowSent {
    uint16_t x, y;
    uint8_t rate, reset;
};
ZoomWindowSent app_Rec_LastZoomWindow();
// The help guide's page set (0-25) the live view left for by its Fn or custom key.
uint8_t app_Rec_GetHelpGuideIndex();
void app_Cwb_SetFlag(uint8_t value);
uint8_t app_Cwb_GetFlag();
int32_t app_Rec_ResetDispDefaults();
// At each start of the application (the wake-up's as well as the power-on's): the LV/OVF
// switch remembered when the recording screen was last left is forgotten, so the first
// recording screen comes up through the display switch as at power-on, and the magnified
// view is back at its centre.
void app_Rec_InitAtBoot();

// The recording's own mute of the display: mode control's display mute (request 23) and its
// end (request 22), with no answer waited for. A request for the state already asked is not
// sent again; 1 when mode control refuses it (the state then stays as it was).
int32_t app_Rec_ReqMute();
int32_t app_Rec_ReqUnmute();
// 1 while the recording's mute is asked for.
uint8_t app_Rec_IsMuted();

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
constexpr int32_t STG_QUICK_FUNCTION_SLOTS = 3;  // QUICKFUNCTION1-3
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
// The state tables of the recording screen's live view and of its movie recording (ended by state 0).
const EvthStateRow* evth_RecStates();
const EvthStateRow* evth_MovieRecStates();
// The movie recording screen's recorded seconds (from the server's time notice) and the
// dialog it stored for the reason a movie cannot be recorded (4096 none).
uint32_t app_Rec_MovieRecordedSeconds();
uint16_t app_Rec_MovieDialog();
// The recording help guide (application type 34), which the top module selects for next type 10.
int32_t evth_RhgListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
// The guide's place: the position in its list, the page shown, the first line shown of the
// description and its scroll range.
uint32_t app_Rec_HelpGuidePosition();
uint32_t app_Rec_HelpGuidePage();
uint32_t app_Rec_HelpGuideScroll(uint32_t* range);
int32_t evth_StgListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
int32_t evth_CwbListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
