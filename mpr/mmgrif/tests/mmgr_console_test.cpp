// The "MMGR" console command on a started media core with a card in the slot: a manager
// made, listed, mounted and deleted by hand, the quiet commands, the code names and the
// controller's suspend and resume.
#include <gtest/gtest.h>

#include <vector>

#include "flashbackup/engine/tests/flash_machine.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_file_if.h"
#include "mpr/utils/tests/console_fixture.h"
#include "sim/cardslot/cardslot.h"

namespace mmgr_console_test {

class MMgrConsole : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "mdir");
        fsystest::machine("mmgr-console");
        // The internal flash with its sector store, as the camera starts it before the media
        // core: the card's AV index keeps the journal of its changes there.
        m_flash.add();
        fsystest::fat_image("vx.img", 32, 64);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        fsystest::init_fsys();
        m_drive = std::string(1, fsystest::mount("/dev/vx")) + ":";
        MprCoreInitData data = mprtest::machine_init_data();
        ASSERT_EQ(MprCore::Init(&data), 0u);
        m_link.read_until("MON>", kTimeout);
    }
    void TearDown() override {
        // As the media core's end does: the file layer's registrations of the managers go
        // first, so that no manager of the next case walks to one deleted here.
        MprFileIf::Init(nullptr, 0);
        MMgrIf::DeleteAll();
        m_flash.remove();
    }

    std::string Run(const std::string& line) { return m_link.command(line, "MON>", kTimeout); }

    static constexpr int64_t kTimeout = 60LL * 1000 * 1000 * 1000;
    sys::AttachThread m_attached;
    fbtest::BackupFlash m_flash;
    sim::MonitorLink m_link;
    std::string m_drive;  // the card as the file system mounted it
};

