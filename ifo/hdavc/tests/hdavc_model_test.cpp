// The clip file model in memory: its parameters, utilities and naming, the EP map, the
// extension-data and maker-private frameworks and the clip's blocks, with files read
// from images laid out here byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "sim/testkit/testkit.h"

namespace hdavc_model_test {

using Bytes = std::vector<UInt8>;

// Big-endian, as the clip files are read; bits above the low 16 are dropped.
void put16(Bytes& b, UInt32 v) {
    b.push_back(static_cast<UInt8>(v >> 8));
    b.push_back(static_cast<UInt8>(v));
}
void put32(Bytes& b, UInt32 v) {
    put16(b, v >> 16);
    put16(b, v & 0xffff);
}

// An ExtensionData area with the given entries, each followed by its data block.
Bytes ext_area(const std::vector<std::pair<UInt16, Bytes>>& entries) {
    // The head is 12 bytes and each entry another 12: two 2-byte ids, an address and a length.
    // With three entries the data blocks start at byte 48.
    UInt32 blockStart = 12 + 12 * static_cast<UInt32>(entries.size());
    UInt32 at = blockStart;
    Bytes head, blocks;
    for (const auto& e : entries) {
        put16(head, e.first);
        put16(head, 0x0100);
        // Addresses count from the start of the area. at moves on by each block's size, so the
        // blocks lie end to end in the order of the entries.
        put32(head, at);
        put32(head, static_cast<UInt32>(e.second.size()));
        at += static_cast<UInt32>(e.second.size());
        blocks.insert(blocks.end(), e.second.begin(), e.second.end());
    }
    Bytes area;
    // The length field does not count its own 4 bytes.
    put32(area, at - 4);
    put32(area, blockStart);
    // The entry count is a single byte, the last of the 12-byte head, after three zero bytes.
    area.insert(area.end(), {0, 0, 0, static_cast<UInt8>(entries.size())});
    area.insert(area.end(), head.begin(), head.end());
    area.insert(area.end(), blocks.begin(), blocks.end());
    return area;
}

// The model objects in the tests take the addresses of file and ver, which as fixture members
// outlive the objects local to a test body.
struct HdavcClipModel : ::testing::Test {
    hdAvcIfo_File file{2};
    hdAvcIfo_Ver ver{2};
    void Attach(const Bytes& b) { file.AttachImage(static_cast<UInt32>(b.size()), b.data()); }
};

}  // namespace hdavc_model_test

using hdavc_model_test::HdavcClipModel;
using namespace hdavc_model_test;

