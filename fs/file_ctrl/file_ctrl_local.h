// Private to the file server: the mailbox message, the request nodes and queues, the
// transfer blocks, the state machine's tables, the glue to the file manager and the DCF
// file manager, the media records and sequence, object numbers and folders, the
// configuration file, the still writes and the trace log. Everything here runs in
// tsk_file unless its comment says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/fmgr/fmgr.h"

constexpr int32_t FILE_CTRL_MBF = 2;
constexpr int32_t FILE_CTRL_SEM_QUEUE = 11;   // the three queues and their counts
constexpr int32_t FILE_CTRL_SEM_OBJECT = 12;  // current object and play folder
constexpr int32_t FILE_CTRL_SEM_DRIVE = 13;   // the drives' media state bytes

constexpr uint32_t FILE_CTRL_RECORD_SIZE = 56;
constexpr uint32_t FILE_CTRL_DATA_SIZE = 40;  // completion data a response carries
constexpr int32_t FILE_CTRL_NODE_NUM = 48;
constexpr int32_t FILE_CTRL_BLOCK_NUM = 8;
constexpr uint32_t FILE_CTRL_PATH_SIZE = 36;
constexpr uint16_t FILE_CTRL_REQ_NUM = 55;
constexpr uint16_t FILE_CTRL_RES_FIRST = 0x8000;
constexpr uint16_t FILE_CTRL_RES_NUM = 42;
constexpr uint16_t FILE_CTRL_NO_REQ = 0xFFFF;
constexpr uint32_t FILE_CTRL_ID_BASE = 0x000B0000;

// ---- request and response numbers --------------------------------------------------------------

enum : uint16_t {
    FILE_REQ_NOTIFY_MEDIA = 0,
    FILE_REQ_DETECT_MEDIA = 1,
    FILE_REQ_FORMAT = 2,
    FILE_REQ_MSC_START = 3,
    FILE_REQ_MSC_END = 4,
    FILE_REQ_NOTIFY_MSC = 5,
    FILE_REQ_UNMOUNT = 6,
    FILE_REQ_WRITE_IMAGE = 7,
    FILE_REQ_GET_IMAGE = 8,
    FILE_REQ_FREE_IMAGE = 9,
    FILE_REQ_GET_OBJECT_NO = 10,
    FILE_REQ_START_CACHE = 14,
    FILE_REQ_END_CACHE = 15,
    FILE_REQ_ADD_CACHE_MEMORY = 16,
    FILE_REQ_SET_CACHE_AHEAD = 17,
    FILE_REQ_SET_CACHE_AHEAD_TYPE = 18,
    FILE_REQ_ASSIGN_PLAY_OBJECT = 11,
    FILE_REQ_ASSIGN_REC_FOLDER = 12,
    FILE_REQ_ASSIGN_PLAY_FOLDER = 13,
    FILE_REQ_MAKE_IMAGE_FOLDER = 21,
    FILE_REQ_CANCEL = 25,
    FILE_REQ_OFF = 26,
    FILE_REQ_INIT_PLAY_FOLDER = 28,
    FILE_REQ_AHEAD_LIST = 29,
    FILE_REQ_AHEAD_RUN = 30,
    FILE_REQ_AHEAD_END = 38,
    FILE_REQ_SET_FOLDER_FORM = 31,
    FILE_REQ_SET_MEDIA = 32,
    FILE_REQ_UUD_VERSION = 33,
    FILE_REQ_UUD_CONFIRM = 34,
    FILE_REQ_REMAIN_LOCK_OFF = 35,
    FILE_REQ_BC_LOCK = 37,
    FILE_REQ_NOTIFY_BC_LOCK = 39,
    FILE_REQ_OFF_IN_MEDIA = 40,
    FILE_REQ_MAKE_FOLDERS = 41,
    FILE_REQ_RESUME = 49,
    FILE_REQ_PREPARE_CAPACITY = 52,
    FILE_REQ_CAPACITY_MOVIE = 53,
    FILE_REQ_FREE_IMAGE_MULTI = 54,
    FILE_REQ_DELETE = 19,
    FILE_REQ_SET_ATTR = 20,
    FILE_REQ_ROTATE = 24,
    FILE_REQ_UPDATE_DPOF = 22,
    FILE_REQ_RELEASE_DPOF = 23,
    FILE_REQ_GET_DPOF = 36,
    FILE_REQ_DELETE_FOLDER_MULTI = 44,
    FILE_REQ_DELETE_ONE_MOVIE = 45,
    FILE_REQ_DELETE_MOVIE = 46,
    FILE_REQ_SET_ATTR_MOVIE = 47,
    FILE_REQ_GET_MP4_THM = 42,
    FILE_REQ_GET_AVCHD_THM = 43,
    FILE_REQ_REC_MP4_THM = 48,
    FILE_REQ_MOVIE_BITMAP = 50,
    FILE_REQ_GET_FILE_DETAIL = 51,
};

