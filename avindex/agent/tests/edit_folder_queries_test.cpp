// The editor's queries of collection folders, play lists, MPLS marks, paired entries and a
// date folder's item 5, over contents registered through the editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"
#include "avindex/sdk/avi_sdk.h"

namespace edit_folder_queries_test {

// The cases' names are short: the case's folder is named after its case, and the index
// file's path in it must stay within the file manager's 99 characters.
class AviEditFolderQueries : public AviContentCase {};

TEST_F(AviEditFolderQueries, CollectionsAndPlayLists) {
    const qmf_AviEntryId s1 = add(0, 5, 1), s2 = add(0, 5, 2);
    const qmf_AviEntryId m1 = add(1, 5, 1, "MP_ROOT/MOV00001.MPG"), m2 = add(1, 6, 1, "MP_ROOT/MOV00002.MPG");
    // s1 in two collection folders, s2 in none.
    qmf_AviEntryId root = 0, top = 0, a = 0, b = 0;
    ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, root, 1200, 18, 0x7FFF, 1, &top), 0u);
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, top, 1201, 49, 0x7FFF, 1, &a), 0u);
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, top, 1202, 49, 0x7FFF, 1, &b), 0u);
    ASSERT_EQ(avi_sdk_AppendCollectionItemEntry(&owner_, a, 1210, s1), 0u);
    ASSERT_EQ(avi_sdk_AppendCollectionItemEntry(&owner_, b, 1211, s1), 0u);
    uint32_t count = 9;
    EXPECT_EQ(avi_edit_GetContentCollectionCount(editor_, s1, &count), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(avi_edit_GetContentCollectionCount(editor_, s2, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(avi_edit_GetContentCollectionCount(editor_, s2, nullptr), AVI_ERR_RANGE);
    // The movies' play lists: the first lists m1 twice and m2, the second m2.
    playLists(1, {{m1, m2, m1}, {m2}});
    struct {
        uint32_t category;
        avi_ContentPosition position;
        uint32_t playList, result, count;
    } cases[] = {
        {1, {1, 1}, 1, 0, 2},  // m1 in the cached first play list
        {1, {1, 1}, 2, 0, 0},  // m1 in the second, read from the play-list folder
        {1, {2, 1}, 1, 0, 1},          {1, {2, 1}, 2, 0, 1},
        {1, {1, 1}, 0, AVI_ERR_RANGE, 0},  // play lists count from 1
        {1, {1, 1}, 3, AVI_ERR_RANGE, 0},  // past the play lists
        {0, {1, 1}, 1, AVI_ERR_RANGE, 0},  // stills have no play lists
        {1, {3, 1}, 1, AVI_ERR_RANGE, 0},  // past the dates
    };
    for (const auto& c : cases) {
        count = 9;
        EXPECT_EQ(avi_edit_GetPlayListRefCount(editor_, c.category, &c.position, c.playList, &count), c.result)
            << c.position.dateNumber << " " << c.playList;
        EXPECT_EQ(count, c.count) << c.position.dateNumber << " " << c.playList;
    }
    // The gate: an editor in the middle of an edit answers none of them.
    avi_edit_SetState(editor_, 5);
    const avi_ContentPosition first{1, 1};
    EXPECT_EQ(avi_edit_GetPlayListRefCount(editor_, 1, &first, 1, &count), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_GetContentCollectionCount(editor_, s1, &count), AVI_ERR_STATE);
    avi_edit_SetState(editor_, 0);
    EXPECT_EQ(avi_edit_GetContentCollectionCount(nullptr, s1, &count), AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditFolderQueries, MplsMarks) {
    // Clips on the 5th (three) and the 6th (one); two MPLS entries with two marks each.
    const qmf_AviEntryId clips[4] = {add(2, 5, 1, "", 90000), add(2, 5, 2, "", 180000), add(2, 5, 3, "", 270000),
                                     add(2, 6, 1, "", 360000)};
    const qmf_AviEntryId first = add(0, 7, 1), second = add(0, 7, 2), third = add(0, 7, 3);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), first, clips[0]), 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), first, clips[1]), 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), second, clips[2]), 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), second, clips[3]), 0u);
    avi_EntryCache* cache = editor_->values.pEntryCache;
    ASSERT_EQ(avi_cache_AppendMplsEntry(cache, first, 1, 2), 0u);
    ASSERT_EQ(avi_cache_AppendMplsEntry(cache, second, 2, 2), 0u);
    // The third MPLS entry counts a mark it does not hold.
    ASSERT_EQ(avi_cache_AppendMplsEntry(cache, third, 3, 1), 0u);
    struct {
        avi_ContentPosition position;
        uint32_t mark, mpls, marks;
    } places[] = {{{1, 1}, 1, 0, 2}, {{1, 2}, 2, 0, 2}, {{1, 3}, 3, 1, 2}, {{2, 1}, 4, 1, 2}};
    for (uint32_t i = 0; i < 4; ++i) {
        const auto& c = places[i];
        uint32_t mark = 9, mpls = 9, marks = 9;
        EXPECT_EQ(avi_edit_GetMplsPosition(editor_, 0, &c.position, &mark, &mpls, &marks), 0u) << i;
        EXPECT_EQ(mark, c.mark) << i;
        EXPECT_EQ(mpls, c.mpls) << i << ": the MPLS entries count from 0";
        EXPECT_EQ(marks, c.marks) << i;
        // and back: the mark's clip at its place, with its duration
        avi_ContentPosition position{9, 9};
        uint32_t duration = 9, expected = 0;
        uint8_t overflow = 0;
        EXPECT_EQ(avi_edit_GetMarkPosition(editor_, c.mark, &position, &duration), 0u) << i;
        EXPECT_EQ(position.dateNumber, c.position.dateNumber) << i;
        EXPECT_EQ(position.contentNumber, c.position.contentNumber) << i;
        ASSERT_EQ(avi_edit_GetContentDuration(editor_, clips[i], &expected, &overflow), 0u);
        EXPECT_EQ(duration, expected) << i;
    }
    uint32_t mark = 9, mpls = 9, marks = 9, duration = 9;
    avi_ContentPosition position{9, 9};
    const avi_ContentPosition past{3, 1};
    EXPECT_EQ(avi_edit_GetMplsPosition(editor_, 0, &past, &mark, &mpls, &marks), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetMplsPosition(editor_, 2, &past, &mark, &mpls, &marks), AVI_ERR_RANGE) << "a list kind";
    EXPECT_EQ(mark + mpls + marks, 0u) << "cleared";
    EXPECT_EQ(avi_edit_GetMarkPosition(editor_, 5, &position, &duration), AVI_ERR_INTERNAL)
        << "the third entry's mark is not in the index";
    EXPECT_EQ(avi_edit_GetMarkPosition(editor_, 6, &position, &duration), AVI_ERR_RANGE) << "past the marks";
    EXPECT_EQ(avi_edit_GetMarkPosition(editor_, 0, &position, &duration), AVI_ERR_RANGE);
    EXPECT_EQ(position.dateNumber + position.contentNumber + duration, 0u) << "cleared";
    EXPECT_EQ(avi_edit_GetMplsPosition(nullptr, 0, &past, &mark, &mpls, &marks), AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditFolderQueries, PairedEntries) {
    const qmf_AviEntryId m1 = add(1, 5, 1, "MP_ROOT/MOV00001.MPG"), m2 = add(1, 5, 2, "MP_ROOT/MOV00002.MPG");
    const qmf_AviEntryId m3 = add(1, 6, 1, "MP_ROOT/MOV00003.MPG");
    const std::vector<qmf_AviEntryId> members = scenes(m3, 2);
    const qmf_AviEntryId still = add(0, 5, 1);
    ASSERT_EQ(avi_sdk_SetPairedEntries(&owner_, m1, 0, m2, 0), 0u);
    ASSERT_EQ(avi_sdk_SetPairedEntries(&owner_, members[1], m1, members[0], 0), 0u);
    ASSERT_EQ(avi_sdk_SetPairedEntries(&owner_, m2, still, 0, 0), 0u);
    struct {
        avi_ContentPosition position;
        uint32_t member, result;
        uint8_t firstFlag;
        uint32_t firstLevel;
        uint8_t secondFlag;
        uint32_t secondLevel;
    } cases[] = {
        {{1, 1}, 0, 0, 0, 0, 1, 0},  // m1: only a next one, a content of a date folder
        {{2, 1}, 2, 0, 1, 0, 1, 1},  // m3's second member: a content and a member
        {{2, 1}, 1, 0, 0, 0, 0, 0},  // the first member is paired with nothing
        {{2, 1}, 3, AVI_ERR_INTERNAL, 0, 0, 0, 0},  // past the members
        {{1, 2}, 0, AVI_ERR_UNEXPECTED, 1, 0, 0, 0},  // m2 paired with a still
        {{3, 1}, 0, AVI_ERR_RANGE, 0, 0, 0, 0},  // past the dates
    };
    for (const auto& c : cases) {
        uint8_t firstFlag = 9, secondFlag = 9;
        uint32_t firstLevel = 9, secondLevel = 9;
        EXPECT_EQ(avi_edit_GetContentPairs(editor_, &c.position, c.member, &firstFlag, &firstLevel, &secondFlag,
                                           &secondLevel),
                  c.result)
            << c.position.dateNumber << "/" << c.position.contentNumber << " " << c.member;
        EXPECT_EQ(firstFlag, c.firstFlag) << c.position.contentNumber << " " << c.member;
        EXPECT_EQ(firstLevel, c.firstLevel) << c.position.contentNumber << " " << c.member;
        EXPECT_EQ(secondFlag, c.secondFlag) << c.position.contentNumber << " " << c.member;
        EXPECT_EQ(secondLevel, c.secondLevel) << c.position.contentNumber << " " << c.member;
    }
}

