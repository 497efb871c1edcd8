// The editor's queries of a content's files over registered contents: a still's head,
// profile record and stream summary; a movie's file totals over its member files with their
// state on the medium; a file's records from a start on, never written past the count.
#include <cstring>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_content_files_test {

class AviEditContentFiles : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        // the thumbnail picture file the profile query opens
        put("AVF_INFO/AVIN0001.INT", 512, "2009-03-05 00:00:00");
    }
    void TearDown() override {
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    uint32_t modified(qmf_AviEntryId entry) {
        uint32_t time = 0;
        EXPECT_EQ(avi_sdk_GetContentModificationTime(&owner_, entry, &time), 0u);
        return time;
    }
    // n records of the file's table, their times 1, 2, ..., written for the stamp; the entry
    // of the table made small first (the set's size would fill the case's index).
    void records(qmf_AviEntryId file, uint32_t n, uint32_t stamp, uint16_t value16) {
        uint32_t subEntries = 0, time = 100;
        ASSERT_EQ(avi_sdk_GetSubEntryCount(&owner_, file, &subEntries), 0u);
        qmf_AviEntryId table = 0;
        if (subEntries == 0) { ASSERT_EQ(avi_sdk_NewSubEntry(&owner_, file, &time, 0, 8, &table), 0u); }
        std::vector<avi_MarkRecord> made(n);
        for (uint32_t i = 0; i < n; ++i) made[i] = avi_MarkRecord{i + 1, 0, {1, 2, 3, 4}, 100 + i, 1};
        const uint8_t data[16] = {};
        ASSERT_EQ(avi_edit_AddMarks(editor_, file, 100, stamp, value16, data, n, made.data()), 0u);
    }
};

TEST_F(AviEditContentFiles, AStillsHeadProfileRecordAndStreamSummary) {
    const avi_StillDescription still{640, 480, 0x1000};
    avi_ContentRegInfo reg{};
    ASSERT_EQ(avi_edit_MakeStillRegInfo(editor_, &still, "\x02" "100MSDCF/DSC00001.JPG", &reg), 0u);
    ASSERT_NE(reg.profileId, 0u);
    add(0, 5, 7, "100MSDCF/DSC00001.JPG", 0, reg.profileId);
    const qmf_AviEntryId plain = add(0, 5, 8, "100MSDCF/DSC00002.JPG", 0, 0);
    const avi_ContentPosition first{1, 1}, second{1, 2};
    avi_ContentHead head{};
    avi_ProfileRecord profile{};
    avi_StreamSummary streams{};
    ASSERT_EQ(avi_edit_GetContentProfileInfo(editor_, 0, &first, &head, &profile, &streams), 0u);
    EXPECT_EQ(head.created.td, 540) << "local in the entry's zone";
    EXPECT_EQ(head.created.hour, 12u);
    EXPECT_EQ(head.created.second, 7u);
    EXPECT_EQ(head.modified.day, 5u);
    // the index's record of the profile, as the profile-information entry keeps it
    avi_ProfileRecord stored{};
    ASSERT_EQ(avi_sdk_GetProfileDataList(&owner_, info_, reg.profileId - 1u, 1, stored.words), 0u);
    EXPECT_EQ(std::memcmp(&profile, &stored, sizeof profile), 0);
    EXPECT_EQ(profile.words[AVI_PROFILE_CODEC_WORD], 0x4A504547u) << "'JPEG'";
    EXPECT_EQ(profile.words[AVI_PROFILE_VISUAL_SIZE_WORD], 0x028001E0u);
    // the summary of the profile's parts: their sizes with the length word before them
    uint32_t parts = 0, sizes = 0;
    if (stored.words[AVI_PROFILE_VIDEO_TAG_WORD] == AVI_PROFILE_VIDEO_TAG) {
        parts |= AVI_STREAM_VIDEO;
        sizes += stored.words[AVI_PROFILE_VIDEO_SIZE_WORD];
    }
    if (stored.words[AVI_PROFILE_AUDIO_TAG_WORD] == AVI_PROFILE_AUDIO_TAG) {
        parts |= AVI_STREAM_AUDIO;
        sizes += stored.words[AVI_PROFILE_AUDIO_SIZE_WORD];
    }
    ASSERT_NE(parts, 0u) << "a still's profile has its video part";
    EXPECT_EQ(streams.present, 1u);
    EXPECT_EQ(streams.length, sizes + 4);
    const uint8_t bytes[4] = {static_cast<uint8_t>((sizes + 4) >> 24), static_cast<uint8_t>((sizes + 4) >> 16),
                              static_cast<uint8_t>((sizes + 4) >> 8), static_cast<uint8_t>(sizes + 4)};
    EXPECT_EQ(std::memcmp(streams.lengthBytes, bytes, 4), 0) << "most significant first";
    EXPECT_EQ(streams.parts, parts);

    // a still without a profile: the record left cleared, no part
    std::memset(&profile, 0x5A, sizeof profile);
    ASSERT_EQ(avi_edit_GetContentProfileInfo(editor_, 0, &second, &head, &profile, &streams), 0u);
    EXPECT_EQ(profile.words[0], 0u);
    EXPECT_EQ(profile.words[23], 0u);
    EXPECT_EQ(streams.present, 0u);
    EXPECT_EQ(streams.length, 4u);
    EXPECT_EQ(streams.parts, 0u);

    (void)plain;
    const avi_ContentPosition none{1, 3};
    EXPECT_EQ(avi_edit_GetContentProfileInfo(editor_, 0, &none, &head, &profile, &streams), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetContentProfileInfo(editor_, 2, &first, &head, &profile, &streams), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetContentProfileInfo(editor_, 0, &first, nullptr, &profile, &streams), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetContentProfileInfo(nullptr, 0, &first, &head, &profile, &streams), AVI_ERR_NULL_HANDLE);
    avi_edit_SetState(editor_, 1);
    EXPECT_EQ(avi_edit_GetContentProfileInfo(editor_, 0, &first, &head, &profile, &streams), AVI_ERR_STATE);
    avi_edit_SetState(editor_, 0);
}

