#include "mprsrv/src/tccmd/tccmd.h"

#include <algorithm>
#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "app/evnt/evnt_mgr.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "platform/sys/sys.h"
#include "mprsrv/src/cmn/tests/busy_event_manager.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "main/mprindex/mprcore.h"

namespace {

TEST(MprsrvMountDevice, TheMediaStateChoosesDeviceAndDrive) {
    struct Case {
        uint32_t state;
        const char* device;
        const char* drive;
    } cases[] = {
        {0x8000, "/dev/vx", "A:"},   {0x8005, "/dev/vx", "A:"},   {0x80FF, "/dev/vx", "A:"},
        {0x8400, "/dev/mmca", "B:"}, {0x84FF, "/dev/mmca", "B:"}, {0x8006, nullptr, "A:"},
        {0x1234, nullptr, "A:"},     {0xFFFFFFFF, nullptr, "A:"},
    };
    for (const Case& c : cases) {
        const char* device = "unset";
        const char* drive = nullptr;
        mprsrv_ChooseMountDevice(c.state, &device, &drive);
        if (c.device == nullptr) {
            EXPECT_EQ(nullptr, device) << std::hex << c.state;
        } else {
            EXPECT_STREQ(c.device, device) << std::hex << c.state;
        }
        EXPECT_STREQ(c.drive, drive);
    }
}

constexpr uint32_t kPrepareLoad = MPRSRV_REQ_PREPARE_LOAD;
constexpr uint32_t kPrepareOpen = MPRSRV_REQ_PREPARE_OPEN;

class MountCommands : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        mprsrv_TccmdMountReset();
        mprsrv_TccmdMountInit();
    }
    void TearDown() override {
        mprsrv_ClearTcCmds();
        mprsrv_SetSupportedCodecSet(5);
        ServerFixture::TearDown();
    }
    static MprsrvMessage media_request(uint32_t id, uint16_t event_id) {
        MprsrvMessage message{};
        message.moduleId = MPRSRV_MODULE_EVNT;
        message.category = MPRSRV_CTG_PREPARE;
        message.kind = MPRSRV_KIND_REQUEST;
        message.id = id;
        const uint16_t head[2] = {0x0201, event_id};
        std::memcpy(message.param, head, sizeof head);
        message.param[5] = 1;
        message.paramSize = 28;
        return message;
    }
    // A file-server media event {module 0x801, code, status, mount result}.
    static MprsrvMessage fs_event(uint16_t code, uint16_t mount_result = 0) {
        MprsrvMessage message{};
        message.moduleId = MPRSRV_MODULE_FILESRV;
        message.category = MPRSRV_CTG_PREPARE;
        message.kind = MPRSRV_KIND_COMPLETION;
        message.id = code;
        const uint16_t head[2] = {0x0801, code};
        std::memcpy(message.param, head, sizeof head);
        std::memcpy(message.param + 6, &mount_result, sizeof mount_result);
        message.paramSize = 28;
        return message;
    }
    // The {module, event} heads of what reached the event manager so far.
    static std::vector<std::pair<uint16_t, uint16_t>> event_manager_heads() {
        std::vector<std::pair<uint16_t, uint16_t>> heads;
        uint8_t buffer[EVNT_MGR_MSG_SIZE];
        while (CMN_RcvMbfTmo(EVNT_MGR_MBF, buffer, 0) > 0) {
            uint16_t head[2];
            std::memcpy(head, buffer, sizeof head);
            heads.emplace_back(head[0], head[1]);
        }
        return heads;
    }
    static bool ran(const std::string& command) {
        for (const std::string& line : mprsrv_StepTrace()) {
            if (line.size() >= command.size() && line.compare(line.size() - command.size(), command.size(), command) == 0) {
                return true;
            }
        }
        return false;
    }
    // Mounts a medium from the first detection: the file server mounts it, the media core
    // (not started here) refuses its mount when asked.
    void mount_first_medium() {
        send(media_request(kPrepareLoad, 0x7001));
        ASSERT_EQ(MPRSRV_MNTSTAT_NOMED, g_mprsrvMntStat);  // waiting for the file server
        ASSERT_TRUE(ran("_FS_NOTIFYEXISTMEDIA"));
        send(fs_event(0x7004));
    }
};

