// The vendor function as the service software and a USB host see it: blocking send and
// receive through the bounce buffers or physical memory, refusals, unplug, a signal, and
// the take-over by vendor request.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "drivers/usbg/usbg_ldisc.h"
#include "drivers/usbg/usbg_sen.h"
#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "platform/klib/tty.h"
#include "platform/klib/usb_port.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

using klib::usb::Event;

constexpr uint32_t kStartCode = 0x5800;
constexpr uint32_t kStopCode = 0x5801;
constexpr uint32_t kVendorCode = 0x5807;
constexpr int64_t kMs = 1000000;

// One blocking transfer on a thread of its own.
struct Transfer {
    int fd = -1;
    unsigned long number = 0;
    usbg_sen_xfer record{};
    std::atomic<int> rc{1};  // 1 while it runs
    std::atomic<task_struct*> task{nullptr};
    sys::ThreadHandle thread;

    void start(int on, unsigned long request, void* data, int32_t length, uint32_t flags = 0) {
        fd = on;
        number = request;
        record = {data, length, flags};
        ASSERT_EQ(sys::thread_create(&thread, {}, [](void* p) -> void* {
            auto* t = static_cast<Transfer*>(p);
            t->task = klib::current_task();
            t->rc = posix::ioctl(t->fd, t->number, &t->record) == 0 ? 0 : -errno;
            return nullptr;
        }, this), 0);
        sys::sleep_ns(5 * kMs);
    }
    void join() { sys::thread_join(thread); }
};

class VendorFunction : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name());
        klib::set_console_loglevel(0);
        klib::usb::clear_events();
        ASSERT_EQ(init_usbg_sen(), 0);
        fd_ = posix::open(USBG_SEN_SE_NODE, O_RDWR);
        ASSERT_GE(fd_, 0);
    }

    void TearDown() override {
        klib::usb::disconnect();
        if (fd_ >= 0) posix::close(fd_);
        exit_usbg_sen();
        klib::usb::clear_events();
    }

    int register_function(int ids = 1) {
        usbg_probe_info probe{};
        probe.owner = 0x53454E00;
        uint32_t start = kStartCode, stop = kStopCode, vendor = kVendorCode;
        std::memcpy(&probe.words[0], &start, 4);
        std::memcpy(&probe.words[4], &stop, 4);
        std::memcpy(&probe.words[28], &vendor, 4);
        static uint16_t id_table[2] = {0xFF00, 0xFF01};
        probe.ids = id_table;
        probe.id_count = uint8_t(ids);
        probe.notify = reinterpret_cast<uint32_t*>(vendor_table_);
        probe.notify_length = sizeof vendor_table_;
        return posix::ioctl(fd_, USBG_SEN_IOC_REGISTER, &probe) == 0 ? 0 : -errno;
    }

    void start(int endpoints = 2) {
        ASSERT_EQ(register_function(), 0);
        ASSERT_EQ(klib::usb::configure(endpoints), 0);
        Event e;
        ASSERT_TRUE(klib::usb::take_event(&e, 100));
        EXPECT_EQ(e.code, kStartCode);
    }

    int fd_ = -1;
    uint8_t vendor_table_[16] = {0xC0, 0x10, 0, 0, 0, 0, 4, 0, 0x40, 0x11, 1, 0, 0, 0, 0, 0};
    sys::AttachThread attach_;
};