// No store is running here: every read fails and every getter answers its default. A machine
// of the case's own, so that no store an earlier case started is running.
TEST(HdavcModel, ParametersUtilitiesNamingAndStatusOfAnEmptyStore) {
    testkit::fresh_machine("hdavc-model");
    EXPECT_EQ(hdAvcIfo_Param::GetMaxClipNum(), 4000);
    EXPECT_EQ(hdAvcIfo_Param::GetPacketUnit(), 1024u);
    EXPECT_EQ(hdAvcIfo_Param::GetMaxEpFineNum(2), 46000u);
    EXPECT_EQ(hdAvcIfo_Param::GetMaxEpFineNum(4), 96000u);
    EXPECT_EQ(hdAvcIfo_Param::GetWriteRetryCount(), 1u) << "a failed read";
    EXPECT_EQ(hdAvcIfo_Param::GetRecInfoSizeMargin(0), 204800u);
    EXPECT_TRUE(hdAvcIfo_Param::GetMonFlagBit0()) << "ERR on when the item cannot be read";
    char version[5] = {};
    hdAvcIfo_Param::GetClipPrivDataVersion(4, version);
    EXPECT_STREQ(version, "0003");

    char digits[8] = "xxxxxxx";
    // The width is fixed: a wide field is padded with zeros on the left, while a narrow one loses
    // the high digits without an error, 1234 becoming 234.
    hdAvcIfo_Util::NumToDigits(1234, digits, 7);
    EXPECT_EQ(std::string(digits, 7), "0001234");
    hdAvcIfo_Util::NumToDigits(1234, digits, 3);
    EXPECT_EQ(std::string(digits, 3), "234");
    UInt8 byte = 0x5a;
    // Three bits from position 6 would end at 9, past the eight bits of a byte. The call answers 3
    // and leaves the byte untouched.
    EXPECT_EQ(hdAvcIfo_Util::SetBits8(6, 3, 7, &byte), 3u);
    EXPECT_EQ(byte, 0x5a);
    EXPECT_EQ(hdAvcIfo_Util::GetBits32(0, 32, 0xffffffff), 0u) << "an empty mask";
    // Characters are not checked to be digits: 'A' is 65 and '0' is 48, so it counts as 17.
    EXPECT_EQ(hdAvcIfo_Util::DigitsToNum("0000A"), 17u);
    // One second after 23:59:59 on 28 February. 2024 is a leap year, 1900 is a century year
    // without a leap day, and 2000 can be divided by 400 and has one.
    const struct {
        UInt32 year, month, day;
    } dates[] = {{2024, 2, 29}, {1900, 3, 1}, {2000, 2, 29}};
    for (const auto& d : dates) {
        hdAvcIfo_Util::DateValues v{d.year, 2, 28, 23, 59, 59};
        // Times run at 45000 ticks a second, so this adds exactly one second and has to carry
        // through minute, hour and day.
        hdAvcIfo_Util::AddTime(45000, &v);
        EXPECT_EQ(v.month * 100 + v.day, d.month * 100 + d.day) << d.year;
        EXPECT_EQ(v.hour + v.minute + v.second, 0u);
    }
    hdAvcIfo_Util::DateValues back{2025, 1, 1, 0, 0, 0};
    // The same second taken away has to borrow through every field, the year included.
    hdAvcIfo_Util::SubTime(45000, &back);
    EXPECT_EQ(back.year * 10000 + back.month * 100 + back.day, 20241231u);
    EXPECT_EQ(back.hour * 10000 + back.minute * 100 + back.second, 235959u);
    hdAvcIfo_Util::TimeZoneForm zone{0, 1, 1, 15};
    // A date of zeros counts as no date and clears valid. valid starts at 9, so either answer has
    // to be written by the call.
    hdAvcIfo_Util::DateValues zero{}, some{2025, 6, 1, 12, 0, 0};
    hdAvcIfo_Util::DateTimeRecord record{};
    UInt8 valid = 9;
    hdAvcIfo_Util::JoinDateTime(&zone, &zero, &valid, &record);
    EXPECT_EQ(valid, 0);
    hdAvcIfo_Util::JoinDateTime(&zone, &some, &valid, &record);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(record.timezone, 0) << "hours 15: unknown";

    hdAvcIfo_Ver ver(4);
    // The first call answers 0 and the second 1, yet the stored version is 0200 after both. The
    // result must not be taken as proof of a change.
    EXPECT_EQ(ver.SetVersion(8, "02a0"), 0u);
    EXPECT_EQ(ver.SetVersion(8, "0300"), 1u);
    EXPECT_STREQ(ver.GetVersion(8), "0200") << "a BD record keeps its version";
    EXPECT_EQ(ver.GetExtDataIdCode(3, 0), 0);
    EXPECT_STREQ(ver.GetVersion(3), ver.GetVersion(1));

    const struct {
        UInt32 kind;
        const char* ext;
        UInt32 length;
        const char* playLists;
    } forms[] = {{5, ".MPL", 9, "\\PRIVATE\\AVCHD\\BDMV\\PLAYLIST"}, {4, ".mpls", 10, "\\BDMV\\PLAYLIST"},
                 {2, ".MPL", 9, "\\AVCHD\\BDMV\\PLAYLIST"}};
    for (const auto& f : forms) {
        // A new file object has empty paths and a name length of 0. Building the config with a
        // pointer to it fills them in, so the config has to come before any use of the paths.
        hdAvcIfo_File file(f.kind);
        EXPECT_EQ(file.GetDbFileNameLength(), 0u);
        EXPECT_STREQ(file.GetBdmvPath(), "");
        EXPECT_EQ(file.HasDfsIf(), 0u);
        hdAvcIfo_Config config(&file, f.kind);
        // The extension is added in place, so the buffer needs room for it: five digits, up to
        // five more characters and the NUL.
        char name[16] = "00001";
        file.AppendPlayListExt(name);
        EXPECT_EQ(std::string(name), std::string("00001") + f.ext);
        EXPECT_EQ(file.GetDbFileNameLength(), f.length);
        EXPECT_STREQ(file.GetPlayListPath(), f.playLists);
    }
    hdAvcIfo_File dvd(0);
    hdAvcIfo_Config dvdConfig(&dvd, 0);
    EXPECT_STREQ(dvd.GetAvchdPath(), dvd.GetBdmvPath());
    // 7 is outside the named states. It gets a fallback name and does not count as updated.
    EXPECT_STREQ(hdAvcIfo_Status::GetStatusName(7), "UNKNOWN_STATUS");
    EXPECT_STREQ(hdAvcIfo_Status::GetStatusName(3), "PROHIBIT_UPDATE");
    EXPECT_FALSE(hdAvcIfo_Status(7).IsUpdated());
}

