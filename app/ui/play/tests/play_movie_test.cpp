// The movie play screen on the application task: the media server's answers arrive as its
// events with their records, the scene stand-in hands every posted scene event back, and a
// case enters the states the playback scenario would answer with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/ui/osd_tables.h"
#include "app/core/app/tests/app_fixture.h"
#include "app/evnt/evnt_mgr.h"
#include "app/playsrv/play_still_local.h"
#include "app/ui/dlg.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_idx.h"
#include "app/ui/play/play_local.h"
#include "app/ui/play/play_movie.h"
#include "app/ui/play/play_sel.h"
#include "connect/prtctrl/pb_print.h"
#include "connect/prtctrl/prt_ctrl.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_mprctrl.h"
#include "mprsrv/src/cmn/mprsrv_tc.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "main/mprindex/mprindex.h"

namespace play_movie_test {

// ---- the model and the display's texts, without the task ---------------------------------------

TEST(MovieModel, AHeldExitTypeGivesWayOnlyToAHigherPriority) {
    struct Row {
        std::vector<uint32_t> asked;
        uint32_t held;
    };
    const Row rows[] = {
        {{12, 21}, 21},       // USB after the menu key
        {{23, 12}, 23},       // the menu key after power off
        {{1, 21, 23}, 23},    // each higher one in turn
        {{21, 38}, 21},       // equal priorities: the first stays
        {{6, 25, 1}, 1},      // 6 < 24/25 < 1
        {{35, 34, 36, 37}, 35},  // types without a priority never replace a held one
        {{12, 35}, 12},
    };
    for (const Row& r : rows) {
        app_MoviePlay_InitModel();
        for (uint32_t t : r.asked) app_MoviePlay_SetExitType(t);
        EXPECT_EQ(app_MoviePlay_GetExitType(), r.held) << r.asked.front() << " first";
    }
    EXPECT_EQ(app_MoviePlay_ExitPriority(23), 0x7FFFFFFFu);
    EXPECT_EQ(app_MoviePlay_ExitPriority(99), 0u);
}

// The codec beside the movie's size: the three codec types the camera records, none for
// another type (whose drawing fails and leaves the object blank).
TEST(MovieModel, TheCodecTextOfEachCodecType) {
    struct Row {
        uint32_t codec;
        const char* text;
    };
    for (const Row& r : {Row{1, "AVCHD"}, Row{2, "MP4"}, Row{4, "MPEG-4"}, Row{0, ""}, Row{3, ""}, Row{5, ""}}) {
        EXPECT_STREQ(view_MovieCodecText(r.codec), r.text) << r.codec;
    }
    EXPECT_EQ(view_SetOsd_CodecType(nullptr, 1, 2), 1) << "no root";
}

// The movie screens' key guide by the state and the output: the panel's and the HDMI output's
// string of each state that has one, none in the others; every string has its text.
TEST(MovieModel, TheKeyGuideOfEachStateOnThePanelAndOnHdmi) {
    struct Row {
        uint32_t state;
        uint16_t panel, hdmi;
    };
    constexpr uint16_t kNone = PLAY_MOVIE_GUIDE_NONE;
    const Row rows[] = {
        {PLAY_MOVIE_PLAY, 1915, 1917},     {PLAY_MOVIE_PAUSE, 1914, 1912},    {PLAY_MOVIE_REV, 1923, 1925},
        {PLAY_MOVIE_CUE, 1919, 1921},      {PLAY_MOVIE_SLOW_REV, 1914, 1912}, {PLAY_MOVIE_SLOW_FWD, 1914, 1912},
        {PLAY_MOVIE_ERROR, 1914, 1912},    {PLAY_MSLD_PLAY, 1932, 1931},      {8086, 1932, 1931},
        {PLAY_MSLD_VOLUME, 1932, 1931},    {PLAY_MSLD_ERROR, 1932, 1931},     {PLAY_MSLA_PLAY, 1932, 1931},
        {8106, 1932, 1931},                {PLAY_MSLA_VOLUME, 1932, 1931},    {PLAY_MSLA_ERROR, 1932, 1931},
        {PLAY_MOVIE_READY, kNone, kNone},  {PLAY_MOVIE_VOLUME, kNone, kNone}, {PLAY_MOVIE_NO_CONTENTS, kNone, kNone},
        {PLAY_MSLD_PREPARE, kNone, kNone}, {PLAY_MSLD_WAIT, kNone, kNone},    {PLAY_MSLA_INHIBIT, kNone, kNone},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(view_GetMovieGuideString(r.state, 0), r.panel) << r.state;
        for (uint32_t kind : {1u, 2u, 4u}) EXPECT_EQ(view_GetMovieGuideString(r.state, kind), r.hdmi) << r.state << " on " << kind;
        if (r.panel != kNone) {
            EXPECT_NE(kOsdStringsEnglish[r.panel], nullptr) << r.panel;
            EXPECT_NE(kOsdStringsEnglish[r.hdmi], nullptr) << r.hdmi;
        }
    }
    EXPECT_EQ(view_SetOsd_MovieGuide(nullptr, 1, PLAY_MOVIE_PLAY), 1) << "no root";
}

TEST(MovieModel, WidePicturesAndTheRecordingDateInItsThreeForms) {
    struct Size {
        uint32_t w, h;
        bool wide;
    };
    for (const Size& s : {Size{1920, 1080, true}, Size{1440, 1080, true}, Size{1280, 720, true},
                          Size{640, 480, false}, Size{0, 0, true}, Size{1440, 1088, false}}) {
        EXPECT_EQ(app_MoviePlay_IsWide(s.w, s.h), s.wide) << s.w << "x" << s.h;
    }
    auto date = [](uint16_t year, uint8_t month, uint8_t day, uint8_t form) {
        uint8_t bytes[12] = {};
        std::memcpy(bytes + 2, &year, 2);
        bytes[4] = month;
        bytes[5] = day;
        uint32_t creation[3];
        std::memcpy(creation, bytes, sizeof creation);
        char out[12];  // as small as the longest form allows
        view_MovieDateText(creation, form, out, sizeof out);
        return std::string(out);
    };
    EXPECT_EQ(date(2026, 12, 15, 1), "2026-12-15");
    EXPECT_EQ(date(2026, 12, 15, 2), "DEC-15-2026");
    EXPECT_EQ(date(2026, 12, 15, 3), "15-12-2026");
    EXPECT_EQ(date(2026, 13, 15, 2), "###-15-2026") << "a month outside 1-12";
    EXPECT_EQ(date(65535, 0, 255, 2), "###-255-655") << "cut at the buffer";
    EXPECT_EQ(date(0, 0, 0, 1), "") << "no date";
}

// ---- the screen ----------------------------------------------------------------------------------

class MoviePlay : public apptest::AppMachine {
protected:
    void SetUp() override {
        AppMachine::SetUp();
        boot();
        evth_SetListener(evth_PlayListener);
        evth_play_init();
        APP_DbgEventHistoryClear();
    }
    // A delete asked for and not carried out leaves its dialog pending for the playback's next
    // dialog entry: none is left for the next case.
    void TearDown() override {
        play_SetDeleteDlg(4096);
        AppMachine::TearDown();
    }
    // The movie screen's scene events a step posted, in order.
    static std::vector<uint32_t> posted() {
        std::vector<uint32_t> out;
        for (uint32_t e : history())
            if ((e >= 8401 && e <= 8441) || e == QVT_MOVIE_VOLUME || e == QVT_CHG_STATE_PROC_START || e == QVT_PROGRESS_START ||
                (e >= QVT_ERROR_DIALOG_START && e <= QVT_SELECT_DIALOG_START))
                out.push_back(e);
        return out;
    }
    static std::vector<uint32_t> entering(uint32_t state) {
        APP_DbgEventHistoryClear();
        enter(state);
        pump();
        return posted();
    }
    static std::vector<uint32_t> on(uint32_t event) {
        APP_DbgEventHistoryClear();
        scene({event});
        pump();
        return posted();
    }
    // A media server event with its record.
    static std::vector<uint32_t> answer(uint32_t event, std::vector<uint32_t> words) {
        std::memset(APP_CurrentEventData, 0, 120);
        std::memcpy(APP_CurrentEventData, words.data(), words.size() * 4);
        return on(event);
    }
    static int32_t now() { return evth_GetNowState(APP_TYPE_PLAY); }
    static bool apo_bit() { return (EVNT_STAT_GetAppStatus() & 0x20u) != 0; }

