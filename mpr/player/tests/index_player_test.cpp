// The index player's start-parameter lists as its fills leave them, and the filter-id
// blocks its callbacks are sorted by.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "mpr/codec/codec_drv.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/player/index_player.h"
#include "mpr/player/play_hs_index.h"
#include "mpr/player/player_mcmd.h"
#include "mpr/player/tests/index_card.h"
#include "mpr/utils/mpr_util_msgq.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace index_player_test {

using Area = IndexPlayer::AreaInfo;

// Entry i gets group 10 + i and content 100 + i, so a check can tell which source entry landed
// where: content 131 is index 31, group 12 is index 2.
std::vector<MPR::EntryId> ids(UInt32 n) {
    std::vector<MPR::EntryId> v;
    for (UInt32 i = 0; i < n; ++i) v.push_back({0, 10 + i, 100 + i});
    return v;
}

// One player takes the fills one after another without a reset in between, so the order of the
// steps matters: later checks rely on what earlier fills left in the list.
TEST(IndexPlayerLists, FillsWriteWholeEntriesAndRefuseWhatDoesNotFit) {
    IndexPlayer player;
    // One more than the 32 entries the list holds. The arrays really have 33 elements, so the
    // refused fill below fails on its count alone.
    std::vector<MPR::EntryId> e = ids(33);
    std::vector<UInt64> offsets(33);
    std::vector<UInt32> regions(33), faces(33);
    for (UInt32 i = 0; i < 33; ++i) {
        offsets[i] = 1000ull * i;
        regions[i] = 7 + i;
        faces[i] = 50 + i;
    }
    const Area common{0x12345678, 640, 480};
    ASSERT_EQ(player.SetIndexPbStartParamListForTimeOffset(e.data(), offsets.data(), regions.data(), 8, &common), 0u);
    // A reference to the player's own list, not a snapshot; the checks after each later fill read
    // the new contents through it.
    const auto& list = player.GetIndexPbStartParamList();
    EXPECT_EQ(list.listNum, 8u);
    EXPECT_EQ(list.bCommonAreaInfo, 1u);
    EXPECT_EQ(list.commonAreaInfo.pPixelBufferArea, 0x12345678u);
    // Index 7 of the sources: region 7 + 7 = 14, offset 1000 * 7 = 7000.
    EXPECT_EQ(list.entry[7].regionId, 14u);
    EXPECT_EQ(list.entry[7].timeOffset, 7000u);
    EXPECT_EQ(list.entry[7].bRegionId, 1u);

    // The snapshot serves twice: to show that refused fills write nothing, and later to show that
    // a shorter fill leaves the entries behind its end alone.
    IndexPlayer::IndexPbStartParamList before;
    std::memcpy(&before, &list, sizeof before);
    // The count has to be checked before the first write. A fill that wrote 32 entries and then
    // gave up would leave a mixture of two requests in the list.
    EXPECT_EQ(player.SetIndexPbStartParamListForFace(e.data(), faces.data(), regions.data(), 33, 1, 1, nullptr),
              IndexPlayer::ER_INVALID_PARAM);
    EXPECT_EQ(std::memcmp(&before, &list, sizeof before), 0) << "nothing changed, not even listNum";
    EXPECT_EQ(player.SetIndexPbStartParamListForFace(nullptr, faces.data(), regions.data(), 1, 1, 1, nullptr),
              IndexPlayer::ER_INVALID_PARAM)
        << "a null array with entries to fill";
    EXPECT_EQ(std::memcmp(&before, &list, sizeof before), 0);

    // Five after eight: entries 5 to 7 keep the time-offset fill; the face fill clears its
    // other fields in the five it writes.
    ASSERT_EQ(player.SetIndexPbStartParamListForFace(e.data(), faces.data(), regions.data(), 5, 30, 40, nullptr), 0u);
    EXPECT_EQ(list.listNum, 5u);
    EXPECT_EQ(list.bCommonAreaInfo, 0u);
    // Passing no common area clears the flag but not the stored area, so a reader has to test
    // bCommonAreaInfo before using commonAreaInfo.
    EXPECT_EQ(list.commonAreaInfo.width, 640u) << "the old area stays";
    EXPECT_EQ(list.entry[4].faceId, 54u);
    EXPECT_EQ(list.entry[4].faceExtRateY, 40u);
    EXPECT_EQ(list.entry[4].btimeOffset, 0u);
    EXPECT_EQ(list.entry[4].timeOffset, 0u);
    for (UInt32 i = 5; i < 8; ++i) {
        EXPECT_EQ(std::memcmp(&list.entry[i], &before.entry[i], sizeof list.entry[i]), 0) << i;
    }

    // The upper bound itself is accepted: the last index is 31, with content 100 + 31 = 131.
    ASSERT_EQ(player.SetIndexPbStartParamListForTimeOffset(e.data(), offsets.data(), regions.data(), 32, nullptr), 0u);
    EXPECT_EQ(list.entry[31].entryId.contentId, 131u) << "32 entries fit";
    // Null arrays are accepted here because the count is 0 and nothing is read from them; with a
    // count of 1 a null array was refused above.
    EXPECT_EQ(player.SetIndexPbStartParamListForTimeOffset(nullptr, nullptr, nullptr, 0, &common), 0u);
    EXPECT_EQ(list.listNum, 0u);
    EXPECT_EQ(list.bCommonAreaInfo, 1u) << "the common area set by its pointer with no entry";
    // An empty fill lowers listNum and leaves the old entries in place, so listNum alone says how
    // many entries count.
    EXPECT_EQ(list.entry[31].entryId.contentId, 131u);

    // The thumbnail maker's request: one entry, time offset 0, 160 x 120 in memory.
    const Area thumbnail{0x16000000, 160, 120};
    UInt64 zero = 0;
    ASSERT_EQ(player.SetIndexPbStartParamListForTimeOffsetOnMemory(e.data(), &zero, &thumbnail, 1, nullptr), 0u);
    const IndexPlayer::IndexPbStartParam& t = list.entry[0];
    // This fill takes an area per entry in place of a region id, so the region flag and value left
    // by the earlier fills must be cleared in the entry it reuses.
    EXPECT_EQ(t.bRegionId, 0u);
    EXPECT_EQ(t.regionId, 0u);
    EXPECT_EQ(t.areaInfo.pPixelBufferArea, 0x16000000u);
    EXPECT_EQ(t.areaInfo.width, 160u);
    EXPECT_EQ(t.areaInfo.height, 120u);
    // The flag is set although the offset is 0, which keeps a request for offset 0 apart from an
    // entry that has no time offset.
    EXPECT_EQ(t.btimeOffset, 1u);
    EXPECT_EQ(t.timeOffset, 0u);
    EXPECT_EQ(t.faceId, 0u);
    EXPECT_EQ(t.faceExtRateX, 0u);
    EXPECT_EQ(list.listNum, 1u);
    EXPECT_EQ(list.bCommonAreaInfo, 0u);

    // The interface object has a player of its own, so nothing filled above is visible through it.
    // Its short form takes no rates and the entries get 100 for both.
    IndexPlayerIf face;
    ASSERT_EQ(face.SetIndexPbStartParamListForFace(e.data(), faces.data(), regions.data(), 2, nullptr), 0u);
    EXPECT_EQ(face.Player().GetIndexPbStartParamList().entry[1].faceExtRateX, 100u) << "the short form";
    EXPECT_EQ(face.Player().GetIndexPbStartParamList().entry[1].faceExtRateY, 100u);
}

