// What the camera sees and hears, end to end on camera_main: a photograph before the sensor
// shot at every image size and quality, a movie scene and a sound file recorded as AVCHD and
// as MP4, the live view and the HDMI output, the shots left, and the same card twice. What the
// camera wrote is read by djpeg, exiftool, ffprobe and ffmpeg.
//
// The scenes are made by ffmpeg, once for the build, among the build's kept test inputs (a
// photograph-like picture of 4000 x 3000: gradients under a fractal's detail, a grid, a lens's
// blur and a sensor's grain; a flat one; ten seconds of 1080p panning over it with pink noise;
// the pink noise alone).
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "main/tests/camera_run.h"
#include "sim/display/display.h"

namespace {

// A scene made by ffmpeg once for the build folder (camera_test_made: the cases that run at
// the same time wait for the one that makes it, rather than each encoding it again), from
// the files it names (`made_from`); "" when ffmpeg fails.
std::string scene_media(const std::string& ffmpeg_args, const char* extension,
                        const std::vector<std::string>& made_from = {}) {
    return camera_test_made("ffmpeg -nostdin -v error -y " + ffmpeg_args + " {out}", extension, made_from);
}

const char* const kPhotoFilter =
    "-f lavfi -i \"gradients=s=4000x3000:c0=0x3060a0:c1=0xd0b080:c2=0x406030:c3=0xa04020:nb_colors=4:seed=7,format=rgb24\" "
    "-f lavfi -i \"mandelbrot=s=4000x3000:start_scale=1.2:start_x=-0.75:maxiter=200,format=rgb24\" -filter_complex "
    "\"[0][1]blend=all_mode=overlay:all_opacity=0.6,drawgrid=w=500:h=375:t=3:c=white@0.5,gblur=sigma=0.8,"
    "noise=alls=3:allf=t\" -frames:v 1 -q:v 2";
std::string photo() { return scene_media(kPhotoFilter, ".jpg"); }
std::string flat_picture() { return scene_media("-f lavfi -i color=c=0x808078:s=4000x3000 -frames:v 1 -q:v 2", ".jpg"); }
std::string sound() { return scene_media("-f lavfi -i \"anoisesrc=d=10:c=pink:r=48000:a=0.3:seed=5\" -ac 1", ".wav"); }
// Ten seconds of 1080p at 30000/1001, panning over the photograph, with the pink noise. The
// photograph is decoded once and its picture given again for every frame, its number the
// frame's time stamp (the same frames, so the same file, as the picture decoded again for
// each frame, in half the processor time).
std::string pan_movie() {
    const std::string picture = photo(), noise = sound();
    if (picture.empty() || noise.empty()) return std::string();
    return scene_media("-framerate 30000/1001 -i " + picture + " -i " + noise +
                           " -filter_complex \"[0]loop=loop=-1:size=1,setpts=N,crop=w=2400:h=1350:x='200+t*120':"
                           "y='600+t*40',scale=1920:1080,format=yuv420p[v]\" -map \"[v]\" -map 1:a -t 10 -c:v libx264 "
                           "-preset veryfast -crf 12 -c:a aac -b:a 256k",
                       ".mp4", {picture, noise});
}

// The part of a picture of sw x sh a camera's picture of w x h shows: the largest 3:2 centre
// (the sensor's frame), and of that the largest centre of the picture's own shape, every
// number even.
struct Crop {
    int x, y, w, h;
};
Crop shown_part(int sw, int sh, int w, int h) {
    auto even = [](int v) { return v & ~1; };
    Crop f{0, 0, sw, sh};
    if (int64_t{sw} * 2848 > int64_t{sh} * 4272) f.w = even(int(int64_t{sh} * 4272 / 2848));
    else f.h = even(int(int64_t{sw} * 2848 / 4272));
    f.x = even((sw - f.w) / 2);
    f.y = even((sh - f.h) / 2);
    Crop c = f;
    if (int64_t{w} * f.h > int64_t{h} * f.w) c.h = even(int(int64_t{f.w} * h / w));
    else c.w = even(int(int64_t{f.h} * w / h));
    c.x = f.x + even((f.w - c.w) / 2);
    c.y = f.y + even((f.h - c.h) / 2);
    return c;
}

std::string crop_filter(const Crop& c) {
    return "crop=" + std::to_string(c.w) + ":" + std::to_string(c.h) + ":" + std::to_string(c.x) + ":" + std::to_string(c.y);
}

// The numbers of a file of raw bytes, read in one piece: the frames decoded for the movie
// comparisons are some 150 MB a case, which a walk by stream iterators in this unoptimised
// source took some twenty seconds of processor time to read.
std::vector<uint8_t> bytes_of(const std::filesystem::path& path) { return camera_test_read_bytes(path.string()); }

// A still's own bytes, through its end of image: the card's file is padded with 0xFF to a
// multiple of 32 KiB.
uint64_t jpeg_bytes(const std::string& path) {
    const std::vector<uint8_t> b = bytes_of(path);
    size_t end = b.size();
    while (end > 0 && b[end - 1] == 0xFF) --end;
    return end >= 2 && b[end - 2] == 0xFF && b[end - 1] == 0xD9 ? end : 0;
}

// Of every `step`th byte of the two.
double psnr_of(const uint8_t* a, const uint8_t* b, size_t n, size_t step = 1) {
    double sum = 0;
    n = n / step * step;
    for (size_t i = 0; i < n; i += step) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(n / step) / sum);
}

