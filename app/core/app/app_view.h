// The view layer of the application: view requests whose executors draw step by step and
// continue when a view response comes back to tsk_app, the view flags that gate rendering,
// the scenario stack, the dialog and invalid-operation timers, and the beep selection.
#pragma once

#include <cstdint>

#include "gui/qv_engine.h"

constexpr int32_t VIEW_RESPONSE_SIZE = 28;
constexpr uint32_t VIEW_KIND_NUM = 26;
constexpr uint32_t VIEW_KIND_DLG = 23;
constexpr uint32_t VIEW_KIND_UUD = 25;

// View flag bits.
constexpr uint8_t VIEW_FLAG_REDRAW = 0x01;
constexpr uint8_t VIEW_FLAG_FORCED = 0x02;
constexpr uint8_t VIEW_FLAG_TICK = 0x04;
constexpr uint8_t VIEW_FLAG_MODE_CHANGE = 0x10;
constexpr uint8_t VIEW_FLAG_SUSPENDED = 0x20;
constexpr uint8_t VIEW_FLAG_USB_PULLED = 0x40;

using ViewExecutor = int32_t (*)(void* data);
using ViewCallback = int32_t (*)(int32_t result);

// {mode (1 and 2 may restart the running executor), kind 0-25, completion, the kind's data}.
struct ViewRequest {
    uint32_t mode;
    uint32_t kind;
    ViewCallback callback;
    void* data;
};

void view_Init();
int32_t view_OSD_Disp_Req();
int32_t view_SendRequest(const ViewRequest* request);
int32_t view_Execute(void* data);
void view_Dispatch(const uint8_t* response);
// From the drawing side (any task): 2 sent, 1 when the send failed.
int32_t view_SendResponse(const uint8_t* response);
void view_SuspendDraw();
void view_ResumeDraw(bool forced);
// Keeps the view layer suspended behind a drawn dialog (dialogs 0-2 and 2816-2818): clears
// application flag 64 and view flag 32, sets view flag 2.
void view_KeepSuspended();
void view_SetFlags(uint8_t bits, uint8_t on);
uint8_t view_GetFlags();
void view_ClearFlags();
// A screen module's executor for a kind (the screens fill their kinds in; 10 and 15 none).
void view_SetExecutor(uint32_t kind, ViewExecutor executor);
bool view_IsExecuting();

QvEngineObject* view_PushScenario(int32_t type);
void view_PopScenario();
int32_t view_GetScenarioDepth();

struct ViewIconRequest {
    uint32_t object;
    uint32_t value;
    uint16_t kind;
};
int32_t APP_SetIconRequest(uint32_t object, uint32_t value, uint16_t kind);
// Over the medium the playback information last loaded (play_GetMediaInfo): false only when
// it found no medium at all (mount byte 0 and media state 1), true for a card, mounted or
// not (an unusable one too) - despite the name, true means "there is a medium".
bool APP_IsNoMediaInfo();

// ---- timers ------------------------------------------------------------------------------------

int32_t APP_ArmDlgTimer();
void APP_StopDlgTimer();
int32_t APP_CheckDlgTimerType(uint8_t sequence);
int32_t APP_DlgTimerUp_CB(uint8_t number);

void APP_SetInvalidityType(int32_t type);
int32_t APP_AdjustInvalidityType();
uint16_t APP_GetInvalidityDlgID();
int32_t APP_SetInvalidityDlgTimer();
int32_t APP_KillInvalidityDlgTimer();
uint8_t APP_GetInvalidityDlgTimerSeq();
int32_t APP_TentativeDispInvalidityDlg();
int32_t APP_InvalidityDlgTimerUp_CB(uint8_t number);
int32_t APP_InvalidityDlgRetryTimerUp_CB(uint8_t number);
int32_t APP_SetInvalidityDlgRetryTimer();

// ---- beep --------------------------------------------------------------------------------------

void APP_SetBeep(uint32_t screen_code, uint32_t kind);
// The dialog and menu layers' name for the key feedback: APP_SetBeep for the sound class;
// answers the class, or 2 for kind 27 (the keys held back).
uint32_t APP_SetDlgKeyMask(uint32_t sound_class, uint32_t kind);
int32_t APP_SetListenerKeyTable(int32_t row, int32_t count, const int32_t* params, QvEngineContext* engine);
