// The setup of the editor's play-list edits on a sandbox index: M2PS movies of two days and
// two play lists of three and one items; each begin's checks of type, date folder, play list
// and position, the fields it leaves for the run step, the hand-over of contents and of
// ascending item lists into the work array, and the failures that break the editor.
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_play_list_edit_test {

// Each test drives one play-list edit through the editor: a begin records type, target and sources
// and moves the state to the edit's mode number, hand() then passes points into work_, and end()
// brings the editor back to idle. The tests read the result from the return code, the editor
// state, playListEditFields and work_, which the editor fills through its workArray pointer. A
// refusal (4119) leaves the state as it was, while an inconsistency moves it to 10 and the file
// state to NEED_FORMAT, so a test that goes on after one must call end() first.
class AviEditPlayListEdit : public AviContentCase {
protected:
    // Points name these movies by date folder and content number, both counted from 1: movies_[0]
    // to movies_[2] are {1,1} to {1,3}, and movies_[3] is {2,1}. Only type 1 gets play lists here,
    // and the expected refusals depend on their lengths of three and one.
    void SetUp() override {
        AviContentCase::SetUp();
        for (uint8_t s = 0; s < 3; ++s) movies_.push_back(add(1, 5, s, "100ANV01/MAH00001.MPG"));
        movies_.push_back(add(1, 6, 0, "100ANV01/MAH00004.MPG"));
        playLists(1, {{movies_[0], movies_[1], movies_[2]}, {movies_[3]}});
        editor_->workArray = work_;
        editor_->workArrayWords = kCapacity;
    }
    // The work array belongs to the fixture, so the editor's pointer and length are withdrawn
    // while the editor can still be reached, before the base tears down.
    void TearDown() override {
        editor_->workArray = nullptr;
        editor_->workArrayWords = 0;
        AviContentCase::TearDown();
    }
    // The state is forced to idle first so that this also works after a refused begin or a broken
    // editor. The file state is put back as well, since a break leaves it at NEED_FORMAT. An
    // ASSERT here returns only from this helper, not from the calling test.
    void end() {
        avi_edit_SetState(editor_, 0);
        ASSERT_EQ(avi_edit_EndPlayListEdit(editor_), 0u);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
    }
    uint32_t field(uint32_t index) const { return editor_->playListEditFields[index]; }
    // A batch of points (none: a batch of 0 at a point no one reads).
    uint32_t hand(std::vector<avi_ContentPosition> points) {
        // An empty vector's data() may be null, and a null pointer is refused even with a count of
        // 0, so an empty batch needs the address of a real point.
        const avi_ContentPosition none{};
        return avi_edit_SetPlayListEditTargetContents(editor_, uint32_t(points.size()),
                                                      points.empty() ? &none : points.data());
    }
    // The accessor's file state, which the editor holds.
    uint32_t fileState() const { return editor_->head.pFileState->GetState(); }
    // Small enough to be filled by a few points: three collected and two more fit exactly, three
    // more do not.
    static constexpr uint32_t kCapacity = 5;
    uint32_t work_[kCapacity] = {};
    std::vector<qmf_AviEntryId> movies_;
};

// The expected limits follow from the fixture: an insert or move position may be one past the last
// item, so list 1 with three items takes 1 to 4 and list 2 with one item takes 1 and 2.
TEST_F(AviEditPlayListEdit, BeginsCheckTypeDateFolderPlayListAndPosition) {
    // The table below rests on two date folders and two play lists; if either count differed, its
    // refusals would mean something else.
    uint32_t dates = 0, lists = 0;
    ASSERT_EQ(avi_edit_GetFolderCount(editor_, 1, 0, &dates), 0u);
    ASSERT_EQ(avi_edit_GetFolderCount(editor_, 1, 1, &lists), 0u);
    ASSERT_EQ(dates, 2u);
    ASSERT_EQ(lists, 2u);
    // mode (1 list, 3 date, 4 all, 8 move), type, date index, target, result
    struct {
        // The date is passed on only in mode 3, where 1 and 2 exist and 0 and 3 are refused. The
        // row {4, 1, 0, {2, 9}} fails because list 2 ends at position 2. Type 2 with target {1, 1}
        // fails although begins without a target accept that type, as the fixture has no play list
        // of it.
        uint32_t mode, type, date;
        avi_ContentPosition target;
        uint32_t result;
    } cases[] = {
        {1, 1, 0, {1, 1}, 0},    {1, 1, 0, {1, 4}, 0},    {1, 1, 0, {1, 5}, 4119}, {1, 1, 0, {1, 0}, 4119},
        {1, 1, 0, {0, 1}, 4119}, {1, 1, 0, {3, 1}, 4119}, {1, 1, 0, {2, 2}, 0},    {1, 1, 0, {2, 3}, 4119},
        {1, 0, 0, {1, 1}, 4119}, {1, 3, 0, {1, 1}, 4119}, {3, 1, 1, {1, 1}, 0},    {3, 1, 2, {2, 2}, 0},
        {3, 1, 0, {1, 1}, 4119}, {3, 1, 3, {1, 1}, 4119}, {3, 1, 1, {1, 5}, 4119}, {4, 1, 0, {1, 2}, 0},
        {4, 1, 0, {2, 9}, 4119}, {4, 2, 0, {1, 1}, 4119}, {8, 1, 0, {2, 1}, 0},    {8, 1, 0, {1, 6}, 4119},
        {8, 0, 0, {1, 1}, 4119},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.mode) + "/" + std::to_string(c.type) + "/" + std::to_string(c.date) +
                                 " {" + std::to_string(c.target.dateNumber) + "," +
                                 std::to_string(c.target.contentNumber) + "}";
        // A leftover value that the begin has to wipe, whether it accepts or refuses.
        work_[2] = 0xABCD;
        uint32_t r = 0;
        switch (c.mode) {
            case 1: r = avi_edit_BeginPlayListEditForInsertList(editor_, c.type, &c.target); break;
            case 3: r = avi_edit_BeginPlayListEditForInsertDate(editor_, c.type, c.date, &c.target); break;
            case 4: r = avi_edit_BeginPlayListEditForInsertAll(editor_, c.type, &c.target); break;
            default: r = avi_edit_BeginPlayListEditForMoveList(editor_, c.type, &c.target); break;
        }
        EXPECT_EQ(r, c.result) << what;
        EXPECT_EQ(avi_edit_GetState(editor_), c.result == 0 ? c.mode : 0u) << what << ": a refusal leaves it idle";
        EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NORMAL}) << what;
        // the fields are stored before the checks, the point list cleared
        EXPECT_EQ(work_[2], 0u) << what;
        EXPECT_EQ(editor_->playListEditMode, c.mode) << what;
        EXPECT_EQ(editor_->playListType, c.type) << what;
        EXPECT_EQ(field(AVI_PLEDIT_FOLDER), c.target.dateNumber) << what;
        EXPECT_EQ(field(AVI_PLEDIT_POSITION), c.target.contentNumber) << what;
        // Mode 3 starts at the given date and mode 4 at the first one, both from content 1; list
        // and move edits take their sources from points, so both fields stay 0. A refused date is
        // stored too: 3/1/3 leaves 3 here.
        EXPECT_EQ(field(AVI_PLEDIT_SOURCE_DATE), c.mode == 3 ? c.date : c.mode == 4 ? 1u : 0u) << what;
        EXPECT_EQ(field(AVI_PLEDIT_SOURCE_CONTENT), c.mode == 3 || c.mode == 4 ? 1u : 0u) << what;
        EXPECT_EQ(field(AVI_PLEDIT_COLLECTED), 0u) << what;
        EXPECT_EQ(field(AVI_PLEDIT_NEXT_POINT), 0u) << what;
        end();
    }
    EXPECT_EQ(avi_edit_BeginPlayListEditForInsertList(editor_, 1, nullptr), 4119u) << "no target";
    EXPECT_EQ(avi_edit_BeginPlayListEditForInsertDate(editor_, 1, 1, nullptr), 4119u);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    // without a position: the target comes with the points
    ASSERT_EQ(avi_edit_BeginPlayListEditForRemoveList(editor_, 2), 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 5u);
    EXPECT_EQ(editor_->playListType, 2u);
    for (uint32_t f : editor_->playListEditFields) EXPECT_EQ(f, 0u);
    EXPECT_EQ(avi_edit_BeginPlayListEditForEmptyAll(editor_, 1), 4102u) << "an edit is open";
    end();
    ASSERT_EQ(avi_edit_BeginPlayListEditForEmptyAll(editor_, 1), 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 7u);
    end();
    EXPECT_EQ(avi_edit_BeginPlayListEditForEmptyAll(editor_, 0), 4119u);
    EXPECT_EQ(avi_edit_BeginPlayListEditForRemoveList(editor_, 3), 4119u);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    // The null editor is answered before the null target, which alone would give 4119.
    EXPECT_EQ(avi_edit_BeginPlayListEditForInsertAll(nullptr, 1, nullptr), 4105u);
}