class CameraScene : public CameraRun {
protected:
    void SetUp() override {
        CameraRun::SetUp();
        for (const char* tool : {"ffmpeg", "ffprobe", "djpeg", "exiftool", "mkfs.fat", "mcopy", "mdir", "cmp"}) {
            if (!have(tool)) GTEST_SKIP() << tool << " missing";
        }
        std::filesystem::create_directories(root_ / "root/media");
    }
    std::string image() { return (root_ / "root/media/card.img").string(); }
    void fresh_card(uint32_t mib) {
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " " + std::to_string(mib * 1024) + " >/dev/null 2>&1"), 0);
    }
    // A file of the card copied out.
    std::string card_file(const std::string& path, const std::string& as) {
        const std::string out = (root_ / as).string();
        EXPECT_EQ(sh("mcopy -n -o -i " + image() + " ::" + path + " " + out), 0) << path;
        return out;
    }
    // What ffmpeg says of a comparison of two inputs (the "average:" of its psnr filter).
    double ffmpeg_psnr(const std::string& inputs_and_graph) {
        const std::string report = (root_ / "psnr.txt").string();
        if (sh("ffmpeg -nostdin -v info " + inputs_and_graph + " -f null - 2>" + report) != 0) return 0;
        const std::string text = read_file(report);
        const size_t at = text.find("average:");
        return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 8);
    }
    // The camera's still, decoded by djpeg and scaled to the part of the source it shows,
    // against that part.
    double still_psnr(const std::string& jpeg, const std::string& source, int sw, int sh, int w, int h) {
        const std::string ppm = jpeg + ".ppm";
        if (this->sh("djpeg -ppm " + jpeg + " >" + ppm) != 0) return 0;
        const Crop c = shown_part(sw, sh, w, h);
        return ffmpeg_psnr("-i " + ppm + " -i " + source + " -filter_complex \"[0]scale=" + std::to_string(c.w) + ":" +
                           std::to_string(c.h) + ":flags=bicubic,format=rgb24[a];[1]" + crop_filter(c) +
                           ",format=rgb24[b];[a][b]psnr\"");
    }
    std::string exif(const std::string& file, const std::string& tag) {
        const std::string report = (root_ / "exif.txt").string();
        sh("exiftool -s3 -" + tag + " " + file + " >" + report);
        std::string text = read_file(report);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    static constexpr const char* kStart = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n";
    static constexpr const char* kLiveView = "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";
};

// A photograph before the sensor, shot at each of the camera's six image sizes in fine (6) and
// standard (7) quality: each still is the size the camera asks for, decodes, and matches the
// part of the photograph its shape shows at 30 dB or more; its thumbnail and screennail are
// there.
class CameraScenePhotograph : public CameraScene, public ::testing::WithParamInterface<int> {};

