// The settings module's view: the dispatcher of its view requests (kind 0 draws the current
// state's screen, kind 12 refreshes the frame's three objects) and the drawing of the
// white-balance screen into the settings scene's texts.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/stg/stg.h"
#include "app/ui/rec/rec.h"
#include "app/ui/draw_osd.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"
#include "app/ui/stg/stg_wb.h"

namespace {

constexpr uint32_t kViewDraw = 0, kViewUpdate = 12;
constexpr uint32_t kRequestKinds[] = {kViewDraw, kViewUpdate};
constexpr uint32_t kWhite = 1, kYellow = 6, kGrey = 7;
constexpr uint16_t kStrWbTitle = 812, kStrFirstMode = 2250, kStrShift = 2260, kStrTempFocused = 2261,
                   kStrFilterFocused = 2262, kStrTempFilter = 2263, kStrWbKeys = 2264, kStrKeysNoDel = 2265;
constexpr int32_t kRowsShown = 5, kKeySlots = 4;
constexpr uint32_t kItemCustom = 8;  // the white balance's "Custom" row

struct DrawRow {
    uint32_t state;
    int32_t (*draw)();
};
constexpr DrawRow kDrawTable[] = {{3331, view_wb_Layer1},   {3591, view_wb_Layer2},   {3602, view_exposuremode_Layer1},
                                  {3334, view_single_Layer1}, {3343, view_single_Layer1}, {3346, view_single_Layer1},
                                  {3375, view_grin_Layer1},   {3378, view_bright_Draw},   {3379, view_bright_Draw},
                                  {3381, view_bright_Draw},   {3384, view_date_Draw},     {3386, view_date_Draw},
                                  {3702, view_area_Layer1},   {3703, view_area_Layer1},
                                  {3572, view_viewchange_Layer1}, {3573, view_viewchange_Layer1},
                                  {3401, view_recfunc_Draw},  {3402, view_recfunc_Draw},
                                  {3501, view_del_Layer1},    {3502, view_del_Layer1},
                                  {3511, view_del_Layer1},    {3512, view_del_Layer1},
                                  {3541, view_index_Layer1},  {3542, view_index_Layer1},
                                  {3531, view_index_Layer1},  {3532, view_index_Layer1},
                                  {3340, view_single_Layer1}, {3337, view_single_Layer1},
                                  {3372, view_single_Layer1}, {3349, view_single_Layer1},
                                  {3352, view_single_Layer1}, {3358, view_drive_Layer1},
                                  {3361, view_drive_Layer1},  {3364, view_mood_Draw},
                                  {3365, view_mood_Draw},     {3521, view_dpof_Draw},
                                  {3522, view_dpof_Draw},     {3523, view_dpof_Draw},
                                  {3551, view_slideshow_Draw}, {3552, view_slideshow_Draw},
                                  {3553, view_slideshow_Draw}};
// The states that draw on the panel.
bool on_panel(uint32_t state) {
    return state == 3331 || state == 3591 || state == 3334 || state == 3343 || state == 3346 || state == 3375 ||
           state == 3378 || state == 3379 || state == 3381 || state == 3384 || state == 3386 ||
           state == 3702 || state == 3703 || state == 3572 || state == 3573 || state == 3401 || state == 3402 ||
           (state >= 3501 && state <= 3507) || (state >= 3511 && state <= 3517) || state == 3541 || state == 3542 ||
           state == 3531 || state == 3532 || state == 3340 || state == 3337 || state == 3372 || state == 3349 ||
           state == 3352 || state == 3358 || state == 3361 || state == 3364 || state == 3365 ||
           (state >= 3521 && state <= 3529) || (state >= 3551 && state <= 3556) || state == 3602;
}

// The panel's objects (see the settings scene's "wb" clip).
struct PanelIds {
    uint32_t title, title_icon, title_icon_back, qf_guide;
    // A row's text beside its mark, or across the cell where the row has none.
    uint32_t rows[kRowsShown], wide_rows[kRowsShown], icons[kRowsShown], icon_backs[kRowsShown], cells[kRowsShown];
    // The same boxes in the smaller font, for a text too long for the normal one.
    uint32_t small_rows[kRowsShown], small_wide_rows[kRowsShown];
    uint32_t cursor, detail, detail_large, detail_back, arrow_up, arrow_down, scroll, scroll_thumb;
    uint32_t value, value_small, value_back, info;
    uint32_t keys[kKeySlots], key_texts[kKeySlots], key_caps[kKeySlots][3];
};
// The key caps' widths (small, middle, large) and the widths of a character of the bar's font.
constexpr int32_t kCapWidths[3] = {72, 100, 140};
constexpr int32_t kKeyChar = 17, kActionChar = 15, kKeyTextWidth = 140;
uint32_t panel_path(const char* name, int32_t n = 0) {
    char path[48];
    if (n > 0) std::snprintf(path, sizeof path, "_qvroot.wb.%s%d", name, static_cast<int>(n));
    else std::snprintf(path, sizeof path, "_qvroot.wb.%s", name);
    return DRAW_OSD_RegisterPath(path);
}
const PanelIds& wb_ids() {
    static const PanelIds ids = [] {
        PanelIds p{};
        p.title = panel_path("Title");
        p.title_icon = panel_path("TitleIcon");
        p.title_icon_back = panel_path("TitleIconBack");
        p.qf_guide = panel_path("QfGuide");
        for (int32_t i = 0; i < kRowsShown; ++i) {
            p.rows[i] = panel_path("Row", i + 1);
            p.wide_rows[i] = panel_path("WideRow", i + 1);
            p.small_rows[i] = panel_path("RowS", i + 1);
            p.small_wide_rows[i] = panel_path("WideRowS", i + 1);
            p.icons[i] = panel_path("Icon", i + 1);
            p.icon_backs[i] = panel_path("IconBack", i + 1);
            p.cells[i] = panel_path("Cell", i + 1);
        }
        p.cursor = panel_path("Cursor");
        p.detail = panel_path("Detail");
        p.detail_large = panel_path("DetailL");
        p.detail_back = panel_path("DetailBack");
        p.arrow_up = panel_path("ArrowUp");
        p.arrow_down = panel_path("ArrowDn");
        p.scroll = panel_path("ScrollBar");
        p.scroll_thumb = panel_path("ScrollBar.Inner");
        p.value = panel_path("Value");
        p.value_small = panel_path("ValueS");
        p.value_back = panel_path("ValueBack");
        p.info = panel_path("Info");
        for (int32_t i = 0; i < kKeySlots; ++i) {
            p.keys[i] = panel_path("Key", i + 1);
            p.key_texts[i] = panel_path("KeyText", i + 1);
            const char* caps[3] = {"KeyCapS", "KeyCapM", "KeyCapL"};
            for (int32_t c = 0; c < 3; ++c) p.key_caps[i][c] = panel_path(caps[c], i + 1);
        }
        return p;
    }();
    return ids;
}

QvEngineObject* s_root = nullptr;  // the settings scenario while a view draws

// ---- the panel's animations -------------------------------------------------------------------
// A move slides the panel into place over a few ticks of the application's frame timer (each
// asked for with APP_SetBusyOn): after a cursor move on a list that turns round its middle row
// the rows come from where they were (animation kinds 1, the cursor up, and -1, down), after a
// quick-function jump the list comes in from the side of the slot it left for (4 backwards, 6
// forwards), and after a dial step of the recording-function menu the arch of values turns by
// one mark (the menu asks with view_stg_PanelTurnValue).
enum class Slide { kNone, kRows, kSideways, kValue };
struct PanelAnim {
    Slide what = Slide::kNone;
    int32_t sign = 0;  // the side the slide starts from: -1 above or left, +1 below or right
    int32_t left = 0;  // ticks to go
};
PanelAnim s_anim;
Slide s_turn = Slide::kNone;  // a value turn asked for during the drawing
int32_t s_turn_sign = 0;
constexpr int32_t kAnimTicks = 3;
constexpr int32_t kRowPitch = 50, kSideSlide = 160, kValueSlide = 64;
void show_row_parts(int32_t slot, bool cell, bool back);

// What one drawing of the panel put on it: the focused row (and its icon, shown large beside
// the list) and the list's position, which the end of the drawing turns into the cursor bar,
// the detail tile, the arrows and the scroll bar.
struct PanelDraw {
    int32_t focused = -1;
    std::u16string focused_icon;
    int32_t total = 0, position = 0;
    bool info = false;  // a description lies where the value strip is
    bool cursor_shown = false;
};
PanelDraw s_draw;

void set_shown(uint32_t id, bool shown) {
    QvEngineObject* object = s_root != nullptr ? DRAW_OSD_FindObject(s_root, id) : nullptr;
    if (object == nullptr) return;
    if (shown) {
        QvEngineObjectEntity_prepareAncestors(object);
        QvEngineObjectEntity_show(object);
    } else {
        QvEngineObjectEntity_hide(object);
    }
}
void move_to(uint32_t id, int32_t x, int32_t y) {
    QvEngineObject* object = s_root != nullptr ? DRAW_OSD_FindObject(s_root, id) : nullptr;
    if (object == nullptr) return;
    QvEngineObjectEntity_prepareAncestors(object);
    QvEngineObjectEntity_setPosition(object, x * 65536, y * 65536);
}

int32_t put_text(uint32_t id, const uint16_t* text, uint32_t colour, uint32_t horizontal = 1) {
    static const uint16_t kEmpty[] = {' ', 0};
    DrawOsdTextReq request{};
    request.root = s_root;
    request.object_id = id;
    request.text = text != nullptr && text[0] != 0 ? text : kEmpty;
    request.colour = colour;
    request.horizontal = horizontal;
    return DRAW_OSD_SetText(&request);
}
int32_t put_u16(uint32_t id, const std::u16string& text, uint32_t colour, uint32_t horizontal = 1) {
    return put_text(id, reinterpret_cast<const uint16_t*>(text.c_str()), colour, horizontal);
}
bool blank(const uint16_t* text) {
    for (size_t i = 0; text != nullptr && text[i] != 0; ++i)
        if (text[i] != ' ') return false;
    return true;
}
std::u16string widen(const char* text) {
    std::u16string out;
    for (size_t i = 0; text != nullptr && text[i] != 0; ++i) out.push_back(static_cast<uint8_t>(text[i]));
    return out;
}
std::u16string of_string(uint16_t string) {
    std::u16string out;
    const uint16_t* s = string != 0 ? DRAW_OSD_GetString(string, 1) : nullptr;
    for (size_t i = 0; s != nullptr && s[i] != 0; ++i) out.push_back(static_cast<char16_t>(s[i]));
    return out;
}

// The icon slot of a value: the mark the camera shows for it, found by the value's name.
struct IconRow {
    const char* name;
    const char16_t* icon;
};
constexpr IconRow kIcons[] = {
    {"Auto WB", u"AWB"},          {"Daylight", u"\u2600"},        {"Shade", u"\u2302"},
    {"Cloudy", u"\u2601"},        {"Incandescent", u"\u273A"},    {"Fluorescent", u"\u2261"},
    {"Flash", u"WB\u26A1"},        {"C.Temp./Filter", u"K"},       {"Custom", u"\u25E2C"},
    {"Custom Setup", u"\u25E2SET"}, {"Flash Off", u"\u26A1OFF"},  {"Autoflash", u"\u26A1A"},
    {"Fill-flash", u"\u26A1"},     {"Slow Sync.", u"\u26A1SL"},    {"Rear Sync.", u"\u26A1R"},
    {"Multi", u"(\u25CE)"},        {"Center", u"(\u25C9)"},        {"Spot", u"(\u2022)"},
    {"Single shot", u"\u25A1"},    {"Continuous", u"\u25A4"},      {"Speed priority continuous", u"\u25A4H"},
    {"Self-timer", u"\u2299"},      {"Self-timer, continuous", u"\u2299\u25A4"}, {"Bracket", u"BRK"},
    {"Remote", u"RMT"},            {"Single-shot AF", u"AF-S"},    {"Continuous AF", u"AF-C"},
    {"Manual focus", u"MF"},       {"Off", u"OFF"},               {"On", u"ON"},
    {"Still", u"\u25A3"},          {"Movie", u"\u25B6"},           {"Auto", u"AUTO"},
    {"Manual", u"M"},              {"High", u"H"},                {"Middle", u"M"},
    {"Low", u"L"},                {"Single-shot Adv.", u"\u25A1"}, {"Continuous Adv.", u"\u25A4"},
    {"Speed Priority Cont.", u"\u25A4H"}, {"Self-timer(Cont.)", u"\u2299\u25A4"}, {"Bracket: Cont.", u"BRK"},
    {"WB bracket", u"WB\u00B1"},     {"Remote Cdr.", u"RMT"},        {"TLR", u"TLR"},
    {"Auto HDR", u"HDR"},         {"Sunny Weather", u"\u2600"},    {"Flexible Spot", u"[\u2022]"},
    {"Automatic AF", u"AF-A"},
};
// The title bar's icon of a screen, by its title.
constexpr IconRow kTitleIcons[] = {
    {"White Balance", u"WB"},     {"ISO", u"ISO"},                {"Flash Mode", u"\u26A1"},
    {"Metering Mode", u"(\u25CE)"}, {"Drive Mode", u"\u25A4"},     {"TLR/Auto HDR", u"TLR"},
    {"Grin Trigger", u"\u263A"},   {"Face Detection", u"\u263A"},  {"Date/Time Setup", u"\u25F7"},
    {"LCD Brightness", u"\u2600"}, {"Delete", u"\u2716"},          {"Protect", u"O\u2500"},
    {"Specify Printing", u"DPOF"}, {"Slide Show", u"\u25B6"},      {"Image Index", u"\u25A6"},
    {"Area Setting", u"\u25CD"},   {"Still/Movie Select", u"\u25A3"}, {"Custom White Balance", u"\u25E2"},
    {"Tone Palette", u"\u25D0"},   {"Autofocus mode", u"AF"},      {"Autofocus Area", u"[ ]"},
    {"Flash Compensation", u"\u26A1\u00B1"}, {"Shooting Mode", u"P"},
};
std::u16string icon_of(const IconRow* table, size_t count, const std::u16string& name) {
    if (name.compare(0, 4, u"ISO ") == 0 && name.size() > 4) return name.substr(4);
    for (size_t i = 0; i < count; ++i)
        if (name == widen(table[i].name)) return table[i].icon;
    return {};
}

// Whether a text fits a box of the panel on one line: the text engine wraps a longer one and
// shows only its last line. The widths are the advances of the panel's font (printable ASCII,
// in 1/2048 of the font size; any other character is taken as wide as the widest marks), and
// the engine draws a font of nominal size S at 88 % of S.
constexpr uint16_t kAdvance[95] = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716,
};
constexpr uint32_t kOtherAdvance = 2048, kFontUnits = 2048;
constexpr int32_t kFontNormal = 36, kFontSmall = 28, kFontLarge = 60;
// The boxes' widths; a large mark keeps a margin of a tenth of its tile on either side.
constexpr int32_t kRowBox = 296, kWideRowBox = 380, kDetailBox = 122, kValueBox = 560;
bool fits(const std::u16string& text, int32_t font, int32_t box) {
    uint64_t units = 0;
    for (char16_t c : text) units += c >= 32 && c < 127 ? kAdvance[c - 32] : kOtherAdvance;
    return units * static_cast<uint64_t>(font) * 88 / 100 <= static_cast<uint64_t>(box) * kFontUnits;
}

