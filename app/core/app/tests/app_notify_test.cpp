// The notification entry, the posting of application events and the boot queueing.
#include <gtest/gtest.h>

#include "app/core/app/tests/app_fixture.h"
#include "app/ui/rec/rec.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "platform/posix/sched_clock.h"
#include "app/sys/tests/timer_number.h"

namespace {

using namespace apptest;
using Notifications = AppMachine;

// The message waiting first in mailbox 4, taken out.
AppMsg next_message() {
    AppMsg msg{};
    alignas(AppMsg) uint8_t buffer[APP_MSG_SIZE] = {};
    if (CMN_RcvMbfTmo(APP_MBF, buffer, 0) == APP_MSG_SIZE) std::memcpy(&msg, buffer, sizeof msg);
    return msg;
}

TEST_F(Notifications, AReleaseOfAPlainKeyIsDroppedOneOfAStateKeyIsPosted) {
    EXPECT_EQ(notify(EVNT_CODE_NORMAL_KEY, {5, 0}), 0);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(notify(EVNT_CODE_CAPT_KEY, {39, 0}), 0);
    AppMsg msg = next_message();
    EXPECT_EQ(msg.type, APP_MSG_EVENT);
    EXPECT_EQ(msg.source, APP_SRC_EVNT);
    EXPECT_EQ(msg.event_id, EVNT_CODE_CAPT_KEY);
    EXPECT_EQ(msg.payload[0], 39);
    EXPECT_EQ(msg.payload[1], 0);
}

TEST_F(Notifications, APressCarriesItsRepeatFlagAndCountsTheBusyKeysUnlessRepeated) {
    EXPECT_EQ(notify(EVNT_CODE_NORMAL_KEY, {4, 1, 0}), 0);
    EXPECT_EQ(APP_GetBusyCount(), 1);
    EXPECT_EQ(notify(EVNT_CODE_NORMAL_KEY, {4, 1, 1}), 0);
    EXPECT_EQ(APP_GetBusyCount(), 1);
    next_message();
    AppMsg repeated = next_message();
    EXPECT_EQ(repeated.payload[2], 1);
}

TEST_F(Notifications, ASecondDialWhileOneIsPendingIsDroppedUntilTheFirstIsDispatched) {
    boot();
    notify(EVNT_CODE_DIAL, {0, 1});
    notify(EVNT_CODE_DIAL, {0, 1});
    notify(EVNT_CODE_CURSOR_KEY, {4, 1, 0});
    EXPECT_EQ(waiting(), 1);
    pump();
    EXPECT_EQ(app_PendingDialCursor(), 0);
    notify(EVNT_CODE_DIAL, {0, 0xFF});
    EXPECT_EQ(waiting(), 1);
    pump();
    EXPECT_TRUE(saw(3401));
    EXPECT_TRUE(saw(3402));
}

TEST_F(Notifications, ACodeOutsideTheTableIsPostedWithAnEmptyPayload) {
    notify(0x7099, {1, 2, 3, 4});
    AppMsg msg = next_message();
    EXPECT_EQ(msg.event_id, 0x7099);
    EXPECT_EQ(std::count(msg.payload, msg.payload + APP_PAYLOAD_SIZE, 0), APP_PAYLOAD_SIZE);
    EXPECT_EQ(APP_SendEventNotifyCb(nullptr), 2);
}

TEST_F(Notifications, DuringBootAUsbJackBecomesABootFactorAndTheHostUpdateCompletesIt) {
    notify(EVNT_CODE_APP_STATUS, {0});
    pump();
    EXPECT_TRUE(evth_IsBooting());
    notify(EVNT_CODE_JACK, {0, 1});
    pump();
    EXPECT_EQ(APP_GetBootFlags(), 0x800);
    EXPECT_FALSE(saw(3801));  // nothing is shown during boot
    notify(EVNT_CODE_HOST_COMM_FIRST);
    pump();
    EXPECT_TRUE(evth_IsBootComplete());
    EXPECT_TRUE(saw(4501));
    std::vector<std::string> marks = posix::sched_clock_marks();
    EXPECT_NE(std::find(marks.begin(), marks.end(), "->  START_EVNT."), marks.end());
    EXPECT_NE(std::find(marks.begin(), marks.end(), "->  HOST_UPDATE_FIRST."), marks.end());
}

// A jack reported before the boot's start (at the instant of a wake): the start clears the
// boot factors, but the recorded jacks raise theirs again, so the first screen still sees the
// cable; a jack that went out again before the start raises nothing.
TEST_F(Notifications, AJackReportedBeforeTheBootStartsKeepsItsBootFactor) {
    struct Case {
        std::vector<uint8_t> jacks[2];
        uint16_t factors;
    };
    const Case cases[] = {{{{0, 1}, {}}, 0x800}, {{{2, 1}, {}}, 0x2000}, {{{0, 1}, {0, 0}}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factors);
        evth_BootReset();
        for (const std::vector<uint8_t>& jack : c.jacks) {
            if (jack.empty()) continue;
            notify(EVNT_CODE_JACK, jack);
            pump();
        }
        notify(0x7051);
        pump();
        EXPECT_EQ(APP_GetBootFlags(), c.factors);
    }
    evth_BootReset();
}

// A key held while the application boots: with start factor 2 PLAY, MENU, the shutter, MOVIE and
// Fn each raise the factor of their first screen; below 2 none of them raises anything, and the
// first screen stays the recording one. Before, Fn raised 0x2000 at every start, which below 2
// is the HDMI cable's factor: a Fn key held at a wake started playback on a TV.
TEST_F(Notifications, AKeyHeldAtTheBootChoosesTheFirstScreenOfAStartOfFactorTwoOnly) {
    struct Case {
        uint8_t t;
        uint16_t code;
        uint8_t key;
        uint16_t factors;
        int32_t app;
    };
    const Case cases[] = {
        {2, EVNT_CODE_NORMAL_KEY, 5, 0x2000, 21}, {0, EVNT_CODE_NORMAL_KEY, 5, 0, 15},
        {1, EVNT_CODE_NORMAL_KEY, 5, 0, 15},      {2, EVNT_CODE_NORMAL_KEY, 0, 0x800, 10},
        {0, EVNT_CODE_NORMAL_KEY, 0, 0, 15},      {2, EVNT_CODE_NORMAL_KEY, 1, 0x1000, 8},
        {2, EVNT_CODE_CAPT_KEY, 47, 0x100, 18},   {1, EVNT_CODE_CAPT_KEY, 47, 0, 15},
    };
    CmnCnfData area{};
    CMN_GetConfData(CNF_DD_COMM_DATA, &area);
    ASSERT_NE(area.logical, nullptr);
    const uint8_t found = area.logical[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start factor " << int(c.t) << " key " << int(c.key));
        evth_BootReset();
        set_start_factor(c.t);
        notify(0x7051);
        pump();
        notify(c.code, {c.key, 1, 0});
        pump();
        EXPECT_EQ(APP_GetBootFlags(), c.factors);
        EXPECT_EQ(evth_GetBootApp(), c.app);
    }
    evth_BootReset();
    set_start_factor(found);
}

// The media server's notices while the application boots become the boot factor of the
// repair screen, with the notice's own repair as the screen's start (not the one a repair
// before the power-off left); a restore or salvage offered while no medium's information
// is known (the card it concerns was pulled) raises nothing, as the running screens drop it.
// The usable medium's notice (0x8015, a wake's or a power-on's mount) starts the repair only
// for a repair the running screens ask too: the MP4 movies another device changed, or the
// AVCHD database's own repair as the medium's one need. A medium whose AV index needs only its
// own repair (a write the card refused as the index was made) keeps the movie key's dialogs:
// the screen would ask to repair MP4 movies it does not have, and the recording application's
// start would wait for the answer.
TEST_F(Notifications, AMediaNoticeWhileBootingStartsTheRepairOfItsOwnMediumOnly) {
    struct Case {
        uint16_t notice;
        bool medium_known;
        uint16_t factors;
        int32_t repair;           // the repair screen's transition info afterwards
        uint32_t index_need = 0;  // the media information's word 7: 1 the AV index's own repair
        uint32_t movie_need = 0;  // the movie media information's word 2: 5 the MP4 movies changed
    };
    const Case cases[] = {
        {0x8013, false, 0, 9},           {0x8014, false, 0, 9},           {0x8013, true, 0x8000, 3},
        {0x8014, true, 0x8000, 2},       {0x8012, false, 0x8000, 1},      {0x8015, true, 0, 9, 1, 0},
        {0x8015, true, 0x8000, 4, 0, 5}, {0x8015, true, 0x8000, 4, 1, 5}, {0x8015, true, 0x8000, 4, 0, 1},
        {0x8015, true, 0, 9, 1, 1},      {0x8015, false, 0, 9},
    };
    // The media server's records as the case found them, put back at its end.
    struct Kept {
        uint32_t inh[MPRSRV_MEDIA_DB_INH_WORDS], movie_inh[MPRSRV_MEDIA_DB_MOVIE_INH_WORDS];
        uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS], movie_media[MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS];
        uint32_t remain[MPRSRV_MEDIA_DB_MOVIE_REMAIN_WORDS], total[MPRSRV_MEDIA_DB_CONTENT_TOTAL_WORDS];
        bool has_inh, has_movie_inh, has_media, has_movie_media, has_remain, has_total;
    } kept{};
    kept.has_inh = MPRSRV_MEDIA_DB_GetInhInfoRecord(kept.inh) == 0;
    kept.has_movie_inh = MPRSRV_MEDIA_DB_GetMovieInhInfoRecord(kept.movie_inh) == 0;
    kept.has_media = MPRSRV_MEDIA_DB_GetMediaInfo(kept.media) == 0;
    kept.has_movie_media = MPRSRV_MEDIA_DB_GetMovieMediaInfo(kept.movie_media) == 0;
    kept.has_remain = MPRSRV_MEDIA_DB_GetMovieRemain(kept.remain) == 0;
    kept.has_total = MPRSRV_MEDIA_DB_GetContentTotal(kept.total) == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.notice << " " << c.index_need << " " << c.movie_need);
        evth_BootReset();
        APP_SetBootFlags(0xFFFF, 0);
        APP_SetTransInfoRepair(9);  // what an earlier repair left
        const uint32_t known[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {0, 1, 0, 1, 0, 0, 1, c.index_need, 0};
        const uint32_t movie[MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS] = {0, 0, c.movie_need, 0};
        MPRSRV_MEDIA_DB_Clear();
        if (c.medium_known) {
            MPRSRV_MEDIA_DB_SetMediaInfo(known);
            MPRSRV_MEDIA_DB_SetMovieMediaInfo(movie);
        }
        notify(EVNT_CODE_APP_STATUS, {0});
        pump();
        ASSERT_TRUE(evth_IsBooting());
        const uint32_t word = 1;
        const MprsrvAppMsg msg{c.notice, sizeof word, &word};
        ASSERT_EQ(APP_SendMsgMprSrv(&msg), 0);
        pump();
        EXPECT_EQ(APP_GetBootFlags(), c.factors);
        EXPECT_EQ(APP_GetTransInfoRepair(), c.repair);
    }
    MPRSRV_MEDIA_DB_Clear();
    if (kept.has_inh) MPRSRV_MEDIA_DB_SetInhInfo(kept.inh);
    if (kept.has_movie_inh) MPRSRV_MEDIA_DB_SetMovieInhInfo(kept.movie_inh);
    if (kept.has_media) MPRSRV_MEDIA_DB_SetMediaInfo(kept.media);
    if (kept.has_movie_media) MPRSRV_MEDIA_DB_SetMovieMediaInfo(kept.movie_media);
    if (kept.has_remain) MPRSRV_MEDIA_DB_SetMovieRemain(kept.remain);
    if (kept.has_total) MPRSRV_MEDIA_DB_SetContentTotal(kept.total);
    APP_SetTransInfoRepair(0);
    APP_SetBootFlags(0xFFFF, 0);
    evth_BootReset();
}