TEST_F(HdavcClipModel, TheEpMapSharesCoarseEntriesAndClassesItsIPictureEnds) {
    UInt32 rc = 1;
    // The constructor reports through rc, which starts at 1 so that a result left unwritten fails
    // the check.
    hdAvcIfo_CPI cpi(&file, 100, 1000, &rc);
    ASSERT_EQ(rc, 0u);
    cpi.InitDefault();
    // 90 kHz PTS >> 9: the first three differ only in bits 19..9 of the PTS; the fourth
    // carries into bit 20; the fifth lies in the next 0x20000-packet block.
    const UInt32 pts24[] = {0x100, 0x180, 0x7ff, 0x800, 0x801};
    const UInt32 sizes[] = {100, 100, 100, 100, 100};
    std::vector<EpEntryRecord> records;
    // The record of index 3 is 0x20000 packets long, which pushes the fifth entry into the next
    // block. The SPNs are 10, 110, 210, 310 and 310 + 0x20000.
    for (int i = 0; i < 5; ++i) records.push_back(EpEntryRecord::Make(pts24[i], i == 3 ? 0x20000 : sizes[i], 100));
    UInt32 next = 0;
    ASSERT_EQ(cpi.AddEntryPoints(records.data(), 5, 10, &next), 0u);
    // The first SPN plus all five sizes: the place where the next entry would start.
    EXPECT_EQ(next, 10u + 400 + 0x20000);
    UInt32 coarse = 0, fine = 0;
    cpi.GetEpNum(0, &coarse, &fine);
    EXPECT_EQ(fine, 5u);
    // 0x7ff >> 11 is 0 and 0x800 >> 11 is 1, so entry 3 opens a second coarse entry. Entry 4
    // shares those time bits but lies in another SPN block and opens the third.
    EXPECT_EQ(coarse, 3u) << "a new coarse entry at bit 19 and at the SPN block";
    UInt32 words[3] = {};
    EXPECT_EQ(cpi.GetEntryRecord(1, words), 0u);
    EXPECT_EQ(words[0] & 0xffffff, 0x180u);
    EXPECT_EQ(words[2], 682u) << "100 packets are class 1";
    EpEntryInfo info{};
    ASSERT_EQ(cpi.GetEntryInfo(4, &info), 0u);
    EXPECT_EQ(info.spn, 10u + 300 + 0x20000);
    UInt32 index = 0;
    // SPN 215 lies between 210 and 310 and belongs to the entry that starts at 210.
    EXPECT_EQ(cpi.SearchEntryBySpn(215, &index), 0u);
    EXPECT_EQ(index, 2u);
    // Entry times are the 24-bit value shifted left by 8. 0x39000 lies after entry 1 at 0x18000
    // and before entry 2 at 0x7ff00.
    EXPECT_EQ(cpi.SearchEntryByTime(0, 0xffffff, 0x390 << 8, &index), 0u);
    EXPECT_EQ(index, 1u) << "the entry at or before the time";
    // Adding no records is allowed and hands the start SPN back unchanged.
    EXPECT_EQ(cpi.AddEntryPoints(records.data(), 0, 77, &next), 0u);
    EXPECT_EQ(next, 77u);
    // Class 7: a time and an SPN, no byte count.
    EpEntryRecord big = EpEntryRecord::Make(0x500, 10, 0x7ffff);
    ASSERT_EQ(cpi.AddEntryPoints(&big, 1, 0x40000, &next), 0u);
    // The call returns an error code and still fills in the SPN and the time; only the byte count
    // is 0. A caller that stops at any nonzero result would lose the two good values.
    EXPECT_EQ(cpi.GetEntryInfo(5, &info), 0xa0510023u);
    EXPECT_EQ(info.spn, 0x40000u);
    EXPECT_EQ(info.time, 0x500u << 8);
    EXPECT_EQ(info.iEndBytes, 0u);
    // Clearing has to reset both levels, as coarse entries without fine ones would refer to
    // nothing.
    EXPECT_EQ(cpi.SetEntryNum(0), 0u);
    cpi.GetEpNum(0, &coarse, &fine);
    EXPECT_EQ(coarse + fine, 0u);

    // Two stream PID entries in a file; and counts above a fixed capacity.
    Bytes two;
    put32(two, 40);
    // The last byte is the number of stream PIDs, 2. The image is then filled up to its stated
    // length, so the number is the reason for the refusal.
    two.insert(two.end(), {0, 1, 0, 2});
    two.resize(44);
    Attach(two);
    EXPECT_EQ(cpi.Read(), 0xa0510007u);
    Bytes many;
    put32(many, 20 + 8 * 200);
    many.insert(many.end(), {0, 1, 0, 1, 0x10, 0x11});
    // Forty-eight bits hold the stream type, 16 bits of coarse count and 18 bits of fine count.
    // The 200 coarse entries are over the 100 this map was built for, while the single fine entry
    // would fit.
    UInt64 bits = 1ull << 34 | 200ull << 18 | 1;
    for (int i = 5; i >= 0; --i) many.push_back(static_cast<UInt8>(bits >> (8 * i)));
    // The image is longer than the block claims, so the error is about the count and not about its
    // end.
    many.resize(2000);
    Attach(many);
    EXPECT_EQ(cpi.Read(), 0xa0510007u);
    EXPECT_EQ(cpi.GetEntryInfo(0, &info), 0xa0810001u) << "a refused read leaves no entries behind";
}