    // The content record of a 1440 x 1080 movie of 10 s recorded on 2026-12-15, second of three.
    static std::vector<uint32_t> content(uint32_t result, uint32_t protect_info = 0) {
        std::vector<uint32_t> r(15, 0);
        r[0] = result;
        r[5] = protect_info;  // 1 read-write, 0 read-only
        r[1] = 1;
        r[2] = 2;
        r[3] = 1440;
        r[4] = 1080;
        uint8_t time[12] = {0, 0, 0xEA, 0x07, 12, 15, 10, 30, 5, 0, 0, 0};
        std::memcpy(&r[6], time, 12);
        r[10] = 10000;
        r[11] = 1;
        return r;
    }
    // Through the entry and the preparation to the ready state, paused on the first picture.
    void to_ready(uint32_t protect_info = 0) {
        ASSERT_EQ(entering(PLAY_MOVIE_ENTER), std::vector<uint32_t>{});
        ASSERT_EQ(answer(QVT_MPR_PLAY_ENTER_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_PREPARE});
        // No card in this machine: the preparation leaves for the no-card dialog.
        ASSERT_EQ(entering(PLAY_MOVIE_PREPARE), std::vector<uint32_t>{QVT_MOVIE_LEAVE});
        EXPECT_EQ(app_MoviePlay_GetExitType(), 25u);
        EXPECT_EQ(play_GetDlgKind(), 1u);
        // As with a card: the content's information, the play request, its answer.
        app_MoviePlay_InitModel();
        ASSERT_EQ(answer(QVT_MPR_CONTENT_INFO2_FIN, content(0, protect_info)), std::vector<uint32_t>{QVT_MOVIE_START});
        ASSERT_EQ(entering(PLAY_MOVIE_START), std::vector<uint32_t>{});
        ASSERT_EQ(answer(QVT_MPR_PLAY_MOVIE_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_READY});
        entering(PLAY_MOVIE_READY);
        ASSERT_EQ(now(), static_cast<int32_t>(PLAY_MOVIE_READY));
    }
    // A speed key in a running state: through the wait state to the state its answer names.
    void speed(uint32_t key, uint32_t event, uint32_t state) {
        ASSERT_EQ(on(key), std::vector<uint32_t>{QVT_MOVIE_WAIT}) << key << " in " << now();
        entering(PLAY_MOVIE_WAIT);
        ASSERT_EQ(answer(QVT_MPR_CHG_SPEED_FIN, {0}), std::vector<uint32_t>{event}) << key;
        entering(state);
        ASSERT_EQ(now(), static_cast<int32_t>(state));
    }
};

TEST_F(MoviePlay, TheMovieOpensPausedThenPlaysAndRunsTheTrickSpeeds) {
    to_ready();
    EXPECT_FALSE(apo_bit());
    const PlayMovieItems* items = app_MoviePlay_GetItems();
    EXPECT_EQ(items->width, 1440u);
    EXPECT_EQ(items->total, 10000u);
    EXPECT_EQ(items->seq_in_media, 2u);
    PlayMovieOsd osd{};
    view_MovieOsdTexts(PLAY_MOVIE_READY, &osd);
    EXPECT_STREQ(osd.status, "Paused");
    EXPECT_STREQ(osd.time, "0:00:00 / 0:00:10");
    EXPECT_STREQ(osd.date, "2026-12-15");

    speed(QVT_KEY_SET, QVT_MOVIE_PLAY, PLAY_MOVIE_PLAY);
    EXPECT_TRUE(apo_bit()) << "the auto power off waits while the movie plays";
    answer(QVT_MPR_PB_TIME, {3000, 10000});
    view_MovieOsdTexts(PLAY_MOVIE_PLAY, &osd);
    EXPECT_STREQ(osd.status, "Playing");
    EXPECT_STREQ(osd.time, "0:00:03 / 0:00:10");
    EXPECT_EQ(osd.percent, 30u);
    speed(3401, QVT_MOVIE_CUE, PLAY_MOVIE_CUE);
    speed(3402, QVT_MOVIE_REV, PLAY_MOVIE_REV);
    speed(QVT_KEY_SET, QVT_MOVIE_PLAY, PLAY_MOVIE_PLAY);
    speed(QVT_KEY_SET, QVT_MOVIE_PAUSE, PLAY_MOVIE_PAUSE);
    EXPECT_FALSE(apo_bit());
    speed(3401, QVT_MOVIE_SLOW_FWD, PLAY_MOVIE_SLOW_FWD);
    speed(3402, QVT_MOVIE_SLOW_REV, PLAY_MOVIE_SLOW_REV);
    // Reverse play reaching the start: the end state at position 0.
    ASSERT_EQ(answer(QVT_MPR_PB_END, {9}), std::vector<uint32_t>{QVT_MOVIE_END});
    EXPECT_EQ(items->position, 0u);
    entering(PLAY_MOVIE_END);
    // SET (or the end timer) prepares the movie again, paused on its first picture.
    ASSERT_EQ(on(QVT_KEY_SET), std::vector<uint32_t>{QVT_MOVIE_WAIT});
    entering(PLAY_MOVIE_WAIT);
    EXPECT_EQ(answer(QVT_MPR_PB_STOP_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_PREPARE});
}

// The auto power off leaves while the movie is paused, never while it runs at any speed.
TEST_F(MoviePlay, TheAutoPowerOffWaitsAtEverySpeedAndLeavesThePausedMovie) {
    to_ready();
    const struct {
        uint32_t key, event, state;
    } steps[] = {
        {QVT_KEY_SET, QVT_MOVIE_PLAY, PLAY_MOVIE_PLAY},       {3401, QVT_MOVIE_CUE, PLAY_MOVIE_CUE},
        {3402, QVT_MOVIE_REV, PLAY_MOVIE_REV},                {QVT_KEY_SET, QVT_MOVIE_PLAY, PLAY_MOVIE_PLAY},
        {QVT_KEY_SET, QVT_MOVIE_PAUSE, PLAY_MOVIE_PAUSE},     {3401, QVT_MOVIE_SLOW_FWD, PLAY_MOVIE_SLOW_FWD},
        {3402, QVT_MOVIE_SLOW_REV, PLAY_MOVIE_SLOW_REV},
    };
    for (const auto& s : steps) {
        speed(s.key, s.event, s.state);
        if (s.state == PLAY_MOVIE_PAUSE) continue;
        EXPECT_TRUE(apo_bit()) << s.state;
        EXPECT_EQ(on(4041), std::vector<uint32_t>{}) << s.state;
        EXPECT_EQ(app_MoviePlay_GetExitType(), 0u) << s.state;
        EXPECT_EQ(now(), static_cast<int32_t>(s.state));
    }
    speed(QVT_KEY_SET, QVT_MOVIE_PAUSE, PLAY_MOVIE_PAUSE);
    EXPECT_EQ(on(4041), std::vector<uint32_t>{QVT_MOVIE_WAIT});
    EXPECT_EQ(app_MoviePlay_GetExitType(), 23u);
}

// The shooting request the common table raises from the capture events 3851-3855 is not the
// movie screen's: the movie stays; the shutter's (and the play key) leave to shooting.
TEST_F(MoviePlay, TheCaptureEventsShootingRequestLeavesTheMovieAlone) {
    to_ready();
    for (uint32_t capture : {3851u, 3855u}) {
        EXPECT_EQ(on(capture), std::vector<uint32_t>{}) << capture;
        EXPECT_EQ(app_MoviePlay_GetExitType(), 0u) << capture;
        EXPECT_EQ(now(), static_cast<int32_t>(PLAY_MOVIE_READY));
    }
    // While a request is out it is not recorded either.
    speed(QVT_KEY_SET, QVT_MOVIE_PLAY, PLAY_MOVIE_PLAY);
    ASSERT_EQ(on(QVT_KEY_SET), std::vector<uint32_t>{QVT_MOVIE_WAIT});
    entering(PLAY_MOVIE_WAIT);
    EXPECT_EQ(on(3852), std::vector<uint32_t>{});
    EXPECT_EQ(app_MoviePlay_GetExitType(), 0u);
    EXPECT_EQ(on(QVT_KEY_S1), std::vector<uint32_t>{}) << "the shutter: recorded";
    EXPECT_EQ(app_MoviePlay_GetExitType(), 1u);
}

TEST_F(MoviePlay, TheVolumeStaysWithinItsRangeAndMenuRestoresIt) {
    to_ready();
    ASSERT_EQ(evth_Stg_SetValue(214, 20), 0);
    speed(QVT_KEY_SET, QVT_MOVIE_PLAY, PLAY_MOVIE_PLAY);
    ASSERT_EQ(on(QVT_KEY_DOWN_ON), (std::vector<uint32_t>{QVT_MOVIE_WAIT, QVT_MOVIE_VOLUME_CHG}));
    entering(PLAY_MOVIE_WAIT);
    ASSERT_EQ(on(QVT_MOVIE_VOLUME_CHG), (std::vector<uint32_t>{QVT_MOVIE_VOLUME_CHG, QVT_MOVIE_VOLUME}));
    entering(PLAY_MOVIE_VOLUME);
    for (int i = 0; i < 6; ++i) on(QVT_KEY_UP_ON);
    EXPECT_EQ(app_MoviePlay_GetVolume(), 23u) << "at most 23";
    uint8_t v = 0;
    ASSERT_EQ(evth_Stg_GetValue(214, &v), 0);
    EXPECT_EQ(v, 23u);
    for (int i = 0; i < 12; ++i) on(QVT_KEY_DOWN_REP);
    EXPECT_EQ(app_MoviePlay_GetVolume(), 16u) << "at least 16";
    PlayMovieOsd osd{};
    view_MovieOsdTexts(PLAY_MOVIE_VOLUME, &osd);
    EXPECT_STREQ(osd.volume, "Volume 16");
    ASSERT_EQ(on(QVT_KEY_MENU), (std::vector<uint32_t>{QVT_MOVIE_WAIT, QVT_MOVIE_VOLUME_CHG}));
    ASSERT_EQ(evth_Stg_GetValue(214, &v), 0);
    EXPECT_EQ(v, 20u) << "MENU puts back the volume the adjuster opened with";
    entering(PLAY_MOVIE_WAIT);
    EXPECT_EQ(on(QVT_MOVIE_VOLUME_CHG), (std::vector<uint32_t>{QVT_MOVIE_VOLUME_CHG, QVT_MOVIE_PLAY}))
        << "back to the playing movie";
    // The compact display of a running movie, at any speed, shows no volume; the paused one's does.
    const uint32_t disp = play_GetOnePlayDispType();
    play_SetdispTypeOnePlay(1);
    for (uint32_t state : {PLAY_MOVIE_PLAY, PLAY_MOVIE_REV, PLAY_MOVIE_CUE, PLAY_MOVIE_SLOW_REV, PLAY_MOVIE_SLOW_FWD}) {
        view_MovieOsdTexts(state, &osd);
        EXPECT_STREQ(osd.volume, "") << state;
    }
    view_MovieOsdTexts(PLAY_MOVIE_PAUSE, &osd);
    EXPECT_STREQ(osd.volume, "Volume 20");
    play_SetdispTypeOnePlay(disp);
}

TEST_F(MoviePlay, LeavingStopsAndExitsTheServerFirstAndKeepsTheHigherExit) {
    to_ready();
    ASSERT_EQ(on(QVT_KEY_MENU), std::vector<uint32_t>{QVT_MOVIE_WAIT});
    entering(PLAY_MOVIE_WAIT);
    // USB while the stop is out: recorded, and of higher priority than the menu.
    EXPECT_EQ(on(QVT_USB_IN), std::vector<uint32_t>{});
    EXPECT_EQ(app_MoviePlay_GetExitType(), 21u);
    ASSERT_EQ(answer(QVT_MPR_PB_STOP_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_LEAVE});
    entering(PLAY_MOVIE_LEAVE);
    EXPECT_EQ(app_MoviePlay_IsActive(), 0u);
    EXPECT_EQ(answer(QVT_MPR_PLAY_EXIT_FIN, {0}), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetChgStateType(), 21u);
}

TEST_F(MoviePlay, ErrorsShowTheirStatesAndAMovieThatCannotBeReadRefusesSet) {
    ASSERT_EQ(entering(PLAY_MOVIE_ENTER), std::vector<uint32_t>{});
    answer(QVT_MPR_PLAY_ENTER_FIN, {0});
    entering(PLAY_MOVIE_PREPARE);
    app_MoviePlay_InitModel();
    // The content's information failed: the ready state with the message, SET does nothing.
    ASSERT_EQ(answer(QVT_MPR_CONTENT_INFO2_FIN, content(3)), std::vector<uint32_t>{QVT_MOVIE_READY});
    EXPECT_EQ(app_MoviePlay_GetErrorFlag(), 2u);
    EXPECT_EQ(app_MoviePlay_GetYuvMute(), 1u);
    entering(PLAY_MOVIE_READY);
    PlayMovieOsd osd{};
    view_MovieOsdTexts(PLAY_MOVIE_READY, &osd);
    EXPECT_STREQ(osd.message, "This file cannot be played.");
    EXPECT_EQ(on(QVT_KEY_SET), std::vector<uint32_t>{});
    // Right steps to the next movie through the stop and the neighbour state.
    ASSERT_EQ(on(QVT_KEY_RIGHT_ON), std::vector<uint32_t>{QVT_MOVIE_WAIT});
    entering(PLAY_MOVIE_WAIT);
    ASSERT_EQ(answer(QVT_MPR_PB_STOP_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_NEIGHBOUR});
    EXPECT_EQ(entering(PLAY_MOVIE_NEIGHBOUR), std::vector<uint32_t>{QVT_MOVIE_PREPARE});
    // The play request refused (a movie the index lists but the player cannot open): the
    // ready state says so too, and SET does nothing.
    app_MoviePlay_InitModel();
    entering(PLAY_MOVIE_START);
    answer(QVT_MPR_PLAY_MOVIE_FIN, {0x80000001u});
    EXPECT_EQ(app_MoviePlay_GetErrorFlag(), 1u);
    ASSERT_EQ(answer(QVT_MPR_PB_STOP_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_READY});
    entering(PLAY_MOVIE_READY);
    view_MovieOsdTexts(PLAY_MOVIE_READY, &osd);
    EXPECT_STREQ(osd.message, "This file cannot be played.");
    EXPECT_EQ(on(QVT_KEY_SET), std::vector<uint32_t>{});
    // Playback ending with an unknown reason: the error state.
    app_MoviePlay_InitModel();
    entering(PLAY_MOVIE_PLAY);
    ASSERT_EQ(answer(QVT_MPR_PB_END, {4}), std::vector<uint32_t>{QVT_MOVIE_WAIT});
    EXPECT_EQ(app_MoviePlay_GetErrorFlag(), 1u);
    entering(PLAY_MOVIE_WAIT);
    EXPECT_EQ(answer(QVT_MPR_PB_STOP_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_ERROR});
    entering(PLAY_MOVIE_ERROR);
    view_MovieOsdTexts(PLAY_MOVIE_ERROR, &osd);
    EXPECT_STREQ(osd.message, "This file cannot be played.");
    // No movies at all: the no-movie state, whose keys leave at once.
    entering(PLAY_MOVIE_INHIBIT);
    view_MovieOsdTexts(PLAY_MOVIE_INHIBIT, &osd);
    EXPECT_STREQ(osd.message, "No movies can be shown.") << "the media index's warning";
    EXPECT_EQ(on(QVT_KEY_PLAY), std::vector<uint32_t>{QVT_MOVIE_LEAVE});
    EXPECT_EQ(app_MoviePlay_GetExitType(), 1u);
}

// The HDMI output changing while no movie plays: the output switches at once (the HDMI change
// process starts); the play key goes back to shooting, the menu key to the menu, the down key
// to the movie index, each at once; the redraw leaves by the exit held for the change.
TEST_F(MoviePlay, TheHdmiOutputChangeStateLeavesByItsKeysAndItsRedraw) {
    struct Row {
        uint32_t event;
        uint32_t change;
    };
    for (const Row& r : {Row{QVT_KEY_DOWN_ON, 35}, Row{QVT_KEY_MENU, 12}, Row{QVT_KEY_PLAY, 1}}) {
        play_SetChgStateType(0);
        app_MoviePlay_InitModel();
        APP_SetHdmiOutState(APP_HDMI_NORMAL);
        entering(PLAY_MOVIE_HDMI);
        EXPECT_TRUE(saw(13000)) << "the HDMI change process";
        EXPECT_EQ(APP_GetHdmiOutState(), APP_HDMI_ACTIVE);
        EXPECT_EQ(on(r.event), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START}) << r.event;
        EXPECT_EQ(play_GetChgStateType(), r.change) << r.event;
    }
    // The redraw with an exit held (USB connected meanwhile).
    play_SetChgStateType(0);
    entering(PLAY_MOVIE_HDMI);
    app_MoviePlay_SetExitType(21);
    EXPECT_EQ(on(4182), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetChgStateType(), 21u);
    // The change to the movie index made: playback leaves for its movie index.
    play_SetChgStateType(0);
    app_MoviePlay_InitModel();
    entering(PLAY_MOVIE_HDMI);
    on(QVT_KEY_DOWN_ON);
    entering(PLAY_MOVIE_CHG_STATE);
    EXPECT_EQ(play_GetChgStateType(), 0u) << "the change made";
    EXPECT_EQ(app_PlayMng_GetMcrState(), PLAY_MCR_MOVIE_IDX);
    APP_SetHdmiOutState(APP_HDMI_NORMAL);
}

// While choosing movies to delete or protect, SET in the ready state marks the movie shown in the
// media server's content list or takes its mark away; a protected movie gets no delete mark but
// its dialog.
TEST_F(MoviePlay, SetMarksTheMovieShownWhileChoosingAndAProtectedOneIsRefusedItsDelete) {
    struct Row {
        uint32_t mode, protect_info;
        bool refused;
    };
    const Row rows[] = {{PLAY_SEL_DELETE, 1, false}, {PLAY_SEL_PROTECT, 0, false}, {PLAY_SEL_PROTECT, 1, false},
                        {PLAY_SEL_DELETE, 0, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mode << " " << r.protect_info);
        ASSERT_EQ(MPRSRV_InitCList(), 0);
        ASSERT_EQ(evth_play_select_SetMode(r.mode), 0);
        app_MoviePlay_InitModel();
        to_ready(r.protect_info);
        const uint32_t content = app_MoviePlay_GetItems()->content_id;
        uint32_t exists = 0;
        if (r.refused) {
            EXPECT_EQ(on(QVT_KEY_SET), std::vector<uint32_t>{QVT_ERROR_DIALOG_START});
            EXPECT_EQ(play_GetDeleteDlg(), 1286u);
            ASSERT_EQ(MPRSRV_SearchCList(content, &exists), 0);
            EXPECT_EQ(exists, 0u);
            continue;
        }
        EXPECT_EQ(on(QVT_KEY_SET), std::vector<uint32_t>{}) << "the movie stays paused";
        ASSERT_EQ(MPRSRV_SearchCList(content, &exists), 0);
        EXPECT_EQ(exists, 1u);
        on(QVT_KEY_SET);
        ASSERT_EQ(MPRSRV_SearchCList(content, &exists), 0);
        EXPECT_EQ(exists, 0u) << "the second SET takes the mark away";
    }
    evth_play_select_SetMode(PLAY_SEL_NONE);
    MPRSRV_InitCList();
}