TEST_F(Notifications, ADirectMainSwitchInTransitMarksTheChangeOnceBooted) {
    boot();
    EXPECT_EQ(notify(EVNT_CODE_MAIN_SW, {48, 0, 0, 1}), 0);  // the event manager's marker at byte 3
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(EVNT_MGR_GetAppChangeStatus(), 1);
    notify(EVNT_CODE_MAIN_SW, {48, 0, 0, 0});  // the same switch passed on by capture control
    EXPECT_EQ(waiting(), 1);
}

TEST_F(Notifications, APostOfMoreThan120BytesIsRefusedAndARepeatedPairIsLoggedOnce) {
    uint8_t big[121] = {};
    EXPECT_EQ(APP_PostEvent(APP_SRC_APP, 77, big, sizeof big), 1);
    EXPECT_EQ(APP_PostEvent(APP_SRC_APP, 77, nullptr, 500), 0);  // no payload: any length
    size_t logged = records(APP_SRC_APP).size();
    APP_PostEvent(APP_SRC_APP, 77, nullptr, 0);
    EXPECT_EQ(records(APP_SRC_APP).size(), logged);
    APP_PostEvent(APP_SRC_APP, 78, nullptr, 0);
    APP_PostEvent(APP_SRC_APP, 77, nullptr, 0);
    std::vector<Record> all = records(APP_SRC_APP);
    ASSERT_EQ(all.size(), logged + 2);
    EXPECT_EQ(all.back().code, 77u + 0x100001u);
    std::vector<Record> evnt = records(APP_SRC_EVNT);
    notify(0x7051);
    ASSERT_EQ(records(APP_SRC_EVNT).size(), evnt.size() + 1);
    EXPECT_EQ(records(APP_SRC_EVNT).back().code, 0x7051u + 0x120001u);
}

