#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fs/dfm/dfm_name.h"

namespace {

DfmDirEntry entry(const char* name, uint8_t attr) {
    DfmDirEntry e{};
    std::strncpy(e.name, name, sizeof(e.name) - 1);
    e.attr = attr;
    return e;
}

constexpr uint8_t kDir = DFM_ENTRY_ATTR_DIR;
constexpr uint8_t kFile = 0;

}  // namespace

TEST(DfmPaths, BothDrivesAndEveryOtherValue) {
    struct Case {
        uint32_t drive;
        const char* dcim;
        const char* folder;
        const char* movie;
    };
    const Case cases[] = {
        {0, "A:/DCIM", "A:/DCIM/100VXDCF/", "A:/MP_ROOT/100ANV01"},
        {1, "B:/DCIM", "B:/DCIM/100VXDCF/", "B:/MP_ROOT/100ANV01"},
        {7, "A:/DCIM", "A:/DCIM/100VXDCF/", "A:/MP_ROOT/100ANV01"},
    };
    for (const Case& k : cases) {
        char out[40];
        dfm_MakeDcimPath(k.drive, out);
        EXPECT_STREQ(out, k.dcim);
        dfm_MakeFolderPath(k.drive, 100, "VXDCF", 1, out);
        EXPECT_STREQ(out, k.folder);
        dfm_MakeMovieFolderPath(k.drive, 100, "ANV01", 0, out);
        EXPECT_STREQ(out, k.movie);
    }
    char out[40];
    dfm_MakeMiscPath(1, out);
    EXPECT_STREQ(out, "B:/MISC");
    dfm_MakeMovieRootPath(0, out);
    EXPECT_STREQ(out, "A:/MP_ROOT");
    EXPECT_EQ(dfm_ToFmgrDrive(1), 2);
    EXPECT_EQ(dfm_ToFmgrDrive(0), 1);
    EXPECT_TRUE(dfm_CheckDrive(1));
    EXPECT_FALSE(dfm_CheckDrive(2));
}

TEST(DfmPaths, AFullStillPathFitsThirtyBytesAndAMoviePathThirtyThree) {
    char folder[40], name[16];
    std::string path;
    dfm_MakeFolderPath(0, 100, "VXDCF", 1, folder);
    dfm_MakeObjName(1, 0, DFM_FILE_TYPE_JPG, nullptr, name);
    path = std::string(folder) + name;
    EXPECT_EQ(path, "A:/DCIM/100VXDCF/DSC00001.JPG");
    EXPECT_EQ(path.size() + 1, 30u);
    dfm_MakeMovieFolderPath(0, 100, "ANV01", 1, folder);
    name[0] = '\0';
    dfm_MakeMp4FileName(1, 1, 64, DFM_MP4_FORMAT_TYPE_AVC, name);
    path = std::string(folder) + name;
    EXPECT_EQ(path, "A:/MP_ROOT/100ANV01/MAH00001.MP4");
    EXPECT_EQ(path.size() + 1, 33u);
}

TEST(DfmNames, SuffixesPrefixesAndObjectNames) {
    char out[16];
    DfmDate may21{2009, 5, 21};
    dfm_MakeDateSuffix(&may21, out);
    EXPECT_STREQ(out, "90521");
    DfmDate dec3{2010, 12, 3};
    dfm_MakeFolderSuffix(DFM_FOLDER_FORM_DATE, &dec3, out);
    EXPECT_STREQ(out, "01203");
    char folder[16];
    dfm_MakeFolderName(100, out, folder);
    EXPECT_STREQ(folder, "10001203");
    dfm_MakeFolderSuffix(DFM_FOLDER_FORM_STD, &dec3, out);
    EXPECT_STREQ(out, "VXDCF");
    std::strcpy(out, "keep");
    dfm_MakeFolderSuffix(2, &dec3, out);
    EXPECT_STREQ(out, "keep");

    struct Case {
        uint16_t object;
        uint8_t form;
        uint16_t type;
        const char* stored;
        const char* name;
    };
    const Case cases[] = {
        {42, 0, DFM_FILE_TYPE_NO_ALL, "_DSC", "????0042.*"},
        {42, 0, DFM_FILE_TYPE_OTHER, nullptr, "DSC00042"},
        {42, 1, DFM_FILE_TYPE_JPG, nullptr, "_DSC0042.JPG"},
        {9999, 0, DFM_FILE_TYPE_MPO, "ABCD", "ABCD9999.MPO"},
        {7, 0, DFM_FILE_TYPE_THM, nullptr, "DSC00007.THM"},
        {7, 0, DFM_FILE_TYPE_QRW, nullptr, "DSC00007.QRW"},
        {7, 1, DFM_FILE_TYPE_OBJ_ALL, "DSC0", "DSC00007.*"},
        {7, 0, 0x33, nullptr, "DSC00007"},
    };
    for (const Case& k : cases) {
        dfm_MakeObjName(k.object, k.form, k.type, k.stored, out);
        EXPECT_STREQ(out, k.name);
    }
    char prefix[5] = {};
    dfm_MakeObjPrefix(1, prefix);
    EXPECT_STREQ(prefix, "_DSC");
    char suffix[6] = {};
    dfm_MakeMovieSuffix(DFM_MP4_FORMAT_TYPE_MPEG4, suffix);
    EXPECT_STREQ(suffix, "MNV01");
}

