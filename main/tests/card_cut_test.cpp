// A card whose power goes at any write of one operation of camera_main: an AVCHD
// recording's close, a still's shot, the first writes of an MP4 recording, on a FAT32 and
// an exFAT card. One run of the operation keeps the media journal (every write the card
// and the internal flash store, in order), from which the card and the flash are rebuilt as
// they stood at each cut; on each the camera is started once: its mount mends the card, the
// repair it asks for is answered, it records (or shoots) again and is switched off. Then
// readers that are not the camera's look at the card: fsck finds nothing, every file of it
// reads in its reader (ffprobe, bd_info and bd_list_titles, djpeg and exiftool), none is
// empty, no recovery record is left, the movies and stills saved before are there and the
// one made after the restart is whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "main/tests/camera_run.h"
#include "platform/bytes/byte_order.h"
#include "platform/prfile/pf_drivers.h"
#include "sim/power/media_journal.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace card_cut_test {

namespace {

enum class Operation { AvchdClose, Still, Mp4Start };

struct CutSweep {
    const char* name;
    Operation op;
    bool exfat;
    int first, last;     // the cut points: the card stores N of its writes after the mark
    int shard, shards;   // this case's share of them: N % shards == shard
};

// The media journal of one run, its records in order.
struct Journal {
    std::vector<sim::MediaJournalRecord> records;
    std::vector<std::vector<uint8_t>> data;
    size_t mark = SIZE_MAX;   // the index of the mark record
};

bool read_journal(const std::string& path, Journal* out) {
    std::ifstream in(path, std::ios::binary);
    sim::MediaJournalRecord r{};
    while (in.read(reinterpret_cast<char*>(&r), sizeof r)) {
        std::vector<uint8_t> bytes;
        if (r.medium != sim::kJournalMark && !r.hole) {
            bytes.resize(r.bytes);
            if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) return false;
        }
        if (r.medium == sim::kJournalMark && out->mark == SIZE_MAX) out->mark = out->records.size();
        out->records.push_back(r);
        out->data.push_back(std::move(bytes));
    }
    return in.eof() && out->mark != SIZE_MAX;
}

// The card writes after the mark.
int card_writes_after_mark(const Journal& j) {
    int n = 0;
    for (size_t i = j.mark + 1; i < j.records.size(); ++i) n += j.records[i].medium == sim::kJournalVxCard;
    return n;
}

// The camera runs and the readers of its card, for the cut cases.
class CardReaders : public CameraRun {
protected:
    void SetUp() override {
        CameraRun::SetUp();
        // The cheapest encoding of the same streams: these cases record a movie at every cut.
        // The restarts record the same pictures again and again: the encoder takes the units it
        // gave for them before, kept for the build folder (CameraRun's; the same bytes: the case
        // below).
        env_.emplace_back("CAMERA_CODEC_PRESET", "ultrafast");
    }
    // With `one_processor_`, each camera runs on one processor: the one this program runs on
    // when it starts it (where the host's scheduler has room for it now; the camera runs while
    // the program waits). On virtual time the camera's threads take turns, one running at a
    // time, so a run gives the same bytes on one processor as on many; but on many every
    // hand-over of the turn woke a thread on another, often idle, processor (a third of a
    // restart's processor time went to those wake-ups and the switches behind them).
    int run(const std::string& scenario, int seconds = 60) {
        if (one_processor_) cpu_ = sched_getcpu();
        return CameraRun::run(scenario, seconds);
    }
    bool one_processor_ = false;

    void set_env(const std::string& name, const std::string& value) {
        for (auto& [n, v] : env_)
            if (n == name) v = value;
    }

    std::string media(const char* name) const { return (root_ / "root/media" / name).string(); }
    std::string card() const { return media("card.img"); }
    std::string saved(const char* name) const { return (root_ / "saved" / name).string(); }

    static std::string start(bool mp4) {
        return std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") +
               (mp4 ? "setting MOVIE_TYPE 2\n" : "") + "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";
    }
    static constexpr const char* kStillStart = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\n";

