// The drive mode, Tone Lifter and Mood style screens on the application task: the modes wrap,
// the variants and adjustments stop at their ends, the front dial turns the variants the other
// way round, and the cancels write back first the variant, then everything.
#include <gtest/gtest.h>

#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"
#include "app/ui/stg/tests/stg_fixture.h"

namespace stg_drive_test {

using stgtest::Requests;
using stgtest::StgMachine;

constexpr uint32_t kUp = 3121, kUpRep = 3123, kDown = 3124, kSet = 3133, kMenu = 3101, kDel = 3103,
                   kLeft = 3127, kLeftRep = 3129, kDialPlus = 3401, kDialMinus = 3402;
constexpr uint32_t kTreeItem = 0x1139100;

class StgDrive : public StgMachine {
protected:
    void TearDown() override {
        CMN_BkupWrite(kTreeItem, 0);
        StgMachine::TearDown();
    }
    void open(int32_t kind, uint32_t start, uint32_t init) {
        APP_SetTransInfoStgMenu(kind);
        ASSERT_EQ(entering(STG_STATE_STGBRANCH).front(), start);
        ASSERT_EQ(entering(init), (Requests{QVT_STG_LAYER1_START}));
        entering(init + 1);
        ASSERT_EQ(now(), static_cast<int32_t>(init + 1));
    }
    static StgScreenSts drive(bool tlr = false) {
        StgScreenSts sts{};
        appStg_DriveScreenSts(tlr, &sts);
        return sts;
    }
};

// The tree follows the backup item and the system code; each wraps over its own rows.
TEST_F(StgDrive, TheTreeFollowsTheBackupItemAndEachWrapsOverItsRows) {
    set(STG_PARAM_ID_MODE_DIAL, 2);
    struct Case {
        uint32_t item;
        int32_t rows;
        uint8_t last;  // the mode UP from single-shot reaches
    };
    bool no_remote = SYS_GetSysCode() == 7;
    for (Case c : {Case{0, 6, 192}, Case{1, no_remote ? 6 : 7, static_cast<uint8_t>(no_remote ? 112 : 192)}}) {
        SCOPED_TRACE(c.item);
        ASSERT_EQ(CMN_BkupWrite(kTreeItem, c.item), 0);
        set(STG_PARAM_ID_DRIVE_MODE, 16);
        open(7, QVT_STG_DRIVE_START, 3357);
        EXPECT_EQ(mdl_stgcmn_ItemCount(appStg_DriveTree(false)), c.rows);
        on(kUp);
        EXPECT_EQ(drive().cursor1, c.rows - 1);
        EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE), c.last);
        on(kDown);
        EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE), 16) << "down from the last wraps to single-shot";
        on(kMenu);
    }
}

// The self-timer's delays at depth 2: UP and DOWN stop at the ends, the dial turns the other
// way; the first MENU writes only the delay back and stays, the second the mode and leaves.
TEST_F(StgDrive, TheVariantsStopAtTheirEndsAndTheCancelsRestoreInTwoSteps) {
    set(STG_PARAM_ID_MODE_DIAL, 2);
    ASSERT_EQ(CMN_BkupWrite(kTreeItem, 0), 0);  // tree C: single, continuous, self-timer...
    set(STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 81);
    set(STG_PARAM_ID_DRIVE_MODE, 16);
    open(7, QVT_STG_DRIVE_START, 3357);
    on(kDown);
    on(kDown);
    ASSERT_EQ(value(STG_PARAM_ID_DRIVE_MODE), 80);
    on(kDel);
    EXPECT_EQ(drive().mode, 2) << "DEL opens the delays";
    EXPECT_EQ(on(kUp), Requests{}) << "the first delay is the end";
    on(kDown);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE_SELF_TIMER), 82);
    EXPECT_EQ(on(kDown), Requests{}) << "the last delay is the end";
    on(kDialPlus);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE_SELF_TIMER), 81) << "the dial's plus goes up at depth 2";
    on(kDialMinus);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE_SELF_TIMER), 82);
    EXPECT_EQ(on(kMenu), Requests{}) << "the first cancel stays";
    EXPECT_EQ(drive().mode, 1);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE_SELF_TIMER), 81);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE), 80);
    EXPECT_EQ(on(kMenu), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE), 16);
}

