#include "ifo/hdavc/CMN/hdavc_rledata.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/bytes/byte_order.h"

namespace {

constexpr UInt32 kRleBadArgument = 0xa0810001;
constexpr UInt32 kLongestRun = 16383;

// The font on a grid of 5 x 7 cells ('#' drawn), four pixels a cell, one blank cell row
// above and below: 36 lines. A glyph is 6 cells wide (the drawing, then a blank column) or,
// for the wide letters, 7 (a blank column each side).
constexpr UInt32 kCell = 4;
const char* const kGlyphCells[hdAvcIfo_RLEData::kGlyphs] = {
    ".###.#...##..###.#.###..##...#.###.",  // '0'
    "..#...##....#....#....#....#...###.",  // '1'
    ".###.#...#....#...#...#...#...#####",  // '2'
    "#####...#...#.....#.....##...#.###.",  // '3'
    "...#...##..#.#.#..#.#####...#....#.",  // '4'
    "######....####.....#....##...#.###.",  // '5'
    "..##..#...#....####.#...##...#.###.",  // '6'
    "#####....#...#...#...#....#....#...",  // '7'
    ".###.#...##...#.###.#...##...#.###.",  // '8'
    ".###.#...##...#.####....#...#..##..",  // '9'
    ".###.#...##...#######...##...##...#",  // 'A'
    "####.#...##...#####.#...##...#####.",  // 'B'
    ".###.#...##....#....#....#...#.###.",  // 'C'
    "###..#..#.#...##...##...##..#.###..",  // 'D'
    "######....#....####.#....#....#####",  // 'E'
    "######....#....####.#....#....#....",  // 'F'
    ".###.#...##....#.####...##...#.####",  // 'G'
    "#...##...##...#######...##...##...#",  // 'H'
    ".###...#....#....#....#....#...###.",  // 'I'
    "..###...#....#....#....#.#..#..##..",  // 'J'
    "#...##..#.#.#..##...#.#..#..#.#...#",  // 'K'
    "#....#....#....#....#....#....#####",  // 'L'
    "#...###.###.#.##.#.##...##...##...#",  // 'M'
    "#...##...###..##.#.##..###...##...#",  // 'N'
    ".###.#...##...##...##...##...#.###.",  // 'O'
    "####.#...##...#####.#....#....#....",  // 'P'
    ".###.#...##...##...##.#.##..#..##.#",  // 'Q'
    "####.#...##...#####.#.#..#..#.#...#",  // 'R'
    ".#####....#.....###.....#....#####.",  // 'S'
    "#####..#....#....#....#....#....#..",  // 'T'
    "#...##...##...##...##...##...#.###.",  // 'U'
    "#...##...##...##...##...#.#.#...#..",  // 'V'
    "#...##...##...##.#.##.#.##.#.#.#.#.",  // 'W'
    "#...##...#.#.#...#...#.#.#...##...#",  // 'X'
    "#...##...#.#.#...#....#....#....#..",  // 'Y'
    "#####....#...#...#...#...#....#####",  // 'Z'
    "...................................",  // space
    "....#....#...#...#...#...#....#....",  // '/'
    "......##...##........##...##.......",  // ':'
    "...........###.....#.#####...#.####",  // 'a'
    "..........####.#...#####.#....#....",  // 'p'
    "..........##.#.#.#.##.#.##...##...#",  // 'm'
    "...............#####...............",  // '-'
    "...................................",  // 0xFF (blank pad)
};
bool glyph_is_wide(UInt32 g) {
    static const char kWide[] = "HIKQWXZ";
    return g >= 10 && g < 36 && std::strchr(kWide, static_cast<char>('A' + (g - 10))) != nullptr;
}

void rle_put_run(std::vector<UInt8>& out, UInt8 color, UInt32 length) {
    while (length > 0) {
        UInt32 n = std::min(length, kLongestRun);
        if (color != 0 && n <= 2) {
            out.insert(out.end(), n, color);
        } else if (n < 64) {
            out.push_back(0);
            out.push_back(static_cast<UInt8>((color != 0 ? 0x80 : 0x00) | n));
            if (color != 0) out.push_back(color);
        } else {
            out.push_back(0);
            out.push_back(static_cast<UInt8>((color != 0 ? 0xC0 : 0x40) | n >> 8));
            out.push_back(static_cast<UInt8>(n));
            if (color != 0) out.push_back(color);
        }
        length -= n;
    }
}

UInt32 rle_run_size(UInt32 length) {  // of a run of entry 0
    UInt32 size = 0;
    for (; length > kLongestRun; length -= kLongestRun) size += 3;
    return size + (length == 0 ? 0 : length < 64 ? 2 : 3);
}

struct Run {
    UInt8 color;
    UInt32 length;
};

// One line of pixels as its runs.
std::vector<Run> line_runs(const UInt8* pixels, UInt32 width) {
    std::vector<Run> runs;
    for (UInt32 x = 0; x < width;) {
        UInt32 end = x;
        while (end < width && pixels[end] == pixels[x]) ++end;
        runs.push_back({pixels[x], end - x});
        x = end;
    }
    return runs;
}

void put_runs(std::vector<UInt8>& out, const std::vector<Run>& runs) {
    for (const Run& r : runs) rle_put_run(out, r.color, r.length);
}

// The glyph table, made on first use from the cells.
std::vector<UInt8> make_char_table() {
    std::vector<UInt8> table(hdAvcIfo_RLEData::kGlyphs * hdAvcIfo_RLEData::kGlyphRecordSize, 0);
    for (UInt32 g = 0; g < hdAvcIfo_RLEData::kGlyphs; ++g) {
        const UInt32 columns = glyph_is_wide(g) ? 7 : 6, left = glyph_is_wide(g) ? 1 : 0;
        const UInt32 width = columns * kCell;
        UInt8* record = table.data() + g * hdAvcIfo_RLEData::kGlyphRecordSize;
        record[0] = static_cast<UInt8>(width >> 8);
        record[1] = static_cast<UInt8>(width);
        record[4] = 0;
        record[5] = hdAvcIfo_RLEData::kGlyphRows;
        for (UInt32 row = 0; row < hdAvcIfo_RLEData::kGlyphRows; ++row) {
            std::vector<UInt8> pixels(width, 0);
            const UInt32 cellRow = row / kCell;  // 0 and 8 are the blank rows
            if (cellRow >= 1 && cellRow <= 7)
                for (UInt32 c = 0; c < 5; ++c)
                    if (kGlyphCells[g][(cellRow - 1) * 5 + c] == '#')
                        std::fill_n(pixels.begin() + (left + c) * kCell, kCell, UInt8{1});
            UInt32 lead = 0, trail = 0;
            while (lead < width && pixels[lead] == 0) ++lead;
            while (lead < width && pixels[width - 1 - trail] == 0) ++trail;
            std::vector<UInt8> coded;
            if (lead < width) put_runs(coded, line_runs(pixels.data() + lead, width - lead - trail));
            UInt8* r = record + 8 + row * hdAvcIfo_RLEData::kRowRecordSize;
            r[0] = static_cast<UInt8>(lead >> 8), r[1] = static_cast<UInt8>(lead);
            r[2] = static_cast<UInt8>(trail >> 8), r[3] = static_cast<UInt8>(trail);
            r[4] = 0, r[5] = static_cast<UInt8>(coded.size());  // at most 13 for these cells
            if (!coded.empty())
                std::memcpy(r + 6, coded.data(), std::min<size_t>(coded.size(), hdAvcIfo_RLEData::kRowCodedMax));
        }
    }
    return table;
}

const UInt8* char_table() {
    static const std::vector<UInt8> table = make_char_table();
    return table.data();
}

// ---- the menu images ----

struct Image {
    UInt32 width = 0, height = 0;
    std::vector<UInt8> coded;
};

struct Canvas {
    UInt32 width, height;
    std::vector<UInt8> pixels;
    Canvas(UInt32 w, UInt32 h) : width(w), height(h), pixels(size_t(w) * h, 0) {}
    void fill(UInt32 x, UInt32 y, UInt32 w, UInt32 h, UInt8 color) {
        for (UInt32 j = y; j < y + h && j < height; ++j)
            for (UInt32 i = x; i < x + w && i < width; ++i) pixels[size_t(j) * width + i] = color;
    }
};

UInt32 coded_size(const std::vector<std::vector<Run>>& lines) {
    std::vector<UInt8> out;
    for (const auto& runs : lines) put_runs(out, runs);
    return static_cast<UInt32>(out.size() + 2 * lines.size());
}

// Every line coded whole (its transparent runs too, so that every line carries its width),
// then brought to the image's fixed coded size by taking single pixels off the front of
// coloured runs (a pixel byte and the shorter run code code the same line one byte longer).
Image make_image(const Canvas& c, UInt32 size) {
    std::vector<std::vector<Run>> lines;
    for (UInt32 y = 0; y < c.height; ++y) lines.push_back(line_runs(c.pixels.data() + size_t(y) * c.width, c.width));
    UInt32 now = coded_size(lines);
    for (size_t y = 0; now < size && y < lines.size(); ++y) {
        for (size_t i = 0; now < size && i < lines[y].size();) {
            Run r = lines[y][i];
            if (r.color != 0 && r.length >= 4 && r.length != 64) {
                std::vector<Run> split = lines[y];
                split[i].length -= 1;
                split.insert(split.begin() + static_cast<long>(i), Run{r.color, 1});
                UInt32 after = coded_size({split});
                UInt32 before = coded_size({lines[y]});
                if (after == before + 1) {
                    lines[y] = split;
                    ++now;
                    ++i;  // the next split takes from the same run
                    continue;
                }
            }
            ++i;
        }
    }
    Image image;
    image.width = c.width;
    image.height = c.height;
    for (const auto& runs : lines) {
        put_runs(image.coded, runs);
        image.coded.push_back(0);
        image.coded.push_back(0);
    }
    return image;
}

// Palette entries of the three button states (normal, selected, activated).
constexpr UInt8 kStateColor[3] = {2, 5, 8};

// Thumbnail frame: a bar along the top and the bottom with short corner ticks.
Image thumbnail_frame(UInt8 color) {
    Canvas c(384, 243);
    c.fill(0, 0, 384, 3, color);
    c.fill(0, 240, 384, 3, color);
    for (UInt32 y : {3u, 4u, 238u, 239u}) {
        c.fill(0, y, 4, 1, color);
        c.fill(380, y, 4, 1, color);
    }
    return make_image(c, 1254);
}

// Page button: a triangle pointing right (next page) or left (previous page).
Image page_button(UInt8 color, bool next) {
    Canvas c(128, 68);
    for (UInt32 y = 18; y < 50; ++y) {
        UInt32 d = std::min(y - 18, 49 - y), length = 2 * d + 2;
        c.fill(next ? 48 : 80 - length, y, length, 1, color);
    }
    return make_image(c, 553);
}

// Step label: an underline and one, two or three marks for the original, highlight and
// virtual steps.
Image step_label(UInt8 color, UInt32 marks) {
    Canvas c(400, 66);
    c.fill(0, 60, 400, 4, color);
    const UInt32 rows = marks == 1 ? 10 : marks == 2 ? 4 : 2;
    for (UInt32 m = 0; m < marks; ++m) c.fill(16 * m, 28, 8, rows, color);
    return make_image(c, 369);
}

const std::vector<Image>& images() {
    static const std::vector<Image> all = [] {
        std::vector<Image> v;
        for (UInt8 s : kStateColor) v.push_back(thumbnail_frame(s));  // 0-2
        for (UInt8 s : kStateColor) v.push_back(page_button(s, true));  // 3-5 next page
        for (UInt8 s : kStateColor) v.push_back(page_button(s, false));  // 6-8 previous page
        v.push_back(make_image(Canvas(8, 8), 32));  // 9: a transparent block
        for (UInt32 marks = 1; marks <= 3; ++marks)
            for (UInt8 s : kStateColor) v.push_back(step_label(s, marks));  // 10-18
        return v;
    }();
    return all;
}

// Walks the text's 36 lines as EncodeText writes them; `out` null only counts.
UInt32 code_text(const char* text, UInt8* out, UInt32* width) {
    const UInt8* table = char_table();
    std::vector<UInt32> glyphs;
    for (const char* p = text; *p != 0; ++p) {
        UInt8 g = hdAvcIfo_RLEData::m_charCodeTable[static_cast<UInt8>(*p)];
        if (g == hdAvcIfo_RLEData::kNoGlyph) break;
        glyphs.push_back(g);
    }
    *width = 0;
    for (UInt32 g : glyphs) *width += ByteOrder_ReadBE16(table + g * hdAvcIfo_RLEData::kGlyphRecordSize);
    UInt32 size = 0;
    std::vector<UInt8> run;
    auto flush = [&](UInt32 pending) {
        if (pending == 0) return;
        if (out != nullptr) {
            run.clear();
            rle_put_run(run, 0, pending);
            std::memcpy(out + size, run.data(), run.size());
        }
        size += rle_run_size(pending);
    };
    for (UInt32 row = 0; row < hdAvcIfo_RLEData::kGlyphRows; ++row) {
        UInt32 pending = 0;
        for (UInt32 g : glyphs) {
            const UInt8* r = table + g * hdAvcIfo_RLEData::kGlyphRecordSize + 8 + row * hdAvcIfo_RLEData::kRowRecordSize;
            pending += ByteOrder_ReadBE16(r);
            UInt32 count = std::min(ByteOrder_ReadBE16(r + 4), hdAvcIfo_RLEData::kRowCodedMax);
            if (count > 0) {
                flush(pending);
                if (out != nullptr) std::memcpy(out + size, r + 6, count);
                size += count;
                pending = 0;
            }
            pending += ByteOrder_ReadBE16(r + 2);
        }
        flush(pending);
        if (out != nullptr) out[size] = 0, out[size + 1] = 0;
        size += 2;
    }
    return size;
}

}  // namespace

