// The library's interface: it compiles alone (included first here), each name its users
// call is one function, and objects that are null or not ready are refused.
#include "avindex/lib/avi_lib.h"
#include "avindex/lib/avi_host_port.h"

#include <gtest/gtest.h>

#include "avindex/lib/tests/avi_test_files.h"

class AviInterface : public AviHeapCase {};

TEST_F(AviInterface, EveryNamedFunctionHasOneAddress) {
    const void* addresses[] = {
        reinterpret_cast<const void*>(&qmf_AviApi_CreatePropFile),
        reinterpret_cast<const void*>(&qmf_AviRecordFile_New),
        reinterpret_cast<const void*>(&qmf_AviBlockFile_New),
        reinterpret_cast<const void*>(&qmf_AviPagedArray_New),
        reinterpret_cast<const void*>(&qmf_AviBitmap_New),
        reinterpret_cast<const void*>(&qmf_AviLinkCacheSet_New),
        reinterpret_cast<const void*>(&qmf_AviChainCache_New),
        reinterpret_cast<const void*>(&qmf_avi_DateToSeconds),
    };
    for (const void* a : addresses) EXPECT_NE(a, nullptr);
}

TEST_F(AviInterface, ANewIndexObjectRefusesWhatNeedsALoadedIndex) {
    qmf_AviIndex* index = nullptr;
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(qmf_AviApi_Flush(nullptr), 4u);
    uint32_t r = 9, w = 9;
    EXPECT_EQ(qmf_AviApi_Flush(index), 17u);
    EXPECT_EQ(qmf_AviApi_GetAccessPermission(index, &r, &w), 17u);
    EXPECT_EQ(qmf_AviApi_ReadNextPropFile(index, nullptr), 17u);
    EXPECT_EQ(qmf_AviApi_AddPropFile(index, nullptr, nullptr, 1), 17u);
    EXPECT_EQ(qmf_AviApi_CreatePropFile(index, nullptr, nullptr, nullptr, 0x7FFF, 4096, 1, nullptr, nullptr, 1, 0),
              6u);
    EXPECT_EQ(qmf_AviApi_DeleteAVIndex(index), 0u);
    qmf_AviRecordFile* rf = nullptr;
    EXPECT_EQ(qmf_AviRecordFile_New(11, &rf), 6u);
    qmf_AviChainCache* cc = nullptr;
    EXPECT_EQ(qmf_AviChainCache_New(nullptr, 64, &cc), 6u);
}

TEST_F(AviInterface, NullObjectsAreRefusedNotFollowed) {
    uint32_t u = 0;
    int32_t i = 0;
    uint8_t b[4] = {};
    qmf_AviBlockExtent e{};
    const uint32_t results[] = {
        qmf_AviPagedArray_GetCount(nullptr, &u),
        qmf_AviPagedArray_Get(nullptr, 0, b),
        qmf_AviPagedArray_Insert(nullptr, 0, b),
        qmf_AviPagedArray_Remove(nullptr, 0),
        qmf_AviStack_Push(nullptr, b),
        qmf_AviStack_Pop(nullptr, b),
        qmf_AviBlockFile_AttachRegion(nullptr, nullptr, 0, 1),
        qmf_AviBlockFile_AppendZeroRecords(nullptr, 1),
        qmf_AviBlockFile_MoveExtent(nullptr, 0, 0),
        qmf_AviBlockFile_GetExtent(nullptr, 0, &e),
        qmf_AviBlockFile_ReadU32(nullptr, 1, 0, &u),
        qmf_AviBlockFile_Flush(nullptr),
        qmf_AviLinkCacheSet_GetNth(nullptr, 1, 0, &u),
        qmf_AviLinkCacheSet_Find(nullptr, 1, &i),
        qmf_AviBitmap_Create(nullptr, 1),
        qmf_AviBitmap_FindFree(nullptr, 1, &u),
        qmf_AviBitmap_Extend(nullptr, 1),
        qmf_AviPeda_GetByteArraySize(nullptr, 1, &u),
        qmf_AviPeda_ReadBytes(nullptr, 1, 0, 1, b),
        qmf_AviApi_ReadPropFile(nullptr, nullptr, nullptr, nullptr),
    };
    for (size_t k = 0; k < sizeof results / sizeof results[0]; ++k) EXPECT_EQ(results[k], 4u) << "call " << k;
    EXPECT_EQ(qmf_AviPagedArray_Delete(nullptr), 0u);
    EXPECT_EQ(qmf_AviBlockFile_Delete(nullptr), 0u);
    EXPECT_EQ(qmf_avi_FRead(b, 1, nullptr), 0u);
    EXPECT_EQ(qmf_avi_FSeek(nullptr, 0, 0), 4114u);
    EXPECT_EQ(qmf_avi_DateToSeconds(nullptr, &i, &u), 6u);
}
