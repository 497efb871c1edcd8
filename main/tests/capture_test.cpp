// camera_main and still capture: the companion's release refused while the release lock is
// set, shots written to a card image that other programs read, and the capture debug menus
// on the test FIFO.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"

namespace {

// The card the README's first run leaves: each file's path, size in bytes and SHA-256, as the
// x86-64 build writes them. Under virtual time every byte is the same from run to run (the
// still's and the index's dates are the virtual clock's), so the card of any other processor's
// build must match them byte for byte.
constexpr const char* kFirstRunCard =
    "AVF_INFO/AVIN0001.BNP 1572864 cddd7299a516f4c185f5900ecbba266a40d00dba8f9efaee91f669f14fbed3be\n"
    "AVF_INFO/AVIN0001.INP 1572864 cddd7299a516f4c185f5900ecbba266a40d00dba8f9efaee91f669f14fbed3be\n"
    "AVF_INFO/AVIN0001.INT 589824 250480ecefa3655c774b6a4e5d4eb16675ee4f181c2285c25020fac6e3aaf3b5\n"
    "AVF_INFO/PRV00001.BIN 736512 4bf3fa66d58ac9d0045c8bf644f0878acc3b5a045ee412a4170f5aed17f1e6f9\n"
    "AVF_INFO/STAT0000.BIN 20 8abc212d4edf0e4a4a90413dfe2dbd1fc4e880aa61c925de82b5742367c7a309\n"
    "DCIM/100VXDCF/DSC00001.JPG 294912 fa5442958443014fe785918ca03f60b753d945fe77def3104b5464ade35dbeac\n";
// What the same run leaves beside the card: the panel's picture and the backup store.
constexpr const char* kFirstRunRoot =
    "after.png 2b7759787b29061595d8965f38816e6df2f6980647490daa375144445569e421\n"
    "nv/bkup.txt 5665ba011f1045938e08d93b27436b084163c4ae29f882181e1e07d8d2f4b3b6\n";

class Capture : public CameraRun {
protected:
    std::string image() { return (root_ / "root/media/card.img").string(); }
    // A fresh card image of `sectors` 512-byte sectors, sparse, FAT32 unless `fat` says 16;
    // 0 sectors per cluster: the formatter's choice.
    void fresh_card(uint64_t sectors, int cluster_sectors = 0, int fat = 32) {
        std::filesystem::create_directories(root_ / "root/media");
        std::string cluster = cluster_sectors != 0 ? " -s " + std::to_string(cluster_sectors) : std::string();
        ASSERT_EQ(sh("truncate -s " + std::to_string(sectors * 512) + " " + image() + " && mkfs.fat -F " +
                     std::to_string(fat) + cluster +
                     " " + image() + " >/dev/null 2>&1"),
                  0);
    }
    // The still files of the card, in directory order.
    std::vector<std::string> stills() {
        std::string listing = (root_ / "listing.txt").string();
        EXPECT_EQ(sh("mdir -b -/ -i " + image() + " :: >" + listing), 0);
        std::vector<std::string> out;
        std::istringstream in(read_file(listing));
        for (std::string line; std::getline(in, line);) {
            if (line.size() > 4 && line.compare(line.size() - 4, 4, ".JPG") == 0) out.push_back(line);
        }
        return out;
    }
    static std::vector<std::string> numbered(const std::string& folder, int from, int to) {
        std::vector<std::string> out;
        for (int n = from; n <= to; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "::/DCIM/%s/DSC%05d.JPG", folder.c_str(), n);
            out.push_back(name);
        }
        return out;
    }
    // Its card-error notices (0x7044): 0 a write failed, 1 the error state ended.
    std::vector<uint32_t> card_errors() {
        std::vector<uint32_t> out;
        for (uint32_t word : received(0x7044)) out.push_back(word & 0xFF);
        return out;
    }
    // The size items of the estimate: a fine picture of 6,000,000 bytes, a margin of 12/10
    // for the first shots (no threshold: always).
    void seed_sizes() {
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << "01104000 808d5b00\n01107d00 0c000000\n"
                                                      "01107c00 0a000000\n01107e00 00000000\n";
    }
    // Byte settings in both slots of the backup store: {slot-0 item, value}; slot 1 is
    // 0x10000 above.
    void seed_settings(const std::vector<std::pair<uint32_t, uint8_t>>& items) {
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream out(root_ / "root/nv/bkup.txt");
        char line[64];
        for (const auto& [item, value] : items) {
            std::snprintf(line, sizeof line, "%08x %02x\n%08x %02x\n", item, value, item + 0x10000, value);
            out << line;
        }
    }
    // exiftool's check of each still (its "Validate" line and warnings) and its picture size,
    // in one run for them all (a Perl program's start each): what it said of each, in order,
    // "Validate" and "ImageSize" by their tag names.
    std::vector<std::string> exif_reports(const std::vector<std::string>& jpegs) {
        const std::string report = (root_ / "exif.txt").string();
        std::string names;
        for (const std::string& jpeg : jpegs) names += " " + jpeg;
        EXPECT_EQ(sh("exiftool -s -validate -warning -a -ImageSize" + names + " >" + report), 0) << read_file(report);
        // More than one file: each one's lines after a "======== NAME" line, a count at the end.
        std::vector<std::string> out;
        std::istringstream lines(read_file(report));
        for (std::string line; std::getline(lines, line);) {
            if (line.compare(0, 9, "======== ") == 0) out.emplace_back();
            else if (jpegs.size() > 1 && line.find("image files read") != std::string::npos) continue;
            else if (!out.empty() || jpegs.size() == 1) {
                if (out.empty()) out.emplace_back();
                out.back() += line + "\n";
            }
        }
        EXPECT_EQ(out.size(), jpegs.size()) << read_file(report);
        out.resize(jpegs.size());
        return out;
    }
    static constexpr const char* kValid = "Validate                        : OK\n";
    static std::string image_size_line(const std::string& size) {
        return "ImageSize                       : " + size + "\n";
    }
    static constexpr const char* kStart = "insert card vx card.img\n"
                                          "wait mark \"drawsrv\" 10\n"
                                          "wait 2\n";
    // `script` after the start on a fresh card of 128 MiB leaves the stills `expected` on it,
    // and the card whole.
    void ExpectStills(const std::string& script, const std::vector<std::string>& expected) {
        for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat"}) {
            if (!have(tool)) GTEST_SKIP() << tool << " missing";
        }
        fresh_card(262144);
        int status = run(std::string(kStart) + script);
        ASSERT_EQ(status, 0) << err();
        EXPECT_EQ(stills(), expected);
        EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
    }
};

