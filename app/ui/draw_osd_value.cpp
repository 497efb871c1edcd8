// Numbers as digit glyphs: the glyph vocabularies, the three ways of addressing cells and
// the texts of shutter speeds, apertures and exposure steps.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/ui/draw_osd.h"
#include "app/ui/draw_osd_internal.h"

namespace {

// The label is the frame a cell goes to for the character; colour_child is the object looked up
// inside that cell, whose own frame sets the colour.
struct GlyphA {
    char c;
    const char* label;
    const char* colour_child;
};
// '0' has to stay first, because glyph_a falls back on entry 0. The plus-minus sign is '*' here
// but 'p' in vocabulary B and '#' in vocabulary C, so a text made for one drawing function may not
// suit another.
constexpr GlyphA kVocabularyA[] = {
    {'0', "num0", "no32_0"},   {'1', "num1", "no32_1"},     {'2', "num2", "no32_2"},         {'3', "num3", "no32_3"},
    {'4', "num4", "no32_4"},   {'5', "num5", "no32_5"},     {'6', "num6", "no32_6"},         {'7', "num7", "no32_7"},
    {'8', "num8", "no32_8"},   {'9', "num9", "no32_9"},     {'/', "slash", "no32_sura"},     {'.', "dot", "no32_piriod"},
    {'"', "double", "no32_w"}, {'-', "minus", "no32_minus"}, {'+', "plus", "no32_plus"},     {'M', "m", "no32_m"},
    {'G', "g", "no32_g"},      {'*', "plusminus", "no32_plusminus"}, {'%', "per", "no32_per"}, {'K', "k", "no32_k"},
    {' ', "space", "no32_space"},
};

// A character outside the vocabulary comes back as the zero glyph, not as a failure, so callers
// pass ' ' for a cell that must look empty.
const GlyphA& glyph_a(char c) {
    for (const GlyphA& g : kVocabularyA)
        if (g.c == c) return g;
    return kVocabularyA[0];  // "num0"
}

// Null means that the colour has no frame of its own; both callers then leave the cell's colour
// child alone and count the glyph as drawn.
const char* colour_frame(uint32_t colour) {
    switch (colour) {
    case 1: return "white";
    case 5: return "gray";
    case 11: return "green";
    case 13: return "none";
    default: return nullptr;
    }
}

struct GlyphLabel {
    char c;
    const char* label;
};
// Besides characters, 'B', 'n' and 'd' stand for whole-cell pictures: "_BULB", "_normal" and
// "_disable".
constexpr GlyphLabel kVocabularyB[] = {
    {'0', "_0"},     {'1', "_1"},         {'2', "_2"},      {'3', "_3"},     {'4', "_4"},      {'5', "_5"},
    {'6', "_6"},     {'7', "_7"},         {'8', "_8"},      {'9', "_9"},     {'"', "_dquot"},  {'+', "_plus"},
    {'.', "_piliod"}, {'-', "_minus"},    {'/', "_slash"},  {':', "_colon"}, {';', "_semicolon"}, {'p', "_plusminus"},
    {'f', "_f"},     {'B', "_BULB"},      {'K', "_k"},      {'G', "_g"},     {'M', "_m"},      {' ', "_space"},
    {'n', "_normal"}, {'d', "_disable"},
};
// Smaller than vocabulary B: it has no '/', '"' or ':', so DRAW_OSD_DrawGlyphs refuses a shutter
// text such as 1/250.
constexpr GlyphLabel kVocabularyC[] = {
    {'0', "_0"}, {'1', "_1"}, {'2', "_2"}, {'3', "_3"}, {'4', "_4"},     {'5', "_5"},         {'6', "_6"},
    {'7', "_7"}, {'8', "_8"}, {'9', "_9"}, {'K', "_k"}, {'+', "_plus"},  {'-', "_minus"},     {'G', "_g"},
    {'M', "_m"}, {'#', "_plusminus"},      {' ', "_space"},             {'.', "_piliod"},
};

// The label id of a glyph's label name (the glyph group of the label table); 0 outside
// the vocabulary.
template <size_t N>
uint16_t glyph_label(const GlyphLabel (&vocabulary)[N], char c) {
    for (const GlyphLabel& g : vocabulary)
        if (g.c == c) return DRAW_OSD_FindLabel(g.label);
    return 0;
}

struct Step {
    char sign;
    uint8_t tenths;
};
// Indexed by label id minus 2259, so the order is fixed: 2259 is the zero step, 2260 to 2265 run
// from +0.3 to +2.0, and 2266 to 2271 from -0.3 to -2.0.
constexpr Step kSteps[] = {{'p', 0},  {'+', 3},  {'+', 7},  {'+', 10}, {'+', 13}, {'+', 17}, {'+', 20},
                           {'-', 3},  {'-', 7},  {'-', 10}, {'-', 13}, {'-', 17}, {'-', 20}};

// snprintf that reports a cut text as a failure.
__attribute__((format(printf, 3, 4))) bool put(char* out, size_t size, const char* format, ...) {
    if (out == nullptr || size == 0) return false;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(out, size, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs without its terminator, so n equal to size
    // is already a cut: "1/8000" gives 6 and needs 7 bytes.
    return n >= 0 && static_cast<size_t>(n) < size;
}

}  // namespace

// Cells are numbered from the right: with length 4, "125" puts '1' in figure4, '2' in figure3, '5'
// in figure2 and a blank in figure1. Text therefore starts at the left, and a caller wanting it at
// the right pads it in front. A null text hides the whole item and succeeds.
int32_t DRAW_OSD_DrawDigits(QvEngineObject* root, const char* path, const char* text, uint32_t length, uint32_t colour) {
    if (length > 10 || root == nullptr || path == nullptr) return 1;
    QvEngineObject* item = QvEngineMovie_findObject(root, path);
    if (item == nullptr) return 1;
    if (text == nullptr) {
        QvEngineObjectEntity_hide(item);
        return 0;
    }
    QvEngineObjectEntity_prepareAncestors(item);
    QvEngineObjectEntity_prepareTree(item);
    // Holds the result of the latest cell that took its glyph; a cell that is missing or refuses
    // the frame leaves it unchanged, and length 0 returns this 1.
    int32_t answer = 1;
    bool ended = false;
    for (uint32_t i = 0; i < length; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "figure%u", static_cast<unsigned>(length - i));
        // Once the terminator is met, the flag stops further reads of the text, and the remaining
        // cells get the space glyph, which clears digits left from a longer number.
        if (!ended && text[i] == 0) ended = true;
        const GlyphA& g = glyph_a(ended ? ' ' : text[i]);
        QvEngineObject* cell = QvEngineMovie_findObject(item, name);
        if (cell == nullptr || osd::goto_named(cell, g.label) != 0) continue;
        const char* frame = colour_frame(colour);
        if (frame == nullptr) {
            answer = 0;
            continue;
        }
        answer = osd::goto_named(QvEngineMovie_findObject(cell, g.colour_child), frame);
    }
    return answer;
}

