#include "mprsrv/src/tccmd/tccmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/rec/mprsrv_rec.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"

namespace {

TEST(MprsrvRecPaths, AccessAndThumbnailPathsFitTheirFields) {
    struct Case {
        uint32_t codec, folder, kind, file;
        int32_t result;
        const char* access;
        const char* thumbnail;
    } cases[] = {
        {0, 101, 0, 1, 0, "vx:/MP_ROOT/101ANV01/MAH00001.MP4", "A:/MP_ROOT/101ANV01/MAH00001.THM"},
        {0, 999, 3, 9999, 0, "vx:/MP_ROOT/999ANV01/MAQ09999.MP4", "A:/MP_ROOT/999ANV01/MAQ09999.THM"},
        {1, 100, 3, 12, 0, "vx:/MP_ROOT/100MNV01/M4V00012.MP4", "A:/MP_ROOT/100MNV01/M4V00012.THM"},
        {0, 1000, 0, 1, 1, "", nullptr},
        {0, 101, 0, 10000, 1, "", nullptr},
    };
    for (const Case& c : cases) {
        char access[MPRSRV_REC_ACCESS_PATH_SIZE + 4];
        std::memset(access, 'x', sizeof access);
        std::memset(access, 0, 1);
        int32_t result = mprsrv_MakeRecAccessPath(c.codec, c.folder, c.kind, c.file, access, MPRSRV_REC_ACCESS_PATH_SIZE);
        EXPECT_EQ(c.result, result) << c.folder << "/" << c.file;
        EXPECT_STREQ(c.access, access);
        EXPECT_EQ('x', access[MPRSRV_REC_ACCESS_PATH_SIZE]);
        if (c.thumbnail == nullptr) continue;
        EXPECT_EQ(33u, std::strlen(access));
        char thumbnail[MPRSRV_REC_THM_PATH_SIZE];
        ASSERT_EQ(0, mprsrv_MakeMp4ThmPath(access, thumbnail, sizeof thumbnail));
        EXPECT_STREQ(c.thumbnail, thumbnail);
    }
    // A field too small for the path is refused, not overrun.
    char small[33];
    EXPECT_EQ(1, mprsrv_MakeRecAccessPath(0, 101, 0, 1, small, sizeof small));
    EXPECT_STREQ("", small);
    char thumbnail[MPRSRV_REC_THM_PATH_SIZE];
    EXPECT_EQ(1, mprsrv_MakeMp4ThmPath("no-slash", thumbnail, sizeof thumbnail));
    EXPECT_EQ(1, mprsrv_MakeMp4ThmPath("vx:/MP_ROOT/101ANV01/MAH00001.MP4", thumbnail, 32));
}

uint8_t avc_mp4_settings(int32_t) { return 0; }
uint8_t avchd_settings(int32_t id) { return id == 200 ? 1 : 0; }

class RecCommands : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        mprsrv_TccmdRecReset();
        mprsrv_TccmdRecInit();
        mprsrv_SetRecSettingReader(avc_mp4_settings);
        mprsrv_ClearInternalStopFlag();
        MPRSRV_SetAudioInReady(1);
        // The folders and the start itself are scripted: the media core is not running here.
        mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 6, MprsrvStepScript{});
        mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 1, MprsrvStepScript{});
    }
    void TearDown() override {
        mprsrv_ClearTcCmds();
        mprsrv_SetRecSettingReader(nullptr);
        ServerFixture::TearDown();
    }
    // The data words of the application's stop reports (event 2 with 8 bytes).
    static std::vector<std::pair<uint32_t, uint32_t>> stop_reports() {
        std::vector<std::pair<uint32_t, uint32_t>> reports;
        for (const AppReport& report : app_reports()) {
            if (report.id == 2 && report.data.size() == 8) reports.emplace_back(report.word(0), report.word(1));
        }
        return reports;
    }
    void start_recording() {
        send(request(MPRSRV_MODULE_APP, 0x7204004, 1));
        ASSERT_EQ(4u, g_mprsrvTc.currentMode);  // REC
    }
    // A clean stop of the recording and its written stream.
    void stop_recording() {
        mprsrv_ScriptStep(MPRSRV_CTG_REC, 3, 1, MprsrvStepScript{});
        send(request(MPRSRV_MODULE_APP, 0x7204007, 2));
        uint32_t written = 0;
        MPRSRV_MprCallback(0, 0x40008008, &written, sizeof written);
        pump();
    }
    // The recording's exit, which waits for capture control's half-press inhibit (and the
    // companion's mode switch, when it was asked); the S1-inhibit flag while it waits.
    void exit_recording(uint32_t* held) {
        send(request(MPRSRV_MODULE_APP, 0x7204001, 3));
        ASSERT_EQ(0x50000003u, g_mprsrvTc.ctrlParam.tcCmdWaitEvent);
        *held = mprsrv_GetS1InhFlag();
        mprsrv_SendS1InhCallback(nullptr);
        pump();
        if (g_mprsrvTc.ctrlParam.tcCmdWaitEvent == 0x50000002u && g_mprsrvTc.tcCmdStat == 2) {
            MPRSRV_WaitCamModeSwCallBack(nullptr, 0, nullptr);
            pump();
        }
    }
};

