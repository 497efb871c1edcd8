// The value drawers of the playback, recording and setting screens.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rtc.h"
#include "app/ui/draw_osd.h"
#include "app/ui/draw_osd_internal.h"

namespace {

// Turns exposure figures, dates, counters, levels and settings into short texts or label names and
// puts them on objects of the display movie. A value is checked, formatted into a small buffer and
// passed to a glyph, label or text call, with the target named by a path or an object id. The
// exposure bars first map values to positions on a scale and work out a pointer label from those.
// The setting screens take their names and strings from constant tables, indexed by screen
// position or searched by code. The area clock's text buffer is the one piece of writable state
// kept here between calls.
constexpr int32_t kSettingsSem = 20;  // the settings store's lock
constexpr int32_t kDateFormat = 163;

// Holds the text that DRAW_OSD_AreaTimeText returns. A caller gets a pointer into this buffer, not
// a copy, so the next call that formats a time replaces what an earlier caller still points to.
char s_area_text[256];

}  // namespace

// Places a shutter time on one scale running from long to short. Whole and long times come with
// denominator 1 and the time in tenths of a second, and take positions 1 to 20: 300 (30 s) gives 1
// and 4 (0.4 s) gives 20. Fractions are looked up by denominator alone and take 21 to 52: 3 gives
// 21, 160 gives 38 and 4000 gives 52. A value that is in neither table gives 0, which the shutter
// bar handles as a case of its own.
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

// Returns the index of an f-number, given in tenths, in a table of third steps: 14 gives 0, 28
// gives 6, 220 gives 24 and 640 gives 33. An unknown value also gives 0, so the result alone
// cannot tell it from 14.
uint32_t DRAW_OSD_AperturePosition(uint16_t f) {
    static const uint16_t kF[] = {14,  16,  17,  20,  22,  25,  28,  32,  35,  40,  45,  50,  56,  63,  71,  80,  90,
                                  100, 110, 130, 140, 160, 180, 200, 220, 250, 290, 320, 360, 400, 450, 510, 570, 640};
    // 18 has no entry of its own and shares position 2 with 17, which keeps the later positions
    // three to a full step.
    if (f == 18) return 2;
    for (uint32_t i = 0; i < sizeof kF / sizeof kF[0]; ++i)
        if (kF[i] == f) return i;
    return 0;
}

// Inverting the low byte of step + 44 equals -step - 45 taken modulo 256 and read as a signed
// byte. A step of -45 gives 0 and -50 gives 5: -50 + 44 is -6, or 250 as a byte, whose inverse is
// 5. The two bars add or subtract the result when they choose a pointer label.
int32_t DRAW_OSD_StepCount(int32_t step) { return static_cast<int8_t>(~static_cast<uint8_t>(step + 44)); }

