// The playback filter control's result codes: the common table first, then the media
// control of the current format, and the media control kept or replaced by media type.
#include <gtest/gtest.h>

#include <string>

#include "mpr/player/play_movie_cam.h"
#include "mpr/player/play_movie_ft_ctrl.h"
#include "mpr/player/player.h"
#include "sim/testkit/testkit.h"

namespace play_movie_ft_ctrl_test {

class PlayFilterControl : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("mpr-play-ft-ctrl"); }
};

TEST_F(PlayFilterControl, FilterCodesBecomePlayerCodesByTableThenByFormat) {
    struct Case {
        UInt32 code;
        UInt32 none, avchd, mp4;  // no media control, AVCHD, MP4
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {0x16001001, 0x1C00001A, 0x1C00001A, 0x1C00001A},
        {0x16001002, 0x1C000007, 0x1C000007, 0x1C000007},
        {0x16001003, 0x1C00001A, 0x1C00001A, 0x1C00001A},
        {0x51000201, 0x1C00000B, 0x1C00000B, 0x1C00000B},
        {0x51000202, 0x1C000032, 0x1C000032, 0x1C000032},
        {0x51000304, 0x1C000032, 0x1C000032, 0x1C000032},
        {0x51000203, 0x1C00001A, 0x1C00001A, 0x1C00001A},
        {0x50001234, 0x1C00001A, 0x1C00001A, 0x1C00001A},
        {0x5B000001, 0x1C00000F, 0x1C00000F, 0x1C00000F},
        {0x55000006, 0x1C00001A, 0x1C000030, 0x1C00001A},
        {0x55000007, 0x1C00001A, 0x1C00002F, 0x1C00001A},
        {0x5500000E, 0x1C00001A, 0x1C000033, 0x1C00001A},
        {0x54001016, 0x1C00001A, 0x1C00001A, 0x1C000030},
        {0x54003024, 0x1C00001A, 0x1C00001A, 0x1C00002F},
        {0x5E000009, 0x1C00001A, 0x1C00000F, 0x1C00001A},
        {0x5D000009, 0x1C00001A, 0x1C00001A, 0x1C00000F},
        {0x12345678, 0x1C00001A, 0x1C00001A, 0x1C00001A},
    };
    PlayMovieFtCtrl none;
    PlayMovieFtCtrl avchd;
    PlayMovieFtCtrl mp4;
    testing::internal::CaptureStdout();
    ASSERT_EQ(avchd.SelectFtCtrlMedia(PlayMovieFtCtrl::MediaTypeOf(0)), 0u);
    ASSERT_EQ(mp4.SelectFtCtrlMedia(PlayMovieFtCtrl::MediaTypeOf(3)), 0u);
    testing::internal::GetCapturedStdout();
    for (const Case& c : cases) {
        EXPECT_EQ(none.ConvertErrorCode(c.code), c.none) << std::hex << c.code;
        EXPECT_EQ(avchd.ConvertErrorCode(c.code), c.avchd) << std::hex << c.code;
        EXPECT_EQ(mp4.ConvertErrorCode(c.code), c.mp4) << std::hex << c.code;
    }
}

TEST_F(PlayFilterControl, TheMediaControlIsKeptForTheSameTypeAndReplacedForAnother) {
    const bool savedInf = PlayerMcmd::m_infMsg;
    PlayerMcmd::m_infMsg = true;
    const struct {
        UInt32 pbAppType;
        int mediaType;
    } types[] = {{0, 2}, {1, 3}, {2, 1}, {3, 4}, {4, 4}, {5, 0}, {0xFFFFFFFF, 0}};
    for (const auto& t : types) EXPECT_EQ(PlayMovieFtCtrl::MediaTypeOf(t.pbAppType), t.mediaType) << t.pbAppType;

    std::string said;
    {
        PlayMovieFtCtrl ctrl;
        testing::internal::CaptureStdout();
        ASSERT_EQ(ctrl.SelectFtCtrlMedia(PlayMovieFtCtrl::kMediaMp4), 0u);
        PlayMovieFtCtrlMedia* first = ctrl.GetFtCtrlMedia();
        EXPECT_EQ(first->IsReverseStartFromEnd(), 0u);
        ASSERT_EQ(ctrl.SelectFtCtrlMedia(PlayMovieFtCtrl::kMediaMp4), 0u);
        EXPECT_EQ(ctrl.GetFtCtrlMedia(), first);  // reused
        said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(said, "[PlayMovieFtCtrlMedia] : new PlayMovieFtCtrlMp4Dsc\r\n");

        testing::internal::CaptureStdout();
        ASSERT_EQ(ctrl.SelectFtCtrlMedia(PlayMovieFtCtrl::kMediaAvcHd), 0u);
        EXPECT_EQ(ctrl.GetFtCtrlMedia()->IsReverseStartFromEnd(), 1u);
        EXPECT_EQ(ctrl.SelectFtCtrlMedia(PlayMovieFtCtrl::kMediaType1), 0x1C000003u);
        EXPECT_EQ(ctrl.GetFtCtrlMedia(), nullptr);
        // Without a media control the common table still answers.
        EXPECT_EQ(ctrl.ConvertErrorCode(0x55000006), 0x1C00001Au);
        ASSERT_EQ(ctrl.SelectFtCtrlMedia(PlayMovieFtCtrl::kMediaAvcHd), 0u);
        said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("[PlayMovieFtCtrlMedia] : delete PlayMovieFtCtrlMedia\r\n"
                            "[PlayMovieFtCtrlMedia] : new PlayMovieFtCtrlHdAvc\r\n"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("[PlayMovieFtCtrlMedia] : ERROR!! mediaType : unknown type : 1\r\n"), std::string::npos)
            << said;
        testing::internal::CaptureStdout();
    }
    said = testing::internal::GetCapturedStdout();
    PlayerMcmd::m_infMsg = savedInf;
    EXPECT_EQ(said, "[PlayMovieFtCtrl] : delete [MOVIE-PLAY-CONTROL-FILTER-MEDIA]\r\n");
}

// The still camera's error information takes its codes from the filter control.
TEST_F(PlayFilterControl, ErrorInformationStoresTheConvertedCode) {
    PlayMovieCam cam;
    cam.InitErrInfo();
    cam.SetErrInfo(PlayMovieCam::kDecoderError, DecoderErr::ER_MOVIE_DECODER_HW_ERROR, false);
    PlayErrInfo got{};
    cam.GetErrInfo(&got);
    EXPECT_EQ(got.kind, 2u);
    EXPECT_EQ(got.code, 0x1C000007u);
}

}  // namespace play_movie_ft_ctrl_test
