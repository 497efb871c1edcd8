#include "mpr/codec/clock_lib.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/time.h>

#include <ctime>

#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace {

struct {
    UInt8 fieldRateFlag = 0;
    UInt32 ticksPerField = 3003;
    int fd = -1;
    UInt8* page = nullptr;
} s_logTime;

UInt32 read_ticks() { return hw::rd32(s_logTime.page + ClockLib::kTickOffset) & 0xFFFF; }
UInt32 read_fields() { return hw::rd32(s_logTime.page + ClockLib::kFieldOffset) & 0xFFFFFF; }

}  // namespace

int ClockLib::OpenLogTime(int fiftyFields) {
    if (fiftyFields != 0) {
        s_logTime.ticksPerField = 3600;
        s_logTime.fieldRateFlag = 1;
    }
    if (s_logTime.fd >= 0) return 1;
    int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (fd < 0) return 0;
    void* page = posix::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, kCounterPagePhys);
    if (page == MAP_FAILED || page == nullptr) {
        posix::close(fd);
        return 0;
    }
    s_logTime.fd = fd;
    s_logTime.page = static_cast<UInt8*>(page);
    return 1;
}

int ClockLib::GetRawCounter(UInt32* upper, UInt32* lower) {
    if (s_logTime.page == nullptr) {
        *upper = 0;
        *lower = 0;
        return 0;
    }
    UInt32 ticks = read_ticks();
    UInt32 fields = read_fields();
    UInt32 again = read_ticks();
    if (again < ticks) {
        ticks = again;
        fields = read_fields();
    }
    *upper = ticks;
    *lower = fields;
    return 0;
}

int ClockLib::GetLogTimeInfo(LogTimeInfo* out) {
    out->fieldRateFlag = s_logTime.fieldRateFlag;
    out->ticksPerField = s_logTime.ticksPerField;
    out->frequency = kFrequency;
    return 0;
}

int ClockLib::GetTimeOfDay(UInt32* hour, UInt32* minute, UInt32* second, UInt32* millisecond) {
    timeval now{};
    posix::gettimeofday(&now);
    time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    *hour = static_cast<UInt32>(local.tm_hour);
    *minute = static_cast<UInt32>(local.tm_min);
    *second = static_cast<UInt32>(local.tm_sec);
    *millisecond = static_cast<UInt32>(now.tv_usec / 1000);
    return 0;
}

UInt32 ClockLib::s_timeDifference = 0;
bool ClockLib::s_summerTime = false;

int ClockLib::SetTimeZone(UInt32 timeDifference, bool summerTime) {
    s_timeDifference = timeDifference;
    s_summerTime = summerTime;
    return 0;
}
