/*
 * Checks the transition engine's parts one by one: error code conversion, the chart tables, the
 * running of steps, error reporting and the server's log. The engine cases either drive
 * mprsrv_ExecTc by hand or send requests through the fixture, with single steps scripted to wait
 * or to fail, and then compare the step trace, the charts run, the posted messages and the
 * application's reports. The log cases read back standard output, a file and the event log device.
 */
#include <fstream>
#include <sstream>

#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"

namespace {

using Engine = ServerFixture;

// Kind 1 passes its code through. Kinds 2 to 5 translate theirs, with 0 staying 0 and a code
// outside the listed ones becoming 1, as 7 does under kind 2. A kind that is not known, here 9,
// gives 0 whatever the code.
TEST(MprsrvErrCd, ConvertsEachKindOfCommandCode) {
    struct Case {
        uint32_t kind, code, expected;
    } cases[] = {
        {1, 42, 42}, {2, 0, 0}, {2, 5, 5}, {2, 11, 7}, {2, 21, 8}, {2, 22, 9}, {2, 36, 3}, {2, 7, 1},
        {3, 0, 0},   {3, 4, 5}, {3, 9, 1}, {4, 0, 0},  {4, 1, 7},  {4, 3, 5},  {4, 2, 1},  {5, 9, 1},
        {5, 0, 0},   {9, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, mprsrv_ConvErrCd(c.kind, c.code)) << "kind " << c.kind << " code " << c.code;
    }
}

TEST(MprsrvTables, CarryEveryCategoryAsData) {
    const MprsrvCtgTables& prepare = mprsrv_PrepareTables();
    EXPECT_EQ(1u, mprsrv_Lookup2(prepare.tctbl, 1, 3));      // NUTRL -> LOAD: chart number 1
    EXPECT_EQ(2u, prepare.tcinfo[1].nextMode);               // ... leading to MOUNT
    EXPECT_EQ(3u, prepare.tcinfo[3].svcTcNo);
    EXPECT_EQ(7u, prepare.charts.at(1).first);
    // This looks for a cancel edge on step 1 of chart 3, not for where it leads; a missing chart
    // or step makes at() throw, which fails the case as well.
    EXPECT_EQ(MPRSRV_TCEV_CANCEL, prepare.charts.at(3).steps.at(1).next.count(MPRSRV_TCEV_CANCEL) ? MPRSRV_TCEV_CANCEL : 0u);
    const MprsrvCtgTables& play = mprsrv_PlayTables();
    EXPECT_EQ(76u, mprsrv_Lookup2(play.tctbl, 15, 17));
    EXPECT_EQ(12u, play.charts.at(9).first);
    EXPECT_STREQ("GETCONTINFO2", mprsrv_GetModeStr(17, play));
    const MprsrvCtgTables& other = mprsrv_OtherTables();
    EXPECT_STREQ("USB", mprsrv_GetModeStr(5, other));
    EXPECT_STREQ("NULL", mprsrv_GetModeStr(14, other));
    // UTILITY has a way back, so the category is released.
    uint32_t number = mprsrv_Lookup2(other.tctbl, 14, 1);
    // The number indexes tcinfo below, and 0 is the lookup's answer for a pair it does not hold,
    // so the case stops here if there is no chart.
    ASSERT_NE(0u, number);
    EXPECT_EQ(1u, other.tcinfo[number].nextMode);
    EXPECT_EQ(0u, other.tcinfo[number].svcTcNo);
    // A step that lists one outcome twice keeps it once.
    EXPECT_EQ(3u, other.charts.at(1).steps.at(4).next.at(MPRSRV_TCEV_OUT1));
    const MprsrvCtgTables& rec = mprsrv_RecTables();
    EXPECT_EQ(6u, mprsrv_Lookup2(rec.async, 4, 0x200));
    EXPECT_EQ(0u, mprsrv_Lookup2(rec.async, 4, 0x201));
    EXPECT_EQ(6u, mprsrv_Lookup2(rec.fmasync, 4, 6));
}

TEST_F(Engine, AnAllImmediateChartRunsInOneStep) {
    // These lines do by hand what the server does when it starts a chart: bind the category,
    // select the chart, mark it as running and hand in the start event.
    mprsrv_SetCategory(MPRSRV_CTG_PREPARE);
    mprsrv_SetTc(1);
    g_mprsrvTc.ctrlParam.isTcOn = 1;
    MprsrvTcEvent start{};
    start.m_cmd = MPRSRV_TCEV_START;
    ASSERT_EQ(0, mprsrv_ExecTc(&start));
    // 7 -> 3 -> 4 -> 5 -> 9 -> 1 -> 10 -> 255
    std::vector<std::string> expected = {"2/1/7 _CHECKFIRSTMEDIADETECT", "2/1/3 _CHKMNTSTAT",
                                         "2/1/4 _FS_DETECTMEDIA_MOUNT",  "2/1/5 _SETDRIVEINFO",
                                         "2/1/9 _CHKMNTSTAT",            "2/1/1 _MPR_GETINHINFO",
                                         "2/1/10 _MPR_GETMEDIAINFO",     "2/1/255 _CMNEND"};
    EXPECT_EQ(expected, mprsrv_StepTrace());
    EXPECT_EQ(255u, g_mprsrvTc.tcStat);
    MprsrvMessage posted{};
    ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
    EXPECT_EQ(MPRSRV_KIND_TCRESULT, posted.kind);
    EXPECT_EQ(1u, posted.param[0]);
    // A finished chart posts its result once, and the server takes that up as a separate message;
    // a second one would make it decide the next mode twice.
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
}

TEST_F(Engine, ACompletionWithNoChartRunningIsIgnored) {
    mprsrv_SetCategory(MPRSRV_CTG_PLAY);
    MprsrvTcEvent completion{};
    completion.m_cmd = 0x40000001;
    EXPECT_EQ(0, mprsrv_ExecTc(&completion));
    EXPECT_TRUE(mprsrv_StepTrace().empty());
    // The same completion, this time by way of a message, must be dropped just as quietly.
    send(this->completion(0x40000001));
    EXPECT_TRUE(mprsrv_StepTrace().empty());
    EXPECT_TRUE(app_reports().empty());
}

TEST_F(Engine, AWaitingStepGoesOnWithItsCompletion) {
    MprsrvStepScript waits;
    waits.waits = true;
    waits.outcome = 2;
    mprsrv_ScriptStep(MPRSRV_CTG_PLAY, 5, 1, waits);  // _MPR_SETPBCODECTYPE: 2 -> 255
    send(request(MPRSRV_MODULE_APP, 0x7404002, 4));
    send(request(MPRSRV_MODULE_APP, 0x7404005, 6));
    // The first request ran charts 2 and 1. Chart 5 has been started by the second, but is not
    // listed while its step waits.
    EXPECT_EQ(std::vector<uint32_t>({2, 1}), charts_run(MPRSRV_CTG_PLAY));
    EXPECT_EQ(7u, g_mprsrvTc.currentMode);  // MPBENTRY, waiting
    send(completion(0x40000005));
    // Outcome 2 ends chart 5 at once; MPBENTRY then leads on to MPB.
    EXPECT_EQ(std::vector<uint32_t>({2, 1, 5, 4}), charts_run(MPRSRV_CTG_PLAY));
    EXPECT_EQ(5u, g_mprsrvTc.currentMode);
}

TEST_F(Engine, TheFirstOfTwoErrorsIsReported) {
    MprsrvStepScript first;
    first.errKind = 2;
    first.errCode = 11;
    MprsrvStepScript second;
    second.errKind = 4;
    second.errCode = 3;
    mprsrv_ScriptStep(MPRSRV_CTG_PLAY, 2, 1, first);
    mprsrv_ScriptStep(MPRSRV_CTG_PLAY, 1, 1, second);
    send(request(MPRSRV_MODULE_APP, 0x7404002, 4));
    ASSERT_EQ(1u, app_reports().size());
    EXPECT_EQ(4u, app_reports()[0].id);
    // Kind 2 code 11 converts to 7 and kind 4 code 3 to 5, so a 7 shows that the later error did
    // not replace the earlier one.
    EXPECT_EQ(7u, app_reports()[0].word(0));
    EXPECT_EQ(0u, g_mprsrvTc.ctrlParam.errCd);  // cleared with the report
}

class ServerLog : public ServerFixture {};

TEST_F(ServerLog, WritesByLevel) {
    struct Case {
        // Level 3 lets error lines through, 5 adds detail lines and 6 also writes both to the
        // file. The row with 6 stands last because its file would still be there for a row after
        // it.
        uint32_t level;
        bool error, detail, file;
    } cases[] = {{1, false, false, false}, {3, true, false, false}, {5, true, true, false}, {6, true, true, true}};
    for (const Case& c : cases) {
        g_mprsrvCtrlParam.logLevel = c.level;
        ::testing::internal::CaptureStdout();
        mprsrv_Log(0, "an error line %d", 1);
        mprsrv_Log(2, "a detail line");
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.error, out.find("an error line 1") != std::string::npos) << c.level;
        EXPECT_EQ(c.detail, out.find("a detail line") != std::string::npos) << c.level;
        std::ifstream file(testkit::root() + "/test.txt");
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_EQ(c.file, text.str() == "an error line 1\na detail line\n") << c.level;
    }
    // The level is a global; 1 is the value that mprsrv_Init gives it.
    g_mprsrvCtrlParam.logLevel = 1;
}

