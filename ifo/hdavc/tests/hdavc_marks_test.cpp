// Playlist marks in memory: the packed dates, the ordered mark table and its searches,
// the entry-mark index, the maker records of the mark extension, and both tables read
// from blocks laid out here byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_pl_mark.h"

namespace hdavc_marks_test {

using Bytes = std::vector<UInt8>;

void add16(Bytes& b, UInt32 v) {
    b.push_back(static_cast<UInt8>(v >> 8));
    b.push_back(static_cast<UInt8>(v));
}
void add32(Bytes& b, UInt32 v) {
    add16(b, v >> 16);
    add16(b, v & 0xffff);
}

PlayListMarkEntry mark(UInt16 item, UInt32 time, UInt8 type = 1) { return {0, type, item, time, 0xFFFF, 0}; }

struct HdavcMarks : ::testing::Test {
    hdAvcIfo_File file{2};
    hdAvcIfo_Ver ver{2};
    hdAvcIfo_PlayListMark marks{&file, 1001};
    hdAvcIfo_PlayListMarkExt ext{&file, &ver, 1001};
    void Attach(const Bytes& b) { file.AttachImage(static_cast<UInt32>(b.size()), b.data()); }
    // Marks at (0, 100), (0, 200), (1, 50), (2, 0) of types 1, 2, 1, 1.
    void Fill() {
        const PlayListMarkEntry four[] = {mark(0, 100), mark(0, 200, 2), mark(1, 50), mark(2, 0)};
        for (const auto& m : four) ASSERT_EQ(marks.AddMark(&m, nullptr), 0u);
    }
};

}  // namespace hdavc_marks_test

using hdavc_marks_test::HdavcMarks;
using namespace hdavc_marks_test;

TEST_F(HdavcMarks, PackedDateTimeAndTimeZone) {
    hdAvcIfo_DbTimeUtil::DateTimeRecord in{2009, 3, 7, 14, 5, 9};
    UInt8 packed[7] = {};
    hdAvcIfo_DbTimeUtil::EncodeDateTime(packed, &in);
    const UInt8 expected[7] = {0x20, 0x09, 0x03, 0x07, 0x14, 0x05, 0x09};
    EXPECT_EQ(std::memcmp(packed, expected, 7), 0);
    hdAvcIfo_DbTimeUtil::DateTimeRecord out{};
    hdAvcIfo_DbTimeUtil::DecodeDateTime(packed, &out);
    EXPECT_EQ(out.year, 2009u);
    EXPECT_EQ(out.month, 3u);
    EXPECT_EQ(out.second, 9u);

    hdAvcIfo_DbTimeUtil::DateTimeRecord big{12345, 1, 1, 0, 0, 0};
    hdAvcIfo_DbTimeUtil::EncodeDateTime(packed, &big);
    EXPECT_EQ(packed[0], 0xC3) << "the thousands digit 12 keeps its low nibble";
    EXPECT_EQ(packed[1], 0x45);
    hdAvcIfo_DbTimeUtil::EncodeDateTime(nullptr, &big);
    hdAvcIfo_DbTimeUtil::DecodeDateTime(packed, nullptr);

    UInt8 zone = 0x80;
    hdAvcIfo_DbTimeUtil::TimeZoneRecord tz{1, 1, 1, 9};
    hdAvcIfo_DbTimeUtil::EncodeTimeZone(&zone, &tz);
    EXPECT_EQ(zone, 0x80 | 0x40 | 0x20 | 9 << 1 | 1) << "bit 7 kept";
    hdAvcIfo_DbTimeUtil::TimeZoneRecord back{};
    hdAvcIfo_DbTimeUtil::DecodeTimeZone(&zone, &back);
    EXPECT_EQ(back.dst, 1);
    EXPECT_EQ(back.negative, 1);
    EXPECT_EQ(back.halfHour, 1);
    EXPECT_EQ(back.hours, 9);
}

