// The accessor's play-list edit over an editor made as the accessor makes it and held by the
// accessor in EDITOR_MODE: M2PS movies of two days and two play lists of three and one items.
// The gate, the target, the point list and the counts required, the editor's refusals
// converted with the editor left as it was, the phases of an edit moving the editor through
// its states, and the run steps with their counts as the editor gives them.
#include <functional>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace acsr_api_play_lists_test {

class AviAcsrPlayListApi : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        for (uint8_t s = 0; s < 3; ++s) movies_.push_back(add(1, 5, s, "100ANV01/MAH00001.MPG"));
        movies_.push_back(add(1, 6, 0, "100ANV01/MAH00004.MPG"));
        made_ = playLists(1, {{movies_[0], movies_[1], movies_[2]}, {movies_[3]}});
        editor_->workArray = work_;
        editor_->workArrayWords = kCapacity;
    }
    void TearDown() override {
        owner_.HoldEditorForCases(nullptr);
        editor_->workArray = nullptr;
        editor_->workArrayWords = 0;
        AviContentCase::TearDown();
    }
    struct Call {
        const char* name;
        std::function<uint32_t(CS_AviAcsr&)> call;
    };
    std::vector<Call> calls() {
        return {
            {"BeginPlayListEditForInsertList", [this](CS_AviAcsr& a) { return a.BeginPlayListEditForInsertList(1, &target_); }},
            {"BeginPlayListEditForInsertDate", [this](CS_AviAcsr& a) { return a.BeginPlayListEditForInsertDate(1, 1, &target_); }},
            {"BeginPlayListEditForMoveContents", [this](CS_AviAcsr& a) { return a.BeginPlayListEditForMoveContents(1, &target_); }},
            {"BeginPlayListEditForRemoveList", [](CS_AviAcsr& a) { return a.BeginPlayListEditForRemoveList(1); }},
            {"BeginPlayListEditForRemoveContents", [](CS_AviAcsr& a) { return a.BeginPlayListEditForRemoveContents(1); }},
            {"BeginPlayListEditForMoveList", [this](CS_AviAcsr& a) { return a.BeginPlayListEditForMoveList(1, &target_); }},
            {"SetPlayListEditTargetContents", [this](CS_AviAcsr& a) { return a.SetPlayListEditTargetContents(1, &target_); }},
            {"RunPlayListEdit", [this](CS_AviAcsr& a) { return a.RunPlayListEdit(1, &done_, &visited_); }},
            {"EndPlayListEdit", [](CS_AviAcsr& a) { return a.EndPlayListEdit(); }},
        };
    }
    static uint32_t converted(uint32_t editorResult) { return editorResult == 0 ? 0 : CS_AviToIntErrCd(editorResult); }
    uint32_t fileState() const { return editor_->head.pFileState->GetState(); }
    static constexpr uint32_t kCapacity = 5;
    uint32_t work_[kCapacity] = {};
    std::vector<qmf_AviEntryId> items(qmf_AviEntryId playList) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryCount(index(), playList, &n), 0u);
        std::vector<qmf_AviEntryId> got(n);
        if (n > 0) { EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryList(index(), playList, 0, n, got.data()), 0u); }
        return got;
    }
    struct Step {
        uint32_t result, done, visited;
    };
    Step run(uint32_t n) {
        Step s{0, 99, 99};
        s.result = owner_.RunPlayListEdit(n, &s.done, &s.visited);
        return s;
    }
    std::vector<qmf_AviEntryId> movies_, made_;
    CS_AviEntryPos target_{1, 1};
    uint32_t done_ = 0, visited_ = 0;
};

TEST_F(AviAcsrPlayListApi, Gate) {
    for (uint32_t mode : {CS_AviMainState::NOT_INIT, CS_AviMainState::IDLE}) {
        if (mode == CS_AviMainState::IDLE) owner_.HoldEditorForCases(nullptr);
        for (const Call& c : calls()) EXPECT_EQ(c.call(owner_), INT_ERCD_SEQUENCE) << c.name << " in mode " << mode;
    }
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
}

