// The "HDAVC" console on a started media core, typed in through the monitor link: the
// frame, the DEBUG and LDEBUG groups, and the FILE group on a FAT card from mkfs.fat.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mcmd.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace {

class HdavcConsole : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "hdavc-console"; }
    void SetUp() override {
        // The debug command's forced salvage reset goes with the machine that took it.
        testkit::at_machine_end(hdAvcIfo_If::End);
        ConsoleTest::SetUp();
        // The library's start, as the media core's start with its create record runs it.
        hdAvcIfo_If::Init();
    }
    void TearDown() override {
        delete mp_api;
        delete mp_dfs;
        hdAvcIfo_Mon::Msg().SetEnable(false);
        m_backup.Stop();
        ConsoleTest::TearDown();
    }
    void StartCard() {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        m_image = fsystest::fat_image("vx.img", 32, 64);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        fsystest::init_fsys();
        mp_dfs = new dfs_If("/dev/vx", 4, 100);
        ASSERT_EQ(mp_dfs->Mount(8, nullptr), 0u);
    }
    hdAvcIfo_If* mp_api = nullptr;
    dfs_If* mp_dfs = nullptr;
    std::string m_image;
    backuptest::ManagerOnFlash m_backup;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(HdavcConsole, TheFrameFindsItsInstanceAndDispatchesWithoutRegardToCase) {
    std::string none = Run("HDAVC ?");
    EXPECT_FALSE(has(none, "GETTITLETIME")) << "no instance, nothing runs: " << none;
    mp_api = new hdAvcIfo_If(nullptr, 2);
    EXPECT_TRUE(has(Run("HDAVC"), ": Few argument(s)."));
    std::string names = Run("HDAVC ?");
    for (const MonCmdTbl* row = hdAvcIfo_Mcmd::m_cmdSubTbl; row->name != nullptr; ++row)
        EXPECT_TRUE(has(names, row->name)) << row->name << " in " << names;
    EXPECT_TRUE(has(Run("HDAVC ???"), "???"));
    EXPECT_TRUE(has(Run("hdavc file find"), "[HDAVC]DFS INSTANCE : NULL")) << "FIND ran without a medium";
    EXPECT_TRUE(has(Run("HDAVC DEBUG"), ": Few argument(s)."));
    std::string ls = Run("HDAVC LS ?");
    EXPECT_TRUE(has(ls, "Print List  : hdavc ls\r\nChange List : hdavc ls [ListNo]")) << ls;
}

TEST_F(HdavcConsole, DebugAndLibraryCommandsParseTheirWords) {
    mp_api = new hdAvcIfo_If(nullptr, 2);
    std::string bad = Run("HDAVC DEBUG ENDBUILD 5 MAYBE");
    EXPECT_TRUE(has(bad, "\r\n[HDAVC]INVALID ARG\r\n")) << bad;
    EXPECT_TRUE(has(Run("HDAVC DEBUG GETTITLECNT X"), "[HDAVC]ILLEGAL PARAMETER"));
    EXPECT_TRUE(has(Run("HDAVC DEBUG GETTITLECNT O"), "GetTitleCnt : 00000000"));
    EXPECT_TRUE(has(Run("HDAVC DEBUG GETCHPCNT"), "GETCHPCNT [CAT(O/P/H/R)] [GP(Hex)]\r\n: Few argument(s)."));
    EXPECT_TRUE(has(Run("HDAVC DEBUG SETSALRESET"), " SetForceSalvageReset : SUCCESS"));
    std::string recovery = Run("HDAVC DEBUG ISNEEDRECOVERY");
    EXPECT_TRUE(has(recovery, " IsNeedRecovery : A0800003")) << recovery;
    EXPECT_TRUE(has(Run("HDAVC LDEBUG LOAD"), "LOAD: Few argument(s)."));
    EXPECT_TRUE(has(Run("HDAVC LDEBUG TEST"), "[HDAVC]TEST COMMAND"));

    hdAvcIfo_Mon::Msg().SetEnable(true);
    std::string defaults = Run("HDAVC LDEBUG SETRECATTR");
    EXPECT_TRUE(has(defaults, "  Rec Mode    : SP\r\n  Pic Type    : INTERLACE\r\n  Audio Type  : AC3\r\n"
                              "  Audio Ch    : 2\r\n  Aspect      : 16:9\r\n  PG Type     : Year/Month/Day\r\n"))
        << defaults;
    std::string set = Run("HDAVC LDEBUG SETRECATTR HQ+ 0 LPCM 6 1 0");
    EXPECT_TRUE(has(set, "  Rec Mode    : HQ+\r\n  Pic Type    : PROGRESSIVE\r\n  Audio Type  : L-PCM\r\n"
                         "  Audio Ch    : 6\r\n  Aspect      : 4:3\r\n  PG Type     : NONE\r\n"))
        << set;
    EXPECT_TRUE(has(Run("HDAVC LDEBUG SETRECATTR MQ"), "INVALID ARG"));
    EXPECT_TRUE(has(Run("HDAVC LDEBUG SETTVSYSTEM 0"), "Start SetTvSystemOfDeviceCmd(PAL)"));
}

