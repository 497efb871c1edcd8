// cardslot_drv over the simulated controller and a newer-generation card: mount through
// the character node, sectors through "/dev/vx", format, reject, the error log and the
// pieces of a transfer on a 2 KiB-unit card.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "drivers/cardslot/cardslot.h"
#include "drivers/cardslot/vx_local.h"
#include "drivers/cardslot/vx_wl.h"
#include "drivers/corehub2/corehub2.h"
#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "platform/klib/module.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "platform/klib/dma.h"
#include "platform/klib/gpio.h"
#include "platform/klib/io.h"
#include "platform/klib/slab.h"
#include "sim/cardslot/cardslot.h"
#include "sim/sdcard/sdcard.h"
#include "sim/testkit/testkit.h"
#include "sim/vxcard/vxcard.h"

KLIB_DECLARE_MODULE(cardslot_drv);


namespace {

bool vx_printed(const std::string& text) {
    for (const std::string& line : klib::printk_lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class VxCard : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("vx-card");
        klib::set_console_loglevel(0);
        sim::vxcard::install();
        ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);
        ASSERT_EQ(klib::insmod(KLIB_MODULE(cardslot_drv)), 0);
    }
    void TearDown() override {
        klib::rmmod("cardslot_drv");
        klib::rmmod("corehub2_drv");
    }

    // A card image of `sectors` under the machine's media folder; `fat` lays a volume on it.
    void insert(uint64_t sectors, bool fat, const std::string& profile = "") {
        std::string path = testkit::root() + "/media/vx.img";
        std::string cmd = "mkdir -p " + testkit::root() + "/media && truncate -s " + std::to_string(sectors * 512) +
                          " " + path;
        if (fat) cmd += " && mkfs.fat -F 16 " + path + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        if (!profile.empty()) {
            std::string p = "printf '" + profile + "' > " + path + ".profile";
            ASSERT_EQ(std::system(p.c_str()), 0);
        }
        ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Vx, "vx.img"), "");
    }

    int32_t mount(uint32_t* flags = nullptr, int* rc = nullptr) {
        int fd = posix::open("/dev/vx-char", O_RDWR);
        EXPECT_GE(fd, 0);
        uint8_t rec[VX_MOUNT_RECORD_SIZE] = {};
        int r = posix::ioctl(fd, VX_IOC_MOUNT, rec);
        if (rc) *rc = r;
        posix::close(fd);
        int32_t status;
        std::memcpy(&status, rec, 4);
        if (flags) std::memcpy(flags, rec + 4, 4);
        return status;
    }

    int char_ioctl(unsigned long cmd, void* rec) {
        int fd = posix::open("/dev/vx-char", O_RDWR);
        int r = posix::ioctl(fd, cmd, rec);
        posix::close(fd);
        return r;
    }

    sys::AttachThread attach_;
};

TEST_F(VxCard, MountsAFormattedCardAndMovesSectorsThroughTheBlockNode) {
    insert(65536, true);
    EXPECT_TRUE(posix::has_node("/dev/vx-char"));
    EXPECT_FALSE(posix::has_node("/dev/vx"));
    uint32_t flags = 0;
    EXPECT_EQ(mount(&flags), 0);
    EXPECT_EQ(flags & 0x20u, 0x20u);
    ASSERT_TRUE(posix::has_node("/dev/vx"));

    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> out(64 * 1024), in(64 * 1024);
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i * 7 + 3);
    ASSERT_EQ(posix::lseek(fd, 1000 * 512, SEEK_SET), 1000 * 512);
    ASSERT_EQ(posix::write(fd, out.data(), out.size()), ssize_t(out.size()));
    ASSERT_EQ(posix::lseek(fd, 1000 * 512, SEEK_SET), 1000 * 512);
    ASSERT_EQ(posix::read(fd, in.data(), in.size()), ssize_t(in.size()));
    EXPECT_EQ(in, out);

    uint8_t info[VX_INFO_RECORD_SIZE] = {};
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_INFO, info), 0);
    uint32_t capacity;
    std::memcpy(&capacity, info + 8, 4);
    EXPECT_EQ(capacity, 65536u);
    int32_t status = 1;
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_WRITE_STATUS, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(posix::ioctl(fd, 0x80047612, &status), 0);  // outside the card's range: no effect
    errno = 0;
    EXPECT_EQ(posix::ioctl(fd, 0x8004760C, &status), -1);  // no status poll among the card's requests
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_GT(sim::vxcard::counters().sectors_written, 0u);

    klib::printk_clear();
    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);  // while the disk is still open
    EXPECT_EQ(status, 0);
    bool warned = false;
    for (const std::string& line : klib::printk_lines())
        warned = warned || line.find("Open count isn't 0!") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_FALSE(posix::has_node("/dev/vx"));
    EXPECT_LT(posix::read(fd, in.data(), 512), 0);
    posix::close(fd);
    EXPECT_EQ(mount(), 0);
    EXPECT_GT(sim::vxcard::counters().sectors_written, 0u);

    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(posix::has_node("/dev/vx"));
    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), -1);
}

TEST_F(VxCard, AnUnformattedCardMountsWithMinusSixAndFormatsThroughTheDisk) {
    insert(65536, false);
    int rc = -1;
    EXPECT_EQ(mount(nullptr, &rc), VX_ERR_NO_PARTITION);
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(posix::has_node("/dev/vx"));
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    vx_value_rec rec{1, 0};
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_FORMAT, &rec), 0);
    EXPECT_EQ(rec.status, 0);
    posix::close(fd);
    int32_t status = 0;
    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);
    EXPECT_EQ(mount(), 0);  // the card's own format left a bootable partition
    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);
}

