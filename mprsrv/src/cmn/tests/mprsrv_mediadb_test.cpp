#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"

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

TEST_F(MediaDb, TheMediaStateCombinesTheMediumAndItsMovieKind) {
    struct Case {
        uint32_t word7, movieWord2, flags, kind;
    } cases[] = {{2, 4, 3, 1}, {1, 4, 1 | 1, 1}, {1, 2, 1 | 8, 2}, {2, 1, 2 | 4, 1}, {2, 3, 2 | 16, 1}, {0, 0, 0, 0}};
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

}  // namespace
