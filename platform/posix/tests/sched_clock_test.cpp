/*
 * Checks that a write to /proc/sched_clock becomes a line of its own, stamped with the virtual
 * clock's microseconds, and that a wait finds text already written or gives up at its deadline.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/posix.h"
#include "platform/posix/sched_clock.h"
#include "platform/sys/sys.h"

TEST(SchedClock, EachWriteIsOneLineWithItsMicroseconds) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    auto root = std::filesystem::temp_directory_path() / ("sched-test-" + std::to_string(::getpid()));
    sys::set_root(root.string());
    posix::sched_clock_install();
    int fd = posix::open("/proc/sched_clock", O_WRONLY);
    ASSERT_GE(fd, 0);
    sys::sleep_ns(1500000);
    int64_t us = sys::sched_clock_us();
    ASSERT_EQ(posix::write(fd, "-> App Start.", 13), 13);
    ASSERT_EQ(posix::write(fd, "tsk_sys_initial", 15), 15);
    posix::close(fd);
    std::ifstream in(root / "proc/sched_clock");
    std::string line1, line2;
    std::getline(in, line1);
    std::getline(in, line2);
    EXPECT_EQ(line1, std::to_string(us) + " -> App Start.");
    // The second line is compared from its first space on, so its stamp is left open.
    EXPECT_EQ(line2.substr(line2.find(' ')), " tsk_sys_initial");
    // Part of a line is enough: "initial" matches "tsk_sys_initial".
    EXPECT_EQ(posix::sched_clock_wait("initial", 0, -1), 1);
    EXPECT_EQ(posix::sched_clock_wait("absent", 0, sys::monotonic_ns() + 1000), -1);
    std::filesystem::remove_all(root);
}
