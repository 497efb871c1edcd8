// The event manager (task 10 `tsk_evnt_mgr`, mailbox 5): every input event of the camera
// passes through it. It normalises keys, switches, dials, jacks and status reports, keeps
// the key and switch state with key repeat, latches and held events, applies the
// application status rules, and fans each event out to the notification entries of the
// modules that subscribe to its event code, in slot order, through the routing tables.
//
// Threads: the dispatcher, the router and everything it calls run in tsk_evnt_mgr. Other
// threads (EXTIF notifications on the IPCM and key-scan tasks, the timer task, the
// application) only post messages: the posting functions below say so where it matters.
#pragma once

#include <cstdint>

// ---- the event message ----------------------------------------------------------------------------

constexpr int32_t EVNT_MGR_MBF = 5;
constexpr int32_t EVNT_MGR_MSG_SIZE = 28;
constexpr int32_t EVNT_MGR_PARAM_SIZE = 24;
constexpr uint16_t EVNT_MGR_MODULE_ID = 0x0201;   // the event manager as a source
constexpr uint16_t EVNT_MGR_SRC_MEASURE = 0x0D03;  // the measure task as a source
constexpr uint16_t EVNT_MGR_BLOG_ID = 132;        // id of the event manager's binary records

// The 28-byte event: the unit of mailbox 5 and the argument of every notification entry.
// For keys param[0] is the key id (or mask), param[1] the state (1 on), param[2] the repeat
// flag (1 on events of the key-repeat timer).
struct EvntMsg {
    uint16_t source;
    uint16_t code;
    uint8_t param[EVNT_MGR_PARAM_SIZE];
};
static_assert(sizeof(EvntMsg) == EVNT_MGR_MSG_SIZE, "the event message is 28 bytes");

// The class of an event code (its high 4 bits).
constexpr uint16_t EVNT_CLASS_STATUS = 0x0;
constexpr uint16_t EVNT_CLASS_MAIN_SW = 0x1;
constexpr uint16_t EVNT_CLASS_SW_KEY = 0x2;
constexpr uint16_t EVNT_CLASS_JACK = 0x3;
constexpr uint16_t EVNT_CLASS_CAPT_KEY = 0x4;
constexpr uint16_t EVNT_CLASS_DIAL = 0x5;
constexpr uint16_t EVNT_CLASS_NORMAL_KEY = 0x6;
constexpr uint16_t EVNT_CLASS_NORMAL = 0x7;
constexpr uint16_t EVNT_CLASS_PICTURE = 0x8;
constexpr uint16_t EVNT_CLASS_CURSOR = 0x9;
constexpr uint16_t EVNT_CLASS_INTERNAL = 0xF;
constexpr int32_t EVNT_CLASS_NUM = 10;  // classes with a routing table and a status column

// Event codes named by more than one module.
constexpr uint16_t EVNT_CODE_THERMAL = 0x0000;
constexpr uint16_t EVNT_CODE_CA_ERROR = 0x0002;
constexpr uint16_t EVNT_CODE_BATTERY_STATE = 0x0003;
constexpr uint16_t EVNT_CODE_FAKE_BATTERY = 0x0004;
constexpr uint16_t EVNT_CODE_MAIN_SW = 0x1000;
constexpr uint16_t EVNT_CODE_SW_KEY = 0x2000;
constexpr uint16_t EVNT_CODE_JACK = 0x3000;
constexpr uint16_t EVNT_CODE_USB_JACK_RAW = 0x3001;
constexpr uint16_t EVNT_CODE_CAPT_KEY = 0x4000;
constexpr uint16_t EVNT_CODE_DIAL = 0x5000;
constexpr uint16_t EVNT_CODE_NORMAL_KEY = 0x6000;
constexpr uint16_t EVNT_CODE_MFRING = 0x6001;
constexpr uint16_t EVNT_CODE_APP_STATUS = 0x7000;  // events opened (application status 0x0002)
constexpr uint16_t EVNT_CODE_MEDIA = 0x7001;
constexpr uint16_t EVNT_CODE_MEDIA_COVER = 0x7002;
constexpr uint16_t EVNT_CODE_INIT_MEDIA = 0x7003;
constexpr uint16_t EVNT_CODE_CONNECT_IND = 0x7009;
constexpr uint16_t EVNT_CODE_MODE_JACK = 0x700A;
constexpr uint16_t EVNT_CODE_KEY_HELD = 0x7026;
constexpr uint16_t EVNT_CODE_KEYS_RELEASED = 0x7027;
constexpr uint16_t EVNT_CODE_POWER_MGMT = 0x7028;
constexpr uint16_t EVNT_CODE_KEY_CHANGED = 0x702A;
constexpr uint16_t EVNT_CODE_HOST_COMM = 0x702B;
constexpr uint16_t EVNT_CODE_HOST_COMM_FIRST = 0x702C;
constexpr uint16_t EVNT_CODE_BATTERY = 0x7031;
constexpr uint16_t EVNT_CODE_HDMI = 0x7033;
constexpr uint16_t EVNT_CODE_CEC_STANDBY = 0x7034;
constexpr uint16_t EVNT_CODE_CEC_REMOCON = 0x7035;
constexpr uint16_t EVNT_CODE_CTRL_CHANGE = 0x703A;
constexpr uint16_t EVNT_CODE_CTRL_ANSWER = 0x703B;
constexpr uint16_t EVNT_CODE_POWER_MGMT_2 = 0x7041;
constexpr uint16_t EVNT_CODE_APP_RESUME = 0x7051;
constexpr uint16_t EVNT_CODE_ACCY_UPDATE = 0x7059;
constexpr uint16_t EVNT_CODE_STATUS_REPORT_A = 0x705D;
constexpr uint16_t EVNT_CODE_STATUS_REPORT_B = 0x705F;
constexpr uint16_t EVNT_CODE_EYE = 0x8003;
constexpr uint16_t EVNT_CODE_REMOCON = 0x8004;
constexpr uint16_t EVNT_CODE_CAPT_INFO = 0x8014;
constexpr uint16_t EVNT_CODE_MAIN_SW_PENDING = 0x802A;
constexpr uint16_t EVNT_CODE_SPECIAL_KEY_RELEASE = 0x802B;
constexpr uint16_t EVNT_CODE_CURSOR_KEY = 0x9000;

