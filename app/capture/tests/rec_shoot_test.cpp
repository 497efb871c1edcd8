// Capture control's shooting states on its machine (rec_cam_machine.h); the test plays the
// companion (it sees the camera-parameter records, the S2 answers and the lamp, and
// acknowledges what it is asked to) and reads the events capture control sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/capture/rec_ctrl.h"
#include "app/capture/rec_shoot.h"
#include "app/capture/rec_cam_dbg.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif.h"
#include "app/extif/tests/ipcm_double.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/sys_timer.h"
#include "app/capture/tests/rec_cam_machine.h"
#include "app/sys/tests/sys_task_fixture.h"
#include "app/sys/tests/timer_number.h"
#include "platform/bkup/bkup.h"
#include "app/extif/extif_spool.h"
#include "recsrv/src/recstrg/rec_strg.h"

namespace {

constexpr uint32_t kMidCam = 0x0800;
constexpr uint32_t kMidS2 = 0x4000;    // the S2 permission's answer: code 0x8008
constexpr uint32_t kMidLamp = 0x1420;  // the self-timer lamp
constexpr uint8_t kStatusA = 48;
constexpr uint8_t kStatusB = 49;

struct Event {
    uint16_t code;
    uint8_t d[24];
};

class Shooting : public rectest::RecCamMachine {
protected:
    // Capture control as it starts, before the mode controller's camera mode and its
    // permission for the records; the companion's acknowledgements come through EXTIF.
    void SetUp() override {
        RecCamMachine::SetUp();
        if (HasFatalFailure()) return;
        rec_cam_ExtifInit();
        uint8_t open = 1;
        ASSERT_EQ(extif_SendMsg(EXTIF_KIND_INF, EXTIF_LAYER_MODE, EXTIF_LAYER_IPCM, EXTIF_CMD_ID_NOTIFY_IPCM_TRAFFIC, &open),
                  0);
        systest::run_task(tsk_rec_cam);
        settle();
        SYS_RL_Set(SYS_RL_INITIAL_MASK, SYS_RL_MODE_CLEAR);
        settle();
    }

    // Lets every task run until it waits; drains the events capture control sent.
    void settle(double seconds = 0.2) {
        int64_t end = sys::monotonic_ns() + static_cast<int64_t>(seconds * sys::kNsPerSec);
        do {
            sys::sleep_ns(sys::kNsPerSec / 50);
            drain();
        } while (sys::monotonic_ns() < end);
    }
    void drain() {
        uint8_t buffer[256];
        while (CMN_RcvMbfTmo(EVNT_MGR_MBF, buffer, 0) == EVNT_MGR_MSG_SIZE) {
            EvntMsg m;
            std::memcpy(&m, buffer, sizeof m);
            if (m.source != REC_CTRL_EVENT_ROUTE) continue;
            Event e{m.code, {}};
            std::memcpy(e.d, m.param, sizeof e.d);
            events_.push_back(e);
        }
    }
    // A self-timer countdown under way: camera mode 1, the self-timer drive (80, its 82), and
    // the shutter's permission asked for, answered 2.
    void start_self_timer_countdown() {
        camera_mode(1);
        set(STG_PARAM_ID_DRIVE_MODE, 80);
        set(STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 82);
        post(RECCAM_CMD_S2_PERMISSION, {}, 0.5);
        ASSERT_EQ(s2_answers(), std::vector<uint8_t>{2});
    }
    std::vector<Event> events(uint16_t code) {
        std::vector<Event> out;
        for (const Event& e : events_) {
            if (e.code == code) out.push_back(e);
        }
        return out;
    }

    void post(uint32_t id, std::initializer_list<uint8_t> param = {}, double seconds = 0.2) {
        RecCamCmd record;
        rec_ctrl_ClearCmd(&record);
        record.id = id;
        size_t i = 0;
        for (uint8_t b : param) record.param[i++] = b;
        ASSERT_EQ(REC_CAM_PostCmd(&record), 0);
        settle(seconds);
    }
    void camera_mode(uint8_t mode) { post(RECCAM_CMD_CTRL_CHANGE, {0, mode}); }
    static void set(int32_t id, uint8_t value) { ASSERT_EQ(STG_SetValue(STG_MODE_FORCE, id, value), STG_OK) << id; }
    static uint8_t value(int32_t id, int32_t slot = 0) {
        uint8_t v = 187;
        STG_GetValue(slot, id, &v);
        return v;
    }

    // The camera-parameter records written, bytes 4..19 (the kind first).
    std::vector<std::vector<uint8_t>> records(uint8_t kind) {
        std::vector<std::vector<uint8_t>> out;
        for (const ipcm_test::SentMessage& m : dev_->sent()) {
            if (m.message_id == kMidCam && m.code() == 0 && m.bytes.size() == 20 && m.bytes[4] == kind) {
                out.emplace_back(m.bytes.begin() + 4, m.bytes.end());
            }
        }
        return out;
    }
    // The companion acknowledges one camera-parameter record.
    void acknowledge() {
        ASSERT_EQ(dev_->inject(kMidCam, ipcm_test::message(0x8000)), 1);
        settle();
    }
    // The seconds of each S2 permission answer.
    std::vector<uint8_t> s2_answers() {
        std::vector<uint8_t> out;
        for (const ipcm_test::SentMessage& m : dev_->sent()) {
            if (m.message_id == kMidS2 && m.code() == 0x8008) out.push_back(m.bytes[5]);
        }
        return out;
    }
    // The self-timer lamp, on (1) and off (0), in order.
    std::vector<uint8_t> lamp() {
        std::vector<uint8_t> out;
        for (const ipcm_test::SentMessage& m : dev_->sent()) {
            if (m.message_id == kMidLamp && m.code() == 0) out.push_back(m.bytes[4]);
        }
        return out;
    }
    static bool rl(uint32_t factor) { return (SYS_RL_GetSharedStatus() & factor) != 0; }

    std::vector<Event> events_;
};

// ---- camera-parameter records --------------------------------------------------------------------

TEST_F(Shooting, RecordsWaitForTheModeControllersPermissionAndAreLoggedMeanwhile) {
    camera_mode(1);
    EXPECT_EQ(rec_ctrl_GetState(), 1u);
    post(126);
    EXPECT_TRUE(records(kStatusB).empty()) << "not allowed yet";
    EXPECT_EQ(rec_cam_PendingParams(), 0);
    EXPECT_FALSE(rl(SYS_RLH_CAM_SET_PARAM));
    size_t logged = 0;
    for (const systest::EventRecord& r : systest::event_records(REC_CTRL_BLOG_ID)) logged += r.code == 0x88000003 ? 1 : 0;
    EXPECT_GT(logged, 0u) << "each composed record is logged";
    // What was composed meanwhile counts as not sent: the first allowed update sends both.
    ASSERT_EQ(REC_CAM_ReqEnableCamParam(), 0);
    post(126);
    EXPECT_EQ(records(kStatusA).size(), 1u);
    EXPECT_EQ(records(kStatusB).size(), 1u);
}

// The permission is the mode controller's of this power-on: a machine that ends with the
// records allowed leaves the next machine's capture control waiting for its own.
TEST_F(Shooting, TheNextMachinesRecordsWaitForItsOwnPermission) {
    ASSERT_EQ(REC_CAM_ReqEnableCamParam(), 0);
    camera_mode(1);
    post(126);
    ASSERT_FALSE(records(kStatusB).empty()) << "allowed on this machine";
    TearDown();  // the machine ends with the records allowed
    SetUp();
    if (HasFatalFailure()) return;
    camera_mode(1);
    post(126);
    EXPECT_TRUE(records(kStatusB).empty()) << "not allowed yet on the next machine";
    EXPECT_FALSE(rl(SYS_RLH_CAM_SET_PARAM));
}

TEST_F(Shooting, EachRecordHoldsTheReleaseUntilTheCompanionAcknowledgesIt) {
    ASSERT_EQ(REC_CAM_ReqEnableCamParam(), 0);
    camera_mode(1);
    post(117, {0, 3});  // S1 on through the flag reset's key action: the capture-lock bit
    std::vector<std::vector<uint8_t>> b = records(kStatusB);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back()[2] & 0x80, 0x80) << "capture-lock indicator";
    uint16_t pending = rec_cam_PendingParams();
    ASSERT_GT(pending, 0);
    EXPECT_TRUE(rl(SYS_RLH_CAM_SET_PARAM));
    for (uint16_t i = 1; i < pending; ++i) acknowledge();
    EXPECT_TRUE(rl(SYS_RLH_CAM_SET_PARAM)) << "one record still unacknowledged";
    acknowledge();
    EXPECT_EQ(rec_cam_PendingParams(), 0);
    EXPECT_FALSE(rl(SYS_RLH_CAM_SET_PARAM));
    acknowledge();  // one too many: the count stays at 0 and the factor clear
    EXPECT_EQ(rec_cam_PendingParams(), 0);
    EXPECT_FALSE(rl(SYS_RLH_CAM_SET_PARAM));

