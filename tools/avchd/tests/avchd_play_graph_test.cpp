// The AVCHD demultiplexer in-process, between the tool's reader and decoder sides: the
// multiplexer's own stream back picture by picture and frame by frame (whole and I pictures
// only), the audio gathering of each coding, and the stretches that end a run with their
// codes and records (built packet by packet).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "mpr/filter/demux/hdavc/hdavc_demultiplex_mcmd.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"
#include "tools/avchd/avchd_mux_graph.h"
#include "tools/avchd/avchd_play_graph.h"
#include "tools/avchd/tests/ts_builder.h"

namespace avchd_play_graph_test {

using Bytes = std::vector<UInt8>;

// The records, and each normal record's bytes cut from the committed stream in order (a
// stream whose bytes all have records).
struct Collect : avchdplay::Listener {
    void OnVideoBytes(const UInt8* b, UInt32 n) override { videoStream.insert(videoStream.end(), b, b + n); }
    void OnAudioBytes(const UInt8* b, UInt32 n) override { audioStream.insert(audioStream.end(), b, b + n); }
    void OnVideo(const DecodeVideoInfo& info) override {
        video.push_back(info);
        videoBytes.push_back(Cut(videoStream, &videoCut, info.infoType == 0 ? info.auDataLength : 0));
    }
    void OnAudio(const DecodeAudioInfo& info) override {
        audio.push_back(info);
        audioBytes.push_back(Cut(audioStream, &audioCut, info.infoType == 0 ? info.auDataLength : 0));
    }
    void OnPi(const PiDemuxData& d) override { pis.push_back(d); }
    static Bytes Cut(const Bytes& stream, size_t* at, UInt32 n) {
        const size_t from = std::min(*at, stream.size());
        const size_t to = std::min(from + n, stream.size());
        *at = from + n;
        return Bytes(stream.begin() + static_cast<long>(from), stream.begin() + static_cast<long>(to));
    }
    size_t Count(const std::vector<DecodeVideoInfo>& v, UInt8 type) const {
        size_t n = 0;
        for (const auto& r : v) n += r.infoType == type;
        return n;
    }
    size_t AudioCount(UInt8 type) const {
        size_t n = 0;
        for (const auto& r : audio) n += r.infoType == type;
        return n;
    }
    Bytes videoStream, audioStream;
    size_t videoCut = 0, audioCut = 0;
    std::vector<DecodeVideoInfo> video;
    std::vector<Bytes> videoBytes;
    std::vector<DecodeAudioInfo> audio;
    std::vector<Bytes> audioBytes;
    std::vector<PiDemuxData> pis;
};

struct MuxCollect : avchdmux::Listener {
    void OnEp(const pub_MuxDmx::RecEpInfo&) override {}
    void OnRuv(const RuvTable::RuvInfo&) override {}
    bool OnStream(const UInt8* b, UInt32 n) override {
        bytes.insert(bytes.end(), b, b + n);
        return true;
    }
    Bytes bytes;
};

using avchd_ts::TsBuilder;

Bytes pattern(size_t n, UInt32 seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<UInt8>(seed * 31 + i * 7);
    return b;
}

// An AC-3 frame of 768 bytes (48 kHz, frame-size code 20) unless another code is given.
Bytes ac3_frame(UInt32 seed, UInt8 code = 0x14) {
    Bytes b = pattern(HdAvcDemultiplexFilter::Ac3FrameBytes(code) != 0 ? HdAvcDemultiplexFilter::Ac3FrameBytes(code) : 600, seed);
    b[0] = 0x0B;
    b[1] = 0x77;
    b[4] = code;
    return b;
}

HdAvcDmxInfo model(UInt32 audioType = AUDIO_CODEC_DOLBY_AC3, UInt32 videoType = VIDEO_CODEC_AVC) {
    HdAvcDmxInfo info{};
    info.VideoPid = 0x1011;
    info.m_typeOfVideo = videoType;
    info.AudioPid = 0x1100;
    info.m_typeOfAudio = audioType;
    info.b_audioEnable = true;
    info.videoFrameDuration = 3003;
    return info;
}

class HdAvcDmx : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("hdavcdmx");
        HdAvcDemultiplexMcmd::m_processUnit = 0;
    }

    // Demultiplexes the steps; the end event's code.
    UInt32 Play(const Bytes& stream, std::vector<avchdplay::Step> steps, bool audio = true,
                void (*tweak)(avchdplay::Feeder*, avchdplay::PlayGraph*) = nullptr, UInt32 esLimit = 0) {
        avchdplay::MemorySource source(stream);
        avchdplay::Feeder feeder(&source, std::move(steps));
        avchdplay::DecoderSink sink(&out);
        sink.SetEsLimit(esLimit);
        avchdplay::PlayGraph graph;
        EXPECT_EQ(graph.Build(&feeder, &sink, audio), 0u);
        if (tweak != nullptr) tweak(&feeder, &graph);
        const UInt32 rc = graph.Run(120000);
        endEvent = graph.EndEvent();
        EXPECT_FALSE(sink.Failed());
        return rc;
    }
    static avchdplay::Step Unit(UInt32 from, UInt32 to, const HdAvcDmxInfo& m = model()) {
        avchdplay::Step s{m, UInt64{from} * 192};
        s.info.size = (to - from) * 192;
        return s;
    }
    static avchdplay::Step Term() {
        avchdplay::Step s{HdAvcDmxInfo(), 0};
        s.info.InfoType = HdAvcDmxInfo::TERMINATE;
        s.info.b_audioEnable = true;
        return s;
    }

    sys::AttachThread m_attached;
    Collect out;
    UInt32 endEvent = 0;
};

