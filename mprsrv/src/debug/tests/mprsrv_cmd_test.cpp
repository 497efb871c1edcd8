// The server's commands on the test FIFO, called as the drawing server's task calls them:
// (argument count, command word and arguments). Their lines on standard output, the log file
// they switch on and the wrappers' test switches they set.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/rec/mprsrv_rec.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mprsrv/src/tccmd/tccmd.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"
#include "platform/bkup/bkup.h"
#include "main/mprindex/mprindex.h"
#include "sim/testkit/testkit.h"

namespace {

// "setctg,6" as the FIFO's record splits it.
std::string run(const std::string& line) {
    // A line without a comma yields a single word. The count passed on includes the command word,
    // so "setctg,6" arrives as 2 with {"setctg", "6"}.
    std::vector<std::string> words;
    std::stringstream in(line);
    for (std::string w; std::getline(in, w, ',');) words.push_back(w);
    std::vector<const char*> argv;
    // The pointers are taken only after the vector has stopped growing, because a reallocation
    // could move the strings and leave earlier pointers dangling. They stay valid until the
    // function returns.
    for (const std::string& w : words) argv.push_back(w.c_str());
    ::testing::internal::CaptureStdout();
    MPRSRV_DbgMenu(static_cast<int32_t>(argv.size()), argv.data());
    return ::testing::internal::GetCapturedStdout();
}

// Fixture for commands that need no play lists. Each test gets a fresh machine, the system objects
// and an initialised server, in that order.
class MprsrvTestCommands : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("mprsrvcmd");
        CMN_CreateOsalObjects();
        mprsrv_Init();
    }
    // The wrapper switches and the log level are globals that outlive a test. Without this reset,
    // a test that ends with the file level on or a switch set would change the results of the next
    // one in the same process.
    void TearDown() override {
        for (uint32_t& word : g_mprsrvWrapperStub) word = 0;
        g_mprsrvCtrlParam.logLevel = 1;
    }
};

}  // namespace

// The cases run in order on one server, so state set by one is still there for the next. Several
// sit on a limit: category 5 is taken without output while 6 is refused, and stub index 102 is one
// past the 101 that means all.
TEST_F(MprsrvTestCommands, UsagesAndRefusedValuesPrintTheirLines) {
    struct Case {
        const char* line;
        const char* out;
    } cases[] = {
        {"setctg,6", "  !!!Invalid param.!!!\n"},
        {"setctg,5", ""},
        {"setctg,?", "  [DEFAULT:0]\n  [RESERVE:1]\n  [PREPARE:2]\n  [REC    :3]\n  [PLAY   :4]\n  [OTHER  :5]\n"},
        {"ppreld", "  !!!Sorry, Unsupported.!!!\n"},
        {"regcnt", "  !!!Sorry, Unsupported.!!!\n"},
        {"getccc", "  Few Param!\n"},
        {"nosuchcommand", ""},
        {"setmp4,-3", "  setmp4,[n] (n >= 0)\n"},
        {"stubset,102,1", "  stubset,[index 0-100, 101 all],[value]\n"},
        {"dbgsetprt,9",
         "  Invalid param.\n    [ZERO          :0]\n    [TRACE         :1]\n    [DEBUG         :2]\n"
         "    [PRINT_ZERO    :3]\n    [PRINT_TRACE   :4]\n    [PRINT_DEBUG   :5]\n    [OUTPT_FILE    :6]\n"},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed command line tells which case
    // failed.
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.out) << c.line;
}

// Selector 7 is not known, so the dump warns and prints the overall view. Selectors 2 and 3 are
// then checked for their exact output.
TEST_F(MprsrvTestCommands, TheStateDumpFallsBackToTheOverallOneAndNamesTheMountState) {
    std::string out = run("dbgdspinf,7");
    // rfind with position 0 can match only at the start, so this checks that the warning comes
    // first, directly followed by the time chart heading.
    EXPECT_EQ(out.rfind("  !!!Invalid Param. Used default value.!!!\n  ##TimeChart##\n", 0), 0u) << out;
    EXPECT_NE(out.find("  ##Ctrlparam##\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  ##Internal Data (OverAll)##\n    g_mprsrvIntData.codecType  = 0x"), std::string::npos) << out;
    // The state is set directly, without a mount, because only the name printed for it matters
    // here.
    g_mprsrvMntStat = MPRSRV_MNTSTAT_MPRLOAD;
    EXPECT_EQ(run("dbgdspinf,2"), "  ##MprPrepareParam##\n    g_mprsrvMntStat   = MPRSRV_MNTSTAT_MPRLOAD\n");
    EXPECT_EQ(run("dbgdspinf,3"), "") << "recording: nothing";
}

