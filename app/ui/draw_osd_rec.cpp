// The value drawers the playback and recording screens add to the items of
// draw_osd_screens.cpp: counters, dates with clocks, the index scroll bar, layouts of the
// exposure cells, the smile frame, time cells, the exposure scales, the defocus range and
// the recording screen's Fn menu.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/stg/stg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/draw_osd_internal.h"
#include "app/ui/rec/rec.h"

namespace {

// Turns values into engine objects and frame labels: an id is resolved to an object or to its
// path, a label is picked by name or number, and the change goes through show_label, draw_item or
// direct position, scale and colour calls. Drawers with an int32_t result answer 0 for success.
// The layout setters must run before the cells of the same request are drawn, because they move
// its first_cell. State kept between calls is limited to looked-up object ids and the resting
// place of the scroll-bar thumb; all else comes from the arguments, the settings or the recording
// info at the time of the call.
constexpr uint32_t kSmileFrame = 14740;  // "_qvroot.reclvn.Face.Smile"
constexpr uint32_t kBokehLevel = 17533;  // "_qvroot.reclvn.Bokeh.Level"
// The ten digit labels have to stay consecutive, as callers add the digit to this id: 7 becomes
// 2907.
constexpr uint16_t kTimeDigits = 2900;   // "_0" .. "_9" of the time cells
constexpr uint16_t kTimeColon = 2910;
constexpr uint16_t kGlyphColon = 2389;
constexpr uint16_t kStepPointerFirst = 2895;
constexpr int32_t kFocusKind = 19;  // setting: 32 while focusing manually
constexpr uint8_t kManualFocus = 32;
constexpr uint32_t kShutterBlink = 12;  // blink flag of the shutter line in the head copy
constexpr uint32_t kApertureBlink = 7;

// substr clamps to the length of s, so a string shorter than the prefix simply compares unequal.
bool starts_with(std::string_view s, std::string_view start) { return s.substr(0, start.size()) == start; }

// A copy of an id's path (the lookup's buffer is overwritten by the next one).
std::string path_of(uint32_t object_id) {
    const char* p = DRAW_OSD_GetPath(object_id);
    // A missing path becomes an empty string, which matches none of the scene names the callers
    // test.
    return p != nullptr ? p : "";
}

// The scene part of a path ("_qvroot.play_index_4") and the rest after it.
std::string_view scene_of(std::string_view path) {
    // The search starts at 8, the length of "_qvroot.", to skip the first dot:
    // "_qvroot.play_index_4.Date" is cut at the dot before "Date". The result is a view into the
    // caller's string, which must outlive it.
    size_t second = path.find('.', 8);
    return second == std::string_view::npos ? path : path.substr(0, second);
}

// A label by name on an object, which is shown first (ancestors and subtree).
int32_t show_label(QvEngineObject* object, const char* label) { return osd::show_named(object, label, 0); }

int32_t draw_item(QvEngineObject* root, uint32_t object_id, uint16_t label, uint16_t blink = 0) {
    DrawOsdItemReq request{root, object_id, label, blink, 0};
    return DRAW_OSD_DrawObject(&request);
}

// The digit labels "_0" - "_9" of the glyph group.
uint16_t digit_label(uint32_t d) { return static_cast<uint16_t>(osd::kGlyphDigits + d % 10); }

// Moves a cell request to `start` cells into its run, from the run's first cell.
bool move_in_run(uint32_t* first_cell, int32_t start) {
    // Winds back to the head of the run before stepping forward, so a request whose first_cell was
    // moved by an earlier layout does not drift further. On a false answer first_cell is
    // unchanged.
    const uint32_t* list = DRAW_OSD_IdList(0);
    const uint32_t* at = DRAW_OSD_FindInIdList(list, *first_cell);
    if (at == nullptr || start < 0) return false;
    while (at > list && at[-1] != DRAW_OSD_ID_END) --at;
    // Checks each cell on the way, the target included, so the step cannot cross the end mark into
    // the next run.
    for (int32_t i = 0; i <= start; ++i)
        if (at[i] == DRAW_OSD_ID_END) return false;
    *first_cell = at[start];
    return true;
}

}  // namespace

// ---- playback items ------------------------------------------------------------------------------

