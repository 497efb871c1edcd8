// The recording-function menu on the application task: the kept cell, the cursor over the
// columns, the dial stepping values in place (wrapping, or stopping for the flash
// compensation) and SET leaving for the selected setting's own screen.
#include <gtest/gtest.h>

#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"
#include "app/ui/stg/tests/stg_fixture.h"

namespace stg_fnmenu_test {

namespace {

using stgtest::Requests;
using stgtest::StgMachine;

constexpr uint32_t kUp = 3121, kDown = 3124, kLeft = 3127, kRight = 3130, kSet = 3133, kPlus = 3401, kMinus = 3402;
constexpr uint32_t kItemCell = 0x2120300;

class StgFnMenu : public StgMachine {
protected:
    void open(uint8_t dial, uint32_t saved_cell) {
        set(STG_PARAM_ID_MODE_DIAL, dial);
        CMN_BkupWrite(kItemCell, saved_cell);
        APP_SetTransInfoStgMenu(0);
        ASSERT_EQ(entering(STG_STATE_TOPBRANCH), Requests{QVT_STG_FN_START});
        entering(3400);
        ASSERT_EQ(now(), 3401);
    }
};

// The kept cell 9 (white balance) is where a two-column menu starts; a one-column menu scans
// its column from the top instead. Without a lens the autofocus cells are disabled, so the
// left column has drive (0) and flash (1) only. Every move keeps the cell.
TEST_F(StgFnMenu, TheKeptCellStartsTheCursorWhereItsColumnExists) {
    open(2, 9);
    ASSERT_EQ(STG_IsEnabled(STG_PARAM_ID_AF_AREA), 0);
    EXPECT_EQ(appStg_FnCell(), 9);
    on(kLeft);
    EXPECT_EQ(appStg_FnCell(), 1) << "nothing enabled at the same height or below: the nearest above";
    EXPECT_EQ(CMN_BkupRead(kItemCell), 1);
    on(kDown);
    EXPECT_EQ(appStg_FnCell(), 0) << "down past the last enabled cell wraps to the top";
    on(kUp);
    EXPECT_EQ(appStg_FnCell(), 1) << "up from the top wraps to the last enabled cell";
    on(kRight);
    EXPECT_EQ(appStg_FnCell(), 7) << "metering, at the same height";
    on(kRight);
    EXPECT_EQ(appStg_FnCell(), 7) << "no column right of the right one";
    on(kUp);
    EXPECT_EQ(appStg_FnCell(), 6);

    open(7, 9);
    EXPECT_EQ(appStg_FnCell(), 0);
    on(kRight);
    EXPECT_EQ(appStg_FnCell(), 0) << "one column: nothing to the right";
    on(kUp);
    EXPECT_EQ(appStg_FnCell(), 1);
}

// One dial click opens layer 2 and steps once, the next steps again; the drive mode wraps to
// the first value at its end, the flash compensation stays at its last one.
TEST_F(StgFnMenu, TheDialStepsValuesAndOnlyTheFlashCompensationStopsAtItsEnd) {
    set(STG_PARAM_ID_DRIVE_MODE, 192);
    open(2, 0);
    EXPECT_EQ(on(kPlus), Requests{QVT_STG_LAYER2_START});
    EXPECT_EQ(now(), 3402);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE), 16);
    on(kMinus);
    EXPECT_EQ(value(STG_PARAM_ID_DRIVE_MODE), 192);
    EXPECT_EQ(on(kUp), Requests{QVT_STG_LAYER1_START}) << "a cursor key goes back to layer 1";
    EXPECT_EQ(now(), 3401);

    uint8_t last = 176;
    set(STG_PARAM_ID_FLASH_COMPENS, last);
    open(2, 8);
    ASSERT_EQ(appStg_FnCell(), 8);
    on(kPlus);
    EXPECT_EQ(now(), 3402);
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_COMPENS), last);
    on(kMinus);
    EXPECT_NE(value(STG_PARAM_ID_FLASH_COMPENS), last);
    set(STG_PARAM_ID_FLASH_COMPENS, 80);
    on(kMinus);
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_COMPENS), 80);
}

// SET in either layer leaves for the cell's own screen: white balance is target 46.
TEST_F(StgFnMenu, SetLeavesForTheSelectedSettingsScreen) {
    open(2, 9);
    EXPECT_EQ(on(kSet), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 46);
    open(2, 6);
    on(kPlus);
    EXPECT_EQ(on(kSet), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 21);
}

