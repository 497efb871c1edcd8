// The reconstructor object: its types, creation refusals, the modes it enters once, and the
// gate every step passes (null, mode, type, state, family), and a still repair of a card
// folder: the index listed, the medium walked, deletions and registrations in the order given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/tests/avi_registrar_case.h"

namespace reconstructor_test {

// The tests take a reconstructor through its whole course and read the outcome back from the
// index. In check mode the index entries are listed and compared with the files, which are either
// scanned from a folder or handed over as play-list records. Consistency mode then fixes what to
// register, deletes entries and registers new ones. Each phase is opened by a Begin call and
// closed by its End call before the next one starts. The registrar in reg_ fills index_ beforehand
// and serves to inspect it afterwards.
uint32_t at(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute) {
    return avi_utc(year, month, day, hour, minute);
}

class AviReconstructor : public AviRegistrarCase {};

TEST_F(AviReconstructor, EachTypeIsAFamilyAndVariantAndABadCreationLeavesNoObject) {
    // Indexed by type, so each family covers two neighbouring types: type 3 belongs to the movies
    // and type 5 to the stills.
    const uint32_t kinds[] = {kQmfAviRcstAvchd, kQmfAviRcstAvchd, kQmfAviRcstMovies,
                              kQmfAviRcstMovies, kQmfAviRcstStills, kQmfAviRcstStills};
    for (uint32_t type = 0; type <= 5; ++type) {
        qmf_AviRcst* r = nullptr;
        ASSERT_EQ(qmf_AviRcst_New(1, 0xC0000000u, '/', "/mnt/card", type, &r), 0u) << type;
        uint32_t got = 9, state = 0;
        EXPECT_EQ(qmf_AviRcst_GetType(r, &got), 0u);
        EXPECT_EQ(got, type);
        EXPECT_EQ(qmf_AviRcst_GetState(r, &state), 0u);
        EXPECT_EQ(state, 0x10000000u);
        // Only the object's own family is named by a kind argument.
        for (uint32_t kind : {1u, 2u, 3u})
            EXPECT_EQ(qmf_AviRcst_SetTimeZone(r, kind, 60), kind == kinds[type] ? 0u : QMF_AVI_ERR_BAD_ARGUMENT);
        EXPECT_EQ(qmf_AviRcst_Delete(r), 0u);
    }
    // The variable's own address serves as a marker that no creation could return. If it is still
    // there after a refusal, the output was left alone.
    qmf_AviRcst* r = reinterpret_cast<qmf_AviRcst*>(&r);
    EXPECT_EQ(qmf_AviRcst_New(1, 0, '/', "/mnt/card", 6, &r), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviRcst_New(1, 0, '/', nullptr, 0, &r), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviRcst_New(1, 0, '/', "/mnt/card", 0, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(r, reinterpret_cast<qmf_AviRcst*>(&r));
    // Creation makes at least three allocations. Each of the first three is made to fail in turn,
    // and every time the caller gets the memory error and an untouched pointer.
    for (uint32_t n : {1u, 2u, 3u}) {
        qmf_avi_HostHeap_FailNth(n);
        r = reinterpret_cast<qmf_AviRcst*>(&r);
        EXPECT_EQ(qmf_AviRcst_New(1, 0, '/', "/mnt/card", 3, &r), QMF_AVI_ERR_NO_MEMORY) << n;
        EXPECT_EQ(r, reinterpret_cast<qmf_AviRcst*>(&r)) << n;
    }
    qmf_avi_HostHeap_FailNth(0);
    EXPECT_EQ(qmf_AviRcst_Delete(nullptr), 0u);
}

TEST_F(AviReconstructor, TheGateRefusesAWrongOrderAndChangesNothing) {
    qmf_AviRcst* avchd = nullptr;
    qmf_AviRcst* stills = nullptr;
    ASSERT_EQ(qmf_AviRcst_New(1, 0, '/', "/mnt/card", 0, &avchd), 0u);
    ASSERT_EQ(qmf_AviRcst_New(1, 0, '/', "/mnt/card", 5, &stills), 0u);
    uint32_t n = 0, valid = 0, size = 0, state = 0;
    // Before check mode only the mode change, the zone and the deletion are taken.
    EXPECT_EQ(qmf_AviRcst_BeginIndexListing(avchd, 3, &n), QMF_AVI_ERR_STATE);
    // The same call on an object of this type succeeds in the still repair below, once check mode,
    // listing and scan are behind it.
    EXPECT_EQ(qmf_AviRcst_TransitToConsistencyMode(stills, index_), QMF_AVI_ERR_STATE);
    ASSERT_EQ(qmf_AviRcst_TransitToCheckMode(avchd, index_), 0u);
    ASSERT_EQ(qmf_AviRcst_TransitToCheckMode(stills, index_), 0u);
    // Check mode can be entered only once, even with the same index.
    EXPECT_EQ(qmf_AviRcst_TransitToCheckMode(avchd, index_), QMF_AVI_ERR_STATE);

    // Each step is a lambda without captures, so it converts to a plain function pointer and
    // declares its own output variables. It receives the object and the kind of that object's own
    // family, 3 for play lists and 2 for stills.
    struct Step {
        const char* name;
        uint32_t avchdResult, stillsResult;
        uint32_t (*call)(qmf_AviRcst*, uint32_t kind);
    } steps[] = {
        {"listing of the other family", QMF_AVI_ERR_BAD_ARGUMENT, QMF_AVI_ERR_BAD_ARGUMENT,
         [](qmf_AviRcst* r, uint32_t kind) {
             uint32_t total = 0;
             // The kind is swapped on purpose: the play-list object asks for 2 and the stills
             // object for 3. The wrong family is reported as a bad argument, although a listing
             // would be allowed in this state.
             return qmf_AviRcst_BeginIndexListing(r, kind == 3 ? 2 : 3, &total);
         }},
        {"listing not begun", QMF_AVI_ERR_STATE, QMF_AVI_ERR_STATE,
         [](qmf_AviRcst* r, uint32_t) { return qmf_AviRcst_EndIndexListing(r); }},
        {"scan of a play-list family", QMF_AVI_ERR_STATE, QMF_AVI_ERR_STATE,
         [](qmf_AviRcst* r, uint32_t kind) { return qmf_AviRcst_BeginMediumScan(r, kind); }},
        {"comparison not complete", QMF_AVI_ERR_STATE, QMF_AVI_ERR_STATE,
         [](qmf_AviRcst* r, uint32_t kind) {
             uint32_t valid = 0, size = 0;
             return qmf_AviRcst_EstimateRepairSize(r, kind, 1, 0, 1, 1, &valid, &size);
         }},
        {"consistency mode of a check-only object", QMF_AVI_ERR_STATE, QMF_AVI_ERR_STATE,
         [](qmf_AviRcst* r, uint32_t) { return qmf_AviRcst_TransitToConsistencyMode(r, nullptr); }},
        {"a repair step in check mode", QMF_AVI_ERR_STATE, QMF_AVI_ERR_STATE,
         [](qmf_AviRcst* r, uint32_t kind) {
             uint32_t remaining = 0;
             return qmf_AviRcst_BeginDeletion(r, kind, &remaining);
         }},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.call(avchd, 3), s.avchdResult) << s.name;
        EXPECT_EQ(s.call(stills, 2), s.stillsResult) << s.name;
        // A refused call must leave the state word as it was. Both objects are checked after every
        // step, so the message names the step that changed it.
        for (qmf_AviRcst* r : {avchd, stills}) {
            EXPECT_EQ(qmf_AviRcst_GetState(r, &state), 0u);
            EXPECT_EQ(state, 0x10000000u) << s.name;
        }
    }
    // After all the refusals a proper listing still starts on both objects. The index is empty, so
    // the total is 0, and the open listing shows as the lowest bit of the state.
    for (qmf_AviRcst* r : {avchd, stills}) {
        EXPECT_EQ(qmf_AviRcst_BeginIndexListing(r, r == avchd ? 3 : 2, &n), 0u);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(qmf_AviRcst_GetState(r, &state), 0u);
        EXPECT_EQ(state, 0x10000001u);
    }
    EXPECT_EQ(qmf_AviRcst_EstimateRepairSize(nullptr, 3, 1, 0, 1, 1, &valid, &size), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviRcst_EndRegistration(nullptr), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviRcst_Delete(avchd), 0u);
    EXPECT_EQ(qmf_AviRcst_Delete(stills), 0u);
}

}  // namespace reconstructor_test

namespace reconstructor_test {

// A card's DCIM folder against an index that lists some of its stills.
class AviReconstructorScan : public AviRegistrarCase {
protected:
    void TearDown() override {
        // A test that never created an object leaves null here, which Delete accepts. The object
        // goes before the base fixture takes down the index it worked on.
        qmf_AviRcst_Delete(rcst_);
        AviRegistrarCase::TearDown();
    }
    void indexed(const char* path, uint32_t size, uint32_t created) {
        qmf_AviRcstFileRecord f{created, created, kQmfAviRcstStills, {}};
        // The copy has a fixed length and does not stop at a terminator, so path must have at
        // least kQmfAviRcstPathLength readable bytes.
        std::memcpy(f.path, path, kQmfAviRcstPathLength);
        const char content = 1;
        ASSERT_EQ(qmf_AviRcstRegistrar_AddStill(reg_, &content, 0, created, created, nullptr, 0, size, &f, nullptr), 0u);
    }
    std::vector<std::string> listed() {
        std::vector<std::string> paths;
        uint32_t total = 0, more = 1;
        EXPECT_EQ(qmf_AviRcstRegistrar_CountContents(reg_, kQmfAviRcstStills, &total), 0u);
        // The call that sets more to 0 delivers no file, so its path is not added. The buffer
        // holds the 21 characters of a folder and file name plus a terminator.
        while (more) {
            uint32_t t = 0, hi = 0, lo = 0, multi = 0;
            qmf_AviEntryId e = 0;
            char path[22] = {};
            EXPECT_EQ(qmf_AviRcstRegistrar_NextContentFile(reg_, &more, &e, path, &t, &hi, &lo, &multi), 0u);
            if (more) paths.push_back(path);
        }
        return paths;
    }
    qmf_AviRcst* rcst_ = nullptr;
};

TEST_F(AviReconstructorScan, AStillRepairDeletesWhatIsGoneAndRegistersTheNewFilesInTheOrderGiven) {
    indexed("100ABCDE/DSC00001.JPG", 1000, 100);  // on the card, same size, another time: kept
    indexed("100ABCDE/DSC00002.JPG", 2000, 200);  // gone from the card
    indexed("101ABCDE/DSC00003.JPG", 3000, 300);  // on the card with another size and time
    // Two of these are no DCF folders: the number 000 lies below 100, and 100NOTDCF has nine
    // characters where DCF allows eight.
    for (const char* d : {"DCIM/100ABCDE", "DCIM/101ABCDE", "DCIM/000ABCDE", "DCIM/100NOTDCF"}) mkdir(d);
    put("DCIM/100ABCDE/DSC00001.JPG", 1000, "2020-01-01 10:00:00");
    put("DCIM/100ABCDE/ABCD0001.JPG", 10, "2020-01-01 10:00:00");  // the number of a matched file
    put("DCIM/100ABCDE/_DSC0005.JPG", 60, "2020-01-01 10:00:00");   // loses to the default prefix
    put("DCIM/100ABCDE/DSC00005.JPG", 50, "2020-01-01 10:00:00");
    put("DCIM/100ABCDE/dsc00007.jpg", 70, "2020-01-01 10:00:00");
    put("DCIM/100ABCDE/DSC00008.TXT", 80, "2020-01-01 10:00:00");
    // One byte larger than the indexed 3000, so the old entry must be deleted and the file
    // registered as new. This one file therefore counts on both sides of the repair.
    put("DCIM/101ABCDE/DSC00003.JPG", 3001, "2020-01-02 10:00:00");
    put("DCIM/000ABCDE/DSC00009.JPG", 90, "2020-01-01 10:00:00");   // not a DCF folder

    const std::string root = folder_ + "/";
    ASSERT_EQ(qmf_AviRcst_New(1, 0, '/', root.c_str(), 5, &rcst_), 0u);
    ASSERT_EQ(qmf_AviRcst_TransitToCheckMode(rcst_, index_), 0u);
    uint32_t total = 0, n = 0;
    ASSERT_EQ(qmf_AviRcst_BeginIndexListing(rcst_, 2, &total), 0u);
    EXPECT_EQ(total, 3u);
    // The listing can be taken in portions: of three entries the first call takes its limit of 2,
    // and the next takes the 1 that is left although it may take 5.
    ASSERT_EQ(qmf_AviRcst_ListIndexEntries(rcst_, 2, &n), 0u);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(qmf_AviRcst_ListIndexEntries(rcst_, 5, &n), 0u);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(qmf_AviRcst_EndIndexListing(rcst_), 0u);
    ASSERT_EQ(qmf_AviRcst_BeginMediumScan(rcst_, 2), 0u);
    uint32_t scanned = 0;
    // A full batch does not tell whether more files follow. Six files come as 2, 2 and 2, and only
    // the following batch of 0 ends the loop.
    do {
        ASSERT_EQ(qmf_AviRcst_ScanMedium(rcst_, 2, &n), 0u);
        scanned += n;
    } while (n == 2);
    // Five JPG files in 100ABCDE and one in 101ABCDE. The TXT file and the file in 000ABCDE are
    // not counted, but the files that lose their number to another one are.
    EXPECT_EQ(scanned, 6u);
    ASSERT_EQ(qmf_AviRcst_ScanMedium(rcst_, 2, &n), 0u);
    EXPECT_EQ(n, 0u) << "the walk has ended";
    ASSERT_EQ(qmf_AviRcst_EndMediumScan(rcst_), 0u);
    uint32_t first = 9, newFiles = 0, valid = 0, size = 0;
    // The new files are DSC00003, DSC00005 and dsc00007. ABCD0001 drops out because number 1 is
    // matched by an indexed file, and _DSC0005 because DSC00005 has the same number.
    ASSERT_EQ(qmf_AviRcst_GetNewFileCount(rcst_, 2, &first, &newFiles), 0u);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(newFiles, 3u);
    // 2 deletions and 3 registrations: 2 x 50 + 3 x 100 + 5 x 10 bytes, in thousands.
    ASSERT_EQ(qmf_AviRcst_EstimateRepairSize(rcst_, 2, 10, 0, 100, 50, &valid, &size), 0u);
    EXPECT_EQ(valid, 1u);
    EXPECT_EQ(size, 1u);

    ASSERT_EQ(qmf_AviRcst_TransitToConsistencyMode(rcst_, index_), 0u);
    uint32_t remaining = 0;
    ASSERT_EQ(qmf_AviRcst_BeginNewFileOrder(rcst_, 2, &remaining), 0u);
    EXPECT_EQ(remaining, 3u);
    std::vector<std::string> offered;
    for (uint32_t i = 0; i < 3; ++i) {
        char path[256];
        ASSERT_EQ(qmf_AviRcst_GetNewFilePath(rcst_, sizeof path, path), 0u);
        offered.push_back(std::string(path).substr(root.size()));
        // The lower-case file stays out; the others go in reverse name order.
        const bool lower = offered.back().find("dsc") != std::string::npos;
        const uint32_t key = offered.back().find("DSC00005") != std::string::npos ? 1 : 2;
        // The first argument says whether the file is to be registered and the last is its sort
        // key. DSC00005 gets 1 and DSC00003 gets 2, so DSC00005 will come first although its name
        // sorts later.
        ASSERT_EQ(qmf_AviRcst_PutNewFileOrder(rcst_, lower ? 0 : 1, 0, key), 0u);
    }
    // Sorting makes the check independent of the order in which the files are offered. Capitals
    // sort before small letters, so DSC00005 stands before dsc00007.
    std::sort(offered.begin(), offered.end());
    // The file on the card ends in .jpg but is offered with .JPG, while the rest of its name keeps
    // its small letters.
    EXPECT_EQ(offered, (std::vector<std::string>{"DCIM/100ABCDE/DSC00005.JPG", "DCIM/100ABCDE/dsc00007.JPG",
                                                 "DCIM/101ABCDE/DSC00003.JPG"}));
    ASSERT_EQ(qmf_AviRcst_EndNewFileOrder(rcst_), 0u);
    uint32_t deletions = 0, registrations = 0;
    // Three files were new and one was left out in the order phase, so two registrations remain.
    // The deletions are DSC00002, which is gone, and DSC00003, whose size changed.
    ASSERT_EQ(qmf_AviRcst_GetRepairCounts(rcst_, 2, &deletions, &registrations), 0u);
    EXPECT_EQ(deletions, 2u);
    EXPECT_EQ(registrations, 2u);

    ASSERT_EQ(qmf_AviRcst_BeginDeletion(rcst_, 2, &remaining), 0u);
    EXPECT_EQ(remaining, 2u);
    qmf_AviEntryId entries[3] = {9, 9, 9};
    // Only two deletions exist, so a list starting at position 2 is refused. The first output
    // element is still reset from 9 to 0.
    EXPECT_EQ(qmf_AviRcst_GetDeletionList(rcst_, 2, 3, entries), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(entries[0], 0u);
    ASSERT_EQ(qmf_AviRcst_DeleteEntries(rcst_, 5, &n), 0u);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(qmf_AviRcst_EndDeletion(rcst_), 0u);
    // DSC00003 is missing at this point, because its old entry goes before the file is registered
    // again.
    EXPECT_EQ(listed(), (std::vector<std::string>{"100ABCDE/DSC00001.JPG"}));

    ASSERT_EQ(qmf_AviRcst_BeginRegistration(rcst_, 2, &remaining), 0u);
    EXPECT_EQ(remaining, 2u);
    char path[256];
    // The same call served the order phase, where it named files to be sorted. Now it names the
    // next file to register, by key.
    ASSERT_EQ(qmf_AviRcst_GetNewFilePath(rcst_, sizeof path, path), 0u);
    EXPECT_EQ(std::string(path), root + "DCIM/100ABCDE/DSC00005.JPG") << "the lowest order key first";
    // Eight bytes cannot hold the path. The refusal does not skip the file: the registration that
    // follows still takes DSC00005.
    EXPECT_EQ(qmf_AviRcst_GetNewFilePath(rcst_, 8, path), QMF_AVI_ERR_RANGE);
    const char content = 1;
    ASSERT_EQ(qmf_AviRcst_RegisterStill(rcst_, &content, 0, 5000, 5000, nullptr, 0, 0, nullptr, 0, nullptr), 0u);
    // A file gone since the scan is not registered, and the next call takes it again.
    std::filesystem::remove(sys::host_path(folder_ + "/DCIM/101ABCDE/DSC00003.JPG"));
    EXPECT_EQ(qmf_AviRcst_RegisterStill(rcst_, &content, 0, 6000, 6000, nullptr, 0, 0, nullptr, 0, nullptr),
              QMF_AVI_ERR_IO);
    put("DCIM/101ABCDE/DSC00003.JPG", 3001, "2020-01-02 10:00:00");
    ASSERT_EQ(qmf_AviRcst_RegisterStill(rcst_, &content, 0, 6000, 6000, nullptr, 0, 0, nullptr, 0, nullptr), 0u);
    // Both ordered files are registered, and the one left out during ordering is not offered here,
    // so a third call has nothing to take.
    EXPECT_EQ(qmf_AviRcst_RegisterStill(rcst_, &content, 0, 7000, 7000, nullptr, 0, 0, nullptr, 0, nullptr),
              QMF_AVI_ERR_RANGE);
    ASSERT_EQ(qmf_AviRcst_EndRegistration(rcst_), 0u);
    ASSERT_EQ(qmf_AviRcstRegistrar_Attach(reg_, index_), 0u);
    EXPECT_EQ(listed(), (std::vector<std::string>{"100ABCDE/DSC00001.JPG", "100ABCDE/DSC00005.JPG",
                                                  "101ABCDE/DSC00003.JPG"}));
}

}  // namespace reconstructor_test

namespace reconstructor_test {

TEST_F(AviReconstructorScan, AMovieMatchesBySizeOnlyAndAContentMissingAFileGoesWhole) {
    // One content of two files, of which the card keeps the first.
    const char content = 1;
    qmf_AviRcstFileRecord f{50, 50, kQmfAviRcstMovies, {}};
    std::memcpy(f.path, "100PNV01/M2U00001.MPG", kQmfAviRcstPathLength);
    ASSERT_EQ(qmf_AviRcstRegistrar_AddMovie(reg_, &content, 0, 50, 50, 10, nullptr, 0, 300, &f, nullptr), 0u);
    // The second content gets the same file record as the first, and its real files are added to
    // it below as entries of their own.
    ASSERT_EQ(qmf_AviRcstRegistrar_AddMovie(reg_, &content, 0, 60, 60, 10, nullptr, 0, 400, &f, nullptr), 0u);
    std::vector<qmf_AviEntryId> folders(1), contents(2);
    qmf_AviEntryId category = 0;
    // The ids are found from the top down: the movie category, its first folder, then the two
    // contents in it. contents[1] is the one that receives two files.
    ASSERT_EQ(qmf_AviRcstRegistrar_FindCategory(reg_, kQmfAviRcstMovies, &category), 0u);
    ASSERT_EQ(qmf_AviApi_GetChildFolderList(index_, category, 0, 1, folders.data()), 0u);
    ASSERT_EQ(qmf_AviApi_GetMovieContentList(index_, folders[0], 0, 2, contents.data()), 0u);
    // b is copied before either path is filled in, so the two records share times and kind and
    // differ only in the path.
    qmf_AviMovieInfo a{70, 70, kQmfAviRcstMovies, {}}, b = a;
    std::memcpy(a.stringData, "100PNV01/M2U00003.MPG", 21);
    std::memcpy(b.stringData, "100PNV01/M2U00004.MPG", 21);
    qmf_AviEntryId fa = 0, fb = 0;
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntry(index_, contents[1], 0, 3, 70, 70, 0, 500, 5, 0, &a, kQmfAviNoUserCode, 1, &fa), 0u);
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntry(index_, contents[1], 0, 3, 70, 70, 0, 600, 5, 0, &b, kQmfAviNoUserCode, 1, &fb), 0u);
    // A file entry must exist before it can be attached, because its id is what the content refers
    // to.
    ASSERT_EQ(qmf_AviApi_AppendSubContentEntry(index_, contents[1], fa), 0u);
    ASSERT_EQ(qmf_AviApi_AppendSubContentEntry(index_, contents[1], fb), 0u);
    // The first content's path was given to both; the second's own path is that of its files.
    for (const char* d : {"MP_ROOT/100PNV01", "MP_ROOT/101pnv01"}) mkdir(d);
    put("MP_ROOT/100PNV01/M2U00001.MPG", 301, "2020-01-01 10:00:00");  // another size: not the same
    // This file has the name and size of the content's first file, but M2U00004 with 600 bytes is
    // never put on the card.
    put("MP_ROOT/100PNV01/M2U00003.MPG", 500, "2020-01-01 10:00:00");
    put("MP_ROOT/100PNV01/M2U00000.MPG", 1, "2020-01-01 10:00:00");    // not a movie name
    put("MP_ROOT/101pnv01/M2U00009.MPG", 1, "2020-01-01 10:00:00");    // not a movie folder

