// The index player's start-parameter lists as its fills leave them, and the filter-id
// blocks its callbacks are sorted by.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mpr/player/index_player.h"
#include "mpr/player/play_hs_index.h"
#include "mpr/player/player_mcmd.h"

namespace index_player_test {

using Area = IndexPlayer::AreaInfo;

std::vector<MPR::EntryId> ids(UInt32 n) {
    std::vector<MPR::EntryId> v;
    for (UInt32 i = 0; i < n; ++i) v.push_back({0, 10 + i, 100 + i});
    return v;
}

TEST(IndexPlayerLists, FillsWriteWholeEntriesAndRefuseWhatDoesNotFit) {
    IndexPlayer player;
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
    const auto& list = player.GetIndexPbStartParamList();
    EXPECT_EQ(list.listNum, 8u);
    EXPECT_EQ(list.bCommonAreaInfo, 1u);
    EXPECT_EQ(list.commonAreaInfo.pPixelBufferArea, 0x12345678u);
    EXPECT_EQ(list.entry[7].regionId, 14u);
    EXPECT_EQ(list.entry[7].timeOffset, 7000u);
    EXPECT_EQ(list.entry[7].bRegionId, 1u);

    IndexPlayer::IndexPbStartParamList before;
    std::memcpy(&before, &list, sizeof before);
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
    EXPECT_EQ(list.commonAreaInfo.width, 640u) << "the old area stays";
    EXPECT_EQ(list.entry[4].faceId, 54u);
    EXPECT_EQ(list.entry[4].faceExtRateY, 40u);
    EXPECT_EQ(list.entry[4].btimeOffset, 0u);
    EXPECT_EQ(list.entry[4].timeOffset, 0u);
    for (UInt32 i = 5; i < 8; ++i) {
        EXPECT_EQ(std::memcmp(&list.entry[i], &before.entry[i], sizeof list.entry[i]), 0) << i;
    }

    ASSERT_EQ(player.SetIndexPbStartParamListForTimeOffset(e.data(), offsets.data(), regions.data(), 32, nullptr), 0u);
    EXPECT_EQ(list.entry[31].entryId.contentId, 131u) << "32 entries fit";
    EXPECT_EQ(player.SetIndexPbStartParamListForTimeOffset(nullptr, nullptr, nullptr, 0, &common), 0u);
    EXPECT_EQ(list.listNum, 0u);
    EXPECT_EQ(list.bCommonAreaInfo, 1u) << "the common area set by its pointer with no entry";
    EXPECT_EQ(list.entry[31].entryId.contentId, 131u);

    // The thumbnail maker's request: one entry, time offset 0, 160 x 120 in memory.
    const Area thumbnail{0x16000000, 160, 120};
    UInt64 zero = 0;
    ASSERT_EQ(player.SetIndexPbStartParamListForTimeOffsetOnMemory(e.data(), &zero, &thumbnail, 1, nullptr), 0u);
    const IndexPlayer::IndexPbStartParam& t = list.entry[0];
    EXPECT_EQ(t.bRegionId, 0u);
    EXPECT_EQ(t.regionId, 0u);
    EXPECT_EQ(t.areaInfo.pPixelBufferArea, 0x16000000u);
    EXPECT_EQ(t.areaInfo.width, 160u);
    EXPECT_EQ(t.areaInfo.height, 120u);
    EXPECT_EQ(t.btimeOffset, 1u);
    EXPECT_EQ(t.timeOffset, 0u);
    EXPECT_EQ(t.faceId, 0u);
    EXPECT_EQ(t.faceExtRateX, 0u);
    EXPECT_EQ(list.listNum, 1u);
    EXPECT_EQ(list.bCommonAreaInfo, 0u);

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
    EXPECT_EQ(list.listNum, 3u);

    struct Row {
        UInt32 id;
        bool b0, b1, b2, b3;
    };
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

// The player's events by their filter ids' blocks, the start command's copy of the list
// for the sequence, and the sequence's state lines.
TEST(IndexPlayerLists, EventsGoByTheirBlockAndTheStartHandsTheSequenceItsList) {
    IndexPlayer player;
    testing::internal::CaptureStdout();
    player.PrintStateInfo();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("PrintStateInfo(): no PlayHSIndex yet"), std::string::npos);
    player.EventProcess(IndexPlayer::kFilterCallback, 0, 0x10000001, 0, nullptr, 0);  // no sequence: dropped

    player.SetMMgrInfo(nullptr);
    PlayHSIndex* seq = player.GetSequence();
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->GetFilterIdBase(), 0x10000000u);
    EXPECT_EQ(seq->GetFilterIdMask(), 0xF0000000u);
    player.SetMMgrInfo(nullptr);
    EXPECT_EQ(player.GetSequence(), seq) << "one sequence a player";

    struct {
        UInt32 filterId;
        UInt32 sequenceEvents, ownEvents;
        bool illegal;
    } rows[] = {
        {0x10000001, 1, 0, false}, {0x1FFFFFFF, 2, 0, false}, {0x00000007, 2, 1, false},
        {0x0FFFFFFF, 2, 2, false}, {0x20000000, 2, 2, true},  {0x40000000, 2, 2, true},
    };
    for (const auto& row : rows) {
        testing::internal::CaptureStdout();
        player.EventProcess(IndexPlayer::kFilterCallback, 0, row.filterId, 0, nullptr, 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(seq->GetEventCount(), row.sequenceEvents) << std::hex << row.filterId;
        EXPECT_EQ(player.GetOwnEventCount(), row.ownEvents) << std::hex << row.filterId;
        EXPECT_EQ(out.find("[Player] : EventProcess(): filterId is Illegal Value\r\n") != std::string::npos, row.illegal)
            << std::hex << row.filterId << " " << out;
    }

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

    ASSERT_EQ(player.SetIndexPbStartParamListForTimeOffsetOnMemory(e.data(), offsets, areas, 3, &areas[0]), 0u);
    player.EventProcess(IndexPlayer::kCommand, IndexPlayer::kCmdIndexPbStart, 0, 0, nullptr, 0);
    ASSERT_EQ(seq->GetStartListNum(), 3u);
    EXPECT_EQ(seq->GetStartEntry(1).timeOffset, 500u);
    EXPECT_EQ(seq->GetStartEntry(2).entryId.contentId, 102u);
    EXPECT_TRUE(seq->HasCommonArea());
    ASSERT_EQ(player.SetIndexPbStartParamListForTimeOffsetOnMemory(e.data(), offsets, areas, 1, nullptr), 0u);
    EXPECT_EQ(seq->GetStartListNum(), 3u) << "the sequence keeps its copy until the next start";

    testing::internal::CaptureStdout();
    player.PrintStateInfo();
    std::string state = testing::internal::GetCapturedStdout();
    EXPECT_NE(state.find("[PlayHSIndex] : # PlayHSIndex State Information\r\n"), std::string::npos) << state;
    EXPECT_NE(state.find("m_state          : 1 (IDLE)"), std::string::npos) << state;
    EXPECT_NE(state.find("m_startListNum   : 3"), std::string::npos) << state;
    EXPECT_STREQ(PlayHSIndex::GetStateName(2), "INDEX");
    EXPECT_STREQ(PlayHSIndex::GetStateName(3), "unknown");
}

}  // namespace index_player_test