TEST_F(ServerLog, ErrorRecordsNameTheFileAndLine) {
    mprsrv_ErrRecord("src/cmn/tsk_mprsrv.c", "mprsrv_ProcMsg", 0x1234, 0x0102);
    mprsrv_ErrRecord("src/elsewhere.c", "f", 5, 7);
    std::vector<std::vector<uint8_t>> records;
    for (const posix::BlogRecord& record : testkit::blog("/dev/blog_event")) {
        const std::vector<uint8_t>& b = record.bytes;
        // {kind 1, u16 id, u32 code, data}
        if (b.size() < 14 || b[0] != 1) continue;
        uint16_t id = static_cast<uint16_t>(b[1] | b[2] << 8);
        uint32_t code = 0;
        std::memcpy(&code, b.data() + 3, 4);
        if (id == 0x90 && code == 0x8E000001) records.push_back(std::vector<uint8_t>(b.begin() + 7, b.end()));
    }
    ASSERT_EQ(2u, records.size());
    uint32_t code = 0;
    std::memcpy(&code, records[0].data(), 4);
    EXPECT_EQ(0x1234u, code);
    EXPECT_EQ(6, records[0][4]);  // file id of the server task
    EXPECT_EQ(1, records[0][5]);
    EXPECT_EQ(2, records[0][6]);
    EXPECT_EQ(0, records[1][4]);  // not one of the server's files
}

}  // namespace
