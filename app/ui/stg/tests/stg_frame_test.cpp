// The settings module's frame on the application task: the branch by settings kind, the
// live-view stop judgement and the module change a target names, the cancel factors of the
// entry and the high-priority rule of the long operations.
#include <gtest/gtest.h>

#include "app/core/app/app_status.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/tests/stg_fixture.h"

namespace {

constexpr uint32_t QVT_SW_PWER_OFF_EVENT = 3302, QVT_USB_IN_EVENT = 3801;
using stgtest::Requests;
using stgtest::StgMachine;

class StgFrame : public StgMachine {};

// The branch posts each kind's start; kinds rewritten for the recording screen set the
// direct-from-recording flag, the playback ones the from-playback flag; the date at boot is
// flagged. A kind without a row leaves for recording instead of leaving the module stuck.
TEST_F(StgFrame, TheBranchStartsTheKindsScreen) {
    struct Case {
        int32_t kind;
        uint32_t start;
        uint8_t direct, from_play, date_boot;
    } cases[] = {
        {3, QVT_STG_WB_START, 0, 0, 0},          {32, QVT_STG_DRIVE_START, 1, 0, 0},
        {33, QVT_STG_FLASH_START, 1, 0, 0},      {38, QVT_STG_EXPOSUREMODE_START, 1, 0, 0},
        {29, QVT_STG_DELETE_START, 0, 1, 0},     {36, QVT_STG_INDEX_START, 0, 1, 0},
        {14, QVT_STG_AREA_START, 0, 0, 1},       {21, QVT_STG_PLAYJUMP_START, 0, 0, 0},
        {17, QVT_STG_JUDGE_LV_OVF_CHG_START, 0, 0, 0}, {31, QVT_STG_JUDGE_LV_OVF_CHG_START, 0, 0, 0},
        {0, QVT_STG_JUDGE_LV_OVF_CHG_START, 0, 0, 0},
    };
    for (const Case& c : cases) {
        APP_SetTransInfoStgMenu(c.kind);
        evth_stgcmn_SetTargetID(0);
        Requests got = entering(STG_STATE_STGBRANCH);
        ASSERT_FALSE(got.empty()) << c.kind;
        EXPECT_EQ(got.front(), c.start) << c.kind;
        EXPECT_EQ(appstg_GetDirectRecFlag(), c.direct) << c.kind;
        EXPECT_EQ(appstg_GetFromPlayFlag(), c.from_play) << c.kind;
        EXPECT_EQ(appstg_GetDateBootFlag(), c.date_boot) << c.kind;
        if (c.start == QVT_STG_JUDGE_LV_OVF_CHG_START) {
            EXPECT_EQ(evth_stgcmn_GetTargetID(), 1) << c.kind;
        }
    }
}

// Kind 40 (back from the custom white balance) keeps both backups; any other kind clears them.
TEST_F(StgFrame, OnlyTheReturnFromCustomWhiteBalanceKeepsTheBackups) {
    const StgItem tree[] = {{0, STG_PARAM_ID_WB_MODE, 16, 0, nullptr}, STG_ITEM_LIST_END};
    mdl_stgcmn_BackupSetting(tree);
    mdl_stgcmn_BackupSettingPartial(tree);
    APP_SetTransInfoStgMenu(STG_KIND_FROM_CWB);
    entering(STG_STATE_STGBRANCH);
    EXPECT_EQ(main_setting_store_using, 1);
    EXPECT_EQ(partial_setting_store_using, 1);
    EXPECT_EQ(appstg_GetFromCwbFlag(), 1);
    APP_SetTransInfoStgMenu(3);
    entering(STG_STATE_STGBRANCH);
    EXPECT_EQ(main_setting_store_using, 0);
    EXPECT_EQ(partial_setting_store_using, 0);
    EXPECT_EQ(mdl_stgcmn_MainStore()[0].setting, 0u);
}

// The scene stand-in answers the live-view change with a marker event no state takes: the
// judgement's post is seen, and the module stays where it is.
constexpr uint32_t kChangeSeen = 12999;
class StgJudge : public StgMachine {
protected:
    void install_scenarios() override {
        scenegen::Program marker;
        marker.kind = 5;
        marker.key = QVT_CHG_LV_OVF;
        marker.actions = {{"param", {std::to_string(kChangeSeen)}}, {"fire", {}}};
        apptest::install_echo_scenario({marker}, [](uint32_t id) { return id == QVT_CHG_LV_OVF; });
    }
};

// The live-view stop judgement in the finder: the recording side, playback, menu, USB and
// power off go on to the module change; no target and targets above 58 go to recording. CEC standby (32)
// powers off like 30 and 31, so it goes on too. In live view the targets that leave it first
// switch the display off instead.
TEST_F(StgJudge, TheStopJudgementGoesOnForEveryTargetWithAModuleChange) {
    set(STG_PARAM_ID_LV_OVF_STATUS, 16);
    for (int32_t target : {1, 8, 21, 26, 39, 47, 55, 9, 19, 20, 30, 31, 32, 33, 38, 48, 54, 56, 58}) {
        evth_stgcmn_SetTargetID(target);
        EXPECT_EQ(entering(STG_STATE_JUDGE_LV_STOP), Requests{kChangeSeen}) << target;
    }
    // No target or an unknown one: back to recording rather than waiting in the judgement.
    for (int32_t target : {0, 59, 77}) {
        evth_stgcmn_SetTargetID(target);
        EXPECT_EQ(entering(STG_STATE_JUDGE_LV_STOP), Requests{kChangeSeen}) << target;
        EXPECT_EQ(evth_stgcmn_GetTargetID(), 1) << target;
    }
    set(STG_PARAM_ID_LV_OVF_STATUS, 34);
    evth_stgcmn_SetTargetID(32);
    EXPECT_EQ(entering(STG_STATE_JUDGE_LV_STOP), Requests{});
    EXPECT_NE(APP_GetDisplayBits() & 2u, 0u) << "the display goes off for the switch to the finder";
    evth_stgcmn_SetTargetID(3);
    EXPECT_EQ(entering(STG_STATE_JUDGE_LV_STOP), Requests{kChangeSeen});
}

// CEC standby goes through the judgement to the power-off change.
TEST_F(StgFrame, CecStandbyPowersTheCameraOff) {
    set(STG_PARAM_ID_LV_OVF_STATUS, 16);
    evth_stgcmn_SetTargetID(32);
    entering(STG_STATE_JUDGE_LV_STOP);
    EXPECT_EQ(APP_GetTopNextAppType(), 7);
    EXPECT_EQ(evth_GetListener(), evth_TopListener);
}

// A target that names another settings screen branches again inside the module.
TEST_F(StgFrame, AScreenTargetBranchesAgainWithItsKind) {
    APP_SetTransInfoStgMenu(8);
    evth_stgcmn_SetTargetID(46);
    EXPECT_EQ(entering(STG_STATE_CHG), (Requests{QVT_STG_TOPBRANCH_START, QVT_STG_STG_START}));
    EXPECT_EQ(APP_GetTransInfoStgMenu(), 3);
    EXPECT_EQ(now(), static_cast<int32_t>(STG_STATE_TOPBRANCH));
    EXPECT_EQ(evth_GetListener(), evth_StgListener);
    // An unknown target in the module change leaves for recording.
    evth_stgcmn_SetTargetID(99);
    entering(STG_STATE_CHG);
    EXPECT_NE(evth_GetListener(), evth_StgListener);
}

// Power off or USB while the entry switches the display: power off wins whatever the order,
// and the top branch then leaves at once.
TEST_F(StgJudge, PowerOffDuringTheEntryOutranksUsb) {
    set(STG_PARAM_ID_LV_OVF_STATUS, 16);
    APP_SetTransInfoStgMenu(3);
    struct Case {
        std::vector<uint32_t> events;
        int32_t target;
    } cases[] = {{{QVT_SW_PWER_OFF_EVENT, QVT_USB_IN_EVENT}, 31}, {{QVT_USB_IN_EVENT, QVT_SW_PWER_OFF_EVENT}, 31},
                 {{QVT_USB_IN_EVENT}, 20}};
    for (const Case& c : cases) {
        entering(STG_STATE_JUDGE_OVF_LV_CHG);
        EXPECT_EQ(evth_stgcmn_GetTargetID(), 0);
        for (uint32_t e : c.events) on(e);
        EXPECT_EQ(evth_stgcmn_GetTargetID(), c.target);
        EXPECT_EQ(entering(STG_STATE_TOPBRANCH), Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
    }
    entering(STG_STATE_JUDGE_OVF_LV_CHG);
    EXPECT_EQ(entering(STG_STATE_TOPBRANCH), Requests{QVT_STG_STG_START});
    APP_SetTransInfoStgMenu(0);
    EXPECT_EQ(entering(STG_STATE_TOPBRANCH), Requests{QVT_STG_FN_START});
}

// MENU in a screen opened straight from recording restores the backup and returns there; from
// elsewhere it returns to the menu.
TEST_F(StgFrame, MenuRestoresAndReturnsWhereTheScreenCameFrom) {
    const StgItem tree[] = {{0, STG_PARAM_ID_WB_MODE, 16, 0, nullptr}, STG_ITEM_LIST_END};
    set(STG_PARAM_ID_WB_MODE, 48);
    APP_SetTransInfoStgMenu(32);
    entering(STG_STATE_STGBRANCH);
    mdl_stgcmn_BackupSetting(tree);
    set(STG_PARAM_ID_WB_MODE, 16);
    EvthContext ctx{APP_GetCurrentContext(), nullptr, nullptr, 0, nullptr};
    int32_t params[1] = {3101};
    ctx.params = params;
    ctx.param_count = 1;
    EXPECT_EQ(evth_stgcmn_ChgMenu(&ctx), 0);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 1);
    EXPECT_EQ(value(STG_PARAM_ID_WB_MODE), 48);
    APP_SetTransInfoStgMenu(7);
    entering(STG_STATE_STGBRANCH);
    EXPECT_EQ(evth_stgcmn_ChgMenu(&ctx), 0);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 19);
}

// The long operations' rule: the higher of the pending and the new event wins.
TEST_F(StgFrame, TheHigherPriorityEventWins) {
    evth_stgcmn_SetTargetQvtEvent(0);
    EXPECT_EQ(evth_stgcmn_CheckHighPriorityEvent(QVT_USB_IN_EVENT), 0);
    EXPECT_EQ(evth_stgcmn_CheckHighPriorityEvent(3392), 20);
    EXPECT_EQ(evth_stgcmn_GetTargetQvtEvent(), QVT_USB_IN_EVENT);
    evth_stgcmn_SetTargetQvtEvent(3392);
    EXPECT_EQ(evth_stgcmn_CheckHighPriorityEvent(QVT_SW_PWER_OFF_EVENT), 31);
    EXPECT_EQ(evth_stgcmn_GetTargetQvtEvent(), QVT_SW_PWER_OFF_EVENT);
    EXPECT_EQ(evth_stgcmn_CheckHighPriorityEvent(3392), 31);
}

}  // namespace
