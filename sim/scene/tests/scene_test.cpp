// The scene and the microphone through their public calls and their verbs, on virtual time:
// files made here by ffmpeg in the machine's root (removed with it), pictures taken as the
// roads take them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sys/sys.h"
#include "sim/scenario/scenario.h"
#include "sim/scene/scene.h"
#include "sim/testkit/testkit.h"

namespace scene_test {

constexpr int64_t kMs = 1000000;

class Scene : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg missing";
        testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name());
        sim::scene_register_verbs();
    }
    // The machine as the next case expects it: the card before the sensor, the tone.
    void TearDown() override { sim::scene_install(); }

    static std::string at_root(const std::string& name) { return testkit::root() + "/" + name; }
    // ffmpeg ARGS into FILE below the root.
    static bool make(const std::string& args, const std::string& file) {
        return std::system(("ffmpeg -v error -y " + args + " " + at_root(file)).c_str()) == 0;
    }
    static void write(const std::string& file, const std::string& bytes) {
        std::ofstream(at_root(file), std::ios::binary) << bytes;
    }

    // The scene at `t` as a picture of the view, three bytes a pixel.
    static std::vector<uint8_t> rgb(sim::SceneReader& reader, int64_t t, const sim::SceneView& view) {
        std::vector<uint8_t> out(size_t{view.width} * view.height * 3);
        sim::ScenePlanes to;
        to.data[0] = out.data();
        to.stride[0] = static_cast<int>(view.width * 3);
        if (!reader.take(t, view, sim::ScenePixels::Rgb24, to)) out.clear();
        return out;
    }
    // The luma at the centre of the scene at `t` (a picture of 64 x 64 of 4:2:0).
    static int centre_luma(sim::SceneReader& reader, int64_t t) {
        std::vector<uint8_t> y(64 * 64), cb(32 * 32), cr(32 * 32);
        sim::ScenePlanes to;
        to.data[0] = y.data();
        to.data[1] = cb.data();
        to.data[2] = cr.data();
        to.stride[0] = 64;
        to.stride[1] = to.stride[2] = 32;
        sim::SceneView view;
        view.width = view.height = 64;
        if (!reader.take(t, view, sim::ScenePixels::Yuv420, to)) return -1;
        return y[32 * 64 + 32];
    }
};

// A picture whose top and bottom bands (beyond its 3:2 centre) and left and right thirds are
// their own colours: the sensor's frame takes the centre, a 16:9 picture of it less, the live
// view all of it with black above and below.
TEST_F(Scene, APictureIsCroppedToTheSensorsFrameAndEachRoadTakesItsShape) {
    // 3000 x 2400: the 3:2 centre is rows 200-2199 (blue), its 16:9 part rows 356-2041 (inside
    // the green of rows 340-2059).
    ASSERT_TRUE(make("-f lavfi -i color=c=red:s=3000x2400 -vf \"drawbox=x=0:y=200:w=3000:h=2000:c=0x0000ff:t=fill,"
                     "drawbox=x=0:y=340:w=3000:h=1720:c=0x00ff00:t=fill\" -frames:v 1 -pix_fmt rgb24",
                     "bands.png"));
    std::string why;
    sim::SceneHandle scene = sim::scene_open(at_root("bands.png"), &why);
    ASSERT_TRUE(scene) << why;
    sim::scene_use(scene);
    const sim::SceneInfo info = sim::scene_info();
    EXPECT_EQ(info.kind, sim::SceneKind::Picture);
    EXPECT_EQ(info.width, 3000u);
    EXPECT_EQ(info.height, 2400u);
    EXPECT_EQ(sim::scene_name(), at_root("bands.png"));

    struct Case {
        const char* what;
        sim::SceneView view;
        // Rows (of the picture taken) and the colour expected at its middle column.
        std::vector<std::pair<uint32_t, uint32_t>> rows;
    };
    const uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00, kBlack = 0;
    sim::SceneView three_two{300, 200}, sixteen_nine{320, 180}, anamorphic{144, 108, 16, 9}, whole{640, 480, 0, 0, true};
    const Case cases[] = {
        {"3:2 filled", three_two, {{1, kBlue}, {12, kBlue}, {100, kGreen}, {198, kBlue}}},
        {"16:9 filled", sixteen_nine, {{1, kGreen}, {90, kGreen}, {178, kGreen}}},
        {"1440 x 1080 shown 16:9", anamorphic, {{1, kGreen}, {106, kGreen}}},
        // 640 x 426 of the frame, 26 and 28 rows of black above and below it.
        {"live view", whole, {{5, kBlack}, {24, kBlack}, {30, kBlue}, {240, kGreen}, {450, kBlue}, {455, kBlack}}},
    };
    sim::SceneReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> p = rgb(reader, sys::monotonic_ns(), c.view);
        ASSERT_EQ(p.size(), size_t{c.view.width} * c.view.height * 3);
        for (auto [row, colour] : c.rows) {
            const uint8_t* px = &p[(size_t{row} * c.view.width + c.view.width / 2) * 3];
            const uint32_t got = uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | px[2];
            auto near = [](uint32_t a, uint32_t b) {
                for (int s = 0; s < 24; s += 8)
                    if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > 12) return false;
                return true;
            };
            EXPECT_TRUE(near(got, colour)) << "row " << row << ": " << std::hex << got << " for " << colour;
        }
    }
}