enum : uint16_t {
    FILE_RES_MOUNT_DONE = 0x8000,
    FILE_RES_UNMOUNT_DONE = 0x8001,
    FILE_RES_HEADER_READ = 0x8002,
    FILE_RES_SCN_READ = 0x8003,
    FILE_RES_PRI_READ = 0x8004,
    FILE_RES_WRITE_DONE = 0x8005,
    FILE_RES_DFM_START = 0x8006,
    FILE_RES_OBJECT_LIST = 0x8007,
    FILE_RES_PLAY_OBJECT = 0x8008,
    FILE_RES_FORMAT_DONE = 0x8009,
    FILE_RES_MK_DCIM = 0x800B,
    FILE_RES_MK_DCF = 0x800C,
    FILE_RES_MK_MISC = 0x800D,
    FILE_RES_REC_FOLDER_INIT = 0x800E,
    FILE_RES_READ_CONFIG = 0x800F,
    FILE_RES_PLAY_FOLDER_RANGE = 0x8011,
    FILE_RES_RESTART_DFM = 0x8015,
    FILE_RES_REMOVE_CONFIG = 0x801B,
    FILE_RES_WRITE_CONFIG = 0x801C,
    FILE_RES_FOLDER_FORM = 0x801D,
    FILE_RES_MK_PRIVATE = 0x801F,
    FILE_RES_MK_QIRU = 0x8020,
    FILE_RES_EJECT_DONE = 0x8022,
    FILE_RES_MK_MP_ROOT = 0x8027,
    FILE_RES_MK_MOVIE = 0x8028,
    FILE_RES_DELETE_DONE = 0x800A,
    FILE_RES_RM_FOLDER = 0x8012,
    FILE_RES_DPOF_UPDATE = 0x8013,
    FILE_RES_DELETE_FOLDER_INIT = 0x8023,
    FILE_RES_ATTR_DONE = 0x8017,
    FILE_RES_ROTATE_MODE = 0x8018,
    FILE_RES_ROTATE_WRITTEN = 0x8019,
    FILE_RES_QRW_HEADER = 0x801A,
    FILE_RES_RELEASE_DPOF = 0x8014,
    FILE_RES_DPOF_HEADER = 0x801E,
    FILE_RES_GET_DPOF = 0x8021,
    FILE_RES_GENERAL_READ = 0x8029,
    FILE_RES_DELETE_MOVIE = 0x8024,
    FILE_RES_ATTR_MOVIE = 0x8025,
    FILE_RES_MP4_THM_WRITTEN = 0x8026,
};

// ---- status ----------------------------------------------------------------------------------------

enum : uint8_t { FILE_MAIN_INIT = 0, FILE_MAIN_MSC = 1, FILE_MAIN_NML = 2, FILE_MAIN_BC = 3, FILE_MAIN_OFF = 4 };
enum : uint8_t {
    FILE_SUB_IDLE = 0, FILE_SUB_MEDIA = 1, FILE_SUB_FORMAT = 2, FILE_SUB_DELETE = 3, FILE_SUB_ATTRIB = 4,
    FILE_SUB_AHEAD = 5,
};
constexpr uint8_t FILE_MAIN_ERR = 6;  // "ignored" in the request-to-status map

// Release-lock factors the file server sets and clears.
constexpr uint32_t FILE_RL_MOUNT_PENDING = 0x80;
constexpr uint32_t FILE_RL_DCFNO_FULL = 0x100;
constexpr uint32_t FILE_RL_MSC_LOCK = 0x400;
constexpr uint32_t FILE_RL_MEDIA_PROTECT = 0x800;
constexpr uint32_t FILE_RL_MEDIA_CHANGED = 0x1000;
constexpr uint32_t FILE_RL_INVALID_MEDIA = 0x10000;
constexpr uint32_t FILE_RL_MOUNTED = 0x20000;

// ---- the message and the nodes -------------------------------------------------------------------

// The 64-byte message of mailbox 2. The record holds the caller's request record (with its
// host pointers: callbacks, arrays, the write record) or a response's completion data.
struct FileCtrlMsg {
    uint32_t id;        // request id, or the lower operation's handle for a response
    uint8_t record[FILE_CTRL_RECORD_SIZE];
    uint16_t number;    // request (0-54) or response (0x8000-0x8029) number
};
static_assert(sizeof(FileCtrlMsg) == 64, "the message fills mailbox 2's slot");

using FileCtrlHandler = void (*)(const FileCtrlMsg* msg);
// A chain's continuation: its part of the work ended with `result` for request `id`.
using FileCtrlCont = void (*)(uint32_t result, uint32_t id);

struct FileCtrlStopWatch {
    int32_t startSec;   // -1: the clock could not be read
    int32_t startUsec;
    int32_t curSec;
    int32_t curUsec;
};

// One transfer block: the path of a file request and its block list.
struct FileCtrlBlock {
    FileCtrlBlock* next;
    char path[FILE_CTRL_PATH_SIZE];
    FmgrBlock desc[FMGR_MAX_BLOCKS];
};

struct FileCtrlNode {
    FileCtrlNode* prev;
    FileCtrlNode* next;
    FileCtrlBlock* block;
    uint32_t id;
    uint32_t handle;    // the lower operation in progress (key of its response)
    uint32_t status;
    uint32_t value;     // e.g. the object being written
    void* data;
    FileCtrlCont cont;
    uint16_t number;    // 0xFFFF when free
    uint16_t spare;
    uint8_t cancel;
    uint8_t bytes[2];
    FileCtrlStopWatch watch;
    uint8_t record[FILE_CTRL_RECORD_SIZE];
};

struct FileCtrlQueue {
    FileCtrlNode* head;
    FileCtrlNode* tail;
    uint16_t count;
    uint16_t nodeSize;
};

// A row of the exported request tables {number, handler}; rows are indexed directly.
struct FileCtrlHandlerRow {
    uint32_t number;
    FileCtrlHandler handler;
};

extern const FileCtrlHandlerRow* FILE_CTRL_ReqTbl[30];
extern FileCtrlHandlerRow FILE_CTRL_ReqErrTbl[FILE_CTRL_REQ_NUM];
extern FileCtrlHandlerRow FILE_CTRL_ReqCancelTbl[FILE_CTRL_REQ_NUM];
extern FileCtrlHandlerRow FILE_CTRL_ResTbl[FILE_CTRL_RES_NUM];

// A request's record as its type.
template <typename T>
T file_ctrl_RecordOf(const uint8_t* record) {
    static_assert(sizeof(T) <= FILE_CTRL_RECORD_SIZE, "a request record fits the message");
    T out;
    std::memcpy(static_cast<void*>(&out), record, sizeof out);
    return out;
}
template <typename T>
T file_ctrl_RecordOf(const FileCtrlMsg* msg) {
    return file_ctrl_RecordOf<T>(msg->record);
}

