#include "app/sys/sys_rtc.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/time.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/core/cmn.h"
#include "app/stg/stg_defs.h"
#include "app/sys/sys_upcalls.h"
#include "platform/bytes/byte_order.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "platform/prfile/prfile.h"
#include "platform/sys/sys.h"

uint32_t sys_tc_debug_boottime[SYS_TC_BOOTTIME_NUM];
std::atomic<uint8_t> rtc_cond_waitflag{0};
std::atomic<uint8_t> rtc_onceflag{0};

namespace {

constexpr int32_t kRtcMbf = 17;
constexpr int32_t kKickSize = 8;

constexpr uint8_t kOk = 0;
constexpr uint8_t kRefused = 1;
constexpr uint8_t kFailed = 255;

constexpr int32_t kYearBase = 2000;
constexpr int32_t kSetYearFirst = 2009;  // the years a user may set
constexpr int32_t kSetYearLast = 2037;
constexpr uint8_t kSummerTimeOn = 16;
constexpr int32_t kSummerTimeSeconds = 3600;

// Stored base date: year - 2000, month, day, hour, minute, second.
constexpr uint32_t kBaseDateItems[6] = {0x1108A00, 0x1108B00, 0x1108C00, 0x1108D00, 0x1108E00, 0x1108F00};

struct ZoneRow {
    uint8_t code;
    int32_t offset;  // seconds east of UTC
};

// Codes 1..25: 0 to +12 h in half hours; codes 128..150: -0.5 to -11.5 h.
constexpr std::array<ZoneRow, 48> make_zone_table() {
    std::array<ZoneRow, 48> rows{};
    size_t n = 0;
    for (int32_t code = 1; code <= 25; ++code) rows[n++] = {static_cast<uint8_t>(code), (code - 1) * 1800};
    for (int32_t code = 128; code <= 150; ++code) rows[n++] = {static_cast<uint8_t>(code), -(code - 127) * 1800};
    return rows;
}
constexpr std::array<ZoneRow, 48> kZoneTable = make_zone_table();

std::atomic<uint8_t> s_mode{SYS_RTC_MODE_UNKNOWN};

// Local time limits, seconds as if UTC. The clock task computes them at its start; the
// date functions compute them on first use when they run before it.
std::atomic<int64_t> gMaxTime{0};
std::atomic<int64_t> gMinTime{0};
std::atomic<bool> s_limits_ready{false};

sys::Mutex rtc_mut;
sys::CondVar rtc_cond;

// The hardware timer page (channel 3 counter), mapped through /dev/mem.
constexpr uint32_t kTimerPagePhys = 0x7A000000;
constexpr size_t kTimerPageLength = 296;
constexpr uint32_t kTimerControl = 0x60;
constexpr uint32_t kTimerControlRun = 0x1000;
constexpr uint32_t kTimerCh3Counter = 0x6C;
std::atomic<volatile uint8_t*> pCH3LogicalAddrBase{nullptr};
std::atomic<volatile uint8_t*> pCH3LogicalAddr{nullptr};

// Boot-time marks in the Varsel RAM area: third 256-byte block, from byte 180.
constexpr uint32_t kBootMarkOffset = 512 + 180;

struct Fields {
    int32_t year;  // full year
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
};

Fields fields_of(const SysRtcDateTime& r, int32_t year_offset) {
    return {r.year + year_offset, r.month, r.day, r.hour, r.minute, r.second};
}

// Month 0 is refused too: it would silently become December of the year before.
bool fields_valid(const Fields& f, int32_t first_year, int32_t last_year) {
    return f.year >= first_year && f.year <= last_year && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
           f.day <= 31 && f.hour <= 23 && f.minute <= 59 && f.second <= 60;
}

// Seconds since 1970 of the fields read as UTC (independent of the host's time zone).
bool to_seconds(const Fields& f, int64_t* out) {
    tm t{};
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month - 1;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    errno = 0;
    time_t seconds = ::timegm(&t);
    if (seconds == static_cast<time_t>(-1) && errno != 0) return false;
    *out = static_cast<int64_t>(seconds);
    return true;
}

bool to_fields(int64_t seconds, Fields* out) {
    time_t t = static_cast<time_t>(seconds);
    tm parts{};
    if (::gmtime_r(&t, &parts) == nullptr) return false;
    *out = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
    return true;
}

bool fill_record(const Fields& f, uint8_t mode, SysRtcDateTime* out) {
    if (f.year < 0 || f.year > 0xFFFF) return false;
    out->year = static_cast<uint16_t>(f.year);
    out->month = static_cast<uint8_t>(f.month);
    out->day = static_cast<uint8_t>(f.day);
    out->hour = static_cast<uint8_t>(f.hour);
    out->minute = static_cast<uint8_t>(f.minute);
    out->second = static_cast<uint8_t>(f.second);
    out->set_state = mode;
    return true;
}

bool to_record(int64_t seconds, uint8_t mode, SysRtcDateTime* out) {
    Fields f{};
    return to_fields(seconds, &f) && fill_record(f, mode, out);
}

// The stored base date with a full year; false when the backup store cannot give it.
bool read_base_date(Fields* out) {
    int32_t v[6];
    for (int32_t i = 0; i < 6; ++i) {
        v[i] = CMN_BkupRead(kBaseDateItems[i]);
        if (v[i] < 0 || v[i] > 0xFF) return false;
    }
    *out = {v[0] + kYearBase, v[1], v[2], v[3], v[4], v[5]};
    return true;
}

int64_t max_time_value() {
    int64_t seconds = 0;
    to_seconds({2037, 12, 31, 23, 59, 59}, &seconds);
    return seconds;
}

bool compute_limits() {
    gMaxTime = max_time_value();
    Fields base{};
    int64_t min_time = 0;
    if (!read_base_date(&base) || !to_seconds(base, &min_time)) return false;
    gMinTime = min_time;
    s_limits_ready = true;
    return true;
}

// The roll-over moment on the system clock: the last local date less the local offset, in
// wall-clock nanoseconds.
int64_t rollover_deadline_ns() {
    int64_t limit = gMaxTime;
    if (limit < 0) limit = max_time_value();
    return (limit - SYS_RTC_GetLocalOffset()) * sys::kNsPerSec;
}

bool set_system_clock(int64_t seconds) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    return posix::settimeofday(&tv) == 0;
}

