// The AV-index trace printer's format language and channels, its level mask, and the
// "AVI" command's rows, the flash-info accessor's commands among them.
#include "avindex/port/avi_dsc_mon.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "avindex/port/avi_port_services.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/monitor.h"
#include "sim/testkit/testkit.h"

namespace {

// The handlers are plain function pointers and cannot carry state, so what they were called with
// is left in these globals for the case to check.
long g_aviFlashArgc = 0;
std::string g_aviFlashWord;
long g_aviAllLog[2] = {0, 0};

int avi_test_flash(long argc, char** argv) {
    g_aviFlashArgc = argc;
    // Needs at least two words: argv[0] is the row's own word and argv[1] the first one after it.
    g_aviFlashWord = argv[1];
    return 1;
}

int avi_test_all_log(long count, long dataFlag) {
    g_aviAllLog[0] = count;
    g_aviAllLog[1] = dataFlag;
    return 0;
}

// Restores the monitor's settings a case changed.
struct AviMonSettings {
    // Being a destructor, this also runs when a failed ASSERT leaves the case early. The level,
    // the filter switches and the hooks are shared by the whole program, so a value left behind
    // would change the outcome of later cases.
    ~AviMonSettings() {
        AviDscMon::SetMonLevel(1);
        AviDscMon::SetTimeStamp(false);
        MonLib::SetFilterFlag("AVI", "MSG", 0);
        MonLib::SetFilterFlag("AVI", "ERR", 1);
        CS_AviLog::SetLevel(2);
        AviDscMon::SetApiMon(nullptr);
    }
};

// The command takes writable char pointers, so the literals are copied first. The pointers are
// taken once all the copies exist, because growing that vector later could move the strings.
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
    // A backslash followed by n, two characters in the format, prints CR LF, while a real line
    // feed stays a single LF. The second row shows the widths: "%4x" keeps the last four digits of
    // 0x12345, "%8d" prints plain 77, "%X" prints nothing and an unknown escape is dropped.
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
        // Variable arguments must have the type the directive reads: an int for "%c", an unsigned
        // long for the "%lX" in second place, and unsigned otherwise. Where long is 64 bits wide,
        // a wrong type could be read as a wrong value.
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
    AviMonSettings restore;  // the level it sets would stay for the next case
    AviDscMon::Init();
    testing::internal::CaptureStdout();
    avi_run({"AVI", "SetLevel", "13"});
    testing::internal::GetCapturedStdout();
    // The word is read as hexadecimal, so "13" is 0x13 and not thirteen.
    EXPECT_EQ(AviDscMon::GetMonLevel(), 0x13u);
    testing::internal::CaptureStdout();
    avi_run({"AVI", "SetLevel"});
    std::string usage = testing::internal::GetCapturedStdout();
    EXPECT_NE(usage.find("SetLevel [0/1/3/7/F/1F]"), std::string::npos) << usage;
    // A call without a level prints the usage and leaves the level as the previous command set it.
    EXPECT_EQ(AviDscMon::GetMonLevel(), 0x13u);

    testing::internal::CaptureStdout();
    avi_run({"AVI", "FLASH", "IDADD", "1"});
    std::string without = testing::internal::GetCapturedStdout();
    EXPECT_EQ(without, "???\r\n");  // nothing handed in yet
    // From here the FLASH and AllLog rows have handlers; the same FLASH line before this printed
    // just the question marks.
    AviDscMon::SetFlashMon(avi_test_flash, avi_test_all_log);
    avi_run({"AVI", "flash", "idadd", "1"});
    // Four words were typed and the handler gets three, counted from the row's own word "flash".
    // Rows are found whatever the case of the letters, and the words after them arrive as typed.
    EXPECT_EQ(g_aviFlashArgc, 3);
    EXPECT_EQ(g_aviFlashWord, "idadd");
    avi_run({"AVI", "AllLog", "756", "1"});
    EXPECT_EQ(g_aviAllLog[0], 756);
    EXPECT_EQ(g_aviAllLog[1], 1);
    // Cleared so that a handler wrongly called for the incomplete command below would show up as
    // 756 again.
    g_aviAllLog[0] = 0;
    testing::internal::CaptureStdout();
    avi_run({"AVI", "AllLog", "756"});
    std::string few = testing::internal::GetCapturedStdout();
    EXPECT_NE(few.find("AllLog [cont(756)] [dataflg(1)]"), std::string::npos) << few;
    EXPECT_EQ(g_aviAllLog[0], 0);
    // Takes the handlers out again, since AviMonSettings does not restore them.
    AviDscMon::SetFlashMon(nullptr, nullptr);

