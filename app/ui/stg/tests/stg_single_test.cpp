// The single-list screens of the list kind on the application task: ISO refused while its
// setting is disabled, every move writing the value under the cursor, the lists wrapping, and
// a cancel writing the backup back.
#include <gtest/gtest.h>

#include "app/core/app/app_view.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/tests/stg_fixture.h"

int32_t appStg_SingleCursor(uint32_t state);

namespace {

using stgtest::Requests;
using stgtest::StgMachine;

constexpr uint32_t kUp = 3121, kDown = 3124, kSet = 3133, kMenu = 3101;

class StgSingle : public StgMachine {
protected:
    void open(int32_t kind, uint32_t start, uint32_t init, uint32_t layer) {
        APP_SetTransInfoStgMenu(kind);
        ASSERT_EQ(entering(STG_STATE_STGBRANCH).front(), start);
        entering(init);
        ASSERT_EQ(now(), static_cast<int32_t>(layer));
    }
};

// ISO: the cursor starts on the current value, UP from AUTO wraps to 12800, DOWN back, and MENU
// restores the value and returns to recording.
TEST_F(StgSingle, IsoWritesEachMoveAndMenuRestoresIt) {
    set(STG_PARAM_ID_MODE_DIAL, 2);
    ASSERT_EQ(STG_IsEnabled(STG_PARAM_ID_USER_ISO_NUMBER), 1);
    set(STG_PARAM_ID_USER_ISO_NUMBER, 64);
    open(8, QVT_STG_ISO_START, 3333, 3334);
    EXPECT_EQ(appStg_SingleCursor(3334), 2);
    on(kUp);
    on(kUp);
    EXPECT_EQ(value(STG_PARAM_ID_USER_ISO_NUMBER), 0);
    on(kUp);
    EXPECT_EQ(appStg_SingleCursor(3334), 7);
    EXPECT_EQ(value(STG_PARAM_ID_USER_ISO_NUMBER), 104);
    on(kDown);
    EXPECT_EQ(value(STG_PARAM_ID_USER_ISO_NUMBER), 0);
    EXPECT_EQ(on(kMenu), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(value(STG_PARAM_ID_USER_ISO_NUMBER), 64);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 1);
}

// Flash mode and metering: SET keeps the value under the cursor and leaves for recording.
TEST_F(StgSingle, FlashAndMeteringKeepTheValueOnSet) {
    set(STG_PARAM_ID_MODE_DIAL, 2);
    set(STG_PARAM_ID_METERING_MODE, 1);
    open(4, QVT_STG_METERING_START, 3345, 3346);
    on(kUp);
    EXPECT_EQ(value(STG_PARAM_ID_METERING_MODE), 3) << "up from Multi wraps to Spot";
    EXPECT_EQ(on(kSet), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(value(STG_PARAM_ID_METERING_MODE), 3);
    uint8_t flash = value(STG_PARAM_ID_FLASH_SETTING);
    open(1, QVT_STG_FLASH_START, 3342, 3343);
    on(kDown);
    on(kMenu);
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_SETTING), flash) << "MENU writes the backup back";
}

}  // namespace

int32_t appStg_GrinCursor(int32_t level);

namespace {

// Grin Trigger: moving to "on" sets application status bit 2048 at once, LEFT and RIGHT move
// the sensitivity only there, moving back clears the bit, and MENU keeps the last choice.
TEST_F(StgSingle, GrinTriggerArmsTheStatusBitAtOnce) {
    set(STG_PARAM_ID_GRIN_TRIGGER, 1);
    set(STG_PARAM_ID_GRIN_DETECT, 18);
    open(16, QVT_STG_GRIN_START, 3374, 3375);
    EXPECT_EQ(appStg_GrinCursor(1), 0);
    on(3127);
    EXPECT_EQ(value(STG_PARAM_ID_GRIN_DETECT), 18) << "no sensitivity on the off row";
    on(kDown);
    EXPECT_EQ(value(STG_PARAM_ID_GRIN_TRIGGER), 16);
    EXPECT_NE(EVNT_STAT_GetAppStatus() & 2048u, 0u);
    EXPECT_EQ(appStg_GrinCursor(2), 1);
    on(3130);
    EXPECT_EQ(value(STG_PARAM_ID_GRIN_DETECT), 19);
    on(3130);
    EXPECT_EQ(value(STG_PARAM_ID_GRIN_DETECT), 17) << "the sensitivity wraps";
    on(kUp);
    EXPECT_EQ(value(STG_PARAM_ID_GRIN_TRIGGER), 1);
    EXPECT_EQ(EVNT_STAT_GetAppStatus() & 2048u, 0u);
    on(kDown);
    EXPECT_EQ(on(kMenu), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(value(STG_PARAM_ID_GRIN_TRIGGER), 16);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 19);
}

}  // namespace

