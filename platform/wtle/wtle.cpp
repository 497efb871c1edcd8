/*
 * Turns text into 4-bit coverage images and hands them, line by line, to the callbacks of a device
 * context. The path runs from font bytes through a FreeType face and a style to a composed layout,
 * and a layout must be composed before it can be measured or displayed. These objects refer to one
 * another by plain pointers, so whatever is pointed at must stay alive while it is in use. Glyphs
 * are rasterised on first use and cached in their style, which composing and displaying share, so
 * both work with the same advances. Sizes and spacing arrive as 16.16, pen positions are 26.6, and
 * lines and images use whole pixels.
 */
#include "platform/wtle/wtle.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// ---- memory -------------------------------------------------------------------------------------------

void* TsMem_alloc(size_t size) { return size != 0 ? std::malloc(size) : nullptr; }
// Null is accepted, so the null that a zero-byte allocation returns can be passed back here.
void TsMem_free(void* block) { std::free(block); }

// ---- resources ---------------------------------------------------------------------------------------

namespace {

// The DejaVu faces of the Debian package fonts-dejavu-core that stand for the product's fonts.
struct FontFile {
    const char* name;
    const char* file;
};
constexpr FontFile kFontFiles[] = {
    {"Utah", "DejaVuSans.ttf"},
    {"NewHei", "DejaVuSans-Bold.ttf"},
    {"Sans", "DejaVuSansMono.ttf"},
    {"NewSans", "DejaVuSerif.ttf"},
};
// The closing slash is needed: the file name is appended to this directly.
constexpr const char* kFontDirectory = "/usr/share/fonts/truetype/dejavu/";

// Guards the lookup and insertion in font_images(). The bytes do not change once inserted, so
// callers read them without the lock.
std::mutex g_font_images_mutex;
// A std::map does not move its elements when others are added, so pointers handed out for one font
// survive the loading of the next.
std::map<std::string, std::vector<uint8_t>>& font_images() {
    static auto* m = new std::map<std::string, std::vector<uint8_t>>();  // kept for the process: fonts point into it
    return *m;
}

}  // namespace

// The outputs are written only on success. A failed read puts nothing into the map, so a later
// call tries the file again.
bool TsResource_fontImage(const char* name, const uint8_t** data, uint32_t* size) {
    if (name == nullptr || data == nullptr || size == nullptr) return false;
    const FontFile* found = nullptr;
    for (const FontFile& f : kFontFiles)
        if (std::strcmp(f.name, name) == 0) found = &f;
    if (found == nullptr) return false;
    // Held across the file read too, so that two threads asking for the same new font do not both
    // load it.
    std::lock_guard<std::mutex> guard(g_font_images_mutex);
    auto& images = font_images();
    auto it = images.find(name);
    if (it == images.end()) {
        // Read whole, in one go: a font is megabytes, which a character at a time took a
        // fiftieth of a camera's start.
        std::ifstream in(std::string(kFontDirectory) + found->file, std::ios::binary | std::ios::ate);
        if (!in) return false;
        // The stream was opened at its end, so its position is the file's length.
        std::streamoff length = in.tellg();
        if (length <= 0) return false;
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), length)) return false;
        it = images.emplace(name, std::move(bytes)).first;
    }
    *data = it->second.data();
    *size = static_cast<uint32_t>(it->second.size());
    return true;
}

// ---- fonts and styles -------------------------------------------------------------------------------

struct TsFontEngineMgr {
    FT_Library library = nullptr;
};

struct TsFont {
    FT_Face face = nullptr;
    // A face has one current size, shared by all styles on the font. 0 means not set yet; no style
    // asks for it, since the smallest size accepted is one pixel, 64 here.
    int32_t size26 = 0;  // the size the face is set to now
};

struct TsFontMgr {
    TsFontEngineMgr* engines;
    // Owned: the manager closes the faces and deletes the fonts still listed here.
    std::vector<TsFont*> fonts;
};

struct TsFontStyleMgr {
    TsFontMgr* fonts;
};