TEST_F(HdavcConsole, PlaybackAttributeWordsTakeTheirDefaultsByCount) {
    mp_api = new hdAvcIfo_If(nullptr, 2);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    ASSERT_NE(front, nullptr);
    hdAvcIfo_Mon::Msg().SetEnable(true);
    Run("HDAVC LDEBUG SETPBATTR 3 1");
    EXPECT_EQ(front->GetPlayAttribute().chapter, 3u);
    EXPECT_EQ(front->GetPlayAttribute().codingType, 0u) << "word 2 alone is not read";
    EXPECT_EQ(front->GetPlayAttribute().skipFrame, 1);
    EXPECT_EQ(front->GetPlayAttribute().title, 0xffffu);
    Run("HDAVC LDEBUG SETPBATTR 3 1 -2 1 5 2 100");
    const hdAvcIfo::PlayAttribute& play = front->GetPlayAttribute();
    EXPECT_EQ(play.chapter, 3u);
    EXPECT_EQ(play.codingType, 1u);
    EXPECT_EQ(play.skipFrame, -2);
    EXPECT_EQ(play.category, 1u);
    EXPECT_EQ(play.title, 5u);
    EXPECT_EQ(play.pbType, 3u) << "type word 2 is the thumbnail type";
    EXPECT_EQ(play.startPoint, 100);
    EXPECT_TRUE(has(Run("HDAVC LDEBUG SETPBATTR 3 1 -2 1 5 7"), "INVALID ARG"));
    EXPECT_TRUE(has(Run("HDAVC LDEBUG SETRSMATTR 0 1 2 3 4 5"), "SETRSMATTR: Few argument(s)."));
    std::string rsm = Run("HDAVC LDEBUG SETRSMATTR 0 1 2 3 4 5 6");
    EXPECT_TRUE(has(rsm, "   + titleNo    : 4\r\n   + chapterNo  : 5\r\n   + epIndex    : 6\r\n")) << rsm;
    EXPECT_TRUE(has(Run("HDAVC LDEBUG CHGPBATTR 1 1 2 3 4 5 6 1 -3 9"), "  Skip Frame  : -3\r\n"));
    EXPECT_EQ(front->GetPlayAttribute().skipFrame, -3);
    Run("HDAVC LDEBUG SETTOPBATTR 2 0 1 1 1F 0 DBBA0");
    EXPECT_EQ(front->GetPlayAttribute().title, 0x1fu);
    EXPECT_EQ(front->GetPlayAttribute().startTimeOffset, 900000u);
    Run("HDAVC LDEBUG SETFACETHMPBATTR 4 7");
    EXPECT_EQ(front->GetPlayAttribute().face, 4u);
    EXPECT_EQ(front->GetPlayAttribute().chapter, 7u);
    std::string faces = Run("HDAVC LDEBUG ADDDFACEINFO 9");
    EXPECT_TRUE(has(faces, "face_count : 5 eng_info :  )")) << faces;
    EXPECT_TRUE(has(faces, "0000 | time_offset : 0000000000000000 | x : 0100")) << faces;
    EXPECT_TRUE(has(faces, "0004 | time_offset : 00000000001B7E48")) << faces;
    EXPECT_FALSE(has(Run("HDAVC LDEBUG ADDDFACEINFO 0"), "0000 |"));
    EXPECT_TRUE(has(Run("HDAVC LDEBUG GETREMAINFACECOUNT"), " remain_face_count : 100"));
    EXPECT_TRUE(has(Run("HDAVC LDEBUG CHECKHREC"), "Start CheckHRecEnableCmd()"));
    // The EP display flags: one, then all, then none.
    Run("HDAVC LDEBUG SETDISPEPINFO PTM ON");
    std::string flags = Run("HDAVC LDEBUG GETDISPEPINFO");
    EXPECT_TRUE(has(flags, "+ EP           : FALSE\r\n+ PTM          : TRUE\r\n")) << flags;
    EXPECT_TRUE(has(flags, "+ AllInfo      : TRUE")) << "any flag set: " << flags;
    Run("HDAVC LDEBUG SETDISPEPINFO ALL ON");
    EXPECT_TRUE(front->GetDispEpInfo(9));
    Run("HDAVC LDEBUG SETDISPEPINFO ALL OFF");
    EXPECT_FALSE(front->GetDispEpInfo(0));
    EXPECT_FALSE(front->GetDispEpInfo(10));
    EXPECT_TRUE(has(Run("HDAVC LDEBUG SETDISPEPINFO BITS ON"), "INVALID ARG 1"));
    EXPECT_TRUE(has(Run("HDAVC LDEBUG SETDISPEPINFO EP MAYBE"), "INVALID ARG 2"));
    EXPECT_TRUE(has(Run("HDAVC LDEBUG SETDISPEPINFO EP"), "[ON/OFF]: Few argument(s)."));
}

