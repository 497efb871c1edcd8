// What every benchmark program shares: its work folder below $TMPDIR, removed however the
// program ends, and Google Benchmark's start, which refuses an option it does not know.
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

inline std::vector<std::string>& work_dirs() {
    static std::vector<std::string> dirs;
    return dirs;
}

inline void remove_work_dirs() {
    for (const std::string& dir : work_dirs()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    work_dirs().clear();
}

// A benchmark that aborts (a failed set-up calls std::abort) or is stopped still removes
// its folders; the signal is raised again with its default action afterwards.
inline void remove_and_raise(int sig) {
    remove_work_dirs();
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace detail

// A folder of its own below $TMPDIR (default /tmp), "NAME-XXXXXX", made at the first call of
// each name and removed when the program ends.
inline const std::string& work_dir(const char* name) {
    static std::list<std::pair<std::string, std::string>> made;  // references stay valid
    for (const auto& [n, dir] : made)
        if (n == name) return dir;
    if (made.empty()) {
        std::atexit(&detail::remove_work_dirs);
        for (int sig : {SIGABRT, SIGINT, SIGTERM, SIGSEGV, SIGBUS}) signal(sig, &detail::remove_and_raise);
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        std::fprintf(stderr, "%s: cannot make a folder %s\n", name, pattern.c_str());
        std::exit(2);
    }
    detail::work_dirs().push_back(buffer.data());
    made.emplace_back(name, buffer.data());
    return made.back().second;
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
    return !benchmark::ReportUnrecognizedArguments(*argc, argv);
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
