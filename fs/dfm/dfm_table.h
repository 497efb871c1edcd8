// The DCF file manager's picture of a card drive: the folder table (folders 100..999), the
// object lists in the shared pool, the movie folder information, and the numbering of new
// stills and movies. The scans are fed one directory entry at a time by whoever reads the
// card; everything here works on the tables alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_keylist.h"
#include "fs/dfm/dfm_name.h"

constexpr uint16_t DFM_OBJ_POOL_SIZE = 30000;
constexpr uint16_t DFM_FOLDER_OBJ_MAX = 4000;  // objects a folder takes before a new one opens

// Folder states (bits).
constexpr uint8_t DFM_DIRSTATE_NONE = 0;
constexpr uint8_t DFM_DIRSTATE_MEM = 0x01;      // created in memory only
constexpr uint8_t DFM_DIRSTATE_MEDIA = 0x02;    // on the card
constexpr uint8_t DFM_DIRSTATE_NO_INIT = 0x04;  // list not made yet
constexpr uint8_t DFM_DIRSTATE_IRREGULAR = 0x08;

// Object states.
constexpr uint8_t DFM_OBJSTATE_NONE = 0;
constexpr uint8_t DFM_OBJSTATE_MEM = 1;
constexpr uint8_t DFM_OBJSTATE_MEDIA = 2;
constexpr uint16_t DFM_OBJTYPE_CONFLICT = 0x20;  // two files of one number with different prefixes

constexpr int DFM_LOCK_PLAY = 0;
constexpr int DFM_LOCK_REC = 1;

// One folder entry (folder 100 + index).
struct DfmDirInfo {
    uint16_t totalObjCnt;
    uint16_t extotalObjCnt;
    uint16_t exObjNo;
    uint16_t objListHead;
    uint16_t objListTail;
    char suffix[DFM_SUFFIX_LEN];
    uint8_t status;
    uint16_t year;
    uint8_t month;
    uint8_t day;
};
static_assert(sizeof(DfmDirInfo) == 20, "folder entry layout");

// One object record (12 bytes).
struct DfmObjInfo {
    uint16_t type;
    uint8_t state;
    uint8_t protect;
    char prefix[DFM_PREFIX_LEN];
    uint32_t size;
};
static_assert(sizeof(DfmObjInfo) == 12, "object record layout");

struct DfmLastObj {
    uint32_t validFlag;
    uint32_t lastObjectID;  // folder << 16 | object of the last reservation
    uint32_t lastTimeZone;
    uint32_t prevSerialNo;
    uint32_t prevTimeZone;
};
static_assert(sizeof(DfmLastObj) == 20, "last-object record layout");

struct DfmMediaInfo {
    uint16_t totalDirNum;
    uint16_t exMaxFolderNo;
    uint16_t minFolderNo;
    uint16_t maxFolderNo;
    uint32_t totalObjNum;
    uint32_t exTotalObjNum;
    uint16_t dpoftotalNum;
    uint8_t dcimStatus;
    uint8_t miscStatus;
    uint8_t dpofStatus;
    DfmDirInfo* dirInfo;
    DfmLastObj lastObjData;
};

struct DfmCtrlInfo {
    uint8_t folderForm;  // 0 standard, 1 date form
    uint8_t objectForm;  // 0 "DSC0", 1 "_DSC"
    uint8_t objNoMode;   // 1 serial numbering, 0 restart in each new folder
    DfmMediaInfo* mediaInfo[2];
    DfmListHeader* objHeader;
    DfmListHeader* dpofHeader[2];
};

// The movie current info of a drive (15,370 bytes, the layout the console prints).
struct DfmMovFileInfo {
    uint8_t movRecFielNoTbl[DFM_MOV_FILE_TBL_SIZE];
    uint16_t movRecFielNo;
    uint8_t movPlayFileNoTbl[DFM_OBJECT_MAX];
    uint8_t reserved;
    uint8_t movProtectPlayFileNoTbl[DFM_MOV_FILE_TBL_SIZE];
    uint8_t movReptPlayFileNoTbl[DFM_MOV_FILE_TBL_SIZE];
    uint8_t movReptPlayFileNoInfoTbl[DFM_MOV_FILE_TBL_SIZE];
    uint16_t movPlayFielNo;
};

