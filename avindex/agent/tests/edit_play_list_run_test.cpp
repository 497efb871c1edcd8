// The run step of the editor's play-list edits on a sandbox index: M2PS movies of two days
// (their files on the medium, one missing) and the type's play lists as each case lays them
// out; the list modes' batches (insertion behind the items inserted, removal and moves with
// the points behind a batch corrected), the insertion of a date folder's or all contents
// from a source position, the emptying of every play list, the item limit, and the
// refusals that keep the edit and the failures that break the editor.
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_play_list_run_test {

using Items = std::vector<qmf_AviEntryId>;

class AviEditPlayListRun : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        std::strcpy(editor_->head.prefix, medium_.c_str());
        // day 5: a, b (its file missing), c, f; day 6: d, e
        a_ = movie("MAH00001.MPG", 5, 0);
        b_ = movie("MAH00002.MPG", 5, 1, false);
        c_ = movie("MAH00003.MPG", 5, 2);
        f_ = movie("MAH00006.MPG", 5, 3);
        d_ = movie("MAH00004.MPG", 6, 0);
        e_ = movie("MAH00005.MPG", 6, 1);
        editor_->workArray = work_;
        editor_->workArrayWords = kCapacity;
    }
    void TearDown() override {
        editor_->workArray = nullptr;
        editor_->workArrayWords = 0;
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path(medium_), ec);
        AviContentCase::TearDown();
    }
    // A movie registered with its file under MP_ROOT in the size and modification time the
    // registration records (10:00:second UTC of the day), or without its file.
    qmf_AviEntryId movie(const std::string& name, uint8_t day, uint8_t second, bool withFile = true) {
        const std::string relName = "100ANV01/" + name;
        if (withFile) {
            const std::string host = sys::host_path(medium_ + "/MP_ROOT/" + relName, true);
            std::ofstream(host).close();
            std::filesystem::resize_file(host, kRecordedSize);
            std::tm tm{};
            tm.tm_year = 2009 - 1900;
            tm.tm_mon = 2;
            tm.tm_mday = day;
            tm.tm_hour = 10;
            tm.tm_sec = second;
            const time_t t = timegm(&tm);
            const timespec times[2] = {{t, 0}, {t, 0}};
            EXPECT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
        }
        return add(1, day, second, relName.c_str());
    }
    Items items(qmf_AviEntryId playList) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryCount(index(), playList, &n), 0u);
        Items got(n);
        if (n > 0) { EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryList(index(), playList, 0, n, got.data()), 0u); }
        return got;
    }
    // A play list's items replaced by the ones given.
    void refill(qmf_AviEntryId playList, const Items& with) {
        for (size_t n = items(playList).size(); n > 0; --n)
            ASSERT_EQ(qmf_AviApi_DeletePlayListItemEntryAt(index(), playList, 2, 0), 0u);
        for (qmf_AviEntryId item : with) ASSERT_EQ(qmf_AviApi_AppendPlayListItemEntry(index(), playList, 2, item), 0u);
    }
    struct Step {
        uint32_t result, done, visited;
    };
    Step run(uint32_t n) {
        Step s{0, 99, 99};
        s.result = avi_edit_RunPlayListEdit(editor_, n, &kWhen, &s.done, &s.visited);
        return s;
    }
    uint32_t hand(std::vector<avi_ContentPosition> points) {
        return avi_edit_SetPlayListEditTargetContents(editor_, uint32_t(points.size()), points.data());
    }
    void end() {
        if (avi_edit_GetState(editor_) == 10) avi_edit_SetState(editor_, 0);
        ASSERT_EQ(avi_edit_EndPlayListEdit(editor_), 0u);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    }
    uint32_t field(uint32_t index) const { return editor_->playListEditFields[index]; }
    uint32_t fileState() const { return editor_->head.pFileState->GetState(); }
    uint32_t cachedItems() { return avi_cache_GetPlaylistContentNum(editor_->values.pEntryCache, 1); }
    // The step recorded the edit at its date-time.
    void recorded(const std::string& what) {
        uint32_t seconds = 0;
        ASSERT_EQ(avi_lib_LocalDateTimeToSec(&kWhen, &seconds), 0u);
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH) << what;
        EXPECT_EQ(editor_->values.modifyTime, seconds) << what;
        EXPECT_EQ(editor_->values.modifyTzOffset, kWhen.td) << what;
    }
    static constexpr uint64_t kRecordedSize = 0x100000200ull;  // the data size registration records
    static constexpr avi_DateTime kWhen{-60, 2010, 4, 7, 8, 9, 10};
    static constexpr uint32_t kCapacity = 8;
    uint32_t work_[kCapacity] = {};
    const std::string medium_ = "/aviplrun";
    qmf_AviEntryId a_ = 0, b_ = 0, c_ = 0, d_ = 0, e_ = 0, f_ = 0;
};

