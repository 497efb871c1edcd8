// camera_main's movie play over the card's AV index: the card manager builds the index from
// the card's DCF and movie folders when the card is mounted, the media server's play lists
// count its MP4 movies, and the movie play opens on them instead of saying "No movies.".
#include <chrono>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"
#include "sim/display/display.h"

namespace movie_list_test {

class MovieList : public CameraRun {
protected:
    std::string card() { return (root_ / "root/media/card.img").string(); }
    bool entered_play(const std::vector<Entered>& all, int state) {
        for (const Entered& e : all) {
            if (e.type == 10 && e.state == state) return true;
        }
        return false;
    }
    // The number of contents the card's index holds, from its file on the card ("AVF_INFO/
    // PRV00001.BIN", the count in the header's first word): -1 while there is no such file.
    long index_count(const std::filesystem::path& copy) {
        std::filesystem::remove(copy);
        if (sh("mcopy -o -i " + card() + " ::AVF_INFO/PRV00001.BIN " + copy.string() + " >/dev/null 2>&1") != 0) return -1;
        std::ifstream in(copy, std::ios::binary);
        unsigned char b[4] = {};
        if (!in.read(reinterpret_cast<char*>(b), 4)) return -1;
        return long(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
    }
    // The card's private DCF index file ("AVF_INFO/PRV00001.BIN", little-endian): its length,
    // the content ids of its content rows (sorted) and of its AVCHD list (entry rows, in
    // order), and its identity's date and time; a length of 0 when the card has none.
    struct PrivateFile {
        size_t size = 0;
        std::vector<uint32_t> contents, avchd;
        std::vector<int> identityTime;
    };
    PrivateFile private_file() {
        PrivateFile file;
        const std::filesystem::path copy = root_ / "prv.bin";
        std::filesystem::remove(copy);
        if (sh("mcopy -o -n -i " + card() + " ::AVF_INFO/PRV00001.BIN " + copy.string() + " >/dev/null 2>&1") != 0) return file;
        const std::string d = read_file(copy);
        file.size = d.size();
        if (d.size() < 512) return file;
        auto byte = [&](size_t at) { return uint32_t(uint8_t(d[at])); };
        auto word = [&](size_t at) { return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24; };
        const uint32_t rows = word(0), entries = word(148);
        for (uint32_t i = 0; i < rows && 512 + 16 * (i + 1) <= d.size(); ++i) file.contents.push_back(word(512 + 16 * i + 8));
        std::sort(file.contents.begin(), file.contents.end());
        const size_t list = 512 + size_t(16) * rows;
        for (uint32_t i = 0; i < entries && list + 8 * (i + 1) <= d.size(); ++i) file.avchd.push_back(word(list + 8 * i + 4));
        file.identityTime = {int(byte(22) | byte(23) << 8), int(byte(24)), int(byte(25)), int(byte(26)), int(byte(27)),
                             int(byte(28))};
        return file;
    }
    // A fresh FAT32 card with the DCF and movie folders, and the backup store's items: the
    // play mode on movies (unless `still_mode`) and `settings` more.
    void movie_card(const std::string& settings = "", bool still_mode = false) {
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt")
            << "0110f000 401f0000\n0110d200 70170000\n00115000 00\n"
            << (still_mode ? "" : "0210d000 02\n0211d000 02\n") << settings;
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card() + " 262144 >/dev/null 2>&1"), 0);
        ASSERT_EQ(sh("mmd -i " + card() + " ::DCIM ::DCIM/100VXDCF ::MP_ROOT ::MP_ROOT/100ANV01"), 0);
    }
    // The camera's own movies (AVC Main profile with AAC, recorded through the feature core by
    // mprfea from an ffmpeg source), n + 1 seconds long, on the card as MP_ROOT/100ANV01/MAH0000n.MP4;
    // the play mode on movies, and `settings` more backup items; `dates` the files' times
    // ("2026-12-15 10:00", the host's time where none is given).
    // `still_mode` leaves the play mode on stills.
    void camera_movies(int count, const std::string& settings = "", const std::vector<std::string>& dates = {},
                       bool still_mode = false) {
        movie_card(settings, still_mode);
        if (HasFatalFailure()) return;
        const std::string mprfea = camera_test_built(MPRFEA_PATH);
        // The recordings are made once per build folder and day (they carry the host's date)
        // and shared by every case; each case copies its own, which takes the time of the copy.
        const auto day = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()).time_since_epoch().count();
        for (int n = 1; n <= count; ++n) {
            const std::string made = camera_test_made(
                ": day " + std::to_string(day) +
                    " && ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30 -f lavfi -i sine=sample_rate=48000 "
                    "-ac 2 -t " + std::to_string(n + 2) +
                    " -pix_fmt yuv420p -c:v libx264 -profile:v main -level 3.0 -preset veryfast -bf 1 -g 15 "
                    "-c:a aac -b:a 128k src.mp4 && mkdir rec && " + mprfea + " rec rec src.mp4 " + std::to_string(n + 1) +
                    " >/dev/null && mv rec/MP_ROOT/101ANV01/MAH00001.MP4 {out}",
                ".MP4", {mprfea});
            ASSERT_FALSE(made.empty()) << "the recording of " << n + 1 << " s";
            const std::string file = (root_ / ("rec" + std::to_string(n) + ".MP4")).string();
            ASSERT_EQ(sh("cp '" + made + "' " + file), 0);
            if (size_t(n) <= dates.size()) { ASSERT_EQ(sh("touch -d '" + dates[size_t(n) - 1] + "' " + file), 0); }
            ASSERT_EQ(sh("mcopy -m -i " + card() + " " + file + " ::MP_ROOT/100ANV01/MAH0000" + std::to_string(n) + ".MP4"),
                      0);
        }
    }
    std::vector<uint32_t> shot(const char* name) { return camera_shot(root_ / "root" / name); }
    // The share of the panel between the status and the time lines that the picture lights.
    static double lit(const std::vector<uint32_t>& p) {
        size_t n = 0;
        for (uint32_t y = 100; y < 340; ++y) {
            for (uint32_t x = 20; x < 620; ++x) {
                uint32_t c = p[size_t(y) * 640 + x];
                n += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) > 150 ? 1 : 0;
            }
        }
        return double(n) / (600.0 * 240.0);
    }
    static size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t x0, uint32_t y0,
                            uint32_t w, uint32_t h) {
        return camera_differing(a, b, x0, y0, w, h);
    }
    void SetUp() override {
        CameraRun::SetUp();
        for (const char* tool : {"mkfs.fat", "mcopy", "mmd", "mdir", "ffmpeg", "ffprobe", "fsck.fat"}) {
            if (!have(tool)) GTEST_SKIP() << tool << " missing";
        }
    }
};

