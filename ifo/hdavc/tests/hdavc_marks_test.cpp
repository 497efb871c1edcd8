// Playlist marks in memory: the packed dates, the ordered mark table and its searches,
// the entry-mark index, the maker records of the mark extension, and both tables read
// from blocks laid out here byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_pl_mark.h"
#include "ifo/hdavc/DB/hdavc_playlist_block.h"

namespace hdavc_marks_test {

using Bytes = std::vector<UInt8>;

// Big-endian: the high byte goes first. The casts cut v to 16 bits, so 0x12345 would be written as
// 0x23 0x45.
void add16(Bytes& b, UInt32 v) {
    b.push_back(static_cast<UInt8>(v >> 8));
    b.push_back(static_cast<UInt8>(v));
}
void add32(Bytes& b, UInt32 v) {
    add16(b, v >> 16);
    add16(b, v & 0xffff);
}

// The braces fill the entry by position, so a change in the order of its fields would shift these
// values without a compile error wherever the types still fit. Type 1 is the default because that
// is the type the entry-mark index counts.
PlayListMarkEntry mark(UInt16 item, UInt32 time, UInt8 type = 1) { return {0, type, item, time, 0xFFFF, 0}; }

// Members are built in declaration order, so file and ver have to stand before the tables that
// take their addresses. GoogleTest builds a new fixture for each test, which means both tables
// start empty there. 1001 is the capacity that the tests with a count of 1002 go past.
struct HdavcMarks : ::testing::Test {
    hdAvcIfo_File file{2};
    hdAvcIfo_Ver ver{2};
    hdAvcIfo_PlayListMark marks{&file, 1001};
    hdAvcIfo_PlayListMarkExt ext{&file, &ver, 1001};
    // The image is handed over as a pointer and a length. Callers pass named vectors, so the bytes
    // outlive the read that follows.
    void Attach(const Bytes& b) { file.AttachImage(static_cast<UInt32>(b.size()), b.data()); }
    // Marks at (0, 100), (0, 200), (1, 50), (2, 0) of types 1, 2, 1, 1.
    void Fill() {
        // The keys rise, play item first and then time. The searches in FindMark's test depend on
        // this order.
        const PlayListMarkEntry four[] = {mark(0, 100), mark(0, 200, 2), mark(1, 50), mark(2, 0)};
        // A failed ASSERT returns from Fill only, and the calling test goes on. That is why the
        // tests check GetCount or the search results themselves.
        for (const auto& m : four) ASSERT_EQ(marks.AddMark(&m, nullptr), 0u);
    }
};

}  // namespace hdavc_marks_test

using hdavc_marks_test::HdavcMarks;
using namespace hdavc_marks_test;

// Each byte holds two decimal digits, one in each nibble, so the bytes read in hex look like the
// date: 2009 becomes 0x20 0x09 and minute 5 becomes 0x05.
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

    // A year of five digits has no place of its own for the fifth. 12345 / 1000 is 12, or 0xC, and
    // the hundreds digit 3 joins it as 0xC3; the tens and units give 0x45.
    hdAvcIfo_DbTimeUtil::DateTimeRecord big{12345, 1, 1, 0, 0, 0};
    hdAvcIfo_DbTimeUtil::EncodeDateTime(packed, &big);
    EXPECT_EQ(packed[0], 0xC3) << "the thousands digit 12 keeps its low nibble";
    EXPECT_EQ(packed[1], 0x45);
    // There is no result to compare here: the two calls pass if they return at all with a null on
    // either side.
    hdAvcIfo_DbTimeUtil::EncodeDateTime(nullptr, &big);
    hdAvcIfo_DbTimeUtil::DecodeDateTime(packed, nullptr);

    // The byte starts with only bit 7 set, which belongs to none of the four fields, so the
    // encoder has to merge into the byte and not overwrite it.
    UInt8 zone = 0x80;
    hdAvcIfo_DbTimeUtil::TimeZoneRecord tz{1, 1, 1, 9};
    hdAvcIfo_DbTimeUtil::EncodeTimeZone(&zone, &tz);
    // Daylight saving is bit 6, the hours are bits 4 to 1 and the other two flags take bits 5 and
    // 0. Hours 9 give 0x12, and the whole byte is 0xF3.
    EXPECT_EQ(zone, 0x80 | 0x40 | 0x20 | 9 << 1 | 1) << "bit 7 kept";
    hdAvcIfo_DbTimeUtil::TimeZoneRecord back{};
    hdAvcIfo_DbTimeUtil::DecodeTimeZone(&zone, &back);
    EXPECT_EQ(back.dst, 1);
    EXPECT_EQ(back.negative, 1);
    EXPECT_EQ(back.halfHour, 1);
    EXPECT_EQ(back.hours, 9);
}

