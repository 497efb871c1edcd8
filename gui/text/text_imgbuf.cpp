// The text image buffer and the colour tables that turn glyph coverage into pixels.
#include <cstdio>
#include <cstring>

#include "gui/text/qv_text.h"

namespace {

// Process-wide, application task only.
struct Tables {
    uint16_t text[16];
    uint16_t edge[16];
    uint32_t textColor = 0, edgeColor = 0;
    bool gradient = false;
    bool built = false;
};
Tables s_tables;

uint32_t nibble(uint32_t argb, int shift) { return (argb >> (shift + 4)) & 0xF; }

}  // namespace

int32_t TextImageBuffer_init(TextImageBuffer* buffer, uint16_t* pixels, uint32_t width, uint32_t height) {
    if (buffer == nullptr) {
        std::printf("text_imgbuf: assertion failed: buf != ((void *)0)\n");
        return 2;
    }
    buffer->rows = nullptr;
    buffer->width = width;
    buffer->height = height;
    if (pixels == nullptr) return 201;
    buffer->rows = static_cast<uint16_t**>(TsMem_alloc(sizeof(uint16_t*) * (height != 0 ? height : 1)));
    if (buffer->rows == nullptr) return 201;
    for (uint32_t y = 0; y < height; ++y) buffer->rows[y] = pixels + static_cast<size_t>(y) * width;
    std::memset(pixels, 0, static_cast<size_t>(width) * height * 2);
    return 0;
}

void TextImageBuffer_release(TextImageBuffer* buffer) {
    if (buffer == nullptr) return;
    TsMem_free(buffer->rows);
    buffer->rows = nullptr;
}

void TextImage_setColors(uint32_t T, uint32_t E, bool gradient) {
    Tables& t = s_tables;
    if (t.built && t.textColor == T && t.edgeColor == E && t.gradient == gradient) return;
    uint32_t A = nibble(T, 0 + 24);
    for (uint32_t m = 0; m < 16; ++m) {
        uint32_t opacity = A - (15 - m) * A / 15;
        uint32_t rgb[3];
        for (int c = 0; c < 3; ++c) {
            int shift = 16 - 8 * c;
            uint32_t tv = nibble(T, shift), ev = nibble(E, shift);
            if (!gradient) {
                rgb[c] = tv;
            } else {
                // From the edge colour at m = 0 to the text colour at m = 15.
                uint32_t low = tv < ev ? tv : ev, distance = tv < ev ? ev - tv : tv - ev;
                uint32_t steps = tv >= ev ? m : 15 - m;
                rgb[c] = low + distance * steps / 15;
            }
        }
        t.text[m] = static_cast<uint16_t>(rgb[0] << 12 | rgb[1] << 8 | rgb[2] << 4 | (gradient ? A : opacity));
        t.edge[m] = static_cast<uint16_t>(nibble(E, 16) << 12 | nibble(E, 8) << 8 | nibble(E, 0) << 4 | opacity);
    }
    t.textColor = T;
    t.edgeColor = E;
    t.gradient = gradient;
    t.built = true;
}

uint16_t TextImage_textEntry(uint32_t index) { return s_tables.text[index & 0xF]; }
uint16_t TextImage_edgeEntry(uint32_t index) { return s_tables.edge[index & 0xF]; }
