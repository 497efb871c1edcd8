/*
 * Feeds the manager's tables with directory entries made in memory, so folders, objects,
 * numbering, movies, protection, print orders and lists can be checked without a card image. The
 * Tables fixture puts machine, tables and modes back to a known state; card() and movie_root()
 * then pass the entries through the scan calls, and next() reserves a still. Most checks go
 * through the DFM calls, others read the global tables those calls share, such as dfm_mediaInfo
 * and dfm_CtrlInfo. Since SetUp restores the standard modes, a test that needs another mode sets
 * it afterwards and before it feeds folders.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/stg/stg.h"
#include "fs/dfm/dfm_dpof.h"
#include "fs/dfm/dfm_table.h"
#include "fs/fmgr/fmgr.h"
#include "fs/file_ctrl/file_backup.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace {

// Everything not set here stays zero, and the copy leaves out the last byte, so the name always
// ends with a null. The date equals kToday and the time stays 0:00, which the creation date test
// reads back.
DfmDirEntry entry(const std::string& name, uint8_t attr = 0, uint32_t size = 0) {
    DfmDirEntry e{};
    std::strncpy(e.name, name.c_str(), sizeof(e.name) - 1);
    e.attr = attr;
    e.size = size;
    e.year = 2026;
    e.month = 1;
    e.day = 2;
    return e;
}

// The prefix is four characters and the number is padded to four digits: "DSC0", 7, "JPG" becomes
// DSC00007.JPG, twelve characters and the null in a buffer of sixteen.
std::string file_name(const char* prefix, uint16_t number, const char* ext) {
    char name[16];
    std::snprintf(name, sizeof(name), "%s%04u.%s", prefix, number, ext);
    return name;
}

// In the date folder form this day gives the suffix "60102": the last digit of the year, then
// month and day in two digits each.
const DfmDate kToday{2026, 1, 2};

// A drive as the start would leave it, fed from a description of its folders.
class Tables : public ::testing::Test {
protected:
    // Several tests call this again inside a loop to get a fresh drive for each pass, so all state
    // that a pass changes and the next one reads has to be put back here.
    void SetUp() override {
        testkit::fresh_machine("dfm-tables");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        // A known time zone, because a change of it between two shots opens a new folder. The
        // tests that want this set another value later.
        STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 5);
        dfm_InitTables();
        DfmInitParam standard{1, 1, 0};
        DFM_Initialize(&standard);
        DFM_ClearEntryList(0);
        dfm_MovStartReset(0);
        // The state of a drive whose "/DCIM" was found. The test of a new card sets it back to 0.
        dfm_mediaInfo[0].dcimStatus = 2;
    }
    // Folders of the card, then the scan of each regular one with its files.
    void card(const std::vector<std::pair<std::string, std::vector<DfmDirEntry>>>& folders) {
        for (const auto& f : folders) {
            DfmDirEntry e = entry(f.first, DFM_ENTRY_ATTR_DIR);
            dfm_ScanDcimEntry(0, &e);
        }
        dfm_ScanDcimEnd(0);
        for (const auto& f : folders) {
            uint16_t number = 0;
            DfmDirEntry e = entry(f.first, DFM_ENTRY_ATTR_DIR);
            // A name such as "99_VXDCF" gives no folder number and has nothing to scan.
            if (!dfm_IsDcfFolderEntry(&e, &number)) continue;
            // The scan of an irregular folder is refused here, so its files never reach the
            // tables.
            if (dfm_FolderScanBegin(0, number) != DFM_ERR_OK) continue;
            for (const DfmDirEntry& file : f.second) dfm_FolderScanEntry(0, number, &file);
            dfm_FolderScanEnd(0, number);
            // The folder's count is complete only after the scan's end. The drive's total is added
            // up here by hand, as the scan calls for one folder leave it alone.
            dfm_mediaInfo[0].totalObjNum += dfm_DirEntry(0, number)->totalObjCnt;
        }
    }
    // Movie folders under "/MP_ROOT" (no files).
    void movie_root(const std::vector<std::string>& folders) {
        // Marked as present even for an empty list: a card with "/MP_ROOT" and nothing in it.
        dfm_MovCurrentInfo[0]->mpRootStatus = DFM_DIRSTATE_MEDIA;
        for (const std::string& f : folders) {
            DfmDirEntry e = entry(f, DFM_ENTRY_ATTR_DIR);
            dfm_MovScanRootEntry(0, &e);
        }
        // As the start does: the highest movie folder becomes both current folders.
        dfm_MovStartFinish(0, dfm_MovSelectFolder(0, 0));
    }
    // Both ends count, and each size is 1000 plus the number, so DSC00003.JPG has 1003 bytes. The
    // 32-bit counter lets the loop end for any `to`.
    static std::vector<DfmDirEntry> jpegs(uint16_t from, uint16_t to) {
        std::vector<DfmDirEntry> out;
        for (uint32_t n = from; n <= to; ++n) out.push_back(entry(file_name("DSC0", uint16_t(n), "JPG"), 0, 1000 + n));
        return out;
    }
    // Takes the number and changes the tables, so two calls in a row give two numbers. Folder 0
    // asks for a new folder.
    static DfmObjectId next(uint16_t folder) {
        DfmFolderId f{folder, 0};
        DfmObjectId id{};
        EXPECT_EQ(DFM_ObjGetObjectNext(&f, &kToday, &id), DFM_ERR_OK);
        return id;
    }
};

TEST(DfmInit, TheStartUpModesMapByName) {
    struct Case {
        DfmInitParam param;
        uint8_t folder_form;
        uint8_t object_form;
        uint8_t number_mode;
    };
    // One setting at a time: folder form, object form ("_DSC" names), file-number mode.
    const Case cases[] = {
        {{1, 1, 0}, 0, 0, 0},
        {{0, 1, 0}, 1, 0, 0},
        {{1, 0, 0}, 0, 1, 0},
        {{1, 1, 1}, 0, 0, 1},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(DFM_Initialize(&k.param), DFM_ERR_OK);
        EXPECT_EQ(dfm_CtrlInfo.folderForm, k.folder_form);
        EXPECT_EQ(dfm_CtrlInfo.objectForm, k.object_form);
        EXPECT_EQ(dfm_CtrlInfo.objNoMode, k.number_mode);
    }
    EXPECT_EQ(DFM_Initialize(nullptr), DFM_ERR_ARGUMENT);
}

TEST_F(Tables, TheDcimScanKeepsRegularFoldersAndDropsDuplicatedNumbers) {
    // Number 101 is used twice. "1000ABCD" begins with 100 as "100VXDCF" does, which makes 100
    // irregular too, and "99_VXDCF" does not begin with three digits. Only 102 is left.
    card({{"100VXDCF", {}}, {"101VXDCF", {}}, {"101ABCDE", {}}, {"102ABCDE", {}}, {"99_VXDCF", {}}, {"1000ABCD", {}}});
    uint16_t count = 0, min = 0, max = 0;
    DFM_GetDirCount(0, &count);
    DFM_GetFolderMinMaxNumber(0, &min, &max);
    EXPECT_EQ(count, 1);  // 102 only ("1000ABCD" names folder 100 again: irregular)
    EXPECT_EQ(dfm_DirStateResult(dfm_DirEntry(0, 101)->status), DFM_ERR_REGULAR);
    EXPECT_EQ(dfm_DirStateResult(dfm_DirEntry(0, 100)->status), DFM_ERR_REGULAR);
    // Irregular folders do not count for the range either: the lowest number is 102, not 100.
    EXPECT_EQ(min, 102);
    EXPECT_EQ(max, 102);
    EXPECT_EQ(dfm_mediaInfo[0].exMaxFolderNo, 102);
    // Compared by length: the suffix is five characters, and the check does not depend on a null
    // after them.
    EXPECT_EQ(std::string(dfm_DirEntry(0, 102)->suffix, 5), "ABCDE");
    EXPECT_EQ(dfm_DirStateResult(dfm_DirEntry(0, 102)->status), DFM_ERR_OK);
}

TEST_F(Tables, AFolderScanGathersTheFilesOfEachObject) {
    card({{"100VXDCF",
           {entry("DSC00001.JPG", 0, 100), entry("_DSC0001.QRW", 0, 900),  // conflict: dropped
            entry("DSC00002.THM", 0, 20), entry("DSC00002.QRW", 0, 800), entry("DSC00002.JPG", 0, 200),
            entry("DSC00003.THM", 0, 30), entry("DSC00003.JPG", DFM_ENTRY_ATTR_READONLY, 300),
            entry("DSC00003.MPO", 0, 3000), entry("DSC00004.TXT", 0, 5), entry("DSC00000.JPG", 0, 1),
            entry("DSC0A005.JPG", 0, 1), entry("DSC00009.JPG", DFM_ENTRY_ATTR_DIR, 1)}}});
    DfmFolderId folder{100, 0};
    uint16_t count = 0, min = 0, max = 0;
    DFM_DirGetObjectCount(&folder, &count);
    // Objects 2, 3 and 4 remain. Number 1 has two prefixes, number 0 is not allowed, "DSC0A005"
    // has a letter among its digits, and the last entry is a folder with a file's name.
    EXPECT_EQ(count, 3);
    DFM_DirGetObjectMinMaxNumber(&folder, &min, &max);
    EXPECT_EQ(min, 2);
    EXPECT_EQ(max, 4);
    // Two files of the conflicting number 1, three each of 2 and 3, and the single one of 4. The
    // names that are not DCF files and the folder are not among them.
    EXPECT_EQ(dfm_DirEntry(0, 100)->extotalObjCnt, 9);  // every DCF-named file
    EXPECT_EQ(dfm_DirEntry(0, 100)->exObjNo, 4);
    struct Expect {
        uint16_t object;
        uint16_t type;
        uint32_t size;
        uint8_t protect;
    };
    // The type collects one bit for each kind of file. Object 2 has JPG, THM and QRW, object 3 has
    // MPO in place of QRW. The size is the JPG's 200 although the QRW came first with 800, and the
    // MPO's 3000 where there is one. A lone file of another kind leaves the size at 0. The
    // read-only JPG alone protects object 3.
    for (Expect k : {Expect{2, 0x07, 200, 0}, Expect{3, 0x83, 3000, 1}, Expect{4, 0x10, 0, 0}}) {
        DfmObjectId id{100, k.object, 0};
        uint16_t type = 0;
        uint32_t size = 0;
        // Starts at a value that is neither answer, so an output the call did not write would fail
        // the check.
        uint8_t protect = 9;
        ASSERT_EQ(DFM_ObjGetObjectType(&id, &type), DFM_ERR_OK);
        DFM_ObjGetFileSize(&id, &size);
        DFM_ObjGetObjectProtect(&id, &protect);
        EXPECT_EQ(type, k.type) << k.object;
        EXPECT_EQ(size, k.size) << k.object;
        EXPECT_EQ(protect, k.protect) << k.object;
    }
    DfmObjectId gone{100, 1, 0};
    uint16_t type = 0;
    EXPECT_EQ(DFM_ObjGetObjectType(&gone, &type), DFM_ERR_NOT_OBJNO);
    char path[40];
    DfmObjectId three{100, 3, 0};
    ASSERT_EQ(DFM_ObjGetObjectPath(&three, DFM_FILE_TYPE_MPO, path), DFM_ERR_OK);
    EXPECT_STREQ(path, "A:/DCIM/100VXDCF/DSC00003.MPO");
}

TEST_F(Tables, ANewStillGetsTheNextNumberInItsFolder) {
    card({{"100VXDCF", jpegs(1, 3)}});
    // The movie folder of the same number is what lets a movie's number be planned in folder 100
    // as well.
    movie_root({"100ANV01"});
    DfmObjectId id = next(100);
    EXPECT_EQ(id.folder, 100);
    EXPECT_EQ(id.object, 4);
    EXPECT_EQ(file_backup_GetSerialNo(), 4);
    // Counts the reservations whose file has not been written yet; it falls back to 0 when the
    // object is added below.
    EXPECT_EQ(dfm_totalnextCnt, 1);
    uint8_t state = 0;
    DFM_ObjGetObjectStatus(&id, &state);
    EXPECT_EQ(state, DFM_OBJSTATE_MEM);
    // The file is written: the object is on the card.
    ASSERT_EQ(DFM_ObjAddObject(&id, DFM_FILE_TYPE_JPG, 4321), DFM_ERR_OK);
    DFM_ObjGetObjectStatus(&id, &state);
    EXPECT_EQ(state, DFM_OBJSTATE_MEDIA);
    EXPECT_EQ(dfm_totalnextCnt, 0);
    uint32_t size = 0;
    DFM_ObjGetFileSize(&id, &size);
    EXPECT_EQ(size, 4321u);
    EXPECT_EQ(next(100).object, 5);
}

// A still folder with no movie folder of its number (a computer's card) takes the next still
// numbers; a movie's number is planned into a new folder instead, where the movie folder and
// its still folder are made together, and so is a still's when the folder has a movie folder
// of the other type or of a foreign name.
TEST_F(Tables, AStillFolderWithoutAnyMovieFolderTakesTheNextStillButNotTheNextMovie) {
    card({{"100VXDCF", jpegs(1, 3)}});
    movie_root({});
    DfmFolderId f{100, 0};
    DfmObjectId movie{};
    // A look that takes nothing. It plans a movie into 101 because 100 has no movie folder, and
    // the status check further down shows that no folder was opened for the plan.
    ASSERT_EQ(DFM_ObjPeekObjectNext(&f, &kToday, &movie), DFM_ERR_OK);
    EXPECT_EQ(movie.folder, 101);
    EXPECT_EQ(movie.object, 1);
    DfmObjectId id = next(100);
    EXPECT_EQ(id.folder, 100);
    EXPECT_EQ(id.object, 4);
    EXPECT_EQ(dfm_DirEntry(0, 101)->status, DFM_DIRSTATE_NONE) << "no folder made for it";
    // Folder 0 (none chosen yet) opens a new one.
    EXPECT_EQ(next(0).folder, 101);
    EXPECT_EQ(dfm_DirEntry(0, 101)->status, DFM_DIRSTATE_MEM);
    // Opening a folder for stills also locks it as the recording folder, which keeps its list from
    // being thrown out of a full pool.
    EXPECT_EQ(dfm_lockFolderNo[DFM_LOCK_REC], 101);
    for (const char* other : {"100MNV01", "100ABCDE"}) {
        // A fresh drive for each name, or the folder 101 opened in the pass before would push the
        // next still to 102.
        SetUp();
        card({{"100VXDCF", jpegs(1, 3)}});
        movie_root({other});
        DfmObjectId still = next(100);
        EXPECT_EQ(still.folder, 101) << other;
        EXPECT_EQ(still.object, 1) << other;
    }
}

TEST_F(Tables, AFullFolderRollsOverInResetAndInSerialMode) {
    for (uint8_t serial : {0, 1}) {
        SetUp();
        DfmInitParam mode{1, 1, serial};
        DFM_Initialize(&mode);
        card({{"100VXDCF", jpegs(1, DFM_FOLDER_OBJ_MAX)}});
        movie_root({"100ANV01"});
        // The serial number stands at the last number of the full folder. Serial numbering goes on
        // with one more in folder 101; the other mode begins again at 1.
        file_backup_SetSerialNo(DFM_FOLDER_OBJ_MAX);
        DfmObjectId id = next(100);
        EXPECT_EQ(id.folder, 101) << int(serial);
        EXPECT_EQ(id.object, serial != 0 ? DFM_FOLDER_OBJ_MAX + 1 : 1) << int(serial);
    }
}

TEST_F(Tables, Object9999OpensANewFolderWithNumberOne) {
    // One file is enough: 9999 is the last number a name can hold, so the folder is finished
    // although it is nearly empty.
    card({{"100VXDCF", {entry("DSC09999.JPG")}}});
    movie_root({"100ANV01"});
    DfmObjectId id = next(100);
    EXPECT_EQ(id.folder, 101);
    EXPECT_EQ(id.object, 1);
}

TEST_F(Tables, NoFolderLeftGivesFileMax) {
    card({{"999VXDCF", jpegs(1, 1)}});
    movie_root({"999ANV01"});
    DfmFolderId f{999, 0};
    DfmObjectId id{};
    // Folder 999 still has room, so it takes a changed time zone to make a new folder necessary,
    // and there is no number above 999.
    STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 6);  // a new folder is due
    EXPECT_EQ(DFM_ObjGetObjectNext(&f, &kToday, &id), DFM_ERR_FILEMAX);
    EXPECT_EQ(DFM_ObjPeekObjectNext(&f, &kToday, &id), DFM_ERR_FILEMAX);
    uint16_t folder = 0;
    char path[32];
    // The same end is reported in two ways: DFM_ERR_FILEMAX when an object is asked for,
    // DFM_ERR_FOLDERMAX when a folder is.
    EXPECT_EQ(DFM_DirGetDirNext(0, &kToday, &folder, path), DFM_ERR_FOLDERMAX);
}

TEST_F(Tables, ANewStillFolderGoesAboveEveryMovieFolder) {
    card({{"100VXDCF", jpegs(1, 2)}, {"103VXDCF", jpegs(1, 2)}});
    movie_root({"105ANV01"});
    // The highest still folder is 103 and the highest movie folder 105; the new one goes above
    // both, so no number below is shared by accident.
    DfmObjectId id = next(0);
    EXPECT_EQ(id.folder, 106);
    char path[32];
    DfmFolderId made{106, 0};
    ASSERT_EQ(DFM_DirGetDirPath(&made, path), DFM_ERR_OK);
    EXPECT_STREQ(path, "A:/DCIM/106VXDCF");
    // Until this call the folder is only planned in memory; now it counts as present on the card.
    ASSERT_EQ(DFM_DirAddDir(&made), DFM_ERR_OK);
    uint16_t status = 0;
    DFM_DirGetDirStatus(&made, &status);
    EXPECT_EQ(status, 2);
}

TEST_F(Tables, ATimeZoneChangeBetweenTwoShotsStartsANewFolder) {
    card({{"100VXDCF", jpegs(1, 1)}});
    movie_root({"100ANV01"});
    // The first shot stores the time zone it was taken in. Only against that stored value can the
    // second shot see a change.
    EXPECT_EQ(next(100).folder, 100);
    STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 9);
    DfmObjectId id = next(100);
    EXPECT_EQ(id.folder, 101);
    EXPECT_EQ(id.object, 1);
    // The new zone is stored with the shot, so a third one taken in it would not open another
    // folder.
    EXPECT_EQ(dfm_timeZone, 9);
}

TEST_F(Tables, TheDateFormNeedsTodaysSuffix) {
    DfmInitParam date_form{0, 1, 0};
    DFM_Initialize(&date_form);
    // "10160102" is folder 101 with the suffix "60102", today's in the date form. "VXDCF" is no
    // date, so folder 100 cannot be continued.
    card({{"100VXDCF", jpegs(1, 1)}, {"10160102", jpegs(1, 1)}});
    movie_root({"100ANV01", "101ANV01"});
    uint16_t current = 9;
    ASSERT_EQ(DFM_DirGetRecCurrent(0, &kToday, &current), DFM_ERR_OK);
    EXPECT_EQ(current, 101);  // 6-01-02 is today's suffix
    DfmObjectId id = next(100);
    // Folder 100 is asked for and does not fit today's date. A new folder above the highest one is
    // opened, although 101 has the right suffix.
    EXPECT_EQ(id.folder, 102);
    EXPECT_EQ(std::string(dfm_DirEntry(0, 102)->suffix, 5), "60102");
    DfmDate tomorrow{2026, 1, 3};
    ASSERT_EQ(DFM_DirGetRecCurrent(0, &tomorrow, &current), DFM_ERR_OK);
    // No folder ends in "60103", and 0 stands for none with the call still succeeding.
    EXPECT_EQ(current, 0);
}

TEST_F(Tables, TheLastReservationCanBeTakenBack) {
    card({{"100VXDCF", jpegs(1, 5)}});
    movie_root({});
    // An odd starting value: the reservation below moves the serial number to 1, so a return to 77
    // can only come from the cancel.
    file_backup_SetSerialNo(77);
    DfmObjectId id = next(0);  // opens folder 101 in memory
    ASSERT_EQ(id.folder, 101);
    EXPECT_EQ(file_backup_GetSerialNo(), 1);
    DfmObjectId other{101, 2, 0};
    // The id has to be a reservation that exists; a number that was never given out is refused and
    // changes nothing.
    EXPECT_EQ(DFM_ObjCancelLastObject(&other), DFM_ERR_SYSTEM);
    ASSERT_EQ(DFM_ObjCancelLastObject(&id), DFM_ERR_OK);
    EXPECT_EQ(file_backup_GetSerialNo(), 77);
    EXPECT_EQ(dfm_totalnextCnt, 0);
    // Folder 101 was opened for this one reservation, so taking the number back removes the folder
    // as well and the highest folder is 100 again.
    EXPECT_EQ(dfm_DirEntry(0, 101)->status, DFM_DIRSTATE_NONE);  // the folder made for it is gone
    EXPECT_EQ(dfm_mediaInfo[0].exMaxFolderNo, 100);
    EXPECT_EQ(DFM_ObjCancelLastObject(&id), DFM_ERR_SYSTEM);  // only once
    // A written object is not taken back.
    DfmObjectId again = next(100);
    ASSERT_EQ(DFM_ObjAddObject(&again, DFM_FILE_TYPE_JPG, 1), DFM_ERR_OK);
    EXPECT_EQ(DFM_ObjCancelLastObject(&again), DFM_ERR_SYSTEM);
}

TEST_F(Tables, TheLastObjectRecordFollowsTheTimeZoneSetting) {
    DfmLastObj last{};
    // The record keeps the serial number to go back to, 41, with the time zone 5 and the object it
    // belongs to, 100/42.
    dfm_SetLastObj(&last, 41, 5, 5, dfm_MakeObjectId(100, 42));
    EXPECT_TRUE(dfm_IsLastObj(&last, dfm_MakeObjectId(100, 42)));
    EXPECT_FALSE(dfm_IsLastObj(&last, dfm_MakeObjectId(101, 42)));
    // In another time zone the record no longer matches, even for its own object. The restore then
    // does nothing and leaves the record valid, so it still works once the zone is back at 5.
    STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 6);
    EXPECT_FALSE(dfm_IsLastObj(&last, dfm_MakeObjectId(100, 42)));
    dfm_RestoreLastObj(&last, dfm_MakeObjectId(100, 42));
    EXPECT_EQ(last.validFlag, 1u);  // nothing restored
    STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 5);
    file_backup_SetSerialNo(42);
    dfm_RestoreLastObj(&last, dfm_MakeObjectId(100, 42));
    EXPECT_EQ(file_backup_GetSerialNo(), 41);
    // A restore uses the record up, so the same number cannot be handed back twice.
    EXPECT_EQ(last.validFlag, 0u);
    DfmMediaInfo info{};
    DfmDirInfo dirs[2];
    info.dirInfo = dirs;
    info.totalDirNum = 3;
    info.lastObjData.validFlag = 1;
    dfm_ResetMediaInfo(&info);
    EXPECT_EQ(info.totalDirNum, 0);
    EXPECT_EQ(info.lastObjData.validFlag, 0u);
    // The reset clears the counts but keeps the pointer to the folder array: the storage belongs
    // to the caller, and losing the pointer would cut the drive off from its table.
    EXPECT_EQ(info.dirInfo, dirs);
    dirs[0].status = 0x3a;
    dfm_ClearDirMarks(dirs, 1);
    // Takes the bits 0x30 off the status and leaves the lower ones: 0x3a becomes 0x0a.
    EXPECT_EQ(dirs[0].status, 0x0a);
    dfm_ResetDirEntries(dirs, 2);
    // An empty list is marked by DFM_LIST_INITDATA. The same mark tells, after an eviction, that a
    // folder has no list.
    EXPECT_EQ(dirs[1].objListHead, DFM_LIST_INITDATA);
    EXPECT_EQ(dirs[0].status, 0);
}

TEST_F(Tables, DeletingAnObjectLowersTheFolderMark) {
    card({{"100VXDCF", jpegs(1, 3)}});
    DfmObjectId three{100, 3, 0};
    ASSERT_EQ(DFM_ObjDeleteObject(&three), DFM_ERR_OK);
    // The mark is the highest number left in the folder. It has to fall with the last object, or
    // the numbering would go on above a file that is gone.
    EXPECT_EQ(dfm_DirEntry(0, 100)->exObjNo, 2);
    EXPECT_EQ(DFM_ObjDeleteObject(&three), DFM_ERR_NOT_OBJNO);
    uint32_t index = 0;
    DfmObjectId two{100, 2, 0};
    ASSERT_EQ(DFM_GetObjectIndex(&two, &index), DFM_ERR_OK);
    // Positions count from 1: object 2 is the second on the drive.
    EXPECT_EQ(index, 2u);
    uint32_t total = 0;
    DFM_GetObjCount(0, &total);
    EXPECT_EQ(total, 2u);
}

TEST_F(Tables, AFullPoolEvictsAFolderThatIsNotLocked) {
    // The locks are set before the folders are fed, because the eviction happens during the scans
    // themselves.
    dfm_lockFolderNo[DFM_LOCK_PLAY] = 100;
    dfm_lockFolderNo[DFM_LOCK_REC] = 100;
    // Four folders of 9,000 objects are more than the pool holds. When 103 is scanned one list has
    // to go, and it must not be the one of folder 100, which both locks name.
    card({{"100VXDCF", jpegs(1, 9000)}, {"101VXDCF", jpegs(1, 9000)}, {"102VXDCF", jpegs(1, 9000)},
          {"103VXDCF", jpegs(1, 9000)}});
    EXPECT_EQ(dfm_DirEntry(0, 103)->totalObjCnt, 9000);
    EXPECT_EQ(dfm_DirEntry(0, 100)->objListHead != DFM_LIST_INITDATA, true);
    // An evicted folder stays in the table with its state; only its object list is gone, and
    // DFM_DIRSTATE_NO_INIT asks for a scan before its objects are used again.
    EXPECT_NE(dfm_DirEntry(0, 102)->status & DFM_DIRSTATE_NO_INIT, 0);  // evicted, scanned again when used
    EXPECT_EQ(dfm_DirEntry(0, 102)->objListHead, DFM_LIST_INITDATA);
    EXPECT_EQ(dfm_DirEntry(0, 101)->status & DFM_DIRSTATE_NO_INIT, 0);
    // The last object of the locked folder: its list survived in full, not only its head.
    DfmObjectId kept{100, 9000, 0};
    uint8_t state = 0;
    EXPECT_EQ(DFM_ObjGetObjectStatus(&kept, &state), DFM_ERR_OK);
}

TEST_F(Tables, MovieFoldersOfBothTypesAndTheirFiles) {
    DFM_SetMovRecType(DFM_MP4_FORMAT_TYPE_AVC);
    // The reset in SetUp ran before the type was chosen; it is repeated so that the tables start
    // out with the type in force.
    dfm_MovStartReset(0);
    card({{"101VXDCF", {}}});
    movie_root({"101MNV01"});
    const DfmMovDirInfo& dirs = dfm_MovCurrentInfo[0]->movDirInfo;
    // Bit 1 is folder 101, as the folder tables count from 100. It goes into the table of the
    // other type because AVC is being recorded.
    EXPECT_TRUE(dfm_TestBit(dirs.movRecBackDirNoTbl, 1));
    EXPECT_EQ(dfm_MovSelectFolder(0, 0), 101);
    ASSERT_EQ(dfm_MovFolderScanBegin(0, 101, 2), DFM_ERR_OK);
    DfmDirEntry mah = entry("MAH00001.MP4");
    dfm_MovFolderScanEntry(0, 101, 2, &mah);
    DfmMovFileInfo& files = dfm_MovCurrentInfo[0]->movFileInfo;
    EXPECT_EQ(files.movPlayFielNo, 0);  // class 1: not of the folder's type
    // Files count from 1, so bit 0 is number 1. A MAH file in an MNV folder is set apart in this
    // table and not counted as a file to play.
    EXPECT_TRUE(dfm_TestBit(files.movReptPlayFileNoTbl, 0));
    EXPECT_EQ(files.movRecFielNo, 0);   // the folder is not of the recording type

    dfm_MovStartReset(0);
    // Both types now share the number 101, and each gets its bit in its own table. A path asked
    // for by number alone leads to the folder of the recording type, ANV.
    movie_root({"101ANV01", "101MNV01"});
    EXPECT_TRUE(dfm_TestBit(dirs.movRecDirNoTbl, 1));
    EXPECT_TRUE(dfm_TestBit(dirs.movRecBackDirNoTbl, 1));
    char path[40];
    DfmFolderId f{101, 0};
    ASSERT_EQ(DFM_DirGetMovieDirPath(&f, path), DFM_ERR_OK);
    EXPECT_STREQ(path, "A:/MP_ROOT/101ANV01");
    ASSERT_EQ(dfm_MovFolderScanBegin(0, 101, 2), DFM_ERR_OK);
    // All four are read-only. Only names the scan takes for movie files can set a protect bit, as
    // the checks on numbers 6 and 7 show.
    for (const char* name : {"MAH00005.MP4", "MAQ00005.MP4", "MAH00006.THM", "MAH00007.JPG"}) {
        DfmDirEntry e = entry(name, DFM_ENTRY_ATTR_READONLY);
        dfm_MovFolderScanEntry(0, 101, 2, &e);
    }
    dfm_MovFolderScanEnd(0, 101, 2);
    EXPECT_TRUE(dfm_TestBit(files.movReptPlayFileNoInfoTbl, 4));  // two MP4 files numbered 5
    EXPECT_EQ(files.movPlayFielNo, 1);
    EXPECT_EQ(files.movPlayFileNoTbl[4], 1 | 2 | 4);
    EXPECT_EQ(files.movRecFielNo, 2);
    EXPECT_TRUE(dfm_TestBit(files.movProtectPlayFileNoTbl, 5));
    EXPECT_FALSE(dfm_TestBit(files.movProtectPlayFileNoTbl, 6));  // class 3 is not a movie file
    EXPECT_TRUE(dfm_TestBit(files.movRecFielNoTbl, 6));
    EXPECT_EQ(dfm_MovCurrentInfo[0]->movRecCurrentDirNo, 101);
    // Two different refusals: 102 is a possible number without a folder, 99 lies below the lowest
    // folder number.
    EXPECT_EQ(dfm_MovFolderScanBegin(0, 102, 2), DFM_ERR_NOT_DIR);
    EXPECT_EQ(dfm_MovFolderScanBegin(0, 99, 2), DFM_ERR_ARGUMENT);
}

TEST_F(Tables, AMovieRecordingFollowsTheMovieFolder) {
    card({{"100VXDCF", jpegs(1, 2)}});
    movie_root({"100ANV01"});
    DfmFolderId f{100, 0};
    DfmObjectId id{};
    ASSERT_EQ(DFM_MovGetNextObject(&f, &kToday, &id), DFM_ERR_OK);
    EXPECT_EQ(id.folder, 100);
    // The stills end at 2 and the movie folder is empty, so the movie gets 3: its number follows
    // the stills of the same folder.
    EXPECT_EQ(id.object, 3);
    // From here on the movie is a file of its folder. Without this step the still reserved below
    // would have nothing to tell it that 3 is in use.
    ASSERT_EQ(DFM_MovAddObject(0, 100, 3), DFM_ERR_OK);
    uint16_t files = 0;
    DFM_MovGetRecFileNo(0, &files);
    EXPECT_EQ(files, 1);
    // The next still counts the movie file's number.
    EXPECT_EQ(next(100).object, 4);
    uint32_t recordable = 0;
    ASSERT_EQ(DFM_MovGetRecordableCount(0, &kToday, &recordable), DFM_ERR_OK);
    EXPECT_GT(recordable, 0u);
}


// A recording takes its numbers as it starts: in either numbering mode a still shot while it
// records, and the numbers the next recording would be given, come after its file; its numbers
// set at its end let the hold go (the movie's file counts from then), and a drive's start
// forgets a hold a recording never ended.
TEST_F(Tables, AStillShotWhileAMovieRecordsTakesTheNumberAfterTheRecordings) {
    for (uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        SetUp();  // each mode on a fresh drive, its serial number too
        // Set after SetUp, which puts the numbering back to mode 0.
        DFM_SetFileNoMode(mode);
        card({{"100VXDCF", jpegs(1, 2)}});
        movie_root({"100ANV01"});
        const DfmFolderId f{100, 0};
        DfmObjectId id{};
        // This only looks up the numbers; the recording takes them with dfm_TakeRecNumbers two
        // lines below. Between the two calls another reservation could get the same number.
        ASSERT_EQ(dfm_GetFolderNoInfo(&f, &kToday, &id), DFM_ERR_OK);
        ASSERT_EQ(id.object, 3);
        ASSERT_EQ(dfm_TakeRecNumbers(0, 100, 3), DFM_ERR_OK);
        EXPECT_EQ(dfm_TakenRecNumber(0, 100), 3);
        // The hold belongs to one folder: any other folder number reads 0, which means no
        // recording.
        EXPECT_EQ(dfm_TakenRecNumber(0, 101), 0);
        EXPECT_EQ(next(100).object, 4) << "the still shot while the movie records";
        // Ends the recording: the hold goes, and from now on the file itself keeps number 3 in
        // use, so the numbering never sees a moment without either.
        ASSERT_EQ(dfm_SetRecNumbers(0, 100, 3), DFM_ERR_OK);
        EXPECT_EQ(dfm_TakenRecNumber(0, 100), 0);
        EXPECT_EQ(next(100).object, 5);
        // A recording that never ends, as after a power loss. Its hold must not survive the next
        // start, or number 6 would stay blocked.
        ASSERT_EQ(dfm_TakeRecNumbers(0, 100, 6), DFM_ERR_OK);
        dfm_MovStartReset(0);
        EXPECT_EQ(dfm_TakenRecNumber(0, 100), 0) << "a drive's start";
    }
    // Folder numbers end at 999, object numbers at 9999, and drive 5 does not exist. Asking for a
    // hold on a bad drive gives 0 instead of an error.
    EXPECT_EQ(dfm_TakeRecNumbers(0, 1000, 1), DFM_ERR_ARGUMENT);
    EXPECT_EQ(dfm_TakeRecNumbers(0, 100, 10000), DFM_ERR_ARGUMENT);
    EXPECT_EQ(dfm_TakeRecNumbers(5, 100, 5), DFM_ERR_ARGUMENT);
    EXPECT_EQ(dfm_TakenRecNumber(5, 100), 0);
    // The mode is global and outlives the test, so it is put back for those that follow.
    DFM_SetFileNoMode(0);
}

// On a new card the recording takes its numbers before its folders are made; a still shot
// as they are made (its folder chosen afresh, the movie folder not there yet, the slow card's
// writes) goes into the recording's folder number with the number after the recording's, so
// that the two files never share a DCF number. In either numbering mode.
TEST_F(Tables, AStillShotBeforeTheRecordingsFoldersAreMadeTakesTheNumberAfterTheRecordings) {
    for (uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        SetUp();
        DFM_SetFileNoMode(mode);
        // No "/DCIM" yet, as on a card fresh from formatting: the first folder and the first
        // number, 100 and 1, have to be planned from nothing.
        dfm_mediaInfo[0].dcimStatus = 0;
        card({});
        movie_root({});
        const DfmFolderId none{0, 0};
        DfmObjectId rec{};
        ASSERT_EQ(dfm_GetFolderNoInfo(&none, &kToday, &rec), DFM_ERR_OK);
        ASSERT_EQ(rec.folder, 100);
        ASSERT_EQ(rec.object, 1);
        // Neither folder exists at this point, so the hold is the only thing that says number 1 of
        // folder 100 is gone.
        ASSERT_EQ(dfm_TakeRecNumbers(0, rec.folder, rec.object), DFM_ERR_OK);
        DfmObjectId movie{};
        // Asked by the recording for itself. While the hold stands it gets the held number again;
        // skipping it would give the movie 2 and leave a gap.
        ASSERT_EQ(DFM_MovGetNextObject(&none, &kToday, &movie), DFM_ERR_OK);
        EXPECT_EQ(movie.folder, 100);
        EXPECT_EQ(movie.object, 1) << "the recording's own number";
        // The opposite case: for a still the held number counts as used. It goes into folder 100
        // with the recording and takes 2, not into a folder of its own.
        const DfmObjectId still = next(0);
        EXPECT_EQ(still.folder, 100);
        EXPECT_EQ(still.object, 2) << "the still shot before the movie folder is made";
        // The movie folder is now made. The hold stays in force, so the numbering goes on to 3 and
        // does not begin again.
        ASSERT_EQ(DFM_MovAddDir(0, 100), DFM_ERR_OK);
        EXPECT_EQ(next(100).object, 3) << "the next still once it is made";
        ASSERT_EQ(dfm_SetRecNumbers(0, 100, 1), DFM_ERR_OK);
        // Number 1 is the movie's, 2 and 3 are stills, so 4 follows. Letting the hold go changes
        // nothing, since the movie's file now stands for its number.
        EXPECT_EQ(next(100).object, 4) << "after the recording's end";
    }
    DFM_SetFileNoMode(0);
}

// The next recording's numbers are only looked at: asked twice they stay; once the recording
// hands its numbers back, the next still and the next recording follow its file.
TEST_F(Tables, TheNextRecordingsNumbersAreTakenOnlyWhenTheRecordingSetsThem) {
    card({{"100VXDCF", jpegs(1, 2)}});
    movie_root({"100ANV01"});
    const DfmFolderId f{100, 0};
    // Asked twice, because a call that took the number would answer 4 the second time.
    for (int round = 0; round < 2; ++round) {
        DfmObjectId id{};
        ASSERT_EQ(dfm_GetFolderNoInfo(&f, &kToday, &id), DFM_ERR_OK);
        EXPECT_EQ(id.folder, 100);
        EXPECT_EQ(id.object, 3);
    }
    uint16_t files = 0;
    DFM_MovGetRecFileNo(0, &files);
    EXPECT_EQ(files, 0) << "a look takes no number";
    // Counts the recording's file: the folder goes from no file to one, and movies and stills both
    // go on with 4.
    ASSERT_EQ(dfm_SetRecNumbers(0, 100, 3), DFM_ERR_OK);
    DFM_MovGetRecFileNo(0, &files);
    EXPECT_EQ(files, 1);
    DfmObjectId id{};
    ASSERT_EQ(dfm_GetFolderNoInfo(&f, &kToday, &id), DFM_ERR_OK);
    EXPECT_EQ(id.object, 4);
    EXPECT_EQ(next(100).object, 4) << "the next still too";
    // Bad requests: cleared output, refused.
    id = DfmObjectId{7, 7, 7};
    EXPECT_EQ(dfm_GetFolderNoInfo(nullptr, &kToday, &id), DFM_ERR_ARGUMENT);
    EXPECT_EQ(id.folder, 0);
    EXPECT_EQ(id.object, 0);
    const DfmFolderId bad{100, 5};
    EXPECT_EQ(dfm_GetFolderNoInfo(&bad, &kToday, &id), DFM_ERR_ARGUMENT);
    EXPECT_EQ(dfm_SetRecNumbers(0, 1000, 1), DFM_ERR_ARGUMENT);
    EXPECT_EQ(dfm_SetRecNumbers(0, 100, 10000), DFM_ERR_ARGUMENT);
    EXPECT_EQ(dfm_SetRecNumbers(5, 100, 5), DFM_ERR_ARGUMENT);
}

TEST(DfmInit, EachStartUpModeComesFromItsOwnSetting) {
    testkit::fresh_machine("dfm-settings");
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    struct Case {
        int32_t setting;
        // A pointer to a member lets one loop check three different mode bytes: each case names
        // the byte that its setting drives.
        uint8_t DfmCtrlInfo::*mode;
        uint8_t second;  // the mode byte when the setting reads 2
    };
    // Folder name 171 gives the folder form, colour space 112 the "_DSC" names, file
    // number 170 the numbering: one setting at a time, the others at their first choice.
    const Case cases[] = {
        {STG_PARAM_ID_FOLDER_NAME, &DfmCtrlInfo::folderForm, 1},
        {STG_PARAM_ID_COLOR_SPACE, &DfmCtrlInfo::objectForm, 1},
        {STG_PARAM_ID_FILE_NUMBER, &DfmCtrlInfo::objNoMode, 0},
    };
    for (const Case& k : cases) {
        // All settings go to choice 1 before one is moved to 2, so nothing is left over from the
        // case before.
        for (const Case& other : cases) STG_SetValue(0, other.setting, 1);
        STG_SetValue(0, k.setting, 2);
        ASSERT_EQ(DFM_InitializeFromSettings(), DFM_ERR_OK);
        for (const Case& other : cases) {
            // The expected byte: the setting that was moved gives its `second` value, the others
            // the opposite one. For the file number that is 1 at the first choice, because its
            // second choice gives 0.
            uint8_t first = &other == &k ? k.second : (other.second == 0 ? 1 : 0);
            EXPECT_EQ(dfm_CtrlInfo.*(other.mode), first) << "setting " << k.setting << " checked at " << other.setting;
        }
    }
}

TEST_F(Tables, AReservationNotTheLastOfABurstIsDroppedAndLeavesAGap) {
    card({{"100VXDCF", jpegs(1, 3)}});
    movie_root({"100ANV01"});
    // Matches the three files on the card, so the serial number and the object numbers run side by
    // side: 4, 5 and 6 for the burst.
    file_backup_SetSerialNo(3);
    // Initialised from left to right, as the language requires within one declaration, so a is 4,
    // b is 5 and c is 6.
    DfmObjectId a = next(100), b = next(100), c = next(100);
    ASSERT_EQ(c.object, 6);
    EXPECT_EQ(dfm_totalnextCnt, 3);
    // The image of a (the first of the burst) is never written: its number goes.
    ASSERT_EQ(DFM_ObjCancelLastObject(&a), DFM_ERR_OK);
    // The object goes, but a later number is already given out, so the serial number cannot step
    // back. Going back to 3 would hand out 4 to 6 again, and 5 and 6 are still reserved.
    EXPECT_EQ(dfm_totalnextCnt, 2);
    uint8_t state = 0;
    EXPECT_EQ(DFM_ObjGetObjectStatus(&a, &state), DFM_ERR_NOT_OBJNO);
    EXPECT_EQ(file_backup_GetSerialNo(), 6);  // the gap stays
    EXPECT_EQ(DFM_ObjCancelLastObject(&a), DFM_ERR_SYSTEM);  // not twice
    // A written one is not taken back; the newest gives its number back.
    ASSERT_EQ(DFM_ObjAddObject(&b, DFM_FILE_TYPE_JPG, 10), DFM_ERR_OK);
    EXPECT_EQ(DFM_ObjCancelLastObject(&b), DFM_ERR_SYSTEM);
    ASSERT_EQ(DFM_ObjCancelLastObject(&c), DFM_ERR_OK);
    EXPECT_EQ(dfm_totalnextCnt, 0);
    // c was the newest, so here the serial number does go back by one, and the next still gets 6
    // again.
    EXPECT_EQ(file_backup_GetSerialNo(), 5);
    EXPECT_EQ(next(100).object, 6);
    uint32_t objects = 0;
    DFM_GetObjCount(0, &objects);
    // The two reservations taken back are gone from the count, and the one that was reserved last
    // is in it although its file is not written.
    EXPECT_EQ(objects, 5u);  // 1, 2, 3, b and the new one
}

TEST_F(Tables, DeletingAFolderKeepsItWhileItHoldsProtectedObjects) {
    card({{"100VXDCF", jpegs(1, 2)},
          {"101VXDCF", {entry("DSC00001.JPG"), entry("DSC00002.JPG", DFM_ENTRY_ATTR_READONLY)}},
          {"102VXDCF", jpegs(1, 1)}});
    // Print orders on objects of 101: the protected one keeps its job.
    DfmDpofInfoWork jobs[2] = {{dfm_MakeObjectId(101, 1), 0x80, 1, {}, {'D', 'S', 'C', '0'}, 0, 0, 0},
                               {dfm_MakeObjectId(101, 2), 0x80, 2, {}, {'D', 'S', 'C', '0'}, 0, 0, 0}};
    dfm_DpofAddJob(0, &jobs[0]);
    dfm_DpofAddJob(0, &jobs[1]);
    DfmFolderId f101{101, 0}, f102{102, 0};
    // Deleting a folder succeeds even if it has to stay. The protected object keeps the folder, so
    // a caller has to read the status to learn what happened.
    ASSERT_EQ(DFM_DirDeleteDir(&f101), DFM_ERR_OK);
    uint16_t status = 0, count = 9;
    DFM_DirGetDirStatus(&f101, &status);
    EXPECT_EQ(status, 2);  // kept: DSC00002 is read-only
    // The folder loses its object list and asks for a new scan. Its count reads 0 until then,
    // although the read-only file is still there.
    EXPECT_NE(dfm_DirEntry(0, 101)->status & DFM_DIRSTATE_NO_INIT, 0);
    DFM_DirGetObjectCount(&f101, &count);
    EXPECT_EQ(count, 0);
    DfmObjectId one{101, 1, 0}, two{101, 2, 0};
    uint8_t q = 0;
    EXPECT_EQ(DFM_DpofGetDpofCount(&one, &q), DFM_ERR_NOT_OBJNO);
    ASSERT_EQ(DFM_DpofGetDpofCount(&two, &q), DFM_ERR_OK);
    EXPECT_EQ(q, 2);
    // The removed job changed the print orders, and this flag records it.
    EXPECT_NE(dfm_mediaInfo[0].dpofStatus & DFM_DPOF_DIRTY, 0);
    // 102 has nothing protected: it is forgotten, and the folder range follows.
    ASSERT_EQ(DFM_DirDeleteDir(&f102), DFM_ERR_OK);
    DFM_DirGetDirStatus(&f102, &status);
    EXPECT_EQ(status, 0);
    uint16_t folders = 0, min = 0, max = 0;
    DFM_GetDirCount(0, &folders);
    DFM_GetFolderMinMaxNumber(0, &min, &max);
    EXPECT_EQ(folders, 2);
    EXPECT_EQ(max, 101);
    uint32_t objects = 0;
    DFM_GetObjCount(0, &objects);
    // Only the two of folder 100. Folder 101 is still counted as a folder, but its objects are not
    // while its list is gone.
    EXPECT_EQ(objects, 2u);
    EXPECT_EQ(DFM_DirDeleteDir(&f102), DFM_ERR_NOT_DIR);
}

TEST_F(Tables, ProtectionNeighboursAndFolderRuns) {
    card({{"100VXDCF", {entry("DSC00002.JPG"), entry("DSC00005.JPG"), entry("DSC00009.JPG")}},
          {"102VXDCF", jpegs(1, 1)},
          {"105ABCDE", jpegs(1, 1)},
          {"107VXDCF", jpegs(1, 1)}});
    // The fourth value chooses the range: 0 is the one object named, 1 the whole folder, where the
    // object number is left at 0. Any other value is refused, as the 2 further down.
    DfmProtectParam one{100, 5, 0, 0, 1};
    ASSERT_EQ(DFM_ObjSetObjectProtect(&one), DFM_ERR_OK);
    uint8_t protect = 0;
    DfmObjectId five{100, 5, 0}, two{100, 2, 0};
    DFM_ObjGetObjectProtect(&five, &protect);
    EXPECT_EQ(protect, 1);
    DFM_ObjGetObjectProtect(&two, &protect);
    EXPECT_EQ(protect, 0);
    DfmProtectParam all{100, 0, 0, 1, 1};
    ASSERT_EQ(DFM_ObjSetObjectProtect(&all), DFM_ERR_OK);
    DFM_ObjGetObjectProtect(&two, &protect);
    EXPECT_EQ(protect, 1);
    DfmProtectParam bad{100, 5, 0, 2, 1};
    EXPECT_EQ(DFM_ObjSetObjectProtect(&bad), DFM_ERR_ARGUMENT);
    DfmProtectParam missing{100, 6, 0, 0, 1};
    EXPECT_EQ(DFM_ObjSetObjectProtect(&missing), DFM_ERR_NOT_OBJNO);

    struct Near {
        uint16_t from;
        uint8_t direction;
        uint16_t found;
    };
    // The folder has 2, 5 and 9. Direction 1 looks upwards and 0 downwards, and a number that
    // exists is its own answer. From 6 it is 9 upwards and 5 downwards. With nothing on that side,
    // below 1 or above 10, the result is object 0 and not an error.
    for (Near k : {Near{5, 1, 5}, Near{6, 1, 9}, Near{6, 0, 5}, Near{1, 0, 0}, Near{10, 1, 0}, Near{10, 0, 9}}) {
        DfmObjectId at{100, k.from, 0}, out{};
        ASSERT_EQ(DFM_ObjGetObjectCurrentNext(&at, k.direction, &out), DFM_ERR_OK);
        EXPECT_EQ(out.object, k.found) << k.from << " dir " << int(k.direction);
    }
    DfmObjectId nowhere{150, 1, 0}, out{};
    EXPECT_EQ(DFM_ObjGetObjectCurrentNext(&nowhere, 1, &out), DFM_ERR_NOT_DIR);

    // Folders 100, 102, 107 are listed; 105ABCDE is too (a regular folder of another
    // suffix); wrapping from 999 to 100.
    struct Run {
        uint16_t folder;
        int16_t step;
        uint16_t count;
        uint32_t result;
        std::vector<uint16_t> folders;
    };
    // The step moves the start among the folders that exist, then the run goes upwards. Nine asked
    // from 100 give four, since no folder is listed twice. One step back from 100 wraps to 107,
    // and the run goes on through 100. A folder that does not exist is an error, but its number is
    // still delivered, with a count of 1.
    const Run runs[] = {
        {100, 0, 9, DFM_ERR_OK, {100, 102, 105, 107}},
        {102, 1, 2, DFM_ERR_OK, {105, 107}},
        {100, -1, 2, DFM_ERR_OK, {107, 100}},
        {101, 0, 2, DFM_ERR_NOT_DIR, {101}},
    };
    for (const Run& k : runs) {
        DfmDirInfoParam p{k.folder, 0, k.step, k.count};
        // Larger than any count in the table of runs, so the call cannot write past its end.
        DfmFolderId got[16] = {};
        uint16_t delivered = 0;
        EXPECT_EQ(DFM_DirGetDirInfo(&p, got, &delivered), k.result);
        ASSERT_EQ(delivered, k.folders.size()) << k.folder << " step " << k.step;
        for (size_t i = 0; i < k.folders.size(); ++i) EXPECT_EQ(got[i].folder, k.folders[i]);
    }
}

TEST_F(Tables, FolderFactsStatesPathsAndTheCountsOfReservations) {
    card({{"100VXDCF", jpegs(1, 2)}, {"101ABCDE", {}}, {"101VXDCF", {}}});
    DfmFolderId f100{100, 0}, f101{101, 0}, f150{150, 0};
    DfmDateTime date{};
    ASSERT_EQ(DFM_DirCreationDate(&f100, &date), DFM_ERR_OK);
    EXPECT_EQ(date.year, 2026);
    EXPECT_EQ(date.month, 1);
    EXPECT_EQ(date.day, 2);
    // The entries carry a date but no time, so the hour reads 0.
    EXPECT_EQ(date.hour, 0);
    EXPECT_EQ(DFM_DirCreationDate(&f150, &date), DFM_ERR_NOT_DIR);
    uint32_t irregular = 9;
    DFM_DirGetDirRegular(&f100, &irregular);
    EXPECT_EQ(irregular, 0u);
    DFM_DirGetDirRegular(&f101, &irregular);
    // Two folders share 101, and the output is 1 for an irregular number.
    EXPECT_EQ(irregular, 1u);
    char name[16];
    ASSERT_EQ(DFM_DirGetDirName(&f100, name), DFM_ERR_OK);
    EXPECT_STREQ(name, "100VXDCF");
    EXPECT_EQ(DFM_DirGetDirName(&f150, name), DFM_ERR_NOT_DIR);
    uint16_t files = 0;
    DFM_DirGetExObjectCount(&f100, &files);
    EXPECT_EQ(files, 2);
    // The fixture does not add up the drive's file total, so it is set to match the two files of
    // folder 100.
    dfm_mediaInfo[0].exTotalObjNum = 2;
    // Five are taken from two. The counts are unsigned, so without the stop at 0 they would wrap
    // to huge values, in the folder and in the drive's total alike.
    ASSERT_EQ(DFM_DirDeleteExObjectCount(&f100, 5), DFM_ERR_OK);  // never below 0
    DFM_DirGetExObjectCount(&f100, &files);
    EXPECT_EQ(files, 0);
    uint32_t all = 9;
    DFM_GetExObjCount(0, &all);
    EXPECT_EQ(all, 0u);
    uint16_t waiting = 9;
    // Neither reservation is written, so both are still waiting when the count is read.
    next(100);
    next(100);
    ASSERT_EQ(DFM_GetObjectNextCount(0, &waiting), DFM_ERR_OK);
    EXPECT_EQ(waiting, 2);
    // "/DCIM" and "/MISC" states go to the file manager too.
    dfm_mediaInfo[1] = DfmMediaInfo{};
    // A present folder is 2 in the manager's own table but 1 in what the file manager is told; the
    // two must not be compared directly.
    ASSERT_EQ(DFM_SetMiscFolderStatus(1), DFM_ERR_OK);
    uint8_t misc = 0, dcim = 9;
    DFM_GetMiscFolderStatus(1, &misc);
    DFM_GetDcimFolderStatus(1, &dcim);
    EXPECT_EQ(misc, 2);
    EXPECT_EQ(dcim, 0);
    FmgrDcfInfo info{};
    ASSERT_EQ(Fmgr_GetDcfInfo(FMGR_DRIVE_SD, &info), FMGR_OK);
    EXPECT_EQ(info.misc, 1);
    EXPECT_EQ(info.dcim, 0);
    char path[16];
    // Filled with a visible character, so that the null found at position 7, right after the seven
    // characters of "B:/DCIM", must have been written by the call.
    std::memset(path, 'x', sizeof path);
    ASSERT_EQ(DFM_GetDcimFolderPath(1, path), DFM_ERR_OK);
    EXPECT_STREQ(path, "B:/DCIM");
    EXPECT_EQ(path[7], '\0');
    ASSERT_EQ(DFM_GetMiscFolderPath(0, path), DFM_ERR_OK);
    EXPECT_STREQ(path, "A:/MISC");
    ASSERT_EQ(DFM_GetMpRootFolderPath(1, path), DFM_ERR_OK);
    EXPECT_STREQ(path, "B:/MP_ROOT");
    EXPECT_EQ(DFM_GetDcimFolderPath(2, path), DFM_ERR_ARGUMENT);
}

TEST_F(Tables, TheStoredStateIsCheckedAndAFastStartAsksForAScan) {
    // (A snapshot written and taken: DfmSnapshot, on a card.)
    card({{"100VXDCF", jpegs(1, 2)}});
    // The object number 10000 is one above the highest allowed, and this alone makes the whole
    // record unusable.
    DfmBackUpParam bad{0, 2, {}, {100, 10000, 0}, {}, 100};
    EXPECT_EQ(DFM_SetBackUpData(&bad), DFM_ERR_ARGUMENT);
    // A kind of request the call does not know is refused as well, even with everything else zero.
    DfmBackUpParam mode{0, 4, {}, {}, {}, 0};
    EXPECT_EQ(DFM_SetBackUpData(&mode), DFM_ERR_ARGUMENT);
    DfmObjectId play{9, 9, 9};
    DfmFolderId rec{9, 9};
    uint8_t restored = 9;
    // With nothing stored to restore the call still succeeds. Callers have to look at `restored`:
    // 0 tells them to scan the card, and the cleared ids keep them from using old numbers.
    ASSERT_EQ(DFM_FastStart(0, &play, &rec, &restored), DFM_ERR_OK);
    EXPECT_EQ(restored, 0);
    EXPECT_EQ(play.folder, 0);
    EXPECT_EQ(rec.folder, 0);
    EXPECT_EQ(DFM_FastStart(2, &play, &rec, &restored), DFM_ERR_ARGUMENT);
    // This kind empties the drive's tables: the folder fed above is gone from the count.
    DfmBackUpParam erase{0, 1, {}, {}, {}, 0};
    ASSERT_EQ(DFM_SetBackUpData(&erase), DFM_ERR_OK);
    uint16_t folders = 9;
    DFM_GetDirCount(0, &folders);
    EXPECT_EQ(folders, 0);
}

TEST(DfmLists, AClientsListIsSortedAfterEachAddAndPagedByKey) {
    DfmListHeader list{};
    DfmListNode nodes[3];
    uint32_t records[3][2];
    // All storage is the caller's: the header, one node for each of three entries and the records
    // of 8 bytes each. The list uses them in place, so they have to outlive it.
    DfmListParam param{&list, nodes, 3, 8, records};
    ASSERT_EQ(DFM_ListCreate(&param), DFM_ERR_OK);
    // Added out of order on purpose, so that the pages and the range below prove the sorting.
    for (uint32_t key : {30u, 10u, 20u}) {
        uint32_t data[2] = {key + 1, key + 2};
        ASSERT_EQ(DFM_ListAdd(&list, key, data), DFM_ERR_OK);
    }
    uint32_t data[2] = {0, 0};
    // The list never grows: a fourth entry is refused and the three others stay as they are.
    EXPECT_EQ(DFM_ListAdd(&list, 40, data), DFM_ERR_NOTFREE_LIST);
    uint32_t min = 0, max = 0;
    ASSERT_EQ(DFM_ListGetMinMaxNumber(&list, &min, &max), DFM_ERR_OK);
    EXPECT_EQ(min, 10u);
    EXPECT_EQ(max, 30u);
    uint32_t keys[4] = {};
    uint16_t got = 0;
    // From key 10 one step on, at most four keys: only 20 and 30 follow, so the count says how
    // much of the array is filled.
    ASSERT_EQ(DFM_ListGetKeyWordInfo(&list, 10, 1, 4, keys, &got), DFM_ERR_OK);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(keys[0], 20u);
    EXPECT_EQ(keys[1], 30u);
    uint32_t changed[2] = {7, 8};
    ASSERT_EQ(DFM_ListMod(&list, 20, changed), DFM_ERR_OK);
    void* found = nullptr;
    ASSERT_EQ(DFM_ListGetDataInfo(&list, 20, &found), DFM_ERR_OK);
    // The call gives a pointer to the record, not a copy, so the changed second word shows through
    // it.
    EXPECT_EQ(static_cast<uint32_t*>(found)[1], 8u);
    ASSERT_EQ(DFM_ListDel(&list, 20), DFM_ERR_OK);
    EXPECT_EQ(DFM_ListDel(&list, 20), DFM_ERR_NOT_KEYWORD);
    uint16_t capacity = 0, used = 0;
    ASSERT_EQ(DFM_ListGetListCnt(&list, &capacity, &used), DFM_ERR_OK);
    // Deleting frees an entry but leaves the capacity at 3.
    EXPECT_EQ(capacity, 3);
    EXPECT_EQ(used, 2);
    // A zeroed header that never went through DFM_ListCreate is recognised and refused, so an add
    // cannot run on missing storage.
    DfmListHeader none{};
    EXPECT_EQ(DFM_ListAdd(&none, 1, data), DFM_ERR_NOTINIT_LIST);
    EXPECT_EQ(DFM_ListCreate(nullptr), DFM_ERR_ARGUMENT);
}

}  // namespace
