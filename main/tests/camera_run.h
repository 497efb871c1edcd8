// A fixture for end-to-end tests: runs camera_main in a fresh CAMERA_ROOT with a scenario
// and reads back what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <thread>
#include <vector>

#include "cmake/folder_watch.h"
#include "cmake/test_main.h"
#include "platform/posix/blog.h"

// A turn at recording what other cases record too. Cases that record the same pictures with
// the same settings take the encoder's units the first one kept (CameraRun's kept units, for
// the build folder) where the later stream is the earlier one or a beginning of it cut off by
// the power; cases that CTest starts side by side both encode the whole. Such a case's
// recording holds the build folder's lock of `name` for the object's life, and a case that
// finds it held waits for the other's end, a minute and a half at most (on real time: another
// process), then records with what is kept by then.
class EncoderTurn {
public:
    explicit EncoderTurn(const std::string& name) {
        const std::filesystem::path folder = camera_test_built("../test-inputs");
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        fd_ = ::open((folder / ("turn-" + name + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(camera_test_seconds(90));
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > until) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // real time: another process
        }
    }
    ~EncoderTurn() {
        if (fd_ >= 0) ::close(fd_);  // the lock goes with its descriptor
    }
    EncoderTurn(const EncoderTurn&) = delete;
    EncoderTurn& operator=(const EncoderTurn&) = delete;

private:
    int fd_ = -1;
};

class CameraRun : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = roots_folder() /
                ("camera-run-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        // The encoder's kept units, for the build folder: the cases record the same short
        // movies again and again (the same test card, settings and length), and a recording
        // whose every step was kept takes the encoder's own units, byte for byte, without
        // encoding them again. A case that sets the whole environment leaves it out.
        env_.emplace_back("CAMERA_CODEC_CACHE", camera_test_built("../test-inputs/encoded"));
    }
    // The folder the cases' roots go in, made once a process. A camera writes its simulated RAM
    // (a file of its root it maps shared), its cards and its backup store there, and the
    // outside readers their copies: on a disk's file system every page the camera writes
    // first costs a block's allocation and its journal, the backup store's syncs a journal
    // commit each, and the pages still go to the disk after the case has removed them; in
    // memory (/dev/shm) a page costs its fault alone. So the roots live in a folder of
    // /dev/shm while it and the machine's memory have room for some cases' cards and RAM, the
    // folder removed once the program has ended, however it ends (cmake/folder_watch.h); else,
    // and where no watcher starts, in the program's temporary folder. CAMERA_KEEP_ROOTS keeps
    // the folder, and says where it is.
    static std::filesystem::path roots_folder() {
        static const std::filesystem::path folder = [] {
            const std::filesystem::path fallback = std::filesystem::temp_directory_path();
            constexpr uint64_t kRoom = uint64_t{4} << 30;
            struct statvfs memory {};
            if (::statvfs("/dev/shm", &memory) != 0 || uint64_t(memory.f_bavail) * memory.f_frsize < kRoom) return fallback;
            uint64_t available = 0;
            std::ifstream meminfo("/proc/meminfo");
            for (std::string name; meminfo >> name;) {
                if (name == "MemAvailable:") {
                    meminfo >> available;  // in KiB
                    break;
                }
                meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            }
            if (available * 1024 < kRoom) return fallback;
            char name[] = "/dev/shm/camera-roots-XXXXXX";
            if (::mkdtemp(name) == nullptr) return fallback;
            if (std::getenv("CAMERA_KEEP_ROOTS") != nullptr) {
                std::fprintf(stderr, "camera roots kept in %s\n", name);
            } else if (!camera_watch_folder(name)) {
                ::rmdir(name);
                return fallback;
            }
            return std::filesystem::path(name);
        }();
        return folder;
    }

    // A failed case keeps its root for a look (every case does with CAMERA_KEEP_ROOTS set).
    void TearDown() override {
        end_spawned();
        if (!HasFailure() && std::getenv("CAMERA_KEEP_ROOTS") == nullptr) std::filesystem::remove_all(root_);
    }

    // A camera the case left running (it failed before waiting for it) goes with the case.
    void end_spawned() {
        for (pid_t pid : spawned_) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        spawned_.clear();
    }

