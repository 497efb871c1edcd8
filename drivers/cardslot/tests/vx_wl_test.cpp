// cardslot_drv's wireless-transfer function over a newer card that carries one: mounted with
// the storage, selected, control commands, data in the card's units, its interrupt.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "drivers/cardslot/cardslot.h"
#include "drivers/cardslot/vx_local.h"
#include "drivers/cardslot/vx_wl.h"
#include "drivers/corehub2/corehub2.h"
#include "platform/klib/dma.h"
#include "platform/klib/host.h"
#include "platform/klib/module.h"
#include "platform/klib/slab.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"
#include "sim/vxcard/vxcard.h"

// Drives the wireless functions of cardslot_drv against a simulated card and compares what the
// driver sent with what the card recorded. The fixture loads the drivers, inserts a card image
// with an I/O function and mounts it through the storage device, so each test starts mounted but
// not selected. Calls that talk to the function run between vx_wl_semaphore(1) and
// vx_wl_semaphore(0). Results are read back from sim::vxcard::io_function(), from the driver's
// vxd_wl_ state variables and from file-level counters that the callbacks raise.
KLIB_DECLARE_MODULE(cardslot_drv);

namespace {

// Atomic because the test body polls it while the interrupt handler may raise it. It outlives a
// test, so a test that uses it sets it to 0 first.
std::atomic<int> g_handled{0};
void count_interrupt() { g_handled++; }

class VxWireless : public ::testing::Test {
protected:
    // The order matters: corehub2_drv goes in before cardslot_drv, and the image and its profile
    // exist before the card is inserted, which comes before the mount.
    void SetUp() override {
        testkit::fresh_machine("vx-wireless");
        klib::set_console_loglevel(0);
        sim::vxcard::install();
        ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);
        ASSERT_EQ(klib::insmod(KLIB_MODULE(cardslot_drv)), 0);
        std::string path = testkit::root() + "/media/io.img";
        // The steps are joined by &&, so a failure of mkdir, truncate or mkfs.fat gives a non-zero
        // status and stops the setup here.
        ASSERT_EQ(std::system(("mkdir -p " + testkit::root() + "/media && truncate -s 32M " + path +
                               " && mkfs.fat -F 16 " + path + " >/dev/null 2>&1")
                                  .c_str()),
                  0);
        std::ofstream(path + ".profile") << "kind vx\niofunction 1\n";
        ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Vx, "io.img"), "");
        int fd = posix::open("/dev/vx-char", O_RDWR);
        // This checks the ioctl alone. The mount's own status lies in the first four bytes of
        // record_, and a failed mount can still return 0 here.
        ASSERT_EQ(posix::ioctl(fd, VX_IOC_MOUNT, record_), 0);
        posix::close(fd);
        // The data test passes this buffer straight to the driver's transfer calls, hence GFP_DMA.
        // Its 4096 bytes cover the largest request made, a read of 1024.
        buffer_ = static_cast<uint8_t*>(kmalloc(4096, GFP_KERNEL | GFP_DMA));
        ASSERT_NE(buffer_, nullptr);
    }
    // GoogleTest runs this even when an ASSERT ends SetUp early, so buffer_ may still be null. The
    // handler is unregistered while cardslot_drv is still loaded, and the modules leave in the
    // reverse of their loading order.
    void TearDown() override {
        kfree(buffer_);
        vx_wl_unregister_isr();
        klib::rmmod("cardslot_drv");
        klib::rmmod("corehub2_drv");
    }

    // Filled by the mount ioctl: status in bytes 0 to 3, flags in 4 to 7, then the connection
    // record from byte 8.
    uint8_t record_[VX_MOUNT_RECORD_SIZE] = {};
    uint8_t* buffer_ = nullptr;
    sys::AttachThread attach_;
};