// ---- the task (file_ctrl_task.cpp) -----------------------------------------------------------------

// The state at task start: status, queues, blocks, lock (also what the tests start from).
void file_ctrl_InitTask();
// Runs one message as the task does.
void file_ctrl_Dispatch(const FileCtrlMsg* msg);
// One message from the mailbox and its dispatch (the task's loop body).
void file_ctrl_ServeOne();

uint32_t file_ctrl_NextRequestId();
void file_ctrl_ResetRequestId(uint16_t serial);  // the serial the next id follows
int32_t file_ctrl_SendRequest(uint16_t number, const void* record, uint32_t size, uint32_t id);
// An entry's request: its trace record, a new id (taken also when the post fails), the post.
int32_t file_ctrl_PostTraced(uint16_t trace, uint32_t word1, uint32_t word2, uint16_t number, const void* record,
                             uint32_t size, uint32_t* id);
// Any task: posts a response (or, from the media timer, a request) with 40 data bytes.
int32_t file_ctrl_SendComplete(uint16_t number, const void* data, uint32_t size, uint32_t handle);

uint32_t file_ctrl_AcceptReq(const FileCtrlMsg* msg, FileCtrlNode** node);
uint32_t file_ctrl_ParkReq(const FileCtrlMsg* msg, FileCtrlNode** node);
void file_ctrl_FinishReq(FileCtrlNode* node);
void file_ctrl_DropParked(FileCtrlNode* node);
constexpr uint8_t FILE_KEY_ID = 1;
constexpr uint8_t FILE_KEY_HANDLE = 2;
uint32_t file_ctrl_FindReq(uint8_t key_type, uint32_t key, FileCtrlNode** node);
uint32_t file_ctrl_FindParked(uint32_t id, FileCtrlNode** node);
void file_ctrl_SetReqBlock(uint8_t key_type, uint32_t key, FileCtrlBlock* block);
void file_ctrl_SetReqHandle(uint8_t key_type, uint32_t key, uint32_t handle);
void file_ctrl_SetReqValue(uint8_t key_type, uint32_t key, uint32_t value);
void file_ctrl_SetReqCancel(uint8_t key_type, uint32_t key);
void file_ctrl_SetReqCont(uint8_t key_type, uint32_t key, FileCtrlCont cont);
void file_ctrl_SetReqData(uint8_t key_type, uint32_t key, void* data);
uint32_t file_ctrl_TakeBlock(FileCtrlBlock** block);
void file_ctrl_GiveBlock(FileCtrlBlock* block);
void file_ctrl_ReplayParked();
uint16_t file_ctrl_UsedCount();
uint16_t file_ctrl_ParkedCount();
// The running request of a number in the used queue (0 none).
FileCtrlNode* file_ctrl_FindRunning(uint16_t number);

uint8_t file_ctrl_GetMainStatus();
uint8_t file_ctrl_GetSubStatus();
uint8_t file_ctrl_GetPrevMainStatus();
uint8_t file_ctrl_GetPrevSubStatus();
void file_ctrl_SetMainStatus(uint8_t status);
void file_ctrl_SetSubStatus(uint8_t status);
void file_ctrl_SetMainStatusByReq(uint16_t number);
extern uint32_t g_file_ctrl_statusPrint;  // 1: status changes are printed
const char* file_ctrl_MainStatusName(uint8_t status);
const char* file_ctrl_SubStatusName(uint8_t status);

// Answers for the callbacks of request records.
void file_ctrl_AnswerDone(FileCtrlCallback callback, uint32_t id, uint32_t result);
void file_ctrl_AnswerObject(FileCtrlCallback callback, uint32_t object, uint32_t id, uint32_t result);

// ---- events, results and notifications (file_ctrl_event.cpp) ------------------------------------

struct FileCtrlResultRow {
    uint32_t lower;
    uint32_t result;
};
extern const FileCtrlResultRow file_ctrl_errTbl[50];
extern const FileCtrlResultRow file_ctrl_drvstsTbl[26];
extern const FileCtrlResultRow file_ctrl_stsTbl[10];

uint32_t file_ctrl_ConvResult(uint32_t lower, uint32_t site);
void file_ctrl_ConvDriveStatus(uint32_t fmgr_result, uint16_t* flags);
void file_ctrl_ConvMediaState(uint32_t fmgr_state, uint32_t* bits);
// Reports a file-server result to the error hook (results 0, 1, 19, 24 are not reported).
void file_ctrl_ReportResult(uint32_t result, uint32_t site);

struct FileCtrlMountRecord {
    uint32_t result[2];  // the drives' last mount results
    uint8_t state[2];    // their media states
};
int32_t file_ctrl_SendNotifyMount(const FileCtrlMountRecord* record);
int32_t file_ctrl_SendNotifyUnmount(uint8_t drive);
int32_t file_ctrl_SendCompleteMount(uint8_t drive, uint32_t result);
int32_t file_ctrl_SendStartMount();
int32_t file_ctrl_SendInvalidMedia(uint8_t flag);
int32_t file_ctrl_SendCompleteFMGRUnmount();
void file_ctrl_SetRelLock(uint32_t factors, uint8_t on);
uint32_t file_ctrl_GetRelLock();
void file_ctrl_SetProgressOwner(uint32_t id);
void file_ctrl_SetProgress(uint32_t done, uint32_t total);
void file_ctrl_GetProgressCounts(uint32_t* done, uint32_t* total);
uint8_t file_ctrl_IsDriveRemovedInSleep(uint8_t drive);

// ---- glue to the lower layers (file_ctrl_lower.cpp) -----------------------------------------------

