#include "cmake/folder_watch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The watcher: a shell in a session of its own that puts a background job in its place and
// ends, so the job is nobody's child (killing the program's process tree leaves it running,
// and no test that waits for its own children meets it). The job reads the pipe, which ends
// when every holder of its write end (the program and its forked children) has ended, then
// removes the folder. It is spawned, not forked: a fork of a program under the sanitizers
// copies the page tables of its whole memory and makes every later write to a page touched
// before it a copy-on-write fault, a tenth of a short case's time.
constexpr const char* kWatcherScript = "{ cat <&3 >/dev/null; rm -rf -- \"$1\"; } &";

bool start_watcher(int read_end, const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init(&actions) != 0) return false;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // Off the program's output, so that whoever reads it (CTest) does not wait for the job.
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, read_end, 3);  // 3 is open in the shell alone
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string script(kWatcherScript);
    char* const arguments[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), script.data(),
                               const_cast<char*>("camera-folder-watcher"), const_cast<char*>(folder.c_str()),
                               nullptr};
    pid_t shell = -1;
    int error = ::posix_spawn(&shell, "/bin/sh", &actions, &attributes, arguments, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (error != 0) return false;
    int status = 0;
    while (::waitpid(shell, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool camera_watch_folder(const std::string& folder) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
    // The read end is moved above 3, where the watcher's shell finds it, so that the copy to
    // 3 is a real one (which leaves it open in the shell).
    int read_end = ::fcntl(pipe_ends[0], F_DUPFD_CLOEXEC, 10);
    ::close(pipe_ends[0]);
    const bool watched = read_end >= 0 && start_watcher(read_end, folder);
    if (read_end >= 0) ::close(read_end);
    // The write end stays open until the process ends (closed on exec: a program it starts
    // does not hold the folder).
    if (!watched) ::close(pipe_ends[1]);
    return watched;
}
