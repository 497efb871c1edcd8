// The extension-command device: a server's bind, take and supply calls, time limits,
// cancel, removal and disconnect; and vendor commands of the host served end to end.
#include <atomic>

#include "drivers/usbg/tests/storage_fixture.h"
#include "platform/posix/posix.h"

namespace storage_test {
namespace {

constexpr uint8_t kVendorOp = 0xC6;

int open_extcmd() { return posix::open("/dev/usb/usb_extcmd", O_RDWR); }

int bind(int fd, uint8_t op, uint16_t sub) {
    extcmd_bind b{op, 0, sub};
    return posix::ioctl(fd, EXTCMD_IOC_REGISTER, &b) == 0 ? 0 : -errno;
}

int server_call(int fd, unsigned long number, uint8_t* buffer, uint32_t size, uint32_t timeout_ms, extcmd_server_xfer* out) {
    extcmd_server_xfer x{buffer, size, 0, timeout_ms, 0};
    int rc = posix::ioctl(fd, number, &x) == 0 ? 0 : -errno;
    if (out != nullptr) *out = x;
    return rc;
}

// A server thread: `calls` takes (or supplies) of `size` bytes each.
struct Server {
    int fd = -1;
    unsigned long number = EXTCMD_IOC_TAKE;
    uint32_t size = 256;
    int calls = 1;
    uint32_t timeout_ms = 0;
    std::vector<uint8_t> data;  // taken, or to supply
    std::vector<uint32_t> moved;
    std::vector<uint32_t> remaining;
    std::vector<int> results;
    sys::ThreadHandle thread = nullptr;

    static void* run(void* raw) {
        auto* s = static_cast<Server*>(raw);
        size_t supplied = 0;
        for (int i = 0; i < s->calls; ++i) {
            std::vector<uint8_t> buf(s->size);
            if (s->number == EXTCMD_IOC_SUPPLY)
                for (size_t k = 0; k < buf.size() && supplied + k < s->data.size(); ++k) buf[k] = s->data[supplied + k];
            extcmd_server_xfer x{};
            int rc = server_call(s->fd, s->number, buf.data(), s->size, s->timeout_ms, &x);
            s->results.push_back(rc);
            if (rc != 0) break;
            s->moved.push_back(x.size);
            s->remaining.push_back(x.remaining);
            if (s->number == EXTCMD_IOC_TAKE) s->data.insert(s->data.end(), buf.begin(), buf.begin() + x.size);
            supplied += x.size;
        }
        return nullptr;
    }
    void start() {
        sys::ThreadAttr attr;
        attr.name = "extcmd-server";
        ASSERT_EQ(sys::thread_create(&thread, attr, run, this), 0);
    }
    void join() { ASSERT_EQ(sys::thread_join(thread), 0); }
};

// Waits until the server sleeps in its call (the node's waiting state is not visible from
// outside: a check by the kernel side tells it).
bool server_waiting(uint8_t op, uint16_t sub, uint16_t mask) {
    int kernel = open_extcmd();
    uint8_t cdb[16] = {op, uint8_t(sub), uint8_t(sub >> 8)};
    bool waiting = false;
    for (int i = 0; i < 200 && !waiting; ++i) {
        extcmd_sense sense{0xFF, 0, 0xFFFF};
        extcmd_check chk{16, cdb, mask, 0, &sense};
        EXPECT_EQ(posix::ioctl(kernel, EXTCMD_IOC_CHECK, &chk), 0);
        waiting = sense.key == 0 && sense.code == 0;
        if (!waiting) sys::sleep_ns(1000000);
    }
    posix::close(kernel);
    return waiting;
}

TEST_F(MassStorage, AHostWriteReachesTheServerInChunksOfItsBuffer) {
    start_block_unit(64);
    Server server;
    server.fd = open_extcmd();
    ASSERT_GE(server.fd, 0);
    ASSERT_EQ(bind(server.fd, kVendorOp, 0x0201), 0);
    int second = open_extcmd();
    EXPECT_EQ(bind(second, kVendorOp, 0x0201), -EALREADY);  // the first keeps working
    posix::close(second);
    server.calls = 4;
    server.start();
    ASSERT_TRUE(server_waiting(kVendorOp, 0x0201, EXTCMD_WAIT_TAKE));
    std::vector<uint8_t> payload(1000);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 13);
    CommandResult r = host.command(0, Dir::Out, 1000, {kVendorOp, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0}, payload);
    server.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.residue, 0u);
    EXPECT_EQ(server.moved, (std::vector<uint32_t>{256, 256, 256, 232}));
    EXPECT_EQ(server.remaining, (std::vector<uint32_t>{744, 488, 232, 0}));
    EXPECT_EQ(server.data, payload);
    posix::close(server.fd);
}

