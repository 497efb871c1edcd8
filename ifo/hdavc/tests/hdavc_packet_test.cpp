// Source packets: the padding rewrite that keeps only the system packets, the PES headers
// written before graphics segments and the time stamps read back from packets that start
// a PES packet, also packets of an ffmpeg stream against ffprobe.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_packet.h"

namespace hdavc_packet_test {

using Packet = std::vector<UInt8>;

// A source packet of the PID with a payload start and, when given, an adaptation field.
Packet packet(UInt16 pid, bool start = true, int adaptation = -1) {
    // The filler 0xAA differs from the 0xFF that the padding rewrite writes and from the 0xEE used
    // below, so a byte left alone can be told from a written one.
    Packet p(192, 0xAA);
    p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 4;
    p[4] = 0x47;
    // The shift binds tighter than the OR, so PID 0x1011 with a start gives 0x50 here and 0x11 in
    // the next byte. A PID must stay below 0x2000 to keep out of the flag bits.
    p[5] = static_cast<UInt8>((start ? 0x40 : 0) | pid >> 8);
    p[6] = static_cast<UInt8>(pid);
    // The high digit tells what follows the header: 3 is an adaptation field and payload, 1 is
    // payload alone. The low digit is the continuity counter, 5.
    p[7] = adaptation >= 0 ? 0x35 : 0x15;
    if (adaptation >= 0) p[8] = static_cast<UInt8>(adaptation);
    return p;
}

// The payload follows 4 bytes of source packet header and 4 of transport header, and an adaptation
// field adds its length byte and that many bytes. Length 10 gives 19; length 184 gives 193, which
// is past the packet, so a caller must check before writing there.
size_t pes_start(const Packet& p) { return (p[7] & 0x20) != 0 ? 9u + p[8] : 8u; }

}  // namespace hdavc_packet_test

TEST(HdavcPacket, PaddingKeepsTheSystemPacketsAndEveryHeader) {
    using namespace hdavc_packet_test;
    Packet video = packet(0x1011), pat = packet(0x0000), pmt = packet(0x0100), pcr = packet(0x1001);
    std::vector<UInt8> buffer;
    for (const Packet* p : {&video, &pat, &pmt, &pcr}) buffer.insert(buffer.end(), p->begin(), p->end());
    std::vector<UInt8> before = buffer;
    EXPECT_EQ(hdAvcIfo_PacketLib::NullUnknownPidPackets(0, buffer.data()), 0u);
    EXPECT_EQ(buffer, before) << "no packets, no change";
    ASSERT_EQ(hdAvcIfo_PacketLib::NullUnknownPidPackets(4, buffer.data()), 0u);
    // The 4 bytes before the sync byte survive. The PID becomes 0x1FFF, the null packet's, with
    // the payload start bit cleared and the counter at 0.
    const UInt8 head[8] = {1, 2, 3, 4, 0x47, 0x1F, 0xFF, 0x10};
    EXPECT_EQ(std::memcmp(buffer.data(), head, 8), 0);
    for (size_t i = 8; i < 192; ++i) ASSERT_EQ(buffer[i], 0xFF) << i;
    EXPECT_TRUE(std::equal(buffer.begin() + 192, buffer.end(), before.begin() + 192)) << "system packets untouched";
    EXPECT_EQ(hdAvcIfo_PacketLib::NullUnknownPidPackets(1, nullptr), 0xa0810001u);
}

