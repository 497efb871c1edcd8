// The mode sequence engine: main and sub state, step tables, the conversion of class-1
// mode messages into sequence events, dispatch and transitions. Everything here runs in
// the mode task's thread; mode_ctrl_GetState may also be read from other tasks.
#pragma once

#include <cstdint>

#include "app/mode/mode_ctrl.h"

// Main states; for 2..18 the application number is main state - 1.
constexpr uint16_t MODE_MAIN_NONE = 0;
constexpr uint16_t MODE_MAIN_OFF = 1;
constexpr uint16_t MODE_MAIN_REC = 2;
constexpr uint16_t MODE_MAIN_PREOFF = 6;
constexpr uint16_t MODE_MAIN_FIRMUP = 18;
constexpr uint16_t MODE_MAIN_NUM = 19;

// Sub state of NONE.
constexpr uint16_t MODE_SUB_NONE = 0;
// Sub states of OFF.
constexpr uint16_t MODE_SUB_OFF_WAIT_TASK_START = 0;
constexpr uint16_t MODE_SUB_OFF_OFF = 1;
constexpr uint16_t MODE_SUB_OFF_WAIT_EVNT_CTRL_START_COMP = 2;
constexpr uint16_t MODE_SUB_OFF_WAIT_BOOT_COMP = 3;

// Sequence event codes (the class-1 operation that produces each is in mode_seq.cpp).
constexpr uint16_t MODE_EVT_APP_CHANGE_REQ = 0;
constexpr uint16_t MODE_EVT_IPCM_OPEN_COMP = 1;
constexpr uint16_t MODE_EVT_MODE_SW_COMP = 2;
constexpr uint16_t MODE_EVT_TASK_START = 3;
constexpr uint16_t MODE_EVT_USB_STOP_REQ = 8;
constexpr uint16_t MODE_EVT_CONNECTION_KIND = 9;
constexpr uint16_t MODE_EVT_START = 10;
constexpr uint16_t MODE_EVT_SERVICE_STATUS = 26;
constexpr uint16_t MODE_EVT_MEDIA_CHECK_START_COMP = 29;
constexpr uint16_t MODE_EVT_BOOT_KEY_COMP = 30;
constexpr uint16_t MODE_EVT_NONE = 41;  // an empty record

// Class-1 operations the mode code posts itself.
constexpr uint16_t MODE_OP_TASK_START = 1;
constexpr uint16_t MODE_OP_IPCM_OPEN_COMP = 2;
constexpr uint16_t MODE_OP_START = 10;
constexpr uint16_t MODE_OP_MEDIA_CHECK_START_COMP = 29;
constexpr uint16_t MODE_OP_BOOT_KEY_COMP = 30;
constexpr uint16_t MODE_OP_NUM = 41;  // operations 0..40 exist

constexpr uint32_t MODE_BLOG_SET_STATE = 0x8600000D;

// A sequence event: a code and five values; cleared before use, code 41 when empty.
struct ModeSeqEvent {
    uint16_t code;
    uint16_t reserved;
    uint32_t val1;
    uint32_t val2;
    uint32_t val3;
    uint32_t val4;
    uint32_t val5;
    uint8_t spare[92];
};
static_assert(sizeof(ModeSeqEvent) == 116, "the sequence event is a 116-byte record");

// One step of a main state's step table, indexed by sub state. The handler returns 0 when it
// consumed the event and non-zero when it declined it. Any operation may be null.
struct ModeStepRow {
    void (*entry)();
    int32_t (*handler)(const ModeSeqEvent* event);
    void (*exit)();
};
struct ModeStepTable {
    const ModeStepRow* rows;
    uint16_t count;
};

// The step tables of the start-up sequence (mode_seq_start.cpp).
extern const ModeStepTable mode_ctrl_NoneSteps;
extern const ModeStepTable mode_ctrl_OffSteps;

// Converts a message into an event (code 41 for an operation outside the table); operation 0
// and 9 also keep their completion callbacks and operation 0 the pre-off information.
// 1 for a null argument, else 0.
int32_t mode_ctrl_MsgToEvent(const ModeMsg* message, ModeSeqEvent* event);
// Main and sub state 0; the engine variables to their start values.
void mode_ctrl_InitState();
void mode_ctrl_GetState(uint16_t* main_state, uint16_t* sub_state);
// The only way to change state: logs the pair, and for a new pair stores it first, then runs
// the old row's exit and the new row's entry (which may change state again at once).
int32_t mode_ctrl_SetState(uint16_t main_state, uint16_t sub_state);
// Hands an event to the current main state's handler, and what it declines to the common
// handling. 1 for a null event, else 0.
int32_t mode_ctrl_Dispatch(const ModeSeqEvent* event);
// Converts and dispatches a class-1 message. 1 for a null message, else 0.
int32_t mode_ctrl_SeqMsg(const ModeMsg* message);

// The state handler of NONE and OFF: the step's handler first; then events 9 and 26 are
// consumed here and everything else is declined.
int32_t mode_ctrl_StateNoneOff(const ModeSeqEvent* event);

// Engine variables read by the steps.
uint8_t mode_ctrl_GetLastConnectionSubKind();
uint8_t mode_ctrl_GetLastModeSwKind();
ModeCtrlCallback mode_ctrl_GetAppChangeCb();
ModeCtrlCallback mode_ctrl_GetUsbStopCb();
// The pre-off information of the last application-change request: off factor and shut-down
// delay in seconds (1 and 0 unless the target was PREOFF).
void mode_ctrl_GetPreOffInfo(uint8_t* off_factor, uint8_t* shut_seconds);

// ---- start-up sequence (mode_seq_start.cpp) --------------------------------------------------------

constexpr uint32_t MODE_CHK_TASK_POWER_ON = 7;   // application, capture storage, still play
constexpr uint32_t MODE_CHK_TASK_RESUME = 985;   // the services that report their resume
constexpr uint32_t MODE_BOOT_COMP_IPCM = 1;
constexpr uint32_t MODE_BOOT_COMP_BOOT_KEY = 2;
constexpr uint32_t MODE_BOOT_COMP_TASKS = 4;
constexpr uint32_t MODE_BOOT_COMP_FILE = 8;
constexpr uint32_t MODE_BOOT_COMP_MEDIA_CHECK = 16;
constexpr uint32_t MODE_BOOT_COMP_TARGET_POWER_ON = 23;
constexpr uint32_t MODE_BOOT_COMP_TARGET_RESUME = 31;

// "ResponceFlg(Start)": one bit per service that reported its start; and the bits awaited.
extern uint32_t mode_ctrl_StartTask;
extern uint32_t mode_ctrl_ChkTask;

// Power-on start of the sequence: nothing reported, the three tasks awaited, Boot Comp State
// 0 with target 23.
void mode_ctrl_InitStartUp();
uint32_t mode_ctrl_GetBootCompState();
uint32_t mode_ctrl_GetBootCompTarget();
