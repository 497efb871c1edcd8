// Event-loop threads and the device I/O worker: posted callbacks in their rounds, posts to
// an ended thread, one job per descriptor at a time, ready steps that end a job at once,
// listening jobs, synchronous calls and the worker's stop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "connect/hdmi/extension/sources/self_thread.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace self_thread_test {

// A device whose descriptor becomes readable when the test says so, and stops being so
// when it is read: a completion record waiting.
struct Ready {
    std::atomic<int> records{0};
    posix::File* file = nullptr;
};
class ReadyFile : public posix::File {
public:
    explicit ReadyFile(Ready* r) : r_(r) { r_->file = this; }
    ssize_t read(void*, size_t) override {
        if (r_->records.load() == 0) return -EAGAIN;
        --r_->records;
        return 1;
    }
    short poll_events() override { return r_->records.load() > 0 ? POLLIN : 0; }
    int release() override {
        r_->file = nullptr;
        return 0;
    }

private:
    Ready* r_;
};
class ReadyDevice : public posix::Device {
public:
    int open(int, std::unique_ptr<posix::File>* out) override {
        out->reset(new ReadyFile(&ready));
        return 0;
    }
    void complete() {
        ++ready.records;
        if (ready.file != nullptr) ready.file->changed();
    }
    Ready ready;
};

template <typename Pred>
bool wait_until(Pred pred, int ms = 5000) {
    for (int i = 0; i < ms && !pred(); ++i) sys::sleep_ns(1000000);
    return pred();
}

struct Log {
    std::mutex lock;
    std::vector<std::string> lines;
    void add(const std::string& s) {
        std::lock_guard<std::mutex> l(lock);
        lines.push_back(s);
    }
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> l(lock);
        return lines;
    }
};
Log* heard = nullptr;

class SelfThread : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name());
        heard = new Log;
        ASSERT_EQ(sthread_init(), 0);
        posix::register_node("/dev/test_ready", &device_);
        fd_ = posix::open("/dev/test_ready", O_RDONLY);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        io_worker_stop();
        posix::close(fd_);
        posix::unregister_node("/dev/test_ready");
        sthread_fini();
        delete heard;
        heard = nullptr;
    }
    sys::AttachThread attach_;
    ReadyDevice device_;
    int fd_ = -1;
};

// A loop thread that serves until told to end.
std::atomic<bool> g_end{false};
void serve(void*) {
    sthread_mark_running(sthread_current());
    while (!g_end.load()) sthread_run_once(10);
}

void note(uintptr_t text, uintptr_t, uintptr_t, uintptr_t) { heard->add(reinterpret_cast<const char*>(text)); }

TEST_F(SelfThread, PostedCallbacksRunInTheirRoundAndAPostAfterTheEndIsRefused) {
    // A callback that posts another: the second runs in the next round, which does not wait.
    static std::atomic<int> rounds{0};
    rounds = 0;
    sthread* t = nullptr;
    ASSERT_EQ(sthread_create(&t, [](void*) {
                  sthread_mark_running(sthread_current());
                  // The first round waits for the posts, each round after it counts.
                  while (heard->get().size() < 3) {
                      sthread_run_once(-1);
                      ++rounds;
                  }
              },
                             STHREAD_JOINABLE, nullptr, "loop"),
              0);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(sthread_name(t), "loop");
    ASSERT_EQ(sthread_post(t, note, uintptr_t("one"), 0, 0, 0), 0);
    ASSERT_EQ(sthread_post(t, [](uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
                  heard->add("two");
                  sthread_post(sthread_current(), note, uintptr_t("three"), 0, 0, 0);
              },
                           0, 0, 0, 0),
              0);
    ASSERT_EQ(sthread_join(t), 0);
    EXPECT_EQ(heard->get(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_GE(rounds.load(), 2);
    // The thread has ended: a post is refused and nothing runs.
    EXPECT_EQ(sthread_post(t, note, uintptr_t("late"), 0, 0, 0), STHREAD_EBADF);
    EXPECT_EQ(heard->get().size(), 3u);
    EXPECT_EQ(sthread_post(nullptr, note, uintptr_t("none"), 0, 0, 0), STHREAD_EBADF);
    EXPECT_EQ(sthread_join(nullptr), STHREAD_EFAIL);
}

TEST_F(SelfThread, ThreadsThatAreNotJoinableEndByThemselves) {
    static std::atomic<int> ran{0};
    ran = 0;
    sthread* none = reinterpret_cast<sthread*>(1);
    ASSERT_EQ(sthread_create(&none, [](void*) { ++ran; }, STHREAD_NO_QUEUE, nullptr, "no queue"), 0);
    EXPECT_EQ(none, nullptr);  // no handle without a queue
    ASSERT_TRUE(wait_until([] { return ran.load() == 1; }));
    g_end = false;
    sthread* loose = nullptr;
    ASSERT_EQ(sthread_create(&loose, serve, 0, nullptr, "loose"), 0);
    ASSERT_NE(loose, nullptr);
    ASSERT_EQ(sthread_post(loose, note, uintptr_t("served"), 0, 0, 0), 0);
    ASSERT_TRUE(wait_until([] { return heard->get().size() == 1; }));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sthread_join(loose), 0);  // refused: it stays as it is
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "trying to join on a non-joinable thread\n");
    ASSERT_EQ(sthread_post(loose, note, uintptr_t("still served"), 0, 0, 0), 0);
    ASSERT_TRUE(wait_until([] { return heard->get().size() == 2; }));
    g_end = true;  // it ends and frees itself; sthread_fini reaps its thread
    ASSERT_TRUE(wait_until([&] { return sthread_post(loose, note, uintptr_t("late"), 0, 0, 0) == STHREAD_EBADF; }));
}

