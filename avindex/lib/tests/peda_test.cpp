// Entry fields and sub-records: the field accessors' entry check and bit fields, the walk
// by tag and key, payload limits, and the typed families on top (scalars, id lists, link
// lists).
#include <gtest/gtest.h>

#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

// Builds one small database per test and drives it through three layers: raw entry bytes
// (qmf_AviDb_), sub-records addressed by index (qmf_AviEa_) and typed items addressed by tag
// (qmf_AviPeda_). The tests often write through one layer and read back through another, so a
// change in stored layout shows up here even when a getter and its setter still agree. Calls
// return 0 on success. Of the other results, 12 goes with a position, length or index out of
// range, 9 with a missing item, 16385 with a damaged structure and 16388 with an id that is no
// entry.
class AviPeda : public AviHeapCase {
protected:
    // Owned by the fixture. It starts as null because gtest runs TearDown even when an ASSERT has
    // ended SetUp before the database was made.
    qmf_AviDb* db_ = nullptr;
    // The steps build on one another: the file first, then the database, its section, the index
    // header and the entry area. A failing ASSERT here makes gtest skip the test body, so no test
    // runs on a half-built database.
    void SetUp() override {
        AviHeapCase::SetUp();
        qmf_AviFile* f = open_new("prop");
        const qmf_AviSectionConfig section{8192, 8};
        const qmf_AviAreaConfig area{64 * 1024, 4, 16};
        ASSERT_EQ(qmf_AviDb_New(&db_), 0u);
        ASSERT_EQ(qmf_AviDb_CreateSection(db_, f, 2048, 2, 266, 256, &section), 0u);
        ASSERT_EQ(qmf_AviDb_CreateIndexHeader(db_, 1, 1, 0, 0, 0, 500, 0), 0u);
        ASSERT_EQ(qmf_AviDb_CreateEntryAreaDescriptor(db_), 0u);
        ASSERT_EQ(qmf_AviDb_CreateEntryArea(db_, f, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), 256, 16, &area),
                  0u);
    }
    void TearDown() override {
        // Reverse order of SetUp: the database goes before the base fixture takes down what it was
        // built on.
        qmf_AviDb_Delete(db_);
        AviHeapCase::TearDown();
    }
    // Makes an entry of the given kind spanning that many blocks. It returns a value, so it has to
    // use EXPECT: gtest's ASSERT macros work in void functions only. After a failure the 0 it
    // started with can come back, an id the accessors refuse with 16388.
    qmf_AviEntryId entry(uint32_t kind, uint32_t blocks = 1) {
        qmf_AviEntryId e = 0;
        EXPECT_EQ(qmf_AviDb_CreateEntry(db_, 0, kind, blocks, &e), 0u);
        return e;
    }
    // Reads a whole id list by asking for the count first and then for that many ids from position
    // 0, so a test can compare contents and order in one step.
    std::vector<qmf_AviEntryId> ids(qmf_AviEntryId e, uint16_t tag) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviPeda_GetIdCount(db_, e, tag, &n), 0u);
        std::vector<qmf_AviEntryId> out(n);
        // With no ids the range call is left out: there is nothing to read, and data() of an empty
        // vector may be null.
        if (n != 0) {
            EXPECT_EQ(qmf_AviPeda_GetIdRange(db_, e, tag, 0, n, out.data()), 0u);
        }
        return out;
    }
};

