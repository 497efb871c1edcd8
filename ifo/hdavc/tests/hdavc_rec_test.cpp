// The recording object without a medium, through the API and the front end: the date
// caption's five PES packets and their table, the caption texts of the four date forms,
// and the dump of the recording attribute.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_rledata.h"
#include "ifo/hdavc/IF/hdavc_rec.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"

namespace hdavc_rec_test {

// Registers the list only when it is absent, because SetUp calls this before every test and the
// tests can share one process.
void hdavc_instance_list() {
    if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
}

// The packet table is little-endian, while the fields inside the PES packets and their segments
// are big-endian, hence the two readers.
UInt32 le32(const UInt8* p) { return UInt32{p[0]} | UInt32{p[1]} << 8 | UInt32{p[2]} << 16 | UInt32{p[3]} << 24; }
UInt32 be16(const UInt8* p) { return UInt32{p[0]} << 8 | p[1]; }
// Joins the 33 bits of a PES time stamp from its 3, 15 and 15 bit groups and drops the marker bits
// between them unchecked. For 900000 the last three bytes give 27 << 15, 119 << 7 and 32, which
// add up to 900000 again.
UInt64 time_stamp(const UInt8* p) {
    return (UInt64{p[0]} >> 1 & 7) << 30 | UInt64{p[1]} << 22 | (UInt64{p[2]} >> 1) << 15 | UInt64{p[3]} << 7 |
           p[4] >> 1;
}

// One PES packet of a caption as the table names it.
struct Packet {
    UInt32 offset, size;
    // A real stamp has at most 33 bits, so ~0 cannot be mistaken for one.
    UInt64 pts, dts;  // dts ~0 when there is none
    // Points into the vector given to packets_of, so that vector must outlive the packet and must
    // not be resized meanwhile.
    const UInt8* segment;
    UInt32 segmentSize;
};

// Returns an empty list when the signature or the packet count is wrong, so callers assert a size
// of five before they index it. The buffer must hold the whole table and the packets it names.
std::vector<Packet> packets_of(const std::vector<UInt8>& out) {
    std::vector<Packet> list;
    if (std::memcmp(out.data(), "PESI0100", 8) != 0 || le32(&out[16]) != 5) return list;
    for (UInt32 i = 0; i < 5; ++i) {
        // Each table entry is an offset and a size of 4 bytes each, starting at byte 20; five
        // entries therefore end at byte 60, where the first packet is expected.
        Packet p{le32(&out[20 + 8 * i]), le32(&out[24 + 8 * i]), 0, ~0ull, nullptr, 0};
        const UInt8* h = &out[p.offset];
        EXPECT_EQ(h[0] << 16 | h[1] << 8 | h[2], 1) << "a start code at packet " << i;
        EXPECT_EQ(h[3], 0xBDu);
        EXPECT_EQ(be16(h + 4), p.size - 6) << "the PES length counts what follows it";
        // Nine fixed header bytes plus the count of optional ones in h[8]: 5 for a PTS alone makes
        // 14, 10 for PTS and DTS makes 19.
        const UInt32 headerSize = 9u + h[8];
        p.pts = time_stamp(h + 9);
        // 0xC0 flags both stamps; the DTS then follows the 5-byte PTS that starts at byte 9.
        if (h[7] == 0xC0) p.dts = time_stamp(h + 14);
        p.segment = h + headerSize;
        p.segmentSize = p.size - headerSize;
        // A segment is a type byte, a 16-bit length and that many payload bytes, hence the 3.
        EXPECT_EQ(3 + be16(p.segment + 1), p.segmentSize) << "the segment fills packet " << i;
        list.push_back(p);
    }
    return list;
}

// The coded object data of the caption: after the 14-byte object header.
std::vector<UInt8> coded_text(const std::string& text) {
    // Sizes first, then encodes into a buffer of exactly that size. The expected bytes come from
    // the library's own encoder, so the tests check how the coded text is packed, not the look of
    // the glyphs.
    RLEImageInfo info{};
    EXPECT_EQ(hdAvcIfo_RLEData::GetTextSize(text.c_str(), &info), 0u);
    std::vector<UInt8> coded(info.size);
    EXPECT_EQ(hdAvcIfo_RLEData::EncodeText(text.c_str(), coded.data()), 0u);
    return coded;
}

class HdavcDateCaption : public ::testing::Test {
protected:
    void SetUp() override {
        hdavc_instance_list();
        // The instance list has to be registered before the API object is built. mp_front is
        // reached through that object and is not deleted on its own, so it is of no use once
        // TearDown has run.
        mp_api = new hdAvcIfo_If(nullptr, 2);
        mp_front = mp_api->GetSequence()->GetLib()->GetHdAvcIfo();
        ASSERT_NE(mp_front, nullptr);
    }
    void TearDown() override { delete mp_api; }
    hdAvcIfo_If* mp_api = nullptr;
    hdAvcIfo* mp_front = nullptr;
};

constexpr char kPad = static_cast<char>(0xFF);


// The display set of one text: the table before the packets, the segments in their order
// with their time stamps back from T (the object's by its text's decode time), the
// composition on the picture's lower middle, its state by the composition number.
TEST_F(HdavcDateCaption, TheFivePacketsOfATextAndTheirTimeStamps) {
    struct Case {
        std::string text;
        UInt32 number, low, high;
        UInt32 decode;  // ticks for the text
    };
    const std::string longest(36, '8');
    // The decode ticks are 4.86 per character, rounded up: 5 characters give 24.3, so 25, and 36
    // give 174.96, so 175. The second time is just above 32 bits, so going back 5923 ticks borrows
    // from the high word; number 300 does not fit the object's 8-bit version.
    const Case cases[] = {{"", 0, 900000, 0, 0},
                          {"12:00", 1, 2000, 1, 25},
                          {longest, 300, 0xFFFFFFF0u, 0, 175},
                          {" 2008-1-2  3:04:05am ", 7, 5000, 0, 103}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The 0xEE filling shows afterwards whether anything was written behind the last packet.
        std::vector<UInt8> out(0x10000, 0xEE);
        ASSERT_EQ(mp_front->GetPgStreamCmd(c.number, c.low, c.high, c.text.c_str(), out.data()), 0u);
        const std::vector<Packet> list = packets_of(out);
        ASSERT_EQ(list.size(), 5u);
        EXPECT_EQ(list[0].offset, 60u);
        for (UInt32 i = 1; i < 5; ++i) EXPECT_EQ(list[i].offset, list[i - 1].offset + list[i - 1].size) << i;
        const UInt64 t = UInt64{c.high} << 32 | c.low;
        const UInt64 mask = 0x1ffffffffull;
        // In packet order: composition, window, palette, object, end. With T at 900000 and an
        // empty text these are 900000, 899909 and three times 894077; a longer text moves only the
        // last two later.
        const UInt64 pts[5] = {t, t - 91, t - 5923, t - 5923 + c.decode, t - 5923 + c.decode};
        const bool hasDts[5] = {true, true, false, true, false};
        const UInt8 types[5] = {0x16, 0x17, 0x14, 0x15, 0x80};
        for (UInt32 i = 0; i < 5; ++i) {
            EXPECT_EQ(list[i].pts, pts[i] & mask) << "segment " << i;
            // The packets with a DTS share one value, the moment 5923 ticks before T, whatever the
            // text's length.
            EXPECT_EQ(list[i].dts, hasDts[i] ? (t - 5923) & mask : ~0ull) << "segment " << i;
            EXPECT_EQ(list[i].size, list[i].segmentSize + (hasDts[i] ? 19 : 14)) << "segment " << i;
            EXPECT_EQ(list[i].segment[0], types[i]) << "segment " << i;
        }
        const UInt8* pcs = list[0].segment + 3;
        EXPECT_EQ(be16(pcs), 1920u);
        EXPECT_EQ(be16(pcs + 2), 1080u);
        EXPECT_EQ(pcs[4], 0x40u) << "the 60 Hz picture rate";
        EXPECT_EQ(be16(pcs + 5), c.number & 0xffff);
        EXPECT_EQ(pcs[7], c.number == 0 ? 0x80u : 0x40u) << "a new epoch with the first caption only";
        EXPECT_EQ(pcs[10], 1u) << "one object";
        const UInt8 object[8] = {0, 0, 0, 0, 0x03, 0x80, 0x03, 0x84};
        EXPECT_EQ(std::memcmp(pcs + 11, object, 8), 0) << "object 0 in window 0 at 896, 900";
        // The window starts at the object's position and stays inside the picture: 896 + 896 is
        // 1792 of 1920, and 900 + 36 is 936 of 1080.
        const UInt8 window[10] = {1, 0, 0x03, 0x80, 0x03, 0x84, 0x03, 0x80, 0, 36};
        EXPECT_EQ(std::memcmp(list[1].segment + 3, window, 10), 0) << "one window 896 wide, 36 high";
        // The same bytes are expected for every caption number; only the object's version below
        // follows the number.
        const UInt8 palette[12] = {0, 0, 0, 0x10, 0x80, 0x80, 0x80, 1, 0xE8, 0x80, 0x80, 0xFF};
        EXPECT_EQ(std::memcmp(list[2].segment + 3, palette, 12), 0) << "half-transparent black, opaque white";
        const UInt8* ods = list[3].segment + 3;
        const std::vector<UInt8> coded = coded_text(c.text);
        RLEImageInfo info{};
        hdAvcIfo_RLEData::GetTextSize(c.text.c_str(), &info);
        EXPECT_EQ(be16(ods), 0u);
        // Only the low byte is kept, so caption 300 has version 44, while the composition above
        // carries the full 300.
        EXPECT_EQ(ods[2], c.number & 0xff) << "the object's version";
        EXPECT_EQ(ods[3], 0xC0u);
        // This 24-bit length also counts the 4 bytes of width and height that precede the coded
        // lines.
        EXPECT_EQ(UInt32{ods[4]} << 16 | be16(ods + 5), coded.size() + 4);
        EXPECT_EQ(be16(ods + 7), info.width);
        EXPECT_EQ(be16(ods + 9), 36u);
        // 14 is the 3-byte segment header plus 11 bytes of object header: number, version, flags,
        // length, width and height.
        EXPECT_EQ(list[3].segmentSize, 14 + coded.size());
        EXPECT_TRUE(std::equal(coded.begin(), coded.end(), ods + 11)) << "the text's coded lines";
        EXPECT_EQ(list[4].segmentSize, 3u) << "an end segment has no payload";
        const Packet& last = list[4];
        EXPECT_EQ(out[last.offset + last.size], 0xEEu) << "nothing past the last packet";
    }
}

// What is refused writes nothing: a time stamp of more than 33 bits, a text longer than 36
// characters, no text or no buffer.
TEST_F(HdavcDateCaption, TooLongATextOrTooLargeATimeIsRefused) {
    std::vector<UInt8> out(0x10000, 0xEE);
    // A high word of 2 sets bit 33, one more than a stamp can hold; a high word of 1 is accepted
    // in the test above.
    EXPECT_EQ(mp_front->GetPgStreamCmd(0, 0, 2, "1", out.data()), 0xa0810001u);
    EXPECT_EQ(mp_front->GetPgStreamCmd(0, 0, 0, std::string(37, '1').c_str(), out.data()), 0xa0800001u);
    EXPECT_EQ(out[0], 0xEEu) << "no table without all five packets";
    // The call is overloaded for a text and for a date, so a bare nullptr would be ambiguous; the
    // typed null pointer below selects the date form.
    EXPECT_EQ(mp_front->GetPgStreamCmd(0, 0, 0, static_cast<const char*>(nullptr), out.data()), 0xa0810001u);
    EXPECT_EQ(mp_front->GetPgStreamCmd(0, 0, 0, "1", nullptr), 0xa0810001u);
    const hdAvcIfo_RecDateTime* none = nullptr;
    EXPECT_EQ(mp_front->GetPgStreamCmd(0, 0, 0, none, out.data()), 0xa0810001u);
    EXPECT_EQ(out[0], 0xEEu);
    // A 36-character text still fits.
    EXPECT_EQ(mp_front->GetPgStreamCmd(0, 0, 0, std::string(36, '1').c_str(), out.data()), 0u);
}

// The date forms of the recording's PG type, through the API as the stream writer asks: the
// object carries the text the date gives, padded to a steady width with blank glyphs.
TEST_F(HdavcDateCaption, TheDateFormsOfThePgType) {
    struct Case {
        UInt32 pgType;
        hdAvcIfo_RecDateTime date;
        std::string text;
    };
    const std::string two(2, kPad), one(1, kPad);
    // Pads in front make up for one-digit days and months: types 1 and 3 come to 23 characters,
    // type 2 to 21, type 4 to 24. The hour keeps two places with a leading blank. Hour 0 reads 12
    // am and hour 12 reads 12 pm except in the 24-hour type 2. A month of 13 gives dashes, type 0
    // a single pad, and the date's first field, -60 in one row, leaves the text alone.
    const Case cases[] = {
        {1, {0, 2008, 1, 2, 3, 4, 5, 0}, two + " 2008-1-2  3:04:05am "},
        {1, {0, 2008, 11, 2, 0, 4, 5, 0}, one + " 2008-11-2 12:04:05am "},
        {1, {0, 2008, 11, 12, 12, 59, 0, 0}, " 2008-11-12 12:59:00pm "},
        {2, {-60, 2008, 12, 25, 13, 4, 5, 0}, " 25-12-2008 13:04:05 "},
        {2, {0, 2008, 12, 25, 0, 4, 5, 0}, " 25-12-2008  0:04:05 "},
        {2, {0, 2009, 3, 5, 23, 0, 9, 0}, two + " 5-3-2009 23:00:09 "},
        {3, {0, 2010, 7, 14, 18, 30, 0, 0}, one + " 7-14-2010  6:30:00pm "},
        {4, {0, 2010, 7, 4, 11, 5, 6, 0}, one + " JUL 4 2010 11:05:06am "},
        {4, {0, 2010, 13, 24, 12, 0, 0, 0}, " --- 24 2010 12:00:00pm "},
        {0, {0, 2010, 7, 4, 11, 5, 6, 0}, one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pgType);
        SCOPED_TRACE(c.text);
        char text[hdAvcIfo_Rec::kPgMaxText + 1];
        hdAvcIfo_Rec::FormatPgDateText(c.pgType, c.date, text);
        EXPECT_EQ(std::string(text), c.text);
        const hdAvcIfo_RecAttribute attribute{17, 0, 0, 2, 1, c.pgType};
        // The date call takes no form of its own, so the attribute has to be set before the stream
        // is asked for.
        ASSERT_EQ(mp_api->SetRecAttribute(&attribute), 0u);
        std::vector<UInt8> out(0x10000, 0);
        ASSERT_EQ(mp_api->GetPgStream(3, 1000000, 0, &c.date, out.data()), 0u);
        const std::vector<Packet> list = packets_of(out);
        ASSERT_EQ(list.size(), 5u);
        const std::vector<UInt8> coded = coded_text(c.text);
        ASSERT_EQ(list[3].segmentSize, 14 + coded.size());
        EXPECT_TRUE(std::equal(coded.begin(), coded.end(), list[3].segment + 14));
        // Rounds up in whole numbers: 23 characters give (11178 + 99) / 100 = 112 ticks, so the
        // object's PTS is 994189.
        const UInt32 decode = static_cast<UInt32>((486 * c.text.size() + 99) / 100);
        EXPECT_EQ(list[3].pts, 1000000u - 5923 + decode) << "the decode time of the whole text, pads included";
    }
}

// The recording attribute as the console's REC section prints it.
TEST_F(HdavcDateCaption, TheRecAttributeDump) {
    const hdAvcIfo_RecAttribute attribute{22, 1, 1, 2, 1, 4};
    ASSERT_EQ(mp_api->SetRecAttribute(&attribute), 0u);
    mp_front->GetRec()->SetPlayListDivide(1);
    // The monitor is enabled before the dump, and stdout is captured around the dump alone.
    hdAvcIfo_Mon::Err().SetEnable(true);
    testing::internal::CaptureStdout();
    mp_front->GetRec()->DumpRecAttribute();
    const std::string out = testing::internal::GetCapturedStdout();
    // Each line is searched with its CR LF, so a longer value that merely begins the same does not
    // pass; the order of the lines is not checked.
    for (const char* line : {"<Rec Attribute>", "  Stream Handle  : CLOSED 00000000", "  Video Type     : AVC",
                             "  Picture Type   : PROGRESSIVE", "  Audio Type     : L-PCM", "  Audio Ch       : 2",
                             "  Aspect Ratio   : 16:9", "  PG Type        : Month(Str)/Day/Year",
                             "  Resolution     : 1920x1080", "  HorizontalSize : 1920", "  Profile/Level  : MAIN/4.0",
                             "  TV System      : NTSC", "  PL Divide      : ENABLE", "<Rec Internal Parameter>",
                             "  EP Counter     : 0", "  PlayItem ID    : 0", "<Overlap File Name>",
                             "  Reserved Num  : 0"})
        EXPECT_NE(out.find(std::string(line) + "\r\n"), std::string::npos) << line << " in " << out;
    EXPECT_FALSE(mp_front->GetRec()->IsStreamOpened());
}

}  // namespace hdavc_rec_test