// A shot on camera_main once the recording screen has cleared its start-up release-lock
// factors: the companion looks past none of them.
TEST_F(Capture, AShotBecomesADcfFileThatOtherProgramsRead) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "fsck.fat", "exiftool", "djpeg"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    int status = run("insert card vx card.img\n"
                     "wait mark \"drawsrv\" 10\n"
                     "wait 2\n"
                     "shoot 1\n"
                     "wait 2\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    std::string listing = root_ / "listing.txt";
    ASSERT_EQ(sh("mdir -b -/ -i " + image() + " :: >" + listing), 0);
    std::string files = read_file(listing);
    EXPECT_NE(files.find("::/DCIM/100VXDCF/DSC00001.JPG"), std::string::npos) << files;
    EXPECT_NE(files.find("::/MISC/"), std::string::npos) << files;
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
    std::string jpeg = (root_ / "first.jpg").string();
    ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00001.JPG " + jpeg), 0);
    std::string report = (root_ / "exif.txt").string();
    ASSERT_EQ(sh("exiftool -validate -warning -a " + jpeg + " >" + report), 0);
    EXPECT_NE(read_file(report).find("Validate                        : OK"), std::string::npos) << read_file(report);
    EXPECT_EQ(sh("djpeg " + jpeg + " >/dev/null"), 0);
}

// The README's first run, as a person types it (a 64 MiB FAT32 card, the shutter pressed
// fully, a picture of the panel, the power key): the card it leaves holds these files at these
// sizes and these bytes, the still is as large as the camera asks for, and the panel's picture
// and the backup store are those of the x86-64 build. The same on every processor the camera
// builds for: the 32-bit ARM build runs this case under its emulator.
TEST_F(Capture, TheReadmesFirstRunLeavesTheSameCardOnEveryProcessor) {
    for (const char* tool : {"mkfs.fat", "mcopy", "fsck.fat", "exiftool", "sha256sum"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("truncate -s 64M " + image() + " && mkfs.fat -F 32 " + image() + " >/dev/null 2>&1"), 0);
    ASSERT_EQ(run("insert card vx card.img\n"
                  "wait mark \"drawsrv\" 10\n"
                  "press S2\n"
                  "release S2\n"
                  "wait 2\n"
                  "snapshot after.png\n"
                  "poweroff\n",
                  600),
              0)
        << err();
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
    ASSERT_TRUE(std::filesystem::is_regular_file(root_ / "root/after.png"));
    // A file's SHA-256, by sha256sum.
    const std::string digest_file = (root_ / "digest.txt").string();
    auto digest = [&](const std::filesystem::path& file) {
        if (sh("sha256sum " + file.string() + " >" + digest_file) != 0) return std::string("?");
        return read_file(digest_file).substr(0, 64);
    };
    // Every file of the card with its size and its bytes' digest, by its path.
    const std::filesystem::path copy = root_ / "card";
    ASSERT_EQ(sh("mcopy -s -n -i " + image() + " ::/ " + copy.string() + " >/dev/null 2>&1"), 0);
    std::string files;
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(copy)) {
        if (entry.is_regular_file())
            lines.push_back(std::filesystem::relative(entry.path(), copy).string() + " " +
                            std::to_string(entry.file_size()) + " " + digest(entry.path()));
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) files += line + "\n";
    EXPECT_EQ(files, kFirstRunCard);
    std::string beside;
    for (const char* name : {"after.png", "nv/bkup.txt"})
        beside += std::string(name) + " " + digest(root_ / "root" / name) + "\n";
    EXPECT_EQ(beside, kFirstRunRoot);
    const std::string report = (root_ / "size.txt").string();
    ASSERT_EQ(sh("exiftool -s3 -ImageSize " + (copy / "DCIM/100VXDCF/DSC00001.JPG").string() + " >" + report), 0);
    EXPECT_EQ(read_file(report), "4272x2848\n");
}

