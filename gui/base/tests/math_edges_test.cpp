/*
 * Exercises the fixed-point functions where 32-bit intermediates run out: extreme angles, long
 * vectors and translations past the range. Some expectations are exact raw results, so a change of
 * rounding or of the approximation shows here; the vector cases allow a few raw units.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gui/base/qv_math.h"

namespace {

// ---- fixed point --------------------------------------------------------------------------------

TEST(FixedPointEdges, AnglesOfTheLargestValuesAreComputed) {
    // Tangents beyond the 16.16 range turn the CORDIC's first vector over; the angle is
    // what the 32-bit arithmetic gives, and computing it must not fault.
    for (int32_t t : {INT32_MAX, INT32_MAX - 0xFFFF, INT32_MIN, INT32_MIN + 1, 0x7FFF0000}) {
        int32_t a = atanx(t);
        EXPECT_GE(a, -0xB40000) << t;
        EXPECT_LE(a, 0xB40000) << t;
    }
    // 45 degrees would be 2949120. The approximation falls slightly short, and by a different
    // amount for each sign.
    EXPECT_EQ(atanx(0x10000), 2947396);
    EXPECT_EQ(atanx(-0x10000), -2948654);
    // Here |y| >> 14 is 131072, so x counts as 0 and the angle is exactly -90 degrees.
    EXPECT_EQ(qvSafeAtan2(INT32_MIN, 1), 0x5A0000 * -1);
    // The limit is 0 for y = 1, so x is passed on unchanged.
    EXPECT_EQ(qvSafeAtan2(1, INT32_MIN), atan2x(1, INT32_MIN));
    int32_t y = INT32_MIN, x = 0x7FFF;
    EXPECT_EQ(qvSafeAtan2(y, x), -0x5A0000);
}

TEST(FixedPointEdges, LongVectorsNormaliseToUnitLength) {
    struct Case {
        QvVec3 v;
        QvVec3 unit;
    };
    const Case cases[] = {
        {{300 << 16, 400 << 16, 0}, {39321, 52428, 0}},  // 0.6, 0.8
        {{0, 0, -(20000 << 16)}, {0, 0, -0x10000}},
        {{3 << 16, 4 << 16, 0}, {39321, 52428, 0}},  // within the 32-bit squares as before
    };
    for (const Case& c : cases) {
        QvVec3 out{};
        ASSERT_NE(qvVec3Normalize(&out, &c.v), nullptr);
        EXPECT_NEAR(out.x, c.unit.x, 2);
        EXPECT_NEAR(out.y, c.unit.y, 2);
        EXPECT_NEAR(out.z, c.unit.z, 2);
    }
    // 300 squared is 90000, beyond the 16.16 range, so this needs the 64-bit sum.
    QvQuat q{0, 0, 0, 300 << 16};
    EXPECT_EQ(qvQuatLength(&q), 300 << 16);
    // A camera 500 units in front of the scene looks along -z.
    QvVec3 eye{0, 0, 500 << 16}, centre{0, 0, 0}, up{0, 0x10000, 0};
    QvMat4 view;
    ASSERT_NE(qvMat4LookAt(&view, &eye, &centre, &up), nullptr);
    EXPECT_NEAR(view.m[10], 0x10000, 2);
    EXPECT_NEAR(view.m[14], -(500 << 16), 64);
}

TEST(FixedPointEdges, TranslationsPastTheRangeWrapAsTheMatrixProductDoes) {
    QvMat4 m;
    qvMat4Translation(&m, 0x7FFF0000, -0x7FFF0000, 0);
    QvVec3 v{0x20000, -0x20000, 0x10000}, out{};
    qvVec3Transform(&out, &m, &v);
    QvMat4 moved, product, step;
    qvMat4Translation(&step, v.x, v.y, v.z);
    qvMat4Multiply(&product, &m, &step);
    qvMat4Translate(&moved, &m, v.x, v.y, v.z);
    EXPECT_EQ(out.x, product.m[12]);
    EXPECT_EQ(out.y, product.m[13]);
    EXPECT_EQ(moved.m[12], product.m[12]);
    EXPECT_EQ(moved.m[13], product.m[13]);
    // 32767 + 2 is 32769, which wraps to -32767.
    EXPECT_EQ(out.x, static_cast<int32_t>(0x80010000u));
    QvVec3 sum{};
    QvVec3 a{INT32_MAX, INT32_MIN, 0}, b{1, 1, 0};
    qvVec3Add(&sum, &a, &b);
    EXPECT_EQ(sum.x, INT32_MIN);
    qvVec3Sub(&sum, &a, &b);
    EXPECT_EQ(sum.y, INT32_MAX);
}

}  // namespace
