// Text composition: a text request becomes a layout of the text layout engine with six font
// styles chosen by character class, painted into the request's pixels.
#include <cstring>

#include "gui/text/qv_text.h"

namespace {

// The fonts the engine hands to the layout engine, by the name of the font data they stand
// for; the data comes from the platform's font resources.
struct FontEntry {
    const char* symbol;
    const char* resource;
};
constexpr FontEntry kPrimaryFont = {"_font_Utah_start", "Utah"};
constexpr FontEntry kSecondaryFonts[4] = {
    {"_font_NewHei_start", "NewHei"},
    {"_font_Utah_start", "Utah"},
    {"_font_Sans_start", "Sans"},
    {"_font_NewSans_start", "NewSans"},
};
constexpr int32_t kNoSecondary = 4;

// Process-wide, application task only.
struct TextState {
    TsFontEngineMgr* engines = nullptr;
    TsFontMgr* fonts = nullptr;
    TsFontStyleMgr* styles = nullptr;
    TsLayoutControl* control = nullptr;
    TsFont* primary = nullptr;
    TsFont* secondary = nullptr;
    int32_t secondaryType = kNoSecondary;
};
TextState s_text;

constexpr int32_t kWholeStart = TS_TEXT_START;
constexpr int32_t kWholeEnd = TS_TEXT_END;
constexpr int32_t kKanaSpacing = -2 * 0x10000;
constexpr uint32_t kTextCoverage = 0x07FF0000;  // glyph bodies into red
constexpr uint32_t kEdgeCoverage = 0x0700FF00;  // edges into green
constexpr int32_t kMaxKanaRuns = 50;
constexpr int32_t kStyles = 6;

TsFont* load(const char* resource) {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!TsResource_fontImage(resource, &data, &size)) return nullptr;
    return TsFontMgr_addFont(s_text.fonts, data, size);
}

// The request as the layout engine takes it.
struct Mapped {
    int32_t encoding;   // 1 8-bit, 3 16-bit (2 and 4 cannot be composed)
    int32_t valign;     // 0 top, 1 centre, 2 bottom
    int32_t direction;  // the layout engine's: 1 left to right, 2 right to left, 0 natural
    uint32_t style;
};

bool map_request(const QvTextRequest& r, Mapped* m) {
    if (r.encoding < 0 || r.encoding > 3) return false;
    if (r.align < 0 || r.align > 2 || r.valign < 0 || r.valign > 2 || r.direction < 0 || r.direction > 2) return false;
    if (r.style >= 7 || !qvText_isFontSize(r.fontSize) || r.effect > 7 || r.option < 0 || r.option > 3) return false;
    if (r.length < 0 || (r.text == nullptr && r.length > 0) || r.pixels == nullptr) return false;
    if (r.boxWidth > r.imageWidth || r.boxHeight > r.imageHeight) return false;  // the box must lie in the pixels
    m->encoding = r.encoding + 1;
    m->valign = r.valign;
    m->direction = r.direction == 0 ? TS_DIRECTION_LTR : r.direction == 1 ? TS_DIRECTION_RTL : TS_DIRECTION_NATURAL;
    static const uint32_t kStyleMap[7] = {0, TS_STYLE_BOLD, TS_STYLE_OBLIQUE, TS_STYLE_OBLIQUE, TS_STYLE_BOLD,
                                          TS_STYLE_OBLIQUE, TS_STYLE_UNDERLINE};
    m->style = r.bold != 0 ? TS_STYLE_BOLD : kStyleMap[r.style];
    return true;
}

uint32_t char_at(const void* text, int32_t encoding, int32_t i) {
    if (encoding == TS_ENCODING_8BIT) return static_cast<const uint8_t*>(text)[i];
    uint16_t unit;
    std::memcpy(&unit, static_cast<const uint8_t*>(text) + 2 * i, 2);
    return unit;
}

int32_t line_padding(int32_t size, int32_t lines) {
    if (lines <= 1) return 0;
    int32_t px = size == 28 ? 1 : size == 32 ? 3 : 8;  // 36 and the large class 60
    return px << 16;
}

bool is_sign(uint32_t c) { return c == '+' || c == '-' || c == 0x2212; }
bool is_digit(uint32_t c) { return c >= '0' && c <= '9'; }