// A row: its cell, its icon slot (hidden for a value without a mark) and its text; the focused
// row's text lies on the cursor bar.
// The text of a row: in the narrow box beside the mark or in the wide one, in the normal font
// or, when it would not fit, in the smaller one; the other three boxes are emptied.
int32_t put_row_text(int32_t slot, const std::u16string& text, bool beside_mark, uint32_t colour) {
    const PanelIds& ids = wb_ids();
    const uint32_t boxes[4] = {ids.rows[slot], ids.small_rows[slot], ids.wide_rows[slot], ids.small_wide_rows[slot]};
    bool small = !fits(text, kFontNormal, beside_mark ? kRowBox : kWideRowBox);
    int32_t chosen = (beside_mark ? 0 : 2) + (small ? 1 : 0), rc = 0;
    for (int32_t i = 0; i < 4; ++i) rc |= put_u16(boxes[i], i == chosen ? text : std::u16string(), colour);
    return rc;
}
int32_t put_row(int32_t slot, const std::u16string& text, bool focused, bool grey, const std::u16string& mark_of) {
    const PanelIds& ids = wb_ids();
    bool shown = !text.empty() && !blank(reinterpret_cast<const uint16_t*>(text.c_str()));
    std::u16string icon = shown ? icon_of(kIcons, sizeof kIcons / sizeof kIcons[0], mark_of) : std::u16string();
    show_row_parts(slot, shown, !icon.empty());
    int32_t rc = put_u16(ids.icons[slot], icon, grey ? kGrey : kWhite, 2);
    // A row without a mark starts where the mark would be and has the cell's width.
    rc |= put_row_text(slot, shown ? text : std::u16string(), !icon.empty(), grey ? kGrey : kWhite);
    if (focused && shown) {
        s_draw.focused = slot;
        s_draw.focused_icon = icon;
    }
    return rc;
}