// The look-ups at the edges of an EP map: its first and last entries, a key before the first
// entry or past the last, a coarse boundary, and an SPN range that holds only some entries.
TEST_F(HdavcClipModel, EpMapLookUpsAtItsEdges) {
    UInt32 rc = 1;
    hdAvcIfo_CPI cpi(&file, 100, 1000, &rc);
    ASSERT_EQ(rc, 0u);
    cpi.InitDefault();
    // Times 0x10000, 0x18000, 0x7ff00, 0x80000, 0x80100; SPNs 10, 110, 210, 310, 0x20136.
    // Coarse entries start at entries 0, 3 (PTS bit 19) and 4 (the next SPN block).
    const UInt32 pts24[] = {0x100, 0x180, 0x7ff, 0x800, 0x801};
    std::vector<EpEntryRecord> records;
    for (int i = 0; i < 5; ++i) records.push_back(EpEntryRecord::Make(pts24[i], i == 3 ? 0x20000 : 100, 100));
    UInt32 next = 0;
    ASSERT_EQ(cpi.AddEntryPoints(records.data(), 5, 10, &next), 0u);
    // Each row gives an SPN range, a time and the expected entry. The range comes first: from 110
    // to 210 only entries 1 and 2 take part, so time 0 answers 1 and the latest time answers 2.
    // Pairs such as 0x7ffff and 0x80000 lie on both sides of a coarse boundary.
    const struct {
        UInt32 first, last, time, index;
    } times[] = {
        {0, 0xffffffff, 0, 0},          {0, 0xffffffff, 0x10000, 0},    {0, 0xffffffff, 0x17fff, 0},
        {0, 0xffffffff, 0x7ff00, 2},    {0, 0xffffffff, 0x7ffff, 2},    {0, 0xffffffff, 0x80000, 3},
        {0, 0xffffffff, 0x800ff, 3},    {0, 0xffffffff, 0x80100, 4},    {0, 0xffffffff, 0xffffffff, 4},
        {110, 210, 0, 1},               {110, 210, 0xffffffff, 2},      {110, 210, 0x18000, 1},
        {310, 0xffffffff, 0x10000, 3},  {310, 0xffffffff, 0xffffffff, 4},
    };
    for (const auto& t : times) {
        // Names the row in a failure message, which would otherwise show only the two indices.
        SCOPED_TRACE(testing::Message() << t.first << "-" << t.last << " @" << t.time);
        UInt32 index = 99;
        EXPECT_EQ(cpi.SearchEntryByTime(t.first, t.last, t.time, &index), 0u);
        EXPECT_EQ(index, t.index);
    }
    const struct {
        UInt32 spn, index;
    } spns[] = {{0, 0}, {10, 0}, {109, 0}, {110, 1}, {309, 2}, {310, 3}, {0x20135, 3}, {0x20136, 4}, {0xffffffff, 4}};
    for (const auto& p : spns) {
        SCOPED_TRACE(p.spn);
        UInt32 index = 99;
        EXPECT_EQ(cpi.SearchEntryBySpn(p.spn, &index), 0u);
        EXPECT_EQ(index, p.index);
    }
    UInt32 spn = 0;
    // Drops entry 4 and what follows it and reports the SPN where the first dropped entry began,
    // the new end of the clip's mapped part.
    ASSERT_EQ(cpi.TruncateEntries(4, &spn), 0u);
    EXPECT_EQ(spn, 0x20136u) << "the cut at the last entry";
    UInt32 coarse = 0, fine = 0;
    cpi.GetEpNum(0, &coarse, &fine);
    EXPECT_EQ(fine, 4u);
    EXPECT_EQ(coarse, 2u) << "the coarse entry of the dropped entry goes with it";
    // Four entries are left, so index 4 is now one past the last.
    EXPECT_EQ(cpi.TruncateEntries(4, &spn), 0xa0810001u);
}

