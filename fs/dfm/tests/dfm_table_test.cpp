#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/stg/stg.h"
#include "fs/dfm/dfm_table.h"
#include "fs/file_ctrl/file_backup.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace {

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

std::string file_name(const char* prefix, uint16_t number, const char* ext) {
    char name[16];
    std::snprintf(name, sizeof(name), "%s%04u.%s", prefix, number, ext);
    return name;
}

const DfmDate kToday{2026, 1, 2};

// A drive as the start would leave it, fed from a description of its folders.
class Tables : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("dfm-tables");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 5);
        dfm_InitTables();
        DfmInitParam standard{1, 1, 0};
        DFM_Initialize(&standard);
        DFM_ClearEntryList(0);
        dfm_MovStartReset(0);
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
            if (!dfm_IsDcfFolderEntry(&e, &number)) continue;
            if (dfm_FolderScanBegin(0, number) != DFM_ERR_OK) continue;
            for (const DfmDirEntry& file : f.second) dfm_FolderScanEntry(0, number, &file);
            dfm_FolderScanEnd(0, number);
            dfm_mediaInfo[0].totalObjNum += dfm_DirEntry(0, number)->totalObjCnt;
        }
    }
    // Movie folders under "/MP_ROOT" (no files).
    void movie_root(const std::vector<std::string>& folders) {
        dfm_MovCurrentInfo[0]->mpRootStatus = DFM_DIRSTATE_MEDIA;
        for (const std::string& f : folders) {
            DfmDirEntry e = entry(f, DFM_ENTRY_ATTR_DIR);
            dfm_MovScanRootEntry(0, &e);
        }
        // As the start does: the highest movie folder becomes both current folders.
        dfm_MovStartFinish(0, dfm_MovSelectFolder(0, 0));
    }
    static std::vector<DfmDirEntry> jpegs(uint16_t from, uint16_t to) {
        std::vector<DfmDirEntry> out;
        for (uint32_t n = from; n <= to; ++n) out.push_back(entry(file_name("DSC0", uint16_t(n), "JPG"), 0, 1000 + n));
        return out;
    }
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
    card({{"100VXDCF", {}}, {"101VXDCF", {}}, {"101ABCDE", {}}, {"102ABCDE", {}}, {"99_VXDCF", {}}, {"1000ABCD", {}}});
    uint16_t count = 0, min = 0, max = 0;
    DFM_GetDirCount(0, &count);
    DFM_GetFolderMinMaxNumber(0, &min, &max);
    EXPECT_EQ(count, 1);  // 102 only ("1000ABCD" names folder 100 again: irregular)
    EXPECT_EQ(dfm_DirStateResult(dfm_DirEntry(0, 101)->status), DFM_ERR_REGULAR);
    EXPECT_EQ(dfm_DirStateResult(dfm_DirEntry(0, 100)->status), DFM_ERR_REGULAR);
    EXPECT_EQ(min, 102);
    EXPECT_EQ(max, 102);
    EXPECT_EQ(dfm_mediaInfo[0].exMaxFolderNo, 102);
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
    EXPECT_EQ(count, 3);
    DFM_DirGetObjectMinMaxNumber(&folder, &min, &max);
    EXPECT_EQ(min, 2);
    EXPECT_EQ(max, 4);
    EXPECT_EQ(dfm_DirEntry(0, 100)->extotalObjCnt, 9);  // every DCF-named file
    EXPECT_EQ(dfm_DirEntry(0, 100)->exObjNo, 4);
    struct Expect {
        uint16_t object;
        uint16_t type;
        uint32_t size;
        uint8_t protect;
    };
    for (Expect k : {Expect{2, 0x07, 200, 0}, Expect{3, 0x83, 3000, 1}, Expect{4, 0x10, 0, 0}}) {
        DfmObjectId id{100, k.object, 0};
        uint16_t type = 0;
        uint32_t size = 0;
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
    movie_root({"100ANV01"});
    DfmObjectId id = next(100);
    EXPECT_EQ(id.folder, 100);
    EXPECT_EQ(id.object, 4);
    EXPECT_EQ(file_backup_GetSerialNo(), 4);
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

TEST_F(Tables, AStillFolderWithoutItsMovieFolderOpensANewFolder) {
    card({{"100VXDCF", jpegs(1, 3)}});
    movie_root({});
    DfmObjectId id = next(100);
    EXPECT_EQ(id.folder, 101);
    EXPECT_EQ(id.object, 1);
    EXPECT_EQ(dfm_DirEntry(0, 101)->status, DFM_DIRSTATE_MEM);
    EXPECT_EQ(dfm_lockFolderNo[DFM_LOCK_REC], 101);
    // Folder 0 (none chosen yet) also opens a new one.
    EXPECT_EQ(next(0).folder, 102);
}

TEST_F(Tables, AFullFolderRollsOverInResetAndInSerialMode) {
    for (uint8_t serial : {0, 1}) {
        SetUp();
        DfmInitParam mode{1, 1, serial};
        DFM_Initialize(&mode);
        card({{"100VXDCF", jpegs(1, DFM_FOLDER_OBJ_MAX)}});
        movie_root({"100ANV01"});
        file_backup_SetSerialNo(DFM_FOLDER_OBJ_MAX);
        DfmObjectId id = next(100);
        EXPECT_EQ(id.folder, 101) << int(serial);
        EXPECT_EQ(id.object, serial != 0 ? DFM_FOLDER_OBJ_MAX + 1 : 1) << int(serial);
    }
}

TEST_F(Tables, Object9999OpensANewFolderWithNumberOne) {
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
    STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 6);  // a new folder is due
    EXPECT_EQ(DFM_ObjGetObjectNext(&f, &kToday, &id), DFM_ERR_FILEMAX);
    EXPECT_EQ(DFM_ObjPeekObjectNext(&f, &kToday, &id), DFM_ERR_FILEMAX);
    uint16_t folder = 0;
    char path[32];
    EXPECT_EQ(DFM_DirGetDirNext(0, &kToday, &folder, path), DFM_ERR_FOLDERMAX);
}

