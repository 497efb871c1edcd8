// DCF paths and file names: how every folder and file of a card drive is spelled, and
// which directory entries count as DCF folders, DCF files, movie folders and MP4 files.
// Pure functions over fixed-width text; the callers size the buffers (30 bytes for a still
// path, 33 for a movie path).
#pragma once

#include <cstddef>
#include <cstdint>

#include "fs/dfm/dfm.h"

constexpr uint16_t DFM_FOLDER_MIN = 100;
constexpr uint16_t DFM_FOLDER_MAX = 999;
constexpr uint16_t DFM_FOLDER_COUNT = 900;
constexpr uint16_t DFM_OBJECT_MAX = 9999;
constexpr size_t DFM_SUFFIX_LEN = 5;
constexpr size_t DFM_PREFIX_LEN = 4;
constexpr size_t DFM_ENTRY_NAME_LEN = 12;  // 8.3 short name: eight characters, dot, three

// File-type codes, one bit per still extension.
constexpr uint16_t DFM_FILE_TYPE_JPG = 0x01;
constexpr uint16_t DFM_FILE_TYPE_THM = 0x02;
constexpr uint16_t DFM_FILE_TYPE_QRW = 0x04;
constexpr uint16_t DFM_FILE_TYPE_OTHER = 0x10;
constexpr uint16_t DFM_FILE_TYPE_MPO = 0x80;
// Only in requests for names: every file of the object (its own prefix), every file of the
// number (any prefix).
constexpr uint16_t DFM_FILE_TYPE_OBJ_ALL = 0xff01;
constexpr uint16_t DFM_FILE_TYPE_NO_ALL = 0xff02;

constexpr uint8_t DFM_FOLDER_FORM_STD = 0;
constexpr uint8_t DFM_FOLDER_FORM_DATE = 1;

// Movie kinds: 1 AVC folders "ANV01", 0 MPEG-4 folders "MNV01".
constexpr uint8_t DFM_MP4_FORMAT_TYPE_MPEG4 = 0;
constexpr uint8_t DFM_MP4_FORMAT_TYPE_AVC = 1;

constexpr uint8_t DFM_ENTRY_ATTR_READONLY = 0x01;
constexpr uint8_t DFM_ENTRY_ATTR_DIR = 0x10;

// Classes of dfm_ParseMovieFolder and dfm_ParseMp4File.
constexpr uint8_t DFM_MOV_CLASS_NONE = 0xff;

// A directory entry as the file manager's directory read delivers it (28 bytes).
struct DfmDirEntry {
    uint32_t size;
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t reserved[4];
    char name[13];  // NUL-terminated 8.3 name
    uint8_t attr;
    uint8_t reserved2[2];
};
static_assert(sizeof(DfmDirEntry) == 28, "directory entry layout");
static_assert(offsetof(DfmDirEntry, name) == 12 && offsetof(DfmDirEntry, attr) == 25, "directory entry layout");

// Folder-number tables of the movie folder information: bit b of byte k marks folder
// 100 + 8k + b.
constexpr size_t DFM_MOV_DIR_TBL_SIZE = 116;
// File-number tables: bit b of byte k marks file 8k + b + 1.
constexpr size_t DFM_MOV_FILE_TBL_SIZE = 1252;

struct DfmMovDirInfo {
    uint16_t totalDirNum;
    uint8_t movRecDirNoTbl[DFM_MOV_DIR_TBL_SIZE];
    uint8_t movRecBackDirNoTbl[DFM_MOV_DIR_TBL_SIZE];
    uint8_t movReptDirNoTbl[DFM_MOV_DIR_TBL_SIZE];
};

bool dfm_CheckDrive(uint32_t drive);
// The file manager's numbering of the same drive: 2 for drive 1, else 1.
uint8_t dfm_ToFmgrDrive(uint32_t drive);
uint16_t dfm_GetFolderNo(uint32_t object_id);
uint16_t dfm_GetObjNo(uint32_t object_id);
uint32_t dfm_MakeObjectId(uint16_t folder, uint16_t object);