TEST(DfmNames, Mp4NamesBySizeCodeAndAttribute) {
    struct Case {
        uint8_t kind;
        uint8_t size_code;
        uint8_t attribute;
        const char* name;
    };
    const Case cases[] = {
        {1, 1, 64, "MAH00005.MP4"}, {1, 2, 2, "MAQ00005.THM"}, {1, 3, 64, "MAS00005.MP4"}, {1, 4, 0, "MAV00005"},
        {0, 1, 64, "M4H00005.MP4"}, {0, 2, 64, "M4V00005.MP4"}, {5, 2, 64, "M4V00005.MP4"}, {0, 3, 64, "xy0005.MP4"},
    };
    for (const Case& k : cases) {
        char out[20] = "xy";
        dfm_MakeMp4FileName(5, k.size_code, k.attribute, k.kind, out);
        EXPECT_STREQ(out, k.name);
    }
}

TEST(DfmNames, NumberChecksByMode) {
    EXPECT_TRUE(dfm_CheckFolderNo(100, 0));
    EXPECT_FALSE(dfm_CheckFolderNo(0, 0));
    EXPECT_TRUE(dfm_CheckFolderNo(0, 3));
    EXPECT_FALSE(dfm_CheckFolderNo(0, 4));
    EXPECT_FALSE(dfm_CheckFolderNo(1000, 1));
    EXPECT_TRUE(dfm_CheckObjNo(9999, 0));
    EXPECT_FALSE(dfm_CheckObjNo(0, 0));
    EXPECT_TRUE(dfm_CheckObjNo(0, 2));
    EXPECT_FALSE(dfm_CheckObjNo(0, 3));
    EXPECT_EQ(dfm_GetFolderNo(dfm_MakeObjectId(123, 4567)), 123);
    EXPECT_EQ(dfm_GetObjNo(dfm_MakeObjectId(123, 4567)), 4567);
    EXPECT_TRUE(dfm_CmpFolderSuffix(0, "VXDCF", "VXDCF"));
    EXPECT_TRUE(dfm_CmpFolderSuffix(1, "905", "90521"));
    EXPECT_FALSE(dfm_CmpFolderSuffix(1, "90522", "90521"));
    EXPECT_FALSE(dfm_CmpFolderSuffix(2, "VXDCF", "VXDCF"));
}

// Which directory entries count, as one table.
TEST(DfmNames, EntryClassification) {
    struct Case {
        const char* name;
        uint8_t attr;
        bool folder;
        uint16_t folder_no;
        bool file;
        uint16_t object_no;
    };
    const Case cases[] = {
        {"100VXDCF", kDir, true, 100, false, 0},
        {"100VXDCF", kFile, false, 0, false, 0},  // eight characters only
        {"99_VXDCF", kDir, false, 0, false, 0},
        {"1000ABCD", kDir, true, 100, false, 0},
        {"101ABCDE", kDir, true, 101, false, 0},
        {"099ABCDE", kDir, false, 0, false, 0},
        {"100AB-DE", kDir, false, 0, false, 0},
        {".", kDir, false, 0, false, 0},
        {"..", kDir, false, 0, false, 0},
        {"DSC00001.JPG", kFile, false, 0, true, 1},
        {"DSC00000.JPG", kFile, false, 0, false, 0},
        {"DSC0A001.JPG", kFile, false, 0, false, 0},
        {"_DSC9999.QRW", kFile, false, 0, true, 9999},
        {"DSC00001.JPG", kDir, false, 0, false, 0},
        {"DSC0001.JPG", kFile, false, 0, false, 0},
        {"DS C0001.JPG", kFile, false, 0, false, 0},
        {".SC00001.JPG", kFile, false, 0, false, 0},
    };
    for (const Case& k : cases) {
        DfmDirEntry e = entry(k.name, k.attr);
        uint16_t folder = 0, object = 0;
        EXPECT_EQ(dfm_IsDcfFolderEntry(&e, &folder), k.folder) << k.name;
        if (k.folder) {
            EXPECT_EQ(folder, k.folder_no) << k.name;
        }
        EXPECT_EQ(dfm_IsDcfFileEntry(&e, &object), k.file) << k.name;
        if (k.file) {
            EXPECT_EQ(object, k.object_no) << k.name;
        }
    }
    EXPECT_EQ(dfm_GetFileType("DSC00001.JPG"), DFM_FILE_TYPE_JPG);
    EXPECT_EQ(dfm_GetFileType("DSC00001.jpg"), DFM_FILE_TYPE_OTHER);  // case-sensitive
    EXPECT_EQ(dfm_GetFileType("DSC00001.MPO"), DFM_FILE_TYPE_MPO);
    DfmDirEntry ro = entry("DSC00001.JPG", DFM_ENTRY_ATTR_READONLY);
    EXPECT_TRUE(dfm_IsReadOnlyEntry(&ro));
}