    // The accessor's row: nothing until the accessor hands its console in, then its handler
    // with the row's own word first.
    testing::internal::CaptureStdout();
    // The first word is the console command and the second the row of the same name.
    avi_run({"AVI", "AVI", "VER"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "???\r\n");
    AviDscMon::SetAcsrMon(avi_test_flash);
    avi_run({"AVI", "avi", "ver"});
    EXPECT_EQ(g_aviFlashArgc, 2);
    EXPECT_EQ(g_aviFlashWord, "ver");
    AviDscMon::SetAcsrMon(nullptr);
}

namespace {

// The words of a console line after "AVI", and what it printed.
std::string avi_out(std::initializer_list<const char*> words) {
    // Google Test allows one capture of standard output at a time, so this helper must not be
    // called while a case has a capture of its own open.
    testing::internal::CaptureStdout();
    avi_run(words);
    return testing::internal::GetCapturedStdout();
}

// A result trace of the accessor's kind: the caller tests its level bit first.
void avi_trace_result() {
    // The level is tested here and the channel inside Print, so a trace appears when both allow
    // it. The 0 asks for the message channel.
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelResult) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "   [R] errCd = %s : 0x%x\n", "ER_OK", 0u);
}

// The address alone serves as an instance's identity. Nothing in these cases reads through it, so
// a few bytes of storage are enough.
AviCtrl* avi_fake_ctrl(void* object) { return reinterpret_cast<AviCtrl*>(object); }
std::string avi_hex(const void* p) {
    char text[32];
    // At least eight upper-case digits, as the monitor prints an instance's address: 0x1000
    // becomes 0x00001000, and a longer address keeps its further digits.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

}  // namespace

TEST(AviDscMonitor, ATraceNeedsItsLevelBitAndItsChannelSwitch) {
    AviMonSettings restore;
    AviDscMon::Init();
    AviDscMon::SetMonLevel(1);
    testing::internal::CaptureStdout();
    avi_trace_result();
    avi_run({"AVI", "SetLevel", "3"});  // its lines go to the message channel, which is off
    // At level 3 this trace passes its level test and is held back by the channel alone: the same
    // call prints once MSG is on, with the level unchanged.
    avi_trace_result();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(AviDscMon::GetMonLevel(), 3u);
    ASSERT_EQ(MonLib::SetFilterFlag("AVI", "MSG", 1), 0);  // what "FLT AVI MSG ON" does
    testing::internal::CaptureStdout();
    avi_trace_result();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[AVI]   [R] errCd = ER_OK : 0x00000000\n");

    // 0x1F has bits 0 to 4 set, and the command reports one line for each of them.
    EXPECT_EQ(avi_out({"AVI", "SetLevel", "1F"}),
              "SetMonLevel 0\r\nSetMonLevel 1\r\nSetMonLevel 2\r\nSetMonLevel 3\r\nSetMonLevel 4\r\n");
    EXPECT_EQ(AviDscMon::GetMonLevel(), 0x1Fu);
    const std::string levels =
        "     0 : CS_DebugPrint OFF\r\n     1 : CS_DebugPrint0\r\n     3 : CS_DebugPrint0/1 [DEFAULT]\r\n"
        "     7 : CS_DebugPrint0/1/2\r\n     F : CS_DebugPrint0/1/2/3\r\n    1F : CS_DebugPrint0/1/2/3/4\r\n";
    EXPECT_EQ(avi_out({"AVI", "SetLevel"}), ": Few argument(s).\r\nSetLevel [0/1/3/7/F/1F]\r\n" + levels);
    // A word that is no number is answered just like a missing one, with the usage and the level
    // list.
    EXPECT_EQ(avi_out({"AVI", "setlevel", "zz"}), ": Few argument(s).\r\nSetLevel [0/1/3/7/F/1F]\r\n" + levels);
    EXPECT_EQ(AviDscMon::GetMonLevel(), 0x1Fu) << "a word without a digit is no level";
    MonLib::SetFilterFlag("AVI", "MSG", 0);
    // With MSG off the usage line still comes out, so a mistyped command is answered even when the
    // traces are silent.
    EXPECT_EQ(avi_out({"AVI", "SetLevel"}), ": Few argument(s).\r\nSetLevel [0/1/3/7/F/1F]\r\n")
        << "the level lines are the message channel's";
    avi_out({"AVI", "SetLevel", "7x"});  // read up to the first other character
    EXPECT_EQ(AviDscMon::GetMonLevel(), 7u);

    // The binary log's level: 0 to 7 only, the whole word hexadecimal.
    CS_AviLog::SetLevel(2);
    const std::string dbgUsage = ": Few argument(s).\r\nSetDbgLevel [0-7]\r\n";
    // In order: a value past the top, no value, a trailing letter, a minus sign and a word too
    // many. Unlike SetLevel, which takes 7 from "7x", this command refuses "3x" as a whole. Each
    // must leave the level at 2.
    for (auto words : {std::initializer_list<const char*>{"AVI", "SetDbgLevel", "8"},
                       std::initializer_list<const char*>{"AVI", "SetDbgLevel"},
                       std::initializer_list<const char*>{"AVI", "SetDbgLevel", "3x"},
                       std::initializer_list<const char*>{"AVI", "SetDbgLevel", "-1"},
                       std::initializer_list<const char*>{"AVI", "SetDbgLevel", "3", "4"}}) {
        EXPECT_EQ(avi_out(words), dbgUsage);
        EXPECT_EQ(CS_AviLog::GetLevel(), 2);
    }
    // The highest level allowed is taken, and without a reply.
    EXPECT_EQ(avi_out({"AVI", "SetDbgLevel", "7"}), "");
    EXPECT_EQ(CS_AviLog::GetLevel(), 7);
}

