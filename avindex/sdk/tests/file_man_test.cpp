// The file manager of a medium's index files and the index status object, on a sandbox
// folder: the paths composed, the three files checked, opened by file state, created and
// queried, and the dumps. Removal, folders and attributes need a mounted card
// (file_man_card_test.cpp).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/sdk/avi_sdk.h"

namespace file_man_test {

// Checks the file manager and the status object against a sandbox folder, comparing what the calls
// report with what the host's own file functions see. The fixture owns a writable medium, a file
// state and at most one manager; the manager is given pointers to the other two, so it is made
// after them and deleted before them. Cases reach files in two ways: through the manager's open,
// write and create calls, and behind its back with mkdir(), put() and std::filesystem. The state
// object is shared with the manager, so changing it changes which property file the next open
// selects. The status case uses only the owner and makes its own object.
class AviFileMan : public AviFolderCase {
protected:
    void SetUp() override {
        // The base sets up its folder before anything else is made, and TearDown hands back to it
        // last.
        AviFolderCase::SetUp();
        ASSERT_EQ(avi_medium_NewMediumInfo(&owner_, &medium_, nullptr, AVI_MEDIUM_WRITABLE), 0u);
        state_.SetState(CS_AviFileState::NORMAL);
    }
    void TearDown() override {
        // Also passes for a case that made no manager or deleted its own: the pointer is then null
        // and the delete returns 0.
        EXPECT_EQ(avi_man_DeleteAviFileManager(&owner_, &manager_), 0u);
        avi_medium_DeleteMediumInfo(&owner_, &medium_);
        AviFolderCase::TearDown();
    }
    // Returns the result so that a case can expect a refusal; the overload without arguments
    // asserts success on the sandbox folder. The call overwrites manager_, so a manager still held
    // must be deleted before.
    uint32_t make(const std::string& prefix) {
        return avi_man_NewAviFileManager(&owner_, medium_, &state_, nullptr, prefix.c_str(), '/', "AVIN0001.INP",
                                         "AVIN0001.BNP", "AVIN0001.INT", &manager_);
    }
    void make() { ASSERT_EQ(make(folder_), 0u); }
    // Turns the C-style answer into a bool that can be compared with the expected columns of a
    // table.
    bool open(avi_FileObject* file) { return avi_file_IsOpen(file) != 0; }
    CS_AviAcsr owner_;
    avi_MediumInfo* medium_ = nullptr;
    CS_AviFileState state_;
    avi_AviFileManager* manager_ = nullptr;
};

TEST_F(AviFileMan, PathsArePrefixSeparatorFolderSeparatorNameCutAt99) {
    // A backslash is passed here and '/' elsewhere, which shows that the separator comes from the
    // argument. It appears after the prefix and again between folder and file name.
    ASSERT_EQ(avi_man_NewAviFileManager(&owner_, medium_, &state_, nullptr, "/mnt/card", '\\', "AVIN0001.INP",
                                        "AVIN0001.BNP", "AVIN0001.INT", &manager_),
              0u);
    EXPECT_STREQ(avi_man_GetRootPath(manager_), "/mnt/card\\");
    EXPECT_STREQ(avi_man_GetAviInfoPath(manager_), "/mnt/card\\AVF_INFO");
    EXPECT_STREQ(avi_man_GetOrigPropPath(manager_), "/mnt/card\\AVF_INFO\\AVIN0001.INP");
    EXPECT_STREQ(avi_man_GetBkupPropPath(manager_), "/mnt/card\\AVF_INFO\\AVIN0001.BNP");
    EXPECT_STREQ(avi_man_GetThumPictPath(manager_), "/mnt/card\\AVF_INFO\\AVIN0001.INT");
    // The paths are kept by the manager and by its file objects; both must agree, or a file would
    // be opened elsewhere than reported.
    EXPECT_STREQ(avi_file_GetPath(avi_man_GetOrigPropFile(manager_)), avi_man_GetOrigPropPath(manager_));
    EXPECT_STREQ(avi_file_GetPath(avi_man_GetBkupPropFile(manager_)), avi_man_GetBkupPropPath(manager_));
    ASSERT_EQ(avi_man_DeleteAviFileManager(&owner_, &manager_), 0u);
    EXPECT_EQ(manager_, nullptr);

    // Lengths follow from the parts: a prefix of 15 plus the separator is 16, plus 8 for
    // "AVF_INFO" is 24, plus a separator and a name of 12 is 37. At 80 the file path would be 89 +
    // 13 = 102 and is cut to 99. At 93 the folder path would be 94 + 8 = 102 and is cut too. Only
    // the root path is never cut: 99 + 1 = 100 is refused.
    struct {
        size_t prefixLength;
        uint32_t result;
        size_t rootLength, infoLength, fileLength;
    } cases[] = {
        {15, 0, 16, 24, 37},    // the longest prefix a handle keeps
        {80, 0, 81, 89, 99},    // the file names cut
        {93, 0, 94, 99, 99},    // "AVF_INFO" cut as well
        {98, 0, 99, 99, 99},    // the longest root path
        {99, 4114, 0, 0, 0},    // a root path of 100 characters refused
        {200, 4114, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::string prefix(c.prefixLength, 'p');
        EXPECT_EQ(make(prefix), c.result) << c.prefixLength;
        if (c.result != 0) {
            EXPECT_EQ(manager_, nullptr) << "nothing kept: the heap check at the end sees every block";
            continue;
        }
        EXPECT_EQ(std::strlen(avi_man_GetRootPath(manager_)), c.rootLength) << c.prefixLength;
        EXPECT_EQ(std::strlen(avi_man_GetAviInfoPath(manager_)), c.infoLength) << c.prefixLength;
        EXPECT_EQ(std::strlen(avi_man_GetThumPictPath(manager_)), c.fileLength) << c.prefixLength;
        // Whatever is cut, the path still starts with the whole prefix and its separator, even at
        // 98, where these fill all 99 characters.
        EXPECT_EQ(std::string(avi_man_GetOrigPropPath(manager_)).find(prefix + "/"), 0u);
        ASSERT_EQ(avi_man_DeleteAviFileManager(&owner_, &manager_), 0u);
    }
}

TEST_F(AviFileMan, ACreationFailingAtAnyAllocationLeavesNothingAllocated) {
    // A successful creation is counted first, so the loop covers each allocation however many
    // there are, without a fixed number to keep up to date.
    const uint32_t before = qmf_avi_HostHeap_AllocationCount();
    make();
    const uint32_t allocations = qmf_avi_HostHeap_AllocationCount() - before;
    ASSERT_GE(allocations, 6u) << "the manager and its five file objects";
    ASSERT_EQ(avi_man_DeleteAviFileManager(&owner_, &manager_), 0u);
    // The baseline is taken after the delete: it holds what the fixture itself keeps, and each
    // failed creation must come back to exactly this count.
    const uint32_t live = qmf_avi_HostHeap_LiveBlocks();
    for (uint32_t n = 1; n <= allocations; ++n) {
        // Counts from here on, so n = 1 fails the first allocation of the creation and n =
        // allocations the last.
        qmf_avi_HostHeap_FailNth(n);
        EXPECT_EQ(make(folder_), 0x8001u) << "allocation " << n;
        EXPECT_EQ(manager_, nullptr) << n;
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), live) << "allocation " << n << ": all given back";
        // Switches the failure off before the next round arms it with another number.
        qmf_avi_HostHeap_FailNth(0);
    }
    // A creation after all the failures must still succeed; TearDown deletes its result.
    make();
}