TEST_F(AviAcsrPlayListApi, Refusals) {
    owner_.HoldEditorForCases(editor_);
    const Call missing[] = {
        {"InsertList target", [](CS_AviAcsr& a) { return a.BeginPlayListEditForInsertList(1, nullptr); }},
        {"InsertDate target", [](CS_AviAcsr& a) { return a.BeginPlayListEditForInsertDate(1, 1, nullptr); }},
        {"MoveContents target", [](CS_AviAcsr& a) { return a.BeginPlayListEditForMoveContents(1, nullptr); }},
        {"MoveList target", [](CS_AviAcsr& a) { return a.BeginPlayListEditForMoveList(1, nullptr); }},
        {"SetPlayListEditTargetContents list", [](CS_AviAcsr& a) { return a.SetPlayListEditTargetContents(1, nullptr); }},
        {"RunPlayListEdit done", [this](CS_AviAcsr& a) { return a.RunPlayListEdit(1, nullptr, &visited_); }},
        {"RunPlayListEdit visited", [this](CS_AviAcsr& a) { return a.RunPlayListEdit(1, &done_, nullptr); }},
    };
    for (const Call& c : missing) {
        EXPECT_EQ(c.call(owner_), INT_ERCD_INVALID_PARAM) << c.name;
        EXPECT_EQ(avi_edit_GetState(editor_), 0u) << c.name;
    }
    // The editor's refusals: a category without play lists, a target or date out of range.
    const CS_AviEntryPos pastTheItems{1, 5}, noList{3, 1};
    const Call refused[] = {
        {"RemoveList of the stills", [](CS_AviAcsr& a) { return a.BeginPlayListEditForRemoveList(0); }},
        {"RemoveContents of the stills", [](CS_AviAcsr& a) { return a.BeginPlayListEditForRemoveContents(0); }},
        {"InsertList of the stills", [this](CS_AviAcsr& a) { return a.BeginPlayListEditForInsertList(0, &target_); }},
        {"InsertList past the items", [&](CS_AviAcsr& a) { return a.BeginPlayListEditForInsertList(1, &pastTheItems); }},
        {"MoveList to no play list", [&](CS_AviAcsr& a) { return a.BeginPlayListEditForMoveList(1, &noList); }},
        {"InsertDate of no date", [this](CS_AviAcsr& a) { return a.BeginPlayListEditForInsertDate(1, 3, &target_); }},
    };
    for (const Call& c : refused) {
        EXPECT_EQ(c.call(owner_), converted(AVI_ERR_RANGE)) << c.name;
        EXPECT_EQ(converted(AVI_ERR_RANGE), INT_ERCD_INVALID_PARAM);
        EXPECT_EQ(avi_edit_GetState(editor_), 0u) << c.name << ": the editor as it was";
        EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NORMAL}) << c.name;
    }
    // Points or a step without an edit begun: the editor's state refuses them, the counts
    // cleared all the same.
    EXPECT_NE(owner_.SetPlayListEditTargetContents(1, &target_), 0u);
    const Step idle = run(1);
    EXPECT_EQ(idle.result, converted(AVI_ERR_STATE));
    EXPECT_EQ(idle.done, 0u);
    EXPECT_EQ(idle.visited, 0u);
}

TEST_F(AviAcsrPlayListApi, Phases) {
    owner_.HoldEditorForCases(editor_);
    struct {
        const char* name;
        uint32_t state;
        std::function<uint32_t(CS_AviAcsr&)> begin;
    } begins[] = {
        {"InsertList", 1, [this](CS_AviAcsr& a) { return a.BeginPlayListEditForInsertList(1, &target_); }},
        {"InsertDate", 3, [this](CS_AviAcsr& a) { return a.BeginPlayListEditForInsertDate(1, 2, &target_); }},
        {"MoveContents", 4, [this](CS_AviAcsr& a) { return a.BeginPlayListEditForMoveContents(1, &target_); }},
        {"RemoveList", 5, [](CS_AviAcsr& a) { return a.BeginPlayListEditForRemoveList(1); }},
        {"RemoveContents", 7, [](CS_AviAcsr& a) { return a.BeginPlayListEditForRemoveContents(2); }},
        {"MoveList", 8, [this](CS_AviAcsr& a) { return a.BeginPlayListEditForMoveList(1, &target_); }},
    };
    for (const auto& b : begins) {
        ASSERT_EQ(b.begin(owner_), 0u) << b.name;
        EXPECT_EQ(avi_edit_GetState(editor_), b.state) << b.name;
        EXPECT_EQ(editor_->playListEditMode, b.state) << b.name;
        ASSERT_EQ(owner_.EndPlayListEdit(), 0u) << b.name;
        EXPECT_EQ(avi_edit_GetState(editor_), 0u) << b.name;
        EXPECT_EQ(editor_->playListEditMode, 0u) << b.name;
    }
    // An insert of the 6th's movie: the point names a content of the date list and the editor
    // keeps its entry in the work array.
    ASSERT_EQ(owner_.BeginPlayListEditForInsertList(1, &target_), 0u);
    const CS_AviEntryPos points[] = {{2, 1}, {1, 2}};
    ASSERT_EQ(owner_.SetPlayListEditTargetContents(2, points), 0u);
    EXPECT_EQ(work_[0], movies_[3]);
    EXPECT_EQ(work_[1], movies_[1]);
    EXPECT_NE(owner_.SetPlayListEditTargetContents(4, points), 0u) << "more points than the work array holds";
    ASSERT_EQ(owner_.EndPlayListEdit(), 0u);
    EXPECT_EQ(work_[0], 0u) << "the points forgotten";
    // A removal of the first play list's second and third items.
    ASSERT_EQ(owner_.BeginPlayListEditForRemoveList(1), 0u);
    const CS_AviEntryPos items[] = {{1, 2}, {1, 3}};
    ASSERT_EQ(owner_.SetPlayListEditTargetContents(2, items), 0u);
    EXPECT_EQ(work_[0], 2u);
    EXPECT_EQ(work_[1], 3u);
    ASSERT_EQ(owner_.EndPlayListEdit(), 0u);
    uint32_t mainState = 0;
    EXPECT_EQ(owner_.GetMainState(&mainState), uint32_t{CS_AviMainState::EDITOR_MODE});
}

