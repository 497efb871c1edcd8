// The DCF file manager's start on card images laid out by mtools: folders regular and
// irregular, objects and their conflicts, the numbering that follows, movie folders under
// "/MP_ROOT", folder and object requests, cancellation and the request loop itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/stg/stg.h"
#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_table.h"
#include "fs/dfm/dfm_task.h"
#include "fs/dfm/tests/dfm_card_fixture.h"
#include "fs/file_ctrl/file_backup.h"
#include "fs/fmgr/fmgr.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace dfm_start_test {

using namespace dfmtest;

namespace {

// Adds nothing to DfmCard; the separate name only groups the tests that go through a start.
class DfmStart : public DfmCard {};

// Both ends count: jpegs("100VXDCF", 1, 3) gives DSC00001.JPG to DSC00003.JPG with sizes 101 to
// 103. The prefix holds the first four characters of the name and the number fills the last four,
// so numbers above 9999 would no longer give an eight-character name.
std::vector<CardFile> jpegs(const std::string& folder, uint16_t from, uint16_t to, const char* prefix = "DSC0") {
    std::vector<CardFile> out;
    // Counted in 32 bits: a uint16_t counter could never pass a `to` of 65535, and the loop would
    // not end.
    for (uint32_t n = from; n <= to; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%04u.JPG", prefix, n);
        out.push_back({"DCIM/" + folder + "/" + name, 100 + n});
    }
    return out;
}

// A fixed date keeps the reservations independent of the clock. The folders made with it in these
// tests still end in "VXDCF", since the date goes into the suffix only in the date folder form.
const DfmDate kToday{2026, 1, 2};

// The folder request on drive 0 and its result.
uint32_t dir_at(uint16_t folder, uint8_t lock) {
    // Read before the request goes out. The completion may arrive before the wait begins, and a
    // count taken later would already include it. The counter also runs on from earlier tests, so
    // only its growth tells anything.
    int before = Done<DfmDirInitResult>::count.load();
    DfmDirAtParam p{folder, 0, Done<DfmDirInitResult>::callback, lock};
    uint32_t id = 0;
    EXPECT_EQ(DFM_DirGetDirAt(&p, &id), DFM_ERR_OK);
    EXPECT_TRUE(wait_count(Done<DfmDirInitResult>::count, before + 1));
    // The record is shared by all completions of this type and the next one overwrites it, so it
    // is checked and read here, before another request can be made.
    EXPECT_EQ(Done<DfmDirInitResult>::record.operationId, id);
    return Done<DfmDirInitResult>::record.result;
}

// Takes a number and does not merely look at it: each call moves the numbering on. Folder 0 names
// no preferred folder and opens a new one. The id starts zeroed, so a refused reservation does not
// hand a random number to the caller's checks.
DfmObjectId reserve(uint16_t folder) {
    DfmFolderId f{folder, 0};
    DfmObjectId id{};
    EXPECT_EQ(DFM_ObjGetObjectNext(&f, &kToday, &id), DFM_ERR_OK);
    return id;
}

TEST_F(DfmStart, AnMtoolsCardIsTabledWithItsIrregularFoldersAndConflictsLeftOut) {
    DFM_REQUIRE_MTOOLS();
    // Folder 100 has four files for three objects, the THM joining DSC00003.JPG. Number 101 is
    // used by two folders. In 102 number 1 has two prefixes, number 2 is one object of two files
    // with its JPG read-only, and NOTES.TXT has no DCF name.
    boot("dfm-start-card",
         jpegs("100VXDCF", 1, 3) + jpegs("101VXDCF", 1, 2) + jpegs("101ABCDE", 1, 1) +
             std::vector<CardFile>{{"DCIM/100VXDCF/DSC00003.THM", 7},
                                   {"DCIM/102VXDCF/DSC00001.JPG", 50},
                                   {"DCIM/102VXDCF/_DSC0001.QRW", 60},  // the same number, another prefix
                                   {"DCIM/102VXDCF/DSC00002.JPG", 70, true},
                                   {"DCIM/102VXDCF/DSC00002.QRW", 700},
                                   {"DCIM/102VXDCF/NOTES.TXT", 5},
                                   {"DCIM/MISC/DSC00001.JPG", 5},
                                   {"MP_ROOT/102ANV01/MAH00003.MP4", 9}});
    DfmStartResult r = start_dfm();
    ASSERT_EQ(r.result, DFM_ERR_OK);
    // Without a preferred folder the highest regular one serves both roles. Its only usable object
    // is 2, because number 1 is in conflict, so playback starts there.
    EXPECT_EQ(r.rec.folder, 102);
    EXPECT_EQ(r.play.folder, 102);
    EXPECT_EQ(r.play.object, 2);
    uint16_t folders = 0, min = 0, max = 0;
    uint32_t objects = 0, files = 0;
    DFM_GetDirCount(0, &folders);
    DFM_GetObjCount(0, &objects);
    DFM_GetExObjCount(0, &files);
    DFM_GetFolderMinMaxNumber(0, &min, &max);
    EXPECT_EQ(folders, 2);  // 101VXDCF and 101ABCDE are both unusable
    // Three objects in 100 and DSC00002 in 102; the conflicting number 1 is no object.
    EXPECT_EQ(objects, 4u);
    // Files are counted apart from objects: four in 100 and four in 102, where the two files of
    // the conflict still count. NOTES.TXT and the files of both folders 101 do not.
    EXPECT_EQ(files, 8u);
    EXPECT_EQ(min, 100);
    EXPECT_EQ(max, 102);
    uint32_t irregular = 0;
    DfmFolderId f101{101, 0};
    DFM_DirGetDirRegular(&f101, &irregular);
    // The output is 1 for an irregular folder and 0 for a regular one, the reverse of what the
    // call's name suggests.
    EXPECT_EQ(irregular, 1u);
    DfmObjectId conflict{102, 1, 0}, two{102, 2, 0};
    uint16_t type = 0;
    EXPECT_EQ(DFM_ObjGetObjectType(&conflict, &type), DFM_ERR_NOT_OBJNO);
    ASSERT_EQ(DFM_ObjGetObjectType(&two, &type), DFM_ERR_OK);
    EXPECT_EQ(type, DFM_FILE_TYPE_JPG | DFM_FILE_TYPE_QRW);
    uint32_t size = 0;
    uint8_t protect = 0;
    DFM_ObjGetFileSize(&two, &size);
    DFM_ObjGetObjectProtect(&two, &protect);
    // The size is that of the JPG, 70, neither the 700 of the QRW nor their sum. One read-only
    // file is enough to protect the whole object.
    EXPECT_EQ(size, 70u);
    EXPECT_EQ(protect, 1);
    // The file manager heard the card's state.
    FmgrDcfInfo info{};
    ASSERT_EQ(Fmgr_GetDcfInfo(FMGR_DRIVE_VX, &info), FMGR_OK);
    EXPECT_EQ(info.dcim, 1);
    // The card's MISC folder lies inside DCIM; the state is about "/MISC" in the root, which this
    // card does not have.
    EXPECT_EQ(info.misc, 0);
    // The movie folder 102 shares the number: its MAH00003 counts for the next still.
    EXPECT_EQ(dfm_MovCurrentInfo[0]->movRecCurrentDirNo, 102);
    // The stills of 102 end at 2 and its movie folder at 3, so 4 is the first number free in both.
    DfmObjectId next = reserve(102);
    EXPECT_EQ(next.folder, 102);
    EXPECT_EQ(next.object, 4);
}

TEST_F(DfmStart, AnIrregularPreferredFolderIsNeverTheRecordingFolder) {
    DFM_REQUIRE_MTOOLS();
    boot("dfm-start-irregular", jpegs("100VXDCF", 1, 2) + jpegs("101VXDCF", 1, 5) + jpegs("101ABCDE", 1, 1));
    // Folder 101 is asked for, but two folders carry that number. The start does not fail over it
    // and takes 100, the one regular folder left.
    DfmStartResult r = start_dfm(101);
    ASSERT_EQ(r.result, DFM_ERR_OK);
    EXPECT_EQ(r.rec.folder, 100);
    EXPECT_NE(dfm_lockFolderNo[DFM_LOCK_REC], 101);
    // A new still lands in the next folder, above the irregular pair: DSC00001 of
    // 101VXDCF is never numbered over.
    DfmObjectId id = reserve(0);
    EXPECT_EQ(id.folder, 102);
    EXPECT_EQ(id.object, 1);
}

TEST_F(DfmStart, NewStillsTakeTheNextNumbersAndAFolderMadeForThemIsFoundAgain) {
    DFM_REQUIRE_MTOOLS();
    // The single file has the highest number a name can hold, so it is the number and not the
    // count of files that ends folder 100.
    boot("dfm-start-numbering", {{"DCIM/100VXDCF/DSC09999.JPG", 10}}, {"MP_ROOT"});
    ASSERT_EQ(start_dfm().result, DFM_ERR_OK);
    // Object 9,999 was reached: the next one opens folder 101 with number 1.
    DfmObjectId id = reserve(100);
    ASSERT_EQ(id.folder, 101);
    ASSERT_EQ(id.object, 1);
    char path[40];
    DfmFolderId made{101, 0};
    ASSERT_EQ(DFM_DirGetDirPath(&made, path), DFM_ERR_OK);
    // At this point folder 101 exists only in the tables; its path can be asked for before the
    // card has it, which is what the mkdir below relies on.
    EXPECT_STREQ(path, "A:/DCIM/101VXDCF");
    // The file server makes the folder and writes the still.
    FmgrMkdirParam mk{path, nullptr, nullptr};
    ASSERT_EQ(Fmgr_Mkdir(&mk, nullptr), FMGR_OK);
    // The tables are told after the card: first the folder is made and then added, and further
    // down the file is written and then its object added. In the other order the tables would
    // claim something the card does not hold yet.
    ASSERT_EQ(DFM_DirAddDir(&made), DFM_ERR_OK);
    ASSERT_EQ(DFM_ObjGetObjectPath(&id, DFM_FILE_TYPE_JPG, path), DFM_ERR_OK);
    EXPECT_STREQ(path, "A:/DCIM/101VXDCF/DSC00001.JPG");
    ASSERT_EQ(fmgrtest::put_file(path, std::vector<uint8_t>(1234, 0xab)), FMGR_OK);
    ASSERT_EQ(DFM_ObjAddObject(&id, DFM_FILE_TYPE_JPG, 1234), DFM_ERR_OK);
    // This reservation is never written. It lives in the tables alone, so the restart below, which
    // reads the card, finds object 1 as the last one.
    EXPECT_EQ(reserve(101).object, 2);
    // A restart finds what the camera wrote.
    DfmStartResult r = start_dfm();
    ASSERT_EQ(r.result, DFM_ERR_OK);
    EXPECT_EQ(r.rec.folder, 101);
    EXPECT_EQ(r.play.folder, 101);
    EXPECT_EQ(r.play.object, 1);
    uint32_t size = 0;
    DfmObjectId written{101, 1, 0};
    ASSERT_EQ(DFM_ObjGetFileSize(&written, &size), DFM_ERR_OK);
    // This size comes from the card's directory through the new scan, no longer from the
    // DFM_ObjAddObject call.
    EXPECT_EQ(size, 1234u);
    EXPECT_NE(listing().find("DSC00001.JPG"), std::string::npos);
}

TEST_F(DfmStart, AFullFolderRollsOverAboveTheMovieFoldersInBothNumberingModes) {
    DFM_REQUIRE_MTOOLS();
    // Folder 100 is filled to its limit, and movie folder 101 has no still folder beside it. A new
    // still folder must pass over 101 all the same, or stills and movies would share its numbers.
    boot("dfm-start-full", jpegs("100VXDCF", 1, DFM_FOLDER_OBJ_MAX) +
                               std::vector<CardFile>{{"MP_ROOT/100ANV01/MAH04001.MP4", 9},
                                                     {"MP_ROOT/101ANV01/MAH00001.MP4", 9}});
    for (uint32_t serial : {0u, 1u}) {
        // The third value is the numbering mode: 0 starts each new folder at 1, 1 carries the
        // serial number on.
        DfmInitParam modes{1, 1, serial};
        DFM_Initialize(&modes);
        // Folder 102 of the first pass was never made on the card, so this start drops it from the
        // tables and the second pass opens 102 once more.
        ASSERT_EQ(start_dfm(100).result, DFM_ERR_OK);
        uint32_t objects = 0;
        DFM_GetObjCount(0, &objects);
        EXPECT_EQ(objects, uint32_t(DFM_FOLDER_OBJ_MAX));
        // Set in each pass, since the reservation of the pass before moved the serial number. With
        // 4,000 stored here, serial numbering gives 4,001 in the new folder; the other mode
        // ignores it and gives 1.
        file_backup_SetSerialNo(DFM_FOLDER_OBJ_MAX);
        // 4,000 objects: a new folder, above movie folder 101.
        DfmObjectId id = reserve(100);
        EXPECT_EQ(id.folder, 102) << serial;
        EXPECT_EQ(id.object, serial != 0 ? DFM_FOLDER_OBJ_MAX + 1 : 1) << serial;
        char path[40];
        DfmFolderId made{id.folder, 0};
        ASSERT_EQ(DFM_DirGetDirPath(&made, path), DFM_ERR_OK);
        EXPECT_STREQ(path, "A:/DCIM/102VXDCF");
    }
}

TEST_F(DfmStart, AMovieTakesTheNextNumberOfItsFolderOnTheCard) {
    DFM_REQUIRE_MTOOLS();
    // Stills end at 2 and the movie at 3; the THM beside it has the same number and uses up no
    // further one.
    boot("dfm-start-movie-number", jpegs("100VXDCF", 1, 2) + std::vector<CardFile>{{"MP_ROOT/100ANV01/MAH00003.MP4", 9},
                                                                                   {"MP_ROOT/100ANV01/MAH00003.THM", 9}});
    ASSERT_EQ(start_dfm(100).result, DFM_ERR_OK);
    DfmFolderId f100{100, 0};
    DfmObjectId id{};
    ASSERT_EQ(DFM_MovGetNextObject(&f100, &kToday, &id), DFM_ERR_OK);
    EXPECT_EQ(id.folder, 100);
    EXPECT_EQ(id.object, 4);
    // Movies and stills share one stored serial number, so a movie's reservation moves it as a
    // still's does.
    EXPECT_EQ(file_backup_GetSerialNo(), 4);
    ASSERT_EQ(DFM_MovAddObject(0, 100, 4), DFM_ERR_OK);
    // The still after it counts the movie's number too.
    EXPECT_EQ(reserve(100).object, 5);
    uint32_t count = 0;
    ASSERT_EQ(DFM_MovGetRecordableCount(0, &kToday, &count), DFM_ERR_OK);
    // Folder 100 has three stills by now (1, 2 and the reserved 5) and two movies (3 and 4), which
    // leaves 3,995 of 4,000 places. Every folder number above 100 adds a full 4,000.
    EXPECT_EQ(count, (DFM_FOLDER_OBJ_MAX - 3u - 2u) + (DFM_FOLDER_MAX - 100u) * DFM_FOLDER_OBJ_MAX);
}

TEST_F(DfmStart, MovieFoldersOfBothTypesUnderMpRoot) {
    DFM_REQUIRE_MTOOLS();
    // One movie folder of each type, 101 and 103, and one with a foreign suffix, 104. In 103
    // number 2 has files with two different prefixes, and number 5 has two MP4 files.
    boot("dfm-start-movies",
         jpegs("100VXDCF", 1, 1) + std::vector<CardFile>{{"MP_ROOT/101MNV01/MAH00001.MP4", 9},
                                                         {"MP_ROOT/103ANV01/MAH00001.MP4", 9},
                                                         {"MP_ROOT/103ANV01/MAQ00002.MP4", 9, true},
                                                         {"MP_ROOT/103ANV01/MAH00002.THM", 9},
                                                         {"MP_ROOT/103ANV01/MAH00005.MP4", 9},
                                                         {"MP_ROOT/103ANV01/MAQ00005.MP4", 9},
                                                         {"MP_ROOT/104XYZ01/MAH00001.MP4", 9}});
    // Chosen before the start, because the scan sorts the movie folders by it: here ANV folders
    // are of the recording type and MNV ones of the other.
    DFM_SetMovRecType(DFM_MP4_FORMAT_TYPE_AVC);
    DfmMovCurrentInfo& m = *dfm_MovCurrentInfo[0];
    uint32_t refresh_record = 0;
    EXPECT_EQ(DFM_MovRefreshDir(&refresh_record, 0), DFM_ERR_ARGUMENT);  // before any start
    ASSERT_EQ(start_dfm().result, DFM_ERR_OK);
    EXPECT_EQ(m.status, 1);
    EXPECT_EQ(m.mpRootStatus, 2);
    EXPECT_EQ(m.movDirInfo.totalDirNum, 3);
    // Folder tables hold one bit for each number counted from 100: bit 1 is folder 101, and bit 4
    // in the next line is folder 104.
    EXPECT_TRUE(dfm_TestBit(m.movDirInfo.movRecBackDirNoTbl, 1));
    EXPECT_TRUE(dfm_TestBit(m.movDirInfo.movReptDirNoTbl, 4));
    // The highest folder of any table is taken for both roles: 104 (another suffix) has
    // no movie folder of a type, so its scan finds nothing to use.
    EXPECT_EQ(m.movRecCurrentDirNo, 0);
    ASSERT_EQ(DFM_MovSetCurrentDir(0, DFM_MOV_KIND_BOTH, 103), DFM_ERR_OK);
    EXPECT_EQ(m.movPlayCurrentDirNo, 103);
    EXPECT_EQ(m.movRecCurrentDirNo, 103);
    EXPECT_EQ(m.movFileInfo.movPlayFielNo, 3);
    // File tables count from number 1, so bit 4 stands for file 5.
    EXPECT_TRUE(dfm_TestBit(m.movFileInfo.movReptPlayFileNoInfoTbl, 4));  // two MP4 files numbered 5
    char path[40];
    ASSERT_EQ(DFM_MovGetPlayObjectPath(0, 64, 103, 2, path), DFM_ERR_OK);
    // Number 2 leads to the MAQ name: the path takes the prefix of the MP4 file, not that of the
    // MAH00002.THM beside it.
    EXPECT_STREQ(path, "A:/MP_ROOT/103ANV01/MAQ00002.MP4");
    ASSERT_EQ(DFM_MovGetPlayObjectPath(0, 2, 103, 1, path), DFM_ERR_OK);
    // The card has no MAH00001.THM. The path is built from the movie's own name, so a good result
    // does not mean that a file of this kind exists; only the number has to be known, as the
    // request for number 3 shows.
    EXPECT_STREQ(path, "A:/MP_ROOT/103ANV01/MAH00001.THM");
    EXPECT_EQ(DFM_MovGetPlayObjectPath(0, 64, 103, 3, path), DFM_ERR_NOT_OBJNO);
    EXPECT_EQ(DFM_MovGetPlayObjectPath(0, 64, 101, 1, path), DFM_ERR_ARGUMENT);  // not the play folder
    EXPECT_EQ(DFM_MovIsObjectExist(0, 103, 1), 1u);
    EXPECT_EQ(DFM_MovIsObjectExist(0, 103, 3), 0u);
    // Starts at a value the call never gives, so an output left untouched would be noticed.
    uint32_t protect = 9;
    ASSERT_EQ(DFM_MovGetObjectProtect(0, 103, 2, &protect), DFM_ERR_OK);
    EXPECT_EQ(protect, 1u);
    DfmObjectId all{103, 5, 0};
    ASSERT_EQ(DFM_MovGetObjectPath(&all, DFM_FILE_TYPE_NO_ALL, DFM_MP4_FORMAT_TYPE_AVC, path), DFM_ERR_OK);
    // With all types asked for, the prefix and the extension become wildcards, and one path covers
    // both files numbered 5.
    EXPECT_STREQ(path, "A:/MP_ROOT/103ANV01/????0005.*");
    // The MPEG-4 folder 101 plays its files as of the other type.
    ASSERT_EQ(DFM_MovSetCurrentDir(0, DFM_MOV_KIND_PLAY, 101), DFM_ERR_OK);
    EXPECT_EQ(m.movFileInfo.movPlayFielNo, 0);
    EXPECT_TRUE(dfm_TestBit(m.movFileInfo.movReptPlayFileNoTbl, 0));
    EXPECT_EQ(DFM_MovSetCurrentDir(0, DFM_MOV_KIND_PLAY, 105), DFM_ERR_NOT_DIR);
    ASSERT_EQ(DFM_MovRefreshDir(&refresh_record, 0), DFM_ERR_OK);
    EXPECT_EQ(m.movFileInfo.movRecFielNo, 4);
    // A new still goes above every movie folder.
    EXPECT_EQ(reserve(0).folder, 105);
}

TEST_F(DfmStart, NoCardEndsTheStartWithAFileManagerErrorAndNoLocks) {
    start("dfm-start-nocard");
    // No card image is booted here, so the modes are set and the task is run by hand.
    DfmInitParam standard{1, 1, 0};
    DFM_Initialize(&standard);
    run_dfm_task();
    // Locks left over from an earlier card: set to 100 so that the zeros checked below can only
    // come from the failed start.
    dfm_lockFolderNo[DFM_LOCK_PLAY] = dfm_lockFolderNo[DFM_LOCK_REC] = 100;
    DfmStartResult r = start_dfm(100);
    // The file manager tells which failure it was; either ends the start.
    EXPECT_TRUE(r.result == DFM_ERR_MEDIA || r.result == DFM_ERR_FMGR) << std::hex << r.result;
    EXPECT_EQ(r.rec.folder, 0);
    EXPECT_EQ(dfm_lockFolderNo[DFM_LOCK_PLAY], 0);
    EXPECT_EQ(dfm_lockFolderNo[DFM_LOCK_REC], 0);
}

// Atomic because the test sets it while the task's completion polls it.
std::atomic<bool> s_hold{false};
// A completion that keeps tsk_file_dfm busy until the test lets it go.
void hold_task(void*) {
    while (s_hold.load()) sys::sleep_ns(1000000);
}

TEST_F(DfmStart, ACancelledQueuedStartGivesNoCompletionAndTheNextOneRuns) {
    DFM_REQUIRE_MTOOLS();
    boot("dfm-start-cancel", jpegs("100VXDCF", 1, 2));
    // Raised before the request is made; otherwise the completion could see false and return at
    // once, and the start would no longer be waiting when it is cancelled.
    s_hold = true;
    DfmDirAtParam busy{100, 0, hold_task, 0};
    uint32_t busy_id = 0;
    ASSERT_EQ(DFM_DirGetDirAt(&busy, &busy_id), DFM_ERR_OK);
    int before = Done<DfmStartResult>::count.load();
    DfmStartParam p{0, 0, 0, Done<DfmStartResult>::callback};
    uint32_t cancelled = 0, kept = 0;
    ASSERT_EQ(DFM_Start(&p, &cancelled), DFM_ERR_OK);
    EXPECT_EQ(cancelled, busy_id + 1);
    // The cancel call returns an operation id, not an error code; getting the same id back means
    // the request was found.
    EXPECT_EQ(DFM_CancelOperate(cancelled), cancelled);
    ASSERT_EQ(DFM_Start(&p, &kept), DFM_ERR_OK);
    // Let go only when both starts are queued and the first is cancelled, so the task comes to the
    // two in a known state.
    s_hold = false;
    ASSERT_TRUE(wait_count(Done<DfmStartResult>::count, before + 1));
    EXPECT_EQ(Done<DfmStartResult>::record.operationId, kept);
    EXPECT_EQ(Done<DfmStartResult>::record.result, DFM_ERR_OK);
    // A completion that must not come cannot be waited for, so the test allows 200 ms for a stray
    // one and then compares the count.
    sys::sleep_ns(200 * 1000000ll);
    EXPECT_EQ(Done<DfmStartResult>::count.load(), before + 1);  // none for the cancelled one
}

TEST_F(DfmStart, ObjectRunsStepAcrossFoldersAndLockTheLastFolder) {
    DFM_REQUIRE_MTOOLS();
    // The empty folder 101 lies between the two with objects: a run has to step over it without
    // stopping.
    boot("dfm-start-objrun", jpegs("100VXDCF", 1, 3) + jpegs("102VXDCF", 5, 6), {"DCIM/101VXDCF"});
    ASSERT_EQ(start_dfm().result, DFM_ERR_OK);
    struct Case {
        uint16_t folder, object;
        int16_t step;
        uint16_t count;
        uint32_t result;
        std::vector<std::pair<uint16_t, uint16_t>> ids;
    };
    // The step moves the starting point, and the run then goes upwards from there. One step back
    // from 100/1 wraps round to 102/6, after which nothing follows, so one entry is given for two
    // asked. A short run is still DFM_ERR_OK; only a start on an object that does not exist,
    // 100/4, is an error.
    const Case cases[] = {
        {100, 3, 1, 3, DFM_ERR_OK, {{102, 5}, {102, 6}}},           // no further folder: two
        {100, 1, -1, 2, DFM_ERR_OK, {{102, 6}}},                    // backwards wraps to 999..102
        {102, 6, 1, 2, DFM_ERR_OK, {{100, 1}, {100, 2}}},           // forwards wraps past 999
        {100, 2, 0, 2, DFM_ERR_OK, {{100, 2}, {100, 3}}},
        {100, 4, 0, 2, DFM_ERR_NOT_OBJNO, {}},
    };
    for (const Case& k : cases) {
        int before = Done<DfmObjInfoResult>::count.load();
        // The task fills this array, so it has to live until the completion has been counted.
        // Eight entries are more than any case asks for.
        DfmObjectEntry out[8] = {};
        DfmObjInfoParam p{k.folder, k.object, 0, out, k.step, k.count, Done<DfmObjInfoResult>::callback,
                          DFM_LOCK_KIND_PLAY};
        uint32_t id = 0;
        ASSERT_EQ(DFM_ObjGetObjectInfo(&p, &id), DFM_ERR_OK);
        ASSERT_TRUE(wait_count(Done<DfmObjInfoResult>::count, before + 1));
        const DfmObjInfoResult& r = Done<DfmObjInfoResult>::record;
        EXPECT_EQ(r.operationId, id);
        EXPECT_EQ(r.result, k.result) << k.folder << "/" << k.object;
        ASSERT_EQ(r.count, k.ids.size()) << k.folder << "/" << k.object << " step " << k.step;
        for (size_t i = 0; i < k.ids.size(); ++i) {
            EXPECT_EQ(out[i].folder, k.ids[i].first);
            EXPECT_EQ(out[i].object, k.ids[i].second);
        }
    }
    EXPECT_EQ(dfm_lockFolderNo[DFM_LOCK_PLAY], 100);  // the last full run ended in 100
}

TEST_F(DfmStart, AReleasedFolderIsScannedAgainByTheFolderRequestAndLocked) {
    DFM_REQUIRE_MTOOLS();
    boot("dfm-start-dirat", jpegs("100VXDCF", 1, 4) + jpegs("101VXDCF", 1, 2));
    ASSERT_EQ(start_dfm().result, DFM_ERR_OK);
    DfmFolderId f100{100, 0};
    // Drops the folder's object list but keeps the folder itself. Questions about its objects fail
    // with DFM_ERR_NOTINIT_DIR until a scan has built the list again.
    ASSERT_EQ(DFM_DirReleaseAllObject(&f100), DFM_ERR_OK);
    uint16_t min = 0, max = 0;
    EXPECT_EQ(DFM_DirGetObjectMinMaxNumber(&f100, &min, &max), DFM_ERR_NOTINIT_DIR);
    EXPECT_EQ(dir_at(100, DFM_LOCK_KIND_REC), DFM_ERR_OK);
    ASSERT_EQ(DFM_DirGetObjectMinMaxNumber(&f100, &min, &max), DFM_ERR_OK);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 4);
    EXPECT_EQ(dfm_lockFolderNo[DFM_LOCK_REC], 100);
    uint32_t objects = 0;
    DFM_GetObjCount(0, &objects);
    // Four and two: scanning folder 100 a second time does not add its objects twice.
    EXPECT_EQ(objects, 6u);
    // An unknown folder: its request completes with the state's result.
    EXPECT_EQ(dir_at(150, DFM_LOCK_KIND_PLAY), DFM_ERR_NOT_DIR);
}