TEST(DfmNames, MovieFoldersAndFiles) {
    struct FolderCase {
        const char* name;
        uint8_t kind;
        uint8_t cls;
        uint16_t number;
    };
    const FolderCase folders[] = {
        {"101ANV01", 1, 0, 101}, {"101anv01", 1, 0, 101}, {"101ANV01", 0, 1, 101}, {"102MNV01", 0, 0, 102},
        {"102MNV01", 1, 1, 102}, {"103VXDCF", 1, 2, 103}, {"099ANV01", 1, 2, 0}, {"ABCDEFGH", 1, 0xff, 0},
    };
    for (const FolderCase& k : folders) {
        DfmDirEntry e = entry(k.name, kDir);
        uint16_t number = 1;
        EXPECT_EQ(dfm_ParseMovieFolder(k.kind, &e, &number), k.cls) << k.name;
        EXPECT_EQ(number, k.number) << k.name;
    }
    struct FileCase {
        const char* name;
        uint8_t kind;
        uint8_t cls;
        uint8_t size_code;
        uint16_t number;
    };
    const FileCase files[] = {
        {"mah00001.mp4", 1, 0, 1, 1},  {"MAQ00002.MP4", 1, 0, 2, 2}, {"MAV00003.MP4", 1, 0, 4, 3},
        {"M4H00004.MP4", 1, 1, 0, 4},  {"M4V00004.MP4", 0, 0, 2, 4}, {"MAH00005.THM", 1, 2, 1, 5},
        {"ABCD0006.THM", 1, 2, 0, 6},  {"MAH00007.JPG", 1, 3, 0, 7}, {"MAH0001.MP4", 1, 0xff, 0, 0},
        {"MAH00000.MP4", 1, 0xff, 0, 0}, {"MAH0000A.MP4", 1, 0xff, 0, 0},
    };
    for (const FileCase& k : files) {
        DfmDirEntry e = entry(k.name, kFile);
        uint8_t size_code = 9;
        uint16_t number = 9;
        EXPECT_EQ(dfm_ParseMp4File(k.kind, &e, &size_code, &number), k.cls) << k.name;
        EXPECT_EQ(size_code, k.size_code) << k.name;
        EXPECT_EQ(number, k.number) << k.name;
    }
}

TEST(DfmNames, TheRepresentativeFile) {
    // THM, QRW, JPG in this order: the JPEG ends as the representative; an MPO replaces it.
    uint16_t seen = 0;
    int replaced = 0;
    uint16_t main_type = 0;
    for (uint16_t type : {DFM_FILE_TYPE_THM, DFM_FILE_TYPE_QRW, DFM_FILE_TYPE_JPG}) {
        if (dfm_CanBeMainFile(type, seen)) {
            main_type = type;
            ++replaced;
        }
        seen = static_cast<uint16_t>(seen | type);
    }
    EXPECT_EQ(main_type, DFM_FILE_TYPE_JPG);
    EXPECT_EQ(replaced, 3);
    EXPECT_TRUE(dfm_CanBeMainFile(DFM_FILE_TYPE_MPO, seen));
    EXPECT_FALSE(dfm_CanBeMainFile(DFM_FILE_TYPE_JPG, DFM_FILE_TYPE_JPG));
    EXPECT_FALSE(dfm_CanBeMainFile(DFM_FILE_TYPE_THM, DFM_FILE_TYPE_QRW));
    EXPECT_FALSE(dfm_CanBeMainFile(DFM_FILE_TYPE_OTHER, 0));
}

TEST(DfmNames, HighestMarkedMovieNumbers) {
    DfmMovDirInfo info{};
    EXPECT_EQ(dfm_GetMaxMovieFolderNo(&info), 0);
    dfm_SetBit(info.movReptDirNoTbl, 999 - 100);
    EXPECT_EQ(dfm_GetMaxMovieFolderNo(&info), 999);
    info.movRecDirNoTbl[DFM_MOV_DIR_TBL_SIZE - 1] = 0xf0;  // bits beyond 999
    EXPECT_EQ(dfm_GetMaxMovieFolderNo(&info), 999);
    dfm_ClearBit(info.movReptDirNoTbl, 999 - 100);
    dfm_SetBit(info.movRecBackDirNoTbl, 105 - 100);
    EXPECT_EQ(dfm_GetMaxMovieFolderNo(&info), 105);
    uint8_t files[DFM_MOV_FILE_TBL_SIZE] = {};
    EXPECT_EQ(dfm_GetMaxMovieFileNo(files), 0);
    files[DFM_MOV_FILE_TBL_SIZE - 1] = 0x80;  // 10,000: ignored
    dfm_SetBit(files, 9999 - 1);
    EXPECT_EQ(dfm_GetMaxMovieFileNo(files), 9999);
    dfm_ClearBit(files, 9999 - 1);
    dfm_SetBit(files, 12 - 1);
    EXPECT_EQ(dfm_GetMaxMovieFileNo(files), 12);
}