TEST_F(HdavcMarks, TableEditsKeepTheEntryIndexAndRefuseBadIndices) {
    PlayListMarkEntry init{};
    hdAvcIfo_PlayListMark::InitEntry(&init);
    EXPECT_EQ(init.mark_type, 1);
    EXPECT_EQ(init.entry_ES_PID, 0xFFFF);
    EXPECT_EQ(marks.GetSize(), 6u) << "an empty table";
    Fill();
    EXPECT_EQ(marks.GetCount(), 4u);
    EXPECT_EQ(marks.GetEntryMarkCount(), 3u);
    UInt32 at = 0;
    ASSERT_EQ(marks.GetEntryMarkIndex(1, &at), 0u);
    EXPECT_EQ(at, 2u) << "the second entry mark is mark 2";
    UInt32 k = 9;
    ASSERT_EQ(marks.GetEntryMarkNumber(1, &k), 0u);
    EXPECT_EQ(k, 0u) << "mark 1 lies in chapter 0";
    ASSERT_EQ(marks.GetEntryMarkNumber(3, &k), 0u);
    EXPECT_EQ(k, 2u);

    PlayListMarkEntry m = mark(0, 150);
    m.reserved = 0x7f;
    EXPECT_EQ(marks.InsertMark(4, &m), hdavc_db::kBadArgument) << "appending is AddMark's";
    ASSERT_EQ(marks.InsertMark(1, &m), 0u);
    PlayListMarkEntry got{};
    ASSERT_EQ(marks.GetMark(1, &got), 0u);
    EXPECT_EQ(got.mark_time_stamp, 150u);
    EXPECT_EQ(got.reserved, 0) << "reserved forced to 0";
    ASSERT_EQ(marks.GetMark(2, &got), 0u);
    EXPECT_EQ(got.mark_time_stamp, 200u);
    EXPECT_EQ(marks.GetEntryMarkCount(), 4u);
    EXPECT_EQ(marks.GetMark(5, &got), hdavc_db::kBadArgument);
    EXPECT_EQ(marks.DeleteMark(5), hdavc_db::kBadArgument);

    EXPECT_EQ(marks.MoveMark(7, 7, 0, 0), 0u) << "no such mark: nothing changes";
    ASSERT_EQ(marks.MoveMark(2, 0, 2, 90), 0u);
    ASSERT_EQ(marks.GetMark(4, &got), 0u);
    EXPECT_EQ(got.mark_time_stamp, 90u);

    hdAvcIfo_PlayListMark one(&file, 1);
    ASSERT_EQ(one.AddMark(&m, nullptr), 0u);
    EXPECT_EQ(one.AddMark(&m, nullptr), hdavc_db::kMarksFull);
    EXPECT_EQ(one.InsertMark(0, &m), hdavc_db::kMarksFull);
    ASSERT_EQ(one.DeleteMark(0), 0u);
    EXPECT_EQ(one.GetEntryMarkCount(), 0u) << "the only entry mark deleted";
    EXPECT_EQ(one.GetEntryMarkNumber(0, &k), hdavc_db::kBadArgument);
}

TEST_F(HdavcMarks, FindMarkAnswersTheMarkAtOrBeforeAKey) {
    Int32 index = 7;
    EXPECT_EQ(marks.FindMark(1, 0, 0, &index), hdavc_db::kNoEntry);
    EXPECT_EQ(index, 7) << "an empty table leaves the index";
    Fill();
    EXPECT_EQ(marks.FindMark(1, 0, 0, nullptr), hdavc_db::kBadArgument);
    struct Case {
        UInt32 exact;
        UInt16 item;
        UInt32 time;
        Int32 index;
    };
    const Case cases[] = {
        {1, 0, 0, 0},     // before every mark
        {1, 0, 100, 0},   // equal to mark 0
        {0, 0, 100, 0},   // equal to mark 0, exact 0: still 0
        {1, 0, 200, 1},   // equal
        {0, 0, 200, 0},   // the mark before it
        {1, 0, 300, 1},   // between marks 1 and 2
        {1, 1, 49, 1},    // play item compared first
        {1, 1, 50, 2},
        {1, 2, 0, 3},
        {1, 9, 0, 3},     // after every mark
    };
    for (const Case& c : cases) {
        index = -9;
        EXPECT_EQ(marks.FindMark(c.exact, c.item, c.time, &index), 0u) << c.item << "/" << c.time;
        EXPECT_EQ(index, c.index) << "exact " << c.exact << " key " << c.item << "/" << c.time;
    }
}