// ---- the multiplexer's stream back ----

class HdAvcDmxRoundTrip : public HdAvcDmx {
protected:
    void SetUp() override {
        HdAvcDmx::SetUp();
        dir = testkit::root() + "/streams";
        ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    }
    void TearDown() override {
        for (const char* f : {"/v.es", "/v.es.frames", "/a.ac3", "/a.ac3.frames"}) std::remove((dir + f).c_str());
        ::rmdir(dir.c_str());
    }

    // 45 pictures (an intra picture every 15, each picture 3003 ticks after the last and
    // presented 3003 after its decoding) and 50 AC-3 frames multiplexed by the multiplexer.
    void Multiplex() {
        std::ofstream v(dir + "/v.es", std::ios::binary), vf(dir + "/v.es.frames");
        avchdmux::Input in;
        for (UInt32 k = 0; k < 45; ++k) {
            Bytes b = pattern(k % 15 == 0 ? 30000 + k * 11 : 1000 + k * 397, k);
            b[0] = 0;
            b[1] = 0;
            b[2] = 1;
            b[3] = 9;
            v.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
            pictures.push_back(b);
            const UInt64 dts = 90000 + 3003 * UInt64{k};
            vf << dts + 3003 << "," << dts << "," << b.size() << "," << (k % 15 == 0 ? "K_" : "__") << "\n";
        }
        std::ofstream a(dir + "/a.ac3", std::ios::binary), af(dir + "/a.ac3.frames");
        for (UInt32 k = 0; k < 50; ++k) {
            Bytes b = ac3_frame(k);
            a.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
            af << 90000 + 2880 * UInt64{k} << "," << 90000 + 2880 * UInt64{k} << "," << b.size() << ",K_\n";
        }
        v.close();
        vf.close();
        a.close();
        af.close();
        std::string error;
        ASSERT_TRUE(avchdmux::open_input(dir + "/v.es", dir + "/a.ac3", &in, &error)) << error;
        MuxCollect collect;
        avchdmux::Feeder feeder;
        avchdmux::Sink sink(&collect);
        avchdmux::MuxGraph graph;
        ASSERT_TRUE(feeder.Open(in, &error)) << error;
        ASSERT_EQ(graph.Build(&feeder, &sink), 0u);
        ASSERT_EQ(graph.Run(avchdmux::mux_param(in, false, 0, false), 60000), 0u);
        stream = collect.bytes;
        // The entry points: the packets that start the intra pictures' PES packets; and the
        // audio PES packets with their times.
        UInt32 videoPes = 0;
        for (UInt32 i = 0; i * 192 + 192 <= stream.size(); ++i) {
            const UInt8* p = stream.data() + i * 192 + 4;
            const UInt32 pid = ((p[1] & 0x1F) << 8) | p[2];
            UInt32 at = 4;
            if (p[3] & 0x20) at += p[4] + 1u;
            const bool start = (p[1] & 0x40) != 0;
            if (pid == 0x1011 && start && videoPes++ % 15 == 0) spns.push_back(spns.empty() ? 0 : i);
            if (pid != 0x1100) continue;
            if (start) {
                const UInt8* h = p + at;
                const UInt64 pts = (UInt64{static_cast<UInt8>(h[9] & 0x0E)} << 29) | (UInt64{h[10]} << 22) |
                                   (UInt64{static_cast<UInt8>(h[11] & 0xFE)} << 14) | (UInt64{h[12]} << 7) |
                                   (h[13] >> 1);
                audioPes.push_back({pts, {}});
                at += 9u + h[8];
            }
            if (!audioPes.empty()) audioPes.back().second.insert(audioPes.back().second.end(), p + at, p + 188);
        }
        ASSERT_EQ(spns.size(), 3u);
    }