namespace {

// One rasterised glyph: 4-bit coverage, two pixels a byte, high nibble first.
struct Bitmap {
    int32_t left = 0, top = 0;  // from the pen position on the baseline; top upwards
    int32_t width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> data;
};
// A default Glyph is a valid blank with no advance and no pixels, which is what a glyph that fails
// to load is cached as.
struct Glyph {
    int32_t advance = 0;  // 26.6 pixels
    Bitmap body;
    // Stays empty when the style has no effect or the body has no pixels.
    Bitmap edge;
};

// Two pixels share a byte, the even one in the high half: x = 5 reads the low half of byte 2 of
// its row. There is no bounds check, so x and y must lie inside the bitmap.
uint8_t nibble_at(const Bitmap& b, int32_t x, int32_t y) {
    uint8_t byte = b.data[static_cast<size_t>(y) * b.rowBytes + x / 2];
    return (x & 1) == 0 ? byte >> 4 : byte & 0xF;
}
// Rewrites one half of the byte and keeps the neighbour's. v must be 0 to 15, or for an odd x it
// would spill into the other half.
void set_nibble(Bitmap& b, int32_t x, int32_t y, uint8_t v) {
    uint8_t& byte = b.data[static_cast<size_t>(y) * b.rowBytes + x / 2];
    byte = (x & 1) == 0 ? static_cast<uint8_t>((byte & 0x0F) | v << 4) : static_cast<uint8_t>((byte & 0xF0) | v);
}

// The glyph's coverage grown by `radius` pixels in every direction.
Bitmap dilate(const Bitmap& body, int32_t radius) {
    Bitmap e;
    // With radius 2, a body of 5 by 7 becomes 9 by 11, and its origin moves 2 left and 2 up so
    // that the edge stays centred on the body.
    e.width = body.width + 2 * radius;
    e.height = body.height + 2 * radius;
    e.left = body.left - radius;
    e.top = body.top + radius;
    e.rowBytes = (e.width + 1) / 2;
    e.data.assign(static_cast<size_t>(e.rowBytes) * e.height, 0);
    for (int32_t y = 0; y < body.height; ++y)
        for (int32_t x = 0; x < body.width; ++x) {
            uint8_t v = nibble_at(body, x, y);
            if (v == 0) continue;
            // Body pixel (x, y) lies at (x + radius, y + radius) in the grown bitmap, so offsets
            // from 0 to 2 * radius cover the square around it without a negative index. Keeping
            // the larger value makes the result independent of the order of visits.
            for (int32_t dy = 0; dy <= 2 * radius; ++dy)
                for (int32_t dx = 0; dx <= 2 * radius; ++dx)
                    if (nibble_at(e, x + dx, y + dy) < v) set_nibble(e, x + dx, y + dy, v);
        }
    return e;
}

}  // namespace

struct TsFontStyle {
    TsFont* font;
    // A copy taken at creation. The cache is keyed by character code alone, so changing these
    // values later would leave glyphs made with the old ones.
    TsFontParam param;
    int32_t ascender = 0, descender = 0;  // pixels, both positive
    // References to the elements survive a rehash, which lets glyph() return one.
    std::unordered_map<uint32_t, Glyph> cache;
};

struct TsLayoutControl {
    int32_t unused = 0;
};

