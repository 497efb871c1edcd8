// The "MON>" console driven as a user would: command lines in, answers out, through the
// companion's end of the console rings.
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console_fixture.h"
#include "mpr/memlib/mem_base.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/monitor.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/onew.h"

using mprtest::ConsoleTest;

namespace {
std::string hex8(const void* p) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)));
    return text;
}
// The names "?" lists, with how often each is listed.
std::map<std::string, int> listed_names(const std::string& listing) {
    std::map<std::string, int> names;
    std::string word;
    for (char c : listing + "\n") {
        if (c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty() && word != "?" && word != "MON>") ++names[word];
            word.clear();
        } else {
            word += c;
        }
    }
    return names;
}
}  // namespace

TEST_F(ConsoleTest, GreetsWithBannerAndPrompt) {
    EXPECT_NE(m_banner.find("**** RA-ZO Monitor Program ****"), std::string::npos) << m_banner;
    EXPECT_NE(m_banner.find("MON>"), std::string::npos);
}

TEST_F(ConsoleTest, UnknownCommandsAndBadArgumentsGetTheirTexts) {
    EXPECT_NE(Run("NOSUCH 1 2").find(" ??? NOSUCH\r\n"), std::string::npos);
    EXPECT_NE(Run("SW 10F08C00").find(": Few argument(s)."), std::string::npos);
    EXPECT_NE(Run("DH 10F08C01").find(": Illegal Address."), std::string::npos);
    EXPECT_NE(Run("D zz").find(": Illegal Address."), std::string::npos);
    EXPECT_NE(Run("FLT").find("Illegal Paramter"), std::string::npos);
    EXPECT_NE(Run("FLT NOGROUP LIST").find("NOGROUP : Unknown Group"), std::string::npos);
    EXPECT_NE(Run("LOG NOSUCH").find("???"), std::string::npos);
    EXPECT_NE(Run("TG x 1").find("Illegal argument"), std::string::npos);
}

TEST_F(ConsoleTest, OverlongLinesKeepTheirFirst511Characters) {
    std::string answer = Run(std::string(600, 'A'));
    EXPECT_NE(answer.find(" ??? " + std::string(511, 'A') + "\r\n"), std::string::npos);
}

TEST_F(ConsoleTest, MemoryCommandsStayInsideMappedAreas) {
    // Addresses outside every mapped area, or running off the end of one, end the command.
    for (const char* line : {"D 0", "D FFFFFFF0 20", "DW 10000000", "SW 1000 1", "FIL 0 0 10", "DW 10F0FFFC 2"}) {
        EXPECT_NE(Run(line).find(": Illegal Address."), std::string::npos) << line;
    }
}

