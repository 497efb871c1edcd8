// An MP4 movie recorded with the movie key until the card is full: the recording stops itself
// while the card still holds the room its closing needs (the movie box, the thumbnail, the AV
// index's update), whatever the encoder's rate and the card's cluster size; a recording that
// ran out all the same (another recorder's, which held nothing back) is completed from its
// recovery record at the next mount. Either way the movie reads whole, the card is sound and
// the next start is refused as the card being full.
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

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace full_card_movie_test {

namespace {

constexpr uint8_t kTypeRec = 15;
constexpr uint8_t kTypeRepair = 35;
// The room the largest MP4 row holds back for the movie's closing: its five seconds at the
// peak rate and the box, thumbnail and index allowances, in 32 KiB blocks (9,469,952 bytes).
constexpr long long kClosingReserve = 9469952;

const char* const kSettings = "00115000 00\n0210d000 02\n0211d000 02\n";
const char* const kStart = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\nsetting MOVIE_TYPE 2\n"
                           "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";

class FullCard : public CameraRun {
protected:
    std::string card() const { return (root_ / "root/media/card.img").string(); }

    std::vector<int> states(uint8_t type) {
        std::vector<int> out;
        for (const posix::BlogRecord& r : blog("app"))
            if (r.bytes.size() >= 3 && r.bytes[0] == type) out.push_back(r.bytes[1] | r.bytes[2] << 8);
        return out;
    }
    // The card's free bytes as mtools counts them.
    long long free_bytes() {
        const std::string listing = (root_ / "free.txt").string();
        if (sh("mdir -i " + card() + " :: > " + listing + " 2>/dev/null") != 0) return -1;
        std::istringstream lines(read_file(listing));
        for (std::string line; std::getline(lines, line);) {
            if (line.find("bytes free") == std::string::npos) continue;
            std::string digits;
            for (char c : line) if (c >= '0' && c <= '9') digits += c;
            return std::atoll(digits.c_str());
        }
        return -1;
    }
    // A computer's file that leaves `room` bytes free on the card.
    void fill_leaving(long long room) {
        const long long free = free_bytes();
        const long long fill = free - room;
        ASSERT_GT(fill, 0) << free;
        const std::string file = (root_ / "fill.bin").string();
        ASSERT_EQ(sh("truncate -s " + std::to_string(fill) + " " + file + " && mcopy -i " + card() + " " + file +
                     " ::FILL.BIN"),
                  0);
        std::filesystem::remove(file);
    }
    void fresh_card(int kib, int fat = 32) {
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << kSettings;
        ASSERT_EQ(sh("mkfs.fat -C -F " + std::to_string(fat) + " " + card() + " " + std::to_string(kib) + " >/dev/null 2>&1"),
                  0);
    }
    // The folder's listing (hidden files too), one name a line.
    std::string listing() {
        const std::string file = (root_ / "dir.txt").string();
        sh("mdir -/ -b -a -i " + card() + " ::MP_ROOT/100ANV01 > " + file + " 2>/dev/null");
        return read_file(file);
    }
    // The movie read whole by outside readers: its two streams (AVC and AAC) as long as
    // `atLeast` seconds, decoded to the end without a word from ffmpeg. Its duration.
    double expect_whole(const std::string& name, double atLeast) {
        const std::string copy = (root_ / "movie.mp4").string(), probe = (root_ / "probe.txt").string();
        std::filesystem::remove(copy);
        EXPECT_EQ(sh("mcopy -n -i " + card() + " ::/MP_ROOT/100ANV01/" + name + " " + copy), 0) << name;
        EXPECT_EQ(sh("ffprobe -v error -show_entries stream=codec_name,duration -of csv=p=0 " + copy + " > " + probe +
                     " 2>&1"),
                  0)
            << read_file(probe);
        std::vector<std::string> tracks;
        std::istringstream rows(read_file(probe));
        for (std::string line; std::getline(rows, line);) tracks.push_back(line);
        EXPECT_EQ(tracks.size(), 2u) << read_file(probe);
        if (tracks.size() != 2) return 0;
        EXPECT_EQ(tracks[0].substr(0, 5), "h264,") << tracks[0];
        EXPECT_EQ(tracks[1].substr(0, 4), "aac,") << tracks[1];
        const double seconds = std::atof(tracks[0].substr(tracks[0].find(',') + 1).c_str());
        EXPECT_GE(seconds, atLeast) << tracks[0];
        EXPECT_EQ(movie_decode_errors(copy), "") << "it decodes to its end";
        return seconds;
    }
    void expect_thumbnail(const std::string& name) {
        const std::string copy = (root_ / "movie.thm").string(), probe = (root_ / "probe.txt").string();
        std::filesystem::remove(copy);
        ASSERT_EQ(sh("mcopy -n -i " + card() + " ::/MP_ROOT/100ANV01/" + name + " " + copy), 0) << name;
        ASSERT_EQ(sh("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 " + copy + " > " + probe),
                  0);
        EXPECT_EQ(read_file(probe), "mjpeg,160,120\n") << name;
    }
    // The movie key a moment later: "Card is full." (the judge and the stored dialog's state),
    // no recording started.
    void expect_next_start_refused(const std::vector<int>& before) {
        std::vector<int> s = states(kTypeRec);
        s.erase(s.begin(), s.begin() + std::ptrdiff_t(std::min(before.size(), s.size())));
        EXPECT_NE(std::find(s.begin(), s.end(), 470), s.end()) << "the movie key judged";
        EXPECT_NE(std::find(s.begin(), s.end(), 468), s.end()) << "the card-full dialog";
        EXPECT_EQ(std::find(s.begin(), s.end(), 461), s.end()) << "no recording started";
    }
};

struct FullCardRow {
    const char* preset;  // the simulated encoder's x264 preset
    int kib;             // the card's size: 256 MiB as FAT32 (512-byte clusters), 64 MiB as FAT16 (2 KiB)
    // Recorded in its preset's turn (EncoderTurn): the other row's recording is the same,
    // picture for picture to its end, so the second takes the first's kept units. The
    // superfast rows' recordings end at different pictures (1,565 on the 256 MiB card, 1,649 on
    // the 64 MiB one), and a stream whose end was not kept is given to the encoder whole again:
    // a turn would only make one row wait for the other. The ultrafast rows encode in a few
    // seconds.
    bool preset_turn;
};

class FullCardRecording : public FullCard, public ::testing::WithParamInterface<FullCardRow> {};

// The card left with 11 MB after the AV index: the movie key records until the recording stops
// itself, its closing held back from the start (the MP4 calculator the media manager set for
// the recording's rate). The movie is whole with its thumbnail, the card keeps the held-back
// room less what the closing took, fsck finds it clean, and the movie key then says the card
// is full. Before, the recording took its own calculator, which held nothing back: at the
// encoder's ultrafast rate the card filled before the movie box was written, and the movie
// was lost.
TEST_P(FullCardRecording, TheRecordingStopsWithRoomForItsClosing) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "ffprobe", "ffmpeg", "fsck.fat", "truncate"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const FullCardRow& row = GetParam();
    env_.emplace_back("CAMERA_CODEC_PRESET", row.preset);
    // The camera's first mount makes the AV index (its files grow with the card), then the
    // computer fills the card. The first mount records nothing, so the rows of a card's size
    // share it: the camera's root as that run left it is made once per build folder.
    const int fat = row.kib == 65536 ? 16 : 32;
    const std::string first_run = std::string(kStart) + "end\n";
    const std::string made = camera_test_made(
        "the camera's root after its first mount of a new FAT" + std::to_string(fat) + " card of " +
            std::to_string(row.kib) + " KiB\n" + kSettings + first_run,
        ".tar",
        [&](const std::string& out) {
            fresh_card(row.kib, fat);
            return !HasFatalFailure() && run(first_run, 120) == 0 &&
                   sh("tar -C " + root_.string() + " -cSf " + out + " root") == 0;
        },
        {camera_test_built(CAMERA_MAIN_PATH)});
    ASSERT_FALSE(made.empty()) << err();
    std::filesystem::remove_all(root_ / "root");
    ASSERT_EQ(sh("tar -C " + root_.string() + " -xf " + made), 0);
    fill_leaving(11000000);
    if (HasFatalFailure()) return;
    // The stop the recording makes itself: the companion's second movie-parameter record. Its
    // encoding is the case's time (some 80 s at the veryfast preset on a quiet machine), which
    // went past two minutes on two cores at load 33: the limit is there for a hang, within the
    // entry's 300 s.
    {
        std::unique_ptr<EncoderTurn> turn;
        if (row.preset_turn) turn = std::make_unique<EncoderTurn>(std::string("full-card-") + row.preset);
        ASSERT_EQ(run(std::string(kStart) + movie() + "avwait param 39 2 110\nwait 3\nend\n", 240), 0) << err();
    }
    const std::vector<int> before = states(kTypeRec);
    const std::vector<int> recording = {470, 461, 462, 464, 468, 465};
    EXPECT_NE(std::search(before.begin(), before.end(), recording.begin(), recording.end()), before.end())
        << "recorded and stopped";
    EXPECT_EQ(std::count(before.begin(), before.end(), 463), 0) << "no recording error";
    const std::string files = listing();
    EXPECT_NE(files.find("MAH00001.MP4"), std::string::npos) << files;
    EXPECT_NE(files.find("MAH00001.THM"), std::string::npos) << "the thumbnail beside it: " << files;
    EXPECT_EQ(files.find(".TMP"), std::string::npos) << "the recovery record gone: " << files;
    expect_whole("MAH00001.MP4", 1.0);
    expect_thumbnail("MAH00001.THM");
    const long long left = free_bytes();
    EXPECT_GE(left, kClosingReserve - 1000000) << "the held-back room less the closing's";
    EXPECT_LE(left, kClosingReserve + 1000000) << "recorded until the room was held back";
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0) << "the card stays consistent";
    // The next start, on the same card.
    const std::vector<int> recorded = states(kTypeRec);
    ASSERT_EQ(run(std::string(kStart) + movie() + "wait 3\nend\n", 120), 0) << err();
    expect_next_start_refused(recorded);
    EXPECT_EQ(listing().find("MAH00002"), std::string::npos) << "nothing more written";
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

INSTANTIATE_TEST_SUITE_P(PresetsAndCards, FullCardRecording,
                         ::testing::Values(FullCardRow{"ultrafast", 262144, false}, FullCardRow{"superfast", 262144, false},
                                           FullCardRow{"veryfast", 262144, true}, FullCardRow{"ultrafast", 65536, false},
                                           FullCardRow{"superfast", 65536, false}, FullCardRow{"veryfast", 65536, true}),
                         [](const ::testing::TestParamInfo<FullCardRow>& info) {
                             return std::string(info.param.preset) + (info.param.kib == 262144 ? "256MiB" : "64MiB");
                         });

// A recording that ran out of room all the same: the MP4 record graph without the medium's
// calculator (mp4rec, which holds nothing back) fills a card the camera recorded a movie on.
// Its movie box could not be written; the recovery record of its last write unit that fitted
// stays beside it (before, the failed close removed it, and a record rewritten without room
// was left cut off: the movie was lost). At the next power-on the mount asks for the repair,
// the keys run it, the movie is completed from the record: whole for ffprobe and ffmpeg, in
// the index beside the first, its record gone, the card sound, and the movie key says the
// card is full.
TEST_F(FullCard, ARecordingThatRanOutIsCompletedFromItsRecoveryRecord) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "ffprobe", "ffmpeg", "fsck.fat", "truncate"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    fresh_card(262144);
    if (HasFatalFailure()) return;
    ASSERT_EQ(run(std::string(kStart) + movie("4") + movie() + "avwait param 39 2 10\nwait 3\nend\n", 120), 0)
        << err();
    fill_leaving(20000000);
    if (HasFatalFailure()) return;
    const std::string input = (root_ / "input.mp4").string();
    ASSERT_EQ(sh("ffmpeg -v error -y -f lavfi -i testsrc2=size=1440x1080:rate=30000/1001 -f lavfi -i "
                 "sine=sample_rate=48000 -ac 2 -t 30 -pix_fmt yuv420p -c:v libx264 -profile:v main -level 4.0 "
                 "-preset veryfast -bf 1 -g 15 -b:v 8M -c:a aac -b:a 128k " +
                 input),
              0);
    const std::string log = (root_ / "mp4rec.txt").string();
    const std::string mp4rec = camera_test_built(MP4REC_PATH);
    EXPECT_EQ(sh("CAMERA_TIME=virtual " + mp4rec + " " + card() + " " + input +
                 " '\\MP_ROOT\\100ANV01\\MAH00002.MP4' > " + log + " 2>&1"),
              1 << 8)
        << "the recording fails for want of room: " << read_file(log);
    EXPECT_LT(free_bytes(), 65536) << "the card full";
    std::string files = listing();
    EXPECT_NE(files.find("MAH00002.TMP"), std::string::npos) << "its recovery record kept: " << files;

    const std::vector<int> recorded = states(kTypeRec);
    ASSERT_EQ(run(std::string(kStart) + "wait 3\n" + key("ENTER", "10") + key("ENTER", "3") + movie() +
                      "wait 3\nend\n",
                  240),
              0)
        << err();
    std::vector<int> repair = states(kTypeRepair);
    repair.erase(std::unique(repair.begin(), repair.end()), repair.end());
    EXPECT_EQ(repair, (std::vector<int>{1401, 1444, 1445, 1440, 1441, 1442, 1402})) << "asked, repaired, left";
    files = listing();
    EXPECT_EQ(files.find(".TMP"), std::string::npos) << "no record left: " << files;
    expect_whole("MAH00001.MP4", 3.0);
    expect_whole("MAH00002.MP4", 10.0);
    EXPECT_EQ(indexed_movies(card()), (std::vector<uint32_t>{1000001, 1000002})) << "both in the index";
    expect_next_start_refused(recorded);
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

}  // namespace

}  // namespace full_card_movie_test
