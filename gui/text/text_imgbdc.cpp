// The two device contexts through which the layout engine paints a text image buffer: the
// normal one (a logical pixel is a pixel) and the double-size one (a 2 x 2 block).
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "gui/text/qv_text.h"

namespace {

// Both variants share this layout and the operations below; only scale tells them apart. base has
// to stay the first member, because as_image casts a TsDC pointer straight to ImageDC and destroy
// frees the block through that same pointer.
struct ImageDC {
    TsDC base;
    // Borrowed: destroying the context leaves it alone, so it must stay initialised for as long as
    // the context draws.
    TextImageBuffer* buffer;
    int32_t scale;  // 1 normal, 2 double-size
};

TsResult reserved_op(TsDC*) { return TS_ERR_UNSUPPORTED; }

// Filled by position, so the entries must keep the order in which TsDCOps declares its members.
const TsDCOps s_ops = {
    TsImageBufferDC_getPixel, TsImageBufferDC_setPixel, TsImageBufferDC_getDeviceClip, reserved_op,
    TsImageBufferDC_fillRect, TsImageBufferDC_highlightRect, TsImageBufferDC_drawLine, TsImageBufferDC_drawImage,
};

TsResult refused(const char* expression) {
    std::printf("text_imgbdc: assertion failed: %s\n", expression);
    return TS_ERR_ARGUMENT;
}

ImageDC* as_image(TsDC* dc) { return reinterpret_cast<ImageDC*>(dc); }

// The division drops an odd last column or row: a buffer 9 wide at scale 2 has logical columns 0
// to 3, and pixel column 8 is never painted.
int32_t logical_width(const ImageDC* d) { return static_cast<int32_t>(d->buffer->width) / d->scale; }
int32_t logical_height(const ImageDC* d) { return static_cast<int32_t>(d->buffer->height) / d->scale; }

bool inside(const ImageDC* d, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < logical_width(d) && y < logical_height(d);
}

// Has no bounds check, so callers pass only logical coordinates already tested or clipped. At
// scale 2, (1, 1) fills columns 2 and 3 of rows 2 and 3.
void store(ImageDC* d, int32_t x, int32_t y, uint16_t pixel) {
    for (int32_t dy = 0; dy < d->scale; ++dy)
        for (int32_t dx = 0; dx < d->scale; ++dx) d->buffer->rows[y * d->scale + dy][x * d->scale + dx] = pixel;
}

// A rectangle given by two corners in either order (right and bottom exclusive), cut to the
// logical size.
TsRect clipped(const ImageDC* d, const TsRect& r) {
    // A rectangle wholly outside comes back with its start at or past its end (6 to 9 in a width
    // of 4 gives 6 to 4), so the callers' loops do not run.
    return TsRect{std::max(std::min(r.x0, r.x1), 0), std::max(std::min(r.y0, r.y1), 0),
                  std::min(std::max(r.x0, r.x1), logical_width(d)), std::min(std::max(r.y0, r.y1), logical_height(d))};
}

// Only the high four bits of red and of green count, and red wins: 0x00F03000 gives text entry 15,
// 0x00003000 edge entry 3. Red below 0x10 counts as no body.
uint16_t coverage_pixel(uint32_t color) {
    uint32_t body = (color >> 20) & 0xF;
    return body != 0 ? TextImage_textEntry(body) : TextImage_edgeEntry((color >> 12) & 0xF);
}

// On failure *dc is left untouched.
int32_t create(TextImageBuffer* buffer, TsDC** dc, int32_t scale) {
    if (dc == nullptr || buffer == nullptr) return TS_ERR_ARGUMENT;
    auto* d = static_cast<ImageDC*>(TsMem_alloc(sizeof(ImageDC)));
    if (d == nullptr) return TS_ERR_MEMORY;
    TsDC_init(&d->base, &s_ops, nullptr);
    d->buffer = buffer;
    d->scale = scale;
    *dc = &d->base;
    return 0;
}

}  // namespace

int32_t TsImageBufferDC_create(TextImageBuffer* buffer, TsDC** dc) { return create(buffer, dc, 1); }
int32_t TsImageBufferDC2x_create(TextImageBuffer* buffer, TsDC** dc) { return create(buffer, dc, 2); }
void TsImageBufferDC_destroy(TsDC* dc) { TsMem_free(dc); }

TsResult TsImageBufferDC_getPixel(TsDC* dc, int32_t x, int32_t y, uint32_t* color) {
    if (dc == nullptr) return refused("dc != ((void *)0)");
    if (color == nullptr) return refused("color != ((void *)0)");
    ImageDC* d = as_image(dc);
    // Outside the logical area a fixed colour is returned with TS_OK, so callers cannot detect the
    // miss from the result.
    if (!inside(d, x, y)) {
        *color = 0x7FFFFFFF;
        return TS_OK;
    }
    // The top left pixel stands for the whole block, as store gives all its pixels one value.
    uint16_t p = d->buffer->rows[y * d->scale][x * d->scale];
    uint32_t b0 = p & 0xFF, b1 = p >> 8;
    *color = 0x7F000000u + ((b0 >> 4) << 20) + ((b0 & 0xF) << 12) + (b1 & 0xF0);
    return TS_OK;
}

// color is a coverage value that picks a table entry, not a colour to store. Pixels outside are
// dropped with TS_OK, which lets drawLine run past the edges.
TsResult TsImageBufferDC_setPixel(TsDC* dc, int32_t x, int32_t y, uint32_t color) {
    if (dc == nullptr) return refused("dc != ((void *)0)");
    ImageDC* d = as_image(dc);
    if (inside(d, x, y)) store(d, x, y, coverage_pixel(color));
    return TS_OK;
}

