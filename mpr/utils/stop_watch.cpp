#include "mpr/utils/stop_watch.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>

#include "platform/posix/posix.h"

char StopWatch::timeString[50];
char StopWatch::speedString[50];

namespace {

int stamp(Int32* sec, Int32* usec) {
    timeval now{};
    int rc = posix::gettimeofday(&now);
    if (rc != 0) {
        *sec = -1;
        *usec = -1;
        return rc;
    }
    *sec = static_cast<Int32>(now.tv_sec);
    *usec = static_cast<Int32>(now.tv_usec);
    return 0;
}

bool valid(const MprUtil_StopWatchRecord* r) {
    return r != nullptr && r->startSec != -1 && r->startUsec != -1 && r->stopSec != -1 && r->stopUsec != -1;
}

// Writes "<label> <whole>.<fraction>" + unit, the fraction as three digits or "0".
void format(char* out, const char* label, UInt32 whole, UInt32 fraction, const char* unit) {
    char fractionText[4];
    if (fraction == 0) std::snprintf(fractionText, sizeof fractionText, "0");
    else std::snprintf(fractionText, sizeof fractionText, "%03u", fraction % 1000);
    std::snprintf(out, 50, "%.30s %u.%s%s", label, whole, fractionText, unit);
}

}  // namespace

int MprUtil_StopWatchStart(MprUtil_StopWatchRecord* record) {
    std::memset(record, 0, sizeof *record);
    std::memset(StopWatch::timeString, 0, sizeof StopWatch::timeString);
    int rc = stamp(&record->startSec, &record->startUsec);
    record->stopSec = record->startSec;
    record->stopUsec = record->startUsec;
    return rc;
}

void MprUtil_StopWatchStop(MprUtil_StopWatchRecord* record) { stamp(&record->stopSec, &record->stopUsec); }

UInt32 MprUtil_StopWatchElapsed(const MprUtil_StopWatchRecord* record, UInt32 unit) {
    if (!valid(record)) return 0xFFFFFFFFu;
    // In 32-bit unsigned arithmetic throughout: the seconds of a stamp taken after the
    // 32-bit time of day wraps are negative, and their difference to an earlier stamp
    // still counts forwards.
    UInt32 d = (static_cast<UInt32>(record->stopSec) - static_cast<UInt32>(record->startSec)) * 1000000u +
               static_cast<UInt32>(record->stopUsec) - static_cast<UInt32>(record->startUsec);
    if (unit == 0) return static_cast<UInt32>((UInt64{d} + 500000) / 1000000);
    if (unit == 1) return static_cast<UInt32>((UInt64{d} + 500) / 1000);
    return d;
}

UInt64 MprUtil_StopWatchSpeed(UInt64 bytes, const MprUtil_StopWatchRecord* record, UInt32 unit) {
    UInt32 t = MprUtil_StopWatchElapsed(record, 1);
    if (t == 0 || t == 0xFFFFFFFFu) return 0xFFFFFFFFu;
    UInt64 r = bytes * 8000 / t;
    if (unit == 1) return (r + 500) / 1000;
    if (unit == 2) return (r + 500000) / 1000000;
    return r;
}

const char* MprUtil_StopWatchTimeText(const char* label, const MprUtil_StopWatchRecord* record) {
    if (label == nullptr) label = "time :";
    UInt32 ms = MprUtil_StopWatchElapsed(record, 1);
    if (ms == 0xFFFFFFFFu) std::snprintf(StopWatch::timeString, sizeof StopWatch::timeString, "time : ????????");
    else format(StopWatch::timeString, label, ms / 1000, ms % 1000, "sec");
    return StopWatch::timeString;
}

const char* MprUtil_StopWatchSpeedText(const char* label, UInt64 bytes, const MprUtil_StopWatchRecord* record) {
    if (label == nullptr) label = "speed :";
    UInt64 kbps = MprUtil_StopWatchSpeed(bytes, record, 1);
    if (MprUtil_StopWatchElapsed(record, 1) == 0xFFFFFFFFu || MprUtil_StopWatchElapsed(record, 1) == 0) {
        std::snprintf(StopWatch::speedString, sizeof StopWatch::speedString, "speed : ????????");
    } else {
        // The integer part has at most 7 digits.
        format(StopWatch::speedString, label, static_cast<UInt32>((kbps / 1000) % 10000000), static_cast<UInt32>(kbps % 1000), "Mbps");
    }
    return StopWatch::speedString;
}
