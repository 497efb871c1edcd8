// The Fsys debug console ("dfs debug fsys ...") and the information dump: the help text,
// argument errors, the format override, register words through "/dev/mem", the device
// locks held from the console, and the dump before the start and of a pulled card.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fs/fsys/fsys_dep.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "fs/mediamount/mediamount.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"

using namespace fsystest;
using sim::CardKind;

namespace {

// Runs one console line ("formatflags fat16 64") and answers what it printed.
std::string console(const std::string& line) {
    std::vector<std::string> words{"fsys"};
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    struct Call {
        std::vector<char*>* argv;
    } call{&argv};
    return capture(
        [](void* p) {
            auto* c = static_cast<Call*>(p);
            Fsys_SetDebug(int32_t(c->argv->size()), c->argv->data());
        },
        &call);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(FsysConsoleWords, WithoutACommandTheHelpTextAndUnknownWordsDoNothing) {
    std::string help = console("");
    EXPECT_EQ(help.rfind("\ndfs debug fsys [command...]\n\ncommand:\n  common  bit\n", 0), 0u) << help;
    EXPECT_TRUE(has(help, "  setflag flag-name flag\n\n")) << help;
    EXPECT_FALSE(has(help, "resp")) << "the tester commands are not listed";
    EXPECT_EQ(console("nosuchcommand 1 2"), "");
}

TEST(FsysConsoleWords, ArgumentErrorsAnswerTheirNumbersAndChangeNothing) {
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"port 3 0x1000", "error(177)\n"},   {"port 4 0x1002", "error(184)\n"}, {"port 4", "error(170)\n"},
        {"port 2 0x1001 5", "error(184)\n"}, {"common", "error(101)\n"},        {"dump", "error(322)\n"},
        {"vxstat q", "error(379)\n"},        {"debugdevice 45 1", "device id over DEVICEID_MAX(45)\n"},
        {"set_rw_error 1 2", "argv error. command format\n  set_rw_error ${ID} ${Media} ${LBA} ${Size} ${flag}\n"},
    };
    uint32_t before = g_fsys.debug_switch[44];
    for (const Case& c : cases) EXPECT_EQ(console(c.line), c.text) << c.line;
    EXPECT_EQ(g_fsys.debug_switch[44], before);
    EXPECT_TRUE(has(console("setflag nosuch 1"), "support flags \n\tdepend_trace\n")) << "the flag names are listed";
    EXPECT_EQ(console("setflag depend_trace 0x10"), "set depend_trace = 00000010\n");
    EXPECT_EQ(g_fsysDependTrace, 0x10u);
    console("setflag depend_trace 0");
    EXPECT_EQ(console("debugdevice 19 0x4"), "Debug Flag Set (Value 0x4) to DeviceID 19\n");
    EXPECT_EQ(g_fsys.debug_switch[19], 4u);
    console("debugdevice 19 0");
}

// The capacity and vendor checks answer "not supported" for a known medium and name a missing
// or unknown one; "mm" hands its group to the media-mount layer; "vxifon" keeps the card's
// power.
TEST(FsysConsoleWords, TheMediaCheckAndMountRowsAnswerTheirTexts) {
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"mediachkcapa vx", "mediachkcapa Result = 0x80000011\n"},
        {"mediachkvendor mmc", "mediachkvendor Result = 0x80000011\n"},
        {"mediachkcapa", "error:\n mediachkcapa [media]\n"},
        {"mediachkvendor sdx", "error: invalid media type (sdx)\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(console(c.line), c.text) << c.line;
    EXPECT_EQ(console("mm").rfind("few argument\nsupport cmd is \n", 0), 0u) << console("mm");
    EXPECT_TRUE(has(console("mm nosuch"), "cmd ng \"nosuch\"\n")) << console("mm nosuch");
    EXPECT_EQ(console("vxifon"), "VXIF power off\n");
    MediaMountVX_SetKeepPower(0);
}