// The key bar: "KEY Action" pairs (apart by two spaces or more, or each starting with a key
// mark of the font) as a cap with the key's name and the action beside it.
std::u16string key_name(char16_t mark) {
    switch (mark) {
        case 0xEB01: return u"SET";
        case 0xEB06: return u"\u25C0\u25B6";
        case 0xEB07: return u"\u25B2\u25BC";
        default: return u"\u25CF";
    }
}
bool key_mark(char16_t c) { return c >= 0xEB00 && c <= 0xEB29; }
int32_t put_keys(const std::u16string& line) {
    const PanelIds& ids = wb_ids();
    std::vector<std::u16string> segments;
    std::u16string current;
    for (size_t i = 0; i < line.size(); ++i) {
        char16_t c = line[i];
        bool gap = c == ' ' && i + 1 < line.size() && line[i + 1] == ' ';
        if ((gap || key_mark(c)) && !current.empty()) {
            segments.push_back(current);
            current.clear();
        }
        if (gap) {
            while (i + 1 < line.size() && line[i + 1] == ' ') ++i;
            continue;
        }
        if (c == ' ' && current.empty()) continue;
        current.push_back(c);
    }
    if (!current.empty()) segments.push_back(current);
    int32_t rc = 0, x = 16;
    for (int32_t k = 0; k < kKeySlots; ++k) {
        std::u16string key, action;
        if (static_cast<size_t>(k) < segments.size()) {
            const std::u16string& s = segments[static_cast<size_t>(k)];
            if (key_mark(s[0])) {
                key = key_name(s[0]);
                action = s.substr(1);
            } else {
                size_t space = s.find(u' ');
                key = s.substr(0, space);
                action = space == std::u16string::npos ? std::u16string() : s.substr(space + 1);
            }
            while (!action.empty() && action[0] == ' ') action.erase(0, 1);
        }
        // A key's cap (the narrowest that holds its name) and action follow the one before;
        // what does not fit is left out.
        int32_t need = static_cast<int32_t>(key.size()) * kKeyChar + 12, cap = 0;
        while (cap < 2 && kCapWidths[cap] < need) ++cap;
        int32_t width = kCapWidths[cap];
        int32_t action_width = static_cast<int32_t>(action.size()) * kActionChar;
        if (action_width > 150) action_width = 150;
        bool fits = !key.empty() && x + width + 8 + action_width <= 632;
        for (int32_t c = 0; c < 3; ++c) set_shown(ids.key_caps[k][c], fits && c == cap);
        set_shown(ids.keys[k], fits);
        set_shown(ids.key_texts[k], fits);
        if (!fits) continue;
        move_to(ids.key_caps[k][cap], x, 438);
        move_to(ids.keys[k], x + width / 2 - kKeyTextWidth / 2, 438);
        move_to(ids.key_texts[k], x + width + 8, 438);
        rc |= put_u16(ids.keys[k], key, kWhite, 2);
        rc |= put_u16(ids.key_texts[k], action, kWhite);
        x += width + 8 + action_width + 20;
    }
    return rc;
}

