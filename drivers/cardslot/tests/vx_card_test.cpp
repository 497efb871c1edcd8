// cardslot_drv over the simulated controller and a newer-generation card: mount through
// the character node, sectors through "/dev/vx", format, reject, the error log and the
// pieces of a transfer on a 2 KiB-unit card.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "drivers/cardslot/cardslot.h"
#include "drivers/cardslot/vx_local.h"
#include "drivers/corehub2/corehub2.h"
#include "platform/klib/host.h"
#include "platform/klib/module.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"
#include "sim/vxcard/vxcard.h"

KLIB_DECLARE_MODULE(cardslot_drv);


namespace {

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

TEST_F(VxCard, ATwoKilobyteUnitCardMovesUnalignedTransfersInPieces) {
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

TEST(VxTransferPieces, TwoKilobyteUnitsCutHeadMiddleAndTail) {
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
