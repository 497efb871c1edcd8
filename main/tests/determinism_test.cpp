// One scenario run twice with the same seed on virtual time writes the same bytes: the card,
// the internal flash, the console, the marks, the binary logs and the backup store (every
// file of the root but the host's own, docs/host.md). Half a minute of camera time with shots,
// playback, a menu change, a movie and a power cycle. The release build's camera_main where
// it is there (scripts/test.sh builds it): the sanitizer's allocator lays the heap out by when
// the host ends each thread, and the traces that hold heap addresses follow it (docs/host.md).
// The test build's otherwise, whose file-server traces are compared by their records' times and lengths.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"

namespace determinism_test {

// What the comparison leaves out, each a value of the host's (docs/host.md): the root's lock
// names the process that holds it, and the simulated RAM holds the host's addresses of the
// records the camera keeps in it.
const char* const kHostFiles[] = {"sim/camera_main.lock", "sim/ram.bin"};

class SameSeed : public CameraRun {
protected:
    // Half a minute of camera time: two shots, playback and back, a menu's change, an MP4
    // movie, a power cycle and a shot after it (short waits: the live view's frames cost the
    // host's time on virtual time too).
    static std::string half_minute() {
        const std::string shot = shutter("1");
        return "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 1\n"
               "avcapt colour 0xE02020\n" + shot + "avcapt colour 0x20E020\n" + shot +
               key("play", "0.3") + "wait 0.5\n" + key("left", "0.3") + "wait 0.5\n" + key("play", "0.3") +
               "wait 0.5\n" + key("menu", "0.5", "0.3") + key("right", "0.3") + key("ENTER", "0.3") +
               key("down", "0.3") + key("ENTER", "0.3") + key("down", "0.3") + key("ENTER", "0.3") +
               key("menu", "0.3") + "wait 0.5\n" +
               "setting MOVIE_TYPE 2\ndial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 1\n" +
               movie() + "avwait cmd 120 1 5 129\nwait 2\n" + movie() + "avwait param 39 2 5\nwait 1\n"
               "dial LV_OVF_Change on\nwait 1\n"
               "poweroff\nwait mark \"PMD ST CHG Req.\" 80\nwake\nwait mark \"Resume 11\" 10\n"
               "wait mark \"App Start Comp.\" 10\nwait 1\navcapt colour 0x2020E0\n" + shot + "poweroff\n";
    }