// Opened to delete (playback sub-mode 4), the ready state starts the movie's delete at once:
// the movie is paused, then the question is asked.
TEST_F(MoviePlay, TheDeleteSubModeStartsTheDeleteAtTheReadyState) {
    ASSERT_EQ(app_PlayMng_SetSubMode(4), 0);
    to_ready(1);
    EXPECT_EQ(app_PlayMng_GetSubMode(), 0u) << "taken once";
    EXPECT_EQ(app_PlayMng_GetNextState(), PLAY_MOVIE_DEL_ASK);
    entering(PLAY_MOVIE_WAIT);
    EXPECT_EQ(answer(QVT_MPR_CHG_SPEED_FIN, {0}), std::vector<uint32_t>{QVT_SELECT_DIALOG_START});
    // Any other sub-mode leaves the ready state alone.
    ASSERT_EQ(app_PlayMng_SetSubMode(2), 0);
    app_MoviePlay_InitModel();
    to_ready(1);
    EXPECT_NE(app_PlayMng_GetNextState(), PLAY_MOVIE_DEL_ASK);
    EXPECT_EQ(app_PlayMng_GetSubMode(), 2u);
    app_PlayMng_SetSubMode(0);
}

// The inhibit warning's redraw leaves by the exit held for it.
TEST_F(MoviePlay, TheInhibitWarningsRedrawLeavesByTheHeldExit) {
    for (uint32_t event : {4181u, 4182u}) {
        play_SetChgStateType(0);
        app_MoviePlay_InitModel();
        entering(PLAY_MOVIE_INHIBIT);
        app_MoviePlay_SetExitType(21);
        EXPECT_EQ(on(event), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START}) << event;
        EXPECT_EQ(play_GetChgStateType(), 21u) << event;
    }
}

// The states without a movie (the inhibit warnings, the HDMI output change) leave on the media
// server's notices as on their events: a medium going (16700 with 0; 1 is refused) for the no-card
// dialog, the USB link (16701 with 1; 0 is refused). Nothing plays in an inhibit warning, so the
// server's playback is left at once; the HDMI change stops first.
TEST_F(MoviePlay, TheStatesWithoutAMovieLeaveOnTheServersMediumAndUsbNotices) {
    struct Notice {
        uint32_t event;
        uint32_t word;
        uint32_t exit;  // 0: refused, the state stays
    };
    const Notice notices[] = {{QVT_MPR_CHG_MEDIA_STAT, 0, 25}, {QVT_MPR_CHG_MEDIA_STAT, 1, 0},
                              {QVT_MPR_USB_STAT, 1, 21},       {QVT_MPR_USB_STAT, 0, 0}};
    struct State {
        uint32_t state;
        uint32_t leaving;  // the scene event the leaving posts
    };
    const State states[] = {{PLAY_MOVIE_INHIBIT, QVT_MOVIE_LEAVE}, {PLAY_MSLD_INHIBIT, QVT_MOVIE_LEAVE},
                            {PLAY_MSLA_INHIBIT, QVT_MOVIE_LEAVE}, {PLAY_MOVIE_HDMI, QVT_MOVIE_WAIT}};
    const uint32_t dialog_kind = play_GetDlgKind();
    for (const State& s : states) {
        for (const Notice& n : notices) {
            play_SetDlgKind(0);
            app_MoviePlay_InitModel();
            APP_SetHdmiOutState(APP_HDMI_NORMAL);
            entering(s.state);
            const std::vector<uint32_t> leaving{s.leaving};
            EXPECT_EQ(answer(n.event, {n.word}), n.exit != 0 ? leaving : std::vector<uint32_t>{})
                << s.state << ": " << n.event << " with " << n.word;
            EXPECT_EQ(app_MoviePlay_GetExitType(), n.exit) << s.state << ": " << n.event << " with " << n.word;
            if (n.exit == 25) {
                EXPECT_EQ(play_GetDlgKind(), 1u) << s.state << ": the no-card dialog";
            }
            if (n.exit == 0) {
                EXPECT_EQ(now(), static_cast<int32_t>(s.state)) << n.event << " with " << n.word;
            }
        }
    }
    play_SetDlgKind(dialog_kind);
    app_MoviePlay_InitModel();
    APP_SetHdmiOutState(APP_HDMI_NORMAL);
}

// The slideshows' HDMI output change: the output switches at once; only the play key leaves (to
// shooting), the menu and down keys do nothing; the redraw leaves by the held exit.
TEST_F(MoviePlay, TheSlideshowsHdmiOutputChangeLeavesByThePlayKeyOnly) {
    for (uint32_t state : {PLAY_MSLD_HDMI, PLAY_MSLA_HDMI}) {
        play_SetChgStateType(0);
        app_MoviePlay_InitModel();
        APP_SetHdmiOutState(APP_HDMI_NORMAL);
        entering(state);
        EXPECT_TRUE(saw(13000)) << state;
        EXPECT_EQ(APP_GetHdmiOutState(), APP_HDMI_ACTIVE);
        EXPECT_EQ(on(QVT_KEY_MENU), std::vector<uint32_t>{}) << state;
        EXPECT_EQ(on(QVT_KEY_DOWN_ON), std::vector<uint32_t>{}) << state;
        EXPECT_EQ(play_GetChgStateType(), 0u);
        EXPECT_EQ(now(), static_cast<int32_t>(state));
        EXPECT_EQ(on(QVT_KEY_PLAY), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START}) << state;
        EXPECT_EQ(play_GetChgStateType(), 1u);
        play_SetChgStateType(0);
        entering(state);
        app_MoviePlay_SetExitType(23);
        EXPECT_EQ(on(4181), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START}) << state;
        EXPECT_EQ(play_GetChgStateType(), 23u);
    }
    APP_SetHdmiOutState(APP_HDMI_NORMAL);
}

// ---- the movie date jump ------------------------------------------------------------------------

TEST(DateJumpText, TheThreeFormsAndDatesOutOfRange) {
    struct Row {
        uint32_t date;
        uint8_t form;
        const char* text;
    };
    const Row rows[] = {
        {20261215, 1, "2026-12-15"}, {20261215, 2, "DEC-15-2026"}, {20261215, 3, "15-12-2026"},
        {20260105, 2, "JAN-05-2026"}, {20260015, 2, "###-15-2026"}, {20261315, 2, "###-15-2026"},
        {20261215, 9, "2026-12-15"},  // another form is logged and shows as the first
        {4294967295u, 2, "###-95-9496"},  // the largest number stays inside its 12 bytes
        {0, 1, "0000-00-00"},
    };
    for (const Row& r : rows) {
        char out[12];
        view_DjumpDateText(r.date, r.form, out, sizeof out);
        EXPECT_STREQ(out, r.text) << r.date << " form " << int(r.form);
    }
}

class DateJump : public MoviePlay {
protected:
    void SetUp() override {
        MoviePlay::SetUp();
        mprscript::mprindex_clear();
        mprscript::mprindex_install();
        mprsrv_SetSupportedCodecSet(5);
        g_mprsrvMprCtrlParam.mmgrId = 0x77;
        mprsrv_PlayInit();
        g_mprsrvIntData.codecType = MPRSRV_CODEC_TYPE_AVCMP4;
    }
    void TearDown() override {
        mprscript::mprindex_uninstall();
        MoviePlay::TearDown();
    }
    // `count` movies of `date`: the first one's content id.
    static uint32_t movies(uint32_t date, uint32_t count) {
        uint32_t first = 0;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = mprscript::mprindex_add(8, date, 1000000 + date % 100 * 10 + i);
            if (i == 0) first = id;
        }
        return first;
    }
    static void stand_on(uint32_t date, uint32_t content) {
        ASSERT_EQ(mprsrv_MakeDateListAndSetInfo(0xFFFFFFFF), 0);
        const MprsrvCurrentInfo info = {date, content, MPRSRV_CODEC_TYPE_AVCMP4, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF};
        mprsrv_SetCurrentInfo(0, &info, MPRSRV_CURRENT_ALL);
    }
    // The family's requests a step posted (8301-8320).
    static std::vector<uint32_t> steps() {
        std::vector<uint32_t> out;
        for (uint32_t e : history())
            if (e >= 8301 && e <= 8320) out.push_back(e);
        return out;
    }
    static std::vector<uint32_t> key(uint32_t event) {
        APP_DbgEventHistoryClear();
        scene({event});
        pump();
        return steps();
    }
    static std::vector<uint32_t> entering_steps(uint32_t state) {
        APP_DbgEventHistoryClear();
        enter(state);
        pump();
        return steps();
    }
    // The file step, the content-information step (each movie of the page answered, `failed`
    // of them with an error) and the draw step the scenario runs after a key; the steps the
    // file step asked for.
    static std::vector<uint32_t> read_and_draw(uint32_t failed = 0) {
        APP_DbgEventHistoryClear();
        enter(8302);
        pump();
        std::vector<uint32_t> asked = steps();
        if (asked == std::vector<uint32_t>{QVT_CONTENT_INFO_START}) {
            APP_DbgEventHistoryClear();
            enter(8313);
            pump();
            const uint32_t on_page = app_PlayModelIdx_GetPage()->on_page;
            for (uint32_t i = 0; i < on_page; ++i) {
                std::vector<uint32_t> words = content(i < failed ? 1 : 0, 1);
                std::memset(APP_CurrentEventData, 0, 120);
                std::memcpy(APP_CurrentEventData, words.data(), words.size() * 4);
                scene({QVT_MPR_GETCONTENTINFO_FIN});
                pump();
            }
            EXPECT_EQ(steps(), std::vector<uint32_t>{QVT_VIEW_PROC_START}) << "each movie's information, then the drawing";
        }
        APP_DbgEventHistoryClear();
        enter(8303);
        pump();
        enter(8301);
        pump();
        return asked;
    }
};

// Deleting the movie shown, on the simulated AV index: three movies of one date, the second
// current.
class MovieDelete : public DateJump {
protected:
    void SetUp() override {
        DateJump::SetUp();
        first_ = movies(20261215, 3);
        stand_on(20261215, first_ + 1);
    }
    // The delete key in the state shown: the movie pauses through the wait state, then the
    // dialog of `expected` opens.
    void delete_key(uint32_t expected) {
        ASSERT_EQ(on(QVT_KEY_DEL), std::vector<uint32_t>{QVT_MOVIE_WAIT}) << now();
        entering(PLAY_MOVIE_WAIT);
        ASSERT_EQ(answer(QVT_MPR_CHG_SPEED_FIN, {0}), std::vector<uint32_t>{expected});
    }
    uint32_t first_ = 0;
};

// DEL pauses the movie and asks; no goes back to the paused movie; yes stops playback, deletes
// the current movie alone (the server's content list holds it) and, at the delete's end, the
// screen prepares the movie that is current then.
TEST_F(MovieDelete, TheDeleteKeyAsksThenDeletesTheMovieAloneAndPreparesTheNext) {
    to_ready(1);
    speed(QVT_KEY_SET, QVT_MOVIE_PLAY, PLAY_MOVIE_PLAY);
    delete_key(QVT_SELECT_DIALOG_START);
    entering(PLAY_MOVIE_DEL_ASK);
    EXPECT_EQ(play_GetDeleteDlg(), 1280);
    EXPECT_EQ(on(QVT_DLG_NO), std::vector<uint32_t>{QVT_MOVIE_PAUSE}) << "paused where it was";
    EXPECT_EQ(play_GetDeleteDlg(), 4096);
    entering(PLAY_MOVIE_PAUSE);
    delete_key(QVT_SELECT_DIALOG_START);
    entering(PLAY_MOVIE_DEL_ASK);
    EXPECT_EQ(on(QVT_KEY_SET), std::vector<uint32_t>{}) << "the dialog answers SET with yes or no";
    EXPECT_EQ(on(QVT_DLG_YES), std::vector<uint32_t>{QVT_PROGRESS_START});
    EXPECT_EQ(MPRSRV_GetPlayFlagInSharedRam(), 1) << "playback stopped";
    entering(PLAY_MOVIE_DEL_PROGRESS);
    EXPECT_EQ(on(QVT_KEY_DEL), std::vector<uint32_t>{}) << "keys wait for the delete";
    EXPECT_EQ(answer(QVT_MPR_PB_STOP_FIN, {0}), std::vector<uint32_t>{});
    uint32_t total = 0, used = 0, exists = 0;
    ASSERT_EQ(MPRSRV_GetCListItemNum(&total, &used), 0);
    EXPECT_EQ(used, 1u) << "the current movie alone";
    ASSERT_EQ(MPRSRV_SearchCList(first_ + 1, &exists), 0);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(answer(QVT_MPR_DELETE_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_PREPARE});
    EXPECT_EQ(play_GetDeleteDlg(), 4096);
    // From the ready state MENU closes the question onto the ready state again.
    entering(PLAY_MOVIE_READY);
    delete_key(QVT_SELECT_DIALOG_START);
    entering(PLAY_MOVIE_DEL_ASK);
    EXPECT_EQ(on(QVT_KEY_MENU), std::vector<uint32_t>{QVT_MOVIE_READY});
    MPRSRV_InitCList();
}

// A read-only movie answers that it is protected, closed by the delete key; a delete that
// fails gives the card's error dialog, which the delete key does not close (it did not open
// it) and SET does, onto the movie prepared again; the HDMI cable in the question switches the
// output and holds its exit; the power switch closes it and the screen leaves.
TEST_F(MovieDelete, AProtectedMovieAFailedDeleteAndThePowerSwitchInTheQuestion) {
    to_ready(0);
    delete_key(QVT_ERROR_DIALOG_START);
    entering(PLAY_MOVIE_DEL_ERROR);
    EXPECT_EQ(play_GetDeleteDlg(), 1286);
    EXPECT_EQ(on(QVT_KEY_DEL), std::vector<uint32_t>{QVT_MOVIE_READY});
    entering(PLAY_MOVIE_READY);
    // The server reports the movie read-write now.
    answer(QVT_MPR_CHG_ENTRYID, {0, 1});
    delete_key(QVT_SELECT_DIALOG_START);
    entering(PLAY_MOVIE_DEL_ASK);
    ASSERT_EQ(on(QVT_DLG_YES), std::vector<uint32_t>{QVT_PROGRESS_START});
    entering(PLAY_MOVIE_DEL_PROGRESS);
    answer(QVT_MPR_PB_STOP_FIN, {0});
    EXPECT_EQ(answer(QVT_MPR_DELETE_FIN, {5}), std::vector<uint32_t>{QVT_ERROR_DIALOG_START});
    entering(PLAY_MOVIE_DEL_ERROR);
    EXPECT_EQ(play_GetDeleteDlg(), 2819);
    EXPECT_EQ(on(QVT_KEY_DEL), std::vector<uint32_t>{});
    EXPECT_EQ(on(QVT_KEY_SET), std::vector<uint32_t>{QVT_MOVIE_PREPARE});
    // Ready again (as the preparation would leave it): the power switch in the question.
    to_ready(1);
    delete_key(QVT_SELECT_DIALOG_START);
    entering(PLAY_MOVIE_DEL_ASK);
    // The HDMI cable in the question: the output changes at once, the dialog stays.
    APP_DbgEventHistoryClear();
    scene({3803});
    pump();
    const std::vector<uint32_t> hdmi = history();
    EXPECT_NE(std::find(hdmi.begin(), hdmi.end(), 13000u), hdmi.end()) << "the HDMI change process";
    EXPECT_EQ(posted(), std::vector<uint32_t>{});
    EXPECT_EQ(app_MoviePlay_GetExitType(), 34u);
    EXPECT_EQ(on(QVT_SW_PWER_OFF), std::vector<uint32_t>{QVT_MOVIE_READY});
    EXPECT_EQ(app_MoviePlay_GetExitType(), 23u) << "power off above the HDMI change";
    EXPECT_EQ(entering(PLAY_MOVIE_READY), std::vector<uint32_t>{QVT_MOVIE_WAIT}) << "the ready state leaves at once";
    MPRSRV_InitCList();
}

