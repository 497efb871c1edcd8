// The AVCHD multiplexer in-process, between the tool's encoder and writer sides, on
// synthetic streams: the packets of short pictures and field pairs byte by byte, the
// parameter's life, an input that stays short and a picture over the limit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "mpr/utils/mpr_util_lock.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"
#include "tools/avchd/avchd_mux_graph.h"

namespace avchd_mux_graph_test {

using avchdmux::Frame;

// Keeps a copy of everything the sink hands on, in order of arrival, so the tests can check the
// records and the stream after the run has ended.
struct Collect : avchdmux::Listener {
    void OnEp(const pub_MuxDmx::RecEpInfo& e) override { eps.push_back(e); }
    void OnRuv(const RuvTable::RuvInfo& r) override { ruvs.push_back(r); }
    bool OnStream(const UInt8* b, UInt32 n) override {
        bytes.insert(bytes.end(), b, b + n);
        return true;
    }
    std::vector<pub_MuxDmx::RecEpInfo> eps;
    std::vector<RuvTable::RuvInfo> ruvs;
    std::vector<UInt8> bytes;
};

// One picture of the stream: its size, whether it starts an EP unit, PTS minus DTS.
struct Pic {
    // Size in bytes. Make fills that many, and a size below 4 cuts the start code short.
    UInt32 size;
    bool key;
    // In 90 kHz ticks. At 0 the tests expect a 14-byte PES header with the PTS alone, otherwise a
    // 19-byte header with PTS and DTS.
    UInt32 ptsAhead;
};

// Each test follows the same path: Make writes the streams, a Feeder opens them, a MuxGraph runs
// between Feeder and Sink, and Pes takes the collected stream apart for comparison with the bytes
// kept in video.
class HdAvcMux : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("hdavcmux");
        dir = testkit::root() + "/streams";
        ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    }
    void TearDown() override {
        // rmdir removes only an empty directory, so a file that Make newly writes must be added to
        // this list as well.
        for (const char* f : {"/v.es", "/v.es.frames", "/a.ac3", "/a.ac3.frames"}) std::remove((dir + f).c_str());
        ::rmdir(dir.c_str());
    }

    // Writes the streams: picture k's bytes begin with a start code, then (k * 7 + i) & 0xFF.
    avchdmux::Input Make(const std::vector<Pic>& pics, UInt32 audioFrames) {
        std::ofstream v(dir + "/v.es", std::ios::binary), vf(dir + "/v.es.frames");
        avchdmux::Input in;
        in.videoPath = dir + "/v.es";
        in.audioPath = dir + "/a.ac3";
        for (size_t k = 0; k < pics.size(); ++k) {
            std::vector<UInt8> b(pics[k].size);
            // The cast wraps at 256: in picture 2, byte 250 is 14 + 250 = 264, stored as 8.
            // Neighbouring pictures differ by 7 at the same position, so swapped or shifted
            // payload shows up in a comparison.
            for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<UInt8>(k * 7 + i);
            const UInt8 code[4] = {0, 0, 1, 9};
            for (size_t i = 0; i < 4 && i < b.size(); ++i) b[i] = code[i];
            v.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
            // Appended, never reset here: a test that calls Make more than once has to clear video
            // first if index k is to stay picture k.
            video.push_back(b);
            // 3003 ticks of 90 kHz are one frame at 29.97 frames per second, so picture 2 decodes
            // at 96006. The fields of a pair get this full step too.
            const UInt64 dts = 90000 + 3003 * k;
            Frame f{dts + pics[k].ptsAhead, dts, pics[k].size, pics[k].key};
            in.video.push_back(f);
            vf << f.pts << "," << f.dts << "," << f.size << "," << (f.key ? "K_" : "__") << "\n";
        }
        std::ofstream a(dir + "/a.ac3", std::ios::binary), af(dir + "/a.ac3.frames");
        for (UInt32 k = 0; k < audioFrames; ++k) {
            // An AC-3 frame of 768 bytes lasts 2880 ticks, which is 32 ms or 1536 samples at 48
            // kHz. The sync word 0x0B77 overwrites the first two filler bytes.
            std::vector<UInt8> b(768, static_cast<UInt8>(k));
            b[0] = 0x0B;
            b[1] = 0x77;
            b[6] = 0x40;
            a.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
            Frame f{90000 + 2880 * UInt64{k}, 90000 + 2880 * UInt64{k}, 768, true};
            in.audio.push_back(f);
            af << f.pts << "," << f.dts << "," << f.size << ",K_\n";
        }
        return in;
    }

    // The video payload of each PES packet start, with its packet's adaptation length.
    struct VideoPes {
        // Index of the 192-byte source packet in the whole stream, other PIDs counted, so packet *
        // 192 is its byte offset.
        UInt32 packet;
        int adaptation;  // -1: none
        UInt32 headerBytes;
        // The length field as the stream has it; 0 stands for a PES packet too long for 16 bits.
        UInt32 pesLength;
        std::vector<UInt8> bytes;  // the PES payload up to the next start
    };
    // Walks the stream in 192-byte steps, skipping the 4 bytes ahead of each 188-byte transport
    // packet. Packets of other PIDs are passed over, and payload without a unit start is added to
    // the PES packet opened last.
    std::vector<VideoPes> Pes(const std::vector<UInt8>& s) {
        std::vector<VideoPes> out;
        for (UInt32 i = 0; i * 192 + 192 <= s.size(); ++i) {
            const UInt8* p = s.data() + i * 192 + 4;
            if ((((p[1] & 0x1F) << 8) | p[2]) != 0x1011) continue;
            const int afc = (p[3] >> 4) & 3;
            UInt32 at = 4;
            int adaptation = -1;
            if (afc & 2) {
                // The length byte does not count itself, hence the 1: a length of 0 is a one-byte
                // field, and 183 fills the packet and leaves no payload.
                adaptation = p[4] + 1;
                at += p[4] + 1;
            }
            if (p[1] & 0x40) {
                // Nine fixed bytes plus the count in the ninth: 9 + 5 = 14 with the PTS alone, 9 +
                // 10 = 19 with both stamps. The header has to end within this packet, as its rest
                // is not looked for in the next one.
                const UInt32 header = 9 + p[at + 8];
                out.push_back(VideoPes{i, adaptation, header, UInt32{p[at + 4]} << 8 | p[at + 5], {}});
                at += header;
            }
            // Video payload ahead of the first unit start belongs to no PES packet and is dropped.
            if (!out.empty()) out.back().bytes.insert(out.back().bytes.end(), p + at, p + 188);
        }
        return out;
    }

    sys::AttachThread m_attached;
    std::string dir;
    std::vector<std::vector<UInt8>> video;
};

