// DCF file manager: the camera's picture of the DCF folders and objects of both card
// drives, the numbering of new stills and movies, the print-order jobs and the keyed
// lists of its clients. Its clients are the file server and the "dfm" debug menu.
//
// Two kinds of entry point:
//  - synchronous functions run in the caller's task against the in-memory tables and
//    return at once (the movie folder selections also read the card);
//  - asynchronous requests need the card: they post a message to tsk_file_dfm
//    (mailbox 1) and return an operation id; the task runs one request at a time and
//    calls the request's callback, in its own task, with the request's result record.
//    The record is one global per kind: it is valid during the callback only.
// Every entry point returns a DFM_ERR_* code; a null pointer or a drive other than 0
// (slot A, "A:") or 1 (slot B, "B:") gives DFM_ERR_ARGUMENT.
#pragma once

#include <cstdint>

// ---- result codes (the high half is 0x1d) --------------------------------------------------------

constexpr uint32_t DFM_ERR_OK = 0x1d0000;
constexpr uint32_t DFM_ERR_CANCELED = 0x1d0001;
constexpr uint32_t DFM_ERR_MEMFULL = 0x1d0002;
constexpr uint32_t DFM_ERR_ARGUMENT = 0x1d0003;
constexpr uint32_t DFM_ERR_REGULAR = 0x1d0004;
constexpr uint32_t DFM_ERR_MEDIA = 0x1d0005;   // the file manager reported a media error
constexpr uint32_t DFM_ERR_FMGR = 0x1d0006;    // any other file-manager failure
constexpr uint32_t DFM_ERR_SYSTEM = 0x1d00ff;
constexpr uint32_t DFM_ERR_NOT_DIR = 0x1d0101;
constexpr uint32_t DFM_ERR_FOLDERMAX = 0x1d0102;
constexpr uint32_t DFM_ERR_NOTINIT_DIR = 0x1d0103;
constexpr uint32_t DFM_ERR_NOT_OBJNO = 0x1d0201;
constexpr uint32_t DFM_ERR_FILEMAX = 0x1d0202;
constexpr uint32_t DFM_ERR_NOT_KEYWORD = 0x1d0401;
constexpr uint32_t DFM_ERR_NOTFREE_LIST = 0x1d0402;
constexpr uint32_t DFM_ERR_NOTINIT_LIST = 0x1d0403;
constexpr uint32_t DFM_ERR_DPOF_PROTECT = 0x1d0801;

// ---- ids and records -----------------------------------------------------------------------------

// An object of a drive: folder 100..999, object 1..9999, drive 0 (A:) or 1 (B:).
struct DfmObjectId {
    uint16_t folder;
    uint16_t object;
    uint8_t drive;
};

struct DfmFolderId {
    uint16_t folder;
    uint8_t drive;
};

// One slot of an object-id run's output array (8 bytes).
struct DfmObjectEntry {
    uint16_t folder;
    uint16_t object;
    uint8_t drive;
    uint8_t spare[3];
};
static_assert(sizeof(DfmObjectEntry) == 8, "object-id slot layout");

struct DfmDate {
    uint16_t year;
    uint8_t month;
    uint8_t day;
};

struct DfmDateTime {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};

// The start-up modes of DFM_Initialize, by meaning: each value 1 selects the first choice.
struct DfmInitParam {
    uint32_t folderForm;  // 1 standard ("VXDCF"), other: date form
    uint32_t objectForm;  // 1 "DSC0" file names, other: "_DSC"
    uint32_t fileNoMode;  // 0 numbering restarts in each new folder, other: serial
};

// Settings that give the start-up modes; each mode is its first choice unless the setting
// reads 2.
constexpr int32_t DFM_SETTING_FOLDER_FORM = 171;  // folder name: 2 date form
constexpr int32_t DFM_SETTING_OBJECT_FORM = 112;  // colour space: 2 "_DSC" names
constexpr int32_t DFM_SETTING_FILE_NO_MODE = 170; // file number: 2 restart in each folder

// ---- keyed lists of the clients ------------------------------------------------------------------

