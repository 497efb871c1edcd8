// sdhost_drv over the simulated SD host and an SD memory card: mount through the control
// node, sectors through "/dev/mmca", erase, card information, virtual drives, the trace
// area with its records and ring, the write-protect switch, and the board's clocks, pads,
// power switch and slot parameters.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "drivers/corehub2/corehub2.h"
#include "drivers/sdhost/mmc_local.h"
#include "drivers/sdhost/mmcio.h"
#include "drivers/sdhost/sdhost.h"
#include "platform/hw/hw.h"
#include "platform/klib/gpio.h"
#include "platform/klib/host.h"
#include "platform/klib/io.h"
#include "platform/klib/module.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/devices/devices.h"
#include "sim/sdcard/sdcard.h"
#include "sim/testkit/testkit.h"

KLIB_DECLARE_MODULE(sdhost_drv);

namespace {

class SdCard : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("sd-card");
        klib::set_console_loglevel(0);
        sim::sdcard::install();
        ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);
        ASSERT_EQ(klib::insmod(KLIB_MODULE(sdhost_drv)), 0);
    }
    void TearDown() override {
        klib::rmmod("sdhost_drv");
        klib::rmmod("corehub2_drv");
    }

    void insert(uint64_t sectors, const char* mkfs, const sim::CardProfile* profile = nullptr) {
        std::string path = testkit::root() + "/media/sd.img";
        std::string cmd = "mkdir -p " + testkit::root() + "/media && truncate -s " + std::to_string(sectors * 512) +
                          " " + path + " && " + mkfs + " " + path + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        if (profile) ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Sd, "sd.img", *profile), "");
        else ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Sd, "sd.img"), "");
    }

    int control(unsigned long cmd, void* rec) {
        int fd = posix::open("/dev/mmca-char", O_RDWR);
        EXPECT_GE(fd, 0);
        int r = posix::ioctl(fd, cmd, rec);
        posix::close(fd);
        return r;
    }

    int32_t mount(int* rc = nullptr) {
        int32_t status = 99;
        int r = control(MMCD_IOCTL_MOUNT, &status);
        if (rc) *rc = r;
        return status;
    }

    sys::AttachThread attach_;
};

namespace board {

uint16_t host_reg16(uint32_t offset) { return readw(IO_ADDRESS(SDHC_SLOT0_PHYS + offset)); }

// A byte of the backup area the boot information block names.
void set_backup_byte(uint32_t offset, uint8_t value) {
    u8* info = static_cast<u8*>(ioremap(0x10000028, 4096));
    ASSERT_NE(info, nullptr);
    uint32_t phys = readl(info + 0x48), size = readl(info + 0x4C);
    iounmap(info);
    ASSERT_GT(size, offset);
    u8* area = static_cast<u8*>(ioremap(phys, size));
    ASSERT_NE(area, nullptr);
    writeb(value, area + offset);
    iounmap(area);
}

bool printed(const std::string& text) {
    for (const std::string& line : klib::printk_lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

uint32_t card_clock(int fd) {
    uint8_t info[MMCD_CARD_INFO_SIZE] = {};
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
    uint32_t khz;
    std::memcpy(&khz, info + 52, 4);
    return khz;
}

}  // namespace board

TEST_F(SdCard, MountsAnSdCardAndMovesSectorsThroughTheBlockNode) {
    insert(262144, "mkfs.fat -F 16");
    EXPECT_TRUE(posix::has_node("/dev/mmca-char"));
    EXPECT_TRUE(posix::has_node("/dev/mmcb-char"));
    EXPECT_FALSE(posix::has_node("/dev/mmca"));
    ASSERT_EQ(mount(), 0);
    ASSERT_TRUE(posix::has_node("/dev/mmca"));
    int rc = 0;
    EXPECT_EQ(mount(&rc), MMCD_ST_FAIL);
    EXPECT_EQ(rc, -1);  // -EBUSY

    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> out(128 * 1024), in(out.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i * 13 + 1);
    ASSERT_EQ(posix::lseek(fd, 5000 * 512, SEEK_SET), 5000 * 512);
    ASSERT_EQ(posix::write(fd, out.data(), out.size()), ssize_t(out.size()));
    ASSERT_EQ(posix::lseek(fd, 5000 * 512, SEEK_SET), 5000 * 512);
    ASSERT_EQ(posix::read(fd, in.data(), in.size()), ssize_t(in.size()));
    EXPECT_EQ(in, out);

    uint8_t info[MMCD_CARD_INFO_SIZE] = {};
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
    uint32_t last, unit;
    uint64_t bytes;
    std::memcpy(&last, info + 36, 4);
    std::memcpy(&bytes, info + 40, 8);
    std::memcpy(&unit, info + 48, 4);
    EXPECT_EQ(last, 262143u);
    EXPECT_EQ(bytes, 262144ull * 512);
    EXPECT_EQ(info[60], 3);
    EXPECT_EQ(info[59], 0);
    ASSERT_GT(unit, 0u);

    struct Erase {
        uint32_t first, count;
        int32_t status;
    } erases[] = {
        {0, 0, MMCD_ST_PARAM},
        {0, unit + 1, MMCD_ST_PARAM},
        {0xFFFFFFFFu, unit, MMCD_ST_PARAM},  // wraps at 32 bits
        {unit, unit, 0},
    };
    for (const Erase& e : erases) {
        mmcd_erase_rec rec{7, e.first, e.count};
        EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_ERASE, &rec), 0);
        EXPECT_EQ(rec.status, e.status) << e.first << "+" << e.count;
    }
    EXPECT_GE(sim::sdcard::counters().sectors_erased, unit);
    EXPECT_EQ(posix::ioctl(fd, 0x7777, info), -1);
    posix::close(fd);

    int32_t status = 5;
    EXPECT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(posix::has_node("/dev/mmca"));
    EXPECT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), -1);
    EXPECT_EQ(status, MMCD_ST_FAIL);
    uint8_t kind = 0;
    EXPECT_EQ(control(MMCD_IOCTL_GET_MEDIATYPE, &kind), 0);
    EXPECT_EQ(kind, 4);
}

// The bus voltage is the first window the controller offers that the card's OCR holds
// (1.8 V, 3.0 V, 3.3 V in that order); a controller with none the card takes mounts nothing.
TEST_F(SdCard, TheBusRunsAtTheFirstVoltageBothTheControllerAndTheCardOffer) {
    struct Case {
        uint32_t caps;     // the controller's voltage bits
        int32_t status;    // of the mount
        uint8_t voltage;   // power control bits 3-1 after it
    } cases[] = {
        {1u << 24, 0, 0x0E},                              // 3.3 V only
        {1u << 25, 0, 0x0C},                              // 3.0 V only
        {(1u << 24) | (1u << 25), 0, 0x0C},               // both: 3.0 V comes first
        {1u << 26, MMCD_ST_FAIL, 0},                      // 1.8 V only: no window of the card's
    };
    insert(65536, "mkfs.fat -F 16");
    for (const Case& c : cases) {
        sim::sdcard::set_host_voltages(0, c.caps);
        ASSERT_EQ(mount(), c.status) << c.caps;
        if (c.status != 0) continue;
        uint8_t power = readb(IO_ADDRESS(SDHC_SLOT0_PHYS + SDHC_POWER_CONTROL));
        EXPECT_EQ(power & 0x0E, c.voltage) << c.caps;
        EXPECT_EQ(power & 1, 1) << c.caps;
        int fd = posix::open("/dev/mmca", O_RDWR);
        ASSERT_GE(fd, 0);
        std::vector<uint8_t> sector(512);
        EXPECT_EQ(posix::read(fd, sector.data(), sector.size()), 512) << c.caps;
        posix::close(fd);
        int32_t status = 9;
        ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
        EXPECT_EQ(status, 0);
    }
    sim::sdcard::set_host_voltages(0, 1u << 24);
}

TEST_F(SdCard, AWriteWithTheSwitchOnIsRefusedWithAnErrorRecordAtLocation1667) {
    insert(65536, "mkfs.fat -F 12");
    uint32_t phys = 0x10A00000u;
    ASSERT_NE(hw::ram_ptr(phys, 4096), nullptr);
    for (uint32_t bad : {0u, 64u, 100u}) {
        mmcd_errlog_area_rec area{0, phys, bad};
        EXPECT_EQ(control(MMCD_IOCTL_SET_ERRORLOG_AREA, &area), 0);
        EXPECT_EQ(area.status, MMCD_ST_PARAM) << bad;
    }
    mmcd_errlog_area_rec area{5, phys, 4096};
    EXPECT_EQ(control(MMCD_IOCTL_SET_ERRORLOG_AREA, &area), 0);
    EXPECT_EQ(area.status, 0);
    ASSERT_EQ(mount(), 0);
    sim::cardslot_set_write_protect(sim::CardKind::Sd, true);
    int fd = posix::open("/dev/mmca", O_RDWR);
    uint8_t sector[512] = {1};
    EXPECT_LT(posix::write(fd, sector, sizeof sector), 0);
    posix::close(fd);
    const uint8_t* log = static_cast<const uint8_t*>(hw::ram_ptr(phys, 4096));
    uint32_t newest, location;
    uint16_t code;
    std::memcpy(&newest, log, 4);
    ASSERT_EQ(newest, 16u);
    std::memcpy(&code, log + newest + 2, 2);
    std::memcpy(&location, log + newest + 60, 4);
    EXPECT_EQ(code, 1032);
    EXPECT_EQ(location, 1667u);
}

TEST_F(SdCard, ALockedCardIsSelectedAndThenRefusedWithAnErrorRecordAtLocation1118) {
    sim::CardProfile locked;
    locked.kind = sim::CardKind::Sd;
    locked.locked = true;
    insert(65536, "mkfs.fat -F 12", &locked);
    uint32_t phys = 0x10A00000u;
    ASSERT_NE(hw::ram_ptr(phys, 4096), nullptr);
    mmcd_errlog_area_rec area{5, phys, 4096};
    ASSERT_EQ(control(MMCD_IOCTL_SET_ERRORLOG_AREA, &area), 0);
    klib::printk_clear();
    EXPECT_EQ(mount(), MMCD_ST_LOCKED);
    EXPECT_FALSE(posix::has_node("/dev/mmca"));
    EXPECT_TRUE(board::printed("mmc_lockcard?"));
    const uint8_t* log = static_cast<const uint8_t*>(hw::ram_ptr(phys, 4096));
    uint32_t newest, location;
    uint16_t code;
    std::memcpy(&newest, log, 4);
    ASSERT_EQ(newest, 16u);
    std::memcpy(&code, log + newest + 2, 2);
    std::memcpy(&location, log + newest + 60, 4);
    EXPECT_EQ(code, 1031);
    EXPECT_EQ(location, 1118u);

    // The same card unlocked (by the camera's owner, elsewhere) mounts.
    sim::cardslot_remove(sim::CardKind::Sd);
    locked.locked = false;
    ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Sd, "sd.img", locked), "");
    EXPECT_EQ(mount(), 0);
    int32_t status;
    ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
}

// Each card gives its own product serial number in its identification, as real cards do, so
// that the camera tells one card from the next in the slot: two images one after the other
// give two numbers, the first again its own, and a card whose profile carries an ID gives
// that ID's first word.
TEST_F(SdCard, CardsPutInOneAfterAnotherGiveTheirOwnSerialNumbers) {
    struct Row {
        const char* image;
        uint32_t id;  // the profile's card ID (its first word), 0 for none
    };
    std::vector<uint32_t> serials;
    for (const Row& row : {Row{"one.img", 0}, Row{"two.img", 0}, Row{"one.img", 0}, Row{"three.img", 0x12345678u}}) {
        SCOPED_TRACE(row.image);
        const std::string path = testkit::root() + "/media/" + row.image;
        const std::string cmd = "mkdir -p " + testkit::root() + "/media && truncate -s " + std::to_string(65536 * 512) +
                                " " + path + " && mkfs.fat -F 12 " + path + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        sim::CardProfile profile;
        profile.kind = sim::CardKind::Sd;
        std::memcpy(profile.id, &row.id, 4);
        ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Sd, row.image, profile), "");
        ASSERT_EQ(mount(), 0);
        int fd = posix::open("/dev/mmca", O_RDWR);
        ASSERT_GE(fd, 0);
        uint8_t info[MMCD_CARD_INFO_SIZE] = {};
        EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
        posix::close(fd);
        uint32_t serial = 0;
        std::memcpy(&serial, info + 20, 4);
        serials.push_back(serial);
        int32_t status;
        ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
        sim::cardslot_remove(sim::CardKind::Sd);
    }
    ASSERT_EQ(serials.size(), 4u);
    EXPECT_NE(serials[0], 0u);
    EXPECT_NE(serials[0], serials[1]);
    EXPECT_EQ(serials[0], serials[2]);
    EXPECT_EQ(serials[3], 0x12345678u);
}

