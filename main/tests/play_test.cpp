// camera_main and still play: a shot, or a file another program made, comes back on the
// panel through the still-play server (driven from the test FIFO, the playback screens
// being not there yet), decoded by the companion as djpeg decodes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "sim/display/display.h"

namespace {

// A window of a picture: x, y, width, height (width 0: the whole picture).
struct Window {
    uint32_t x, y, w, h;
};

class StillPlay : public CameraRun {
protected:
    std::string image() { return (root_ / "root/media/card.img").string(); }
    void fresh_card() {
        std::filesystem::create_directories(root_ / "root/media");
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    }
    // The largest picture still play draws: 8000 x 6000 (the backup items hold them on a
    // real camera).
    void seed_limits() {
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << "0110f000 401f0000\n0110d200 70170000\n";
    }
    // The test client's lines on the standard output, in order.
    std::vector<std::string> play_lines() {
        std::vector<std::string> out;
        std::istringstream in(read_file(root_ / "stdout.txt"));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("[TESTCMD] PLAY_EVENT", 0) == 0 || line.rfind("[TESTCMD] zoom", 0) == 0) out.push_back(line);
        }
        return out;
    }
    // In log order: the file server's cache requests (start 0x800E, add memory 0x8010) and
    // the still-play server's pipeline steps (0x87000002 read start .. 0x87000005 decode
    // done), as "F800E" and "P87000002".
    std::vector<std::string> cache_and_play_steps() {
        std::vector<std::string> out;
        for (const posix::BlogRecord& r : blog("event")) {
            const std::vector<uint8_t>& b = r.bytes;
            if (b.size() < 7) continue;
            uint16_t id = uint16_t(b[1] | b[2] << 8);
            uint32_t code = uint32_t(b[3]) | uint32_t(b[4]) << 8 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 24;
            char text[16];
            if (b[0] == 1 && id == 0x91 && (code == 0x800E || code == 0x8010)) {
                std::snprintf(text, sizeof text, "F%04X", code);
                out.push_back(text);
            } else if (id == 137 && code >= 0x87000002 && code <= 0x87000005) {
                std::snprintf(text, sizeof text, "P%08X", code);
                out.push_back(text);
            }
        }
        return out;
    }
    // djpeg's decode of `jpeg` (or of its window `crop`), box-filtered into `w` x `h` at
    // (x, y) of a black 640 x 480 picture: what the panel should show.
    std::vector<uint32_t> reference(const std::string& jpeg, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                    Window crop = Window{0, 0, 0, 0}) {
        std::string ppm = (root_ / "ref.ppm").string();
        if (sh("djpeg -ppm " + jpeg + " >" + ppm) != 0) return {};
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        uint32_t pw = 0, ph = 0, max = 0;
        in >> magic >> pw >> ph >> max;
        in.get();
        if (magic != "P6" || pw == 0 || ph == 0 || max != 255) return {};
        std::vector<uint8_t> src(size_t(pw) * ph * 3);
        in.read(reinterpret_cast<char*>(src.data()), std::streamsize(src.size()));
        uint32_t stride = pw;
        if (crop.w != 0 && crop.x + crop.w <= pw && crop.y + crop.h <= ph) {
            src.erase(src.begin(), src.begin() + (size_t(crop.y) * pw + crop.x) * 3);
            pw = crop.w;
            ph = crop.h;
        }
        std::vector<uint32_t> out(size_t(640) * 480, 0);
        for (uint32_t dy = 0; dy < h && y + dy < 480; ++dy) {
            uint32_t sy0 = dy * ph / h, sy1 = std::max(sy0 + 1, (dy + 1) * ph / h);
            for (uint32_t dx = 0; dx < w && x + dx < 640; ++dx) {
                uint32_t sx0 = dx * pw / w, sx1 = std::max(sx0 + 1, (dx + 1) * pw / w);
                uint64_t sum[3] = {0, 0, 0}, n = 0;
                for (uint32_t sy = sy0; sy < sy1; ++sy) {
                    for (uint32_t sx = sx0; sx < sx1; ++sx) {
                        for (int c = 0; c < 3; ++c) sum[c] += src[(size_t(sy) * stride + sx) * 3 + c];
                        ++n;
                    }
                }
                out[size_t(y + dy) * 640 + x + dx] = uint32_t(sum[0] / n) << 16 | uint32_t(sum[1] / n) << 8 | uint32_t(sum[2] / n);
            }
        }
        return out;
    }
    std::vector<uint32_t> snapshot(const std::string& name) {
        std::vector<uint32_t> rgb;
        uint32_t width = 0, height = 0;
        std::string error;
        EXPECT_TRUE(sim::display_read_png((root_ / "root" / name).string(), &rgb, &width, &height, &error)) << error;
        EXPECT_EQ(width, 640u);
        EXPECT_EQ(height, 480u);
        return rgb;
    }
    // Over the picture's rectangle `r` of the panel (its whole by default) inside the top
    // scene's frame of 12 pixels, between the single image's information texts along the top
    // (two rows: the number, place and battery; the card and the playback mark) and its
    // shooting data along the foot (the OSD over the picture). Outside the rectangle
    // the plane keeps what was drawn before: clearing it is the playback screens' part.
    static double psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                       Window r = Window{0, 0, 640, 480}) {
        constexpr uint32_t kFrame = 12, kInfo = 92, kFoot = 388;
        if (a.size() != b.size() || a.size() != size_t(640) * 480) return 0;
        const uint32_t x0 = std::max(kFrame, r.x), x1 = std::min(640 - kFrame, r.x + r.w);
        const uint32_t y0 = std::max(kInfo, r.y), y1 = std::min(kFoot, r.y + r.h);
        if (x1 <= x0 || y1 <= y0) return 0;
        return sim::display_psnr(a.data(), b.data(), 640, x0, y0, x1 - x0, y1 - y0);
    }
    // A cjpeg picture with detail in both directions and colour that tells its corners
    // apart, at `base`.jpg.
    void make_picture(const std::string& base, uint32_t width, uint32_t height) {
        std::ofstream ppm(base + ".ppm", std::ios::binary);
        ppm << "P6\n" << width << " " << height << "\n255\n";
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                unsigned char px[3] = {static_cast<unsigned char>(x * 255 / width),
                                       static_cast<unsigned char>(y * 255 / height),
                                       static_cast<unsigned char>(128 + 100 * std::sin(x / 37.0) * std::cos(y / 41.0))};
                ppm.write(reinterpret_cast<char*>(px), 3);
            }
        }
        ppm.close();
        ASSERT_EQ(sh("cjpeg -quality 90 " + base + ".ppm >" + base + ".jpg"), 0);
    }
    static constexpr const char* kStart = "insert card vx card.img\n"
                                          "wait mark \"drawsrv\" 10\n"
                                          "wait 2\n"
                                          "avcapt ignore 0x08203801\n";
    // The play key: the camera changes to playback, where the file server gets its cache.
    static std::string play_mode() { return key("play", "2", "0.3"); }
};