// The picture is as large as the image size the camera asks for: the large 3:2 size by
// default, the medium 16:9 size once the setting says so; either is within the sizes still
// play draws.
TEST_F(Capture, AShotHasTheImageSizeTheCameraAsksFor) {
    for (const char* tool : {"mkfs.fat", "mcopy", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    struct Case {
        const char* setting;
        const char* size;
    };
    for (const Case& c : {Case{"", "4272x2848"}, Case{"setting IMAGE_SIZE 26\nwait 1\n", "3104x1744"}}) {
        SCOPED_TRACE(c.size);
        std::filesystem::remove_all(root_ / "root");  // a new camera: its first number again
        fresh_card(262144);
        ASSERT_EQ(run(std::string(kStart) + c.setting + "shoot 1\nwait 2\nend\n"), 0) << err();
        std::string jpeg = (root_ / "shot.jpg").string(), report = (root_ / "size.txt").string();
        ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00001.JPG " + jpeg), 0);
        ASSERT_EQ(sh("exiftool -s3 -ImageSize " + jpeg + " >" + report), 0);
        EXPECT_EQ(read_file(report), std::string(c.size) + "\n");
    }
}

// The sweep panorama at the mode dial's position 12, in live view: a full press is one sweep,
// its stitched picture written under the number the sweep's start took, as large as the
// panorama size and direction set (standard and wide across, wide upright). A failed sweep
// writes nothing: the camera says so with its guide and gives the number back, and the next
// sweep takes it. The camera shoots on after each.
TEST_F(Capture, ASweepPanoramaIsStitchedAtItsSizeAndAFailedOneSaysSo) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "fsck.fat", "exiftool", "djpeg"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    const std::string sweep = shutter("3", "", "");
    std::string scenario = std::string(kStart) + "dial mode 12\nwait 0.8\ndial LV_OVF_Change off\nwait 1.8\n" +
                           "avcapt sweep 2\n" + shutter("1.5", "", "") +
                           "snapshot " + (root_ / "failed.png").string() + "\nwait 3\navcapt sweep 0\n" + sweep +
                           "setting PANORAMA_SIZE 2\nwait 1\n" + sweep + "setting PANORAMA_DIRECTION 3\nwait 1\n" +
                           sweep + "end\n";
    ASSERT_EQ(run(scenario, 120), 0) << err();
    camera_expect_golden(root_ / "failed.png", "rec_sweep_failed");
    struct Picture {
        const char* name;
        const char* size;
    };
    const std::vector<Picture> pictures = {Picture{"DSC00001.JPG", "4912x1080"}, Picture{"DSC00002.JPG", "7152x1080"},
                                           Picture{"DSC00003.JPG", "1080x2848"}};
    std::vector<std::string> jpegs;
    for (const Picture& p : pictures) {
        jpegs.push_back((root_ / p.name).string());
        ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/" + p.name + " " + jpegs.back()), 0);
    }
    const std::vector<std::string> reports = exif_reports(jpegs);
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(pictures[i].name);
        EXPECT_NE(reports[i].find(kValid), std::string::npos) << reports[i];
        EXPECT_EQ(sh("djpeg " + jpegs[i] + " >/dev/null"), 0);
        EXPECT_NE(reports[i].find(image_size_line(pictures[i].size)), std::string::npos) << reports[i];
    }
    EXPECT_EQ(stills().size(), 3u);
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

// The mode dial turned to the sweep panorama while a movie records: a full press then takes a
// still during the movie, as at the movie's own mode (no sweep, no stitch waited for), and
// once the movie is stopped the next full press at the dial is a sweep again. The main switch
// off then suspends. Before, the camera took the movie's still for a sweep whose stitch never
// came (or the companion swept and the movie screen never asked for the stitch), and the
// power-off waited for the capture's end for good.
TEST_F(Capture, AFullPressAtTheSweepWhileAMovieRecordsTakesAStillAndTheSweepComesBackAfterIt) {
    for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    std::string scenario = std::string(kStart) + "dial LV_OVF_Change off\nwait 1\n" + key("MOVIE", "2") +
                           "dial mode 12\nwait 1\n" + shutter("2", "0.2", "0.4") + key("MOVIE", "3") +
                           shutter("3", "", "") + "poweroff\nsuspended 60\n";
    ASSERT_EQ(run(scenario, 120), 0) << err();
    EXPECT_EQ(err().find("never asked for the stitch"), std::string::npos) << err();
    EXPECT_NE(marks().find("companion: stitch"), std::string::npos) << marks();
    EXPECT_EQ(stills().size(), 2u);
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

// Hand-held night (the scene selection's 56 at the mode dial's position 15): a full press
// takes the image under its number, the merged frames are counted to the camera and its
// processing ends with the count, so the picture is on the card and the next press shoots
// again. Before, the companion started the shot as the night shot's end: nothing was
// written and the camera stayed processing, its keys held.
TEST_F(Capture, AHandHeldNightShotIsWrittenAndTheCameraShootsOn) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "fsck.fat", "exiftool", "djpeg"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    const std::string press = shutter("3", "0.3", "0.5");
    ASSERT_EQ(run(std::string(kStart) + "setting SCENE_SELECT 56\nwait 1\ndial mode 14\nwait 1\ndial mode 15\nwait 1\n" +
                      press + press + "end\n",
                  120),
              0)
        << err();
    EXPECT_EQ(stills().size(), 2u);
    std::vector<std::string> jpegs;
    for (const char* name : {"DSC00001.JPG", "DSC00002.JPG"}) {
        jpegs.push_back((root_ / name).string());
        ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/" + name + " " + jpegs.back()), 0);
    }
    const std::vector<std::string> reports = exif_reports(jpegs);
    for (size_t i = 0; i < jpegs.size(); ++i) {
        SCOPED_TRACE(jpegs[i]);
        EXPECT_NE(reports[i].find(kValid), std::string::npos) << reports[i];
        EXPECT_EQ(sh("djpeg " + jpegs[i] + " >/dev/null"), 0);
    }
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

// The auto HDR chosen with the keys (the dynamic-range key held, the right arrow: setting 55
// AUTO_HDR 16): a full press is a sequence of three capture starts (the frame, the HDR picture,
// the end), each image under its own number, so the card holds both pictures of each press,
// which other programs read; the processing ends each time, so the next press shoots again.
// Before, the companion started the shot with no step, which capture storage takes as nothing
// to place: the card held no picture at all.
TEST_F(Capture, AnAutoHdrShotWritesTheFrameAndTheHdrPictureAndTheCameraShootsOn) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "fsck.fat", "exiftool", "djpeg"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    const std::string press = shutter("3", "0.3", "0.5");
    ASSERT_EQ(run(std::string(kStart) +
                      "press down\nwait 0.07\npress T_LIFT\npress right\nwait 0.04\nrelease right\nwait 0.5\n"
                      "release T_LIFT\nrelease down\nwait 1\ntestcmd stgsrv getval,0,55\nwait out \"val = 16 \" 5\n" +
                      press + press + "end\n",
                  120),
              0)
        << err();
    const std::vector<std::string> shot = stills();
    ASSERT_EQ(shot.size(), 4u);
    const std::vector<std::string> names = numbered("100VXDCF", 1, 4);
    std::vector<std::string> jpegs;
    for (const std::string& name : names) {
        jpegs.push_back((root_ / ("hdr" + std::to_string(jpegs.size() + 1) + ".jpg")).string());
        ASSERT_EQ(sh("mcopy -o -i " + image() + " " + name + " " + jpegs.back()), 0);
    }
    const std::vector<std::string> reports = exif_reports(jpegs);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_NE(reports[i].find(kValid), std::string::npos) << reports[i];
        EXPECT_EQ(sh("djpeg " + jpegs[i] + " >/dev/null"), 0);
        EXPECT_NE(reports[i].find(image_size_line("4272x2848")), std::string::npos) << reports[i];
    }
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

// A shot whose end says noise reduction follows: the companion's end of it (FPNR_END) reaches
// capture control, which leaves its noise-reduction phase and answers the companion, and the
// next shot (without noise reduction) is written after it. Before, the event manager took the
// end from capture control: no answer came and the capture stayed processing.
TEST_F(Capture, TheEndOfANoiseReductionIsAnsweredAndTheNextShotIsWritten) {
    for (const char* tool : {"mkfs.fat", "mdir"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    const std::string press = shutter("1", "0.3", "0.3");
    ASSERT_EQ(run(std::string(kStart) + "avcapt nr on\n" + press + "avsend 51\navwait cmd 51 1 5\nwait 1\navcapt nr off\n" +
                      press + "wait 2\nend\n",
                  60),
              0)
        << err();
    EXPECT_EQ(stills().size(), 2u);
}

// The end-of-capture lock of one shot is lifted by the companion's acknowledgement, so a
// later release is taken and numbered after the first.
TEST_F(Capture, EachShotAfterTheFirstTakesTheNextNumber) {
    ExpectStills("shoot 1\nwait 2\nshoot 1\nwait 2\nend\n", numbered("100VXDCF", 1, 2));
}

// The card's state kept over a power-off is a record of the backup-information file on the
// internal flash; the next power-on of the same card numbers on, and one of a card a
// computer changed while the camera was off numbers past the computer's files and writes
// over none of them.
TEST_F(Capture, APowerOnNumbersOnAndPastWhatAComputerAddedWhileOff) {
    for (const char* tool : {"mkfs.fat", "mdir", "mcopy", "cmp", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    ASSERT_EQ(run(std::string(kStart) + "shoot 1\nwait 2\nshoot 1\nwait 2\npoweroff\n"), 0) << err();
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 2));
    // The kept record: magic "--" and the used size 1408 (0x580), stored inverted on the flash.
    std::string flash = read_file(root_ / "root/media/onenand.img");
    EXPECT_NE(flash.find(std::string("\xD2\xD2\x7F\xFA", 4)), std::string::npos);
    ASSERT_EQ(run(std::string(kStart) + "shoot 1\nwait 2\npoweroff\n"), 0) << err();
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 3));
    // A computer copies a picture in as number 5 while the camera is off.
    std::string copy = (root_ / "copy.jpg").string();
    ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00002.JPG " + copy), 0);
    ASSERT_EQ(sh("mcopy -o -i " + image() + " " + copy + " ::DCIM/100VXDCF/DSC00005.JPG"), 0);
    ASSERT_EQ(run(std::string(kStart) + "shoot 1\nwait 2\npoweroff\n"), 0) << err();
    std::vector<std::string> want = numbered("100VXDCF", 1, 3);
    want.push_back("::/DCIM/100VXDCF/DSC00005.JPG");
    want.push_back("::/DCIM/100VXDCF/DSC00006.JPG");
    EXPECT_EQ(stills(), want);
    std::string back = (root_ / "back.jpg").string();
    ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00005.JPG " + back), 0);
    EXPECT_EQ(sh("cmp -s " + copy + " " + back), 0) << "the computer's picture is as it was";
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

// A card a computer prepared (mkfs.fat, then the pictures copied on with mcopy, no movie
// folders): the shutter continues in the highest DCF folder the camera finds, past its highest
// number (a gap is left as it is), while that folder is the camera's own form and has room; a
// folder full up to 9999 or another camera's folder ("100OTHER") gets the camera's next
// folder. The computer's files stay as they were and the card stays sound.
TEST_F(Capture, ACardFromAComputerGetsItsNextShotsWhereTheDcfRulesPutThem) {
    for (const char* tool : {"mkfs.fat", "mmd", "mcopy", "mdir", "cmp", "fsck.fat", "cjpeg", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    // A small picture of the computer's.
    const std::string ppm = (root_ / "picture.ppm").string(), jpeg = (root_ / "picture.jpg").string();
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n16 16\n255\n";
        for (int i = 0; i < 16 * 16; ++i) out << char(i) << char(255 - i) << char(i * 7);
    }
    ASSERT_EQ(sh("cjpeg " + ppm + " >" + jpeg), 0);
    struct Case {
        const char* name;
        std::vector<std::string> files;  // below DCIM
        std::vector<std::string> shots;  // the two shots' paths, as mdir names them
    };
    const Case cases[] = {
        {"one picture", {"100VXDCF/DSC00001.JPG"}, {"::/DCIM/100VXDCF/DSC00002.JPG", "::/DCIM/100VXDCF/DSC00003.JPG"}},
        {"five and a gap",
         {"100VXDCF/DSC00001.JPG", "100VXDCF/DSC00002.JPG", "100VXDCF/DSC00003.JPG", "100VXDCF/DSC00005.JPG"},
         {"::/DCIM/100VXDCF/DSC00006.JPG", "::/DCIM/100VXDCF/DSC00007.JPG"}},
        {"number 9999", {"100VXDCF/DSC09999.JPG"}, {"::/DCIM/101VXDCF/DSC00001.JPG", "::/DCIM/101VXDCF/DSC00002.JPG"}},
        {"another camera's folder",
         {"100OTHER/DSCF0001.JPG"},
         {"::/DCIM/101VXDCF/DSC00001.JPG", "::/DCIM/101VXDCF/DSC00002.JPG"}},
    };
    const std::string press = shutter("2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root_ / "root");  // a camera that has shot nothing yet
        std::filesystem::create_directories(root_ / "root/media");
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
        std::vector<std::string> before;
        for (const std::string& file : c.files) {
            const std::string folder = "::DCIM/" + file.substr(0, file.find('/'));
            sh("mmd -D s -i " + image() + " ::DCIM " + folder + " 2>/dev/null");
            ASSERT_EQ(sh("mcopy -i " + image() + " " + jpeg + " ::DCIM/" + file), 0);
            before.push_back("::/DCIM/" + file);
        }
        ASSERT_EQ(run(std::string(kStart) + press + press + "poweroff\n"), 0) << err();
        const std::string listing = (root_ / "listing.txt").string();
        ASSERT_EQ(sh("mdir -b -/ -i " + image() + " ::DCIM >" + listing), 0);
        std::istringstream lines(read_file(listing));
        std::vector<std::string> pictures;
        for (std::string line; std::getline(lines, line);) {
            if (line.size() > 4 && line.compare(line.size() - 4, 4, ".JPG") == 0) pictures.push_back(line);
        }
        std::vector<std::string> want = before;
        want.insert(want.end(), c.shots.begin(), c.shots.end());
        std::sort(pictures.begin(), pictures.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(pictures, want) << read_file(listing);
        for (const std::string& file : c.files) {
            const std::string back = (root_ / "back.jpg").string();
            ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/" + file + " " + back), 0);
            EXPECT_EQ(sh("cmp -s " + jpeg + " " + back), 0) << file << ": the computer's picture is as it was";
        }
        const std::string shot = (root_ / "shot.jpg").string(), report = (root_ / "exif.txt").string();
        ASSERT_EQ(sh("mcopy -o -i " + image() + " " + c.shots.back() + " " + shot), 0);
        ASSERT_EQ(sh("exiftool -validate -warning -a " + shot + " >" + report), 0);
        EXPECT_NE(read_file(report).find("Validate                        : OK"), std::string::npos) << read_file(report);
        EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
    }
}

// A power-off after a shot leaves a FAT32 card as a clean unmount would: fsck finds the
// free-cluster summary (FSInfo) filled in, not left unknown.
TEST_F(Capture, APowerOffLeavesTheCardsFreeSummaryWritten) {
    for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    ASSERT_EQ(run(std::string(kStart) + "shoot 1\nwait 2\npoweroff\n"), 0) << err();
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 1));
    std::string report = (root_ / "fsck.txt").string();
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >" + report + " 2>&1"), 0);
    EXPECT_EQ(read_file(report).find("Free cluster summary"), std::string::npos) << read_file(report);
}

// The card's power goes at each of the first write calls of a second shot: the first
// shot reads back whole, and fsck finds no more than a cut may leave (the cut shot's
// clusters lost, FAT copies that differ, a stale free summary); the cut shot is absent,
// an empty entry or whole.
TEST_F(Capture, APowerCutDuringAShotLeavesTheEarlierShotAndASoundCard) {
    for (const char* tool : {"mkfs.fat", "mdir", "mcopy", "fsck.fat", "djpeg"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    for (int cut = 1; cut <= 5; ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " writes");
        std::filesystem::remove_all(root_ / "root");
        fresh_card(262144);
        ASSERT_EQ(run(std::string(kStart) + "shoot 1\nwait 2\ncard vx crash-after " + std::to_string(cut) +
                      "\nshoot 1\nwait 3\nend\n"),
                  0)
            << err();
        std::string report = (root_ / "fsck.txt").string();
        EXPECT_LE(sh("fsck.fat -n " + image() + " >" + report + " 2>&1"), 1 << 8);
        std::istringstream lines(read_file(report));
        for (std::string line; std::getline(lines, line);) {
            bool tolerated = line.empty() || line.rfind("fsck.fat ", 0) == 0 || line.find(" files, ") != std::string::npos ||
                             line.find("FATs differ but appear to be intact") != std::string::npos ||
                             line.find("Using first FAT") != std::string::npos ||
                             line.find("Reclaimed ") != std::string::npos ||
                             line.find("Free cluster summary") != std::string::npos ||
                             line.find("Leaving filesystem unchanged") != std::string::npos;
            EXPECT_TRUE(tolerated) << line << "\n" << read_file(report);
        }
        std::string first = (root_ / "first.jpg").string(), second = (root_ / "second.jpg").string();
        ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00001.JPG " + first), 0);
        EXPECT_EQ(sh("djpeg " + first + " >/dev/null"), 0);
        std::filesystem::remove(second);
        if (sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00002.JPG " + second + " 2>/dev/null") == 0 &&
            std::filesystem::file_size(second) > 0) {
            EXPECT_EQ(std::filesystem::file_size(second), std::filesystem::file_size(first));
        }
    }
}

TEST_F(Capture, AContinuousBurstIsWrittenInShootingOrder) {
    ExpectStills("avcapt burst 10\nshoot\nwait 2\nend\n", numbered("100VXDCF", 1, 10));
}

// Fine quality at the largest size on a fresh 4 GiB card formatted as such cards are (32 KiB
// clusters): the count the panel shows keeps five shots in hand below what fits after the
// reserve and the AV index files the first mount makes (some 6 MiB); each shot counts whole
// 32 KiB steps.
TEST_F(Capture, AFreshCardShowsTheShotsThatFitAtTheSelectedQuality) {
    for (const char* tool : {"mkfs.fat", "truncate"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    seed_sizes();
    fresh_card(uint64_t{4} << 21, 64);
    int status = run(std::string(kStart) + "wait 1\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<uint32_t> counts = remaining_counts();
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 699u);
}

TEST_F(Capture, ACardFullBelowItsReserveShowsNoShotAndLocksTheRelease) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "truncate"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    seed_sizes();
    fresh_card(65536 * 2);
    // A file leaving 256 KiB free.
    std::string listing = (root_ / "free.txt").string();
    ASSERT_EQ(sh("mdir -i " + image() + " :: >" + listing), 0);
    std::string text = read_file(listing);
    size_t at = text.find(" bytes free");
    ASSERT_NE(at, std::string::npos) << text;
    size_t from = text.rfind('\n', at);
    std::string digits;
    for (size_t i = from + 1; i < at; ++i) {
        if (text[i] >= '0' && text[i] <= '9') digits += text[i];
    }
    uint64_t free_bytes = std::stoull(digits);
    std::string filler = (root_ / "filler.bin").string();
    ASSERT_EQ(sh("truncate -s " + std::to_string(free_bytes - 262144) + " " + filler + " && mcopy -i " + image() +
                 " " + filler + " ::FILLER.BIN"),
              0);
    std::filesystem::remove(filler);
    int status = run(std::string(kStart) + "wait 1\nshoot 1\nend\n");
    EXPECT_EQ(status, 2);
    std::vector<uint32_t> counts = remaining_counts();
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 0u);
    EXPECT_NE(err().find("companion: release refused: release-lock mask 0x00000200"), std::string::npos) << err();
}

// The factory sizes of a fresh camera: a small card shot until it is full. The count the
// panel shows before each press (the last notice of each shot) starts at what the card holds
// at about 300 KB a fine large picture, less the five kept in hand, falls one a shot (none
// for a picture smaller than the estimate; the first shot's folders are counted before it)
// and never rises; it reads 0 ("[Full]") only on the last press that was written, and the
// next press is refused by the media-full lock.
TEST_F(Capture, TheShotsLeftFallOneAShotAndTheCardIsFullWhenTheyReadNone) {
    for (const char* tool : {"mkfs.fat", "mdir", "truncate", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(32768, 0, 16);  // 16 MiB
    std::string walk = std::string(kStart) + "wait 1\nsnapshot shots_fresh.png\n";
    for (int i = 0; i < 60; ++i) walk += "shoot 1\nwait 1\n";
    walk += "end\n";
    EXPECT_EQ(run(walk, 120), 2) << "the press after the last shot fails the run";
    EXPECT_NE(err().find("companion: release refused: release-lock mask 0x00000200"), std::string::npos) << err();
    // The shots' notices come in bursts (start, write, written); the panel shows a burst's last.
    std::vector<uint32_t> shown;
    uint64_t last = 0;
    for (const auto& [at, count] : received_at(0x702E)) {
        if (shown.empty() || at - last > 500000) shown.push_back(count);
        else shown.back() = count;
        last = at;
    }
    const size_t written = stills().size();
    ASSERT_GE(shown.size(), 3u);
    // Some 6 MiB of the card hold the AV index files its first mount makes.
    EXPECT_GE(shown.front(), 25u) << "a 16 MiB card holds some 35 pictures, not its free clusters";
    EXPECT_LE(shown.front(), 38u);
    EXPECT_EQ(shown.back(), 0u);
    EXPECT_EQ(shown.size(), written + 1) << "one count before the first press and one after each written shot";
    EXPECT_GE(written, shown.front()) << "the card took what the count promised";
    for (size_t i = 1; i < shown.size(); ++i) {
        ASSERT_LE(shown[i], shown[i - 1]) << "shot " << i;
        EXPECT_LE(shown[i - 1] - shown[i], 1u) << "shot " << i;
    }
    for (size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_NE(shown[i], 0u) << "no [Full] while a press is still written";
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

// The first still on a card the camera formatted makes the card's folders ("/DCIM", 100VXDCF,
// "/MP_ROOT", 100ANV01, "/MISC": a cluster each) before its file: the count before it counts
// them, so that it falls by one at the first shot as at every other (on a 1 GiB card it fell
// by two, then by one).
TEST_F(Capture, TheFirstShotOnAFreshCardTakesOneFromTheShotsLeftAsEveryOtherDoes) {
    for (const char* tool : {"mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    ASSERT_EQ(run("card vx new card.img 1024\n" + std::string(kStart) + "avcapt size 307200\n" + shutter() + shutter() +
                  shutter() + "poweroff\n"),
              0)
        << err();
    std::vector<uint32_t> shown;
    uint64_t last = 0;
    for (const auto& [at, count] : received_at(0x702E)) {
        if (shown.empty() || at - last > 500000) shown.push_back(count);
        else shown.back() = count;
        last = at;
    }
    ASSERT_EQ(shown.size(), 4u);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i - 1] - shown[i], 1u) << "shot " << i << ": " << shown[i];
    // The card's volume behind its partition table.
    const std::string volume = (root_ / "volume.img").string(), listing = (root_ / "listing.txt").string();
    ASSERT_TRUE(copy_volume(image(), volume));
    ASSERT_EQ(sh("mdir -b -/ -i " + volume + " ::DCIM/100VXDCF >" + listing), 0);
    EXPECT_EQ(read_file(listing), "::/DCIM/100VXDCF/DSC00001.JPG\n::/DCIM/100VXDCF/DSC00002.JPG\n::/DCIM/100VXDCF/DSC00003.JPG\n");
    EXPECT_EQ(sh("fsck.fat -n " + volume + " >/dev/null 2>&1"), 0);
}

// A card with room for three more shots at the count the camera shows (it keeps five in hand):
// the count reads 3, 2 and 1 after the shots, then [Full] with "Card is full." once the third
// is written, and the fourth press is refused, its picture nowhere. The card (FAT16 of 32 KiB
// clusters, where a shot of the factory size takes just the ten clusters the count gives it)
// is filled by a computer's file to 108 free clusters, as the camera counts them once its
// index files are on it: 16 the reserve, 5 the folders of the first still, 8 shots and 7 left.
TEST_F(Capture, ACardWithRoomForThreeShotsCountsThreeTwoOneThenFullAndRefusesTheFourth) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "truncate", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144, 64, 16);  // 128 MiB
    ASSERT_EQ(run(std::string(kStart) + "testcmd filesrv capacity\nwait out \"freeblockcluster\" 5\npoweroff\n"), 0)
        << err();
    const std::string out = read_file(root_ / "stdout.txt");
    const size_t at = out.find("  freecluster      = ");
    ASSERT_NE(at, std::string::npos) << out;
    const uint64_t free_clusters = std::stoull(out.substr(out.find("( ", at) + 2));
    ASSERT_GT(free_clusters, 108u);
    const std::string filler = (root_ / "filler.bin").string();
    ASSERT_EQ(sh("truncate -s " + std::to_string((free_clusters - 108) * 32768) + " " + filler + " && mcopy -i " + image() +
                 " " + filler + " ::FILLER.BIN"),
              0);
    std::filesystem::remove(filler);
    std::filesystem::remove(root_ / "root/dev/blog_event");
    ASSERT_EQ(run(std::string(kStart) + "avcapt size 307200\nsnapshot shots_3.png\n" + shutter() + shutter() + shutter() +
                  "snapshot shots_full.png\n" + shutter() + "snapshot shots_refused.png\npoweroff\n"),
              0)
        << err();
    std::vector<uint32_t> shown;
    uint64_t last = 0;
    for (const auto& [at_us, count] : received_at(0x702E)) {
        if (shown.empty() || at_us - last > 500000) shown.push_back(count);
        else shown.back() = count;
        last = at_us;
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{3, 2, 1, 0}));
    EXPECT_NE(err().find("companion: shutter not released: release-lock mask 0x00000200"), std::string::npos) << err();
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 3)) << "the fourth press wrote nothing";
    camera_expect_golden(root_ / "root/shots_full.png", "rec_card_full");
    EXPECT_EQ(read_file(root_ / "root/shots_full.png"), read_file(root_ / "root/shots_refused.png"));
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

// The count follows the picture size and quality set on the menu's Image Size page: on a
// 64 MiB card a fine large picture takes ten steps of 32 KiB and a standard small one three,
// so the count the recording screen shows after the change is about three times the first.
TEST_F(Capture, TheShotsLeftFollowThePictureSizeAndQualitySetOnTheMenu) {
    for (const char* tool : {"mkfs.fat", "truncate"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(131072);
    // The page's list: Image Size (its values Large, Medium, Small), Aspect Ratio, Quality
    // (Fine, Standard, ...).
    std::string walk = std::string(kStart) + "wait 1\n" + key("menu", "1", "0.3") + key("right") +
                       key("right") + key("ENTER") + key("ENTER") + key("down") + key("down") + key("ENTER") +
                       key("down") + key("down") + key("ENTER") + key("down") + key("ENTER") + key("menu") + key("menu") +
                       "wait 1\nsnapshot shots_small_standard.png\nend\n";
    ASSERT_EQ(run(walk), 0) << err();
    std::vector<uint32_t> counts = remaining_counts();
    ASSERT_GE(counts.size(), 2u);
    // 64 MiB less the reserve and the AV index files (some 6 MiB): 10 and 3 steps of 32 KiB a
    // picture, five kept in hand.
    EXPECT_NEAR(counts.front(), 180u, 10u) << "fine, large";
    EXPECT_NEAR(counts.back(), 614u, 30u) << "standard, small";
}

// A write that fails after the first file locks the shutter with the no-write factor and
// tells of it once; the lock lasts until the card comes out.
TEST_F(Capture, AFailedWriteLocksTheShutterUntilTheCardIsChanged) {
    for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    const std::string failed_shot = std::string(kStart) +
                                    "shoot 1\nwait 2\n"
                                    "card vx fail write 0 262144 once\n"
                                    "shoot 1\nwait 3\n";
    fresh_card(262144);
    EXPECT_EQ(run(failed_shot + "shoot 1\nend\n"), 2);
    // The no-write factor, with the card-error dialog's own factor (8) beside it.
    EXPECT_NE(err().find("companion: release refused: release-lock mask 0x0004000"), std::string::npos) << err();
    EXPECT_EQ(card_errors(), std::vector<uint32_t>{0});
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 1));
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);

    // A fresh machine: the file number would otherwise go on from the first run's.
    std::filesystem::remove_all(root_ / "root");
    fresh_card(262144);
    ASSERT_EQ(run(failed_shot +
                  "remove card vx\nwait 2\n"
                  "insert card vx card.img\nwait 3\n"
                  "shoot 1\nwait 2\nend\n"),
              0)
        << err();
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 2));
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