TEST_F(HdavcMarks, ExtensionRecordsFieldsAndMakers) {
    PlayListMarkExtEntry fresh{};
    ext.InitEntry(&fresh);
    EXPECT_EQ(fresh.maker_ID, ver.GetMakerCode(hdAvcIfo_Ver::kPlayList, 0));
    EXPECT_EQ(fresh.time_zone, 15 << 1) << "hours unknown";
    EXPECT_EQ(fresh.mark_character_set, 0x91);
    EXPECT_EQ(fresh.MakersInformation.marker, 0xFFFF);
    EXPECT_EQ(fresh.TimeCode[3], 0xFF);
    EXPECT_EQ(ext.CheckMakers(true), 0u) << "empty";
    EXPECT_EQ(ext.CheckMakers(false), 0u);

    UInt32 index = 9;
    ASSERT_EQ(ext.AddEntry(&index, nullptr), 0u);
    EXPECT_EQ(index, 0u);
    ASSERT_EQ(ext.AddEntry(&index, nullptr), 0u);
    EXPECT_EQ(ext.GetSize(), 6u + 2 * 66);
    UInt8 pulldown = 0;
    ASSERT_EQ(ext.SetPulldown(1, 5), 0u);
    ASSERT_EQ(ext.GetPulldown(1, &pulldown), 0u);
    EXPECT_EQ(pulldown, 3) << "5 is stored as 3";
    EXPECT_EQ(ext.SetPulldown(2, 1), hdavc_db::kBadArgument);
    EXPECT_EQ(ext.GetPulldown(2, &pulldown), hdavc_db::kNoEntry);
    EXPECT_EQ(ext.GetPulldown(0, nullptr), hdavc_db::kBadArgument);
    ASSERT_EQ(ext.SetName(0, 0x91, "a name longer than twenty-four bytes"), 0u);
    MarkName name{};
    ASSERT_EQ(ext.GetName(0, &name), 0u);
    EXPECT_EQ(name.length, 24);
    EXPECT_EQ(std::memcmp(name.name, "a name longer than twent", 24), 0);
    hdAvcIfo_DbTimeUtil::TimeZoneRecord tz{0, 1, 0, 5};
    hdAvcIfo_DbTimeUtil::DateTimeRecord when{2009, 3, 7, 14, 5, 9};
    ASSERT_EQ(ext.SetTimeInfo(1, &tz, &when), 0u);
    hdAvcIfo_DbTimeUtil::DateTimeRecord back{};
    ASSERT_EQ(ext.GetRecordTime(1, &back), 0u);
    EXPECT_EQ(back.minute, 5u);

    UInt16 maker = ver.GetMakerCode(hdAvcIfo_Ver::kPlayList, 0);
    UInt16 own = ver.GetMakerCode(hdAvcIfo_Ver::kPlayList, 1);
    ASSERT_EQ(ext.SetMaker(0, maker, static_cast<UInt16>(own | 0x000f)), 0u);
    ASSERT_EQ(ext.SetMaker(1, maker, ver.GetAltModelCode()), 0u);
    EXPECT_EQ(ext.CheckMakers(false), 0u) << "low bits ignored: own";
    EXPECT_EQ(ext.CheckMakers(true), 1u) << "related is the worst";
    ASSERT_EQ(ext.SetMaker(1, static_cast<UInt16>(maker + 1), own), 0u);
    EXPECT_EQ(ext.CheckMakers(true), 3u);
    ASSERT_EQ(ext.SetMaker(0, maker, 0x7770), 0u);
    EXPECT_EQ(ext.CheckMakers(false), 2u) << "another model and another maker";

    PlayListMarkExtEntry copy = fresh;
    copy.MakersInformation.marker = 0x1234;
    ASSERT_EQ(ext.InsertEntry(0, &copy), 0u);
    MarkMakersInformation info{};
    ASSERT_EQ(ext.GetMakersInformation(0, &info), 0u);
    EXPECT_EQ(info.marker, 0x1234);
    EXPECT_EQ(ext.InsertEntry(3, &copy), hdavc_db::kBadArgument);
    ASSERT_EQ(ext.DeleteEntry(0), 0u);
    ASSERT_EQ(ext.GetPulldown(1, &pulldown), 0u);
    EXPECT_EQ(pulldown, 3) << "records moved down";
    EXPECT_EQ(ext.SetCount(1002), hdavc_db::kBadArgument);
}

