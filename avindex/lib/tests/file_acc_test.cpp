// The file access cache under a stream: writes gathered in its buffer and written back
// once, reads from the buffer or the file, positions and sizes of its own, alignment
// units, read fill, closes that fail, and its creation and layout refused or run out of
// memory. Files of the case's sandbox folder, checked on the host.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "avindex/port/avi_dsc_mon.h"
#include "avindex/lib/avi_host_file.h"
#include "avindex/lib/tests/avi_test_files.h"

namespace file_acc_test {

class AviFileAccCache : public AviFolderCase {
protected:
    void TearDown() override {
        if (stream_.handle != nullptr) qmf_avi_FClose(&stream_);
        if (cache_ != nullptr) { EXPECT_EQ(FileAccCache_Delete(cache_), 0u); }
        qmf_avi_HostFile_FailNthWrite(0);
        qmf_avi_HostFile_FailNthRead(0);
        AviFolderCase::TearDown();
    }
    // A cache of one buffer of that size over every offset, or of the buffers given.
    void make_cache(uint32_t bufferSize, uint8_t readFill = 0, uint32_t unit = 0) {
        unit_ = unit;
        FileAccBufParam one{0, ~0ull, nullptr, bufferSize, readFill, &unit_};
        make_cache({one});
    }
    void make_cache(std::vector<FileAccBufParam> buffers) {
        uint32_t total = 0;
        for (const auto& b : buffers) total += b.bufferSize;
        ASSERT_EQ(FileAccCache_New(total, static_cast<uint32_t>(buffers.size()), nullptr, &cache_), 0u);
        FileAccCacheParam layout{static_cast<uint32_t>(buffers.size()), buffers.data()};
        ASSERT_EQ(FileAccCache_Init(cache_, &layout), 0u);
        for (size_t i = 1; i < buffers.size(); ++i)
            EXPECT_EQ(buffers[i].bufferAddr, buffers[i - 1].bufferAddr + buffers[i - 1].bufferSize);
    }
    // The case's file opened through the cache (created empty, or kept with mode 2).
    void open(uint32_t mode = QMF_AVI_OPEN_CREATE) {
        stream_.accessCache = cache_;
        ASSERT_EQ(qmf_avi_FOpen(path().c_str(), &stream_, mode), 0u);
    }
    std::string path() { return folder_ + "/AVIN0001.INP"; }
    std::vector<uint8_t> on_host() {
        std::ifstream in(sys::host_path(path()), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    uint64_t host_size() { return std::filesystem::file_size(sys::host_path(path())); }
    static std::vector<uint8_t> bytes(uint32_t n, uint8_t first) {
        std::vector<uint8_t> v(n);
        for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
        return v;
    }
    uint32_t write_at(uint32_t at, const std::vector<uint8_t>& data) {
        EXPECT_EQ(qmf_avi_FSeek(&stream_, static_cast<int32_t>(at), QMF_AVI_SEEK_SET), 0u);
        return qmf_avi_FWrite(data.data(), static_cast<uint32_t>(data.size()), &stream_);
    }

    FileAccCache* cache_ = nullptr;
    qmf_AviFile stream_;
    uint32_t unit_ = 0;
};

TEST_F(AviFileAccCache, ContiguousWritesGatherAndReachTheFileOnceAWriteGoesElsewhere) {
    make_cache(4096);
    open();
    uint32_t writes = qmf_avi_HostFile_WriteCount();
    uint32_t reads = qmf_avi_HostFile_ReadCount();
    auto a = bytes(100, 1), b = bytes(100, 101), c = bytes(100, 7);
    EXPECT_EQ(write_at(0, a), 100u);
    EXPECT_EQ(qmf_avi_FWrite(b.data(), 100, &stream_), 100u);
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes) << "both in the buffer";
    EXPECT_EQ(qmf_avi_FTell(&stream_), 200u);
    EXPECT_EQ(qmf_avi_FGetFileSize(&stream_), 200u) << "the size counts the buffered bytes";
    EXPECT_EQ(host_size(), 0u);

    // Bytes written but not yet on the file read back from the buffer.
    uint8_t back[50];
    ASSERT_EQ(qmf_avi_FSeek(&stream_, 80, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(qmf_avi_FRead(back, 50, &stream_), 50u);
    EXPECT_EQ(std::memcmp(back, a.data() + 80, 20), 0);
    EXPECT_EQ(std::memcmp(back + 20, b.data(), 30), 0);
    EXPECT_EQ(qmf_avi_HostFile_ReadCount(), reads);

    // A write elsewhere in the window writes the 200 bytes back in one write first.
    EXPECT_EQ(write_at(1000, c), 100u);
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes + 1);
    EXPECT_EQ(host_size(), 200u);
    EXPECT_EQ(qmf_avi_FGetFileSize(&stream_), 1100u);

    EXPECT_EQ(qmf_avi_FClose(&stream_), 0u);
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes + 2) << "the close flushed the rest";
    auto file = on_host();
    ASSERT_EQ(file.size(), 1100u);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), file.begin()));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), file.begin() + 100));
    EXPECT_TRUE(std::all_of(file.begin() + 200, file.begin() + 1000, [](uint8_t x) { return x == 0; }));
    EXPECT_TRUE(std::equal(c.begin(), c.end(), file.begin() + 1000));
    EXPECT_EQ(qmf_avi_PopAviIOError(&stream_), 0u);
}