TsResult TsImageBufferDC_getDeviceClip(TsDC* dc, TsRect* clipRect, int32_t* haveClip) {
    if (dc == nullptr) return refused("dc != ((void *)0)");
    if (clipRect == nullptr) return refused("clipRect != ((void *)0)");
    if (haveClip == nullptr) return refused("haveClip != ((void *)0)");
    ImageDC* d = as_image(dc);
    *clipRect = TsRect{0, 0, logical_width(d), logical_height(d)};
    *haveClip = 1;
    return TS_OK;
}

TsResult TsImageBufferDC_fillRect(TsDC* dc, const TsRect* rect, uint32_t color) {
    if (dc == nullptr) return refused("dc != ((void *)0)");
    if (rect == nullptr) return refused("rect != ((void *)0)");
    TsRect r = clipped(as_image(dc), *rect);
    for (int32_t y = r.y0; y < r.y1; ++y)
        for (int32_t x = r.x0; x < r.x1; ++x) TsImageBufferDC_setPixel(dc, x, y, color);
    return TS_OK;
}

// Inverts the colour as getPixel reports it: a cleared pixel reads 0x7F000000, becomes 0x7FFFFFFF
// and is stored as text entry 15.
TsResult TsImageBufferDC_highlightRect(TsDC* dc, const TsRect* rect) {
    if (dc == nullptr) return refused("dc != ((void *)0)");
    if (rect == nullptr) return refused("rect != ((void *)0)");
    TsRect r = clipped(as_image(dc), *rect);
    for (int32_t y = r.y0; y < r.y1; ++y)
        for (int32_t x = r.x0; x < r.x1; ++x) {
            uint32_t c = 0;
            TsImageBufferDC_getPixel(dc, x, y, &c);
            TsImageBufferDC_setPixel(dc, x, y, c ^ 0xFFFFFFu);
        }
    return TS_OK;
}

TsResult TsImageBufferDC_drawLine(TsDC* dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TsPen* pen) {
    if (dc == nullptr) return refused("dc != ((void *)0)");
    if (pen == nullptr) return refused("pen != ((void *)0)");
    // Only horizontal lines use the pen width. Width 3 at y 10 fills rows 9 to 11; the larger x is
    // exclusive, as in any filled rectangle.
    if (y0 == y1) {
        TsRect band{std::min(x0, x1), y0 - pen->width / 2, std::max(x0, x1), y0 - pen->width / 2 + pen->width};
        return TsImageBufferDC_fillRect(dc, &band, pen->color);
    }
    // Other lines are one logical pixel thick and step along the longer axis, both ends included.
    // From (0, 0) to (4, 2) the y values are 0, 1, 1, 2, 2. The half length added takes the sign
    // of delta because integer division truncates towards zero.
    int32_t dx = x1 - x0, dy = y1 - y0;
    bool x_major = std::abs(dx) >= std::abs(dy);
    int32_t length = x_major ? std::abs(dx) : std::abs(dy);
    int32_t step = (x_major ? dx : dy) < 0 ? -1 : 1;
    int32_t delta = x_major ? dy : dx;
    for (int32_t i = 0; i <= length; ++i) {
        // The minor coordinate by the rounded slope.
        int32_t minor = (i * delta + (delta < 0 ? -length / 2 : length / 2)) / std::max(length, 1);
        if (x_major) TsImageBufferDC_setPixel(dc, x0 + i * step, y0 + minor, pen->color);
        else TsImageBufferDC_setPixel(dc, x0 + minor, y0 + i * step, pen->color);
    }
    return TS_OK;
}

TsResult TsImageBufferDC_drawImage(TsDC* dc, int32_t kind, const TsImage* image, int32_t x, int32_t y) {
    if (dc == nullptr) return refused("dc != ((void *)0)");
    if (image == nullptr) return refused("image != ((void *)0)");
    // Only kind 1 without a palette is painted here, as 4-bit coverage; the rest goes to the base
    // implementation.
    if (kind != 1 || image->palette != nullptr) return TsDC_drawImageBase(dc, kind, image, x, y);
    if (image->bitsPerPixel != 4 || image->data == nullptr) return TS_ERR_UNSUPPORTED;
    ImageDC* d = as_image(dc);
    int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    int32_t x1 = std::min(x + image->width, logical_width(d)), y1 = std::min(y + image->height, logical_height(d));
    // An image with no visible part is reported as unsupported, not as a success with nothing
    // drawn.
    if (x0 >= x1 || y0 >= y1) return TS_ERR_UNSUPPORTED;
    // The image's colour only chooses the table, by whether its red is non-zero; the coverage
    // chooses the entry.
    bool body = ((image->color >> 16) & 0xFF) != 0;
    for (int32_t py = y0; py < y1; ++py) {
        const uint8_t* row = image->data + static_cast<size_t>(py - y) * image->rowBytes;
        for (int32_t px = x0; px < x1; ++px) {
            // Counted from the image's own left edge, so clipping keeps the nibbles in step: with
            // x at -3, pixel 0 is column 3, the low nibble of byte 1. Even columns are in the high
            // nibble.
            int32_t col = px - x;
            uint32_t v = (col & 1) == 0 ? row[col / 2] >> 4 : row[col / 2] & 0xF;
            // Empty coverage keeps what is already there, so overlapping images do not erase each
            // other; setPixel would write edge entry 0 instead.
            if (v == 0) continue;
            store(d, px, py, body ? TextImage_textEntry(v) : TextImage_edgeEntry(v));
        }
    }
    return TS_OK;
}
