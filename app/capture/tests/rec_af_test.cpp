// AF results, faces, focus drive and the AF lamp, through capture control's mailbox and
// its display record.
#include <gtest/gtest.h>

#include "app/capture/rec_af.h"
#include "app/capture/rec_expo.h"
#include "app/capture/tests/rec_cam_machine.h"
#include "app/sys/sys_timer.h"
#include "app/sys/tests/timer_number.h"

namespace {

using rectest::put32;
using rectest::u16_of;
using rectest::u32_of;

constexpr uint32_t kContrastIndex = 81;
constexpr uint32_t kPhaseIndex = 82;
constexpr uint32_t kFacesIndex = 41;

class AfInfo : public rectest::RecCamMachine {
protected:
    void SetUp() override {
        RecCamMachine::SetUp();
        start_capture_control();
        events();
    }
    static size_t result_logs() {
        size_t n = 0;
        for (const systest::EventRecord& r : systest::event_records(REC_CTRL_BLOG_ID)) n += r.code == REC_AF_BLOG_RESULT;
        return n;
    }
    // Byte 3: point bit 24 in bit 7, flag bit 5, type bits 2..4, state bits 0..1.
    static std::vector<uint8_t> contrast(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, std::vector<uint32_t> ids) {
        std::vector<uint8_t> d = {b0, b1, b2, b3};
        put32(d, 4, static_cast<uint32_t>(ids.size()));
        for (size_t i = 0; i < ids.size(); ++i) put32(d, 8 + 4 * i, ids[i]);
        return d;
    }
};

TEST_F(AfInfo, AContrastReportFillsTheDisplayRecordAndLogsOnlyAChange) {
    companion(kContrastIndex, contrast(0x81, 0x42, 0x03, 0x80 | 0x20 | (1 << 2) | 2, {7, 9}));
    std::vector<uint8_t> r = display();
    EXPECT_EQ(r[0], 1) << "type";
    EXPECT_EQ(r[1], 1) << "flag";
    EXPECT_EQ(u32_of(r, 4), 0x01034281u) << "points, bit 24 from bit 7 of byte 3";
    EXPECT_EQ(r[8], 2) << "state";
    EXPECT_EQ(u32_of(r, 16), 2u) << "selected points";
    EXPECT_EQ(result_logs(), 1u);
    auto sent = events();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(uint16_t{0x8008}, uint8_t{1}));

    companion(kContrastIndex, contrast(0x01, 0, 0, (1 << 2) | 2, {}));
    EXPECT_EQ(result_logs(), 1u) << "type and state unchanged: no record";
    EXPECT_TRUE(events().empty()) << "type unchanged: no event";

    companion(kContrastIndex, contrast(0, 0, 0, 3 << 2, {}));
    r = display();
    EXPECT_EQ(r[0], 3);
    EXPECT_EQ(u32_of(r, 4), 0u) << "points only for types 1 and 5";
    sent = events();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, 0) << "type 3 is reported as 0";
    EXPECT_EQ(result_logs(), 2u);
}

TEST_F(AfInfo, APhaseReportTakesItsPointBitsInReverseOrder) {
    std::vector<uint8_t> d = {0x11, 0x80 | 0x02, (5 << 2) | 1};
    put32(d, 3, 1);
    put32(d, 7, 42);
    companion(kPhaseIndex, d);
    std::vector<uint8_t> r = display();
    EXPECT_EQ(r[0], 5);
    EXPECT_EQ(r[8], 1);
    // Byte 1 bit 7 -> point bit 8, bit 1 -> bit 14.
    EXPECT_EQ(u32_of(r, 4), 0x11u | 1u << 8 | 1u << 14);
    EXPECT_EQ(u32_of(r, 16), 1u);
    auto sent = events();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, 5);
}

TEST_F(AfInfo, APointCountBeyondTheRecordIsCutToItsEightIds) {
    std::vector<uint8_t> d = contrast(0, 0, 0, 1 << 2, {1, 2, 3, 4, 5, 6, 7, 8});
    put32(d, 4, 0xFFFFFFFF);
    companion(kContrastIndex, d);
    EXPECT_EQ(u32_of(display(), 16), REC_AF_POINT_IDS);
}