TEST_F(VxWireless, TheStorageMountMountsTheFunctionAndGivesItsConnectionRecord) {
    int32_t status;
    uint32_t flags;
    std::memcpy(&status, record_, 4);
    std::memcpy(&flags, record_ + 4, 4);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(flags & (VX_MT_WIRELESS | VX_MT_NEWER), VX_MT_WIRELESS | VX_MT_NEWER);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record_) + 8, 8), "VXIOATRB");
    EXPECT_EQ(record_[16], 3);  // function type
    const uint8_t tail[4] = {0, 1, 2, 3};
    EXPECT_EQ(std::memcmp(record_ + 17, tail, 4), 0);
    EXPECT_EQ(vxd_wl_mnt_state, 1);
    uint8_t atrb[64];
    vx_wl_semaphore(1);
    EXPECT_EQ(vx_wl_read_atrb(atrb), 0);
    vx_wl_semaphore(0);
    EXPECT_EQ(atrb[21], 1);
    EXPECT_EQ(atrb[0], 0x40);
}

TEST_F(VxWireless, SelectEnablesAndInitialisesOnceEnabledOnlyInitialisesAgain) {
    vx_wl_semaphore(1);
    // The times are scaled down to one byte each in the command: 3000 / 1000 = 3, 250 / 10 = 25
    // and 700 / 100 = 7. The last argument enables the function when 1 and disables it when 0.
    EXPECT_EQ(vx_wl_select(3000, 250, 700, 1, 1), 0);
    sim::vxcard::IoFunction io = sim::vxcard::io_function();
    EXPECT_EQ(io.enable & 1, 1);
    EXPECT_EQ(io.power_class, 0x81u);
    // Exactly one command also shows that the mount in SetUp sent none.
    ASSERT_EQ(io.commands.size(), 1u);
    const uint8_t init[6] = {1, 0, 3, 25, 7, 1};
    EXPECT_EQ(std::memcmp(io.commands[0].data(), init, 6), 0);
    EXPECT_EQ(vxd_wl_selected, 1);
    EXPECT_EQ(vx_wl_select(3000, 250, 700, 1, 1), 0);  // already enabled
    EXPECT_EQ(sim::vxcard::io_function().commands.size(), 2u);
    EXPECT_EQ(vx_wl_select(0, 0, 0, 0, 0), 0);
    EXPECT_EQ(sim::vxcard::io_function().enable & 1, 0);
    EXPECT_EQ(vxd_wl_selected, 0);
    vx_wl_semaphore(0);
}