// Each cell shows its value by name: the flash compensation as its own list writes it (signed
// thirds, 0.3 and 0.7), the AF area and mode, the Tone Lifter and the Mood styles by their names.
TEST_F(StgFnMenu, EveryValueOfTheCellsHasItsName) {
    struct Case {
        uint32_t setting;
        uint8_t value;
        const char* name;
    };
    const Case cases[] = {
        {STG_PARAM_ID_FLASH_COMPENS, 80, "-2.0EV"},   {STG_PARAM_ID_FLASH_COMPENS, 112, "-0.7EV"},
        {STG_PARAM_ID_FLASH_COMPENS, 120, "-0.3EV"},  {STG_PARAM_ID_FLASH_COMPENS, 128, "0.0EV"},
        {STG_PARAM_ID_FLASH_COMPENS, 136, "+0.3EV"},  {STG_PARAM_ID_FLASH_COMPENS, 144, "+0.7EV"},
        {STG_PARAM_ID_FLASH_COMPENS, 176, "+2.0EV"},  {STG_PARAM_ID_AF_AREA, 1, "Multi"},
        {STG_PARAM_ID_AF_AREA, 2, "Center"},          {STG_PARAM_ID_AF_AREA, 4, "Flexible Spot"},
        {STG_PARAM_ID_AF_MODE, 19, "Automatic AF"},   {STG_PARAM_ID_T_LIFT, 16, "TLR"},
        {STG_PARAM_ID_T_LIFT, 32, "Auto HDR"},        {STG_PARAM_ID_HUEFORM, 16, "Standard"},
        {STG_PARAM_ID_HUEFORM, 160, "Sunset"},        {STG_PARAM_ID_HUEFORM, 96, "Black & White"},
        {STG_PARAM_ID_WB_MODE, 240, "C.Temp./Filter"}, {STG_PARAM_ID_DRIVE_MODE, 16, "Single shot"},
    };
    for (const Case& c : cases) {
        char name[48] = "?";
        view_recfunc_ValueName(c.setting, c.value, name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.setting << " " << int(c.value);
    }
}

// The help guide of layer 2 names the selected setting's current value, through the value's
// own setting where it has one (the self-timer's delay, the fluorescent light's shift); layer 1
// names the cell.
TEST_F(StgFnMenu, TheValueGuideNamesTheCurrentValue) {
    constexpr uint32_t kItemFastDrive = 0x1139100, kGuideSetting = 168;
    ASSERT_EQ(evth_Stg_SetValue(kGuideSetting, 16), 0);
    ASSERT_EQ(CMN_BkupWrite(kItemFastDrive, 0), 0);
    // The guide the screen asks for when the timer runs out, as its slot of the dialogs holds it
    // (a dialog of higher rank another screen left may be the one shown).
    constexpr uint32_t kFnGuideSlot = 10;
    constexpr uint16_t kOtherGuide = 5247;  // the monitor brightness's
    auto guide = []() -> uint16_t {
        dlg_DrawReq_FnGuide(kOtherGuide);  // refused while a dialog of higher rank shows, but kept
        if (APP_ArmDlgTimer() != 0) return 0;
        apptest::settle(1000);
        pump();
        return dlg_GetSlots()->slot[kFnGuideSlot].dlg_id;
    };
    struct Case {
        uint32_t cell, setting;
        uint8_t before;  // the dial's first click steps to the value after it
        uint32_t sub;
        uint8_t sub_value;
        uint16_t cell_guide, value_guide;
    };
    for (Case c : {Case{0, STG_PARAM_ID_DRIVE_MODE, 32, STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 82, 256, 262},
                   Case{9, STG_PARAM_ID_WB_MODE, 80, STG_PARAM_ID_WB_FLUORESCENT, 2, 1280, 1295},
                   Case{6, STG_PARAM_ID_USER_ISO_NUMBER, 56, STG_NO_SETTING, 0, 512, 515}}) {
        SCOPED_TRACE(c.setting);
        if (c.sub != STG_NO_SETTING) set(c.sub, c.sub_value);
        set(c.setting, c.before);
        open(2, c.cell);
        ASSERT_EQ(appStg_FnCell(), static_cast<int32_t>(c.cell));
        EXPECT_EQ(guide(), c.cell_guide);
        on(kPlus);
        ASSERT_EQ(now(), 3402);
        EXPECT_NE(value(c.setting), c.before);
        EXPECT_EQ(guide(), c.value_guide);
    }
}

// The stored custom white balance is a value of the white-balance cell: the dial reaches it
// after the colour temperature and steps on from it.
TEST_F(StgFnMenu, TheCustomWhiteBalanceIsOneOfTheSteps) {
    set(STG_PARAM_ID_WB_MODE, 240);
    open(2, 9);
    on(kPlus);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 160);
    on(kPlus);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 16) << "the custom balance is the last value";
    on(kMinus);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 160);
    on(kMinus);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 240);
}

}  // namespace

}  // namespace stg_fnmenu_test