TEST_F(AviFileMan, CreationRefusesMissingObjectsAndNullManagersGiveTheInternalFailure) {
    // Deliberately a non-null pointer to something that is no manager, and never followed. Only a
    // call that clears the output before it checks its arguments can turn it to null.
    avi_AviFileManager* out = reinterpret_cast<avi_AviFileManager*>(this);
    EXPECT_EQ(avi_man_NewAviFileManager(&owner_, nullptr, &state_, nullptr, "/p", '/', "a", "b", "c", &out), 4114u);
    EXPECT_EQ(out, nullptr) << "cleared first";
    EXPECT_EQ(avi_man_NewAviFileManager(&owner_, medium_, nullptr, nullptr, "/p", '/', "a", "b", "c", &out), 4114u);
    EXPECT_EQ(avi_man_NewAviFileManager(&owner_, medium_, &state_, nullptr, "/p", '/', "a", "b", "c", nullptr), 4114u);
    // The level is raised to errors only around the two calls whose messages are compared and is
    // put back at once, since the setting is static and would carry over into other cases.
    const uint32_t level = AviDscMon::GetMonLevel();
    AviDscMon::SetMonLevel(AviDscMon::kLevelError);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(avi_man_NewAviFileManager(&owner_, medium_, &state_, nullptr, "/p", '/', "a", "b", "c", nullptr), 4114u);
    // A prefix of 120 makes a root path of 121 characters, over the 99 allowed. The message prints
    // the result in hexadecimal: 0x00001012 is the same 4114 that is returned.
    EXPECT_EQ(make(std::string(120, 'p')), 4114u);
    std::string printed = ::testing::internal::GetCapturedStdout();
    AviDscMon::SetMonLevel(level);
    EXPECT_NE(printed.find("[avi_avi_man][avi_man_NewAviFileManager]:Error:pAviFileMan == NULL\r\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("[avi_avi_man][avi_man_NewAviFileManager]:Error:avi_file_SetFilePath[rootDir] = 0x00001012\r\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(avi_man_DeleteAviFileManager(&owner_, nullptr), 4114u);
    // The refused creations left out null, and deleting through a pointer to null is a success,
    // while a null pointer to the pointer is refused in the line before.
    EXPECT_EQ(avi_man_DeleteAviFileManager(&owner_, &out), 0u) << "none";

    // Preset so that the zeros expected after the table can only come from the calls.
    uint32_t u = 9;
    uint64_t size = 9;
    avi_DateTime t{};
    // The calls run while this array is being built, in the order written; the loop after it only
    // compares the stored results.
    const struct {
        const char* name;
        uint32_t result;
    } nulls[] = {
        {"CheckAviFiles", avi_man_CheckAviFiles(&owner_, nullptr)},
        {"InitAviFileManager", avi_man_InitAviFileManager(nullptr, medium_, &state_, nullptr)},
        {"GetOrigPropFileInfo", avi_man_GetOrigPropFileInfo(&owner_, nullptr, &u, &size, nullptr, nullptr)},
        {"GetBkupPropFileInfo", avi_man_GetBkupPropFileInfo(&owner_, nullptr, &u, &size, nullptr, nullptr)},
        {"GetThumPictFileInfo", avi_man_GetThumPictFileInfo(&owner_, nullptr, &u, &size, nullptr, nullptr)},
        {"CheckAviInfoDir", avi_man_CheckAviInfoDir(&owner_, nullptr, &u)},
        {"GetModTimes", avi_man_GetModTimes(&owner_, nullptr, &t, &t, &t)},
        {"SetHidden", avi_man_SetHidden(&owner_, nullptr)},
        {"SetReadOnly", avi_man_SetReadOnly(&owner_, nullptr)},
        {"ClearReadOnly", avi_man_ClearReadOnly(&owner_, nullptr)},
        {"OpenCurPropFile", avi_man_OpenCurPropFile(&owner_, nullptr, 0)},
        {"SetOrigPropFileOpen", avi_man_SetOrigPropFileOpen(&owner_, nullptr, 0)},
        {"OpenBkupPropFile", avi_man_OpenBkupPropFile(&owner_, nullptr, 1)},
        {"OpenThumPictFile", avi_man_OpenThumPictFile(&owner_, nullptr, 0)},
        {"CloseAviFiles", avi_man_CloseAviFiles(nullptr)},
        {"CloseOrigPropFile", avi_man_CloseOrigPropFile(nullptr)},
        {"CloseBkupPropFile", avi_man_CloseBkupPropFile(nullptr)},
        {"CloseThumPictFile", avi_man_CloseThumPictFile(nullptr)},
        {"CreateOrigPropFile", avi_man_CreateOrigPropFile(&owner_, nullptr, 1, 0)},
        {"CreateBkupPropFile", avi_man_CreateBkupPropFile(&owner_, nullptr, 1, 0)},
        {"CreateThumPictFile", avi_man_CreateThumPictFile(&owner_, nullptr, 1, 0)},
        {"CreateAviInfoDir", avi_man_CreateAviInfoDir(&owner_, nullptr)},
        {"DeleteAviFiles", avi_man_DeleteAviFiles(&owner_, nullptr)},
    };
    for (const auto& n : nulls) EXPECT_EQ(n.result, 4114u) << n.name;
    // The outputs are zeroed even though the calls fail, so a caller that ignores the code reads
    // "absent, size 0" and no leftover value.
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(size, 0u);
    // Getters have no result code, so for a null manager they return null in its place.
    EXPECT_EQ(avi_man_GetOrigPropFile(nullptr), nullptr);
    EXPECT_EQ(avi_man_GetBkupPropFile(nullptr), nullptr);
    EXPECT_EQ(avi_man_GetRootPath(nullptr), nullptr);
    EXPECT_EQ(avi_man_GetThumPictPath(nullptr), nullptr);
    EXPECT_EQ(avi_man_GetOrigPropHandle(nullptr), nullptr);
    EXPECT_EQ(avi_man_GetBkupPropHandle(nullptr), nullptr);
    EXPECT_EQ(avi_man_GetThumPictHandle(nullptr), nullptr);
}

TEST_F(AviFileMan, TheCheckWantsTheThreeFilesInOrder) {
    // One manager serves the whole case: each check looks at the folder again, so its result
    // follows the files as they come and go.
    make();
    mkdir("AVF_INFO");
    EXPECT_EQ(avi_man_CheckAviFiles(&owner_, manager_), 4103u) << "none";
    put("AVF_INFO/AVIN0001.BNP", 10, "2025-01-02 03:04:05");
    put("AVF_INFO/AVIN0001.INT", 10, "2025-01-02 03:04:05");
    EXPECT_EQ(avi_man_CheckAviFiles(&owner_, manager_), 4103u) << "the original missing";
    put("AVF_INFO/AVIN0001.INP", 10, "2025-01-02 03:04:05");
    EXPECT_EQ(avi_man_CheckAviFiles(&owner_, manager_), 0u);
    // Removed through the host's own functions, so that the check meets a change the manager did
    // not make.
    std::filesystem::remove(sys::host_path(folder_ + "/AVF_INFO/AVIN0001.INT"));
    EXPECT_EQ(avi_man_CheckAviFiles(&owner_, manager_), 4103u) << "the thumbnail file missing";
    mkdir("AVF_INFO/AVIN0001.INT");
    EXPECT_EQ(avi_man_CheckAviFiles(&owner_, manager_), 4113u) << "a folder of the thumbnail file's name";
    // The file has to be removed before a folder of its name can be made. The thumbnail name is
    // still a folder here as well.
    std::filesystem::remove(sys::host_path(folder_ + "/AVF_INFO/AVIN0001.INP"));
    mkdir("AVF_INFO/AVIN0001.INP");
    EXPECT_EQ(avi_man_CheckAviFiles(&owner_, manager_), 4113u) << "a folder of the original's name";
}

TEST_F(AviFileMan, TheFileStateSelectsThePropertyFileToOpen) {
    make();
    mkdir("AVF_INFO");
    put("AVF_INFO/AVIN0001.INP", 100, "2025-01-02 03:04:05");
    put("AVF_INFO/AVIN0001.BNP", 100, "2025-01-02 03:04:05");
    // At most one property file opens in any state: the original for NORMAL and
    // NEED_ORIGINAL_RESTORE, the backup for NEED_BACKUP_RESTORE, and neither in the other rows, 7
    // included.
    struct {
        uint32_t state;
        bool original, backup;
    } cases[] = {
        {CS_AviFileState::UNKNOWN, false, false},
        {CS_AviFileState::NORMAL, true, false},
        {CS_AviFileState::NEED_FORMAT, false, false},
        {CS_AviFileState::NEED_ORIGINAL_RESTORE, true, false},
        {CS_AviFileState::NEED_BACKUP_RESTORE, false, true},
        {7, false, false},
    };
    for (const auto& c : cases) {
        state_.SetState(c.state);
        for (uint32_t forWrite : {0u, 1u}) {
            // Opening nothing is a success as well, so a caller cannot tell from the 0 that a file
            // is open and must ask the file objects.
            EXPECT_EQ(avi_man_OpenCurPropFile(&owner_, manager_, forWrite), 0u) << c.state;
            EXPECT_EQ(open(avi_man_GetOrigPropFile(manager_)), c.original) << c.state;
            EXPECT_EQ(open(avi_man_GetBkupPropFile(manager_)), c.backup) << c.state;
            if (c.original || c.backup) {
                qmf_AviFile* h = c.original ? avi_man_GetOrigPropHandle(manager_) : avi_man_GetBkupPropHandle(manager_);
                // Run for forWrite 0 and 1 alike, so the write is expected to succeed even where
                // writing was not asked for.
                EXPECT_EQ(avi_io_FWrite("x", 1, h), 0u) << "a writable file on a writable medium opens for writing";
            }
            // Closing in each round keeps a file opened for one state from being counted for the
            // next. With nothing open it returns 0 too.
            EXPECT_EQ(avi_man_CloseAviFiles(manager_), 0u);
            EXPECT_FALSE(open(avi_man_GetOrigPropFile(manager_)));
        }
    }
    // The loop ended in state 7, so the normal state is put back before the thumbnail file is
    // tried.
    state_.SetState(CS_AviFileState::NORMAL);
    EXPECT_NE(avi_man_OpenThumPictFile(&owner_, manager_, 0), 0u) << "no thumbnail file";
    // Asking to write does not create the missing file: the open fails in both modes.
    EXPECT_NE(avi_man_OpenThumPictFile(&owner_, manager_, 1), 0u);
    EXPECT_EQ(avi_man_CloseThumPictFile(manager_), 0u) << "not open: nothing to close";
}

// The original's writes wait in its access cache until the close; the backup and the
// thumbnail file have none, so theirs reach the file at once.
TEST_F(AviFileMan, OnlyTheOriginalsWritesWaitInACache) {
    make();
    mkdir("AVF_INFO");
    put("AVF_INFO/AVIN0001.INP", 100, "2025-01-02 03:04:05");
    put("AVF_INFO/AVIN0001.BNP", 100, "2025-01-02 03:04:05");
    put("AVF_INFO/AVIN0001.INT", 100, "2025-01-02 03:04:05");
    ASSERT_EQ(avi_man_CheckAviFiles(&owner_, manager_), 0u);
    // Reads the first three bytes from the host's file, past the manager and its cache, and so
    // sees only what has really been written. The stream is opened anew each time.
    auto head = [&](const char* name) {
        std::ifstream in(sys::host_path(folder_ + "/AVF_INFO/" + name), std::ios::binary);
        std::string bytes(3, '\0');
        in.read(bytes.data(), 3);
        return bytes;
    };
    // The handles can be asked for while the files are closed; the cache hangs on the original's
    // handle already, before the first open.
    ASSERT_NE(avi_man_GetOrigPropHandle(manager_)->accessCache, nullptr);
    EXPECT_EQ(avi_man_GetBkupPropHandle(manager_)->accessCache, nullptr);
    EXPECT_EQ(avi_man_GetThumPictHandle(manager_)->accessCache, nullptr);
    for (int round = 0; round < 2; ++round) {  // and again after a close: the cache stays hung in
        const char* text = round == 0 ? "abc" : "xyz";
        ASSERT_EQ(avi_man_OpenCurPropFile(&owner_, manager_, 1), 0u);  // the original, in the normal state
        // Opened by its own call, because the normal state selects only the original and both
        // files are needed at once.
        ASSERT_EQ(avi_man_OpenBkupPropFile(&owner_, manager_, 1), 0u);
        EXPECT_EQ(avi_io_FWrite(text, 3, avi_man_GetOrigPropHandle(manager_)), 0u);
        EXPECT_EQ(avi_io_FWrite(text, 3, avi_man_GetBkupPropHandle(manager_)), 0u);
        // Two different texts are needed: in round 1 the file already starts with "abc" from round
        // 0, so only "xyz" can show that the new write is still held back.
        EXPECT_NE(head("AVIN0001.INP"), text) << round << ": held in the cache";
        EXPECT_EQ(head("AVIN0001.BNP"), text) << round;
        EXPECT_EQ(avi_man_CloseAviFiles(manager_), 0u);
        EXPECT_EQ(head("AVIN0001.INP"), text) << round << ": written back at the close";
    }
    // Three bytes were written at the start in both rounds and the length is still 100: the open
    // for writing does not empty the file, and the write-back does not lengthen it.
    EXPECT_EQ(std::filesystem::file_size(sys::host_path(folder_ + "/AVF_INFO/AVIN0001.INP")), 100u);
}

TEST_F(AviFileMan, FilesAreCreatedOfTheirLengthAndQueried) {
    make();
    uint32_t exists = 9;
    // A folder that is absent is an answer and not a failure: the result is 0 and exists tells the
    // difference.
    EXPECT_EQ(avi_man_CheckAviInfoDir(&owner_, manager_, &exists), 0u);
    EXPECT_EQ(exists, 0u);
    mkdir("AVF_INFO");
    EXPECT_EQ(avi_man_CheckAviInfoDir(&owner_, manager_, &exists), 0u);
    EXPECT_EQ(exists, 1u);
    avi_DateTime times[3];
    // Absent files do not fail this call; their times come back with year 0, which is how a caller
    // recognizes them.
    EXPECT_EQ(avi_man_GetModTimes(&owner_, manager_, &times[0], &times[1], &times[2]), 0u);
    for (const auto& t : times) EXPECT_EQ(t.year, 0u) << "absent: zeros";

    // Pairs each create call with the query for the same file, so a mix-up between the three files
    // shows as a wrong size or a missing file.
    struct {
        uint32_t (*create)(CS_AviAcsr*, avi_AviFileManager*, uint32_t, uint32_t);
        uint32_t (*info)(CS_AviAcsr*, avi_AviFileManager*, uint32_t*, uint64_t*, qmf_AviPathDateTime*,
                         qmf_AviPathDateTime*);
        const char* name;
        uint32_t length, high;
        uint64_t size;
    } files[] = {
        {avi_man_CreateOrigPropFile, avi_man_GetOrigPropFileInfo, "AVIN0001.INP", 65536, 0, 65536},
        {avi_man_CreateBkupPropFile, avi_man_GetBkupPropFileInfo, "AVIN0001.BNP", 4096, 0, 4096},
        {avi_man_CreateThumPictFile, avi_man_GetThumPictFileInfo, "AVIN0001.INT", 0, 1, 0},  // a high word alone: empty
    };
    for (const auto& f : files) {
        uint64_t size = 9;
        // Asked before the creation: exists holds 1 from the step before and must be written to 0
        // for a file not yet there.
        EXPECT_EQ(f.info(&owner_, manager_, &exists, &size, nullptr, nullptr), 0u);
        EXPECT_EQ(exists, 0u) << f.name;
        ASSERT_EQ(f.create(&owner_, manager_, f.length, f.high), 0u) << f.name;
        qmf_AviPathDateTime other{}, modified{};
        EXPECT_EQ(f.info(&owner_, manager_, &exists, &size, &other, &modified), 0u);
        EXPECT_EQ(exists, 1u) << f.name;
        EXPECT_EQ(size, f.size) << f.name;
        EXPECT_GE(modified.year, 2000) << f.name;
        // The length is compared with the host's own count as well, so it does not rest on the
        // manager's query alone.
        EXPECT_EQ(std::filesystem::file_size(sys::host_path(folder_ + "/AVF_INFO/" + f.name)), f.size) << f.name;
    }
    EXPECT_EQ(avi_man_CheckAviFiles(&owner_, manager_), 0u);
    EXPECT_EQ(avi_man_GetModTimes(&owner_, manager_, &times[0], &times[1], &times[2]), 0u);
    for (const auto& t : times) EXPECT_GE(t.year, 2000u);
    // Creation does not leave the files open, so a caller has to open them before using their
    // handles.
    EXPECT_FALSE(open(avi_man_GetOrigPropFile(manager_))) << "left closed";
    EXPECT_FALSE(open(avi_man_GetBkupPropFile(manager_)));
}

TEST_F(AviFileMan, TheDumpsNameThePathsTheOpenFilesAndTheStatus) {
    make();
    mkdir("AVF_INFO");
    put("AVF_INFO/AVIN0001.INP", 10, "2025-01-02 03:04:05");
    // Opens only the original, so the dump must show both "open" and "close". It stays open at the
    // end, and TearDown expects the delete to succeed all the same.
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&owner_, manager_, 0), 0u);
    ::testing::internal::CaptureStdout();
    avi_man_DumpAviFileManager(manager_);
    // The dump of no manager adds just the last line of the expected text.
    avi_man_DumpAviFileManager(nullptr);
    std::string out = ::testing::internal::GetCapturedStdout();
    const std::string p = folder_ + "/AVF_INFO/";
    // The whole output is compared, so labels, spacing and order in the dump are fixed by this
    // text and a change there has to be made here too.
    EXPECT_EQ(out, "   Av Index File \n   root path : " + folder_ + "/\n   AVI_INFO : " + folder_ +
                       "/AVF_INFO\n   property file : " + p + "AVIN0001.INP\n   backup file : " + p +
                       "AVIN0001.BNP\n   thumbnail file : " + p +
                       "AVIN0001.INT\n   proprety file  : open\n   backup file    : close\n"
                       "   thumbnail file : close\n   Av Index File : Object Not Exist\n");
}