TEST_F(SdCard, ACardReportsItsPerformanceFiguresFromItsStatus) {
    sim::CardProfile fast;
    fast.kind = sim::CardKind::Sd;
    fast.speed_class = 4;  // class 10
    fast.performance_move = 20;
    insert(65536, "mkfs.fat -F 12", &fast);

    // Through the layer: the card opened on the slot's controller, its figures asked for.
    mmc_sd_card unopened{};
    mmc_sd_perf_info perf{};
    EXPECT_EQ(mmc_mmcp_get_perf_info(&unopened, &perf), MMC_ERR_FAIL);
    mmc_hw* host = mmc_hw_open(0);
    ASSERT_NE(host, nullptr);
    mmc_cards cards{};
    u32 progress = 0;
    ASSERT_EQ(mmc_card_open(host, &cards, &progress), 0);
    ASSERT_EQ(cards.type, MMC_CARD_SD);
    uint64_t before = sim::sdcard::counters().commands;
    ASSERT_EQ(mmc_mmcp_get_perf_info(&cards.sd, &perf), 0);
    EXPECT_GT(sim::sdcard::counters().commands, before) << "the status is asked afresh";
    EXPECT_EQ(perf.speed_class, 4);
    EXPECT_EQ(perf.performance_move, 20);
    EXPECT_EQ(perf.au_size, 9);
    EXPECT_EQ(perf.au_sectors, 8192u);  // 4 MiB
    EXPECT_EQ(perf.erase_size, 16);
    EXPECT_EQ(perf.erase_timeout, 10);
    EXPECT_EQ(perf.erase_offset, 0);
    mmc_hw_supply_bus_power(host, 0);
    mmc_hw_release(host);

    // Through the block node: the SD information record carries the status as read now.
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t info[MMCD_SD_INFO_SIZE] = {};
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_SD_INFO, info), 0);
    int32_t status;
    std::memcpy(&status, info, 4);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(info[40 + 447 / 8], 4);  // SPEED_CLASS, bits 447-440
    EXPECT_EQ(info[40 + 439 / 8], 20);  // PERFORMANCE_MOVE, bits 439-432
    EXPECT_EQ(info[40 + 431 / 8] >> 4, 9);  // AU_SIZE
    EXPECT_EQ(info[104 + 7] & 0x0F, 2);  // SCR: SD_SPEC 2 (bits 59-56)
    posix::close(fd);
    ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
}

TEST_F(SdCard, VirtualDrivesAreCheckedWithoutWrapAndServeTheirWindow) {
    insert(65536, "mkfs.fat -F 12");
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    const uint32_t none = 0xFFFFFFFFu;
    struct Case {
        mmcd_vdrv_rec rec;
        int32_t status;
    } cases[] = {
        {{9, {{0, 0}, {none, 0}, {none, 0}, {none, 0}}}, MMCD_ST_PARAM},
        {{9, {{0, 1000}, {500, 100}, {none, 0}, {none, 0}}}, MMCD_ST_PARAM},
        {{9, {{1000, 0xFFFFFF00u}, {none, 0}, {none, 0}, {none, 0}}}, MMCD_ST_PARAM},
        {{9, {{1000, 2000}, {none, 0}, {4000, 1000}, {none, 0}}}, 0},
    };
    for (Case& c : cases) {
        EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_VDRV_DEFINE, &c.rec), 0);
        EXPECT_EQ(c.rec.status, c.status);
    }
    EXPECT_TRUE(posix::has_node("/dev/mmcaa"));
    EXPECT_FALSE(posix::has_node("/dev/mmcab"));
    EXPECT_TRUE(posix::has_node("/dev/mmcac"));
    int vfd = posix::open("/dev/mmcac", O_RDWR);
    ASSERT_GE(vfd, 0);
    uint8_t mark[512];
    std::memset(mark, 0x5A, sizeof mark);
    ASSERT_EQ(posix::write(vfd, mark, sizeof mark), 512);
    posix::close(vfd);
    uint8_t back[512] = {};
    ASSERT_EQ(posix::lseek(fd, 4000 * 512, SEEK_SET), 4000 * 512);
    ASSERT_EQ(posix::read(fd, back, sizeof back), 512);
    EXPECT_EQ(std::memcmp(back, mark, 512), 0);
    int32_t status = 0;
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_VDRV_REMOVE, &status), 0);
    EXPECT_FALSE(posix::has_node("/dev/mmcaa"));
    posix::close(fd);
}

// The clock, width and base-clock requests change the card's own settings with the
// host's: high speed by CMD6 across 25 MHz (with the permission), the width by ACMD6; what
// the card cannot do is refused and changes nothing.
TEST_F(SdCard, ClockWidthAndBaseRequestsSwitchTheCardWithTheHost) {
    insert(65536, "mkfs.fat -F 12");
    uint8_t param[MMCD_SETPARAM_SIZE] = {};
    param[28] = 1;  // high speed permitted
    ASSERT_EQ(control(MMCD_IOCTL_SETPARAM, param), 0);
    ASSERT_EQ(mount(), 0);
    EXPECT_EQ(sim::sdcard::sd_bus_state().width, 4);
    EXPECT_TRUE(sim::sdcard::sd_bus_state().high_speed);  // the open took the card to 50 MHz
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_GT(board::card_clock(fd), 25000u);  // the host's divided base clock

    struct Case {
        unsigned long cmd;
        uint32_t a, b;
        int32_t status;
        int width;
        bool high_speed;
    } cases[] = {
        {MMCD_IOCTL_SET_FREQ, 25000, 0, 0, 4, false},
        {MMCD_IOCTL_SET_FREQ, 60000, 0, MMCD_ST_FAIL, 4, false},  // above the card's maximum
        {MMCD_IOCTL_SET_WIDTH, 1, 0, 0, 1, false},
        {MMCD_IOCTL_SET_WIDTH, 8, 0, MMCD_ST_FAIL, 1, false},
        {MMCD_IOCTL_SET_BASEFREQ, 40, 25000, MMCD_ST_FAIL, 1, false},  // no such base clock
        {MMCD_IOCTL_SET_BASEFREQ, 52, 50000, 0, 1, true},
        {MMCD_IOCTL_SET_WIDTH, 4, 0, 0, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cmd) + " " + std::to_string(c.a));
        uint8_t rec[12] = {};
        int32_t seed = 77;
        std::memcpy(rec, &seed, 4);
        if (c.cmd == MMCD_IOCTL_SET_WIDTH) rec[4] = uint8_t(c.a);
        else std::memcpy(rec + 4, &c.a, 4);
        std::memcpy(rec + 8, &c.b, 4);
        ASSERT_EQ(posix::ioctl(fd, c.cmd, rec), 0);
        int32_t status;
        std::memcpy(&status, rec, 4);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(sim::sdcard::sd_bus_state().width, c.width);
        EXPECT_EQ(sim::sdcard::sd_bus_state().high_speed, c.high_speed);
        // The sectors still travel at the new settings.
        uint8_t sector[512];
        ASSERT_EQ(posix::lseek(fd, 0, SEEK_SET), 0);
        ASSERT_EQ(posix::read(fd, sector, sizeof sector), 512);
        EXPECT_EQ(sector[510], 0x55);
    }
    posix::close(fd);
    int32_t status;
    ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);

    // Without the permission a request for 50 MHz leaves the card at 25 MHz.
    param[28] = 0;
    ASSERT_EQ(control(MMCD_IOCTL_SETPARAM, param), 0);
    ASSERT_EQ(mount(), 0);
    fd = posix::open("/dev/mmca", O_RDWR);
    uint8_t rec[8] = {};
    const uint32_t fast = 50000;
    std::memcpy(rec + 4, &fast, 4);
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_SET_FREQ, rec), 0);
    EXPECT_EQ(rec[0], 0);
    EXPECT_LE(board::card_clock(fd), 25000u);
    EXPECT_FALSE(sim::sdcard::sd_bus_state().high_speed);
    posix::close(fd);
}

// A virtual drive answers the erase, clock, width and information requests; the others are
// the slot disk's.
TEST_F(SdCard, AVirtualDriveAnswersOnlyItsOwnRequests) {
    insert(65536, "mkfs.fat -F 12");
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/mmca", O_RDWR);
    mmcd_vdrv_rec drives = {9, {{1000, 2048}, {0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}}};
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_VDRV_DEFINE, &drives), 0);
    ASSERT_EQ(drives.status, 0);
    int vfd = posix::open("/dev/mmcaa", O_RDWR);
    ASSERT_GE(vfd, 0);
    uint8_t info[MMCD_CARD_INFO_SIZE] = {};
    EXPECT_EQ(posix::ioctl(vfd, MMCD_IOCTL_CARD_INFO, info), 0);
    uint32_t last;
    std::memcpy(&last, info + 36, 4);
    EXPECT_EQ(last, 2047u);
    uint8_t raw[16];
    for (unsigned long cmd : {MMCD_IOCTL_READ_CSD, MMCD_IOCTL_READ_CID, MMCD_IOCTL_SD_INFO, MMCD_IOCTL_SET_BASEFREQ,
                              MMCD_IOCTL_VDRV_REMOVE, MMCD_IOCTL_SLEEP}) {
        uint8_t rec[MMCD_SD_INFO_SIZE] = {};
        rec[4] = 1;
        uint32_t buffer = uint32_t(reinterpret_cast<uintptr_t>(raw));
        std::memcpy(rec + 8, &buffer, 4);
        errno = 0;
        EXPECT_EQ(posix::ioctl(vfd, cmd, rec), -1) << cmd;
        EXPECT_EQ(errno, ENOTTY) << cmd;
    }
    posix::close(vfd);
    int32_t status = 0;
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_VDRV_REMOVE, &status), 0);
    posix::close(fd);
}

TEST_F(SdCard, AfterARejectRequestsFailAndTheSlotStaysUntilUnmount) {
    insert(65536, "mkfs.fat -F 12");
    ASSERT_EQ(mount(), 0);
    sim::cardslot_remove(sim::CardKind::Sd);
    int32_t status = 3;
    EXPECT_EQ(control(MMCD_IOCTL_REJECT, &status), 0);
    EXPECT_EQ(status, 0);
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t sector[512];
    int64_t before = sys::monotonic_ns();
    EXPECT_LT(posix::read(fd, sector, sizeof sector), 0);
    EXPECT_LT(sys::monotonic_ns() - before, 1000000000);  // fails fast: the slot is rejected
    uint8_t info[MMCD_CARD_INFO_SIZE] = {};
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
    int32_t info_status;
    std::memcpy(&info_status, info, 4);
    EXPECT_EQ(info_status, MMCD_ST_NOT_MOUNTED);
    posix::close(fd);
    EXPECT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
    EXPECT_FALSE(posix::has_node("/dev/mmca"));
}

TEST_F(SdCard, TheSdioCallsRefuseAnSdMemoryCardAndMalformedFields) {
    insert(65536, "mkfs.fat -F 12");
    EXPECT_EQ(mmcio_mount(0), nullptr);
    EXPECT_FALSE(posix::has_node("/dev/mmca"));
    EXPECT_EQ(mount(), 0);  // the slot was left as it was
    uint8_t byte = 0;
    EXPECT_EQ(mmcio_read_ioreg(nullptr, 0, 0, &byte), -EINVAL);
    EXPECT_EQ(mmcio_unmount(nullptr), -EINVAL);
    EXPECT_EQ(mmcio_request_irq(nullptr, nullptr, nullptr), -EINVAL);
    EXPECT_EQ(mmcio_read_iomem(nullptr, 1, 0, 0, 0, 16, 0, 0x10900000u), -EINVAL);
    EXPECT_EQ(mmcio_register(nullptr), -EINVAL);
}

TEST_F(SdCard, TheSameCardIsBackAfterAResumeUnlessThePowerCheckRefuses) {
    insert(65536, "mkfs.fat -F 12");
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t mark[512], back[512] = {};
    std::memset(mark, 0xA7, sizeof mark);
    ASSERT_EQ(posix::lseek(fd, 777 * 512, SEEK_SET), 777 * 512);
    ASSERT_EQ(posix::write(fd, mark, sizeof mark), 512);
    ASSERT_EQ(klib::suspend_devices(), 0);
    ASSERT_EQ(klib::resume_devices(), 0);
    ASSERT_EQ(posix::lseek(fd, 777 * 512, SEEK_SET), 777 * 512);
    ASSERT_EQ(posix::read(fd, back, sizeof back), 512);  // waits for the resume's remount
    EXPECT_EQ(std::memcmp(back, mark, 512), 0);

    // A Vexa Card in the opening raises detect line 22: the board refuses the SD slot's
    // power at the next resume, and the slot stays unmounted.
    std::string vx = testkit::root() + "/media/vx.img";
    ASSERT_EQ(std::system(("truncate -s 8M " + vx).c_str()), 0);
    ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Vx, "vx.img"), "");
    ASSERT_EQ(klib::suspend_devices(), 0);
    ASSERT_EQ(klib::resume_devices(), 0);
    EXPECT_LT(posix::read(fd, back, sizeof back), 0);
    uint8_t info[MMCD_CARD_INFO_SIZE] = {};
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
    int32_t status;
    std::memcpy(&status, info, 4);
    EXPECT_EQ(status, MMCD_ST_NOT_MOUNTED);
    posix::close(fd);
    EXPECT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
}

