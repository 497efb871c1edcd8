// The still-image function as a USB host and the user-space responder see it: class
// requests, halts, the mapped data buffer with its transfers, events, unplug.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "drivers/usbg/usbg_still.h"
#include "platform/klib/host.h"
#include "platform/klib/usb_port.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

using klib::usb::Event;

constexpr uint32_t kCodeBase = 0x5700;  // notification code of type t: kCodeBase + t
constexpr uint32_t kOwner = 0x53494344;

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

class StillImage : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name());
        klib::set_console_loglevel(0);
        klib::usb::clear_events();
        ASSERT_EQ(init_usbg_stillimage(), 0);
        core_ = posix::open(USBG_STILL_CORE_NODE, O_RDWR);
        data_ = posix::open(USBG_STILL_DATA_NODE, O_RDWR);
        event_ = posix::open(USBG_STILL_EVENT_NODE, O_RDWR);
        ASSERT_GE(core_, 0);
        ASSERT_GE(data_, 0);
        ASSERT_GE(event_, 0);
    }

    void TearDown() override {
        if (map_ != nullptr) posix::munmap(map_, map_length_);
        klib::usb::disconnect();
        for (int fd : {core_, data_, event_})
            if (fd >= 0) posix::close(fd);
        exit_usbg_stillimage();
        klib::usb::clear_events();
    }

    // Registers as the responder does and lets the host configure the function.
    void start() {
        usbg_probe_info probe{};
        probe.owner = kOwner;
        for (uint32_t t = 0; t < 8; ++t) {
            uint32_t code = kCodeBase + t;
            std::memcpy(&probe.words[4 * t], &code, 4);
        }
        uint16_t ids[2] = {0x0106, 0x0000};
        probe.ids = ids;
        probe.id_count = 2;  // the function takes one
        ASSERT_EQ(posix::ioctl(core_, USBG_STILL_IOC_REGISTER, &probe), 0);
        ASSERT_EQ(klib::usb::configure(), 0);
        Event e;
        ASSERT_TRUE(next(&e));
        EXPECT_EQ(e.code, kCodeBase + USBG_STILL_CB_START);
        EXPECT_EQ(e.owner, kOwner);
    }

    void map(size_t length = USBG_STILL_BUFFER_SIZE) {
        void* p = posix::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, data_, 0);
        ASSERT_NE(p, MAP_FAILED);
        map_ = static_cast<uint8_t*>(p);
        map_length_ = length;
        ASSERT_LE(uint64_t{reinterpret_cast<uintptr_t>(p)}, uint64_t{0xFFFFFFFFu});  // told in 32 bits
    }

    int set_status(uint16_t status, int halt = -1) {
        usbg_still_status rec{status, uint16_t(halt < 0 ? 0 : halt)};
        int rc = posix::ioctl(core_, halt < 0 ? USBG_STILL_IOC_STATUS : USBG_STILL_IOC_STATUS_HALT, &rec);
        return rc == 0 ? 0 : -errno;
    }

    static bool next(Event* e, long timeout_ms = 100) { return klib::usb::take_event(e, timeout_ms); }

    // Get Device Status as the host asks it; the reply's bytes.
    static std::vector<uint8_t> device_status(uint16_t length = 32) {
        uint8_t setup[8] = {0xA1, 0x67, 0, 0, 0, 0, uint8_t(length), uint8_t(length >> 8)};
        std::vector<uint8_t> reply(64);
        unsigned actual = 0;
        EXPECT_EQ(klib::usb::control(setup, reply.data(), unsigned(reply.size()), &actual), 0);
        reply.resize(actual);
        return reply;
    }

    static int class_request(uint8_t request, uint16_t length = 0) {
        uint8_t setup[8] = {0x21, request, 0, 0, 0, 0, uint8_t(length), uint8_t(length >> 8)};
        uint8_t data[32] = {0x01, 0x40, 0, 0, 5, 0};  // a cancel's event code and transaction
        return klib::usb::control(setup, data, length, nullptr);
    }

    ssize_t receive(size_t offset, size_t count) {
        ssize_t rc = posix::read(data_, map_ + offset, count);
        return rc < 0 ? -errno : rc;
    }
    ssize_t send(size_t offset, size_t count) {
        ssize_t rc = posix::write(data_, map_ + offset, count);
        return rc < 0 ? -errno : rc;
    }

    sys::AttachThread attach_;
    int core_ = -1;
    int data_ = -1;
    int event_ = -1;
    uint8_t* map_ = nullptr;
    size_t map_length_ = 0;
};