TEST_F(VxCard, AfterARejectRequestsFailAndMountAnswersMinusTwelve) {
    insert(65536, true);
    ASSERT_EQ(mount(), 0);
    sim::cardslot_remove(sim::CardKind::Vx);
    int32_t zero = 5;
    EXPECT_EQ(char_ioctl(VX_IOC_REJECT, &zero), 0);
    EXPECT_EQ(zero, 0);
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t sector[512];
    EXPECT_LT(posix::read(fd, sector, sizeof sector), 0);
    int32_t status = 0;
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_WRITE_STATUS, &status), 0);
    EXPECT_EQ(status, VX_ERR_GONE);
    posix::close(fd);
    int rc = 0;
    EXPECT_EQ(mount(nullptr, &rc), VX_ERR_GONE);
    EXPECT_EQ(rc, -1);  // -EBUSY
    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);
    EXPECT_FALSE(posix::has_node("/dev/vx"));
}

TEST_F(VxCard, AReadFailureIsRetriedAndCountedInTheRetryLog) {
    insert(65536, true);
    ASSERT_EQ(mount(), 0);
    sim::cardslot_fail(sim::CardKind::Vx, false, 2000, 1, true, false);
    int fd = posix::open("/dev/vx", O_RDWR);
    uint8_t sector[512];
    ASSERT_EQ(posix::lseek(fd, 2000 * 512, SEEK_SET), 2000 * 512);
    EXPECT_EQ(posix::read(fd, sector, sizeof sector), 512);
    posix::close(fd);
    vx_retry_log_rec log{};
    EXPECT_EQ(char_ioctl(VX_IOC_RETRY_LOG, &log), 0);
    EXPECT_EQ(log.second, 1u);
    uint8_t errlog[VX_ERRLOG_SIZE] = {};
    EXPECT_EQ(char_ioctl(VX_IOC_ERRLOG, errlog), 0);
    uint32_t op;
    int32_t status;
    std::memcpy(&op, errlog, 4);
    std::memcpy(&status, errlog + 4, 4);
    EXPECT_EQ(op, 11u);
    EXPECT_EQ(status, VX_ERR_READ);
}

struct TimedRead {
    int fd;
    ssize_t result;
    int64_t took_ns;
};

void* read_sector_2000(void* arg) {
    auto* r = static_cast<TimedRead*>(arg);
    uint8_t sector[512];
    int64_t start = sys::monotonic_ns();
    posix::lseek(r->fd, 2000 * 512, SEEK_SET);
    r->result = posix::read(r->fd, sector, sizeof sector);
    r->took_ns = sys::monotonic_ns() - start;
    return nullptr;
}

// The remedies after the failed attempts 1, 2 and 3: none, half a second, a power cycle.
// A read whose fault passes within its first second succeeds at the third attempt without
// a power cycle; one whose fault lasts longer succeeds at the fourth, after the power cycle.
TEST_F(VxCard, AFailingReadWaitsHalfASecondBeforeItsThirdAttemptAndCyclesThePowerBeforeItsFourth) {
    struct Case {
        int64_t fault_ms;
        uint32_t third, fourth;
        int64_t min_ms, max_ms;
    } cases[] = {{250, 1, 0, 500, 1000}, {1000, 0, 1, 3500, 4500}};
    insert(65536, true);
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    for (const Case& c : cases) {
        vx_retry_log_rec before{}, after{};
        ASSERT_EQ(char_ioctl(VX_IOC_RETRY_LOG, &before), 0);
        sim::cardslot_fail(sim::CardKind::Vx, false, 2000, 1, false, false);
        TimedRead r{fd, 0, 0};
        sys::ThreadHandle t = nullptr;
        ASSERT_EQ(sys::thread_create(&t, sys::ThreadAttr{}, read_sector_2000, &r), 0);
        sys::sleep_ns(c.fault_ms * 1000000);
        sim::cardslot_clear_faults(sim::CardKind::Vx);
        ASSERT_EQ(sys::thread_join(t), 0);
        EXPECT_EQ(r.result, 512) << c.fault_ms;
        EXPECT_GE(r.took_ns, c.min_ms * 1000000) << c.fault_ms;
        EXPECT_LT(r.took_ns, c.max_ms * 1000000) << c.fault_ms;
        ASSERT_EQ(char_ioctl(VX_IOC_RETRY_LOG, &after), 0);
        EXPECT_EQ(after.third - before.third, c.third) << c.fault_ms;
        EXPECT_EQ(after.fourth - before.fourth, c.fourth) << c.fault_ms;
        EXPECT_EQ(after.second, before.second) << c.fault_ms;
    }
    posix::close(fd);
}

// A card taken out and another put in between two looks at the detect line, nobody telling
// the driver (no reject): the card put in has just powered up and does not answer the host's
// parallel mode, so the write waits, is tried again and at its fourth attempt the card is
// started afresh. That card is not the mounted one (another serial number in its system
// information): the driver takes the mounted card as gone and the write fails, the new card
// untouched. The mounted card itself put back the same way takes the write after the restart.
TEST_F(VxCard, AWriteAfterACardWasSwappedUnseenNeverReachesTheOtherCard) {
    const std::string media = testkit::root() + "/media/";
    ASSERT_EQ(std::system(("mkdir -p " + media + " && truncate -s " + std::to_string(65536 * 512) + " " + media +
                           "other.img && mkfs.fat -F 16 " + media + "other.img >/dev/null 2>&1")
                              .c_str()),
              0);
    auto bytes = [&](const std::string& name) {
        std::ifstream in(media + name, std::ios::binary | std::ios::ate);
        std::vector<uint8_t> out(static_cast<size_t>(in.tellg()));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
        return out;
    };
    const std::vector<uint8_t> other = bytes("other.img");
    const std::vector<uint8_t> sector(512, 0x5A);
    for (const char* put : {"other.img", "vx.img"}) {
        SCOPED_TRACE(std::string("put in: ") + put);
        insert(65536, true);
        ASSERT_EQ(mount(), 0);
        int fd = posix::open("/dev/vx", O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(posix::lseek(fd, 3000 * 512, SEEK_SET), 3000 * 512);
        ASSERT_EQ(posix::write(fd, sector.data(), 512), 512);
        sim::cardslot_remove(sim::CardKind::Vx);
        ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Vx, put), "");
        ASSERT_EQ(posix::lseek(fd, 3001 * 512, SEEK_SET), 3001 * 512);
        const bool same = std::string(put) == "vx.img";
        EXPECT_EQ(posix::write(fd, sector.data(), 512), same ? 512 : -1);
        if (same) {
            const std::vector<uint8_t> card = bytes("vx.img");
            EXPECT_TRUE(std::equal(sector.begin(), sector.end(), card.begin() + 3001 * 512)) << "on the mounted card";
        } else {
            EXPECT_TRUE(bytes("other.img") == other) << "nothing reached the other card";
        }
        posix::close(fd);
        int32_t status = 0;
        EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);
        sim::cardslot_remove(sim::CardKind::Vx);
    }
}