// Here the path leads to the cell itself, not to an item holding figure cells. The colour is set
// only after the glyph's frame was accepted.
int32_t DRAW_OSD_DrawGlyphAt(QvEngineObject* root, const char* path, char glyph, uint32_t colour) {
    QvEngineObject* cell = root != nullptr && path != nullptr ? QvEngineMovie_findObject(root, path) : nullptr;
    if (cell == nullptr) return 1;
    const GlyphA& g = glyph_a(glyph);
    if (osd::goto_named(cell, g.label) != 0) return 1;
    const char* frame = colour_frame(colour);
    return frame == nullptr ? 0 : osd::goto_named(QvEngineMovie_findObject(cell, g.colour_child), frame);
}

// Cells are the ids that follow first_cell in the given id list, filled from left to right. The
// length is only checked against 10; the loop ends at the text's terminator or after ten
// characters. Bad arguments and an id not in the list return 0, unlike in the other drawing
// functions here.
int32_t DRAW_OSD_DrawDigitsInList(QvEngineObject* root, uint32_t first_cell, const char* text, uint32_t length,
                                  uint32_t colour, uint32_t list) {
    if (length > 10 || root == nullptr || text == nullptr) return 0;
    const uint32_t* run = DRAW_OSD_FindInIdList(DRAW_OSD_IdList(list), first_cell);
    if (run == nullptr) return 0;
    for (uint32_t i = 0; i < 10 && text[i] != 0; ++i) {
        // The run ends with a terminator that is never passed.
        for (uint32_t k = 0; k <= i; ++k)
            if (run[k] == DRAW_OSD_ID_END) return 1;
        // A space uses up its cell without drawing, so that cell keeps what it showed before.
        if (text[i] == ' ') continue;
        uint16_t label = glyph_label(kVocabularyB, text[i]);
        DrawOsdItemReq request{root, run[i], label, 0, colour};
        if (DRAW_OSD_DrawObject(&request) != 0) return 1;
    }
    return 0;
}

