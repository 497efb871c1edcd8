// The I2C controller driver over the simulated controller: how messages become frames,
// what each fault of the bus or the controller gives, and queued transfers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/corehub/i2c_qiru.h"
#include "platform/klib/host.h"
#include "platform/sys/sys.h"
#include "sim/i2c/i2c.h"

namespace {

constexpr uint8_t kDevice = 0x39;

class I2cController : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        klib::set_console_loglevel(0);
        sim::i2c::install();
        sim::i2c::attach(kDevice, &target_);
        load("timeout=100");  // a frame takes well under a millisecond; short waits keep the process's clock low
    }
    void TearDown() override {
        EXPECT_EQ(klib::rmmod("corehub_drv"), 0);
        sim::i2c::install();  // the next case starts from a clean controller
    }

    // The controller's row alone, under corehub_drv's name so that its parameter applies.
    void load(const std::string& parameters) {
        ASSERT_EQ(klib::insmod(klib::ModuleRef{"corehub_drv", i2c_qiru_init, i2c_qiru_exit}, parameters), 0);
    }

    static i2c_msg write_msg(uint8_t* buf, uint16_t len, uint16_t addr = kDevice) { return i2c_msg{addr, 0, len, buf}; }
    static i2c_msg read_msg(uint8_t* buf, uint16_t len, uint16_t addr = kDevice) { return i2c_msg{addr, I2C_M_RD, len, buf}; }

    sys::AttachThread attach_;
    sim::i2c::RegisterTarget target_;
};

TEST_F(I2cController, AWriteTakesAFrameForTheAddressAndFifteenBytesThenSixteenEach) {
    for (uint16_t n : {0, 1, 14, 15, 16, 31, 32, 40}) {
        SCOPED_TRACE("bytes " + std::to_string(n));
        sim::i2c::clear_frames();
        std::vector<uint8_t> data(n + 1u);
        data[0] = 0x10;  // the register pointer
        for (size_t i = 1; i < data.size(); ++i) data[i] = uint8_t(i * 3);
        i2c_msg m = write_msg(data.data(), uint16_t(n));
        EXPECT_EQ(i2c_qiru_xfer(&m, 1, 0), n);
        auto frames = sim::i2c::frames();
        ASSERT_EQ(frames.size(), (n + 1u + 15u) / 16u);
        for (size_t f = 0; f < frames.size(); ++f) {
            bool last = f + 1 == frames.size();
            EXPECT_EQ((frames[f].control & sim::i2c::kCtlStop) != 0, last) << "frame " << f;
            EXPECT_EQ((frames[f].control & sim::i2c::kCtlAddress) != 0, f == 0) << "frame " << f;
            EXPECT_FALSE(frames[f].failed);
        }
        EXPECT_EQ(frames[0].written[0], kDevice << 1);
        for (size_t i = 1; i < n; ++i) EXPECT_EQ(target_.get(uint8_t(0x10 + i - 1)), data[i]) << "register " << i;
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sim::i2c::enable_byte(i), 0) << "enable byte " << i;
}

// The bus keeps its latest frames only: the drivers poll it for as long as the camera runs.
TEST_F(I2cController, TheBusRecordKeepsTheLatestFramesAndDropsTheOldest) {
    sim::i2c::clear_frames();
    // Writes of 16 * 50 - 1 bytes: 50 frames each, the address frame first (a transfer well
    // within the driver's time-out).
    constexpr uint16_t kBytes = 16 * 50 - 1;
    std::vector<uint8_t> data(kBytes + 1u);
    data[0] = 0x10;
    i2c_msg m = write_msg(data.data(), kBytes);
    const size_t transfers = sim::i2c::kFramesKept / 50 + 2;
    for (size_t i = 0; i < transfers; ++i) ASSERT_EQ(i2c_qiru_xfer(&m, 1, 0), kBytes);
    auto frames = sim::i2c::frames();
    ASSERT_EQ(frames.size(), sim::i2c::kFramesKept);
    EXPECT_NE(frames.back().control & sim::i2c::kCtlStop, 0) << "the newest frame is kept";
    // The oldest kept is the frame that many before the end: the address frames fall every 50.
    for (size_t f = 0; f < frames.size(); ++f) {
        size_t number = transfers * 50 - frames.size() + f;
        EXPECT_EQ((frames[f].control & sim::i2c::kCtlAddress) != 0, number % 50 == 0) << "frame " << number;
    }
    sim::i2c::clear_frames();
    uint8_t two[3] = {0x10, 1, 2};
    i2c_msg small = write_msg(two, 2);
    EXPECT_EQ(i2c_qiru_xfer(&small, 1, 0), 2);
    EXPECT_EQ(sim::i2c::frames().size(), 1u);
}

