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

// ---- playback information items ------------------------------------------------------------------

namespace {

std::string_view tail_of(const char* path) {
    std::string_view p = path != nullptr ? path : "";
    size_t second = p.find('.', 8);
    return second == std::string_view::npos ? std::string_view() : p.substr(second + 1);
}

bool ends_with(std::string_view s, std::string_view end) { return s.size() >= end.size() && s.substr(s.size() - end.size()) == end; }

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
    int32_t m = v < 0 ? -v : v;
    std::snprintf(out, size, "%c%d.%d", v < 0 ? '-' : '+', m / 10, m % 10);
}

}  // namespace

int32_t DRAW_OSD_DrawShutterFigures(QvEngineObject* root, uint32_t object_id, uint32_t d, uint32_t n, uint32_t colour) {
    char text[16], field[8];
    if (root == nullptr || DRAW_OSD_ShutterText(d, n, text, sizeof text) != 0) return 1;
    std::snprintf(field, sizeof field, "%6.6s", text);
    return digits_of(root, object_id, field, 6, colour);
}

int32_t DRAW_OSD_DrawApertureFigures(QvEngineObject* root, uint32_t object_id, uint32_t tenths, uint32_t colour) {
    std::string_view t = tail_of(DRAW_OSD_GetPath(object_id));
    std::string_view scene = DRAW_OSD_GetPath(object_id) != nullptr ? std::string_view(DRAW_OSD_GetPath(object_id)) : "";
    if (root == nullptr || t != "Aperture" ||
        (scene.rfind("_qvroot.play_hist.", 0) != 0 && scene.rfind("_qvroot.play_info_on.", 0) != 0))
        return 1;
    char text[16];
    std::snprintf(text, sizeof text, "%u", tenths);
    size_t n = std::strlen(text);
    char out[8];
    if (text[n - 1] != '0') std::snprintf(out, sizeof out, "%.*s.%c", static_cast<int>(n - 1), text, text[n - 1]);
    else std::snprintf(out, sizeof out, "%.*s ", static_cast<int>(n - 1), text);
    return digits_of(root, object_id, out, 3, colour);
}

int32_t DRAW_OSD_DrawIso(QvEngineObject* root, const char* path, uint32_t iso, uint32_t colour) {
    if (root == nullptr || path == nullptr || iso > 12800) return 1;
    QvEngineObject* item = QvEngineMovie_findObject(root, path);
    if (item == nullptr) return 1;
    uint32_t digits = iso >= 10000 ? 5 : iso >= 1000 ? 4 : iso >= 10 ? 3 : 1;
    if (iso >= 10 && iso < 100) digits = 2;
    const char* label = digits == 5 ? "iso4" : digits == 4 ? "iso3" : digits >= 2 ? "iso2" : "iso1";
    if (osd::show_named(item, label, 0) != 0) return 1;
    char text[8];
    std::snprintf(text, sizeof text, "%5u", iso);
    std::string copy = path;
    return DRAW_OSD_DrawDigits(root, copy.c_str(), text, 5, colour);
}