uint8_t file_ctrl_ToFmgrDrive(uint8_t drive);  // 0/1 -> 1/2, other 0
uint8_t file_ctrl_ToDfmDrive(uint8_t drive);   // 0/1 stay, other 2
// The date type of file_setting_GetDateImprint as the DCF file manager's date form of the
// print-order file: 0 none, 2 month name first, 4 day first, 8 year first (others: no date).
uint8_t file_ctrl_ToDpofDateForm(uint8_t type);
// "A:/" or "B:/" into a buffer of at least 4 bytes; 3 without a buffer.
uint32_t file_ctrl_DrivePrefix(uint8_t drive, char* out);
void file_ctrl_DateNow(FmgrDateTime* out);  // all 0 when the clock cannot be read

// File-manager glue. The asynchronous ones store the lower handle in the node of `id`
// (none for id 1) and map the result with their site numbers.
uint32_t file_ctrl_SendReadReq(const FmgrFileReq* req, uint32_t id);
uint32_t file_ctrl_SendWriteReq(const FmgrFileReq* req, uint32_t id);
uint32_t file_ctrl_SendRemoveOneReq(const char* path, FmgrCallback callback, uint32_t id);
uint32_t file_ctrl_SendMkForlderReq(const char* path, const FmgrDateTime* date, FmgrCallback callback, uint32_t id);
uint32_t file_ctrl_SendFormatReq(uint8_t drive, uint8_t mode, FmgrCallback callback, uint32_t id);
// Mount types 1 (file system) and 3 (the medium only, for mass storage).
uint32_t file_ctrl_SendMountReq(uint8_t drive, uint8_t type, FmgrCallback callback, uint32_t* handle);
uint32_t file_ctrl_SendUnmountReq(uint8_t drive, uint8_t type, FmgrCallback callback, uint32_t* handle);
uint32_t file_ctrl_SendForceUnmountReq(uint8_t drive, FmgrCallback callback, uint32_t* handle);
uint32_t file_ctrl_GetFreeInfo(FmgrFreeSpace* out);
uint32_t file_ctrl_GetDriveFree(uint8_t drive, FmgrFreeSpace* out);
uint32_t file_ctrl_GetFreeInfoUpdated(uint8_t drive, FmgrFreeSpace* out);
// Power-off: every mounted drive writes its buffers and free-space summary back.
uint32_t file_ctrl_SyncDrives();
// The current medium's state bits (converted), type, rate and extra flags; 0s on failure.
uint32_t file_ctrl_GetMediaInfo(uint8_t drive, uint32_t* state, uint32_t* type, uint32_t* rate, uint8_t* extra);
bool file_ctrl_MountedDriveIsSd();

// DCF-file-manager glue.
uint32_t file_ctrl_DFMStart(uint8_t drive, uint16_t folder, DfmCallback callback, uint32_t* handle);
uint32_t file_ctrl_SendForlderInitReq(uint8_t drive, uint16_t folder, uint8_t lock_kind, DfmCallback callback,
                                      uint32_t id);
uint32_t file_ctrl_SetFolderType(uint8_t drive, uint32_t form, DfmCallback callback, uint32_t id);
uint32_t file_ctrl_GetObjectList(uint32_t start, int16_t offset, uint16_t count, DfmObjectEntry* out,
                                 DfmCallback callback, uint32_t id);

// ---- object numbers and folders (file_img_obj.cpp) ------------------------------------------------

constexpr uint8_t FILE_DRV_CODE_NONE = 255;
constexpr uint8_t FILE_DRV_CODE_MEDIUM16 = 16;

uint32_t file_img_MakeObjectNo(uint8_t drive_code, uint16_t folder, uint16_t file);
// Drive code 0, 1, 16 or 255 (no drive bit); false for an invalid combination.
bool file_img_SplitObjectNo(uint32_t object, uint8_t* drive_code, uint16_t* folder, uint16_t* file);
// The drive index of the media checks: 0, 1, 3 (medium 16), 4 (no drive bit), 255 invalid.
uint8_t file_img_DriveIndex(uint32_t object);
DfmObjectId file_img_DfmObject(uint32_t object);
// The fields of an object number.
inline uint16_t file_img_ObjectFolder(uint32_t object) {
    return uint16_t((object >> FILE_CTRL_OBJ_FOLDER_SHIFT) & FILE_CTRL_OBJ_FOLDER_MASK);
}
inline uint16_t file_img_ObjectFile(uint32_t object) { return uint16_t(object & FILE_CTRL_OBJ_FILE_MASK); }
inline uint8_t file_img_ObjectDriveCode(uint32_t object) {
    uint8_t code = FILE_DRV_CODE_NONE;
    file_img_SplitObjectNo(object, &code, nullptr, nullptr);
    return code;
}

// The card's AV index told of a still written (its file, its shooting time as year, month,
// day, hour, minute, second) or deleted, through the index the program installed; a refusal
// is logged and leaves the files as they are.
void file_img_RegisterStill(const char* path, const uint16_t shot[6]);
void file_img_RemoveStill(uint16_t folder, uint16_t file);
void file_img_SetCurrentObject(uint8_t drive_code, uint16_t folder, uint16_t file);
uint32_t file_img_GetCurrentObjectRaw();
void file_img_SetPlayFolder(uint8_t drive_code, uint16_t folder);
uint32_t file_img_GetPlayFolder();  // object number >> 14
void file_img_SetRecFolder(uint8_t drive_code, uint16_t folder);
uint32_t file_img_GetRecFolder();   // object number with file 0
// The file manager's drive of the recording folder: the mounted card's. The movie calls take
// it whatever drive their caller names (the media server names drive 0 in either slot).
uint8_t file_img_RecDfmDrive();
void file_img_ClearRecFolder();
uint32_t file_img_GetRecFolderObject(uint32_t* object);
void file_img_BackupCurrent();
void file_img_RestoreCurrent();
void file_img_ClearCurrent();
void file_img_DumpCurrent();
void file_img_InitObjectNumbers();
uint32_t file_img_GetKeptObjectNo(uint8_t kind);
void file_img_SetKeptStatus(uint32_t object, uint8_t status);
uint8_t file_img_GetKeptStatus(uint32_t object);
uint8_t file_img_GetContentWithoutMedium();
void file_img_SetContentWithoutMedium(uint8_t flag);
// The recording folder, play folder and current object from a DCF start's answer.
void file_img_TakeStartResult(const DfmStartResult* result);
// Re-reads the recording folder's remaining numbers; clears the numbers-exhausted lock
// when some are left.
void file_img_RecheckRemain();