TEST_F(MountCommands, AFirstMediumMountsThroughTheFileServerAndARefusedCoreStepEnds) {
    mount_first_medium();
    EXPECT_EQ(MPRSRV_MNTSTAT_FSMNT, g_mprsrvMntStat);
    // The media core refused the mount when asked: the step ended as its failed completion
    // would, and the mount and the load charts ran to their ends.
    EXPECT_TRUE(ran("_MPR_MOUNT"));
    EXPECT_EQ(1u, mprsrv_GetMediaErrorFlag());
    EXPECT_EQ(std::vector<uint32_t>({1, 3, 0}), charts_run(MPRSRV_CTG_PREPARE));
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
    // The file server's completion is the record the event manager is answered with.
    auto heads = event_manager_heads();
    ASSERT_FALSE(heads.empty());
    EXPECT_EQ(std::make_pair(uint16_t(0x0E01), uint16_t(0x7004)), heads.front());
}

// The load's media-information tail asks the file server to prepare the medium's capacity
// (request 52 on drive 0) and waits for its answer; the chart then goes on to its end.
TEST_F(MountCommands, TheLoadWaitsForTheFileServersCapacityPreparation) {
    const ServerSideTask double_task = server_side_task();
    server_side_task() = nullptr;  // the file server's answer is given by hand here
    mount_first_medium();
    server_side_task() = double_task;
    ASSERT_FALSE(mprsrv_StepTrace().empty());
    const std::string last = mprsrv_StepTrace().back();
    EXPECT_NE(std::string::npos, last.find("_PREPAREGETCAPACITY")) << last;
    EXPECT_EQ(MPRSRV_CTG_PREPARE, g_mprsrvTc.category) << "the load waits";
    FileCtrlMsg msg{};
    ASSERT_GT(CMN_RcvMbfTmo(FILE_CTRL_MBF, &msg, 0), 0);
    while (msg.number != FILE_REQ_PREPARE_CAPACITY && CMN_RcvMbfTmo(FILE_CTRL_MBF, &msg, 0) > 0) {
    }
    ASSERT_EQ(FILE_REQ_PREPARE_CAPACITY, msg.number);
    FileCtrlDriveReq req{};
    std::memcpy(&req, msg.record, sizeof req);
    EXPECT_EQ(0, req.drive);
    ASSERT_EQ(MPRSRV_PrepareGetCapacityCb, req.callback);
    const FileCtrlDone done{msg.id, 0x1E0000};
    req.callback(&done);
    pump();
    EXPECT_TRUE(ran("_SENDMEDIAINFO"));
    EXPECT_EQ(std::vector<uint32_t>({1, 3, 0}), charts_run(MPRSRV_CTG_PREPARE));
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
}

TEST_F(MountCommands, WithoutAvchdTheLoadAsksNoCore) {
    mprsrv_SetSupportedCodecSet(2);
    mount_first_medium();
    EXPECT_FALSE(ran("_MPR_LOAD"));
    EXPECT_EQ(std::vector<uint32_t>({1, 3, 0}), charts_run(MPRSRV_CTG_PREPARE));
}

TEST_F(MountCommands, AMediumTheFileServerCannotMountIsNotMounted) {
    send(media_request(kPrepareLoad, 0x7001));
    send(fs_event(0x7004, 0x8001));
    EXPECT_EQ(MPRSRV_MNTSTAT_NOMED, g_mprsrvMntStat);
    EXPECT_FALSE(ran("_MPR_MOUNT"));
}