// One node of a list pool. The record of node i lies at the record area + i x record
// size; the area's base is kept in node 0's data pointer from initialisation on.
struct DfmListNode {
    uint16_t prev;
    uint16_t next;
    uint32_t key;
    void* data;
};

// A pool's header; its own head and tail serve a list kept in the header, other lists
// keep theirs in their owners' records.
struct DfmListHeader {
    DfmListNode* pool;
    uint16_t head;
    uint16_t tail;
    uint16_t freeHead;
    uint16_t allocated;  // slots ever handed out; those at and above are fresh
    uint16_t used;       // nodes now in lists
    uint16_t capacity;   // 0: not initialised
    uint16_t dataSize;
    uint32_t cache[3];   // node << 16 | ordinal position, most recent first; all-ones empty
};

struct DfmListParam {
    DfmListHeader* header;
    DfmListNode* pool;
    uint16_t capacity;
    uint16_t dataSize;
    void* dataArea;
};

// ---- print orders --------------------------------------------------------------------------------

// A job of a client's print-order list (12 bytes).
struct DfmDpofClientJob {
    char prefix[4];
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t flag;  // 1 when copied from the drive list
    uint8_t quantity;
    uint8_t spare[2];
};
static_assert(sizeof(DfmDpofClientJob) == 12, "client job layout");

struct DfmKeyWordParam {
    uint16_t folder;
    uint16_t object;
};

// The record of DFM_DpofListOperation.
struct DfmDpofListOp {
    uint8_t operation;  // 1 add, 2 delete, 3 modify, 4 get
    uint16_t folder;
    uint16_t object;
    uint8_t drive;
    DfmListHeader* list;
    DfmDpofClientJob* job;  // in for add and modify; out (the record's address) for get
};

constexpr uint8_t DFM_DPOF_OP_ADD = 1;
constexpr uint8_t DFM_DPOF_OP_DELETE = 2;
constexpr uint8_t DFM_DPOF_OP_MODIFY = 3;
constexpr uint8_t DFM_DPOF_OP_GET = 4;

// Date imprint forms of a print-order write.
constexpr uint8_t DFM_DPOF_DATE_NONE = 0;
constexpr uint8_t DFM_DPOF_DATE_MONTH_NAME = 1;  // MAY.21.2009
constexpr uint8_t DFM_DPOF_DATE_DAY_FIRST = 2;   // 21.05.2009
constexpr uint8_t DFM_DPOF_DATE_YEAR_FIRST = 4;  // 2009.05.21

// ---- asynchronous requests: parameters and result records ---------------------------------------

// A completion: called in tsk_file_dfm with the request's result record.
using DfmCallback = void (*)(void* result);

constexpr uint8_t DFM_LOCK_KIND_PLAY = 1;
constexpr uint8_t DFM_LOCK_KIND_REC = 2;

struct DfmStartParam {
    uint16_t folder;  // preferred play folder; 0 none
    uint8_t drive;
    uint32_t mode;    // 1: compare the print-order job count before and after the scan
    DfmCallback callback;
};

struct DfmDirAtParam {
    uint16_t folder;
    uint8_t drive;
    DfmCallback callback;
    uint8_t lockKind;  // DFM_LOCK_KIND_PLAY or DFM_LOCK_KIND_REC
};

struct DfmObjInfoParam {
    uint16_t folder;
    uint16_t object;
    uint8_t drive;
    DfmObjectEntry* out;  // room for `count` slots
    int16_t step;         // objects to move from the given one first (negative: backwards)
    uint16_t count;
    DfmCallback callback;
    uint8_t lockKind;
};

struct DfmDpofListParam {
    DfmListHeader header;        // the list to fill, initialised over the pools below
    DfmListNode* pool;
    DfmDpofClientJob* records;
    uint16_t capacity;
    uint8_t drive;
    DfmCallback callback;
};

struct DfmDpofWriteParam {
    uint8_t drive;
    uint8_t dateForm;  // DFM_DPOF_DATE_*
    DfmCallback callback;
};

