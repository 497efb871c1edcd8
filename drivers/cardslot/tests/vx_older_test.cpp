// cardslot_drv over an older-generation card (raw flash the driver translates): the boot
// block and its disabled blocks, the table built at mount with its tie-breaks, sector
// writes as block copies, the format's FAT volume and a card that runs out of spare blocks.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "drivers/cardslot/cardslot.h"
#include "drivers/cardslot/vx_local.h"
#include "drivers/corehub2/corehub2.h"
#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "platform/klib/module.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"
#include "sim/vxcard/vxcard.h"

KLIB_DECLARE_MODULE(cardslot_drv);

namespace {

constexpr uint32_t kPages = 16;  // 8 KiB blocks

class VxOlderCard : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("vx-older");
        klib::set_console_loglevel(0);
        sim::vxcard::install();
        ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);
        ASSERT_EQ(klib::insmod(KLIB_MODULE(cardslot_drv)), 0);
        path_ = testkit::root() + "/media/old.img";
    }
    void TearDown() override {
        klib::rmmod("cardslot_drv");
        klib::rmmod("corehub2_drv");
    }

    // A factory-fresh 512-block card of 8 KiB blocks, not yet in the slot.
    void make(const std::vector<uint16_t>& disabled = {300}) {
        ASSERT_EQ(std::system(("mkdir -p " + testkit::root() + "/media").c_str()), 0);
        ASSERT_EQ(sim::vxcard::write_older_image(path_, 8, 512, disabled), "");
        std::ofstream(path_ + ".profile") << "kind vx\nolder 1\nerase 16\n";
    }
    void insert() { ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Vx, "old.img"), ""); }

    int32_t mount(uint32_t* flags = nullptr) {
        int fd = posix::open("/dev/vx-char", O_RDWR);
        uint8_t rec[VX_MOUNT_RECORD_SIZE] = {};
        EXPECT_EQ(posix::ioctl(fd, VX_IOC_MOUNT, rec), 0);
        posix::close(fd);
        int32_t status;
        std::memcpy(&status, rec, 4);
        if (flags) std::memcpy(flags, rec + 4, 4);
        return status;
    }
    void unmount() {
        int fd = posix::open("/dev/vx-char", O_RDWR);
        int32_t status = 1;
        EXPECT_EQ(posix::ioctl(fd, VX_IOC_UNMOUNT, &status), 0);
        EXPECT_EQ(status, 0);
        posix::close(fd);
    }
    int32_t disk_value(unsigned long cmd, int32_t value) {
        int fd = posix::open("/dev/vx", O_RDWR);
        vx_value_rec rec{1, value};
        EXPECT_EQ(posix::ioctl(fd, cmd, &rec), 0);
        posix::close(fd);
        return rec.status;
    }
    std::vector<uint8_t> read_sectors(uint32_t sector, uint32_t count) {
        std::vector<uint8_t> out(size_t(count) * 512);
        int fd = posix::open("/dev/vx", O_RDWR);
        EXPECT_EQ(posix::lseek(fd, off_t(sector) * 512, SEEK_SET), off_t(sector) * 512);
        EXPECT_EQ(posix::read(fd, out.data(), out.size()), ssize_t(out.size()));
        posix::close(fd);
        return out;
    }
    ssize_t write_sectors(uint32_t sector, const std::vector<uint8_t>& data) {
        int fd = posix::open("/dev/vx", O_RDWR);
        EXPECT_EQ(posix::lseek(fd, off_t(sector) * 512, SEEK_SET), off_t(sector) * 512);
        ssize_t n = posix::write(fd, data.data(), data.size());
        posix::close(fd);
        return n;
    }

    // The raw flash as the card holds it.
    sim::vxcard::OlderGeometry geometry() const { return {kPages, 512}; }
    std::vector<uint8_t> raw_bytes(uint64_t at, size_t n) {
        std::vector<uint8_t> out(n);
        FILE* f = std::fopen(path_.c_str(), "rb");
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(std::fseek(f, long(at), SEEK_SET), 0);
        EXPECT_EQ(std::fread(out.data(), 1, n, f), n);
        std::fclose(f);
        return out;
    }
    void raw_write(uint64_t at, const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen(path_.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fseek(f, long(at), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    std::vector<uint8_t> extra(uint32_t block, uint32_t page = 0) {
        return raw_bytes(geometry().extra_at() + (uint64_t(block) * kPages + page) * 4, 4);
    }

    std::string path_;
    sys::AttachThread attach_;
};

// Other kernel code reads the raw flash of a mounted older card: a page's extra data as two
// big-endian 16-bit values, and pages of a block with theirs, as the card holds them.
TEST_F(VxOlderCard, ThePagesAndExtraDataOfABlockReachOtherKernelCode) {
    make();
    insert();
    uint16_t values[2 * kPages] = {};
    EXPECT_EQ(vxal_read_extradata(0, 0, values), VX_ERR_NO_HANDLE);  // nothing mounted
    ASSERT_EQ(mount(), VX_ERR_NO_PARTITION);  // fresh flash: mounted, with no partition yet
    std::vector<uint8_t> sector(512, 0x5C);
    ASSERT_EQ(write_sectors(40, sector), 512);  // a block now holds a logical address
    for (uint32_t block : {0u, 1u, 2u, 17u, 300u, 511u}) {
        for (uint32_t page : {0u, kPages - 1}) {
            std::vector<uint8_t> want = extra(block, page);
            ASSERT_EQ(vxal_read_extradata(block, page, values), 0) << block << "/" << page;
            EXPECT_EQ(values[0], want[0] << 8 | want[1]) << block << "/" << page;
            EXPECT_EQ(values[1], want[2] << 8 | want[3]) << block << "/" << page;
        }
    }
    const uint32_t phys = 0x10A40000u;
    uint8_t* ram = static_cast<uint8_t*>(hw::ram_ptr(phys, 8192));
    ASSERT_NE(ram, nullptr);
    std::memset(ram, 0, 4096);
    uint32_t* d = reinterpret_cast<uint32_t*>(ram + 4096);
    d[0] = phys;
    d[1] = 0;
    d[2] = VX_LL_VALID | (7u << VX_LL_BURST_SHIFT) | (2 * 512 / 4);
    ASSERT_EQ(vxal_read_block(0, 2, 3, phys + 4096, values), 0);
    std::vector<uint8_t> pages = raw_bytes(2 * 512, 1024);
    EXPECT_EQ(std::memcmp(ram, pages.data(), 1024), 0);
    for (uint32_t p = 0; p < 2; ++p) {
        std::vector<uint8_t> want = extra(0, 2 + p);
        EXPECT_EQ(values[2 * p], want[0] << 8 | want[1]) << p;
        EXPECT_EQ(values[2 * p + 1], want[2] << 8 | want[3]) << p;
    }
    EXPECT_EQ(vxal_read_block(0, 3, 2, phys + 4096, values), VX_ERR_PARAM);
    unmount();
}

TEST_F(VxOlderCard, AQuickFormatWritesRowZerosPartitionAFat12BootSectorAndTheIndexEntry) {
    make();
    insert();
    uint32_t flags = 0;
    EXPECT_EQ(mount(&flags), VX_ERR_NO_PARTITION);  // fresh flash: no partition yet
    EXPECT_EQ(flags & 0xF0u, VX_MT_OLDER);
    ASSERT_TRUE(posix::has_node("/dev/vx"));
    EXPECT_EQ(disk_value(VX_IOC_FORMAT, 0), 0);
    struct vx_handle* h = vxproal_handle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->v1_progress[0], 1u);  // a quick format counts one step
    EXPECT_EQ(h->v1_progress[1], 1u);
    EXPECT_EQ(h->partition_start, 27u);

    std::vector<uint8_t> mbr = read_sectors(0, 1);
    const uint8_t row0[16] = {0x80, 0x01, 0x0C, 0x00, 0x01, 0x01, 0x10, 0xF5,
                              0x1B, 0x00, 0x00, 0x00, 0xA5, 0x1E, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(mbr.data() + 446, row0, 16), 0);
    EXPECT_EQ(mbr[510], 0x55);
    EXPECT_EQ(mbr[511], 0xAA);
    std::vector<uint8_t> boot = read_sectors(27, 1);
    EXPECT_EQ(boot[0], 0xE9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(boot.data()) + 54, 8), "FAT12   ");
    EXPECT_EQ(boot[13], 16);  // a block a cluster
    EXPECT_EQ(boot[19] | boot[20] << 8, 7845);
    std::vector<uint8_t> root = read_sectors(27 + 1 + 2 * 2, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(root.data()), 11), "VEXACARDIND");
    EXPECT_EQ(root[11], 0x03);
    EXPECT_EQ(root[24] | root[25] << 8, (2026 - 1980) << 9 | 3 << 5 | 1);  // the card's assembly date

    // The volume as other programs read it, and the card mounted again with its partition.
    std::vector<uint8_t> volume = read_sectors(27, 7845);
    unmount();
    std::string copy = testkit::root() + "/media/volume.img";
    {
        std::ofstream out(copy, std::ios::binary);
        out.write(reinterpret_cast<const char*>(volume.data()), std::streamsize(volume.size()));
    }
    EXPECT_EQ(std::system(("fsck.fat -n " + copy + " >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(mount(), 0);
    EXPECT_EQ(vxproal_handle()->partition_start, 27u);
    uint8_t name[52] = {};
    int fd = posix::open("/dev/vx", O_RDWR);
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_MODEL_NAME, name), 0);
    uint8_t info[VX_INFO_RECORD_SIZE] = {};
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_INFO, info), 0);
    posix::close(fd);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name) + 4, 33), "VX Card                  (   4MB)");
    uint32_t capacity, per_block;
    std::memcpy(&capacity, info + 8, 4);
    std::memcpy(&per_block, info + 16, 4);
    EXPECT_EQ(capacity, 7904u);
    EXPECT_EQ(per_block, kPages);
}

