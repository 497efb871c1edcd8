#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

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

}  // namespace