// A JPEG far larger than the sensor is decoded at the fraction that still covers its frame:
// one decoded picture of a quarter of the pixels, never the whole.
TEST_F(Scene, AHugeJpegIsDecodedAtAFractionOfItsSize) {
    ASSERT_TRUE(make("-f lavfi -i color=c=gray:s=9000x6000 -frames:v 1 -q:v 5", "huge.jpg"));
    std::string why;
    sim::SceneHandle scene = sim::scene_open(at_root("huge.jpg"), &why);
    ASSERT_TRUE(scene) << why;
    sim::scene_use(scene);
    const sim::SceneInfo info = sim::scene_info();
    EXPECT_EQ(info.width, 9000u);
    EXPECT_EQ(info.decoded_width, 4500u);
    EXPECT_EQ(info.decoded_height, 3000u);
}

// A movie of ten pictures, picture i of luma 16 + 20 i, at 25 a second: the picture shown at
// a time is the one the time since the scene was set gives, round again after 400 ms, and a
// reader that goes back in time shows the earlier picture again. Two readers each keep to
// their own time.
TEST_F(Scene, AMovieRunsOnTheMachinesClockAndLoops) {
    const std::string source = "-f lavfi -i \"color=c=black:s=160x120:r=25,geq=lum='16+20*N':cb=128:cr=128\" -frames:v 10";
    struct Movie {
        const char* file;
        const char* codec;
    };
    for (const Movie& m : {Movie{"steps.y4m", "-pix_fmt yuv420p"}, Movie{"steps.mp4", "-c:v libx264 -qp 0 -pix_fmt yuv420p"},
                           Movie{"steps.mts", "-c:v libx264 -qp 0 -pix_fmt yuv420p"}}) {
        SCOPED_TRACE(m.file);
        ASSERT_TRUE(make(source + " " + m.codec, m.file));
        ASSERT_EQ(sim::scenario_run_live_line(std::string("scene ") + m.file), "");
        EXPECT_EQ(sim::scene_info().kind, sim::SceneKind::Movie);
        const int64_t set = sim::scene_info().set_ns;
        sim::SceneReader reader, other;
        for (int k : {0, 1, 2, 9, 10, 13, 25, 3, 0, 7}) {
            const int expected = 16 + 20 * (k % 10);
            EXPECT_NEAR(centre_luma(reader, set + k * 40 * kMs + 5 * kMs), expected, 3) << "picture " << k;
        }
        EXPECT_NEAR(centre_luma(other, set + 6 * 40 * kMs + 1 * kMs), 16 + 20 * 6, 3);
        EXPECT_NEAR(centre_luma(reader, set + 8 * 40 * kMs + 1 * kMs), 16 + 20 * 8, 3);
    }
}

