// Terminals: a tty node on the ordinary discipline, a registered discipline taking the tty
// over (and its termios ioctls left to the tty layer), and consoles fed by printk.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/klib/host.h"
#include "platform/klib/tty.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

// A discipline that records what reaches it.
struct Seen {
    int opens = 0, closes = 0, fail_open = 0;
    std::string written, received;
    size_t largest_write = 0;
    unsigned int last_ioctl = 0;
};
Seen g_seen;

int d_open(tty_struct* tty) {
    if (g_seen.fail_open != 0) return -ENOMEM;
    ++g_seen.opens;
    tty->disc_data = &g_seen;
    return 0;
}
void d_close(tty_struct* tty) {
    EXPECT_EQ(tty->disc_data, &g_seen);
    ++g_seen.closes;
}
ssize_t d_read(tty_struct*, file*, unsigned char __user* buffer, size_t length) {
    const char kText[] = "from the line";
    size_t n = length < sizeof kText - 1 ? length : sizeof kText - 1;
    return copy_to_user(buffer, kText, n) != 0 ? -EFAULT : static_cast<ssize_t>(n);
}
ssize_t d_write(tty_struct*, file*, const unsigned char* buffer, size_t length) {
    g_seen.largest_write = length > g_seen.largest_write ? length : g_seen.largest_write;
    g_seen.written.append(reinterpret_cast<const char*>(buffer), length);
    return static_cast<ssize_t>(length);
}
int d_ioctl(tty_struct*, file*, unsigned int cmd, unsigned long) {
    g_seen.last_ioctl = cmd;
    return cmd == 0x7401 ? 7 : -ENOIOCTLCMD;
}
void d_receive(tty_struct*, const unsigned char* bytes, char*, int count) {
    g_seen.received.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
}
tty_ldisc_ops g_disc = {TTY_LDISC_MAGIC, "testdisc", 0, 0, d_open, d_close, d_read, d_write, d_ioctl, nullptr,
                        d_receive, nullptr};

class Terminals : public ::testing::Test {
protected:
    // The node is made once a process (there is no removing it): a second start of the suite
    // in the same process, as a repeated run gives, finds it there.
    static void SetUpTestSuite() {
        sys::set_time_mode(sys::TimeMode::Virtual);
        static const int made = klib::tty_create("/dev/ttytest0", 40);
        ASSERT_EQ(made, 0);
    }
    void SetUp() override { g_seen = Seen{}; }
    sys::AttachThread attach;
};

