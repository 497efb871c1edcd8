// The value drawers of the playback, recording and setting screens.
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rtc.h"
#include "app/ui/draw_osd.h"
#include "app/ui/draw_osd_internal.h"

namespace {

constexpr int32_t kSettingsSem = 20;  // the settings store's lock
constexpr int32_t kDateFormat = 163;

char s_area_text[256];

}  // namespace

uint32_t DRAW_OSD_ShutterPosition(uint16_t denominator, uint16_t tenths) {
    static const uint16_t kSeconds[] = {300, 250, 200, 150, 130, 100, 80, 60, 50, 40, 32, 25, 20, 16, 13, 10, 8, 6, 5, 4};
    static const uint16_t kFractions[] = {3,   4,   5,   6,    8,    10,   13,   15,   20,   25,   30,
                                          40,  50,  60,  80,   100,  125,  160,  200,  250,  320,  400,
                                          500, 640, 800, 1000, 1250, 1600, 2000, 2500, 3200, 4000};
    if (denominator == 1) {
        for (uint32_t i = 0; i < sizeof kSeconds / sizeof kSeconds[0]; ++i)
            if (kSeconds[i] == tenths) return i + 1;
        return 0;
    }
    for (uint32_t i = 0; i < sizeof kFractions / sizeof kFractions[0]; ++i)
        if (kFractions[i] == denominator) return i + 21;
    return 0;
}

uint32_t DRAW_OSD_AperturePosition(uint16_t f) {
    static const uint16_t kF[] = {14,  16,  17,  20,  22,  25,  28,  32,  35,  40,  45,  50,  56,  63,  71,  80,  90,
                                  100, 110, 130, 140, 160, 180, 200, 220, 250, 290, 320, 360, 400, 450, 510, 570, 640};
    if (f == 18) return 2;
    for (uint32_t i = 0; i < sizeof kF / sizeof kF[0]; ++i)
        if (kF[i] == f) return i;
    return 0;
}

int32_t DRAW_OSD_StepCount(int32_t step) { return static_cast<int8_t>(~static_cast<uint8_t>(step + 44)); }

uint32_t DRAW_OSD_ScalePercent(uint32_t a, uint32_t low, uint32_t high) {
    auto d = static_cast<uint8_t>(high - low);
    if (d == 0) return 0;
    uint32_t scaled = (a - low) * 100u;
    uint32_t p = scaled / d, r = scaled % d;
    if (r > (d + 1u) / 2u && p != 0 && p != 100) ++p;
    return p;
}

// ---- area clock ----------------------------------------------------------------------------------

const char* DRAW_OSD_AreaTimeText(uint8_t area, uint8_t summer) {
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // The clock of another area is the camera's clock moved by the difference of the two
    // areas' offsets; the area and summer-time settings, which other tasks read, are
    // never changed for it. The settings lock keeps a change of them from falling between
    // the reading of the clock and of its offset.
    SysRtcDateTime now{};
    CMN_WaiSem(kSettingsSem);
    int32_t rc = SYS_RTC_GetDateTime(&now);
    int32_t current = SYS_RTC_GetLocalOffset();
    CMN_SigSem(kSettingsSem);
    int32_t offset = 0;
    if (rc != 0 || SYS_RTC_GetZoneOffset(area, &offset) != 0) return s_area_text;
    if (summer == 16) offset += 3600;
    if (SYS_RTC_GetRtcAddXSec(&now, offset - current) != 0) return s_area_text;
    uint8_t format = 0;
    STG_GetValue(0, kDateFormat, &format);
    unsigned hour12 = now.hour == 0 ? 12 : now.hour > 12 ? now.hour - 12u : now.hour;
    const char* ampm = now.hour < 12 ? "AM" : "PM";
    if (format == 1)
        std::snprintf(s_area_text, sizeof s_area_text, "%4d-%2d-%2d %2d:%02d %s", now.year, now.month, now.day, hour12,
                      now.minute, ampm);
    else if (format == 2)
        std::snprintf(s_area_text, sizeof s_area_text, "%s-%2d-%4d %2d:%02d %s",
                      now.month >= 1 && now.month <= 12 ? kMonths[now.month - 1] : "", now.day, now.year, hour12, now.minute,
                      ampm);
    else if (format == 3)
        std::snprintf(s_area_text, sizeof s_area_text, "%2d-%2d-%4d %2d:%02d", now.day, now.month, now.year, now.hour,
                      now.minute);
    return s_area_text;
}