TEST_F(StillImage, GetDeviceStatusListsTheHaltedEndpointsAndKeepsToTheSetupLength) {
    start();
    EXPECT_EQ(device_status(), (std::vector<uint8_t>{4, 0, 0x19, 0x20}));
    // Bulk-in halted by the responder: 8 bytes ending in its address.
    ASSERT_EQ(set_status(USBG_STILL_STATUS_OK, USBG_STILL_HALT_BULK_IN), 0);
    EXPECT_EQ(device_status(), (std::vector<uint8_t>{8, 0, 0x01, 0x20, 0x82, 0, 0, 0}));
    EXPECT_TRUE(klib::usb::halted(klib::usb::kBulkIn));
    EXPECT_FALSE(klib::usb::halted(klib::usb::kBulkOut));
    EXPECT_EQ(device_status(2), (std::vector<uint8_t>{8, 0}));
    // Mask 0 halts both, bulk-out listed first.
    ASSERT_EQ(set_status(USBG_STILL_STATUS_OK, 0), 0);
    EXPECT_EQ(device_status(), (std::vector<uint8_t>{12, 0, 0x01, 0x20, 0x01, 0, 0, 0, 0x82, 0, 0, 0}));
    // The host clears bulk-out while bulk-in stays halted: no type 3; then bulk-in: type 3.
    klib::usb::clear_events();
    ASSERT_EQ(klib::usb::clear_halt(klib::usb::kBulkOut), 0);
    Event e;
    EXPECT_FALSE(next(&e));
    ASSERT_EQ(klib::usb::clear_halt(klib::usb::kBulkIn), 0);
    ASSERT_TRUE(next(&e));
    EXPECT_EQ(e.code, kCodeBase + USBG_STILL_CB_CLEAR_HALT);
    EXPECT_EQ(device_status(), (std::vector<uint8_t>{4, 0, 0x01, 0x20}));
    // A halt the host sets is told as type 2.
    ASSERT_EQ(klib::usb::set_halt(klib::usb::kBulkOut), 0);
    ASSERT_TRUE(next(&e));
    EXPECT_EQ(e.code, kCodeBase + USBG_STILL_CB_SET_HALT);
    EXPECT_TRUE(klib::usb::halted(klib::usb::kBulkOut));
    // Requests the function does not answer stall; a vendor request is not its own.
    uint8_t event_data[8] = {0xA1, 0x65, 0, 0, 0, 0, 8, 0};
    uint8_t buf[8];
    EXPECT_EQ(klib::usb::control(event_data, buf, 8, nullptr), -EPIPE);
    uint8_t cancel_in[8] = {0xA1, 0x64, 0, 0, 0, 0, 6, 0};
    EXPECT_EQ(klib::usb::control(cancel_in, buf, 6, nullptr), -EPIPE);
}

