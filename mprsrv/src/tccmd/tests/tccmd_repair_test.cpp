#include "mprsrv/src/tccmd/tccmd.h"

#include <gtest/gtest.h>

namespace {

// The walk's state is the caller's record here: the cases share one process.
MprsrvMp4RepairWalk fresh_walk(uint32_t folder) {
    MprsrvMp4RepairWalk walk{};
    walk.folder = folder;
    return walk;
}

TEST(MprsrvMp4Repair, AWordBecomesRemovalsAndImports) {
    MprsrvMp4RepairWalk walk = fresh_walk(100);
    walk.aviBitmap[3] = 1u << 5;   // file 101 only in the AV index
    walk.fileBitmap[3] = 1u << 7;  // file 103 only on the card
    ASSERT_TRUE(mprsrv_Mp4RepairMakeWorkList(walk));
    EXPECT_EQ(3u, walk.wordIndex);
    ASSERT_EQ(2, walk.workCount);
    EXPECT_EQ(101, walk.work[0].file);
    EXPECT_EQ(MPRSRV_MP4_WORK_REMOVE, walk.work[0].kind);
    EXPECT_EQ(103, walk.work[1].file);
    EXPECT_EQ(MPRSRV_MP4_WORK_IMPORT, walk.work[1].kind);
    EXPECT_EQ(2u, mprsrv_Mp4RepairNextEntry(walk));
    EXPECT_EQ(3u, mprsrv_Mp4RepairNextEntry(walk));  // the word is done
    EXPECT_EQ(4u, walk.wordIndex);
    EXPECT_FALSE(mprsrv_Mp4RepairMakeWorkList(walk));
}

TEST(MprsrvMp4Repair, TheLastWordStopsAtTheLastFileNumber) {
    MprsrvMp4RepairWalk walk = fresh_walk(100);
    walk.fileBitmap[312] = 0xFFFFFFFFu;  // files 9984-10015
    ASSERT_TRUE(mprsrv_Mp4RepairMakeWorkList(walk));
    ASSERT_EQ(16, walk.workCount);
    EXPECT_EQ(9999, walk.work[15].file);
    // Differences only beyond 9999 give no work.
    walk = fresh_walk(100);
    walk.fileBitmap[312] = 0xFFFF0000u;
    EXPECT_FALSE(mprsrv_Mp4RepairMakeWorkList(walk));
    EXPECT_EQ(0, walk.workCount);
}

TEST(MprsrvMp4Repair, AFullIndexTurnsToRemovalsThenStops) {
    MprsrvMp4RepairWalk walk = fresh_walk(400);
    EXPECT_TRUE(mprsrv_Mp4RepairCountAllows(walk, 39999));
    EXPECT_FALSE(mprsrv_Mp4RepairCountAllows(walk, 40000));
    EXPECT_EQ(400u, walk.wrapFolder);
    EXPECT_EQ(1u, walk.removeOnly);
    EXPECT_EQ(0u, walk.stopCode);
    // Removals only: imports are skipped.
    walk.aviBitmap[0] = 0x1;
    walk.fileBitmap[0] = 0x6;
    ASSERT_TRUE(mprsrv_Mp4RepairMakeWorkList(walk));
    ASSERT_EQ(1, walk.workCount);
    EXPECT_EQ(MPRSRV_MP4_WORK_REMOVE, walk.work[0].kind);
    // The walk reaches folder 999, wraps once to where the index was full, then a second
    // full index stops it.
    walk.folder = 999;
    ASSERT_TRUE(mprsrv_Mp4RepairNextFolder(walk, false));
    EXPECT_EQ(400u, walk.folder);
    EXPECT_EQ(1, walk.wrapped);
    EXPECT_EQ(0u, walk.removeOnly);
    EXPECT_FALSE(mprsrv_Mp4RepairCountAllows(walk, 40001));
    EXPECT_EQ(MPRSRV_MP4_STOP_AVI_FULL, walk.stopCode);
    EXPECT_EQ(1u, mprsrv_Mp4RepairNextEntry(walk));
    EXPECT_FALSE(mprsrv_Mp4RepairNextFolder(walk, false));
    EXPECT_EQ(100u, walk.progress);
}

TEST(MprsrvMp4Repair, TheFolderWalkShowsItsProgress) {
    MprsrvMp4RepairWalk walk = fresh_walk(550);
    ASSERT_TRUE(mprsrv_Mp4RepairNextFolder(walk, false));
    EXPECT_EQ(50u, walk.progress);
    EXPECT_EQ(551u, walk.folder);
    EXPECT_FALSE(mprsrv_Mp4RepairNextFolder(walk, true));  // the open data were saved
    walk = fresh_walk(200);
    walk.stopCode = MPRSRV_MP4_STOP_CANCELLED;
    EXPECT_FALSE(mprsrv_Mp4RepairNextFolder(walk, false));
}

uint32_t s_flush_calls = 0;
uint32_t s_flush_done_at = 0;
uint32_t scripted_flush(uint32_t, uint32_t* done) {
    ++s_flush_calls;
    *done = s_flush_calls == s_flush_done_at ? 1 : 0;
    return 0;
}
uint32_t failing_flush(uint32_t, uint32_t*) { return 7; }

TEST(MprsrvMp4Repair, TheFlushEndsWhenDoneOrAfterItsLimit) {
    s_flush_calls = 0;
    s_flush_done_at = 1;
    EXPECT_EQ(0u, mprsrv_FlushAvIndex(scripted_flush, 10));
    EXPECT_EQ(1u, s_flush_calls);
    s_flush_calls = 0;
    s_flush_done_at = 0;  // never done
    EXPECT_EQ(1u, mprsrv_FlushAvIndex(scripted_flush, 10));
    EXPECT_EQ(10u, s_flush_calls);
    EXPECT_EQ(7u, mprsrv_FlushAvIndex(failing_flush, 10));
}

}  // namespace

namespace {

// The import's access path holds the longest path the camera makes, with its terminator;
// one that does not fit, or has no "/", is refused.
TEST(MprsrvMp4Repair, TheImportPathFitsTheLongestNameOrIsRefused) {
    char path[MPRSRV_REC_ACCESS_PATH_SIZE];
    ASSERT_TRUE(mprsrv_MakeAviAccessPath("A:/MP_ROOT/999ANV01/MAH09999.MP4", path, sizeof path));
    EXPECT_STREQ("vx:/MP_ROOT/999ANV01/MAH09999.MP4", path);
    EXPECT_FALSE(mprsrv_MakeAviAccessPath("A:/MP_ROOT/999ANV01/MAH09999.MP4", path, 33));
    EXPECT_FALSE(mprsrv_MakeAviAccessPath("MAH00001.MP4", path, sizeof path));
    EXPECT_FALSE(mprsrv_MakeAviAccessPath(nullptr, path, sizeof path));
}

}  // namespace