void* reject_after_two_seconds(void*) {
    sys::sleep_ns(2000000000);
    int fd = posix::open("/dev/mmca-char", O_RDWR);
    int32_t status = 1;
    posix::ioctl(fd, MMCD_IOCTL_REJECT, &status);
    posix::close(fd);
    return nullptr;
}

TEST_F(SdCard, ARejectDuringTheDataWaitEndsTheTransferPromptly) {
    insert(65536, "mkfs.fat -F 12");
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    sim::cardslot_remove_after(sim::CardKind::Sd, 0);  // pulled while its data moves
    sys::ThreadHandle rejecter = nullptr;
    ASSERT_EQ(sys::thread_create(&rejecter, sys::ThreadAttr{}, reject_after_two_seconds, nullptr), 0);
    uint8_t sector[512];
    int64_t before = sys::monotonic_ns();
    EXPECT_LT(posix::read(fd, sector, sizeof sector), 0);
    int64_t waited = sys::monotonic_ns() - before;
    EXPECT_GE(waited, 2000000000);
    EXPECT_LT(waited, 3000000000);  // not the ten seconds of the data wait
    sys::thread_join(rejecter);
    posix::close(fd);
}


struct SlowWriter {
    uint32_t sector;
    std::vector<uint8_t> data;
    ssize_t written = 0;
    static void* run(void* arg) {
        auto* w = static_cast<SlowWriter*>(arg);
        int fd = posix::open("/dev/mmca", O_RDWR);
        posix::lseek(fd, off_t(w->sector) * 512, SEEK_SET);
        w->written = posix::write(fd, w->data.data(), w->data.size());
        posix::close(fd);
        return nullptr;
    }
};

// A read queued while a slow write is on the card waits for it and moves only its own
// sectors: neither request is run twice nor with the other's pages.
TEST_F(SdCard, ARequestQueuedDuringATransferMovesOnlyItsOwnSectors) {
    insert(65536, "mkfs.fat -F 12");
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> old(16 * 512), back(old.size());
    for (size_t i = 0; i < old.size(); ++i) old[i] = uint8_t(i * 7 + 3);
    ASSERT_EQ(posix::lseek(fd, 20000 * 512, SEEK_SET), 20000 * 512);
    ASSERT_EQ(posix::write(fd, old.data(), old.size()), ssize_t(old.size()));

    SlowWriter writer{3000, std::vector<uint8_t>(64 * 512)};
    for (size_t i = 0; i < writer.data.size(); ++i) writer.data[i] = uint8_t(i * 13 + 1);
    sim::cardslot_slow_writes(sim::CardKind::Sd, 300);
    sys::ThreadHandle thread = nullptr;
    ASSERT_EQ(sys::thread_create(&thread, sys::ThreadAttr{}, SlowWriter::run, &writer), 0);
    sys::sleep_ns(100000000);  // the write is on the card
    ASSERT_EQ(posix::lseek(fd, 20000 * 512, SEEK_SET), 20000 * 512);
    EXPECT_EQ(posix::read(fd, back.data(), back.size()), ssize_t(back.size()));
    EXPECT_EQ(back, old);
    ASSERT_EQ(sys::thread_join(thread), 0);
    sim::cardslot_slow_writes(sim::CardKind::Sd, 0);
    EXPECT_EQ(writer.written, ssize_t(writer.data.size()));

    std::vector<uint8_t> written(writer.data.size());
    ASSERT_EQ(posix::lseek(fd, 3000 * 512, SEEK_SET), 3000 * 512);
    ASSERT_EQ(posix::read(fd, written.data(), written.size()), ssize_t(written.size()));
    EXPECT_EQ(written, writer.data);
    ASSERT_EQ(posix::lseek(fd, 20000 * 512, SEEK_SET), 20000 * 512);
    ASSERT_EQ(posix::read(fd, back.data(), back.size()), ssize_t(back.size()));
    EXPECT_EQ(back, old);
    posix::close(fd);
}


// ---- the trace of a slot -------------------------------------------------------------------------

struct TraceRecord {
    uint8_t count, api;
    uint16_t code;
    uint32_t response;
    uint8_t history[8];
    uint8_t snapshot[40];
    uint32_t sector, sectors;
};

TraceRecord trace_record(const uint8_t* area, uint32_t offset) {
    TraceRecord r;
    static_assert(sizeof(TraceRecord) == 64, "the record is 64 bytes");
    std::memcpy(&r, area + offset, 64);
    return r;
}

uint32_t trace_newest(const uint8_t* area) {
    uint32_t w;
    std::memcpy(&w, area, 4);
    return w;
}

TEST_F(SdCard, AFailedReadLeavesRecordsWithTheCallTheCommandsTheRegistersAndTheSectors) {
    insert(65536, "mkfs.fat -F 12");
    const uint32_t phys = 0x10A00000u;
    uint8_t* area = static_cast<uint8_t*>(hw::ram_ptr(phys, 4096));
    ASSERT_NE(area, nullptr);
    std::memset(area, 0, 4096);
    mmcd_errlog_area_rec rec{5, phys, 4096};
    ASSERT_EQ(control(MMCD_IOCTL_SET_ERRORLOG_AREA, &rec), 0);
    ASSERT_EQ(rec.status, 0);
    // 16 December 2026, 18:21:45 UTC.
    sys::set_realtime_ns(1797445305LL * 1000000000LL);
    ASSERT_EQ(mount(), 0);
    EXPECT_EQ(trace_newest(area), 0u);  // a clean mount writes nothing

    sim::cardslot_fail(sim::CardKind::Sd, false, 5000, 8, false, false);
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> buffer(4096);
    ASSERT_EQ(posix::lseek(fd, 5000 * 512, SEEK_SET), 5000 * 512);
    EXPECT_LT(posix::read(fd, buffer.data(), buffer.size()), 0);
    posix::close(fd);

    // Three attempts of the card layer (type 3), then the end of the retries (type 4).
    uint32_t newest = trace_newest(area);
    ASSERT_GE(newest, 16u + 3 * 64);
    TraceRecord end = trace_record(area, newest);
    EXPECT_EQ(end.code, 1025);
    EXPECT_EQ(end.response, 0xFFFFFFFFu);
    EXPECT_EQ(end.sector, 7u);
    EXPECT_EQ(end.sectors, 568u);
    EXPECT_EQ(end.api, 129);
    for (uint8_t b : end.snapshot) EXPECT_EQ(b, 0xFF);
    for (uint32_t at = newest - 3 * 64; at < newest; at += 64) {
        TraceRecord r = trace_record(area, at);
        SCOPED_TRACE(at);
        EXPECT_EQ(r.count + 1, trace_record(area, at + 64).count);
        EXPECT_EQ(r.api, 129);
        EXPECT_EQ(r.code, 1025);
        EXPECT_EQ(r.history[0], r.sectors > 1 ? 18 : 17);  // most recent first
        EXPECT_EQ(r.sector, 5000u);
        EXPECT_GE(r.sectors, 1u);
        uint16_t block_size, command;
        uint32_t status;
        std::memcpy(&block_size, r.snapshot, 2);
        std::memcpy(&command, r.snapshot + 10, 2);
        std::memcpy(&status, r.snapshot + 24, 4);
        EXPECT_EQ(block_size, 512);
        EXPECT_EQ(command >> 8, r.history[0]);
        EXPECT_NE(status & 0x00200000u, 0u);  // data CRC
    }
    // Between the attempts the recovery ladder initialised the card again: the later
    // attempts' histories show its last commands (CMD55 and ACMD42, the bus set to 4 bits)
    // before the read.
    for (int k : {2, 1}) {
        TraceRecord later = trace_record(area, newest - uint32_t(k) * 64);
        SCOPED_TRACE(k);
        EXPECT_EQ(later.history[1], 42);
        EXPECT_EQ(later.history[2], 55);
    }
    EXPECT_TRUE(board::printed("mmc_mmcp_recover?"));
    uint32_t stamp;
    std::memcpy(&stamp, area + 4, 4);
    EXPECT_EQ(stamp, (26u << 26) | (12u << 22) | (16u << 17) | (18u << 12) | (21u << 6) | 45u);
}

// Reads and writes end their retries alike: the data command's end record (location 568).
TEST_F(SdCard, AFailedWriteEndsItsRetriesWhereAFailedReadDoes) {
    insert(65536, "mkfs.fat -F 12");
    const uint32_t phys = 0x10A00000u;
    uint8_t* area = static_cast<uint8_t*>(hw::ram_ptr(phys, 4096));
    ASSERT_NE(area, nullptr);
    std::memset(area, 0, 4096);
    mmcd_errlog_area_rec rec{5, phys, 4096};
    ASSERT_EQ(control(MMCD_IOCTL_SET_ERRORLOG_AREA, &rec), 0);
    ASSERT_EQ(mount(), 0);
    sim::cardslot_fail(sim::CardKind::Sd, true, 5000, 8, false, false);
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> buffer(4096, 0x3C);
    ASSERT_EQ(posix::lseek(fd, 5000 * 512, SEEK_SET), 5000 * 512);
    EXPECT_LT(posix::write(fd, buffer.data(), buffer.size()), 0);
    posix::close(fd);
    TraceRecord end = trace_record(area, trace_newest(area));
    EXPECT_EQ(end.sector, 7u);
    EXPECT_EQ(end.sectors, 568u);
    EXPECT_EQ(end.api, 130);
}

TEST_F(SdCard, TheTraceRingWrapsAndGoesOnAcrossMountsAndADriverReload) {
    insert(65536, "mkfs.fat -F 12");
    const uint32_t phys = 0x10A00000u;
    uint8_t* area = static_cast<uint8_t*>(hw::ram_ptr(phys, 4096));
    ASSERT_NE(area, nullptr);
    std::memset(area, 0, 4096);
    // 192 bytes: the header and two records; the third goes back to the start.
    mmcd_errlog_area_rec rec{5, phys, 192};
    ASSERT_EQ(control(MMCD_IOCTL_SET_ERRORLOG_AREA, &rec), 0);
    ASSERT_EQ(rec.status, 0);
    sim::cardslot_set_write_protect(sim::CardKind::Sd, true);
    auto refused_write = [&] {
        int fd = posix::open("/dev/mmca", O_RDWR);
        uint8_t sector[512] = {1};
        EXPECT_LT(posix::write(fd, sector, sizeof sector), 0);
        posix::close(fd);
    };
    struct Step {
        bool remount;
        uint32_t newest;
        uint8_t count;
    } steps[] = {{true, 16, 0}, {false, 80, 1}, {true, 16, 2}};
    for (const Step& step : steps) {
        if (step.remount) {
            int32_t status = 0;
            (void)control(MMCD_IOCTL_UNMOUNT, &status);
            ASSERT_EQ(mount(), 0);
        }
        refused_write();
        ASSERT_EQ(trace_newest(area), step.newest);
        TraceRecord r = trace_record(area, step.newest);
        EXPECT_EQ(r.count, step.count);
        EXPECT_EQ(r.code, 1032);
        EXPECT_EQ(r.sectors, 1667u);
    }
    EXPECT_EQ(area[144], 0);  // nothing past the last whole record

    // After a reload the attached area is checked and the ring goes on after the newest.
    int32_t status = 0;
    (void)control(MMCD_IOCTL_UNMOUNT, &status);
    klib::rmmod("sdhost_drv");
    ASSERT_EQ(klib::insmod(KLIB_MODULE(sdhost_drv)), 0);
    rec = {5, phys, 192};
    ASSERT_EQ(control(MMCD_IOCTL_SET_ERRORLOG_AREA, &rec), 0);
    ASSERT_EQ(mount(), 0);
    refused_write();
    EXPECT_EQ(trace_newest(area), 80u);
    EXPECT_EQ(trace_record(area, 16).count, 2);  // the record before the reload stays

    // A header that names no record is repaired by clearing the area.
    (void)control(MMCD_IOCTL_UNMOUNT, &status);
    for (uint32_t bad : {8u, 20u, 192u}) {
        std::memset(area, 0x5A, 192);
        std::memcpy(area, &bad, 4);
        rec = {5, phys, 192};
        ASSERT_EQ(control(MMCD_IOCTL_SET_ERRORLOG_AREA, &rec), 0);
        EXPECT_EQ(rec.status, 0);
        for (int i = 0; i < 192; ++i) ASSERT_EQ(area[i], 0) << bad << " byte " << i;
    }
    ASSERT_EQ(mount(), 0);
    refused_write();
    EXPECT_EQ(trace_newest(area), 16u);
}

}  // namespace

