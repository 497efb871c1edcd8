/*
 * Builds SWF movies in memory: the drawing and timeline calls each assemble a tag body and hand it
 * to raw_tag, which appends it with its header to the one shared buffer, tags_. Tags therefore
 * come out in call order, so a character must be defined before it is placed, and a frame's
 * placements, label and actions must come before the show_frame that closes it. The static action
 * helpers only return bytes, which the caller joins and passes to actions. A sprite's timeline is
 * recorded in a second builder and copied in by sprite. Finally finish puts the header before the
 * collected tags and fills in the file length.
 */
#include "tools/scenegen/swfgen.h"

#include "platform/bytes/byte_order.h"
#include "tools/scenegen/scenegen.h"

#include <algorithm>
#include <cmath>

namespace scenegen {

namespace {

using Bytes = SwfBuilder::Bytes;

// Packs bit fields into bytes, most significant bit first. A partial byte stays in acc_ until
// flush or the destructor pads it with zero bits, so nothing may be appended directly to the same
// vector before then, or the bytes would land out of order.
class Bits {
public:
    explicit Bits(Bytes* out) : out_(out) {}
    ~Bits() { flush(); }
    void put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc_ = static_cast<uint8_t>(acc_ << 1 | ((v >> i) & 1));
            if (++have_ == 8) {
                out_->push_back(acc_);
                acc_ = 0;
                have_ = 0;
            }
        }
    }
    void flush() {
        if (have_ != 0) put(0, 8 - have_);
    }

private:
    Bytes* out_;
    uint8_t acc_ = 0;
    int have_ = 0;
};

// Bits for a signed value.
int sbits(int32_t v) {
    // Finds the smallest two's complement width that holds v: 0 needs 1 bit, 1 needs 2, and 1280
    // needs 12, since 11 bits end at 1023. The width stops at 31, the most a 5-bit count field can
    // state, so values must lie within -2^30 to 2^30 - 1.
    int n = 1;
    while (n < 31 && (v < -(1 << (n - 1)) || v >= (1 << (n - 1)))) ++n;
    return n;
}

// Fields that share one width count take the widest value's size.
int sbits_all(std::initializer_list<int32_t> vs) {
    int n = 1;
    for (int32_t v : vs) n = std::max(n, sbits(v));
    return n;
}



// Coordinates are in twips (1/20 pixel), both x values before both y values. A 64 x 32 pixel box
// gives 0, 1280, 0, 640: 5 count bits and four 12-bit fields, 53 bits, padded to 7 bytes when w
// goes out of scope.
void rect(Bytes& b, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    int n = sbits_all({x0, x1, y0, y1});
    Bits w(&b);
    w.put(static_cast<uint32_t>(n), 5);
    for (int32_t v : {x0, x1, y0, y1}) w.put(static_cast<uint32_t>(v), n);
}

// Factors are 16.16 fixed point and the translation is in pixels. With twipScale the factors also
// grow by 20, as a bitmap fill maps bitmap pixels to twips; without it an identity fill would draw
// each pixel one twip wide. A scaled factor must stay below about 819 to fit 31 bits.
void matrix(Bytes& b, const SwfBuilder::Matrix& m, bool twipScale = false) {
    Bits w(&b);
    int32_t a = twipScale ? m.a * 20 : m.a, d = twipScale ? m.d * 20 : m.d;
    int32_t bb = twipScale ? m.b * 20 : m.b, c = twipScale ? m.c * 20 : m.c;
    // Parts left out are read as their defaults, so a plain identity matrix is two zero flags and
    // a zero 5-bit count, padded to the single byte 0.
    bool scale = a != 0x10000 || d != 0x10000;
    w.put(scale ? 1 : 0, 1);
    if (scale) {
        int n = sbits_all({a, d});
        w.put(static_cast<uint32_t>(n), 5);
        w.put(static_cast<uint32_t>(a), n);
        w.put(static_cast<uint32_t>(d), n);
    }
    bool rotate = bb != 0 || c != 0;
    w.put(rotate ? 1 : 0, 1);
    if (rotate) {
        int n = sbits_all({bb, c});
        w.put(static_cast<uint32_t>(n), 5);
        w.put(static_cast<uint32_t>(bb), n);
        w.put(static_cast<uint32_t>(c), n);
    }
    int32_t tx = m.tx * 20, ty = m.ty * 20;
    int n = (tx == 0 && ty == 0) ? 0 : sbits_all({tx, ty});
    w.put(static_cast<uint32_t>(n), 5);
    if (n > 0) {
        w.put(static_cast<uint32_t>(tx), n);
        w.put(static_cast<uint32_t>(ty), n);
    }
}