    const std::string root = folder_ + "/";
    ASSERT_EQ(qmf_AviRcst_New(1, 0, '/', root.c_str(), 3, &rcst_), 0u);
    ASSERT_EQ(qmf_AviRcst_TransitToCheckMode(rcst_, index_), 0u);
    uint32_t total = 0, n = 0;
    ASSERT_EQ(qmf_AviRcst_BeginIndexListing(rcst_, 1, &total), 0u);
    // One file of the first content and two of the second. The path given to the second content
    // itself is not counted.
    EXPECT_EQ(total, 3u);
    ASSERT_EQ(qmf_AviRcst_ListIndexEntries(rcst_, 10, &n), 0u);
    ASSERT_EQ(qmf_AviRcst_EndIndexListing(rcst_), 0u);
    ASSERT_EQ(qmf_AviRcst_BeginMediumScan(rcst_, 1), 0u);
    ASSERT_EQ(qmf_AviRcst_ScanMedium(rcst_, 10, &n), 0u);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(qmf_AviRcst_EndMediumScan(rcst_), 0u);
    uint32_t first = 0, newFiles = 0;
    ASSERT_EQ(qmf_AviRcst_GetNewFileCount(rcst_, 1, &first, &newFiles), 0u);
    // M2U00001 is new because 301 is not 300. M2U00003 matches by size, yet it counts as new
    // because its content lost M2U00004 and goes as a whole.
    EXPECT_EQ(newFiles, 2u) << "the resized file and the content's surviving file";
    ASSERT_EQ(qmf_AviRcst_TransitToConsistencyMode(rcst_, index_), 0u);
    uint32_t remaining = 0;
    ASSERT_EQ(qmf_AviRcst_BeginNewFileOrder(rcst_, 1, &remaining), 0u);
    // The order phase ends without a single file being placed, so nothing is chosen and the
    // registrations below are 0 in spite of two new files.
    ASSERT_EQ(qmf_AviRcst_EndNewFileOrder(rcst_), 0u);
    uint32_t deletions = 0, registrations = 0;
    ASSERT_EQ(qmf_AviRcst_GetRepairCounts(rcst_, 1, &deletions, &registrations), 0u);
    EXPECT_EQ(deletions, 3u) << "the resized file and both files of the content";
    EXPECT_EQ(registrations, 0u);
    ASSERT_EQ(qmf_AviRcst_BeginDeletion(rcst_, 1, &remaining), 0u);
    ASSERT_EQ(qmf_AviRcst_DeleteEntries(rcst_, 10, &n), 0u);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(listed(), (std::vector<std::string>{}));
}

}  // namespace reconstructor_test

