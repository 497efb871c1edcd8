// The accessor's debug console, typed into a started media core's "MON>" console as
// "AVI AVI <command>": the commands that need no accessor, and the index of a mounted card
// created, filled with stills, read back, edited and closed through the console.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/port/tests/avi_fsys_file_layer.h"
#include "avindex/lib/avi_host_port.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"

namespace acsr_console_test {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class AviAcsrConsole : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "avi-acsr-console"; }
    void SetUp() override {
        ConsoleTest::SetUp();
        CS_AviMon::InstallConsole();
    }
    void TearDown() override {
        if (m_acsr != nullptr) {
            EXPECT_EQ(m_acsr->DeleteEditor(), 0u);
            delete m_acsr;
        }
        m_mgr.Stop();
        CS_AviMon::m_DispFlg = 0;
        CS_AviMon::m_DispApiCall = 0;
        CS_AviMon::RemoveConsole();
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path("/avi-acsr-console"), ec);
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
        ConsoleTest::TearDown();
    }
    // A FAT card with the stills "DCIM/101VXDCF/DSC0000<n>.JPG" (n from 1 to 3, of 1000 + n
    // bytes), mounted, and the manager and a writable accessor of it made.
    void StartCard() {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mmd", "mcopy");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        m_letter = fsystest::mount_card("", &m_image, [&] {
            Mtools("mmd x:/DCIM x:/DCIM/101VXDCF");
            std::filesystem::create_directories(sys::host_path("/avi-acsr-console", true));
            for (int n = 1; n <= 3; ++n) {
                const std::string name = "DSC0000" + std::to_string(n) + ".JPG";
                const std::string file = sys::host_path("/avi-acsr-console/" + name, true);
                std::ofstream(file, std::ios::binary) << std::string(1000 + n, 'x');
                Mtools("mcopy " + file + " x:/DCIM/101VXDCF/" + name);
            }
        });
        ASSERT_NE(m_letter, 0);
        // The started media core installed its file layer, which knows no manager of this
        // card: the card's drive is served by the layer over Fsys.
        CS_AviFileIf::SetFileLayer(AviFsysFileLayer());
        ASSERT_NO_FATAL_FAILURE(m_mgr.Start(true));
        m_acsr = new CS_AviAcsr;
        CS_AviAcsrInitParam p{};
        std::snprintf(p.prefix, sizeof p.prefix, "%c:", m_letter);
        p.separator = '/';
        p.ownerId = 0x0613;
        for (uint8_t& f : p.contSupport) f = 1;
        p.deviceType = 3;
        p.editEntryCount = 64;
        ASSERT_EQ(m_acsr->Init(&p), 0u);
        m_acsr->SetReadOnlyFlag(0);
    }
    void Mtools(const std::string& command) {
        std::string out;
        ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + command, &out), 0) << command << "\n" << out;
    }
    std::string Avi(const std::string& words) { return Run("AVI AVI " + words); }
    std::string Path(const char* file) { return std::string(1, m_letter) + ":/DCIM/101VXDCF/" + file; }

    std::string m_image;
    char m_letter = 0;
    avitest::AcsrMgrScope m_mgr;
    CS_AviAcsr* m_acsr = nullptr;
};