TEST(AviDscMonitor, PrintsTheFormatsDirectivesAndTimeStamps) {
    AviMonSettings restore;
    AviDscMon::Init();
    // One value is passed to each format, even to those with several directives. That works
    // because a dropped directive takes no argument: in the last row the 3 is still there for the
    // final "%d".
    struct {
        const char* format;
        unsigned value;
        const char* expected;
    } cases[] = {
        {"abc %d\n", 42, "[AVI]abc 42\n"},         // a line feed of the format: one LF
        {"%X%d|", 7, "[AVI]7|"},                   // "%X" prints nothing, takes no value
        {"%3x|", 0xABCDE, "[AVI]CDE|"},
        {"%8x|", 0xABCDE, "[AVI]000ABCDE|"},
        {"%5d|", 12, "[AVI]12|"},                  // the width of a decimal is ignored
        {"%9d|%lq|%d", 3, "[AVI]d||3"},           // no width 9, "%l" before another: both dropped
    };
    for (auto& c : cases) {
        testing::internal::CaptureStdout();
        AviDscMon::Print(1, 1, c.format, c.value);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.format;
    }
    testing::internal::CaptureStdout();
    // Without a width, the long form is filled with zeros to eight digits.
    AviDscMon::Print(1, 1, "%lx", 0x1234UL);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[AVI]00001234");

    AviDscMon::SetTimeStamp(true);
    testing::internal::CaptureStdout();
    AviDscMon::Print(1, 1, "t %d\\n", 5u);
    const std::string stamped = testing::internal::GetCapturedStdout();
    // The time of day differs from run to run, so the stamp is matched by its shape: three numbers
    // with colons, a fraction, then the usual prefix and text.
    EXPECT_TRUE(testing::internal::RE::FullMatch(stamped, "[0-9]+:[0-9]+:[0-9]+\\.[0-9]+ \\[AVI\\]t 5\r\n"))
        << stamped;
    AviDscMon::SetTimeStamp(false);
}

