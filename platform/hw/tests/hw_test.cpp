#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/hw/hw.h"
#include "platform/sys/sys.h"

namespace {

struct Counter : hw::RegisterModel {
    uint32_t value = 7;
    uint32_t last_offset = 0;
    uint32_t read32(uint32_t offset) override {
        last_offset = offset;
        return value;
    }
    void write32(uint32_t offset, uint32_t v) override {
        last_offset = offset;
        value = v;
    }
};

TEST(Hw, RamIsBelowFourGiBAndConvertsBothWays) {
    sys::set_root((std::filesystem::temp_directory_path() / ("hw-" + std::to_string(::getpid()))).string());
    ASSERT_TRUE(hw::ram_init());
    auto* p = static_cast<uint8_t*>(hw::ram_ptr(hw::kRamBase + 0x100, 4));
    ASSERT_NE(p, nullptr);
    EXPECT_LT(reinterpret_cast<uintptr_t>(p), 1ULL << 32);
    EXPECT_EQ(hw::ram_phys(p), hw::kRamBase + 0x100);
    EXPECT_EQ(hw::ram_ptr(hw::kRamBase + hw::kRamSize - 2, 4), nullptr);  // runs off the end
    EXPECT_EQ(hw::ram_ptr(0x0fffffff), nullptr);
    hw::phys_wr32(hw::kRamBase + 0x100, 0xdeadbeef);
    EXPECT_EQ(hw::rd32(p), 0xdeadbeefu);
    std::filesystem::remove_all(sys::root());
}

// Clearing RAM zeroes exactly the range; its whole pages go back to the host as holes of
// the RAM file, so a cleared area costs neither memory nor disk.
TEST(Hw, ZeroedRamReadsZeroAndItsWholePagesBecomeHoles) {
    sys::set_root((std::filesystem::temp_directory_path() / ("hw-zero-" + std::to_string(::getpid()))).string());
    ASSERT_TRUE(hw::ram_init());
    constexpr uint32_t kStart = hw::kRamBase + 0x200000, kBytes = 8u << 20;
    auto* p = static_cast<uint8_t*>(hw::ram_ptr(kStart - 16, kBytes + 32));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xA5, kBytes + 32);
    // The RAM file of this root (one a process: an earlier case may have mapped another).
    struct stat st{};
    std::string file = sys::host_path("/sim/ram.bin");
    const bool own_file = ::stat(file.c_str(), &st) == 0;
    const long long written_blocks = st.st_blocks;
    struct {
        uint32_t start, bytes;
    } ranges[] = {
        {kStart + 3, 100},            // within one page
        {kStart + 4093, 10},          // across a page boundary
        {kStart + 0x10008, kBytes - 0x10010},  // whole pages with partial ends
    };
    for (const auto& r : ranges) {
        ASSERT_TRUE(hw::ram_zero(r.start, r.bytes));
        auto* at = static_cast<uint8_t*>(hw::ram_ptr(r.start - 1, r.bytes + 2));
        EXPECT_EQ(at[0], 0xA5) << r.start;
        for (uint32_t i = 1; i <= r.bytes; ++i) ASSERT_EQ(at[i], 0) << r.start << " + " << i - 1;
        EXPECT_EQ(at[r.bytes + 1], 0xA5) << r.start;
    }
    if (own_file) {
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_LT(st.st_blocks, written_blocks - (7 << 20) / 512) << "the cleared pages still take space";
    }
    EXPECT_FALSE(hw::ram_zero(hw::kRamBase + hw::kRamSize - 8, 16));  // runs off the end
    EXPECT_FALSE(hw::ram_zero(hw::kRamBase - 8, 16));
    std::filesystem::remove_all(sys::root());
}

// The prefault's thread runs beside the machine: what the RAM holds stays, before and after.
TEST(Hw, PrefaultedRamKeepsWhatItHolds) {
    sys::set_root((std::filesystem::temp_directory_path() / ("hw-" + std::to_string(::getpid()))).string());
    ASSERT_TRUE(hw::ram_init());
    constexpr uint32_t kAt = hw::kRamBase + 0x800000, kBytes = 0x400000;
    hw::phys_wr32(kAt + 0x10, 0x11223344);
    hw::phys_wr32(kAt + 0x200000, 0);
    hw::ram_prefault(kAt, kBytes);
    hw::phys_wr32(kAt + kBytes - 4, 0x55667788);  // written while the pages are had
    hw::ram_prefault(hw::kRamBase + hw::kRamSize - 2, 4);  // not wholly RAM: nothing
    hw::ram_prefault(0x0fffffff, 16);
    ::usleep(200 * 1000);  // real time: the prefault runs on a host thread virtual time does not follow
    EXPECT_EQ(hw::phys_rd32(kAt + 0x10), 0x11223344u);
    EXPECT_EQ(hw::phys_rd32(kAt + kBytes - 4), 0x55667788u);
    EXPECT_EQ(hw::phys_rd32(kAt + 0x200000), 0u);
    std::filesystem::remove_all(sys::root());
}

TEST(Hw, RegisterWindowsCallTheModel) {
    Counter counter;
    hw::map_registers(0x7A000000, 0x1000, &counter);
    volatile void* w = hw::register_window(0x7A000000, 296);
    ASSERT_NE(w, nullptr);
    auto* word = reinterpret_cast<volatile uint8_t*>(w) + 0x6C;
    EXPECT_EQ(hw::rd32(word), 7u);
    EXPECT_EQ(counter.last_offset, 0x6Cu);
    hw::wr32(reinterpret_cast<volatile uint8_t*>(w) + 0x60, 0x1000);
    EXPECT_EQ(counter.value, 0x1000u);
    EXPECT_EQ(hw::register_window(0x7B000000, 4), nullptr);
    EXPECT_EQ(hw::phys_rd32(0x7B000000), 0u);
    hw::unmap_registers(0x7A000000);
}

// A device unmapped, or another mapped in its place, is what the next access finds: no
// access reaches a model that has gone.
TEST(Hw, AnUnmappedOrReplacedDeviceIsNotReachedAgain) {
    Counter first;
    Counter second;
    second.value = 9;
    hw::map_registers(0x7A000000, 0x100, &first);
    EXPECT_EQ(hw::phys_rd32(0x7A000010), 7u);
    hw::unmap_registers(0x7A000000);
    EXPECT_FALSE(hw::is_register(0x7A000010));
    EXPECT_EQ(hw::phys_rd32(0x7A000010), 0u);
    hw::map_registers(0x7A000000, 0x100, &second);
    EXPECT_EQ(hw::phys_rd32(0x7A000010), 9u);
    EXPECT_EQ(second.last_offset, 0x10u);
    // A device mapped beside the one last reached.
    hw::map_registers(0x7A000100, 0x100, &first);
    EXPECT_EQ(hw::phys_rd32(0x7A000104), 7u);
    EXPECT_EQ(first.last_offset, 4u);
    EXPECT_EQ(hw::phys_rd32(0x7A0000FC), 9u);
    hw::unmap_registers(0x7A000100);
    hw::unmap_registers(0x7A000000);
}

}  // namespace