int32_t DRAW_OSD_DrawCounter(QvEngineObject* root, uint32_t item_id, uint32_t value, uint32_t format, uint32_t mode) {
    // The format test also protects the kFixed lookup below, which has entries for 0 to 4 only.
    QvEngineObject* item = DRAW_OSD_FindObject(root, item_id);
    if (item == nullptr || format > 4) return 1;
    // Cells from figure1 (rightmost): the fixed label, then the value's digits, least
    // significant first; cells above the last digit keep what they show.
    struct Cell {
        uint32_t figure;
        const char* fixed;
        int32_t digit;
    } cells[9];
    uint32_t n = 0;
    static const char* const kFixed[] = {nullptr, "_percent", "_NOCARD", "_nnnn", "_nnen"};
    // Formats 2 to 4 draw a single fixed label in figure4 and ignore the value.
    if (format >= 2) {
        cells[n++] = Cell{4, kFixed[format], -1};
    } else {
        // Format 0 takes up to six digits; format 1 takes three, since its percent sign uses
        // figure1. A larger value is refused before anything is drawn.
        uint32_t limit = format == 0 ? 999999 : 999;
        if (value > limit) return 1;
        if (format == 1) cells[n++] = Cell{1, kFixed[1], -1};
        uint32_t v = value;
        // The loop body runs before the test so that value 0 still gives one digit. In format 1
        // the value 42 fills figure1 with "_percent", figure2 with 2 and figure3 with 4, because n
        // already counts the percent cell.
        do {
            cells[n] = Cell{n + 1, nullptr, static_cast<int32_t>(v % 10)};
            ++n;
            v /= 10;
        } while (v != 0);
    }
    // The state is applied twice: it selects which child of the cell carries the glyph ("Disable"
    // or "Normal"), and the cell itself is moved to the matching lower-case label.
    const bool disabled = mode == 5;
    int32_t rc = 0;
    for (uint32_t i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "figure%u", cells[i].figure);
        QvEngineObject* cell = QvEngineMovie_findObject(item, name);
        QvEngineObject* glyph = cell != nullptr ? QvEngineMovie_findObject(cell, disabled ? "Disable" : "Normal") : nullptr;
        const char* label = cells[i].fixed != nullptr ? cells[i].fixed : DRAW_OSD_GetLabel(digit_label(static_cast<uint32_t>(cells[i].digit)));
        // A cell that fails is remembered in rc, but the remaining cells are still drawn.
        if (glyph == nullptr || show_label(cell, disabled ? "disable" : "normal") != 0 || show_label(glyph, label) != 0) rc = 1;
    }
    return rc;
}

// Picks the clock from the date's own path: a "Date" object is paired with the "Clock" of the same
// scene, while a "DateFolder" object is drawn with a null clock path. A path outside both lists
// answers 1 with nothing drawn.
int32_t DRAW_OSD_DrawDateClock(QvEngineObject* root, uint32_t date_id, const DrawOsdDate* date) {
    static const char* const kWithClock[] = {"play_hist",    "play_index_12", "play_index_25", "play_index_4",
                                             "play_index_6", "play_index_9",  "play_info_on",  "playback"};
    static const char* const kFolders[] = {"play_index_12", "play_index_6", "playback"};
    std::string path = path_of(date_id);
    if (root == nullptr || date == nullptr || path.empty()) return 1;
    for (const char* scene : kWithClock)
        if (path == std::string("_qvroot.") + scene + ".Date") {
            std::string clock = std::string("_qvroot.") + scene + ".Clock";
            return DRAW_OSD_DrawDate(root, path.c_str(), clock.c_str(), date);
        }
    for (const char* scene : kFolders)
        if (path == std::string("_qvroot.") + scene + ".DateFolder") return DRAW_OSD_DrawDate(root, path.c_str(), nullptr, date);
    return 1;
}

bool osd::index_thumb(uint32_t height, uint32_t total, uint32_t per_page, uint32_t current, uint32_t* offset,
                      uint32_t* thumb) {
    // On false neither output is written. Past this test there is at least one page and page lies
    // in 0 to pages - 1.
    if (height == 0 || total == 0 || per_page == 0 || current >= total) return false;
    // Rounds up so that a partly filled last page counts: 30 items at 9 a page make 4 pages.
    uint32_t pages = (total + per_page - 1) / per_page;
    uint32_t page = current / per_page;
    uint32_t l = height / pages;
    // The thumb is one page's share of the bar but at least 8 pixels, so it stays visible with
    // many pages.
    uint32_t m = l <= 8 ? 8 : l;
    // A thumb taller than the bar (fewer than 8 pixels a page) starts at the top.
    uint32_t room = height > m ? height - m : 0;
    // The first and last pages are pinned to the two ends, because the rounded steps used in
    // between need not reach the bottom exactly.
    if (page == 0) {
        *offset = 0;
    } else if (page == pages - 1) {
        *offset = room;
    } else {
        // Middle pages move in whole steps of u. With height 200 and 4 pages, l is 50, room is 150
        // and page 1 gives 50 * (2 * 3 / 4) = 50. With 40 pages l is 5, the thumb 8 and the step
        // 2, so page 20 gives 2 * (21 * 96 / 40) = 100. The fixed step of 2 also avoids a division
        // by zero when there are more pages than pixels.
        uint32_t u = l < 9 ? 2 : l;
        *offset = u * ((page + 1) * (room / u) / pages);
    }
    *thumb = m;
    return true;
}

