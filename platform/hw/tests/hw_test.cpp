#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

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

// A driver asks for a register's window at each access: the window and the device it names
// stay right from one access to the next, across other devices, an unmapped or replaced
// device, a range mapped again larger, and on another thread that reached the device before.
TEST(Hw, AWindowAskedAgainNamesTheDeviceMappedThere) {
    Counter first, second, third;
    second.value = 9;
    third.value = 11;
    hw::map_registers(0x7A000000, 0x100, &first);
    hw::map_registers(0x7A001000, 0x100, &second);
    volatile uint8_t* at10 = static_cast<volatile uint8_t*>(hw::register_window(0x7A000010, 4));
    ASSERT_NE(at10, nullptr);
    EXPECT_EQ(static_cast<volatile uint8_t*>(hw::register_window(0x7A000020, 4)), at10 + 0x10);
    EXPECT_EQ(hw::register_window(0x7A000100, 4), nullptr) << "past the range";
    EXPECT_EQ(hw::rd32(at10), 7u);
    EXPECT_EQ(first.last_offset, 0x10u);
    auto* other = static_cast<volatile uint8_t*>(hw::register_window(0x7A001008, 4));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(hw::rd32(other), 9u);
    EXPECT_EQ(second.last_offset, 8u);
    EXPECT_EQ(hw::rd32(at10 + 4), 7u);
    EXPECT_EQ(first.last_offset, 0x14u);

    // Another thread reaches the first device, then finds what the unmapping and the
    // replacement left.
    std::promise<void> reached, replaced;
    std::promise<uint32_t> read_again;
    std::promise<volatile void*> window_again;
    std::thread reader([&] {
        (void)hw::register_window(0x7A000010, 4);
        (void)hw::rd32(at10);
        reached.set_value();
        replaced.get_future().wait();
        window_again.set_value(hw::register_window(0x7A000010, 4));
        read_again.set_value(hw::rd32(at10));
    });
    reached.get_future().wait();
    hw::unmap_registers(0x7A000000);
    EXPECT_EQ(hw::register_window(0x7A000010, 4), nullptr);
    EXPECT_EQ(hw::rd32(at10), 0u) << "an unmapped device reads as nothing";
    hw::map_registers(0x7A000000, 0x100, &third);
    replaced.set_value();
    EXPECT_EQ(window_again.get_future().get(), static_cast<volatile void*>(at10)) << "the window kept for the range";
    EXPECT_EQ(read_again.get_future().get(), 11u);
    reader.join();
    EXPECT_EQ(hw::rd32(at10), 11u);

    hw::unmap_registers(0x7A001000);
    EXPECT_EQ(hw::rd32(other), 0u);
    EXPECT_EQ(hw::register_window(0x7A001008, 4), nullptr);

    // The range mapped again over more than its window's page.
    hw::map_registers(0x7A000000, 0x3000, &third);
    auto* far = static_cast<volatile uint8_t*>(hw::register_window(0x7A002004, 4));
    ASSERT_NE(far, nullptr);
    third.value = 12;
    EXPECT_EQ(hw::rd32(far), 12u);
    EXPECT_EQ(third.last_offset, 0x2004u);
    EXPECT_EQ(hw::rd32(at10), 12u) << "the window given before";
    EXPECT_EQ(third.last_offset, 0x10u);
    hw::unmap_registers(0x7A000000);
}

}  // namespace