TEST_F(AviEditFolderQueries, DateFolderItem5) {
    add(0, 5, 1);
    add(0, 6, 1);
    add(0, 7, 1);
    qmf_AviEntryId fifth = 0, sixth = 0;
    const avi_DateTime day5{0, 2009, 3, 5, 0, 0, 0}, day6{0, 2009, 3, 6, 0, 0, 0};
    ASSERT_EQ(avi_edit_FindDateFolder(editor_, 0, &day5, &fifth), 0u);
    ASSERT_EQ(avi_edit_FindDateFolder(editor_, 0, &day6, &sixth), 0u);
    ASSERT_EQ(avi_sdk_SetEntryItem5(&owner_, fifth, 0, 77), 0u);
    ASSERT_EQ(avi_sdk_SetEntryItem5(&owner_, sixth, 1, 88), 0u);
    struct {
        uint32_t category;
        avi_Date day;
        uint32_t result;
        uint16_t value;
    } cases[] = {
        {0, {2009, 3, 5}, 0, 77},
        {0, {2009, 3, 6}, 0, 0},  // its flag set
        {0, {2009, 3, 7}, 0, 0},  // no item
        {0, {2009, 3, 9}, 0, 0},  // no date folder that day
        {1, {2009, 3, 5}, 0, 0},  // no movie folder that day
        {6, {2009, 3, 5}, AVI_ERR_RANGE, 0},
    };
    for (const auto& c : cases) {
        avi_Item5Record record{9, 9};
        EXPECT_EQ(avi_edit_GetDateFolderItem5(editor_, c.category, &c.day, &record), c.result) << int(c.day.day);
        EXPECT_EQ(record.value, c.value) << int(c.day.day);
    }
    EXPECT_EQ(avi_edit_GetDateFolderItem5(editor_, 0, nullptr, nullptr), AVI_ERR_RANGE);
}