// (Without a mounted card each page's set-up ends in the playback dialog, after the date has
// moved; the camera_main cases read the pages on a card.)
TEST_F(DateJump, UpAndDownReachTheDatesWithMoviesRoundTheList) {
    movies(20261213, 2);
    uint32_t shown = movies(20261215, 3);
    movies(20261217, 1);
    stand_on(20261215, shown);
    APP_DbgEventHistoryClear();
    enter(7330);
    EXPECT_EQ(read_and_draw(), std::vector<uint32_t>{QVT_WAIT_FINISH}) << "no card: the playback dialog";
    EXPECT_EQ(play_FamPending()->type, 25u);
    *play_FamPending() = PlayPending{0, 0};
    EXPECT_EQ(play_DjumpDate(), 20261215u);
    EXPECT_EQ(play_DjumpPageCount(), 3u);
    ASSERT_EQ(key(QVT_KEY_DOWN_ON), std::vector<uint32_t>{QVT_FILE_PROC_START});
    read_and_draw();
    EXPECT_EQ(play_DjumpDate(), 20261217u);
    EXPECT_EQ(play_DjumpPageCount(), 1u);
    key(QVT_KEY_DOWN_ON);
    read_and_draw();
    EXPECT_EQ(play_DjumpDate(), 20261213u) << "round to the first date";
    key(QVT_KEY_UP_ON);
    read_and_draw();
    EXPECT_EQ(play_DjumpDate(), 20261217u) << "and back round";
    // SET opens the movie index on the chosen date.
    EXPECT_EQ(key(QVT_KEY_SET), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetChgStateType(), 35u);
}

// Up or down while the page is drawn wait for the drawing's end (the draw cancel state), then
// read the next page; the move is taken by that read.
TEST_F(DateJump, AMoveWhileThePageIsDrawnWaitsForTheDrawingThenReads) {
    movies(20261213, 2);
    uint32_t shown = movies(20261215, 3);
    stand_on(20261215, shown);
    enter(7330);
    pump();
    *play_FamPending() = PlayPending{0, 0};
    APP_DbgEventHistoryClear();
    enter(8303);  // the drawing asked (its plane's answers do not come here)
    pump();
    EXPECT_EQ(key(QVT_KEY_DOWN_ON), std::vector<uint32_t>{QVT_VIEW_PROC_CANCEL});
    EXPECT_EQ(entering_steps(8304), std::vector<uint32_t>{}) << "the drawing runs on";
    EXPECT_EQ(key(QVT_DRAW_FINISH), std::vector<uint32_t>{QVT_FILE_PROC_START}) << "then the next page";
    read_and_draw();
    EXPECT_EQ(play_DjumpDate(), 20261213u) << "round to the next date with movies";
    *play_FamPending() = PlayPending{0, 0};
}

// A drawing that ends after up, down or an HDMI redraw asked for the draw cancel but before
// its state is entered: the draw step leaves the next step to the cancel state, which reads
// the key's page at once, or first carries out a leaving change recorded meanwhile, as at a
// drawing's end in that state.
TEST_F(DateJump, ADrawingThatEndsBeforeTheCancelStateLeavesTheReadToIt) {
    movies(20261213, 2);
    uint32_t shown = movies(20261215, 3);
    stand_on(20261215, shown);
    enter(7330);
    pump();
    for (uint32_t k : {QVT_KEY_DOWN_ON, QVT_KEY_UP_REP, 4182u}) {
        SCOPED_TRACE(k);
        *play_FamPending() = PlayPending{0, 0};
        entering_steps(8303);
        ASSERT_EQ(key(k), std::vector<uint32_t>{QVT_VIEW_PROC_CANCEL});
        EXPECT_EQ(key(QVT_DRAW_FINISH), std::vector<uint32_t>{}) << "no idle while the cancel is on its way";
        EXPECT_EQ(entering_steps(8304), std::vector<uint32_t>{QVT_FILE_PROC_START}) << "the key's page";
        // The same with the power switch recorded while the page was drawn.
        entering_steps(8303);
        key(k);
        key(QVT_SW_PWER_OFF);
        ASSERT_NE(play_FamPending()->type, 0u);
        EXPECT_EQ(key(QVT_DRAW_FINISH), std::vector<uint32_t>{});
        EXPECT_EQ(entering_steps(8304), std::vector<uint32_t>{QVT_WAIT_FINISH}) << "the change first";
    }
    // Without a cancel asked the drawing's end shows the page.
    *play_FamPending() = PlayPending{0, 0};
    entering_steps(8303);
    EXPECT_EQ(key(QVT_DRAW_FINISH), std::vector<uint32_t>{QVT_IDLE_START});
}

TEST_F(DateJump, AnEmptyPageIgnoresTheKeysThatOpenTheIndex) {
    APP_DbgEventHistoryClear();
    enter(7330);
    read_and_draw();
    EXPECT_EQ(play_DjumpPageCount(), 0u);
    for (uint32_t k : {QVT_KEY_SET, QVT_KEY_PLAY, QVT_KEY_MENU}) EXPECT_EQ(key(k), std::vector<uint32_t>{}) << k;
    // Up and down on a list without dates read the page again and stay.
    EXPECT_EQ(key(QVT_KEY_UP_ON), std::vector<uint32_t>{QVT_FILE_PROC_START});
    read_and_draw();
    EXPECT_EQ(play_DjumpDate(), 0u);
}

// The remote's slideshow key and the TV remote's keys on the page: the movie slideshow (36),
// the menu (10), and the movie screens from the play and content-menu keys.
TEST_F(DateJump, TheRemoteAndTvRemoteKeysLeaveForTheirScreens) {
    movies(20261215, 2);
    stand_on(20261215, 0);
    const uint8_t mount = APP_GetMountType();
    APP_SetMountType(1);
    uint8_t play_mode = 1;
    ASSERT_EQ(evth_Stg_GetValue(207, &play_mode), 0);
    ASSERT_EQ(evth_Stg_SetValue(207, 2), 0);  // movie play
    app_PlayMng_SetMcrState(PLAY_MCR_JUMP);
    struct Row {
        uint32_t key;
        uint32_t change;
    };
    for (const Row& r : {Row{QVT_KEY_RMCN_SLIDESHOW, 36}, Row{3766, 36}, Row{3776, 36}, Row{3761, 10}, Row{3762, 10},
                         Row{3763, 34}}) {
        SCOPED_TRACE(r.key);
        entering(8301);
        play_SetChgStateType(0);
        EXPECT_EQ(on(r.key), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START});
        EXPECT_EQ(play_GetChgStateType(), r.change);
    }
    play_SetChgStateType(0);
    ASSERT_EQ(evth_Stg_SetValue(207, play_mode), 0);
    APP_SetMountType(mount);
}

// ---- the movie index's moves over the dates -------------------------------------------------------

// The six-image movie index on the media server's dates: 20261213 with two movies, 20261215
// with three (the current one its first), 20261217 with one.
class MovieIndexModel : public DateJump {
protected:
    void SetUp() override {
        DateJump::SetUp();
        movies(20261213, 2);
        uint32_t shown = movies(20261215, 3);
        movies(20261217, 1);
        stand_on(20261215, shown);
        play_SetdispTypeIndexPlay(3);
        app_PlayMng_SetMcrState(PLAY_MCR_MOVIE_IDX);
        app_PlayModelIdx_Init();
    }
    // On page 1 of the current date's three movies, on `cell` (or on the tab).
    static void at(int8_t cell, uint8_t tab = 0) {
        IdxPage* p = app_PlayModelIdx_GetPage();
        p->page = 1;
        p->page_count = 1;
        p->total = 3;
        p->on_page = 3;
        IdxModel* m = app_PlayModelIdx_GetModel();
        m->cur_pos = cell;
        m->prev_pos = cell;
        m->tab_focus = tab;
    }
    static const IdxModel& model() { return *app_PlayModelIdx_GetModel(); }
};

TEST_F(MovieIndexModel, TheMovesWrapToTheNeighbouringDatesWithMovies) {
    struct Row {
        const char* what;
        int32_t (*move)(int16_t*);
        int8_t cell;
        uint8_t tab;
        int8_t next;
        int16_t offset;
        uint8_t tab_after;
    };
    const Row rows[] = {
        // Up from the first row: the previous date's last page (two movies), the same column
        // where its row reaches it, its last movie otherwise.
        {"up from cell 0", app_PlayModelIdx_MoveUp_Movie, 0, 0, 0, -2, 0},
        {"up from cell 2", app_PlayModelIdx_MoveUp_Movie, 2, 0, 1, -3, 0},
        // Left from the tab on the first row of page 1: the previous date's last movie.
        {"left from the tab", app_PlayModelIdx_MoveLeft_Movie, 0, 2, 1, -1, 0},
        // Left in the first column gives the tab's movie entry the focus.
        {"left from cell 0", app_PlayModelIdx_MoveLeft_Movie, 0, 0, 0, 0, 2},
        // Down from the last row: the next date's first page (one movie), its last movie.
        {"down from cell 2", app_PlayModelIdx_MoveDown_Movie, 2, 0, 0, 1, 0},
        // Right from the date's last movie: on into the next date with the tab's focus.
        {"right from cell 2", app_PlayModelIdx_MoveRight_StillMovie, 2, 0, 0, 1, 2},
    };
    for (const Row& r : rows) {
        at(r.cell, r.tab);
        int16_t offset = 99;
        ASSERT_EQ(r.move(&offset), 0) << r.what;
        EXPECT_EQ(model().cur_pos, r.next) << r.what;
        EXPECT_EQ(offset, r.offset) << r.what;
        EXPECT_EQ(model().tab_focus, r.tab_after) << r.what;
    }
    // The tab's entries: down on the movie entry does nothing, up goes to the still entry.
    at(0, 2);
    int16_t offset = 0;
    EXPECT_EQ(app_PlayModelIdx_MoveDown_Movie(&offset), 3);
    EXPECT_EQ(app_PlayModelIdx_MoveUp_Movie(&offset), 0);
    EXPECT_EQ(model().tab_focus, 1);
}

