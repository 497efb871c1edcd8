// A device's work due at a later instant (sys::DeviceAction): on virtual time the thread whose
// wait moves the clock there does it in place of the device's thread, at that instant and
// once; the device's thread does it where that cannot be, and on real time.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/sys/sys.h"

namespace device_action_test {
namespace {

constexpr int64_t kFrameNs = 270000;  // a frame's bus time

// A device with a thread of its own that ends each frame after its bus time, and an action
// that ends it on the thread that waits for it. Its state is the mutex's; the frames done and
// the trace are written by the one thread that runs at a time.
struct Device final : sys::DeviceAction {
    sys::Mutex mutex;
    bool pending = false;
    int64_t due = 0;
    bool stop = false;
    bool refuse = false;  // may_run_here says no
    sys::WaitQueue work;  // the device's thread waits here
    sys::WaitQueue done;  // the requester waits here for its frame
    std::atomic<int> frames_done{0};
    std::atomic<int> woke{0};  // the device's thread's wake-ups
    std::vector<int64_t> ended_at;
    std::vector<sys::ThreadHandle> ended_on;
    std::string* trace = nullptr;
    sys::ThreadHandle thread = nullptr;

    // Under the mutex: a frame starts now and ends after its bus time.
    void start_locked() {
        pending = true;
        due = sys::monotonic_ns() + kFrameNs;
    }
    void start() {
        {
            std::lock_guard<sys::Mutex> guard(mutex);
            start_locked();
        }
        sys::KernelLock lock = sys::kernel_lock();
        work.wake_one_at(lock, due, this);
    }
    // Ends the frame when it is still pending; the one who ends it tells the requester.
    void end_frame() {
        {
            std::lock_guard<sys::Mutex> guard(mutex);
            if (!pending) return;
            pending = false;
            ended_at.push_back(sys::monotonic_ns());
            ended_on.push_back(sys::thread_self());
            if (trace != nullptr) *trace += 'D';
        }
        frames_done.fetch_add(1);
        sys::KernelLock lock = sys::kernel_lock();
        done.wake_all(lock);
    }
    bool may_run_here() override { return !refuse; }
    void run() override { end_frame(); }

    static void* main(void* p) {
        auto* d = static_cast<Device*>(p);
        for (;;) {
            int64_t until = 0;
            {
                sys::KernelLock lock = sys::kernel_lock();
                for (;;) {
                    {
                        std::lock_guard<sys::Mutex> guard(d->mutex);
                        if (d->stop) return nullptr;
                        if (d->pending) {
                            until = d->due;
                            break;
                        }
                    }
                    d->work.wait(lock);
                    d->woke.fetch_add(1);
                }
            }
            sys::sleep_until_ns(until);
            d->end_frame();
        }
    }
    void start_thread() {
        sys::ThreadAttr attr;
        attr.name = "test-device";
        attr.role = sys::ThreadRole::Device;
        ASSERT_EQ(sys::thread_create(&thread, attr, main, this), 0);
    }
    void stop_thread() {
        {
            std::lock_guard<sys::Mutex> guard(mutex);
            stop = true;
        }
        {
            sys::KernelLock lock = sys::kernel_lock();
            work.wake_all(lock);
        }
        ASSERT_EQ(sys::thread_join(thread), 0);
    }
};

enum class Hold { Nothing, AMutex, AWakeOfTheDevice };

// The requester starts `frames` frames one after the other, each once the last has ended,
// and waits for each in the device's queue: holding a Mutex meanwhile, or after waking the
// device's thread for the frame, as asked.
struct Requester {
    Requester(Device* d, int n, Hold h = Hold::Nothing) : device(d), frames(n), hold(h) {}
    Device* device;
    int frames;
    Hold hold;
    std::vector<int64_t> started_at;
    sys::ThreadHandle self = nullptr;

    static void* main(void* p) {
        auto* r = static_cast<Requester*>(p);
        r->self = sys::thread_self();
        sys::Mutex held;
        for (int i = 0; i < r->frames; ++i) {
            if (r->hold == Hold::AMutex) held.lock();
            r->started_at.push_back(sys::monotonic_ns());
            r->device->start();
            if (r->hold == Hold::AWakeOfTheDevice) {
                sys::KernelLock lock = sys::kernel_lock();
                r->device->work.wake_one(lock);
            }
            {
                sys::KernelLock lock = sys::kernel_lock();
                while (r->device->frames_done.load() < i + 1) r->device->done.wait(lock);
            }
            if (r->hold == Hold::AMutex) held.unlock();
        }
        return nullptr;
    }
};

class DeviceActions : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        sys::set_schedule(sys::Schedule{});
    }
};

struct WhereCase {
    const char* name;
    bool refuse;
    Hold hold;
    bool on_requester;  // the frames end on the requester's thread, not the device's
};