// Gives the place of a between low and high as a percentage. The span is cut to eight bits, and a
// span of 0 returns 0 before the division. The subtraction is unsigned, so a has to be at least
// low.
uint32_t DRAW_OSD_ScalePercent(uint32_t a, uint32_t low, uint32_t high) {
    auto d = static_cast<uint8_t>(high - low);
    if (d == 0) return 0;
    uint32_t scaled = (a - low) * 100u;
    uint32_t p = scaled / d, r = scaled % d;
    // Rounds up only when the remainder is above half the span, and leaves results of 0 and 100 as
    // they are. With low 0 and high 7, a = 6 gives 600 / 7 = 85 remainder 5, and 5 > 4 makes it
    // 86. With a span of 150, a = 1 stays at 0 although its remainder is 100.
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
    // Clock and local offset are read as a pair under the lock; the zone lookup and the formatting
    // work on local copies and run after it is released.
    CMN_WaiSem(kSettingsSem);
    int32_t rc = SYS_RTC_GetDateTime(&now);
    int32_t current = SYS_RTC_GetLocalOffset();
    CMN_SigSem(kSettingsSem);
    int32_t offset = 0;
    // On failure the buffer is returned untouched, so the caller sees the text of the last
    // successful call, or an empty text if there was none.
    if (rc != 0 || SYS_RTC_GetZoneOffset(area, &offset) != 0) return s_area_text;
    // A summer value of 16 means on, as it does in DRAW_OSD_DrawAreaScreen; the offsets are in
    // seconds, so it adds one hour.
    if (summer == 16) offset += 3600;
    // Only the difference of the offsets is added because the clock already includes its own. With
    // the camera at +3600 and the area at +32400, the time moves on by 28800 seconds, and the date
    // is carried along by the call.
    if (SYS_RTC_GetRtcAddXSec(&now, offset - current) != 0) return s_area_text;
    // Formats 1 to 3 choose a layout below. Any other value, including this starting 0, writes
    // nothing and leaves the earlier text in the buffer.
    uint8_t format = 0;
    STG_GetValue(0, kDateFormat, &format);
    // Hour 0 becomes 12 and 13 becomes 1, so 00:05 reads as 12:05 AM and 13:05 as 1:05 PM. Format
    // 3 ignores this and prints the 24-hour value.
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

// ---- playback information items ------------------------------------------------------------------

namespace {

// Returns what follows the second dot of a path. The search starts at index 8, just past the
// "_qvroot." prefix, so "_qvroot.play_hist.Wb.Kelvin" gives "Wb.Kelvin". A null path or one
// without a second dot gives an empty view, which matches none of the names it is compared with.
// The view points into the given string, which must outlive it.
std::string_view tail_of(const char* path) {
    std::string_view p = path != nullptr ? path : "";
    size_t second = p.find('.', 8);
    return second == std::string_view::npos ? std::string_view() : p.substr(second + 1);
}

// Resolves an object id and draws the text in its figure cells. The path is copied first, so the
// drawing does not depend on the storage that DRAW_OSD_GetPath returned.
int32_t digits_of(QvEngineObject* root, uint32_t object_id, const char* text, uint32_t cells, uint32_t colour) {
    const char* path = DRAW_OSD_GetPath(object_id);
    if (path == nullptr) return 1;
    std::string copy = path;
    return DRAW_OSD_DrawDigits(root, copy.c_str(), text, cells, colour);
}

// "%+d" with a point before the last digit: +3 -> "+0.3", -13 -> "-1.3", 0 -> "*0.0".
void signed_tenths(int32_t v, char* out, size_t size) {
    if (v == 0) {
        std::snprintf(out, size, "*0.0");
        return;
    }
    // The sign is written apart from the figures because integer division would lose it: -3 / 10
    // is 0, yet the text has to be "-0.3".
    int32_t m = v < 0 ? -v : v;
    std::snprintf(out, size, "%c%d.%d", v < 0 ? '-' : '+', m / 10, m % 10);
}

}  // namespace

// Formats the exposure time through DRAW_OSD_ShutterText and draws it in six cells; a time that
// cannot be turned into text draws nothing and returns 1.
int32_t DRAW_OSD_DrawShutterFigures(QvEngineObject* root, uint32_t object_id, uint32_t d, uint32_t n, uint32_t colour) {
    char text[16], field[8];
    if (root == nullptr || DRAW_OSD_ShutterText(d, n, text, sizeof text) != 0) return 1;
    // Pads on the left and cuts at six characters, so the field has exactly one character for each
    // cell.
    std::snprintf(field, sizeof field, "%6.6s", text);
    return digits_of(root, object_id, field, 6, colour);
}

// Draws an f-number given in tenths, but only on an item named Aperture directly under the
// play_hist or play_info_on page. An unknown id has an empty tail and is refused by the same test.
int32_t DRAW_OSD_DrawApertureFigures(QvEngineObject* root, uint32_t object_id, uint32_t tenths, uint32_t colour) {
    std::string_view t = tail_of(DRAW_OSD_GetPath(object_id));
    std::string_view scene = DRAW_OSD_GetPath(object_id) != nullptr ? std::string_view(DRAW_OSD_GetPath(object_id)) : "";
    // rfind with a start of 0 can match only at the beginning, so a result of 0 means that the
    // path starts with this prefix.
    if (root == nullptr || t != "Aperture" ||
        (scene.rfind("_qvroot.play_hist.", 0) != 0 && scene.rfind("_qvroot.play_info_on.", 0) != 0))
        return 1;
    char text[16];
    std::snprintf(text, sizeof text, "%u", tenths);
    size_t n = std::strlen(text);
    char out[8];
    // The last digit is the tenth. 28 becomes "2.8", while 110 ends in 0 and becomes "11 ", with a
    // space in place of the tenth and no point.
    if (text[n - 1] != '0') std::snprintf(out, sizeof out, "%.*s.%c", static_cast<int>(n - 1), text, text[n - 1]);
    else std::snprintf(out, sizeof out, "%.*s ", static_cast<int>(n - 1), text);
    return digits_of(root, object_id, out, 3, colour);
}

// Draws a sensitivity of up to 12800 in five right-aligned cells, after setting the item to the
// label that fits the number of digits. Anything larger is refused before the item is touched.
int32_t DRAW_OSD_DrawIso(QvEngineObject* root, const char* path, uint32_t iso, uint32_t colour) {
    if (root == nullptr || path == nullptr || iso > 12800) return 1;
    QvEngineObject* item = QvEngineMovie_findObject(root, path);
    if (item == nullptr) return 1;
    uint32_t digits = iso >= 10000 ? 5 : iso >= 1000 ? 4 : iso >= 10 ? 3 : 1;
    if (iso >= 10 && iso < 100) digits = 2;
    // Two and three digits share "iso2", so 80 and 400 use the same label, 3200 uses "iso3" and
    // 12800 uses "iso4".
    const char* label = digits == 5 ? "iso4" : digits == 4 ? "iso3" : digits >= 2 ? "iso2" : "iso1";
    if (osd::show_named(item, label, 0) != 0) return 1;
    char text[8];
    std::snprintf(text, sizeof text, "%5u", iso);
    std::string copy = path;
    return DRAW_OSD_DrawDigits(root, copy.c_str(), text, 5, colour);
}

// Chooses the text layout and the number of cells from the part of the path after the page name,
// so one function serves the same item on different pages. Names without a branch of their own get
// a left-aligned number in four cells.
int32_t DRAW_OSD_DrawInfoNumber(QvEngineObject* root, uint32_t object_id, int16_t value, uint32_t colour) {
    const char* full = DRAW_OSD_GetPath(object_id);
    if (root == nullptr || full == nullptr) return 1;
    // The tail t is a view into this copy, so the copy has to stay alive and unchanged until the
    // last comparison and the draw.
    std::string path = full;
    std::string_view t = tail_of(path.c_str());
    char text[16];
    uint32_t cells = 4;
    // A negative value is drawn as 0, because the ISO drawer takes an unsigned number and would
    // see a huge one.
    if (t == "Iso") return DRAW_OSD_DrawIso(root, path.c_str(), value < 0 ? 0 : static_cast<uint32_t>(value), colour);
    if (t == "FocusLen") {
        std::snprintf(text, sizeof text, "%4d", value);
    } else if (t == "Wb.CompVol") {
        cells = 2;
        // Zero is drawn as two spaces, so both cells are written even when there is no
        // compensation to show.
        if (value == 0) std::snprintf(text, sizeof text, "  ");
        else std::snprintf(text, sizeof text, "%+d", value);
    } else if (t == "Wb.Kelvin") {
        cells = 5;
        std::snprintf(text, sizeof text, "%4dK", value);
    } else if (t == "Wb.Color") {
        cells = 2;
        if (value == 0) std::snprintf(text, sizeof text, "  ");
        else std::snprintf(text, sizeof text, "%c%d", value > 0 ? 'M' : 'G', value > 0 ? value : -value);
    } else if (t == "FlashComp" || t == "ExpComp") {
        signed_tenths(value, text, sizeof text);
    } else if (t == "DrLv") {
        cells = 3;
        char d[8];
        std::snprintf(d, sizeof d, "%d", value);
        // The value is in tenths and there are three cells. 25 is drawn as "2.5", but 100 would
        // need four characters as "10.0", so its first two digits are kept and followed by a
        // space: "10 ".
        if (std::strlen(d) >= 3) {
            d[2] = ' ';
            d[3] = 0;
            std::snprintf(text, sizeof text, "%s", d);
        } else {
            std::snprintf(text, sizeof text, "%d.%d", value / 10, (value < 0 ? -value : value) % 10);
        }
    } else {
        std::snprintf(text, sizeof text, "%-4d", value);
    }
    return DRAW_OSD_DrawDigits(root, path.c_str(), text, cells, colour);
}

// Draws "current/total" on an item named Total or TotalFolder; other names return 1. A matching
// name also proves that the id has a path, which is why the path is used below without another
// null test.
int32_t DRAW_OSD_DrawTotal(QvEngineObject* root, uint32_t object_id, uint32_t current, uint32_t total, uint32_t colour) {
    std::string_view t = tail_of(DRAW_OSD_GetPath(object_id));
    char text[24];
    if (root == nullptr) return 1;
    if (t == "Total") {
        // With both numbers below 100000 the longest text is "99999/99999", which fills the eleven
        // cells exactly.
        if (current >= 100000 || total >= 100000) return 1;
        char pair[16];
        std::snprintf(pair, sizeof pair, "%u/%u", current, total);
        std::snprintf(text, sizeof text, "%11s", pair);
        // Eleven cells: one more than the digit drawer serves.
        std::string path = DRAW_OSD_GetPath(object_id);
        int32_t rc = 0;
        // Cells are numbered from the right, so the first character goes to figure11 and the last
        // to figure1.
        for (int i = 0; i < 11; ++i)
            rc = DRAW_OSD_DrawGlyphAt(root, (path + ".figure" + std::to_string(11 - i)).c_str(), text[i], colour);
        return rc;
    }
    if (t == "TotalFolder") {
        std::snprintf(text, sizeof text, "%u/%u", current, total);
        // The folder item has seven cells: "999/999" still fits, and a longer pair is refused
        // rather than cut.
        if (std::strlen(text) > 7) return 1;
        return digits_of(root, object_id, text, 7, colour);
    }
    return 1;
}

// Draws a three-digit folder number and a four-digit file number in two separate rows of cells.
// Every glyph is tried even after one has failed, and any failure makes the result 1.
int32_t DRAW_OSD_DrawFileNumber(QvEngineObject* root, uint32_t object_id, uint32_t folder, uint32_t file) {
    const char* full = DRAW_OSD_GetPath(object_id);
    if (root == nullptr || full == nullptr || !osd::ends_with(full, ".FileNum")) return 1;
    std::string path = full;
    char fo[8], fi[8];
    // The remainder keeps the number within its cells: folder 1100 is drawn as "100" and file 7 as
    // "0007".
    std::snprintf(fo, sizeof fo, "%03u", folder % 1000);
    std::snprintf(fi, sizeof fi, "%04u", file % 10000);
    int32_t rc = 0;
    for (int i = 0; i < 3; ++i)
        rc |= DRAW_OSD_DrawGlyphAt(root, (path + ".Fo_figure" + std::to_string(3 - i)).c_str(), fo[i], 0);
    for (int i = 0; i < 4; ++i)
        rc |= DRAW_OSD_DrawGlyphAt(root, (path + ".Fi_figure" + std::to_string(4 - i)).c_str(), fi[i], 0);
    return rc != 0 ? 1 : 0;
}

// Draws the charge in three right-aligned cells. The id must name the ".Battery1.normal" object,
// and values above 999 are refused because they would need a fourth cell.
int32_t DRAW_OSD_DrawBattery(QvEngineObject* root, uint32_t object_id, uint32_t percent, uint32_t colour) {
    const char* full = DRAW_OSD_GetPath(object_id);
    if (root == nullptr || full == nullptr || !osd::ends_with(full, ".Battery1.normal") || percent > 999) return 1;
    std::string path = full;
    // The figures are addressed from the Battery1 object, so the last part of the path is taken
    // off before drawing.
    path.resize(path.size() - std::strlen(".normal"));
    char text[8];
    std::snprintf(text, sizeof text, "%3u", percent);
    return DRAW_OSD_DrawDigits(root, path.c_str(), text, 3, colour);
}

// Draws a length in seconds as hours, minutes and seconds in six cells. Id 8917 selects the total
// time and any other id the duration.
int32_t DRAW_OSD_DrawPlayTime(QvEngineObject* root, uint32_t object_id, uint32_t seconds) {
    if (root == nullptr) return 1;
    const char* item = object_id == 8917 ? "_qvroot.playback.TotalTime" : "_qvroot.playback.Duration";
    // 359999 seconds is 99:59:59, the longest time that two hour cells can show; longer ones stay
    // at that.
    if (seconds > 359999) seconds = 359999;
    // Splits the time into single digits, with remainders by 6 for the tens of minutes and
    // seconds. 3725 gives 0, 1, 0, 2, 0, 5, which reads 01:02:05.
    const uint32_t digits[6] = {seconds / 36000, seconds / 3600 % 10, seconds / 600 % 6, seconds / 60 % 10, seconds / 10 % 6, seconds % 10};
    static const char* const kCells[] = {"H_figure1", "H_figure2", "M_figure1", "M_figure2", "S_figure1", "S_figure2"};
    int32_t rc = 0;
    for (int i = 0; i < 6; ++i) {
        char path[96];
        // Each cell has a child object for each digit, and the digit drawn is chosen by naming
        // that child in the path.
        std::snprintf(path, sizeof path, "%s.%s.no32_%u", item, kCells[i], digits[i]);
        rc = DRAW_OSD_GotoLabelNameByPath(root, path, "white", 0);
    }
    return rc;
}

// Draws a date, and a clock as well when clock_path is given. The order 0, 1 or 2 selects the Ymd,
// Mdy or Dmy group and also decides how month and hour are written. A missing clock object returns
// 1 when the date has already been drawn.
int32_t DRAW_OSD_DrawDate(QvEngineObject* root, const char* date_path, const char* clock_path, const DrawOsdDate* date) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    static const char* const kOrders[] = {"Ymd", "Mdy", "Dmy"};
    // The test on order also guards the index into kOrders below.
    if (root == nullptr || date_path == nullptr || date == nullptr || date->order > 2) return 1;
    QvEngineObject* d = QvEngineMovie_findObject(root, date_path);
    if (d == nullptr) return 1;
    osd::show_named(d, nullptr, 0);
    int32_t failed = 0;
    std::string base = std::string(date_path) + "." + kOrders[date->order];
    // The groups of the other two orders are hidden, so a change of order does not leave the
    // former date on the screen.
    for (int o = 0; o < 3; ++o)
        if (o != date->order) osd::hide(QvEngineMovie_findObject(root, (std::string(date_path) + "." + kOrders[o]).c_str()));
    // Writes a text into numbered cells, counted from the right: "24" puts 2 in figure2 and 4 in
    // figure1. It captures base by reference, so it writes below whatever path base holds at the
    // time of the call.
    auto cells = [&](const char* prefix, const char* text) {
        size_t n = std::strlen(text);
        for (size_t i = 0; i < n; ++i)
            failed |= DRAW_OSD_DrawGlyphAt(root, (base + "." + prefix + std::to_string(n - i)).c_str(), text[i], 0);
    };
    char text[16];
    std::snprintf(text, sizeof text, "%4u", date->year);
    cells("Y_figure", text);
    // Mdy shows the month as a word, through a label of one Month object; the other orders write
    // it as digits. A month outside 1 to 12 has no label and counts as a failure, while the rest
    // of the date is still drawn.
    if (date->order == 1) {
        const char* month = date->month >= 1 && date->month <= 12 ? kMonths[date->month - 1] : nullptr;
        failed |= month == nullptr || DRAW_OSD_GotoLabelNameByPath(root, (base + ".Month").c_str(), month, 0) != 0;
    } else {
        std::snprintf(text, sizeof text, "%2u", date->month);
        cells("M_figure", text);
    }
    std::snprintf(text, sizeof text, "%2u", date->day);
    cells("D_figure", text);
    if (clock_path != nullptr) {
        QvEngineObject* c = QvEngineMovie_findObject(root, clock_path);
        if (c == nullptr) return 1;
        osd::show_named(c, nullptr, 0);
        std::string cbase = clock_path;
        // Redirects the cells helper from the date group to the clock, so the M_figure cells
        // written from here on are minutes, not months.
        base = cbase;
        unsigned hour = date->hour;
        QvEngineObject* ampm = QvEngineMovie_findObject(root, (cbase + ".Ampm").c_str());
        // Dmy goes with a 24-hour clock and hides the AM/PM mark. The other orders use twelve
        // hours, where 0 is drawn as 12 and 15 as 3.
        if (date->order == 2) {
            osd::hide(ampm);
        } else {
            failed |= osd::show_named(ampm, hour < 12 ? "am" : "pm", 0);
            // The AM/PM mark has to be chosen before this line, since the hour no longer tells
            // morning from afternoon once it is reduced.
            hour = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
        }
        std::snprintf(text, sizeof text, "%2u", hour);
        cells("H_figure", text);
        std::snprintf(text, sizeof text, "%02u", date->minute);
        cells("M_figure", text);
    }
    return failed != 0 ? 1 : 0;
}