// Two AVC movies and a still on the card; the play mode on movies; PLAY opens the movie play
// on the first movie, RIGHT steps to the second. The index lists both (and not the still).
TEST_F(MovieList, TheMoviePlayListsTheCardsMp4Movies) {
    movie_card();
    if (HasFatalFailure()) return;
    for (int n = 1; n <= 2; ++n) {
        // The inputs, made once per build folder (copied to the card under the case's names).
        const std::string movie = camera_test_made("ffmpeg -v error -f lavfi -i testsrc=size=640x480:rate=30 -t " +
                                                       std::to_string(n + 1) + " -c:v libx264 -pix_fmt yuv420p -y {out}",
                                                   ".MP4");
        ASSERT_FALSE(movie.empty());
        ASSERT_EQ(sh("ffprobe -v error -show_streams " + movie + " | grep -q codec_name=h264"), 0);
        ASSERT_EQ(sh("mcopy -i " + card() + " " + movie + " ::MP_ROOT/100ANV01/MAH0000" + std::to_string(n) + ".MP4"),
                  0);
    }
    const std::string still =
        camera_test_made("ffmpeg -v error -f lavfi -i testsrc=size=640x480 -frames:v 1 -y {out}", ".JPG");
    ASSERT_FALSE(still.empty());
    ASSERT_EQ(sh("mcopy -i " + card() + " " + still + " ::DCIM/100VXDCF/DSC00003.JPG"), 0);

    int status = run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") + key("play", "3") +
                         "snapshot movie_first.png\n" + key("right", "3") + "snapshot movie_second.png\n" +
                         key("play", "2") + "end\n",
                     90);
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    EXPECT_TRUE(entered_play(all, 8001)) << "the movie play screen";
    EXPECT_FALSE(entered_play(all, 8024)) << "the card's movies are countable";
    // The index made at the mount is on the card, and the card stays sound.
    EXPECT_EQ(sh("mdir -a -i " + card() + " ::AVF_INFO/STAT0000.BIN >/dev/null 2>&1"), 0);
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    // The movie play's status line carries the movie's place ("2/2", then "1/2" after RIGHT)
    // and the bottom its time ("0:00:00 / 0:00:03", then "/ 0:00:02"): the two panels differ
    // there, where a card without movies shows the same "No movies can be shown." twice.
    std::vector<uint32_t> first, second;
    uint32_t width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/movie_first.png").string(), &first, &width, &height, &error))
        << error;
    ASSERT_EQ(width * height, 640u * 480u);
    ASSERT_TRUE(sim::display_read_png((root_ / "root/movie_second.png").string(), &second, &width, &height, &error))
        << error;
    ASSERT_EQ(width * height, 640u * 480u);
    auto differing = [&](uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
        size_t n = 0;
        for (uint32_t y = y0; y < y0 + h; ++y) {
            for (uint32_t x = x0; x < x0 + w; ++x) n += first[size_t(y) * 640 + x] != second[size_t(y) * 640 + x] ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(differing(220, 14, 80, 36), 20u) << "the place";
    EXPECT_GT(differing(150, 424, 150, 36), 20u) << "the duration";
    EXPECT_EQ(differing(20, 60, 600, 300), 0u) << "the same panel otherwise";
}

// A hostile MP4 the card's index lists (its moov sound, its chunks said to lie far past the
// file) but the player cannot open: the movie play says "This file cannot be played." as for
// a still, in place of an empty "Paused 0:00:00 / 0:00:02", and SET plays nothing.
TEST_F(MovieList, AMovieTheIndexListsButThePlayerCannotOpenSaysItCannotBePlayed) {
    movie_card();
    if (HasFatalFailure()) return;
    const std::string movie = (root_ / "MAH00001.MP4").string();
    const std::string source = camera_test_made(
        "ffmpeg -v error -f lavfi -i testsrc=size=640x480:rate=30 -t 2 -c:v libx264 -pix_fmt yuv420p -y {out}", ".MP4");
    ASSERT_FALSE(source.empty());
    std::string bytes = read_file(source);
    const size_t stco = bytes.find("stco");
    ASSERT_NE(stco, std::string::npos);
    const uint32_t entries = uint32_t(uint8_t(bytes[stco + 8])) << 24 | uint32_t(uint8_t(bytes[stco + 9])) << 16 |
                             uint32_t(uint8_t(bytes[stco + 10])) << 8 | uint8_t(bytes[stco + 11]);
    for (uint32_t k = 0; k < entries; ++k) {
        const uint32_t past = 0x7F000000u + k;
        for (int i = 0; i < 4; ++i) bytes[stco + 12 + 4 * k + size_t(i)] = char(past >> (24 - 8 * i));
    }
    std::ofstream(movie, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(sh("mcopy -i " + card() + " " + movie + " ::MP_ROOT/100ANV01/"), 0);
    int status = run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") + key("play", "3") +
                         "snapshot hostile.png\n" + key("ENTER", "3") + "snapshot hostile_set.png\nend\n",
                     90);
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    EXPECT_TRUE(entered_play(all, 8004)) << "the movie play's ready state";
    EXPECT_FALSE(entered_play(all, 8006)) << "SET plays nothing";
    // The message stands in the middle of the black picture: its white letters there.
    auto letters = [](const std::vector<uint32_t>& p) {
        size_t n = 0;
        for (uint32_t y = 220; y < 260; ++y)
            for (uint32_t x = 100; x < 540; ++x) {
                const uint32_t c = p[size_t(y) * 640 + x];
                n += (c >> 16 & 0xFF) > 0xC0 && (c >> 8 & 0xFF) > 0xC0 && (c & 0xFF) > 0xC0 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(letters(shot("hostile.png")), 400u) << "This file cannot be played.";
    EXPECT_GT(letters(shot("hostile_set.png")), 400u) << "still said after SET";
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
}

// The camera's own movies on the card: PLAY opens the newest paused on its first picture (the
// picture on the panel, not the black of a plane cleared after it), SET plays it, DEL pauses and
// asks, SET deletes it (the file gone, the card sound) and the other one is shown paused.
TEST_F(MovieList, TheMoviePlayShowsTheMoviePausedPlaysItAndDeletesIt) {
    camera_movies(2);
    if (HasFatalFailure()) return;
    int status = run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") + key("play", "3") +
                         "snapshot paused.png\n" + key("ENTER", "1.5") + "snapshot playing.png\n" + key("del", "2") +
                         "snapshot ask.png\n" + key("ENTER", "4") + "snapshot after.png\nend\n",
                     120);
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    for (int state : {8004, 8006, 8021, 8018}) EXPECT_TRUE(entered_play(all, state)) << state;
    EXPECT_FALSE(entered_play(all, 8019)) << "no error dialog";
    // The newest movie went; the other stays, and the card is sound.
    EXPECT_NE(sh("mdir -i " + card() + " ::MP_ROOT/100ANV01/MAH00002.MP4 >/dev/null 2>&1"), 0);
    EXPECT_EQ(sh("mdir -i " + card() + " ::MP_ROOT/100ANV01/MAH00001.MP4 >/dev/null 2>&1"), 0);
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    const std::vector<std::vector<uint32_t>> shots = {shot("paused.png"), shot("playing.png"), shot("ask.png"),
                                                      shot("after.png")};
    EXPECT_GT(lit(shots[0]), 0.5) << "the paused movie's first picture";
    // The status line lies on a dark band: the pattern's white bar at the right edge is
    // darkened under it ("Paused" white on white was unreadable), and bright again below it.
    auto mean = [](const std::vector<uint32_t>& p, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
        double sum = 0;
        for (uint32_t y = y0; y < y0 + h; ++y)
            for (uint32_t x = x0; x < x0 + w; ++x) {
                uint32_t c = p[size_t(y) * 640 + x];
                sum += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3.0;
            }
        return sum / (double(w) * h);
    };
    EXPECT_LT(mean(shots[0], 600, 20, 20, 60), 128) << "the band over the white bar";
    EXPECT_GT(mean(shots[0], 600, 100, 20, 60), 200) << "the white bar below the band";
    EXPECT_GT(lit(shots[1]), 0.5) << "the playing movie";
    EXPECT_GT(lit(shots[3]), 0.5) << "the movie left, paused";
    // The pattern's seconds counter (right of the middle) moved on while it played.
    EXPECT_GT(differing(shots[0], shots[1], 500, 180, 80, 120), 200u) << "the counter of the playing movie";
    // And the time at the bottom left counts on from "0:00:00" (the paused start is the movie's start):
    // the white of its seconds digits differs (the picture behind the text moves on too, so only
    // the text's own white is compared).
    auto white = [](uint32_t c) { return (c >> 16 & 0xFF) > 0xE0 && (c >> 8 & 0xFF) > 0xE0 && (c & 0xFF) > 0xE0; };
    size_t digits = 0;
    for (uint32_t y = 424; y < 460; ++y) {
        for (uint32_t x = 100; x < 156; ++x)
            digits += white(shots[0][size_t(y) * 640 + x]) != white(shots[1][size_t(y) * 640 + x]) ? 1 : 0;
    }
    EXPECT_GT(digits, 20u) << "the play time of the playing movie";
    // The codec, "MP4", beside the size on the band.
    size_t codec = 0;
    for (uint32_t y = 52; y < 84; ++y) {
        for (uint32_t x = 232; x < 352; ++x) codec += white(shots[0][size_t(y) * 640 + x]) ? 1 : 0;
    }
    EXPECT_GT(codec, 40u) << "the codec beside the size";
    // The keys' guide at the band's right: none for the movie opened on its first picture,
    // "SET Pause" while it plays.
    size_t guide[2] = {0, 0};
    for (uint32_t y = 52; y < 84; ++y) {
        for (uint32_t x = 352; x < 616; ++x) {
            for (int s = 0; s < 2; ++s) guide[s] += white(shots[s][size_t(y) * 640 + x]) ? 1 : 0;
        }
    }
    EXPECT_EQ(guide[0], 0u) << "no guide on the opened movie";
    EXPECT_GT(guide[1], 60u) << "the playing movie's guide";
    EXPECT_GT(differing(shots[1], shots[2], 150, 150, 340, 60), 200u) << "the delete's question over the movie";
    EXPECT_GT(differing(shots[0], shots[3], 220, 14, 80, 36), 20u) << "the place: 2/2, then 1/1";
}

// The movie slideshow (SLIDE_SHOW_CODECTYPE 1, SLIDE_SHOW_REPEAT 1) from the playback menu plays
// the movies one after the other from the newest, each to its end, and after one pass the single
// movie play opens paused on the movie it started from.
TEST_F(MovieList, TheMovieSlideshowPlaysEachMovieOnceThenTheMoviePlay) {
    camera_movies(2, "0210a900 01\n0211a900 01\n0210f700 01\n0211f700 01\n");
    if (HasFatalFailure()) return;
    int status = run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") + key("play", "3") +
                         key("menu", "1") + key("ENTER", "1") + key("down", "1") + key("ENTER", "2") + key("del", "1.5") +
                         "snapshot first.png\nwait 3\nsnapshot second.png\nwait 8\nsnapshot after.png\nend\n",
                     120);
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    // Each movie's start (8083) and its end (8088), then the movie play's paused state.
    // The paused state counts by its place among the entries: on virtual time it may be
    // entered in the same microsecond as the last end.
    std::vector<uint64_t> starts, ends;
    size_t paused_after = 0, second_end = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const Entered& e = all[i];
        if (e.type != 10) continue;
        if (e.state == 8083) starts.push_back(e.microseconds);
        if (e.state == 8088) ends.push_back(e.microseconds);
        if (e.state == 8088 && ends.size() == 2) second_end = i;
        if (e.state == 8004 && !ends.empty() && paused_after == 0) paused_after = i;
    }
    ASSERT_EQ(starts.size(), 2u) << "one pass of two movies";
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(double(ends[0] - starts[0]) / 1e6, 3.0, 0.5) << "the 3 s movie played to its end";
    EXPECT_NEAR(double(ends[1] - starts[1]) / 1e6, 2.0, 0.5) << "then the 2 s one";
    EXPECT_GT(paused_after, second_end) << "the single movie play after the pass";
    const std::vector<uint32_t> first = shot("first.png"), second = shot("second.png"), after = shot("after.png");
    EXPECT_GT(lit(first), 0.5) << "the first movie's pictures";
    EXPECT_GT(lit(second), 0.5) << "the second movie's pictures";
    EXPECT_GT(lit(after), 0.5) << "the movie play's paused picture";
    EXPECT_GT(differing(first, second, 220, 14, 80, 36), 20u) << "the place: 2/2, then 1/2";
}