TEST_F(Terminals, TheOrdinaryDisciplineSendsWritesToTheLineAndReadsWhatItReceived) {
    int fd = posix::open("/dev/ttytest0", O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::write(fd, "hello\n", 6), 6);
    EXPECT_EQ(klib::tty_output(40), "hello\n");
    EXPECT_EQ(klib::tty_output(40), "");
    char buffer[16] = {};
    EXPECT_EQ(posix::read(fd, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EAGAIN);
    klib::tty_input(40, "typed");
    EXPECT_EQ(posix::read(fd, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "typ");
    EXPECT_EQ(posix::read(fd, buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "ed");
    int disc = -1;
    EXPECT_EQ(posix::ioctl(fd, TIOCGETD, &disc), 0);
    EXPECT_EQ(disc, N_TTY);
    EXPECT_EQ(posix::close(fd), 0);
}

TEST_F(Terminals, ADisciplineTakesTheTtyOverAndLeavesTheTermiosIoctlsToIt) {
    EXPECT_EQ(tty_register_ldisc(0, &g_disc), -EINVAL);
    EXPECT_EQ(tty_register_ldisc(NR_LDISCS, &g_disc), -EINVAL);
    ASSERT_EQ(tty_register_ldisc(17, &g_disc), 0);
    EXPECT_EQ(tty_register_ldisc(17, &g_disc), -EBUSY);
    int fd = posix::open("/dev/ttytest0", O_RDWR);
    ASSERT_GE(fd, 0);
    int disc = 18;
    EXPECT_EQ(posix::ioctl(fd, TIOCSETD, &disc), -1);  // not registered
    EXPECT_EQ(errno, EINVAL);
    disc = 17;
    ASSERT_EQ(posix::ioctl(fd, TIOCSETD, &disc), 0);
    EXPECT_EQ(g_seen.opens, 1);
    EXPECT_EQ(posix::ioctl(fd, TIOCSETD, &disc), 0);  // already on it: no second open
    EXPECT_EQ(g_seen.opens, 1);
    disc = -1;
    EXPECT_EQ(posix::ioctl(fd, TIOCGETD, &disc), 0);
    EXPECT_EQ(disc, 17);
    EXPECT_EQ(tty_unregister_ldisc(17), -EBUSY);

    // Reads, writes and the hardware's bytes go to the discipline; a write of 5000 bytes
    // reaches it as one kernel buffer of at most 4096.
    std::string big(5000, 'x');
    EXPECT_EQ(posix::write(fd, big.data(), big.size()), 4096);
    EXPECT_EQ(g_seen.largest_write, 4096u);
    EXPECT_EQ(klib::tty_output(40), "");
    char buffer[32] = {};
    EXPECT_EQ(posix::read(fd, buffer, sizeof buffer), 13);
    EXPECT_EQ(std::string(buffer, 13), "from the line");
    klib::tty_input(40, "ignored by the line");
    EXPECT_EQ(g_seen.received, "ignored by the line");
    EXPECT_EQ(posix::ioctl(fd, 0x7401, nullptr), 7);

    // The termios ioctls the discipline leaves: 36 bytes, 44 bytes, and a setting kept.
    ktermios t{};
    std::memset(&t, 0xEE, sizeof t);
    ASSERT_EQ(posix::ioctl(fd, TCGETS, &t), 0);
    EXPECT_EQ(t.c_line, 17);
    EXPECT_EQ(t.c_ispeed, 0xEEEEEEEEu);  // beyond the 36 bytes: untouched
    EXPECT_EQ(g_seen.last_ioctl, unsigned(TCGETS));
    t.c_cflag = 0x1CB2;
    t.c_line = 3;  // the discipline is TIOCSETD's to change
    ASSERT_EQ(posix::ioctl(fd, TCSETS, &t), 0);
    ktermios t2{};
    ASSERT_EQ(posix::ioctl(fd, TCGETS2, &t2), 0);
    EXPECT_EQ(t2.c_cflag, 0x1CB2u);
    EXPECT_EQ(t2.c_line, 17);
    EXPECT_EQ(t2.c_ispeed, 9600u);
    t2.c_ospeed = 115200;
    ASSERT_EQ(posix::ioctl(fd, TCSETS2, &t2), 0);
    ASSERT_EQ(posix::ioctl(fd, TCGETS2, &t), 0);
    EXPECT_EQ(t.c_ospeed, 115200u);
    EXPECT_EQ(posix::ioctl(fd, TCGETS, reinterpret_cast<void*>(8)), -1);
    EXPECT_EQ(errno, EFAULT);

    // Back to the ordinary discipline: closed once; the last close of another attach also
    // closes it.
    disc = N_TTY;
    ASSERT_EQ(posix::ioctl(fd, TIOCSETD, &disc), 0);
    EXPECT_EQ(g_seen.closes, 1);
    disc = 17;
    ASSERT_EQ(posix::ioctl(fd, TIOCSETD, &disc), 0);
    EXPECT_EQ(posix::close(fd), 0);
    EXPECT_EQ(g_seen.closes, 2);

    // A discipline whose open fails leaves the tty on the ordinary one.
    fd = posix::open("/dev/ttytest0", O_RDWR);
    ASSERT_GE(fd, 0);
    g_seen.fail_open = 1;
    EXPECT_EQ(posix::ioctl(fd, TIOCSETD, &disc), -1);
    EXPECT_EQ(errno, ENOMEM);
    disc = -1;
    EXPECT_EQ(posix::ioctl(fd, TIOCGETD, &disc), 0);
    EXPECT_EQ(disc, N_TTY);
    EXPECT_EQ(posix::close(fd), 0);
    EXPECT_EQ(tty_unregister_ldisc(17), 0);
    EXPECT_EQ(tty_unregister_ldisc(17), -EINVAL);
}

std::vector<std::string> g_console_text;
void console_write(console* con, const char* text, unsigned length) {
    EXPECT_EQ(con->data, &g_console_text);
    g_console_text.emplace_back(text, length);
    printk("a console that prints is not fed its own message\n");
}

TEST_F(Terminals, AConsoleGetsTheKernelsMessagesFromTheRingOnAndUntilItGoes) {
    klib::printk_clear();
    printk(KERN_INFO "before the console\n");
    console con{"testcon", console_write, CON_PRINTBUFFER, -1, &g_console_text, nullptr};
    g_console_text.clear();
    register_console(&con);
    ASSERT_EQ(g_console_text.size(), 1u);
    EXPECT_EQ(g_console_text[0], "before the console\n");
    EXPECT_NE(con.flags & CON_ENABLED, 0);
    printk(KERN_ERR "line %d\n", 2);
    ASSERT_EQ(g_console_text.size(), 2u);
    EXPECT_EQ(g_console_text[1], "line 2\n");
    EXPECT_EQ(unregister_console(&con), 0);
    EXPECT_EQ(unregister_console(&con), 1);
    printk("after\n");
    EXPECT_EQ(g_console_text.size(), 2u);
    // Without the print buffer flag only new messages come.
    con.flags = 0;
    register_console(&con);
    EXPECT_EQ(g_console_text.size(), 2u);
    printk("new\n");
    ASSERT_EQ(g_console_text.size(), 3u);
    EXPECT_EQ(g_console_text[2], "new\n");
    EXPECT_EQ(unregister_console(&con), 0);
}

}  // namespace
