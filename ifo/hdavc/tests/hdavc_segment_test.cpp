// Graphics segments: their sizes and bytes, the refusals, and a still overlay (PCS, WDS,
// PDS, ODS, END) that ffprobe reads as a presentation graphics stream of its size; the
// run-length font and images, decoded line by line here and by ffmpeg as overlay objects;
// the playback operation object's display switches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "ifo/hdavc/IF/hdavc_info.h"
#include "ifo/hdavc/IF/hdavc_play.h"
#include "ifo/hdavc/CMN/hdavc_rledata.h"
#include "ifo/hdavc/CMN/hdavc_segment.h"
#include "cmake/test_main.h"

namespace {

std::string segment_run(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    ::pclose(p);
    return out;
}

// The object data code read back as the graphics decoders read it: one row of palette
// entries per line; false when a code runs past the data or a line misses its end code.
bool rle_decode(const std::vector<UInt8>& coded, std::vector<std::vector<UInt8>>* rows) {
    rows->assign(1, {});
    size_t i = 0;
    while (i < coded.size()) {
        UInt8 color = coded[i++];
        UInt32 run = 1;
        if (color == 0) {
            if (i >= coded.size()) return false;
            UInt8 flags = coded[i++];
            run = flags & 0x3f;
            if ((flags & 0x40) != 0) {
                if (i >= coded.size()) return false;
                run = run << 8 | coded[i++];
            }
            if ((flags & 0x80) != 0) {
                if (i >= coded.size()) return false;
                color = coded[i++];
            }
            if (run == 0) {
                rows->emplace_back();
                continue;
            }
        }
        rows->back().insert(rows->back().end(), run, color);
    }
    if (!rows->back().empty()) return false;
    rows->pop_back();
    return true;
}

std::vector<UInt8> rle_text(const char* text, RLEImageInfo* info) {
    EXPECT_EQ(hdAvcIfo_RLEData::GetTextSize(text, info), 0u);
    std::vector<UInt8> coded(info->size + 16, 0xEE);
    EXPECT_EQ(hdAvcIfo_RLEData::EncodeText(text, coded.data()), 0u);
    EXPECT_EQ(coded[info->size], 0xEE) << "EncodeText writes what GetTextSize counts: " << text;
    coded.resize(info->size);
    return coded;
}

}  // namespace

TEST(HdavcSegment, SizesBytesAndRefusals) {
    UInt8 bytes[2048] = {};
    hdAvcIfo_SegEND end;
    ASSERT_EQ(end.Write(bytes), 0u);
    EXPECT_EQ(end.GetSize(), 3u);
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(end.Write(nullptr), 0xa0810001u);

    hdAvcIfo_SegPDS pds(256);
    EXPECT_EQ(pds.GetLength(), 1282u);
    EXPECT_EQ(pds.GetSize(), 1285u);
    EXPECT_EQ(pds.SetEntry(3, 15, 128, 128, 0), 0xa0810001u) << "Y below 16";
    EXPECT_EQ(pds.SetEntry(256, 16, 128, 128, 0), 0xa0810001u);
    ASSERT_EQ(pds.SetEntry(3, 235, 16, 240, 7), 0u);
    ASSERT_EQ(pds.Write(bytes), 0u);
    EXPECT_EQ(bytes[0], 0x14);
    EXPECT_EQ(bytes[1] << 8 | bytes[2], 1282);
    const UInt8 entry3[] = {3, 235, 16, 240, 7};
    EXPECT_EQ(std::memcmp(bytes + 5 + 15, entry3, 5), 0);

    hdAvcIfo_SegICS ics;
    UInt32 page = 9, button = 9;
    MenuButtonDesc desc{0, 100, 200, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_EQ(ics.AddButton(0, &desc, &button), 0xa0810001u) << "no page yet";
    ASSERT_EQ(ics.AddPage(0, &page), 0u);
    EXPECT_EQ(ics.AddPage(0, &page), 0xa0810001u) << "one page by default";
    EXPECT_EQ(ics.AddButton(1, &desc, &button), 0xa0810001u);
    ASSERT_EQ(ics.AddButton(0, &desc, &button), 0u);
    EXPECT_EQ(ics.GetCompositionLength(), 74u);
    EXPECT_EQ(ics.GetSize(), 89u);
    ASSERT_EQ(ics.Write(bytes), 0u);
    EXPECT_EQ(bytes[0], 0x18);
    EXPECT_EQ(bytes[1] << 8 | bytes[2], 86);
    EXPECT_EQ(bytes[11], 0xc0) << "first and last in sequence";
    EXPECT_EQ(bytes[12] << 16 | bytes[13] << 8 | bytes[14], 74);
    ASSERT_EQ(ics.AddCommand(0, 0, hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kJumpTitle, NavOperand{0, 3})), 0u);
    EXPECT_EQ(ics.GetSize(), 101u) << "12 bytes a command";
    EXPECT_EQ(ics.AddCommand(0, 1, hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kBreak)), 0xa0810001u);

    hdAvcIfo_SegPCS pcs;
    EXPECT_EQ(pcs.Write(bytes), 0xa0100006u) << "no object";
    hdAvcIfo_SegWDS wds;
    EXPECT_EQ(wds.Write(bytes), 0xa0100006u) << "no window";
    hdAvcIfo_SegODS ods;
    EXPECT_EQ(ods.SetObject(1, 0, 0x10000, 8, 8), 0xa0810001u) << "more than a segment holds";
}