// Signed step values and "Auto+" read left to right whatever the language's direction.
bool forced_left_to_right(const void* text, int32_t n) {
    auto c = [&](int32_t i) { return char_at(text, TS_ENCODING_16BIT, i); };
    if (n == 2 && is_sign(c(0)) && c(1) >= '1' && c(1) <= '9') return true;
    if (n == 3 && is_sign(c(0)) && c(1) == '1' && is_digit(c(2))) return true;
    if (n == 3 && is_sign(c(0)) && c(1) == '2' && c(2) == '0') return true;
    if (n == 2 && c(0) == 0x00B1 && c(1) == '0') return true;
    static const char kAuto[] = "Auto+";
    if (n == 5) {
        for (int32_t i = 0; i < 5; ++i)
            if (c(i) != static_cast<uint8_t>(kAuto[i])) return false;
        return true;
    }
    return false;
}

// The character-class style of a 16-bit character, or -1 for the text's own style.
int32_t class_style(uint32_t c, bool iconLarge, bool doubleSize) {
    if ((c >= 0xE811 && c <= 0xE814) || (c >= 0xEB00 && c <= 0xEB29)) return 4;
    if ((c >= 0xE800 && c <= 0xE810) || (c >= 0xE81F && c <= 0xE826)) return iconLarge ? 4 : 5;
    if (doubleSize) {
        static const uint16_t kFine[] = {0x00E3, 0x00F1, 0x00F5, 0x512A, 0x66C7, 0x7E8C, 0x819A,
                                         0x89A7, 0x89BD, 0x8B80, 0x8C54, 0x908A, 0x91CF, 0x97FF};
        for (uint16_t f : kFine)
            if (c == f) return 2;
        if (c == 0x30D1 || c == 0x30DD) return 3;
    }
    return -1;
}

bool is_kana(uint32_t c) { return c >= 0x3040 && c <= 0x30FF; }

void apply_styles(TsText* text, TsFontStyle* const* styles, const void* chars, int32_t n, int32_t encoding,
                  bool iconLarge, bool doubleSize) {
    TsText_setFontStyle(text, kWholeStart, kWholeEnd, styles[0]);
    TsText_setWordSpacing(text, kWholeStart, kWholeEnd, 0);
    if (encoding != TS_ENCODING_16BIT) return;
    int32_t runs = 0;
    for (int32_t i = 0; i < n && runs < kMaxKanaRuns;) {
        if (!is_kana(char_at(chars, encoding, i))) {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < n && is_kana(char_at(chars, encoding, end))) ++end;
        TsText_setFontStyle(text, i, end, styles[1]);
        TsText_setWordSpacing(text, i + 1, end, kKanaSpacing);
        ++runs;
        i = end;
    }
    for (int32_t i = 0; i < n; ++i) {
        int32_t s = class_style(char_at(chars, encoding, i), iconLarge, doubleSize);
        if (s >= 0) TsText_setFontStyle(text, i, i + 1, styles[s]);
    }
    if (forced_left_to_right(chars, n)) TsText_setDirection(text, kWholeStart, kWholeEnd, TS_DIRECTION_LTR);
}

struct Composition {
    TsFontStyle* styles[kStyles] = {};
    TsText* text = nullptr;
    TsLayout* layout = nullptr;
    void* copy = nullptr;
    TextImageBuffer buffer{0, 0, nullptr};
    TsDC* dc = nullptr;

    ~Composition() {
        if (dc != nullptr) TsImageBufferDC_destroy(dc);
        TextImageBuffer_release(&buffer);
        TsLayout_delete(layout);
        TsText_delete(text);
        TsMem_free(copy);
        for (TsFontStyle*& s : styles)
            if (s != nullptr) TsFontStyleMgr_releaseStyle(s_text.styles, s);
    }
};