// Turns one cursor of an index screen on and the others off. The number of cursors is taken from
// the movie, by counting the children whose names start with "Cursor", so pages with different
// grids need no table here.
int32_t DRAW_OSD_DrawIndexCursor(QvEngineObject* root, uint32_t cursor_base, uint32_t position) {
    QvEngineObject* base = DRAW_OSD_FindObject(root, cursor_base);
    if (base == nullptr || !osd::ends_with(DRAW_OSD_GetPath(cursor_base), ".CursorBase")) return 1;
    uint32_t count = 0;
    for (QvEngineObject* c = QvEngineObjectEntity_firstChild(base); c != nullptr; c = c->next)
        if (std::strncmp(QvEngineObject_nameText(c) != nullptr ? QvEngineObject_nameText(c) : "", "Cursor", 6) == 0) ++count;
    // Positions start at 0, and 0xFFFF is let through on purpose: it equals no index in the loop,
    // so all cursors go off.
    if (position != 0xFFFF && position >= count) return 1;
    osd::show_named(base, nullptr, 0);
    int32_t rc = 0;
    for (uint32_t i = 0; i < count; ++i) {
        char name[24];
        // Names start at Cursor1, so position 0 lights Cursor1. The count serves as the highest
        // number too, which needs the names to run without a gap.
        std::snprintf(name, sizeof name, "Cursor%u", i + 1);
        rc |= osd::show_named(QvEngineMovie_findObject(base, name), i == position ? "on" : "off", 0);
    }
    return rc;
}

// Shows the print mark with its count. There is a single figure cell, so a count of 10 or more is
// refused before anything is shown.
int32_t DRAW_OSD_DrawDpofMark(QvEngineObject* root, uint32_t object_id, uint32_t count, uint32_t colour) {
    QvEngineObject* item = DRAW_OSD_FindObject(root, object_id);
    if (item == nullptr || count >= 10) return 1;
    osd::show_named(item, nullptr, 0);
    int32_t rc = osd::show_named(QvEngineMovie_findObject(item, "Dpof"), nullptr, colour);
    char path[128];
    std::snprintf(path, sizeof path, "%s.DpofNum", DRAW_OSD_GetPath(object_id));
    return rc | DRAW_OSD_DrawGlyphAt(root, path, static_cast<char>('0' + count), colour);
}

// ---- recording information items ---------------------------------------------------------------

int32_t DRAW_OSD_DrawShutterCells(QvEngineObject* root, uint32_t first_cell, uint32_t a, uint32_t b, uint32_t colour) {
    char text[16];
    if (root == nullptr || DRAW_OSD_ShutterTextShort(a, b, text, sizeof text) != 0) return 1;
    return DRAW_OSD_DrawDigitsInList(root, first_cell, text, 6, colour, 0);
}