TEST_F(AviEditFolderQueries, Groups) {
    const qmf_AviEntryId s1 = add(0, 5, 1), s2 = add(0, 5, 2), s3 = add(0, 5, 3);
    qmf_AviEntryId set = 0;
    ASSERT_EQ(avi_sdk_GetGroupSetEntry(&owner_, &set), 0u);
    if (set == 0) { ASSERT_EQ(avi_sdk_CreateGroupSetEntry(&owner_, nullptr, &set), 0u); }
    // In set order: the slot-1 group, a kind-5 group of sub-kind 0, two listed kind-5 groups
    // (three bytes, nine bytes), the slot-0 group.
    qmf_AviEntryId g[5] = {};
    for (uint32_t i = 0; i < 5; ++i) ASSERT_EQ(avi_sdk_CreateGroupEntry(&owner_, set, 1300 + i, 0x7FFF, nullptr, &g[i]), 0u);
    for (uint8_t v : {5, 1, 9}) ASSERT_EQ(avi_sdk_AddEntryByte(&owner_, g[2], v), 0u);
    for (uint8_t v = 1; v <= 9; ++v) ASSERT_EQ(avi_sdk_AddEntryByte(&owner_, g[3], v), 0u);
    avi_EntryCache* cache = editor_->values.pEntryCache;
    avi_cache_SetGroupFolder(cache, set);
    avi_cache_SetGroupSlot(cache, g[0], 1, 2);
    avi_cache_SetGroupSlot(cache, g[1], 5, 0);
    avi_cache_SetGroupSlot(cache, g[4], 0, 2);
    // s1 in g[4], g[0], g[1], g[2], g[3] (in that order); g[0] also holds s2 and s3.
    for (qmf_AviEntryId group : {g[4], g[0], g[1], g[2], g[3]})
        ASSERT_EQ(avi_sdk_AddGroupMember(&owner_, group, 1310, s1), 0u);
    ASSERT_EQ(avi_sdk_AddGroupMember(&owner_, g[0], 1311, s2), 0u);
    ASSERT_EQ(avi_sdk_AddGroupMember(&owner_, g[0], 1312, s3), 0u);
    ASSERT_EQ(avi_sdk_AddGroupMember(&owner_, g[4], 1313, s2), 0u);
    struct {
        uint32_t kind, count;
    } kinds[] = {{1, 3}, {0, 2}, {5, 1}, {2, 0}, {9, 0}};  // the first of the kind in set order
    for (const auto& c : kinds) {
        uint32_t count = 9;
        EXPECT_EQ(avi_edit_GetGroupMemberCount(editor_, c.kind, &count), 0u) << c.kind;
        EXPECT_EQ(count, c.count) << c.kind;
    }
    // The stored bytes 1, 2, 5, 6, 7 and 8 read as the values 1 to 6, any other byte as 0; a
    // group other than a kind-5 one reports sub-kind 2, and only a listed group its id.
    const avi_GroupRecord expected[5] = {
        {{}, 0, 0, 2, 0},
        {{}, 0, 1, 2, 0},
        {{}, 0, 5, 0, 0},  // sub-kind 0: no byte list
        {{3, 1, 0}, 3, 5, 2, g[2]},
        {{1, 2, 0, 0, 3, 4, 5}, 7, 5, 2, g[3]},  // seven of nine kept
    };
    struct {
        uint32_t start, count, filled;
    } cases[] = {{0, 5, 5}, {0, 2, 2}, {3, 2, 2}, {4, 4, 1}, {5, 2, 0}};
    for (const auto& c : cases) {
        avi_GroupRecord records[5];
        std::memset(records, 0xEE, sizeof records);
        EXPECT_EQ(avi_edit_GetContentGroups(editor_, s1, c.start, c.count, records), 0u) << c.start << " " << c.count;
        for (uint32_t k = 0; k < c.count; ++k) {
            const avi_GroupRecord want = k < c.filled ? expected[c.start + k] : avi_GroupRecord{};
            EXPECT_EQ(std::memcmp(&records[k], &want, sizeof want), 0) << c.start << " " << c.count << " " << k;
        }
    }
    // A group the editor makes for a content with type value 5 (a burst-shot group) reads back
    // with that value and its id.
    avi_GroupDesc burst{};
    burst.codes[0] = 5;
    burst.codeCount = 1;
    burst.slotType = 5;
    burst.extraNumber = 1;
    const avi_GroupDesc* joins[1] = {&burst};
    const avi_DateTime when{0, 2009, 3, 5, 1, 0, 0};
    ASSERT_EQ(avi_edit_SetContentsAttributeList(editor_, s3, 0, nullptr, 1, joins, &when), 0u);
    avi_GroupRecord joined[2] = {};
    ASSERT_EQ(avi_edit_GetContentGroups(editor_, s3, 0, 2, joined), 0u);
    EXPECT_EQ(joined[1].valueCount, 1u);
    EXPECT_EQ(joined[1].values[0], 5u);
    EXPECT_EQ(joined[1].kind, 5u);
    EXPECT_EQ(joined[1].subKind, 2u);
    EXPECT_NE(joined[1].group, 0u);
    avi_GroupRecord record{};
    EXPECT_EQ(avi_edit_GetContentGroups(editor_, s1, 6, 1, &record), AVI_ERR_RANGE) << "past the groups";
    EXPECT_EQ(avi_edit_GetContentGroups(editor_, s1, 0, 1, nullptr), AVI_ERR_RANGE);
    uint32_t count = 9;
    EXPECT_EQ(avi_edit_GetGroupMemberCount(editor_, 1, nullptr), AVI_ERR_RANGE);
    avi_edit_SetState(editor_, 5);
    EXPECT_EQ(avi_edit_GetGroupMemberCount(editor_, 1, &count), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_GetContentGroups(editor_, s1, 0, 1, &record), AVI_ERR_STATE);
    avi_edit_SetState(editor_, 0);
    EXPECT_EQ(avi_edit_GetGroupMemberCount(nullptr, 1, &count), AVI_ERR_NULL_HANDLE);
    // No group set: no group of any kind.
    avi_cache_SetGroupFolder(cache, 0);
    EXPECT_EQ(avi_edit_GetGroupMemberCount(editor_, 1, &count), 0u);
    EXPECT_EQ(count, 0u);
}

}  // namespace edit_folder_queries_test

