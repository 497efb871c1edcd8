/*
 * Runs camera_main on short scenarios and checks what its scene engine logged and drew. Each case
 * hands a scenario to run(), checks the exit status, then reads what the run left under root_: the
 * engine log, stdout or PNG snapshots. The scenarios that look at the engine first wait for the
 * tsk_app mark and two more seconds, so the log and the picture exist before they are examined.
 */
#include <algorithm>
#include <cstring>

#include "main/tests/camera_run.h"
#include "sim/display/display.h"

namespace {

class CameraScenes : public CameraRun {
protected:
    // The engine log's messages (28-byte records, continuations joined).
    std::vector<std::string> engine_log() {
        std::vector<std::string> out;
        for (const posix::BlogRecord& r : blog("tavrin")) {
            // EXPECT does not stop the function, so the next line skips a record of the wrong size
            // before its bytes are read.
            EXPECT_EQ(r.bytes.size(), 28u);
            if (r.bytes.size() != 28) continue;
            // Byte 0 is the continuation flag and the other 27 are text, which may fill the record
            // without a terminator. The string's own terminator bounds the strlen that trims the
            // padding.
            std::string text(reinterpret_cast<const char*>(r.bytes.data() + 1), 27);
            text.resize(std::strlen(text.c_str()));
            // A zero flag starts a message. A continuation with nothing before it starts one too,
            // since back() needs an element.
            if (r.bytes[0] == 0 || out.empty()) out.push_back(text);
            else out.back() += text;
        }
        return out;
    }
};

TEST_F(CameraScenes, TheApplicationStartsTheEngineWithTheInstalledScenarios) {
    int status = run("wait mark \"tsk_app\" 10\nwait 2\nend\n");
    EXPECT_EQ(status, 0) << err();
    for (const char* file : {"app_top_snr.qvf", "app_dlg_snr.qvf", "app_menu_snr.qvf", "app_qvt_rsf.rsf"})
        EXPECT_TRUE(std::filesystem::exists(root_ / "root/usr/data/scenarios" / file)) << file;
    std::vector<std::string> log = engine_log();
    ASSERT_GE(log.size(), 9u);
    EXPECT_EQ(log[0], "MEM0001I: framebuffer");
    EXPECT_EQ(log[1], " physical address : [10400000]");
    EXPECT_EQ(log[4], "MEM0002I: userspace");
    EXPECT_EQ(log[5], " physical address : [11000000]");
    EXPECT_EQ(log[6], " size             : [1800000]");
    // The simulated machine has no copy engine: the port draws in software.
    EXPECT_NE(std::find(log.begin(), log.end(), "CPY0001E: failed to initialize copyengine"), log.end());
    std::string out = read_file(root_ / "stdout.txt");
    EXPECT_EQ(out.find("qvt_Engine err"), std::string::npos) << out;
    EXPECT_EQ(out.find("semphore error"), std::string::npos) << out;
}

TEST_F(CameraScenes, TheBootSnapshotShowsTheClearColourInsideTheBackgroundFrame) {
    // A relative name lands under root_/root, one with a leading slash at that absolute path.
    int status = run("wait mark \"tsk_app\" 10\nwait 2\nsnapshot boot.png\nsnapshot /" +
                     (root_ / "also.png").relative_path().string() + "\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<uint32_t> rgb;
    uint32_t width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/boot.png").string(), &rgb, &width, &height, &error)) << error;
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 480u);
    EXPECT_EQ(rgb[0], 0xFF8800u);              // the frame, 0xF80F: each nibble x 17
    EXPECT_EQ(rgb[240 * 640 + 5], 0xFF8800u);
    // 32, 48 and 64 become the nibbles 2, 3 and 4; times 17 they give 0x22, 0x33 and 0x44.
    EXPECT_EQ(rgb[240 * 640 + 320], 0x223344u);  // clear colour 32, 48, 64 as PetitGL packs it
    EXPECT_TRUE(std::filesystem::exists(root_ / "also.png"));
}

TEST_F(CameraScenes, TheRecordingScreensMoviesShowOnThePanel) {
    int status = run("wait mark \"tsk_app\" 10\nwait 2\nsnapshot shot.png\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<uint32_t> rgb;
    uint32_t width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/shot.png").string(), &rgb, &width, &height, &error)) << error;
    ASSERT_EQ(rgb.size(), 640u * 480u);
    // The medium's mark of the information screen (red "No card": the run has no card), over
    // the clear colour, and nothing in the corner where no movie of the screen stands.
    int red = 0;
    // Only exact red counts, so blended glyph edges are left out of the sum.
    for (uint32_t y = 20; y < 52; ++y)
        for (uint32_t x = 24; x < 224; ++x) red += rgb[y * 640 + x] == 0xFF0000u ? 1 : 0;
    EXPECT_GT(red, 10);
    EXPECT_EQ(rgb[396 * 640 + 612], 0x223344u);
    EXPECT_EQ(rgb[411 * 640 + 627], 0x223344u);
}

TEST_F(CameraScenes, ASnapshotNeedsAPngName) {
    EXPECT_EQ(run("snapshot boot.jpg\nend\n"), 2);
    EXPECT_NE(err().find("snapshot takes FILE.png"), std::string::npos) << err();
    // The suffix is right here; the path that climbs out of its folder is refused.
    EXPECT_EQ(run("snapshot ../boot.png\nend\n"), 2);
}

}  // namespace
