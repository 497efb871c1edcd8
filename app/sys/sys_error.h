// Error log task (task 2, no mailbox): waits on the system-error device "/dev/serr",
// supervises the companion processor's heartbeat counter, and on a fatal error copies the
// companion processor's log areas into "/boot/dsc/PIGALOG.BIN" (and resets the camera
// when so configured). The same copying writes the rotating capture log.
#pragma once

#include <cstdint>
#include <ctime>

// Configuration items, read once at task start.
constexpr uint32_t SYS_ERR_ITEM_FLAGS = 0x1110000;  // bit 0 supervision on, bit 1 reset after a fatal error
constexpr uint32_t SYS_ERR_ITEM_HEARTBEAT_LIMIT = 0x1110100;  // seconds; 0 = no heartbeat supervision
constexpr uint32_t SYS_ERR_ITEM_ARM_VALUE = 0x1110200;       // handed to "/dev/serr" every cycle

constexpr uint8_t SYS_ERR_FLAG_SUPERVISE = 0x01;
constexpr uint8_t SYS_ERR_FLAG_RESET = 0x02;

// Where the memory-map block keeps the heartbeat area's address and size; the counter is
// the 32-bit word at byte 4 of the area.
constexpr uint32_t SYS_ERR_HEARTBEAT_ADDR_WORD = 0x100002A8;
constexpr uint32_t SYS_ERR_HEARTBEAT_SIZE_WORD = 0x100002AC;
constexpr uint32_t SYS_ERR_HEARTBEAT_COUNTER = 4;

// Error codes with a meaning of their own.
constexpr uint32_t SYS_ERR_CODE_SOFTINT = 42;
constexpr uint32_t SYS_ERR_CODE_HOST_WDT = 165;
constexpr uint32_t SYS_ERR_CODE_FATAL = 243;

// Event-log records (id 150).
constexpr uint16_t SYS_ERR_BLOG_ID = 150;
constexpr uint32_t SYS_ERR_BLOG_FATAL = 0x94000001;
constexpr uint32_t SYS_ERR_BLOG_COMPANION = 0x94000002;  // code 42, or the heartbeat stood still

// A log area: the physical addresses of the words that hold the area's address and size
// (the size word always follows the address word), and the file it is appended to.
struct SysErrLogArea {
    uint32_t addr_word;
    uint32_t size_word;
    const char* directory;
    const char* name;
};
// The error log (15 rows into "PIGALOG.BIN") and the capture log (3 rotating files),
// each ended by a zero row.
extern const SysErrLogArea sys_err_ErrLogTable[16];
extern const SysErrLogArea sys_err_CaLogTable[4];

void tsk_sys_error();
// Writes the capture log into the next of "CALOG.BIN_0".."CALOG.BIN_2" and records the
// index in "CACUR.BIN"; called by the measure task.
void SYS_ERR_DumpCaLog();
// Deletes the file of every error-log row, then appends every row's area to it.
void sys_err_DumpAllLogs();
// Appends one area as {address, size (little-endian), bytes}. An area that cannot be
// mapped, or a file that cannot be opened, is skipped with its message.
void sys_err_DumpLog(const SysErrLogArea* row);
void sys_err_RemoveLog(const SysErrLogArea* row);
// Creates each prefix of the path in turn; 0, the error number, or -1 when out of memory.
int32_t sys_err_MakeDir(const char* path);
// directory + "/" + name, allocated with malloc (the caller frees it); null when out of memory.
char* sys_err_MakePath(const char* directory, const char* name);
// Seconds from t0 to t1, or 0 when the difference is negative or above 255 seconds (a
// cycle across a suspend does not count as a stalled heartbeat).
double sys_err_CycleSeconds(const timespec& t0, const timespec& t1);