void colour(Bytes& b, uint32_t rgba, bool alpha) {
    b.push_back(static_cast<uint8_t>(rgba >> 24));
    b.push_back(static_cast<uint8_t>(rgba >> 16));
    b.push_back(static_cast<uint8_t>(rgba >> 8));
    if (alpha) b.push_back(static_cast<uint8_t>(rgba));
}

// Shape records over pixel points: a move, the fill selection, straight edges, the end.
struct Path {
    Bytes* out;
    Bits bits;
    explicit Path(Bytes* b) : out(b), bits(b) {
        // These widths govern the fill index written by start: one bit for the single fill style,
        // and no line index at all.
        bits.put(1, 4);  // fill index bits
        bits.put(0, 4);  // line index bits
    }
    void start(int32_t x, int32_t y, bool fill0) {
        bits.put(0, 1);
        // The flag bits say which fields follow: 0x01 is the move, 0x02 fill style 0 and 0x04 fill
        // style 1. Fill 0 colours the left side of the path and fill 1 the right side, so the
        // choice must agree with the direction of the edges.
        bits.put(fill0 ? 0x03u : 0x05u, 5);  // move, and fill style 0 or 1
        int n = sbits_all({x * 20, y * 20});
        bits.put(static_cast<uint32_t>(n), 5);
        bits.put(static_cast<uint32_t>(x * 20), n);
        bits.put(static_cast<uint32_t>(y * 20), n);
        bits.put(1, 1);  // fill index 1
    }
    void line(int32_t dx, int32_t dy) {
        dx *= 20;
        dy *= 20;
        // The width is stored as n - 2 in four bits, so it runs from 2 to 17. An edge's delta must
        // therefore lie within -65536 to 65535 twips, about 3276 pixels.
        int n = std::max(2, sbits_all({dx, dy}));
        bits.put(1, 1);
        bits.put(1, 1);
        bits.put(static_cast<uint32_t>(n - 2), 4);
        if (dx != 0 && dy != 0) {
            bits.put(1, 1);
            bits.put(static_cast<uint32_t>(dx), n);
            bits.put(static_cast<uint32_t>(dy), n);
        } else {
            // A horizontal or vertical edge stores one delta, with a bit that is 1 for vertical.
            // line(0, 10) writes the vertical bit and then 200 in 9 bits.
            bits.put(0, 1);
            bits.put(dx == 0 ? 1 : 0, 1);
            bits.put(static_cast<uint32_t>(dx == 0 ? dy : dx), n);
        }
    }
    // The control point is relative to the current point, and the end point is relative to the
    // control point, not to the start of the curve.
    void curve(int32_t cdx, int32_t cdy, int32_t adx, int32_t ady) {  // twips
        int n = std::max(2, sbits_all({cdx, cdy, adx, ady}));
        bits.put(1, 1);
        bits.put(0, 1);
        bits.put(static_cast<uint32_t>(n - 2), 4);
        for (int32_t v : {cdx, cdy, adx, ady}) bits.put(static_cast<uint32_t>(v), n);
    }
    void end() {
        // Six zero bits are a non-edge record without flags, which ends the shape. The flush
        // completes the last byte so that the tag body can be used while the Path is still alive.
        bits.put(0, 6);
        bits.flush();
    }
};

}  // namespace

