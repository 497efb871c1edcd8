#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/sys/sys_error.h"
#include "app/sys/sys_hwdefs.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/tests/sys_task_fixture.h"
#include "platform/bkup/bkup.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace {

constexpr uint32_t kHeartbeatArea = 0x10700000;

std::vector<uint8_t> file_bytes(const std::string& product_path) {
    std::ifstream in(sys::host_path(product_path), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& product_path) { return std::filesystem::exists(sys::host_path(product_path)); }

struct LogRecord {
    uint32_t address;
    uint32_t size;
    std::vector<uint8_t> bytes;
};

std::vector<LogRecord> log_records(const std::vector<uint8_t>& file) {
    std::vector<LogRecord> out;
    size_t at = 0;
    while (at + 8 <= file.size()) {
        LogRecord r{};
        std::memcpy(&r.address, &file[at], 4);
        std::memcpy(&r.size, &file[at + 4], 4);
        at += 8;
        if (at + r.size > file.size()) break;
        r.bytes.assign(file.begin() + long(at), file.begin() + long(at + r.size));
        at += r.size;
        out.push_back(r);
    }
    return out;
}

// The companion processor's side: an area in RAM named by its two words.
void place_area(uint32_t addr_word, uint32_t address, uint32_t size, uint8_t fill) {
    hw::phys_wr32(addr_word, address);
    hw::phys_wr32(addr_word + 4, size);
    if (void* p = hw::ram_ptr(address, size)) std::memset(p, fill, size);
}

std::string captured() {
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

class ErrorLog : public ::testing::Test {
protected:
    void SetUp() override {
        systest::start_machine("errlog");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        sim::set_reset_hook([this](uint32_t) { resets_++; });
        sim::soft_int_listen([this](uint32_t v) {
            std::lock_guard<std::mutex> guard(mutex_);
            ints_.push_back(v);
        });
        place_area(SYS_ERR_HEARTBEAT_ADDR_WORD, kHeartbeatArea, 16, 0);
    }
    void configure(uint8_t flags, uint32_t limit, uint32_t arm) {
        ASSERT_EQ(Bkup_write(SYS_ERR_ITEM_FLAGS, flags), 0);
        ASSERT_EQ(Bkup_write(SYS_ERR_ITEM_HEARTBEAT_LIMIT, limit), 0);
        ASSERT_EQ(Bkup_write(SYS_ERR_ITEM_ARM_VALUE, arm), 0);
    }
    void start_task() {
        ASSERT_EQ(sys::thread_create(&task_, {}, [](void*) -> void* {
            tsk_sys_error();
            return nullptr;
        }, nullptr), 0);
    }
    uint32_t* heartbeat() { return static_cast<uint32_t*>(hw::ram_ptr(kHeartbeatArea + 4, 4)); }
    struct StallRun run_stalled(int64_t first_beat_ns);
    std::vector<uint32_t> ints() {
        std::lock_guard<std::mutex> guard(mutex_);
        return ints_;
    }

    sys::AttachThread attach_;
    sys::ThreadHandle task_ = nullptr;
    std::atomic<int> resets_{0};
    std::mutex mutex_;
    std::vector<uint32_t> ints_;
};

TEST_F(ErrorLog, DumpAllRewritesTheErrorLogInTableOrderSkippingAreasThatCannotBeMapped) {
    // An old log goes first.
    std::filesystem::create_directories(sys::host_path("/boot/dsc"));
    std::ofstream(sys::host_path("/boot/dsc/PIGALOG.BIN")) << "old";
    for (int i = 0; i < 15; ++i) {
        uint32_t address = 0x10600000 + uint32_t(i) * 0x2000 + uint32_t(i) * 3;  // not page-aligned
        place_area(sys_err_ErrLogTable[i].addr_word, address, 16 + uint32_t(i), uint8_t(i));
    }
    place_area(sys_err_ErrLogTable[4].addr_word, 0x00201000, 20, 0);  // not memory (past the flash window)
    place_area(sys_err_ErrLogTable[9].addr_word, 0x2FFFFF00, 0x1000, 0);      // runs past the RAM
    ::testing::internal::CaptureStdout();
    sys_err_DumpAllLogs();
    std::string out = captured();
    EXPECT_NE(out.find("failed to mmap for log PIGALOG.BIN, addr = 0x201000, size = 0x14, offset = 0x0\n"),
              std::string::npos);
    EXPECT_NE(out.find("failed to mmap for log PIGALOG.BIN, addr = 0x2FFFFF00, size = 0x1000, offset = 0xF00\n"),
              std::string::npos);
    EXPECT_NE(out.find("log path = /boot/dsc/PIGALOG.BIN\n"), std::string::npos);
    EXPECT_NE(out.find("token = boot\npath = /boot\ntoken = dsc\npath = /boot/dsc\n"), std::string::npos);

    auto records = log_records(file_bytes("/boot/dsc/PIGALOG.BIN"));
    ASSERT_EQ(records.size(), 13u);
    size_t r = 0;
    for (int i = 0; i < 15; ++i) {
        if (i == 4 || i == 9) continue;
        EXPECT_EQ(records[r].address, 0x10600000 + uint32_t(i) * 0x2000 + uint32_t(i) * 3) << i;
        EXPECT_EQ(records[r].size, 16u + uint32_t(i));
        EXPECT_EQ(records[r].bytes, std::vector<uint8_t>(16 + size_t(i), uint8_t(i)));
        r++;
    }
}

// The simulated machine's memory-map block names every area both tables read.
TEST_F(ErrorLog, OnTheSimulatedMachineEveryLogAreaIsDumped) {
    ::testing::internal::CaptureStdout();
    sys_err_DumpAllLogs();
    SYS_ERR_DumpCaLog();
    std::string out = captured();
    EXPECT_EQ(out.find("failed to mmap"), std::string::npos) << out;
    auto records = log_records(file_bytes("/boot/dsc/PIGALOG.BIN"));
    ASSERT_EQ(records.size(), 15u);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].address, hw::phys_rd32(sys_err_ErrLogTable[i].addr_word)) << i;
        EXPECT_GT(records[i].size, 0u) << i;
        EXPECT_EQ(records[i].size, hw::phys_rd32(sys_err_ErrLogTable[i].size_word)) << i;
    }
    auto capture = log_records(file_bytes("/boot/dsc/CALOG.BIN_0"));
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture[0].address, hw::phys_rd32(sys_err_CaLogTable[0].addr_word));
    EXPECT_GT(capture[0].size, 0u);
}