    size_t before = records(kStatusB).size() + records(kStatusA).size();
    post(126);
    post(126);
    EXPECT_EQ(records(kStatusB).size() + records(kStatusA).size(), before) << "nothing changed: nothing sent";
}

TEST_F(Shooting, TheBracketResetPulseIsInExactlyOneStatusRecord) {
    ASSERT_EQ(REC_CAM_ReqEnableCamParam(), 0);
    set(STG_PARAM_ID_DRIVE_MODE, 112);
    camera_mode(1);
    size_t before = records(kStatusB).size();
    post(110, {1});  // the drive-reset key
    std::vector<std::vector<uint8_t>> b = records(kStatusB);
    ASSERT_EQ(b.size(), before + 2) << "the pulse, then the record without it";
    EXPECT_EQ(b[before][3] & 0x01, 0x01);
    EXPECT_EQ(b[before + 1][3] & 0x01, 0x00);
    post(126);
    EXPECT_EQ(records(kStatusB).size(), before + 2);
}

// ---- shooting states ---------------------------------------------------------------------------------

TEST_F(Shooting, APowerDownIsLeftOnlyForTheModeWithoutShooting) {
    camera_mode(1);
    post(RECCAM_CMD_POWER_DOWN_C);
    EXPECT_EQ(rec_ctrl_GetState(), 18u);
    camera_mode(5);
    EXPECT_EQ(rec_ctrl_GetState(), 18u);
    camera_mode(1);
    EXPECT_EQ(rec_ctrl_GetState(), 18u);
    post(0, {1});  // S1 in state 18: no effect
    EXPECT_EQ(rec_cam_GetKeyFlag(RECCAM_KEY_S1), 0);
    camera_mode(6);
    EXPECT_EQ(rec_ctrl_GetState(), 10u);
    camera_mode(1);
    EXPECT_EQ(rec_ctrl_GetState(), 1u);
}

TEST_F(Shooting, TheMovieStateKeepsTheSpecialSettingUntilAnotherStateIsEntered) {
    camera_mode(1);
    EXPECT_EQ(value(STG_PARAM_ID_SPECIAL_SETTING), 1);
    camera_mode(8);  // movie recording
    EXPECT_EQ(rec_ctrl_GetState(), 12u);
    EXPECT_EQ(value(STG_PARAM_ID_SPECIAL_SETTING), 16);
    EXPECT_EQ(rec_cam_GetRlReason(9), 1);
    rec_cam_SetCapturePhase(2);  // a still during the movie
    EXPECT_EQ(rec_ctrl_GetState(), 3u);
    EXPECT_EQ(value(STG_PARAM_ID_SPECIAL_SETTING), 16) << "12 -> 3 keeps it";
    EXPECT_EQ(rec_cam_GetRlReason(9), 0);
    rec_cam_SetCapturePhase(0);
    EXPECT_EQ(rec_ctrl_GetState(), 1u);
    EXPECT_EQ(value(STG_PARAM_ID_SPECIAL_SETTING), 1);
    EXPECT_EQ(rec_ctrl_SetState(21), 3);
}

TEST_F(Shooting, CursorKeysActOnlyWhenEnabledAndTheAfPointIsSelectable) {
    camera_mode(1);
    set(STG_PARAM_ID_AF_AREA, 1);
    post(5, {1});
    EXPECT_EQ(rec_cam_GetKeyFlag(RECCAM_KEY_CURSOR), 0) << "not enabled";
    REC_CAM_SetCursorKeyEnable(1);
    post(5, {1});
    EXPECT_EQ(rec_cam_GetKeyFlag(RECCAM_KEY_CURSOR), 0) << "AF area 1: the point is fixed";
    set(STG_PARAM_ID_AF_AREA, 3);
    post(6, {1});
    EXPECT_EQ(rec_cam_GetKeyFlag(RECCAM_KEY_CURSOR), 4) << "right: direction 4";
    EXPECT_EQ(rec_cam_GetAfTriggerSource(), 3);
    set(STG_PARAM_ID_AF_AREA, 1);
    post(6, {0});
    EXPECT_EQ(rec_cam_GetKeyFlag(RECCAM_KEY_CURSOR), 0) << "a release always clears";
    EXPECT_EQ(rec_cam_GetAfTriggerSource(), 0);
}

// The cursor, AF, AE-lock and focus-hold keys are pressed only in the states of their rows;
// a release always acts.
TEST_F(Shooting, KeyPressesActOnlyInTheirStatesAndReleasesInAll) {
    REC_CAM_SetCursorKeyEnable(1);
    set(STG_PARAM_ID_AF_AREA, 3);
    struct Case {
        uint8_t mode;  // camera mode: 1 -> state 1, 2 -> 6, 4 -> 8, 7 -> 11
        uint32_t command;
        uint32_t flag;
        uint8_t pressed;  // the flag after the press
    };
    const Case kCases[] = {
        {1, 6, RECCAM_KEY_CURSOR, 4}, {2, 6, RECCAM_KEY_CURSOR, 0}, {4, 6, RECCAM_KEY_CURSOR, 0},
        {1, 11, RECCAM_KEY_AF, 1},    {2, 11, RECCAM_KEY_AF, 0},
        {1, 14, RECCAM_KEY_AEL, 1},   {4, 14, RECCAM_KEY_AEL, 1},    {7, 14, RECCAM_KEY_AEL, 1},
        {2, 14, RECCAM_KEY_AEL, 0},   {1, 17, RECCAM_KEY_HOLD_A, 1}, {2, 17, RECCAM_KEY_HOLD_A, 1},
    };
    for (const Case& c : kCases) {
        camera_mode(c.mode);
        post(c.command, {1});
        EXPECT_EQ(rec_cam_GetKeyFlag(c.flag), c.pressed) << int(c.mode) << " " << c.command;
        camera_mode(1);
        post(c.command, {1});
        camera_mode(c.mode);
        ASSERT_NE(rec_cam_GetKeyFlag(c.flag), 0) << "held into mode " << int(c.mode) << " " << c.command;
        post(c.command, {0});
        EXPECT_EQ(rec_cam_GetKeyFlag(c.flag), 0) << "released in mode " << int(c.mode) << " " << c.command;
    }
    camera_mode(1);
    rec_cam_SetCapturePhase(2);
    ASSERT_EQ(rec_ctrl_GetState(), 3u);
    post(17, {1});
    EXPECT_EQ(rec_cam_GetKeyFlag(RECCAM_KEY_HOLD_A), 0) << "no focus hold pressed while capturing";
}

// The pop-up key pressed while capturing ends the capture; the remote's flash key acts only
// in the pop-up key's press states, so it leaves the capture alone.
TEST_F(Shooting, TheRemotesFlashKeyActsOnlyWhereThePopUpKeyIsPressed) {
    camera_mode(1);
    struct Case {
        uint32_t command;
        uint8_t not_cancelled;
    };
    for (const Case& c : {Case{33, 1}, Case{16, 0}}) {
        rec_cam_SetCapturePhase(2);
        ASSERT_EQ(rec_ctrl_GetState(), 3u);
        post(c.command, {1});
        post(RECCAM_CMD_END_CAPT);
        ASSERT_FALSE(events(0x8001).empty());
        EXPECT_EQ(events(0x8001).back().d[3], c.not_cancelled) << c.command;
        post(RECCAM_CMD_END_CAPT_HOST_COMM);
        post(c.command, {0});
    }
}

