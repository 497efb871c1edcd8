// The SDK layer's common routines: megabyte counts, check modes, date-time records, the
// list iterator and the path separator; the file objects, the wrappers and the position
// queries answer the internal failure until they are built.
#include "avindex/sdk/avi_sdk.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sdk_common_test {

// One call rounds down and the other up, and both stop at 0xFFFFFFFF with the flag telling that
// the true count did not fit. One byte over 2^20 gives 1 down and 2 up. One byte over 0xFFFFFFFF
// megabytes still fits when rounded down, flag 0, but rounds up to 0x100000000, which is cut to
// 0xFFFFFFFF with flag 1.
TEST(AviSdkCommon, ByteCountsBecomeWholeMegabytesAndSaturate) {
    struct Case {
        uint64_t bytes;
        uint32_t down, downFlag, up, upFlag;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {1, 0, 0, 1, 0},
        {1u << 20, 1, 0, 1, 0},
        {(1u << 20) + 1, 1, 0, 2, 0},
        {0xFFFFFFFFull << 20, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0},
        {(0xFFFFFFFFull << 20) + 1, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 1},
        {0x100000000ull << 20, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 1},
        {~0ull, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 1},
    };
    for (const Case& c : cases) {
        // 9 is neither flag value, so a 0 afterwards proves that the call wrote it. The second
        // call starts from what the first one left, and in the row where the two flags differ it
        // has to replace a 0 with a 1.
        uint32_t flag = 9;
        EXPECT_EQ(avi_lib_BytesToMByte(c.bytes, &flag), c.down) << c.bytes;
        EXPECT_EQ(flag, c.downFlag) << c.bytes;
        EXPECT_EQ(avi_lib_BytesToMByteRoundUp(c.bytes, &flag), c.up) << c.bytes;
        EXPECT_EQ(flag, c.upFlag) << c.bytes;
    }
}

