// The AV-index trace printer's format language and channels, its level mask, and the
// "AVI" command's rows, the flash-info accessor's commands among them.
#include "avindex/port/avi_dsc_mon.h"

#include <gtest/gtest.h>

#include <string>

namespace {

long g_aviFlashArgc = 0;
std::string g_aviFlashWord;
long g_aviAllLog[2] = {0, 0};

int avi_test_flash(long argc, char** argv) {
    g_aviFlashArgc = argc;
    g_aviFlashWord = argv[1];
    return 1;
}

int avi_test_all_log(long count, long dataFlag) {
    g_aviAllLog[0] = count;
    g_aviAllLog[1] = dataFlag;
    return 0;
}

int avi_run(std::initializer_list<const char*> words) {
    std::vector<std::string> copies(words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& w : copies) argv.push_back(w.data());
    return AviDscMon::SetCmd(static_cast<long>(argv.size()), argv.data());
}

}  // namespace

// Before the console starts, its output goes to standard output, where the test reads it.
TEST(AviDscMonitor, PrintsTracesInItsOwnFormatLanguage) {
    EXPECT_EQ(AviDscMon::GetMonLevel(), 1u);
    AviDscMon::Init();
    struct {
        int prefix, error;
        const char* format;
        unsigned long a, b;
        const char* expected;
    } cases[] = {
        {1, 1, "x=%d y=0x%lX\\n", 5, 0xAB, "[AVI]x=5 y=0x000000AB\r\n"},
        {1, 1, "%4x|%8d|%X|%%\\q", 0x12345, 77, "[AVI]2345|77||%"},
        {0, 1, "%c%c", 'o', 'k', "[AVI][DSC IF] ok"},
        {2, 1, "a\nb", 0, 0, "[AVI]         a\nb"},
        {1, 0, "hidden\\n", 0, 0, "\r\n"},  // the message channel is off: only the line end
    };
    for (auto& c : cases) {
        testing::internal::CaptureStdout();
        if (std::string(c.format).find("%c") != std::string::npos)
            AviDscMon::Print(c.prefix, c.error, c.format, static_cast<int>(c.a), static_cast<int>(c.b));
        else if (std::string(c.format).find("%l") != std::string::npos)
            AviDscMon::Print(c.prefix, c.error, c.format, static_cast<unsigned>(c.a), c.b);
        else
            AviDscMon::Print(c.prefix, c.error, c.format, static_cast<unsigned>(c.a), static_cast<unsigned>(c.b));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.format;
    }
    testing::internal::CaptureStdout();
    AviDscMon::Print(1, 1, "%s\\n", "text");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[AVI]text\r\n");
}

TEST(AviDscMonitor, TheAviCommandSetsLevelsAndReachesTheFlashCommands) {
    AviDscMon::Init();
    testing::internal::CaptureStdout();
    avi_run({"AVI", "SetLevel", "13"});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(AviDscMon::GetMonLevel(), 0x13u);
    testing::internal::CaptureStdout();
    avi_run({"AVI", "SetLevel"});
    std::string usage = testing::internal::GetCapturedStdout();
    EXPECT_NE(usage.find("SetLevel [0/1/3/7/F/1F]"), std::string::npos) << usage;
    EXPECT_EQ(AviDscMon::GetMonLevel(), 0x13u);

    testing::internal::CaptureStdout();
    avi_run({"AVI", "FLASH", "IDADD", "1"});
    std::string without = testing::internal::GetCapturedStdout();
    EXPECT_EQ(without, "???\r\n");  // nothing handed in yet
    AviDscMon::SetFlashMon(avi_test_flash, avi_test_all_log);
    avi_run({"AVI", "flash", "idadd", "1"});
    EXPECT_EQ(g_aviFlashArgc, 3);
    EXPECT_EQ(g_aviFlashWord, "idadd");
    avi_run({"AVI", "AllLog", "756", "1"});
    EXPECT_EQ(g_aviAllLog[0], 756);
    EXPECT_EQ(g_aviAllLog[1], 1);
    g_aviAllLog[0] = 0;
    testing::internal::CaptureStdout();
    avi_run({"AVI", "AllLog", "756"});
    std::string few = testing::internal::GetCapturedStdout();
    EXPECT_NE(few.find("AllLog [cont(756)] [dataflg(1)]"), std::string::npos) << few;
    EXPECT_EQ(g_aviAllLog[0], 0);
    AviDscMon::SetFlashMon(nullptr, nullptr);

    // The accessor's row: nothing until the accessor hands its console in, then its handler
    // with the row's own word first.
    testing::internal::CaptureStdout();
    avi_run({"AVI", "AVI", "VER"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "???\r\n");
    AviDscMon::SetAcsrMon(avi_test_flash);
    avi_run({"AVI", "avi", "ver"});
    EXPECT_EQ(g_aviFlashArgc, 2);
    EXPECT_EQ(g_aviFlashWord, "ver");
    AviDscMon::SetAcsrMon(nullptr);
}