TEST(AviDscMonitor, NamesTheInterfacesValuesAndFormatsTheUnknownOnes) {
    AviMonSettings restore;
    // The last rows lie outside the known codes, two of them right beside a known one: 2 follows
    // ER_BADARG and 0x32000001 comes just before ER_INTERNAL. A lookup by range instead of by
    // exact value would fail there.
    struct {
        uint32_t code;
        const char* name;
    } errors[] = {{0, "ER_OK"},
                  {1, "ER_BADARG"},
                  {0x32000002, "ER_INTERNAL"},
                  {0x32000003, "ER_ILLEGAL_SEQUENCE"},
                  {0x32000004, "ER_KERNEL_CALL"},
                  {0x32000005, "ER_MALLOC"},
                  {0x32000006, "ER_NOT_SUPPORTED"},
                  {0x32100001, "ER_CANCELED"},
                  {0x32200001, "ER_AVI_FORMAT"},
                  {0x32200002, "ER_AVI_MEDIUM_FULL"},
                  {0x32200003, "ER_AVI_TVSYSTEM_NONE"},
                  {0x32200004, "ER_AVI_SAME_NAME_EXIST"},
                  {0x32200005, "ER_CANNOT_CREATE"},
                  {0x32400001, "ER_FAILED"},
                  {0x32400002, "ER_DRIVE"},
                  {0x32400003, "ER_MEDIUM"},
                  {0x32400004, "ER_ACCESS"},
                  {0x32400005, "ER_UNRECOGNIZED"},
                  {0x32400006, "ER_DISC_CORRUPT"},
                  {0x32400007, "ER_WRITE_VERIFY_ERROR"},
                  {0x32400008, "ER_NO_MEDIUM"},
                  {0x12345678, "Unknown Error[12345678]"},
                  {2, "Unknown Error[00000002]"},
                  {0x32000001, "Unknown Error[32000001]"}};
    for (auto& e : errors) EXPECT_STREQ(AviDscMon::GetErrorName(e.code), e.name) << std::hex << e.code;
    // Where GetErrorName formats a text for an unknown code, FindErrorName answers null, which
    // lets a caller tell the two situations apart.
    EXPECT_EQ(AviDscMon::FindErrorName(0x12345678), nullptr);
    EXPECT_STREQ(AviDscMon::GetTypeName(0), "TYPE_ANY");
    EXPECT_STREQ(AviDscMon::GetTypeName(1), "TYPE_MP4_MPEG4");
    EXPECT_STREQ(AviDscMon::GetTypeName(2), "TYPE_MP4_AVC");
    EXPECT_STREQ(AviDscMon::GetTypeName(3), "Unknown type[00000003]");
    EXPECT_STREQ(AviDscMon::GetCategoryName(0), "CATEGORY_FAVORITE");
    EXPECT_STREQ(AviDscMon::GetCategoryName(1), "CATEGORY_SHAREMARK");
    EXPECT_STREQ(AviDscMon::GetCategoryName(0xFFFFFFFF), "Unknown category[FFFFFFFF]");
    // The unknown value's text is the print buffer's: the next such call overwrites it.
    const char* first = AviDscMon::GetTypeName(7);
    AviDscMon::GetCategoryName(8);
    // The pointer from the type lookup now reads as the category's text. A caller that needs two
    // such names together must copy the first.
    EXPECT_STREQ(first, "Unknown category[00000008]");
}