TEST_F(ErrorLog, TheCaptureLogRotatesOverThreeFiles) {
    struct Case {
        int current;  // byte in CACUR.BIN before, -1 none
        int written;  // index of the file written
    } cases[] = {{-1, 0}, {0, 1}, {1, 2}, {2, 0}, {200, 0}};
    uint8_t fill = 1;
    for (const Case& c : cases) {
        std::filesystem::remove_all(sys::host_path("/boot/dsc"));
        if (c.current >= 0) {
            std::filesystem::create_directories(sys::host_path("/boot/dsc"));
            std::ofstream(sys::host_path("/boot/dsc/CACUR.BIN"), std::ios::binary) << char(c.current);
        }
        place_area(0x100002C0, 0x10680000, 8, fill);
        ::testing::internal::CaptureStdout();
        SYS_ERR_DumpCaLog();
        captured();
        std::string name = "/boot/dsc/CALOG.BIN_" + std::to_string(c.written);
        auto records = log_records(file_bytes(name));
        ASSERT_EQ(records.size(), 1u) << name;  // deleted before it is written
        EXPECT_EQ(records[0].bytes, std::vector<uint8_t>(8, fill));
        EXPECT_EQ(file_bytes("/boot/dsc/CACUR.BIN"), std::vector<uint8_t>{uint8_t(c.written)});
        for (int other = 0; other < 3; ++other) {
            if (other != c.written) {
                EXPECT_FALSE(exists("/boot/dsc/CALOG.BIN_" + std::to_string(other)));
            }
        }
        fill++;
    }
}

TEST(ErrorLogCycle, OnlyPlausibleCyclesCountAsStalledTime) {
    struct Case {
        timespec t0, t1;
        double seconds;
    } cases[] = {
        {{10, 0}, {11, 500000000}, 1.5},
        {{10, 900000000}, {11, 100000000}, 0.2},
        {{10, 0}, {265, 0}, 255.0},
        {{10, 0}, {266, 0}, 0.0},  // across a suspend
        {{11, 0}, {10, 0}, 0.0},   // backwards
    };
    for (const Case& c : cases) EXPECT_NEAR(sys_err_CycleSeconds(c.t0, c.t1), c.seconds, 1e-9);
}

TEST_F(ErrorLog, WithoutSupervisionTheTaskOnlySleeps) {
    configure(0, 5, 1);
    start_task();
    systest::settle(200 * sys::kNsPerSec);
    EXPECT_EQ(systest::count_marks("tsk_sys_error"), 1u);
    EXPECT_EQ(sim::serr_arm_count(), 0u);
    sim::serr_raise(SYS_ERR_CODE_FATAL);
    systest::settle(100 * sys::kNsPerSec);
    EXPECT_EQ(sim::serr_pending(), 1u);
    EXPECT_FALSE(exists("/boot/dsc/PIGALOG.BIN"));
}