namespace edit_folder_queries_test {

// Collection folders under the group folders (the typed lists' keys) of codes 2 and 7, the
// first two in the entry cache's table of code 2, the last only in the index.
class AviEditCollections : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        still_ = add(0, 5, 1);
        qmf_AviEntryId root = 0, lists = 0;
        ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
        ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, root, 1000, 18, 0x7FFF, 1, &lists), 0u);
        avi_EntryCache* cache = editor_->values.pEntryCache;
        ASSERT_EQ(avi_cache_SetListRoot(cache, lists), 0u);
        for (uint32_t code : {2u, 7u}) {
            ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, lists, 1001, 18, 0x7FFF, 1, &key_[code]), 0u);
            ASSERT_EQ(avi_cache_SetListKey(cache, key_[code], code), 0u);
        }
        // folders made at 2009-03-05 03:00:0n UTC, in zone +1:00 (60 minutes)
        const uint32_t made = 1173150000;  // 2009-03-05 03:00:00 UTC, seconds since 1972
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t code = i < 2 ? 2 : 7;
            ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, key_[code], made + i, 49, 60, 1, &folder_[i]), 0u);
            if (i < 2) { ASSERT_EQ(avi_cache_AddListItem(cache, key_[code], folder_[i]), 0u); }
            ASSERT_EQ(avi_sdk_AppendCollectionItemEntry(&owner_, folder_[i], 1010, still_), 0u);
        }
    }
    qmf_AviEntryId still_ = 0;
    qmf_AviEntryId key_[9] = {};
    qmf_AviEntryId folder_[3] = {};
};

