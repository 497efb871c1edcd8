// The menu-page multiplexer in-process, fed by the tool's encoder side: the packets of a
// short picture byte by byte, the page's fixed size with its graphics room, a field pair,
// the parameter's life, and a real I picture that ffprobe reads back from the page.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "mpr/filter/mux/hdavc/hdavc_ipic_multiplex_filter.h"
#include "mpr/filter/mux/hdavc/hdavc_mux_mcmd.h"
#include "mpr/utils/mpr_util_thread.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"
#include "tools/avchd/avchd_mux_graph.h"

namespace avchd_ipic_mux_test {

using Bytes = std::vector<UInt8>;

std::string Shell(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

Int64 RamOffset() {
    return static_cast<Int64>(reinterpret_cast<intptr_t>(hw::ram_ptr(hw::kRamBase))) - Int64{hw::kRamBase};
}

class HdAvcIpicMux : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("hdavc-ipic-mux");
        dir = testkit::root() + "/page";
        ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
        std::ofstream(dir + "/a.ac3").flush();  // the feeder's audio side stays empty
        feederPtr = std::make_unique<avchdmux::Feeder>();
        sinkPtr = std::make_unique<avchdmux::PageSink>(&page);
    }
    void TearDown() override {
        run.reset();
        delete mux;
        feederPtr.reset();
        sinkPtr.reset();
        for (const char* f : {"/v.es", "/a.ac3", "/pic.h264", "/page.m2ts"}) std::remove((dir + f).c_str());
        ::rmdir(dir.c_str());
    }

    // The feeder with the pictures (each a frame unless marked as a first field).
    void Feed(const std::vector<Bytes>& pictures) {
        std::ofstream v(dir + "/v.es", std::ios::binary);
        avchdmux::Input in;
        in.videoPath = dir + "/v.es";
        in.audioPath = dir + "/a.ac3";
        for (const Bytes& b : pictures) {
            v.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
            in.video.push_back({90000, 90000, static_cast<UInt32>(b.size()), true});
        }
        v.close();
        std::string error;
        ASSERT_TRUE(feederPtr->Open(in, &error)) << error;
    }

    void Build() {
        const Int64 offset = RamOffset();
        IpicMultiplexInitParam init{};
        init.linkListAreaAdr = hw::ram_ptr(avchdmux::kLinkAreaPhys, avchdmux::kLinkAreaSize);
        init.linkListAreaSize = avchdmux::kLinkAreaSize;
        init.linkListAreaAdrOffset = init.memOffsetTs = init.memOffsetVideoEs = offset;
        init.videoInfoListNum = 8;
        init.tsListNum = 2;
        init.videoEsListNum = 8;
        mux = new HdAvcIpicMultiplexFilter(13, &init);
        EXPECT_EQ(HdAvcMultiplexMcmd::mp_ipicMuxFilter, mux);
        run = std::make_unique<avchdmux::PageRun>(mux);
        ASSERT_EQ(mux->ConnectEncodeVideoInfoInputPlug(&feederPtr->m_videoInfo), 0u);
        ASSERT_EQ(mux->ConnectVideoEsInputPlug(&feederPtr->m_videoEs), 0u);
        ASSERT_EQ(mux->ConnectHdAvcTsOutputPlug(&sinkPtr->ts), 0u);
        ASSERT_EQ(mux->ConnectEpInfoOutputPlug(&sinkPtr->ep), 0u);
        ASSERT_EQ(mux->ConnectRuvInfoOutputPlug(&sinkPtr->ruv), 0u);
    }

    // One page: run and stop, waiting for the stop's answer.
    UInt32 Page() { return run->Run(60000); }

    static IpicMultiplexMuxParam Param(UInt32 packets, UInt32 graphics) {
        IpicMultiplexMuxParam p{};
        p.tvSystem = 0;
        p.pictureType = 0;
        p.videoType = 3;
        p.aspectRatio = 1;
        p.videoPid = 0x1011;
        p.igPid = 0x1400;
        p.pmtPid = 0x0100;
        p.videoStartPts31_0 = p.videoStartDts31_0 = 90000;
        p.startScrBase31_0 = 81000;
        p.startArrivalTime = 81000 * 300;
        p.maxEpPacketCnt = packets;
        p.maxGraphicsPacketCnt = graphics;
        return p;
    }

    // The PIDs of the source packets.
    static std::vector<UInt16> Pids(const Bytes& s) {
        std::vector<UInt16> pids;
        for (size_t at = 0; at + 192 <= s.size(); at += 192)
            pids.push_back(static_cast<UInt16>(((s[at + 5] & 0x1F) << 8) | s[at + 6]));
        return pids;
    }

    std::string dir;
    sys::AttachThread attached;
    std::unique_ptr<avchdmux::Feeder> feederPtr;
    avchdmux::Page page;
    std::unique_ptr<avchdmux::PageSink> sinkPtr;
    HdAvcIpicMultiplexFilter* mux = nullptr;
    std::unique_ptr<avchdmux::PageRun> run;
};