    // A new card: FAT32 as a computer formats it (mkfs.fat), or exFAT on an extended-
    // capacity card.
    void make_card(bool exfat) {
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n0210d000 02\n0211d000 02\n";
        if (exfat) {
            std::ofstream(card() + ".profile") << "kind vx\nflags 0x0111\n";
            ASSERT_EQ(sh("truncate -s 256M " + card() + " && mkfs.exfat " + card() + " >/dev/null 2>&1"), 0);
        } else {
            ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card() + " 262144 >/dev/null 2>&1"), 0);
        }
    }

    // What the card holds before the operation: one saved movie, or two stills.
    static std::string before(Operation op) {
        switch (op) {
        case Operation::AvchdClose: return start(false) + movie("1") + movie() + "wait 3\nend\n";
        case Operation::Mp4Start: return start(true) + movie("3") + movie() + "wait 4\nend\n";
        case Operation::Still: break;
        }
        return std::string(kStillStart) + "shoot 1\nwait 2\nshoot 1\nwait 2\nend\n";
    }
    // The operation, its cut points counted from the journal's mark; the run ends without a
    // shut-off (the power is gone).
    static std::string operation(Operation op) {
        const std::string journal = "journal media/cut.journal\n";
        switch (op) {
        case Operation::AvchdClose:
            return journal + start(false) + movie() + "wait 4\njournal mark\n" + movie() + "wait 4\nend\n";
        case Operation::Mp4Start:
            // Its file, its first recovery record, its first write unit, the second record (in
            // the other slot) and the second unit.
            return journal + start(true) + "journal mark\n" + movie() + "wait 13\nend\n";
        case Operation::Still: break;
        }
        return journal + kStillStart + "journal mark\nshoot 1\nwait 3\nend\n";
    }
    // The power back: the card mended at its mount, the repair the camera may ask for
    // answered (its two questions with SET: recover; asked nothing, the keys change nothing
    // the movie key needs), a movie recorded (or a still shot), the camera switched off: its
    // power-off ends the recording's close, as the switch of a camera in a person's hands
    // does, so no wait for the close comes before it. The AVCHD restart takes the recording
    // screen's start (its mark) for the seconds it waited after the power-on.
    static std::string restart(Operation op) {
        switch (op) {
        case Operation::AvchdClose:
            return std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 10\n"
                               "dial LV_OVF_Change off\nwait 2\n") +
                   key("ENTER", "1") + key("ENTER", "3") + movie("1") + movie() + "poweroff\n";
        case Operation::Mp4Start:
            return start(true) + "wait 3\n" + key("ENTER", "10") + key("ENTER", "3") + movie("3") + movie() +
                   "poweroff\n";
        case Operation::Still: break;
        }
        // A cut while the index registered the still leaves its operation open: the power-on
        // asks for the recovery (answered as above; asked nothing, the keys change nothing
        // the shutter needs). The file server's count of the card's stills (what playback
        // counts) after the shot.
        return std::string(kStillStart) + key("ENTER", "1") + key("ENTER", "3") +
               "shoot 1\nwait 2\ntestcmd filesrv info,drv\nwait out \"totalfilenum\" 5\npoweroff\n";
    }

    // The stills or movies the card holds before the operation.
    static size_t files_before(Operation op) { return op == Operation::Still ? 2 : 1; }
    // A new card with what it holds before the operation (the card, the flash and the backup
    // store saved as they are then), and the operation run once with its writes journalled.
    void journal_operation(Operation op, bool exfat, Journal* journal) {
        ASSERT_NO_FATAL_FAILURE(make_card(exfat));
        ASSERT_EQ(run(before(op), 120), 0) << err();
        std::filesystem::create_directories(root_ / "saved");
        for (const char* name : {"card.img", "onenand.img"}) ASSERT_TRUE(copy_from(media(name), 0, saved(name))) << name;
        std::filesystem::copy(root_ / "root/nv", root_ / "saved/nv", std::filesystem::copy_options::recursive);
        ASSERT_EQ(run(operation(op), 120), 0) << err();
        ASSERT_TRUE(read_journal(media("cut.journal"), journal));
        std::filesystem::remove(media("cut.journal"));
    }

    // The media as they stood when the card had stored `n` of its writes after the mark: the
    // saved card and flash with the journal's writes up to that one.
    void rebuild(const Journal& j, int n) {
        // Sparse copies: the images are mostly holes.
        ASSERT_TRUE(copy_from(saved("card.img"), 0, card()));
        ASSERT_TRUE(copy_from(saved("onenand.img"), 0, media("onenand.img")));
        std::filesystem::remove_all(root_ / "root/nv");
        std::filesystem::copy(root_ / "saved/nv", root_ / "root/nv", std::filesystem::copy_options::recursive);
        const int card_fd = ::open(card().c_str(), O_WRONLY), flash_fd = ::open(media("onenand.img").c_str(), O_WRONLY);
        ASSERT_GE(card_fd, 0);
        ASSERT_GE(flash_fd, 0);
        int stored = 0;
        std::vector<uint8_t> zeros;
        for (size_t i = 0; i < j.records.size(); ++i) {
            const sim::MediaJournalRecord& r = j.records[i];
            if (r.medium == sim::kJournalMark) continue;
            if (r.medium == sim::kJournalVxCard && i > j.mark && stored++ == n) break;
            const int fd = r.medium == sim::kJournalVxCard ? card_fd : r.medium == sim::kJournalFlash ? flash_fd : -1;
            if (fd < 0) continue;
            const uint8_t* bytes = j.data[i].data();
            if (r.hole) {
                zeros.assign(r.bytes, 0);
                bytes = zeros.data();
            }
            ASSERT_EQ(::pwrite(fd, bytes, r.bytes, off_t(r.byte_pos)), ssize_t(r.bytes));
        }
        ::close(card_fd);
        ::close(flash_fd);
        // The run's own records (marks, logs) start afresh, as the camera's power does.
        std::filesystem::remove_all(root_ / "root/dev");
        std::filesystem::remove(root_ / "root/proc/sched_clock");
    }

    // ---- the card as the outside readers see it ------------------------------------------

    // The volume the readers take: the card itself, or the partition of a card laid out
    // behind a partition table (as the card formats itself), cut out to a file of its own.
    void take_volume() {
        volume_ = card();
        const std::string cut = (root_ / "volume.img").string();
        if (copy_volume(card(), cut)) volume_ = cut;
    }
    std::string volume_;

    // Every file of the card: {path, size}. FAT through mtools; exFAT, which mtools cannot
    // read, through the camera's own engine on a copy it cannot change (read-only).
    std::vector<std::pair<std::string, uint64_t>> files(bool exfat) {
        std::vector<std::pair<std::string, uint64_t>> out;
        const std::string listing = (root_ / "listing.txt").string();
        if (!exfat) {
            if (sh("mdir -/ -a -i " + volume_ + " :: > " + listing + " 2>&1") != 0) return out;
            // mdir prints "Directory for ::/A/B" then "NAME EXT SIZE DATE TIME LONGNAME" rows.
            std::istringstream rows(read_file(listing));
            const CameraTestRegex dir_line(R"(^Directory for ::(/.*)$)"), row(R"(^(\S+)\s+(\S*)\s+(\d[\d ]*)\s+\d{4}-)");
            std::string dir;
            for (std::string line; std::getline(rows, line);) {
                std::vector<std::string> m;
                if (dir_line.search(line, &m)) {
                    dir = m[1];
                    if (dir.back() != '/') dir += "/";
                } else if (line.find("<DIR>") == std::string::npos && row.search(line, &m)) {
                    std::string size = m[3];
                    size.erase(std::remove(size.begin(), size.end(), ' '), size.end());
                    const std::string name = m[1] + (m[2].empty() ? "" : "." + m[2]);
                    out.emplace_back(dir + name, std::stoull(size));
                }
            }
            return out;
        }
        // The whole card in one run of the tool (a file a line: its size, date, time and card
        // path, the path's folders parted by backslashes); folder by folder when that run fails
        // (a run of the tool for each folder, every state).
        if (sh(camera_test_built(CARDIMG_PATH) + " find " + volume_ + " > " + listing + " 2>&1") == 0) {
            std::istringstream rows(read_file(listing));
            for (std::string line; std::getline(rows, line);) {
                const size_t date = line.find(' '), time = line.find(' ', date + 1), path = line.find(' ', time + 1);
                if (path == std::string::npos || path + 1 >= line.size() || line[path + 1] != '\\') continue;
                std::string name = line.substr(path + 1);
                std::replace(name.begin(), name.end(), '\\', '/');
                out.emplace_back(name, std::stoull(line.substr(0, date)));
            }
            return out;
        }
        std::vector<std::string> dirs = {"/"};
        while (!dirs.empty()) {
            const std::string dir = dirs.back();
            dirs.pop_back();
            if (sh(camera_test_built(CARDIMG_PATH) + " ls " + volume_ + " '" + dir + "' > " + listing + " 2>&1") != 0) continue;
            std::istringstream rows(read_file(listing));
            // "ATTR" (4), the size or <DIR> right-aligned in 13, two blanks, the name.
            for (std::string line; std::getline(rows, line);) {
                if (line.size() < 20 || line.rfind("mtools", 0) == 0) continue;
                const std::string name = line.substr(19);
                if (line[0] == 'd') {
                    if (name != "." && name != "..") dirs.push_back(dir + name + "/");
                } else {
                    out.emplace_back(dir + name, std::stoull(line.substr(4, 13)));
                }
            }
        }
        return out;
    }
    // A file of the card copied out to the host; false when it cannot be.
    bool get(bool exfat, const std::string& path, const std::string& host) {
        std::filesystem::remove(host);
        if (exfat) return sh(camera_test_built(CARDIMG_PATH) + " get " + volume_ + " '" + path + "' " + host + " 2>/dev/null") == 0;
        return sh("mcopy -n -i " + volume_ + " '::" + path + "' " + host + " 2>/dev/null") == 0;
    }
    // fsck finds nothing: its first and last lines alone (and status 0).
    void expect_fsck_clean(bool exfat) {
        const std::string report = (root_ / "fsck.txt").string();
        const int rc = sh(std::string(exfat ? "fsck.exfat" : "fsck.fat") + " -n " + volume_ + " > " + report + " 2>&1");
        EXPECT_EQ(rc, 0) << read_file(report);
        std::istringstream rows(read_file(report));
        const CameraTestRegex known(exfat ? R"(^exfatprogs version|: clean\. directories \d+, files \d+$|^\s*$)"
                                          : R"(^fsck\.fat |: \d+ files, \d+/\d+ clusters$|^\s*$)");
        for (std::string line; std::getline(rows, line);)
            EXPECT_TRUE(known.search(line)) << "fsck: " << line << "\n" << read_file(report);
    }
    static bool ends_with(const std::string& s, const char* tail) {
        const size_t n = std::strlen(tail);
        return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
    }
    // The seconds of a movie's video track as ffprobe reads it (-1: it cannot be read).
    // ffprobe's start (the loading of its libraries) is most of its time for these short
    // movies: a movie whose very bytes it read before in the case (a movie saved before the
    // cut is the same in every state) takes the answer it gave then.
    double video_seconds(const std::string& movie) {
        const std::string bytes = read_file(movie);
        const std::pair<size_t, size_t> key(bytes.size(), std::hash<std::string>()(bytes));
        if (const auto known = probed_.find(key); !bytes.empty() && known != probed_.end()) return known->second;
        const std::string out = (root_ / "probe.txt").string();
        if (sh("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,duration -of csv=p=0 " + movie +
               " > " + out + " 2>&1") != 0)
            return -1;
        const std::string text = read_file(out);
        const size_t comma = text.find(',');
        if (comma == std::string::npos || text.rfind("h264", 0) != 0) return -1;
        const double seconds = std::atof(text.c_str() + comma + 1);
        if (!bytes.empty()) probed_[key] = seconds;
        return seconds;
    }
    // The movies ffprobe read in the case: {size, hash of the bytes} -> seconds.
    std::map<std::pair<size_t, size_t>, double> probed_;
    // The clips of the one title libbluray reads from the card's AVCHD tree (-1: none read).
    int avchd_clips(bool exfat, const std::vector<std::pair<std::string, uint64_t>>& all) {
        const std::string tree = (root_ / "tree").string(), listing = (root_ / "titles.txt").string();
        std::filesystem::remove_all(tree);
        // FAT: the folder in one mcopy (a run of mcopy and its shell was most of a file's
        // copy), taken when it holds every file of the listing at its size; else file by file.
        bool whole = false;
        if (!exfat) {
            std::filesystem::create_directories(tree);
            whole = sh("mcopy -s -n -i " + volume_ + " ::/AVCHD " + tree + "/ 2>/dev/null") == 0;
            for (const auto& [path, size] : all) {
                if (!whole || path.rfind("/AVCHD/", 0) != 0) continue;
                std::error_code error;
                whole = std::filesystem::file_size(tree + path, error) == size && !error;
            }
            if (!whole) std::filesystem::remove_all(tree);
        }
        // exFAT: every file in one run of the tool.
        std::string pairs;
        for (const auto& [path, size] : all) {
            if (whole || path.rfind("/AVCHD/", 0) != 0) continue;
            std::filesystem::create_directories(std::filesystem::path(tree + path).parent_path());
            if (exfat) pairs += " '" + path + "' " + tree + path;
            else if (!get(exfat, path, tree + path)) return -1;
        }
        if (!pairs.empty() && sh(camera_test_built(CARDIMG_PATH) + " get " + volume_ + pairs + " 2>/dev/null") != 0) return -1;
        return bluray_title_clips(tree + "/AVCHD", listing);
    }

    // Every file of the card read by its reader: none empty, no recovery record left, each
    // still decoded and valid, each movie's video read; an AVCHD tree read by libbluray.
    // Answers the files, counts the stills and movies, and gives the clips of the AVCHD
    // title (-1: none read; -2: the card holds no AVCHD movie, so the tree was not read).
    std::vector<std::pair<std::string, uint64_t>> expect_files_read(bool exfat, size_t* stills, size_t* movies,
                                                                    int* clips = nullptr) {
        const std::vector<std::pair<std::string, uint64_t>> all = files(exfat);
        EXPECT_FALSE(all.empty()) << read_file(root_ / "listing.txt");
        *stills = *movies = 0;
        video_seconds_.clear();
        const std::string copy = (root_ / "file.bin").string();
        const std::filesystem::path shots = root_ / "stills";
        std::filesystem::remove_all(shots);
        std::filesystem::create_directories(shots);
        std::vector<std::pair<std::string, std::string>> copies;  // {card path, host copy} for exiftool
        std::vector<std::pair<size_t, size_t>> decoded;            // the keys of those djpeg decoded
        // Each still's and movie's host copy. On exFAT they are copied out in one run of
        // cardimg (a run a file before); when that run fails, file by file, which names the
        // file that does not copy.
        std::map<std::string, std::string> host_of;
        {
            size_t still = 0, movie = 0;
            for (const auto& entry : all) {
                const std::string& path = entry.first;
                if (ends_with(path, ".JPG") && path.rfind("/DCIM/", 0) == 0)
                    host_of[path] = (shots / (std::to_string(++still) + ".jpg")).string();
                else if (ends_with(path, ".MP4") || ends_with(path, ".MTS"))
                    host_of[path] = copy + "." + std::to_string(++movie) + ".mp4";
            }
        }
        bool fetched = false;
        if (exfat && !host_of.empty()) {
            std::string pairs;
            for (const auto& [path, host] : host_of) pairs += " '" + path + "' " + host;
            fetched = sh(camera_test_built(CARDIMG_PATH) + " get " + volume_ + pairs + " 2>/dev/null") == 0;
        }
        bool avchd = false;
        for (const auto& [path, size] : all) {
            EXPECT_GT(size, 0u) << path << " is empty";
            EXPECT_FALSE(ends_with(path, ".TMP")) << path << ": a recovery record left";
            if (ends_with(path, ".JPG") && path.rfind("/DCIM/", 0) == 0) {
                ++*stills;
                const std::string& still = host_of[path];
                EXPECT_TRUE(fetched || get(exfat, path, still)) << path;
                // A still whose very bytes the readers took before in the case (the stills
                // saved before the cut are the same in every state) is taken again.
                const std::string bytes = read_file(still);
                const std::pair<size_t, size_t> key(bytes.size(), std::hash<std::string>()(bytes));
                if (!bytes.empty() && stills_read_.count(key) != 0) continue;
                const bool decodes = sh("djpeg " + still + " > /dev/null 2>&1") == 0;
                EXPECT_TRUE(decodes) << path << " does not decode";
                copies.emplace_back(path, still);
                if (decodes && !bytes.empty()) decoded.push_back(key);
            } else if (ends_with(path, ".MP4") || ends_with(path, ".MTS")) {
                ++*movies;
                avchd = avchd || ends_with(path, ".MTS");
                EXPECT_TRUE(fetched || get(exfat, path, host_of[path])) << path;
                const double seconds = video_seconds(host_of[path]);
                EXPECT_GT(seconds, 0.0) << path << ": " << read_file(root_ / "probe.txt");
                video_seconds_[path] = seconds;
            }
        }
        // exiftool's own start is most of its time for a still: one run reads them all (its
        // status is not 0 when any file fails), and a failing run is read again file by file
        // to name the files.
        if (!copies.empty()) {
            std::string names;
            for (const auto& c : copies) names += " " + c.second;
            if (sh("exiftool -q -q -validate" + names + " > /dev/null 2>&1") != 0) {
                std::string failing;
                for (const auto& [path, still] : copies)
                    if (sh("exiftool -q -q -validate " + still + " > /dev/null 2>&1") != 0) failing += " " + path;
                ADD_FAILURE() << "exiftool refuses" << (failing.empty() ? std::string(" the stills read together") : failing);
            } else {
                stills_read_.insert(decoded.begin(), decoded.end());
            }
        }
        std::filesystem::remove_all(shots);
        const int read_clips = avchd ? avchd_clips(exfat, all) : -2;
        if (avchd) {
            EXPECT_GE(read_clips, 1) << "the AVCHD tree reads";
        }
        if (clips) *clips = read_clips;
        return all;
    }

    // The stills djpeg decoded and exiftool found valid in the case: {size, hash of the bytes}.
    std::set<std::pair<size_t, size_t>> stills_read_;
    // The seconds of each movie's video as the files' check read them (-1: not read).
    std::map<std::string, double> video_seconds_;

    // What the readers must find after the restart, `before` files of the kind saved before
    // the cut operation (and, for stills, `at_cut` with any bytes on the card the cut left).
    void expect_card_whole(Operation op, bool exfat, size_t before, size_t at_cut = SIZE_MAX) {
        take_volume();
        expect_fsck_clean(exfat);
        size_t stills = 0, movies = 0;
        int read_clips = -2;
        const std::vector<std::pair<std::string, uint64_t>> all = expect_files_read(exfat, &stills, &movies, &read_clips);
        switch (op) {
        case Operation::Still: {
            // The two saved, the cut one whole or not at all, the one after the restart: one
            // more than the cut left with any bytes (an empty one the mount removes); the
            // camera counts what the card holds.
            EXPECT_TRUE(stills == before + 1 || stills == before + 2) << stills << " stills";
            if (at_cut != SIZE_MAX) {
                EXPECT_EQ(stills, at_cut + 1) << "the restart's shot beside the " << at_cut << " the cut left";
            }
            const std::string out = read_file(root_ / "stdout.txt");
            const size_t at = out.find("totalfilenum = ");
            ASSERT_NE(at, std::string::npos) << "the count";
            EXPECT_EQ(std::strtoul(out.c_str() + at + 15, nullptr, 10), stills) << "the camera's count of the stills";
            break;
        }
        case Operation::Mp4Start:
        case Operation::AvchdClose: {
            EXPECT_TRUE(movies == before + 1 || movies == before + 2) << movies << " movies";
            if (op == Operation::AvchdClose) {
                // The tree as the files' check read it (read here when it found no AVCHD movie).
                const int clips = read_clips == -2 ? avchd_clips(exfat, all) : read_clips;
                EXPECT_TRUE(clips == int(before) + 1 || clips == int(before) + 2)
                    << clips << " clips: the saved, the cut one or not, the next one";
            }
            // The movie after the restart: the last one, as long as it was recorded.
            std::string last;
            for (const auto& [path, size] : all)
                if (ends_with(path, op == Operation::Mp4Start ? ".MP4" : ".MTS") && path > last) last = path;
            // Read once by the files' check.
            ASSERT_EQ(video_seconds_.count(last), 1u) << last;
            EXPECT_GE(video_seconds_[last], op == Operation::Mp4Start ? 2.5 : 0.5) << last;
            // The last movie is the restart's: an AVCHD restart records one second, the cut
            // recording four; an MP4 restart three, a cut MP4 recording is repaired to its
            // written units of 2.5 s each (2.5, 5, 8 s). Another length is the cut one's,
            // and the restart recorded nothing.
            if (op == Operation::AvchdClose)
                EXPECT_LT(video_seconds_[last], 3.0) << last << ": the cut recording, the restart recorded no movie";
            else
                EXPECT_TRUE(video_seconds_[last] > 2.9 && video_seconds_[last] < 4.0)
                    << last << " of " << video_seconds_[last] << " s: the cut recording, the restart recorded no movie";
            break;
        }
        }
    }
};

