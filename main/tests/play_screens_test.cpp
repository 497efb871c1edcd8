// camera_main's playback screens driven by the keys: the single image steps through the card's
// pictures, the index key shows their thumbnails, the delete key removes a picture from the
// card, a picture that cannot be shown leaves its message on a black panel, and the card's
// removal in the index opens the no-card dialog. What the panel shows is compared with djpeg's
// decode of the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "main/tests/camera_run.h"
#include "fs/file_ctrl/tests/stl_fixture.h"
#include "main/tests/golden_check.h"
#include "sim/display/display.h"

namespace play_screens_test {

// A rectangle of the panel.
struct Rect {
    uint32_t x, y, w, h;
};
// The thumbnail cells of the six-image index, row by row.
constexpr Rect kCells[6] = {{84, 104, 160, 120}, {268, 104, 160, 120}, {452, 104, 160, 120},
                            {84, 268, 160, 120}, {268, 268, 160, 120}, {452, 268, 160, 120}};
constexpr Rect kPanel{12, 12, 616, 456};  // inside the top scene's frame
// The panel between the single image's information texts (two rows: the number, place and
// battery; the card and the playback mark) and its key guide at the foot.
constexpr Rect kPicture{12, 92, 616, 348};

using Picture = std::vector<uint32_t>;  // 0xRRGGBB, row by row

// The share of the pixels of `r` whose colour `keep` accepts.
template <typename Keep>
double share_where(const Picture& p, Rect r, Keep keep) {
    size_t kept = 0;
    for (uint32_t y = r.y; y < r.y + r.h; ++y) {
        const uint32_t* row = p.data() + size_t(y) * 640;
        for (uint32_t x = r.x; x < r.x + r.w; ++x) kept += keep(row[x]) ? 1 : 0;
    }
    return double(kept) / (double(r.w) * r.h);
}
// Whether every channel of `v` is above `low` (or below it, for `above` false).
inline bool channels(uint32_t v, uint32_t low, bool above) {
    for (int s = 0; s < 24; s += 8) {
        if (((v >> s & 0xff) > low) != above) return false;
    }
    return true;
}

class PlayScreens : public CameraRun {
protected:
    std::string card() { return (root_ / "root/media/card.img").string(); }
    std::string jpeg(int n) {
        char name[32];
        std::snprintf(name, sizeof name, "DSC%05d.JPG", n);
        return (root_ / name).string();
    }
    std::string on_card(int n) {
        char name[48];
        std::snprintf(name, sizeof name, "::DCIM/100VXDCF/DSC%05d.JPG", n);
        return name;
    }
    // A FAT32 card with `count` cjpeg pictures of `width` x `height` in folder 100, each of its
    // own colours (red grows to the right, green downwards), and the camera's auto power off
    // switched off. The pictures hang on their number and size alone: each is made once per
    // build folder, and a case copies its own (jpeg(n)), all of them to the card in one mcopy.
    void make_card(int count, uint32_t width = 640, uint32_t height = 480) {
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << "0110f000 401f0000\n0110d200 70170000\n00115000 00\n";
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card() + " 262144 >/dev/null 2>&1"), 0);
        ASSERT_EQ(sh("mmd -i " + card() + " ::DCIM ::DCIM/100VXDCF"), 0);
        std::string pictures;
        for (int n = 1; n <= count; ++n) {
            const std::string key = "play screens' card picture " + std::to_string(n) + " " + std::to_string(width) +
                                    "x" + std::to_string(height) + " cjpeg -quality 90";
            const std::string made = camera_test_made(key, ".JPG", [&](const std::string& jpeg_out) {
                return write_picture(n, width, height, jpeg_out);
            });
            ASSERT_FALSE(made.empty()) << key;
            std::error_code error;
            std::filesystem::copy_file(made, jpeg(n), std::filesystem::copy_options::overwrite_existing, error);
            ASSERT_FALSE(error) << error.message();
            pictures += " " + jpeg(n);
        }
        if (count > 0) { ASSERT_EQ(sh("mcopy -i " + card() + pictures + " ::DCIM/100VXDCF/"), 0); }
    }
    // Picture `n` of make_card as cjpeg writes it at `jpeg_out` (its PPM beside it).
    static bool write_picture(int n, uint32_t width, uint32_t height, const std::string& jpeg_out) {
        const std::string ppm = jpeg_out + ".ppm";
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        // The same pixels as the formula at each one, from a sine per column and a
        // cosine per row, written a row at a time.
        std::vector<double> wave(width);
        for (uint32_t x = 0; x < width; ++x) wave[x] = std::sin(x / (10.0 + n));
        std::vector<unsigned char> row(size_t(width) * 3);
        const double* column = wave.data();
        for (uint32_t y = 0; y < height; ++y) {
            const double across = std::cos(y / 31.0);
            unsigned char* px = row.data();
            for (uint32_t x = 0; x < width; ++x, px += 3) {
                px[0] = static_cast<unsigned char>((x * 255 / width + n * 37) % 256);
                px[1] = static_cast<unsigned char>(y * 255 / height);
                px[2] = static_cast<unsigned char>(128 + 100 * column[x] * across);
            }
            out.write(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()));
        }
        out.close();
        return out && sh("cjpeg -quality 90 " + ppm + " >" + jpeg_out) == 0;
    }
    Picture snapshot(const std::string& name) {
        Picture rgb;
        uint32_t width = 0, height = 0;
        std::string error;
        EXPECT_TRUE(sim::display_read_png((root_ / "root" / name).string(), &rgb, &width, &height, &error)) << error;
        EXPECT_EQ(width * height, 640u * 480u);
        return rgb;
    }
    // djpeg's decode of picture `n` at the scale 1/`denominator`, placed at `at` on a black panel.
    Picture reference(int n, uint32_t denominator, Rect at) {
        Picture out(size_t(640) * 480, 0);
        std::string ppm = (root_ / "ref.ppm").string();
        if (sh("djpeg -scale 1/" + std::to_string(denominator) + " -ppm " + jpeg(n) + " >" + ppm) != 0) return out;
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        uint32_t w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        in.get();
        for (uint32_t y = 0; y < h && y < at.h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                unsigned char px[3];
                in.read(reinterpret_cast<char*>(px), 3);
                if (x < at.w) out[size_t(at.y + y) * 640 + at.x + x] = uint32_t(px[0]) << 16 | px[1] << 8 | px[2];
            }
        }
        return out;
    }
    // Over the rectangle `r`, summed exactly (sim::display_psnr: the test code is built without
    // optimisation, where the slideshow's case spent most of its time in this loop).
    static double psnr(const Picture& a, const Picture& b, Rect r) {
        if (a.size() != b.size() || a.size() != size_t(640) * 480) return 0;
        return sim::display_psnr(a.data(), b.data(), 640, r.x, r.y, r.w, r.h);
    }
    // The share of pixels of `r` darker than 16 in every channel.
    static double black_share(const Picture& p, Rect r) {
        return share_where(p, r, [](uint32_t v) { return channels(v, 15, false); });
    }
    // The share of pixels of `r` within 24 of colour `rgb` in every channel.
    static double share_of(const Picture& p, Rect r, uint32_t rgb) {
        return share_where(p, r, [rgb](uint32_t v) {
            bool close = true;
            for (int s = 0; s < 24; s += 8) close = close && std::abs(int(v >> s & 0xff) - int(rgb >> s & 0xff)) <= 24;
            return close;
        });
    }
    // The share of pixels of `r` brighter than 160 in every channel (white text).
    static double bright_share(const Picture& p, Rect r) {
        return share_where(p, r, [](uint32_t v) { return channels(v, 160, true); });
    }
    // Whether the cursor's frame stands round cell `c` of the six-image index (its four sides).
    static bool cursor_on(const Picture& p, int c) {
        const Rect& r = kCells[c];
        return share_of(p, Rect{r.x - 4, r.y - 4, r.w + 8, 4}, kCursor) > 0.9 &&
               share_of(p, Rect{r.x - 4, r.y + r.h, r.w + 8, 4}, kCursor) > 0.9 &&
               share_of(p, Rect{r.x - 4, r.y, 4, r.h}, kCursor) > 0.9 && share_of(p, Rect{r.x + r.w, r.y, 4, r.h}, kCursor) > 0.9;
    }
    static constexpr uint32_t kCursor = 0xE07818, kThumb = 0xC0C8D0, kTrack = 0x303A46;
    bool on_card_exists(int n) { return sh("mdir -b -i " + card() + " " + on_card(n) + " >/dev/null 2>&1") == 0; }
    static constexpr const char* kStart = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\n";
    // The application types the mode controller was asked for (its records in the event log),
    // with their times.
    std::vector<std::pair<uint64_t, int>> app_changes() {
        std::vector<std::pair<uint64_t, int>> out;
        for (const posix::BlogRecord& r : blog("event")) {
            if (r.bytes.size() < 8 || (r.bytes[1] | r.bytes[2] << 8) != 136) continue;
            const uint32_t code = r.bytes[3] | r.bytes[4] << 8 | r.bytes[5] << 16 | uint32_t(r.bytes[6]) << 24;
            if (code == 0x86000001u) out.emplace_back(r.microseconds, r.bytes[7]);
        }
        return out;
    }
    // The first entry of a playback state at or after `from` (null none).
    const Entered* first(const std::vector<Entered>& all, int state, uint64_t from = 0) {
        for (const Entered& e : all) {
            if (e.type == kTypePlay && e.state == state && e.microseconds >= from) return &e;
        }
        return nullptr;
    }
    static constexpr int kTypePlay = 10;
    // The times of the companion's YUV setting commands the camera sent (message 0x0190, code
    // 0x0001: the histogram page's mode), from the IPCM's records in the event log.
    std::vector<uint64_t> yuv_settings_sent() {
        std::vector<uint64_t> sent;
        for (const posix::BlogRecord& r : blog("event")) {
            if (r.bytes.size() < 11 || (r.bytes[1] | r.bytes[2] << 8) != 135) continue;
            const uint32_t code = r.bytes[3] | r.bytes[4] << 8 | r.bytes[5] << 16 | uint32_t(r.bytes[6]) << 24;
            if (code == 0x85000001u && r.bytes[7] == 0x01 && r.bytes[8] == 0x90 && r.bytes[9] == 0x00 && r.bytes[10] == 0x01)
                sent.push_back(r.microseconds);
        }
        return sent;
    }
    static constexpr double kFade = 0.45;  // a fade of the companion: 5 heartbeats, the first within 0.1 s
    // The selection's marks of the single image: the centre icon's bin and padlock (their
    // bodies), the count of the guide below the battery.
    static constexpr Rect kBin{302, 224, 36, 40}, kPadlock{298, 236, 44, 30}, kGuideCount{536, 94, 80, 28};
    static constexpr uint32_t kMarkGreen = 0x20E040;
    static constexpr int kNoCardDialog = 7803;
    void SetUp() override {
        CameraRun::SetUp();
        for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "cjpeg", "djpeg", "fsck.fat"}) {
            if (!have(tool)) GTEST_SKIP() << tool << " missing";
        }
    }
};

