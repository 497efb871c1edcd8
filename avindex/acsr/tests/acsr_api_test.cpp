// Every API method of the accessor that is not built yet answers the internal failure,
// with null records and zero values as well, and never success.
#include "avindex/acsr/avi_acsr.h"

#include <gtest/gtest.h>

TEST(AviAcsrApi, EveryMethodNotBuiltAnswersInternalFailureOnNullArguments) {
    CS_AviAcsr acsr;
    EXPECT_EQ(acsr.GetContentIdList({}, {}, {}), INT_ERCD_INTERNAL) << "GetContentIdList";
    EXPECT_EQ(acsr.GetIndexItem240({}, {}), INT_ERCD_INTERNAL) << "GetIndexItem240";
    EXPECT_EQ(acsr.GetIndexItem234({}, {}, {}), INT_ERCD_INTERNAL) << "GetIndexItem234";
    EXPECT_EQ(acsr.GetGroupSetInfo({}, {}, {}), INT_ERCD_INTERNAL) << "GetGroupSetInfo";
    EXPECT_EQ(acsr.GetIndexItem231({}, {}, {}), INT_ERCD_INTERNAL) << "GetIndexItem231";
    EXPECT_EQ(acsr.CountType12Entries({}, {}, {}, {}), INT_ERCD_INTERNAL) << "CountType12Entries";
    EXPECT_EQ(acsr.SetContentAttributes({}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "SetContentAttributes";
    EXPECT_EQ(acsr.SetDateFolderItem5({}, {}, {}), INT_ERCD_INTERNAL) << "SetDateFolderItem5";
    EXPECT_EQ(acsr.AddCollectionItems({}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "AddCollectionItems";
    EXPECT_EQ(acsr.GetDifferenceDubbingContent({}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetDifferenceDubbingContent";
    EXPECT_EQ(acsr.CheckDifferenceDubbingInfo({}, {}, {}), INT_ERCD_INTERNAL) << "CheckDifferenceDubbingInfo";
    EXPECT_EQ(acsr.ClearDifferenceDubbingInfo({}, {}), INT_ERCD_INTERNAL) << "ClearDifferenceDubbingInfo";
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
    EXPECT_EQ(acsr.EndRealMplsFileInfoLoadForCheck(), INT_ERCD_INTERNAL) << "EndRealMplsFileInfoLoadForCheck";
    EXPECT_EQ(acsr.RunRealMplsFileInfoLoadForCheck({}, {}), INT_ERCD_INTERNAL) << "RunRealMplsFileInfoLoadForCheck";
    EXPECT_EQ(acsr.BeginRealMplsFileInfoLoadForCheck({}, {}), INT_ERCD_INTERNAL) << "BeginRealMplsFileInfoLoadForCheck";
    EXPECT_EQ(acsr.EndAviMplsFileInfoLoadForCheck(), INT_ERCD_INTERNAL) << "EndAviMplsFileInfoLoadForCheck";
    EXPECT_EQ(acsr.RunAviMplsFileInfoLoadForCheck({}, {}), INT_ERCD_INTERNAL) << "RunAviMplsFileInfoLoadForCheck";
    EXPECT_EQ(acsr.BeginAviMplsFileInfoLoadForCheck({}), INT_ERCD_INTERNAL) << "BeginAviMplsFileInfoLoadForCheck";
    EXPECT_EQ(acsr.SetEditorCheckState(), INT_ERCD_INTERNAL) << "SetEditorCheckState";
    EXPECT_EQ(acsr.RenewAVIndexForRescue({}, {}), INT_ERCD_INTERNAL) << "RenewAVIndexForRescue";
    EXPECT_EQ(acsr.GetSalvageType({}), INT_ERCD_INTERNAL) << "GetSalvageType";
    EXPECT_EQ(acsr.GetPlayListContentFileRecords({}, {}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetPlayListContentFileRecords";
    EXPECT_EQ(acsr.GetDateContentFileRecords({}, {}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetDateContentFileRecords";
    EXPECT_EQ(acsr.WriteSubEntryTable92({}, {}, {}, {}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "WriteSubEntryTable92";
    EXPECT_EQ(acsr.OriginalRescue(), INT_ERCD_INTERNAL) << "OriginalRescue";
    EXPECT_EQ(acsr.BackupRescue(), INT_ERCD_INTERNAL) << "BackupRescue";
    EXPECT_EQ(acsr.GetRescueInfo({}, {}), INT_ERCD_INTERNAL) << "GetRescueInfo";
    EXPECT_EQ(acsr.RescueFile({}), INT_ERCD_INTERNAL) << "RescueFile";
    EXPECT_EQ(acsr.CloseAllAVIndexFiles(), INT_ERCD_INTERNAL) << "CloseAllAVIndexFiles";
    EXPECT_EQ(acsr.CheckRescueInfo({}, {}), INT_ERCD_INTERNAL) << "CheckRescueInfo";
    EXPECT_EQ(acsr.Rescue({}), INT_ERCD_INTERNAL) << "Rescue";
    EXPECT_EQ(acsr.CheckM2psContents({}), INT_ERCD_INTERNAL) << "CheckM2psContents";
    EXPECT_EQ(acsr.CheckM2psContentsForState({}, {}, {}), INT_ERCD_INTERNAL) << "CheckM2psContentsForState";
    EXPECT_EQ(acsr.BeginMplsFileInfoCheck({}, {}), INT_ERCD_INTERNAL) << "BeginMplsFileInfoCheck";
    EXPECT_EQ(acsr.EndMplsFileInfoCheck({}), INT_ERCD_INTERNAL) << "EndMplsFileInfoCheck";
    EXPECT_EQ(acsr.GetThumbnailRescueInfo({}, {}, {}), INT_ERCD_INTERNAL) << "GetThumbnailRescueInfo";
    EXPECT_EQ(acsr.GetIndexHeaderValue({}, {}, {}), INT_ERCD_INTERNAL) << "GetIndexHeaderValue";
    EXPECT_EQ(acsr.IsBackupFileSame({}), INT_ERCD_INTERNAL) << "IsBackupFileSame";
    EXPECT_EQ(acsr.GetFileSizeState({}), INT_ERCD_INTERNAL) << "GetFileSizeState";
    EXPECT_EQ(acsr.CheckThumbnailFile(), INT_ERCD_INTERNAL) << "CheckThumbnailFile";
    EXPECT_EQ(acsr.DeleteAVCHDContentForRepair({}, {}, {}), INT_ERCD_INTERNAL) << "DeleteAVCHDContentForRepair";
    EXPECT_EQ(acsr.DivideAVCHDContent({}, {}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "DivideAVCHDContent";
    EXPECT_EQ(acsr.DivideM2PSContent({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "DivideM2PSContent";
    EXPECT_EQ(acsr.AddM2PSPlayListItem({}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "AddM2PSPlayListItem";
    EXPECT_EQ(acsr.AddAVCHDPlayListItem({}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "AddAVCHDPlayListItem";
    EXPECT_EQ(acsr.GetAVCHDMarkNumber({}, {}, {}), INT_ERCD_INTERNAL) << "GetAVCHDMarkNumber";
    EXPECT_EQ(acsr.GetAVCHDContentAttribute({}, {}, {}), INT_ERCD_INTERNAL) << "GetAVCHDContentAttribute";
    EXPECT_EQ(acsr.GetM2PSContentAttribute({}, {}, {}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetM2PSContentAttribute";
    EXPECT_EQ(acsr.GetBasicThumbnailData({}, {}, {}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetBasicThumbnailData";
    EXPECT_EQ(acsr.GetNextMprEntryId({}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetNextMprEntryId";
    EXPECT_EQ(acsr.GetPrevMprEntryId({}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetPrevMprEntryId";
    EXPECT_EQ(acsr.GetDCFContentAttribute({}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetDCFContentAttribute";
    EXPECT_EQ(acsr.GetDCFContentAttributeAndName({}, {}, {}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetDCFContentAttributeAndName";
    EXPECT_EQ(acsr.GetPlayThumbnailInfo({}, {}, {}, {}, {}, {}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetPlayThumbnailInfo";
    EXPECT_EQ(acsr.GetContentDuration({}, {}, {}, {}, {}), INT_ERCD_INTERNAL) << "GetContentDuration";
    EXPECT_EQ(acsr.GetProfileEntry({}, {}, {}), INT_ERCD_INTERNAL) << "GetProfileEntry";
    EXPECT_EQ(acsr.BeginInconsistencyRegRemove({}, {}), INT_ERCD_INTERNAL) << "BeginInconsistencyRegRemove";
    EXPECT_EQ(acsr.RunInconsistencyRegRemove({}, {}), INT_ERCD_INTERNAL) << "RunInconsistencyRegRemove";
    EXPECT_EQ(acsr.EndInconsistencyRegRemove(), INT_ERCD_INTERNAL) << "EndInconsistencyRegRemove";
    EXPECT_EQ(acsr.RunInconsistencyAvcHdRegister({}), INT_ERCD_INTERNAL) << "RunInconsistencyAvcHdRegister";
    EXPECT_EQ(acsr.RunInconsistencyM2psRegister({}), INT_ERCD_INTERNAL) << "RunInconsistencyM2psRegister";
    EXPECT_EQ(acsr.RunInconsistencyDcfRegister({}), INT_ERCD_INTERNAL) << "RunInconsistencyDcfRegister";
    EXPECT_EQ(acsr.ModifyModOwnerID({}, {}), INT_ERCD_INTERNAL) << "ModifyModOwnerID";
    EXPECT_EQ(acsr.ModifyOwnerID({}, {}), INT_ERCD_INTERNAL) << "ModifyOwnerID";
    EXPECT_EQ(acsr.ChangeOwnerId(), INT_ERCD_INTERNAL) << "ChangeOwnerId";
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