TEST_F(MMgrConsole, AManagerIsMadeMountedAndDeletedByHand) {
    std::string made = Run("MMGR Cre AVI VX /dev/vx vx: 1 all");
    EXPECT_EQ(made.find("Error"), std::string::npos) << made;
    std::string listed = Run("MMGR ls");
    // The interface object's address follows in eight hex digits, wherever the heap is.
    const std::string row = "  0 :   ---> : Avi      : Init        : /dev/vx          : vx:             : ";
    const size_t row_at = listed.find(row);
    ASSERT_NE(row_at, std::string::npos) << listed;
    const std::string address = listed.substr(row_at + row.size(), 8);
    EXPECT_EQ(address.size(), 8u) << listed;
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos) << listed;
    EXPECT_NE(address, "00000000") << listed;
    EXPECT_NE(listed.find("  1 :        : -------  : UNKNOWN     : "), std::string::npos) << listed;

    std::string mounted = Run("MMGR Mount 0 " + m_drive);
    EXPECT_NE(mounted.find("(Local Callback)"), std::string::npos) << mounted;
    EXPECT_NE(mounted.find(" Mount : MMgrGlobal::ER_OK"), std::string::npos) << mounted;
    EXPECT_NE(Run("MMGR ls").find("  0 :   ---> : Avi      : Mount       : "), std::string::npos);
    EXPECT_NE(Run("FSEXC DISP").find("Write Status : MovieFile    [0]"), std::string::npos)
        << "the manager's DFS client is registered";
    EXPECT_NE(Run("MMGR Mount 0 " + m_drive).find(" Mount : MPR::ER_SEQUENCE"), std::string::npos)
        << "a mount while mounted completes with 10";
    // The AVCHD database is loaded and unloaded through the manager: the card's AV index is
    // in use, but this media core has no AVCHD support, so the load is out of sequence; the
    // unload finds nothing to unload.
    std::string loaded = Run("MMGR Load");
    EXPECT_NE(loaded.find("(Local Callback)"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find(" Load : MPR::ER_SEQUENCE"), std::string::npos) << loaded;
    std::string unloaded = Run("MMGR Unload");
    EXPECT_NE(unloaded.find(" Unload : MMgrGlobal::ER_OK"), std::string::npos) << unloaded;
    EXPECT_NE(Run("MMGR ls").find("  0 :   ---> : Avi      : Mount       : "), std::string::npos);

    // The format of the mounted card: its progress, then its completion; mounted again.
    std::string formatted = Run("MMGR Format FULL");
    EXPECT_NE(formatted.find(" Format : MMgrGlobal::ER_OK"), std::string::npos) << formatted;
    EXPECT_NE(Run("MMGR ls").find("  0 :   ---> : Avi      : Mount       : "), std::string::npos);
    EXPECT_NE(Run("MMGR Format").find("Format <VR/VF/PVR/HD>"), std::string::npos);
    std::string utility = Run("MMGR FormatForUtility QUICK");
    EXPECT_NE(utility.find(" Format : MMgrGlobal::ER_OK"), std::string::npos) << "the mounted drive: " << utility;
    EXPECT_NE(Run("MMGR GetFormatTime QUICK").find(" GetFormatTime : MMgrGlobal::ER_OK"), std::string::npos);
    // The log: the list, the manager's status, then its answers until the first that fails.
    std::string logged = Run("MMGR Log ALL");
    size_t step = 0;
    for (const char* line : {" MMgrList", "  0 :   ---> : Avi      : Mount       : ", " PrintMMgrInfo", " GetMediaInfo"}) {
        size_t next = logged.find(line, step);
        EXPECT_NE(next, std::string::npos) << line << "\n" << logged;
        if (next != std::string::npos) step = next;
    }
    EXPECT_NE(logged.find(" Error = [", step), std::string::npos) << logged;
    EXPECT_NE(Run("MMGR Log").find("Log <ALL or ID>"), std::string::npos);
    EXPECT_EQ(Run("MMGR Log 7").find("PrintMMgrInfo"), std::string::npos);

    Run("FLT MMGR DBG ON");
    std::string deleted = Run("MMGR Des 0");
    Run("FLT MMGR DBG OFF");
    EXPECT_NE(deleted.find("DeleteMMgr() Success"), std::string::npos) << deleted;
    // The teardown lets its parts go in order.
    size_t at = 0;
    for (const char* line : {"delete Remcap instance", "delete Mp4 Remcap instance", "delete DFS instance",
                             "delete AviAcsr instance", "delete DriveMonitor instance", "delete MSM          instance",
                             "delete VolumeInfo instance", "delete DeviceInfo  instance"}) {
        size_t next = deleted.find(line, at);
        EXPECT_NE(next, std::string::npos) << line << "\n" << deleted;
        if (next != std::string::npos) at = next;
    }
    EXPECT_NE(Run("MMGR ls").find("  0 :   ---> : -------  : UNKNOWN     : "), std::string::npos);
    std::string fsexc = Run("FSEXC DISP");
    EXPECT_EQ(fsexc.find("MovieFile"), std::string::npos) << fsexc;
}