    void Check(UInt32 limit);

    std::string dir;
    std::vector<Bytes> pictures;
    Bytes stream;
    std::vector<UInt32> spns;
    std::vector<std::pair<UInt64, Bytes>> audioPes;
};

// Whole rings, and rings that take 4 KiB at a time (stretches then wait for each other:
// up to four are pending between their parse and their last record).
TEST_F(HdAvcDmxRoundTrip, EveryPictureAndEveryFrameFromTheFirstPictureOnComesBackWithItsRecord) {
    ASSERT_NO_FATAL_FAILURE(Multiplex());
    for (UInt32 limit : {0u, 4096u}) {
        SCOPED_TRACE(limit);
        out = Collect();
        Check(limit);
    }
}

void HdAvcDmxRoundTrip::Check(UInt32 limit) {
    HdAvcDmxInfo m = model();
    m.videoFrameDuration = 3003;
    ASSERT_EQ(Play(stream, avchdplay::steps_of(spns, stream.size(), m), true, nullptr, limit), 0u);
    EXPECT_EQ(endEvent, BaseDemultiplexFilter::EVT_DMX_COMPLETE);
    // Video: one record per picture, a border after each of the three stretches.
    std::vector<Bytes> got;
    UInt32 borders = 0;
    for (size_t i = 0; i < out.video.size(); ++i) {
        const DecodeVideoInfo& r = out.video[i];
        if (r.infoType == 3) {
            ++borders;
            continue;
        }
        ASSERT_EQ(r.infoType, 0);
        const size_t k = got.size();
        SCOPED_TRACE(k);
        EXPECT_EQ(r.entry & 1, k % 15 == 0 ? 1 : 0);
        EXPECT_EQ(r.auNum, 1);
        EXPECT_EQ(r.flags >> 2, 3);  // PTS and DTS
        EXPECT_EQ(r.dts31_0, 90000 + 3003 * k);
        EXPECT_EQ(r.pts31_0, 93003 + 3003 * k);
        got.push_back(out.videoBytes[i]);
    }
    EXPECT_EQ(borders, 3u);
    EXPECT_EQ(out.video.back().infoType, 3);
    ASSERT_EQ(got.size(), pictures.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], pictures[k]) << k;
    // Audio: one record per PES packet from the first picture's time on, then borders.
    std::vector<std::pair<UInt64, Bytes>> want;
    for (const auto& p : audioPes) {
        if (p.first >= 93003) want.push_back(p);
    }
    ASSERT_FALSE(want.empty());
    ASSERT_LT(want.size(), audioPes.size());
    std::vector<size_t> normal;
    for (size_t i = 0; i < out.audio.size(); ++i) {
        if (out.audio[i].infoType == 0) normal.push_back(i);
    }
    ASSERT_EQ(normal.size(), want.size());
    for (size_t j = 0; j < want.size(); ++j) {
        SCOPED_TRACE(j);
        const DecodeAudioInfo& r = out.audio[normal[j]];
        EXPECT_EQ(r.auNum, 1);
        EXPECT_EQ(r.pts31_0, want[j].first);
        EXPECT_EQ(out.audioBytes[normal[j]], want[j].second);
    }
    EXPECT_EQ(out.AudioCount(3), 3u);
    // One time range per stretch: its first, smallest and largest picture times.
    ASSERT_EQ(out.pis.size(), 3u);
    for (UInt32 u = 0; u < 3; ++u) {
        EXPECT_EQ(out.pis[u].firstDecodeVpts31_0, 93003 + 3003 * 15 * u);
        EXPECT_EQ(out.pis[u].firstPresentVpts31_0, 93003 + 3003 * 15 * u);
        EXPECT_EQ(out.pis[u].lastPresentVpts31_0, 93003 + 3003 * (15 * u + 14));
        EXPECT_EQ(out.pis[u].bit32, 0u);
        EXPECT_EQ(out.pis[u].error, 0u);
    }
}

TEST_F(HdAvcDmxRoundTrip, OnlyTheIntraPictureOfEachStretchWithoutAudio) {
    ASSERT_NO_FATAL_FAILURE(Multiplex());
    HdAvcDmxInfo m = model();
    m.b_onlyI = true;
    m.b_audioEnable = false;
    ASSERT_EQ(Play(stream, avchdplay::steps_of(spns, stream.size(), m)), 0u);
    ASSERT_EQ(out.video.size(), 6u);
    for (UInt32 u = 0; u < 3; ++u) {
        EXPECT_EQ(out.video[2 * u].infoType, 0);
        EXPECT_EQ(out.video[2 * u].entry, 1);
        EXPECT_EQ(out.videoBytes[2 * u], pictures[15 * u]);
        EXPECT_EQ(out.video[2 * u + 1].infoType, 3);
    }
    EXPECT_TRUE(out.audio.empty());
}

