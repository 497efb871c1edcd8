// The editor as a whole on an editor the accessor made: its dump on the monitor line by
// line, the modifying owner's id stamped with the edit's time (and the editor broken when
// the original will not open), the gate probes, the cancel request, the reset to idle, and
// the growth state, the index header value and a kind's date folder count.
#include <cstring>
#include <string>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_state_ops_test {

// Drives the editor's index-wide operations and checks three things after them: the result code,
// the editor's state and the marks left in its values. Tests put the editor into a state with
// avi_edit_SetState, which bypasses the rules under test and can even leave state 10, then call
// the operation and look for changes. Outputs are often preset to 9, so a value the call never
// wrote can be told from a written 0. Tests that need an original that cannot be opened close the
// files, delete it and let the file manager check again.
class AviEditStateOps : public AviContentCase {
protected:
    void TearDown() override {
        // The manager's files are closed before the base class takes down the fixture they belong
        // to.
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    std::string dump() {
        ::testing::internal::CaptureStdout();
        // The result goes into a member because the function already returns the text. Fetching
        // the captured text also ends the capture, which has to happen before another one starts,
        // as googletest allows one at a time.
        dumpResult_ = avi_edit_DumpAVIndexEditor(editor_);
        return ::testing::internal::GetCapturedStdout();
    }
    static size_t occurrences(const std::string& text, const std::string& part) {
        size_t n = 0;
        // The search resumes one character after each hit, so overlapping hits count too:
        // "-videoProfile-videoProfile-" would hold "-videoProfile-" twice.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    uint16_t ownerId() {
        uint16_t id = 0;
        EXPECT_EQ(qmf_AviApi_GetModifierOwnerId(index(), &id), 0u);
        return id;
    }
    uint32_t dumpResult_ = 9;
};

// A profile-data block as the registration builds it: each part its size, its tag, a zero
// byte and three 8-bit values, a zero word and its words from the codec tag on.
void profile_block(uint8_t* block, uint32_t base) {
    uint32_t words[24] = {};
    words[0] = 52;
    words[1] = 0x56505246;
    words[13] = 44;
    words[14] = 0x41505246;
    for (uint32_t i = 0; i < 9; ++i) words[4 + i] = base + i;
    for (uint32_t i = 0; i < 7; ++i) words[17 + i] = base + 0x100 + i;
    std::memcpy(block, words, sizeof words);
    const uint8_t video8[3] = {1, 2, 3}, audio8[3] = {4, 5, 6};
    // The 8-bit values go in after the words, whose copy would otherwise overwrite them with
    // zeros. Each part has them at its byte 9, behind size, tag and the zero byte: 9 in the first,
    // 52 + 9 = 61 in the second.
    std::memcpy(block + 9, video8, 3);
    std::memcpy(block + 61, audio8, 3);
}

TEST_F(AviEditStateOps, TheDumpPrintsTheEditorTheProfilesAndAllThirtyTwoExtraEntries) {
    editor_->defaultProfileIndex[0] = 3;
    editor_->defaultProfileIndex[44] = 0x2A;
    editor_->extProfileCount = 3;
    for (uint32_t i = 0; i < 3; ++i) {
        editor_->extProfileData[i].id = static_cast<uint16_t>(4 + i);
        // The bases are 0x10, 0x20 and 0x30, so each entry's words differ. For the first entry the
        // video words run from 00000010 to 00000018 and the audio words from 00000110 to 00000116.
        profile_block(editor_->extProfileData[i].data, 0x10 * (i + 1));
    }
    editor_->values.modifyTime = 0x1234ABCD;
    // A negative offset shows how the dump prints it: this one comes out in signed decimal as
    // -0000300, while the default offset 540 is printed in hex as 021C.
    editor_->values.modifyTzOffset = -300;
    const std::string out = dump();
    EXPECT_EQ(dumpResult_, 0u) << "the entry cache's dump";
    // Searching backwards from position 0 can match nowhere but at the start, so this fixes the
    // opening lines of the dump and not just their presence.
    EXPECT_EQ(out.rfind("---------------------------\nAVIndex Editor\n---------------------------\n   prefix : /mnt/card\n"
                        "   separator : /\n   qmf AVIndex Object : Exist\n   Medium Info\n",
                        0),
              0u)
        << out;
    const std::string lines[] = {
        "   default time zone offset : 021C\n  default profile data index : \n      01 : 00000003\n      02 : 00000000\n",
        "      45 : 0000002A\n   ext cahce profile data count : 0003\n  ext cahce profile data index : \n      01 : 00000004\n"
        "           -videoProfile-\n"
        "           00000034 56505246 00000001 00000002 00000003 00000000 00000010 00000011 00000012 00000013 "
        "00000014 00000015 00000016 00000017 00000018\n"
        "           -audioProfile-\n"
        "           0000002C 41505246 00000004 00000005 00000006 00000000 00000110 00000111 00000112 00000113 "
        "00000114 00000115 00000116\n      02 : 00000005\n",
        // an entry past the count as a new editor has it
        "      04 : 00000000\n           -videoProfile-\n           00000000 00000000 00000000 00000000 00000000 "
        "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000\n",
        "      32 : 00000000\n",
        "   avindex modification time : Modify Complete\n   avindex modification time : 1234ABCD\n"
        "   avindex modification time zone offset : -0000300\n",
    };
    for (const std::string& line : lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\nin\n" << out;
    // All 32 entries are printed although the count says 3; those past the count show the zeros of
    // a new editor.
    EXPECT_EQ(occurrences(out, "-videoProfile-"), 32u);
    EXPECT_EQ(occurrences(out, "-audioProfile-"), 32u);
    EXPECT_EQ(out.find("      46 : "), std::string::npos) << "as many defaults as the set definition's rows";
    EXPECT_LT(out.find("   Medium Info\n"), out.find("   default time zone offset"));

    struct {
        uint32_t modifyState;
        const char* text;
    } states[] = {{0, "Modify Complete"}, {1, "Need Flush"}, {2, "Need Backup"}, {7, "Need Backup"}};
    for (const auto& s : states) {
        editor_->values.modifyState = s.modifyState;
        const std::string text = dump();
        // The dump uses the same label for the state and for the time, so the state's text and the
        // line end are part of the search.
        EXPECT_NE(text.find(std::string("   avindex modification time : ") + s.text + "\n"), std::string::npos)
            << s.modifyState;
    }
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    qmf_AviIndex* held = index();
    // The handle is taken away just for this dump and put back right after it, as the fixture
    // still works with the index.
    editor_->head.aviHandle = nullptr;
    EXPECT_NE(dump().find("   qmf AVIndex Object : Not Exist\n"), std::string::npos);
    editor_->head.aviHandle = held;

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(avi_edit_DumpAVIndexEditor(nullptr), 0u);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "a null editor prints nothing";
}

TEST_F(AviEditStateOps, TheOwnerIdIsStampedWithTheEditsTimeOnlyWhenTheEditorIsIdle) {
    // The id starts at a value other than the 0x0101 the stamp writes, so an untouched id and a
    // stamped one cannot be confused.
    ASSERT_EQ(avi_sdk_SetHeaderWord2(&owner_, 0x0202), 0u);
    const avi_DateTime when{-300, 2010, 4, 5, 6, 7, 8};
    uint32_t seconds = 0;
    ASSERT_EQ(avi_lib_LocalDateTimeToSec(&when, &seconds), 0u);
    for (uint32_t state : {1u, 11u, 10u}) {
        avi_edit_SetState(editor_, state);
        EXPECT_EQ(avi_edit_ModifyModOwnerID(editor_, &when), AVI_ERR_STATE) << state;
        EXPECT_EQ(avi_edit_GetState(editor_), state);
        EXPECT_EQ(ownerId(), 0x0202u) << "nothing changed in state " << state;
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    }
    avi_edit_SetState(editor_, 0);
    // A missing time is an argument error found before anything is written: the state stays 0,
    // unlike the failed open in the next test, which leads to state 10.
    EXPECT_EQ(avi_edit_ModifyModOwnerID(editor_, nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "a missing time does not break the editor";

    ASSERT_EQ(avi_edit_ModifyModOwnerID(editor_, &when), 0u);
    EXPECT_EQ(ownerId(), 0x0101u) << "the set definition's owner";
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    // The recorded time is the local date-time converted by the library, and its offset is kept
    // beside it, so both halves of the edit's time are checked.
    EXPECT_EQ(editor_->values.modifyTime, seconds);
    EXPECT_EQ(editor_->values.modifyTzOffset, -300);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    EXPECT_EQ(editor_->head.pFileState->GetState(), uint32_t{CS_AviFileState::NORMAL});
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    EXPECT_EQ(avi_edit_ModifyModOwnerID(nullptr, &when), AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditStateOps, AnOwnerIdTheOriginalCannotTakeBreaksTheEditor) {
    // Closed first so that the manager holds no open file when the original is deleted; a file
    // still open could go on taking the write.
    avi_man_CloseAviFiles(editor_->head.pAviFileMan);
    std::filesystem::remove(sys::host_path(folder_ + "/AVF_INFO/AVIN0001.INP"));
    avi_man_CheckAviFiles(&owner_, editor_->head.pAviFileMan);  // the manager sees it gone
    const avi_DateTime when{540, 2010, 4, 5, 6, 7, 8};
    EXPECT_NE(avi_edit_ModifyModOwnerID(editor_, &when), 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    // The failure is recorded twice: state 10 blocks the editor and the file state asks for the
    // original to be restored. The modify state stays complete because no edit took place.
    EXPECT_EQ(editor_->head.pFileState->GetState(), uint32_t{CS_AviFileState::NEED_ORIGINAL_RESTORE});
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "no edit recorded";
    EXPECT_EQ(avi_edit_ResetState(editor_), AVI_ERR_STATE) << "only a new editor leaves state 10";
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
}

TEST_F(AviEditStateOps, TheProbesAnswerTheGateAndTheCancelRequestHasNone) {
    struct {
        uint32_t state, result;
    } cases[] = {{0, 0}, {1, AVI_ERR_STATE}, {5, AVI_ERR_STATE}, {11, AVI_ERR_STATE}, {10, AVI_ERR_STATE}};
    for (const auto& c : cases) {
        avi_edit_SetState(editor_, c.state);
        EXPECT_EQ(avi_edit_CheckState249(editor_), c.result) << c.state;
        EXPECT_EQ(avi_edit_CheckState245(editor_), c.result) << c.state;
        EXPECT_EQ(avi_edit_GetState(editor_), c.state);
        // the cancel request in every state, broken or not
        EXPECT_EQ(avi_edit_SetCancelRequest(editor_), 0u) << c.state;
        EXPECT_EQ(editor_->cancelRequest, 1u);
        EXPECT_EQ(avi_edit_SetCancelRequest(editor_), 0u) << "kept when set again";
        EXPECT_TRUE(avi_edit_IsCancelRequested(editor_));
        // The request is a flag and not a count: set twice above, it is gone after one clear. Each
        // round thus starts without a request.
        EXPECT_EQ(avi_edit_ClearCancelRequest(editor_), 0u) << c.state;
        EXPECT_FALSE(avi_edit_IsCancelRequested(editor_));
    }
    avi_edit_SetState(editor_, 0);
    EXPECT_EQ(avi_edit_CheckState249(nullptr), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_CheckState245(nullptr), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_SetCancelRequest(nullptr), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_ClearCancelRequest(nullptr), AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditStateOps, TheResetLeavesEveryStateButTheBrokenOneForIdle) {
    struct {
        uint32_t state, result, after;
    } cases[] = {{0, 0, 0},   {1, 0, 0},   {5, 0, 0},   {9, 0, 0},
                 {11, 0, 0},  {12, 0, 0},  {15, 0, 0},  {16, 0, 0},
                 {10, AVI_ERR_STATE, 10}};
    // State 10 is the one case refused, and it stays 10. The other states, busy ones included, go
    // to 0.
    for (const auto& c : cases) {
        avi_edit_SetState(editor_, c.state);
        EXPECT_EQ(avi_edit_ResetState(editor_), c.result) << c.state;
        EXPECT_EQ(avi_edit_GetState(editor_), c.after) << c.state;
    }
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "a reset writes nothing";
    EXPECT_EQ(editor_->head.pFileState->GetState(), uint32_t{CS_AviFileState::NORMAL});
    EXPECT_EQ(avi_edit_ResetState(nullptr), AVI_ERR_NULL_HANDLE);

    // The original that does not open keeps the editor where it was.
    avi_man_CloseAviFiles(editor_->head.pAviFileMan);
    std::filesystem::remove(sys::host_path(folder_ + "/AVF_INFO/AVIN0001.INP"));
    avi_man_CheckAviFiles(&owner_, editor_->head.pAviFileMan);
    avi_edit_SetState(editor_, 5);
    // A reset depends on the original opening. When that fails the editor keeps state 5 and does
    // not become broken, so the state is set to 0 directly below.
    EXPECT_NE(avi_edit_ResetState(editor_), 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 5u);
    avi_edit_SetState(editor_, 0);
}

TEST_F(AviEditStateOps, TheIndexWideValuesAreReadOnlyWhenIdle) {
    for (uint32_t growth : {0u, 1u, 2u}) {
        // The value is set in the entry cache itself and read through the editor, which shows that
        // the editor passes on the cache's current state.
        avi_cache_SetGrowthState(editor_->values.pEntryCache, growth);
        uint32_t state = 9;
        EXPECT_EQ(avi_edit_GetGrowthState(editor_, &state), 0u);
        EXPECT_EQ(state, growth);
    }
    // The header value is the SDK's reader's, the second value none.
    uint32_t expected = 0;
    const uint32_t read = avi_sdk_GetIndexHeaderValue(&owner_, &expected);
    uint32_t value = 9, second = 9;
    // The result itself is not fixed, just that it equals the SDK reader's. If the read fails, the
    // value must be 0 and not the preset 9.
    EXPECT_EQ(avi_edit_GetIndexHeaderValue(editor_, &value, &second), read);
    EXPECT_EQ(value, read == 0 ? expected : 0u);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(avi_edit_GetIndexHeaderValue(editor_, &value, nullptr), read) << "the second value not asked for";

    // Two date folders of stills, one of MP4-AVC movies.
    add(0, 5, 1);
    add(0, 6, 2);
    // A second still on day 6 adds no folder, so kind 0 has three contents but a count of 2.
    add(0, 6, 3);
    add(5, 7, 1, "100ANV01/MAH00001.MP4");
    struct {
        uint32_t kind, result, count;
    } kinds[] = {{0, 0, 2}, {5, 0, 1}, {6, AVI_ERR_RANGE, 0}, {0xFFFFFFFF, AVI_ERR_RANGE, 0}};
    for (const auto& k : kinds) {
        uint32_t count = 9;
        EXPECT_EQ(avi_edit_GetDateFolderCount(editor_, k.kind, &count), k.result) << k.kind;
        EXPECT_EQ(count, k.count) << k.kind;
    }
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;

    // Refused outside the idle state, with nothing written to the outputs.
    for (uint32_t state : {1u, 11u, 10u}) {
        avi_edit_SetState(editor_, state);
        uint32_t out = 9, out2 = 9;
        EXPECT_EQ(avi_edit_GetGrowthState(editor_, &out), AVI_ERR_STATE) << state;
        EXPECT_EQ(avi_edit_GetIndexHeaderValue(editor_, &out, &out2), AVI_ERR_STATE) << state;
        EXPECT_EQ(avi_edit_GetDateFolderCount(editor_, 0, &out), AVI_ERR_STATE) << state;
        // A refusal by the state gate leaves the outputs alone, so both still hold 9; an
        // out-of-range kind, by contrast, sets its count to 0.
        EXPECT_EQ(out, 9u);
        EXPECT_EQ(out2, 9u);
    }
    // With the editor idle again, the missing pointer is the one thing wrong in each call below,
    // so the results tell a null output (internal error) from a null editor (null handle).
    avi_edit_SetState(editor_, 0);
    uint32_t out = 0;
    EXPECT_EQ(avi_edit_GetGrowthState(editor_, nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetIndexHeaderValue(editor_, nullptr, &out), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetDateFolderCount(editor_, 0, nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetGrowthState(nullptr, &out), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_GetIndexHeaderValue(nullptr, &out, &out), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_GetDateFolderCount(nullptr, 0, &out), AVI_ERR_NULL_HANDLE);
}

}  // namespace edit_state_ops_test
