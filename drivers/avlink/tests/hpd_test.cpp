// The hot-plug watch through /dev/hpd with avlink_drv loaded: start records, the settled
// level after the debounce count, reads, poll, suspend and resume, and the module's load.
#include <fcntl.h>
#include <poll.h>

#include "drivers/avlink/avlink.h"
#include "drivers/avlink/hpd.h"
#include "drivers/avlink/tests/avlink_fixture.h"
#include "platform/posix/posix.h"
#include "sim/hdmi/edid_gen.h"

namespace avlink_test {
namespace {

class HotPlug : public Bus {
protected:
    void start_avlink() override {
        ASSERT_EQ(klib::insmod(KLIB_MODULE(avlink_drv)), 0);
        fd_ = posix::open("/dev/hpd", O_RDWR);
        ASSERT_GE(fd_, 0);
    }
    void stop_avlink() override {
        if (fd_ >= 0) posix::close(fd_);
        EXPECT_EQ(klib::rmmod("avlink_drv"), 0);
    }
    int start(uint32_t cycle, uint32_t count) {
        hpd_start_record r{cycle, count};
        return posix::ioctl(fd_, HPD_IOC_START, &r) < 0 ? -errno : 0;
    }
    hpd_read_record read_record() {
        hpd_read_record r{99, 99};
        EXPECT_EQ(posix::read(fd_, &r, sizeof r), 8);
        return r;
    }
    short poll_now() {
        pollfd p{fd_, POLLIN, 0};
        EXPECT_GE(posix::poll(&p, 1, 0), 0);
        return p.revents;
    }

