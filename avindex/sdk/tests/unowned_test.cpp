// The names without an owner yet answer the internal failure, with null arguments too.
#include "avindex/sdk/avi_sdk.h"

#include <gtest/gtest.h>

TEST(AviSdkUnowned, EachNameWithoutAnOwnerAnswersInternalFailure) {
    EXPECT_EQ(avi_edit_CountContentsBefore({}, {}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_edit_CountContentsBefore";
    EXPECT_EQ(avi_edit_GetContentIdentity({}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_edit_GetContentIdentity";
    EXPECT_EQ(avi_sdk_GetContentKey(), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetContentKey";
    EXPECT_EQ(avi_sdk_GetEntryDuration(), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetEntryDuration";
    EXPECT_EQ(avi_edit_MatchContentIdentity({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_edit_MatchContentIdentity";
    EXPECT_EQ(avi_file_CheckDir({}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_file_CheckDir";
    EXPECT_EQ(avi_file_CreateDir({}, {}), AVI_SDK_ERR_INTERNAL) << "avi_file_CreateDir";
    EXPECT_EQ(avi_file_GetInfo({}, {}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_file_GetInfo";
    EXPECT_EQ(avi_file_GetModTime({}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_file_GetModTime";
    EXPECT_EQ(avi_file_IsWritable(), AVI_SDK_ERR_INTERNAL) << "avi_file_IsWritable";
    EXPECT_EQ(avi_file_OpenForWrite({}, {}), AVI_SDK_ERR_INTERNAL) << "avi_file_OpenForWrite";
    EXPECT_EQ(avi_file_SetAttr({}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_file_SetAttr";
    EXPECT_EQ(avi_io_GetFileInfo({}), AVI_SDK_ERR_INTERNAL) << "avi_io_GetFileInfo";
    EXPECT_EQ(avi_lib_CheckKind({}), AVI_SDK_ERR_INTERNAL) << "avi_lib_CheckKind";
    EXPECT_EQ(avi_lib_ComputeGrowth({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_lib_ComputeGrowth";
    EXPECT_EQ(avi_lib_ConvertPlayListItem({}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_lib_ConvertPlayListItem";
    EXPECT_EQ(avi_lib_ConvertPlayListState({}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_lib_ConvertPlayListState";
    EXPECT_EQ(avi_lib_GetAspectType({}, {}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_lib_GetAspectType";
    EXPECT_EQ(avi_lib_GrowFiles({}, {}, {}, {}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_lib_GrowFiles";
    EXPECT_EQ(avi_lib_IsMovieKind({}), AVI_SDK_ERR_INTERNAL) << "avi_lib_IsMovieKind";
    EXPECT_EQ(avi_lib_IsSameMarkHeader({}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_lib_IsSameMarkHeader";
    EXPECT_EQ(avi_medium_SetStatus({}, {}), AVI_SDK_ERR_INTERNAL) << "avi_medium_SetStatus";
    EXPECT_EQ(avi_sdk_GetEntryFlagPair({}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetEntryFlagPair";
    EXPECT_EQ(avi_sdk_GetIndexFlagA(), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetIndexFlagA";
    EXPECT_EQ(avi_sdk_GetIndexFlagB(), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetIndexFlagB";
    EXPECT_EQ(avi_sdk_GetGroupFolderEntry(), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetGroupFolderEntry";
    EXPECT_EQ(avi_sdk_GetRootFolderCount(), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetRootFolderCount";
    EXPECT_EQ(avi_sdk_GetProfileRecord({}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetProfileRecord";
    EXPECT_EQ(avi_sdk_GetRootFolderRecord({}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetRootFolderRecord";
    EXPECT_EQ(avi_sdk_GetRootFolderName({}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetRootFolderName";
    EXPECT_EQ(avi_sdk_GetThumbFileInfo({}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetThumbFileInfo";
    EXPECT_EQ(avi_sdk_GetThumbSlotCount({}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetThumbSlotCount";
    EXPECT_EQ(avi_sdk_GetThumbSlotList({}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetThumbSlotList";
    EXPECT_EQ(avi_sdk_TrimEntry({}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_sdk_TrimEntry";
    EXPECT_EQ(avi_util_EnlargeAVIndex({}, {}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_util_EnlargeAVIndex";
    EXPECT_EQ(avi_sdk_GetListEntryCount(), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetListEntryCount";
    EXPECT_EQ(avi_sdk_GetListEntryList({}), AVI_SDK_ERR_INTERNAL) << "avi_sdk_GetListEntryList";
}

TEST(AviSdkUnowned, TheSettledRowsAnswerInternalFailureAndTheGrowthCheckClearsItsOutputs) {
    EXPECT_EQ(avi_sdk_GetBytePairList(nullptr, 0, 1, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_AddBytePair(nullptr, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_GetEntryTag141Range(nullptr, 1, 0, 4, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_GetPairedEntries(nullptr, 1, nullptr, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_InsertType12Entry(nullptr, 1, 0, 0, 0, 0, 0, 0, 0, 0x7FFF, 1, nullptr), 0x8004u)
        << "built: without an engine there is no index";
    EXPECT_EQ(avi_sdk_GetPropExtendCount(nullptr, 0, nullptr, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_ExtendPropFile(nullptr, 1, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_GetEntryByteList(nullptr, 1, 0, 1, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_ExtendIndexFiles(nullptr, 0, 1, nullptr, 1, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_ExtendIndexFilesWithThumbFile(nullptr, nullptr, 0, 0, 1, nullptr, 1, nullptr), 0x8004u);
    uint32_t kind = 9, blocks = 9, slots = 9;
    EXPECT_EQ(avi_sdk_CheckIndexFileGrowth(nullptr, 0, 1, 1, 1, 100, 0, nullptr, 0, nullptr, &kind, &blocks, &slots),
              0x8004u);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(blocks, 0u);
    EXPECT_EQ(slots, 0u);
    EXPECT_EQ(avi_sdk_CheckIndexFileGrowth(nullptr, 0, 1, 1, 1, 100, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr),
              0x8004u);
    avi_sdk_Lock(nullptr);
    avi_sdk_Unlock(nullptr);
}

TEST(AviSdkUnowned, TheWrappersOfPlainValuesAnswerInternalFailure) {
    EXPECT_EQ(avi_sdk_SetEntryItem6(nullptr, 1, 0, 0), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_SetSubEntryTableBInfo(nullptr, 1, 0, 0, 0, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_NewEntry(nullptr, 1, 0, 0, 0, 0, 0, 0, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_NewMpls(nullptr, 1, 0, 0, nullptr, 0, 0, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_GetContentExtFlags(nullptr, 1, 0, 0, nullptr, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_GetContentPositionC(nullptr, 0, 0, 0, nullptr, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_InitAVIndex(nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_CalcRateValue(nullptr, 32, nullptr), 0x8006u) << "built: no output";
    EXPECT_EQ(avi_sdk_CalcTimeA(nullptr, 0, 0, 0, nullptr, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_CalcTimeB(nullptr, 0, 0, 0, 0, nullptr), 0x8004u) << "built";
    EXPECT_EQ(avi_sdk_LinkEntry(nullptr, 1, 0, nullptr, 2), 0x8004u) << "built";
    uint8_t found = 9;
    EXPECT_EQ(avi_sdk_FindDateEntryEx(nullptr, 1, nullptr, 0, &found), 0x8004u) << "built";
    EXPECT_EQ(found, 0u) << "a call that fails finds nothing";
    EXPECT_EQ(avi_sdk_NewPlayListItemRef(nullptr, 1, 0, 0, nullptr, nullptr), AVI_SDK_ERR_INTERNAL);
    EXPECT_EQ(avi_sdk_SetPlayListRange(nullptr, 1, 0, 0, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
              AVI_SDK_ERR_INTERNAL);
    EXPECT_EQ(avi_sdk_CheckPlayListRange(nullptr, 1, 0, nullptr, 0, 0, 0, nullptr, nullptr, nullptr),
              AVI_SDK_ERR_INTERNAL);
    EXPECT_EQ(avi_sdk_AddUInt64(nullptr, 0, 1, 0, 1, nullptr, nullptr), 0u) << "built: no index object needed";
    EXPECT_EQ(avi_sdk_MulUInt32(nullptr, 2, 3, nullptr, nullptr), 0u) << "built";
    EXPECT_EQ(avi_sdk_CompareUInt64(nullptr, 0, 1, 0, 2, nullptr), 0u) << "built";
}