// The Varsel RAM bytes of the boot-time marks, or null while the area is not mapped.
uint8_t* boot_mark_area() {
    CmnCnfData area{};
    CMN_GetConfData(CNF_HOST_VARSEL_RAM, &area);
    if (area.logical == nullptr) return nullptr;
    uint8_t* marks = area.logical + kBootMarkOffset;
    if (!CMN_ConfRangeValid(CNF_HOST_VARSEL_RAM, reinterpret_cast<uintptr_t>(marks), 4 * SYS_TC_BOOTTIME_NUM)) {
        return nullptr;
    }
    return marks;
}

}  // namespace

// ---- offsets ---------------------------------------------------------------------------------

int32_t SYS_RTC_GetZoneOffset(uint8_t code, int32_t* out_seconds) {
    for (const ZoneRow& row : kZoneTable) {
        if (row.code == code) {
            if (out_seconds != nullptr) *out_seconds = row.offset;
            return kOk;
        }
    }
    return kRefused;
}

int32_t SYS_RTC_GetLocalOffset() {
    uint8_t zone = 0;
    uint8_t summer = 0;
    int32_t offset = 0;
    if (SYS_GetSetting(STG_PARAM_ID_TIMEZONE, &zone) != STG_OK || SYS_RTC_GetZoneOffset(zone, &offset) != kOk) {
        offset = 0;
    }
    if (SYS_GetSetting(STG_PARAM_ID_SUMMERTIME, &summer) == STG_OK && summer == kSummerTimeOn) {
        offset += kSummerTimeSeconds;
    }
    return offset;
}

// ---- date and time ------------------------------------------------------------------------------