TEST_F(Shooting, TheLensReleaseLockFollowsTheLensAndTheNoLensSetting) {
    camera_mode(1);
    set(STG_PARAM_ID_NO_LENS_RELEASE, 2);
    post(81, {0, 0, 0, 0, STG_PARAM_ID_NO_LENS_RELEASE, 0, 0, 0, 0, 0, 0, 0, 2, 1});
    EXPECT_TRUE(rl(SYS_RLH_NO_LENS)) << "no lens, no release without one";
    set(STG_PARAM_ID_LENS_ERROR, 1);
    post(25, {1});
    EXPECT_EQ(value(STG_PARAM_ID_LENS_DETECT), 16);
    EXPECT_FALSE(rl(SYS_RLH_NO_LENS));
    post(25, {0});
    EXPECT_TRUE(rl(SYS_RLH_NO_LENS));
    post(81, {0, 0, 0, 0, STG_PARAM_ID_NO_LENS_RELEASE, 0, 0, 0, 0, 0, 0, 0, 1, 2});
    EXPECT_FALSE(rl(SYS_RLH_NO_LENS));
}

TEST_F(Shooting, TheNoLensSettingReachesCaptureControlThroughTheSettingsStore) {
    camera_mode(1);
    settle();
    ASSERT_TRUE(rl(SYS_RLH_NO_LENS)) << "the default: no release without a lens";
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_NO_LENS_RELEASE, 1), STG_OK);
    settle(1);
    EXPECT_EQ(rec_cam_GetRlReason(2), 0);
    EXPECT_FALSE(rl(SYS_RLH_NO_LENS));
    uint8_t bad[16] = {};
    bad[4] = 0xFF;
    bad[5] = 0x7F;
    EXPECT_EQ(REC_CAM_NotifySettingChange(bad), -1);
}

TEST_F(Shooting, ConvertersTurnKeysAndSwitchesIntoCommands) {
    struct Case {
        uint16_t event;
        uint8_t d[3];
        int32_t result;
        uint32_t command;
        uint8_t p0;
    };
    const Case kCases[] = {
        {0x4000, {33, 1, 0}, 0, 0, 1},    {0x4000, {33, 1, 1}, 0, 0, 3},   {0x4000, {33, 0, 1}, 3, 0, 0},
        {0x4000, {39, 1, 0}, 0, 24, 0},   {0x4000, {44, 2, 0}, 0, 25, 2},  {0x4000, {44, 3, 0}, 3, 25, 0},
        {0x4000, {38, 1, 0}, 2, RECCAM_CMD_NONE_ID, 0},
        {0x9000, {4, 1, 0}, 0, 6, 1},     {0x9000, {9, 0, 0}, 0, 7, 0},    {0x9000, {3, 1, 0}, 2, RECCAM_CMD_NONE_ID, 0},
        {0x2000, {18, 15, 0}, 0, 19, 15}, {0x2000, {18, 16, 0}, 3, 19, 0}, {0x2000, {20, 1, 0}, 0, 38, 1},
        {0x3000, {0, 0, 0}, 0, RECCAM_CMD_NONE, 0}, {0x3000, {1, 2, 0}, 0, 27, 2}, {0x3000, {2, 0, 0}, 0, RECCAM_CMD_NONE_ID, 0},
        {0x800E, {3, 0, 0}, 0, 28, 2},    {0x800E, {4, 0, 0}, 3, 28, 0},   {0x8004, {2, 1, 0}, 0, 37, 1},
        {0x704B, {3, 0, 0}, 0, 96, 3},    {0x704B, {4, 0, 0}, 3, 96, 0},   {0x802B, {45, 0, 0}, 0, 117, 1},
    };
    for (const Case& c : kCases) {
        uint8_t event[28] = {};
        std::memcpy(event + 2, &c.event, 2);
        std::memcpy(event + 4, c.d, 3);
        RecCamCmd record;
        rec_ctrl_ClearCmd(&record);
        SCOPED_TRACE(testing::Message() << std::hex << c.event << " " << int(c.d[0]) << " " << int(c.d[1]));
        EXPECT_EQ(rec_ctrl_ConvEvent(event, &record), c.result);
        EXPECT_EQ(record.id, c.command);
        if (c.result == 0) {
            EXPECT_EQ(record.param[0], c.p0);
        }
    }
}

TEST_F(Shooting, KeysTheApplicationAlsoHandlesWaitWhileAShootingKeyIsHeld) {
    auto forwarded = [](uint16_t code, uint8_t d0) {
        uint8_t event[28] = {};
        std::memcpy(event + 2, &code, 2);
        event[4] = d0;
        return rec_ctrl_JudgeAppForward(event);
    };
    camera_mode(1);
    EXPECT_EQ(forwarded(0x4000, 37), 1);
    EXPECT_EQ(forwarded(0x9000, 1), 1);
    EXPECT_EQ(REC_CAM_IsIdle(), 1);
    post(0, {1});  // S1 held
    EXPECT_EQ(forwarded(0x4000, 37), 0);
    EXPECT_EQ(forwarded(0x4000, 41), 0);
    EXPECT_EQ(forwarded(0x6000, 7), 0);
    EXPECT_EQ(forwarded(0x8004, 7), 0);
    EXPECT_EQ(forwarded(0x8004, 1), 1) << "other remote keys";
    EXPECT_EQ(forwarded(0x9000, 1), 1) << "no key judge installed";
    EXPECT_EQ(forwarded(0x7004, 0), 1) << "always forwarded";
    EXPECT_EQ(REC_CAM_IsBusy(), 1);
    EXPECT_EQ(REC_CAM_IsIdle(), 0);
    camera_mode(14);
    EXPECT_EQ(rec_ctrl_GetState(), 19u);
    EXPECT_EQ(forwarded(0x4000, 41), 1) << "busy-4 does not hold in state 19";
    EXPECT_EQ(forwarded(0x4000, 47), 0);
    camera_mode(1);
    post(0, {0});
    EXPECT_EQ(forwarded(0x4000, 37), 1);
    EXPECT_EQ(REC_CAM_IsBusy(), 0);
}

TEST_F(Shooting, TheAeLockFollowsItsButtonModeAndTheModeWords) {
    ASSERT_EQ(REC_CAM_ReqEnableCamParam(), 0);
    camera_mode(1);
    set(STG_PARAM_ID_AEL_BUTTON, 1);  // hold
    post(14, {1});
    EXPECT_EQ(rec_cam_GetShootAeLock(), 1);
    EXPECT_EQ(value(STG_PARAM_ID_AE_LOCK), 1);
    ASSERT_FALSE(records(kStatusA).empty());
    EXPECT_EQ(records(kStatusA).back()[1] & 0x01, 0x01);
    post(14, {0});
    EXPECT_EQ(rec_cam_GetShootAeLock(), 0);
    EXPECT_EQ(value(STG_PARAM_ID_AE_LOCK), 2);
    EXPECT_EQ(records(kStatusA).back()[1] & 0x01, 0x00);

    set(STG_PARAM_ID_AEL_BUTTON, 2);  // toggle
    post(14, {1});
    post(14, {0});
    EXPECT_EQ(rec_cam_GetShootAeLock(), 1) << "a toggle keeps it after the release";
    post(15, {1});
    EXPECT_EQ(rec_cam_GetShootAeLock(), 0);
    post(15, {0});

    post(97, {1});  // mode word D: the AE-lock keys do not act
    post(14, {1});
    EXPECT_EQ(rec_cam_GetShootAeLock(), 0);
    EXPECT_EQ(rec_cam_GetKeyFlag(RECCAM_KEY_AEL), 0);
}

TEST_F(Shooting, AFinderChangeDropsTheHeldKeysAndTheirLocks) {
    ASSERT_EQ(REC_CAM_ReqEnableCamParam(), 0);
    camera_mode(1);
    post(0, {1});
    ASSERT_EQ(rec_cam_GetRlReason(3), 1);
    ASSERT_EQ(records(kStatusB).back()[2] & 0x80, 0x80);
    EXPECT_EQ(rec_cam_GetAfTriggerSource(), 1) << "S1 in the optical finder";
    post(30, {2});  // to live view
    EXPECT_EQ(rec_cam_GetModeWords().finder, 2);
    EXPECT_EQ(rec_cam_GetKeyFlag(RECCAM_KEY_S1), 0);
    EXPECT_EQ(rec_cam_GetRlReason(3), 0);
    EXPECT_EQ(records(kStatusB).back()[2] & 0x80, 0x00) << "capture-lock indicator off";
    EXPECT_EQ(rec_cam_GetAfTriggerSource(), 0);
    EXPECT_EQ(rec_cam_GetAllowed().af_lamp, 1) << "live view, no manual-focus check";
}