const UInt8 hdAvcIfo_RLEData::m_charCodeTable[256] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
     36, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  42, 255,  37,
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,  38, 255, 255, 255, 255, 255,
    255,  10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,
     25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35, 255, 255, 255, 255, 255,
    255,  39, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  41, 255, 255,
     40, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  43,
};

const UInt8* hdAvcIfo_RLEData::GetCharTable() { return char_table(); }

UInt32 hdAvcIfo_RLEData::GetImageInfo(UInt32 i, RLEImageInfo* info) {
    if (i >= kImages || info == nullptr) return kRleBadArgument;
    const Image& image = images()[i];
    *info = {image.width, image.height, static_cast<UInt32>(image.coded.size())};
    return 0;
}

UInt32 hdAvcIfo_RLEData::CopyImage(UInt32 i, UInt8* buffer) {
    if (i >= kImages || buffer == nullptr) return kRleBadArgument;
    const Image& image = images()[i];
    std::memcpy(buffer, image.coded.data(), image.coded.size());
    return 0;
}

UInt32 hdAvcIfo_RLEData::GetTextSize(const char* text, RLEImageInfo* info) {
    if (text == nullptr || info == nullptr) return kRleBadArgument;
    UInt32 width = 0;
    info->size = code_text(text, nullptr, &width);
    info->width = width;
    info->height = kGlyphRows;
    return 0;
}

UInt32 hdAvcIfo_RLEData::EncodeText(const char* text, UInt8* buffer) {
    if (text == nullptr || buffer == nullptr) return kRleBadArgument;
    UInt32 width = 0;
    code_text(text, buffer, &width);
    return 0;
}