TEST_F(AviFileAccCache, AReadOutsideTheBufferWritesItBackAndReadsTheFile) {
    std::ofstream(sys::host_path(path()), std::ios::binary).write("0123456789abcdefghij", 20);
    make_cache(8);
    open(QMF_AVI_OPEN_UPDATE);
    EXPECT_EQ(qmf_avi_FGetFileSize(&stream_), 20u) << "the size from the file at the open";
    EXPECT_EQ(write_at(2, {'X', 'Y'}), 2u);
    uint32_t writes = qmf_avi_HostFile_WriteCount();
    char got[6] = {};
    ASSERT_EQ(qmf_avi_FSeek(&stream_, 0, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(qmf_avi_FRead(got, 6, &stream_), 6u) << "partly buffered: written back, then read";
    EXPECT_EQ(std::string(got, 6), "01XY45");
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes + 1);
    ASSERT_EQ(qmf_avi_FSeek(&stream_, 14, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(qmf_avi_FRead(got, 6, &stream_), 6u);
    EXPECT_EQ(std::string(got, 6), "efghij");
    EXPECT_EQ(qmf_avi_FRead(got, 6, &stream_), 0u) << "at the end: a short count";
    EXPECT_EQ(qmf_avi_PopAviIOError(&stream_), 0u);
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes + 1) << "a clean buffer is not written again";
}

// Older buffered bytes would otherwise land over the larger write at the close.
TEST_F(AviFileAccCache, AWriteLargerThanTheBufferGoesStraightToTheFileAfterTheBuffer) {
    make_cache(64);
    open();
    EXPECT_EQ(write_at(0, bytes(10, 200)), 10u);
    uint32_t writes = qmf_avi_HostFile_WriteCount();
    auto big = bytes(300, 3);
    EXPECT_EQ(write_at(0, big), 300u);
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes + 2) << "the buffer's 10 bytes, then the 300";
    EXPECT_EQ(qmf_avi_FClose(&stream_), 0u);
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes + 2);
    EXPECT_EQ(on_host(), big);
}

TEST_F(AviFileAccCache, PositionsAreTheCachesOwnAndSaturate) {
    make_cache(64);
    open();
    EXPECT_EQ(write_at(0, bytes(10, 0)), 10u);
    struct Row {
        int64_t offset;
        uint32_t whence;
        uint64_t want;
    };
    const Row rows[] = {
        {-10, 0, 0},       // before the start: 0
        {4, 0, 4},         //
        {-10, 1, 0},       // 4 - 10: 0
        {-1, 2, 9},        // one before the end
        {5, 2, 15},        // beyond the size: allowed
        {INT64_MAX, 0, 0x7FFFFFFFFFFFFFFFull},
        {INT64_MAX, 1, 0xFFFFFFFFFFFFFFFEull},
        {2, 1, ~0ull},     // past 2^64 - 1: all ones
    };
    for (const Row& r : rows) {
        uint64_t at = 1;
        EXPECT_EQ(FileAccCache_Seek(cache_, stream_.handle, r.offset, r.whence, &at), 0u) << r.offset;
        EXPECT_EQ(at, r.want) << r.offset << " from " << r.whence;
    }
    uint64_t at = 0;
    EXPECT_EQ(FileAccCache_Seek(cache_, stream_.handle, 0, 3, &at), FILE_ACC_ERR_ARGUMENT);
    EXPECT_EQ(FileAccCache_Seek(cache_, stream_.handle, 0, 0, nullptr), FILE_ACC_ERR_ARGUMENT);
    uint64_t size = 0;
    EXPECT_EQ(FileAccCache_GetFileSize(cache_, stream_.handle, &size), 0u);
    EXPECT_EQ(size, 10u) << "seeking does not grow the file";
    // The stream's seek is sign-extended: -1 from the end.
    ASSERT_EQ(qmf_avi_FSeek(&stream_, -1, QMF_AVI_SEEK_END), 0u);
    EXPECT_EQ(qmf_avi_FTell(&stream_), 9u);
}