int32_t DRAW_OSD_DrawInfoNumber(QvEngineObject* root, uint32_t object_id, int16_t value, uint32_t colour) {
    const char* full = DRAW_OSD_GetPath(object_id);
    if (root == nullptr || full == nullptr) return 1;
    std::string path = full;
    std::string_view t = tail_of(path.c_str());
    char text[16];
    uint32_t cells = 4;
    if (t == "Iso") return DRAW_OSD_DrawIso(root, path.c_str(), value < 0 ? 0 : static_cast<uint32_t>(value), colour);
    if (t == "FocusLen") {
        std::snprintf(text, sizeof text, "%4d", value);
    } else if (t == "Wb.CompVol") {
        cells = 2;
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

int32_t DRAW_OSD_DrawTotal(QvEngineObject* root, uint32_t object_id, uint32_t current, uint32_t total, uint32_t colour) {
    std::string_view t = tail_of(DRAW_OSD_GetPath(object_id));
    char text[24];
    if (root == nullptr) return 1;
    if (t == "Total") {
        if (current >= 100000 || total >= 100000) return 1;
        char pair[16];
        std::snprintf(pair, sizeof pair, "%u/%u", current, total);
        std::snprintf(text, sizeof text, "%11s", pair);
        return digits_of(root, object_id, text, 11, colour);
    }
    if (t == "TotalFolder") {
        std::snprintf(text, sizeof text, "%u/%u", current, total);
        if (std::strlen(text) > 7) return 1;
        return digits_of(root, object_id, text, 7, colour);
    }
    return 1;
}

int32_t DRAW_OSD_DrawFileNumber(QvEngineObject* root, uint32_t object_id, uint32_t folder, uint32_t file) {
    const char* full = DRAW_OSD_GetPath(object_id);
    if (root == nullptr || full == nullptr || !ends_with(full, ".FileNum")) return 1;
    std::string path = full;
    char fo[8], fi[8];
    std::snprintf(fo, sizeof fo, "%03u", folder % 1000);
    std::snprintf(fi, sizeof fi, "%04u", file % 10000);
    int32_t rc = 0;
    for (int i = 0; i < 3; ++i)
        rc |= DRAW_OSD_DrawGlyphAt(root, (path + ".Fo_figure" + std::to_string(3 - i)).c_str(), fo[i], 0);
    for (int i = 0; i < 4; ++i)
        rc |= DRAW_OSD_DrawGlyphAt(root, (path + ".Fi_figure" + std::to_string(4 - i)).c_str(), fi[i], 0);
    return rc != 0 ? 1 : 0;
}

int32_t DRAW_OSD_DrawBattery(QvEngineObject* root, uint32_t object_id, uint32_t percent, uint32_t colour) {
    const char* full = DRAW_OSD_GetPath(object_id);
    if (root == nullptr || full == nullptr || !ends_with(full, ".Battery1.normal") || percent > 999) return 1;
    std::string path = full;
    path.resize(path.size() - std::strlen(".normal"));
    char text[8];
    std::snprintf(text, sizeof text, "%3u", percent);
    return DRAW_OSD_DrawDigits(root, path.c_str(), text, 3, colour);
}

int32_t DRAW_OSD_DrawPlayTime(QvEngineObject* root, uint32_t object_id, uint32_t seconds) {
    if (root == nullptr) return 1;
    const char* item = object_id == 8917 ? "_qvroot.playback.TotalTime" : "_qvroot.playback.Duration";
    if (seconds > 359999) seconds = 359999;
    const uint32_t digits[6] = {seconds / 36000, seconds / 3600 % 10, seconds / 600 % 6, seconds / 60 % 10, seconds / 10 % 6, seconds % 10};
    static const char* const kCells[] = {"H_figure1", "H_figure2", "M_figure1", "M_figure2", "S_figure1", "S_figure2"};
    int32_t rc = 0;
    for (int i = 0; i < 6; ++i) {
        char path[96];
        std::snprintf(path, sizeof path, "%s.%s.no32_%u", item, kCells[i], digits[i]);
        rc = DRAW_OSD_GotoLabelNameByPath(root, path, "white", 0);
    }
    return rc;
}

int32_t DRAW_OSD_DrawDate(QvEngineObject* root, const char* date_path, const char* clock_path, const DrawOsdDate* date) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    static const char* const kOrders[] = {"Ymd", "Mdy", "Dmy"};
    if (root == nullptr || date_path == nullptr || date == nullptr || date->order > 2) return 1;
    QvEngineObject* d = QvEngineMovie_findObject(root, date_path);
    if (d == nullptr) return 1;
    osd::show_named(d, nullptr, 0);
    int32_t failed = 0;
    std::string base = std::string(date_path) + "." + kOrders[date->order];
    for (int o = 0; o < 3; ++o)
        if (o != date->order) osd::hide(QvEngineMovie_findObject(root, (std::string(date_path) + "." + kOrders[o]).c_str()));
    auto cells = [&](const char* prefix, const char* text) {
        size_t n = std::strlen(text);
        for (size_t i = 0; i < n; ++i)
            failed |= DRAW_OSD_DrawGlyphAt(root, (base + "." + prefix + std::to_string(n - i)).c_str(), text[i], 0);
    };
    char text[16];
    std::snprintf(text, sizeof text, "%4u", date->year);
    cells("Y_figure", text);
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
        base = cbase;
        unsigned hour = date->hour;
        QvEngineObject* ampm = QvEngineMovie_findObject(root, (cbase + ".Ampm").c_str());
        if (date->order == 2) {
            osd::hide(ampm);
        } else {
            failed |= osd::show_named(ampm, hour < 12 ? "am" : "pm", 0);
            hour = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
        }
        std::snprintf(text, sizeof text, "%2u", hour);
        cells("H_figure", text);
        std::snprintf(text, sizeof text, "%02u", date->minute);
        cells("M_figure", text);
    }
    return failed != 0 ? 1 : 0;
}