namespace {

// The bits written to a pad group's set (+4) and clear (+8) registers since `from`.
struct PadBits {
    uint32_t drv2_set = 0, drv2_clear = 0, drv1_set = 0, drv1_clear = 0;
};
PadBits pad_bits(size_t from) {
    PadBits b;
    std::vector<sim::PinWrite> writes = sim::cardslot_pin_writes();
    for (size_t i = from; i < writes.size(); ++i) {
        uint32_t a = writes[i].phys, v = writes[i].value;
        if (a == sim::kPinControlPhys + 0x2C4) b.drv2_set |= v;
        if (a == sim::kPinControlPhys + 0x2C8) b.drv2_clear |= v;
        if (a == sim::kPinControlPhys + 0x2D4) b.drv1_set |= v;
        if (a == sim::kPinControlPhys + 0x2D8) b.drv1_clear |= v;
    }
    return b;
}

TEST_F(SdCard, DriveStrengthsAreSetNowOrStoredForEveryPowerUp) {
    insert(65536, "mkfs.fat -F 12");
    // All lines at 12 mA: the six line bits of slot 0 in both groups.
    size_t from = sim::cardslot_pin_writes().size();
    uint8_t now[MMCD_SET_IODRV_SIZE] = {0x55, 0x55, 0x55, 0x55, 12, 0, 0, 0, 4, 4, 4, 4, 4, 4};
    ASSERT_EQ(control(MMCD_IOCTL_SET_IODRV, now), 0);
    EXPECT_EQ(now[0] | now[1] | now[2] | now[3], 0);
    PadBits all = pad_bits(from);
    EXPECT_EQ(all.drv2_set, 0x3F0000u);
    EXPECT_EQ(all.drv1_set, 0x3F0000u);
    EXPECT_EQ(all.drv2_clear | all.drv1_clear, 0u);

    // Stored per line (CMD 8, CLK 12, DAT0 4, DAT1 6 refused, DAT2 0 left, DAT3 8): nothing
    // changes until the slot's controller is powered up by the mount.
    uint8_t param[MMCD_SETPARAM_SIZE] = {};
    const uint8_t strengths[7] = {0, 8, 12, 4, 6, 0, 8};
    std::memcpy(param + 4, strengths, 7);
    from = sim::cardslot_pin_writes().size();
    ASSERT_EQ(control(MMCD_IOCTL_SETPARAM, param), 0);
    PadBits none = pad_bits(from);
    EXPECT_EQ(none.drv2_set | none.drv2_clear | none.drv1_set | none.drv1_clear, 0u);
    ASSERT_EQ(mount(), 0);
    PadBits mounted = pad_bits(from);
    const uint32_t dat0 = 1u << 16, dat3 = 1u << 19, cmd = 1u << 20, clk = 1u << 21;
    EXPECT_EQ(mounted.drv2_set, clk);
    EXPECT_EQ(mounted.drv2_clear, dat0 | dat3 | cmd);
    EXPECT_EQ(mounted.drv1_set, dat3 | cmd | clk);
    EXPECT_EQ(mounted.drv1_clear, dat0);
}

}  // namespace


TEST_F(SdCard, TheControllersPowerUpSetsItsClockPortsAndTheBackupTuning) {
    insert(65536, "mkfs.fat -F 12");
    board::set_backup_byte(844, 5);
    ASSERT_EQ(mount(), 0);
    sim::sdcard::ClockState clk = sim::sdcard::clock_state();
    EXPECT_EQ(clk.gates & 0x300000u, 0x100000u);  // slot 0's gate on
    EXPECT_EQ(clk.sources & 0x7000u, 0x1000u);   // 44 MHz
    EXPECT_EQ(board::host_reg16(0x200), 0x2C8Cu);
    EXPECT_EQ(board::host_reg16(0x202), 0x01F8u);
    EXPECT_EQ(board::host_reg16(0x214), 5u);
    bool port4 = false;
    for (const sim::GpioModeWrite& w : sim::gpio_mode_history())
        if (w.port == 4 && w.mode == 2) port4 = true;
    EXPECT_TRUE(port4);
    int32_t status;
    ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
    EXPECT_EQ(sim::sdcard::clock_state().gates & 0x100000u, 0u);

    // A backup byte above 7 is not written; a clock that stays busy fails the controller's
    // power-up after a bounded wait instead of hanging the mount.
    board::set_backup_byte(844, 9);
    writew(0, IO_ADDRESS(SDHC_SLOT0_PHYS + 0x214));
    sim::sdcard::hold_clock_busy(0x1000);
    int rc = 0;
    EXPECT_NE(mount(&rc), 0);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(errno, EINVAL);
    sim::sdcard::hold_clock_busy(0);
    ASSERT_EQ(mount(), 0);
    EXPECT_EQ(board::host_reg16(0x214), 0u);
    ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
}

TEST_F(SdCard, SlotParametersLimitTheClockAndSetTheWaitsAndTheBaseClock) {
    insert(65536, "mkfs.fat -F 12");
    struct Case {
        uint32_t base_mhz, max_khz;
        uint16_t base_reg;     // the base-clock register after the mount
        uint32_t source_bits;  // slot 0's clock-source field
        uint32_t most_khz;     // the card clock is at most this
        bool refused;          // "base_freq param invalid" printed
    };
    const Case cases[] = {
        {0, 0, 0x2C8C, 0x1000, 25000, false},
        {18, 20000, 0x128C, 0x4000, 18000, false},
        {40, 0, 0x2C8C, 0x1000, 25000, true},
        {0, 10000, 0x2C8C, 0x1000, 10000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base_mhz * 100000 + c.max_khz);
        uint8_t param[MMCD_SETPARAM_SIZE] = {};
        std::memcpy(param + 12, &c.base_mhz, 4);
        std::memcpy(param + 16, &c.max_khz, 4);
        const uint32_t waits[2] = {200, 300};
        std::memcpy(param + 20, waits, 8);
        param[0] = 0x77;
        ASSERT_EQ(control(MMCD_IOCTL_SETPARAM, param), 0);
        EXPECT_EQ(param[0], 0);
        klib::printk_clear();
        ASSERT_EQ(mount(), 0);
        EXPECT_EQ(board::host_reg16(0x200), c.base_reg);
        EXPECT_EQ(sim::sdcard::clock_state().sources & 0x7000u, c.source_bits);
        EXPECT_EQ(board::printed("base_freq param invalid " + std::to_string(c.base_mhz)), c.refused);
        int fd = posix::open("/dev/mmca", O_RDWR);
        ASSERT_GE(fd, 0);
        uint32_t khz = board::card_clock(fd);
        EXPECT_LE(khz, c.most_khz);
        EXPECT_GT(khz, c.most_khz / 2);
        posix::close(fd);
        int32_t status;
        ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
    }
}

TEST_F(SdCard, ThePowerSwitchPullsProtectSwitchAndPortDumpFollowTheBoard) {
    insert(65536, "mkfs.fat -F 12");
    // Command 0xF3: the card power pin (port 3 pin 2) driven high with the pulls for "on",
    // then low with the pulls cleared.
    auto pulls_since = [](size_t from, uint32_t offset) {
        std::vector<uint32_t> values;
        std::vector<sim::PinWrite> w = sim::cardslot_pin_writes();
        for (size_t i = from; i < w.size(); ++i)
            if (w[i].phys == sim::kPinControlPhys + offset) values.push_back(w[i].value);
        return values;
    };
    size_t from = sim::cardslot_pin_writes().size();
    uint32_t mode = 1;
    ASSERT_EQ(control(MMCD_IOCTL_POWER, &mode), 0);
    EXPECT_EQ(sim::gpio_pin(3, 2).mode, 0x08);
    EXPECT_FALSE(sim::gpio_pin(3, 2).open);  // released again
    EXPECT_EQ(pulls_since(from, 0x2F8), std::vector<uint32_t>{0xC00000u});
    EXPECT_EQ(pulls_since(from, 0x2F4), std::vector<uint32_t>{0x1F0000u});
    EXPECT_EQ(pulls_since(from, 0x2E8), std::vector<uint32_t>{0xDF0000u});
    EXPECT_EQ(pulls_since(from, 0x2E4), std::vector<uint32_t>{0x200000u});
    from = sim::cardslot_pin_writes().size();
    mode = 2;
    ASSERT_EQ(control(MMCD_IOCTL_POWER, &mode), 0);
    EXPECT_EQ(sim::gpio_pin(3, 2).mode, 0x10);
    EXPECT_EQ(pulls_since(from, 0x2F8), std::vector<uint32_t>{0x3F0000u});
    EXPECT_EQ(pulls_since(from, 0x2E8), std::vector<uint32_t>{0x3F0000u});
    EXPECT_TRUE(pulls_since(from, 0x2F4).empty());

    // The power pin held by someone else: the sequence stops after its message.
    ASSERT_EQ(gpio_register_bit(3, 2), 0);
    klib::printk_clear();
    mode = 1;
    ASSERT_EQ(control(MMCD_IOCTL_POWER, &mode), 0);
    EXPECT_TRUE(board::printed("Register GPIO Error. Already GPIO port/bit registered(417)."));
    EXPECT_FALSE(board::printed("MMC Power ON"));
    ASSERT_EQ(gpio_unregister_bit(3, 2), 0);

    // The protect switch reads line 20 (low with an SD card in the opening); slot 1 has none.
    int on = -1;
    EXPECT_EQ(mmc_hwconf_chk_protect_sw(0, &on), 0);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(mmc_hwconf_chk_protect_sw(1, &on), 1);

    // Command 0xF2: the port and pad registers, then both slots' power checks.
    klib::printk_clear();
    ASSERT_EQ(control(MMCD_IOCTL_CHECK_PORT, nullptr), 0);
    for (const char* line : {"GPIO 3 = 0xFA400300", "GPIO_RDATA      = 0x", "GPIO 4 = 0xFA400003",
                             "OCTRL301 INE    = 0x", "OCTRL44  DRV 2  = 0x", "OCTRL47  PUPD        = 0x",
                             "Slot0 chkePower = 1", "Slot1 chkePower = -1"})
        EXPECT_TRUE(board::printed(line)) << line;
}

TEST_F(SdCard, AnEraseMayKeepTheCardBusyForItsTimeAndNoLonger) {
    // The time an erase may take: from the SD Status's erase fields, else a quarter second
    // an erase unit; at least a second, a quarter more for each end off a unit's boundary.
    mmc_sd_card card{};
    auto set_csd = [&card](int hi, int lo, u32 value) {
        for (int bit = lo; bit <= hi; ++bit, value >>= 1) {
            int at = bit - 8;
            card.csd[at / 32] = (card.csd[at / 32] & ~(1u << (at % 32))) | ((value & 1u) << (at % 32));
        }
    };
    set_csd(25, 22, 9);   // WRITE_BL_LEN: 512 bytes
    set_csd(45, 39, 63);  // SECTOR_SIZE: 64 blocks, an erase unit of 64 sectors
    ASSERT_EQ(mmc_mmcp_get_erase_unit(&card), 64u);
    EXPECT_EQ(mmc_mmcp_erase_timeout(&card, 1, 1), 1000u + 250 + 250);
    EXPECT_EQ(mmc_mmcp_erase_timeout(&card, 0, 64), 1000u);
    EXPECT_EQ(mmc_mmcp_erase_timeout(&card, 0, 64 * 8), 2000u);
    card.ssr[408 / 8 + 1] = 0x00, card.ssr[408 / 8] = 16;  // ERASE_SIZE 16 AUs
    card.ssr[402 / 8] = uint8_t(40 << 2);                   // ERASE_TIMEOUT 40 s, ERASE_OFFSET 0
    card.ssr[428 / 8] = uint8_t(9 << 4);                    // AU_SIZE 9: 8192 sectors
    EXPECT_EQ(mmc_mmcp_erase_timeout(&card, 0, 8192 * 16), 40000u);

    // On the card: 128-sector units, so a second for an aligned unit, 1.5 s for one that
    // straddles two; the card's programming state past that fails the erase (-4: status -2).
    insert(65536, "mkfs.fat -F 12");
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    struct Case {
        uint32_t first;
        int64_t busy_ms;
        int32_t status;
    };
    for (const Case& c : {Case{0, 900, 0}, Case{128, 1200, MMCD_ST_CARD}, Case{64, 1200, 0}, Case{64, 1700, MMCD_ST_CARD}}) {
        sim::sdcard::set_erase_busy(c.busy_ms);
        int64_t t0 = sys::monotonic_ns();
        mmcd_erase_rec rec{7, c.first, 128};
        EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_ERASE, &rec), 0);
        EXPECT_EQ(rec.status, c.status) << c.first << " busy " << c.busy_ms;
        EXPECT_LT(sys::monotonic_ns() - t0, (c.busy_ms + 200) * 1000000) << c.first << " busy " << c.busy_ms;
    }
    sim::sdcard::set_erase_busy(0);
    mmcd_erase_rec rec{7, 256, 128};
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_ERASE, &rec), 0);
    EXPECT_EQ(rec.status, 0);  // the card is fine again
    posix::close(fd);
    int32_t status;
    ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
}