// Internal commands of the event manager (source EVNT_MGR_MODULE_ID).
constexpr uint16_t EVNT_CMD_CALLBACK_A = 0xF000;
constexpr uint16_t EVNT_CMD_CALLBACK_B = 0xF001;
constexpr uint16_t EVNT_CMD_OFF = 0xF002;
constexpr uint16_t EVNT_CMD_KEY_REPEAT = 0xF003;  // a key-repeat expiry, timer number at +4
constexpr uint16_t EVNT_CMD_KEY_MAKE = 0xF004;
constexpr uint16_t EVNT_CMD_APP_CHANGE_END = 0xF005;
constexpr uint16_t EVNT_CMD_HOST_COMM_START = 0xF006;
constexpr uint16_t EVNT_CMD_LIMITED_RELEASE = 0xF007;
constexpr uint16_t EVNT_CMD_APP_RESUME = 0xF008;  // the resume's reset, then EVNT_CODE_APP_RESUME

// ---- notification slots --------------------------------------------------------------------------

// A notification entry `<MODULE>_SendEventNotifyCb`: takes the 28-byte event (valid during
// the call) and returns 2 to stop the delivery to the slots after it.
using EvntNotifyEntry = int32_t (*)(const uint8_t* event);
constexpr int32_t EVNT_MGR_SLOT_NUM = 12;
constexpr int32_t EVNT_SLOT_REC = 1;
constexpr int32_t EVNT_SLOT_FILE = 2;
constexpr int32_t EVNT_SLOT_USB = 3;
constexpr int32_t EVNT_SLOT_PRT = 4;
constexpr int32_t EVNT_SLOT_MEASURE = 5;
constexpr int32_t EVNT_SLOT_MODE = 6;
constexpr int32_t EVNT_SLOT_APP = 7;
constexpr int32_t EVNT_SLOT_MPR = 10;
constexpr int32_t EVNT_SLOT_SOUND = 11;

// What the event manager calls in the modules above it: the entry of each slot (null: an
// empty slot) and the mode control's main-switch report (null: none). The modules link
// below their receivers, so the program start hands them over before task 0 runs; the
// event manager's start-up fills its slot table from them.
struct EvntMgrReceivers {
    EvntNotifyEntry slots[EVNT_MGR_SLOT_NUM];
    int32_t (*main_sw_state)(uint8_t on);
};
void EVNT_MGR_SetReceivers(const EvntMgrReceivers& receivers);

// The receiver masks of the routing, one table per class, indexed by the code's low 12
// bits; bit n selects slot n.
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_ERR[5];
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_MAIN[1];
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_SW_KEY[1];
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_JACK[2];
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_PICT_KEY[1];
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_DIAL[1];
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_NORMAL_KEY[2];
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_NORMAL[98];
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_PICTURE[44];
extern const uint16_t CALL_FUNC_APP_EVNT_TBL_CURSOR[1];
// The mask of an event code (0 for codes without a table entry).
uint16_t evnt_mgr_GetMask(uint16_t code);

// ---- task and requests ------------------------------------------------------------------------------

void tsk_evnt_mgr();

// The start-up: fills the slots, resets the key state, registers the 59 EXTIF notification
// callbacks and tells the companion processor. Runs once (task 0 calls it after EXTIF_Init);
// a second call does nothing.
void evnt_mgr_Init();
// The event manager as a power-on finds it, once its machine's tasks have ended: the next
// start-up runs again (slots, key state, the EXTIF callbacks of the next machine).
void evnt_mgr_End();

// Sends the 28-byte message to mailbox 5, once more when that fails; nonzero only when
// both failed. Waits for a free slot like every mailbox send.
int32_t EVNT_MGR_SendMsg(const EvntMsg* msg);
// The same without waiting for a slot: for timer callbacks, which must not stall the timer
// task on a full mailbox.
int32_t EVNT_MGR_SendMsgNoWait(const EvntMsg* msg);