// The recording takes the file server's next folder and file numbers (whatever its DCF file
// manager answers here, without a card) into its MP4 name.
TEST_F(RecCommands, AnAvcRecordingIsNamedForTheFileServersNextFolderAndFile) {
    uint32_t valid = 0, folder = 0, file = 0;
    ASSERT_EQ(0, FILE_CTRL_GetFolderNoInfo(0, &valid, &folder, &file));
    ASSERT_EQ(1u, valid);
    start_recording();
    char expected[40];
    std::snprintf(expected, sizeof expected, "vx:/MP_ROOT/%03uANV01/MAH%05u.MP4", folder, file);
    EXPECT_STREQ(expected, g_stRecMp4Param.accessPath);
    EXPECT_EQ(folder, g_stRecMp4Param.folderNumber);
    EXPECT_EQ(file, g_stRecMp4Param.fileNumber);
    EXPECT_EQ(0u, g_stRecResult.startResult);
}

// The movie-recording inhibit query: the media core's word 17 for AVCHD recording; for MP4
// the media information's words and the time estimate, which fails here (no media core to
// give the rate), so the query answers 1 with the factors found before it.
TEST_F(RecCommands, TheRecordingInhibitQueryReadsTheCoresRecordsAndFailsWithoutAnEstimate) {
    EXPECT_EQ(1, MPRSRV_MEDIA_DB_GetMovieRecInhInfo(nullptr));
    uint32_t factors = 7;
    EXPECT_EQ(1, MPRSRV_MEDIA_DB_GetMovieRecInhInfo(&factors)) << "no media information yet";
    EXPECT_EQ(0u, factors);
    mprsrv_SetRecSettingReader(avchd_settings);
    uint32_t inh[MPRSRV_MEDIA_DB_MOVIE_INH_WORDS] = {};
    inh[17] = 0x400010;
    MPRSRV_MEDIA_DB_SetMovieInhInfo(inh);
    EXPECT_EQ(0, MPRSRV_MEDIA_DB_GetMovieRecInhInfo(&factors));
    EXPECT_EQ(0x400010u, factors);
    mprsrv_SetRecSettingReader(avc_mp4_settings);
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {};
    media[7] = 2;
    media[8] = 1;
    MPRSRV_MEDIA_DB_SetMediaInfo(media);
    EXPECT_EQ(1, MPRSRV_MEDIA_DB_GetMovieRecInhInfo(&factors));
    EXPECT_EQ(0x40000001u, factors);
}

int32_t s_estimate_seconds = 0;
int32_t fixed_estimate(uint64_t* seconds) {
    *seconds = uint64_t(s_estimate_seconds);
    return 0;
}