// ---- flash ---------------------------------------------------------------------------------------------

TEST_F(Shooting, AChargeCompletionDuringContinuousChargingCompletesTheNextRequestAtOnce) {
    set(STG_PARAM_ID_FLASH_MODE, 16);
    camera_mode(1);
    EXPECT_EQ(REC_CAM_GetFlashChargeStatus(), 2) << "entering still shooting asks for a charge";
    post(65, {1});  // fire status: the flash will fire
    rec_cam_FlashAssist(1);
    post(126);
    EXPECT_EQ(REC_CAM_GetFlashChargeStatus(), 3) << "kept charging for the AF assist";
    post(119, {0, 1});  // the companion: charge complete
    EXPECT_EQ(REC_CAM_GetFlashChargeStatus(), 3) << "remembered while kept charging";
    post(65, {0});  // fire status 0: back to an ordinary request, which completes at once
    EXPECT_EQ(REC_CAM_GetFlashChargeStatus(), 1);
    // Held charged for 120 s, then asked for again.
    settle(121);
    EXPECT_EQ(REC_CAM_GetFlashChargeStatus(), 2);
}

TEST_F(Shooting, AChargeHoldTimeoutOfAnEarlierTimerIsIgnored) {
    camera_mode(1);
    ASSERT_EQ(REC_CAM_GetFlashChargeStatus(), 2);
    post(119, {0, 1});
    ASSERT_EQ(REC_CAM_GetFlashChargeStatus(), 1);
    post(71, {0});  // a time-out of no timer that runs now
    EXPECT_EQ(REC_CAM_GetFlashChargeStatus(), 1);
}

// The flash is held charged when the camera goes into a standby; the wake-up drops every
// timer, and the hold's number may go to another owner. Leaving the still shooting afterwards
// ends the hold and must leave that owner's timer running.
TEST_F(Shooting, TheChargeHoldDroppedAtTheWakeUpIsNotStoppedUnderAnotherOwner) {
    camera_mode(1);
    post(119, {0, 1});
    ASSERT_EQ(REC_CAM_GetFlashChargeStatus(), 1) << "held charged for 120 s";
    const uint8_t held = timer_testing::running_timer_with_remain(110000, 120000);
    ASSERT_NE(held, 0);
    uint32_t ms = 0;

    SYS_TIMER_Init();  // the wake-up's timer reset, then capture control's part of it
    REC_CAM_TimersDropped();
    bool started = false;
    ASSERT_NO_FATAL_FAILURE(timer_testing::hold_number_for_another_owner(held, 600000, &started));
    CMN_WaiSem(REC_CTRL_SEM);
    rec_cam_FlashCtrl(0);
    CMN_SigSem(REC_CTRL_SEM);
    EXPECT_EQ(REC_CAM_GetFlashChargeStatus(), 0);
    EXPECT_EQ(SYS_TIMER_GetRemain(held, &ms), SYS_TIMER_OK) << "the other owner's timer runs on";
    if (started) SYS_TIMER_Stop(held);
}

TEST_F(Shooting, ThePopUpKeyOutsideTheCreativeModesAsksTheApplicationInstead) {
    ASSERT_EQ(REC_CAM_ReqEnableCamParam(), 0);
    camera_mode(1);
    set(STG_PARAM_ID_MODE_DIAL, 5);
    post(16, {1});
    EXPECT_EQ(events(0x0001).size(), 1u);
    EXPECT_EQ(rec_cam_ParamBits().popup_request, 0);
    set(STG_PARAM_ID_MODE_DIAL, 2);
    post(16, {1});
    EXPECT_EQ(rec_cam_ParamBits().popup_request, 1);
    ASSERT_FALSE(records(kStatusB).empty());
    EXPECT_EQ(records(kStatusB).back()[1] & 0x04, 0x04);
    post(121, {1});  // popped up
    EXPECT_EQ(rec_cam_ParamBits().popup_request, 0);
}

TEST_F(Shooting, FlashModeOffNeverStartsKeptChargingButTheFireStatusCan) {
    set(STG_PARAM_ID_FLASH_MODE, 1);
    camera_mode(2);
    post(65, {1});
    rec_cam_FlashAssist(1);
    post(126);
    camera_mode(1);
    EXPECT_EQ(REC_CAM_GetFlashChargeStatus(), 2) << "the start: an ordinary request with the flash off";
    post(65, {0});
    post(65, {2});
    EXPECT_EQ(REC_CAM_GetFlashChargeStatus(), 3) << "the fire status may keep it charging";
}

// ---- self-timer -------------------------------------------------------------------------------------------

TEST_F(Shooting, TheTenSecondCountdownBlinksThenLiftsTheSelfTimerLock) {
    camera_mode(1);
    set(STG_PARAM_ID_DRIVE_MODE, 80);
    set(STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 81);
    post(RECCAM_CMD_S2_PERMISSION);
    ASSERT_EQ(s2_answers(), std::vector<uint8_t>{10});
    EXPECT_EQ(rec_ctrl_GetState(), 2u);
    EXPECT_TRUE(rl(SYS_RLH_SELF_TIMER));
    ASSERT_EQ(events(0x800D).size(), 1u);
    EXPECT_EQ(events(0x800D)[0].d[0], 1);
    post(RECCAM_CMD_S2_PERMISSION, {}, 2);
    EXPECT_EQ(s2_answers(), (std::vector<uint8_t>{10, 0})) << "a second S2 during the countdown";
    settle(5);
    EXPECT_TRUE(rl(SYS_RLH_SELF_TIMER)) << "still counting";
    settle(4);
    std::vector<uint8_t> l = lamp();
    EXPECT_FALSE(rl(SYS_RLH_SELF_TIMER));
    // 8 s of half-second blinks (on, off), then the last 2 s lit on every tick, then off.
    std::vector<uint8_t> expected;
    for (int i = 0; i < 16; ++i) expected.insert(expected.end(), {1, 0});
    for (int i = 0; i < 16; ++i) expected.push_back(1);
    expected.push_back(0);
    EXPECT_EQ(l, expected);
    EXPECT_EQ(SelfCancelBlockflag, 1);
    post(RECCAM_CMD_CANCEL_SELFTIMER);
    EXPECT_EQ(selfcountcancelflag, 0) << "too late to cancel";
}

// The countdown keeps its nominal length on the timer manager's 10 ms steps: the lock lifts
// 10 s (2 s) after the permission's answer, not a 130 ms step later per tick.
TEST_F(Shooting, TheCountdownLiftsTheSelfTimerLockAfterItsNominalLength) {
    struct Case {
        uint8_t length;  // DRIVE_MODE_SELF_TIMER
        double seconds;
    };
    for (Case c : {Case{81, 10.0}, Case{82, 2.0}}) {
        SCOPED_TRACE(int(c.length));
        camera_mode(1);
        set(STG_PARAM_ID_DRIVE_MODE, 80);
        set(STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, c.length);
        int64_t start = sys::monotonic_ns();
        post(RECCAM_CMD_S2_PERMISSION, {}, 0);
        ASSERT_TRUE(rl(SYS_RLH_SELF_TIMER));
        while (rl(SYS_RLH_SELF_TIMER) && sys::monotonic_ns() - start < 12 * sys::kNsPerSec) settle(0);
        double lifted = double(sys::monotonic_ns() - start) / double(sys::kNsPerSec);
        EXPECT_GE(lifted, c.seconds - 0.01);
        EXPECT_LE(lifted, c.seconds + 0.06);
        // The shot of the countdown ends, and the next S2 counts down again.
        rec_cam_SetCapturePhase(2);
        post(RECCAM_CMD_END_CAPT);
        post(RECCAM_CMD_END_CAPT_HOST_COMM);
    }
}

// A countdown the machine's end cut off leaves the next machine with none running and the
// gate open: its first full press counts down.
TEST_F(Shooting, TheNextMachinesFullPressCountsDownAfterACountdownCutByTheEnd) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            TearDown();  // the countdown still runs
            SetUp();
            if (HasFatalFailure()) return;
            EXPECT_FALSE(rec_cam_SelfTimerRunning());
        }
        camera_mode(1);
        set(STG_PARAM_ID_DRIVE_MODE, 80);
        set(STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 81);
        post(RECCAM_CMD_S2_PERMISSION);
        EXPECT_TRUE(rec_cam_SelfTimerRunning());
    }
}

// ---- the capture sequence's requests ---------------------------------------------------------------