// The AVCHD movie slideshow (SLIDE_SHOW_CODECTYPE 2) over four AVCHD movies that the AV index
// lists, recorded A (Dec 16), B (Dec 14), C (Dec 15), D (Dec 13): the media core answers for them
// as scripted (their details, the play, the stop; each movie's end an event). Started on the
// newest movie, A, with SLIDE_SHOW_REPEAT 1 it plays them once in recording order, A B C D (by
// date it would be A then D), then the single movie play opens.
class AvchdSlideshow : public MovieList {
protected:
    // The card and the four movies (SLIDE_SHOW_REPEAT `repeat`); runs the slideshow from the
    // playback menu, then `then`.
    int run_slideshow(const std::string& repeat, const std::string& then) {
        camera_movies(0, "0210a900 " + repeat + "\n0211a900 " + repeat + "\n0210f700 02\n0211f700 02\n");
        if (HasFatalFailure()) return -1;
        std::ofstream(root_ / "root/media/avchd.txt") << "avchd 2026-12-16 10:00:00 1/1\navchd 2026-12-14 10:00:00 1/2\n"
                                                         "avchd 2026-12-15 10:00:00 1/3\navchd 2026-12-13 10:00:00 1/4\n";
        // The details: valid, 1920 x 1080, read-write, recorded 2026-12-14 10:00, 10 s.
        const std::string core = "mpr contents avchd.txt\n"
                                 "mpr answer 0x41000012 0 1 1920 1080 0 1 0x07EA0000 0x000A0E0C 0 0x07EA0000 0x000A0E0C 0 0 "
                                 "2 0 10000\nmpr answer 0x4000000E 0\nmpr answer 0x40000010 0\n";
        return run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") + core + key("play", "3") +
                       key("menu", "1") + key("ENTER", "1") + key("down", "1") + key("ENTER", "2") + key("del", "1.5") +
                       then + "end\n",
                   120);
    }
    static constexpr const char* kEnd = "mpr event 0x4000800D 0\nwait 2\n";  // the movie played to its end
};

TEST_F(AvchdSlideshow, ItPlaysTheAvchdMoviesOnceInRecordingOrder) {
    const std::string end = kEnd;
    int status = run_slideshow("01", "snapshot a.png\n" + end + "snapshot b.png\n" + end + "snapshot c.png\n" + end +
                                         "snapshot d.png\n" + end);
    if (HasFatalFailure()) return;
    ASSERT_EQ(status, 0) << err();
    // The slideshow's states: its entry, four movies prepared and played, the end of the pass,
    // then the single movie play's (entered again after the slideshow left).
    std::vector<int> states;
    for (const Entered& e : entered())
        if (e.type == 10) states.push_back(e.state);
    auto at = [&](int state, size_t from) { return std::find(states.begin() + long(from), states.end(), state) - states.begin(); };
    size_t entry = size_t(at(8101, 0));
    ASSERT_LT(entry, states.size()) << "the AVCHD variant for SLIDE_SHOW_CODECTYPE 2";
    EXPECT_EQ(states[entry - 1], 7310) << "its top";
    EXPECT_EQ(std::count(states.begin(), states.end(), 8105), 4) << "four movies played";
    EXPECT_EQ(std::count(states.begin(), states.end(), 8103), 4) << "each one prepared once: one pass";
    EXPECT_EQ(std::count(states.begin(), states.end(), 8114), 0) << "no error";
    size_t leaving = size_t(at(8102, entry));
    ASSERT_LT(leaving, states.size());
    EXPECT_LT(size_t(at(8004, leaving)), states.size()) << "the single movie play after the pass";
    // The panel while A plays: the slideshow's line with A's place in recording order, 1/4 (by
    // date it is the fourth); then 2/4, 3/4, 4/4 there, the rest of the panel the same.
    camera_expect_golden(root_ / "root/a.png", "play_movie_slide_avchd");
    const std::vector<uint32_t> a = shot("a.png"), b = shot("b.png"), c = shot("c.png"), d = shot("d.png");
    for (const auto* next : {&b, &c, &d}) {
        EXPECT_GT(differing(a, *next, 220, 14, 80, 36), 20u) << "the place";
        EXPECT_EQ(differing(a, *next, 0, 60, 640, 420), 0u) << "the same panel below the line";
    }
    EXPECT_GT(differing(b, c, 220, 14, 80, 36), 20u);
    EXPECT_GT(differing(c, d, 220, 14, 80, 36), 20u);
}

// A movie that fails while it plays (the core stops it with an error): its message on black for
// 2 s, then the next movie in recording order plays.
TEST_F(AvchdSlideshow, AFailedMovieShowsItsMessageForTwoSecondsThenTheNextPlays) {
    int status = run_slideshow("01", "snapshot a.png\nmpr event 0x4000800D 5\nwait 1.5\nsnapshot error.png\nwait 1\n"
                                     "snapshot next.png\n");
    if (HasFatalFailure()) return;
    ASSERT_EQ(status, 0) << err();
    uint64_t error_at = 0, next_at = 0;
    for (const Entered& e : entered()) {
        if (e.type != 10) continue;
        if (e.state == 8114 && error_at == 0) error_at = e.microseconds;
        if (e.state == 8109 && error_at != 0 && next_at == 0) next_at = e.microseconds;
    }
    ASSERT_NE(error_at, 0u) << "the error state";
    ASSERT_NE(next_at, 0u) << "then the switch to the next movie";
    EXPECT_NEAR(double(next_at - error_at) / 1e6, 2.0, 0.2) << "the message for 2 s";
    const std::vector<uint32_t> a = shot("a.png"), error = shot("error.png"), next = shot("next.png");
    EXPECT_GT(differing(a, error, 100, 200, 440, 80), 200u) << "the message in the middle";
    EXPECT_GT(differing(a, next, 220, 14, 80, 36), 20u) << "the place: 1/4, then 2/4";
    EXPECT_EQ(differing(a, next, 0, 60, 640, 420), 0u) << "playing again, the message gone";
}