TEST_F(HdavcConsole, FilesMadeThroughTheFileGroupAreOnTheCard) {
    StartCard();
    mp_api = new hdAvcIfo_If(nullptr, 2);
    EXPECT_TRUE(has(Run("HDAVC DEBUG LOAD /dev/none FLASH"), "[HDAVC]DFS INSTANCE ERROR"));
    // A new card has no journal on the internal flash: the flash load refuses and leaves
    // nothing loaded, so the file group has no medium; the disc load reads the card's files.
    Run("HDAVC DEBUG LOAD /dev/vx FLASH RW");
    EXPECT_EQ(hdAvcIfo_Mcmd::mp_dfs, mp_dfs);
    EXPECT_TRUE(has(Run("HDAVC FILE FIND"), "[HDAVC]DFS INSTANCE : NULL"));
    Run("HDAVC DEBUG LOAD /dev/vx DISC RW");
    EXPECT_EQ(hdAvcIfo_Mcmd::mp_dfs, mp_dfs);
    std::string empty = Run("HDAVC FILE FIND");
    EXPECT_TRUE(has(empty, "[HDAVC]0001 : NO MORE ENTRY...")) << empty;
    EXPECT_FALSE(has(empty, "HD-AVC IFO ERROR")) << "an empty folder is no error";
    Run("HDAVC FILE MKDIR \\AVCHD");
    Run("HDAVC FILE CHDIR \\AVCHD");
    Run("HDAVC FILE MKDIR BDMV");
    Run("HDAVC FILE OPEN 00001.MTS CR DISC");
    Run("HDAVC FILE CLOSE");
    EXPECT_TRUE(has(Run("HDAVC FILE OPEN 00001.MTS RX DISC"), "INVALID ARG"));
    std::string listed = Run("HDAVC FILE FIND");
    EXPECT_TRUE(has(listed, "[HDAVC]0001 : [0]00001.MTS\r\n[HDAVC]0002 : NO MORE ENTRY...")) << listed;
    std::string disc = Run("HDAVC FILE DISCINFO");
    EXPECT_TRUE(has(disc, " call GetDiscSizeInfo()\r\n *sectorsPerBlock      :")) << disc;
    EXPECT_TRUE(has(disc, " *return               : 00000000")) << disc;
    EXPECT_TRUE(has(Run("HDAVC FILE DIVIDE A B"), "DIVIDE [orgFile][2ndFile][posi][1stFileFize]: Few argument(s)."));
    EXPECT_TRUE(has(Run("HDAVC FILE CUTOFF 0"), "Cutoff [offset(h)] [length(h)]: Few argument(s)."));
    Run("HDAVC FILE OPEN 00001.MTS RD DISC");
    std::string cut = Run("HDAVC FILE CUTOFF 0 10");
    EXPECT_TRUE(has(cut, " call Cutoff()-> offset: 0x00000000  len:0x00000010\r\n      return          : A052000B"))
        << "a range past the end of the empty file: " << cut;
    Run("HDAVC FILE CLOSE");
    std::string wd = Run("HDAVC FILE GETWD");
    EXPECT_TRUE(has(wd, "[HDAVC]Working Dir :\\AVCHD")) << wd;
    // A recording file made from the library group.
    Run("HDAVC LDEBUG OPENRECFILE");
    EXPECT_TRUE(has(Run("HDAVC LDEBUG ADDEPINFO 1000000 100AFF5 1001776 6144 2048 2"), "INVALID ARG"));
    Run("HDAVC LDEBUG ADDEPINFO");
    Run("HDAVC LDEBUG CLOSERECFILE ON OFF");
    // A pack through the console, read back: into the AVCHD file of whichever medium the
    // file layer names.
    m_backup.Start({{16, 1}, {16, 2}, {16, 3}, {16, 4}, {16, 5}, {16, 6}}, {{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}});
    Run("HDAVC FILE BCHANGESEC");
    EXPECT_TRUE(has(Run("HDAVC FILE BWPACKBGN 6 7"), "  ret = 00000000"));
    EXPECT_TRUE(has(Run("HDAVC FILE BWPACK 99 HELLO"), "  ret = A0810001")) << "no more than the text";
    EXPECT_TRUE(has(Run("HDAVC FILE BWPACK 6 HELLO"), "  ret = 00000000"));
    EXPECT_TRUE(has(Run("HDAVC FILE BWPACKEND"), "  ret = 00000000"));
    std::string pack = Run("HDAVC FILE BRPACKBGN");
    EXPECT_TRUE(has(pack, "  data_ID = 7\r\n  length  = 6\r\n")) << pack;
    EXPECT_TRUE(has(pack, "  data = HELLO\r\n")) << pack;
    EXPECT_TRUE(has(Run("HDAVC FILE BRPACKNEXT"), "  ret = A0F2000C"));
    Run("HDAVC DEBUG UNLOAD NORMAL");
    EXPECT_EQ(hdAvcIfo_Mcmd::mp_dfs, nullptr);
    std::string out;
    fsystest::run(fsystest::mtools(m_image) + "mdir -/ -b x:/", &out);
    EXPECT_TRUE(has(out, "X:/AVCHD/00001.MTS")) << out;
    EXPECT_TRUE(has(out, "X:/AVCHD/BDMV/")) << out;
    EXPECT_TRUE(has(out, "X:/AVCHD/BDMV/STREAM/00000.MTS")) << out;
    EXPECT_EQ(fsystest::fsck(m_image, false), 0);
}

