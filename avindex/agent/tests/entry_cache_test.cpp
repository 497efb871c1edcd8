// The entry cache: its making from the size records, the per-kind fields, the typed lists,
// the group slots, the MPLS entries with their marks and the dump.
#include <cstdio>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/tests/avi_test_files.h"

namespace entry_cache_test {

// Each test makes one entry cache on the host heap, fills it through the avi_cache_ calls and
// reads it back; no index file is involved. make() creates cache_ from a size record and optional
// entry counts, and TearDown deletes it. The cache holds fields for kinds 0 to 5, typed lists,
// group slots and an ordered MPLS list whose marks are numbered through all its entries. Several
// lookups answer 0 even when they find nothing and tell it only through their outputs, so the
// tests check both.
class AviEntryCache : public AviHeapCase {
protected:
    void TearDown() override {
        // The result is not checked: a test may have deleted the cache already, and a null cache_
        // is accepted.
        avi_cache_DeleteEntryCache(&owner_, &cache_);
        AviHeapCase::TearDown();
    }
    // An ASSERT in a helper leaves only the helper, so after a failed creation the calling test
    // goes on with whatever cache_ holds.
    void make(const CS_AviSizeSpec* spec = CS_AviSetDef::GetSizeSpec(), const uint32_t* counts = nullptr) {
        ASSERT_EQ(avi_cache_NewEntryCache(&owner_, &cache_, &log_, counts, spec), 0u);
        ASSERT_NE(cache_, nullptr);
    }
    CS_AviAcsr owner_;
    CS_AviLog log_;
    avi_EntryCache* cache_ = nullptr;
};

TEST_F(AviEntryCache, TheSizeRecordsGiveTheListsTheirCapacitiesAndEverythingIsGivenBack) {
    struct {
        const char* what;
        const CS_AviSizeSpec* spec;
        uint32_t mpls;
    } cases[] = {
        {"the editor's record", CS_AviSetDef::GetSizeSpec(), 4000},
        {"the checks' record", CS_AviSetDef::GetSizeSpecForCheck(), 1000},
    };
    for (const auto& c : cases) {
        make(c.spec);
        // Nine list numbers are asked for, but only 0 to 5 have room, six items each. Lists 6 to 8
        // can have a key and still hold nothing.
        for (uint32_t n = 0; n < 9; ++n)
            EXPECT_EQ(avi_cache_GetListCapacity(cache_, n), n < 6 ? 6u : 0u) << c.what << " list " << n;
        // The MPLS list takes exactly its capacity.
        for (uint32_t i = 1; i <= c.mpls; ++i) ASSERT_EQ(avi_cache_AppendMplsEntry(cache_, 100 + i, i, 1), 0u) << c.what;
        // Positions count from 1 and must follow on, so this one is the right next position, 4001
        // for the editor's record. The refusal therefore comes from the capacity and not from the
        // position.
        EXPECT_EQ(avi_cache_AppendMplsEntry(cache_, 1, c.mpls + 1, 1), AVI_ERR_CACHE_FULL) << c.what;
        uint32_t mark = 9;
        // Entry 1 is not in the list, since the entries start at 101. Its first mark would need a
        // new item, for which there is no room, and the mark number is set to 0.
        EXPECT_EQ(avi_cache_AddMark(cache_, 1, &mark), AVI_ERR_CACHE_FULL) << c.what;
        EXPECT_EQ(mark, 0u);
        // Entry 101 stands first and was appended with one mark, so its new mark gets number 2 and
        // the marks of the entries behind it move up by one.
        EXPECT_EQ(avi_cache_AddMark(cache_, 101, &mark), 0u) << "an entry in the list still takes a mark";
        EXPECT_EQ(mark, 2u);
        // Deleted within the pass, because the next make() overwrites cache_ and the block count
        // below has to be 0.
        EXPECT_EQ(avi_cache_DeleteEntryCache(&owner_, &cache_), 0u);
        EXPECT_EQ(cache_, nullptr);
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << c.what;
    }
    EXPECT_EQ(avi_cache_DeleteEntryCache(&owner_, &cache_), 0u) << "no cache is no error";
    EXPECT_EQ(avi_cache_DeleteEntryCache(&owner_, nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_cache_NewEntryCache(&owner_, nullptr, &log_, nullptr, CS_AviSetDef::GetSizeSpec()), AVI_ERR_INTERNAL);
}

TEST_F(AviEntryCache, AFailingAllocationLeavesNoCacheAndNothingAllocated) {
    // the record, the MPLS list, the six items arrays
    for (uint32_t nth = 1; nth <= 8; ++nth) {
        qmf_avi_HostHeap_FailNth(nth);
        // Starts with a non-null address, so the null afterwards shows that the failed creation
        // cleared it.
        avi_EntryCache* made = reinterpret_cast<avi_EntryCache*>(&made);
        EXPECT_EQ(avi_cache_NewEntryCache(&owner_, &made, &log_, nullptr, CS_AviSetDef::GetSizeSpec()), 0x8001u) << nth;
        EXPECT_EQ(made, nullptr) << nth;
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << nth;
    }
    // A failure set for the ninth allocation is not reached, which shows that eight is the whole
    // number. If the creation comes to need another block, make() fails here and the loop above
    // has to go one further.
    qmf_avi_HostHeap_FailNth(9);
    make();
    // The ninth allocation is still due to fail, so this is taken back before anything else
    // allocates.
    qmf_avi_HostHeap_FailNth(0);
}

TEST_F(AviEntryCache, TheEntryCountRecordFillsTheCountersInItsKindOrder) {
    uint32_t counts[14];
    // Each count is its index plus one, so a value read back names the place in the record it came
    // from.
    for (uint32_t i = 0; i < 14; ++i) counts[i] = i + 1;
    make(CS_AviSetDef::GetSizeSpec(), counts);
    // The record's kind order is 2, 1, 0, 4, 5, 3. Kind 0 therefore gets its content count from
    // counts[2], which is 3, and its date count from counts[8], which is 9. The playlist counts at
    // the end exist for kinds 2 and 1 only, 13 and 14, and the other kinds stay 0.
    const uint32_t content[6] = {3, 2, 1, 6, 4, 5}, date[6] = {9, 8, 7, 12, 10, 11}, playlist[6] = {0, 14, 13, 0, 0, 0};
    for (uint32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(avi_cache_GetContentNum(cache_, k), content[k]) << k;
        EXPECT_EQ(avi_cache_GetDateNum(cache_, k), date[k]) << k;
        EXPECT_EQ(avi_cache_GetNumOfList(cache_, k, 0), date[k]) << k;
        EXPECT_EQ(avi_cache_GetPlaylistContentNum(cache_, k), playlist[k]) << k;
    }
    EXPECT_EQ(avi_cache_SetEntryNum(cache_, nullptr), 0u) << "no record changes nothing";
    EXPECT_EQ(avi_cache_GetContentNum(cache_, 0), 3u);
    // A new initialisation clears every counter and keeps the arrays.
    EXPECT_EQ(avi_cache_InitEntryCache(cache_, &log_), 0u);
    EXPECT_EQ(avi_cache_GetContentNum(cache_, 0), 0u);
    EXPECT_EQ(avi_cache_GetListCapacity(cache_, 0), 6u);
}

TEST_F(AviEntryCache, PerKindFieldsKeepKindsZeroToFiveAndRefuseAnyOther) {
    make();
    using Set = uint32_t (*)(avi_EntryCache*, uint32_t, uint32_t);
    using Get = uint32_t (*)(avi_EntryCache*, uint32_t);
    struct {
        const char* what;
        Set set;
        Get get;
    } fields[] = {
        {"category folder", avi_cache_SetCategoryFolder, avi_cache_GetCategoryFolder},
        {"playlist category folder", avi_cache_SetPlaylistCategoryFolder, avi_cache_GetPlaylistCategoryFolder},
        {"playlist folder", avi_cache_SetPlaylistFolder, avi_cache_GetPlaylistFolder},
        {"last date folder", avi_cache_SetLastDateFolder, avi_cache_GetLastDateFolder},
        {"last content", avi_cache_SetLastContent, avi_cache_GetLastContent},
        {"last movie", avi_cache_SetLastMovie, avi_cache_GetLastMovie},
        {"date num", avi_cache_SetDateNum, avi_cache_GetDateNum},
        {"content num", avi_cache_SetContentNum, avi_cache_GetContentNum},
        {"playlist num", avi_cache_SetPlaylistNum, avi_cache_GetPlaylistNum},
        {"playlist content num", avi_cache_SetPlaylistContentNum, avi_cache_GetPlaylistContentNum},
    };
    for (const auto& f : fields) {
        // All six kinds are written before any is read, so a setter that hit another kind's place
        // would show.
        for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(f.set(cache_, k, 0x100 * (k + 1)), 0u) << f.what;
        for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(f.get(cache_, k), 0x100 * (k + 1)) << f.what << " " << k;
        // Only the setter reports a kind out of range. The getter answers 0, which looks the same
        // as a stored 0.
        EXPECT_EQ(f.set(cache_, 6, 1), AVI_ERR_INTERNAL) << f.what;
        EXPECT_EQ(f.get(cache_, 6), 0u) << f.what;
        EXPECT_EQ(f.set(nullptr, 0, 1), AVI_ERR_INTERNAL) << f.what;
    }
    // These checks use what the loop left behind: kind k holds 0x100 * (k + 1) in every field, so
    // 0x200 for kind 1 and 0x600 for kind 5.
    EXPECT_EQ(avi_cache_IsCategoryFolder(cache_, 1, 0x200), 1u);
    EXPECT_EQ(avi_cache_IsCategoryFolder(cache_, 1, 0x100), 0u);
    // A getter answers 0 for kind 7, yet comparing with 0 is no match: a kind out of range equals
    // nothing.
    EXPECT_EQ(avi_cache_IsCategoryFolder(cache_, 7, 0), 0u);
    EXPECT_EQ(avi_cache_IsLastContent(cache_, 5, 0x600), 1u);
    EXPECT_EQ(avi_cache_GetFolderOfList(cache_, 2, 1), 0x300u);
    EXPECT_EQ(avi_cache_GetFolderOfList(cache_, 2, 2), 0u);
    EXPECT_EQ(avi_cache_GetNumOfList(cache_, 3, 1), 0x400u);
    // Kind 0 starts at 0x100 from the loop, and two up and one down give 0x101.
    EXPECT_EQ(avi_cache_IncContentNum(cache_, 0), 0u);
    EXPECT_EQ(avi_cache_IncContentNum(cache_, 0), 0u);
    EXPECT_EQ(avi_cache_DecContentNum(cache_, 0), 0u);
    EXPECT_EQ(avi_cache_IsContentNum(cache_, 0, 0x101), 1u);
    EXPECT_EQ(avi_cache_IncDateNum(cache_, 6), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_cache_DecDateNum(cache_, 6), AVI_ERR_INTERNAL);

    EXPECT_EQ(avi_cache_SetMplsFolder(cache_, 0x77), 0u);
    EXPECT_EQ(avi_cache_IsMplsFolder(cache_, 0x77), 1u);
    EXPECT_EQ(avi_cache_SetProfileInfo(cache_, 0x88), 0u);
    EXPECT_EQ(avi_cache_GetProfileInfo(cache_), 0x88u);
    // The cache hands back the very pointer it was given and does not own it. Clearing only
    // forgets it, as it must for a local variable.
    int parked = 0;
    EXPECT_EQ(avi_cache_SetWorkList(cache_, &parked, 3), 0u);
    EXPECT_EQ(avi_cache_GetWorkList(cache_), &parked);
    EXPECT_EQ(avi_cache_ClearWorkList(cache_), 0u);
    EXPECT_EQ(avi_cache_GetWorkList(cache_), nullptr);
    EXPECT_EQ(avi_cache_SetGrowthState(cache_, 2), 0u);
    EXPECT_EQ(avi_cache_GetGrowthState(cache_), 2u);
    EXPECT_EQ(avi_cache_SetPropFilesValid(cache_, 1), 0u);
    EXPECT_EQ(avi_cache_GetPropFilesValid(cache_), 1u);
}

TEST_F(AviEntryCache, FolderDatesCompareWholeOrFieldByField) {
    make();
    // The fields are zone, year, month, day, hour, minute and second, with the zone in minutes.
    const avi_DateTime last{540, 2008, 12, 31, 10, 0, 0};
    EXPECT_EQ(avi_cache_SetLastFolderDate(cache_, 0, &last), 0u);
    EXPECT_EQ(avi_cache_SetLastFolderDate(cache_, 6, &last), AVI_ERR_INTERNAL);
    struct {
        avi_DateTime date;
        uint32_t same, after;
    } cases[] = {
        {{540, 2008, 12, 31, 23, 59, 59}, 1, 0},  // the time of day is no part of the date
        {{-300, 2008, 12, 31, 0, 0, 0}, 0, 0},    // another zone is another folder, not a later one
        {{540, 2009, 1, 1, 0, 0, 0}, 0, 0},       // the month is smaller
        {{540, 2008, 11, 30, 0, 0, 0}, 0, 0},
    };
    // The two questions are not opposites, so 0 from both does not mean an earlier date. 2009/1/1
    // follows 2008/12/31, but its month 1 is below 12 and the answer is 0. The same day in another
    // zone is neither the same nor after.
    for (const auto& c : cases) {
        EXPECT_EQ(avi_cache_IsLastFolderDate(cache_, 0, &c.date), c.same) << c.date.year << "-" << int(c.date.month);
        EXPECT_EQ(avi_cache_IsAfterLastFolderDate(cache_, 0, &c.date), c.after) << c.date.year << "-" << int(c.date.month);
    }
    const avi_DateTime may{540, 2009, 5, 2, 0, 0, 0}, may3{-60, 2009, 5, 3, 0, 0, 0};
    EXPECT_EQ(avi_cache_SetLastFolderDate(cache_, 1, &may), 0u);
    EXPECT_EQ(avi_cache_IsAfterLastFolderDate(cache_, 1, &may3), 1u) << "the zone is not compared";
    EXPECT_EQ(avi_cache_IsAfterLastFolderDate(cache_, 1, &may), 0u);
    // Once cleared, the kind has no last folder date, and even the date it held before is no
    // match.
    EXPECT_EQ(avi_cache_ClearLastFolderDate(cache_, 1), 0u);
    EXPECT_EQ(avi_cache_IsLastFolderDate(cache_, 1, &may), 0u);
}

TEST_F(AviEntryCache, TypedListsAnswerOnlyWhileTheirRootIsSet) {
    make();
    // Keys may be set before the root. They are kept, and the three lists count as soon as the
    // root is set below.
    EXPECT_EQ(avi_cache_SetListKey(cache_, 0x500, 0), 0u);
    EXPECT_EQ(avi_cache_SetListKey(cache_, 0x501, 4), 0u);
    EXPECT_EQ(avi_cache_SetListKey(cache_, 0x502, 7), 0u);
    uint32_t n = 0, index = 9;
    // no root: nothing is found, nothing is added
    EXPECT_EQ(avi_cache_CountLists(cache_), 0u);
    EXPECT_EQ(avi_cache_GetListNo(cache_, 0x501, &n), 0u);
    // List number 10 means not found. The call itself answers 0, so a caller has to look at the
    // number.
    EXPECT_EQ(n, 10u);
    // Without a root the item is dropped, though the answer is 0. It is not kept for later either:
    // the list below fills up with six other items.
    EXPECT_EQ(avi_cache_AddListItem(cache_, 0x500, 11), 0u);
    EXPECT_EQ(avi_cache_GetListItemCount(cache_, 0x500), 0u);

    EXPECT_EQ(avi_cache_SetListRoot(cache_, 0x4FF), 0u);
    EXPECT_EQ(avi_cache_CountLists(cache_), 3u);
    EXPECT_EQ(avi_cache_GetListNo(cache_, 0x501, &n), 0u);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(avi_cache_GetListKey(cache_, 7), 0x502u);
    EXPECT_EQ(avi_cache_GetListKey(cache_, 9), 0u);
    // The list ends as 21, 22, 21, 23, 24, 25. A duplicate takes a place of its own, and 26 is
    // dropped with the answer 0, so only the item count shows that the list was full.
    for (uint32_t item : {21u, 22u, 21u, 23u, 24u, 25u, 26u}) EXPECT_EQ(avi_cache_AddListItem(cache_, 0x500, item), 0u);
    EXPECT_EQ(avi_cache_GetListItemCount(cache_, 0x500), 6u) << "a full list takes no more";
    EXPECT_EQ(avi_cache_GetListItem(cache_, 0x500, 5), 25u);
    EXPECT_EQ(avi_cache_GetListItem(cache_, 0x500, 6), 0u);
    EXPECT_EQ(avi_cache_AddListItem(cache_, 0x502, 31), 0u);
    EXPECT_EQ(avi_cache_GetListItemCount(cache_, 0x502), 0u) << "a list of capacity 0 has no items";
    EXPECT_EQ(avi_cache_AddListItem(cache_, 0x501, 23), 0u);
    // Item 23 is now in lists 0 and 4. The search answers with the lower list number and the index
    // counted from 0, here list 0 and index 3.
    EXPECT_EQ(avi_cache_FindListItem(cache_, 23, &n, &index), 0u);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(index, 3u);
    // Removal takes the list number, where adding took the key. Without both 21s the rest closes
    // up to 22, 23, 24, 25, so 25 moves from index 5 to 3.
    EXPECT_EQ(avi_cache_RemoveListItem(cache_, 0, 21), 0u);
    EXPECT_EQ(avi_cache_GetListItemCount(cache_, 0x500), 4u) << "every occurrence goes";
    EXPECT_EQ(avi_cache_GetListItem(cache_, 0x500, 0), 22u);
    EXPECT_EQ(avi_cache_GetListItem(cache_, 0x500, 3), 25u);
    EXPECT_EQ(avi_cache_RemoveListItem(cache_, 0, 23), 0u);
    EXPECT_EQ(avi_cache_FindListItem(cache_, 23, &n, &index), 0u);
    EXPECT_EQ(n, 4u) << "now only in the second list";
    EXPECT_EQ(index, 0u);
    // Without its root the cache finds nothing again, although list 4 still had item 23 a moment
    // ago.
    EXPECT_EQ(avi_cache_ClearListRoot(cache_), 0u);
    EXPECT_EQ(avi_cache_FindListItem(cache_, 23, &n, &index), 0u);
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(avi_cache_GetListItem(cache_, 0x501, 0), 0u);
}

TEST_F(AviEntryCache, GroupSlotsAreCountedAndWalkedInSlotOrder) {
    make();
    EXPECT_EQ(avi_cache_SetGroupFolder(cache_, 0x900), 0u);
    // The slots are filled out of order, 3 before 1, so the walk below shows that it follows the
    // slot number and not the order of the calls.
    EXPECT_EQ(avi_cache_SetGroupSlot(cache_, 0x903, 3, 2), 0u);
    EXPECT_EQ(avi_cache_SetGroupSlot(cache_, 0x901, 1, 2), 0u);
    EXPECT_EQ(avi_cache_SetGroupSlot(cache_, 0x9EE, 5, 0), 0u);
    EXPECT_EQ(avi_cache_SetGroupHolder(cache_, 0x901), 0u);
    // The count belongs to the group folder set above; asking for another folder gives 0.
    EXPECT_EQ(avi_cache_CountGroupSlots(cache_, 0x900), 3u);
    EXPECT_EQ(avi_cache_CountGroupSlots(cache_, 0x800), 0u);
    struct {
        uint32_t n, entry, slot, extra;
    } cases[] = {{0, 0x901, 1, 2}, {1, 0x903, 3, 2}, {2, 0x9EE, 5, 0}, {3, 0, 5, 2}};
    for (const auto& c : cases) {
        uint32_t entry = 1, slot = 1, extra = 1;
        EXPECT_EQ(avi_cache_GetGroupSlotByOrder(cache_, 0x900, c.n, &entry, &slot, &extra), 0u);
        EXPECT_EQ(entry, c.entry) << c.n;
        EXPECT_EQ(slot, c.slot) << c.n;
        EXPECT_EQ(extra, c.extra) << c.n;
    }
    uint32_t slot = 0, extra = 9;
    EXPECT_EQ(avi_cache_GetGroupSlotNo(cache_, 0x903, &slot), 0u);
    EXPECT_EQ(slot, 3u);
    EXPECT_EQ(avi_cache_GetGroupSlotNo(cache_, 0x9EE, &slot), 0u);
    EXPECT_EQ(slot, 5u);
    EXPECT_EQ(avi_cache_GetGroupExtraNo(cache_, 0x9EE, &extra), 0u);
    EXPECT_EQ(extra, 0u);
    // Entry 0x901 is both the holder and in slot 1. Forgetting it clears both places and leaves
    // slots 3 and 5.
    EXPECT_EQ(avi_cache_ForgetGroupEntry(cache_, 0x901), 0u);
    EXPECT_EQ(avi_cache_GetGroupHolder(cache_), 0u);
    EXPECT_EQ(avi_cache_CountGroupSlots(cache_, 0x900), 2u);
}

TEST_F(AviEntryCache, MarksAreNumberedAcrossTheMplsEntriesInListOrder) {
    make();
    // Positions count from 1 and an entry can only go at the end, so an empty list takes position
    // 1 and refuses 2 and 0.
    EXPECT_EQ(avi_cache_AppendMplsEntry(cache_, 0xA1, 2, 3), AVI_ERR_INTERNAL) << "only the next position";
    EXPECT_EQ(avi_cache_AppendMplsEntry(cache_, 0xA1, 0, 3), AVI_ERR_INTERNAL);
    ASSERT_EQ(avi_cache_AppendMplsEntry(cache_, 0xA1, 1, 3), 0u);
    // 0xA1 now has marks 1 to 3 and 0xA2 marks 4 and 5. Mark 4 is therefore the first within 0xA2,
    // and mark 6 is out of range.
    ASSERT_EQ(avi_cache_AppendMplsEntry(cache_, 0xA2, 2, 2), 0u);
    uint32_t entry = 0, within = 0, number = 0, count = 0;
    EXPECT_EQ(avi_cache_FindMarkOwner(cache_, 4, &entry, &within), 0u);
    EXPECT_EQ(entry, 0xA2u);
    EXPECT_EQ(within, 1u);
    EXPECT_EQ(avi_cache_FindMarkOwner(cache_, 6, &entry, &within), AVI_ERR_RANGE);
    // The next number is the marks before the entry plus its own plus one: 0 + 3 + 1 = 4 for 0xA1.
    // An entry not in the list gets the total plus one, 5 + 1 = 6, without an error.
    EXPECT_EQ(avi_cache_GetNextMarkNo(cache_, 0xA1, &number), 0u);
    EXPECT_EQ(number, 4u);
    EXPECT_EQ(avi_cache_GetNextMarkNo(cache_, 0xA9, &number), 0u);
    EXPECT_EQ(number, 6u) << "an entry not in the list comes after all";
    EXPECT_EQ(avi_cache_AddMark(cache_, 0xA1, &number), 0u);
    EXPECT_EQ(number, 4u);
    EXPECT_EQ(avi_cache_FindMarkOwner(cache_, 5, &entry, &within), 0u);
    EXPECT_EQ(entry, 0xA2u) << "the second entry's marks are now 5 and 6";
    EXPECT_EQ(within, 1u);
    // The base is the number of marks in front of the entry, the four of 0xA1. Unlike the next
    // mark number, it is refused for an entry not in the list.
    EXPECT_EQ(avi_cache_GetMarkBase(cache_, 0xA2, &number), 0u);
    EXPECT_EQ(number, 4u);
    EXPECT_EQ(avi_cache_GetMarkBase(cache_, 0xA9, &number), AVI_ERR_INTERNAL);
    EXPECT_EQ(number, 0u);
    // Six marks exist, so the first mark of the new entry gets number 7, and its item goes to
    // position 3.
    EXPECT_EQ(avi_cache_AddMark(cache_, 0xA3, &number), 0u);
    EXPECT_EQ(number, 7u) << "a new entry is appended with its first mark";
    EXPECT_EQ(avi_cache_GetMplsEntryPos(cache_, 0xA3, &number, &count), 0u);
    EXPECT_EQ(number, 3u);
    EXPECT_EQ(count, 1u);

    // 0xA1 has its three first marks and the added one, so the fourth removal takes the last and
    // the item with it. The entries behind it move up one position, and 0xA2 becomes the first.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(avi_cache_RemoveMark(cache_, 0xA1), 0u) << i;
    EXPECT_EQ(avi_cache_RemoveMark(cache_, 0xA1), AVI_ERR_INTERNAL) << "its item went with its last mark";
    EXPECT_EQ(avi_cache_GetMplsEntryNum(cache_, &number), 0u);
    EXPECT_EQ(number, 2u);
    EXPECT_EQ(avi_cache_GetMplsEntryPos(cache_, 0xA2, &number, &count), 0u);
    EXPECT_EQ(number, 1u);
    EXPECT_EQ(count, 2u);
    // A missing entry gives AVI_ERR_RANGE here but AVI_ERR_INTERNAL from RemoveMark.
    EXPECT_EQ(avi_cache_GetMplsEntryPos(cache_, 0xA1, &number, &count), AVI_ERR_RANGE);
    uint8_t exists = 9;
    EXPECT_EQ(avi_cache_GetMplsEntryAt(cache_, 2, &exists, &entry), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(entry, 0xA3u);
    // A position past the end is an answer, with exists and entry both 0, so a caller can walk the
    // list until exists is 0. Position 0 is an error, as the first is 1.
    EXPECT_EQ(avi_cache_GetMplsEntryAt(cache_, 3, &exists, &entry), 0u);
    EXPECT_EQ(exists, 0u);
    EXPECT_EQ(entry, 0u);
    EXPECT_EQ(avi_cache_GetMplsEntryAt(cache_, 0, &exists, &entry), AVI_ERR_INTERNAL);
    // What is left is 0xA2 with marks 1 and 2 and 0xA3 with mark 3, so the numbers have closed up
    // after the removals.
    EXPECT_EQ(avi_cache_FindMarkOwner(cache_, 3, &entry, &within), 0u);
    EXPECT_EQ(entry, 0xA3u);
    EXPECT_EQ(within, 1u);
}

// An entry appended with no mark leaves the list at its first removal and the total alone.
TEST_F(AviEntryCache, AnEntryWithoutMarksLeavesWithoutLoweringTheTotal) {
    make();
    ASSERT_EQ(avi_cache_AppendMplsEntry(cache_, 0xB1, 1, 0), 0u);
    ASSERT_EQ(avi_cache_AppendMplsEntry(cache_, 0xB2, 2, 2), 0u);
    // 0xB1 has no mark to take off, so its item goes and the total stays at the 2 marks of 0xB2.
    // The next number for an unknown entry is then 3; a lowered total would give 2.
    EXPECT_EQ(avi_cache_RemoveMark(cache_, 0xB1), 0u);
    uint32_t number = 0;
    EXPECT_EQ(avi_cache_GetNextMarkNo(cache_, 0xB9, &number), 0u);
    EXPECT_EQ(number, 3u);
    EXPECT_EQ(avi_cache_GetMplsEntryNum(cache_, &number), 0u);
    EXPECT_EQ(number, 1u);
}

TEST_F(AviEntryCache, TheDumpShowsEachKindTheMplsItemsAndTheCounters) {
    make();
    const avi_DateTime date{540, 2009, 5, 2, 0, 0, 0};
    // Kind 1 shows up under the M2PS heading of the dump and kind 4 under the MP4-MPEG4 one, so
    // the values set here are looked for there.
    avi_cache_SetCategoryFolder(cache_, 1, 0x1234);
    avi_cache_SetLastFolderDate(cache_, 1, &date);
    avi_cache_SetDateNum(cache_, 4, 7);
    avi_cache_AppendMplsEntry(cache_, 0xC1, 1, 2);
    // The dump goes to standard output, so capturing has to start before the call and end before
    // the text is searched.
    testing::internal::CaptureStdout();
    EXPECT_EQ(avi_cache_DumpEntryCache(cache_), 0u);
    EXPECT_EQ(avi_cache_DumpEntryCache(nullptr), 0u);
    std::string out = testing::internal::GetCapturedStdout();
    // Only pieces of the dump are compared, each with its line breaks, so the order and spacing
    // inside a piece count. Numbers are in hex with leading zeros: the zone 540 shows as 021C. The
    // MPLS rows count from 0000, though the entry was appended at position 1.
    for (const char* line : {"   ---Cache---\n", "      -M2PS\n        category folder          : 00001234\n",
                             "        last folder date         : 2009/5/2 (021C)\n",
                             "        mpl no.  : entryIndex  mark count\n            0000 : 000000C1    00000002\n",
                             "      -MP4-MPEG4 Entry\n        date num                 : 00000007 (00000007)\n",
                             "      -MP4-AVC Entry\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    EXPECT_EQ(out.find("      -LMODE\n"), std::string::npos) << "only the first three kinds have a header";
}

}  // namespace entry_cache_test