TEST_F(HdavcMarks, BlocksReadFromTheirBytes) {
    Bytes block;
    add32(block, 2 + 14 * 2);
    add16(block, 2);
    for (UInt32 i = 0; i < 2; ++i) {
        block.insert(block.end(), {0x55, static_cast<UInt8>(i == 0 ? 1 : 3)});
        add16(block, i);
        add32(block, 1000 * i);
        add16(block, 0x1011);
        add32(block, 0);
    }
    Attach(block);
    ASSERT_EQ(marks.Read(), 0u);
    EXPECT_EQ(marks.GetCount(), 2u);
    EXPECT_EQ(marks.GetEntryMarkCount(), 1u);
    PlayListMarkEntry got{};
    ASSERT_EQ(marks.GetMark(1, &got), 0u);
    EXPECT_EQ(got.reserved, 0x55) << "reserved kept as read";
    EXPECT_EQ(got.mark_type, 3);
    EXPECT_EQ(got.mark_time_stamp, 1000u);

    Bytes tooMany;
    add32(tooMany, 2);
    add16(tooMany, 1002);
    Attach(tooMany);
    EXPECT_EQ(marks.Read(), hdavc_db::kOverCapacity);
    Attach(tooMany);
    EXPECT_EQ(ext.RwEntries(hdavc_db::kRead), hdavc_db::kOverCapacity);
    Bytes shortBlock(block.begin(), block.end() - 3);
    Attach(shortBlock);
    EXPECT_NE(marks.Read(), 0u);
    EXPECT_EQ(marks.GetCount(), 0u) << "a short block leaves no half-read marks";
    EXPECT_EQ(marks.GetEntryMarkCount(), 0u);

    Bytes extBlock;
    add32(extBlock, 2 + 66);
    add16(extBlock, 1);
    add16(extBlock, 0x0102);
    add16(extBlock, 0x0403);
    extBlock.insert(extBlock.end(), {0xaa, 0, 0, 0x80 | 2 << 1 | 1});
    add16(extBlock, 7);
    extBlock.push_back(0x40 | 3 << 1);
    extBlock.insert(extBlock.end(), {0x20, 0x09, 0x03, 0x07, 0x14, 0x05, 0x09, 0x91, 40});
    extBlock.insert(extBlock.end(), 24, 'x');
    add16(extBlock, 0xFFFF);
    add16(extBlock, 0);
    add32(extBlock, 12345);
    add16(extBlock, 6);
    add16(extBlock, 8);
    add32(extBlock, 0);
    extBlock.insert(extBlock.end(), {1, 2, 3, 4, 0, 0});
    ASSERT_EQ(extBlock.size(), 6u + 66);
    Attach(extBlock);
    ASSERT_EQ(ext.RwEntries(hdavc_db::kRead), 0u);
    PlayListMarkExtEntry e{};
    ASSERT_EQ(ext.GetEntry(0, &e), 0u);
    EXPECT_EQ(e.maker_ID, 0x0102);
    EXPECT_EQ(e.pulldown, 2);
    EXPECT_EQ(e.mark_write_protect_flag, 1);
    EXPECT_EQ(e.reserved[0], 0xaa);
    EXPECT_EQ(e.reserved[3], 0x80) << "the packed bits held apart";
    EXPECT_EQ(e.MakersInformation.lsn, 12345u);
    EXPECT_EQ(e.MakersInformation.SectorCount, 8u);
    EXPECT_EQ(e.mark_name_length, 24) << "a length past the name field is cut to it";
    hdAvcIfo_DbTimeUtil::TimeZoneRecord tz{};
    ASSERT_EQ(ext.GetTimeZone(0, &tz), 0u);
    EXPECT_EQ(tz.dst, 1);
    EXPECT_EQ(tz.hours, 3);
    UInt8 code[4] = {};
    ASSERT_EQ(ext.GetTimeCode(0, code), 0u);
    EXPECT_EQ(code[3], 4);
}