// The menu rows hand their words to the front end's menu commands; a graphics-stream list
// is read only inside its buffer; CHKSALVAGE looks at a medium and lets it go again.
TEST_F(HdavcConsole, MenuRowsPassTheirWordsAndASalvageCheckLetsTheMediumGo) {
    StartCard();
    mp_api = new hdAvcIfo_If(nullptr, 2);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    ASSERT_NE(front, nullptr);
    hdAvcIfo_Mon::Msg().SetEnable(true);
    EXPECT_TRUE(has(Run("HDAVC LDEBUG CLOSEMENURECFILE"), "Start CloseMenuRecFileCmd(0)"));
    EXPECT_TRUE(has(Run("HDAVC LDEBUG CLOSEMENURECFILE 1"), "Start CloseMenuRecFileCmd(1)"));
    std::string bad = Run("HDAVC LDEBUG CLOSEMENURECFILE 2");
    EXPECT_TRUE(has(bad, "\r\n[HDAVC]INVALID ARG")) << bad;
    EXPECT_FALSE(has(bad, "Start CloseMenuRecFileCmd")) << bad;
    std::string stream = Run("HDAVC LDEBUG GETMENUSTREAM 3 DUMP");
    EXPECT_TRUE(has(stream, "Start GetMenuGraphicsStreamCmd(3)")) << stream;
    EXPECT_TRUE(has(stream, "\r\n****** Menu Graphics PES Data ******\r\n  ID        : ....\r\n"
                            "  Version   : ....\r\n  PES Count : 0\r\n"))
        << stream;
    EXPECT_FALSE(has(stream, "PES Data [")) << "no list in the buffer: " << stream;
    EXPECT_TRUE(has(Run("HDAVC LDEBUG GETMENUSTREAM"), "Start GetMenuGraphicsStreamCmd(1)")) << "page 1 by default";
    const struct {
        const char* row;
        const char* command;
    } kRows[] = {{"GETMENURECINFO", "GetMenuRecInformationCmd"},
                 {"GETPAGEINFO 2", "GetMenuPageInformationCmd"},
                 {"GETPICTIME", "GetMenuRecPictureTimeCmd"},
                 {"OPENMENURECFILE", "OpenMenuRecFileCmd"},
                 {"ADDPAGEINFO", "AddMenuPageInfoCmd"},
                 {"ADDPAGEINFO 1000000 100AFF5 1001776 6144 2048 0", "AddMenuPageInfoCmd"}};
    for (const auto& row : kRows)
        EXPECT_TRUE(has(Run(std::string("HDAVC LDEBUG ") + row.row), std::string("Start ") + row.command + "()"))
            << row.row;

    // A list that claims 100 entries in a buffer of 64 bytes: the five that fit, each dumped
    // as far as the buffer goes.
    UInt8 buffer[64] = {};
    std::memcpy(buffer, "PESI0100", 8);
    const UInt32 words[] = {100, 60, 4, 62, 50, 200, 4};
    std::memcpy(buffer + 16, words, sizeof words);
    std::memcpy(buffer + 60, "ABCD", 4);
    hdAvcIfo_Mcmd::PrintPesList(buffer, sizeof buffer, "****** PG PES Data ******", true);
    std::string list = Run("HDAVC LDEBUG TEST");
    EXPECT_TRUE(has(list, "  PES Count : 100\r\n  PES Data [00] : offset(60) size(4)\r\n")) << list;
    EXPECT_TRUE(has(list, "41 42 43 44 | ")) << list;
    EXPECT_TRUE(has(list, "  PES Data [01] : offset(62) size(50)\r\n")) << list;
    EXPECT_TRUE(has(list, "43 44 | ")) << "two bytes left in the buffer: " << list;
    EXPECT_TRUE(has(list, "  PES Data [04] : offset(0) size(0)\r\n")) << list;
    EXPECT_FALSE(has(list, "  PES Data [05]")) << list;

    EXPECT_TRUE(has(Run("HDAVC LDEBUG CHKSALVAGE"), "CHKSALVAGE: Few argument(s)."));
    EXPECT_TRUE(has(Run("HDAVC LDEBUG CHKSALVAGE /dev/none"), "\r\n[HDAVC]DEVICE FILE ERROR"));
    EXPECT_TRUE(has(Run("HDAVC LDEBUG CHKSALVAGE /dev/vx XX"), "\r\n[HDAVC]INVALID ARG"));
    std::string look = Run("HDAVC LDEBUG CHKSALVAGE /dev/vx RO");
    EXPECT_TRUE(has(look, "Start CheckSalvageStatusCmd(")) << look;
    EXPECT_TRUE(has(look, "Salvage Status      : Need Not\r\nRestructure Status  : Need Not to Restart\r\n"
                          "Reload Media Status : Need Not to Reload Media\r\n"))
        << look;
    EXPECT_EQ(hdAvcIfo_Mcmd::mp_dfs, nullptr);
    EXPECT_FALSE(front->IsLoaded()) << "the medium is let go again";
}