TEST(IndexPlayerLists, TheThumbnailListAndTheFilterIdBlocks) {
    IndexPlayer player;
    std::vector<MPR::EntryId> e = ids(3);
    const UInt32 regions[3] = {4, 5, 6};
    const UInt32 extra[2] = {0xAABBCCDD, 0x11223344};
    // The thumbnail request has its own list with parallel arrays. Each optional array has a flag:
    // the first pointer is given, so bExtraParam1 is 1, and the second is null, so bExtraParam2 is
    // 0.
    ASSERT_EQ(player.SetIndexPbStartParamListForDBJpegThumbnail(e.data(), regions, 3, 9, extra, nullptr), 0u);
    const auto& list = player.GetDBJpegThumbnailParamList();
    EXPECT_EQ(list.listNum, 3u);
    EXPECT_EQ(list.regionId[2], 6u);
    EXPECT_EQ(list.entryId[2].groupId, 12u);
    EXPECT_EQ(list.bExtraParam1, 1u);
    EXPECT_EQ(list.extraParam1[1], 0x11223344u);
    EXPECT_EQ(list.bExtraParam2, 0u);
    EXPECT_EQ(player.SetIndexPbStartParamListForDBJpegThumbnail(e.data(), regions, 33, 0, nullptr, nullptr),
              IndexPlayer::ER_INVALID_PARAM);
    // The count of the accepted fill stands; the refused 33 did not overwrite it.
    EXPECT_EQ(list.listNum, 3u);

    struct Row {
        UInt32 id;
        bool b0, b1, b2, b3;
    };
    // The ids sit at the edges of ranges told apart by the top four bits: 0x0FFFFFFF is the last
    // of block 0, 0x10000000 the first of block 1. 0x40000000 lies in none of the four, so an id
    // can fail all the tests.
    const Row rows[] = {{0x0FFFFFFF, true, false, false, false}, {0x10000000, false, true, false, false},
                        {0x1FFFFFFF, false, true, false, false}, {0x30000000, false, false, false, true},
                        {0x40000000, false, false, false, false}};
    for (const Row& r : rows) {
        EXPECT_EQ(IndexPlayer::IsFilterIdBlock0(r.id), r.b0) << std::hex << r.id;
        EXPECT_EQ(IndexPlayer::IsFilterIdBlock1(r.id), r.b1) << std::hex << r.id;
        EXPECT_EQ(IndexPlayer::IsFilterIdBlock2(r.id), r.b2) << std::hex << r.id;
        EXPECT_EQ(IndexPlayer::IsFilterIdBlock3(r.id), r.b3) << std::hex << r.id;
    }
}

}  // namespace index_player_test