// A write the card refuses after taking its data (a write-protected group: WP_VIOLATION in
// the status that follows) fails; the sectors keep what they held. Writes elsewhere pass.
TEST_F(SdCard, AWriteTheCardRefusesInItsStatusFails) {
    insert(65536, "mkfs.fat -F 12");
    sim::sdcard::set_protected_group(2);  // sectors 256 to 383
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> before(4096), mark(4096, 0x5C), back(4096);
    ASSERT_EQ(posix::lseek(fd, 300 * 512, SEEK_SET), 300 * 512);
    ASSERT_EQ(posix::read(fd, before.data(), before.size()), 4096);
    ASSERT_NE(before, mark);
    ASSERT_EQ(posix::lseek(fd, 300 * 512, SEEK_SET), 300 * 512);
    EXPECT_LT(posix::write(fd, mark.data(), mark.size()), 0);
    ASSERT_EQ(posix::lseek(fd, 300 * 512, SEEK_SET), 300 * 512);
    ASSERT_EQ(posix::read(fd, back.data(), back.size()), 4096);
    EXPECT_EQ(back, before);
    ASSERT_EQ(posix::lseek(fd, 6000 * 512, SEEK_SET), 6000 * 512);
    EXPECT_EQ(posix::write(fd, mark.data(), mark.size()), 4096);
    ASSERT_EQ(posix::lseek(fd, 6000 * 512, SEEK_SET), 6000 * 512);
    ASSERT_EQ(posix::read(fd, back.data(), back.size()), 4096);
    EXPECT_EQ(back, mark);
    posix::close(fd);
    int32_t status;
    ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
    sim::sdcard::set_protected_group(-1);
}

TEST_F(SdCard, AWriteProtectGroupSetOnTheCardShowsInItsInformation) {
    insert(65536, "mkfs.fat -F 12");
    for (int64_t group : {int64_t(-1), int64_t(0), int64_t(200)}) {
        SCOPED_TRACE(group);
        sim::sdcard::set_protected_group(group);
        klib::printk_clear();
        ASSERT_EQ(mount(), 0);
        int fd = posix::open("/dev/mmca", O_RDWR);
        ASSERT_GE(fd, 0);
        uint8_t info[MMCD_CARD_INFO_SIZE] = {};
        EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
        posix::close(fd);
        EXPECT_EQ(info[61], group >= 0 ? 1 : 0);
        // Group 200 lies in the scan's seventh step (32 groups of 64 KiB a step).
        if (group == 200) {
            EXPECT_TRUE(board::printed("[MMCP] GWP. sec_adr = 0x00006000 value = 0x00000100"));
        }
        int32_t status;
        ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
    }
}

TEST_F(SdCard, AReadFailingOnceIsAnsweredAfterTheCardIsInitialisedAgain) {
    insert(65536, "mkfs.fat -F 12");
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> mark(4096, 0x5C), back(4096, 0);
    ASSERT_EQ(posix::lseek(fd, 6000 * 512, SEEK_SET), 6000 * 512);
    ASSERT_EQ(posix::write(fd, mark.data(), mark.size()), 4096);
    klib::printk_clear();
    sim::cardslot_fail(sim::CardKind::Sd, false, 6000, 8, true, false);
    ASSERT_EQ(posix::lseek(fd, 6000 * 512, SEEK_SET), 6000 * 512);
    EXPECT_EQ(posix::read(fd, back.data(), back.size()), 4096);
    EXPECT_EQ(back, mark);
    int recovers = 0, selects = 0;
    for (const std::string& line : klib::printk_lines()) {
        recovers += line.find("mmc_mmcp_recover?") != std::string::npos;
        selects += line.find("mmc_lockcard?") != std::string::npos;
    }
    EXPECT_EQ(recovers, 1);
    EXPECT_EQ(selects, 1) << "selected again after its new address, and only then";
    // The card is back at its bus width and clock.
    uint8_t info[MMCD_CARD_INFO_SIZE] = {};
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
    EXPECT_EQ(info[56], 4);
    EXPECT_EQ(board::card_clock(fd), 22000u);
    posix::close(fd);
    int32_t status;
    ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
}

// The card initialised again after a failed read runs at the clock user space chose for it,
// not at its fastest.
TEST_F(SdCard, ACardInitialisedAgainKeepsTheClockItWasGiven) {
    insert(65536, "mkfs.fat -F 12");
    ASSERT_EQ(mount(), 0);
    int fd = posix::open("/dev/mmca", O_RDWR);
    ASSERT_GE(fd, 0);
    const uint32_t fastest = board::card_clock(fd);
    uint8_t rec[8] = {};
    const uint32_t khz = 10000;
    std::memcpy(rec + 4, &khz, 4);
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_SET_FREQ, rec), 0);
    ASSERT_EQ(rec[0], 0);
    const uint32_t chosen = board::card_clock(fd);
    ASSERT_LE(chosen, khz);
    ASSERT_LT(chosen, fastest);
    klib::printk_clear();
    sim::cardslot_fail(sim::CardKind::Sd, false, 6000, 8, true, false);
    std::vector<uint8_t> back(4096);
    ASSERT_EQ(posix::lseek(fd, 6000 * 512, SEEK_SET), 6000 * 512);
    EXPECT_EQ(posix::read(fd, back.data(), back.size()), 4096);
    EXPECT_TRUE(board::printed("mmc_mmcp_recover?"));
    EXPECT_EQ(board::card_clock(fd), chosen);
    posix::close(fd);
    int32_t status;
    ASSERT_EQ(control(MMCD_IOCTL_UNMOUNT, &status), 0);
}

struct LockTaker {
    mmc_os_sem_long* lock;
    std::atomic<bool> taken{false};
    static void* run(void* arg) {
        auto* t = static_cast<LockTaker*>(arg);
        EXPECT_EQ(mmc_os_lock_sem_long(t->lock), 0);
        t->taken = true;
        mmc_os_unlock_sem_long(t->lock);
        return nullptr;
    }
};

int count_interrupt(int, void*) { return 0; }

TEST_F(SdCard, TheServiceLayersLocksFlagsTimeInterruptsAndBitFields) {
    // The long lock taken twice by one process is let go only by the second unlock.
    mmc_os_sem_long lock;
    mmc_os_init_sem_long(&lock);
    ASSERT_EQ(mmc_os_lock_sem_long(&lock), 0);
    ASSERT_EQ(mmc_os_lock_sem_long(&lock), 0);
    LockTaker other{&lock};
    sys::ThreadHandle thread = nullptr;
    sys::ThreadAttr attr;
    attr.name = "other-process";
    ASSERT_EQ(sys::thread_create(&thread, attr, LockTaker::run, &other), 0);
    sys::sleep_ns(50000000);
    mmc_os_unlock_sem_long(&lock);
    sys::sleep_ns(50000000);
    EXPECT_FALSE(other.taken);
    mmc_os_unlock_sem_long(&lock);
    ASSERT_EQ(sys::thread_join(thread), 0);
    EXPECT_TRUE(other.taken);

    // Bits already set end a wait at once; others wait out the time (the flags stay).
    mmc_os_eventflag flag;
    mmc_os_init_eventflag(&flag);
    mmc_os_set_eventflag(&flag, 0x81);
    int64_t t0 = sys::monotonic_ns();
    EXPECT_EQ(mmc_os_wait_eventflag(&flag, 0x80, 500), 0);
    EXPECT_EQ(sys::monotonic_ns(), t0);
    EXPECT_EQ(flag.bits, 0x81u);
    mmc_os_clr_eventflag(&flag, 0x80);
    EXPECT_EQ(mmc_os_wait_eventflag(&flag, 0x80, 30), MMC_ERR_TIMEOUT);
    EXPECT_GE(sys::monotonic_ns() - t0, 30000000);

    // The 16-bit millisecond counter's difference crosses its wrap.
    u16 now = mmc_os_get_current_time();
    EXPECT_EQ(mmc_os_get_elapsed_time(u16(now - 10)), 10u);
    EXPECT_EQ(mmc_os_get_elapsed_time(u16(now + 65526)), 10u);

    // Two interrupt records: a third registration is refused with -5.
    ASSERT_EQ(mmc_os_register_int_handler(300, count_interrupt, nullptr), 0);
    ASSERT_EQ(mmc_os_register_int_handler(301, count_interrupt, nullptr), 0);
    EXPECT_EQ(mmc_os_register_int_handler(302, count_interrupt, nullptr), MMC_ERR_BUSY);
    mmc_os_deregister_int_handler(300);
    EXPECT_EQ(mmc_os_register_int_handler(302, count_interrupt, nullptr), 0);
    mmc_os_deregister_int_handler(301);
    mmc_os_deregister_int_handler(302);

    // Fields across a word boundary, stored and read back; the first matching voltage mask.
    u32 words[2] = {0xF0000000u, 0x0000000Fu};
    EXPECT_EQ(mmc_bit_extract32(words, 35, 8), 0xFFu);
    mmc_bit_store32(words, 33, 4, 0x5);
    EXPECT_EQ(mmc_bit_extract32(words, 33, 4), 0x5u);
    EXPECT_EQ(words[0], 0x70000000u);
    EXPECT_EQ(words[1], 0x0000000Du);
    const u32 masks[] = {0x00C00000u, 0x00300000u, 0};
    EXPECT_EQ(mmc_search_supported_volt(masks, 0x00FF8000u), 0x00C00000u);
    EXPECT_EQ(mmc_search_supported_volt(masks, 0x00380000u), 0x00300000u);
    EXPECT_EQ(mmc_search_supported_volt(masks, 0x00080000u), 0u);

    // Register access through a mapping of the controller, and the bus address of an I/O
    // buffer (on its own cache lines: 32 bytes into its allocation).
    volatile void __iomem* host = mmc_os_prepare_access(SDHC_SLOT0_PHYS, 0x100);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(mmc_os_read16(host, 0x200 & 0xFF), board::host_reg16(0x200 & 0xFF));
    mmc_os_finish_access(host);
    u8* buffer = static_cast<u8*>(mmc_os_alloc_io_buffer(512));
    ASSERT_NE(buffer, nullptr);
    EXPECT_NE(mmc_os_virt_to_phys(buffer), 0u);
    EXPECT_EQ(mmc_os_virt_to_phys(buffer) % 32, 0u);
    mmc_os_free_io_buffer(buffer);
}

// MultiMediaCards on the fixed slot's bus (slot 1, "/dev/mmcb").
class MmcBus : public SdCard {
protected:
    void TearDown() override {
        SdCard::TearDown();
        sim::sdcard::set_mmc_cards({});
        sim::sdcard::set_fixed_slot_eight_lines(true);
        for (const std::string& p : images_) std::remove(p.c_str());
    }
    // An image of `sectors`, each sector holding its card number and sector number.
    std::string image(const char* name, uint32_t sectors, uint32_t card) {
        std::string path = testkit::root() + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::vector<uint32_t> sector(128);
        for (uint32_t n = 0; n < sectors; ++n) {
            sector[0] = card;
            sector[1] = n;
            std::fwrite(sector.data(), 512, 1, f);
        }
        std::fclose(f);
        images_.push_back(path);
        return path;
    }
    int control1(unsigned long cmd, void* rec) {
        int fd = posix::open("/dev/mmcb-char", O_RDWR);
        EXPECT_GE(fd, 0);
        int r = posix::ioctl(fd, cmd, rec);
        posix::close(fd);
        return r;
    }
    std::vector<std::string> images_;
};

TEST_F(MmcBus, TwoCardsFormOneDiskWhoseRequestsSplitAtTheFirstCardsEnd) {
    const uint32_t first = 32768, second = 16384;  // 16 MiB and 8 MiB
    sim::sdcard::set_mmc_cards({{image("mmc1.img", first, 1)}, {image("mmc2.img", second, 2)}});
    int32_t status = 9;
    ASSERT_EQ(control1(MMCD_IOCTL_MOUNT, &status), 0);
    ASSERT_EQ(status, 0);
    uint8_t info6[12] = {};
    ASSERT_EQ(control1(MMCD_IOCTL_GET_MOUNTINFO, info6), 0);
    uint32_t progress;
    std::memcpy(&progress, info6 + 5, 4);
    EXPECT_EQ(info6[4], 2);  // two cards
    EXPECT_EQ(progress, 0x03030303u);  // bits 0-1, 8-9 (two addresses), 16-17 and 24-25 (both tuned)
    uint8_t kind = 0;
    ASSERT_EQ(control1(MMCD_IOCTL_GET_MEDIATYPE, &kind), 0);
    EXPECT_EQ(kind, 0);

    int fd = posix::open("/dev/mmcb", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t info[MMCD_CARD_INFO_SIZE] = {};
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
    uint32_t last, unit;
    std::memcpy(&last, info + 36, 4);
    std::memcpy(&unit, info + 48, 4);
    EXPECT_EQ(last, first + second - 1);
    EXPECT_EQ(unit, 1024u);                                 // high-capacity erase groups of 512 KiB
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info + 12), 6), "MMCSM1");
    EXPECT_EQ(info[25], 0x03);                              // EXT_CSD card type
    EXPECT_EQ(info[32], 4);                                 // spec version
    EXPECT_EQ(info[56], 8);                                 // the widest bus
    EXPECT_EQ(info[60], 0);                                 // MMC 4.x

    // Eight sectors across the first card's end: four from each card.
    std::vector<uint32_t> words(8 * 128);
    ASSERT_EQ(posix::lseek(fd, off_t(first - 4) * 512, SEEK_SET), off_t(first - 4) * 512);
    ASSERT_EQ(posix::read(fd, words.data(), 4096), 4096);
    for (uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(words[k * 128], k < 4 ? 1u : 2u) << k;
        EXPECT_EQ(words[k * 128 + 1], k < 4 ? first - 4 + k : k - 4) << k;
    }
    // Card 2 was selected for the second half; a second read there selects nothing anew.
    sim::sdcard::MmcCounters before = sim::sdcard::mmc_counters();
    ASSERT_FALSE(before.selects.empty());
    EXPECT_EQ(before.selects.back(), 2u);
    ASSERT_EQ(posix::lseek(fd, off_t(first + 100) * 512, SEEK_SET), off_t(first + 100) * 512);
    ASSERT_EQ(posix::read(fd, words.data(), 512), 512);
    EXPECT_EQ(sim::sdcard::mmc_counters().selects.size(), before.selects.size());
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[1], 100u);

    // Written across the boundary, the sectors land on both cards.
    std::vector<uint8_t> mark(4096, 0xA5);
    ASSERT_EQ(posix::lseek(fd, off_t(first - 2) * 512, SEEK_SET), off_t(first - 2) * 512);
    ASSERT_EQ(posix::write(fd, mark.data(), mark.size()), 4096);
    posix::close(fd);
    uint8_t a[512], b[512];
    FILE* f1 = std::fopen(images_[0].c_str(), "rb");
    FILE* f2 = std::fopen(images_[1].c_str(), "rb");
    ASSERT_TRUE(f1 && f2);
    std::fseek(f1, long(first - 1) * 512, SEEK_SET);
    std::fseek(f2, 5 * 512, SEEK_SET);
    ASSERT_EQ(std::fread(a, 512, 1, f1), 1u);
    ASSERT_EQ(std::fread(b, 512, 1, f2), 1u);
    std::fclose(f1);
    std::fclose(f2);
    EXPECT_EQ(a[0], 0xA5);
    EXPECT_EQ(b[0], 0xA5);
    ASSERT_EQ(control1(MMCD_IOCTL_UNMOUNT, &status), 0);
}