// The sizes come from 188 - 4 - 19 = 165 and 188 - 4 - 14 = 170, the payload room left by the
// transport header and the two PES header forms.
TEST_F(HdAvcMux, ShortPicturesFillOnePacketExactlyOrTakeAOneByteAdaptationField) {
    // 165 bytes with PTS and DTS and 170 with PTS alone fill their packet; a byte less
    // leaves a one-byte adaptation field; a longer picture's first packet carries 165/170.
    avchdmux::Input in =
        Make({{5000, true, 3003}, {165, false, 3003}, {164, false, 3003}, {170, false, 0}, {169, false, 0},
              {4000, false, 0}},
             10);
    Collect out;
    avchdmux::Feeder feeder;
    avchdmux::Sink sink(&out);
    // Declared after the feeder and the sink, so it is destroyed first, while both ends it was
    // built on still exist.
    avchdmux::MuxGraph graph;
    std::string error;
    ASSERT_TRUE(feeder.Open(in, &error)) << error;
    ASSERT_EQ(graph.Build(&feeder, &sink), 0u);
    ASSERT_EQ(graph.Run(avchdmux::mux_param(in, false, 0, false), 60000), 0u);
    ASSERT_FALSE(sink.Failed());
    // The pictures and audio frames come to 9,668 + 7,680 = 17,348 bytes, far below one block of
    // 512 packets (98,304 bytes), so the multiplexer has to fill up the rest.
    ASSERT_EQ(out.bytes.size() % (512 * 192), 0u);
    std::vector<VideoPes> pes = Pes(out.bytes);
    ASSERT_EQ(pes.size(), 6u);
    const struct {
        int adaptation;
        UInt32 header;
    } want[6] = {{-1, 19}, {-1, 19}, {1, 19}, {-1, 14}, {1, 14}, {-1, 14}};
    for (size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pes[k].adaptation, want[k].adaptation);
        EXPECT_EQ(pes[k].headerBytes, want[k].header);
        // The length field counts from behind itself, leaving out the start code, stream id and
        // its own two bytes: 165 + 19 - 6 = 178 for the second picture.
        EXPECT_EQ(pes[k].pesLength, video[k].size() + want[k].header - 6);
        // Cuts off only what follows the picture; a payload that is too short stays short and
        // fails the comparison.
        pes[k].bytes.resize(std::min(pes[k].bytes.size(), video[k].size()));
        EXPECT_EQ(pes[k].bytes, video[k]);
    }
    // A one-byte adaptation field is its length byte alone (0).
    EXPECT_EQ(out.bytes[pes[2].packet * 192 + 8], 0x00);
    ASSERT_EQ(out.eps.size(), 1u);
    // The record counts in 45 kHz units, half the 90 kHz PTS, and the division drops the odd tick:
    // 93003 becomes 46501.
    EXPECT_EQ(out.eps[0].intraPtm, (90000 + 3003) / 2);
    ASSERT_FALSE(out.ruvs.empty());
    EXPECT_EQ(out.ruvs.back().lastRuv, 1);
    EXPECT_EQ(out.ruvs.front().firstRuv, 1);
}