// The playback menu's Date View on movies opens the movie date jump (DATETIME_FORMAT 2):
// the newest movie's date first, DOWN the date before it, DOWN again back to the newest (one
// pass of the two dates), each page with its date and movie count along the top.
TEST_F(MovieList, TheDateViewStepsThroughTheDatesWithMovies) {
    camera_movies(2, "0210bc00 02\n0211bc00 02\n", {"2026-12-15 10:00", "2026-12-16 10:00"});
    if (HasFatalFailure()) return;
    // The playback menu's list: Date View is its sixth item.
    const std::string menu = key("menu", "1") + key("ENTER", "1") + key("down") + key("down") +
                             key("down") + key("down") + key("down", "1") + key("ENTER", "3");
    int status = run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") + key("play", "3") + menu +
                         "snapshot newest.png\n" + key("down", "2") + "snapshot older.png\n" + key("down", "2") +
                         "snapshot again.png\nend\n",
                     120);
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    size_t pages = 0, played_after = 0;
    for (const Entered& e : all) {
        if (e.type != 10) continue;
        pages += e.state == 8301 ? 1 : 0;
        played_after += pages > 0 && e.state == 8001 ? 1 : 0;
    }
    EXPECT_EQ(pages, 3u) << "the date jump's idle state for each page";
    EXPECT_EQ(played_after, 0u) << "the date jump stays, not the movie play";
    const std::vector<uint32_t> newest = shot("newest.png"), older = shot("older.png"), again = shot("again.png");
    const uint32_t x = 84, y = 48, w = 440, h = 32;  // "Date", the date and the count
    size_t lit_top = 0;
    for (uint32_t row = y; row < y + h; ++row) {
        for (uint32_t col = x; col < x + w; ++col) lit_top += (newest[size_t(row) * 640 + col] & 0xFFFFFF) > 0x808080 ? 1 : 0;
    }
    EXPECT_GT(lit_top, 300u) << "the page's texts";
    EXPECT_GT(differing(newest, older, 192, y, 200, h), 20u) << "DEC-16-2026, then DEC-15-2026";
    EXPECT_EQ(differing(newest, again, 0, 0, 640, 480), 0u) << "back on the newest date";
}

// The movie index beside the still index, on cards of the camera's movies (each with the
// thumbnail file its recording writes beside it) and a still.
class MovieIndex : public MovieList {
protected:
    // The thumbnails beside the movies (MAH0000n.THM, 160 x 120, each of one colour of
    // kThumb so that a cell tells which movie it shows) and a blue still DSC00009.JPG (a DCF
    // number of its own: the card's index keeps one content a number).
    static constexpr const char* kThumb[3] = {"0xE02020", "0x20E020", "0xE0E020"};  // red, green, yellow
    void thumbnails_and_still(int count) {
        for (int n = 1; n <= count; ++n) {
            // Made once per build folder, as the still below.
            const std::string thm = camera_test_made(std::string("ffmpeg -v error -y -f lavfi -i color=c=") +
                                                         kThumb[n - 1] + ":size=160x120 -frames:v 1 -q:v 3 -f mjpeg {out}",
                                                     ".THM");
            ASSERT_FALSE(thm.empty());
            ASSERT_EQ(sh("mcopy -i " + card() + " " + thm + " ::MP_ROOT/100ANV01/MAH0000" + std::to_string(n) + ".THM"),
                      0);
        }
        const std::string still =
            camera_test_made("ffmpeg -v error -y -f lavfi -i color=c=0x2040C0:size=640x480 -frames:v 1 {out}", ".JPG");
        ASSERT_FALSE(still.empty());
        ASSERT_EQ(sh("mcopy -i " + card() + " " + still + " ::DCIM/100VXDCF/DSC00009.JPG"), 0);
    }
    // The share of the cell's pixels that are not black (a thumbnail drawn there).
    static double drawn(const std::vector<uint32_t>& p, uint32_t x0, uint32_t y0) {
        size_t n = 0;
        for (uint32_t y = y0 + 10; y < y0 + 110; ++y) {
            for (uint32_t x = x0 + 10; x < x0 + 150; ++x) n += (p[size_t(y) * 640 + x] & 0xFCFCFC) != 0 ? 1 : 0;
        }
        return double(n) / (140.0 * 100.0);
    }
    // Whether the cursor's frame (the index's orange) stands round the cell at x0, y0.
    static bool cursor_on(const std::vector<uint32_t>& p, uint32_t x0, uint32_t y0) {
        auto orange = [&](uint32_t x, uint32_t y) {
            uint32_t c = p[size_t(y) * 640 + x];
            return (c >> 16 & 0xFF) > 180 && (c >> 8 & 0xFF) > 80 && (c >> 8 & 0xFF) < 160 && (c & 0xFF) < 80;
        };
        size_t n = 0;
        for (uint32_t x = x0 + 10; x < x0 + 150; ++x) n += orange(x, y0 - 3) && orange(x, y0 + 121) ? 1 : 0;
        return n > 120;
    }
    // Which movie's thumbnail the cell at x0, y0 shows (1-3 by its colour), 0 none.
    static int movie_in(const std::vector<uint32_t>& p, uint32_t x0, uint32_t y0) {
        uint64_t r = 0, g = 0, b = 0;
        for (uint32_t y = y0 + 20; y < y0 + 100; ++y) {
            for (uint32_t x = x0 + 20; x < x0 + 140; ++x) {
                uint32_t c = p[size_t(y) * 640 + x];
                r += c >> 16 & 0xFF;
                g += c >> 8 & 0xFF;
                b += c & 0xFF;
            }
        }
        const uint64_t n = 120 * 80, hi = 150 * n, lo = 90 * n;
        if (r > hi && g < lo && b < lo) return 1;
        if (g > hi && r < lo && b < lo) return 2;
        if (r > hi && g > hi && b < lo) return 3;
        return 0;
    }
    size_t count_entered(int state) {
        size_t n = 0;
        for (const Entered& e : entered()) n += e.type == 10 && e.state == state ? 1 : 0;
        return n;
    }
};

// Three movies (two on 2026-12-15, the newest on 2026-12-16) and a still: the still index's
// view tab (LEFT from the first cell, DOWN to its movie entry, SET) opens the movie index on the
// newest movie's date with its thumbnail in the first cell and the date along the foot; SET
// plays that movie.
TEST_F(MovieIndex, TheViewTabOpensTheMovieIndexOfTheDateAndSetPlaysTheMovie) {
    camera_movies(3, "", {"2026-12-15 10:00", "2026-12-15 11:00", "2026-12-16 10:00"}, true);
    if (HasFatalFailure()) return;
    thumbnails_and_still(3);
    if (HasFatalFailure()) return;
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n";
    int status = run(start + key("play", "3") + key("exp_bias", "3") + "snapshot still_index.png\n" + key("left", "2") +
                         key("down", "2") + key("ENTER", "4") + "snapshot movie_index.png\n" + key("ENTER", "4") +
                         "snapshot played.png\nend\n",
                     120);
    ASSERT_EQ(status, 0) << err();
    EXPECT_GE(count_entered(7291), 1u) << "the movie index's top";
    EXPECT_GE(count_entered(8041), 1u) << "its idle state";
    EXPECT_GE(count_entered(8054), 1u) << "its content information";
    const std::vector<uint32_t> still = shot("still_index.png"), movies = shot("movie_index.png");
    EXPECT_EQ(movie_in(movies, 84, 104), 3) << "the newest movie's thumbnail in the first cell";
    EXPECT_LT(drawn(movies, 268, 104), 0.01) << "the date holds one movie";
    EXPECT_GT(differing(still, movies, 84, 104, 160, 120), 1000u) << "a movie's picture, not the still";
    EXPECT_GT(differing(still, movies, 84, 420, 200, 32), 20u) << "the date instead of the file number";
    EXPECT_GT(differing(still, movies, 292, 420, 152, 32), 20u) << "the movie's size, 640x480";
    // SET plays the movie under the cursor.
    std::vector<Entered> all = entered();
    bool played = false, in_index = false;
    for (const Entered& e : all) {
        if (e.type != 10) continue;
        in_index = in_index || e.state == 8041;
        played = played || (in_index && e.state == 8001);
    }
    EXPECT_TRUE(played) << "the movie play after the movie index";
}

// The cursor in the movie index and its wraps across the dates (2026-12-16 holds the newest of the
// three movies, 2026-12-15 the other two): RIGHT on the date's only movie goes on to the next
// movie in date order, past the end of the card's list to the first date's first movie, with
// the focus on the tab's movie entry; RIGHT takes the cursor back into the grid there, RIGHT
// again to the date's second movie; UP from the first row wraps to the previous date's last
// movie (the newest) and DOWN from the last row to the next date's first page again.
TEST_F(MovieIndex, TheCursorMovesAndWrapsAcrossTheDates) {
    camera_movies(3, "", {"2026-12-15 10:00", "2026-12-15 11:00", "2026-12-16 10:00"});
    if (HasFatalFailure()) return;
    thumbnails_and_still(3);
    if (HasFatalFailure()) return;
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n";
    // The play mode on movies: PLAY opens the movie play, the index key its index.
    int status = run(start + key("play", "3") + key("exp_bias", "4") + "snapshot newest.png\n" + key("right", "4") +
                         "snapshot wrapped.png\n" + key("right", "3") + "snapshot grid.png\n" + key("right", "3") +
                         "snapshot second.png\n" + key("up", "4") + "snapshot up.png\n" + key("down", "4") +
                         "snapshot down.png\nend\n",
                     150);
    ASSERT_EQ(status, 0) << err();
    const auto newest = shot("newest.png"), wrapped = shot("wrapped.png"), grid = shot("grid.png"),
               second = shot("second.png"), up = shot("up.png"), down = shot("down.png");
    const uint32_t cell0 = 84, cell1 = 268, row = 104;
    EXPECT_EQ(movie_in(newest, cell0, row), 3);
    EXPECT_LT(drawn(newest, cell1, row), 0.01) << "one movie on the newest date";
    EXPECT_EQ(movie_in(wrapped, cell0, row), 1);
    EXPECT_EQ(movie_in(wrapped, cell1, row), 2) << "the first date's two movies in their order";
    EXPECT_GT(differing(newest, wrapped, 84, 420, 200, 32), 20u) << "2026-12-16, then 2026-12-15";
    EXPECT_TRUE(cursor_on(grid, cell0, row)) << "back in the grid on the first movie";
    EXPECT_FALSE(cursor_on(wrapped, cell0, row)) << "the focus on the tab";
    EXPECT_GT(differing(wrapped, grid, 14, 170, 62, 52), 20u) << "the focus gone from the tab's movie entry";
    EXPECT_TRUE(cursor_on(second, cell1, row)) << "on the second movie";
    EXPECT_GT(differing(grid, second, 452, 420, 160, 32), 20u) << "1/2, then 2/2";
    EXPECT_EQ(differing(newest, up, 84, 104, 528, 284), 0u) << "the newest date's page again";
    EXPECT_TRUE(cursor_on(up, cell0, row));
    EXPECT_EQ(differing(grid, down, 0, 0, 640, 480), 0u) << "the first date's first movie again";
}