TEST_F(MovieIndexModel, AFailedDateReadLeavesTheModelAsItWas) {
    at(0);
    mprscript::mprindex_fail(2, 3);  // the date list cannot be read
    mprsrv_ClearCacheDateInfo();
    int16_t offset = 7;
    int32_t r = app_PlayModelIdx_MoveUp_Movie(&offset);
    mprscript::mprindex_fail(2, 0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(model().cur_pos, 0);
    EXPECT_EQ(offset, 7);
}

// The movie index's states on the simulated AV index, the page's three movies of 2026-12-15
// read (their information answered, the middle one protected), the cursor on the first.
class MovieIndexStates : public MovieIndexModel {
protected:
    void SetUp() override {
        MovieIndexModel::SetUp();
        enter(7291);
        pump();
        at(0);
        PlayInfo* info = play_GetInfo();
        info->count = 3;
        info->start_offset = 0;
        APP_DbgEventHistoryClear();
        enter(8054);
        pump();
        for (uint32_t protect : {1u, 0u, 1u}) answer_steps(QVT_MPR_GETCONTENTINFO_FIN, content(0, protect));
        ASSERT_EQ(steps(), std::vector<uint32_t>{QVT_VIEW_PROC_START}) << "the page read";
        enter(8041);
        pump();
        for (uint32_t i = 0; i < 3; ++i) ids_.push_back(cell(i));
    }
    void TearDown() override {
        evth_play_select_Reset();
        play_SelectionForget();
        MPRSRV_InitCList();
        EVNT_STAT_SetAppActForRec(1, 0);
        play_SetDeleteDlg(4096);
        MovieIndexModel::TearDown();
    }
    static std::vector<uint32_t> answer_steps(uint32_t event, std::vector<uint32_t> words) {
        std::memset(APP_CurrentEventData, 0, 120);
        std::memcpy(APP_CurrentEventData, words.data(), words.size() * 4);
        return key(event);
    }
    // The content of the movie in `cell`, with the cursor put there.
    static uint32_t cell(uint32_t c) {
        app_PlayModelIdx_GetModel()->cur_pos = static_cast<int8_t>(c);
        uint32_t content = 0, protect = 0;
        EXPECT_EQ(app_PlayModelIdx_GetCurMovie(&content, &protect), 0) << c;
        return content;
    }
    static bool marked(uint32_t content) {
        uint32_t out = 0;
        evth_play_select_IsMovieMarked(&out, content);
        return out != 0;
    }
    std::vector<uint32_t> ids_;
};

// The page's movies are told apart, the protection read from their information; no movie under
// the cursor on the tab.
TEST_F(MovieIndexStates, EachCellHoldsItsMovieAndItsProtection) {
    EXPECT_NE(ids_[0], ids_[1]);
    EXPECT_NE(ids_[1], ids_[2]);
    uint32_t content = 0, protect = 9;
    app_PlayModelIdx_GetModel()->cur_pos = 1;
    ASSERT_EQ(app_PlayModelIdx_GetCurMovie(&content, &protect), 0);
    EXPECT_EQ(protect, 0u) << "the middle one is protected";
    app_PlayModelIdx_GetModel()->tab_focus = 2;
    EXPECT_EQ(app_PlayModelIdx_GetCurMovie(&content, &protect), 1) << "on the tab";
    app_PlayModelIdx_GetModel()->tab_focus = 0;
    app_PlayModelIdx_GetModel()->cur_pos = 3;
    EXPECT_EQ(app_PlayModelIdx_GetCurMovie(&content, &protect), 1) << "an empty cell";
}

// SET in the delete selection marks the movie under the cursor in the media server's content
// list and redraws the marks, SET again unmarks it; a protected movie is refused with 1286
// (closed by SET); in the protect selection the protected movie is marked with the release; the
// print-order selection takes no movies. DEL confirms: nothing marked 1283, else the count's
// question.
TEST_F(MovieIndexStates, SetMarksAndUnmarksTheMovieUnderTheCursorAndDelConfirms) {
    ASSERT_EQ(evth_play_select_Start(3), 0);
    app_PlayMng_SetMcrState(PLAY_MCR_MOVIE_IDX);
    EXPECT_EQ(key(QVT_KEY_DEL), std::vector<uint32_t>{QVT_ERROR_DIALOG_START}) << "nothing marked";
    EXPECT_EQ(evth_play_select_GetDlgId(), 1283);
    EXPECT_EQ(play_GetDlgOpenKey(), QVT_KEY_MENU);
    enter(8041);
    pump();
    cell(0);
    EXPECT_EQ(key(QVT_KEY_SET), std::vector<uint32_t>{QVT_FILE_PROC_START});
    EXPECT_TRUE(marked(ids_[0]));
    EXPECT_EQ(app_PlayModelIdx_GetDrawKind(), IDX_DRAW_CURSOR) << "the marks only";
    enter(8041);
    pump();
    cell(2);
    key(QVT_KEY_SET);
    EXPECT_TRUE(marked(ids_[2]));
    EXPECT_EQ(evth_play_select_GetSelectedCount(), 2u);
    enter(8041);
    pump();
    cell(0);
    key(QVT_KEY_SET);
    EXPECT_FALSE(marked(ids_[0])) << "SET again unmarks";
    enter(8041);
    pump();
    cell(1);
    EXPECT_EQ(key(QVT_KEY_SET), std::vector<uint32_t>{QVT_ERROR_DIALOG_START});
    EXPECT_EQ(evth_play_select_GetDlgId(), 1286);
    EXPECT_EQ(play_GetDlgOpenKey(), QVT_KEY_SET);
    EXPECT_FALSE(marked(ids_[1])) << "a protected movie is not marked for deleting";
    enter(8041);
    pump();
    EXPECT_EQ(key(QVT_KEY_DEL), std::vector<uint32_t>{QVT_SELECT_DIALOG_START});
    EXPECT_EQ(evth_play_select_GetDlgId(), 1282);
    // While the camera records: 3586, closed by SET.
    enter(8041);
    pump();
    EVNT_STAT_SetAppActForRec(1, 1);
    EXPECT_EQ(key(QVT_KEY_DEL), std::vector<uint32_t>{QVT_ERROR_DIALOG_START});
    EXPECT_EQ(evth_play_select_GetDlgId(), 3586);
    EXPECT_EQ(play_GetDlgOpenKey(), QVT_KEY_SET);
    EVNT_STAT_SetAppActForRec(1, 0);
    // Protect: the protected movie is marked (with the release), the other with the protection.
    ASSERT_EQ(evth_play_select_Start(5), 0);
    EXPECT_EQ(evth_play_select_GetSelectedCount(), 0u) << "the list emptied";
    enter(8041);
    pump();
    cell(1);
    EXPECT_EQ(key(QVT_KEY_SET), std::vector<uint32_t>{QVT_FILE_PROC_START});
    EXPECT_TRUE(marked(ids_[1]));
    enter(8041);
    pump();
    EXPECT_EQ(key(QVT_KEY_DEL), std::vector<uint32_t>{QVT_SELECT_DIALOG_START});
    EXPECT_EQ(evth_play_select_GetDlgId(), 1285);
    // A print order takes no movies.
    ASSERT_EQ(evth_play_select_Start(4), 0);
    enter(8041);
    pump();
    EXPECT_EQ(key(QVT_KEY_SET), std::vector<uint32_t>{});
    EXPECT_FALSE(marked(ids_[1]));
}

// The confirmation's SET enters the media server's play mode; on its answer the marked movies
// are deleted; the delete's end leaves the play mode, and its answer ends the selection and
// reads the index again. A delete the server fails gives the card's error and ends the
// selection too.
TEST_F(MovieIndexStates, TheMarkedMoviesGoThroughTheServersPlayModeAndAFailureEndsTheSelection) {
    for (uint32_t result : {0u, 5u}) {
        ASSERT_EQ(evth_play_select_Start(3), 0);
        app_PlayMng_SetMcrState(PLAY_MCR_MOVIE_IDX);
        enter(8041);
        pump();
        cell(0);
        key(QVT_KEY_SET);
        enter(8041);
        pump();
        ASSERT_EQ(key(QVT_KEY_DEL), std::vector<uint32_t>{QVT_SELECT_DIALOG_START});
        enter(8051);
        pump();
        EXPECT_EQ(key(QVT_DLG_YES), std::vector<uint32_t>{QVT_PROGRESS_START}) << result;
        EXPECT_EQ(evth_play_select_GetDlgId(), 1536);
        enter(8047);
        pump();
        EXPECT_EQ(answer_steps(QVT_MPR_PLAY_ENTER_FIN, {0}), std::vector<uint32_t>{}) << "the delete asked";
        EXPECT_EQ(answer_steps(QVT_MPR_DELETE_FIN, {result}), std::vector<uint32_t>{}) << "the play mode left";
        if (result == 0) {
            EXPECT_EQ(answer_steps(QVT_MPR_PLAY_EXIT_FIN, {0}), std::vector<uint32_t>{QVT_FILE_PROC_START});
            EXPECT_EQ(play_GetDeleteDlg(), 4096);
        } else {
            EXPECT_EQ(answer_steps(QVT_MPR_PLAY_EXIT_FIN, {0}), std::vector<uint32_t>{QVT_ERROR_DIALOG_START});
            EXPECT_EQ(play_GetDeleteDlg(), 2819);
            EXPECT_EQ(evth_play_select_GetDlgId(), PLAY_SEL_DLG_NONE);
        }
        EXPECT_FALSE(play_IsSelecting()) << result;
        play_SetDeleteDlg(4096);
    }
}

// DEL outside a selection: a protected movie gives 1286 (closed by DEL), another the question;
// its SET enters the play mode and, on the answer, the movie alone goes into the server's list
// to be deleted. A refused play mode gives the card's error at once. The tab's movie entry of the
// still index opens no movies while the camera records (3586, closed by SET).
TEST_F(MovieIndexStates, DelDeletesTheMovieUnderTheCursorAloneAndTheTabWaitsForTheRecording) {
    cell(1);
    EXPECT_EQ(key(QVT_KEY_DEL), std::vector<uint32_t>{QVT_ERROR_DIALOG_START});
    EXPECT_EQ(play_GetDeleteDlg(), 1286);
    EXPECT_EQ(play_GetDlgOpenKey(), QVT_KEY_DEL);
    enter(8041);
    pump();
    cell(2);
    EXPECT_EQ(key(QVT_KEY_DEL), std::vector<uint32_t>{QVT_SELECT_DIALOG_START});
    EXPECT_EQ(play_GetDeleteDlg(), 1280);
    enter(8051);
    pump();
    EXPECT_EQ(key(QVT_DLG_YES), std::vector<uint32_t>{QVT_PROGRESS_START});
    enter(8047);
    pump();
    ASSERT_EQ(MPRSRV_SetCurrentContent(2), 0);
    EXPECT_EQ(answer_steps(QVT_MPR_PLAY_ENTER_FIN, {0}), std::vector<uint32_t>{});
    uint32_t total = 0, used = 0, exists = 0;
    ASSERT_EQ(MPRSRV_GetCListItemNum(&total, &used), 0);
    EXPECT_EQ(used, 1u) << "the current movie alone";
    ASSERT_EQ(MPRSRV_SearchCList(ids_[2], &exists), 0);
    EXPECT_EQ(exists, 1u);
    answer_steps(QVT_MPR_DELETE_FIN, {0});
    EXPECT_EQ(answer_steps(QVT_MPR_PLAY_EXIT_FIN, {0}), std::vector<uint32_t>{QVT_FILE_PROC_START});
    // The server refuses its play mode's answer.
    enter(8041);
    pump();
    cell(0);
    key(QVT_KEY_DEL);
    enter(8051);
    pump();
    key(QVT_DLG_YES);
    enter(8047);
    pump();
    EXPECT_EQ(answer_steps(QVT_MPR_PLAY_ENTER_FIN, {7}), std::vector<uint32_t>{QVT_ERROR_DIALOG_START});
    EXPECT_EQ(play_GetDeleteDlg(), 2819);
    // The still index's tab while the camera records.
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    enter(7461);
    pump();
    app_PlayModelIdx_SetTabFocus(2);
    EVNT_STAT_SetAppActForRec(1, 1);
    EXPECT_EQ(key(QVT_KEY_SET), std::vector<uint32_t>{QVT_ERROR_DIALOG_START});
    EXPECT_EQ(play_GetDeleteDlg(), 3586);
    EXPECT_EQ(play_GetDlgOpenKey(), QVT_KEY_SET);
}

// Keys while the page is drawn (the drawing waits for the companion's plane here): a move that
// stays on the page goes back to file processing at once without stopping the drawing; one that
// changes the page cancels the drawing, which ends where its thumbnails would begin, and then
// file processing follows.
TEST_F(MovieIndexStates, AMoveWhileDrawingRestartsAtOnceOrAfterTheCancelledDrawing) {
    APP_DbgEventHistoryClear();
    enter(8043);
    pump();
    cell(0);
    app_PlayModelIdx_GetModel()->prev_pos = 0;
    EXPECT_EQ(key(QVT_KEY_RIGHT_ON), std::vector<uint32_t>{QVT_VIEW_PROC_CANCEL}) << "on the page";
    EXPECT_EQ(app_PlayModelIdx_GetCurPos(), 1);
    EXPECT_EQ(key(QVT_KEY_RIGHT_ON), std::vector<uint32_t>{QVT_VIEW_PROC_CANCEL}) << "VIEW_PROC's move form";
    APP_DbgEventHistoryClear();
    enter(8044);
    pump();
    EXPECT_EQ(steps(), std::vector<uint32_t>{QVT_FILE_PROC_START}) << "at once";
    // Off the page: the drawing is cancelled first.
    APP_DbgEventHistoryClear();
    enter(8043);
    pump();
    cell(2);
    EXPECT_EQ(key(QVT_KEY_RIGHT_ON), std::vector<uint32_t>{QVT_VIEW_PROC_CANCEL});
    EXPECT_EQ(app_PlayModelIdx_GetDrawKind(), IDX_DRAW_PAGE);
    APP_DbgEventHistoryClear();
    enter(8044);
    pump();
    EXPECT_EQ(steps(), std::vector<uint32_t>{}) << "waits for the cancelled drawing";
    // The plane is shown: the drawing ends instead of decoding thumbnails.
    play_ViewResponse(8);
    pump();
    const std::vector<uint32_t> after = history();
    EXPECT_NE(std::find(after.begin(), after.end(), uint32_t(QVT_DRAW_FINISH)), after.end());
    EXPECT_EQ(steps(), std::vector<uint32_t>{QVT_FILE_PROC_START});
}

// The page's thumbnails and still play (which has no task here: the test answers for it through
// the client the request carries, and leaves its pipeline idle again).
class MovieIndexThumbnails : public MovieIndexStates {
protected:
    void TearDown() override {
        uint8_t message[PLAY_STILL_MSG_SIZE];
        while (CMN_RcvMbfTmo(PLAY_STILL_MBF, message, 0) == 0) {
        }
        play_still_pipe.read_state = 0;
        play_still_pipe.draw_state = 0;
        MovieIndexStates::TearDown();
    }
    // The page drawn up to its thumbnails: the plane shown (its companion's answers stand in).
    static void to_thumbnails() {
        APP_DbgEventHistoryClear();
        enter(8043);
        pump();
        ASSERT_TRUE(view_IsExecuting()) << "the plane's steps";
        const uint8_t shown[VIEW_RESPONSE_SIZE] = {11};  // the plane shown: the OSD and the thumbnails
        view_Dispatch(shown);
    }
    static void client(uint32_t event, PlayImageSlot* slot) {
        PlayClientEvent e{event, slot, nullptr};
        play_still_pipe.req.client(&e);
        pump();
    }
};

// Still play busy with another drawing refuses the page's thumbnails: the drawing ends at that
// step with its failure, the drawing's end posted, and no thumbnail is waited for: a cursor
// redraw afterwards ends at once.
TEST_F(MovieIndexThumbnails, ARefusedRequestEndsTheDrawingAtOnce) {
    play_still_pipe.read_state = 1;  // another request's read
    to_thumbnails();
    EXPECT_FALSE(view_IsExecuting()) << "ended with the refusal";
    pump();
    EXPECT_TRUE(saw(QVT_DRAW_FINISH));
    play_still_pipe.read_state = 0;
    app_PlayModelIdx_SetDrawKind(IDX_DRAW_CURSOR);
    APP_DbgEventHistoryClear();
    enter(8043);
    pump();
    EXPECT_FALSE(view_IsExecuting()) << "no thumbnails left in progress";
    EXPECT_TRUE(saw(QVT_DRAW_FINISH));
}

// Each drawn thumbnail's result reaches its cache slot at once, while the others are still
// drawn (the marks of the cells drawn again after it); the request's end ends the drawing.
TEST_F(MovieIndexThumbnails, EachDrawnThumbnailsResultIsKeptBeforeThePageEnds) {
    PlayInfo* page = play_GetInfo();
    for (uint32_t i = 0; i < 3; ++i) {
        page->ids[i] = 0x40000001u + i;  // the page's movies as the media server numbers them
        ASSERT_GE(play_AllocSlot(page->ids[i]), 0);
    }
    to_thumbnails();
    ASSERT_TRUE(view_IsExecuting()) << "the thumbnails asked";
    PlayImageSlot first{0, nullptr, page->ids[0], 0}, second{7, nullptr, page->ids[1], 0};
    client(PLAY_EVENT_GET_CACHE, &first);
    client(PLAY_EVENT_COMP_DRAW, &first);
    client(PLAY_EVENT_GET_CACHE, &second);
    client(PLAY_EVENT_COMP_DRAW, &second);
    EXPECT_EQ(play_GetSlotDrawCode(page->ids[0]), 0u);
    EXPECT_EQ(play_GetSlotDrawCode(page->ids[1]), 7u) << "the failed one, before the page's end";
    EXPECT_TRUE(view_IsExecuting()) << "the third still to come";
    EXPECT_FALSE(saw(QVT_DRAW_FINISH));
    client(PLAY_EVENT_COMP, nullptr);
    EXPECT_FALSE(view_IsExecuting());
    EXPECT_TRUE(saw(QVT_DRAW_FINISH));
    EXPECT_EQ(play_GetSlotDrawCode(page->ids[1]), 7u);
}

// SET and the index key while the page is drawn: the change waits in WAIT_FINISH until the
// cancelled drawing has ended; with no drawing running WAIT_FINISH changes at once. The view
// tab's entry of the kind shown changes nothing.
TEST_F(MovieIndexStates, SetWhileDrawingWaitsForTheCancelledDrawingThenPlays) {
    APP_DbgEventHistoryClear();
    enter(8043);
    pump();
    cell(1);
    EXPECT_EQ(key(QVT_KEY_SET), std::vector<uint32_t>{QVT_WAIT_FINISH});
    EXPECT_EQ(play_FamPending()->type, 34u);
    APP_DbgEventHistoryClear();
    enter(8046);
    pump();
    EXPECT_EQ(steps(), std::vector<uint32_t>{}) << "the drawing is cancelled first";
    play_ViewResponse(8);
    pump();
    EXPECT_EQ(steps(), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetChgStateType(), 34u) << "the movie plays";
    EXPECT_EQ(play_FamPending()->type, 0u);
    // No drawing runs now: a pending change goes at once.
    *play_FamPending() = PlayPending{2, 14};
    APP_DbgEventHistoryClear();
    enter(8046);
    pump();
    EXPECT_EQ(steps(), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START}) << "nothing to cancel";
    EXPECT_EQ(play_GetChgStateType(), 14u);
    // In a new drawing: SET on the tab's entry of the index shown does nothing; the index key
    // (the play mode on movies) waits for the movie play.
    ASSERT_EQ(evth_Stg_SetValue(207, 2), 0);
    APP_DbgEventHistoryClear();
    enter(8043);
    pump();
    app_PlayModelIdx_GetModel()->tab_focus = 2;
    EXPECT_EQ(key(QVT_KEY_SET), std::vector<uint32_t>{}) << "already the movie index";
    EXPECT_EQ(key(QVT_KEY_EV_ON), std::vector<uint32_t>{}) << "the tab has the focus";
    app_PlayModelIdx_GetModel()->tab_focus = 0;
    EXPECT_EQ(key(QVT_KEY_EV_ON), std::vector<uint32_t>{QVT_WAIT_FINISH});
    APP_DbgEventHistoryClear();
    enter(8046);
    pump();
    play_ViewResponse(8);
    pump();
    EXPECT_EQ(steps(), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetChgStateType(), 34u);
}