// Sets the text of the composition (the caller's characters or an overflow mark).
bool set_text(Composition& c, const void* chars, int32_t n, int32_t encoding, const Mapped& m, int32_t align,
              int32_t padding, bool iconLarge, bool doubleSize) {
    TsLayout_delete(c.layout);
    TsText_delete(c.text);
    TsMem_free(c.copy);
    c.layout = nullptr;
    c.copy = nullptr;
    c.text = TsText_new(kTextCoverage, kEdgeCoverage);
    if (c.text == nullptr) return false;
    c.layout = TsLayout_new(c.text, s_text.control);
    size_t bytes = static_cast<size_t>(n) * (encoding == TS_ENCODING_16BIT ? 2 : 1);
    c.copy = TsMem_alloc(bytes != 0 ? bytes : 1);
    if (c.layout == nullptr || c.copy == nullptr) return false;
    if (bytes != 0) std::memcpy(c.copy, chars, bytes);
    TsText_insert(c.text, 0, c.copy, n, encoding);
    TsText_setAlignment(c.text, kWholeStart, kWholeEnd, align);
    TsText_setDirection(c.text, kWholeStart, kWholeEnd, m.direction);
    TsText_setLinePadding(c.text, kWholeStart, kWholeEnd, padding, padding);
    apply_styles(c.text, c.styles, c.copy, n, encoding, iconLarge, doubleSize);
    return true;
}

}  // namespace

bool qvText_isFontSize(int32_t size) { return size == 28 || size == 32 || size == 36 || size == 60; }

void qvText_startup() {
    // A start over one still held (the engine started again, or by the next machine of a host
    // program after one that never shut it down) puts the managers held away first.
    qvText_shutdown();
    s_text.engines = TsFontEngineMgr_newDefault();
    s_text.fonts = TsFontMgr_new(s_text.engines);
    s_text.styles = TsFontStyleMgr_new(s_text.fonts);
    s_text.control = TsLayoutControl_new();
    s_text.primary = s_text.fonts != nullptr ? load(kPrimaryFont.resource) : nullptr;
    s_text.secondary = nullptr;
    s_text.secondaryType = kNoSecondary;
}

void qvText_shutdown() {
    if (s_text.fonts != nullptr) {
        TsFontMgr_removeFont(s_text.fonts, s_text.primary);
        TsFontMgr_removeFont(s_text.fonts, s_text.secondary);
    }
    TsLayoutControl_delete(s_text.control);
    TsFontStyleMgr_delete(s_text.styles);
    TsFontMgr_delete(s_text.fonts);
    TsFontEngineMgr_delete(s_text.engines);
    s_text = TextState{};
}

int32_t qvText_selectFont(int32_t type) {
    if (type < 0 || type > 3) return 1;
    if (s_text.fonts == nullptr) return 2;
    TsFontMgr_removeFont(s_text.fonts, s_text.secondary);
    s_text.secondary = nullptr;
    s_text.secondaryType = kNoSecondary;
    TsFont* font = load(kSecondaryFonts[type].resource);
    if (font == nullptr) return 2;
    s_text.secondary = font;
    s_text.secondaryType = type;
    return 0;
}

int32_t qvText_getFontType() { return s_text.secondaryType; }

int32_t qvText_render(const QvTextRequest* request) { return qvText_compose(request, false, false); }