TEST_F(MprsrvTestCommands, FileLevelSendsLaterLinesToTheTestFile) {
    EXPECT_EQ(run("dbgsetprt,6"), "");
    EXPECT_EQ(g_mprsrvCtrlParam.logLevel, 6u);
    ::testing::internal::CaptureStdout();
    // The capture around this call is discarded, so the test makes no claim about whether the line
    // also reaches standard output.
    mprsrv_Log(0, "a line after the switch");
    ::testing::internal::GetCapturedStdout();
    std::ifstream file(testkit::root() + "/test.txt");
    std::stringstream text;
    text << file.rdbuf();
    // The whole file is compared, so it must hold this line alone: the machine's root has to be
    // fresh and nothing else may be logged to the file after the switch.
    EXPECT_EQ(text.str(), "a line after the switch\n");
}

TEST_F(MprsrvTestCommands, StubSwitchesMakeWrappersAnswerAtOnceAndRecordingValuesAreKept) {
    // No media core exists here: a wrapper that calls it gets the core's sequence refusal.
    EXPECT_NE(MPRWRAPPER_MprMov_Unmount(1), 0u);
    run("stubset,42,1");
    EXPECT_EQ(MPRWRAPPER_MprMov_Unmount(1), 0u) << "switch 42 is Unmount's";
    // Load still fails here, which shows that switch 42 affects Unmount without affecting Load.
    // Index 101 then sets the switches together, and Load and RecStart answer 0.
    EXPECT_NE(MPRWRAPPER_MprMov_Load(1), 0u);
    run("stubset,101,1");
    EXPECT_EQ(MPRWRAPPER_MprMov_Load(1), 0u);
    EXPECT_EQ(MPRWRAPPER_MprMov_RecStart(), 0u);
    // The entry starts with nines so that the expected 0, 1, 1 can only come from the wrapper
    // writing it, even though its switch makes it answer at once.
    MPR::EntryId entry{9, 9, 9};
    uint32_t id = 5;
    EXPECT_EQ(MPRWRAPPER_MprAvi_GetEntryIdFromContentId(1, 1, &id, &entry), 0u);
    EXPECT_EQ(entry.entryType, 0u);
    EXPECT_EQ(entry.groupId, 1u);
    EXPECT_EQ(entry.contentId, 1u);
    run("stubset,101,0");
    EXPECT_NE(MPRWRAPPER_MprMov_Load(1), 0u);

    // The number is padded to five digits, so 7 gives MAH00007 and 12345 fills the field. 100000
    // would need a sixth digit and is held at 99999.
    struct Path {
        const char* line;
        const char* path;
    } paths[] = {{"setmp4,7", "vx:/MP_ROOT/101ANV01/MAH00007.MP4"},
                 {"setmp4,42", "vx:/MP_ROOT/101ANV01/MAH00042.MP4"},
                 {"setmp4,9999", "vx:/MP_ROOT/101ANV01/MAH09999.MP4"},
                 {"setmp4,12345", "vx:/MP_ROOT/101ANV01/MAH12345.MP4"},
                 {"setmp4,100000", "vx:/MP_ROOT/101ANV01/MAH99999.MP4"}};
    for (const Path& p : paths) {
        run(p.line);
        EXPECT_STREQ(g_stRecMp4Param.accessPath, p.path) << p.line;
    }
    run("setrecqlty,3");
    run("setaudio,2");
    EXPECT_EQ(g_stRecParam.quality, 3u);
    EXPECT_EQ(g_stRecParam.audioType, 2u);
}

// The play lists' commands over an index in memory: counts, the current content and its
// moves, positions and object numbers.
class MprsrvPlayCommands : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("mprsrvcmdplay");
        CMN_CreateOsalObjects();
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs. The
        // backup store is started before the server is initialised.
        ASSERT_EQ(0, Bkup_init());
        ASSERT_EQ(0, Bkup_start());
        mprsrv_Init();
        mprscript::mprindex_clear();
        mprscript::mprindex_install();
        // Contents 1 and 2 fall on 20260101, contents 3, 4 and 5 on 20260102. The counts,
        // positions and moves expected below follow from this split.
        for (uint32_t n = 1; n <= 5; ++n) mprscript::mprindex_add(8, n <= 2 ? 20260101 : 20260102, 1000000 + n);
    }
    void TearDown() override { mprscript::mprindex_uninstall(); }
};