TEST_P(CameraScenePhotograph, APhotographIsShotAtEverySizeAsTheSensorSawIt) {
    const int quality = GetParam();
    const std::string picture = photo();
    ASSERT_FALSE(picture.empty());
    fresh_card(128);
    struct Shot {
        int size, aspect, quality, width, height;
    };
    std::vector<Shot> shots;
    const Shot sizes[] = {{21, 4, 0, 4272, 2848}, {22, 4, 0, 3104, 2072}, {23, 4, 0, 2128, 1416},
                          {25, 8, 0, 4272, 2400}, {26, 8, 0, 3104, 1744}, {27, 8, 0, 2128, 1192}};
    std::string scenario = kStart;
    for (Shot s : sizes) {
        s.quality = quality;
        shots.push_back(s);
        scenario += "setting ASPECT_RATIO " + std::to_string(s.aspect) + "\nsetting IMAGE_SIZE " + std::to_string(s.size) +
                    "\nsetting IMAGE_QUALITY " + std::to_string(quality) + "\nwait 1\nshoot 1\nwait 2\n";
    }
    env_.push_back({"CAMERA_SCENE", picture});
    ASSERT_EQ(run(scenario + "end\n", 240), 0) << err();
    for (size_t i = 0; i < shots.size(); ++i) {
        const Shot& s = shots[i];
        char name[64];
        std::snprintf(name, sizeof name, "/DCIM/100VXDCF/DSC%05zu.JPG", i + 1);
        SCOPED_TRACE(std::string(name) + " " + std::to_string(s.width) + "x" + std::to_string(s.height) + " quality " +
                     std::to_string(s.quality));
        const std::string jpeg = card_file(name, "shot.jpg");
        EXPECT_EQ(exif(jpeg, "ImageSize"), std::to_string(s.width) + "x" + std::to_string(s.height));
        EXPECT_NE(exif(jpeg, "ThumbnailImage").find("Binary data"), std::string::npos);
        const double psnr = still_psnr(jpeg, picture, 4000, 3000, s.width, s.height);
        std::printf("%dx%d quality %d: %llu bytes, %.2f dB\n", s.width, s.height, s.quality,
                    (unsigned long long)jpeg_bytes(jpeg), psnr);
        // The standard quality of the small sizes has the fewest bytes (76,000 and a tenth
        // for S 16:9): coarser.
        EXPECT_GE(psnr, s.quality == 6 ? 30.0 : 28.0);
    }
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}
INSTANTIATE_TEST_SUITE_P(Qualities, CameraScenePhotograph, ::testing::Values(6, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 6 ? "Fine" : "Standard"; });

// The size of a still follows what it shows: the photograph's large fine still takes nearly
// the bytes the camera reserved for it (at the factory sizes, 307,200 bytes and a tenth: it is
// encoded coarser to fit) and a flat picture's less; with room for 6,000,000 bytes the
// photograph's is several times the flat one's, at the fine quality itself. (A flat picture
// of 4272 x 2848 still takes some 200 KB: the baseline tables' codes for its 285,000 blocks.)
// The factors are in docs/host.md.
TEST_F(CameraScene, AStillsSizeFollowsWhatItShows) {
    const std::string picture = photo(), flat = flat_picture();
    ASSERT_FALSE(picture.empty());
    ASSERT_FALSE(flat.empty());
    std::map<std::string, uint64_t> sizes;
    for (bool roomy : {false, true}) {
        for (const std::string& scene : {picture, flat}) {
            const std::string what = std::string(roomy ? "roomy " : "factory ") + (scene == flat ? "flat" : "photograph");
            SCOPED_TRACE(what);
            std::filesystem::remove_all(root_ / "root");
            std::filesystem::create_directories(root_ / "root/media");
            if (roomy) {
                std::filesystem::create_directories(root_ / "root/nv");
                std::ofstream(root_ / "root/nv/bkup.txt") << "01104000 808d5b00\n01107d00 0c000000\n01107c00 0a000000\n";
            }
            fresh_card(64);
            env_ = {{"CAMERA_SCENE", scene}};
            ASSERT_EQ(run(std::string(kStart) + "shoot 1\nwait 2\nend\n"), 0) << err();
            const std::string jpeg = card_file("/DCIM/100VXDCF/DSC00001.JPG", "shot.jpg");
            sizes[what] = jpeg_bytes(jpeg);
            if (scene == picture) {
                EXPECT_GE(still_psnr(jpeg, picture, 4000, 3000, 4272, 2848), roomy ? 33.0 : 30.0);
            }
        }
    }
    for (const auto& [what, size] : sizes) std::printf("%s: %llu bytes\n", what.c_str(), (unsigned long long)size);
    EXPECT_LE(sizes["factory photograph"], 331357u);
    EXPECT_GT(sizes["factory photograph"], 300000u) << "the reserved bytes, nearly all";
    EXPECT_GT(sizes["factory photograph"], sizes["factory flat"] * 3 / 2);
    EXPECT_EQ(sizes["roomy flat"], sizes["factory flat"]) << "a flat picture fits either way";
    EXPECT_GT(sizes["roomy photograph"], sizes["factory photograph"] * 2);
    EXPECT_GT(sizes["roomy photograph"], sizes["roomy flat"] * 4);
}