TEST(HdavcPacket, PesHeadersWrittenAndTheirTimeStampsReadBack) {
    using namespace hdavc_packet_test;
    struct Case {
        UInt32 mode, ptsHigh, pts, dts;
        // The whole header expected: 9 fixed bytes and 5 for each time stamp, so 14 with a PTS, 19
        // with both and 9 with none.
        size_t length;
        UInt8 flags;
    };
    const Case cases[] = {
        {0, 1, 0x12345678, 0, 14, 0x80},
        {1, 0, 900000, 896400, 19, 0xC0},
        {2, 0, 0, 0, 9, 0x00},
    };
    for (const Case& c : cases) {
        PESHeaderInfo info{0xBD, 100, c.mode, c.ptsHigh, c.pts, 0, c.dts};
        Packet p = packet(0x1200, true, 10);
        UInt8* pes = p.data() + pes_start(p);
        // 19 bytes cover the longest header, so a shorter one leaves 0xEE right behind its end.
        std::memset(pes, 0xEE, 19);
        ASSERT_EQ(hdAvcIfo_PESHeader::MakeHeader(&info, pes), 0u);
        EXPECT_EQ(pes[3], 0xBD);
        // The PES length counts what follows its own field: 3 more fixed bytes, the time stamps
        // and the 100 payload bytes. That is 108, 113 and 103 for the three cases.
        EXPECT_EQ(pes[4] << 8 | pes[5], static_cast<int>(c.length - 9 + 100 + 3));
        EXPECT_EQ(pes[6], 0x85);
        EXPECT_EQ(pes[7], c.flags);
        EXPECT_EQ(pes[8], c.length - 9);
        if (c.length < 19) {
            EXPECT_EQ(pes[c.length], 0xEE) << "nothing written past the header";
        }
        UInt64 pts = 0, dts = 0;
        UInt32 rc = hdAvcIfo_PacketLib::GetPtsDts(p.data(), &pts, &dts);
        if (c.mode > 1) {
            EXPECT_EQ(rc, 0xa0810001u) << "no time stamp";
            EXPECT_EQ(pts, ~0ull);
            continue;
        }
        ASSERT_EQ(rc, 0u);
        // A PTS has 33 bits, and the first case sets the top one: 1 and 0x12345678 must come back
        // as 0x112345678.
        EXPECT_EQ(pts, static_cast<UInt64>(c.ptsHigh) << 32 | c.pts);
        EXPECT_EQ(dts, c.mode == 1 ? c.dts : pts) << "a PTS alone is also the DTS";
    }
    // With both time stamps the length would be 65530 + 10 + 3 = 65,543, over the 65,535 that 16
    // bits hold. Plain truncation would leave 7, a wrong but believable length.
    PESHeaderInfo big{0xBD, 65530, 1, 0, 0, 0, 0};
    UInt8 header[19] = {};
    ASSERT_EQ(hdAvcIfo_PESHeader::MakeHeader(&big, header), 0u);
    EXPECT_EQ(header[4] | header[5], 0) << "65,543 does not fit: 0";
    EXPECT_EQ(hdAvcIfo_PESHeader::MakeHeader(&big, nullptr), 0xa0810001u);

    // Starting from 0 shows that a refused call itself sets both outputs to all ones.
    UInt64 pts = 0, dts = 0;
    Packet noStart = packet(0x1011, false);
    EXPECT_EQ(hdAvcIfo_PacketLib::GetPtsDts(noStart.data(), &pts, &dts), 0xa0810001u);
    EXPECT_EQ(pts, ~0ull);
    EXPECT_EQ(dts, ~0ull);
    // The adaptation field alone runs past the end: its payload would start at byte 193 of 192.
    Packet longField = packet(0x1011, true, 184);
    EXPECT_EQ(hdAvcIfo_PacketLib::GetPtsDts(longField.data(), &pts, &dts), 0xa0810001u);
    // A PES packet starting so late that its time stamps would lie past the packet.
    Packet late = packet(0x1011, true, 175);
    PESHeaderInfo info{0xE0, 0, 0, 0, 90000, 0, 0};
    UInt8 lateHeader[19];
    ASSERT_EQ(hdAvcIfo_PESHeader::MakeHeader(&info, lateHeader), 0u);
    // The PES packet starts at byte 184, so just 8 header bytes fit: the start code, the stream
    // id, the length and the two flag bytes. The flags promise a PTS that is no longer in the
    // packet.
    std::memcpy(late.data() + pes_start(late), lateHeader, 192 - pes_start(late));
    EXPECT_EQ(hdAvcIfo_PacketLib::GetPtsDts(late.data(), &pts, &dts), 0xa0810001u);
    Packet padding = packet(0x1011, true, 10);
    // MakeHeader filled 14 bytes for a PTS alone; the rest of the array was never set and is not
    // copied.
    std::memcpy(padding.data() + pes_start(padding), lateHeader, 14);
    padding[pes_start(padding) + 3] = 0xBE;
    EXPECT_EQ(hdAvcIfo_PacketLib::GetPtsDts(padding.data(), &pts, &dts), 0xa0810001u) << "a padding stream";
    EXPECT_EQ(hdAvcIfo_PacketLib::GetPtsDts(padding.data(), nullptr, &dts), 0xa0810001u);
}

// The first video packet of an ffmpeg m2ts stream carries the PTS and DTS ffprobe reports.
TEST(HdavcPacket, TimeStampsOfAnFfmpegStreamMatchFfprobe) {
    if (std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg missing (scripts/setup.sh)";
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char dir[] = "/tmp/hdavc-packet-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    std::string stream = std::string(dir) + "/s.m2ts", probe = std::string(dir) + "/p";
    // The m2ts mode gives packets of 192 bytes, and the stream id sets the PID that the search
    // below looks for. The read interval stops ffprobe after one packet, and the csv form prints
    // bare "pts,dts" for the scan.
    std::string cmd = "ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=25 -t 1 -c:v libx264 -bf 2 "
                      "-streamid 0:0x1011 -f mpegts -mpegts_m2ts_mode 1 '" + stream + "' && ffprobe -v error "
                      "-select_streams v -show_packets -show_entries packet=pts,dts -of csv=p=0 -read_intervals %+#1 '" +
                      stream + "' > '" + probe + "'";
    int status = std::system(cmd.c_str());
    std::vector<UInt8> bytes;
    unsigned long long wantPts = 0, wantDts = 0;
    if (FILE* f = std::fopen(stream.c_str(), "rb")) {
        UInt8 chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    int fields = 0;
    if (FILE* f = std::fopen(probe.c_str(), "r")) {
        fields = std::fscanf(f, "%llu,%llu", &wantPts, &wantDts);
        std::fclose(f);
    }
    // The folder goes before the assertions, because a failing ASSERT leaves the test at once and
    // would keep it on disk.
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
    ASSERT_EQ(status, 0) << cmd;
    ASSERT_EQ(fields, 2);
    bool found = false;
    // An incomplete packet at the end of the file is never looked at.
    for (size_t at = 0; at + 192 <= bytes.size() && !found; at += 192) {
        const UInt8* p = bytes.data() + at;
        if ((p[5] & 0x1f) << 8 != 0x1000 || p[6] != 0x11 || (p[5] & 0x40) == 0) continue;
        UInt64 pts = 0, dts = 0;
        ASSERT_EQ(hdAvcIfo_PacketLib::GetPtsDts(p, &pts, &dts), 0u);
        EXPECT_EQ(pts, wantPts);
        EXPECT_EQ(dts, wantDts);
        found = true;
    }
    // Without this a stream that has no matching packet would pass, as the comparisons sit inside
    // the loop.
    EXPECT_TRUE(found) << "a video packet starting a PES packet";
}