int32_t DRAW_OSD_DrawIndexCursor(QvEngineObject* root, uint32_t cursor_base, uint32_t position) {
    QvEngineObject* base = DRAW_OSD_FindObject(root, cursor_base);
    if (base == nullptr || !ends_with(DRAW_OSD_GetPath(cursor_base), ".CursorBase")) return 1;
    uint32_t count = 0;
    for (QvEngineObject* c = QvEngineObjectEntity_firstChild(base); c != nullptr; c = c->next)
        if (std::strncmp(QvEngineObject_nameText(c) != nullptr ? QvEngineObject_nameText(c) : "", "Cursor", 6) == 0) ++count;
    if (position != 0xFFFF && position >= count) return 1;
    osd::show_named(base, nullptr, 0);
    int32_t rc = 0;
    for (uint32_t i = 0; i < count; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "Cursor%u", i + 1);
        rc |= osd::show_named(QvEngineMovie_findObject(base, name), i == position ? "on" : "off", 0);
    }
    return rc;
}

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

int32_t DRAW_OSD_DrawTenthsCells(QvEngineObject* root, uint32_t item_id, int32_t value, uint32_t colour) {
    char text[8];
    if (root == nullptr || DRAW_OSD_TenthsText(value, text, 5) != 0) return 1;
    return DRAW_OSD_DrawDigitsInList(root, item_id + 1, text, 4, colour, 1);
}

int32_t DRAW_OSD_DrawStepCells(QvEngineObject* root, uint32_t item_id, int32_t step, uint32_t colour) {
    char text[8];
    if (root == nullptr) return 1;
    std::snprintf(text, sizeof text, "%c%1d", step >= 1 ? '+' : step == 0 ? 'p' : '-', (step < 0 ? -step : step) % 10);
    return DRAW_OSD_DrawDigitsInList(root, item_id + 1, text, 2, colour, 2);
}

int32_t DRAW_OSD_DrawKelvinCells(QvEngineObject* root, uint32_t item_id, uint32_t kelvin, uint32_t colour) {
    char text[12];
    if (root == nullptr || kelvin == 0 || kelvin > 9999) return 1;
    std::snprintf(text, sizeof text, "%4uK", kelvin);
    return DRAW_OSD_DrawDigitsInList(root, item_id + 1, text, 5, colour, 2);
}

int32_t DRAW_OSD_DrawColourShiftCells(QvEngineObject* root, uint32_t item_id, int8_t shift, uint32_t colour) {
    char text[8];
    if (root == nullptr || shift == 0) return 1;
    std::snprintf(text, sizeof text, "%c%1d", shift > 0 ? 'M' : 'G', (shift > 0 ? shift : -shift) % 10);
    return DRAW_OSD_DrawDigitsInList(root, item_id + 1, text, 2, colour, 2);
}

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