// None of these commands needs a select first, unlike the data transfers. They are all sent before
// the single snapshot of the card, which is then compared by index in sending order.
TEST_F(VxWireless, ControlCommandsCarryTheirFields) {
    vx_wl_semaphore(1);
    uint8_t rec[20];
    for (int i = 0; i < 20; ++i) rec[i] = uint8_t(0xA0 + i);
    EXPECT_EQ(vx_wl_connect_req(rec), 0);
    EXPECT_EQ(vx_wl_accept_req(50, 300, 0), 0);
    EXPECT_EQ(vx_wl_write_lba(0x01020304, 0x0506, 9, 8), 0);
    EXPECT_EQ(vx_wl_sleep(25, 500, 900), 0);
    EXPECT_EQ(vx_wl_lba_break(), 0);
    uint8_t cdb[16], tail[8];
    for (int i = 0; i < 16; ++i) cdb[i] = uint8_t(0x10 + i);
    for (int i = 0; i < 8; ++i) tail[i] = uint8_t(0xE0 + i);
    EXPECT_EQ(vx_wl_write_scsi(0x0A0B0C0D, 0x0102, cdb, tail, 4), 0);
    // A null command block is turned down with an error and leaves no command on the card, as the
    // count of five below confirms.
    EXPECT_EQ(vx_wl_write_scsi(0, 0, nullptr, tail, 4), VX_ERR_PARAM);
    uint8_t profid = 0;
    EXPECT_EQ(vx_wl_get_profid(&profid), 0);
    EXPECT_EQ(profid, 7);
    sim::vxcard::io_raise_interrupt();
    uint32_t type = 0;
    EXPECT_EQ(vx_wl_get_int_type(&type), 0);
    EXPECT_EQ(type, 1u);  // the function's reason bit
    vx_wl_semaphore(0);
    sim::vxcard::IoFunction io = sim::vxcard::io_function();
    // Connect, accept, LBA write, sleep and SCSI write, at indexes 0 to 4. The break is counted
    // apart in io.breaks, and the two queries add nothing.
    ASSERT_EQ(io.commands.size(), 5u);
    // The 16-bit count comes before the 32-bit address, both big-endian: 0x0102 gives 01 02 and
    // 0x0A0B0C0D gives 0A 0B 0C 0D. The 16 command bytes follow at offset 8 and the tail at 24.
    const uint8_t scsi[8] = {0x11, 0, 0x01, 0x02, 0x0A, 0x0B, 0x0C, 0x0D};
    EXPECT_EQ(std::memcmp(io.commands[4].data(), scsi, 8), 0);
    EXPECT_EQ(std::memcmp(io.commands[4].data() + 8, cdb, 16), 0);
    EXPECT_EQ(std::memcmp(io.commands[4].data() + 24, tail, 8), 0);
    EXPECT_EQ(io.commands[0][0], 2);
    EXPECT_EQ(std::memcmp(io.commands[0].data() + 2, rec, 20), 0);
    // Times shrink to units here too: 50 / 5 = 10 and 300 / 100 = 3.
    const uint8_t accept[5] = {3, 0, 1, 10, 3};
    EXPECT_EQ(std::memcmp(io.commands[1].data(), accept, 5), 0);
    const uint8_t lba[8] = {0x10, 0, 0x05, 0x06, 0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(std::memcmp(io.commands[2].data(), lba, 8), 0);
    // 25 / 5 = 5, 500 / 100 = 5 and 900 / 100 = 9.
    const uint8_t sleep[5] = {0x20, 0, 5, 5, 9};
    EXPECT_EQ(std::memcmp(io.commands[3].data(), sleep, 5), 0);
    EXPECT_EQ(io.breaks, 1u);
}

TEST_F(VxWireless, DataGoesInUnitsAndAFunctionNotEnabledCutsATransferShort) {
    vx_wl_semaphore(1);
    std::vector<uint8_t> out(1000);
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i * 3 + 1);
    std::memcpy(buffer_, out.data(), out.size());
    uint32_t sent = 0;
    EXPECT_EQ(vx_wl_write(buffer_, 1000, 0x12, 0x34, &sent), 3);  // not selected: cut short
    EXPECT_EQ(sent, 0u);
    ASSERT_EQ(vx_wl_select(1500, 0, 0, 0, 1), 0);
    EXPECT_EQ(vx_wl_write(buffer_, 1000, 0x12, 0x34, &sent), 0);
    EXPECT_EQ(sent, 1000u);
    sim::vxcard::IoFunction io = sim::vxcard::io_function();
    EXPECT_EQ(io.sent, out);
    // 1000 bytes in units of 512 make two units, the last holding 1000 - 512 = 488 bytes.
    EXPECT_EQ(io.send_units, 2u);
    EXPECT_EQ(io.send_last, 488u);
    EXPECT_EQ(io.send_values[0], 0x12);

    // Nothing from the peer: nothing received (not a count wrapped below zero).
    uint8_t s1 = 0, s2 = 0;
    // Starts at 99 so that the 0 expected below must have been written by the call.
    uint32_t received = 99;
    EXPECT_EQ(vx_wl_read(buffer_, 1024, &s1, &s2, &received), 0);
    EXPECT_EQ(received, 0u);

    std::vector<uint8_t> in(700);
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i ^ 0x5A);
    sim::vxcard::io_queue_receive(in);
    std::memset(buffer_, 0, 4096);
    EXPECT_EQ(vx_wl_read(buffer_, 1024, &s1, &s2, &received), 0);
    // The count is the 700 bytes queued, not the 1024 asked for nor a whole number of units.
    EXPECT_EQ(received, 700u);
    EXPECT_EQ(std::memcmp(buffer_, in.data(), in.size()), 0);
    EXPECT_EQ(s1, 1);
    uint8_t status[512] = {};
    EXPECT_EQ(vx_wl_connect_info(status), 0);
    EXPECT_EQ(status[0] & 1, 1);
    // 1000 is 0x03E8, stored big-endian: 0x03 in byte 6 and 0xE8 in byte 7.
    EXPECT_EQ(status[7], 1000 & 0xFF);
    EXPECT_EQ(status[6], 1000 >> 8);
    uint32_t unit = 0;
    EXPECT_EQ(vx_wl_get_csdu_size(&unit), 0);
    EXPECT_EQ(unit, 512u);
    vx_wl_semaphore(0);

    // While the function is selected, storage work masks its interrupt and unmasks it after.
    int fd = posix::open("/dev/vx", O_RDWR);
    uint8_t sector[512];
    EXPECT_EQ(posix::read(fd, sector, sizeof sector), 512);
    posix::close(fd);
    // A clear bit 0 means unmasked. This test never calls vx_wl_int_mask, so the driver itself
    // left the mask open.
    EXPECT_EQ(sim::vxcard::io_function().mask, 0xFE);
}

