// The memory-map device: mappings of physical memory, their caching, and the offset the
// ioctl reports.
#include <sys/mman.h>

#include "drivers/corehub/smap.h"
#include "drivers/corehub/tests/corehub_fixture.h"
#include "platform/hw/hw.h"

namespace corehub_test {
namespace smap_test {

using MemoryMap = Machine;

// Both cache bits plus 0x3, which represents unrelated protection bits that mmap_mmap must leave
// untouched.
constexpr pgprot_t kCached{L_PTE_CACHEABLE | L_PTE_BUFFERABLE | 0x3};

// Folds the -1 and errno convention into one negative value, so a test can compare directly with
// -EINVAL.
int ioc(int fd, unsigned long cmd, void* argument) {
    int rc = posix::ioctl(fd, cmd, argument);
    return rc < 0 ? -errno : rc;
}

// Builds the area that mmap_mmap would get from the kernel. The address is passed as a page
// number, 0x10000000 becoming 0x10000 with 4 KiB pages, so phys must be page-aligned or its low
// bits are lost.
vm_area_struct area(unsigned long start, uint32_t phys, unsigned long length = 4096) {
    vm_area_struct a{};
    a.vm_start = start;
    a.vm_end = start + length;
    a.vm_pgoff = phys >> PAGE_SHIFT;
    a.vm_page_prot = kCached;
    return a;
}

TEST_F(MemoryMap, TheOffsetIsTheDistanceBetweenVirtualStartAndPhysicalAddress) {
    struct Case {
        unsigned long start;
        uint32_t phys;
        uint32_t offset;
    };
    // The distance has no sign: 0x40000000 over 0x10000000 gives 0x30000000, while 0x0C000000
    // under 0x1C000000 gives 0x10000000, not a negative number. Equal addresses give 0, which
    // still has to be stored.
    for (Case c : {Case{0x40000000, 0x10000000, 0x30000000}, Case{0x0C000000, 0x1C000000, 0x10000000},
                   Case{0x10000000, 0x10000000, 0}}) {
        file f{};
        f.f_flags = O_RDWR;
        vm_area_struct a = area(c.start, c.phys);
        ASSERT_EQ(mmap_mmap(&f, &a), 0) << std::hex << c.phys;
        ASSERT_NE(f.private_data, nullptr);
        EXPECT_EQ(*static_cast<uint32_t*>(f.private_data), c.offset) << std::hex << c.phys;
        EXPECT_EQ(a.vm_flags & (VM_IO | VM_PFNMAP), 0u) << "ordinary memory for page pinning";
    }
}

TEST_F(MemoryMap, ASynchronousFileOrMemoryAboveTheKernelsIsMappedUncached) {
    struct Case {
        unsigned int flags;
        uint32_t phys;
        bool cached;
    };
    // O_SYNC turns caching off even for ordinary RAM. The limit is exclusive: the address returned
    // by klib_high_memory_phys() is itself already uncached, as are the device registers at
    // 0x78008000.
    for (Case c : {Case{O_RDWR, 0x10000000, true}, Case{O_RDWR | O_SYNC, 0x10000000, false},
                   Case{O_RDWR, klib_high_memory_phys(), false}, Case{O_RDWR, 0x78008000, false}}) {
        file f{};
        f.f_flags = c.flags;
        vm_area_struct a = area(0x40000000, c.phys);
        ASSERT_EQ(mmap_mmap(&f, &a), 0) << std::hex << c.phys;
        // For an uncached case both bits must be clear, since either one left set makes the left
        // side true.
        EXPECT_EQ((a.vm_page_prot.pgprot & (L_PTE_CACHEABLE | L_PTE_BUFFERABLE)) != 0, c.cached) << std::hex << c.phys;
        EXPECT_EQ(a.vm_page_prot.pgprot & 0x3, 0x3u) << "the caller's other attributes stay";
    }
}

TEST_F(MemoryMap, AnUnmappableRangeIsRefusedAndLeavesTheOffset) {
    file f{};
    vm_area_struct good = area(0x40000000, 0x10000000);
    ASSERT_EQ(mmap_mmap(&f, &good), 0);
    file g{};
    vm_area_struct bad = area(0x40000000, 0x30000000);  // neither RAM nor a device
    EXPECT_EQ(mmap_mmap(&g, &bad), -EINVAL);
    EXPECT_EQ(g.private_data, nullptr);
    // The first page is valid RAM, but 0x2FFFF000 plus 0x2000 ends at 0x30001000, one page too
    // far; the range is refused as a whole.
    vm_area_struct past = area(0x40000000, 0x2FFFF000, 0x2000);  // runs off the end of RAM
    EXPECT_EQ(mmap_mmap(&g, &past), -EINVAL);
    // The offset belongs to the open file: failures through g leave the value stored by f's good
    // mapping, 0x40000000 - 0x10000000.
    EXPECT_EQ(*static_cast<uint32_t*>(f.private_data), 0x30000000u);
}

TEST_F(MemoryMap, TheNodeAnswersOnlyItsOneIoctl) {
    int fd = posix::open("/dev/mmap", O_RDWR);
    ASSERT_GE(fd, 0);
    uint32_t offset = 0;
    EXPECT_EQ(ioc(fd, SMAP_IOC_OFFSET, &offset), -EINVAL) << "no mapping made through this file";
    EXPECT_EQ(ioc(fd, 0xC0047802, &offset), -EINVAL);
    posix::close(fd);
}

TEST_F(MemoryMap, AUserMappingOfTheNodeIsTheRamAndTheIoctlTellsItsOffset) {
    constexpr uint32_t kPhys = 0x10400000;  // the frame-buffer area
    constexpr size_t kLength = 3 * 4096;
    // Runs once cached and once with O_SYNC; both kinds of mapping must reach the same RAM and
    // report the same sort of offset.
    for (int flags : {O_RDWR, O_RDWR | O_SYNC}) {
        int fd = posix::open("/dev/mmap", flags);
        ASSERT_GE(fd, 0);
        void* map = posix::mmap(nullptr, kLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, kPhys);
        ASSERT_NE(map, MAP_FAILED) << flags;
        auto* ram = static_cast<uint8_t*>(hw::ram_ptr(kPhys, kLength));
        ASSERT_NE(ram, nullptr);
        auto* user = static_cast<uint8_t*>(map);
        user[0] = 0x5A;
        // Writing the first and last byte proves that the mapping is contiguous over its three
        // pages, not just correct at the start.
        user[kLength - 1] = 0xA5;
        EXPECT_EQ(ram[0], 0x5A);
        EXPECT_EQ(ram[kLength - 1], 0xA5);
        ram[4096] = 0x3C;
        EXPECT_EQ(user[4096], 0x3C) << "the kernel's writes are seen through the mapping";
        uint32_t offset = 0;
        ASSERT_EQ(ioc(fd, SMAP_IOC_OFFSET, &offset), 0);
        auto start = reinterpret_cast<uintptr_t>(map);
        // Computed at pointer width and then cut to 32 bits, because the ioctl reports a 32-bit
        // offset even where user addresses are wider.
        EXPECT_EQ(offset, static_cast<uint32_t>(start > kPhys ? start - kPhys : kPhys - start));
        EXPECT_EQ(posix::munmap(map, kLength), 0);
        posix::close(fd);
    }
    int fd = posix::open("/dev/mmap", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0x30000000), MAP_FAILED) << "neither RAM nor a device";
    posix::close(fd);
}

}  // namespace smap_test
}  // namespace corehub_test