TEST_F(StillImage, CancelAndResetBusyTheDeviceAndAResetWhileBusyMarksTheNextReceive) {
    start();
    map();
    Event e;
    // Cancel while OK: busy and type 6 number 0; again while busy: only the requests go.
    ASSERT_EQ(set_status(USBG_STILL_STATUS_OK), 0);
    EXPECT_EQ(class_request(0x64, 6), 0);
    ASSERT_TRUE(next(&e));
    EXPECT_EQ(e.code, kCodeBase + USBG_STILL_CB_CLASS);
    EXPECT_EQ(e.number, USBG_STILL_CLASS_CANCEL);
    EXPECT_EQ(le32(device_status(), 0) >> 16, USBG_STILL_STATUS_BUSY);
    EXPECT_EQ(class_request(0x64, 6), 0);
    EXPECT_FALSE(next(&e));
    // Reset while busy: no notification, the next host-to-device completion is number 4.
    EXPECT_EQ(class_request(0x66), 0);
    EXPECT_FALSE(next(&e));
    ASSERT_EQ(set_status(USBG_STILL_STATUS_OK), 0);
    ASSERT_EQ(receive(0, 512), 0);
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 1);
    unsigned accepted = 0;
    ASSERT_EQ(klib::usb::bulk_out(bytes.data(), 100, &accepted), 0);
    ASSERT_TRUE(next(&e));
    EXPECT_EQ(e.code, kCodeBase + USBG_STILL_CB_DATA);
    EXPECT_EQ(e.number, USBG_STILL_DATA_RECV_AFTER_RESET);
    ASSERT_EQ(e.data.size(), 8u);
    EXPECT_EQ(le32(e.data, 0), uint32_t(reinterpret_cast<uintptr_t>(map_)));
    EXPECT_EQ(le32(e.data, 4), 100u);
    // The bytes are in the responder's mapping as the controller moved them.
    EXPECT_EQ(std::vector<uint8_t>(map_, map_ + 100), bytes);
    ASSERT_EQ(receive(4096, 512), 0);
    ASSERT_EQ(klib::usb::bulk_out(bytes.data(), 100, &accepted), 0);
    ASSERT_TRUE(next(&e));
    EXPECT_EQ(e.number, USBG_STILL_DATA_RECV);
    EXPECT_EQ(le32(e.data, 0), uint32_t(reinterpret_cast<uintptr_t>(map_ + 4096)));
    // Reset while OK: busy and type 6 number 1.
    ASSERT_EQ(set_status(USBG_STILL_STATUS_OK), 0);
    EXPECT_EQ(class_request(0x66), 0);
    ASSERT_TRUE(next(&e));
    EXPECT_EQ(e.code, kCodeBase + USBG_STILL_CB_CLASS);
    EXPECT_EQ(e.number, USBG_STILL_CLASS_RESET);
}

TEST_F(StillImage, TransfersNameRegionsInsideTheMappedWindow) {
    start();
    void* too_big = posix::mmap(nullptr, USBG_STILL_BUFFER_SIZE + 1, PROT_READ | PROT_WRITE, MAP_SHARED, data_, 0);
    EXPECT_EQ(too_big, MAP_FAILED);
    EXPECT_EQ(errno, EINVAL);
    map();
    EXPECT_EQ(receive(0, 64), -EIO);  // busy
    ASSERT_EQ(set_status(USBG_STILL_STATUS_OK), 0);
    EXPECT_EQ(receive(USBG_STILL_BUFFER_SIZE - 16, 17), -EINVAL);
    EXPECT_EQ(posix::read(data_, map_ - 1, 16), -1);
    EXPECT_EQ(errno, EINVAL);
    ssize_t rc = posix::read(data_, reinterpret_cast<char*>(~uintptr_t(0) - 8), 64);  // wraps
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(receive(USBG_STILL_BUFFER_SIZE - 16, 16), 0);
    EXPECT_EQ(receive(0, 16), -EBUSY);  // one in flight
    // Halting bulk-out cancels it: the completion carries the negative status.
    Event e;
    ASSERT_EQ(set_status(USBG_STILL_STATUS_OK, USBG_STILL_HALT_BULK_OUT), 0);
    ASSERT_TRUE(next(&e));
    EXPECT_EQ(e.code, kCodeBase + USBG_STILL_CB_DATA);
    EXPECT_EQ(int32_t(le32(e.data, 4)), -ECONNRESET);
    ASSERT_EQ(klib::usb::clear_halt(klib::usb::kBulkOut), 0);
    klib::usb::clear_events();

    // Device to host: the responder's bytes, with a zero-length packet after a whole number
    // of packets but 32768, and for 0 bytes.
    struct Case {
        unsigned count;
        bool zero;
    };
    for (Case c : {Case{512, true}, Case{32768, false}, Case{0, true}, Case{700, false}}) {
        SCOPED_TRACE(c.count);
        for (unsigned i = 0; i < c.count; ++i) map_[i] = uint8_t(i ^ 0x5A);
        ASSERT_EQ(send(0, c.count), 0);
        EXPECT_EQ(klib::usb::zero_length_follows(klib::usb::kBulkIn), c.zero);
        std::vector<uint8_t> got(c.count + 1);
        unsigned actual = 0;
        ASSERT_EQ(klib::usb::bulk_in(got.data(), c.count, &actual), 0);
        EXPECT_EQ(actual, c.count);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + actual, map_));
        ASSERT_TRUE(next(&e));
        EXPECT_EQ(e.number, USBG_STILL_DATA_SEND);
        EXPECT_EQ(le32(e.data, 4), c.count);
    }
    // The data device is opened once at a time.
    EXPECT_LT(posix::open(USBG_STILL_DATA_NODE, O_RDWR), 0);
    EXPECT_EQ(errno, EBUSY);
}