// A cancel while the capture runs reaches the companion, and the end of that capture
// reports it cancelled (d3 0); the next capture ends uncancelled.
TEST_F(Shooting, ACancelWhileCapturingIsReportedAtTheEndOfTheCapture) {
    camera_mode(1);
    rec_cam_SetCapturePhase(2);
    ASSERT_EQ(rec_ctrl_GetState(), 3u);
    EXPECT_EQ(REC_CAM_CancelIfCapturing(), 0);
    post(RECCAM_CMD_END_CAPT);
    ASSERT_EQ(events(0x8001).size(), 1u);
    EXPECT_EQ(events(0x8001)[0].d[3], 0) << "cancelled";
    post(RECCAM_CMD_END_CAPT_HOST_COMM);
    rec_cam_SetCapturePhase(2);
    post(RECCAM_CMD_END_CAPT);
    ASSERT_EQ(events(0x8001).size(), 2u);
    EXPECT_EQ(events(0x8001)[1].d[3], 1);
    EXPECT_EQ(REC_CAM_CancelIfCapturing(), 0) << "outside a capture: nothing";
}

// At the sweep's mode dial a capture is a sweep only with its image step: a start without a
// step (the plain shot the companion chose by the mode it knew as the dial turned) ends as a
// shot (0x8001), a sweep's end waits for its stitch. A good sweep's end leaves its stitch owed
// until asked for; a failed one owes none.
TEST_F(Shooting, AtTheSweepsDialOnlyAStartWithItsImageStepIsASweepAndItsEndOwesTheStitch) {
    camera_mode(1);
    set(STG_PARAM_ID_MODE_DIAL, 80);
    // The companion's command, then the events capture control sent drained.
    auto say = [this](uint32_t index, const std::vector<uint8_t>& data) {
        companion(index, data);
        settle();
    };
    auto start = [&](uint8_t step) {
        ExtifStartCaptReq request{};
        request.option = step;
        std::vector<uint8_t> bytes(sizeof request);
        std::memcpy(bytes.data(), &request, sizeof request);
        say(0, bytes);               // START_CAPT
        rec_cam_SetCapturePhase(2);  // as a start the card took leaves it
    };
    start(0);
    EXPECT_EQ(REC_CAM_SweepStarted(), 0);
    say(1, {0, 0, 0, 0});  // END_CAPT
    EXPECT_EQ(events(0x8001).size(), 1u) << "the plain shot's end";
    EXPECT_EQ(rec_cam_GetCapturePhase(), 0u);
    say(62, {0, 0, 0, 0});  // the end's acknowledgement

    struct Case {
        uint8_t result;
        int32_t owed;
    };
    for (const Case& c : {Case{0, 1}, Case{2, 0}}) {
        start(1);
        EXPECT_EQ(REC_CAM_SweepStarted(), 1);
        say(1, {0, 0, 0, 0});
        EXPECT_EQ(events(0x8001).size(), 1u) << "a sweep ends with its stitch";
        say(80, {c.result});  // the end of the sweep
        EXPECT_EQ(REC_CAM_AskOwedStitch(), c.owed) << int(c.result);
        EXPECT_EQ(REC_CAM_AskOwedStitch(), 0) << "asked once";
        say(79, {0, 0, 0, 0});  // the stitch's end
        say(62, {0, 0, 0, 0});
    }
    start(1);
    say(1, {0, 0, 0, 0});
    say(80, {0});
    EXPECT_EQ(REC_CAM_ReqStartStitch(), 0);  // the sweep's screen asks
    EXPECT_EQ(REC_CAM_AskOwedStitch(), 0) << "nothing owed once the screen asked";
    say(79, {0, 0, 0, 0});
    say(62, {0, 0, 0, 0});
}

// An auto-HDR capture tells the companion while its processing runs (record 44 with 0x20),
// whether its end comes straight away or after the noise reduction, and that it is over (0).
TEST_F(Shooting, AnAutoHdrCaptureReportsItsProcessingToTheCompanion) {
    ASSERT_EQ(REC_CAM_ReqEnableCamParam(), 0);
    camera_mode(1);
    set(STG_PARAM_ID_AUTO_HDR, 16);
    auto record44 = [&] {
        std::vector<uint8_t> out;
        for (const std::vector<uint8_t>& r : records(44)) out.push_back(r[1]);
        return out;
    };
    for (uint8_t noise_reduction : {0, 1}) {
        size_t before = record44().size();
        ExtifStartCaptReq request{};
        std::vector<uint8_t> start(sizeof request);
        std::memcpy(start.data(), &request, sizeof request);
        companion(0, start);           // START_CAPT: an auto-HDR capture
        rec_cam_SetCapturePhase(2);    // as a start the card took leaves it
        companion(1, {noise_reduction, 0, 0, 0});  // END_CAPT
        settle();
        if (noise_reduction == 1) {
            EXPECT_EQ(rec_cam_GetCapturePhase(), 3u);
            companion(6, {0});  // the noise reduction is over
            settle();
        }
        EXPECT_EQ(rec_cam_GetCapturePhase(), 4u) << int(noise_reduction);
        companion(59, {1, 0});  // auto HDR finished
        settle();
        EXPECT_EQ(rec_cam_GetCapturePhase(), 0u);
        std::vector<uint8_t> sent = record44();
        ASSERT_EQ(sent.size(), before + 2) << int(noise_reduction);
        EXPECT_EQ(sent[before], 0x20);
        EXPECT_EQ(sent[before + 1], 0);
        companion(62, {0, 0, 0, 0});  // the end's acknowledgement
        settle();
    }
}

// An auto-HDR sequence holds back the full-card lock while its images are taken; one that
// ends before its end step (here its start was refused: no card) gives the lock back at the
// end of the capture.
TEST_F(Shooting, AnAutoHdrSequenceThatStopsShortGivesTheFullCardLockBack) {
    camera_mode(1);
    set(STG_PARAM_ID_AUTO_HDR, 16);
    CmnCnfData area{};
    CMN_GetConfData(CNF_AV_DATAFLOW, &area);
    ASSERT_NE(area.logical, nullptr);
    std::memset(area.logical, 0, SPOOL_HEADER_SIZE);
    reinterpret_cast<SpoolHeader*>(area.logical)->type = SPOOL_RECORD_TYPE_STILL;
    ExtifStartCaptReq request{};
    request.spoolAddr = reinterpret_cast<uintptr_t>(area.logical);
    request.option = 1;  // the first image of the sequence
    std::vector<uint8_t> start(sizeof request);
    std::memcpy(start.data(), &request, sizeof request);
    companion(0, start);
    settle();
    ASSERT_EQ(rec_strg_AutoHDR_ReleaseLock, 1u) << "the sequence has begun";
    companion(1, {0, 0, 0, 0});  // END_CAPT
    settle();
    EXPECT_EQ(rec_strg_AutoHDR_ReleaseLock, 0u);
}

// The debug monitor's requests reach capture control with completions of the kind each
// request calls back.
TEST_F(Shooting, TheDebugMenusRequestsAreCarriedOutAndAnswered) {
    camera_mode(1);
    const char* const cleaning[] = {"cl"};
    EXPECT_EQ(REC_CAM_DbgMenu(1, cleaning), 0);
    settle();
    EXPECT_EQ(rec_cam_ParamBits().cleaning_a, 1);
    EXPECT_EQ(events(0x702F).size(), 1u);
    const char* const second[] = {"cla"};
    EXPECT_EQ(REC_CAM_DbgMenu(1, second), 0);
    settle();
    EXPECT_EQ(rec_cam_ParamBits().cleaning_b, 1);
    const char* const mfc[] = {"ctrlMfc", "1"};
    EXPECT_EQ(REC_CAM_DbgMenu(2, mfc), 0);
    settle();
    EXPECT_EQ(rec_cam_GetModeWords().mfc, 1);
    post(124, {0, 0, 0, 0});  // the mirror is up: the start is answered
    const char* const release[] = {"mfcRel", "0"};
    EXPECT_EQ(REC_CAM_DbgMenu(2, release), 0);
    const char* const af[] = {"mfcAf", "0"};
    EXPECT_EQ(REC_CAM_DbgMenu(2, af), 0);
    settle();
}