// ---- the movie slideshow -------------------------------------------------------------------------

class MovieSlide : public DateJump {
protected:
    // Entered on a card of `count` movies of one date, standing on the first, with its repeat
    // setting; then as with a card (this machine has none) the first movie plays.
    void start(uint32_t count, uint8_t repeat) {
        uint32_t first = movies(20261215, count);
        stand_on(20261215, first);
        ASSERT_EQ(mprsrv_MakeContentsListAndSetInfo(0, 0), 0);
        ASSERT_EQ(evth_Stg_SetValue(150, repeat), 0);
        ASSERT_EQ(entering(PLAY_MSLD_ENTER), std::vector<uint32_t>{});
        ASSERT_EQ(answer(QVT_MPR_PLAY_ENTER_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_PREPARE});
        EXPECT_TRUE(apo_bit()) << "the auto power off waits from the server's enter on";
        entering(PLAY_MSLD_PREPARE);
        app_MoviePlay_InitModel();
        entering(PLAY_MSLD_START);
        ASSERT_EQ(answer(QVT_MPR_PLAY_MOVIE_FIN, content(0)), std::vector<uint32_t>{QVT_MOVIE_PLAY});
        entering(PLAY_MSLD_PLAY);
        ASSERT_EQ(now(), static_cast<int32_t>(PLAY_MSLD_PLAY));
    }
};

TEST_F(MovieSlide, OneMovieWithRepeatOffEndsAfterItInTheSingleMoviePlay) {
    start(1, 1);
    PlayMovieOsd osd{};
    play_SetdispTypeSlideShow(16);
    view_MovieOsdTexts(PLAY_MOVIE_PLAY, &osd);
    view_MovieSlideOsdTexts(PLAY_MOVIE_PLAY, &osd);
    EXPECT_STREQ(osd.status, "Slideshow");
    EXPECT_STREQ(osd.time, "") << "no time in the slideshow";
    // The movie's end: the switch state finds the last movie of the pass and leaves.
    ASSERT_EQ(answer(QVT_MPR_PB_END, {0}), std::vector<uint32_t>{QVT_MOVIE_WAIT});
    entering(PLAY_MSLD_WAIT);
    ASSERT_EQ(answer(QVT_MPR_PB_STOP_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_NEIGHBOUR});
    ASSERT_EQ(entering(PLAY_MSLD_NEIGHBOUR), std::vector<uint32_t>{QVT_MOVIE_LEAVE});
    EXPECT_EQ(app_MoviePlay_GetExitType(), 34u) << "the single movie play";
    entering(PLAY_MSLD_LEAVE);
    EXPECT_FALSE(apo_bit());
    EXPECT_EQ(answer(QVT_MPR_PLAY_EXIT_FIN, {0}), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetChgStateType(), 34u);
}

TEST_F(MovieSlide, AnErrorShowsForTwoSecondsThenTheNextMoviePlays) {
    start(3, 0);
    ASSERT_EQ(answer(QVT_MPR_PB_END, {5}), std::vector<uint32_t>{QVT_MOVIE_WAIT});
    entering(PLAY_MSLD_WAIT);
    ASSERT_EQ(answer(QVT_MPR_PB_STOP_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_ERROR});
    entering(PLAY_MSLD_ERROR);
    PlayMovieOsd osd{};
    view_MovieOsdTexts(PLAY_MOVIE_ERROR, &osd);
    EXPECT_STREQ(osd.message, "This file cannot be played.");
    APP_DbgEventHistoryClear();
    apptest::settle(1900);
    pump();
    EXPECT_EQ(posted(), std::vector<uint32_t>{}) << "still showing";
    apptest::settle(200);
    pump();
    pump();
    EXPECT_EQ(posted(), (std::vector<uint32_t>{QVT_MSLD_ERROR_TIMER, QVT_MOVIE_WAIT})) << "on to the next";
    uint32_t before = 0, after = 0;
    ASSERT_EQ(MPRSRV_GetCurrentContent(&before), 0);
    entering(PLAY_MSLD_WAIT);
    answer(QVT_MPR_PB_STOP_FIN, {0});
    EXPECT_EQ(entering(PLAY_MSLD_NEIGHBOUR), std::vector<uint32_t>{QVT_MOVIE_PREPARE}) << "repeat on: no end";
    ASSERT_EQ(MPRSRV_GetCurrentContent(&after), 0);
    EXPECT_NE(after, before);
}

// ---- the AVCHD movie slideshow ---------------------------------------------------------------------

// The slideshow's variant follows SLIDE_SHOW_CODECTYPE: 1 and 3 the MP4 one, any other value the
// AVCHD one (change-state type 36, as the movie play's slideshow key asks it).
TEST_F(MovieSlide, TheVariantFollowsTheSlideshowsCodecSetting) {
    const struct {
        uint8_t codec;
        uint32_t variant;
    } rows[] = {{0, 7113}, {1, 7112}, {2, 7113}, {3, 7112}, {4, 7113}, {255, 7113}};
    for (const auto& r : rows) {
        ASSERT_EQ(evth_Stg_SetValue(221, r.codec), 0);
        play_SetChgStateType(36);
        entering(PLAY_MOVIE_CHG_STATE);
        evth_SetListener(evth_PlayListener);  // the change handed the events to the top listener
        EXPECT_EQ(app_PlayMng_GetMcrState(), r.variant) << "SLIDE_SHOW_CODECTYPE " << int(r.codec);
    }
}

// Four AVCHD movies recorded A (Dec 16), B (Dec 14), C (Dec 15), D (Dec 13): by date they list
// D B C A, in recording order A B C D. The slideshow starts on B.
class MovieSlideAvchd : public MovieSlide {
protected:
    void SetUp() override {
        MovieSlide::SetUp();
        // The movie model afresh: a leaving type another case left held would end this one.
        app_MoviePlay_InitModel();
        const uint32_t dates[4] = {20261216, 20261214, 20261215, 20261213};
        for (uint32_t i = 0; i < 4; ++i) ids_[i] = mprscript::mprindex_add(16, dates[i], 10000 + i + 1);
        g_mprsrvIntData.codecType = MPRSRV_CODEC_TYPE_AVCHD;
        ASSERT_EQ(mprsrv_MakeDateListAndSetInfo(0xFFFFFFFF), 0);
        const MprsrvCurrentInfo info = {dates[1], ids_[1], MPRSRV_CODEC_TYPE_AVCHD, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF};
        mprsrv_SetCurrentInfo(0, &info, MPRSRV_CURRENT_ALL);
        // The medium's movie inhibits: none.
        const uint32_t none[MPRSRV_MEDIA_DB_MOVIE_INH_WORDS] = {};
        MPRSRV_MEDIA_DB_SetMovieInhInfo(none);
        ASSERT_EQ(evth_Stg_SetValue(221, 0), 0);
        requests();
    }
    void TearDown() override {
        MPRSRV_RelCodecTypeRecOrder();
        MovieSlide::TearDown();
    }
    // The media server's requests sent since the last look, as their parameter words.
    static std::vector<std::vector<uint32_t>> requests() {
        std::vector<std::vector<uint32_t>> out;
        MprsrvMessage m{};
        while (CMN_RcvMbfTmo(MPRSRV_MBF, &m, 0) > 0) {
            std::vector<uint32_t> words(m.paramSize / 4);
            std::memcpy(words.data(), m.param, words.size() * 4);
            out.push_back(words);
        }
        return out;
    }
    // The play request among them: {content, speed, offset, end start, continuous, wrap mark, last}.
    static std::vector<uint32_t> play_request() {
        for (const std::vector<uint32_t>& w : requests())
            if (w.size() == 9 && w[0] == 6) return std::vector<uint32_t>(w.begin() + 2, w.end());
        return {};
    }
    static uint32_t current() {
        uint32_t id = 0;
        EXPECT_EQ(MPRSRV_GetCurrentContent(&id), 0);
        return id;
    }
    // The preparation of the current movie: (this machine has no card: it leaves for the no-card
    // dialog; as with a card) the movie's information with its place `seq` in the recording
    // order, then the play request goes out and the movie plays.
    std::vector<uint32_t> prepare(uint32_t seq) {
        EXPECT_EQ(entering(PLAY_MSLA_PREPARE), std::vector<uint32_t>{QVT_MOVIE_LEAVE});
        app_MoviePlay_InitModel();
        std::vector<uint32_t> record = content(0);
        record[11] = seq;
        EXPECT_EQ(answer(QVT_MPR_CONTENT_INFO2_FIN, record), std::vector<uint32_t>{QVT_MOVIE_START});
        std::vector<uint32_t> play = play_request();
        entering(PLAY_MSLA_START);
        EXPECT_EQ(answer(QVT_MPR_PLAY_MOVIE_FIN, record), std::vector<uint32_t>{QVT_MOVIE_PLAY});
        entering(PLAY_MSLA_PLAY);
        EXPECT_EQ(now(), static_cast<int32_t>(PLAY_MSLA_PLAY));
        return play;
    }
    // The movie's end: stopped, then the switch state.
    std::vector<uint32_t> movie_ends() {
        EXPECT_EQ(answer(QVT_MPR_PB_END, {0}), std::vector<uint32_t>{QVT_MOVIE_WAIT});
        entering(PLAY_MSLA_WAIT);
        EXPECT_EQ(answer(QVT_MPR_PB_STOP_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_NEIGHBOUR});
        return entering(PLAY_MSLA_NEIGHBOUR);
    }
    void enter_slideshow(uint8_t repeat) {
        ASSERT_EQ(evth_Stg_SetValue(150, repeat), 0);
        ASSERT_EQ(entering(PLAY_MSLA_ENTER), std::vector<uint32_t>{});
        EXPECT_EQ(app_PlayMng_GetMcrState(), 7113u);
        ASSERT_EQ(answer(QVT_MPR_PLAY_ENTER_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_PREPARE});
        EXPECT_TRUE(app_MovieSlide_GetAvchd().first_play);
        app_MoviePlay_InitModel();
    }
    uint32_t ids_[4] = {};
};