struct DfmDpofReleaseParam {
    uint8_t drive;
    DfmCallback callback;
};

struct DfmFolderFormParam {
    uint8_t drive;
    uint32_t form;  // 1 standard, any other value date form
    DfmCallback callback;
};

struct DfmStartResult {
    DfmObjectId play;     // the play object ({0, 0, drive} when none)
    uint8_t spare[2];
    DfmFolderId rec;      // the recording folder (0 when none usable)
    uint32_t operationId;
    uint32_t result;
};
static_assert(sizeof(DfmStartResult) == 20, "start result layout");

struct DfmDirInitResult {
    uint32_t operationId;
    uint32_t result;
};

struct DfmObjInfoResult {
    DfmObjectEntry* out;  // the caller's array
    uint16_t count;       // ids delivered
    uint32_t operationId;
    uint32_t result;
};

struct DfmFolderFormResult {
    uint16_t folder;  // 0: none usable, the caller asks for a new one
    uint8_t drive;
    uint32_t operationId;
    uint32_t result;
};

struct DfmDpofListResult {
    DfmListHeader header;  // the filled list over the caller's pools
    uint16_t total;        // sum of the quantities
    uint32_t operationId;
    uint32_t result;
};

struct DfmDpofDoneResult {
    uint32_t operationId;
    uint32_t result;
};

extern DfmStartResult dfm_start_result;
extern DfmDirInitResult dfm_dirInitResult;
extern DfmObjInfoResult Objinforesult;
extern DfmFolderFormResult dfm_setFolderFormResult;
extern DfmDpofListResult dfm_DpofListResult;
extern DfmDpofDoneResult dfm_DpofWriteResult;
extern DfmDpofDoneResult dfm_DpofReleseResult;

// Each posts its request and stores the operation id; DFM_ERR_SYSTEM when the message
// cannot be posted.
uint32_t DFM_Start(const DfmStartParam* param, uint32_t* operation_id);
uint32_t DFM_DirGetDirAt(const DfmDirAtParam* param, uint32_t* operation_id);
uint32_t DFM_ObjGetObjectInfo(const DfmObjInfoParam* param, uint32_t* operation_id);
uint32_t DFM_DpofGetList(const DfmDpofListParam* param, uint32_t* operation_id);
uint32_t DFM_DpofWrite(const DfmDpofWriteParam* param, uint32_t* operation_id);
uint32_t DFM_DpofRelease(const DfmDpofReleaseParam* param, uint32_t* operation_id);
uint32_t DFM_SetFolderForm(const DfmFolderFormParam* param, uint32_t* operation_id);
// Marks an operation for cancellation (a queued or running start stops before its next
// batch of directory entries and completes no more); returns the id.
uint32_t DFM_CancelOperate(uint32_t operation_id);

// ---- start-up, modes and the stored state --------------------------------------------------------

uint32_t DFM_Initialize(const DfmInitParam* param);
// DFM_Initialize with the modes read from settings 171, 112 and 170, each by its meaning.
uint32_t DFM_InitializeFromSettings();
uint32_t DFM_SetObjectForm(uint32_t form);  // 1 "DSC0", other "_DSC"
uint32_t DFM_SetFileNoMode(uint32_t mode);  // 0 restart in each folder (and the serial to 0), other serial
uint32_t DFM_ResetFileNo();
uint32_t DFM_ClearEntryList(uint8_t drive);

// The state kept over a power-off. No snapshot store is fitted yet: a fast start always
// answers flag 0 (run DFM_Start), and a write is accepted and kept nowhere.
struct DfmBackUpParam {
    uint8_t drive;
    uint8_t mode;  // 1 or 3 erase, 2 write
    uint8_t spare[2];
    DfmObjectId play;
    uint8_t spare2[2];
    uint16_t recFolder;
};
uint32_t DFM_SetBackUpData(const DfmBackUpParam* param);
uint32_t DFM_FastStart(uint8_t drive, DfmObjectId* play, DfmFolderId* rec, uint8_t* restored);
// After a fast start, once the drive is mounted: whether the card is the one the snapshot
// was taken of, as it was then (`same` 1). On 0 the restored tables are dropped and the
// caller starts the drive fully (DFM_Start). DFM_ERR_ARGUMENT for a bad drive or pointer.
uint32_t DFM_FastStartCheckMedia(uint8_t drive, uint8_t* same);