namespace index_player_test {

// The sequence's callbacks as the player thread would take them, after the thread stopped.
struct Heard {
    std::vector<std::pair<UInt32, UInt32>> events;  // id, first data word
    // Static, so that it fits a plain function pointer; the object comes back through the last
    // argument, which must be the pointer registered with the callback.
    static UInt32 Callback(UInt32, UInt32 id, void* data, UInt32 size, void* self) {
        // Stays 0xFFFFFFFF when there is no data or fewer than four bytes, so an empty
        // notification is not mistaken for result code 0.
        UInt32 word = 0xFFFFFFFF;
        if (data != nullptr && size >= 4) std::memcpy(&word, data, 4);
        static_cast<Heard*>(self)->events.push_back({id, word});
        return 0;
    }
};

// Raises the error message flag for the run and puts the old value back, so the searched messages
// do not depend on what another test left. Calls must not be nested, since gtest allows one stdout
// capture at a time.
std::string Captured(const std::function<void()>& run) {
    const bool err = PlayerMcmd::ErrMsgFlag;
    PlayerMcmd::ErrMsgFlag = true;
    testing::internal::CaptureStdout();
    run();
    PlayerMcmd::ErrMsgFlag = err;
    return testing::internal::GetCapturedStdout();
}

// The player's own machine, driven event by event on the test's thread: the phases refuse
// what does not fit them with their messages and pass on what does.
TEST(IndexPlayerLists, ThePlayersMachineRefusesWhatDoesNotFitItsPhase) {
    IndexPlayer player;
    player.StopThread();  // the events are handed in here
    Heard heard;
    player.BaseCc::SetCallback(IndexPlayerIf::kUserValue, &Heard::Callback, &heard);
    auto command = [&](UInt32 id) { return Captured([&] { player.EventProcess(IndexPlayer::kCommand, id, 0, 0, nullptr, 0); }); };
    // Hands in a notification as if from filter id 0, the id the sequence's own messages carry,
    // with a result code of 0 as its four bytes of data.
    auto sequence = [&](UInt32 type) {
        const UInt32 code = 0;
        return Captured([&] {
            player.EventProcess(IndexPlayer::kFilterCallback, 0, 0, type, const_cast<UInt32*>(&code), 4);
        });
    };
    // In idle the player takes neither an exit nor a notification. The enter, 256, is a known
    // command there but still needs a sequence, which SetMMgrInfo creates further down.
    EXPECT_NE(command(257).find("EventProcess(): cmdId is Illegal Value"), std::string::npos);
    EXPECT_NE(sequence(0).find("EventProcess(): Callback occured in Illegal Timing"), std::string::npos);
    EXPECT_NE(command(256).find("EventProcess(): m_indexPlayerType is Illegal Value"), std::string::npos)
        << "no sequence yet";
    // An unsupported type is refused before anything is created, so the sequence pointer is still
    // null afterwards.
    EXPECT_NE(Captured([&] { player.SetMMgrInfo(1, nullptr, 3); }).find("indexPlayerType is illegal value."),
              std::string::npos);
    EXPECT_EQ(player.GetIndexSequence(), nullptr);
    player.SetMMgrInfo(0, nullptr, 3);
    ASSERT_NE(player.GetIndexSequence(), nullptr);

    // From here the numbers are 256 to enter, 258 to start and 257 to exit. A command only begins
    // a step; the sequence's answer completes it.
    command(256);
    EXPECT_EQ(player.GetPlayerState(), IndexPlayer::kStateMovieStreamThm);
    EXPECT_EQ(player.GetThmState(), IndexPlayer::kThmWaitEnter);
    EXPECT_NE(command(258).find("command is issued in Illegal Timing"), std::string::npos) << "before the enter's answer";
    // It is this answer, not the command, that moves the player from waiting to standby, where a
    // start is accepted.
    sequence(IndexPlayer::kCbEnterPbStandby);
    EXPECT_EQ(player.GetThmState(), IndexPlayer::kThmStandby);
    EXPECT_NE(command(256).find("EventProcessInMovieStreamThm(): cmdId is Illegal Value [0x00000100]"), std::string::npos)
        << "a second enter";
    // Id 3 is the picture-decoded notification. It is refused in standby and accepted a few lines
    // below, once a start has put the player into playing.
    EXPECT_NE(sequence(3).find("callbackId is Illegal Value [0x00000003]"), std::string::npos);
    command(258);
    EXPECT_EQ(player.GetThmState(), IndexPlayer::kThmPlaying);
    EXPECT_NE(command(257).find("cmdId is Illegal Value [0x00000101]"), std::string::npos) << "no exit while playing";
    // A decoded picture leaves the player playing, as more may follow; the notification for the
    // start itself ends the playback and brings back standby.
    sequence(IndexPlayer::kCbMovieThumbnailDecoded);
    EXPECT_EQ(player.GetThmState(), IndexPlayer::kThmPlaying);
    sequence(IndexPlayer::kCbIndexPbStart);
    EXPECT_EQ(player.GetThmState(), IndexPlayer::kThmStandby);
    command(257);
    sequence(IndexPlayer::kCbExitPbStandby);
    EXPECT_EQ(player.GetPlayerState(), IndexPlayer::kStateIdle);
    command(256);  // entered again after the exit
    EXPECT_EQ(player.GetPlayerState(), IndexPlayer::kStateMovieStreamThm);
    // Four events, in the order enter, decoded, start, exit. The notifications refused in idle and
    // in standby are absent, and the last enter adds nothing because no answer to it was handed
    // in.
    const std::vector<std::pair<UInt32, UInt32>> reported = {{0, 0}, {3, 0}, {2, 0}, {1, 0}};
    EXPECT_EQ(heard.events, reported) << "only what fits is reported";
    // 0x20000000 belongs to block 2, which the player has no receiver for, so the event ends in a
    // message.
    EXPECT_NE(Captured([&] { player.EventProcess(IndexPlayer::kFilterCallback, 0, 0x20000000, 0, nullptr, 0); })
                  .find("EventProcess(): filterId is Illegal Value"),
              std::string::npos);
}

// An enter before the memory table is answered with the missing table's code instead of
// leaving the player waiting for an answer that never comes; the player then takes an exit.
TEST(IndexPlayerLists, AnEnterWithoutTheMemoryTableIsAnsweredWithItsCode) {
    IndexPlayer player;
    player.StopThread();  // the test is the player thread here
    Heard heard;
    player.BaseCc::SetCallback(IndexPlayerIf::kUserValue, &Heard::Callback, &heard);
    // Creates the sequence but sets no memory table, which is the condition under test.
    player.SetMMgrInfo(0, nullptr, 3);
    MprUtil_MsgQueue& queue = player.CallbackQueue();
    // The sequence's answers wait in the player's queue: hand each back as the thread would.
    auto answer = [&] {
        UInt32 owner = 1, type = 0, size = 0;
        UInt8 data[292] = {};
        // Without waiting, an empty queue returns at once and the helper gives false. That also
        // lets the test prove at the end that no further answer is queued.
        if (queue.Receive(&owner, &type, data, &size, MPRUTIL_NO_WAIT) != MprUtil_MsgQueue::kOk) return false;
        // The owner read from the queue is passed on as the filter id, which is how the player
        // recognises its sequence's messages.
        player.EventProcess(IndexPlayer::kFilterCallback, 0, owner, type, data, size);
        return true;
    };
    Captured([&] { player.EventProcess(IndexPlayer::kCommand, IndexPlayer::kCmdEnterPbStandby, 0, 0, nullptr, 0); });
    ASSERT_TRUE(answer()) << "the enter is answered";
    // The sequence has not entered, yet its answer has released the player from waiting; without
    // that the exit below would be refused.
    EXPECT_EQ(player.GetIndexSequence()->GetState(), PlayHSIndex::STATE_INIT);
    Captured([&] { player.EventProcess(IndexPlayer::kCommand, IndexPlayer::kCmdExitPbStandby, 0, 0, nullptr, 0); });
    ASSERT_TRUE(answer()) << "the exit is answered";
    EXPECT_FALSE(answer());
    // The first data word carries the failure code up to the callback. The exit gets a nonzero
    // code as well, and the player goes back to idle all the same.
    const std::vector<std::pair<UInt32, UInt32>> expected = {{IndexPlayer::kCbEnterPbStandby, 0x1C002005},
                                                             {IndexPlayer::kCbExitPbStandby, 0x1C000010}};
    EXPECT_EQ(heard.events, expected);
    EXPECT_EQ(player.GetPlayerState(), IndexPlayer::kStateIdle);
}

// The sequence's notifications go up through the player's own callback queue, and the
// player thread that delivers them cannot take any off meanwhile: a fatal ready error of
// the first of 32 contents reports all 32 and the end in one event, all of them kept in
// order.
TEST(IndexPlayerLists, OneEventsNotificationsAllWaitInThePlayersQueue) {
    IndexPlayer player;
    player.StopThread();  // the test is the player thread here
    player.SetMMgrInfo(0, nullptr, 3);
    PlayHSIndex* seq = player.GetIndexSequence();
    ASSERT_NE(seq, nullptr);
    const UInt32 code = 0x1C00001A;
    // 32 contents plus the end make 33 messages, one more than the largest list, so a queue sized
    // for the contents alone would lose the end.
    for (UInt32 i = 0; i < 32; ++i) seq->SendMessage(IndexPlayer::kCbMovieThumbnailDecoded, &code, sizeof code, code);
    const UInt32 end = 0x1C000033;
    seq->SendMessage(IndexPlayer::kCbIndexPbStart, &end, sizeof end, end);
    testing::internal::CaptureStdout();
    // Nothing receives from the queue between this call and the count below, just as when the
    // player thread itself is busy delivering.
    seq->DeliverCallbacks();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.find("Callback Queue is Full"), std::string::npos) << said;
    MprUtil_MsgQueue& queue = player.CallbackQueue();
    ASSERT_EQ(queue.GetNum(), 33u);
    for (UInt32 i = 0; i < 33; ++i) {
        UInt32 owner = 1, type = 0, size = 0;
        // Peek takes nothing off, so index i walks the messages in the order they will be
        // received. The data pointer may be null because only owner and type are wanted.
        ASSERT_EQ(queue.Peek(i, &owner, &type, nullptr, &size), MprUtil_MsgQueue::kOk);
        EXPECT_EQ(owner, 0u);
        EXPECT_EQ(type, i < 32 ? IndexPlayer::kCbMovieThumbnailDecoded : IndexPlayer::kCbIndexPbStart) << i;
    }
}