TEST_F(MassStorage, AHostReadIsSuppliedByTheServer) {
    start_block_unit(64);
    Server server;
    server.fd = open_extcmd();
    ASSERT_EQ(bind(server.fd, kVendorOp, 0), 0);
    server.number = EXTCMD_IOC_SUPPLY;
    server.size = 600;
    server.calls = 1;
    for (int i = 0; i < 600; ++i) server.data.push_back(uint8_t(255 - i % 256));
    server.start();
    ASSERT_TRUE(server_waiting(kVendorOp, 0, EXTCMD_WAIT_SUPPLY));
    CommandResult r = host.command(0, Dir::In, 600, {kVendorOp, 0, 0, 0, 0, 0});
    server.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.data, server.data);
    posix::close(server.fd);
}

TEST_F(MassStorage, AVendorCommandWithoutAWaitingServerFails) {
    start_block_unit(64);
    // Nobody registered the command: it is an unknown operation code.
    CommandResult r = host.command(0, Dir::In, 16, {kVendorOp, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(host.request_sense(0), kInvalidOpcode);
    // Registered, but the server is not waiting.
    int fd = open_extcmd();
    ASSERT_EQ(bind(fd, kVendorOp, 0), 0);
    r = host.command(0, Dir::In, 16, {kVendorOp, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(host.request_sense(0), 0x098181u);
    posix::close(fd);
}

// The operation code registered at init, sent without a data phase, reaches user space as
// notification 4 (the unit and the CDB's first 12 bytes) and passes; with a data phase it is
// the extension server's, and without the registration it stays an unknown operation code.
TEST_F(MassStorage, TheRegisteredOpcodeWithoutDataIsNotifiedToUserSpace) {
    ASSERT_TRUE(sim::usb::add_block_disk("usbd0", image("disk0", 64 * 512, true), {}));
    UnitSpec spec;
    spec.path = sim::usb::drive_path("usbd0");
    ASSERT_TRUE(sim::usb::add_block_disk("usbd1", image("disk1", 64 * 512, true), {}));
    UnitSpec second;
    second.path = sim::usb::drive_path("usbd1");
    ASSERT_EQ(client.setup({spec, second}, &host, kVendorOp), 0);
    const std::vector<uint8_t> cdb = {kVendorOp, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    CommandResult r = host.command(1, Dir::None, 0, cdb);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(host.request_sense(1), 0u);
    klib::usb::Event e;
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_EXTCMD, 2000, &e));
    std::vector<uint8_t> expected = {1, 0, 0, 0};
    expected.insert(expected.end(), cdb.begin(), cdb.end());
    EXPECT_EQ(e.data, expected);
    // With a data phase: the server's (none waits here).
    r = host.command(0, Dir::In, 16, {kVendorOp, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(host.request_sense(0), kInvalidOpcode);
    EXPECT_FALSE(client.wait_notification(STORAGE_NOTIFY_EXTCMD, 200));
    // Another operation code without data: unknown.
    r = host.command(0, Dir::None, 0, {uint8_t(kVendorOp + 1), 0, 0, 0, 0, 0});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(host.request_sense(0), kInvalidOpcode);
    EXPECT_FALSE(client.wait_notification(STORAGE_NOTIFY_EXTCMD, 200));
}

TEST_F(MassStorage, AnUnregisteredOpcodeWithoutDataIsNotNotified) {
    start_block_unit(64);
    CommandResult r = host.command(0, Dir::None, 0, {kVendorOp, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(host.request_sense(0), kInvalidOpcode);
    EXPECT_FALSE(client.wait_notification(STORAGE_NOTIFY_EXTCMD, 200));
}

TEST_F(MassStorage, AServerWaitEndsAtItsTimeLimitOrAtCancel) {
    int fd = open_extcmd();
    ASSERT_EQ(bind(fd, kVendorOp, 7), 0);
    uint8_t buf[16];
    int64_t before = sys::monotonic_ns();
    unsigned long ticks_before = klib_jiffies();
    EXPECT_EQ(server_call(fd, EXTCMD_IOC_TAKE, buf, sizeof buf, 100, nullptr), -ETIME);
    EXPECT_EQ(klib_jiffies() - ticks_before, 10u);
    EXPECT_GE(sys::monotonic_ns() - before, 99000000);
    EXPECT_EQ(server_call(fd, EXTCMD_IOC_TAKE, buf, 0, 100, nullptr), -EINVAL);  // buffer size 0

    // Cancel with the server's waits ended too.
    Server server;
    server.fd = fd;
    server.start();
    ASSERT_TRUE(server_waiting(kVendorOp, 7, EXTCMD_WAIT_TAKE));
    uint32_t also_server = 1;
    EXPECT_EQ(posix::ioctl(fd, EXTCMD_IOC_CANCEL, &also_server), 0);
    server.join();
    EXPECT_EQ(server.results, std::vector<int>{-ECANCELED});

    // Unknown numbers of the device's type.
    EXPECT_EQ(posix::ioctl(fd, 0xC004EB09, buf), -1);
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(posix::ioctl(fd, 0xC004EC00, buf), -1);
    EXPECT_EQ(errno, ENOTTY);
    posix::close(fd);
}

TEST_F(MassStorage, RemovalEndsTheServerWaitAndLeavesTheFileWithoutANode) {
    Server server;
    server.fd = open_extcmd();
    ASSERT_EQ(bind(server.fd, kVendorOp, 9), 0);
    server.start();
    ASSERT_TRUE(server_waiting(kVendorOp, 9, EXTCMD_WAIT_TAKE));
    int other = open_extcmd();
    ASSERT_EQ(bind(other, kVendorOp, 9), -EALREADY);  // bound to the same key
    uint8_t range[4] = {};
    EXPECT_EQ(posix::ioctl(other, EXTCMD_IOC_REMOVE, range), 0);
    server.join();
    EXPECT_EQ(server.results, std::vector<int>{-ECANCELED});
    uint32_t zero = 0;
    EXPECT_EQ(posix::ioctl(server.fd, EXTCMD_IOC_CANCEL, &zero), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(posix::ioctl(other, EXTCMD_IOC_REMOVE, range), -1);
    EXPECT_EQ(errno, EBADRQC);
    posix::close(other);
    posix::close(server.fd);
}

TEST_F(MassStorage, ADisconnectEndsEveryWaitOnBothSides) {
    int fd = open_extcmd();
    ASSERT_EQ(bind(fd, kVendorOp, 3), 0);
    Server server;
    server.fd = fd;
    server.number = EXTCMD_IOC_SUPPLY;
    server.start();
    ASSERT_TRUE(server_waiting(kVendorOp, 3, EXTCMD_WAIT_SUPPLY));

    // The kernel side waits for a host-write chunk the server does not take.
    struct KernelSide {
        extcmd_sense sense{};
        uint8_t cdb[16] = {kVendorOp, 3, 0};
        uint8_t chunk[100] = {};
        static void* run(void* raw) {
            auto* k = static_cast<KernelSide*>(raw);
            int kfd = open_extcmd();
            extcmd_xfer x{16, k->cdb, 100, 100, k->chunk, 0, 0, 0, &k->sense};
            (void)posix::ioctl(kfd, EXTCMD_IOC_HOST_WRITE, &x);
            posix::close(kfd);
            return nullptr;
        }
    } kernel;
    sys::ThreadHandle kernel_thread;
    sys::ThreadAttr attr;
    ASSERT_EQ(sys::thread_create(&kernel_thread, attr, KernelSide::run, &kernel), 0);
    sys::sleep_ns(50000000);
    int kfd = open_extcmd();
    EXPECT_EQ(posix::ioctl(kfd, EXTCMD_IOC_DISCONNECT, nullptr), 0);
    ASSERT_EQ(sys::thread_join(kernel_thread), 0);
    server.join();
    EXPECT_EQ(server.results, std::vector<int>{-EPIPE});
    EXPECT_EQ(kernel.sense.key, 9);
    EXPECT_EQ(kernel.sense.code, 0x8183);
    // The disconnect is over: the next wait runs to its limit.
    uint8_t buf[8];
    EXPECT_EQ(server_call(fd, EXTCMD_IOC_TAKE, buf, sizeof buf, 50, nullptr), -ETIME);
    // A bound file may not disconnect.
    EXPECT_EQ(posix::ioctl(fd, EXTCMD_IOC_DISCONNECT, nullptr), -1);
    posix::close(kfd);
    posix::close(fd);
}

// The host gives up on a vendor read whose server stalls after the first chunk and resets;
// the step still with the drive controller ends later and must not answer the host's next
// command in place of that command's own step.
TEST_F(MassStorage, AStepThatEndsAfterAResetDoesNotAnswerTheNextCommand) {
    start_block_unit(64);
    Server first;
    first.fd = open_extcmd();
    ASSERT_EQ(bind(first.fd, kVendorOp, 0), 0);
    first.number = EXTCMD_IOC_SUPPLY;
    first.size = 65536;
    first.data.assign(65536, 0x11);
    first.start();
    ASSERT_TRUE(server_waiting(kVendorOp, 0, EXTCMD_WAIT_SUPPLY));
    CommandResult r = host.command(0, Dir::In, 128 * 1024, {kVendorOp, 0, 0, 0, 0, 0}, {}, 200);
    first.join();
    EXPECT_NE(r.transport, 0);  // the second chunk never came
    EXPECT_EQ(r.data.size(), 65536u);
    ASSERT_EQ(host.reset(), 0);

    // The stalled chunk is supplied only once the host's next command is with the function.
    struct Late {
        int fd;
        int rc;
        static void* run(void* raw) {
            auto* late = static_cast<Late*>(raw);
            sys::sleep_ns(100000000);
            std::vector<uint8_t> buf(65536, 0xAB);
            // The reset released the step: this supply finds no chunk and ends at its limit.
            late->rc = server_call(late->fd, EXTCMD_IOC_SUPPLY, buf.data(), uint32_t(buf.size()), 300, nullptr);
            return nullptr;
        }
    } late{first.fd, 1};
    sys::ThreadHandle thread = nullptr;
    sys::ThreadAttr attr;
    attr.name = "extcmd-late";
    ASSERT_EQ(sys::thread_create(&thread, attr, Late::run, &late), 0);
    r = host.read10(0, 5, 1);
    ASSERT_EQ(sys::thread_join(thread), 0);
    EXPECT_EQ(late.rc, -ETIME);
    EXPECT_EQ(r.transport, 0);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.data.size(), 512u);
    EXPECT_EQ(sector_word(r.data, 0), 5u);
    EXPECT_EQ(host.test_unit_ready(0).status, 0);
    posix::close(first.fd);
}

// A reset also releases a vendor step that waits for a server which never answers: the
// host's next command is not held behind it.
TEST_F(MassStorage, AResetReleasesAVendorStepWaitingForItsServer) {
    start_block_unit(64);
    Server first;
    first.fd = open_extcmd();
    ASSERT_EQ(bind(first.fd, kVendorOp, 0), 0);
    first.number = EXTCMD_IOC_SUPPLY;
    first.size = 65536;
    first.data.assign(65536, 0x11);
    first.start();
    ASSERT_TRUE(server_waiting(kVendorOp, 0, EXTCMD_WAIT_SUPPLY));
    CommandResult r = host.command(0, Dir::In, 128 * 1024, {kVendorOp, 0, 0, 0, 0, 0}, {}, 200);
    first.join();
    EXPECT_NE(r.transport, 0);
    ASSERT_EQ(host.reset(), 0);
    r = host.command(0, Dir::In, 512, {0x28, 0, 0, 0, 0, 5, 0, 0, 1, 0}, {}, 2000);
    EXPECT_EQ(r.transport, 0);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.data.size(), 512u);
    EXPECT_EQ(sector_word(r.data, 0), 5u);
    posix::close(first.fd);
}

TEST_F(MassStorage, AUsbDisconnectReleasesAServerBlockedOnATransfer) {
    start_block_unit(64);
    Server server;
    server.fd = open_extcmd();
    ASSERT_EQ(bind(server.fd, kVendorOp, 0), 0);
    server.calls = 2;  // the second take waits for a chunk that never comes
    server.size = 512;
    server.start();
    ASSERT_TRUE(server_waiting(kVendorOp, 0, EXTCMD_WAIT_TAKE));
    std::vector<uint8_t> payload(512, 0x5A);
    CommandResult r = host.command(0, Dir::Out, 512, {kVendorOp, 0, 0, 0, 0, 0, 0, 0, 0, 0}, payload);
    EXPECT_EQ(r.status, 0);
    sys::sleep_ns(20000000);
    host.detach();
    server.join();
    EXPECT_EQ(server.results, (std::vector<int>{0, -EPIPE}));
    posix::close(server.fd);
}

}  // namespace
}  // namespace storage_test
