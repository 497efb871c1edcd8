// The movie recording screen's indicators on camera_main: with an MP4 movie of 640x480 and the
// sound switched off, the screen names the file format and the size (the size of the file on
// the card), says that no sound is recorded and shows the recording time left on the card; at A it shows the mode's letter and
// the aperture; DOWN opens the exposure adjustment (its line, the soft-key guide), and the
// recording's end brings the still mode the dial stands at back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace movie_indicators_test {

namespace {

class MovieIndicators : public CameraRun {
protected:
    // A fresh 256 MiB FAT32 card in the camera's media folder.
    void fresh_card() {
        std::filesystem::create_directories(root_ / "root/media");
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + (root_ / "root/media/card.img").string() + " 262144 >/dev/null 2>&1"), 0);
    }
    // The pixels of `colour` in the rectangle of the snapshot `name`.
    int count(const char* name, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t colour) {
        std::vector<uint32_t> rgb;
        uint32_t width = 0, height = 0;
        std::string error;
        EXPECT_TRUE(sim::display_read_png((root_ / "root" / name).string(), &rgb, &width, &height, &error)) << error;
        if (width != 640 || height != 480) return -1;
        int n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) n += rgb[y * width + x] == colour ? 1 : 0;
        return n;
    }
};

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kYellow = 0xFFFF00;
// The camera started with the card, and its finder switched to the live view.
constexpr const char* kStarted = "insert card vx card.img\nwait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n";
constexpr const char* kLiveView = "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";

TEST_F(MovieIndicators, AnMp4MovieWithoutSoundShowsItsFormatSizeSoundAndTimeLeft) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    fresh_card();
    ASSERT_EQ(run(std::string(kStarted) + "setting MOVIE_TYPE 2\nsetting MOVIE_SIZE_MP4 3\nsetting MOVIE_SOUND 1\n" +
                  kLiveView + "dial mode 1\nwait 2\n" +
                  movie() + "avwait cmd 2 1 5 10\nwait 3\nsnapshot movie_mp4.png\n" + key("down", "0.5", "") +
                  key("up", "1", "") + "snapshot movie_exp.png\n" + key("AF(ENTER)", "1", "") +
                  movie("2") + "snapshot movie_after.png\nend\n"),
              0)
        << err();
    EXPECT_GT(count("movie_mp4.png", 96, 20, 160, 52, kRed), 50) << "the recording mark";
    EXPECT_GT(count("movie_mp4.png", 168, 20, 300, 52, kWhite), 50) << "the counter beside it";
    EXPECT_GT(count("movie_mp4.png", 24, 60, 100, 124, kYellow), 200) << "A";
    EXPECT_GT(count("movie_mp4.png", 500, 76, 616, 108, kWhite), 50) << "the aperture";
    camera_expect_golden(root_ / "root/movie_mp4.png", "rec_movie_mp4_indicators");
    // The adjustment: its line (yellow) above the soft-key guide, no time left or size.
    EXPECT_GT(count("movie_exp.png", 24, 410, 500, 442, kYellow), 200) << "the compensation's line";
    EXPECT_GT(count("movie_exp.png", 96, 448, 200, 476, kWhite), 50) << "MENU's text";
    EXPECT_EQ(count("movie_exp.png", 24, 134, 616, 270, kWhite), 0) << "the movie's lines give way";
    camera_expect_golden(root_ / "root/movie_exp.png", "rec_movie_exposure");
    // Back in the still live view at A, the mode the dial was left at.
    EXPECT_GT(count("movie_after.png", 24, 60, 100, 124, kYellow), 200) << "A again";
    // The movie on the card has the size the screen named.
    if (!have("mcopy") || !have("ffprobe")) GTEST_SKIP() << "mtools or ffprobe missing";
    const std::string mp4 = (root_ / "movie.mp4").string(), size = (root_ / "size.txt").string();
    ASSERT_EQ(sh("mcopy -n -i " + (root_ / "root/media/card.img").string() + " ::/MP_ROOT/100ANV01/MAQ00001.MP4 " +
                 mp4),
              0);
    ASSERT_EQ(sh("ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=p=0 " + mp4 + " > " +
                 size),
              0);
    EXPECT_EQ(read_file(size), "640,480\n");
}

// The default type, AVCHD, at its one size: the time left while it records is the media
// core's figure for that mode (FH, two-channel sound) on the card's free space, in white, not
// the red "No recording time left" of a card without room.
TEST_F(MovieIndicators, AnAvchdMovieShowsTheRecordingTimeLeftOnTheCard) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    fresh_card();
    ASSERT_EQ(run(std::string(kStarted) + kLiveView +
                  movie("4") + "snapshot movie_avchd.png\n" +
                  movie("4") + "end\n",
                  120),
              0)
        << err();
    EXPECT_GT(count("movie_avchd.png", 96, 20, 160, 52, kRed), 50) << "the recording mark";
    EXPECT_EQ(count("movie_avchd.png", 24, 204, 400, 240, kRed), 0) << "no \"No recording time left\"";
    EXPECT_GT(count("movie_avchd.png", 24, 204, 400, 240, kWhite), 200) << "the time left";
}

}  // namespace

}  // namespace movie_indicators_test