// Follows one table through adding, inserting, moving and deleting. After the edits that change
// the number of entry marks, the count of them is read again, since an index left as it was would
// point at shifted marks.
TEST_F(HdavcMarks, TableEditsKeepTheEntryIndexAndRefuseBadIndices) {
    PlayListMarkEntry init{};
    hdAvcIfo_PlayListMark::InitEntry(&init);
    EXPECT_EQ(init.mark_type, 1);
    EXPECT_EQ(init.entry_ES_PID, 0xFFFF);
    // The 6 bytes are the 4-byte length field and the 2-byte mark count; each mark would add 14.
    EXPECT_EQ(marks.GetSize(), 6u) << "an empty table";
    Fill();
    EXPECT_EQ(marks.GetCount(), 4u);
    // Marks 0, 2 and 3 are of type 1. Mark 1 is of type 2 and is left out of the index.
    EXPECT_EQ(marks.GetEntryMarkCount(), 3u);
    UInt32 at = 0;
    // Turns an entry-mark number into a position in the table: numbers 0, 1, 2 stand for marks 0,
    // 2, 3.
    ASSERT_EQ(marks.GetEntryMarkIndex(1, &at), 0u);
    EXPECT_EQ(at, 2u) << "the second entry mark is mark 2";
    UInt32 k = 9;
    // The opposite direction, but defined for marks of other types too: the answer is the number
    // of the last entry mark at or before the given mark. Mark 1 therefore answers with the number
    // of mark 0, and mark 3 with its own.
    ASSERT_EQ(marks.GetEntryMarkNumber(1, &k), 0u);
    EXPECT_EQ(k, 0u) << "mark 1 lies in chapter 0";
    ASSERT_EQ(marks.GetEntryMarkNumber(3, &k), 0u);
    EXPECT_EQ(k, 2u);

    PlayListMarkEntry m = mark(0, 150);
    m.reserved = 0x7f;
    // With four marks the accepted positions are 0 to 3; position 4 would be the end of the table.
    EXPECT_EQ(marks.InsertMark(4, &m), hdavc_db::kBadArgument) << "appending is AddMark's";
    // Old marks 1 to 3 move up by one. The times are now 100, 150, 200, 50 and 0, so 200 is found
    // at position 2 below.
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

    // The first two arguments are the key of the mark to move. A key that no mark has still
    // returns 0, so the result alone does not tell whether anything moved.
    EXPECT_EQ(marks.MoveMark(7, 7, 0, 0), 0u) << "no such mark: nothing changes";
    // The key (2, 0) belongs to the last mark, now at position 4, and becomes (2, 90). The mark is
    // read back because of the return value described above.
    ASSERT_EQ(marks.MoveMark(2, 0, 2, 90), 0u);
    ASSERT_EQ(marks.GetMark(4, &got), 0u);
    EXPECT_EQ(got.mark_time_stamp, 90u);

    // A table of one mark reaches its limit at once. Position 0 is a valid place to insert, so the
    // refusal can only come from the full table.
    hdAvcIfo_PlayListMark one(&file, 1);
    ASSERT_EQ(one.AddMark(&m, nullptr), 0u);
    EXPECT_EQ(one.AddMark(&m, nullptr), hdavc_db::kMarksFull);
    EXPECT_EQ(one.InsertMark(0, &m), hdavc_db::kMarksFull);
    ASSERT_EQ(one.DeleteMark(0), 0u);
    EXPECT_EQ(one.GetEntryMarkCount(), 0u) << "the only entry mark deleted";
    // With no marks left, position 0 is out of range and is refused like any other bad index.
    EXPECT_EQ(one.GetEntryMarkNumber(0, &k), hdavc_db::kBadArgument);
}