// The VER group changes the version object of the front end's common services in place
// and reports each value as read back.
TEST_F(HdavcConsole, VersionWordsSetAndReadTheLibrarysVersionRecord) {
    mp_api = new hdAvcIfo_If(nullptr, 2);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    ASSERT_NE(front, nullptr);
    hdAvcIfo_Ver& ver = *front->GetCommon()->mp_ver;

    std::string all = Run("HDAVC VER SETVER ALL AVCHD 0200");
    for (const char* kind : {"Index", "Mobj", "Mpls", "Clpi"})
        EXPECT_TRUE(has(all, std::string("call SetVersion (") + kind + ") -> ALL : 0200\r\n")) << all;
    for (UInt32 kind : {hdAvcIfo_Ver::kIndex, hdAvcIfo_Ver::kMovieObject, hdAvcIfo_Ver::kPlayList, hdAvcIfo_Ver::kClipInfo})
        EXPECT_EQ(std::string(ver.GetVersion(kind), 4), "0200");
    std::string one = Run("HDAVC VER SETVER MPLS AVCHD 0100");
    EXPECT_TRUE(has(one, "call SetVersion -> MPLS : AVCHD : 0100\r\n")) << one;
    std::string few = Run("HDAVC VER SETVER CLPI 0300");
    EXPECT_TRUE(has(few, "SETVER [INDEX/MOBJ/MPLS/CLPI/ALL][AVCHD/BDRE][version]: Few argument(s).")) << few;
    EXPECT_EQ(std::string(ver.GetVersion(hdAvcIfo_Ver::kClipInfo), 4), "0200") << "nothing set";
    EXPECT_TRUE(has(Run("HDAVC VER SETVER DISC AVCHD 0100"), "INVALID ARG"));
    EXPECT_TRUE(has(Run("HDAVC VER GETVER ALL"), "INVALID ARG"));
    EXPECT_TRUE(has(Run("HDAVC VER GETVER mpls"), "VersionNumber[mpls] : 0100\r\n"));

    std::string ext = Run("HDAVC VER SETEXTDATA CLPI 1000 1 0");
    EXPECT_TRUE(has(ext, "call SetExtDataInfo -> CLPI : 1000 / 01 / 00\r\n")) << ext;
    EXPECT_EQ(ver.GetExtDataIdCode(hdAvcIfo_Ver::kClipInfo, 0), 0x1000u);
    EXPECT_EQ(ver.GetExtDataIdCode(hdAvcIfo_Ver::kClipInfo, 1), 1u);
    EXPECT_TRUE(has(Run("HDAVC VER GETEXTDATA CLPI"), "ExtensionData Type/Major/Minor[CLPI] : 1000 / 01 / 00"));
    std::string minfo = Run("HDAVC VER SETMINFO ALL 103 8001");
    EXPECT_TRUE(has(minfo, "call SetMakerInfo(Clpi) -> ALL : 0103 / 8001\r\n")) << minfo;
    EXPECT_TRUE(has(Run("HDAVC VER GETMINFO INDEX"), "MakerID/MakerModelCode[INDEX] : 0103 / 8001"));
    EXPECT_TRUE(has(Run("HDAVC VER SETID INDEX 12"), "SETID [INDEX/MOBJ/MPLS/CLPI/ALL] [ID1] [ID2]: Few argument(s)."));
    EXPECT_TRUE(has(Run("HDAVC VER SETID INDEX 12 34"), "call SetExtID -> INDEX : 0012 / 0034"));
    EXPECT_TRUE(has(Run("HDAVC VER SETMPVER MOBJ 0110"), "call SetMakersPrivDataVersion -> MOBJ : 0110"));
    EXPECT_TRUE(has(Run("HDAVC VER GETMPVER MOBJ"), "MakersPrivDataVersionNumber[MOBJ] : 0110"));

    Run("HDAVC VER SETPNAME ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(ver.GetProductName(), "ABCDEFGHIJKLMNOP");
    EXPECT_TRUE(has(Run("HDAVC VER GETPNAME"), "ProductName : [ABCDEFGHIJKLMNOP]\r\n"));
    Run("HDAVC VER SETCAOID CAMERAOPDATA");
    EXPECT_TRUE(has(Run("HDAVC VER GETCAOID"), "CaoDataID : [CAMERAOP]\r\n"));
    Run("HDAVC VER SETGPSVER 1A");
    EXPECT_EQ(ver.GetGpsDataVersion(), 0x1au);
    EXPECT_TRUE(has(Run("HDAVC VER GETGPSVER"), "GpsDataVersion : 0x001A\r\n"));
    Run("HDAVC VER SETFACEVER 200");
    EXPECT_TRUE(has(Run("HDAVC VER GETFACEVER"), "FaceDataVersion : 0x0200\r\n"));
    Run("HDAVC VER SETCAOVER 101");
    EXPECT_TRUE(has(Run("HDAVC VER GETCAOVER"), "CaoDataVersion : 0x0101\r\n"));
    EXPECT_TRUE(has(Run("HDAVC VER SETCAOVER"), "SETCAOVER [version]: Few argument(s)."));
}

// INFO prints its sections' headers in table order; LOG the library log's ring.
TEST_F(HdavcConsole, InfoSectionsAndTheLogRing) {
    mp_api = new hdAvcIfo_If(nullptr, 2);
    std::string none = Run("HDAVC INFO");
    EXPECT_TRUE(has(none, "[HDAVC]HDAVC INFO [ALL/IF/PLAY/REC/DB/BUP/RST/MENU/DUB/NOTBL/EFFECT/DUBSEQ/DUBCLIST/DUBFLIST]"))
        << none;
    std::string bad = Run("HDAVC INFO XYZ");
    EXPECT_TRUE(has(bad, "[HDAVC]HDAVC INFO [ALL/IF/PLAY/REC/DB/BUP/RST/MENU/NOTBL/EFFECT/DUBSEQ/DUBCLIST/DUBFLIST]"))
        << "this one lists no DUB: " << bad;
    std::string all = Run("HDAVC INFO ALL");
    size_t at = 0;
    for (const char* header : {"<I/F>", "<PLAY>", "<REC>", "<DB>", "<Backup>", "<Restore>", "<Menu>", "<Dub>",
                               "<No Table>", "<Effect>", "<DUBSEQ>", "<DUBCLIST>", "<DUBFLIST>"}) {
        at = all.find(std::string("***** DEBUG INFO ") + header + " *****", at);
        EXPECT_NE(at, std::string::npos) << header << " in order: " << all;
        if (at == std::string::npos) break;
    }
    std::string one = Run("HDAVC INFO if");
    EXPECT_TRUE(has(one, "***** DEBUG INFO <I/F> *****\r\nI/F Instance : ")) << one;
    EXPECT_FALSE(has(one, "<PLAY>")) << one;

    std::string log = Run("HDAVC LOG");
    EXPECT_TRUE(has(log, "[HDAVC]HD-AVC IFO LOG\r\nLOG NUM   : ")) << log;
    EXPECT_TRUE(has(log, "ERROR CNT : ")) << log;
    if (hdAvcIfo_Log::GetLogCount() != 0) { EXPECT_TRUE(has(log, "H  M  S  ID   DATA        \r\n")) << log; }
    hdAvcIfo_Log::LogEvent(7, 0x0102, 0x0304, 0x0506);
    log = Run("HDAVC LOG");
    EXPECT_TRUE(has(log, " 8007 010203040506\r\n")) << "kind 128, id 7 and the data: " << log;
}

// CONFIG SHOW: the configuration and the file layer's paths of the medium's device type.
TEST_F(HdavcConsole, TheConfigurationReportNamesTheDeviceItsAlignmentAndPaths) {
    mp_api = new hdAvcIfo_If(nullptr, 2);
    std::string config = Run("HDAVC CONFIG SHOW");
    EXPECT_TRUE(has(config, "***** AVCHD IFO CONFIG *****\r\n\r\n  Recording Device      : VX\r\n")) << config;
    const hdAvcIfo_Config& set = *hdAvcIfo_Mcmd::GetFrontEnd()->GetConfig();
    EXPECT_TRUE(has(config, "  Alignment Info      : " + std::to_string(set.GetAlignmentByte()) + "[Byte]/" +
                                std::to_string(set.GetAlignmentPacket()) + "[Packet]\r\n"))
        << "set when a medium is opened: " << config;
    EXPECT_TRUE(has(config, "  TV System (device)    : NTSC\r\n  Rec Frame Duration    : 3003[@90kHz]\r\n")) << config;
    EXPECT_TRUE(has(config, "  Rec Frame Rate (DB)   : 29.97\r\n")) << config;
    EXPECT_TRUE(has(config, "  /BDMV/STREAM          : \\AVCHD\\BDMV\\STREAM\r\n")) << config;
    EXPECT_TRUE(has(config, "  MOVIE OBJ FILE NAME   : ")) << config;
}