TEST_F(DfmStart, TheFolderFormRequestKeepsTheHighestFolderOnlyWhenItsSuffixFits) {
    DFM_REQUIRE_MTOOLS();
    boot("dfm-start-form", jpegs("100VXDCF", 1, 1) + jpegs("101VXDCF", 1, 3));
    ASSERT_EQ(start_dfm().result, DFM_ERR_OK);
    // Form 1 is the standard form and is stored as 0; 7, another value, is stored as 1 and asks
    // for date suffixes. Folder 101 is the highest both times, but only the standard form accepts
    // it, and the answer 0 still comes with DFM_ERR_OK.
    for (uint32_t form : {1u, 7u}) {
        int before = Done<DfmFolderFormResult>::count.load();
        DfmFolderFormParam p{0, form, Done<DfmFolderFormResult>::callback};
        uint32_t id = 0;
        ASSERT_EQ(DFM_SetFolderForm(&p, &id), DFM_ERR_OK);
        ASSERT_TRUE(wait_count(Done<DfmFolderFormResult>::count, before + 1));
        const DfmFolderFormResult& r = Done<DfmFolderFormResult>::record;
        EXPECT_EQ(r.result, DFM_ERR_OK);
        EXPECT_EQ(r.folder, form == 1 ? 101 : 0) << form;  // "VXDCF" is no date suffix
        EXPECT_EQ(dfm_CtrlInfo.folderForm, form == 1 ? 0 : 1);
    }
}