// A row's cell and its mark's tile, shown or hidden; a move shows an object again, so the
// animation hides them again after each move.
bool s_cell_shown[kRowsShown], s_back_shown[kRowsShown];
void show_row_parts(int32_t slot, bool cell, bool back) {
    const PanelIds& ids = wb_ids();
    s_cell_shown[slot] = cell;
    s_back_shown[slot] = back;
    set_shown(ids.cells[slot], cell);
    set_shown(ids.icon_backs[slot], back);
}

// The rows' and the value strip's places as the scene lays them out, moved by an offset.
void place_rows(int32_t dx, int32_t dy) {
    const PanelIds& ids = wb_ids();
    for (int32_t i = 0; i < kRowsShown; ++i) {
        int32_t y = 50 * i + dy;
        move_to(ids.cells[i], 32 + dx, 74 + y);
        move_to(ids.icon_backs[i], 34 + dx, 78 + y);
        if (!s_cell_shown[i]) set_shown(ids.cells[i], false);
        if (!s_back_shown[i]) set_shown(ids.icon_backs[i], false);
        move_to(ids.icons[i], 36 + dx, 79 + y);
        move_to(ids.rows[i], 138 + dx, 79 + y);
        move_to(ids.small_rows[i], 138 + dx, 79 + y);
        move_to(ids.wide_rows[i], 48 + dx, 79 + y);
        move_to(ids.small_wide_rows[i], 48 + dx, 79 + y);
    }
    // The cursor bar comes in from the side with its row; a turning list turns under it.
    if (s_draw.focused >= 0) {
        move_to(ids.cursor, 32 + dx, 74 + 50 * s_draw.focused);
        if (!s_draw.cursor_shown) set_shown(ids.cursor, false);
    }
}
void place_value(int32_t dx) {
    const PanelIds& ids = wb_ids();
    move_to(ids.value, 40 + dx, 351);
    move_to(ids.value_small, 40 + dx, 351);
}
// The offsets of the animation's current tick: a share of the slide that falls to nothing.
void place_animation() {
    int32_t share = s_anim.what == Slide::kNone ? 0 : s_anim.left;
    auto offset = [&](Slide what, int32_t span) {
        return s_anim.what == what ? s_anim.sign * span * share / (kAnimTicks + 1) : 0;
    };
    place_rows(offset(Slide::kSideways, kSideSlide), offset(Slide::kRows, kRowPitch));
    place_value(offset(Slide::kValue, kValueSlide));
}