// The capture storage server's Rec menu reaches capture control through the hooks capture
// control installs at its start: the cleaning request, the state, the boot handshake's ready
// half and the flash charge status.
TEST_F(Shooting, TheRecMenusCaptureControlRowsReachCaptureControl) {
    camera_mode(1);
    const char* const cleaning[] = {"cl"};
    EXPECT_EQ(REC_STRG_DbgMenu(1, cleaning), 0);
    settle();
    EXPECT_EQ(rec_cam_ParamBits().cleaning_a, 1) << "cl asks for the cleaning";
    testing::internal::CaptureStdout();
    const char* const state[] = {"gs"};
    EXPECT_EQ(REC_STRG_DbgMenu(1, state), 0);
    const char* const flash[] = {"getfl"};
    EXPECT_EQ(REC_STRG_DbgMenu(1, flash), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    char expected[64];
    std::snprintf(expected, sizeof expected, "recstatus = 0x%x\n", rec_ctrl_GetState());
    EXPECT_NE(printed.find(expected), std::string::npos) << printed;
    std::snprintf(expected, sizeof expected, "FLrecstatus = 0x%x\n", REC_CAM_GetFlashChargeStatus());
    EXPECT_NE(printed.find(expected), std::string::npos) << printed;
    // The ready half after the cleared boot wait releases the first camera-parameter update,
    // as the companion's own ready event does.
    auto composed = [] {
        size_t logged = 0;
        for (const systest::EventRecord& r : systest::event_records(REC_CTRL_BLOG_ID)) logged += r.code == 0x88000003 ? 1 : 0;
        return logged;
    };
    post(53);
    const size_t before = composed();
    const char* const ready[] = {"hostcom"};
    EXPECT_EQ(REC_STRG_DbgMenu(1, ready), 0);
    settle();
    EXPECT_GT(composed(), before) << "the update the handshake releases";
}

// A wired remote's release keys: only device 18 of group 0, keys 32-34, released or pressed,
// become the events 0x8017-0x8019 with the state; anything else sends nothing.
TEST_F(Shooting, AWiredRemotesReleaseKeysBecomeTheirEvents) {
    struct Case {
        uint32_t group, device, key, state;
        int32_t event;  // -1: none
    } const cases[] = {
        {0, 18, 32, 1, 0x8017}, {0, 18, 33, 0, 0x8018}, {0, 18, 34, 1, 0x8019}, {0, 18, 31, 1, -1},
        {0, 18, 35, 1, -1},     {1, 18, 32, 1, -1},     {0, 17, 32, 1, -1},     {0, 18, 32, 2, -1},
    };
    for (const Case& c : cases) {
        events_.clear();
        EXPECT_EQ(rec_ctrl_RemoteKeyReport(c.group, c.device, c.key, 0, c.state), 0);
        drain();
        size_t remote = 0;
        for (uint16_t code : {0x8017, 0x8018, 0x8019}) remote += events(code).size();
        if (c.event < 0) {
            EXPECT_EQ(remote, 0u) << c.group << " " << c.device << " " << c.key << " " << c.state;
            continue;
        }
        ASSERT_EQ(events(static_cast<uint16_t>(c.event)).size(), 1u) << c.key;
        EXPECT_EQ(remote, 1u);
        EXPECT_EQ(events(static_cast<uint16_t>(c.event))[0].d[0], c.state);
    }
}

// The companion's multi-shot progress lands in the main or the sub pair.
TEST_F(Shooting, TheProgressOfAMultiShotCaptureIsKeptPerPair) {
    camera_mode(1);
    post(RECCAM_CMD_PROGRESS_NOTIFY, {2, 0, 0, 0, 5, 0, 0, 0, 0});
    post(RECCAM_CMD_PROGRESS_NOTIFY, {1, 0, 0, 0, 3, 0, 0, 0, 1});
    RecCamProgress main{}, sub{};
    ASSERT_EQ(REC_CAM_GetProgressMain(&main), 0);
    ASSERT_EQ(REC_CAM_GetProgressSub(&sub), 0);
    EXPECT_EQ(main.done, 2u);
    EXPECT_EQ(main.total, 5u);
    EXPECT_EQ(sub.done, 1u);
    EXPECT_EQ(sub.total, 3u);
    EXPECT_EQ(REC_CAM_GetProgressMain(nullptr), 3);
}

int g_module_done = -1;
int32_t hear_module(int32_t module) {
    g_module_done = module;
    return 0;
}

// The mode controller's reset and preparation steps answer with capture control's id 10.
TEST_F(Shooting, TheResetAndPreparationStepsAnswerWithCaptureControlsId) {
    camera_mode(1);
    for (auto step : {REC_CAM_PrepareA, REC_CAM_PrepareB, REC_CAM_PrepareC, REC_CAM_Reset}) {
        g_module_done = -1;
        EXPECT_EQ(step(hear_module), 0);
        EXPECT_EQ(g_module_done, 10);
    }
    EXPECT_EQ(rec_ctrl_GetState(), 0u) << "the reset's state";
}

// The reset starts capture control afresh from any state, a power-down's too; the shutter
// keys act again once the mode controller gives still shooting back.
TEST_F(Shooting, TheResetLeavesAPowerDown) {
    camera_mode(1);
    event(0x0003, {});  // a power-down
    ASSERT_EQ(rec_ctrl_GetState(), 18u);
    g_module_done = -1;
    EXPECT_EQ(REC_CAM_Reset(hear_module), 0);
    EXPECT_EQ(g_module_done, 10);
    EXPECT_EQ(rec_ctrl_GetState(), 0u);
    camera_mode(1);
    EXPECT_EQ(rec_ctrl_GetState(), 1u);
    post(0, {1});  // S1
    EXPECT_EQ(rec_cam_GetKeyFlag(RECCAM_KEY_S1), 1);
}

int g_done_calls = 0;
int32_t count_done(uint8_t*) {
    ++g_done_calls;
    return 0;
}

TEST_F(Shooting, ACancelledCountdownEndsWithTheCompanionsConfirmation) {
    g_done_calls = 0;
    ASSERT_NO_FATAL_FAILURE(start_self_timer_countdown());
    ASSERT_EQ(REC_CAM_ReqCancelSelfTimer(count_done), 0);
    settle();
    EXPECT_EQ(g_done_calls, 1);
    EXPECT_EQ(selfcountcancelflag, 1);
    EXPECT_EQ(rec_cam_ParamBits().selftimer_cancel, 1);
    settle(3);
    EXPECT_TRUE(rl(SYS_RLH_SELF_TIMER)) << "stopped: the lock waits for the confirmation";
    post(84, {0});
    EXPECT_FALSE(rl(SYS_RLH_SELF_TIMER));
    EXPECT_EQ(rec_ctrl_GetState(), 1u);
    EXPECT_EQ(rec_cam_ParamBits().selftimer_cancel, 0);
    EXPECT_EQ(events(0x800D).back().d[0], 0);
    post(RECCAM_CMD_S2_PERMISSION);
    EXPECT_EQ(s2_answers().back(), 2) << "the gate is open again";
}

// The confirmation as the key-scan map brings it: the companion's self-timer flag raised and
// then cleared (SELFTIMER_10S_INFO on the recording layer, as the map's scan delivers a change
// bit), with the event manager started before capture control as at the program start. The
// flag is capture control's to hear: the lock lifts on its fall, and capture control tells the
// countdown's end itself.
TEST_F(Shooting, TheCompanionsSelfTimerFlagConfirmsACancelledCountdown) {
    g_done_calls = 0;
    ASSERT_NO_FATAL_FAILURE(start_self_timer_countdown());
    ASSERT_EQ(REC_CAM_ReqCancelSelfTimer(count_done), 0);
    settle();
    ASSERT_EQ(g_done_calls, 1);
    ASSERT_TRUE(rl(SYS_RLH_SELF_TIMER));
    const size_t ends_before = events(0x800D).size();
    for (uint8_t flag : {1, 0}) {
        uint8_t record[EXTIF_RECV_RECORD_SIZE] = {flag};
        ExtifCmdDesc desc{EXTIF_CMD_ID_SELFTIMER_10S_INFO, EXTIF_KIND_INF, record};
        ASSERT_EQ(extif_LayerCheck(EXTIF_LAYER_REC, &desc), EXTIF_OK);
        ASSERT_EQ(extif_LayerDeliver(EXTIF_LAYER_REC, &desc), EXTIF_OK) << "flag " << int(flag);
        settle();
        EXPECT_EQ(rl(SYS_RLH_SELF_TIMER), flag == 1) << "flag " << int(flag);
    }
    EXPECT_EQ(rec_ctrl_GetState(), 1u);
    EXPECT_EQ(rec_cam_ParamBits().selftimer_cancel, 0);
    std::vector<Event> ends = events(0x800D);
    ASSERT_EQ(ends.size(), ends_before + 1);
    EXPECT_EQ(ends.back().d[0], 0);
    post(RECCAM_CMD_S2_PERMISSION);
    EXPECT_EQ(s2_answers().back(), 2) << "the next full press counts down again";
}

// The countdown runs when the camera goes into a standby; the wake-up drops every timer, and
// the countdown's number may go to another owner. A cancel afterwards must leave that owner's
// timer running.
TEST_F(Shooting, TheCountdownDroppedAtTheWakeUpIsNotStoppedUnderAnotherOwner) {
    g_done_calls = 0;
    std::vector<uint8_t> before;
    uint32_t ms = 0;
    for (uint8_t n = 1; n <= SYS_TIMER_NUM; ++n) {
        if (SYS_TIMER_GetRemain(n, &ms) == SYS_TIMER_OK) before.push_back(n);
    }
    ASSERT_NO_FATAL_FAILURE(start_self_timer_countdown());
    uint8_t held = 0;
    for (uint8_t n = 1; n <= SYS_TIMER_NUM && held == 0; ++n) {
        bool new_one = std::find(before.begin(), before.end(), n) == before.end();
        if (new_one && SYS_TIMER_GetRemain(n, &ms) == SYS_TIMER_OK && ms <= SYS_TIMER_TICK_MS) held = n;
    }
    ASSERT_NE(held, 0) << "the countdown's step timer";
    ASSERT_EQ(rec_cam_SelfTimerRunning(), 1);

    SYS_TIMER_Init();  // the wake-up's timer reset, then capture control's part of it
    REC_CAM_TimersDropped();
    EXPECT_EQ(rec_cam_SelfTimerRunning(), 0);
    bool started = false;
    ASSERT_NO_FATAL_FAILURE(timer_testing::hold_number_for_another_owner(held, 600000, &started));
    ASSERT_EQ(REC_CAM_ReqCancelSelfTimer(count_done), 0);
    settle();
    EXPECT_EQ(g_done_calls, 1);
    EXPECT_EQ(SYS_TIMER_GetRemain(held, &ms), SYS_TIMER_OK) << "the other owner's timer runs on";
    if (started) SYS_TIMER_Stop(held);
}

TEST_F(Shooting, ACancelWhileCapturingDoesNothing) {
    g_done_calls = 0;
    camera_mode(1);
    rec_cam_SetCapturePhase(2);
    ASSERT_EQ(rec_ctrl_GetState(), 3u);
    ASSERT_EQ(REC_CAM_ReqCancelSelfTimer(count_done), 0);
    settle();
    EXPECT_EQ(g_done_calls, 0);
    EXPECT_EQ(selfcountcancelflag, 0);
}

// The application's two requests with a completion: the self-timer cancel and the drive
// reset each reach their handler with the completion where it reads it.
TEST_F(Shooting, TheApplicationsSelfTimerCancelCallsItsCompletion) {
    g_done_calls = 0;
    ASSERT_NO_FATAL_FAILURE(start_self_timer_countdown());
    ASSERT_EQ(REC_CAM_ReqCmd50(count_done), 0);
    settle();
    EXPECT_EQ(g_done_calls, 1);
    EXPECT_EQ(selfcountcancelflag, 1);
    post(84, {0});
    EXPECT_EQ(rec_ctrl_GetState(), 1u);
}

TEST_F(Shooting, TheApplicationsDriveResetRestartsTheBracketAndCallsItsCompletion) {
    g_done_calls = 0;
    ASSERT_EQ(REC_CAM_ReqEnableCamParam(), 0);
    set(STG_PARAM_ID_DRIVE_MODE, 112);
    camera_mode(1);
    size_t before = records(kStatusB).size();
    ASSERT_EQ(REC_CAM_ReqResetBracket(count_done), 0);
    settle();
    EXPECT_EQ(g_done_calls, 1);
    std::vector<std::vector<uint8_t>> b = records(kStatusB);
    ASSERT_GT(b.size(), before);
    EXPECT_EQ(b[before][3] & 0x01, 0x01) << "the bracket-reset pulse";
}

// The main switch and the two status reports end a running capture; other events do not.
TEST_F(Shooting, TheMainSwitchAndTheStatusReportsCancelARunningCapture) {
    camera_mode(1);
    struct Case {
        uint16_t code;
        uint8_t not_cancelled;
    };
    for (const Case& c : {Case{0x1000, 0}, Case{0x705D, 0}, Case{0x705F, 0}, Case{0x7056, 1}}) {
        rec_cam_SetCapturePhase(2);
        ASSERT_EQ(rec_ctrl_GetState(), 3u) << std::hex << c.code;
        uint8_t event[REC_CAM_EVENT_SIZE] = {};
        std::memcpy(event + 2, &c.code, 2);
        ASSERT_EQ(REC_CTRL_SendEventNotifyCb(event), 0);
        settle();
        post(RECCAM_CMD_END_CAPT);
        ASSERT_FALSE(events(0x8001).empty());
        EXPECT_EQ(events(0x8001).back().d[3], c.not_cancelled) << std::hex << c.code;
        post(RECCAM_CMD_END_CAPT_HOST_COMM);
        ASSERT_EQ(rec_ctrl_GetState(), 1u);
    }
}

TEST_F(Shooting, TheCompanionsBestShotAndDetectionReportsSetTheirSettings) {
    camera_mode(1);
    struct Case {
        uint32_t command;
        uint8_t data;
        int32_t setting;
        uint8_t expected;
    };
    const Case kCases[] = {
        {131, 1, STG_PARAM_ID_REQUEST_CONT, 16}, {131, 0, STG_PARAM_ID_REQUEST_CONT, 1},
        {131, 2, STG_PARAM_ID_REQUEST_CONT, 1},  // refused: the value stays
        {132, 0, STG_PARAM_ID_MA_DETECT, 1},     {132, 1, STG_PARAM_ID_MA_DETECT, 16},
        {132, 2, STG_PARAM_ID_MA_DETECT, 17},    {132, 3, STG_PARAM_ID_MA_DETECT, 18},
        {132, 4, STG_PARAM_ID_MA_DETECT, 18},    // refused
    };
    for (const Case& c : kCases) {
        post(c.command, {c.data});
        EXPECT_EQ(value(c.setting), c.expected) << c.command << " " << int(c.data);
    }
}

// The companion's lens record {c0..c9} lands in the lens settings byte by byte: MF lens c1,
// spot AF c2, switch priority c4, lens kind c6 (0 -> 1, 1 -> 2), stabiliser c7, AF-C c8
// (inverted), AF/MF switch c9; a record with a byte out of range changes nothing.
TEST_F(Shooting, TheCompanionsLensRecordSetsEachLensSetting) {
    camera_mode(1);
    struct Case {
        std::vector<uint8_t> record;
        uint8_t mf, spot, priority, kind, stabiliser, afc, af_mf;
    };
    const Case kCases[] = {
        {{0, 1, 0, 0, 1, 0, 1, 1, 0, 1}, 16, 1, 16, 2, 16, 16, 16},
        {{1, 0, 1, 1, 0, 1, 0, 0, 1, 0}, 1, 16, 1, 1, 1, 1, 1},
        {{0, 1, 1, 0, 1, 0, 1, 1, 0, 2}, 1, 16, 1, 1, 1, 1, 1},  // c9 out of range: refused
        {{0, 1, 1, 0, 1, 0, 3, 1, 0, 1}, 1, 16, 1, 1, 1, 1, 1},  // c6 out of range: refused
    };
    for (const Case& c : kCases) {
        companion(21, c.record);
        settle();
        EXPECT_EQ(value(STG_PARAM_ID_MF_LENS), c.mf) << int(c.record[1]);
        EXPECT_EQ(value(STG_PARAM_ID_AF_SPOT_LENS), c.spot) << int(c.record[2]);
        EXPECT_EQ(value(STG_PARAM_ID_LENS_SW_PRIORITY), c.priority) << int(c.record[4]);
        EXPECT_EQ(value(STG_PARAM_ID_LENS_KIND), c.kind) << int(c.record[6]);
        EXPECT_EQ(value(255), c.stabiliser) << int(c.record[7]);
        EXPECT_EQ(value(STG_PARAM_ID_AFC_COMPLIANT), c.afc) << int(c.record[8]);
        EXPECT_EQ(value(STG_PARAM_ID_AF_MF_SW_SUPPORT), c.af_mf) << int(c.record[9]);
    }
}

// The charge reports as the companion sends them (external 0..2, built-in 0..3) reach the
// display record as charged (1) or not (0); the external flash's type byte holds six flags,
// of which one pattern is the flash with the extra information.
TEST_F(Shooting, TheCompanionsFlashReportsReachTheDisplayRecordAndTheFlashInformation) {
    camera_mode(1);
    struct Case {
        uint32_t index;
        uint8_t data;
        size_t at;  // in the display record
        uint8_t expected;
    };
    const Case kCases[] = {
        {25, 2, 210, 1}, {25, 1, 210, 0}, {25, 0, 210, 0}, {25, 2, 210, 1}, {25, 3, 210, 1},  // refused
        {26, 1, 209, 1}, {26, 0, 209, 0}, {26, 2, 209, 1}, {26, 3, 209, 1},                    // refused
    };
    for (const Case& c : kCases) {
        companion(c.index, {c.data});
        EXPECT_EQ(display()[c.at], c.expected) << c.index << " " << int(c.data);
    }
    ASSERT_EQ(value(STG_PARAM_ID_FLASH_INFO), 1);
    companion(52, {0x34});  // flags 2, 4 and 5
    settle();
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_INFO), 2);
    EXPECT_EQ(events(0x704A).size(), 1u);
    companion(52, {0x35});
    settle();
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_INFO), 1);
    EXPECT_EQ(events(0x704A).size(), 2u);
}

