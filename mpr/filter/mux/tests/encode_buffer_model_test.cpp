// The encode-buffer model against a clock: room in bytes and frames, the one-second
// horizon to the tick, retirement after the decoding time, and the 64-slot ring.
#include <gtest/gtest.h>

#include "mpr/filter/mux/base/encode_buffer_model.h"

namespace encode_buffer_model_test {

TEST(EncodeBufferModel, RoomHorizonRetirementAndTheRing) {
    UInt64 clock = 27000000;  // one second
    EncodeBufferModel m;
    EncodeBufferModel::Param p{1000, 100, 64, &clock};
    m.Init(&p);
    EXPECT_EQ(m.GetBufferingSize(), 100u);
    EXPECT_TRUE(m.CanBuffer(900));
    EXPECT_FALSE(m.CanBuffer(901)) << "one byte more than the free space";
    EXPECT_EQ(m.AddBufferingSize(901), EncodeBufferModel::ER_OVERFLOW);
    // t × 300 = clock + 26,999,700 is refused, one 90 kHz tick earlier taken.
    UInt64 edge = (clock + 26999700) / 300;
    EXPECT_FALSE(m.CanAddFrame(10, edge));
    EXPECT_TRUE(m.CanAddFrame(10, edge - 1));
    EXPECT_EQ(m.AddFrame(1001, 0), EncodeBufferModel::ER_FRAME_TOO_LARGE);
    // A frame at the clock is kept; once the clock passes it, its bytes leave.
    ASSERT_EQ(m.AddFrame(300, clock / 300), 0u);
    ASSERT_EQ(m.AddBufferingSize(300), 0u);
    m.Update();
    EXPECT_EQ(m.GetFrameNum(), 1u);
    EXPECT_EQ(m.GetBufferingSize(), 400u);
    clock += 1;
    m.Update();
    EXPECT_EQ(m.GetFrameNum(), 0u);
    EXPECT_EQ(m.GetBufferingSize(), 100u);
    // 64 frames fill the table whatever the limit; the 65th is refused; the ring wraps.
    for (UInt32 i = 0; i < 64; ++i) ASSERT_EQ(m.AddFrame(1, clock / 300 + 1 + i), 0u) << i;
    EXPECT_EQ(m.AddFrame(1, 0), EncodeBufferModel::ER_TABLE_FULL);
    clock += 300 * 10;
    m.Update();
    EXPECT_EQ(m.GetFrameNum(), 54u) << "times up to the clock retired";
    for (UInt32 i = 0; i < 10; ++i) ASSERT_EQ(m.AddFrame(1, clock / 300 + 100 + i), 0u) << "wraps past slot 63";
    EXPECT_EQ(m.AddFrame(1, 0), EncodeBufferModel::ER_TABLE_FULL);
    m.Clear();
    EXPECT_EQ(m.GetFrameNum(), 0u);
}

TEST(EncodeBufferModel, FrameLimitAndTimeTable) {
    UInt64 clock = 0;
    EncodeBufferModel m;
    EncodeBufferModel::Param p{1000, 0, 3, &clock};
    m.Init(&p);
    ASSERT_EQ(m.AddFrame(1, 10), 0u);
    EXPECT_TRUE(m.CanAddFrame(1, 10));
    ASSERT_EQ(m.AddFrame(1, 10), 0u);
    EXPECT_FALSE(m.CanAddFrame(1, 10)) << "num + 1 >= limit";
    FrameTimeTable t;
    t.Init(64, &clock);
    EXPECT_FALSE(t.CanAdd(90000)) << "one second ahead";
    EXPECT_TRUE(t.CanAdd(89999));
    for (UInt32 i = 0; i < 64; ++i) ASSERT_EQ(t.Add(i), 0u);
    EXPECT_EQ(t.Add(0), EncodeBufferModel::ER_TABLE_FULL);
    clock = 300 * 10;
    t.Update();
    EXPECT_EQ(t.GetNum(), 54u);
}

}  // namespace encode_buffer_model_test