// ---- drive queries ---------------------------------------------------------------------------------

uint32_t DFM_GetDirCount(uint8_t drive, uint16_t* count);
uint32_t DFM_GetObjCount(uint8_t drive, uint32_t* count);
uint32_t DFM_GetExObjCount(uint8_t drive, uint32_t* count);
uint32_t DFM_GetObjectNextCount(uint8_t drive, uint16_t* count);  // reserved, not yet written
uint32_t DFM_GetObjectIndex(const DfmObjectId* object, uint32_t* index);
uint32_t DFM_GetFolderIndex(const DfmFolderId* folder, uint16_t* index);
uint32_t DFM_GetFolderMinMaxNumber(uint8_t drive, uint16_t* min, uint16_t* max);
// Status 2 ("/DCIM" or "/MISC" is on the card), told to the file manager.
uint32_t DFM_SetDcimFolderStatus(uint8_t drive);
uint32_t DFM_SetMiscFolderStatus(uint8_t drive);
uint32_t DFM_GetDcimFolderStatus(uint8_t drive, uint8_t* status);
uint32_t DFM_GetMiscFolderStatus(uint8_t drive, uint8_t* status);
// "A:/DCIM", "A:/MISC" (8 bytes), "A:/MP_ROOT" (11 bytes), cleared first.
uint32_t DFM_GetDcimFolderPath(uint8_t drive, char* path);
uint32_t DFM_GetMiscFolderPath(uint8_t drive, char* path);
uint32_t DFM_GetMpRootFolderPath(uint8_t drive, char* path);
uint32_t DFM_MediaGetRecordableCount(const DfmFolderId* folder, const DfmDate* date, uint32_t* count);

// ---- folders ---------------------------------------------------------------------------------------

// Creates the next folder in memory and makes it the recording folder; its path (30 bytes).
uint32_t DFM_DirGetDirNext(uint8_t drive, const DfmDate* date, uint16_t* folder, char* path);
uint32_t DFM_DirAddDir(const DfmFolderId* folder);
uint32_t DFM_DirDeleteDir(const DfmFolderId* folder);
uint32_t DFM_DirReleaseAllObject(const DfmFolderId* folder);
struct DfmDirInfoParam {
    uint16_t folder;
    uint8_t drive;
    int16_t step;
    uint16_t count;
};
uint32_t DFM_DirGetDirInfo(const DfmDirInfoParam* param, DfmFolderId* out, uint16_t* delivered);
uint32_t DFM_DirGetDirPath(const DfmFolderId* folder, char* path);
uint32_t DFM_DirGetDirName(const DfmFolderId* folder, char* name);  // 9 bytes
uint32_t DFM_DirGetMovieDirPath(const DfmFolderId* folder, char* path);
uint32_t DFM_DirGetDirStatus(const DfmFolderId* folder, uint16_t* status);  // 0 none, 1 memory, 2 card
uint32_t DFM_DirCreationDate(const DfmFolderId* folder, DfmDateTime* date);
uint32_t DFM_DirGetDirRegular(const DfmFolderId* folder, uint32_t* irregular);
uint32_t DFM_DirGetObjectCount(const DfmFolderId* folder, uint16_t* count);
uint32_t DFM_DirGetExObjectCount(const DfmFolderId* folder, uint16_t* count);
uint32_t DFM_DirDeleteExObjectCount(const DfmFolderId* folder, uint16_t count);
uint32_t DFM_DirGetObjectMinMaxNumber(const DfmFolderId* folder, uint16_t* min, uint16_t* max);
// The same after the current folders' lists are made.
uint32_t DFM_DirGetObjectMinMaxNumberForUSB(const DfmFolderId* folder, uint16_t* min, uint16_t* max);
uint32_t DFM_DirGetRecCurrent(uint8_t drive, const DfmDate* today, uint16_t* folder);

