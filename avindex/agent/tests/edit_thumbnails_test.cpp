// The thumbnail slots' operations on a sandbox index with a registered still: the record
// sizes a setter takes and the states a refusal leaves, the readers' refusals, the width
// and height they give, and a still's position resolved before its slots are looked at.
#include <cstring>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_thumbnails_test {

// These cases call the thumbnail setters and readers on a one-still index and check the result
// code together with two separate states, the editor's and its file state's. A setter's refusal of
// its arguments breaks both, so the cases put them back by hand before the next call. A reader's
// refusal, or one by the gate, must leave both as they were.
class AviEditThumbnails : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        put("AVF_INFO/AVIN0001.BNP", 512, "2009-03-05 00:00:00");
        put("AVF_INFO/AVIN0001.INT", 3 * 12288, "2009-03-05 00:00:00");
        // The check comes after both files are in place; the second has room for three slots of
        // the largest size, 12288 bytes.
        ASSERT_EQ(avi_man_CheckAviFiles(&owner_, editor_->head.pAviFileMan), 0u);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp failed, so the editor may not exist. The files
        // are closed first, while the base fixture's editor is still there.
        if (editor_ != nullptr) avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    void expectIdle() {
        EXPECT_EQ(avi_edit_GetState(editor_), 0u);
        EXPECT_EQ(editor_->head.pFileState->GetState(), CS_AviFileState::NORMAL);
    }
    // Resetting both states keeps one refusal's leftovers from satisfying the next check, and lets
    // the next call be judged on its own arguments.
    void expectBrokenThenRecover() {
        EXPECT_EQ(avi_edit_GetState(editor_), 10u);
        EXPECT_EQ(editor_->head.pFileState->GetState(), CS_AviFileState::NEED_ORIGINAL_RESTORE);
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
    }
    const avi_DateTime when_{540, 2009, 3, 5, 12, 0, 0};
};

// A record takes one slot at most: 4 to 12288 bytes. Any other size is refused with 4119,
// breaks the editor and asks for the original's restore; nothing is pending.
TEST_F(AviEditThumbnails, ARecordOfNoSlotsSizeIsRefusedAndBreaksTheEditor) {
    const qmf_AviEntryId still = add(0, 5, 1);
    // One byte more than the largest record, so even the 12289 case has real bytes behind its
    // size.
    std::vector<uint8_t> record(12289, 0x11);
    const avi_ContentPosition first{1, 1};
    // 3 and 12289 lie just outside the two limits. Each size goes in by entry and by position,
    // since both ways must refuse alike.
    for (uint32_t size : {0u, 3u, 12289u}) {
        EXPECT_EQ(avi_edit_SetBasicThumbnailData(editor_, still, size, record.data(), &when_), 4119u) << size;
        expectBrokenThenRecover();
        EXPECT_EQ(avi_edit_SetBasicThumbnailDataByPos(editor_, 0, &first, size, record.data(), &when_), 4119u) << size;
        expectBrokenThenRecover();
    }
    // Set to a known value so that the check after the next refusal can show it was not touched.
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    // A position past the kind's contents is refused after the files are open.
    const avi_ContentPosition past{1, 2};
    // 64 is a valid size, so only the position can be at fault: the first date holds one still,
    // not two.
    EXPECT_EQ(avi_edit_SetBasicThumbnailDataByPos(editor_, 0, &past, 64, record.data(), &when_), 4119u);
    expectBrokenThenRecover();
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    EXPECT_EQ(avi_edit_SetBasicThumbnailData(editor_, still, 64, record.data(), nullptr), 4114u) << "no date-time";
    expectBrokenThenRecover();
}

