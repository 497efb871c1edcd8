// The internal flash through its nodes: block and character writes and reads, the
// node ioctls, bad input.
#include <array>
#include <cstring>

#include "drivers/corehub2/tests/flash_fixture.h"

namespace flash_test {
namespace {

using FlashNodes = Flash;

TEST_F(FlashNodes, BlockNodeWritesReadBackAndUnmappedBlocksReadErased) {
    int fd = open_node("/dev/nflasha0");
    std::vector<uint8_t> out(3 * 128 * 1024 + 1536);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    ASSERT_EQ(posix::lseek(fd, 5 * 512, SEEK_SET), 5 * 512);
    ASSERT_EQ(posix::write(fd, out.data(), out.size()), static_cast<ssize_t>(out.size()));
    std::vector<uint8_t> in(out.size());
    ASSERT_EQ(posix::lseek(fd, 5 * 512, SEEK_SET), 5 * 512);
    ASSERT_EQ(posix::read(fd, in.data(), in.size()), static_cast<ssize_t>(in.size()));
    EXPECT_EQ(in, out);

    std::vector<uint8_t> far(4096, 0);
    ASSERT_EQ(posix::lseek(fd, 100 * 128 * 1024, SEEK_SET), 100 * 128 * 1024);
    ASSERT_EQ(posix::read(fd, far.data(), far.size()), 4096);
    EXPECT_EQ(far, std::vector<uint8_t>(4096, 0xFF));
    posix::close(fd);
}

}  // namespace
}  // namespace flash_test

namespace flash_test {
namespace {

// The partition table in logical sector 0: "8246", "1.00", entry count, entries of 16
// bytes from byte 32 (start and length in bytes, type, valid bit).
std::vector<uint8_t> partition_sector(uint32_t count, const std::vector<std::array<uint32_t, 3>>& entries) {
    std::vector<uint8_t> s(512, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); };
    put(0, 0x36343238u);
    put(4, 0x30302E31u);
    put(8, count);
    for (size_t j = 0; j < entries.size(); ++j) {
        put(32 + 16 * j, entries[j][0]);
        put(36 + 16 * j, entries[j][1]);
        s[40 + 16 * j] = static_cast<uint8_t>(entries[j][2]);
        s[44 + 16 * j] = 1;
    }
    return s;
}

TEST_F(FlashNodes, ThePartitionTableGivesBlockAndCharacterNodesToItsValidEntries) {
    int fd = open_node("/dev/nflasha0");
    off_t size = posix::lseek(fd, 0, SEEK_END);
    std::vector<uint8_t> table = partition_sector(3, {{{1u << 20, 1u << 20, 0x11}},
                                                      {{uint32_t(size) - 4096, 8192, 0x22}},  // past the end
                                                      {{2u << 20, 3u << 20, 0x33}}});
    ASSERT_EQ(posix::lseek(fd, 0, SEEK_SET), 0);
    ASSERT_EQ(posix::write(fd, table.data(), table.size()), 512);
    posix::close(fd);
    unload();
    load();
    struct Case {
        const char* block;
        const char* chr;
        off_t bytes;  // 0: absent
    } cases[] = {{"/dev/nflasha1", "/dev/cnflasha1", 1 << 20},
                 {"/dev/nflasha2", "/dev/cnflasha2", 0},
                 {"/dev/nflasha3", "/dev/cnflasha131", 3 << 20}};
    for (const Case& c : cases) {
        int b = posix::open(c.block, O_RDWR);
        int ch = posix::open(c.chr, O_RDWR);
        if (c.bytes == 0) {
            EXPECT_LT(b, 0) << c.block;
            EXPECT_LT(ch, 0) << c.chr;
            continue;
        }
        ASSERT_GE(b, 0) << c.block;
        ASSERT_GE(ch, 0) << c.chr;
        EXPECT_EQ(posix::lseek(b, 0, SEEK_END), c.bytes);
        EXPECT_EQ(posix::lseek(ch, 0, SEEK_END), c.bytes);
        posix::close(b);
        posix::close(ch);
    }
    // The partition's geometry starts at its first sector; the kernel's flush is taken.
    int p3 = open_node("/dev/nflasha3");
    hd_geometry geo{};
    EXPECT_EQ(posix::ioctl(p3, HDIO_GETGEO, &geo), 0);
    EXPECT_EQ(geo.start, (2u << 20) / 512);
    EXPECT_EQ(geo.heads, 32);
    EXPECT_EQ(geo.sectors, 8);
    EXPECT_EQ(geo.cylinders, 504);
    EXPECT_EQ(posix::ioctl(p3, BLKFLSBUF, nullptr), 0);
    uint32_t lamp = 0;
    EXPECT_EQ(posix::ioctl(p3, SDM_IOC_GETACCLAMP, &lamp), 0);
    EXPECT_EQ(lamp, 0u);
    EXPECT_EQ(posix::ioctl(p3, SDM_IOC_SETACCLAMP, reinterpret_cast<void*>(1)), 0);
    EXPECT_EQ(posix::ioctl(p3, SDM_IOC_GETACCLAMP, &lamp), 0);
    EXPECT_EQ(lamp, 1u);
    posix::close(p3);

    // A header with 31 entries is ignored as a whole.
    fd = open_node("/dev/nflasha0");
    table = partition_sector(31, {{{1u << 20, 1u << 20, 0x11}}});
    ASSERT_EQ(posix::write(fd, table.data(), table.size()), 512);
    posix::close(fd);
    unload();
    load();
    EXPECT_LT(posix::open("/dev/nflasha1", O_RDWR), 0);
    EXPECT_LT(posix::open("/dev/cnflasha1", O_RDWR), 0);
}

TEST_F(FlashNodes, ANewUserAreaThroughTheDiskRevalidatesItAtOnce) {
    int fd = open_node("/dev/nflasha0");
    EXPECT_EQ(posix::lseek(fd, 0, SEEK_END), off_t(504) * 128 * 1024);
    int32_t first = 400;
    EXPECT_EQ(posix::ioctl(fd, MMS_IOC_SETUSERAREA, &first), 0);
    posix::close(fd);
    fd = open_node("/dev/nflasha0");
    EXPECT_EQ(posix::lseek(fd, 0, SEEK_END), off_t(512 - 400) * 128 * 1024);
    posix::close(fd);
}

}  // namespace
}  // namespace flash_test

