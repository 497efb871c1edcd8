// System V message queues: what a process makes goes with it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/sysv_queue.h"
#include "platform/sys/process_end.h"

namespace {

// A child makes a private queue, a keyed one and finds one the parent made, writes their ids
// into the pipe and ends by `how`; the parent then sees which are left.
void RunChild(int how, int pipe_out, key_t key, key_t parents_key) {
    int ids[3] = {posix::msgget(IPC_PRIVATE, IPC_CREAT | 0600), posix::msgget(key, IPC_CREAT | 0600),
                  posix::msgget(parents_key, IPC_CREAT | 0600)};
    if (::write(pipe_out, ids, sizeof ids) != static_cast<ssize_t>(sizeof ids)) _exit(3);
    if (how == 0) std::exit(0);
    if (how == 2) std::quick_exit(0);  // as a test program ends
    sys::end_process(0);
}

bool Exists(int id) {
    msqid_ds info{};
    return posix::msgctl(id, IPC_STAT, &info) == 0;
}

TEST(SysvQueue, TheQueuesAProcessMadeGoAtItsEndAndOthersStay) {
    key_t parents_key = 0x5A000000 | (::getpid() & 0xFFFF);
    int parents = posix::msgget(parents_key, IPC_CREAT | IPC_EXCL | 0600);
    ASSERT_GE(parents, 0) << errno;
    for (int how : {0, 1, 2}) {
        SCOPED_TRACE(how == 0 ? "exit" : how == 1 ? "end_process" : "quick_exit");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        key_t key = 0x5B000000 | (::getpid() & 0xFFFF) << 4 | how;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            RunChild(how, fds[1], key, parents_key);
        }
        ::close(fds[1]);
        int ids[3] = {-1, -1, -1};
        ASSERT_EQ(::read(fds[0], ids, sizeof ids), static_cast<ssize_t>(sizeof ids));
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_GE(ids[0], 0);
        ASSERT_GE(ids[1], 0);
        EXPECT_EQ(ids[2], parents) << "the parent's queue is found, not made";
        EXPECT_FALSE(Exists(ids[0])) << "the private queue";
        EXPECT_FALSE(Exists(ids[1])) << "the keyed queue the child made";
        EXPECT_TRUE(Exists(parents)) << "the queue it only found";
    }
    // One removed before the end is not removed again (nor anything reusing its id).
    int id = posix::msgget(IPC_PRIVATE, IPC_CREAT | 0600);
    ASSERT_GE(id, 0);
    EXPECT_EQ(posix::msgctl(id, IPC_RMID, nullptr), 0);
    EXPECT_EQ(posix::msgctl(parents, IPC_RMID, nullptr), 0);
}

}  // namespace