    int fd_ = -1;
};

TEST_F(HotPlug, StartRecordsAreCheckedAndAReadNeedsEightBytes) {
    EXPECT_EQ(start(0, 3), -EINVAL);
    EXPECT_EQ(start(100, 3), 0);
    EXPECT_EQ(start(100, 3), -EBUSY);
    char small[4];
    EXPECT_EQ(posix::read(fd_, small, sizeof small), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    EXPECT_EQ(posix::ioctl(fd_, 0xC0044803u, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(posix::ioctl(fd_, HPD_IOC_STOP, nullptr), 0);
    EXPECT_EQ(start(100, 3), 0);  // stopped: it may start again
}

TEST_F(HotPlug, ALevelIsReportedAfterTheCountOfEqualReadingsAndAGlitchIsNot) {
    // Right after open nothing has been read: readable, level 0, no report.
    EXPECT_EQ(poll_now() & POLLIN, POLLIN);
    hpd_read_record first = read_record();
    EXPECT_EQ(first.level, 0u);
    EXPECT_EQ(first.reports, 0u);
    EXPECT_EQ(poll_now(), 0);

    ASSERT_EQ(start(100, 3), 0);
    sys::sleep_ns(50 * kMs);
    // A glitch: high for one reading only.
    sim::hdmi::sink_plug(sim::hdmi::make_edid(sim::hdmi::EdidLayout{}));
    sys::sleep_ns(100 * kMs);
    sim::hdmi::sink_unplug();
    sys::sleep_ns(500 * kMs);
    EXPECT_EQ(poll_now(), 0);

    sim::hdmi::sink_plug(sim::hdmi::make_edid(sim::hdmi::EdidLayout{}));
    int64_t plugged = sys::monotonic_ns();
    pollfd p{fd_, POLLIN, 0};
    ASSERT_EQ(posix::poll(&p, 1, 2000), 1);
    int64_t took = sys::monotonic_ns() - plugged;
    EXPECT_GE(took, 200 * kMs);  // three readings 100 ms apart, the first at most a cycle away
    EXPECT_LE(took, 400 * kMs);
    hpd_read_record r = read_record();
    EXPECT_EQ(r.level, 1u);
    EXPECT_EQ(r.reports, 1u);
    EXPECT_EQ(poll_now(), 0);
}

// The watch's executor waits for its timer between readings: on virtual time the worker that
// waits runs the timer's tick itself, so an idle line's readings hand the turn to no other
// thread (the interrupt thread woke at each timer armed and at each tick, and woke the worker).
TEST_F(HotPlug, AnIdleLinesReadingsHandTheTurnToNoOtherThread) {
    EXPECT_EQ(read_record().level, 0u);  // what open leaves readable
    ASSERT_EQ(start(100, 3), 0);
    sys::sleep_ns(50 * kMs);
    const uint64_t before = sys::turn_switches();
    sys::sleep_ns(2000 * kMs);  // twenty readings
    EXPECT_LT(sys::turn_switches() - before, 10u);

    // And the watch reads on: a sink plugged is reported after its three readings.
    sim::hdmi::sink_plug(sim::hdmi::make_edid(sim::hdmi::EdidLayout{}));
    const int64_t plugged = sys::monotonic_ns();
    pollfd p{fd_, POLLIN, 0};
    ASSERT_EQ(posix::poll(&p, 1, 2000), 1);
    const int64_t took = sys::monotonic_ns() - plugged;
    EXPECT_GE(took, 200 * kMs);
    EXPECT_LE(took, 300 * kMs);
    EXPECT_EQ(read_record().level, 1u);
}

TEST_F(HotPlug, AfterSuspendAndResumeAStartedClientReportsTheHighLevelAnew) {
    sim::hdmi::sink_plug(sim::hdmi::make_edid(sim::hdmi::EdidLayout{}));
    ASSERT_EQ(start(20, 2), 0);
    sys::sleep_ns(200 * kMs);
    EXPECT_EQ(read_record().level, 1u);
    int proc = posix::open("/proc/driver/hpd", O_RDWR);
    ASSERT_GE(proc, 0);
    char text[256] = {};
    ASSERT_GT(posix::read(proc, text, sizeof text - 1), 0);
    EXPECT_STREQ(text, "hpd driver client : [00] is_start [1] cycle [20] count [2]\n");
    posix::close(proc);

    ASSERT_EQ(klib::suspend_devices(), 0);
    sys::sleep_ns(200 * kMs);
    EXPECT_EQ(poll_now(), 0);
    ASSERT_EQ(klib::resume_devices(), 0);
    sys::sleep_ns(200 * kMs);
    hpd_read_record r = read_record();
    EXPECT_EQ(r.level, 1u);
    EXPECT_EQ(r.reports, 1u);  // the restarted watch's report of the high level

    // The same through /proc: "suspend" stops the watch, "resume" starts it again.
    proc = posix::open("/proc/driver/hpd", O_RDWR);
    ASSERT_GE(proc, 0);
    EXPECT_EQ(posix::write(proc, "suspend\n", 8), 8);
    EXPECT_EQ(posix::write(proc, "", 0), 0);
    std::memset(text, 0, sizeof text);
    ASSERT_GT(posix::read(proc, text, sizeof text - 1), 0);
    EXPECT_STREQ(text, "hpd driver client : [00] is_start [0] cycle [20] count [2]\n");
    EXPECT_EQ(posix::write(proc, "resume", 6), 6);
    posix::close(proc);
    sys::sleep_ns(200 * kMs);
    EXPECT_EQ(read_record().reports, 1u);
}

TEST_F(HotPlug, TheModuleUnloadsItsNodesAndEntries) {
    posix::close(fd_);
    fd_ = -1;
    EXPECT_EQ(klib::rmmod("avlink_drv"), 0);
    EXPECT_FALSE(posix::has_node("/dev/hpd"));
    EXPECT_LT(posix::open("/proc/driver/hpd", O_RDONLY), 0);
    EXPECT_EQ(klib::insmod(KLIB_MODULE(avlink_drv)), 0);
    EXPECT_TRUE(posix::has_node("/dev/hpd"));

    // A step that fails unwinds the steps before it: the module can be loaded again.
    EXPECT_EQ(klib::rmmod("avlink_drv"), 0);
    klib::fail_proc_creation("driver/hpd");
    EXPECT_EQ(klib::insmod(KLIB_MODULE(avlink_drv)), -EACCES);
    klib::fail_proc_creation("");
    EXPECT_FALSE(klib::module_loaded("avlink_drv"));
    EXPECT_FALSE(posix::has_node("/dev/hpd"));
    EXPECT_EQ(klib::insmod(KLIB_MODULE(avlink_drv)), 0);
    EXPECT_TRUE(posix::has_node("/dev/hpd"));
}

}  // namespace
}  // namespace avlink_test
