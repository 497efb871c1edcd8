// A movie recorded with the movie key on camera_main: the recording screen asks the media
// server, whose recording charts name the MP4 file from the file server's next numbers, make
// its folders, record through the media core onto the card, write the companion's thumbnail
// beside it and report the start, the stop and the exit to the application in that order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"
#include "sim/display/display.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace movie_rec_test {

namespace {

constexpr uint8_t kTypeRec = 15;
constexpr uint8_t kTypeRepair = 35;

class MovieRecording : public CameraRun {
protected:
    std::vector<int> states(uint8_t type = kTypeRec) {
        std::vector<int> out;
        for (const posix::BlogRecord& r : blog("app"))
            if (r.bytes.size() >= 3 && r.bytes[0] == type) out.push_back(r.bytes[1] | r.bytes[2] << 8);
        return out;
    }
    // The repair screen's states as a person sees them: a question that the screen took down
    // in the instant it was asked (the recovery's end and a pull's unmount in one instant, in
    // either order) was never on the screen, and is left out.
    std::vector<int> shown_repair_states() {
        std::vector<posix::BlogRecord> records;
        for (const posix::BlogRecord& r : blog("app"))
            if (r.bytes.size() >= 3 && r.bytes[0] == kTypeRepair) records.push_back(r);
        auto state = [&](size_t i) { return records[i].bytes[1] | records[i].bytes[2] << 8; };
        std::vector<int> out;
        for (size_t i = 0; i < records.size(); ++i) {
            if (state(i) == 1430 || state(i) == 1444) {
                size_t next = i + 1;
                while (next < records.size() && state(next) == state(i)) ++next;
                if (next < records.size() && state(next) == 1402 &&
                    records[next].microseconds == records[i].microseconds) {
                    i = next - 1;
                    continue;
                }
            }
            out.push_back(state(i));
        }
        return out;
    }
    // A computer's change of a card of two movies: MAH00002 deleted, a copy of MAH00001 added
    // as MAH00003 (without a thumbnail).
    void delete_second_and_add_third(const std::string& card) {
        const std::string added = (root_ / "added.mp4").string();
        ASSERT_EQ(sh("mdel -i " + card + " ::/MP_ROOT/100ANV01/MAH00002.MP4 ::/MP_ROOT/100ANV01/MAH00002.THM && mcopy -n -i " +
                     card + " ::/MP_ROOT/100ANV01/MAH00001.MP4 " + added + " && mcopy -i " + card + " " + added +
                     " ::/MP_ROOT/100ANV01/MAH00003.MP4"),
                  0);
    }
    // The streams of a movie as ffprobe reads them: one "codec,width,height,duration" line each.
    std::vector<std::string> streams(const std::string& movie) {
        std::string listing = (root_ / "streams.txt").string();
        if (sh("ffprobe -v error -show_entries stream=codec_name,width,height,duration -of csv=p=0 " + movie + " > " +
               listing) != 0) {
            return {};
        }
        std::vector<std::string> lines;
        std::istringstream rows(read_file(listing));
        for (std::string line; std::getline(rows, line);) lines.push_back(line);
        return lines;
    }
    // The settings of the MP4 cases: no auto power off, the movie play's view mode.
    static constexpr const char* kMp4Settings = "00115000 00\n0210d000 02\n0211d000 02\n";
    // The card inserted, the media server's trace on, MP4 movies and the live view's overflow
    // dial off, the application started.
    static constexpr const char* kTracedMp4Start =
        "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n"
        "testcmd mprsrv dbgsetprt,5\nsetting MOVIE_TYPE 2\n"
        "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";
    // A fresh card image root/media/NAME (FAT32, 128 MiB) on which the movie key records
    // `movies` MP4 movies of some seconds each; `then` runs before the scenario ends.
    void record_mp4_movies(const std::string& name, int movies, const std::string& then = "") {
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << kMp4Settings;
        const std::string card = (root_ / "root/media" / name).string();
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1"), 0);
        std::string scenario = "insert card vx " + name + "\nwait mark \"drawsrv\" 10\nwait 3\nsetting MOVIE_TYPE 2\n"
                               "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";
        for (int i = 0; i < movies; ++i)
            scenario += movie() + "avwait cmd 120 1 5 129\nwait 3\n" +
                        movie() + "avwait param 39 2 5\nwait 3\n";
        ASSERT_EQ(run(scenario + then + "end\n", 120), 0) << err();
    }
    // The movie play's two snapshots: between the status line and the time the paused one is
    // lit by the movie's first picture, and the playing one has moved on from it.
    void expect_paused_then_playing(const char* paused_png, const char* playing_png, const char* lit_why,
                                    const char* changed_why) {
        std::vector<uint32_t> paused, playing;
        uint32_t w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(sim::display_read_png((root_ / "root" / paused_png).string(), &paused, &w, &h, &error)) << error;
        ASSERT_TRUE(sim::display_read_png((root_ / "root" / playing_png).string(), &playing, &w, &h, &error)) << error;
        ASSERT_EQ(paused.size(), playing.size());
        size_t lit = 0, changed = 0;
        for (uint32_t y = 100; y < 400; ++y) {
            for (uint32_t x = 20; x < 620; ++x) {
                const uint32_t c = paused[size_t(y) * 640 + x];
                lit += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) > 150 ? 1 : 0;
                changed += c != playing[size_t(y) * 640 + x] ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 600u * 300u / 2) << lit_why;
        EXPECT_GT(changed, 1000u) << changed_why;
    }
};

// The card's DCF folder 100 holds its last number (9999), so the file server's next numbers
// are folder 101, file 1: the recording is "/MP_ROOT/101ANV01/MAH00001.MP4" (AVC MP4, the
// movie type 2 the user chose), its thumbnail "MAH00001.THM" beside it.
TEST_F(MovieRecording, TheMovieKeyRecordsAnMp4NamedByTheFileServersNextNumbers) {
    for (const char* tool : {"mkfs.fat", "mmd", "mcopy", "mdir", "ffprobe", "fsck.fat"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    const std::string card = (root_ / "root/media/card.img").string();
    const std::string last = (root_ / "last.jpg").string();
    std::ofstream(last) << std::string(1000, '\0');
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(sh("mmd -i " + card + " ::DCIM ::DCIM/100VXDCF && mcopy -i " + card + " " + last +
                 " ::DCIM/100VXDCF/DSC09999.JPG"),
              0);
    ASSERT_EQ(run(std::string(kTracedMp4Start) +
                  movie() + "avwait cmd 120 1 5 129\nwait 3\n" +
                  movie() + "avwait param 39 2 5\nwait 3\nend\n"),
              0)
        << err();
    // The screen's way: judge, start, recording, stop, back to the still live view.
    std::vector<int> s = states();
    const std::vector<int> movie = {470, 461, 462, 464, 468, 465};
    EXPECT_NE(std::search(s.begin(), s.end(), movie.begin(), movie.end()), s.end());
    EXPECT_EQ(std::count(s.begin(), s.end(), 463), 0) << "no recording error";
    // The media core was given the file server's numbers; the callbacks came in order.
    std::string out = read_file(root_ / "stdout.txt");
    EXPECT_NE(out.find("MprMov_SetRecAccessPath(/MP_ROOT/101ANV01/MAH00001.MP4) = 0"), std::string::npos) << out;
    size_t started = out.find("  event_id:0x1\n");
    size_t stopped = out.find("  event_id:0x2\n", started);
    size_t left = out.find("  event_id:0x3\n", stopped);
    EXPECT_NE(started, std::string::npos) << out;
    EXPECT_NE(stopped, std::string::npos) << "the stop after the start";
    EXPECT_NE(left, std::string::npos) << "the exit after the stop";
    // The recording time (0x8003) comes with each report of the recording's time code, which
    // moves on every 100 ms of recording: some 30 in the three seconds recorded.
    size_t times = 0;
    for (size_t at = out.find("  event_id:0x8003\n", started); at != std::string::npos && at < stopped;
         at = out.find("  event_id:0x8003\n", at + 1)) {
        ++times;
    }
    EXPECT_GE(times, 20u) << "a notice for every 100 ms of recording";
    EXPECT_LE(times, 45u) << "not one for every picture";
    EXPECT_NE(out.find("FILE_CTRL_SetRecNumbers(0, 101, 1) = 0"), std::string::npos) << "the numbers handed back";
    // The movie and its thumbnail on the card, which stays consistent.
    const std::string listing = (root_ / "dir.txt").string();
    ASSERT_EQ(sh("mdir -/ -b -i " + card + " ::MP_ROOT > " + listing), 0);
    std::string files = read_file(listing);
    EXPECT_NE(files.find("::/MP_ROOT/101ANV01/MAH00001.MP4"), std::string::npos) << files;
    EXPECT_NE(files.find("::/MP_ROOT/101ANV01/MAH00001.THM"), std::string::npos) << files;
    const std::string mp4 = (root_ / "MAH00001.MP4").string(), thm = (root_ / "MAH00001.THM").string();
    ASSERT_EQ(sh("mcopy -n -i " + card + " ::/MP_ROOT/101ANV01/MAH00001.MP4 " + mp4), 0);
    ASSERT_EQ(sh("mcopy -n -i " + card + " ::/MP_ROOT/101ANV01/MAH00001.THM " + thm), 0);
    std::vector<std::string> tracks = streams(mp4);
    ASSERT_EQ(tracks.size(), 2u) << read_file(root_ / "streams.txt");
    EXPECT_EQ(tracks[0].substr(0, 15), "h264,1440,1080,") << "the default MP4 size: " << tracks[0];
    EXPECT_GE(std::atof(tracks[0].substr(tracks[0].rfind(',') + 1).c_str()), 2.5) << "about three seconds: " << tracks[0];
    EXPECT_EQ(tracks[1].substr(0, 4), "aac,") << tracks[1];
    std::vector<std::string> picture = streams(thm);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture[0].substr(0, 13), "mjpeg,160,120") << "the companion's thumbnail: " << picture[0];
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

// The movie folder's number is a DCF folder number: a still folder without its movie folder
// (101VXDCF of a computer's card, holding DSC00005.JPG) does not take the movie, which goes to
// a new folder numbered above every still and movie folder, 102ANV01, its first file 1; the
// second movie follows it there.
TEST_F(MovieRecording, AStillFolderWithoutItsMovieFolderSendsTheMovieToTheNextFolder) {
    for (const char* tool : {"mkfs.fat", "mmd", "mcopy", "mdir", "ffmpeg", "fsck.fat"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << kMp4Settings;
    const std::string card = (root_ / "root/media/card.img").string(), still = (root_ / "still.jpg").string();
    ASSERT_EQ(sh("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480 -frames:v 1 " + still), 0);
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 131072 >/dev/null 2>&1 && mmd -i " + card +
                 " ::DCIM ::DCIM/101VXDCF && mcopy -i " + card + " " + still + " ::DCIM/101VXDCF/DSC00005.JPG"),
              0);
    std::string scenario = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\nsetting MOVIE_TYPE 2\n"
                           "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";
    for (int i = 1; i <= 2; ++i)
        scenario += movie() + "avwait cmd 120 " + std::to_string(i) + " 5 129\nwait 3\n" + movie() +
                    "avwait param 39 " + std::to_string(2 * i) + " 5\nwait 3\n";
    ASSERT_EQ(run(scenario + "end\n", 120), 0) << err();
    const std::string listing = (root_ / "dir.txt").string();
    ASSERT_EQ(sh("mdir -/ -b -i " + card + " ::MP_ROOT > " + listing), 0);
    const std::string files = read_file(listing);
    EXPECT_NE(files.find("::/MP_ROOT/102ANV01/MAH00001.MP4"), std::string::npos) << files;
    EXPECT_NE(files.find("::/MP_ROOT/102ANV01/MAH00002.MP4"), std::string::npos) << files;
    EXPECT_EQ(files.find("101ANV01"), std::string::npos) << files;
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

// Back in the still mode after a movie, capture control's status records reach the companion
// again: the media server holds the half press only while the camera switches into and out of
// the movie mode (its records stop with the exit's hold and go out again with the half press).
TEST_F(MovieRecording, AfterAMovieTheHalfPressReachesTheCompanionAgain) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    record_mp4_movies("card.img", 1, key("S1", "1", "1"));
    // Capture control's records in the event log: {u16 source, u32 code, the record's kind}.
    constexpr uint16_t kCaptureControl = 138;
    constexpr uint32_t kCamParam = 0x88000003, kS1Inhibit = 0x88000006;
    constexpr uint8_t kStatusA = 48, kStatusB = 49;
    size_t holds = 0, status_after = 0;
    for (const posix::BlogRecord& r : blog("event")) {
        if (r.bytes.size() < 8 || (r.bytes[1] | r.bytes[2] << 8) != kCaptureControl) continue;
        const uint32_t code = uint32_t(r.bytes[3]) | uint32_t(r.bytes[4]) << 8 | uint32_t(r.bytes[5]) << 16 |
                              uint32_t(r.bytes[6]) << 24;
        if (code == kS1Inhibit) {
            ++holds;
            status_after = 0;
        } else if (code == kCamParam && (r.bytes[7] == kStatusA || r.bytes[7] == kStatusB)) {
            ++status_after;
        }
    }
    EXPECT_EQ(holds, 2u) << "the hold of the movie's entry and of its exit";
    EXPECT_GE(status_after, 2u) << "status records after the exit's hold";
}

// The media core fails the first recording's start (the scripted answer 5 to RecStart): the
// start chart reports it, the stop and exit charts run to the end, the screen returns to the
// live view, and nothing is left but the folder. The next recording, with the core's own
// answer again, is made; the failed start used its file number, as the number after a stopped
// one would be.
TEST_F(MovieRecording, AFailedStartReturnsToTheLiveViewAndTheNextRecordingIsMade) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "ffprobe", "fsck.fat"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    const std::string card = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(std::string(kTracedMp4Start) +
                  "mpr answer 0x40000008 5\n" +
                  movie() + "avwait param 39 2 10\nwait 2\n"
                  "mpr answer 0x40000008 default\n" +
                  movie() + "avwait cmd 120 2 5 129\nwait 3\n" +
                  movie() + "avwait param 39 4 10\nwait 3\nend\n"),
              0)
        << err();
    // Both times the screen's way out of the recording is the stop state's.
    std::vector<int> s = states();
    const std::vector<int> movie = {470, 461, 462, 464, 468, 465};
    auto first = std::search(s.begin(), s.end(), movie.begin(), movie.end());
    ASSERT_NE(first, s.end());
    EXPECT_NE(std::search(first + 1, s.end(), movie.begin(), movie.end()), s.end()) << "the second recording";
    std::string out = read_file(root_ / "stdout.txt");
    EXPECT_NE(out.find("MprMov_SetRecAccessPath(/MP_ROOT/100ANV01/MAH00001.MP4) = 0"), std::string::npos) << out;
    EXPECT_NE(out.find("MprMov_SetRecAccessPath(/MP_ROOT/100ANV01/MAH00002.MP4) = 0"), std::string::npos) << out;
    const std::string listing = (root_ / "dir.txt").string();
    ASSERT_EQ(sh("mdir -/ -b -i " + card + " ::MP_ROOT > " + listing), 0);
    std::string files = read_file(listing);
    EXPECT_EQ(files.find("MAH00001."), std::string::npos) << "nothing of the failed start: " << files;
    EXPECT_NE(files.find("::/MP_ROOT/100ANV01/MAH00002.MP4"), std::string::npos) << files;
    const std::string mp4 = (root_ / "MAH00002.MP4").string();
    ASSERT_EQ(sh("mcopy -n -i " + card + " ::/MP_ROOT/100ANV01/MAH00002.MP4 " + mp4), 0);
    std::vector<std::string> tracks = streams(mp4);
    ASSERT_EQ(tracks.size(), 2u) << read_file(root_ / "streams.txt");
    EXPECT_EQ(tracks[0].substr(0, 5), "h264,") << tracks[0];
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

// A card a recording filled (its movie and a file of the computer's leave less room than a
// recording's minimum): the movie key shows "Card is full. Movies cannot be recorded." (not the
// bad blocks' message a card without room for a still drew), no recording starts and nothing
// is written.
TEST_F(MovieRecording, TheMovieKeyOnAFilledCardSaysItIsFullAndWritesNothing) {
    for (const char* tool : {"mkfs.fat", "mmd", "mcopy", "mdir", "fsck.fat", "ffmpeg"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    const std::string card = (root_ / "root/media/card.img").string();
    const std::string movie = (root_ / "movie.mp4").string(), fill = (root_ / "fill.bin").string();
    ASSERT_EQ(sh("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30 -t 1 " + movie), 0);
    ASSERT_EQ(sh("mkfs.fat -C -F 16 " + card + " 24576 >/dev/null 2>&1 && mmd -i " + card +
                 " ::MP_ROOT ::MP_ROOT/100ANV01 && mcopy -i " + card + " " + movie + " ::MP_ROOT/100ANV01/MAH00001.MP4"),
              0);
    // All but 20 KB of the card filled, as a recording that filled it leaves it: no room for
    // a still picture either.
    const std::string listing = (root_ / "dir.txt").string();
    ASSERT_EQ(sh("mdir -i " + card + " :: > " + listing), 0);
    std::string text = read_file(listing);
    std::string digits;
    for (char c : text.substr(0, text.find("bytes free"))) {
        if (c == '\n') digits.clear();
        else if (c >= '0' && c <= '9') digits += c;
    }
    const long long free = std::atoll(digits.c_str());
    ASSERT_GT(free, 4000000) << text;
    ASSERT_EQ(sh("truncate -s " + std::to_string(free - 20000) + " " + fill + " && mcopy -i " + card + " " + fill +
                 " ::FILL.BIN"),
              0);
    ASSERT_EQ(run(std::string(kTracedMp4Start) +
                  CameraRun::movie("0.5") + "snapshot card_full.png\nwait 3\nend\n"),
              0)
        << err();
    // The judge and the stored dialog's state, no start.
    std::vector<int> s = states();
    EXPECT_NE(std::find(s.begin(), s.end(), 470), s.end());
    EXPECT_NE(std::find(s.begin(), s.end(), 468), s.end());
    EXPECT_EQ(std::find(s.begin(), s.end(), 461), s.end()) << "no recording started";
    EXPECT_EQ(read_file(root_ / "stdout.txt").find("MPRSRV_REC_Start"), std::string::npos);
    camera_expect_golden(root_ / "root/card_full.png", "movie_card_full");
    ASSERT_EQ(sh("mdir -/ -b -i " + card + " ::MP_ROOT > " + listing), 0);
    EXPECT_EQ(read_file(listing).find("MAH00002"), std::string::npos) << "nothing written: " << read_file(listing);
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

// The media core refuses the start because the medium is full (the card filled between the
// screen's check and the start): after the stop the screen says "Card is full. Movies cannot
// be recorded." and the file is not kept.
TEST_F(MovieRecording, AStartTheCoreRefusesAsMediaFullSaysTheCardIsFull) {
    for (const char* tool : {"mkfs.fat", "mdir"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    const std::string card = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(std::string(kTracedMp4Start) +
                  "mpr answer 0x40000008 18\n" +
                  movie() + "avwait param 39 2 10\nsnapshot refused.png\nwait 3\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    const std::vector<int> movie = {470, 461, 462, 464, 468, 465};
    EXPECT_NE(std::search(s.begin(), s.end(), movie.begin(), movie.end()), s.end());
    camera_expect_golden(root_ / "root/refused.png", "movie_card_full_refused");
    const std::string listing = (root_ / "dir.txt").string();
    sh("mdir -/ -b -i " + card + " ::MP_ROOT > " + listing + " 2>&1");
    EXPECT_EQ(read_file(listing).find("MAH00001.MP4"), std::string::npos) << read_file(listing);
}

// A movie recorded with the movie key plays in the camera's own movie play (the play mode on
// movies): PLAY opens it paused on its first picture and SET plays it, its moving pattern
// going on. Its video is AVC Main profile at level 4.0, the kind the camera's MP4 reader takes.
TEST_F(MovieRecording, TheRecordedMoviePlaysInTheMoviePlay) {
    for (const char* tool : {"mkfs.fat", "mcopy", "ffprobe"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    record_mp4_movies("card.img", 1,
                      "dial LV_OVF_Change on\nwait 2\n" + key("play", "4") + "snapshot paused.png\n" +
                          key("ENTER", "2") + "snapshot playing.png\n");
    if (HasFatalFailure()) return;
    const std::string card = (root_ / "root/media/card.img").string();
    const std::string mp4 = (root_ / "MAH00001.MP4").string(), profile = (root_ / "profile.txt").string();
    ASSERT_EQ(sh("mcopy -n -i " + card + " ::/MP_ROOT/100ANV01/MAH00001.MP4 " + mp4), 0);
    ASSERT_EQ(sh("ffprobe -v error -select_streams v -show_entries stream=profile,level -of csv=p=0 " + mp4 + " > " +
                 profile),
              0);
    EXPECT_EQ(read_file(profile), "Main,40\n");
    expect_paused_then_playing("paused.png", "playing.png", "the first picture of the paused movie",
                               "the playing movie moves on");
}

// On real time a movie lasts from one press of the movie key to the next as it does on virtual
// time: the simulated sensor keeps its frame clock from the encoder's start on, whatever the
// host's speed, so neither the encoder's own opening nor a host that encodes a picture in
// more than its frame time takes pictures off the movie (a busy host's run lost up to a
// third of a second, the encoder behind the clock at the stop). The camera's own encoder
// preset (veryfast, slower than the test programs' ultrafast) keeps this host near its frame
// time. The session of the recording screen, 3.3 s after the switch to the live view, again
// 5.28 s later: once on virtual time, then five times on real time, each movie within one
// picture of the first, or up to three fewer: the camera's own way from the key to the
// encoder's start (the screen's change, the file's creation, the codec's opening), which
// virtual time does not see, takes 15 to 25 ms of real time in the release build and 40 to
// 100 ms under the sanitizers on a busy host, against a few milliseconds for the stop. The
// camera goes off once the companion has the recording's end (parameter 39 off, sent when the
// media server has left the recording), not a fixed 6 s after the stop, which was a third of
// each run on real time.
TEST_F(MovieRecording, OnRealTimeAMovieLastsFromKeyToKeyAsOnVirtualTime) {
    for (const char* tool : {"mkfs.fat", "mcopy", "ffprobe"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    env_.emplace_back("CAMERA_CODEC_PRESET", "veryfast");
    const std::string card = (root_ / "root/media/card.img").string();
    const std::string mp4 = (root_ / "MAH00001.MP4").string(), count = (root_ / "count.txt").string();
    const std::string session = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\nsetting MOVIE_TYPE 2\n"
                                "wait 1\ndial LV_OVF_Change off\nwait 3.3\n" +
                                movie("5.08") + movie() + "avwait param 39 2 60\npoweroff\n";
    // The pictures of the session's movie, as ffprobe counts them; -1 when there is none.
    auto pictures = [&](const char* time) {
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << kMp4Settings;
        std::filesystem::remove(mp4);
        if (sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1") != 0) return -1;
        if (wait_for(spawn(session, time), 120) != 0) return -1;
        if (sh("mcopy -n -i " + card + " ::/MP_ROOT/100ANV01/MAH00001.MP4 " + mp4) != 0) return -1;
        if (sh("ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 " +
               mp4 + " > " + count) != 0) {
            return -1;
        }
        return std::atoi(read_file(count).c_str());
    };
    const int on_virtual_time = pictures("virtual");
    ASSERT_GT(on_virtual_time, 150) << "5.28 s at 29.97 pictures a second: " << err();
    for (int run = 0; run < 5; ++run) {
        const int on_real_time = pictures("real");
        EXPECT_TRUE(on_real_time >= on_virtual_time - 3 && on_real_time <= on_virtual_time + 1)
            << "run " << run << " on real time: " << on_real_time << " pictures, on virtual time " << on_virtual_time
            << "\n" << err();
    }
}

// A write-protected card that a computer wrote (mtools: a picture and a movie the camera
// recorded, no AV index) is mounted for reading, its index built in memory: the movie play
// lists the movie, shows it paused and plays it, the still play shows the picture; nothing is
// written to the card (no index folder) and it stays consistent.
TEST_F(MovieRecording, AProtectedCardWrittenByAComputerPlaysItsMovie) {
    for (const char* tool : {"mkfs.fat", "mmd", "mcopy", "mdir", "fsck.fat", "ffmpeg"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    // A movie of the camera's own, recorded on another card.
    record_mp4_movies("recorded.img", 1);
    if (HasFatalFailure()) return;
    const std::string recorded = (root_ / "root/media/recorded.img").string();
    const std::string mp4 = (root_ / "MAH00001.MP4").string(), thm = (root_ / "MAH00001.THM").string(),
                      jpg = (root_ / "DSC00001.JPG").string();
    ASSERT_EQ(sh("mcopy -n -i " + recorded + " ::/MP_ROOT/100ANV01/MAH00001.MP4 " + mp4 + " && mcopy -n -i " + recorded +
                 " ::/MP_ROOT/100ANV01/MAH00001.THM " + thm),
              0);
    ASSERT_EQ(sh("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480 -frames:v 1 " + jpg), 0);
    // The computer's card, then its lock switch.
    const std::string card = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1 && mmd -i " + card +
                 " ::DCIM ::DCIM/100VXDCF ::MP_ROOT ::MP_ROOT/100ANV01 && mcopy -i " + card + " " + jpg +
                 " ::DCIM/100VXDCF/ && mcopy -i " + card + " " + mp4 + " " + thm + " ::MP_ROOT/100ANV01/"),
              0);
    ASSERT_EQ(run("card vx wp on\ninsert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n" + key("play", "4") +
                      "snapshot paused.png\n" + key("ENTER", "2") + "snapshot playing.png\nend\n",
                  120),
              0)
        << err();
    expect_paused_then_playing("paused.png", "playing.png", "the movie's first picture, not \"No movies can be shown.\"",
                               "the movie plays");
    // The still play (its view mode by default) shows the computer's picture.
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n";
    ASSERT_EQ(run("card vx wp on\ninsert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n" + key("play", "4") +
                      "snapshot still.png\nend\n",
                  120),
              0)
        << err();
    std::vector<uint32_t> still;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/still.png").string(), &still, &w, &h, &error)) << error;
    size_t red = 0, blue = 0;
    for (uint32_t y = 100; y < 340; ++y) {
        for (uint32_t x = 20; x < 620; ++x) {
            const uint32_t c = still[size_t(y) * 640 + x];
            const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            red += r > 200 && g < 60 && b < 60 ? 1 : 0;
            blue += b > 200 && r < 60 && g < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 5000u) << "the picture's colour bars";
    EXPECT_GT(blue, 5000u) << "the picture's colour bars";
    const std::string listing = (root_ / "dir.txt").string();
    ASSERT_EQ(sh("mdir -/ -b -i " + card + " :: > " + listing), 0);
    EXPECT_EQ(read_file(listing).find("AVF_INFO"), std::string::npos) << "nothing written: " << read_file(listing);
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

// A computer deletes one of two movies the camera recorded and adds another (no thumbnail):
// the next mount's MP4 repair compares the medium with the AV index as it was before the
// mount, removes the deleted movie and imports the added one; the index written back holds
// the kept and the added movie, the card stays consistent.
TEST_F(MovieRecording, TheRepairAfterAComputerChangedTheMoviesRemovesTheDeletedAndImportsTheAdded) {
    for (const char* tool : {"mkfs.fat", "mdel", "mcopy", "mdir", "fsck.fat", "ffprobe"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    record_mp4_movies("card.img", 2);
    if (HasFatalFailure()) return;
    const std::string card = (root_ / "root/media/card.img").string();
    auto indexed = [&]() { return indexed_movies(card); };
    ASSERT_EQ(indexed(), (std::vector<uint32_t>{1000001, 1000002}));
    delete_second_and_add_third(card);
    if (HasFatalFailure()) return;
    std::ofstream(root_ / "root/nv/bkup.txt") << kMp4Settings;
    const size_t before = blog("event").size();
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n"
                  "testcmd mprsrv dbgsetprt,5\ntestcmd mprsrv repair,5,32\nwait 3\ntestcmd mprsrv repair,6,32\n"
                  "wait out \"_REPAIREXECEND\" 120\nwait 2\nend\n",
                  240),
              0)
        << err();
    // The walk's totals: {imported, removed}, then {paths, details} that failed.
    std::vector<std::vector<int32_t>> totals;
    const std::vector<posix::BlogRecord> events = blog("event");
    for (size_t i = before; i < events.size(); ++i) {
        const std::vector<uint8_t>& b = events[i].bytes;
        if (b.size() < 15 || (b[3] | b[4] << 8 | b[5] << 16 | uint32_t(b[6]) << 24) != 0x8E100010u) continue;
        totals.push_back({int32_t(b[7] | b[8] << 8 | b[9] << 16 | uint32_t(b[10]) << 24),
                          int32_t(b[11] | b[12] << 8 | b[13] << 16 | uint32_t(b[14]) << 24)});
    }
    EXPECT_EQ(totals, (std::vector<std::vector<int32_t>>{{1, 1}, {0, 0}}));
    EXPECT_EQ(indexed(), (std::vector<uint32_t>{1000001, 1000003})) << "the added movie in, the deleted one out";
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

// A computer deletes one of two movies the camera recorded and copies another file in as
// MAH00003; the mount at the power-on asks for the repair and the keys run it. The repair
// imports what the index takes from a computer (a movie of the camera's brand, in AVC or MPEG-4
// Visual): the camera's own movie copied back, and an ffmpeg movie the camera's way (its brands
// and profile by mp4remux). A plain ffmpeg movie (another brand, AVC High profile, 320x240)
// is left out: the index's import answers it as not registered (its log record 20563), the
// media server's log says so, the file stays on the card unlisted and the next mount asks for
// no repair (it asked at every mount, for a file it could never register). The movie play
// lists what the index holds; the card stays sound. About 30 s: each of the three files needs
// its own card of two recorded movies and the camera's own internal flash (the index's journal
// there follows the card), then the repair's power-on and the next one.
TEST_F(MovieRecording, TheRepairImportsTheComputersMoviesTheCameraPlaysAndLeavesOutTheOthers) {
    for (const char* tool : {"mkfs.fat", "mdel", "mcopy", "mdir", "fsck.fat", "ffmpeg", "ffprobe"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const std::string play = key("play", "4") + "snapshot played.png\nend\n";
    const std::string plainFfmpeg = "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30 -f lavfi -i "
                                    "sine=sample_rate=48000 -t 3 -pix_fmt yuv420p -c:v libx264 -c:a aac ";
    const std::string mainProfile = "ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30000/1001 -f lavfi -i "
                                    "sine=sample_rate=48000 -ac 2 -t 3 -pix_fmt yuv420p -c:v libx264 -profile:v main "
                                    "-level 3.0 -bf 1 -g 15 -c:a aac ";
    struct Row {
        const char* what;
        // Makes the computer's file at $1 from the card's first movie at $2.
        std::string make;
        bool imported;
    };
    const Row rows[] = {
        {"the camera's movie copied back", "cp \"$2\" \"$1\"", true},
        {"an ffmpeg movie the camera's way", mainProfile + "\"$1.src.mp4\" && " +
                                                 camera_test_built(MP4REMUX_PATH) + " \"$1.src.mp4\" \"$1\"", true},
        {"a plain ffmpeg movie", plainFfmpeg + "\"$1\"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(root_ / "root");
        record_mp4_movies("card.img", 2, play);
        if (HasFatalFailure()) return;
        const std::string card = (root_ / "root/media/card.img").string();
        const std::vector<uint32_t> twoMovies = camera_shot(root_ / "root/played.png");
        ASSERT_EQ(indexed_movies(card), (std::vector<uint32_t>{1000001, 1000002}));
        const std::string first = (root_ / "first.mp4").string(), added = (root_ / "added.mp4").string();
        ASSERT_EQ(sh("rm -f " + first + " && mcopy -n -i " + card + " ::/MP_ROOT/100ANV01/MAH00001.MP4 " + first), 0);
        ASSERT_EQ(sh("sh -c '" + row.make + "' make " + added + " " + first + " >/dev/null 2>&1"), 0) << row.make;
        ASSERT_EQ(sh("mdel -i " + card + " ::/MP_ROOT/100ANV01/MAH00002.MP4 ::/MP_ROOT/100ANV01/MAH00002.THM && mcopy -i " +
                     card + " " + added + " ::/MP_ROOT/100ANV01/MAH00003.MP4"),
                  0);
        std::ofstream(root_ / "root/nv/bkup.txt") << kMp4Settings;
        const size_t seen = states(kTypeRepair).size(), logged = blog("avi").size();
        ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\ntestcmd mprsrv dbgsetprt,4\nwait 6\n" +
                          key("ENTER", "10") + key("ENTER", "3") + play,
                      240),
                  0)
            << err();
        std::vector<int> repair = states(kTypeRepair);
        repair.erase(repair.begin(), repair.begin() + std::ptrdiff_t(seen));
        repair.erase(std::unique(repair.begin(), repair.end()), repair.end());
        EXPECT_EQ(repair, (std::vector<int>{1401, 1444, 1445, 1440, 1441, 1442, 1402})) << "asked, repaired, left";
        EXPECT_EQ(indexed_movies(card), row.imported ? (std::vector<uint32_t>{1000001, 1000003})
                                                     : (std::vector<uint32_t>{1000001}));
        // The import's output record (20563): {registered, content id}.
        std::vector<uint32_t> registered;
        const std::vector<posix::BlogRecord> records = blog("avi");
        for (size_t i = logged; i < records.size(); ++i) {
            const std::vector<uint8_t>& b = records[i].bytes;
            if (b.size() >= 8 && (b[0] | b[1] << 8) == 20563) registered.push_back(b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24);
        }
        EXPECT_EQ(registered, std::vector<uint32_t>{row.imported ? 1u : 0u});
        const std::string out = read_file(root_ / "stdout.txt");
        EXPECT_EQ(out.find("MP4 file left out of the index, not a movie this camera plays: vx:/MP_ROOT/100ANV01/MAH00003.MP4") !=
                      std::string::npos,
                  !row.imported)
            << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
        // The movie play: the last of two movies, as before the change, or of one.
        const size_t differing = camera_differing(twoMovies, camera_shot(root_ / "root/played.png"), 220, 14, 80, 36);
        if (row.imported) EXPECT_EQ(differing, 0u) << "the place of the last of two movies";
        else EXPECT_GT(differing, 0u) << "one movie listed";
        EXPECT_EQ(sh("mdir -b -i " + card + " ::/MP_ROOT/100ANV01/MAH00003.MP4 >/dev/null"), 0) << "the file stays";
        // The next power-on's mount asks for nothing.
        const size_t before = states(kTypeRepair).size();
        ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 6\nend\n", 120), 0) << err();
        repair = states(kTypeRepair);
        EXPECT_EQ(std::count(repair.begin() + std::ptrdiff_t(before), repair.end(), 1440), 0) << "no repair asked again";
        EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
    }
}

// The same change found by the camera itself, on the keys alone: the card goes back into the
// running camera, the mount finds the card's movies differ from its index and the repair
// screen asks; OK repairs with its bar, OK on its end box goes back to shooting. The movie
// play then shows the last of two movies (its place reads as on the card before the change,
// not 3/3), the index written back holds the kept and the added movie, the card stays sound.
// A card changed while the camera is off is repaired the same way at the power-on.
TEST_F(MovieRecording, TheMountAfterAComputerChangedTheMoviesAsksForTheRepairAndTheKeysRunIt) {
    for (const char* tool : {"mkfs.fat", "mdel", "mcopy", "mdir", "fsck.fat", "ffprobe"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const std::string play = key("play", "4") + "snapshot played.png\nend\n";
    record_mp4_movies("card.img", 2, play);
    if (HasFatalFailure()) return;
    const std::string card = (root_ / "root/media/card.img").string();
    const std::vector<uint32_t> before = camera_shot(root_ / "root/played.png");
    ASSERT_EQ(indexed_movies(card), (std::vector<uint32_t>{1000001, 1000002}));
    delete_second_and_add_third(card);
    if (HasFatalFailure()) return;
    std::ofstream(root_ / "root/nv/bkup.txt") << kMp4Settings;
    ASSERT_EQ(run("wait mark \"drawsrv\" 10\nwait 3\ninsert card vx card.img\nwait 6\nsnapshot repair_ask.png\n" +
                      key("ENTER", "10") + "snapshot repair_done.png\n" + key("ENTER", "3") + play,
                  240),
              0)
        << err();
    std::vector<int> repair = states(kTypeRepair);
    repair.erase(std::unique(repair.begin(), repair.end()), repair.end());
    EXPECT_EQ(repair, (std::vector<int>{1401, 1444, 1445, 1440, 1441, 1442, 1402})) << "asked, repaired, left";
    EXPECT_EQ(camera_differing(before, camera_shot(root_ / "root/played.png"), 220, 14, 80, 36), 0u) << "the place of the last of two movies";
    EXPECT_EQ(indexed_movies(card), (std::vector<uint32_t>{1000001, 1000003})) << "the added movie in, the deleted one out";
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
    // Changed again while the camera is off (MAH00003 out, MAH00004 in): the mount at the
    // power-on asks the same.
    const std::string added = (root_ / "added.mp4").string();
    ASSERT_EQ(sh("mdel -i " + card + " ::/MP_ROOT/100ANV01/MAH00003.MP4 && mcopy -i " + card + " " + added +
                 " ::/MP_ROOT/100ANV01/MAH00004.MP4"),
              0);
    const size_t seen = states(kTypeRepair).size();
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 6\n" + key("ENTER", "10") + key("ENTER", "3") +
                      "end\n",
                  240),
              0)
        << err();
    repair = states(kTypeRepair);
    repair.erase(repair.begin(), repair.begin() + std::ptrdiff_t(seen));
    repair.erase(std::unique(repair.begin(), repair.end()), repair.end());
    EXPECT_EQ(repair, (std::vector<int>{1401, 1444, 1445, 1440, 1441, 1442, 1402})) << "at the power-on";
    EXPECT_EQ(indexed_movies(card), (std::vector<uint32_t>{1000001, 1000004}));
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0);
}

// A movie a computer added to a card whose AVCHD root holds folders alone (the database's files
// taken away, or a recording's start that never wrote them), put into another camera (whose
// internal flash keeps no journal of the card, so the database is read from the card and does
// not load): the damaged database is the movie key's to tell, and the mount at the power-on
// asks for the MP4 repair all the same, whose keys import the added movie; the next power-on
// asks nothing. Before, the database's need was the one the movie media information told,
// nothing asked for the MP4 repair and the movie stayed out of the index for good.
TEST_F(MovieRecording, AComputersMovieOnACardWhoseAvchdDatabaseIsDamagedIsAskedForAndImported) {
    for (const char* tool : {"mkfs.fat", "mmd", "mcopy", "mdir", "fsck.fat", "ffprobe"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    record_mp4_movies("card.img", 1);
    if (HasFatalFailure()) return;
    const std::string card = (root_ / "root/media/card.img").string();
    ASSERT_EQ(indexed_movies(card), (std::vector<uint32_t>{1000001}));
    const std::string added = (root_ / "added.mp4").string();
    ASSERT_EQ(sh("mmd -i " + card + " ::/AVCHD ::/AVCHD/BDMV ::/AVCHD/BDMV/PLAYLIST ::/AVCHD/BDMV/CLIPINF "
                 "::/AVCHD/BDMV/STREAM && mcopy -n -i " + card + " ::/MP_ROOT/100ANV01/MAH00001.MP4 " + added +
                 " && mcopy -i " + card + " " + added + " ::/MP_ROOT/100ANV01/MAH00002.MP4"),
              0);
    for (const char* flash : {"onenand.img", "nflasha1", "nflasha2"}) std::filesystem::remove_all(root_ / "root/media" / flash);
    std::ofstream(root_ / "root/nv/bkup.txt") << kMp4Settings;
    const std::string power_on = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 6\n";
    size_t seen = states(kTypeRepair).size();
    ASSERT_EQ(run(power_on + key("ENTER", "10") + key("ENTER", "3") + "end\n", 240), 0) << err();
    std::vector<int> repair = states(kTypeRepair);
    repair.erase(repair.begin(), repair.begin() + std::ptrdiff_t(seen));
    repair.erase(std::unique(repair.begin(), repair.end()), repair.end());
    EXPECT_EQ(repair, (std::vector<int>{1401, 1444, 1445, 1440, 1441, 1442, 1402})) << "asked, repaired, left";
    EXPECT_EQ(indexed_movies(card), (std::vector<uint32_t>{1000001, 1000002})) << "the added movie in";
    seen = states(kTypeRepair).size();
    ASSERT_EQ(run(power_on + "end\n", 120), 0) << err();
    repair = states(kTypeRepair);
    EXPECT_EQ(std::count(repair.begin() + std::ptrdiff_t(seen), repair.end(), 1440), 0) << "no repair asked again";
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

// No (MENU) to the repair the mount asks for on a card a computer changed: the recording
// screen comes back with its shots left (it kept "[Mount]": the mount ended under the repair
// screen), a movie recorded and stopped afterwards does not bring the question back (every
// recording's end tells the medium's state again, and each such notice asked again); the card
// taken out and put back (it may have been changed meanwhile) is asked again.
TEST_F(MovieRecording, NoToTheRepairOfAChangedCardIsNotAskedAgainUntilTheCardComesBack) {
    for (const char* tool : {"mkfs.fat", "mdel", "mcopy", "mdir", "fsck.fat"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    record_mp4_movies("card.img", 2);
    if (HasFatalFailure()) return;
    const std::string card = (root_ / "root/media/card.img").string();
    delete_second_and_add_third(card);
    if (HasFatalFailure()) return;
    std::ofstream(root_ / "root/nv/bkup.txt") << kMp4Settings;
    const size_t seen = states(kTypeRepair).size();
    ASSERT_EQ(run("wait mark \"drawsrv\" 10\nwait 3\ninsert card vx card.img\nwait 6\nsnapshot asked.png\n" +
                      key("menu", "3") + "snapshot declined.png\ndial LV_OVF_Change off\nwait 3\n" + key("MOVIE", "4") +
                      key("MOVIE", "6") + "snapshot recorded.png\n" + key("MOVIE", "4") + key("MOVIE", "6") +
                      "snapshot recorded_again.png\nremove card vx\nwait 2\ninsert card vx card.img\nwait 6\n"
                      "snapshot back.png\nend\n",
                  240),
              0)
        << err();
    std::vector<int> repair = states(kTypeRepair);
    repair.erase(repair.begin(), repair.begin() + std::ptrdiff_t(seen));
    EXPECT_EQ(std::count(repair.begin(), repair.end(), 1440), 2) << "asked at the mount and once the card came back";
    // The question's box: most of the panel's centre in the box's colour, as on the first.
    const uint32_t box = camera_shot(root_ / "root/asked.png").at(640 * 260 + 100);
    auto boxed = [&](const char* page) {
        const std::vector<uint32_t> shot = camera_shot(root_ / "root" / page);
        size_t n = 0;
        for (uint32_t y = 240; y < 300; ++y)
            for (uint32_t x = 90; x < 540; ++x) n += shot[y * 640 + x] == box ? 1 : 0;
        return n > 450 * 60 / 2;
    };
    EXPECT_TRUE(boxed("asked.png"));
    EXPECT_TRUE(boxed("back.png")) << "the card back: asked again";
    // Back on the recording screen the shots left read a count again: "[796]", not the
    // "[Mount]" of the mount that ended under the repair screen (its last lit column).
    const std::vector<uint32_t> declined = camera_shot(root_ / "root/declined.png");
    uint32_t right = 0;
    for (uint32_t y = 20; y < 50; ++y)
        for (uint32_t x = 90; x < 320; ++x) {
            const uint32_t v = declined[y * 640 + x];
            if ((v >> 16 & 0xFF) + (v >> 8 & 0xFF) + (v & 0xFF) > 600) right = std::max(right, x);
        }
    EXPECT_GT(right, 150u) << "the shots left are shown";
    EXPECT_LT(right, 190u) << "a count of at most four digits, not [Mount]";
    EXPECT_FALSE(boxed("recorded.png")) << "no question after a recording";
    EXPECT_FALSE(boxed("recorded_again.png"));
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0);
}

// A card with the AVCHD folders but no database in them (a computer removed its files): the
// database does not load, so the movie key in the default type (AVCHD) says the image
// database is damaged, not that the card has bad blocks, and nothing is recorded.
TEST_F(MovieRecording, TheMovieKeyOnAnAvchdCardWithoutItsDatabaseSaysTheDatabaseIsDamaged) {
    for (const char* tool : {"mkfs.fat", "mmd", "mdir"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    const std::string card = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1 && mmd -i " + card +
                 " ::AVCHD ::AVCHD/BDMV ::AVCHD/BDMV/STREAM ::AVCHD/BDMV/CLIPINF ::AVCHD/BDMV/PLAYLIST"),
              0);
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n"
                  "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n" +
                  movie("1") + "snapshot no_database.png\nwait 3\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    EXPECT_NE(std::find(s.begin(), s.end(), 468), s.end()) << "the stored dialog's state";
    EXPECT_EQ(std::find(s.begin(), s.end(), 461), s.end()) << "no recording started";
    camera_expect_golden(root_ / "root/no_database.png", "movie_avchd_database_damaged");
    const std::string listing = (root_ / "dir.txt").string();
    ASSERT_EQ(sh("mdir -/ -b -i " + card + " ::AVCHD > " + listing), 0);
    EXPECT_EQ(read_file(listing).find("00000.MTS"), std::string::npos) << "nothing written: " << read_file(listing);
}

// A card without any AVCHD structure is simply empty: the movie key in the default movie type
// (AVCHD) records on it, whether a computer made the card or the camera's setup list formatted
// it, and the first recording makes the structure. The card holds the AVCHD tree that
// bd_info reads, its stream decodes to the end, and the card stays consistent.
TEST_F(MovieRecording, TheDefaultTypeRecordsAnAvchdMovieOnACardWithoutItsStructure) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "ffprobe", "ffmpeg", "bd_info", "fsck.fat"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    std::string format = "avwait cmd 2 1 5 6\nwait 1\n" + key("menu", "1", "0.3");
    format += to_format_row();
    format += key("ENTER") + key("del", "6") + key("menu") + "wait 3\n";
    struct Card {
        const char* made;
        std::string before;  // what the scenario does before the recording
    };
    for (const Card& c : {Card{"by mkfs.fat", "wait 3\n"}, Card{"formatted in the camera", format}}) {
        SCOPED_TRACE(c.made);
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/media");
        const std::string card = (root_ / "root/media/card.img").string();
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1"), 0);
        ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\n" + c.before +
                      "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n" +
                      movie("4") + movie("4") + "end\n",
                      120),
                  0)
            << err();
        std::vector<int> s = states();
        const std::vector<int> movie = {470, 461, 462, 464, 468, 465};
        EXPECT_NE(std::search(s.begin(), s.end(), movie.begin(), movie.end()), s.end()) << "judged, recorded, stopped";
        EXPECT_EQ(std::count(s.begin(), s.end(), 463), 0) << "no recording error";
        // The camera's format leaves a partition table: the volume starts at its first entry.
        std::ifstream image(card, std::ios::binary);
        uint8_t mbr[512] = {};
        image.read(reinterpret_cast<char*>(mbr), sizeof mbr);
        const bool boot = mbr[0] == 0xEB || mbr[0] == 0xE9;  // a volume without a partition table
        uint32_t first = !boot ? mbr[454] | mbr[455] << 8 | mbr[456] << 16 | uint32_t(mbr[457]) << 24 : 0;
        const std::string volume = (root_ / "volume.img").string();
        ASSERT_TRUE(copy_from(card, uint64_t(first) * 512, volume));
        const std::string listing = (root_ / "dir.txt").string();
        ASSERT_EQ(sh("mdir -/ -b -i " + volume + " :: > " + listing), 0);
        std::string files = read_file(listing);
        for (const char* name : {"::/AVCHD/BDMV/INDEX.BDM", "::/AVCHD/BDMV/MOVIEOBJ.BDM", "::/AVCHD/BDMV/PLAYLIST/00000.MPL",
                                 "::/AVCHD/BDMV/CLIPINF/00000.CPI", "::/AVCHD/BDMV/STREAM/00000.MTS"})
            EXPECT_NE(files.find(name), std::string::npos) << name << " in " << files;
        const std::string tree = (root_ / "tree").string();
        std::filesystem::remove_all(tree);
        std::filesystem::create_directories(tree);
        ASSERT_EQ(sh("mcopy -s -n -i " + volume + " ::/AVCHD " + tree), 0);
        const std::string info = (root_ / "info.txt").string();
        EXPECT_EQ(sh("bd_info " + tree + "/AVCHD > " + info + " 2>&1"), 0) << read_file(info);
        EXPECT_NE(read_file(info).find("HDMV titles         : 1"), std::string::npos) << read_file(info);
        const std::string mts = tree + "/AVCHD/BDMV/STREAM/00000.MTS";
        std::vector<std::string> tracks = streams(mts);
        ASSERT_GE(tracks.size(), 2u) << read_file(root_ / "streams.txt");
        EXPECT_EQ(tracks[0].substr(0, 15), "h264,1920,1080,") << tracks[0];
        EXPECT_GE(std::atof(tracks[0].substr(tracks[0].rfind(',') + 1).c_str()), 2.5) << "about four seconds: " << tracks[0];
        EXPECT_EQ(tracks[1].substr(0, 4), "ac3,") << tracks[1];
        // The clip and the play item describe that sound: AC-3 (0x81), two channels (3), 48 kHz (1).
        if (have("python3")) {
            const std::string bdcheck = "python3 " + camera_test_built(CAMERA_BDCHECK);
            const std::string clip = (root_ / "clip.txt").string(), list = (root_ / "list.txt").string();
            EXPECT_EQ(sh(bdcheck + " clpi " + tree + "/AVCHD/BDMV/CLIPINF/00000.CPI | python3 -c \"import json,sys; "
                         "d=json.load(sys.stdin); print([(s['coding_type'], s['format'], s['rate']) for s in "
                         "d['program_info']['programs'][0]['streams'] if 'rate' in s])\" > " + clip + " 2>&1"),
                      0)
                << read_file(clip);
            EXPECT_EQ(read_file(clip), "[(129, 3, 1)]\n");
            EXPECT_EQ(sh(bdcheck + " mpls " + tree + "/AVCHD/BDMV/PLAYLIST/00000.MPL | python3 -c \"import json,sys; "
                         "d=json.load(sys.stdin); print([(s['coding_type'], s['format'], s['rate']) for i in "
                         "d['play_list']['play_items'] for s in i['stn']['streams'] if s['kind'] == 'audio'])\" > " +
                         list + " 2>&1"),
                      0)
                << read_file(list);
            EXPECT_EQ(read_file(list), "[(129, 3, 1)]\n");
        }
        EXPECT_EQ(movie_decode_errors(mts, "-map 0:v -map 0:a"), "") << "the stream decodes without an error";
        EXPECT_EQ(sh("fsck.fat -n " + volume + " >/dev/null 2>&1"), 0) << "the card stays consistent";
        std::filesystem::remove(volume);
    }
}

// A detailed scene (every picture grainy: left to constant quality it codes at about ten times
// the definition's rate) recorded with the movie key in the default type (AVCHD, 1920 x
// 1080): the encoder keeps the definition's 17 Mbit/s, so the multiplexer's 18 Mbit/s stream
// brings every picture before its decoding time (tsreport -b finds none late), and the
// database and the stream's tables declare what the stream is (ffprobe): Main profile at
// level 4.0, whole frames, 1080 lines progressive at 29.97.
TEST_F(MovieRecording, ADetailedSceneKeepsTheDefinitionsBitRateAndIsDeclaredAsRecorded) {
    for (const char* tool : {"mkfs.fat", "mcopy", "ffmpeg", "ffprobe", "tsreport", "m2ts2ts", "mkfifo", "python3"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    const std::string card = (root_ / "root/media/card.img").string(), source = (root_ / "root/detail.y4m").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1"), 0);
    // The camera's pictures from a pipe; its writer ends when the camera lets the pipe go.
    ASSERT_EQ(sh("mkfifo " + source), 0);
    ASSERT_EQ(sh("(timeout 170 ffmpeg -v error -y -f lavfi -i 'testsrc2=size=1920x1080:rate=30000/1001,"
                 "noise=alls=20:allf=t+u' -frames:v 600 -pix_fmt yuv420p -f yuv4mpegpipe " + source +
                 " >/dev/null 2>&1 &)"),
              0);
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\ndial LV_OVF_Change off\n"
                  "wait mark \"-> App Start Comp.\" 5\nwait 2\ncodec source detail.y4m\n" +
                  movie("5") + movie("4") + "end\n",
                  180),
              0)
        << err();
    std::vector<int> s = states();
    EXPECT_EQ(std::count(s.begin(), s.end(), 463), 0) << "no recording error";
    const std::string tree = (root_ / "tree").string();
    std::filesystem::create_directories(tree);
    ASSERT_EQ(sh("mcopy -s -n -i " + card + " ::/AVCHD " + tree), 0);
    const std::string mts = tree + "/AVCHD/BDMV/STREAM/00000.MTS", ts = (root_ / "stream.ts").string();
    const std::string report = (root_ / "report.txt").string();
    ASSERT_EQ(sh("m2ts2ts " + mts + " " + ts + " >/dev/null 2>&1"), 0);
    ASSERT_EQ(sh("tsreport -b " + ts + " > " + report + " 2>&1"), 0) << read_file(report);
    const std::string buffers = read_file(report);
    ASSERT_NE(buffers.find("PID 1011 (4113), H.264"), std::string::npos) << buffers;
    EXPECT_EQ(buffers.find("DTS < PCR"), std::string::npos) << "a picture came after its decoding time:\n" << buffers;
    // The stream's tables: the HDMV registration of the video says 1080p (6) at 29.97 (4).
    EXPECT_NE(buffers.find("Registration HDMV ff 1b 64 3f"), std::string::npos) << buffers;

    // The video's bytes stay within the definition's rate and its one-second buffer, and the
    // scene was detailed enough to need the bound (over 12 Mbit/s).
    const std::string packets = (root_ / "packets.txt").string();
    ASSERT_EQ(sh("ffprobe -v error -select_streams v -show_entries packet=size -of csv=p=0 " + ts + " > " + packets), 0);
    std::istringstream sizes(read_file(packets));
    double bytes = 0, pictures = 0;
    for (std::string line; std::getline(sizes, line);) {
        if (line.empty()) continue;  // ffprobe's line between two packets
        bytes += std::atof(line.c_str());
        pictures += 1;
    }
    const double seconds = pictures * 1001 / 30000;
    ASSERT_GT(seconds, 3.0) << pictures << " pictures";
    EXPECT_LE(bytes * 8, 17e6 * (seconds + 1)) << bytes << " bytes in " << seconds << " s";
    EXPECT_GE(bytes * 8, 12e6 * seconds) << bytes << " bytes in " << seconds << " s";

    // What the stream is, as ffprobe reads it, and what the playlist declares of it: format 6
    // (1080 progressive), rate 4 (29.97).
    const std::string probe = (root_ / "probe.txt").string();
    ASSERT_EQ(sh("ffprobe -v error -select_streams v -show_entries stream=profile,level,width,height,field_order,"
                 "r_frame_rate -of csv=p=0 " + mts + " > " + probe),
              0);
    const std::string described = read_file(probe);
    EXPECT_EQ(described.substr(0, described.find('\n') + 1), "Main,1920,1080,40,progressive,30000/1001\n") << described;
    const std::string bdcheck = "python3 " + camera_test_built(CAMERA_BDCHECK), list = (root_ / "list.txt").string();
    ASSERT_EQ(sh(bdcheck + " mpls " + tree + "/AVCHD/BDMV/PLAYLIST/00000.MPL | python3 -c \"import json,sys; "
                 "d=json.load(sys.stdin); print([(s['format'], s['rate']) for i in d['play_list']['play_items'] "
                 "for s in i['stn']['streams'] if s['kind'] == 'video'])\" > " + list + " 2>&1"),
              0)
        << read_file(list);
    EXPECT_EQ(read_file(list), "[(6, 4)]\n");
    // The clip's extension names the video's AVC profile and level: its stream entry (PID
    // 0x1011, 11 bytes, coding 0x1B) holds the size code, profile_idc, flags and level_idc.
    const std::string avc = (root_ / "avc.txt").string();
    ASSERT_EQ(sh("python3 -c \"import sys; b=open(sys.argv[1],'rb').read(); i=b.find(bytes([0x10,0x11,11,0x1b])); "
                 "print(b[i+5], b[i+7] if i >= 0 else -1)\" " + tree + "/AVCHD/BDMV/CLIPINF/00000.CPI > " + avc + " 2>&1"),
              0)
        << read_file(avc);
    EXPECT_EQ(read_file(avc), "77 40\n") << "Main at level 4.0, as ffprobe reads the stream";
}

// A card cut off (a power cut: it stores no write after N more) while the third recording's
// stop writes the AVCHD database, at points before, inside and after the copies of the files
// and over the files themselves; the camera started again on the card loads it (the recovery
// the power-on asks for answered): the two saved movies are in the playlist libbluray reads,
// the third is there whole or not at all, the next recording is made and added (in the same
// title), and the card holds no damage but what a cut FAT write may leave (clusters
// unreferenced, the second FAT behind; never a file or an entry damaged). The two movies are recorded once and their card copied for each cut.
TEST_F(MovieRecording, ACardCutWhileTheDatabaseIsWrittenKeepsTheSavedMoviesAndRecordsOn) {
    for (const char* tool : {"mkfs.fat", "mcopy", "bd_list_titles", "fsck.fat"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\ndial LV_OVF_Change off\n"
                              "wait mark \"-> App Start Comp.\" 5\nwait 2\n";
    const std::string press = movie();
    const std::string record = press + "wait 1\n" + press + "wait 3\n";
    std::filesystem::create_directories(root_ / "root/media");
    const std::string card = (root_ / "root/media/card.img").string(), saved = (root_ / "saved.img").string();
    // The internal flash holds the card's database journal: each cut starts from the camera
    // and the card as they were after the two recordings.
    const std::string flash = (root_ / "root/media/onenand.img").string(), savedFlash = (root_ / "saved_flash.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(start + record + record + "end\n", 120), 0) << err();
    ASSERT_EQ(sh("cp --sparse=always " + card + " " + saved), 0);
    ASSERT_EQ(sh("cp --sparse=always " + flash + " " + savedFlash), 0);
    // The clips of the one title playlist libbluray reads from the card (-1: none read, or
    // more than one title: a recording lost from its title makes the next one start another).
    auto clips = [&]() {
        const std::string tree = (root_ / "tree").string(), listing = (root_ / "titles.txt").string();
        std::filesystem::remove_all(tree);
        std::filesystem::create_directories(tree);
        if (sh("mcopy -s -n -i " + card + " ::/AVCHD " + tree) != 0) return -1;
        return bluray_title_clips(tree + "/AVCHD", listing, false);
    };
    ASSERT_EQ(clips(), 2);
    const std::vector<int> movie = {470, 461, 462, 464, 468, 465};
    const std::string answers = key("ENTER", "1") + key("ENTER", "3");
    for (int cut : {7, 13, 25, 40, 60, 85}) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " writes");
        ASSERT_EQ(sh("cp --sparse=always " + saved + " " + card), 0);
        ASSERT_EQ(sh("cp --sparse=always " + savedFlash + " " + flash), 0);
        ASSERT_EQ(run(start + press + "wait 1\ncard vx crash-after " + std::to_string(cut) + "\n" + press + "wait 3\nend\n", 120),
                  0)
            << err();
        // The power-on after a cut asks to recover the movie whose stop it interrupted (where
        // nothing is asked, SET changes nothing): a person answers both questions first.
        ASSERT_EQ(run(start + answers + record + "end\n", 120), 0) << err();
        std::vector<int> s = states();
        EXPECT_NE(std::search(s.begin(), s.end(), movie.begin(), movie.end()), s.end()) << "the next recording";
        EXPECT_EQ(std::count(s.begin(), s.end(), 463), 0) << "no recording error";
        const int after = clips();
        EXPECT_TRUE(after == 3 || after == 4) << after << " clips: the two saved, the cut one or not, the next one";
        sh("fsck.fat -n " + card + " > " + (root_ / "fsck.txt").string() + " 2>&1");
        std::istringstream lines(read_file(root_ / "fsck.txt"));
        for (std::string line; std::getline(lines, line);) {
            // What a cut FAT write may leave (as the file system's own cut cases allow): lost
            // clusters, a second FAT behind the first, a stale free count.
            const bool told = line.rfind("fsck.fat ", 0) == 0 || line.rfind("Reclaimed ", 0) == 0 ||
                              line.rfind("Free cluster summary", 0) == 0 || line == "Leaving filesystem unchanged." ||
                              line == "FATs differ but appear to be intact." || line == "  Using first FAT." ||
                              line.empty() || line.find(" files, ") != std::string::npos;
            EXPECT_TRUE(told) << "fsck.fat: " << line;
        }
    }
}

// A card cut (a power cut: it stores no write from then on) six seconds into an AVCHD
// recording at the test pattern's low bit rate: the stream file holds the recording up to
// the last recording unit written before the cut, as ffprobe reads it, and the card stays
// consistent. The writer takes every unit of a memory card as it comes, whatever the bit rate.
TEST_F(MovieRecording, ACardCutIntoARecordingHoldsItUpToItsLastUnit) {
    for (const char* tool : {"mkfs.fat", "mcopy", "ffprobe", "fsck.fat"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    // The low bit rate is the encoder's at superfast, whatever the run names (the test
    // programs' own preset and the emulated build's is ultrafast): the cut's place among the
    // writes follows it.
    env_.emplace_back("CAMERA_CODEC_PRESET", "superfast");
    std::filesystem::create_directories(root_ / "root/media");
    const std::string card = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1"), 0);
    const std::string press = movie();
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\ndial LV_OVF_Change off\n"
                  "wait mark \"-> App Start Comp.\" 5\nwait 2\n" +
                      press + "wait 6\ncard vx crash-after 0\nwait 1\n" + press + "wait 3\nend\n",
                  120),
              0)
        << err();
    const std::string mts = (root_ / "00000.MTS").string();
    ASSERT_EQ(sh("mcopy -n -i " + card + " ::/AVCHD/BDMV/STREAM/00000.MTS " + mts), 0);
    std::vector<std::string> tracks = streams(mts);
    ASSERT_GE(tracks.size(), 1u) << "the stream file holds the recording: " << read_file(root_ / "streams.txt");
    const std::string listing = (root_ / "duration.txt").string();
    ASSERT_EQ(sh("ffprobe -v error -show_entries format=duration -of csv=p=0 " + mts + " > " + listing), 0);
    const double seconds = std::atof(read_file(listing).c_str());
    EXPECT_GE(seconds, 3.5) << "the six seconds less the recording's start and at most a unit";
    EXPECT_LE(seconds, 6.5);
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

// The card pulled out of an MP4 recording 5 s in, after its first write unit and recovery
// record reached the card. The main switch turned off 3 s after the pull switches the camera
// off (the repair request of the recording's end does not take the power-off's place) and
// nothing is asked while the card is out; the next power-on, or the card put back into the
// running camera, asks for the repair of the cut recording (the request made for the card
// before it was pulled is not put to the card put back: only the mount's), the keys run it,
// the cut movie plays beside the first one, its record gone, the card consistent, asked once.
// Put back, the repaired movie is in the index and a recording after it plays too. Switched
// off, the repaired movie is in the index as well (the journal left at the pull's unmount
// record refused its import, and the repair was asked again at every power-on): the next
// power-on asks nothing and the movie play lists both movies.
TEST_F(MovieRecording, AnMp4RecordingsPulledCardIsRepairedAtItsNextMount) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "fsck.fat", "ffprobe"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\nsetting MOVIE_TYPE 2\n"
                              "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";
    const std::string press = movie();
    const std::string enter = key("ENTER", "");
    const std::string repaired = enter + "wait 10\n" + enter + "wait 3\n";
    const std::string recorded = press + "wait 4\n" + press + "wait 4\n";
    const struct {
        const char* name;
        const char* afterPull;
        bool powerCycle;
    } rows[] = {
        {"switched off 3 s after the pull", "wait 3\npoweroff\n", true},
        {"put back 3 s after the pull", "wait 3\ninsert card vx card.img\nwait 6\n", false},
    };
    const std::string card = (root_ / "root/media/card.img").string();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(root_ / "root");
        record_mp4_movies("card.img", 1);
        if (HasFatalFailure()) return;
        const std::string cut = start + press + "wait 5\nremove card vx\n" + row.afterPull;
        if (row.powerCycle) {
            ASSERT_EQ(run(cut, 120), 0) << "the camera goes off by itself: " << err();
            EXPECT_TRUE(states(kTypeRepair).empty()) << "nothing asked while the card was out";
            ASSERT_EQ(run(start + "wait 3\n" + repaired + "end\n", 240), 0) << err();
        } else {
            ASSERT_EQ(run(cut + repaired + recorded + "end\n", 240), 0) << err();
        }
        // Asked and repaired (the repair screen may enter and leave at once while the card is
        // out).
        std::vector<int> repair = states(kTypeRepair);
        repair.erase(std::unique(repair.begin(), repair.end()), repair.end());
        const std::vector<int> asked = {1401, 1444, 1445, 1440, 1441, 1442, 1402};
        EXPECT_NE(std::search(repair.begin(), repair.end(), asked.begin(), asked.end()), repair.end())
            << "asked, repaired, left";
        const std::string listing = (root_ / "dir.txt").string();
        ASSERT_EQ(sh("mdir -/ -b -i " + card + " ::MP_ROOT/100ANV01 > " + listing), 0);
        EXPECT_EQ(read_file(listing).find(".TMP"), std::string::npos) << "no recovery record left";
        std::vector<std::string> movies = {"::/MP_ROOT/100ANV01/MAH00001.MP4", "::/MP_ROOT/100ANV01/MAH00002.MP4"};
        EXPECT_EQ(std::count(repair.begin(), repair.end(), 1444), 1) << "asked once";
        if (!row.powerCycle) {
            std::vector<int> s = states();
            const std::vector<int> movie = {470, 461, 462, 464, 468, 465};
            EXPECT_NE(std::search(s.begin(), s.end(), movie.begin(), movie.end()), s.end()) << "the recording after";
            EXPECT_EQ(indexed_movies(card), (std::vector<uint32_t>{1000001, 1000002, 1000003})) << "all three indexed";
            movies.push_back("::/MP_ROOT/100ANV01/MAH00003.MP4");
        }
        for (const std::string& movie : movies) {
            const std::string copy = (root_ / "movie.mp4").string();
            std::filesystem::remove(copy);
            ASSERT_EQ(sh("mcopy -n -i " + card + " " + movie + " " + copy), 0) << movie;
            std::vector<std::string> tracks = streams(copy);
            ASSERT_EQ(tracks.size(), 2u) << movie << ": " << read_file(root_ / "streams.txt");
            EXPECT_GE(std::atof(tracks[0].substr(tracks[0].rfind(',') + 1).c_str()), 2.5) << movie << ": " << tracks[0];
        }
        if (row.powerCycle) {
            // The repaired movie is taken into the index: the next power-on asks for nothing
            // and the movie play lists both movies.
            EXPECT_EQ(indexed_movies(card), (std::vector<uint32_t>{1000001, 1000002})) << "the repaired movie indexed";
            const size_t seen = states(kTypeRepair).size();
            ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 6\n" + key("play", "3") +
                          "testcmd mprsrv dbgdspinf,4,1\nwait out \"contentsListingEndIndex\" 5\nend\n",
                          240),
                      0)
                << err();
            std::vector<int> next = states(kTypeRepair);
            next.erase(next.begin(), next.begin() + std::ptrdiff_t(seen));
            for (int state : next) EXPECT_TRUE(state == 1401 || state == 1402) << "asked at the next power-on: " << state;
            EXPECT_NE(read_file(root_ / "stdout.txt").find("totalContentsCount   = 2\n"), std::string::npos)
                << "the movie play lists both movies";
        }
        EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
    }
}

// A card cut (a power cut: it stores no write from then on) seven seconds into an MP4
// recording at the test pattern's low bit rate. The card keeps the recording's media up to its
// last write unit (each one flushed as it is written; flushed every fourth one, the file was
// left empty) and the recovery record written beside it after each unit. The next power-on
// asks for the repair; the keys run it, and the repair makes the cut file a movie from its
// record: ffprobe reads its two tracks as long as the first write unit (the five seconds of its
// ten multiplex units, less what the cut left of the next), it decodes to its end, it is in
// the index, the record is gone, and the next recording plays beside it, the card consistent.
TEST_F(MovieRecording, ACardCutIntoAnMp4RecordingIsRepairedUpToItsLastWriteUnit) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "ffprobe", "ffmpeg", "fsck.fat"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    // The low bit rate as in the card cut above: a write unit's seconds follow it.
    env_.emplace_back("CAMERA_CODEC_PRESET", "superfast");
    std::filesystem::create_directories(root_ / "root/media");
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << kMp4Settings;
    const std::string card = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1"), 0);
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\nsetting MOVIE_TYPE 2\n"
                              "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";
    const std::string press = movie();
    const std::string enter = key("ENTER", "");
    ASSERT_EQ(run(start + press + "wait 7\ncard vx crash-after 0\nwait 0.5\nend\n", 120), 0) << err();
    const std::string listing = (root_ / "dir.txt").string();
    ASSERT_EQ(sh("mdir -/ -b -i " + card + " ::MP_ROOT/100ANV01 > " + listing), 0);
    EXPECT_NE(read_file(listing).find("MAH00001.TMP"), std::string::npos) << "the recovery record: " << read_file(listing);
    const std::string cut = (root_ / "cut.mp4").string();
    ASSERT_EQ(sh("mcopy -n -i " + card + " ::/MP_ROOT/100ANV01/MAH00001.MP4 " + cut), 0);
    const auto bytes = std::filesystem::file_size(cut);
    // The first write unit less the tail below the write alignment that waits for the next
    // unit: some 100 KB at this bit rate.
    EXPECT_GE(bytes, 32768u) << "the recording's first write unit on the card";
    EXPECT_LE(bytes, 1u << 20);
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";

    ASSERT_EQ(run(start + "wait 3\n" + enter + "wait 10\n" + enter + "wait 3\n" + press + "wait 3\n" + press +
                      "wait 4\nend\n",
                  240),
              0)
        << err();
    std::vector<int> repair = states(kTypeRepair);
    repair.erase(std::unique(repair.begin(), repair.end()), repair.end());
    EXPECT_EQ(repair, (std::vector<int>{1401, 1444, 1445, 1440, 1441, 1442, 1402})) << "asked, repaired, left";
    ASSERT_EQ(sh("mdir -/ -b -i " + card + " ::MP_ROOT/100ANV01 > " + listing), 0);
    EXPECT_EQ(read_file(listing).find(".TMP"), std::string::npos) << "no record left: " << read_file(listing);
    const std::string repaired = (root_ / "repaired.mp4").string();
    ASSERT_EQ(sh("mcopy -n -i " + card + " ::/MP_ROOT/100ANV01/MAH00001.MP4 " + repaired), 0);
    std::vector<std::string> tracks = streams(repaired);
    ASSERT_EQ(tracks.size(), 2u) << read_file(root_ / "streams.txt");
    EXPECT_EQ(tracks[0].substr(0, 5), "h264,") << tracks[0];
    EXPECT_EQ(tracks[1].substr(0, 4), "aac,") << tracks[1];
    const double seconds = std::atof(tracks[0].substr(tracks[0].rfind(',') + 1).c_str());
    EXPECT_GE(seconds, 3.0) << "the first write unit: " << tracks[0];
    EXPECT_LE(seconds, 5.5) << tracks[0];
    EXPECT_EQ(movie_decode_errors(repaired), "") << "it decodes to its end";
    EXPECT_EQ(indexed_movies(card), (std::vector<uint32_t>{1000001, 1000002})) << "the repaired movie and the next";
    std::vector<int> s = states();
    const std::vector<int> movie = {470, 461, 462, 464, 468, 465};
    EXPECT_NE(std::search(s.begin(), s.end(), movie.begin(), movie.end()), s.end()) << "the recording after";
    const std::string next = (root_ / "next.mp4").string();
    ASSERT_EQ(sh("mcopy -n -i " + card + " ::/MP_ROOT/100ANV01/MAH00002.MP4 " + next), 0);
    tracks = streams(next);
    ASSERT_EQ(tracks.size(), 2u) << read_file(root_ / "streams.txt");
    EXPECT_GE(std::atof(tracks[0].substr(tracks[0].rfind(',') + 1).c_str()), 2.5) << tracks[0];
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

// The second AVCHD recording interrupted: by a power cut (the card stores no write from then
// on and the camera stops) or by the card pulled out of the running camera, which is then
// switched off or given the card back. A pulled card's recording is recovered at once (the
// repair screen's recovery, which asks nothing while the card is out). At the power-on, or
// the card's mount in the running camera, the mount finds the interrupted recording in its
// journal and holds the notice of the restore it needs until the recording screen runs; the
// screen leaves for the repair screen, whose two questions the keys answer, and the restore
// brings the database back from the journal. A pulled card's unmount leaves the recording
// open in the AV index's journal, so the restore registers the kept chapter in the index as
// after a power cut (the unmount closed it: the index lacked the chapter and the next movie
// key said the card had bad blocks). The journal takes the recording's entry points
// sixty at a time: a recording cut before its first sixty (five seconds) is kept from its
// stream, whose groups of pictures the restore finds from its start, and only one whose
// stream holds no whole group is removed, its stream file and clusters with it; one cut after
// them (forty seconds) is kept as a chapter up to its last whole group on the card. Cancel to the
// first question and Enter to the third give the recovery up: the database stays as before
// the recording, and the cut stream, which it never lists, goes with its clusters. In each case the card is consistent, libbluray
// reads the chapters, nothing asks again, and a still and the next recording are made.
class InterruptedRecording : public MovieRecording {
protected:
    // The card pulled 30 s into an AVCHD recording (two cases' interruption).
    static constexpr const char* kPulledAt30 = "wait 30\nremove card vx\n";
    enum Outcome { kRemoved, kKept, kGivenUp };
    struct Row {
        const char* name;
        const char* interruption;  // after the recording's start
        bool giveUp;               // Cancel to the first question
        Outcome outcome;
        // The card is put back into the running camera: the questions come with its mount and
        // a recording follows the recovery in the same run.
        bool reinserted = false;
        // The seconds a kept chapter holds at least, of the `recorded` before the interruption.
        double keptAtLeast = 20.0, recorded = 40.0;
    };
    void recover(const Row* rows, size_t count) {
        for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "bd_list_titles", "bd_info", "fsck.fat", "ffmpeg", "ffprobe"})
            if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
        const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\ndial LV_OVF_Change off\n"
                                  "wait mark \"-> App Start Comp.\" 5\nwait 2\n";
        const std::string press = movie();
        const std::string enter = key("ENTER", "");
        const std::string card = (root_ / "root/media/card.img").string();
        // The card's used clusters as fsck.fat counts them (-1: not consistent), and its files below
        // a folder.
        auto used = [&]() {
            const std::string report = (root_ / "fsck.txt").string();
            if (sh("fsck.fat -n " + card + " > " + report + " 2>&1") != 0) return -1;
            const std::string text = read_file(report);
            const size_t at = text.find(" files, ");
            return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 8);
        };
        auto files = [&](const char* folder) {
            const std::string listing = (root_ / "dir.txt").string();
            sh(std::string("mdir -/ -b -i ") + card + " ::" + folder + " > " + listing + " 2>/dev/null");
            return read_file(listing);
        };
        // The clips of the title libbluray reads (-1: none, or more than one title).
        auto clips = [&]() {
            const std::string tree = (root_ / "tree").string(), listing = (root_ / "titles.txt").string();
            std::filesystem::remove_all(tree);
            std::filesystem::create_directories(tree);
            if (sh("mcopy -s -n -i " + card + " ::/AVCHD " + tree) != 0) return -1;
            return bluray_title_clips(tree + "/AVCHD", listing);
        };
        const std::string left = key("left");
        const std::string first_run = start + press + "wait 3\n" + press + "wait 3\nend\n";
        for (size_t i = 0; i < count; ++i) {
            const Row& c = rows[i];
            SCOPED_TRACE(c.name);
            // A new card with a movie of three seconds, and the camera's root as that run left
            // it (its card, flash, backup store and logs): the same for every row, so made
            // once per build folder by the first case that asks, the others taking a copy.
            const std::string made = camera_test_made(
                "the camera's root after a first movie on a new FAT32 card\n" + first_run, ".tar",
                [&](const std::string& out) {
                    std::filesystem::remove_all(root_ / "root");
                    std::filesystem::create_directories(root_ / "root/media");
                    return sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1") == 0 && run(first_run, 120) == 0 &&
                           sh("tar -C " + root_.string() + " -cSf " + out + " root") == 0;
                },
                {camera_test_built(CAMERA_MAIN_PATH)});
            ASSERT_FALSE(made.empty()) << err();
            std::filesystem::remove_all(root_ / "root");
            ASSERT_EQ(sh("tar -C " + root_.string() + " -xf " + made), 0);
            const int first = used();
            ASSERT_GT(first, 0) << read_file(root_ / "fsck.txt");
            const std::string answers = "snapshot recover_ask.png\n" + std::string(c.giveUp ? left : "") + enter +
                                        "wait 1\nsnapshot recover_confirm.png\n" + enter + "wait 3\n";
            if (c.reinserted) {
                ASSERT_EQ(run(start + press + c.interruption + answers + press + "wait 3\n" + press + "wait 3\nend\n", 240), 0)
                    << err();
            } else {
                {
                    // A recording the power cuts is the beginning of a longer one the power cuts
                    // later: after the 40 s one, the 30 s and 5 s ones take its kept units. The
                    // card pulled 30 s in ends the same recording as another case's pull does.
                    const std::string cut = c.interruption;
                    std::unique_ptr<EncoderTurn> turn;
                    if (cut.find("crash-after") != std::string::npos)
                        turn = std::make_unique<EncoderTurn>("interrupted-recording-power-cut");
                    else if (cut.rfind(kPulledAt30, 0) == 0)
                        turn = std::make_unique<EncoderTurn>("interrupted-recording-card-pulled-30s");
                    ASSERT_EQ(run(start + press + c.interruption, 240), 0) << err();
                }
                ASSERT_NE(files("AVCHD/BDMV/STREAM").find("00001.MTS"), std::string::npos) << "the cut recording's stream";
                ASSERT_EQ(run(start + answers + "end\n", 120), 0) << err();
            }
            std::vector<int> repair = shown_repair_states();
            repair.erase(std::unique(repair.begin(), repair.end()), repair.end());
            if (std::string(c.interruption).find("remove card") != std::string::npos) {
                // The recording's recovery ran while the card was out and asked nothing; the
                // questions came with the card's next mount.
                const std::vector<int> recovery = {1401, 1410, 1412, 1402};
                ASSERT_GE(repair.size(), recovery.size());
                EXPECT_EQ(std::vector<int>(repair.begin(), repair.begin() + 4), recovery) << "the recovery without a card";
                repair.erase(repair.begin(), repair.begin() + 4);
            }
            // The goldens are the power-on's dialogs; in the running camera the live view stands
            // behind them.
            if (c.giveUp) {
                EXPECT_EQ(repair, (std::vector<int>{1401, 1430, 1432, 1436, 1402})) << "asked, given up, left";
                if (!c.reinserted) camera_expect_golden(root_ / "root/recover_confirm.png", "movie_recover_give_up");
            } else {
                EXPECT_EQ(repair, (std::vector<int>{1401, 1430, 1431, 1433, 1402})) << "asked twice, restored, left";
                if (!c.reinserted) camera_expect_golden(root_ / "root/recover_confirm.png", "movie_recover_confirm");
            }
            if (!c.reinserted) camera_expect_golden(root_ / "root/recover_ask.png", "movie_recover_ask");
            const std::string streams = files("AVCHD/BDMV/STREAM");
            EXPECT_NE(streams.find("00000.MTS"), std::string::npos) << streams;
            if (c.outcome == kGivenUp) {
                // Before, the cut stream stayed beside the database without its clip
                // information, a stream no reader loads whose number the next recording skipped.
                EXPECT_EQ(streams.find("00001.MTS"), std::string::npos) << "the cut stream removed: " << streams;
                EXPECT_EQ(used(), first) << "its clusters free again: " << read_file(root_ / "fsck.txt");
                EXPECT_EQ(clips(), 1) << "the database as before the recording";
            } else if (c.outcome == kRemoved) {
                EXPECT_EQ(streams.find("00001.MTS"), std::string::npos) << "the cut recording removed: " << streams;
                EXPECT_EQ(used(), first) << "its clusters free again: " << read_file(root_ / "fsck.txt");
                EXPECT_EQ(clips(), 1) << "the first chapter";
            } else {
                EXPECT_GT(used(), first) << read_file(root_ / "fsck.txt");
                EXPECT_EQ(clips(), c.reinserted ? 3 : 2) << "the first chapter and the cut one (and the one after)";
                // The kept stream decodes to its end, its sound too (a sound frame the cut would
                // leave unfinished is padded out), and it holds the recording up to its last whole
                // group of pictures on the card, beyond the entry points the journal had taken;
                // the chapter plays all of it: its play item within a group (half a second) of the
                // stream's pictures (it ended at the journal's last entry point but one).
                const std::string mts = (root_ / "tree/AVCHD/BDMV/STREAM/00001.MTS").string();
                const std::string probe = (root_ / "probe.txt").string();
                EXPECT_EQ(movie_decode_errors(mts), "") << "the stream decodes without an error";
                ASSERT_EQ(sh("ffprobe -v error -select_streams v -show_entries stream=duration -of csv=p=0 " + mts + " > " +
                             probe),
                          0);
                const double seconds = std::atof(read_file(probe).c_str());
                EXPECT_GE(seconds, c.keptAtLeast) << "the whole groups of the " << c.recorded << " seconds";
                EXPECT_LE(seconds, c.recorded);
                const std::string bdcheck = "python3 " + camera_test_built(CAMERA_BDCHECK);
                ASSERT_EQ(sh(bdcheck + " mpls " + (root_ / "tree/AVCHD/BDMV/PLAYLIST/00000.MPL").string() +
                             " | python3 -c \"import json,sys; i=json.load(sys.stdin)['play_list']['play_items'][1]; "
                             "print((i['out_time'] - i['in_time']) / 45000)\" > " + probe + " 2>&1"),
                          0)
                    << read_file(probe);
                const double item = std::atof(read_file(probe).c_str());
                EXPECT_NEAR(item, seconds, 0.5) << "the chapter plays its stream";
                if (c.reinserted) {
                    // The recording made after the recovery, of the three seconds recorded.
                    ASSERT_EQ(sh("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                 (root_ / "tree/AVCHD/BDMV/STREAM/00002.MTS").string() + " > " + probe),
                              0);
                    const double after = std::atof(read_file(probe).c_str());
                    EXPECT_GE(after, 2.0) << "the recording after the recovery";
                    EXPECT_LE(after, 4.5) << "not the cut recording";
                    std::vector<int> s = states();
                    const std::vector<int> movie = {470, 461, 462, 464, 468, 465};
                    EXPECT_NE(std::search(s.begin(), s.end(), movie.begin(), movie.end()), s.end()) << "the recording after";
                    EXPECT_EQ(std::count(s.begin(), s.end(), 463), 0) << "no recording error";
                }
            }

            // Shooting and recording work again, and nothing asks any more.
            const size_t asked = states(kTypeRepair).size();
            ASSERT_EQ(run(start + "shoot 1\nwait 3\n" + press + "wait 3\n" + press + "wait 3\nend\n", 120), 0) << err();
            EXPECT_EQ(states(kTypeRepair).size(), asked) << "no repair screen";
            std::vector<int> s = states();
            const std::vector<int> movie = {470, 461, 462, 464, 468, 465};
            EXPECT_NE(std::search(s.begin(), s.end(), movie.begin(), movie.end()), s.end()) << "the next recording";
            EXPECT_EQ(std::count(s.begin(), s.end(), 463), 0) << "no recording error";
            EXPECT_NE(files("DCIM").find(".JPG"), std::string::npos) << "the still";
            EXPECT_EQ(clips(), (c.outcome == kKept ? 3 : 2) + (c.reinserted ? 1 : 0)) << "the next chapter added";
            EXPECT_GT(used(), first) << read_file(root_ / "fsck.txt");
        }
    }
};

// Cut before its first sixty entry points: kept from the groups of pictures its stream holds
// (before, the restore removed it, a recording of seconds lost with every picture on the
// card), removed when the cut leaves no whole group, and removed too when the recovery is
// given up.
TEST_F(InterruptedRecording, ACutBeforeItsFirstEntryPointsIsKeptFromItsStreamAtTheNextPowerOn) {
    const Row rows[] = {
        {"a power cut at 5 s", "wait 5\ncard vx crash-after 0\nwait 0.5\nend\n", false, kKept, false, 3.0, 5.0},
        {"the card pulled at 5 s", "wait 5\nremove card vx\nwait 3\npoweroff\n", false, kKept, false, 3.0, 5.0},
        {"a power cut at 0.2 s", "wait 0.2\ncard vx crash-after 0\nwait 0.5\nend\n", false, kRemoved},
        {"a power cut at 5 s given up", "wait 5\ncard vx crash-after 0\nwait 0.5\nend\n", true, kGivenUp},
    };
    recover(rows, sizeof rows / sizeof rows[0]);
}

// The card pulled out of the recording and put back into the running camera: the recording's
// recovery runs while the card is out and asks nothing of a card that is not there, so the
// card's mount finds the interrupted recording as the power-on's does and asks; the cut
// recording is kept from its stream, and a recording right after it is made.
TEST_F(InterruptedRecording, ACardPulledAndPutBackIsRecoveredAtItsMount) {
    const Row rows[] = {{"the card pulled at 5 s and put back",
                         "wait 5\nremove card vx\nwait 3\ninsert card vx card.img\nwait 6\n", false, kKept, true, 3.0,
                         5.0}};
    recover(rows, sizeof rows / sizeof rows[0]);
}

// The same pull out of a recording the test interface started (`testcmd mprsrv recstart`, the
// microphone chosen by a movie the key recorded before): the recording that stops itself is
// taken back to neutral and the application hears the medium again, so the recovery runs and
// the card's return asks for the restore at once, as for the movie key's recording (it asked
// nothing until the next power-on: the test's callback kept the application deaf).
TEST_F(InterruptedRecording, ATestInterfaceRecordingsPulledCardAsksAtItsReturn) {
    for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat", "mcopy", "bd_info", "bd_list_titles"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const std::string start = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\ndial LV_OVF_Change off\n"
                              "wait mark \"-> App Start Comp.\" 5\nwait 2\n";
    const std::string press = movie();
    const std::string enter = key("ENTER", "");
    const std::string card = (root_ / "root/media/card.img").string();
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(start + press + "wait 3\n" + press + "wait 3\ntestcmd mprsrv recstart\nwait 5\nremove card vx\nwait 10\n"
                      "insert card vx card.img\nwait 6\n" + enter + "wait 1\n" + enter + "wait 3\n" + press + "wait 3\n" +
                      press + "wait 3\nend\n",
                  240),
              0)
        << err();
    std::vector<int> repair = shown_repair_states();
    repair.erase(std::unique(repair.begin(), repair.end()), repair.end());
    EXPECT_EQ(repair, (std::vector<int>{1401, 1410, 1412, 1402, 1401, 1430, 1431, 1433, 1402}))
        << "the recovery while the card is out, then the restore asked at its return";
    // The cut recording kept from its stream (cut before its first entry points), the one after
    // it made.
    const std::string tree = (root_ / "tree").string(), listing = (root_ / "titles.txt").string();
    std::filesystem::create_directories(tree);
    ASSERT_EQ(sh("mcopy -s -n -i " + card + " ::/AVCHD " + tree), 0);
    EXPECT_EQ(sh("bd_info " + tree + "/AVCHD > " + listing + " 2>&1"), 0) << read_file(listing);
    sh("bd_list_titles -a " + tree + "/AVCHD > " + listing + " 2>/dev/null");
    EXPECT_NE(read_file(listing).find("clips:   3 "), std::string::npos) << read_file(listing);
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

// A recording whose card is pulled leaves its recovery to that card alone: another card put in
// (a fresh one, formatted on a computer) is not asked about the first card's movie, in the
// running camera nor at the next power-on, and takes its stills; the first card put back is
// asked, and answering brings its movie back, which plays. Before, the other card was asked
// "Recover the interrupted movie?" (every card carried the same identity), and answering
// spent the first card's recovery on it.
TEST_F(InterruptedRecording, AnotherCardIsNotAskedAboutAPulledCardsMovieAndThePulledCardIsOnItsReturn) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "bd_info", "bd_list_titles", "fsck.fat", "ffprobe"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    struct Row {
        const char* name;
        const char* type;      // the scenario's choice of movie type
        std::vector<int> asked;  // the repair screen's states at the first card's return
        const char* answerWait;  // between the two answers: the restore's or the repair's time
    };
    const std::string enter = key("ENTER", "");
    const Row rows[] = {
        {"AVCHD", "", {1401, 1430, 1431, 1433, 1402}, "wait 1\n"},
        {"MP4", "setting MOVIE_TYPE 2\n", {1401, 1444, 1445, 1440, 1441, 1442, 1402}, "wait 10\n"},
    };
    const std::string press = movie();
    const std::string card = (root_ / "root/media/card.img").string(), other = (root_ / "root/media/other.img").string();
    auto begin = [&](const char* image, const Row& row) {
        return std::string("insert card vx ") + image + "\nwait mark \"drawsrv\" 10\nwait 3\n" + row.type +
               "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";
    };
    auto stills = [&](const std::string& image) {
        const std::string listing = (root_ / "dir.txt").string();
        sh("mdir -/ -b -i " + image + " ::DCIM > " + listing + " 2>/dev/null");
        return read_file(listing);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << kMp4Settings;
        for (const std::string& image : {card, other})
            ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image + " 262144 >/dev/null 2>&1"), 0);
        // Pulled 30 s into the recording; the other card in the running camera, a shot on it.
        {
            std::unique_ptr<EncoderTurn> turn;
            if (*row.type == '\0') turn = std::make_unique<EncoderTurn>("interrupted-recording-card-pulled-30s");
            ASSERT_EQ(run(begin("card.img", row) + press + kPulledAt30 + "wait 3\ninsert card vx other.img\nwait 6\n"
                              "shoot 1\nwait 3\npoweroff\n",
                          240),
                      0)
                << err();
        }
        const size_t seen = shown_repair_states().size();
        for (int state : shown_repair_states())
            EXPECT_TRUE(state != 1430 && state != 1444) << "the other card asked about the first card's movie: " << state;
        // The other card again at the power-on, a shot, then the first card back: asked once.
        ASSERT_EQ(run(begin("other.img", row) + "shoot 1\nwait 3\nremove card vx\nwait 2\ninsert card vx card.img\nwait 6\n" +
                          enter + row.answerWait + enter + "wait 3\n" + press + "wait 3\n" + press + "wait 3\npoweroff\n",
                      240),
                  0)
            << err();
        std::vector<int> repair = shown_repair_states();
        repair.erase(repair.begin(), repair.begin() + std::ptrdiff_t(seen));
        repair.erase(std::unique(repair.begin(), repair.end()), repair.end());
        // The power-on with the other card enters the repair screen and leaves it, asking nothing.
        while (repair.size() >= 2 && repair[0] == 1401 && repair[1] == 1402) repair.erase(repair.begin(), repair.begin() + 2);
        EXPECT_EQ(repair, row.asked) << "the first card asked once at its return, and recovered";
        // The other card: both shots, consistent, no movie of the first card's.
        // (an MP4 recording holds its number from its start: the stills take the next ones)
        const std::string taken = stills(other);
        size_t shots = 0;
        for (size_t at = taken.find(".JPG"); at != std::string::npos; at = taken.find(".JPG", at + 1)) ++shots;
        EXPECT_EQ(shots, 2u) << taken;
        EXPECT_NE(sh("mdir -i " + other + " ::AVCHD/BDMV/STREAM/00000.MTS >/dev/null 2>&1"), 0);
        EXPECT_EQ(sh("fsck.fat -n " + other + " >/dev/null 2>&1"), 0) << "the other card stays consistent";
        // The first card: the recovered movie plays its 30 s, and the one recorded after it.
        const std::string probe = (root_ / "probe.txt").string();
        if (std::string(row.name) == "AVCHD") {
            const std::string tree = (root_ / "tree").string(), listing = (root_ / "titles.txt").string();
            std::filesystem::remove_all(tree);
            std::filesystem::create_directories(tree);
            ASSERT_EQ(sh("mcopy -s -n -i " + card + " ::/AVCHD " + tree), 0);
            EXPECT_EQ(sh("bd_info " + tree + "/AVCHD > " + listing + " 2>&1"), 0) << read_file(listing);
            EXPECT_EQ(bluray_title_clips(tree + "/AVCHD", listing), 2) << "the recovered chapter and the next";
            ASSERT_EQ(sh("ffprobe -v error -select_streams v -show_entries stream=duration -of csv=p=0 " + tree +
                         "/AVCHD/BDMV/STREAM/00000.MTS > " + probe),
                      0);
        } else {
            const std::string copy = (root_ / "movie.mp4").string();
            std::filesystem::remove(copy);
            ASSERT_EQ(sh("mcopy -n -i " + card + " ::/MP_ROOT/100ANV01/MAH00001.MP4 " + copy), 0);
            EXPECT_EQ(streams(copy).size(), 2u) << read_file(root_ / "streams.txt");
            ASSERT_EQ(sh("ffprobe -v error -select_streams v -show_entries stream=duration -of csv=p=0 " + copy + " > " +
                         probe),
                      0);
            const std::vector<uint32_t> indexed = indexed_movies(card);
            ASSERT_EQ(indexed.size(), 2u) << "the recovered movie and the next";
            EXPECT_EQ(indexed[0], 1000001u);
        }
        const double seconds = std::atof(read_file(probe).c_str());
        EXPECT_GE(seconds, 25.0) << "the recovered movie";
        EXPECT_LE(seconds, 30.0);
        EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the first card stays consistent";
    }
}

// Cut after its first sixty entry points: kept as a chapter up to the last whole group of
// pictures the card holds.
TEST_F(InterruptedRecording, ACutAfterItsFirstSixtyEntryPointsIsKeptAsAChapter) {
    const Row rows[] = {
        {"a power cut at 40 s", "wait 40\ncard vx crash-after 0\nwait 0.5\nend\n", false, kKept, false, 36.0, 40.0}};
    recover(rows, sizeof rows / sizeof rows[0]);
}

// Cut 30 s into the recording at the default rate, by a power cut or a pulled card: the chapter
// keeps at least 25 s (it kept what its journalled entry points gave, less two groups).
TEST_F(InterruptedRecording, APowerCut30SecondsInKeepsAtLeast25Seconds) {
    const Row rows[] = {
        {"a power cut at 30 s", "wait 30\ncard vx crash-after 0\nwait 0.5\nend\n", false, kKept, false, 25.0, 30.0}};
    recover(rows, sizeof rows / sizeof rows[0]);
}

TEST_F(InterruptedRecording, ACardPulled30SecondsInKeepsAtLeast25Seconds) {
    const Row rows[] = {
        {"the card pulled at 30 s", "wait 30\nremove card vx\nwait 3\npoweroff\n", false, kKept, false, 25.0, 30.0}};
    recover(rows, sizeof rows / sizeof rows[0]);
}

}  // namespace

}  // namespace movie_rec_test