TEST_F(MMgrConsole, QuietCommandsCodeNamesAndTheController) {
    Run("FLT MMGR ERR ON");
    Run("FLT MMGR DBG ON");
    std::string listed = Run("MMGR ls");
    EXPECT_EQ(listed.find("["), std::string::npos) << "no manager traces: " << listed;
    EXPECT_TRUE(MMgr_Mcmd::m_bErr && MMgr_Mcmd::m_bDbg) << "the switches are back";
    Run("FLT MMGR DBG OFF");
    EXPECT_NE(Run("MMGR ch 7").find("Bat id !"), std::string::npos);
    EXPECT_NE(Run("MMGR ch 2").find("Bat id !"), std::string::npos) << "an empty slot";
    std::string named = Run("MMGR Err 31000001");
    EXPECT_NE(named.find("31000001\r\n31000001 : MMgrGlobal::ER_INVALID_PARAM"), std::string::npos) << named;
    EXPECT_NE(Run("MMGR Err 7fff1234").find(": Unknown Error"), std::string::npos);
    EXPECT_EQ(Run("MMGR"), "MMGR \r\nMON>");
    EXPECT_NE(Run("MMGR Cre AVI SSD /dev/vx vx: 1").find("CreateXXX Error = [MPR::ER_INVALID_PARAM]"),
              std::string::npos);
    EXPECT_NE(Run("MMGR Debug Lock TRUE").find(" Error = [MMgrGlobal::ER_DISABLED]"), std::string::npos);
    EXPECT_NE(Run("MMGR Remain MP4").find("Remain <AVCHD>"), std::string::npos);

    std::string suspended = Run("MMGR CTRL Suspend");
    EXPECT_NE(suspended.find(" Suspend : MMgrGlobal::ER_OK"), std::string::npos) << suspended;
    EXPECT_NE(Run("MMGR CTRL Resume").find("Resume <bDrivePowerOff : true/false>"), std::string::npos);
    EXPECT_NE(Run("MMGR CTRL Resume TRUE").find(" Resume : MMgrGlobal::ER_OK"), std::string::npos);
}

TEST_F(MMgrConsole, MediaSalvageRestoreAndSuspendOfAMountedCard) {
    ASSERT_EQ(Run("MMGR Cre AVI VX /dev/vx vx: 1 all").find("Error"), std::string::npos);
    // Before the mount: the initial record.
    std::string initial = Run("MMGR Media");
    EXPECT_NE(initial.find(" GetMediaInfo : MMgrGlobal::ER_OK"), std::string::npos) << initial;
    EXPECT_NE(initial.find("NeedSalvage             : Invalid"), std::string::npos) << initial;
    EXPECT_NE(initial.find("MediaType               : No Media"), std::string::npos) << initial;
    ASSERT_NE(Run("MMGR Mount 0 " + m_drive).find(" Mount : MMgrGlobal::ER_OK"), std::string::npos);
    std::string media = Run("MMGR Media");
    for (const char* line : {"isMounted               : TRUE", "MediaType               : VX",
                             "NeedSalvage             : No Need", "NeedRestore             : No Need",
                             "ProtectType             : None", " GetMediaInfo : MMgrGlobal::ER_OK"}) {
        EXPECT_NE(media.find(line), std::string::npos) << line << "\n" << media;
    }
    std::string movie = Run("MMGR Media AVCHD");
    EXPECT_NE(movie.find("isContentLoaded         : FALSE"), std::string::npos) << movie;
    EXPECT_NE(movie.find(" GetMovieMediaInfo : MMgrGlobal::ER_OK"), std::string::npos) << movie;

    Run("FLT MMGR DBG ON");
    std::string salvaged = Run("MMGR Salvage");
    Run("FLT MMGR DBG OFF");
    EXPECT_NE(salvaged.find("SalvageCmd : FS No need salvage"), std::string::npos) << salvaged;
    EXPECT_NE(salvaged.find(" Salvage : MMgrGlobal::ER_OK"), std::string::npos) << salvaged;
    std::string restored = Run("MMGR Restore");
    EXPECT_NE(restored.find(" Restore \r\n"), std::string::npos) << "completed as a restore: " << restored;
    EXPECT_NE(restored.find(" Restore : MMgrGlobal::ER_OK"), std::string::npos) << restored;
    EXPECT_NE(Run("MMGR IsNeedSalvageReset").find("No need Reset for Salvage"), std::string::npos);
    std::string recovered = Run("MMGR Recovery");
    EXPECT_EQ(recovered.find("Error"), std::string::npos) << "nothing to recover: " << recovered;
    std::string rebuilt = Run("MMGR ReconstructionExec");
    EXPECT_NE(rebuilt.find(" ReconstructionExec : MMgrGlobal::ER_SEQUENCE"), std::string::npos)
        << "no AVCHD database: " << rebuilt;
    // The repair rows: the trial run of the index's repair, with no index in use, gives the
    // card's format time; the AVCHD repair needs a loaded database; STILL is past the end's
    // types.
    std::string info = Run("MMGR GetRepairInfo AVINDEX");
    EXPECT_NE(info.find(" GetRepairInfo : MMgrGlobal::ER_OK repairTime = [7]"), std::string::npos) << info;
    EXPECT_NE(Run("MMGR BeginRepair NONE").find("BeginRepair <AVINDEX/AVCHD_NEW/AVCHD/M2PS/STILL>\r\nMON>"),
              std::string::npos);
    std::string begun = Run("MMGR BeginRepair AVCHD");
    EXPECT_NE(begun.find(" BeginRepair : MMgrGlobal::ER_DISABLED"), std::string::npos) << begun;
    std::string ended = Run("MMGR EndRepair STILL");
    EXPECT_NE(ended.find(" EndRepair : MMgrGlobal::ER_INVALID_PARAM"), std::string::npos) << ended;

    std::string suspended = Run("MMGR CTRL Suspend");
    EXPECT_NE(suspended.find(" Suspend : MMgrGlobal::ER_OK"), std::string::npos) << suspended;
    EXPECT_NE(Run("MMGR ls").find(": Suspend     : "), std::string::npos);
    EXPECT_NE(Run("MMGR CTRL Resume TRUE").find(" Resume : MMgrGlobal::ER_OK"), std::string::npos);
    EXPECT_NE(Run("MMGR ls").find(": Mount       : "), std::string::npos);
}

