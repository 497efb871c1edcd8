// The accessor's methods over a content's child entries, extension data, consistency and GPS
// records, the still lists' counts and durations and the editor's cancel switch, over an
// editor made as the accessor makes it and held by the accessor in EDITOR_MODE.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_editor_case.h"

namespace acsr_api_content_test {

// The index holds no content, so position {1,1} and entry 5 lead nowhere and the editor refuses.
// The cases use this: they compare the accessor's answer with that of a direct editor call and
// watch which buffers were cleared on the way.
class AviAcsrContentApi : public AviEditorCase {
protected:
    void TearDown() override {
        owner_.HoldEditorForCases(nullptr);
        AviEditorCase::TearDown();
    }
    // Lets methods with different parameters run through one loop; the name is also the key by
    // which the last case finds the matching editor call.
    struct Call {
        const char* name;
        std::function<uint32_t(CS_AviAcsr&)> call;
    };
    // Every method of the family but the cancel switch, with every pointer it takes given.
    std::vector<Call> calls() {
        // The check argument is 1 wherever a method has one, so the state pointer is given too.
        // Outputs go to the shared members below, which the loops fill with a pattern before a
        // call to see whether it wrote anything.
        return {
            {"GetContentChildInfo", [this](CS_AviAcsr& a) { return a.GetContentChildInfo(1, 0, &pos_, 0, bytes_); }},
            {"UpdateContentChildInfo", [this](CS_AviAcsr& a) { return a.UpdateContentChildInfo(1, &pos_, 0, bytes_); }},
            {"SetContentExtData", [this](CS_AviAcsr& a) { return a.SetContentExtData(1, &pos_, 7, bytes_); }},
            {"GetContentExtFlags", [this](CS_AviAcsr& a) { return a.GetContentExtFlags(1, &pos_, 7, 1000, &b1_, &b2_); }},
            {"GetContentExtFlags90kHz", [this](CS_AviAcsr& a) { return a.GetContentExtFlags90kHz(1, &pos_, 7, &b1_, &b2_); }},
            {"GetContentRecordList257", [this](CS_AviAcsr& a) { return a.GetContentRecordList257(1, 0, &pos_, 1, 4, bytes_, &w1_, &w2_); }},
            {"GetContentFileState", [this](CS_AviAcsr& a) { return a.GetContentFileState(1, 0, &pos_, 1, &b1_, &w1_, bytes_); }},
            {"GetContentFileStateShort", [this](CS_AviAcsr& a) { return a.GetContentFileStateShort(1, 0, &pos_, 1, &w1_, bytes_); }},
            {"UpdateContentInfo255", [this](CS_AviAcsr& a) { return a.UpdateContentInfo255(1, &pos_, bytes_, bytes_); }},
            {"GetConsistencyRecords", [this](CS_AviAcsr& a) { return a.GetConsistencyRecords(1, 0, &pos_, 1, 2, bytes_, &w1_, &w2_); }},
            {"GetContentGpsRepresentativeInfo", [this](CS_AviAcsr& a) { return a.GetContentGpsRepresentativeInfo(5, 1, &b1_, &w1_, words_); }},
            {"GetContentConsistencyShort", [this](CS_AviAcsr& a) { return a.GetContentConsistencyShort(1, 0, &pos_, 1, &w1_, words_); }},
            {"GetContentConsistency", [this](CS_AviAcsr& a) { return a.GetContentConsistency(1, 0, &pos_, 1, &b1_, &w1_, words_); }},
            {"SetContentGpsRepresentativeInfo", [this](CS_AviAcsr& a) { return a.SetContentGpsRepresentativeInfo(5, bytes_, 1); }},
            {"UpdateContentInfo250", [this](CS_AviAcsr& a) { return a.UpdateContentInfo250(1, &pos_, words_, 1); }},
            {"GetDateContentsCountList", [this](CS_AviAcsr& a) { return a.GetDateContentsCountList(1, 1, 4, words_, &w1_); }},
            {"GetContentDurationList", [this](CS_AviAcsr& a) { return a.GetContentDurationList(1, &pos_, 4, words_, &w1_); }},
        };
    }
    // A result of 0 is not passed to the conversion, so success means the same on both sides.
    static uint32_t converted(uint32_t editorResult) { return editorResult == 0 ? 0 : CS_AviToIntErrCd(editorResult); }

