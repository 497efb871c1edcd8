// The white-balance screen on the application task: the mode list wraps, a preset's shift
// stops at its ends, colour temperature and filter stop at theirs, every move writes the
// setting and a cancel writes the backups back.
#include <gtest/gtest.h>

#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_wb.h"
#include "app/ui/stg/tests/stg_fixture.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace stg_wb_test {

namespace {

using stgtest::Requests;
using stgtest::StgMachine;

constexpr uint32_t kUp = 3121, kDown = 3124, kRight = 3130, kLeftRepeat = 3129, kRightRepeat = 3132, kSet = 3133,
                   kMenu = 3101, kDel = 3103, kDialMinus = 3402;

class StgWb : public StgMachine {
protected:
    // Into the screen as the branch opens it: the init state, whose layer start the listener
    // turns into the layer-1 state.
    void open(int32_t kind = 3) {
        APP_SetTransInfoStgMenu(kind);
        EXPECT_EQ(entering(STG_STATE_STGBRANCH).front(), QVT_STG_WB_START);
        entering(3330);
        ASSERT_EQ(now(), 3331);
    }
    static StgScreenSts sts() {
        StgScreenSts s{};
        appStg_WbMdl_GetstScreenSts(&s);
        return s;
    }
    void press(uint32_t key, int times = 1) {
        for (int i = 0; i < times; ++i) on(key);
    }
};

// UP at the first row gives "Custom Setup" (WB_MODE 160), DOWN at the last "Auto WB" (16).
TEST_F(StgWb, TheModeListWrapsAndWritesTheMode) {
    set(STG_PARAM_ID_WB_MODE, 16);
    open();
    press(kUp);
    EXPECT_EQ(sts().cursor1, 9);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 160);
    press(kDown);
    EXPECT_EQ(sts().cursor1, 0);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 16);
}

// Daylight's shift: DEL tunes it in the same state; UP stops at +3, DOWN and the dial's minus
// turn at -3; SET keeps it and returns to the mode list; SET there leaves for recording.
TEST_F(StgWb, ADaylightShiftStopsAtPlusAndMinusThree) {
    set(STG_PARAM_ID_WB_MODE, 32);
    set(STG_PARAM_ID_WB_DAYLIGHT, 0);
    open();
    press(kDel);
    EXPECT_EQ(sts().mode, 2);
    EXPECT_EQ(now(), 3331);
    press(kUp, 5);
    EXPECT_EQ(value(STG_PARAM_ID_WB_DAYLIGHT), 3);
    press(kDown, 9);
    EXPECT_EQ(value(STG_PARAM_ID_WB_DAYLIGHT), 253);
    press(kUp);
    EXPECT_EQ(value(STG_PARAM_ID_WB_DAYLIGHT), 254);
    press(kDialMinus);
    EXPECT_EQ(value(STG_PARAM_ID_WB_DAYLIGHT), 253) << "the dial's minus turn goes toward -3";
    press(kSet);
    EXPECT_EQ(sts().mode, 1);
    EXPECT_EQ(on(kSet), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 1);
    EXPECT_EQ(value(STG_PARAM_ID_WB_DAYLIGHT), 253);
}

