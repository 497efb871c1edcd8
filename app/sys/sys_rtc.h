// The camera's clock (local time = UTC + time zone + summer time), the clock task, and the
// free-running hardware timer counter.
#pragma once

#include <atomic>
#include <cstdint>

struct PF_SYS_TIME;

// Date and time record, 8 bytes; year a full year (2010), or counted from 2000 (10) in
// the companion processor's clock record.
#pragma pack(push, 1)
struct SysRtcDateTime {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t set_state;  // clock mode: 0 set and running, 1 not set (base date shown)
};
#pragma pack(pop)
static_assert(sizeof(SysRtcDateTime) == 8, "date-time record layout");

constexpr uint8_t SYS_RTC_MODE_SET = 0;
constexpr uint8_t SYS_RTC_MODE_UNSET = 1;
constexpr uint8_t SYS_RTC_MODE_UNKNOWN = 255;

int32_t SYS_RTC_GetLocalOffset();
int32_t SYS_RTC_GetZoneOffset(uint8_t code, int32_t* out_seconds);
int32_t SYS_RTC_GetDateTime(SysRtcDateTime* out);
// The clock as the file system's date source (Fsys_SetDateSource, which the program start
// calls): SYS_RTC_GetDateTime's date and time in the file-system kit's clock record; 0, or
// its failure.
int32_t SYS_RTC_GetFsysDate(PF_SYS_TIME* out);
int32_t SYS_RTC_SetDateTime(const SysRtcDateTime* in);
int32_t SYS_RTC_SetSysTime(const SysRtcDateTime* in, uint8_t mode);
int32_t SYS_RTC_GetRtcAddXSec(SysRtcDateTime* record, int32_t seconds);
int32_t SYS_RTC_GetInitialRtc(SysRtcDateTime* out);
uint8_t SYS_RTC_GetMode();
int32_t SYS_RTC_Kick();
void SYS_RTC_WakeUp();

void tsk_sys_rtc();
// 1 while the clock task waits for its roll-over deadline.
extern std::atomic<uint8_t> rtc_cond_waitflag;
// Set when the clock task starts; the application clears it with the first kick.
extern std::atomic<uint8_t> rtc_onceflag;

// Hardware timer counter (channel 3 of the timer page at physical 0x7A000000), counting
// microseconds. sys_tc_get: 0, -1 with 0 when the counter does not run, -2 for null.
void sys_tc_map();
int32_t sys_tc_get(uint32_t* out);
uint32_t sys_tc_elapsed(uint32_t start);
void sys_tc_boottime_clear();
void sys_tc_boottime_mark(int32_t mark);
constexpr int32_t SYS_TC_BOOTTIME_NUM = 15;
// Counter value at which each boot-time mark was first reached (0: not yet).
extern uint32_t sys_tc_debug_boottime[SYS_TC_BOOTTIME_NUM];