// With the true count of two, target {3,1} is a plain refusal. Raising the cached count to 3 lets
// it past that check, so the failure comes from reading the index instead, and that breaks the
// editor.
TEST_F(AviEditPlayListEdit, AReadFailingInTheBeginBreaksTheEditor) {
    // the cache counts a third play list the index does not hold
    avi_cache_SetPlaylistNum(editor_->values.pEntryCache, 1, 3);
    const avi_ContentPosition target{3, 1};
    const uint32_t r = avi_edit_BeginPlayListEditForInsertList(editor_, 1, &target);
    EXPECT_NE(r, 0u);
    EXPECT_NE(r, 4119u);
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NEED_FORMAT});
    uint32_t n = 0;
    EXPECT_EQ(avi_edit_GetFolderCount(editor_, 1, 1, &n), 4102u) << "nothing runs on a broken editor";
}

// An insert edit stores entry ids, not numbers: {2,1} becomes movies_[3] in slot 0 and {1,3}
// becomes movies_[2] in slot 1. Later batches continue at the collected count.
TEST_F(AviEditPlayListEdit, InsertListTakesContentsAsEntriesUpToTheLength) {
    const avi_ContentPosition target{1, 4};
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertList(editor_, 1, &target), 0u);
    ASSERT_EQ(hand({{2, 1}, {1, 3}}), 0u);
    EXPECT_EQ(work_[0], movies_[3]);
    EXPECT_EQ(work_[1], movies_[2]);
    EXPECT_EQ(field(AVI_PLEDIT_COLLECTED), 2u);
    EXPECT_EQ(field(AVI_PLEDIT_NEXT_POINT), 1u);
    ASSERT_EQ(hand({}), 0u) << "no points";
    ASSERT_EQ(hand({{1, 1}}), 0u) << "no order asked of contents";
    EXPECT_EQ(work_[2], movies_[0]);
    EXPECT_EQ(field(AVI_PLEDIT_NEXT_POINT), 1u) << "kept once set";
    EXPECT_EQ(hand({{1, 2}, {3, 1}}), 4119u) << "no such date folder";
    EXPECT_EQ(field(AVI_PLEDIT_COLLECTED), 3u) << "the batch is not counted";
    EXPECT_EQ(avi_edit_GetState(editor_), 1u) << "a refusal keeps the edit";
    // The refused batch may have left its first point in slot 3, the next one to fill. It is
    // cleared so that the following calls start from an empty slot.
    work_[3] = 0;
    // Three are collected already, so three more would make 6 against a length of 5; the whole
    // batch is turned down before its first point is stored.
    EXPECT_EQ(hand({{1, 1}, {1, 2}, {1, 3}}), 4119u) << "Overflow Max Edit Count";
    EXPECT_EQ(work_[4], 0u) << "nothing of the batch stored";
    ASSERT_EQ(hand({{1, 2}, {1, 3}}), 0u) << "up to the length";
    EXPECT_EQ(field(AVI_PLEDIT_COLLECTED), kCapacity);
    EXPECT_EQ(avi_edit_SetPlayListEditTargetContents(editor_, 0, nullptr), 4119u) << "Param is NULL";
    EXPECT_EQ(avi_edit_GetState(editor_), 1u);
}