void panel_begin() {
    s_draw = PanelDraw{};
    s_turn = Slide::kNone;
}
// The cursor bar under the focused row and its icon large beside the list; the arrows and the
// scroll bar when the list has more rows than the panel shows.
void panel_end() {
    const PanelIds& ids = wb_ids();
    bool focused = s_draw.focused >= 0;
    set_shown(ids.cursor, focused);
    s_draw.cursor_shown = focused;
    if (focused) move_to(ids.cursor, 32, 74 + 50 * s_draw.focused);
    bool detail = focused && !s_draw.focused_icon.empty();
    // The mark large in its tile, or in the smaller font when it is too wide for the large one.
    bool large = detail && fits(s_draw.focused_icon, kFontLarge, kDetailBox);
    set_shown(ids.detail, detail && !large);
    set_shown(ids.detail_large, large);
    set_shown(ids.detail_back, detail);
    if (detail) put_u16(large ? ids.detail_large : ids.detail, s_draw.focused_icon, kWhite, 2);
    set_shown(ids.info, s_draw.info);
    bool scroll = s_draw.total > kRowsShown;
    set_shown(ids.scroll, scroll);
    set_shown(ids.arrow_up, scroll);
    set_shown(ids.arrow_down, scroll);
    if (scroll) {
        uint32_t at = static_cast<uint32_t>(s_draw.position);
        DrawOsdScrollReq bar{s_root, static_cast<uint32_t>(s_draw.total), at, at, ids.scroll_thumb};
        DRAW_OSD_DrawScrollBar(&bar);
    }
}

