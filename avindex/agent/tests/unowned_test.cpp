// The names without an owner yet answer the internal failure, with null arguments too.
#include "avindex/agent/avi_agent.h"

#include <gtest/gtest.h>

// Calls a list of agent functions that so far have no working body and expects the internal
// failure code from each of them. The calls are independent and share no state, so their order
// does not matter. EXPECT is used throughout, so one wrong answer does not hide the others, and
// the name after each call says which one it was.
TEST(AviAgentUnowned, EachNameWithoutAnOwnerAnswersInternalFailure) {
    EXPECT_EQ(avi_edit_GetIndexItem234(), AVI_ERR_INTERNAL) << "avi_edit_GetIndexItem234";
    EXPECT_EQ(avi_edit_GetGroupSetInfo(), AVI_ERR_INTERNAL) << "avi_edit_GetGroupSetInfo";
    EXPECT_EQ(avi_edit_SearchGroupMembers(), AVI_ERR_INTERNAL) << "avi_edit_SearchGroupMembers";
    EXPECT_EQ(avi_edit_GetIndexItem231(), AVI_ERR_INTERNAL) << "avi_edit_GetIndexItem231";
    EXPECT_EQ(avi_edit_CountType12Entries(), AVI_ERR_INTERNAL) << "avi_edit_CountType12Entries";
    EXPECT_EQ(avi_edit_SetWriteMode(), AVI_ERR_INTERNAL) << "avi_edit_SetWriteMode";
    EXPECT_EQ(avi_agent_SetWriteMode(), AVI_ERR_INTERNAL) << "avi_agent_SetWriteMode";
    // Each {} stands for one parameter and becomes a null pointer or a zero, whatever the type.
    // The number of braces must match the declaration, so adding or dropping a parameter stops
    // this test from compiling until its line is adapted.
    EXPECT_EQ(avi_edit_IsAvchdTypeEntry({}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_IsAvchdTypeEntry";
    EXPECT_EQ(avi_edit_CheckContentFile({}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_CheckContentFile";
    EXPECT_EQ(avi_edit_GetProfileRates({}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetProfileRates";
    EXPECT_EQ(avi_edit_GetNameMatch({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetNameMatch";
    EXPECT_EQ(avi_edit_GetProtection({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetProtection";
    EXPECT_EQ(avi_edit_GetConsistencyRecord({}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetConsistencyRecord";
    EXPECT_EQ(avi_edit_GetMplsEntry({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetMplsEntry";
    EXPECT_EQ(avi_edit_GetMplsNumber({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetMplsNumber";
    EXPECT_EQ(avi_edit_GetMplsTableEntry({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetMplsTableEntry";
    EXPECT_EQ(avi_edit_CompareName({}, {}), AVI_ERR_INTERNAL) << "avi_edit_CompareName";
    EXPECT_EQ(avi_edit_MatchContent({}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_MatchContent";
    EXPECT_EQ(avi_edit_JudgeProfileState({}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_JudgeProfileState";
    EXPECT_EQ(avi_edit_FindDateFolderAtOrAfter({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_FindDateFolderAtOrAfter";
    EXPECT_EQ(avi_edit_IsInGroup({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_IsInGroup";
    EXPECT_EQ(avi_edit_FindCollectionInCache({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_FindCollectionInCache";
    EXPECT_EQ(avi_edit_FindGroupOfKind({}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_FindGroupOfKind";
    // Functions declared without parameters are called with empty parentheses, among them this
    // one, although its neighbours take arguments.
    EXPECT_EQ(avi_edit_GetGroupKind(), AVI_ERR_INTERNAL) << "avi_edit_GetGroupKind";
    EXPECT_EQ(avi_edit_GetGroupSubKind({}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetGroupSubKind";
    EXPECT_EQ(avi_edit_ResetScanWords({}), AVI_ERR_INTERNAL) << "avi_edit_ResetScanWords";
    EXPECT_EQ(avi_edit_GetContentPosition({}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetContentPosition";
    EXPECT_EQ(avi_cache_GetFirstPlayList(), AVI_ERR_INTERNAL) << "avi_cache_GetFirstPlayList";
    EXPECT_EQ(avi_cache_SetFirstPlayList(), AVI_ERR_INTERNAL) << "avi_cache_SetFirstPlayList";
    // A function that is given a real body may answer these empty arguments with another code; its
    // line then no longer belongs in this list.
    EXPECT_EQ(avi_cache_AddGroupEntry({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_cache_AddGroupEntry";
}