// Colour temperature 2500 K to 9900 K and filter -9 to +9 in the second state; LEFT and RIGHT
// switch between them, wrapping on a press and stopping on a repeat; MENU there restores only
// them and returns to the mode list with its cursor.
TEST_F(StgWb, TemperatureAndFilterStopAtTheirEnds) {
    // A temperature or filter written selects its own mode (128, 144): the mode comes last.
    set(STG_PARAM_ID_WB_COLOR_TEMP, 50);
    set(STG_PARAM_ID_WB_COLOR_FILTER, 0);
    set(STG_PARAM_ID_WB_MODE, 240);
    open();
    EXPECT_EQ(sts().cursor1, 7);
    press(kDel);
    ASSERT_EQ(now(), 3591);
    press(kDown, 30);
    EXPECT_EQ(value(STG_PARAM_ID_WB_COLOR_TEMP), 25);
    press(kUp, 80);
    EXPECT_EQ(value(STG_PARAM_ID_WB_COLOR_TEMP), 99);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 240);
    press(kRightRepeat);
    EXPECT_EQ(sts().cursor2, 1);
    press(kRightRepeat);
    EXPECT_EQ(sts().cursor2, 1) << "a repeat stops at the filter";
    press(kUp, 12);
    EXPECT_EQ(value(STG_PARAM_ID_WB_COLOR_FILTER), 9);
    press(kDown, 25);
    EXPECT_EQ(value(STG_PARAM_ID_WB_COLOR_FILTER), static_cast<uint8_t>(-9));
    press(kRight);
    EXPECT_EQ(sts().cursor2, 0) << "a press wraps to the temperature";
    press(kLeftRepeat);
    EXPECT_EQ(sts().cursor2, 0);
    press(kMenu);
    EXPECT_EQ(now(), 3331);
    EXPECT_EQ(value(STG_PARAM_ID_WB_COLOR_TEMP), 50);
    EXPECT_EQ(value(STG_PARAM_ID_WB_COLOR_FILTER), 0);
    EXPECT_EQ(sts().cursor1, 7);
}

// MENU on the mode list writes every backed-up value back and returns to recording.
TEST_F(StgWb, MenuRestoresTheBackupAndReturnsToRecording) {
    set(STG_PARAM_ID_WB_MODE, 48);
    set(STG_PARAM_ID_WB_SHADE, 1);
    open();
    press(kDel);
    press(kDown, 2);
    press(kSet);
    press(kDown, 3);
    EXPECT_NE(value(STG_PARAM_ID_WB_MODE), 48);
    EXPECT_EQ(on(kMenu), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 48);
    EXPECT_EQ(value(STG_PARAM_ID_WB_SHADE), 1);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 1);
}

// SET on "Custom Setup" writes 160 and leaves for the custom measurement; coming back (kind 40)
// the cursor is still there and the backup made at the first entry still restores.
TEST_F(StgWb, CustomSetupLeavesAndComesBackToItsRow) {
    set(STG_PARAM_ID_WB_MODE, 64);
    open();
    press(kUp, 4);
    EXPECT_EQ(sts().cursor1, 9);
    EXPECT_EQ(on(kSet), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 24);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 160);
    open(STG_KIND_FROM_CWB);
    EXPECT_EQ(sts().cursor1, 9);
    EXPECT_EQ(main_setting_store_using, 1);
    on(kMenu);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 64);
}

// The store selects mode 128 or 144 when a temperature or a filter is written: the screen
// stores them as the temperature-and-filter mode (240).
TEST_F(StgWb, ModesReadAsTemperatureOrFilterAreStoredAsTemperatureFilter) {
    set(STG_PARAM_ID_WB_MODE, 240);
    open();
    set(STG_PARAM_ID_WB_COLOR_FILTER, 2);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 144);
    appStg_WbMdl_RestorePartial();
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 240);
    on(kDel);
    on(kUp);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 240);
    EXPECT_EQ(value(STG_PARAM_ID_WB_COLOR_TEMP) != 0, true);
}