// The steps depend on each other: the codec choice decides which list is read, and each move
// starts from the current content the previous step left. Inserting or reordering commands changes
// the later expected numbers.
TEST_F(MprsrvPlayCommands, TheListsAndTheCurrentContentFromTheTestFifo) {
    EXPECT_EQ(run("plsetcdc,?"), "  Param1 \n  [AVCHD       :1]\n  [AVCMP4      :2]\n  [MPEG4MP4    :4]\n  [MIX         :3]\n");
    EXPECT_EQ(run("setcdctyp,4"), "  !!!Invalid param.!!!\n");
    EXPECT_EQ(run("plsetcdc,2"), "  g_mprsrvIntData.codecType = 0x2\n");
    EXPECT_EQ(run("getcntcount"), "  count = 5\n");
    EXPECT_EQ(run("getdatecnt"), "  count = 2\n");
    // The current content starts at the newest, 5. The offset of -3 below therefore leads to
    // content 2.
    EXPECT_EQ(run("getcurcnt"), "  contentId = 5\n");
    EXPECT_EQ(run("getcurdate"), "  date = 20260102\n");
    EXPECT_EQ(run("getcntid,1"), " contentId : 1(=0x1)\n");
    EXPECT_EQ(run("setcurcnt,-3"), "  offset = -3\n");
    EXPECT_EQ(run("getcurcnt"), "  contentId = 2\n");
    EXPECT_EQ(run("getcntinfa"), "    seqNoInMedia   :1\n    seqNoInDate    :1\n");
    // Positions count from 0 within the date: 20260102 holds 3, 4, 5, so content 4 is at position
    // 1.
    EXPECT_EQ(run("getseqno,20260102,4"), "  date     : 20260102\n  contentId: 4\n  seqNo    : 1\n");
    // A content its date does not hold has no position (the date's window is still built).
    EXPECT_EQ(run("getseqno,20260102,9"), "  date     : 20260102\n  contentId: 9\n  seqNo    : -1\n");
    EXPECT_EQ(run("getdateinf,1"), "  count        = 3\n  seqNoInMedia = 1\n");
    // The move goes one date on from content 2's date and lands on the first content of 20260102,
    // which is 3.
    EXPECT_EQ(run("setcurdate,1"), "  offset = 1\n");
    EXPECT_EQ(run("getcurcnt"), "  contentId = 3\n");
    EXPECT_EQ(run("getlastrec"), "!!!GetLastRec failed.!!!\n");  // no AVCHD movie
    EXPECT_EQ(run("getobjno,?"), "  testcmd mprsrv getobjno[,contentId][,count][,offset]\n");
    // The object numbers go to the application's callback (id 17 with {result, found, buffer}).
    std::vector<AppReport> reports;
    // The callback is a plain function pointer, so the lambda cannot capture the local vector. A
    // static pointer is reachable without a capture.
    static std::vector<AppReport>* s_reports = nullptr;
    s_reports = &reports;
    MPRSRV_SetCallbackFunc([](const MprsrvAppMsg* record) -> int32_t {
        AppReport r{record->event_id, {}};
        const uint8_t* bytes = static_cast<const uint8_t*>(record->payload);
        // The payload bytes are copied during the callback, so the checks below do not rely on the
        // sender's buffer afterwards.
        r.data.assign(bytes, bytes + record->length);
        s_reports->push_back(r);
        return 0;
    });
    run("getobjno,3,2,0");
    // The callback is removed before the local vector goes out of scope; a later message would
    // otherwise write through a dangling pointer.
    MPRSRV_SetCallbackFunc(nullptr);
    // This must be fatal, since the next lines index the first report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].id, 17u);
    EXPECT_EQ(reports[0].word(0), 0u);
    // The backup copy of the current content, then the last content of its date.
    EXPECT_EQ(run("fcurrd"), "FCurRd()\n  Bkup Date        = 20260102\n  Bkup ContentId   = 0x3\n  Bkup CodecType   = 0x2\n");
    EXPECT_EQ(run("getcurcnt"), "  contentId = 5\n");
    // Index 2 is the third content of the date's 3, 4, 5.
    EXPECT_NE(run("dbgdspinf,4,1").find("    contentsId[2]                 = 0x5\n"), std::string::npos);
}