// The shots left count what the shots really took: ten shots of the photograph, each taking
// nearly the bytes the estimate gives a shot, leave about ten fewer; ten of the flat picture,
// a fraction of it each, leave fewer by that fraction.
TEST_F(CameraScene, TheShotsLeftFollowTheRealSizes) {
    std::map<std::string, std::pair<uint32_t, uint32_t>> counts;  // before and after the shots
    std::map<std::string, uint64_t> written;
    for (const std::string& scene : {photo(), flat_picture()}) {
        ASSERT_FALSE(scene.empty());
        const std::string what = scene == flat_picture() ? "flat" : "photograph";
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/media");
        fresh_card(64);
        env_ = {{"CAMERA_SCENE", scene}};
        std::string scenario = kStart;
        for (int i = 0; i < 10; ++i) scenario += "shoot 1\nwait 2\n";
        ASSERT_EQ(run(scenario + "end\n"), 0) << err();
        const std::vector<uint32_t> shown = remaining_counts();
        ASSERT_GE(shown.size(), 2u);
        counts[what] = {shown.front(), shown.back()};
        for (int i = 1; i <= 10; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "/DCIM/100VXDCF/DSC%05d.JPG", i);
            written[what] += std::filesystem::file_size(card_file(name, "shot.jpg"));
        }
    }
    const double estimate = 307200.0 * 11 / 10;  // a shot's bytes as the estimate counts them
    for (const auto& [what, c] : counts) {
        SCOPED_TRACE(what);
        const double fell = double(c.first) - double(c.second);
        std::printf("%s: %u shots left, then %u; %llu bytes written\n", what.c_str(), c.first, c.second,
                    (unsigned long long)written[what]);
        // The card's own files (its index, written with the first shot) take a few more.
        EXPECT_NEAR(fell, double(written[what]) / estimate, 4.0);
    }
    EXPECT_GE(counts["photograph"].first - counts["photograph"].second, 9u);
    EXPECT_LT(counts["flat"].first - counts["flat"].second, counts["photograph"].first - counts["photograph"].second);
}

// The live view shows the scene as it moves, and the external output the same whole frame
// with black beside it; a still shot at a moment shows the movie's frame of that moment.
TEST_F(CameraScene, TheLiveViewAndTheHdmiOutputShowTheMovingScene) {
    const std::string pan = pan_movie();
    ASSERT_FALSE(pan.empty());
    fresh_card(64);
    env_ = {{"CAMERA_SCENE", pan}};
    ASSERT_EQ(run(std::string(kStart) + kLiveView + "snapshot lv1.png\nsnapshot tv1.png external\nwait 1\n"
                  "snapshot lv2.png\nsnapshot tv2.png external\nend\n"),
              0)
        << err();
    EXPECT_NE(read_file(root_ / "root/lv1.png"), read_file(root_ / "root/lv2.png")) << "the scene moves in the live view";
    std::vector<uint32_t> tv;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/tv1.png").string(), &tv, &w, &h, &error)) << error;
    ASSERT_EQ(w, 1920u);
    // 1620 x 1080 of the frame in the middle, 150 columns of black either side.
    size_t black = 0, lit = 0;
    for (uint32_t y = 0; y < h; y += 8) {
        for (uint32_t x : {10u, 140u, 1780u, 1910u}) black += tv[size_t(y) * w + x] == 0 ? 1 : 0;
        for (uint32_t x : {160u, 960u, 1760u}) lit += tv[size_t(y) * w + x] != 0 ? 1 : 0;
    }
    EXPECT_EQ(black, size_t(h / 8) * 4);
    EXPECT_GT(lit, size_t(h / 8) * 3 * 9 / 10);
    EXPECT_NE(read_file(root_ / "root/tv1.png"), read_file(root_ / "root/tv2.png"));
}

