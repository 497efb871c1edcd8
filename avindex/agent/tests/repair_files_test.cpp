// The repairer's work on whole files on a sandbox folder: a file copied through a buffer
// of what the heap has left, two files compared within a range, the layout values of a
// property file and the original compared with the backup.
#include "avindex/agent/tests/avi_repair_open_case.h"

namespace sdk_repair_files_test {

using namespace sdk_repair_case;

class AviRepairFiles : public AviRepairOpenCase {
protected:
    std::string info(const char* name) { return sys::host_path(root_ + "/AVF_INFO") + "/" + name; }
    std::string orig() { return info(CS_AviSetDef::GetSetSpec()->origPropFileName); }
    std::string bkup() { return info(CS_AviSetDef::GetSetSpec()->bkupPropFileName); }
    static void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    static std::vector<uint8_t> pattern(size_t n) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        return bytes;
    }
    avi_FileObject* origFile() { return avi_man_GetOrigPropFile(manager()); }
    avi_FileObject* bkupFile() { return avi_man_GetBkupPropFile(manager()); }
    // The heap left with `bytes` free for the next allocations: the rest taken by a block.
    void heap_with(uint32_t bytes) {
        uint32_t remain = 0;
        ASSERT_EQ(avi_lib_GetRemainMemorySize(&acsr_, &remain), 0u);
        ASSERT_GT(remain, bytes);
        ASSERT_EQ(avi_lib_Malloc(&acsr_, remain - bytes, &filler_), 0u);
        ASSERT_EQ(avi_lib_GetRemainMemorySize(&acsr_, &remain), 0u);
        ASSERT_EQ(remain, bytes);
    }
    void heap_back() {
        if (filler_ != nullptr) avi_lib_Free(&acsr_, filler_);
        filler_ = nullptr;
    }
    // The files changed behind the file objects: their cached facts read again.
    void refresh() {
        avi_file_RefreshInfo(&acsr_, origFile());
        avi_file_RefreshInfo(&acsr_, bkupFile());
    }
    void* filler_ = nullptr;
    uint32_t live_ = 0;
};

TEST_F(AviRepairFiles, AFileIsCopiedWholeThroughWhatTheHeapHasLeft) {
    struct {
        const char* what;
        size_t length;
        uint32_t heap;
    } cases[] = {
        {"an empty file", 0, 65536},
        {"a file in one buffer", 1300, 65536},
        {"1,300 bytes through 512-byte pieces", 1300, 1000},
        {"a file of 64 KiB and a few bytes", 65536 + 5, 4096},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> source = pattern(c.length);
        write(orig(), source);
        // The sandbox's file interface deletes no files: the copy makes a new one.
        std::filesystem::remove(bkup());
        refresh();
        live_ = qmf_avi_HostHeap_LiveBlocks();
        heap_with(c.heap);
        EXPECT_EQ(avi_repair_CopyFile(repairer_, origFile(), bkupFile()), 0u) << c.what;
        heap_back();
        EXPECT_EQ(read(bkup()), source) << c.what;
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), live_) << c.what << ": the buffer given back";
    }
    // A missing source: nothing made, the failure returned.
    std::filesystem::remove(orig());
    std::filesystem::remove(bkup());
    refresh();
    EXPECT_NE(avi_repair_CopyFile(repairer_, origFile(), bkupFile()), 0u);
    EXPECT_FALSE(std::filesystem::exists(bkup()));
    EXPECT_EQ(avi_repair_CopyFile(nullptr, origFile(), bkupFile()), AVI_ERR_NULL_HANDLE);
}