TEST_F(AviPeda, FieldAccessorsCheckTheEntryAndKeepTheOtherBits) {
    // The content spans two blocks, so content + 1 is a block number in use that is still not an
    // entry id. The registry entry is of a kind whose fixed part is too short for the time field,
    // which gives 10 instead of 16388.
    qmf_AviEntryId content = entry(0x11, 2), registry = entry(0x21);
    uint32_t t = 9;
    EXPECT_EQ(qmf_AviEa_GetContentCreationTime(db_, 0, &t), 16388u);
    EXPECT_EQ(qmf_AviEa_GetContentCreationTime(db_, content + 1, &t), 16388u);  // a continuation block
    EXPECT_EQ(qmf_AviEa_GetContentCreationTime(db_, 99, &t), 16388u);
    EXPECT_EQ(qmf_AviEa_GetContentCreationTime(db_, registry, &t), 10u);  // past its 16-byte fixed part
    // The attribute word and the content flag word are the same 16 bits. Writing nibble 5 replaces
    // just the low four bits: 0x80F3 becomes 0x80F5.
    ASSERT_EQ(qmf_AviEa_SetAttributeWord(db_, content, 0x80F3), 0u);
    ASSERT_EQ(qmf_AviEa_SetContentFlagNibble(db_, content, 5), 0u);
    uint16_t word = 0;
    ASSERT_EQ(qmf_AviEa_GetContentFlagWord(db_, content, &word), 0u);
    EXPECT_EQ(word, 0x80F5);
    // Two single-bit writes on 0x80F5: setting bit 14 gives 0xC0F5, clearing bit 15 gives 0x40F5.
    // Going to opposite values shows that neither write disturbs the other bit.
    ASSERT_EQ(qmf_AviEa_SetContentFlagBit14(db_, content, 1), 0u);
    ASSERT_EQ(qmf_AviEa_SetContentFlagBit15(db_, content, 0), 0u);
    qmf_AviEa_GetContentFlagWord(db_, content, &word);
    EXPECT_EQ(word, 0x40F5);
    // Kind and class are read after this write to show that storing the area number leaves them as
    // they were.
    ASSERT_EQ(qmf_AviEa_SetThumbnailAreaNumber(db_, content, 3), 0u);
    uint8_t area = 0, kind = 0, cls = 0;
    qmf_AviEa_GetThumbnailAreaNumber(db_, content, &area);
    qmf_AviEa_GetEntryKind(db_, content, &kind);
    qmf_AviEa_GetEntryClass(db_, content, &cls);
    EXPECT_EQ(area, 3);
    EXPECT_EQ(kind, 0x11);
    EXPECT_EQ(cls, 1);
    // The serial number travels as two 32-bit halves. Different values, 1 and 0xFFFFFFFF, reveal
    // halves that are swapped or a carry from one into the other.
    ASSERT_EQ(qmf_AviEa_SetSerialNumber(db_, content, 1, 0xFFFFFFFFu), 0u);
    uint32_t high = 0, low = 0;
    ASSERT_EQ(qmf_AviEa_GetSerialNumber(db_, content, &high, &low), 0u);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 0xFFFFFFFFu);
    // CheckEntry answers through valid and returns 0 even for a bad id, unlike the field
    // accessors. Starting at 9 proves that the 0 was written by the call.
    uint32_t valid = 9;
    EXPECT_EQ(qmf_AviEa_CheckEntry(db_, 1000, &valid, &kind), 0u);
    EXPECT_EQ(valid, 0u);
    EXPECT_EQ(qmf_AviEa_CheckEntry(db_, content, &valid, &kind), 0u);
    EXPECT_EQ(valid, 1u);
}

