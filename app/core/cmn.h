// Common task library: mailboxes, lock semaphores, sleeps, backup-store wrappers, the
// task registry and names, configuration areas, binary logs and scheduler-clock marks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "app/core/cmn_conf_map.h"
#include "platform/sys/sys.h"

// ---- mailboxes -------------------------------------------------------------------------------

constexpr int32_t CMN_MBF_SLOT_FIRST = 1;
constexpr int32_t CMN_MBF_SLOT_LAST = 20;
constexpr int32_t CMN_MBF_SHORT_FIRST = 60;   // short-message mailboxes 60..63
constexpr int32_t CMN_MBF_SHORT_LAST = 63;
constexpr int32_t CMN_MBF_SHORT_SIZE = 24;    // bytes a short message carries
constexpr int32_t CMN_MBF_SYS_SEND = 18;      // the send task's relay mailbox
constexpr int32_t CMN_MBF_VARSEL_TO_CAMERA = 61;
constexpr int32_t CMN_MBF_VARSEL_TO_HOST = 60;
constexpr int32_t CMN_RELAY_DATA_MAX = 244;   // data bytes a relay message carries
constexpr int32_t CMN_RELAY_MSG_SIZE = 252;

constexpr uint32_t CMN_OSAL_SHORT_QUEUE = 0x100;  // OR mailbox id
constexpr uint32_t CMN_OSAL_SLOT_QUEUE = 0x8100;  // OR mailbox id
constexpr uint32_t CMN_OSAL_LOCK_SEM = 0x8100;    // OR lock semaphore id
constexpr int32_t CMN_OSAL_DESC_SIZE = 24;

// Slot descriptor posted on a slot mailbox's queue. The data pointer is a host pointer;
// the record never leaves the process.
struct CmnMbfDescriptor {
    void* data;
    uint32_t length;
    uint32_t sem_no;  // low 16 bits significant
};
static_assert(sizeof(CmnMbfDescriptor) <= CMN_OSAL_DESC_SIZE, "descriptor fits its OS message");

// Row of the mailbox slot table.
struct CmnMbfSlotRow {
    int32_t mbfid;
    int32_t slot_count;
    int32_t slot_size;
    // Round-robin hint, read and written by every sender without a lock: the slot's own
    // semaphore decides who gets a slot, the hint only where a sender starts looking.
    std::atomic<int32_t> next_slot;
    const char* count_name;     // "NUM_MBF_MSG_..."
    uint8_t* slots;             // slot_count * slot_size bytes
};

struct CmnMbfStatus {
    uint32_t msg_count;
    uint32_t wait_count;
};

int32_t CMN_SndMbfTmo(int32_t mbfid, const void* data, int32_t length, int32_t tmo);
int32_t CMN_SndMbf(int32_t mbfid, const void* data, int32_t length);
int32_t CMN_PSndMbf(int32_t mbfid, const void* data, int32_t length);
// Like CMN_SndMbf, but gives -1 at once instead of waiting when no slot of the mailbox is
// free: for senders that must never block (timer callbacks, notification entries). A
// message to the caller's own mailbox is relayed as CMN_SndMbf does.
int32_t CMN_SndMbfNoWait(int32_t mbfid, const void* data, int32_t length);
int32_t CMN_RcvMbfTmo(int32_t mbfid, void* buffer, int32_t tmo);
int32_t CMN_RcvMbf(int32_t mbfid, void* buffer);
int32_t CMN_RefMbf(int32_t mbfid, CmnMbfStatus* status);

int32_t CMN_WaiSem(int32_t id);
// Takes lock semaphore id only when it is free now: 0 taken, -1 not.
int32_t CMN_PolSem(int32_t id);
int32_t CMN_SigSem(int32_t id);
int32_t CMN_DlyTsk(int32_t milliseconds);

// The slot table (20 rows) and a row by mailbox id (null when none).
int32_t CMN_MbfSlotRowCount();
CmnMbfSlotRow* CMN_MbfSlotRowAt(int32_t index);
CmnMbfSlotRow* CMN_MbfSlotRow(int32_t mbfid);
uint32_t CMN_MbfSlotSemNo(int32_t mbfid, int32_t slot);

// Creates the OS queues and semaphores of the mailbox numbering, as the OS abstraction
// layer's configuration would: before task 0 runs. Idempotent.
void CMN_CreateOsalObjects();

// ---- backup store ------------------------------------------------------------------------------

int32_t CMN_BkupRead(uint32_t id);
int32_t CMN_BkupMread(uint32_t id, void* buffer, uint32_t size);
int32_t CMN_BkupWrite(uint32_t id, uint32_t value);

// ---- task registry and names -------------------------------------------------------------------

constexpr int32_t CMN_THREAD_TABLE_SIZE = 44;
extern sys::ThreadHandle cmn_threadidtbl[CMN_THREAD_TABLE_SIZE];

// A row of the task table. The table itself, the one place that names every task's entry, is
// the program start's (app/core/start); the runtime reads it through the upcalls below.
using CmnTaskEntry = void (*)();

struct CmnTaskRow {
    CmnTaskEntry entry;
    int32_t priority;  // SCHED_FIFO priority before clamping to 1..99
    int32_t mbfid;     // 0: no mailbox of its own in this table
};

constexpr int32_t CMN_TASK_NUM = 26;

// The row of task `index` in the installed task table; null for an index out of range or
// before a table is installed.
const CmnTaskRow* CMN_TaskRow(int32_t index);

void CMN_SetTid(sys::ThreadHandle handle, int32_t index);
uint8_t CMN_GetTid();
const char* CMN_GetTidName(int32_t index);
const char* CMN_GetMbfName(int32_t mbfid);