TEST_F(MmcBus, ATransferErrorPowerCyclesAndRemountsTheBusOnceAndTriesOnceMore) {
    sim::sdcard::set_mmc_cards({{image("mmc1.img", 16384, 1)}});
    int32_t status = 9;
    ASSERT_EQ(control1(MMCD_IOCTL_MOUNT, &status), 0);
    ASSERT_EQ(status, 0);
    int fd = posix::open("/dev/mmcb", O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<uint32_t> words(128);
    // The three attempts of the card layer fail; the bus is cycled and the read succeeds.
    uint64_t resets = sim::sdcard::mmc_counters().resets;
    int64_t t0 = sys::monotonic_ns();
    sim::sdcard::fail_mmc_reads(0, 3);
    ASSERT_EQ(posix::lseek(fd, 3000 * 512, SEEK_SET), 3000 * 512);
    EXPECT_EQ(posix::read(fd, words.data(), 512), 512);
    EXPECT_EQ(words[1], 3000u);
    EXPECT_EQ(sim::sdcard::mmc_counters().resets, resets + 1);
    EXPECT_GE(sys::monotonic_ns() - t0, 600 * 1000000LL);  // the MMC waits: 500 ms off, 100 ms on
    // Failing again after the remount: one cycle, one retry, then the error.
    resets = sim::sdcard::mmc_counters().resets;
    sim::sdcard::fail_mmc_reads(0, 6);
    ASSERT_EQ(posix::lseek(fd, 3000 * 512, SEEK_SET), 3000 * 512);
    EXPECT_LT(posix::read(fd, words.data(), 512), 0);
    EXPECT_EQ(sim::sdcard::mmc_counters().resets, resets + 1);
    posix::close(fd);
    ASSERT_EQ(control1(MMCD_IOCTL_UNMOUNT, &status), 0);
}

// The remount of an error recovery gives the cards the settings they had: the erase groups
// and the clock user space chose stay.
// A multi-block read that fails leaves the card sending: the card layer stops it (CMD12)
// before its next attempt, which then succeeds without a power cycle of the bus.
TEST_F(MmcBus, AFailedMultiBlockReadIsStoppedAndTriedAgainWithoutAPowerCycle) {
    sim::sdcard::set_mmc_cards({{image("mmc1.img", 16384, 1)}});
    int32_t status = 9;
    ASSERT_EQ(control1(MMCD_IOCTL_MOUNT, &status), 0);
    ASSERT_EQ(status, 0);
    int fd = posix::open("/dev/mmcb", O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<uint32_t> words(128 * 8);
    const uint64_t resets = sim::sdcard::mmc_counters().resets;
    sim::sdcard::fail_mmc_reads(0, 1);
    ASSERT_EQ(posix::lseek(fd, 5000 * 512, SEEK_SET), 5000 * 512);
    ASSERT_EQ(posix::read(fd, words.data(), 8 * 512), 8 * 512);
    for (uint32_t n = 0; n < 8; ++n) EXPECT_EQ(words[128 * n + 1], 5000u + n);
    EXPECT_EQ(sim::sdcard::mmc_counters().resets, resets);
    posix::close(fd);
    ASSERT_EQ(control1(MMCD_IOCTL_UNMOUNT, &status), 0);
}

TEST_F(MmcBus, ARecoveredBusKeepsItsCardsSettings) {
    sim::sdcard::set_mmc_cards({{image("mmc1.img", 16384, 1)}});
    int32_t status = 9;
    ASSERT_EQ(control1(MMCD_IOCTL_MOUNT, &status), 0);
    int fd = posix::open("/dev/mmcb", O_RDWR);
    ASSERT_GE(fd, 0);
    auto unit = [fd]() {
        uint8_t info[MMCD_CARD_INFO_SIZE] = {};
        EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
        uint32_t u;
        std::memcpy(&u, info + 48, 4);
        return u;
    };
    uint8_t mode[8] = {};
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_HC_ERASE, mode), 0);
    ASSERT_EQ(unit(), 256u);
    uint8_t freq[8] = {};
    const uint32_t khz = 10000;
    std::memcpy(freq + 4, &khz, 4);
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_SET_FREQ, freq), 0);
    const uint32_t clock = board::card_clock(fd);
    ASSERT_LE(clock, khz);

    uint64_t resets = sim::sdcard::mmc_counters().resets;
    sim::sdcard::fail_mmc_reads(0, 3);
    std::vector<uint32_t> words(128);
    ASSERT_EQ(posix::lseek(fd, 3000 * 512, SEEK_SET), 3000 * 512);
    EXPECT_EQ(posix::read(fd, words.data(), 512), 512);
    EXPECT_EQ(words[1], 3000u);
    EXPECT_EQ(sim::sdcard::mmc_counters().resets, resets + 1);  // the bus was cycled
    EXPECT_EQ(unit(), 256u);
    EXPECT_EQ(board::card_clock(fd), clock);
    posix::close(fd);
    ASSERT_EQ(control1(MMCD_IOCTL_UNMOUNT, &status), 0);
}

// A 4.x card that answers no EXT_CSD read but stays in its transfer state is mounted as
// one without it: byte addresses and the capacity of its CSD.
TEST_F(MmcBus, ACardWithoutAnExtCsdIsMountedWithItsCapacityFromTheCsd) {
    sim::sdcard::set_mmc_cards({{image("mmc4.img", 8192, 1), true, false}});
    int32_t status = 9;
    ASSERT_EQ(control1(MMCD_IOCTL_MOUNT, &status), 0);
    ASSERT_EQ(status, 0);
    int fd = posix::open("/dev/mmcb", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t info[MMCD_CARD_INFO_SIZE] = {};
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
    uint32_t last;
    std::memcpy(&last, info + 36, 4);
    EXPECT_EQ(last, 8191u);
    std::vector<uint32_t> words(128 * 2);
    ASSERT_EQ(posix::lseek(fd, 3000 * 512, SEEK_SET), 3000 * 512);
    ASSERT_EQ(posix::read(fd, words.data(), 2 * 512), 2 * 512);
    EXPECT_EQ(words[1], 3000u);
    EXPECT_EQ(words[128 + 1], 3001u);
    // Its EXT_CSD is refused, not answered with a record it never gave.
    void* low = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | hw::kMapBelow4G, -1, 0);
    ASSERT_NE(low, MAP_FAILED);
    const uint32_t user = uint32_t(uintptr_t(low));
    uint8_t ext[12] = {0, 0, 0, 0, 1};
    std::memcpy(ext + 8, &user, 4);
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_READ_EXT_CSD, ext), 0);
    int32_t answer;
    std::memcpy(&answer, ext, 4);
    EXPECT_NE(answer, 0);
    munmap(low, 4096);
    posix::close(fd);
    ASSERT_EQ(control1(MMCD_IOCTL_UNMOUNT, &status), 0);
}

// An erase the card never finishes ends after the polls its EXT_CSD allows: ERASE_TIMEOUT_MULT
// 2, erase groups of 1024 sectors and 4096 sectors give 240 status polls.
TEST_F(MmcBus, AnEraseThatNeverEndsStopsAfterItsPolls) {
    sim::sdcard::set_mmc_cards({{image("mmc1.img", 16384, 1)}});
    int32_t status = 9;
    ASSERT_EQ(control1(MMCD_IOCTL_MOUNT, &status), 0);
    ASSERT_EQ(status, 0);
    int fd = posix::open("/dev/mmcb", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t mode[8] = {0, 0, 0, 0, 1};
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_HC_ERASE, mode), 0);
    mmcd_erase_rec first{7, 0, 1024};  // the card selected, at its erase groups
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_ERASE, &first), 0);
    ASSERT_EQ(first.status, 0);
    sim::sdcard::set_mmc_erase_busy(3600 * 1000);
    const uint64_t before = sim::sdcard::mmc_counters().commands;
    mmcd_erase_rec rec{7, 4096, 4096};
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_ERASE, &rec), 0);
    EXPECT_NE(rec.status, 0);
    EXPECT_EQ(sim::sdcard::mmc_counters().commands - before, 3u + 240u);  // CMD35, CMD36, CMD38 and the polls
    sim::sdcard::set_mmc_erase_busy(0);
    posix::close(fd);
    ASSERT_EQ(control1(MMCD_IOCTL_UNMOUNT, &status), 0);
}

TEST_F(MmcBus, AnOlderCardRunsAt20MHzOnOneBitWithItsCapacityFromTheCsd) {
    sim::sdcard::set_mmc_cards({{image("mmc3.img", 8192, 1), false}});
    int32_t status = 9;
    ASSERT_EQ(control1(MMCD_IOCTL_MOUNT, &status), 0);
    ASSERT_EQ(status, 0);
    int fd = posix::open("/dev/mmcb", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t info[MMCD_CARD_INFO_SIZE] = {};
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
    uint32_t last, khz;
    std::memcpy(&last, info + 36, 4);
    std::memcpy(&khz, info + 52, 4);
    EXPECT_EQ(last, 8191u);
    EXPECT_LE(khz, 20000u);
    EXPECT_EQ(info[56], 1);
    EXPECT_EQ(info[60], 4);
    for (uint8_t width : {uint8_t(4), uint8_t(8)}) {
        uint8_t rec[8] = {0, 0, 0, 0, width};
        ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_SET_WIDTH, rec), 0);
        int32_t st;
        std::memcpy(&st, rec, 4);
        EXPECT_EQ(st, MMCD_ST_FAIL) << int(width);
    }
    std::vector<uint32_t> words(128);
    ASSERT_EQ(posix::lseek(fd, 8191 * 512, SEEK_SET), 8191 * 512);
    ASSERT_EQ(posix::read(fd, words.data(), 512), 512);  // byte addresses
    EXPECT_EQ(words[1], 8191u);
    posix::close(fd);
    ASSERT_EQ(control1(MMCD_IOCTL_UNMOUNT, &status), 0);
}

// A controller without eight data lines keeps an MMC card at four bits: the tuning takes the
// widest bus the host has, and a request for eight bits is refused with the card at four.
TEST_F(MmcBus, AHostWithFourDataLinesKeepsTheCardAtFourBits) {
    sim::sdcard::set_fixed_slot_eight_lines(false);
    sim::sdcard::set_mmc_cards({{image("mmc4.img", 8192, 1)}});
    int32_t status = 9;
    ASSERT_EQ(control1(MMCD_IOCTL_MOUNT, &status), 0);
    ASSERT_EQ(status, 0);
    int fd = posix::open("/dev/mmcb", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t info[MMCD_CARD_INFO_SIZE] = {};
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
    EXPECT_EQ(info[56], 4);
    uint8_t rec[8] = {0, 0, 0, 0, 8};
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_SET_WIDTH, rec), 0);
    int32_t st;
    std::memcpy(&st, rec, 4);
    EXPECT_EQ(st, MMCD_ST_FAIL);
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
    EXPECT_EQ(info[56], 4);
    std::vector<uint32_t> words(128);
    ASSERT_EQ(posix::read(fd, words.data(), 512), 512);
    EXPECT_EQ(words[1], 0u);
    posix::close(fd);
    ASSERT_EQ(control1(MMCD_IOCTL_UNMOUNT, &status), 0);
}

// An SDIO card on the fixed slot's bus, through the exported mmcio calls.
class SdioBus : public SdCard {
protected:
    void TearDown() override {
        SdCard::TearDown();
        sim::sdcard::set_sdio_card(nullptr);
    }
};