// The feature core's receiver of a manager's feature events, counting what reaches it.
UInt32 console_test_fea(unsigned long, unsigned long, void*, unsigned long, void* user) {
    ++*static_cast<int*>(user);
    return 0;
}

TEST_F(MMgrConsole, RemountMovieAndDebugCommandsOfAMountedCard) {
    ASSERT_EQ(Run("MMGR Cre AVI VX /dev/vx vx: 1 all").find("Error"), std::string::npos);
    ASSERT_NE(Run("MMGR Mount 0 " + m_drive).find(" Mount : MMgrGlobal::ER_OK"), std::string::npos);
    // The feature core takes the manager's feature events, as it does for a manager it uses;
    // while a command runs they reach the console instead.
    MMgrIf* mmgrIf = nullptr;
    ASSERT_TRUE(MMgr::GetMMgrIf(0, &mmgrIf));
    int feaHeard = 0;
    ASSERT_EQ(mmgrIf->GetMMgr()->SetFeaCallbackFunc(&console_test_fea, 7, &feaHeard), MMgrGlobal::ER_OK);

    // The remount runs on the console's thread and waits for nothing; the card stays mounted.
    Run("FLT MMGR DBG ON");
    std::string remounted = Run("MMGR Remount");
    Run("FLT MMGR DBG OFF");
    EXPECT_NE(remounted.find("Remount : "), std::string::npos) << remounted;
    EXPECT_EQ(remounted.find("Error = ["), std::string::npos) << remounted;
    EXPECT_EQ(remounted.find("(Local Callback)"), std::string::npos) << remounted;
    EXPECT_NE(Run("MMGR ls").find("  0 :   ---> : Avi      : Mount       : "), std::string::npos);

    // Requests by hand and their answers or usage texts.
    struct Row {
        const char* line;
        const char* answer;
    } const kRows[] = {
        {"MMGR Power", ": Few argument(s).\r\nPower <On/Off>  "},
        {"MMGR Power Up", "Power <On/Off>\r\nMON>"},
        {"MMGR Power On", "PowerOn Error = [MPR::ER_DISABLED]"},
        {"MMGR Usb off", "USBExit Error = [MPR::ER_DISABLED]"},
        {"MMGR GetMovieAttributeInfo 1", ": Few argument(s).\r\nGetMovieAttributeInfo <groupId> <contentId>"},
        {"MMGR GetMovieAttributeInfo 1 1", " GetMovieAttributeInfo : "},
        {"MMGR GetAvcHdContentDetailInfo 1 1", " GetAvcHdContentDetailInfo : "},
        {"MMGR ContentsCount MP4", "ContentsCount <AVCHD>\r\nMON>"},
        {"MMGR ContentsCount AVCHD", "GetMovieContentsCount Error = [MPR::ER_DISABLED]"},
        {"MMGR Duration AVCHD XX 1 1", "Duration <AVCHD> <ORG/PL> <groupId> <contentId>\r\nMON>"},
        {"MMGR Duration AVCHD PL 1 1", "GetMovieContentDuration Error = [MPR::ER_DISABLED]"},
        {"MMGR Gps M2PS ORG 1 1 4", "Gps <AVCHD> <ORG/PL> <groupId> <contentId> <count> [<cancel(msec)>]\r\nMON>"},
        {"MMGR Gps AVCHD ORG 1 1 4", "GetGpsBasicInfo Error = [MPR::ER_DISABLED]"},
        {"MMGR SetMovieRecMode", "MMGR SetMovieRecMode\r\nMON>"},
        {"MMGR ClearMovieRecMode", "MMGR ClearMovieRecMode\r\nMON>"},
        {"MMGR GetWriteAlignmentSize", "MMGR GetWriteAlignmentSize\r\nMON>"},
        {"MMGR Debug ChangePrefix vx:\\DCIM", "after:vx:\\DCIM\r\n"},
        {"MMGR Debug ChangePrefix", ": Few argument(s)."},
        {"MMGR Debug GetRecMovieStatus", "GetRecMovieStatus : "},
    };
    for (const Row& row : kRows) {
        std::string answer = Run(row.line);
        EXPECT_NE(answer.find(row.answer), std::string::npos) << row.line << "\n" << answer;
    }
    // The attribute query reaches the manager and completes (no AVCHD database on this card).
    std::string attribute = Run("MMGR GetMovieAttributeInfo 1 1");
    EXPECT_NE(attribute.find("(Local Callback)"), std::string::npos) << attribute;

    // The trace of a completion shows every field of its record.
    struct Trace {
        const char* line;
        std::vector<const char*> fields;
    } const kTraces[] = {
        {"MMGR Inh", {" GetInhInfo \r\n", "   errStat                 : ", "   formatInh               : 0x",
                      "   aviRepairInh            : 0x"}},
        {"MMGR Inh AVCHD",
         {" GetMovieInhInfo \r\n", "   movieRecInh1 (LP)       : 0x", "   movieRecInh17 (FH)      : 0x",
          "   movieAttrChgInh         : 0x"}},
        {"MMGR Remain AVCHD",
         {" GetMovieRemain \r\n", "   movieRecRemain8 (FX)    : 0x", "   enableAddToEntryOnPlaylist: "}},
        {"MMGR GetFormatTime FULL", {" GetFormatTime \r\n", "   formatTimeStage3        : "}},
        {"MMGR Format QUICK",
         {" Format Progress \r\n", "   physical format(%)      : ", "   application format(%)   : 100\r\n",
          " Format \r\n", "   errStat                 : MMgrGlobal::ER_OK"}},
    };
    for (const Trace& trace : kTraces) {
        std::string answer = Run(trace.line);
        size_t from = 0;
        for (const char* field : trace.fields) {
            size_t next = answer.find(field, from);
            EXPECT_NE(next, std::string::npos) << trace.line << ": " << field << "\n" << answer;
            if (next != std::string::npos) from = next;
        }
    }

    // The manager's status shows its parts and whether it is held for a recovery.
    std::string status = Run("MMGR Info");
    for (const char* line : {"--------- AVI Media Manager    [", "        - DriveMonitor        = [",
                             "        - REM(MP4)            = [", "        - LOCK STATUS         = UnLocked",
                             "        - Device Type         = VX", "        - DCF PB  Max File    = ",
                             "        - PullOutMediaCalled  = FALSE", "        - REC App Type        = AVCHD"}) {
        EXPECT_NE(status.find(line), std::string::npos) << line << "\n" << status;
    }
    EXPECT_EQ(Run("MMGR Debug EnterRecovery 0").find("Error"), std::string::npos);
    EXPECT_NE(Run("MMGR Info").find("        - LOCK STATUS         = Locked"), std::string::npos);
    EXPECT_EQ(Run("MMGR Debug ExitRecovery 0").find("Error"), std::string::npos);
    EXPECT_NE(Run("MMGR Info").find("        - LOCK STATUS         = UnLocked"), std::string::npos);

    // The sub-commands are listed in the command's order.
    std::string names = Run("MMGR ?");
    size_t at = 0;
    for (const char* name : {"ls", "Log", "Err", "FormatForUtility", "Power", "Usb", "Remount", "GetFormatTime",
                             "GetMovieAttributeInfo", "GetAvcHdContentDetailInfo", "ContentsCount", "Duration", "Gps",
                             "SetMovieRecMode", "ClearMovieRecMode", "GetWriteAlignmentSize", "CTRL", "Debug"}) {
        size_t next = names.find(name, at);
        EXPECT_NE(next, std::string::npos) << name << "\n" << names;
        if (next != std::string::npos) at = next;
    }

    // A format asked to stop after a moment: the cancel is told and the format completes.
    std::string cancelled = Run("MMGR Format QUICK 1");
    EXPECT_NE(cancelled.find("CancelFormat\r\n"), std::string::npos) << cancelled;
    EXPECT_NE(cancelled.find(" Format : "), std::string::npos) << cancelled;
    EXPECT_EQ(feaHeard, 0) << "the feature events of the commands went to the console";
    auto* manager = dynamic_cast<MMgrBaseThread*>(mmgrIf->GetMMgr());
    ASSERT_NE(manager, nullptr);
    MMgrCallbackSlot back = manager->ExchangeFeaCallbackFunc({&console_test_fea, 7, &feaHeard});
    EXPECT_EQ(back.func, &console_test_fea) << "the feature core's receiver is back after each command";
    EXPECT_EQ(back.user, &feaHeard);
}