TEST_F(AviAcsrConsole, TheCommandsWithoutAnAccessorAnswerOnTheConsole) {
    const std::string monitor = Run("AVI ??");
    EXPECT_TRUE(has(monitor, "CS_AviAcsr Commands")) << "the monitor's row: " << monitor;
    EXPECT_TRUE(has(Run("AVI AVI"), ": Few argument(s)."));
    const std::string rows = Avi("??");
    EXPECT_TRUE(has(rows, "Display Message\n: AVI FLT <ON/OFF>")) << rows;
    EXPECT_TRUE(has(rows, "Dump CS_AviAcsr Fields\n: AVI INFO")) << "the second INFO row shows: " << rows;
    EXPECT_TRUE(has(rows, "Change Mod Test\n: AVI CHMOD <FilePath>")) << rows;
    struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"FLT", ": Few argument(s).\r\nDisplay Message\n: AVI FLT <ON/OFF>"},
        {"flt on", "DISPLAY MODE ON!"},
        {"FLT ON AGAIN", "DISPLAY MODE ON\r\n"},
        {"FLT OFF", "DISPLAY MODE OFF!"},
        {"API", "API CALL DISPLAY OFF"},
        {"API ON", "API CALL DISPLAY ON!"},
        {"API", "API Call DISPLAY ON"},
        {"VER", "AVIndex Accesser is not exist.\r\nAVI Block : ver.0.97.00\r\nAVI SDK     : ver.1.10.02.01\r\n"
                "AVI Format: ver.1.00.00\r\n"},
        {"TIME FFFFFFFF", "AVITime=FFFFFFFF Time=2108/02/07 06:28:15(0)\r\n"},
        {"TIME 2006/05/05 12:00:00", "Time=2006/05/05 12:00:00(0) AVITime=4098D740\r\n"},
        {"ERROR 7-8104 1012", "AV Index SDK::Unknown Function[0x00008104] Module 0x00000007 Unknown Error[0x00001012]"},
        {"ERROR 0:0003 20A", "CS_AviAcsr::Unknown Function[0x00000003] Unknown Error Code(intErrCd)[0x020A]"},
        {"ERROR 12345 1", "Valid Function is X-XXXX Format 5\r\n"},
        {"ERROR 1-0001", ": Few argument(s).\r\nError\n: AVI ERROR <FUNC:1-0001> <ERROR CODE>"},
        {"REST", "Not Support"},
        {"CREA", "CS_AviAcsr Object is not exist."},
        // the argument count is checked before the accessor is looked for
        {"READ", ": Few argument(s).\r\nReadAVIndexFile\n: AVI READ <TRUE/FALSE>"},
        {"DEL DCF 1", ": Few argument(s).\r\nRemoveRegisteredContents\n: AVI DEL"},
        {"REG 1 DCF 1 280 1E0", "CS_AviAcsr Object is not exist."},
        {"DELALL DCF FST 1", "CS_AviAcsr Object is not exist."},
        {"UNKNOWN", "???"},
    };
    for (const auto& c : cases) {
        const std::string out = Avi(c.line);
        EXPECT_TRUE(has(out, c.answer)) << c.line << ": " << out;
    }
    // Forms TIME does not take print nothing.
    for (const char* line : {"TIME 2006/13/05 12:00:00", "TIME 2006-05-05", "TIME 12345678Z"}) {
        const std::string out = Avi(line);
        EXPECT_FALSE(has(out, "Time=")) << line << ": " << out;
    }
    EXPECT_EQ(CS_AviMon::m_DispFlg, 0);
    EXPECT_EQ(CS_AviMon::m_DispApiCall, 1);
}

