// System V semaphore sets inside the process, on virtual time.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/posix/sysv_sem.h"
#include "platform/sys/sys.h"

namespace {

TEST(SysvSem, ASetLocksUnlocksAndTimesOutOnVirtualTime) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    EXPECT_EQ(posix::semget(1234, 1, IPC_CREAT), -1);  // only private sets
    EXPECT_EQ(errno, ENOENT);
    int id = posix::semget(IPC_PRIVATE, 1, IPC_CREAT | 0666);
    ASSERT_GT(id, 0);
    ASSERT_EQ(posix::semctl(id, 0, SETVAL, 1), 0);
    // The set starts at 1, so one down takes it to 0 and a second would have to wait.
    sembuf down{0, -1, SEM_UNDO}, up{0, 1, SEM_UNDO};
    timespec ten{10, 0};
    ASSERT_EQ(posix::semtimedop(id, &down, 1, &ten), 0);
    EXPECT_EQ(posix::semctl(id, 0, GETVAL), 0);
    // Taken: a second lock waits out its time-out in virtual time.
    int64_t before = sys::monotonic_ns();
    EXPECT_EQ(posix::semtimedop(id, &down, 1, &ten), -1);
    EXPECT_EQ(errno, EAGAIN);
    // The wait costs exactly its ten seconds on the virtual clock, so the difference can be tested
    // for equality.
    EXPECT_EQ(sys::monotonic_ns() - before, 10 * sys::kNsPerSec);
    // With no time-out given, IPC_NOWAIT is what makes this call return at once instead of
    // blocking on the taken semaphore.
    sembuf nowait{0, -1, IPC_NOWAIT};
    EXPECT_EQ(posix::semtimedop(id, &nowait, 1, nullptr), -1);
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_EQ(posix::semtimedop(id, &up, 1, &ten), 0);
    EXPECT_EQ(posix::semctl(id, 0, GETVAL), 1);
    ASSERT_EQ(posix::semctl(id, 0, IPC_RMID), 0);
    // A removed set is reported as EINVAL, which tells it apart from the EAGAIN of a taken one.
    EXPECT_EQ(posix::semtimedop(id, &down, 1, &ten), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(posix::semctl(-1, 0, SETVAL, 1), -1);
}

}  // namespace