// Completion callbacks of the mode sequences take the module id (9, the event manager).
using EvntMgrCallback = int32_t (*)(uint32_t module_id);
constexpr uint32_t EVNT_MGR_MODULE_NO = 9;

void EVNT_MGR_ReqStartEventNotify();  // clears application status 0x0002: events open
void EVNT_MGR_ReqPreOff(EvntMgrCallback callback);
void EVNT_MGR_ReqPreOffCancel(EvntMgrCallback callback);
void EVNT_MGR_ReqOff(EvntMgrCallback callback);  // timers stop in the task, then the callback
void EVNT_MGR_ReqAppResume(EvntMgrCallback callback);

// Controller status 0-2 (2 at start) and sub-status, changed by the mode task's controller
// change 0x703A.
void evnt_mgr_SetCtrlStatus(uint8_t status);
uint8_t evnt_mgr_GetCtrlStatus();
void evnt_mgr_SetCtrlSubStatus(uint8_t value);
uint8_t evnt_mgr_GetCtrlSubStatus();
void evnt_mgr_SetDbgOutput(uint8_t flag);
uint8_t evnt_mgr_GetDbgOutput();

// The active flag: 1 while the event manager may run its timers.
uint8_t evnt_mgr_IsActive();

// The router, in the event manager's thread: the result of the last entry called (0 when
// none), 1 for a null message. The message's marker bytes change during the call.
int32_t evnt_mgr_NotifyModules(EvntMsg* msg);

// The Varsel command handler of group 0x26, commands 0x8060-0x807F: (section, group,
// command, size, value, memory address).
int32_t evnt_mgr_VarselKeyCommand(uint8_t first, uint8_t group, uint16_t command, uint32_t size, uint8_t value,
                                  uint8_t* memory);

// The Varsel RAM bytes of the event manager (window 0), which a service host may change.
constexpr uint32_t EVNT_VARSEL_KEY_ENABLE = 96;   // 0 discards key events
constexpr uint32_t EVNT_VARSEL_REPEAT_DELAY = 100;  // first repeat, 10 ms units (70)
constexpr uint32_t EVNT_VARSEL_REPEAT_PERIOD = 101;  // repeat period, 10 ms units (12)

// ---- application status bits ------------------------------------------------------------------------

constexpr uint32_t EVNT_APP_STATUS_CAPTURE = 0x0001;
constexpr uint32_t EVNT_APP_STATUS_BOOT = 0x0002;  // events not open yet
constexpr uint32_t EVNT_APP_STATUS_CAPT_PROC = 0x0010;
constexpr int32_t EVNT_APP_STATUS_BITS = 14;

// Sets (on 1) or clears (on 0) the mask's bits and posts the status-change event of each bit
// that changed; the caller name and line are for diagnosis. Any thread.
void EVNT_STAT_SetAppStatus(uint32_t mask, uint8_t on, const char* caller, int32_t line);
uint32_t EVNT_STAT_GetAppStatus();
// The control value (0 deliver, 1 hold, 2 drop) of the lowest set status bit for a class.
uint8_t evnt_stat_GetCtrlValue(uint16_t event_class);
// 1 << n for the lowest set bit n whose control value for the class is 1 (0 none).
uint16_t evnt_stat_GetHoldTag(uint16_t event_class);
extern const uint16_t APP_STAT_TYPE_TABLE[EVNT_APP_STATUS_BITS];
extern const uint8_t APP_STATUS_CTRL_TBL[EVNT_APP_STATUS_BITS][EVNT_CLASS_NUM];

// Application-change bits: while any is set, switches and jacks are latched.
void EVNT_MGR_SetAppChangeStatus(uint16_t mask, uint8_t on);
uint16_t EVNT_MGR_GetAppChangeStatus();
// Recording-activity bits 0-1.
void EVNT_STAT_SetAppActForRec(uint32_t mask, uint8_t on);
uint32_t EVNT_STAT_GetAppActForRec();

// The limited release of status events during pre-off and application changes.
void EVNT_MGR_SetLimitedRelease(uint8_t flag);
uint8_t EVNT_MGR_GetLimitedRelease();

// ---- the event debug menu ------------------------------------------------------------------------------

// Runs one command of the event debug menu: (argument count with the command, arguments).
int32_t evnt_dbg_Exec(int32_t argc, const char* const* argv);
// The menu on the test FIFO ("evntsrv"): the same.
int32_t EVNT_DbgMenu(int32_t argc, const char* const* argv);
void evnt_dbg_Register();
// The last trace line the event manager built ("[EVNTSRV]..."); the lines go nowhere else.
const char* evnt_mgr_LastDbgLine();
// Dumps the routing tables on the console, one line an event code: flag 0 every entry, 1
// only the entries some module receives (the common menu's "dbginfo").
void EVNT_MGR_DumpRouteTable(int32_t flag);