TEST_F(AviAcsrConsole, AnIndexIsMadeFilledAndEditedThroughTheConsole) {
    StartCard();
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_TRUE(has(Avi("FLT ON"), "DISPLAY MODE ON!"));
    std::string out = Avi("CREA");
    EXPECT_TRUE(has(out, "[AVI]CreateAVIndex Success")) << out;
    EXPECT_TRUE(has(Avi("READ"), ": Few argument(s).\r\nReadAVIndexFile\n: AVI READ <TRUE/FALSE>"));
    out = Avi("READ TRUE");
    EXPECT_TRUE(has(out, "[AVI]ReadAVIndexFile Success")) << out;
    // Two stills registered at once; a third name the card lacks is refused, and the
    // command stops there.
    std::string reg = Avi("REG 2 DCF 1 280 1E0");
    EXPECT_FALSE(has(reg, "Error")) << reg;
    reg = Avi("REG 2 DCF 3 280 1E0");
    EXPECT_TRUE(has(reg, "[AVI]Error RegisterDCFContent=[00000607]")) << reg;
    std::string date = Avi("DATE DCF 1");
    EXPECT_TRUE(has(date, "  ContentCount : 3\r\n")) << date;
    EXPECT_TRUE(has(date, "  Date : ")) << date;

    std::string info = Avi("INFO ORG DCF 1 1 0");
    EXPECT_TRUE(has(info, "EntryID : 00000001 00000001 00000000\r\n")) << info;
    EXPECT_TRUE(has(info, "  AccessPath : " + Path("DSC00001.JPG") + "\r\n")) << info;
    EXPECT_TRUE(has(info, "  FileSize : 1001\r\n")) << info;
    EXPECT_TRUE(has(info, "  ContCreTime : ")) << info;
    EXPECT_TRUE(has(info, "  Divided Count : ")) << info;
    EXPECT_TRUE(has(Avi("INFO PLAY DCF 1 1 0"), "DCF Folder Type is ORG Only"));
    EXPECT_TRUE(has(Avi("INFO ORG JPG 1 1 0"), "Invalid Content Type. = JPG"));

    std::string next = Avi("NEXT ORG DCF 1 1");
    EXPECT_TRUE(has(next, "  Next Exist.\r\n  NextAccessPath : " + Path("DSC00002.JPG"))) << next;
    std::string prev = Avi("PREV ORG DCF 1 1");
    EXPECT_TRUE(has(prev, "  Prev Not Exist.")) << prev;

    // The second still removed by its position, then the oldest one from the front.
    std::string del = Avi("DEL DCF 1 2");
    EXPECT_FALSE(has(del, "Error")) << del;
    EXPECT_TRUE(has(Avi("DATE DCF 1"), "  ContentCount : 2\r\n"));
    std::string delall = Avi("DELALL DCF FST 1");
    EXPECT_TRUE(has(delall, "Remove Count = 0001\r\nRemoveRegisteredContents(milliSec) = ")) << delall;
    EXPECT_TRUE(has(delall, "Flush/BackupAVIndexFile(milliSec) = ")) << delall;
    info = Avi("INFO ORG DCF 1 1 0");
    EXPECT_TRUE(has(info, "  AccessPath : " + Path("DSC00003.JPG"))) << "the one left: " << info;
    EXPECT_TRUE(has(Avi("DELALL DCF MID 1"), "Type is FST/LST"));
    EXPECT_TRUE(has(Avi("DEL JPG 1 1"), "Type is M2PS/AVC"));

    // The editor's close leaves the accessor idle whatever the editor answers; closed again
    // there, through the agent, the files are left hidden and read-only.
    Avi("CLOSE");
    out = Avi("CLOSE");
    EXPECT_TRUE(has(out, "[AVI]CloseAVIndexFile Success")) << out;
    // The owner id's change is refused by the accessor in every mode: the command ends there.
    out = Avi("MODID 1234");
    EXPECT_TRUE(has(out, "[AVI]Error ModifyModOwnerID=[0000020A]")) << out;
    EXPECT_FALSE(has(out, "Success")) << out;
    // Read back as the next session reads it.
    out = Avi("READ TRUE");
    EXPECT_TRUE(has(out, "[AVI]ReadAVIndexFile Success")) << out;
    out = Avi("DATE DCF 1");
    EXPECT_TRUE(has(out, "  ContentCount : 1\r\n")) << out;
    out = Avi("INFO ORG DCF 1 1 0");
    EXPECT_TRUE(has(out, "  AccessPath : " + Path("DSC00003.JPG"))) << out;
    Avi("CLOSE");

    // A file's system, hidden and read-only attributes inverted, and back.
    const std::string file = Path("DSC00001.JPG");
    std::string chmod = Avi("CHMOD " + file);
    EXPECT_TRUE(has(chmod, "Before:\r\narchive\r\nCreation Time    :")) << chmod;
    EXPECT_TRUE(has(chmod, "Success to Chmod System/Hidden File\r\nAfter:\r\nsystem\r\nhidden\r\nreadOnly\r\narchive\r\n"))
        << chmod;
    chmod = Avi("CHMOD " + file);
    EXPECT_TRUE(has(chmod, "After:\r\narchive\r\nCreation Time    :")) << chmod;
}