TEST_F(HdavcMarks, FindMarkAnswersTheMarkAtOrBeforeAKey) {
    // The start value is one that no search here can give, so an index that was written to would
    // show.
    Int32 index = 7;
    EXPECT_EQ(marks.FindMark(1, 0, 0, &index), hdavc_db::kNoEntry);
    EXPECT_EQ(index, 7) << "an empty table leaves the index";
    Fill();
    // The table is filled by now, so the null pointer is the only reason left for a refusal.
    EXPECT_EQ(marks.FindMark(1, 0, 0, nullptr), hdavc_db::kBadArgument);
    // A nonzero exact lets a mark equal to the key be the answer. With exact 0 the mark has to lie
    // before the key, except that the answer does not go below mark 0.
    struct Case {
        UInt32 exact;
        UInt16 item;
        UInt32 time;
        Int32 index;
    };
    // Key (1, 49) shows the order of comparison: its time is below those of marks 0 and 1, yet its
    // item is higher than theirs, so it lies after mark 1 and before mark 2 at (1, 50). A key
    // before the first mark answers 0, so success does not prove that the mark found is at or
    // before the key.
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
    // index is reset in each round, or a search that wrote nothing could pass with the answer of
    // the round before.
    for (const Case& c : cases) {
        index = -9;
        EXPECT_EQ(marks.FindMark(c.exact, c.item, c.time, &index), 0u) << c.item << "/" << c.time;
        EXPECT_EQ(index, c.index) << "exact " << c.exact << " key " << c.item << "/" << c.time;
    }
}

TEST_F(HdavcMarks, ExtensionRecordsFieldsAndMakers) {
    // The defaults come partly from ver, which supplies the maker code. InitEntry is therefore
    // called on the table object, unlike the static one of the plain marks.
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
    // 4 bytes of length, 2 of count and 66 for each record: 138 bytes for two.
    EXPECT_EQ(ext.GetSize(), 6u + 2 * 66);
    UInt8 pulldown = 0;
    // The value is capped and not masked: 5 cut to its two low bits would be 1.
    ASSERT_EQ(ext.SetPulldown(1, 5), 0u);
    ASSERT_EQ(ext.GetPulldown(1, &pulldown), 0u);
    EXPECT_EQ(pulldown, 3) << "5 is stored as 3";
    // An index past the end gives different codes: the setter calls it a bad argument, the getter
    // reports no entry. Callers that compare codes have to know which one they called.
    EXPECT_EQ(ext.SetPulldown(2, 1), hdavc_db::kBadArgument);
    EXPECT_EQ(ext.GetPulldown(2, &pulldown), hdavc_db::kNoEntry);
    EXPECT_EQ(ext.GetPulldown(0, nullptr), hdavc_db::kBadArgument);
    // The name field holds 24 bytes and the longer text is cut without an error. All 24 bytes are
    // then text, with no room for a closing NUL, so the length has to be used when reading it.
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
    // The low 4 bits of the model code are set on purpose. Record 0 must still rank as this
    // library's own, because those bits take no part in the comparison.
    ASSERT_EQ(ext.SetMaker(0, maker, static_cast<UInt16>(own | 0x000f)), 0u);
    // Record 0 now ranks 0, own, and record 1 ranks 1, a related model. With true the worse of the
    // two ranks is returned, with false the 0.
    ASSERT_EQ(ext.SetMaker(1, maker, ver.GetAltModelCode()), 0u);
    EXPECT_EQ(ext.CheckMakers(false), 0u) << "low bits ignored: own";
    EXPECT_EQ(ext.CheckMakers(true), 1u) << "related is the worst";
    ASSERT_EQ(ext.SetMaker(1, static_cast<UInt16>(maker + 1), own), 0u);
    EXPECT_EQ(ext.CheckMakers(true), 3u);
    // The same maker with an unrelated model ranks 2 and another maker ranks 3. The records now
    // hold 2 and 3, and false answers 2.
    ASSERT_EQ(ext.SetMaker(0, maker, 0x7770), 0u);
    EXPECT_EQ(ext.CheckMakers(false), 2u) << "another model and another maker";

    // The default marker is 0xFFFF, so 0x1234 identifies the inserted record when it is read back
    // from position 0.
    PlayListMarkExtEntry copy = fresh;
    copy.MakersInformation.marker = 0x1234;
    ASSERT_EQ(ext.InsertEntry(0, &copy), 0u);
    MarkMakersInformation info{};
    ASSERT_EQ(ext.GetMakersInformation(0, &info), 0u);
    EXPECT_EQ(info.marker, 0x1234);
    EXPECT_EQ(ext.InsertEntry(3, &copy), hdavc_db::kBadArgument);
    // The insertion had moved the record with pulldown 3 from position 1 to 2. Deleting record 0
    // has to bring it back to 1 with its fields.
    ASSERT_EQ(ext.DeleteEntry(0), 0u);
    ASSERT_EQ(ext.GetPulldown(1, &pulldown), 0u);
    EXPECT_EQ(pulldown, 3) << "records moved down";
    EXPECT_EQ(ext.SetCount(1002), hdavc_db::kBadArgument);
}