int32_t SYS_RTC_GetDateTime(SysRtcDateTime* out) {
    if (out == nullptr) return kRefused;
    uint8_t mode = s_mode;
    if (mode == SYS_RTC_MODE_UNSET) {
        Fields base{};
        int64_t seconds = 0;
        if (!read_base_date(&base) || !to_seconds(base, &seconds) || !to_record(seconds, mode, out)) return kFailed;
        return kOk;
    }
    if (!s_limits_ready && !compute_limits()) return kFailed;
    timeval now{};
    if (posix::gettimeofday(&now) != 0) return kFailed;
    int64_t local = static_cast<int64_t>(now.tv_sec) + SYS_RTC_GetLocalOffset();
    int64_t max_time = gMaxTime;
    int64_t min_time = gMinTime;
    if (local > max_time) {
        local = local - max_time + min_time;
    } else if (local < min_time) {
        local = max_time + local - min_time;
    }
    SysRtcDateTime result{};
    if (!to_record(local, mode, &result)) return kFailed;
    *out = result;
    return kOk;
}

int32_t SYS_RTC_GetFsysDate(PF_SYS_TIME* out) {
    if (out == nullptr) return kRefused;
    SysRtcDateTime now{};
    int32_t rc = SYS_RTC_GetDateTime(&now);
    if (rc != kOk) return rc;
    *out = PF_SYS_TIME{now.year, now.month, now.day, now.hour, now.minute, now.second, 0};
    return kOk;
}

int32_t SYS_RTC_SetDateTime(const SysRtcDateTime* in) {
    if (in == nullptr) return kRefused;
    Fields local = fields_of(*in, 0);
    if (!fields_valid(local, kSetYearFirst, kSetYearLast)) return kRefused;
    int64_t seconds = 0;
    if (!to_seconds(local, &seconds)) return kFailed;
    int64_t utc = seconds - SYS_RTC_GetLocalOffset();
    int32_t result = set_system_clock(utc) ? kOk : kFailed;

    Fields sent{};
    if (!to_fields(utc, &sent)) return kFailed;
    uint8_t record[10] = {0, 0, 0, 0,
                          static_cast<uint8_t>(sent.year - kYearBase), static_cast<uint8_t>(sent.month),
                          static_cast<uint8_t>(sent.day), static_cast<uint8_t>(sent.hour),
                          static_cast<uint8_t>(sent.minute), static_cast<uint8_t>(sent.second)};
    const SysCompanionOps companion = SYS_CompanionOps();
    if (companion.set_time == nullptr || companion.set_time(record, sizeof record) != 0) return kFailed;

    if (s_mode != SYS_RTC_MODE_SET) {
        SYS_RTC_Kick();
        s_mode = SYS_RTC_MODE_SET;
    }
    return result;
}

int32_t SYS_RTC_SetSysTime(const SysRtcDateTime* in, uint8_t mode) {
    if (in == nullptr) return kRefused;
    Fields given = fields_of(*in, kYearBase);
    Fields wanted = given;
    if (mode == SYS_RTC_MODE_UNSET && !read_base_date(&wanted)) return kRefused;
    int64_t seconds = 0;
    if (!to_seconds(wanted, &seconds)) return kRefused;
    bool set = set_system_clock(seconds);
    // Only "set" (0) and "not set" (1) are clock modes; anything else counts as not set.
    bool valid = fields_valid(given, kSetYearFirst, kSetYearLast);
    s_mode = valid && mode == SYS_RTC_MODE_SET ? SYS_RTC_MODE_SET : SYS_RTC_MODE_UNSET;
    return set ? kOk : kFailed;
}

int32_t SYS_RTC_GetRtcAddXSec(SysRtcDateTime* record, int32_t seconds) {
    if (record == nullptr) return kRefused;
    int64_t base = 0;
    if (!to_seconds(fields_of(*record, 0), &base)) return kFailed;
    int64_t moved = base + seconds;
    SysRtcDateTime result{};
    if (moved < 0 || !to_record(moved, s_mode, &result)) return kFailed;
    *record = result;
    return kOk;
}