// The checks of a REG line's words, the function-call echo, the file-interface test and the
// self-test that registers stills, each answering on the console.
TEST_F(AviAcsrConsole, TheTestCommandsAndTheEchoReportEachStep) {
    StartCard();
    if (HasFatalFailure() || IsSkipped()) return;
    Avi("FLT ON");
    ASSERT_TRUE(has(Avi("CREA"), "[AVI]CreateAVIndex Success"));
    ASSERT_TRUE(has(Avi("READ 1"), "[AVI]ReadAVIndexFile Success"));
    struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"REG 1 MP4 1", "Codec Type is DCF/M2PS/AVC ."},
        {"REG 1 M2PS 1 SECAM HQ 16:9 2 3E8 0 0", "VideoType is NTSC/PAL ."},
        {"REG 1 M2PS 1 NTSC XP 16:9 2 3E8 0 0", "Quarity is XP/HQ/HQ+/SP/LP ."},
        {"REG 1 M2PS 1 NTSC HQ 16:9 2", ": Few argument(s).\r\nRegistryContent\n"},
        // the movie's file is not on the card: refused before the index changes
        {"REG 1 M2PS 1 NTSC HQ 16:9 2 3E8 0 0", "[AVI]Error RegisterM2PSContent=[00000607]"},
        {"TEST", ": Few argument(s).\r\nTest\n : AVI TEST"},
    };
    for (const auto& c : cases) {
        const std::string out = Avi(c.line);
        EXPECT_TRUE(has(out, c.answer)) << c.line << ": " << out;
    }

    // The file-interface test on a path no medium has: every step's result printed.
    std::string files = Avi("TEST 2");
    EXPECT_TRUE(has(files, "Test Number : 2\r\n[AVI]CS_AviFileIf::FindFirst For Not Exist Directory=[")) << files;
    for (const char* step : {"FindFirst For Not Exist File=[", "Mkdir Result=[", "FindFirst For Exist Directory=[",
                             "Open Result=[", "FindFirst For Exist File=["})
        EXPECT_TRUE(has(files, std::string("[AVI]CS_AviFileIf::") + step)) << step << files;

    // Test 3 files a group of stills, then stops at the first movie, whose file is missing.
    std::string reg = Avi("TEST 3");
    EXPECT_TRUE(has(reg, "Test Number : 3\r\n")) << reg;
    EXPECT_TRUE(has(reg, "[AVI]Error RegisterM2PSContent=[00000607]")) << reg;
    std::string date = Avi("DATE DCF 1");
    EXPECT_TRUE(has(date, "  ContentCount : 6\r\n")) << date;

    // Function calls echoed on the monitor's message channel while both switches are on.
    Run("FLT AVI MSG ON");
    Avi("API ON");
    std::string echo = Avi("DATE DCF 1");
    EXPECT_TRUE(has(echo, "[AVI]CS_AviAcsr::Unknown Function[0x0000001B]\n")) << echo;
    Avi("API OFF");
    echo = Avi("DATE DCF 1");
    EXPECT_FALSE(has(echo, "Unknown Function")) << echo;
    Run("FLT AVI MSG OFF");

    // Removed again from the newest end, twice two, then nothing for a loop count of 0; test
    // 4 deletes the rest date by date.
    std::string twice = Avi("DELALL2 DCF LST 2 2");
    EXPECT_NE(twice.find("Remove Count = 0002"), twice.rfind("Remove Count = 0002")) << "two passes: " << twice;
    EXPECT_FALSE(has(Avi("DELALL2 DCF LST 0 3"), "Remove Count")) << "no pass";
    std::string rest = Avi("TEST 4");
    EXPECT_TRUE(has(rest, " DCF -[2][2/2]\r\n")) << rest;
    EXPECT_FALSE(has(rest, "Error")) << rest;
    date = Avi("DATE DCF 1");
    EXPECT_TRUE(has(date, "[AVI]Error GetDateContentsCount=[00000202]")) << "no date left: " << date;
}

