#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"

namespace {

class Backup : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        root = std::filesystem::temp_directory_path() / ("bkup-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        sys::set_root(root.string());
        bkup_host_reload();
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

TEST_F(Backup, NotUsableBeforeStartThenSeeded) {
    EXPECT_LT(Bkup_read(0x1100000), 0);
    EXPECT_LT(Bkup_start(), 0);  // start needs init first
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(Bkup_read(0x1100000), 0);
    EXPECT_EQ(Bkup_read(0x1108A00), 10);
    // Wider seeds read back least significant byte first: still play's picture limits.
    EXPECT_EQ(Bkup_read(0x110f000), 8192);
    EXPECT_EQ(Bkup_read(0x110d200), 2848);
}

// The body's key-bit layout has one default, the same before the store runs (what the
// simulated companion scans with at boot) and after (what the application decodes).
TEST_F(Backup, TheKeyLayoutHasOneDefaultBeforeAndAfterStart) {
    EXPECT_EQ(Bkup_default(0x1120400), 1);
    EXPECT_LT(Bkup_read(0x1120400), 0);
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(Bkup_read(0x1120400), Bkup_default(0x1120400));
    EXPECT_EQ(Bkup_default(0x7777700), 0);
}

TEST_F(Backup, ItemsSurviveARestartInTheirWidth) {
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(Bkup_write(0x2130200, 0x04), 0);
    EXPECT_EQ(Bkup_write(0x0212E000, 0xFFFF), 0);
    const uint8_t block[3] = {1, 2, 3};
    EXPECT_EQ(Bkup_pwrite(0x0300000, block, 3), 3);
    bkup_host_reload();
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(Bkup_read(0x2130200), 4);
    EXPECT_EQ(Bkup_read(0x0212E000), 0xFFFF);
    uint8_t out[8] = {};
    EXPECT_EQ(Bkup_pread(0x0300000, out, sizeof out), 3);
    EXPECT_EQ(out[2], 3);
    uint8_t bytes[2] = {};
    EXPECT_EQ(Bkup_mread(0x1108A00, bytes, 2), 2);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 1);
}

TEST_F(Backup, ForcedReadsRunOutThenTheItemShows) {
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    bkup_host_force_read(0x1100000, 1, 3);
    EXPECT_EQ(Bkup_read(0x1100000), 1);
    EXPECT_EQ(Bkup_read(0x1100000), 1);
    EXPECT_EQ(Bkup_read(0x1100000), 1);
    EXPECT_EQ(Bkup_read(0x1100000), 0);
}

std::atomic<int> g_flush_calls{0};
std::atomic<uint32_t> g_flush_id{0};

TEST_F(Backup, FlushCompletesOnTheWorker) {
    ASSERT_EQ(Bkup_init(), 0);
    int32_t id = Bkup_flush(1, [](int32_t error, uint32_t unique) -> int32_t {
        if (error == 0) g_flush_calls++;
        g_flush_id = unique;
        return 0;
    });
    ASSERT_GT(id, 0);
    for (int i = 0; i < 100 && g_flush_calls == 0; ++i) sys::sleep_ns(1000000);
    EXPECT_EQ(g_flush_calls.load(), 1);
    EXPECT_EQ(g_flush_id.load(), static_cast<uint32_t>(id));
}

}  // namespace