// What the camera finds when the power comes back at a cut, as one number: the card as the
// mount's check leaves it (the file-system engine's own, run on a copy), the sectors before
// its data and every cluster in use (clusters that no entry holds do not count: a cut
// allocation's data in them is never read again), and the flash's writes up to the cut.
// Two cuts with the same state are one restart of the camera: the run is a function of it.
uint64_t mix(uint64_t h, const void* p, size_t n) {
    const uint64_t part = std::hash<std::string_view>()(std::string_view(static_cast<const char*>(p), n));
    return (h ^ part) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
}

class CardCuts : public CardReaders, public ::testing::WithParamInterface<CutSweep> {
protected:
    static constexpr uint32_t kRunSectors = 2048;  // the sectors of a read when a state is hashed
    // The card's part of the state of the card image `image`, which the mount's check may
    // write: every sector the mount and the digest read is marked in `read`, every one the
    // mount wrote in `written` (bitmaps of the image's sectors, cleared here). The digest is
    // a function of the bytes of the sectors read alone (the kit's run on them is the same
    // run whatever the other sectors hold).
    uint64_t card_digest(const std::string& image, std::vector<uint64_t>* read, std::vector<uint64_t>* written) {
        uint64_t h = 0xCBF29CE484222325ull;
        PF_MEDIA media;
        pf_media_init(&media);
        if (!pf_media_open_file(&media, image.c_str(), false)) return 0;
        const size_t words = (size_t(media.total_sectors) + 63) / 64;
        read->assign(words, 0);
        written->assign(words, 0);
        media.read_marks = read->data();
        media.write_marks = written->data();
        std::unique_ptr<PF_HOST> host(new PF_HOST);
        PF_PORT port{};
        if (pf_host_start(host.get(), &port, 0) == 0 && pf_host_attach(host.get(), 0, &media) == 0 &&
            pf_host_mount(host.get(), 0) == 0) {
            PF_VOLUME* vol = pf_volume('A');
            const size_t cluster_bytes = size_t(vol->sectors_per_cluster) * PF_SECTOR_SIZE;
            std::vector<uint8_t> buf(cluster_bytes);
            // The sectors are read a run at a time and mixed one by one, as single reads would
            // give them (a 256 MiB FAT32 card has 512-byte clusters: some 8,000 sectors before
            // its data, and a movie thousands of clusters, each a read of its own before). A
            // run that does not read is read again sector by sector, which leaves out only the
            // sectors that do not read.
            std::vector<uint8_t> run(size_t(kRunSectors) * PF_SECTOR_SIZE);
            for (uint32_t sector = 0; sector < vol->first_data_sector; sector += kRunSectors) {
                const uint32_t n = std::min(kRunSectors, vol->first_data_sector - sector);
                if (pf_raw_read(vol, run.data(), sector, n) == 0) {
                    for (uint32_t k = 0; k < n; ++k) h = mix(h, run.data() + size_t(k) * PF_SECTOR_SIZE, PF_SECTOR_SIZE);
                    continue;
                }
                for (uint32_t k = 0; k < n; ++k)
                    if (pf_raw_read(vol, buf.data(), sector + k, 1) == 0) h = mix(h, buf.data(), PF_SECTOR_SIZE);
            }
            // The clusters in use, in order. The exFAT allocation bitmap's sector that holds the
            // cluster's bit, read once for its 4,096 clusters (a read per cluster was most of the
            // sweep's own time).
            std::vector<uint32_t> held_clusters;
            std::vector<uint8_t> bitmap(PF_SECTOR_SIZE);
            uint32_t bitmap_sector = UINT32_MAX;
            bool bitmap_read = false;
            // FAT16 and FAT32 entries never straddle a sector: the table's sector that holds
            // an entry is taken from the engine's cache once for all its entries (the same
            // page each entry's own lookup reads, so the same values; a lookup per cluster
            // was a twentieth of a sweep). A sector that does not read holds no cluster.
            const bool whole_entries = vol->fs_type == PF_FMT_FAT16 || vol->fs_type == PF_FMT_FAT32;
            const uint32_t entry_bytes = vol->fs_type == PF_FMT_FAT16 ? 2 : 4;
            std::vector<uint8_t> fat_page(PF_SECTOR_SIZE);
            uint32_t fat_page_sector = UINT32_MAX;
            bool fat_page_read = false;
            // A table or bitmap sector of zeros (most of a card that holds a few movies), or one
            // that does not read, holds no cluster: its clusters are passed over together (a
            // look at each was most of a FAT32 state's own time).
            static const uint8_t kZeros[PF_SECTOR_SIZE] = {};
            for (uint32_t c = 2; c <= vol->num_clusters + 1; ++c) {
                bool held;
                if (whole_entries) {
                    const uint64_t offset = uint64_t(c) * entry_bytes;
                    const uint32_t sector = vol->fat_start + uint32_t(offset / PF_SECTOR_SIZE);
                    if (sector != fat_page_sector) {
                        fat_page_sector = sector;
                        const uint8_t* page = pf_cache_get(vol, sector, PF_PAGE_FAT, false);
                        fat_page_read = page != nullptr;
                        if (fat_page_read) std::memcpy(fat_page.data(), page, PF_SECTOR_SIZE);
                        if (!fat_page_read || std::memcmp(fat_page.data(), kZeros, PF_SECTOR_SIZE) == 0) {
                            // The last cluster of this sector: the next one's first entry less one.
                            c = uint32_t((offset / PF_SECTOR_SIZE + 1) * PF_SECTOR_SIZE / entry_bytes) - 1;
                            continue;
                        }
                    }
                    const uint8_t* p = fat_page.data() + offset % PF_SECTOR_SIZE;
                    const uint32_t v = entry_bytes == 2 ? ByteOrder_ReadLE16(p) : ByteOrder_ReadLE32(p) & 0x0FFFFFFFu;
                    held = fat_page_read && v != 0;
                } else if (vol->fs_type == PF_FMT_EXFAT) {
                    const uint32_t bit = c - 2;
                    if (bit / 8 / PF_SECTOR_SIZE != bitmap_sector) {
                        bitmap_sector = bit / 8 / PF_SECTOR_SIZE;
                        bitmap_read = pf_raw_read(vol, bitmap.data(),
                                                  pf_cluster_sector(vol, vol->bitmap_cluster) + bitmap_sector, 1) == 0;
                        if (!bitmap_read || std::memcmp(bitmap.data(), kZeros, PF_SECTOR_SIZE) == 0) {
                            c = (bitmap_sector + 1) * 8 * PF_SECTOR_SIZE + 2 - 1;
                            continue;
                        }
                    }
                    const uint8_t byte = bitmap_read ? bitmap[bit / 8 % PF_SECTOR_SIZE] : 0;
                    held = (byte >> (bit % 8)) & 1;
                } else {
                    uint32_t v = 0;
                    held = pf_fat_get(vol, c, &v) == 0 && v != 0;
                }
                if (held) held_clusters.push_back(c);
            }
            // Each one's number and bytes, the clusters that follow each other read together
            // (the lookups above write nothing of the data area back: the table's cache
            // holds table sectors alone). A cluster that does not read is left out.
            const uint32_t most = std::max<uint32_t>(1, kRunSectors / std::max<uint32_t>(1, vol->sectors_per_cluster));
            if (run.size() < cluster_bytes) run.resize(cluster_bytes);
            for (size_t i = 0; i < held_clusters.size();) {
                size_t n = 1;
                while (i + n < held_clusters.size() && n < most && held_clusters[i + n] == held_clusters[i] + n) ++n;
                const bool whole = pf_raw_read(vol, run.data(), pf_cluster_sector(vol, held_clusters[i]),
                                               uint32_t(n) * vol->sectors_per_cluster) == 0;
                for (size_t k = 0; k < n; ++k) {
                    const uint32_t c = held_clusters[i + k];
                    const uint8_t* bytes = run.data() + k * cluster_bytes;
                    if (!whole) {
                        if (pf_raw_read(vol, buf.data(), pf_cluster_sector(vol, c), vol->sectors_per_cluster) != 0) continue;
                        bytes = buf.data();
                    }
                    h = mix(h, &c, sizeof c);
                    h = mix(h, bytes, cluster_bytes);
                }
                i += n;
            }
            pf_unmount('A', PF_UNMOUNT_FORCE);
        }
        pf_media_close(&media);
        return h;
    }
};