// A clip information file whose coarse entries point at fine entries it does not hold, or
// not in increasing order, is refused when read: the searches walk the fine entries between
// two coarse entries and would leave the table.
TEST_F(HdavcClipModel, AnEpMapWhoseCoarseEntriesLeaveTheFineTableIsRefused) {
    // Two coarse and three fine entries; the coarse entries' references to the fine table.
    auto cpi_bytes = [](UInt32 ref0, UInt32 ref1) {
        Bytes b;
        // 20 fixed bytes, two coarse entries of 8 and three fine ones of 4: 48 bytes after the
        // length field.
        put32(b, 20 + 8 * 2 + 4 * 3);
        b.insert(b.end(), {0, 1, 0, 1, 0x10, 0x11});
        // The same packed 48 bits as in the over-capacity image above, here with 2 coarse and 3
        // fine entries.
        const UInt64 bits = 1ull << 34 | 2ull << 18 | 3;
        for (int i = 5; i >= 0; --i) b.push_back(static_cast<UInt8>(bits >> (8 * i)));
        // Counted from the byte pair with the number of stream PIDs: that pair, the PID, the 6
        // packed bytes and this address itself make 14.
        put32(b, 14);
        // Where the fine table starts, counted from this field: its own 4 bytes and the 16 of the
        // coarse entries.
        put32(b, 4 + 8 * 2);
        // The reference to the fine table takes the upper 18 bits of the word and the time the
        // lower 14. The second word is the SPN.
        put32(b, ref0 << 14 | 0);
        put32(b, 0);
        put32(b, ref1 << 14 | 1);
        put32(b, 0x20000);
        // The class is in the top bits, the fine time starts at bit 17 and the low 17 bits hold
        // the SPN, 0, 100 and 200 here.
        for (UInt32 f = 0; f < 3; ++f) put32(b, 1u << 28 | f << 17 | f * 100);
        return b;
    };
    const struct {
        UInt32 ref0, ref1, result;
    } cases[] = {{0, 2, 0}, {0, 3, 0xa0510007}, {0, 0, 0xa0510007}, {2, 1, 0xa0510007}, {0, 0x3ffff, 0xa0510007}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ref0 << " " << c.ref1);
        // Capacity 0 does not mean room for nothing, since the good map is read with it too. The
        // check must hold in both ways of building the map.
        for (UInt32 capacity : {0u, 10u}) {
            UInt32 rc = 1;
            hdAvcIfo_CPI cpi(&file, capacity, capacity, &rc);
            ASSERT_EQ(rc, 0u);
            cpi.InitDefault();
            const Bytes b = cpi_bytes(c.ref0, c.ref1);
            Attach(b);
            EXPECT_EQ(cpi.Read(), c.result);
            UInt32 index = 9;
            // The search also runs after a refused read. Its answer is not compared then, but it
            // has to come back.
            const UInt32 found = cpi.SearchEntryByTime(0, 0xffffffff, 0xffffffff, &index);
            if (c.result == 0) {
                EXPECT_EQ(found, 0u);
                EXPECT_EQ(index, 2u) << "a time past the end: the last entry";
            }
        }
    }
}

