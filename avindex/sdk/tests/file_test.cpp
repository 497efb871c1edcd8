// The file-block layer on a sandbox folder: file objects registered with their medium
// information, the cache of a path's information, the opening rule and the refusals of a
// medium that may not be written.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/sdk/avi_sdk.h"

namespace sdk_file_test {

// Fixture for the file objects: each test gets its own owner and a writable medium, and file()
// makes objects on that medium whose paths lie below folder_. An object only names a path, so a
// test may ask for one whose file does not exist.
class AviSdkFiles : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        // A failed assertion here skips the test body but TearDown still runs; it then deletes a
        // null medium_, which answers 0.
        ASSERT_EQ(avi_medium_NewMediumInfo(&owner_, &medium_, nullptr, AVI_MEDIUM_WRITABLE), 0u);
    }
    void TearDown() override {
        // The loop takes references so that the deletion can null the entries. Closing first needs
        // no check, because a file that is not open also closes with 0. The files go before the
        // medium they are registered with.
        for (auto*& f : files_) {
            avi_file_Close(f);
            avi_file_DeleteFileManager(&owner_, &f);
        }
        avi_medium_DeleteMediumInfo(&owner_, &medium_);
        AviFolderCase::TearDown();
    }
    avi_FileObject* file(const std::string& name) {
        avi_FileObject* f = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion can only return from a void function
        // and this one returns the object.
        EXPECT_EQ(avi_file_NewFileManager(&owner_, medium_, nullptr, &f), 0u);
        EXPECT_EQ(avi_file_SetFilePath(f, (folder_ + "/" + name).c_str()), 0u);
        files_.push_back(f);
        return f;
    }
    CS_AviAcsr owner_;
    avi_MediumInfo* medium_ = nullptr;
    std::vector<avi_FileObject*> files_;
};

TEST_F(AviSdkFiles, TenFilesRegisterAndAnEleventhIsRefused) {
    // A medium of its own starts with no file registered, so the slot numbers below follow
    // directly from the order of creation.
    avi_MediumInfo* medium = nullptr;
    ASSERT_EQ(avi_medium_NewMediumInfo(&owner_, &medium, nullptr, AVI_MEDIUM_READ_ONLY), 0u);
    avi_FileObject* made[11] = {};
    // Creation registers the file with the medium: made[0] to made[9] fill the ten slots. made[10]
    // is still created with 0, so the result of the creation does not tell that no slot was left.
    for (auto*& f : made) ASSERT_EQ(avi_file_NewFileManager(&owner_, medium, nullptr, &f), 0u);
    EXPECT_EQ(avi_medium_Regist(medium, made[10]), 4114u) << "the eleventh";
    EXPECT_EQ(avi_medium_Unregist(medium, made[10]), 10u) << "not registered: nothing changes";
    // made[3] was the fourth to register, hence 4. This must come before the next registration,
    // which needs the slot it frees.
    EXPECT_EQ(avi_medium_Unregist(medium, made[3]), 4u) << "slot numbers count from 1";
    EXPECT_EQ(avi_medium_Regist(medium, made[10]), 0u) << "the freed slot";
    EXPECT_EQ(avi_medium_Regist(nullptr, made[0]), 4105u);
    EXPECT_EQ(avi_medium_Regist(medium, nullptr), 4114u);
    EXPECT_EQ(avi_medium_GetState(medium), AVI_MEDIUM_READ_ONLY);
    EXPECT_EQ(avi_medium_IsNotWritable(medium), 1u);
    avi_medium_PrintMediumInfo(medium);
    // made[3] is in no slot by now, yet it is deleted with 0 like the registered ones, and each
    // deletion nulls the caller's pointer.
    for (auto*& f : made) {
        EXPECT_EQ(avi_file_DeleteFileManager(&owner_, &f), 0u);
        EXPECT_EQ(f, nullptr);
    }
    EXPECT_EQ(avi_medium_DeleteMediumInfo(&owner_, &medium), 0u);
    EXPECT_EQ(medium, nullptr);
    EXPECT_EQ(avi_medium_DeleteMediumInfo(&owner_, &medium), 0u);
    EXPECT_EQ(avi_medium_SetState(nullptr, 2), 4105u);
}

