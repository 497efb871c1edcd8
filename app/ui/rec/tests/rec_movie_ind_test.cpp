// The movie recording screen's indicators: the file format and the movie size by the menu's
// names of each, the sound switched off, the recording time left and the temperature warning.
#include <gtest/gtest.h>

#include "app/core/app/app_status.h"
#include "app/core/app/tests/app_fixture.h"
#include "app/stg/stg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/rec/rec_movie_ind.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/rec/mprsrv_rec.h"

namespace rec_movie_ind_test {

namespace {

class RecMovieIndicators : public apptest::AppMachine {
protected:
    static void set(uint32_t id, uint8_t v) { ASSERT_EQ(STG_SetValue(1, id, v), STG_OK) << id; }
    static std::string text(uint16_t string) {
        std::string out;
        const uint16_t* s = string != 0 ? DRAW_OSD_GetString(string, 1) : nullptr;
        for (size_t i = 0; s != nullptr && s[i] != 0; ++i) out.push_back(static_cast<char>(s[i]));
        return out;
    }
};

// Each size of each file format has the menu's name, and it is the size the media server records
// from the same settings (its codec and definition: 0 VGA, 1 1280x720, 2 1440x1080, 5 AVCHD's
// 1920x1080); a size the format does not have has no name.
TEST_F(RecMovieIndicators, TheFormatAndTheSizeAreNamedAsTheMenuNamesThemAndAsTheServerRecordsThem) {
    struct Case {
        uint8_t type;
        uint32_t size_setting;
        uint8_t size;
        const char *type_name, *size_name;
        bool wide;  // a 16:9 picture
        uint32_t codec, definition, quality;
    };
    const Case cases[] = {
        {1, STG_PARAM_ID_MOVIE_SIZE_AVCHD, 1, "AVCHD", "1920x1080", true, MPRSRV_REC_CODEC_AVCHD, 5, 6},
        {2, STG_PARAM_ID_MOVIE_SIZE_MP4, 2, "MP4", "1440x1080", true, MPRSRV_REC_CODEC_AVCMP4, 2, 1},
        {2, STG_PARAM_ID_MOVIE_SIZE_MP4, 3, "MP4", "640x480", false, MPRSRV_REC_CODEC_AVCMP4, 0, 0},
        {3, STG_PARAM_ID_MOVIE_SIZE_MP4_MP4, 4, "MP4", "1280x720 Fine", true, MPRSRV_REC_CODEC_MPEG4MP4, 1, 1},
        {3, STG_PARAM_ID_MOVIE_SIZE_MP4_MP4, 5, "MP4", "1280x720 Standard", true, MPRSRV_REC_CODEC_MPEG4MP4, 1, 0},
        {3, STG_PARAM_ID_MOVIE_SIZE_MP4_MP4, 3, "MP4", "640x480", false, MPRSRV_REC_CODEC_MPEG4MP4, 0, 0},
    };
    const uint32_t codecs = mprsrv_GetSupportedCodecSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size_name);
        // The camera that records the second MP4 set has only MPEG-4 (codec set 2).
        mprsrv_SetSupportedCodecSet(c.type == 3 ? 2 : 5);
        set(STG_PARAM_ID_MOVIE_TYPE, c.type);
        set(c.size_setting, c.size);
        uint8_t derived = 0;
        ASSERT_EQ(STG_GetValue(0, STG_PARAM_ID_MOVIE_SIZE, &derived), STG_OK);
        ASSERT_EQ(derived, c.size) << "the movie size follows the format's own size";
        EXPECT_EQ(text(view_rec_MovieTypeString()), c.type_name);
        EXPECT_EQ(text(view_rec_MovieSizeString()), c.size_name);
        EXPECT_EQ(view_rec_MovieWide(), c.wide);
        mprsrv_SetRecDefaults();
        EXPECT_EQ(g_stRecParam.codecType, c.codec);
        EXPECT_EQ(g_stRecParam.definition, c.definition);
        EXPECT_EQ(g_stRecParam.quality, c.quality);
    }
    mprsrv_SetSupportedCodecSet(codecs);
    // A value the format does not have names no size.
    set(STG_PARAM_ID_MOVIE_TYPE, 2);
    set(STG_PARAM_ID_MOVIE_SIZE_MP4, 1);
    EXPECT_EQ(view_rec_MovieSizeString(), 0);
    set(STG_PARAM_ID_MOVIE_SIZE_MP4, 2);
}

// The sound mark shows only while the sound is not recorded; the temperature warning only in
// the thermal-error state that lets recording go on (stored 5), not in the others.
TEST_F(RecMovieIndicators, TheSoundAndTemperatureMarksFollowTheirStates) {
    set(STG_PARAM_ID_MOVIE_SOUND, 16);
    EXPECT_FALSE(view_rec_MovieSoundOff());
    set(STG_PARAM_ID_MOVIE_SOUND, 1);
    EXPECT_TRUE(view_rec_MovieSoundOff());
    for (uint8_t state = 0; state <= 7; ++state) {
        APP_SetThermalErrState(state);
        EXPECT_EQ(view_rec_ThermalMark(), state == 4) << int(state);
    }
}

}  // namespace

}  // namespace rec_movie_ind_test