// A pin of the check that another holds fails the check and stays with its holder.
TEST_F(VxCard, ThePowerCheckLeavesAPinItCouldNotClaimToItsHolder) {
    ASSERT_EQ(gpio_register_bit(3, 20), 0);
    klib::printk_clear();
    EXPECT_EQ(vx_misc_checkPower(0), -EBUSY);
    EXPECT_TRUE(vx_printed("gpio_register_bit( 3, 20) Err = -16"));
    EXPECT_EQ(gpio_register_bit(3, 20), -EBUSY);  // still held
    EXPECT_EQ(gpio_register_bit(3, 22), 0);       // the pin before it was given back
    EXPECT_EQ(gpio_unregister_bit(3, 22), 0);
    EXPECT_EQ(gpio_unregister_bit(3, 20), 0);
    EXPECT_EQ(vx_misc_checkPower(0), 0);
}

TEST_F(VxCard, AResumeOnABoardWhoseSlotKeepsItsPowerLeavesTheCardMounted) {
    EXPECT_EQ(vx_misc_checkPower(1), -1);  // no pins
    EXPECT_EQ(vx_misc_checkPower(0), 0);   // board kind 2: the slot's power is not switched
    insert(65536, true);
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t mark[512], back[512] = {};
    std::memset(mark, 0x3C, sizeof mark);
    ASSERT_EQ(posix::lseek(fd, 300 * 512, SEEK_SET), 300 * 512);
    ASSERT_EQ(posix::write(fd, mark, sizeof mark), 512);
    ASSERT_EQ(klib::suspend_devices(), 0);
    ASSERT_EQ(klib::resume_devices(), 0);
    ASSERT_EQ(posix::lseek(fd, 300 * 512, SEEK_SET), 300 * 512);
    ASSERT_EQ(posix::read(fd, back, sizeof back), 512);
    EXPECT_EQ(std::memcmp(back, mark, 512), 0);
    posix::close(fd);
}

TEST_F(VxCard, AnErrorLogAreaBelowOneKilobyteIsRefused) {
    vx_errlog_area_rec rec{0, 0x10900000u, 64};
    EXPECT_EQ(char_ioctl(VX_IOC_ERRLOG_AREA, &rec), 0);
    EXPECT_EQ(rec.status, VX_ERR_PARAM);
    rec = vx_errlog_area_rec{0, 0x10900000u, 0};
    EXPECT_EQ(char_ioctl(VX_IOC_ERRLOG_AREA, &rec), 0);
    EXPECT_EQ(rec.status, VX_ERR_PARAM);
}

TEST_F(VxCard, ATwoKilobyteUnitCardMovesUnalignedTransfersInChunks) {
    insert(65536, true, "kind vx\\nflags 0x2811\\n");
    uint32_t flags = 0;
    ASSERT_EQ(mount(&flags), 0);
    EXPECT_EQ(flags & 0x800u, 0x800u);
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> out(6 * 512), in(6 * 512);
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i / 512 + 1);
    uint64_t programs = sim::vxcard::counters().programs;
    ASSERT_EQ(posix::lseek(fd, 2 * 512, SEEK_SET), 2 * 512);
    ASSERT_EQ(posix::write(fd, out.data(), out.size()), ssize_t(out.size()));
    EXPECT_EQ(sim::vxcard::counters().programs, programs + 2);  // 2 sectors, then one 2K unit
    ASSERT_EQ(posix::lseek(fd, 2 * 512, SEEK_SET), 2 * 512);
    ASSERT_EQ(posix::read(fd, in.data(), in.size()), ssize_t(in.size()));
    EXPECT_EQ(in, out);
    posix::close(fd);
}

TEST_F(VxCard, AnExtendedCardMountsItsExfatPartitionAndNothingElse) {
    // A 64 MiB card: a partition table, then an exFAT volume from sector 2048.
    std::string dir = testkit::root() + "/media";
    std::string vol = dir + "/xc-vol.img", path = dir + "/vx.img";
    ASSERT_EQ(std::system(("mkdir -p " + dir + " && truncate -s 63M " + vol + " && mkfs.exfat " + vol +
                           " >/dev/null 2>&1 && truncate -s 1M " + path + " && cat " + vol + " >> " + path +
                           " && rm " + vol)
                              .c_str()),
              0);
    std::ofstream(path + ".profile") << "kind vx\nflags 0x0121\n";
    auto table = [&](uint8_t type) {
        uint8_t mbr[512] = {};
        mbr[446] = 0x80;
        mbr[450] = type;
        const uint32_t start = 2048, size = 63 * 2048;
        std::memcpy(mbr + 454, &start, 4);
        std::memcpy(mbr + 458, &size, 4);
        mbr[510] = 0x55;
        mbr[511] = 0xAA;
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.write(reinterpret_cast<const char*>(mbr), sizeof mbr);
    };
    table(7);
    ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Vx, "vx.img"), "");
    uint32_t flags = 0;
    EXPECT_EQ(mount(&flags), 0);
    EXPECT_EQ(flags & (VX_MT_EXTENDED | VX_MT_NEWER), VX_MT_EXTENDED);
    EXPECT_EQ(vxproal_handle()->partition_start, 2048u);
    int32_t status = 0;
    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);
    sim::cardslot_remove(sim::CardKind::Vx);
    table(6);  // not the variant's partition type
    ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Vx, "vx.img"), "");
    EXPECT_EQ(mount(), VX_ERR_NO_PARTITION);
    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);
}

