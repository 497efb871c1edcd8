// The accessor's AVCHD and M2PS registrations, its removals of contents and its MPLS entry
// length over an editor held in EDITOR_MODE: the gate in the other modes, the arguments
// refused, the removal list's order, and the editor's work handed back converted.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "avindex/acsr/tests/avi_clock_at.h"
#include "avindex/agent/tests/avi_editor_case.h"

namespace acsr_api_register_movies_test {

// Holds one set of arguments for the accessor's calls, so that the tests pass the same members in
// and read the results back from them. Outputs start at values a successful call isn't expected to
// leave, which lets a test tell "not written" from "written as 0". The editor, the owner and the
// states come from the base case.
class AviAcsrRegisterMoviesApi : public AviEditorCase {
protected:
    void TearDown() override {
        // The owner lets go of the editor before the base case tears down, so it doesn't hold one
        // while the base cleans up.
        owner_.HoldEditorForCases(nullptr);
        AviEditorCase::TearDown();
    }
    // Puts an empty AVIN0001.INP under the root; both tests that register contents call this
    // before they hand the editor over.
    void original() {
        std::filesystem::create_directories(sys::host_path(root_ + "/AVF_INFO"));
        std::ofstream(sys::host_path(root_ + "/AVF_INFO/AVIN0001.INP")).close();
    }
    // The clip record of the set definition's first AVCHD row, as the accessor reads it.
    void clipRecord(uint32_t mpls, uint32_t item, uint32_t milliseconds) {
        const CS_AviProfDef* def = setDef_.GetProfDef(29);
        // Slot i of the record takes this word of the row: slot 0 takes word 1, slot 1 takes word
        // 3, slot 7 takes word 9. Word 2 is passed over, and only the low byte of word 10 goes
        // into slot 8.
        static constexpr uint32_t kRowWord[8] = {1, 3, 4, 5, 6, 7, 8, 9};
        std::memset(record_, 0, sizeof record_);
        uint32_t words[12] = {};
        for (int i = 0; i < 8; ++i) words[i] = def->words[kRowWord[i]];
        words[8] = def->words[10] & 0xFF;
        words[9] = mpls;
        words[10] = item;
        words[11] = milliseconds;
        // Twelve 4-byte words fill the 48 bytes of record_ exactly, in the host's byte order. The
        // two sizes must stay equal, since the copy is measured by words, not by record_.
        std::memcpy(record_, words, sizeof words);
    }
    // A still registered through the editor at 12:00:second on the day, +9:00.
    qmf_AviEntryId still(uint8_t day, uint8_t second) {
        // Each still has the same name, so only the day and second tell them apart. The offset 540
        // is in minutes, 9 x 60. The checks are EXPECT because ASSERT can't be used in a function
        // that returns a value; after a failure the id returned may be 0.
        avi_ContentRegInfo info{};
        info.rootCode = 2;
        std::snprintf(info.relName, sizeof info.relName, "%s", "100MSDCF/DSC00001.JPG");
        const avi_DateTime local{540, 2009, 3, day, 12, 0, second};
        const avi_ContentDateTimes dates{local, local, local, local, local};
        avi_ContentTimes times{};
        EXPECT_EQ(avi_edit_MakeContentTimes(editor_, &dates, &times), 0u);
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        EXPECT_EQ(avi_edit_RegisterContent(editor_, &info, &local, &times, 0, &content, &id, &created), 0u);
        return content;
    }
    // A lookup that fails counts as absent, the same as an entry marked not valid.
    bool exists(qmf_AviEntryId entry) {
        uint32_t valid = 0;
        uint8_t type = 0;
        return avi_sdk_GetEntryInfo(&owner_, entry, &valid, &type) == 0 && valid != 0;
    }
    // Gives the accessor code expected for an editor result. Zero is passed through without asking
    // the conversion, so success stays 0.
    static uint32_t converted(uint32_t editorResult) { return editorResult == 0 ? 0 : CS_AviToIntErrCd(editorResult); }
    struct Call {
        const char* name;
        std::function<uint32_t(CS_AviAcsr&)> call;
    };
    // One well-formed call for each entry point. The lambdas capture the fixture, so they read the
    // members as they stand when called, and entry_ serves both as an output and as a one-id list.
    std::vector<Call> calls() {
        return {
            {"RegisterAVCHDContent", [this](CS_AviAcsr& a) { return a.RegisterAVCHDContent(record_, times_, &entry_, ids_, &created_, &word_); }},
            {"RegisterM2PSContent", [this](CS_AviAcsr& a) { return a.RegisterM2PSContent(record_, "/avi-editor/MP_ROOT/M.MPG", times_, 1, &entry_, ids_, &created_, &word_, &created_); }},
            {"RemoveRegisteredContents", [this](CS_AviAcsr& a) { return a.RemoveRegisteredContents(0, 1, positions_); }},
            {"RemoveRegisteredContents count", [this](CS_AviAcsr& a) { return a.RemoveRegisteredContents(0, 1, 1, &word_); }},
            {"RemoveContentList", [this](CS_AviAcsr& a) { return a.RemoveContentList(1, &entry_, &word_); }},
            {"UpdateAVCHDItemLength", [](CS_AviAcsr& a) { return a.UpdateAVCHDItemLength(0, 1000); }},
        };
    }
    uint8_t record_[48] = {};
    CS_AviDateTime times_[2] = {{540, 2009, 3, 5, 12, 0, 0}, {540, 2009, 3, 5, 12, 1, 0}};
    uint32_t entry_ = 0xA5A5A5A5, ids_[2] = {7, 7}, word_ = 0xA5A5A5A5;
    uint8_t created_ = 0x5A;
    CS_AviEntryPos positions_[3] = {{1, 1}, {1, 1}, {1, 1}};
};

TEST_F(AviAcsrRegisterMoviesApi, OutsideTheEditorsModeEachIsRefusedAndTouchesNothing) {
    // NOT_INIT has to come first: that pass uses the owner as set up, and the second pass changes
    // it by holding a null editor.
    for (uint32_t mode : {CS_AviMainState::NOT_INIT, CS_AviMainState::IDLE}) {
        if (mode == CS_AviMainState::IDLE) owner_.HoldEditorForCases(nullptr);
        for (const Call& c : calls()) {
            EXPECT_EQ(c.call(owner_), INT_ERCD_SEQUENCE) << c.name << " in mode " << mode;
            EXPECT_EQ(entry_, 0xA5A5A5A5u) << c.name;
            EXPECT_EQ(word_, 0xA5A5A5A5u) << c.name;
        }
    }
}

TEST_F(AviAcsrRegisterMoviesApi, MissingArgumentsAndAListOutOfOrderAreRefusedBeforeTheEditor) {
    owner_.HoldEditorForCases(editor_);
    avi_edit_SetState(editor_, 5);  // an editor called would answer its gate's refusal
    const Call refused[] = {
        {"AVCHD record", [this](CS_AviAcsr& a) { return a.RegisterAVCHDContent(nullptr, times_, &entry_, ids_, &created_, &word_); }},
        {"AVCHD flag", [this](CS_AviAcsr& a) { return a.RegisterAVCHDContent(record_, times_, &entry_, ids_, nullptr, &word_); }},
        {"M2PS path", [this](CS_AviAcsr& a) { return a.RegisterM2PSContent(record_, nullptr, times_, 1, &entry_, ids_, &created_, &word_, &created_); }},
        {"M2PS times", [this](CS_AviAcsr& a) { return a.RegisterM2PSContent(record_, "/x", nullptr, 1, &entry_, ids_, &created_, &word_, &created_); }},
        {"remove list", [](CS_AviAcsr& a) { return a.RemoveRegisteredContents(0, 1, nullptr); }},
        {"remove count", [](CS_AviAcsr& a) { return a.RemoveRegisteredContents(0, 1, 1, nullptr); }},
        {"remove ids", [this](CS_AviAcsr& a) { return a.RemoveContentList(1, nullptr, &word_); }},
    };
    for (const Call& c : refused) {
        // The code shows who answered. INT_ERCD_INVALID_PARAM is the accessor's own, while an
        // editor reached in state 5 comes back as converted(AVI_ERR_STATE), as the descending list
        // below does.
        EXPECT_EQ(c.call(owner_), INT_ERCD_INVALID_PARAM) << c.name;
        EXPECT_EQ(avi_edit_GetState(editor_), 5u) << c.name;
    }
    struct Order {
        const char* what;
        CS_AviEntryPos list[2];
        uint32_t result;
    };
    // A list must strictly descend, by the first field and then by the second. {7, 1} before {5,
    // 9} passes because 7 > 5, although 1 < 9; equal neighbours are refused like ascending ones.
    const Order orders[] = {{"the same twice", {{5, 9}, {5, 9}}, INT_ERCD_INVALID_PARAM},
                            {"ascending", {{5, 3}, {5, 9}}, INT_ERCD_INVALID_PARAM},
                            {"descending", {{7, 1}, {5, 9}}, converted(AVI_ERR_STATE)}};
    for (const Order& o : orders) EXPECT_EQ(owner_.RemoveRegisteredContents(0, 2, o.list), o.result) << o.what;
    EXPECT_EQ(owner_.RemoveRegisteredContents(0, 1, positions_), converted(AVI_ERR_STATE)) << "one: no order to check";
    // the camera's M2PS file is checked on the medium before the editor is asked
    EXPECT_EQ(owner_.RegisterM2PSContent(record_, "/avi-editor/MP_ROOT/100ANV01/MAH00001.MPG", times_, 1, &entry_, ids_,
                                         &created_, &word_, &created_),
              INT_ERCD_REG_INVALID_FILE);
    // Even the calls that got as far as the editor leave its state at 5.
    EXPECT_EQ(avi_edit_GetState(editor_), 5u);
}

// Clips registered through the accessor take their marks across the MPLS entries, in the
// zone of their creation; an MPLS entry's length is set by its index, past the entries the
// editor's refusal comes back.
TEST_F(AviAcsrRegisterMoviesApi, ClipsAreRegisteredWithTheirMarksAndTheirMplsEntrysLength) {
    original();
    owner_.HoldEditorForCases(editor_);
    const AviClockAt clock(1600000000, 60);
    struct Step {
        uint32_t mpls, item, mark, content;
    };
    // The item number starts again at 0 in the second MPLS, but the mark runs on: {1, 0} gets mark
    // 3, not 1.
    const Step steps[] = {{0, 0, 1, 1}, {0, 1, 2, 2}, {1, 0, 3, 3}};
    for (const Step& s : steps) {
        clipRecord(s.mpls, s.item, 2000);
        // Each step builds on the clips before it, so the first failure ends the test.
        ASSERT_EQ(owner_.RegisterAVCHDContent(record_, times_, &entry_, ids_, &created_, &word_), 0u) << s.mark;
        EXPECT_NE(entry_, 0u);
        EXPECT_EQ(ids_[0], 1u);
        EXPECT_EQ(ids_[1], s.content);
        EXPECT_EQ(word_, s.mark);
    }
    EXPECT_EQ(editor_->values.modifyTzOffset, 540) << "the clip's zone";
    clipRecord(3, 0, 2000);
    // The last pointer, which receives the mark, may be null: the call still reaches the editor
    // and gets its range refusal, not INT_ERCD_INVALID_PARAM.
    EXPECT_EQ(owner_.RegisterAVCHDContent(record_, times_, &entry_, ids_, &created_, nullptr), converted(AVI_ERR_RANGE))
        << "MPLS number 3 before 2";
    // An editor refusal clears the entry id left by the last good step, whereas a refusal by mode
    // leaves the output as it was.
    EXPECT_EQ(entry_, 0u);
    // Starts the length calls from state 0, so the 10 checked at the end was reached after this
    // point and isn't left over from the registrations.
    avi_edit_SetState(editor_, 0);
    state_.SetState(CS_AviFileState::NORMAL);

    ASSERT_EQ(owner_.UpdateAVCHDItemLength(1, 3000), 0u);
    qmf_AviEntryId mpls = 0;
    uint8_t found = 0;
    // The accessor's index counts from 0 and the cache's place from 1, so index 1 above is place 2
    // here.
    ASSERT_EQ(avi_cache_GetMplsEntryAt(editor_->values.pEntryCache, 2, &found, &mpls), 0u);
    uint32_t duration = 0;
    ASSERT_EQ(avi_sdk_GetContentDuration(&owner_, mpls, &duration), 0u);
    // 3000 ms x 90 ticks per ms = 270000; the clips' own 2000 ms would give 180000.
    EXPECT_EQ(duration, 270000u);
    // Two MPLS entries exist, at indexes 0 and 1, so 2 is the first index past them.
    EXPECT_EQ(owner_.UpdateAVCHDItemLength(2, 3000), converted(AVI_ERR_RANGE));
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
}

// Stills removed by their positions, by number from an end and by entry id, each through the
// editor; a removal of stills watches no dubbing record.
TEST_F(AviAcsrRegisterMoviesApi, ContentsAreRemovedByPositionNumberAndId) {
    original();
    owner_.HoldEditorForCases(editor_);
    std::vector<qmf_AviEntryId> made;
    // Rising seconds put the stills in order, so made[s] stands at position s + 1 of the folder.
    for (uint8_t s = 0; s < 6; ++s) made.push_back(still(5, s));
    // Highest position first, as the order check demands: 6 is made[5] and 2 is made[1].
    const CS_AviEntryPos list[2] = {{1, 6}, {1, 2}};
    ASSERT_EQ(owner_.RemoveRegisteredContents(0, 2, list), 0u);
    EXPECT_FALSE(exists(made[5]));
    EXPECT_FALSE(exists(made[1]));
    EXPECT_TRUE(exists(made[0]));
    uint32_t removed = 9;
    // Of the four left (made[0], [2], [3], [4]) this takes one from the end where the oldest
    // stands. The count starts at 9 so that the 1 must have been written by the call.
    ASSERT_EQ(owner_.RemoveRegisteredContents(0, 0, 1, &removed), 0u);
    EXPECT_EQ(removed, 1u);
    EXPECT_FALSE(exists(made[0]));
    const uint32_t ids[2] = {made[2], made[4]};
    uint32_t results[2] = {9, 9};
    // Entry ids name the contents directly, and each id gets its own result in the slot of the
    // same index.
    ASSERT_EQ(owner_.RemoveContentList(2, ids, results), 0u);
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(results[1], 0u);
    EXPECT_TRUE(exists(made[3]));
    // Six made, less two by position, one by number and two by id, leaves made[3] alone.
    EXPECT_EQ(avi_cache_GetContentNum(editor_->values.pEntryCache, 0), 1u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    // A single entry passes the order check, so the refusal comes from the editor, converted: one
    // content is left and position 5 is beyond it.
    const CS_AviEntryPos gone[1] = {{1, 5}};
    EXPECT_EQ(owner_.RemoveRegisteredContents(0, 1, gone), converted(AVI_ERR_RANGE)) << "past the folder's contents";
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
}

}  // namespace acsr_api_register_movies_test