// Takes the id of the outer bar and derives the thumb from the same scene's path. The bar is shown
// and the thumb hidden first, so a page size without a layout here, or an empty or out-of-range
// index, leaves a bare bar and still answers 0.
int32_t DRAW_OSD_DrawIndexScrollBar(QvEngineObject* root, uint32_t bar_id, uint32_t total, uint32_t per_page,
                                    uint32_t current) {
    static osd::PlaceCache s_inner;
    std::string path = path_of(bar_id);
    std::string_view scene = scene_of(path);
    if (!starts_with(scene, "_qvroot.play_index_") || !osd::ends_with(path, ".ScrollBar.BarOut")) return 1;
    QvEngineObject* outer = DRAW_OSD_FindObject(root, bar_id);
    QvEngineObject* inner = osd::at(root, (std::string(scene) + ".ScrollBar.BarIn").c_str());
    if (outer == nullptr || inner == nullptr) return 1;
    show_label(outer, nullptr);
    osd::hide(inner);
    if (per_page != 4 && per_page != 6 && per_page != 9 && per_page != 12 && per_page != 25) return 0;
    if (total == 0 || current >= total) return 0;
    // The thumb is moved and scaled below, so its resting place has to come from the cache;
    // reading it again after a move would add one offset to another.
    if (!osd::place_of(&s_inner, inner) || s_inner.bounds[3] <= 0) return 1;
    auto height = static_cast<uint32_t>(s_inner.bounds[3]);
    uint32_t offset = 0, thumb = 0;
    // The answer can be ignored: height, total, per_page and current have all passed the tests
    // index_thumb makes.
    osd::index_thumb(height, total, per_page, current, &offset, &thumb);
    show_label(inner, nullptr);
    // Positions are 16.16 fixed point, hence the factor 65536 on the pixel offset.
    if (QvEngineObjectEntity_setPosition(inner, s_inner.x, s_inner.y + static_cast<int32_t>(offset) * 65536) < 0) return 1;
    // Vertical scale in 16.16, relative to the thumb's unscaled height: 50 of 200 pixels gives
    // 0x4000, a quarter. The 64-bit step keeps the shift from overflowing.
    int32_t scale = static_cast<int32_t>((static_cast<int64_t>(thumb) << 16) / height);
    return QvEngineObjectEntity_setScale(inner, 0x10000, scale) < 0 ? 1 : 0;
}

// Accepts only the four view-tab objects of the 6 and 12 image index scenes; another id answers 1
// and keeps its colour.
int32_t DRAW_OSD_SetViewTabColour(QvEngineObject* root, uint32_t object_id, uint32_t mode) {
    std::string path = path_of(object_id);
    std::string_view scene = scene_of(path);
    if (scene != "_qvroot.play_index_6" && scene != "_qvroot.play_index_12") return 1;
    // What remains after the scene begins with its dot, which is why the names compared here do
    // too. Both views point into path.
    std::string_view tab = std::string_view(path).substr(scene.size());
    if (tab != ".ViewTab.StillActive" && tab != ".ViewTab.MoviNonAct" && tab != ".ViewTab.MovieActive" &&
        tab != ".ViewTab.StillNonAct")
        return 1;
    QvEngineObject* object = DRAW_OSD_FindObject(root, object_id);
    if (object == nullptr) return 1;
    return QvEngineObjectEntity_setColor(object, mode == 8 ? 0xFF6800 : 0xFFFFFF) < 0 ? 1 : 0;
}

// ---- recording items -----------------------------------------------------------------------------

uint16_t DRAW_OSD_ShutterLayoutOf(uint32_t a, uint32_t b) { return DRAW_OSD_FindLabel(DRAW_OSD_ShutterLayout(a, b, nullptr)); }

// Gives the layout as a label id, the form DRAW_OSD_SetApertureLayout takes and turns back into a
// name.
uint16_t DRAW_OSD_ApertureLayoutOf(uint32_t tenths, uint32_t dash) {
    return DRAW_OSD_FindLabel(DRAW_OSD_ApertureLayout(tenths, dash, nullptr));
}

// Draws the layout on the group, then moves cells->first_cell to where that layout's text starts,
// so that the same request can be used to draw the digits. A start of 2 selects the third cell of
// the run.
int32_t DRAW_OSD_SetShutterLayout(uint32_t group_id, uint16_t layout_label, DrawOsdShutterReq* cells) {
    if (cells == nullptr || cells->root == nullptr) return 1;
    int32_t start = osd::shutter_layout_start(DRAW_OSD_GetLabel(layout_label));
    // An unknown layout is refused before the group is touched. A failure in the later cell move,
    // by contrast, leaves the new layout drawn.
    if (start < 0 || draw_item(cells->root, group_id, layout_label) != 0) return 1;
    return move_in_run(&cells->first_cell, start) ? 0 : 1;
}

