// The accessor's thumbnail read of a content over an editor with a registered still: the
// thumbnail's width and height of the set definition, the editor's refusals converted and
// the found flag copied only on success.
#include <cstring>

#include "avindex/agent/tests/avi_content_case.h"

namespace acsr_api_thumbnail_test {

class AviAcsrThumbnailApi : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        put("AVF_INFO/AVIN0001.BNP", 512, "2009-03-05 00:00:00");
        put("AVF_INFO/AVIN0001.INT", 3 * 12288, "2009-03-05 00:00:00");
        ASSERT_EQ(avi_man_CheckAviFiles(&owner_, editor_->head.pAviFileMan), 0u);
        owner_.HoldEditorForCases(editor_);
    }
    void TearDown() override {
        owner_.HoldEditorForCases(nullptr);
        if (editor_ != nullptr) avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
};

TEST_F(AviAcsrThumbnailApi, AFailedReadLeavesTheFoundFlag) {
    const qmf_AviEntryId still = add(0, 5, 1);
    uint8_t buffer[64] = {};
    uint8_t found = 9;
    uint32_t size = 9, width = 0, height = 0;
    // The index's slot readers answer the SDK's refusal so far: converted, the found flag
    // not copied, the set definition's width and height as the editor gave them.
    uint32_t exists = 9, direct = 9, w = 0, h = 0;
    const uint32_t editor = avi_edit_GetEntryThumbnail(editor_, still, sizeof buffer, buffer, &exists, &direct, &w, &h);
    ASSERT_NE(editor, 0u);
    EXPECT_EQ(owner_.GetContentThumbnailData(still, sizeof buffer, buffer, &found, &size, &width, &height),
              CS_AviToIntErrCd(editor));
    EXPECT_EQ(found, 9u) << "copied only on success";
    EXPECT_EQ(width, 160u);
    EXPECT_EQ(height, 120u);

    // An entry that is no content: the editor's refusal converted.
    found = 9;
    EXPECT_EQ(owner_.GetContentThumbnailData(still + 1000, sizeof buffer, buffer, &found, &size, &width, &height),
              CS_AviToIntErrCd(AVI_ERR_RANGE));
    EXPECT_EQ(found, 9u);

    // The editor's refusal in the middle of another edit: converted, the found flag left alone.
    avi_edit_SetState(editor_, 3);
    EXPECT_EQ(owner_.GetContentThumbnailData(still, sizeof buffer, buffer, &found, &size, &width, &height),
              CS_AviToIntErrCd(AVI_ERR_STATE));
    EXPECT_EQ(found, 9u);
    avi_edit_SetState(editor_, 0);
}

}  // namespace acsr_api_thumbnail_test
