// The slideshow settings screen on the application task: the cursor's items in the folder and
// the date views, the movie types without contents refused, the still type reset at each
// entry, and the start's targets.
#include <gtest/gtest.h>

#include "app/core/app/app_status.h"
#include "app/evnt/evnt_mgr.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"
#include "app/ui/stg/tests/stg_fixture.h"

namespace stg_slide_test {

using stgtest::Requests;
using stgtest::StgMachine;

constexpr uint32_t kUp = 3121, kDown = 3124, kSet = 3133, kDel = 3103;

class StgSlide : public StgMachine {
protected:
    void open(int32_t kind) {
        APP_SetTransInfoStgMenu(kind);
        ASSERT_EQ(entering(STG_STATE_STGBRANCH), (Requests{QVT_STG_SLIDESHOW_START}));
        ASSERT_EQ(entering(3551), (Requests{QVT_STG_LAYER1_START}));
        entering(3552);
        ASSERT_EQ(now(), 3552);
    }
};

// In the date view from the menu the cursor moves only between repeat and the movie type; a
// movie type whose codec has no contents is refused in layer 2 and the cache keeps its value.
TEST_F(StgSlide, TheDateViewOffersTheMovieTypeAndRefusesOneWithoutContents) {
    set(STG_PARAM_ID_PLAYMODE, 2);
    open(28);
    EXPECT_EQ(appStg_SlideItem(), 0);
    on(kDown);
    EXPECT_EQ(appStg_SlideItem(), 1);
    EXPECT_EQ(on(kDown), Requests{}) << "the still type is not offered in the date view";
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_LAYER2_START}));
    entering(3553);
    on(kDown);  // AVCHD: the media database has no contents of it
    uint8_t cached = APP_StgCacheGet(STG_PARAM_ID_SLIDE_SHOW_CODECTYPE);
    EXPECT_EQ(on(kSet), Requests{}) << "refused: the screen stays";
    EXPECT_EQ(now(), 3553);
    EXPECT_EQ(APP_StgCacheGet(STG_PARAM_ID_SLIDE_SHOW_CODECTYPE), cached);
}

// Every entry resets the cached still type to "all"; from the menu DEL starts the slideshow
// (target 18) after writing the cache; SET on the interval opens its list.
TEST_F(StgSlide, EachEntryResetsTheStillTypeAndDelStartsFromTheMenu) {
    set(STG_PARAM_ID_PLAYMODE, 1);
    set(STG_PARAM_ID_SLIDE_SHOW_IMG_TYPE, 2);
    open(28);
    EXPECT_EQ(APP_StgCacheGet(STG_PARAM_ID_SLIDE_SHOW_IMG_TYPE), 1);
    on(kDown);
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_LAYER2_START}));
    entering(3553);
    on(kDown);
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_LAYER1_START}));
    entering(3552);
    EXPECT_EQ(APP_StgCacheGet(STG_PARAM_ID_SLIDE_SHOW_INTERVAL), 3) << "the second interval in the cache";
    EXPECT_EQ(on(kDel), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 18);
    EXPECT_EQ(value(STG_PARAM_ID_SLIDE_SHOW_INTERVAL), 3);
    EXPECT_EQ(value(STG_PARAM_ID_SLIDE_SHOW_IMG_TYPE), 1);
}

// From playback the cursor starts on EXEC, DEL does nothing and SET on EXEC starts (48).
TEST_F(StgSlide, FromPlaybackOnlySetOnExecuteStarts) {
    set(STG_PARAM_ID_PLAYMODE, 1);
    open(30);
    EXPECT_EQ(appStg_SlideItem(), 3);
    EXPECT_EQ(on(kDel), Requests{});
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 48);
    open(30);
    on(kDown);
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 35) << "CANCEL from playback";
}

}  // namespace stg_slide_test
