/*
 * Exercises the DRAW_OSD functions that need no scene objects: the value formatters, the table
 * lookups and the two small module states. The formatters write into the caller's buffer and
 * answer 0, or 1 when refused, so both the code and the buffer are compared. The text mode and the
 * DDS type outlive a call, so a refused setter is judged by reading the former value back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/ui/draw_osd.h"

namespace {

TEST(DrawOsd, InitReturnsItsArgumentAndTheTextModeKeepsValidLanguages) {
    for (int32_t v : {0, 1, -5, 0x7fffffff}) EXPECT_EQ(DRAW_OSD_Init(v), v);
    EXPECT_EQ(DRAW_OSD_SetTextMode(24), 0);
    EXPECT_EQ(DRAW_OSD_GetTextMode(), 24u);
    // 24 is the last accepted mode. 25 is refused with 1 and must leave the stored 24 alone.
    EXPECT_EQ(DRAW_OSD_SetTextMode(25), 1);
    EXPECT_EQ(DRAW_OSD_GetTextMode(), 24u);
    EXPECT_EQ(DRAW_OSD_SetTextMode(0), 0);
    EXPECT_EQ(DRAW_OSD_GetTextMode(), 0u);
}

TEST(DrawOsd, ValueTextsAsTheScreensShowThem) {
    char out[16];
    struct Case {
        int kind;  // 0 shutter, 1 short shutter, 2 aperture, 3 exposure step, 4 tenths
        uint32_t a, b;
        const char* text;
    } cases[] = {
        {0, 250, 1, "1/250"}, {0, 1, 30, "30\""}, {0, 10, 4, "0.4\""}, {0, 2, 5, "2.5\""}, {0, 3, 1, "1/3"},
        {0, 0, 7, "0\""},     {1, 1, 25, "2.5\""}, {1, 1, 300, "30\""}, {1, 0, 0, "B"},     {1, 1, 5, "0.5\""},
        {1, 250, 0, "1/250"}, {2, 56, 0, "f5.6"}, {2, 80, 0, "f8"},    {2, 220, 0, "f22"}, {2, 56, 1, "f--"},
        {3, 2263, 0, "+1.3"}, {3, 2259, 0, "p0.0"}, {3, 2271, 0, "-2.0"}, {3, 2000, 0, ""}, {4, 56, 0, "5.6"},
        {4, static_cast<uint32_t>(-5), 0, "-0.5"}, {4, static_cast<uint32_t>(-25), 0, "-2.5"}, {4, 0, 0, "0.0"},
        {4, 9, 0, "0.9"},
    };
    for (const Case& c : cases) {
        // Starting from -1 makes a case whose kind matches no branch fail instead of passing on
        // the previous case's result.
        int32_t rc = -1;
        switch (c.kind) {
        case 0: rc = DRAW_OSD_ShutterText(c.a, c.b, out, sizeof out); break;
        case 1: rc = DRAW_OSD_ShutterTextShort(c.a, c.b, out, sizeof out); break;
        case 2: rc = DRAW_OSD_ApertureText(c.a, c.b, out, sizeof out); break;
        case 3: rc = DRAW_OSD_ExposureStepText(static_cast<uint16_t>(c.a), out, sizeof out); break;
        // Negative inputs travel through the unsigned column and are cast back here. -5 must give
        // "-0.5", so the sign cannot come from the whole part, which is 0.
        case 4: rc = DRAW_OSD_TenthsText(static_cast<int32_t>(c.a), out, sizeof out); break;
        }
        EXPECT_EQ(rc, 0) << c.kind << " " << c.a << " " << c.b;
        EXPECT_STREQ(out, c.text) << c.kind << " " << c.a << " " << c.b;
    }
    char alt[8];
    for (uint32_t v : {56u, 80u, 220u}) {
        ASSERT_EQ(DRAW_OSD_ApertureText(v, 0, out, sizeof out), 0);
        ASSERT_EQ(DRAW_OSD_ApertureTextAlt(v, 0, alt, sizeof alt), 0);
        EXPECT_STREQ(alt, out);
    }
    // The magnitude 2147483648 does not fit an int32_t, so a plain negation would overflow. The
    // text takes 13 bytes with its terminator.
    ASSERT_EQ(DRAW_OSD_TenthsText(INT32_MIN, out, sizeof out), 0);  // the smallest value
    EXPECT_STREQ(out, "-214748364.8");
    EXPECT_EQ(DRAW_OSD_TenthsText(INT32_MIN, out, 5), 1);
    EXPECT_EQ(DRAW_OSD_ShutterText(250, 1, out, 6), 1);  // the buffer needs 7 bytes
    EXPECT_EQ(DRAW_OSD_ApertureText(56, 0, out, 4), 1);
    ASSERT_EQ(DRAW_OSD_ShutterTextPadded(2, 0, out, sizeof out), 0);
    EXPECT_STREQ(out, "  1/2");
    uint32_t cell = 0;
    EXPECT_STREQ(DRAW_OSD_ShutterLayout(250, 0, &cell), "_2");
    EXPECT_EQ(cell, 1u);
    EXPECT_STREQ(DRAW_OSD_ApertureLayout(56, 0, &cell), "_1");
    EXPECT_EQ(cell, 0u);
    // Percentages are cut, not rounded: 5 of 7 is 71.4 and gives 71.
    EXPECT_EQ(DRAW_OSD_ScalePercent(5, 0, 7), 71u);
    EXPECT_EQ(DRAW_OSD_ScalePercent(1, 0, 3), 33u);
    EXPECT_EQ(DRAW_OSD_ShutterPosition(1, 300), 1u);
    EXPECT_EQ(DRAW_OSD_ShutterPosition(4000, 0), 52u);
    // A time without a position answers 0, while 30 seconds answers 1.
    EXPECT_EQ(DRAW_OSD_ShutterPosition(7, 0), 0u);
    EXPECT_EQ(DRAW_OSD_AperturePosition(18), 2u);
    EXPECT_EQ(DRAW_OSD_AperturePosition(640), 33u);
    EXPECT_EQ(DRAW_OSD_StepCount(-45), 0);
}

TEST(DrawOsd, ColourCodesAndIdListSearches) {
    uint32_t rgb = 0;
    EXPECT_EQ(DRAW_OSD_GetColour(3, &rgb), 0);
    EXPECT_EQ(rgb, 0xFF6800u);
    for (uint32_t invalid : {8u, 10u, 13u, 19u, 100u}) EXPECT_EQ(DRAW_OSD_GetColour(invalid, &rgb), 1) << invalid;
    // One end mark closes a group and two in a row close the table, so 7 is found behind the first
    // mark and the search for 8 stops at the pair.
    const uint32_t table[] = {5, 6, DRAW_OSD_ID_END, 7, DRAW_OSD_ID_END, DRAW_OSD_ID_END};
    EXPECT_EQ(DRAW_OSD_FindInIdList(table, 7), &table[3]);
    EXPECT_EQ(DRAW_OSD_FindInIdList(table, 8), nullptr);
    const int32_t values[] = {4, 5, 6};
    EXPECT_EQ(DRAW_OSD_IndexOf(6, 3, values), 2u);
    // A missing value answers 0, the same as a match on the first element.
    EXPECT_EQ(DRAW_OSD_IndexOf(9, 3, values), 0u);
    const uint8_t bytes[] = {1, 2};
    EXPECT_EQ(DRAW_OSD_IndexOfByte(2, 2, bytes), 1u);
}

TEST(DrawOsd, DdsStateKeepsKnownTypes) {
    for (uint32_t type : {0u, 1u, 14u, 15u, 46u, 47u, 50u, 51u}) {
        bool valid = (type >= 1 && type <= 14) || (type >= 47 && type <= 50);
        // Read anew on each pass because the state carries over: 15 and 46 are refused and leave
        // 14 in place.
        uint32_t before = DRAW_OSD_GetDdsState();
        EXPECT_EQ(DRAW_OSD_SetDdsState(type, 1), valid ? 0 : 1) << type;
        EXPECT_EQ(DRAW_OSD_GetDdsState(), valid ? type : before) << type;
        if (valid) {
            EXPECT_EQ(DRAW_OSD_DdsCheck(0, 0, type), 1) << type;
            EXPECT_EQ(DRAW_OSD_DdsCheck(0, 0, type + 1), 0) << type;
        }
    }
    EXPECT_EQ(DRAW_OSD_SetDdsCallback(nullptr), 0);
    EXPECT_EQ(DRAW_OSD_GetDdsState(), 0u);
    // Type 0 equals the cleared state, yet it must not count as a match.
    EXPECT_EQ(DRAW_OSD_DdsCheck(0, 0, 0), 0);
}

}  // namespace