TEST_P(CardCuts, EveryCutOfTheOperationIsMendedAndTheCardReadsWhole) {
    const CutSweep& sweep = GetParam();
    for (const char* tool : {"mkfs.fat", "mkfs.exfat", "fsck.fat", "fsck.exfat", "mdir", "mcopy", "ffprobe", "djpeg",
                             "exiftool", "bd_info", "bd_list_titles"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    one_processor_ = true;
    const auto began = std::chrono::steady_clock::now();
    Journal journal;
    ASSERT_NO_FATAL_FAILURE(journal_operation(sweep.op, sweep.exfat, &journal));
    const size_t saved_before = files_before(sweep.op);
    const auto journalled = std::chrono::steady_clock::now();
    const int writes = card_writes_after_mark(journal);
    ASSERT_GT(writes, sweep.first) << "the operation writes the card";
    // The cut points that leave the same state share one restart; the shares take every
    // shards-th state, in the order of the cuts.
    std::vector<std::pair<uint64_t, std::vector<int>>> states;
    int mounted = 0;  // the cuts whose state was read by a mount of the card
    {
        // One copy of the card, taken along the journal write by write, and a second one that
        // the mount's check mends (the sectors it wrote are taken back from the first after
        // each state, so the two are the same between states).
        ASSERT_NO_FATAL_FAILURE(rebuild(journal, 0));
        const std::string along = (root_ / "along.img").string(), mended = (root_ / "state.img").string();
        ASSERT_TRUE(copy_from(card(), 0, along));
        ASSERT_TRUE(copy_from(card(), 0, mended));
        const int fd = ::open(along.c_str(), O_RDWR), mended_fd = ::open(mended.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_GE(mended_fd, 0);
        size_t flash_writes = 0, at = journal.mark + 1;
        // A state is a function of the flash's count and of the bytes of the card's sectors
        // that its mount and digest read: the kit's run on the same bytes reads the same
        // sectors again and gives the same digest. A card write that changes no sector the
        // last mount read leaves the card's part of the state as it was, which is taken again
        // without a mount.
        // CAMERA_CUT_MOUNT_EVERY set mounts at every cut as well, and checks that a cut taken
        // without a mount gives the digest a mount gives.
        const bool mount_every = std::getenv("CAMERA_CUT_MOUNT_EVERY") != nullptr;
        uint64_t card_part = 0;
        bool read_changed = true;
        std::vector<uint64_t> read, written;
        auto marked = [](const std::vector<uint64_t>& marks, uint64_t sector) {
            return sector / 64 < marks.size() && (marks[sector / 64] >> (sector % 64) & 1) != 0;
        };
        std::vector<uint8_t> there, sector_bytes(PF_SECTOR_SIZE);
        // The card's part of the state of the mended copy, its check's writes taken back.
        auto digest = [&] {
            const uint64_t h = card_digest(mended, &read, &written);
            for (uint64_t sector = 0; sector < written.size() * 64; ++sector) {
                if (written[sector / 64] == 0) sector |= 63;  // a word of sectors not written
                if (!marked(written, sector)) continue;
                const off_t pos = off_t(sector * PF_SECTOR_SIZE);
                if (::pread(fd, sector_bytes.data(), PF_SECTOR_SIZE, pos) != ssize_t(PF_SECTOR_SIZE) ||
                    ::pwrite(mended_fd, sector_bytes.data(), PF_SECTOR_SIZE, pos) != ssize_t(PF_SECTOR_SIZE))
                    return uint64_t{0};
            }
            return h;
        };
        for (int n = 0; n <= std::min(sweep.last, writes); ++n) {
            // The flash's writes before the card's n-th after the mark.
            for (; at < journal.records.size() && journal.records[at].medium != sim::kJournalVxCard; ++at)
                flash_writes += journal.records[at].medium == sim::kJournalFlash;
            if (n >= sweep.first) {
                if (read_changed) {
                    card_part = digest();
                    ASSERT_NE(card_part, 0u) << "cut " << n;
                    ++mounted;
                    read_changed = false;
                } else if (mount_every) {
                    const std::vector<uint64_t> kept_read = read;
                    EXPECT_EQ(digest(), card_part) << "cut " << n << ": its write changed no sector read before";
                    EXPECT_TRUE(read == kept_read) << "cut " << n << ": the same sectors read";
                }
                const uint64_t state = mix(card_part, &flash_writes, sizeof flash_writes);
                auto seen = std::find_if(states.begin(), states.end(), [&](const auto& s) { return s.first == state; });
                if (seen == states.end()) states.push_back({state, {n}});
                else seen->second.push_back(n);
            }
            if (at < journal.records.size()) {
                const sim::MediaJournalRecord& r = journal.records[at];
                const std::vector<uint8_t> zeros(r.hole ? r.bytes : 0, 0);
                const uint8_t* bytes = r.hole ? zeros.data() : journal.data[at].data();
                there.resize(r.bytes);
                if (::pread(fd, there.data(), r.bytes, off_t(r.byte_pos)) != ssize_t(r.bytes) ||
                    std::memcmp(there.data(), bytes, r.bytes) != 0) {
                    ASSERT_EQ(::pwrite(fd, bytes, r.bytes, off_t(r.byte_pos)), ssize_t(r.bytes));
                    ASSERT_EQ(::pwrite(mended_fd, bytes, r.bytes, off_t(r.byte_pos)), ssize_t(r.bytes));
                    // (A write past the image, which the mount never saw, is taken as read.)
                    for (uint64_t sector = r.byte_pos / PF_SECTOR_SIZE; sector * PF_SECTOR_SIZE < r.byte_pos + r.bytes; ++sector)
                        read_changed = read_changed || sector / 64 >= read.size() || marked(read, sector);
                }
            }
            ++at;
        }
        ::close(fd);
        ::close(mended_fd);
        std::filesystem::remove(along);
        std::filesystem::remove(mended);
    }
    const double state_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - journalled).count();
    // Every state runs, a failing one too: the case names them all at its end.
    int runs = 0;
    double restart_seconds = 0, check_seconds = 0;  // the camera's runs, the readers' checks after them
    std::string failed;
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (size_t k = 0; k < states.size(); ++k) {
        if (int(k % size_t(sweep.shards)) != sweep.shard) continue;
        const std::vector<int>& cuts = states[k].second;
        std::string names;
        for (int n : cuts) names += " " + std::to_string(n);
        SCOPED_TRACE("a cut after" + names + " of the operation's " + std::to_string(writes) + " card writes");
        const int parts = result->total_part_count();
        [&] {
            ASSERT_NO_FATAL_FAILURE(rebuild(journal, cuts.front()));
            // The stills the cut left with any bytes (the readers' listing of the card).
            size_t at_cut = SIZE_MAX;
            if (sweep.op == Operation::Still) {
                take_volume();
                at_cut = 0;
                for (const auto& [path, size] : files(sweep.exfat))
                    at_cut += size > 0 && ends_with(path, ".JPG") && path.rfind("/DCIM/", 0) == 0;
            }
            const auto booted = std::chrono::steady_clock::now();
            const int status = run(restart(sweep.op), 240);
            const auto checked = std::chrono::steady_clock::now();
            restart_seconds += std::chrono::duration<double>(checked - booted).count();
            ASSERT_EQ(status, 0) << err();
            ++runs;
            expect_card_whole(sweep.op, sweep.exfat, saved_before, at_cut);
            check_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - checked).count();
        }();
        if (result->total_part_count() != parts) failed += names;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("%s: %zu cut states of %d cuts (%d read by a mount, the others' card writes changing no sector the "
                "mount before them read), %d restarts in %.1f s (the states %.1f s, the camera %.1f s, the checks "
                "%.1f s)\n",
                sweep.name, states.size(), std::min(sweep.last, writes) - sweep.first + 1, mounted, runs, seconds,
                state_seconds, restart_seconds, check_seconds);
    EXPECT_TRUE(failed.empty()) << "the cut points that failed:" << failed;
}

// The cut points: every write of the close of an AVCHD recording (its database's files), of
// a still shot, of the start of an MP4 recording (its file, its recovery records and its first
// two write units). Each sweep is one case: a share of a sweep made the recordings, the
// journalled operation and every cut's state again, a sixth of a share's time, for its
// half of the restarts (the sweeps start first in a run, so a longer one still ends before
// the short cases do).
constexpr int kEveryWrite = 100000;
const CutSweep kSweeps[] = {
    {"AvchdCloseFat32", Operation::AvchdClose, false, 0, kEveryWrite, 0, 1},
    {"AvchdCloseExfat", Operation::AvchdClose, true, 0, kEveryWrite, 0, 1},
    {"StillFat32", Operation::Still, false, 1, kEveryWrite, 0, 1},
    {"StillExfat", Operation::Still, true, 1, kEveryWrite, 0, 1},
    {"Mp4StartFat32", Operation::Mp4Start, false, 1, kEveryWrite, 0, 1},
    {"Mp4StartExfat", Operation::Mp4Start, true, 1, kEveryWrite, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Cuts, CardCuts, ::testing::ValuesIn(kSweeps),
                         [](const auto& info) { return std::string(info.param.name); });

// A card cut while the AV index registers a closed AVCHD recording: the database's files
// (clip information, playlist, index, their journal on the flash) are written, the index's
// files (the index, its properties, the private file, the status, the backup) are not, so
// only the index's journal holds the recording open. The mount takes the index's salvage
// order, the power-on asks for the recovery, and the camera records again: the cut movie is
// kept and the restart's movie follows it. Before, the mount asked the database alone, which
// found nothing to salvage; the index then held the movie key back (a salvage pending that
// nobody asked for) and the restart recorded nothing.
class CardCut : public CardReaders {};

TEST_F(CardCut, ACutWhileTheIndexRegistersAClosedAvchdRecordingLeavesTheMovieKeyRecording) {
    for (const char* tool : {"mkfs.fat", "fsck.fat", "mdir", "mcopy", "ffprobe", "bd_info", "bd_list_titles"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    Journal journal;
    ASSERT_NO_FATAL_FAILURE(journal_operation(Operation::AvchdClose, false, &journal));
    // The index's registration is the close's last thirty writes or so: ten before its end.
    const int writes = card_writes_after_mark(journal);
    ASSERT_GT(writes, 40) << "the close writes the database and the index";
    ASSERT_NO_FATAL_FAILURE(rebuild(journal, writes - 10));
    ASSERT_EQ(run(restart(Operation::AvchdClose), 240), 0) << err();
    ASSERT_NO_FATAL_FAILURE(expect_card_whole(Operation::AvchdClose, false, files_before(Operation::AvchdClose)));
    // The saved movie, the cut one (whole: its stream was closed before the cut) and the
    // restart's.
    const std::vector<std::pair<std::string, uint64_t>> all = files(false);
    size_t movies = 0;
    for (const auto& [path, size] : all) movies += ends_with(path, ".MTS");
    EXPECT_EQ(movies, 3u);
    EXPECT_GE(video_seconds_["/AVCHD/BDMV/STREAM/00001.MTS"], 3.5) << "the cut recording of four seconds";
    EXPECT_LT(video_seconds_["/AVCHD/BDMV/STREAM/00002.MTS"], 3.0) << "the restart's recording of a second";
}

// The scenarios a random user found of cards cut or pulled during writes
// (main/scenarios/found/): each run on a fresh root, then one more power-on with the card,
// the camera's own mount and repair, and a power-off; the readers then find the card whole.
struct FoundScenario {
    const char* name;
    const char* file;
};

class FoundCuts : public CardReaders, public ::testing::WithParamInterface<FoundScenario> {};

TEST_P(FoundCuts, TheCardIsWholeAfterThePowerOnThatFollows) {
    for (const char* tool : {"fsck.fat", "mdir", "mcopy", "ffprobe", "djpeg", "exiftool", "bd_info", "bd_list_titles"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const std::string scenario = read_file(camera_test_built(CAMERA_FOUND_DIR) + std::string("/") + GetParam().file);
    ASSERT_NE(scenario.find("# found: "), std::string::npos) << GetParam().file;
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n";
    ASSERT_EQ(run(scenario, 600), 0) << err();
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"-> App Start Comp.\" 10\nwait 5\npoweroff\n", 240), 0) << err();
    take_volume();
    expect_fsck_clean(false);
    size_t stills = 0, movies = 0;
    expect_files_read(false, &stills, &movies);
}

const FoundScenario kFound[] = {
    {"Mp4MoviePulled", "R4_card_pulled_during_mp4_movie.txt"},
    {"StillCutAmongKeysAndCables", "R6_seed71_zero_byte_jpg_after_cut.txt"},
    {"CutThenPulledAndPutBack", "R7_seed64_fsck_after_cut.txt"},
};

INSTANTIATE_TEST_SUITE_P(Found, FoundCuts, ::testing::ValuesIn(kFound),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace card_cut_test

namespace card_cut_test {

namespace {

// A card cut six seconds into an AVCHD recording at the cheapest encoding (a higher bit rate,
// so more of the recording's clusters are taken ahead of the stream's file size): right after
// the cut the allocation table holds clusters no file holds. The next power-on's mount returns
// them, the cut movie is kept up to its last written unit or removed, nothing is listed empty,
// and the movie recorded after it is whole.
TEST_F(CardCut, ACutSixSecondsIntoAFastRateAvchdRecordingIsMendedAtTheNextPowerOn) {
    for (const char* tool : {"mkfs.fat", "fsck.fat", "mdir", "mcopy", "ffprobe", "bd_info", "bd_list_titles"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    ASSERT_NO_FATAL_FAILURE(make_card(false));
    ASSERT_EQ(run(start(false) + movie() + "wait 6\ncard vx crash-after 0\nwait 1\n" + movie() + "wait 3\nend\n", 120), 0)
        << err();
    // The cut left clusters that no file holds: what the mount has to return.
    const std::string report = (root_ / "fsck-cut.txt").string();
    sh("fsck.fat -n " + card() + " > " + report + " 2>&1");
    EXPECT_NE(read_file(report).find("Reclaimed "), std::string::npos) << "the cut leaves lost clusters\n" << read_file(report);
    ASSERT_EQ(run(restart(Operation::AvchdClose), 240), 0) << err();
    ASSERT_NO_FATAL_FAILURE(expect_card_whole(Operation::AvchdClose, false, 0));
}

// The units the encoder takes from before are its own: a recording of the same pictures
// gives the same video stream with them as without, whether every step was kept, none, or
// those of a shorter recording before it (whose pictures the encoder is given after all once
// a step was not kept).
TEST_F(CardCut, ARecordingFromKeptUnitsIsTheEncodersOwnByteForByte) {
    for (const char* tool : {"mkfs.fat", "mdir", "mcopy", "ffmpeg"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const std::string kept = (root_ / "kept").string();
    enum class Found { Off, None, Some, All };
    struct Row {
        const char* what;
        int seconds;
        bool with_kept;
        Found found;
    } rows[] = {
        {"without kept units", 1, false, Found::Off},
        {"the first with them: every step encoded", 1, true, Found::None},
        {"the same again: every step kept", 1, true, Found::All},
        {"a longer one: the first second's steps kept, the rest encoded", 2, true, Found::Some},
        {"the longer one without kept units", 2, false, Found::Off},
        {"the longer one again: every step kept", 2, true, Found::All},
    };
    std::map<int, std::string> streams;  // the first stream of each length
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(root_ / "root");
        ASSERT_NO_FATAL_FAILURE(make_card(false));
        set_env("CAMERA_CODEC_CACHE", row.with_kept ? kept : "");
        ASSERT_EQ(run(start(false) + movie(std::to_string(row.seconds)) + movie("3") + "end\n", 120), 0)
            << err();
        take_volume();
        std::string movie;
        for (const auto& [path, size] : files(false))
            if (ends_with(path, ".MTS") && path > movie) movie = path;
        ASSERT_FALSE(movie.empty()) << read_file(root_ / "listing.txt");
        const std::string copy = (root_ / "movie.mts").string(), video = (root_ / "video.h264").string();
        ASSERT_TRUE(get(false, movie, copy));
        ASSERT_EQ(sh("ffmpeg -v error -y -i " + copy + " -map 0:v -c copy -f h264 " + video), 0);
        const std::string stream = read_file(video);
        ASSERT_GT(stream.size(), 1000u);
        if (!streams.count(row.seconds)) streams[row.seconds] = stream;
        EXPECT_TRUE(stream == streams[row.seconds]) << "the video stream differs from the first of " << row.seconds << " s";
        // The encoder's own count: "avcodec: K of N steps' units kept from before".
        const std::string errors = read_file(root_ / "stderr.txt");
        std::vector<std::string> m;
        const bool counted = CameraTestRegex(R"(avcodec: (\d+) of (\d+) steps' units kept)").search(errors, &m);
        ASSERT_EQ(counted, row.found != Found::Off) << errors;
        if (!counted) continue;
        const int found = std::stoi(m[1]), steps = std::stoi(m[2]);
        EXPECT_GT(steps, 25 * row.seconds) << "a picture a step, and the end";
        switch (row.found) {
        case Found::None: EXPECT_EQ(found, 0); break;
        case Found::All: EXPECT_EQ(found, steps); break;
        case Found::Some:
            EXPECT_GT(found, 20);
            EXPECT_LT(found, steps - 20);
            break;
        case Found::Off: break;
        }
    }
}

}  // namespace

}  // namespace card_cut_test