TEST(AviDscMonitor, ValuePrintersWriteTheirLinesOnTheMessageChannel) {
    AviMonSettings restore;
    AviDscMon::Init();
    const uint8_t bytes[3] = {0x01, 0xAB, 0xFF};
    // The first field is the time-zone offset, 540 minutes; the printer puts it last, in
    // parentheses.
    const CS_AviDateTime t{540, 2026, 1, 2, 3, 4, 5};
    // The table is run twice, once with the channels on and once with them off. Some of its
    // functions hold bytes and t by reference, so both must be declared before it and outlive it.
    // The line ends differ on purpose of the expectation: PrintHexData, PrintLine and PrintError
    // close with CR LF, PrintLabel with nothing, the others with a single LF.
    struct {
        std::function<void()> print;
        const char* expected;
    } cases[] = {
        {[] { AviDscMon::PrintDec("  s_registCount", 1); }, "[AVI]  s_registCount=[1]\n"},
        {[] { AviDscMon::PrintHex("h", 0xAB); }, "[AVI]h=[0x000000AB]\n"},
        {[] { AviDscMon::PrintHex2("h2", 1, 0xFFFFFFFF); }, "[AVI]h2=[0x00000001 0xFFFFFFFF]\n"},
        {[] { AviDscMon::PrintBool("b", true); }, "[AVI]b=[true]\n"},
        {[] { AviDscMon::PrintBool("b", false); }, "[AVI]b=[false]\n"},
        {[&] { AviDscMon::PrintHexData("d", 3, bytes); }, "[AVI]d=[0x01ABFF]\r\n"},
        {[&] { AviDscMon::PrintDateTime("t", t); }, "[AVI]t=[2026/01/02 03:04:05(540)]\n"},
        {[] { AviDscMon::PrintStr("s", "vx:"); }, "[AVI]s=[vx:]\n"},
        {[] { AviDscMon::PrintRescueType("r", 3); }, "[AVI]r=[AVIRESCUE_TYPE_SIZE_FULL_RESCUE]\n"},
        {[] { AviDscMon::PrintRescueType("r", 4); }, "[AVI]r=[Unknown]\n"},
        {[] { AviDscMon::PrintRescueInfo("i", 2); }, "[AVI]i=[AVIRESCUE_INFO_NEED]\n"},
        {[] { AviDscMon::PrintRescueInfo("i", 3); }, "[AVI]i=[Unknown]\n"},
        {[] { AviDscMon::PrintSizeInfo("z", 1); }, "[AVI]z=[AVISIZE_NEED_SIZE_FULL_RESCUE]\n"},
        {[] { AviDscMon::PrintSizeInfo("z", 9); }, "[AVI]z=[Unknown]\n"},
        {[] { AviDscMon::PrintLabel("label"); }, "[AVI]label"},
        {[] { AviDscMon::PrintLine("line"); }, "line\r\n"},
        {[] { AviDscMon::PrintError("Flush", 0x32400001, 123); }, "[AVI]Flush Error=[ER_FAILED] Line:123\r\n"},
        {[] { AviDscMon::PrintError("Flush", 0x99, 7); }, "[AVI]Flush Error=[Unknown Error[00000099]] Line:7\r\n"},
    };
    // An ASSERT, because with the channel still off nearly all the rows below would fail for this
    // one reason.
    ASSERT_EQ(MonLib::SetFilterFlag("AVI", "MSG", 1), 0);
    for (auto& c : cases) {
        testing::internal::CaptureStdout();
        c.print();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    }
    // A label longer than the print buffer is printed whole, the buffer never overrun.
    const std::string label(2000, 'L');
    testing::internal::CaptureStdout();
    AviDscMon::PrintDec(label.c_str(), 5);
    AviDscMon::PrintStr(label.c_str(), label.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[AVI]" + label + "=[5]\n[AVI]" + label + "=[" + label + "]\n");
    // A dump label, unlike the printed labels above, has a fixed limit: of the 2000 characters 63
    // are kept.
    EXPECT_EQ(std::string(AviDscMon::DumpLabel("%s", label.c_str())).size(), 63u) << "a dump label is cut";
    // A short label is filled up with spaces to the column width; the 3 is the length of "  x".
    EXPECT_EQ(std::string(AviDscMon::DumpLabel("  x")), "  x" + std::string(AviDscMon::kDumpLabelWidth - 3, ' '));

    // The switches: the message printers print nothing while MSG is off, PrintError
    // nothing while ERR is.
    MonLib::SetFilterFlag("AVI", "MSG", 0);
    MonLib::SetFilterFlag("AVI", "ERR", 0);
    testing::internal::CaptureStdout();
    // The same calls again, PrintError included, now with both channels off and nothing expected.
    for (auto& c : cases) c.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Checked against the host's calendar (seconds since 1972-01-01 are the Unix time less
// 63072000), across the leap days and the century year 2100 that is none.
TEST(AviDscMonitor, SecondsToDateTimeCountsFromTheStartOf1972) {
    const uint32_t day = 86400;
    // The seconds stand for chosen dates: day 59 is 1972-02-29, 60 days less a second is the end
    // of that leap day, and day 366 is the start of 1973. The two values around 4039372800 lie on
    // either side of the start of 2098, and 4107542400 plus 3661 is 2100-03-01 01:01:01, the day
    // after February 28 in that year.
    for (uint32_t seconds : {0u, 59 * day, 60 * day - 1, 366 * day, 0x7FFFFFFFu, 4039372800u - 63072000u - 1,
                             4039372800u - 63072000u, 4107542400u - 63072000u + 3661, 0xFFFFFFFFu}) {
        CS_AviDateTime t{};
        AviDscMon::SecondsToDateTime(seconds, &t);
        // Widened before the addition, since 0xFFFFFFFF plus 63072000 does not fit in 32 bits. The
        // constant is 730 days of 86400 seconds, the years 1970 and 1971.
        const time_t unix = static_cast<time_t>(seconds) + 63072000;
        struct tm expected {};
        ASSERT_NE(gmtime_r(&unix, &expected), nullptr);
        EXPECT_EQ(t.timeZone, 0);
        EXPECT_EQ(t.year, expected.tm_year + 1900) << seconds;
        EXPECT_EQ(t.month, expected.tm_mon + 1) << seconds;
        EXPECT_EQ(t.day, expected.tm_mday) << seconds;
        EXPECT_EQ(t.hour, expected.tm_hour) << seconds;
        EXPECT_EQ(t.minute, expected.tm_min) << seconds;
        EXPECT_EQ(t.second, expected.tm_sec) << seconds;
    }
    CS_AviDateTime last{};
    AviDscMon::SecondsToDateTime(0xFFFFFFFFu, &last);
    // Year, month and day are packed into one decimal number, here 2108-02-07, and the time below
    // likewise: 62815 is 06:28:15. These fixed numbers check the top of the range without the
    // host's calendar.
    EXPECT_EQ(last.year * 10000 + last.month * 100 + last.day, 21080207);
    EXPECT_EQ(last.hour * 10000 + last.minute * 100 + last.second, 62815);
}

TEST(AviDscMonitor, TheInstanceListKeepsTwoInOrderAndChangeSelectsOne) {
    AviMonSettings restore;
    AviDscMon::Init();
    alignas(8) char objects[3][8] = {};
    AviCtrl* a = avi_fake_ctrl(objects[0]);
    AviCtrl* b = avi_fake_ctrl(objects[1]);
    AviCtrl* c = avi_fake_ctrl(objects[2]);
    // The list is shared by all cases in the program, so the counts below hold if earlier cases
    // have unregistered what they added.
    ASSERT_EQ(AviDscMon::GetRegistCount(), 0u);
    AviDscMon::Regist(a);
    AviDscMon::Regist(a);  // the first entry already
    EXPECT_EQ(AviDscMon::GetRegistCount(), 1u);
    AviDscMon::Regist(b);
    AviDscMon::Regist(c);  // a third: the list stays as it was
    EXPECT_EQ(AviDscMon::GetRegistCount(), 2u);
    EXPECT_EQ(AviDscMon::GetInstance(0), a);
    EXPECT_EQ(AviDscMon::GetInstance(1), b);
    AviDscMon::Unregist(c);  // not in the list
    EXPECT_EQ(AviDscMon::GetRegistCount(), 2u);

    const std::string list = "---------------------------\r\nRegist AviAcsrDsc List\r\n---------------------------\r\n";
    ASSERT_EQ(MonLib::SetFilterFlag("AVI", "MSG", 1), 0);
    // Two instances are listed, so 0 and 1 are the valid positions and 2 is the first one refused.
    EXPECT_EQ(avi_out({"AVI", "Change", "2"}), "2 : INVALID PARAM\r\n");
    // A sign, a letter, a digit with a letter after it and an empty word: the whole word must be a
    // number.
    for (const char* bad : {"-1", "x", "1x", ""}) {
        EXPECT_EQ(avi_out({"AVI", "Change", bad}), std::string(bad) + " : INVALID PARAM\r\n");
    }
    EXPECT_EQ(avi_out({"AVI", "Change", "1", "0"}), "1 : INVALID PARAM\r\n");
    // None of the refused commands has moved the selection.
    EXPECT_EQ(AviDscMon::GetCurrentId(), 0u);
    EXPECT_EQ(avi_out({"AVI", "Change"}), ": Few argument(s).\r\nInstance Change [ID]\r\n");
    // A successful change is confirmed and followed by the whole list, then an empty line.
    EXPECT_EQ(avi_out({"AVI", "Change", "1"}), "Instance Change OK : 1\r\n" + list +
                                                   "[AVI]  s_registCount=[2]\n[AVI]  s_aviCtrlId[0]=[" + avi_hex(a) +
                                                   "]\n[AVI]  s_aviCtrlId[1]=[" + avi_hex(b) + "]\n\r\n");
    EXPECT_EQ(AviDscMon::GetCurrentInstance(), b);

    // The first leaves: the second moves up; the console's position stays where it was.
    AviDscMon::Unregist(a);
    EXPECT_EQ(AviDscMon::GetRegistCount(), 1u);
    EXPECT_EQ(AviDscMon::GetInstance(0), b);
    EXPECT_EQ(AviDscMon::GetInstance(1), nullptr);
    EXPECT_EQ(AviDscMon::GetCurrentId(), 1u);
    // Position 1 is still selected but has no entry behind it, so the current instance is null
    // until another Change picks position 0.
    EXPECT_EQ(AviDscMon::GetCurrentInstance(), nullptr);
    // The list prints both slots whatever the count; the free one shows as zero.
    EXPECT_EQ(avi_out({"AVI", "List"}), list + "[AVI]  s_registCount=[1]\n[AVI]  s_aviCtrlId[0]=[" + avi_hex(b) +
                                            "]\n[AVI]  s_aviCtrlId[1]=[0x00000000]\n");
    EXPECT_EQ(avi_out({"AVI", "Change", "1"}), "1 : INVALID PARAM\r\n");
    avi_out({"AVI", "Change", "0"});
    EXPECT_EQ(AviDscMon::GetCurrentInstance(), b);
    AviDscMon::Unregist(b);
    EXPECT_EQ(AviDscMon::GetRegistCount(), 0u);
    // On an empty list even position 0 is refused.
    EXPECT_EQ(avi_out({"AVI", "Change", "0"}), "0 : INVALID PARAM\r\n");
    // Null is passed to the empty list to check that the call simply returns.
    AviDscMon::Unregist(nullptr);
}

namespace {

// The hooks below add their names here in the order they are called, so a case can check the
// sequence as well as the arguments.
std::vector<std::string> g_aviHooks;
int avi_test_cam_row(long argc, char** argv) {
    // Records the word that reached the handler first and the number of words, which shows what
    // the outer rows have stripped off.
    g_aviHooks.push_back(std::string("cam ") + argv[0] + " " + std::to_string(argc));
    return 1;
}
void avi_test_mgr_dump() {
    // Both records and prints: the record shows that the hook ran, and the printed line where its
    // output stands among the monitor's own.
    g_aviHooks.push_back("mgr");
    MonLib::PutStr("MGR\r\n");
}
void avi_test_dump_instance(AviCtrl*) {
    g_aviHooks.push_back("instance");
    MonLib::PutStr("MEMBERS\r\n");
}
int avi_test_log(long count, long dataFlag) {
    g_aviHooks.push_back("log " + std::to_string(count) + " " + std::to_string(dataFlag));
    return 0;
}
// A row is the word, its handler and its usage text; the row of nulls ends the table. Both tables
// use the same handler, so the word it records tells which row was reached.
const MonCmdTbl kAviTestCam[] = {{"Foo", avi_test_cam_row, "Foo [x]"}, {nullptr, nullptr, nullptr}};
const MonCmdTbl kAviTestDsc[] = {{"Bar", avi_test_cam_row, "Bar [y]"}, {nullptr, nullptr, nullptr}};

}  // namespace

// The dump and the test commands are the API side's; the rows' order and the usage search
// through the three tables are the monitor's.
TEST(AviDscMonitor, TheDumpAndTheTestCommandsAreHandedIn) {
    AviMonSettings restore;
    AviDscMon::Init();
    // Until the tables are handed in, the CAM row answers like FLASH without its handler.
    EXPECT_EQ(avi_out({"AVI", "CAM", "Foo"}), "???\r\n");
    EXPECT_EQ(avi_out({"AVI", "Dump"}), "") << "MSG off: nothing";
    const AviDscMon::ApiCmds cmds = {kAviTestCam, kAviTestDsc, avi_test_mgr_dump, avi_test_dump_instance};
    AviDscMon::SetApiMon(&cmds);
    AviDscMon::SetFlashMon(nullptr, avi_test_log);
    alignas(8) char object[8] = {};
    // One instance is registered so that the dump has something to walk; the hook ignores the
    // pointer.
    AviDscMon::Regist(avi_fake_ctrl(object));
    ASSERT_EQ(MonLib::SetFilterFlag("AVI", "MSG", 1), 0);
    g_aviHooks.clear();
    // The manager's part comes first, then the monitor's heading and count, then a title and the
    // hook's output for the registered instance.
    EXPECT_EQ(avi_out({"AVI", "dump"}),
              "MGR\r\n[AVI]\r\n---------------------------\r\nAVIndex Accesser DSC I/F\r\n"
              "---------------------------\r\n[AVI]  version=[910230100]\n[AVI]  s_registCount=[1]\n"
              "  --AviAcsrDsc[0]--\r\nMEMBERS\r\n");
    EXPECT_EQ(g_aviHooks, (std::vector<std::string>{"mgr", "instance"}));
    g_aviHooks.clear();
    avi_out({"AVI", "AllLog", "756", "1"});
    // AllLog runs the complete dump first and calls the log handler after it, with both numbers.
    EXPECT_EQ(g_aviHooks, (std::vector<std::string>{"mgr", "instance", "log 756 1"}));
    g_aviHooks.clear();
    // A flag that is no number and a word too many are both refused before anything runs, so the
    // dump hooks stay silent too.
    for (auto words : {std::initializer_list<const char*>{"AVI", "AllLog", "756", "x"},
                       std::initializer_list<const char*>{"AVI", "AllLog", "756", "1", "2"}}) {
        EXPECT_EQ(avi_out(words), ": Few argument(s).\r\nAllLog [cont(756)] [dataflg(1)]\r\n");
    }
    EXPECT_TRUE(g_aviHooks.empty());

    avi_out({"AVI", "cam", "FOO", "1"});
    avi_out({"AVI", "DSC", "bar"});
    // The nested rows are also found in any case, and the handler sees the word as it was typed:
    // "FOO" with its argument makes 2, "bar" alone makes 1.
    EXPECT_EQ(g_aviHooks, (std::vector<std::string>{"cam FOO 2", "cam bar 1"}));
    EXPECT_EQ(avi_out({"AVI", "CAM"}), ": Few argument(s).\r\n");
    // "Foo" belongs to the CAM table and is not found from the DSC row.
    EXPECT_EQ(avi_out({"AVI", "DSC", "Foo"}), "???\r\n");
    testing::internal::CaptureStdout();
    // ShowUsage finds "BAR" in a handed-in table and "setlevel" among the monitor's own rows,
    // again without regard to case.
    AviDscMon::ShowUsage("BAR");
    AviDscMon::ShowUsage("setlevel");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              ": Few argument(s).\r\nBar [y]\r\n: Few argument(s).\r\nSetLevel [0/1/3/7/F/1F]\r\n");

    // "?" lists the rows in their order.
    const std::string names = avi_out({"AVI", "?"});
    size_t at = 0;
    for (const char* row : {"SetLevel", "SetDbgLevel", "List", "Change", "Dump", "AllLog", "AVI", "FLASH", "CAM",
                            "DSC"}) {
        // Each search starts behind the previous match, so a row listed too early is not found and
        // the order is checked along with the presence.
        size_t found = names.find(row, at);
        ASSERT_NE(found, std::string::npos) << row << " in " << names;
        at = found + std::strlen(row);
    }
    // The object is on this case's stack, so its address must leave the shared list before the
    // case ends.
    AviDscMon::Unregist(avi_fake_ctrl(object));
    AviDscMon::SetFlashMon(nullptr, nullptr);
}

// A machine's media core starts its console, which clears the filter groups; the next
// machine's first trace starts the monitor again, so "AVI" is listed with that machine's
// console and its message switch turns the operations' traces on.
TEST(AviDscMonitor, TheNextMachinesMonitorListsItsGroupWithThatMachinesConsole) {
    // Hands the monitor's End to the machine's shutdown, so that end_machine below also takes the
    // monitor back to its starting state.
    testkit::at_machine_end(AviDscMon::End);
    testkit::fresh_machine("avi-dsc-mon");
    testing::internal::CaptureStdout();
    AviDscMon::Print(AviDscMon::kPrefixNone, 1, "first machine\\n");
    // A level other than the starting one, so that the check for 1 on the next machine shows the
    // reset.
    AviDscMon::SetMonLevel(3);
    Monitor::Init();  // the console's start, with its banner
    testing::internal::GetCapturedStdout();
    // A result other than 0 means the group is unknown: the trace above had listed it, and the
    // console's start has dropped it.
    EXPECT_NE(MonLib::SetFilterFlag("AVI", "MSG", 1), 0) << "the console's start keeps no group";
    Monitor::Release();
    testkit::end_machine();

    testkit::fresh_machine("avi-dsc-mon-next");
    EXPECT_EQ(AviDscMon::GetMonLevel(), 1u);
    testing::internal::CaptureStdout();
    // Prints nothing, but as this machine's first trace it starts the monitor and lists the group.
    // Without it the switch below would find no "AVI" group.
    AviDscMon::PrintStart(AviDscMon::kPrefixDscIf, "Init");  // off, as after a power-on
    // Kept in a variable and checked after the capture is closed, because the message of a failed
    // check would otherwise end up in the captured text.
    const bool listed = MonLib::SetFilterFlag("AVI", "MSG", 1) == 0;
    AviDscMon::PrintStart(AviDscMon::kPrefixDscIf, "Init");
    MonLib::SetFilterFlag("AVI", "MSG", 0);
    const std::string traced = testing::internal::GetCapturedStdout();
    testkit::end_machine();
    EXPECT_TRUE(listed);
    // One line for two calls: the first came while the channel was off.
    EXPECT_EQ(traced, "[AVI][DSC IF] Init : START\r\n");
}
