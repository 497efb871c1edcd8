// The words that stand for host addresses in what the camera writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>

#include "platform/sys/sys.h"

namespace {

// Each case runs on the mode it names; the program's mode comes back after it.
class AddressWord : public ::testing::Test {
protected:
    void SetUp() override { before_ = sys::time_mode(); }
    void TearDown() override { sys::set_time_mode(before_); }
    sys::TimeMode before_ = sys::TimeMode::Real;
};

// On virtual time an address is named by the order in which the run first named it: the same
// word each time, another one for another address, 0 for null, and never the host's address.
TEST_F(AddressWord, OnVirtualTimeAnAddressKeepsTheNameItsFirstUseGaveIt) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    auto first = std::make_unique<int>(1);
    auto second = std::make_unique<int>(2);
    const uint32_t a = sys::address_word(first.get());
    const uint32_t b = sys::address_word(second.get());
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(sys::address_word(first.get()), a);
    EXPECT_EQ(sys::address_word(second.get()), b);
    EXPECT_EQ(sys::address_word(nullptr), 0u);
    // A name is a count of the addresses named so far, not the host's address.
    int local = 0;
    const uint32_t c = sys::address_word(&local);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_LT(c, 1u << 20);
    EXPECT_NE(c, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&local)));
}

// On real time the word is the address's low half, as the target's records hold it.
TEST_F(AddressWord, OnRealTimeTheWordIsTheAddresssLowHalf) {
    sys::set_time_mode(sys::TimeMode::Real);
    int local = 0;
    EXPECT_EQ(sys::address_word(&local), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&local)));
    EXPECT_EQ(sys::address_word(nullptr), 0u);
}

}  // namespace
