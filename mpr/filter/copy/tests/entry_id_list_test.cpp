// Entry-id lists in a work area of our own: the refusals of the build, the order the
// entries come out in, and the ids corrected for the steps already done.
#include <gtest/gtest.h>

#include <vector>

#include "mpr/filter/copy/entry_id_list.h"

namespace {

using Id = EntryIdList::EntryId;

// Builds lists in plain memory and compares the ids they hand out with ids worked out by hand. A
// list goes through a fixed order: StartAddEntryId, one ExecAddEntryId for each id, EndAddEntryId,
// then pairs of GetNextEntryInfo and SetResultInfo, where the result given for one step decides
// the ids of the next. This helper wraps that order for lists without a path table, which take 8
// bytes an entry; the path case sets up its own areas with 20 bytes an entry and 32 a path.
struct List {
    List(UInt32 operation, UInt32 start = EntryIdList::START_POS_FORWARD, UInt32 capacity = 16)
        : area(capacity * 8), list(EntryIdList::EntryIdListParam{start, operation, EntryIdList::IMAGE_MOVIE,
                                                                  area.data(), static_cast<UInt32>(area.size()),
                                                                  capacity, 0}) {}
    // A failed ASSERT leaves only this function, not the calling test, which then goes on with a
    // list that is not fully built. Delete and protect lists are built without a destination, a
    // move needs one.
    void Fill(std::initializer_list<Id> ids, const Id* destination = nullptr) {
        ASSERT_EQ(list.StartAddEntryId(), 0u);
        for (const Id& id : ids) ASSERT_EQ(list.ExecAddEntryId(id), 0u);
        ASSERT_EQ(list.EndAddEntryId(destination), 0u);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The call only
    // reads: without a SetResultInfo in between it gives the same entry again.
    EntryIdList::EntryIdInfo Next() {
        EntryIdList::EntryIdInfo info{};
        EXPECT_EQ(list.GetNextEntryInfo(&info), 0u);
        return info;
    }
    // Must stay declared before the list: members are built in this order, and the list is given
    // the area's address and size. It also outlives the list on destruction.
    std::vector<UInt8> area;
    EntryIdList list;
};

bool same(const Id& a, const Id& b) { return a.entryType == b.entryType && a.groupId == b.groupId && a.contentId == b.contentId; }

}  // namespace

TEST(EntryIdList, TheBuildRefusesWhatTheListCannotHold) {
    // One byte less than four entries of 8 bytes need.
    std::vector<UInt8> small(8 * 4 - 1);
    EntryIdList tight({0, EntryIdList::OPERATION_DELETE, 0, small.data(), static_cast<UInt32>(small.size()), 4, 0});
    EXPECT_EQ(tight.StartAddEntryId(), EntryIdList::ER_WORK_AREA_INSUFFICIENT);
    EntryIdList badKind({0, 4, 0, small.data(), 64, 4, 0});
    EXPECT_EQ(badKind.StartAddEntryId(), EntryIdList::ER_BADARG);
    EntryIdList still({0, 0, 2, small.data(), 64, 4, 0});
    EXPECT_EQ(still.StartAddEntryId(), EntryIdList::ER_BADARG) << "image type 2";
    EntryIdList none({0, 0, 0, small.data(), 64, 0, 0});
    EXPECT_EQ(none.StartAddEntryId(), EntryIdList::ER_BADARG) << "no capacity";

    List move(EntryIdList::OPERATION_MOVE, 0, 2);
    ASSERT_EQ(move.list.StartAddEntryId(), 0u);
    // Refused on a still empty list, so it is the move itself that rules out a content id of -1,
    // not a mixture with earlier entries.
    EXPECT_EQ(move.list.ExecAddEntryId({1, 3, 0xffffffff}), EntryIdList::ER_NOT_SUPPORTED);
    EXPECT_EQ(move.list.ExecAddEntryId({1, 0, 1}), EntryIdList::ER_BADARG);
    // The first accepted entry fixes category 1 and group 3 for those that follow.
    EXPECT_EQ(move.list.ExecAddEntryId({1, 3, 1}), 0u);
    EXPECT_EQ(move.list.ExecAddEntryId({1, 4, 1}), EntryIdList::ER_NOT_SUPPORTED) << "a move stays in one group";
    EXPECT_EQ(move.list.ExecAddEntryId({0, 3, 2}), EntryIdList::ER_NOT_SUPPORTED) << "another category";
    EXPECT_EQ(move.list.ExecAddEntryId({1, 0xffffffff, 2}), EntryIdList::ER_NOT_SUPPORTED) << "-1 for all or none";
    // The five refusals so far took no room: this is the second entry of a capacity of 2, and the
    // next one finds the list full.
    EXPECT_EQ(move.list.ExecAddEntryId({1, 3, 2}), 0u);
    EXPECT_EQ(move.list.ExecAddEntryId({1, 3, 3}), EntryIdList::ER_BADARG) << "full";
    // A move needs a destination that names one group and one content. Each failed end leaves the
    // build open, so the last call can still finish it.
    EXPECT_EQ(move.list.EndAddEntryId(nullptr), EntryIdList::ER_BADARG);
    Id all{1, 3, 0xffffffff};
    EXPECT_EQ(move.list.EndAddEntryId(&all), EntryIdList::ER_BADARG);
    Id anyGroup{1, 0xffffffff, 1};
    EXPECT_EQ(move.list.EndAddEntryId(&anyGroup), EntryIdList::ER_NOT_SUPPORTED);
    Id fine{1, 3, 1};
    EXPECT_EQ(move.list.EndAddEntryId(&fine), 0u);
    EXPECT_EQ(move.list.GetCategory(0), 1u);

    List protect(EntryIdList::OPERATION_PROTECT);
    protect.Fill({{0, 1, 1}});
    EntryIdList::EntryIdInfo info{};
    // A protect list can be built and read by index, but not stepped through entry by entry.
    EXPECT_EQ(protect.list.GetNextEntryInfo(&info), EntryIdList::ER_INTERNAL_ERROR);
    Id entry{};
    EXPECT_EQ(protect.list.GetEntryId(1, &entry), EntryIdList::ER_OUT_OF_RANGE);
    List empty(EntryIdList::OPERATION_DELETE);
    // A build without entries succeeds; the lack of them shows only when the next entry is asked
    // for.
    empty.Fill({});
    EXPECT_EQ(empty.list.GetNextEntryInfo(&info), EntryIdList::ER_NOT_ENTRY);
}

TEST(EntryIdList, EntriesComeOutSortedAndBackwardFromTheEnd) {
    List forward(EntryIdList::OPERATION_DELETE);
    forward.Fill({{1, 7, 9}, {1, 7, 2}, {1, 3, 5}});
    // Sorted by group first and by content within the group, whatever the order of adding.
    const Id order[3] = {{1, 3, 5}, {1, 7, 2}, {1, 7, 9}};
    for (UInt32 i = 0; i < 3; ++i) {
        Id entry{};
        ASSERT_EQ(forward.list.GetEntryId(i, &entry), 0u);
        EXPECT_TRUE(same(entry, order[i])) << i;
    }
    List backward(EntryIdList::OPERATION_DELETE, EntryIdList::START_POS_BACKWARD);
    backward.Fill({{1, 2, 1}, {1, 2, 2}, {1, 2, 3}});
    // The contents are 1, 2 and 3, so the content expected next equals the number remaining.
    // Deleting content 3 moves neither 1 nor 2, which is why a backward delete needs no
    // correction.
    for (UInt32 remain = 3; remain > 0; --remain) {
        EXPECT_EQ(backward.list.GetRemainEntryNum(), remain);
        EXPECT_EQ(backward.Next().entryId.contentId, remain) << "backward from the last, no renumbering";
        ASSERT_EQ(backward.list.SetResultInfo(1, true, false), 0u);
    }
    EXPECT_EQ(backward.list.GetRemainEntryNum(), 0u);
    // With no entry remaining there is no step that a result could belong to.
    EXPECT_EQ(backward.list.SetResultInfo(1, true, false), EntryIdList::ER_OUT_OF_RANGE);
    List sequence(EntryIdList::OPERATION_DELETE);
    // Contents 4 and 5 are neighbours; 5 and 7 are not.
    sequence.Fill({{0, 1, 4}, {0, 1, 5}, {0, 1, 7}});
    EXPECT_EQ(sequence.list.IsSequenceEntryId(0), 1);
    EXPECT_EQ(sequence.list.IsSequenceEntryId(1), 0);
    EXPECT_EQ(sequence.list.IsSequenceEntryId(2), 0) << "no entry after the last";
}

TEST(EntryIdList, DeletedContentsAndGroupsRenumberTheLaterOnes) {
    List del(EntryIdList::OPERATION_DELETE);
    del.Fill({{1, 5, 3}, {1, 5, 4}, {1, 6, 1}});
    EXPECT_TRUE(same(del.Next().entryId, {1, 5, 3}));
    EXPECT_TRUE(same(del.Next().entryId, {1, 5, 3})) << "asked again: the same";
    // One content deleted, the step succeeded, the group still exists. The stored id 4 is then
    // given out as 4 - 1 = 3.
    ASSERT_EQ(del.list.SetResultInfo(1, true, false), 0u);
    EXPECT_TRUE(same(del.Next().entryId, {1, 5, 3})) << "content 4 became 3";
    ASSERT_EQ(del.list.SetResultInfo(1, true, true), 0u);  // and group 5 went with it
    // Group 6 moves down by the one deleted group, 6 - 1 = 5. Its content stays 1, since the two
    // contents deleted in group 5 count only within that group.
    EXPECT_TRUE(same(del.Next().entryId, {1, 5, 1})) << "group 6 became 5";
    // A look-ahead reads the entry as it will be once those before it are done, and leaves
    // the list as it was.
    List ahead(EntryIdList::OPERATION_DELETE);
    ahead.Fill({{1, 5, 3}, {1, 5, 4}});
    EntryIdList::EntryIdInfo info{};
    ASSERT_EQ(ahead.list.GetDelEntryId(1, &info), 0u);
    EXPECT_TRUE(same(info.entryId, {1, 5, 3})) << "content 4 once content 3 is gone";
    // The index counts from 0, so 2 is already past a list of two entries.
    EXPECT_EQ(ahead.list.GetDelEntryId(2, &info), EntryIdList::ER_OUT_OF_RANGE);
    EXPECT_TRUE(same(ahead.Next().entryId, {1, 5, 3}));
}

TEST(EntryIdList, CopiesIntoTheirOwnGroupShiftTheSourcesAndTheDestinations) {
    List copy(EntryIdList::OPERATION_COPY);
    // The copies go in at content 1 of the group they come from, in front of the sources, so each
    // finished copy pushes the remaining sources up by one.
    Id destination{1, 2, 1};
    copy.Fill({{1, 2, 1}, {1, 2, 2}}, &destination);
    EntryIdList::EntryIdInfo first = copy.Next();
    EXPECT_TRUE(same(first.entryId, {1, 2, 1}));
    EXPECT_TRUE(same(first.dstEntryId, {1, 2, 1}));
    ASSERT_EQ(copy.list.SetResultInfo(1, true, false), 0u);
    EntryIdList::EntryIdInfo second = copy.Next();
    // Stored as content 2 and read as 2 + 1 = 3, while the destination moves from 1 to 1 + 1 = 2
    // to land behind the first copy.
    EXPECT_TRUE(same(second.entryId, {1, 2, 3})) << "one copy went in before it";
    EXPECT_TRUE(same(second.dstEntryId, {1, 2, 2}));
    ASSERT_EQ(copy.list.SetResultInfo(0, false, false), 0u);
    EntryIdList::EntryIdInfo info{};
    EXPECT_EQ(copy.list.GetNextEntryInfo(&info), EntryIdList::ER_BADARG) << "after a failed step";
}

TEST(EntryIdList, PathRunsOfConsecutiveEntriesAndTheirStatus) {
    const UInt32 entries = 4, paths = 6;
    std::vector<UInt8> area(20 * entries + 32 * paths);
    EntryIdList list({EntryIdList::START_POS_FORWARD, EntryIdList::OPERATION_DELETE, EntryIdList::IMAGE_MOVIE,
                      area.data(), static_cast<UInt32>(area.size()), entries, paths});
    // The list above needs 20 * 4 + 32 * 6 = 272 bytes; this area has 271.
    std::vector<UInt8> tooSmall(area.size() - 1);
    EntryIdList tight({0, 0, 0, tooSmall.data(), static_cast<UInt32>(tooSmall.size()), entries, paths});
    EXPECT_EQ(tight.StartAddEntryId(), EntryIdList::ER_WORK_AREA_INSUFFICIENT) << "the path tables count";
    ASSERT_EQ(list.StartAddEntryId(), 0u);
    for (UInt32 c = 1; c <= 4; ++c) ASSERT_EQ(list.ExecAddEntryId(Id{1, 5, c}), 0u);
    ASSERT_EQ(list.EndAddEntryId(nullptr), 0u);
    // Preset to a value other than 0, so that the 0 checked below must have been written by the
    // call.
    UInt32 stat = 9;
    ASSERT_EQ(list.GetEntryStat(3, &stat), 0u);
    EXPECT_EQ(stat, 0u) << "no status given yet";
    // Entry 0 gets paths 0-1, entry 1 none, entry 2 paths 2-3; entry 3 path 4.
    ASSERT_EQ(list.AddPathData(0, true, 7, true, "/DCIM/100TEST/MOV00001.MTS"), 0u);
    ASSERT_EQ(list.AddPathData(0, false, 0, true, "/DCIM/100TEST/MOV00001.THM"), 0u);
    // Sets only the status of entry 1; no path is stored, so the next path still goes to index 2.
    ASSERT_EQ(list.AddPathData(1, true, 8, false, nullptr), 0u);
    ASSERT_EQ(list.AddPathData(2, true, 9, true, "/PRIVATE/AVCHD/BDMV/STREAM/00001.MTS"), 0u);
    ASSERT_EQ(list.AddPathData(2, false, 0, true, "/B"), 0u);
    ASSERT_EQ(list.AddPathData(3, true, 1, true, "/C"), 0u);
    EXPECT_EQ(list.AddPathData(4, true, 1, true, "/D"), EntryIdList::ER_OUT_OF_RANGE) << "no fifth entry";
    EntryIdList::PathTblInfo run{};
    // The first three entries together: 2 + 0 + 2 = 4 paths from index 0.
    ASSERT_EQ(list.GetPathIndex(3, &run), 0u);
    EXPECT_EQ(run.startIndex, 0u);
    EXPECT_EQ(run.pathNum, 4u);
    ASSERT_EQ(list.GetPathIndex(1, 1, &run), 0u);
    EXPECT_EQ(run.startIndex, 0xFFFFFFFFu) << "an entry without paths";
    EXPECT_EQ(run.pathNum, 0u);
    // Entries 1 to 3: the empty entry 1 is passed over, so the run starts at entry 2's index 2 and
    // holds 0 + 2 + 1 = 3 paths.
    ASSERT_EQ(list.GetPathIndex(1, 3, &run), 0u);
    EXPECT_EQ(run.startIndex, 2u);
    EXPECT_EQ(run.pathNum, 3u);
    EXPECT_EQ(list.GetPathIndex(0u, &run), EntryIdList::ER_OUT_OF_RANGE);
    // Entries 2 to 4 are asked for, but the last index is 3.
    EXPECT_EQ(list.GetPathIndex(2, 3, &run), EntryIdList::ER_OUT_OF_RANGE) << "past the end";
    // A path slot holds 32 bytes, its terminating zero included, which leaves 31 characters; the
    // rest of the name is dropped without an error.
    char path[EntryIdList::kPathBytes] = {};
    ASSERT_EQ(list.GetPathData(2, path), 0u);
    EXPECT_STREQ(path, "/PRIVATE/AVCHD/BDMV/STREAM/0000") << "cut to 31 characters";
    EXPECT_EQ(list.GetPathData(5, path), EntryIdList::ER_OUT_OF_RANGE);
    ASSERT_EQ(list.GetEntryStat(2, &stat), 0u);
    // The second path of entry 2 was added with the flag false and status 0, which left the 9 in
    // place.
    EXPECT_EQ(stat, 9u);
    EXPECT_EQ(list.GetEntryStat(4, &stat), EntryIdList::ER_OUT_OF_RANGE);
    // Entry 0's run ends at path 1: one more path for it would lie behind entry 3's and
    // its run would claim entry 2's path 2.
    EXPECT_EQ(list.AddPathData(0, false, 0, true, "/E"), EntryIdList::ER_PATH_NOT_SERIES);
    ASSERT_EQ(list.GetPathIndex(0u, 1, &run), 0u);
    EXPECT_EQ(run.pathNum, 2u) << "entry 0 as it was";
    ASSERT_EQ(list.AddPathData(3, false, 0, true, "/F"), 0u) << "the last run grows at the end";
    EXPECT_EQ(list.AddPathData(3, false, 0, true, "/G"), EntryIdList::ER_OUT_OF_RANGE) << "six paths at most";
    ASSERT_EQ(list.GetPathIndex(3, 1, &run), 0u);
    // The refused path took no slot: the new one went to index 5, directly behind entry 3's first
    // at 4.
    EXPECT_EQ(run.startIndex, 4u);
    EXPECT_EQ(run.pathNum, 2u);

    // Runs stored 0-1 and 3-4 are not a series.
    std::vector<UInt8> area2(20 * 2 + 32 * 5);
    EntryIdList gap({0, 0, 0, area2.data(), static_cast<UInt32>(area2.size()), 2, 5});
    ASSERT_EQ(gap.StartAddEntryId(), 0u);
    ASSERT_EQ(gap.ExecAddEntryId(Id{1, 2, 1}), 0u);
    ASSERT_EQ(gap.ExecAddEntryId(Id{1, 2, 2}), 0u);
    ASSERT_EQ(gap.EndAddEntryId(nullptr), 0u);
    // The first call for an entry may pass false: the run starts all the same, only no status is
    // given.
    for (const char* p : {"/a", "/b"}) ASSERT_EQ(gap.AddPathData(0, false, 0, true, p), 0u);
    ASSERT_EQ(gap.AddPathData(0, false, 0, true, "/x"), 0u);  // path 2 is entry 0's too
    EXPECT_EQ(gap.GetPathIndex(0u, 1, &run), 0u);
    EXPECT_EQ(run.pathNum, 3u);
    std::vector<UInt8> area3(20 * 2 + 32 * 5);
    EntryIdList gap2({0, 0, 0, area3.data(), static_cast<UInt32>(area3.size()), 2, 5});
    ASSERT_EQ(gap2.StartAddEntryId(), 0u);
    ASSERT_EQ(gap2.ExecAddEntryId(Id{1, 2, 1}), 0u);
    ASSERT_EQ(gap2.ExecAddEntryId(Id{1, 2, 2}), 0u);
    ASSERT_EQ(gap2.EndAddEntryId(nullptr), 0u);
    ASSERT_EQ(gap2.AddPathData(0, true, 0, true, "/a"), 0u);
    ASSERT_EQ(gap2.AddPathData(0, false, 0, true, "/b"), 0u);
    ASSERT_EQ(gap2.AddPathData(1, true, 0, true, "/c"), 0u);
    ASSERT_EQ(gap2.AddPathData(1, true, 0, true, "/d"), 0u);  // a new start: its run is path 3
    ASSERT_EQ(gap2.AddPathData(1, false, 0, true, "/e"), 0u);
    // Path 2 belongs to no entry any more once entry 1 has started again at 3, and this hole
    // breaks the series.
    EXPECT_EQ(gap2.GetPathIndex(2, &run), EntryIdList::ER_PATH_NOT_SERIES) << "0-1, then 3-4";
    // The refusal still writes its output: 2 is entry 0's run, counted up to the hole, and no
    // longer the 3 left from the query before.
    EXPECT_EQ(run.pathNum, 2u);

    // A list without a path table refuses the path operations.
    std::vector<UInt8> plainArea(8 * 2);
    EntryIdList plain({0, 0, 0, plainArea.data(), 16, 2, 0});
    ASSERT_EQ(plain.StartAddEntryId(), 0u);
    ASSERT_EQ(plain.ExecAddEntryId(Id{1, 2, 1}), 0u);
    EXPECT_EQ(plain.AddPathData(0, true, 0, true, "/a"), EntryIdList::ER_BADARG);
    // Without a path table the entries have no status either.
    EXPECT_EQ(plain.GetEntryStat(0, &stat), EntryIdList::ER_BADARG);
}