// The media core's console starts again (as it does at each start of the core): the start
// clears the filter groups, and the console's installer lists "AVI" again with its switches.
TEST_F(AviAcsrConsole, TheFilterGroupIsListedAgainAfterTheConsoleStartsAgain) {
    std::string group = Run("FLT AVI");
    ASSERT_TRUE(has(group, "\"AVI\" ")) << group;
    const MprCoreInitData data = mprtest::machine_init_data();
    ASSERT_EQ(MprCore::Init(&data), 0u);
    m_link.command("", "MON>", kTimeout);  // the start's greeting and a prompt
    EXPECT_TRUE(has(Run("FLT AVI"), "AVI : Unknown Group")) << "the start clears the groups";
    CS_AviMon::InstallConsole();
    group = Run("FLT AVI");
    EXPECT_TRUE(has(group, "\"AVI\" ")) << group;
    EXPECT_TRUE(has(group, "MSG")) << group;
    EXPECT_FALSE(has(Run("FLT AVI MSG ON"), "Unknown Group"));
    Run("FLT AVI MSG OFF");
}

// AVCHD clips (which have no files) registered by the accessor's own caller, then shown,
// stepped through, counted and put into the play list through the console.
TEST_F(AviAcsrConsole, ClipsAreShownSteppedAndListedThroughTheConsole) {
    StartCard();
    if (HasFatalFailure() || IsSkipped()) return;
    Avi("FLT ON");
    ASSERT_TRUE(has(Avi("CREA"), "[AVI]CreateAVIndex Success"));
    ASSERT_TRUE(has(Avi("READ 1"), "[AVI]ReadAVIndexFile Success"));
    // The clip record of the memory card set's first AVCHD profile row, as the accessor reads it.
    CS_VxAviDscDef setDef;
    setDef.Init(0x0613);
    const CS_AviProfDef* row = setDef.GetProfDef(29);
    static constexpr uint32_t kRowWord[8] = {1, 3, 4, 5, 6, 7, 8, 9};
    for (uint32_t item = 0; item < 2; ++item) {
        uint32_t words[12] = {};
        for (int i = 0; i < 8; ++i) words[i] = row->words[kRowWord[i]];
        words[8] = row->words[10] & 0xFF;
        words[9] = 0;  // MPLS entry 0
        words[10] = item;
        words[11] = 2000 + 1000 * item;  // milliseconds
        const CS_AviDateTime times[2] = {{540, 2009, 3, 7, 12, 0, static_cast<uint8_t>(item)},
                                         {540, 2009, 3, 7, 12, 0, static_cast<uint8_t>(item)}};
        uint32_t entry = 0, ids[2] = {}, mark = 0;
        uint8_t created = 0;
        ASSERT_EQ(m_acsr->RegisterAVCHDContent(words, times, &entry, ids, &created, &mark), 0u) << item;
    }
    std::string out = Avi("INFO ORG AVC 1 2 0");
    EXPECT_TRUE(has(out, "  ValidFlag : true\r\n")) << out;
    EXPECT_TRUE(has(out, "  ContCreTime : 2009/03/07 12:00:01(540)\r\n")) << out;
    EXPECT_TRUE(has(out, "  Duration : 3000\r\n  MarkId : 00000002\r\n")) << out;
    out = Avi("NEXT ORG AVC 1 1");
    EXPECT_TRUE(has(out, "  Next Exist.\r\n  NextEntryID : 00000001 00000002\r\n  Duration : 3000\r\n  MarkId : 00000002"))
        << out;
    out = Avi("PREV ORG AVC 1 1");
    EXPECT_TRUE(has(out, "  Prev Not Exist.")) << out;
    out = Avi("DATE AVC 1");
    EXPECT_TRUE(has(out, "  ContentCount : 2\r\n  DurationTime : 5000\r\n")) << out;
    EXPECT_TRUE(has(out, "  Date : 2009/03/07 12:00:00(540)")) << out;
    out = Avi("PLADD 1 AVC 1 2 insert 1 1");
    EXPECT_FALSE(has(out, "Error")) << out;
    out = Avi("INFO PLAY AVC 1 1 0");
    EXPECT_TRUE(has(out, "  Duration : 3000\r\n")) << "the second clip heads the play list: " << out;
    EXPECT_TRUE(has(Avi("PLADD 1 AVC 1 1 shuffle 1 1"), "Mode is insert/remove/move"));
    EXPECT_TRUE(has(Avi("PLADD 1 AVC 1 1 move"), ": Few argument(s).\r\nBeginPlayListEditMode"));
}

}  // namespace acsr_console_test
