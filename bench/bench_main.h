// What every benchmark program shares: a folder of its own below $TMPDIR for all it makes
// there, removed however the program ends, and Google Benchmark's start, which refuses an
// option it does not know.
// bench/run.sh gives each program a TMPDIR of its own on /dev/shm and Google Benchmark's
// options (random interleaving, repetitions, a JSON file); the programs take no others.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

extern "C" char** environ;

namespace bench {

namespace detail {

// Never destroyed: the removal at the program's end reads them after the statics made after
// its registration are gone.
inline std::vector<std::string>& work_dirs() {
    static auto* dirs = new std::vector<std::string>();
    return *dirs;
}

// The program's own folder below $TMPDIR (own_temporary_folder), empty when it has none.
inline std::string& own_folder() {
    static auto* folder = new std::string();
    return *folder;
}

inline void remove_work_dirs() {
    for (const std::string& dir : work_dirs()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    work_dirs().clear();
}

// The work folders and the program's own folder, with what the test kit's machine left there.
inline void remove_all_dirs() {
    remove_work_dirs();
    std::error_code ignored;
    if (!own_folder().empty()) std::filesystem::remove_all(own_folder(), ignored);
}

// A benchmark that aborts (a failed set-up calls std::abort) or is stopped still removes
// its folders; the signal is raised again with its default action afterwards.
inline void remove_and_raise(int sig) {
    remove_all_dirs();
    signal(sig, SIG_DFL);
    raise(sig);
}

// The folders go however the program ends: at its exit, its quick exit (a program whose
// camera tasks run on ends so) and the signals above. Registered once, before anything else
// that removes at the end (the test kit's machine, which first stops the writes into it), so
// that it runs after those.
inline void remove_at_end() {
    static const bool registered = [] {
        std::atexit(&remove_all_dirs);
        std::at_quick_exit(&remove_all_dirs);
        for (int sig : {SIGABRT, SIGINT, SIGTERM, SIGSEGV, SIGBUS}) signal(sig, &remove_and_raise);
        return true;
    }();
    (void)registered;
}

// Everything the program makes below $TMPDIR (its work folders, the test kit's machine, what
// the programs it starts make there) lies in a folder of its own, "bench-XXXXXX", handed on as
// TMPDIR: an abort removes it with all of that (the test kit's own removal runs only at an
// exit).
inline void own_temporary_folder() {
    static bool made = false;
    if (made) return;
    made = true;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bench-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return;  // the program works in TMPDIR as it is
    remove_at_end();
    own_folder() = buffer.data();
    setenv("TMPDIR", buffer.data(), 1);
}

// A folder "NAME-XXXXXX" below `base`, made at the first call of each name and removed when
// the program ends.
inline const std::string& folder_below(const std::string& base, const char* name) {
    static std::list<std::pair<std::string, std::string>> made;  // references stay valid
    const std::string key = base + "/" + name;
    for (const auto& [k, dir] : made)
        if (k == key) return dir;
    remove_at_end();
    std::string pattern = key + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        std::fprintf(stderr, "%s: cannot make a folder %s\n", name, pattern.c_str());
        std::exit(2);
    }
    work_dirs().push_back(buffer.data());
    made.emplace_back(key, buffer.data());
    return made.back().second;
}

}  // namespace detail

// True in the test build's single run of the program (bench/once.sh sets CAMERA_BENCH_ONCE=1):
// each benchmark then makes the least input that still takes all its code paths (a small
// picture, a short movie, a few files) and runs one iteration, so that one that aborts fails
// CI quickly; its figures mean nothing. bench/run.sh clears it: its runs keep their inputs.
inline bool once() {
    static const bool on = [] {
        const char* v = std::getenv("CAMERA_BENCH_ONCE");
        return v != nullptr && std::string(v) == "1";
    }();
    return on;
}

// A benchmark's fixed iterations or minimum time, one iteration once in CI.
inline int iterations(int n) { return once() ? 1 : n; }
inline double min_time(double seconds) { return once() ? 1e-6 : seconds; }

// A folder of its own below $TMPDIR (default /tmp), "NAME-XXXXXX", made at the first call of
// each name and removed when the program ends.
inline const std::string& work_dir(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return detail::folder_below(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", name);
}

// The same below $BENCH_DISK when it is set: a folder on a disk, for files too large for a
// TMPDIR in memory (bench/run.sh's is on /dev/shm); below $TMPDIR otherwise.
inline const std::string& disk_dir(const char* name) {
    const char* disk = std::getenv("BENCH_DISK");
    return disk != nullptr && *disk != '\0' ? detail::folder_below(disk, name) : work_dir(name);
}

// The same below /dev/shm: a folder of files in memory whatever TMPDIR is; "" where the host
// has no /dev/shm.
inline std::string memory_dir(const char* name) {
    static const std::string none;
    return std::filesystem::is_directory("/dev/shm") ? detail::folder_below("/dev/shm", name) : none;
}

// Runs a program (no shell between) with its standard output thrown away, and its standard
// error too with `quiet`, in `dir` (null: this folder); its exit status, -1 when it could not
// start or did not exit.
inline int spawn(const std::vector<std::string>& args, const char* dir = nullptr, bool quiet = false) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (dir != nullptr) posix_spawn_file_actions_addchdir_np(&fa, dir);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (quiet) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int st = 0;
    if (waitpid(pid, &st, 0) != pid) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Google Benchmark's options, nothing else: false (after the message) for an unknown option
// or any other word, before anything is made.
inline bool options(int* argc, char** argv) {
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return false;
    detail::own_temporary_folder();
    return true;
}

// The benchmarks the options chose; `finish` (a fixture's end: a process stopped, a manager
// deleted) runs after them, before the folders are removed.
inline int run(void (*finish)() = nullptr) {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (finish != nullptr) finish();
    detail::remove_work_dirs();
    return 0;
}

// A program's whole main: exit status 2 for an unknown option.
inline int main(int argc, char** argv, void (*finish)() = nullptr) {
    if (!options(&argc, argv)) return 2;
    return run(finish);
}

}  // namespace bench