// The animation a drawing starts: by the screen's animation kind (read before the screen's own
// drawing, which may clear it), or the value turn the drawing asked for.
void start_animation(int32_t kind) {
    s_anim = PanelAnim{};
    // The rows turn only where the list turns round its middle row.
    bool turning_list = s_draw.total > kRowsShown && s_draw.focused == kRowsShown / 2;
    if ((kind == 1 || kind == -1) && turning_list) s_anim = {Slide::kRows, kind == 1 ? -1 : 1, kAnimTicks};
    else if (kind == 4 || kind == 6) s_anim = {Slide::kSideways, kind == 4 ? -1 : 1, kAnimTicks};
    else if (s_turn == Slide::kValue) s_anim = {Slide::kValue, s_turn_sign, kAnimTicks};
    place_animation();
    if (s_anim.what != Slide::kNone) APP_SetBusyOn();
}


// The value strip's text, in the smaller font when the normal one would not fit.
int32_t put_value(const std::u16string& text, uint32_t colour) {
    const PanelIds& ids = wb_ids();
    bool small = !fits(text, kFontNormal, kValueBox);
    return put_u16(small ? ids.value_small : ids.value, text, colour) |
           put_u16(small ? ids.value : ids.value_small, std::u16string(), colour);
}
// The value strip: shown with a text.
int32_t value_strip(bool shown, bool) {
    set_shown(wb_ids().value_back, shown);
    return 0;
}
// A value being adjusted has its arrows round it.
std::u16string with_arrows(const std::u16string& text, bool adjusting) {
    return adjusting && !text.empty() ? u"\u25C0 " + text + u" \u25B6" : text;
}

void signed_text(char* out, size_t size, int8_t value) { std::snprintf(out, size, "%+d", value); }

// The mode column: five rows around the cursor, the list wrapping round.
int32_t draw_wb(bool adjusting_temperature) {
    StgScreenSts sts{};
    appStg_WbMdl_GetstScreenSts(&sts);
    const StgItem* items = appStg_WbMdl_GetstItemData();
    int32_t count = mdl_stgcmn_ItemCount(items);
    int32_t rc = view_stg_PanelTitle(kStrWbTitle);
    view_stg_PanelScroll(count, sts.cursor1);
    for (int32_t slot = 0; slot < kRowsShown; ++slot) {
        int32_t row = ((sts.cursor1 + slot - 2) % count + count) % count;
        rc |= view_stg_PanelRow(slot, static_cast<uint16_t>(kStrFirstMode + row), slot == 2, false);
    }
    char a[16] = "", b[16] = "";
    switch (appStg_WbMdl_ItemKind()) {
        case 2: {
            const StgItem* list = mdl_stgcmn_Level2List(items, &sts);
            signed_text(a, sizeof a, static_cast<int8_t>(list[sts.cursor2].value & 0xff));
            rc |= view_stg_PanelValue(kStrShift, a, "", sts.mode == 2);
            break;
        }
        case 3: {
            std::snprintf(a, sizeof a, "%uK", stg_setting(STG_PARAM_ID_WB_COLOR_TEMP) * 100u);
            signed_text(b, sizeof b, static_cast<int8_t>(stg_setting(STG_PARAM_ID_WB_COLOR_FILTER)));
            uint16_t format = !adjusting_temperature ? kStrTempFilter : sts.cursor2 == 0 ? kStrTempFocused : kStrFilterFocused;
            rc |= view_stg_PanelValue(format, a, b, adjusting_temperature);
            break;
        }
        default:
            if (items[sts.cursor1].id == kItemCustom) {
                // The measured custom white balance: its temperature and filter.
                std::snprintf(a, sizeof a, "%uK", stg_setting(STG_PARAM_ID_WB_CUSTOM_1_TEMP) * 100u);
                signed_text(b, sizeof b, static_cast<int8_t>(stg_setting(STG_PARAM_ID_WB_CUSTOM_1_FILTER)));
                rc |= view_stg_PanelValue(kStrTempFilter, a, b, false);
            } else {
                rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
            }
            break;
    }
    // DEL tunes a mode with a shift or opens the temperature and filter: its guide goes where
    // it does nothing (a mode without either, the shift or the values being tuned).
    bool del = appStg_WbMdl_ItemKind() != 1 && sts.mode != 2 && !adjusting_temperature;
    rc |= view_stg_PanelKeys(del ? kStrWbKeys : kStrKeysNoDel);
    return rc != 0 ? 1 : 0;
}

}  // namespace

QvEngineObject* view_stg_Root() { return s_root; }

QvEngineObject* view_stg_PushPanel() {
    s_root = view_PushScenario(static_cast<int32_t>(STG_VIEW_KIND));
    if (s_root != nullptr) {
        if (QvEngineObject* panel = QvEngineMovie_findObject(s_root, "_qvroot.wb")) QvEngineObjectEntity_show(panel);
    }
    panel_begin();
    return s_root;
}
void view_stg_PopPanel() {
    if (s_root != nullptr) panel_end();
    view_PopScenario();
    s_root = nullptr;
}