TEST_F(Tables, ANewStillFolderGoesAboveEveryMovieFolder) {
    card({{"100VXDCF", jpegs(1, 2)}, {"103VXDCF", jpegs(1, 2)}});
    movie_root({"105ANV01"});
    DfmObjectId id = next(0);
    EXPECT_EQ(id.folder, 106);
    char path[32];
    DfmFolderId made{106, 0};
    ASSERT_EQ(DFM_DirGetDirPath(&made, path), DFM_ERR_OK);
    EXPECT_STREQ(path, "A:/DCIM/106VXDCF");
    ASSERT_EQ(DFM_DirAddDir(&made), DFM_ERR_OK);
    uint16_t status = 0;
    DFM_DirGetDirStatus(&made, &status);
    EXPECT_EQ(status, 2);
}

TEST_F(Tables, ATimeZoneChangeBetweenTwoShotsStartsANewFolder) {
    card({{"100VXDCF", jpegs(1, 1)}});
    movie_root({"100ANV01"});
    EXPECT_EQ(next(100).folder, 100);
    STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 9);
    DfmObjectId id = next(100);
    EXPECT_EQ(id.folder, 101);
    EXPECT_EQ(id.object, 1);
    EXPECT_EQ(dfm_timeZone, 9);
}

TEST_F(Tables, TheDateFormNeedsTodaysSuffix) {
    DfmInitParam date_form{0, 1, 0};
    DFM_Initialize(&date_form);
    card({{"100VXDCF", jpegs(1, 1)}, {"10160102", jpegs(1, 1)}});
    movie_root({"100ANV01", "101ANV01"});
    uint16_t current = 9;
    ASSERT_EQ(DFM_DirGetRecCurrent(0, &kToday, &current), DFM_ERR_OK);
    EXPECT_EQ(current, 101);  // 6-01-02 is today's suffix
    DfmObjectId id = next(100);
    EXPECT_EQ(id.folder, 102);
    EXPECT_EQ(std::string(dfm_DirEntry(0, 102)->suffix, 5), "60102");
    DfmDate tomorrow{2026, 1, 3};
    ASSERT_EQ(DFM_DirGetRecCurrent(0, &tomorrow, &current), DFM_ERR_OK);
    EXPECT_EQ(current, 0);
}

TEST_F(Tables, TheLastReservationCanBeTakenBack) {
    card({{"100VXDCF", jpegs(1, 5)}});
    movie_root({});
    file_backup_SetSerialNo(77);
    DfmObjectId id = next(100);  // opens folder 101 in memory
    ASSERT_EQ(id.folder, 101);
    EXPECT_EQ(file_backup_GetSerialNo(), 1);
    DfmObjectId other{101, 2, 0};
    EXPECT_EQ(DFM_ObjCancelLastObject(&other), DFM_ERR_SYSTEM);
    ASSERT_EQ(DFM_ObjCancelLastObject(&id), DFM_ERR_OK);
    EXPECT_EQ(file_backup_GetSerialNo(), 77);
    EXPECT_EQ(dfm_totalnextCnt, 0);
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
    dfm_SetLastObj(&last, 41, 5, 5, dfm_MakeObjectId(100, 42));
    EXPECT_TRUE(dfm_IsLastObj(&last, dfm_MakeObjectId(100, 42)));
    EXPECT_FALSE(dfm_IsLastObj(&last, dfm_MakeObjectId(101, 42)));
    STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 6);
    EXPECT_FALSE(dfm_IsLastObj(&last, dfm_MakeObjectId(100, 42)));
    dfm_RestoreLastObj(&last, dfm_MakeObjectId(100, 42));
    EXPECT_EQ(last.validFlag, 1u);  // nothing restored
    STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 5);
    file_backup_SetSerialNo(42);
    dfm_RestoreLastObj(&last, dfm_MakeObjectId(100, 42));
    EXPECT_EQ(file_backup_GetSerialNo(), 41);
    EXPECT_EQ(last.validFlag, 0u);
    DfmMediaInfo info{};
    DfmDirInfo dirs[2];
    info.dirInfo = dirs;
    info.totalDirNum = 3;
    info.lastObjData.validFlag = 1;
    dfm_ResetMediaInfo(&info);
    EXPECT_EQ(info.totalDirNum, 0);
    EXPECT_EQ(info.lastObjData.validFlag, 0u);
    EXPECT_EQ(info.dirInfo, dirs);
    dirs[0].status = 0x3a;
    dfm_ClearDirMarks(dirs, 1);
    EXPECT_EQ(dirs[0].status, 0x0a);
    dfm_ResetDirEntries(dirs, 2);
    EXPECT_EQ(dirs[1].objListHead, DFM_LIST_INITDATA);
    EXPECT_EQ(dirs[0].status, 0);
}

