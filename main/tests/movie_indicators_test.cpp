// The movie recording screen's indicators on camera_main: with an MP4 movie of 640x480 and the
// sound switched off, the screen names the file format and the size, says that no sound is
// recorded and shows the recording time left on the card.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace movie_indicators_test {

namespace {

class MovieIndicators : public CameraRun {};

TEST_F(MovieIndicators, AnMp4MovieWithoutSoundShowsItsFormatSizeSoundAndTimeLeft) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + (root_ / "root/media/card.img").string() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n"
                  "setting MOVIE_TYPE 2\nsetting MOVIE_SIZE_MP4 2\nsetting MOVIE_SOUND 1\n"
                  "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n"
                  "press MOVIE\nwait 0.2\nrelease MOVIE\navwait cmd 2 1 5 10\nwait 3\nsnapshot movie_mp4.png\n"
                  "press MOVIE\nwait 0.2\nrelease MOVIE\nwait 2\nend\n"),
              0)
        << err();
    camera_expect_golden(root_ / "root/movie_mp4.png", "rec_movie_mp4_indicators");
}

}  // namespace

}  // namespace movie_indicators_test