// Tone Lifter: Auto HDR's first exposure difference is 6.0 EV (41), the last Auto (32); SET at
// depth 2 keeps it and closes the list.
TEST_F(StgDrive, TheHdrDifferencesRunFromSixEvToAuto) {
    set(STG_PARAM_ID_MODE_DIAL, 2);
    ASSERT_EQ(STG_IsEnabled(STG_PARAM_ID_T_LIFT), 1);
    set(STG_PARAM_ID_T_LIFT, 32);
    set(STG_PARAM_ID_T_LIFT_HDR, 41);
    open(6, QVT_STG_TLR_START, 3360);
    EXPECT_EQ(drive(true).cursor1, 2);
    on(kDel);
    EXPECT_EQ(drive(true).cursor2, 0);
    for (int i = 0; i < 8; ++i) on(kDown);
    EXPECT_EQ(value(STG_PARAM_ID_T_LIFT_HDR), 32);
    EXPECT_EQ(drive(true).cursor2, 6);
    EXPECT_EQ(on(kSet), Requests{});
    EXPECT_EQ(drive(true).mode, 1);
    EXPECT_EQ(value(STG_PARAM_ID_T_LIFT_HDR), 32);
}

class StgMood : public StgDrive {};

// Black and white's saturation cannot be changed; UP at +3 does nothing; a held LEFT stops at
// the contrast while a press wraps to the sharpness; MENU in the adjustment writes back only
// that style's values, in the list everything and the saved style.
TEST_F(StgMood, AdjustmentsStopAtTheirEndsAndTheCancelsRestoreInTwoSteps) {
    set(STG_PARAM_ID_MODE_DIAL, 2);
    ASSERT_EQ(STG_IsEnabled(STG_PARAM_ID_HUEFORM), 1);
    set(STG_PARAM_ID_HUEFORM, 16);
    // The style slots hold the styles in list order, as the camera's defaults do.
    const uint8_t styles[] = {16, 32, 64, 80, 160, 96};
    for (int32_t n = 0; n < 6; ++n) set(static_cast<uint32_t>(STG_PARAM_ID_HUEFORM_1 + 6 * n), styles[n]);
    set(STG_PARAM_ID_HUEFORM_1_CONTRAST, 2);
    set(STG_PARAM_ID_HUEFORM, 16);
    open(10, QVT_STG_MOODSTYLE_START, 3363);
    EXPECT_EQ(on(kDel), (Requests{QVT_STG_LAYER2_START}));
    entering(3365);
    on(kUp);
    EXPECT_EQ(value(STG_PARAM_ID_HUEFORM_1_CONTRAST), 3);
    EXPECT_EQ(on(kUp), Requests{}) << "+3 is the end";
    on(kDown);
    on(kDown);
    EXPECT_EQ(static_cast<int8_t>(value(STG_PARAM_ID_HUEFORM_1_CONTRAST)), 1);
    StgScreenSts sts{};
    on(kLeftRep);
    appStg_MoodScreenSts(&sts);
    EXPECT_EQ(sts.cursor2, 0) << "a held LEFT stops at the contrast";
    on(kLeft);
    appStg_MoodScreenSts(&sts);
    EXPECT_EQ(sts.cursor2, 2) << "a press wraps to the sharpness";
    EXPECT_EQ(on(kMenu), (Requests{QVT_STG_LAYER1_START}));
    entering(3364);
    EXPECT_EQ(value(STG_PARAM_ID_HUEFORM_1_CONTRAST), 2) << "the style's values are written back";
    // Black and white (UP from Standard wraps to it): its saturation stays.
    on(kUp);
    EXPECT_EQ(value(STG_PARAM_ID_HUEFORM), 96);
    on(kDel);
    entering(3365);
    on(3130);  // RIGHT: the saturation
    uint8_t saturation = value(STG_PARAM_ID_HUEFORM_6_SATURATION);
    EXPECT_EQ(on(kUp), Requests{});
    EXPECT_EQ(on(kDown), Requests{});
    EXPECT_EQ(value(STG_PARAM_ID_HUEFORM_6_SATURATION), saturation);
    on(kSet);
    entering(3364);
    EXPECT_EQ(on(kMenu), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_EQ(value(STG_PARAM_ID_HUEFORM), 16) << "the saved style is written back";
}

}  // namespace stg_drive_test
