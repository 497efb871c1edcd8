#include <gtest/gtest.h>

#include <cstring>

#include "mpr/recorder/avi_thm_info.h"

namespace {

TEST(AviThmRing, TheWriteSlotGoesRoundTheRing) {
    AviThmInfo ring(3);
    UInt8* first = ring.NextWriteSlot();
    const UInt32 length = 1004;  // a thumbnail written for the first recording
    std::memcpy(first, &length, sizeof length);
    first[4] = 0xFF;
    UInt8* second = ring.NextWriteSlot();
    ring.NextWriteSlot();
    EXPECT_EQ(ring.NextWriteSlot(), first) << "the fourth slot is the first";
    UInt32 word = 99;
    std::memcpy(&word, first, sizeof word);
    EXPECT_EQ(word, 0u) << "handed out again, it holds no thumbnail until the new one is written";
    ring.StepBackWriteSlot();
    EXPECT_NE(ring.CurrentWriteBuffer(), first) << "back from slot 0 to the last";
    EXPECT_NE(ring.CurrentWriteBuffer(), second);
}

TEST(AviThmRing, OnlyWrittenUnreadThumbnailsAreListed) {
    AviThmInfo ring(3);
    AviThmInfo::Unregistered list[3] = {};
    UInt32 count = 99;
    EXPECT_EQ(ring.ListUnregistered(list, &count, 3), 0u);
    EXPECT_EQ(count, 99u) << "nothing written: outputs untouched";

    UInt8* buffer = ring.NextWriteSlot();
    UInt32 size = 1004;  // the block's length: 1000 bytes of picture behind the word
    std::memcpy(buffer, &size, 4);
    ring.MarkWritten();
    ring.NextWriteSlot();  // a second slot handed out, nothing written yet
    ASSERT_EQ(ring.ListUnregistered(list, &count, 3), 1u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].data, buffer + 4);
    EXPECT_EQ(list[0].size, 1000u);

    size = 0xFFFFFFFF;  // a size word past the buffer is cut to it
    std::memcpy(buffer, &size, 4);
    ASSERT_EQ(ring.ListUnregistered(list, &count, 3), 1u);
    EXPECT_EQ(list[0].size, AviThmInfo::kBufferSize - 4);

    ring.AdvanceReadSlot();
    ring.MarkRead();
    ASSERT_EQ(ring.ListUnregistered(list, &count, 3), 1u);
    EXPECT_EQ(count, 0u);
}

}  // namespace
