// The playback sequences' base: deferred upward callbacks, the cancel flag, state changes
// and their log records, the memory areas and the speed names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mpr/player/play_media.h"
#include "mpr/player/player.h"
#include "mpr/player/tests/log_capture.h"
#include "mpr/utils/mpr_log.h"

namespace play_media_test {

// Checks how PlayMedia queues messages for its owner and hands them up later, and how it keeps its
// flags, areas and names. SendMessage stores an id, a payload and a result in a fixed set of
// entries. DeliverCallbacks then passes them to the callback set with SetSequenceCallback, which
// here appends Delivered records to a vector owned by the test. The callback has to be set before
// delivery, and the vector must outlive it. The remaining tests drive the setters directly and
// compare getters, log records or captured stdout.
struct Delivered {
    UInt32 id, size, result;
    std::vector<UInt8> data;
};

// Copies the payload into the record, so the checks made after delivery don't depend on the
// pointer the callback was given.
UInt32 Collect(UInt32 id, void* data, UInt32 size, UInt32 result, void* user) {
    auto* out = static_cast<std::vector<Delivered>*>(user);
    const UInt8* bytes = static_cast<const UInt8*>(data);
    out->push_back(Delivered{id, size, result, std::vector<UInt8>(bytes, bytes + size)});
    return 0;
}

// A sequence whose state handler queues what the test asks for, then delivers.
class QueueingMedia : public PlayMedia {
public:
    // The payload is the loop variable itself, which changes on each pass and is gone after the
    // loop. The values read back as 0, 1, 2 because SendMessage copies the bytes when it queues
    // them.
    void ProcessEvent(void*) override {
        for (UInt32 i = 0; i < queued; ++i) SendMessage(100 + i, &i, sizeof(i), i * 2);
        EXPECT_TRUE(deliveredDuringHandler.empty()) << "nothing goes up from inside the state handler";
        DeliverCallbacks();
    }
    UInt32 queued = 0;
    std::vector<Delivered> deliveredDuringHandler;
};

}  // namespace play_media_test

using namespace play_media_test;
using player_test::LogCapture;

TEST(PlayMediaBase, CallbacksGoUpInQueueOrderAfterTheHandler) {
    QueueingMedia media;
    std::vector<Delivered> got;
    media.SetSequenceCallback(Collect, &got);
    media.queued = 3;
    media.ProcessEvent(nullptr);
    // Stops the test on a wrong count, since the loop below indexes the vector.
    ASSERT_EQ(got.size(), 3u);
    for (UInt32 i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].id, 100 + i);
        EXPECT_EQ(got[i].result, i * 2);
        // The size must hold before the memcpy reads 4 bytes from the record.
        ASSERT_EQ(got[i].size, 4u);
        UInt32 value = 0;
        std::memcpy(&value, got[i].data.data(), 4);
        EXPECT_EQ(value, i);
    }
    EXPECT_FALSE(media.IsCallbackPending());
    EXPECT_EQ(media.GetFreeCallbackCount(), PlayMedia::kCallbackEntryNum) << "every entry back on the free list";
}

TEST(PlayMediaBase, OneEventHoldsACallbackPerContentAndTheEnd) {
    QueueingMedia media;
    std::vector<Delivered> got;
    media.SetSequenceCallback(Collect, &got);
    // Ids run from 100 to 100 + 32 = 132, so the last one shows that the 33rd message was kept.
    media.queued = 33;
    media.ProcessEvent(nullptr);
    ASSERT_EQ(got.size(), 33u);
    EXPECT_EQ(got.back().id, 132u);

    // A 34th with every entry queued is dropped, and what was queued still goes up whole.
    got.clear();
    std::vector<UInt8> block(8, 0xAB);
    // Called outside ProcessEvent, so nothing is delivered between sends: ids 0 to 32 take the 33
    // entries and id 33 finds none.
    for (UInt32 i = 0; i < 34; ++i) media.SendMessage(i, block.data(), 8, 0);
    EXPECT_EQ(media.GetFreeCallbackCount(), 0u);
    media.DeliverCallbacks();
    ASSERT_EQ(got.size(), 33u);
    for (UInt32 i = 0; i < 33; ++i) EXPECT_EQ(got[i].id, i);
    EXPECT_EQ(media.GetFreeCallbackCount(), 33u);
}

TEST(PlayMediaBase, DataUpTo512BytesQueues) {
    PlayMedia media;
    std::vector<Delivered> got;
    media.SetSequenceCallback(Collect, &got);
    std::vector<UInt8> block(513);
    // The cast wraps at 256 (index 37 gives 259, stored as 3), so neighbouring bytes differ and a
    // shortened or slightly shifted copy shows up in the comparison.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<UInt8>(i * 7);

    media.SendMessage(1, block.data(), 512, 0);
    EXPECT_TRUE(media.IsCallbackPending());
    // Capture begins after the 512-byte send, so the text examined comes from the refused one.
    testing::internal::CaptureStdout();
    media.SendMessage(2, block.data(), 513, 0);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Send Size is Over"), std::string::npos);
    EXPECT_NE(said.find(" > buffer size [512]"), std::string::npos) << said;
    EXPECT_NE(said.find(" > data size   [513]"), std::string::npos) << said;

    media.DeliverCallbacks();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 1u);
    EXPECT_EQ(got[0].data, std::vector<UInt8>(block.begin(), block.begin() + 512));
}