uint32_t file_img_GetNewObjectNo(uint8_t kind, FileCtrlDateTime* date, uint32_t* out);
uint32_t file_img_CancelNewObjectNo(uint8_t kind, uint32_t object);
uint32_t file_img_GetFolderInfo(uint8_t source, int16_t step, FileCtrlFolderInfo* info);
uint32_t file_img_GetObjectInfo(uint32_t object, FileCtrlObjectInfo* info);

void file_img_GetObjectNoReq(const FileCtrlMsg* msg);
// The image cache's requests 14, 15 and 16 (file_img_read.cpp).
void file_img_StartCacheReq(const FileCtrlMsg* msg);
void file_img_EndCacheReq(const FileCtrlMsg* msg);
void file_img_AddCacheMemoryReq(const FileCtrlMsg* msg);
void file_img_GetObjectNoRes(const FileCtrlMsg* msg);
// The image reads (file_img_get.cpp): requests 8, 9, 54 and 30, and the read responses.
void file_img_GetImageReq(const FileCtrlMsg* msg);
void file_img_GetImageMedia(const FileCtrlMsg* msg);
void file_img_GetImageAheadReq(const FileCtrlMsg* msg);
void file_img_GetImage_Error(const FileCtrlMsg* msg);
void file_img_GetImage_Cancel(const FileCtrlMsg* msg);
void file_img_GetMp4ThmReq(const FileCtrlMsg* msg);
void file_img_FreeImageReq(const FileCtrlMsg* msg);
void file_img_FreeImageMultiReq(const FileCtrlMsg* msg);
void file_img_FreeImage_Error(const FileCtrlMsg* msg);
void file_img_HeaderReadDone(const FileCtrlMsg* msg);
void file_img_ScnReadDone(const FileCtrlMsg* msg);
void file_img_PriReadDone(const FileCtrlMsg* msg);
void file_img_GeneralSeqStepDone(const FileCtrlMsg* msg);
// Read-ahead (file_img_ahead.cpp): requests 17, 18, 29 and 38; the start after a client's
// get-image, and the id of the running read-ahead (0 none).
void file_img_SetCacheAheadReq(const FileCtrlMsg* msg);
void file_img_SetCacheAheadTypeReq(const FileCtrlMsg* msg);
void file_img_CacheAhead_Error(const FileCtrlMsg* msg);
void file_img_AheadListReq(const FileCtrlMsg* msg);
void file_img_AheadList_Error(const FileCtrlMsg* msg);
void file_img_AheadEndReq(const FileCtrlMsg* msg);
void file_img_StartReadAhead();
void file_img_EndReadAhead();
// Read-ahead as a power-on finds it (the task's start): off, the thumbnail's part, no list.
void file_img_InitReadAhead();
void file_img_ClearReadAhead();
uint32_t file_img_ReadAheadId();
void file_img_SetReadAheadEnabled(uint8_t value);
void file_img_SetReadAheadType(uint8_t value);
void file_img_AssignPlayObjectReq(const FileCtrlMsg* msg);
void file_img_AssignPlayObjectMedia(const FileCtrlMsg* msg);
void file_img_PlayObjectRes(const FileCtrlMsg* msg);
void file_img_AssignRecFolderReq(const FileCtrlMsg* msg);
void file_img_RecFolderInitRes(const FileCtrlMsg* msg);
void file_img_AssignPlayFolderReq(const FileCtrlMsg* msg);
void file_img_InitPlayFolderReq(const FileCtrlMsg* msg);
// Request 19: deleting images (file_img_delete.cpp), and the print-order file's write
// answer that runs the node's continuation.
void file_img_DeleteReq(const FileCtrlMsg* msg);
void file_img_DeleteRefusal(const FileCtrlMsg* msg);
void file_img_DeleteDone(const FileCtrlMsg* msg);
void file_img_DeleteFolderInitDone(const FileCtrlMsg* msg);
void file_img_RmFolderDone(const FileCtrlMsg* msg);
void file_img_UpdateDpofDone(const FileCtrlMsg* msg);
void file_img_DeleteRestartDone(const DfmStartResult* res);
// Helpers of the deletion and the attribute changes. A file name of the DCF numbering:
// digits at characters 5 to 8.
bool file_img_IsDcfImageName(const char* name);
// The folder's path with "/????????.*" into a FILE_CTRL_PATH_SIZE buffer.
uint32_t file_img_FolderPattern(uint8_t drive, uint16_t folder, char* path);
// The drive's folders in their order into room for FILE_IMG_FOLDER_MAX.
constexpr uint16_t FILE_IMG_FOLDER_MAX = 900;  // 100 .. 999
uint32_t file_img_ListDriveFolders(uint8_t drive, uint16_t* folders, uint16_t* count);
// The key at a position of a keyed list (positions from its first key).
bool file_img_ListObjectAt(DfmListHeader* list, uint32_t position, uint32_t* object);
// Request 20 (file_img_attr.cpp).
void file_img_SetAttrReq(const FileCtrlMsg* msg);
void file_img_SetAttrRefusal(const FileCtrlMsg* msg);
void file_img_SetAttrDone(const FileCtrlMsg* msg);
// Requests 46 and 47, movies by list; 44 and 45 are taken and do nothing.
void file_img_DeleteMovieReq(const FileCtrlMsg* msg);
void file_img_SetAttrMovieReq(const FileCtrlMsg* msg);
void file_img_MovieRefusal(const FileCtrlMsg* msg);
void file_img_DeleteMovieDone(const FileCtrlMsg* msg);
void file_img_SetAttrMovieDone(const FileCtrlMsg* msg);
void file_img_MovieNothing(const FileCtrlMsg* msg);
void file_img_MovieBitmapReq(const FileCtrlMsg* msg);
void file_img_MovieBitmapRefusal(const FileCtrlMsg* msg);
void file_img_GetFileDetailReq(const FileCtrlMsg* msg);
void file_img_GetAvcHdThmReq(const FileCtrlMsg* msg);
void file_img_GetAvcHdThmMedia(const FileCtrlMsg* msg);
void file_img_GetAvcHdThm_Error(const FileCtrlMsg* msg);
void file_img_GetAvcHdThm_Cancel(const FileCtrlMsg* msg);
void file_img_GetFileDetailRefusal(const FileCtrlMsg* msg);
void file_img_WriteMp4ThmReq(const FileCtrlMsg* msg);
void file_img_WriteMp4ThmMedia(const FileCtrlMsg* msg);
void file_img_WriteMp4ThmRefusal(const FileCtrlMsg* msg);
void file_img_CmpMp4ThmWrite(const FileCtrlMsg* msg);
// An exchange sort of object numbers, ascending, in place.
void file_img_SortObjectNos(uint32_t* list, uint32_t count);
// Request 24 (file_img_rotate.cpp).
void file_img_RotateReq(const FileCtrlMsg* msg);
void file_img_RotateRefusal(const FileCtrlMsg* msg);
void file_img_RotateModeDone(const FileCtrlMsg* msg);
void file_img_RotateWritten(const FileCtrlMsg* msg);
void file_img_RotateQrwHeader(const FileCtrlMsg* msg);
// Requests 36, 22 and 23 (file_img_dpof.cpp), and the decimal field of a date text: at
// most n digits, stopping past 0xFFFF.
void file_img_GetDpofReq(const FileCtrlMsg* msg);
void file_img_GetDpofRefusal(const FileCtrlMsg* msg);
void file_img_GetDpofDone(const FileCtrlMsg* msg);
void file_img_UpdateDpofReq(const FileCtrlMsg* msg);
void file_img_UpdateDpofRefusal(const FileCtrlMsg* msg);
void file_img_DpofHeaderDone(const FileCtrlMsg* msg);
void file_img_ReleaseDpofReq(const FileCtrlMsg* msg);
void file_img_ReleaseDpofRefusal(const FileCtrlMsg* msg);
void file_img_ReleaseDpofDone(const FileCtrlMsg* msg);
uint16_t file_img_ParseDecimal(const char* text, uint32_t n);
void file_img_PlayFolderRangeRes(const FileCtrlMsg* msg);