int32_t DRAW_OSD_DrawApertureCells(QvEngineObject* root, uint32_t first_cell, uint32_t tenths, uint32_t dash, uint32_t colour) {
    char text[16];
    if (root == nullptr || DRAW_OSD_ApertureText(tenths, dash, text, sizeof text) != 0) return 1;
    return DRAW_OSD_DrawDigitsInList(root, first_cell, text, 3, colour, 0);
}

int32_t DRAW_OSD_DrawExposureCells(QvEngineObject* root, uint32_t first_cell, uint16_t label_id, uint32_t colour) {
    char text[16];
    if (root == nullptr || DRAW_OSD_ExposureStepText(label_id, text, sizeof text) != 0) return 1;
    return DRAW_OSD_DrawDigitsInList(root, first_cell, text, 4, colour, 0);
}

// Draws into four cells whose list starts at the id after the item's own.
int32_t DRAW_OSD_DrawTenthsCells(QvEngineObject* root, uint32_t item_id, int32_t value, uint32_t colour) {
    char text[8];
    // The limit of 5 leaves room for four characters and the terminator, in line with the four
    // cells drawn below.
    if (root == nullptr || DRAW_OSD_TenthsText(value, text, 5) != 0) return 1;
    return DRAW_OSD_DrawDigitsInList(root, item_id + 1, text, 4, colour, 1);
}

int32_t DRAW_OSD_DrawStepCells(QvEngineObject* root, uint32_t item_id, int32_t step, uint32_t colour) {
    char text[8];
    // Two cells hold a sign and one digit: a larger step is not cut to its last digit.
    if (root == nullptr || step < -9 || step > 9) return 1;
    // Zero is written with 'p' in the sign's place, so the three cases look like "+3", "p0" and
    // "-4".
    std::snprintf(text, sizeof text, "%c%1d", step >= 1 ? '+' : step == 0 ? 'p' : '-', step < 0 ? -step : step);
    return DRAW_OSD_DrawDigitsInList(root, item_id + 1, text, 2, colour, 2);
}

int32_t DRAW_OSD_DrawKelvinCells(QvEngineObject* root, uint32_t item_id, uint32_t kelvin, uint32_t colour) {
    char text[12];
    // Zero is refused as no temperature, and 9999 is the largest value that leaves the fifth cell
    // for the K. 800 is drawn as " 800K".
    if (root == nullptr || kelvin == 0 || kelvin > 9999) return 1;
    std::snprintf(text, sizeof text, "%4uK", kelvin);
    return DRAW_OSD_DrawDigitsInList(root, item_id + 1, text, 5, colour, 2);
}

// Draws a shift as a letter and one digit: 2 gives "M2" and -5 gives "G5". A shift of 0 draws
// nothing and returns 1, so the cells keep their contents.
int32_t DRAW_OSD_DrawColourShiftCells(QvEngineObject* root, uint32_t item_id, int8_t shift, uint32_t colour) {
    char text[8];
    if (root == nullptr || shift == 0 || shift < -9 || shift > 9) return 1;
    std::snprintf(text, sizeof text, "%c%1d", shift > 0 ? 'M' : 'G', shift > 0 ? shift : -shift);
    return DRAW_OSD_DrawDigitsInList(root, item_id + 1, text, 2, colour, 2);
}

// Writes the "_space" label into up to count cells, starting at the id after the item's own. It
// stops at the end mark of the id list or at the first cell that fails, and does nothing if the id
// is not in the list. The result is 1 on every path, so it does not tell whether cells were
// cleared.
int32_t DRAW_OSD_ClearCells(const DrawOsdItemReq* request, uint32_t count) {
    if (request == nullptr) return 1;
    const uint32_t* run = DRAW_OSD_FindInIdList(DRAW_OSD_IdList(2), request->object_id + 1);
    uint16_t space = DRAW_OSD_FindLabel("_space");
    for (uint32_t i = 0; run != nullptr && i < count && run[i] != DRAW_OSD_ID_END; ++i) {
        DrawOsdItemReq cell{request->root, run[i], space, 0, request->colour};
        if (DRAW_OSD_DrawObject(&cell) != 0) break;
    }
    return 1;
}

// Draws a frame from four stretched sides, each with a wider black one behind it. Style 0xFFFF
// hides the item, style 0 shows it without placing any side, and styles 1 to 3 choose the colour;
// other styles return 1 with the item already shown.
int32_t DRAW_OSD_DrawAfFrames(QvEngineObject* root, uint32_t object_id, const DrawOsdRect* rect, uint32_t style, uint32_t mode) {
    QvEngineObject* item = DRAW_OSD_FindObject(root, object_id);
    if (item == nullptr) return 1;
    if (style == 0xFFFF) return osd::hide(item);
    osd::show_named(item, nullptr, 0);
    if (style == 0) return 0;
    uint32_t colour = style == 1 ? 0xFFFFFF : style == 2 ? 0x00FF00 : style == 3 ? 0xFF6800 : 0xFFFFFFFF;
    if (colour == 0xFFFFFFFF || rect == nullptr) return 1;
    const DrawOsdRect& r = *rect;
    // Widths and heights of 9 to 479 keep every side at a positive length after the insets and
    // leave room for the 8-wide black sides.
    if (r.x >= 640 || r.y >= 480 || r.width <= 8 || r.width >= 480 || r.height <= 8 || r.height >= 480) return 1;
    // Mode 1 moves the whole frame down by 38.
    int32_t down = mode == 1 ? 38 : 0;
    struct Pass {
        const char* sides[4];
        int32_t t, inset;
        uint32_t colour;
    } passes[] = {{{"Left_back", "Right_back", "Top_back", "Bottom_back"}, 8, 0, 0x000000},
                  {{"Left", "Right", "Top", "Bottom"}, 4, 2, colour}};
    for (const Pass& p : passes) {
        int32_t x = r.x, y = r.y + down, w = r.width, h = r.height, t = p.t, i = p.inset;
        // Each row is x, y and the two scales for one side, in the order of the names in sides.
        // Scales are 16.16 fixed point, with 0x10000 as 1, and the length is divided by the
        // thickness t. For a height of 108 the black side is scaled by 108 / 8 = 13.5 and the
        // coloured one by 104 / 4 = 26.
        const int32_t place[4][4] = {{x + i, y + i, 0x10000, ((h - 2 * i) << 16) / t},
                                     {x + w - t - i, y + i, 0x10000, ((h - 2 * i) << 16) / t},
                                     {x + i, y + i, ((w - 2 * i) << 16) / t, 0x10000},
                                     {x + i, y + h - t - i, ((w - 2 * i) << 16) / t, 0x10000}};
        for (int s = 0; s < 4; ++s) {
            QvEngineObject* side = QvEngineMovie_findObject(item, p.sides[s]);
            // Positions are whole numbers up to here and become 16.16 in this call. The first
            // failure ends the drawing, with the sides handled before it left in place.
            if (side == nullptr || osd::show_named(side, nullptr, 0) != 0 || QvEngineObjectEntity_setColor(side, p.colour) < 0 ||
                QvEngineObjectEntity_setPosition(side, place[s][0] * 65536, place[s][1] * 65536) < 0 ||
                QvEngineObjectEntity_setScale(side, place[s][2], place[s][3]) < 0)
                return 1;
        }
    }
    return 0;
}