TEST_F(AviEditThumbnails, TheGateAndANullEditorRefuseEveryOperationAndChangeNoState) {
    add(0, 5, 1);
    uint8_t buffer[16] = {};
    // The outputs start at 9, so a 0 afterwards must have been written by the call.
    uint32_t exists = 9, size = 9, complete = 9, read = 9, width = 9, height = 9;
    uint8_t flag = 9;
    const avi_ContentPosition first{1, 1};
    EXPECT_EQ(avi_edit_SetBasicThumbnailData(nullptr, 1, 16, buffer, &when_), 4105u);
    EXPECT_EQ(avi_edit_SetBasicThumbnailDataByPos(nullptr, 0, &first, 16, buffer, &when_), 4105u);
    EXPECT_EQ(SetBasicThumbnailData_NoUseSDK(nullptr, 1, 16, buffer), 4105u);
    EXPECT_EQ(avi_edit_GetEntryThumbnail(nullptr, 1, 16, buffer, &exists, &size, &width, &height), 4105u);
    EXPECT_EQ(width, 0u) << "the outputs cleared first";
    EXPECT_EQ(avi_edit_GetThumbnailData(nullptr, 0, 0, &first, 16, &exists, &size, &complete, &read, buffer, &width,
                                        &height),
              4105u);
    EXPECT_EQ(avi_edit_IsThumbnailExist(nullptr, 0, &first, &flag), 4105u);
    EXPECT_EQ(flag, 0u);
    // From here the editor is valid and its state alone causes the refusal. 3 differs from both
    // idle (0) and broken (10), so a change either way would show.
    avi_edit_SetState(editor_, 3);
    EXPECT_EQ(avi_edit_SetBasicThumbnailData(editor_, 1, 16, buffer, &when_), 4102u);
    EXPECT_EQ(avi_edit_GetEntryThumbnail(editor_, 1, 16, buffer, &exists, &size, &width, &height), 4102u);
    EXPECT_EQ(avi_edit_GetThumbnailData(editor_, 0, 0, &first, 16, &exists, &size, &complete, &read, buffer, &width,
                                        &height),
              4102u);
    EXPECT_EQ(avi_edit_IsThumbnailExist(editor_, 0, &first, &flag), 4102u);
    EXPECT_EQ(avi_edit_GetState(editor_), 3u) << "the gate's refusal changes nothing";
    EXPECT_EQ(editor_->head.pFileState->GetState(), CS_AviFileState::NORMAL);
}

TEST_F(AviEditThumbnails, TheReadersGiveTheThumbnailsSizeAndRefuseWhatTheyCannotRead) {
    add(0, 5, 1);
    uint8_t buffer[16] = {};
    uint32_t exists = 9, size = 9, complete = 9, read = 9, width = 0, height = 0;
    uint8_t flag = 9;
    const avi_ContentPosition first{1, 1}, none{0, 1}, past{2, 1};
    // Without a buffer only the width and height come back.
    ASSERT_EQ(avi_edit_GetThumbnailData(editor_, 0, 0, &first, 0, &exists, &size, &complete, &read, nullptr, &width,
                                        &height),
              0u);
    EXPECT_EQ(width, 160u);
    EXPECT_EQ(height, 120u);
    EXPECT_EQ(exists, 0u);
    // Each row has a single fault. The first passes 16 bytes with a null buffer, whereas the call
    // above with size 0 and no buffer succeeds.
    struct Case {
        const char* what;
        uint32_t kind;
        const avi_ContentPosition* position;
        void* buffer;
    } cases[] = {
        {"a size without a buffer", 0, &first, nullptr},
        {"a kind past 5", 6, &first, buffer},
        {"folder number 0", 0, &none, buffer},
        {"a folder past the kind's", 0, &past, buffer},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(avi_edit_GetThumbnailData(editor_, c.kind, 0, c.position, sizeof buffer, &exists, &size, &complete,
                                            &read, c.buffer, &width, &height),
                  4119u)
            << c.what;
        // This query takes no buffer, so the first row would be a valid question for it and is
        // left out.
        if (c.buffer != nullptr) { EXPECT_EQ(avi_edit_IsThumbnailExist(editor_, c.kind, c.position, &flag), 4119u) << c.what; }
    }
    // Nothing in the loop resets the states, so one check at the end covers every row: the
    // readers' 4119, unlike the setters', does not break the editor.
    expectIdle();
}

}  // namespace edit_thumbnails_test