TEST_F(AviEditPlayListRun, InsertListRunsInBatchesBehindTheItemsInserted) {
    const Items lists = playLists(1, {{a_, b_, c_, f_, d_}, {e_}});
    const avi_ContentPosition target{1, 2};
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertList(editor_, 1, &target), 0u);
    ASSERT_EQ(hand({{2, 2}, {1, 4}, {1, 1}}), 0u);  // e, f, a
    Step s = run(2);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(s.done, 2u);
    EXPECT_EQ(s.visited, 2u);
    EXPECT_EQ(items(lists[0]), (Items{a_, e_, f_, b_, c_, f_, d_})) << "at positions 2 and 3";
    EXPECT_EQ(field(AVI_PLEDIT_POSITION), 4u);
    EXPECT_EQ(field(AVI_PLEDIT_NEXT_POINT), 3u);
    EXPECT_EQ(work_[0], 0u);
    EXPECT_EQ(work_[1], 0u);
    EXPECT_EQ(work_[2], a_);
    EXPECT_EQ(avi_edit_GetState(editor_), 2u) << "no more points taken";
    EXPECT_EQ(editor_->playListEditMode, 2u);
    EXPECT_EQ(hand({{1, 2}}), 4102u);
    EXPECT_EQ(cachedItems(), 7u) << "play list 1's count refreshed";
    recorded("insert list");
    s = run(2);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(s.done, 1u);
    EXPECT_EQ(items(lists[0]), (Items{a_, e_, f_, a_, b_, c_, f_, d_}));
    s = run(2);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(s.done, 0u) << "run through";
    EXPECT_EQ(s.visited, 0u);
    end();
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    // one behind the last item appends; the second play list's count is not cached
    const avi_ContentPosition behind{2, 2};
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertList(editor_, 1, &behind), 0u);
    ASSERT_EQ(hand({{1, 1}}), 0u);
    s = run(5);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(s.done, 1u);
    EXPECT_EQ(items(lists[1]), (Items{e_, a_}));
    EXPECT_EQ(cachedItems(), 8u) << "play list 1's";
    end();
    // a step of 0 points does nothing and leaves the points
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertList(editor_, 1, &behind), 0u);
    ASSERT_EQ(hand({{1, 1}}), 0u);
    s = run(0);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(s.done, 0u);
    EXPECT_EQ(work_[0], a_);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    end();
}

TEST_F(AviEditPlayListRun, APlayListTakesItsTypesLimitAndNoMore) {
    const Items lists = playLists(1, {Items(99, a_)});
    const avi_ContentPosition target{1, 100};
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertList(editor_, 1, &target), 0u);
    ASSERT_EQ(hand({{1, 2}, {1, 3}}), 0u);
    Step s = run(1);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(items(lists[0]).size(), 100u);
    s = run(1);
    EXPECT_EQ(s.result, 4130u);
    EXPECT_EQ(s.done, 0u);
    EXPECT_EQ(items(lists[0]).size(), 100u);
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NEED_FORMAT});
    end();
    // a type the editor does not support takes nothing
    editor_->head.contSupport[1] = 0;
    const avi_ContentPosition front{1, 1};
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertList(editor_, 1, &front), 0u);
    ASSERT_EQ(hand({{1, 1}}), 0u);
    EXPECT_EQ(run(1).result, 4130u);
    end();
    editor_->head.contSupport[1] = 1;
    // the worker alone: a position two behind the last item, and its gate
    const qmf_AviEntryId one[1] = {c_};
    avi_edit_SetState(editor_, 2);
    EXPECT_EQ(avi_edit_InsertPlayListItems(editor_, 1, 1, 102, 1, one, &kWhen), 4119u);
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NEED_ORIGINAL_RESTORE});
    end();
    EXPECT_EQ(avi_edit_InsertPlayListItems(editor_, 1, 1, 1, 1, one, &kWhen), 4102u) << "only while an edit runs";
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
}