TEST_F(AviEditCollections, ContentCollections) {
    uint32_t count = 0;
    ASSERT_EQ(avi_edit_GetContentCollectionCount(editor_, still_, &count), 0u);
    ASSERT_EQ(count, 3u);
    // Every record from the first, and from the second on into an array of one.
    avi_CollectionRecord records[4];
    ASSERT_EQ(avi_edit_GetContentCollections(editor_, still_, 0, 4, records), 0u);
    const avi_CollectionRecord expected[4] = {
        {2, 1, 1, folder_[0]}, {2, 1, 2, folder_[1]}, {7, 0, 0, folder_[2]}, {0, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].groupCode, expected[i].groupCode) << i;
        EXPECT_EQ(records[i].inTable, expected[i].inTable) << i;
        EXPECT_EQ(records[i].place, expected[i].place) << i;
        EXPECT_EQ(records[i].folder, expected[i].folder) << i;
    }
    ASSERT_EQ(avi_edit_GetContentCollections(editor_, still_, 1, 1, records), 0u);
    EXPECT_EQ(records[0].folder, folder_[1]);
    EXPECT_EQ(records[1].folder, folder_[1]) << "one record only";
    EXPECT_EQ(avi_edit_GetContentCollections(editor_, still_, 3, 1, records), 0u) << "at the end: none";
    EXPECT_EQ(records[0].folder, 0u);
    EXPECT_EQ(avi_edit_GetContentCollections(editor_, still_, 4, 1, records), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetContentCollections(editor_, still_, 0, 1, nullptr), AVI_ERR_RANGE);
}