std::atomic<int> g_rejects{0}, g_suspends{0};
void count_reject(int) { g_rejects++; }
// A non-zero argument adds 100, so a total of 1 proves both a single call and an argument of 0.
void count_suspend(int arg) { g_suspends += arg == 0 ? 1 : 100; }

TEST_F(VxWireless, ASuspendOfTheMountedCardCallsTheSuspendCallbackWithZero) {
    g_suspends = 0;
    EXPECT_EQ(vx_wl_register_sus_callback(count_suspend), 0);
    ASSERT_EQ(klib::suspend_devices(), 0);
    EXPECT_EQ(g_suspends.load(), 1);
    ASSERT_EQ(klib::resume_devices(), 0);
    EXPECT_EQ(vx_wl_unregister_sus_callback(), 0);
    // The function still answers after the resume (this board keeps the slot powered).
    vx_wl_semaphore(1);
    uint32_t unit = 0;
    EXPECT_EQ(vx_wl_get_csdu_size(&unit), 0);
    EXPECT_EQ(unit, 512u);
    vx_wl_semaphore(0);
}

TEST_F(VxWireless, ARejectCallsTheRegisteredCallbackAndTheFunctionAnswersMinusTwelve) {
    g_rejects = 0;
    EXPECT_EQ(vx_wl_register_reject_callback(count_reject), 0);
    // The card leaves the slot before the reject is requested, and the later connect request must
    // fail with VX_ERR_GONE rather than reach a card.
    sim::cardslot_remove(sim::CardKind::Vx);
    int fd = posix::open("/dev/vx-char", O_RDWR);
    int32_t zero = 5;
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_REJECT, &zero), 0);
    posix::close(fd);
    EXPECT_EQ(g_rejects.load(), 1);
    vx_wl_semaphore(1);
    uint8_t rec[20] = {};
    EXPECT_EQ(vx_wl_connect_req(rec), VX_ERR_GONE);
    vx_wl_semaphore(0);
    EXPECT_EQ(vx_wl_unregister_reject_callback(), 0);
}

TEST_F(VxWireless, TheInterruptIsCheckedAndGoesToTheHandlerWhileUnmasked) {
    vx_wl_semaphore(1);
    EXPECT_EQ(vx_wl_check_int(-1), VX_ERR_PARAM);
    EXPECT_EQ(vx_wl_check_int(50), 0);  // none came
    sim::vxcard::io_raise_interrupt();
    // An interrupt that came is reported as 100, not as 0 or a plain 1, and the check consumes it.
    EXPECT_EQ(vx_wl_check_int(1000), 100);
    EXPECT_EQ(vx_wl_check_int(50), 0);  // cleared by the check
    // Static because the driver is given its address and TearDown unregisters it only after the
    // locals of this body are gone.
    static vx_wl_isr isr{count_interrupt};
    g_handled = 0;
    EXPECT_EQ(vx_wl_register_isr(&isr), 0);
    EXPECT_EQ(vx_wl_int_mask(0), 0);
    EXPECT_EQ(sim::vxcard::io_function().mask, 0xFE);
    vx_wl_semaphore(0);
    sim::vxcard::io_raise_interrupt();
    // Delivery is asynchronous, so this polls in 10 ms steps for at most about one second.
    for (int i = 0; i < 100 && g_handled == 0; ++i) sys::sleep_ns(10000000);
    EXPECT_GE(g_handled.load(), 1);
    vx_wl_semaphore(1);
    EXPECT_EQ(vx_wl_int_mask(1), 0);
    EXPECT_EQ(sim::vxcard::io_function().mask, 0xFF);
    vx_wl_semaphore(0);
    // Compared with a saved count, since the handler may already have run more than once. The 50
    // ms wait gives a wrongly delivered interrupt time to show.
    int before = g_handled;
    sim::vxcard::io_raise_interrupt();
    sys::sleep_ns(50000000);
    EXPECT_EQ(g_handled.load(), before);
}

}  // namespace