// An extended lens byte of 1 holds back the keys the application also handles, as a held
// shooting key does; the cursor rule of state 14 looks at the keys alone.
TEST_F(Shooting, AnExtendedLensByteHoldsBackTheApplicationsKeys) {
    auto forwarded = [](uint16_t code, uint8_t d0) {
        uint8_t event[28] = {};
        std::memcpy(event + 2, &code, 2);
        event[4] = d0;
        return rec_ctrl_JudgeAppForward(event);
    };
    camera_mode(10);
    ASSERT_EQ(rec_ctrl_GetState(), 14u);
    EXPECT_EQ(forwarded(0x4000, 37), 1);
    post(26, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0});
    EXPECT_EQ(forwarded(0x4000, 37), 0);
    EXPECT_EQ(forwarded(0x6000, 7), 0);
    EXPECT_EQ(forwarded(0x8004, 7), 0);
    EXPECT_EQ(forwarded(0x9000, 1), 1) << "state 14 holds cursor keys for held keys only";
    post(0, {1});  // S1 held
    EXPECT_EQ(forwarded(0x9000, 1), 0);
    post(0, {0});
    post(26, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(forwarded(0x4000, 37), 1);
    EXPECT_EQ(forwarded(0x6000, 7), 1);
}

// ---- release requests and manual-focus check ----------------------------------------------------------------

