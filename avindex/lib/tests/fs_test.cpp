// The find view over a folder of the medium: files with their times and sizes, folders
// by name, the end of a search, and refused arguments.
#include "avindex/lib/avi_fs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/tests/avi_test_files.h"

namespace fs_test {

class AviFindView : public AviFolderCase {
protected:
    std::string all() const { return folder_ + "/*"; }
};

bool avi_zeroed(const qmf_AviFs_FileInfo& info) {
    qmf_AviFs_FileInfo zero{};
    return std::memcmp(&info, &zero, sizeof info) == 0;
}

TEST_F(AviFindView, FilesComeWithTimesAndSizesAndFoldersAreSkipped) {
    mkdir("100TEST");
    put("A.JPG", 5ull << 30, "2009-03-14 10:20:30");  // sparse
    put("B.JPG", 10, "1971-06-01 00:00:00");
    put("C.JPG", 0, "1972-01-01 00:01:00");
    uint32_t found = 9;
    qmf_AviFs_FileInfo info{};
    qmf_AviFs_FindHandle h = nullptr;
    ASSERT_EQ(qmf_AviFs_FindFirstFile(all().c_str(), &found, &info, &h), 0u);
    ASSERT_EQ(found, 1u);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(info.fileName, "A.JPG");
    EXPECT_EQ(info.fileSizeHi, 1u);
    EXPECT_EQ(info.fileSizeLow, 1073741824u);
    qmf_AviDateTime d{2009, 3, 14, 10, 20, 30};
    uint32_t want = 0;
    ASSERT_EQ(qmf_avi_DateToSecondsStrict(&d, &want), 0u);
    EXPECT_EQ(info.fileModTime, want);
    EXPECT_EQ(info.fileCreTime, want);  // the host keeps no creation time of its own

    ASSERT_EQ(qmf_AviFs_FindNextFile(h, &found, &info), 0u);
    ASSERT_EQ(found, 1u);
    EXPECT_STREQ(info.fileName, "B.JPG");
    EXPECT_EQ(info.fileCreTime, 0u);  // before 1972
    EXPECT_EQ(info.fileModTime, 0u);
    EXPECT_EQ(info.fileSizeHi, 0u);
    EXPECT_EQ(info.fileSizeLow, 10u);

    ASSERT_EQ(qmf_AviFs_FindNextFile(h, &found, &info), 0u);
    ASSERT_EQ(found, 1u);
    EXPECT_STREQ(info.fileName, "C.JPG");
    EXPECT_EQ(info.fileModTime, 60u);

    ASSERT_EQ(qmf_AviFs_FindNextFile(h, &found, &info), 0u);  // 100TEST is not a file
    EXPECT_EQ(found, 0u);
    EXPECT_TRUE(avi_zeroed(info));
    EXPECT_EQ(qmf_AviFs_FindClose(h), 0u);
    EXPECT_EQ(qmf_AviFs_FindClose(nullptr), 0u);
}

TEST_F(AviFindView, AFolderOfFoldersHasNoFilesAndListsItsFolders) {
    mkdir("101B");
    mkdir("100A");
    std::string longName(255, 'N');
    mkdir(longName);
    uint32_t found = 9;
    qmf_AviFs_FileInfo info;
    std::memset(&info, 0x5A, sizeof info);
    qmf_AviFs_FindHandle h = &info;
    ASSERT_EQ(qmf_AviFs_FindFirstFile(all().c_str(), &found, &info, &h), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_TRUE(avi_zeroed(info));
    EXPECT_EQ(h, nullptr);

    char name[kQmfAviFsNameSize];
    std::vector<std::string> names;
    ASSERT_EQ(qmf_AviFs_FindFirstDirectory(all().c_str(), &found, name, &h), 0u);
    while (found == 1) {
        names.push_back(name);
        ASSERT_EQ(qmf_AviFs_FindNextDirectory(h, &found, name), 0u);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"100A", "101B", longName}));
    EXPECT_STREQ(name, "");