// Repeat once: B, C, D, then A after the wrap (its play request marked, with the pass's last
// movie A), and after A the pass is over: the single movie play, the recording order released.
TEST_F(MovieSlideAvchd, TheMoviesPlayInRecordingOrderWithTheWrapMarkAndOnePassEnds) {
    enter_slideshow(1);
    PlayMovieSlideAvchd v = app_MovieSlide_GetAvchd();
    EXPECT_EQ(v.count, 4u);
    EXPECT_EQ(v.start, ids_[1]);
    EXPECT_EQ(v.last, ids_[0]) << "the movie recorded before the start";
    EXPECT_EQ(prepare(1), (std::vector<uint32_t>{ids_[1], 0, 0, 0, 1, 0, 0})) << "the first movie";
    EXPECT_EQ(app_MovieSlide_GetAvchd().first_position, 1u);
    EXPECT_FALSE(app_MovieSlide_GetAvchd().first_play);
    const struct {
        uint32_t movie, seq, mark, last;
    } pass[] = {{ids_[2], 2, 0, 0}, {ids_[3], 3, 0, 0}, {ids_[0], 0, 1, ids_[0]}};
    for (const auto& step : pass) {
        ASSERT_EQ(movie_ends(), std::vector<uint32_t>{QVT_MOVIE_PREPARE});
        ASSERT_EQ(current(), step.movie) << "in recording order, not by date";
        EXPECT_EQ(prepare(step.seq), (std::vector<uint32_t>{step.movie, 0, 0, 0, 1, step.mark, step.last}));
    }
    ASSERT_EQ(movie_ends(), std::vector<uint32_t>{QVT_MOVIE_LEAVE}) << "one pass";
    EXPECT_EQ(app_MoviePlay_GetExitType(), 34u);
    entering(PLAY_MSLA_LEAVE);
    EXPECT_FALSE(apo_bit());
    EXPECT_EQ(answer(QVT_MPR_PLAY_EXIT_FIN, {0}), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetChgStateType(), 34u) << "back to the single movie play";
    MprsrvMediaInfo media{};
    mprsrv_GetCacheMediaInfo(&media);
    EXPECT_EQ(media.totalContentsCount, 0u) << "the recording order's list released";
}

// Repeat on (16): the movie after the wrap is not marked and the slideshow goes round again;
// left goes back in recording order; an error shows 2 s, then the next movie.
TEST_F(MovieSlideAvchd, RepeatOnRoundsTheListUnmarkedAndAnErrorShowsTwoSecondsThenTheNext) {
    enter_slideshow(16);
    prepare(1);
    EXPECT_EQ(on(QVT_KEY_LEFT_ON), std::vector<uint32_t>{QVT_MOVIE_WAIT});
    entering(PLAY_MSLA_WAIT);
    ASSERT_EQ(answer(QVT_MPR_PB_STOP_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_NEIGHBOUR});
    ASSERT_EQ(entering(PLAY_MSLA_NEIGHBOUR), std::vector<uint32_t>{QVT_MOVIE_PREPARE});
    ASSERT_EQ(current(), ids_[0]) << "A before B";
    EXPECT_EQ(prepare(0), (std::vector<uint32_t>{ids_[0], 0, 0, 0, 1, 0, 0})) << "no wrap mark when repeating";
    ASSERT_EQ(movie_ends(), std::vector<uint32_t>{QVT_MOVIE_PREPARE});
    ASSERT_EQ(current(), ids_[1]);
    prepare(1);
    // A playback error: the decode error for 2 s, then on to the next movie.
    ASSERT_EQ(answer(QVT_MPR_PB_END, {5}), std::vector<uint32_t>{QVT_MOVIE_WAIT});
    entering(PLAY_MSLA_WAIT);
    ASSERT_EQ(answer(QVT_MPR_PB_STOP_FIN, {0}), std::vector<uint32_t>{QVT_MOVIE_ERROR});
    entering(PLAY_MSLA_ERROR);
    EXPECT_EQ(app_MoviePlay_GetYuvMute(), 1u) << "no picture under the message";
    PlayMovieOsd osd{};
    view_MovieOsdTexts(PLAY_MOVIE_ERROR, &osd);
    EXPECT_STREQ(osd.message, "This file cannot be played.");
    APP_DbgEventHistoryClear();
    apptest::settle(1900);
    pump();
    EXPECT_EQ(posted(), std::vector<uint32_t>{}) << "still showing";
    apptest::settle(200);
    pump();
    pump();
    EXPECT_EQ(posted(), (std::vector<uint32_t>{QVT_MSLD_ERROR_TIMER, QVT_MOVIE_WAIT}));
    entering(PLAY_MSLA_WAIT);
    answer(QVT_MPR_PB_STOP_FIN, {0});
    ASSERT_EQ(entering(PLAY_MSLA_NEIGHBOUR), std::vector<uint32_t>{QVT_MOVIE_PREPARE});
    EXPECT_EQ(current(), ids_[2]) << "C after B";
    // The server's moves and dates reach the items.
    answer(QVT_MPR_CHG_ENTRYID, {6, 1});
    EXPECT_EQ(app_MoviePlay_GetItems()->seq_in_media, 7u);
    EXPECT_EQ(app_MoviePlay_GetItems()->protect, 1u);
}

// The entry's failures: the recording order refused (released again, no movies shown); an
// inhibit; the movie's information unreadable (the medium's dialog, leaving).
TEST_F(MovieSlideAvchd, ARefusedRecordingOrderOrAnInhibitShowsNoMoviesAndUnreadableInfoLeaves) {
    ASSERT_EQ(evth_Stg_SetValue(150, 1), 0);
    mprscript::mprindex_fail(4, 3);  // the recording order's list cannot be read
    EXPECT_EQ(entering(PLAY_MSLA_ENTER), std::vector<uint32_t>{QVT_MOVIE_NO_CONTENTS});
    mprscript::mprindex_fail(4, 0);
    EXPECT_EQ(app_MoviePlay_IsActive(), 0u) << "playback not entered";
    entering(PLAY_MSLA_NO_CONTENTS);
    PlayMovieOsd osd{};
    view_MovieOsdTexts(PLAY_MOVIE_NO_CONTENTS, &osd);
    EXPECT_STREQ(osd.message, "No movies.");
    EXPECT_EQ(on(QVT_KEY_PLAY), std::vector<uint32_t>{QVT_MOVIE_LEAVE});
    EXPECT_EQ(app_MoviePlay_GetExitType(), 34u);
    // The medium inhibits playing AVCHD movies.
    uint32_t inhibit[MPRSRV_MEDIA_DB_MOVIE_INH_WORDS] = {};
    inhibit[21] = 1;
    MPRSRV_MEDIA_DB_SetMovieInhInfo(inhibit);
    EXPECT_EQ(entering(PLAY_MSLA_ENTER), std::vector<uint32_t>{QVT_MOVIE_NO_CONTENTS});
    EXPECT_EQ(app_MoviePlay_IsActive(), 0u);
    inhibit[21] = 0;
    MPRSRV_MEDIA_DB_SetMovieInhInfo(inhibit);
    // The information of the first movie unreadable.
    enter_slideshow(1);
    entering(PLAY_MSLA_PREPARE);
    app_MoviePlay_InitModel();
    std::vector<uint32_t> record = content(3);
    EXPECT_EQ(answer(QVT_MPR_CONTENT_INFO2_FIN, record), std::vector<uint32_t>{QVT_MOVIE_LEAVE});
    EXPECT_EQ(play_GetDlgKind(), 7u);
    EXPECT_EQ(app_MoviePlay_GetExitType(), 25u);
    EXPECT_EQ(play_request(), std::vector<uint32_t>{}) << "nothing played";
}

// The AVCHD movies not countable: the slideshow falls back to the ordinary list of the AVCHD
// codec type (codec mask 1), by date from B: C, A, D, and with repeat once the pass ends there
// too. Without any AVCHD movie there is nothing to select: no movies.
TEST_F(MovieSlideAvchd, WithoutCountableAvchdMoviesTheOrdinaryListIsUsed) {
    mprscript::mprindex_fail(5, 3, 1);  // the count by codec type, once
    enter_slideshow(1);
    PlayMovieSlideAvchd v = app_MovieSlide_GetAvchd();
    EXPECT_EQ(v.count, 0u);
    EXPECT_EQ(v.start, ids_[1]);
    EXPECT_EQ(v.last, ids_[3]) << "the movie before B by date: one pass ends";
    EXPECT_EQ(g_mprsrvIntData.codecType, MPRSRV_CODEC_TYPE_AVCHD) << "codec mask 1";
    EXPECT_EQ(prepare(1), (std::vector<uint32_t>{ids_[1], 0, 0, 0, 1, 0, 0}));
    for (uint32_t next : {ids_[2], ids_[0], ids_[3]}) {
        ASSERT_EQ(movie_ends(), std::vector<uint32_t>{QVT_MOVIE_PREPARE});
        ASSERT_EQ(current(), next) << "by date";
        prepare(next == ids_[0] ? 3 : next == ids_[2] ? 2 : 0);
    }
    ASSERT_EQ(movie_ends(), std::vector<uint32_t>{QVT_MOVIE_LEAVE}) << "one pass";
    entering(PLAY_MSLA_LEAVE);
    EXPECT_EQ(answer(QVT_MPR_PLAY_EXIT_FIN, {0}), std::vector<uint32_t>{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetChgStateType(), 34u);
    // MP4 movies alone.
    mprscript::mprindex_clear();
    g_mprsrvIntData.codecType = MPRSRV_CODEC_TYPE_AVCMP4;
    stand_on(20261215, movies(20261215, 2));
    EXPECT_EQ(entering(PLAY_MSLA_ENTER), std::vector<uint32_t>{QVT_MOVIE_NO_CONTENTS});
    EXPECT_EQ(app_MoviePlay_IsActive(), 0u);
}

// The status icon's and the slideshow icon's texts by state, the volume adjuster's by the state
// it returns to.
TEST_F(MovieSlideAvchd, TheIconsTextsByState) {
    const struct {
        uint32_t state, status, icon;
    } rows[] = {
        {8101, 1225, 1264}, {8102, 1225, 1264}, {8103, 1205, 1249}, {8104, 1205, 1249}, {8105, 1205, 1249},
        {8108, 1204, 1249}, {8109, 1205, 1249}, {8111, 1204, 1264}, {8113, 1204, 1264}, {8114, 1204, 1264},
        {8081, 1225, 1264}, {8085, 1205, 1249}, {8089, 1205, 1249}, {8094, 1204, 1264},
        {8001, 1225, 1264}, {8004, 1225, 1264}, {8006, 1205, 1264}, {8008, 1234, 1264}, {8009, 1170, 1264},
        {8010, 1252, 1264}, {8011, 1251, 1264}, {8012, 1225, 1264}, {8015, 1225, 1264}, {8022, 1204, 1264},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(view_MovieStatusIconText(r.state), r.status) << r.state;
        EXPECT_EQ(view_MovieSlideIconText(r.state), r.icon) << r.state;
    }
    // The volume adjuster opened while the slideshow plays.
    enter_slideshow(16);
    prepare(1);
    EXPECT_EQ(on(QVT_KEY_DOWN_ON), (std::vector<uint32_t>{QVT_MOVIE_WAIT, QVT_MOVIE_VOLUME_CHG}));
    entering(PLAY_MSLA_WAIT);
    EXPECT_EQ(on(QVT_MOVIE_VOLUME_CHG), (std::vector<uint32_t>{QVT_MOVIE_VOLUME_CHG, QVT_MOVIE_VOLUME}));
    entering(PLAY_MSLA_VOLUME);
    EXPECT_EQ(now(), static_cast<int32_t>(PLAY_MSLA_VOLUME));
    EXPECT_EQ(view_MovieStatusIconText(8107), 1205u);
    EXPECT_EQ(view_MovieSlideIconText(8107), 1249u);
    play_SetdispTypeSlideShow(16);
    PlayMovieOsd osd{};
    view_MovieOsdTexts(PLAY_MOVIE_VOLUME, &osd);
    view_MovieSlideOsdTexts(PLAY_MOVIE_VOLUME, &osd);
    EXPECT_STREQ(osd.status, "Slideshow");
    EXPECT_EQ(std::string(osd.volume).rfind("Volume ", 0), 0u) << osd.volume;
    // The error timer ends while the volume is adjusted: still on to the next movie.
    EXPECT_EQ(on(QVT_KEY_SET), (std::vector<uint32_t>{QVT_MOVIE_WAIT, QVT_MOVIE_VOLUME_CHG}));
}

}  // namespace play_movie_test