// ---- the worker ----------------------------------------------------------------------------------

struct Request {
    const char* name;
    int readyResult;
    std::atomic<int> performed{0};
};
int ready_of(void* c) {
    auto* r = static_cast<Request*>(c);
    heard->add(std::string("ready ") + r->name);
    return r->readyResult;
}
int read_record(void* c) {
    auto* r = static_cast<Request*>(c);
    ++r->performed;
    heard->add(std::string("read ") + r->name);
    return 0;
}
int g_fd = -1;
int read_from_device(void* c) {
    uint8_t b = 0;
    int n = int(posix::read(g_fd, &b, 1));
    read_record(c);
    return n == 1 ? 0 : STHREAD_EFAIL;
}
void completed(void* c, int result) {
    heard->add(std::string("done ") + static_cast<Request*>(c)->name + " " + std::to_string(result));
}

TEST_F(SelfThread, TwoJobsOnOneDescriptorRunInTurnAndAReadyFailureEndsAJobAtOnce) {
    g_fd = fd_;
    ASSERT_EQ(io_worker_start(), 0);
    EXPECT_EQ(io_worker_start(), STHREAD_EFAIL);
    Request first{"first", 0}, second{"second", 0}, refused{"refused", STHREAD_EFAIL};
    ASSERT_EQ(io_worker_submit(fd_, read_from_device, completed, &first, ready_of), 0);
    ASSERT_EQ(io_worker_submit(fd_, read_from_device, completed, &second, ready_of), 0);
    EXPECT_EQ(io_worker_submit(fd_, read_from_device, nullptr, &second, ready_of), STHREAD_EBADF);
    ASSERT_TRUE(wait_until([] { return heard->get().size() >= 1; }));
    sys::sleep_ns(20000000);
    // The second waits behind the first: its ready step has not run.
    EXPECT_EQ(heard->get(), (std::vector<std::string>{"ready first"}));
    device_.complete();
    ASSERT_TRUE(wait_until([] { return heard->get().size() >= 4; }));
    EXPECT_EQ(heard->get(), (std::vector<std::string>{"ready first", "read first", "ready second", "done first 0"}));
    device_.complete();
    ASSERT_TRUE(wait_until([] { return heard->get().size() >= 6; }));
    EXPECT_EQ(heard->get()[4], "read second");
    EXPECT_EQ(heard->get()[5], "done second 0");
    // A ready step that fails: its value is the completion's, the descriptor untouched.
    ASSERT_EQ(io_worker_submit(fd_, read_from_device, completed, &refused, ready_of), 0);
    ASSERT_TRUE(wait_until([] { return heard->get().size() >= 8; }));
    EXPECT_EQ(heard->get()[6], "ready refused");
    EXPECT_EQ(heard->get()[7], "done refused -5");
    EXPECT_EQ(refused.performed.load(), 0);
}