// The date jump's centre key opens the movie index on the date chosen (2026-12-15, one step
// down from the newest date): its two movies' thumbnails and its date along the foot.
TEST_F(MovieIndex, TheDateJumpsCentreKeyOpensTheMovieIndexOnItsDate) {
    camera_movies(3, "", {"2026-12-15 10:00", "2026-12-15 11:00", "2026-12-16 10:00"});
    if (HasFatalFailure()) return;
    thumbnails_and_still(3);
    if (HasFatalFailure()) return;
    // The playback menu's list: Date View is its sixth item.
    const std::string menu = key("menu", "1") + key("ENTER", "1") + key("down") + key("down") +
                             key("down") + key("down") + key("down", "1") + key("ENTER", "3");
    int status = run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") + key("play", "3") +
                         menu + key("down", "3") + key("ENTER", "5") + "snapshot index.png\nend\n",
                     150);
    ASSERT_EQ(status, 0) << err();
    bool jump = false, index_after = false;
    for (const Entered& e : entered()) {
        if (e.type != 10) continue;
        jump = jump || e.state == 8301;
        index_after = index_after || (jump && e.state == 8041);
    }
    EXPECT_TRUE(index_after) << "the movie index after the date jump";
    const auto index = shot("index.png");
    EXPECT_EQ(movie_in(index, 84, 104), 1);
    EXPECT_EQ(movie_in(index, 268, 104), 2) << "both movies of 2026-12-15";
    EXPECT_LT(drawn(index, 452, 104), 0.01);
    EXPECT_TRUE(cursor_on(index, 84, 104) || cursor_on(index, 268, 104)) << "the cursor on one of them";
}

// The date jump's page carries the thumbnails of its date's movies in the index's cells (the
// movie index's page read: the media server's object numbers, each movie's information, the
// thumbnail files decoded): the newest date, 2026-12-16, its one movie (3) in the first cell;
// DOWN the date before it with its two, 1 and 2, whose thumbnail file is gone: its cell
// carries the mark of a movie that cannot be shown; the cells beyond stay black.
TEST_F(MovieIndex, TheDateJumpShowsTheThumbnailsOfItsDatesMovies) {
    camera_movies(3, "", {"2026-12-15 10:00", "2026-12-15 11:00", "2026-12-16 10:00"});
    if (HasFatalFailure()) return;
    thumbnails_and_still(3);
    if (HasFatalFailure()) return;
    ASSERT_EQ(sh("mdel -i " + card() + " ::MP_ROOT/100ANV01/MAH00002.THM"), 0);
    const std::string menu = key("menu", "1") + key("ENTER", "1") + key("down") + key("down") +
                             key("down") + key("down") + key("down", "1") + key("ENTER", "3");
    int status = run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") + key("play", "3") +
                         menu + "snapshot newest.png\n" + key("down", "3") + "snapshot older.png\nend\n",
                     150);
    ASSERT_EQ(status, 0) << err();
    // Each page: the file step, the content information, the drawing, then the idle state.
    std::vector<int> order;
    for (const Entered& e : entered()) {
        if (e.type == 10 && (e.state == 8302 || e.state == 8313 || e.state == 8303 || e.state == 8301)) order.push_back(e.state);
    }
    const std::vector<int> page = {8302, 8313, 8303, 8301};
    ASSERT_GE(order.size(), 8u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4), page) << "the first page";
    EXPECT_EQ(std::vector<int>(order.end() - 4, order.end()), page) << "the page after DOWN";
    const auto newest = shot("newest.png"), older = shot("older.png");
    // The mark's grey frame in the middle of a cell.
    auto marked = [](const std::vector<uint32_t>& p, uint32_t x0, uint32_t y0) {
        size_t grey = 0;
        for (uint32_t y = y0 + 40; y < y0 + 80; ++y) {
            for (uint32_t x = x0 + 55; x < x0 + 105; ++x) {
                uint32_t c = p[size_t(y) * 640 + x];
                auto near = [](uint32_t v, uint32_t want) { return v + 24 >= want && v <= want + 24; };
                grey += near(c >> 16 & 0xFF, 0x80) && near(c >> 8 & 0xFF, 0x88) && near(c & 0xFF, 0x90) ? 1 : 0;
            }
        }
        return grey > 60;
    };
    EXPECT_EQ(movie_in(newest, 84, 104), 3) << "the newest date's movie";
    EXPECT_FALSE(marked(newest, 84, 104));
    EXPECT_LT(drawn(newest, 268, 104), 0.01);
    EXPECT_EQ(movie_in(older, 84, 104), 1);
    EXPECT_FALSE(marked(older, 84, 104));
    EXPECT_EQ(movie_in(older, 268, 104), 0) << "movie 2 without its thumbnail";
    EXPECT_TRUE(marked(older, 268, 104)) << "its cell's mark";
    EXPECT_LT(drawn(older, 452, 104), 0.01);
    EXPECT_LT(drawn(older, 84, 268), 0.01);
}

// A card without movies: the movie entry of the still index's tab opens the movie index, which
// says "No movies." and keeps the focus on the tab's movie entry (no cursor in the grid); UP
// puts the focus on the still entry and SET returns to the still index.
TEST_F(MovieIndex, WithoutMoviesTheFocusStaysOnTheTabAndTheStillEntryReturns) {
    camera_movies(0, "", {}, true);
    if (HasFatalFailure()) return;
    thumbnails_and_still(0);
    if (HasFatalFailure()) return;
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n";
    int status = run(start + key("play", "3") + key("exp_bias", "3") + "snapshot still_index.png\n" + key("left", "2") +
                         key("down", "2") + key("ENTER", "4") + "snapshot none.png\n" + key("right", "3") +
                         "snapshot right.png\n" + key("up", "3") + key("ENTER", "4") + "snapshot back.png\nend\n",
                     120);
    ASSERT_EQ(status, 0) << err();
    const auto still = shot("still_index.png"), none = shot("none.png"), right = shot("right.png"),
               back = shot("back.png");
    EXPECT_GE(count_entered(8041), 1u) << "the movie index";
    EXPECT_LT(drawn(none, 84, 104), 0.01) << "no thumbnail";
    EXPECT_FALSE(cursor_on(none, 84, 104)) << "no cursor in the grid";
    EXPECT_GT(differing(still, none, 120, 220, 440, 32), 50u) << "the text in the middle";
    EXPECT_GT(differing(still, none, 14, 170, 62, 52), 20u) << "the focus on the movie entry";
    EXPECT_EQ(differing(none, right, 0, 0, 640, 480), 0u) << "RIGHT on an empty page does nothing";
    EXPECT_EQ(differing(still, back, 84, 104, 528, 284), 0u) << "the still index again";
    bool returned = false, movie_index = false;
    for (const Entered& e : entered()) {
        if (e.type != 10) continue;
        movie_index = movie_index || e.state == 8041;
        returned = returned || (movie_index && e.state == 7461);
    }
    EXPECT_TRUE(returned) << "the still index's idle after the movie index";
}