TEST_F(AviEditCollections, FolderTimeItem5AndTag) {
    // A folder's time, local in its own zone; a folder asked under another code, a folder that
    // is not a collection folder.
    struct {
        uint32_t code;
        qmf_AviEntryId folder;
        uint32_t result;
        uint8_t second;
    } times[] = {
        {2, folder_[1], 0, 1}, {7, folder_[2], 0, 2}, {7, folder_[0], AVI_ERR_RANGE, 0},
        {9, folder_[0], AVI_ERR_RANGE, 0}, {2, still_, AVI_ERR_RANGE, 0},
    };
    for (const auto& c : times) {
        avi_DateTime when{1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(avi_edit_GetCollectionFolderTime(editor_, c.code, c.folder, &when), c.result) << c.folder;
        const avi_DateTime want = c.result == 0 ? avi_DateTime{60, 2009, 3, 5, 4, 0, c.second} : avi_DateTime{};
        EXPECT_TRUE(want.td == when.td && want.year == when.year && want.day == when.day && want.hour == when.hour &&
                    want.second == when.second)
            << c.folder << ": " << when.td << " " << when.year << "-" << int(when.day) << " " << int(when.hour)
            << ":" << int(when.second);
    }
    EXPECT_EQ(avi_edit_GetCollectionFolderTime(editor_, 2, folder_[0], nullptr), AVI_ERR_RANGE);
    // Item 5.
    ASSERT_EQ(avi_sdk_SetEntryItem5(&owner_, folder_[0], 0, 300), 0u);
    avi_Item5Record record{9, 9};
    EXPECT_EQ(avi_edit_GetCollectionFolderItem5(editor_, 2, folder_[0], &record), 0u);
    EXPECT_EQ(record.value, 300u);
    EXPECT_EQ(avi_edit_GetCollectionFolderItem5(editor_, 2, folder_[1], &record), 0u);
    EXPECT_EQ(record.value, 0u) << "no item";
    EXPECT_EQ(avi_edit_GetCollectionFolderItem5(editor_, 7, folder_[0], &record), AVI_ERR_RANGE);
    // The tag record: the code's class, the value as a flag when 0 or 1, the body cut at the
    // buffer.
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct {
        uint32_t code, value, length, buffer, codeClass;
        uint8_t flag;
    } tags[] = {
        {0x2A0E, 1, 10, 16, 2, 1}, {0x55C4, 0, 10, 4, 1, 0}, {0x1234, 1, 3, 16, 0, 1},
        {0x2A0E, 2, 0, 16, 2, 0},  // a value other than 0 and 1 is no flag
    };
    for (const auto& t : tags) {
        ASSERT_EQ(avi_sdk_SetEntryTag124(&owner_, folder_[1], t.code << 16 | t.value, t.length, bytes), 0u);
        uint32_t codeClass = 9, bodyLength = 9;
        uint8_t flag = 9, body[16];
        std::memset(body, 0xEE, sizeof body);
        EXPECT_EQ(avi_edit_GetFolderTagRecord(editor_, 2, folder_[1], t.buffer, &codeClass, &flag, &bodyLength, body),
                  0u);
        EXPECT_EQ(codeClass, t.codeClass) << t.code;
        EXPECT_EQ(flag, t.flag) << t.code;
        EXPECT_EQ(bodyLength, t.length) << t.code;
        const uint32_t copied = t.length < t.buffer ? t.length : t.buffer;
        for (uint32_t i = 0; i < t.buffer; ++i) EXPECT_EQ(body[i], i < copied ? bytes[i] : 0) << t.code << " " << i;
        for (uint32_t i = t.buffer; i < sizeof body; ++i) EXPECT_EQ(body[i], 0xEE) << "past the buffer";
    }
    uint32_t codeClass = 9, bodyLength = 9;
    uint8_t flag = 9, body[4];
    EXPECT_EQ(avi_edit_GetFolderTagRecord(editor_, 2, folder_[0], 4, &codeClass, &flag, &bodyLength, body), 0u);
    EXPECT_EQ(codeClass + flag + bodyLength, 0u) << "no record";
    EXPECT_EQ(avi_edit_GetFolderTagRecord(editor_, 7, folder_[1], 4, &codeClass, &flag, &bodyLength, body),
              AVI_ERR_RANGE);
}

}  // namespace edit_folder_queries_test