TEST_F(MountCommands, TheRemovalWaitsForBothFileServerEventsInEitherOrder) {
    for (bool write_first : {true, false}) {
        SCOPED_TRACE(write_first);
        mprsrv_TccmdMountReset();
        mprsrv_ClearStepTrace();
        mount_first_medium();
        ASSERT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
        mprsrv_ClearStepTrace();
        event_manager_heads();
        send(media_request(kPrepareOpen, 0x7003));
        ASSERT_TRUE(ran("_WAIT_FS_UNMOUNTCOMP"));
        uint16_t first = write_first ? 0x7005 : 0x7061;
        uint16_t second = write_first ? 0x7061 : 0x7005;
        send(fs_event(first));
        send(fs_event(first));  // the same event twice does not end the wait
        EXPECT_EQ(MPRSRV_MNTSTAT_FSMNT, g_mprsrvMntStat);
        EXPECT_EQ(MPRSRV_CTG_PREPARE, g_mprsrvTc.category);
        send(fs_event(second));
        EXPECT_EQ(MPRSRV_MNTSTAT_NOMED, g_mprsrvMntStat);
        EXPECT_EQ(std::vector<uint32_t>({2, 0}), charts_run(MPRSRV_CTG_PREPARE));
        EXPECT_EQ(0xFFFFFFFFu, mprsrv_GetMediaStateRecord().state);
        // The write-done record goes on to the event manager as the server's own (after the
        // once-a-run 0x7057 of the restore-status step, when it is the run's first).
        auto heads = event_manager_heads();
        heads.erase(std::remove_if(heads.begin(), heads.end(), [](const auto& h) { return h.second == 0x7057; }),
                    heads.end());
        ASSERT_FALSE(heads.empty());
        EXPECT_EQ(std::make_pair(uint16_t(0x0E01), uint16_t(0x7005)), heads.front());
    }
}

TEST_F(MountCommands, ARefusedMediaQueryLeavesItsRecordReadingInvalid) {
    mount_first_medium();
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS];
    EXPECT_EQ(1u, MPRSRV_MEDIA_DB_GetMediaInfo(media));
    for (uint32_t w = 1; w < MPRSRV_MEDIA_DB_MEDIA_WORDS; ++w) EXPECT_EQ(0xFFFFFFFFu, media[w]) << w;
    uint32_t total[MPRSRV_MEDIA_DB_CONTENT_TOTAL_WORDS];
    EXPECT_EQ(1u, MPRSRV_MEDIA_DB_GetContentTotal(total));
    EXPECT_EQ(0u, total[1]);
    uint32_t inh[MPRSRV_MEDIA_DB_INH_WORDS];
    EXPECT_EQ(1u, MPRSRV_MEDIA_DB_GetInhInfoRecord(inh));
    uint32_t remain[MPRSRV_MEDIA_DB_MOVIE_REMAIN_WORDS];
    EXPECT_EQ(1u, MPRSRV_MEDIA_DB_GetMovieRemain(remain));
    // An invalid medium is told nothing, and no media-usable event goes out.
    for (const AppReport& report : app_reports()) EXPECT_LT(report.id, 0x8013) << std::hex << report.id;
    for (const auto& head : event_manager_heads()) EXPECT_NE(0x7057, head.second);
}

// The media core's answer about the new medium, as its query would have stored it.
class MediaInfoCommands : public MountCommands {
protected:
    void mount_with(uint32_t need_salvage, uint32_t need_restore) {
        MprsrvStepScript skip{};
        mprsrv_ScriptStep(MPRSRV_CTG_PREPARE, 1, 10, skip);  // the query itself: answered below
        uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {0, 1, 1, 1, 0, need_salvage, need_restore, 1, 0};
        MPRSRV_MEDIA_DB_SetMediaInfo(media);
        mount_first_medium();
    }
    static std::vector<uint16_t> notifications() {
        std::vector<uint16_t> ids;
        for (const AppReport& report : app_reports()) {
            if (report.id >= 0x8013 && report.id <= 0x8015) ids.push_back(report.id);
        }
        return ids;
    }
};

TEST_F(MediaInfoCommands, AMediumNeedingRestoreOrSalvageIsToldToTheApplication) {
    struct Case {
        uint32_t salvage, restore;
        uint16_t id;
    } cases[] = {{0, 1, 0x8013}, {1, 0, 0x8014}, {1, 1, 0x8013}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        mprsrv_TccmdMountReset();
        app_reports().clear();
        mount_with(c.salvage, c.restore);
        EXPECT_EQ(std::vector<uint16_t>({c.id}), notifications());
        for (const auto& head : event_manager_heads()) EXPECT_NE(0x7057, head.second);
    }
}

TEST_F(MediaInfoCommands, AUsableMediumIsAnnouncedToTheEventManagerOncePerRun) {
    mprsrv_TccmdMountNewRun();
    int announced = 0;
    for (int run = 0; run < 2; ++run) {
        mprsrv_TccmdMountReset();
        mount_with(0, 0);
        EXPECT_TRUE(notifications().empty());
        for (const auto& head : event_manager_heads()) {
            if (head.second == 0x7057) {
                EXPECT_EQ(0x0E01, head.first);
                ++announced;
            }
        }
    }
    EXPECT_EQ(1, announced);
}