TEST_F(Tables, DeletingAnObjectLowersTheFolderMark) {
    card({{"100VXDCF", jpegs(1, 3)}});
    DfmObjectId three{100, 3, 0};
    ASSERT_EQ(DFM_ObjDeleteObject(&three), DFM_ERR_OK);
    EXPECT_EQ(dfm_DirEntry(0, 100)->exObjNo, 2);
    EXPECT_EQ(DFM_ObjDeleteObject(&three), DFM_ERR_NOT_OBJNO);
    uint32_t index = 0;
    DfmObjectId two{100, 2, 0};
    ASSERT_EQ(DFM_GetObjectIndex(&two, &index), DFM_ERR_OK);
    EXPECT_EQ(index, 2u);
    uint32_t total = 0;
    DFM_GetObjCount(0, &total);
    EXPECT_EQ(total, 2u);
}

TEST_F(Tables, AFullPoolEvictsAFolderThatIsNotLocked) {
    dfm_lockFolderNo[DFM_LOCK_PLAY] = 100;
    dfm_lockFolderNo[DFM_LOCK_REC] = 100;
    card({{"100VXDCF", jpegs(1, 9000)}, {"101VXDCF", jpegs(1, 9000)}, {"102VXDCF", jpegs(1, 9000)},
          {"103VXDCF", jpegs(1, 9000)}});
    EXPECT_EQ(dfm_DirEntry(0, 103)->totalObjCnt, 9000);
    EXPECT_EQ(dfm_DirEntry(0, 100)->objListHead != DFM_LIST_INITDATA, true);
    EXPECT_NE(dfm_DirEntry(0, 102)->status & DFM_DIRSTATE_NO_INIT, 0);  // evicted, scanned again when used
    EXPECT_EQ(dfm_DirEntry(0, 102)->objListHead, DFM_LIST_INITDATA);
    EXPECT_EQ(dfm_DirEntry(0, 101)->status & DFM_DIRSTATE_NO_INIT, 0);
    DfmObjectId kept{100, 9000, 0};
    uint8_t state = 0;
    EXPECT_EQ(DFM_ObjGetObjectStatus(&kept, &state), DFM_ERR_OK);
}

TEST_F(Tables, MovieFoldersOfBothTypesAndTheirFiles) {
    DFM_SetMovRecType(DFM_MP4_FORMAT_TYPE_AVC);
    dfm_MovStartReset(0);
    card({{"101VXDCF", {}}});
    movie_root({"101MNV01"});
    const DfmMovDirInfo& dirs = dfm_MovCurrentInfo[0]->movDirInfo;
    EXPECT_TRUE(dfm_TestBit(dirs.movRecBackDirNoTbl, 1));
    EXPECT_EQ(dfm_MovSelectFolder(0, 0), 101);
    ASSERT_EQ(dfm_MovFolderScanBegin(0, 101, 2), DFM_ERR_OK);
    DfmDirEntry mah = entry("MAH00001.MP4");
    dfm_MovFolderScanEntry(0, 101, 2, &mah);
    DfmMovFileInfo& files = dfm_MovCurrentInfo[0]->movFileInfo;
    EXPECT_EQ(files.movPlayFielNo, 0);  // class 1: not of the folder's type
    EXPECT_TRUE(dfm_TestBit(files.movReptPlayFileNoTbl, 0));
    EXPECT_EQ(files.movRecFielNo, 0);   // the folder is not of the recording type

    dfm_MovStartReset(0);
    movie_root({"101ANV01", "101MNV01"});
    EXPECT_TRUE(dfm_TestBit(dirs.movRecDirNoTbl, 1));
    EXPECT_TRUE(dfm_TestBit(dirs.movRecBackDirNoTbl, 1));
    char path[40];
    DfmFolderId f{101, 0};
    ASSERT_EQ(DFM_DirGetMovieDirPath(&f, path), DFM_ERR_OK);
    EXPECT_STREQ(path, "A:/MP_ROOT/101ANV01");
    ASSERT_EQ(dfm_MovFolderScanBegin(0, 101, 2), DFM_ERR_OK);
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
    EXPECT_EQ(id.object, 3);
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

}  // namespace
