// The names without an owner yet answer the internal failure, with null arguments too.
#include "avindex/sdk/avi_sdk.h"

#include <gtest/gtest.h>

TEST(AviSdkUnowned, EachNameWithoutAnOwnerAnswersInternalFailure) {
    EXPECT_EQ(avi_edit_CountContentsBefore({}, {}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_edit_CountContentsBefore";
    EXPECT_EQ(avi_edit_GetContentIdentity({}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_edit_GetContentIdentity";
    EXPECT_EQ(avi_edit_MatchContentIdentity({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_edit_MatchContentIdentity";
    EXPECT_EQ(avi_file_IsWritable(), AVI_SDK_ERR_INTERNAL) << "avi_file_IsWritable";
    EXPECT_EQ(avi_lib_ConvertPlayListItem({}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_lib_ConvertPlayListItem";
    EXPECT_EQ(avi_lib_ConvertPlayListState({}, {}, {}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_lib_ConvertPlayListState";
    EXPECT_EQ(avi_lib_IsMovieKind({}), AVI_SDK_ERR_INTERNAL) << "avi_lib_IsMovieKind";
    EXPECT_EQ(avi_lib_IsSameMarkHeader({}, {}, {}), AVI_SDK_ERR_INTERNAL) << "avi_lib_IsSameMarkHeader";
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