TEST_F(StgWb, HelpGuidesNameTheModeAndItsShift) {
    set(STG_PARAM_ID_WB_MODE, 160);
    open();
    struct Case {
        uint32_t setting;
        uint8_t value;
        uint16_t guide;
    } cases[] = {{STG_PARAM_ID_WB_MODE, 16, 1281},         {STG_PARAM_ID_WB_MODE, 240, 1300},
                 {STG_PARAM_ID_WB_DAYLIGHT, 253, 1282},     {STG_PARAM_ID_WB_FLUORESCENT, 255, 1292},
                 {STG_PARAM_ID_WB_FLUORESCENT, 2, 1295},    {STG_PARAM_ID_WB_COLOR_FILTER, 247, 1299},
                 {STG_PARAM_ID_WB_COLOR_FILTER, 0, 1298},   {STG_PARAM_ID_WB_COLOR_TEMP, 40, 1288},
                 {STG_PARAM_ID_WB_MODE, 160, 1290},         {STG_PARAM_ID_WB_AUTO, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(appStg_WbMdl_GetHelpGuideDlgId(c.setting, c.value), c.guide) << c.setting;
}

}  // namespace

namespace {

// The quick function opens the screen of the slot under its cursor and stays in quick-function
// mode. With white balance the only assigned slot, RIGHT finds no other and changes nothing;
// with ISO in the third slot RIGHT skips the empty one and leaves for ISO, sliding in from the
// right. All slots empty give the drive mode's kind.
TEST_F(StgWb, TheQuickFunctionOpensItsSlotAndJumpsOverEmptyOnes) {
    set(STG_PARAM_ID_MODE_DIAL, 2);  // a mode that leaves white balance and ISO to the user
    ASSERT_EQ(STG_IsEnabled(STG_PARAM_ID_WB_MODE), 1);
    ASSERT_EQ(STG_IsEnabled(STG_PARAM_ID_USER_ISO_NUMBER), 1);
    set(STG_PARAM_ID_QUICKFUNCTION1, 22);
    set(STG_PARAM_ID_QUICKFUNCTION2, 35);
    set(STG_PARAM_ID_QUICKFUNCTION3, 35);
    appstg_ResetQuickFunctionCursor();
    open(STG_KIND_QUICK_FUNCTION);
    EXPECT_TRUE(appstg_IsQuickFunctionTrans());
    EXPECT_EQ(appstg_GetQuickFunctionCursor(), 0);
    uint8_t mode = value(STG_PARAM_ID_WB_MODE);
    EXPECT_EQ(on(kRight), Requests{});
    EXPECT_EQ(now(), 3331);
    EXPECT_EQ(appstg_GetQuickFunctionCursor(), 0);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), mode);
    set(STG_PARAM_ID_QUICKFUNCTION3, 21);
    EXPECT_EQ(on(kRight), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(appstg_GetQuickFunctionCursor(), 2);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 21);
    EXPECT_EQ(appstg_GetQuickFuncFlag(), 1);
    EXPECT_EQ(appstg_GetAnimKind(), 6);
    // The branch after the exit keeps the quick-function mode for the ISO screen.
    APP_SetTransInfoStgMenu(8);
    EXPECT_EQ(entering(STG_STATE_STGBRANCH).front(), QVT_STG_ISO_START);
    EXPECT_TRUE(appstg_IsQuickFunctionTrans());
    EXPECT_EQ(appstg_GetQuickFuncFlag(), 0);
    for (uint32_t slot : {STG_PARAM_ID_QUICKFUNCTION1, STG_PARAM_ID_QUICKFUNCTION2, STG_PARAM_ID_QUICKFUNCTION3})
        set(slot, 35);
    EXPECT_EQ(appstg_GetCurrentQuickFunctionTransInfo(), 7);
}

// With ISO disabled (the dial's fifth mode leaves white balance to the user, not ISO), slots {ISO,
// none, white balance} open white balance on the third slot, and RIGHT finds no other slot to open.
TEST_F(StgWb, TheQuickFunctionPassesADisabledSlotAndRightThenChangesNothing) {
    set(STG_PARAM_ID_MODE_DIAL, 5);
    ASSERT_EQ(STG_IsEnabled(STG_PARAM_ID_WB_MODE), 1);
    ASSERT_EQ(STG_IsEnabled(STG_PARAM_ID_USER_ISO_NUMBER), 0);
    set(STG_PARAM_ID_QUICKFUNCTION1, 21);
    set(STG_PARAM_ID_QUICKFUNCTION2, 35);
    set(STG_PARAM_ID_QUICKFUNCTION3, 22);
    appstg_ResetQuickFunctionCursor();
    open(STG_KIND_QUICK_FUNCTION);
    EXPECT_EQ(appstg_GetQuickFunctionCursor(), 2);
    uint8_t mode = value(STG_PARAM_ID_WB_MODE);
    EXPECT_EQ(on(kRight), Requests{});
    EXPECT_EQ(now(), 3331);
    EXPECT_EQ(appstg_GetQuickFunctionCursor(), 2);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), mode);
}

}  // namespace

}  // namespace stg_wb_test