TEST_F(AviFileMan, TheStatusKeepsItsTwoWordsAndDumpsThem) {
    // Points at something that is no status object, so that creation has to replace the value; it
    // is not followed before that.
    avi_AviStatus* status = reinterpret_cast<avi_AviStatus*>(this);
    EXPECT_EQ(avi_status_NewAviStatus(&owner_, nullptr), 4114u);
    ASSERT_EQ(avi_status_NewAviStatus(&owner_, &status), 0u);
    uint32_t value = 9, restore = 9;
    EXPECT_EQ(avi_status_GetAviStatus(status, &value, &restore), 0u);
    EXPECT_EQ(value, AVI_STATUS_NOT_INIT);
    EXPECT_EQ(restore, AVI_RESTORE_UNKNOWN);
    // The restore word counts only with NEED_RESTORE. OPEN with restore 1 and NEED_FORMAT with
    // restore 2 store and return the word, but IsNeedRestore says no for both and the dump leaves
    // the restore line out.
    struct {
        uint32_t value, restore;
        bool needOriginal, needBackup;
        const char* dump;
    } cases[] = {
        {AVI_STATUS_NOT_INIT, 0, false, false, "   status  : NOT_INIT\n"},
        {AVI_STATUS_INIT, 0, false, false, "   status  : INIT\n"},
        {AVI_STATUS_OPEN, 1, false, false, "   status  : OPEN\n"},
        {AVI_STATUS_NEED_RESTORE, 0, false, false, "   status  : NEED_RESTORE\n   restore : UNKNOWN\n"},
        {AVI_STATUS_NEED_RESTORE, 1, true, false, "   status  : NEED_RESTORE\n   restore : ORIGINAL\n"},
        {AVI_STATUS_NEED_RESTORE, 2, false, true, "   status  : NEED_RESTORE\n   restore : BACKUP\n"},
        {AVI_STATUS_NEED_FORMAT, 2, false, false, "   status  : NEED_FORMAT\n"},
        {AVI_STATUS_INVALID, 0, false, false, "   status  : INVALID\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(avi_status_SetAviStatus(status, c.value, c.restore), 0u);
        EXPECT_TRUE(avi_status_IsAviStatus(status, c.value)) << c.dump;
        // The neighbouring value must not match: the test is for equality and not for a range.
        EXPECT_FALSE(avi_status_IsAviStatus(status, c.value + 1)) << c.dump;
        EXPECT_EQ(avi_status_IsNeedRestore(status, AVI_RESTORE_ORIGINAL), c.needOriginal) << c.dump;
        EXPECT_EQ(avi_status_IsNeedRestore(status, AVI_RESTORE_BACKUP), c.needBackup) << c.dump;
        EXPECT_EQ(avi_status_GetAviStatus(status, &value, &restore), 0u);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(restore, c.restore);
        ::testing::internal::CaptureStdout();
        avi_status_DumpAviStatus(status);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.dump);
    }
    ::testing::internal::CaptureStdout();
    avi_status_DumpAviStatus(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "   status : Object Not Exist\n");
    // For no object the answer is false even for the value 0, although GetAviStatus gives zeros
    // for it with result 0.
    EXPECT_FALSE(avi_status_IsAviStatus(nullptr, 0));
    EXPECT_FALSE(avi_status_IsNeedRestore(nullptr, 0));
    EXPECT_EQ(avi_status_GetAviStatus(nullptr, &value, &restore), 0u);
    EXPECT_EQ(value + restore, 0u) << "zeros for none";
    // Reading from a null object succeeds, but writing to one is refused.
    EXPECT_EQ(avi_status_SetAviStatus(nullptr, 1, 0), 4114u);
    EXPECT_EQ(avi_status_DeleteAviStatus(&owner_, &status), 0u);
    EXPECT_EQ(status, nullptr);
    // The first delete set the pointer to null, so a second one finds nothing to do and returns 0.
    EXPECT_EQ(avi_status_DeleteAviStatus(&owner_, &status), 0u);
}

}  // namespace file_man_test