// With a time estimate: no time left adds 0x1000; 40,000 contents on the medium leave no room
// for another (0x10), one fewer does while the file server has numbers and room.
TEST_F(RecCommands, FortyThousandContentsLeaveNoRoomForARecording) {
    mprsrv_SetRemainEstimate(fixed_estimate);
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {};
    MPRSRV_MEDIA_DB_SetMediaInfo(media);
    uint32_t valid = 0, folder = 0, file = 0, room = 0;
    ASSERT_EQ(0, FILE_CTRL_GetFolderNoInfo(0, &valid, &folder, &file));
    ASSERT_EQ(0, FILE_CTRL_GetMovieRemain(0, &room));
    ASSERT_EQ(1u, valid);
    ASSERT_NE(0u, room);
    struct {
        uint32_t contents;
        int32_t seconds;
        uint32_t factors;
    } cases[] = {{39999, 600, 0}, {40000, 600, 0x10}, {40001, 600, 0x10}, {0, 0, 0x1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        const uint32_t total[MPRSRV_MEDIA_DB_CONTENT_TOTAL_WORDS] = {0, c.contents};
        MPRSRV_MEDIA_DB_SetContentTotal(total);
        s_estimate_seconds = c.seconds;
        uint32_t factors = 7;
        EXPECT_EQ(0, MPRSRV_MEDIA_DB_GetMovieRecInhInfo(&factors));
        EXPECT_EQ(c.factors, factors);
    }
    mprsrv_SetRemainEstimate(mprsrv_EstimateMovieRemain);
}

constexpr int32_t kFileServerMbf = 2;

TEST_F(RecCommands, TheRemainingTimeIsTheCoresForAvchdAndCannotBeEstimatedWithoutTheCore) {
    // AVCHD: the core's own figure for the mode the camera records, FH with two-channel
    // sound, of its movie remain record as the manager fills it (the modes' words of both
    // banks; word 20 is one the manager leaves 0).
    mprsrv_SetRecSettingReader(avchd_settings);
    uint64_t seconds = 7;
    EXPECT_EQ(1, mprsrv_EstimateMovieRemain(&seconds));  // not answered yet
    EXPECT_EQ(0u, seconds);
    uint32_t remain[MPRSRV_MEDIA_DB_MOVIE_REMAIN_WORDS] = {};
    const uint32_t kFilled[] = {1, 2, 3, 7, 8, 11, 12, 13, 17, 18};
    for (uint32_t word : kFilled) remain[word] = 1000 + word;
    remain[17] = 1234;
    MPRSRV_MEDIA_DB_SetMovieRemain(remain);
    EXPECT_EQ(0, mprsrv_EstimateMovieRemain(&seconds));
    EXPECT_EQ(1234u, seconds);
    EXPECT_EQ(1, mprsrv_EstimateMovieRemain(nullptr));
    seconds = 0;
    EXPECT_EQ(0, MPRSRV_GetRemainRecTime(&seconds));  // the screens' query
    EXPECT_EQ(1234u, seconds);

    // MP4 with no media core to give the rate: no estimate, 0 seconds.
    mprsrv_SetRecSettingReader(avc_mp4_settings);
    seconds = 9;
    EXPECT_EQ(1, mprsrv_EstimateMovieRemain(&seconds));
    EXPECT_EQ(0u, seconds);

    // A recording's time report sends the file server its drive-information request for
    // movies (its task does not run here: the request is taken off its mailbox).
    const uint32_t record[2] = {3000, 30};
    MPRSRV_MprCallback(0, 0x40008005, const_cast<uint32_t*>(record), sizeof record);
    EXPECT_TRUE(mprsrv_RemainQueryPending());
    MPRSRV_MprCallback(0, 0x40008005, const_cast<uint32_t*>(record), sizeof record);
    size_t told = 0;
    for (const AppReport& report : app_reports()) told += report.id == 0x8003 ? 1 : 0;
    EXPECT_EQ(1u, told);
    uint8_t request[256] = {};
    EXPECT_GT(CMN_RcvMbfTmo(kFileServerMbf, request, 0), 0);
    EXPECT_LE(CMN_RcvMbfTmo(kFileServerMbf, request, 0), 0);
    mprsrv_RemainQueryInit();
}

TEST_F(RecCommands, TheStopReportTellsACleanStopFromAFailedOne) {
    start_recording();
    mprsrv_ScriptStep(MPRSRV_CTG_REC, 3, 1, MprsrvStepScript{});  // the stop completes cleanly
    send(request(MPRSRV_MODULE_APP, 0x7204007, 2));
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0, 0x8001}}), stop_reports());

    // A recording the core stopped by itself, whose stop then fails (the core refuses it).
    app_reports().clear();
    mprsrv_Init();
    mprsrv_ClearScripts();
    mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 6, MprsrvStepScript{});
    mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 1, MprsrvStepScript{});
    mprsrv_TccmdRecReset();
    start_recording();
    uint32_t result = 0;
    MPRSRV_MprCallback(0, 0x40008004, &result, sizeof result);
    pump();
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{1, 0x8002}}), stop_reports());
    EXPECT_EQ(1u, g_stRecResult.internalStop);
}