struct DfmMovCurrentInfo {
    uint8_t status;
    uint8_t drive;
    uint8_t mpRootStatus;
    uint8_t movRecType;
    uint16_t movRecCurrentDirNo;
    uint16_t movPlayCurrentDirNo;
    DfmMovDirInfo movDirInfo;
    DfmMovFileInfo movFileInfo;
};
static_assert(sizeof(DfmMovCurrentInfo) == 15370, "movie current info layout");
static_assert(offsetof(DfmMovCurrentInfo, movFileInfo) == 358, "movie current info layout");
static_assert(offsetof(DfmMovCurrentInfo, movFileInfo.movPlayFileNoTbl) == 1612, "movie current info layout");
static_assert(offsetof(DfmMovCurrentInfo, movFileInfo.movPlayFielNo) == 15368, "movie current info layout");

constexpr uint8_t DFM_MOV_INFO_STATE_NG = 0;
constexpr uint8_t DFM_MOV_INFO_STATE_OK = 1;
constexpr uint8_t DFM_MOV_MP4_FORMAT_HD = 0;
constexpr uint8_t DFM_MOV_MP4_FORMAT_SD = 1;

extern DfmCtrlInfo dfm_CtrlInfo;
extern DfmMediaInfo dfm_mediaInfo[2];
extern DfmListHeader dfm_objHeader;
extern DfmDirInfo dfm_recDirInfo;
extern uint16_t dfm_lockFolderNo[2];
extern uint16_t dfm_totalnextCnt;
extern uint8_t dfm_timeZone;
extern uint8_t dfm_movDirMemFlagTbl[DFM_MOV_DIR_TBL_SIZE];
extern uint8_t dfm_movRecType;
extern uint8_t dfm_movRecFormat;
extern DfmMovCurrentInfo* dfm_MovCurrentInfo[2];

// The state byte of a folder as a result code.
uint32_t dfm_DirStateResult(uint8_t status);
DfmDirInfo* dfm_DirEntry(uint8_t drive, uint16_t folder);  // null outside 100..999 or a bad drive

// ---- modes and tables -----------------------------------------------------------------------------
void dfm_InitTables();  // the globals as the task sets them at start
uint32_t DFM_Initialize(const DfmInitParam* param);
uint32_t DFM_SetObjectForm(uint32_t form);
uint32_t DFM_SetFileNoMode(uint32_t mode);
uint32_t DFM_ResetFileNo();
uint32_t DFM_ClearEntryList(uint8_t drive);

// ---- the start's scans, one directory entry at a time ------------------------------------------
// "/DCIM": each entry, then the end.
void dfm_ScanDcimEntry(uint8_t drive, const DfmDirEntry* entry);
void dfm_ScanDcimEnd(uint8_t drive);
// One folder: begin, each entry, end (builds its object list).
uint32_t dfm_FolderScanBegin(uint8_t drive, uint16_t folder);
uint32_t dfm_FolderScanEntry(uint8_t drive, uint16_t folder, const DfmDirEntry* entry);
uint32_t dfm_FolderScanEnd(uint8_t drive, uint16_t folder);
// "/MP_ROOT": reset, each entry, then the movie folder scan of one folder (kind 0 recording
// tables, 1 play tables, 2 both): begin, each entry.
void dfm_MovStartReset(uint8_t drive);
void dfm_MovScanRootEntry(uint8_t drive, const DfmDirEntry* entry);
uint32_t dfm_MovFolderScanBegin(uint8_t drive, uint16_t folder, uint8_t kind);
void dfm_MovFolderScanEntry(uint8_t drive, uint16_t folder, uint8_t kind, const DfmDirEntry* entry);
// The folder the start selects for both movie roles (0 when none).
uint16_t dfm_MovSelectFolder(uint8_t drive, uint16_t requested);

// ---- numbering and registration ------------------------------------------------------------------
uint32_t DFM_ObjGetObjectNext(const DfmFolderId* folder, const DfmDate* date, DfmObjectId* out);
uint32_t DFM_ObjPeekObjectNext(const DfmFolderId* folder, const DfmDate* date, DfmObjectId* out);
uint32_t DFM_ObjCancelLastObject(const DfmObjectId* object);
uint32_t DFM_ObjAddObject(const DfmObjectId* object, uint16_t type, uint32_t size);
uint32_t DFM_ObjDeleteObject(const DfmObjectId* object);
uint32_t DFM_DirGetDirNext(uint8_t drive, const DfmDate* date, uint16_t* folder, char* path);
uint32_t DFM_DirAddDir(const DfmFolderId* folder);
uint32_t DFM_MediaGetRecordableCount(const DfmFolderId* folder, const DfmDate* date, uint32_t* count);
uint32_t DFM_DirGetRecCurrent(uint8_t drive, const DfmDate* today, uint16_t* folder);