TEST(VxRetries, OnlyTheStatusesOfAPassingFaultAreTriedAgain) {
    struct Case {
        int write, status, retried;
    } cases[] = {
        {0, VX_ERR_READ, 1}, {1, VX_ERR_READ, 0}, {1, VX_ERR_WRITE, 1}, {0, VX_ERR_WRITE, 0},
        {0, VX_ERR_REJECTED, 1}, {1, VX_ERR_TIMEOUT, 1}, {0, -8, 1}, {1, VX_ERR_GONE, 0},
        {1, VX_ERR_NOT_WRITABLE, 0}, {0, VX_ERR_PARAM, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(vxd_retryable(c.write, c.status), c.retried) << c.write << " " << c.status;
}

// The card's clocks through the board's clock controller (the page the SD hosts share): the
// sequencer and card clocks run from the mount, the card clock stops while the card sleeps,
// the divider follows the interface mode, and the output register keeps the clock delay.
TEST_F(VxCard, ClocksAndTheOutputRegisterFollowMountSleepAndUnmount) {
    sim::sdcard::install();
    klib::rmmod("cardslot_drv");  // mapped again with the clock page in place
    ASSERT_EQ(klib::insmod(KLIB_MODULE(cardslot_drv)), 0);
    constexpr uint32_t kSequencerClock = 0x20000, kCardClock = 0x10000;
    insert(65536, true);
    EXPECT_EQ(sim::sdcard::clock_state().gates & (kSequencerClock | kCardClock), 0u);
    ASSERT_EQ(mount(), 0);
    EXPECT_EQ(sim::sdcard::clock_state().gates & (kSequencerClock | kCardClock), kSequencerClock | kCardClock);
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    vx_value_rec mode = {1, 0};
    ASSERT_EQ(posix::ioctl(fd, VX_IOC_GET_IFMODE, &mode), 0);
    ASSERT_EQ(mode.status, 0);
    EXPECT_EQ(sim::sdcard::clock_state().sources & 0x700u, mode.value == 5 ? 0x100u : 0x300u) << mode.value;

    uint8_t delay[8] = {};
    delay[4] = 0x35;
    EXPECT_EQ(char_ioctl(VX_IOC_CLOCK_DELAY, delay), 0);
    uint32_t pout = readl(static_cast<uint8_t*>(ioremap(VX_HOST_PHYS, 256)) + VX_POUT);
    EXPECT_EQ((pout >> 16) & 0xFF, 0x35u);
    EXPECT_EQ(pout & 7u, 6u);  // set at the mount

    int32_t status = 1;
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_SLEEP, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sim::sdcard::clock_state().gates & (kSequencerClock | kCardClock), kSequencerClock);
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_WAKE, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sim::sdcard::clock_state().gates & kCardClock, kCardClock);
    posix::close(fd);
    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);
    EXPECT_EQ(sim::sdcard::clock_state().gates & kCardClock, 0u);
}

// A suspend stops the card clock whatever the power-save setting keeps running while the
// card sleeps; the resume starts it again only for a mounted card, which then reads.
TEST_F(VxCard, ASuspendStopsTheCardClockAndTheResumeStartsItOnlyForAMountedCard) {
    sim::sdcard::install();
    klib::rmmod("cardslot_drv");  // mapped again with the clock page in place
    ASSERT_EQ(klib::insmod(KLIB_MODULE(cardslot_drv)), 0);
    constexpr uint32_t kCardClock = 0x10000;
    insert(65536, true);
    ASSERT_EQ(klib::suspend_devices(), 0);
    ASSERT_EQ(klib::resume_devices(), 0);
    EXPECT_EQ(sim::sdcard::clock_state().gates & kCardClock, 0u);  // no card mounted
    ASSERT_EQ(mount(), 0);
    ASSERT_EQ(vx_wl_ctrl_ps(1), 0);  // the card clock runs on while the card sleeps
    ASSERT_EQ(klib::suspend_devices(), 0);
    EXPECT_EQ(sim::sdcard::clock_state().gates & kCardClock, 0u);
    ASSERT_EQ(klib::resume_devices(), 0);
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t sector[512];
    EXPECT_EQ(posix::read(fd, sector, sizeof sector), 512);  // waits for the resume
    EXPECT_EQ(sim::sdcard::clock_state().gates & kCardClock, kCardClock);
    posix::close(fd);
    ASSERT_EQ(vx_wl_ctrl_ps(0), 0);
    int32_t status = 1;
    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);
}