// A medium without room for the recording's minimum (the estimate says no second is left:
// a card a recording filled) takes no recording, whoever asks: the start chart refuses it as
// the core refuses a full medium (18), without asking the core, and reports it.
TEST_F(RecCommands, AStartOnAMediumWithoutRoomForARecordingIsRefusedAsMediaFull) {
    mprsrv_ClearScripts();
    mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 6, MprsrvStepScript{});
    mprsrv_SetRemainEstimate(fixed_estimate);
    s_estimate_seconds = 0;
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {};
    MPRSRV_MEDIA_DB_SetMediaInfo(media);
    send(request(MPRSRV_MODULE_APP, 0x7204004, 1));
    EXPECT_EQ(18u, g_stRecResult.startResult) << "MPR_MOV_ER_MEDIA_FULL";
    bool reported = false;
    for (const AppReport& report : app_reports()) {
        if (report.id == 1 && report.data.size() == 8 && report.word(0) == 1 && report.word(1) == 18) reported = true;
    }
    EXPECT_TRUE(reported);
    EXPECT_NE(4u, g_mprsrvTc.currentMode);
    mprsrv_SetRemainEstimate(mprsrv_EstimateMovieRemain);
}

TEST_F(RecCommands, ARefusedStartFailsTheStartChartAndIsReported) {
    mprsrv_ClearScripts();
    mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 6, MprsrvStepScript{});
    send(request(MPRSRV_MODULE_APP, 0x7204004, 1));
    EXPECT_NE(0u, g_stRecResult.startResult);
    bool reported = false;
    for (const AppReport& report : app_reports()) {
        if (report.id == 1 && report.data.size() == 8 && report.word(0) == 1) reported = true;
    }
    EXPECT_TRUE(reported);
    EXPECT_NE(4u, g_mprsrvTc.currentMode);
}

}  // namespace

namespace {

// The file server's request for the MP4 folders, taken off its mailbox (its task does not
// run here) and answered with `result` as its task would.
bool answer_make_folders(uint32_t result) {
    FileCtrlMsg msg{};
    if (CMN_RcvMbfTmo(FILE_CTRL_MBF, &msg, 0) <= 0) return false;
    FileCtrlDriveReq req{};
    std::memcpy(&req, msg.record, sizeof req);
    if (req.drive != 0 || req.callback == nullptr) return false;
    const FileCtrlDone done{msg.id, result};
    req.callback(&done);
    return true;
}

TEST_F(RecCommands, TheMp4FoldersAreMadeBeforeTheStartAndTheirResultKept) {
    for (uint32_t result : {0u, 6u}) {
        SCOPED_TRACE(result);
        mprsrv_Init();
        mprsrv_ClearScripts();
        mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 1, MprsrvStepScript{});  // the start itself
        mprsrv_TccmdRecReset();
        g_stRecResult.mp4FoldersMade = 7;
        send(request(MPRSRV_MODULE_APP, 0x7204004, 1));
        EXPECT_NE(4u, g_mprsrvTc.currentMode) << "the start waits for the folders";
        ASSERT_TRUE(answer_make_folders(result));
        pump();
        EXPECT_EQ(4u, g_mprsrvTc.currentMode);  // REC
        EXPECT_EQ(result == 0 ? 1u : 0u, g_stRecResult.mp4FoldersMade);
        send(request(MPRSRV_MODULE_APP, 0x7204007, 2));  // back to the idle state for the next run
    }
}