void SwfBuilder::raw_tag(uint16_t code, const Bytes& body) {
    // A short header keeps the length in its low six bits, where 63 announces a 32-bit length
    // instead. A background tag, code 9 with 3 bytes, gets 0x0243. Codes 20 and 36, the lossless
    // bitmaps, take the long form at any size.
    if (body.size() < 63 && code != 20 && code != 36) {
        ByteOrder_AppendLE16(tags_, static_cast<uint32_t>(code) << 6 | static_cast<uint32_t>(body.size()));
    } else {
        ByteOrder_AppendLE16(tags_, static_cast<uint32_t>(code) << 6 | 63);
        ByteOrder_AppendLE32(tags_, static_cast<uint32_t>(body.size()));
    }
    tags_.insert(tags_.end(), body.begin(), body.end());
}

// The codes are in glyph order, entry i naming glyph i of font id. Without wide each code keeps
// only its low byte, so codes must then be below 256; the name's length must also fit one byte.
void SwfBuilder::font_info(uint16_t id, const std::string& name, const std::vector<uint16_t>& codes, bool wide,
                           uint8_t flags) {
    Bytes b;
    ByteOrder_AppendLE16(b, id);
    b.push_back(static_cast<uint8_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(static_cast<uint8_t>(flags | (wide ? 0x01 : 0x00)));
    for (uint16_t c : codes) {
        if (wide) ByteOrder_AppendLE16(b, c);
        else b.push_back(static_cast<uint8_t>(c));
    }
    raw_tag(13, b);
}

void SwfBuilder::font2(uint16_t id, const std::string& name, const std::vector<uint16_t>& codes, bool qws,
                       uint8_t flags) {
    Bytes b;
    ByteOrder_AppendLE16(b, id);
    // Flags must leave 0x08 (32-bit offsets) and 0x80 (layout data) clear, since neither is
    // written here.
    b.push_back(static_cast<uint8_t>(flags | 0x04));  // wide codes, 16-bit offsets
    b.push_back(0);
    b.push_back(static_cast<uint8_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    ByteOrder_AppendLE16(b, static_cast<uint32_t>(codes.size()));
    if (!qws) {
        // Every glyph is an empty shape (one byte of zero style bits, one end record).
        uint32_t table = 2u * static_cast<uint32_t>(codes.size() + 1);
        // Offsets count from the start of this table, which has one entry a glyph plus one for the
        // code table. Three codes give a table of 8 bytes, glyphs at 8, 10 and 12, and the codes
        // at 14. The last offset, 4n + 2, must fit 16 bits, so n may be at most 16383.
        for (size_t i = 0; i < codes.size(); ++i) ByteOrder_AppendLE16(b, table + 2u * static_cast<uint32_t>(i));
        ByteOrder_AppendLE16(b, table + 2u * static_cast<uint32_t>(codes.size()));
        for (size_t i = 0; i < codes.size(); ++i) ByteOrder_AppendLE16(b, 0);
    }
    for (uint16_t c : codes) ByteOrder_AppendLE16(b, c);
    raw_tag(48, b);
}

void SwfBuilder::text(uint16_t id, uint16_t fontId, uint16_t heightPx, uint32_t rgba,
                      const std::vector<TextLine>& lines) {
    text_box(id, fontId, heightPx, rgba, lines, 100, 20);
}

void SwfBuilder::text_box(uint16_t id, uint16_t fontId, uint16_t heightPx, uint32_t rgba,
                          const std::vector<TextLine>& lines, uint16_t boxWidth, uint16_t boxHeight) {
    Bytes b;
    ByteOrder_AppendLE16(b, id);
    rect(b, 0, boxWidth * 20, 0, boxHeight * 20);
    matrix(b, Matrix{});
    // These widths must match the put calls below: glyph indices must stay below 256, and each
    // glyph advances by a fixed 200 twips, 10 pixels.
    b.push_back(8);   // glyph bits
    b.push_back(12);  // advance bits
    bool first = true;
    for (const TextLine& l : lines) {
        // Only the first record carries font, colour and height (0x08 and 0x04); later lines
        // inherit them. The height depends on the font flag but comes after the y offset, as the
        // record format orders it.
        uint8_t flags = static_cast<uint8_t>(0x80 | (first ? 0x0C : 0x00) | (l.hasY ? 0x02 : 0x00));
        b.push_back(flags);
        if (first) {
            ByteOrder_AppendLE16(b, fontId);
            colour(b, rgba, true);
        }
        if (l.hasY) ByteOrder_AppendLE16(b, static_cast<uint32_t>(l.y * 20) & 0xFFFF);
        if (first) ByteOrder_AppendLE16(b, heightPx * 20u);
        b.push_back(static_cast<uint8_t>(l.glyphs.size()));
        {
            // Each record starts on a byte boundary, so this writer must end with its line: three
            // glyphs take 60 bits and are padded to 8 bytes.
            Bits w(&b);
            for (uint16_t g : l.glyphs) {
                w.put(g, 8);
                w.put(200, 12);
            }
        }
        first = false;
    }
    b.push_back(0);
    raw_tag(33, b);
}

void SwfBuilder::background(uint8_t r, uint8_t g, uint8_t b) { raw_tag(9, Bytes{r, g, b}); }

// Both directions draw the same rectangle. fill0 selects the other fill side and reverses the
// edges with it; changing only one of the two would put the fill outside.
void SwfBuilder::rect_shape(uint16_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgba, bool fill0) {
    Bytes b;
    ByteOrder_AppendLE16(b, id);
    rect(b, x * 20, (x + w) * 20, y * 20, (y + h) * 20);
    b.push_back(1);
    b.push_back(0x00);
    colour(b, rgba, true);
    b.push_back(0);  // no line styles
    {
        Path p(&b);
        p.start(x, y, fill0);
        if (fill0) {  // counter-clockwise: the inside lies left of the path
            p.line(0, h);
            p.line(w, 0);
            p.line(0, -h);
            p.line(-w, 0);
        } else {
            p.line(w, 0);
            p.line(0, h);
            p.line(-w, 0);
            p.line(0, -h);
        }
        p.end();
    }
    raw_tag(32, b);
}

// Needs at least one point. The fill lies right of the path, so the points should run clockwise on
// screen.
void SwfBuilder::polygon_shape(uint16_t id, const std::vector<std::pair<int32_t, int32_t>>& pts, uint32_t rgba) {
    int32_t x0 = pts[0].first, x1 = x0, y0 = pts[0].second, y1 = y0;
    for (auto [x, y] : pts) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    Bytes b;
    ByteOrder_AppendLE16(b, id);
    rect(b, x0 * 20, x1 * 20, y0 * 20, y1 * 20);
    b.push_back(1);
    b.push_back(0x00);
    colour(b, rgba, true);
    b.push_back(0);
    {
        Path p(&b);
        p.start(pts[0].first, pts[0].second, false);
        // The index wraps to the first point to close the outline. Repeated points are skipped, so
        // a list that already ends on its first point gets no extra edge.
        for (size_t i = 1; i <= pts.size(); ++i) {
            auto [x, y] = pts[i % pts.size()];
            auto [px, py] = pts[i - 1];
            if (x != px || y != py) p.line(x - px, y - py);
        }
        p.end();
    }
    raw_tag(32, b);
}

void SwfBuilder::circle_shape(uint16_t id, int32_t cx, int32_t cy, int32_t r, uint32_t rgba) {
    Bytes b;
    ByteOrder_AppendLE16(b, id);
    rect(b, (cx - r) * 20, (cx + r) * 20, (cy - r) * 20, (cy + r) * 20);
    b.push_back(1);
    b.push_back(0x00);
    colour(b, rgba, true);
    b.push_back(0);
    {
        Path p(&b);
        p.start(cx + r, cy, false);
        // Eight quadratic arcs, clockwise on screen (y down), in twips.
        const double k = std::tan(M_PI / 8);
        double ax = cx + r, ay = cy;
        int32_t tx = (cx + r) * 20, ty = cy * 20;
        for (int i = 1; i <= 8; ++i) {
            double t = i * M_PI / 4, tm = (i - 0.5) * M_PI / 4;
            double bx = cx + r * std::cos(t), by = cy + r * std::sin(t);
            // The control point is where the tangents at both arc ends meet, r / cos(22.5 degrees)
            // from the centre on the arc's middle angle.
            double kx = cx + r / std::cos(M_PI / 8) * std::cos(tm), ky = cy + r / std::cos(M_PI / 8) * std::sin(tm);
            (void)k;
            int32_t ctx = static_cast<int32_t>(std::lround(kx * 20)), cty = static_cast<int32_t>(std::lround(ky * 20));
            int32_t atx = static_cast<int32_t>(std::lround(bx * 20)), aty = static_cast<int32_t>(std::lround(by * 20));
            // Deltas are taken between rounded absolute positions, so rounding errors do not add
            // up and the last arc ends exactly on the start. For r = 10 around (0, 0) the first
            // arc goes from (200, 0) over (200, 83) to (141, 141), giving curve(0, 83, -59, 58).
            p.curve(ctx - tx, cty - ty, atx - ctx, aty - cty);
            tx = atx;
            ty = aty;
            ax = bx;
            ay = by;
        }
        (void)ax;
        (void)ay;
        p.end();
    }
    raw_tag(32, b);
}

// Pixels are written as little-endian words, and the caller must supply w * h of them. Only
// compression 2 deflates the data; another value is recorded in the header while the words stay
// plain.
void SwfBuilder::bitmap(uint16_t id, uint16_t w, uint16_t h, const std::vector<uint16_t>& pixels, uint8_t compression) {
    Bytes b;
    ByteOrder_AppendLE16(b, id);
    b.push_back(16 | 0x40);  // format 16 with the extension byte
    ByteOrder_AppendLE16(b, w);
    ByteOrder_AppendLE16(b, h);
    b.push_back(0x08);  // a compression byte follows
    b.push_back(compression);
    Bytes raw;
    for (uint16_t v : pixels) ByteOrder_AppendLE16(raw, v);
    if (compression == 2) raw = deflate_raw(raw);
    b.insert(b.end(), raw.begin(), raw.end());
    raw_tag(36, b);
}

void SwfBuilder::bitmap_shape(uint16_t id, uint16_t bitmapId, int32_t w, int32_t h, Matrix m) {
    Bytes b;
    ByteOrder_AppendLE16(b, id);
    rect(b, 0, w * 20, 0, h * 20);
    b.push_back(1);
    // Fill type 0x41 is a clipped bitmap, which does not repeat beyond its edges.
    b.push_back(0x41);
    ByteOrder_AppendLE16(b, bitmapId);
    matrix(b, m, true);
    b.push_back(0);
    {
        Path p(&b);
        p.start(0, 0, false);
        p.line(w, 0);
        p.line(0, h);
        p.line(-w, 0);
        p.line(0, -h);
        p.end();
    }
    raw_tag(22, b);
}

void SwfBuilder::place(uint16_t depth, uint16_t id, Matrix m, const std::string& name) {
    place_clip(depth, id, 0, m, name);
}

// PlaceObject2 with a character and a matrix; a name and a clip depth when given.
void SwfBuilder::place_clip(uint16_t depth, uint16_t id, uint16_t clipDepth, Matrix m, const std::string& name) {
    Bytes b;
    // The flags announce the fields present: character 0x02, matrix 0x04, name 0x20, clip depth
    // 0x40. The fields must follow in the order used below. With a clip depth the character
    // becomes a mask for the depths above its own up to clipDepth.
    b.push_back(static_cast<uint8_t>(0x02 | 0x04 | (name.empty() ? 0 : 0x20) | (clipDepth != 0 ? 0x40 : 0)));
    ByteOrder_AppendLE16(b, depth);
    ByteOrder_AppendLE16(b, id);
    matrix(b, m);
    if (!name.empty()) {
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(0);
    }
    if (clipDepth != 0) ByteOrder_AppendLE16(b, clipDepth);
    raw_tag(26, b);
}

// Changes the matrix of whatever already occupies the depth; no character id is written.
void SwfBuilder::move(uint16_t depth, Matrix m) {
    Bytes b{0x01 | 0x04};
    ByteOrder_AppendLE16(b, depth);
    matrix(b, m);
    raw_tag(26, b);
}

void SwfBuilder::remove(uint16_t depth) {
    Bytes b;
    ByteOrder_AppendLE16(b, depth);
    raw_tag(28, b);
}

void SwfBuilder::label(const std::string& name) {
    Bytes b(name.begin(), name.end());
    b.push_back(0);
    raw_tag(43, b);
}

void SwfBuilder::show_frame() { raw_tag(1, {}); }

void SwfBuilder::actions(const Bytes& records) {
    Bytes b = records;
    b.push_back(0);
    raw_tag(12, b);
}

// Frames count from zero here. goto_frame(4, true) returns 81 02 00 04 00 06, the last byte being
// a separate play action, because the jump alone leaves the movie stopped.
Bytes SwfBuilder::goto_frame(uint16_t frame0, bool play) {
    Bytes b{0x81, 2, 0};
    ByteOrder_AppendLE16(b, frame0);
    if (play) b.push_back(0x06);
    return b;
}

Bytes SwfBuilder::get_url(const std::string& url, const std::string& target) {
    Bytes b{0x83};
    // The length covers both strings and their two terminators: "a" and "b" give 4.
    ByteOrder_AppendLE16(b, static_cast<uint32_t>(url.size() + target.size() + 2));
    b.insert(b.end(), url.begin(), url.end());
    b.push_back(0);
    b.insert(b.end(), target.begin(), target.end());
    b.push_back(0);
    return b;
}

// Redirects the actions that follow it in the same block to the clip at path.
Bytes SwfBuilder::set_target(const std::string& path) {
    Bytes b{0x8B};
    ByteOrder_AppendLE16(b, static_cast<uint32_t>(path.size() + 1));
    b.insert(b.end(), path.begin(), path.end());
    b.push_back(0);
    return b;
}

Bytes SwfBuilder::goto_label(const std::string& label) {
    Bytes b{0x8C};
    ByteOrder_AppendLE16(b, static_cast<uint32_t>(label.size() + 1));
    b.insert(b.end(), label.begin(), label.end());
    b.push_back(0);
    return b;
}

// Suits only codes below 0x80; higher ones must be followed by a length.
Bytes SwfBuilder::simple(uint8_t code) { return Bytes{code}; }

// The frame count must equal the number of show_frame calls made on body. Characters the sprite
// places belong in the outer builder, ahead of this call, since a sprite holds only control tags.
void SwfBuilder::sprite(uint16_t id, uint16_t frames, const SwfBuilder& body) {
    Bytes b;
    ByteOrder_AppendLE16(b, id);
    ByteOrder_AppendLE16(b, frames);
    b.insert(b.end(), body.tags_.begin(), body.tags_.end());
    b.push_back(0);
    b.push_back(0);  // End
    raw_tag(39, b);
}

Bytes SwfBuilder::finish(uint16_t width, uint16_t height, uint16_t frames, uint16_t rate, uint8_t version, bool qws,
                         uint8_t textOption, uint32_t optionWord) const {
    Bytes b{static_cast<uint8_t>(qws ? 'Q' : 'F'), 'W', 'S', version};
    if (qws && version == 2) {
        b.push_back(textOption);
        b.push_back(5);
    }
    // The length field moves from offset 4 to 6 when the two option bytes precede it, so its
    // position is remembered and the value patched once the size is known.
    size_t lengthAt = b.size();
    ByteOrder_AppendLE32(b, 0);
    rect(b, 0, width * 20, 0, height * 20);
    ByteOrder_AppendLE16(b, rate);
    ByteOrder_AppendLE16(b, frames);
    if (qws && version == 2) {
        // This word is stored most significant byte first, unlike the other header numbers.
        b.push_back(static_cast<uint8_t>(optionWord >> 24));
        b.push_back(static_cast<uint8_t>(optionWord >> 16));
        b.push_back(static_cast<uint8_t>(optionWord >> 8));
        b.push_back(static_cast<uint8_t>(optionWord));
    }
    b.insert(b.end(), tags_.begin(), tags_.end());
    b.push_back(0);
    b.push_back(0);  // End
    // The length counts the whole file, header and end tag included. As tags_ is left unchanged,
    // finish can be called again with other settings.
    uint32_t n = static_cast<uint32_t>(b.size());
    for (int i = 0; i < 4; ++i) b[lengthAt + i] = static_cast<uint8_t>(n >> (8 * i));
    return b;
}

}  // namespace scenegen
