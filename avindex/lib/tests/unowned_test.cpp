// The names without an owner yet answer the internal failure, with null arguments too (the
// null object for a null index, where the name takes one).
#include "avindex/lib/avi_lib.h"

#include <gtest/gtest.h>

TEST(AviUnowned, EachNameWithoutAnOwnerAnswersInternalFailure) {
    EXPECT_EQ(qmf_AviApi_SetContentDataBlock({}, {}, {}, {}, {}), QMF_AVI_ERR_NULL_OBJECT) << "qmf_AviApi_SetContentDataBlock";
    EXPECT_EQ(qmf_AviApi_NewPlayListItemRef({}, {}, {}, {}, {}, {}), QMF_AVI_ERR_NULL_OBJECT) << "qmf_AviApi_NewPlayListItemRef";
    EXPECT_EQ(qmf_AviApi_SetPlayListRange({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), QMF_AVI_ERR_NULL_OBJECT)
        << "qmf_AviApi_SetPlayListRange";
    EXPECT_EQ(qmf_AviApi_SetPlayListFolderRange({}, {}, {}, {}, {}, {}, {}, {}, {}), QMF_AVI_ERR_NULL_OBJECT)
        << "qmf_AviApi_SetPlayListFolderRange";
    EXPECT_EQ(qmf_AviApi_CheckPlayListRange({}, {}, {}, {}, {}, {}, {}, {}, {}, {}), QMF_AVI_ERR_NULL_OBJECT)
        << "qmf_AviApi_CheckPlayListRange";
    EXPECT_EQ(qmf_AviApi_GetDateContentList({}, {}, {}, {}, {}, {}, {}), QMF_AVI_ERR_NULL_OBJECT)
        << "qmf_AviApi_GetDateContentList";
    EXPECT_EQ(qmf_AviApi_GetThumbnailFileRecord({}, {}, {}), QMF_AVI_ERR_INTERNAL) << "qmf_AviApi_GetThumbnailFileRecord";
}
