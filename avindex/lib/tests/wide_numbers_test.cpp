// The library utilities' wide products, signed sums and comparisons on the edges their
// callers meet (90 kHz tick counts, sizes past 32 bits), and the byte comparison's order.
#include <gtest/gtest.h>

#include <cstring>

#include "avindex/lib/avi_lib.h"

namespace wide_numbers_test {

TEST(AviWideNumbers, ProductsByAWordSaturateWhenTheyNeedMoreThan64Bits) {
    struct Row {
        uint32_t high, low, m;
        uint32_t result, wantHigh, wantLow;
    };
    const Row rows[] = {
        {0, 0xFFFFFFFFu, 90, 0, 89, 0xFFFFFFA6u},                      // a 32-bit millisecond count in ticks
        {2, 0, 0x80000000u, 1, 0xFFFFFFFFu, 0xFFFFFFFFu},              // high x m = 2^32
        {1, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0},                        // high x m just fits
        {0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu},    // by one: unchanged
        {0x7FFFFFFFu, 0xFFFFFFFFu, 2, 0, 0xFFFFFFFFu, 0xFFFFFFFEu},    // the low carry fits
        {0x7FFFFFFFu, 0xFFFFFFFFu, 0, 0, 0, 0},                        // by zero
    };
    for (const Row& r : rows) {
        uint32_t h = 1, l = 1;
        EXPECT_EQ(qmf_avi_Mul64By32(r.high, r.low, r.m, &h, &l), r.result) << std::hex << r.high << ":" << r.low;
        EXPECT_EQ(h, r.wantHigh) << std::hex << r.high << ":" << r.low << " x " << r.m;
        EXPECT_EQ(l, r.wantLow) << std::hex << r.high << ":" << r.low << " x " << r.m;
    }
    uint32_t h = 0, l = 0;
    qmf_avi_Mul32x32(90, 0xFFFFFFFFu, &h, &l);
    EXPECT_EQ(h, 89u);
    EXPECT_EQ(l, 0xFFFFFFA6u);
    qmf_avi_Div64By32(89, 0xFFFFFFA6u, 90, &h, &l);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(l, 0xFFFFFFFFu) << "and back";
}

TEST(AviWideNumbers, SignedSumsAndComparisonsTakeTheHighWordsSign) {
    struct Sum {
        uint32_t aHigh, aLow;
        int32_t bHigh;
        uint32_t bLow;
        uint32_t result, high, low;
    };
    const Sum sums[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1, 1, 0x7FFFFFFFu, 0xFFFFFFFFu},  // a positive b past 2^64 - 1
        {0, 5, -1, 0xFFFFFFFFu, 0, 0, 4},                               // -1
        {0, 0, -1, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0xFFFFFFFFu},           // a negative sum is no overflow
        {0, 0xFFFFFFFFu, 0, 1, 0, 1, 0},                                // the low carry
        {0xFFFFFFFFu, 0, 0, 0, 0, 0xFFFFFFFFu, 0},                      // b = 0 is not positive
    };
    for (const Sum& s : sums) {
        uint32_t h = 1, l = 1;
        EXPECT_EQ(qmf_avi_AddSigned64(s.aHigh, s.aLow, s.bHigh, s.bLow, &h, &l), s.result) << s.aLow << " " << s.bLow;
        EXPECT_EQ(h, s.high) << s.aLow << " " << s.bLow;
        EXPECT_EQ(l, s.low) << s.aLow << " " << s.bLow;
    }
    struct Order {
        int32_t aHigh;
        uint32_t aLow;
        int32_t bHigh;
        uint32_t bLow;
        int32_t want;
    };
    const Order orders[] = {{-1, 0, 0, 0, -1}, {0, 0, -1, 0xFFFFFFFFu, 1}, {0, 0x80000000u, 0, 1, 1},
                            {-2, 5, -1, 0, -1}, {7, 7, 7, 7, 0}};
    for (const Order& o : orders) {
        int32_t c = 9;
        qmf_avi_CompareSigned64(o.aHigh, o.aLow, o.bHigh, o.bLow, &c);
        EXPECT_EQ(c, o.want) << o.aHigh << ":" << o.aLow << " against " << o.bHigh << ":" << o.bLow;
    }
}

// The comparison gives -1, 0 or 1 whatever the bytes' difference, as its callers sort by it.
TEST(AviWideNumbers, TheByteComparisonIsUnsignedAndGivesOnlyItsSign) {
    struct Row {
        const char* a;
        const char* b;
        uint32_t n;
        int32_t want;
    };
    const Row rows[] = {{"\x80", "\x7F", 1, 1}, {"\x7F", "\x80", 1, -1}, {"abc", "abd", 3, -1},
                        {"abz", "aba", 3, 1},   {"abc", "abd", 2, 0},    {"x", "y", 0, 0},
                        {"\xFF\x00", "\x01\xFF", 2, 1}};
    for (const Row& r : rows) EXPECT_EQ(qmf_avi_MemCmp(r.a, r.b, r.n), r.want) << r.a << " " << r.b << " " << r.n;
    char text[16] = "x";
    EXPECT_EQ(qmf_avi_StrCat(qmf_avi_StrCpy(text, "AVIN"), "0001"), text);
    EXPECT_STREQ(text, "AVIN0001");
}

}  // namespace wide_numbers_test