std::vector<uint8_t> faces(uint32_t count, uint32_t main_id, const std::vector<std::pair<uint32_t, int32_t>>& list) {
    std::vector<uint8_t> d(REC_AF_FACE_RECORD_SIZE, 0);
    put32(d, 0, count);
    put32(d, 4, main_id);
    for (size_t i = 0; i < list.size() && i < REC_AF_FACES; ++i) {
        size_t at = 8 + REC_AF_FACE_ENTRY_SIZE * i;
        put32(d, at, list[i].first);
        put32(d, at + 4, static_cast<uint32_t>(list[i].second));
        const uint16_t box[4] = {static_cast<uint16_t>(10 * i), 20, 30, 40};
        std::memcpy(d.data() + at + 12, box, sizeof box);
    }
    return d;
}

TEST_F(AfInfo, FacesAreShownWithTheMainAndBestFaceAndNineAreIgnored) {
    companion(kFacesIndex, faces(3, 22, {{21, -5000}, {22, 100}, {23, 900}}));
    std::vector<uint8_t> r = display();
    EXPECT_EQ(u32_of(r, 12), 3u);
    EXPECT_EQ(r[20 + 0], 1);
    EXPECT_EQ(r[20 + 16], 2) << "main face";
    EXPECT_EQ(r[20 + 32 + 1], 1) << "best face";
    EXPECT_EQ(u16_of(r, 20 + 16 + 8), 10u);
    EXPECT_EQ(u16_of(r, 20 + 32 + 14), 40u);
    EXPECT_EQ(static_cast<int32_t>(u32_of(r, 148)), 900);
    for (size_t at = 20 + 16 * 3; at < 148; ++at) ASSERT_EQ(r[at], 0) << "entries past the count stay zero, byte " << at;

    std::vector<uint8_t> nine = faces(9, 1, {{1, 5}});
    companion(kFacesIndex, nine);
    EXPECT_EQ(u32_of(display(), 12), 3u) << "a report of 9 faces changes nothing";

    rec_ctrl_SetState(7);
    companion(kFacesIndex, faces(1, 1, {{1, 5}}));
    r = display();
    EXPECT_EQ(u32_of(r, 12), 0u) << "outside the shooting states the list is reset";
    EXPECT_EQ(static_cast<int32_t>(u32_of(r, 148)), REC_AF_NO_SCORE);
}

// ---- focus drive -----------------------------------------------------------------------

class FocusDrive : public rectest::RecCamMachine {
protected:
    void SetUp() override {
        RecCamMachine::SetUp();
        start_capture_control();
    }
    // The shooting states call these on tsk_rec_cam; the test holds the same lock.
    static void drive(uint8_t input) {
        CMN_WaiSem(REC_CTRL_SEM);
        rec_cam_FocusDrive(input);
        CMN_SigSem(REC_CTRL_SEM);
    }
};

TEST_F(FocusDrive, WithoutALensDriveSevenIsKeptWhileTheInputIsNotZero) {
    drive(3);
    EXPECT_EQ(rec_cam_GetFocusDrive(), 7);
    drive(9);
    EXPECT_EQ(rec_cam_GetFocusDrive(), 7) << "recalculated with the stored input";
    drive(0);
    EXPECT_EQ(rec_cam_GetFocusDrive(), 0);
}

TEST_F(FocusDrive, TheInputsGiveTheDrivesAndFocusAreaTypes) {
    set(STG_PARAM_ID_AF_MF_STATUS, 18, STG_MODE_EFFECTIVE);
    CMN_WaiSem(REC_CTRL_SEM);
    rec_cam_SetLensPresent(1);
    CMN_SigSem(REC_CTRL_SEM);
    struct Case {
        uint8_t input, drive, area_type;
    };
    // Drives 1 and 2 ask for a temporary AF-S, which the store follows with AF_MF_STATUS:
    // they come last.
    const Case kCases[] = {{1, 3, 3}, {5, 4, 6}, {6, 5, 1}, {8, 6, 7}, {2, 6, 7}, {0, 0, 0}, {3, 1, 2}};
    RecAfStatus status{};
    for (const Case& c : kCases) {
        drive(c.input);
        EXPECT_EQ(rec_cam_GetFocusDrive(), c.drive) << "input " << int(c.input);
        EXPECT_EQ(rec_cam_GetFocusAreaType(), c.area_type) << "input " << int(c.input);
        rec_cam_GetAfStatus(&status);
        if (c.input == 1) {
            EXPECT_EQ(status.continuous_af, 1);
            EXPECT_EQ(value(STG_PARAM_ID_TEMPORARY_AF_S), 1);
        }
        if (c.input == 5 || c.input == 6) {
            EXPECT_EQ(status.focus_changed, 1) << "from one active source to another, input " << int(c.input);
        }
        if (c.input == 2) {
            EXPECT_EQ(status.focus_changed, 0) << "the drive stayed";
        }
        rec_cam_ClearFocusChanged();
    }
    EXPECT_EQ(value(STG_PARAM_ID_TEMPORARY_AF_S), 16) << "AF key drive";
    rec_cam_GetAfStatus(&status);
    EXPECT_EQ(status.focus_changed, 0) << "not from drive 0";
    EXPECT_EQ(rec_cam_FocusAreaCode(status.focus_area_type, status.continuous_af), 0x22);
    EXPECT_EQ(rec_cam_FocusAreaCode(7, 0), 0x40);
}

