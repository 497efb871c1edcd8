#include "mprsrv/src/tccmd/tccmd.h"

#include <sstream>
#include <string>
#include <vector>

#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_calls.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mpr/mprif/mpr_if.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "main/mprindex/mprcore.h"

namespace {

TEST(MprsrvOtherCodes, FormatWordDriveAndRepairCodes) {
    EXPECT_EQ(0x0502u, mprsrv_FormatResultWord(MprsrvFormatParam{2, 5}));
    EXPECT_STREQ("B:", mprsrv_FormatDriveLetter(0x8401));
    EXPECT_STREQ("A:", mprsrv_FormatDriveLetter(0x8003));
    EXPECT_STREQ("A:", mprsrv_FormatDriveLetter(0xFFFFFFFF));
    struct Case {
        uint32_t result, stop, flags, needed;
        uint32_t ready, exec;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {0, 2, 0, 0, 1, 0},     // an MP4 repair that stopped at a full AV index
        {0, 3, 0, 0, 1, 1},
        {11, 0, 0, 0, 7, 7},    // cancelled
        {0, 1, 0, 0, 7, 7},
        {4, 0, 0, 0, 1, 1},
        {0, 0, 0x20, 1, 11, 0},  // MP4 files need repair
        {0, 0, 0x20, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MprsrvRepairParam param{};
        param.result = c.result;
        param.flags = c.flags;
        MprsrvMp4RepairWalk walk{};
        walk.stopCode = c.stop;
        walk.repairNeeded = c.needed;
        EXPECT_EQ(c.ready, mprsrv_RepairReadyCode(param, walk)) << c.result << "/" << c.stop;
        EXPECT_EQ(c.exec, mprsrv_RepairExecCode(param, walk)) << c.result << "/" << c.stop;
    }
}

std::vector<uint32_t>& format_words() {
    static std::vector<uint32_t> words;
    return words;
}
void record_format(const void* record) {
    uint32_t words[2];
    std::memcpy(words, record, sizeof words);
    format_words().push_back(words[1]);
}

class OtherCommands : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        mprsrv_TccmdMountReset();
        mprsrv_TccmdMountInit();
        mprsrv_TccmdOtherInit();
        format_words().clear();
    }
    void TearDown() override {
        mprsrv_ClearTcCmds();
        ServerFixture::TearDown();
    }
};