// Spreads a level of 0 to 100 over five segments of 20, filled in order from pos1. Only id 17413
// is accepted, because the paths of the segments are fixed.
int32_t DRAW_OSD_DrawSmileLevel(QvEngineObject* root, uint32_t object_id, uint32_t level) {
    if (root == nullptr || object_id != 17413 || level > 100) return 1;
    osd::draw_named(root, object_id, nullptr);
    int32_t rc = 1;
    uint32_t remaining = level;
    for (int k = 1; k <= 5; ++k) {
        // Each segment takes what is left, up to 20. A level of 47 gives g20, g20, g7, none, none.
        uint32_t n = remaining < 20 ? remaining : 20;
        remaining -= n;
        char path[48], label[8];
        std::snprintf(path, sizeof path, "_qvroot.reclvn.Smile.pos%d", k);
        if (n == 0) std::snprintf(label, sizeof label, "none");
        else std::snprintf(label, sizeof label, "g%u", n);
        rc = DRAW_OSD_GotoLabelNameByPath(root, path, label, 0);
    }
    return rc;
}

// Draws a label, and for label 2226 also enters the object in the blink list. The draw request
// itself then goes out with blink 0, so for that label the list entry carries the blinking.
int32_t DRAW_OSD_DrawBlinkingLabel(QvEngineObject* root, uint32_t object_id, uint16_t label_id) {
    DrawOsdItemReq request{root, object_id, label_id, static_cast<uint16_t>(label_id == 2226 ? 1 : 0), 0};
    if (label_id == 2226) {
        DRAW_OSD_BlinkAdd(root, object_id);
        request.blink = 0;
    }
    return DRAW_OSD_DrawObject(&request);
}

// Sets every icon to its plain label, moves the dial to the label for this change of mode, and
// then marks the icon of the current mode.
int32_t DRAW_OSD_DrawModeDial(QvEngineObject* root, uint16_t current, uint16_t previous) {
    static const struct {
        const char* icon;
        const char* label;
    } kIcons[] = {{"Icon_landscape.Land", "_FF_Landscape"}, {"Icon_portrait.Port", "_FF_portrait"},
                  {"Icon_kinshi.Prohibit", "_FF_kinshi"},   {"Icon_auto.Auto", "_FF_auto"},
                  {"Icon_P.P", "_FF_P"},                    {"Icon_A.A", "_FF_A"},
                  {"Icon_S.S", "_FF_S"},                    {"Icon_M.M", "_FF_M"},
                  {"Icon_night.Night", "_FF_night"},        {"Icon_sunset.Sunset", "_FF_sunset"},
                  {"Icon_sports.Sports", "_FF_sports"},     {"Icon_macro.Macro", "_FF_macro"}};
    if (root == nullptr) return 1;
    int32_t rc = 0;
    for (const auto& i : kIcons)
        rc |= DRAW_OSD_GotoLabelNameByPath(root, (std::string("_qvroot.recmodedial.Dial.") + i.icon).c_str(), i.label, 0);
    uint16_t automatic = DRAW_OSD_FindLabel("_FF_auto"), kinshi = DRAW_OSD_FindLabel("_FF_kinshi");
    // Each mode has two dial labels 12 apart. Coming from a lower label id uses the plain one;
    // coming from a higher id, or from the same one, uses the one 12 further on.
    uint16_t dial = previous < current ? current : static_cast<uint16_t>(current + 12);
    // The move between auto and kinshi is fixed by these two lines, whatever the comparison above
    // gave: towards kinshi it takes the plain label, towards auto the one 12 further on.
    if (previous == automatic && current == kinshi) dial = kinshi;
    if (previous == kinshi && current == automatic) dial = static_cast<uint16_t>(automatic + 12);
    rc |= DRAW_OSD_GotoLabelNameByPath(root, "_qvroot.recmodedial.Dial", DRAW_OSD_GetLabel(dial), 0);
    // The highlight has to come after the loop that resets all icons, which would otherwise
    // overwrite it.
    for (const auto& i : kIcons)
        if (DRAW_OSD_FindLabel(i.label) == current)
            rc |= DRAW_OSD_GotoLabelNameByPath(root, (std::string("_qvroot.recmodedial.Dial.") + i.icon).c_str(), "_forcus", 0);
    return rc != 0 ? 1 : 0;
}

// ---- graphical exposure bars ---------------------------------------------------------------------

namespace {

// Sets one part of a scale to its normal or disabled look. A success sets the shared flag and a
// failure leaves it alone, so the bars fail only if no part at all could be drawn.
int32_t bar_object(QvEngineObject* root, const std::string& base, const char* name, bool disabled, int32_t* any) {
    int32_t rc = DRAW_OSD_GotoLabelNameByPath(root, (base + "." + name).c_str(), disabled ? "_disable" : "_normal", 0);
    if (rc == 0) *any = 1;
    return rc;
}

int32_t bar_pointer(QvEngineObject* root, uint32_t object_id, int32_t label, int32_t* any) {
    // The label is calculated from positions and can fall outside the label table. Such a result
    // is refused before the cast to 16 bits could turn it into some other label.
    if (label <= 0 || label >= static_cast<int32_t>(DRAW_OSD_LABELS)) return 1;
    DrawOsdItemReq request{root, object_id, static_cast<uint16_t>(label), 0, 0};
    int32_t rc = DRAW_OSD_DrawObject(&request);
    if (rc == 0) *any = 1;
    return rc;
}

}  // namespace

// Draws the shutter scale and its pointer. The object id decides between the upright and the level
// bar, mode decides which group of pointer labels is used, and the marks outside the usable range
// are shown disabled.
int32_t DRAW_OSD_DrawShutterBar(const DrawOsdShutterBarReq* q, uint32_t mode) {
    if (q == nullptr || q->root == nullptr) return 1;
    bool vertical = q->object_id == 11361 || q->object_id == 11362;
    std::string base = vertical ? "_qvroot.recginfov.S2.S2.S1" : "_qvroot.recginfoh.S2.S2.S1";
    auto den = static_cast<uint16_t>(q->denominator), ten = static_cast<uint16_t>(q->tenths);
    // 0xFFFF in either half means that there is no current time. The pointer then follows the
    // alternative, and the flag draws all marks disabled.
    bool none = den == 0xFFFF || ten == 0xFFFF;
    if (none) den = q->alternative.denominator, ten = q->alternative.tenths;
    int32_t g = static_cast<int32_t>(DRAW_OSD_ShutterPosition(den, ten));
    int32_t r = static_cast<int32_t>(DRAW_OSD_ShutterPosition(q->reference.denominator, q->reference.tenths));
    int32_t s = DRAW_OSD_StepCount(q->step);
    // Position 0, a time not on the scale, has a label of its own. Up to the reference the label
    // falls as the time gets shorter, and beyond it the label rises. With s = 3 and r = 38 in mode
    // 2, g = 30 gives 3 - 30 + 4414 = 4387 and g = 45 gives 45 - 3 + 4288 = 4330.
    int32_t label = mode == 2 ? (g == 0 ? 4420 : g <= r ? s - g + 4414 : g - s + 4288)
                              : (g == 0 ? 4421 : g <= r ? s - g + 4415 : g - s + 4299);
    int32_t any = 0;
    bar_pointer(q->root, q->object_id, label, &any);
    // Position 38 is 1/160. Only a limit at exactly this position shortens the scale, and the
    // marks from num_14, base_39 and m_40 onwards are then disabled.
    bool limited = DRAW_OSD_ShutterPosition(q->limit.denominator, q->limit.tenths) == 38;
    // If the first object's time is found on the scale, the first mark of each row, num_bulb among
    // them, is disabled.
    bool first_off = DRAW_OSD_ShutterPosition(q->first_object.denominator, q->first_object.tenths) != 0;
    for (int i = 0; i < 19; ++i) {
        std::string name = i == 0 ? "num_bulb" : "num_" + std::to_string(i);
        bar_object(q->root, base, name.c_str(), none || (limited && i >= 14) || (i == 0 && first_off), &any);
    }
    for (int i = 0; i < 52; ++i)
        bar_object(q->root, base, ("base_" + std::to_string(i + 1)).c_str(), none || (limited && i >= 38) || (i == 0 && first_off), &any);
    for (int i = 0; i < 53; ++i)
        bar_object(q->root, base, ("m_" + std::to_string(i + 1)).c_str(), none || (limited && i >= 39) || (i == 0 && first_off), &any);
    return any != 0 ? 0 : 1;
}