TEST_F(PlayScreens, TheArrowKeysStepThroughThePicturesAndTheIndexKeyShowsSixThumbnails) {
    make_card(14);
    int status = run(std::string(kStart) + key("play", "2") + "snapshot one.png\n" + key("right", "2") + "snapshot next.png\n" +
                     key("left", "2") + key("left", "2") + "snapshot back.png\n" + key("exp_bias", "2") + "wait 2\nsnapshot index.png\n" +
                     key("right", "2") + "snapshot right.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    // The newest picture first, over the whole panel; the right key wraps round to the first
    // and the left key comes back over the last to the one before it.
    EXPECT_GE(psnr(snapshot("one.png"), reference(14, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    EXPECT_GE(psnr(snapshot("next.png"), reference(1, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    EXPECT_GE(psnr(snapshot("back.png"), reference(13, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    // Picture 13 is the first of the third page: 13 and 14 in the first two cells, the
    // others black.
    Picture index = snapshot("index.png");
    EXPECT_GE(psnr(index, reference(13, 4, kCells[0]), kCells[0]), 30.0);
    EXPECT_GE(psnr(index, reference(14, 4, kCells[1]), kCells[1]), 30.0);
    for (int c = 2; c < 6; ++c) EXPECT_GT(black_share(index, kCells[c]), 0.99) << "cell " << c;
    // Between the information above the cells, the cells and their rows the panel is cleared.
    EXPECT_GT(black_share(index, Rect{12, 80, 616, 18}), 0.99) << "the panel above the cells is cleared";
    EXPECT_GT(black_share(index, Rect{84, 230, 528, 34}), 0.99) << "the panel between the rows is cleared";
    // Right moves the cursor to 14 on the same page: the page stays.
    Picture right = snapshot("right.png");
    EXPECT_GE(psnr(right, reference(13, 4, kCells[0]), kCells[0]), 30.0);
    EXPECT_GE(psnr(right, reference(14, 4, kCells[1]), kCells[1]), 30.0);
}

// The front dial steps through the pictures as the arrows do, and the down key opens the
// index as the index key does.
TEST_F(PlayScreens, TheFrontDialStepsThePicturesAndTheDownKeyOpensTheIndex) {
    make_card(3);
    int status = run(std::string(kStart) + key("play", "2") + "dial command +1\nwait 2\nsnapshot plus.png\n" +
                     "dial command -1\nwait 2\nsnapshot minus.png\n" + key("down", "2") + "wait 2\nsnapshot index.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_GE(psnr(snapshot("plus.png"), reference(1, 1, Rect{0, 0, 640, 480}), kPicture), 30.0) << "3 on to 1";
    EXPECT_GE(psnr(snapshot("minus.png"), reference(3, 1, Rect{0, 0, 640, 480}), kPicture), 30.0) << "back to 3";
    Picture index = snapshot("index.png");
    for (int c = 0; c < 3; ++c) {
        EXPECT_GE(psnr(index, reference(c + 1, 4, kCells[c]), kCells[c]), 30.0) << "cell " << c;
    }
    EXPECT_TRUE(cursor_on(index, 2)) << "on the picture shown";
}

// A thumbnail that cannot be drawn gets the crossed-out mark in the middle of its cell; the
// other cells show their pictures without it, those after it too (their reads start again
// behind the failed one's), and a move of the cursor keeps it.
TEST_F(PlayScreens, TheIndexMarksTheCellOfAPictureThatCannotBeShown) {
    // The mark: a grey frame with a red cross, 40 x 30 in the middle of the cell.
    auto marked = [](const Picture& p, int c) {
        const Rect& r = kCells[c];
        const uint32_t x = r.x + (r.w - 40) / 2, y = r.y + (r.h - 30) / 2;
        return share_of(p, Rect{x, y, 40, 3}, 0x808890) > 0.9 && share_of(p, Rect{x + 6, y + 4, 4, 4}, 0xE04040) > 0.9 &&
               share_of(p, Rect{x + 31, y + 24, 4, 4}, 0xE04040) > 0.9;
    };
    for (int cut : {3, 2}) {
        SCOPED_TRACE("picture " + std::to_string(cut) + " cut short");
        std::filesystem::remove(card());
        make_card(3);
        ASSERT_EQ(sh("head -c 200 " + jpeg(cut) + " >" + (root_ / "cut.jpg").string()), 0);
        ASSERT_EQ(sh("mcopy -o -i " + card() + " " + (root_ / "cut.jpg").string() + " " + on_card(cut)), 0);
        int status = run(std::string(kStart) + key("play", "2") + key("exp_bias", "2") + "wait 2\nsnapshot index.png\n" + key("left", "2") +
                         "snapshot left.png\nend\n");
        ASSERT_EQ(status, 0) << err();
        for (const char* name : {"index.png", "left.png"}) {
            SCOPED_TRACE(name);
            Picture index = snapshot(name);
            EXPECT_TRUE(marked(index, cut - 1));
            for (int c = 0; c < 3; ++c) {
                if (c == cut - 1) continue;
                EXPECT_FALSE(marked(index, c)) << "cell " << c;
                EXPECT_GE(psnr(index, reference(c + 1, 4, kCells[c]), kCells[c]), 30.0) << "cell " << c;
            }
            for (int c = 3; c < 6; ++c) EXPECT_FALSE(marked(index, c)) << "an empty cell " << c;
        }
        EXPECT_TRUE(cursor_on(snapshot("left.png"), 1)) << "the cursor moved on";
    }
}

// The temperature warning (the sensor's level 4) puts a red thermometer above the index's
// scroll bar; the warning's end (6) takes it away at the next drawing.
TEST_F(PlayScreens, TheTemperatureWarningPutsItsThermometerOnTheIndex) {
    make_card(3);
    int status = run(std::string(kStart) + key("play", "2") + "thermal 4\nwait 1\n" + key("exp_bias", "2") +
                     "wait 2\nsnapshot index_heat.png\nthermal 6\nwait 1\n" + key("right", "2") + "wait 1\nsnapshot index_cool.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    const Rect kColumn{602, 34, 4, 24}, kMark{592, 30, 24, 44};
    Picture heat = snapshot("index_heat.png");
    EXPECT_GT(share_of(heat, kColumn, 0xE03828), 0.9) << "the thermometer's red column";
    EXPECT_GT(bright_share(heat, Rect{599, 30, 3, 30}), 0.9) << "its tube";
    EXPECT_GT(black_share(snapshot("index_cool.png"), kMark), 0.99) << "gone with the warning";
}

TEST_F(PlayScreens, TheIndexShowsItsCursorOnTheCurrentPictureAndTheScrollBarOnThePage) {
    make_card(14);
    int status = run(std::string(kStart) + key("play", "2") + key("left", "2") + key("exp_bias", "2") + "wait 2\nsnapshot index.png\n" +
                     key("right", "2") + "snapshot right.png\n" + key("up", "2") + "wait 2\nsnapshot up.png\n" + key("ENTER", "3") +
                     "snapshot one.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    // Picture 13: the cursor round the first cell of the third page, the thumb at the foot of
    // the bar (pictures 13 and 14 of 14), "100-0013" and "13/14" under the cells.
    Picture index = snapshot("index.png");
    EXPECT_TRUE(cursor_on(index, 0));
    for (int c = 1; c < 6; ++c) EXPECT_FALSE(cursor_on(index, c)) << "cell " << c;
    EXPECT_GT(share_of(index, Rect{620, 390, 8, 36}, kThumb), 0.9) << "the thumb on the last page";
    EXPECT_GT(share_of(index, Rect{620, 104, 8, 270}, kTrack), 0.9) << "the bar above it";
    EXPECT_GT(bright_share(index, Rect{84, 420, 200, 32}), 0.02) << "the folder and file number";
    EXPECT_GT(bright_share(index, Rect{452, 420, 160, 32}), 0.02) << "the count";
    // Right: the cursor moves to picture 14 on the same page.
    Picture right = snapshot("right.png");
    EXPECT_FALSE(cursor_on(right, 0));
    EXPECT_TRUE(cursor_on(right, 1));
    // Up: picture 11 on the second page, the thumb in the middle of the bar.
    Picture up = snapshot("up.png");
    EXPECT_GE(psnr(up, reference(11, 4, kCells[4]), kCells[4]), 30.0);
    EXPECT_TRUE(cursor_on(up, 4));
    EXPECT_GT(share_of(up, Rect{620, 250, 8, 90}, kThumb), 0.9) << "the thumb on the middle page";
    EXPECT_GT(share_of(up, Rect{620, 104, 8, 130}, kTrack), 0.9);
    // The single image has no index layout over it.
    Picture one = snapshot("one.png");
    EXPECT_GE(psnr(one, reference(11, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    EXPECT_FALSE(cursor_on(one, 4));
}

// Right from the folder's last picture leaves the grid for the view tab at its left: the still
// entry is lit in the cursor's colour (no cell keeps the cursor), down lights the movie entry,
// up the still entry again, and right puts the cursor back round the first picture.
TEST_F(PlayScreens, TheCursorLeavesTheGridForTheViewTabAndItsEntriesAreLit) {
    make_card(3);
    int status = run(std::string(kStart) + key("play", "2") + key("exp_bias", "2") + "snapshot grid.png\n" + key("right", "2") +
                     "snapshot still.png\n" + key("down", "2") + "snapshot movie.png\n" + key("up", "2") + key("right", "2") +
                     "snapshot back.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    constexpr Rect kStill{14, 106, 8, 8}, kMovie{14, 170, 8, 8};  // a corner of each entry's plate
    Picture grid = snapshot("grid.png"), still = snapshot("still.png"), movie = snapshot("movie.png");
    EXPECT_TRUE(cursor_on(grid, 2));
    EXPECT_LT(share_of(grid, kStill, kCursor), 0.1);
    EXPECT_GT(share_of(grid, kStill, 0x34445A), 0.9) << "the still entry stands unlit";
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(cursor_on(still, c)) << "cell " << c;
    EXPECT_GT(share_of(still, kStill, kCursor), 0.9);
    EXPECT_LT(share_of(still, kMovie, kCursor), 0.1);
    EXPECT_LT(share_of(movie, kStill, kCursor), 0.1);
    EXPECT_GT(share_of(movie, kMovie, kCursor), 0.9);
    Picture back = snapshot("back.png");
    EXPECT_TRUE(cursor_on(back, 0));
    EXPECT_LT(share_of(back, kStill, kCursor), 0.1);
}

// The index's header and the information of the picture under the cursor: the card, the
// playback mark and the battery along the top, the shooting date of a picture with one, its
// protection, quality and the delete key's guide above the cells, its size, number and place
// at the foot. With the view tab focused the folder and the operation guide take the place of
// the picture's information: no number, place, size or date then.
TEST_F(PlayScreens, TheIndexShowsTheHeaderAndTheInformationOfThePictureUnderTheCursor) {
    if (!have("exiftool")) GTEST_SKIP() << "exiftool missing";
    make_card(2);
    ASSERT_EQ(sh("exiftool -q -overwrite_original '-DateTimeOriginal=2026:12:15 10:30:00' " + jpeg(2)), 0);
    ASSERT_EQ(sh("mcopy -o -i " + card() + " " + jpeg(2) + " ::DCIM/100VXDCF/"), 0);
    ASSERT_EQ(sh("mattrib -i " + card() + " +r " + on_card(2)), 0);
    int status = run(std::string(kStart) + key("play", "2") + key("exp_bias", "2") + "wait 2\nsnapshot grid.png\n" + key("left", "2") +
                     "snapshot left.png\n" + key("left", "2") + "snapshot tab.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    const Rect kCard{16, 14, 40, 28}, kView{56, 14, 72, 28}, kDate{132, 14, 256, 28}, kBattery{392, 14, 196, 28},
        kProtect{16, 50, 146, 28}, kQuality{296, 50, 128, 28}, kSoftKey{436, 50, 152, 28}, kSize{292, 420, 152, 32},
        kNumber{84, 420, 200, 32}, kPlace{452, 420, 160, 32};
    auto text = [](const Picture& p, Rect r) { return bright_share(p, r) > 0.02; };
    // Picture 2 (protected, shot on 2026-12-15): everything.
    Picture grid = snapshot("grid.png");
    EXPECT_TRUE(cursor_on(grid, 1));
    for (const Rect& r : {kCard, kView, kDate, kBattery, kProtect, kQuality, kSoftKey, kSize, kNumber, kPlace}) {
        EXPECT_TRUE(text(grid, r)) << "at " << r.x << "," << r.y;
    }
    // Picture 1 (no Exif data, not protected): no date, size or protection.
    Picture left = snapshot("left.png");
    EXPECT_TRUE(cursor_on(left, 0));
    for (const Rect& r : {kCard, kView, kBattery, kQuality, kSoftKey, kNumber, kPlace}) EXPECT_TRUE(text(left, r)) << "at " << r.x << "," << r.y;
    for (const Rect& r : {kDate, kProtect, kSize}) EXPECT_LT(bright_share(left, r), 0.002) << "at " << r.x << "," << r.y;
    // The view tab: the folder's date in the header, the operation guide above the cells, the
    // menu key's guide, "Folder 100" at the foot; the place and size are not drawn.
    Picture tab = snapshot("tab.png");
    for (int c = 0; c < 2; ++c) EXPECT_FALSE(cursor_on(tab, c)) << "cell " << c;
    for (const Rect& r : {kCard, kView, kDate, kBattery, Rect{16, 50, 400, 28}, kSoftKey, Rect{84, 420, 160, 32}}) {
        EXPECT_TRUE(text(tab, r)) << "at " << r.x << "," << r.y;
    }
    for (const Rect& r : {kPlace, kSize}) EXPECT_LT(bright_share(tab, r), 0.002) << "at " << r.x << "," << r.y;
}

// The index of twelve (the index layout of the backup kept at 4): the cursor's frame round the
// last column stands clear of the scroll bar at the grid's right.
TEST_F(PlayScreens, TheTwelveImageIndexsCursorOnTheLastColumnLeavesTheScrollBarFree) {
    make_card(4);
    std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << "02120100 04\n";
    int status = run(std::string(kStart) + key("play", "2") + key("exp_bias", "2") + "wait 2\nsnapshot twelve.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    Picture p = snapshot("twelve.png");
    // Picture 4 in the fourth cell of the first row (120 x 90 from x 492): its frame 4 px
    // round it, then the bar (its thumb over the whole page) from x 620.
    EXPECT_GT(share_of(p, Rect{612, 90, 4, 80}, kCursor), 0.9) << "the frame's right side";
    EXPECT_GT(share_of(p, Rect{620, 100, 8, 70}, kThumb), 0.9) << "the bar beside it";
    EXPECT_GT(black_share(p, Rect{616, 90, 4, 80}), 0.9) << "between them";
}

TEST_F(PlayScreens, TheIndexOfTheFirstPageShowsItsSixPictures) {
    make_card(14);
    int status = run(std::string(kStart) + key("play", "2") + key("right", "2") + key("exp_bias", "2") + "wait 2\nsnapshot index.png\n" +
                     key("down", "2") + "wait 2\nsnapshot down.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    Picture index = snapshot("index.png");
    for (int c = 0; c < 6; ++c) EXPECT_GE(psnr(index, reference(c + 1, 4, kCells[c]), kCells[c]), 30.0) << "cell " << c;
    // Down on the first row moves within the page (picture 4).
    Picture down = snapshot("down.png");
    for (int c = 0; c < 6; ++c) EXPECT_GE(psnr(down, reference(c + 1, 4, kCells[c]), kCells[c]), 30.0) << "cell " << c;
}

TEST_F(PlayScreens, TheDeleteKeyRemovesThePictureFromTheCardAndShowsTheOneBefore) {
    make_card(14);
    // The progress bar is looked at in the folder's delete below: a single picture's bar at 0
    // closes itself 300 ms after it is drawn, and when that falls depends on the host's load.
    int status = run(std::string(kStart) + key("play", "2") + key("del", "2") + "snapshot ask.png\n" + key("ENTER", "2") +
                     "wait 3\nsnapshot after.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_FALSE(on_card_exists(14));
    for (int n = 1; n <= 13; ++n) EXPECT_TRUE(on_card_exists(n)) << n;
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    // The question stands over the picture; then the picture before the deleted one.
    EXPECT_LT(psnr(snapshot("ask.png"), reference(14, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    EXPECT_GE(psnr(snapshot("after.png"), reference(13, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
}

TEST_F(PlayScreens, AProtectedPictureStaysAndItsDialogClosesWithTheDeleteKey) {
    make_card(3);
    ASSERT_EQ(sh("mattrib -i " + card() + " +r " + on_card(3)), 0);
    // The error dialog closes by itself after a while: it is looked at at once.
    int status = run(std::string(kStart) + key("play", "2") + key("del") + "snapshot protected.png\n" + key("del", "2") +
                     "snapshot closed.png\n" + key("ENTER", "2") + "wait 2\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_TRUE(on_card_exists(3));
    EXPECT_LT(psnr(snapshot("protected.png"), reference(3, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    EXPECT_GE(psnr(snapshot("closed.png"), reference(3, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
}

TEST_F(PlayScreens, APictureThatCannotBeShownLeavesItsMessageOnBlackAndTheKeysStepOn) {
    make_card(3);
    // The newest picture cut short inside its headers: it cannot be decoded.
    ASSERT_EQ(sh("head -c 200 " + jpeg(3) + " >" + (root_ / "cut.jpg").string()), 0);
    ASSERT_EQ(sh("mcopy -o -i " + card() + " " + (root_ / "cut.jpg").string() + " " + on_card(3)), 0);
    // The message closes by itself after a while: it is looked at at once.
    int status = run(std::string(kStart) + key("play", "1") + "snapshot cut.png\nwait 3\nsnapshot later.png\n" +
                     key("right", "2") + "snapshot next.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    Picture cut = snapshot("cut.png");
    // Black round the message: no picture left from before.
    EXPECT_GT(black_share(cut, Rect{12, 92, 616, 44}), 0.99);
    EXPECT_GT(bright_share(cut, Rect{24, 16, 200, 32}), 0.02) << "its folder and file number above";
    EXPECT_GT(black_share(cut, Rect{12, 380, 616, 56}), 0.99) << "down to the key guide";
    EXPECT_LT(black_share(cut, Rect{100, 180, 440, 120}), 0.95) << "the message";
    EXPECT_GT(black_share(snapshot("later.png"), Rect{12, 92, 616, 344}), 0.99) << "the panel stays black below the information";
    EXPECT_GE(psnr(snapshot("next.png"), reference(1, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
}

TEST_F(PlayScreens, PullingTheCardInTheIndexOpensTheNoCardDialogAndItsReturnTheIndex) {
    make_card(4);
    int status = run(std::string(kStart) + key("play", "2") + key("exp_bias", "2") + "wait 2\nremove card vx\nwait 3\n" +
                     "snapshot nocard.png\ninsert card vx card.img\nwait 5\nsnapshot back.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    Picture nocard = snapshot("nocard.png");
    EXPECT_GT(black_share(nocard, Rect{12, 12, 616, 100}), 0.99);
    EXPECT_LT(black_share(nocard, Rect{100, 180, 440, 120}), 0.95) << "the dialog";
    Picture back = snapshot("back.png");
    for (int c = 0; c < 4; ++c) EXPECT_GE(psnr(back, reference(c + 1, 4, kCells[c]), kCells[c]), 30.0) << "cell " << c;
}

TEST_F(PlayScreens, ACardPutBackInTheSinglePictureViewShowsItsPicturesAgain) {
    make_card(3);
    int status = run(std::string(kStart) + key("play", "2") + "remove card vx\nwait 3\nsnapshot nocard.png\n" +
                     "insert card vx card.img\nwait 5\nsnapshot back.png\n" + key("right", "2") + "snapshot next.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    Picture nocard = snapshot("nocard.png");
    EXPECT_LT(black_share(nocard, Rect{100, 180, 440, 120}), 0.95) << "the dialog";
    EXPECT_LT(psnr(nocard, reference(3, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    // The newest picture again, not the dialog, and the keys step on from it.
    EXPECT_GE(psnr(snapshot("back.png"), reference(3, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    EXPECT_GE(psnr(snapshot("next.png"), reference(1, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
}

// A question open when the card is pulled goes with the card: "Erase this image?" closes, the
// no-card message shows, and the card put back shows its newest picture with no question over
// it (a question is not asked again of a card that may be another); DEL asks afresh, and the
// pictures stay on the card.
TEST_F(PlayScreens, AQuestionOpenWhenTheCardIsPulledDoesNotComeBackWithTheCard) {
    make_card(2);
    const Rect question{180, 200, 280, 36};
    int status = run(std::string(kStart) + key("play", "2") + key("del", "1") + "snapshot ask.png\nremove card vx\nwait 3\n" +
                     "snapshot nocard.png\ninsert card vx card.img\nwait 5\nsnapshot back.png\n" + key("del", "1") +
                     "snapshot again.png\n" + key("menu", "1") + "end\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_GT(bright_share(snapshot("ask.png"), question), 0.03) << "the question";
    std::vector<Entered> all = entered();
    const Entered* nocard = first(all, kNoCardDialog);
    ASSERT_NE(nocard, nullptr) << "the no-card message";
    Picture gone = snapshot("nocard.png");
    EXPECT_LT(black_share(gone, Rect{100, 180, 440, 120}), 0.95) << "No memory card.";
    EXPECT_LT(psnr(gone, reference(2, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    EXPECT_GE(psnr(snapshot("back.png"), reference(2, 1, Rect{0, 0, 640, 480}), kPicture), 30.0) << "no question over it";
    EXPECT_GT(bright_share(snapshot("again.png"), question), 0.03) << "DEL asks again";
    EXPECT_TRUE(on_card_exists(1));
    EXPECT_TRUE(on_card_exists(2));
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
}

// The second body's media switch chooses the second card drive (setting 169 = 2 through the
// recording screen's drive change): its slot is empty, so playback opens the no-card dialog of
// the second medium (517, not the first card's 261). Back on the first drive, PLAY shows the
// card's newest picture.
TEST_F(PlayScreens, TheNoCardDialogOfTheSecondDriveNamesTheSecondSlot) {
    make_card(2);
    std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << "01120400 02\n";
    int status = run(std::string(kStart) + "dial Media_Change on\nwait 3\n" + key("play", "1") +
                     "snapshot nocard_b.png\n" + key("play", "3") + "dial Media_Change off\nwait 3\n" + key("play", "3") +
                     "snapshot card_a.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    const Entered* nocard = first(all, kNoCardDialog);
    ASSERT_NE(nocard, nullptr) << "the no-card dialog state";
    camera_expect_golden(root_ / "root/nocard_b.png", "play_nocard_second");
    EXPECT_EQ(first(all, kNoCardDialog, nocard->microseconds + 1), nullptr) << "the first drive has its card";
    EXPECT_GE(psnr(snapshot("card_a.png"), reference(2, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
}

// The second drive chosen with an SD card in its slot (detection watching the SD card too):
// its index, and the card pulled there opens the second medium's no-card dialog (517) on
// black; put back, the index again.
TEST_F(PlayScreens, PullingTheSecondDrivesCardInTheIndexOpensItsNoCardDialogAndItsReturnTheIndex) {
    make_card(4);
    std::ofstream(card() + ".profile") << "kind sd\n";
    std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << "01120400 02\n01031000 03\n";
    int status = run("wait mark \"drawsrv\" 10\nwait 2\ndial Media_Change on\nwait 3\ninsert card sd card.img\nwait 3\n" +
                     key("play", "2") + key("exp_bias", "2") + "wait 2\nsnapshot index_b.png\nremove card sd\nwait 1\n" +
                     "snapshot nocard_b.png\nwait 2\nsnapshot later_b.png\ninsert card sd card.img\nwait 5\n" +
                     "snapshot back_b.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    Picture index = snapshot("index_b.png");
    for (int c = 0; c < 4; ++c) EXPECT_GE(psnr(index, reference(c + 1, 4, kCells[c]), kCells[c]), 30.0) << "cell " << c;
    std::vector<Entered> all = entered();
    ASSERT_NE(first(all, kNoCardDialog), nullptr) << "the no-card dialog state";
    Picture nocard = snapshot("nocard_b.png");
    EXPECT_GT(black_share(nocard, Rect{12, 12, 616, 100}), 0.99);
    EXPECT_LT(black_share(nocard, Rect{100, 180, 440, 120}), 0.95) << "the dialog";
    camera_expect_golden(root_ / "root/nocard_b.png", "play_nocard_second");
    // The second medium's message closes by itself; the panel stays black until the card is back.
    EXPECT_GT(black_share(snapshot("later_b.png"), kPanel), 0.99);
    Picture back = snapshot("back_b.png");
    for (int c = 0; c < 4; ++c) EXPECT_GE(psnr(back, reference(c + 1, 4, kCells[c]), kCells[c]), 30.0) << "cell " << c;
}

// Both slots hold a card at power-on (the file manager takes the first slot's): the switch to
// the second drive shows the SD card's pictures, without the card being pulled and put back.
TEST_F(PlayScreens, TheSecondDrivesCardPresentAtPowerOnShowsItsPicturesAfterTheSwitch) {
    make_card(4);
    const std::string sd = (root_ / "root/media/sd.img").string();
    std::filesystem::rename(card(), sd);
    std::ofstream(sd + ".profile") << "kind sd\n";
    std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << "01120400 02\n01031000 03\n";
    int status = run("insert card sd sd.img\nwait mark \"drawsrv\" 10\nwait 2\n"
                     "dial Media_Change on\nwait 3\n" + key("play", "2") + key("exp_bias", "2") + "wait 2\nsnapshot index_b.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(first(entered(), kNoCardDialog), nullptr) << "both drives have their card";
    Picture index = snapshot("index_b.png");
    for (int c = 0; c < 4; ++c) EXPECT_GE(psnr(index, reference(c + 1, 4, kCells[c]), kCells[c]), 30.0) << "cell " << c;
}

TEST_F(PlayScreens, ThePlayKeyOnAnEmptyCardsDialogReturnsToShooting) {
    make_card(0);
    int status = run(std::string(kStart) + "avwait cmd 2 1 5 6\n" + key("play") + "snapshot empty.png\n" +
                     "avwait cmd 2 1 5 2\nwait 1\n" + key("play", "2") + "avwait cmd 2 2 5 6\nend\n");
    ASSERT_EQ(status, 0) << err();
    // "No images." on black.
    camera_expect_golden(root_ / "root/empty.png", "play_no_images");
}

// A panorama-sized picture (4912 x 1080, its size also in Exif) is drawn on each display page:
// a band across the panel with black above and below it, never a black panel.
TEST_F(PlayScreens, APanoramaSizedPictureIsDrawnOnEachDisplayPage) {
    make_card(1, 4912, 1080);
    if (HasFatalFailure()) return;
    if (have("exiftool")) {
        ASSERT_EQ(sh("exiftool -q -overwrite_original -ExifImageWidth=4912 -ExifImageHeight=1080 "
                     "-DateTimeOriginal='2026:12:15 10:30:00' " + jpeg(1) + " && mcopy -o -i " + card() + " " + jpeg(1) +
                     " ::DCIM/100VXDCF/"),
                  0);
    }
    int status = run(std::string(kStart) + key("play", "4") + "snapshot page1.png\n" + key("up", "2") + "snapshot page2.png\n" +
                     key("up", "2") + "snapshot page3.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    auto lit = [](uint32_t v) { return (v >> 16 & 0xff) + (v >> 8 & 0xff) + (v & 0xff) > 60; };
    for (const char* page : {"page1.png", "page2.png", "page3.png"}) {
        Picture p = snapshot(page);
        // The fitted picture's middle rows: lit in the full-width pages, and in the histogram
        // page's smaller picture area on the left.
        const Rect band = std::string(page) == "page2.png" ? Rect{24, 170, 360, 40} : Rect{24, 215, 590, 40};
        EXPECT_GT(share_where(p, band, lit), 0.8) << page;
    }
    // The page without information: black above and below the band.
    Picture plain = snapshot("page3.png");
    EXPECT_GT(black_share(plain, Rect{24, 100, 590, 50}), 0.95);
    EXPECT_GT(black_share(plain, Rect{24, 330, 590, 50}), 0.95);
}

}  // namespace play_screens_test

namespace play_screens_test {

// Auto review: the shot is shown for the time of AUTO_REVIEW, then shooting resumes; the
// shutter ends the review at once. What the screens did is read from the states the
// application entered (its log: type, state).
class AutoReview : public PlayScreens {
protected:
    // A card with `images` pictures (none by default) and the review time (slots 0 and 1 of
    // AUTO_REVIEW).
    void review_card(uint8_t value, int images = 0) {
        std::filesystem::remove(card());
        make_card(images);
        char line[64];
        std::snprintf(line, sizeof line, "02109f00 %02x\n02119f00 %02x\n", value, value);
        std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << line;
    }
    // Whether the shooting screens were entered after the entry `from` of `all` (in the log's
    // order: the screens can follow within the same microsecond of virtual time).
    static bool shooting_after(const std::vector<Entered>& all, const Entered* from) {
        for (auto e = all.begin() + (from - all.data()) + 1; e != all.end(); ++e) {
            if (e->type == kTypeRec) return true;
        }
        return false;
    }
    static constexpr int kTypeRec = 15;
    static constexpr int kReviewIdle = 7601, kReviewLeave = 7604;
    // The single image's question and delete bar, entered from the review.
    static constexpr int kDeleteQuestion = 7431, kDeleteProgress = 7427;
};

TEST_F(AutoReview, TheShotIsShownForItsTimeThenShootingResumes) {
    for (auto [value, seconds] : {std::pair<uint8_t, double>{2, 2.0}, {1, 1.0}}) {
        SCOPED_TRACE(int(value));
        review_card(value);
        int status = run(std::string(kStart) + "shoot 1\nwait 4\nend\n");
        ASSERT_EQ(status, 0) << err();
        std::vector<Entered> all = entered();
        ASSERT_NE(first(all, 7250), nullptr) << "the review";
        const Entered* left = first(all, kReviewLeave);
        ASSERT_NE(left, nullptr) << "the review's end";
        EXPECT_TRUE(shooting_after(all, left));
        // The shot is drawn, also when it is read before its files are written, and stays
        // for its time.
        const Entered* shown = first(all, kReviewIdle);
        ASSERT_NE(shown, nullptr) << "the shot drawn";
        EXPECT_NEAR(double(left->microseconds - shown->microseconds) / 1e6, seconds, 0.1);
        std::filesystem::remove(root_ / "root/dev/blog_app");
    }
}

TEST_F(AutoReview, ThePlayKeyShowsTheShotInTheSingleImage) {
    review_card(5);
    int status = run(std::string(kStart) + "shoot 1\nwait 1\nsnapshot review.png\n" + key("play", "3") + "snapshot played.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    ASSERT_NE(first(all, kReviewIdle), nullptr) << "the review drew the shot";
    // The review carries the shot's information ("101-0001" at the top left) as the single
    // image does.
    EXPECT_GT(bright_share(snapshot("review.png"), Rect{24, 16, 200, 32}), 0.02);
    // The single image draws the shot the review had read, not a message on black.
    EXPECT_LT(black_share(snapshot("played.png"), kPanel), 0.5);
}

// With the grid setting on the review draws the grid's thirds over the shot; with it off
// (and in the single image) none.
TEST_F(AutoReview, TheGridSettingDrawsTheGridOverTheReviewOnly) {
    // The share of the rows 100-339 where column `x` stands apart from both columns 4 to its
    // left and 4 to its right (by more than 24 over the three channels): a line drawn down it.
    auto lighter = [](const Picture& p, uint32_t x) {
        auto apart = [](uint32_t a, uint32_t b) {
            int d = 0;
            for (int s = 0; s < 24; s += 8) d += std::abs(int(a >> s & 0xff) - int(b >> s & 0xff));
            return d > 24;
        };
        uint32_t rows = 0;
        for (uint32_t y = 100; y < 340; ++y) {
            uint32_t a = p[size_t(y) * 640 + x], l = p[size_t(y) * 640 + x - 4], r = p[size_t(y) * 640 + x + 4];
            rows += apart(a, l) && apart(a, r) ? 1 : 0;
        }
        return double(rows) / 240;
    };
    for (bool grid : {true, false}) {
        SCOPED_TRACE(grid);
        review_card(5);
        if (grid) std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << "0210a300 10\n0211a300 10\n";
        int status = run(std::string(kStart) + "shoot 1\nwait 1\nsnapshot review.png\n" + key("play", "3") + "snapshot played.png\nend\n");
        ASSERT_EQ(status, 0) << err();
        Picture review = snapshot("review.png");
        for (uint32_t x : {212u, 426u}) {
            if (grid) EXPECT_GT(lighter(review, x), 0.9) << x;
            else EXPECT_LT(lighter(review, x), 0.5) << x;
        }
        EXPECT_LT(lighter(snapshot("played.png"), 212), 0.5) << "the single image has no grid";
        std::filesystem::remove(root_ / "root/dev/blog_app");
    }
}

TEST_F(AutoReview, TheShutterEndsTheReviewAtOnce) {
    review_card(5);
    int status = run(std::string(kStart) + "shoot 1\nwait 1\n" + key("S1", "2") + "end\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    const Entered* start = first(all, 7250);
    ASSERT_NE(start, nullptr);
    const Entered* left = first(all, kReviewLeave, start->microseconds);
    ASSERT_NE(left, nullptr);
    EXPECT_LT(double(left->microseconds - start->microseconds) / 1e6, 1.5) << "S1, not the 5 s";
    EXPECT_TRUE(shooting_after(all, left));
    // The histogram page came down first (7648), in the same moment.
    const Entered* bw = first(all, 7648, start->microseconds);
    ASSERT_NE(bw, nullptr) << "the histogram's end before the change";
    EXPECT_LE(bw->microseconds, left->microseconds);
    EXPECT_LT(bw - all.data(), left - all.data()) << "in the log's order";
}

// The review of a shot with the histogram page (the single image's display type, which the
// review shows): the page's YUV mode goes on with the shot and off when the shutter ends the
// review, in the histogram page's end (7648) before the change.
TEST_F(AutoReview, TheHistogramReviewsYuvModeGoesOffBeforeTheShutterEndsIt) {
    review_card(5, 1);
    int status = run(std::string(kStart) + key("play", "2") + key("up", "2") + key("play", "2") + "shoot 1\nwait 1\n" +
                     key("S1", "2") + "end\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<uint64_t> sent = yuv_settings_sent();
    ASSERT_EQ(sent.size(), 4u) << "on and off in the single image, on and off in the review";
    std::vector<Entered> all = entered();
    const Entered* review = first(all, 7603, sent[1]);
    ASSERT_NE(review, nullptr) << "the review's draw step drew the shot with its histogram page";
    EXPECT_GE(sent[2], review->microseconds);
    const Entered* bw = first(all, 7648, sent[2]);
    ASSERT_NE(bw, nullptr) << "the histogram's end before the change";
    EXPECT_GE(sent[3], bw->microseconds);
    const Entered* left = first(all, kReviewLeave, bw->microseconds);
    ASSERT_NE(left, nullptr);
    EXPECT_LT(bw - all.data(), left - all.data()) << "in the log's order";
    EXPECT_TRUE(shooting_after(all, left));
}

// The core's medium answer over what the playback information loaded ("app play info" prints
// it): with a card, during the review after a shot (in the shooting mode) and in the single
// image, it is 1, the card mounted; without a card the single image's load finds no medium
// and it is 0.
TEST_F(AutoReview, TheMediumAnswerIsOneWithACardInTheReviewAndTheSingleImageAndZeroWithout) {
    review_card(5);
    int status = run(std::string(kStart) + "shoot 1\nwait 1\ntestcmd app play,info\nwait 0.2\n" + key("play", "3") +
                     "testcmd app play,info\nwait 0.2\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::string out = read_file(root_ / "stdout.txt");
    size_t review = out.find("info : medium mount 1 state ");
    ASSERT_NE(review, std::string::npos) << out;
    EXPECT_EQ(out.substr(out.find(" media info ", review), 14), " media info 1\n") << out;
    size_t single = out.find("info : medium mount 1 state ", review + 1);
    ASSERT_NE(single, std::string::npos) << out;
    EXPECT_EQ(out.substr(out.find(" media info ", single), 14), " media info 1\n") << out;

    // The same camera without its card.
    status = run(std::string("wait mark \"drawsrv\" 10\nwait 2\n") + key("play", "3") + "testcmd app play,info\nwait 0.2\nend\n");
    ASSERT_EQ(status, 0) << err();
    out = read_file(root_ / "stdout.txt");
    EXPECT_NE(out.find("info : medium mount 0 state 0x1 media info 0\n"), std::string::npos) << out;
}

// Without a card the review still shows the shot; the index key, which needs a card, opens
// the no-card dialog over it, and SET closes it into the single image.
TEST_F(AutoReview, WithoutACardTheIndexKeyShowsTheNoCardDialogOverTheShot) {
    review_card(5);
    std::filesystem::remove(card());
    int status = run(std::string("wait mark \"drawsrv\" 10\nwait 2\nshoot 1\nwait 1\nsnapshot review_nocard.png\n") +
                     key("exp_bias", "1") + "snapshot review_dialog.png\n" + key("ENTER", "2") +
                     "snapshot review_closed.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    const Entered* idle = first(all, kReviewIdle);
    ASSERT_NE(idle, nullptr) << "the review drew the shot";
    const Entered* dialog = first(all, 7608, idle->microseconds);
    ASSERT_NE(dialog, nullptr) << "the review's dialog";
    const Entered* left = first(all, kReviewLeave, dialog->microseconds);
    ASSERT_NE(left, nullptr) << "SET: the change after the dialog";
    EXPECT_NE(first(all, 7200, left->microseconds), nullptr) << "the single image";
    // The box and its message over the shot, gone again after SET.
    EXPECT_GT(bright_share(snapshot("review_dialog.png"), Rect{200, 236, 240, 28}), 0.05) << "the dialog's message";
    EXPECT_LT(bright_share(snapshot("review_closed.png"), Rect{200, 236, 240, 28}), 0.01);
}

// Shooting after the review (ended by the shutter) and after playback (left with PLAY) shows
// its own panel again at once, not the last picture played with its information.
TEST_F(AutoReview, ShootingAfterTheReviewAndAfterPlaybackShowsItsOwnPanel) {
    review_card(5);
    int status = run(std::string(kStart) + "snapshot before.png\nshoot 1\nwait 1\nsnapshot review.png\n" + key("S1", "2") +
                     "snapshot after_review.png\n" + key("play", "3") + "snapshot played.png\n" + key("play", "3") +
                     "snapshot after_play.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    Picture before = snapshot("before.png");
    for (const char* page : {"review.png", "played.png"}) {
        SCOPED_TRACE(page);
        EXPECT_LT(psnr(snapshot(page), before, kPanel), 20.0) << "the shot drawn";
    }
    // Below the top line, whose count of shots left is one less after the shot.
    constexpr Rect kBelowCount{12, 60, 616, 408};
    for (const char* page : {"after_review.png", "after_play.png"}) {
        SCOPED_TRACE(page);
        EXPECT_GE(psnr(snapshot(page), before, kBelowCount), 40.0) << "the shooting panel";
    }
}

}  // namespace play_screens_test
namespace play_screens_test {

// The display key (UP) steps the single image through information on, histogram and
// information off, each drawn again in its family (the histogram page's picture smaller);
// a battery change redraws the image. The information pages carry the folder and file
// number, the protection mark and the picture's place; the page without information none,
// only the key guide.
TEST_F(PlayScreens, TheDisplayKeyStepsTheDisplayTypesAndABatteryChangeRedraws) {
    make_card(3);
    ASSERT_EQ(sh("mattrib -i " + card() + " +r " + on_card(3)), 0);
    int status = run(std::string(kStart) + key("play", "1") + "snapshot info.png\n" + key("up", "1") + "snapshot hist.png\n" +
                     key("up", "1") + "snapshot plain.png\n" + key("up", "1") + "testcmd app cmn,battery,3,15,1,0,0\nwait 1\nsnapshot battery.png\n" +
                     key("right", "1") + "snapshot first.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    // The histogram page draws the picture smaller, at the left, beside its graphs.
    Picture hist = snapshot("hist.png");
    EXPECT_LT(black_share(hist, Rect{16, 48, 384, 288}), 0.05);
    EXPECT_GT(black_share(hist, Rect{404, 48, 32, 288}), 0.99);
    EXPECT_GT(black_share(hist, Rect{572, 48, 44, 288}), 0.99);
    EXPECT_GT(black_share(hist, Rect{16, 350, 384, 100}), 0.99);
    // White texts along the top: "100-0003", "Protected", "3/3" (the pictures' top rows
    // have no white of their own).
    const Rect number{24, 16, 150, 32}, mark{176, 16, 150, 32}, place{336, 16, 96, 32};
    for (const char* page : {"info.png", "hist.png"}) {
        Picture p = snapshot(page);
        EXPECT_GT(bright_share(p, number), 0.02) << page;
        EXPECT_GT(bright_share(p, mark), 0.02) << page;
        EXPECT_GT(bright_share(p, place), 0.02) << page;
    }
    camera_expect_golden(root_ / "root/info.png", "play_one_info");
    // The battery at the top's right of both pages, none without information.
    const Rect battery{420, 16, 200, 32};
    EXPECT_GT(bright_share(snapshot("info.png"), battery), 0.02);
    EXPECT_GT(bright_share(hist, battery), 0.02);
    Picture plain = snapshot("plain.png");
    for (Rect r : {number, mark, place, battery}) EXPECT_LT(bright_share(plain, r), 0.002);
    EXPECT_GE(psnr(plain, reference(3, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    // The page without information carries the key guide at the foot ("MENU Mode", "DEL
    // Delete", "SET Magnify"); the information page the quality ("JPEG") before the size.
    const Rect guide{12, 444, 616, 32}, quality{328, 392, 288, 32};
    EXPECT_GT(bright_share(plain, guide), 0.05);
    EXPECT_GT(bright_share(snapshot("info.png"), quality), bright_share(plain, quality) + 0.02);
    camera_expect_golden(root_ / "root/plain.png", "play_one_plain");
    // The two battery events redraw the picture once: no drawing over the running one, no
    // message left over it.
    EXPECT_GE(psnr(snapshot("battery.png"), reference(3, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    // Picture 1 on the information page: its number and place, no mark; the battery the
    // event reported (15 %) in red.
    Picture first_one = snapshot("first.png");
    EXPECT_GT(bright_share(first_one, number), 0.02);
    EXPECT_GT(share_where(first_one, battery, [](uint32_t v) { return (v >> 16) > 160 && (v >> 8 & 0xff) < 90 && (v & 0xff) < 90; }),
              0.01);
    EXPECT_LT(bright_share(first_one, mark), 0.002);
    EXPECT_GT(bright_share(first_one, place), 0.02);
    std::vector<Entered> all = entered();
    // The idle state of each family after its draw: 16, 17, 1, 16.
    uint64_t at = 0;
    for (int idle : {7421, 7441, 7401, 7421}) {
        const Entered* e = first(all, idle, at);
        ASSERT_NE(e, nullptr) << idle;
        at = e->microseconds + 1;
    }
    // The battery change: the same family's file step once more.
    EXPECT_NE(first(all, 7422, at), nullptr);
}

// The delete key in the folder view deletes the folder shown: on a slow card its progress bar
// fills step by step (it closes itself at its timer and is drawn again each time), the
// folder's pictures are gone and the card stays sound.
TEST_F(PlayScreens, TheDeleteKeyInTheFolderViewDeletesTheFolderWithItsProgressBar) {
    make_card(14);
    std::string menu = key("menu", "2") + key("ENTER", "1") + key("down") + key("down") + key("down") +
                       key("down", "1") + key("ENTER", "3");
    int status = run(std::string(kStart) + key("play", "2") + menu + key("del", "2") + "snapshot fdel_ask.png\n" +
                     "card vx slow 100\n" + key("ENTER", "1.5") + "snapshot fdel_progress.png\n" +
                     "wait 20\ncard vx slow 0\nwait 2\nsnapshot fdel_after.png\nend\n", 90);
    ASSERT_EQ(status, 0) << err();
    for (int n = 1; n <= 14; ++n) EXPECT_FALSE(on_card_exists(n)) << n;
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    EXPECT_GT(bright_share(snapshot("fdel_ask.png"), Rect{100, 160, 440, 80}), 0.01) << "the question";
    Picture progress = snapshot("fdel_progress.png");
    EXPECT_GT(share_of(progress, Rect{84, 144, 472, 40}, 0x445566), 0.8) << "the dialog's plate";
    const double empty = share_of(progress, Rect{160, 272, 320, 16}, 0x111122);
    EXPECT_LT(empty, 0.9) << "part of the bar filled";
    EXPECT_GT(empty, 0.05) << "not all of it";
    std::vector<Entered> all = entered();
    const Entered* jump = first(all, 7701, 0);
    ASSERT_NE(jump, nullptr) << "the folder jump's idle state";
}

// The folder jump from the playback menu's folder view: folders 100 (14 pictures), 101 (empty)
// and 102 (3); DOWN passes over the empty folder to 102, which the screen names with its
// count, and SET opens 102's index.
TEST_F(PlayScreens, TheMenusFolderViewJumpsOverAnEmptyFolderAndSetOpensTheFoldersIndex) {
    make_card(14);
    ASSERT_EQ(sh("mmd -i " + card() + " ::DCIM/101VXDCF ::DCIM/102VXDCF"), 0);
    for (int n = 1; n <= 3; ++n) {
        char name[48];
        std::snprintf(name, sizeof name, "::DCIM/102VXDCF/DSC%05d.JPG", 14 + n);
        ASSERT_EQ(sh("mcopy -i " + card() + " " + jpeg(n) + " " + name), 0);
    }
    // The playback menu opens on its list; Folder View is its fifth item.
    std::string menu = key("menu", "2") + key("ENTER", "1") + key("down") + key("down") + key("down") +
                       key("down", "1") + key("ENTER", "3");
    int status = run(std::string(kStart) + key("play", "2") + menu + "snapshot f102.png\n" + key("down", "3") +
                     "snapshot f100.png\n" + key("down", "3") + "snapshot f102b.png\n" + key("ENTER", "3") +
                     "snapshot index.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    // "Folder", the folder's name and its count along the top of the folder's page.
    const Rect label{84, 48, 120, 32}, name{212, 48, 200, 32}, count{452, 48, 160, 32};
    for (const char* page : {"f102.png", "f100.png", "f102b.png"}) {
        Picture p = snapshot(page);
        for (Rect r : {label, name, count}) EXPECT_GT(bright_share(p, r), 0.005) << page;
    }
    // Folder 100's page: six pictures; DOWN from it passes over the empty 101 to 102, whose
    // count and name differ from 100's.
    Picture f100 = snapshot("f100.png"), f102 = snapshot("f102b.png");
    for (int c = 0; c < 6; ++c) EXPECT_LT(black_share(f100, kCells[c]), 0.5) << "cell " << c;
    auto differ = [](const Picture& a, const Picture& b, Rect r) {
        for (uint32_t y = r.y; y < r.y + r.h; ++y)
            for (uint32_t x = r.x; x < r.x + r.w; ++x)
                if (a[size_t(y) * 640 + x] != b[size_t(y) * 640 + x]) return true;
        return false;
    };
    EXPECT_TRUE(differ(f100, f102, count));
    EXPECT_TRUE(differ(f100, f102, name));
    EXPECT_FALSE(differ(f102, snapshot("f102.png"), count)) << "102 again";
    // SET opens 102's index: its three pictures, the rest of the page black, the folder
    // texts gone.
    Picture index = snapshot("index.png");
    for (int c = 0; c < 3; ++c) EXPECT_LT(black_share(index, kCells[c]), 0.5) << "cell " << c;
    for (int c = 3; c < 6; ++c) EXPECT_GT(black_share(index, kCells[c]), 0.99) << "cell " << c;
    EXPECT_LT(bright_share(index, label), 0.002);
    std::vector<Entered> all = entered();
    const Entered* jump = first(all, 7701, 0);
    ASSERT_NE(jump, nullptr) << "the folder jump's idle state";
    EXPECT_NE(first(all, 7211, jump->microseconds), nullptr) << "the index after SET";
    camera_expect_golden(root_ / "root/f100.png", "play_folder_jump");
}

// The histogram page of a picture with shooting data: the four graphs beside the picture
// (luminance white, red, green, blue) from the companion's histogram of it, the shooting
// data and date below; the information page carries shutter speed, aperture, ISO and the
// date. A picture without Exif data has empty graph-free lines.
TEST_F(PlayScreens, TheHistogramPageDrawsTheGraphsAndTheShootingDataOfThePicture) {
    make_card(2);
    ASSERT_EQ(sh("exiftool -q -overwrite_original -ExposureTime=1/125 -FNumber=5.6 -ISO=200 -ExposureCompensation=2 "
                 "-FocalLength=50 -MeteringMode=Spot -WhiteBalance=Auto -ExposureProgram#=3 "
                 "'-DateTimeOriginal=2026:12:15 10:30:00' " + jpeg(2)), 0);
    ASSERT_EQ(sh("mcopy -o -i " + card() + " " + jpeg(2) + " ::DCIM/100VXDCF/"), 0);
    int status = run(std::string(kStart) + key("play", "2") + "snapshot info.png\n" + key("up", "2") + "snapshot hist.png\n" +
                     key("left", "2") + "snapshot plain_hist.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    const Rect graphs[4] = {{440, 48, 128, 74}, {440, 126, 128, 74}, {440, 204, 128, 74}, {440, 282, 128, 74}};
    const uint32_t colours[4] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
    const Rect lines[4] = {{16, 344, 600, 28}, {16, 372, 600, 28}, {16, 400, 600, 28}, {16, 428, 400, 28}};
    for (const char* page : {"hist.png", "plain_hist.png"}) {
        Picture p = snapshot(page);
        // Each graph's bars in its colour, and nothing of it outside its bitmap.
        for (int g = 0; g < 4; ++g) EXPECT_GT(share_of(p, graphs[g], colours[g]), 0.1) << page << " graph " << g;
        EXPECT_GT(black_share(p, Rect{572, 48, 44, 308}), 0.99) << page;
    }
    // The shooting data of the picture with Exif: "A  1/125  F5.6  ISO 200", "+2.0  Spot  50mm",
    // "AWB", "2026-12-15 10:30"; none for the picture without.
    Picture hist = snapshot("hist.png"), plain = snapshot("plain_hist.png");
    for (const Rect& r : lines) {
        EXPECT_GT(bright_share(hist, r), 0.02);
        EXPECT_LT(bright_share(plain, r), 0.002);
    }
    // The frame round the shooting data, with the shooting data only.
    constexpr uint32_t kFrame = 0x4A5A78;
    for (const Rect& side : {Rect{8, 338, 428, 2}, Rect{8, 460, 428, 2}, Rect{8, 338, 2, 124}, Rect{434, 338, 2, 124}}) {
        EXPECT_GT(share_of(hist, side, kFrame), 0.95) << side.x << "," << side.y;
        EXPECT_LT(share_of(plain, side, kFrame), 0.01) << side.x << "," << side.y;
    }
    camera_expect_golden(root_ / "root/hist.png", "play_one_hist");
    // The information page's shooting line and date over the picture.
    camera_expect_golden(root_ / "root/info.png", "play_one_info_exif");
}

// A picture whose maker note gives its picture style and Tone Lifter: the information page
// marks it "HDR" when Tone Lifter's level word says a scene's HDR mode, the histogram page
// names the style and Tone Lifter's mode beside the white balance; a picture without the note
// has neither.
TEST_F(PlayScreens, TheMakerNotesPictureStyleAndToneLifterShowOnTheInformationPages) {
    make_card(2);
    if (HasFatalFailure()) return;
    using namespace stlfix;
    Ifd ifd0, exif, maker;
    ifd0.tags = {ascii_tag(0x010f, "Maker"), ascii_tag(0x0110, "Camera"), link_tag(0x8769, 1)};
    exif.tags = {rational_tag(0x829a, {1, 250}), link_tag(0x927c, 2, 7, 64)};
    static const char kHeader[] = "QIRU DSC ";
    maker.prefix = Bytes(kHeader, kHeader + 9);
    maker.prefix.insert(maker.prefix.end(), 3, 0);
    maker.tags = {short_tag(0x0102, {1}), long_tag(0xb025, {0}), long_tag(0xb027, {0x20013})};
    Bytes jpg = stlfix::read_file(jpeg(2));
    ASSERT_GT(jpg.size(), 6u);
    // After SOI and cjpeg's JFIF APP0.
    size_t at = 2;
    if (jpg[2] == 0xff && jpg[3] == 0xe0) at = 4 + (size_t(jpg[4]) << 8 | jpg[5]);
    Bytes head(jpg.begin(), jpg.begin() + static_cast<long>(at)), rest(jpg.begin() + static_cast<long>(at), jpg.end());
    stlfix::write_file(jpeg(2), cat({head, exif_app1(build_tiff(true, {ifd0, exif, maker})), rest}));
    ASSERT_EQ(sh("exiftool -q -q -ExposureTime " + jpeg(2) + " | grep -q 1/250"), 0) << "an outside reader reads the header";
    ASSERT_EQ(sh("mcopy -o -i " + card() + " " + jpeg(2) + " ::DCIM/100VXDCF/"), 0);
    int status = run(std::string(kStart) + key("play", "2") + "snapshot info.png\n" + key("up", "2") + "snapshot hist.png\n" +
                     key("left", "2") + "snapshot plain_hist.png\n" + key("up", "2") + key("up", "2") +
                     "snapshot plain_info.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    const Rect hdr{176, 56, 80, 32}, style{16, 400, 400, 28};
    EXPECT_GT(bright_share(snapshot("info.png"), hdr), 0.05) << "HDR";
    EXPECT_LT(bright_share(snapshot("plain_info.png"), hdr), 0.002);
    // "Vivid  TL Scene" (the header has no white balance).
    EXPECT_GT(bright_share(snapshot("hist.png"), style), 0.02);
    EXPECT_LT(bright_share(snapshot("plain_hist.png"), style), 0.002);
}

// The histogram page's YUV mode at the companion: set once the page's picture is drawn, set
// off and on again round the next picture, and off before the page is left, in the state
// between the page and the change (7453), after which the change step comes.
TEST_F(PlayScreens, TheHistogramPagesYuvModeGoesOnWithThePictureAndOffBeforeThePageIsLeft) {
    make_card(2);
    int status = run(std::string(kStart) + key("play", "2") + key("up", "2") + key("left", "2") + key("up", "2") +
                     "snapshot plain.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<uint64_t> sent = yuv_settings_sent();
    ASSERT_EQ(sent.size(), 4u) << "on, off and on round the second picture, off at the end";
    std::vector<Entered> all = entered();
    const Entered* page = first(all, 7443);
    ASSERT_NE(page, nullptr) << "the histogram page's draw step";
    // Virtual time: a step and its command may share their microsecond.
    EXPECT_GE(sent[0], page->microseconds);
    const Entered* stop = first(all, 7453, sent[2]);
    ASSERT_NE(stop, nullptr) << "the page's end before the change";
    EXPECT_GE(sent[3], stop->microseconds);
    const Entered* change = first(all, 7445, stop->microseconds);
    ASSERT_NE(change, nullptr) << "the change step after the page's end";
    EXPECT_GE(change->microseconds, sent[3]);
    EXPECT_NE(first(all, 7401, change->microseconds), nullptr) << "the page without information";
    EXPECT_EQ(first(all, 7453, 0), stop) << "entered once, at the end";
}

}  // namespace play_screens_test

namespace play_screens_test {

// The zoom: SET on the single image enlarges it, AEL magnifies further, the arrow keys move
// the part on screen and the exposure-bias key magnifies less; the whole picture stands small
// in the corner with a white frame round the part shown. Where the view looks is read from
// the picture's colours: red grows to the right, green downwards.
class Zoom : public PlayScreens {
protected:
    // The mean of each channel over a square of 32 pixels round the panel's centre.
    static std::array<double, 3> centre(const Picture& p) {
        std::array<double, 3> sum{};
        for (uint32_t y = 224; y < 256; ++y) {
            for (uint32_t x = 304; x < 336; ++x) {
                uint32_t v = p[size_t(y) * 640 + x];
                sum[0] += v >> 16 & 0xff;
                sum[1] += v >> 8 & 0xff;
                sum[2] += v & 0xff;
            }
        }
        for (double& c : sum) c /= 32.0 * 32.0;
        return sum;
    }
    // The share of white pixels in `r`.
    static double white_share(const Picture& p, Rect r) {
        return share_where(p, r, [](uint32_t v) { return channels(v, 220, true); });
    }
    static double spread(const Picture& p, int channel, uint32_t y) {
        int shift = 16 - 8 * channel;
        double left = p[size_t(y) * 640 + 40] >> shift & 0xff, right = p[size_t(y) * 640 + 440] >> shift & 0xff;
        return right - left;
    }
    static constexpr Rect kNavigator{472, 344, 144, 108};
};

TEST_F(Zoom, TheKeysMagnifyAndMoveTheViewWithItsFrameInTheCorner) {
    make_card(1, 2560, 1920);
    // The zoom's information on: the navigator shows.
    std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << "02120200 01\n";
    int status = run(std::string(kStart) + key("play", "2") + "snapshot one.png\n" + key("ENTER", "3") + "snapshot zoom.png\n" +
                     key("right", "2") + "snapshot right.png\n" + key("up", "2") + key("up", "2") + "snapshot up.png\n" +
                     key("AEL", "2") + key("AEL", "2") + key("AEL", "2") + "snapshot in.png\n" + key("exp_bias", "2") + key("exp_bias", "2") +
                     key("exp_bias", "2") + "snapshot out.png\n" + key("play", "2") + "snapshot back.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    Picture one = snapshot("one.png"), zoom = snapshot("zoom.png");
    EXPECT_GE(psnr(one, reference(1, 4, Rect{0, 0, 640, 480}), kPicture), 30.0);
    // About one picture pixel a panel pixel round the middle: the colours of the middle,
    // changing a quarter as fast across the panel as in the whole view.
    std::array<double, 3> mid = centre(zoom);
    EXPECT_NEAR(mid[0], 127 + 37, 8);
    EXPECT_NEAR(mid[1], 127, 8);
    EXPECT_NEAR(spread(zoom, 1, 0) , 0, 4);
    EXPECT_NEAR(spread(zoom, 0, 100), spread(one, 0, 100) / 4, 8);
    // The navigator: the whole picture small with its frame.
    EXPECT_GT(white_share(zoom, kNavigator), 0.01) << "the frame";
    EXPECT_LT(white_share(zoom, Rect{12, 12, 400, 300}), 0.01);
    // The information: the place and the battery along the top, an arrow at each side the
    // picture goes on beyond (all four in the middle of the picture), the key guide at the foot.
    EXPECT_GT(white_share(zoom, Rect{24, 16, 60, 28}), 0.03) << "the place";
    EXPECT_GT(white_share(zoom, Rect{420, 16, 200, 28}), 0.03) << "the battery";
    for (Rect arrow : {Rect{300, 60, 40, 20}, Rect{300, 400, 40, 20}, Rect{16, 220, 20, 40}, Rect{604, 220, 20, 40}}) {
        EXPECT_GT(white_share(zoom, arrow), 0.2) << "an arrow at " << arrow.x << "," << arrow.y;
    }
    EXPECT_GT(white_share(zoom, Rect{12, 444, 420, 24}), 0.03) << "the key guide";
    // Right moves 512 of 8000 reference columns: about a sixteenth of the picture, red up by
    // about 16; two steps up move green down by about 2 x 128 / 6000 of its range.
    std::array<double, 3> right = centre(snapshot("right.png"));
    EXPECT_GT(right[0], mid[0] + 8);
    EXPECT_NEAR(right[1], mid[1], 3);
    std::array<double, 3> up = centre(snapshot("up.png"));
    EXPECT_LT(up[1], right[1] - 4);
    EXPECT_NEAR(up[0], right[0], 3);
    // Magnified: the colours change more slowly across the panel; less magnified again: as before.
    Picture in = snapshot("in.png"), out = snapshot("out.png");
    EXPECT_LT(spread(in, 0, 100), spread(zoom, 0, 100) - 5);
    EXPECT_NEAR(spread(out, 0, 100), spread(zoom, 0, 100), 4);
    EXPECT_NEAR(centre(in)[0], up[0], 4) << "magnified round the same place";
    // PLAY: the whole picture again.
    EXPECT_GE(psnr(snapshot("back.png"), reference(1, 4, Rect{0, 0, 640, 480}), kPicture), 30.0);
}

}  // namespace play_screens_test
namespace play_screens_test {

// The rotation: Fn on the single image opens it, each SET turns the picture a quarter turn
// counter-clockwise by rewriting its orientation on the card; a protected picture and one
// without an orientation say why not and stay as they are.
class Rotation : public PlayScreens {
protected:
    // The orientation exiftool reads in picture `n` on the card (-1 none).
    int orientation_on_card(int n) {
        std::string out = (root_ / "back.jpg").string();
        if (sh("mcopy -o -i " + card() + " " + on_card(n) + " " + out) != 0) return -2;
        std::string value = (root_ / "o.txt").string();
        if (sh("exiftool -s3 -n -Orientation " + out + " >" + value) != 0) return -2;
        std::ifstream in(value);
        int o = -1;
        in >> o;
        return o;
    }
    // The bounding box of what is not black inside the panel's frame, between the rotation's
    // top row of information and its footer: its width and height.
    static std::pair<uint32_t, uint32_t> extent(const Picture& p) {
        uint32_t x0 = 640, x1 = 0, y0 = 480, y1 = 0;
        for (uint32_t y = 44; y < 434; ++y) {
            for (uint32_t x = 12; x < 628; ++x) {
                uint32_t v = p[size_t(y) * 640 + x];
                if ((v >> 16 & 0xff) < 24 && (v >> 8 & 0xff) < 24 && (v & 0xff) < 24) continue;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
        return x1 < x0 ? std::pair<uint32_t, uint32_t>{0, 0} : std::pair<uint32_t, uint32_t>{x1 - x0 + 1, y1 - y0 + 1};
    }
    static uint32_t green_at(const Picture& p, uint32_t x, uint32_t y) { return p[size_t(y) * 640 + x] >> 8 & 0xff; }
    static double white_share(const Picture& p, Rect r) {
        return share_where(p, r, [](uint32_t v) { return channels(v, 220, true); });
    }
    static constexpr int kRollIdle = 7561, kRollDialog = 7567;
};

TEST_F(Rotation, EachSetTurnsThePictureAQuarterTurnOnTheCard) {
    for (auto [presses, written] : {std::pair<int, int>{1, 8}, {2, 3}, {3, 6}, {4, 1}}) {
        SCOPED_TRACE(presses);
        std::filesystem::remove(card());
        make_card(2);
        ASSERT_EQ(sh("exiftool -q -overwrite_original -n -Orientation=1 " + jpeg(2)), 0);
        ASSERT_EQ(sh("mcopy -o -i " + card() + " " + jpeg(2) + " " + on_card(2)), 0);
        std::string script = std::string(kStart) + key("play", "2") + key("func", "2") + "snapshot roll.png\n";
        for (int i = 0; i < presses; ++i) script += key("ENTER", "2");
        int status = run(script + "snapshot turned.png\nend\n");
        ASSERT_EQ(status, 0) << err();
        EXPECT_EQ(orientation_on_card(2), written);
        EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
        // Upright in the layout first; a quarter turn stands the picture on its side, a half
        // turn puts its bright (green) foot on top.
        Picture roll = snapshot("roll.png");
        auto [w0, h0] = extent(roll);
        EXPECT_GT(w0, h0);
        // The information round the picture: the number and battery along the top, the footer
        // and the key guide along the foot.
        EXPECT_GT(white_share(roll, Rect{12, 12, 616, 32}), 0.02) << "the top row";
        EXPECT_GT(white_share(roll, Rect{12, 440, 440, 28}), 0.02) << "the footer";
        EXPECT_GT(white_share(roll, Rect{460, 440, 168, 28}), 0.02) << "the key guide";
        Picture turned = snapshot("turned.png");
        auto [w, h] = extent(turned);
        EXPECT_EQ(w < h, presses % 2 == 1) << w << " x " << h;
        if (presses % 2 == 0) {
            EXPECT_EQ(green_at(turned, 320, 80) > green_at(turned, 320, 400), presses == 2) << "upside down";
        }
        std::filesystem::remove(root_ / "root/dev/blog_app");
    }
}

TEST_F(Rotation, AProtectedPictureOrOneWithoutOrientationStaysAsItIs) {
    for (bool protect : {true, false}) {
        SCOPED_TRACE(protect);
        std::filesystem::remove(card());
        make_card(2);
        if (protect) {
            ASSERT_EQ(sh("exiftool -q -overwrite_original -n -Orientation=1 " + jpeg(2)), 0);
            ASSERT_EQ(sh("mcopy -o -i " + card() + " " + jpeg(2) + " " + on_card(2)), 0);
            ASSERT_EQ(sh("mattrib -i " + card() + " +r " + on_card(2)), 0);
        }
        std::string before = (root_ / "before.jpg").string();
        ASSERT_EQ(sh("mcopy -o -i " + card() + " " + on_card(2) + " " + before), 0);
        int status = run(std::string(kStart) + key("play", "2") + key("func", "2") + key("ENTER") + key("ENTER", "2") +
                         "snapshot closed.png\nend\n");
        ASSERT_EQ(status, 0) << err();
        std::vector<Entered> all = entered();
        EXPECT_NE(first(all, kRollDialog), nullptr) << "the dialog";
        EXPECT_EQ(sh("mcopy -o -i " + card() + " " + on_card(2) + " " + (root_ / "after.jpg").string() + " && cmp -s " +
                     before + " " + (root_ / "after.jpg").string()),
                  0)
            << "the file is unchanged";
        // SET closes the dialog: the picture again, upright, with the rotation's information.
        Picture closed = snapshot("closed.png");
        auto [w, h] = extent(closed);
        EXPECT_GT(w, h);
        EXPECT_GT(white_share(closed, Rect{12, 12, 616, 32}), 0.02) << "the top row";
        EXPECT_GT(white_share(closed, Rect{12, 440, 440, 28}), 0.02) << "the footer";
        std::filesystem::remove(root_ / "root/dev/blog_app");
    }
}

}  // namespace play_screens_test
namespace play_screens_test {

// Fn turns the reviewed shot in the rotation view; the front dial steps on to the picture
// after it as the right key does.
TEST_F(AutoReview, FnOpensTheRotationAndTheDialStepsOn) {
    for (const char* control : {"fn", "dial"}) {
        SCOPED_TRACE(control);
        review_card(5, 1);
        std::string act = std::string(control) == "fn" ? key("func", "2") : std::string("dial command +1\nwait 2\n");
        int status = run(std::string(kStart) + "shoot 1\nwait 1\n" + act + "snapshot after.png\nend\n");
        ASSERT_EQ(status, 0) << err();
        std::vector<Entered> all = entered();
        const Entered* review = first(all, kReviewIdle);
        ASSERT_NE(review, nullptr);
        if (std::string(control) == "fn") {
            EXPECT_NE(first(all, 7560, review->microseconds), nullptr) << "the rotation";
        } else {
            // The card's first picture, on from the shot (the newest).
            EXPECT_GE(psnr(snapshot("after.png"), reference(1, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
        }
        std::filesystem::remove(root_ / "root/dev/blog_app");
    }
}

// SET on the review opens the zoom on the shot. A shot of 1024 x 768 is too small to
// magnify: still play refuses it and the play dialog says so.
// A shot of the body's first panorama size: SET in the review opens the panorama's scroll (its
// top, then the change to the panorama's application type), not the zoom.
TEST_F(AutoReview, SetOnAPanoramaShotOpensItsScroll) {
    review_card(5);
    std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << "0110e800 30130000\n0110ea00 38040000\n";
    int status = run(std::string(kStart) + "avcapt picture 4912 1080\nshoot 1\nwait 1\nsnapshot review.png\n" +
                     key("ENTER", "3") + "snapshot scroll.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    const Entered* review = first(all, kReviewIdle);
    ASSERT_NE(review, nullptr);
    const Entered* top = first(all, 7256, review->microseconds);
    ASSERT_NE(top, nullptr) << "the panorama's top";
    EXPECT_NE(first(all, 8201, top->microseconds), nullptr) << "the change to the panorama's type";
    EXPECT_EQ(first(all, 7220, review->microseconds), nullptr) << "no zoom";
    // The review fits the whole shot between black bands; the scroll fills the panel with its
    // window of it.
    const Rect above{24, 100, 590, 50};
    EXPECT_GT(black_share(snapshot("review.png"), above), 0.95);
    EXPECT_LT(black_share(snapshot("scroll.png"), above), 0.05);
}

TEST_F(AutoReview, SetOpensTheZoomOnTheShot) {
    review_card(5);
    int status = run(std::string(kStart) + "avcapt picture 1024 768\nshoot 1\nwait 1\n" + key("ENTER", "3") + "end\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    const Entered* review = first(all, kReviewIdle);
    ASSERT_NE(review, nullptr);
    const Entered* zoom = first(all, 7220, review->microseconds);
    ASSERT_NE(zoom, nullptr) << "the zoom";
    EXPECT_NE(first(all, 7523, zoom->microseconds), nullptr) << "its draw";
    EXPECT_NE(first(all, 7812, zoom->microseconds), nullptr) << "the play dialog";
}

}  // namespace play_screens_test
namespace play_screens_test {

// The horizontal step of the zoom: 512 reference columns, or 128 with backup item 0x1100c00
// at 1; the vertical step is 128 either way.
TEST_F(Zoom, BackupItemOneMakesTheHorizontalStepAQuarter) {
    double moved[2] = {};
    for (int narrow = 0; narrow < 2; ++narrow) {
        SCOPED_TRACE(narrow);
        std::filesystem::remove(card());
        make_card(1, 2560, 1920);
        std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << (narrow != 0 ? "01100c00 01\n" : "01100c00 00\n");
        int status = run(std::string(kStart) + key("play", "2") + key("ENTER", "3") + "snapshot zoom.png\n" + key("right", "2") +
                         key("right", "2") + "snapshot right.png\nend\n");
        ASSERT_EQ(status, 0) << err();
        Picture zoom = snapshot("zoom.png");
        moved[narrow] = centre(snapshot("right.png"))[0] - centre(zoom)[0];
        // The zoom's information off: the battery alone, no key guide.
        EXPECT_GT(white_share(zoom, Rect{420, 16, 200, 28}), 0.03) << "the battery";
        EXPECT_LT(white_share(zoom, Rect{12, 444, 420, 24}), 0.01) << "no key guide";
        std::filesystem::remove(root_ / "root/dev/blog_app");
    }
    EXPECT_GT(moved[0], 16);
    EXPECT_NEAR(moved[1], moved[0] / 4, 3);
}

}  // namespace play_screens_test
namespace play_screens_test {

// Held, the zoom keys repeat: in up to still play's last step, out down to its first, which
// shows nearly the whole picture; at either end the keys change nothing and the view stays.
TEST_F(Zoom, HeldZoomKeysStopAtTheEndsOfTheSteps) {
    // The two long holds (23 s of camera time, a zoom step at each repeat) take half a
    // minute of host time on an idle machine and up to twice that on a loaded one.
    constexpr int kLongHoldsSeconds = 110;  // within the program's limit of 120 s a case
    make_card(1, 1920, 1440);
    int status = run(std::string(kStart) + key("play", "2") + "snapshot one.png\n" + key("ENTER", "3") +
                     key("AEL", "2", "8") + "snapshot most.png\n" + key("AEL", "3") + "snapshot most2.png\n" +
                     key("exp_bias", "2", "15") + "snapshot least.png\n" +
                     key("exp_bias", "3") + "snapshot least2.png\nend\n",
                     kLongHoldsSeconds);
    ASSERT_EQ(status, 0) << err();
    Picture one = snapshot("one.png"), most = snapshot("most.png"), least = snapshot("least.png");
    // The last step magnifies about 11 times the picture's fit: red hardly changes across.
    EXPECT_LT(spread(most, 0, 100), spread(one, 0, 100) / 5);
    EXPECT_GE(psnr(snapshot("most2.png"), most, kPanel), 40.0) << "beyond the last step nothing changes";
    // The first step shows about 92 % of the picture's width.
    EXPECT_NEAR(spread(least, 0, 100), spread(one, 0, 100) * 0.92, 6);
    EXPECT_GE(psnr(snapshot("least2.png"), least, kPanel), 40.0) << "below the first step nothing changes";
    std::vector<Entered> all = entered();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().state, 7521) << "the zoom waits for keys";
}

}  // namespace play_screens_test
namespace play_screens_test {

// The delete key in the zoom asks first, then removes the picture from the card and shows
// the one left in the single image.
TEST_F(Zoom, TheDeleteKeyRemovesThePictureShown) {
    make_card(2, 2560, 1920);
    int status = run(std::string(kStart) + key("play", "2") + key("ENTER", "3") + key("del", "2") + key("ENTER", "4") +
                     "snapshot after.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_FALSE(on_card_exists(2));
    EXPECT_TRUE(on_card_exists(1));
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    // Then the single image of the picture left.
    EXPECT_GE(psnr(snapshot("after.png"), reference(1, 4, Rect{0, 0, 640, 480}), kPicture), 30.0);
}

// SET on a picture too small to magnify (640 x 480) says so in its dialog over the black
// panel; the dialog gives way to the picture at its time-out, and at once on SET.
TEST_F(Zoom, APictureTooSmallToMagnifySaysSoAndThePictureComesBack) {
    make_card(1);
    int status = run(std::string(kStart) + key("play", "2") + "snapshot one.png\n" + key("ENTER") +
                     "snapshot unable.png\nwait 3\nsnapshot timed_out.png\n" + key("ENTER") +
                     "snapshot again.png\n" + key("ENTER", "2") + "snapshot back.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    camera_expect_golden(root_ / "root/unable.png", "play_zoom_unable");
    camera_expect_golden(root_ / "root/again.png", "play_zoom_unable");
    Picture one = snapshot("one.png");
    EXPECT_GE(psnr(snapshot("timed_out.png"), one, kPanel), 40.0) << "the picture after the time-out";
    EXPECT_GE(psnr(snapshot("back.png"), one, kPanel), 40.0) << "the picture after SET";
}

}  // namespace play_screens_test
namespace play_screens_test {

// Right steps to the next picture in the rotation; SET turns that one only.
TEST_F(Rotation, TheArrowsStepAndSetTurnsThePictureShown) {
    make_card(2);
    for (int n : {1, 2}) {
        ASSERT_EQ(sh("exiftool -q -overwrite_original -n -Orientation=1 " + jpeg(n)), 0);
        ASSERT_EQ(sh("mcopy -o -i " + card() + " " + jpeg(n) + " " + on_card(n)), 0);
    }
    int status = run(std::string(kStart) + key("play", "2") + key("func", "2") + key("right", "2") + key("ENTER", "2") + "end\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(orientation_on_card(1), 8) << "the picture after the newest, round to the first";
    EXPECT_EQ(orientation_on_card(2), 1);
}

}  // namespace play_screens_test

namespace play_screens_test {

// Still play's panorama scroll through the player menu's fixed test values (a picture of
// 3872 x 2160 shown as 1920 x 3440, a run of no length): after an index draw the scroll opens
// on the current picture, decodes into the companion's scroll buffer and runs; the
// companion's one step and end of that run reach the test client, a notice of another run
// does not, and the companion's stop closes the scroll.
TEST_F(PlayScreens, ThePlayerMenusPanoramaScrollRunsThroughItsSteps) {
    make_card(1, 3872, 2160);
    int status = run(std::string(kStart) + key("play", "2") + key("exp_bias", "2") + "avsend 153 0 0 7\nwait 0.2\n" +
                     "testcmd playsrv scroll\nwait 2\navsend 153 0 0 7\nwait 1\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<std::string> lines;
    std::istringstream out(read_file(root_ / "stdout.txt"));
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("[TEMP] ", 0) == 0 && line != "[TEMP] test_ScrollReqCB") lines.push_back(line.substr(7));
    }
    // The steps in order, the run's step among them.
    std::vector<std::string> steps;
    size_t disp = 0;
    for (const std::string& l : lines) {
        if (l == "EVTH_PLAY_PANORAMA_DISP_NOTIFY") ++disp;
        else if (l.rfind("Dec paramAddr", 0) != 0) steps.push_back(l);
    }
    const std::vector<std::string> expected = {"scroll test ver00.06",
                                               "EVTH_PLAY_PANORAMA_OPEN_FINISH",
                                               "ScrollOpen success",
                                               "EVTH_PLAY_PANORAMA_DEC_FINISH",
                                               "ScrollDec success",
                                               "EVTH_PLAY_PANORAMA_PLAY_FINISH",
                                               "ScrollStart success",
                                               "EVTH_PLAY_PANORAMA_PLAY_END",
                                               "EVTH_PLAY_PANORAMA_STOP_FINISH",
                                               "EVTH_PLAY_PANORAMA_STOP_NOTIFY",
                                               "EVTH_PLAY_PANORAMA_CLOSE_FINISH"};
    // The stop's answer and its notice come by separate paths: either may be first.
    auto stop = std::find(steps.begin(), steps.end(), "EVTH_PLAY_PANORAMA_STOP_NOTIFY");
    if (stop != steps.end() && stop + 1 != steps.end() && *(stop + 1) == "EVTH_PLAY_PANORAMA_STOP_FINISH") {
        std::iter_swap(stop, stop + 1);
    }
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(disp, 1u) << "the run's one step; the notices of run 7 are refused";
}

}  // namespace play_screens_test

namespace play_screens_test {

// Movie play: with the play mode on movies, PLAY opens the movie play screen; a card without
// movies shows "No movies can be shown." (the media index counts none) on black, the index
// key (DOWN) opens the movie index, which says "No movies.", and the play key goes back to
// shooting.
TEST_F(PlayScreens, MoviePlayOnACardWithoutMoviesSaysSoAndThePlayKeyLeaves) {
    make_card(2);
    std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << "0210d000 02\n0211d000 02\n";
    int status = run(std::string(kStart) + key("play", "2") + "snapshot movie_none.png\n" + key("down", "2") +
                     "snapshot index_none.png\n" + key("play", "2") + "end\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    const Entered* enter = first(all, 8001);
    ASSERT_NE(enter, nullptr) << "the movie play screen";
    EXPECT_NE(first(all, 8024, enter->microseconds), nullptr) << "no countable movies";
    const Entered* out = first(all, 8017, enter->microseconds);
    ASSERT_NE(out, nullptr) << "DOWN leaves the movie play";
    const Entered* left = first(all, 8002, enter->microseconds);
    ASSERT_NE(left, nullptr) << "the server left";
    const Entered* index = first(all, 8041, out->microseconds);
    ASSERT_NE(index, nullptr) << "the movie index after DOWN";
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Entered& e) { return e.type == 15 && e.microseconds >= index->microseconds; }))
        << "shooting again";
    Picture p = snapshot("movie_none.png");
    EXPECT_GT(bright_share(p, Rect{24, 220, 592, 40}), 0.01) << "the message";
    EXPECT_GT(bright_share(snapshot("index_none.png"), Rect{120, 220, 440, 32}), 0.01) << "the index's message";
    camera_expect_golden(root_ / "root/movie_none.png", "play_movie_none");
}

}  // namespace play_screens_test

namespace play_screens_test {

// The still slideshow from the playback menu (the delete key starts it on its settings screen):
// SLIDE_SHOW_INTERVAL 3 shows each picture 3 s, SLIDE_SHOW_REPEAT 1 ends after one pass of
// the card's pictures (each once) in the single image, on the picture shown last; the show
// draws the pictures over the whole panel without their information. Between two pictures
// the first fades out and the next fades in (the companion's fades, 5 heartbeats each).
TEST_F(PlayScreens, TheSlideshowShowsEachPictureThreeSecondsAndEndsAfterOnePass) {
    make_card(3);
    std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << "0210a700 03\n0211a700 03\n0210a900 01\n0211a900 01\n";
    int status = run(std::string(kStart) + key("play", "2") + key("menu", "1") + key("ENTER", "1") + key("down", "1") +
                         key("ENTER", "2") + key("del", "1.5") + "snapshot show.png\nwait 12\nsnapshot after.png\nend\n",
                     90);
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    // The show's idle state after each picture's drawing (its two families by display type).
    std::vector<uint64_t> shown;
    for (const Entered& e : all) {
        if (e.type == kTypePlay && (e.state == 7581 || e.state == 7591)) shown.push_back(e.microseconds);
    }
    ASSERT_EQ(shown.size(), 3u) << "one pass of three pictures";
    // The picture's time, its fade out, the next one's drawing and its fade in.
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_NEAR(double(shown[i] - shown[i - 1]) / 1e6, 3.0 + 2 * kFade, 0.3) << i;
    // The single image after the last picture's time.
    const Entered* one = nullptr;
    for (int idle : {7401, 7421, 7441}) {
        const Entered* e = first(all, idle, shown.back());
        if (e != nullptr && (one == nullptr || e->microseconds < one->microseconds)) one = e;
    }
    ASSERT_NE(one, nullptr) << "the single image after the pass";
    EXPECT_NEAR(double(one->microseconds - shown.back()) / 1e6, 3.0, 0.5);
    // The first picture of the show is the one playback stood on (the newest); the last the
    // one before it.
    EXPECT_GE(psnr(snapshot("show.png"), reference(3, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    EXPECT_LT(bright_share(snapshot("show.png"), Rect{24, 16, 200, 32}), 0.002) << "no information over the show";
    EXPECT_GE(psnr(snapshot("after.png"), reference(2, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
}

// A delete selection from the playback menu (its Delete screen's SELECT): the single image
// carries the big arrows at its sides and the guide with the count of marked pictures below
// the battery; SET marks the picture, whose bin then stands green in the middle and the
// count goes to 1; SET again unmarks it.
TEST_F(PlayScreens, ADeleteSelectionShowsTheBinOfAMarkedPictureTheArrowsAndTheCount) {
    make_card(2);
    int status = run(std::string(kStart) + key("play", "2") + key("menu", "1") + key("ENTER", "1") + key("ENTER", "1") +
                         key("ENTER", "2") + "snapshot select.png\n" + key("ENTER", "1.5") + "snapshot marked.png\n" +
                         key("ENTER", "1.5") + "snapshot unmarked.png\nend\n",
                     90);
    ASSERT_EQ(status, 0) << err();
    const Picture select = snapshot("select.png"), marked = snapshot("marked.png"), unmarked = snapshot("unmarked.png");
    for (const Picture* p : {&select, &marked, &unmarked}) {
        EXPECT_GT(share_of(*p, Rect{8, 230, 40, 20}, 0xF0F0F0), 0.5) << "the left arrow";
        EXPECT_GT(share_of(*p, Rect{592, 230, 40, 20}, 0xF0F0F0), 0.5) << "the right arrow";
        EXPECT_GT(share_of(*p, Rect{506, 96, 20, 24}, 0xF0F0F0), 0.3) << "the guide's bin";
    }
    EXPECT_LT(share_of(select, kBin, kMarkGreen), 0.01) << "no bin before SET";
    EXPECT_GT(share_of(marked, kBin, kMarkGreen), 0.3) << "the green bin of the marked picture";
    EXPECT_LT(share_of(unmarked, kBin, kMarkGreen), 0.01) << "unmarked again";
    EXPECT_LT(psnr(select, marked, kGuideCount), 30.0) << "the count 0, then 1";
    EXPECT_GE(psnr(select, unmarked, kGuideCount), 50.0) << "0 again";
}

// A protect selection (the Protect screen's SELECT) on a card whose second picture is read-only:
// its padlock stands white (it stays protected), SET turns it grey (to be released); RIGHT to
// the first picture, unprotected, shows none, SET a green one (to be protected). A protect
// selection has no count in its guide (the bar alone).
TEST_F(PlayScreens, AProtectSelectionShowsThePadlockAsThePictureWillBe) {
    make_card(2);
    ASSERT_EQ(sh("mattrib -i " + card() + " +r " + on_card(2)), 0);
    std::string to_protect = key("menu", "1") + key("ENTER", "1");
    for (int i = 0; i < 7; ++i) to_protect += key("down");
    int status = run(std::string(kStart) + key("play", "2") + to_protect + key("ENTER", "1") + key("ENTER", "2") +
                         "snapshot kept.png\n" + key("ENTER", "1.5") + "snapshot released.png\n" + key("right", "2") +
                         "snapshot open.png\n" + key("ENTER", "1.5") + "snapshot locked.png\nend\n",
                     90);
    ASSERT_EQ(status, 0) << err();
    const Picture kept = snapshot("kept.png"), released = snapshot("released.png"), open = snapshot("open.png"),
                  locked = snapshot("locked.png");
    struct Row {
        const char* name;
        const Picture* p;
        uint32_t colour;  // of the padlock; 0 none
    };
    const Row rows[] = {{"kept", &kept, 0xF0F0F0}, {"released", &released, 0x808890}, {"open", &open, 0},
                        {"locked", &locked, kMarkGreen}};
    for (const Row& r : rows) {
        for (uint32_t colour : {0xF0F0F0u, 0x808890u, kMarkGreen}) {
            double share = share_of(*r.p, kPadlock, colour);
            if (colour == r.colour) EXPECT_GT(share, 0.3) << r.name << " " << std::hex << colour;
            else EXPECT_LT(share, 0.05) << r.name << " " << std::hex << colour;
        }
        EXPECT_GT(share_of(*r.p, Rect{592, 230, 40, 20}, 0xF0F0F0), 0.5) << r.name << ": the right arrow";
        EXPECT_LT(share_of(*r.p, Rect{506, 96, 20, 24}, 0xF0F0F0), 0.05) << r.name << ": no bin in the guide";
    }
}

// A print-order selection (Specify Printing with Setup: Select, run by the delete key): SET
// orders a copy of the picture, whose printer then stands in the middle over the copies, SET
// again two; the guide shows its printer and the count of pictures ordered (one).
TEST_F(PlayScreens, APrintOrderSelectionShowsThePrinterOverTheCopies) {
    make_card(2);
    std::string to_print = key("menu", "1") + key("ENTER", "1");
    for (int i = 0; i < 11; ++i) to_print += key("down");
    int status = run(std::string(kStart) + key("play", "2") + to_print + key("ENTER", "1") + key("del", "2") +
                         "snapshot none.png\n" + key("ENTER", "1.5") + "snapshot one.png\n" + key("ENTER", "1.5") +
                         "snapshot two.png\nend\n",
                     90);
    ASSERT_EQ(status, 0) << err();
    const Picture none = snapshot("none.png"), one = snapshot("one.png"), two = snapshot("two.png");
    constexpr Rect kPrinter{288, 218, 64, 20}, kCopies{304, 244, 40, 28}, kGuidePrinter{504, 96, 28, 24};
    EXPECT_LT(share_of(none, kPrinter, 0xF0F0F0), 0.05) << "nothing ordered: no printer";
    for (const Picture* p : {&one, &two}) {
        EXPECT_GT(share_of(*p, kPrinter, 0xF0F0F0), 0.5) << "the printer";
        EXPECT_GT(share_of(*p, kCopies, 0x00FF00), 0.03) << "the copies, green: a new order";
        EXPECT_GT(share_of(*p, kGuidePrinter, 0xF0F0F0), 0.2) << "the guide's printer";
    }
    EXPECT_LT(psnr(one, two, kCopies), 30.0) << "1, then 2 copies";
    EXPECT_GE(psnr(one, two, kGuideCount), 50.0) << "one picture ordered either way";
    EXPECT_LT(psnr(none, one, kGuideCount), 30.0) << "0, then 1 ordered";
}

// The copies against the card's print order (the newest picture ordered twice there): the
// order as the card holds it in white, one copy more in green, and at nine copies SET takes
// the order off, 0 in grey until the selection is carried out.
TEST_F(PlayScreens, APrintOrderSelectionColoursTheCopiesAgainstTheCardsOrder) {
    make_card(2);
    const std::string order = "[HDR]\r\nGEN REV = 01.10\r\nGEN CRT = \"QIRU DSC/X1\"\r\nGEN DTM = \r\n\r\n[JOB]\r\n"
                              "PRT PID = 001\r\nPRT TYP = STD\r\nPRT QTY = 002\r\nIMG FMT = EXIF2 -J\r\n"
                              "<IMG SRC = \"../DCIM/100VXDCF/DSC00002.JPG\">\r\n";
    const std::string mrk = (root_ / "AUTPRINT.MRK").string();
    std::ofstream(mrk, std::ios::binary) << order;
    ASSERT_EQ(sh("mmd -i " + card() + " ::MISC && mcopy -i " + card() + " " + mrk + " ::MISC/"), 0);
    std::string to_print = key("menu", "1") + key("ENTER", "1");
    for (int i = 0; i < 11; ++i) to_print += key("down");
    std::string to_nine;
    for (int i = 0; i < 6; ++i) to_nine += key("ENTER", "1");
    int status = run(std::string(kStart) + key("play", "2") + to_print + key("ENTER", "1") + key("del", "2") +
                         "snapshot card.png\n" + key("ENTER", "1.5") + "snapshot more.png\n" + to_nine +
                         key("ENTER", "1.5") + "snapshot off.png\nend\n",
                     120);
    ASSERT_EQ(status, 0) << err();
    const Picture card_order = snapshot("card.png"), more = snapshot("more.png"), off = snapshot("off.png");
    constexpr Rect kPrinter{288, 218, 64, 20}, kCopies{304, 244, 40, 28};
    constexpr uint32_t kWhite = 0xFFFFFF, kGreen = 0x00FF00, kGrey = 0xBFBFBF;
    struct Row {
        const char* name;
        const Picture* p;
        uint32_t colour;
    };
    for (const Row& r : {Row{"as on the card", &card_order, kWhite}, Row{"one more", &more, kGreen},
                         Row{"taken off", &off, kGrey}}) {
        EXPECT_GT(share_of(*r.p, kPrinter, 0xF0F0F0), 0.5) << r.name << ": the printer";
        // (The white figure's soft edges come close to the grey.)
        const double own = share_of(*r.p, kCopies, r.colour);
        EXPECT_GT(own, 0.03) << r.name;
        for (uint32_t colour : {kWhite, kGreen, kGrey}) {
            if (colour != r.colour) {
                EXPECT_LT(share_of(*r.p, kCopies, colour), own / 3) << r.name << " " << std::hex << colour;
            }
        }
    }
    EXPECT_LT(psnr(card_order, more, kCopies), 30.0) << "2, then 3 copies";
    EXPECT_GE(psnr(card_order, more, kGuideCount), 50.0) << "one picture ordered";
    EXPECT_LT(psnr(more, off, kGuideCount), 30.0) << "1, then none ordered";
}

// A print-order selection begun in the index reads the card's order first too, then draws
// the page (the read's end runs the page's file step again).
TEST_F(PlayScreens, APrintOrderSelectionInTheIndexReadsTheCardsOrderThenDrawsThePage) {
    make_card(2);
    std::string to_print = key("menu", "1") + key("ENTER", "1");
    for (int i = 0; i < 11; ++i) to_print += key("down");
    int status = run(std::string(kStart) + key("play", "2") + key("exp_bias", "2") + "wait 2\nsnapshot before.png\n" +
                         to_print + key("ENTER", "1") + key("del", "2") + "snapshot index.png\nend\n",
                     90);
    ASSERT_EQ(status, 0) << err();
    const Picture before = snapshot("before.png"), index = snapshot("index.png");
    int cell = -1;
    for (int c = 0; c < 6; ++c) {
        if (cursor_on(before, c)) cell = c;
    }
    ASSERT_GE(cell, 0) << "the index before the selection";
    EXPECT_TRUE(cursor_on(index, cell)) << "the page drawn in the selection";
}

// The fade between two pictures of the slideshow: at the end of the first picture's time (the
// newest, 3) it darkens step by step to black (the same picture, dimmed), and the next one (1,
// round the folder's end) comes up step by step from black. Snapshots every 0.1 s over the
// change; the states tell the timing: the fade out starts 3 s after the picture was shown
// and takes about half a second, and so does the fade in, before the next picture's time
// starts.
TEST_F(PlayScreens, TheSlideshowFadesThePictureOutAndTheNextOneIn) {
    make_card(3);
    std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << "0210a700 03\n0211a700 03\n0210a900 01\n0211a900 01\n";
    constexpr int kShots = 34;
    std::string shots;
    for (int i = 0; i < kShots; ++i) shots += "snapshot f" + std::to_string(i) + ".png\nwait 0.1\n";
    int status = run(std::string(kStart) + key("play", "2") + key("menu", "1") + key("ENTER", "1") + key("down", "1") +
                         key("ENTER", "2") + key("del", "2.2") + shots + "end\n",
                     90);
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    const Entered* idle = first(all, 7581);
    if (idle == nullptr) idle = first(all, 7591);
    ASSERT_NE(idle, nullptr) << "the first picture shown";
    const Entered* fade = first(all, 7587, idle->microseconds);
    if (fade == nullptr) fade = first(all, 7597, idle->microseconds);
    ASSERT_NE(fade, nullptr) << "the fade out after the first picture's time";
    EXPECT_NEAR(double(fade->microseconds - idle->microseconds) / 1e6, 3.0, 0.1);
    const Entered* draw = first(all, fade->state - 4, fade->microseconds);
    ASSERT_NE(draw, nullptr) << "the next picture's drawing after the fade";
    EXPECT_NEAR(double(draw->microseconds - fade->microseconds) / 1e6, kFade, 0.1) << "the fade out's time";
    const Entered* next = first(all, idle->state, draw->microseconds);
    ASSERT_NE(next, nullptr) << "the next picture shown";
    EXPECT_GE(double(next->microseconds - draw->microseconds) / 1e6, kFade - 0.1) << "the fade in's time";

    // Each snapshot against the pictures: the level at which djpeg's decode, dimmed, matches it.
    const Picture first_picture = reference(3, 1, Rect{0, 0, 640, 480});
    const Picture next_picture = reference(1, 1, Rect{0, 0, 640, 480});
    auto dimmed = [](const Picture& p, double level) {
        Picture out(p.size());
        const uint32_t* from = p.data();
        uint32_t* to = out.data();
        for (size_t i = 0; i < p.size(); ++i) {
            uint32_t v = 0;
            for (int s = 0; s < 24; s += 8) v |= uint32_t(double(from[i] >> s & 0xff) * level) << s;
            to[i] = v;
        }
        return out;
    };
    // The best level in tenths (0 black .. 10 full) and which picture it is: 1 the first, 2 the next.
    struct Seen {
        int picture;
        int level;
    };
    std::vector<Picture> levels[2];
    for (int level = 1; level <= 10; ++level) {
        levels[0].push_back(dimmed(first_picture, level / 10.0));
        levels[1].push_back(dimmed(next_picture, level / 10.0));
    }
    std::vector<Seen> seen;
    const Rect whole = kPanel;
    for (int i = 0; i < kShots; ++i) {
        Picture p = snapshot("f" + std::to_string(i) + ".png");
        if (black_share(p, whole) > 0.995) {
            seen.push_back({0, 0});
            continue;
        }
        Seen best{0, -1};
        double best_psnr = 0;
        for (int picture : {1, 2}) {
            for (int level = 1; level <= 10; ++level) {
                double q = psnr(p, levels[picture - 1][level - 1], whole);
                if (q > best_psnr) {
                    best_psnr = q;
                    best = Seen{picture, level};
                }
            }
        }
        EXPECT_GE(best_psnr, 26.0) << "snapshot " << i << " is one of the pictures, dimmed";
        seen.push_back(best);
    }
    // In order: the first picture at full level, its levels falling to (almost) black, the next
    // picture's levels rising to full; intermediate levels on both sides. (The plane is black
    // only while the next picture is decoded, less than a snapshot's step.)
    size_t i = 0;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].picture, 1);
    EXPECT_EQ(seen[0].level, 10);
    int last = 10, out_steps = 0, in_steps = 0;
    for (; i < seen.size() && seen[i].picture == 1; ++i) {
        EXPECT_LE(seen[i].level, last) << "the fade out darkens, snapshot " << i;
        if (seen[i].level > 0 && seen[i].level < 10) ++out_steps;
        last = seen[i].level;
    }
    EXPECT_LE(last, 2) << "the fade out ends dark";
    for (; i < seen.size() && seen[i].picture == 0; ++i) {
    }
    last = 0;
    for (; i < seen.size() && seen[i].picture == 2; ++i) {
        EXPECT_GE(seen[i].level, last) << "the fade in brightens, snapshot " << i;
        if (seen[i].level > 0 && seen[i].level < 10) ++in_steps;
        last = seen[i].level;
    }
    EXPECT_EQ(i, seen.size()) << "nothing after the next picture";
    EXPECT_GE(out_steps, 2) << "the fade out in steps";
    EXPECT_GE(in_steps, 2) << "the fade in in steps";
    EXPECT_EQ(last, 10) << "the next picture at full level";
}

}  // namespace play_screens_test

namespace play_screens_test {

// The player menu's 3D still (s3d): the external plane painted black, then the current
// picture's two views side by side on it, each at half its fitted width: a 1600 x 900 pair
// fitted to the 1920 x 1080 plane stands at x 160 (never enlarged), so the left view lies at
// x 80 and the right one at x 80 + 960, 800 wide each.
TEST_F(PlayScreens, ThePlayerMenus3DStillDrawsTheLeftViewInTheLeftHalfAndTheRightInTheRight) {
    make_card(0);
    if (HasFatalFailure()) return;
    auto view = [&](const char* name, int tone) {
        std::string ppm = (root_ / (std::string(name) + ".ppm")).string();
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n1600 900\n255\n";
        for (uint32_t y = 0; y < 900; ++y) {
            for (uint32_t x = 0; x < 1600; ++x) {
                unsigned char px[3] = {static_cast<unsigned char>((x * 255 / 1600 + tone) % 256),
                                       static_cast<unsigned char>(y * 255 / 900),
                                       static_cast<unsigned char>(tone == 0 ? 60 : 200)};
                out.write(reinterpret_cast<char*>(px), 3);
            }
        }
        out.close();
        std::string jpg = (root_ / (std::string(name) + ".jpg")).string();
        EXPECT_EQ(sh("cjpeg -quality 92 " + ppm + " >" + jpg), 0);
        return stlfix::read_file(jpg);
    };
    stlfix::Bytes left = view("left", 0), right = view("right", 128);
    stlfix::Mpo mpo = stlfix::build_mpo(left, right, 0x20020002, 0x00020002);
    std::string file = (root_ / "DSC00001.MPO").string();
    stlfix::write_file(file, mpo.file);
    ASSERT_EQ(sh("mcopy -i " + card() + " " + file + " ::DCIM/100VXDCF/"), 0);
    int status = run(std::string(kStart) + key("play", "2") + "testcmd playsrv s3d\nwait 3\nsnapshot tv.png external\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::string out = read_file(root_ / "stdout.txt");
    EXPECT_NE(out.find("YUV Fill Rect SUCCESS !!"), std::string::npos) << out;
    EXPECT_NE(out.find("[TESTCMD] PLAY_STILL_DrawS3DImage OK @ s3d_single"), std::string::npos);
    EXPECT_NE(out.find("[TESTCMD] case PLAY_EVENT_COMP_DRAW @ test_S3DSingleReqCB"), std::string::npos);
    EXPECT_EQ(out.find("[TESTCMD] APP_DbgLog_Err @ test_S3DSingleReqCB"), std::string::npos) << "the image was drawn";
    EXPECT_NE(out.find("[TESTCMD] YUV SWAP SUCCESS !! @ s3d_yuv_DispYuv_cb"), std::string::npos);
    Picture tv;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/tv.png").string(), &tv, &w, &h, &error)) << error;
    ASSERT_EQ(w, 1920u);
    ASSERT_EQ(h, 1080u);
    // Each view squeezed to half its width: djpeg's decode averaged in pairs of columns.
    auto psnr_half = [&](const char* name, uint32_t at_x) {
        std::string ppm = (root_ / (std::string(name) + "_ref.ppm")).string();
        if (sh("djpeg -ppm " + (root_ / (std::string(name) + ".jpg")).string() + " >" + ppm) != 0) return 0.0;
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        uint32_t rw = 0, rh = 0, max = 0;
        in >> magic >> rw >> rh >> max;
        in.get();
        std::vector<unsigned char> ref(size_t(rw) * rh * 3);
        in.read(reinterpret_cast<char*>(ref.data()), static_cast<std::streamsize>(ref.size()));
        double err = 0;
        size_t n = 0;
        for (uint32_t y = 0; y < 900; ++y) {
            for (uint32_t x = 0; x < 800; ++x) {
                uint32_t v = tv[size_t(90 + y) * 1920 + at_x + x];
                for (int c = 0; c < 3; ++c) {
                    double expected = (ref[(size_t(y) * rw + 2 * x) * 3 + c] + ref[(size_t(y) * rw + 2 * x + 1) * 3 + c]) / 2.0;
                    double d = double(v >> (16 - 8 * c) & 0xff) - expected;
                    err += d * d;
                    ++n;
                }
            }
        }
        err /= double(n);
        return err == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / err);
    };
    EXPECT_GE(psnr_half("left", 80), 30.0) << "the left view in the left half";
    EXPECT_GE(psnr_half("right", 1040), 30.0) << "the right view in the right half";
    EXPECT_LT(psnr_half("left", 1040), 20.0) << "the views are told apart";
    // Black round them: above the pictures and between the halves.
    size_t dark = 0;
    for (uint32_t x = 0; x < 1920; ++x) dark += (tv[size_t(40) * 1920 + x] & 0xF0F0F0) == 0 ? 1 : 0;
    for (uint32_t x = 880; x < 1040; ++x) dark += (tv[size_t(500) * 1920 + x] & 0xF0F0F0) == 0 ? 1 : 0;
    EXPECT_EQ(dark, 1920u + 160u);
}

}  // namespace play_screens_test

namespace play_screens_test {

// The panorama scroll: SET on a picture of one of the body's panorama sizes (4912 x 1080 here)
// scrolls a 1920 x 1080 window of it along its width, fitted into the panel (640 x 360 in the
// middle) under its number, place, date and battery, with the state, SET's guide and the
// position mark at the foot; SET pauses it where it stands and resumes it from there; at its end
// the single image shows the picture again.
class PanoramaScroll : public PlayScreens {
protected:
    static constexpr uint32_t kW = 4912, kH = 1080;
    // A card with `count` panoramas (their size in Exif too) and the body's panorama size of
    // `kind` (1 the first, 2 the second) set to theirs.
    void panorama_card(int count = 1, int kind = 1) {
        if (!have("exiftool")) GTEST_SKIP() << "exiftool missing";
        make_card(count, kW, kH);
        if (HasFatalFailure()) return;
        for (int n = 1; n <= count; ++n) {
            ASSERT_EQ(sh("exiftool -q -overwrite_original -ExifImageWidth=4912 -ExifImageHeight=1080 "
                         "-DateTimeOriginal='2026:12:15 10:30:00' " + jpeg(n) + " && mcopy -o -i " + card() + " " +
                         jpeg(n) + " ::DCIM/100VXDCF/"),
                      0);
        }
        std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app)
            << (kind == 1 ? "0110e800 30130000\n0110ea00 38040000\n" : "0110ec00 30130000\n0110ee00 38040000\n");
    }
    // djpeg's decode of the panorama, 0xRRGGBB row by row.
    std::vector<uint32_t> full_picture() {
        std::vector<uint32_t> out;
        std::string ppm = (root_ / "full.ppm").string();
        if (sh("djpeg -ppm " + jpeg(1) + " >" + ppm) != 0) return out;
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        uint32_t w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        in.get();
        if (w != kW || h != kH) return out;
        std::vector<unsigned char> raw(size_t(w) * h * 3);
        in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
        out.resize(size_t(w) * h);
        for (size_t i = 0; i < out.size(); ++i) out[i] = uint32_t(raw[3 * i]) << 16 | raw[3 * i + 1] << 8 | raw[3 * i + 2];
        return out;
    }
    // How well the panel's picture (every fourth pixel of its middle) matches the window of the
    // panorama at x, fitted to 640 x 360 at y 60.
    static double window_psnr(const Picture& p, const std::vector<uint32_t>& full, uint32_t x) {
        double err = 0;
        size_t n = 0;
        for (uint32_t py = 64; py < 416; py += 4) {
            for (uint32_t px = 16; px < 624; px += 4) {
                uint32_t v = p[size_t(py) * 640 + px];
                uint32_t r = full[size_t((py - 60) * 3 + 1) * kW + x + px * 3 + 1];
                for (int s = 0; s < 24; s += 8) {
                    double d = double(v >> s & 0xff) - double(r >> s & 0xff);
                    err += d * d;
                }
                ++n;
            }
        }
        err /= double(n) * 3;
        return err == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / err);
    }
    // The window's place the panel shows: the step of 64 that matches best (-1 none does).
    static int32_t window_at(const Picture& p, const std::vector<uint32_t>& full) {
        int32_t best = -1;
        double best_psnr = 30;
        for (uint32_t x = 0; x + 1920 <= kW; x += 64) {
            double q = window_psnr(p, full, x);
            if (q > best_psnr) {
                best_psnr = q;
                best = int32_t(x);
            }
        }
        return best;
    }
    // The position mark's left edge along its track at the foot (-1 not found).
    static int32_t mark_at(const Picture& p) {
        for (uint32_t x = 340; x < 616; ++x) {
            if (share_of(p, Rect{x, 448, 1, 8}, kCursor) > 0.9) return int32_t(x) - 340;
        }
        return -1;
    }
};

TEST_F(PanoramaScroll, SetScrollsAPanoramaPausesAndResumesItWhereItStood) {
    panorama_card();
    if (IsSkipped() || HasFatalFailure()) return;
    int status = run(std::string(kStart) + key("play", "2") + key("ENTER", "1.5") + "snapshot pano_run.png\nwait 0.1\n" +
                     "snapshot pano_run2.png\n" + key("ENTER", "1") + "snapshot pano_pause1.png\nwait 2\nsnapshot pano_pause2.png\n" +
                     key("ENTER", "1") + "snapshot pano_resume.png\nwait 0.1\nsnapshot pano_resume2.png\nwait 8\n" +
                     "snapshot pano_end.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<uint32_t> full = full_picture();
    ASSERT_EQ(full.size(), size_t(kW) * kH);
    Picture run = snapshot("pano_run.png"), pause1 = snapshot("pano_pause1.png");
    Picture pause2 = snapshot("pano_pause2.png"), resume = snapshot("pano_resume.png");
    // A snapshot can meet the panel while a frame of the moving window is being drawn into it
    // (on a busy host); the next one, a tenth of a second on, shows a whole frame.
    int32_t at_run = window_at(run, full);
    if (at_run < 0) {
        run = snapshot("pano_run2.png");
        at_run = window_at(run, full);
    }
    const int32_t at_pause = window_at(pause1, full);
    int32_t at_resume = window_at(resume, full);
    if (at_resume < 0) {
        resume = snapshot("pano_resume2.png");
        at_resume = window_at(resume, full);
    }
    EXPECT_GT(at_run, 0) << "the window moved along the picture";
    EXPECT_GE(at_pause, at_run);
    EXPECT_EQ(window_at(pause2, full), at_pause) << "paused, the window stands";
    EXPECT_GT(at_resume, at_pause) << "resumed from where it stood";
    EXPECT_LT(at_resume, int32_t(kW - 1920)) << "not yet at the end";
    // Black above and below the window; the texts along the top and the foot.
    EXPECT_GT(black_share(run, Rect{12, 12, 616, 4}), 0.95);
    EXPECT_GT(bright_share(run, Rect{24, 14, 140, 32}), 0.02) << "the number";
    EXPECT_GT(bright_share(run, Rect{24, 436, 160, 32}), 0.02) << "Scrolling";
    EXPECT_GT(share_of(run, Rect{188, 437, 64, 30}, 0x4A5A78), 0.3) << "SET's cap";
    // The mark stands at the window's share of the scroll (2992): its track is 276 long, the
    // mark 16.
    for (const auto& [p, at] : {std::pair{&run, at_run}, std::pair{&pause1, at_pause}, std::pair{&resume, at_resume}}) {
        const int32_t expected = at * 100 / 2992 * 260 / 100;
        EXPECT_NEAR(mark_at(*p), expected, 12) << at;
    }
    // The end: the single image of the picture again, with its information.
    Picture end = snapshot("pano_end.png");
    auto lit = [](uint32_t v) { return (v >> 16 & 0xff) + (v >> 8 & 0xff) + (v & 0xff) > 60; };
    EXPECT_GT(share_where(end, Rect{24, 215, 590, 40}, lit), 0.8) << "the picture across the panel";
    EXPECT_GT(black_share(end, Rect{24, 100, 590, 50}), 0.95) << "black above it";
    std::vector<Entered> all = entered();
    const Entered* scrolling = first(all, 8205);
    ASSERT_NE(scrolling, nullptr);
    const Entered* paused = first(all, 8206, scrolling->microseconds);
    ASSERT_NE(paused, nullptr);
    const Entered* again = first(all, 8205, paused->microseconds + 1);
    ASSERT_NE(again, nullptr) << "resumed";
    const Entered* ended = first(all, 8207, again->microseconds);
    ASSERT_NE(ended, nullptr) << "the scroll's end";
    EXPECT_NE(first(all, 7200, ended->microseconds), nullptr) << "the single image again";
}

// PLAY ends the scroll and the single image shows the panorama again; DEL while it scrolls
// pauses it and asks, and SET deletes the panorama: the single image of the one before follows.
TEST_F(PanoramaScroll, PlayEndsTheScrollAndDeleteRemovesThePanoramaFromTheCard) {
    panorama_card(2);
    if (IsSkipped() || HasFatalFailure()) return;
    int status = run(std::string(kStart) + key("play", "2") + key("ENTER", "1.5") + key("play", "3") + key("ENTER", "1.5") +
                     key("del", "2") + "snapshot pano_ask.png\n" + key("ENTER", "5") + "snapshot pano_after.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_FALSE(on_card_exists(2));
    EXPECT_TRUE(on_card_exists(1));
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    std::vector<Entered> all = entered();
    const Entered* scrolling = first(all, 8205);
    ASSERT_NE(scrolling, nullptr);
    const Entered* ended = first(all, 8207, scrolling->microseconds);
    ASSERT_NE(ended, nullptr) << "PLAY ends the scroll";
    const Entered* single = first(all, 7200, ended->microseconds);
    ASSERT_NE(single, nullptr) << "the single image";
    const Entered* again = first(all, 8205, single->microseconds);
    ASSERT_NE(again, nullptr) << "SET scrolls again";
    const Entered* paused = first(all, 8206, again->microseconds);
    ASSERT_NE(paused, nullptr) << "DEL pauses";
    const Entered* ask = first(all, 8210, paused->microseconds);
    ASSERT_NE(ask, nullptr) << "and asks";
    const Entered* progress = first(all, 8211, ask->microseconds);
    ASSERT_NE(progress, nullptr) << "SET deletes";
    const Entered* end = first(all, 8207, progress->microseconds);
    ASSERT_NE(end, nullptr);
    EXPECT_NE(first(all, 7200, end->microseconds), nullptr) << "the single image after the delete";
    // "Erase this image?" over the paused window; then the single image of the panorama left.
    Picture asked = snapshot("pano_ask.png");
    EXPECT_GT(bright_share(asked, Rect{150, 196, 340, 44}), 0.05) << "the question";
    EXPECT_LT(bright_share(asked, Rect{24, 436, 160, 32}), 0.01) << "the overlay dimmed under it";
    Picture after = snapshot("pano_after.png");
    auto lit = [](uint32_t v) { return (v >> 16 & 0xff) + (v >> 8 & 0xff) + (v & 0xff) > 60; };
    EXPECT_GT(share_where(after, Rect{24, 215, 590, 40}, lit), 0.8);
    EXPECT_GT(black_share(after, Rect{24, 100, 590, 50}), 0.95);
}

// A panorama of the second size shot along its width cannot be scrolled: SET changes to the
// panorama type, says so in a dialog without opening a scroll, and when the dialog has gone
// the single image shows the picture again.
TEST_F(PanoramaScroll, APanoramaOfTheSecondSizeAcrossSaysItCannotBeScrolled) {
    panorama_card(1, 2);
    if (IsSkipped() || HasFatalFailure()) return;
    int status = run(std::string(kStart) + key("play", "2") + key("ENTER", "1") + "snapshot pano_cannot.png\nwait 6\n" +
                     "snapshot pano_back.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    const Entered* prepare = first(all, 8201);
    ASSERT_NE(prepare, nullptr);
    const Entered* dialog = first(all, 8214, prepare->microseconds);
    ASSERT_NE(dialog, nullptr) << "the dialog";
    EXPECT_EQ(first(all, 8203, prepare->microseconds), nullptr) << "no scroll decoded";
    const Entered* end = first(all, 8207, dialog->microseconds);
    ASSERT_NE(end, nullptr);
    EXPECT_NE(first(all, 7200, end->microseconds), nullptr) << "the single image again";
    // "This image cannot be scrolled." in the middle of the panel.
    Picture cannot = snapshot("pano_cannot.png");
    EXPECT_GT(bright_share(cannot, Rect{100, 180, 440, 120}), 0.01) << "the dialog's text";
    Picture back = snapshot("pano_back.png");
    auto lit = [](uint32_t v) { return (v >> 16 & 0xff) + (v >> 8 & 0xff) + (v & 0xff) > 60; };
    EXPECT_GT(share_where(back, Rect{24, 215, 590, 40}, lit), 0.8);
}

// The zoom of a panorama: the application changes to its panorama type before the zoom draws
// and back to the playback type when PLAY leaves it; the keys magnify it there as anywhere.
TEST_F(PanoramaScroll, TheZoomOfAPanoramaRunsInThePanoramaTypeAndLeavesInThePlaybackOne) {
    panorama_card();
    if (IsSkipped() || HasFatalFailure()) return;
    int status = run(std::string(kStart) + key("play", "2") + key("AEL", "3") + "snapshot pano_zoom.png\n" + key("AEL", "3") +
                     "snapshot pano_zoom_in.png\n" + key("play", "3") + "snapshot pano_zoom_back.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    const Entered* top = first(all, 7220);
    ASSERT_NE(top, nullptr) << "the zoom";
    const Entered* idle = first(all, 7521, top->microseconds);
    ASSERT_NE(idle, nullptr) << "the zoom drawn";
    const Entered* back = first(all, 7200, idle->microseconds);
    ASSERT_NE(back, nullptr) << "the single image again";
    std::vector<std::pair<uint64_t, int>> zoom_types;
    for (const auto& [at, type] : app_changes()) {
        if (at >= top->microseconds) zoom_types.push_back({at, type});
    }
    ASSERT_GE(zoom_types.size(), 2u);
    EXPECT_EQ(zoom_types.front().second, 16);
    EXPECT_LE(zoom_types.front().first, idle->microseconds) << "before the zoom draws";
    EXPECT_EQ(zoom_types.back().second, 2);
    EXPECT_LE(zoom_types.back().first, back->microseconds) << "before the single image";
    for (size_t i = 1; i + 1 < zoom_types.size(); ++i) EXPECT_EQ(zoom_types[i].second, 16) << i;
    // The zoom shows a part of the picture over the whole panel, the next step less of it.
    Picture zoom = snapshot("pano_zoom.png"), in = snapshot("pano_zoom_in.png");
    auto lit = [](uint32_t v) { return (v >> 16 & 0xff) + (v >> 8 & 0xff) + (v & 0xff) > 60; };
    EXPECT_GT(share_where(zoom, Rect{0, 40, 640, 400}, lit), 0.9) << "the picture across the panel";
    EXPECT_GT(share_where(in, Rect{0, 40, 640, 400}, lit), 0.9);
    EXPECT_NE(zoom, in) << "magnified";
    // Back: the whole panorama across the middle, black above it.
    Picture end = snapshot("pano_zoom_back.png");
    EXPECT_GT(share_where(end, Rect{24, 215, 590, 40}, lit), 0.8);
    EXPECT_GT(black_share(end, Rect{24, 100, 590, 50}), 0.95);
}

// The power switch while it scrolls: the scroll stops and ends, the application changes back
// and the camera powers off.
TEST_F(PanoramaScroll, ThePowerSwitchEndsTheScrollAndPowersOff) {
    panorama_card();
    if (IsSkipped() || HasFatalFailure()) return;
    int status = run(std::string(kStart) + key("play", "2") + key("ENTER", "1.5") + "dial main off\nwait 5\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    const Entered* scrolling = first(all, 8205);
    ASSERT_NE(scrolling, nullptr);
    const Entered* end = first(all, 8207, scrolling->microseconds);
    ASSERT_NE(end, nullptr) << "the scroll's end";
    EXPECT_NE(first(all, 8215, end->microseconds), nullptr) << "the change of screen";
    // The top module's power-off state, and no single image before it.
    auto off = std::find_if(all.begin(), all.end(), [&](const Entered& e) {
        return e.type == 1 && e.state == 182 && e.microseconds >= end->microseconds;
    });
    ASSERT_NE(off, all.end()) << "powered off";
    EXPECT_EQ(first(all, 7200, end->microseconds), nullptr) << "not the single image";
}

}  // namespace play_screens_test

namespace play_screens_test {

// The 3D view and the 3D slideshow: the playback menu's 3D Viewing opens the 3D dialog; SET
// searches the card from the picture shown for the next 3D picture (a two-picture file) and
// draws its two views side by side on the external output; the right and left keys search
// on, round the card.
class View3D : public PlayScreens {
protected:
    // A card of JPEGs (J) and 3D pictures (M) in this order, DSC00001 first. The 3D pictures
    // tell each other apart by their views' blue: the first's left view is dark and its right
    // light, the second's the other way round, and so on.
    void card_3d(const std::string& kinds) {
        make_card(0);
        if (HasFatalFailure()) return;
        std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << "0113c100 01\n";
        int mpo = 0;
        for (size_t i = 0; i < kinds.size(); ++i) {
            const int n = int(i) + 1;
            auto picture = [&](const std::string& name, uint32_t w, uint32_t h, int blue) {
                std::string ppm = (root_ / (name + ".ppm")).string();
                std::ofstream out(ppm, std::ios::binary);
                out << "P6\n" << w << " " << h << "\n255\n";
                for (uint32_t y = 0; y < h; ++y) {
                    for (uint32_t x = 0; x < w; ++x) {
                        unsigned char px[3] = {static_cast<unsigned char>((x * 255 / w + n * 37) % 256),
                                               static_cast<unsigned char>(y * 255 / h), static_cast<unsigned char>(blue)};
                        out.write(reinterpret_cast<char*>(px), 3);
                    }
                }
                out.close();
                std::string jpg = (root_ / (name + ".jpg")).string();
                EXPECT_EQ(sh("cjpeg -quality 92 " + ppm + " >" + jpg), 0);
                return jpg;
            };
            char name[32];
            if (kinds[i] == 'M') {
                const bool even = mpo++ % 2 == 0;
                stlfix::Bytes left = stlfix::read_file(picture("left", 1600, 900, even ? kDark : kLight));
                stlfix::Bytes right = stlfix::read_file(picture("right", 1600, 900, even ? kLight : kDark));
                std::snprintf(name, sizeof name, "DSC%05d.MPO", n);
                stlfix::write_file((root_ / name).string(), stlfix::build_mpo(left, right, 0x20020002, 0x00020002).file);
            } else {
                std::snprintf(name, sizeof name, "DSC%05d.JPG", n);
                std::filesystem::rename(picture("plain", 640, 480, 128), root_ / name);
            }
            ASSERT_EQ(sh("mcopy -i " + card() + " " + (root_ / name).string() + " ::DCIM/100VXDCF/"), 0);
        }
    }
    static constexpr int kDark = 40, kLight = 220;
    // The blue of the external output's left and right views (-1 without a snapshot).
    std::array<double, 2> views(const std::string& name) {
        Picture tv;
        uint32_t w = 0, h = 0;
        std::string error;
        if (!sim::display_read_png((root_ / "root" / name).string(), &tv, &w, &h, &error) || w != 1920 || h != 1080) {
            return {-1, -1};
        }
        auto blue = [&](uint32_t x0) {
            double sum = 0;
            size_t count = 0;
            for (uint32_t y = 200; y < 880; y += 8) {
                for (uint32_t x = x0; x < x0 + 560; x += 8) {
                    sum += tv[size_t(y) * 1920 + x] & 0xff;
                    ++count;
                }
            }
            return sum / double(count);
        };
        return {blue(200), blue(1160)};
    }
    // Which 3D picture the external output shows: 0 the first (dark, light), 1 the second,
    // -1 neither.
    int shown(const std::string& name) {
        std::array<double, 2> b = views(name);
        if (std::abs(b[0] - kDark) < 25 && std::abs(b[1] - kLight) < 25) return 0;
        if (std::abs(b[0] - kLight) < 25 && std::abs(b[1] - kDark) < 25) return 1;
        return -1;
    }
    // The playback menu's 3D Viewing, its ninth item.
    static std::string open_3d_viewing() {
        std::string walk = key("menu", "1") + key("ENTER", "1");
        for (int i = 0; i < 8; ++i) walk += key("down");
        return walk + key("ENTER", "2");
    }
    int count(const std::vector<Entered>& all, int state) {
        return int(std::count_if(all.begin(), all.end(), [&](const Entered& e) { return e.type == kTypePlay && e.state == state; }));
    }
};

// From the newest picture (a JPEG) the search goes round to the first 3D picture; right steps
// to the second, right again round the card to the first, left back to the second; PLAY ends
// in the single image of the 3D picture shown.
TEST_F(View3D, TheMenusViewingOpensThe3DDialogAndTheKeysStepFromOne3DPictureToTheNextRoundTheCard) {
    card_3d("JMJMJ");
    if (HasFatalFailure()) return;
    int status = run(std::string(kStart) + key("play", "2") + open_3d_viewing() + "snapshot s3d_dialog.png\n" +
                         key("ENTER", "3") + "snapshot s3d_first.png external\nsnapshot s3d_panel.png\n" +
                         key("right", "3") + "snapshot s3d_second.png external\n" + key("right", "3") +
                         "snapshot s3d_round.png external\n" + key("left", "3") + "snapshot s3d_back.png external\n" +
                         key("play", "3") + "snapshot s3d_one.png\nend\n",
                     90);
    ASSERT_EQ(status, 0) << err();
    EXPECT_GT(bright_share(snapshot("s3d_dialog.png"), Rect{120, 160, 400, 160}), 0.02) << "the 3D dialog";
    EXPECT_EQ(shown("s3d_first.png"), 0);
    EXPECT_EQ(shown("s3d_second.png"), 1);
    EXPECT_EQ(shown("s3d_round.png"), 0) << "round the card";
    EXPECT_EQ(shown("s3d_back.png"), 1);
    std::vector<Entered> all = entered();
    const Entered* dialog = first(all, 7343);
    ASSERT_NE(dialog, nullptr);
    const Entered* start = first(all, 7340, dialog->microseconds);
    ASSERT_NE(start, nullptr);
    EXPECT_NE(first(all, 8406, start->microseconds), nullptr) << "the 3D view's idle";
    EXPECT_EQ(count(all, 8404), 3) << "a search for each key";
    const Entered* change = first(all, 7347, start->microseconds);
    ASSERT_NE(change, nullptr);
    EXPECT_NE(first(all, 7401, change->microseconds) != nullptr ? first(all, 7401, change->microseconds)
                                                               : first(all, 7421, change->microseconds),
              nullptr)
        << "the single image again";
}

}  // namespace play_screens_test
namespace play_screens_test {

// A card with one 3D picture: right searches the whole card round and finds the same picture
// again, which is drawn again.
TEST_F(View3D, TheOnly3DPictureIsFoundAgainAfterAFullRound) {
    card_3d("JMJ");
    if (HasFatalFailure()) return;
    int status = run(std::string(kStart) + key("play", "2") + open_3d_viewing() + key("ENTER", "3") +
                         "snapshot s3d_only.png external\n" + key("right", "3") + "snapshot s3d_again.png external\n" +
                         key("left", "3") + "snapshot s3d_left.png external\nend\n",
                     90);
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(shown("s3d_only.png"), 0);
    EXPECT_EQ(shown("s3d_again.png"), 0);
    EXPECT_EQ(shown("s3d_left.png"), 0);
    std::vector<Entered> all = entered();
    EXPECT_EQ(count(all, 8404), 2) << "one search a key";
    EXPECT_EQ(count(all, 8402), 3) << "drawn again after each";
    EXPECT_EQ(count(all, 8406), 3);
    EXPECT_EQ(first(all, 7809), nullptr) << "no message";
}

// The 3D slideshow of one pass (the slideshow screen's 3D image type with the TV on the
// cable, repeat Off, 3 s): from the newest picture (a JPEG) it goes round to the first 3D
// picture, shows the second after the interval, then the first again, where the one pass
// ends: the single image after that picture's interval.
TEST_F(View3D, TheSlideshowOfOnePassEndsWhenItIsBackAtItsFirstPicture) {
    card_3d("JMJMJ");
    if (HasFatalFailure()) return;
    std::ofstream(root_ / "root/nv/bkup.txt", std::ios::app) << "0210a700 03\n0211a700 03\n0210a900 01\n0211a900 01\n";
    // The slideshow screen opens on Repeat; down twice to the image type, 3D, then start.
    int status = run(std::string(kStart) + key("play", "2") + "hdmi plug varied:10\nwait 4\n" + key("menu", "1") +
                         key("ENTER", "1") + key("down", "1") + key("ENTER", "2") + key("down", "1") + key("down", "1") +
                         key("ENTER", "1") + key("down", "1") + key("ENTER", "1") + key("del", "1.5") +
                         key("ENTER", "2.5") + "snapshot s3d_slide_first.png external\nwait 3\n" +
                         "snapshot s3d_slide_second.png external\nwait 3\nsnapshot s3d_slide_again.png external\n" +
                         "wait 3\nend\n",
                     90);
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(shown("s3d_slide_first.png"), 0);
    EXPECT_EQ(shown("s3d_slide_second.png"), 1);
    EXPECT_EQ(shown("s3d_slide_again.png"), 0);
    std::vector<Entered> all = entered();
    std::vector<uint64_t> idle;
    for (const Entered& e : all)
        if (e.type == kTypePlay && e.state == 8607) idle.push_back(e.microseconds);
    ASSERT_EQ(idle.size(), 3u) << "the first, the second, the first again";
    for (size_t i = 1; i < idle.size(); ++i) EXPECT_NEAR(double(idle[i] - idle[i - 1]) / 1e6, 3.0, 0.3) << i;
    const Entered* one = first(all, 7200, idle.back());
    ASSERT_NE(one, nullptr) << "the single image after the pass";
    EXPECT_NEAR(double(one->microseconds - idle.back()) / 1e6, 3.0, 0.3);
}

// A card without 3D pictures: the search looks at all of them and the playback dialog says
// "No 3D images."; SET on it goes back to the single image.
TEST_F(View3D, ACardWithout3DPicturesSaysSoAndSetGoesBackToTheSingleImage) {
    card_3d("JJJ");
    if (HasFatalFailure()) return;
    int status = run(std::string(kStart) + key("play", "2") + open_3d_viewing() + key("ENTER", "3") + "snapshot s3d_none.png\n" +
                         key("ENTER", "3") + "snapshot s3d_none_back.png\nend\n",
                     90);
    ASSERT_EQ(status, 0) << err();
    std::vector<Entered> all = entered();
    const Entered* start = first(all, 7340);
    ASSERT_NE(start, nullptr);
    const Entered* message = first(all, 7809, start->microseconds);
    ASSERT_NE(message, nullptr) << "the playback dialog's message";
    EXPECT_EQ(first(all, 8402), nullptr) << "nothing drawn";
    EXPECT_GT(bright_share(snapshot("s3d_none.png"), Rect{120, 160, 400, 160}), 0.01) << "the message";
    const Entered* one = first(all, 7401, message->microseconds);
    if (one == nullptr) one = first(all, 7421, message->microseconds);
    EXPECT_NE(one, nullptr) << "the single image again";
    EXPECT_LT(bright_share(snapshot("s3d_none_back.png"), Rect{120, 200, 400, 80}), 0.5);
}

}  // namespace play_screens_test

namespace play_screens_test {

// The HDMI TV on the cable in playback: the output layer mutes, changes the display device,
// has the single image drawn again for the TV and unmutes (its states 1202, 1203, 1204,
// 1205 and 1207); the picture is then on the external output, fitted into 1920 x 1080
// (1440 x 1080 in the middle, black beside it). Pulling the cable runs the layer again and
// the picture comes back to the panel, where the keys step on.
class HdmiPlay : public PlayScreens {
protected:
    static constexpr int kTypeHdmi = 25;
    // The layer's states in their order of entry.
    std::vector<int> layer_states() {
        std::vector<int> out;
        for (const Entered& e : entered())
            if (e.type == kTypeHdmi) out.push_back(e.state);
        return out;
    }
    // The TV's picture averaged in blocks of 9 x 9 against djpeg's decode of picture `n` at a
    // quarter (160 x 120 for 1440 x 1080), and the share of black beside the picture.
    double tv_psnr(const std::string& name, int n) {
        Picture tv;
        uint32_t w = 0, h = 0;
        std::string error;
        if (!sim::display_read_png((root_ / "root" / name).string(), &tv, &w, &h, &error) || w != 1920 || h != 1080) return 0;
        Picture ref = reference(n, 4, Rect{0, 0, 160, 120});
        double err = 0;
        for (uint32_t by = 0; by < 120; ++by) {
            for (uint32_t bx = 0; bx < 160; ++bx) {
                for (int s = 0; s < 24; s += 8) {
                    double sum = 0;
                    for (uint32_t y = 0; y < 9; ++y)
                        for (uint32_t x = 0; x < 9; ++x) sum += tv[size_t(by * 9 + y) * 1920 + 240 + bx * 9 + x] >> s & 0xff;
                    double d = sum / 81 - double(ref[size_t(by) * 640 + bx] >> s & 0xff);
                    err += d * d;
                }
            }
        }
        err /= 160.0 * 120 * 3;
        return err == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / err);
    }
    double tv_black_beside(const std::string& name) {
        Picture tv;
        uint32_t w = 0, h = 0;
        std::string error;
        if (!sim::display_read_png((root_ / "root" / name).string(), &tv, &w, &h, &error) || w != 1920 || h != 1080) return 0;
        size_t black = 0;
        for (uint32_t y = 0; y < 1080; y += 4) {
            for (uint32_t x = 0; x < 240; x += 4) {
                black += channels(tv[size_t(y) * 1920 + x], 15, false) ? 1 : 0;
                black += channels(tv[size_t(y) * 1920 + 1680 + x], 15, false) ? 1 : 0;
            }
        }
        return double(black) / (2.0 * 270 * 60);
    }
};

TEST_F(HdmiPlay, ATvPluggedInPlaybackShowsThePictureAndPullingItGivesThePanelBack) {
    make_card(3);
    int status = run(std::string(kStart) + key("play", "2") + "hdmi plug varied:10\nwait 4\nsnapshot tv.png external\n" +
                     "hdmi unplug\nwait 4\n" + key("right", "2") + "snapshot back.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    const std::vector<int> once = {1202, 1203, 1204, 1205, 1207};
    std::vector<int> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(layer_states(), twice) << "the layer's run at the plug and at the unplug";
    EXPECT_GE(tv_psnr("tv.png", 3), 30.0) << "the newest picture on the TV";
    EXPECT_GT(tv_black_beside("tv.png"), 0.99);
    EXPECT_GE(psnr(snapshot("back.png"), reference(1, 1, Rect{0, 0, 640, 480}), kPicture), 30.0) << "the panel again";
}

}  // namespace play_screens_test
namespace play_screens_test {

// The pictures left in the card's folders (by mdir's bare listing).
static int pictures_on(const std::string& card) {
    std::string list = (std::filesystem::path(card).parent_path() / "pictures.txt").string();
    if (std::system(("mdir -/ -b -i " + card + " ::DCIM >" + list + " 2>/dev/null").c_str()) != 0) return -1;
    std::ifstream in(list);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.size() > 4 && line.compare(line.size() - 4, 4, ".JPG") == 0;
    return count;
}

// DEL in the auto review shows the shot in the single image with the delete question over it;
// SET there answers it: the shot is gone from the card, which stays sound.
TEST_F(AutoReview, DeleteInTheReviewThenSetRemovesTheShotFromTheCard) {
    review_card(5, 2);
    int status = run(std::string(kStart) + "shoot 1\nwait 1\n" + key("del", "2") + "snapshot ask.png\n" +
                     key("ENTER", "3") + "snapshot after.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(pictures_on(card()), 2) << "the two pictures before the shot stay";
    EXPECT_TRUE(on_card_exists(1));
    EXPECT_TRUE(on_card_exists(2));
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    std::vector<Entered> all = entered();
    const Entered* review = first(all, kReviewIdle);
    ASSERT_NE(review, nullptr);
    EXPECT_NE(first(all, 7431, review->microseconds), nullptr) << "the delete question in the single image";
    EXPECT_EQ(first(all, 7220, review->microseconds), nullptr) << "SET opened no zoom";
    // The question over the dimmed shot; then the picture before it.
    EXPECT_GT(bright_share(snapshot("ask.png"), Rect{180, 200, 280, 36}), 0.03) << "the question";
    EXPECT_GE(psnr(snapshot("after.png"), reference(2, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
}

// A second DEL while "Erase this image?" is open (pressed faster than the question is read) is
// not an answer: the dialog keeps the key, the question stays with its focus on Enter, LEFT
// still moves the focus to Cancel, nothing is deleted, and the power switch then suspends the
// camera, which spent little processor time over its 12 s. The review and the question are
// drawn clear of the edges near them: the date line, the captions and their frames.
TEST_F(AutoReview, ASecondDeleteKeepsTheQuestionOpenAndThePowerSwitchStillSuspends) {
    review_card(2, 1);
    auto focus_on = [](const Picture& p, uint32_t x) { return share_of(p, Rect{x, 312, 100, 4}, 0xEE7711) > 0.9; };
    constexpr uint32_t kCancel = 125, kEnter = 270;
    struct rusage before {};
    getrusage(RUSAGE_CHILDREN, &before);
    int status = run(std::string(kStart) + "shoot 1\nwait 0.4\nsnapshot review.png\nwait 0.4\n" + key("del", "1") + key("del", "5") + "snapshot again.png\n" +
                     key("left", "1") + "snapshot left.png\npoweroff\n");
    struct rusage after {};
    getrusage(RUSAGE_CHILDREN, &after);
    ASSERT_EQ(status, 0) << "the camera suspends at the power switch\n" << err();
    const double seconds = double(after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec - before.ru_stime.tv_sec);
    EXPECT_LT(seconds, 20.0) << "processor time of the camera";
    std::vector<Entered> all = entered();
    const Entered* review = first(all, kReviewIdle);
    ASSERT_NE(review, nullptr);
    const Entered* ask = first(all, kDeleteQuestion, review->microseconds);
    ASSERT_NE(ask, nullptr) << "the question over the shot";
    EXPECT_EQ(first(all, kDeleteQuestion, ask->microseconds + 1), nullptr) << "asked once";
    EXPECT_EQ(first(all, kDeleteProgress, review->microseconds), nullptr) << "no delete ran";
    Picture again = snapshot("again.png"), left = snapshot("left.png");
    EXPECT_GT(bright_share(again, Rect{180, 200, 280, 36}), 0.03) << "the question stays";
    EXPECT_TRUE(focus_on(again, kEnter));
    EXPECT_FALSE(focus_on(again, kCancel));
    EXPECT_TRUE(focus_on(left, kCancel)) << "the dialog still takes its keys";
    EXPECT_FALSE(focus_on(left, kEnter));
    // "Cancel" ends well before the frame round "Enter" (x 250) begins, and "Enter" inside it.
    EXPECT_EQ(bright_share(again, Rect{234, 318, 16, 28}), 0.0) << "Cancel reaches the frame round Enter";
    EXPECT_EQ(bright_share(left, Rect{374, 318, 16, 28}), 0.0) << "Enter reaches its frame's right side";
    // The shooting date stands inside the shot's lower edge (a 3:2 shot ends at y 453), not
    // across it onto the black below.
    EXPECT_EQ(bright_share(snapshot("review.png"), Rect{352, 454, 272, 14}), 0.0) << "the date across the edge";
    EXPECT_EQ(pictures_on(card()), 2) << "the picture and the shot";
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
}

// The delete key on a locked card: the card's message, closed by one SET; the arrows step at
// once after it, and the picture stays.
TEST_F(PlayScreens, ALockedCardsDeleteMessageClosesWithOneSetAndTheArrowsStepAtOnce) {
    make_card(3);
    int status = run(std::string("card vx wp on\n") + kStart + key("play", "2") + key("del", "1") + "snapshot locked.png\n" +
                     key("ENTER") + "snapshot closed.png\n" + key("right", "1.5") + "snapshot first.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_TRUE(on_card_exists(3));
    const Rect message{200, 180, 240, 70};
    EXPECT_GT(bright_share(snapshot("locked.png"), message), 0.03) << "Card is locked. Cannot delete.";
    EXPECT_GE(psnr(snapshot("closed.png"), reference(3, 1, Rect{0, 0, 640, 480}), kPicture), 30.0) << "one SET";
    EXPECT_GE(psnr(snapshot("first.png"), reference(1, 1, Rect{0, 0, 640, 480}), kPicture), 30.0) << "RIGHT at once";
}

// The menu's folder view of a folder of three pictures shows all three on its page, the
// cells after them black.
TEST_F(PlayScreens, TheFolderViewOfAFolderOfThreeShowsEachOfThem) {
    make_card(3);
    std::string menu = key("menu", "2") + key("ENTER", "1") + key("down") + key("down") + key("down") +
                       key("down", "1") + key("ENTER", "3");
    int status = run(std::string(kStart) + key("play", "2") + menu + "snapshot folder.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    Picture folder = snapshot("folder.png");
    for (int c = 0; c < 3; ++c) EXPECT_GE(psnr(folder, reference(c + 1, 4, kCells[c]), kCells[c]), 30.0) << "cell " << c;
    for (int c = 3; c < 6; ++c) EXPECT_GT(black_share(folder, kCells[c]), 0.99) << "cell " << c;
}

// An empty card's playback says "No images." and keeps saying it, past the message's own
// time, until a key leaves; PLAY then returns to shooting.
TEST_F(PlayScreens, AnEmptyCardKeepsSayingNoImages) {
    make_card(0);
    int status = run(std::string(kStart) + key("play", "1") + "snapshot soon.png\nwait 4\nsnapshot later.png\n" +
                     key("play", "2") + "end\n");
    ASSERT_EQ(status, 0) << err();
    const Rect message{220, 230, 200, 40};
    for (const char* page : {"soon.png", "later.png"}) EXPECT_GT(bright_share(snapshot(page), message), 0.05) << page;
    std::vector<Entered> all = entered();
    const Entered* dialog = first(all, 7804);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(first(all, 7802, dialog->microseconds), nullptr) << "PLAY left the dialog screen";
}

// The two-button confirmations show their focus: "Erase this image?" starts on Enter, LEFT
// moves it to Cancel and RIGHT back (each drawn anew), and SET acts on the focused button:
// on Cancel the picture stays. Deleting a whole folder starts on Cancel: SET there keeps the
// folder; RIGHT and SET delete it.
TEST_F(PlayScreens, TheConfirmationsFocusMovesWithTheArrowsAndSetActsOnTheFocusedButton) {
    make_card(3);
    int status = run(std::string(kStart) + key("play", "2") + key("del", "1") + "snapshot enter.png\n" + key("left", "1") +
                     "snapshot cancel.png\n" + key("right", "1") + "snapshot enter_again.png\n" + key("left", "1") +
                     key("ENTER", "2") + "snapshot kept.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(pictures_on(card()), 3) << "SET on Cancel deleted nothing";
    // The focus frames the key under it: Cancel on the left (110..250), Enter beside it.
    const Rect cancel_edge{110, 312, 140, 4}, enter_edge{250, 312, 140, 4};
    Picture enter = snapshot("enter.png"), cancel = snapshot("cancel.png");
    EXPECT_GT(share_of(enter, enter_edge, kCursor), 0.9);
    EXPECT_LT(share_of(enter, cancel_edge, kCursor), 0.1);
    EXPECT_GT(share_of(cancel, cancel_edge, kCursor), 0.9);
    EXPECT_LT(share_of(cancel, enter_edge, kCursor), 0.1);
    EXPECT_GE(psnr(snapshot("enter_again.png"), enter, kPanel), 40.0) << "RIGHT: the first look again";
    EXPECT_GE(psnr(snapshot("kept.png"), reference(3, 1, Rect{0, 0, 640, 480}), kPicture), 30.0) << "the picture shown";

    // The playback menu's Delete, All in Folder: its question starts on Cancel.
    std::string all_in_folder = key("menu", "1") + key("ENTER", "1") + key("ENTER", "1") + key("down", "1") + key("ENTER", "1");
    status = run(std::string(kStart) + key("play", "2") + all_in_folder + "snapshot folder_cancel.png\n" + key("ENTER", "2") +
                 "snapshot folder_kept.png\n" + all_in_folder + key("right", "1") + "snapshot folder_enter.png\n" +
                 key("ENTER", "4") + "end\n", 90);
    ASSERT_EQ(status, 0) << err();
    // SET on Cancel: back in playback, on the newest picture.
    EXPECT_GE(psnr(snapshot("folder_kept.png"), reference(3, 1, Rect{0, 0, 640, 480}), kPicture), 30.0);
    const Rect right_edge{390, 312, 140, 4};
    Picture folder_cancel = snapshot("folder_cancel.png"), folder_enter = snapshot("folder_enter.png");
    EXPECT_GT(share_of(folder_cancel, cancel_edge, kCursor), 0.9);
    EXPECT_LT(share_of(folder_cancel, right_edge, kCursor), 0.1);
    EXPECT_GT(share_of(folder_enter, right_edge, kCursor), 0.9);
    EXPECT_LT(share_of(folder_enter, cancel_edge, kCursor), 0.1);
    EXPECT_EQ(pictures_on(card()), 0) << "RIGHT and SET deleted the folder's pictures";
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
}

}  // namespace play_screens_test
namespace play_screens_test {

// The index's line below the grid names the picture under the cursor with its whole size: a
// shot of 4272 x 2848 reads "4272x2848" between its number and the count, not cut after its
// eighth character.
TEST_F(PlayScreens, TheIndexShowsTheWholeSizeOfALargePicture) {
    make_card(0);
    int status = run(std::string(kStart) + "shoot 1\nwait 2\n" + key("play", "2") + key("exp_bias", "2") + "snapshot index.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    Picture index = snapshot("index.png");
    // The text's columns between the number (ending before 250) and the count (from 452).
    int32_t first = -1, last = -1;
    for (uint32_t x = 250; x < 450; ++x) {
        if (share_where(index, Rect{x, 424, 1, 28}, [](uint32_t v) { return channels(v, 160, true); }) > 0) {
            if (first < 0) first = int32_t(x);
            last = int32_t(x);
        }
    }
    ASSERT_GE(first, 0) << "the size drawn";
    EXPECT_GE(last - first + 1, 152) << "nine characters of the font: " << first << ".." << last;
}

}  // namespace play_screens_test