// The title bar: the screen's icon and title and, in quick-function mode, the guide to the
// neighbouring slots (LEFT and RIGHT open them).
int32_t view_stg_PanelTitle(uint16_t string) {
    const PanelIds& ids = wb_ids();
    std::u16string title = of_string(string);
    std::u16string icon = icon_of(kTitleIcons, sizeof kTitleIcons / sizeof kTitleIcons[0], title);
    set_shown(ids.title_icon_back, !icon.empty());
    bool quick = appstg_IsQuickFunctionTrans();
    set_shown(ids.qf_guide, quick);
    int32_t rc = put_u16(ids.title_icon, icon, kWhite, 2);
    if (quick) {
        // LEFT and RIGHT open the neighbouring slots: the arrows round the slot's place.
        char place[16];
        std::snprintf(place, sizeof place, "%d/%d", static_cast<int>(appstg_GetQuickFunctionCursor()) + 1,
                      static_cast<int>(STG_QUICK_FUNCTION_SLOTS));
        rc |= put_u16(ids.qf_guide, u"\u25C0 " + widen(place) + u" \u25B6", kWhite, 2);
    }
    return rc | put_u16(ids.title, title, kWhite);
}
bool view_stg_RowTextFits(const char* text, bool beside_mark) {
    return fits(widen(text), kFontSmall, beside_mark ? kRowBox : kWideRowBox);
}
int32_t view_stg_PanelRowMark(int32_t slot, const char* text, const char* mark, bool focused) {
    if (slot < 0 || slot >= kRowsShown || text == nullptr) return 1;
    const PanelIds& ids = wb_ids();
    std::u16string icon = widen(mark);
    show_row_parts(slot, true, !icon.empty());
    int32_t rc = put_u16(ids.icons[slot], icon, kWhite, 2);
    rc |= put_row_text(slot, widen(text), !icon.empty(), kWhite);
    if (focused) {
        s_draw.focused = slot;
        s_draw.focused_icon = icon;
    }
    return rc;
}
int32_t view_stg_PanelInfo(uint16_t string) {
    const PanelIds& ids = wb_ids();
    s_draw.info = string != 0;
    value_strip(false, false);
    int32_t rc = put_value(std::u16string(), kWhite);
    return rc | put_u16(ids.info, of_string(string), kWhite);
}
int32_t view_stg_PanelRow(int32_t slot, uint16_t string, bool focused, bool grey) {
    if (slot < 0 || slot >= kRowsShown) return 1;
    std::u16string text = of_string(string);
    return put_row(slot, text, focused, grey, text);
}
int32_t view_stg_PanelRowChosen(int32_t slot, uint16_t string, bool focused, bool chosen) {
    if (slot < 0 || slot >= kRowsShown) return 1;
    std::u16string text = of_string(string);
    return put_row(slot, chosen ? text + u"  \u2713" : text, focused, false, text);
}
void view_stg_StringAscii(uint16_t string, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    const uint16_t* s = DRAW_OSD_GetString(string, 1);
    size_t i = 0;
    for (; s != nullptr && s[i] != 0 && i + 1 < size; ++i) out[i] = s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
    out[i] = 0;
}
int32_t view_stg_PanelRowText(int32_t slot, const char* text, bool focused, bool grey, const char* value) {
    if (slot < 0 || slot >= kRowsShown || text == nullptr) return 1;
    return put_row(slot, widen(text), focused, grey, widen(value != nullptr ? value : text));
}
int32_t view_stg_PanelValueText(const char* text, bool focused) {
    std::u16string value = widen(text);
    int32_t rc = value_strip(!value.empty() && !blank(reinterpret_cast<const uint16_t*>(value.c_str())), focused);
    return rc | put_value(with_arrows(value, focused), focused ? kYellow : kWhite);
}
int32_t view_stg_PanelValue(uint16_t format, const char* a, const char* b, bool focused) {
    int32_t rc = value_strip(format != 0, focused);
    if (format == 0) return rc | put_value(std::u16string(), kWhite);
    uint16_t text[96] = {};
    if (DRAW_OSD_FormatStringAscii(format, a != nullptr ? a : "", b != nullptr ? b : "", "", sizeof text, text) != 0) return 1;
    std::u16string value;
    for (size_t i = 0; text[i] != 0; ++i) value.push_back(static_cast<char16_t>(text[i]));
    return rc | put_value(with_arrows(value, focused), focused ? kYellow : kWhite);
}
int32_t view_stg_PanelLevelScale(int32_t count, int32_t marker, uint16_t format, const char* number, bool focused) {
    if (count <= 0 || marker < 0 || marker >= count) return 1;
    uint16_t text[96] = {};
    if (DRAW_OSD_FormatStringAscii(format, number != nullptr ? number : "", "", "", sizeof text, text) != 0) return 1;
    // The arrows are hollow where the scale ends; the marker is the filled cell.
    std::u16string scale = marker > 0 ? u"\u25C0 " : u"\u25C1 ";
    for (int32_t i = 0; i < count; ++i) scale += i == marker ? u"\u25A0 " : u"\u25A1 ";
    scale += marker < count - 1 ? u"\u25B6" : u"\u25B7";
    scale += u"   ";
    for (size_t i = 0; text[i] != 0; ++i) scale.push_back(static_cast<char16_t>(text[i]));
    int32_t rc = value_strip(true, focused);
    return rc | put_value(scale, focused ? kYellow : kWhite);
}
// The arch is a dial of the values' marks turned to the current one: up to five of them, the
// current in the middle and its neighbours round it (the list wrapping), so that a step turns
// it by one mark. Two values show in their order.
int32_t view_stg_PanelArch(const char* const* names, int32_t count, int32_t current) {
    if (names == nullptr || count <= 0 || current < 0 || current >= count) return 1;
    constexpr int32_t kArchMarks = 5;
    int32_t shown = count < kArchMarks ? count : kArchMarks;
    int32_t first = count <= 2 ? 0 : current - shown / 2;
    std::u16string arch;
    for (int32_t k = 0; k < shown; ++k) {
        int32_t i = ((first + k) % count + count) % count;
        std::u16string mark = icon_of(kIcons, sizeof kIcons / sizeof kIcons[0], widen(names[i]));
        if (mark.empty()) return 1;
        if (!arch.empty()) arch += u" ";
        arch += i == current ? u"[" + mark + u"]" : mark;
    }
    int32_t rc = value_strip(true, true);
    return rc | put_value(with_arrows(arch, true), kYellow);
}
int32_t view_stg_PanelKeys(uint16_t string) { return put_keys(of_string(string)); }
void view_stg_PanelScroll(int32_t total, int32_t position) {
    s_draw.total = total;
    s_draw.position = position < 0 ? 0 : position >= total ? total - 1 : position;
}