TEST_F(HdAvcMux, AFieldPairSharesOnePesPacket) {
    // Two pairs: the first's fields make one PES packet of 3000 + 2000 bytes; the second's
    // 40000 + 30000 bytes are over 65,535, so its length is 0.
    avchdmux::Input in = Make({{3000, true, 0}, {2000, false, 0}, {40000, false, 0}, {30000, false, 0}}, 10);
    Collect out;
    avchdmux::Feeder feeder;
    avchdmux::Sink sink(&out);
    avchdmux::MuxGraph graph;
    std::string error;
    ASSERT_TRUE(feeder.Open(in, &error)) << error;
    // Bit 0 marks the first field of a pair. Make has no way to say so, so the records are changed
    // once Open has succeeded and before the graph runs.
    feeder.VideoRecords()[0].flags3 = 1;
    feeder.VideoRecords()[2].flags3 = 1;
    ASSERT_EQ(graph.Build(&feeder, &sink), 0u);
    ASSERT_EQ(graph.Run(avchdmux::mux_param(in, false, 0, false), 60000), 0u);
    std::vector<VideoPes> pes = Pes(out.bytes);
    ASSERT_EQ(pes.size(), 2u);
    EXPECT_EQ(pes[0].pesLength, 3000u + 2000u + 14u - 6u);
    EXPECT_EQ(pes[1].pesLength, 0u);
    std::vector<UInt8> pair(video[0]);
    pair.insert(pair.end(), video[1].begin(), video[1].end());
    pes[0].bytes.resize(pair.size());
    EXPECT_EQ(pes[0].bytes, pair);
    pair = video[2];
    pair.insert(pair.end(), video[3].begin(), video[3].end());
    pes[1].bytes.resize(pair.size());
    EXPECT_EQ(pes[1].bytes, pair);
    // The intra pair's reference ends with its second field.
    ASSERT_EQ(out.eps.size(), 1u);
    // 5000 / 184 is 27 in whole numbers, and 5000 payload bytes need at least 28 packets. The
    // first field alone would need about 17.
    EXPECT_GT(out.eps[0].firstRefEndAddressOffset, (3000u + 2000u) / 184);
}