// Internal request 28's record.
struct FileImgInitPlayFolderReq {
    uint16_t file;
    uint16_t folder;
    uint8_t driveCode;
    uint8_t mode;       // 0 newest, 1 next folder with content, 2 around the given file
    FileCtrlCallback callback;  // FileImgPlayFolderDone
};
struct FileImgPlayFolderDone {
    uint8_t driveCode;
    uint32_t id;
    uint32_t result;
};
uint32_t file_img_SendInitPlayFolder(const FileImgInitPlayFolderReq* req, uint32_t* id);

// ---- configuration file (file_ctrl_config.cpp) -----------------------------------------------------

struct FileCtrlConfigDone {
    uint8_t drive;
    uint16_t value;     // the folder number read
    uint32_t id;        // the request on whose behalf a write or remove ran
    uint32_t result;
};
// Reads the drive's configuration file; `holder` keeps the transfer block (its owner
// gives it back). The callback runs in tsk_file.
void file_ctrl_ReadConfig(uint8_t drive, FileCtrlCallback callback, FileCtrlBlock** holder);
uint32_t file_ctrl_WriteConfig(uint8_t drive, uint16_t value, uint32_t id, FileCtrlCallback callback);
uint32_t file_ctrl_RemoveConfig(uint8_t drive, uint32_t id, FileCtrlCallback callback);
void file_ctrl_ReadConfigRes(const FileCtrlMsg* msg);
void file_ctrl_WriteConfigRes(const FileCtrlMsg* msg);
void file_ctrl_RemoveConfigRes(const FileCtrlMsg* msg);
void file_ctrl_MkPrivateRes(const FileCtrlMsg* msg);
void file_ctrl_MkQiruRes(const FileCtrlMsg* msg);
void file_ctrl_UudVersionReq(const FileCtrlMsg* msg);
void file_ctrl_UudConfirmReq(const FileCtrlMsg* msg);
void file_ctrl_UudVersionRefuse(const FileCtrlMsg* msg);
void file_ctrl_UudConfirmRefuse(const FileCtrlMsg* msg);
// The configuration record and its check.
constexpr uint32_t FILE_CONFIG_SIZE = 16;
void file_ctrl_BuildConfig(uint16_t value, uint8_t* out);
// 0 and the value, or 3 for a damaged record.
uint32_t file_ctrl_ParseConfig(const uint8_t* record, uint16_t* value);

// ---- media (file_media.cpp) -----------------------------------------------------------------------

// Media states of a drive.
enum : uint8_t {
    FILE_MEDIA_NONE = 0, FILE_MEDIA_NML = 1, FILE_MEDIA_FAST = 2, FILE_MEDIA_MSC = 3, FILE_MEDIA_MSCW = 4,
    FILE_MEDIA_INVALID = 5,
};
// Pending actions of a drive.
enum : uint8_t {
    FILE_ACT_NONE = 0, FILE_ACT_MOUNT = 1, FILE_ACT_MOUNT_MSC = 2, FILE_ACT_MOUNT_CURRENT = 3,
    FILE_ACT_REMOUNT = 4, FILE_ACT_REMOUNT_MSC = 5, FILE_ACT_UNMOUNT = 6, FILE_ACT_MARK = 7,
};