namespace {

// Must run before each glyph load, as another style on the same font may have left the face at a
// different size. The remembered size changes only after FreeType has accepted the new one.
bool set_size(TsFont* f, int32_t size26) {
    if (f->size26 == size26) return true;
    // A width of 0 means the same as the height, and at 72 dots an inch a point is a pixel: 12
    // pixels are passed as 768.
    if (FT_Set_Char_Size(f->face, 0, size26, 72, 72) != 0) return false;
    f->size26 = size26;
    return true;
}

// The glyph's coverage, sixteen levels a pixel, counted on a grid of 4 x 4 points a pixel
// by FreeType's bilevel rasterizer. Its anti-aliasing rasterizer divides by a reciprocal
// held in a long, so on a 32-bit processor an edge pixel may come out a level apart from a
// 64-bit one; the bilevel rasterizer's integer arithmetic gives both the same bitmaps, and
// a grid of 4 x 4 gives the 17 steps the 16 levels need. The outline is moved and scaled
// here: whole pixels and a factor of four keep every coordinate exact.
constexpr int32_t kGrid = 4;
// The number of set bits in each 4-bit value: entry 11, binary 1011, is 3.
constexpr uint8_t kBitsSet[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// Expects a default Bitmap and changes the outline in place, so the outline cannot be used at its
// old scale afterwards. A blank glyph counts as success; on failure the bitmap has no width or
// height.
bool coverage(FT_Library library, FT_Outline* outline, Bitmap& b) {
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    // Widens the box to whole pixels. Masking with -64 rounds down for negative values too: an
    // xMin of -70 gives -2, where plain division would give -1 and cut off the left edge. An xMax
    // of 130 gives 3.
    FT_Pos x0 = (box.xMin & -64) / 64, y0 = (box.yMin & -64) / 64;
    FT_Pos x1 = ((box.xMax + 63) & -64) / 64, y1 = ((box.yMax + 63) & -64) / 64;
    b.left = static_cast<int32_t>(x0);
    b.top = static_cast<int32_t>(y1);
    if (outline->n_points == 0 || x1 <= x0 || y1 <= y0) return true;  // a blank: no pixels
    // Also bounds the grid buffer below, which takes at most 512 bytes by 4096 rows, or 2 MB.
    if (x1 - x0 > 1024 || y1 - y0 > 1024) return false;  // no text is drawn that large
    b.width = static_cast<int32_t>(x1 - x0);
    b.height = static_cast<int32_t>(y1 - y0);
    // Brings the box's lower left corner to the origin, where the grid bitmap begins. b.left and
    // b.top keep the offset for drawing.
    FT_Outline_Translate(outline, -x0 * 64, -y0 * 64);
    for (int32_t i = 0; i < outline->n_points; ++i) {
        outline->points[i].x *= kGrid;
        outline->points[i].y *= kGrid;
    }
    const int32_t gridWidth = b.width * kGrid, gridRows = b.height * kGrid;
    const int32_t pitch = (gridWidth + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(pitch) * gridRows, 0);
    FT_Bitmap grid{};
    grid.rows = static_cast<unsigned>(gridRows);
    grid.width = static_cast<unsigned>(gridWidth);
    // A positive pitch tells FreeType that the first row in memory is the top one, which matches
    // the row order of Bitmap.
    grid.pitch = pitch;
    grid.buffer = bits.data();
    grid.num_grays = 2;
    grid.pixel_mode = FT_PIXEL_MODE_MONO;
    if (FT_Outline_Get_Bitmap(library, outline, &grid) != 0) {
        b.width = b.height = 0;
        return false;
    }
    b.rowBytes = (b.width + 1) / 2;
    b.data.assign(static_cast<size_t>(b.rowBytes) * b.height, 0);
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            // A pixel's four grid columns are a nibble of the row's bytes, high nibble first.
            uint32_t count = 0;
            for (int32_t gy = 0; gy < kGrid; ++gy) {
                // Pixel 5, for example, covers grid columns 20 to 23, the low half of byte 2.
                uint8_t byte = bits[static_cast<size_t>(y * kGrid + gy) * pitch + x / 2];
                count += kBitsSet[(x & 1) == 0 ? byte >> 4 : byte & 0xF];
            }
            // Rounds a count of 0 to 16 to a level of 0 to 15: 1 gives 1, 8 and 9 both give 8, and
            // 16 gives 15. A pixel with even one point covered therefore never becomes 0.
            set_nibble(b, x, y, static_cast<uint8_t>((count * 15 + 8) / 16));
        }
    return true;
}

// One pixel for sizes below 32, two from 32, three from 48.
int32_t edge_radius(const TsFontStyle& s) {
    int32_t px = s.param.size >> 16;
    return std::max(1, px / 16);
}

// Finds the glyph in the style's cache, or loads, styles, rasterises and stores it. Failures are
// stored as well, so they are not retried. The reference holds until the style is released.
const Glyph& glyph(TsFontStyle* s, uint32_t code) {
    auto it = s->cache.find(code);
    if (it != s->cache.end()) return it->second;
    Glyph g;
    TsFont* f = s->font;
    FT_Face face = f->face;
    // The shift by 10 turns 16.16 into 26.6. A character that the font lacks has index 0 and loads
    // the font's missing-glyph shape.
    if (set_size(f, s->param.size >> 10) &&
        FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) == 0) {
        FT_GlyphSlot slot = face->glyph;
        FT_Pos extra = 0;
        bool bold = (s->param.style & TS_STYLE_BOLD) != 0 || s->param.weight > 0x10000;
        if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // A 16-pixel size gives 1024 / 24 = 42, about two thirds of a pixel. The same amount
            // goes into the advance below, so thickened glyphs do not crowd each other.
            extra = std::max<FT_Pos>(s->param.size >> 10, 64) / 24;
            FT_Outline_EmboldenXY(&slot->outline, extra, extra);
        }
        if ((s->param.style & TS_STYLE_OBLIQUE) != 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Points on the baseline stay put, while one 10 pixels above it moves 2 pixels right.
            // The advance is not changed.
            FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};  // a slant of 0.2
            FT_Outline_Transform(&slot->outline, &shear);
        }
        // Set before rasterising, so a glyph whose coverage fails still takes its room in the
        // line.
        g.advance = static_cast<int32_t>(slot->advance.x + extra);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && coverage(slot->library, &slot->outline, g.body)) {
            Bitmap& b = g.body;
            if (s->param.effect != 0 && b.width > 0) g.edge = dilate(b, edge_radius(*s));
        }
    }
    return s->cache.emplace(code, std::move(g)).first->second;
}

}  // namespace