TEST_F(SelfThread, AStoppedWorkerFailsItsWaitingJobAndRefusesNewOnes) {
    g_fd = fd_;
    // Jobs of a loop thread: their completions run on that thread.
    static sthread* bridge = nullptr;
    static std::atomic<int> onBridge{0};
    onBridge = 0;
    g_end = false;
    ASSERT_EQ(sthread_create(&bridge, serve, STHREAD_JOINABLE, nullptr, "bridge"), 0);
    ASSERT_EQ(io_worker_start(), 0);
    static Request waiting{"waiting", 0};
    ASSERT_EQ(sthread_post(bridge, [](uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
                  io_worker_submit(g_fd, read_from_device, [](void* c, int r) {
                      if (sthread_current() == bridge) ++onBridge;
                      completed(c, r);
                  }, &waiting, ready_of);
              },
                           0, 0, 0, 0),
              0);
    ASSERT_TRUE(wait_until([] { return heard->get().size() >= 1; }));
    EXPECT_EQ(io_worker_stop(), 0);
    ASSERT_TRUE(wait_until([] { return heard->get().size() >= 2; }));
    EXPECT_EQ(heard->get()[1], "done waiting -5");
    EXPECT_EQ(onBridge.load(), 1);
    EXPECT_EQ(waiting.performed.load(), 0);
    EXPECT_EQ(io_worker_stop(), STHREAD_EFAIL);
    Request late{"late", 0};
    EXPECT_EQ(io_worker_submit(fd_, read_from_device, completed, &late, ready_of), STHREAD_EFAIL);
    EXPECT_EQ(io_worker_call(fd_, read_from_device, &late, ready_of), STHREAD_EFAIL);
    EXPECT_EQ(io_worker_unlisten(fd_), STHREAD_EFAIL);
    g_end = true;
    ASSERT_EQ(sthread_join(bridge), 0);
}

TEST_F(SelfThread, AListeningJobCompletesOnEachRecordUntilUnlistenedAndACallWaitsForItsRecord) {
    g_fd = fd_;
    ASSERT_EQ(io_worker_start(), 0);
    Request events{"event", 0};
    ASSERT_EQ(io_worker_listen(fd_, read_from_device, completed, &events), 0);
    for (int i = 1; i <= 3; ++i) {
        device_.complete();
        ASSERT_TRUE(wait_until([&] { return events.performed.load() == i; })) << i;
    }
    ASSERT_EQ(io_worker_unlisten(fd_), 0);
    // A job behind the unlisten on the worker's queue: once it is done, so is the unlisten.
    Request fence{"fence", 1};
    ASSERT_EQ(io_worker_submit(fd_, read_from_device, completed, &fence, ready_of), 0);
    ASSERT_TRUE(wait_until([] {
        for (const std::string& l : heard->get()) {
            if (l == "done fence 1") return true;
        }
        return false;
    }));
    device_.complete();
    sys::sleep_ns(20000000);
    EXPECT_EQ(events.performed.load(), 3);
    // A synchronous call: the ready step starts the operation, the call returns once the
    // record was read (the record left by the last complete()).
    Request call{"call", 0};
    EXPECT_EQ(io_worker_call(fd_, read_from_device, &call, ready_of), 0);
    EXPECT_EQ(call.performed.load(), 1);
    Request failing{"failing", STHREAD_EBADF};
    EXPECT_EQ(io_worker_call(fd_, read_from_device, &failing, ready_of), STHREAD_EBADF);
    EXPECT_EQ(failing.performed.load(), 0);
}

TEST(SelfThreadErrors, ErrnoValuesMapToTheModulesCodes) {
    const std::pair<int, int> table[] = {{EINTR, -15}, {EAGAIN, -15}, {EIO, -5},   {EFAULT, -5},  {EINVAL, -5},
                                         {ENFILE, -5}, {EBADF, -7},   {EISDIR, -45}, {EMFILE, -40}, {EFBIG, -51},
                                         {ENOSPC, -48}, {EPERM, -9999}};
    for (const auto& [e, code] : table) EXPECT_EQ(sthread_map_errno(e), code) << e;
}

}  // namespace self_thread_test