struct FileMediaDrive {
    uint32_t result;    // last mount result (file manager's code)
    uint32_t bkflag;    // 1 when the drive may be mounted the fast way
    uint16_t type;
    uint8_t waitflag;   // 1: unmount once the host is done (re-detect)
    uint8_t detect;     // medium present: 1, 0, 255 unknown
    uint8_t operation;  // pending action
    uint8_t crtstate;   // media state, under semaphore 13
    uint8_t edge;       // set with the presence, consumed by the next media step
    uint8_t reserved;
};
static_assert(sizeof(FileMediaDrive) == 16, "drive record layout");

void file_media_Init(const int32_t* drive_values);  // null: Fmgr_Init failed
FileMediaDrive* file_media_GetDriveInfo(uint8_t drive);
uint8_t file_media_GetMediaState(const FileMediaDrive* record);
void file_media_SetMediaState(FileMediaDrive* record, uint8_t state);
bool file_media_IsIdle();
bool file_media_IsPendingReq(uint32_t id);  // the requester owns the current or the deferred request
int32_t file_media_NotifyCompleteMount(uint8_t drive);
void file_media_SetRemainLock(uint8_t flag);
void file_media_SetDriveReady(uint8_t drive);
void file_media_SetExtLock(uint8_t flag);
uint32_t file_img_CheckMedium(uint8_t drive);
bool file_img_IsMounted(uint8_t drive);
// The numbered data file ("A:/DSC0nnnn.DAT", the first mounted drive) read into `buffer`
// of `capacity` bytes: 0, 14 (no drive, no file) or the converted lower error.
uint32_t file_media_ReadDat(void* buffer, uint32_t capacity, int32_t* size_out);
void file_img_SetPresence(uint8_t drive, uint8_t present, uint8_t edge);
uint8_t file_img_UpdateInvalidLock(uint8_t keep);
uint8_t file_img_MountErrorClass(uint8_t drive);
uint8_t file_media_JudgeMount(uint8_t* out, uint8_t drive);
uint8_t file_media_JudgeResult(uint8_t kind, uint8_t* out, uint8_t drive);
extern uint8_t asuc_FileMediaDetect;

void file_setting_Init();
uint8_t file_setting_GetCurDrive();
uint8_t file_setting_GetOtherDrive();
void file_setting_SetCurDrive(uint8_t drive);
uint8_t file_setting_GetQuickFormat();
uint8_t file_setting_GetMassStorageCard();  // setting 173 reads 1
uint8_t file_setting_GetDateImprint();

// Request handlers.
void file_media_NotifyMediaReq(const FileCtrlMsg* msg);
void file_media_DetectMediaReq(const FileCtrlMsg* msg);
void file_media_MscReq(const FileCtrlMsg* msg);
void file_media_MscReq_Error(const FileCtrlMsg* msg);
void file_media_NotifyMscReq(const FileCtrlMsg* msg);
void file_media_UnmountReq(const FileCtrlMsg* msg);
void file_media_FormatReq(const FileCtrlMsg* msg);
void file_media_FormatReq_Error(const FileCtrlMsg* msg);
void file_media_OffReq(const FileCtrlMsg* msg);
void file_media_OffReqWhileMedia(const FileCtrlMsg* msg);
void file_media_OffReq_Error(const FileCtrlMsg* msg);
void file_media_SetMediaReq(const FileCtrlMsg* msg);
void file_media_SetMediaReq_Error(const FileCtrlMsg* msg);
void file_media_RemainLockOffReq(const FileCtrlMsg* msg);
void file_media_BCLockReq(const FileCtrlMsg* msg);
void file_media_NotifyBCLockReq(const FileCtrlMsg* msg);
void file_media_ResumeReq(const FileCtrlMsg* msg);
void file_media_ResumeReq_Error(const FileCtrlMsg* msg);
void file_media_CapacityReq(const FileCtrlMsg* msg);
void file_media_CapacityReq_Error(const FileCtrlMsg* msg);
void file_setting_SetFolderFormReq(const FileCtrlMsg* msg);
void file_setting_SetFolderFormReq_Error(const FileCtrlMsg* msg);
// Response handlers.
void file_media_MountDone(const FileCtrlMsg* msg);
void file_media_UnmountDone(const FileCtrlMsg* msg);
void file_media_EjectDone(const FileCtrlMsg* msg);
void file_media_InitDfmDone(const FileCtrlMsg* msg);
void file_media_FormatDone(const FileCtrlMsg* msg);
void file_media_RestartDfmDone(const FileCtrlMsg* msg);
void file_setting_SetFolderFormRes(const FileCtrlMsg* msg);
void file_media_NotifyDriveStatus();
void file_media_StopMediaTimer();

// ---- still writes and folders (file_img_write.cpp) -------------------------------------------------

// Write kinds, as the DCF file manager's file types: .JPG, .QRW, .MPO.
constexpr uint8_t FILE_KIND_JPG = 1;
constexpr uint8_t FILE_KIND_QRW = 4;
constexpr uint8_t FILE_KIND_MPO = 128;
uint8_t file_img_GetWriteKind(const SpoolHeader* record);
// 0 when every address pair and size the write kind uses lies in configuration area 3.
uint32_t file_img_CheckWriteRecord(const SpoolHeader* record);
uint32_t file_img_BuildWriteList(const SpoolArea* areas, uint32_t total, uint32_t offset, FmgrBlock* desc,
                                 uint32_t* count);