// Remove and move edits store the item numbers themselves, so a slot of 0 is empty. Points are
// checked and stored one by one but counted only when the whole batch passes: {1,2}, {1,2} leaves
// 2 in slot 0 with a collected count of 0.
TEST_F(AviEditPlayListEdit, RemoveAndMoveListsAreAscendingItemsOfOnePlayList) {
    // mode, batches, the result of the last batch, the slots after it, the count collected
    struct {
        uint32_t mode;
        std::vector<std::vector<avi_ContentPosition>> batches;
        uint32_t result;
        std::vector<uint32_t> slots;
        uint32_t collected;
    } cases[] = {
        {5, {{{1, 1}, {1, 3}}}, 0, {1, 3, 0}, 2},
        {5, {{{2, 1}}}, 0, {1, 0}, 1},
        {5, {{{1, 1}}, {{1, 2}, {1, 3}}}, 0, {1, 2, 3}, 3},
        {5, {{{1, 2}}, {{1, 2}}}, 4119, {2, 0}, 1},            // not above the last stored
        {5, {{{1, 2}}, {{1, 1}}}, 4119, {2, 0}, 1},
        {5, {{{1, 2}, {1, 2}}}, 4119, {2, 0}, 0},              // equal items; the first stays, uncounted
        {5, {{{1, 1}}, {{2, 2}}}, 4119, {1, 0}, 1},            // Deferent Play List Id Appear
        {5, {{{0, 1}}}, 4119, {0}, 0},
        {5, {{{3, 1}}}, 4119, {0}, 0},
        {5, {{{1, 4}}}, 4119, {0}, 0},                         // beyond the items
        {5, {{{2, 1}, {2, 2}}}, 4119, {1, 0}, 0},
        {5, {{{1, 0}}}, 4119, {0}, 0},
        {8, {{{1, 2}, {1, 3}}}, 0, {2, 3}, 2},
        {8, {{{2, 1}}}, 4119, {0}, 0},                         // the first point names the begin's list too
        {8, {{{1, 3}}, {{1, 3}}}, 4119, {3, 0}, 1},
    };
    for (const auto& c : cases) {
        const avi_ContentPosition target{1, 1};
        if (c.mode == 5)
            ASSERT_EQ(avi_edit_BeginPlayListEditForRemoveList(editor_, 1), 0u);
        else
            ASSERT_EQ(avi_edit_BeginPlayListEditForMoveList(editor_, 1, &target), 0u);
        uint32_t r = 0;
        // Only the last batch's result is kept; the earlier batches show through the slots and the
        // collected count.
        for (const auto& batch : c.batches) r = hand(batch);
        const std::string what = std::to_string(c.mode) + " first " + std::to_string(c.batches[0][0].dateNumber) + "," +
                                 std::to_string(c.batches[0][0].contentNumber) + " batches " +
                                 std::to_string(c.batches.size());
        EXPECT_EQ(r, c.result) << what;
        for (size_t i = 0; i < c.slots.size(); ++i) EXPECT_EQ(work_[i], c.slots[i]) << what << " slot " << i;
        EXPECT_EQ(field(AVI_PLEDIT_COLLECTED), c.collected) << what;
        EXPECT_EQ(avi_edit_GetState(editor_), c.mode) << what << ": a refusal keeps the edit";
        // A remove begins without a play list and takes it from its first point; a move already
        // has it from the begin's target.
        if (c.mode == 5 && c.result == 0) { EXPECT_EQ(field(AVI_PLEDIT_FOLDER), c.batches[0][0].dateNumber) << what; }
        end();
    }
}