using mprsrv_testing::with_busy_event_manager;

// A notice the server task gives the event manager while that is busy is delayed, not lost:
// the once-a-run announcement of a usable medium, and a medium the file server cannot mount.
TEST_F(MediaInfoCommands, ABusyEventManagerStillHearsTheServersNotices) {
    mprsrv_TccmdMountNewRun();
    auto heads = with_busy_event_manager([this] { mount_with(0, 0); });
    EXPECT_EQ(1, std::count(heads.begin(), heads.end(), std::make_pair(uint16_t(0x0E01), uint16_t(0x7057))));

    mprsrv_TccmdMountReset();
    mprsrv_SetMntStat(MPRSRV_MNTSTAT_NOMED);  // not the first detection: the file server mounts it
    heads = with_busy_event_manager([this] {
        send(media_request(kPrepareLoad, 0x7001));
        ASSERT_TRUE(ran("_FS_DETECTMEDIA_MOUNT"));
        send(fs_event(0x7004, 0x8001));
    });
    EXPECT_EQ(MPRSRV_MNTSTAT_NOMED, g_mprsrvMntStat);
    EXPECT_EQ(1, std::count(heads.begin(), heads.end(), std::make_pair(uint16_t(0x0E01), uint16_t(0x7004))));
}

// A card pulled while a recording chart waits: the removal waits for the recording category,
// whose stop then runs to NUTRL; the removal chart is the next chart, and it unmounts.
TEST_F(MountCommands, ACardPulledMidChartRunsTheRemovalChartNext) {
    mount_first_medium();
    ASSERT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
    MprsrvStepScript waits{};
    waits.waits = true;
    mprsrv_ScriptStep(MPRSRV_CTG_REC, 1, 4, waits);  // the entry waits for the microphone
    send(request(MPRSRV_MODULE_APP, 0x7204004, 1));
    ASSERT_EQ(MPRSRV_CTG_REC, g_mprsrvTc.category);
    send(media_request(kPrepareOpen, 0x7003));  // pulled mid-chart
    EXPECT_EQ(MPRSRV_CTG_REC, g_mprsrvTc.category);
    send(completion(0x50000001));
    EXPECT_EQ(4u, g_mprsrvTc.currentMode) << "the recording goes on";
    mprsrv_ClearStepTrace();
    send(request(MPRSRV_MODULE_APP, 0x7204001, 3));  // the recording's stop (as its write error would)
    // The charts in order: the stop's, then the removal.
    std::vector<std::string> charts;
    for (const std::string& line : mprsrv_StepTrace()) {
        std::string chart = line.substr(0, line.rfind('/'));
        if (charts.empty() || charts.back() != chart) charts.push_back(chart);
    }
    EXPECT_EQ((std::vector<std::string>{"3/3", "3/4", "3/5", "3/0", "2/2"}), charts);
    ASSERT_TRUE(ran("_WAIT_FS_UNMOUNTCOMP"));
    send(fs_event(0x7005));
    send(fs_event(0x7061));
    EXPECT_EQ(MPRSRV_MNTSTAT_NOMED, g_mprsrvMntStat);
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
}

TEST_F(MountCommands, ARefusedPullOutNotificationLeavesTheAvIndexFree) {
    mount_first_medium();
    send(media_request(kPrepareOpen, 0x7001));
    ASSERT_TRUE(ran("_MPR_NOTIFYPULLOUTMEDIA"));
    // The media core refused it: semaphore 158 is free for the queries of other tasks.
    ASSERT_EQ(0, CMN_PolSem(158));
    CMN_SigSem(158);
}

}  // namespace