// ---- queries -------------------------------------------------------------------------------------
uint32_t DFM_GetDirCount(uint8_t drive, uint16_t* count);
uint32_t DFM_GetObjCount(uint8_t drive, uint32_t* count);
uint32_t DFM_GetExObjCount(uint8_t drive, uint32_t* count);
uint32_t DFM_GetFolderMinMaxNumber(uint8_t drive, uint16_t* min, uint16_t* max);
uint32_t DFM_DirGetDirStatus(const DfmFolderId* folder, uint16_t* status);
uint32_t DFM_DirGetObjectCount(const DfmFolderId* folder, uint16_t* count);
uint32_t DFM_DirGetObjectMinMaxNumber(const DfmFolderId* folder, uint16_t* min, uint16_t* max);
uint32_t DFM_DirGetDirPath(const DfmFolderId* folder, char* path);
uint32_t DFM_ObjGetObjectType(const DfmObjectId* object, uint16_t* type);
uint32_t DFM_ObjGetObjectStatus(const DfmObjectId* object, uint8_t* state);
uint32_t DFM_ObjGetObjectProtect(const DfmObjectId* object, uint8_t* protect);
uint32_t DFM_ObjGetFileSize(const DfmObjectId* object, uint32_t* size);
uint32_t DFM_ObjGetObjectIndex(const DfmObjectId* object, uint16_t* index);
uint32_t DFM_GetObjectIndex(const DfmObjectId* object, uint32_t* index);
uint32_t DFM_GetFolderIndex(const DfmFolderId* folder, uint16_t* index);
// Name or path of one file of an object (file kind as dfm_MakeObjName's type).
uint32_t DFM_ObjGetObjectFileName(const DfmObjectId* object, uint16_t kind, char* name);
uint32_t DFM_ObjGetObjectPath(const DfmObjectId* object, uint16_t kind, char* path);

// ---- movie folders ---------------------------------------------------------------------------------
uint32_t DFM_SetMovRecType(uint8_t type);
uint32_t DFM_SetMovRecFormat(uint8_t format);
uint32_t DFM_MovAddDir(uint8_t drive, uint16_t folder);
uint32_t DFM_MovAddObject(uint8_t drive, uint16_t folder, uint16_t number);
uint32_t DFM_MovGetRecFileNo(uint8_t drive, uint16_t* count);
uint32_t DFM_MovGetNextObject(const DfmFolderId* folder, const DfmDate* date, DfmObjectId* out);
uint32_t DFM_MovGetRecordableCount(uint8_t drive, const DfmDate* date, uint32_t* count);
uint32_t DFM_DirGetMovieDirPath(const DfmFolderId* folder, char* path);
// The start's last movie step: `folder` (above 99) becomes both current folders.
void dfm_MovStartFinish(uint8_t drive, uint16_t folder);
uint32_t dfm_MovFolderScanEnd(uint8_t drive, uint16_t folder, uint8_t kind);

// ---- media records beside the list store -------------------------------------------------------
void dfm_ResetDirEntries(DfmDirInfo* entries, uint16_t count);
void dfm_ClearDirMarks(DfmDirInfo* entries, uint16_t count);  // status bits 0x10 and 0x20
void dfm_ResetMediaInfo(DfmMediaInfo* info);                  // the folder table pointer stays
void dfm_ClearLastObj(DfmLastObj* last);
void dfm_SetLastObj(DfmLastObj* last, uint32_t prev_serial, uint32_t prev_time_zone, uint32_t time_zone,
                    uint32_t object_id);
// Valid, the time-zone setting unchanged since, and the same object.
bool dfm_IsLastObj(const DfmLastObj* last, uint32_t object_id);
// Takes the reservation back when dfm_IsLastObj holds.
void dfm_RestoreLastObj(DfmLastObj* last, uint32_t object_id);