TEST_F(VxOlderCard, WritesCopyTheBlockAndSurviveARemountAcrossBlockBoundaries) {
    make();
    insert();
    ASSERT_EQ(mount(), VX_ERR_NO_PARTITION);
    std::vector<uint8_t> data(40 * 512);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + i / 512);
    uint16_t before = vxproal_handle()->lptbl[3];
    ASSERT_EQ(write_sectors(3 * kPages - 1, data), ssize_t(data.size()));  // last page of block 2 on
    EXPECT_NE(vxproal_handle()->lptbl[3], before);  // a new physical block
    EXPECT_EQ(extra(before)[0], 0xFF);              // the old one erased and free again
    EXPECT_EQ(read_sectors(3 * kPages - 1, 40), data);
    // Across the boundary of blocks 2 and 3: two sectors, two physical blocks.
    std::vector<uint8_t> two = read_sectors(3 * kPages - 1, 2);
    EXPECT_EQ(std::memcmp(two.data(), data.data(), 1024), 0);
    unmount();
    sim::cardslot_remove(sim::CardKind::Vx);
    insert();
    ASSERT_EQ(mount(), VX_ERR_NO_PARTITION);
    EXPECT_EQ(read_sectors(3 * kPages - 1, 40), data);
}

TEST_F(VxOlderCard, OfTwoBlocksWithOneAddressTheOneUnderUpdateKeepsIt) {
    // Each order of the scan: the block whose update status is 0 holds the address.
    for (bool newer_first : {false, true}) {
        SCOPED_TRACE(newer_first ? "update-status-0 block scanned first" : "scanned second");
        make();
        insert();
        ASSERT_EQ(mount(), VX_ERR_NO_PARTITION);
        std::vector<uint8_t> mark(512, 0x5A);
        // Two writes: the address moves to a low block with free blocks on both sides.
        ASSERT_EQ(write_sectors(5 * kPages, mark), 512);
        ASSERT_EQ(write_sectors(5 * kPages, mark), 512);
        struct vx_handle* h = vxproal_handle();
        uint32_t holder = h->lptbl[5], other = 0xFFFF;
        for (int i = 0; i < h->free_count[0]; ++i)
            if ((h->free_list[0][i] < holder) == newer_first) other = h->free_list[0][i];
        ASSERT_NE(other, 0xFFFFu) << holder;
        unmount();
        sim::cardslot_remove(sim::CardKind::Vx);
        // `other` carries the same address with update status 0 and the data of its own.
        std::vector<uint8_t> data(512, 0xA5);
        raw_write(uint64_t(other) * kPages * 512, data);
        raw_write(geometry().extra_at() + uint64_t(other) * kPages * 4, {0xE8, 0xFF, 0x00, 0x05});
        insert();
        ASSERT_EQ(mount(), VX_ERR_NO_PARTITION);
        EXPECT_EQ(vxproal_handle()->lptbl[5], other);
        EXPECT_EQ(extra(holder)[0], 0xFF);  // the other block erased into the free list
        EXPECT_EQ(read_sectors(5 * kPages, 1), data);
        unmount();
        sim::cardslot_remove(sim::CardKind::Vx);
    }
}

