// The merge of the typed lists 6, 8 and 7 on items made by the editor: the records in
// registration-time order with items of one time and group id taken together, from the
// lanes' positions, from a record number on and filtered by the groups of their members;
// the caller's records filtered; the record of a day whose entry of one list is given; and
// a typed list's item of a day by its item 8.
#include <cstdint>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_merged_lists_test {

struct Record {
    uint32_t time;
    qmf_AviEntryId entry[3];
};

class AviEditMergedLists : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
        // list 6 on the 7th at 9:00 and 11:00, list 8 on the 7th at 9:00 (the same group id
        // as list 6's first) and on the 8th, list 7 on the 7th at 10:00
        a6_ = item(6, 7, 9, 41);
        b6_ = item(6, 7, 11, 0);
        a8_ = item(8, 7, 9, 41);
        b8_ = item(8, 8, 9, 0);
        a7_ = item(7, 7, 10, 0);
        for (uint8_t s = 1; s <= 3; ++s) stills_.push_back(add(0, 5, s));
    }
    void TearDown() override {
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    qmf_AviEntryId item(uint32_t listType, uint8_t day, uint8_t hour, uint32_t groupId) {
        const avi_DateTime registered{540, 2009, 3, day, hour, 0, 0};
        qmf_AviEntryId made = 0;
        EXPECT_EQ(avi_edit_NewListItem(editor_, listType, &registered, &registered, &made), 0u);
        if (groupId != 0) { EXPECT_EQ(avi_sdk_SetEntryItem8(&owner_, made, groupId), 0u); }
        avi_edit_SetState(editor_, 0);
        return made;
    }
    void join(qmf_AviEntryId content, uint32_t listType, qmf_AviEntryId into) {
        const avi_ListItemRef ref[1] = {{listType, into}};
        ASSERT_EQ(avi_edit_MoveContentBetweenListItems(editor_, content, 0, nullptr, 1, ref, &when_), 0u);
    }
    std::vector<Record> all() {
        Record records[8] = {};
        uint32_t count = 0;
        uint8_t more = 9;
        EXPECT_EQ(avi_edit_ListMerged(editor_, 0, records, 8, &count, &more), 0u);
        EXPECT_EQ(more, 0u);
        return std::vector<Record>(records, records + count);
    }
    qmf_AviEntryId a6_ = 0, b6_ = 0, a8_ = 0, b8_ = 0, a7_ = 0, folder_ = 0;
    std::vector<qmf_AviEntryId> stills_;
    const avi_DateTime when_{540, 2009, 3, 9, 8, 0, 0};
};