// A 100-byte picture whose PTS is its DTS: one packet with a 70-byte adaptation field marked
// discontinuous, a 14-byte PES header and the 100 bytes; the first PSI and PCR packets
// carry the discontinuity indicator too; the graphics room is null packets; the page comes
// to its packet count; one EP and one RUV record describe it.
TEST_F(HdAvcIpicMux, AShortPictureIsOnePacketAndThePageComesToItsSize) {
    Bytes picture(100);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<UInt8>(i * 3 + 1);
    Feed({picture});
    Build();
    const IpicMultiplexMuxParam param = Param(40, 10);
    ASSERT_EQ(mux->SetParam(&param), 0u);
    ASSERT_EQ(Page(), 0u);
    ASSERT_EQ(page.bytes.size(), 40u * 192);
    const std::vector<UInt16> pids = Pids(page.bytes);
    ASSERT_GE(pids.size(), 16u);
    EXPECT_EQ(pids[0], 0x1001) << "the PCR first";
    EXPECT_EQ(pids[1], 0x0000);
    EXPECT_EQ(pids[2], 0x0100);
    EXPECT_EQ(pids[3], 0x001F);
    EXPECT_EQ(pids[4], 0x1011);
    for (int i = 5; i < 15; ++i) EXPECT_EQ(pids[i], 0x1FFF) << "graphics room " << i;
    for (size_t i = 15; i < pids.size(); ++i) EXPECT_EQ(pids[i], 0x1FFF) << "filler " << i;
    const UInt8* pcr = &page.bytes[0 * 192 + 4];
    EXPECT_EQ(pcr[3] & 0x30, 0x20) << "adaptation only";
    EXPECT_EQ(pcr[4], 183);
    EXPECT_EQ(pcr[5], 0x90) << "PCR with the discontinuity indicator";
    for (int k = 1; k <= 3; ++k) {
        const UInt8* psi = &page.bytes[k * 192 + 4];
        EXPECT_EQ(psi[3] & 0x30, 0x30) << k;
        EXPECT_EQ(psi[4], 1) << k;
        EXPECT_EQ(psi[5], 0x80) << "discontinuity " << k;
    }
    const UInt8* pmt = &page.bytes[2 * 192 + 4 + 6];  // behind the adaptation field
    const Bytes pmtBytes(pmt, pmt + 60);
    const UInt8 avc[] = {0x1B, 0xF0, 0x11}, ig[] = {0x91, 0xF4, 0x00};
    EXPECT_NE(std::search(pmtBytes.begin(), pmtBytes.end(), std::begin(avc), std::end(avc)), pmtBytes.end());
    EXPECT_NE(std::search(pmtBytes.begin(), pmtBytes.end(), std::begin(ig), std::end(ig)), pmtBytes.end())
        << "the graphics stream of type 0x91 on its PID";
    const UInt8* v = &page.bytes[4 * 192 + 4];
    EXPECT_EQ(v[1] & 0x40, 0x40) << "unit start";
    EXPECT_EQ(v[3] & 0x30, 0x30);
    EXPECT_EQ(v[4], 69) << "a 70-byte adaptation field";
    EXPECT_EQ(v[5], 0x80);
    const UInt8* pes = v + 4 + 70;
    EXPECT_EQ(pes[0] | pes[1], 0);
    EXPECT_EQ(pes[2], 1);
    EXPECT_EQ(pes[3], 0xE0);
    EXPECT_EQ((pes[4] << 8) | pes[5], 108) << "the picture and the header's last 8 bytes";
    EXPECT_EQ(pes[7], 0x80) << "PTS only";
    EXPECT_EQ(std::memcmp(pes + 14, picture.data(), 100), 0);
    // Later PSI packets (none here) would carry no indicator; the null packets' counter 0.
    EXPECT_EQ(page.bytes[6 * 192 + 7] & 0x0F, 0);

    ASSERT_EQ(sinkPtr->eps, 1u);
    EXPECT_EQ(page.ep.size, 40u);
    EXPECT_EQ(page.ep.firstVideoPacketOffset, 4u);
    EXPECT_EQ(page.ep.firstRefEndAddressOffset, 5u);
    EXPECT_EQ(page.ep.intraPtm, 45000u);
    EXPECT_EQ(page.ep.startPtm, 45000u);
    EXPECT_EQ(page.ep.endPtm, (90000u + 3003) / 2);
    ASSERT_EQ(sinkPtr->ruvs, 1u);
    EXPECT_EQ(page.ruv.firstRuv, 1);
    EXPECT_EQ(page.ruv.lastRuv, 1);
    EXPECT_EQ(page.ruv.epuNum, 1u);
    EXPECT_EQ(page.ruv.ruvSize, 40u * 192);
    EXPECT_EQ(page.ruv.videoEndPts31_0, 90000u + 3003);

    // Every page needs its own parameter.
    EXPECT_EQ(Page(), 0x6e00002bu);
    EXPECT_EQ(page.bytes.size(), 40u * 192) << "nothing more";
}