TEST_F(StillImage, EventsGoOutOnTheInterruptEndpointAndUnplugEndsTransfers) {
    start();
    map();
    uint8_t event[33] = {16, 0, 0, 0, 4, 0, 0x02, 0x40, 1, 0, 0, 0};
    EXPECT_EQ(posix::write(event_, event, 33), -1);
    EXPECT_EQ(errno, EINVAL);
    ASSERT_EQ(posix::write(event_, event, 16), 0);
    EXPECT_EQ(posix::write(event_, event, 16), -1);  // the first still waits
    EXPECT_EQ(errno, EBUSY);
    uint8_t got[64];
    unsigned actual = 0;
    ASSERT_EQ(klib::usb::interrupt_in(got, sizeof got, &actual), 0);
    EXPECT_EQ(actual, 16u);
    EXPECT_EQ(0, std::memcmp(got, event, 16));
    ASSERT_EQ(posix::write(event_, event, 0), 0);
    EXPECT_TRUE(klib::usb::zero_length_follows(klib::usb::kIntIn));
    ASSERT_EQ(klib::usb::interrupt_in(got, sizeof got, &actual), 0);
    EXPECT_EQ(actual, 0u);

    // A receive pending when the cable goes: completed with the shutdown, then type 1.
    ASSERT_EQ(set_status(USBG_STILL_STATUS_OK), 0);
    ASSERT_EQ(receive(0, 512), 0);
    klib::usb::disconnect();
    Event e;
    ASSERT_TRUE(next(&e));
    EXPECT_EQ(e.number, USBG_STILL_DATA_RECV);
    EXPECT_EQ(int32_t(le32(e.data, 4)), -ESHUTDOWN);
    ASSERT_TRUE(next(&e));
    EXPECT_EQ(e.code, kCodeBase + USBG_STILL_CB_STOP);
    EXPECT_EQ(receive(0, 512), -EIO);  // busy again after the stop
    EXPECT_EQ(posix::write(event_, event, 4), -1);
    EXPECT_EQ(errno, EIO);
}

TEST_F(StillImage, TheCoreDeviceRefusesUnknownRequests) {
    for (unsigned long number : {0x4004E600ul, 0x4004E503ul, 0xE003ul, 0x1234ul}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(posix::ioctl(core_, number, nullptr), -1);
        EXPECT_EQ(errno, ENOTTY);
    }
    // A status record out of reach.
    EXPECT_EQ(posix::ioctl(core_, USBG_STILL_IOC_STATUS, reinterpret_cast<void*>(8)), -1);
    EXPECT_EQ(errno, EFAULT);
    start();
    EXPECT_EQ(posix::ioctl(core_, USBG_STILL_IOC_UNREGISTER, nullptr), 0);
    EXPECT_FALSE(klib::usb::driver_registered());
}

TEST_F(StillImage, ARegistrationRepeatedWhileRegisteredIsRefusedAndKeepsOneProbeCopy) {
    start();
    // The responder registers again: the gadget core refuses it; the identification copy of
    // the first registration is given back (the test program's leak check sees the rest).
    usbg_probe_info probe{};
    probe.owner = kOwner;
    uint16_t ids[1] = {0x0106};
    probe.ids = ids;
    probe.id_count = 1;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(posix::ioctl(core_, USBG_STILL_IOC_REGISTER, &probe), -1);
        EXPECT_EQ(errno, EBUSY);
    }
    EXPECT_EQ(posix::ioctl(core_, USBG_STILL_IOC_UNREGISTER, nullptr), 0);
    EXPECT_FALSE(klib::usb::driver_registered());
}

}  // namespace