// ---- audio gathering ----

// Six LPCM PES packets make one record, an AC-3 PES packet one; AAC makes none, but its
// stretches' borders come all the same.
TEST_F(HdAvcDmx, LpcmGathersSixPesPacketsARecordAc3OneAndAacNone) {
    struct Case {
        UInt32 type;
        size_t records;
        UInt8 auNum;
    } cases[] = {{AUDIO_CODEC_LPCM, 2, 6}, {AUDIO_CODEC_DOLBY_AC3, 12, 1}, {AUDIO_CODEC_AAC_48KHZ, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        out = Collect();
        TsBuilder ts;
        ts.Pes(0x1011, 0xE0, 93003, 90000, pattern(1000, 1));
        for (UInt32 k = 0; k < 13; ++k) {
            Bytes frame;
            if (c.type == AUDIO_CODEC_LPCM) {
                frame = pattern(964, k);
                frame[0] = 0x03;  // 960 bytes of samples after the 4-byte header
                frame[1] = 0xC0;
            } else {
                frame = ac3_frame(k);
            }
            ts.Pes(0x1100, 0xBD, 93003 + 450 * UInt64{k}, std::nullopt, frame);
        }
        ts.Pes(0x1011, 0xE0, 96006, 93003, pattern(500, 2));
        HdAvcDmxInfo m = model(c.type);
        ASSERT_EQ(Play(ts.bytes, {Unit(0, ts.Spn(), m), Term()}), 0u);
        EXPECT_EQ(out.AudioCount(0), c.records);
        for (const auto& r : out.audio) {
            if (r.infoType == 0) { EXPECT_EQ(r.auNum, c.auNum); }
        }
        EXPECT_EQ(out.AudioCount(3), c.type == AUDIO_CODEC_AAC_48KHZ ? 1u : 0u);  // a group is still open
    }
}

// The stream's last stretch keeps only whole AC-3 frames; a frame-size code past the table
// or of the reserved rate gives no frame size and no record, and nothing breaks.
TEST_F(HdAvcDmx, TheLastStretchKeepsWholeFramesAndAnUnknownFrameSizeKeepsNone) {
    struct Case {
        UInt8 code;
        size_t extra;  // bytes after the frame in the last PES packet
        size_t records;
        UInt32 lastBytes;
    } cases[] = {{0x14, 100, 3, 768}, {0x28, 0, 2, 600}, {0x3F, 0, 2, 600}, {0xD4, 0, 2, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        out = Collect();
        TsBuilder ts;
        ts.Pes(0x1011, 0xE0, 93003, 90000, pattern(1000, 1));
        for (UInt32 k = 0; k < 3; ++k) {
            Bytes frame = ac3_frame(k, k == 2 ? c.code : 0x14);
            if (k == 2) frame.insert(frame.end(), c.extra, 0x55);
            ts.Pes(0x1100, 0xBD, 93003 + 2880 * UInt64{k}, std::nullopt, frame);
        }
        HdAvcDmxInfo m = model();
        m.b_demuxEnd = true;
        ASSERT_EQ(Play(ts.bytes, {Unit(0, ts.Spn(), m), Term()}), 0u);
        ASSERT_EQ(out.AudioCount(0), c.records);
        if (c.records == 3) { EXPECT_EQ(out.audio[2].auDataLength, c.lastBytes); }
        EXPECT_EQ(out.audio[0].auDataLength, 768u);
    }
    // The frame sizes of the table, and codes that have none.
    EXPECT_EQ(HdAvcDemultiplexFilter::Ac3FrameBytes(0x14), 768u);
    EXPECT_EQ(HdAvcDemultiplexFilter::Ac3FrameBytes(0x40 | 37), 2788u);
    EXPECT_EQ(HdAvcDemultiplexFilter::Ac3FrameBytes(0x80 | 37), 3840u);
    EXPECT_EQ(HdAvcDemultiplexFilter::Ac3FrameBytes(38), 0u);
    EXPECT_EQ(HdAvcDemultiplexFilter::Ac3FrameBytes(0xC0), 0u);
    UInt32 ticks = 1;
    EXPECT_EQ(HdAvcDemultiplexFilter::Ac3Duration(2000, 0, &ticks), 0x5E00001Fu);
    EXPECT_EQ(ticks, 0u);
    EXPECT_EQ(HdAvcDemultiplexFilter::Ac3Duration(2000, 768, &ticks), 0u);
    EXPECT_EQ(ticks, 2u * 2880);
}

// ---- stretches that end a run ----

// A stretch that begins inside a PES packet hands its bytes on without a record.
TEST_F(HdAvcDmx, AStretchStartingInsideAPesPacketTransfersItWithoutRecord) {
    TsBuilder ts;
    ts.Pes(0x1011, 0xE0, 93003, 90000, pattern(1000, 1));  // 6 packets
    ts.Pes(0x1011, 0xE0, 96006, 93003, pattern(300, 2));
    ASSERT_EQ(Play(ts.bytes, {Unit(3, ts.Spn()), Term()}), 0u);
    ASSERT_EQ(out.video.size(), 2u);
    EXPECT_EQ(out.video[0].auDataLength, 300u);
    EXPECT_EQ(out.video[0].entry, 1);
    EXPECT_EQ(out.video[1].infoType, 3);
    // Packets 3-5: the last three of the first PES packet's (1000 + 19 - 3 * 184 bytes).
    const Bytes first = pattern(1000, 1);
    Bytes want(first.end() - (1000 + 19 - 3 * 184), first.end());
    const Bytes second = pattern(300, 2);
    want.insert(want.end(), second.begin(), second.end());
    EXPECT_EQ(out.videoStream, want);
}

// A frame duration of 1501 counts as 1502: the next stretch's audio starts 1502 ticks
// before its first picture (where the first stretch's pictures end), so a frame exactly
// there is kept (at 1501 it would be cut).
TEST_F(HdAvcDmx, AFrameDurationOf1501CountsAs1502) {
    TsBuilder ts;
    ts.Pes(0x1011, 0xE0, 93003, 90000, pattern(300, 1));
    const UInt32 second = ts.Spn();
    ts.Pes(0x1011, 0xE0, 100000, 98000, pattern(300, 2));
    ts.Pes(0x1100, 0xBD, 100000 - 1502, std::nullopt, ac3_frame(1));
    ts.Pes(0x1100, 0xBD, 100000 - 1502 + 2880, std::nullopt, ac3_frame(2));
    HdAvcDmxInfo m = model();
    m.videoFrameDuration = 1501;
    ASSERT_EQ(Play(ts.bytes, {Unit(0, second, m), Unit(second, ts.Spn(), m), Term()}), 0u);
    ASSERT_EQ(out.AudioCount(0), 1u);
    for (const auto& r : out.audio) {
        if (r.infoType == 0) { EXPECT_EQ(r.pts31_0, 100000u - 1502); }
    }
}

struct Failing {
    const char* what;
    UInt32 code;
    size_t delivered;  // video records of the stretches before the failing one
};

TEST_F(HdAvcDmx, AFailingStretchEndsTheRunWithItsCodeAfterThoseBeforeIt) {
    const Failing cases[] = {
        {"size 0 alone", 0x5E000024, 0},
        {"size 0 behind a stretch", 0x5E000023, 1},
        {"sync byte after video", 0x5E000010, 0},
        {"sync byte at the start", 0x5E000024, 0},
        {"adaptation field 184", 0x5E000011, 0},
        {"PES header past its packet", 0x5E000011, 0},
        {"short cache area", 0x5E000023, 0},
        {"second of two pending", 0x5E000023, 1},
    };
    for (const Failing& c : cases) {
        SCOPED_TRACE(c.what);
        out = Collect();
        const std::string what = c.what;
        TsBuilder ts;
        ts.Pes(0x1011, 0xE0, 93003, 90000, pattern(400, 1));  // packets 0-2
        const UInt32 first = ts.Spn();
        std::vector<avchdplay::Step> steps;
        void (*tweak)(avchdplay::Feeder*, avchdplay::PlayGraph*) = nullptr;
        if (what == "size 0 alone") {
            steps = {Unit(0, 0), Term()};
        } else if (what == "size 0 behind a stretch") {
            steps = {Unit(0, first), Unit(first, first), Term()};
        } else if (what == "sync byte after video" || what == "sync byte at the start") {
            ts.Pes(0x1011, 0xE0, 96006, 93003, pattern(100, 2));
            ts.bytes[(what == "sync byte at the start" ? 0 : 1) * 192 + 4] = 0x46;
            steps = {Unit(0, ts.Spn()), Term()};
        } else if (what == "adaptation field 184") {
            ts.Packet(0x1011, false, pattern(10, 3), 184);
            steps = {Unit(0, ts.Spn()), Term()};
        } else if (what == "PES header past its packet") {
            Bytes h = TsBuilder::PesHeader(0xE0, 96006, 93003, 100);
            h[8] = 200;
            ts.Packet(0x1011, true, h);
            steps = {Unit(0, ts.Spn()), Term()};
        } else if (what == "short cache area") {
            steps = {Unit(0, first), Term()};
            tweak = [](avchdplay::Feeder* f, avchdplay::PlayGraph*) { f->ShortFirstArea(100); };
        } else {
            ts.Packet(0x1011, false, pattern(184, 4), -1);
            ts.bytes[ts.bytes.size() - 188] = 0x00;  // the second stretch's only packet
            steps = {Unit(0, first), Unit(first, ts.Spn()), Term()};
        }
        // The rings take 200 bytes at a time: a stretch is still pending when the next is parsed.
        EXPECT_EQ(Play(ts.bytes, steps, true, tweak, 200), c.code);
        EXPECT_EQ(endEvent, BaseDemultiplexFilter::EVT_DMX_STOP_ERROR);
        EXPECT_EQ(out.Count(out.video, 0), c.delivered);
        // The error records: a video error and border, audio borders with an error, and a
        // time range without video whose status is the run's error.
        ASSERT_GE(out.video.size(), 2u);
        EXPECT_EQ(out.video[out.video.size() - 2].infoType, 4);
        EXPECT_EQ(out.video.back().infoType, 3);
        ASSERT_FALSE(out.audio.empty());
        EXPECT_EQ(out.audio.back().infoType, 3);
        EXPECT_EQ(out.AudioCount(4), 1u);
        ASSERT_FALSE(out.pis.empty());
        EXPECT_EQ(out.pis.back().error, 0x5E000023u);
        EXPECT_EQ(out.pis.back().firstPresentVpts31_0, 0xFFFFFFFFu);
        EXPECT_EQ(out.pis.back().lastPresentVpts31_0, 0u);
        EXPECT_EQ(out.pis.back().bit32, 5u);
    }
}

// The console's "err" spoils the next stretch's first packet: no video before the bad
// byte, so the run ends with 0x5E000024; an error record from the reader is a stretch
// without video that the run goes past.
TEST_F(HdAvcDmx, TheConsolesErrorAndAReadersErrorRecord) {
    TsBuilder ts;
    ts.Pes(0x1011, 0xE0, 93003, 90000, pattern(400, 1));
    avchdplay::Step error{HdAvcDmxInfo(), 0};
    error.info.InfoType = HdAvcDmxInfo::ERROR;
    error.info.b_audioEnable = true;
    ASSERT_EQ(Play(ts.bytes, {error, Unit(0, ts.Spn()), Term()}), 0u);
    ASSERT_EQ(out.pis.size(), 2u);
    EXPECT_EQ(out.pis[0].firstPresentVpts31_0, 0xFFFFFFFFu);
    EXPECT_EQ(out.pis[0].error, 0u);
    EXPECT_EQ(out.pis[1].firstPresentVpts31_0, 93003u);
    ASSERT_EQ(out.video.size(), 3u);  // the error stretch's border, the picture, its border
    EXPECT_EQ(out.video[0].infoType, 3);
    EXPECT_EQ(out.video[1].auDataLength, 400u);
    ASSERT_EQ(out.audio.size(), 2u);  // the error stretch's border, the picture's stretch's
    EXPECT_EQ(out.audio[0].infoType, 3);
    EXPECT_EQ(out.audio[1].infoType, 3);

    out = Collect();
    const UInt32 rc = Play(ts.bytes, {Unit(0, ts.Spn()), Term()}, true,
                           [](avchdplay::Feeder*, avchdplay::PlayGraph* g) { g->mp_dmx->ArmErrorInjection(); });
    EXPECT_EQ(rc, 0x5E000024u);
}

// With information printing on, every check shows what each list offers and what the step
// needs there, under its title and closed by a rule.
TEST_F(HdAvcDmx, TheChecksPrintWhatTheListsOfferAndWhatTheStepNeeds) {
    TsBuilder ts;
    ts.Pes(0x1011, 0xE0, 93003, 90000, pattern(400, 1));
    ts.Pes(0x1100, 0xBD, 93003, std::nullopt, ac3_frame(1));
    const bool info = HdAvcDemultiplexMcmd::m_monFlagInfo;
    HdAvcDemultiplexMcmd::m_monFlagInfo = true;
    ::testing::internal::CaptureStdout();
    const UInt32 rc = Play(ts.bytes, {Unit(0, ts.Spn()), Term()});
    const std::string printed = ::testing::internal::GetCapturedStdout();
    HdAvcDemultiplexMcmd::m_monFlagInfo = info;
    ASSERT_EQ(rc, 0u);
    const std::string size = std::to_string(ts.Spn() * 192);
    for (const std::string& line :
         {std::string(" -- Check Buffer Size -----------------\r\nVideoInfoNum  :  "), std::string("AudioInfoNum  :  "),
          std::string("PiDemuxDataNum  :  "), std::string("dmxInfoNum  :  1 / 1\r\n"),
          "tsBufferSize  :  " + size + " / " + size + "\r\n", std::string("VideoEsSize  :  "),
          std::string("AudioEsSize  :  "), std::string("-- Check Info Size -------------------\r\nVideoInfoNum  :  "),
          std::string("\r\n--------------------------------------\r\n")})
        EXPECT_NE(printed.find(line), std::string::npos) << line;
}

// ---- the index demultiplexer ----

// One run of the index demultiplexer over one unit fed from memory: what reached the
// decoder's side, and the run's end code.
class HdAvcIndexDmx : public HdAvcDmx {
protected:
    UInt32 Index(const Bytes& stream, const avchdplay::Step& step, bool pi = true) {
        avchdplay::MemorySource source(stream);
        avchdplay::Feeder feeder(&source, {step});
        avchdplay::DecoderSink sink(&out);
        avchdplay::IndexGraph graph;
        EXPECT_EQ(graph.BuildFed(&feeder, &sink, pi), 0u);
        const UInt32 rc = graph.DemultiplexOne(60000);
        packets = graph.mp_dmx->GetTotalPacketCount();
        EXPECT_FALSE(sink.Failed());
        return rc;
    }
    UInt32 packets = 0;
};

// An AVC unit of two PES packets gives its first as the one picture (an entry point, one
// PES packet, PTS and DTS) and the end record; the second is passed over.
TEST_F(HdAvcIndexDmx, AnAvcUnitOfTwoPesPacketsGivesItsFirstAsOnePicture) {
    TsBuilder ts;
    ts.Pes(0x1100, 0xBD, 90000, std::nullopt, ac3_frame(1));
    ts.Pes(0x1011, 0xE0, 93003, 90000, pattern(1000, 1));
    ts.Pes(0x1011, 0xE0, 99009, 93003, pattern(400, 2));
    ASSERT_EQ(Index(ts.bytes, Unit(0, ts.Spn())), 0u);
    ASSERT_EQ(out.video.size(), 2u);
    EXPECT_EQ(out.video[0].infoType, 0);
    EXPECT_EQ(out.video[0].entry & 1, 1);
    EXPECT_EQ(out.video[0].auNum, 1);
    EXPECT_EQ(out.video[0].flags, 3 << 2);
    EXPECT_EQ(out.video[0].pts31_0, 93003u);
    EXPECT_EQ(out.video[0].dts31_0, 90000u);
    EXPECT_EQ(out.video[0].auDataLength, 1000u);
    EXPECT_EQ(out.video[1].infoType, 3);
    EXPECT_EQ(out.videoStream, pattern(1000, 1));
    EXPECT_TRUE(out.audioStream.empty());
    ASSERT_EQ(out.pis.size(), 1u);
    EXPECT_EQ(out.pis[0].firstPresentVpts31_0, 93003u);
    EXPECT_EQ(out.pis[0].lastPresentVpts31_0, 93003u);
    EXPECT_EQ(out.pis[0].firstDecodeVpts31_0, 93003u);
    EXPECT_EQ(out.pis[0].error, 0u);
}

// An MPEG-2 unit is one picture of all its PES packets: auNum counts them, the length is
// their payload; the times span the smallest and largest PTS.
TEST_F(HdAvcIndexDmx, AnMpeg2UnitIsOneEntryOfAllItsPesPackets) {
    TsBuilder ts;
    ts.Pes(0x1011, 0xE0, 99009, 90000, pattern(700, 1));
    ts.Pes(0x1011, 0xE0, 93003, std::nullopt, pattern(300, 2));
    ts.Pes(0x1011, 0xE0, 96006, std::nullopt, pattern(184, 3));
    ASSERT_EQ(Index(ts.bytes, Unit(0, ts.Spn(), model(AUDIO_CODEC_DOLBY_AC3, VIDEO_CODEC_MPEG_2))), 0u);
    ASSERT_EQ(out.video.size(), 2u);
    EXPECT_EQ(out.video[0].auNum, 3);
    EXPECT_EQ(out.video[0].auDataLength, 1184u);
    EXPECT_EQ(out.video[0].entry & 1, 1);
    Bytes want = pattern(700, 1);
    for (const Bytes& b : {pattern(300, 2), pattern(184, 3)}) want.insert(want.end(), b.begin(), b.end());
    EXPECT_EQ(out.videoStream, want);
    ASSERT_EQ(out.pis.size(), 1u);
    EXPECT_EQ(out.pis[0].firstPresentVpts31_0, 93003u);
    EXPECT_EQ(out.pis[0].lastPresentVpts31_0, 99009u);
    EXPECT_EQ(out.pis[0].firstDecodeVpts31_0, 99009u);
}

// A unit that starts inside a PES packet passes its rest over (no record would describe it),
// and a packet without payload whose adaptation field leaves bytes is passed over whole: the
// picture is the next PES packet, the packets after it met whole.
TEST_F(HdAvcIndexDmx, BytesBeforeTheFirstPesStartAndAPacketWithoutPayloadArePassedOver) {
    TsBuilder ts;
    ts.Pes(0x1011, 0xE0, 90000, std::nullopt, pattern(600, 1));  // 4 packets; the unit starts at the second
    const UInt32 from = 1;
    ts.Pes(0x1011, 0xE0, 93003, std::nullopt, pattern(200, 2));
    ts.Packet(0x1011, false, pattern(20, 3), 10);
    // Adaptation field only (control 2), its 10 bytes leaving 173 of the packet.
    ts.bytes[ts.bytes.size() - 192 + 7] = static_cast<UInt8>(0x20 | (ts.bytes[ts.bytes.size() - 192 + 7] & 0x0F));
    ts.Pes(0x1011, 0xE0, 96006, std::nullopt, pattern(300, 4));
    ASSERT_EQ(Index(ts.bytes, Unit(from, ts.Spn(), model(AUDIO_CODEC_DOLBY_AC3, VIDEO_CODEC_MPEG_2))), 0u);
    ASSERT_EQ(out.video.size(), 2u);
    EXPECT_EQ(out.video[0].auNum, 2);
    EXPECT_EQ(out.video[0].pts31_0, 93003u);
    Bytes want = pattern(200, 2);
    const Bytes last = pattern(300, 4);
    want.insert(want.end(), last.begin(), last.end());
    EXPECT_EQ(out.videoStream, want);
    EXPECT_EQ(out.video[0].auDataLength, want.size());
}

struct IndexFailing {
    const char* what;
    UInt32 code;
    UInt32 packets;  // examined before the run stopped
};

// A unit without its video PID and an adaptation field of 184 bytes end the run with their
// codes; the decoder gets the error record, the maker the error status.
TEST_F(HdAvcIndexDmx, AUnitWithoutItsVideoOrWithABadAdaptationFieldFails) {
    const IndexFailing cases[] = {
        {"no packet of the video PID", 0x5e000019, 4},
        {"adaptation_field_length 184", 0x5e00000d, 3},
    };
    for (const IndexFailing& c : cases) {
        SCOPED_TRACE(c.what);
        out = Collect();
        TsBuilder ts;
        const bool adaptation = std::string(c.what).find("adaptation") != std::string::npos;
        ts.Pes(adaptation ? 0x1011 : 0x1012, 0xE0, 93003, 90000, pattern(300, 1));
        if (adaptation) ts.Packet(0x1011, false, pattern(10, 2), 184);
        ts.Pes(adaptation ? 0x1011 : 0x1012, 0xE0, 96006, 93003, pattern(300, 3));
        EXPECT_EQ(Index(ts.bytes, Unit(0, ts.Spn())), c.code);
        EXPECT_EQ(packets, c.packets);
        ASSERT_FALSE(out.video.empty());
        EXPECT_EQ(out.video.back().infoType, 4);
        ASSERT_FALSE(out.pis.empty());
        EXPECT_EQ(out.pis.back().error, HdAvcIndexDemultiplexFilter::ER_PI_DEMUX_STATUS);
    }
}

// A unit the reader could not read (its record an error record) gives the end record alone
// and the times Run left, and is consumed.
TEST_F(HdAvcIndexDmx, AnErrorUnitGivesTheEndRecordAlone) {
    TsBuilder ts;
    ts.Pes(0x1011, 0xE0, 93003, 90000, pattern(300, 1));
    avchdplay::Step step = Unit(0, ts.Spn());
    step.info.InfoType = HdAvcDmxInfo::ERROR;
    ASSERT_EQ(Index(ts.bytes, step), 0u);
    ASSERT_EQ(out.video.size(), 1u);
    EXPECT_EQ(out.video[0].infoType, 3);
    ASSERT_EQ(out.pis.size(), 1u);
    EXPECT_EQ(out.pis[0].firstPresentVpts31_0, 0u);
    EXPECT_EQ(out.pis[0].lastPresentVpts31_0, 0u);
    EXPECT_TRUE(out.videoStream.empty());
}

}  // namespace avchd_play_graph_test