TEST_F(AviEditPlayListRun, RemoveListTakesTheItemsAndLowersThePointsBehind) {
    // points, step limit, the items left after each step, the point slots after the first
    struct {
        std::vector<avi_ContentPosition> points;
        uint32_t limit;
        std::vector<Items> after;
        std::vector<uint32_t> slots;
    } cases[] = {
        {{{1, 2}, {1, 4}, {1, 5}}, 9, {{a_, c_, e_}}, {0, 0, 0}},
        {{{1, 2}, {1, 4}}, 1, {{a_, c_, f_, d_, e_}, {a_, c_, d_, e_}}, {0, 3}},
        {{{1, 1}, {1, 6}}, 1, {{b_, c_, f_, d_, e_}, {b_, c_, f_, d_}}, {0, 5}},
    };
    const Items lists = playLists(1, {{}});
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.points.size()) + " points by " + std::to_string(c.limit);
        refill(lists[0], {a_, b_, c_, f_, d_, e_});
        ASSERT_EQ(avi_edit_BeginPlayListEditForRemoveList(editor_, 1), 0u);
        ASSERT_EQ(hand(c.points), 0u) << what;
        for (size_t step = 0; step < c.after.size(); ++step) {
            const Step s = run(c.limit);
            EXPECT_EQ(s.result, 0u) << what;
            EXPECT_EQ(s.done, c.after.size() == 1 ? c.points.size() : 1u) << what;
            EXPECT_EQ(items(lists[0]), c.after[step]) << what << " step " << step;
            EXPECT_EQ(cachedItems(), c.after[step].size()) << what;
            EXPECT_EQ(avi_edit_GetState(editor_), 6u) << what;
            if (step == 0) {
                for (size_t i = 0; i < c.slots.size(); ++i) EXPECT_EQ(work_[i], c.slots[i]) << what << " slot " << i;
            }
        }
        recorded(what);
        EXPECT_EQ(run(c.limit).done, 0u) << what;
        end();
    }
}

TEST_F(AviEditPlayListRun, MoveListPutsTheItemsInFrontOfTheDestination) {
    // points, destination, step limit, the items after the last step, the destination after
    // the first, the point slots after the first
    struct {
        std::vector<avi_ContentPosition> points;
        uint32_t destination, limit;
        Items after;
        uint32_t nextDestination;
        std::vector<uint32_t> slots;
    } cases[] = {
        {{{1, 1}, {1, 2}}, 5, 9, {c_, f_, a_, b_, d_, e_}, 5, {0, 0}},
        {{{1, 1}, {1, 2}, {1, 6}}, 5, 2, {c_, f_, a_, b_, e_, d_}, 5, {0, 0, 6}},
        {{{1, 1}, {1, 3}}, 5, 1, {b_, f_, a_, c_, d_, e_}, 5, {0, 2}},
        {{{1, 3}, {1, 4}}, 1, 9, {c_, f_, a_, b_, d_, e_}, 3, {0, 0}},
        {{{1, 2}}, 7, 9, {a_, c_, f_, d_, e_, b_}, 7, {0}},
    };
    const Items lists = playLists(1, {{}});
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.points.size()) + " points to " + std::to_string(c.destination) +
                                 " by " + std::to_string(c.limit);
        refill(lists[0], {a_, b_, c_, f_, d_, e_});
        const avi_ContentPosition target{1, c.destination};
        ASSERT_EQ(avi_edit_BeginPlayListEditForMoveList(editor_, 1, &target), 0u) << what;
        ASSERT_EQ(hand(c.points), 0u) << what;
        Step s = run(c.limit);
        EXPECT_EQ(s.result, 0u) << what;
        EXPECT_EQ(avi_edit_GetState(editor_), 9u) << what;
        EXPECT_EQ(field(AVI_PLEDIT_POSITION), c.nextDestination) << what;
        for (size_t i = 0; i < c.slots.size(); ++i) EXPECT_EQ(work_[i], c.slots[i]) << what << " slot " << i;
        recorded(what);
        do s = run(c.limit);
        while (s.result == 0 && s.done > 0);
        EXPECT_EQ(s.result, 0u) << what;
        EXPECT_EQ(items(lists[0]), c.after) << what;
        EXPECT_EQ(cachedItems(), 6u) << what;
        end();
    }
}