namespace {

// The media core as a scenario scripts it (`mpr answer`, `mpr event`): a scripted call is
// not passed to the core, its completion is the scripted record; "none" leaves it waiting.
class ScriptedCore : public MountCommands {
protected:
    void TearDown() override {
        mprscript::mprcore_clear();
        mprsrv_SetCoreScript(nullptr);
        MountCommands::TearDown();
    }
    static std::string verb(const std::string& line) {
        std::vector<std::string> words;
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
        return mprscript::mprcore_verb(words, true);
    }
};

TEST_F(ScriptedCore, TheMountAndLoadAnswerAsScripted) {
    // Without the script the core (not started here) refuses the mount: see the first case.
    ASSERT_EQ("", verb("answer 0x41000001 0"));
    ASSERT_EQ("", verb("answer 0x41000003 0"));
    mount_first_medium();
    EXPECT_EQ(MPRSRV_MNTSTAT_MPRLOAD, g_mprsrvMntStat);
    EXPECT_EQ(0u, mprsrv_GetMediaErrorFlag());
    EXPECT_EQ(std::vector<uint32_t>({0x41000001, 0x41000003}), mprscript::mprcore_answered())
        << "the queries not scripted went to the core";
    EXPECT_EQ(std::vector<uint32_t>({1, 3, 0}), charts_run(MPRSRV_CTG_PREPARE));
}

TEST_F(ScriptedCore, AFailedAnswerTakesTheFailurePathAndNoneLeavesTheStepWaiting) {
    ASSERT_EQ("", verb("answer 0x41000001 28"));  // the medium's error
    mount_first_medium();
    EXPECT_EQ(MPRSRV_MNTSTAT_FSMNT, g_mprsrvMntStat);
    EXPECT_EQ(1u, mprsrv_GetMediaErrorFlag());
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category) << "the charts ran to their ends";

    mprscript::mprcore_clear();
    mprsrv_TccmdMountReset();
    ASSERT_EQ("", verb("answer 0x41000001 0"));
    ASSERT_EQ("", verb("answer 0x41000003 0"));
    mount_first_medium();
    ASSERT_EQ(MPRSRV_MNTSTAT_MPRLOAD, g_mprsrvMntStat);
    mprsrv_ClearStepTrace();
    ASSERT_EQ("", verb("answer 0x41000005 none"));
    send(media_request(kPrepareOpen, 0x7003));  // the medium goes
    EXPECT_TRUE(ran("_MPR_NOTIFYPULLOUTMEDIA"));
    EXPECT_EQ(0x41000005u, mprscript::mprcore_answered().back());
    EXPECT_FALSE(ran("_FS_DETECTMEDIA_UNMOUNT")) << "the notification waits for its completion";
    EXPECT_EQ(MPRSRV_CTG_PREPARE, g_mprsrvTc.category);
    ASSERT_EQ("", verb("answer 0x41000005 default"));
    uint32_t done = 0;
    MPRSRV_MprCallback(0, 0x41000005, &done, sizeof done);  // the core's late answer
    pump();
    EXPECT_TRUE(ran("_FS_DETECTMEDIA_UNMOUNT"));
    send(fs_event(0x7005));
    send(fs_event(0x7061));
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
    EXPECT_EQ(MPRSRV_MNTSTAT_NOMED, g_mprsrvMntStat);

    // An event reaches the server as the core's own would.
    ASSERT_EQ("", verb("event 0x4000800A 2997 300 900"));
    ASSERT_FALSE(app_reports().empty());
    EXPECT_EQ(0x8008, app_reports().back().id);
    EXPECT_EQ(10010u, app_reports().back().word(0));
}