TEST_F(VendorFunction, SendsAndReceivesThroughTheBounceBuffersUpTo32768Bytes) {
    start();
    std::vector<uint8_t> out(32768);
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i * 13);
    Transfer send;
    send.start(fd_, USBG_SEN_IOC_SEND, out.data(), 32768);
    EXPECT_EQ(send.rc.load(), 1);  // blocks until the host reads
    // A second send while the first is in flight: result -EBUSY, the ioctl itself 0.
    usbg_sen_xfer second{out.data(), 16, 0};
    EXPECT_EQ(posix::ioctl(fd_, USBG_SEN_IOC_SEND, &second), 0);
    EXPECT_EQ(second.length, -EBUSY);
    std::vector<uint8_t> got(32768);
    unsigned actual = 0;
    ASSERT_EQ(klib::usb::bulk_in(got.data(), 32768, &actual), 0);
    send.join();
    EXPECT_EQ(send.rc.load(), 0);
    EXPECT_EQ(send.record.length, 32768);
    EXPECT_EQ(got, out);
    // 32769 bytes: result -EINVAL, ioctl 0, and the endpoint stays free.
    usbg_sen_xfer big{out.data(), 32769, 0};
    EXPECT_EQ(posix::ioctl(fd_, USBG_SEN_IOC_SEND, &big), 0);
    EXPECT_EQ(big.length, -EINVAL);

    // Receive: a short host transfer gives its length, an overflowing one the requested.
    struct Case {
        unsigned host_bytes;
        int32_t requested;
        int32_t result;
    };
    for (Case c : {Case{100, 4096, 100}, Case{1024, 700, 700}}) {
        SCOPED_TRACE(c.host_bytes);
        std::vector<uint8_t> in(size_t(c.requested), 0xEE);
        Transfer recv;
        recv.start(fd_, USBG_SEN_IOC_RECEIVE, in.data(), c.requested);
        // A second receive in flight: the ioctl fails.
        usbg_sen_xfer again{in.data(), 16, 0};
        EXPECT_EQ(posix::ioctl(fd_, USBG_SEN_IOC_RECEIVE, &again), -1);
        EXPECT_EQ(errno, ENOSYS);
        unsigned accepted = 0;
        (void)klib::usb::bulk_out(out.data(), c.host_bytes, &accepted);
        recv.join();
        EXPECT_EQ(recv.rc.load(), 0);
        EXPECT_EQ(recv.record.length, c.result);
        EXPECT_TRUE(std::equal(in.begin(), in.begin() + c.result, out.begin()));
    }
}

TEST_F(VendorFunction, APhysicalRangeOfAnyLengthIsUsedInPlace) {
    start();
    const uint32_t phys = 0x18000000;
    auto* ram = static_cast<uint8_t*>(hw::ram_ptr(phys, 40000));
    ASSERT_NE(ram, nullptr);
    for (size_t i = 0; i < 40000; ++i) ram[i] = uint8_t(i * 3);
    Transfer send;
    send.start(fd_, USBG_SEN_IOC_SEND, reinterpret_cast<void*>(uintptr_t(phys)), 40000,
               USBG_SEN_FLAG_PHYSICAL | USBG_SEN_FLAG_DMA);
    std::vector<uint8_t> got(40000);
    unsigned actual = 0;
    ASSERT_EQ(klib::usb::bulk_in(got.data(), 40000, &actual), 0);
    send.join();
    EXPECT_EQ(send.record.length, 40000);
    EXPECT_EQ(0, std::memcmp(got.data(), ram, 40000));
}

TEST_F(VendorFunction, UnplugAndASignalEndASendWithEintrAndLeaveTheEndpointUsable) {
    start();
    std::vector<uint8_t> out(4096, 0x42);
    Transfer send;
    send.start(fd_, USBG_SEN_IOC_SEND, out.data(), 4096);
    klib::send_signal(send.task.load());
    send.join();
    EXPECT_EQ(send.rc.load(), 0);
    EXPECT_EQ(send.record.length, -EINTR);
    // The request was taken back: nothing of it reaches the host, and the next send runs.
    std::vector<uint8_t> got(4096);
    unsigned actual = 0;
    EXPECT_EQ(klib::usb::bulk_in(got.data(), 4096, &actual, 20), -ETIMEDOUT);
    Transfer next;
    next.start(fd_, USBG_SEN_IOC_SEND, out.data(), 4096);
    klib::usb::disconnect();
    next.join();
    EXPECT_EQ(next.rc.load(), 0);
    EXPECT_EQ(next.record.length, -EINTR);
    Event e;
    ASSERT_TRUE(klib::usb::take_event(&e, 100));
    EXPECT_EQ(e.code, kStopCode);
    // Not configured: the endpoint is gone.
    usbg_sen_xfer late{out.data(), 16, 0};
    EXPECT_EQ(posix::ioctl(fd_, USBG_SEN_IOC_SEND, &late), 0);
    EXPECT_EQ(late.length, -EAGAIN);
}