    // Starts camera_main; an empty scenario runs it without one.
    //
    // The child is made by vfork: it shares this program's memory until its exec, so
    // everything it needs (the program, its environment, its files' names) is made here
    // first, and it makes only system calls. A forked copy of a sanitized test program
    // copied the page tables of its shadow memory, only to tear them down again at the exec
    // (a fiftieth of a card-cut sweep).
    pid_t spawn(const std::string& scenario, const std::string& time_mode = "virtual") {
        std::string script = (root_ / "scenario.txt").string();
        std::string program = program_.empty() ? camera_test_built(CAMERA_MAIN_PATH) : program_;
        if (!scenario.empty()) std::ofstream(script) << scenario;
        // This program's environment with the camera's settings over it, the fixture's own
        // last (a setting given twice holds its last value); a panel of the developer's shell
        // would refuse virtual time.
        std::vector<std::pair<std::string, std::string>> settings = {
            {"CAMERA_ROOT", (root_ / "root").string()}, {"CAMERA_TIME", time_mode}};
        if (!scenario.empty()) settings.emplace_back("CAMERA_SCENARIO", script);
        settings.insert(settings.end(), env_.begin(), env_.end());
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view entry(*e);
            const std::string_view name = entry.substr(0, entry.find('='));
            const bool replaced = name == "CAMERA_SCENARIO" || name == "CAMERA_PANEL" ||
                                  std::any_of(settings.begin(), settings.end(),
                                              [&](const auto& setting) { return setting.first == name; });
            if (!replaced) environment.emplace_back(entry);
        }
        std::string time;  // the camera's CAMERA_TIME
        for (size_t i = 0; i < settings.size(); ++i) {
            const std::string& name = settings[i].first;
            bool later = false;
            for (size_t k = i + 1; k < settings.size(); ++k) later = later || settings[k].first == name;
            if (later) continue;
            environment.push_back(name + "=" + settings[i].second);
            if (name == "CAMERA_TIME") time = settings[i].second;
        }
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        char argv0[] = "camera_main";
        char* argv[] = {argv0, nullptr};
        const std::string err_file = (root_ / "stderr.txt").string(), out_file = (root_ / "stdout.txt").string();
        // On virtual time camera_main starts itself again without the host's address
        // randomisation; starting it so saves that second start (its loading and the
        // sanitizers' set-up, some 70 ms a run). It finds the setting made and goes on.
        const bool no_randomisation = !own_restart_ && time == "virtual";
        cpu_set_t one;
        CPU_ZERO(&one);
        if (cpu_ >= 0) CPU_SET(cpu_, &one);
        const pid_t parent = getpid();
        pid_t pid = vfork();
        if (pid == 0) {
            // Nor does it outlive the test program, however that ends.
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(125);
            if (no_randomisation) {
                const int current = ::personality(0xffffffff);
                if (current != -1) ::personality(static_cast<unsigned long>(current) | ADDR_NO_RANDOMIZE);
            }
            if (umask_ >= 0) ::umask(static_cast<mode_t>(umask_));
            if (cpu_ >= 0 && sched_setaffinity(0, sizeof one, &one) != 0) _exit(124);
            const int err_fd = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (err_fd < 0 || ::dup2(err_fd, STDERR_FILENO) < 0) _exit(126);
            const int out_fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (out_fd < 0 || ::dup2(out_fd, STDOUT_FILENO) < 0) _exit(126);
            ::execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        if (pid > 0) spawned_.push_back(pid);
        return pid;
    }

