/*
 * Drives the region code with rectangles whose far edges pass the 32-bit range, through adding,
 * copying, merging, moving and clipping, and checks that no edge wraps round.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gui/base/qv_arena.h"
#include "gui/base/qv_container.h"

namespace {

// ---- dirty regions ------------------------------------------------------------------------------

TEST(RegionEdges, RectanglesAtTheCoordinateLimitsStayInRange) {
    ASSERT_EQ(QvArena_startup(), 0);
    QvRegion r;
    QvRegion_init(&r);
    ASSERT_EQ(QvRegion_setBounds(&r, 640, 480), 0);
    QvRegion_setMargin(&r, 8);
    // 100 + INT32_MAX does not fit in an int32_t; a wrapped sum would put the right edge left of
    // 100, which the loop below catches.
    EXPECT_EQ(QvRegion_addRectClipped(&r, 100, 100, INT32_MAX, INT32_MAX), 0);
    EXPECT_EQ(QvRegion_addRectClipped(&r, INT32_MIN, 0, INT32_MAX, 10), 0);  // ends at -1: ignored
    EXPECT_EQ(QvRegion_addRect(&r, INT32_MAX - 4, INT32_MAX - 4, 100, 100), 0);
    for (QvRect* n = QvRegion_head(&r); n != nullptr; n = n->next) {
        EXPECT_LE(n->left, n->right);
        EXPECT_LE(n->top, n->bottom);
    }
    // A copy and an added region keep a rectangle wider than the coordinate range holds.
    QvRegion wide, copy, sum;
    QvRegion_init(&wide);
    QvRegion_init(&copy);
    QvRegion_init(&sum);
    ASSERT_EQ(QvRegion_addRect(&wide, -10, 0, 20, 10), 0);
    // Starts inside the first rectangle, so the two join. From -10 to INT32_MAX the width is above
    // INT32_MAX, so a copy that went through a signed 32-bit width would lose the right edge.
    ASSERT_EQ(QvRegion_addRect(&wide, 5, 0, INT32_MAX, 10), 0);  // merged: (-10, 0) to the limit
    ASSERT_EQ(QvRegion_copy(&wide, &copy), 0);
    EXPECT_EQ(QvRegion_equal(&wide, &copy), 1);
    ASSERT_EQ(QvRegion_addRegion(&sum, &wide, 1), 0);
    EXPECT_EQ(QvRegion_equal(&sum, &copy), 1);
    ASSERT_NE(QvRegion_head(&sum), nullptr);
    EXPECT_EQ(QvRegion_head(&sum)->left, -10);
    EXPECT_EQ(QvRegion_head(&sum)->right, INT32_MAX);
    QvRegion_clear(&copy);
    QvRegion_clear(&sum);
    // Even a left edge of 100 overflows with this offset, so both edges have to stay ordered at
    // the limit.
    QvRegion_offset(&r, INT32_MAX, INT32_MAX);
    for (QvRect* n = QvRegion_head(&r); n != nullptr; n = n->next) EXPECT_LE(n->left, n->right);
    EXPECT_EQ(QvRegion_clip(&r), 0);
    for (QvRect* n = QvRegion_head(&r); n != nullptr; n = n->next) {
        EXPECT_GE(n->left, 0);
        EXPECT_LE(n->right, 640);
    }
    QvRegion_clear(&r);
    QvRectPool_release();
    EXPECT_EQ(QvArena_shutdown(), 0);
}

}  // namespace