TEST_F(VendorFunction, AMatchingVendorRequestTakesOverAndNamesItsEntry) {
    EXPECT_EQ(register_function(2), -ENOSYS);  // two identification entries
    start();
    uint8_t other[8] = {0x40, 0x12, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(klib::usb::control(other, nullptr, 0, nullptr), -EPIPE);  // never handled here
    Event e;
    EXPECT_FALSE(klib::usb::take_event(&e, 20));
    EXPECT_EQ(klib::usb::control(vendor_table_ + 8, nullptr, 0, nullptr), -EPIPE);
    ASSERT_TRUE(klib::usb::take_event(&e, 100));
    EXPECT_EQ(e.code, kVendorCode);
    EXPECT_EQ(e.number, USBG_SEN_NOTIFY_VENDOR);
    EXPECT_EQ(e.data, (std::vector<uint8_t>{1, 0, 0, 0}));
    // Unknown requests of either type.
    for (unsigned long number : {0xE002ul, 0x400CE802ul, 0xE800ul, 0x1234ul}) {
        SCOPED_TRACE(number);
        int rc = posix::ioctl(fd_, number, nullptr);
        EXPECT_EQ(rc, -1);
        EXPECT_TRUE(errno == ENOTTY || errno == EFAULT);
    }
    // The second node is a function of its own.
    int te = posix::open(USBG_SEN_TE_NODE, O_RDWR);
    EXPECT_GE(te, 0);
    posix::close(te);
}

TEST_F(VendorFunction, ARegistrationRepeatedOnOneNodeReplacesItsProbeInformation) {
    // The service software retries while the gadget core is taken: every try copies the
    // identification and notification tables in again; the copies of the earlier tries are
    // given back (the leak check of the test program sees the rest at its end).
    ASSERT_EQ(register_function(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(register_function(), -EBUSY);
    ASSERT_EQ(klib::usb::configure(2), 0);
    Event e;
    ASSERT_TRUE(klib::usb::take_event(&e, 100));
    EXPECT_EQ(e.code, kStartCode);
    EXPECT_EQ(klib::usb::control(vendor_table_, nullptr, 0, nullptr), -EPIPE);
    ASSERT_TRUE(klib::usb::take_event(&e, 100));
    EXPECT_EQ(e.number, USBG_SEN_NOTIFY_VENDOR);
    EXPECT_EQ(e.data, (std::vector<uint8_t>{0, 0, 0, 0}));
}

// The serial line of the four-endpoint configuration, as a terminal on a tty switched to
// discipline 17 and as the host's two serial endpoints see it.
class SerialLine : public VendorFunction {
protected:
    static constexpr unsigned kTty = 51;
    void SetUp() override {
        VendorFunction::SetUp();
        static bool made = klib::tty_create("/dev/ttyusbg", kTty) == 0;
        ASSERT_TRUE(made);
    }
    // Opens the tty on discipline 17.
    int attach(int flags = O_RDWR | O_NONBLOCK) {
        int tty = posix::open("/dev/ttyusbg", flags);
        EXPECT_GE(tty, 0);
        int disc = N_USBGTER;
        EXPECT_EQ(posix::ioctl(tty, TIOCSETD, &disc), 0) << errno;
        return tty;
    }
    // Everything the device sends on the serial bulk-in until it is quiet, packet by packet.
    std::vector<std::vector<uint8_t>> packets() {
        std::vector<std::vector<uint8_t>> out;
        for (;;) {
            std::vector<uint8_t> got(512);
            unsigned actual = 0;
            if (klib::usb::bulk_in_on(klib::usb::kSerialIn, got.data(), 512, &actual, 50) != 0) break;
            got.resize(actual);
            out.push_back(got);
        }
        return out;
    }
};

TEST_F(SerialLine, AWriteTakesAtMostTheRingAndGoesOutIn64BytePackets) {
    start(4);
    int tty = attach();
    (void)packets();  // the kernel log the console replays at attach
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
    ssize_t written = posix::write(tty, data.data(), data.size());
    ASSERT_GT(written, 0);
    EXPECT_LE(written, 4096);
    std::vector<uint8_t> sent;
    for (const auto& p : packets()) {
        EXPECT_LE(p.size(), 64u);
        EXPECT_GT(p.size(), 0u);
        sent.insert(sent.end(), p.begin(), p.end());
    }
    ASSERT_EQ(sent.size(), size_t(written));
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), data.begin()));
    // The termios ioctls on the attached tty: 36 and 44 bytes, a setting kept.
    ktermios t{};
    ASSERT_EQ(posix::ioctl(tty, TCGETS2, &t), 0);
    EXPECT_EQ(t.c_line, N_USBGTER);
    t.c_cflag = 0x1CB2;
    ASSERT_EQ(posix::ioctl(tty, TCSETS, &t), 0);
    ktermios back{};
    ASSERT_EQ(posix::ioctl(tty, TCGETS, &back), 0);
    EXPECT_EQ(back.c_cflag, 0x1CB2u);
    EXPECT_EQ(posix::close(tty), 0);
}