// After an MP4 recording the companion is asked for its thumbnail; when it cannot be asked
// the thumbnail is left out (no file written), and the chart still runs to its end.
TEST_F(RecCommands, AThumbnailTheCompanionCannotMakeIsLeftOutAndTheFollowUpEnds) {
    start_recording();
    mprsrv_ScriptStep(MPRSRV_CTG_REC, 3, 1, MprsrvStepScript{});  // the stop completes cleanly
    mprsrv_ClearStepTrace();
    send(request(MPRSRV_MODULE_APP, 0x7204007, 2));
    uint32_t written = 0;
    MPRSRV_MprCallback(0, 0x40008008, &written, sizeof written);
    pump();
    std::vector<std::string> steps;
    for (const std::string& line : mprsrv_StepTrace()) steps.push_back(line.substr(line.find(' ') + 1));
    auto at = [&](const char* name) { return std::find(steps.begin(), steps.end(), name) - steps.begin(); };
    ASSERT_LT(at("_GETMP4THUMBNAIL"), long(steps.size()));
    EXPECT_LT(at("_GETMP4THUMBNAIL"), at("_CHECKMP4THUMBNAILERROR"));
    EXPECT_EQ(long(steps.size()), at("_WRITEMP4THUMBNAIL")) << "no thumbnail to write";
    EXPECT_EQ(long(steps.size()), at("_RELEASEMP4THUMBNAIL"));
    EXPECT_LT(at("_CHECKMP4THUMBNAILERROR"), at("_SETMP4RECDEF"));
    EXPECT_LT(at("_SETMP4RECDEF"), at("_SETRECNUMBERS"));
    EXPECT_LT(at("_SETRECNUMBERS"), at("_SETCURRENTCONTENT"));
    EXPECT_EQ("_CMNEND", steps.back());
    EXPECT_NE(0u, g_stMakeMp4ThumbData.result);
    FileCtrlMsg msg{};
    EXPECT_LE(CMN_RcvMbfTmo(FILE_CTRL_MBF, &msg, 0), 0) << "nothing asked of the file server";

    // The companion's answer, as its callback posts it: {result, address, size}.
    const uint32_t answer[3] = {0, 0x13000000, 4096};
    MPRSRV_MakeMp4ThumbnailCb(const_cast<uint32_t*>(answer), 0, nullptr);
    MprsrvMessage posted{};
    ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
    EXPECT_EQ(0x50000000u, posted.id);
    EXPECT_EQ(12u, posted.paramSize);
    uint32_t words[3] = {};
    std::memcpy(words, posted.param, sizeof words);
    EXPECT_EQ(0x13000000u, words[1]);
    MPRSRV_MakeMp4ThumbnailCb(nullptr, 0, nullptr);  // no record: a failed thumbnail
    ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
    std::memcpy(words, posted.param, sizeof words);
    EXPECT_EQ(1u, words[0]);
}

}  // namespace

namespace {

// The file kind and the AV index's registration words follow the recording's definition,
// quality and codec.
TEST(MprsrvRecPaths, TheMp4KindAndRegistrationFollowTheDefinition) {
    struct {
        MprsrvRecParam rec;
        bool config;
        uint32_t kind;
        MPR::MP4ContentRegistryInfo reg;
    } rows[] = {
        {{MPRSRV_REC_CODEC_AVCMP4, 0, 0, 6, 0}, false, 3, {0, 0, 0, 6, 2, 0, 0}},
        {{MPRSRV_REC_CODEC_MPEG4MP4, 1, 1, 6, 0}, true, 2, {1, 1, 1, 6, 0, 1, 0}},
        {{MPRSRV_REC_CODEC_AVCMP4, 2, 1, 6, 0}, false, 0, {0, 2, 1, 6, 2, 1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rec.definition);
        MprsrvRecMp4Param mp4{};
        mprsrv_SetMp4RecKind(mp4, row.rec, row.config);
        EXPECT_EQ(row.kind, mp4.fileKind);
        EXPECT_EQ(0, std::memcmp(&row.reg, &mp4.regInfo, sizeof row.reg));
    }
}

// After a clean MP4 recording the content the core reported is registered in the AV index
// with its duration and the index flushed, before the thumbnail; a refused registration does
// not stop the follow-up.
TEST_F(RecCommands, TheRecordedMp4IsRegisteredWithTheDurationTheCoreReported) {
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted);
        g_mprsrvWrapperStub[74] = accepted ? 1 : 0;  // the AV index takes it (it does not run here)
        g_mprsrvWrapperStub[78] = 1;
        mprsrv_Init();
        mprsrv_ClearScripts();
        mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 6, MprsrvStepScript{});
        mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 1, MprsrvStepScript{});
        mprsrv_TccmdRecReset();
        start_recording();
        uint32_t created[6] = {};
        created[5] = 12345;  // after the two time records: the duration
        MPRSRV_MprCallback(0, 0x40008007, created, sizeof created);
        pump();
        mprsrv_ScriptStep(MPRSRV_CTG_REC, 3, 1, MprsrvStepScript{});
        mprsrv_ClearStepTrace();
        send(request(MPRSRV_MODULE_APP, 0x7204007, 2));
        uint32_t written = 0;
        MPRSRV_MprCallback(0, 0x40008008, &written, sizeof written);
        pump();
        std::vector<std::string> steps;
        for (const std::string& line : mprsrv_StepTrace()) steps.push_back(line.substr(line.find(' ') + 1));
        auto at = [&](const char* name) { return std::find(steps.begin(), steps.end(), name) - steps.begin(); };
        ASSERT_LT(at("_REGISTERMP4CONTENTS"), long(steps.size()));
        EXPECT_LT(at("_REGISTERMP4CONTENTS"), at("_GETMP4THUMBNAIL"));
        EXPECT_EQ("_CMNEND", steps.back());
        EXPECT_EQ(12345u, g_stRecMp4Param.regInfo.durationTime);
        EXPECT_EQ(2u, g_stRecMp4Param.regInfo.definitionInfo);
        FileCtrlMsg msg{};
        while (CMN_RcvMbfTmo(FILE_CTRL_MBF, &msg, 0) > 0) {
        }
    }
    g_mprsrvWrapperStub[74] = 0;
    g_mprsrvWrapperStub[78] = 0;
}

}  // namespace