int32_t DRAW_OSD_SetApertureLayout(uint32_t group_id, uint16_t layout_label, DrawOsdApertureReq* cells) {
    if (cells == nullptr || cells->root == nullptr) return 1;
    int32_t start = osd::aperture_layout_start(DRAW_OSD_GetLabel(layout_label));
    // Same order as for the shutter: the label is validated, the group drawn, and only then is the
    // request's first cell changed.
    if (start < 0 || draw_item(cells->root, group_id, layout_label) != 0) return 1;
    return move_in_run(&cells->first_cell, start) ? 0 : 1;
}

int32_t DRAW_OSD_DrawWhiteBalanceValue(QvEngineObject* root, uint32_t item_id, uint32_t kelvin, int8_t shift) {
    if (root == nullptr) return 1;
    // Seven cells: the kelvin value in the first five, the colour shift in the last two.
    if (shift == 0) {
        // Without a shift nothing would overwrite the last two cells, so all seven are cleared
        // first; otherwise an earlier shift would stay beside the new kelvin value.
        DrawOsdItemReq cells{root, item_id, 0, 0, 0};
        DRAW_OSD_ClearCells(&cells, 7);
        return DRAW_OSD_DrawKelvinCells(root, item_id, kelvin, 0);
    }
    int32_t rc = DRAW_OSD_DrawKelvinCells(root, item_id, kelvin, 0);
    // The shift cells are addressed as item_id + 5, so the seven ids must be consecutive. Both
    // parts are drawn even if the first fails.
    return rc | DRAW_OSD_DrawColourShiftCells(root, item_id + 5, shift, 0);
}

namespace {

// The limits are exclusive, so widths and heights from 9 to 479 pass.
bool frame_fits(const DrawOsdRect& r) {
    return r.x < 640 && r.y < 480 && r.width > 8 && r.width < 480 && r.height > 8 && r.height < 480;
}

}  // namespace

int32_t DRAW_OSD_DrawSmileFrame(QvEngineObject* root, uint32_t object_id, const DrawOsdRect* rect, uint16_t label_id,
                                uint32_t mode) {
    if (object_id != kSmileFrame) return 1;
    QvEngineObject* frame = DRAW_OSD_FindObject(root, object_id);
    if (frame == nullptr) return 1;
    // Hiding is handled before the rectangle is looked at, so the caller may pass a null rect for
    // it.
    if (label_id == DRAW_OSD_LABEL_HIDE) return osd::hide(frame);
    if (label_id != 0 && label_id != 2538 && label_id != 2539 && label_id != 2760) return 1;
    if (rect == nullptr || !frame_fits(*rect)) return 1;
    const int32_t x = rect->x, y = rect->y + (mode == 1 ? 38 : 0);
    // The length of an edge between two 18-pixel corners, at least 18. A width of 100 gives 64,
    // while anything below 55 is drawn as a frame 54 wide.
    const int32_t lw = rect->width < 55 ? 18 : rect->width - 36;
    const int32_t lh = rect->height < 55 ? 18 : rect->height - 36;
    // Edge scale in 16.16 over an 18-pixel base, plus about 0.1: a length of 64 gives 64 / 18 +
    // 0.1, roughly 3.66.
    const int32_t across = lw * 65536 / 18 + 6553, down = lh * 65536 / 18 + 6553;
    struct Part {
        const char* name;
        int32_t x, y;
        int32_t sx, sy;  // 0: the corner keeps its scale
    } parts[] = {{"LT", x, y, 0, 0},
                 {"Top", x + 18, y, across, 0x10000},
                 {"RT", x + lw + 18, y, 0, 0},
                 {"Right", x + lw + 18, y + 18, 0x10000, down},
                 {"Bottom", x + 18, y + lh + 18, across, 0x10000},
                 {"LB", x, y + lh + 18, 0, 0},
                 {"Left", x, y + 18, 0x10000, down},
                 {"RB", x + lw + 18, y + lh + 18, 0, 0}};
    show_label(frame, nullptr);
    // Label 0 leaves the parts on their current frame: show_label with a null name only makes them
    // visible.
    const char* label = label_id != 0 ? DRAW_OSD_GetLabel(label_id) : nullptr;
    for (const Part& p : parts) {
        QvEngineObject* part = QvEngineMovie_findObject(frame, p.name);
        // Stops at the first part that fails, leaving the parts before it already placed.
        if (part == nullptr || show_label(part, label) != 0 || QvEngineObjectEntity_setPosition(part, p.x * 65536, p.y * 65536) < 0)
            return 1;
        if (p.sx != 0 && QvEngineObjectEntity_setScale(part, p.sx, p.sy) < 0) return 1;
    }
    return 0;
}