TEST_F(Notifications, CaptureControlsKeyJudgeAsksTheRecordingScreensRows) {
    struct Case {
        uint16_t code;
        uint8_t key;
        int32_t judged;
    } cases[] = {
        {EVNT_CODE_CAPT_KEY, 46, 1},    {EVNT_CODE_CAPT_KEY, 33, 1},   {EVNT_CODE_NORMAL_KEY, 1, 1},
        {EVNT_CODE_NORMAL_KEY, 3, 1},   {EVNT_CODE_NORMAL_KEY, 4, 0},  {EVNT_CODE_CURSOR_KEY, 8, 1},
        {EVNT_CODE_CURSOR_KEY, 5, 1},   {0x7000, 0, 0},
    };
    // The direct live view's idle state, where every row passes.
    app_Rec_PublishJudgeState(422, 0, 0);
    for (const Case& c : cases) {
        std::vector<uint8_t> e = event(c.code, {c.key, 1});
        EXPECT_EQ(APP_JudgeRecKeySend(e.data()), c.judged) << std::hex << c.code << " " << int(c.key);
    }
    // The finder information screen holds the row keys back; the shutter keys still pass.
    app_Rec_PublishJudgeState(322, 0, 0);
    EXPECT_EQ(APP_JudgeRecKeySend(event(EVNT_CODE_NORMAL_KEY, {1, 1}).data()), 0);
    EXPECT_EQ(APP_JudgeRecKeySend(event(EVNT_CODE_CAPT_KEY, {33, 1}).data()), 1);
}

