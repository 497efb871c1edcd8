// The transport stream's byte layouts as the packet generator builds them (headers, counters,
// adaptation fields, PES headers, PAT, PMT and SIT with their CRC), a short stream of them
// read back by ffprobe, and the multiplexers' segment list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "mpr/codec/dmac_lib.h"
#include "mpr/filter/mux/base/mux_stream_list.h"
#include "mpr/filter/mux/hdavc/ts_packet_generator.h"
#include "mpr/utils/mon_ctrl.h"
#include "sim/testkit/testkit.h"

namespace ts_packet_generator_test {

using Bytes = std::vector<UInt8>;

// The table tests start from this two-stream program: video on PID 0x1011 at index 0, audio of
// type 0x81 on PID 0x1100 at index 1. The section lengths and byte offsets expected below depend
// on this order and on there being two entries.
TsStreamParam VideoAudioParam(UInt8 videoType, UInt32 tvSystem, UInt32 pictureType) {
    TsStreamParam p{};
    p.programNumber = 1;
    p.pmtPid = 0x0100;
    p.pcrPid = TsPacketGenerator::kPcrPid;
    p.sitPid = TsPacketGenerator::kSitPid;
    p.streamCount = 2;
    p.streams[0] = {videoType, 0x1011};
    p.streams[1] = {0x81, 0x1100};
    p.tvSystem = tvSystem;
    p.pictureType = pictureType;
    p.audioChannelNum = 2;
    p.aspectRatio = 1;
    p.rate = 18000000;
    return p;
}

Bytes Area(const UInt8* area, UInt32 n) { return Bytes(area, area + n); }

// The casts come before the shifts because a byte promoted to int and shifted by 24 could reach
// the sign bit.
UInt32 Be32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

// A section's CRC over table_id up to the CRC itself, as a decoder checks it.
bool SectionCrcHolds(const UInt8* payload) {
    // payload[0] is the pointer field, so table_id sits at 1 and the 12-bit section length at 2
    // and 3. The length counts what follows it, CRC included; the CRC therefore covers 3 + length
    // - 4 bytes and starts at payload + length. For the PAT, with length 17, that is bytes 1 to 16
    // and a CRC at 17 to 20.
    const UInt32 length = (UInt32(payload[2] & 0x0F) << 8) | payload[3];
    return TsPacketGenerator::CalcCrc32(0, payload + 1, length - 1) == Be32(payload + length);
}

TEST(TsPacketGenerator, CrcHeadersCountersAndArrivalStamps) {
    const char digits[] = "123456789";
    // This is the published check value of CRC-32/MPEG-2 for the nine digits. The count of 9
    // leaves out the array's terminating zero.
    EXPECT_EQ(TsPacketGenerator::CalcCrc32(0, reinterpret_cast<const UInt8*>(digits), 9), 0x0376E6E7u);

    TsPacketGenerator null(TsPacketGenerator::kNullPid, 0);
    UInt8 h[4];
    // Null packets carry no continuity count. If they were counted, the twentieth header would end
    // in 0x13 and not in 0x10.
    for (int n = 0; n < 20; ++n) null.MakeTsHeader(h, false, true, false);
    EXPECT_EQ(Area(h, 4), (Bytes{0x47, 0x1F, 0xFF, 0x10}));

    TsPacketGenerator pcr(TsPacketGenerator::kPcrPid, 0);
    // The three flags are adaptation field, payload and payload unit start. Adaptation alone gives
    // 0x20 in the last byte, payload alone 0x10 and both 0x30, each with the counter in the low
    // four bits.
    pcr.MakeTsHeader(h, true, false, false);
    EXPECT_EQ(Area(h, 4), (Bytes{0x47, 0x10, 0x01, 0x20}));
    pcr.MakeTsHeader(h, true, false, false);
    EXPECT_EQ(h[3], 0x20);  // no payload: the counter stays

    const TsStreamParam param = VideoAudioParam(0x1B, 0, 0);
    TsPacketGenerator video(0x1011, 0xE0), audio(0x1100, param);
    // The last turn has n = 16, an even number, so the final header has both adaptation field and
    // payload; without a start flag its second byte stays 0x10.
    for (int n = 0; n < 17; ++n) video.MakeTsHeader(h, n % 2 == 0, true, n == 0);
    EXPECT_EQ(Area(h, 4), (Bytes{0x47, 0x10, 0x11, 0x30}));  // 17 headers: counters 0..15, then 0
    video.MakeContinuationHeader(h);
    EXPECT_EQ(Area(h, 4), (Bytes{0x47, 0x10, 0x11, 0x11}));
    // The 17 headers and the continuation header make 18 counted packets, which leaves the next
    // counter at 18 mod 16 = 2. Each return takes back one, so two of them lead to 0.
    video.ReturnContinuityCount();
    video.ReturnContinuityCount();
    EXPECT_EQ(video.ContinuityCounter(), 0);
    EXPECT_TRUE(audio.TransportPriority());
    // The second byte adds up to 0x71: 0x40 for the unit start, 0x20 for the transport priority
    // and 0x11 for the high bits of PID 0x1100.
    audio.MakeTsHeader(h, false, true, true);
    EXPECT_EQ(Area(h, 4), (Bytes{0x47, 0x71, 0x00, 0x10}));
    audio.Init(0x1100, 0xFD, param);
    EXPECT_EQ(audio.ContinuityCounter(), 0);  // Init starts the sequence again

    UInt8 stamp[4];
    TsPacketGenerator::PutArrivalTimeStamp(stamp, 0xFFC0123456ull);  // only the low 30 bits
    EXPECT_EQ(Area(stamp, 4), (Bytes{0x00, 0x12, 0x34, 0x56}));
    TsPacketGenerator::PutArrivalTimeStamp(stamp, 0x3FFFFFFFull);
    EXPECT_EQ(Area(stamp, 4), (Bytes{0x3F, 0xFF, 0xFF, 0xFF}));
}

TEST(TsPacketGenerator, AdaptationFieldsAndPesHeaders) {
    TsPacketGenerator g(0x1011, 0xE0);
    // An adaptation field that fills exactly the given number of bytes. Its first byte counts the
    // bytes after it, so a field of 5 starts with 4, then has a flags byte of 0 and three bytes of
    // 0xFF. A field of 1 is the zero count alone, and 0 writes nothing.
    struct Stuffing {
        UInt32 length;
        Bytes bytes;
    };
    const Stuffing stuffings[] = {{0, {}}, {1, {0x00}}, {2, {0x01, 0x00}}, {5, {0x04, 0x00, 0xFF, 0xFF, 0xFF}}};
    for (const Stuffing& s : stuffings) {
        UInt8 out[8];
        // The 0xAA pattern marks the bytes after the field, so a builder that writes one byte too
        // many is caught by the check of out[s.length].
        std::memset(out, 0xAA, sizeof out);
        EXPECT_EQ(g.MakeStuffingField(out, s.length), s.length);
        EXPECT_EQ(Area(out, s.length), s.bytes) << s.length;
        EXPECT_EQ(out[s.length], 0xAA) << s.length;
    }

    UInt8 field[184];
    // The clock splits into a 33-bit base in units of 300 ticks and a remainder: here 2^32 + 5 and
    // 299. The remainder needs nine bits (299 = 0x12B), so its top bit shares a byte with the
    // base's lowest bit and the six reserved ones, giving 0xFF followed by 0x2B.
    const UInt64 clock = (UInt64(1) << 32) * 300 + 299 + 300 * 5;  // base above 2^32
    EXPECT_EQ(g.MakePcrField(field, 184, clock / 300, clock % 300), 184u);
    EXPECT_EQ(field[0], 0xB7);
    EXPECT_EQ(field[1], 0x10);
    EXPECT_EQ(field[2], 0x80);  // base bit 32
    EXPECT_EQ(Area(field + 3, 5), (Bytes{0x00, 0x00, 0x02, 0xFF, 0x2B}));  // base 2^32 + 5, extension 299
    EXPECT_EQ(field[183], 0xFF);
    // Three bytes have no room for the six PCR bytes after count and flags, so the field falls
    // back to plain stuffing with the PCR flag clear.
    EXPECT_EQ(g.MakePcrField(field, 3, 0, 0), 3u);
    EXPECT_EQ(Area(field, 3), (Bytes{0x02, 0x00, 0xFF}));

    UInt8 pes[19];
    // The size argument is the whole PES packet, header included. The length field leaves out the
    // six bytes up to its own end: 1014 - 6 = 1008 = 0x03F0. The all-ones 33-bit PTS shows that
    // the marker bits and the prefix 0x2 stay in place.
    EXPECT_EQ(g.MakePesHeaderPts(pes, 14 + 1000, 0x1FFFFFFFFull), 14u);
    EXPECT_EQ(Area(pes, 14), (Bytes{0, 0, 1, 0xE0, 0x03, 0xF0, 0x85, 0x80, 0x05, 0x2F, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A packet this large does not fit the 16-bit length, so the field is 0, which means
    // unbounded. With both stamps present the PTS prefix changes from 0x2 to 0x3 and the DTS gets
    // 0x1. PTS 3004 ends in 0x17, 0x79: 3004 >> 7 is 23, and the remaining 60 is shifted over a
    // marker bit.
    EXPECT_EQ(g.MakePesHeaderPtsDts(pes, 19 + 3750000, 3003 + 1, 1), 19u);
    EXPECT_EQ(Area(pes, 19), (Bytes{0, 0, 1, 0xE0, 0, 0, 0x85, 0xC0, 0x0A, 0x31, 0x00, 0x01, 0x17, 0x79, 0x11, 0x00, 0x01,
                                    0x00, 0x03}));
    EXPECT_EQ(g.MakePesHeaderPtsDts(pes, 65535 + 6, 0, 0), 19u);
    EXPECT_EQ(Area(pes + 4, 2), (Bytes{0xFF, 0xFF}));  // the largest bounded length
    TsPacketGenerator a(0x1100, 0xFD);
    // The header sizes the multiplexers look up are the ones the builders write.
    UInt8 any[19];
    EXPECT_EQ(TsPacketGenerator::kPesHeaderSizeTable[TsPacketGenerator::kPesPts], g.MakePesHeaderPts(any, 20, 0));
    EXPECT_EQ(TsPacketGenerator::kPesHeaderSizeTable[TsPacketGenerator::kPesPtsDts], g.MakePesHeaderPtsDts(any, 20, 1, 0));
    EXPECT_EQ(TsPacketGenerator::kPesHeaderSizeTable[TsPacketGenerator::kPesPtsExt], a.MakeAudioPesHeader(any, 20, 0));
    EXPECT_EQ(TsPacketGenerator::kPesHeaderSizeTable[TsPacketGenerator::kPesNoPts], a.MakePesHeaderNoPts(any, 20));
    UInt8 apes[17];
    // The header takes 9 fixed bytes, 5 of PTS and 3 of extension, which is 17 in all and explains
    // the header data length of 8. The packet length is 1041 - 6 = 1035 = 0x040B.
    EXPECT_EQ(a.MakeAudioPesHeader(apes, 1024 + 17, 90000), 17u);
    EXPECT_EQ(Area(apes, 17),
              (Bytes{0, 0, 1, 0xFD, 0x04, 0x0B, 0x85, 0x81, 0x08, 0x21, 0x00, 0x05, 0xBF, 0x21, 0x0F, 0x81, 0x71}));
    EXPECT_EQ(a.MakePesHeaderNoPts(apes, 9 + 10), 9u);
    EXPECT_EQ(Area(apes, 9), (Bytes{0, 0, 1, 0xFD, 0x00, 0x0D, 0x85, 0x00, 0x00}));
}

TEST(TsPacketGenerator, PatPmtAndSitSections) {
    // The generators in this test are built over this one block in turn, so the area pointer is
    // fetched again after each construction and before its bytes are compared.
    UInt8 block[TsPacketGenerator::kAreaCount * TsPacketGenerator::kAreaSize];
    TsPacketGenerator pat(0x0000, VideoAudioParam(0x1B, 0, 0), block);
    const UInt8* area = nullptr;
    // An area is the full 184-byte payload of one TS packet: pointer field, section, CRC, then
    // 0xFF to the end. The PAT lists two entries, program 0 at PID 0x001F and program 1 at the
    // PMT's PID 0x0100, so its length is 5 + 2 * 4 + 4 = 17 and stuffing starts at byte 21.
    EXPECT_EQ(pat.GetPatArea(&area), 184u);
    EXPECT_EQ(Area(area, 17), (Bytes{0x00, 0x00, 0xB0, 0x11, 0x00, 0x00, 0xC1, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x1F, 0x00,
                                     0x01, 0xE1, 0x00}));
    EXPECT_TRUE(SectionCrcHolds(area));
    EXPECT_EQ(area[21], 0xFF);
    EXPECT_EQ(pat.GetStuffingArea(&area), 188u);
    EXPECT_EQ(Area(area, 188), Bytes(188, 0xFF));

    // The rate of 18,000,000 from VideoAudioParam shows up as C0 AF C8: it is stored in units of
    // 400 bits per second, and 18,000,000 / 400 = 45,000 = 0xAFC8, below two set reserved bits.
    // With a section length of 25 the CRC ends at byte 28.
    EXPECT_EQ(pat.GetSitArea(&area), 184u);
    EXPECT_EQ(Area(area, 25), (Bytes{0x00, 0x7F, 0xF0, 0x19, 0xFF, 0xFF, 0xC1, 0x00, 0x00, 0xF0, 0x0A, 0x63, 0x08,
                                     0xC0, 0xAF, 0xC8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00}));
    EXPECT_TRUE(SectionCrcHolds(area));
    EXPECT_EQ(area[29], 0xFF);

    struct Pmt {
        UInt8 videoType;
        UInt32 tvSystem, pictureType;
        UInt8 formatByte;
    };
    // The low half of formatByte follows tvSystem: 4 for system 0 and 3 for system 1. The high
    // half differs in all four rows, so the rows cover four separate video formats.
    const Pmt pmts[] = {{0x1B, 1, 1, 0x63}, {0x02, 0, 0, 0x14}, {0x1B, 0, 0, 0x44}, {0x02, 1, 0, 0x23}};
    for (const Pmt& p : pmts) {
        SCOPED_TRACE(p.formatByte);
        TsPacketGenerator pmt(0x0100, VideoAudioParam(p.videoType, p.tvSystem, p.pictureType), block);
        pmt.GetPmtArea(&area);
        // PmtLength counts from the pointer field to the end of the CRC, four bytes more than the
        // section length. The section adds up as 9 fixed bytes, 12 of program descriptors, 15 for
        // video, 17 for audio and 4 of CRC: 57 = 0x39.
        EXPECT_EQ(pmt.PmtLength(), 0x39u + 4);
        EXPECT_EQ(Area(area, 25), (Bytes{0x00, 0x02, 0xB0, 0x39, 0x00, 0x01, 0xC1, 0x00, 0x00, 0xF0, 0x01, 0xF0, 0x0C,
                                         0x05, 0x04, 'H', 'D', 'M', 'V', 0x88, 0x04, 0x0F, 0xFF, 0xFC, 0xFC}));
        EXPECT_EQ(Area(area + 25, 15), (Bytes{p.videoType, 0xF0, 0x11, 0xF0, 0x0A, 0x05, 0x08, 'H', 'D', 'M', 'V', 0xFF,
                                              p.videoType, p.formatByte, 0x3F}));
        EXPECT_EQ(Area(area + 40, 17), (Bytes{0x81, 0xF1, 0x00, 0xF0, 0x0C, 0x05, 0x04, 'A', 'C', '-', '3', 0x81, 0x04,
                                              0x04, 0x30, 0x04, 0x00}));
        EXPECT_TRUE(SectionCrcHolds(area));
        // The first byte after the CRC is 57 + 4 = 61; from there the rest of the payload must be
        // stuffing, with nothing left in the shared block by the generator built before.
        EXPECT_EQ(Area(area + 61, 184 - 61), Bytes(184 - 61, 0xFF));
    }

    TsStreamParam withPg = VideoAudioParam(0x1B, 0, 0);
    withPg.streamCount = 3;
    // A stream of type 0x90 gets a bare five-byte entry whose descriptor length is 0. It raises
    // the section length by 5 and begins at byte 57, where the CRC lies when there are only two
    // streams.
    withPg.streams[2] = {0x90, 0x1200};
    withPg.audioChannelNum = 6;
    withPg.aspectRatio = 0;
    TsPacketGenerator pg(0x0100, withPg, block);
    pg.GetPmtArea(&area);
    EXPECT_EQ(area[3], 0x39 + 5);
    EXPECT_EQ(area[39], 0x2F);                             // 4:3
    // These two bytes of the audio descriptor depend on audioChannelNum: 2 gives 30 04 in the loop
    // above, 6 gives 3C 0E here.
    EXPECT_EQ(Area(area + 54, 2), (Bytes{0x3C, 0x0E}));    // five channels
    EXPECT_EQ(Area(area + 57, 5), (Bytes{0x90, 0xF2, 0x00, 0xF0, 0x00}));
    EXPECT_TRUE(SectionCrcHolds(area));

    TsStreamParam none = VideoAudioParam(0x1B, 0, 0);
    none.streamCount = 1;
    none.streams[0] = {0x0F, 0x1011};  // a type the tables do not know: no entry
    TsPacketGenerator empty(0x0100, none, block);
    empty.GetPmtArea(&area);
    // streamCount is 1, yet the section holds only the 9 fixed bytes, the 12 of program
    // descriptors and the CRC, 25 in all. The section length follows the entries written, not the
    // count passed in.
    EXPECT_EQ(area[3], 25);
    EXPECT_EQ(empty.PmtLength(), 29u);
    EXPECT_TRUE(SectionCrcHolds(area));
}

// The stream-writing forms append the same bytes as the memory forms, across the areas of
// a stream list, and say how much went in when the room runs out.
TEST(TsPacketGenerator, TheStreamFormsAppendTheSameLayoutsToAList) {
    const TsStreamParam param = VideoAudioParam(0x1B, 0, 0);
    // Both generators get the same parameters and the same Init, so their counters start alike and
    // one run can serve as the reference for the other.
    TsPacketGenerator mem(0x1100, param), str(0x1100, param);
    mem.Init(0x1100, 0xFD, param);
    str.Init(0x1100, 0xFD, param);
    Bytes expected(400, 0);
    UInt8* e = expected.data();
    TsPacketGenerator::PutArrivalTimeStamp(e, 123456789);
    UInt32 at = 4;
    at += mem.MakeTsHeader(e + at, true, true, true);
    at += mem.MakeStuffingField(e + at, 6);
    at += mem.MakeAudioPesHeader(e + at, 17 + 161, 90000);
    at += mem.MakePesHeaderPtsDts(e + at, 19 + 5, 3003, 0);
    at += mem.MakePesHeaderPts(e + at, 14, 7);
    at += mem.MakePesHeaderNoPts(e + at, 9);
    at += mem.MakePcrField(e + at, 20, 0x123456789ull, 0x155);
    const UInt8* area = nullptr;
    mem.GetPatArea(&area);
    // Only the section with its pointer field and CRC is copied (21, 29 and PmtLength bytes). The
    // stream forms append a table without the stuffing that fills the rest of an area.
    std::memcpy(e + at, area, 21), at += 21;
    mem.GetSitArea(&area);
    std::memcpy(e + at, area, 29), at += 29;
    mem.GetPmtArea(&area);
    std::memcpy(e + at, area, mem.PmtLength()), at += mem.PmtLength();
    std::memset(e + at, 0xFF, 5), at += 5;
    expected.resize(at);

    // The buffer is ten bytes longer than the expected data, but the three areas added below offer
    // exactly that many bytes, 7 + 100 + the rest. That is why one more byte of stuffing must
    // return 0 at the end.
    Bytes out(at + 10, 0);
    MuxStreamList list(3, 0);
    list.Add(out.data(), 7);  // the TS header straddles the first two areas
    list.Add(out.data() + 7, 100);
    // The pieces before the PAT take 93 bytes and the PAT 21, so the break at byte 107 falls
    // inside the PAT and tests a table split over two areas.
    list.Add(out.data() + 107, at - 107);
    UInt32 n = str.WriteArrivalTimeStamp(&list, 123456789);
    n += str.WriteTsHeader(&list, true, true, true);
    n += str.WriteStuffingField(&list, 6);
    n += str.WriteAudioPesHeader(&list, 17 + 161, 90000);
    n += str.WritePesHeaderPtsDts(&list, 19 + 5, 3003, 0);
    n += str.WritePesHeaderPts(&list, 14, 7);
    n += str.WritePesHeaderNoPts(&list, 9);
    n += str.WriteAdaptationField(&list, 20, 0x123456789ull, 0x155);
    n += str.WritePatArea(&list);
    n += str.WriteSitArea(&list);
    n += str.WritePmtArea(&list);
    n += str.WriteStuffing(&list, 5);
    // Each call returns the number of bytes it placed, so an equal sum shows that no piece was cut
    // short at an area boundary.
    EXPECT_EQ(n, at);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + at), expected);
    EXPECT_EQ(str.ContinuityCounter(), mem.ContinuityCounter());
    EXPECT_EQ(str.WriteStuffing(&list, 1), 0u);  // no room left

    Bytes disc(40, 0);
    MuxStreamList small(1, 0);
    small.Add(disc.data(), 40);
    // The last argument sets the discontinuity bit 0x80 in the flags byte. With a PCR the flags
    // are 0x90, and in the three-byte field, which is too short for a PCR, they are 0x80 alone.
    EXPECT_EQ(str.WriteStuffingFieldDisc(&small, 4, true), 4u);
    EXPECT_EQ(str.WriteAdaptationFieldDisc(&small, 9, 1, 2, true), 9u);
    EXPECT_EQ(str.WriteAdaptationFieldDisc(&small, 3, 0, 0, true), 3u);
    EXPECT_EQ(Bytes(disc.begin(), disc.begin() + 16),
              (Bytes{0x03, 0x80, 0xFF, 0xFF, 0x08, 0x90, 0x00, 0x00, 0x00, 0x00, 0xFE, 0x02, 0xFF, 0x02, 0x80, 0xFF}));
    // The three fields used 4 + 9 + 3 = 16 of the 40 bytes. A request for 30 is cut to the 24 left
    // and does not fail as a whole.
    EXPECT_EQ(str.WriteStuffing(&small, 30), 24u);  // only 24 bytes of room were left
}

// A small stream of the generator's packets: the arrival-stamped source packets a
// multiplexer lays down, one slot (2,256 ticks of 27 MHz) each.
class SourcePackets {
public:
    // Appends one 192-byte packet, a 4-byte stamp and 188 bytes of TS packet, and returns the
    // start of the TS part. The resize may move the buffer, so the pointer holds only until the
    // next call.
    UInt8* Next() {
        m_bytes.resize(m_bytes.size() + 192);
        UInt8* p = m_bytes.data() + m_bytes.size() - 192;
        TsPacketGenerator::PutArrivalTimeStamp(p, m_clock);
        m_clock += 2256;
        return p + 4;
    }
    // Reads a full 184 bytes from the area, so it must be a whole payload as the Get functions
    // return it, stuffing included.
    void Section(TsPacketGenerator& g, const UInt8* area) {
        UInt8* p = Next();
        g.MakeTsHeader(p, false, true, true);
        std::memcpy(p + 4, area, 184);
    }
    void Pcr(TsPacketGenerator& g) {
        UInt8* p = Next();
        g.MakeTsHeader(p, true, false, false);
        // Next has already advanced m_clock, so the PCR is the packet's own stamp plus one slot.
        // The first one written by the test below has stamp 27,006,768 and PCR 27,009,024, that is
        // base 90,030 and extension 24.
        g.MakePcrField(p + 4, 184, m_clock / 300, static_cast<UInt32>(m_clock % 300));
    }
    // One PES packet: its header in the first TS packet, stuffing where the payload is short.
    void Pes(TsPacketGenerator& g, bool audio, const Bytes& payload, UInt64 pts, UInt64 dts) {
        // These sizes must equal what the builders below return, because room and stuffing are
        // worked out before the header is written. Video takes the longer form only when PTS and
        // DTS differ.
        const UInt32 header = audio ? 17 : (pts != dts ? 19 : 14);
        const UInt32 total = header + static_cast<UInt32>(payload.size());
        // An empty payload lays down no packet at all, not even a header.
        for (UInt32 at = 0; at < payload.size();) {
            const bool first = at == 0;
            const UInt32 room = first ? 184 - header : 184;
            const UInt32 n = std::min<UInt32>(room, static_cast<UInt32>(payload.size()) - at);
            UInt8* p = Next();
            // The adaptation field is announced only when the payload leaves a gap, and it comes
            // ahead of the PES header as the packet layout demands. A 1,024-byte audio frame takes
            // 167 bytes in the first packet, 184 in each of four more, and the last 121 behind 63
            // bytes of stuffing.
            UInt32 w = g.MakeTsHeader(p, n < room, true, first);
            w += g.MakeStuffingField(p + w, room - n);
            if (first && audio) w += g.MakeAudioPesHeader(p + w, total, pts);
            if (first && !audio) w += header == 19 ? g.MakePesHeaderPtsDts(p + w, total, pts, dts)
                                                   : g.MakePesHeaderPts(p + w, total, pts);
            std::memcpy(p + w, payload.data() + at, n);
            at += n;
        }
    }
    void Null(TsPacketGenerator& g) {
        UInt8* p = Next();
        g.MakeTsHeader(p, false, true, false);
        g.FillStuffing(p + 4, 184);
    }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
    UInt64 m_clock = 27000000;
};

// Returns what the command wrote to its standard output. A failed start gives an empty string and
// the exit status is dropped, so callers judge success by the text.
std::string Shell(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// A file that cannot be opened gives an empty vector, not an error.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The access units of an elementary stream as ffprobe cuts them: size and key flag.
std::vector<std::pair<UInt32, bool>> Units(const std::string& format, const std::string& path) {
    std::vector<std::pair<UInt32, bool>> units;
    std::istringstream in(Shell("ffprobe -v error -f " + format + " -show_entries packet=size,flags -of csv=p=0 " + path));
    // Each line reads size, comma, flags. stoul stops at the comma, so "1024,K__" becomes 1024
    // with the key flag set; a line that does not start with a number would throw.
    for (std::string line; std::getline(in, line);)
        units.emplace_back(static_cast<UInt32>(std::stoul(line)), line.find(",K") != std::string::npos);
    return units;
}

// AVC pictures (every one above 65,535 bytes, so their PES length is 0) and AC-3 frames
// from ffmpeg, laid into source packets with the generator's tables, PCR and null packets:
// ffprobe finds both programs' streams and the same access units with their time stamps.
TEST(TsPacketGenerator, AStreamOfItsPacketsReadsBackInFfprobe) {
    if (Shell("command -v ffprobe; command -v ffmpeg").empty()) GTEST_SKIP() << "ffmpeg not installed";
    testkit::fresh_machine("ts-packet-generator");
    const std::string dir = testkit::root(), videoPath = dir + "/v.h264", audioPath = dir + "/a.ac3",
                      path = dir + "/gen.m2ts";
    // Lossless coding (-qp 0) makes the pictures large, -g 2 mixes key and other pictures so that
    // both flag values occur, and -bf 0 keeps coding and display order the same. The 0.1 s of
    // sound is 4,800 samples, which at 1,536 a frame fills at least four AC-3 frames.
    Shell("ffmpeg -v error -f lavfi -i testsrc2=size=1280x720:rate=30000/1001 -frames:v 4 -c:v libx264 -preset "
          "ultrafast -qp 0 -g 2 -bf 0 -f h264 " + videoPath +
          " && ffmpeg -v error -f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.1 -c:a ac3 -b:a 256k -ac 2 -f ac3 " +
          audioPath);
    const Bytes videoEs = ReadFile(videoPath), audioEs = ReadFile(audioPath);
    const auto videoUnits = Units("h264", videoPath), audioUnits = Units("ac3", audioPath);
    // These two checks end the test early, since the loop below indexes four units of each stream
    // without further checks.
    ASSERT_EQ(videoUnits.size(), 4u);
    ASSERT_GE(audioUnits.size(), 4u);

    const TsStreamParam param = VideoAudioParam(0x1B, 0, 0);
    UInt8 block[TsPacketGenerator::kAreaCount * TsPacketGenerator::kAreaSize];
    // Each PID has its own generator because the continuity counter belongs to the PID. The same
    // pat, pmt and pcr objects must therefore be used again when the tables are repeated halfway
    // through.
    TsPacketGenerator pat(0x0000, param, block), pmt(0x0100, param, block), sit(0x001F, param, block);
    TsPacketGenerator pcr(0x1001, param, block), null(0x1FFF, param, block);
    TsPacketGenerator video(0x1011, 0xE0, block), audio(0x1100, 0xFD, block);
    video.Init(0x1011, 0xE0, param);
    audio.Init(0x1100, 0xFD, param);
    const UInt8 *patArea, *pmtArea, *sitArea;
    pat.GetPatArea(&patArea);
    pmt.GetPmtArea(&pmtArea);
    sit.GetSitArea(&sitArea);

    SourcePackets s;
    s.Section(pat, patArea);
    s.Section(pmt, pmtArea);
    s.Section(sit, sitArea);
    s.Pcr(pcr);
    std::ostringstream videoExpected, audioExpected;
    size_t videoAt = 0, audioAt = 0;
    for (UInt32 n = 0; n < 4; ++n) {
        // Even pictures get a PTS one frame (3,003 ticks of 90 kHz) after the DTS, which makes Pes
        // write the 19-byte header; odd ones have equal stamps and get the 14-byte header. Both
        // forms are thus read back.
        const UInt64 dts = 900000 + 3003 * n, pts = n % 2 ? dts : dts + 3003;
        const UInt32 size = videoUnits[n].first;
        s.Pes(video, false, Bytes(videoEs.begin() + videoAt, videoEs.begin() + videoAt + size), pts, dts);
        videoAt += size;
        videoExpected << pts << ',' << dts << ',' << size << ',' << (videoUnits[n].second ? "K_" : "__") << '\n';
        // One AC-3 frame lasts 1,536 samples at 48 kHz, which is 2,880 ticks of 90 kHz.
        const UInt64 apts = 900000 + 2880 * n;
        const UInt32 asize = audioUnits[n].first;
        s.Pes(audio, true, Bytes(audioEs.begin() + audioAt, audioEs.begin() + audioAt + asize), apts, apts);
        audioAt += asize;
        audioExpected << apts << ',' << apts << ',' << asize << ",K_\n";
        s.Null(null);
        if (n == 1) s.Section(pat, patArea), s.Section(pmt, pmtArea), s.Pcr(pcr);
    }
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before ffprobe opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(s.bytes().data()),
                                               static_cast<std::streamsize>(s.bytes().size()));

    const std::string streams =
        Shell("ffprobe -v error -f mpegts -show_entries stream=codec_name,id -of csv=p=0 " + path + " 2>&1");
    // The output must begin with these two lines, and text after them is accepted. Because of
    // 2>&1, an ffprobe message printed ahead of them makes the check fail and appears in the
    // report.
    EXPECT_EQ(streams.find("h264,0x1011\nac3,0x1100\n"), 0u) << streams;
    auto packets = [&](int stream) {  // one line per packet (without the side-data fields)
        std::istringstream in(Shell("ffprobe -v error -f mpegts -select_streams " + std::to_string(stream) +
                                    " -show_entries packet=pts,dts,size,flags -of csv=p=0 " + path + " 2>&1"));
        std::string lines;
        for (std::string line; std::getline(in, line);) {
            while (!line.empty() && line.back() == ',') line.pop_back();
            if (!line.empty()) lines += line + "\n";
        }
        return lines;
    };
    EXPECT_EQ(packets(0), videoExpected.str());
    EXPECT_EQ(packets(1), audioExpected.str());
}

// The control word holds a count of transfers, not of bytes; the width field is the power of two
// to scale it by. The shift binds tighter than the mask, so the field is moved down first and then
// cut to three bits.
UInt32 ItemBytes(const DmacLinkItem* item) {
    const UInt32 width = item->control >> dmac::kSrcWidthShift & 7;
    return (item->control & dmac::kCountMask) << width;
}

TEST(MuxStreamList, FillConsumeLocateAndTheDmaCopies) {
    UInt8 buffer[400] = {};
    MuxStreamList free(4, 0);
    ASSERT_EQ(free.Add(buffer, 60), 0u);
    ASSERT_EQ(free.Add(buffer + 100, 60), 0u);
    UInt8 source[100];
    for (UInt32 i = 0; i < 100; ++i) source[i] = static_cast<UInt8>(i + 1);
    // Fill spends the list's room as it copies: 60 bytes fill the first area and 40 go to the
    // second. Afterwards the total is 100, the remaining size 120 - 100 = 20, and the first free
    // address buffer + 140.
    EXPECT_EQ(free.Fill(source, 100), 0u);
    UInt32 total = 0, size = 0;
    EXPECT_EQ(free.GetTotal(&total), 0u);
    EXPECT_EQ(total, 100u);
    EXPECT_EQ(free.GetTotal(nullptr), MuxStreamList::kErrNoTotal);
    EXPECT_EQ(free.GetStreamSize(&size), 0u);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(free.GetFirstAddress(), buffer + 140);
    EXPECT_EQ(buffer[59], 60);
    EXPECT_EQ(buffer[100], 61);
    EXPECT_EQ(buffer[139], 100);
    EXPECT_EQ(buffer[140], 0);
    EXPECT_EQ(free.Fill(source, 21), MuxStreamList::kErrFillGet);  // more than the room

    MuxStreamList data(4, 0);
    data.Add(buffer, 0);
    data.Add(buffer, 30);
    data.Add(buffer + 200, 50);
    void* at = nullptr;
    // Offset 35 passes the empty area and the 30 bytes of the next, so it lands 5 bytes into the
    // area at buffer + 200.
    EXPECT_EQ(data.GetAddress(35, &at), 0u);
    EXPECT_EQ(at, buffer + 205);
    EXPECT_EQ(data.GetAddress(80, &at), 0u);
    EXPECT_EQ(at, nullptr);  // the stream size itself lies past the end
    EXPECT_EQ(data.Consume(0), 0u);
    EXPECT_EQ(data.Consume(40), 0u);  // drops the empty area, the first whole, 10 of the last
    EXPECT_EQ(data.GetNum(), 1u);
    EXPECT_EQ(data.GetFirstAddress(), buffer + 210);
    data.GetTotal(&total);
    EXPECT_EQ(total, 40u);
    EXPECT_EQ(data.Consume(41), MuxStreamList::kErrConsumeGet);

    // List to list: each step the smaller head, both lists consumed, physical addresses by
    // each list's own offset.
    alignas(4) static UInt8 items[16 * 64];
    DmacLinkedList dma(items, sizeof items, 0);
    // The second argument is subtracted from a processor address to get the address the DMA items
    // use. These offsets map buffer to 0x1000 for the source and 0x8000 for the destination, so
    // the expected items do not depend on where the array lies.
    MuxStreamList from(4, reinterpret_cast<intptr_t>(buffer) - 0x1000);
    MuxStreamList to(4, reinterpret_cast<intptr_t>(buffer) - 0x8000);
    from.Add(buffer, 80);
    from.Add(buffer + 80, 40);
    to.Add(buffer + 200, 0);
    to.Add(buffer + 200, 32);
    to.Add(buffer + 300, 80);
    // The steps are min(80, 32) = 32, then min(48, 80) = 48, then the 20 still wanted out of 40
    // and 32. The empty destination area gives no item. The source keeps 120 - 100 = 20 bytes, the
    // destination 112 - 100 = 12.
    EXPECT_EQ(from.CopyToListByDmac(&to, 100, &dma), 0u);
    struct Item {
        UInt32 destination, source, bytes;
    };
    const Item expectedItems[] = {{0x8000 + 200, 0x1000, 32}, {0x8000 + 300, 0x1000 + 32, 48}, {0x8000 + 348, 0x1000 + 80, 20}};
    ASSERT_EQ(dma.GetNum(), 3u);
    for (UInt32 i = 0; i < 3; ++i) {
        EXPECT_EQ(dma.GetItem(i)->destination, expectedItems[i].destination) << i;
        EXPECT_EQ(dma.GetItem(i)->source, expectedItems[i].source) << i;
        EXPECT_EQ(ItemBytes(dma.GetItem(i)), expectedItems[i].bytes) << i;
    }
    from.GetStreamSize(&size);
    EXPECT_EQ(size, 20u);
    to.GetStreamSize(&size);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(from.CopyToListByDmac(&to, 16, &dma), MuxStreamList::kErrDmaDestinationGet);  // 12 fit, then none

    dma.Clear();
    MuxStreamList out(4, reinterpret_cast<intptr_t>(buffer) - 0x1000);
    out.Add(buffer, 60);
    out.Add(buffer + 100, 60);
    // The destination is one flat range, so the items split only where the source areas do: 60
    // bytes, then 40 at 0x20000 + 60.
    EXPECT_EQ(out.CopyOutByDmac(0x20000, 100, &dma), 0u);
    ASSERT_EQ(dma.GetNum(), 2u);
    EXPECT_EQ(dma.GetItem(0)->destination, 0x20000u);
    EXPECT_EQ(dma.GetItem(1)->destination, 0x20000u + 60);
    EXPECT_EQ(dma.GetItem(1)->source, 0x1000u + 100);
    out.GetStreamSize(&size);
    EXPECT_EQ(size, 20u);
}

TEST(MuxStreamList, TheDumpListsEveryArea) {
    MonCtrl mon("MUXLIST", true);
    MuxStreamList empty(2, 0);
    // Capture has to start before Dump, which prints to standard output. With no areas, the dump
    // is the count between two rows of 41 dashes, and each line ends in CR LF.
    testing::internal::CaptureStdout();
    empty.Dump(mon);
    const std::string dashes(41, '-');
    EXPECT_EQ(testing::internal::GetCapturedStdout(), dashes + "\r\nlist num : 0\r\n" + dashes + "\r\n");
}

}  // namespace ts_packet_generator_test
