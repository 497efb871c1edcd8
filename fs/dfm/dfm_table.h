// The DCF file manager's picture of a card drive: the folder table (folders 100..999), the
// object lists in the shared pool, the movie folder information, and the numbering of new
// stills and movies. The table code takes the card's directory entries one at a time; the
// card-reading scans (dfm_scan.cpp) feed it.
#pragma once

#include <atomic>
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


// The saved current entries of a drive (filled by a fast start).
struct DfmCurrentEntry {
    uint8_t drive;
    uint8_t recAuto;
    uint16_t recFolder;
    uint16_t recBase;  // objects of the recording folder when the state was saved
    uint16_t playFolder;
    uint16_t playObject;
    uint16_t playIndex;
};
static_assert(sizeof(DfmCurrentEntry) == 12, "current-entry record layout");

// 0 while the restored tables have no object lists, 1 once the current folders' lists are
// made or after any full start.
extern uint8_t dfm_currentEntryInfo;
extern DfmCurrentEntry dfm_CurrentInfo[2];
// The saved play object's record, which answers for it before its folder's list is made.
extern DfmObjInfo dfm_savedPlayInfo[2];
// The snapshot's region of the backup-information file.
extern uint32_t dfm_hFlashif;
// The operation a client asked to cancel (DFM_ERR_OK: none); set in the client's task,
// read and cleared by tsk_file_dfm.
extern std::atomic<uint32_t> dfm_cancelOperationID;
// The debug menu's detail printing of the manager's own dumps (1 on).
extern uint8_t gb_DfmDbgDetailFlag;

// ---- modes and tables -----------------------------------------------------------------------------
void dfm_InitTables();  // the globals as the task sets them at start

// ---- the start's scans, one directory entry at a time ------------------------------------------
// "/DCIM": each entry, then the end.
void dfm_ScanDcimEntry(uint8_t drive, const DfmDirEntry* entry);
void dfm_ScanDcimEnd(uint8_t drive);
// One folder: begin, each entry, end (builds its object list).
uint32_t dfm_FolderScanBegin(uint8_t drive, uint16_t folder);
uint32_t dfm_FolderScanEntry(uint8_t drive, uint16_t folder, const DfmDirEntry* entry);
uint32_t dfm_FolderScanEnd(uint8_t drive, uint16_t folder);
// A folder's list given back (after a failed scan): counts as they were, bit 4 kept.
void dfm_FolderScanAbort(uint8_t drive, uint16_t folder, uint16_t objects, uint16_t files, uint16_t highest);
// The scan table (one record per object number - 1), cleared; for reads that build no list.
DfmObjInfo* dfm_ScanTable();
void dfm_ScanTableClear();
// "/MP_ROOT": reset, each entry, then the movie folder scan of one folder (kind 0 recording
// tables, 1 play tables, 2 both): begin, each entry.
void dfm_MovStartReset(uint8_t drive);
void dfm_MovScanRootEntry(uint8_t drive, const DfmDirEntry* entry);
uint32_t dfm_MovFolderScanBegin(uint8_t drive, uint16_t folder, uint8_t kind);
void dfm_MovFolderScanEntry(uint8_t drive, uint16_t folder, uint8_t kind, const DfmDirEntry* entry);
// The folder the start selects for both movie roles (0 when none).
uint16_t dfm_MovSelectFolder(uint8_t drive, uint16_t requested);
// The start's last movie step: `folder` (above 99) becomes both current folders.
void dfm_MovStartFinish(uint8_t drive, uint16_t folder);
uint32_t dfm_MovFolderScanEnd(uint8_t drive, uint16_t folder, uint8_t kind);
// Reads one movie folder from the card into the tables of `kind`.
uint32_t dfm_MovScanFolder(uint8_t drive, uint16_t folder, uint8_t kind);
// The movie current info on the console: while gb_DfmDbgDetailFlag is 1, or always.
void dfm_MovPrintInfo(uint8_t drive, bool always);

// ---- lists from the card ------------------------------------------------------------------------
// Makes a folder's object list when it is still to be made (bit 4), merging the
// reservations kept aside for the saved recording folder; the media totals follow.
uint32_t dfm_MakeDirList(uint8_t drive, uint16_t folder);
// The pre-step of the requests: the current folders' lists after a fast start.
void dfm_MakeCurrentEntry(uint8_t drive, uint32_t operation_id);
// An object's record in its folder's list or among the reservations kept aside (`aside`);
// null when it is not listed.
const DfmObjInfo* dfm_FindObjectInfo(uint8_t drive, uint16_t folder, uint16_t object, bool* aside);
// The object list nodes of the shared pool (read-only walks).
const DfmListNode* dfm_ObjNodes();
// The list that holds an object's node: its folder's, or dfm_recDirInfo's for the saved
// recording folder before its list is made.
DfmDirInfo* dfm_ObjListOwner(uint8_t drive, uint16_t folder);

// ---- the fast-start snapshot (dfm_fast.cpp) ------------------------------------------------
// Registers the snapshot's regions once (DFM_Initialize).
void dfm_RegisterSnapshot();
// A full start of a drive: a stored snapshot no longer tells the card's state and goes.
void dfm_ForgetSnapshot();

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
// The time-zone setting now.
uint8_t dfm_TimeZoneNow();
// Today by the camera's clock ({0, 0, 0} when it cannot be read).
DfmDate dfm_Today();
// The suffix a folder made today would get fits the entry's.
bool dfm_SuffixFitsToday(const DfmDirInfo* entry, const DfmDate* today);
