#include "app/sys/sys_rtc.h"

#include "app/core/cmn.h"

uint32_t sys_tc_debug_boottime[15];

int32_t SYS_RTC_GetLocalOffset() { return 0; }
int32_t SYS_RTC_GetZoneOffset(uint8_t, int32_t*) { return 1; }
int32_t SYS_RTC_GetDateTime(SysRtcDateTime* out) { return out == nullptr ? 1 : 255; }
int32_t SYS_RTC_SetDateTime(const SysRtcDateTime*) { return 1; }
int32_t SYS_RTC_SetSysTime(const SysRtcDateTime*, uint8_t) { return 1; }
int32_t SYS_RTC_GetRtcAddXSec(SysRtcDateTime*, int32_t) { return 1; }
int32_t SYS_RTC_GetInitialRtc(SysRtcDateTime*) { return 1; }
uint8_t SYS_RTC_GetMode() { return SYS_RTC_MODE_UNKNOWN; }
int32_t SYS_RTC_Kick() { return 0; }
void SYS_RTC_WakeUp() {}
void tsk_sys_rtc() {
    CMN_SchedClockMark("tsk_sys_rtc");
    CMN_TaskServeIdle(17);
}
void sys_tc_map() {}
int32_t sys_tc_get(uint32_t* out) {
    if (out == nullptr) return -2;
    *out = 0;
    return -1;
}
uint32_t sys_tc_elapsed(uint32_t start) { return 0u - start; }
void sys_tc_boottime_clear() {}
void sys_tc_boottime_mark(int32_t) {}
