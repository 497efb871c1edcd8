// The date and time screen: the value steps of its model (a table of dates), the column
// wrap, and on the application task the confirmation that writes the format, the summer-time
// flag and the clock with seconds 0, and MENU that writes nothing.
#include <gtest/gtest.h>

#include "app/core/cmn.h"
#include "app/sys/sys_rtc.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_date.h"
#include "app/ui/stg/tests/stg_fixture.h"

namespace stg_date_test {

using stgtest::StgMachine;

constexpr uint32_t kUp = 3121, kDown = 3124, kLeft = 3127, kRight = 3130, kSet = 3133, kMenu = 3101,
                   kExec = 4141;
constexpr uint32_t kSetStart = 12240, kCheckStart = 12241;

struct Step {
    const char* what;
    StgDateRecord from;  // format 0 (Y-M-D); the column names the field
    int32_t delta;
    uint16_t year;
    uint8_t month, day, hour, minute, summer;
};

StgDateRecord at(uint16_t y, uint8_t mo, uint8_t d, uint8_t h, uint8_t mi, int32_t column, uint8_t summer = 0) {
    StgDateRecord r{};
    r.year = y;
    r.month = mo;
    r.day = d;
    r.hour = h;
    r.minute = mi;
    r.summer = summer;
    r.column = column;
    return r;
}

// Columns of Y-M-D: 0 summer time, 1 year, 2 month, 3 day, 4 hour, 5 minute, 6 format.
const Step kSteps[] = {
    {"29 Feb 2012, year + 1", at(2012, 2, 29, 9, 0, 1), 1, 2013, 2, 28, 9, 0, 0},
    {"29 Feb 2012, year - 1", at(2012, 2, 29, 9, 0, 1), -1, 2011, 2, 28, 9, 0, 0},
    {"28 Feb 2037, year + 1 wraps to 2010", at(2037, 2, 28, 9, 0, 1), 1, 2010, 2, 28, 9, 0, 0},
    {"2010, year - 1 wraps to 2037", at(2010, 6, 1, 9, 0, 1), -1, 2037, 6, 1, 9, 0, 0},
    {"31 Mar 2012, month - 1 (leap)", at(2012, 3, 31, 9, 0, 2), -1, 2012, 2, 29, 9, 0, 0},
    {"31 Mar 2013, month - 1", at(2013, 3, 31, 9, 0, 2), -1, 2013, 2, 28, 9, 0, 0},
    {"December, month + 1 wraps", at(2013, 12, 5, 9, 0, 2), 1, 2013, 1, 5, 9, 0, 0},
    {"31 Jan, day + 1 wraps", at(2013, 1, 31, 9, 0, 3), 1, 2013, 1, 1, 9, 0, 0},
    {"1 Feb 2012, day - 1 wraps to 29", at(2012, 2, 1, 9, 0, 3), -1, 2012, 2, 29, 9, 0, 0},
    {"hour 23 + 1", at(2013, 1, 1, 23, 0, 4), 1, 2013, 1, 1, 0, 0, 0},
    {"minute 0 - 1", at(2013, 1, 1, 5, 0, 5), -1, 2013, 1, 1, 5, 59, 0},
    {"summer time on at 23:30 on 31 Dec 2037", at(2037, 12, 31, 23, 30, 0), 1, 2010, 1, 1, 0, 30, 1},
    {"summer time off at 00:30 on 1 Jan 2010", at(2010, 1, 1, 0, 30, 0, 1), 1, 2037, 12, 31, 23, 30, 0},
};

TEST(StgDateModel, EachStepKeepsADateOfTheCalendar) {
    // The Y-M-D column list: the format column stepped round to format 0.
    StgDateRecord ymd{};
    appStg_DateMdl_Load(&ymd, false);
    ymd.column = STG_DATE_COLUMNS - 1;
    while (ymd.format != 0) appStg_DateMdl_Step(&ymd, 1);
    for (const Step& s : kSteps) {
        StgDateRecord r = s.from;
        r.format = 0;
        r.order = ymd.order;
        ASSERT_EQ(appStg_DateMdl_Step(&r, s.delta), 0) << s.what;
        EXPECT_EQ(r.year, s.year) << s.what;
        EXPECT_EQ(r.month, s.month) << s.what;
        EXPECT_EQ(r.day, s.day) << s.what;
        EXPECT_EQ(r.hour, s.hour) << s.what;
        EXPECT_EQ(r.minute, s.minute) << s.what;
        EXPECT_EQ(r.summer, s.summer) << s.what;
    }
}

TEST(StgDateModel, TheColumnWrapsAndTheFormatOrdersTheFields) {
    StgDateRecord r{};
    appStg_DateMdl_Load(&r, false);
    r.column = 0;
    appStg_DateMdl_Column(&r, -1);
    EXPECT_EQ(r.column, 6);
    appStg_DateMdl_Column(&r, 1);
    EXPECT_EQ(r.column, 0);
    // Format up from Y-M-D: M-D-Y, whose first date column is the month.
    r.column = 6;
    int32_t before = r.format;
    appStg_DateMdl_Step(&r, 1);
    EXPECT_EQ(r.format, (before + 1) % 3);
    EXPECT_EQ(r.column, 6) << "the cursor column stays";
    EXPECT_EQ(appStg_DateMdl_DaysOf(2000, 2), 29);
    EXPECT_EQ(appStg_DateMdl_DaysOf(2100, 2), 28);
    EXPECT_EQ(appStg_DateMdl_DaysOf(2013, 13), 0);
}

class StgDate : public StgMachine {
protected:
    // The scene stand-in echoes the requests: the test enters the states they lead to.
    void open() {
        APP_SetTransInfoStgMenu(13);
        ASSERT_EQ(entering(STG_STATE_STGBRANCH), (stgtest::Requests{12213}));
        ASSERT_EQ(entering(3383), (stgtest::Requests{kSetStart}));
        entering(3384);
    }
};

// The year and the format edited, SET and the confirmation: the format, summer time and the
// clock are written (seconds 0), and the screen leaves for the menu.
TEST_F(StgDate, TheConfirmationWritesTheClockAndTheFormat) {
    open();
    StgDateRecord* r = appStg_DateMdl_Get();
    uint16_t year = r->year;
    on(kRight);  // the year
    on(kUp);
    EXPECT_EQ(r->year, year == STG_DATE_YEAR_LAST ? STG_DATE_YEAR_FIRST : year + 1);
    on(kLeft);
    on(kLeft);  // the format
    on(kDown);
    int32_t format = r->format;
    StgDateRecord expected = *r;
    ASSERT_EQ(on(kSet), (stgtest::Requests{kCheckStart}));
    entering(3386);
    on(kExec);
    EXPECT_EQ(value(STG_PARAM_ID_DATETIME_FORMAT), format + 1);
    uint8_t chosen = 0;
    ASSERT_EQ(STG_GetValue(1, STG_PARAM_ID_DATETIME_FORMAT, &chosen), STG_OK);
    EXPECT_EQ(chosen, format + 1) << "the user's value too, which the next start brings back";
    SysRtcDateTime clock{};
    ASSERT_EQ(SYS_RTC_GetDateTime(&clock), 0);
    EXPECT_EQ(clock.year, expected.year);
    EXPECT_EQ(clock.month, expected.month);
    EXPECT_EQ(clock.day, expected.day);
    EXPECT_EQ(clock.hour, expected.hour);
    EXPECT_EQ(clock.minute, expected.minute);
    EXPECT_LE(clock.second, 1) << "saved with seconds 0";
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 19) << "back to the menu";
}