// Commands, programs and DMA channels the controller does not have are refused before
// anything reaches it; the card goes on working.
TEST_F(VxCard, BusCommandsProgramsAndChannelsOutsideTheControllerAreRefused) {
    insert(65536, true);
    ASSERT_EQ(mount(), 0);
    vx_handle* h = vxproal_handle();
    ASSERT_NE(h, nullptr);
    for (int number : {0, 3, 5, 9, 10, 12, 15, 20, 99}) EXPECT_EQ(vxproal_tpc_set_tpc(h, number, 8), -1) << number;
    const uint16_t words[256] = {};
    struct Case {
        int start, count, want;
    } cases[] = {{0, 0, -1}, {-1, 4, -1}, {250, 7, -1}, {0, 257, -1}, {200, 56, 0}, {0, 256, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(vxproal_icon_load_mc(h, c.start, c.count, words), c.want) << c.start << "+" << c.count;
    EXPECT_EQ(vxproal_icon_start_dma(h, virt_to_bus(h->work), 3), -1);
    EXPECT_EQ(vxproal_icon_start_dma(h, virt_to_bus(h->work), 0), -1);

    int fd = posix::open("/dev/vx", O_RDWR);
    std::vector<uint8_t> sector(512);
    EXPECT_EQ(posix::read(fd, sector.data(), sector.size()), 512);
    EXPECT_EQ(sector[510], 0x55);
    posix::close(fd);
}

// A bus command that ends with a data error or a busy time-out: writes try data errors
// again, four attempts in all; register reads try busy time-outs again, page reads do not.
TEST_F(VxCard, BusTransactionsRetryWhatTheirKindRetries) {
    insert(65536, true);
    ASSERT_EQ(mount(), 0);
    vx_handle* h = vxproal_handle();
    ASSERT_NE(h, nullptr);
    struct Case {
        uint32_t bus_code;
        int faults;
        uint16_t bits;
        int want;
        uint64_t commands;
    } cases[] = {
        {VX_BUS_WRITE_REG, 4, VX_STS_CRC, VX_ERR_REJECTED, 4},
        {VX_BUS_WRITE_REG, 3, VX_STS_CRC, 0, 4},
        {VX_BUS_READ_PAGE, 1, VX_STS_BUSY_TIMEOUT, VX_ERR_REJECTED, 1},
        {VX_BUS_READ_REG, 2, VX_STS_BUSY_TIMEOUT, 0, 3},
        {VX_BUS_READ_REG, 4, VX_STS_BUSY_TIMEOUT, VX_ERR_REJECTED, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bus_code) + " x" + std::to_string(c.faults));
        sim::vxcard::fail_bus_commands(c.bus_code, c.faults, c.bits);
        uint64_t before = sim::vxcard::counters().bus_commands;
        uint8_t data[512] = {};
        int r = c.bus_code == VX_BUS_WRITE_REG  ? vxproal_tpc_write_reg(h, 1, data)
                : c.bus_code == VX_BUS_READ_REG ? vxproal_tpc_read_reg(h, 8, data)
                                                : vxproal_tpc_read_page(h, data);
        EXPECT_EQ(r, c.want);
        EXPECT_EQ(sim::vxcard::counters().bus_commands - before, c.commands);
        sim::vxcard::fail_bus_commands(0, 0, 0);
    }
}

// The erase sequence clears the sectors it names; a count below 1 or a range past the card
// is refused.
TEST_F(VxCard, TheEraseSequenceClearsItsSectorsAndRefusesBadRanges) {
    insert(65536, true);
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/vx", O_RDWR);
    std::vector<uint8_t> pattern(8 * 512, 0xA5), back(8 * 512);
    ASSERT_EQ(posix::lseek(fd, 4000 * 512, SEEK_SET), 4000 * 512);
    ASSERT_EQ(posix::write(fd, pattern.data(), pattern.size()), ssize_t(pattern.size()));
    vx_handle* h = vxproal_handle();
    EXPECT_EQ(vxproal_seq_pro_erase(h, 4002, 4), 0);
    EXPECT_EQ(vxproal_seq_pro_erase(h, 0, 0), VX_ERR_PARAM);
    EXPECT_EQ(vxproal_seq_pro_erase(h, 65530, 100), VX_ERR_REJECTED);
    ASSERT_EQ(posix::lseek(fd, 4000 * 512, SEEK_SET), 4000 * 512);
    ASSERT_EQ(posix::read(fd, back.data(), back.size()), ssize_t(back.size()));
    for (size_t i = 0; i < back.size(); ++i)
        ASSERT_EQ(back[i], i >= 2 * 512 && i < 6 * 512 ? 0 : 0xA5) << i;
    posix::close(fd);
}

// The model name: the card's own attribute entry (here across two attribute sectors), or
// one composed from the card's format and capacity.
TEST_F(VxCard, TheModelNameComesFromTheCardsEntryOrIsComposed) {
    insert(65536, true, "kind vx\nmodel Test Card Model 7 rev B\n");
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/vx", O_RDWR);
    uint8_t rec[52] = {};
    ASSERT_EQ(posix::ioctl(fd, VX_IOC_MODEL_NAME, rec), 0);
    int32_t status;
    std::memcpy(&status, rec, 4);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec) + 4), "Test Card Model 7 rev B");
    posix::close(fd);
    int32_t unmounted;
    ASSERT_EQ(char_ioctl(VX_IOC_UNMOUNT, &unmounted), 0);
    sim::cardslot_remove(sim::CardKind::Vx);

    insert(65536, true, "kind vx\n");
    ASSERT_EQ(mount(), 0);
    fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_EQ(posix::ioctl(fd, VX_IOC_MODEL_NAME, rec), 0);
    std::string name(reinterpret_cast<char*>(rec) + 4, 47);
    EXPECT_EQ(name.substr(24, 9), " (  64MB)") << name;  // 0x10000 sectors: the 64M row
    EXPECT_EQ(name.find_first_not_of(' ', 33), std::string::npos) << name;
    EXPECT_EQ(rec[4 + 47], 0);
    posix::close(fd);
}

