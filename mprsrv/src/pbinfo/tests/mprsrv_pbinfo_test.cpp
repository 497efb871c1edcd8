/*
 * Drives the progress record through whole operations and checks the percentage a screen would
 * read. The fixture's helpers stand for the edit sequence: start stores the totals, next_batch
 * adds what the last batch finished. No test hands out MP4 files, so procNum stays 0 and the MP4
 * share comes from finished batches alone.
 */
#include "mprsrv/src/pbinfo/mprsrv_pbinfo.h"

#include <gtest/gtest.h>

#include "app/core/cmn.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/tccmd/tccmd.h"
#include "sim/testkit/testkit.h"

namespace {

class EditProgress : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("mprsrv_pbinfo");
        // The OSAL objects come before the reset, because the reset already waits on the progress
        // semaphore.
        CMN_CreateOsalObjects();
        MPRSRV_PB_INFO_Reset();
    }
    static uint32_t progress() {
        // 999 lies outside 0..100, so a query that wrote nothing would be noticed.
        uint32_t value = 999;
        EXPECT_EQ(0, MPRSRV_PB_INFO_GetProgress(&value));
        return value;
    }
    static void start(uint32_t avchd, uint32_t mp4) {
        const MprsrvPbInfoBaseData base{{avchd, 0}, {mp4, 0, 0}};
        MPRSRV_PB_INFO_SetProgressBaseData(1, &base);
    }
    // A batch is handed out: the previous batch's counts are added.
    static void next_batch(uint32_t avchd_done, uint32_t mp4_done, uint32_t mp4_batch) {
        // The zero totals do no harm: with initFlag 0 only the integrations and procNum are read.
        const MprsrvPbInfoBaseData base{{0, avchd_done}, {0, mp4_done, mp4_batch}};
        MPRSRV_PB_INFO_SetProgressBaseData(0, &base);
    }
};

TEST_F(EditProgress, SharesAreWeightedByEachCodecsShareOfTheWhole) {
    start(30, 10);
    EXPECT_EQ(0u, progress());
    // AVCHD is 30 of 40 contents, so finishing it is worth 75; the 10 MP4 files bring the other
    // 25.
    MPRSRV_PB_INFO_SetAvchdProgress(30, 30);
    EXPECT_EQ(75u, progress());
    next_batch(30, 10, 0);  // the MP4 batch is finished as well
    EXPECT_EQ(100u, progress());
}

TEST_F(EditProgress, AvchdBatchesAddUpAndNeverGoBackwards) {
    start(120, 0);
    next_batch(0, 0, 0);
    MPRSRV_PB_INFO_SetAvchdProgress(20, 20);
    next_batch(20, 0, 0);
    MPRSRV_PB_INFO_SetAvchdProgress(25, 50);
    EXPECT_EQ(37u, progress());  // (20 + 25) * 100 / 120
    // 20 + 3 of 120 would be 19 percent, so the higher share must stay.
    MPRSRV_PB_INFO_SetAvchdProgress(3, 50);
    EXPECT_EQ(37u, progress());
    EXPECT_EQ(37u, g_PbInfoProgress.avchd);
}

TEST_F(EditProgress, Mp4AloneReachesTheWholeAndTheSumIsCapped) {
    start(0, 10);
    MPRSRV_PB_INFO_SetAvchdProgress(5, 5);  // no AVCHD contents: its share stays 0
    EXPECT_EQ(0u, g_PbInfoProgress.avchd);
    next_batch(0, 10, 0);
    EXPECT_EQ(100u, progress());
    // Shares that would pass the whole give 100.
    g_PbInfoProgress.avchd = 60;
    // The MP4 share is still 100, so the raw sum is 160.
    EXPECT_EQ(100u, progress());
    MPRSRV_PB_INFO_GetProgress(nullptr);
    MPRSRV_PB_INFO_Reset();
    EXPECT_EQ(0u, progress());
}

// The media core reports its AVCHD entries done while it deletes or protects a batch.
TEST_F(EditProgress, TheMediaCoresReportsOfEntriesDoneMoveTheShare) {
    mprsrv_TccmdInit();
    start(30, 10);
    // The first word is the result and the second the entries done. With a result of 5 the 30
    // entries must not count.
    const uint32_t failed[3] = {5, 30, 30};
    MPRSRV_MprCallback(0, 0x40008011, const_cast<uint32_t*>(failed), sizeof failed);
    EXPECT_EQ(0u, progress()) << "a failed delete counts nothing";
    const uint32_t deleted[3] = {0, 15, 30};
    // 15 of 30 is 50 percent of a codec worth 75, truncated to 37.
    MPRSRV_MprCallback(0, 0x40008011, const_cast<uint32_t*>(deleted), sizeof deleted);
    EXPECT_EQ(37u, progress());
    // The protect report has no result word: it starts directly with the entries done.
    const uint32_t protectedNow[2] = {30, 30};
    MPRSRV_MprCallback(0, 0x40008012, const_cast<uint32_t*>(protectedNow), sizeof protectedNow);
    EXPECT_EQ(75u, progress());
    mprsrv_ClearTcCmds();
    mprsrv_SetAvchdProgressSink(nullptr);
}

}  // namespace