TEST_F(HdavcClipModel, ExtensionAreasKeepOnlyTheLibrarysOwnEntry) {
    hdAvcIfo_ExtData ext(8);
    ext.SetFile(&file);
    ext.SetVer(&ver);
    // The library's own entry, 0x1000, stands between two others, so the reader has to skip one
    // before it and one after it.
    Bytes area = ext_area({{0x2000, Bytes(8, 0xee)}, {0x1000, Bytes(6, 0x11)}, {0x3000, Bytes(4, 0xdd)}});
    Attach(area);
    ASSERT_EQ(ext.Read(), 0u);
    EXPECT_EQ(ext.GetEntryCount(), 1u);
    UInt16 id1, major, minor;
    UInt32 start, length;
    ASSERT_EQ(ext.GetEntry(0, &id1, &major, &minor, &start, &length), 0u);
    EXPECT_EQ(id1, 0x1000);
    // The address is kept as the file gives it: the blocks start at 48 and the first one takes 8
    // bytes. Dropping the other entries does not renumber it.
    EXPECT_EQ(start, 12u + 36 + 8);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(file.GetStreamPosition(), 48u) << "at the data block start";
    EXPECT_EQ(ext.HasOwnEntry(), 1u);
    EXPECT_EQ(ext.GetEntry(1, &id1, &major, &minor, &start, &length), 0xa0510002u);

    Bytes foreign = ext_area({{0x2000, Bytes(8, 0)}, {0x3000, Bytes(4, 0)}});
    Attach(foreign);
    // Entries that are all of other ids give an error, while an area of length 0 below reads with
    // result 0. Both leave no entry behind.
    EXPECT_EQ(ext.Read(), 0xa0510002u);
    EXPECT_EQ(ext.GetEntryCount(), 0u);
    Bytes empty(4, 0);
    Attach(empty);
    EXPECT_EQ(ext.Read(), 0u);
    EXPECT_EQ(ext.GetEntry(0, &id1, &major, &minor, &start, &length), 0xa0510020u);

    hdAvcIfo_ExtData fresh(8);
    fresh.SetVer(&ver);
    // InitHeader comes before AddEntry here. No file is set, as nothing is read or written.
    fresh.InitHeader();
    UInt32 index = 9;
    EXPECT_EQ(fresh.AddEntry(&index, 0x1000, 1, 0, 40), 0u);
    EXPECT_EQ(index, 0u);
    // Head 12, one entry 12 and the block 40 make 64 bytes, less the 4 of the length field.
    EXPECT_EQ(fresh.GetLength(), 20u + 40) << "20 + the block";
    EXPECT_EQ(fresh.AddEntry(&index, 0x1000, 1, 0, 40), 0xa051001bu);

    // Before a write, the library's own entry takes the block's length, or is added once.
    hdAvcIfo_ExtData writing(8);
    writing.SetVer(&ver);
    writing.InitHeader();
    Int32 own = -1;
    EXPECT_EQ(writing.SetOwnEntry(40, &own), 0u);
    EXPECT_EQ(own, 0);
    EXPECT_EQ(writing.GetEntryCount(), 1u);
    // The second call finds the entry by its ids and changes only its length from 40 to 64, so a
    // repeated write does not make the area grow by an entry.
    EXPECT_EQ(writing.SetOwnEntry(64, &own), 0u);
    EXPECT_EQ(own, 0);
    EXPECT_EQ(writing.GetEntryCount(), 1u) << "found again, not added twice";
    ASSERT_EQ(writing.GetEntry(0, &id1, &major, &minor, &start, &length), 0u);
    EXPECT_EQ(id1, writing.GetId1());
    EXPECT_EQ(major, writing.GetId2Major());
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(writing.GetLength(), 20u + 64);

    hdAvcIfo_MakersPrivate makers(8);
    makers.SetFile(&file);
    makers.SetVer(&ver);
    Attach(empty);
    // An empty area has its own result code here, unlike the plain read above. Only the 4-byte
    // length has been consumed.
    EXPECT_EQ(makers.Rw(1), 0xa0ff0001u);
    EXPECT_EQ(file.GetStreamPosition(), 4u);
    // Three maker entries, this maker's first: one kept, the count written back as 1.
    Bytes three;
    // The area is 52 bytes: a 12-byte head, three 12-byte entries up to byte 48, and 4 bytes of
    // data. The length leaves out its own 4.
    put32(three, 44 + 4);
    put32(three, 48);
    three.insert(three.end(), {0, 0, 0, 3});
    put16(three, ver.GetMakerCode(8, 0));
    put16(three, ver.GetMakerCode(8, 1) | 0x000f);
    put32(three, 48);
    put32(three, 4);
    // Fills the second and third entries with zeros, so neither of them carries this maker's
    // codes.
    three.resize(48 + 4, 0);
    Attach(three);
    ASSERT_EQ(makers.Rw(1), 0u);
    EXPECT_EQ(file.GetStreamPosition(), 48u);
    EXPECT_TRUE(makers.IsOwnMaker()) << "the low 4 bits of the model code are not compared";
    EXPECT_EQ(makers.GetStoredEntryCount(), 1u);
}