int32_t DRAW_OSD_DrawAfFrames(QvEngineObject* root, uint32_t object_id, const DrawOsdRect* rect, uint32_t style, uint32_t mode) {
    QvEngineObject* item = DRAW_OSD_FindObject(root, object_id);
    if (item == nullptr) return 1;
    if (style == 0xFFFF) return osd::hide(item);
    osd::show_named(item, nullptr, 0);
    if (style == 0) return 0;
    uint32_t colour = style == 1 ? 0xFFFFFF : style == 2 ? 0x00FF00 : style == 3 ? 0xFF6800 : 0xFFFFFFFF;
    if (colour == 0xFFFFFFFF || rect == nullptr) return 1;
    const DrawOsdRect& r = *rect;
    if (r.x >= 640 || r.y >= 480 || r.width <= 8 || r.width >= 480 || r.height <= 8 || r.height >= 480) return 1;
    int32_t down = mode == 1 ? 38 : 0;
    struct Pass {
        const char* sides[4];
        int32_t t, inset;
        uint32_t colour;
    } passes[] = {{{"Left_back", "Right_back", "Top_back", "Bottom_back"}, 8, 0, 0x000000},
                  {{"Left", "Right", "Top", "Bottom"}, 4, 2, colour}};
    for (const Pass& p : passes) {
        int32_t x = r.x, y = r.y + down, w = r.width, h = r.height, t = p.t, i = p.inset;
        const int32_t place[4][4] = {{x + i, y + i, 0x10000, ((h - 2 * i) << 16) / t},
                                     {x + w - t - i, y + i, 0x10000, ((h - 2 * i) << 16) / t},
                                     {x + i, y + i, ((w - 2 * i) << 16) / t, 0x10000},
                                     {x + i, y + h - t - i, ((w - 2 * i) << 16) / t, 0x10000}};
        for (int s = 0; s < 4; ++s) {
            QvEngineObject* side = QvEngineMovie_findObject(item, p.sides[s]);
            if (side == nullptr || osd::show_named(side, nullptr, 0) != 0 || QvEngineObjectEntity_setColor(side, p.colour) < 0 ||
                QvEngineObjectEntity_setPosition(side, place[s][0] * 65536, place[s][1] * 65536) < 0 ||
                QvEngineObjectEntity_setScale(side, place[s][2], place[s][3]) < 0)
                return 1;
        }
    }
    return 0;
}

int32_t DRAW_OSD_DrawSmileLevel(QvEngineObject* root, uint32_t object_id, uint32_t level) {
    if (root == nullptr || object_id != 17413 || level > 100) return 1;
    osd::draw_named(root, object_id, nullptr);
    int32_t rc = 1;
    uint32_t remaining = level;
    for (int k = 1; k <= 5; ++k) {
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

int32_t DRAW_OSD_DrawBlinkingLabel(QvEngineObject* root, uint32_t object_id, uint16_t label_id) {
    DrawOsdItemReq request{root, object_id, label_id, static_cast<uint16_t>(label_id == 2226 ? 1 : 0), 0};
    if (label_id == 2226) {
        DRAW_OSD_BlinkAdd(root, object_id);
        request.blink = 0;
    }
    return DRAW_OSD_DrawObject(&request);
}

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
    uint16_t dial = previous < current ? current : static_cast<uint16_t>(current + 12);
    if (previous == automatic && current == kinshi) dial = kinshi;
    if (previous == kinshi && current == automatic) dial = static_cast<uint16_t>(automatic + 12);
    rc |= DRAW_OSD_GotoLabelNameByPath(root, "_qvroot.recmodedial.Dial", DRAW_OSD_GetLabel(dial), 0);
    for (const auto& i : kIcons)
        if (DRAW_OSD_FindLabel(i.label) == current)
            rc |= DRAW_OSD_GotoLabelNameByPath(root, (std::string("_qvroot.recmodedial.Dial.") + i.icon).c_str(), "_forcus", 0);
    return rc != 0 ? 1 : 0;
}