TEST_F(SdioBus, ACardIsMountedItsRegistersAndMemoryReachedAndItsCisRead) {
    sim::sdcard::SdioCard card;
    sim::sdcard::set_sdio_card(&card);
    // The block mount refuses it: the mmcio calls serve an SDIO card.
    int32_t status = 9;
    int fd = posix::open("/dev/mmcb-char", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_MOUNT, &status), -1);
    EXPECT_EQ(status, MMCD_ST_FAIL);
    posix::close(fd);
    EXPECT_FALSE(posix::has_node("/dev/mmcb"));

    uint64_t resets = sim::sdcard::sdio_state().resets;
    mmcio_host* h = mmcio_mount(1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(mmcio_mount(1), nullptr);  // mounted already
    uint8_t kind = 0;
    fd = posix::open("/dev/mmcb-char", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_GET_MEDIATYPE, &kind), 0);
    EXPECT_EQ(kind, 2);  // an SDIO card, not an SD memory card
    posix::close(fd);
    sim::sdcard::SdioState st = sim::sdcard::sdio_state();
    EXPECT_EQ(st.resets, resets + 1);          // the I/O reset before CMD0
    EXPECT_EQ(st.cccr[0x04] & 1, 1);           // the master interrupt enable
    EXPECT_EQ(st.cccr[0x07] & 3, 2);           // a 4-bit bus
    EXPECT_EQ(st.cccr[0x13] & 2, 2);           // high speed (EHS)
    uint8_t id[4] = {};
    ASSERT_EQ(mmcio_get_vendor_id(h, id), 0);
    EXPECT_EQ(id[0] | id[1] << 8, 0x0296);
    EXPECT_EQ(id[2] | id[3] << 8, 0x5347);

    // Function 1 switched on, its interrupt enabled; CCCR bytes read back.
    ASSERT_EQ(mmcio_control_func(h, 1, 1), 0);
    ASSERT_EQ(mmcio_control_irq(h, 1, 1), 0);
    uint8_t byte = 0;
    ASSERT_EQ(mmcio_read_ioreg(h, 0, 0x02, &byte), 0);
    EXPECT_EQ(byte, 0x02);
    ASSERT_EQ(mmcio_read_ioreg(h, 0, 0x04, &byte), 0);
    EXPECT_EQ(byte, 0x03);
    ASSERT_EQ(mmcio_write_ioreg(h, 1, 0x20, 0x5A), 0);
    ASSERT_EQ(mmcio_read_ioreg(h, 1, 0x20, &byte), 0);
    EXPECT_EQ(byte, 0x5A);

    // Memory through CMD53: 512 bytes in byte mode carry count 0; blocks set the FBR size.
    const uint32_t phys = 0x10A40000u;
    uint8_t* ram = static_cast<uint8_t*>(hw::ram_ptr(phys, 4096));
    ASSERT_NE(ram, nullptr);
    for (int i = 0; i < 1024; ++i) ram[i] = uint8_t(i * 3);
    ASSERT_EQ(mmcio_write_iomem(h, 1, 0x100, 0, 1, 512, 0, phys), 0);
    ASSERT_EQ(mmcio_write_iomem(h, 1, 0x400, 1, 1, 2, 256, phys + 512), 0);
    st = sim::sdcard::sdio_state();
    ASSERT_EQ(st.cmd53_args.size(), 2u);
    EXPECT_EQ(st.cmd53_args[0] & 0x1FF, 0u);
    EXPECT_EQ(st.cmd53_args[1] & 0x1FF, 2u);
    EXPECT_EQ(st.block_size, 256);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(st.memory[0x100 + i], uint8_t(i * 3)) << i;
    for (int i = 0; i < 512; ++i) ASSERT_EQ(st.memory[0x400 + i], uint8_t((512 + i) * 3)) << i;
    std::memset(ram + 2048, 0, 512);
    ASSERT_EQ(mmcio_read_iomem(h, 1, 0x100, 0, 1, 16, 0, phys + 2048), 0);
    EXPECT_EQ(std::memcmp(ram + 2048, ram, 16), 0);

    // The interrupt gate: a completion without a start changes nothing; a second handler
    // without a free is refused.
    EXPECT_EQ(mmcio_complete_irq(h), 0);
    auto handler = [](int, void*) {};
    EXPECT_EQ(mmcio_request_irq(h, handler, nullptr), 0);
    EXPECT_EQ(mmcio_request_irq(h, handler, nullptr), -1);
    EXPECT_EQ(mmcio_start_irq(h), 0);
    EXPECT_EQ(mmcio_complete_irq(h), 0);
    EXPECT_EQ(mmcio_free_irq(h), 0);
    EXPECT_EQ(mmcio_unmount(h), 0);
    EXPECT_EQ(mmcio_unmount(h), -EINVAL);
}

// A CMD53 whose data fails is aborted (CMD52 writing its function to CCCR 6) before it is
// tried again; one that fails every attempt reports the failure.
TEST_F(SdioBus, AFailedTransferIsAbortedAndTriedAgain) {
    sim::sdcard::SdioCard card;
    sim::sdcard::set_sdio_card(&card);
    mmcio_host* h = mmcio_mount(1);
    ASSERT_NE(h, nullptr);
    const uint32_t phys = 0x10A40000u;
    uint8_t* ram = static_cast<uint8_t*>(hw::ram_ptr(phys, 4096));
    ASSERT_NE(ram, nullptr);
    for (int i = 0; i < 64; ++i) ram[i] = uint8_t(0xC0 + i);
    sim::sdcard::fail_sdio_transfers(1);
    ASSERT_EQ(mmcio_write_iomem(h, 1, 0x200, 0, 1, 64, 0, phys), 0);
    sim::sdcard::SdioState st = sim::sdcard::sdio_state();
    EXPECT_EQ(st.cccr[0x06], 1);  // the abort of function 1
    EXPECT_EQ(st.cmd53_args.size(), 2u);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(st.memory[0x200 + i], uint8_t(0xC0 + i)) << i;
    sim::sdcard::fail_sdio_transfers(4);
    EXPECT_NE(mmcio_read_iomem(h, 1, 0x200, 0, 1, 64, 0, phys + 1024), 0);
    EXPECT_EQ(sim::sdcard::sdio_state().cmd53_args.size(), 6u);
    EXPECT_EQ(mmcio_unmount(h), 0);
}

// The SDIO card's address and selection at its open have three attempts each: a card that
// answers its selection at the third is mounted, one that does not is not.
TEST_F(SdioBus, TheSelectionAtTheOpenHasThreeAttempts) {
    for (int silent : {2, 3}) {
        sim::sdcard::SdioCard card;
        sim::sdcard::set_sdio_card(&card);
        sim::sdcard::ignore_sdio_selects(silent);
        mmcio_host* h = mmcio_mount(1);
        if (silent < 3) {
            ASSERT_NE(h, nullptr) << silent;
            EXPECT_EQ(mmcio_unmount(h), 0);
        } else {
            EXPECT_EQ(h, nullptr) << silent;
        }
        sim::sdcard::set_sdio_card(nullptr);
    }
}

TEST_F(SdioBus, ACisThatNeverEndsFailsTheMount) {
    sim::sdcard::SdioCard card;
    card.endless_cis = true;
    sim::sdcard::set_sdio_card(&card);
    klib::printk_clear();
    EXPECT_EQ(mmcio_mount(1), nullptr);
    EXPECT_TRUE(board::printed("card_ops->open [NG]"));
    // A card with a proper CIS mounts on the same slot afterwards.
    sim::sdcard::SdioCard good;
    sim::sdcard::set_sdio_card(&good);
    mmcio_host* h = mmcio_mount(1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(mmcio_unmount(h), 0);
}

// A card gone over a suspend leaves the client's handle without a card: its calls are
// refused until it unmounts, and nothing reaches the controller the suspend let go.
TEST_F(SdioBus, ACardGoneOverASuspendRefusesTheHandlesCalls) {
    sim::sdcard::SdioCard card;
    sim::sdcard::set_sdio_card(&card);
    mmcio_host* h = mmcio_mount(1);
    ASSERT_NE(h, nullptr);
    uint8_t byte = 0;
    ASSERT_EQ(mmcio_read_ioreg(h, 0, 0x02, &byte), 0);
    sim::sdcard::set_sdio_card(nullptr);
    ASSERT_EQ(klib::suspend_devices(), 0);
    ASSERT_EQ(klib::resume_devices(), 0);
    uint8_t kind = 0;
    int fd = posix::open("/dev/mmcb-char", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_GET_MEDIATYPE, &kind), 0);  // waits for the resume
    posix::close(fd);
    EXPECT_EQ(kind, 4);
    const uint32_t phys = 0x10A40000u;
    ASSERT_NE(hw::ram_ptr(phys, 4096), nullptr);
    uint8_t id[4] = {};
    EXPECT_EQ(mmcio_read_ioreg(h, 0, 0x02, &byte), -EINVAL);
    EXPECT_EQ(mmcio_write_ioreg(h, 1, 0x20, 0x5A), -EINVAL);
    EXPECT_EQ(mmcio_get_vendor_id(h, id), -EINVAL);
    EXPECT_EQ(mmcio_control_func(h, 1, 1), -EINVAL);
    EXPECT_EQ(mmcio_control_irq(h, 1, 1), -EINVAL);
    EXPECT_EQ(mmcio_set_buswidth(h, 4), -EINVAL);
    EXPECT_EQ(mmcio_read_iomem(h, 1, 0x100, 0, 1, 16, 0, phys), -EINVAL);
    EXPECT_EQ(mmcio_write_iomem(h, 1, 0x100, 0, 1, 16, 0, phys), -EINVAL);
    EXPECT_EQ(mmcio_unmount(h), 0);
}

// The client's calls across a suspend of its slot, in their order: suspend while the card
// still answers, the power calls around the power-off, and resume once the resume's
// re-detection has ended, with 0 when the card is back and -2048 when it is gone.
namespace susres {
std::string calls;
mmcio_host* host_seen = nullptr;
int resume_error = 1;
bool card_answered = false;
void suspend(mmcio_host* h) {
    uint8_t byte = 0;
    calls += "s";
    host_seen = h;
    card_answered = mmcio_read_ioreg(h, 1, 0x20, &byte) == 0 && byte == 0x5A;
}
void suspend_power(mmcio_host*) { calls += "p"; }
void resume_power(mmcio_host*) { calls += "P"; }
void resume(mmcio_host* h, int error) {
    calls += "r";
    host_seen = h;
    resume_error = error;
}
}  // namespace susres

TEST_F(SdioBus, ASuspendAndResumeReachTheClientsCallbacks) {
    struct Case {
        bool card_stays;
        const char* calls;
        int error;
    } cases[] = {{true, "spPr", 0}, {false, "spPr", MMC_ERR_RESOURCE}};
    for (const Case& c : cases) {
        sim::sdcard::SdioCard card;
        sim::sdcard::set_sdio_card(&card);
        mmcio_host* h = mmcio_mount(1);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(mmcio_set_susres_func(1, susres::suspend, susres::resume), 0);
        ASSERT_EQ(mmcio_set_susres_powerctl_func(1, susres::suspend_power, susres::resume_power), 0);
        ASSERT_EQ(mmcio_write_ioreg(h, 1, 0x20, 0x5A), 0);
        susres::calls.clear();
        susres::host_seen = nullptr;
        susres::resume_error = 1;
        ASSERT_EQ(klib::suspend_devices(), 0);
        EXPECT_EQ(susres::calls, "sp") << c.card_stays;
        EXPECT_TRUE(susres::card_answered);
        if (!c.card_stays) sim::sdcard::set_sdio_card(nullptr);
        ASSERT_EQ(klib::resume_devices(), 0);
        uint8_t kind = 0;
        int fd = posix::open("/dev/mmcb-char", O_RDWR);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_GET_MEDIATYPE, &kind), 0);  // waits for the resume
        posix::close(fd);
        EXPECT_EQ(susres::calls, c.calls) << c.card_stays;
        EXPECT_EQ(susres::host_seen, h);
        EXPECT_EQ(susres::resume_error, c.error) << c.card_stays;
        uint8_t byte = 0;
        EXPECT_EQ(mmcio_read_ioreg(h, 1, 0x20, &byte), c.card_stays ? 0 : -EINVAL);
        EXPECT_EQ(mmcio_set_susres_func(1, nullptr, nullptr), 0);
        EXPECT_EQ(mmcio_set_susres_powerctl_func(1, nullptr, nullptr), 0);
        EXPECT_EQ(mmcio_unmount(h), 0);
        sim::sdcard::set_sdio_card(nullptr);
    }
}

namespace cardint {
std::atomic<int> calls{0};
void* arg_seen = nullptr;
void handler(int, void* arg) {
    arg_seen = arg;
    calls.fetch_add(1);
}
// Up to a second of the machine's time for the interrupt thread to run the handler.
bool reached(int count) {
    for (int ms = 0; ms < 1000 && calls.load() < count; ++ms) sys::sleep_ns(1000000);
    return calls.load() == count;
}
bool stays(int count) {
    sys::sleep_ns(50000000);
    return calls.load() == count;
}
}  // namespace cardint