// The wrappers of the media core's remaining operations: each passes its call on as it is
// (without a media core, the core's own refusal) and, with its test switch set, answers 0
// without asking the core.
TEST(MprsrvOtherCodes, TheRemainingWrappersPassTheCallOnOrAnswerTheirTestSwitch) {
    struct Case {
        uint32_t number;
        const char* name;
        uint32_t (*wrapper)();
        uint32_t (*core)();
    } cases[] = {
        {12, "MprMov_SetRecXvYccInfo", [] { return MPRWRAPPER_MprMov_SetRecXvYccInfo(0, nullptr); }, [] { return MprMov_SetRecXvYccInfo(0, nullptr); }},
        {13, "MprMov_SetRecAriMnfiHiData", [] { return MPRWRAPPER_MprMov_SetRecAriMnfiHiData(nullptr); }, [] { return MprMov_SetRecAriMnfiHiData(nullptr); }},
        {22, "MprMov_CancelPlayMp4Movie", [] { return MPRWRAPPER_MprMov_CancelPlayMp4Movie(); }, [] { return MprMov_CancelPlayMp4Movie(); }},
        {23, "MprMov_SeekPlayMp4Movie", [] { return MPRWRAPPER_MprMov_SeekPlayMp4Movie(nullptr, 0, 0); }, [] { return MprMov_SeekPlayMp4Movie(nullptr, 0, 0); }},
        {24, "MprMov_CancelSeekPlayMp4Movie", [] { return MPRWRAPPER_MprMov_CancelSeekPlayMp4Movie(); }, [] { return MprMov_CancelSeekPlayMp4Movie(); }},
        {26, "MprMov_CancelPlayAvcHdMovie", [] { return MPRWRAPPER_MprMov_CancelPlayAvcHdMovie(); }, [] { return MprMov_CancelPlayAvcHdMovie(); }},
        {27, "MprMov_SeekPlayAvcHdMovie", [] { return MPRWRAPPER_MprMov_SeekPlayAvcHdMovie(0, 0, 0, nullptr); }, [] { return MprMov_SeekPlayAvcHdMovie(0, 0, 0, nullptr); }},
        {28, "MprMov_CancelSeekPlayAvcHdMovie", [] { return MPRWRAPPER_MprMov_CancelSeekPlayAvcHdMovie(); }, [] { return MprMov_CancelSeekPlayAvcHdMovie(); }},
        {31, "MprMov_CancelChangePbSpeed", [] { return MPRWRAPPER_MprMov_CancelChangePbSpeed(); }, [] { return MprMov_CancelChangePbSpeed(); }},
        {33, "MprMov_CancelDelete", [] { return MPRWRAPPER_MprMov_CancelDelete(); }, [] { return MprMov_CancelDelete(); }},
        {35, "MprMov_CancelProtect", [] { return MPRWRAPPER_MprMov_CancelProtect(); }, [] { return MprMov_CancelProtect(); }},
        {44, "MprMov_CancelLoad", [] { return MPRWRAPPER_MprMov_CancelLoad(0); }, [] { return MprMov_CancelLoad(0); }},
        {50, "MprMov_GetFormatTime", [] { return MPRWRAPPER_MprMov_GetFormatTime(0); }, [] { return MprMov_GetFormatTime(0); }},
        {56, "MprMov_GetMovieAttributeInfo", [] { return MPRWRAPPER_MprMov_GetMovieAttributeInfo(0, 0, 0, 0); }, [] { return MprMov_GetMovieAttributeInfo(0, 0, 0, 0); }},
        {70, "MprAvi_AddBurstShotGrp", [] { return MPRWRAPPER_MprAvi_AddBurstShotGrp(0, nullptr, nullptr); }, [] { return MprAvi_AddBurstShotGrp(0, nullptr, nullptr); }},
        {71, "MprAvi_BreakupBurstShotGrp", [] { return MPRWRAPPER_MprAvi_BreakupBurstShotGrp(0, 0); }, [] { return MprAvi_BreakupBurstShotGrp(0, 0); }},
        {72, "MprAvi_RegisterDCFContent", [] { return MPRWRAPPER_MprAvi_RegisterDCFContent(0, nullptr, nullptr, nullptr, nullptr); }, [] { return MprAvi_RegisterDCFContent(0, nullptr, nullptr, nullptr, nullptr); }},
        {73, "MprAvi_RegisterImportDCFContent", [] { return MPRWRAPPER_MprAvi_RegisterImportDCFContent(0, nullptr, nullptr, nullptr, nullptr); }, [] { return MprAvi_RegisterImportDCFContent(0, nullptr, nullptr, nullptr, nullptr); }},
        {75, "MprAvi_SetContentsAttributeList", [] { return MPRWRAPPER_MprAvi_SetContentsAttributeList(0, 0, nullptr, nullptr); }, [] { return MprAvi_SetContentsAttributeList(0, 0, nullptr, nullptr); }},
        {76, "MprAvi_SetContentGpsRepresentativeInfo", [] { return MPRWRAPPER_MprAvi_SetContentGpsRepresentativeInfo(0, 0, nullptr, nullptr); }, [] { return MprAvi_SetContentGpsRepresentativeInfo(0, 0, nullptr, nullptr); }},
        {81, "MprAvi_GetGrpCategoryCount", [] { return MPRWRAPPER_MprAvi_GetGrpCategoryCount(0, 0, 0, nullptr); }, [] { return MprAvi_GetGrpCategoryCount(0, 0, 0, nullptr); }},
        {82, "MprAvi_GetGrpCategoryCountAndId", [] { return MPRWRAPPER_MprAvi_GetGrpCategoryCountAndId(0, 0, 0, 0, 0, nullptr, nullptr); }, [] { return MprAvi_GetGrpCategoryCountAndId(0, 0, 0, 0, 0, nullptr, nullptr); }},
        {83, "MprAvi_GetFolderAttribute", [] { return MPRWRAPPER_MprAvi_GetFolderAttribute(0, 0, 0, nullptr); }, [] { return MprAvi_GetFolderAttribute(0, 0, 0, nullptr); }},
        {85, "MprAvi_GetBurstShotGrpCount", [] { return MPRWRAPPER_MprAvi_GetBurstShotGrpCount(0, nullptr); }, [] { return MprAvi_GetBurstShotGrpCount(0, nullptr); }},
        {86, "MprAvi_GetBurstShotGrpCountAndId", [] { return MPRWRAPPER_MprAvi_GetBurstShotGrpCountAndId(0, 0, 0, nullptr, nullptr); }, [] { return MprAvi_GetBurstShotGrpCountAndId(0, 0, 0, nullptr, nullptr); }},
        {90, "MprAvi_GetContentGpsRepresentativeInfo", [] { return MPRWRAPPER_MprAvi_GetContentGpsRepresentativeInfo(0, 0, nullptr, nullptr, nullptr); }, [] { return MprAvi_GetContentGpsRepresentativeInfo(0, 0, nullptr, nullptr, nullptr); }},
        {91, "MprAvi_GetContentThumbnailData", [] { return MPRWRAPPER_MprAvi_GetContentThumbnailData(0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr); }, [] { return MprAvi_GetContentThumbnailData(0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {96, "MprAvi_GetBurstShotGrpContentsCount", [] { return MPRWRAPPER_MprAvi_GetBurstShotGrpContentsCount(0, 0, nullptr); }, [] { return MprAvi_GetBurstShotGrpContentsCount(0, 0, nullptr); }},
        {97, "MprAvi_GetBurstShotGrpContentsCountAndId", [] { return MPRWRAPPER_MprAvi_GetBurstShotGrpContentsCountAndId(0, 0, 0, 0, nullptr, nullptr); }, [] { return MprAvi_GetBurstShotGrpContentsCountAndId(0, 0, 0, 0, nullptr, nullptr); }},
        {99, "MprAvi_GetAVIndexStatus", [] { return MPRWRAPPER_MprAvi_GetAVIndexStatus(0, nullptr); }, [] { return MprAvi_GetAVIndexStatus(0, nullptr); }},
    };
    // The program installed the core itself; taken out, the table answers as the interface
    // does while it is not created, without a media core linked.
    const MprsrvMprCalls* installed = &mprsrv_MprCalls();
    for (const Case& c : cases) {
        uint32_t refusal = c.core();
        EXPECT_NE(refusal, 0u) << c.name;  // no media core in this case
        EXPECT_EQ(c.wrapper(), refusal) << c.name;
        g_mprsrvWrapperStub[c.number] = 1;
        EXPECT_EQ(c.wrapper(), 0u) << c.name;
        g_mprsrvWrapperStub[c.number] = 0;
        mprsrv_SetMprCalls(nullptr);
        EXPECT_NE(installed, &mprsrv_MprCalls());
        EXPECT_EQ(c.wrapper(), refusal) << c.name << " without the core";
        mprsrv_SetMprCalls(installed);
    }
    EXPECT_EQ(installed, &mprsrv_MprCalls());
}

TEST_F(OtherCommands, AFormatReportsBothResultsInOneWord) {
    mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{0x8401, 0});
    const MprsrvOtherFormatReq request{0, record_format};
    ASSERT_EQ(0, MPRSRV_OTHER_Format(&request));
    pump();
    ASSERT_EQ(0x704Cu, g_mprsrvTc.ctrlParam.tcCmdWaitEvent);  // the file server formats
    const uint32_t done[2] = {0, 2};
    MPRSRV_FormatCb(done);
    pump();
    // The media core (not running here) refused its format when asked: its result is the
    // refusal, and the chart still reached its end.
    ASSERT_EQ(1u, format_words().size());
    EXPECT_EQ(2u, format_words()[0] & 0xFF);
    EXPECT_NE(0u, format_words()[0] >> 8);
    EXPECT_EQ(2u, g_stFormatParam.fsResult);
}

}  // namespace

namespace {

// Restore, salvage and recovery against the media core as a script answers it: the end tells
// the application whether the core's operation failed (1) or not (0).
TEST_F(OtherCommands, RestoreAndSalvageReportTheCoresResultAndARecoveryThatFailedAsksForTheReset) {
    struct {
        uint32_t request;
        const char* answer;  // none: the core (not running here) refuses the call
        uint16_t event;
        uint32_t word;
    } rows[] = {
        {0x7804008, "answer 0x40000002 0", 22, 0}, {0x7804008, "answer 0x40000002 28", 22, 1},
        {0x7804008, nullptr, 22, 1},               {0x780400B, "answer 0x40000001 0", 21, 0},
        {0x780400B, nullptr, 21, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer != nullptr ? row.answer : "refused");
        mprsrv_ClearStepTrace();
        app_reports().clear();
        if (row.answer != nullptr) {
            std::vector<std::string> words;
            std::istringstream in(row.answer);
            for (std::string w; in >> w;) words.push_back(w);
            ASSERT_EQ("", mprscript::mprcore_verb(words, true));
        }
        send(request(MPRSRV_MODULE_APP, row.request, 1));
        mprscript::mprcore_clear();
        bool told = false;
        for (const AppReport& report : app_reports()) {
            if (report.id == row.event) {
                told = true;
                EXPECT_EQ(row.word, report.word(0));
            }
        }
        EXPECT_TRUE(told);
        send(request(MPRSRV_MODULE_APP, 0x7804001, 26));  // back to NUTRL
        EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
    }
    mprsrv_SetCoreScript(nullptr);

    // A recovery that failed asks the core whether a salvage must reset the medium; a core
    // that cannot answer leaves the flag clear.
    MPRSRV_MEDIA_DB_SetSalvageReset(1);
    MPRSRV_MEDIA_DB_SetRecoveryStatus(3);
    mprsrv_ClearStepTrace();
    send(request(MPRSRV_MODULE_APP, 0x780400A, 1));
    bool asked = false;
    for (const std::string& line : mprsrv_StepTrace()) asked |= line.find("_ISNEEDSALVAGERESET") != std::string::npos;
    EXPECT_TRUE(asked);
    EXPECT_EQ(0u, MPRSRV_MEDIA_DB_GetSalvageReset());
    MPRSRV_MEDIA_DB_SetRecoveryStatus(0);
    send(request(MPRSRV_MODULE_APP, 0x7804001, 26));
}

}  // namespace

namespace {

// The repair charts over the scripted media core, the file server's folder bitmaps answered
// off its mailbox (its task does not run here) and the AV index's switched off (it answers
// an empty folder and a count of 0).
class RepairCharts : public OtherCommands {
protected:
    void SetUp() override {
        OtherCommands::SetUp();
        mprsrv_TccmdRepairInit();
        for (uint32_t n : {78u, 84u, 98u, 100u}) g_mprsrvWrapperStub[n] = 1;
        mprscript::mprcore_clear();
        drain_file_server();
    }
    void TearDown() override {
        for (uint32_t& word : g_mprsrvWrapperStub) word = 0;
        mprscript::mprcore_clear();
        mprsrv_SetCoreScript(nullptr);
        MPRSRV_MEDIA_DB_SetRepairActivePhases(0);
        drain_file_server();
        OtherCommands::TearDown();
    }
    static void drain_file_server() {
        FileCtrlMsg msg{};
        while (CMN_RcvMbfTmo(FILE_CTRL_MBF, &msg, 0) > 0) {
        }
    }
    static void answer(uint32_t id, std::vector<uint32_t> record) {
        mprscript::mprcore_answer(id, mprscript::MprCoreAnswer{false, std::move(record)});
    }
    // Answers the folder bitmaps the chart asks for while it waits for them: `files` gives a
    // folder's files on the card, `result` its request's result. Returns the folders asked.
    template <typename Files, typename Result>
    std::vector<uint32_t> answer_bitmaps(Files files, Result result) {
        std::vector<uint32_t> folders;
        for (;;) {
            FileCtrlMsg msg{};
            if (g_mprsrvTc.ctrlParam.tcCmdWaitEvent != MPRSRV_CMP_MOVIE_BITMAP || g_mprsrvTc.tcCmdStat != 2 ||
                CMN_RcvMbfTmo(FILE_CTRL_MBF, &msg, 0) <= 0) {
                return folders;
            }
            if (msg.number != FILE_REQ_MOVIE_BITMAP) continue;
            FileCtrlMovieBitmapReq req{};
            std::memcpy(&req, msg.record, sizeof req);
            EXPECT_EQ(0, req.drive);
            EXPECT_EQ(MPRSRV_MP4_BITMAP_WORDS, req.words);
            folders.push_back(req.folder);
            for (uint32_t file : files(req.folder)) req.out[file / 32] |= 1u << (file % 32);
            const FileCtrlMovieBitmapDone done{0, 0, req.folder, req.words, req.out, msg.id, result(req.folder)};
            req.callback(&done);
            pump();
        }
    }
    static uint32_t reported(uint16_t id) {
        for (const AppReport& report : app_reports()) {
            if (report.id == id && report.data.size() == 4) return report.word(0);
        }
        return 0xFFFFFFFF;
    }
    static bool ran(const char* command) {
        for (const std::string& line : mprsrv_StepTrace()) {
            if (line.find(command) != std::string::npos) return true;
        }
        return false;
    }
};

// Only the MP4 files need repair: the preparation walks the folders from 100 to the first one
// whose files differ from the AV index's and reports that MP4 repair is needed (11); the run
// starts there, takes every folder to 999 and reports how it ended; the card's file whose
// path cannot be read is counted and passed over.
TEST_F(RepairCharts, TheMp4WalkFindsTheFirstDifferingFolderAndTheRunTakesEveryFolderFromThere) {
    MPRSRV_MEDIA_DB_SetRepairActivePhases(MPRSRV_REPAIR_FLAG_MP4);
    auto files = [](uint32_t folder) { return folder == 105 ? std::vector<uint32_t>{7} : std::vector<uint32_t>{}; };
    auto ok = [](uint32_t) { return 0u; };
    send(request(MPRSRV_MODULE_APP, 0x7804006, 24));
    std::vector<uint32_t> asked = answer_bitmaps(files, ok);
    ASSERT_EQ((std::vector<uint32_t>{100, 101, 102, 103, 104, 105}), asked);
    EXPECT_EQ(11u, reported(24));
    EXPECT_EQ(2u, MPRSRV_MEDIA_DB_GetRepairPhaseIndex());

    app_reports().clear();
    mprsrv_ClearStepTrace();
    send(request(MPRSRV_MODULE_APP, 0x7804007, 25));
    asked = answer_bitmaps(files, ok);
    ASSERT_EQ(895u, asked.size());
    EXPECT_EQ(105u, asked.front());
    EXPECT_EQ(999u, asked.back());
    EXPECT_TRUE(ran("_CHECKCONTENTSCOUNT"));
    EXPECT_TRUE(ran("_GETMP4CONTENTDETAILINFO"));
    EXPECT_FALSE(ran("_REGISTERIMPORTMP4CONTENT"));  // no card: the file's path is not known
    EXPECT_EQ(1, g_stMp4Repair.pathFailures);
    EXPECT_EQ(100u, g_stMp4Repair.progress);
    EXPECT_EQ(0u, reported(25));
    send(request(MPRSRV_MODULE_APP, 0x7804001, 26));
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
}

// A folder whose bitmap cannot be read is passed over and the run ends as failed (1); a
// cancel reaches the walk at its next folder and the run ends as cancelled (7).
TEST_F(RepairCharts, AFailedFolderEndsTheRunAsFailedAndACancelStopsTheWalkAtTheNextFolder) {
    MPRSRV_MEDIA_DB_SetRepairActivePhases(MPRSRV_REPAIR_FLAG_MP4);
    auto files = [](uint32_t folder) { return folder == 105 ? std::vector<uint32_t>{7} : std::vector<uint32_t>{}; };
    auto ok = [](uint32_t) { return 0u; };
    send(request(MPRSRV_MODULE_APP, 0x7804006, 24));
    answer_bitmaps(files, ok);
    ASSERT_EQ(11u, reported(24));
    app_reports().clear();
    send(request(MPRSRV_MODULE_APP, 0x7804007, 25));
    std::vector<uint32_t> asked = answer_bitmaps(files, [](uint32_t folder) { return folder == 500 ? 3u : 0u; });
    EXPECT_EQ(895u, asked.size()) << "a failed folder does not stop the walk";
    EXPECT_EQ(MPRSRV_MP4_STOP_FAILED, g_stMp4Repair.stopCode);
    EXPECT_EQ(1u, reported(25));
    send(request(MPRSRV_MODULE_APP, 0x7804001, 26));

    app_reports().clear();
    send(request(MPRSRV_MODULE_APP, 0x7804006, 24));
    answer_bitmaps(files, ok);
    send(request(MPRSRV_MODULE_APP, 0x7804007, 25));
    int answered = 0;
    asked = answer_bitmaps(files, [&](uint32_t) {
        if (++answered == 3) {
            // The cancel arrives while the third folder's bitmap is on its way.
            MprsrvMessage cancel = request(MPRSRV_MODULE_APP, 0x7804001, 26);
            EXPECT_EQ(0, mprsrv_ProcMsg(&cancel));
        }
        return 0u;
    });
    EXPECT_EQ(3u, asked.size());
    EXPECT_EQ(MPRSRV_MP4_STOP_CANCELLED, g_stMp4Repair.stopCode);
    EXPECT_EQ(7u, reported(25));
    pump();
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
}

// The AV index's own repair: one information query per repair kind in the preparation (their
// repair times added up), then begin, repair and end for each kind in the run; a failed
// repair ends the loop and is reported (1); a cancel before the repair's call records 11.
TEST_F(RepairCharts, TheAvIndexRepairRunsOneStepPerKindAndReportsItsResult) {
    EXPECT_EQ(2u, mprsrv_RepairMakeSteps(g_stRepairParam, MPRSRV_REPAIR_FLAG_MP4));
    ASSERT_EQ(1u, mprsrv_RepairMakeSteps(g_stRepairParam, 0x1D));
    EXPECT_EQ(4u, g_stRepairParam.stepCount);
    const uint32_t types[] = {0, 4, 2, 3};  // for the kinds 1, 4, 8, 16
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(types[i], mprsrv_RepairTypeOfStep(g_stRepairParam.stepList[i]));

    MPRSRV_MEDIA_DB_SetRepairActivePhases(0x05);
    answer(0x41000010, {0, 30});
    send(request(MPRSRV_MODULE_APP, 0x7804006, 24));
    EXPECT_EQ(60u, MPRSRV_MEDIA_DB_GetTotal());
    EXPECT_EQ(0u, reported(24));
    EXPECT_EQ(1u, MPRSRV_MEDIA_DB_GetRepairPhaseIndex());  // the last kind (4) is of the second phase

    struct {
        uint32_t repairResult;
        uint32_t code;
        size_t repairs;
    } rows[] = {{0, 0, 2}, {5, 1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.repairResult);
        app_reports().clear();
        mprsrv_ClearStepTrace();
        answer(0x40000014, {0});
        answer(0x40000016, {row.repairResult});
        answer(0x40000015, {0});
        send(request(MPRSRV_MODULE_APP, 0x7804007, 25));
        size_t repairs = 0;
        for (const std::string& line : mprsrv_StepTrace()) repairs += line.find("_REPAIRAVI") != std::string::npos;
        EXPECT_EQ(row.repairs, repairs);
        EXPECT_EQ(row.code, reported(25));
        send(request(MPRSRV_MODULE_APP, 0x7804001, 26));
    }

    // Held in the repair, the run is cancelled: the core's repair is cancelled and, its
    // completion come, the next kind's repair is not asked of the core and the run ends as
    // cancelled.
    app_reports().clear();
    mprsrv_ClearStepTrace();
    mprscript::mprcore_answer(0x40000016, mprscript::MprCoreAnswer{true, {}});
    send(request(MPRSRV_MODULE_APP, 0x7804007, 25));
    ASSERT_EQ(0x40000016u, g_mprsrvTc.ctrlParam.tcCmdWaitEvent);
    send(request(MPRSRV_MODULE_APP, 0x7804001, 26));
    EXPECT_EQ(0x40000016u, g_mprsrvTc.ctrlParam.tcCmdWaitEvent) << "the repair's completion is awaited";
    const uint32_t cancelled = 0;
    MPRSRV_MprCallback(0, 0x40000016, const_cast<uint32_t*>(&cancelled), sizeof cancelled);
    pump();
    EXPECT_EQ(MPRSRV_REPAIR_CANCELLED, g_stRepairParam.result);
    EXPECT_EQ(7u, reported(25));
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
}

}  // namespace