TEST_F(AviEditMergedLists, TheRecordsComeInTimeOrderWithOneGroupIdTakenTogether) {
    const std::vector<Record> records = all();
    ASSERT_EQ(records.size(), 4u);
    const qmf_AviEntryId expected[4][3] = {{a6_, a8_, 0}, {0, 0, a7_}, {b6_, 0, 0}, {0, b8_, 0}};
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(records[i].entry[k], expected[i][k]) << i << "," << k;
    EXPECT_LT(records[0].time, records[1].time);
    // From a number on, with the flag of more to come.
    Record two[2] = {};
    uint32_t count = 0;
    uint8_t more = 9;
    ASSERT_EQ(avi_edit_ListMerged(editor_, 1, two, 2, &count, &more), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(two[0].entry[2], a7_);
    EXPECT_EQ(two[1].entry[0], b6_);
    EXPECT_EQ(more, 1u);
    ASSERT_EQ(avi_edit_ListMerged(editor_, 4, two, 2, &count, &more), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(more, 0u);
    // The first record from the lanes' positions: list 6 from its second item.
    const uint32_t positions[3] = {1, 0, 0};
    Record first{};
    ASSERT_EQ(avi_edit_GetMergedFirst(editor_, positions, &first, &more), 0u);
    EXPECT_EQ(more, 1u);
    EXPECT_EQ(first.entry[1], a8_) << "list 8's first, its group partner in list 6 passed";
    EXPECT_EQ(first.entry[0], 0u);
    const uint32_t past[3] = {2, 2, 1};
    ASSERT_EQ(avi_edit_GetMergedFirst(editor_, past, &first, &more), 0u);
    EXPECT_EQ(more, 0u);
    EXPECT_EQ(first.entry[0] + first.entry[1] + first.entry[2], 0u);
}

TEST_F(AviEditMergedLists, TheFilterKeepsTheRecordsWithAMemberInTheSlots) {
    join(stills_[0], 6, a6_);
    join(stills_[1], 7, a7_);
    join(stills_[2], 8, b8_);
    ASSERT_EQ(avi_sdk_CreateGroupSetEntry(&owner_, nullptr, &folder_), 0u);
    avi_cache_SetGroupFolder(editor_->values.pEntryCache, folder_);
    qmf_AviEntryId slotted = 0;
    ASSERT_EQ(avi_sdk_CreateGroupEntry(&owner_, folder_, 100, 540, nullptr, &slotted), 0u);
    ASSERT_EQ(avi_sdk_AddGroupMember(&owner_, slotted, 101, stills_[1]), 0u);
    avi_cache_SetGroupSlot(editor_->values.pEntryCache, slotted, 1, 2);
    const uint32_t slots[1] = {1};
    const uint32_t start[3] = {0, 0, 0};
    uint32_t entries[8] = {}, count = 9;
    ASSERT_EQ(avi_edit_ListMergedFiltered(editor_, slots, 1, 0, start, 8, &count, entries), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(entries[0], a7_);
    ASSERT_EQ(avi_edit_ListMergedFiltered(editor_, nullptr, 0, 0, start, 3, &count, entries), 0u);
    ASSERT_EQ(count, 3u) << "without a filter, up to the capacity";
    EXPECT_EQ(entries[0], a6_) << "a record's first entry";
    EXPECT_EQ(entries[1], a7_);
    EXPECT_EQ(entries[2], b6_);
    // The caller's records from one of them on.
    const std::vector<Record> records = all();
    ASSERT_EQ(avi_edit_FilterRecords(editor_, slots, 1, 0, records.data(), 4, nullptr, 8, &count, entries), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(entries[0], a7_);
    ASSERT_EQ(avi_edit_FilterRecords(editor_, nullptr, 0, 0, records.data(), 4, &records[2], 8, &count, entries), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(entries[0], b6_);
    EXPECT_EQ(entries[1], b8_);
    const Record elsewhere{};
    EXPECT_EQ(avi_edit_FilterRecords(editor_, nullptr, 0, 0, records.data(), 4, &elsewhere, 8, &count, entries),
              AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
}

TEST_F(AviEditMergedLists, TheRecordOfADayIsFoundByTheEntryOfOneList) {
    const avi_DateTime seventh{540, 2009, 3, 7, 23, 0, 0}, eighth{540, 2009, 3, 8, 0, 0, 0};
    uint32_t entry = 9;
    ASSERT_EQ(avi_edit_FindMergedByDate(editor_, a8_, 8, &seventh, 6, &entry), 0u);
    EXPECT_EQ(entry, a6_) << "taken together with list 8's";
    ASSERT_EQ(avi_edit_FindMergedByDate(editor_, a7_, 7, &seventh, 7, &entry), 0u);
    EXPECT_EQ(entry, a7_);
    ASSERT_EQ(avi_edit_FindMergedByDate(editor_, b8_, 8, &eighth, 6, &entry), 0u);
    EXPECT_EQ(entry, 0u) << "no list 6 entry in that record";
    EXPECT_EQ(avi_edit_FindMergedByDate(editor_, a6_, 6, &eighth, 6, &entry), AVI_ERR_RANGE) << "the day after it";
    EXPECT_EQ(avi_edit_FindMergedByDate(editor_, a6_, 5, &seventh, 6, &entry), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_FindMergedByDate(editor_, a6_, 6, &seventh, 9, &entry), AVI_ERR_RANGE);
    // A typed list's entry of the day with its item 8.
    uint32_t seconds = 0, range = 0;
    ASSERT_EQ(avi_lib_DateTimeToSec(&seventh, &seconds, &range), 0u);
    ASSERT_EQ(avi_edit_FindListEntryByDate(editor_, 6, seconds, 41, &entry), 0u);
    EXPECT_EQ(entry, a6_);
    ASSERT_EQ(avi_edit_FindListEntryByDate(editor_, 6, seconds, 42, &entry), 0u);
    EXPECT_EQ(entry, 0u);
    ASSERT_EQ(avi_edit_FindListEntryByDate(editor_, 6, seconds + 86400, 41, &entry), 0u);
    EXPECT_EQ(entry, 0u) << "another day";
    EXPECT_EQ(avi_edit_FindListEntryByDate(editor_, 9, seconds, 41, &entry), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
}

}  // namespace edit_merged_lists_test