// The camera turned off while the application kept its tick timer (busy after the power-off's
// reset), and the wake-up dropped every timer. The number may then go to another owner: the
// resume forgets it, so the tick timer runs again and that owner's timer is never stopped.
TEST_F(Notifications, TheTickTimerDroppedAtTheWakeUpIsNeitherHeldNorStoppedUnderAnotherOwner) {
    boot();
    evth_BootReset();  // the power-off screen's reset
    APP_SetBusyOn();
    pump();
    uint8_t dropped = 0;
    uint32_t ms = 0;
    ASSERT_EQ(app_GetTimerRemain(&dropped, &ms), SYS_TIMER_OK);
    SYS_TIMER_Init();  // the wake-up

    // Timers of other owners until one of them holds the dropped number.
    ASSERT_NO_FATAL_FAILURE(timer_testing::hold_number_for_another_owner(dropped, 600000));

    notify(EVNT_CODE_APP_RESUME);
    pump();
    boot();  // the resume's boot
    APP_SetBusyOn();
    pump();
    uint8_t tick = 0;
    EXPECT_EQ(app_GetTimerRemain(&tick, &ms), SYS_TIMER_OK);
    EXPECT_NE(tick, dropped) << "a tick timer of its own";
    EXPECT_EQ(APP_GetBusyFlag(), 0) << "started";
    settle(100);
    pump();
    EXPECT_EQ(app_GetTimerRemain(&tick, &ms), 255) << "it ticked, and the tick let its timer go";
    app_KillTimer();
    EXPECT_EQ(SYS_TIMER_GetRemain(dropped, &ms), SYS_TIMER_OK) << "the other owner's timer runs on";
    SYS_TIMER_Stop(dropped);
}

}  // namespace