TEST_F(AviFileAccCache, AlignedTransfersStopAtEachUnit) {
    make_cache(2048, 0, 512);
    open();
    auto first = bytes(1300, 0), append = bytes(800, 77);
    uint32_t writes = qmf_avi_HostFile_WriteCount();
    EXPECT_EQ(write_at(0, first), 1300u);
    // An append beyond the window writes back whole units only: 1024 bytes in two pieces,
    // 276 kept for the append to complete.
    EXPECT_EQ(qmf_avi_FWrite(append.data(), 800, &stream_), 800u);
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes + 2);
    EXPECT_EQ(host_size(), 1024u);
    // The close writes everything: 1076 bytes from 1024 as 512, 512 and 52.
    EXPECT_EQ(qmf_avi_FClose(&stream_), 0u);
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes + 5);
    auto file = on_host();
    ASSERT_EQ(file.size(), 2100u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), file.begin()));
    EXPECT_TRUE(std::equal(append.begin(), append.end(), file.begin() + 1300));

    // A read from offset 100 takes 412 bytes to the unit, a unit, then the rest.
    open(QMF_AVI_OPEN_UPDATE);
    uint32_t reads = qmf_avi_HostFile_ReadCount();
    std::vector<uint8_t> got(1000);
    ASSERT_EQ(qmf_avi_FSeek(&stream_, 100, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(qmf_avi_FRead(got.data(), 1000, &stream_), 1000u);
    EXPECT_EQ(qmf_avi_HostFile_ReadCount(), reads + 3);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), file.begin() + 100));
}

