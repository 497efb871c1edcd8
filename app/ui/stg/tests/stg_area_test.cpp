// The area setting screen on the application task: a stored zone outside the list starts on
// the first zone, LEFT and RIGHT wrap over the thirty, UP and DOWN toggle summer time, the
// confirmation writes the zone, and at the first start SET hands the zone to the date screen,
// whose confirmation writes it.
#include <gtest/gtest.h>

#include "app/sys/sys_timer.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_area.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_date.h"
#include "app/ui/stg/tests/stg_fixture.h"

namespace stg_area_test {

using stgtest::Requests;
using stgtest::StgMachine;

constexpr uint32_t kUp = 3121, kDown = 3124, kLeft = 3127, kRight = 3130, kSet = 3133, kExec = 4141;
constexpr uint8_t kTokyo = 19, kFiji = 25, kSamoa = 149;

class StgArea : public StgMachine {
protected:
    void open(int32_t kind) {
        APP_SetTransInfoStgMenu(kind);
        ASSERT_EQ(entering(STG_STATE_STGBRANCH), (Requests{QVT_STG_AREA_START}));
        entering(3701);  // its layer start is routed to the layer state
        ASSERT_EQ(now(), 3702);
    }
};

TEST_F(StgArea, AZoneOutsideTheListStartsOnTheFirstAndTheCursorWraps) {
    set(STG_PARAM_ID_TIMEZONE, 2);  // no zone of the list
    open(39);
    const StgAreaSts* sts = appStg_AreaMdl_Get();
    EXPECT_EQ(sts->index, 0);
    EXPECT_EQ(appStg_AreaMdl_ZoneValue(0), kSamoa);
    on(kLeft);
    EXPECT_EQ(sts->index, 29);
    EXPECT_EQ(appStg_AreaMdl_ZoneValue(sts->index), kFiji) << "Fiji/Wellington";
    on(kRight);
    EXPECT_EQ(sts->index, 0);
    uint8_t summer = sts->summer;
    on(kUp);
    EXPECT_NE(sts->summer, summer);
    on(kDown);
    EXPECT_EQ(sts->summer, summer) << "up and down both toggle";
    EXPECT_EQ(value(STG_PARAM_ID_TIMEZONE), 2) << "nothing written while the cursor moves";
}

// From the menu: "Tokyo/Seoul", SET, the dialog's confirmation writes TIMEZONE 19 and leaves
// for the menu.
TEST_F(StgArea, TheConfirmationWritesTheZone) {
    set(STG_PARAM_ID_TIMEZONE, 1);  // Lisbon/London, index 12
    open(39);
    for (int i = 0; i < 13; ++i) on(kRight);
    ASSERT_EQ(appStg_AreaMdl_ZoneValue(appStg_AreaMdl_Get()->index), kTokyo);
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_DATE_SETUP_CHECK_DLG_START}));
    EXPECT_EQ(now(), 3703);
    on(kExec);
    EXPECT_EQ(value(STG_PARAM_ID_TIMEZONE), kTokyo);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 19);
}

// The first start: the area's SET goes on to the date screen without writing the zone; the
// date's confirmation writes it and leaves for recording.
TEST_F(StgArea, AtTheFirstStartTheDateScreenWritesTheZone) {
    set(STG_PARAM_ID_TIMEZONE, 1);
    open(APP_START_STG_DATE_BOOT);
    for (int i = 0; i < 13; ++i) on(kRight);
    Requests posted = on(kSet);
    EXPECT_EQ(value(STG_PARAM_ID_TIMEZONE), 1) << "not written by the area screen";
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front(), QVT_STG_DATE_SETUP_START);
    EXPECT_EQ(now(), 3384) << "the date screen's set state";
    EXPECT_EQ(on(kSet), (Requests{QVT_STG_DATE_SETUP_CHECK_DLG_START}));
    EXPECT_EQ(now(), 3386);
    on(kExec);
    EXPECT_EQ(value(STG_PARAM_ID_TIMEZONE), kTokyo);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 1) << "recording";
}

// The set-request dialogs: outside the first start the area's passes on to the date screen
// and the date's to its set state at once; at the first start the area's sets the clock to
// the default date and asks, redraws on the keys, and its confirmation opens the date screen.
TEST_F(StgArea, TheSetRequestDialogsAskOnlyAtTheFirstStart) {
    open(39);
    Requests posted = entering(3704);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front(), QVT_STG_DATE_SETUP_START);
    EXPECT_EQ(now(), 3384) << "the date screen's set state";
    EXPECT_EQ(entering(3385), (Requests{QVT_STG_DATE_SETUP_START}));
    EXPECT_EQ(now(), 3384);

    // (This machine's clock cannot be set without the companion: the dialog asks all the same.)
    open(APP_START_STG_DATE_BOOT);
    EXPECT_EQ(entering(3704), Requests{}) << "the dialog waits";
    EXPECT_EQ(now(), 3704);
    EXPECT_EQ(dlg_GetLastRequestFrom(), 654u);
    EXPECT_EQ(on(kUp), Requests{});
    EXPECT_EQ(now(), 3704) << "the keys draw the dialog again";
    Requests confirmed = on(kExec);
    ASSERT_FALSE(confirmed.empty());
    EXPECT_EQ(confirmed.front(), QVT_STG_DATE_SETUP_START);
    EXPECT_EQ(now(), 3384);
}

// In the set-request dialog the shutter key leaves for recording and MENU too.
TEST_F(StgArea, TheSetRequestDialogsShutterAndMenuLeaveForRecording) {
    for (uint32_t key : {3051u, 3101u}) {
        open(APP_START_STG_DATE_BOOT);
        entering(3704);
        ASSERT_EQ(now(), 3704);
        on(key);
        EXPECT_EQ(evth_stgcmn_GetTargetID(), 1) << key << " leaves for recording";
    }
}

}  // namespace stg_area_test

namespace stg_area_test {

int32_t no_tick(uint8_t) { return 0; }

// Left through an exit key (here for the ISO screen), the screen leaves its clock timer to fire once and be given back;
// opening the screen again must not stop that number, which by then belongs to another owner.
TEST_F(StgArea, ReopeningDoesNotStopATimerItNoLongerOwns) {
    constexpr uint32_t kIsoKey = 3065;
    open(39);
    EXPECT_EQ(on(kIsoKey), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    entering(STG_STATE_JUDGE_LV_STOP);
    ASSERT_NE(now(), 3702);
    apptest::settle(1500);
    pump();
    std::vector<uint8_t> others;
    const SysTimerSetting hour{SYS_TIMER_MODE_PERIODIC, 3600 * 1000};
    for (uint8_t number = 0; SYS_TIMER_Start(&hour, no_tick, &number) == SYS_TIMER_OK;) others.push_back(number);
    ASSERT_FALSE(others.empty());
    open(39);
    for (uint8_t number : others) {
        uint32_t remain = 0;
        EXPECT_EQ(SYS_TIMER_GetRemain(number, &remain), SYS_TIMER_OK) << "timer " << int(number) << " was stopped";
        EXPECT_GT(remain, 60u * 1000) << "timer " << int(number) << " was stopped and given to the screen";
    }
    for (uint8_t number : others) SYS_TIMER_Stop(number);
}

}  // namespace stg_area_test
