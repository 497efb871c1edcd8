// The editor's group queries over the entry cache's slots: the group of a slot number and
// an extra number among the filled slots (a group filling a slot and the extra slot both
// found by its own numbers), none for an empty slot or another folder; the number of an
// entry's groups as the index counts them; both only when idle.
#include "avindex/agent/tests/avi_content_case.h"

namespace edit_group_queries_test {

class AviEditGroupQueries : public AviContentCase {
protected:
    void TearDown() override {
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    avi_EntryCache* cache() { return editor_->values.pEntryCache; }
};

TEST_F(AviEditGroupQueries, TheGroupOfASlotIsFoundByItsOwnSlotAndExtraNumbers) {
    avi_cache_SetGroupFolder(cache(), 40);
    avi_cache_SetGroupSlot(cache(), 41, 0, 2);  // slot 0
    avi_cache_SetGroupSlot(cache(), 43, 2, 2);  // slot 2
    avi_cache_SetGroupSlot(cache(), 44, 3, 0);  // slot 3 and the extra slot
    struct {
        uint32_t slot, extra, entry;
    } cases[] = {
        {0, 2, 41}, {2, 2, 43}, {3, 0, 44},
        {3, 2, 0},  // the group of slot 3 is the extra one too
        {5, 0, 0},  // nor is the extra slot a group of no slot
        {1, 2, 0},  // an empty slot
        {0, 0, 0}, {5, 2, 0}, {4, 2, 0}, {0xFFFFFFFF, 2, 0},
    };
    for (const auto& c : cases) {
        uint32_t entry = 9;
        EXPECT_EQ(avi_edit_FindGroupSlotEntry(editor_, c.slot, c.extra, &entry), 0u) << c.slot << "," << c.extra;
        EXPECT_EQ(entry, c.entry) << c.slot << "," << c.extra;
    }
    // The extra slot alone: a group of no slot with extra number 0.
    avi_cache_SetGroupSlot(cache(), 0, 3, 2);
    avi_cache_SetGroupSlot(cache(), 45, 5, 0);
    uint32_t entry = 9;
    EXPECT_EQ(avi_edit_FindGroupSlotEntry(editor_, 5, 0, &entry), 0u);
    EXPECT_EQ(entry, 45u);
    EXPECT_EQ(avi_edit_FindGroupSlotEntry(editor_, 3, 0, &entry), 0u);
    EXPECT_EQ(entry, 0u) << "slot 3 emptied";
    // Without a group folder no slot is filled.
    avi_cache_SetGroupFolder(cache(), 0);
    EXPECT_EQ(avi_edit_FindGroupSlotEntry(editor_, 0, 2, &entry), 0u);
    EXPECT_EQ(entry, 0u);
}

TEST_F(AviEditGroupQueries, TheQueriesRunOnlyWhenIdleAndAnswerTheIndex) {
    avi_cache_SetGroupFolder(cache(), 40);
    avi_cache_SetGroupSlot(cache(), 41, 0, 2);
    const qmf_AviEntryId still = add(0, 5, 1);
    uint32_t expected = 0;
    const uint32_t counted = avi_sdk_GetMemberGroupCount(&owner_, still, &expected);
    uint32_t count = 9;
    EXPECT_EQ(avi_edit_GetEntryGroupCount(editor_, still, &count), counted);
    EXPECT_EQ(count, counted == 0 ? expected : 0u);
    for (uint32_t state : {1u, 11u, 10u}) {
        avi_edit_SetState(editor_, state);
        uint32_t out = 9;
        EXPECT_EQ(avi_edit_FindGroupSlotEntry(editor_, 0, 2, &out), AVI_ERR_STATE) << state;
        EXPECT_EQ(avi_edit_GetEntryGroupCount(editor_, still, &out), AVI_ERR_STATE) << state;
        EXPECT_EQ(out, 9u) << state;
    }
    avi_edit_SetState(editor_, 0);
    uint32_t out = 0;
    EXPECT_EQ(avi_edit_FindGroupSlotEntry(editor_, 0, 2, nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetEntryGroupCount(editor_, still, nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_FindGroupSlotEntry(nullptr, 0, 2, &out), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_GetEntryGroupCount(nullptr, still, &out), AVI_ERR_NULL_HANDLE);
    // The original that does not open: its failure, nothing found.
    avi_man_CloseAviFiles(editor_->head.pAviFileMan);
    std::filesystem::remove(sys::host_path(folder_ + "/AVF_INFO/AVIN0001.INP"));
    avi_man_CheckAviFiles(&owner_, editor_->head.pAviFileMan);
    out = 9;
    EXPECT_NE(avi_edit_FindGroupSlotEntry(editor_, 0, 2, &out), 0u);
    EXPECT_EQ(out, 0u);
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
}

}  // namespace edit_group_queries_test
