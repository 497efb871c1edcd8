// The scene-effect table in a caller's buffer: capacity, insertion with play-item shifts,
// the consistency of an entry with the one before it, still times and normalisation.
#include <gtest/gtest.h>

#include <vector>

#include "ifo/hdavc/DB/hdavc_effect_info.h"

namespace hdavc_effect_test {
EffectInfoEntry scene(UInt32 firstPI, UInt32 lastPI, UInt32 startType = 0, UInt32 endType = 0, UInt64 sceneDur = 1000) {
    EffectInfoEntry e{};
    e.startPresent = 1;
    e.startPI = firstPI;
    e.startType = startType;
    e.startDur = 500;
    e.endPresent = 1;
    e.endPI = lastPI;
    e.endType = endType;
    e.endDur = 300;
    e.sceneDur = sceneDur;
    e.still = 7;
    return e;
}
}  // namespace hdavc_effect_test

TEST(HdavcEffect, InsertionShiftsLaterScenesAndTheBufferBoundsTheTable) {
    using hdavc_effect_test::scene;
    hdAvcIfo_EffectInfo table;
    EffectInfoEntry e = scene(0, 1);
    EXPECT_EQ(table.InsertEntry(0, &e), 0xa0100006u) << "disabled";
    std::vector<UInt8> buffer(320);
    EXPECT_EQ(table.Enable(nullptr, 320), 0xa0810001u);
    ASSERT_EQ(table.Enable(buffer.data(), 320), 0u);
    ASSERT_EQ(table.InsertEntry(0, &e), 0u);
    e = scene(2, 3);
    EXPECT_EQ(table.InsertEntry(2, &e), 0xa0810001u);
    ASSERT_EQ(table.InsertEntry(1, &e), 0u);
    e = scene(0, 2);
    EXPECT_EQ(table.InsertEntry(0, &e), 0xa0100006u) << "two entries fill 320 bytes";

    std::vector<UInt8> larger(480);
    hdAvcIfo_EffectInfo three;
    ASSERT_EQ(three.Enable(larger.data(), 480), 0u);
    EffectInfoEntry a = scene(0, 1), b = scene(2, 3), c = scene(0, 2);
    ASSERT_EQ(three.InsertEntry(0, &a), 0u);
    ASSERT_EQ(three.InsertEntry(1, &b), 0u);
    ASSERT_EQ(three.InsertEntry(0, &c), 0u);
    EffectInfoEntry got{};
    ASSERT_EQ(three.GetEntry(1, &got), 0u);
    EXPECT_EQ(got.startPI, 3u);
    EXPECT_EQ(got.endPI, 4u);
    ASSERT_EQ(three.GetEntry(2, &got), 0u);
    EXPECT_EQ(got.startPI, 5u);
    EXPECT_EQ(got.endPI, 6u);
    EXPECT_EQ(three.GetEntry(3, &got), 0xa0810001u);
    three.Dump();
    three.Disable();
    EXPECT_EQ(three.GetEntry(0, &got), 0xa0100006u);
}

TEST(HdavcEffect, EntriesAgreeWithTheirPredecessorStillTimesAndNormalisation) {
    using hdavc_effect_test::scene;
    std::vector<UInt8> buffer(160 * 4);
    hdAvcIfo_EffectInfo table;
    ASSERT_EQ(table.Enable(buffer.data(), static_cast<UInt32>(buffer.size())), 0u);
    EffectInfoEntry shortScene = scene(0, 0, 5, 0, 400);
    EXPECT_EQ(table.InsertEntry(0, &shortScene), 0xa051001eu);
    EXPECT_EQ(table.GetCount(), 0u) << "unchanged";
    EffectInfoEntry longHigh = scene(0, 0, 5, 7, 1ull << 32);
    ASSERT_EQ(table.InsertEntry(0, &longHigh), 0u) << "a high word always passes";
    EffectInfoEntry startAfterRunning = scene(1, 2, 3, 128);
    EXPECT_EQ(table.InsertEntry(1, &startAfterRunning), 0xa051001du);
    EffectInfoEntry tooShort = scene(1, 2, 0, 128, 200);
    EXPECT_EQ(table.InsertEntry(1, &tooShort), 0xa051001eu) << "shorter than the end effect running on";
    EffectInfoEntry plain = scene(1, 2, 0, 128);
    ASSERT_EQ(table.InsertEntry(1, &plain), 0u);
    EffectInfoEntry afterWithin = scene(3, 5, 4, 0);
    ASSERT_EQ(table.InsertEntry(2, &afterWithin), 0u) << "after an end within its scene a start effect may follow";
    EXPECT_EQ(table.SetEntry(1, &startAfterRunning), 0xa051001du);

    UInt32 still = 9;
    ASSERT_EQ(table.GetStillTime(2, &still), 0u);
    EXPECT_EQ(still, 7u + 300) << "still plus the end effect within the scene";
    ASSERT_EQ(table.GetStillTime(0, &still), 0u);
    EXPECT_EQ(still, 7u);
    ASSERT_EQ(table.GetStillTime(4, &still), 0u);
    EXPECT_EQ(still, 0u) << "between two entries' ends";
    EXPECT_EQ(table.GetStillTime(6, &still), 0xa0810001u);

    hdAvcIfo_EffectInfo single;
    std::vector<UInt8> one(160);
    ASSERT_EQ(single.Enable(one.data(), 160), 0u);
    EffectInfoEntry both = scene(0, 0, 0, 0);
    ASSERT_EQ(single.InsertEntry(0, &both), 0u);
    ASSERT_EQ(single.Normalize(), 0u);
    EffectInfoEntry got{};
    ASSERT_EQ(single.GetEntry(0, &got), 0u);
    EXPECT_EQ(got.endPresent, 0);
    EXPECT_EQ(got.startPresent, 0);
}
