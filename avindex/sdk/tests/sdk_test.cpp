// The SDK's interface: it compiles alone, library statuses convert to SDK codes, and the
// wrappers not built yet answer the converted internal failure, never success.
#include "avindex/sdk/avi_sdk.h"

#include <gtest/gtest.h>

TEST(AviSdkInterface, LibraryStatusesConvertToSdkCodes) {
    struct {
        uint32_t status, code;
    } cases[] = {{0, 0xDEAD},      {1, 0x8001},      {10, 0x800A},     {13, 0x800D},     {17, 0x800E},
                 {14, 0x8028},     {16, 0x8028},     {0x4001, 0x8010}, {0x4005, 0x8014}, {0x400D, 0x801C},
                 {0x4101, 0x801D}, {0x4103, 0x801F}, {0x4F01, 0x8020}, {0x4F02, 0x8021}, {0x4FFF, 0x8022}};
    for (auto& c : cases) {
        uint32_t code = 0xDEAD;
        avi_sdk_ConvertError(nullptr, c.status, &code);
        EXPECT_EQ(code, c.code) << std::hex << c.status;
    }
}

// Without an owner there is no engine: the library sees no index object (status 4); the
// wrappers not built yet answer the internal failure.
TEST(AviSdkInterface, WithoutAnEngineTheLifeCycleFindsNoIndexAndTheRestIsNotBuilt) {
    EXPECT_NE(reinterpret_cast<const void*>(&avi_sdk_CreateAVIndex), nullptr);
    EXPECT_NE(reinterpret_cast<const void*>(&avi_sdk_Flush), nullptr);
    EXPECT_EQ(avi_sdk_NewAVIndex(nullptr), 0x8004u);
    EXPECT_EQ(avi_sdk_CreateAVIndex(nullptr, nullptr, nullptr, nullptr, 0x7FFF, 0, 0, nullptr, 0, 0), 0x8004u);
    EXPECT_EQ(avi_sdk_Flush(nullptr), 0x8004u);
    int32_t major = 0, minor = 0;
    EXPECT_EQ(avi_sdk_GetFormatSupport(nullptr, &major, &minor), 0x8004u);
    EXPECT_EQ(avi_sdk_DeleteAVIndex(nullptr), 0u);  // the wrapper always answers 0
    qmf_AviEntryId root = 0;
    EXPECT_EQ(avi_sdk_GetRootEntry(nullptr, &root), 0x8004u);
    uint32_t count = 0;
    EXPECT_EQ(avi_sdk_GetFolderEntryCount(nullptr, 1, &count), 0x8004u);
    EXPECT_EQ(avi_sdk_GetFolderEntryList(nullptr, 1, 0, 1, &count), 0x8004u);
    EXPECT_EQ(avi_sdk_GetLastMovieFileName(nullptr, &count), 0x8004u);
    EXPECT_EQ(avi_sdk_GetMplsTotalMarkCount(nullptr, 1, &count), 0x8004u);
    qmf_AviPlayListPair pair{};
    EXPECT_EQ(avi_sdk_FindMplsMark(nullptr, 1, 1, &pair), 0x8004u);
}
