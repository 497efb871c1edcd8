// Graphics segments: their sizes and bytes, the refusals, and a still overlay (PCS, WDS,
// PDS, ODS, END) that ffprobe reads as a presentation graphics stream of its size; the
// playback operation object's display switches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_operations.h"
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

TEST(HdavcSegment, AStillOverlayReadsAsAGraphicsStreamOfItsSize) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe";
    const UInt16 w = 64, h = 32;
    // The object: every line one run of entry 1, then the end of the line.
    std::vector<UInt8> coded;
    for (UInt16 y = 0; y < h; ++y) {
        const UInt8 line[] = {0x00, static_cast<UInt8>(0xc0 | w >> 8), static_cast<UInt8>(w & 0xff), 0x01, 0x00, 0x00};
        coded.insert(coded.end(), line, line + sizeof line);
    }
    std::vector<UInt8> stream;
    auto add = [&](const UInt8* segment, UInt32 size, UInt32 pts) {
        const UInt8 head[] = {'P', 'G', static_cast<UInt8>(pts >> 24), static_cast<UInt8>(pts >> 16),
                              static_cast<UInt8>(pts >> 8), static_cast<UInt8>(pts), 0, 0, 0, 0};
        stream.insert(stream.end(), head, head + sizeof head);
        stream.insert(stream.end(), segment, segment + size);
    };
    UInt8 bytes[4096] = {};
    hdAvcIfo_SegPCS pcs;
    pcs.SetComposition(0, 0x80, 1920, 1080, 0x10);
    GraphicObjectRef object{0, 0, 100, 200};
    ASSERT_EQ(pcs.AddObject(&object), 0u);
    ASSERT_EQ(pcs.Write(bytes), 0u);
    add(bytes, pcs.GetSize(), 90000);
    hdAvcIfo_SegWDS wds;
    GraphicWindow window{100, 200, w, h};
    ASSERT_EQ(wds.AddWindow(&window), 0u);
    ASSERT_EQ(wds.Write(bytes), 0u);
    add(bytes, wds.GetSize(), 90000);
    hdAvcIfo_SegPDS pds(2);
    ASSERT_EQ(pds.SetEntry(1, 235, 128, 128, 255), 0u);
    ASSERT_EQ(pds.Write(bytes), 0u);
    add(bytes, pds.GetSize(), 90000);
    hdAvcIfo_SegODS ods;
    ASSERT_EQ(ods.SetObject(0, 0, static_cast<UInt32>(coded.size()), w, h), 0u);
    ASSERT_EQ(ods.Write(bytes), 0u);
    std::memcpy(bytes + ods.GetHeaderSize(), coded.data(), coded.size());
    add(bytes, ods.GetHeaderSize() + static_cast<UInt32>(coded.size()), 90000);
    hdAvcIfo_SegEND end;
    ASSERT_EQ(end.Write(bytes), 0u);
    add(bytes, end.GetSize(), 90000);

    char dir[] = "/tmp/hdavc-seg-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string sup = std::string(dir) + "/overlay.sup";
    FILE* f = std::fopen(sup.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(stream.data(), 1, stream.size(), f);
    std::fclose(f);
    std::string out = segment_run("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" + sup +
                                  "' 2>&1; ffmpeg -v error -i '" + sup + "' -map 0 -c:s dvdsub -f null - 2>&1 && echo decoded");
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
    EXPECT_NE(out.find("hdmv_pgs_subtitle,1920,1080"), std::string::npos) << out;
    EXPECT_NE(out.find("decoded"), std::string::npos) << out;
    EXPECT_EQ(out.find("nvalid"), std::string::npos) << "the decoder took every segment: " << out;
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
