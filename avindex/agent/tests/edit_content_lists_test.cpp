// The editor's lists over a kind's date folders on registered movies: the content count of
// each date folder from one on and the duration of each content from an access path on across
// the date folders, each up to its capacity, with the refusals of kinds, flags, selectors and
// positions, and the cancel request that stops them.
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_content_lists_test {

// Both lists are read against one fixed set of nine movies. SetUp adds them day by day, so a
// position's index in movies_ is the sum of the earlier days' counts plus its content number less
// one: {3, 3} is 1 + 2 + 2 = 5. Changing the days or their counts shifts the expected rows of the
// tests below.
class AviEditContentLists : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
        // Five days of movies: 1, 2, 3, 1 and 2 of them, each with its own duration.
        const uint32_t perDay[5] = {1, 2, 3, 1, 2};
        // The size is read before the push, so the durations passed run 90000, 180000, ... up to
        // 810000 for the ninth. No two are equal, which lets a list that starts at the wrong movie
        // or skips one show up.
        for (uint8_t day = 1; day <= 5; ++day)
            for (uint8_t k = 0; k < perDay[day - 1]; ++k)
                movies_.push_back(add(1, day, k, "PRIVATE/M0001.MPG", static_cast<uint32_t>(90000 * (movies_.size() + 1))));
    }
    // The file manager is reached through editor_, so it is closed before the base fixture's own
    // teardown.
    void TearDown() override {
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    // The duration by the single-content query, the reference for the list. If that query fails
    // without writing, 0 comes back and the caller's non-zero check fails too.
    uint32_t ms(qmf_AviEntryId content) {
        uint32_t value = 0;
        uint8_t overflow = 0;
        EXPECT_EQ(avi_edit_GetContentDuration(editor_, content, &value, &overflow), 0u);
        return value;
    }
    std::vector<qmf_AviEntryId> movies_;
};

TEST_F(AviEditContentLists, EachDateFoldersCountFromTheFirstUpToTheCapacity) {
    struct Row {
        uint32_t first, capacity;
        std::vector<uint32_t> counts;
    } rows[] = {
        {3, 10, {3, 1, 2}}, {1, 2, {1, 2}}, {5, 1, {2}}, {1, 5, {1, 2, 3, 1, 2}},
    };
    for (const Row& row : rows) {
        uint32_t counts[10] = {}, written = 9;
        ASSERT_EQ(avi_edit_GetDateContentsCountList(editor_, 1, 0, row.first, row.capacity, counts, &written), 0u)
            << row.first;
        // Asserted, since written bounds the loop that indexes row.counts; a larger value would
        // read past the vector.
        ASSERT_EQ(written, row.counts.size()) << row.first;
        for (uint32_t i = 0; i < written; ++i) EXPECT_EQ(counts[i], row.counts[i]) << row.first << ":" << i;
    }
    uint32_t counts[4] = {}, written = 9;
    // Date folder 9 does not exist, yet the call succeeds: with no capacity the start is not
    // refused, whereas 6 with capacity 4 is.
    EXPECT_EQ(avi_edit_GetDateContentsCountList(editor_, 1, 0, 9, 0, counts, &written), 0u) << "capacity 0";
    EXPECT_EQ(written, 0u);
    struct Refused {
        uint32_t kind;
        uint8_t flag;
        uint32_t first;
    } refused[] = {{1, 0, 0}, {1, 0, 6}, {6, 0, 1}, {1, 1, 1}, {0, 0, 1}};
    for (const Refused& r : refused)
        EXPECT_EQ(avi_edit_GetDateContentsCountList(editor_, r.kind, r.flag, r.first, 4, counts, &written), AVI_ERR_RANGE)
            << r.kind << "," << int(r.flag) << "," << r.first;
    EXPECT_EQ(avi_edit_GetDateContentsCountList(nullptr, 1, 0, 1, 4, counts, &written), AVI_ERR_NULL_HANDLE);
    // A missing count pointer has its own code, not the range error of the refusals above.
    EXPECT_EQ(avi_edit_GetDateContentsCountList(editor_, 1, 0, 1, 4, counts, nullptr), AVI_ERR_INTERNAL);
}

TEST_F(AviEditContentLists, DurationsRunFromThePathAcrossTheDateFolders) {
    struct Row {
        avi_ContentPosition from;
        uint32_t capacity;
        // {2, 2} is index 2, and four from there are the last two movies of day 2's successors'
        // run: indices 2 to 5, ending with day 3. {3, 3} with capacity 2 crosses from day 3 into
        // day 4.
        uint32_t firstIndex, count;  // into the movies in order
    } rows[] = {
        {{2, 2}, 4, 2, 4}, {{1, 1}, 20, 0, 9}, {{5, 2}, 3, 8, 1}, {{3, 3}, 2, 5, 2},
    };
    for (const Row& row : rows) {
        // Preset to 99, not 9, because the row from {1, 1} truly delivers nine.
        uint32_t durations[20] = {}, written = 99;
        ASSERT_EQ(avi_edit_GetContentDurations(editor_, 1, 0, &row.from, row.capacity, durations, &written), 0u)
            << row.from.dateNumber << "/" << row.from.contentNumber;
        ASSERT_EQ(written, row.count);
        for (uint32_t i = 0; i < written; ++i) {
            EXPECT_EQ(durations[i], ms(movies_[row.firstIndex + i])) << i;
            EXPECT_NE(durations[i], 0u);
        }
    }
    uint32_t durations[4] = {}, written = 9;
    const avi_ContentPosition first{1, 1};
    // In turn: past day 1's single movie, past the last date folder, and a zero in each of the two
    // numbers, which count from 1.
    const avi_ContentPosition refused[] = {{1, 2}, {6, 1}, {0, 1}, {2, 0}};
    for (const avi_ContentPosition& at : refused)
        EXPECT_EQ(avi_edit_GetContentDurations(editor_, 1, 0, &at, 4, durations, &written), AVI_ERR_RANGE)
            << at.dateNumber << "/" << at.contentNumber;
    EXPECT_EQ(avi_edit_GetContentDurations(editor_, 1, 1, &first, 4, durations, &written), AVI_ERR_RANGE)
        << "the play lists' side";
    EXPECT_EQ(avi_edit_GetContentDurations(editor_, 0, 0, &first, 4, durations, &written), AVI_ERR_RANGE)
        << "a still has no duration list";
    EXPECT_EQ(avi_edit_GetContentDurations(editor_, 1, 0, &first, 0, durations, &written), 0u);
    EXPECT_EQ(written, 0u);
}

TEST_F(AviEditContentLists, TheCancelRequestStopsBothLists) {
    ASSERT_EQ(avi_edit_SetCancelRequest(editor_), 0u);
    uint32_t values[8] = {}, written = 9;
    const avi_ContentPosition first{1, 1};
    EXPECT_EQ(avi_edit_GetContentDurations(editor_, 1, 0, &first, 8, values, &written), AVI_ERR_CANCELLED);
    EXPECT_EQ(written, 0u);
    // The request is still set after the first list was stopped by it; it holds until cleared.
    EXPECT_EQ(avi_edit_GetDateContentsCountList(editor_, 1, 0, 1, 8, values, &written), AVI_ERR_CANCELLED);
    EXPECT_EQ(written, 0u);
    ASSERT_EQ(avi_edit_ClearCancelRequest(editor_), 0u);
    EXPECT_EQ(avi_edit_GetDateContentsCountList(editor_, 1, 0, 1, 8, values, &written), 0u);
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "no list changes the editor";
}

}  // namespace edit_content_lists_test