void view_stg_PanelTurnValue(bool forwards) {
    s_turn = Slide::kValue;
    s_turn_sign = forwards ? 1 : -1;
}

int32_t view_stg_AnimationTick() {
    if (s_anim.what == Slide::kNone) return 0;
    s_root = view_PushScenario(static_cast<int32_t>(STG_VIEW_KIND));
    if (s_root != nullptr) {
        --s_anim.left;
        place_animation();
        if (s_anim.left <= 0) s_anim = PanelAnim{};
        else APP_SetBusyOn();
    } else {
        s_anim = PanelAnim{};
    }
    view_PopScenario();
    s_root = nullptr;
    view_ResumeDraw(false);
    return 1;
}

int32_t view_wb_Layer1() { return draw_wb(false); }
int32_t view_wb_Layer2() { return draw_wb(true); }

int32_t view_stg_SendRequest(uint32_t kind) {
    const uint32_t* data = kind == kViewUpdate ? &kRequestKinds[1] : &kRequestKinds[0];
    ViewRequest request{0, STG_VIEW_KIND, nullptr, const_cast<uint32_t*>(data)};
    return view_SendRequest(&request) == 1 ? 1 : 0;
}

int32_t view_stg_OsdClear() {
    QvEngineObject* root = view_PushScenario(static_cast<int32_t>(STG_VIEW_KIND));
    QvEngineObject* wb = root != nullptr ? QvEngineMovie_findObject(root, "_qvroot.wb") : nullptr;
    int32_t rc = wb != nullptr && QvEngineObjectEntity_hide(wb) == 0 ? 0 : 1;
    view_PopScenario();
    view_ResumeDraw(false);
    return rc;
}

int32_t view_Stg(void* data) {
    uint32_t kind = data != nullptr ? *static_cast<const uint32_t*>(data) : kViewDraw;
    if (kind != kViewDraw && kind != kViewUpdate) return 2;
    s_root = view_PushScenario(static_cast<int32_t>(STG_VIEW_KIND));
    int32_t result = 0;
    if (kind == kViewUpdate && s_root != nullptr) {
        // The recording information, the settings scene and the playback menu's objects.
        for (uint32_t object : {12918u, 18053u, 17973u}) {
            DrawOsdObjectReq request{s_root, object};
            DRAW_OSD_UpdateObject(&request);
        }
    } else if (kind == kViewDraw && s_root != nullptr) {
        // The panel shows only while the list screens draw on it.
        uint32_t now = static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG));
        if (QvEngineObject* wb = QvEngineMovie_findObject(s_root, "_qvroot.wb")) {
            if (on_panel(now)) {
                QvEngineObjectEntity_show(wb);
            } else {
                QvEngineObjectEntity_hide(wb);
            }
        }
        panel_begin();
        int32_t kind = appstg_GetAnimKind();
        for (const DrawRow& row : kDrawTable)
            if (row.state == now && row.draw() == 1) result = 1;
        if (on_panel(now)) {
            panel_end();
            start_animation(kind);
            // The kind is played: the next drawing of the screen starts none.
            appstg_SetAnimKind(0);
        }
    }
    view_PopScenario();
    s_root = nullptr;
    view_ResumeDraw(false);
    return result;
}