int32_t SYS_RTC_GetInitialRtc(SysRtcDateTime* out) {
    if (out == nullptr) return kRefused;
    Fields base{};
    if (!read_base_date(&base) || !fill_record(base, s_mode, out)) return kFailed;
    return kOk;
}

uint8_t SYS_RTC_GetMode() { return s_mode; }

int32_t SYS_RTC_Kick() {
    uint8_t message[kKickSize] = {};
    return CMN_SndMbf(kRtcMbf, message, sizeof message);
}

void SYS_RTC_WakeUp() {
    rtc_mut.lock();
    rtc_cond.broadcast();
    rtc_mut.unlock();
}

// ---- clock task -------------------------------------------------------------------------------

void tsk_sys_rtc() {
    rtc_onceflag = 1;
    rtc_cond_waitflag = 0;
    CMN_SchedClockMark("tsk_sys_rtc");
    compute_limits();

    uint8_t message[kKickSize];
    for (;;) {
        if (CMN_RcvMbf(kRtcMbf, message) < 0) {
            CMN_DlyTsk(10);  // a broken mailbox must not turn this task into a busy loop
            continue;
        }
        int64_t deadline_ns = rollover_deadline_ns();

        rtc_mut.lock();
        bool timed_out = false;
        if (rtc_cond_waitflag == 0) {
            rtc_cond_waitflag = 1;
            timed_out = !rtc_cond.wait_until_realtime(rtc_mut, deadline_ns);
            rtc_cond_waitflag = 0;
        }
        if (timed_out) {
            // 2037-12-31 23:59:59 local reached: back to the base date, companion included.
            Fields base{};
            SysRtcDateTime record{};
            if (read_base_date(&base) && fill_record(base, SYS_RTC_MODE_SET, &record)) SYS_RTC_SetDateTime(&record);
        }
        rtc_mut.unlock();
        // The next pass computes a fresh deadline. Should the wind-back have failed, that
        // deadline is already past: the task then waits for a kick from outside rather
        // than spinning on it.
        timeval now{};
        bool deadline_ahead = posix::gettimeofday(&now) == 0 &&
                              rollover_deadline_ns() > int64_t(now.tv_sec) * sys::kNsPerSec + int64_t(now.tv_usec) * 1000;
        if (!timed_out || deadline_ahead) SYS_RTC_Kick();
    }
}

// ---- hardware timer counter ------------------------------------------------------------------------

void sys_tc_map() {
    int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (fd < 0) return;
    void* mapped = posix::mmap(nullptr, kTimerPageLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, kTimerPagePhys);
    posix::close(fd);
    if (mapped == MAP_FAILED || mapped == nullptr) return;
    auto* base = static_cast<volatile uint8_t*>(mapped);
    pCH3LogicalAddr = base + kTimerCh3Counter;
    pCH3LogicalAddrBase = base;
}

int32_t sys_tc_get(uint32_t* out) {
    if (out == nullptr) return -2;
    volatile uint8_t* base = pCH3LogicalAddrBase;
    volatile uint8_t* counter = pCH3LogicalAddr;
    if (base == nullptr || counter == nullptr || (hw::rd32(base + kTimerControl) & kTimerControlRun) == 0) {
        *out = 0;
        return -1;
    }
    *out = hw::rd32(counter);
    return 0;
}

uint32_t sys_tc_elapsed(uint32_t start) {
    uint32_t now = 0;
    sys_tc_get(&now);
    return now - start;
}

void sys_tc_boottime_clear() {
    std::memset(sys_tc_debug_boottime, 0, sizeof sys_tc_debug_boottime);
    if (uint8_t* marks = boot_mark_area()) std::memset(marks, 0, 4 * SYS_TC_BOOTTIME_NUM);
}

void sys_tc_boottime_mark(int32_t mark) {
    if (mark < 0 || mark >= SYS_TC_BOOTTIME_NUM || sys_tc_debug_boottime[mark] != 0) return;
    uint32_t value = 0;
    sys_tc_get(&value);
    sys_tc_debug_boottime[mark] = value;
    if (uint8_t* marks = boot_mark_area()) ByteOrder_WriteBE32(marks + 4 * mark, value);
}