    // An empty or missing folder: nothing, an empty name and no handle.
    ASSERT_EQ(qmf_AviFs_FindFirstDirectory((folder_ + "/NONE/*").c_str(), &found, name, &h), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(h, nullptr);
    EXPECT_STREQ(name, "");
}

TEST_F(AviFindView, FileAndFolderSearchesRunApartAndAFindFirstRestartsItsKind) {
    mkdir("DIR1");
    mkdir("DIR2");
    put("A.JPG", 1, "2010-01-01 00:00:00");
    put("B.JPG", 1, "2010-01-01 00:00:00");
    put("C.MP4", 1, "2010-01-01 00:00:00");
    uint32_t found = 0;
    qmf_AviFs_FileInfo info{};
    qmf_AviFs_FindHandle files = nullptr, folders = nullptr, again = nullptr;
    char name[kQmfAviFsNameSize];
    ASSERT_EQ(qmf_AviFs_FindFirstFile((folder_ + "/*.JPG").c_str(), &found, &info, &files), 0u);
    ASSERT_EQ(qmf_AviFs_FindFirstDirectory(all().c_str(), &found, name, &folders), 0u);
    EXPECT_STREQ(name, "DIR1");
    ASSERT_EQ(qmf_AviFs_FindNextFile(files, &found, &info), 0u);
    EXPECT_STREQ(info.fileName, "B.JPG");
    ASSERT_EQ(qmf_AviFs_FindNextDirectory(folders, &found, name), 0u);
    EXPECT_STREQ(name, "DIR2");

    // A second file search takes over the shared record: the first one goes on with it.
    ASSERT_EQ(qmf_AviFs_FindFirstFile(all().c_str(), &found, &info, &again), 0u);
    EXPECT_STREQ(info.fileName, "A.JPG");
    EXPECT_EQ(again, files);
    ASSERT_EQ(qmf_AviFs_FindNextFile(files, &found, &info), 0u);
    EXPECT_STREQ(info.fileName, "B.JPG");
    ASSERT_EQ(qmf_AviFs_FindNextFile(files, &found, &info), 0u);
    EXPECT_STREQ(info.fileName, "C.MP4");
}

TEST_F(AviFindView, MissingArgumentsAndForeignHandlesAreRefused) {
    uint32_t found = 7;
    qmf_AviFs_FileInfo info{};
    qmf_AviFs_FindHandle h = nullptr;
    char name[kQmfAviFsNameSize];
    EXPECT_EQ(qmf_AviFs_FindFirstFile(all().c_str(), nullptr, &info, &h), 6u);
    EXPECT_EQ(qmf_AviFs_FindFirstFile(all().c_str(), &found, nullptr, &h), 6u);
    EXPECT_EQ(qmf_AviFs_FindFirstFile(all().c_str(), &found, &info, nullptr), 6u);
    EXPECT_EQ(found, 7u);  // nothing written
    EXPECT_EQ(qmf_AviFs_FindFirstDirectory(all().c_str(), &found, nullptr, &h), 6u);
    EXPECT_EQ(qmf_AviFs_FindNextFile(h, &found, nullptr), 6u);
    EXPECT_EQ(qmf_AviFs_FindNextDirectory(h, nullptr, name), 6u);

    EXPECT_EQ(qmf_AviFs_FindNextDirectory(nullptr, &found, name), 6u);
    EXPECT_EQ(found, 0u);
    found = 7;
    EXPECT_EQ(qmf_AviFs_FindNextFile(nullptr, &found, &info), 6u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(qmf_AviFs_FindNextFile(&info, &found, &info), 6u);  // not a search of the view
}

TEST_F(AviFindView, AFileInterfaceFailureIsTwoAndBecomesThePendingError) {
    qmf_avi_PopAviIOError(nullptr);
    uint32_t found = 7;
    qmf_AviFs_FileInfo info{};
    qmf_AviFs_FindHandle h = &info;
    std::string tooLong = folder_ + "/" + std::string(300, 'x');  // refused by the file interface
    EXPECT_EQ(qmf_AviFs_FindFirstFile(tooLong.c_str(), &found, &info, &h), 2u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(h, &info);  // not written
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), CS_AVI_FILE_ERR_PARAM);
    char name[kQmfAviFsNameSize];
    EXPECT_EQ(qmf_AviFs_FindFirstDirectory(tooLong.c_str(), &found, name, &h), 2u);
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), CS_AVI_FILE_ERR_PARAM);
}

}  // namespace fs_test