namespace flash_test {
namespace {

// SDM_IOC_ISDIRTY: the word given is a sector of the partition, the word answered whether
// that sector has been written with the marking strategy (0) in its block (1), is still
// erased (0), lies in the block's header sectors (-1) or in a block with no physical block
// behind it (-EINVAL); a sector beyond the partition is refused.
TEST_F(FlashNodes, IsDirtyTellsWrittenSectorsFromErasedOnes) {
    int fd = open_node("/dev/cnflasha0");
    const uint32_t per_block = 128 * 1024 / 512;
    const uint32_t written = 3 * per_block + 40;
    uint32_t strategy = 0;
    ASSERT_EQ(posix::ioctl(fd, SDM_IOC_SETSTRATEGY, &strategy), 0);
    std::vector<uint8_t> sector(512, 0x5A);
    ASSERT_EQ(posix::lseek(fd, off_t(written) * 512, SEEK_SET), off_t(written) * 512);
    ASSERT_EQ(posix::write(fd, sector.data(), 512), 512);
    off_t size = posix::lseek(fd, 0, SEEK_END);
    struct Case {
        uint32_t sector;
        int32_t answer;
    };
    const Case cases[] = {
        {written, 1},
        {written + 100, 0},          // same block, never written
        {3 * per_block + 1, -1},     // a header sector of the block
        {200 * per_block + 40, -EINVAL},   // a block never mapped
    };
    for (const Case& c : cases) {
        uint32_t word = c.sector;
        ASSERT_EQ(posix::ioctl(fd, SDM_IOC_ISDIRTY, &word), 0) << c.sector;
        EXPECT_EQ(int32_t(word), c.answer) << c.sector;
    }
    uint32_t beyond = uint32_t(size / 512);
    errno = 0;
    EXPECT_EQ(posix::ioctl(fd, SDM_IOC_ISDIRTY, &beyond), -1);
    EXPECT_EQ(errno, EINVAL);
    posix::close(fd);
}

// MMS_IOC_RESET resets the chip and answers its result; MMS_IOC_POLLING 1 makes the
// physical requests wait by polling (no command interrupt), 0 by the interrupt again; the
// data stays readable through every change.
TEST_F(FlashNodes, ResetAndPollingKeepThePhysicalRequestsWorking) {
    int fd = open_node("/dev/cnflasha0");
    int32_t result = -5;
    ASSERT_EQ(posix::ioctl(fd, MMS_IOC_RESET, &result), 0);
    EXPECT_EQ(result, 0);
    const char text[] = "polled sector";
    mms_phys_record w{};
    w.address = (505u << 8) | 12;
    w.data_length = sizeof text;
    w.data = const_cast<char*>(text);
    ASSERT_EQ(posix::ioctl(fd, MMS_IOC_PWRITE, &w), 0);
    ASSERT_EQ(w.result, 0);
    auto read_back = [&](const char* when) {
        uint8_t data[512] = {};
        mms_phys_record r{};
        r.address = w.address;
        r.data_length = 512;
        r.data = data;
        ASSERT_EQ(posix::ioctl(fd, MMS_IOC_PREAD, &r), 0) << when;
        EXPECT_EQ(r.result, 0) << when;
        EXPECT_EQ(std::memcmp(data, text, sizeof text), 0) << when;
    };
    for (uint32_t mode : {1u, 0u}) {
        ASSERT_EQ(posix::ioctl(fd, MMS_IOC_POLLING, &mode), 0);
        unsigned long before = klib::irq_count(sim::onenand::kIrqLine);
        read_back(mode ? "polling" : "interrupts");
        unsigned long raised = klib::irq_count(sim::onenand::kIrqLine) - before;
        if (mode == 1) {
            EXPECT_EQ(raised, 0u) << "polled: no command interrupt";
        } else {
            EXPECT_GT(raised, 0u);
        }
    }
    ASSERT_EQ(posix::ioctl(fd, MMS_IOC_RESET, &result), 0);
    EXPECT_EQ(result, 0);
    read_back("after the second reset");
    posix::close(fd);
}

}  // namespace
}  // namespace flash_test