TEST_F(StillPlay, AShotComesBackOnThePanelAsDjpegDecodesIt) {
    for (const char* tool : {"mkfs.fat", "mcopy", "djpeg"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card();
    seed_limits();
    int status = run(std::string(kStart) +
                     "shoot 1\n"
                     "wait 2\n" +
                     play_mode() +
                     "testcmd playsrv decode\n"
                     "wait 2\n"
                     "snapshot play.png\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    // The shot is the current object: the first file of folder 100 on the Vexa card (drive 0).
    EXPECT_EQ(play_lines(), (std::vector<std::string>{
                                "[TESTCMD] PLAY_EVENT_GET_CACHE object=0x04190001 result=0 own=1",
                                "[TESTCMD] PLAY_EVENT_COMP_DRAW object=0x04190001 result=0 own=1",
                                "[TESTCMD] PLAY_EVENT_COMP",
                            }))
        << read_file(root_ / "stdout.txt");
    // The file server had its cache memory before the picture was read, and the picture
    // was read, then decoded.
    std::vector<std::string> steps = cache_and_play_steps();
    auto at = [&](const std::string& s) { return std::find(steps.begin(), steps.end(), s) - steps.begin(); };
    // The playback screen draws the picture on its own first; the test draw is the last one.
    auto last = [&](const std::string& s) {
        return std::ptrdiff_t(steps.size()) - 1 - (std::find(steps.rbegin(), steps.rend(), s) - steps.rbegin());
    };
    ASSERT_LT(at("F800E"), std::ptrdiff_t(steps.size()));
    ASSERT_LT(at("F8010"), std::ptrdiff_t(steps.size()));
    EXPECT_LT(at("F800E"), at("P87000002"));
    EXPECT_LT(at("F8010"), at("P87000002"));
    EXPECT_EQ(std::vector<std::string>(steps.begin() + last("P87000002"), steps.end()),
              (std::vector<std::string>{"P87000002", "P87000003", "P87000004", "P87000005"}));
    std::string jpeg = (root_ / "shot.jpg").string();
    ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00001.JPG " + jpeg), 0);
    // A 4:3 picture fills the 640 x 480 panel.
    EXPECT_GE(psnr(snapshot("play.png"), reference(jpeg, 0, 0, 640, 480)), 30.0);
}

// A picture made by cjpeg, given Exif (and a thumbnail, or not) by exiftool, and its
// orientation; `rotate` turns the reference as the camera turns the picture.
struct Foreign {
    const char* name;
    uint32_t width, height;
    int orientation;  // 0: no orientation tag
    bool thumbnail;
    uint32_t kind;     // the draw kind: 2 from the primary, 0 from the thumbnail
    uint32_t x, y, w, h;  // where the panel shows it
};

TEST_F(StillPlay, FilesOtherProgramsMadePlayAndABrokenOneDoesNotStopTheNext) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mmd", "djpeg", "cjpeg", "jpegtran", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    const Foreign files[] = {
        {"landscape", 1600, 1200, 1, true, 2, 0, 0, 640, 480},
        {"portrait", 1200, 1600, 0, true, 2, 140, 0, 360, 480},
        // Shot with the camera held upright: stored lying, shown standing.
        {"turned", 1600, 1200, 6, true, 2, 140, 0, 360, 480},
        {"upside-down", 1280, 960, 3, true, 2, 0, 0, 640, 480},
        // No thumbnail and no screennail: drawn from the primary although asked for the thumbnail.
        {"wide-bare", 2000, 1000, 0, false, 0, 0, 80, 640, 320},
    };
    fresh_card();
    seed_limits();
    ASSERT_EQ(sh("mmd -i " + image() + " ::DCIM ::DCIM/100VXDCF"), 0);
    std::string scenario = std::string(kStart) + play_mode();
    uint32_t number = 1;
    std::vector<std::string> references;
    for (const Foreign& f : files) {
        std::string base = (root_ / f.name).string();
        make_picture(base, f.width, f.height);
        std::string tags = "-Make=Other -Model=Maker -DateTimeOriginal='2026:12:01 10:00:00'";
        if (f.orientation != 0) tags += " -Orientation#=" + std::to_string(f.orientation);
        if (f.thumbnail) {
            ASSERT_EQ(sh("djpeg -scale 1/8 " + base + ".jpg | cjpeg >" + base + "-thumb.jpg"), 0);
            tags += " '-ThumbnailImage<=" + base + "-thumb.jpg'";
        }
        ASSERT_EQ(sh("exiftool -q -overwrite_original " + tags + " " + base + ".jpg"), 0);
        char name[32];
        std::snprintf(name, sizeof name, "DSC%05u.JPG", number);
        ASSERT_EQ(sh("mcopy -i " + image() + " " + base + ".jpg ::DCIM/100VXDCF/" + name), 0);
        // What the panel should show: the picture turned upright.
        std::string upright = base + ".jpg";
        if (f.orientation == 6 || f.orientation == 3) {
            upright = base + "-upright.jpg";
            ASSERT_EQ(sh("jpegtran -rotate " + std::string(f.orientation == 6 ? "90" : "180") + " " + base + ".jpg >" +
                         upright),
                      0);
        }
        references.push_back(upright);
        char command[96];
        std::snprintf(command, sizeof command, "testcmd playsrv decode,0x%08x,%u\nwait 2\nsnapshot %s.png\n",
                      0x04190000u + number, f.kind, f.name);
        scenario += command;
        ++number;
    }
    // A file cut after its first kilobytes, then one more good picture after it.
    std::string cut = (root_ / "cut.jpg").string();
    ASSERT_EQ(sh("head -c 3000 " + references[0] + " >" + cut), 0);
    ASSERT_EQ(sh("mcopy -i " + image() + " " + cut + " ::DCIM/100VXDCF/DSC00006.JPG"), 0);
    ASSERT_EQ(sh("mcopy -i " + image() + " " + (root_ / "landscape.jpg").string() + " ::DCIM/100VXDCF/DSC00007.JPG"),
              0);
    scenario += "testcmd playsrv decode,0x04190006,2\nwait 2\n"
                "testcmd playsrv decode,0x04190007,2\nwait 2\nsnapshot after-cut.png\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();

    std::vector<std::string> lines = play_lines();
    ASSERT_EQ(lines.size(), 3 * 7u) << read_file(root_ / "stdout.txt");
    for (uint32_t i = 0; i < 7; ++i) {
        char object[16];
        std::snprintf(object, sizeof object, "0x%08x", 0x04190001u + i);
        bool broken = i == 5;
        std::string expect = broken ? "result=1 own=0" : "result=0 own=0";
        EXPECT_NE(lines[3 * i].find(std::string("PLAY_EVENT_GET_CACHE object=") + object), std::string::npos) << lines[3 * i];
        if (!broken) {
            EXPECT_NE(lines[3 * i].find("result=0 own=0"), std::string::npos) << lines[3 * i];
        }
        EXPECT_NE(lines[3 * i + 1].find(std::string("PLAY_EVENT_COMP_DRAW object=") + object + " " + expect),
                  std::string::npos)
            << lines[3 * i + 1];
        EXPECT_EQ(lines[3 * i + 2], "[TESTCMD] PLAY_EVENT_COMP");
    }
    for (size_t i = 0; i < std::size(files); ++i) {
        const Foreign& f = files[i];
        EXPECT_GE(psnr(snapshot(std::string(f.name) + ".png"), reference(references[i], f.x, f.y, f.w, f.h),
                       Window{f.x, f.y, f.w, f.h}),
                  30.0)
            << f.name;
    }
    EXPECT_GE(psnr(snapshot("after-cut.png"), reference(references[0], 0, 0, 640, 480)), 30.0);
}

// The zoom draw on the panel: a new view shows the middle of a 2560 x 1920 picture about
// one to one, a view moved to the corner stops at the picture's edges.
TEST_F(StillPlay, AZoomedViewShowsItsWindowOfThePicture) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mmd", "djpeg", "cjpeg", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card();
    seed_limits();
    std::string base = (root_ / "big").string();
    make_picture(base, 2560, 1920);
    ASSERT_EQ(sh("djpeg -scale 1/8 " + base + ".jpg | cjpeg >" + base + "-thumb.jpg"), 0);
    ASSERT_EQ(sh("exiftool -q -overwrite_original -Make=Other '-ThumbnailImage<=" + base + "-thumb.jpg' " + base +
                 ".jpg"),
              0);
    ASSERT_EQ(sh("mmd -i " + image() + " ::DCIM ::DCIM/100VXDCF && mcopy -i " + image() + " " + base +
                 ".jpg ::DCIM/100VXDCF/DSC00001.JPG"),
              0);
    ASSERT_EQ(run(std::string(kStart) + play_mode() +
                  "testcmd playsrv zoom,0x04190001\nwait 2\nsnapshot middle.png\n"
                  "testcmd playsrv zoom,0x04190001,0,0,14\nwait 2\nsnapshot corner.png\nend\n"),
              0)
        << err();
    std::vector<std::string> lines = play_lines();
    ASSERT_EQ(lines.size(), 8u) << read_file(root_ / "stdout.txt");
    // 2560 / 640 = 4, first reached by 4.124 (shown 4.2x): a window of 624 x 472.
    EXPECT_EQ(lines[3], "[TESTCMD] zoom step=14 shown=42 edges=0 centre=4000,3000 box=0,0,0,0");
    EXPECT_NE(lines[1].find("PLAY_EVENT_COMP_DRAW object=0x04190001 result=0"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[7].substr(0, 40), "[TESTCMD] zoom step=14 shown=42 edges=5 ");
    EXPECT_GE(psnr(snapshot("middle.png"), reference(base + ".jpg", 0, 0, 640, 480, {968, 724, 624, 472})), 30.0);
    EXPECT_GE(psnr(snapshot("corner.png"), reference(base + ".jpg", 0, 0, 640, 480, {0, 0, 624, 472})), 30.0);
    // The whole picture is not what a zoomed view shows.
    EXPECT_LT(psnr(snapshot("middle.png"), reference(base + ".jpg", 0, 0, 640, 480)), 25.0);
}

// Another camera's thumbnail of 320 x 240 (the parse record gives every thumbnail as
// 160 x 120): drawn from the thumbnail it fills the panel whole, not its top-left quarter.
TEST_F(StillPlay, AForeignThumbnailOfAnotherSizeIsDrawnWhole) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mmd", "djpeg", "cjpeg", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card();
    seed_limits();
    std::string base = (root_ / "other").string();
    make_picture(base, 1600, 1200);
    std::string thumb = base + "-thumb.jpg";
    ASSERT_EQ(sh("djpeg -scale 1/5 " + base + ".jpg | cjpeg >" + thumb), 0);
    ASSERT_EQ(sh("exiftool -q -overwrite_original -Make=Other '-ThumbnailImage<=" + thumb + "' " + base + ".jpg"), 0);
    ASSERT_EQ(sh("mmd -i " + image() + " ::DCIM ::DCIM/100VXDCF && mcopy -i " + image() + " " + base +
                 ".jpg ::DCIM/100VXDCF/DSC00001.JPG"),
              0);
    ASSERT_EQ(run(std::string(kStart) + play_mode() +
                  "testcmd playsrv decode,0x04190001,0\nwait 2\nsnapshot thumb.png\nend\n"),
              0)
        << err();
    std::vector<std::string> lines = play_lines();
    ASSERT_GE(lines.size(), 2u) << read_file(root_ / "stdout.txt");
    EXPECT_NE(lines[1].find("PLAY_EVENT_COMP_DRAW object=0x04190001 result=0"), std::string::npos) << lines[1];
    std::vector<uint32_t> shown = snapshot("thumb.png");
    EXPECT_GE(psnr(shown, reference(thumb, 0, 0, 640, 480)), 30.0);
    EXPECT_LT(psnr(shown, reference(thumb, 0, 0, 640, 480, {0, 0, 160, 120})), 25.0);
}

}  // namespace