TEST_F(AviRepairFiles, TwoFilesAreComparedWithinARange) {
    std::vector<uint8_t> a = pattern(1300), b = a;
    b[700] ^= 0x40;
    write(orig(), a);
    write(bkup(), b);
    refresh();
    live_ = qmf_avi_HostHeap_LiveBlocks();
    struct {
        const char* what;
        uint32_t start, end, heap;
        uint32_t answer, result;
    } cases[] = {
        {"the bytes before the difference", 0, 700, 65536, 0, 0},
        {"the range holding it", 0, 1300, 65536, 0, 1},
        {"the bytes after it", 701, 1300, 65536, 0, 0},
        {"through 512-byte pieces", 0, 1300, 1100, 0, 1},
        {"an empty range, nothing read", 100, 100, 65536, 0, 0},
        {"a start past the end", 200, 100, 65536, AVI_LIB_ERR_ARGUMENT, 2},
        {"past the files' end", 0, 2000, 65536, 0x1017, 2},
        {"less than 1,024 bytes for the buffers", 0, 700, 900, 0, 2},
    };
    for (const auto& c : cases) {
        uint32_t result = 9;
        heap_with(c.heap);
        const uint32_t r = avi_repair_CompFileWithinRange(repairer_, origFile(), bkupFile(), c.start, c.end, &result);
        heap_back();
        if (c.result == 2 && c.answer == 0) EXPECT_NE(r, 0u) << c.what;
        else EXPECT_EQ(r, c.answer) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), live_) << c.what;
    }
    // The files closed again: the copy may open them.
    std::filesystem::remove(bkup());
    refresh();
    EXPECT_EQ(avi_repair_CopyFile(repairer_, origFile(), bkupFile()), 0u);
    EXPECT_EQ(read(bkup()), a);
}

TEST_F(AviRepairFiles, PropertyFilesAreComparedOverTheirHeaderAndBlockAreaOnly) {
    // The library reads the index and gives its layout: the block area's offset (the record
    // section's size), the header's length (the part of it in use), the block size and
    // count.
    index_files();
    uint8_t valid = 9;
    uint32_t base = 9, header = 9, size = 9, count = 9;
    EXPECT_EQ(avi_repair_ReadPropFileInfo(repairer_, origFile(), &valid, &base, &header, &size, &count), 0u);
    EXPECT_EQ(valid, 1u);
    EXPECT_GT(header, 0u);
    EXPECT_LT(header, base);
    EXPECT_GT(size, 0u);
    EXPECT_GT(count, 0u);
    const uint64_t end = uint64_t{base} + uint64_t{size} * count;
    ASSERT_LE(end, std::filesystem::file_size(orig()));
    EXPECT_EQ(repairer_->index, nullptr) << "the index object read into is gone again";
    uint32_t result = 9;
    EXPECT_EQ(avi_repair_ComparePropFiles(repairer_, &result), 0u);
    EXPECT_EQ(result, 0u) << "the backup a copy of the original";
    // A byte of the backup between the header and the block area is not compared; the
    // last byte of the block area is.
    std::vector<uint8_t> b = read(bkup());
    const std::vector<uint8_t> copy = b;
    b[header] ^= 0xFF;
    write(bkup(), b);
    refresh();
    EXPECT_EQ(avi_repair_ComparePropFiles(repairer_, &result), 0u);
    EXPECT_EQ(result, 0u);
    b = copy;
    b[end - 1] ^= 0xFF;
    write(bkup(), b);
    refresh();
    EXPECT_EQ(avi_repair_ComparePropFiles(repairer_, &result), 0u);
    EXPECT_EQ(result, 1u);
    // A file the library refuses: not valid either.
    write(bkup(), pattern(4096));
    refresh();
    valid = 9;
    EXPECT_EQ(avi_repair_ReadPropFileInfo(repairer_, bkupFile(), &valid, &base, &header, &size, &count), 0u);
    EXPECT_EQ(valid, 0u);
    // Without the backup they differ.
    std::filesystem::remove(bkup());
    refresh();
    EXPECT_EQ(avi_repair_ComparePropFiles(repairer_, &result), 0u);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(avi_repair_ComparePropFiles(nullptr, &result), AVI_ERR_NULL_HANDLE);
}

}  // namespace sdk_repair_files_test
