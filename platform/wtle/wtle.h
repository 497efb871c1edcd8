// The text layout engine the scene engine imports (libwtle): fonts handed over from memory,
// font styles, texts with ranged attributes, layouts that break a text into lines of a
// width and paint it through a device context. Glyphs are rasterised by FreeType's bilevel
// rasterizer on a grid of 4 x 4 points a pixel, counted into 16 coverage levels, so that a
// 32-bit and a 64-bit processor paint the same bytes; the fonts are the system's DejaVu
// faces (TsResource_fontImage).
//
// Painting: every glyph arrives at the device context as a kind-1 image of 4-bit coverage
// values (high nibble first), coloured with the text's colour for the glyph body and with
// its edge colour for the outline that a style with an effect draws around it; fills and
// pixels arrive as colours. The scene engine's device contexts turn coverage into pixels.
//
// Not thread-safe: one thread (the application task) uses the engine at a time.
#pragma once

#include <cstddef>
#include <cstdint>

using TsResult = int32_t;
constexpr TsResult TS_OK = 0;
constexpr TsResult TS_ERR_ARGUMENT = 2;
constexpr TsResult TS_ERR_MEMORY = 201;
constexpr TsResult TS_ERR_UNSUPPORTED = 300;

// ---- memory -------------------------------------------------------------------------------------------

void* TsMem_alloc(size_t size);
void TsMem_free(void* block);

// ---- resources ---------------------------------------------------------------------------------------

// The font file that stands for a named font of the product ("Utah", "NewHei", "Sans",
// "NewSans"), loaded once and kept for the process. False when the name is unknown or the
// file cannot be read.
bool TsResource_fontImage(const char* name, const uint8_t** data, uint32_t* size);

// ---- fonts and styles -------------------------------------------------------------------------------

struct TsFontEngineMgr;
struct TsFontMgr;
struct TsFont;
struct TsFontStyleMgr;
struct TsFontStyle;
struct TsLayoutControl;

TsFontEngineMgr* TsFontEngineMgr_newDefault();
void TsFontEngineMgr_delete(TsFontEngineMgr* manager);
TsFontMgr* TsFontMgr_new(TsFontEngineMgr* engines);
void TsFontMgr_delete(TsFontMgr* manager);
// A font over caller memory (which must outlive it); null when the data is no font.
TsFont* TsFontMgr_addFont(TsFontMgr* manager, const uint8_t* data, uint32_t size);
void TsFontMgr_removeFont(TsFontMgr* manager, TsFont* font);
TsFontStyleMgr* TsFontStyleMgr_new(TsFontMgr* fonts);
void TsFontStyleMgr_delete(TsFontStyleMgr* manager);

// Style options.
constexpr uint32_t TS_STYLE_BOLD = 0x1;
constexpr uint32_t TS_STYLE_OBLIQUE = 0x4;
constexpr uint32_t TS_STYLE_UNDERLINE = 0x20;

struct TsFontParam {
    int32_t size;        // em size in pixels, 16.16
    int32_t weight;      // 16.16; above 1.0 thickens the strokes
    int32_t spacing;     // extra advance after each glyph, 16.16 pixels
    uint32_t style;      // TS_STYLE_* bits
    uint8_t effect;      // 0 none; other values draw an edge around the glyphs
    int8_t option;
};
void TsFontParam_default(TsFontParam* param);
// Null without memory or with a size below one pixel.
TsFontStyle* TsFontStyleMgr_createStyle(TsFontStyleMgr* manager, TsFont* font, const TsFontParam* param);
void TsFontStyleMgr_releaseStyle(TsFontStyleMgr* manager, TsFontStyle* style);

TsLayoutControl* TsLayoutControl_new();
void TsLayoutControl_delete(TsLayoutControl* control);

// ---- texts -------------------------------------------------------------------------------------------