// The base's descriptors and lists: each part's bytes and size, an empty list written as
// nothing, the lists in insertion order, null records and outputs refused.
TEST(HdavcSegment, TheBaseDescriptorsAndListsSerialiseInOrder) {
    hdAvcIfo_SegWDS base;
    UInt8 sequence = 0;
    ASSERT_EQ(base.GetSequenceDescriptor(&sequence), 0u);
    EXPECT_EQ(sequence, 0xC0);
    std::vector<UInt8> bytes(64, 0xEE);
    EXPECT_EQ(base.WriteWindows(bytes.data()), 0xa0100006u);
    EXPECT_EQ(base.WriteCompositionObjects(bytes.data()), 0xa0100006u);
    EXPECT_EQ(bytes, std::vector<UInt8>(64, 0xEE)) << "an empty list writes nothing";
    const GraphicWindow windows[3] = {{2, 0x0102, 0x0304, 0x0506, 0x0708}, {0, 10, 20, 30, 40}, {1, 1, 2, 3, 4}};
    for (const GraphicWindow& w : windows) EXPECT_EQ(base.AddWindow(&w), 0u);
    UInt32 size = 0, count = 0;
    ASSERT_EQ(base.GetWindowsSize(&size), 0u);
    ASSERT_EQ(base.GetWindowCount(&count), 0u);
    EXPECT_EQ(size, 27u);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(base.WriteWindows(bytes.data()), 0u);
    const UInt8 want[27] = {2, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 10, 0, 20, 0, 30, 0, 40, 1, 0, 1, 0, 2, 0, 3, 0, 4};
    EXPECT_EQ(std::vector<UInt8>(bytes.begin(), bytes.begin() + 27), std::vector<UInt8>(want, want + 27));
    EXPECT_EQ(bytes[27], 0xEE);
    const GraphicObjectRef object{0x1234, 7, 0x0a0b, 0x0c0d};
    ASSERT_EQ(base.AddCompositionObject(&object), 0u);
    ASSERT_EQ(base.GetCompositionObjectsSize(&size), 0u);
    EXPECT_EQ(size, 8u);
    ASSERT_EQ(base.WriteCompositionObjects(bytes.data()), 0u);
    const UInt8 wantObject[8] = {0x12, 0x34, 7, 0, 0x0a, 0x0b, 0x0c, 0x0d};
    EXPECT_EQ(std::vector<UInt8>(bytes.begin(), bytes.begin() + 8), std::vector<UInt8>(wantObject, wantObject + 8));
    base.SetSegmentDescriptor(0x17, 0x0102);
    base.SetVideoDescriptor(1920, 1080, 0x10);
    base.SetCompositionDescriptor(0x0304, 0x80);
    ASSERT_EQ(base.WriteSegmentDescriptor(bytes.data()), 0u);
    ASSERT_EQ(base.WriteVideoDescriptor(bytes.data() + 3), 0u);
    ASSERT_EQ(base.WriteCompositionDescriptor(bytes.data() + 8), 0u);
    const UInt8 wantDescriptors[11] = {0x17, 1, 2, 0x07, 0x80, 0x04, 0x38, 0x10, 3, 4, 0x80};
    EXPECT_EQ(std::vector<UInt8>(bytes.begin(), bytes.begin() + 11),
              std::vector<UInt8>(wantDescriptors, wantDescriptors + 11));
    for (auto query : {&hdAvcIfo_BaseGraphic::GetSegmentDescriptorSize, &hdAvcIfo_BaseGraphic::GetVideoDescriptorSize,
                       &hdAvcIfo_BaseGraphic::GetCompositionDescriptorSize,
                       &hdAvcIfo_BaseGraphic::GetSequenceDescriptorSize}) {
        EXPECT_EQ((base.*query)(nullptr), 0xa0810001u);
    }
    base.GetSegmentDescriptorSize(&size);
    EXPECT_EQ(size, 3u);
    base.GetVideoDescriptorSize(&size);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(base.AddWindow(nullptr), 0xa0810001u);
    EXPECT_EQ(base.AddCompositionObject(nullptr), 0xa0810001u);
    EXPECT_EQ(base.WriteWindows(nullptr), 0xa0810001u);
    EXPECT_EQ(base.WriteSegmentDescriptor(nullptr), 0xa0810001u);
    EXPECT_EQ(base.GetSequenceDescriptor(nullptr), 0xa0810001u);
    base.ClearWindows();
    base.ClearCompositionObjects();
    EXPECT_EQ(base.GetWindowCount(), 0u);
    EXPECT_EQ(base.GetObjectCount(), 0u);
}