// The index of twelve (the index layout of the backup kept at 4) on movies: the three movies of
// 2026-12-15 in the first row of four smaller cells in their order, the cursor on the newest,
// the date's place along the foot; LEFT takes the cursor to the one before.
TEST_F(MovieIndex, TheIndexOfTwelveShowsTheDatesMoviesInItsSmallerCells) {
    camera_movies(3, "02120100 04\n", {"2026-12-15 10:00", "2026-12-15 11:00", "2026-12-15 12:00"});
    if (HasFatalFailure()) return;
    thumbnails_and_still(3);
    if (HasFatalFailure()) return;
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n";
    int status = run(start + key("play", "3") + key("exp_bias", "4") + "snapshot twelve.png\n" + key("left", "3") +
                         "snapshot left.png\nend\n",
                     150);
    ASSERT_EQ(status, 0) << err();
    EXPECT_GE(count_entered(7292), 1u) << "the top of the movie index of twelve";
    EXPECT_GE(count_entered(8061), 1u) << "its idle state";
    EXPECT_GE(count_entered(8074), 1u) << "its content information";
    EXPECT_EQ(count_entered(8041), 0u) << "not the index of six";
    const auto twelve = shot("twelve.png"), left = shot("left.png");
    // The cells of four columns of 120 x 90 from {84, 86}, 136 apart: each one's colour.
    auto colour = [](const std::vector<uint32_t>& p, uint32_t c) {
        const uint32_t x0 = 84 + (c % 4) * 136, y0 = 86 + (c / 4) * 116;
        uint64_t r = 0, g = 0, b = 0;
        for (uint32_t y = y0 + 10; y < y0 + 80; ++y) {
            for (uint32_t x = x0 + 10; x < x0 + 110; ++x) {
                uint32_t v = p[size_t(y) * 640 + x];
                r += v >> 16 & 0xFF;
                g += v >> 8 & 0xFF;
                b += v & 0xFF;
            }
        }
        const uint64_t n = 100 * 70, hi = 150 * n, lo = 90 * n;
        if (r > hi && g < lo && b < lo) return 1;
        if (g > hi && r < lo && b < lo) return 2;
        if (r > hi && g > hi && b < lo) return 3;
        return r + g + b < 30 * n ? 0 : -1;
    };
    EXPECT_EQ(colour(twelve, 0), 1);
    EXPECT_EQ(colour(twelve, 1), 2);
    EXPECT_EQ(colour(twelve, 2), 3);
    for (uint32_t c = 3; c < 12; ++c) EXPECT_EQ(colour(twelve, c), 0) << "cell " << c << " empty";
    // The cursor's frame 4 px round the cell: orange above and below the newest, then the one
    // before it.
    auto framed = [](const std::vector<uint32_t>& p, uint32_t c) {
        const uint32_t x0 = 84 + (c % 4) * 136, y0 = 86 + (c / 4) * 116;
        size_t n = 0;
        for (uint32_t x = x0 + 10; x < x0 + 110; ++x) {
            for (uint32_t y : {y0 - 3, y0 + 91}) {
                uint32_t v = p[size_t(y) * 640 + x];
                n += (v >> 16 & 0xFF) > 180 && (v >> 8 & 0xFF) > 80 && (v >> 8 & 0xFF) < 160 && (v & 0xFF) < 80 ? 1 : 0;
            }
        }
        return n > 150;
    };
    EXPECT_TRUE(framed(twelve, 2)) << "the cursor on the newest";
    EXPECT_FALSE(framed(twelve, 1));
    EXPECT_TRUE(framed(left, 1)) << "LEFT: the one before";
    EXPECT_FALSE(framed(left, 2));
    EXPECT_GT(differing(twelve, left, 452, 420, 160, 32), 20u) << "3/3, then 2/3";
}

// DEL in the movie index asks for the movie under the cursor (the newer of the date's two),
// SET deletes it through the media server with its progress bar: the movie and its thumbnail
// file leave the card, the card stays sound, and the index shows the date's other movie under
// the cursor.
TEST_F(MovieIndex, DelDeletesTheMovieUnderTheCursorAndTheIndexShowsTheOther) {
    camera_movies(2, "", {"2026-12-15 10:00", "2026-12-15 11:00"});
    if (HasFatalFailure()) return;
    thumbnails_and_still(2);
    if (HasFatalFailure()) return;
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n";
    int status = run(start + key("play", "3") + key("exp_bias", "4") + "snapshot before.png\n" + key("del", "1") +
                         "snapshot ask.png\n" + key("ENTER", "5") + "snapshot after.png\nend\n",
                     150);
    ASSERT_EQ(status, 0) << err();
    EXPECT_GE(count_entered(8051), 1u) << "the delete's question";
    EXPECT_GE(count_entered(8047), 1u) << "its progress";
    EXPECT_EQ(count_entered(8049), 0u) << "no error dialog";
    EXPECT_NE(sh("mdir -i " + card() + " ::MP_ROOT/100ANV01/MAH00002.MP4 >/dev/null 2>&1"), 0) << "the movie deleted";
    EXPECT_NE(sh("mdir -i " + card() + " ::MP_ROOT/100ANV01/MAH00002.THM >/dev/null 2>&1"), 0) << "its thumbnail";
    EXPECT_EQ(sh("mdir -i " + card() + " ::MP_ROOT/100ANV01/MAH00001.MP4 >/dev/null 2>&1"), 0);
    EXPECT_EQ(sh("mdir -i " + card() + " ::MP_ROOT/100ANV01/MAH00001.THM >/dev/null 2>&1"), 0);
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    const auto before = shot("before.png"), ask = shot("ask.png"), after = shot("after.png");
    EXPECT_EQ(movie_in(before, 84, 104), 1);
    EXPECT_EQ(movie_in(before, 268, 104), 2);
    EXPECT_TRUE(cursor_on(before, 268, 104)) << "the cursor on the newest movie";
    EXPECT_GT(differing(before, ask, 150, 150, 340, 60), 200u) << "the question over the index";
    EXPECT_EQ(movie_in(after, 84, 104), 1) << "the other movie left";
    EXPECT_LT(drawn(after, 268, 104), 0.01) << "one movie on the date";
    EXPECT_TRUE(cursor_on(after, 84, 104)) << "the cursor on it";
}

// A read-only movie in the movie index: DEL says it is protected, DEL closes the dialog onto the
// index, and the movie stays on the card.
TEST_F(MovieIndex, DelOnAReadOnlyMovieSaysItIsProtectedAndKeepsIt) {
    camera_movies(1, "", {"2026-12-15 10:00"});
    if (HasFatalFailure()) return;
    thumbnails_and_still(1);
    if (HasFatalFailure()) return;
    ASSERT_EQ(sh("mattrib -i " + card() + " +r ::MP_ROOT/100ANV01/MAH00001.MP4"), 0);
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n";
    int status = run(start + key("play", "3") + key("exp_bias", "4") + "snapshot before.png\n" + key("del", "1") +
                         "snapshot protected.png\n" + key("del", "3") + "snapshot closed.png\nend\n",
                     120);
    ASSERT_EQ(status, 0) << err();
    EXPECT_GE(count_entered(8049), 1u) << "the error dialog";
    EXPECT_EQ(count_entered(8051), 0u) << "no question";
    EXPECT_EQ(count_entered(8047), 0u) << "nothing deleted";
    EXPECT_EQ(sh("mdir -i " + card() + " ::MP_ROOT/100ANV01/MAH00001.MP4 >/dev/null 2>&1"), 0);
    const auto before = shot("before.png"), protected_ = shot("protected.png"), closed = shot("closed.png");
    EXPECT_EQ(movie_in(before, 84, 104), 1);
    EXPECT_GT(differing(before, protected_, 150, 150, 340, 60), 200u) << "the dialog over the index";
    EXPECT_EQ(differing(before, closed, 0, 0, 640, 480), 0u) << "the index as it was";
}