TEST_F(VxOlderCard, TheDisabledBlockListIsCheckedAndBounded) {
    struct Case {
        const char* what;
        std::vector<uint16_t> disabled;
        int entries_without_end;  // > 0: the list page holds that many entries of 0x1000 and no end
        int32_t status;
    } cases[] = {
        {"one", {300}, 0, VX_ERR_NO_PARTITION},
        {"fifteen in the segment", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 0, VX_ERR_NO_PARTITION},
        {"sixteen in the segment", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 0, VX_ERR_NO_BOOT},
        {"a list filling its page", {300}, 256, VX_ERR_NO_BOOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.disabled);
        if (c.entries_without_end > 0) {
            std::vector<uint8_t> page(512);
            for (int i = 0; i < 256; ++i) page[2 * i] = 0x10;
            for (uint32_t b = 0; b < 2; ++b) {
                raw_write((uint64_t(b) * kPages + 1) * 512, page);
                raw_write(uint64_t(b) * kPages * 512 + 372, {0x00, 0x00, 0x02, 0x58});  // 300 entries
            }
        }
        insert();
        EXPECT_EQ(mount(), c.status);
        if (c.status != VX_ERR_NO_BOOT) unmount();
        sim::cardslot_remove(sim::CardKind::Vx);
    }
}