int32_t DRAW_OSD_DrawTimeCells(QvEngineObject* root, uint32_t seconds, uint32_t leading, const uint32_t* cells,
                               uint32_t count) {
    if (root == nullptr || cells == nullptr || count == 0 || count > 8) return 1;
    // 359999 seconds is 99:59:59, the largest time two hour digits can show; longer times stay
    // there.
    if (seconds > 359999) seconds = 359999;
    const uint32_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const uint16_t labels[8] = {static_cast<uint16_t>(kTimeDigits + h / 10), static_cast<uint16_t>(kTimeDigits + h % 10),
                                kTimeColon,
                                static_cast<uint16_t>(kTimeDigits + m / 10), static_cast<uint16_t>(kTimeDigits + m % 10),
                                kTimeColon,
                                static_cast<uint16_t>(kTimeDigits + s / 10), static_cast<uint16_t>(kTimeDigits + s % 10)};
    // Fewer cells show the end of "HH:MM:SS": a count of 5 starts at labels + 3 and shows "MM:SS".
    const uint16_t* shown = labels + (8 - count);
    // Limits how many leading zeros and colons are hidden. With 8 cells and 65 seconds, leading 1
    // hides four and shows "1:05", other values hide one and show "0:01:05". At 5 seconds leading
    // 1 still shows "0:05".
    uint32_t skip_limit = leading == 1 ? 4 : 1, skipped = 0;
    bool leading_part = true;
    int32_t rc = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Once a cell is shown leading_part stays false, so later zeros and colons are never
        // hidden.
        leading_part = leading_part && skipped < skip_limit && (shown[i] == kTimeDigits || shown[i] == kTimeColon);
        if (leading_part) ++skipped;
        rc |= draw_item(root, cells[i], leading_part ? DRAW_OSD_LABEL_HIDE : shown[i]);
    }
    return rc != 0 ? 1 : 0;
}

// Redraws a glyph-group digit or colon with its time-cell counterpart: 2378 becomes 2903 and 2389
// becomes 2910. Other labels answer 1 undrawn. The change is made on a copy, so the caller's
// request keeps its label.
int32_t DRAW_OSD_DrawMappedLabel(const DrawOsdItemReq* request) {
    if (request == nullptr) return 1;
    DrawOsdItemReq mapped = *request;
    if (request->label_id >= osd::kGlyphDigits && request->label_id < osd::kGlyphDigits + 10)
        mapped.label_id = static_cast<uint16_t>(kTimeDigits + (request->label_id - osd::kGlyphDigits));
    else if (request->label_id == kGlyphColon)
        mapped.label_id = kTimeColon;
    else
        return 1;
    return DRAW_OSD_DrawObject(&mapped);
}

// ---- exposure scales -----------------------------------------------------------------------------

namespace {

// Counts the drawings that succeeded: a scale answers 0 when at least one did.
struct Drawn {
    // Set by the first success and never cleared, so later failures do not turn the scale's answer
    // into 1.
    int32_t any = 0;
    void note(int32_t rc) {
        if (rc == 0) any = 1;
    }
};

// "level<n>" on a pointer object, by label id.
int32_t level_pointer(QvEngineObject* root, uint32_t object_id, uint32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "level%u", n);
    // Label id 0 means the name is unknown; the object is then left alone and the call counts as
    // failed.
    uint16_t label = DRAW_OSD_FindLabel(name);
    return label != 0 ? DRAW_OSD_SetObjectText(root, object_id, label) : 1;
}

}  // namespace

// Draws in three layers: segments and marks as active or inactive, then the level pointer, then
// the line on it. Single failures are tolerated through Drawn.
int32_t DRAW_OSD_DrawShutterScale(const DrawOsdShutterScaleReq* q) {
    static uint32_t s_level, s_line;
    if (q == nullptr || q->root == nullptr) return 1;
    Drawn drawn;
    const std::string base = "_qvroot.reclvn.GR.";
    // Only a limit at position 38 restricts the scale. Segments 38 to 51 and the last two marks
    // then turn inactive; any other limit leaves the whole scale active.
    const bool limited = DRAW_OSD_ShutterPosition(q->limit.denominator, q->limit.tenths) == 38;
    auto state = [&](const std::string& name, bool inactive) {
        drawn.note(DRAW_OSD_GotoLabelNameByPath(q->root, (base + name).c_str(), inactive ? "inactive" : "active", 0));
    };
    for (int k = 1; k <= 51; ++k) state("SsRange.Range" + std::to_string(k), limited && k >= 38);
    static const char* const kMarks[] = {"Ss30", "Ss1", "Ss130", "Ss1250", "Ss14000"};
    for (int i = 0; i < 5; ++i) state(std::string("SsNum.") + kMarks[i], limited && i >= 3);
    uint32_t p = DRAW_OSD_ShutterPosition(q->value.denominator, q->value.tenths);
    uint32_t level = osd::cached_id(&s_level, "_qvroot.reclvn.GR.SsLevel");
    // Position 0 means there is no place on the scale: the pointer keeps its level and the line
    // below is switched to "off" instead.
    if (p >= 1 && p <= 52) drawn.note(level_pointer(q->root, level, p));
    uint8_t head[APP_REC_INFO_PART_SIZE] = {};
    APP_CopyRecInfoHead(head);
    const char* line = p == 0 ? "off" : APP_GetExposureSelector() == 1 ? "focused" : "normal";
    // The line's blink flag comes from the head copy taken just above, so it reflects the
    // recording info at the time of this call.
    drawn.note(draw_item(q->root, osd::cached_id(&s_line, "_qvroot.reclvn.GR.SsLevel.Line"), DRAW_OSD_FindLabel(line),
                         head[kShutterBlink] == 1 ? 1 : 0));
    return drawn.any != 0 ? 0 : 1;
}

