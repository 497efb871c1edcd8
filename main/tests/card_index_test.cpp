// camera_main on the card's AV index files: what the keys record is registered in the index
// the card carries (AVF_INFO), which avidx dump reads back, and the next start loads that
// index instead of building anything from the card's folders; a card that holds pictures
// but no index gets one made from its files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cmake/test_main.h"
#include "main/tests/camera_run.h"

namespace card_index_test {

class CardIndex : public CameraRun {
protected:
    void SetUp() override {
        CameraRun::SetUp();
        for (const char* tool : {"mdir", "mcopy", "fsck.fat"}) {
            if (!have(tool)) GTEST_SKIP() << tool << " missing";
        }
        std::filesystem::create_directories(root_ / "root/nv");
        // No auto power off; the media managers' traces (ERR and DBG) on the console.
        std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n0101e100 03\n";
    }
    std::string image() { return (root_ / "root/media/card.img").string(); }

    static size_t occurrences(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // Runs camera_main with the scenario while reading its "MON>" console (the media
    // managers' traces go there), and types `lines` once `ready` was heard or printed; the run ends
    // with the scenario or, when it has no end, once `last` came after each line.
    int run_heard(const std::string& scenario, std::string* heard, const std::vector<std::string>& lines = {},
                  const std::string& ready = "", const std::string& last = "", int seconds = 90) {
        const pid_t pid = spawn(scenario);
        const std::filesystem::path link = root_ / "root/dev/monitor";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(camera_test_seconds(seconds));
        int fd = -1, status = 0;
        bool ended = false, typed = lines.empty(), stopped = false;
        while (!ended) {
            if (fd < 0 && std::filesystem::exists(link)) fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd >= 0) {
                char buffer[4096];
                for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) heard->append(buffer, size_t(n));
                if (!typed && (heard->find(ready) != std::string::npos ||
                               read_file(root_ / "stdout.txt").find(ready) != std::string::npos)) {
                    for (const std::string& line : lines) {
                        const std::string text = line + "\r";
                        EXPECT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
                    }
                    typed = true;
                }
                if (typed && !last.empty() && !stopped && occurrences(*heard, last) >= lines.size()) {
                    kill(pid, SIGTERM);
                    stopped = true;
                }
            }
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
            } else if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "camera_main did not end";
                ended = true;
            } else if (fd >= 0) {
                pollfd p{fd, POLLIN, 0};
                ::poll(&p, 1, 2);  // real time: another process; the console's bursts read at once
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));  // real time: another process
            }
        }
        if (fd >= 0) ::close(fd);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The card's volume copied out of the card image (the camera's format puts a partition
    // table in front of it).
    std::string volume() {
        const std::string out = (root_ / "volume.img").string();
        EXPECT_TRUE(copy_volume(image(), out));
        return out;
    }
    // A file of the card's AVF_INFO folder, copied to the case's root; empty when absent.
    std::string card_file(const std::string& vol, const std::string& name) {
        const std::string out = (root_ / name).string();
        std::filesystem::remove(out);
        if (sh("mcopy -n -i " + vol + " ::AVF_INFO/" + name + " " + out + " >/dev/null 2>&1") != 0) return "";
        return out;
    }
    // What avidx dump prints of a property file.
    std::string dump(const std::string& file) {
        const std::string out = (root_ / "dump.txt").string();
        EXPECT_EQ(sh(camera_test_built(AVIDX_PATH) + " dump " + file + " > " + out + " 2>&1"), 0);
        return read_file(out);
    }
    // The contents (entries of kind 17) of a dump, each with its date folder's category.
    static std::map<long, long> contents_by_category(const std::string& dumped) {
        std::map<long, long> parent;
        std::set<long> contents;
        const CameraTestRegex entry("\nentry ([0-9]+) kind=([0-9]+) parent=([0-9]+) ");
        for (const std::vector<std::string>& m : entry.search_all(dumped)) {
            const long id = std::stol(m[1]), kind = std::stol(m[2]);
            parent[id] = std::stol(m[3]);
            if (kind == 17) contents.insert(id);
        }
        std::map<long, long> out;
        for (long id : contents) out[id] = parent.count(parent[id]) != 0 ? parent[parent[id]] : -1;
        return out;
    }
};