TEST_F(VxOlderCard, AWriteWithOnlyTheReserveLeftIsMinusTenAndTheCardTurnsReadOnly) {
    // 14 disabled blocks: two free blocks after the table is filled, one the reserve.
    make({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    insert();
    ASSERT_EQ(mount(), VX_ERR_NO_PARTITION);
    struct vx_handle* h = vxproal_handle();
    ASSERT_EQ(h->free_count[0], 2);
    // The old block of logical block 0 cannot be erased: it is retired, not freed.
    uint32_t old = h->lptbl[0];
    sim::cardslot_fail(sim::CardKind::Vx, true, old * kPages, kPages, false, false);
    std::vector<uint8_t> data(512, 0x11);
    EXPECT_EQ(write_sectors(0, data), 512);
    EXPECT_EQ(h->free_count[0], 1);
    EXPECT_EQ(extra(old)[0] & 0x80, 0);  // marked bad
    sim::cardslot_clear_faults(sim::CardKind::Vx);
    EXPECT_LT(write_sectors(kPages * 7, data), 0);
    int fd = posix::open("/dev/vx", O_RDWR);
    int32_t status = 0;
    EXPECT_EQ(posix::ioctl(fd, VX_IOC_WRITE_STATUS, &status), 0);
    posix::close(fd);
    EXPECT_EQ(status, VX_ERR_WRITE);
    uint8_t errlog[VX_ERRLOG_SIZE] = {};
    int cfd = posix::open("/dev/vx-char", O_RDWR);
    EXPECT_EQ(posix::ioctl(cfd, VX_IOC_ERRLOG, errlog), 0);
    posix::close(cfd);
    int32_t logged;
    std::memcpy(&logged, errlog + 4, 4);
    EXPECT_EQ(logged, VX_ERR_WRITE);
    EXPECT_EQ(read_sectors(0, 1), data);  // what was written stays readable
}

TEST_F(VxOlderCard, AnUncorrectablePageFailsItsSectorOnlyAndRetiresItsBlockAtTheNextWrite) {
    make();
    insert();
    ASSERT_EQ(mount(), VX_ERR_NO_PARTITION);
    std::vector<uint8_t> data(kPages * 512);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i / 512 + 0x30);
    ASSERT_EQ(write_sectors(4 * kPages, data), ssize_t(data.size()));
    uint32_t physical = vxproal_handle()->lptbl[4];
    // Page 5 of the block cannot be read: the read of the block fails, the page is marked.
    sim::cardslot_fail(sim::CardKind::Vx, false, physical * kPages + 5, 1, false, false);
    {
        std::vector<uint8_t> out(data.size());
        int fd = posix::open("/dev/vx", O_RDWR);
        ASSERT_EQ(posix::lseek(fd, off_t(4 * kPages) * 512, SEEK_SET), off_t(4 * kPages) * 512);
        EXPECT_LT(posix::read(fd, out.data(), out.size()), 0);
        posix::close(fd);
    }
    sim::cardslot_clear_faults(sim::CardKind::Vx);
    EXPECT_EQ(extra(physical, 5)[0] & 0x60, 0x20);  // page status 01: its data is not good
    EXPECT_EQ(extra(physical, 4)[0] & 0x60, 0x60);
    // The pages around it still read; their sector beside it too.
    EXPECT_EQ(read_sectors(4 * kPages, 5), std::vector<uint8_t>(data.begin(), data.begin() + 5 * 512));
    EXPECT_EQ(read_sectors(4 * kPages + 6, 10), std::vector<uint8_t>(data.begin() + 6 * 512, data.end()));
    // A write into the block copies it; the damaged source is retired, not freed.
    std::vector<uint8_t> one(512, 0x77);
    ASSERT_EQ(write_sectors(4 * kPages + 1, one), 512);
    EXPECT_NE(vxproal_handle()->lptbl[4], physical);
    EXPECT_EQ(extra(physical)[0] & 0x80, 0);
    for (int i = 0; i < vxproal_handle()->free_count[0]; ++i) EXPECT_NE(vxproal_handle()->free_list[0][i], physical);
    EXPECT_EQ(read_sectors(4 * kPages + 1, 1), one);
    EXPECT_EQ(read_sectors(4 * kPages + 6, 1), std::vector<uint8_t>(data.begin() + 6 * 512, data.begin() + 7 * 512));
}

TEST_F(VxOlderCard, AFullFormatCountsEverySegmentAndLeavesAMountableVolume) {
    ASSERT_EQ(std::system(("mkdir -p " + testkit::root() + "/media").c_str()), 0);
    ASSERT_EQ(sim::vxcard::write_older_image(path_, 8, 1024, {5, 600}), "");
    std::ofstream(path_ + ".profile") << "kind vx\nolder 1\nerase 16\n";
    insert();
    ASSERT_EQ(mount(), VX_ERR_NO_PARTITION);
    EXPECT_EQ(disk_value(VX_IOC_FORMAT, 1), 0);
    EXPECT_EQ(vxproal_handle()->v1_progress[0], 3u);  // two segments and the volume
    EXPECT_EQ(vxproal_handle()->v1_progress[1], 3u);
    EXPECT_EQ(vxproal_handle()->partition_start, 25u);
    EXPECT_EQ(vxproal_handle()->free_count[1], 15);  // 511 usable, 496 addresses: one kept back
    unmount();
    EXPECT_EQ(mount(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read_sectors(25, 1).data()) + 54, 8), "FAT12   ");
}

TEST_F(VxOlderCard, BlocksWhoseExtraDataCannotBeReadAreLeftOutAtMount) {
    make();
    // The extra data of blocks 40 to 47 (one sector of it) cannot be read.
    uint64_t sector = (geometry().extra_at() + 40ull * kPages * 4) / 512;
    sim::cardslot_fail(sim::CardKind::Vx, false, uint32_t(sector), 1, false, false);
    insert();
    ASSERT_EQ(mount(), VX_ERR_NO_PARTITION);
    struct vx_handle* h = vxproal_handle();
    for (uint32_t l = 0; l < 494; ++l) {
        ASSERT_NE(h->lptbl[l], 0xFFFFu) << l;
        EXPECT_TRUE(h->lptbl[l] < 40 || h->lptbl[l] > 47) << l;
    }
    for (int i = 0; i < h->free_count[0]; ++i) EXPECT_TRUE(h->free_list[0][i] < 40 || h->free_list[0][i] > 47);
    sim::cardslot_clear_faults(sim::CardKind::Vx);
}

}  // namespace