TEST_F(SerialLine, ReceivedPacketsFillTheReceiveRingAndWhatDoesNotFitIsDropped) {
    start(4);
    // An attach whose context cannot be made is refused with -EBUSY; the tty stays ordinary.
    int plain = posix::open("/dev/ttyusbg", O_RDWR | O_NONBLOCK);
    ASSERT_GE(plain, 0);
    klib::fail_next_allocations(1);
    int disc = N_USBGTER;
    EXPECT_EQ(posix::ioctl(plain, TIOCSETD, &disc), -1);
    EXPECT_EQ(errno, EBUSY);
    klib::fail_next_allocations(0);
    disc = -1;
    EXPECT_EQ(posix::ioctl(plain, TIOCGETD, &disc), 0);
    EXPECT_EQ(disc, N_TTY);
    EXPECT_EQ(posix::close(plain), 0);
    int tty = attach();
    uint8_t buffer[4096];
    EXPECT_EQ(posix::read(tty, buffer, sizeof buffer), -1);  // nothing yet
    EXPECT_EQ(errno, EAGAIN);
    // 4086 bytes in 64-byte packets and one of 54, then a packet of 64 with 10 bytes free.
    std::vector<uint8_t> sent;
    auto send = [&](unsigned n, uint8_t seed) {
        std::vector<uint8_t> p(n);
        for (unsigned i = 0; i < n; ++i) p[i] = uint8_t(seed + i);
        unsigned accepted = 0;
        EXPECT_EQ(klib::usb::bulk_out_on(klib::usb::kSerialOut, p.data(), n, &accepted, 200), 0);
        EXPECT_EQ(accepted, n);
        sent.insert(sent.end(), p.begin(), p.end());
    };
    for (int i = 0; i < 63; ++i) send(64, uint8_t(i));
    send(54, 200);
    send(64, 100);
    std::vector<uint8_t> got;
    for (;;) {
        ssize_t n = posix::read(tty, buffer, sizeof buffer);
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    ASSERT_EQ(got.size(), 4096u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), sent.begin()));
    // The line goes on receiving once there is room again.
    send(5, 9);
    EXPECT_EQ(posix::read(tty, buffer, sizeof buffer), 5);
    EXPECT_EQ(posix::close(tty), 0);
}

TEST_F(SerialLine, KernelMessagesReachTheHostWhileAttachedAndAnUnplugFailsTheRead) {
    start(4);
    int tty = attach(O_RDWR);
    (void)packets();
    printk(KERN_INFO "camera kernel says hello\n");
    std::string text;
    for (const auto& p : packets()) text.append(p.begin(), p.end());
    EXPECT_NE(text.find("camera kernel says hello\n"), std::string::npos) << text;
    // A reader waiting on an empty line hears the unplug.
    struct Reader {
        int fd = -1;
        std::atomic<long> rc{1};
        std::atomic<int> error{0};
        sys::ThreadHandle thread{};
    } reader;
    reader.fd = tty;
    ASSERT_EQ(sys::thread_create(&reader.thread, {}, [](void* p) -> void* {
        auto* r = static_cast<Reader*>(p);
        char b[16];
        r->rc = posix::read(r->fd, b, sizeof b);
        r->error = errno;
        return nullptr;
    }, &reader), 0);
    sys::sleep_ns(10 * kMs);
    EXPECT_EQ(reader.rc.load(), 1);
    klib::usb::disconnect();
    sys::thread_join(reader.thread);
    EXPECT_EQ(reader.rc.load(), -1);
    EXPECT_EQ(reader.error.load(), EAGAIN);
    // Stopped: writes fail too, and detaching ends the thread and the console.
    EXPECT_EQ(posix::write(tty, "x", 1), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(posix::close(tty), 0);
    printk("after the detach\n");
}

}  // namespace