TEST(FsysConsoleWords, FormatFlagsBuildTheOverrideOfTypeAndClusterCodes) {
    struct Case {
        const char* line;
        uint32_t value;
        const char* text;
    };
    const Case cases[] = {
        {"formatflags fat16 64", 0x720, "fsType            : fat16\nSectorsPerCluster : 64\n"},
        {"formatflags exfat 65536", 0xF40, "fsType            : exfat\nSectorsPerCluster : 65536\n"},
        {"formatflags fat32", 0x30, "fsType            : fat32\nSectorsPerCluster : auto\n"},
        {"formatflags ntfs 3", 0, "fsType            : auto\nSectorsPerCluster : auto\n"},
        {"formatflags fat12 1", 0x110, "fsType            : fat12\nSectorsPerCluster : 1\n"},
        {"formatflags", 0, "fsType            : auto\nSectorsPerCluster : auto\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(console(c.line), c.text) << c.line;
        EXPECT_EQ(g_fsysNandFormatOverride, c.value) << c.line;
    }
}

TEST(FsysDumpBeforeStart, AnswersUninitialisedAndShowsNoDrive) {
    machine("fsys-dump-early");
    int32_t result = 0;
    std::string out = capture([](void* r) { *static_cast<int32_t*>(r) = fsysDep_DumpInfo(); }, &result);
    EXPECT_EQ(uint32_t(result), 0x80000010u);
    EXPECT_TRUE(has(out, "******** Fsys - ")) << out;
    EXPECT_FALSE(has(out, "drive info")) << out;
}

class FsysConsoleCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat");
        machine("fsys-console");
        fat_image("sd.img", 16, 64);
        insert(CardKind::Sd, "sd.img");
        init_fsys();
        letter_ = mount("/dev/mmca");
    }
    char letter_ = 0;
};

TEST_F(FsysConsoleCard, RegisterWordsAreWrittenAndReadBackInMappedMemoryOnly) {
    // A word near the end of the machine's RAM, which nothing else uses.
    ASSERT_TRUE(hw::ram_init());
    ASSERT_NE(hw::ram_ptr(0x1FF00000, 16), nullptr);
    EXPECT_EQ(console("port 4 0x1ff00000 0x12345678"), "");
    EXPECT_EQ(hw::phys_rd32(0x1FF00000), 0x12345678u);
    EXPECT_EQ(console("port 4 0x1ff00000"), "0x1ff00000 : 0x12345678\n");
    EXPECT_EQ(console("port 2 0x1ff00002"), "0x1ff00002 : 0x1234\n");
    EXPECT_EQ(console("port 1 0x1ff00000 0x1ff"), "error(193)\n") << "a value wider than the size";
    ASSERT_FALSE(hw::is_register(0x0F000000));
    EXPECT_EQ(console("port 4 0x0f000000"), "error(184)\n") << "nothing is mapped there";
    EXPECT_EQ(console("dump 0x0f000000 4"), "error(322)\n") << "nothing is mapped there";
    std::string dump = console("dump 0x1ff00000 4");
    EXPECT_EQ(dump.rfind("1FF00000  78 56 34 12", 0), 0u) << dump;
}

TEST_F(FsysConsoleCard, ALockTakenFromTheConsoleHoldsEveryCardRequestUntilItsUnlock) {
    EXPECT_EQ(console("setmutex lock 0 9"), "Lock mutex(0)\nskip illegal mutexid(9)\n");
    EXPECT_TRUE(has(console("dumpmutex"), "DeviceMutex(0) locked\n"));
    std::atomic<bool> done{false};
    std::string path = std::string(1, letter_) + ":\\HELD.TXT";
    std::thread writer([&] {
        sys::AttachThread attach;
        write_file(path, pattern(100, 3));
        done = true;
    });
    for (int i = 0; i < 30; ++i) sys::sleep_ns(10 * 1000000ll);
    EXPECT_FALSE(done.load()) << "the request waits for the console's lock";
    EXPECT_EQ(console("setmutex unlock 0"), "Unlock mutex(0)\n");
    writer.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(console("setmutex unlock 0"), "") << "a lock the console does not hold is left alone";
    EXPECT_TRUE(has(console("dumpmutex"), "DeviceMutex(0) unlocked\n"));
}