// Aperture positions count from 0, while segment and level names count from 1, hence the k - 1 and
// a + 1 below.
int32_t DRAW_OSD_DrawApertureScale(const DrawOsdApertureScaleReq* q) {
    static uint32_t s_level, s_line;
    if (q == nullptr || q->root == nullptr) return 1;
    Drawn drawn;
    const std::string base = "_qvroot.reclvn.GR.";
    auto state = [&](const std::string& name, bool inactive) {
        drawn.note(DRAW_OSD_GotoLabelNameByPath(q->root, (base + name).c_str(), inactive ? "inactive" : "active", 0));
    };
    static const char* const kMarks[] = {"F14", "F28", "F56", "F110", "F220"};
    static const int32_t kThresholds[] = {0, 6, 12, 18, 24};
    uint32_t line_id = osd::cached_id(&s_line, "_qvroot.reclvn.GR.FLevel.Line");
    // Either marker means there is no aperture to show: marks and segments go inactive, the line
    // goes off, and the pointer is not moved.
    if (q->no_value == 255 || q->value == 0xFFFF) {
        for (const char* mark : kMarks) state(std::string("FNum.") + mark, true);
        for (int k = 1; k <= 33; ++k) state("FRange.Range" + std::to_string(k), true);
        drawn.note(draw_item(q->root, line_id, DRAW_OSD_FindLabel("off")));
        return drawn.any != 0 ? 0 : 1;
    }
    auto lo = static_cast<int32_t>(DRAW_OSD_AperturePosition(q->lower));
    auto hi = static_cast<int32_t>(DRAW_OSD_AperturePosition(q->upper));
    for (int i = 0; i < 5; ++i) state(std::string("FNum.") + kMarks[i], kThresholds[i] < lo || kThresholds[i] > hi);
    // Marks are points and segments are the gaps between points, so the upper end is inclusive for
    // marks and exclusive here. With lo 6 and hi 18, marks F28, F56 and F110 are active, and so
    // are Range7 to Range18.
    for (int k = 1; k <= 33; ++k) state("FRange.Range" + std::to_string(k), k - 1 < lo || k - 1 >= hi);
    uint32_t a = DRAW_OSD_AperturePosition(q->value);
    drawn.note(level_pointer(q->root, osd::cached_id(&s_level, "_qvroot.reclvn.GR.FLevel"), a + 1));
    uint8_t tail[APP_REC_INFO_PART_SIZE] = {};
    APP_CopyRecInfoTail(tail);
    const char* line = APP_GetExposureSelector() == 2 ? "focused" : "normal";
    drawn.note(draw_item(q->root, line_id, DRAW_OSD_FindLabel(line), tail[kApertureBlink] == 1 ? 1 : 0));
    return drawn.any != 0 ? 0 : 1;
}

int32_t DRAW_OSD_DrawStepPointer(const DrawOsdStepReq* q) {
    if (q == nullptr || q->root == nullptr) return 1;
    int32_t count = DRAW_OSD_StepCount(q->step);
    // A negative count means the step has no pointer. The upper test keeps the sum within the
    // label table before it is narrowed to 16 bits.
    if (count < 0 || kStepPointerFirst + count >= static_cast<int32_t>(DRAW_OSD_LABELS)) return 1;
    return draw_item(q->root, q->object_id, static_cast<uint16_t>(kStepPointerFirst + count));
}

namespace {

uint32_t percent_of(uint32_t a, uint32_t low, uint32_t high) {
    uint32_t p = DRAW_OSD_ScalePercent(a, low, high);
    // A value outside its range is drawn at the nearer end.
    if (a < low) return 0;
    return p > 100 ? 100 : p;
}

}  // namespace

// Maps lower and upper to percentages of minimum to maximum and lights the segments between them,
// both ends included. 25 and 50 percent light Range26 to Range51; equal ends still light one
// segment.
int32_t DRAW_OSD_DrawRangeBar(const DrawOsdRangeReq* q) {
    if (q == nullptr) return 1;
    QvEngineObject* bar = DRAW_OSD_FindObject(q->root, q->object_id);
    if (bar == nullptr) return 1;
    uint32_t lower = percent_of(q->lower, q->minimum, q->maximum), upper = percent_of(q->upper, q->minimum, q->maximum);
    show_label(bar, nullptr);
    int32_t rc = 0;
    for (uint32_t k = 0; k <= 100; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "Range%u", k + 1);
        // Segments outside the span are set to "inactive" explicitly, so a narrower range clears
        // what a wider one lit before.
        rc |= osd::goto_named(QvEngineMovie_findObject(bar, name), k >= lower && k <= upper ? "active" : "inactive");
    }
    return rc != 0 ? 1 : 0;
}