void dfm_MakeDcimPath(uint32_t drive, char* out);
void dfm_MakeMiscPath(uint32_t drive, char* out);
void dfm_MakeMovieRootPath(uint32_t drive, char* out);
// Drive letter, "/DCIM/", three digits and the five suffix characters; "/" appended when
// `slash` is 1.
void dfm_MakeFolderPath(uint32_t drive, uint16_t folder, const char* suffix, uint8_t slash, char* out);
void dfm_MakeFolderName(uint16_t folder, const char* suffix, char* out);
// Five characters and a NUL: the year's last digit, two-digit month and day.
void dfm_MakeDateSuffix(const DfmDate* date, char* out);
// "VXDCF" or the date suffix, with a NUL; nothing for another form.
void dfm_MakeFolderSuffix(uint8_t folder_form, const DfmDate* date, char* out);
// Four characters, not terminated; nothing for another form.
void dfm_MakeObjPrefix(uint8_t object_form, char* out);
// Prefix (stored one, or by form; "????" for DFM_FILE_TYPE_NO_ALL), four digits, extension.
void dfm_MakeObjName(uint16_t object, uint8_t object_form, uint16_t type, const char* stored_prefix, char* out);
// Five characters, not terminated; nothing for another kind.
void dfm_MakeMovieSuffix(uint8_t kind, char* out);
void dfm_MakeMovieFolderPath(uint32_t drive, uint16_t folder, const char* suffix, uint8_t slash, char* out);
// Prefix of the size code and kind (appended to what `out` holds), four digits, ".THM" for
// attribute 2, ".MP4" for attribute 64.
void dfm_MakeMp4FileName(uint16_t object, uint8_t size_code, uint8_t attribute, uint8_t kind, char* out);
// The MP4 name prefix of a size code (null when the kind has no such code).
const char* dfm_Mp4Prefix(uint8_t kind, uint8_t size_code);

bool dfm_CheckFolderNo(uint32_t number, uint32_t mode);
bool dfm_CheckObjNo(uint32_t number, uint32_t mode);
bool dfm_CmpFolderSuffix(uint8_t folder_form, const char* text, const char* entry_suffix);
uint16_t dfm_GetFileType(const char* name);
bool dfm_CheckObjName(const char* name);
uint16_t dfm_GetObjNoFromName(const char* name);
bool dfm_CanBeMainFile(uint16_t type, uint16_t seen);

bool dfm_IsReadOnlyEntry(const DfmDirEntry* entry);
bool dfm_IsFileEntry(const DfmDirEntry* entry);
// A DCF folder entry (directory, 8 characters, three digits and five letters, digits or
// "_", number 100..999); its number.
bool dfm_IsDcfFolderEntry(const DfmDirEntry* entry, uint16_t* folder);
// A DCF file entry (not a directory, DCF name, number 1..9999); its number.
bool dfm_IsDcfFileEntry(const DfmDirEntry* entry, uint16_t* object);

// 0 a folder of the wanted kind, 1 of the other kind, 2 a DCF folder of no movie kind,
// 0xff not a DCF folder.
uint8_t dfm_ParseMovieFolder(uint8_t kind, const DfmDirEntry* entry, uint16_t* folder);
// 0 an MP4 of the wanted kind, 1 another MP4 or THM, 2 a thumbnail, 3 another DCF-named
// file, 0xff none.
uint8_t dfm_ParseMp4File(uint8_t kind, const DfmDirEntry* entry, uint8_t* size_code, uint16_t* object);
uint16_t dfm_GetMaxMovieFolderNo(const DfmMovDirInfo* info);
uint16_t dfm_GetMaxMovieFileNo(const uint8_t* table);

// Bits of the movie tables.
bool dfm_TestBit(const uint8_t* table, uint32_t bit);
void dfm_SetBit(uint8_t* table, uint32_t bit);
void dfm_ClearBit(uint8_t* table, uint32_t bit);