// The clock verb sets the date the camera stamps on its shots.
TEST_F(Capture, AShotCarriesTheDateTheClockWasSetTo) {
    for (const char* tool : {"mkfs.fat", "mcopy", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    // After the first key-scan map: the camera sets its clock from that map's time.
    int status = run(std::string(kStart) + "clock 2026-12-15 12:00:00\nshoot 1\nwait 2\nend\n");
    ASSERT_EQ(status, 0) << err();
    std::string jpeg = (root_ / "dated.jpg").string();
    ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00001.JPG " + jpeg), 0);
    std::string report = (root_ / "date.txt").string();
    ASSERT_EQ(sh("exiftool -s3 -DateTimeOriginal " + jpeg + " >" + report), 0);
    EXPECT_EQ(read_file(report).rfind("2026:12:15 ", 0), 0u) << read_file(report);
}

// Date folders: the folder of a shot is named by the day it was taken.
TEST_F(Capture, ADateFolderIsNamedByTheDayOfTheShot) {
    for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "0210c500 02\n0211c500 02\n";  // folder names by date
    fresh_card(262144);
    int status = run(std::string(kStart) + "clock 2026-12-15 12:00:00\nshoot 1\nwait 2\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(stills(), numbered("10061215", 1, 1));
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

// The status records arrive once the mode controller allows them, the companion
// acknowledges each, and the release lock they hold meanwhile does not keep the shutter shut.
TEST_F(Capture, TheCompanionAcknowledgesTheStatusRecordsAndTheShotIsTaken) {
    for (const char* tool : {"mkfs.fat", "mdir"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    int status = run(std::string(kStart) + "avwait param 48 1 5\navwait param 49 1 5\nshoot 1\nwait 2\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 1));
    EXPECT_EQ(err().find("no command of the application"), std::string::npos) << err();
}

// Drive mode self-timer with its 2 s length: the companion's release waits for the countdown
// (16 lamp ticks, then the lamp off), and the next shot counts down again.
TEST_F(Capture, ASelfTimerShotWaitsForTheCountdownEachTime) {
    for (const char* tool : {"mkfs.fat", "mdir"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    seed_settings({{0x02101B00, 80}, {0x02102000, 82}});  // DRIVE_MODE self-timer, DRIVE_MODE_SELF_TIMER 2 s
    fresh_card(262144);
    int status = run(std::string(kStart) +
                     "shoot 1\navwait cmd 131 17 0\nwait 2\n"
                     "shoot 1\navwait cmd 131 34 0\nwait 2\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 2));
}

// Drive mode white-balance bracket: one release gives three images, each numbered by capture
// storage and each a file of its own; the capture ends, so the next release and the power-off
// go on.
TEST_F(Capture, AWhiteBalanceBracketWritesThreeStillsAndTheCameraShootsOn) {
    for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    seed_settings({{0x02101B00, 144}, {0x02101C00, 145}});  // DRIVE_MODE and its detail: the bracket
    fresh_card(262144);
    int status = run(std::string(kStart) + "shoot 1\nwait 2\nshoot 1\nwait 2\npoweroff\nsuspended 30\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 6));
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

// The debug menu's end of capture with no capture running locks nothing: the next release
// is taken and written.
TEST_F(Capture, TheDebugEndOfCaptureLeavesTheShutterFree) {
    for (const char* tool : {"mkfs.fat", "mdir"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    int status = run(std::string(kStart) + "testcmd recsrv recend\nwait 1\nshoot 1\nwait 2\n"
                                           "testcmd recsrv recstart\ntestcmd recsrv recend\nwait 1\nshoot 1\nwait 2\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 2));
}

// A fresh camera names itself in every still, and the exposure compensation recorded is the
// setting's: 0 EV by default, +1/3 EV for the setting one step above it.
TEST_F(Capture, AStillNamesTheCameraAndItsExposureCompensation) {
    for (const char* tool : {"mkfs.fat", "mcopy", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    struct Case {
        uint8_t setting;  // EXPOSURE_COMP, 0x80 is 0 EV and 8 a third of a stop
        const char* recorded;
    };
    for (Case c : {Case{0x80, "0"}, Case{0x88, "+1/3"}, Case{0x70, "-2/3"}}) {
        SCOPED_TRACE(c.recorded);
        std::filesystem::remove_all(root_ / "root");
        // The mode dial on a position whose exposure compensation is the user's.
        seed_settings({{0x02101800, c.setting}, {0x02102800, 1}});
        fresh_card(262144);
        ASSERT_EQ(run(std::string(kStart) + "shoot 1\nwait 2\nend\n"), 0) << err();
        std::string jpeg = (root_ / "named.jpg").string();
        ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00001.JPG " + jpeg), 0);
        std::string report = (root_ / "named.txt").string();
        ASSERT_EQ(sh("exiftool -s3 -Make -Model -ExposureCompensation " + jpeg + " >" + report), 0);
        EXPECT_EQ(read_file(report), std::string("Qiru\nQD-1\n") + c.recorded + "\n");
    }
}

// The JPEG limit of a shot is the whole file's, the size with its margin: a file of exactly
// that many bytes is written, one byte more is refused without a card error, and so is a
// file larger than the companion's spool slot; the shot after each is written.
TEST_F(Capture, AJpegIsCutAtItsLimitAndAnOversizedOneLeavesTheNextShotFree) {
    for (const char* tool : {"mkfs.fat", "mdir", "mcopy", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    // Fine large 1,000,000 bytes, margin 12/10: the limit is 65,626 + 934,374 x 12 / 10.
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "01104000 40420f00\n01107d00 0c000000\n"
                                                  "01107c00 0a000000\n01107e00 00000000\n";
    const uint32_t limit = 65626 + 934374u * 12 / 10;
    fresh_card(262144);
    int status = run(std::string(kStart) + "avcapt size " + std::to_string(limit + 1) + "\nshoot 1\nwait 2\n" +
                     "avcapt size 4190209\nshoot 1\nwait 2\n" +
                     "avcapt size " + std::to_string(limit) + "\nshoot 1\nwait 2\n" +
                     "avcapt size 0\nshoot 1\nwait 2\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 2));
    EXPECT_TRUE(card_errors().empty());
    std::string full = (root_ / "full.jpg").string();
    ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00001.JPG " + full), 0);
    EXPECT_GE(std::filesystem::file_size(full), limit) << "the file of the limit's size, padded";
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

TEST_F(Capture, TheCompanionRefusesTheReleaseWhileAReleaseLockFactorIsSet) {
    // At the boot's end the start-up factors are still set: the recording screen has not
    // started yet.
    int status = run("wait mark \"drawsrv\" 10\n"
                     "shoot\n"
                     "end\n");
    EXPECT_EQ(status, 2) << "the shot's line fails the run";
    EXPECT_NE(err().find("companion: release refused: release-lock mask 0x"), std::string::npos) << err();
    EXPECT_NE(err().find("line 2: release locked"), std::string::npos) << err();
}

// Without a usable medium capture storage numbers a shot as the no-medium object: with no card,
// or an SD card in the slot media detection does not watch, the shot is taken and nothing
// reaches a card; a card without a volume is a media error, whose release-lock factor the file
// server keeps set, so the shutter is not released at all.
TEST_F(Capture, AShotWithoutAUsableMediumStoresNothing) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    struct Case {
        const char* name;
        const char* insert;  // the scenario's first line
        bool format;
        bool locked;  // the media error holds the shutter
    } cases[] = {
        {"no card", "# no card", false, false},
        {"unformatted", "insert card vx card.img", false, true},
        {"SD slot off", "insert card sd card.img", true, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/media");
        if (c.format) {
            fresh_card(131072);
        } else {
            std::ofstream(image()).close();
            std::filesystem::resize_file(image(), 64u << 20);
        }
        int status = run(std::string(c.insert) + "\nwait mark \"drawsrv\" 10\nwait 2\nshoot 1\nend\n");
        EXPECT_EQ(status, c.locked ? 2 : 0) << c.name << "\n" << err();
        EXPECT_EQ(err().find("capture refused"), std::string::npos) << c.name << "\n" << err();
        if (c.locked) {
            EXPECT_NE(err().find("release-lock mask 0x00001000"), std::string::npos) << c.name << "\n" << err();
        }
        if (c.format) {
            EXPECT_NE(sh("mdir -i " + image() + " ::DCIM/100VXDCF >/dev/null 2>&1"), 0) << c.name;
        }
    }
}

TEST_F(Capture, TheCaptureMenusAnswerOnTheTestFifo) {
    int status = run("wait mark \"drawsrv\" 10\n"
                     "wait 1\n"
                     "testcmd recsrv help\n"
                     "testcmd recsrv ver\n"
                     "testcmd recsrv strg,req_off\n"
                     "wait 1\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_NE(read_file(root_ / "stdout.txt").find("recstart\t:\tRec Start Capt."), std::string::npos) << read_file(root_ / "stdout.txt");
    EXPECT_NE(read_file(root_ / "stdout.txt").find(": Current Command Table = Rec Menu Table\n"), std::string::npos) << read_file(root_ / "stdout.txt");
    EXPECT_NE(read_file(root_ / "stdout.txt").find("-------\ntest_cb\n-------\n"), std::string::npos) << read_file(root_ / "stdout.txt");
}

// ---- date and time of a shot ---------------------------------------------------------------

// Seconds since 1970 of a date and time read as UTC.
int64_t utc_seconds(int year, int month, int day, int hour, int minute, int second) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t));
}

// Both processors' clock is the scenario's wall clock (UTC); the time zone code 1 of a fresh
// camera is UTC itself, so the local time of a shot is the clock set just before it.
TEST_F(Capture, TheTimeOfAShotIsTheClockInItsExifAndOnTheCard) {
    for (const char* tool : {"mkfs.fat", "mcopy", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    int status = run(std::string(kStart) + "clock 2026-12-15 12:00:00\nshoot 1\nwait 2\nend\n");
    ASSERT_EQ(status, 0) << err();
    const int64_t clock = utc_seconds(2026, 12, 15, 12, 0, 0);
    std::string jpeg = (root_ / "timed.jpg").string();
    // mtools gives the copy the FAT entry's time; read both times as UTC so that neither
    // tool shifts them by the host's zone.
    ASSERT_EQ(sh("TZ=UTC mcopy -m -o -i " + image() + " ::DCIM/100VXDCF/DSC00001.JPG " + jpeg), 0);
    std::string report = (root_ / "time.txt").string();
    ASSERT_EQ(sh("TZ=UTC exiftool -s3 -d %s -DateTimeOriginal -CreateDate " + jpeg + " >" + report), 0);
    std::istringstream in(read_file(report));
    int64_t original = 0;
    int64_t digitized = 0;
    ASSERT_TRUE(in >> original >> digitized) << read_file(report);
    EXPECT_GE(original, clock);
    EXPECT_LE(original, clock + 2) << "the shot followed the clock at once";
    EXPECT_EQ(digitized, original);
    auto written = std::filesystem::last_write_time(jpeg);
    int64_t fat_time = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::file_clock::to_sys(written).time_since_epoch())
                           .count();
    EXPECT_LE(std::llabs(fat_time - original), 2) << "FAT time " << fat_time << ", DateTimeOriginal " << original;
}

// FOLDER_NAME is seeded in both of its slots: the settings server's start runs the mode
// dial's restore, which takes every setting's effective value from its user slot.
class DateFolders : public Capture {
protected:
    void SetUp() override {
        Capture::SetUp();
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << "0210c500 02\n0211c500 02\n";  // folder names by date
    }
    // Three shots by `shots` on a fresh card: the first in folder 10061215, the other two in
    // `second`, the file numbers running on across them (the default serial numbering); the
    // card stays whole.
    void ExpectShotsInTwoFolders(const std::string& shots, const char* second) {
        std::vector<std::string> expected = numbered("10061215", 1, 1);
        for (const std::string& name : numbered(second, 2, 3)) expected.push_back(name);
        ExpectStills(shots + "end\n", expected);
    }
};

TEST_F(DateFolders, TheNextDayOpensAFolderOfItsOwn) {
    ExpectShotsInTwoFolders("clock 2026-12-15 23:59:50\nshoot 1\nwait 2\n"
                            "clock 2026-12-16 08:00:00\nshoot 1\nwait 2\n"
                            "shoot 1\nwait 2\n",
                            "10161216");
}

// The time zone lives in the settings (TIMEZONE, 224: code 1 UTC, 3 one hour east).
TEST_F(DateFolders, AChangedTimeZoneOpensANewFolderTheSameDay) {
    ExpectShotsInTwoFolders("clock 2026-12-15 12:00:00\nshoot 1\nwait 2\n"
                            "testcmd stgsrv setval,1,224,3\nwait 1\n"
                            "shoot 1\nwait 2\nshoot 1\nwait 2\n",
                            "10161215");
}

// ---- capture control's debug menu ---------------------------------------------------------

TEST_F(Capture, TheRecCamMenuAnswersThroughTheRecMenu) {
    int status = run("wait mark \"drawsrv\" 10\n"
                     "wait 1\n"
                     "testcmd recsrv cam\n"
                     "testcmd recsrv cam,ver\n"
                     "testcmd recsrv cam,setF56\n"
                     "wait 1\n"
                     "testcmd stgsrv getval,0,1\n"
                     "testcmd recsrv cam,dispCtrl\n"
                     "testcmd recsrv cam,ctrlMfc,0x1\n"
                     "wait 1\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    std::string out = read_file(root_ / "stdout.txt");
    EXPECT_NE(out.find("Rec Cam Menu.\n\n*** Help ***\nver\t:\tDisplay current version.\t\t\n"), std::string::npos) << out;
    EXPECT_NE(out.find("exit\t:\tGo to Top Menu.\t\t\t\n"), std::string::npos) << out;
    EXPECT_NE(out.find(": Current Command Table = Rec Cam Menu Table \n"), std::string::npos) << out;
    EXPECT_NE(out.find("ID =1 (USER_APERTURE), enabled =1\n  --> val = 48 0x30\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("testcmd error"), std::string::npos) << out;
}

}  // namespace