// MENU in the set state writes nothing; MENU in the dialog returns to the set state.
TEST_F(StgDate, MenuWritesNothing) {
    uint8_t format = value(STG_PARAM_ID_DATETIME_FORMAT);
    open();
    on(kLeft);  // the format
    on(kUp);
    ASSERT_EQ(on(kSet), (stgtest::Requests{kCheckStart}));
    entering(3386);
    EXPECT_EQ(on(kMenu), (stgtest::Requests{kSetStart})) << "the dialog's MENU goes back to the set state";
    entering(3384);
    on(kMenu);
    EXPECT_EQ(value(STG_PARAM_ID_DATETIME_FORMAT), format);
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 19);
}

// At the first start the date screen reads the stored default date; one that cannot be read
// keeps the screen out of its set state, and MENU and the shutter still leave it.
TEST_F(StgDate, AClockThatCannotBeReadKeepsTheInitStateButItsKeysLeave) {
    ASSERT_EQ(CMN_BkupWrite(0x1108B00, 0x1FF), 0) << "the default date's month out of its byte";
    APP_SetTransInfoStgMenu(14);
    entering(STG_STATE_STGBRANCH);
    EXPECT_EQ(entering(3383), stgtest::Requests{}) << "no set state";
    EXPECT_EQ(now(), 3383);
    on(3051);  // the half press
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 1) << "the shutter leaves for recording";
    APP_SetTransInfoStgMenu(0);
    entering(3383);
    on(kMenu);
    EXPECT_EQ(APP_GetTransInfoStgMenu(), 14) << "MENU goes back to the area screen";
}