TEST_F(DfmStart, ReservationsKeptAsideForTheSavedRecordingFolderJoinItsListWhenItIsScanned) {
    DFM_REQUIRE_MTOOLS();
    // The movie folder 100ANV01 is needed for the reservation to stay in 100; the point of the
    // test is the list, not a new folder.
    boot("dfm-start-merge", jpegs("100VXDCF", 1, 2) + jpegs("101VXDCF", 1, 1), {"MP_ROOT/100ANV01"});
    ASSERT_EQ(start_dfm(100).result, DFM_ERR_OK);
    // As after a fast start: the tables without lists, 100 the saved recording folder.
    DfmFolderId f100{100, 0};
    ASSERT_EQ(DFM_DirReleaseAllObject(&f100), DFM_ERR_OK);
    dfm_currentEntryInfo = 0;
    // Names folder 100 and the two objects it held. With its list released, this record is all
    // that tells the reservation that number 3 comes next.
    dfm_CurrentInfo[0] = DfmCurrentEntry{0, 0, 100, 2, 0, 0, 0};
    DfmObjectId id = reserve(100);
    ASSERT_EQ(id.folder, 100);
    ASSERT_EQ(id.object, 3);
    // Folder 100 has no list to take the new object, so it waits in this separate one.
    EXPECT_EQ(dfm_recDirInfo.totalObjCnt, 1);
    uint16_t index = 0;
    ASSERT_EQ(DFM_ObjGetObjectIndex(&id, &index), DFM_ERR_OK);
    EXPECT_EQ(index, 3);  // after the two the folder had
    uint8_t state = 0;
    ASSERT_EQ(DFM_ObjGetObjectStatus(&id, &state), DFM_ERR_OK);
    EXPECT_EQ(state, DFM_OBJSTATE_MEM);
    // The folder's first use scans it and takes the reservation in.
    EXPECT_EQ(dir_at(100, DFM_LOCK_KIND_PLAY), DFM_ERR_OK);
    EXPECT_EQ(dfm_currentEntryInfo, 1);
    // The waiting list is empty because its object moved over, not because it was lost: the count
    // is 3, two objects from the card and the reservation, which is still DFM_OBJSTATE_MEM.
    EXPECT_EQ(dfm_recDirInfo.totalObjCnt, 0);
    uint16_t count = 0, min = 0, max = 0;
    DFM_DirGetObjectCount(&f100, &count);
    DFM_DirGetObjectMinMaxNumber(&f100, &min, &max);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 3);
    ASSERT_EQ(DFM_ObjGetObjectStatus(&id, &state), DFM_ERR_OK);
    EXPECT_EQ(state, DFM_OBJSTATE_MEM);
    EXPECT_EQ(reserve(100).object, 4);
}

