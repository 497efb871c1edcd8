#include "ifo/hdavc/CMN/hdavc_util.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/posix/posix.h"

bool hdAvcIfo_Param::s_commandErrorStop = false;

namespace {
Int64 hdavc_now_us() {
    timespec now{};
    if (posix::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return -1;
    return static_cast<Int64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
}  // namespace

void hdAvcIfo_Util::StartTime(StopWatch* watch) {
    watch->startUs = hdavc_now_us();
    watch->stopUs = watch->startUs;
}

void hdAvcIfo_Util::StopTime(StopWatch* watch) { watch->stopUs = hdavc_now_us(); }

const char* hdAvcIfo_Util::GetTimeString(const char* message, const StopWatch* watch) {
    static char text[64];
    char head[31];
    std::snprintf(head, sizeof head, "%s", message != nullptr ? message : "time :");
    if (watch->startUs < 0 || watch->stopUs < 0) {
        std::snprintf(text, sizeof text, "%s????????", head);
        return text;
    }
    Int64 elapsed = watch->stopUs - watch->startUs;
    std::snprintf(text, sizeof text, "%s%lld.%03lld sec", head, static_cast<long long>(elapsed / 1000000),
                  static_cast<long long>(elapsed / 1000 % 1000));
    return text;
}

void hdAvcIfo_Util::NumToDigits(UInt32 value, char* destination, UInt32 n) {
    if (destination == nullptr) return;
    for (UInt32 i = n; i > 0; --i) {
        destination[i - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

int hdAvcIfo_Util::StrICmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = *a >= 'a' && *a <= 'z' ? *a - 32 : *a;
        int cb = *b >= 'a' && *b <= 'z' ? *b - 32 : *b;
        if (ca != cb) return 1;
        if (ca == 0) return 0;
    }
}

UInt32 hdAvcIfo_Util::HexStrToInt(const char* text) {
    UInt32 value = 0;
    for (; text != nullptr && *text != 0; ++text) {
        char c = *text;
        UInt32 digit;
        if (c >= '0' && c <= '9') digit = static_cast<UInt32>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<UInt32>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<UInt32>(c - 'A' + 10);
        else break;
        value = value * 16 + digit;
    }
    return value;
}

UInt32 hdAvcIfo_Util::DecStrToInt(const char* text) {
    UInt32 value = 0;
    for (; text != nullptr && *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<UInt32>(*text - '0');
    return value;
}

void hdAvcIfo_Ver::SetProductName(const char* name) {
    if (name == nullptr) return;
    std::memset(m_productName, 0, sizeof m_productName);
    std::strncpy(m_productName, name, kProductNameLength);
}