// A manager whose clients took its receivers away: a console command gives it its
// receivers back as they were, none included, so that no completion of the manager reaches
// the console after the command.
TEST_F(MMgrConsole, TheReceiversAreBackAsTheyWereAfterACommandNoneIncluded) {
    char device[16] = "/dev/vx", prefix[16] = "vx:";
    MMgrIf::DscAviCreateParam param = {1, 3, device, prefix, 40000, 1};
    MMgrIf* made = nullptr;
    ASSERT_EQ(MMgrIf::NewDscAviMMgr(&param, &made), MPR::ER_OK);
    auto* manager = dynamic_cast<MMgrBaseThread*>(made->GetMMgr());
    ASSERT_NE(manager, nullptr);
    // Its own receivers come back.
    MMgrIf::CallbackRecord client = made->ExchangeCallbackFunc({nullptr, 0, nullptr});
    MMgrCallbackSlot fea = manager->ExchangeFeaCallbackFunc({nullptr, 0, nullptr});
    made->ExchangeCallbackFunc(client);
    manager->ExchangeFeaCallbackFunc(fea);
    Run("MMGR ls");
    EXPECT_EQ(made->ExchangeCallbackFunc({nullptr, 0, nullptr}).func, client.func);
    EXPECT_EQ(manager->ExchangeFeaCallbackFunc({nullptr, 0, nullptr}).func, fea.func);
    // None: none again.
    Run("MMGR ls");
    EXPECT_EQ(made->ExchangeCallbackFunc(client).func, nullptr);
    EXPECT_EQ(manager->ExchangeFeaCallbackFunc(fea).func, nullptr);
}

}  // namespace mmgr_console_test