    // Its exit status (128 + signal when killed), or -1 when it did not end in time.
    int wait_for(pid_t pid, int seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(camera_test_seconds(seconds));
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "camera_main did not end";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: another process
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Runs camera_main on virtual time with the scenario; returns its exit status.
    int run(const std::string& scenario, int seconds = 60) { return wait_for(spawn(scenario), seconds); }

    // Whether a host tool the test needs (mtools, mkfs.fat, exiftool...) is installed.
    static bool have(const char* tool) {
        std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    static int sh(const std::string& command) { return std::system(command.c_str()); }

    // The whole of a file, in one piece (empty when it cannot be read).
    static std::string read_file(const std::filesystem::path& path) { return camera_test_read(path.string()); }
    // What ffmpeg says decoding a movie file to its end (empty: every stream decodes without an
    // error); `streams` are ffmpeg's stream choices ("-map 0:v -map 0:a"), none for all of them.
    // One decoding thread: the pictures come out the same with any number, and the threads'
    // hand-overs cost processor time that several cases at a time on few processors pay in full.
    std::string movie_decode_errors(const std::string& movie, const std::string& streams = "") {
        const std::filesystem::path report = root_ / "decode-errors.txt";
        const int status = sh("ffmpeg -v error -threads 1 -i " + movie + (streams.empty() ? "" : " " + streams) +
                              " -f null - > " + report.string() + " 2>&1");
        std::string said = read_file(report);
        std::filesystem::remove(report);
        if (status != 0 && said.empty()) said = "ffmpeg ended with status " + std::to_string(status);
        return said;
    }
    // The bytes of `image` from `from` on as a file of their own (a card's volume behind its
    // partition table, for the tools that take no offset): only the image's data is copied,
    // its holes stay holes (a card the camera wrote is a few megabytes of 256 MiB, and
    // copying it whole read and wrote every zero of it).
    static bool copy_from(const std::string& image, uint64_t from, const std::string& out) {
        const int in = ::open(image.c_str(), O_RDONLY);
        if (in < 0) return false;
        const int to = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const off_t end = ::lseek(in, 0, SEEK_END);
        bool ok = to >= 0 && end >= 0 && uint64_t(end) >= from && ::ftruncate(to, end - off_t(from)) == 0;
        std::vector<char> buffer(1 << 20);
        for (off_t at = off_t(from); ok && at < end;) {
            const off_t data = ::lseek(in, at, SEEK_DATA);
            if (data < 0) break;  // nothing but a hole to the end
            const off_t hole = ::lseek(in, data, SEEK_HOLE);
            ok = hole > data;
            for (off_t pos = data; ok && pos < hole;) {
                const ssize_t n = ::pread(in, buffer.data(), size_t(std::min<off_t>(hole - pos, off_t(buffer.size()))), pos);
                ok = n > 0 && ::pwrite(to, buffer.data(), size_t(n), pos - off_t(from)) == n;
                pos += n;
            }
            at = hole;
        }
        ::close(in);
        if (to >= 0) ok = ::close(to) == 0 && ok;
        return ok;
    }

    // The volume of a card image the camera laid out (an MBR whose first partition holds it)
    // as a file of its own, for the tools that take no offset; false when the image has no
    // MBR or cannot be copied.
    static bool copy_volume(const std::string& image, const std::string& out) {
        const uint64_t start = volume_start(image);
        return start != 0 && copy_from(image, start, out);
    }
    // The byte where that volume starts in the image (mtools' "IMAGE@@OFFSET"); 0 when the
    // image has no MBR.
    static uint64_t volume_start(const std::string& image) {
        std::ifstream card(image, std::ios::binary);
        uint8_t mbr[512] = {};
        if (!card.read(reinterpret_cast<char*>(mbr), sizeof mbr) || (mbr[510] | mbr[511] << 8) != 0xAA55) return 0;
        const uint32_t first = mbr[454] | mbr[455] << 8 | mbr[456] << 16 | uint32_t(mbr[457]) << 24;
        return uint64_t(first) * 512;
    }

    // The clips of the one title libbluray reads from an AVCHD tree copied out of a card
    // (`avchd` the tree's AVCHD folder); -1 when none is read, or more than one title (a
    // recording lost from its title makes the next one start another). `listing` takes
    // libbluray's output.
    static int bluray_title_clips(const std::string& avchd, const std::string& listing, bool with_info = true) {
        if (with_info && std::system(("bd_info " + avchd + " > " + listing + " 2>&1").c_str()) != 0) return -1;
        std::system(("bd_list_titles -a " + avchd + " > " + listing + " 2>/dev/null").c_str());
        const std::string titles = read_file(listing);
        const size_t at = titles.find("clips:");
        if (at == std::string::npos || titles.find("index:   2 ") != std::string::npos) return -1;
        return std::atoi(titles.c_str() + at + 6);
    }

public:
    // What a person does with the camera, as scenario lines (docs/scenarios.md), for every
    // case on camera_main: a key held `hold` seconds and released (at once when empty), then
    // `after` seconds for the camera to answer it (no wait when empty).
    static std::string key(const std::string& name, const std::string& after = "0.5", const std::string& hold = "0.2") {
        return "press " + name + "\n" + wait_line(hold) + "release " + name + "\n" + wait_line(after);
    }
    // The shutter pressed half way (S1), `half` seconds later fully (S2) for `full` seconds,
    // both let go, then `after` seconds for the capture (each wait left out when empty).
    static std::string shutter(const std::string& after = "3", const std::string& full = "0.5",
                               const std::string& half = "0.3") {
        return "press S1\n" + wait_line(half) + "press S2\n" + wait_line(full) + "release S2\nrelease S1\n" +
               wait_line(after);
    }
    // From the menu's top page to the setup list's Format row: five tabs right, the list
    // opened (`opened` seconds for it), and up from its first item round to Format, each move
    // `step` seconds apart; ENTER there asks for the format.
    static std::string to_format_row(const std::string& step = "0.5", const std::string& opened = "0.5") {
        std::string walk;
        for (int i = 0; i < 5; ++i) walk += key("right", step);
        walk += key("ENTER", opened);
        for (int i = 0; i < 7; ++i) walk += key("up", step);
        return walk;
    }
    // "wait SECONDS", or nothing for an empty time.
    static std::string wait_line(const std::string& seconds) {
        return seconds.empty() ? std::string() : "wait " + seconds + "\n";
    }
    // The movie key pressed and released (a recording starts or stops), then `after` seconds
    // (none when empty).
    static std::string movie(const std::string& after = "") { return key("MOVIE", after); }
    // The main switch off; with `on_again`, the camera on again after its suspend: the resume
    // has run when the next line comes.
    static std::string power(bool on_again = false) {
        return on_again ? "poweroff\nwait mark \"PMD ST CHG Req.\" 30\nwake\nwait mark \"Resume 11\" 10\n" : "poweroff\n";
    }

protected:
    // The movies of the index the camera wrote on the card (PRV00001.BIN): a row of 16 bytes
    // for each content behind a 512-byte header (word 0: the folder x 10,000 + the file number,
    // the type in bits 24-26), sorted.
    std::vector<uint32_t> indexed_movies(const std::string& card) {
        const std::string file = (root_ / "PRV00001.BIN").string();
        std::filesystem::remove(file);
        std::vector<uint32_t> numbers;
        if (sh("mcopy -n -i " + card + " ::/AVF_INFO/PRV00001.BIN " + file) != 0) return numbers;
        const std::string d = read_file(file);
        auto word = [&](size_t at) {
            return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
                   uint32_t(uint8_t(d[at + 3])) << 24;
        };
        for (uint32_t i = 0; d.size() >= 512 && i < word(0) && 512 + 16 * (i + 1) <= d.size(); ++i)
            numbers.push_back(word(512 + 16 * i) & 0xFFFFFF);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    // The first parameter word of each event of `code` the event manager received, in order
    // (its routing records).
    std::vector<uint32_t> received(uint16_t code) {
        std::vector<uint32_t> out;
        for (const auto& [at, word] : received_at(code)) out.push_back(word);
        return out;
    }
    // The same with the time each was received, in microseconds.
    std::vector<std::pair<uint64_t, uint32_t>> received_at(uint16_t code) {
        std::vector<std::pair<uint64_t, uint32_t>> out;
        for (const posix::BlogRecord& r : blog("event")) {
            const std::vector<uint8_t>& b = r.bytes;
            if (b.size() < 16 || (b[1] | b[2] << 8) != 132) continue;
            uint32_t kind = uint32_t(b[3]) | uint32_t(b[4]) << 8 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 24;
            if (kind != 0x82000003 || (b[7] << 8 | b[8]) != code || (b[9] << 8 | b[10]) != 0xFFFF) continue;
            out.emplace_back(r.microseconds,
                             uint32_t(b[11]) | uint32_t(b[12]) << 8 | uint32_t(b[13]) << 16 | uint32_t(b[14]) << 24);
        }
        return out;
    }
    // The remaining-shot counts the capture storage reported (its 0x702E notices).
    std::vector<uint32_t> remaining_counts() { return received(0x702E); }

    std::string marks() { return read_file(root_ / "root/proc/sched_clock"); }
    std::string err() { return read_file(root_ / "stderr.txt"); }
    std::vector<posix::BlogRecord> blog(const std::string& module) {
        return posix::blog_read_file((root_ / "root/dev" / ("blog_" + module)).string());
    }
    // The states the application entered (its log: type, state), in order.
    struct Entered {
        uint64_t microseconds;
        int type;
        int state;
    };
    std::vector<Entered> entered() {
        std::vector<Entered> out;
        for (const posix::BlogRecord& r : blog("app")) {
            if (r.bytes.size() >= 3) out.push_back({r.microseconds, r.bytes[0], r.bytes[1] | r.bytes[2] << 8});
        }
        return out;
    }

    std::filesystem::path root_;
    // Settings given to the next spawns over the fixture's own (name, value).
    std::vector<std::pair<std::string, std::string>> env_;
    // The camera turns the host's address randomisation off itself, starting again, as it
    // does when a person starts it (otherwise it is started with it off).
    bool own_restart_ = false;
    int umask_ = -1;  // the camera's umask when set, else the test program's
    std::string program_;  // another camera_main to run (the release build's), else the test build's
    // The one processor the camera's threads run on when set (>= 0), else those the test
    // program may use: on one processor the order in which its tasks run follows the host's
    // scheduler more often than on many.
    int cpu_ = -1;
    // One of the processors this program may run on, a different one for each process.
    static int one_allowed_cpu() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) == 0) return -1;
        int pick = static_cast<int>(getpid() % CPU_COUNT(&allowed));
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed) && pick-- == 0) return cpu;
        }
        return -1;
    }
    std::vector<pid_t> spawned_;  // reaped by wait_for or at the end of the case
};
