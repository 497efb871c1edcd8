// Every operation of the agents and files that is not built yet answers the internal
// failure, with null handles and records as well, and never success.
#include "avindex/agent/avi_agent.h"

#include <gtest/gtest.h>

TEST(AviAgentOps, EveryOperationNotBuiltAnswersInternalFailureOnNullArguments) {
    EXPECT_EQ(avi_edit_GetFileManager({}), nullptr) << "avi_edit_GetFileManager";
    EXPECT_EQ(avi_edit_SetPlayListContent({}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_SetPlayListContent";
    EXPECT_EQ(avi_edit_AddPlayListMark({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_AddPlayListMark";
    EXPECT_EQ(avi_edit_RegisterM2PSContent({}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_RegisterM2PSContent";
    EXPECT_EQ(avi_edit_RegisterImportM2PSContent({}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_RegisterImportM2PSContent";
    EXPECT_EQ(avi_edit_MakeImportMovieRegInfo({}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_MakeImportMovieRegInfo";
    EXPECT_EQ(avi_edit_RegisterImportAVCHDContent({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_RegisterImportAVCHDContent";
    EXPECT_EQ(avi_edit_AddClipToMplsEntry({}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_AddClipToMplsEntry";
    EXPECT_EQ(avi_edit_SetMplsEntryDuration({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_SetMplsEntryDuration";
    EXPECT_EQ(avi_edit_DeleteContent({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_DeleteContent";
    EXPECT_EQ(avi_edit_DeleteContentsById({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_DeleteContentsById";
    EXPECT_EQ(avi_edit_RemoveRegisteredContents({}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_RemoveRegisteredContents";
    EXPECT_EQ(avi_edit_RemoveRegisteredContentsByPath({}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_RemoveRegisteredContentsByPath";
    EXPECT_EQ(avi_edit_UnlinkFromParent({}), AVI_ERR_INTERNAL) << "avi_edit_UnlinkFromParent";
    EXPECT_EQ(avi_edit_DeleteLinkedChildren({}), AVI_ERR_INTERNAL) << "avi_edit_DeleteLinkedChildren";
    EXPECT_EQ(avi_edit_RemoveFromPlayLists({}), AVI_ERR_INTERNAL) << "avi_edit_RemoveFromPlayLists";
    EXPECT_EQ(avi_edit_RemoveFromType3Lists({}), AVI_ERR_INTERNAL) << "avi_edit_RemoveFromType3Lists";
    EXPECT_EQ(avi_edit_LeaveGroups({}), AVI_ERR_INTERNAL) << "avi_edit_LeaveGroups";
    EXPECT_EQ(avi_edit_DeleteChildren({}), AVI_ERR_INTERNAL) << "avi_edit_DeleteChildren";
    EXPECT_EQ(avi_edit_DeleteType49Children({}), AVI_ERR_INTERNAL) << "avi_edit_DeleteType49Children";
    EXPECT_EQ(avi_edit_DeleteDstReferences({}), AVI_ERR_INTERNAL) << "avi_edit_DeleteDstReferences";
    EXPECT_EQ(avi_edit_DeleteSrcReferences({}), AVI_ERR_INTERNAL) << "avi_edit_DeleteSrcReferences";
    EXPECT_EQ(avi_edit_DeleteReferrers({}), AVI_ERR_INTERNAL) << "avi_edit_DeleteReferrers";
    EXPECT_EQ(avi_edit_RegisterAVCHDContent({}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_RegisterAVCHDContent";
    EXPECT_EQ(avi_edit_GetPlayListItemDetail({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetPlayListItemDetail";
    EXPECT_EQ(avi_edit_GetPlayListState({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetPlayListState";
    EXPECT_EQ(avi_edit_GetAviHandle({}), nullptr) << "avi_edit_GetAviHandle";
    EXPECT_EQ(avi_edit_GetAviHandleAddr({}), nullptr) << "avi_edit_GetAviHandleAddr";
    EXPECT_EQ(avi_edit_GetRcstHandle({}), nullptr) << "avi_edit_GetRcstHandle";
    EXPECT_EQ(avi_edit_GetRcstHandleAddr({}), nullptr) << "avi_edit_GetRcstHandleAddr";
    EXPECT_EQ(avi_edit_GetStrictJudge({}), 0u) << "avi_edit_GetStrictJudge";
}