TEST_F(HdavcMarks, BlocksReadFromTheirBytes) {
    Bytes block;
    // The length counts the bytes after itself: 2 for the count and 14 for each mark, 30 here in a
    // block of 34 bytes.
    add32(block, 2 + 14 * 2);
    add16(block, 2);
    for (UInt32 i = 0; i < 2; ++i) {
        // The first mark is of type 1 and the second of type 3, so reading has to build an index
        // of one entry mark.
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
    // No mark bytes follow the count. Getting the capacity error, and not one for the end of the
    // image, shows that the count is checked before any mark is read.
    add16(tooMany, 1002);
    Attach(tooMany);
    EXPECT_EQ(marks.Read(), hdavc_db::kOverCapacity);
    // The image is attached again so that the second reader also starts at the first byte.
    Attach(tooMany);
    EXPECT_EQ(ext.RwEntries(hdavc_db::kRead), hdavc_db::kOverCapacity);
    // Three bytes are cut from the second mark while the first is still whole. The table has to
    // end up empty even so, as its count and its index must agree.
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
    // The fourth byte is 0x85: bit 0 is the write protection, bits 2 and 1 are the pulldown 2, and
    // the rest, 0x80, is what stays in reserved[3].
    extBlock.insert(extBlock.end(), {0xaa, 0, 0, 0x80 | 2 << 1 | 1});
    add16(extBlock, 7);
    extBlock.push_back(0x40 | 3 << 1);
    // The last number is the name length, 40, although the field after it holds 24 bytes. The
    // reader must cut it, or users of the length would run past the name.
    extBlock.insert(extBlock.end(), {0x20, 0x09, 0x03, 0x07, 0x14, 0x05, 0x09, 0x91, 40});
    extBlock.insert(extBlock.end(), 24, 'x');
    add16(extBlock, 0xFFFF);
    add16(extBlock, 0);
    add32(extBlock, 12345);
    add16(extBlock, 6);
    add16(extBlock, 8);
    add32(extBlock, 0);
    extBlock.insert(extBlock.end(), {1, 2, 3, 4, 0, 0});
    // Guards the layout above: one byte too many or too few would shift the fields after it and
    // make the checks below fail for the wrong reason.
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

namespace hdavc_marks_test {
// The 4 is the limit for audio streams that the tests go past with five.
const hdAvcIfo_PlayItemSTN::Capacities kStreams{1, 4, 2, 2};

// Leaves the entry length and the packed attribute byte at 0. SetStream fills them in: format 6
// and rate 4 become 0x64, and the length becomes 9.
StreamInfo stream(UInt8 type, UInt16 pid, UInt8 coding, UInt8 format, UInt8 rate) {
    StreamInfo s{};
    s.record.entryType = type;
    s.record.pid = pid;
    s.record.stream_coding_type = coding;
    s.format = format;
    s.rate = rate;
    return s;
}

// A PlayList block of one item of one video and two audio streams, one sub path.
Bytes playlist_block(UInt8 audioCount, UInt8 audioType) {
    Bytes b;
    // 6 bytes for the reserved word and the two counts, 98 for the item with its 2-byte length,
    // and 40 for the sub path with its 4-byte length. These sums are right for two audio streams.
    add32(b, 6 + 98 + 40);
    add16(b, 0);
    add16(b, 1);
    add16(b, 1);
    add16(b, 96);
    b.insert(b.end(), {'0', '0', '0', '0', '5', 'M', '2', 'T', 'S'});
    add16(b, 0x0a06);  // other bits set, connection condition 6
    b.push_back(0);
    add32(b, 1000);
    add32(b, 91000);
    b.insert(b.end(), {0x20, 0, 1, 0xDF, 0x40, 0, 0, 0});
    // Bit 7 is the random access flag; the 5 below it has to come back as the reserved bits.
    b.push_back(0x80 | 0x05);
    b.push_back(1);
    add16(b, 3);
    // 14 fixed bytes and 16 for each stream: 62 with one video and two audio streams.
    add16(b, 14 + 16 * (1 + audioCount));
    add16(b, 0);
    b.insert(b.end(), {1, audioCount, 0, 0});
    b.insert(b.end(), 8, 0);
    for (UInt32 s = 0; s < 1u + audioCount; ++s) {
        // A stream takes 10 bytes of entry and 6 of attributes, each part led by its own length, 9
        // and 5. Only the first audio stream, s = 1, gets audioType, so a bad type stands among
        // good ones.
        b.insert(b.end(), {9, static_cast<UInt8>(s == 1 ? audioType : 1)});
        add16(b, s == 0 ? 0x1011 : 0x1100 + s);
        b.insert(b.end(), 6, 0);
        b.insert(b.end(), {5, static_cast<UInt8>(s == 0 ? 0x1b : 0x81), static_cast<UInt8>(s == 0 ? 0x64 : 0x31), 'e',
                           'n', 'g'});
    }
    add32(b, 36);
    // The last of these six bytes is the number of sub-play-items. A 28-byte record follows even
    // with the number 0, so the sub path is 6 + 2 + 28 = 36 bytes long.
    b.insert(b.end(), {0, 3, 0, 0, 0, 0});  // no sub-play-item
    add16(b, 28);
    b.insert(b.end(), 28, 0x33);
    return b;
}
}  // namespace hdavc_marks_test

TEST_F(HdavcMarks, UserOperationMaskPacking) {
    UInt8 flags[20] = {};
    UInt8 mask[8] = {};
    hdAvcIfo_UO::PackUOMask(flags, mask);
    // With no flag set the mask still has ones in bytes 2, 3 and 4. They are fixed bits, and a
    // mask of zeros would not match.
    const UInt8 clear[8] = {0, 0, 1, 0xCF, 0x40, 0, 0, 0};
    EXPECT_EQ(std::memcmp(mask, clear, 8), 0);
    // The first and last flags: flag 0 adds 0x20 to byte 0, and flag 19 adds 0x10 to byte 3,
    // turning 0xCF into 0xDF.
    flags[0] = flags[19] = 1;
    hdAvcIfo_UO::PackUOMask(flags, mask);
    const UInt8 two[8] = {0x20, 0, 1, 0xDF, 0x40, 0, 0, 0};
    EXPECT_EQ(std::memcmp(mask, two, 8), 0);
    UInt8 back[20] = {};
    hdAvcIfo_UO::UnpackUOMask(mask, back);
    EXPECT_EQ(std::memcmp(back, flags, 20), 0);
    std::memset(mask, 0xff, 8);
    hdAvcIfo_UO::UnpackUOMask(mask, back);
    // Each flag comes back as 1 and not as the value of its bit in the mask.
    for (UInt8 f : back) EXPECT_EQ(f, 1);
}

TEST_F(HdavcMarks, PlayItemsLengthsEditsAndDuration) {
    hdAvcIfo_PlayList pl(&file, 3, kStreams, 2);
    ASSERT_EQ(pl.GetInitResult(), 0u);
    // 4 bytes of length, 2 reserved and two 2-byte counts.
    EXPECT_EQ(pl.GetSize(), 10u) << "an empty block";
    PlayItemRecord item{};
    hdAvcIfo_PlayList::InitPlayItemRecord(&item);
    EXPECT_EQ(std::memcmp(item.Clip_codec_identifier, "M2TS", 4), 0);
    EXPECT_EQ(item.UO_mask_table[3], 0xCF);
    std::memcpy(item.Clip_Information_file_name, "00000", 5);
    item.IN_time = 0;
    item.OUT_time = 90000;
    UInt32 index = 9;
    ASSERT_EQ(pl.AddPlayItem(&index, &item), 0u);
    EXPECT_EQ(index, 0u);
    hdAvcIfo_PlayItemSTN* stn = pl.GetSTN();
    // The counts come before the streams, because SetStream refuses a position at or past the
    // count of its kind.
    ASSERT_EQ(stn->SetCount(0, hdAvcIfo_PlayItemSTN::kVideo, 1), 0u);
    ASSERT_EQ(stn->SetCount(0, hdAvcIfo_PlayItemSTN::kAudio, 2), 0u);
    EXPECT_EQ(stn->SetCount(0, hdAvcIfo_PlayItemSTN::kAudio, 5), hdavc_db::kBadArgument) << "past the run";
    StreamInfo video = stream(1, 0x1011, 0x1b, 6, 4);
    ASSERT_EQ(stn->SetStream(0, hdAvcIfo_PlayItemSTN::kVideo, 0, &video), 0u);
    StreamInfo got{};
    ASSERT_EQ(stn->GetStream(0, hdAvcIfo_PlayItemSTN::kVideo, 0, &got), 0u);
    EXPECT_EQ(got.record.attr[0], 0x64);
    EXPECT_EQ(got.format, 6);
    EXPECT_EQ(got.record.entryLength, 9);
    StreamInfo bad = stream(3, 0x1100, 0x81, 3, 1);
    EXPECT_EQ(stn->SetStream(0, hdAvcIfo_PlayItemSTN::kAudio, 0, &bad), hdavc_db::kBadArgument);
    EXPECT_EQ(stn->SetStream(0, hdAvcIfo_PlayItemSTN::kAudio, 2, &video), hdavc_db::kBadArgument) << "k past count";
    // 14 + 3 * 16 = 62. The item adds 34 bytes and the stream table's own length field 2, which
    // gives the 98 below.
    EXPECT_EQ(stn->CalcLength(0), 62u);
    EXPECT_EQ(pl.GetSize(), 10u + 98);
    PlayItemRecord r{};
    ASSERT_EQ(pl.GetGI()->GetItem(0, &r), 0u);
    EXPECT_EQ(r.length, 96u);

    // The item from 0 to 90000 is cut at 45000. The halves meet there, so the total duration stays
    // 90000.
    ASSERT_EQ(pl.DividePlayItem(0, 1, 45000), 0u);
    ASSERT_EQ(pl.GetGI()->GetItem(1, &r), 0u);
    EXPECT_EQ(r.IN_time, 45000u);
    EXPECT_EQ(r.OUT_time, 90000u);
    UInt32 audio = 0;
    ASSERT_EQ(stn->GetCount(1, hdAvcIfo_PlayItemSTN::kAudio, &audio), 0u);
    EXPECT_EQ(audio, 2u) << "the second half keeps the streams";
    EXPECT_EQ(pl.GetTotalDuration(), 90000u);
    std::memcpy(item.Clip_Information_file_name, "00001", 5);
    item.still_mode = 1;
    item.still_time = 2;
    ASSERT_EQ(pl.InsertPlayItem(0, &item), 0u);
    // The inserted item plays 90000 and the two halves together another 90000. Its still time of 2
    // seconds, at 45000 ticks a second, adds the last 90000.
    EXPECT_EQ(pl.GetTotalDuration(), 90000u * 2 + 90000);
    ASSERT_EQ(stn->GetCount(0, hdAvcIfo_PlayItemSTN::kAudio, &audio), 0u);
    EXPECT_EQ(audio, 0u) << "the inserted item starts without streams";
    // Three items fill this list. Dividing needs a free place as well, since it makes two items
    // out of one.
    EXPECT_EQ(pl.AddPlayItem(&index, &item), 0xa051000eu);
    EXPECT_EQ(pl.DividePlayItem(2, 1, 60000), 0xa051000eu) << "full";
    EXPECT_EQ(pl.InsertPlayItem(0, &item), 0xa051000eu);
    ASSERT_EQ(pl.DeletePlayItem(0), 0u);
    EXPECT_EQ(pl.DeletePlayItem(2), hdavc_db::kNoEntry);
    ASSERT_EQ(pl.GetGI()->GetItem(0, &r), 0u);
    EXPECT_EQ(std::string(r.Clip_Information_file_name, 5), "00000");

    hdAvcIfo_SubPath* sp = pl.GetSubPaths();
    // The first call fails on the sub path type 2, the next on two sub-play-items with the
    // accepted type 3. Each refusal has one cause.
    SubPathHead head{0, 0, 2, {}, 1};
    EXPECT_EQ(sp->SetSubPath(0, &head), hdavc_db::kBadArgument);
    head.SubPath_type = 3;
    head.number_of_SubPlayItems = 2;
    EXPECT_EQ(sp->SetSubPath(0, &head), hdavc_db::kBadArgument);
    head.number_of_SubPlayItems = 1;
    ASSERT_EQ(sp->SetSubPath(1, &head), 0u);
    SubPlayItemRecord sub{};
    // Every byte is filled with 0x5a to show that SetSubPlayItem puts its own values into length,
    // flags and sync instead of keeping the caller's.
    std::memset(&sub, 0x5a, sizeof sub);
    EXPECT_EQ(sp->SetSubPlayItem(0, 0, &sub), hdavc_db::kBadArgument) << "sub path 0 has none";
    ASSERT_EQ(sp->SetSubPlayItem(1, 0, &sub), 0u);
    SubPlayItemRecord back{};
    ASSERT_EQ(sp->GetSubPlayItem(1, 0, &back), 0u);
    EXPECT_EQ(back.length, 28u);
    EXPECT_EQ(back.flags[3], 2);
    EXPECT_EQ(back.sync[0], 0);

    hdAvcIfo_PlayList noSubPaths(&file, 3, kStreams, 0);
    // A well-formed empty block, so the refusal comes from the list that was built for no sub
    // paths.
    Bytes empty = {0, 0, 0, 6, 0, 0, 0, 0, 0, 0};
    Attach(empty);
    EXPECT_EQ(noSubPaths.ReadWrite(hdavc_db::kRead), hdavc_db::kBadArgument);
    // The constructor has no return value. It keeps its error for GetInitResult, and later calls
    // on the object refuse to work.
    hdAvcIfo_PlayList noFile(nullptr, 3, kStreams, 1);
    EXPECT_EQ(noFile.GetInitResult(), hdavc_db::kBadArgument);
    EXPECT_EQ(noFile.ReadWrite(hdavc_db::kRead), hdavc_db::kBadArgument);
}

TEST_F(HdavcMarks, PlayListBlockReadFromItsBytes) {
    hdAvcIfo_PlayList pl(&file, 4, kStreams, 2);
    Bytes good = playlist_block(2, 1);
    Attach(good);
    ASSERT_EQ(pl.ReadWrite(hdavc_db::kRead), 0u);
    EXPECT_EQ(pl.GetPlayItemCount(), 1u);
    PlayItemRecord r{};
    ASSERT_EQ(pl.GetGI()->GetItem(0, &r), 0u);
    EXPECT_EQ(r.connection_condition, 6);
    EXPECT_EQ(r.field, 0x0a00) << "the other bits kept, the condition's cleared";
    EXPECT_EQ(r.random_access_flag, 1);
    EXPECT_EQ(r.reserved_bits, 5);
    EXPECT_EQ(r.still_time, 3u);
    UInt8 flags[20] = {};
    ASSERT_EQ(pl.GetGI()->GetUOMask(0, flags), 0u);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[19], 1);
    EXPECT_EQ(flags[1], 0);
    StreamInfo a{};
    // Audio stream 1 is the third stream of the block, s = 2, which has the PID 0x1100 + 2.
    ASSERT_EQ(pl.GetSTN()->GetStream(0, hdAvcIfo_PlayItemSTN::kAudio, 1, &a), 0u);
    EXPECT_EQ(a.record.pid, 0x1102);
    EXPECT_EQ(a.format, 3);
    EXPECT_EQ(a.rate, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.record.attr + 1), 3), "eng");
    SubPathHead head{};
    ASSERT_EQ(pl.GetSubPaths()->GetSubPath(0, &head), 0u);
    EXPECT_EQ(head.number_of_SubPlayItems, 0);
    SubPlayItemRecord sub{};
    EXPECT_EQ(pl.GetSubPaths()->GetSubPlayItem(0, 0, &sub), hdavc_db::kBadArgument);
    // Equals the length written in the block, 144: the 28 bytes of the unused sub-play-item are
    // counted although the number of them is 0.
    EXPECT_EQ(pl.CalcLength(), 6u + 98 + 40);

    struct Case {
        const char* what;
        Bytes bytes;
        UInt32 rc;
    };
    Bytes tooManyItems = good;
    // Byte 7 is the low byte of the item count, after 4 bytes of length, 2 reserved and the
    // count's high byte. 5 is one more than the list holds.
    tooManyItems[7] = 5;
    Bytes twoSubItems = good;
    // Counted from the end: 28 bytes of record, 2 of its length, then the number of
    // sub-play-items.
    twoSubItems[good.size() - 31] = 2;
    // Clip names that would name a file outside the clip folders.
    auto itemNamed = [&](const char (&name)[6]) {
        Bytes b = good;
        // The clip name starts at byte 12, after the 10-byte head and the item's length. memcpy
        // takes all 5 bytes, where a string copy would stop at the NUL in one of the names.
        std::memcpy(b.data() + 12, name, 5);
        return b;
    };
    auto subItemNamed = [&](const char (&name)[6]) {
        Bytes b = good;
        // The number is raised to 1 as well. With 0 the name would not be looked at, as the last
        // case with its zeros shows.
        b[good.size() - 31] = 1;
        std::memcpy(b.data() + good.size() - 28, name, 5);
        return b;
    };
    Bytes emptySubPathWithZeros = good;
    std::fill(emptySubPathWithZeros.end() - 28, emptySubPathWithZeros.end(), 0);
    const Case cases[] = {
        {"five audio streams", playlist_block(5, 1), hdavc_db::kOverCapacity},
        {"an entry of type 3", playlist_block(2, 3), hdavc_db::kBadArgument},
        {"five play items", tooManyItems, hdavc_db::kOverCapacity},
        {"two sub-play-items", twoSubItems, hdavc_db::kOverCapacity},
        {"cut short", Bytes(good.begin(), good.end() - 10), hdAvcIfo_File::kPastImage},
        {"an item's clip a folder up", itemNamed("..\\00"), hdavc_db::kIllegalData},
        {"an item's clip in a folder", itemNamed("0/001"), hdavc_db::kIllegalData},
        {"an item's clip cut by a NUL", itemNamed("00\0\0\0"), hdavc_db::kIllegalData},
        {"a dot in an item's clip", itemNamed("000.1"), hdavc_db::kIllegalData},
        {"a sub-play-item's clip a folder up", subItemNamed("..\\00"), hdavc_db::kIllegalData},
        {"a sub-play-item's own clip", subItemNamed("00007"), 0},
        {"zeros where an empty sub path has no sub-play-item", emptySubPathWithZeros, 0},
    };
    for (const Case& c : cases) {
        // A new list for each case, so nothing from an earlier read can hide a count that was
        // stored before the refusal.
        hdAvcIfo_PlayList fresh(&file, 4, kStreams, 2);
        Attach(c.bytes);
        EXPECT_EQ(fresh.ReadWrite(hdavc_db::kRead), c.rc) << c.what;
        EXPECT_TRUE(fresh.IsValid()) << c.what << ": no count past a capacity";
    }
}
