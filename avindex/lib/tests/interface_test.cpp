// The library's interface: each name its users call is one function, and what is not
// built yet answers the internal-failure result, never success.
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

TEST_F(AviInterface, WhatIsNotBuiltAnswersInternalFailure) {
    qmf_AviIndex* index = nullptr;
    EXPECT_EQ(qmf_AviApi_NewAVIndex(&index), 10u);
    EXPECT_EQ(index, nullptr);
    EXPECT_EQ(qmf_AviApi_Flush(nullptr), 4u);
    int storage = 0;
    qmf_AviIndex* some = reinterpret_cast<qmf_AviIndex*>(&storage);
    EXPECT_EQ(qmf_AviApi_CreatePropFile(some, nullptr, nullptr, nullptr, 0x7FFF, 4096, 1, nullptr, nullptr, 1, 0),
              10u);
    qmf_AviRecordFile* rf = nullptr;
    EXPECT_EQ(qmf_AviRecordFile_New(11, &rf), 6u);
    EXPECT_EQ(qmf_AviRecordFile_New(12, &rf), 10u);
    qmf_AviChainCache* cc = nullptr;
    EXPECT_EQ(qmf_AviChainCache_New(nullptr, 64, &cc), 6u);
}