TsFontEngineMgr* TsFontEngineMgr_newDefault() {
    auto* m = new TsFontEngineMgr();
    if (FT_Init_FreeType(&m->library) != 0) {
        delete m;
        return nullptr;
    }
    return m;
}

// FreeType closes the library's remaining faces here, so font managers built on this one must be
// deleted first; they close their faces themselves.
void TsFontEngineMgr_delete(TsFontEngineMgr* m) {
    if (m == nullptr) return;
    FT_Done_FreeType(m->library);
    delete m;
}

TsFontMgr* TsFontMgr_new(TsFontEngineMgr* engines) {
    if (engines == nullptr) return nullptr;
    return new TsFontMgr{engines, {}};
}

void TsFontMgr_delete(TsFontMgr* m) {
    if (m == nullptr) return;
    for (TsFont* f : m->fonts) {
        FT_Done_Face(f->face);
        delete f;
    }
    delete m;
}

// Opens the first face in the data. The new font's size of 0 makes the first set_size() call reach
// FreeType.
TsFont* TsFontMgr_addFont(TsFontMgr* m, const uint8_t* data, uint32_t size) {
    if (m == nullptr || data == nullptr || size == 0) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(m->engines->library, data, static_cast<FT_Long>(size), 0, &face) != 0) return nullptr;
    auto* f = new TsFont{face, 0};
    m->fonts.push_back(f);
    return f;
}

// A font that is not in this manager's list is ignored, and the pointer is only compared before
// that is known. Styles made from the font still point to it, so they must not be used for new
// glyphs after this.
void TsFontMgr_removeFont(TsFontMgr* m, TsFont* font) {
    if (m == nullptr || font == nullptr) return;
    auto it = std::find(m->fonts.begin(), m->fonts.end(), font);
    if (it == m->fonts.end()) return;
    m->fonts.erase(it);
    FT_Done_Face(font->face);
    delete font;
}

TsFontStyleMgr* TsFontStyleMgr_new(TsFontMgr* fonts) { return fonts != nullptr ? new TsFontStyleMgr{fonts} : nullptr; }
void TsFontStyleMgr_delete(TsFontStyleMgr* m) { delete m; }

void TsFontParam_default(TsFontParam* p) {
    // 16 pixels, weight 1.0, and no extra spacing, style bits or effect.
    if (p != nullptr) *p = TsFontParam{16 << 16, 0x10000, 0, 0, 0, 0};
}