// Through the interface on the player's thread: enter, one start of two contents (chapters
// of a title of 720 x 480 pictures on a card's AVCHD database) into RAM (the fixture frame in
// the first area, the second area of another size left as it is), exit.
class IndexPlayerCard : public indexcard::IndexCard {
protected:
    // The wrapper is needed because a failed ASSERT returns only from the function it stands in;
    // without it the test would go on with a half-built card.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartIndexCard("index-player")); }
};

TEST_F(IndexPlayerCard, AnIndexPlaybackPutsTheFrameInEachAreaAndAnswersPerContent) {
    const std::vector<indexcard::Bytes> pictures = indexcard::PicturesOf(m_dir, "testsrc2", "720x480");
    ASSERT_FALSE(pictures.empty());
    // Neither call asks for a new title, so the two recordings become chapters 1 and 2 of one
    // title, matching the ids {0, 1, 1} and {0, 1, 2} below.
    ASSERT_NO_FATAL_FAILURE(Record(indexcard::StreamOf(pictures, false), false));
    ASSERT_NO_FATAL_FAILURE(Record(indexcard::StreamOf(pictures, false), false));
    ASSERT_NO_FATAL_FAILURE(SetTitlePictures(0, 1, 4));  // 720 x 480
    const std::vector<MPR::EntryId> e = {{0, 1, 1}, {0, 1, 2}};
    std::vector<UInt8> frame(PlayHSIndex::kAreaBytes);
    // The pattern wraps at 256: index 37 gives 259, stored as 3. As 7 is odd, all 256 values occur
    // before it repeats, so a shifted or partial copy shows up.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<UInt8>(i * 7);
    ASSERT_TRUE(PlayHSIndex::SetFrame(frame.data(), static_cast<UInt32>(frame.size())));
    // A wrong size is refused, and the frame set before has to survive, since the picture is
    // compared with it later.
    EXPECT_FALSE(PlayHSIndex::SetFrame(frame.data(), 38399));
    // The callback runs on the player's thread while the test polls, so both sides take the lock
    // around the events.
    struct Sink {
        sys::Mutex lock;
        std::vector<std::pair<UInt32, UInt32>> events;
    } sink;
    // Waits until n events have arrived since the beginning, not n new ones, hence 1, 4 and 5
    // below. It gives up after 20000 sleeps of 1 ms, about 20 s. The lock is released before each
    // sleep so the callback can get in.
    auto wait = [&](size_t n) {
        for (int i = 0; i < 20000; ++i) {
            {
                std::lock_guard<sys::Mutex> hold(sink.lock);
                if (sink.events.size() >= n) return true;
            }
            sys::sleep_ns(1000000);
        }
        return false;
    };
    constexpr UInt32 kArea = 0x16100000;
    {
        // The inner block destroys the interface before the frame is cleared and the events are
        // read without the lock. The sink is declared outside it and so outlives the callback's
        // pointer to it.
        IndexPlayerIf face;
        face.SetCallback(
            IndexPlayerIf::kUserValue,
            [](UInt32, UInt32 id, void* data, UInt32 size, void* self) -> UInt32 {
                auto* s = static_cast<Sink*>(self);
                UInt32 word = 0xFFFFFFFF;
                if (data != nullptr && size >= 4) std::memcpy(&word, data, 4);
                std::lock_guard<sys::Mutex> hold(s->lock);
                s->events.push_back({id, word});
                return 0;
            },
            &sink);
        face.SetMMgrInfo(0, nullptr, 3);
        face.SetMediaInstance(dfs, nullptr);
        face.SetHdAvcIfo(database);
        EXPECT_EQ(face.SetMemoryTable(nullptr), 0u);
        // The decoder's tables and rings below 0x18000000.
        MemAreaInfo table[IndexPlayer::kMemoryTableNum] = {};
        auto* base = static_cast<UInt8*>(hw::ram_ptr(0x18000000, 0x800000));
        // The distance from physical to logical address, the same for each entry because all are
        // cut from one mapped block.
        const Int64 offset = static_cast<Int64>(reinterpret_cast<uintptr_t>(base)) - 0x18000000;
        const UInt32 entries[] = {0, 1, 2, 4, 5, 6, 11, 15, 22, 23};
        for (UInt32 k = 0; k < 10; ++k) {
            // The stream buffer, the stream cache and the DMA link lists whole slots.
            const bool whole = entries[k] == 0 || entries[k] == 11 || entries[k] == 15;
            // Slots are 0x80000 apart in the order of `entries`, not by table index: entry 11 is k
            // = 6 and starts at 0x18300000. The last slot ends at 0x18500000, inside the 0x800000
            // mapped.
            table[entries[k]] = MemAreaInfo{base + k * 0x80000, 0x18000000 + k * 0x80000, whole ? 0x80000u : 0x8000u, 0,
                                            offset};
        }
        ASSERT_NO_FATAL_FAILURE(SetCache(table[11]));
        // Here 1 means the table was taken, and the null table above gave 0, so the result must
        // not be read like the zero-for-success codes of the other calls.
        EXPECT_EQ(face.SetMemoryTable(table), 1u);
        // A return of 0 says the request was accepted; its outcome arrives later as a callback, so
        // the start has to wait for it.
        ASSERT_EQ(face.EnterPbStandby(), 0u);
        ASSERT_TRUE(wait(1));
        // The first area is zeroed so that a match can come only from the playback, and the second
        // is marked with 0x33 so that a write to its first byte would be noticed.
        std::memset(hw::ram_ptr(kArea, frame.size()), 0, frame.size());
        std::memset(hw::ram_ptr(kArea + 0x10000, 16), 0x33, 16);
        const UInt64 offsets[2] = {0, 0};
        const Area areas[2] = {{kArea, 160, 120}, {kArea + 0x10000, 80, 60}};
        ASSERT_EQ(face.SetIndexPbStartParamListForTimeOffsetOnMemory(e.data(), offsets, areas, 2, nullptr), 0u);
        ASSERT_EQ(face.IndexPbStart(), 0u);
        // One enter, two decoded contents and the end of the start make four.
        ASSERT_TRUE(wait(4));
        EXPECT_EQ(std::memcmp(hw::ram_ptr(kArea, frame.size()), frame.data(), frame.size()), 0);
        EXPECT_EQ(*static_cast<const UInt8*>(hw::ram_ptr(kArea + 0x10000, 1)), 0x33) << "no picture for that size";
        ASSERT_EQ(face.ExitPbStandby(), 0u);
        ASSERT_TRUE(wait(5));
    }
    PlayHSIndex::ClearFrame();
    // The second content is reported with code 0 like the first, although its 80 x 60 area
    // received no picture: the callback alone does not prove that an area was filled.
    const std::vector<std::pair<UInt32, UInt32>> expected = {{0, 0}, {3, 0}, {3, 0}, {2, 0}, {1, 0}};
    EXPECT_EQ(sink.events, expected);
}