TEST_F(I2cController, AReadAfterTheOffsetIsARepeatedStartWithTheStopOnlyAtTheEnd) {
    for (int i = 0; i < 40; ++i) target_.set(uint8_t(0x20 + i), uint8_t(0xA0 + i));
    uint8_t offset = 0x20;
    uint8_t in[20] = {};
    i2c_msg m[2] = {write_msg(&offset, 1), read_msg(in, sizeof in)};
    EXPECT_EQ(i2c_qiru_xfer(m, 2, 1), 21);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(in[i], uint8_t(0xA0 + i)) << i;
    auto frames = sim::i2c::frames();
    ASSERT_EQ(frames.size(), 4u);  // offset, read address, 16 bytes, 4 bytes
    EXPECT_EQ(frames[0].control & sim::i2c::kCtlStop, 0);
    EXPECT_EQ(frames[1].written, std::vector<uint8_t>{uint8_t(kDevice << 1 | 1)});
    EXPECT_EQ(frames[1].control & sim::i2c::kCtlStop, 0);
    EXPECT_EQ(frames[2].received.size(), 16u);
    EXPECT_EQ(frames[2].control & sim::i2c::kCtlStop, 0);
    EXPECT_EQ(frames[3].received.size(), 4u);
    EXPECT_NE(frames[3].control & sim::i2c::kCtlStop, 0);
    EXPECT_EQ(sim::i2c::register_value(sim::i2c::kTimingA), 12);
    EXPECT_EQ(sim::i2c::register_value(sim::i2c::kTimingB), 4);
}