TEST_F(AviSdkFiles, PathsUpTo99CharactersAreKept) {
    avi_FileObject* f = file("x");
    // 99 characters are the longest path accepted. Setting a path does not look at the disk, so a
    // name without a file will do.
    EXPECT_EQ(avi_file_SetFilePath(f, std::string(99, 'a').c_str()), 0u);
    EXPECT_EQ(std::string(avi_file_GetPath(f)), std::string(99, 'a'));
    // One character more is refused as a whole: the path is not cut to 99, and the earlier one
    // stays.
    EXPECT_EQ(avi_file_SetFilePath(f, std::string(100, 'a').c_str()), 4114u);
    EXPECT_EQ(std::string(avi_file_GetPath(f)), std::string(99, 'a')) << "unchanged";
    EXPECT_EQ(avi_file_SetFilePath(nullptr, "a"), 4114u);
}

TEST_F(AviSdkFiles, ChecksTellFilesFromFoldersAndReportTimesAndSizes) {
    mkdir("AVF_INFO");
    put("AVIN0001.INP", 8192, "2025-11-12 13:14:15");
    avi_FileObject* prop = file("AVIN0001.INP");
    avi_FileObject* dir = file("AVF_INFO");
    avi_FileObject* none = file("NONE.INP");
    // The flags start at 9, a value no answer gives, so a 0 or 1 read later was written by the
    // call.
    uint32_t yes = 9;
    EXPECT_EQ(avi_file_CheckFile(&owner_, prop, &yes), 0u);
    EXPECT_EQ(yes, 1u);
    // The wrong kind is an error of its own and also clears the flag: 4113 for a folder asked for
    // as a file, 4112 for a file asked for as a folder. A missing path is a success with flag 0.
    EXPECT_EQ(avi_file_CheckFile(&owner_, dir, &yes), 4113u);
    EXPECT_EQ(yes, 0u);
    EXPECT_EQ(avi_file_CheckDirectory(&owner_, dir, &yes), 0u);
    EXPECT_EQ(yes, 1u);
    EXPECT_EQ(avi_file_CheckDirectory(&owner_, prop, &yes), 4112u);
    EXPECT_EQ(avi_file_CheckFile(&owner_, none, &yes), 0u);
    EXPECT_EQ(yes, 0u);
    uint32_t exists = 9, high = 9, low = 9;
    avi_WideDateTime other{}, modified{};
    EXPECT_EQ(avi_file_GetFileInfo(&owner_, prop, &exists, &high, &low, &other, &modified), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(low, 8192u);
    EXPECT_EQ(modified.year, 2025u);
    avi_DateTime when{};
    EXPECT_EQ(avi_file_GetModificationTime(&owner_, prop, &when), 0u);
    EXPECT_EQ(when.month, 11u);
    EXPECT_EQ(when.second, 15u);
    // The record still holds the date of the file before, so the year 0 shows that the call
    // overwrites it for a missing file.
    EXPECT_EQ(avi_file_GetModificationTime(&owner_, none, &when), 0u);
    EXPECT_EQ(when.year, 0u) << "absent: a zero record";
    EXPECT_EQ(avi_file_IsNotReadOnly(prop), 1u);
    EXPECT_EQ(avi_file_IsReadOnly(prop), 0u);
    // A 0 here does not mean hidden: for a missing file the question is answered with 0 as well.
    EXPECT_EQ(avi_file_IsNotHidden(none), 0u) << "absent: no attribute either way";
}

TEST_F(AviSdkFiles, AFileOpensForWritingOnlyOnAWritableMediumAndWithoutTheReadOnlyAttribute) {
    const std::string path = put("AVIN0001.INP", 100, "2025-11-12 13:14:15");
    avi_FileObject* prop = file("AVIN0001.INP");
    ASSERT_EQ(avi_file_Open(&owner_, prop), 0u);
    EXPECT_EQ(avi_file_IsOpen(prop), 1u);
    EXPECT_EQ(avi_io_FWrite("x", 1, avi_file_GetHandle(prop)), 0u) << "opened for writing";
    EXPECT_EQ(avi_file_Open(&owner_, prop), 0u) << "already open";
    EXPECT_EQ(avi_file_Create(&owner_, prop, 0, 0), 4114u) << "open";
    EXPECT_EQ(avi_file_Close(prop), 0u);
    EXPECT_EQ(avi_file_Close(prop), 0u) << "not open";

    // read-only attribute: opened for reading only
    ASSERT_EQ(::chmod(sys::host_path(path).c_str(), 0444), 0);
    // The mode was changed behind the file object, which keeps the information of its path; the
    // refresh makes the new attribute visible to the query and to the open that follows.
    ASSERT_EQ(avi_file_RefreshInfo(&owner_, prop), 0u);
    EXPECT_EQ(avi_file_IsReadOnly(prop), 1u);
    ASSERT_EQ(avi_file_Open(&owner_, prop), 0u);
    // The open succeeds in spite of the attribute, so the write is what shows that the handle was
    // opened for reading.
    EXPECT_NE(avi_io_FWrite("x", 1, avi_file_GetHandle(prop)), 0u) << "opened for reading";
    EXPECT_EQ(avi_file_Close(prop), 0u);
    ::chmod(sys::host_path(path).c_str(), 0644);

    // a read-only medium refuses every change and opens without looking
    ASSERT_EQ(avi_medium_SetState(medium_, AVI_MEDIUM_READ_ONLY), 0u);
    EXPECT_EQ(avi_file_GetPath(prop)[0], '\0') << "a new state resets the registered files";
    // The path has to be set again because the change of state emptied it. It names a missing file
    // on purpose, to show that the open itself reports the absence.
    ASSERT_EQ(avi_file_SetFilePath(prop, (folder_ + "/NONE.INP").c_str()), 0u);
    EXPECT_NE(avi_file_Open(&owner_, prop), 0u) << "opened for reading, the open reports the missing file";
    EXPECT_EQ(avi_file_IsOpen(prop), 0u);
    uint32_t deleted = 9;
    EXPECT_EQ(avi_file_Delete(&owner_, prop, &deleted), 4102u);
    EXPECT_EQ(deleted, 0u);
    EXPECT_EQ(avi_file_Create(&owner_, prop, 10, 0), 4102u);
    EXPECT_EQ(avi_file_MakeDirectory(&owner_, prop), 4102u);
    EXPECT_EQ(avi_file_OpenWritable(&owner_, prop), 4102u);
    // Unlike the refusals above this answers 0, so a caller cannot learn from the result that no
    // attribute was changed.
    EXPECT_EQ(avi_file_SetAttribute(&owner_, prop, 1, 0), 0u) << "silently nothing";
}

TEST_F(AviSdkFiles, CreateLeavesAClosedFileOfTheSizeAndAMissingFileIsNotDeleted) {
    avi_FileObject* f = file("NEW.INT");
    uint32_t deleted = 9;
    EXPECT_EQ(avi_file_Delete(&owner_, f, &deleted), 0u) << "absent";
    EXPECT_EQ(deleted, 0u);
    struct {
        uint32_t low;
        // Each row gives the size asked for and the size expected: nothing, a single byte, and
        // 70000, which no longer fits 16 bits.
        uint32_t size;
    } cases[] = {{0, 0}, {1, 1}, {70000, 70000}};
    for (auto& c : cases) {
        avi_FileObject* g = file("SIZE" + std::to_string(c.low) + ".INT");
        ASSERT_EQ(avi_file_Create(&owner_, g, c.low, 0), 0u) << c.low;
        EXPECT_EQ(avi_file_IsOpen(g), 0u) << "left closed";
        uint32_t exists = 0, high = 9, low = 9;
        // Both time records may be null when only the size is wanted.
        EXPECT_EQ(avi_file_GetFileInfo(&owner_, g, &exists, &high, &low, nullptr, nullptr), 0u);
        EXPECT_EQ(exists, 1u) << c.low;
        EXPECT_EQ(low, c.size) << c.low;
    }
    // Opening for writing does not create: f was never made on disk and is refused.
    EXPECT_EQ(avi_file_OpenWritable(&owner_, f), 4114u) << "absent";
    // This is the last object of the loop, SIZE70000.INT; a call of file() placed in between would
    // change which one it is.
    avi_FileObject* g = files_.back();
    ASSERT_EQ(avi_file_OpenWritable(&owner_, g), 0u);
    EXPECT_EQ(avi_file_OpenWritable(&owner_, g), 0u) << "open for writing already";
    EXPECT_EQ(avi_file_Close(g), 0u);
    EXPECT_EQ(avi_file_Close(nullptr), 4114u);
    EXPECT_EQ(avi_file_Open(&owner_, nullptr), 4114u);
}

}  // namespace sdk_file_test