uint32_t file_img_Padding(FmgrBlock* desc, uint32_t* count, const SpoolArea* last_area);
void file_img_WriteImageReq(const FileCtrlMsg* msg);
void file_img_WriteImageMedia(const FileCtrlMsg* msg);
void file_img_WriteImage_Error(const FileCtrlMsg* msg);
void file_img_WriteDone(const FileCtrlMsg* msg);

void file_img_PrepareFolders(uint8_t drive, uint32_t id, FileCtrlCont cont, const FmgrDateTime* date);
void file_img_PrepareMovieFolders(uint8_t drive, uint32_t id, FileCtrlCont cont);
void file_img_PrepareMiscFolder(uint8_t drive, uint32_t id, FileCtrlCont cont);
bool file_img_NeedDcimFolder(uint8_t drive);
bool file_img_NeedMiscFolder(uint8_t drive);
bool file_img_NeedDcfFolder(uint32_t object);
void file_img_MkDcimRes(const FileCtrlMsg* msg);
void file_img_MkDcfRes(const FileCtrlMsg* msg);
void file_img_MkMiscRes(const FileCtrlMsg* msg);
void file_img_MkMpRootRes(const FileCtrlMsg* msg);
void file_img_MkMovieRes(const FileCtrlMsg* msg);
void file_img_MakeImageFolderReq(const FileCtrlMsg* msg);
void file_img_MakeImageFolder_Error(const FileCtrlMsg* msg);
void file_img_MkFoldersReq(const FileCtrlMsg* msg);
void file_img_MkFolders_Error(const FileCtrlMsg* msg);

// ---- trace log and stop watch (file_log.cpp) ------------------------------------------------------

constexpr uint16_t FILE_LOG_ID_FSRV = 0x91;
constexpr uint16_t FILE_LOG_ID_MPRSRV = 0x90;
constexpr uint16_t FILE_LOG_ID_EXTIF = 0x85;
constexpr uint16_t FILE_LOG_ID_DFM = 0x92;
constexpr uint16_t FILE_LOG_ID_FMGR = 0x93;

enum FileLogCategory : uint8_t {
    FILE_LOG_FSRV2MPRSRV, FILE_LOG_FSRV2EXTIF, FILE_LOG_EVENT_RCV, FILE_LOG_ASYNC_RCV, FILE_LOG_ASYNC_CMP,
    FILE_LOG_API_FSRV2FSRV, FILE_LOG_API_FSRV2DFM, FILE_LOG_API_FSRV2FMGR, FILE_LOG_API_DFM2FMGR,
    FILE_LOG_CB_FSRV2FSRV, FILE_LOG_CB_DFM2FSRV, FILE_LOG_CB_FMGR2FSRV, FILE_LOG_CB_FMGR2DFM, FILE_LOG_SYNC_API_FSRV,
    FILE_LOG_SYNC_API_DFM, FILE_LOG_SYNC_RESULT_FSRV, FILE_LOG_SYNC_RESULT_DFM, FILE_LOG_PARAM_FSRV,
    FILE_LOG_PARAM_DFM, FILE_LOG_FSRV_STATUS, FILE_LOG_CATEGORY_NUM,
};
// Bit 0: write the binary record; bit 1: print the line.
extern uint8_t file_log_flags[FILE_LOG_CATEGORY_NUM];
extern uint8_t s_fForcePrint;

uint8_t file_log_SetTraceMode(uint8_t flag);
void file_log_SetForcePrint(bool on);
void file_log_PrintFlags();
void file_log_TraceReq(uint16_t code, uint32_t word1, uint32_t word2);
void file_log_TraceIn(uint16_t code, uint32_t word1, uint32_t word2);
void file_log_TraceOut(uint16_t code, uint32_t result, uint32_t word);
void file_log_TraceDfmStep(uint32_t code, uint32_t word);
void file_log_TraceFmgrStep(uint32_t code, uint32_t word);
void file_log_TraceDfmDone(uint32_t code, uint32_t result);
void file_log_TraceFmgrDone(uint32_t code, uint32_t result);
void file_log_TraceSelfDone(uint32_t code, uint32_t result);
void file_log_TraceNotify(uint32_t code);
void file_log_TraceMediaChange(uint32_t code);
void file_log_TraceEvent(uint16_t code, uint32_t data);
void file_log_TraceNotifyStep(uint32_t code, uint32_t word);
void file_log_TraceQueue(uint16_t code, uint32_t value, uint16_t number, uint16_t used, uint16_t parked);
void file_log_TraceMainStatus(uint8_t old_status, uint8_t new_status);
void file_log_TraceSubStatus(uint8_t old_status, uint8_t new_status);
uint32_t file_log_ErrHook(uint32_t category, uint32_t code, uint32_t flag, uint32_t site);
// Prints one 24-byte record of a binary event log.
void file_log_PrintRecord(const uint8_t* record);
const char* file_log_ModuleName(uint16_t id);
const char* file_log_CodeName(uint32_t code);

void file_sw_Start(FileCtrlStopWatch* sw);
void file_sw_Stop(FileCtrlStopWatch* sw);
// Elapsed seconds (unit 0), milliseconds (1) or microseconds (other), rounded; -1 after a
// failed clock read.
int64_t file_sw_Elapsed(const FileCtrlStopWatch* sw, uint8_t unit);
const char* file_sw_TimeText(const char* label, const FileCtrlStopWatch* sw);
const char* file_sw_SpeedText(const char* label, uint64_t bytes, const FileCtrlStopWatch* sw);
const char* file_sw_TimeTextMs(const char* label, int64_t ms);
const char* file_sw_SpeedTextMs(const char* label, uint64_t bytes, int64_t ms);

// ---- debug (file_debug.cpp) --------------------------------------------------------------------------

extern uint8_t gb_FsrvDbgDetailFlag;
// The release-lock dump of the debug console.
void file_ctrl_DumpReleaseLock();