// Draws the aperture scale in the same manner as the shutter bar, but with the usable part given
// by a start and an end position instead of one fixed limit.
int32_t DRAW_OSD_DrawApertureBar(const DrawOsdApertureBarReq* q, uint32_t mode) {
    if (q == nullptr || q->root == nullptr) return 1;
    bool vertical = q->object_id == 10713 || q->object_id == 10714;
    std::string base = vertical ? "_qvroot.recginfov.A2.A2.A1" : "_qvroot.recginfoh.A2.A2.A1";
    // no_value of 255 disables the marks but still lets the pointer follow a real value; the
    // alternative is used only when the value itself is 0xFFFF.
    bool none = q->no_value == 255 || q->value == 0xFFFF;
    uint16_t value = q->value == 0xFFFF ? q->alternative : q->value;
    int32_t d = static_cast<int32_t>(DRAW_OSD_AperturePosition(value));
    int32_t r = static_cast<int32_t>(DRAW_OSD_AperturePosition(q->reference));
    int32_t s = DRAW_OSD_StepCount(q->step);
    // Beyond the reference the label rises with the position, otherwise it falls. With s = 2 and r
    // = 6 outside mode 2, d = 9 gives 9 - 2 + 4299 = 4306 and d = 6 gives 2 - 6 + 4373 = 4369.
    int32_t label = mode == 2 ? (d > r ? d - s + 4488 : s - d + 4530) : (d > r ? d - s + 4299 : s - d + 4373);
    int32_t any = 0;
    bar_pointer(q->root, q->object_id, label, &any);
    int32_t f = static_cast<int32_t>(DRAW_OSD_AperturePosition(q->range_start));
    int32_t g = static_cast<int32_t>(DRAW_OSD_AperturePosition(q->range_end));
    for (int i = 0; i < 12; ++i) {
        // The numbers stand at every third position, from 0 for num_1 to 33 for num_12. A range
        // from 28 (position 6) to 220 (position 24) leaves num_3 to num_9 normal.
        int32_t t = 3 * i;
        bar_object(q->root, base, ("num_" + std::to_string(i + 1)).c_str(), none || t < f || t > g, &any);
    }
    for (int i = 0; i < 34; ++i) {
        // m_33 and m_34 both use position 32, so they turn normal or disabled together.
        int32_t t = i < 33 ? i : 32;
        bar_object(q->root, base, ("m_" + std::to_string(i + 1)).c_str(), none || t < f || t > g, &any);
    }
    // The end is exclusive here, unlike for the marks: with a range of 6 to 24, base_7 to base_24
    // are normal, 18 pieces between 19 positions.
    for (int i = 0; i < 33; ++i) bar_object(q->root, base, ("base_" + std::to_string(i + 1)).c_str(), none || i < f || i >= g, &any);
    return any != 0 ? 0 : 1;
}

// ---- setting screens -----------------------------------------------------------------------------

namespace {

struct Screen {
    const char* name;
    uint16_t title;
};
// Indexed by screen position, so the order is fixed: other functions test positions such as 22, 23
// and 24 directly. Entries without a name belong to the play menu, whose path osd::screen_path
// supplies for a null name.
constexpr Screen kScreens[33] = {
    {"Meaterovf", 827},    {"Meaterlv", 827},   {"Wbovf", 812},      {"Wblv", 812},      {"Styleovf", 834},
    {"Stylelv", 834},      {"Focusovf", 281},   {"Focuslv", 281},    {"Focusareaovf", 778}, {"Focusarealv", 778},
    {"Flashovf", 765},     {"Flashlv", 765},    {"Exposureovf", 870}, {"Flashexovf", 870}, {"Flashexlv", 870},
    {"Tlrovf", 824},       {"Tlrlv", 824},      {"Isoovf", 830},     {"Isolv", 830},     {"Driveovf", 750},
    {"Drivelv", 750},      {"Smile", 652},      {"Face", 651},       {"Date", 932},      {"Light", 910},
    {nullptr, 710},        {nullptr, 884},      {nullptr, 892},      {nullptr, 876},     {nullptr, 872},
    {nullptr, 435},        {nullptr, 875},      {nullptr, 875},
};

std::string stg_path(const char* screen, const char* part) {
    char path[128];
    osd::screen_path(path, sizeof path, screen, part);
    return path;
}

int32_t stg_text(QvEngineObject* root, const std::string& path, const uint16_t* text, uint32_t horizontal, bool extended,
                 uint32_t vertical = 16) {
    return osd::stg_text(root, path.c_str(), text, horizontal, extended, vertical);
}

int32_t stg_label(QvEngineObject* root, const std::string& path, const char* label) {
    return DRAW_OSD_GotoLabelNameByPath(root, path.c_str(), label, 0);
}

// A null root is turned into a null object before the search, so the lookup is never run on it.
int32_t stg_hide(QvEngineObject* root, const std::string& path) {
    return osd::hide(root != nullptr ? QvEngineMovie_findObject(root, path.c_str()) : nullptr);
}

struct ExposureMode {
    uint32_t code;
    const char* label;
    uint16_t title, description;
};
// Searched by code, not by index, since the codes leave gaps: 0 to 9 are the main modes, 32 to 39
// the scenes and 48 to 58 the picture effects. The titles of codes 8 and 9 also serve as headings
// of the scene and effect layers.
constexpr ExposureMode kModes[] = {
    {0, "iauto", 735, 1027},          {1, "p", 736, 1029},             {2, "a", 737, 1030},
    {3, "s", 738, 1031},              {4, "m", 739, 1032},             {5, "panorama", 741, 1033},
    {6, "s3d", 2083, 2108},           {7, "antiblur", 1607, 1779},     {8, "scn", 740, 1028},
    {9, "pictureeffect", 2192, 2204}, {32, "portrait", 742, 1034},     {33, "landscape", 745, 1037},
    {34, "macro", 744, 1036},         {35, "sports", 743, 1035},       {36, "sunset", 746, 1038},
    {37, "night", 748, 1804},         {38, "nightportrait", 747, 1041}, {39, "handheldnight", 749, 1040},
    {48, "toycamera", 2169, 2193},    {49, "popcolor", 2170, 2194},    {50, "postercolor", 2171, 2195},
    {51, "posterbw", 2172, 2196},     {52, "retoro", 2173, 2197},      {53, "highkey", 2174, 2198},
    {54, "partialred", 2175, 2199},   {55, "partialgreen", 2176, 2200}, {56, "partialblue", 2177, 2201},
    {57, "partialyellow", 2178, 2202}, {58, "hicontrastmono", 2179, 2203},
};

struct Area {
    uint8_t code;
    const char* gmt;
    const char* map;
    uint16_t city;
};
// Codes count half hours. East of Greenwich the code is the number of half hours plus 1, so 12 is
// 11 half hours or +5.5; west of it the number plus 127, so 134 is 7 half hours or -3.5. Half
// hours that have no row are unknown areas to the area screen.
constexpr Area kAreas[] = {
    {1, "GMT +0.0", "p00", 1627},   {3, "GMT +1.0", "p10", 1628},    {5, "GMT +2.0", "p20", 1629},
    {7, "GMT +3.0", "p30", 1630},   {8, "GMT +3.5", "p35", 1631},    {9, "GMT +4.0", "p40", 1632},
    {10, "GMT +4.5", "p45", 1633},  {11, "GMT +5.0", "p50", 1634},   {12, "GMT +5.5", "p55", 1635},
    {13, "GMT +6.0", "p60", 1636},  {14, "GMT +6.5", "p65", 1637},   {15, "GMT +7.0", "p70", 1638},
    {17, "GMT +8.0", "p80", 1639},  {19, "GMT +9.0", "p90", 1640},   {20, "GMT +9.5", "p95", 1641},
    {21, "GMT +10.0", "p100", 1642}, {23, "GMT +11.0", "p110", 1643}, {25, "GMT +12.0", "p120", 1644},
    {129, "GMT -1.0", "m10", 1626}, {131, "GMT -2.0", "m20", 1625},  {133, "GMT -3.0", "m30", 1624},
    {134, "GMT -3.5", "m35", 1623}, {135, "GMT -4.0", "m40", 1622},  {137, "GMT -5.0", "m50", 1621},
    {139, "GMT -6.0", "m60", 1620}, {141, "GMT -7.0", "m70", 1619},  {143, "GMT -8.0", "m80", 1618},
    {145, "GMT -9.0", "m90", 1617}, {147, "GMT -10.0", "m100", 1616}, {149, "GMT -11.0", "m110", 1615},
};


}  // namespace