TEST_F(AviEditPlayListEdit, AnInconsistentHandOverBreaksTheEditor) {
    // a point left in its slot by a refused batch is found there by the next hand-over
    ASSERT_EQ(avi_edit_BeginPlayListEditForRemoveList(editor_, 1), 0u);
    // The first point stays in slot 0 while the count stays 0, so the next batch would start at a
    // slot already in use.
    ASSERT_EQ(hand({{1, 1}, {1, 1}}), 4119u);
    EXPECT_EQ(hand({{1, 2}}), 4114u) << "Additional Point is invalid";
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NEED_FORMAT});
    end();
    // an edit whose mode takes no points
    ASSERT_EQ(avi_edit_BeginPlayListEditForRemoveList(editor_, 1), 0u);
    // The state is still 5, so the gate lets the points through and the mode itself has to be
    // rejected; changing the state instead would give only 4102.
    editor_->playListEditMode = 4;
    EXPECT_EQ(hand({{1, 1}}), 4114u) << "Status Check Error";
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    end();
    // the gate refuses points in modes 3, 4 and 7, and idle
    const avi_ContentPosition target{1, 1};
    // A refusal at the gate does not break the editor, unlike the two failures above.
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertDate(editor_, 1, 1, &target), 0u);
    EXPECT_EQ(hand({{1, 1}}), 4102u);
    end();
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertAll(editor_, 1, &target), 0u);
    EXPECT_EQ(hand({{1, 1}}), 4102u);
    end();
    ASSERT_EQ(avi_edit_BeginPlayListEditForEmptyAll(editor_, 2), 0u);
    EXPECT_EQ(hand({{1, 1}}), 4102u);
    EXPECT_EQ(avi_edit_GetState(editor_), 7u);
    end();
    EXPECT_EQ(hand({{1, 1}}), 4102u);
    EXPECT_EQ(avi_edit_SetPlayListEditTargetContents(nullptr, 0, nullptr), 4105u);
}

