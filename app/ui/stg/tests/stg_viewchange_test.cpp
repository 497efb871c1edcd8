// The playback view change screen on the application task: the list stops at its ends, SET
// writes PLAYMODE and returns to playback in that view, movies are refused with dialog 3586
// while recording is active, and MENU does nothing when opened from playback.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/app/app_evth.h"
#include "app/evnt/evnt_mgr.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/tests/stg_fixture.h"

int32_t appStg_ViewChangeMdl_Value();

namespace stg_viewchange_test {

using stgtest::Requests;
using stgtest::StgMachine;

constexpr uint32_t kUp = 3121, kDown = 3124, kSet = 3133, kMenu = 3101;

class StgViewChange : public StgMachine {
protected:
    void open(int32_t kind) {
        APP_SetTransInfoStgMenu(kind);
        ASSERT_EQ(entering(STG_STATE_STGBRANCH), (Requests{QVT_STG_VIEWCHANGE_START}));
        entering(3571);
        ASSERT_EQ(now(), 3572);
    }
};

TEST_F(StgViewChange, SetWritesTheViewAndReturnsToPlayback) {
    set(STG_PARAM_ID_PLAYMODE, 5);  // neither value: the cursor starts on still
    open(34);
    EXPECT_EQ(appStg_ViewChangeMdl_Value(), 0);
    on(kUp);
    EXPECT_EQ(appStg_ViewChangeMdl_Value(), 0) << "up on still stays";
    on(kDown);
    on(kDown);
    EXPECT_EQ(appStg_ViewChangeMdl_Value(), 1) << "down on movie stays";
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_EQ(value(STG_PARAM_ID_PLAYMODE), 2);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 54) << "back to playback in the chosen view";
}

// Movies while recording is active: dialog 3586, SET closes it back to the list and nothing
// is written; from playback MENU does nothing.
TEST_F(StgViewChange, MoviesAreRefusedWhileRecording) {
    set(STG_PARAM_ID_PLAYMODE, 1);
    open(35);
    EVNT_STAT_SetAppActForRec(1, 1);
    on(kDown);
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_DLG_ERR_START}));
    EXPECT_EQ(now(), 3573);
    EXPECT_EQ(dlg_GetLastRequestFrom(), 346u);
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_LAYER1_START}));
    EXPECT_EQ(now(), 3572);
    EXPECT_EQ(value(STG_PARAM_ID_PLAYMODE), 1);
    EXPECT_EQ(on(kMenu), Requests{}) << "opened from playback";
    EVNT_STAT_SetAppActForRec(1, 0);
}

// The HDMI-CEC remote's arrows and select work the list as the camera's keys do, and select
// closes the error dialog; a redraw request outside playback redraws and passes the HDMI
// redraw on when one is pending.
TEST_F(StgViewChange, TheCecKeysWorkTheListAndARedrawPassesTheHdmiRedrawOn) {
    constexpr uint32_t kCecSelect = 3752, kCecUp = 3753, kCecDown = 3755, kHdmiRedraw = 4182, kHdmiRedrawEvent = 4183;
    set(STG_PARAM_ID_PLAYMODE, 1);
    open(34);
    on(kCecDown);
    EXPECT_EQ(appStg_ViewChangeMdl_Value(), 1);
    on(kCecUp);
    EXPECT_EQ(appStg_ViewChangeMdl_Value(), 0);
    on(kCecDown);
    EVNT_STAT_SetAppActForRec(1, 1);
    EXPECT_EQ(on(kCecSelect), (Requests{QVT_STG_DLG_ERR_START}));
    EXPECT_EQ(on(kCecSelect), (Requests{QVT_STG_LAYER1_START})) << "select closes the dialog";
    EVNT_STAT_SetAppActForRec(1, 0);
    APP_SetHdmiOutState(APP_HDMI_REDRAW);
    on(kHdmiRedraw);
    std::vector<uint32_t> posted = history();
    EXPECT_NE(std::find(posted.begin(), posted.end(), kHdmiRedrawEvent), posted.end());
    evth_HdmiReset();
    EXPECT_EQ(on(kCecSelect), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_EQ(value(STG_PARAM_ID_PLAYMODE), 2);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 54);
}

}  // namespace stg_viewchange_test
