// Level gauge: the sensor settings a service host sets, the calibration sets and the task.
#include "app/sys/sys_level.h"

#include <atomic>
#include <cmath>
#include <numbers>

#include "app/core/cmn.h"
#include "app/sys/sys_tasks.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

constexpr uint8_t kHostSection = 0;
constexpr uint8_t kHostPage = 0x21;
constexpr uint16_t kAddrRange = 0x8400;
constexpr uint16_t kAddrPeriod = 0x8401;
constexpr uint16_t kAddrAverage = 0x8402;
constexpr uint16_t kAddrCalib = 0x8420;
constexpr unsigned long kSetRangeIoctl = 0xC0015403;
constexpr uint32_t kCalibSet1 = 0x130000;
constexpr uint32_t kCalibSet2 = 0x132000;
constexpr int16_t kYOffset = 2560;
constexpr int64_t kIdlePauseNs = 100 * 1000 * 1000;  // while no sampling period is set

// Written by the Varsel bridge task, read by the level-gauge task.
std::atomic<uint32_t> s_period_us{0};
std::atomic<uint8_t> s_average{0};
std::atomic<uint8_t> s_range{0};
std::atomic<int> s_accel_fd{-1};  // "/dev/accel"; nothing here opens it
std::atomic<int16_t> s_ave[3] = {0, 0, 0};  // s_stAccelAdjustAveData {x, y, z}

uint8_t range_code(uint8_t value) {
    switch (value) {
        case 1: return 8;
        case 2: return 9;
        case 3: return 10;
        case 5: return 12;
        default: return 11;
    }
}

uint32_t period_us(uint8_t value) {
    switch (value) {
        case 1: return 20000;
        case 2: return 40000;
        case 3: return 60000;
        case 4: return 80000;
        case 6: return 200000;
        default: return 100000;
    }
}

bool write_word(uint32_t high_item, uint32_t low_item, int32_t value) {
    bool ok = CMN_BkupWrite(high_item, static_cast<uint32_t>(value >> 8) & 0xFF) == 0;
    return CMN_BkupWrite(low_item, static_cast<uint32_t>(value) & 0xFF) == 0 && ok;
}

int16_t read_word(uint32_t low_item, uint32_t high_item) {
    auto low = static_cast<uint32_t>(CMN_BkupRead(low_item)) & 0xFF;
    auto high = static_cast<uint32_t>(CMN_BkupRead(high_item)) & 0xFF;
    return static_cast<int16_t>(low | (high << 8));
}

int32_t store_calibration(uint32_t base) {
    int32_t x = s_ave[0];
    int32_t y = s_ave[1];
    int32_t z = s_ave[2];
    bool ok = write_word(base + 0x0000, base + 0x0100, x);
    ok = write_word(base + 0x0200, base + 0x0300, y) && ok;
    ok = write_word(base + 0x0400, base + 0x0500, z) && ok;
    ok = write_word(base + 0x0600, base + 0x0700, x) && ok;
    ok = write_word(base + 0x0800, base + 0x0900, y - kYOffset) && ok;
    ok = write_word(base + 0x0A00, base + 0x0B00, z) && ok;
    int16_t r0 = read_word(base + 0x0C00, base + 0x0D00);
    int16_t r1 = read_word(base + 0x0E00, base + 0x0F00);
    int16_t r2 = read_word(base + 0x1000, base + 0x1100);
    double degrees = std::atan2(static_cast<double>(r1 - r2), static_cast<double>(r0)) * 180.0 / std::numbers::pi;
    auto millidegrees = static_cast<int32_t>(degrees * 1000.0);
    ok = write_word(base + 0x1200, base + 0x1300, millidegrees) && ok;
    return ok ? 0 : -1;
}

int32_t report_level_done(LevelDoneCallback callback) { return callback != nullptr ? callback(LEVEL_MODULE) : 0; }

}  // namespace

void LEVEL_SetRange(uint8_t code) {
    s_range = code;
    int fd = s_accel_fd;
    if (fd < 0) return;
    uint8_t argument = code;
    if (posix::ioctl(fd, kSetRangeIoctl, &argument) < 0) {
        posix::close(fd);
        s_accel_fd = -1;
    }
}

int32_t LEVEL_VarselSet(uint8_t sect, uint8_t page, uint16_t addr, uint32_t, uint8_t data, uint8_t*) {
    if (sect != kHostSection || page != kHostPage) return 0;
    if (addr == kAddrRange) LEVEL_SetRange(range_code(data));
    else if (addr == kAddrPeriod) s_period_us = period_us(data);
    else if (addr == kAddrAverage) s_average = data == 0 ? 1 : data;
    return 0;
}

int32_t LEVEL_VarselCalib(uint8_t sect, uint8_t page, uint16_t addr, uint32_t, uint8_t data, uint8_t*) {
    if (sect != kHostSection || page != kHostPage || addr != kAddrCalib) return 0;
    if (data == 1) return LEVEL_StoreCalib1();
    if (data == 2) return LEVEL_StoreCalib2();
    return 0;
}

int32_t LEVEL_StoreCalib1() { return store_calibration(kCalibSet1); }
int32_t LEVEL_StoreCalib2() { return store_calibration(kCalibSet2); }

int32_t LEVEL_ReqPreOff(LevelDoneCallback callback) { return report_level_done(callback); }
int32_t LEVEL_ReqPreOffCancel(LevelDoneCallback callback) { return report_level_done(callback); }
int32_t LEVEL_ReqOff(LevelDoneCallback callback) { return report_level_done(callback); }
int32_t LEVEL_ReqResume(LevelDoneCallback callback) { return report_level_done(callback); }

LevelSettings LEVEL_GetSettings() { return LevelSettings{s_period_us, s_average, s_range}; }

void LEVEL_SetAverage(int16_t x, int16_t y, int16_t z) {
    s_ave[0] = x;
    s_ave[1] = y;
    s_ave[2] = z;
}

void LEVEL_ResetSettings() {
    s_period_us = 0;
    s_average = 0;
    s_range = 0;
    LEVEL_SetAverage(0, 0, 0);
}

void tsk_level() {
    CMN_SchedClockMark("tsk_level");
    for (;;) {
        uint32_t period = s_period_us;
        sys::sleep_ns(period == 0 ? kIdlePauseNs : static_cast<int64_t>(period) * 1000);
    }
}