TEST_F(DeviceActions, EachFrameEndsOnceAtItsInstantOnTheBlockingThreadWhereItMay) {
    const WhereCase cases[] = {
        {"the requester ends the frames", false, Hold::Nothing, true},
        {"the action refused", true, Hold::Nothing, false},
        {"the requester holds a Mutex", false, Hold::AMutex, false},
        {"the device's thread woken for the frame", false, Hold::AWakeOfTheDevice, false},
    };
    constexpr int kFrames = 20;
    for (const WhereCase& c : cases) {
        SCOPED_TRACE(c.name);
        sys::AttachThread attach;
        Device device;
        device.refuse = c.refuse;
        device.start_thread();
        Requester requester(&device, kFrames, c.hold);
        sys::ThreadHandle handle;
        ASSERT_EQ(sys::thread_create(&handle, {}, Requester::main, &requester), 0);
        ASSERT_EQ(sys::thread_join(handle), 0);
        device.stop_thread();
        ASSERT_EQ(device.frames_done.load(), kFrames);
        ASSERT_EQ(device.ended_at.size(), size_t(kFrames)) << "every frame ends once";
        for (int i = 0; i < kFrames; ++i) {
            EXPECT_EQ(device.ended_at[size_t(i)] - requester.started_at[size_t(i)], kFrameNs) << "frame " << i;
            EXPECT_EQ(device.ended_on[size_t(i)], c.on_requester ? requester.self : device.thread) << "frame " << i;
        }
        // Its stop wakes it once more.
        if (c.on_requester) {
            EXPECT_EQ(device.woke.load(), 1) << "the device's thread slept through every frame";
        } else {
            EXPECT_GE(device.woke.load(), kFrames) << "the device's thread woke for each frame";
        }
    }
}

// A sleeper whose sleep ends near a frame's end, and what it saw.
struct Sleeper {
    int64_t until;
    std::string* trace;
    static void* main(void* p) {
        auto* s = static_cast<Sleeper*>(p);
        sys::sleep_until_ns(s->until);
        *s->trace += 'S';
        sys::sleep_until_ns(s->until + 10 * kFrameNs);
        return nullptr;
    }
};

struct OrderCase {
    const char* name;
    int64_t sleep_ends;  // after the frame's start
    const char* trace;
};

// A deadline of the same instant ends with the frame: the device's thread ends the frame then,
// before the sleeper (it ranks above every task), as it did before any action, though the
// frame's deadline came first; one earlier or later keeps its place.
TEST_F(DeviceActions, AFrameEndsInOrderWithTheDeadlinesOfItsInstant) {
    const OrderCase cases[] = {
        {"a sleep ending before", kFrameNs - 1, "SD"},
        {"a sleep ending at the same instant", kFrameNs, "DS"},
        {"a sleep ending after", kFrameNs + 1, "DS"},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        sys::AttachThread attach;
        std::string trace;
        Device device;
        device.trace = &trace;
        device.start_thread();
        sys::sleep_ns(1000000);
        const int64_t started_at = sys::monotonic_ns();
        device.start();
        Sleeper sleeper{started_at + c.sleep_ends, &trace};
        sys::ThreadHandle sleeper_handle;
        ASSERT_EQ(sys::thread_create(&sleeper_handle, {}, Sleeper::main, &sleeper), 0);
        {
            sys::KernelLock lock = sys::kernel_lock();
            while (device.frames_done.load() < 1) device.done.wait(lock);
        }
        ASSERT_EQ(sys::thread_join(sleeper_handle), 0);
        device.stop_thread();
        EXPECT_EQ(trace, c.trace);
        ASSERT_EQ(device.ended_at.size(), 1u);
        EXPECT_EQ(device.ended_at[0], started_at + kFrameNs);
        if (c.sleep_ends == kFrameNs) {
            EXPECT_EQ(device.ended_on[0], device.thread) << "the instant's deadlines end together";
        }
    }
}

// On real time the device's thread sleeps through the bus time and ends each frame, once,
// no earlier than its instant.
TEST(DeviceActionsOnRealTime, TheDevicesThreadEndsEachFrameOnceAtItsInstant) {
    sys::set_time_mode(sys::TimeMode::Real);
    Device device;
    device.start_thread();
    constexpr int kFrames = 5;
    Requester requester(&device, kFrames);
    sys::ThreadHandle handle;
    ASSERT_EQ(sys::thread_create(&handle, {}, Requester::main, &requester), 0);
    ASSERT_EQ(sys::thread_join(handle), 0);
    device.stop_thread();
    ASSERT_EQ(device.ended_at.size(), size_t(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_GE(device.ended_at[size_t(i)] - requester.started_at[size_t(i)], kFrameNs) << "frame " << i;
        EXPECT_EQ(device.ended_on[size_t(i)], device.thread) << "frame " << i;
    }
    sys::set_time_mode(sys::TimeMode::Virtual);
}

}  // namespace
}  // namespace device_action_test