namespace edit_folder_queries_test {

TEST_F(AviEditCollections, FolderCountAndNewest) {
    // A newer still in the first folder of code 2; a folder under the group folder of code 6.
    const qmf_AviEntryId newer = add(0, 6, 1);
    ASSERT_EQ(avi_sdk_AppendCollectionItemEntry(&owner_, folder_[0], 1020, newer), 0u);
    avi_EntryCache* cache = editor_->values.pEntryCache;
    qmf_AviEntryId six = 0;
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, avi_cache_GetListRoot(cache), 1030, 18, 0x7FFF, 1, &key_[6]), 0u);
    ASSERT_EQ(avi_cache_SetListKey(cache, key_[6], 6), 0u);
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, key_[6], 1031, 49, 0x7FFF, 1, &six), 0u);
    ASSERT_EQ(avi_sdk_AppendCollectionItemEntry(&owner_, six, 1032, still_), 0u);
    auto types = [](std::vector<uint32_t> codes) {
        std::vector<avi_LaneRecord> records;
        for (uint32_t c : codes) records.push_back(avi_LaneRecord{{c, 0, 0, 0, 0, 0}});
        return records;
    };
    const uint32_t codes[3] = {2, 7, 6};
    const qmf_AviEntryId folders[3] = {folder_[0], folder_[2], six};
    struct {
        std::vector<uint32_t> types;
        uint32_t result, total;
        qmf_AviEntryId newest;
    } cases[] = {
        {{5}, 0, 2, newer},           // code 2 takes type 5
        {{4}, 0, 1, still_},          // code 7 type 4
        {{0, 3}, 0, 1, still_},       // code 6 both 0 and 3
        {{0, 3, 4, 5, 9}, 0, 4, newer},  // every folder; an unknown type ignored
        {{}, 0, 0, 0},                // none listed
        {{3}, AVI_ERR_INTERNAL, 0, 0},  // one of 0 and 3 alone
    };
    for (const auto& c : cases) {
        const std::vector<avi_LaneRecord> t = types(c.types);
        uint32_t total = 9;
        qmf_AviEntryId newest = 9;
        EXPECT_EQ(avi_edit_GetMergedFolderContentCount(editor_, 3, codes, folders, t.data(),
                                                       static_cast<uint32_t>(t.size()), &total),
                  c.result)
            << c.types.size();
        EXPECT_EQ(total, c.total) << c.types.size();
        EXPECT_EQ(avi_edit_GetNewestFolderContent(editor_, 3, codes, folders, t.data(),
                                                  static_cast<uint32_t>(t.size()), &newest),
                  c.result)
            << c.types.size();
        EXPECT_EQ(newest, c.newest) << c.types.size();
    }
    // Four folders; a folder asked under another code; a content given as a folder.
    const std::vector<avi_LaneRecord> t = types({4, 5});
    const uint32_t four[4] = {2, 2, 2, 2}, wrong[1] = {7};
    const qmf_AviEntryId many[4] = {folder_[0], folder_[0], folder_[0], folder_[0]}, content[1] = {still_};
    uint32_t total = 9;
    EXPECT_EQ(avi_edit_GetMergedFolderContentCount(editor_, 4, four, many, t.data(), 2, &total), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetMergedFolderContentCount(editor_, 1, wrong, many, t.data(), 2, &total), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetMergedFolderContentCount(editor_, 1, four, content, t.data(), 2, &total), AVI_ERR_RANGE);
    EXPECT_EQ(total, 0u);
}

}  // namespace edit_folder_queries_test

namespace edit_folder_queries_test {

TEST_F(AviEditCollections, GroupCollections) {
    // Ten collection folders under the group folder of code 2 (two of them cached: the cached
    // table does not hold them all, so the index lists them).
    std::vector<qmf_AviEntryId> all = {folder_[0], folder_[1]};
    for (uint32_t i = 2; i < 10; ++i) {
        qmf_AviEntryId f = 0;
        ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, key_[2], 1100 + i, 49, 0x7FFF, 1, &f), 0u);
        all.push_back(f);
    }
    struct {
        uint32_t skip, maximum;
        bool list;
        uint32_t result, delivered;
    } cases[] = {
        {8, 5, true, 0, 2},  // folders 8 and 9, placed 0 and 1
        {0, 3, true, 0, 3}, {10, 3, true, 0, 0},
        {11, 3, true, AVI_ERR_RANGE, 0},  // past the folders
        {4, 3, false, 0, 10},             // only counted: all of them
    };
    for (const auto& c : cases) {
        uint32_t delivered = 9;
        qmf_AviEntryId folders[5];
        uint32_t places[5];
        std::fill(std::begin(folders), std::end(folders), 9u);
        EXPECT_EQ(avi_edit_GetGroupCollections(editor_, 2, nullptr, 0, c.skip, c.maximum, 0, &delivered,
                                               c.list ? folders : nullptr, c.list ? places : nullptr),
                  c.result)
            << c.skip;
        EXPECT_EQ(delivered, c.delivered) << c.skip;
        for (uint32_t i = 0; c.list && i < c.maximum; ++i) {
            EXPECT_EQ(folders[i], i < c.delivered ? all[c.skip + i] : 0u) << c.skip << " " << i;
            EXPECT_EQ(places[i], i < c.delivered ? i : 0u) << c.skip << " " << i;
        }
    }
    // No group folder of the code: nothing. A filter of slot 1, which no item's group fills:
    // no folder holds a content that passes it.
    uint32_t delivered = 9;
    EXPECT_EQ(avi_edit_GetGroupCollections(editor_, 4, nullptr, 0, 0, 0, 0, &delivered, nullptr, nullptr), 0u);
    EXPECT_EQ(delivered, 0u);
    const uint32_t formats[1] = {1};
    delivered = 9;
    EXPECT_EQ(avi_edit_GetGroupCollections(editor_, 2, formats, 1, 0, 0, 0, &delivered, nullptr, nullptr), 0u);
    EXPECT_EQ(delivered, 0u);
}

}  // namespace edit_folder_queries_test