TEST(HdavcSegment, TheRunLengthArtworkDecodesToItsSizeLineByLine) {
    const UInt8* codes = hdAvcIfo_RLEData::m_charCodeTable;
    EXPECT_EQ(codes[UInt8{'0'}], 0);
    EXPECT_EQ(codes[UInt8{'9'}], 9);
    EXPECT_EQ(codes[UInt8{'A'}], 10);
    EXPECT_EQ(codes[UInt8{'Z'}], 35);
    EXPECT_EQ(codes[UInt8{' '}], 36);
    EXPECT_EQ(codes[UInt8{'/'}], 37);
    EXPECT_EQ(codes[UInt8{':'}], 38);
    EXPECT_EQ(codes[UInt8{'a'}], 39);
    EXPECT_EQ(codes[UInt8{'p'}], 40);
    EXPECT_EQ(codes[UInt8{'m'}], 41);
    EXPECT_EQ(codes[UInt8{'-'}], 42);
    EXPECT_EQ(codes[0xFF], 43);
    EXPECT_EQ(codes[UInt8{'b'}], 255);
    EXPECT_EQ(codes[UInt8{'.'}], 255);
    // Glyph records: 24 or 28 wide (H I K Q W X Z), 36 high, no row over 18 coded bytes.
    const UInt8* glyphs = hdAvcIfo_RLEData::GetCharTable();
    for (UInt32 g = 0; g < hdAvcIfo_RLEData::kGlyphs; ++g) {
        const UInt8* r = glyphs + g * hdAvcIfo_RLEData::kGlyphRecordSize;
        const bool wide = g == 17 || g == 18 || g == 20 || g == 26 || g == 32 || g == 33 || g == 35;
        EXPECT_EQ(r[0] << 8 | r[1], wide ? 28 : 24) << g;
        EXPECT_EQ(r[4] << 8 | r[5], 36) << g;
        for (UInt32 row = 0; row < 36; ++row) {
            const UInt8* line = r + 8 + row * 24;
            EXPECT_LE(line[4] << 8 | line[5], 18) << g << " row " << row;
        }
    }

    struct ImageCase {
        UInt32 first, last, width, height, size;
    };
    for (const ImageCase& c : {ImageCase{0, 2, 384, 243, 1254}, ImageCase{3, 8, 128, 68, 553}, ImageCase{9, 9, 8, 8, 32},
                               ImageCase{10, 18, 400, 66, 369}}) {
        for (UInt32 i = c.first; i <= c.last; ++i) {
            RLEImageInfo info{};
            ASSERT_EQ(hdAvcIfo_RLEData::GetImageInfo(i, &info), 0u);
            EXPECT_EQ(info.width, c.width) << i;
            EXPECT_EQ(info.height, c.height) << i;
            EXPECT_EQ(info.size, c.size) << i;
            std::vector<UInt8> coded(info.size);
            ASSERT_EQ(hdAvcIfo_RLEData::CopyImage(i, coded.data()), 0u);
            std::vector<std::vector<UInt8>> rows;
            ASSERT_TRUE(rle_decode(coded, &rows)) << i;
            ASSERT_EQ(rows.size(), c.height) << i;
            for (const auto& row : rows) ASSERT_EQ(row.size(), c.width) << "image " << i << ": every line is whole";
        }
    }
    RLEImageInfo info{};
    UInt8 one[4];
    EXPECT_EQ(hdAvcIfo_RLEData::GetImageInfo(19, &info), 0xa0810001u);
    EXPECT_EQ(hdAvcIfo_RLEData::GetImageInfo(0, nullptr), 0xa0810001u);
    EXPECT_EQ(hdAvcIfo_RLEData::CopyImage(19, one), 0xa0810001u);
    EXPECT_EQ(hdAvcIfo_RLEData::CopyImage(0, nullptr), 0xa0810001u);
    EXPECT_EQ(hdAvcIfo_RLEData::GetTextSize(nullptr, &info), 0xa0810001u);
    EXPECT_EQ(hdAvcIfo_RLEData::EncodeText("1", nullptr), 0xa0810001u);
    // The normal and selected states of one image differ only in their colour.
    std::vector<UInt8> normal(1254), selected(1254);
    hdAvcIfo_RLEData::CopyImage(0, normal.data());
    hdAvcIfo_RLEData::CopyImage(1, selected.data());
    std::vector<std::vector<UInt8>> a, b;
    ASSERT_TRUE(rle_decode(normal, &a));
    ASSERT_TRUE(rle_decode(selected, &b));
    for (size_t y = 0; y < a.size(); ++y)
        for (size_t x = 0; x < a[y].size(); ++x) ASSERT_EQ(a[y][x] != 0, b[y][x] != 0) << x << "," << y;

    // Texts: the glyph widths summed, 36 lines, every line as wide as the text; a text ends
    // at its first character without a glyph.
    struct TextCase {
        const char* text;
        UInt32 width;
    };
    for (const TextCase& t : {TextCase{"12:34", 120}, TextCase{"HI", 56}, TextCase{"\xff\xff 2008-1-2  3:04:05am ", 552},
                              TextCase{"12b34", 48}, TextCase{"", 0}}) {
        RLEImageInfo text{};
        std::vector<UInt8> coded = rle_text(t.text, &text);
        EXPECT_EQ(text.width, t.width) << t.text;
        EXPECT_EQ(text.height, 36u);
        std::vector<std::vector<UInt8>> rows;
        ASSERT_TRUE(rle_decode(coded, &rows)) << t.text;
        ASSERT_EQ(rows.size(), 36u) << t.text;
        for (const auto& row : rows) ASSERT_EQ(row.size(), t.width) << t.text;
    }
    // "1" drawn: its stem (cell column 2) in every drawn row, entry 1 on entry 0; "1 " is
    // the same with 24 transparent pixels more on every line.
    RLEImageInfo text{};
    std::vector<std::vector<UInt8>> one1, oneSpace;
    ASSERT_TRUE(rle_decode(rle_text("1", &text), &one1));
    ASSERT_TRUE(rle_decode(rle_text("1 ", &text), &oneSpace));
    for (UInt32 y = 0; y < 36; ++y) {
        const bool drawn = y >= 4 && y < 32;
        EXPECT_EQ(one1[y][8], drawn ? 1 : 0) << y;
        EXPECT_EQ(one1[y][23], 0) << "the spacing column, line " << y;
        std::vector<UInt8> wider = one1[y];
        wider.insert(wider.end(), 24, 0);
        EXPECT_EQ(oneSpace[y], wider) << y;
    }
    // A text wider than the longest run code still codes whole lines.
    std::string blanks(700, ' ');
    std::vector<std::vector<UInt8>> wide;
    ASSERT_TRUE(rle_decode(rle_text(blanks.c_str(), &text), &wide));
    EXPECT_EQ(wide[0].size(), 700u * 24);
}