// The dialogs leave through the exit keys too: the mode dial and the lens from the date
// confirmation, the area confirmation and the first start's set-request dialog; the AE-lock
// key of a confirmation goes back to recording without the lock; the grip's EV key of the set
// state leaves for the exposure compensation.
TEST_F(StgDate, TheDialogsLeaveThroughTheExitKeys) {
    constexpr uint32_t kModeP = 3451, kAel = 3061, kLensDetach = 3381, kGripEv = 3621;
    struct Case {
        int32_t kind;
        uint32_t state, key;
        int32_t target;
    };
    for (Case c : {Case{13, 3386, kModeP, 5}, Case{13, 3386, kAel, 1}, Case{13, 3386, kLensDetach, 6},
                   Case{39, 3703, kModeP, 5}, Case{39, 3703, kAel, 1}, Case{14, 3704, kModeP, 5},
                   Case{14, 3704, kLensDetach, 6}, Case{13, 3384, kGripEv, 25}}) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " key " << c.key);
        APP_SetTransInfoStgMenu(c.kind);
        entering(STG_STATE_STGBRANCH);
        entering(c.state);
        ASSERT_EQ(now(), static_cast<int32_t>(c.state));
        evth_stgcmn_SetTargetID(0);
        EXPECT_EQ(on(c.key), (stgtest::Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
        EXPECT_EQ(evth_stgcmn_GetTargetID(), c.target);
    }
}

// The grip's dial moves the column of the set state and draws the confirmation again, as the
// date's own keys and dial do; so it draws the area confirmation.
TEST_F(StgDate, TheGripDialMovesTheColumnAndRedrawsTheConfirmations) {
    constexpr uint32_t kGripPlus = 3631, kGripMinus = 3632;
    open();
    StgDateRecord* r = appStg_DateMdl_Get();
    ASSERT_EQ(r->column, 0);
    on(kGripMinus);
    EXPECT_EQ(r->column, 6) << "the column wraps";
    on(kGripPlus);
    EXPECT_EQ(r->column, 0);
    on(kGripPlus);
    EXPECT_EQ(r->column, 1);
    for (int32_t kind : {13, 39}) {
        SCOPED_TRACE(kind);
        uint32_t check = kind == 13 ? 3386 : 3703;
        uint16_t dialog = kind == 13 ? 1793 : 1805;
        APP_SetTransInfoStgMenu(kind);
        entering(STG_STATE_STGBRANCH);
        entering(kind == 13 ? 3383 : 3701);
        entering(check);
        for (uint32_t key : {kGripPlus, kGripMinus}) {
            ASSERT_EQ(dlg_DrawRequest(3351, 0), 0);
            ASSERT_EQ(dlg_GetSlots()->slot[0].dlg_id, 3351);
            on(key);
            // The normal dialogs' slot (an error another screen left may be the one shown).
            EXPECT_EQ(dlg_GetSlots()->slot[0].dlg_id, dialog) << key;
            EXPECT_EQ(now(), static_cast<int32_t>(check));
        }
    }
}

}  // namespace stg_date_test
