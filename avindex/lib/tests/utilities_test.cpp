// The index utilities: the time-zone correction, the 90 kHz conversions and the frame
// period of a rate; what is not built yet answers 4 for a null index and 10 otherwise.
#include "avindex/lib/avi_lib.h"

#include <gtest/gtest.h>

namespace utilities_test {

// Any non-null index: the functions tested here never look behind it.
qmf_AviIndex* const kIndex = reinterpret_cast<qmf_AviIndex*>(alignof(std::max_align_t));

TEST(AviUtilities, ATimeZoneMovesTheTimeAndSaturatesAtBothEnds) {
    struct Case {
        uint32_t seconds;
        int16_t offset;
        uint32_t expected;
    } cases[] = {
        {1800, -60, 0},          {3600, -60, 0},        {3601, -60, 1},
        {0xFFFFFFFFu - 3599, 60, 0xFFFFFFFFu},          {100, 60, 3700},
        {12345, kQmfAviZoneNone, 12345},                {0, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t out = 7;
        EXPECT_EQ(qmf_AviApi_ApplyTimeZone(kIndex, c.seconds, c.offset, &out), 0u);
        EXPECT_EQ(out, c.expected) << c.seconds << " " << c.offset;
    }
    uint32_t out = 7;
    EXPECT_EQ(qmf_AviApi_ApplyTimeZone(kIndex, 5, kQmfAviZoneDefault, &out), QMF_AVI_ERR_INTERNAL)
        << "the default lookup's failure is returned";
    EXPECT_EQ(out, 7u);
    EXPECT_EQ(qmf_AviApi_ApplyTimeZone(nullptr, 5, 0, &out), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_ApplyTimeZone(kIndex, 5, 0, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
}

TEST(AviUtilities, LengthsBecomeWholeFramePeriodsAndTicksComeBackAsMilliseconds) {
    struct Case {
        uint32_t mode, period, ms;
        uint64_t ticks;
    } cases[] = {
        {1, kQmfAviFramePeriod30, 1000, 90090}, {1, kQmfAviFramePeriod25, 1000, 90000},
        {0, kQmfAviFramePeriod30, 1000, 90000}, {1, kQmfAviFramePeriod25, 40, 3600},
        {1, kQmfAviFramePeriod25, 39, 0},
        {1, kQmfAviFramePeriod25, 0, 0},        {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFull * 90},
    };
    for (const Case& c : cases) {
        uint32_t high = 1, low = 1;
        ASSERT_EQ(qmf_AviApi_ConvertTimeToTicks(kIndex, c.mode, c.period, c.ms, &high, &low), 0u);
        EXPECT_EQ((static_cast<uint64_t>(high) << 32) | low, c.ticks) << c.mode << " " << c.period << " " << c.ms;
    }
    uint32_t ms = 0;
    ASSERT_EQ(qmf_AviApi_TicksToTime(kIndex, 1, kQmfAviFramePeriod30, 0, 90090, &ms), 0u);
    EXPECT_EQ(ms, 1000u);
    ASSERT_EQ(qmf_AviApi_TicksToTime(kIndex, 0, kQmfAviFramePeriod30, 0, 90090, &ms), 0u);
    EXPECT_EQ(ms, 1001u);
    uint32_t high = 0, low = 0;
    EXPECT_EQ(qmf_AviApi_ConvertTimeToTicks(nullptr, 1, 3003, 1, &high, &low), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_TicksToTime(nullptr, 1, 3003, 0, 1, &ms), QMF_AVI_ERR_NULL_OBJECT);

    struct Rate {
        uint32_t rate, value;
    } rates[] = {{15, 0}, {16, 368640000}, {1600, 3686400}};
    for (const Rate& r : rates) {
        uint32_t v = 9;
        ASSERT_EQ(qmf_AviApi_RateToTicks(kIndex, r.rate, &v), 0u);
        EXPECT_EQ(v, r.value) << r.rate;
    }
}

TEST(AviUtilities, WhatIsNotBuiltAnswersFourForANullIndexAndTenOtherwise) {
    for (qmf_AviIndex* index : {static_cast<qmf_AviIndex*>(nullptr), kIndex}) {
        const uint32_t want = index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
        uint32_t v = 0;
        qmf_AviEntryId e = 0;
        qmf_AviMergeState state{};
        qmf_AviMergeStep step{};
        const qmf_AviDefaultParams* params = nullptr;
        qmf_AviPlayListPair pair{};
        qmf_AviPartDescription part{};
        EXPECT_EQ(qmf_AviApi_GetFolderEntryTime(index, 1, &v), want);
        EXPECT_EQ(qmf_AviApi_GetContentEntryTime(index, 1, &v), want);
        EXPECT_EQ(qmf_AviApi_FindContentPosition(index, 1, 0, 0, &v), want);
        EXPECT_EQ(qmf_AviApi_FindFolderPosition(index, 1, 0, 0, &v), want);
        EXPECT_EQ(qmf_AviApi_FindSameDayFolder(index, 1, 0, 0, &v, &v), want);
        EXPECT_EQ(qmf_AviApi_MergeStart(index, 0, &state, &step, &v), want);
        EXPECT_EQ(qmf_AviApi_MergeNext(index, &state, &step, &v), want);
        EXPECT_EQ(qmf_AviApi_MergeCollect(index, 0, 0, &step, 1, &v, &v), want);
        EXPECT_EQ(qmf_AviApi_GetDefaultParams(index, 1, &params), want);
        EXPECT_EQ(qmf_AviApi_InitIndex(index, nullptr, nullptr, nullptr, 0, 0, 0, "", 0, params), want);
        EXPECT_EQ(qmf_AviApi_PreparePlayList(index, 1, nullptr, 0, params, 0, 0, &e), want);
        EXPECT_EQ(qmf_AviApi_RemoveFromPlayLists(index, 1, nullptr), want);
        EXPECT_EQ(qmf_AviApi_CountPlayListSubItems(index, 1, &v), want);
        EXPECT_EQ(qmf_AviApi_ClearPlayListItems(index, 1, nullptr, 0, 0), want);
        EXPECT_EQ(qmf_AviApi_ClearPlayList(index, 1, nullptr, 0, 0), want);
        EXPECT_EQ(qmf_AviApi_GetPlayListSubItem(index, 1, 0, &pair), want);
        EXPECT_EQ(qmf_AviApi_AppendPlayListSubItem(index, 1, &pair, &v), want);
        EXPECT_EQ(qmf_AviApi_GetPlayListMarks(index, 1, 0, 0, nullptr, nullptr), want);
        EXPECT_EQ(qmf_AviApi_AddPlayListMark(index, 1, nullptr, &v), want);
        EXPECT_EQ(qmf_AviApi_GetPlayListItemDetail(index, 1, 0, nullptr), want);
        EXPECT_EQ(qmf_AviApi_GetPlayListState(index, 1, &v, &v, &v, nullptr), want);
        EXPECT_EQ(qmf_AviApi_SetPlayListState(index, 1, nullptr), want);
        EXPECT_EQ(qmf_AviApi_SetPlayListContent(index, 1, 2, nullptr, nullptr, &v), want);
        EXPECT_EQ(qmf_AviApi_IsContentRefCurrent(index, 1, &v), want);
        EXPECT_EQ(qmf_AviApi_CheckContentRef(index, 1, 0, 0, &v, &v), want);
        EXPECT_EQ(qmf_AviApi_AddContentRefTime(index, 1, nullptr, 0, nullptr), want);
        EXPECT_EQ(qmf_AviApi_InsertAfterEverywhere(index, 1, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1),
                  want);
        EXPECT_EQ(qmf_AviApi_DivideContent(index, 1, 1, 0, 0, 0, 0, &part, &part, &e), want);
        EXPECT_EQ(qmf_AviApi_DivideKind18Entry(index, 1, 1, 0, 0, 0, &part, &part, &e), want);
        EXPECT_EQ(qmf_AviApi_DivideContentFile(index, 1, 1, 1, 0, 0, 0, 0, &part, &part, &e, &e), want);
        EXPECT_EQ(qmf_AviApi_DivideContentAtFile(index, 1, 1, 1, 0, &e), want);
        EXPECT_EQ(v, 0u);
        EXPECT_EQ(e, 0u);
    }
    const uint8_t number[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(qmf_AviApi_FillDefaultRecord(number, nullptr), QMF_AVI_ERR_INTERNAL);
}

}  // namespace utilities_test