// Each frame holds the bus for nine clocks a byte (its address byte counted) and one byte's
// more, a frame failed for its acknowledge and its repeat each as long: the transfer takes
// that long on the machine's clock, however the bus model spends it.
TEST_F(I2cController, ATransferTakesItsFramesBusTimeOnTheVirtualClock) {
    struct Case {
        const char* name;
        uint16_t written;  // bytes after the register pointer
        uint16_t read;     // bytes read after it (a second message)
        int speed;
        int failed_acks;
        int64_t ns;
    };
    const Case cases[] = {
        {"register read", 0, 1, 0, 0, (3 + 2 + 2) * 90000},
        {"register read fast", 0, 1, 1, 0, (3 + 2 + 2) * 22500},
        {"write of two frames", 30, 0, 0, 0, (17 + 17) * 90000},
        {"write repeated after a missing acknowledge", 1, 0, 0, 1, 2 * 4 * 90000},
        {"read of two frames", 0, 20, 0, 0, (3 + 2 + 17 + 5) * 90000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data(c.written + 1u, 0x5A);
        data[0] = 0x20;
        std::vector<uint8_t> in(c.read + 1u);
        i2c_msg m[2] = {write_msg(data.data(), uint16_t(c.written + 1)), read_msg(in.data(), c.read)};
        sim::i2c::fail_acks(c.failed_acks);
        const int64_t start = sys::monotonic_ns();
        EXPECT_EQ(i2c_qiru_xfer(m, c.read > 0 ? 2 : 1, c.speed), c.written + 1 + c.read);
        EXPECT_EQ(sys::monotonic_ns() - start, c.ns);
    }
}

TEST_F(I2cController, BadRequestsAndFaultsGiveTheirCodesAndTheNextTransferWorks) {
    struct Case {
        const char* what;
        void (*fault)();
        uint16_t flags;
        uint16_t len;
        int speed;
        uint16_t addr;
        int expected;
        size_t frames;  // frames the bus saw
    };
    const Case cases[] = {
        {"speed 2", [] {}, 0, 2, 2, kDevice, -EINVAL, 0},
        {"read of 0 bytes", [] {}, I2C_M_RD, 0, 0, kDevice, -EINVAL, 0},
        {"ten-bit address", [] {}, I2C_M_TEN, 2, 0, kDevice, -ENOSYS, 0},
        {"no start", [] {}, I2C_M_NOSTART, 2, 0, kDevice, -ENOSYS, 0},
        {"bus not idle", [] { sim::i2c::set_bus_state(1); }, 0, 2, 0, kDevice, -EIO, 0},
        {"enable not confirmed", [] { sim::i2c::refuse_enable(true); }, 0, 2, 0, kDevice, -EFAULT, 0},
        {"control stays write-pending", [] { sim::i2c::stick_pending(sim::i2c::kControl, true); }, 0, 2, 0, kDevice, -1, 0},
        {"count differs", [] { sim::i2c::wrong_count(1); }, 0, 2, 0, kDevice, -EFAULT, 1},
        {"three missing acks", [] { sim::i2c::fail_acks(3); }, 0, 2, 0, kDevice, 2, 4},
        {"four missing acks", [] { sim::i2c::fail_acks(4); }, 0, 2, 0, kDevice, -ENODEV, 4},
        {"no such device", [] {}, 0, 2, 0, 0x50, -ENODEV, 4},
        {"a frame that never ends", [] { sim::i2c::hang_frames(1); }, 0, 2, 0, kDevice, -EBUSY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::i2c::clear_frames();
        c.fault();
        uint8_t data[3] = {0x40, 1, 2};
        i2c_msg m{c.addr, c.flags, c.len, data};
        int64_t start = sys::monotonic_ns();
        EXPECT_EQ(i2c_qiru_xfer(&m, 1, c.speed), c.expected);
        EXPECT_EQ(sim::i2c::frames().size(), c.frames);
        if (c.expected == -EBUSY) {
            EXPECT_GE(sys::monotonic_ns() - start, 100 * 1000000LL);
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(sim::i2c::enable_byte(i), 0);
        sim::i2c::set_bus_state(sim::i2c::kBusIdle);
        sim::i2c::refuse_enable(false);
        sim::i2c::stick_pending(sim::i2c::kControl, false);
        sim::i2c::hang_frames(0);
        i2c_msg good = write_msg(data, 3);
        EXPECT_EQ(i2c_qiru_xfer(&good, 1, 0), 3);
    }
    EXPECT_EQ(i2c_qiru_xfer(nullptr, 1, 0), -EINVAL);
    uint8_t byte = 0;
    i2c_msg none = write_msg(&byte, 1);
    EXPECT_EQ(i2c_qiru_xfer(&none, 0, 0), 0);
}

TEST_F(I2cController, ATimeOutOfZeroEndsEveryTransferBusy) {
    EXPECT_EQ(klib::rmmod("corehub_drv"), 0);
    load("timeout=0");
    uint8_t data[2] = {0x40, 7};
    i2c_msg m = write_msg(data, 2);
    EXPECT_EQ(i2c_qiru_xfer(&m, 1, 0), -EBUSY);
    sys::sleep_ns(10 * 1000000LL);  // the frame's late end changes nothing
    EXPECT_EQ(klib::rmmod("corehub_drv"), 0);
    load("timeout=100");
    EXPECT_EQ(i2c_qiru_xfer(&m, 1, 0), 2);
}

struct AsyncResult {
    sys::WaitQueue changed;
    std::vector<int> results;
};

void async_done(void* arg, int result) {
    auto* r = static_cast<AsyncResult*>(arg);
    sys::KernelLock lock = sys::kernel_lock();
    r->results.push_back(result);
    r->changed.wake_all(lock);
}

// Waits (virtual time) until `count` callbacks have come.
void wait_results(AsyncResult& r, size_t count) {
    sys::KernelLock lock = sys::kernel_lock();
    while (r.results.size() < count) ASSERT_TRUE(r.changed.wait(lock, sys::monotonic_ns() + 1000000000LL));
}

TEST_F(I2cController, QueuedTransfersRunInOrderOnTheThreadAndAnExitEndsTheRestShutDown) {
    AsyncResult r;
    uint8_t a[3] = {0x50, 1, 2};
    uint8_t b[2] = {0x60, 3};
    i2c_msg ma = write_msg(a, 3);
    i2c_msg mb = write_msg(b, 2, 0x51);  // nobody there
    EXPECT_EQ(i2c_qiru_xfer_async(nullptr, 1, 0, async_done, &r), -EINVAL);
    EXPECT_EQ(i2c_qiru_xfer_async(&ma, 1, 0, nullptr, &r), -EINVAL);
    ASSERT_EQ(i2c_qiru_xfer_async(&ma, 1, 0, async_done, &r), 0);
    ASSERT_EQ(i2c_qiru_xfer_async(&mb, 1, 0, async_done, &r), 0);
    {
        sys::KernelLock lock = sys::kernel_lock();
        while (r.results.size() < 2) ASSERT_TRUE(r.changed.wait(lock, sys::monotonic_ns() + 1000000000LL));
    }
    EXPECT_EQ(r.results, (std::vector<int>{3, -ENODEV}));
    EXPECT_EQ(target_.get(0x50), 1);

    // A transfer that hangs holds the thread; the ones behind it never run once the driver
    // exits, and their owners hear so before the exit returns.
    sim::i2c::hang_frames(1);
    r.results.clear();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(i2c_qiru_xfer_async(&ma, 1, 0, async_done, &r), 0);
    sys::sleep_ns(50 * 1000000LL);
    EXPECT_EQ(klib::rmmod("corehub_drv"), 0);
    EXPECT_EQ(r.results, (std::vector<int>{-EBUSY, -ESHUTDOWN, -ESHUTDOWN}));
    load("timeout=100");
}

// A suspend lets the transfer under way end and keeps the ones behind it, and those queued
// while suspended, for the resume: every owner gets its callback (a connection whose
// transfer was lost would stay busy for good).
TEST_F(I2cController, TransfersQueuedAcrossASuspendRunAfterTheResume) {
    AsyncResult r;
    uint8_t a[3] = {0x50, 4, 5};
    uint8_t b[2] = {0x52, 6};
    i2c_msg ma = write_msg(a, 3);
    i2c_msg mb = write_msg(b, 2);
    sim::i2c::hang_frames(1);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(i2c_qiru_xfer_async(&ma, 1, 0, async_done, &r), 0);
    ASSERT_EQ(klib::suspend_devices(), 0);
    ASSERT_EQ(i2c_qiru_xfer_async(&mb, 1, 0, async_done, &r), 0);
    sys::sleep_ns(50 * 1000000LL);
    EXPECT_LE(r.results.size(), 1u);  // nothing runs while suspended
    ASSERT_EQ(klib::resume_devices(), 0);
    wait_results(r, 4);
    EXPECT_EQ(r.results, (std::vector<int>{-EBUSY, 3, 3, 2}));
    EXPECT_EQ(target_.get(0x50), 4);
    EXPECT_EQ(target_.get(0x52), 6);
}

TEST_F(I2cController, SuspendHoldsTransfersBackAndResumeRestartsTheQueue) {
    ASSERT_EQ(klib::suspend_devices(), 0);
    ASSERT_EQ(klib::resume_devices(), 0);
    AsyncResult r;
    uint8_t a[2] = {0x70, 9};
    i2c_msg ma = write_msg(a, 2);
    ASSERT_EQ(i2c_qiru_xfer_async(&ma, 1, 0, async_done, &r), 0);
    {
        sys::KernelLock lock = sys::kernel_lock();
        while (r.results.empty()) ASSERT_TRUE(r.changed.wait(lock, sys::monotonic_ns() + 1000000000LL));
    }
    EXPECT_EQ(r.results, std::vector<int>{2});
    EXPECT_EQ(target_.get(0x70), 9);
}

}  // namespace