// Uses the request differently from the range bar: here lower and upper are the ends of the scale
// and value is the point on it.
int32_t DRAW_OSD_DrawBokehLevel(const DrawOsdRangeReq* q) {
    if (q == nullptr || q->root == nullptr || q->object_id != kBokehLevel) return 1;
    // 101 levels, "level1" at the upper end of the range and "level101" at the lower end.
    uint32_t entry = q->lower == q->upper ? 50 : 100 - percent_of(q->value, q->lower, q->upper);
    char label[16];
    std::snprintf(label, sizeof label, "level%u", entry + 1);
    return show_label(DRAW_OSD_FindObject(q->root, q->object_id), label);
}

// ---- Fn menu -------------------------------------------------------------------------------------

namespace {

QvEngineObject* fn_object(QvEngineObject* root, const char* part) {
    char path[96];
    std::snprintf(path, sizeof path, "_qvroot.reclvn.Fn.%s", part);
    return osd::at(root, path);
}

// Null for anything but 0 and 1, which both callers test before building a path from it.
const char* fn_base(uint32_t which) { return which == 0 ? "LiveViewFn_base1" : which == 1 ? "LiveViewFn_base2" : nullptr; }

// An item's object: its id reduced by the scene offset.
QvEngineObject* item_object(const DrawOsdFnItem* item, uint32_t object_id) {
    // The ids are unsigned, so an id below the offset would wrap round to a huge one; it is
    // treated as no object.
    if (object_id < item->offset) return nullptr;
    return DRAW_OSD_FindObject(item->root, object_id - item->offset);
}

int32_t item_glyphs(const DrawOsdFnItem* item, uint32_t object_id, const char* text) {
    if (object_id < item->offset) return 1;
    return DRAW_OSD_DrawGlyphs(item->root, text, static_cast<uint32_t>(std::strlen(text)), object_id - item->offset);
}

}  // namespace

int32_t DRAW_OSD_FnShowBase(QvEngineObject* root, uint32_t which) {
    return fn_base(which) != nullptr ? show_label(fn_object(root, fn_base(which)), "s1") : 1;
}

int32_t DRAW_OSD_FnShowBaseOvf(QvEngineObject* root) { return show_label(fn_object(root, "ovf_base"), nullptr); }

// Shows the base with its ancestors and subtree but leaves it on its current frame, unlike
// DRAW_OSD_FnShowBase, which moves it to "s1".
int32_t DRAW_OSD_FnShowBaseNoLabel(QvEngineObject* root, uint32_t which) {
    return fn_base(which) != nullptr ? show_label(fn_object(root, fn_base(which)), nullptr) : 1;
}

int32_t DRAW_OSD_FnCursor(QvEngineObject* root, uint32_t object_id) {
    return show_label(DRAW_OSD_FindObject(root, object_id), "on");
}

// The two sides always get opposite labels: which 1 puts "s2" on the left and "s1" on the right,
// any other value the reverse.
int32_t DRAW_OSD_FnAnimate(QvEngineObject* root, uint32_t which) {
    int32_t rc = show_label(fn_object(root, "Left_anime"), which == 1 ? "s2" : "s1");
    return rc | show_label(fn_object(root, "Right_anime"), which == 1 ? "s1" : "s2");
}

int32_t DRAW_OSD_FnShowObject(QvEngineObject* root, uint32_t object_id, uint16_t label_id) {
    return DRAW_OSD_ShowAndGoto(root, object_id, label_id, 1);
}

int32_t DRAW_OSD_FnTitleLine(QvEngineObject* root) { return show_label(fn_object(root, "Dial.LVFnTitelLine"), nullptr); }