TEST_F(ConsoleTest, SetThenDumpInTheWorkArea) {
    UInt32 physical = 0, size = 0;
    void* logical = nullptr;
    ASSERT_GT(MemInfo::GetArea(4, &physical, &logical, &size), 0u);  // "DMsg", free for scratch use
    std::string at = hex8(logical);
    std::string set = Run("SW " + at + " 41424344 11223344");
    EXPECT_NE(set.find("OK"), std::string::npos) << set;
    EXPECT_EQ(static_cast<UInt32*>(logical)[0], 0x41424344u);
    std::string words = Run("DW " + at + " 2");
    EXPECT_NE(words.find(at + ": 41424344 11223344"), std::string::npos) << words;
    std::string bytes = Run("D " + at + " 4");
    EXPECT_NE(bytes.find(": 44 43 42 41"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("DCBA"), std::string::npos);
    Run("FIL SET 8 1 2");
    Run("FIL 10 " + at + " 8");
    EXPECT_EQ(std::memcmp(logical, "\x10\x10\x12\x12\x14\x14\x16\x16", 8), 0);
    std::string cmp = Run("FIL CMP 10 " + at + " 8");
    EXPECT_NE(cmp.find("Total : 00000000"), std::string::npos) << cmp;
    static_cast<UInt8*>(logical)[3] = 0;
    cmp = Run("FIL CMP 10 " + at + " 8");
    EXPECT_NE(cmp.find("    12 >> 00 at "), std::string::npos) << cmp;
    EXPECT_NE(cmp.find("Total : 00000001"), std::string::npos);
}

TEST_F(ConsoleTest, FillWidthsInEveryWrittenForm) {
    UInt32 physical = 0, size = 0;
    void* logical = nullptr;
    ASSERT_GT(MemInfo::GetArea(4, &physical, &logical, &size), 0u);
    std::string at = hex8(logical);
    struct Case {
        const char* width;
        const char* answer;  // empty: refused
        const char* bytes;   // FIL 10 at 8 bytes with repeat 0 and step 1, as memory holds them
    };
    const Case cases[] = {
        {"8", "  FIL SET 8BIT 00000000 00000001", "\x10\x11\x12\x13\x14\x15\x16\x17"},
        {"16", "  FIL SET 16BIT 00000000 00000001", "\x11\x10\x13\x12\x15\x14\x17\x16"},
        {"10", "  FIL SET 16BIT 00000000 00000001", "\x11\x10\x13\x12\x15\x14\x17\x16"},
        {"32", "  FIL SET 32BIT 00000000 00000001", "\x13\x12\x11\x10\x17\x16\x15\x14"},
        {"20", "  FIL SET 32BIT 00000000 00000001", "\x13\x12\x11\x10\x17\x16\x15\x14"},
        {"24", "", nullptr},
        {"64", "", nullptr},
        {"0", "", nullptr},
        {"x8", "", nullptr},
    };
    for (const Case& c : cases) {
        Run("FIL SET 8 0 1");  // a known width before each case
        std::string answer = Run(std::string("FIL SET ") + c.width + " 0 1");
        if (c.bytes == nullptr) {
            EXPECT_NE(answer.find(" : Illegal argument\r\n"), std::string::npos) << c.width << answer;
            continue;
        }
        EXPECT_NE(answer.find(c.answer), std::string::npos) << c.width << answer;
        std::memset(logical, 0, 8);
        Run("FIL 10 " + at + " 8");
        EXPECT_EQ(std::memcmp(logical, c.bytes, 8), 0) << c.width;
        EXPECT_NE(Run("FIL CMP 10 " + at + " 8").find("Total : 00000000"), std::string::npos) << c.width;
    }
    // A refused width keeps the one set before; a negative step counts down.
    Run("FIL SET 8 0 1");
    Run("FIL SET 24 0 1");
    EXPECT_NE(Run("FIL SET 8 1 -1").find("  FIL SET 8BIT 00000001 FFFFFFFF"), std::string::npos);
    Run("FIL 10 " + at + " 4");
    EXPECT_EQ(std::memcmp(logical, "\x10\x10\x0F\x0F", 4), 0);
    Run("FIL SET 8 0 1");
}

TEST_F(ConsoleTest, NumbersWiderThan32BitsAreRefusedNotCut) {
    // Cut to its low 32 bits, each of these numbers would name the scratch area (or a
    // small count or time); the command must refuse it and leave memory as it was.
    UInt32 physical = 0, size = 0;
    void* logical = nullptr;
    ASSERT_GT(MemInfo::GetArea(4, &physical, &logical, &size), 0u);
    const std::string at = hex8(logical);
    struct Case {
        std::string line;
        const char* answer;
    };
    const Case cases[] = {
        {"SW 1" + at + " 41424344", ": Illegal Address."},
        {"S 0x1" + at + " 41", ": Illegal Address."},
        {"S " + at + " 100000041", " : Illegal argument"},
        {"D 1" + at, ": Illegal Address."},
        {"DW " + at + " 100000001", ": Illegal Address."},
        {"FIL 10 1" + at + " 8", " : Illegal argument"},
        {"FIL 100000010 " + at + " 8", " : Illegal argument"},
        {"FIL 10 " + at + " 100000008", " : Illegal argument"},
        {"FIL SET 8 100000001 1", " : Illegal argument"},
        {"FIL SET 8 zz 1", " : Illegal argument"},
        {"FIL SET 8 0 -100000001", " : Illegal argument"},
        {"TG 4294967297 1", " : Illegal argument"},
        {"TG 1 4294967297", " : Illegal argument"},
    };
    Run("FIL SET 8 0 1");
    for (const Case& c : cases) {
        std::memset(logical, 0x5A, 8);
        std::string answer = Run(c.line);
        EXPECT_NE(answer.find(c.answer), std::string::npos) << c.line << answer;
        EXPECT_EQ(answer.find("TG:["), std::string::npos) << c.line;
        EXPECT_EQ(std::memcmp(logical, "\x5A\x5A\x5A\x5A\x5A\x5A\x5A\x5A", 8), 0) << c.line;
    }
    // The refused settings kept the ones before; leading zeros are no extra width.
    Run("FIL 10 " + at + " 4");
    EXPECT_EQ(std::memcmp(logical, "\x10\x11\x12\x13", 4), 0);
    std::string words = Run("DW 000000000" + at + " 00000000001");
    EXPECT_NE(words.find(at + ": 13121110"), std::string::npos) << words;
}

TEST_F(ConsoleTest, PrintChannelFormats) {
    MonCtrl on("T][MSG", true);
    MonCtrl off("T][DBG", false);
    const UInt8 data[5] = {'A', 'B', 'C', 'D', 'E'};
    auto print_all = [&](const MonCtrl& ch) {
        ch.PutHex(12, 0xABCDEF01);
        ch.PutChar('|');
        ch.PutDecWidth(3, 7);
        ch.PutChar('|');
        ch.PutDecWidth(2, 12345);
        ch.PutChar('|');
        ch.PutStrWidth("abcdef", 3);
        ch.PutStrWidth("ab", 4);
        ch.PutStrWidth(nullptr, 2);  // nothing to print: blanks only
        ch.PutChar('|');
        ch.Log("text");
        ch.Dump(0x100E, data, 5, false);
    };
    m_link.read();
    print_all(off);
    MonLib::PutStr("END\r\n");
    EXPECT_EQ(m_link.read_until("END\r\n", kTimeout), "END\r\n") << "a disabled channel prints nothing";
    print_all(on);
    MonLib::PutStr("END\r\n");
    const std::string expected = "ABCDEF01|007|12345|abcab    |[T][MSG]text\r\n"
                                 " 00001000 | " + std::string(14 * 3, ' ') + "41 42 | " + std::string(14, ' ') + "AB\r\n"
                                 " 00001010 | 43 44 45 " + std::string(13 * 3, ' ') + "| CDE" + std::string(13, ' ') +
                                 "\r\nEND\r\n";
    EXPECT_EQ(m_link.read_until("END\r\n", kTimeout), expected);
}

TEST_F(ConsoleTest, SubCommandHelpPadsToTheLongestName) {
    static const MonCmdTbl table[] = {
        {"A", [](long, char**) { return 7; }, "first"},
        {"LONGER", [](long, char**) { return 8; }, "second"},
        {nullptr, nullptr, nullptr},
    };
    m_link.read();
    char help[] = "??", a[] = "a", none[] = "B";
    char* words[] = {help};
    EXPECT_EQ(MonLib::ExecSubCmd(table, 1, words), 1);
    words[0] = a;
    EXPECT_EQ(MonLib::ExecSubCmd(table, 1, words), 7);
    words[0] = none;
    EXPECT_EQ(MonLib::ExecSubCmd(table, 1, words), 0);
    EXPECT_EQ(MonLib::ExecSubCmd(table, 0, words), 0);
    MonLib::PutStr("END");
    EXPECT_EQ(m_link.read_until("END", kTimeout), "A      : first\r\nLONGER : second\r\n???\r\n: Few argument(s).\r\nEND");
}

TEST_F(ConsoleTest, FullOutputRingGetsTheOverflowMarkerAndDropsTheRest) {
    m_link.read();
    // Nobody reads while this is written: the ring holds 19,439 bytes; with 64 free the
    // marker goes in and whatever follows is dropped.
    std::string flood(20000, 'x');
    MonLib::PutStr(flood.c_str());
    MonLib::PutStr("LOST");
    std::string got = m_link.read();
    const std::string marker = "\r\n\r\n##############\r\n###OVERFLOW###\r\n##############\r\n\r\n";
    ASSERT_EQ(got.size(), 19439u - 64u + marker.size());
    EXPECT_EQ(got.substr(0, 19439 - 64), std::string(19439 - 64, 'x'));
    EXPECT_EQ(got.substr(19439 - 64), marker);
    // Once read, the ring takes text again.
    EXPECT_NE(Run("GETHOME").find("[HOME DIR] "), std::string::npos);
}

TEST_F(ConsoleTest, ThrottleWaitsForTheReaderAfterItsCount) {
    Run("GIRI HALF");
    static std::atomic<bool> s_done{false};
    s_done = false;
    auto writer = [](void*) -> int {
        std::string text(8000, 'y');
        MonLib::PutStr(text.c_str());
        s_done = true;
        return 0;
    };
    MprUtil_Thread thread(writer, nullptr, 31);
    ASSERT_EQ(thread.Start(), 0);
    // Unread, the writer stops once the count is passed, however long the reader takes.
    // Everything the console printed before it counted too (the start-up lines of the
    // media core's modules, the banner, the prompts and answers), so the first part is
    // shorter than the count by that text.
    sys::sleep_ns(30LL * 1000 * 1000 * 1000);
    EXPECT_FALSE(s_done.load());
    std::string first = m_link.read();
    EXPECT_GT(first.size(), 1024u);
    EXPECT_LE(first.size(), 2049u);
    // From an emptied ring the count starts at 0: 2,048 characters pass, the 2,049th is
    // stored and then waits.
    sys::sleep_ns(30LL * 1000 * 1000 * 1000);
    EXPECT_FALSE(s_done.load());
    std::string second = m_link.read();
    EXPECT_EQ(second.size(), 2049u);
    first += second;
    // A reader that stalls for a minute (600 tests) is logged.
    UInt32 before = log_template::m_pLogMngInfo->index;
    sys::sleep_ns(70LL * 1000 * 1000 * 1000);
    bool stalled = false;
    for (UInt32 i = before; i != log_template::m_pLogMngInfo->index; i = (i + 1) % log::GetTableNum()) {
        const UInt8* r = reinterpret_cast<const UInt8*>(log_template::m_pBuffer) + i * 16;
        if (r[5] == 253 && (r[6] | r[7] << 8) == 4096) stalled = true;
    }
    EXPECT_TRUE(stalled);
    // Read as it comes: everything arrives and the writer ends.
    std::string all = first + m_link.read_until(std::string(1, 'y'), kTimeout);
    for (int i = 0; i < 100 && all.size() < 8000; ++i) all += m_link.read_until("y", kTimeout);
    EXPECT_EQ(all.find_first_not_of('y'), std::string::npos);
    EXPECT_EQ(all.size(), 8000u);
    thread.Join();
    EXPECT_TRUE(s_done.load());
    Run("GIRI OFF");
}

TEST_F(ConsoleTest, OnewShowsTheCounters) {
    std::string answer = Run("onew");
    EXPECT_NE(answer.find("NEW - DELETE count: "), std::string::npos) << answer;
    EXPECT_NE(answer.find("NEW PEAK (+Header): "), std::string::npos);
    EXPECT_NE(Run("ONEW LIST").find("Please define 'ONEW_LIST' in /source/misc/onew"), std::string::npos);
}

namespace {

// Every registered group's flags as they were, put back at the end of a case that switches
// them (the flags are the modules' own, which a start does not set again).
class SavedFilterFlags {
public:
    SavedFilterFlags() {
        for (const MonFltGrp* g = MonFlt::a_FlgGrp; g->name != nullptr; ++g) {
            for (const MonFltTbl* f = g->table; f != nullptr && f->name != nullptr; ++f) m_flags.emplace_back(f->flag, *f->flag);
        }
    }
    ~SavedFilterFlags() {
        for (const auto& [flag, value] : m_flags) *flag = value;
    }

private:
    std::vector<std::pair<bool*, bool>> m_flags;
};

}  // namespace

TEST_F(ConsoleTest, FilterGroupsSwitchTheFlags) {
    SavedFilterFlags saved;
    ASSERT_FALSE(Mem_Base::m_bInfo);
    std::string answer = Run("FLT MEM INFO ON");
    EXPECT_NE(answer.find("\"MEM\" \"INFO\" ON"), std::string::npos) << answer;
    EXPECT_TRUE(Mem_Base::m_bInfo);
    answer = Run("FLT mem LIST");
    EXPECT_NE(answer.find("\r\n  ERROR ON"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\r\n  INFO ON"), std::string::npos);
    Run("FLT MEM ALLOFF");
    EXPECT_FALSE(Mem_Base::m_bError);
    EXPECT_NE(Run("FLT MEM NOFLAG ON").find("NOFLAG : Unknown Flag"), std::string::npos);
    EXPECT_NE(Run("FLT MEM INFO MAYBE").find(" ???."), std::string::npos);
    EXPECT_NE(Run("FLT LIST").find("MEMI"), std::string::npos);
    Run("FLT ALLON");
    EXPECT_TRUE(Mem_Base::m_bError);
    EXPECT_EQ(MonLib::SetFilterFlag("mem", "warning", 0), 0);
    EXPECT_FALSE(Mem_Base::m_bWarning);
    EXPECT_EQ(MonLib::SetFilterFlag("mem", "nothing", 1), -1);
    EXPECT_EQ(MonLib::SetFilterFlag("nogroup", "INFO", 1), -1);
}

TEST_F(ConsoleTest, PrefixRunsSubCommandsOfOneCommand) {
    std::string answer = Run("PREFIX MEMI", "MEMI>");
    EXPECT_NE(answer.find("MEMI>"), std::string::npos);
    answer = Run("Info", "MEMI>");
    EXPECT_NE(answer.find(" *** Memory Mapping Informations ***"), std::string::npos) << answer;
    EXPECT_NE(Run("PREFIX NOSUCH", "MEMI>").find("?NOSUCH"), std::string::npos);
    Run("PREFIX");  // back to MON>
    EXPECT_NE(Run("?").find("PREFIX"), std::string::npos);
}

TEST_F(ConsoleTest, DetachedCommandsGiveThePromptBack) {
    int64_t start = sys::monotonic_ns();
    std::string answer = Run("cproc TG 1000 5");
    EXPECT_LT(sys::monotonic_ns() - start, 1000LL * 1000 * 1000) << "the prompt waited for the timing loop";
    std::string lines = m_link.read_until("TG:[5/5] ... 1000 msec has passed", kTimeout);
    EXPECT_NE((answer + lines).find("TG:[1/5] ... 1000 msec has passed"), std::string::npos);
    EXPECT_GE(sys::monotonic_ns() - start, 5000LL * 1000 * 1000);
}

TEST_F(ConsoleTest, HelpListsStandardAndRegisteredCommands) {
    std::string names = Run("?");
    EXPECT_NE(names.find("D\tDH\tDW\tS\tSH\tSW\tCHBPS\tPREFIX\r\n"), std::string::npos) << names;
    EXPECT_NE(names.find("ONEW"), std::string::npos);
    EXPECT_NE(Run("? GIRI").find("GIRI GIRI Monitor: GIRI [ON/OFF/HALF]"), std::string::npos);
    std::string all = Run("??");
    EXPECT_NE(all.find("GETHOME : Get Home Dir: GETHOME"), std::string::npos) << all;
    EXPECT_NE(all.find("D       : Dump byte"), std::string::npos);
    std::string sub = Run("LOG ??");
    EXPECT_NE(sub.find("SetMask : SetMask pattern"), std::string::npos) << sub;
    EXPECT_NE(Run("LOG ? Ring").find("<ON|OFF>"), std::string::npos);
    EXPECT_NE(Run("LOG").find(": Few argument(s)."), std::string::npos);
}

TEST_F(ConsoleTest, SmallStandardCommands) {
    EXPECT_NE(Run("GETHOME").find("[HOME DIR] "), std::string::npos);
    EXPECT_NE(Run("CLS").find("\x1b[2J\r\n"), std::string::npos);
    EXPECT_NE(Run("CHBPS").find("CHBPS  : BPS = 0"), std::string::npos);
    EXPECT_NE(Run("CHBPS 115200").find(" : illegal value"), std::string::npos);
    EXPECT_NE(Run("GIRI HALF").find("GIRI HALF"), std::string::npos);
    EXPECT_NE(Run("GIRI OFF").find("GIRI OFF"), std::string::npos);
    EXPECT_NE(Run("MMAP OFF").find("NOT ALLOCATED"), std::string::npos);
    EXPECT_NE(Run("MMAP ON 10F00001 1000").find("PHYSICAL ADDR MUST BE ALIGNED WITH 4KB."), std::string::npos);
    std::string mapped = Run("MMAP ON 10F0F000 1000");
    EXPECT_NE(mapped.find("PHYSICAL ADDR : 10F0F000"), std::string::npos) << mapped;
    EXPECT_NE(Run("MMAP ON 10F0F000 1000").find("[Already Mapped]"), std::string::npos);
    // OFF unmaps without a word of its own: the window is gone and may be mapped again.
    std::string off = Run("MMAP OFF");
    EXPECT_EQ(off.find("NOT ALLOCATED"), std::string::npos) << off;
    EXPECT_EQ(off.find("MMAP"), std::string::npos) << off;
    EXPECT_NE(Run("MMAP INFO").find("NOT ALLOCATED"), std::string::npos);
    EXPECT_NE(Run("MMAP ON 10F0F000 1000").find("PHYSICAL ADDR : 10F0F000"), std::string::npos);
    Run("MMAP OFF");
    // EMC runs detached, so its answer may follow the prompt. No such register page here.
    std::string emc = Run("EMC INIT");
    emc += m_link.read_until("MAP FAILED", kTimeout);
    EXPECT_NE(emc.find("MAP FAILED"), std::string::npos);
}

TEST_F(ConsoleTest, EchoShowsWhatIsTyped) {
    Run("ECHO ON");
    std::string answer = Run("GETHOME");
    EXPECT_NE(answer.find("GETHOME\r\n[HOME DIR]"), std::string::npos) << answer;
    m_link.write("AB\bC");
    std::string echoed = m_link.read_until("\b \bC", kTimeout);
    EXPECT_NE(echoed.find("AB\b \bC"), std::string::npos);
    m_link.write("\x03");
    EXPECT_NE(m_link.read_until("^C\r\nMON>", kTimeout).find("^C"), std::string::npos);
    Run("ECHO OFF");
}

TEST_F(ConsoleTest, RegistryIsBounded) {
    // Distinct names: a name already registered takes no second row.
    static char names[MonLib::kMaxCmd][8];
    int added = 0;
    while (added < MonLib::kMaxCmd) {
        std::snprintf(names[added], sizeof names[added], "X%d", added);
        if (MonLib::AddCmd(names[added], nullptr, nullptr) != 1) break;
        ++added;
    }
    EXPECT_LT(added, MonLib::kMaxCmd);
    std::string answer = m_link.read_until("Over Flow Monitor Command Buffer", kTimeout);
    EXPECT_NE(answer.find("\r\nOver Flow Monitor Command Buffer\r\n"), std::string::npos);
    static char group_names[MonLib::kMaxFilterGroup + 1][8];
    static MonFltTbl none[] = {{nullptr, nullptr}};
    int groups = 0;
    while (groups < MonLib::kMaxFilterGroup) {
        std::snprintf(group_names[groups], sizeof group_names[groups], "G%d", groups);
        if (MonLib::AddFilterGroup(group_names[groups], none) != 0) break;
        ++groups;
    }
    EXPECT_LT(groups, MonLib::kMaxFilterGroup);
    std::snprintf(group_names[groups], sizeof group_names[groups], "G%d", groups);
    EXPECT_EQ(MonLib::AddFilterGroup(group_names[groups], none), -1);
    EXPECT_EQ(MonLib::AddFilterGroup("G0", none), 0) << "registered already";
}

TEST_F(ConsoleTest, SecondStartRegistersEveryCommandOnce) {
    std::map<std::string, int> first = listed_names(Run("?"));
    std::map<std::string, int> groups = listed_names(Run("FLT LIST"));
    ASSERT_GT(first.count("LOG"), 0u);
    MprCoreInitData data = mprtest::machine_init_data();
    for (int start = 2; start <= 4; ++start) {
        ASSERT_EQ(MprCore::Init(&data), 0u) << start;
        std::string started = Run("CLS");  // what the start printed
        EXPECT_NE(started.find("**** RA-ZO Monitor Program ****"), std::string::npos) << started;
        EXPECT_EQ(started.find("Over Flow Monitor Command Buffer"), std::string::npos) << start << started;
        std::string answer = Run("?");
        EXPECT_EQ(answer.find("Over Flow Monitor Command Buffer"), std::string::npos) << start << answer;
        std::map<std::string, int> again = listed_names(answer);
        for (const auto& [name, count] : first) EXPECT_EQ(again.count(name), 1u) << name << " gone at start " << start;
        for (const auto& [name, count] : again) EXPECT_EQ(first.count(name), 1u) << name << " new at start " << start;
        for (const auto& [name, count] : again) EXPECT_EQ(count, 1) << name << " after start " << start;
        std::map<std::string, int> groups_again = listed_names(Run("FLT LIST"));
        for (const auto& [name, count] : groups) EXPECT_EQ(groups_again.count(name), 1u) << name << " gone at start " << start;
        for (const auto& [name, count] : groups_again) EXPECT_EQ(count, 1) << name << " after start " << start;
    }
    // A command registered again keeps its first row: the same handler answers.
    EXPECT_EQ(MonLib::AddCmd("log", nullptr, "another"), 1);
    EXPECT_NE(Run("LOG").find(": Few argument(s)."), std::string::npos);
    EXPECT_EQ(listed_names(Run("?")).size(), first.size());
}

TEST_F(ConsoleTest, UserFunctionRunsOnTheConsoleLoop) {
    static std::atomic<long> s_calls{0};
    auto counter = [](long argument) -> long {
        s_calls = argument;
        return argument + 1;
    };
    ASSERT_EQ(MonLib::SetUserFunc(counter, 100), 1);
    EXPECT_EQ(MonLib::SetUserFunc(counter, 0), 0);
    Run("GETHOME");
    EXPECT_GT(s_calls.load(), 100);
    EXPECT_EQ(MonLib::SetUserFunc(nullptr, 0), 1);
}