// The removal asks the core whether the medium left needs a restore: it holds the AV index
// until the answer, a restore needed is told to the application (0x8013 with 1) and kept for
// its start, else the event manager hears once in the run that the medium's state is known.
TEST_F(ScriptedCore, TheRemovalAsksTheRestoreStatusUnderTheAvIndexSemaphore) {
    struct {
        uint32_t result, needRestore, recovery;
        bool told;
    } rows[] = {{0, 1, 0, true}, {0, 0, 0, false}, {5, 1, 0, false}, {0, 1, 3, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.result << "/" << row.needRestore << "/" << row.recovery);
        mprsrv_TccmdMountReset();
        mprsrv_TccmdMountNewRun();
        mprscript::mprcore_clear();
        ASSERT_EQ("", verb("answer 0x41000001 0"));
        ASSERT_EQ("", verb("answer 0x41000003 0"));
        ASSERT_EQ("", verb("answer 0x41000005 0"));
        ASSERT_EQ("", verb("answer 0x41000006 none"));
        mount_first_medium();
        MPRSRV_MEDIA_DB_SetRecoveryStatus(row.recovery);
        MPRSRV_MEDIA_DB_SetRestoreStatus(7);
        app_reports().clear();
        event_manager_heads();
        send(media_request(kPrepareOpen, 0x7003));
        ASSERT_TRUE(ran("_GETRESTORESTATUS"));
        EXPECT_NE(0, CMN_PolSem(158)) << "the AV index waits for the answer";
        const uint32_t answer[2] = {row.result, row.needRestore};
        MPRSRV_MprCallback(0, 0x41000006, const_cast<uint32_t*>(answer), sizeof answer);
        pump();
        ASSERT_EQ(0, CMN_PolSem(158)) << "given back at the answer";
        CMN_SigSem(158);
        EXPECT_EQ(row.result == 0 && row.needRestore == 1 ? 1u : 0u, MPRSRV_MEDIA_DB_GetRestoreStatus());
        bool told = false;
        for (const AppReport& report : app_reports()) told |= report.id == 0x8013 && report.word(0) == 1;
        EXPECT_EQ(row.told, told);
        int announced = 0;
        for (const auto& head : event_manager_heads()) announced += head.second == 0x7057;
        EXPECT_EQ(row.told ? 0 : 1, announced);
        send(fs_event(0x7005));
        send(fs_event(0x7061));
        EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
        MPRSRV_MEDIA_DB_SetRecoveryStatus(0);
    }
}

// While the pull-out of the medium is being notified, an AV-index query of another task (the
// application's play lists) waits; the notification's completion lets it run.
TEST_F(ScriptedCore, AnAvIndexQueryOfAnotherTaskWaitsWhileThePullOutIsNotified) {
    ASSERT_EQ("", verb("answer 0x41000001 0"));
    ASSERT_EQ("", verb("answer 0x41000003 0"));
    mount_first_medium();
    ASSERT_EQ("", verb("answer 0x41000005 none"));
    send(media_request(kPrepareOpen, 0x7003));
    ASSERT_TRUE(ran("_MPR_NOTIFYPULLOUTMEDIA"));
    static std::atomic<int> s_queried;
    s_queried.store(0);
    sys::ThreadHandle handle = nullptr;
    sys::ThreadAttr attr;
    attr.name = "app_query";
    ASSERT_EQ(0, sys::thread_create(&handle, attr, [](void*) -> void* {
        uint32_t count = 0;
        MPRWRAPPER_MprAvi_GetContentsCountByType(g_mprsrvMprCtrlParam.mmgrId, 15, &count);
        s_queried.store(1);
        return nullptr;
    }, nullptr));
    sys::sleep_ns(200 * 1000 * 1000);
    EXPECT_EQ(0, s_queried.load()) << "the query waits for the notification";
    const uint32_t done = 0;
    MPRSRV_MprCallback(0, 0x41000005, const_cast<uint32_t*>(&done), sizeof done);
    pump();
    ASSERT_EQ(0, sys::thread_join(handle));
    EXPECT_EQ(1, s_queried.load());
    send(fs_event(0x7005));
    send(fs_event(0x7061));
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
}

TEST(MprsrvCoreScriptVerb, WordsAreCheckedBeforeTheyRun) {
    struct {
        const char* line;
        bool taken;
    } rows[] = {
        {"answer 0x41000001 0", true},          {"answer 0x40000017 3 1 2", true},
        {"answer 0x41000012 none", true},       {"answer 0x41000002 default", true},
        {"event 0x40008004 1", true},           {"event 0x41008000", true},
        {"answer 0x41000013 0", false},         {"answer 0x40008004 0", false},
        {"answer 0x41000001", false},           {"answer 0x41000001 none 1", false},
        {"answer 0x41000001 -1", false},        {"answer 0x41000001 0x1FFFFFFFF", false},
        {"answer 0x41000001 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25", false},
        {"event 0x41000001 0", false},          {"event", false},
        {"answer x 0", false},                  {"replay 0x41000001 0", false},
    };
    for (const auto& row : rows) {
        std::vector<std::string> words;
        std::istringstream in(row.line);
        for (std::string w; in >> w;) words.push_back(w);
        EXPECT_EQ(row.taken, mprscript::mprcore_verb(words, false).empty()) << row.line;
    }
}

}  // namespace