struct MfcAnswer {
    int calls = 0;
    uint32_t result = 0;
    uint8_t mode = 0;
};
MfcAnswer g_mfc;
int32_t hear_mfc(uint8_t* record) {
    ++g_mfc.calls;
    std::memcpy(&g_mfc.result, record, 4);
    g_mfc.mode = record[4];
    return 0;
}

void post_mfc(uint32_t id, uint8_t value) {
    RecCamCmd record;
    rec_ctrl_ClearCmd(&record);
    record.id = id;
    record.param[0] = value;
    RecCamCallback callback = hear_mfc;
    std::memcpy(record.param + 4, &callback, sizeof callback);
    ASSERT_EQ(REC_CAM_PostCmd(&record), 0);
}

TEST_F(Shooting, ManualFocusCheckStartsWithTheMirrorAndRefusesWhileItMoves) {
    g_mfc = {};
    camera_mode(1);
    post_mfc(46, 1);
    settle();
    EXPECT_EQ(g_mfc.calls, 0) << "waits for the mirror";
    EXPECT_EQ(rec_cam_GetModeWords().mfc, 1);
    post_mfc(46, 1);
    settle();
    EXPECT_EQ(g_mfc.calls, 1);
    EXPECT_EQ(g_mfc.result, 1u);
    EXPECT_EQ(g_mfc.mode, 255) << "busy";
    post(124, {0, 0, 0, 0});  // mirror up, done
    EXPECT_EQ(g_mfc.calls, 2);
    EXPECT_EQ(g_mfc.result, 0u);
    EXPECT_EQ(g_mfc.mode, 1);
}

TEST_F(Shooting, AFailedMirrorStepEndsManualFocusCheck) {
    g_mfc = {};
    camera_mode(1);
    post_mfc(46, 1);
    settle();
    post(124, {10, 0, 0, 0});  // the move failed
    EXPECT_EQ(g_mfc.calls, 1);
    EXPECT_EQ(g_mfc.result, 1u);
    EXPECT_EQ(g_mfc.mode, 0);
    EXPECT_EQ(rec_cam_GetModeWords().mfc, 0);
    post_mfc(46, 1);
    settle();
    EXPECT_EQ(rec_cam_GetModeWords().mfc, 1) << "a new start is taken";
}

// The release of manual-focus check hides the card and lens factors from the companion
// while it runs; the start of its capture gives them back, so that a later shot is refused
// again without a card.
TEST_F(Shooting, TheStartOfAManualFocusCheckCaptureGivesTheCardFactorsBack) {
    auto masked = [] {
        for (int32_t slot = 0; slot < SYS_RL_MASK_SLOTS; ++slot) {
            if ((SYS_RL_GetMask(slot) & SYS_RLH_NO_CARD) != 0) return true;
        }
        return false;
    };
    g_mfc = {};
    camera_mode(1);
    post_mfc(46, 1);
    settle();
    post(124, {0, 0, 0, 0});
    ASSERT_EQ(rec_cam_GetModeWords().mfc, 1);
    post_mfc(47, 2);  // the application's release step in manual-focus check
    settle();
    ASSERT_EQ(rec_cam_GetReleaseState(), 3);
    ASSERT_TRUE(masked());
    ExtifStartCaptReq request{};
    std::vector<uint8_t> data(sizeof request);
    std::memcpy(data.data(), &request, sizeof request);
    companion(0, data);  // START_CAPT
    settle();
    EXPECT_FALSE(masked());
    EXPECT_EQ(rec_cam_GetRlReason(11), 0);
}

TEST_F(Shooting, AManualFocusCheckReleaseWaitsWhileTheCardIsFull) {
    camera_mode(1);
    set(STG_PARAM_ID_LENS_ERROR, 1);
    post(25, {1});  // a lens: no lens release lock
    ASSERT_FALSE(rl(SYS_RLH_NO_LENS));
    post_mfc(46, 1);
    settle();
    post(124, {0, 0, 0, 0});
    SYS_RL_Set(SYS_RLH_MEDIA_FULL, SYS_RL_MODE_SET);
    settle();
    post(2, {1});  // S2 in manual-focus check: the release through the application
    EXPECT_TRUE(events(0x8023).empty());
    EXPECT_EQ(rec_cam_MfcReleasePending(), 1);
    SYS_RL_Set(SYS_RLH_MEDIA_FULL, SYS_RL_MODE_CLEAR);
    settle();
    post(2, {0});
    post(2, {1});
    ASSERT_EQ(events(0x8023).size(), 1u);
    EXPECT_EQ(events(0x8023)[0].d[0], 0);
}

// Capture control started again, as on the next machine of one program, begins as at
// power-on: the manual-focus check the one before left on is off, and the cursor keys
// act as without it.
TEST_F(Shooting, ATaskStartedAgainBeginsWithoutTheManualFocusCheckOfTheOneBefore) {
    camera_mode(1);
    post_mfc(46, 1);
    settle();
    ASSERT_NE(rec_cam_GetModeWords().mfc, 0);
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(rec_cam_GetModeWords().mfc, 0);
    EXPECT_EQ(rec_cam_GetModeWords().finder, 0);
    camera_mode(1);
    set(STG_PARAM_ID_AF_AREA, 3);
    REC_CAM_SetCursorKeyEnable(1);
    post(6, {1});
    EXPECT_EQ(rec_cam_GetAfTriggerSource(), 3);
}

}  // namespace