// A movie scene and a sound file recorded as AVCHD and as MP4: the frames ffmpeg decodes match
// the scene's frames of the same times (the 16:9 part of the sensor's frame) at 30 dB or
// more, and the recorded sound is the file's from the same time on, within one audio frame.
struct MovieKind {
    const char* name;
    const char* setting;
    const char* file;
    uint32_t audio_frame;  // samples of one audio frame (AC-3, AAC)
};
class CameraSceneMovie : public CameraScene, public ::testing::WithParamInterface<MovieKind> {};

TEST_P(CameraSceneMovie, AMovieSceneIsRecordedWithTheMicrophonesSound) {
    const MovieKind& k = GetParam();
    const std::string pan = pan_movie(), noise = sound();
    ASSERT_FALSE(pan.empty());
    ASSERT_FALSE(noise.empty());
    // The frames compared for their times, small (the pan moves the picture 0.8 of a column a
    // frame at this size).
    constexpr int kW = 480, kH = 270;
    constexpr int kSceneFrames = 300;
    const Crop part = shown_part(1920, 1080, 16, 9);
    // The scene's frames as the recording shows them: small, every one (the same for every
    // case: made once for the build, beside the scene); whole, every 30th.
    const std::string small_scene =
        scene_media("-i " + pan + " -vsync 0 -vf \"" + crop_filter(part) + ",scale=" + std::to_string(kW) + ":" +
                        std::to_string(kH) + ":flags=area\" -pix_fmt gray -f rawvideo",
                    ".raw", {pan});
    ASSERT_FALSE(small_scene.empty());
    const std::string whole_scene = (root_ / "scene_whole.yuv").string();
    const std::vector<uint8_t> scene_small = bytes_of(small_scene);
    ASSERT_EQ(scene_small.size(), size_t(kW) * kH * kSceneFrames);
    std::vector<float> heard_file;
    {
        const std::string raw = (root_ / "sound.f32").string();
        ASSERT_EQ(sh("ffmpeg -nostdin -v error -y -i " + noise + " -ac 1 -ar 48000 -f f32le " + raw), 0);
        std::vector<uint8_t> b = bytes_of(raw);
        heard_file.resize(b.size() / 4);
        std::memcpy(heard_file.data(), b.data(), heard_file.size() * 4);
    }
    SCOPED_TRACE(k.name);
    std::filesystem::remove_all(root_ / "root");
    std::filesystem::create_directories(root_ / "root/media");
    fresh_card(256);
    env_ = {{"CAMERA_SCENE", pan}, {"CAMERA_MIC", noise}};
    ASSERT_EQ(run(std::string(kStart) + k.setting + kLiveView +
                      movie("11") + movie("4") + "end\n",
                  240),
              0)
        << err();
    const std::string recorded = card_file(k.file, "recorded");
    // Every 30th frame of the recording's first ten seconds, compared whole (with its chroma)
    // against the scene's frame of its time further on.
    std::string pick_rec;
    std::vector<int> picked;
    for (int f = 0; f < kSceneFrames; f += 30) {
        picked.push_back(f);
        pick_rec += std::string(pick_rec.empty() ? "" : "+") + "eq(n\\," + std::to_string(f) + ")";
    }
    // The recording's frames, small, to find the scene's frame its first one shows, and those
    // picked, whole: one decoding of the recording gives both.
    const std::string small_rec = (root_ / "rec_small.y").string(), whole_rec = (root_ / "rec_whole.yuv").string();
    ASSERT_EQ(sh("ffmpeg -nostdin -v error -y -i " + recorded + " -map 0:v:0 -vsync 0 -vf scale=" + std::to_string(kW) + ":" +
                 std::to_string(kH) + ":flags=area -pix_fmt gray -f rawvideo " + small_rec + " -map 0:v:0 -vf \"select='" +
                 pick_rec + "'\" -vsync 0 -pix_fmt yuv420p -f rawvideo " + whole_rec),
              0);
    const std::vector<uint8_t> rec_small = bytes_of(small_rec);
    const size_t frame_bytes = size_t(kW) * kH, frames = rec_small.size() / frame_bytes;
    ASSERT_GE(frames, 300u) << "ten seconds and more";
    // Every offset on a sixteenth of the pixels, then the nearest ones on all of them.
    auto match = [&](int o, size_t step) {
        double sum = 0;
        for (int f = 0; f < 8; ++f)
            sum += psnr_of(&rec_small[f * 37 * frame_bytes], &scene_small[((o + f * 37) % kSceneFrames) * frame_bytes],
                           frame_bytes, step);
        return sum;
    };
    int offset = -1;
    double best = 0;
    for (int o = 0; o < kSceneFrames; ++o) {
        const double sum = match(o, 16);
        if (sum > best) best = sum, offset = o;
    }
    ASSERT_GE(offset, 0);
    const int coarse = offset;
    best = 0;
    for (int o = coarse - 4; o <= coarse + 4; ++o) {
        const int at = (o + kSceneFrames) % kSceneFrames;
        const double sum = match(at, 1);
        if (sum > best) best = sum, offset = at;
    }
    std::printf("%s: the first picture shows the scene's frame %d\n", k.name, offset);
    // The picked frames' scene frames: ten seconds of them, each of the scene's frames once
    // (ffmpeg picks each once).
    std::string pick_scene;
    for (int f : picked)
        pick_scene += std::string(pick_scene.empty() ? "" : "+") + "eq(n\\," + std::to_string((f + offset) % kSceneFrames) + ")";
    // The recording's own frame: 1920 x 1080, or 1440 x 1080 shown 16:9.
    const std::string probed = (root_ / "probe.txt").string();
    ASSERT_EQ(sh("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x " + recorded +
                 " >" + probed),
              0);
    int rec_w = 0, rec_h = 0;
    ASSERT_EQ(std::sscanf(read_file(probed).c_str(), "%dx%d", &rec_w, &rec_h), 2);
    ASSERT_EQ(rec_h, 1080);
    ASSERT_EQ(sh("ffmpeg -nostdin -v error -y -i " + pan + " -vf \"select='" + pick_scene + "'," + crop_filter(part) +
                 ",scale=" + std::to_string(rec_w) + ":1080:flags=bicubic\" -vsync 0 -pix_fmt yuv420p -f rawvideo " + whole_scene),
              0);
    const std::vector<uint8_t> rw = bytes_of(whole_rec), sw = bytes_of(whole_scene);
    const size_t picture = size_t(rec_w) * 1080 * 3 / 2;
    ASSERT_EQ(rw.size(), picture * picked.size());
    ASSERT_EQ(sw.size(), picture * picked.size());
    // The scene's frames come in their own order: frame (f + offset) of the scene for
    // recorded frame f, sorted by the scene's numbers.
    std::vector<std::pair<int, int>> order;  // scene frame, recorded frame
    for (int f : picked) order.push_back({(f + offset) % kSceneFrames, f});
    std::vector<std::pair<int, int>> by_scene = order;
    std::sort(by_scene.begin(), by_scene.end());
    double lowest = 1e9;
    for (size_t i = 0; i < picked.size(); ++i) {
        size_t scene_index = 0;
        while (by_scene[scene_index].second != picked[i]) ++scene_index;
        const double psnr = psnr_of(&rw[i * picture], &sw[scene_index * picture], picture);
        EXPECT_GE(psnr, 30.0) << "recorded frame " << picked[i] << ", the scene's " << order[i].first;
        lowest = std::min(lowest, psnr);
    }
    std::printf("%s: the picked frames match the scene's at %.1f dB and more\n", k.name, lowest);

    // The sound: the file's from the time of the first picture on.
    const std::string raw = (root_ / "rec.f32").string();
    ASSERT_EQ(sh("ffmpeg -nostdin -v error -y -i " + recorded + " -map 0:a:0 -ac 1 -ar 48000 -f f32le " + raw), 0);
    std::vector<uint8_t> b = bytes_of(raw);
    std::vector<float> heard(b.size() / 4);
    std::memcpy(heard.data(), b.data(), heard.size() * 4);
    ASSERT_GE(heard.size(), size_t(48000) * 10);
    const size_t length = heard_file.size();
    ASSERT_EQ(length, size_t(480000));
    const double frame_samples = 48000.0 * 1001 / 30000;
    const long expected = std::lround(offset * frame_samples);
    long lag = 0;
    double best_match = -1;
    // Within a picture and two audio frames of where the pictures say (a second of the sound,
    // every eighth sample).
    const long reach = long(frame_samples) + 2 * long(k.audio_frame);
    for (long l = expected - reach; l <= expected + reach; ++l) {
        double dot = 0, a = 0, c = 0;
        for (size_t n = 24000; n < 72000; n += 8) {
            const double x = heard[n], y = heard_file[size_t((long(n) + l + long(length) * 4) % long(length))];
            dot += x * y;
            a += x * x;
            c += y * y;
        }
        const double match = dot / std::sqrt(a * c + 1e-12);
        if (match > best_match) best_match = match, lag = l;
    }
    std::printf("%s: the sound is the file's from sample %ld (the pictures say %ld), correlation %.3f\n", k.name, lag,
                expected, best_match);
    EXPECT_GT(best_match, 0.8);
    // The pictures' time lies in their first picture's frame time; the sound's within an
    // audio frame of it.
    EXPECT_GE(lag, expected - long(k.audio_frame));
    EXPECT_LE(lag, expected + long(frame_samples) + long(k.audio_frame));
}
INSTANTIATE_TEST_SUITE_P(Kinds, CameraSceneMovie,
                         ::testing::Values(MovieKind{"AVCHD", "", "/AVCHD/BDMV/STREAM/00000.MTS", 1536},
                                           MovieKind{"MP4", "setting MOVIE_TYPE 2\n", "/MP_ROOT/100ANV01/MAH00001.MP4", 1024}),
                         [](const ::testing::TestParamInfo<MovieKind>& info) { return std::string(info.param.name); });

