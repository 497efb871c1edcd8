// Every operation of the agents and files that is not built yet answers the internal
// failure, with null handles and records as well, and never success.
#include "avindex/agent/avi_agent.h"

#include <gtest/gtest.h>

TEST(AviAgentOps, EveryOperationNotBuiltAnswersInternalFailureOnNullArguments) {
    EXPECT_EQ(avi_edit_GetFileManager({}), nullptr) << "avi_edit_GetFileManager";
    EXPECT_EQ(avi_edit_SetPlayListContent({}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_SetPlayListContent";
    EXPECT_EQ(avi_edit_AddPlayListMark({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_AddPlayListMark";
    EXPECT_EQ(avi_edit_SetContentsAttributeList({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_SetContentsAttributeList";
    EXPECT_EQ(avi_edit_SetDateFolderAttribute({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_SetDateFolderAttribute";
    EXPECT_EQ(avi_edit_GetContentPart({}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetContentPart";
    EXPECT_EQ(avi_edit_GetContentAttribute({}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetContentAttribute";
    EXPECT_EQ(avi_edit_GetStreamAttributes({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetStreamAttributes";
    EXPECT_EQ(avi_edit_GetStreamAttributesAndNext({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetStreamAttributesAndNext";
    EXPECT_EQ(avi_edit_GetNextAvchdContent({}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetNextAvchdContent";
    EXPECT_EQ(avi_edit_GetDcfContentPath({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetDcfContentPath";
    EXPECT_EQ(avi_edit_GetM2psPartCount({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetM2psPartCount";
    EXPECT_EQ(avi_edit_DivideM2PSContentAtPart({}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_DivideM2PSContentAtPart";
    EXPECT_EQ(avi_edit_DivideM2PSContent({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_DivideM2PSContent";
    EXPECT_EQ(avi_edit_DivideAVCHDContent({}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_DivideAVCHDContent";
    EXPECT_EQ(avi_edit_GetAVCHDDivideMarks({}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetAVCHDDivideMarks";
    EXPECT_EQ(avi_edit_CheckDivide({}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_CheckDivide";
    EXPECT_EQ(avi_edit_GetDivideWatchResult({}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetDivideWatchResult";
    EXPECT_EQ(avi_edit_GetAVCHDContentAttribute({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetAVCHDContentAttribute";
    EXPECT_EQ(avi_edit_GetAVCHDContentAttributeById({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetAVCHDContentAttributeById";
    EXPECT_EQ(avi_edit_GetProfileAttributes({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetProfileAttributes";
    EXPECT_EQ(avi_edit_GetNewMarkNo({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetNewMarkNo";
    EXPECT_EQ(avi_edit_GetClipMarkNo({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetClipMarkNo";
    EXPECT_EQ(avi_edit_GetMarkNo({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetMarkNo";
    EXPECT_EQ(avi_edit_GetNextMprEntryId({}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetNextMprEntryId";
    EXPECT_EQ(avi_edit_GetPrevMprEntryId({}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetPrevMprEntryId";
    EXPECT_EQ(avi_edit_GetAVCHDAttribute({}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetAVCHDAttribute";
    EXPECT_EQ(avi_edit_GetContentTimes({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetContentTimes";
    EXPECT_EQ(avi_edit_GetIndexItem240({}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetIndexItem240";
    EXPECT_EQ(avi_edit_FilterRecords({}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_FilterRecords";
    EXPECT_EQ(avi_edit_GetHolderRecord({}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetHolderRecord";
    EXPECT_EQ(avi_edit_ListGroupMembers({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_ListGroupMembers";
    EXPECT_EQ(avi_edit_ListMergedFiltered({}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_ListMergedFiltered";
    EXPECT_EQ(avi_edit_GetMergedFirst({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetMergedFirst";
    EXPECT_EQ(avi_edit_ListMerged({}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_ListMerged";
    EXPECT_EQ(avi_edit_FindMergedByDate({}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_FindMergedByDate";
    EXPECT_EQ(avi_edit_FindListEntryByDate({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_FindListEntryByDate";
    EXPECT_EQ(avi_edit_GetListItemInfo({}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetListItemInfo";
    EXPECT_EQ(avi_edit_GetListItemAttr({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetListItemAttr";
    EXPECT_EQ(avi_edit_GetEntryPair284({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetEntryPair284";
    EXPECT_EQ(avi_edit_FirstGroupMember({}), AVI_ERR_INTERNAL) << "avi_edit_FirstGroupMember";
    EXPECT_EQ(avi_edit_GetPlayListMarks({}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetPlayListMarks";
    EXPECT_EQ(avi_edit_GetPlayListItemDetail({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetPlayListItemDetail";
    EXPECT_EQ(avi_edit_GetPlayListState({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetPlayListState";
    EXPECT_EQ(avi_edit_GetContentDurationAt({}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetContentDurationAt";
    EXPECT_EQ(avi_edit_GetGpsState({}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetGpsState";
    EXPECT_EQ(avi_edit_GetGpsStateAt({}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetGpsStateAt";
    EXPECT_EQ(avi_edit_GetGpsRecords({}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_GetGpsRecords";
    EXPECT_EQ(avi_edit_DivideAVCHDContentNoWatch({}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_DivideAVCHDContentNoWatch";
    EXPECT_EQ(avi_edit_DivideM2PSContentNoWatch({}, {}, {}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_DivideM2PSContentNoWatch";
    EXPECT_EQ(avi_edit_GetAviHandle({}), nullptr) << "avi_edit_GetAviHandle";
    EXPECT_EQ(avi_edit_GetAviHandleAddr({}), nullptr) << "avi_edit_GetAviHandleAddr";
    EXPECT_EQ(avi_edit_GetRcstHandle({}), nullptr) << "avi_edit_GetRcstHandle";
    EXPECT_EQ(avi_edit_GetRcstHandleAddr({}), nullptr) << "avi_edit_GetRcstHandleAddr";
    EXPECT_EQ(avi_edit_GetStrictJudge({}), 0u) << "avi_edit_GetStrictJudge";
    EXPECT_EQ(avi_edit_NextGroupMember({}, {}, {}, {}), AVI_ERR_INTERNAL) << "avi_edit_NextGroupMember";
}