TEST_F(AviPeda, SubRecordsAreFoundByTagAndKeyAndKeptInsideTheirPayload) {
    qmf_AviEntryId e = entry(0x02);
    // The order of these calls fixes the indexes used below: link list 16 is sub-record 0, the
    // empty item 308 is 1 and link list 2 is 2.
    ASSERT_EQ(qmf_AviPeda_AddLinkList(db_, e, 16), 0u);
    ASSERT_EQ(qmf_AviPeda_AddEmptyItem(db_, e, 308), 0u);
    ASSERT_EQ(qmf_AviPeda_AddLinkList(db_, e, 2), 0u);
    uint32_t found = 0, index = 9, used = 0, count = 0;
    // Both link lists carry tag 257, so the tag alone would stop at index 0. The key 2 makes the
    // walk go on past item 308 to index 2.
    ASSERT_EQ(qmf_AviEa_FindKeyedSubRecord(db_, e, 257, 2, &found, &index), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(index, 2u);
    uint8_t code = 0;
    // Without a wanted class the first list in the entry answers, which is 16 although 2 is the
    // smaller number.
    ASSERT_EQ(qmf_AviPeda_FindLinkListByClass(db_, e, &found, &code), 0u);
    EXPECT_EQ(code, 16);
    qmf_AviEa_GetUsedLength(db_, e, &used);
    // An empty sub-record costs exactly its 6-byte header, which is why the used length grows by
    // 6. The variable count merely holds the second used length here.
    ASSERT_EQ(qmf_AviEa_AppendSubRecord(db_, e, 290, &index), 0u);
    EXPECT_EQ(index, 3u);
    qmf_AviEa_GetUsedLength(db_, e, &count);
    EXPECT_EQ(count, used + 6);
    const uint8_t b[2] = {1, 2};
    // Insertion may happen at 0 up to and including the payload's length. The payload grows from 0
    // to 2 to 4 bytes, so position 5 is the first of these calls to lie outside.
    EXPECT_EQ(qmf_AviEa_InsertSubRecordBytes(db_, e, 3, 0, 2, b), 0u);
    EXPECT_EQ(qmf_AviEa_InsertSubRecordBytes(db_, e, 3, 2, 2, b), 0u);  // at the payload's end
    EXPECT_EQ(qmf_AviEa_InsertSubRecordBytes(db_, e, 3, 5, 2, b), 12u);
    uint8_t two[2];
    // Two bytes from position 3 would need byte 4 of a payload whose last byte is 3. The range is
    // checked as a whole, not by its start alone.
    EXPECT_EQ(qmf_AviEa_ReadSubRecord(db_, e, 3, 3, 2, two), 12u);
    // The entry has sub-records 0 to 3, so index 4 is one past the last.
    EXPECT_EQ(qmf_AviEa_GetSubRecordOffset(db_, e, 4, &used), 12u);
    qmf_AviSubRecordInfo list[4];
    ASSERT_EQ(qmf_AviEa_GetSubRecordList(db_, e, 0, 4, list), 0u);
    EXPECT_EQ(list[1].tag, 308);
    EXPECT_EQ(list[3].payloadLength, 4u);
    uint16_t small = 0;
    // The payload is now {1, 2, 1, 2}. Its first two bytes come back as 0x0102, which pins the
    // stored order to high byte first.
    ASSERT_EQ(qmf_AviPeda_GetUInt16Item(db_, e, &small), 0u);
    EXPECT_EQ(small, 0x0102);
    // A sub-record length below 6 is damage.
    uint32_t at = 0;
    // The offset is relative to the entry and points at the sub-record's length field, so it can
    // be passed straight to the raw write. The length includes the 6-byte header, which makes 5
    // impossible.
    ASSERT_EQ(qmf_AviEa_GetSubRecordOffset(db_, e, 1, &at), 0u);
    ASSERT_EQ(qmf_AviDb_WriteEntryU32(db_, e, at, 5), 0u);
    EXPECT_EQ(qmf_AviEa_GetSubRecordCount(db_, e, &count), 16385u);
    // Link list 2 lies behind the damaged sub-record, so looking for it has to step over the bad
    // length and must report the damage instead of an absent list.
    EXPECT_EQ(qmf_AviPeda_GetLinkCount(db_, e, 2, &count), 16385u);
}

TEST_F(AviPeda, ScalarsIdListsAndLinkLists) {
    qmf_AviEntryId e = entry(0x11, 2);
    uint32_t value = 9, found = 9;
    // A missing scalar reads as 0 with success here. GetWordValue below tells a missing value from
    // a stored 0 by its found output.
    EXPECT_EQ(qmf_AviPeda_GetBookmarkTimeOffset(db_, e, &value), 0u);
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(qmf_AviPeda_SetUInt32Item(db_, e, 293, 4500), 0u);
    // Setting the same tag again replaces the value. If a second sub-record were added, a search
    // by tag would still find 4500.
    ASSERT_EQ(qmf_AviPeda_SetUInt32Item(db_, e, 293, 4600), 0u);
    ASSERT_EQ(qmf_AviPeda_GetBookmarkTimeOffset(db_, e, &value), 0u);
    EXPECT_EQ(value, 4600u);
    ASSERT_EQ(qmf_AviPeda_GetWordValue(db_, e, &found, &value), 0u);
    EXPECT_EQ(found, 0u);
    ASSERT_EQ(qmf_AviPeda_SetWordValue(db_, e, 77), 0u);  // in front of the other sub-records
    // Item 293 was added first, yet the word value's tag 295 is found at index 0, so indexes
    // obtained before SetWordValue no longer hold after it.
    uint32_t index = 9;
    qmf_AviEa_FindSubRecord(db_, e, 295, &found, &index);
    EXPECT_EQ(index, 0u);
    ASSERT_EQ(qmf_AviPeda_GetWordValue(db_, e, &found, &value), 0u);
    EXPECT_EQ(value, 77u);

    // The first append creates the list, and duplicates are kept: {5, 7, 5}. RemoveId takes out
    // the first match only, leaving {7, 5}.
    for (qmf_AviEntryId id : {5u, 7u, 5u}) ASSERT_EQ(qmf_AviPeda_AppendId(db_, e, 268, id), 0u);
    ASSERT_EQ(qmf_AviPeda_RemoveId(db_, e, 268, 5), 0u);
    EXPECT_EQ(ids(e, 268), (std::vector<qmf_AviEntryId>{7, 5}));
    // Back to {5, 7, 5}, with matches at both ends, so RemoveIdAll has to handle the first and the
    // last position.
    ASSERT_EQ(qmf_AviPeda_InsertIdAt(db_, e, 268, 0, 5), 0u);
    ASSERT_EQ(qmf_AviPeda_RemoveIdAll(db_, e, 268, 5), 0u);
    EXPECT_EQ(ids(e, 268), (std::vector<qmf_AviEntryId>{7}));
    EXPECT_EQ(qmf_AviPeda_InsertIdAt(db_, e, 268, 1, 8), 0u);  // at n: appends
    // The list is now {7, 8}. Insertion accepts 0 to 2, so 3 is refused; removal needs an existing
    // id, so 2 is refused as well.
    EXPECT_EQ(qmf_AviPeda_InsertIdAt(db_, e, 268, 3, 8), 12u);
    EXPECT_EQ(qmf_AviPeda_RemoveIdAt(db_, e, 268, 2), 12u);
    EXPECT_EQ(qmf_AviPeda_AppendId(db_, e, 257, 1), 6u);  // not an id list
    qmf_AviEntryId none[1];
    EXPECT_EQ(qmf_AviPeda_GetIdRange(db_, e, 258, 0, 1, none), 12u);  // absent
    // A long list over several pieces of the comparison loses every match and keeps the order.
    std::vector<qmf_AviEntryId> want;
    // Odd steps append 5 and even steps 1000 + i: 1000, 5, 1002, 5 and so on up to 1298, 5. That
    // leaves 150 ids to keep and 150 to remove, alternating, so the kept ones have to close up
    // over many gaps.
    for (uint32_t i = 0; i < 300; ++i) {
        qmf_AviEntryId id = i % 2 ? 5 : 1000 + i;
        ASSERT_EQ(qmf_AviPeda_AppendId(db_, e, 269, id), 0u);
        if (id != 5) want.push_back(id);
    }
    ASSERT_EQ(qmf_AviPeda_RemoveIdAll(db_, e, 269, 5), 0u);
    EXPECT_EQ(ids(e, 269), want);
    uint32_t contains = 9;
    // 1298 comes from i = 298 and is the last id kept, so the search has to reach the very end of
    // the list.
    ASSERT_EQ(qmf_AviPeda_ContainsId(db_, e, 269, 1298, &contains), 0u);
    EXPECT_EQ(contains, 1u);

    uint32_t count = 9, position = 0;
    // A link list that does not exist counts as empty, so position 1 in the insertion below is
    // already past its end.
    ASSERT_EQ(qmf_AviPeda_GetLinkCount(db_, e, 17, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(qmf_AviPeda_InsertLinkAt(db_, e, 17, 1, 3), 12u);
    // {3, 4, 6} becomes {6, 4, 3} by the swap of 0 and 2, which puts 3 at position 2. Removing 4
    // by value then leaves {6, 3}.
    for (qmf_AviEntryId id : {3u, 4u, 6u}) ASSERT_EQ(qmf_AviPeda_AppendLink(db_, e, 17, id), 0u);
    ASSERT_EQ(qmf_AviPeda_SwapLinks(db_, e, 17, 0, 2), 0u);
    EXPECT_EQ(qmf_AviPeda_SwapLinks(db_, e, 17, 0, 3), 12u);
    ASSERT_EQ(qmf_AviPeda_FindLink(db_, e, 17, 3, &found, &position), 0u);
    EXPECT_EQ(position, 2u);
    ASSERT_EQ(qmf_AviPeda_RemoveLink(db_, e, 17, 4), 0u);
    qmf_AviEntryId links[2] = {};
    ASSERT_EQ(qmf_AviPeda_GetLinkRange(db_, e, 17, 0, 2, links), 0u);
    EXPECT_EQ(links[0], 6u);
    EXPECT_EQ(links[1], 3u);
    // Deleting the list removes the sub-record itself, not just its links. After that an existence
    // query succeeds with found 0, while a removal by position fails with 12.
    ASSERT_EQ(qmf_AviPeda_DeleteLinkList(db_, e, 17), 0u);
    EXPECT_EQ(qmf_AviPeda_LinkListExists(db_, e, 17, &found), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(qmf_AviPeda_RemoveLinkAt(db_, e, 17, 0), 12u);
}

TEST_F(AviPeda, CodedStringItems) {
    qmf_AviEntryId e = entry(0x11, 2);
    uint32_t count = 9, space = 0, found = 9, length = 0;
    // A coded string may hold 255 bytes. With none stored, the full 255 are reported as free
    // instead of an error.
    ASSERT_EQ(qmf_AviPeda_GetCodedItemFreeSpace(db_, e, &space), 0u);
    EXPECT_EQ(space, 255u);  // no coded string
    // Items lie back to back as a length byte, a type byte and data, and the length counts the
    // whole item. Here {2, 5} is type 5 without data and {4, 7, 0xAA, 0xBB} is type 7 with two
    // bytes. Six bytes are used, so 255 - 6 = 249 stay free.
    const uint8_t data[6] = {2, 5, 4, 7, 0xAA, 0xBB};
    ASSERT_EQ(qmf_AviPeda_SetCodedString(db_, e, 1791, sizeof data, data), 0u);
    ASSERT_EQ(qmf_AviPeda_GetCodedItemCount(db_, e, &count), 0u);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(qmf_AviPeda_GetCodedItemFreeSpace(db_, e, &space), 0u);
    EXPECT_EQ(space, 249u);
    uint8_t bytes[255] = {};
    ASSERT_EQ(qmf_AviPeda_ReadCodedItemData(db_, e, 7, bytes, &length), 0u);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(bytes[0], 0xAA);
    EXPECT_EQ(bytes[1], 0xBB);
    EXPECT_EQ(qmf_AviPeda_ReadCodedItemData(db_, e, 9, bytes, &length), 9u);
    const uint8_t three[3] = {1, 2, 3};
    // Setting a type that is already present replaces its item: {2, 5} grows to {5, 5, 1, 2, 3}.
    // After the deletion of 7, type 8 is added without data, for which a null pointer is accepted.
    ASSERT_EQ(qmf_AviPeda_SetCodedItem(db_, e, 5, 3, three), 0u);
    ASSERT_EQ(qmf_AviPeda_DeleteCodedItem(db_, e, 7), 0u);
    ASSERT_EQ(qmf_AviPeda_SetCodedItem(db_, e, 8, 0, nullptr), 0u);
    qmf_AviCodedItemInfo items[2];
    ASSERT_EQ(qmf_AviPeda_ListCodedItems(db_, e, 0, 2, items), 0u);
    EXPECT_EQ(items[0].type, 5);
    EXPECT_EQ(items[0].dataLength, 3u);
    EXPECT_EQ(items[1].type, 8);
    // Two items from index 1 would need an item 2, and only 0 and 1 exist. The call refuses the
    // range and does not return a shorter list.
    EXPECT_EQ(qmf_AviPeda_ListCodedItems(db_, e, 1, 2, items), 12u);
    uint16_t code = 0;
    ASSERT_EQ(qmf_AviPeda_GetCodedStringInfo(db_, e, &found, &code, &length), 0u);
    EXPECT_EQ(length, 7u);  // {5, 5, 1, 2, 3}, {2, 8}
    // The item would take 250 + 2 = 252 bytes on top of the 7 in use, 259 in all.
    std::vector<uint8_t> big(250, 0x11);
    EXPECT_EQ(qmf_AviPeda_SetCodedItem(db_, e, 9, 250, big.data()), 12u);  // the string would pass 255
    // A string of another code gives way to the item; a length byte of 1 is damage.
    ASSERT_EQ(qmf_AviPeda_SetCodedString(db_, e, 4, 3, three), 0u);
    ASSERT_EQ(qmf_AviPeda_SetCodedItem(db_, e, 6, 1, three), 0u);
    ASSERT_EQ(qmf_AviPeda_GetCodedStringInfo(db_, e, &found, &code, &length), 0u);
    EXPECT_EQ(code, 1791);
    EXPECT_EQ(length, 3u);
    // The first item {2, 5} is sound, so the walk reaches the second, whose length 1 cannot cover
    // its own length and type bytes. Storing succeeds because the setter takes the bytes as they
    // are; the count is what detects it.
    const uint8_t damaged[4] = {2, 5, 1, 7};
    ASSERT_EQ(qmf_AviPeda_SetCodedString(db_, e, 1791, sizeof damaged, damaged), 0u);
    EXPECT_EQ(qmf_AviPeda_GetCodedItemCount(db_, e, &count), 16385u);
    EXPECT_EQ(qmf_AviPeda_SetCodedString(db_, e, 1791, 256, big.data()), 12u);
}

TEST_F(AviPeda, ExtensionDataTables) {
    qmf_AviEntryId e = entry(0x11, 2);
    // The two keys share their first two values, so a lookup has to compare the third. The last
    // value is the flag, which is stored with the item.
    const qmf_AviExtKey key{7, 3, 1, 1}, other{7, 3, 2, 0};
    uint8_t out[32] = {};
    EXPECT_EQ(qmf_AviPeda_ReadExtData(db_, e, &key, 0, 1, out), 9u);
    // Zero bytes with a null pointer still create the table and an item, so "present but empty"
    // differs from "missing".
    ASSERT_EQ(qmf_AviPeda_SetExtData(db_, e, &key, 0, nullptr), 0u);
    uint32_t found = 0, index = 0, payload = 0, count = 0, length = 9, flag = 0;
    ASSERT_EQ(qmf_AviEa_FindSubRecord(db_, e, 296, &found, &index), 0u);
    ASSERT_EQ(qmf_AviEa_ReadSubRecord(db_, e, index, 0, 18, out), 0u);
    // Numbers are stored high byte first, so the checked bytes are the low ones. The table length
    // 18 is the 6-byte table header plus one 12-byte item header, and it counts itself in.
    EXPECT_EQ(out[3], 18);  // table length
    EXPECT_EQ(out[5], 1);   // one item
    EXPECT_EQ(out[9], 12);  // of 12 bytes, its header only
    EXPECT_EQ(out[14], 0x80);  // the key's flag bit with the type
    ASSERT_EQ(qmf_AviPeda_ExtDataExists(db_, e, &key, &found, &length, &flag), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(flag, 1u);
    const uint8_t four[4] = {1, 2, 3, 4}, two[2] = {9, 9};
    // The second item follows the first in the table. Growing the first from 4 to 12 bytes
    // therefore has to move the second, which is why that one is read back as well.
    ASSERT_EQ(qmf_AviPeda_SetExtData(db_, e, &key, 4, four), 0u);
    ASSERT_EQ(qmf_AviPeda_SetExtData(db_, e, &other, 2, two), 0u);
    ASSERT_EQ(qmf_AviPeda_WriteExtData(db_, e, &key, 10, 2, two), 0u);  // past the end: zeros between
    ASSERT_EQ(qmf_AviPeda_ReadExtData(db_, e, &key, 0, 12, out), 0u);
    const uint8_t want[12] = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 9, 9};
    EXPECT_EQ(std::vector<uint8_t>(out, out + 12), std::vector<uint8_t>(want, want + 12));
    // Reads do not extend the data as writes do: 11 + 2 = 13 is more than the 12 bytes present.
    EXPECT_EQ(qmf_AviPeda_ReadExtData(db_, e, &key, 11, 2, out), 12u);
    ASSERT_EQ(qmf_AviPeda_ReadExtData(db_, e, &other, 0, 2, out), 0u);
    EXPECT_EQ(out[0], 9);
    // The insertion at 12 makes 14 bytes, so 15 is outside. Deleting 6 bytes at 4 takes out the
    // zeros and leaves 8, and position 8 then has nothing left to delete.
    ASSERT_EQ(qmf_AviPeda_InsertExtData(db_, e, &key, 12, 2, two), 0u);  // at the data's end
    EXPECT_EQ(qmf_AviPeda_InsertExtData(db_, e, &key, 15, 1, two), 12u);
    ASSERT_EQ(qmf_AviPeda_DeleteExtData(db_, e, &key, 4, 6), 0u);
    ASSERT_EQ(qmf_AviPeda_ReadExtData(db_, e, &key, 0, 8, out), 0u);
    const uint8_t after[8] = {1, 2, 3, 4, 9, 9, 9, 9};
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(after, after + 8));
    EXPECT_EQ(qmf_AviPeda_DeleteExtData(db_, e, &key, 8, 1), 12u);
    ASSERT_EQ(qmf_AviPeda_SetExtData(db_, e, &key, 1, four), 0u);  // shrinks
    ASSERT_EQ(qmf_AviEa_GetSubRecordLength(db_, e, index, &payload), 0u);
    // Table header 6, first item 12 + 1 and second item 12 + 2, together 33: the table gives back
    // the bytes the shorter data no longer needs.
    EXPECT_EQ(payload, 6u + 13 + 14);
    ASSERT_EQ(qmf_AviPeda_RemoveExtData(db_, e, &key), 0u);
    ASSERT_EQ(qmf_AviPeda_GetExtDataCount(db_, e, &count), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(qmf_AviPeda_ExtDataExists(db_, e, &key, &found, &length, &flag), 0u);
    EXPECT_EQ(found, 0u);
    // The short form: a 10-byte item header.
    ASSERT_EQ(qmf_AviPeda_SetShortExtData(db_, e, &key, 3, four), 0u);
    ASSERT_EQ(qmf_AviEa_FindSubRecord(db_, e, 294, &found, &index), 0u);
    ASSERT_EQ(qmf_AviEa_GetSubRecordLength(db_, e, index, &payload), 0u);
    EXPECT_EQ(payload, 6u + 10 + 3);
    std::vector<uint8_t> big(70000);
    EXPECT_EQ(qmf_AviPeda_SetShortExtData(db_, e, &key, 70000, big.data()), 12u);
    // A table shorter than its items say is damage.
    const uint8_t broken[4] = {0, 0, 0, 7};
    ASSERT_EQ(qmf_AviEa_WriteSubRecord(db_, e, index, 0, 4, broken), 0u);
    EXPECT_EQ(qmf_AviPeda_ShortExtDataExists(db_, e, &key, &found, &length, &flag), 16385u);
}

TEST_F(AviPeda, StringsKeepExactlyTheirBytesAndNul) {
    qmf_AviEntryId e = entry(0x11, 2);
    char text[16] = "x";
    uint32_t length = 0, found = 0, index = 0, payload = 0;
    // A missing string reads as an empty one, and the "x" shows that the buffer really is written.
    ASSERT_EQ(qmf_AviPeda_GetString(db_, e, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
    // The longer string goes first so that the shorter one has to shrink the sub-record: from 7
    // bytes to 3 letters plus the NUL.
    ASSERT_EQ(qmf_AviPeda_SetString(db_, e, "sixsix"), 0u);
    ASSERT_EQ(qmf_AviPeda_SetString(db_, e, "abc"), 0u);
    qmf_AviEa_FindSubRecord(db_, e, 289, &found, &index);
    qmf_AviEa_GetSubRecordLength(db_, e, index, &payload);
    EXPECT_EQ(payload, 4u);
    ASSERT_EQ(qmf_AviPeda_GetStringLength(db_, e, &length), 0u);
    EXPECT_EQ(length, 4u);
    ASSERT_EQ(qmf_AviPeda_GetString(db_, e, text, sizeof text), 0u);
    EXPECT_STREQ(text, "abc");
    // The buffer size must include room for the NUL: "abc" needs 4 bytes. Below, "a longer string"
    // has 15 letters and spaces and fills the 16-byte buffer exactly.
    EXPECT_EQ(qmf_AviPeda_GetString(db_, e, text, 3), 12u);
    ASSERT_EQ(qmf_AviPeda_SetString(db_, e, "a longer string"), 0u);
    ASSERT_EQ(qmf_AviPeda_GetString(db_, e, text, sizeof text), 0u);
    EXPECT_STREQ(text, "a longer string");
}

// The bytes inside one coded item: read, overwritten, inserted and deleted within the
// item's data, its length byte following, the string's other items untouched.
TEST_F(AviPeda, CodedItemBytesStayInsideTheirItem) {
    qmf_AviEntryId e = entry(0x11, 2);
    uint32_t length = 9, position = 9;
    uint8_t out[8] = {};
    EXPECT_EQ(qmf_AviPeda_ReadCodedItemBytes(db_, e, 7, 0, 1, out), 12u);  // no coded string
    // Three items: {2, 5} without data, {5, 7, 0xA1, 0xA2, 0xA3} and {2, 9}. Type 7 sits in the
    // middle, so each change of its size has to move {2, 9} behind it.
    const uint8_t data[9] = {2, 5, 5, 7, 0xA1, 0xA2, 0xA3, 2, 9};
    ASSERT_EQ(qmf_AviPeda_SetCodedString(db_, e, 1791, sizeof data, data), 0u);
    // FindCodedItem reports the whole item, header included, and its offset in the string.
    // GetCodedItemDataLength below reports 3 for the same item, two less.
    ASSERT_EQ(qmf_AviPeda_FindCodedItem(db_, e, 7, &length, &position), 0u);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(position, 2u);
    ASSERT_EQ(qmf_AviPeda_FindCodedItem(db_, e, 4, &length, &position), 0u);
    EXPECT_EQ(length, 0u);  // missing
    ASSERT_EQ(qmf_AviPeda_GetCodedItemDataLength(db_, e, 7, &length), 0u);
    EXPECT_EQ(length, 3u);
    ASSERT_EQ(qmf_AviPeda_GetCodedItemDataLength(db_, e, 4, &length), 0u);
    EXPECT_EQ(length, 0u);
    struct {
        uint32_t position, count, result;
    } reads[] = {{0, 3, 0}, {2, 1, 0}, {3, 1, 12}, {2, 2, 12}, {1, 0, 0}};
    for (auto& c : reads)
        EXPECT_EQ(qmf_AviPeda_ReadCodedItemBytes(db_, e, 7, c.position, c.count, out), c.result)
            << c.position << "+" << c.count;
    EXPECT_EQ(qmf_AviPeda_ReadCodedItemBytes(db_, e, 5, 0, 1, out), 12u);  // an item without data
    EXPECT_EQ(qmf_AviPeda_ReadCodedItemBytes(db_, e, 4, 0, 1, out), 12u);  // a missing item
    const uint8_t two[2] = {0xB1, 0xB2};
    // Type 7's data goes from A1 A2 A3 to A1 B1 B2, then to A1 B1 B2 B1 B2 by the insertion at 3,
    // and to B1 B2 B1 B2 by the deletion of the first byte. Positions are checked against the
    // length at that moment.
    ASSERT_EQ(qmf_AviPeda_WriteCodedItemBytes(db_, e, 7, 1, 2, two), 0u);
    EXPECT_EQ(qmf_AviPeda_WriteCodedItemBytes(db_, e, 7, 2, 2, two), 12u);
    ASSERT_EQ(qmf_AviPeda_InsertCodedItemBytes(db_, e, 7, 3, 2, two), 0u);  // at the data's end
    ASSERT_EQ(qmf_AviPeda_InsertCodedItemBytes(db_, e, 5, 0, 1, two), 0u);  // into an item without data
    EXPECT_EQ(qmf_AviPeda_InsertCodedItemBytes(db_, e, 7, 6, 1, two), 12u);
    ASSERT_EQ(qmf_AviPeda_DeleteCodedItemBytes(db_, e, 7, 0, 1), 0u);
    EXPECT_EQ(qmf_AviPeda_DeleteCodedItemBytes(db_, e, 7, 3, 2), 12u);
    uint8_t stored[16] = {};
    uint32_t found = 0, index = 0, payload = 0;
    ASSERT_EQ(qmf_AviEa_FindSubRecord(db_, e, 321, &found, &index), 0u);
    ASSERT_EQ(qmf_AviEa_GetSubRecordLength(db_, e, index, &payload), 0u);
    // Two bytes of string code come before the items, which now take 3 + 6 + 2 = 11 bytes.
    ASSERT_EQ(payload, 2u + 11);
    ASSERT_EQ(qmf_AviEa_ReadSubRecord(db_, e, index, 2, 11, stored), 0u);
    const uint8_t want[11] = {3, 5, 0xB1, 6, 7, 0xB1, 0xB2, 0xB1, 0xB2, 2, 9};
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + 11), std::vector<uint8_t>(want, want + 11));
    uint32_t count = 0;
    ASSERT_EQ(qmf_AviPeda_GetCodedItemCount(db_, e, &count), 0u);
    EXPECT_EQ(count, 3u);
    // Neither the item's length byte nor the string grow past 255 bytes.
    std::vector<uint8_t> big(250, 0x11);
    // The item would reach 6 + 250 = 256 bytes. The length read afterwards is still 4, so the
    // refusal leaves the item unchanged.
    EXPECT_EQ(qmf_AviPeda_InsertCodedItemBytes(db_, e, 7, 0, 250, big.data()), 12u);
    ASSERT_EQ(qmf_AviPeda_GetCodedItemDataLength(db_, e, 7, &length), 0u);
    EXPECT_EQ(length, 4u);
}

// Tag 291 holds five u16 values; the extension tables are made empty and their items'
// flags read by key.
TEST_F(AviPeda, FiveWordsEmptyExtensionTablesAndItemFlags) {
    qmf_AviEntryId e = entry(0x04, 2);
    uint16_t words[5] = {};
    EXPECT_EQ(qmf_AviPeda_GetFiveWords(db_, e, words), 9u);
    const uint16_t first[5] = {1, 2, 3, 0x8000, 0xFFFF}, second[5] = {5, 4, 3, 2, 1};
    ASSERT_EQ(qmf_AviPeda_SetFiveWords(db_, e, first), 0u);
    ASSERT_EQ(qmf_AviPeda_SetFiveWords(db_, e, second), 0u);  // overwritten in place
    ASSERT_EQ(qmf_AviPeda_GetFiveWords(db_, e, words), 0u);
    EXPECT_EQ(std::vector<uint16_t>(words, words + 5), std::vector<uint16_t>(second, second + 5));
    uint32_t count = 9, found = 0, index = 0, payload = 0, flag = 9;
    ASSERT_EQ(qmf_AviEa_GetSubRecordCount(db_, e, &count), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(qmf_AviEa_FindSubRecord(db_, e, 291, &found, &index), 0u);
    ASSERT_EQ(qmf_AviEa_GetSubRecordLength(db_, e, index, &payload), 0u);
    EXPECT_EQ(payload, 10u);

    const qmf_AviExtKey flagged{7, 3, 1, 1}, plain{7, 3, 2, 0};
    // Both table forms go through the same steps by way of function pointers, which works because
    // the paired functions have the same signature. The tables have different tags, so the second
    // pass runs with the first pass's table still in the entry.
    for (bool shortForm : {false, true}) {
        const uint16_t tag = shortForm ? 294 : 296;
        auto add = shortForm ? qmf_AviPeda_AddShortExtDataTable : qmf_AviPeda_AddExtDataTable;
        auto set = shortForm ? qmf_AviPeda_SetShortExtData : qmf_AviPeda_SetExtData;
        auto get = shortForm ? qmf_AviPeda_GetShortExtDataFlag : qmf_AviPeda_GetExtDataFlag;
        auto mark = shortForm ? qmf_AviPeda_SetShortExtDataFlag : qmf_AviPeda_SetExtDataFlag;
        EXPECT_EQ(get(db_, e, &flagged, &flag), 9u) << tag;  // no table
        ASSERT_EQ(add(db_, e), 0u) << tag;
        ASSERT_EQ(qmf_AviEa_FindSubRecord(db_, e, tag, &found, &index), 0u);
        uint8_t table[6] = {};
        ASSERT_EQ(qmf_AviEa_ReadSubRecord(db_, e, index, 0, 6, table), 0u);
        // An empty table is its header alone: length 6 in four bytes and an item count of 0 in
        // two.
        const uint8_t empty[6] = {0, 0, 0, 6, 0, 0};
        EXPECT_EQ(std::vector<uint8_t>(table, table + 6), std::vector<uint8_t>(empty, empty + 6)) << tag;
        EXPECT_EQ(get(db_, e, &flagged, &flag), 9u) << tag;  // no item
        ASSERT_EQ(set(db_, e, &flagged, 0, nullptr), 0u);
        ASSERT_EQ(set(db_, e, &plain, 0, nullptr), 0u);
        ASSERT_EQ(get(db_, e, &flagged, &flag), 0u);
        EXPECT_EQ(flag, 1u) << tag;
        ASSERT_EQ(get(db_, e, &plain, &flag), 0u);
        EXPECT_EQ(flag, 0u) << tag;
        // The key passed still has flag 0, yet it finds the item after its flag has become 1. The
        // flag is therefore no part of the match.
        ASSERT_EQ(mark(db_, e, &plain, 1), 0u);
        ASSERT_EQ(get(db_, e, &plain, &flag), 0u);
        EXPECT_EQ(flag, 1u) << tag;
    }
}