namespace edit_folder_queries_test {

TEST_F(AviEditCollections, MergedFolderContents) {
    // The first folder of code 2 holds the still of the 5th and an MP4-AVC movie of the 6th; a
    // folder of code 6 the still, an MP4-AVC movie of the 4th and a still of the 7th.
    const qmf_AviEntryId avc = add(5, 6, 1, "MP_ROOT/MOV00001.MP4"), early = add(5, 4, 1, "MP_ROOT/MOV00002.MP4");
    const qmf_AviEntryId late = add(0, 7, 1);
    ASSERT_EQ(avi_sdk_AppendCollectionItemEntry(&owner_, folder_[0], 1020, avc), 0u);
    avi_EntryCache* cache = editor_->values.pEntryCache;
    qmf_AviEntryId six = 0;
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, avi_cache_GetListRoot(cache), 1030, 18, 0x7FFF, 1, &key_[6]), 0u);
    ASSERT_EQ(avi_cache_SetListKey(cache, key_[6], 6), 0u);
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, key_[6], 1031, 49, 0x7FFF, 1, &six), 0u);
    for (qmf_AviEntryId item : {early, still_, late}) ASSERT_EQ(avi_sdk_AppendCollectionItemEntry(&owner_, six, 1032, item), 0u);
    auto types = [](std::vector<uint32_t> codes, uint32_t dateLimit = 0, uint32_t contentLimit = 0) {
        std::vector<avi_LaneRecord> records;
        for (uint32_t c : codes) records.push_back(avi_LaneRecord{{c, 0, 0, 0, dateLimit, contentLimit}});
        return records;
    };
    const uint32_t codes[3] = {2, 7, 6};
    const qmf_AviEntryId folders[3] = {folder_[0], folder_[2], six};
    struct {
        const char* what;
        std::vector<avi_LaneRecord> types;
        uint8_t withDate;
        uint32_t skip, maximum;
        bool list;
        std::vector<qmf_AviEntryId> expected;
        uint32_t count;
        uint8_t stopped;
    } cases[] = {
        {"type 5 takes code 2 whole", types({5}), 0, 0, 10, true, {still_, avc}, 2, 0},
        {"type 4 takes code 7 whole", types({4}), 0, 0, 10, true, {still_}, 1, 0},
        {"type 0 alone lists code 6 for stills", types({0}), 0, 0, 10, true, {still_, late}, 2, 0},
        {"all, merged by time", types({0, 3, 4, 5}), 0, 0, 10, true, {early, still_, still_, still_, avc, late}, 6, 0},
        {"skipped and cut", types({0, 3, 4, 5}), 0, 1, 2, true, {still_, still_}, 2, 0},
        {"only counted", types({0, 3, 4, 5}), 0, 0, 0, false, {}, 6, 0},
        {"skip past the items", types({5}), 0, 3, 10, true, {}, 0, 0},
        {"stills up to the 5th's first", types({0}, 1, 1), 1, 0, 10, true, {still_}, 1, 1},
    };
    for (const auto& c : cases) {
        std::vector<qmf_AviEntryId> ids(10, 9);
        uint32_t count = 9;
        uint8_t stopped = 9;
        EXPECT_EQ(avi_edit_GetMergedFolderContents(editor_, 3, codes, folders, c.types.data(),
                                                   static_cast<uint32_t>(c.types.size()), c.withDate, nullptr, 0,
                                                   c.skip, c.maximum, 0, c.list ? ids.data() : nullptr, &count,
                                                   &stopped),
                  0u)
            << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(stopped, c.stopped) << c.what;
        for (size_t i = 0; c.list && i < c.maximum; ++i)
            EXPECT_EQ(ids[i], i < c.expected.size() ? c.expected[i] : 0u) << c.what << " " << i;
    }
    uint32_t count = 9;
    uint8_t stopped = 9;
    const std::vector<avi_LaneRecord> t = types({5});
    const uint32_t four[4] = {2, 2, 2, 2};
    const qmf_AviEntryId many[4] = {folder_[0], folder_[0], folder_[0], folder_[0]};
    EXPECT_EQ(avi_edit_GetMergedFolderContents(editor_, 4, four, many, t.data(), 1, 0, nullptr, 0, 0, 0, 0, nullptr,
                                               &count, &stopped),
              AVI_ERR_INTERNAL);
}

}  // namespace edit_folder_queries_test