// ---- AF lamp ------------------------------------------------------------------------------

TEST_F(FocusDrive, TheLitAfLampGoesOffAfterTenSecondsUnlessInhibited) {
    CMN_WaiSem(REC_CTRL_SEM);
    rec_cam_SetAfLampAllowed(1);
    CMN_SigSem(REC_CTRL_SEM);
    EXPECT_EQ(rec_cam_GetAfLampState(), 1) << "armed";
    CMN_WaiSem(REC_CTRL_SEM);
    rec_cam_SetAfLampAllowed(0);
    CMN_SigSem(REC_CTRL_SEM);
    EXPECT_EQ(rec_cam_GetAfLampState(), 2) << "lit in finder mode 0";
    EXPECT_EQ(display()[152], 1);
    RecAfStatus status{};
    rec_cam_GetAfStatus(&status);
    EXPECT_EQ(status.af_lamp, 1);
    settle(9.5);
    EXPECT_EQ(rec_cam_GetAfLampState(), 2);
    settle(1);
    EXPECT_EQ(rec_cam_GetAfLampState(), 0) << "time-out";
    EXPECT_EQ(display()[152], 0);

    CMN_WaiSem(REC_CTRL_SEM);
    rec_cam_SetAfLampAllowed(1);
    rec_cam_SetAfLampAllowed(0);
    rec_cam_SetAfLampInhibit(0, 1);
    CMN_SigSem(REC_CTRL_SEM);
    settle(12);
    EXPECT_EQ(rec_cam_GetAfLampState(), 2) << "an inhibit word stops the time-out";
    CMN_WaiSem(REC_CTRL_SEM);
    rec_cam_SetAfLampInhibit(0, 0);
    CMN_SigSem(REC_CTRL_SEM);
    settle(5);
    command(RECCAM_CMD_AF_LAMP_RESTART);
    settle(9);
    EXPECT_EQ(rec_cam_GetAfLampState(), 2) << "command 88 restarted the 10 s";
    settle(1.5);
    EXPECT_EQ(rec_cam_GetAfLampState(), 0);
}

// The lamp's 10 s time-out runs when the camera goes into a standby; the wake-up drops every
// timer, and the number may go to another owner. An inhibit that comes afterwards stops the
// lamp's time-out and must leave that owner's timer running.
TEST_F(FocusDrive, TheLampTimeOutDroppedAtTheWakeUpIsNotStoppedUnderAnotherOwner) {
    CMN_WaiSem(REC_CTRL_SEM);
    rec_cam_SetAfLampAllowed(1);
    rec_cam_SetAfLampAllowed(0);
    CMN_SigSem(REC_CTRL_SEM);
    ASSERT_EQ(rec_cam_GetAfLampState(), 2) << "lit, its time-out running";
    const uint8_t held = timer_testing::running_timer_with_remain(9000, REC_AF_LAMP_TIMEOUT_MS);
    ASSERT_NE(held, 0);
    uint32_t ms = 0;

    SYS_TIMER_Init();  // the wake-up's timer reset, then capture control's part of it
    REC_CAM_TimersDropped();
    bool started = false;
    ASSERT_NO_FATAL_FAILURE(timer_testing::hold_number_for_another_owner(held, 600000, &started));
    CMN_WaiSem(REC_CTRL_SEM);
    rec_cam_SetAfLampInhibit(0, 1);
    CMN_SigSem(REC_CTRL_SEM);
    EXPECT_EQ(SYS_TIMER_GetRemain(held, &ms), SYS_TIMER_OK) << "the other owner's timer runs on";
    CMN_WaiSem(REC_CTRL_SEM);
    rec_cam_SetAfLampInhibit(0, 0);
    CMN_SigSem(REC_CTRL_SEM);
    settle(10.5);
    EXPECT_EQ(rec_cam_GetAfLampState(), 0) << "the lamp's own time-out, started again";
    if (started) SYS_TIMER_Stop(held);
}

}  // namespace