// Sectors counted from the partition's start reach the same sectors as the card's own
// addresses; the card is identified again without touching the handle; and the interface
// the card answers in is found again when the card was told another one behind the host.
TEST_F(VxCard, PartitionSectorsAMediaCheckAndTheInterfaceTheCardAnswersIn) {
    insert(65536, true);
    ASSERT_EQ(mount(), 0);
    vx_handle* h = vxproal_handle();
    ASSERT_NE(h, nullptr);
    const u32 phys = 0x10A40000u;  // the machine's RAM, where the controller's DMA reaches
    u8* buffer = static_cast<u8*>(hw::ram_ptr(phys, 8192));
    ASSERT_NE(buffer, nullptr);
    u32* d = reinterpret_cast<u32*>(buffer + 4096);
    auto list = [&](u32 at) {
        d[0] = phys + at;
        d[1] = 0;
        d[2] = VX_LL_VALID | (7u << VX_LL_BURST_SHIFT) | (512 / 4);
        return phys + 4096;
    };
    for (int i = 0; i < 512; ++i) buffer[i] = u8(i * 7 + 1);
    ASSERT_EQ(vxproal_write_sect(5, 1, list(0)), 0);
    std::memset(buffer + 512, 0, 512);
    ASSERT_EQ(vxproal_read_lba(h->partition_start + 5, 1, list(512)), 0);
    EXPECT_EQ(std::memcmp(buffer, buffer + 512, 512), 0);
    std::memset(buffer + 1024, 0, 512);
    ASSERT_EQ(vxproal_read_sect(5, 1, list(1024)), 0);
    EXPECT_EQ(std::memcmp(buffer, buffer + 1024, 512), 0);

    u32 flags = 0, before = h->media_flags;
    int write_enable = h->write_enable;
    EXPECT_EQ(vxd_check_media(&flags), 0);
    EXPECT_EQ(flags & (VX_MT_NEWER | VX_MT_OLDER | VX_MT_PAR4 | VX_MT_PAR8),
              before & (VX_MT_NEWER | VX_MT_OLDER | VX_MT_PAR4 | VX_MT_PAR8));
    EXPECT_EQ(h->media_flags, before);
    EXPECT_EQ(h->write_enable, write_enable);

    int mode = 0, mounted_mode = h->ifmode;
    EXPECT_NE(mounted_mode, 1);
    EXPECT_EQ(vxproal_get_ifmode(&mode), 0);
    EXPECT_EQ(mode, mounted_mode);
    u8 serial = 0x80;  // the card's system parameter: the serial interface
    ASSERT_EQ(vxproal_msif_write_reg(h, VX_REG_SYSPARAM, 1, &serial), 0);
    EXPECT_EQ(vxproal_get_ifmode(&mode), 2);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(h->ifmode, 1);
    EXPECT_EQ(vxproal_get_ifmode(&mode), 0);  // now they agree

    int32_t status = 1;
    EXPECT_EQ(char_ioctl(VX_IOC_REJECT, &status), 0);
    EXPECT_EQ(vxd_check_media(&flags), VX_ERR_GONE);
    status = 0;
    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);
}

// Attribute sectors into a user buffer in place: one that starts 100 bytes into a page
// spans two pages, each its own descriptor.
TEST_F(VxCard, AttributeSectorsReachAUserBufferThatStraddlesPages) {
    insert(65536, true, "kind vx\nmodel Straddling\n");
    ASSERT_EQ(mount(), 0);
    // The record holds a 32-bit address: memory below 4 GiB.
    void* area = ::mmap(nullptr, 3 * 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | hw::kMapBelow4G, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    std::memset(area, 0xEE, 3 * 4096);
    uint8_t* buffer = static_cast<uint8_t*>(area) + 100;
    vx_atrb_rec rec = {1, 0, 8, uint32_t(reinterpret_cast<uintptr_t>(buffer))};
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_EQ(posix::ioctl(fd, VX_IOC_ATRB_READ, &rec), 0);
    EXPECT_EQ(rec.status, 0);
    EXPECT_EQ(buffer[0], VX_ATRB_SIGNATURE0);
    EXPECT_EQ(buffer[1], VX_ATRB_SIGNATURE1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer) + 1000), "Straddling");  // in the second page
    EXPECT_EQ(buffer[-1], 0xEE);
    EXPECT_EQ(buffer[4096], 0xEE);  // nothing past the buffer
    rec = {1, 0, 0, uint32_t(reinterpret_cast<uintptr_t>(buffer))};
    ASSERT_EQ(posix::ioctl(fd, VX_IOC_ATRB_READ, &rec), 0);
    EXPECT_EQ(rec.status, VX_ERR_PARAM);
    posix::close(fd);
    ::munmap(area, 3 * 4096);
}

void* reject_after_two_seconds(void*) {
    sys::sleep_ns(2000000000);
    int fd = posix::open("/dev/vx-char", O_RDWR);
    int32_t status = 1;
    posix::ioctl(fd, VX_IOC_REJECT, &status);
    posix::close(fd);
    return nullptr;
}

// A card pulled while a program moves its sectors: the reject stops the program, which
// ends at once, and the transfer fails without the program's twenty seconds.
TEST_F(VxCard, ARejectDuringAProgramEndsTheTransferPromptly) {
    insert(65536, true);
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    sim::cardslot_remove_after(sim::CardKind::Vx, 0);
    sys::ThreadHandle rejecter = nullptr;
    ASSERT_EQ(sys::thread_create(&rejecter, sys::ThreadAttr{}, reject_after_two_seconds, nullptr), 0);
    std::vector<uint8_t> sector(512);
    int64_t before = sys::monotonic_ns();
    EXPECT_LT(posix::read(fd, sector.data(), sector.size()), 0);
    int64_t waited = sys::monotonic_ns() - before;
    EXPECT_GE(waited, 2000000000);
    EXPECT_LT(waited, 3000000000);
    sys::thread_join(rejecter);
    posix::close(fd);
}

struct HeldWrite {
    int fd;
    uint32_t sector;
    std::vector<uint8_t> data;
    ssize_t result;
};

void* write_held(void* arg) {
    auto* w = static_cast<HeldWrite*>(arg);
    w->result = posix::write(w->fd, w->data.data(), w->data.size());
    return nullptr;
}