TEST_F(AviEditPlayListRun, EmptyAllTakesTheFrontItemsOfEveryPlayListInTurn) {
    const Items lists = playLists(1, {{a_, b_, c_}, {d_, e_}});
    ASSERT_EQ(avi_edit_BeginPlayListEditForEmptyAll(editor_, 1), 0u);
    Step s = run(4);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(s.done, 4u);
    EXPECT_EQ(s.visited, 4u);
    EXPECT_EQ(items(lists[0]), Items{});
    EXPECT_EQ(items(lists[1]), Items{e_});
    EXPECT_EQ(cachedItems(), 0u);
    recorded("empty all");
    s = run(4);
    EXPECT_EQ(s.done, 1u);
    EXPECT_EQ(items(lists[1]), Items{});
    s = run(4);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(s.done, 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 7u) << "the mode stays";
    end();
    // another type without play lists has nothing to empty
    ASSERT_EQ(avi_edit_BeginPlayListEditForEmptyAll(editor_, 2), 0u);
    s = run(4);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(s.done, 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    end();
}

TEST_F(AviEditPlayListRun, InsertDateStopsAtItsFolderAndInsertAllGoesOn) {
    const Items lists = playLists(1, {{a_}, {}});
    // the first day from its first content, in front of the play list's item: b has no file
    const avi_ContentPosition front{1, 1};
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertDate(editor_, 1, 1, &front), 0u);
    Step s = run(2);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(s.done, 1u) << "a inserted";
    EXPECT_EQ(s.visited, 2u) << "a and b visited";
    EXPECT_EQ(field(AVI_PLEDIT_SOURCE_DATE), 1u);
    EXPECT_EQ(field(AVI_PLEDIT_SOURCE_CONTENT), 3u);
    EXPECT_EQ(field(AVI_PLEDIT_POSITION), 2u);
    recorded("insert date");
    s = run(5);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(s.done, 2u);
    EXPECT_EQ(s.visited, 2u) << "the folder ends at f";
    EXPECT_EQ(field(AVI_PLEDIT_SOURCE_DATE), 0u);
    EXPECT_EQ(field(AVI_PLEDIT_SOURCE_CONTENT), 0u);
    EXPECT_EQ(items(lists[0]), (Items{a_, c_, f_, a_}));
    EXPECT_EQ(cachedItems(), 4u);
    s = run(5);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(s.done, 0u);
    EXPECT_EQ(s.visited, 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 3u);
    end();
    // all contents from the first day's third on, appended to the empty second play list
    const avi_ContentPosition second{2, 1};
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertAll(editor_, 1, &second), 0u);
    editor_->playListEditFields[AVI_PLEDIT_SOURCE_CONTENT] = 3;
    s = run(10);
    EXPECT_EQ(s.result, 0u);
    EXPECT_EQ(s.done, 4u);
    EXPECT_EQ(s.visited, 4u);
    EXPECT_EQ(items(lists[1]), (Items{c_, f_, d_, e_}));
    EXPECT_EQ(cachedItems(), 4u) << "play list 1's";
    EXPECT_EQ(run(10).done, 0u);
    end();
    // a missing file alone inserts nothing and records nothing
    const avi_ContentPosition at{2, 1};
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertDate(editor_, 1, 1, &at), 0u);
    editor_->playListEditFields[AVI_PLEDIT_SOURCE_CONTENT] = 2;
    s = run(1);
    EXPECT_EQ(s.done, 0u);
    EXPECT_EQ(s.visited, 1u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    end();
    // a source the index does not have breaks the editor
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertAll(editor_, 1, &at), 0u);
    editor_->playListEditFields[AVI_PLEDIT_SOURCE_CONTENT] = 9;
    EXPECT_EQ(run(1).result, 4114u);
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NEED_FORMAT});
    end();
}

TEST_F(AviEditPlayListRun, RefusalsKeepTheEdit) {
    playLists(1, {{a_, b_, c_}});
    uint32_t done = 7, visited = 7;
    EXPECT_EQ(avi_edit_RunPlayListEdit(nullptr, 1, &kWhen, &done, &visited), 4105u);
    EXPECT_EQ(avi_edit_RunPlayListEdit(editor_, 1, &kWhen, &done, &visited), 4102u) << "no edit open";
    ASSERT_EQ(avi_edit_BeginPlayListEditForRemoveList(editor_, 1), 0u);
    ASSERT_EQ(hand({{1, 1}, {1, 2}}), 0u);
    EXPECT_EQ(avi_edit_RunPlayListEdit(editor_, 1, &kWhen, nullptr, &visited), 4119u) << "Param is NULL";
    EXPECT_EQ(avi_edit_RunPlayListEdit(editor_, 1, &kWhen, &done, nullptr), 4119u);
    EXPECT_EQ(avi_edit_RunPlayListEdit(editor_, 1, nullptr, &done, &visited), 4119u);
    EXPECT_EQ(avi_edit_GetState(editor_), 5u);
    // a point a step has done
    work_[0] = 0;
    Step s = run(2);
    EXPECT_EQ(s.result, 4114u) << "Edit Done Content";
    EXPECT_EQ(s.done, 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 6u);
    EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NORMAL});
    EXPECT_EQ(work_[1], 2u);
    end();
    // an unknown mode
    const avi_ContentPosition target{1, 1};
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertList(editor_, 1, &target), 0u);
    editor_->playListEditMode = 12;
    s = run(2);
    EXPECT_EQ(s.result, 4114u) << "Unknown Edit Mode";
    EXPECT_EQ(s.done, 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 1u);
    EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NORMAL});
    end();
}

}  // namespace edit_play_list_run_test