TsFontStyle* TsFontStyleMgr_createStyle(TsFontStyleMgr* m, TsFont* font, const TsFontParam* param) {
    if (m == nullptr || font == nullptr || param == nullptr || param->size < 0x10000) return nullptr;
    auto* s = new TsFontStyle{font, *param, 0, 0, {}};
    // The metrics read below belong to the face's current size, so the size has to be set first.
    if (!set_size(font, param->size >> 10)) {
        delete s;
        return nullptr;
    }
    const FT_Size_Metrics& metrics = font->face->size->metrics;
    // Both are rounded up to whole pixels. FreeType's descender is negative below the baseline,
    // hence the sign change: -230 becomes 293 >> 6 = 4.
    s->ascender = static_cast<int32_t>((metrics.ascender + 63) >> 6);
    s->descender = static_cast<int32_t>((-metrics.descender + 63) >> 6);
    return s;
}

// Frees the cached glyphs too. Texts keep plain pointers to their styles, so a text that still
// uses this one must not be composed or displayed again.
void TsFontStyleMgr_releaseStyle(TsFontStyleMgr*, TsFontStyle* style) { delete style; }

TsLayoutControl* TsLayoutControl_new() { return new TsLayoutControl(); }
void TsLayoutControl_delete(TsLayoutControl* c) { delete c; }

// ---- texts -------------------------------------------------------------------------------------------

struct TsText {
    uint32_t textColor;
    uint32_t edgeColor;
    // This and the next two vectors run in parallel, one entry per character, and must keep equal
    // lengths.
    std::vector<uint32_t> chars;
    std::vector<TsFontStyle*> styles;  // per character
    std::vector<int32_t> spacing;      // per character, 16.16
    int32_t align = 0;
    int32_t direction = TS_DIRECTION_NATURAL;
    int32_t padAfter = 0, padBefore = 0;  // 16.16
};

namespace {

// Clamps both ends to the text and treats the range as half open: in a text of 5 characters, -3
// and 99 become 0 and 5. This is how TS_TEXT_START and TS_TEXT_END come to mean the whole text.
bool range(const TsText* t, int32_t start, int32_t end, size_t* from, size_t* to) {
    if (t == nullptr) return false;
    auto n = static_cast<int64_t>(t->chars.size());
    *from = static_cast<size_t>(std::clamp<int64_t>(start, 0, n));
    *to = static_cast<size_t>(std::clamp<int64_t>(end, 0, n));
    return true;
}

}  // namespace

TsText* TsText_new(uint32_t textColor, uint32_t edgeColor) { return new TsText{textColor, edgeColor, {}, {}, {}}; }
void TsText_delete(TsText* t) { delete t; }
int32_t TsText_length(const TsText* t) { return t != nullptr ? static_cast<int32_t>(t->chars.size()) : 0; }

// Each byte or 16-bit unit becomes one character, its value taken as the character code. A
// position outside the text is clamped, so a large one appends.
TsResult TsText_insert(TsText* t, int32_t at, const void* chars, int32_t length, int32_t encoding) {
    if (t == nullptr || (chars == nullptr && length > 0) || length < 0) return TS_ERR_ARGUMENT;
    if (encoding != TS_ENCODING_8BIT && encoding != TS_ENCODING_16BIT) return TS_ERR_UNSUPPORTED;
    std::vector<uint32_t> codes(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        if (encoding == TS_ENCODING_8BIT) {
            codes[i] = static_cast<const uint8_t*>(chars)[i];
        } else {
            uint16_t unit;
            // Copied bytewise because the caller's buffer need not be aligned for 16-bit reads.
            // The units are in the processor's byte order.
            std::memcpy(&unit, static_cast<const uint8_t*>(chars) + 2 * i, 2);
            codes[i] = unit;
        }
    }
    size_t pos = static_cast<size_t>(std::clamp<int64_t>(at, 0, static_cast<int64_t>(t->chars.size())));
    t->chars.insert(t->chars.begin() + static_cast<ptrdiff_t>(pos), codes.begin(), codes.end());
    // Inserted characters do not take over a neighbour's style. They need TsText_setFontStyle
    // before the layout can be composed.
    t->styles.insert(t->styles.begin() + static_cast<ptrdiff_t>(pos), codes.size(), nullptr);
    t->spacing.insert(t->spacing.begin() + static_cast<ptrdiff_t>(pos), codes.size(), 0);
    return TS_OK;
}