// Numbers cells from the right as DRAW_OSD_DrawDigits does, but a text shorter than length leaves
// the remaining right-hand cells untouched. The first failure ends the drawing, with the earlier
// cells already changed.
int32_t DRAW_OSD_DrawGlyphs(QvEngineObject* root, const char* text, uint32_t length, uint32_t item_id) {
    if (root == nullptr || text == nullptr || length > 8) return 1;
    for (uint32_t i = 0; i < length && text[i] != 0; ++i) {
        uint16_t label = glyph_label(kVocabularyC, text[i]);
        if (label == 0) return 1;
        char name[16];
        std::snprintf(name, sizeof name, "figure%u", static_cast<unsigned>(length - i));
        QvEngineObject* cell = osd::child(root, item_id, name);
        if (cell == nullptr || osd::show_named(cell, DRAW_OSD_GetLabel(label), 0) != 0) return 1;
    }
    return 0;
}

// The time is n / d seconds, cut to tenths and not rounded. 25/10 gives 2.5", 4/10 gives 0.4",
// while 3/10 is below the 0.4 limit and becomes 1/3 from 10 / 3.
int32_t DRAW_OSD_ShutterText(uint32_t d, uint32_t n, char* out, size_t size) {
    if (out == nullptr || size < 7) return 1;
    if (d == 0) return put(out, size, "0\"") ? 0 : 1;
    if (d == 1) return put(out, size, "%u\"", n) ? 0 : 1;
    // Eight bits hold the whole seconds, so n / d is expected to stay below 256.
    auto q = static_cast<uint8_t>(n / d);
    auto t = static_cast<uint8_t>(((n % d) * 10) / d);
    bool ok;
    if (q != 0 && t == 0) ok = put(out, size, "%u\"", q);
    else if (q != 0) ok = put(out, size, "%u.%u\"", q, t);
    else if (t >= 4) ok = put(out, size, "0.%u\"", t);
    else ok = put(out, size, "1/%u", n != 0 ? d / n : d);
    return ok ? 0 : 1;
}

// With a equal to 1, b counts tenths of a second: 5 gives 0.5", 25 gives 2.5" and 300 gives 30".
// With a above 1 the text is 1/a and b is ignored.
int32_t DRAW_OSD_ShutterTextShort(uint32_t a, uint32_t b, char* out, size_t size) {
    if (out == nullptr || size < 7) return 1;
    bool ok;
    if (a == 0) ok = put(out, size, "B");
    else if (a == 1 && b <= 9) ok = put(out, size, "0.%u\"", b);
    else if (a == 1 && b % 10 == 0) ok = put(out, size, "%u\"", b / 10);
    else if (a == 1) ok = put(out, size, "%u.%u\"", b / 10, b % 10);
    else ok = put(out, size, "1/%u", a);
    return ok ? 0 : 1;
}

// Leading spaces bring fractions with a denominator under 1000 to five characters: two before 1/4,
// one before 1/60, none before 1/250.
int32_t DRAW_OSD_ShutterTextPadded(uint32_t a, uint32_t b, char* out, size_t size) {
    char text[16];
    if (out == nullptr || size < 7 || DRAW_OSD_ShutterTextShort(a, b, text, sizeof text) != 0) return 1;
    const char* pad;
    if (a == 0) pad = " ";
    else if (a == 1) pad = b < 10 ? "  " : b >= 100 ? " " : "  ";
    else pad = a < 10 ? "  " : a < 100 ? " " : "";
    return put(out, size, "%s%s", pad, text) ? 0 : 1;
}

// v is ten times the f-number: 28 gives f2.8 and 110 gives f11. A nonzero dash wins over any
// value.
int32_t DRAW_OSD_ApertureText(uint32_t v, uint32_t dash, char* out, size_t size) {
    if (out == nullptr || size < 5) return 1;
    bool ok = dash != 0 ? put(out, size, "f--") : v % 10 != 0 ? put(out, size, "f%u.%u", v / 10, v % 10) : put(out, size, "f%u", v / 10);
    return ok ? 0 : 1;
}

int32_t DRAW_OSD_ApertureTextAlt(uint32_t v, uint32_t dash, char* out, size_t size) {
    if (out == nullptr || size < 5) return 1;
    char digits[12];
    size_t at = 0;
    auto add = [&](char c) {
        // One place is kept for the terminator, so out stays a terminated string even when the
        // text runs out of room and the function returns 1.
        if (at + 1 >= size) return false;
        out[at++] = c;
        out[at] = 0;
        return true;
    };
    out[0] = 0;
    if (!add('f')) return 1;
    if (dash != 0) return add('-') && add('-') ? 0 : 1;
    std::snprintf(digits, sizeof digits, "%u", v / 10);
    for (const char* p = digits; *p != 0; ++p)
        if (!add(*p)) return 1;
    if (v % 10 != 0 && !(add('.') && add(static_cast<char>('0' + v % 10)))) return 1;
    return 0;
}