// A fresh card, the keys only: three shots, a five-second MP4 movie with MOVIE, the main
// switch off. The card's AVF_INFO holds the index files, its status file and the private
// file; the property file lists the three stills (one category) and the movie (another) as
// its contents; the card is sound. At the next start the card's manager takes the index it
// finds (it makes none, and the property file stays as it was), the movie play lists the
// movie the index holds under its entry, and the index answers three stills and one movie.
TEST_F(CardIndex, TheKeysShotsAndMovieAreInTheCardsIndexWhichTheNextStartLoads) {
    std::string first;
    std::string scenario = "card vx new card.img 256\ninsert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n"
                           "setting MOVIE_TYPE 2\n" + shutter() + shutter() + shutter() +
                           "dial LV_OVF_Change off\nwait 2\n" +
                           movie() + "avwait cmd 120 1 5 129\nwait 5\n" +
                           movie() + "avwait param 39 2 5\nwait 3\npoweroff\n";
    ASSERT_EQ(run_heard(scenario, &first), 0) << err();
    const std::string vol = volume();
    const std::string listing = (root_ / "avf.txt").string();
    ASSERT_EQ(sh("mdir -a -b -i " + vol + " ::AVF_INFO > " + listing), 0);
    const std::string files = read_file(listing);
    for (const char* name : {"AVIN0001.INP", "AVIN0001.BNP", "AVIN0001.INT", "PRV00001.BIN", "STAT0000.BIN"})
        EXPECT_NE(files.find(std::string("::/AVF_INFO/") + name), std::string::npos) << name << "\n" << files;
    const std::string inp = card_file(vol, "AVIN0001.INP");
    ASSERT_FALSE(inp.empty());
    const std::string written = read_file(inp);
    const std::map<long, long> contents = contents_by_category(dump(inp));
    ASSERT_EQ(contents.size(), 4u) << read_file(root_ / "dump.txt");
    std::map<long, int> per_category;
    for (const auto& [id, category] : contents) ++per_category[category];
    ASSERT_EQ(per_category.size(), 2u) << "stills and movies in their own categories";
    long movie = 0;
    for (const auto& [id, category] : contents)
        if (per_category[category] == 1) movie = id;
    EXPECT_NE(movie, 0) << "three stills and one movie";
    EXPECT_EQ(sh("fsck.fat -n " + vol + " >/dev/null 2>&1"), 0);

    std::string second;
    const int status = run_heard("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n" + key("play", "3") +
                                     "testcmd mprsrv dbgdspinf,4,1\nwait out \"contentsListingEndIndex\" 5\n",
                                 &second,
                                 {"MPR AVI GetContentsCountByType 0 1", "MPR AVI GetContentsCountByType 0 8"},
                                 "contentsListingEndIndex", "MPR AVI GetContentsCountByType Done..", 90);
    EXPECT_EQ(status, 0) << err();
    // The console says which way the index came into use ("FlashLoadAvi : AV index in use
    // from the journal" or "DiscLoadAvi : AV index loaded from the medium's index files");
    // its ring drops lines when the camera prints faster than the terminal reads, so what
    // is checked is what cannot be lost that way: no index was made, and the property file
    // is the one the first start wrote, byte for byte.
    EXPECT_EQ(second.find("made anew"), std::string::npos) << "no index made at the second start";
    EXPECT_TRUE(read_file(card_file(volume(), "AVIN0001.INP")) == written) << "the card's index as it was";
    const std::string out = read_file(root_ / "stdout.txt");
    EXPECT_NE(out.find("totalContentsCount   = 1\n"), std::string::npos) << out;
    char id[64];
    std::snprintf(id, sizeof id, "contentsId[0]                 = 0x%lX\n", movie);
    EXPECT_NE(out.find(id), std::string::npos) << "the movie play lists the index's movie\n" << out;
    // The card's manager (0) answers from the index: three stills (type 1), one AVC movie (8).
    EXPECT_NE(second.find("GetContentsCountByType(), MMgrId:0x4D000101, contentsCount:3\r"), std::string::npos)
        << second;
    EXPECT_NE(second.find("GetContentsCountByType(), MMgrId:0x4D000101, contentsCount:1\r"), std::string::npos)
        << second;
    EXPECT_EQ(sh("fsck.fat -n " + volume() + " >/dev/null 2>&1"), 0);
}

}  // namespace card_index_test