// The same scenario with the same scene and sound gives the same card, byte for byte.
TEST_F(CameraScene, TheSameScenarioAndSceneGiveTheSameCardTwice) {
    const std::string pan = pan_movie(), picture = photo(), noise = sound();
    ASSERT_FALSE(pan.empty());
    std::vector<std::string> cards;
    // One card formatted for both (a format gives each volume a serial number of its own).
    fresh_card(64);
    const std::string blank = (root_ / "blank.img").string();
    std::filesystem::copy_file(image(), blank);
    for (int round = 0; round < 2; ++round) {
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::copy_file(picture, root_ / "root/photo.jpg");
        std::filesystem::copy_file(blank, image());
        env_ = {{"CAMERA_SCENE", pan}, {"CAMERA_MIC", noise}};
        ASSERT_EQ(run(std::string(kStart) + "shoot 1\nwait 2\nscene photo.jpg\nshoot 1\nwait 2\n" + kLiveView +
                          movie("3") + movie("4") + "end\n",
                      240),
                  0)
            << err();
        const std::string kept = (root_ / ("card" + std::to_string(round) + ".img")).string();
        std::filesystem::copy_file(image(), kept);
        cards.push_back(kept);
    }
    EXPECT_EQ(sh("cmp -s " + cards[0] + " " + cards[1]), 0) << "the cards differ";
    EXPECT_EQ(sh("mdir -i " + cards[0] + " ::/AVCHD/BDMV/STREAM/00000.MTS >/dev/null 2>&1"), 0);
    EXPECT_EQ(sh("mdir -i " + cards[0] + " ::/DCIM/100VXDCF/DSC00002.JPG >/dev/null 2>&1"), 0);
}