struct TsText;
// The whole-text range: any range that starts at or before 0 and ends at or after the
// text's end covers the text.
constexpr int32_t TS_TEXT_START = static_cast<int32_t>(0x8000000Au);
constexpr int32_t TS_TEXT_END = 0x7FFFFFF5;
constexpr int32_t TS_ENCODING_8BIT = 1;
constexpr int32_t TS_ENCODING_16BIT = 3;
constexpr int32_t TS_DIRECTION_NATURAL = 0;
constexpr int32_t TS_DIRECTION_LTR = 1;
constexpr int32_t TS_DIRECTION_RTL = 2;

// Colours 0xAARRGGBB of the glyph bodies and of their edges.
TsText* TsText_new(uint32_t textColor, uint32_t edgeColor);
void TsText_delete(TsText* text);
// Inserts `length` characters (8-bit or 16-bit units by encoding) at character `at`.
TsResult TsText_insert(TsText* text, int32_t at, const void* chars, int32_t length, int32_t encoding);
int32_t TsText_length(const TsText* text);
TsResult TsText_setAlignment(TsText* text, int32_t start, int32_t end, int32_t align);  // 0 start, 1 centre, 2 end
TsResult TsText_setDirection(TsText* text, int32_t start, int32_t end, int32_t direction);
// Padding after and before each line, 16.16 pixels.
TsResult TsText_setLinePadding(TsText* text, int32_t start, int32_t end, int32_t after, int32_t before);
TsResult TsText_setFontStyle(TsText* text, int32_t start, int32_t end, TsFontStyle* style);
TsResult TsText_setWordSpacing(TsText* text, int32_t start, int32_t end, int32_t spacing);

// ---- device contexts ---------------------------------------------------------------------------------

struct TsRect {
    int32_t x0, y0, x1, y1;
};
struct TsPen {
    int32_t width;
    uint32_t color;
};
// An image: kind 1 is coverage (4 bits a pixel, high nibble first, no palette).
struct TsImage {
    int32_t width, height;
    int32_t bitsPerPixel;
    int32_t rowBytes;
    const uint8_t* data;
    const uint32_t* palette;  // null: none
    uint32_t color;           // 0xAARRGGBB the coverage is painted with
};
struct TsDC;
// The operations of a device context, in this order; an empty slot is not supported.
struct TsDCOps {
    TsResult (*getPixel)(TsDC* dc, int32_t x, int32_t y, uint32_t* color);
    TsResult (*setPixel)(TsDC* dc, int32_t x, int32_t y, uint32_t color);
    TsResult (*getDeviceClip)(TsDC* dc, TsRect* clipRect, int32_t* haveClip);
    TsResult (*reserved)(TsDC* dc);
    TsResult (*fillRect)(TsDC* dc, const TsRect* rect, uint32_t color);
    TsResult (*highlightRect)(TsDC* dc, const TsRect* rect);
    TsResult (*drawLine)(TsDC* dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TsPen* pen);
    TsResult (*drawImage)(TsDC* dc, int32_t kind, const TsImage* image, int32_t x, int32_t y);
};
struct TsDC {
    const TsDCOps* ops;
    void* user;
};
TsResult TsDC_init(TsDC* dc, const TsDCOps* ops, void* user);
// The engine's own image drawing: every pixel through setPixel (coverage images as the
// image's colour with the coverage scaled into its red and green bytes).
TsResult TsDC_drawImageBase(TsDC* dc, int32_t kind, const TsImage* image, int32_t x, int32_t y);

// ---- layouts ------------------------------------------------------------------------------------------

struct TsLayout;
TsLayout* TsLayout_new(TsText* text, TsLayoutControl* control);
void TsLayout_delete(TsLayout* layout);
// Breaks the text into lines of at most `width` pixels (at spaces, else between characters,
// and at line feeds).
TsResult TsLayout_compose(TsLayout* layout, int32_t width);
struct TsLayoutMetrics {
    int32_t left;    // leftmost line start, pixels
    int32_t width;   // widest line
    int32_t height;  // all lines with their padding
    int32_t top;     // ink top, from the layout's origin
    int32_t bottom;  // ink bottom
};
TsResult TsLayout_getMetrics(const TsLayout* layout, TsLayoutMetrics* metrics);
// Paints the composed lines with the layout's top left corner at (x, y).
TsResult TsLayout_display(TsLayout* layout, TsDC* dc, int32_t x, int32_t y);