// The range is ignored here and in the next two setters: each value holds for the whole text.
// Alignment and padding show only after the next compose.
TsResult TsText_setAlignment(TsText* t, int32_t, int32_t, int32_t align) {
    if (t == nullptr) return TS_ERR_ARGUMENT;
    t->align = align;
    return TS_OK;
}

// Composing uses the direction to place lines and displaying uses it to order characters, so
// compose again after changing it.
TsResult TsText_setDirection(TsText* t, int32_t, int32_t, int32_t direction) {
    if (t == nullptr) return TS_ERR_ARGUMENT;
    t->direction = direction;
    return TS_OK;
}

TsResult TsText_setLinePadding(TsText* t, int32_t, int32_t, int32_t after, int32_t before) {
    if (t == nullptr) return TS_ERR_ARGUMENT;
    t->padAfter = after;
    t->padBefore = before;
    return TS_OK;
}

TsResult TsText_setFontStyle(TsText* t, int32_t start, int32_t end, TsFontStyle* style) {
    size_t from = 0, to = 0;
    if (!range(t, start, end, &from, &to) || style == nullptr) return TS_ERR_ARGUMENT;
    std::fill(t->styles.begin() + static_cast<ptrdiff_t>(from), t->styles.begin() + static_cast<ptrdiff_t>(to), style);
    return TS_OK;
}

// Despite the name it applies to every character in the range, not just to blanks, and adds to the
// spacing of the style.
TsResult TsText_setWordSpacing(TsText* t, int32_t start, int32_t end, int32_t spacing) {
    size_t from = 0, to = 0;
    if (!range(t, start, end, &from, &to)) return TS_ERR_ARGUMENT;
    std::fill(t->spacing.begin() + static_cast<ptrdiff_t>(from), t->spacing.begin() + static_cast<ptrdiff_t>(to), spacing);
    return TS_OK;
}

// ---- device contexts ---------------------------------------------------------------------------------

TsResult TsDC_init(TsDC* dc, const TsDCOps* ops, void* user) {
    if (dc == nullptr || ops == nullptr) return TS_ERR_ARGUMENT;
    // Kept as a pointer, so the table must outlive the device context.
    dc->ops = ops;
    dc->user = user;
    return TS_OK;
}

TsResult TsDC_drawImageBase(TsDC* dc, int32_t kind, const TsImage* image, int32_t x, int32_t y) {
    if (dc == nullptr || image == nullptr || dc->ops == nullptr || dc->ops->setPixel == nullptr) return TS_ERR_ARGUMENT;
    if (kind != 1 || image->bitsPerPixel != 4 || image->data == nullptr) return TS_ERR_UNSUPPORTED;
    uint32_t c = image->color;
    for (int32_t row = 0; row < image->height; ++row)
        for (int32_t col = 0; col < image->width; ++col) {
            uint8_t byte = image->data[static_cast<size_t>(row) * image->rowBytes + col / 2];
            uint32_t v = (col & 1) == 0 ? byte >> 4 : byte & 0xF;
            // Uncovered pixels are not written, so the background shows through.
            if (v == 0) continue;
            // Scales one colour byte by v / 15: 0xFF at level 5 becomes 85, and level 15 leaves it
            // unchanged. The alpha byte is passed on unscaled.
            auto scale = [&](int shift) { return (((c >> shift) & 0xFF) * v / 15) << shift; };
            dc->ops->setPixel(dc, x + col, y + row, (c & 0xFF000000u) | scale(16) | scale(8) | scale(0));
        }
    return TS_OK;
}

// ---- layouts ------------------------------------------------------------------------------------------

struct TsLayout {
    struct Line {
        // Indices into the text's vectors. They include trailing blanks, which the width leaves
        // out, and go stale when characters are inserted, so compose again after that.
        size_t first = 0, count = 0;  // characters drawn
        int32_t x = 0;                // pixels from the layout's left edge
        int32_t width = 0;            // pixels
        int32_t y = 0;                // top of the line box
        int32_t ascent = 0, descent = 0;
    };
    // Borrowed: deleting the layout leaves the text alone.
    TsText* text;
    std::vector<Line> lines;
    TsLayoutMetrics metrics{};
    bool composed = false;
};