// The card's interrupt reaches the client's handler only while one is registered and the
// gate is open: one signalled while it is masked comes when the client completes; it goes
// on after a suspend and resume, and nothing reaches a freed handler.
TEST_F(SdioBus, TheCardsInterruptReachesTheClientsHandlerThroughItsGate) {
    sim::sdcard::SdioCard card;
    sim::sdcard::set_sdio_card(&card);
    mmcio_host* h = mmcio_mount(1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(mmcio_control_func(h, 1, 1), 0);
    ASSERT_EQ(mmcio_control_irq(h, 1, 1), 0);
    cardint::calls = 0;
    int marker = 0;

    sim::sdcard::raise_sdio_interrupt();  // no handler: held back by the mask
    EXPECT_TRUE(cardint::stays(0));
    EXPECT_FALSE(board::printed("[HW]no registered cardint hndl"));
    ASSERT_EQ(mmcio_request_irq(h, cardint::handler, &marker), 0);
    EXPECT_TRUE(cardint::reached(1));  // the one held back
    EXPECT_EQ(cardint::arg_seen, &marker);
    EXPECT_EQ(readw(IO_ADDRESS(SDHC_SLOT1_PHYS + 0x2C)) & 4, 4);  // the SD clock runs for the card's signal

    ASSERT_EQ(mmcio_start_irq(h), 0);
    sim::sdcard::raise_sdio_interrupt();
    EXPECT_TRUE(cardint::stays(1));
    uint8_t byte = 0;
    ASSERT_EQ(mmcio_read_ioreg(h, 0, 0x04, &byte), 0);  // commands meanwhile keep the mask
    EXPECT_TRUE(cardint::stays(1));
    ASSERT_EQ(mmcio_complete_irq(h), 0);
    EXPECT_TRUE(cardint::reached(2));
    sim::sdcard::raise_sdio_interrupt();
    EXPECT_TRUE(cardint::reached(3));

    // The handler is the card's setting across a suspend and resume.
    ASSERT_EQ(klib::suspend_devices(), 0);
    ASSERT_EQ(klib::resume_devices(), 0);
    uint8_t kind = 0;
    int fd = posix::open("/dev/mmcb-char", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_GET_MEDIATYPE, &kind), 0);  // waits for the resume
    posix::close(fd);
    ASSERT_TRUE(mmcd_sdio_present(1));
    ASSERT_EQ(mmcio_control_func(h, 1, 1), 0);
    ASSERT_EQ(mmcio_control_irq(h, 1, 1), 0);
    sim::sdcard::raise_sdio_interrupt();
    EXPECT_TRUE(cardint::reached(4));
    EXPECT_EQ(mmcio_request_irq(h, cardint::handler, nullptr), -1);  // still registered

    ASSERT_EQ(mmcio_free_irq(h), 0);
    sim::sdcard::raise_sdio_interrupt();
    EXPECT_TRUE(cardint::stays(4));
    EXPECT_EQ(mmcio_unmount(h), 0);
}

// Two clients' threads switching their functions' interrupt enables in one CCCR byte:
// each read-modify-write holds the controller, so neither undoes the other's bit.
TEST_F(SdioBus, TwoThreadsEnablesInOneRegisterDoNotUndoEachOther) {
    sim::sdcard::SdioCard card;
    sim::sdcard::set_sdio_card(&card);
    mmcio_host* h = mmcio_mount(1);
    ASSERT_NE(h, nullptr);
    std::atomic<int> lost{0};
    auto toggler = [&](int function) {
        sys::AttachThread attach;
        for (int i = 0; i < 40; ++i) {
            uint8_t byte = 0;
            if (mmcio_control_irq(h, function, 1) != 0 || mmcio_read_ioreg(h, 0, 0x04, &byte) != 0) ++lost;
            if (!(byte & (1u << function))) ++lost;
            if (mmcio_control_irq(h, function, 0) != 0) ++lost;
        }
    };
    {
        sys::OutsideWait outside;
        std::thread a(toggler, 1), b(toggler, 2);
        a.join();
        b.join();
    }
    EXPECT_EQ(lost.load(), 0);
    EXPECT_EQ(mmcio_unmount(h), 0);
}

// An unload with the SDIO card still mounted gives back its controller and interrupt:
// the reloaded driver mounts the card again, and the old interrupt line reaches nothing.
TEST_F(SdioBus, AnUnloadLetsGoOfAMountedCardsController) {
    sim::sdcard::SdioCard card;
    sim::sdcard::set_sdio_card(&card);
    ASSERT_NE(mmcio_mount(1), nullptr);
    ASSERT_EQ(klib::rmmod("sdhost_drv"), 0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(sdhost_drv)), 0);
    ASSERT_NE(mmcio_mount(1), nullptr);
    ASSERT_EQ(klib::rmmod("sdhost_drv"), 0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(sdhost_drv)), 0);
    mmcio_host* h = mmcio_mount(1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(mmcio_unmount(h), 0);
}

// A block mount of a slot the SDIO calls hold is refused as busy and leaves their card
// and controller as they were.
TEST_F(SdioBus, ABlockMountOfASlotTheSdioCallsHoldIsBusy) {
    sim::sdcard::SdioCard card;
    sim::sdcard::set_sdio_card(&card);
    mmcio_host* h = mmcio_mount(1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(mmcio_write_ioreg(h, 1, 0x20, 0x5A), 0);
    int fd = posix::open("/dev/mmcb-char", O_RDWR);
    ASSERT_GE(fd, 0);
    int32_t status = 9;
    errno = 0;
    EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_MOUNT, &status), -1);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(status, MMCD_ST_FAIL);
    posix::close(fd);
    uint8_t byte = 0;
    EXPECT_EQ(mmcio_read_ioreg(h, 1, 0x20, &byte), 0);
    EXPECT_EQ(byte, 0x5A);
    EXPECT_EQ(mmcio_unmount(h), 0);
}

TEST_F(MmcBus, TheMmcCommandsSleepWakeReadTheExtCsdAndSetEraseGroupsAndTheBaseClock) {
    sim::sdcard::set_mmc_cards({{image("mmc1.img", 16384, 1)}, {image("mmc2.img", 16384, 2)}});
    int32_t status = 9;
    ASSERT_EQ(control1(MMCD_IOCTL_MOUNT, &status), 0);
    int fd = posix::open("/dev/mmcb", O_RDWR);
    ASSERT_GE(fd, 0);
    auto rec_status = [](const uint8_t* rec) {
        int32_t st;
        std::memcpy(&st, rec, 4);
        return st;
    };
    // The EXT_CSD of card 2 into a buffer the record's 32-bit word can name; no card 3.
    void* low = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | hw::kMapBelow4G, -1, 0);
    ASSERT_NE(low, MAP_FAILED);
    uint8_t* ram = static_cast<uint8_t*>(low);
    const uint32_t user = uint32_t(uintptr_t(low));
    uint8_t ext[12] = {0, 0, 0, 0, 2};
    std::memcpy(ext + 8, &user, 4);
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_READ_EXT_CSD, ext), 0);
    EXPECT_EQ(rec_status(ext), 0);
    EXPECT_EQ(ram[192], 5);
    EXPECT_EQ(ram[175], 1);  // the high-capacity erase groups the open switched on
    ext[4] = 3;
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_READ_EXT_CSD, ext), 0);
    EXPECT_EQ(rec_status(ext), MMCD_ST_PARAM);
    munmap(low, 4096);

    // Erase groups: 1024 sectors with the high-capacity definition, 256 without.
    auto unit = [fd]() {
        uint8_t info[MMCD_CARD_INFO_SIZE] = {};
        EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
        uint32_t u;
        std::memcpy(&u, info + 48, 4);
        return u;
    };
    EXPECT_EQ(unit(), 1024u);
    uint8_t mode[4 + 4] = {0, 0, 0, 0, 0};
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_HC_ERASE, mode), 0);
    EXPECT_EQ(rec_status(mode), 0);
    EXPECT_EQ(unit(), 256u);

    // Both cards asleep; a read wakes the one it needs, standby wakes them all.
    uint8_t word[4] = {};
    uint64_t before = sim::sdcard::mmc_counters().sleeps_awakes;
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_SLEEP, word), 0);
    EXPECT_EQ(rec_status(word), 0);
    EXPECT_EQ(sim::sdcard::mmc_counters().sleeps_awakes, before + 2);
    std::vector<uint32_t> words(128);
    ASSERT_EQ(posix::lseek(fd, off_t(16384 + 7) * 512, SEEK_SET), off_t(16384 + 7) * 512);
    ASSERT_EQ(posix::read(fd, words.data(), 512), 512);
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[1], 7u);
    EXPECT_EQ(sim::sdcard::mmc_counters().sleeps_awakes, before + 3);
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_STANDBY, word), 0);
    EXPECT_EQ(rec_status(word), 0);
    ASSERT_EQ(posix::lseek(fd, 7 * 512, SEEK_SET), 7 * 512);
    ASSERT_EQ(posix::read(fd, words.data(), 512), 512);
    EXPECT_EQ(words[0], 1u);

    // A base clock of 18 MHz at 18000 kHz; above the cards' maximum it is refused.
    uint8_t base[12] = {};
    const uint32_t pair[2] = {18, 18000};
    std::memcpy(base + 4, pair, 8);
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_SET_BASEFREQ, base), 0);
    EXPECT_EQ(rec_status(base), 0);
    EXPECT_EQ(readw(IO_ADDRESS(SDHC_SLOT1_PHYS + 0x200)), 0x128Cu);
    EXPECT_LE(board::card_clock(fd), 18000u);
    const uint32_t fast[2] = {44, 60000};
    std::memcpy(base + 4, fast, 8);
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_SET_BASEFREQ, base), 0);
    EXPECT_EQ(rec_status(base), MMCD_ST_FAIL);
    posix::close(fd);
    ASSERT_EQ(control1(MMCD_IOCTL_UNMOUNT, &status), 0);
}

TEST_F(MmcBus, AResumeGivesTheCardsTheirSettingsBackAndOtherCardsStayUnmounted) {
    sim::sdcard::set_mmc_cards({{image("mmc1.img", 16384, 1)}, {image("mmc2.img", 16384, 2)}});
    int32_t status = 9;
    ASSERT_EQ(control1(MMCD_IOCTL_MOUNT, &status), 0);
    int fd = posix::open("/dev/mmcb", O_RDWR);
    ASSERT_GE(fd, 0);
    auto unit = [fd]() {
        uint8_t info[MMCD_CARD_INFO_SIZE] = {};
        EXPECT_EQ(posix::ioctl(fd, MMCD_IOCTL_CARD_INFO, info), 0);
        uint32_t u;
        std::memcpy(&u, info + 48, 4);
        return u;
    };
    // Erase groups of 256 sectors, an 18 MHz base clock, both cards asleep.
    uint8_t mode[8] = {};
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_HC_ERASE, mode), 0);
    uint8_t base[12] = {};
    const uint32_t pair[2] = {18, 18000};
    std::memcpy(base + 4, pair, 8);
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_SET_BASEFREQ, base), 0);
    uint8_t word[4] = {};
    ASSERT_EQ(posix::ioctl(fd, MMCD_IOCTL_SLEEP, word), 0);
    uint64_t sleeps = sim::sdcard::mmc_counters().sleeps_awakes;

    ASSERT_EQ(klib::suspend_devices(), 0);
    ASSERT_EQ(klib::resume_devices(), 0);
    std::vector<uint32_t> words(128);
    ASSERT_EQ(posix::lseek(fd, off_t(16384 + 9) * 512, SEEK_SET), off_t(16384 + 9) * 512);
    ASSERT_EQ(posix::read(fd, words.data(), 512), 512);  // waits for the resume's remount
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[1], 9u);
    EXPECT_EQ(unit(), 256u);
    EXPECT_EQ(readw(IO_ADDRESS(SDHC_SLOT1_PHYS + 0x200)), 0x128Cu);
    EXPECT_LE(board::card_clock(fd), 18000u);
    // Both put to sleep again after the open, then the read woke card 2.
    EXPECT_EQ(sim::sdcard::mmc_counters().sleeps_awakes, sleeps + 3);

    // One card where two were: the resume gives up at once and the slot counts as unmounted.
    sim::sdcard::set_mmc_cards({{image("mmc3.img", 16384, 3)}});
    klib::printk_clear();
    ASSERT_EQ(klib::suspend_devices(), 0);
    ASSERT_EQ(klib::resume_devices(), 0);
    EXPECT_LT(posix::read(fd, words.data(), 512), 0);
    bool told = false, retried = false;
    for (const std::string& line : klib::printk_lines()) {
        told = told || line.find("mmc_same_cards_type err = -2050") != std::string::npos;
        retried = retried || line.find("remain_try") != std::string::npos;
    }
    EXPECT_TRUE(told);
    EXPECT_FALSE(retried);
    posix::close(fd);
    ASSERT_EQ(control1(MMCD_IOCTL_UNMOUNT, &status), 0);
}
