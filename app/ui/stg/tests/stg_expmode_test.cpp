// The exposure mode screen on the application task: every move writes the mode and turns
// Grin Trigger off, the lists wrap, the scene list opens from its row, and a cancel writes the
// saved values back and returns to the menu page (kind 37) or to recording (kind 38).
#include <gtest/gtest.h>

#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_expmode.h"
#include "app/ui/stg/tests/stg_fixture.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace stg_expmode_test {

namespace {

using stgtest::Requests;
using stgtest::StgMachine;

constexpr uint32_t kUp = 3121, kDown = 3124, kSet = 3133, kMenu = 3101;
constexpr uint8_t kGrinOn = 16, kGrinOff = 1;

class StgExpMode : public StgMachine {
protected:
    // The branch with the kind, the init state and the display update (the scenario's answer
    // to the update request), whose layer start enters the layer state.
    void open(int32_t kind) {
        APP_SetTransInfoStgMenu(kind);
        ASSERT_EQ(entering(STG_STATE_STGBRANCH).front(), QVT_STG_EXPOSUREMODE_START);
        EXPECT_EQ(entering(3601), Requests{QVT_STG_EXPOSUREMODE_UPDATE_START});
        update();
    }
    void update() {
        entering(3603);
        ASSERT_EQ(now(), 3602);
    }
};

TEST_F(StgExpMode, EveryMoveWritesTheModeAndCancelRestoresItForTheMenu) {
    set(STG_PARAM_ID_MODE_DIAL, 3);
    set(STG_PARAM_ID_GRIN_TRIGGER, kGrinOn);
    open(37);
    EXPECT_EQ(appStg_ExpModeIndex(0), 7);
    on(kDown);
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), 2);
    EXPECT_EQ(value(STG_PARAM_ID_GRIN_TRIGGER), kGrinOff);
    on(kDown);
    on(kDown);
    EXPECT_EQ(appStg_ExpModeIndex(0), 0) << "down from the last row wraps to the first";
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), 64);
    on(kUp);
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), 1);
    EXPECT_EQ(on(kMenu), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), 3);
    EXPECT_EQ(value(STG_PARAM_ID_GRIN_TRIGGER), kGrinOn);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 19);
    // The menu change of target 19 opens the menu's page 16 for the exposure mode.
    evth_stgcmn_SetTargetID(19);
    entering(STG_STATE_CHG);
    EXPECT_EQ(APP_GetTransInfoMenu(), 16);
}

// Opened straight from recording (kind 38) a cancel returns there.
TEST_F(StgExpMode, CancelFromTheRecordingScreenReturnsThere) {
    set(STG_PARAM_ID_MODE_DIAL, 1);
    open(38);
    on(kDown);
    on(kMenu);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 1);
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), 1);
}

// The scene row writes the chosen scene; SET opens the scene list, whose moves write the
// scene and the mode; MENU there writes the saved scene back and returns to the main list on
// the scene row; SET on a mode leaves for recording with the mode kept.
TEST_F(StgExpMode, TheSceneListOpensFromItsRowAndCancelsBackToIt) {
    set(STG_PARAM_ID_SCENE_SELECT, 52);
    set(STG_PARAM_ID_MODE_DIAL, 64);
    open(37);
    on(kDown);
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), 52);
    EXPECT_EQ(on(kSet), Requests{QVT_STG_EXPOSUREMODE_UPDATE_START});
    update();
    EXPECT_EQ(appStg_ExpModeLevel(), 1);
    EXPECT_EQ(appStg_ExpModeIndex(1), 3);
    for (int i = 0; i < 4; ++i) on(kUp);
    EXPECT_EQ(appStg_ExpModeIndex(1), 7) << "up from the first scene wraps to the last";
    EXPECT_EQ(value(STG_PARAM_ID_SCENE_SELECT), 56);
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), 56);
    EXPECT_EQ(on(kMenu), Requests{QVT_STG_EXPOSUREMODE_UPDATE_START});
    EXPECT_EQ(value(STG_PARAM_ID_SCENE_SELECT), 52);
    update();
    EXPECT_EQ(appStg_ExpModeLevel(), 0);
    EXPECT_EQ(appStg_ExpModeIndex(0), 1);
    on(kDown);
    on(kDown);
    EXPECT_EQ(on(kSet), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 1);
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), 96);
}

// A mode outside the tables (65 where the store holds it, else 17, a mode the store knows and
// the screen does not list) starts on the first row.
TEST_F(StgExpMode, AModeOutsideTheTablesStartsOnTheFirstRow) {
    set(STG_PARAM_ID_MODE_DIAL, 3);
    open(37);
    ASSERT_EQ(appStg_ExpModeIndex(0), 7);
    if (evth_Stg_SetValue(STG_PARAM_ID_MODE_DIAL, 65) != 0) set(STG_PARAM_ID_MODE_DIAL, 17);
    update();
    EXPECT_EQ(appStg_ExpModeIndex(0), 0);
}

}  // namespace

}  // namespace stg_expmode_test