namespace {

// Advance in 26.6 pixels with both spacings added. The shift by 10 converts from 16.16: 0x8000,
// half a pixel, becomes 32.
int32_t advance26(TsText* t, size_t i) {
    TsFontStyle* s = t->styles[i];
    if (s == nullptr) return 0;
    return glyph(s, t->chars[i]).advance + ((t->spacing[i] + s->param.spacing) >> 10);
}

int32_t line_width26(TsText* t, size_t first, size_t count) {
    size_t end = first + count;
    while (end > first && t->chars[end - 1] == ' ') --end;  // trailing blanks take no room
    int32_t w = 0;
    for (size_t i = first; i < end; ++i) w += advance26(t, i);
    // Negative spacing can pull the sum below zero, which counts as no width.
    return std::max(w, 0);
}

}  // namespace

TsLayout* TsLayout_new(TsText* text, TsLayoutControl*) { return text != nullptr ? new TsLayout{text, {}, {}, false} : nullptr; }
void TsLayout_delete(TsLayout* l) { delete l; }

// Works in two passes: the first splits the text into lines and measures them, the second stacks
// and aligns them. A missing style is reported before the old lines are cleared, so an earlier
// result survives that error. An empty text gives no lines and zero metrics.
TsResult TsLayout_compose(TsLayout* l, int32_t width) {
    if (l == nullptr) return TS_ERR_ARGUMENT;
    TsText* t = l->text;
    for (TsFontStyle* s : t->styles)
        if (s == nullptr) return TS_ERR_ARGUMENT;  // every character needs a style
    l->lines.clear();
    int32_t limit = std::max(width, 1) * 64;
    size_t n = t->chars.size();
    // Paragraphs end at line feeds (a text that ends with one has an empty last line); each
    // is wrapped at its last blank before the limit, else between characters.
    size_t para = 0;
    // Allowing para to equal n produces the empty last line: "ab\n" has n = 3, and after its first
    // paragraph para is 3, which yields one more, empty paragraph. An empty text is kept out by n
    // > 0.
    while (n > 0 && para <= n) {
        size_t para_end = para;
        while (para_end < n && t->chars[para_end] != '\n') ++para_end;
        size_t start = para;
        // The body runs at least once, so an empty paragraph still gets a line.
        do {
            int32_t x = 0;
            size_t last_space = SIZE_MAX;
            size_t i = start, end = para_end, next = para_end;
            for (; i < para_end; ++i) {
                int32_t a = advance26(t, i);
                // Requiring i > start puts at least one character on each line, so the loop
                // advances even when the width is smaller than a glyph. Blanks may pass the limit
                // because trailing ones take no room.
                if (i > start && x + a > limit && t->chars[i] != ' ') {
                    // The blank stays on the line it ends: when "ab cd" overflows at "d",
                    // last_space is 2, so the first line is "ab " and the next starts at "c".
                    end = next = last_space != SIZE_MAX ? last_space + 1 : i;
                    break;
                }
                if (t->chars[i] == ' ') last_space = i;
                x += a;
            }
            TsLayout::Line line;
            line.first = start;
            line.count = end - start;
            // Rounds up to whole pixels, so 130 in 26.6 becomes 3.
            line.width = (line_width26(t, start, line.count) + 63) >> 6;
            // An empty line takes its height from the line feed (or the last character).
            size_t from = line.count != 0 ? start : std::min(start, n - 1);
            // For the last line of "ab\n", start is 3 and from becomes 2, the line feed, whose
            // style gives the height.
            size_t to = line.count != 0 ? end : from + 1;
            for (size_t k = from; k < to; ++k) {
                // The largest ascent and descent are taken separately, so styles of different
                // sizes can share one baseline.
                line.ascent = std::max(line.ascent, t->styles[k]->ascender);
                line.descent = std::max(line.descent, t->styles[k]->descender);
            }
            l->lines.push_back(line);
            start = next;
        } while (start < para_end);
        // Steps over the line feed, which therefore belongs to no line and is not drawn.
        para = para_end + 1;
    }
    int32_t y = 0, widest = 0, left = INT32_MAX;
    bool rtl = t->direction == TS_DIRECTION_RTL;
    for (TsLayout::Line& line : l->lines) {
        // Added before the line's y is stored, so that y is the top of the glyph box and not of
        // the padding.
        y += t->padBefore >> 16;
        line.y = y;
        y += line.ascent + line.descent + (t->padAfter >> 16);
        int32_t room = std::max(width, 0) - line.width;
        int32_t align = t->align;
        if (rtl && align != 1) align = align == 2 ? 0 : 2;  // the start of a right-to-left line is its right end
        // With a width of 100 and a line of 60, the room is 40: centred text starts at 20,
        // end-aligned text at 40. A line wider than the layout has negative room and starts at 0.
        line.x = std::max(0, align == 1 ? room / 2 : align == 2 ? room : 0);
        widest = std::max(widest, line.width);
        left = std::min(left, line.x);
    }
    l->metrics = TsLayoutMetrics{l->lines.empty() ? 0 : left, widest, y, 0, y};
    l->composed = true;
    return TS_OK;
}

