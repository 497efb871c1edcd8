// Every API method of the accessor that is not built yet answers the internal failure,
// with null records and zero values as well, and never success.
#include "avindex/acsr/avi_acsr.h"

#include <gtest/gtest.h>

TEST(AviAcsrApi, EveryMethodNotBuiltAnswersInternalFailureOnNullArguments) {
    CS_AviAcsr acsr;
    EXPECT_EQ(acsr.GetDifferenceDubbingContent({}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetDifferenceDubbingContent";
    EXPECT_EQ(acsr.CheckDifferenceDubbingInfo({}, {}, {}), INT_ERCD_INTERNAL) << "CheckDifferenceDubbingInfo";
    EXPECT_EQ(acsr.UpdateDifferenceDubbingInfo({}, {}), INT_ERCD_INTERNAL) << "UpdateDifferenceDubbingInfo";
    EXPECT_EQ(acsr.SetDifferenceDubbingInfo({}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "SetDifferenceDubbingInfo";
    EXPECT_EQ(acsr.WriteSubEntryTable184({}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "WriteSubEntryTable184";
    EXPECT_EQ(acsr.GetContentProfileInfo({}, {}, {}), INT_ERCD_INTERNAL) << "GetContentProfileInfo";
    EXPECT_EQ(acsr.GetContentProfileRecords182({}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetContentProfileRecords182";
    EXPECT_EQ(acsr.GetContentProfileRecords181({}), INT_ERCD_INTERNAL) << "GetContentProfileRecords181";
    EXPECT_EQ(acsr.GetIndexFileCapacity180({}, {}), INT_ERCD_INTERNAL) << "GetIndexFileCapacity180";
    EXPECT_EQ(acsr.GetIndexFileCapacity179({}, {}), INT_ERCD_INTERNAL) << "GetIndexFileCapacity179";
    EXPECT_EQ(acsr.GetIndexFileCapacity178({}, {}), INT_ERCD_INTERNAL) << "GetIndexFileCapacity178";
    EXPECT_EQ(acsr.GetContentAccessInfo177({}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetContentAccessInfo177";
    EXPECT_EQ(acsr.GetContentReferences176({}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetContentReferences176";
    EXPECT_EQ(acsr.GetDifferenceDubbingList({}, {}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetDifferenceDubbingList";
    EXPECT_EQ(acsr.GetContentAccessInfo174({}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetContentAccessInfo174";
    EXPECT_EQ(acsr.CheckContentFiles173({}, {}), INT_ERCD_INTERNAL) << "CheckContentFiles173";
    EXPECT_EQ(acsr.GetContentFilePath({}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetContentFilePath";
    EXPECT_EQ(acsr.GetContentAccessInfo171({}), INT_ERCD_INTERNAL) << "GetContentAccessInfo171";
    EXPECT_EQ(acsr.CheckContentFiles170({}, {}), INT_ERCD_INTERNAL) << "CheckContentFiles170";
    EXPECT_EQ(acsr.RenewAVIndexForRescue({}, {}), INT_ERCD_INTERNAL) << "RenewAVIndexForRescue";
}

TEST(AviAcsrApi, NamesWithoutAnOwnerAnswerInternalFailure) {
    CS_AviAcsr acsr;
    EXPECT_EQ(acsr.BeginAvcHdContentWalk(), INT_ERCD_INTERNAL) << "BeginAvcHdContentWalk";
    EXPECT_EQ(acsr.GetNextAvcHdContent(), INT_ERCD_INTERNAL) << "GetNextAvcHdContent";
    EXPECT_EQ(acsr.BeginEventContentList(), INT_ERCD_INTERNAL) << "BeginEventContentList";
    EXPECT_EQ(acsr.GetNextEventContent(), INT_ERCD_INTERNAL) << "GetNextEventContent";
    EXPECT_EQ(acsr.EndEventContentList(), INT_ERCD_INTERNAL) << "EndEventContentList";
    EXPECT_EQ(acsr.CreateGroupEntry({}, {}, {}), INT_ERCD_INTERNAL) << "CreateGroupEntry";
    EXPECT_EQ(acsr.GetAccessMode({}), INT_ERCD_INTERNAL) << "GetAccessMode";
    EXPECT_EQ(acsr.GetAVCHDContentAttributeByMprEntryId({}, {}, {}), INT_ERCD_INTERNAL) << "GetAVCHDContentAttributeByMprEntryId";
    EXPECT_EQ(acsr.GetAvcHdPbInfo({}, {}, {}), INT_ERCD_INTERNAL) << "GetAvcHdPbInfo";
    EXPECT_EQ(acsr.GetContentCountByKind({}, {}), INT_ERCD_INTERNAL) << "GetContentCountByKind";
    EXPECT_EQ(acsr.GetContentGroupList({}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetContentGroupList";
    EXPECT_EQ(acsr.GetContentGroupNum({}, {}), INT_ERCD_INTERNAL) << "GetContentGroupNum";
    EXPECT_EQ(acsr.GetContentStamps({}, {}, {}), INT_ERCD_INTERNAL) << "GetContentStamps";
    EXPECT_EQ(acsr.GetEventFolderInfo({}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetEventFolderInfo";
    EXPECT_EQ(acsr.GetEventSiblingFolder({}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetEventSiblingFolder";
    EXPECT_EQ(acsr.GetFolderAttributeWord({}, {}, {}), INT_ERCD_INTERNAL) << "GetFolderAttributeWord";
    EXPECT_EQ(acsr.GetFolderCreationTime({}, {}, {}), INT_ERCD_INTERNAL) << "GetFolderCreationTime";
    EXPECT_EQ(acsr.GetFolderName({}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetFolderName";
    EXPECT_EQ(acsr.GetGrpContentsCount({}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetGrpContentsCount";
    EXPECT_EQ(acsr.GetGrpContentsCountAndId({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetGrpContentsCountAndId";
    EXPECT_EQ(acsr.GetGrpLastContentId({}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetGrpLastContentId";
    EXPECT_EQ(acsr.GetPathInfo({}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetPathInfo";
    EXPECT_EQ(acsr.GetPropFilePaths({}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetPropFilePaths";
    EXPECT_EQ(acsr.SetReadOnly({}), INT_ERCD_INTERNAL) << "SetReadOnly";
}

TEST(AviAcsrApi, HelpersWithoutAnEngineAnswerNoneAndNeverTouchANullOutput) {
    CS_AviAcsr acsr;
    uint8_t exists = 1;
    uint32_t state = 7;
    EXPECT_EQ(acsr.GetEditorState(&exists, &state), 0u);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(state, 7u);
    EXPECT_EQ(acsr.GetAgentState(nullptr, nullptr), 0u);
    EXPECT_NE(acsr.GetLog(), nullptr);
    uint32_t mode = 9;
    EXPECT_EQ(acsr.NormalizeBlkAccessMode(2, &mode), 2u);
    EXPECT_EQ(mode, 2u);
    EXPECT_EQ(acsr.NormalizeBlkAccessMode(5, &mode), 5u);
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(acsr.ReturnError(INT_ERCD_INVALID_PARAM, 2, 1), INT_ERCD_INVALID_PARAM);
    CS_AviAcsr::ConsistencyChecker checker;
    EXPECT_EQ(checker.JudgeEntry(0, 0, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(acsr.Dump(), CS_AviMainState::NOT_INIT);
}