// An insert of two points behind the first item, one a step, then the next step finds
// nothing left; the edit's steps are recorded at the current date-time. Insert all from the
// first content visits the movies whose files are not on the medium and inserts none of
// them: only the second count says whether the edit has run through.
TEST_F(AviAcsrPlayListApi, RunStepsCountAsTheEditorDoes) {
    owner_.HoldEditorForCases(editor_);
    const CS_AviEntryPos behindTheFirst{1, 2};
    ASSERT_EQ(owner_.BeginPlayListEditForInsertList(1, &behindTheFirst), 0u);
    const CS_AviEntryPos points[] = {{2, 1}, {1, 3}};
    ASSERT_EQ(owner_.SetPlayListEditTargetContents(2, points), 0u);
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    for (int i = 0; i < 2; ++i) {
        const Step s = run(1);
        ASSERT_EQ(s.result, 0u) << i;
        EXPECT_EQ(s.done, 1u) << i;
        EXPECT_EQ(s.visited, 1u) << i;
    }
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    CS_AviDateTime now{};
    ASSERT_EQ(CS_AviTime::GetCurrentDateTime(&now), 0u);
    uint32_t nowSeconds = 0;
    const avi_DateTime asEditors{now.timeZone, now.year, now.month, now.day, now.hour, now.minute, now.second};
    ASSERT_EQ(avi_lib_LocalDateTimeToSec(&asEditors, &nowSeconds), 0u);
    EXPECT_LE(nowSeconds - editor_->values.modifyTime, 1u) << "stamped with the current date-time";
    const Step end = run(1);
    EXPECT_EQ(end.result, 0u);
    EXPECT_EQ(end.done, 0u);
    EXPECT_EQ(end.visited, 0u);
    ASSERT_EQ(owner_.EndPlayListEdit(), 0u);
    EXPECT_EQ(items(made_[0]), (std::vector<qmf_AviEntryId>{movies_[0], movies_[3], movies_[2], movies_[1], movies_[2]}));

    ASSERT_EQ(owner_.BeginPlayListEditForMoveContents(1, &target_), 0u);
    const Step left = run(2);
    ASSERT_EQ(left.result, 0u);
    EXPECT_EQ(left.done, 0u) << "no movie's files on the medium";
    EXPECT_EQ(left.visited, 2u);
    const Step rest = run(5);
    ASSERT_EQ(rest.result, 0u);
    EXPECT_EQ(rest.done, 0u);
    EXPECT_EQ(rest.visited, 2u) << "the last two";
    const Step through = run(5);
    EXPECT_EQ(through.result, 0u);
    EXPECT_EQ(through.visited, 0u);
    ASSERT_EQ(owner_.EndPlayListEdit(), 0u);
    EXPECT_EQ(items(made_[1]), std::vector<qmf_AviEntryId>{movies_[3]});
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
}

}  // namespace acsr_api_play_lists_test