TEST(PlayMediaBase, CancelFlagAndStateChangesAreLogged) {
    // Capturing has to start before the calls under test, because the records are compared as a
    // whole list.
    LogCapture capture;
    PlayMedia media;
    EXPECT_EQ(media.GetCancelFlag(), PlayMedia::CANCEL_OFF) << "off before the first set";
    media.SetCancelFlag(false);
    // Setting false gives 2, not the 0 left by a clear, so an explicit "no" stays distinct from a
    // cleared flag.
    EXPECT_EQ(media.GetCancelFlag(), 2u);
    media.SetCancelFlag(true);
    EXPECT_EQ(media.GetCancelFlag(), 1u);
    media.ClearCancelFlag();
    EXPECT_EQ(media.GetCancelFlag(), 0u);
    media.changeState(3, 7);
    EXPECT_EQ(media.GetState(), 3u);
    EXPECT_EQ(media.GetStateSub(), 7u);
    // One record per changing call, in call order; the getters add none. The third field carries
    // the new flag value (2, 1, then 0), and for the state change the third and fourth carry state
    // 3 and sub-state 7.
    const std::vector<std::vector<UInt32>> expected = {
        {32, 0x18E0, 2, 0, 0}, {32, 0x18E0, 1, 0, 0}, {32, 0x18D0, 0, 0, 0}, {32, 0xF000, 3, 7, 2}};
    EXPECT_EQ(capture.Records(), expected);
}

TEST(PlayMediaBase, MemoryTableCopiesTheSequenceAreas) {
    PlayMedia media;
    testing::internal::CaptureStdout();
    // A null table is refused with 0 and a message, and the memory flag stays unset.
    EXPECT_EQ(media.SetMemoryTable(nullptr), 0u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[PlayMedia] : Illegal pointer."), std::string::npos);
    EXPECT_FALSE(media.IsMemorySet());

    MemInfo::MemTbl table{};
    for (UInt32 i = 0; i < MemInfo::kStreamBufferNum; ++i) {
        // Gives each entry its own address and a non-zero size, so a wrong index is caught: entry
        // 11 holds 0xC000 and 12.
        table[i].physical = 0x1000 * (i + 1);
        table[i].size = i + 1;
    }
    EXPECT_EQ(media.SetMemoryTable(table), 1u);
    EXPECT_TRUE(media.IsMemorySet());
    // Pairs an area with the table index it must be filled from; a sample, not the full mapping.
    const struct {
        PlayMedia::Area area;
        UInt32 entry;
    } cases[] = {{PlayMedia::kVideoES, 0},         {PlayMedia::kDecVideoPI, 1},   {PlayMedia::kAudioES, 3},
                 {PlayMedia::kStreamBuffer, 11},   {PlayMedia::kUnnamedArea, 12}, {PlayMedia::kAdecHostStatusArea, 20},
                 {PlayMedia::kMdecHostStatusArea, 22}, {PlayMedia::kSdecDecoderStatusArea, 25},
                 {PlayMedia::kMvSearch, 28},       {PlayMedia::kDcfThmStream, 30}, {PlayMedia::kEffectMdec2host, 44}};
    for (const auto& c : cases) {
        EXPECT_EQ(media.GetArea(c.area).physical, table[c.entry].physical) << c.entry;
        EXPECT_EQ(media.GetArea(c.area).size, table[c.entry].size) << c.entry;
    }
    // Sizes in the table start at 1, so 0 here can't have come from an entry.
    EXPECT_EQ(media.GetArea(PlayMedia::kSpuES).size, 0u) << "SpuES is never filled";

    testing::internal::CaptureStdout();
    media.PrintMemoryInfo();
    const std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_NE(dump.find("m_setMemoryFlag : true"), std::string::npos);
    EXPECT_NE(dump.find("dcfThm_Stream"), std::string::npos);
    // The match includes the column spacing, so a change to the dump's layout has to be made here
    // too.
    EXPECT_NE(dump.find("SpuES                   00000000   00000000   00000000   00000000"), std::string::npos)
        << dump;
}

TEST(PlayMediaBase, SpeedNames) {
    EXPECT_STREQ(PlayMedia::GetSpeedName(0), "FWD       ");
    EXPECT_STREQ(PlayMedia::GetSpeedName(17), "I PAUSE   ");
    EXPECT_STREQ(PlayMedia::GetSpeedName(19), "REVIEW-4  ");
    // 20 is the first id past the names. Its fallback is 8 characters long and unpadded, which is
    // why the width loop stops at 19.
    EXPECT_STREQ(PlayMedia::GetSpeedName(20), ".unknown");
    for (UInt32 id = 0; id < 20; ++id) EXPECT_EQ(std::strlen(PlayMedia::GetSpeedName(id)), 10u) << id;
}