int32_t appStg_BrightLevelIndex();
int32_t appStg_BrightLevelRow();

namespace {

// The monitor brightness: a stored level 3 shows as 0; in manual the level row moves between
// -2 and +2 and stops there; choosing Manual in mode select opens it on the level row; MENU in
// mode select writes nothing.
TEST_F(StgSingle, BrightnessLevelsStopAtTheirEndsAndAStoredThreeIsZero) {
    set(STG_PARAM_ID_LCD_BRIGHTNESS, 2);
    if (evth_Stg_SetValue(STG_PARAM_ID_LCD_BRIGHTNESS_LEVEL, 3) != 0) set(STG_PARAM_ID_LCD_BRIGHTNESS_LEVEL, 0);
    APP_SetTransInfoStgMenu(12);
    ASSERT_EQ(entering(STG_STATE_STGBRANCH).front(), QVT_STG_LCDBRIGHTNESS_START);
    EXPECT_EQ(entering(3377), Requests{12231});
    EXPECT_EQ(appStg_BrightLevelIndex(), 2) << "level 0";
    entering(3379);
    on(kUp);
    EXPECT_EQ(appStg_BrightLevelRow(), 0);
    on(kDown);
    EXPECT_EQ(appStg_BrightLevelRow(), 1);
    for (int i = 0; i < 4; ++i) on(3130);
    EXPECT_EQ(static_cast<int8_t>(value(STG_PARAM_ID_LCD_BRIGHTNESS_LEVEL)), 2);
    for (int i = 0; i < 6; ++i) on(3127);
    EXPECT_EQ(static_cast<int8_t>(value(STG_PARAM_ID_LCD_BRIGHTNESS_LEVEL)), -2);
    // Mode select: MENU writes nothing; Auto then Manual opens manual on the level row.
    on(kUp);
    EXPECT_EQ(on(kSet), Requests{12232});
    entering(3381);
    on(kUp);
    EXPECT_EQ(on(kMenu), Requests{12231});
    EXPECT_EQ(value(STG_PARAM_ID_LCD_BRIGHTNESS), 2);
    entering(3381);
    on(kUp);
    EXPECT_EQ(on(kSet), Requests{12230});
    EXPECT_EQ(value(STG_PARAM_ID_LCD_BRIGHTNESS), 1);
    entering(3378);
    EXPECT_EQ(on(kSet), Requests{12232});
    entering(3381);
    on(kDown);
    EXPECT_EQ(on(kSet), Requests{12231});
    EXPECT_EQ(value(STG_PARAM_ID_LCD_BRIGHTNESS), 2);
    EXPECT_EQ(appStg_BrightLevelRow(), 1);
    entering(3379);
    EXPECT_EQ(on(kMenu), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 19);
}

}  // namespace

namespace {

constexpr uint32_t kLeft = 3127, kRight = 3130, kDialPlus = 3401;

// The compensations are scales that stop at -2.0 and +2.0 EV: the exposure compensation on
// LEFT and RIGHT (UP does nothing), the flash compensation on UP toward +2.0; the AF mode
// and face lists wrap and a cancel keeps what was chosen while browsing.
TEST_F(StgSingle, TheCompensationsStopAtTheirEndsAndTheListsWrap) {
    set(STG_PARAM_ID_MODE_DIAL, 2);
    set(STG_PARAM_ID_LV_OVF_STATUS, 16);
    ASSERT_EQ(STG_IsEnabled(STG_PARAM_ID_EXPOSURE_COMP), 1);
    set(STG_PARAM_ID_EXPOSURE_COMP, 168);
    open(9, QVT_STG_EXPOSURE_START, 3348, 3349);
    on(kRight);
    EXPECT_EQ(value(STG_PARAM_ID_EXPOSURE_COMP), 176);
    EXPECT_EQ(on(kRight), Requests{}) << "+2.0 EV is the end";
    EXPECT_EQ(on(kUp), Requests{});
    EXPECT_EQ(value(STG_PARAM_ID_EXPOSURE_COMP), 176);
    on(kLeft);
    EXPECT_EQ(value(STG_PARAM_ID_EXPOSURE_COMP), 168);
    on(kSet);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 1);