TEST_F(ErrorLog, ErrorCodesFromTheDevice) {
    configure(SYS_ERR_FLAG_SUPERVISE | SYS_ERR_FLAG_RESET, 0, 0x55);
    ::testing::internal::CaptureStdout();
    start_task();
    systest::settle(3 * sys::kNsPerSec);
    EXPECT_GE(sim::serr_arm_count(), 3u);  // about once a second
    EXPECT_EQ(sim::serr_armed_value(), 0x55u);

    sim::serr_raise(SYS_ERR_CODE_SOFTINT);
    systest::settle(2 * sys::kNsPerSec);
    EXPECT_EQ(ints(), std::vector<uint32_t>{SYS_SOFTINT_SERR_42});
    sim::serr_raise(SYS_ERR_CODE_HOST_WDT);
    sim::serr_raise(7);  // no meaning of its own, no heartbeat supervision
    systest::settle(2 * sys::kNsPerSec);
    EXPECT_EQ(resets_.load(), 0);
    EXPECT_EQ(sim::serr_pending(), 0u);

    sim::serr_raise(SYS_ERR_CODE_FATAL);
    ASSERT_EQ(sys::thread_join(task_), 0);  // a fatal error ends the task
    std::string out = captured();
    EXPECT_NE(out.find("system error detected 42\n"), std::string::npos);
    EXPECT_NE(out.find("system error detected 165\nHOST WDT\n"), std::string::npos);
    EXPECT_NE(out.find("system error detected 7\n"), std::string::npos);
    EXPECT_NE(out.find("system error detected 243\n"), std::string::npos);
    EXPECT_NE(out.find("reset!!\n"), std::string::npos);
    EXPECT_EQ(resets_.load(), 1);
    EXPECT_TRUE(exists("/boot/dsc/PIGALOG.BIN"));
    auto records = systest::event_records(SYS_ERR_BLOG_ID);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].code, SYS_ERR_BLOG_COMPANION);
    EXPECT_EQ(records[1].code, SYS_ERR_BLOG_FATAL);
}

// Supervision with a limit of 5 s while the companion moves its counter four times, every
// 4 s from `first_beat_ns`, then stops; runs the task to its end. The machine time the
// task ran and what it printed.
struct StallRun {
    int64_t took;
    std::string out;
};

StallRun ErrorLog::run_stalled(int64_t first_beat_ns) {
    configure(SYS_ERR_FLAG_SUPERVISE, 5, 0);
    // This thread holds the clock until it waits for the task: otherwise the companion's
    // first sleep could let the clock run on before the task has started, and the beats
    // would fall elsewhere in the task's cycles.
    sys::AttachThread attach;
    struct Beats {
        uint32_t* counter;
        int64_t first_ns;
    };
    static Beats beats;
    beats = Beats{heartbeat(), first_beat_ns};
    sys::ThreadHandle companion = nullptr;
    EXPECT_EQ(sys::thread_create(&companion, {}, [](void* arg) -> void* {
        auto* b = static_cast<Beats*>(arg);
        sys::sleep_ns(b->first_ns);
        for (int i = 0; i < 4; ++i) {
            std::atomic_ref<uint32_t>(*b->counter).fetch_add(1);
            if (i < 3) sys::sleep_ns(4 * sys::kNsPerSec);
        }
        return nullptr;
    }, &beats), 0);
    int64_t start = sys::monotonic_ns();
    ::testing::internal::CaptureStdout();
    start_task();
    EXPECT_EQ(sys::thread_join(task_), 0);
    StallRun r{sys::monotonic_ns() - start, captured()};
    sys::thread_join(companion);
    return r;
}

TEST_F(ErrorLog, AHeartbeatThatStandsStillPastTheLimitIsFatal) {
    // Beats at 4.5, 8.5, 12.5 and 16.5 s: in the middle of the task's one-second cycles,
    // never at the instant one ends, so which of the two runs first at a cycle's end
    // cannot change what the task sees.
    StallRun r = run_stalled(4 * sys::kNsPerSec + sys::kNsPerSec / 2);
    // The cycle 16-17 s sees the last beat; the stall then grows by one second a cycle and
    // passes 5 s with the cycle that ends at 23 s.
    EXPECT_EQ(r.took, 23 * sys::kNsPerSec);
    EXPECT_NE(r.out.find("Detected AVCon WDT\n"), std::string::npos);
    EXPECT_NE(r.out.find("v_wdt_counter = 5."), std::string::npos);
    EXPECT_EQ(r.out.find("reset!!"), std::string::npos);
    EXPECT_EQ(resets_.load(), 0);
    auto records = systest::event_records(SYS_ERR_BLOG_ID);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].code, SYS_ERR_BLOG_COMPANION);
}

// Beats that land exactly where a cycle ends: whichever of the companion and the task
// runs first there, each beat is seen, by this cycle or by the next.
TEST_F(ErrorLog, ABeatAtTheEndOfACycleIsNotLost) {
    StallRun r = run_stalled(4 * sys::kNsPerSec);
    // The last beat at 16 s is seen by the cycle that ends at 16 s or at 17 s.
    EXPECT_GE(r.took, 22 * sys::kNsPerSec);
    EXPECT_LE(r.took, 23 * sys::kNsPerSec);
}

TEST_F(ErrorLog, TheTaskEndsWhenItsDeviceOrHeartbeatAreaIsMissing) {
    configure(SYS_ERR_FLAG_SUPERVISE, 0, 0);
    hw::phys_wr32(SYS_ERR_HEARTBEAT_SIZE_WORD, 4);  // too small to hold the counter
    start_task();
    ASSERT_EQ(sys::thread_join(task_), 0);
    EXPECT_EQ(sim::serr_arm_count(), 0u);

    posix::unregister_node("/dev/serr");
    ::testing::internal::CaptureStdout();
    start_task();
    ASSERT_EQ(sys::thread_join(task_), 0);
    EXPECT_EQ(captured(), "/dev/serr open failed");
}

}  // namespace