// The pattern is the recordings' moving bars, a picture of them each 1001/30000 s; the card
// leaves each road its own test picture.
TEST_F(Scene, ThePatternMovesWithTheClockAndTheCardIsEachRoadsOwn) {
    sim::SceneReader reader;
    sim::SceneView view{64, 48};
    std::vector<uint8_t> y(64 * 48), u(32 * 24), v(32 * 24);
    sim::ScenePlanes to{{y.data(), u.data(), v.data()}, {64, 32, 32}};
    EXPECT_EQ(sim::scene_name(), "card");
    EXPECT_FALSE(reader.take(sys::monotonic_ns(), view, sim::ScenePixels::Yuv420, to));
    ASSERT_EQ(sim::scenario_run_live_line("scene pattern"), "");
    EXPECT_EQ(sim::scene_name(), "pattern");
    const int64_t set = sim::scene_info().set_ns;
    for (uint64_t index : {0u, 1u, 29u, 300u}) {
        const int64_t t = set + static_cast<int64_t>(index) * 1001 * 1000000000 / 30000 + 1000;
        ASSERT_TRUE(reader.take(t, view, sim::ScenePixels::Yuv420, to));
        std::vector<uint8_t> ey(64 * 48), eu(32 * 24), ev(32 * 24);
        sim::scene_draw_pattern(index, 64, 48, sim::ScenePlanes{{ey.data(), eu.data(), ev.data()}, {64, 32, 32}});
        EXPECT_EQ(y, ey) << "picture " << index;
        EXPECT_EQ(u, eu) << "picture " << index;
    }
    ASSERT_EQ(sim::scenario_run_live_line("scene card"), "");
    EXPECT_FALSE(reader.take(sys::monotonic_ns(), view, sim::ScenePixels::Yuv420, to));
}

// What is no picture, no movie or no sound fails the line with the reason, and what was
// before the sensor and at the microphone stays.
TEST_F(Scene, BadFilesAreRefusedWithTheirReasonAndNothingChanges) {
    ASSERT_TRUE(make("-f lavfi -i color=c=blue:s=320x240 -frames:v 1", "good.jpg"));
    ASSERT_TRUE(make("-f lavfi -i sine=frequency=440:duration=1", "tone.wav"));
    ASSERT_TRUE(make("-f lavfi -i color=c=blue:s=320x240:r=25 -frames:v 5 -c:v libx264", "silent.mp4"));
    std::ifstream good(at_root("good.jpg"), std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
    write("cut.jpg", jpeg.substr(0, 200));
    write("text.jpg", "this is no picture at all, only words\n");
    write("empty.png", "");
    // A PNG whose header gives it no width.
    write("zero.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\0\0\0\0\x10\x08\x02\0\0\0\0\0\0\0", 33));
    ASSERT_EQ(sim::scenario_run_live_line("scene good.jpg"), "");
    ASSERT_EQ(sim::scenario_run_live_line("mic tone.wav"), "");
    struct Case {
        const char* line;
        const char* reason;  // a part of the answer
    };
    const Case cases[] = {
        {"scene missing.jpg", "scene: missing.jpg: no such file"},
        {"scene empty.png", "scene: empty.png: an empty file"},
        {"scene text.jpg", "scene: text.jpg: "},
        {"scene cut.jpg", "scene: cut.jpg: "},
        {"scene zero.png", "scene: zero.png: "},
        {"scene tone.wav", "scene: tone.wav: it has no video stream"},
        {"scene .", "scene: .: not a file"},
        {"scene a b", "scene FILE, scene pattern or scene card"},
        {"mic good.jpg", "mic: good.jpg: it has no sound stream"},
        {"mic silent.mp4", "mic: silent.mp4: it has no sound stream"},
        {"mic text.jpg", "mic: text.jpg: "},
        {"mic", "mic FILE, mic tone or mic silence"},
    };
    for (const Case& c : cases) {
        const std::string answer = sim::scenario_run_live_line(c.line);
        EXPECT_EQ(answer.rfind(c.reason, 0), 0u) << c.line << ": " << answer;
        EXPECT_GT(answer.size(), std::string(c.reason).size() - 1) << c.line;
        EXPECT_EQ(sim::scene_info().path, at_root("good.jpg")) << c.line;
        EXPECT_EQ(sim::mic_info().path, at_root("tone.wav")) << c.line;
    }
    // A missing file is found before a scenario runs.
    EXPECT_EQ(sim::scenario_check_live_line("scene missing.jpg"), "scene: missing.jpg: no such file");
    EXPECT_EQ(sim::scenario_check_live_line("mic missing.wav"), "mic: missing.wav: no such file");
}