// An M2PS movie of three member files: the totals of the files whose tables carry their
// modification time, the first kept while they agree, the second summed; the file check
// finds the members' files absent.
TEST_F(AviEditContentFiles, AMoviesSummaryOverItsMemberFiles) {
    const qmf_AviEntryId movie = add(1, 5, 8, "PRG001.MOD", 90000);
    const std::vector<qmf_AviEntryId> files = scenes(movie, 3);
    records(files[0], 2, modified(files[0]), 5);
    records(files[1], 2, modified(files[1]), 7);
    records(files[2], 9, modified(files[2]) + 1, 11);  // written for another time: not counted
    const avi_ContentPosition at{1, 1};
    uint32_t state = 9;
    uint64_t first = 9, second = 9;
    ASSERT_EQ(avi_edit_GetContentSummary(editor_, 1, 0, &at, 0, 0, &state, &first, &second), 0u);
    EXPECT_EQ(first, 2u) << "the files agree";
    EXPECT_EQ(second, 12u);
    EXPECT_EQ(state, 9u) << "no check";
    ASSERT_EQ(avi_edit_GetContentSummary(editor_, 1, 0, &at, 2, 1, &state, &first, &second), 0u);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(second, 7u) << "member 2 alone";
    EXPECT_EQ(state, 2u) << "its file is not on the medium";
    ASSERT_EQ(avi_edit_GetContentSummary(editor_, 1, 0, &at, 3, 0, &state, &first, &second), 0u);
    EXPECT_EQ(first, 0u) << "no current table";
    EXPECT_EQ(second, 0u);
    records(files[1], 1, modified(files[1]), 7);  // three records now
    ASSERT_EQ(avi_edit_GetContentSummary(editor_, 1, 0, &at, 0, 1, &state, &first, &second), 0u);
    EXPECT_EQ(first, 0u) << "the files' totals differ";
    EXPECT_EQ(second, 12u);
    EXPECT_EQ(state, 2u);

    const struct {
        uint32_t category, member;
    } refused[] = {{0, 0}, {3, 0}, {1, 4}};
    for (const auto& c : refused) {
        state = 9;
        EXPECT_EQ(avi_edit_GetContentSummary(editor_, c.category, 0, &at, c.member, 1, &state, &first, &second),
                  AVI_ERR_RANGE)
            << c.category << " " << c.member;
        EXPECT_EQ(state, 2u) << "set before the checks";
    }
    // a member number for a content without members
    add(1, 5, 9, "PRG002.MOD", 90000);
    const avi_ContentPosition plain{1, 2};
    EXPECT_EQ(avi_edit_GetContentSummary(editor_, 1, 0, &plain, 1, 0, &state, &first, &second), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetContentSummary(editor_, 1, 0, &plain, 0, 0, &state, &first, &second), 0u);
    EXPECT_EQ(avi_edit_GetContentSummary(editor_, 1, 0, &at, 0, 1, nullptr, &first, &second), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetContentSummary(nullptr, 1, 0, &at, 0, 1, &state, &first, &second), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "a query breaks nothing";
}

// A file of ten records: the records from a start on, at most the count, none past the
// total; the buffer's count records cleared and nothing behind them written.
TEST_F(AviEditContentFiles, AFilesRecordsFromAStartNeverPastTheCountOrTheTotal) {
    const qmf_AviEntryId movie = add(1, 5, 8, "PRG001.MOD", 90000);
    records(movie, 10, modified(movie), 3);
    const avi_ContentPosition at{1, 1};
    constexpr uint8_t kGuard = 0xA5;
    const struct {
        uint32_t start, count, delivered, firstTime;
    } cases[] = {{9, 4, 2, 9}, {1, 4, 4, 1}, {10, 1, 1, 10}, {11, 4, 0, 0}, {12, 4, 0, 0}, {0xFFFFFFFF, 4, 0, 0},
                 {3, 0, 0, 0}};
    for (const auto& c : cases) {
        std::vector<avi_MarkRecord> buffer(c.count + 2);
        std::memset(buffer.data(), kGuard, buffer.size() * sizeof buffer[0]);
        uint32_t delivered = 9, total = 9;
        ASSERT_EQ(avi_edit_GetContentFileRecords(editor_, 1, 0, &at, 0, c.start, c.count, buffer.data(), &delivered,
                                                 &total),
                  0u)
            << c.start;
        EXPECT_EQ(delivered, c.delivered) << c.start;
        EXPECT_EQ(total, 10u) << c.start;
        if (c.delivered != 0) {
            EXPECT_EQ(buffer[0].timeLow, c.firstTime) << c.start;
            EXPECT_EQ(buffer[c.delivered - 1].timeLow, c.firstTime + c.delivered - 1) << c.start;
        }
        for (uint32_t i = c.delivered; i < c.count; ++i) EXPECT_EQ(buffer[i].timeLow, 0u) << c.start << ": cleared";
        const auto* guard = reinterpret_cast<const uint8_t*>(&buffer[c.count]);
        for (size_t b = 0; b < 2 * sizeof buffer[0]; ++b) ASSERT_EQ(guard[b], kGuard) << c.start << ": written behind";
    }
    // refused: a still's category, start 0, a member for a content without members
    avi_MarkRecord four[4];
    uint32_t delivered = 9, total = 9;
    const struct {
        uint32_t category, member, start;
    } refused[] = {{0, 0, 1}, {3, 0, 1}, {1, 0, 0}, {1, 1, 1}};
    for (const auto& c : refused) {
        std::memset(four, kGuard, sizeof four);
        EXPECT_EQ(avi_edit_GetContentFileRecords(editor_, c.category, 0, &at, c.member, c.start, 4, four, &delivered,
                                                 &total),
                  AVI_ERR_RANGE)
            << c.category << " " << c.member << " " << c.start;
        EXPECT_EQ(delivered, 0u);
        EXPECT_EQ(four[3].value8, 0u) << "the count's records cleared first";
    }
    // a content of members: member 0 names none of its files; a member without a table none
    const qmf_AviEntryId parts = add(1, 5, 9, "PRG002.MOD", 90000);
    scenes(parts, 2);
    const avi_ContentPosition withMemberFiles{1, 2};
    EXPECT_EQ(avi_edit_GetContentFileRecords(editor_, 1, 0, &withMemberFiles, 0, 1, 4, four, &delivered, &total),
              AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetContentFileRecords(editor_, 1, 0, &withMemberFiles, 3, 1, 4, four, &delivered, &total),
              AVI_ERR_RANGE);
    ASSERT_EQ(avi_edit_GetContentFileRecords(editor_, 1, 0, &withMemberFiles, 2, 1, 4, four, &delivered, &total), 0u);
    EXPECT_EQ(delivered, 0u);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(avi_edit_GetContentFileRecords(editor_, 1, 0, &at, 0, 1, 4, nullptr, &delivered, &total),
              AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetContentFileRecords(nullptr, 1, 0, &at, 0, 1, 4, four, &delivered, &total),
              AVI_ERR_NULL_HANDLE);
}

}  // namespace edit_content_files_test