// A still overlay (PCS, WDS, PDS, ODS, END) of one object as a .sup stream, decoded by ffmpeg:
// ffprobe's and ffmpeg's words on it.
std::string overlay_decoded(UInt16 w, UInt16 h, const std::vector<UInt8>& coded) {
    std::vector<UInt8> stream;
    auto add = [&](const UInt8* segment, UInt32 size, UInt32 pts) {
        const UInt8 head[] = {'P', 'G', static_cast<UInt8>(pts >> 24), static_cast<UInt8>(pts >> 16),
                              static_cast<UInt8>(pts >> 8), static_cast<UInt8>(pts), 0, 0, 0, 0};
        stream.insert(stream.end(), head, head + sizeof head);
        stream.insert(stream.end(), segment, segment + size);
    };
    std::vector<UInt8> bytes(coded.size() + 4096, 0);
    hdAvcIfo_SegPCS pcs;
    pcs.SetComposition(0, 0x80, 1920, 1080, 0x10);
    GraphicObjectRef object{0, 0, 100, 200};
    EXPECT_EQ(pcs.AddCompositionObject(&object), 0u);
    EXPECT_EQ(pcs.Write(bytes.data()), 0u);
    add(bytes.data(), pcs.GetSize(), 90000);
    hdAvcIfo_SegWDS wds;
    GraphicWindow window{0, 100, 200, w, h};
    EXPECT_EQ(wds.AddWindow(&window), 0u);
    EXPECT_EQ(wds.Write(bytes.data()), 0u);
    add(bytes.data(), wds.GetSize(), 90000);
    hdAvcIfo_SegPDS pds(10);
    for (UInt32 i = 1; i < 10; ++i) EXPECT_EQ(pds.SetEntry(i, 235, 128, 128, 255), 0u);
    EXPECT_EQ(pds.Write(bytes.data()), 0u);
    add(bytes.data(), pds.GetSize(), 90000);
    hdAvcIfo_SegODS ods;
    EXPECT_EQ(ods.SetObject(0, 0, static_cast<UInt32>(coded.size()), w, h), 0u);
    EXPECT_EQ(ods.Write(bytes.data()), 0u);
    std::memcpy(bytes.data() + ods.GetHeaderSize(), coded.data(), coded.size());
    add(bytes.data(), ods.GetHeaderSize() + static_cast<UInt32>(coded.size()), 90000);
    hdAvcIfo_SegEND end;
    EXPECT_EQ(end.Write(bytes.data()), 0u);
    add(bytes.data(), end.GetSize(), 90000);

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/hdavc-seg-XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (::mkdtemp(dir.data()) == nullptr) return "no folder";
    const std::string sup = std::string(dir.data()) + "/overlay.sup";
    FILE* f = std::fopen(sup.c_str(), "wb");
    if (f == nullptr) return "no file";
    std::fwrite(stream.data(), 1, stream.size(), f);
    std::fclose(f);
    std::string out = segment_run("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" + sup +
                                  "' 2>&1; ffmpeg -v error -i '" + sup + "' -map 0 -c:s dvdsub -f null - 2>&1 && echo decoded");
    std::system(("rm -rf '" + std::string(dir.data()) + "'").c_str());
    return out;
}

