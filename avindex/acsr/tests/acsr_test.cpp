// The accessor's interface: the find over a folder of the medium, the counted allocation,
// and the internal failure of what is not built yet. The interface headers of the AV
// index compile alone (each test program includes its own first) and together (here).
#include "avindex/acsr/avi_acsr.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avindex/agent/avi_agent.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/lib/avi_lib.h"
#include "avindex/sdk/avi_sdk.h"
#include "platform/sys/sys.h"

namespace {

// A folder of the sandbox with files of given sizes and modification times. It is made empty:
// the sandbox lives as long as the process, and a case run before may have left its files.
std::string avi_make_folder(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-acsr-" + std::to_string(getpid()));
    std::string folder = "/card/" + name;
    std::filesystem::remove_all(sys::host_path(folder, true));
    std::filesystem::create_directories(sys::host_path(folder, true));
    return folder;
}

void avi_put_file(const std::string& folder, const std::string& name, uint64_t size, const char* when) {
    std::string host = sys::host_path(folder + "/" + name);
    std::ofstream(host).close();
    std::filesystem::resize_file(host, size);
    std::tm tm{};
    strptime(when, "%Y-%m-%d %H:%M:%S", &tm);
    time_t t = timegm(&tm);
    timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
}

struct AviFound {
    std::string name;
    uint32_t kind;
    uint64_t size;
    CS_AviDateTime modified, created;
};

std::vector<AviFound> avi_find_all(const std::string& pattern, uint32_t* last) {
    std::vector<AviFound> found;
    CS_AviFindInfo* info = new CS_AviFindInfo{};
    uint32_t r = CS_AviFileIf::FindFirst(pattern.c_str(), info);
    while (r == 0) {
        found.push_back({info->name, info->kind, info->size, info->dateTime[kCsAviModified],
                         info->dateTime[kCsAviCreated]});
        r = CS_AviFileIf::FindNext(info);
    }
    *last = r;
    delete info;
    return found;
}

}  // namespace

TEST(AviAcsrInterface, FindListsFilesAndFoldersOfAFolder) {
    std::string folder = avi_make_folder("DCIM");
    std::filesystem::create_directories(sys::host_path(folder + "/100TEST"));
    avi_put_file(folder, "DSC00002.JPG", 1234, "2009-03-14 10:20:30");
    avi_put_file(folder, "dsc00001.jpg", 5ull << 30, "1971-06-01 00:00:00");  // sparse
    avi_put_file(folder, "NOTES.TXT", 1, "2010-01-01 00:00:00");
    uint32_t last = 0;
    std::vector<AviFound> all = avi_find_all(folder + "/*", &last);
    EXPECT_EQ(last, INT_ERCD_NO_MORE_FILES);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "100TEST");
    EXPECT_EQ(all[0].kind, CS_AVI_ENTRY_FOLDER);

    std::vector<AviFound> jpegs = avi_find_all(folder + "/*.JPG", &last);
    ASSERT_EQ(jpegs.size(), 2u);  // names match without regard to case
    EXPECT_EQ(jpegs[0].name, "DSC00002.JPG");
    EXPECT_EQ(jpegs[0].kind, CS_AVI_ENTRY_FILE);
    EXPECT_EQ(jpegs[0].size, 1234u);
    EXPECT_EQ(jpegs[0].modified.year, 2009);
    EXPECT_EQ(jpegs[0].modified.month, 3);
    EXPECT_EQ(jpegs[0].modified.day, 14);
    EXPECT_EQ(jpegs[0].modified.hour, 10);
    EXPECT_EQ(jpegs[0].modified.minute, 20);
    EXPECT_EQ(jpegs[0].modified.second, 30);
    EXPECT_EQ(std::memcmp(&jpegs[0].created, &jpegs[0].modified, sizeof(CS_AviDateTime)), 0);
    EXPECT_EQ(jpegs[1].size >> 32, 1u);
    EXPECT_EQ(uint32_t(jpegs[1].size), 1073741824u);
    EXPECT_EQ(jpegs[1].modified.year, 1971);

    EXPECT_TRUE(avi_find_all(folder + "/*.MP4", &last).empty());
    EXPECT_EQ(last, INT_ERCD_NO_MORE_FILES);
    EXPECT_TRUE(avi_find_all("/card/NOSUCH/*", &last).empty());
    EXPECT_EQ(last, INT_ERCD_NO_MORE_FILES);
    EXPECT_TRUE(avi_find_all("/card/../../etc/*", &last).empty());  // outside the medium

    // A record no find filled ends at once; two searches alternate on their own records.
    CS_AviFindInfo* zero = new CS_AviFindInfo{};
    EXPECT_EQ(CS_AviFileIf::FindNext(zero), INT_ERCD_NO_MORE_FILES);
    CS_AviFindInfo* other = new CS_AviFindInfo{};
    ASSERT_EQ(CS_AviFileIf::FindFirst((folder + "/*").c_str(), zero), 0u);
    ASSERT_EQ(CS_AviFileIf::FindFirst((folder + "/*.TXT").c_str(), other), 0u);
    ASSERT_EQ(CS_AviFileIf::FindNext(zero), 0u);
    EXPECT_STREQ(zero->name, "DSC00002.JPG");
    EXPECT_EQ(CS_AviFileIf::FindNext(other), INT_ERCD_NO_MORE_FILES);
    EXPECT_EQ(CS_AviFileIf::FindFirst(nullptr, other), CS_AVI_FILE_ERR_PARAM);
    EXPECT_EQ(CS_AviFileIf::FindNext(nullptr), CS_AVI_FILE_ERR_PARAM);
    delete zero;
    delete other;
}

