// The print-order screen on the application task: it always opens on select with the stored
// date imprint, edits only the setting cache until execute, refuses the date while release all
// is chosen, and from playback starts on its execute item.
#include <gtest/gtest.h>

#include "app/core/app/app_status.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"
#include "app/ui/stg/tests/stg_fixture.h"

namespace stg_dpof_test {

using stgtest::Requests;
using stgtest::StgMachine;

constexpr uint32_t kUp = 3121, kDown = 3124, kSet = 3133, kMenu = 3101, kDel = 3103;
constexpr int32_t kSetup = 0, kDate = 1, kExec = 2;

class StgDpof : public StgMachine {
protected:
    void open(int32_t kind = 22) {
        APP_SetTransInfoStgMenu(kind);
        ASSERT_EQ(entering(STG_STATE_STGBRANCH), (Requests{QVT_STG_DPOF_START}));
        ASSERT_EQ(entering(3521), (Requests{QVT_STG_LAYER1_START}));
        entering(3522);
        ASSERT_EQ(now(), 3522);
    }
    // SET on the item under the cursor opens its list.
    void open_list() {
        ASSERT_EQ(on(kSet), (Requests{QVT_STG_LAYER2_START}));
        entering(3523);
    }
    void back_to_items() { entering(3522); }
};

// A stored release all still opens on select; choosing release all in the cache leaves the
// store alone, and then DATE is refused; MENU in layer 2 keeps the cache as it was.
TEST_F(StgDpof, TheCacheHoldsTheChoicesUntilExecuteAndReleaseAllRefusesTheDate) {
    set(STG_PARAM_ID_DPOF_SETUP, 2);
    set(STG_PARAM_ID_DPOF_DATE_IMPRINT, 16);
    open();
    EXPECT_EQ(APP_StgCacheGet(STG_PARAM_ID_DPOF_SETUP), 1) << "the screen opens on select";
    EXPECT_EQ(APP_StgCacheGet(STG_PARAM_ID_DPOF_DATE_IMPRINT), 16) << "the date imprint as stored";
    open_list();
    on(kDown);
    EXPECT_EQ(on(kMenu), (Requests{QVT_STG_LAYER1_START}));
    back_to_items();
    EXPECT_EQ(APP_StgCacheGet(STG_PARAM_ID_DPOF_SETUP), 1) << "MENU in layer 2 writes nothing";
    open_list();
    on(kDown);
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_LAYER1_START}));
    back_to_items();
    EXPECT_EQ(APP_StgCacheGet(STG_PARAM_ID_DPOF_SETUP), 2);
    on(kDown);
    EXPECT_EQ(appStg_DpofItem(), kDate);
    EXPECT_EQ(on(kSet), Requests{}) << "no date list with release all";
    EXPECT_EQ(now(), 3522);
    EXPECT_EQ(on(kDown), Requests{}) << "EXEC and CANCEL are not reached from the menu";
    EXPECT_EQ(on(kMenu), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_EQ(value(STG_PARAM_ID_DPOF_SETUP), 2) << "the store keeps what it had";
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 19);
}

// Execute: select writes both settings and leaves for the playback selection; release all
// asks first.
TEST_F(StgDpof, ExecuteWritesBothSettingsAndLeavesOrAsks) {
    set(STG_PARAM_ID_DPOF_SETUP, 2);
    set(STG_PARAM_ID_DPOF_DATE_IMPRINT, 16);
    open();
    on(kDown);
    open_list();
    on(kDown);
    on(kSet);  // date off
    back_to_items();
    EXPECT_EQ(on(kDel), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_EQ(value(STG_PARAM_ID_DPOF_SETUP), 1);
    EXPECT_EQ(value(STG_PARAM_ID_DPOF_DATE_IMPRINT), 1);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 28);
    open();
    open_list();
    on(kDown);
    on(kSet);
    back_to_items();
    EXPECT_EQ(on(kDel), (Requests{QVT_STG_DLG_CHECK_START}));
    EXPECT_EQ(value(STG_PARAM_ID_DPOF_SETUP), 2);
}

// From playback the cursor starts on EXEC and reaches every item.
TEST_F(StgDpof, FromPlaybackTheCursorStartsOnExecute) {
    open(22);
    EXPECT_EQ(appStg_DpofItem(), kSetup);
    // Opened with the from-playback flag set (no settings kind of the branch sets it for this
    // screen: it is set here as a playback opener would).
    appstg_SetFromPlayFlag(1);
    ASSERT_EQ(entering(3521), (Requests{QVT_STG_LAYER1_START}));
    entering(3522);
    EXPECT_EQ(appStg_DpofItem(), kExec);
    on(kDown);
    EXPECT_EQ(on(kDown), Requests{}) << "CANCEL is the last";
    for (int i = 0; i < 3; ++i) on(kUp);
    EXPECT_EQ(appStg_DpofItem(), kSetup);
    EXPECT_EQ(on(kUp), Requests{});
    appstg_SetFromPlayFlag(0);
}

// The release-all confirmation is drawn again on every cursor key, the dials and the held keys
// too; the delete screen's confirmation only on the pressed arrows.
TEST_F(StgDpof, TheConfirmationIsDrawnAgainOnTheDialsAndHeldKeys) {
    constexpr uint32_t kUpRep = 3123, kDialPlus = 3401, kGripDialMinus = 3632;
    constexpr uint16_t kOther = 3351;
    set(STG_PARAM_ID_DPOF_SETUP, 2);
    open();
    open_list();
    on(kDown);
    on(kSet);
    back_to_items();
    ASSERT_EQ(on(kDel), (Requests{QVT_STG_DLG_CHECK_START}));
    entering(3526);
    ASSERT_EQ(dlg_GetLastRequestId(), 1294);
    for (uint32_t key : {kUpRep, kDialPlus, kGripDialMinus, kUp}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(dlg_DrawRequest(kOther, 0), 0);
        on(key);
        EXPECT_EQ(dlg_GetLastRequestId(), 1294);
        EXPECT_EQ(now(), 3526);
    }
    set(STG_PARAM_ID_PLAYMODE, 1);
    APP_SetTransInfoStgMenu(19);
    ASSERT_EQ(entering(STG_STATE_STGBRANCH), (Requests{QVT_STG_DELETE_START}));
    entering(3501);
    entering(3502);
    on(kDown);
    on(kSet);
    entering(3504);
    ASSERT_EQ(dlg_DrawRequest(kOther, 0), 0);
    on(kDialPlus);
    EXPECT_EQ(dlg_GetLastRequestId(), kOther) << "the dial does not touch the delete confirmation";
}

}  // namespace stg_dpof_test