// With information printing on, the construction and multiplexing parameters and each
// check's five answers are shown.
TEST_F(HdAvcIpicMux, InformationPrintingShowsTheParametersAndTheChecks) {
    Feed({Bytes(100, 0x33)});
    const bool info = HdAvcMultiplexMcmd::m_monFlagInfo;
    HdAvcMultiplexMcmd::m_monFlagInfo = true;
    ::testing::internal::CaptureStdout();
    Build();
    const IpicMultiplexMuxParam param = Param(40, 10);
    const UInt32 set = mux->SetParam(&param);
    const UInt32 rc = Page();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    HdAvcMultiplexMcmd::m_monFlagInfo = info;
    EXPECT_EQ(set, 0u);
    EXPECT_EQ(rc, 0u);
    for (const char* line :
         {"Multiplex Init Param", " videoInfoListNum       : 8\r\n", "Multiplex MUX Param",
          " tvSystem               : NTSC\r\n", " videoType              : VIDEO_CODEC_AVC\r\n",
          " aspectRatio            : ASPECT_RATIO_16_TO_9\r\n", " igPid                  : 0x1400\r\n",
          " maxEpPacketCnt         : 40\r\n", " CheckVideoInfoBuffer() : true\r\n",
          " CheckRuvInfoBuffer()   : true\r\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line;
}

// A field pair is one picture and two released entries; a page count below what was
// written adds no filler; the parameter is refused while running and when missing.
TEST_F(HdAvcIpicMux, AFieldPairIsOnePictureAndASmallPageCountAddsNoFiller) {
    Bytes first(300, 0x11), second(200, 0x22);
    Feed({first, second});
    feederPtr->VideoRecords()[0].flags3 |= 1;
    Build();
    EXPECT_EQ(mux->SetParam(nullptr), 0x6e000001u);
    IpicMultiplexMuxParam param = Param(2, 3);
    param.videoStartPts31_0 = 93003;  // PTS and DTS apart: the 19-byte header
    ASSERT_EQ(mux->SetParam(&param), 0u);
    ASSERT_EQ(Page(), 0u);
    const std::vector<UInt16> pids = Pids(page.bytes);
    // PCR, PAT, PMT, SIT, three video packets (163 + 184 + 153 bytes), three null packets.
    ASSERT_EQ(pids.size(), 10u) << "no filler below the packets written";
    for (int i = 4; i < 7; ++i) EXPECT_EQ(pids[i], 0x1011) << i;
    for (int i = 7; i < 10; ++i) EXPECT_EQ(pids[i], 0x1FFF) << i;
    const UInt8* v = &page.bytes[4 * 192 + 4];
    EXPECT_EQ(v[4], 1) << "a 2-byte adaptation field";
    EXPECT_EQ(v[4 + 2 + 7], 0xC0) << "PTS and DTS";
    Bytes payload(v + 4 + 2 + 19, v + 188);
    for (int k = 5; k < 7; ++k) {
        const UInt8* p = &page.bytes[k * 192 + 4];
        const UInt32 skip = (p[3] & 0x20) != 0 ? 1u + p[4] : 0u;
        payload.insert(payload.end(), p + 4 + skip, p + 188);
    }
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(payload, both) << "both fields in one PES packet";
    ASSERT_EQ(sinkPtr->eps, 1u);
    EXPECT_EQ(page.ep.size, 10u);
}

// A real I picture from ffmpeg: ffprobe reads the page as one key frame of its bytes.
TEST_F(HdAvcIpicMux, FfprobeReadsThePagesPicture) {
    if (Shell("command -v ffprobe; command -v ffmpeg").empty()) GTEST_SKIP() << "ffmpeg not installed";
    Shell("ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=30000/1001 -frames:v 1 -c:v libx264 -preset "
          "ultrafast -f h264 " + dir + "/pic.h264");
    std::ifstream in(dir + "/pic.h264", std::ios::binary);
    const Bytes picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(picture.size(), 1000u);
    Feed({picture});
    Build();
    const UInt32 packets = 0x30000 / 192 * 3;  // well above the picture
    IpicMultiplexMuxParam param = Param(packets, 20);
    ASSERT_EQ(mux->SetParam(&param), 0u);
    ASSERT_EQ(Page(), 0u);
    ASSERT_EQ(page.bytes.size(), UInt64{packets} * 192);
    {
        std::ofstream out(dir + "/page.m2ts", std::ios::binary);
        out.write(reinterpret_cast<const char*>(page.bytes.data()), static_cast<std::streamsize>(page.bytes.size()));
    }
    const std::string frames =
        Shell("ffprobe -v error -select_streams v -show_entries packet=size,pts,flags -of csv=p=0 " + dir + "/page.m2ts");
    EXPECT_EQ(frames.rfind("90000," + std::to_string(picture.size()) + ",K", 0), 0u) << frames;
    EXPECT_EQ(std::count(frames.begin(), frames.end(), '\n'), 1) << frames;
    const std::string decoded =
        Shell("ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 " + dir +
              "/page.m2ts");
    std::istringstream lines(decoded);
    int streams = 0;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) {
            EXPECT_EQ(line, "1") << decoded;
            ++streams;
        }
    EXPECT_GE(streams, 1) << "one picture decodes";
}

}  // namespace avchd_ipic_mux_test