// The card pulled under each movie screen is served, and the card put back is mounted. While
// the media server plays (the movie play open, a movie running, the movie slideshow) it keeps a
// card's removal until the playback ends and says the medium goes: each screen leaves playback
// on that for the no-card dialog, the removal ends, and the card put back mounts within 30 s.
// The movie index's screens, whose deletes hold playback only while they run, stand beside them.
TEST_F(MovieIndex, ACardPulledUnderEachMovieScreenIsServedAndTheCardPutBackMounts) {
    struct Screen {
        const char* name;
        std::string keys;  // from the shooting screen to the screen
        int state;         // a state of the screen, entered before the card goes
    };
    const std::string open = key("play", "3");
    const std::string slideshow = open + key("menu", "1") + key("ENTER", "1") + key("down", "1") + key("ENTER", "2") +
                                  key("del", "1.5");
    const Screen screens[] = {
        {"the movie opened", open, 8004},
        {"a movie playing", open + key("ENTER", "1"), 8006},
        {"a movie paused", open + key("ENTER", "1") + key("ENTER", "1"), 8007},
        {"a movie fast forward", open + key("ENTER", "1") + key("right", "1"), 8009},
        {"the volume over a movie playing", open + key("ENTER", "1") + key("down", "1"), 8013},
        {"the movie's delete question", open + key("del", "2"), 8021},
        {"the movie slideshow", slideshow, 8085},
        {"the movie slideshow's volume", slideshow + key("down", "1"), 8087},
        {"the movie index", open + key("exp_bias", "4"), 8041},
        {"the movie index's delete question", open + key("exp_bias", "4") + key("del", "1"), 8051},
        {"the movie play's delete running", open + key("del", "2") + key("ENTER", "0.05", "0.05"), 8018},
        {"the movie index's delete running", open + key("exp_bias", "4") + key("del", "1") + key("ENTER", "0.05", "0.05"),
         8047},
        // The television plugged in opens playback on it by itself.
        {"the movie play the television opened", "hdmi plug varied:1\nwait 4\n", 8004},
        {"a movie playing on the television", "hdmi plug varied:1\nwait 4\n" + key("ENTER", "1"), 8006},
        {"the television plugged in under a movie playing", open + key("ENTER", "1") + "hdmi plug varied:1\nwait 4\n",
         8006},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        std::filesystem::remove(card());  // a fresh card for each screen
        // The slideshow of movies (SLIDE_SHOW_CODECTYPE 1) goes round for ever (SLIDE_SHOW_REPEAT
        // 16): it never ends playback of itself.
        camera_movies(2, "0210a900 10\n0211a900 10\n0210f700 01\n0211f700 01\n");
        if (HasFatalFailure()) return;
        thumbnails_and_still(2);
        if (HasFatalFailure()) return;
        std::filesystem::remove(root_ / "root/dev/blog_app");  // the states of this row's run only
        const int status = run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n" + s.keys +
                                   "remove card vx\nwait 3\ninsert card vx card.img\nmounted 30\nwait 2\nend\n",
                               120);
        const std::string console = err();
        EXPECT_EQ(status, 0) << console.substr(console.size() > 2000 ? console.size() - 2000 : 0);
        const std::vector<Entered> all = entered();
        size_t at = all.size();
        for (size_t i = 0; i < all.size() && at == all.size(); ++i) {
            if (all[i].type == 10 && all[i].state == s.state) at = i;
        }
        bool no_card = false;  // the playback dialog's top (7801), the no-card dialog, after the screen
        for (size_t i = at; i < all.size(); ++i) no_card = no_card || (all[i].type == 10 && all[i].state == 7801);
        std::string states;
        for (const Entered& e : all) states += " " + std::to_string(e.type) + ":" + std::to_string(e.state);
        EXPECT_LT(at, all.size()) << "the screen " << s.state << " reached; entered" << states;
        EXPECT_TRUE(no_card) << "the screen left for the no-card dialog; entered" << states;
    }
}

// Shots taken on the running camera go into the card's index as they are written, and a
// picture deleted in playback leaves it, each written out at once: a fresh card's index
// file holds two contents after two shots and one after the delete, with no remount between.
TEST_F(MovieList, TheCardsIndexTakesEachShotAndLosesAPictureDeletedInPlayback) {
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card() + " 262144 >/dev/null 2>&1"), 0);
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n";
    ASSERT_EQ(run(start + "shoot 1\nwait 2\nshoot 1\nwait 2\nend\n", 90), 0) << err();
    const std::filesystem::path copy = root_ / "prv.bin";
    EXPECT_EQ(index_count(copy), 2) << "both shots in the index";
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(start + key("play", "2") + key("del", "2") + key("ENTER", "3") + "end\n", 90), 0) << err();
    EXPECT_NE(sh("mdir -i " + card() + " ::DCIM/100VXDCF/DSC00002.JPG >/dev/null 2>&1"), 0) << "the picture deleted";
    EXPECT_EQ(sh("mdir -i " + card() + " ::DCIM/100VXDCF/DSC00001.JPG >/dev/null 2>&1"), 0);
    EXPECT_EQ(index_count(copy), 1) << "the deleted picture left the index";
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
}

// Three AVCHD chapters recorded with the MOVIE key on a fresh card (the second of a scene of
// its own, the others of the moving pattern); at the next power-on the movie play opens on the
// newest (3/3), LEFT
// steps to the second, SET plays it to its end, and two more LEFT come round to the newest
// again, so the play lists exactly the three. The playing picture is the second chapter's:
// one frame of ffmpeg's decode of its stream matches the panel's middle at 30 dB or more,
// while no frame of the first chapter's comes near. The index key then opens the movie index,
// whose three cells show the thumbnails the recordings left in the card's index: each its
// chapter's first picture, none the placeholder.
TEST_F(MovieList, ThreeAvchdChaptersRecordedWithTheKeysAreListedAndTheSecondPlaysToItsEnd) {
    if (!have("bd_info")) GTEST_SKIP() << "bd_info missing";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(sh("ffmpeg -v error -f lavfi -i testsrc2=size=320x180:rate=30 -t 8 -pix_fmt yuv420p -y " +
                 (root_ / "root/scene.y4m").string()),
              0);
    const std::string movie = key("MOVIE", "4") + key("MOVIE", "3");
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\ndial LV_OVF_Change off\n"
                              "wait mark \"-> App Start Comp.\" 5\nwait 2\n";
    ASSERT_EQ(run(start + movie + "codec source scene.y4m\n" + movie + "codec source pattern\n" + movie + "end\n", 240), 0)
        << err();
    // Played after the next power-on: nothing recorded since the start.
    int status = run(start + "dial LV_OVF_Change on\nwait 2\n" + key("play", "4") + "snapshot list.png\n" + key("left", "3") +
                         "snapshot second.png\n" + key("ENTER", "1.5") + "snapshot playing.png\nwait 5\n"
                         "snapshot ended.png\n" + key("left", "3") + "snapshot first.png\n" + key("left", "3") +
                         "snapshot wrap.png\n" + key("exp_bias", "4") + "snapshot index.png\nend\n",
                     240);
    ASSERT_EQ(status, 0) << err();

    // The card: three chapters an outside reader takes, and sound.
    const std::string tree = (root_ / "tree").string();
    std::filesystem::create_directories(tree);
    ASSERT_EQ(sh("mcopy -s -n -i " + card() + " ::/AVCHD " + tree), 0);
    const std::string info = (root_ / "bd_info.txt").string();
    EXPECT_EQ(sh("bd_info " + tree + "/AVCHD > " + info + " 2>&1"), 0) << read_file(info);
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    const std::string stream = tree + "/AVCHD/BDMV/STREAM/";
    for (const char* name : {"00000.MTS", "00001.MTS", "00002.MTS"})
        EXPECT_TRUE(std::filesystem::exists(stream + name)) << name;

    // The list: the place line of the newest comes back after three steps, and each step shows
    // another.
    const std::vector<std::vector<uint32_t>> places = {shot("list.png"), shot("second.png"), shot("first.png"),
                                                       shot("wrap.png")};
    EXPECT_EQ(differing(places[0], places[3], 220, 14, 80, 36), 0u) << "3/3 again after three steps";
    EXPECT_GT(differing(places[0], places[1], 220, 14, 80, 36), 20u) << "3/3, then 2/3";
    EXPECT_GT(differing(places[1], places[2], 220, 14, 80, 36), 20u) << "2/3, then 1/3";
    EXPECT_GT(differing(places[2], places[0], 220, 14, 80, 36), 20u) << "1/3 is not 3/3";
    EXPECT_GT(lit(places[0]), 0.5) << "the newest chapter's first picture, paused";

    // The second chapter played from SET to its end, without an error.
    const std::vector<Entered> all = entered();
    uint64_t started = 0, ended = 0;
    for (const Entered& e : all) {
        if (e.type != 10) continue;
        if (e.state == 8006 && started == 0) started = e.microseconds;
        if (e.state == 8012 && started != 0 && ended == 0) ended = e.microseconds;
    }
    ASSERT_NE(started, 0u) << "the chapter played";
    ASSERT_NE(ended, 0u) << "to its end";
    const std::string probe = (root_ / "probe.txt").string();
    ASSERT_EQ(sh("ffprobe -v error -show_entries format=duration -of csv=p=0 " + stream + "00001.MTS > " + probe), 0);
    EXPECT_NEAR(double(ended - started) / 1e6, std::atof(read_file(probe).c_str()), 1.0) << "the chapter's length";
    EXPECT_FALSE(entered_play(all, 8019)) << "no error dialog";
    EXPECT_GT(lit(shot("ended.png")), 0.5) << "the chapter left paused";

    // The playing picture against ffmpeg's decode of the chapters, scaled to the panel's 640 x 360
    // picture below its status line (rows 60 to 419), over the middle the texts leave free.
    const std::vector<uint32_t> playing = shot("playing.png");
    auto best_psnr = [&](const char* mts) {
        const std::string raw = (root_ / "frames.rgb").string();
        if (sh("ffmpeg -v error -i " + stream + mts + " -map 0:v -vf scale=640:360 -f rawvideo -pix_fmt rgb24 -y " +
               raw) != 0)
            return 0.0;
        std::ifstream in(raw, std::ios::binary);
        std::vector<unsigned char> frame(size_t(640) * 360 * 3);
        std::vector<uint32_t> panel(size_t(640) * 480, 0);
        double best = 0;
        while (in.read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size()))) {
            // By pointer: this source is built without optimisation, where the vectors' element
            // calls took most of the case's own time over the chapters' some 500 frames.
            const unsigned char* from = frame.data();
            uint32_t* to = panel.data() + size_t(640) * 60;
            for (size_t i = 0; i < size_t(640) * 360; ++i, from += 3)
                to[i] = uint32_t(from[0]) << 16 | uint32_t(from[1]) << 8 | from[2];
            best = std::max(best, sim::display_psnr(panel.data(), playing.data(), 640, 20, 100, 600, 280));
        }
        std::filesystem::remove(raw);
        return best;
    };
    const double second = best_psnr("00001.MTS"), first = best_psnr("00000.MTS");
    EXPECT_GE(second, 30.0) << "a frame of the second chapter";
    EXPECT_LT(first, second - 10.0) << "not the first chapter's pattern";

    // The movie index: each cell (160 x 120 at 84, 268 and 452 on row 104, oldest first) shows
    // its chapter's first picture, the thumbnail its recording left in the card's index, against
    // ffmpeg's decode of that picture scaled to the cell; the second chapter's scene is no pattern.
    const std::vector<uint32_t> index = shot("index.png");
    const uint32_t cells[3] = {84, 268, 452}, row = 104;
    auto tile_psnr = [&](const char* mts, uint32_t cell) {
        const std::string raw = (root_ / "first.rgb").string();
        if (sh("ffmpeg -v error -i " + stream + mts + " -map 0:v -frames:v 1 -vf scale=160:120:flags=neighbor "
               "-f rawvideo -pix_fmt rgb24 -y " + raw) != 0)
            return 0.0;
        const std::string bytes = read_file(raw);
        std::filesystem::remove(raw);
        if (bytes.size() != size_t(160) * 120 * 3) return 0.0;
        std::vector<uint32_t> panel(size_t(640) * 480, 0);
        for (size_t y = 0; y < 120; ++y) {
            for (size_t x = 0; x < 160; ++x) {
                const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + (y * 160 + x) * 3;
                panel[(row + y) * 640 + cell + x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
        }
        // Inside the cursor's frame round the newest cell.
        return sim::display_psnr(panel.data(), index.data(), 640, cell + 6, row + 6, 148, 108);
    };
    // The share of a cell's pixels that are not black: the placeholder is a small mark on black.
    auto drawn = [&](uint32_t cell) {
        size_t n = 0;
        for (uint32_t y = row + 6; y < row + 114; ++y) {
            for (uint32_t x = cell + 6; x < cell + 154; ++x) n += (index[size_t(y) * 640 + x] & 0xE0E0E0) != 0 ? 1 : 0;
        }
        return double(n) / (148.0 * 108.0);
    };
    const char* clips[3] = {"00000.MTS", "00001.MTS", "00002.MTS"};
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(drawn(cells[c]), 0.8) << "cell " << c << ": a picture, no placeholder mark";
        // The panel's colours are a little paler than ffmpeg's: a match gives about 20 dB, a
        // picture of the other scene about 4.
        const double own = tile_psnr(clips[c], cells[c]);
        EXPECT_GE(own, 16.0) << "cell " << c << ": its chapter's first picture";
        EXPECT_LT(tile_psnr(clips[c == 1 ? 0 : 1], cells[c]), own - 8.0) << "cell " << c << ": not the other scene";
    }
}