namespace {

// The recording entry waits for the microphone's selection; the sound control's notice that
// it is done ends the wait (the server's own completion, in its message record).
TEST_F(RecCommands, TheEntryWaitsForTheMicrophoneUntilItsSelectionIsDone) {
    MPRSRV_SetAudioInReady(0);
    send(request(MPRSRV_MODULE_APP, 0x7204004, 1));
    ASSERT_EQ(0x50000001u, g_mprsrvTc.ctrlParam.tcCmdWaitEvent);
    EXPECT_NE(4u, g_mprsrvTc.currentMode) << "the entry waits";
    MPRSRV_NotifyAudioInReady();
    pump();
    EXPECT_EQ(1u, MPRSRV_GetAudioInReady());
    EXPECT_EQ(4u, g_mprsrvTc.currentMode);  // on through the entry to REC
}

}  // namespace

namespace {

// One MP4 recording from its start to the recording's exit: the application hears callback 1
// (recording), 2 (stopped, the stream written) and 3 (back to the idle state), in that order.
TEST_F(RecCommands, OneRecordingReportsItsStartStopAndExitInOrder) {
    start_recording();
    stop_recording();
    uint32_t held = 0;
    exit_recording(&held);
    if (HasFatalFailure()) return;
    // The stop's own report and the end of its transition are both callback 2.
    std::vector<uint16_t> ids;
    for (uint16_t id : report_ids()) {
        if (id >= 1 && id <= 3 && (ids.empty() || ids.back() != id)) ids.push_back(id);
    }
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 3}), ids);
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category) << "the category is released";
    FileCtrlMsg msg{};
    while (CMN_RcvMbfTmo(FILE_CTRL_MBF, &msg, 0) > 0) {
    }
}

// The half-press hold of a camera-mode switch: taken by the movie screen's entry, let go once
// the recording entry is made, taken again while the exit switches the camera back, and let
// go when the exit has ended, after a recording and after a start that never recorded (the
// core refuses it), so capture control's status records go out again in the still mode.
TEST_F(RecCommands, TheHalfPressHoldEndsWithTheRecordingsExitRecordedOrNot) {
    for (bool records : {true, false}) {
        SCOPED_TRACE(records ? "recorded" : "start refused");
        mprsrv_Init();
        mprsrv_ClearScripts();
        mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 6, MprsrvStepScript{});
        if (records) mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 1, MprsrvStepScript{});
        mprsrv_TccmdRecReset();
        mprsrv_SetS1InhFlag(1);  // the movie screen's entry, before its recording request
        send(request(MPRSRV_MODULE_APP, 0x7204004, 1));
        EXPECT_EQ(0u, mprsrv_GetS1InhFlag()) << "the recording entry lets go of the half press";
        ASSERT_EQ(records, g_mprsrvTc.currentMode == 4u);
        if (records) stop_recording();
        uint32_t held = 0;
        exit_recording(&held);
        if (HasFatalFailure()) return;
        EXPECT_EQ(1u, held) << "held while the camera switches back";
        EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category) << "the exit has ended";
        EXPECT_EQ(0u, mprsrv_GetS1InhFlag());
        FileCtrlMsg msg{};
        while (CMN_RcvMbfTmo(FILE_CTRL_MBF, &msg, 0) > 0) {
        }
    }
}

}  // namespace