namespace play_movie_test {

// The direct-print screen on the application task: the print control's reports arrive as its
// events (a printer error with its code), the case enters the states the scenario answers.
class PrintScreen : public apptest::AppMachine {
protected:
    void SetUp() override {
        AppMachine::SetUp();
        boot();
        evth_SetListener(evth_PlayListener);
        evth_play_init();
        APP_DbgEventHistoryClear();
    }
    // A print the screen started waits in print control's mailbox, holding one of its two
    // settings objects, and the job is held until print control ends it; no task runs it
    // here, so the case does what the task would (without a print connection it drops the
    // print and ends the job): the cases after this one in the process can print.
    void TearDown() override {
        evth_play_select_Reset();
        prt_ctrl_RunPending();
        PB_PRINT_EndJob();
        AppMachine::TearDown();
    }
    static std::vector<uint32_t> posted() {
        std::vector<uint32_t> out;
        for (uint32_t e : history())
            if ((e >= 8801 && e <= 8807) || e == QVT_CHG_STATE_PROC_START) out.push_back(e);
        return out;
    }
    static std::vector<uint32_t> entering(uint32_t state) {
        APP_DbgEventHistoryClear();
        enter(state);
        pump();
        return posted();
    }
    static std::vector<uint32_t> on(uint32_t event, uint8_t code = 0) {
        APP_DbgEventHistoryClear();
        std::memset(APP_CurrentEventData, 0, 120);
        APP_CurrentEventData[0] = code;
        scene({event});
        pump();
        return posted();
    }
    // The mode task's answer to the screen's mute (kind 1) or unmute (kind 0), as its
    // completion posts it.
    static std::vector<uint32_t> answer(uint8_t result, uint8_t kind) {
        APP_DbgEventHistoryClear();
        const uint8_t payload[3] = {0, result, kind};
        EXPECT_EQ(APP_PostEvent(APP_SRC_MODE, 7, payload, sizeof payload), 0);
        pump();
        return posted();
    }
    using V = std::vector<uint32_t>;
};

TEST_F(PrintScreen, AJobShowsItsDialogsFromStartToTheConfirmationAndThePlayKeyEndsIt) {
    EXPECT_EQ(entering(7750), V{});
    EXPECT_EQ(dlg_GetLastRequestId(), 2306);
    EXPECT_EQ(play_GetDlgKind(), 8u);
    EXPECT_EQ(on(4131), V{8801}) << "the first progress report";
    EXPECT_EQ(entering(7751), V{});
    EXPECT_EQ(dlg_GetLastRequestId(), 2307);
    EXPECT_EQ(on(4131), V{});
    EXPECT_EQ(dlg_GetLastRequestId(), 2307) << "again at each report";
    EXPECT_EQ(on(4134), V{8803});
    EXPECT_EQ(entering(7752), V{});
    EXPECT_EQ(dlg_GetLastRequestId(), 2309);
    EXPECT_EQ(on(QVT_KEY_PLAY), V{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetChgStateType(), 14u) << "the single image";
}

// The printer's error codes while printing and in the error state: busy, an error the user
// can clear with its dialog, the error cleared (printing resumes), a fatal error through the
// playback dialog, an unknown code ignored.
TEST_F(PrintScreen, PrinterErrorsFollowTheirTable) {
    struct Row {
        uint32_t state;
        uint8_t code;
        V events;
        uint32_t kind;     // the play dialog kind after it, 0 unchanged
        uint32_t change;   // the change asked, 0 none
    };
    const Row rows[] = {
        {7751, 14, {8805}, 0, 0},                         // busy
        {7751, 2, {8807}, 16, 0},                         // paper: the error state
        {7751, 1, {QVT_CHG_STATE_PROC_START}, 11, 25},    // fatal
        {7751, 99, {}, 0, 0},                             // not in the table
        {7756, 0, {8801}, 8, 0},                          // cleared: progress again
        {7756, 14, {8805}, 0, 0},
        {7756, 99, {}, 0, 0},
        {7753, 14, {8805}, 0, 0},                         // the short table
        {7753, 2, {}, 0, 0},
        {7752, 4, {QVT_CHG_STATE_PROC_START}, 9, 25},
    };
    for (const Row& r : rows) {
        play_SetDlgKind(3);
        play_SetChgStateType(0);
        entering(r.state);
        EXPECT_EQ(on(4135, r.code), r.events) << r.state << " code " << int(r.code);
        EXPECT_EQ(play_GetDlgKind(), r.kind != 0 ? r.kind : 3u) << r.state << " code " << int(r.code);
        if (r.change != 0) { EXPECT_EQ(play_GetChgStateType(), r.change) << r.state; }
    }
    // The error state draws the dialog of the error's kind, and a new clearable error its own.
    play_SetDlgKind(16);
    entering(7756);
    EXPECT_EQ(dlg_GetLastRequestId(), 2321);
    EXPECT_EQ(on(4135, 5), V{});
    EXPECT_EQ(dlg_GetLastRequestId(), 2312);
    EXPECT_EQ(play_PrintErrorDialog(19), 2315);
    EXPECT_EQ(play_PrintErrorDialog(8), 0) << "no dialog";
}

// The power switch while printing stops the job first; the stopping state then powers off. A
// printer abort report ends in the playback top after the abort completes; a user cancel in
// the confirmation.
TEST_F(PrintScreen, ThePowerSwitchStopsTheJobFirstAndAnAbortEndsInThePlaybackTop) {
    entering(7751);
    EXPECT_EQ(on(QVT_SW_PWER_OFF), V{8804});
    EXPECT_EQ(entering(7753), V{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(dlg_GetLastRequestId(), 2308);
    EXPECT_EQ(play_GetChgStateType(), 23u);

    play_SetChgStateType(0);
    entering(7750);
    EXPECT_EQ(on(4132), V{8804}) << "the printer aborts";
    entering(7753);
    EXPECT_EQ(on(4133), V{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetChgStateType(), 24u);

    play_SetChgStateType(0);
    entering(7751);
    EXPECT_EQ(on(4141), V{8804}) << "the user cancels";
    entering(7753);
    EXPECT_EQ(on(4133), V{8803}) << "to the confirmation";
    // Busy: the job is stopped and SET returns to the single image; a pulled card to its dialog.
    entering(7754);
    EXPECT_EQ(dlg_GetLastRequestId(), 2326);
    EXPECT_EQ(on(4141), V{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetChgStateType(), 14u);
    play_SetChgStateType(0);
    entering(7754);
    EXPECT_EQ(on(QVT_DRV_UNMOUNT), V{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetDlgKind(), 1u);
}

// The medium key while a job prints leaves nothing: the job goes on in its state.
TEST_F(PrintScreen, TheMediumKeyLeavesNeitherTheJobNorItsScreens) {
    for (uint32_t state : {7750u, 7751u, 7752u, 7753u, 7754u, 7756u}) {
        play_SetChgStateType(0);
        entering(state);
        EXPECT_EQ(on(QVT_KEY_MODE_MEDIA), V{}) << state;
        EXPECT_EQ(play_GetChgStateType(), 0u) << state;
        EXPECT_EQ(evth_GetNowState(APP_TYPE_PLAY), static_cast<int32_t>(state));
    }
}

// HDMI events while printing mute the picture plane once and leave the state as it is; the
// change step unmutes it before the screen changes.
TEST_F(PrintScreen, AnHdmiChangeMutesThePictureOnceAndTheChangeStepUnmutesIt) {
    entering(7751);
    EXPECT_EQ(on(4181), V{});
    EXPECT_TRUE(play_PrintIsMuted());
    EXPECT_EQ(on(4182), V{});
    EXPECT_TRUE(play_PrintIsMuted());
    EXPECT_EQ(evth_GetNowState(APP_TYPE_PLAY), 7751);
    play_SetChgStateType(24);
    entering(7758);
    EXPECT_FALSE(saw(QVT_PLAY_TOP_START)) << "the change waits for the unmute's answer";
    EXPECT_FALSE(play_PrintIsMuted());
    answer(0, 1);
    EXPECT_FALSE(saw(QVT_PLAY_TOP_START)) << "a late answer of the mute is not the unmute's";
    answer(0, 0);
    EXPECT_TRUE(saw(QVT_PLAY_TOP_START));
    EXPECT_EQ(play_GetChgStateType(), 0u) << "the change made";
}

// The mode task's answers to the mute (event 4020: {control result, result, kind}): busy asks
// again, another failure gives the mute up so that the next HDMI event asks anew; in the
// change step a busy unmute is asked again and a failed one changes the screen all the same.
TEST_F(PrintScreen, TheMuteAnswersRepeatABusyRequestAndAFailedUnmuteStillChangesTheScreen) {
    const size_t before = apptest::mode_requests(0x8600000b).size();
    auto asked = [&] { return apptest::mode_requests(0x8600000b).size() - before; };
    entering(7751);
    on(4181);
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(answer(4, 1), V{});
    EXPECT_EQ(asked(), 2u) << "busy: asked again";
    EXPECT_TRUE(play_PrintIsMuted());
    EXPECT_EQ(answer(0, 1), V{});
    EXPECT_TRUE(play_PrintIsMuted());
    EXPECT_EQ(answer(3, 1), V{});
    EXPECT_FALSE(play_PrintIsMuted()) << "given up";
    EXPECT_EQ(asked(), 2u);
    on(4182);
    EXPECT_EQ(asked(), 3u) << "the next HDMI event mutes anew";
    EXPECT_EQ(evth_GetNowState(APP_TYPE_PLAY), 7751);

    play_SetChgStateType(24);
    entering(7758);
    EXPECT_EQ(asked(), 4u);
    answer(4, 0);
    EXPECT_EQ(asked(), 5u) << "busy: the unmute asked again";
    EXPECT_FALSE(saw(QVT_PLAY_TOP_START));
    answer(3, 0);
    EXPECT_TRUE(saw(QVT_PLAY_TOP_START)) << "a failed unmute";
    // Not muted: the step changes the screen at once.
    play_SetChgStateType(24);
    entering(7758);
    EXPECT_TRUE(saw(QVT_PLAY_TOP_START));
    EXPECT_EQ(asked(), 5u);
}

// While the change step waits for the unmute's answer, the power switch and the pulled cable
// take over the change it makes; a fatal printer error makes it the playback dialog of its
// kind (unless the switch or the cable came first), the error cleared the single image.
TEST_F(PrintScreen, TheChangeStepWaitingForTheUnmuteKeepsThePowerSwitchAndTheCable) {
    struct Row {
        uint32_t asked;                                    // the change the step was entered for
        std::vector<std::pair<uint32_t, uint8_t>> events;  // {event, error code} in the step
        uint32_t change;                                   // the change made on the answer
        uint32_t kind;                                     // the play dialog kind then
    };
    const Row rows[] = {
        {14, {{QVT_SW_PWER_OFF, 0}}, 23, 3},
        {14, {{QVT_USB_OUT, 0}}, 22, 3},
        {14, {{4135, 1}}, 25, 11},
        {14, {{4135, 1}, {4135, 0}}, 14, 8},
        {14, {{QVT_USB_OUT, 0}, {4135, 7}, {4135, 0}}, 22, 3},
        {14, {{4135, 4}, {QVT_SW_PWER_OFF, 0}}, 23, 9},
        {14, {{4135, 99}}, 14, 3},
        {23, {{4135, 0}}, 23, 8},  // the stopping state's power-off stays
    };
    for (const Row& r : rows) {
        play_SetDlgKind(3);
        play_SetChgStateType(0);
        entering(7751);
        on(4181);
        ASSERT_TRUE(play_PrintIsMuted());
        play_SetChgStateType(r.asked);
        entering(7758);
        for (const auto& [event, code] : r.events) EXPECT_EQ(on(event, code), V{}) << event;
        EXPECT_EQ(play_GetChgStateType(), r.change) << r.events.front().first << " then " << r.events.back().first;
        EXPECT_EQ(play_GetDlgKind(), r.kind) << r.events.front().first;
        EXPECT_EQ(evth_GetNowState(APP_TYPE_PLAY), 7758) << "the change waits for the answer";
    }
}

}  // namespace play_movie_test

namespace play_movie_test {

// The review's zoom, on a machine without a card: SET in the review magnifies the shot in the
// review's own zoom; its keys magnify and move, SET/PLAY/MENU end in the single image, the
// remote's histogram key there with the histogram, the index and slideshow keys are refused.
class ReviewZoom : public PrintScreen {
protected:
    static std::vector<uint32_t> steps() {
        std::vector<uint32_t> out;
        for (uint32_t e : history())
            if ((e >= 8301 && e <= 8308) || e == 8221 || e == 8222) out.push_back(e);
        return out;
    }
    static std::vector<uint32_t> entering_z(uint32_t state) {
        APP_DbgEventHistoryClear();
        enter(state);
        pump();
        return steps();
    }
    static std::vector<uint32_t> on_z(uint32_t event) {
        APP_DbgEventHistoryClear();
        scene({event});
        pump();
        return steps();
    }
};

TEST_F(ReviewZoom, SetWithoutACardOpensTheReviewsZoomAndItsKeysEndInTheSingleImage) {
    entering_z(7601);
    EXPECT_EQ(on_z(QVT_KEY_SET), V{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetChgStateType(), 27u) << "the review's own zoom without a card";
    V top = entering_z(7604);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_TRUE(top[0] == 8221 || top[0] == 8222) << top[0];
    EXPECT_EQ(play_GetChgStateType(), 0u);
    EXPECT_EQ(entering_z(7662), V{QVT_VIEW_PROC_START}) << "the file step draws at once";
    // The draw step asks for the zoom's view; its end opens the idle state.
    EXPECT_EQ(entering_z(7663), V{});
    EXPECT_EQ(on_z(QVT_DRAW_FINISH), V{QVT_IDLE_START});
    // Idle: the zoom keys draw again; zooming out of the whole picture does nothing.
    entering_z(7661);
    EXPECT_EQ(on_z(QVT_KEY_AEL_ON), V{QVT_VIEW_PROC_START});
    EXPECT_EQ(on_z(QVT_KEY_RIGHT_ON), V{QVT_VIEW_PROC_START});
    EXPECT_EQ(on_z(QVT_KEY_EV_ON), V{}) << "at magnification 0";
    EXPECT_EQ(on_z(3705), V{}) << "the remote's index key is refused";
    EXPECT_EQ(on_z(QVT_KEY_RMCN_SLIDESHOW), V{});
    for (uint32_t key : {QVT_KEY_SET, QVT_KEY_PLAY, QVT_KEY_MENU}) {
        play_SetChgStateType(0);
        EXPECT_EQ(on_z(key), V{QVT_CHG_STATE_PROC_START}) << key;
        EXPECT_EQ(play_GetChgStateType(), 14u) << key;
    }
    play_SetdispTypeOnePlay(1);
    play_SetChgStateType(0);
    entering_z(7681);
    EXPECT_EQ(on_z(3704), V{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetOnePlayDispType(), 17u);
    EXPECT_EQ(play_GetChgStateType(), 14u);
}

// A card put in while the review's zoom draws the shot: the drawing ends, then the playback
// dialog of the new card opens; in the idle state at once. The ways to power off wait for the
// drawing as well.
TEST_F(ReviewZoom, ACardPutInOrAPowerOffWhileTheZoomDrawsWaitsForTheDrawing) {
    const struct {
        uint32_t event, draw, change, kind;  // the play dialog kind after the event (0 any)
    } rows[] = {
        {4023, 7663, 25, 5}, {4023, 7683, 25, 5},  // the new card's dialog
        {QVT_SW_PWER_OFF, 7663, 23, 0}, {4041, 7663, 23, 0}, {3751, 7683, 23, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.event << " in " << r.draw);
        play_SetDlgKind(3);
        play_SetChgStateType(0);
        entering_z(r.draw);
        EXPECT_EQ(on_z(r.event), V{QVT_WAIT_FINISH});
        if (r.kind != 0) { EXPECT_EQ(play_GetDlgKind(), r.kind); }
        EXPECT_EQ(entering_z(r.draw + 2), V{}) << "the wait state waits for the drawing";
        EXPECT_EQ(on_z(QVT_DRAW_FINISH), V{QVT_CHG_STATE_PROC_START});
        EXPECT_EQ(play_GetChgStateType(), r.change);
    }
    play_SetDlgKind(3);
    play_SetChgStateType(0);
    entering_z(7661);
    EXPECT_EQ(on_z(4023), V{QVT_CHG_STATE_PROC_START});
    EXPECT_EQ(play_GetDlgKind(), 5u);
    EXPECT_EQ(play_GetChgStateType(), 25u);
}

}  // namespace play_movie_test