// Chooses by kind between an icon state alone, an icon with a value, and value text alone. Values
// are formatted into a short string first and then drawn as glyphs from value_id or second_id,
// both reduced by the item's offset.
int32_t DRAW_OSD_FnDrawItem(const DrawOsdFnItem* item) {
    static uint32_t s_manual_focus;
    if (item == nullptr || item->root == nullptr) return 1;
    QvEngineObject* icon = item_object(item, item->icon_id);
    const char* plain = item->disabled != 0 ? "_disable" : "_normal";
    // Mode 28 draws values that are zero as well, which the other modes leave out.
    const bool always = item->mode == 28;
    char text[24];
    switch (item->kind) {
    case 21:
    case 22:
    case 23: {
        uint8_t focus = 0;
        // While focusing manually the manual-focus icon is shown disabled in place of the item's
        // own. If the setting cannot be read, the item's icon is used.
        if (STG_GetValue(0, kFocusKind, &focus) == 0 && focus == kManualFocus)
            return show_label(item_object(item, osd::cached_id(&s_manual_focus, "_qvroot.reclvn.Icon.L1.Af.mf")), "_disable");
        return show_label(icon, plain);
    }
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
    case 65: {
        // A zero outside mode 28 returns here without touching the value cells.
        if (item->value == 0 && !always) return show_label(icon, "_normal");
        int32_t rc = show_label(icon, "_display");
        int32_t v = item->value;
        // The sign is a character of its own and the number is made positive: 3 gives "+3", -2
        // gives "-2", and 0, reached only in mode 28, gives "#0".
        std::snprintf(text, sizeof text, "%c%d", v > 0 ? '+' : v == 0 ? '#' : '-', v < 0 ? -v : v);
        return rc | item_glyphs(item, item->value_id, text);
    }
    case 66:
    case 67: {
        // The value is in hundreds of kelvin: 52 gives "5200K".
        std::snprintf(text, sizeof text, "%4dK", item->value * 100);
        int32_t rc = item_glyphs(item, item->value_id, text);
        if (item->second != 0 || always) {
            int32_t s = item->second;
            // The shift's sign becomes a letter: 3 gives "M3", -2 gives "G2", and 0 in mode 28
            // gives a space and "0".
            std::snprintf(text, sizeof text, "%c%d", s > 0 ? 'M' : s == 0 ? ' ' : 'G', s < 0 ? -s : s);
            rc |= item_glyphs(item, item->second_id, text);
        }
        return rc;
    }
    case 68: {
        int32_t rc = show_label(icon, "_display");
        int32_t s = item->second;
        // Value and shift share one run of cells here. For four-digit temperatures and one-digit
        // shifts both forms are seven characters long, " 5200K " or "5200KM3", so the shorter text
        // also overwrites the shift cells with spaces.
        if (s == 0) std::snprintf(text, sizeof text, " %4dK ", item->value * 100);
        else std::snprintf(text, sizeof text, "%4dK%c%d", item->value * 100, s > 0 ? 'M' : 'G', s < 0 ? -s : s);
        return rc | item_glyphs(item, item->value_id, text);
    }
    default: return show_label(icon, plain);
    }
}

int32_t DRAW_OSD_FnDrawItemFinder(const DrawOsdFnItem* item) { return DRAW_OSD_FnDrawItem(item); }

int32_t DRAW_OSD_FnFlashLevel(const DrawOsdFnItem* item) {
    // The position labels of the 13 codes: "ev_2_0" .. "ev_0_3", "ev0_0", "ev0_3" .. "ev2_0".
    static const uint16_t kPositions[] = {2271, 2270, 2269, 2268, 2267, 2266, 2259, 2260, 2261, 2262, 2263, 2264, 2265};
    // The cached ids are those before the offset is taken off; item_object subtracts it on each
    // call, so one cache serves items with different offsets.
    static uint32_t s_cells[4], s_left, s_right, s_position;
    if (item == nullptr || item->root == nullptr) return 1;
    const auto code = static_cast<uint8_t>(item->value);
    uint32_t row = 0;
    const char* text = osd::step_text(code, &row);
    // Besides refusing unknown codes, this guarantees that row was set and can index the 13
    // entries of kPositions.
    if (text == nullptr) return 1;
    int32_t rc = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        char path[80];
        // Figures count from the right while the text runs from the left: for "-2.0" the minus
        // goes to figure4 and the final 0 to figure1. Each figure has its own slot in s_cells
        // because its path differs.
        std::snprintf(path, sizeof path, "_qvroot.reclvn.Fn.Dial.FlashLight.figure%u.Focus", 4 - i);
        rc |= show_label(item_object(item, osd::cached_id(&s_cells[i], path)), DRAW_OSD_GetLabel(osd::glyph_c_label(text[i])));
    }
    QvEngineObject* left = item_object(item, osd::cached_id(&s_left, "_qvroot.reclvn.Fn.Dial.FlashLight.ArrowLeft"));
    QvEngineObject* right = item_object(item, osd::cached_id(&s_right, "_qvroot.reclvn.Fn.Dial.FlashLight.ArrowRight"));
    // An arrow is hidden at the end of the range on its side: left at 80, the lowest code, and
    // right at 176, the highest. At other codes both are shown again.
    rc |= code == 80 ? osd::hide(left) : show_label(left, nullptr);
    rc |= code == 176 ? osd::hide(right) : show_label(right, nullptr);
    QvEngineObject* position = item_object(item, osd::cached_id(&s_position, "_qvroot.reclvn.Fn.Dial.FlashLight.EV_positon_al2"));
    // The label ids do not rise with the row, so they come from the table: code 104 is row 3 and
    // takes 2268.
    rc |= show_label(position, DRAW_OSD_GetLabel(kPositions[row]));
    return rc != 0 ? 1 : 0;
}
