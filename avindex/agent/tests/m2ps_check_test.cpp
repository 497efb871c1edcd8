// The repairer's check of the M2PS contents' profiles on a sandbox index: the check mode
// and its source set the file state the index is read in, an index without M2PS contents
// answers 2, a source out of range is refused with the state preset, and the files are
// closed after the check.
#include "avindex/agent/tests/avi_repair_open_case.h"

namespace sdk_m2ps_check_test {

using namespace sdk_repair_case;

class AviRepairM2psCheck : public AviRepairOpenCase {};

TEST_F(AviRepairM2psCheck, TheCheckModeSetsTheFileStateAndAnIndexWithoutMoviesAnswers2) {
    index_files();
    const struct {
        uint32_t mode, source, fileState;
    } cases[] = {
        {1, 0, CS_AviFileState::NORMAL},
        {2, 1, CS_AviFileState::NEED_ORIGINAL_RESTORE},
        {2, 2, CS_AviFileState::NEED_BACKUP_RESTORE},
        {2, 3, CS_AviFileState::NORMAL},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(avi_sdk_NewAVIndex(&acsr_), 0u);
        uint32_t state = 9;
        EXPECT_EQ(avi_repair_CheckM2psContents(repairer_, c.mode, c.source, &state), 0u) << c.mode << "/" << c.source;
        EXPECT_EQ(state, 2u);
        EXPECT_EQ(state_.GetState(), c.fileState) << c.mode << "/" << c.source;
        EXPECT_EQ(avi_file_IsOpen(avi_man_GetOrigPropFile(manager())), 0u) << "closed after the check";
        EXPECT_EQ(avi_sdk_DeleteAVIndex(&acsr_), 0u);
        repairer_->index = nullptr;
    }
    uint32_t state = 9;
    EXPECT_EQ(avi_repair_CheckM2psContents(repairer_, 2, 7, &state), AVI_LIB_ERR_ARGUMENT);
    EXPECT_EQ(state, 2u);
    EXPECT_EQ(avi_repair_CheckM2psContents(repairer_, 1, 0, nullptr), AVI_ERR_RANGE);
    EXPECT_EQ(avi_repair_CheckM2psContents(nullptr, 1, 0, &state), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_CheckM2psContents(nullptr, 1, &state), AVI_ERR_NULL_HANDLE);
}

}  // namespace sdk_m2ps_check_test