namespace osd {

// Returns null both for a position past the table and for a screen without a name, so null does
// not tell the two apart.
const char* screen_name(uint32_t position) { return position < 33 ? kScreens[position].name : nullptr; }

// Builds "_qvroot.stg.Date.Title_text" from a screen and a part, or
// "_qvroot.app_playmenu.Title_text" when the screen is null. A null part leaves out the dot as
// well and gives the path of the screen itself. Text that does not fit is cut at size.
void screen_path(char* out, size_t size, const char* screen, const char* part) {
    if (screen != nullptr) std::snprintf(out, size, "_qvroot.stg.%s%s%s", screen, part != nullptr ? "." : "", part != nullptr ? part : "");
    else std::snprintf(out, size, "_qvroot.app_playmenu%s%s", part != nullptr ? "." : "", part != nullptr ? part : "");
}

// Fills a text request with the settings that the setting screens share. Null text is replaced by
// DRAW_OSD_NO_STRING, and extended changes the second colour and the effect together.
int32_t stg_text(QvEngineObject* root, const char* path, const uint16_t* text, uint32_t horizontal, bool extended,
                 uint32_t vertical) {
    DrawOsdTextReq r{};
    r.root = root;
    r.text = text != nullptr ? text : DRAW_OSD_NO_STRING;
    r.colour = DRAW_OSD_KEEP_COLOUR;
    r.colour2 = extended ? 2 : DRAW_OSD_KEEP_COLOUR;
    r.horizontal = horizontal;
    r.vertical = vertical;
    r.effect = extended ? 1 : 0;
    r.prop220 = 1;
    return text_to(at(root, path), &r);
}

// Maps a character to the label name of its glyph, with '@' standing for the plus-minus sign.
// Other characters give null. The names, "piliod" included, are labels looked up by their
// spelling, so they have to stay as written.
const char* vocabulary_d(char c) {
    static const char* const kDigits[] = {"num0", "num1", "num2", "num3", "num4", "num5", "num6", "num7", "num8", "num9"};
    if (c >= '0' && c <= '9') return kDigits[c - '0'];
    switch (c) {
    case '+': return "plus";
    case '-': return "minus";
    case '@': return "plusminus";
    case 'k': return "k";
    case 'm': return "m";
    case 'g': return "g";
    case ' ': return "space";
    case '.': return "piliod";
    default: return nullptr;
    }
}

// Turns a step code into its text. Codes run from 80 to 176 in steps of 8, a third of a unit each:
// 128 gives index 6 and "#0.0", 136 gives "+0.3". Any other code returns null and leaves index
// unwritten.
const char* step_text(uint32_t code, uint32_t* index) {
    static const char* const kSteps[] = {"-2.0", "-1.7", "-1.3", "-1.0", "-0.7", "-0.3", "#0.0",
                                         "+0.3", "+0.7", "+1.0", "+1.3", "+1.7", "+2.0"};
    if (code < 80 || code > 176 || (code - 80) % 8 != 0) return nullptr;
    if (index != nullptr) *index = (code - 80) / 8;
    return kSteps[(code - 80) / 8];
}

}  // namespace osd

// Looks up the title string of a screen and writes it to its Title_text object. Positions up to 22
// use the extended text style, as their soft keys do.
int32_t DRAW_OSD_DrawScreenTitle(uint32_t position, QvEngineObject* root) {
    if (position > 32 || root == nullptr) return 1;
    const uint16_t* text = DRAW_OSD_GetString(kScreens[position].title, 1);
    if (text == nullptr) return 1;
    return stg_text(root, stg_path(kScreens[position].name, "Title_text"), text, 64, position <= 22);
}

// Prepares and labels the soft keys of a screen that has a name; the Date screen, position 23,
// also gets a centre key. The result is 0 even when nothing is drawn.
int32_t DRAW_OSD_DrawSoftKeys(uint32_t position, QvEngineObject* root) {
    if (position > 31 || root == nullptr) return 0;
    const char* screen = kScreens[position].name;
    if (screen != nullptr) {
        // The trees of the key parts are prepared before the texts are written to them; a part
        // that the screen does not have is passed over.
        for (const char* part : {"SK1Text", "SK1Icon", "SK2Text", "SK2Icon"})
            if (QvEngineObject* o = QvEngineMovie_findObject(root, stg_path(screen, part).c_str())) QvEngineObjectEntity_prepareTree(o);
        uint16_t first = position == 24 ? 697 : position == 27 || position == 28 ? 702 : 712;
        uint16_t second = position == 27 || position == 28 ? 1598 : 701;
        bool extended = position <= 22;
        stg_text(root, stg_path(screen, "SK1Text"), DRAW_OSD_GetString(first, 1), 128, extended);
        stg_text(root, stg_path(screen, "SK2Text"), DRAW_OSD_GetString(second, 1), 128, extended);
    }
    if (position == 23) {
        osd::show_named(QvEngineMovie_findObject(root, "_qvroot.stg.Date.SKCenterIcon"), nullptr, 0);
        stg_text(root, "_qvroot.stg.Date.SKCenterText", DRAW_OSD_GetString(1595, 1), 128, false);
    }
    return 0;
}

int32_t DRAW_OSD_DrawScreenHeader(uint32_t position, QvEngineObject* root) {
    DRAW_OSD_DrawScreenTitle(position, root);
    DRAW_OSD_DrawSoftKeys(position, root);
    return 0;
}

// Turns on the arrows that suit a place in a list: 0 to 2 for sideways lists, 3 to 16 up, 17 down
// and 18 both. Arrows that do not apply are not turned off here, and larger positions light none.
int32_t DRAW_OSD_DrawListArrows(uint32_t item_id, uint32_t position, QvEngineObject* root) {
    auto on = [&](const char* arrow) { osd::draw_named_path(root, item_id, arrow, "on"); };
    if (position == 0) on("ArrowRight");
    else if (position == 1) on("ArrowLeft");
    else if (position == 2) on("ArrowLeft"), on("ArrowRight");
    else if (position <= 16) on("ArrowUp");
    else if (position == 17) on("ArrowDn");
    else if (position == 18) on("ArrowUp"), on("ArrowDn");
    return 0;
}

// Plays the cursor movement of one of nine lists. Moves are 1 for down, -1 for up, 4 for left and
// 6 for right. A move of 0 returns 1, while an unknown move or list returns 0 without drawing.
int32_t DRAW_OSD_DrawListCursor(QvEngineObject* root, uint32_t list, int32_t move) {
    static const char* const kLists[] = {"Meaterlv", "Wblv",  "Stylelv",   "Focusarealv", "Flashlv",
                                         "Tlrlv",    "Isolv", "Flashexlv", "Drivelv"};
    if (move == 0) return 1;
    const char* label = move == 1 ? "movedown" : move == 4 ? "moveleft" : move == 6 ? "moveright" : move == -1 ? "moveup" : nullptr;
    if (label == nullptr || list >= 9) return 0;
    return stg_label(root, stg_path(kLists[list], nullptr), label);
}