// The source matters in mode 2 alone, where 1 and 3 pass and 0 and 4 are refused. In the other
// modes it comes out as 0 whatever was given, and the unknown mode 7 falls back to kind 1 without
// an error.
TEST(AviSdkCommon, CheckModesGiveKindAndSource) {
    struct Case {
        uint32_t mode, source, result, kind, outSource;
    } cases[] = {
        {0, 5, 0, 0, 0}, {1, 2, 0, 1, 0}, {2, 1, 0, 2, 1}, {2, 3, 0, 2, 3},
        {2, 0, AVI_LIB_ERR_ARGUMENT, 2, 0}, {2, 4, AVI_LIB_ERR_ARGUMENT, 2, 0}, {7, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // Both outputs start at 9 because they are written on a refusal too: mode 2 with source 4
        // returns the argument error, yet leaves kind 2 and source 0.
        uint32_t kind = 9, source = 9;
        EXPECT_EQ(avi_lib_ConvCheckMode(c.mode, c.source, &kind, &source), c.result) << c.mode << "/" << c.source;
        EXPECT_EQ(kind, c.kind) << c.mode << "/" << c.source;
        EXPECT_EQ(source, c.outSource) << c.mode << "/" << c.source;
    }
}

TEST(AviSdkCommon, DateTimeRecordsCompareFieldByFieldAndTheIteratorStartsEmpty) {
    avi_DateTime a{540, 2024, 2, 29, 23, 59, 59};
    avi_DateTime b = a;
    EXPECT_EQ(avi_lib_IsEqualDateTime(&a, &b), 1u);
    // Only td is touched between the two comparisons, so the change from 1 to 0 can come from
    // nothing else.
    b.td = 0;
    EXPECT_EQ(avi_lib_IsEqualDateTime(&a, &b), 0u) << "the zone counts";
    avi_WideDateTime w{540, 2024, 2, 29, 23, 59, 59};
    EXPECT_EQ(avi_lib_IsEqualWideToDateTime(&w, &a), 1u);
    // A null record is unequal, not an error code: the answer is a plain 0 or 1, so a caller can't
    // tell a missing record from a different one.
    EXPECT_EQ(avi_lib_IsEqualWideToDateTime(nullptr, &a), 0u);
    avi_WideDateTime w2 = w;
    w2.second = 58;
    EXPECT_EQ(avi_lib_IsEqualWideDateTime(&w, &w2), 0u);
    EXPECT_EQ(avi_lib_IsEmptyDateTime(&a), 0u);
    avi_lib_ClearDateTime(&a);
    EXPECT_EQ(avi_lib_IsEmptyDateTime(&a), 1u);
    // Null does not count as empty. A caller that treats "not empty" as "has a date" must test the
    // pointer first.
    EXPECT_EQ(avi_lib_IsEmptyDateTime(nullptr), 0u);

    uint32_t out = 0;
    // Plain addition would give 40, so the offset is scaled before it is added. Taken as minutes
    // on a count of seconds, 100 - 3600 falls below 0 and stops there; 0xFFFFFFF0 + 60 passes 32
    // bits and stops at the top. Both still return 0, so the result doesn't report the cut.
    EXPECT_EQ(avi_lib_AddZoneOffset(100, -60, &out), 0u);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(avi_lib_AddZoneOffset(0xFFFFFFF0u, 1, &out), 0u);
    EXPECT_EQ(out, 0xFFFFFFFFu);

    avi_ListIterator it;
    // The pattern fills the iterator so that the zero and the all-ones fields checked below must
    // come from the init call and not from lucky stack contents.
    std::memset(&it, 0x5A, sizeof it);
    EXPECT_EQ(avi_lib_InitIterator(&it, nullptr, 77, 250, 500), 0u);
    // The 500 asked for is cut to 100, while the 20 below stays 20 although the list has one
    // element: the chunk has an upper limit but is not fitted to the total.
    EXPECT_EQ(it.chunkSize, 100u);
    EXPECT_EQ(it.firstCached, 0xFFFFFFFFu);
    EXPECT_EQ(it.lastCached, 0xFFFFFFFFu);
    EXPECT_EQ(it.cacheValid, 0);
    EXPECT_EQ(it.listKey, 77u);
    EXPECT_EQ(it.totalCount, 250u);
    EXPECT_EQ(avi_lib_InitIterator(&it, nullptr, 1, 1, 20), 0u);
    EXPECT_EQ(it.chunkSize, 20u);

    // A writable array, since the separator is replaced in place. The slash stands at index 8: a
    // count of 8 covers indices 0 to 7 and misses it, and a count of 9 reaches it. The count is
    // handed back as the result, even -1.
    char path[] = "AVF_INFO/AVIN0001.INP";
    EXPECT_EQ(avi_lib_ReplaceSlashToChar(8, path, '\\'), 8);
    EXPECT_STREQ(path, "AVF_INFO/AVIN0001.INP") << "only the first n characters";
    EXPECT_EQ(avi_lib_ReplaceSlashToChar(9, path, '\\'), 9);
    EXPECT_STREQ(path, "AVF_INFO\\AVIN0001.INP");
    EXPECT_EQ(avi_lib_ReplaceSlashToChar(-1, path, '/'), -1);
}

TEST(AviSdkCommon, WhatIsNotBuiltAnswersTheInternalFailureAndLeavesNoObject) {
    // The pointer starts as its own address, a non-null value that is never followed, so the null
    // check below shows that the failing call cleared it.
    avi_MediumInfo* medium = reinterpret_cast<avi_MediumInfo*>(&medium);
    EXPECT_EQ(avi_medium_NewMediumInfo(nullptr, &medium, nullptr, AVI_MEDIUM_WRITABLE), AVI_SDK_ERR_NO_MEMORY)
        << "a thread without a heap";
    EXPECT_EQ(medium, nullptr);
    avi_FileObject* file = reinterpret_cast<avi_FileObject*>(&file);
    EXPECT_EQ(avi_file_NewFileManager(nullptr, nullptr, nullptr, &file), AVI_SDK_ERR_NO_MEMORY);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(avi_file_GetHandle(nullptr), nullptr);
    EXPECT_EQ(avi_file_IsOpen(nullptr), 0u);
    void* block = &block;
    EXPECT_EQ(avi_lib_Malloc(nullptr, 16, &block), AVI_SDK_ERR_NO_MEMORY) << "a thread without a heap";
    EXPECT_EQ(block, nullptr);
    EXPECT_NE(avi_io_Mkdir(nullptr, "AVF_INFO"), 0u) << "a thread without a registration";
    // A missing editor gives the state error here but the null-handle error from the queries
    // below; callers that compare codes must expect both.
    EXPECT_EQ(avi_edit_CheckState(nullptr, 19), AVI_ERR_STATE) << "no editor admits nothing";
    uint32_t count = 0;
    EXPECT_EQ(avi_edit_GetDateContentsCount(nullptr, 0, 0, 1, &count), AVI_ERR_NULL_HANDLE) << "no editor";
    avi_ContentPosition position{1, 1};
    uint32_t state = 0;
    EXPECT_EQ(avi_edit_GetContentSummary(nullptr, 1, 0, &position, 0, 1, &state, nullptr, nullptr),
              AVI_ERR_NULL_HANDLE) << "no editor";
    EXPECT_EQ(avi_edit_GetAccessPath(nullptr, 0, 0, &position, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr),
              AVI_ERR_NULL_HANDLE) << "no editor";
    // Since the third argument comes back unchanged, even without an owner, a caller can log and
    // return an error in one statement.
    EXPECT_EQ(avi_lib_LogError(nullptr, 6, 0x1012, 380, 1), 0x1012u) << "the code passes through";
    // Without an owner there is no engine to keep a reconstructor.
    EXPECT_EQ(avi_sdk_NewReconstructor(1, 0x3F, '/', "/mnt/card", 0, nullptr), 0x8004u);
    avi_sdk_DeleteReconstructor(nullptr);
    uint8_t flag = 1;
    uint32_t time = 0;
    EXPECT_EQ(avi_sdk_GetAviConsistencyTime(nullptr, 3, 0, 0, 0, 0, &flag, &time), 0x8004u);
    EXPECT_EQ(flag, 0) << "0 also when the call fails";
}

TEST(AviSdkCommon, TheRepairerIsNotBuiltAndLeavesNoObject) {
    // Starting at null, this can only show that no object was stored on failure, not that the call
    // clears an older pointer.
    avi_AVIndexRepairer* r = nullptr;
    const uint8_t support[6] = {1, 1, 1, 0, 1, 1};
    EXPECT_EQ(avi_NewAVIndexRepairer(nullptr, nullptr, nullptr, 0, support, "/mnt", '/', nullptr, &r),
              AVI_LIB_ERR_ARGUMENT) << "no set definition";
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(avi_repair_GetAviHandle(nullptr), nullptr);
    EXPECT_EQ(avi_repair_OpenIndex(nullptr, 0, 0, 1), AVI_LIB_ERR_ARGUMENT) << "no repairer";
    // The || binds tighter than the ?:, so 1 is expected for types 1 and 2 and 0 for types 0 and
    // 3.
    for (uint32_t v : {0u, 1u, 2u, 3u}) EXPECT_EQ(avi_repair_IsPlayListType(v), v == 1 || v == 2 ? 1u : 0u) << v;
}

}  // namespace sdk_common_test