int32_t qvText_compose(const QvTextRequest* request, bool doubleSize, bool overflowCheck) {
    if (request == nullptr) return 1;
    const QvTextRequest& r = *request;
    Mapped m{};
    if (!map_request(r, &m)) return 1;
    // Lines: line feeds + 1 (counted as 8-bit or 16-bit characters by the encoding).
    int32_t encoding_units = m.encoding == 3 ? 2 : 1;
    int32_t lines = 1;
    for (int32_t i = 0; i < r.length; ++i) {
        uint32_t c = encoding_units == 2 ? char_at(r.text, TS_ENCODING_16BIT, i) : char_at(r.text, TS_ENCODING_8BIT, i);
        if (c == '\n') ++lines;
    }
    Composition c;
    TsFont* font = r.fontSelector == 1 && s_text.secondary != nullptr ? s_text.secondary : s_text.primary;
    if (font == nullptr) return 2;
    int32_t S = r.fontSize;
    int32_t p0 = s_text.secondaryType == 0 ? 80 : 88;
    // Sizes 16.16: the plain ones truncated to whole pixels, the rounded ones with a half added.
    const int32_t sizes[kStyles] = {S * p0 / 100 << 16, S * 70 / 100 << 16, (S * p0 * 2 + 100) / 200 << 16,
                                    (S * 70 * 2 + 100) / 200 << 16, S << 16, S * 80 / 100 << 16};
    for (int32_t i = 0; i < kStyles; ++i) {
        TsFontParam param;
        TsFontParam_default(&param);
        param.size = sizes[i];
        param.weight = static_cast<int32_t>(r.weight);
        param.style = m.style;
        param.effect = r.effect;
        param.option = r.option;
        c.styles[i] = TsFontStyleMgr_createStyle(s_text.styles, font, &param);
        if (c.styles[i] == nullptr) return 2;
    }
    if (m.encoding != TS_ENCODING_8BIT && m.encoding != TS_ENCODING_16BIT) return 1;
    bool gradient = r.effect == 4 || r.effect == 5 || r.effect == 7;
    uint32_t textColor = r.textColor;
    int32_t padding = line_padding(S, lines);
    if (!set_text(c, r.text, r.length, m.encoding, m, r.align, padding, r.iconLarge != 0, doubleSize))
        return 2;
    auto box_w = static_cast<int32_t>(r.boxWidth), box_h = static_cast<int32_t>(r.boxHeight);
    TsLayoutMetrics metrics{};
    if (overflowCheck) {
        TsLayout_compose(c.layout, 1000);
        TsLayout_getMetrics(c.layout, &metrics);
        int32_t natural = metrics.width;
        TsLayout_compose(c.layout, box_w);
        TsLayout_getMetrics(c.layout, &metrics);
        const char* mark = nullptr;
        if (natural >= box_w) {
            mark = metrics.height < box_h ? "WIDTH!" : "WIDTH!&HEIGHT!";
            textColor = metrics.height < box_h ? 0xFFFF0000u : 0xFF00FFFFu;
        } else if (metrics.height >= box_h) {
            mark = "HEIGHT!";
            textColor = 0xFF0000FFu;
        }
        if (mark != nullptr &&
            !set_text(c, mark, static_cast<int32_t>(std::strlen(mark)), TS_ENCODING_8BIT, m, r.align, 0,
                      r.iconLarge != 0, doubleSize))
            return 2;
    }
    // The height of the text's own lines, to tell a text the box wraps.
    TsLayout_compose(c.layout, 1000);
    TsLayout_getMetrics(c.layout, &metrics);
    int32_t own_height = metrics.height;
    TsLayout_compose(c.layout, box_w);
    TsMem_free(c.copy);
    c.copy = nullptr;
    TsLayout_getMetrics(c.layout, &metrics);
    if (TextImageBuffer_init(&c.buffer, r.pixels, r.imageWidth, r.imageHeight) != 0) return 2;
    // The device paints inside the box only: the rows stay those of the whole pixel area.
    c.buffer.width = r.boxWidth;
    c.buffer.height = r.boxHeight;
    if ((doubleSize ? TsImageBufferDC2x_create(&c.buffer, &c.dc) : TsImageBufferDC_create(&c.buffer, &c.dc)) != 0) return 2;
    TextImage_setColors(textColor, r.edgeColor, gradient);
    int32_t band = box_h + metrics.top - metrics.bottom;
    int32_t voffset = 0, hoffset = 0;
    if (m.valign == 1 && metrics.height < box_h) voffset = band / 2;
    else if (m.valign == 2 && metrics.height < box_h) voffset = band;
    if (m.direction == TS_DIRECTION_RTL && metrics.width >= box_w) {
        hoffset += box_w - metrics.width - 1;
        TsLayout_compose(c.layout, box_w);
    }
    // A text the box wraps into more lines than its own keeps its start: its first line, the
    // rest cut at the box's lower edge (moved up by its end, "No card" wrapped in 72 pixels
    // showed only "card").
    bool wrapped = metrics.height > own_height;
    if (!wrapped && r.align == 2 && box_w < metrics.width) {
        hoffset += box_w - metrics.width;
        TsLayout_compose(c.layout, box_w);
    } else if (!wrapped && box_h < metrics.height) {
        voffset += box_h - metrics.height;
        TsLayout_compose(c.layout, box_w);
    }
    TsLayout_display(c.layout, c.dc, hoffset, voffset);
    return 0;
}