    set(STG_PARAM_ID_FLASH_COMPENS, 88);
    open(11, QVT_STG_FLASHCOMPENS_START, 3351, 3352);
    on(kDown);
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_COMPENS), 80);
    EXPECT_EQ(on(kDown), Requests{}) << "-2.0 EV is the end";
    on(kUp);
    on(kDialPlus);
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_COMPENS), 96) << "up and the dial's plus go toward +2.0";
    on(kMenu);
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_COMPENS), 88) << "MENU restores the backup";

    set(STG_PARAM_ID_FACE_MODE, 1);
    open(15, QVT_STG_FACE_START, 3371, 3372);
    on(kUp);
    EXPECT_EQ(value(STG_PARAM_ID_FACE_MODE), 16) << "the list wraps";
    on(kMenu);
    EXPECT_EQ(value(STG_PARAM_ID_FACE_MODE), 16) << "cancel keeps the value chosen while browsing";
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 19);
}

// The AF area: the list follows AF_METHOD; SET on Local with the phase list writes FOCUS_FRAME 1
// and leaves for the frame select; MENU writes the saved frame back.
TEST_F(StgSingle, TheAfAreaLocalRowSetsTheFrameAndCancelWritesItBack) {
    set(STG_PARAM_ID_MODE_DIAL, 2);
    set(STG_PARAM_ID_AF_METHOD, 1);
    set(STG_PARAM_ID_PHASE_AF_AREA, 1);
    set(STG_PARAM_ID_FOCUS_FRAME, 5);
    uint8_t frame = value(STG_PARAM_ID_FOCUS_FRAME);
    open(5, QVT_STG_AFAREA_START, 3336, 3337);
    on(kDown);
    on(kDown);
    EXPECT_EQ(value(STG_PARAM_ID_PHASE_AF_AREA), 3);
    EXPECT_EQ(on(kSet), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(value(STG_PARAM_ID_FOCUS_FRAME), 1);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 55);
    set(STG_PARAM_ID_FOCUS_FRAME, frame);
    set(STG_PARAM_ID_PHASE_AF_AREA, 1);
    open(5, QVT_STG_AFAREA_START, 3336, 3337);
    on(kDown);
    set(STG_PARAM_ID_FOCUS_FRAME, 1);
    on(kMenu);
    EXPECT_EQ(value(STG_PARAM_ID_PHASE_AF_AREA), 1);
    EXPECT_EQ(value(STG_PARAM_ID_FOCUS_FRAME), frame) << "the saved frame is written back";
}

}  // namespace

namespace {

// A screen whose setting is disabled is not shown: ISO in Intelligent Auto leaves at once for
// recording with invalidity type 2.
TEST_F(StgSingle, ADisabledIsoIsNotShownAndRecordingGetsInvalidityTwo) {
    set(STG_PARAM_ID_MODE_DIAL, 64);
    ASSERT_EQ(STG_IsEnabled(STG_PARAM_ID_USER_ISO_NUMBER), 0) << "ISO is disabled in Intelligent Auto";
    APP_SetInvalidityType(0);
    APP_SetTransInfoStgMenu(8);
    ASSERT_EQ(entering(STG_STATE_STGBRANCH).front(), QVT_STG_ISO_START);
    EXPECT_EQ(entering(3333), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 1);
    EXPECT_EQ(APP_AdjustInvalidityType(), 2);
}

}  // namespace