// A scene or a sound that does not decode stops the start with status 2 and says why; a line
// of the scenario that names one ends the run with status 2 and the reason.
TEST_F(CameraScene, ASceneThatDoesNotDecodeIsRefusedWithItsReason) {
    std::ofstream(root_ / "words.jpg") << "no picture\n";
    env_ = {{"CAMERA_SCENE", (root_ / "words.jpg").string()}};
    EXPECT_EQ(run("end\n"), 2);
    EXPECT_NE(err().find("camera_main: CAMERA_SCENE " + (root_ / "words.jpg").string() + ": a picture of no size"),
              std::string::npos)
        << err();
    env_ = {{"CAMERA_MIC", photo()}};
    EXPECT_EQ(run("end\n"), 2);
    EXPECT_NE(err().find("it has no sound stream"), std::string::npos) << err();

    env_.clear();
    fresh_card(64);
    std::filesystem::copy_file(root_ / "words.jpg", root_ / "root/words.jpg");
    std::filesystem::copy_file(flat_picture(), root_ / "root/flat.jpg");
    EXPECT_EQ(run(std::string(kStart) + "scene flat.jpg\nscene words.jpg\n"), 2);
    EXPECT_NE(err().find("scene: words.jpg: a picture of no size"), std::string::npos) << err();
}

}  // namespace