TsResult TsLayout_getMetrics(const TsLayout* l, TsLayoutMetrics* m) {
    if (l == nullptr || m == nullptr || !l->composed) return TS_ERR_ARGUMENT;
    *m = l->metrics;
    return TS_OK;
}

// Paints glyph by glyph from the left, moving a 26.6 pen by the same advances that compose
// measured.
TsResult TsLayout_display(TsLayout* l, TsDC* dc, int32_t x, int32_t y) {
    if (l == nullptr || dc == nullptr || dc->ops == nullptr || !l->composed) return TS_ERR_ARGUMENT;
    TsText* t = l->text;
    bool rtl = t->direction == TS_DIRECTION_RTL;
    auto draw = [&](const Bitmap& b, uint32_t color, int32_t px, int32_t baseline) {
        if (b.width <= 0 || b.height <= 0) return;
        TsImage image{b.width, b.height, 4, b.rowBytes, b.data.data(), nullptr, color};
        // Bitmap tops count upwards from the baseline while device rows count downwards, hence the
        // subtraction.
        int32_t gx = px + b.left, gy = baseline - b.top;
        // An empty slot and a callback that returns TS_ERR_UNSUPPORTED both lead to drawing pixel
        // by pixel. Other results are not passed on to the caller.
        TsResult rc = dc->ops->drawImage != nullptr ? dc->ops->drawImage(dc, 1, &image, gx, gy) : TS_ERR_UNSUPPORTED;
        if (rc == TS_ERR_UNSUPPORTED) TsDC_drawImageBase(dc, 1, &image, gx, gy);
    };
    for (const TsLayout::Line& line : l->lines) {
        int32_t baseline = y + line.y + line.ascent;
        int32_t pen = (x + line.x) * 64;
        for (size_t k = 0; k < line.count; ++k) {
            // Right-to-left lines still move the pen rightwards but take the characters from the
            // end: "abc" is drawn as c, b, a.
            size_t i = rtl ? line.first + line.count - 1 - k : line.first + k;
            const Glyph& g = glyph(t->styles[i], t->chars[i]);
            // Only the drawing position is rounded, to the nearest pixel (100 gives 2). The pen
            // keeps its fraction, so rounding errors do not add up along the line.
            int32_t px = (pen + 32) >> 6;
            // The edge goes first so that the body is painted over it.
            draw(g.edge, t->edgeColor, px, baseline);
            draw(g.body, t->textColor, px, baseline);
            if ((t->styles[i]->param.style & TS_STYLE_UNDERLINE) != 0 && dc->ops->fillRect != nullptr) {
                // Starts 2 pixels below the baseline and is a sixth of the line's descent thick,
                // at least 1 pixel: a descent of 12 gives 2.
                TsRect under{px, baseline + 2, px + ((g.advance + 32) >> 6), baseline + 2 + std::max(1, line.descent / 6)};
                dc->ops->fillRect(dc, &under, (t->textColor & 0xFF000000u) | 0x00FF0000u);
            }
            pen += advance26(t, i);
        }
    }
    return TS_OK;
}
