// The exclusive write lock: file operations counted, the refused values, and "FSEXC DISP"
// on the media core's console.
#include <gtest/gtest.h>

#include <atomic>

#include "mpr/dfs/fs_exclusive.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/tests/console_fixture.h"

namespace dfs_fsexc_test {

// Distinct non-null addresses that stand for clients with no object behind them, so they may only
// be compared or printed. Client 1 is 0x40 and client 2 is 0x80, the values the status display
// shows below.
dfs_If* fake_client(uintptr_t n) { return reinterpret_cast<dfs_If*>(n * 64); }

// Takes the lock on a second thread. done turns true only after WriteLock has returned, so while
// it is false the lock has not been granted; it is atomic because the test thread reads it
// meanwhile.
struct Waiter {
    dfs_If* client;
    UInt32 kind;
    std::atomic<bool> done{false};
    static void* Body(void* self) {
        auto* w = static_cast<Waiter*>(self);
        FsExclusive::WriteLock(w->client, w->kind);
        w->done = true;
        return nullptr;
    }
};

class FsExclusiveConsole : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "dfs-fsexc"; }
    // The instance table outlives a test and has four places, so a client left in it would take
    // one from the next test.
    void TearDown() override {
        for (uintptr_t n = 1; n <= 4; ++n) FsExclusive::ClearDfsInstance(fake_client(n));
        ConsoleTest::TearDown();
    }
};

TEST_F(FsExclusiveConsole, AMovieWriterWaitsForEveryFileOperation) {
    dfs_If* a = fake_client(1);
    ASSERT_EQ(FsExclusive::SetDfsInstance(a), 0u);
    ASSERT_EQ(FsExclusive::WriteLock(a, FsExclusive::WRITE_FILE), 0u);
    ASSERT_EQ(FsExclusive::WriteLock(a, FsExclusive::WRITE_FILE), 0u) << "two file operations never wait";
    Waiter movie{a, FsExclusive::WRITE_MOVIE};
    sys::ThreadHandle t = nullptr;
    ASSERT_EQ(sys::thread_create(&t, sys::ThreadAttr{}, &Waiter::Body, &movie), 0);
    // Two file operations are held; this releases one and leaves one.
    EXPECT_EQ(FsExclusive::WriteUnLock(a, FsExclusive::WRITE_FILE), 0u);
    // Time for the waiter to get through, had the first unlock wrongly let it.
    MprUtil_SleepMs(100);
    EXPECT_FALSE(movie.done) << "the second file operation still runs";
    // A waiting movie writer does not show in the status before it is granted.
    EXPECT_EQ(FsExclusive::GetStatus(a), UInt32{FsExclusive::WRITE_FILE});
    EXPECT_EQ(FsExclusive::WriteUnLock(a, FsExclusive::WRITE_FILE), 0u);
    // Returns only once the waiter has its lock, so a last unlock that failed to wake it would
    // hang the test here.
    sys::thread_join(t);
    EXPECT_TRUE(movie.done);
    EXPECT_EQ(FsExclusive::GetStatus(a), UInt32{FsExclusive::WRITE_MOVIE});
    // Buffer-over never waits, also during a movie write.
    EXPECT_EQ(FsExclusive::WriteLock(a, FsExclusive::BUFF_OVER), 0u);
    // The movie lock is still held at this point, so a status of 0 afterwards means the refused
    // call released it all the same.
    EXPECT_EQ(FsExclusive::WriteUnLock(a, 5), 0xC7000002u) << "an invalid value still clears its bits";
    EXPECT_EQ(FsExclusive::GetStatus(a), 0u);
}

TEST_F(FsExclusiveConsole, RefusalsTracesAndTheStatusDisplay) {
    dfs_If* a = fake_client(1);
    dfs_If* b = fake_client(2);
    ASSERT_EQ(FsExclusive::SetDfsInstance(a), 0u);
    ASSERT_EQ(FsExclusive::SetDfsInstance(b), 0u);
    // The client is registered, so it is the value 3 that is refused. A full table has its own
    // code, 0xC7000001, as the fifth client shows.
    EXPECT_EQ(FsExclusive::WriteLock(a, 3), 0xC7000002u);
    EXPECT_NE(m_link.read_until("Invalid Arg(stat)", kTimeout).find("[FSEXC][ERR]WriteLock : Invalid Arg(stat)"),
              std::string::npos);
    ASSERT_EQ(FsExclusive::SetDfsInstance(fake_client(3)), 0u);
    ASSERT_EQ(FsExclusive::SetDfsInstance(fake_client(4)), 0u);
    EXPECT_EQ(FsExclusive::SetDfsInstance(fake_client(5)), 0xC7000001u) << "a fifth";
    // Frees places 2 and 3 again, so that the display below also has an empty entry to show, with
    // address 0 and UnKnown.
    FsExclusive::ClearDfsInstance(fake_client(3));
    FsExclusive::ClearDfsInstance(fake_client(4));

    // One client may hold an IFO flush and a movie write together. Both are taken on this thread,
    // so a wait here would never end.
    ASSERT_EQ(FsExclusive::WriteLock(b, FsExclusive::FLUSH_IFO), 0u);
    ASSERT_EQ(FsExclusive::WriteLock(b, FsExclusive::WRITE_MOVIE), 0u);
    std::string shown = Run("FSEXC DISP");
    EXPECT_NE(shown.find("======== FsExclusive Status Information ========\r\n -- Info[0] ---------------------\r\n"
                         "  DFS Instance : [0x00000040]\r\n  Write Status : MovieFile    [0]\r\n"
                         "               : IFO Flush    [0]\r\n               : BufferOver   [0]\r\n"
                         "               : Still or AVI [0]\r\n -- Info[1] ---------------------\r\n"
                         "  DFS Instance : [0x00000080]\r\n  Write Status : MovieFile    [1]\r\n"
                         "               : IFO Flush    [1]\r\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find(" -- Info[3] ---------------------\r\n  DFS Instance : [0x00000000]\r\n  Write Status : UnKnown\r\n"),
              std::string::npos)
        << shown;
    Run("FLT FSEXC DBG ON");
    EXPECT_EQ(FsExclusive::WriteUnLock(b, FsExclusive::WRITE_MOVIE), 0u);
    std::string traced = m_link.read_until("\r\n", kTimeout);
    // The first bracket is the client's place in the table, and the four counts follow the
    // display's order: movie, IFO flush, buffer-over, still or AVI. Here the movie count is back
    // to 0 and the flush is still held, so no Signal appears; it comes with the next unlock, which
    // leaves 0:0:0:0.
    EXPECT_NE(traced.find("[FSEXC][DBG]WriteUnLock :       [1][WRITE_MOVIE][0:1:0:0]["), std::string::npos) << traced;
    EXPECT_EQ(FsExclusive::WriteUnLock(b, FsExclusive::FLUSH_IFO), 0u);
    traced = m_link.read_until("\r\n", kTimeout);
    EXPECT_NE(traced.find("[FSEXC][DBG]WriteUnLock : Signal[1][FLUSH_IFO  ][0:0:0:0]["), std::string::npos) << traced;
    Run("FLT FSEXC DBG OFF");
}

}  // namespace dfs_fsexc_test
