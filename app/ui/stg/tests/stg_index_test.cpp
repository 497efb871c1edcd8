// The index and one-frame display screens: the first item follows the playback module's index
// type or PLAYDISP, SET leaves for the playback transition of the item, the FUNC key is
// swallowed and MENU does nothing when the screen was opened from playback.
#include <gtest/gtest.h>

#include "app/core/cmn.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"
#include "app/ui/stg/tests/stg_fixture.h"

namespace stg_index_test {

using stgtest::Requests;
using stgtest::StgMachine;

constexpr uint32_t kUp = 3121, kDown = 3124, kSet = 3133, kMenu = 3101, kFunc = 3116;
constexpr uint32_t kIndexTypeItem = 0x2120100;  // the playback module's index display type

class StgIndex : public StgMachine {
protected:
    void TearDown() override {
        CMN_BkupWrite(kIndexTypeItem, 0);
        StgMachine::TearDown();
    }
    void open(int32_t kind) {
        APP_SetTransInfoStgMenu(kind);
        bool one = kind == STG_KIND_ONE_FRAME;
        ASSERT_EQ(entering(STG_STATE_STGBRANCH), (Requests{one ? QVT_STG_ONEFRAME_START : QVT_STG_INDEX_START}));
        uint32_t init = one ? 3531 : 3541;
        ASSERT_EQ(entering(init), (Requests{QVT_STG_LAYER1_START}));
        entering(init + 1);
        ASSERT_EQ(now(), static_cast<int32_t>(init + 1));
    }
};

TEST_F(StgIndex, TheFirstItemFollowsTheIndexTypeAndPlaydisp) {
    struct IndexCase {
        uint32_t type;
        int32_t item;
    };
    for (IndexCase c : {IndexCase{3, 0}, IndexCase{0, 0}, IndexCase{1, 1}}) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(CMN_BkupWrite(kIndexTypeItem, c.type), 0);
        open(24);
        EXPECT_EQ(appStg_IndexItem(false), c.item);
    }
    struct OneCase {
        uint8_t playdisp;
        int32_t item;
    };
    for (OneCase c : {OneCase{17, 2}, OneCase{1, 1}, OneCase{16, 0}}) {
        SCOPED_TRACE(c.playdisp);
        set(STG_PARAM_ID_PLAYDISP, c.playdisp);
        open(STG_KIND_ONE_FRAME);
        EXPECT_EQ(appStg_IndexItem(true), c.item);
    }
}

// The items stop at their ends; SET leaves for the transition of the item: 15/16 for the
// index, 10/11/12 for the one-frame display.
TEST_F(StgIndex, SetLeavesForThePlaybackTransitionOfTheItem) {
    set(STG_PARAM_ID_PLAYDISP, 16);
    open(STG_KIND_ONE_FRAME);
    EXPECT_EQ(on(kUp), Requests{});
    on(kDown);
    on(kDown);
    EXPECT_EQ(on(kDown), Requests{}) << "the last item stays";
    EXPECT_EQ(on(kFunc), Requests{}) << "FUNC is swallowed";
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 12);
    ASSERT_EQ(CMN_BkupWrite(kIndexTypeItem, 3), 0);
    open(24);
    on(kDown);
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 16);
}

TEST_F(StgIndex, MenuDoesNothingWhenOpenedFromPlayback) {
    open(36);
    EXPECT_EQ(on(kMenu), Requests{});
    EXPECT_EQ(now(), 3542);
    open(24);
    EXPECT_EQ(on(kMenu), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 19);
}

}  // namespace stg_index_test