// Three AVCHD chapters recorded with the MOVIE key; at the next power-on the movie play steps
// from the newest to the second, DEL asks (a recorded chapter is not protected) and SET
// deletes it: the card's tree holds the other two (the second's clip gone) in one play list
// the outside readers take, the card is sound, and the card's index keeps the two clips; its
// private file stays on the card (it went with every deleted chapter), holding the two clips.
TEST_F(MovieList, TheSecondOfThreeAvchdChaptersDeletedInTheMoviePlayLeavesTheOtherTwo) {
    for (const char* tool : {"bd_info", "bd_list_titles", "fsck.fat", "mcopy"})
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card() + " 262144 >/dev/null 2>&1"), 0);
    const std::string movie = key("MOVIE", "4") + key("MOVIE", "3");
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\ndial LV_OVF_Change off\n"
                              "wait mark \"-> App Start Comp.\" 5\nwait 2\n";
    ASSERT_EQ(run(start + movie + movie + movie + "end\n", 240), 0) << err();
    const PrivateFile recorded = private_file();
    EXPECT_EQ(recorded.size, 736512u) << "the private file after the recordings";
    EXPECT_EQ(recorded.contents.size(), 3u);
    int status = run(start + "dial LV_OVF_Change on\nwait 2\n" + key("play", "4") + key("left", "3") + key("del", "2") +
                         "snapshot ask.png\n" + key("ENTER", "6") + "snapshot after.png\nend\n",
                     240);
    ASSERT_EQ(status, 0) << err();
    const std::vector<Entered> all = entered();
    EXPECT_TRUE(entered_play(all, 8018)) << "the delete's progress";
    EXPECT_FALSE(entered_play(all, 8019)) << "no error dialog (\"protected\")";
    EXPECT_GT(differing(shot("ask.png"), shot("after.png"), 150, 150, 340, 60), 200u) << "the question gone";

    const std::string tree = (root_ / "tree").string(), listing = (root_ / "titles.txt").string();
    std::filesystem::create_directories(tree);
    ASSERT_EQ(sh("mcopy -s -n -i " + card() + " ::/AVCHD " + tree), 0);
    const std::string info = (root_ / "bd_info.txt").string();
    EXPECT_EQ(sh("bd_info " + tree + "/AVCHD > " + info + " 2>&1"), 0) << read_file(info);
    sh("bd_list_titles -a " + tree + "/AVCHD > " + listing + " 2>/dev/null");
    const std::string titles = read_file(listing);
    EXPECT_NE(titles.find("chapters:   2 angles:  1 clips:   2 "), std::string::npos) << titles;
    const std::string stream = tree + "/AVCHD/BDMV/STREAM/";
    EXPECT_TRUE(std::filesystem::exists(stream + "00000.MTS"));
    EXPECT_FALSE(std::filesystem::exists(stream + "00001.MTS")) << "the second chapter's clip";
    EXPECT_TRUE(std::filesystem::exists(stream + "00002.MTS"));
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    const std::string index = (root_ / "avin.inp").string(), dumped = (root_ / "dump.txt").string();
    ASSERT_EQ(sh("mcopy -n -i " + card() + " ::AVF_INFO/AVIN0001.INP " + index), 0);
    ASSERT_EQ(sh(camera_test_built(AVIDX_PATH) + " dump " + index + " > " + dumped + " 2>&1"), 0);
    // The index's AVCHD clips: its entries of kind 18.
    const std::string listed = read_file(dumped);
    size_t clips = 0;
    for (size_t at = listed.find(" kind=18 "); at != std::string::npos; at = listed.find(" kind=18 ", at + 1)) ++clips;
    EXPECT_EQ(clips, 2u) << listed;
    // The private file stays, brought up to date: the index's two clips (an AVCHD content's
    // id is its clip entry's number) in its content rows and its AVCHD list, and the identity
    // of the index written last (its modification time, in seconds from 1972-01-01).
    std::vector<uint32_t> indexClips;
    for (size_t at = listed.find("\nentry "); at != std::string::npos; at = listed.find("\nentry ", at + 1)) {
        unsigned number = 0, kind = 0;
        if (std::sscanf(listed.c_str() + at, "\nentry %u kind=%u ", &number, &kind) == 2 && kind == 18)
            indexClips.push_back(number);
    }
    const PrivateFile kept = private_file();
    EXPECT_EQ(kept.size, 736512u) << "the private file is on the card";
    EXPECT_EQ(kept.contents, indexClips);
    EXPECT_EQ(kept.avchd, indexClips);
    unsigned long long modified = 0;
    const size_t header = listed.find(" modified=");
    ASSERT_NE(header, std::string::npos) << listed;
    ASSERT_EQ(std::sscanf(listed.c_str() + header, " modified=%llu", &modified), 1);
    // The index counts from 1972-01-01, the host from 1970-01-01.
    const std::time_t hostSeconds = std::time_t(modified + 63072000ull);
    std::tm utc{};
    gmtime_r(&hostSeconds, &utc);
    EXPECT_EQ(kept.identityTime, (std::vector<int>{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                                                   utc.tm_min, utc.tm_sec}))
        << "the identity of the index as written";
}

}  // namespace movie_list_test
