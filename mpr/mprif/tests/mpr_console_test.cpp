// The "MPR" console's top level and Debug table on a started media core: creating the
// core by hand, the time zone and share area with their usage texts, the self-check
// codes, the play-speed names, the trace switches and the information dump.
#include <gtest/gtest.h>

#include <string>

#include "fs/fsys/fsys.h"
#include "mpr/etc/etc_mon_lib.h"
#include "mpr/mmgr/mmgr.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_if.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/mprif/tests/mprif_fixture.h"
#include "mpr/player/pi_make_filter.h"
#include "mpr/player/player_mcmd.h"

namespace mpr_console_test {

// This fixture does not create the core, so its cases start with no MprIf instance and can test
// Create and the refusals before it.
class MprConsole : public mpriftest::MprIfTest {
protected:
    const char* MachineName() const override { return "mpr-console-top"; }
};

// Run sends one console line and returns what was printed, so the checks are searches in that
// text. Each failed search prints the whole output, which shows what the command said instead.
TEST_F(MprConsole, ThePlayerCommandWithNoPlayerRegisteredReportsItAndShowsTheUsage) {
    std::string info = Run("PLAYER INFO");
    // The text is compared letter by letter, including "Infomation" as the command spells it. A
    // change to the printed wording has to be made here as well.
    EXPECT_NE(info.find("#> Player Monitor Command.\r\n-----Instance Infomation-----\r\n"
                        "*** MoviePlayer ******************************\r\nmp_moviePlayerIf: not exist\r\n\r\n"),
              std::string::npos)
        << info;
    // Two numbers are given where the command wants filterId, eventId and errorCode, so it stops
    // at its usage. The next line adds the third and gets as far as looking for the player.
    std::string usage = Run("PLAYER TEST CALLBACK 5 9");
    EXPECT_NE(usage.find("#[Test][Callback].\r\n  >player test callback filterId eventId errorCode [param]\r\n"),
              std::string::npos)
        << usage;
    EXPECT_NE(Run("PLAYER TEST CALLBACK 5 9 1").find("mp_moviePlayerIf: not exist"), std::string::npos);
    // The channels' switches are the "PLAYER" filter group.
    Run("FLT PLAYER Info ON");
    // The flag itself is read, since the point is that the filter line reaches this variable. It
    // is switched off again so that later cases in the same process do not inherit the output.
    EXPECT_TRUE(PlayerMcmd::InfMsgFlag);
    Run("FLT PLAYER Info OFF");
    EXPECT_FALSE(PlayerMcmd::InfMsgFlag);
    Run("FLT PIMAKE DATA ON");  // the play-index maker's switches beside them
    EXPECT_TRUE(PiMakeFilter::mb_monData);
    Run("FLT PIMAKE DATA OFF");
    EXPECT_FALSE(PiMakeFilter::mb_monData);
}

// The side-information managers' command on the started core: no manager lives yet.
TEST_F(MprConsole, TheEtcCommandViewsNoManagersAndSwitchesItsFilterGroup) {
    const std::string view = Run("ETC VIEW ETC");
    EXPECT_NE(view.find("+ MoviePlayEtc : Null\r\n+ MovieRecEtc : Null\r\n"), std::string::npos) << view;
    // The arguments are complete, so it is the state that refuses the line: there is no manager
    // for the limit to be set on.
    EXPECT_NE(Run("ETC SET RECLIMIT 0 0 10").find("Operation is not permitted now."), std::string::npos);
    Run("FLT ETC DEBUG ON");
    EXPECT_TRUE(EtcMonLib::m_filterFlag[EtcMonLib::kDebug]);
    Run("FLT ETC DEBUG OFF");
    EXPECT_FALSE(EtcMonLib::m_filterFlag[EtcMonLib::kDebug]);
}

// One long case, because its steps depend on their order: the refusals before Create, then Create,
// the refusals before Init, and finally the setters on a started core.
TEST_F(MprConsole, TheCoreIsCreatedOnceAndItsSettersTakeTheirArguments) {
    // The dump is asked for before any core exists. Its first part comes from static data and is
    // printed in full, while the instance line reads "not created" and ends it.
    std::string info = Run("MPR Debug Info");
    EXPECT_NE(info.find(" = = = = = MprIf Debug Information = = = = = \r\n  Initialize Parameter\r\n"), std::string::npos)
        << info;
    EXPECT_NE(info.find("    + VX_ILLEGAL           : false\r\n"), std::string::npos) << info;
    EXPECT_NE(info.find("  MprIf Instance           : not created\r\n"), std::string::npos) << info;
    // The refusal comes from the console's own guard on the instance pointer, so the API's Init is
    // not reached.
    EXPECT_NE(Run("MPR Init").find("MprIf instance doesn't exist"), std::string::npos);
    // The create parameters the media server sets first.
    ASSERT_EQ(MprMov_SetCreateParam_WorkArea(sim::kMediaWorkAreaPhys, sim::kMediaWorkAreaSize), 0u);
    ASSERT_EQ(MprMov_SetCreateParam_SupportContents(0x1C), 0u);

    std::string created = Run("MPR Create");
    EXPECT_NE(created.find("MPR Create Done.."), std::string::npos) << created;
    // An assertion and not an expectation, since each step from here on needs the instance and
    // would just add misleading failures without it.
    ASSERT_NE(MprIfMcmd::mp_mprIf, nullptr);
    std::string again = Run("MPR Create");
    EXPECT_NE(again.find("### Error ### MprIf instance is already exists"), std::string::npos) << again;
    // The error text alone would not prove that the call was left out. A second MprMov_Create that
    // succeeded would have printed the "Done.." line, so its absence is checked too.
    EXPECT_EQ(again.find("Done.."), std::string::npos) << "the API is not called";
    EXPECT_NE(Run("MPR Debug Info").find("  MprIf Instance           : active (at 0x"), std::string::npos);

    // Created but not initialised is a state of its own: SetShareArea has no guard in the console,
    // so the sequence error seen here is the API's answer. The same line is repeated after Init
    // further down.
    std::string early = Run("MPR SetShareArea 4096 256");
    EXPECT_NE(early.find("MPR_MOV_ER_SEQUENCE"), std::string::npos) << "before Init: " << early;
    ASSERT_NE(Run("MPR Init").find("MPR Init Done.."), std::string::npos);
    std::string started = Run("MPR Debug Info");
    // These lines are printed when the dump finds a feature core, so they show that the started
    // core has one. No recorder exists yet, hence "none".
    for (const char* line : {"  +- RecParameter\r\n  |    + Quality           : ", "  +- Status                : ",
                             "      + MovieRecorder      : none\r\n", "  Command Status           : "}) {
        EXPECT_NE(started.find(line), std::string::npos) << line << "\n" << started;
    }
    // Turns on the trace of the flat API's arguments. The console's echo shows what was parsed,
    // and the trace shows what arrived at the API, so both ends of the call can be compared.
    Run("FLT CWRAP DBG ON");
    std::string zone = Run("MPR SetTimeZone 540 on");
    EXPECT_NE(zone.find(" SetTimeZone(), td:540, bSummerTime:true"), std::string::npos) << zone;
    EXPECT_NE(zone.find("MPR SetTimeZone Done.."), std::string::npos) << zone;
    // 540 is 2*256 + 28, which is 0x21C, so the offset came through the casts unchanged.
    EXPECT_NE(zone.find("[CWrap] td          = 0x0000021C\r\n[CWrap] bSummerTime = true (0x00000001)"), std::string::npos)
        << "the API got 540 and true: " << zone;
    Run("FLT CWRAP DBG OFF");
    // The offset 5 is valid and the second word is not. The missing echo proves that the line was
    // dropped as a whole and not sent with a default for summer time.
    std::string bad = Run("MPR SetTimeZone 5 x");
    EXPECT_NE(bad.find(" ex) MPR SetTimeZone [td(default:0)] [on/off(default)]"), std::string::npos) << bad;
    EXPECT_EQ(bad.find("SetTimeZone(), td"), std::string::npos) << "nothing called";
    // One argument makes argc 2, below the 3 that the command needs for an address and a size.
    EXPECT_NE(Run("MPR SetShareArea 10").find(" ex) MPR SetShareArea [address] [size]"), std::string::npos);
    std::string area = Run("MPR SetShareArea 4096 256");
    EXPECT_NE(area.find(" SetShareArea(), ShareAreaAdrs:00001000, ShareAreaSize:256"), std::string::npos) << area;

    // A successful SetSelf prints no text of its own, so the prompt is all there is to look for.
    // The effect is checked on the next line, where FLASH_MEDIA is code 5.
    EXPECT_NE(Run("MPR SetSelf FLASH_MEDIA").find("MON>"), std::string::npos);
    EXPECT_TRUE(MprCore::IsSelfCheckIssued(5));
    Run("MPR ClearSelf FLASH_MEDIA");
    EXPECT_FALSE(MprCore::IsSelfCheckIssued(5));
    // LENS is not one of the three words, so the lookup gives -1 and the usage is printed in place
    // of issuing a code.
    EXPECT_NE(Run("MPR SetSelf LENS").find(" ex) MPR SetSelf [VX/FLASH_BACKUP/FLASH_MEDIA]"), std::string::npos);
    EXPECT_NE(Run("MPR Des").find("Not Support"), std::string::npos);
    EXPECT_NE(Run("MPR Ver").find("MPR : ver."), std::string::npos);
    EXPECT_NE(Run("MPR").find(": Few argument(s)."), std::string::npos);
    EXPECT_NE(Run("MPR Nothing").find("???"), std::string::npos);
}

// Runs without a core: the commands used here work on static flags and name lookups, so none of
// them needs the instance.
TEST_F(MprConsole, TheDebugTable) {
    EXPECT_NE(Run("MPR Debug PbSpeed 5").find(" 5 is PLAY_REVIEW1\r\n"), std::string::npos);
    std::string all = Run("MPR Debug PbSpeed");
    // The number is right-aligned in three columns and followed by four blanks, so 0 has two
    // blanks before it and 19 has one. Together the two checks cover the first and the last row of
    // the list.
    EXPECT_NE(all.find("num        speed\r\n----------------------\r\n  0    PLAY_FWD\r\n"), std::string::npos) << all;
    EXPECT_NE(all.find(" 19    PLAY_REVIEW4\r\n"), std::string::npos) << all;
    // 25 lies past the last listed value, 19, and has to be answered in words, not by reading
    // beyond the names.
    EXPECT_NE(Run("MPR Debug PbSpeed 25").find(" 25 is unknown"), std::string::npos);
    EXPECT_NE(Run("MPR Debug FileIfTrace on").find(" FileIf API trace mode is ON"), std::string::npos);
    EXPECT_TRUE(MprIfMcmd::mb_isFileIfTraceEnable);
    EXPECT_NE(Run("MPR Debug FileIfTrace maybe").find(" ex) mpr debug FileIfTrace [on/off]"), std::string::npos);
    // The flag was on before the wrong word, so a parser that took each word other than "on" as
    // off would fail here. Starting from off would not reveal that.
    EXPECT_TRUE(MprIfMcmd::mb_isFileIfTraceEnable) << "unchanged";
    Run("MPR Debug FileIfTrace off");
    // Without a word the command reports the flag and leaves it alone. OFF is expected, so no
    // earlier case in the process may leave this mode on.
    EXPECT_NE(Run("MPR Debug RecParamDisable").find(" Rec Disable Mode is OFF"), std::string::npos);
    EXPECT_NE(Run("MPR Debug IllegalParamMode on").find(" IllegalParamMode : ON"), std::string::npos);
    // A list name without its on/off word is incomplete, so the usage is the expected answer.
    EXPECT_NE(Run("MPR Debug DispList MOV").find(" ex) mpr debug DispList [MOV/AVI/ALL] [on/off]"), std::string::npos);
}

}  // namespace mpr_console_test