// ---- calls into the modules above the runtime -------------------------------------------------

// The runtime sits below every task's module, so what it needs of them is handed to it: the
// program start installs the whole set before task 0 runs, a test installs what it uses. A
// null member is a service that is not there.
struct CmnUpcalls {
    const CmnTaskRow* task_table;  // CMN_TASK_NUM rows: each task's own mailbox
    // The send task's relay, for a message a task sends to its own mailbox (tsk_sys_send).
    int32_t (*relay)(int32_t mbfid, const void* data, int32_t length);
    // The system's error-report hook, to which the application's log lines hand their records.
    int32_t (*err_report)(int32_t module, int32_t level, int32_t klass, int32_t code);
    // The Varsel command handler the service bridge task runs for the service host's requests.
    void (*varsel_command)(uint8_t sect, uint8_t page, uint16_t addr, uint32_t category_id, uint32_t offset,
                           uint32_t size, uint8_t data);
};

void CMN_SetUpcalls(const CmnUpcalls& upcalls);
const CmnUpcalls& CMN_Upcalls();

// ---- system queries ----------------------------------------------------------------------------

int32_t CMN_GetOperatingMode();  // 0 NORMAL, 1 CIPA, 2 UL
bool CMN_IsModelVariantA();
bool CMN_IsModelVariantB();
bool CMN_IsModelVariantC();

// Hooks of the file services; they do nothing here.
int32_t CMN_CreSemHook(int32_t id, int32_t initial);
int32_t CMN_EnterHook(uint16_t code);
int32_t CMN_LeaveHook(uint16_t code);
int32_t CMN_ErrReportHook(int32_t function, const char* file, int32_t line);

// ---- configuration areas -------------------------------------------------------------------------

// The area ids and the memory-map block's words of each (cmn_conf_map.h).

// An area as mapped in this process.
struct CmnCnfData {
    int32_t id;
    uint8_t* logical;
    uint32_t physical;
    uint32_t size;
};
extern CmnCnfData cmn_cnfdatatable[CNF_ID_NUM];

// Length of the mapping that covers an area: one page below 4,096 bytes, else
// (size / 4,096 + 1) pages, and at least up to the area's end.
uint32_t CMN_ConfMapLength(uint32_t start, uint32_t size);
// Reads one word of the memory-map block (physical address) through a read-only page of
// "/dev/mem"; false when it cannot be mapped.
bool CMN_ReadMemMapWord(uint32_t phys, uint32_t* out);
void CMN_Setconf_Param();
void CMN_GetConfData(int32_t id, CmnCnfData* out);
uintptr_t CMN_GetLogicalAddr(int32_t id, uint32_t physical, const char* caller);
uint32_t CMN_GetPhysicalAddr(int32_t id, uintptr_t logical, const char* caller);
int32_t CMN_GetConfIdByLogical(uintptr_t logical);
int32_t CMN_GetConfIdByPhysical(uint32_t physical);
const char* CMN_GetConfIdName(int32_t id);
// Both ends of [logical, logical + length) inside the mapped area; the check that every
// reader of a companion-supplied address makes before touching it.
bool CMN_ConfRangeValid(int32_t id, uintptr_t logical, size_t length);

// Varsel RAM windows (three 256-byte windows of CNF_HOST_VARSEL_RAM).
extern uint32_t pRam_VarselAddr_P_0;
extern uint32_t pRam_VarselAddr_P_1;
extern uint32_t pRam_VarselAddr_P_2;
extern uint8_t* pRam_VarselAddr_L_0;
extern uint8_t* pRam_VarselAddr_L_1;
extern uint8_t* pRam_VarselAddr_L_2;

// ---- binary logs -----------------------------------------------------------------------------------

constexpr int32_t CMN_BLOG_APP = 0;
constexpr int32_t CMN_BLOG_EVENT = 1;
constexpr int32_t CMN_BLOG_STG = 2;
constexpr int32_t CMN_BLOG_IPCM = 3;
constexpr int32_t CMN_BLOG_APP2 = 4;
constexpr int32_t CMN_BLOG_SRV = 5;
constexpr int32_t CMN_BLOG_FSRV = 6;
constexpr int32_t CMN_BLOG_KEY = 7;
constexpr int32_t CMN_BLOG_ALLSTG = 8;

struct CmnBlogEventParamArg {
    uint16_t id;
    uint16_t reserved;
    uint32_t code;
    uint16_t param;
    uint8_t data[7];
};

struct CmnBlogEventDataArg {
    uint16_t id;
    uint16_t reserved;
    uint32_t code;
    uint8_t data[9];
};

const char* CMN_BlogDeviceName(int32_t kind);  // null for kinds above 8
void CMN_BlogWrite(int32_t kind, int32_t length, const void* record);
void CMN_BlogApp(uint8_t app_type, uint16_t state_id);
void CMN_BlogEventParam(const CmnBlogEventParamArg* arg);
void CMN_BlogEventParamArgs(uint16_t id, uint32_t code, uint16_t param, const uint8_t data[7]);
void CMN_BlogEventData(const CmnBlogEventDataArg* arg);
void CMN_BlogEventDataArgs(uint16_t id, uint32_t code, const uint8_t data[7]);
void CMN_BlogStg(uint32_t setting_id, uint8_t old_value, uint8_t new_value, uint8_t slot);
void CMN_BlogKey(uint16_t scan_index, uint16_t value);

// ---- scheduler-clock marks ---------------------------------------------------------------------------

void CMN_SchedClockOpen();
void CMN_SchedClockMark(const char* text);