// An unload while a write is held in the card waits for it: the write ends as written and
// one queued behind it fails; nothing of the slot is freed under them, and the disk's files
// answer no more once it is gone.
TEST_F(VxCard, AnUnloadWaitsForTheRequestOnTheCard) {
    insert(65536, true);
    ASSERT_EQ(mount(), 0);
    HeldWrite first{posix::open("/dev/vx", O_RDWR), 3000, std::vector<uint8_t>(4096, 0x5A), 0};
    HeldWrite second{posix::open("/dev/vx", O_RDWR), 4000, std::vector<uint8_t>(4096, 0xA5), 0};
    for (HeldWrite* w : {&first, &second}) {
        ASSERT_GE(w->fd, 0);
        ASSERT_EQ(posix::lseek(w->fd, off_t(w->sector) * 512, SEEK_SET), off_t(w->sector) * 512);
    }
    sim::cardslot_slow_writes(sim::CardKind::Vx, 1000);
    sys::ThreadHandle t1 = nullptr, t2 = nullptr;
    ASSERT_EQ(sys::thread_create(&t1, sys::ThreadAttr{}, write_held, &first), 0);
    sys::sleep_ns(200000000);
    ASSERT_EQ(sys::thread_create(&t2, sys::ThreadAttr{}, write_held, &second), 0);
    sys::sleep_ns(200000000);
    int64_t before = sys::monotonic_ns();
    EXPECT_EQ(klib::rmmod("cardslot_drv"), 0);
    EXPECT_GE(sys::monotonic_ns() - before, 500000000);  // the rest of the held write
    sys::thread_join(t1);
    sys::thread_join(t2);
    EXPECT_EQ(first.result, 4096);
    EXPECT_LT(second.result, 0);
    EXPECT_FALSE(posix::has_node("/dev/vx"));
    EXPECT_FALSE(posix::has_node("/dev/vx-char"));
    std::vector<uint8_t> back(512);
    EXPECT_LT(posix::read(first.fd, back.data(), back.size()), 0);
    posix::close(first.fd);
    posix::close(second.fd);
    sim::cardslot_slow_writes(sim::CardKind::Vx, 0);
    std::ifstream image(testkit::root() + "/media/vx.img", std::ios::binary);
    image.seekg(3000 * 512);
    std::vector<uint8_t> stored(4096);
    image.read(reinterpret_cast<char*>(stored.data()), 4096);
    EXPECT_EQ(stored, first.data);
}

// The card-detect's reject while a slow card is busy with a write: its read of the controller
// waits for the write's program, the card's busy time passes on the machine's clock and both
// end. Before, the controller's model waited on a host mutex there: the clock took the reject
// for running, stood still, and neither the write nor the reject ever ended (a watchdog on the
// host's clock ends the case then).
TEST_F(VxCard, ARejectWhileASlowCardWritesEndsWithTheWrite) {
    insert(65536, true);
    ASSERT_EQ(mount(), 0);
    HeldWrite held{posix::open("/dev/vx", O_RDWR), 3000, std::vector<uint8_t>(4096, 0x5A), 0};
    ASSERT_GE(held.fd, 0);
    ASSERT_EQ(posix::lseek(held.fd, off_t(held.sector) * 512, SEEK_SET), off_t(held.sector) * 512);
    sim::cardslot_slow_writes(sim::CardKind::Vx, 1000);
    std::atomic<bool> ended{false};
    std::thread watchdog([&ended] {
        // real time: the machine's clock is what may stand still here, 30 s of the host's at most.
        for (int i = 0; i < 300 && !ended.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));  // real time: as above
        if (!ended.load()) {
            std::fprintf(stderr, "the reject and the write never ended: the machine's clock stood still\n");
            std::_Exit(1);
        }
    });
    sys::ThreadHandle writer = nullptr;
    ASSERT_EQ(sys::thread_create(&writer, sys::ThreadAttr{}, write_held, &held), 0);
    sys::sleep_ns(200000000);
    const int64_t before = sys::monotonic_ns();
    int32_t status = -1;
    EXPECT_EQ(char_ioctl(VX_IOC_REJECT, &status), 0);
    sys::thread_join(writer);
    EXPECT_GE(sys::monotonic_ns() - before, 700000000) << "the rest of the write's busy time";
    ended.store(true);
    watchdog.join();
    posix::close(held.fd);
    sim::cardslot_slow_writes(sim::CardKind::Vx, 0);
}

// A disk file still open when its card is pulled and unmounted counts for that disk only:
// the next mount starts with no opens, and its unmount finds none.
TEST_F(VxCard, AFileLeftOpenOverAnUnmountIsNotCountedAgainstTheNextMount) {
    insert(65536, true);
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    int32_t status = 1;
    EXPECT_EQ(char_ioctl(VX_IOC_REJECT, &status), 0);
    klib::printk_clear();
    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);
    EXPECT_TRUE(vx_printed("Open count isn't 0!"));
    EXPECT_EQ(posix::close(fd), 0);
    ASSERT_EQ(mount(), 0);
    fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::close(fd), 0);
    klib::printk_clear();
    EXPECT_EQ(char_ioctl(VX_IOC_UNMOUNT, &status), 0);
    EXPECT_FALSE(vx_printed("Open count isn't 0!"));
}

// The character node's file outlives an unload: its calls are refused while no driver is
// loaded and served by the driver loaded again, never through the record of the one gone.
TEST_F(VxCard, ACharacterFileKeptAcrossAReloadReachesOnlyTheLoadedDriver) {
    int fd = posix::open("/dev/vx-char", O_RDWR);
    ASSERT_GE(fd, 0);
    vx_retry_log_rec log{};
    ASSERT_EQ(klib::rmmod("cardslot_drv"), 0);
    errno = 0;
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_RETRY_LOG, &log), -1);
    EXPECT_EQ(errno, ENODEV);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(cardslot_drv)), 0);
    uint8_t errlog[VX_ERRLOG_SIZE];
    std::memset(errlog, 0xEE, sizeof errlog);
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_ERRLOG, errlog), 0);
    EXPECT_EQ(errlog[0], 0);  // the new driver's empty log
    log.status = 7;
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_RETRY_LOG, &log), 0);
    EXPECT_EQ(log.status, 0);
    posix::close(fd);
}

