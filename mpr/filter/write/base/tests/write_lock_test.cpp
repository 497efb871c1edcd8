// The exclusive write lock between movie writing and file operations on one medium, and the
// drive monitor's counts: both as the movie writer family uses them.
#include <gtest/gtest.h>

#include <atomic>

#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/dfs/tests/dfs_fixture.h"

namespace {

dfs_If* fake_client(uintptr_t n) { return reinterpret_cast<dfs_If*>(n * 64); }

struct Waiter {
    dfs_If* client;
    UInt32 kind;
    std::atomic<bool> done{false};
    static void* Body(void* self) {
        Waiter* w = static_cast<Waiter*>(self);
        FsExclusive::WriteLock(w->client, w->kind);
        w->done = true;
        return nullptr;
    }
};

// A machine with its card and file system running, as the lock's users have it.
class WriteLockOrder : public dfstest::CardTest {
protected:
    void SetUp() override { StartCard("movw-fsexclusive", 32, 64); }
};

}  // namespace

// The next machine's media core starts the table afresh: a client the machine before left
// registered, holding the movie bit, is gone and holds nobody up.
TEST_F(WriteLockOrder, TheNextStartFindsNoClientOfTheMachineBefore) {
    dfs_If* left = fake_client(3);
    ASSERT_EQ(FsExclusive::SetDfsInstance(left), 0u);
    ASSERT_EQ(FsExclusive::WriteLock(left, FsExclusive::WRITE_MOVIE), 0u);
    StartCard("movw-fsexclusive-next", 32, 64);
    ASSERT_EQ(FsExclusive::GetStatus(left), 0u) << "its movie bit would hold every file operation up";
    EXPECT_EQ(FsExclusive::WriteLock(left, FsExclusive::WRITE_FILE), 0xC7000001u) << "no table before a registration";
    ASSERT_EQ(FsExclusive::SetDfsInstance(left), 0u) << "registered afresh";
    EXPECT_EQ(FsExclusive::WriteLock(left, FsExclusive::WRITE_FILE), 0u) << "no movie bit left to wait for";
    EXPECT_EQ(FsExclusive::WriteUnLock(left, FsExclusive::WRITE_FILE), 0u);
    EXPECT_EQ(FsExclusive::ClearDfsInstance(left), 0u);
}

TEST_F(WriteLockOrder, FileOperationsAndMovieWritingWaitForEachOther) {
    dfs_If* a = fake_client(1);
    dfs_If* b = fake_client(2);
    EXPECT_EQ(FsExclusive::WriteLock(a, FsExclusive::WRITE_FILE), 0xC7000001u) << "before any registration";
    ASSERT_EQ(FsExclusive::SetDfsInstance(a), 0u);
    EXPECT_EQ(FsExclusive::SetDfsInstance(a), 0xC7000002u);
    ASSERT_EQ(FsExclusive::SetDfsInstance(b), 0u);
    EXPECT_EQ(FsExclusive::WriteLock(a, 3), 0xC7000002u);
    EXPECT_EQ(FsExclusive::WriteLock(fake_client(9), FsExclusive::WRITE_MOVIE), 0xC7000002u);

    // A file operation waits while a movie unit is written, on the same medium only.
    ASSERT_EQ(FsExclusive::WriteLock(a, FsExclusive::WRITE_MOVIE), 0u);
    EXPECT_EQ(FsExclusive::WriteLock(b, FsExclusive::WRITE_FILE), 0u) << "another medium never waits";
    Waiter file{a, FsExclusive::WRITE_FILE};
    sys::ThreadHandle t1 = nullptr;
    ASSERT_EQ(sys::thread_create(&t1, sys::ThreadAttr{}, &Waiter::Body, &file), 0);
    MprUtil_SleepMs(100);
    EXPECT_FALSE(file.done);
    // Buffer-over never waits, and keeps the file operation waiting after the movie bit.
    EXPECT_EQ(FsExclusive::WriteLock(a, FsExclusive::BUFF_OVER), 0u);
    EXPECT_EQ(FsExclusive::WriteUnLock(a, FsExclusive::WRITE_MOVIE), 0u);
    MprUtil_SleepMs(100);
    EXPECT_FALSE(file.done);
    EXPECT_EQ(FsExclusive::WriteUnLock(a, FsExclusive::BUFF_OVER), 0u);
    sys::thread_join(t1);
    EXPECT_TRUE(file.done);
    EXPECT_EQ(FsExclusive::GetStatus(a), UInt32{FsExclusive::WRITE_FILE});

    // Movie writing waits while the file operation runs.
    Waiter movie{a, FsExclusive::WRITE_MOVIE};
    sys::ThreadHandle t2 = nullptr;
    ASSERT_EQ(sys::thread_create(&t2, sys::ThreadAttr{}, &Waiter::Body, &movie), 0);
    MprUtil_SleepMs(100);
    EXPECT_FALSE(movie.done);
    EXPECT_EQ(FsExclusive::WriteUnLock(a, FsExclusive::WRITE_FILE), 0u);
    sys::thread_join(t2);
    EXPECT_TRUE(movie.done);
    EXPECT_EQ(FsExclusive::WriteUnLock(a, FsExclusive::WRITE_MOVIE), 0u);
    EXPECT_EQ(FsExclusive::ClearDfsInstance(fake_client(9)), 0xC7000001u);
    EXPECT_EQ(FsExclusive::ClearDfsInstance(a), 0u);
    EXPECT_EQ(FsExclusive::WriteUnLock(b, FsExclusive::WRITE_FILE), 0u) << "other clients still work";
    EXPECT_EQ(FsExclusive::WriteLock(b, FsExclusive::FLUSH_IFO), 0u);
    EXPECT_EQ(FsExclusive::GetStatus(b), UInt32{FsExclusive::FLUSH_IFO});
    EXPECT_EQ(FsExclusive::WriteUnLock(b, FsExclusive::FLUSH_IFO), 0u);
    EXPECT_EQ(FsExclusive::ClearDfsInstance(b), 0u);
}

TEST(DriveMonitorCounts, StartsAndStopsBalanceAndRefuseOutOfSequence) {
    DriveMonitor monitor;
    EXPECT_EQ(monitor.StopAccess(), 0xD000002u);
    EXPECT_EQ(monitor.StopMovieRec(), 0xD000002u);
    EXPECT_EQ(monitor.StartAccess(), 0u);
    EXPECT_EQ(monitor.StartMovieRec(), 0u);
    EXPECT_EQ(monitor.GetAccessCount(), 1u);
    monitor.ScriptFailure(DriveMonitor::OP_START_ACCESS, 0x12345, 1);
    EXPECT_EQ(monitor.StartAccess(), 0x12345u);
    EXPECT_EQ(monitor.GetAccessCount(), 1u) << "a failed start changes no count";
    EXPECT_EQ(monitor.StopAccess(), 0u);
    EXPECT_EQ(monitor.StopMovieRec(), 0u);
}