// ---- the request loop itself ----------------------------------------------------------------

int s_handled;
void count_start(void*) { ++s_handled; }

TEST(DfmTask, OperationIdsStartAt0x1d0003AndWrapAfter0x1dffff) {
    dfm_ResetOperationIds();
    EXPECT_EQ(dfm_NextOperationId(), 0x1d0003u);
    // Each id drawn must lie above the first until the last one appears, so the range is not left
    // early. After the wrap the ids go on from 0x1d0001, below the first id given after a reset.
    uint32_t id = 0;
    while ((id = dfm_NextOperationId()) != 0x1dffffu) ASSERT_GT(id, 0x1d0003u);
    EXPECT_EQ(dfm_NextOperationId(), 0x1d0001u);
}

TEST(DfmTask, UnknownRequestsAreDroppedAndTheCompletionSlotIsEmptyAfterEachMessage) {
    dfm_InitTask();
    for (uint16_t id : {uint16_t(0x600), uint16_t(0x405), uint16_t(0x0000), uint16_t(0xff00)}) {
        DfmMessage m{};
        m.id = id;
        dfm_ServeMessage(&m);  // no handler runs, nothing is called
    }
    // A start with a bad drive completes at once with DFM_ERR_ARGUMENT; the next message
    // finds the slot empty again.
    s_handled = 0;
    // Drive 7 does not exist, so the request ends in its argument check and needs no card.
    DfmStartParam p{0, 7, 0, count_start};
    DfmMessage m{};
    m.id = DFM_REQ_START;
    m.operationId = 0x1d0042;
    // A request travels as a copy of its parameter record in the message; the operation id goes
    // beside it and has to come back in the result.
    std::memcpy(m.params, &p, sizeof p);
    dfm_ServeMessage(&m);
    EXPECT_EQ(s_handled, 1);
    EXPECT_EQ(dfm_start_result.result, DFM_ERR_ARGUMENT);
    EXPECT_EQ(dfm_start_result.operationId, 0x1d0042u);
    DfmMessage unknown{};
    unknown.id = 0x700;
    dfm_ServeMessage(&unknown);
    // Had the slot kept count_start, the unknown message would have called it a second time.
    EXPECT_EQ(s_handled, 1);
    EXPECT_EQ(dfm_SetCompletion(nullptr), DFM_ERR_ARGUMENT);
}

TEST(DfmTask, TheRequestRecordsFitTheirMessageAndTheTablesEndWithTheirMark) {
    // The end marks are pinned by index. An entry added to either table moves its mark and makes
    // this test fail until the index follows.
    EXPECT_EQ(dfm_EventGroupTbl[5].group, DFM_REQ_END);
    EXPECT_EQ(dfm_makeEntryTbl[8].id, DFM_REQ_END);
    EXPECT_EQ(offsetof(DfmStartResult, rec), 8u);
    EXPECT_EQ(offsetof(DfmStartResult, operationId), 12u);
    EXPECT_EQ(offsetof(DfmBackUpParam, play), 4u);
    EXPECT_EQ(offsetof(DfmBackUpParam, recFolder), 12u);
    uint32_t id = 0;
    EXPECT_EQ(DFM_Start(nullptr, &id), DFM_ERR_ARGUMENT);
    DfmStartParam p{};
    // Both pointers are required: a caller cannot start without taking the id, which is what it
    // would need to cancel the request.
    EXPECT_EQ(DFM_Start(&p, nullptr), DFM_ERR_ARGUMENT);
}

}  // namespace

}  // namespace dfm_start_test
