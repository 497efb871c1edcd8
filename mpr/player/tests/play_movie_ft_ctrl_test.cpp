// The playback filter control's result codes: the common table first, then the media
// control of the current format, and the media control kept or replaced by media type.
#include <gtest/gtest.h>

#include <string>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/player/play_movie_cam.h"
#include "mpr/player/play_movie_ft_ctrl.h"
#include "mpr/player/player.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace play_movie_ft_ctrl_test {

// Checks how the playback filter control turns filter codes into player codes, keeps or replaces
// its media control, and adjusts the camera's speed rows from stored settings. A test selects a
// media type first, since that choice decides both the second conversion step and the settings
// block read later. Selection reports on the console, so stdout is captured around it, either to
// compare the text or to keep it out of the test output. Every test starts on a fresh simulated
// machine, and the settings test also runs the backup store.
class PlayFilterControl : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("mpr-play-ft-ctrl"); }
};

TEST_F(PlayFilterControl, FilterCodesBecomePlayerCodesByTableThenByFormat) {
    struct Case {
        UInt32 code;
        UInt32 none, avchd, mp4;  // no media control, AVCHD, MP4
    };
    // The common table is tried before the format's own: 0x16001002 gives 0x1C000007 in all three
    // columns. 0x55000006 becomes 0x1C000030 only with the AVCHD control and 0x54001016 only with
    // the MP4 one; elsewhere both fall back to 0x1C00001A.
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
    // The flag is shared by the whole process, so its old value is put back before the test ends.
    const bool savedInf = PlayerMcmd::InfMsgFlag;
    PlayerMcmd::InfMsgFlag = true;
    const struct {
        UInt32 pbAppType;
        // Application types 3 and 4 share media type 4, and values outside the known ones, such as
        // 5 or 0xFFFFFFFF, map to 0.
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
        // An exact match: two selections of the same type leave one construction line and no
        // deletion.
        EXPECT_EQ(said, "[PlayMovieFtCtrlMedia] : new PlayMovieFtCtrlMp4Dsc\r\n");

        testing::internal::CaptureStdout();
        ASSERT_EQ(ctrl.SelectFtCtrlMedia(PlayMovieFtCtrl::kMediaAvcHd), 0u);
        EXPECT_EQ(ctrl.GetFtCtrlMedia()->IsReverseStartFromEnd(), 1u);
        // The old control is given up even though the new type is refused, so a failed selection
        // leaves a null pointer, not the previous control.
        EXPECT_EQ(ctrl.SelectFtCtrlMedia(PlayMovieFtCtrl::kMediaType1), 0x1C000003u);
        EXPECT_EQ(ctrl.GetFtCtrlMedia(), nullptr);
        // Without a media control the common table still answers.
        EXPECT_EQ(ctrl.ConvertErrorCode(0x55000006), 0x1C00001Au);
        ASSERT_EQ(ctrl.SelectFtCtrlMedia(PlayMovieFtCtrl::kMediaAvcHd), 0u);
        said = testing::internal::GetCapturedStdout();
        // The two lines must be adjacent, which shows the old control deleted before its successor
        // is built.
        EXPECT_NE(said.find("[PlayMovieFtCtrlMedia] : delete PlayMovieFtCtrlMedia\r\n"
                            "[PlayMovieFtCtrlMedia] : new PlayMovieFtCtrlHdAvc\r\n"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("[PlayMovieFtCtrlMedia] : ERROR!! mediaType : unknown type : 1\r\n"), std::string::npos)
            << said;
        // Capturing starts inside the block because the message wanted next comes from the
        // destructor of ctrl at the closing brace.
        testing::internal::CaptureStdout();
    }
    said = testing::internal::GetCapturedStdout();
    PlayerMcmd::InfMsgFlag = savedInf;
    EXPECT_EQ(said, "[PlayMovieFtCtrl] : delete [MOVIE-PLAY-CONTROL-FILTER-MEDIA]\r\n");
}

// The play-out entry counts only while it is set: an entry handed over with the flag clear
// is not kept.
TEST_F(PlayFilterControl, APlayOutEntryIsKeptOnlyWithItsFlag) {
    PlayMovieFtCtrl ctrl;
    testing::internal::CaptureStdout();
    ASSERT_EQ(ctrl.SelectFtCtrlMedia(PlayMovieFtCtrl::kMediaAvcHd), 0u);
    PlayMovieFtCtrlMedia* media = ctrl.GetFtCtrlMedia();
    media->SetPlayOutEntryId(true, {1, 2, 3});
    EXPECT_TRUE(media->IsPlayOutValid());
    EXPECT_EQ(media->GetPlayOutEntryId().contentId, 3u);
    // A different entry is passed with the flag clear, so the sum below tells the outcomes apart:
    // 15 if it were stored, 6 if the earlier one had stayed, 0 when the entry is cleared.
    media->SetPlayOutEntryId(false, {4, 5, 6});
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(media->IsPlayOutValid());
    const PlayMovieFtCtrlMedia::EntryId& kept = media->GetPlayOutEntryId();
    EXPECT_EQ(kept.category + kept.groupId + kept.contentId, 0u);
}

// The still camera's error information takes its codes from the filter control.
TEST_F(PlayFilterControl, ErrorInformationStoresTheConvertedCode) {
    PlayMovieCam cam;
    cam.InitErrInfo();
    // Conversion is not overridden here, so the expected code proves the path from the camera
    // through its own filter control.
    cam.SetErrInfo(PlayMovieCam::kDecoderError, DecoderErr::ER_MOVIE_DECODER_HW_ERROR, false);
    PlayErrInfo got{};
    cam.GetErrInfo(&got);
    EXPECT_EQ(got.kind, 2u);
    EXPECT_EQ(got.code, 0x1C000007u);
}

TEST_F(PlayFilterControl, SpeedRowsStartFromTheDefaultsAndRunBackwardOnlyForTheReverseSpeeds) {
    PlayMovieCam cam;
    const PlayMovieCam::PlaySpeed& review2 = cam.GetPlaySpeed(PlayMovieCam::REVIEW_2);
    EXPECT_EQ(review2.codingType, 1u);
    EXPECT_EQ(review2.M, 10u);
    EXPECT_EQ(review2.SkipNum, -6);
    EXPECT_EQ(cam.GetPlaySpeed(PlayMovieCam::kSpeedEnd).codingType, 255u);
    EXPECT_EQ(cam.GetPlaySpeed(21).M, 0u);  // rows past the end stay clear
    // Runs past the last speed row on purpose: numbers from 20 up must count as not backward.
    for (UInt32 speed = 0; speed < 30; ++speed) {
        const bool backward = speed == 5 || speed == 6 || speed == 7 || speed == 19 || speed == 10 || speed == 11 ||
                              speed == 13 || speed == 15 || speed == 16;
        EXPECT_EQ(PlayMovieFtCtrl::IsBackwardSpeed(speed), backward) << speed;
    }
}

// The backup store runs for one case and is stopped however the case ends.
class PlayFilterControlEeprom : public PlayFilterControl {
protected:
    // The machine is renewed before the store is initialised and started on it.
    void SetUp() override {
        PlayFilterControl::SetUp();
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
    }
    void TearDown() override { Bkup_stop(); }
    // As a member it is built before SetUp and destroyed after TearDown, so it spans the store's
    // whole run.
    sys::AttachThread m_attached;
};

TEST_F(PlayFilterControlEeprom, EepromSettingsOverrideTheSpeedRowsOfTheirBlock) {
    auto set = [](UInt32 item, UInt8 value) { ASSERT_EQ(BackupLib::SetEepData(item, 1, &value), 0u) << std::hex << item; };
    // Items of a block lie 0x100 apart and hold one byte here: item 30 is 0x1012800 + 0x1E00 =
    // 0x1014600.
    constexpr UInt32 kMp4 = 0x1012800;
    set(kMp4 + 0x100 * 1, 7);    // SLOW_FWD-1 N
    set(kMp4 + 0x100 * 8, 0);    // CUE-1 M: 0 leaves it
    set(kMp4 + 0x100 * 30, 5);   // REVIEW-2 SkipNum NTSC
    set(kMp4 + 0x100 * 31, 9);   // REVIEW-2 SkipNum PAL
    set(kMp4 + 0x100 * 10, 12);  // CUE-1 SkipNum NTSC
    set(0x1010000 + 0x100 * 1, 3);  // the AVCHD block's SLOW_FWD-1 N
    set(0x101FF00, 2);              // the single item

    struct Case {
        const char* name;
        UInt32 deviceType;
        int mediaType;
        UInt32 tvSystem;
        UInt32 slowFwd1N, cue1M;
        Int32 cue1Skip, review2Skip;
    };
    // A stored SkipNum is a magnitude and the row's direction gives the sign, so 5 becomes -5 for
    // REVIEW_2. Under PAL, CUE_1 keeps its default 4 because only its NTSC item was written. The
    // single item's 2 goes into N, M and SkipNum alike.
    const Case cases[] = {
        {"MP4 under NTSC", 0, PlayMovieFtCtrl::kMediaMp4, PlayMovieCam::kNtsc, 7, 5, 12, -5},
        {"MP4 under PAL", 0, PlayMovieFtCtrl::kMediaMp4, PlayMovieCam::kPal, 7, 5, 4, -9},
        {"MP4, an unknown TV system reads no SkipNum", 0, PlayMovieFtCtrl::kMediaMp4, 2, 7, 5, 4, -6},
        {"AVCHD block", 0, PlayMovieFtCtrl::kMediaAvcHd, PlayMovieCam::kNtsc, 3, 5, 4, -6},
        {"AVCHD on device type 7: the single item", 7, PlayMovieFtCtrl::kMediaAvcHd, PlayMovieCam::kNtsc, 2, 2, 2, -2},
        {"media type 3: the single item", 0, PlayMovieFtCtrl::kMediaType3, PlayMovieCam::kPal, 2, 2, 2, -2},
        {"no media type: nothing read", 0, PlayMovieFtCtrl::kMediaNone, PlayMovieCam::kNtsc, 5, 5, 4, -6},
    };
    for (const Case& c : cases) {
        // A new camera for each case brings back the default rows, so no override carries over
        // from the case before.
        PlayMovieCam cam;
        // The TV system must be set before the settings are read, as it chooses between the NTSC
        // and PAL SkipNum items.
        cam.SetTvSystem(c.tvSystem);
        testing::internal::CaptureStdout();
        cam.GetFtCtrl().SelectFtCtrlMedia(c.mediaType);
        cam.GetFtCtrl().GetSpeedParamFromEeprom(c.deviceType);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(cam.GetPlaySpeed(PlayMovieCam::SLOW_FWD_1).N, c.slowFwd1N) << c.name;
        EXPECT_EQ(cam.GetPlaySpeed(PlayMovieCam::CUE_1).M, c.cue1M) << c.name;
        EXPECT_EQ(cam.GetPlaySpeed(PlayMovieCam::CUE_1).SkipNum, c.cue1Skip) << c.name;
        EXPECT_EQ(cam.GetPlaySpeed(PlayMovieCam::REVIEW_2).SkipNum, c.review2Skip) << c.name;
        EXPECT_EQ(cam.GetPlaySpeed(PlayMovieCam::FWD).SkipNum, 1) << c.name;  // never read
        // Comparing the two conditions catches both a missing message for no media type and a
        // stray one for any other case.
        EXPECT_EQ(said.find("m_mediaType is Illegal Value") != std::string::npos,
                  c.mediaType == PlayMovieFtCtrl::kMediaNone)
            << c.name << "\n" << said;
    }
}

}  // namespace play_movie_ft_ctrl_test