// Waits on flags and the software timer, with its end past the jiffies' wrap-around.
TEST(VxServices, FlagWaitsEndAtOnceOnSetFlagsAndTimersExpireAcrossTheWrap) {
    sys::AttachThread attach;
    vxd_sys_init();
    vxd_os_clear_flg(0);
    vxd_os_set_flg(0x4);
    EXPECT_EQ(vxd_os_check_flg(0x4), 0);
    EXPECT_EQ(vxd_os_check_flg(0x8), -101);
    EXPECT_EQ(vxd_os_wait_flg(0x4, 1000), 0);
    vxd_os_clear_flg(~0x4u);
    EXPECT_EQ(vxd_os_check_flg(0x4), -101);
    vxd_os_set_flg(VX_FLAG_EXTRACT);
    EXPECT_EQ(vxd_os_wait_flg(VX_FLAG_EXTRACT | 0x1300u, 20000), 0);
    vxd_os_clear_flg(0);
    vxd_sys_exit();

    struct Case {
        uint32_t now, start, end;
        int wrapped, expired;
    } cases[] = {
        {100, 100, 101, 0, 0}, {101, 100, 101, 0, 0}, {102, 100, 101, 0, 1}, {99, 100, 101, 0, 1},
        {0xFFFFFFFFu, 0xFFFFFFFEu, 0, 1, 0}, {0, 0xFFFFFFFEu, 0, 1, 0}, {1, 0xFFFFFFFEu, 0, 1, 1},
        {0x80000000u, 0xFFFFFFFEu, 0, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vxd_os_timer_expired(c.now, c.start, c.end, c.wrapped), c.expired) << c.now << " " << c.start;

    // A user range that wraps around, or needs more pages than the page list, pins nothing.
    struct page* pages[4] = {};
    int count = 7;
    EXPECT_EQ(vxdl_get_user_pages(pages, &count, 0, ~0UL - 100, 4096), -EINVAL);
    EXPECT_EQ(count, 0);
    // The page list is 1,024 bytes of page pointers: 128 pages on x86-64, 256 on 32-bit ARM.
    const u32 past_the_list = static_cast<u32>(1024 / sizeof(struct page*) + 1) * 4096;
    EXPECT_EQ(vxdl_get_user_pages(pages, &count, 1, 0x10000, past_the_list), -EINVAL);
    EXPECT_EQ(pages[0], nullptr);
}

// Each state query copies its one byte: the states after start-up, after a delay is set and
// after the card is rejected.
TEST(VxServices, StateQueriesCopyTheirStateBytes) {
    sys::AttachThread attach;
    static u8 log_area[VX_ERRLOG_SIZE];
    u8 delay_before = 0xEE;
    vxd_get_msclk_delay(&delay_before);
    ASSERT_EQ(vxd_init(log_area, sizeof log_area), 0);
    struct State {
        void (*query)(u8*);
        u8 want;
    };
    auto expect = [](std::initializer_list<State> states, const char* when) {
        for (const State& st : states) {
            u8 got = 0xEE;
            st.query(&got);
            EXPECT_EQ(got, st.want) << when;
        }
    };
    expect({{vxd_check_media_state, 1}, {vxd_check_sleep_state, 0}, {vxd_check_mnt_state, 0}, {vxd_check_wl_mnt_state, 0}},
           "after start-up");
    ASSERT_EQ(vxd_set_msclk_delay(5), 0);
    expect({{vxd_get_msclk_delay, 5}}, "after a delay is set");
    vxd_reject();
    expect({{vxd_check_media_state, 0}, {vxd_check_mnt_state, 0}}, "after a reject");
    EXPECT_EQ(vxd_get_format_progress(nullptr), VX_ERR_GONE);

    ASSERT_EQ(vxd_set_msclk_delay(delay_before), 0);
    ASSERT_EQ(vxd_init(log_area, sizeof log_area), 0);
    expect({{vxd_check_media_state, 1}, {vxd_get_msclk_delay, delay_before}}, "after a new start");
    vxd_exit();
}

// The error log after a clear: no record left, and the next error is record 0 with count 0.
TEST(VxServices, ClearedErrorLogStartsAgainAtItsFirstRecord) {
    sys::AttachThread attach;
    static u8 log_area[VX_ERRLOG_SIZE];
    ASSERT_EQ(vxd_init(log_area, sizeof log_area), 0);
    auto le32 = [](const u8* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); };
    vxproal_write_error_info(nullptr, 7, -5);
    vxproal_write_error_info(nullptr, 9, -6);
    EXPECT_EQ(le32(log_area + VX_ERROR_RECORD_SIZE), 9u);
    EXPECT_EQ(le32(log_area + VX_ERROR_RECORD_SIZE + 8), 1u);

    vxproal_clear_error_info();
    EXPECT_TRUE(std::all_of(log_area, log_area + sizeof log_area, [](u8 b) { return b == 0; }));
    vxproal_write_error_info(nullptr, 11, -7);
    EXPECT_EQ(le32(log_area), 11u);
    EXPECT_EQ(le32(log_area + 4), uint32_t(-7));
    EXPECT_EQ(le32(log_area + 8), 0u);
    EXPECT_EQ(le32(log_area + VX_ERROR_RECORD_SIZE), 0u);

    ASSERT_EQ(vxd_init(log_area, sizeof log_area), 0);
    vxd_exit();
}

TEST(VxTransferChunks, TwoKilobyteUnitsCutHeadMiddleAndTail) {
    struct Case {
        uint32_t sector, count;
        std::vector<vx_piece> want;
    } cases[] = {
        {2, 6, {{2, 2, 0}, {4, 4, 1}}},
        {5, 3, {{5, 3, 0}}},
        {4, 8, {{4, 8, 1}}},
        {1, 9, {{1, 3, 0}, {4, 4, 1}, {8, 2, 0}}},
    };
    for (const Case& c : cases) {
        vx_piece got[3];
        int n = vxproal_split_transfer(VX_MT_NEWER | VX_MT_2K, c.sector, c.count, got);
        ASSERT_EQ(n, int(c.want.size())) << c.sector << "+" << c.count;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(got[i].sector, c.want[i].sector);
            EXPECT_EQ(got[i].count, c.want[i].count);
            EXPECT_EQ(got[i].two_k, c.want[i].two_k);
        }
    }
    vx_piece one[3];
    EXPECT_EQ(vxproal_split_transfer(VX_MT_NEWER, 2, 6, one), 1);
}

}  // namespace