    // The files of a root by their path in it, with their bytes (regular files only: the test
    // FIFO and the console's link are no bytes of the camera's).
    static std::map<std::string, std::string> files_of(const std::filesystem::path& root) {
        std::map<std::string, std::string> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file() || entry.is_symlink()) continue;
            const std::string path = std::filesystem::relative(entry.path(), root).string();
            if (std::find(std::begin(kHostFiles), std::end(kHostFiles), path) != std::end(kHostFiles)) continue;
            out[path] = read_file(entry.path());
        }
        return out;
    }

    // Where two files' bytes part: the offset and the sixteen bytes from there in each run.
    static std::string first_difference(const std::string& a, const std::string& b) {
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        auto bytes = [at](const std::string& s) {
            std::string out;
            char hex[4];
            for (size_t i = at; i < s.size() && i < at + 16; ++i) {
                std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(s[i]));
                out += hex;
            }
            return out;
        };
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first at byte " +
               std::to_string(at) + ":" + bytes(a) + " /" + bytes(b);
    }

    // A binary log without its records' bodies: each record's time and length, in order (the
    // headers, twelve bytes each: microseconds and the length word).
    static std::string record_heads(const std::string& log) {
        std::string heads;
        size_t at = 0;
        while (at + 12 <= log.size()) {
            uint32_t word = 0;
            std::memcpy(&word, log.data() + at + 8, 4);
            const size_t length = word & 0x7fffffffu;
            heads.append(log, at, 12);
            at += 12 + length;
        }
        return heads;
    }

    // Runs the half minute twice, from the same card and an empty root each time, and compares
    // what each wrote: every file of the root and the console.
    void expect_same_twice() {
        const std::string release = camera_test_built("../../release/main/camera_main");
        const bool released = std::filesystem::exists(release);
        if (released) program_ = release;
        for (const char* tool : {"mkfs.fat", "fsck.fat"}) {
            if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
        }
        const std::filesystem::path card = root_ / "card.img";
        ASSERT_EQ(sh("mkfs.fat -C -F 32 -i 1234ABCD " + card.string() + " 262144 >/dev/null 2>&1"), 0);
        std::map<std::string, std::string> runs[2];
        std::string consoles[2];
        for (int i = 0; i < 2; ++i) {
            std::filesystem::remove_all(root_ / "root");
            std::filesystem::create_directories(root_ / "root/media");
            std::filesystem::create_directories(root_ / "root/nv");
            std::filesystem::copy_file(card, root_ / "root/media/card.img");
            std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n";  // no auto power off
            // The second run turns the address randomisation off itself, as a person's start
            // of the camera does: the same bytes either way.
            own_restart_ = i == 1;
            ASSERT_EQ(run(half_minute(), 240), 0) << err();
            runs[i] = files_of(root_ / "root");
            consoles[i] = read_file(root_ / "stdout.txt");
            // Each run's root stays beside the next for a look (CAMERA_KEEP_ROOTS) when they differ.
            std::filesystem::remove_all(root_ / ("run-" + std::to_string(i)));
            std::filesystem::rename(root_ / "root", root_ / ("run-" + std::to_string(i)));
            std::filesystem::rename(root_ / "stdout.txt", root_ / ("run-" + std::to_string(i)) / "stdout.txt");
        }
        EXPECT_EQ(consoles[0], consoles[1]) << "the console";
        std::vector<std::string> names[2];
        for (int i = 0; i < 2; ++i) {
            for (const auto& [name, bytes] : runs[i]) names[i].push_back(name);
        }
        ASSERT_EQ(names[0], names[1]) << "the files of the root";
        for (const auto& [name, bytes] : runs[0]) {
        if (!released && name == "dev/blog_event") {
            // The test build's heap: the file server's traces hold addresses of its heap,
            // which the sanitizer's allocator lays out by when the host ends each thread
            // (docs/host.md). The same records at the same times, of the same lengths.
            EXPECT_EQ(record_heads(bytes), record_heads(runs[1][name])) << name << "'s records differ";
            continue;
        }
        EXPECT_TRUE(bytes == runs[1][name]) << name << " differs: " << first_difference(bytes, runs[1][name]);
    }
        // What the runs wrote is what the camera writes: a card a computer reads, a movie and
        // three stills on it, the marks of the whole half minute.
        for (const char* must : {"media/card.img", "media/onenand.img", "proc/sched_clock", "nv/bkup.txt",
                                 "dev/blog_app", "dev/blog_event"}) {
            EXPECT_EQ(runs[0].count(must), 1u) << must;
        }
        EXPECT_NE(runs[0]["proc/sched_clock"].find("Resume 11"), std::string::npos);
        EXPECT_EQ(sh("fsck.fat -n " + (root_ / "run-0/media/card.img").string() + " >/dev/null 2>&1"), 0);
        std::string listing = (root_ / "listing.txt").string();
        ASSERT_EQ(sh("mdir -b -/ -s -i " + (root_ / "run-0/media/card.img").string() + " :: >" + listing), 0);
        // The three stills and the movie (which took the file number between them).
        const std::string files = read_file(listing);
        size_t stills = 0, movies = 0;
        for (size_t at = files.find(".JPG"); at != std::string::npos; at = files.find(".JPG", at + 1)) ++stills;
        for (size_t at = files.find(".MP4"); at != std::string::npos; at = files.find(".MP4", at + 1)) ++movies;
        EXPECT_EQ(stills, 3u) << files;
        EXPECT_EQ(movies, 1u) << files;
    }
};

TEST_F(SameSeed, TwoRunsOfHalfAMinuteWriteTheSameBytes) { expect_same_twice(); }

// A seed that draws among equals and switches at every lock: the same again.
TEST_F(SameSeed, TwoRunsOfHalfAMinuteWithAnExploringSeedWriteTheSameBytes) {
    env_.emplace_back("CAMERA_SEED", "explore:20250101");
    expect_same_twice();
}

}  // namespace determinism_test