TEST_F(HdavcClipModel, TheClipsBlocksHaveTheirSizes) {
    hdAvcIfo_ClipInfo info(&file);
    UInt32 size = 0;
    info.GetSize(&size);
    EXPECT_EQ(size, 180u);
    // Naming a following clip makes the block 16 bytes longer, 180 to 196.
    EXPECT_EQ(info.SetCC5("00012", true), 0u);
    info.GetSize(&size);
    EXPECT_EQ(size, 196u);
    EXPECT_EQ(info.GetAtcDelta(), 2256u);
    // The rate alone does not change the delta. SetCC5 works it out, so the rate has to be set
    // before the call.
    info.SetTsRecordingRate(2000000);
    info.SetCC5("00013", true);
    EXPECT_EQ(info.GetAtcDelta(), 2444u);
    info.SetTsRecordingRate(0);
    // The refused call leaves delta and name together as they were, still those of clip 00013.
    EXPECT_EQ(info.SetCC5("00014", true), 0xa0810001u) << "no rate to divide by";
    EXPECT_EQ(info.GetAtcDelta(), 2444u);
    // The name is read with its length of 5, so no closing NUL is relied upon.
    EXPECT_STREQ(std::string(info.GetFollowingClipName(), 5).c_str(), "00013");

    // Like the playlist's, this constructor cannot return an error. IsBuilt tells whether the
    // capacity was accepted, and 255 is the largest that is.
    EXPECT_TRUE(hdAvcIfo_SequenceInfo(&file, 255).IsBuilt());
    EXPECT_FALSE(hdAvcIfo_SequenceInfo(&file, 256).IsBuilt());
    hdAvcIfo_SequenceInfo seq(&file, 4);
    seq.Initialize();
    seq.GetSize(&size);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(seq.SetStcEndTime(0, 0, 900), 0u);
    StcRecord stc{};
    ASSERT_EQ(seq.GetStc(0, 0, &stc), 0u);
    EXPECT_EQ(stc.pcrPid, 0x1001);
    EXPECT_EQ(stc.presentationEndTime, 900u);
    UInt32 index = 0;
    // Equal start and end times describe no playing time. The record is skipped with result 0, so
    // success does not mean that the table grew.
    EXPECT_EQ(seq.AddSTCInfo(&index, {0x1001, 500, 1000, 1000}), 0u) << "start = end: not added";
    EXPECT_EQ(seq.AddSTCInfo(&index, {0x1001, 500, 1000, 2000}), 0u);
    // The sequence added at SPN 500 starts right at the cut and goes; the one from Initialize
    // remains.
    EXPECT_EQ(seq.TruncateAt(500, 800), 0u);
    UInt32 count = 0;
    seq.GetStcCount(0, &count);
    EXPECT_EQ(count, 1u);

    hdAvcIfo_ProgramInfo program(&file, 4);
    program.Initialize();
    program.GetSize(&size);
    EXPECT_EQ(size, 14u);
    ProgramStream video{0x1b, 0x1011, 4, 4, 3, 0, 0, 0, {}};
    ProgramStream audio{0x80, 0x1100, 0, 0, 0, 0, 3, 1, {'e', 'n', 'g'}};
    // The coding type is checked against the kind of the call. A refused stream must leave the
    // count at 0.
    EXPECT_EQ(program.AddVideoStream(&index, audio), 0xa0810001u);
    EXPECT_EQ(program.GetStreamCount(), 0u);
    EXPECT_EQ(program.AddVideoStream(&index, video), 0u);
    EXPECT_EQ(program.AddAudioStream(&index, audio), 0u);
    program.GetSize(&size);
    // 14 bytes for the block and 24 for each stream: 62 with two and 110 with four, whatever their
    // kinds.
    EXPECT_EQ(size, 62u);
    ProgramStream pg{0x90, 0x1200, 0, 0, 0, 0, 0, 0, {'f', 'r', 'a'}};
    ProgramStream ig{0x91, 0x1400, 0, 0, 0, 0, 0, 0, {'d', 'e', 'u'}};
    EXPECT_EQ(program.AddPgStream(&index, ig), 0xa0810001u) << "an IG record is no PG stream";
    EXPECT_EQ(program.AddPgStream(&index, pg), 0u);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(program.AddIgStream(&index, ig), 0u);
    // The capacity of 4 is shared by all kinds: one stream each of video, audio, PG and IG uses it
    // up.
    EXPECT_EQ(program.AddIgStream(&index, ig), 0xa0510010u) << "the table is full";
    program.GetSize(&size);
    EXPECT_EQ(size, 110u);
    ProgramStream got{};
    ASSERT_EQ(program.GetStream(4, 0, &got), 0u);
    EXPECT_EQ(got.pid, 0x1400);
    EXPECT_EQ(std::string(got.language, 3), "deu");
    UInt32 counts[4] = {};
    program.GetStreamCountsByKind(counts);
    // The four counts become the digits of one number, so 1111 means one stream of each kind.
    EXPECT_EQ(counts[0] * 1000 + counts[1] * 100 + counts[2] * 10 + counts[3], 1111u);
    EXPECT_EQ(program.GetIgCount(), 1u);
    // Kind 0 selects by position in the whole table, where the PG stream is third. Any other kind
    // counts within its own streams, so (2, 0) is the first audio stream.
    ASSERT_EQ(program.GetStreamAt(0, 2, &got), 0u) << "by table position";
    EXPECT_EQ(got.pid, 0x1200);
    ASSERT_EQ(program.GetStreamAt(2, 0, &got), 0u) << "by kind";
    EXPECT_EQ(got.pid, 0x1100);
    EXPECT_EQ(program.GetStreamAt(0, 4, &got), 0xa0810001u);
    EXPECT_EQ(program.GetStreamAt(5, 0, &got), 0xa0810001u);
    EXPECT_EQ(program.GetPgStream(1, &got), 0xa0510002u);
    hdAvcIfo_ProgramInfoExt ext(&file, 4);
    ext.Initialize();
    EXPECT_EQ(ext.GetSize(0), 8u);
    EXPECT_EQ(ext.CalcLength(1), 18u);
    // The 9s have to be dropped, as the check of profileIdc below shows. Adding audio first also
    // puts it at table position 0, ahead of the video entry.
    ASSERT_EQ(ext.AddAudioEntry(&index, {0x1100, 0x81, 9, 9, 9, 9, {}}), 0u);
    ASSERT_EQ(ext.AddVideoEntry(&index, {0x1011, 0x1b, 1, 77, 0, 40, {}}), 0u);
    ProgramStreamExt entry{};
    ASSERT_EQ(ext.GetStreamAt(1, 0, &entry), 0u);
    EXPECT_EQ(entry.profileIdc, 77);
    ASSERT_EQ(ext.GetStreamAt(0, 0, &entry), 0u);
    EXPECT_EQ(entry.profileIdc, 0) << "an audio entry keeps only its PID and type";
    UInt8 entryLength = 0;
    ext.GetEntryLength(1, &entryLength);
    // Video entries are 11 bytes long and audio entries 1, so the length of the block depends on
    // the mix and not only on the number.
    EXPECT_EQ(entryLength, 11);
    ext.GetEntryLength(0, &entryLength);
    EXPECT_EQ(entryLength, 1);
    EXPECT_EQ(ext.GetEntryLength(2, &entryLength), 0xa0810001u);

    UInt8 params[20] = {8, 0, 0, 0};
    params[19] = 0x0a;
    hdAvcIfo_ClpiMakerPriv maker(&file, &ver, params);
    EXPECT_EQ(maker.CalcDataLength(), 20u);
    EXPECT_EQ(maker.GetSize(), 48u);
    ClipSeamlessRecord seamless{};
    maker.SetSeamless(&seamless, 1);
    // The seamless record adds 100 bytes to the 20. Setting null with a count of 0 takes it out
    // again, so the GPS record below starts from 20 and adds 188.
    EXPECT_EQ(maker.CalcDataLength(), 120u);
    maker.SetSeamless(nullptr, 0);
    ClipGpsRecord gps{};
    maker.SetGpsInfo(&gps, 1);
    EXPECT_EQ(maker.CalcDataLength(), 208u);
    const FaceRecord faces[] = {{1, 2, 3, 4, 5, 100}, {1, 2, 3, 4, 5, 200}, {1, 2, 3, 4, 5, 300}};
    UInt8 engine[16] = {};
    // The three face records add 100 bytes to the 208 that include the GPS record.
    ASSERT_EQ(maker.AddFaceRecords(3, 45000, engine, faces), 0u);
    EXPECT_EQ(maker.CalcDataLength(), 308u);
    UInt16 face = 0;
    // This search looks forward: for 150 it answers the entry at 200, the first one not before it.
    // Past the last entry at 300 it gives 0xffff.
    maker.FindFaceEntry(0, 150, &face);
    EXPECT_EQ(face, 1u);
    maker.FindFaceEntry(0, 400, &face);
    EXPECT_EQ(face, 0xffffu);
}