namespace mpr_console_test {

// Unlike MprConsole, this fixture creates the core in SetUp, so its cases can make managers
// straight away.
class MprConsoleMMgr : public mpriftest::MprIfTest {
protected:
    const char* MachineName() const override { return "mpr-console-mmgr"; }
    void SetUp() override {
        // The base fixture's setup has to run first, because Create works on the machine that it
        // prepares.
        mpriftest::MprIfTest::SetUp();
        Create();
    }
};

// Follows one manager from its making to its deletion. The first one made takes slot 0, and the
// lines below address it by that number.
TEST_F(MprConsoleMMgr, ManagersAreMadeWithTheirFixedSetsAndTakeTheirKeywords) {
    std::string made = Run("MPR MMgr NewDscAviMMgr FLASH");
    EXPECT_NE(made.find("MPR MMGR NewDscAviMMgr Done.."), std::string::npos) << made;
    MMgrIf* flash = nullptr;
    // Both checks are assertions because the pointer is dereferenced just below, and a null one
    // would crash the test program instead of failing the case.
    ASSERT_TRUE(MMgr::GetMMgrIf(0, &flash));
    ASSERT_NE(flash, nullptr);
    const MPR::DscAviMMgrParam& p = flash->GetParam();
    EXPECT_EQ(p.uniqueId, 3u);
    EXPECT_EQ(static_cast<UInt32>(p.deviceType), 6u) << "the flat API's device 1, the internal flash";
    EXPECT_STREQ(p.pDevice, "/dev/nflasha11");
    EXPECT_STREQ(p.pPrefix, "onand1:");
    EXPECT_EQ(p.maxContentCount, 20000u);
    EXPECT_EQ(p.bAVIndexSupport, 0u);
    std::string foo = Run("MPR MMgr NewDscAviMMgr FOO");
    EXPECT_NE(foo.find(" ex) MPR MMGR NewDscAviMMgr [VX/FLASH]"), std::string::npos) << foo;
    // Slot 1 counts as empty either when the lookup fails or when it gives a null pointer. The
    // call may overwrite flash, so that variable must not be used as manager 0 after this line.
    EXPECT_FALSE(MMgr::GetMMgrIf(1, &flash) && flash != nullptr) << "nothing made";

    // 7 and the empty slot 3 must give the same message, so a number without a manager is refused
    // whichever number it is.
    EXPECT_NE(Run("MPR MMgr Load 7").find("MMgr is not available"), std::string::npos);
    EXPECT_NE(Run("MPR MMgr Load 3").find("MMgr is not available"), std::string::npos) << "an empty slot";
    // H264 is not a word that this command takes, while MPEG4 on the next check is. The pair shows
    // that the word is examined and that the right one goes through.
    EXPECT_NE(Run("MPR MMgr SetRecCodecType 0 H264").find(" ex) MPR MMGR SetRecCodecType [mmgrId(default:0]"),
              std::string::npos);
    EXPECT_NE(Run("MPR MMgr SetRecCodecType 0 MPEG4").find("MPR MMGR SetRecCodecType Done.."), std::string::npos);
    std::string attribute = Run("MPR MMgr GetMovieAttributeInfo 0");
    EXPECT_NE(attribute.find(", groupId:0x00000001, contentId:0x00000001"), std::string::npos) << attribute;
    EXPECT_NE(Run("MPR MMgr GetMp4ContentInfo 0").find(" ex) MPR MMGR GetMp4ContentInfo [mmgrId] [AccessPath]"),
              std::string::npos);

    // The mount's Fsys error is printed by name and the manager is not asked: the file
    // system's own answer for the flash's device, FSYS_E_UNINITIALIZED while no case of the
    // process has started it, else FSYS_E_BADNAME (the machine has no such device).
    char letter = 0;
    // The file system is asked directly first, because its answer depends on what ran earlier in
    // the process. The console's mount is then expected to print this same error.
    const int32_t fsys = Fsys_Mount("/dev/nflasha11", 1, &letter, nullptr);
    // Just these two errors are allowed. The assertion also stops the case if the mount succeeded,
    // since the texts expected below would then be wrong. The value is printed in hex on failure.
    ASSERT_TRUE(fsys == FSYS_ERR_NOT_INIT || fsys == FSYS_ERR_PATH) << std::hex << fsys;
    std::string mount = Run("MPR MMgr Mount 0 flash");
    EXPECT_NE(mount.find("MOUNT PATH:/dev/nflasha11"), std::string::npos) << mount;
    EXPECT_NE(mount.find(fsys == FSYS_ERR_NOT_INIT ? "## FSYS ERROR ##fsysRet = 0x80000010(FSYS_E_UNINITIALIZED)"
                                                      : "## FSYS ERROR ##fsysRet = 0x80000041(FSYS_E_BADNAME)"),
              std::string::npos)
        << mount;
    EXPECT_NE(Run("MPR MMgr Unmount 0").find("MON>"), std::string::npos) << "no file system touched";
    // Deleting the manager is part of the test, and it also takes manager 0 away before the case
    // ends.
    EXPECT_NE(Run("MPR MMgr DeleteMMgr 0").find("MPR MMGR DeleteMMgr Done.."), std::string::npos);
    EXPECT_NE(Run("MPR MMgr").find(": Few argument(s)."), std::string::npos);
}

// The Play, Rec, Edit and Rescue tables: what each line passes to the flat API (seen in its
// call trace) and the usage of a wrong line, which calls nothing.
TEST_F(MprConsoleMMgr, TheMovieTablesPassTheirWordsAndPrintTheirUsages) {
    // No keyword is given, so this also covers the default set. It is an assertion because the
    // lines that follow name manager 0 or fall back on it.
    ASSERT_NE(Run("MPR MMgr NewDscAviMMgr").find("MPR MMGR NewDscAviMMgr Done.."), std::string::npos);
    Run("FLT CWRAP DBG ON");
    // The words are the entry 3 and 4, speed 2, offset 100, three flags off and the play-out flag
    // on, then the play-out entry 8 and 9. One flag differs from the others, so a value shifted by
    // one place would show.
    std::string play = Run("MPR Play PlayMovie AVCHD 3 4 2 100 off off off on 8 9");
    EXPECT_NE(play.find(" PlayMovie() entryId:Original(3,4), pbSpeed:2, startOffset:100, EndStart:false, "
                        "bContinuousFlag:false, bStopWhenAviUncfm:false, bIsPlayOutValid:true, "
                        "playOutEntryId:Original(8,9))"),
              std::string::npos)
        << play;
    // The same values are looked for again in the API's trace. The echo could be right while the
    // arguments were filled in wrongly, and this loop would catch that.
    for (const char* line : {"[CWrap]  pbSpeed           = 0x00000002", "[CWrap]  startOffset       = 100",
                             "[CWrap]  bIsEndStart       = false", "[CWrap]  bContinuousFlag   = false",
                             "[CWrap]  bStopWhenAviUncfm = false", "[CWrap]  bIsPlayOutValid   = true"}) {
        EXPECT_NE(play.find(line), std::string::npos) << line << "\n" << play;
    }
    // The MP4 form takes a path where the AVCHD form takes two ids, so speed and offset move one
    // place to the left. The trailing "on" becomes EndStart:true.
    std::string mp4 = Run("MPR Play PlayMovie MP4 vx:/MP_ROOT/101ANV01/MAH00001.MP4 2 100 on");
    EXPECT_NE(mp4.find(" PlayMovie(), accessPath:vx:/MP_ROOT/101ANV01/MAH00001.MP4, pbSpeed:2, startOffset:100, "
                       "EndStart:true"),
              std::string::npos)
        << mp4;
    Run("FLT CWRAP DBG OFF");

    // Each row pairs one wrong or unsupported line with text it must print; the accepted "true 1 2
    // A" row checks byte order. Its bytes 01, 02 and 0A fill the 80 bits from the low end and are
    // printed from the high end, so seven zero bytes come first and the text ends in 0A0201.
    struct Usage {
        const char* line;
        const char* text;
    } usages[] = {
        {"MPR Play PlayMovie", " ex) MPR PLAY PlayMovie MP4 [AccessPath]"},
        {"MPR Play PlayMovie AVCHD 3", " ex) MPR PLAY PlayMovie AVCHD [groupId] [contentId]"},
        {"MPR Play CancelPlayMovie", " ex) MPR PLAY CancelPlayMovie [MP4/AVCHD]"},
        {"MPR Rec SetRecDefinition 480p", " ex) MPR REC SetRecDefinition [VGA/720p/1080p/1440i/1920i(default)]"},
        {"MPR Rec GetRecLimitSize", " ex) MPR REC GetRecLimitSize [AVC(default)/MPEG4]"},
        {"MPR Edit Protect maybe", " ex) MPR EDIT Protect [on/off]"},
        {"MPR Rescue ExecMprUtility", " ex) MPR RESCUE ExecMprUtility [INIT/FLUSH/CHECK]"},
        {"MPR Rescue RepairAvi 0 NOPE", " ex) MPR RESCUE RepairAvi [mmgrId(default:0)]"},
        {"MPR Rescue Salvage 7", "MMgr is not available"},
        {"MPR Rec SetRecAspect", "Not Support"},
        {"MPR Rec SetRecXvYccInfo maybe", " n : 1byte(hex), total 80 bit"},
        {"MPR Rec SetRecXvYccInfo true 1 2 A", " Set Xvycc Info,  enable = true, xvYCC = \"000000000000000A0201\""},
        {"MPR Rec SetRecAriMnfiHiData", " ex) MPR REC SetRecAriMnfiHiData n n n"},
    };
    for (const Usage& u : usages) {
        std::string out = Run(u.line);
        EXPECT_NE(out.find(u.text), std::string::npos) << u.line << "\n" << out;
    }
    // The counterpart to the refused 480p above: 1440i is one of the listed words, so it is echoed
    // as the definition being set.
    std::string definition = Run("MPR Rec SetRecDefinition 1440i");
    EXPECT_NE(definition.find("Set Rec Definition: 1440i"), std::string::npos) << definition;
    std::string quality = Run("MPR Rec SetRecQuality 10");
    EXPECT_NE(quality.find("Rec Quality: Quality 10"), std::string::npos) << quality;
    // With no arguments the command falls back on its defaults, which the echo shows as repair
    // type 0.
    std::string repair = Run("MPR Rescue BeginAviRepair");
    EXPECT_NE(repair.find(", repairType:0"), std::string::npos) << "manager 0, type AVI: " << repair;
    EXPECT_NE(Run("MPR Play").find(": Few argument(s)."), std::string::npos);
}

// The Avi table: its lists are bounded by their arrays, keywords become the record's numbers.
TEST_F(MprConsoleMMgr, TheAviTableBoundsItsListsAndTakesItsKeywords) {
    // The refused lines below need a manager that exists. Without one they could fail for the
    // missing manager, and the limits would not be tested at all.
    ASSERT_NE(Run("MPR MMgr NewDscAviMMgr").find("MPR MMGR NewDscAviMMgr Done.."), std::string::npos);
    Run("FLT CWRAP DBG ON");
    // The last number of each line is the count of entries asked for. 0, 11 and 101 lie outside
    // the limits of the lists, so each line has to be refused before a list is filled.
    for (const char* line : {"MPR Avi GetDateCountAndId 0 1F off 20100101 20101231 0",
                             "MPR Avi GetDateCountAndId 0 1F off 20100101 20101231 11",
                             "MPR Avi GetBurstShotGrpCountAndId 0 11",
                             "MPR Avi GetBurstShotGrpContentsCountAndId 0 1 0 101",
                             "MPR Avi GetGrpCategoryCountAndId 0 FOLDER off 0",
                             "MPR Avi GetGrpCategoryCountAndId 0 FOLDER off 11",
                             "MPR Avi GetContentsCountAndId 0 DATE 1 1F off 0 101"}) {
        std::string out = Run(line);
        EXPECT_NE(out.find(" ex) MPR AVI "), std::string::npos) << line << "\n" << out;
        // The usage text could still be printed after a call, so the trace is searched as well.
        // This works because it was switched on above; with it off the check would pass without
        // proving anything.
        EXPECT_EQ(out.find("[CWrap]MprAvi_"), std::string::npos) << "nothing called: " << line << "\n" << out;
    }
    std::string reg = Run("MPR Avi RegisterMP4Content 0 PAL 720p 2 AAC_2 MPEG4 WIDE 1000 vx:/MP_ROOT/101ANV01/MAH00001.MP4");
    // Each keyword has to arrive as its number: PAL as 1, 720p as 1, AAC_2 as 6, MPEG4 as 0 and
    // WIDE as 1. The quality is already a number, 2, and passes through.
    for (const char* field : {"[CWrap]  tvSystem       = 0x00000001", "[CWrap]  definitionInfo = 0x00000001",
                              "[CWrap]  quality        = 0x00000002", "[CWrap]  audioType      = 0x00000006",
                              "[CWrap]  videoType      = 0x00000000", "[CWrap]  aspectInfo     = 0x00000001"}) {
        EXPECT_NE(reg.find(field), std::string::npos) << field << "\n" << reg;
    }
    Run("FLT CWRAP DBG OFF");
    EXPECT_NE(Run("MPR Avi GetAVIndexStatus 7").find("MMgr is not available"), std::string::npos);
    // A picture registered, found by its DCF number and counted by type; the usage of the
    // attribute row for a flag that is neither on nor off.
    std::string registered = Run("MPR Avi RegisterDCFContent 0 640 480 vx:/DCIM/100VXDCF/DSC00001.JPG");
    EXPECT_NE(registered.find("MPR AVI RegisterDCFContent Done.."), std::string::npos) << registered;
    // Type 1 is the DCF bit in the typeCombi usage checked further down, so the count of 1 is the
    // single picture registered just before.
    std::string byType = Run("MPR Avi GetContentsCountByType 0 1");
    EXPECT_NE(byType.find(", contentsCount:1"), std::string::npos) << byType;
    EXPECT_NE(Run("MPR Avi SetContentsAttributeList 0 1 DCF 1 0 maybe").find(" ex) MPR AVI SetContentsAttributeList"),
              std::string::npos);
    EXPECT_NE(Run("MPR Avi GetContentExistBitmap 0 1 100 10001").find(" ex) MPR AVI GetContentExistBitmap"),
              std::string::npos);
    std::string bad = Run("MPR Avi GetContentsCountAndId 0 BAD 1 1F off 0 10");
    // BAD is not one of the three category words. This command's usage takes two lines, and each
    // has its own check. In the second, 0x1F is the sum of the five type bits 0x01, 0x02, 0x04,
    // 0x08 and 0x10.
    EXPECT_NE(bad.find(" ex) MPR AVI GetContentsCountAndId [mmgrId] [DATE/FOLDER/AVCHD]"), std::string::npos) << bad;
    EXPECT_NE(bad.find("     [ typeCombi = ( DCF(0x01) | LMODE(0x02) | MPEG4@MP4(0x04) | AVC@MP4(0x08) | AVCHD(0x10) ) or "
                       "ALL(0x1F) ]"),
              std::string::npos)
        << "both usage lines: " << bad;
    // SECAM stands where the earlier, accepted line had PAL, so an unknown television system leads
    // to the usage.
    EXPECT_NE(Run("MPR Avi RegisterMP4Content 0 SECAM 720p 2 AAC_2 MPEG4 WIDE 1 x").find(" ex) MPR AVI RegisterMP4Content"),
              std::string::npos);
}

// The rows that pass the console's fixed records: the recording date, the GPS pair and an
// imported MP4's profile words, with their usage texts for a wrong or missing word.
TEST_F(MprConsoleMMgr, TheFixedRecordsOfTheRecordingDateGpsAndImportRows) {
    // Manager 0 is needed by the Avi lines of this case. The recording date goes to the recorder's
    // side and names no manager.
    ASSERT_NE(Run("MPR MMgr NewDscAviMMgr").find("MPR MMGR NewDscAviMMgr Done.."), std::string::npos);
    Run("FLT CWRAP DBG ON");
    // The line carries just "on"; the date itself comes from the console's fixed record, DummyUI's
    // 2010/1/1 12:34:56. Changing that record changes this text and the trace below.
    std::string date = Run("MPR Rec SetRecDateInfo on");
    EXPECT_NE(date.find(" Set RecDate Info. bIsRecDateValid = true, RecDate =  : 2010/1/1 12:34:56\r\n"),
              std::string::npos)
        << date;
    EXPECT_NE(date.find("[CWrap] *pRecDate       = 0x00000000 2010/ 1/ 1 12:34:56"), std::string::npos) << date;
    // The API is called and refuses, because no recording is running. The date therefore appears
    // in the trace even though the command fails and prints no "Done..".
    EXPECT_NE(date.find("[MPR]### Error ### MPR_MOV_ER_SEQUENCE"), std::string::npos) << "outside a recording" << date;
    EXPECT_EQ(date.find("Done.."), std::string::npos) << date;
    std::string gps = Run("MPR Avi SetContentGpsRepresentativeInfo 0 1");
    // The line gives a manager and a content id, and the rest comes from the fixed GPS pair. These
    // fields cover both halves: 90000 is from the common information, the other two from the fix
    // itself.
    for (const char* field : {"[CWrap]  timescale = 90000", "[CWrap]   mapDatum           = SHINJUKU",
                              "[CWrap]   bImgDirectionValid = true", "MPR AVI SetContentGpsRepresentativeInfo Done.."}) {
        EXPECT_NE(gps.find(field), std::string::npos) << field << "\n" << gps;
    }
    // After the path come three flags, nine words for the video, seven for the audio and a last
    // flag. Some of the larger numbers are in hex: 1E8480 is 2000000, 2DC6C0 is 3000000 and BB80
    // is 48000.
    std::string import = Run("MPR Avi RegisterImportMP4Content 0 vx:/MP_ROOT/100ANV01/MAH00007.MP4 on off on "
                             "2 0 0 1E8480 2DC6C0 1E 1E 500 1 6 0 0 1F400 1F400 BB80 2 on");
    // The second flag is off and becomes bIsCompatibleBrand = false, and the codec types 2 and 6
    // are the first words of the video and audio groups. The modification time and the duration
    // are not in the line, so they come from fixed values.
    for (const char* field : {"[CWrap]  bIsCompatibleBrand = false", "[CWrap]  videoProfileInfo.codecType = 0x00000002",
                              "[CWrap]  audioProfileInfo.codecType = 0x00000006",
                              "[CWrap]  contentModificationTime = 0x00000000 2010/ 7/17 12:34:56",
                              "[CWrap]  durationTime       = 10000",
                              ", bIsDone:true, contentId:0x00000001", "MPR AVI RegisterImportMP4Content Done.."}) {
        EXPECT_NE(import.find(field), std::string::npos) << field << "\n" << import;
    }
    // Reads the GPS information back with the words 0 and 1 that the set line used, so it has to
    // come after that line.
    std::string found = Run("MPR Avi GetContentGpsRepresentativeInfo 0 1");
    EXPECT_NE(found.find("MPR AVI GetContentGpsRepresentativeInfo Done.."), std::string::npos) << found;
    Run("FLT CWRAP DBG OFF");

    // The two refused import lines fail for different reasons. The first stops after three numbers
    // and is too short; the second has the full number of words, so its "maybe" in place of a flag
    // is what causes the refusal.
    struct Usage {
        const char* line;
        const char* text;
    } usages[] = {
        {"MPR Rec SetRecDateInfo", " ex) MPR SetRecDateInfo [on(other)/off(mpr)]"},
        {"MPR Rec SetRecDateInfo maybe", " ex) MPR SetRecDateInfo [on(other)/off(mpr)]"},
        {"MPR Avi SetContentGpsRepresentativeInfo 0", " ex) MPR AVI SetContentGpsRepresentativeInfo [mmgrId]"},
        {"MPR Avi GetContentGpsRepresentativeInfo 0", " ex) MPR AVI GetContentGpsRepresentativeInfo [mmgrId]"},
        {"MPR Avi GetContentGpsRepresentativeInfo 7 1", "MMgr is not available"},
        {"MPR Avi RegisterImportMP4Content 0 x on on on 1 2 3", " ex) MPR AVI RegisterImportMP4Content [mmgrId]"},
        {"MPR Avi RegisterImportMP4Content 0 x on maybe on 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 on",
         " ex) MPR AVI RegisterImportMP4Content [mmgrId]"},
    };
    for (const Usage& u : usages) {
        std::string out = Run(u.line);
        EXPECT_NE(out.find(u.text), std::string::npos) << u.line << "\n" << out;
        // No row may report success, so a command that printed its usage and then went on to
        // finish the call would fail here.
        EXPECT_EQ(out.find("Done.."), std::string::npos) << u.line << "\n" << out;
    }
}

}  // namespace mpr_console_test