TEST_F(HdAvcMux, TheParameterBelongsToOneRecordingAndARefusedOneIsNotStored) {
    avchdmux::Input in = Make({{3000, true, 0}, {2000, false, 0}}, 4);
    Collect out;
    avchdmux::Feeder feeder;
    avchdmux::Sink sink(&out);
    avchdmux::MuxGraph graph;
    std::string error;
    ASSERT_TRUE(feeder.Open(in, &error)) << error;
    ASSERT_EQ(graph.Build(&feeder, &sink), 0u);
    EXPECT_EQ(graph.mp_mux->SetParam(nullptr), 0x62000001u);
    MultiplexMuxParam p = avchdmux::mux_param(in, false, 0x2000000, false);
    p.divideAlignmentSize = 0;
    EXPECT_EQ(graph.mp_mux->SetParam(&p), 0x62000001u);
    // Still 0, since neither of the two calls so far was accepted.
    EXPECT_EQ(graph.mp_mux->GetMuxParam().divideSize, 0u);
    graph.Start();  // nothing was stored: no parameter
    EXPECT_EQ(graph.Wait(10000), 0x6200002bu);
    // The failed start leaves the graph usable: the same one records normally once it has a
    // parameter.
    ASSERT_EQ(graph.Run(avchdmux::mux_param(in, false, 0, false), 60000), 0u);
    EXPECT_EQ(out.ruvs.back().lastRuv, 1);
    graph.Start();  // a second run needs its own parameter
    EXPECT_EQ(graph.Wait(10000), 0x6200002bu);
}

TEST_F(HdAvcMux, AnInputThatStaysShortFailsAfter600ChecksAndItsParameterStays) {
    avchdmux::Input in = Make({{3000, true, 0}}, 4);
    Collect out;
    avchdmux::Feeder feeder;
    avchdmux::Sink sink(&out);
    avchdmux::MuxGraph graph;
    std::string error;
    ASSERT_TRUE(feeder.Open(in, &error)) << error;
    // Set before the start, so the multiplexer never finds enough input and keeps checking.
    feeder.Hold(true);
    ASSERT_EQ(graph.Build(&feeder, &sink), 0u);
    MultiplexMuxParam p = avchdmux::mux_param(in, false, 0, false);
    ASSERT_EQ(graph.mp_mux->SetParam(&p), 0u);
    graph.Start();
    MprUtil_SleepMs(1000);
    EXPECT_EQ(graph.mp_mux->GetState(), BaseMultiplexFilter::ST_RUN);
    MultiplexMuxParam other = p;
    // Differs from the running parameter's 0, so the check below would notice if the refused one
    // had replaced it.
    other.tvSystem = 1;
    EXPECT_EQ(graph.mp_mux->SetParam(&other), 0x62000002u);
    EXPECT_EQ(graph.mp_mux->GetMuxParam().tvSystem, 0u);
    // Twice the time other runs get: 600 checks fit as long as each takes no more than 200 ms.
    EXPECT_EQ(graph.Wait(120000), 0x62000028u);
    EXPECT_GT(graph.mp_mux->GetNotReadyCount(), 599u);
    EXPECT_TRUE(out.bytes.empty());
}

TEST_F(HdAvcMux, ABadPictureRecordFailsItsStepAndNothingIsCommitted) {
    // A picture over 3,750,000 bytes, one of 0 bytes, an information type the encoder
    // does not give.
    const struct {
        // The bytes really written to the stream; recordSize is what the encoder's record claims,
        // so the second case has 3000 bytes announced as 0.
        UInt32 size;
        UInt32 recordSize;
        UInt8 infoType;
        UInt32 result;
    } cases[] = {{3750001, 3750001, 0, 0x62000024}, {3000, 0, 0, 0x62000024}, {3000, 3000, 5, 0x62000022}};
    for (const auto& c : cases) {
        // The trace prints in decimal, and the first two cases share 1644167204 (0x62000024).
        SCOPED_TRACE(c.result);
        video.clear();
        // Everything from here on is built anew for each case, so a failed run cannot affect the
        // next.
        avchdmux::Input in = Make({{c.size, true, 0}}, 4);
        Collect out;
        avchdmux::Feeder feeder;
        avchdmux::Sink sink(&out);
        avchdmux::MuxGraph graph;
        std::string error;
        ASSERT_TRUE(feeder.Open(in, &error)) << error;
        feeder.VideoRecords()[0].size = c.recordSize;
        feeder.VideoRecords()[0].infoType = c.infoType;
        ASSERT_EQ(graph.Build(&feeder, &sink), 0u);
        EXPECT_EQ(graph.Run(avchdmux::mux_param(in, false, 0, false), 60000), c.result);
        EXPECT_TRUE(out.bytes.empty());
        EXPECT_TRUE(out.ruvs.empty());
    }
}

}  // namespace avchd_mux_graph_test
