// The names without an owner yet answer the internal failure, with null arguments too.
#include "avindex/lib/avi_lib.h"

#include <gtest/gtest.h>

TEST(AviUnowned, EachNameWithoutAnOwnerAnswersInternalFailure) {
    EXPECT_EQ(qmf_AviApi_GetAttr1Count(), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_GetAttr1Count";
    EXPECT_EQ(qmf_AviApi_SetContentDataBlock({}, {}, {}, {}, {}), QMF_AVI_ERR_NULL_OBJECT) << "qmf_AviApi_SetContentDataBlock";
    EXPECT_EQ(qmf_AviApi_SetEntryFlag({}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_SetEntryFlag";
    EXPECT_EQ(qmf_AviApi_LinkEntry({}, {}, {}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_LinkEntry";
    EXPECT_EQ(qmf_AviApi_CalcRateValue({}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_CalcRateValue";
    EXPECT_EQ(qmf_AviApi_FindDateEntry({}, {}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_FindDateEntry";
    EXPECT_EQ(qmf_AviApi_FindDateEntryEx({}, {}, {}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_FindDateEntryEx";
    EXPECT_EQ(qmf_AviApi_NewPlayListItemRef({}, {}, {}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_NewPlayListItemRef";
    EXPECT_EQ(qmf_AviApi_SetPlayListRange({}, {}, {}, {}, {}, {}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_SetPlayListRange";
    EXPECT_EQ(qmf_AviApi_SetPlayListFolderRange({}, {}, {}, {}, {}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_SetPlayListFolderRange";
    EXPECT_EQ(qmf_AviApi_CheckPlayListRange({}, {}, {}, {}, {}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_CheckPlayListRange";
    EXPECT_EQ(qmf_AviApi_CreateExtFile({}, {}, {}, {}, {}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_CreateExtFile";
    EXPECT_EQ(qmf_AviApi_ReloadPropFile({}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_ReloadPropFile";
    EXPECT_EQ(qmf_AviApi_OpenExtFile({}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_OpenExtFile";
    EXPECT_EQ(qmf_AviApi_ReadExtFile({}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_ReadExtFile";
    EXPECT_EQ(qmf_AviApi_GetPropFileValue({}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_GetPropFileValue";
    EXPECT_EQ(qmf_AviApi_GetThumbnailFileRecord({}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_GetThumbnailFileRecord";
    EXPECT_EQ(qmf_AviApi_GetAttr1Items({}, {}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_GetAttr1Items";
}