// Kind 4 is given six play lists in the cache alone, so reading 6 back shows that the count does
// not come from the index. For kind 1, selector 0 counts date folders and selector 1 play lists.
TEST_F(AviEditPlayListEdit, FolderCountsAreTheEntryCachesByKindAndSelector) {
    avi_EntryCache* cache = editor_->values.pEntryCache;
    avi_cache_SetPlaylistNum(cache, 4, 6);
    struct {
        uint32_t kind, selector, result, count;
    } cases[] = {
        {1, 0, 0, 2}, {1, 1, 0, 2}, {0, 0, 0, 0}, {4, 1, 0, 6}, {5, 0, 0, 0}, {6, 0, 4119, 0}, {1, 2, 4119, 0},
    };
    for (const auto& c : cases) {
        // A start value that no case expects, so a 0 proves the call wrote it, on a refused kind
        // or selector too.
        uint32_t count = 99;
        EXPECT_EQ(avi_edit_GetFolderCount(editor_, c.kind, c.selector, &count), c.result) << c.kind << " " << c.selector;
        EXPECT_EQ(count, c.count) << c.kind << " " << c.selector;
    }
    avi_edit_SetState(editor_, 5);
    uint32_t count = 0;
    EXPECT_EQ(avi_edit_GetFolderCount(editor_, 1, 1, &count), 0u) << "in any state but the broken one";
    avi_edit_SetState(editor_, 0);
    EXPECT_EQ(avi_edit_GetFolderCount(editor_, 1, 1, nullptr), 4119u);
    EXPECT_EQ(avi_edit_GetFolderCount(nullptr, 1, 1, &count), 4105u);
}

}  // namespace edit_play_list_edit_test