namespace reconstructor_test {

// Play lists of the index ({clip count, duration}) against the medium's play-list files.
class AviReconstructorPlayLists : public AviReconstructorScan {
protected:
    // A play list at position mpls whose clips are {duration, recording time}, running on from
    // the clips registered before it.
    void play_list(uint32_t mpls, uint32_t duration, std::vector<std::pair<uint32_t, uint32_t>> clips) {
        const char content = 1;
        // Only the first clip carries the flag that opens the play list. The running number is
        // raised before use and goes on across play lists: after a list of one clip, the next
        // list's clips get 2 and 3.
        for (uint32_t i = 0; i < clips.size(); ++i)
            ASSERT_EQ(qmf_AviRcstRegistrar_AddMplsClip(reg_, i == 0, mpls, duration, i, ++running_, &content, 0,
                                                       clips[i].second, clips[i].second, clips[i].first, nullptr,
                                                       nullptr),
                      0u);
    }
    // The comparison with the files {clip count, duration}, in order.
    void compare(uint32_t type, std::vector<std::pair<uint32_t, uint32_t>> files) {
        qmf_AviRcst_Delete(rcst_);
        // A failed creation leaves its output untouched, so without this line TearDown would
        // delete the old object a second time.
        rcst_ = nullptr;
        ASSERT_EQ(qmf_AviRcst_New(1, 0, '/', "/", type, &rcst_), 0u);
        ASSERT_EQ(qmf_AviRcst_TransitToCheckMode(rcst_, index_), 0u);
        uint32_t total = 0, n = 0;
        ASSERT_EQ(qmf_AviRcst_BeginIndexListing(rcst_, 3, &total), 0u);
        // With the total as the limit, one call takes the whole listing.
        ASSERT_EQ(qmf_AviRcst_ListIndexEntries(rcst_, total, &n), 0u);
        ASSERT_EQ(qmf_AviRcst_EndIndexListing(rcst_), 0u);
        void* buffer = nullptr;
        ASSERT_EQ(qmf_AviRcst_BeginMplsFiles(rcst_, static_cast<uint32_t>(files.size()), &buffer), 0u);
        // One record a batch, as a caller with a small buffer would hand them over.
        for (uint32_t i = 0; i < files.size(); ++i) {
            uint32_t* record = static_cast<uint32_t*>(buffer);
            // A record is three words: the position, the clip count and the duration. Every batch
            // is read from the start of the buffer, so the same place is written again for each
            // record.
            record[0] = i, record[1] = files[i].first, record[2] = files[i].second;
            ASSERT_EQ(qmf_AviRcst_PutMplsFiles(rcst_, 1, &n), 0u);
            ASSERT_EQ(n, 1u);
        }
        ASSERT_EQ(qmf_AviRcst_EndMplsFiles(rcst_), 0u);
    }
    // The first number counts play lists of the index without an equal among the files, the second
    // those of the files without an equal in the index. A changed play list counts once in each,
    // which gives {1, 1}.
    std::pair<uint32_t, uint32_t> difference() {
        uint32_t index = 9, files = 9;
        EXPECT_EQ(qmf_AviRcst_GetMplsDifference(rcst_, &index, &files), 0u);
        return {index, files};
    }
    uint32_t running_ = 0;
};

TEST_F(AviReconstructorPlayLists, PlayListsDifferByClipCountAndDuration) {
    const uint32_t t = at(2023, 7, 1, 12, 0);
    play_list(0, 10, {{5, t}, {5, t + 5}});
    play_list(1, 11, {{3, t + 10}, {4, t + 20}, {4, t + 30}});
    using P = std::pair<uint32_t, uint32_t>;
    compare(0, {{2, 10}, {3, 11}});
    EXPECT_EQ(difference(), P(0, 0));
    // The lists are matched as sequences, not position by position. The inserted {4, 12} counts as
    // one extra file, and {3, 11} behind it still finds its partner.
    compare(0, {{2, 10}, {4, 12}, {3, 11}});
    EXPECT_EQ(difference(), P(0, 1));
    compare(0, {{2, 10}});
    EXPECT_EQ(difference(), P(1, 0)) << "an index entry behind the last file is index-only";
    // The clip count is equal and only the duration differs, 12 against 11, which is enough to
    // make it a changed play list.
    compare(1, {{2, 10}, {3, 12}});
    EXPECT_EQ(difference(), P(1, 1));
    uint32_t valid = 0, size = 0;
    ASSERT_EQ(qmf_AviRcst_EstimateRepairSize(rcst_, 3, 0, 0, 0, 1000, &valid, &size), 0u);
    EXPECT_EQ(size, 3u) << "the changed play list's three clips go";
    // The last two arguments are the bytes for one registration and for one deletion. Here only
    // registrations cost anything, and the three clips of the changed file make 3 x 1000 bytes.
    ASSERT_EQ(qmf_AviRcst_EstimateRepairSize(rcst_, 3, 0, 0, 1000, 0, &valid, &size), 0u);
    EXPECT_EQ(size, 3u) << "and three come";
    // Thousands rounded up: 3 x 333 bytes are 1, 3 x 334 are 2.
    ASSERT_EQ(qmf_AviRcst_EstimateRepairSize(rcst_, 3, 0, 0, 0, 333, &valid, &size), 0u);
    EXPECT_EQ(size, 1u);
    ASSERT_EQ(qmf_AviRcst_EstimateRepairSize(rcst_, 3, 0, 0, 0, 334, &valid, &size), 0u);
    EXPECT_EQ(size, 2u);
    void* buffer = nullptr;
    // The comparison is closed, so the files cannot be handed over a second time to the same
    // object.
    EXPECT_EQ(qmf_AviRcst_BeginMplsFiles(rcst_, 1, &buffer), QMF_AVI_ERR_STATE);
    // Without an index the repair cannot start, but the mode has changed.
    EXPECT_EQ(qmf_AviRcst_TransitToConsistencyMode(rcst_, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
    // The failed call above already left check mode, so a valid index comes too late. A caller has
    // to start again with a new object, though the difference can still be read.
    EXPECT_EQ(qmf_AviRcst_TransitToConsistencyMode(rcst_, index_), QMF_AVI_ERR_STATE);
    EXPECT_EQ(difference(), (std::pair<uint32_t, uint32_t>(1, 1)));
}

TEST_F(AviReconstructorPlayLists, AChangedPlayListKeepsItsPairedClipsLosesTheRestAndGainsTheNewOnes) {
    const uint32_t t = at(2023, 7, 1, 12, 0);
    play_list(0, 10, {{100, t}});
    play_list(1, 21, {{200, t + 60}, {300, t + 120}});
    // The first play list is equal on both sides. The second keeps its two clips but has another
    // duration, 20 against 21, so its clips must be compared one by one.
    compare(1, {{1, 10}, {2, 20}});
    ASSERT_EQ(qmf_AviRcst_TransitToConsistencyMode(rcst_, index_), 0u);
    uint32_t total = 0, n = 0;
    ASSERT_EQ(qmf_AviRcst_BeginIndexClips(rcst_, &total), 0u);
    // Only the clips of the changed play list are collected. The clip of the equal first play list
    // is left out of the total.
    EXPECT_EQ(total, 2u);
    ASSERT_EQ(qmf_AviRcst_CollectIndexClips(rcst_, 10, &n), 0u);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(qmf_AviRcst_EndIndexClips(rcst_), 0u);
    ASSERT_EQ(qmf_AviRcst_BeginFileClips(rcst_, &total), 0u);
    EXPECT_EQ(total, 2u);
    // The file's clips: the first as the index has it, the second another.
    const uint32_t described[2][2] = {{200, t + 60}, {400, t + 180}};
    for (uint32_t i = 0; i < 2; ++i) {
        uint32_t ordinal = 9, clip = 9, running = 9;
        ASSERT_EQ(qmf_AviRcst_GetNextFileClip(rcst_, &ordinal, &clip, &running), 0u);
        EXPECT_EQ(ordinal, 1u);
        EXPECT_EQ(clip, i);
        // The clip in the first play list holds running number 1, so the changed play list's clips
        // are 2 and 3, even though that first clip is not asked for.
        EXPECT_EQ(running, 2 + i);
        // The clip's recording time comes before its duration, the reverse of the pairs in
        // described. {200, t + 60} equals an indexed clip and is kept. {400, t + 180} replaces
        // {300, t + 120}, which makes one deletion and one registration.
        ASSERT_EQ(qmf_AviRcst_PutFileClip(rcst_, 0, described[i][1], 0, described[i][0]), 0u);
    }
    uint32_t ordinal = 9, clip = 9, running = 9;
    // When no clip is left the call still succeeds and sets all three outputs to 0, so the end
    // must be read from the values and not from the status.
    ASSERT_EQ(qmf_AviRcst_GetNextFileClip(rcst_, &ordinal, &clip, &running), 0u);
    EXPECT_EQ(ordinal + clip + running, 0u) << "every clip was named";
    ASSERT_EQ(qmf_AviRcst_EndFileClips(rcst_), 0u);
    uint32_t deletions = 0, registrations = 0;
    ASSERT_EQ(qmf_AviRcst_GetRepairCounts(rcst_, 3, &deletions, &registrations), 0u);
    EXPECT_EQ(deletions, 1u);
    EXPECT_EQ(registrations, 1u);

    qmf_AviEntryId mpls = 0, gone = 0, doomed = 0;
    qmf_AviRcstMplsInfo info{};
    ASSERT_EQ(qmf_AviRcstRegistrar_GetMplsEntry(reg_, 1, &mpls, &info), 0u);
    // The id of the play list's second clip is looked up now, because after the deletion it could
    // no longer be compared with the deletion list.
    ASSERT_EQ(qmf_AviRcstRegistrar_GetReferencedEntry(reg_, mpls, 1, &doomed), 0u);
    ASSERT_EQ(qmf_AviRcst_BeginDeletion(rcst_, 3, &n), 0u);
    ASSERT_EQ(qmf_AviRcst_GetDeletionList(rcst_, 0, 1, &gone), 0u);
    EXPECT_EQ(gone, doomed);
    ASSERT_EQ(qmf_AviRcst_DeleteEntries(rcst_, 5, &n), 0u);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(qmf_AviRcst_EndDeletion(rcst_), 0u);
    ASSERT_EQ(qmf_AviRcst_BeginRegistration(rcst_, 3, &n), 0u);
    EXPECT_EQ(n, 1u);
    // In the registration phase this call names only clips that have to be added: the second clip
    // of the second play list, with running number 3.
    ASSERT_EQ(qmf_AviRcst_GetNextFileClip(rcst_, &ordinal, &clip, &running), 0u);
    EXPECT_EQ(ordinal, 1u);
    EXPECT_EQ(clip, 1u);
    EXPECT_EQ(running, 3u);
    const char content = 1;
    ASSERT_EQ(qmf_AviRcst_RegisterMplsClip(rcst_, &content, 0, t + 180, t + 180, 400, nullptr, 0, 0, nullptr, 0,
                                           nullptr, 0, nullptr, 0, nullptr),
              0u);
    ASSERT_EQ(qmf_AviRcst_EndRegistration(rcst_), 0u);

    // The index now says what the files say.
    uint32_t duration = 0, time = 0;
    ASSERT_EQ(qmf_AviRcstRegistrar_GetMplsEntry(reg_, 1, &mpls, &info), 0u);
    EXPECT_EQ(info.clipCount, 2u);
    // The duration is the 20 from the file's record and not the sum of the clips, which would be
    // 200 + 400.
    EXPECT_EQ(info.duration, 20u);
    ASSERT_EQ(qmf_AviRcstRegistrar_GetClipInfo(reg_, mpls, 1, &duration, &time), 0u);
    EXPECT_EQ(duration, 400u);
    EXPECT_EQ(time, t + 180);
    compare(0, {{1, 10}, {2, 20}});
    EXPECT_EQ(difference(), (std::pair<uint32_t, uint32_t>(0, 0)));
}

// A repair that drives every clip step: the index's clips collected, the files' clips named
// and described, the clips to go deleted and the new ones registered.
void repair_play_lists(qmf_AviRcst* r, const std::vector<std::vector<std::pair<uint32_t, uint32_t>>>& fileClips) {
    uint32_t total = 0, n = 0;
    ASSERT_EQ(qmf_AviRcst_BeginIndexClips(r, &total), 0u);
    ASSERT_EQ(qmf_AviRcst_CollectIndexClips(r, total, &n), 0u);
    // A failing ASSERT here ends only this helper and not the calling test, which goes on to its
    // own comparison.
    ASSERT_EQ(n, total);
    ASSERT_EQ(qmf_AviRcst_EndIndexClips(r), 0u);
    ASSERT_EQ(qmf_AviRcst_BeginFileClips(r, &total), 0u);
    for (uint32_t i = 0; i < total; ++i) {
        uint32_t ordinal = 0, clip = 0, running = 0;
        ASSERT_EQ(qmf_AviRcst_GetNextFileClip(r, &ordinal, &clip, &running), 0u);
        // The position and the clip number index fileClips directly, so the caller must pass one
        // list for every play list of the files, including the unchanged ones that are never asked
        // for.
        ASSERT_LT(ordinal, fileClips.size());
        ASSERT_LT(clip, fileClips[ordinal].size());
        const auto& c = fileClips[ordinal][clip];
        ASSERT_EQ(qmf_AviRcst_PutFileClip(r, 0, c.second, 0, c.first), 0u);
    }
    ASSERT_EQ(qmf_AviRcst_EndFileClips(r), 0u);
    uint32_t deletions = 0, registrations = 0;
    ASSERT_EQ(qmf_AviRcst_GetRepairCounts(r, 3, &deletions, &registrations), 0u);
    ASSERT_EQ(qmf_AviRcst_BeginDeletion(r, 3, &n), 0u);
    ASSERT_EQ(qmf_AviRcst_DeleteEntries(r, deletions, &n), 0u);
    ASSERT_EQ(n, deletions);
    ASSERT_EQ(qmf_AviRcst_EndDeletion(r), 0u);
    ASSERT_EQ(qmf_AviRcst_BeginRegistration(r, 3, &n), 0u);
    // Each clip is named and then registered from the same description it was compared with, so a
    // clip that was not paired enters the index with exactly those values.
    for (uint32_t i = 0; i < registrations; ++i) {
        uint32_t ordinal = 0, clip = 0, running = 0;
        ASSERT_EQ(qmf_AviRcst_GetNextFileClip(r, &ordinal, &clip, &running), 0u);
        const auto& c = fileClips[ordinal][clip];
        const char content = 1;
        ASSERT_EQ(qmf_AviRcst_RegisterMplsClip(r, &content, 0, c.second, c.second, c.first, nullptr, 0, 0, nullptr, 0,
                                               nullptr, 0, nullptr, 0, nullptr),
                  0u);
    }
    ASSERT_EQ(qmf_AviRcst_EndRegistration(r), 0u);
}

TEST_F(AviReconstructorPlayLists, APlayListOnlyTheFilesHaveIsMadeAndOneOnlyTheIndexHasGoes) {
    using P = std::pair<uint32_t, uint32_t>;
    const uint32_t t = at(2023, 7, 1, 12, 0);
    play_list(0, 10, {{100, t}});
    play_list(1, 21, {{200, t + 60}});
    play_list(2, 31, {{300, t + 120}});
    // The clips as {duration, recording time}. The first and third sets equal what the index
    // holds, while the second belongs to the new play list and has no partner there.
    const std::vector<std::pair<uint32_t, uint32_t>> one = {{100, t}}, two = {{20, t + 70}, {30, t + 80}},
                                                      three = {{300, t + 120}};
    // The second play list gone from the files and a new one of two clips: in its place (a
    // changed run), or behind the last (a new play list and an index-only one).
    const struct {
        // The clips stand in the same order as the files, and newAt is the position of the new
        // play list: 1 when it takes the place of the old one, 2 when it comes last.
        std::vector<P> files;
        std::vector<std::vector<P>> clips;
        uint32_t newAt;
    } cases[] = {
        {{{1, 10}, {2, 50}, {1, 31}}, {one, two, three}, 1},
        {{{1, 10}, {1, 31}, {2, 50}}, {one, three, two}, 2},
    };
    for (const auto& c : cases) {
        compare(1, c.files);
        ASSERT_EQ(qmf_AviRcst_TransitToConsistencyMode(rcst_, index_), 0u);
        repair_play_lists(rcst_, c.clips);
        // A fresh object of type 0 compares again from the start, so the result rests on the index
        // itself and not on what the repairing object remembers.
        compare(0, c.files);
        EXPECT_EQ(difference(), P(0, 0)) << c.newAt;
        qmf_AviEntryId mpls = 0;
        qmf_AviRcstMplsInfo info{};
        uint32_t duration = 0, time = 0;
        ASSERT_EQ(qmf_AviRcstRegistrar_GetMplsEntry(reg_, c.newAt, &mpls, &info), 0u);
        // The second clip is read because it proves that both clips of the new play list arrived,
        // and in the right order.
        ASSERT_EQ(qmf_AviRcstRegistrar_GetClipInfo(reg_, mpls, 1, &duration, &time), 0u);
        EXPECT_EQ(P(duration, time), P(30, t + 80));
        // Back to the first shape for the next case.
        compare(1, {{1, 10}, {1, 21}, {1, 31}});
        ASSERT_EQ(qmf_AviRcst_TransitToConsistencyMode(rcst_, index_), 0u);
        // The way back is a repair of its own: the play list of two clips goes and the one of 200
        // is made again between the other two. If it failed, the next case would start from a
        // wrong index, so the result is compared once more.
        repair_play_lists(rcst_, {one, {{200, t + 60}}, three});
        compare(0, {{1, 10}, {1, 21}, {1, 31}});
        EXPECT_EQ(difference(), P(0, 0)) << c.newAt;
    }
}

}  // namespace reconstructor_test
