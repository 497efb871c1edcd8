// SWF-subset movies for the player's tests and the scenes: uncompressed "FWS" movies (or the
// engine's "QWS" variant) with solid and bitmap shapes, engine bitmaps (16-bit RGBA4444,
// raw or raw-deflated), placements, sprites, labels and frame actions. Written from the
// published format, independently of the player's reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scenegen {

// The matrix of place() and bitmap_shape(): terms 16.16, translation in pixels.
struct SwfPlaceMatrix {
    int32_t a = 0x10000, b = 0, c = 0, d = 0x10000;
    int32_t tx = 0, ty = 0;
};

class SwfBuilder {
public:
    using Bytes = std::vector<uint8_t>;
    using Matrix = SwfPlaceMatrix;

    void background(uint8_t r, uint8_t g, uint8_t b);
    // A rectangle filled by fill style 1 (the right side, clockwise) or style 0.
    void rect_shape(uint16_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgba, bool fill0 = false);
    // A closed polygon (pixel points) filled by style 1; DefineShape3 (with opacity).
    void polygon_shape(uint16_t id, const std::vector<std::pair<int32_t, int32_t>>& points, uint32_t rgba);
    // A circle of quadratic curves.
    void circle_shape(uint16_t id, int32_t cx, int32_t cy, int32_t r, uint32_t rgba);
    // An engine bitmap (format 16, RGBA4444 rows); compression 0 raw or 2 raw deflate.
    void bitmap(uint16_t id, uint16_t w, uint16_t h, const std::vector<uint16_t>& pixels, uint8_t compression);
    // A w x h rectangle filled with a clipped bitmap under the matrix (bitmap pixels to shape).
    void bitmap_shape(uint16_t id, uint16_t bitmapId, int32_t w, int32_t h, Matrix m);
    void place(uint16_t depth, uint16_t id, Matrix m = {}, const std::string& name = "");
    // A clip layer: the character masks the objects above it up to `clipDepth`.
    void place_clip(uint16_t depth, uint16_t id, uint16_t clipDepth, Matrix m = {}, const std::string& name = "");
    void move(uint16_t depth, Matrix m);
    void remove(uint16_t depth);
    void label(const std::string& name);
    void show_frame();
    // Frame actions: a list of action records, ended here.
    void actions(const Bytes& records);
    static Bytes goto_frame(uint16_t frame0, bool play);
    static Bytes get_url(const std::string& url, const std::string& target);
    static Bytes set_target(const std::string& path);
    static Bytes goto_label(const std::string& label);
    static Bytes simple(uint8_t code);  // 0x04 next, 0x05 previous, 0x06 play, 0x07 stop
    // A sprite from another builder's tags (its frames end with show_frame()).
    void sprite(uint16_t id, uint16_t frames, const SwfBuilder& body);
    void raw_tag(uint16_t code, const Bytes& body);

    // Fonts: DefineFontInfo (13) with 8- or 16-bit codes, or DefineFont2 (48) with 16-bit
    // codes and no glyph shapes (`qws`: without the offset table, as a QWS movie has it).
    void font_info(uint16_t id, const std::string& name, const std::vector<uint16_t>& codes, bool wide,
                   uint8_t flags = 0);
    void font2(uint16_t id, const std::string& name, const std::vector<uint16_t>& codes, bool qws,
               uint8_t flags = 0x04);
    // DefineText2 (33): one record a line, the first naming the font; glyphs are font
    // indices, 10 pixels apart; `y` in pixels (a line without y keeps the first line's).
    struct TextLine {
        std::vector<uint16_t> glyphs;
        int32_t y = 0;
        bool hasY = false;
    };
    void text(uint16_t id, uint16_t fontId, uint16_t heightPx, uint32_t rgba, const std::vector<TextLine>& lines);
    // The same with bounds of boxWidth x boxHeight pixels (text() has 100 x 20).
    void text_box(uint16_t id, uint16_t fontId, uint16_t heightPx, uint32_t rgba, const std::vector<TextLine>& lines,
                  uint16_t boxWidth, uint16_t boxHeight);

    // The whole movie: "FWS" with `version`, or "QWS" with extension version 1 or 2.
    Bytes finish(uint16_t width, uint16_t height, uint16_t frames, uint16_t rate = 0x0C00, uint8_t version = 5,
                 bool qws = false, uint8_t textOption = 0, uint32_t optionWord = 0) const;

    const Bytes& tags() const { return tags_; }

private:
    Bytes tags_;
};

}  // namespace scenegen