// The card driver's tester requests reach the card-format node: without a card there the
// open fails with the request's line; with one the driver takes them and nothing is said.
TEST_F(FsysConsoleCard, TheTesterRequestsReachTheCardDriverAndSayWhatRefusedThem) {
    const struct {
        const char* word;
        int line;
    } rows[] = {
        {"resp", 731}, {"conn", 751}, {"jstatus", 781}, {"jtransprinton", 801},
        {"jlogadrs", 822}, {"jclose", 840}, {"jstop", 861},
    };
    for (const auto& row : rows)
        EXPECT_EQ(console(row.word), " [fsys] err line(" + std::to_string(row.line) + ")\n") << row.word;
    fat_image("vx.img", 16, 16);
    insert(CardKind::Vx, "vx.img");
    // The card's driver takes each request: nothing to say.
    for (const auto& row : rows) EXPECT_EQ(console(row.word), "") << row.word;
}

// The drive dump gives the boot parameters the kit read at its mount, as the card's boot
// sector holds them.
TEST_F(FsysConsoleCard, TheDriveDumpShowsTheBootParametersOfTheMountedVolume) {
    std::vector<uint8_t> boot = host_file(media("sd.img"));
    ASSERT_GE(boot.size(), 512u);
    std::string out = console("log");
    EXPECT_TRUE(has(out, "  partition         = 0\n  BPB_SecPerClus    = " + std::to_string(boot[13]) + "\n")) << out;
    EXPECT_TRUE(has(out, "  BPB_RsvdSecCnt    = " + std::to_string(boot[14] | boot[15] << 8) + "\n")) << out;
    EXPECT_TRUE(has(out, "  BPB_RootEntCnt    = 512\n  BPB_NumFATs       = 2\n  BPB_Media         = 0xf8\n")) << out;
    char total[16];
    std::snprintf(total, sizeof total, "0x%08x", unsigned(boot[32] | boot[33] << 8 | boot[34] << 16 | boot[35] << 24));
    EXPECT_TRUE(has(out, std::string("  BPB_TotSec16/32   = ") + total + "\n")) << out;
    EXPECT_TRUE(has(out, "  BPB_FATSz16/32    = " + std::to_string(boot[22] | boot[23] << 8) + "\n")) << out;
    EXPECT_TRUE(has(out, "  BPB_RootClus      = 0\n  BPB_FSInfo        = 0\n  BPB_BkBootSec     = 0\n")) << out;
}

TEST_F(FsysConsoleCard, TheDumpShowsTheDriveAndAPulledCardAsNoMedium) {
    std::string out = console("log");
    EXPECT_TRUE(has(out, "drive info : ")) << out;
    EXPECT_TRUE(has(out, "  device type       = MMCP\n") || has(out, "  device type       = ")) << out;
    EXPECT_TRUE(has(out, "$ FSYSLOG {")) << out;
    EXPECT_TRUE(has(out, "$ MUTEXLOG {\nDeviceMutex(0) unlocked")) << out;
    sim::cardslot_remove(CardKind::Sd);
    // The next request finds the card gone.
    std::string path = std::string(1, letter_) + ":\\GONE.TXT";
    for (int i = 0; i < 50 && !has(console("log"), " nom"); ++i) {
        write_file(path, pattern(16, 1));
        sys::sleep_ns(20 * 1000000ll);
    }
    std::string pulled = console("log");
    size_t status = pulled.find("  device status     =");
    ASSERT_NE(status, std::string::npos) << pulled;
    EXPECT_TRUE(has(pulled.substr(status, pulled.find('\n', status) - status), " nom")) << pulled;
}

}  // namespace