// Builds the mode screen for one of three layers: 0 for the main modes, 1 for the scenes, and
// anything else for the picture effects. A code that is not in kModes still gets the frame,
// heading and soft key, but no mode label, name or description. The result is 1 on every path.
int32_t DRAW_OSD_DrawExposureModeScreen(QvEngineObject* root, uint32_t layer, uint32_t mode, int32_t direction) {
    const ExposureMode* m = nullptr;
    for (const ExposureMode& e : kModes)
        if (e.code == mode) m = &e;
    stg_label(root, "_qvroot.stg", "exposuremode");
    osd::show_named(root != nullptr ? QvEngineMovie_findObject(root, "_qvroot.stg.ExposureMode") : nullptr, nullptr, 0);
    for (const char* part : {"SK2Text", "SK2Icon", "SKCenterText", "SKCenterIcon", "SceneSK2Text", "SceneSK2Icon",
                             "SceneSKCenterText", "SceneSKCenterIcon"})
        stg_hide(root, std::string("_qvroot.stg.ExposureMode.") + part);
    std::string variant;
    // The suffix picks the label variant for the direction of the change: mode 1 gives "p" when it
    // stands still, "p_mu" for a negative direction and "p_md" for a positive one.
    if (m != nullptr) variant = std::string(m->label) + (direction < 0 ? "_mu" : direction > 0 ? "_md" : "");
    const std::string base = "_qvroot.stg.ExposureMode";
    const uint16_t* title = m != nullptr ? DRAW_OSD_GetString(m->title, 1) : nullptr;
    const uint16_t* info = m != nullptr ? DRAW_OSD_GetString(m->description, 3) : nullptr;
    if (layer == 0) {
        stg_label(root, base, "Layer1");
        if (m != nullptr) stg_label(root, base + ".Layer1", variant.c_str());
        stg_text(root, base + ".SK1Text", DRAW_OSD_GetString(712, 1), 128, false);
        stg_text(root, base + ".TitleText", DRAW_OSD_GetString(1646, 1), 64, false);
        if (title != nullptr) stg_text(root, base + ".ModeText", title, 1, false);
        if (info != nullptr) stg_text(root, base + ".InfoText", info, 1, false, 8);
    } else {
        const char* group = layer == 1 ? "Layer2" : "pictureeffect";
        stg_label(root, base, group);
        if (m != nullptr) stg_label(root, base + "." + group, variant.c_str());
        stg_text(root, base + ".SceneSK1Text", DRAW_OSD_GetString(712, 1), 128, true);
        stg_text(root, base + ".SceneTitleText", DRAW_OSD_GetString(layer == 1 ? 740 : 2192, 1), 64, false);
        if (title != nullptr) stg_text(root, base + (layer == 1 ? ".SceneModeText" : ".PictureEffectText"), title, 1, true);
        if (info != nullptr)
            stg_text(root, base + (layer == 1 ? ".SceneInfoText" : ".PictureEffectInfoText"), info, 1, true, 8);
    }
    return 1;
}

// Builds the area screen with city, map, offset and summer-time mark, plus the area's current time
// when asked for. An unknown area code shows "!!ERROR" as its offset and leaves city and map as
// they were. The result is 1 on every path.
int32_t DRAW_OSD_DrawAreaScreen(QvEngineObject* root, uint8_t area, uint8_t summer, uint32_t with_time) {
    const std::string base = "_qvroot.stg.Area";
    stg_label(root, "_qvroot.stg", "area");
    for (const char* part : {"", ".SK1Icon", ".SK1Text"})
        osd::show_named(root != nullptr ? QvEngineMovie_findObject(root, (base + part).c_str()) : nullptr, nullptr, 0);
    for (const char* part : {".SK2Text", ".SK2Icon", ".SKCenterIcon", ".SKCenterText"}) stg_hide(root, base + part);
    stg_text(root, base + ".SK1Text", DRAW_OSD_GetString(712, 1), 128, false);
    stg_text(root, base + ".TitleText", DRAW_OSD_GetString(1612, 1), 64, false);
    stg_text(root, base + ".FooterText", DRAW_OSD_GetString(1892, 1), 64, false);
    const Area* a = nullptr;
    for (const Area& r : kAreas)
        if (r.code == area) a = &r;
    // Sixteen units hold the longest offset, "GMT +10.0", with its terminator; a longer text in
    // kAreas has to stay within this.
    uint16_t gmt[16];
    DRAW_OSD_WidenText(a != nullptr ? a->gmt : "!!ERROR", gmt);
    if (a != nullptr) {
        stg_text(root, base + ".CityName", DRAW_OSD_GetString(a->city, 1), 2, true);
        stg_label(root, base + ".Map", a->map);
    }
    stg_text(root, base + ".GMT", gmt, 64, true);
    stg_label(root, base + ".SummerTime", summer == 16 ? "on" : "off");
    if (with_time != 0) {
        DrawOsdTextReq r{};
        r.root = root;
        r.text = DRAW_OSD_AreaTimeText(area, summer);
        r.colour = 18;
        r.horizontal = 64;
        // The time text is made of single bytes, unlike the 16-bit strings written elsewhere on
        // this screen, and the flag says so.
        r.byte_text = 1;
        osd::text_to(root != nullptr ? QvEngineMovie_findObject(root, (base + ".CurrentTimeText").c_str()) : nullptr, &r);
    } else {
        stg_hide(root, base + ".CurrentTimeText");
    }
    return 1;
}

// Selects the cwb screen, hides everything in it and then sets the label of the wanted variant.
// The hiding has to come before that label, or it would cover what the label has just shown.
int32_t DRAW_OSD_CwbPrepare(uint32_t variant, QvEngineObject* root) {
    static const char* const kLabels[] = {"prerec_ovf", "prerec_lv", "setvalcheck"};
    if (variant > 2 || root == nullptr) return 1;
    stg_label(root, "_qvroot.stg", "cwb");
    if (QvEngineObject* cwb = QvEngineMovie_findObject(root, "_qvroot.stg.Cwb")) QvEngineObjectEntity_hideTree(cwb);
    return stg_label(root, "_qvroot.stg.Cwb", kLabels[variant]);
}

int32_t DRAW_OSD_CwbGuide(uint32_t which, QvEngineObject* root) {
    if (which > 1) return 1;
    return stg_text(root, which == 0 ? "_qvroot.stg.Cwb.OpeguideOVF" : "_qvroot.stg.Cwb.OpeguideLV",
                    DRAW_OSD_GetString(1904, 1), 1, false);
}

// Writes two characters and a terminator, so out needs at least three bytes. The range of -9 to 9
// keeps the number to one digit: -4 gives "g4", 5 gives "m5" and 0 gives " 0".
int32_t DRAW_OSD_DrawColourFilterText(int32_t value, char* out) {
    if (out == nullptr || value < -9 || value > 9) return 1;
    if (value == 0) std::snprintf(out, 3, " 0");
    else std::snprintf(out, 3, "%c%d", value < 0 ? 'g' : 'm', value < 0 ? -value : value);
    return 0;
}

// Reads one of the settings 31 to 36, chosen by mode 1 to 6, and draws it as a sign and a digit.
// Stored values outside -3 to 4 are refused.
int32_t DRAW_OSD_DrawWbAdjustValue(QvEngineObject* root, uint32_t item_id, uint32_t mode) {
    if (mode < 1 || mode > 6) return 1;
    uint8_t raw = 0;
    if (STG_GetValue(0, static_cast<int32_t>(30 + mode), &raw) != 0) return 1;
    // The setting is stored as a byte but holds a signed number, so 253 is read as -3.
    auto v = static_cast<int8_t>(raw);
    if (v < -3 || v > 4) return 1;
    // The text is two characters in every case, because "%+d" writes the plus sign too and zero is
    // given '@'. The sign goes to figure2 and the digit to figure1: -3 draws "minus" and "num3",
    // and 0 draws "plusminus" and "num0".
    char text[4];
    if (v == 0) std::snprintf(text, sizeof text, "@0");
    else std::snprintf(text, sizeof text, "%+d", v);
    int32_t rc = osd::draw_named_path(root, item_id, "figure2", osd::vocabulary_d(text[0]));
    return rc | osd::draw_named_path(root, item_id, "figure1", osd::vocabulary_d(text[1]));
}