// The filter callbacks of the sequence's block reach it; the start hands the sequence a copy
// of the list, and the sequence's state lines.
TEST(IndexPlayerLists, EventsGoByTheirBlockAndTheStartHandsTheSequenceItsList) {
    IndexPlayer player;
    player.StopThread();
    testing::internal::CaptureStdout();
    player.PrintStateInfo();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("PrintStateInfo(): no PlayHSIndex yet"), std::string::npos);
    player.EventProcess(IndexPlayer::kFilterCallback, 0, 0x10000001, 0, nullptr, 0);  // no sequence: dropped

    player.SetMMgrInfo(0, nullptr, 3);
    PlayHSIndex* seq = player.GetIndexSequence();
    ASSERT_NE(seq, nullptr);
    // An id belongs to the sequence when its masked bits equal the base: 0x1FFFFFFF & 0xF0000000
    // is 0x10000000. The loop below uses an id near each end of that range.
    EXPECT_EQ(seq->GetCallbackIdBase(), 0x10000000u);
    EXPECT_EQ(seq->GetCallbackIdMask(), 0xF0000000u);
    player.SetMMgrInfo(0, nullptr, 3);
    EXPECT_EQ(player.GetIndexSequence(), seq) << "one sequence a player";
    for (UInt32 id : {0x10000001u, 0x1FFFFFFFu}) player.EventProcess(IndexPlayer::kFilterCallback, 0, id, 0, nullptr, 0);

    std::vector<MPR::EntryId> e = ids(3);
    const UInt64 offsets[3] = {0, 500, 900};
    const Area areas[3] = {{0x16000000, 160, 120}, {0x16010000, 160, 120}, {0x16020000, 160, 120}};
    IndexPlayerIf face;  // the interface's fills log and forward
    const bool info = PlayerMcmd::InfMsgFlag;
    PlayerMcmd::InfMsgFlag = true;
    testing::internal::CaptureStdout();
    ASSERT_EQ(face.SetIndexPbStartParamListForTimeOffsetOnMemory(e.data(), offsets, areas, 3, nullptr), 0u);
    std::string logged = testing::internal::GetCapturedStdout();
    PlayerMcmd::InfMsgFlag = info;
    // The last entry shows the number bases: content 102 is logged in hexadecimal as 0x00000066,
    // group 12 in decimal.
    for (const char* line : {"SetIndexPbStartParamListForTimeOffsetOnMemory() listNum = 3\r\n",
                             "  [2] category = 0, groupId = 12, contentId = 0x00000066, timeOffset = 900, "
                             "area = 0x16020000 160x120\r\n",
                             " commonArea = none\r\n"}) {
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    }
    EXPECT_EQ(face.Player().GetIndexPbStartParamList().entry[2].areaInfo.pPixelBufferArea, 0x16020000u);
    EXPECT_EQ(face.SetIndexPbStartParamListForTimeOffset(e.data(), offsets, nullptr, 2, nullptr),
              IndexPlayer::ER_INVALID_PARAM)
        << "a null array the count needs";
    const UInt32 regions[3] = {1, 2, 3};
    EXPECT_EQ(face.SetIndexPbStartParamListForDBJpegThumbnail(e.data(), regions, 3, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(face.Player().GetDBJpegThumbnailParamList().regionId[2], 3u);

    // In standby the start hands the sequence the list (which, not entered, refuses it).
    ASSERT_EQ(player.SetIndexPbStartParamListForTimeOffsetOnMemory(e.data(), offsets, areas, 3, &areas[0]), 0u);
    player.EventProcess(IndexPlayer::kCommand, IndexPlayer::kCmdEnterPbStandby, 0, 0, nullptr, 0);
    const UInt32 zero = 0;
    // The test makes up the successful answer itself. The player therefore reaches standby while
    // the sequence, which has no memory table, stays in its initial state.
    player.EventProcess(IndexPlayer::kFilterCallback, 0, 0, IndexPlayer::kCbEnterPbStandby, const_cast<UInt32*>(&zero), 4);
    player.EventProcess(IndexPlayer::kCommand, IndexPlayer::kCmdIndexPbStart, 0, 0, nullptr, 0);
    // The list can be read from the sequence even though it did not enter; index 1 carries offset
    // 500, and index 2 content 100 + 2 = 102.
    ASSERT_EQ(seq->GetIndexPbStartListNum(), 3u);
    ASSERT_NE(seq->GetIndexPbStartList(), nullptr);
    EXPECT_EQ(seq->GetIndexPbStartList()[1].timeOffset, 500u);
    EXPECT_EQ(seq->GetIndexPbStartList()[2].entryId.contentId, 102u);
    EXPECT_TRUE(seq->HasOptionParam()) << "the common area as the optional pair";

    testing::internal::CaptureStdout();
    player.PrintStateInfo();
    std::string state = testing::internal::GetCapturedStdout();
    EXPECT_NE(state.find("[PlayHSIndex] : # PlayHSIndex State Information\r\n"), std::string::npos) << state;
    EXPECT_NE(state.find("  : state[0.INIT]"), std::string::npos) << state << "(never entered: no memory table)";
    EXPECT_NE(state.find("# Player Movie Thumbnail Information"), std::string::npos) << state;
    EXPECT_STREQ(PlayHSIndex::GetStateName(2), "INDEX");
    // A number beyond the known states yields a printable word, so the state lines can format it
    // without a check.
    EXPECT_STREQ(PlayHSIndex::GetStateName(3), "unknown");
}

}  // namespace index_player_test