int32_t DRAW_OSD_ExposureStepText(uint16_t label_id, char* out, size_t size) {
    if (out == nullptr || size < 5) return 1;
    // An id outside the table is not an error: it gives an empty text and success.
    if (label_id < 2259 || label_id > 2271) {
        out[0] = 0;
        return 0;
    }
    const Step& s = kSteps[label_id - 2259];
    return put(out, size, "%c%u.%u", s.sign, s.tenths / 10u, s.tenths % 10u) ? 0 : 1;
}

// Division truncates toward zero, so -25 splits into -2 and -5 and reads -2.5, while -5 would lose
// its sign with the whole part 0.
int32_t DRAW_OSD_TenthsText(int32_t v, char* out, size_t size) {
    if (out == nullptr || size == 0) return 1;
    // A value between -0.9 and -0.1 has no sign in its whole part: it is written before it.
    int n = v < 0 && v > -10 ? std::snprintf(out, size, "-0") : std::snprintf(out, size, "%d", v / 10);
    if (n < 0 || static_cast<size_t>(n) >= size) return 1;
    int tenth = v % 10;  // negated after the remainder: the smallest value has no positive
    // Point, digit and terminator need three bytes. With less room the fraction is left out and
    // the call still succeeds: 25 in three bytes reads "2".
    if (size - static_cast<size_t>(n) >= 2 + 1) std::snprintf(out + n, size - static_cast<size_t>(n), ".%d", tenth < 0 ? -tenth : tenth);
    return 0;
}

namespace osd {

uint16_t glyph_c_label(char c) { return glyph_label(kVocabularyC, c); }

// The row has six cells and k is how many the layout takes at its right end, so 6 - k is the first
// one used: "_1" for 1/8000 starts at 0, "_8" for B at 5. An unknown or null label gives -1.
int32_t shutter_layout_start(const char* label) {
    static const struct {
        const char* label;
        int32_t k;
    } kShift[] = {{"_1", 6}, {"_2", 5}, {"_3", 4}, {"_4", 3}, {"_5", 4}, {"_6", 2}, {"_7", 3}, {"_8", 1}};
    for (const auto& s : kShift)
        if (label != nullptr && std::strcmp(s.label, label) == 0) return 6 - s.k;
    return -1;
}

// Same idea for a row of four: f2.8 starts at 0, f11 and f-- at 1, f8 at 2.
int32_t aperture_layout_start(const char* label) {
    if (label == nullptr) return -1;
    if (std::strcmp(label, "_1") == 0) return 0;
    if (std::strcmp(label, "_2") == 0) return 1;
    if (std::strcmp(label, "_3") == 0) return 2;
    return -1;
}

}  // namespace osd

// Chooses by the same cases as DRAW_OSD_ShutterTextShort, so a change to one must be matched in
// the other. For a = 250 the layout is "_2" from cell 1; for a = 1, b = 300 it is "_7" from cell
// 3.
const char* DRAW_OSD_ShutterLayout(uint32_t a, uint32_t b, uint32_t* first_cell) {
    const char* label;
    if (a == 0) label = "_8";
    else if (a == 1 && b <= 9) label = "_5";
    else if (a == 1 && b % 10 == 0) label = b / 10 < 10 ? "_6" : "_7";
    else if (a == 1) label = b / 10 < 10 ? "_5" : "_7";
    else label = a < 10 ? "_4" : a < 100 ? "_3" : a < 1000 ? "_2" : "_1";
    // Each label chosen above is in the shift table, so -1 cannot reach this cast.
    if (first_cell != nullptr) *first_cell = static_cast<uint32_t>(osd::shutter_layout_start(label));
    return label;
}

// The dash is tested first, as in DRAW_OSD_ApertureText, and shares "_2" with two-digit whole
// values because both texts take three cells.
const char* DRAW_OSD_ApertureLayout(uint32_t v, uint32_t dash, uint32_t* first_cell) {
    const char* label = dash != 0 ? "_2" : v % 10 != 0 ? "_1" : v / 10 < 10 ? "_3" : "_2";
    if (first_cell != nullptr) *first_cell = static_cast<uint32_t>(osd::aperture_layout_start(label));
    return label;
}