// ---- objects ---------------------------------------------------------------------------------------

// Reserves the next object for recording (folder 0: let the numbering choose).
uint32_t DFM_ObjGetObjectNext(const DfmFolderId* folder, const DfmDate* date, DfmObjectId* out);
uint32_t DFM_ObjPeekObjectNext(const DfmFolderId* folder, const DfmDate* date, DfmObjectId* out);
// Takes back a reservation that was never written. The last one gives its number back
// (the serial and time zone as before it); an earlier one of a burst is dropped and
// leaves a gap in the numbering.
uint32_t DFM_ObjCancelLastObject(const DfmObjectId* object);
uint32_t DFM_ObjAddObject(const DfmObjectId* object, uint16_t type, uint32_t size);
uint32_t DFM_ObjDeleteObject(const DfmObjectId* object);
// Name or path of one file of an object (file-type code as dfm_MakeObjName's type).
uint32_t DFM_ObjGetObjectFileName(const DfmObjectId* object, uint16_t kind, char* name);
uint32_t DFM_ObjGetObjectPath(const DfmObjectId* object, uint16_t kind, char* path);
uint32_t DFM_ObjGetObjectType(const DfmObjectId* object, uint16_t* type);
uint32_t DFM_ObjGetObjectStatus(const DfmObjectId* object, uint8_t* state);
uint32_t DFM_ObjGetObjectProtect(const DfmObjectId* object, uint8_t* protect);
uint32_t DFM_ObjGetFileSize(const DfmObjectId* object, uint32_t* size);
uint32_t DFM_ObjGetObjectIndex(const DfmObjectId* object, uint16_t* index);
struct DfmProtectParam {
    uint16_t folder;
    uint16_t object;
    uint8_t drive;
    uint8_t mode;     // 0 one object, 1 the whole folder
    uint8_t protect;
};
uint32_t DFM_ObjSetObjectProtect(const DfmProtectParam* param);
// The nearest existing object at or beyond the given number (direction 1 upwards, other
// downwards); object 0 when none.
uint32_t DFM_ObjGetObjectCurrentNext(const DfmObjectId* object, uint8_t direction, DfmObjectId* out);

// ---- movie folders ---------------------------------------------------------------------------------

constexpr uint8_t DFM_MOV_KIND_REC = 0;
constexpr uint8_t DFM_MOV_KIND_PLAY = 1;
constexpr uint8_t DFM_MOV_KIND_BOTH = 2;