TEST_F(AviFileAccCache, ReadFillLoadsTheBufferOnceAndEndsAtTheEndOfData) {
    std::ofstream(sys::host_path(path()), std::ios::binary).write("abcdefghijklmnopqrst", 20);
    make_cache(64, 1);
    open(QMF_AVI_OPEN_UPDATE);
    uint32_t reads = qmf_avi_HostFile_ReadCount();
    char got[4] = {};
    ASSERT_EQ(qmf_avi_FSeek(&stream_, 2, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(qmf_avi_FRead(got, 4, &stream_), 4u);
    EXPECT_EQ(std::string(got, 4), "cdef");
    ASSERT_EQ(qmf_avi_FSeek(&stream_, 16, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(qmf_avi_FRead(got, 4, &stream_), 4u);
    EXPECT_EQ(std::string(got, 4), "qrst");
    EXPECT_EQ(qmf_avi_HostFile_ReadCount(), reads + 1) << "one fill";
    // A write past the valid bytes fills the gap with zeros.
    EXPECT_EQ(write_at(24, {'Z'}), 1u);
    EXPECT_EQ(qmf_avi_FRead(got, 4, &stream_), 0u) << "past the data";
    EXPECT_EQ(qmf_avi_PopAviIOError(&stream_), FILE_ACC_ERR_END_OF_DATA);
    EXPECT_EQ(qmf_avi_FClose(&stream_), 0u);
    auto file = on_host();
    ASSERT_EQ(file.size(), 25u);
    EXPECT_EQ(std::string(file.begin() + 16, file.end()), std::string("qrst\0\0\0\0Z", 9));
}

TEST_F(AviFileAccCache, EachBufferServesItsScopeAndNothingServesBeyond) {
    uint32_t none = 0;
    make_cache({{0, 1000, nullptr, 64, 0, &none}, {1000, 2000, nullptr, 64, 0, &none}});
    open();
    auto data = bytes(40, 9);
    uint32_t writes = qmf_avi_HostFile_WriteCount();
    EXPECT_EQ(write_at(980, data), 40u) << "20 bytes in each buffer";
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes);
    EXPECT_EQ(write_at(2000, data), 0u) << "no buffer's scope";
    EXPECT_EQ(qmf_avi_PopAviIOError(&stream_), 0u) << "a short count, not an error";
    EXPECT_EQ(qmf_avi_FClose(&stream_), 0u);
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes + 2) << "one write-back per buffer";
    auto file = on_host();
    ASSERT_EQ(file.size(), 1020u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + 980));
}

TEST_F(AviFileAccCache, ACloseWhoseFlushFailsStillClosesAndReportsTheFlush) {
    make_cache(64);
    open();
    EXPECT_EQ(write_at(0, bytes(30, 1)), 30u);
    qmf_avi_HostFile_FailNthWrite(1);
    uint32_t r = qmf_avi_FClose(&stream_);
    EXPECT_NE(r, 0u);
    EXPECT_EQ(stream_.handle, nullptr) << "closed compulsorily";
    EXPECT_EQ(qmf_avi_PopAviIOError(&stream_), r);
    EXPECT_EQ(host_size(), 0u);
    // The closed stream closes no more (and pushes nothing).
    EXPECT_EQ(qmf_avi_FClose(&stream_), QMF_AVI_IO_ERR_ARGUMENT);
    EXPECT_EQ(qmf_avi_PopAviIOError(&stream_), 0u);

    // The bytes the file did not take went with the compulsory close: a copy put in the
    // file's place meanwhile is not written over at its next close.
    std::ofstream(sys::host_path(path()), std::ios::binary).write("restored", 8);
    open(QMF_AVI_OPEN_UPDATE);
    EXPECT_EQ(qmf_avi_FGetFileSize(&stream_), 8u);
    EXPECT_EQ(qmf_avi_FClose(&stream_), 0u);
    auto file = on_host();
    EXPECT_EQ(std::string(file.begin(), file.end()), "restored");
}

TEST_F(AviFileAccCache, ATransferThatFailsLeavesTheBufferAsItWas) {
    make_cache(64);
    open();
    auto a = bytes(30, 1);
    EXPECT_EQ(write_at(0, a), 30u);
    qmf_avi_HostFile_FailNthWrite(1);
    EXPECT_EQ(write_at(40, bytes(5, 0)), 0u) << "the write-back before it failed";
    EXPECT_NE(qmf_avi_PopAviIOError(&stream_), 0u);
    EXPECT_EQ(qmf_avi_FClose(&stream_), 0u) << "the kept bytes reach the file at the close";
    EXPECT_EQ(on_host(), a);
}

TEST_F(AviFileAccCache, CreationAndLayoutRefuseBadArgumentsAndGiveBackWhatTheyTook) {
    FileAccCache* c = reinterpret_cast<FileAccCache*>(&c);
    EXPECT_EQ(FileAccCache_New(0, 1, nullptr, &c), FILE_ACC_ERR_ARGUMENT);
    EXPECT_EQ(FileAccCache_New(64, 0, nullptr, &c), FILE_ACC_ERR_ARGUMENT);
    EXPECT_EQ(FileAccCache_New(64, 1, nullptr, nullptr), FILE_ACC_ERR_ARGUMENT);
    // The object, the area, the buffer array, each buffer's alignment.
    for (uint32_t nth = 1; nth <= 5; ++nth) {
        c = reinterpret_cast<FileAccCache*>(&c);
        qmf_avi_HostHeap_FailNth(nth);
        EXPECT_EQ(FileAccCache_New(64, 2, nullptr, &c), FILE_ACC_ERR_NO_MEMORY) << nth;
        EXPECT_EQ(c, nullptr) << nth;
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << nth;
    }
    qmf_avi_HostHeap_FailNth(0);
    ASSERT_EQ(FileAccCache_New(64, 1, nullptr, &c), 0u);
    uint32_t big = 128, none = 0;
    FileAccBufParam two[2] = {{0, 10, nullptr, 32, 0, &none}, {10, 20, nullptr, 32, 0, &none}};
    FileAccBufParam large = {0, 10, nullptr, 128, 0, &none};
    FileAccBufParam unit = {0, 10, nullptr, 64, 0, &big};
    struct Row {
        const char* what;
        FileAccCacheParam layout;
    };
    const Row rows[] = {{"more buffers than made", {2, two}},
                        {"more bytes than the area", {1, &large}},
                        {"a unit beyond the buffer", {1, &unit}},
                        {"no buffers", {0, two}},
                        {"no table", {1, nullptr}}};
    for (Row r : rows) EXPECT_EQ(FileAccCache_Init(c, &r.layout), FILE_ACC_ERR_ARGUMENT) << r.what;
    EXPECT_EQ(FileAccCache_Init(c, nullptr), FILE_ACC_ERR_ARGUMENT);
    EXPECT_EQ(FileAccCache_Init(nullptr, nullptr), FILE_ACC_ERR_ARGUMENT);
    EXPECT_EQ(FileAccCache_Delete(c), 0u);
    EXPECT_EQ(FileAccCache_Delete(nullptr), FILE_ACC_ERR_ARGUMENT);
    uint32_t moved = 7;
    EXPECT_EQ(FileAccCache_Read(nullptr, nullptr, nullptr, 4, &moved), FILE_ACC_ERR_ARGUMENT);
    EXPECT_EQ(FileAccCache_Write(nullptr, nullptr, &moved, 4, nullptr), FILE_ACC_ERR_ARGUMENT);
}

// Without a cache every call is the file's own: the position is the file's.
TEST_F(AviFileAccCache, WithoutACacheTheCallsGoToTheFile) {
    void* handle = nullptr;
    sys::host_path(path(), true);
    ASSERT_EQ(FileAccCache_Open(nullptr, path().c_str(), QMF_AVI_OPEN_CREATE, &handle), 0u);
    uint32_t done = 0;
    EXPECT_EQ(FileAccCache_Write(nullptr, handle, "abcdef", 6, &done), 0u);
    EXPECT_EQ(done, 6u);
    EXPECT_EQ(host_size(), 6u) << "written at once";
    uint64_t at = 0;
    EXPECT_EQ(FileAccCache_Seek(nullptr, handle, 2, 0, &at), 0u);
    EXPECT_EQ(at, 2u);
    char got[3] = {};
    EXPECT_EQ(FileAccCache_Read(nullptr, handle, got, 3, &done), 0u);
    EXPECT_EQ(std::string(got, 3), "cde");
    uint64_t size = 0;
    EXPECT_EQ(FileAccCache_GetFileSize(nullptr, handle, &size), 0u);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(FileAccCache_Close(nullptr, handle, 0), 0u);
    void* missing = &missing;
    EXPECT_EQ(FileAccCache_Open(nullptr, (folder_ + "/none/x").c_str(), QMF_AVI_OPEN_READ, &missing),
              QMF_AVI_IO_ERR_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
}

// With the monitor's value traces on, every operation traces its steps and fields (on the
// monitor's message channel); the transfers are the same.
TEST_F(AviFileAccCache, TheMonitorsTracesLeaveTheTransfersAsTheyWere) {
    const uint32_t level = AviDscMon::GetMonLevel();
    AviDscMon::SetMonLevel(level | AviDscMon::kLevelValues);
    testing::internal::CaptureStdout();
    make_cache(16, 1, 4);
    open();
    auto a = bytes(40, 3);
    EXPECT_EQ(write_at(6, a), 40u);
    uint8_t got[40] = {};
    ASSERT_EQ(qmf_avi_FSeek(&stream_, 6, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(qmf_avi_FRead(got, 40, &stream_), 40u);
    EXPECT_EQ(qmf_avi_FClose(&stream_), 0u);
    testing::internal::GetCapturedStdout();
    AviDscMon::SetMonLevel(level);
    EXPECT_EQ(std::memcmp(got, a.data(), 40), 0);
    auto file = on_host();
    ASSERT_EQ(file.size(), 46u);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), file.begin() + 6));
}

}  // namespace file_acc_test
