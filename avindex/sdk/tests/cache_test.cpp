// The property file's access cache made, laid out and deleted under the owner's lock and
// hung in a file object's stream: the index writes gather in memory and reach the file at
// a write elsewhere or the close. Files of the case's sandbox folder, checked on the host.
#include <fstream>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/sdk/avi_sdk.h"

namespace sdk_cache_test {

class AviSdkAccessCache : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        ASSERT_EQ(avi_medium_NewMediumInfo(&owner_, &medium_, nullptr, AVI_MEDIUM_WRITABLE), 0u);
        ASSERT_EQ(avi_file_NewFileManager(&owner_, medium_, nullptr, &file_), 0u);
        ASSERT_EQ(avi_file_SetFilePath(file_, (folder_ + "/AVIN0001.INP").c_str()), 0u);
    }
    void TearDown() override {
        avi_file_Close(file_);
        avi_file_DeleteFileManager(&owner_, &file_);
        if (cache_ != nullptr) { EXPECT_EQ(avi_cache_Delete(&owner_, cache_), 0u); }
        avi_medium_DeleteMediumInfo(&owner_, &medium_);
        AviFolderCase::TearDown();
    }
    // The file manager's cache of the original property file: 512 KiB in one buffer over
    // every offset, no read fill, no alignment.
    void attach_property_cache() {
        ASSERT_EQ(avi_cache_New(&owner_, 0x80000, 1, nullptr, &cache_), 0u);
        uint32_t unit = 0;
        FileAccBufParam region{0, ~0ull, nullptr, 0x80000, 0, &unit};
        FileAccCacheParam layout{1, &region};
        ASSERT_EQ(avi_cache_Init(&owner_, cache_, &layout), 0u);
        avi_file_GetHandle(file_)->accessCache = cache_;
    }
    uint64_t host_size() {
        std::ifstream in(sys::host_path(folder_ + "/AVIN0001.INP"), std::ios::binary | std::ios::ate);
        return static_cast<uint64_t>(in.tellg());
    }

    CS_AviAcsr owner_;
    avi_MediumInfo* medium_ = nullptr;
    avi_FileObject* file_ = nullptr;
    FileAccCache* cache_ = nullptr;
};

TEST_F(AviSdkAccessCache, ThePropertyFilesWritesWaitInTheCacheUntilTheClose) {
    attach_property_cache();
    ASSERT_EQ(avi_file_Create(&owner_, file_, 8192, 0), 0u);
    ASSERT_EQ(avi_file_OpenWritable(&owner_, file_), 0u);
    qmf_AviFile* stream = avi_file_GetHandle(file_);
    uint32_t writes = qmf_avi_HostFile_WriteCount();
    std::vector<uint8_t> record(300);
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7);
    // Records written one after another at the start of the file.
    ASSERT_EQ(avi_io_FSeekUInt32(stream, 0, QMF_AVI_SEEK_SET), 0u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(avi_io_FWrite(record.data(), 300, stream), 0u) << i;
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes) << "all in the cache";
    uint32_t word = 0;
    ASSERT_EQ(avi_io_FSeekUInt32(stream, 0, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(avi_io_FReadUInt32(&word, stream), 0u);
    EXPECT_EQ(word, 0x00070E15u) << "read back from the cache";
    // Growing the file past its size counts at once.
    ASSERT_EQ(avi_io_FSeekUInt32(stream, 8192, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(avi_io_FWrite(record.data(), 300, stream), 0u);
    EXPECT_EQ(qmf_avi_FGetFileSize(stream), 8492u);
    EXPECT_EQ(host_size(), 8192u);
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes + 1) << "the first 3000 bytes went back at once";
    EXPECT_EQ(avi_file_Close(file_), 0u);
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes + 2);
    EXPECT_EQ(host_size(), 8492u);
    std::ifstream in(sys::host_path(folder_ + "/AVIN0001.INP"), std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(std::equal(record.begin(), record.end(), file.begin() + 300 * i)) << i;
    EXPECT_TRUE(std::equal(record.begin(), record.end(), file.begin() + 8192));
}

// Creation takes the owner's memory; without any the cache is not made and nothing stays.
TEST_F(AviSdkAccessCache, ACacheThatCannotBeMadeLeavesNothing) {
    for (uint32_t nth = 1; nth <= 4; ++nth) {
        FileAccCache* c = reinterpret_cast<FileAccCache*>(&c);
        qmf_avi_HostHeap_FailNth(nth);
        EXPECT_EQ(avi_cache_New(&owner_, 4096, 1, nullptr, &c), FILE_ACC_ERR_NO_MEMORY) << nth;
        EXPECT_EQ(c, nullptr);
        qmf_avi_HostHeap_FailNth(0);
    }
    FileAccCache* c = nullptr;
    ASSERT_EQ(avi_io_FileAccCacheNew(4096, 2, nullptr, &c), 0u);
    FileAccBufParam too_big{0, ~0ull, nullptr, 8192, 0, nullptr};
    FileAccCacheParam layout{1, &too_big};
    EXPECT_EQ(avi_io_FileAccCacheInit(c, &layout), FILE_ACC_ERR_ARGUMENT);
    EXPECT_EQ(avi_io_FileAccCacheDelete(c), 0u);
    EXPECT_EQ(avi_cache_Delete(&owner_, nullptr), FILE_ACC_ERR_ARGUMENT);
}

}  // namespace sdk_cache_test