TEST_F(HdavcClipModel, ANewClipIs254BytesAndForeignOrDamagedHeadersAreRefused) {
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(2);
    hdAvcIfo_Clpi clip(&file, "00001", &ver, 2, &param);
    ASSERT_TRUE(clip.IsBuilt());
    // Without extension data the file ends after its last fixed block, and the fifth start address
    // stays 0.
    clip.GetExtData()->Disable();
    EXPECT_EQ(clip.GetFileLength(), 254u);
    clip.ComputeStartAddresses();
    // Each address is the one before plus a block: 40 bytes of header and 180 of clip info give
    // 220, then 12 of sequence info, 14 of program info and 4 more give 232, 246 and 250. The last
    // block of 4 ends the file at 254.
    const UInt32 expected[] = {220, 232, 246, 250, 0};
    for (UInt32 i = 0; i < 5; ++i) EXPECT_EQ(clip.GetStartAddress(i), expected[i]) << i;
    // Initialize turns the extension data on again, and it then starts right where the 254 bytes
    // end.
    clip.Initialize("00001");
    clip.ComputeStartAddresses();
    EXPECT_EQ(clip.GetStartAddress(4), 254u);

    Bytes notHdmv(254, 0);
    std::memcpy(notHdmv.data(), "HDMX0100", 8);
    Attach(notHdmv);
    // The count is taken before the read. A file with another signature is an expected find and
    // must not add to the error log.
    UInt32 errors = hdAvcIfo_Log::GetErrorCount();
    EXPECT_EQ(clip.Read(), 0xa051001cu);
    EXPECT_EQ(hdAvcIfo_Log::GetErrorCount(), errors) << "nothing logged";

    // A SequenceInfo start address inside the ClipInfo block.
    Bytes inside(400, 0);
    std::memcpy(inside.data(), "HDMV0100", 8);
    // Byte 11 is the low byte of the first start address, and byte 43 that of the clip info's
    // length. The clip info takes 4 + 176 bytes from 40 and ends at 220, so a block starting at
    // 100 would overlap it.
    inside[11] = 100;
    inside[43] = 176;
    Attach(inside);
    EXPECT_EQ(clip.Read(), 0xa0810001u);

    hdAvcIfo_ClipExtData ext(&file, &ver, 2, nullptr);
    ext.Reset();
    Bytes plex(60, 0);
    std::memcpy(plex.data(), "PLEX", 4);
    Attach(plex);
    // Answers the same code as the clip file with the foreign signature above.
    EXPECT_EQ(ext.RwBody(1), 0xa051001cu);
}
