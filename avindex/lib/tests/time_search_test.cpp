// Time-ordered searches over an index's lists: a content's and a folder's place by time,
// the folder of a local day, and the walk of the three folder lists in time order.
#include <gtest/gtest.h>

#include <vector>

#include "avindex/lib/tests/avi_registrar_case.h"

namespace time_search_test {

constexpr qmf_AviEntryId kRoot = 1;

class AviTimeSearch : public AviRegistrarCase {
protected:
    qmf_AviEntryId folder(qmf_AviEntryId parent, uint32_t time, uint32_t holds, uint8_t code = 1,
                          uint16_t zone = kQmfAviNoUserCode) {
        qmf_AviEntryId f = 0;
        EXPECT_EQ(qmf_AviApi_AppendFolderEntry(index_, parent, time, holds, code, zone, 4, &f), 0u);
        return f;
    }
    qmf_AviEntryId content(qmf_AviEntryId parent, uint32_t time) {
        qmf_AviEntryId c = 0;
        EXPECT_EQ(qmf_AviApi_AppendMovieContentEntrySimple(index_, parent, time, time, time, 0, 0, kQmfAviNoUserCode,
                                                           1, &c),
                  0u);
        return c;
    }
};

TEST_F(AviTimeSearch, AContentGoesBehindEveryContentOfItsTimeOrEarlier) {
    const qmf_AviEntryId top = folder(kRoot, 0, kQmfAviHoldsFolders);
    const qmf_AviEntryId movies = folder(top, 0, kQmfAviHoldsMovies);
    const qmf_AviEntryId empty = folder(top, 0, kQmfAviHoldsMovies);
    std::vector<qmf_AviEntryId> made;
    for (uint32_t t : {100u, 200u, 300u, 300u, 500u}) made.push_back(content(movies, t));
    struct Case {
        uint32_t seconds;
        int16_t offset;
        uint32_t position;
    } cases[] = {
        {300, 0, 4},  {50, 0, 0},   {500, 0, 5},  {250, 0, 2},  {600, 0, 5},
        {100, 0, 1},  {3900, -60, 4}, {0, 60, 5}, {200, kQmfAviZoneNone, 2},
    };
    for (const Case& c : cases) {
        uint32_t p = 99;
        ASSERT_EQ(qmf_AviApi_FindContentPosition(index_, movies, c.seconds, c.offset, &p), 0u);
        EXPECT_EQ(p, c.position) << c.seconds << " " << c.offset;
    }
    uint32_t p = 99, t = 0;
    ASSERT_EQ(qmf_AviApi_FindContentPosition(index_, empty, 300, 0, &p), 0u);
    EXPECT_EQ(p, 0u);
    ASSERT_EQ(qmf_AviApi_GetContentEntryTime(index_, made[4], &t), 0u);
    EXPECT_EQ(t, 500u);
    EXPECT_EQ(qmf_AviApi_FindContentPosition(index_, top, 300, 0, &p), QMF_AVI_ERR_ENTRY_TYPE)
        << "a folder of folders holds no contents";
    EXPECT_EQ(qmf_AviApi_FindContentPosition(index_, made[0], 300, 0, &p), QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(qmf_AviApi_FindContentPosition(index_, movies, 300, 0, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_FindContentPosition(nullptr, movies, 300, 0, &p), QMF_AVI_ERR_NULL_OBJECT);
}

TEST_F(AviTimeSearch, AFolderOfTheSameDayIsFoundByItsCorrectedTime) {
    const uint32_t day1 = avi_utc(2020, 5, 1, 0, 0), day2 = avi_utc(2020, 5, 2, 12, 0);
    const uint32_t day3 = avi_utc(2020, 5, 3, 23, 59) + 59, day4 = avi_utc(2020, 5, 4, 0, 0);
    const qmf_AviEntryId top = folder(kRoot, 0, kQmfAviHoldsFolders);
    folder(top, day1, kQmfAviHoldsMovies);
    folder(top, day2, kQmfAviHoldsMovies);
    // Kept in UTC with an offset of +60 minutes: its local time is day 3, 00:30.
    const qmf_AviEntryId zoned = folder(top, avi_utc(2020, 5, 2, 23, 30), kQmfAviHoldsMovies, 1, 60);
    folder(top, day3, kQmfAviHoldsMovies);
    uint32_t t = 0;
    ASSERT_EQ(qmf_AviApi_GetFolderEntryTime(index_, zoned, &t), 0u);
    EXPECT_EQ(t, avi_utc(2020, 5, 3, 0, 30));
    struct Case {
        uint32_t seconds;
        int16_t offset;
        uint32_t found, position, place;  // the same day's folder, and where a new one goes
    } cases[] = {
        {avi_utc(2020, 5, 3, 0, 0), 0, 1, 3, 2},        {day2 + 3600, 0, 1, 1, 2},
        {day4, 0, 0, 77, 4},                             {avi_utc(2020, 4, 30, 23, 0), 0, 0, 77, 0},
        {avi_utc(2020, 5, 1, 23, 0), 60, 1, 1, 1},       {day1, 0, 1, 0, 1},
        {avi_utc(2020, 5, 1, 0, 30), -60, 0, 77, 0},
    };
    for (const Case& c : cases) {
        uint32_t found = 9, p = 77, place = 99;
        ASSERT_EQ(qmf_AviApi_FindSameDayFolder(index_, top, c.seconds, c.offset, &found, &p), 0u);
        ASSERT_EQ(qmf_AviApi_FindFolderPosition(index_, top, c.seconds, c.offset, &place), 0u);
        EXPECT_TRUE(found == c.found && p == c.position && place == c.place)
            << c.seconds << " " << c.offset << ": " << found << " " << p << " " << place;
    }
    uint32_t found = 9, p = 77;
    const qmf_AviEntryId none = folder(top, 0, kQmfAviHoldsFolders);
    ASSERT_EQ(qmf_AviApi_FindSameDayFolder(index_, none, day1, 0, &found, &p), 0u);
    EXPECT_TRUE(found == 0 && p == 77) << "an empty list: position untouched";
    EXPECT_EQ(qmf_AviApi_FindSameDayFolder(index_, content(folder(top, 0, kQmfAviHoldsMovies), 1), day1, 0, &found,
                                           &p),
              QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(qmf_AviApi_FindSameDayFolder(index_, top, day1, 0, nullptr, &p), QMF_AVI_ERR_BAD_ARGUMENT);
}

// Three folder lists under the root's first folder: codes 32, 33 and 34.
class AviMergeWalk : public AviTimeSearch {
protected:
    qmf_AviEntryId element(qmf_AviEntryId list, uint32_t time, uint32_t group) {
        const qmf_AviEntryId e = folder(list, time, kQmfAviHoldsFolders);
        if (group != 0) { EXPECT_EQ(qmf_AviApi_AddGroupIdSetValue(index_, e, group), 0u); }
        return e;
    }
    std::vector<qmf_AviMergeStep> walk() {
        std::vector<qmf_AviMergeStep> steps;
        qmf_AviMergeState state{};
        qmf_AviMergeStep step{};
        uint32_t found = 0;
        EXPECT_EQ(qmf_AviApi_MergeStart(index_, 0, &state, &step, &found), 0u);
        while (found != 0 && steps.size() < 20) {
            steps.push_back(step);
            EXPECT_EQ(qmf_AviApi_MergeNext(index_, &state, &step, &found), 0u);
        }
        return steps;
    }
};

TEST_F(AviMergeWalk, TheThreeListsComeOutInTimeOrderTheirElementsOfOneGroupTogether) {
    qmf_AviMergeStep steps[8]{};
    uint32_t stored = 9, count = 9;
    ASSERT_EQ(qmf_AviApi_MergeCollect(index_, 0, 0, steps, 8, &stored, &count), 0u);
    EXPECT_TRUE(stored == 0 && count == 0) << "no folder under the root";

    const qmf_AviEntryId base = folder(kRoot, 0, kQmfAviHoldsFolders);
    const qmf_AviEntryId replaced = folder(base, 0, kQmfAviHoldsFolders, 33);
    element(replaced, 1, 0);
    const qmf_AviEntryId l0 = folder(base, 0, kQmfAviHoldsFolders, 32);
    const qmf_AviEntryId l1 = folder(base, 0, kQmfAviHoldsFolders, 33);  // a later folder of a code wins
    const qmf_AviEntryId l2 = folder(base, 0, kQmfAviHoldsFolders, 34);
    const qmf_AviEntryId other = folder(base, 0, kQmfAviHoldsFolders, 35);
    element(other, 2, 0);
    ASSERT_EQ(qmf_AviApi_MergeCollect(index_, 0, 0, steps, 8, &stored, &count), 0u);
    EXPECT_TRUE(stored == 0 && count == 0) << "three empty lists";

    const qmf_AviEntryId a0 = element(l0, 10, 0), a1 = element(l0, 30, 7), a2 = element(l0, 50, 0);
    const qmf_AviEntryId b0 = element(l1, 10, 0), b1 = element(l1, 30, 7), b2 = element(l1, 40, 9);
    const qmf_AviEntryId c0 = element(l2, 30, 8), c1 = element(l2, 60, 0);
    const qmf_AviMergeStep want[] = {
        {10, {a0, b0, 0}},  // the same time without groups: together
        {30, {a1, b1, 0}},  // group 7 in the first list and another: together, group 8 waits
        {30, {0, 0, c0}},   // taken in a later step at the same time
        {40, {0, b2, 0}},
        {50, {a2, 0, 0}},
        {60, {0, 0, c1}},
    };
    const std::vector<qmf_AviMergeStep> got = walk();
    ASSERT_EQ(got.size(), 6u);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(got[i].time == want[i].time && got[i].entry[0] == want[i].entry[0] &&
                    got[i].entry[1] == want[i].entry[1] && got[i].entry[2] == want[i].entry[2])
            << i << ": " << got[i].time << " " << got[i].entry[0] << " " << got[i].entry[1] << " " << got[i].entry[2];

    ASSERT_EQ(qmf_AviApi_MergeCollect(index_, 0, 2, steps, 3, &stored, &count), 0u);
    EXPECT_TRUE(stored == 3 && count == 6);
    EXPECT_TRUE(steps[0].entry[2] == c0 && steps[1].entry[1] == b2 && steps[2].entry[0] == a2);
    ASSERT_EQ(qmf_AviApi_MergeCollect(index_, 0, 5, steps, 8, &stored, &count), 0u);
    EXPECT_TRUE(stored == 1 && count == 6 && steps[0].entry[2] == c1);

    // Two lists at one time with different groups: the second list's group goes first.
    const qmf_AviEntryId a3 = element(l0, 70, 5), b3 = element(l1, 70, 6);
    const std::vector<qmf_AviMergeStep> more = walk();
    ASSERT_EQ(more.size(), 8u);
    EXPECT_TRUE(more[6].time == 70 && more[6].entry[1] == b3 && more[6].entry[0] == 0);
    EXPECT_TRUE(more[7].time == 70 && more[7].entry[0] == a3);
}

TEST_F(AviMergeWalk, BadArgumentsAndAnInvalidStateAreRefused) {
    qmf_AviMergeState state{};
    qmf_AviMergeStep step{};
    uint32_t found = 9, stored = 0, count = 0;
    EXPECT_EQ(qmf_AviApi_MergeStart(nullptr, 0, &state, &step, &found), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_MergeStart(index_, 1, &state, &step, &found), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_MergeStart(index_, 0, nullptr, &step, &found), QMF_AVI_ERR_BAD_ARGUMENT);
    ASSERT_EQ(qmf_AviApi_MergeStart(index_, 0, &state, &step, &found), 0u);
    EXPECT_EQ(found, 0u);
    state.invalid = 1;
    EXPECT_EQ(qmf_AviApi_MergeNext(index_, &state, &step, &found), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_MergeNext(nullptr, &state, &step, &found), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_MergeCollect(index_, 0, 0, nullptr, 0, &stored, &count), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_MergeCollect(index_, 2, 0, &step, 1, &stored, &count), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_MergeCollect(nullptr, 0, 0, &step, 1, &stored, &count), QMF_AVI_ERR_NULL_OBJECT);
}

}  // namespace time_search_test