// A search reads its folder once, at its first call: a file put there during the search
// comes with the next search. More searches at once than the find keeps listings for each
// still list their own folder whole, in name order.
TEST(AviAcsrInterface, ASearchListsItsFolderOnceAndManySearchesAtOnceEachListTheirOwn) {
    std::string folder = avi_make_folder("ONCE");
    for (const char* name : {"DSC00001.JPG", "DSC00002.JPG", "DSC00003.JPG"})
        avi_put_file(folder, name, 10, "2009-03-14 10:20:30");
    CS_AviFindInfo* info = new CS_AviFindInfo{};
    ASSERT_EQ(CS_AviFileIf::FindFirst((folder + "/*.JPG").c_str(), info), 0u);
    avi_put_file(folder, "DSC00009.JPG", 10, "2009-03-14 10:20:30");
    std::vector<std::string> seen = {info->name};
    while (CS_AviFileIf::FindNext(info) == 0) seen.push_back(info->name);
    EXPECT_EQ(seen, (std::vector<std::string>{"DSC00001.JPG", "DSC00002.JPG", "DSC00003.JPG"}));
    uint32_t last = 0;
    EXPECT_EQ(avi_find_all(folder + "/*.JPG", &last).size(), 4u) << "the next search lists the new file";
    delete info;

    constexpr int kSearches = 12;
    std::vector<std::string> folders;
    std::vector<CS_AviFindInfo*> searches;
    std::vector<std::vector<std::string>> found(kSearches);
    for (int i = 0; i < kSearches; ++i) {
        folders.push_back(avi_make_folder("MANY" + std::to_string(i)));
        for (int f = 0; f < 3; ++f)
            avi_put_file(folders.back(), "F" + std::to_string(i) + "_" + std::to_string(f) + ".JPG", 1,
                         "2010-01-01 00:00:00");
        searches.push_back(new CS_AviFindInfo{});
        ASSERT_EQ(CS_AviFileIf::FindFirst((folders.back() + "/*").c_str(), searches.back()), 0u);
        found[i].push_back(searches.back()->name);
    }
    for (int step = 0; step < 3; ++step)
        for (int i = 0; i < kSearches; ++i)
            if (CS_AviFileIf::FindNext(searches[i]) == 0) found[i].push_back(searches[i]->name);
    for (int i = 0; i < kSearches; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(found[i], (std::vector<std::string>{"F" + n + "_0.JPG", "F" + n + "_1.JPG", "F" + n + "_2.JPG"}))
            << "search " << i;
        delete searches[i];
    }
}

TEST(AviAcsrInterface, CountedAllocationCountsEveryRequest) {
    uint32_t before = CS_AviMem::GetReqMemSize();
    void* a = CS_AviMem::New(100, "test block");
    ASSERT_NE(a, nullptr);
    CS_AviMem::FailNth(1);
    EXPECT_EQ(CS_AviMem::NewArray(50, "test array"), nullptr);
    void* b = CS_AviMem::NewArray(50);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CS_AviMem::GetReqMemSize() - before, 200u);  // the failed request too
    ::operator delete(a);
    ::operator delete[](b);
}

TEST(AviAcsrInterface, WhatIsNotBuiltAnswersInternalFailure) {
    CS_AviAcsr acsr;
    EXPECT_EQ(acsr.Init(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr.FormatAVIndex(nullptr, 0), INT_ERCD_SEQUENCE) << "refused before Init";
    void* handle = &handle;
    EXPECT_EQ(CS_AviFileIf::Open("/card/x", 1, &handle), CS_AVI_FILE_ERR_PARAM);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(CS_AviFileIf::Open("/card/x", 2, &handle), INT_ERCD_INTERNAL);
    EXPECT_EQ(CS_AviFileIf::Seek(nullptr, 0, 3, nullptr), CS_AVI_FILE_ERR_PARAM);
    EXPECT_EQ(CS_AviFileIf::Remove("/card/x"), INT_ERCD_INTERNAL);
    const void* find = reinterpret_cast<const void*>(&CS_AviFileIf::FindFirst);
    EXPECT_NE(find, nullptr);
}
