// The PL320 message history in /proc/driver/pl320: the filter line, recording, the ring.
#include <sstream>

#include "drivers/corehub/tests/corehub_fixture.h"

namespace corehub_test {
namespace {

class History : public Machine {
protected:
    // Expects the text in one read and end of file on the second, also when the buffer is too
    // small for it all. What didn't fit is dropped, not handed out later.
    std::string read_proc(size_t buffer = 4096) {
        int fd = posix::open("/proc/driver/pl320", O_RDONLY);
        EXPECT_GE(fd, 0);
        std::string text(buffer, '\0');
        ssize_t n = posix::read(fd, text.data(), buffer);
        EXPECT_GE(n, 0);
        text.resize(static_cast<size_t>(n > 0 ? n : 0));
        char more[16];
        EXPECT_EQ(posix::read(fd, more, sizeof more), 0);
        posix::close(fd);
        return text;
    }
    void write_proc(const std::string& line) {
        int fd = posix::open("/proc/driver/pl320", O_WRONLY);
        ASSERT_GE(fd, 0);
        // The full length is expected even for a line the filter refuses: a syntax error shows in
        // the kernel log, not in the result of the write.
        EXPECT_EQ(posix::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        posix::close(fd);
    }
    std::string settings() {
        std::string text = read_proc();
        return text.substr(0, text.find("[History]"));
    }
    // The history lines that were written (jiffies stripped), oldest first.
    std::vector<std::string> history() {
        std::string text = read_proc();
        // The 10 skips "[History]\n" itself.
        std::istringstream in(text.substr(text.find("[History]\n") + 10));
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (line.find("src=-1") != std::string::npos) continue;  // never written
            // Drops the tick count in parentheses, which changes from run to run, and keeps the
            // part from "mbox=" on.
            lines.push_back(line.substr(line.find(')') + 1));
        }
        return lines;
    }
    void from_companion(uint32_t id, uint32_t source, std::vector<uint8_t> data) {
        device_.send(companion_message(id, data, source));
        // Lets the message be recorded before the test changes the filter or sends another, so the
        // history has a fixed order.
        settle();
    }
};

// The number in a parse error is the count of characters consumed so far: 4 for "dst=", and 5 for
// "bogus=1", where the unknown word ends. Numbers may be decimal, hex or octal and are shown in
// decimal, so 0252 becomes 170.
TEST_F(History, FilterLinesAreTakenOrRefusedAsAWhole) {
    struct Case {
        const char* line;
        const char* settings;  // after the line; null: unchanged
        const char* error;     // printk line, or null
    } cases[] = {
        {"msgid=5,6 src=1\n", "[LogSetting]\nmsgid=5,6 src=1 \n", nullptr},
        {"mbox=1,2,3,4,5", nullptr, "<1>Invalid token found(14)\n"},
        {"msg={size=2 offset=3 val=1}", nullptr, "<1>\"msg\" has wrong information(27)\n"},
        {"msg={size=4 offset=8}", nullptr, "<1>\"msg\" has wrong information(21)\n"},
        {"src=1 init", nullptr, "<1>Invalid token found(10)\n"},
        {"dst=", nullptr, "<1>Invalid token found(4)\n"},
        {"mbox 1", nullptr, "<1>Invalid token found(6)\n"},
        {"bogus=1", nullptr, "<1>Invalid token found(5)\n"},
        {"   \t", nullptr, nullptr},
        {"dst=0x1 msg = { val=0252,7 offset=2 size=2 } mbox=1\nsrc=3", "[LogSetting]\nmbox=1 dst=1 msg={size=2 offset=2 val=170,7 } \n", nullptr},
        {"init src=1", "[LogSetting]\n\n", nullptr},
    };
    // Carries the expected settings from row to row. A refused or blank line leaves them as they
    // were, while an accepted one replaces them whole; text after a newline or after "init" has no
    // effect.
    std::string current = settings();
    EXPECT_EQ(current, "[LogSetting]\n\n");
    int fd = posix::open("/proc/driver/pl320", O_WRONLY);
    EXPECT_EQ(posix::write(fd, reinterpret_cast<const void*>(0x10), 4), 0);  // a fault takes nothing
    posix::close(fd);
    for (const Case& c : cases) {
        klib::printk_clear();
        write_proc(c.line);
        if (c.settings != nullptr) current = c.settings;
        EXPECT_EQ(settings(), current) << c.line;
        if (c.error != nullptr) {
            EXPECT_EQ(klib::printk_lines(), std::vector<std::string>{c.error}) << c.line;
        } else {
            EXPECT_TRUE(klib::printk_lines().empty()) << c.line;
        }
    }
}

TEST_F(History, OnlyMessagesThatPassTheFilterAreRecorded) {
    // Values of one key are alternatives, while different keys must all match: id 5 or 6, and
    // source 1. So id 7 fails, and so does id 5 from source 2.
    write_proc("msgid=5,6 src=1");
    from_companion(5, 1, {1});
    from_companion(6, 1, {2});
    from_companion(7, 1, {3});
    from_companion(5, 2, {4});
    int fd = port(5);
    ASSERT_EQ(posix::write(fd, "\x09", 1), 1);  // sent by endpoint 0: filtered out
    settle();
    EXPECT_EQ(history(), (std::vector<std::string>{
                             "mbox=1 src=1 dst=0 pri=0 msgid=5 msgsz=1 - 01",
                             "mbox=1 src=1 dst=0 pri=0 msgid=6 msgsz=1 - 02",
                         }));

    // The two bytes at offset 2 are compared as a little-endian number: 03 04 reads as 0x0403,
    // which is 1027, and matches. 03 05 reads as 0x0503 and doesn't.
    write_proc("msg={size=2 offset=2 val=0x0403}");
    EXPECT_EQ(settings(), "[LogSetting]\nmsg={size=2 offset=2 val=1027 } \n");
    EXPECT_TRUE(klib::printk_lines().empty()) << ::testing::PrintToString(klib::printk_lines());
    from_companion(8, 1, {1, 2, 3, 4});
    from_companion(8, 1, {1, 2, 3, 5});
    write_proc("msg={size=4 offset=20 val=0}");  // beyond the data area: matches nothing
    from_companion(8, 1, {0, 0, 0, 0});
    // Clears the filter but not the history, so the empty message from endpoint 0 is now recorded
    // after the three earlier lines.
    write_proc("init");
    ASSERT_EQ(posix::write(fd, "", 0), 0);
    settle();
    auto lines = history();
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[2], "mbox=1 src=1 dst=0 pri=0 msgid=8 msgsz=4 - 01 02 03 04");
    EXPECT_EQ(lines[3], "mbox=0 src=0 dst=1 pri=0 msgid=5 msgsz=0 -");
    posix::close(fd);
}

TEST_F(History, TheRingKeepsTheLastTwentyOldestFirstAndFitsTheReadersBuffer) {
    for (uint32_t id = 1; id <= 25; ++id) device_.send(companion_message(id, {static_cast<uint8_t>(id)}));
    ASSERT_TRUE(device_.wait_acknowledged(25, 500 * kMs));
    settle();
    auto lines = history();
    // 25 messages went into 20 places, so ids 1 to 5 were overwritten and 6 is now the oldest. The
    // data byte is printed in hex: 25 appears as 19.
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.front(), "mbox=1 src=1 dst=0 pri=0 msgid=6 msgsz=1 - 06");
    EXPECT_EQ(lines.back(), "mbox=1 src=1 dst=0 pri=0 msgid=25 msgsz=1 - 19");

    std::string full = read_proc(4096);
    // No filter is set, so the settings part is empty and the history starts right after the two
    // headings.
    ASSERT_EQ(full.find("[LogSetting]\n\n[History]\n("), 0u);
    std::string ring = full.substr(full.find("[History]\n") + 10);
    // Each line is started only while 150 bytes of the 200 remain. A line is about 50
    // bytes, its tick count in front as wide as the clock has grown: one line or two.
    size_t fits = 0;
    while (fits < ring.size() && 200 - fits >= 150) fits = ring.find('\n', fits) + 1;
    // A first line of 50 bytes leaves exactly 150, so a second is started; one of 51 bytes leaves
    // 149, and the output ends there. The small read holds bare history lines, without the
    // headings.
    std::string small = read_proc(200);
    EXPECT_EQ(small, ring.substr(0, fits));
    EXPECT_NE(small.find("msgid=6 "), std::string::npos);
}

}  // namespace
}  // namespace corehub_test