    // Large enough for the longest record area looked at below, 3 records of 120 bytes, with room
    // after it to notice a write past the end.
    uint8_t bytes_[512] = {};
    uint32_t words_[16] = {};
    uint8_t b1_ = 0, b2_ = 0;
    uint32_t w1_ = 0, w2_ = 0;
    CS_AviEntryPos pos_{1, 1};
};

TEST_F(AviAcsrContentApi, TheCancelSwitchIsAdmittedInEveryStateAndDoesNothingWithoutAnEditor) {
    // Not initialised, idle: no editor, nothing done, success.
    EXPECT_EQ(owner_.SetEditorOption263(), 0u);
    EXPECT_EQ(owner_.ClearEditorOption262(), 0u);
    // The first pair of calls ran before the accessor was initialised; this moves it to idle for
    // the second pair.
    owner_.HoldEditorForCases(nullptr);
    EXPECT_EQ(owner_.SetEditorOption263(), 0u);
    EXPECT_EQ(owner_.ClearEditorOption262(), 0u);
    // The fixture's editor exists all along. The accessor must act only on one it has been given,
    // not on whichever there is.
    EXPECT_EQ(editor_->cancelRequest, 0u) << "an editor the accessor does not hold is left alone";
    // With the editor: its switch set and cleared, or the editor's refusal converted.
    owner_.HoldEditorForCases(editor_);
    const uint32_t set = owner_.SetEditorOption263();
    // The expected value comes from the editor itself, so the case accepts success or refusal as
    // long as both routes agree. The switch is then checked only if the call succeeded.
    EXPECT_EQ(set, converted(avi_edit_SetCancelRequest(editor_)));
    if (set == 0) { EXPECT_EQ(editor_->cancelRequest, 1u); }
    const uint32_t cleared = owner_.ClearEditorOption262();
    // Clearing is asked twice as well, once through the accessor and once directly, so both must
    // accept a switch that is already clear if they succeed at all.
    EXPECT_EQ(cleared, converted(avi_edit_ClearCancelRequest(editor_)));
    if (cleared == 0) { EXPECT_EQ(editor_->cancelRequest, 0u); }
}

TEST_F(AviAcsrContentApi, OutsideTheEditorsModeEveryMethodIsRefusedByTheGate) {
    for (uint32_t mode : {CS_AviMainState::NOT_INIT, CS_AviMainState::IDLE}) {
        // NOT_INIT is the accessor's starting state and is tested first; releasing the editor then
        // brings it to IDLE, where it remains.
        if (mode == CS_AviMainState::IDLE) owner_.HoldEditorForCases(nullptr);
        for (const Call& c : calls()) {
            // The pattern is renewed before every call, so a buffer cleared by one method is
            // reported under that method's name.
            std::memset(bytes_, 0x5A, sizeof bytes_);
            w1_ = 0xA5A5A5A5;
            EXPECT_EQ(c.call(owner_), INT_ERCD_SEQUENCE) << c.name << " in mode " << mode;
            EXPECT_EQ(bytes_[0], 0x5A) << c.name << ": nothing cleared";
            EXPECT_EQ(w1_, 0xA5A5A5A5u) << c.name;
        }
    }
}

TEST_F(AviAcsrContentApi, AMissingArgumentIsRefusedBeforeTheEditorIsCalled) {
    owner_.HoldEditorForCases(editor_);
    // A state set by hand as a marker: if a refused call had got as far as changing the editor's
    // state, the 5 would be gone.
    avi_edit_SetState(editor_, 5);
    // One argument is wrong per entry. Most are null pointers, but a value or count of 0 is
    // refused in the same way, and a null state pointer is wrong only where the check argument is
    // 1.
    const Call refused[] = {
        {"GetContentChildInfo position", [this](CS_AviAcsr& a) { return a.GetContentChildInfo(1, 0, nullptr, 0, bytes_); }},
        {"GetContentChildInfo record", [this](CS_AviAcsr& a) { return a.GetContentChildInfo(1, 0, &pos_, 0, nullptr); }},
        {"UpdateContentChildInfo record", [this](CS_AviAcsr& a) { return a.UpdateContentChildInfo(1, &pos_, 0, nullptr); }},
        {"SetContentExtData position", [this](CS_AviAcsr& a) { return a.SetContentExtData(1, nullptr, 7, bytes_); }},
        {"GetContentExtFlags second", [this](CS_AviAcsr& a) { return a.GetContentExtFlags(1, &pos_, 7, 1, &b1_, nullptr); }},
        {"GetContentExtFlags90kHz first", [this](CS_AviAcsr& a) { return a.GetContentExtFlags90kHz(1, &pos_, 7, nullptr, &b2_); }},
        {"GetContentRecordList257 total", [this](CS_AviAcsr& a) { return a.GetContentRecordList257(1, 0, &pos_, 1, 4, bytes_, &w1_, nullptr); }},
        {"GetContentFileState state when checked", [this](CS_AviAcsr& a) { return a.GetContentFileState(1, 0, &pos_, 1, &b1_, nullptr, bytes_); }},
        {"GetContentFileStateShort header", [this](CS_AviAcsr& a) { return a.GetContentFileStateShort(1, 0, &pos_, 0, &w1_, nullptr); }},
        {"UpdateContentInfo255 records", [this](CS_AviAcsr& a) { return a.UpdateContentInfo255(1, &pos_, bytes_, nullptr); }},
        {"GetConsistencyRecords buffer", [this](CS_AviAcsr& a) { return a.GetConsistencyRecords(1, 0, &pos_, 1, 2, nullptr, &w1_, &w2_); }},
        {"GetContentGpsRepresentativeInfo state when checked", [this](CS_AviAcsr& a) { return a.GetContentGpsRepresentativeInfo(5, 1, &b1_, nullptr, words_); }},
        {"GetContentGpsRepresentativeInfo header", [this](CS_AviAcsr& a) { return a.GetContentGpsRepresentativeInfo(5, 0, &b1_, &w1_, nullptr); }},
        {"GetContentConsistencyShort state when checked", [this](CS_AviAcsr& a) { return a.GetContentConsistencyShort(1, 0, &pos_, 1, nullptr, words_); }},
        {"GetContentConsistency position", [this](CS_AviAcsr& a) { return a.GetContentConsistency(1, 0, nullptr, 0, &b1_, &w1_, words_); }},
        {"SetContentGpsRepresentativeInfo value 0", [this](CS_AviAcsr& a) { return a.SetContentGpsRepresentativeInfo(5, bytes_, 0); }},
        {"UpdateContentInfo250 value 0", [this](CS_AviAcsr& a) { return a.UpdateContentInfo250(1, &pos_, words_, 0); }},
        {"GetDateContentsCountList count 0", [this](CS_AviAcsr& a) { return a.GetDateContentsCountList(1, 1, 0, words_, &w1_); }},
        {"GetContentDurationList list", [this](CS_AviAcsr& a) { return a.GetContentDurationList(1, &pos_, 4, nullptr, &w1_); }},
    };
    for (const Call& c : refused) {
        std::memset(bytes_, 0x5A, sizeof bytes_);
        EXPECT_EQ(c.call(owner_), INT_ERCD_INVALID_PARAM) << c.name;
        // The refusal has to come before a method clears its record, unlike the editor's refusals
        // in the next case, which leave some records zeroed.
        EXPECT_EQ(bytes_[0], 0x5A) << c.name << ": the record untouched";
        EXPECT_EQ(avi_edit_GetState(editor_), 5u) << c.name;
    }
    // Without the file check the state is not needed: the editor is asked.
    EXPECT_NE(owner_.GetContentFileState(1, 0, &pos_, 0, &b1_, nullptr, bytes_), INT_ERCD_INVALID_PARAM);
    // The call still fails, as there is no content at the position. What matters is that the code
    // is not the one for a missing argument.
    EXPECT_NE(owner_.GetContentConsistencyShort(1, 0, &pos_, 0, nullptr, words_), INT_ERCD_INVALID_PARAM);
    EXPECT_NE(owner_.GetContentGpsRepresentativeInfo(5, 0, &b1_, nullptr, words_), INT_ERCD_INVALID_PARAM);
}

TEST_F(AviAcsrContentApi, WhatTheMethodsClearFirstAndTheEditorsAnswersConverted) {
    owner_.HoldEditorForCases(editor_);
    const avi_ContentPosition path{1, 1};
    // The direct editor calls write here, so that they cannot clear bytes_ in the accessor's
    // place.
    uint8_t own[512];
    uint32_t ownCopied = 0, ownTotal = 0;
    // The bytes follow from what is asked for: 4 records of 12 bytes make 48, and 3 of 120 make
    // 360. The clearing thus depends on the count passed in, not on what is found.
    struct Cleared {
        const char* name;
        uint32_t bytes;  // how many of the record's bytes are cleared
        std::function<uint32_t(CS_AviAcsr&)> call;
        std::function<uint32_t()> editor;  // the editor's own answer; none: not built yet
    } cases[] = {
        {"GetContentChildInfo", 40, [this](CS_AviAcsr& a) { return a.GetContentChildInfo(1, 0, &pos_, 0, bytes_); },
         [&] { return avi_edit_GetContentAttr(editor_, 1, 0, &path, 0, reinterpret_cast<uint32_t*>(own)); }},
        {"GetContentRecordList257", 4 * 12, [this](CS_AviAcsr& a) { return a.GetContentRecordList257(1, 0, &pos_, 1, 4, bytes_, &w1_, &w2_); },
         [&] { return avi_edit_GetTimeRecords(editor_, 1, 0, &path, 1, 4, &ownCopied, &ownTotal, own); }},
        {"GetConsistencyRecords", 3 * 120, [this](CS_AviAcsr& a) { return a.GetConsistencyRecords(1, 0, &pos_, 1, 3, bytes_, &w1_, &w2_); },
         nullptr},
    };
    for (const Cleared& c : cases) {
        std::memset(bytes_, 0x5A, sizeof bytes_);
        w1_ = w2_ = 0xA5A5A5A5;
        // Where there is no direct call to compare with, AVI_ERR_INTERNAL is the expected answer.
        const uint32_t answer = c.editor ? c.editor() : AVI_ERR_INTERNAL;
        EXPECT_NE(answer, 0u) << c.name << ": no content at the position";
        EXPECT_EQ(c.call(owner_), converted(answer)) << c.name;
        for (uint32_t i = 0; i < c.bytes; ++i) ASSERT_EQ(bytes_[i], 0) << c.name << " byte " << i;
        // The first byte after the cleared area, index 40, 48 or 360, must keep the pattern;
        // clearing too much would overwrite the caller's memory.
        EXPECT_EQ(bytes_[c.bytes], 0x5A) << c.name << ": no byte past the records";
        // The child-info method has no count outputs, so for it w1_ and w2_ keep their pattern.
        if (std::string(c.name) != "GetContentChildInfo") {
            EXPECT_EQ(w1_, 0u) << c.name;
            EXPECT_EQ(w2_, 0u) << c.name;
        }
    }
    // A still's GPS record has its first word cleared before the editor sees it; a movie's not.
    const avi_ContentPosition at{1, 1};
    const avi_DateTime when{540, 2026, 12, 19, 9, 0, 0};
    // The calls above were refused and may have left a state behind; the direct call starts from
    // 0, and so does the accessor's after it.
    avi_edit_SetState(editor_, 0);
    const uint32_t gpsAnswer = avi_edit_SetContentGpsInfo(editor_, 1, &at, &when, words_, 1);
    ASSERT_NE(gpsAnswer, 0u) << "no content at the position";
    avi_edit_SetState(editor_, 0);
    words_[0] = 0x11111111;
    // Category 1 is a movie, so the word keeps its value. The call with category 0 below is
    // refused with the same code but finds the word cleared, which shows that the clearing happens
    // before the editor answers.
    EXPECT_EQ(owner_.UpdateContentInfo250(1, &pos_, words_, 1), converted(gpsAnswer));
    EXPECT_EQ(words_[0], 0x11111111u);
    EXPECT_EQ(owner_.UpdateContentInfo250(0, &pos_, words_, 1), converted(gpsAnswer));
    EXPECT_EQ(words_[0], 0u);
    // The data-block edits and the lists hand the editor's own answer back converted, the
    // editor left as its own call leaves it: the index holds no content at the position, and
    // entry 5 is no folder or play list.
    const avi_TimeRecord time{};
    // Each entry is the editor call with the arguments that calls() passes for the method of that
    // name. The accessor's edits take no date-time, so a fixed one is given here.
    const struct Edit {
        const char* name;
        std::function<uint32_t()> editor;
    } edits[] = {
        {"UpdateContentChildInfo", [&] { return avi_edit_SetContentInfoBlock(editor_, 1, &at, 0, &when, bytes_); }},
        {"SetContentExtData", [&] { return avi_edit_SetContentTimeRecord(editor_, 1, &at, &when, 7, &time); }},
        {"UpdateContentInfo255", [&] { return avi_edit_SetContentTimeRecordList(editor_, 1, &at, &when, bytes_, bytes_); }},
        {"SetContentGpsRepresentativeInfo", [&] { return avi_edit_SetContentGpsRepresentativeInfo(editor_, 5, &when, bytes_, 1); }},
        {"UpdateContentInfo250", [&] { return avi_edit_SetContentGpsInfo(editor_, 1, &at, &when, words_, 1); }},
        {"GetDateContentsCountList", [&] { return avi_edit_GetDateContentsCountList(editor_, 1, 0, 1, 4, words_, &w1_); }},
        {"GetContentDurationList", [&] { return avi_edit_GetContentDurations(editor_, 1, 0, &at, 4, words_, &w1_); }},
    };
    for (const Call& c : calls()) {
        const Edit* e = nullptr;
        // The tables are joined by name. A name spelled differently in one of them would find no
        // match and fall into the branch for AVI_ERR_INTERNAL.
        for (const Edit& candidate : edits)
            if (std::string(c.name) == candidate.name) e = &candidate;
        // Set before every method, so that a state left by one refusal does not decide the answer
        // to the next.
        avi_edit_SetState(editor_, 0);
        if (e == nullptr) {
            // The rest are not built yet.
            EXPECT_EQ(c.call(owner_), converted(AVI_ERR_INTERNAL)) << c.name;
            continue;
        }
        // The direct call goes first and its answer and resulting state are noted. The state is
        // then put back to 0 so that the accessor's call starts from the same point, and both must
        // end alike.
        const uint32_t answer = e->editor();
        const uint32_t state = avi_edit_GetState(editor_);
        EXPECT_NE(answer, 0u) << c.name;
        avi_edit_SetState(editor_, 0);
        EXPECT_EQ(c.call(owner_), converted(answer)) << c.name;
        EXPECT_EQ(avi_edit_GetState(editor_), state) << c.name;
    }
    avi_edit_SetState(editor_, 0);
    uint32_t mainState = 0;
    // After a long run of refusals the accessor must still be in the editor's mode, as a caller
    // may go on with another call after a failure.
    EXPECT_EQ(owner_.GetMainState(&mainState), uint32_t{CS_AviMainState::EDITOR_MODE}) << "no method moves the accessor";
}

}  // namespace acsr_api_content_test