namespace {

// The shooting keys on the recording setting screens: a screen's own key goes back to
// recording, another screen's key leaves for that screen.
TEST_F(StgSingle, TheShootingKeysLeaveForTheirOwnScreens) {
    set(STG_PARAM_ID_MODE_DIAL, 2);
    set(STG_PARAM_ID_LV_OVF_STATUS, 16);
    struct Case {
        int32_t kind;
        uint32_t start, init, layer, key;
        int32_t target;
    };
    constexpr uint32_t kIsoKey = 3065, kDriveKey = 3064, kTlrKey = 3066;
    for (Case c : {Case{8, QVT_STG_ISO_START, 3333, 3334, kIsoKey, 1},
                   Case{1, QVT_STG_FLASH_START, 3342, 3343, kIsoKey, 21},
                   Case{4, QVT_STG_METERING_START, 3345, 3346, kIsoKey, 21},
                   Case{9, QVT_STG_EXPOSURE_START, 3348, 3349, kIsoKey, 21},
                   Case{7, QVT_STG_DRIVE_START, 3357, 3358, kDriveKey, 1},
                   Case{7, QVT_STG_DRIVE_START, 3357, 3358, kTlrKey, 23},
                   Case{6, QVT_STG_TLR_START, 3360, 3361, kTlrKey, 1},
                   Case{6, QVT_STG_TLR_START, 3360, 3361, kDriveKey, 22},
                   Case{6, QVT_STG_TLR_START, 3360, 3361, kIsoKey, 21}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " key " << c.key);
        open(c.kind, c.start, c.init, c.layer);
        evth_stgcmn_SetTargetID(0);
        EXPECT_EQ(on(c.key), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
        EXPECT_EQ(evth_stgcmn_GetTargetID(), c.target);
    }
}

}  // namespace

namespace {

// Keys some members leave out to the application's common handling: the AE-lock key on
// metering, face detection and exposure compensation goes back to recording without the AE
// lock; the remote commander's keys on AF mode, face detection, exposure compensation and Grin
// Trigger and the remote's slide-show key on exposure compensation do nothing. The other
// members take them. Only the flash mode swallows the external flash's event 3855.
TEST_F(StgSingle, SomeMembersLeaveTheAeLockAndTheRemoteKeysOut) {
    set(STG_PARAM_ID_MODE_DIAL, 2);
    set(STG_PARAM_ID_LV_OVF_STATUS, 16);
    struct Case {
        int32_t kind;
        uint32_t start, init, layer, key;
        int32_t target;  // 0: the key does nothing
    };
    constexpr uint32_t kAel = 3061, kRemoteMenu = 3713, kRemoteSlideShow = 3708, kFlashEvent = 3855, kMovieKey = 3903;
    for (Case c : {Case{8, QVT_STG_ISO_START, 3333, 3334, kAel, 8},
                   Case{4, QVT_STG_METERING_START, 3345, 3346, kAel, 1},
                   Case{15, QVT_STG_FACE_START, 3371, 3372, kAel, 1},
                   Case{9, QVT_STG_EXPOSURE_START, 3348, 3349, kAel, 1},
                   Case{4, QVT_STG_METERING_START, 3345, 3346, kRemoteMenu, 1},
                   Case{2, QVT_STG_AF_START, 3339, 3340, kRemoteMenu, 0},
                   Case{15, QVT_STG_FACE_START, 3371, 3372, kRemoteMenu, 0},
                   Case{9, QVT_STG_EXPOSURE_START, 3348, 3349, kRemoteMenu, 0},
                   Case{11, QVT_STG_FLASHCOMPENS_START, 3351, 3352, kRemoteSlideShow, 18},
                   Case{9, QVT_STG_EXPOSURE_START, 3348, 3349, kRemoteSlideShow, 0},
                   Case{1, QVT_STG_FLASH_START, 3342, 3343, kFlashEvent, 0},
                   Case{8, QVT_STG_ISO_START, 3333, 3334, kFlashEvent, 1},
                   Case{16, QVT_STG_GRIN_START, 3374, 3375, kMovieKey, 0},
                   Case{8, QVT_STG_ISO_START, 3333, 3334, kMovieKey, 2}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " key " << c.key);
        open(c.kind, c.start, c.init, c.layer);
        evth_stgcmn_SetTargetID(0);
        std::vector<uint32_t> posted = on(c.key);
        EXPECT_EQ(evth_stgcmn_GetTargetID(), c.target);
        EXPECT_EQ(posted.empty(), c.target == 0);
    }
}

}  // namespace