// The microphone: a sound file resampled to the rate and channels asked for, its samples on the
// machine's clock from the time it was set, round again at its end; silence is nothing, the
// tone is the recording's own.
TEST_F(Scene, TheMicrophoneHearsTheFileResampledAndLooping) {
    // Half a second of 441 Hz at 44.1 kHz: 24,000 samples at 48 kHz, 220.5 periods.
    ASSERT_TRUE(make("-f lavfi -i sine=frequency=441:sample_rate=44100:duration=0.5 -ac 1", "a.wav"));
    ASSERT_EQ(sim::scenario_run_live_line("mic a.wav"), "");
    const sim::MicInfo info = sim::mic_info();
    EXPECT_EQ(info.kind, sim::MicKind::File);
    EXPECT_EQ(info.rate, 44100u);
    EXPECT_EQ(info.channels, 1u);
    EXPECT_EQ(sim::MicReader::position(info.set_ns + 250 * kMs, 48000), 12000u);
    sim::MicReader mic;
    constexpr uint32_t kCount = 4800;
    std::vector<float> left(kCount), right(kCount);
    float* planes[2] = {left.data(), right.data()};
    // A stretch inside the sound, and the same stretch a round later: the same samples.
    ASSERT_TRUE(mic.take(12000, 48000, 2, kCount, planes));
    const std::vector<float> first = left;
    double power = 0, matched = 0;
    for (uint32_t i = 0; i < kCount; ++i) {
        const double ideal = std::sin(2 * M_PI * 441.0 * (12000.0 + i) / 48000.0);
        matched += left[i] * ideal;
        power += double(left[i]) * left[i];
        EXPECT_EQ(left[i], right[i]);
    }
    // The sine again, in phase with the file's own.
    EXPECT_GT(matched / std::sqrt(power * (kCount / 2.0)), 0.99);
    ASSERT_TRUE(mic.take(12000 + 24000, 48000, 2, kCount, planes));
    for (uint32_t i = 0; i < kCount; i += 97) EXPECT_NEAR(left[i], first[i], 1e-4) << i;
    // Across the end: the last samples, then the first again.
    ASSERT_TRUE(mic.take(24000 - 100, 48000, 2, 200, planes));
    std::vector<float> start(100), start_right(100);
    float* start_planes[2] = {start.data(), start_right.data()};
    sim::MicReader fresh;
    ASSERT_TRUE(fresh.take(0, 48000, 2, 100, start_planes));
    for (int i = 0; i < 100; i += 9) EXPECT_NEAR(left[100 + i], start[i], 1e-4) << i;

    ASSERT_EQ(sim::scenario_run_live_line("mic silence"), "");
    ASSERT_TRUE(mic.take(0, 48000, 2, kCount, planes));
    for (float s : left) ASSERT_EQ(s, 0.0f);
    ASSERT_EQ(sim::scenario_run_live_line("mic tone"), "");
    EXPECT_FALSE(mic.take(0, 48000, 2, kCount, planes));
    EXPECT_EQ(sim::mic_name(), "tone");
}

}  // namespace scene_test
