#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"

#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"

namespace {

using MediaDb = ServerFixture;

TEST_F(MediaDb, NothingIsValidAfterStart) {
    uint32_t factors = 0;
    EXPECT_EQ(0xFFFFFFFFu, static_cast<uint32_t>(MPRSRV_MEDIA_DB_GetMoviePlayInhInfo(1, &factors)));
    EXPECT_EQ(0xFFFFFFFFu, factors);
    uint32_t state = 9, kind = 9;
    EXPECT_NE(0, MPRSRV_MEDIA_DB_GetMediaState(&state, &kind));
    EXPECT_EQ(0u, state);
    EXPECT_EQ(0u, kind);
}

// The repair need the recording screen asks after a failed recording: word 5 of the media
// information while that is valid, else 0 with the record's status.
TEST_F(MediaDb, TheRepairNeedIsTheMediumsWordFive) {
    uint32_t word = 9;
    EXPECT_EQ(0xFFFFFFFFu, MPRSRV_MEDIA_DB_GetRepairInfo(&word)) << "nothing answered yet";
    EXPECT_EQ(0u, word);
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {0, 1, 0, 1, 0, 1, 0, 0, 0};
    MPRSRV_MEDIA_DB_SetMediaInfo(media);
    EXPECT_EQ(0u, MPRSRV_MEDIA_DB_GetRepairInfo(&word));
    EXPECT_EQ(1u, word);
    media[5] = 0;
    MPRSRV_MEDIA_DB_SetMediaInfo(media);
    EXPECT_EQ(0u, MPRSRV_MEDIA_DB_GetRepairInfo(&word));
    EXPECT_EQ(0u, word);
    EXPECT_EQ(1u, MPRSRV_MEDIA_DB_GetRepairInfo(nullptr));
}

TEST_F(MediaDb, TheMediaStateCombinesTheMediumAndItsMovieKind) {
    struct Case {
        uint32_t word7, movieWord2, flags, kind;
    } cases[] = {{2, 4, 3, 1}, {1, 4, 1 | 1, 1}, {1, 2, 1 | 8, 2}, {2, 1, 2 | 4, 1}, {2, 3, 2 | 16, 1}, {0, 0, 0, 0},
                 // The MP4 movies differ from the medium's AV index: the repair's MP4 flag.
                 {0, 5, MPRSRV_MEDIA_STATE_MP4_REPAIR, 0}, {1, 5, 1 | MPRSRV_MEDIA_STATE_MP4_REPAIR, 2}};
    for (const Case& c : cases) {
        uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {0, 1, 0, 1, 0, 0, 0, c.word7, 0};
        uint32_t movie[MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS] = {0, 1, c.movieWord2, 0};
        MPRSRV_MEDIA_DB_SetMediaInfo(media);
        MPRSRV_MEDIA_DB_SetMovieMediaInfo(movie);
        uint32_t flags = 0, kind = 0;
        EXPECT_EQ(0, MPRSRV_MEDIA_DB_GetMediaState(&flags, &kind)) << c.word7 << "/" << c.movieWord2;
        EXPECT_EQ(c.flags, flags) << c.word7 << "/" << c.movieWord2;
        EXPECT_EQ(c.kind, kind) << c.word7 << "/" << c.movieWord2;
    }
    // A medium whose byte at offset 12 is 0 is not usable.
    uint32_t unusable[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {0, 1, 0, 0, 0, 0, 0, 2, 0};
    MPRSRV_MEDIA_DB_SetMediaInfo(unusable);
    uint32_t flags = 7;
    EXPECT_EQ(1, MPRSRV_MEDIA_DB_GetMediaState(&flags, nullptr));
    EXPECT_EQ(0u, flags);
}

// The inhibit factors the menu's repair item asks for: the medium's word 2, with the movie
// inhibit word 23 where AVCHD is recorded and the medium holds movies; none without a usable
// medium with a media state.
TEST_F(MediaDb, TheInhibitFactorsJoinTheMediumsAndItsMovies) {
    uint32_t factors = 7;
    EXPECT_EQ(1, MPRSRV_MEDIA_DB_GetInhInfo(&factors)) << "nothing answered yet";
    EXPECT_EQ(0u, factors);
    EXPECT_EQ(1, MPRSRV_MEDIA_DB_GetInhInfo(nullptr));
    struct Case {
        uint32_t codecSet, word7, moviesHeld, inh2, movieInh23, result, factors;
    } cases[] = {
        {5, 1, 1, 0x10, 0x200, 0, 0x210}, {5, 1, 0, 0x10, 0x200, 0, 0x10}, {2, 1, 1, 0x10, 0x200, 0, 0x10},
        {5, 2, 1, 0, 0, 0, 0},            {5, 0, 0, 0x10, 0x200, 1, 0},
    };
    for (const Case& c : cases) {
        mprsrv_SetSupportedCodecSet(c.codecSet);
        uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {0, 1, 0, 1, 0, 0, 0, c.word7, 0};
        uint32_t movie[MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS] = {0, c.moviesHeld, 0, 0};
        uint32_t inh[MPRSRV_MEDIA_DB_INH_WORDS] = {0, 0, c.inh2};
        uint32_t movieInh[MPRSRV_MEDIA_DB_MOVIE_INH_WORDS] = {};
        movieInh[23] = c.movieInh23;
        MPRSRV_MEDIA_DB_SetMediaInfo(media);
        MPRSRV_MEDIA_DB_SetMovieMediaInfo(movie);
        MPRSRV_MEDIA_DB_SetInhInfo(inh);
        MPRSRV_MEDIA_DB_SetMovieInhInfo(movieInh);
        factors = 9;
        EXPECT_EQ(static_cast<int32_t>(c.result), MPRSRV_MEDIA_DB_GetInhInfo(&factors)) << c.codecSet << "/" << c.word7;
        EXPECT_EQ(c.factors, factors) << c.codecSet << "/" << c.word7 << "/" << c.moviesHeld;
    }
    mprsrv_SetSupportedCodecSet(5);
    MPRSRV_MEDIA_DB_Clear();
}

TEST(MprsrvShareArea, RowsAndTheirAreas) {
    MprsrvShareArea area{};
    ASSERT_EQ(0, MPRSRV_MEDIA_DB_GetShareArea(10, &area));
    EXPECT_EQ(0x12EA3000u, area.address);
    EXPECT_EQ(98291712u, area.size);
    ASSERT_EQ(0, MPRSRV_MEDIA_DB_GetShareArea(3, &area));
    EXPECT_EQ(0u, area.size);
    MprsrvShareArea kept{1, 2};
    EXPECT_EQ(1, MPRSRV_MEDIA_DB_GetShareArea(11, &kept));
    EXPECT_EQ(2u, kept.size);
}

TEST_F(MediaDb, RecordingChartsGetTheRecordingArea) {
    send(request(MPRSRV_MODULE_APP, 0x7204004, 1));
    uint32_t row = 0;
    MPRSRV_MEDIA_DB_GetShareAreaKind(&row);
    EXPECT_EQ(10u, row);
}

// The repair screen's time: what the repair's trial runs summed (the index's rescue time, the
// database's check, delete and register times), 0 before any; the total is cleared again so that
// the next case finds none. Before, the screen was always told 0 ("The repair takes about
// 00:00:00").
TEST_F(MediaDb, TheRepairTimeIsWhatTheTrialRunsSummed) {
    MPRSRV_MEDIA_DB_ClearTotal();
    uint32_t seconds = 9;
    ASSERT_EQ(0, MPRSRV_MEDIA_DB_GetRepairTime(&seconds));
    EXPECT_EQ(0u, seconds);
    MPRSRV_MEDIA_DB_AddTotal(15);  // a card's index rescue
    MPRSRV_MEDIA_DB_AddTotal(7);
    ASSERT_EQ(0, MPRSRV_MEDIA_DB_GetRepairTime(&seconds));
    EXPECT_EQ(22u, seconds);
    EXPECT_NE(0, MPRSRV_MEDIA_DB_GetRepairTime(nullptr));
    MPRSRV_MEDIA_DB_ClearTotal();
}

// The repair's progress: each active phase gives its own progress, an inactive one counts as
// done; the media core's repair progress fills the phase the index names.
TEST_F(MediaDb, TheRepairProgressAveragesItsPhases) {
    uint32_t percent = 7;
    ASSERT_EQ(0, MPRSRV_MEDIA_DB_GetRepairProgress(&percent));
    EXPECT_EQ(100u, percent);  // nothing to repair after start
    EXPECT_EQ(3u, MPRSRV_MEDIA_DB_GetRepairPhaseIndex());

    struct Case {
        uint8_t active;
        uint32_t phase, progress, expected;
    } cases[] = {
        {0x04, 1, 40, 80},  // phase 1 alone: (100 + 40 + 100) / 3
        {0x10, 1, 40, 80},  // any of phase 1's bits makes it active
        {0x01, 0, 0, 66},   // phase 0 just started: 200 / 3
        {0x20, 2, 100, 100},
        {0x3F, 0, 30, 10},  // all three, only phase 0 under way
        {0x00, 1, 40, 100}, // no phase active: the stored progress is not looked at
    };
    for (const Case& c : cases) {
        MPRSRV_MEDIA_DB_ClearRepairProgress();
        MPRSRV_MEDIA_DB_SetRepairActivePhases(c.active);
        MPRSRV_MEDIA_DB_SetRepairPhaseIndex(c.phase);
        const uint32_t record[2] = {c.progress, 1};
        MPRSRV_MprCallback(0, 0x40008013, const_cast<uint32_t*>(record), sizeof record);
        ASSERT_EQ(0, MPRSRV_MEDIA_DB_GetRepairProgress(&percent));
        EXPECT_EQ(c.expected, percent) << int(c.active) << "/" << c.phase;
    }

    // An index past the last phase stores nothing, nor does an event without its record.
    MPRSRV_MEDIA_DB_ClearRepairProgress();
    MPRSRV_MEDIA_DB_SetRepairActivePhases(0x3F);
    MPRSRV_MEDIA_DB_SetRepairPhaseIndex(0);
    MPRSRV_MEDIA_DB_SetRepairProgress(60);
    MPRSRV_MEDIA_DB_SetRepairPhaseIndex(3);
    MPRSRV_MEDIA_DB_SetRepairProgress(90);
    MPRSRV_MEDIA_DB_SetRepairPhaseIndex(1);
    MPRSRV_MprCallback(0, 0x40008013, nullptr, 8);
    ASSERT_EQ(0, MPRSRV_MEDIA_DB_GetRepairProgress(&percent));
    EXPECT_EQ(20u, percent);
    EXPECT_EQ(0, MPRSRV_MEDIA_DB_GetRepairProgress(nullptr));

    // The progress is a notification: nothing reaches the server's mailbox.
    MprsrvMessage posted{};
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);

    // The screens' choice of the repair's media is its active phases.
    MPRSRV_MEDIA_DB_SetRepairMedia(0x20 | 0x04);
    EXPECT_EQ(0x24u, MPRSRV_MEDIA_DB_GetRepairActivePhases());

    // A new start forgets the last repair.
    MPRSRV_MEDIA_DB_Init();
    ASSERT_EQ(0, MPRSRV_MEDIA_DB_GetRepairProgress(&percent));
    EXPECT_EQ(100u, percent);
    EXPECT_EQ(0u, MPRSRV_MEDIA_DB_GetRepairActivePhases());
    EXPECT_EQ(3u, MPRSRV_MEDIA_DB_GetRepairPhaseIndex());
}

}  // namespace