namespace flash_test {
namespace {

struct RegionWriter {
    off_t at;
    std::vector<uint8_t> data;
    int failures = 0;
    static void* run(void* arg) {
        auto* w = static_cast<RegionWriter*>(arg);
        int fd = posix::open("/dev/nflasha0", O_RDWR);
        for (int round = 0; round < 4; ++round) {
            if (posix::lseek(fd, w->at, SEEK_SET) != w->at ||
                posix::write(fd, w->data.data(), w->data.size()) != static_cast<ssize_t>(w->data.size()))
                ++w->failures;
        }
        posix::close(fd);
        return nullptr;
    }
};

// Writers on two threads each cross a block boundary with every request: each request's
// pieces go to its own blocks, and every piece is done once.
TEST_F(FlashNodes, WritesFromTwoThreadsLandEachInItsOwnBlocks) {
    const off_t block = 128 * 1024;
    RegionWriter first{10 * block + 64 * 512, std::vector<uint8_t>(block + 32 * 512)};
    RegionWriter second{40 * block + 200 * 512, std::vector<uint8_t>(block + 96 * 512)};
    for (size_t i = 0; i < first.data.size(); ++i) first.data[i] = static_cast<uint8_t>(i * 5 + 1);
    for (size_t i = 0; i < second.data.size(); ++i) second.data[i] = static_cast<uint8_t>(i * 11 + 7);
    sys::ThreadHandle thread = nullptr;
    ASSERT_EQ(sys::thread_create(&thread, sys::ThreadAttr{}, RegionWriter::run, &first), 0);
    RegionWriter::run(&second);
    ASSERT_EQ(sys::thread_join(thread), 0);
    EXPECT_EQ(first.failures, 0);
    EXPECT_EQ(second.failures, 0);
    int fd = open_node("/dev/nflasha0");
    for (const RegionWriter* w : {&first, &second}) {
        std::vector<uint8_t> in(w->data.size());
        ASSERT_EQ(posix::lseek(fd, w->at, SEEK_SET), w->at);
        ASSERT_EQ(posix::read(fd, in.data(), in.size()), static_cast<ssize_t>(in.size()));
        EXPECT_EQ(in, w->data);
    }
    posix::close(fd);
}

}  // namespace
}  // namespace flash_test