TEST(HdavcSegment, AStillOverlayReadsAsAGraphicsStreamOfItsSize) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe";
    const UInt16 w = 64, h = 32;
    // The object: every line one run of entry 1, then the end of the line.
    std::vector<UInt8> coded;
    for (UInt16 y = 0; y < h; ++y) {
        const UInt8 line[] = {0x00, static_cast<UInt8>(0xc0 | w >> 8), static_cast<UInt8>(w & 0xff), 0x01, 0x00, 0x00};
        coded.insert(coded.end(), line, line + sizeof line);
    }
    std::string out = overlay_decoded(w, h, coded);
    EXPECT_NE(out.find("hdmv_pgs_subtitle,1920,1080"), std::string::npos) << out;
    EXPECT_NE(out.find("decoded"), std::string::npos) << out;
    EXPECT_EQ(out.find("nvalid"), std::string::npos) << "the decoder took every segment: " << out;
}

// The library's own artwork as overlay objects: a date text and one image of each kind,
// every line of which the decoder finds whole.
TEST(HdavcSegment, TheTextAndImagesDecodeAsOverlayObjects) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe";
    RLEImageInfo info{};
    std::vector<UInt8> text = rle_text("\xff 2008-1-2  3:04:05pm ", &info);
    std::string out = overlay_decoded(static_cast<UInt16>(info.width), 36, text);
    EXPECT_NE(out.find("decoded"), std::string::npos) << out;
    EXPECT_EQ(out.find("Decoded"), std::string::npos) << "a line of the wrong width: " << out;
    EXPECT_EQ(out.find("nvalid"), std::string::npos) << out;
    for (UInt32 i : {0u, 6u, 16u}) {
        ASSERT_EQ(hdAvcIfo_RLEData::GetImageInfo(i, &info), 0u);
        std::vector<UInt8> coded(info.size);
        ASSERT_EQ(hdAvcIfo_RLEData::CopyImage(i, coded.data()), 0u);
        out = overlay_decoded(static_cast<UInt16>(info.width), static_cast<UInt16>(info.height), coded);
        EXPECT_NE(out.find("decoded"), std::string::npos) << i << ": " << out;
        EXPECT_EQ(out.find("Decoded"), std::string::npos) << i << ": " << out;
        EXPECT_EQ(out.find("nvalid"), std::string::npos) << i << ": " << out;
    }
}

TEST(HdavcOperations, ThePlaybackObjectsDisplaySwitches) {
    hdAvcIfo_Play play(nullptr, nullptr, nullptr);
    for (UInt32 kind = 0; kind < 10; ++kind) EXPECT_EQ(play.GetDispEpInfo(kind), 0u) << kind;
    play.SetDispEpInfo(0, 1);
    EXPECT_EQ(play.GetSwitches(), 0x1ffu);
    play.SetDispEpInfo(0, 0);
    EXPECT_EQ(play.GetSwitches(), 0u);
    play.SetDispEpInfo(9, 1);
    EXPECT_EQ(play.GetDispEpInfo(0), 1u) << "EFFECT alone";
    EXPECT_EQ(play.GetDispEpInfo(8), 0u);
    play.SetDispEpInfo(10, 1);
    EXPECT_EQ(play.GetSwitches(), 0x100u) << "kind 10 changes nothing";
    EXPECT_EQ(play.GetDispEpInfo(10), 0u);
    hdAvcIfo_Info info(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(info.GetDB(), nullptr);
}