uint32_t DFM_SetMovRecType(uint8_t type);      // 1 AVC, 0 MPEG-4
uint32_t DFM_SetMovRecFormat(uint8_t format);  // 0 HD, 1 SD
uint32_t DFM_MovAddDir(uint8_t drive, uint16_t folder);
uint32_t DFM_MovAddObject(uint8_t drive, uint16_t folder, uint16_t number);
uint32_t DFM_MovGetRecFileNo(uint8_t drive, uint16_t* count);
uint32_t DFM_MovGetNextObject(const DfmFolderId* folder, const DfmDate* date, DfmObjectId* out);
uint32_t DFM_MovGetRecordableCount(uint8_t drive, const DfmDate* date, uint32_t* count);
// The folder and file numbers the next movie recording of the date takes, from the recording
// folder `folder` (0: none chosen yet), as the next object would be numbered; nothing is taken
// (the folder may still have to be made). `out` gets {folder, file, drive}.
uint32_t dfm_GetFolderNoInfo(const DfmFolderId* folder, const DfmDate* date, DfmObjectId* out);
// The folders the next still of the date makes on the card before its files, from the
// recording folder `folder` (0: none chosen yet): "/DCIM", the still's DCF folder with
// "/MP_ROOT" and its movie folder when the still opens a folder, and "/MISC"; nothing is
// taken. Each is a directory of one cluster, which the shots left count before the shot.
uint32_t dfm_GetStillFoldersToMake(const DfmFolderId* folder, const DfmDate* date, uint32_t* folders);
// The numbers a movie recording used: the movie counts in its folder's files (so the next still
// or movie takes the number after it) and the serial file number follows it.
uint32_t dfm_SetRecNumbers(uint8_t drive, uint16_t folder, uint16_t file);
// The numbers a movie recording takes as it starts (the ones dfm_GetFolderNoInfo gave): until
// its numbers are set at its end (or the drive starts again), a still or movie numbered in that
// folder takes a number after it, so that nothing shot while it records shares its number.
uint32_t dfm_TakeRecNumbers(uint8_t drive, uint16_t folder, uint16_t file);
// The file number a recording of `folder` holds on the drive, or 0.
uint16_t dfm_TakenRecNumber(uint8_t drive, uint16_t folder);
// Selects and scans a movie folder of "/MP_ROOT" (reads the card in the caller's task).
uint32_t DFM_MovSetCurrentDir(uint8_t drive, uint8_t kind, uint16_t folder);
// Scans the current recording and play folders again; `record` must not be null.
uint32_t DFM_MovRefreshDir(const void* record, uint8_t drive);
// "A:/MP_ROOT/100ANV01/????0001.*" for the kind 0xff02 (type 1 AVC folders, other MPEG-4).
uint32_t DFM_MovGetObjectPath(const DfmObjectId* object, uint16_t kind, uint8_t type, char* path);
// A file of the play folder; name kind 2 ".THM", 64 ".MP4" (33 bytes).
uint32_t DFM_MovGetPlayObjectPath(uint8_t drive, uint8_t name_kind, uint16_t folder, uint16_t number, char* path);
// 1 when the folder is the play folder and the file is there, else 0.
uint32_t DFM_MovIsObjectExist(uint8_t drive, uint16_t folder, uint16_t number);
uint32_t DFM_MovGetObjectProtect(uint8_t drive, uint16_t folder, uint16_t number, uint32_t* protect);

// ---- print-order jobs ------------------------------------------------------------------------------

uint32_t DFM_DpofCreateKeyWord(const DfmKeyWordParam* param);
void DFM_SplitKeyWord(uint32_t keyword, uint16_t* folder, uint16_t* object);
uint32_t DFM_DpofFileProtectInfo(uint8_t drive, uint8_t* protect);
uint32_t DFM_DpofGetDpofCount(const DfmObjectId* object, uint8_t* count);
uint32_t DFM_DpofGetDpofTotalCount(DfmListHeader* list, uint16_t* total);
uint32_t DFM_DpofUpdate(uint8_t drive, DfmListHeader* list);
uint32_t DFM_DpofListOperation(DfmDpofListOp* op);
uint32_t DFM_DpofListCmp(uint8_t drive, DfmListHeader* list, uint32_t* equal);

// ---- keyed lists over a caller's pools ---------------------------------------------------------------

uint32_t DFM_ListCreate(const DfmListParam* param);
// Appends, then sorts the list by key.
uint32_t DFM_ListAdd(DfmListHeader* list, uint32_t key, const void* data);
uint32_t DFM_ListMod(DfmListHeader* list, uint32_t key, const void* data);
uint32_t DFM_ListDel(DfmListHeader* list, uint32_t key);
uint32_t DFM_ListGetDataInfo(DfmListHeader* list, uint32_t key, void** data);
uint32_t DFM_ListGetListCnt(const DfmListHeader* list, uint16_t* capacity, uint16_t* used);
uint32_t DFM_ListGetKeyWordInfo(DfmListHeader* list, uint32_t key, int16_t offset, uint16_t wanted, uint32_t* keys,
                                uint16_t* count);
uint32_t DFM_ListGetMinMaxNumber(const DfmListHeader* list, uint32_t* min, uint32_t* max);

// ---- the task and the debug menu ---------------------------------------------------------------------

void tsk_file_dfm();

// The DCF file manager's debug menu on the test FIFO: (argument count, arguments).
int32_t DFM_DbgMenu(int32_t argc, const char* const* argv);
