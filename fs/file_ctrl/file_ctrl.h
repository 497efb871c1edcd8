// File server (FileSrv): the task that owns the still-image files of both card drives.
// Drive 0 is the Vexa Card slot, drive 1 the SD/MMC slot (the file manager's drives 1 and
// 2). The file server mounts and unmounts them in sequence, starts the DCF file manager on
// them, hands out object numbers, keeps the current object and folders, writes captured
// stills into folders it makes on demand, and reports media changes to the media server.
//
// Two kinds of entry point, all callable from any task:
//  - asynchronous requests check their arguments, take a request id (0x000B0001 ..
//    0x000BFFFF, wrapping to 0x000B0001) and post a 64-byte message to tsk_file
//    (mailbox 2); the caller's callback gets the request's completion record later, in
//    tsk_file. The record is valid during the call only. A request the server's state
//    refuses completes with FILE_CTRL_ERR_STATE (or is dropped, where noted);
//  - synchronous calls read or set the server's state in the caller's task.
// Results are small numbers (0 success); bit 28 or 29 set names drive 0 or 1.
#pragma once

#include <cstdint>

#include "app/extif/extif_spool.h"
#include "fs/dfm/dfm.h"
#include "fs/fmgr/fmgr.h"

// ---- results --------------------------------------------------------------------------------------

constexpr uint32_t FILE_CTRL_OK = 0;
constexpr uint32_t FILE_CTRL_ERR_CANCEL = 1;
constexpr uint32_t FILE_CTRL_ERR_NG = 2;          // failure; also: not posted, not supported
constexpr uint32_t FILE_CTRL_ERR_PARAM = 3;
constexpr uint32_t FILE_CTRL_ERR_STATE = 4;       // refused in the server's current state
constexpr uint32_t FILE_CTRL_ERR_NO_MEDIA = 5;
constexpr uint32_t FILE_CTRL_ERR_PROTECT = 8;     // write-protected or read-only medium
constexpr uint32_t FILE_CTRL_ERR_FORMAT = 9;      // medium not formatted usably
constexpr uint32_t FILE_CTRL_ERR_MEDIA = 10;      // medium access failed
constexpr uint32_t FILE_CTRL_ERR_FULL = 12;       // no room, or no medium mounted on the drive
constexpr uint32_t FILE_CTRL_ERR_UNSUPPORTED = 14;
constexpr uint32_t FILE_CTRL_ERR_NUMBER_FULL = 15;  // no folder or file number left
constexpr uint32_t FILE_CTRL_RES_DRIVE0 = 0x10000000;
constexpr uint32_t FILE_CTRL_RES_DRIVE1 = 0x20000000;

// The file server's number in the mode control's sequences: what its notification
// functions are called with.
constexpr int32_t FILE_CTRL_MODULE_NO = 11;

// ---- object numbers ------------------------------------------------------------------------------
// File number in bits 0-13, folder in bits 14-25, medium in bits 26-28; bit 30 without bit
// 29 marks an MP4 movie object.
constexpr uint32_t FILE_CTRL_OBJ_DRIVE0 = 0x04000000;
constexpr uint32_t FILE_CTRL_OBJ_DRIVE1 = 0x08000000;
constexpr uint32_t FILE_CTRL_OBJ_MEDIUM16 = 0x10000000;
constexpr uint32_t FILE_CTRL_OBJ_MEDIUM_MASK = 0x1C000000;
constexpr uint32_t FILE_CTRL_OBJ_MOVIE = 0x40000000;
constexpr uint32_t FILE_CTRL_OBJ_FILE_MASK = 0x3FFF;
constexpr uint32_t FILE_CTRL_OBJ_FOLDER_SHIFT = 14;
constexpr uint32_t FILE_CTRL_OBJ_FOLDER_MASK = 0xFFF;

// ---- callbacks and completion records ---------------------------------------------------------

// A request's completion: called once in tsk_file with the request's completion record.
using FileCtrlCallback = void (*)(const void* completion);
// The mode control's notification functions (power-off steps, off, lock, resume): called
// with FILE_CTRL_MODULE_NO.
using FileCtrlModeCallback = int32_t (*)(int32_t module_no);

struct FileCtrlDone {
    uint32_t id;
    uint32_t result;
};
// Completions that carry an object number: write image (the object written), make image
// folder, assign recording folder, assign play object and assign play folder.
struct FileCtrlObjectDone {
    uint32_t object;
    uint32_t id;
    uint32_t result;
};
// Get object numbers: the caller's array and how many were written into it.
struct FileCtrlListDone {
    uint32_t* array;
    uint32_t count;
    uint32_t id;
    uint32_t result;
};
// The update-file version request: the caller's output.
struct FileCtrlPointerDone {
    void* out;
    uint32_t id;
    uint32_t result;
};

// ---- request records -----------------------------------------------------------------------------

struct FileCtrlNotifyMediaReq {
    uint8_t present[2];  // medium present in drive 0 and drive 1 (0 or 1)
};
struct FileCtrlDetectMediaReq {
    uint8_t drive;
    uint8_t detect;      // 1 inserted, 0 removed
    uint32_t word;       // 0 when the notification entry posts it
};
struct FileCtrlDriveReq {  // format, set media, make image folder, make folders, capacity
    uint32_t drive;      // its low byte
    FileCtrlCallback callback;
};
struct FileCtrlMassStorageReq {
    uint32_t mode;       // 1 lend the card to a USB host, 0 take it back
    FileCtrlCallback callback;
};
// The write record is the capture's spool header in configuration area 3.
struct FileCtrlWriteImageReq {
    uint32_t object;
    const SpoolHeader* record;
    FileCtrlCallback callback;  // FileCtrlObjectDone
};
struct FileCtrlGetObjectNoReq {
    uint32_t start;      // the object the list starts from
    uint16_t count;
    int16_t offset;      // objects from the start first (negative: backwards)
    uint32_t* out;       // room for `count` object numbers
    FileCtrlCallback callback;  // FileCtrlListDone
};
struct FileCtrlStepReq {  // assign play object (objects), recording and play folder (folders)
    int32_t step;
    FileCtrlCallback callback;  // FileCtrlObjectDone
};
struct FileCtrlFolderFormReq {
    uint32_t form;       // 1 standard folder names, other: date form
    FileCtrlCallback callback;
};
// Deleting one object, or the images of one folder: the completion gets FileCtrlDone
// {request id, result}: 0 done, 13 the object is protected, else the failure.
struct FileCtrlDeleteOneReq {
    uint32_t object;
    FileCtrlCallback callback;
};
struct FileCtrlDeleteFolderReq {
    uint8_t drive;       // 0 or 1
    uint16_t folder;
    FileCtrlCallback callback;
};
// A list of objects (the playback screens' selection: keys are object numbers), or all
// images of a drive; answered like the one-object deletion.
struct FileCtrlDeleteMultiReq {
    DfmListHeader* list;
    FileCtrlCallback callback;
};
struct FileCtrlDeleteAllReq {
    uint8_t drive;       // 0 or 1
    FileCtrlCallback callback;
};
// Protecting (1) or unprotecting (0) images: a list whose keys are object numbers and
// whose data is each object's attribute byte, or all images of a drive; FileCtrlDone.
struct FileCtrlSetAttrMultiReq {
    DfmListHeader* list;
    FileCtrlCallback callback;
};
struct FileCtrlSetAttrAllReq {
    uint8_t drive;       // 0 or 1
    uint8_t attribute;   // 1 read-only, 0 writable
    uint16_t spare;
    FileCtrlCallback callback;
};
// Deleting or protecting a list of MP4 movies (object numbers with bit 30; the list is
// sorted in place). `setting` (protection only): 1 read-only, 0 writable. The completion
// FileCtrlMovieDone lists in `out` (room for `count`) the movies whose file stayed as it
// was: deletion, a read-only file; protection, a movie without a file.
struct FileCtrlMovieListReq {
    uint32_t count;
    uint32_t* list;
    uint32_t* out;
    uint8_t setting;
    uint8_t spare[3];
    FileCtrlCallback callback;
};
// Which movies of a movie folder exist: bit k of word j for movie 32 j + k (movie 0 never,
// none above 9999). FileCtrlMovieBitmapDone; 3 without words, 2 when not served now.
struct FileCtrlRecDate {
    uint16_t year;
    uint8_t month, day, hour, minute, second;
    uint8_t spare;
};
struct FileCtrlMp4ThmReq {
    char path[36];   // "A:/MP_ROOT/100ANV01/MAH00001.THM"
    uint8_t* data;   // the thumbnail JPEG
    uint32_t size;   // its bytes
    FileCtrlRecDate date;
    FileCtrlCallback callback;
};
struct FileCtrlMovieBitmapReq {
    uint8_t drive;  // 0 or 1
    uint8_t spare;
    uint16_t folder;
    uint32_t words;
    uint32_t* out;
    FileCtrlCallback callback;
};
struct FileCtrlMovieBitmapDone {
    uint8_t drive;
    uint8_t spare;
    uint16_t folder;
    uint32_t words;
    uint32_t* out;
    uint32_t id;
    uint32_t result;
};
// Whether an MP4 movie (an object number with bit 30) is protected: FileCtrlFileDetailDone
// with `protect` 1 when its file is read-only, 0 when not, 2 when it could not be read.
struct FileCtrlFileDetailReq {
    uint32_t object;
    FileCtrlCallback callback;
};
struct FileCtrlFileDetailDone {
    uint32_t protect;
    uint32_t id;
    uint32_t result;
};
struct FileCtrlMovieDone {
    uint32_t left;
    uint32_t* out;
    uint32_t id;
    uint32_t result;
};
// Rotating an image that has been read (its header is cached): rotation 2 right, 4 upside
// down, 8 left, other values upright; FileCtrlDone (14 for an image never read).
struct FileCtrlRotationReq {
    uint32_t object;
    uint32_t rotation;   // its low byte
    FileCtrlCallback callback;
};
// Print orders. The client's list buffer: the DCF file manager's list header over the
// buffer's own nodes and jobs, and the total of the quantities. A job's date (year, month,
// day; day 0: none) is filled from its picture's capture date when dates are imprinted.
constexpr uint16_t FILE_CTRL_DPOF_JOBS = 998;
struct FileCtrlDpofList {
    DfmListHeader header;
    uint32_t count;
    DfmListNode nodes[FILE_CTRL_DPOF_JOBS];
    DfmDpofClientJob jobs[FILE_CTRL_DPOF_JOBS];
};
struct FileCtrlDpofListDone {
    FileCtrlDpofList* list;
    uint32_t id;
    uint32_t result;
};
struct FileCtrlGetDpofReq {
    FileCtrlDpofList* list;
    FileCtrlCallback callback;  // FileCtrlDpofListDone
    uint8_t drive;
};
// Writes the list as the drive's "/MISC/AUTPRINT.MRK"; FileCtrlDone (13: the file is
// read-only, 12: the card is full).
struct FileCtrlUpdateDpofReq {
    FileCtrlDpofList* list;
    uint8_t drive;
    FileCtrlCallback callback;
};
struct FileCtrlReleaseDpofReq {
    uint8_t drive;
    FileCtrlCallback callback;  // FileCtrlDone
};
struct FileCtrlUudVersionReq {
    void* out;
    FileCtrlCallback callback;  // FileCtrlPointerDone
};
struct FileCtrlCallbackReq {  // confirm update file, start and end of the image cache
    FileCtrlCallback callback;
};
// The cache memory a list of buffers gives the image cache.
struct FileCtrlCacheMemoryReq {
    void* list;
    uint8_t count;
    uint8_t kind;
    FileCtrlCallback callback;
};

// ---- asynchronous requests: 0 posted, 2 not posted, 3 bad arguments --------------------------------

int32_t FILE_CTRL_NotifyMedia(const FileCtrlNotifyMediaReq* req, uint32_t* id);
int32_t FILE_CTRL_DetectMedia(const FileCtrlDetectMediaReq* req, uint32_t* id);
int32_t FILE_CTRL_FormatMedia(const FileCtrlDriveReq* req, uint32_t* id);
int32_t FILE_CTRL_MassStorageMedia(const FileCtrlMassStorageReq* req, uint32_t* id);
int32_t FILE_CTRL_NotifyMSCMedia(uint8_t drive);
int32_t FILE_CTRL_UnmountMedia(uint8_t drive);
int32_t FILE_CTRL_WriteImage(const FileCtrlWriteImageReq* req, uint32_t* id);
int32_t FILE_CTRL_GetObjectNo(const FileCtrlGetObjectNoReq* req, uint32_t* id);
int32_t FILE_CTRL_AssignPlayObject(const FileCtrlStepReq* req, uint32_t* id);
int32_t FILE_CTRL_DeleteOneImage(const FileCtrlDeleteOneReq* req, uint32_t* id);
int32_t FILE_CTRL_DeleteFolderImage(const FileCtrlDeleteFolderReq* req, uint32_t* id);
int32_t FILE_CTRL_DeleteMultiImage(const FileCtrlDeleteMultiReq* req, uint32_t* id);
int32_t FILE_CTRL_DeleteAllImage(const FileCtrlDeleteAllReq* req, uint32_t* id);
int32_t FILE_CTRL_SetAttrMultiImage(const FileCtrlSetAttrMultiReq* req, uint32_t* id);
int32_t FILE_CTRL_SetAttrAllImage(const FileCtrlSetAttrAllReq* req, uint32_t* id);
int32_t FILE_CTRL_DeleteMultiMovie(const FileCtrlMovieListReq* req, uint32_t* id);
int32_t FILE_CTRL_SetAttrMultiMovie(const FileCtrlMovieListReq* req, uint32_t* id);
int32_t FILE_CTRL_GetMovieBitmap(const FileCtrlMovieBitmapReq* req, uint32_t* id);
int32_t FILE_CTRL_GetFileDetail(const FileCtrlFileDetailReq* req, uint32_t* id);
// Writes an MP4 movie's thumbnail file (a JPEG) at `path`, its three Exif dates set to the
// recording date first (in the caller's data, which stays the caller's until the completion);
// a JPEG without those dates is written unchanged. FileCtrlDone; 3 without data, 4 when not
// served now, 5 while the media are being processed.
int32_t FILE_CTRL_RecMp4Thm(const FileCtrlMp4ThmReq* req, uint32_t* id);
// The path of a movie's MP4 file (36 bytes, cleared first); reads the card in the caller's task.
int32_t FILE_CTRL_GetMovieFilePath(uint8_t drive, uint16_t folder, uint16_t file, char* path);
int32_t FILE_CTRL_UpdateImageRotation(const FileCtrlRotationReq* req, uint32_t* id);
int32_t FILE_CTRL_GetDpofList(const FileCtrlGetDpofReq* req, uint32_t* id);
int32_t FILE_CTRL_UpdateDpofFile(const FileCtrlUpdateDpofReq* req, uint32_t* id);
int32_t FILE_CTRL_ReleaseDpofFile(const FileCtrlReleaseDpofReq* req, uint32_t* id);
int32_t FILE_CTRL_AssignRecFolder(const FileCtrlStepReq* req, uint32_t* id);
int32_t FILE_CTRL_AssignPlayFolder(const FileCtrlStepReq* req, uint32_t* id);
int32_t FILE_CTRL_MakeImageFolder(const FileCtrlDriveReq* req, uint32_t* id);  // FileCtrlObjectDone
int32_t FILE_CTRL_MakeFolders(const FileCtrlDriveReq* req, uint32_t* id);
// The image cache's start, end and memory; answered with FileCtrlDone.
int32_t FILE_CTRL_StartCache(const FileCtrlCallbackReq* req, uint32_t* id);
int32_t FILE_CTRL_EndCache(const FileCtrlCallbackReq* req, uint32_t* id);
int32_t FILE_CTRL_AddCacheMemory(const FileCtrlCacheMemoryReq* req, uint32_t* id);
// 0 posted (or nothing to do), 1 not posted.
int32_t FILE_CTRL_CancelOperate(uint32_t id);
int32_t FILE_CTRL_Off(FileCtrlModeCallback callback);
int32_t FILE_CTRL_SetFolderForm(const FileCtrlFolderFormReq* req, uint32_t* id);
int32_t FILE_CTRL_SetMedia(const FileCtrlDriveReq* req, uint32_t* id);
int32_t FILE_CTRL_GetUUDVersion(const FileCtrlUudVersionReq* req, uint32_t* id);
int32_t FILE_CTRL_ConfirmUUDFile(const FileCtrlCallbackReq* req, uint32_t* id);
int32_t FILE_CTRL_NotifyRemainLockOff();
int32_t FILE_CTRL_BCLock(FileCtrlModeCallback callback);
int32_t FILE_CTRL_NotifyBCLock();
int32_t FILE_CTRL_ReqResume(FileCtrlModeCallback callback);
int32_t FILE_CTRL_PrepareGetCapacity(const FileCtrlDriveReq* req, uint32_t* id);
int32_t FILE_CTRLGetCapacityForMovie(const FileCtrlDriveReq* req, uint32_t* id);

// ---- synchronous calls ---------------------------------------------------------------------------

struct FileCtrlDriveInfo {
    uint32_t totalFileNum;    // objects (DCF file manager)
    uint16_t totalFolderNum;
    uint8_t mount;            // 1 mounted
    uint32_t status;          // media state bits
    uint32_t type;            // device type code
    uint32_t transferRate;
    uint8_t supportJet;       // the wireless-card flag of the medium
};

struct FileCtrlDateTime {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};

struct FileCtrlFolderInfo {
    uint16_t folderNo;
    FileCtrlDateTime date;
    uint16_t objCount;
    uint16_t position;        // among the drive's folders
    char name[9];
};

struct FileCtrlObjectInfo {
    uint16_t fileNo;
    uint16_t folderNo;
    uint16_t folderObjCount;
    uint32_t position;        // among the drive's objects
    uint16_t kinds;           // 0x01 .JPG, 0x02 .THM, 0x04 .QRW, 0x80 .MPO
    uint32_t size;
    uint8_t attr;             // 1 protected
    uint16_t index;           // within its folder
};

int32_t FILE_CTRL_MediaCap(uint32_t* out);  // always 2
int32_t FILE_CTRL_GetDriveInfo(uint8_t drive, FileCtrlDriveInfo* info);
int32_t FILE_CTRL_GetDriveInfoForResume(uint8_t drive, FileCtrlDriveInfo* info);
// The drive-status flags of the file manager's last mount result (1 for a bad drive).
uint32_t FILE_CTRL_GetMountErrorInfo(uint8_t drive);
int32_t FILE_CTRL_GetCurrentDriveInfo(uint8_t drive, FmgrFreeSpace* out);
// which 0: the recording folder, 1: the current object's folder; value: folders away.
int32_t FILE_CTRL_GetImageFolderInfo(uint8_t which, int16_t value, FileCtrlFolderInfo* info);
int32_t FILE_CTRL_GetImageObjectInfo(uint32_t object, FileCtrlObjectInfo* info);
// 1 number handed out, 2 files written, 0 neither.
int32_t FILE_CTRL_GetObjectStatus(uint32_t object, uint8_t* status);
// kind 1: the next still of the recording folder (the date gets the clock's time);
// kinds 2, 4 and 8: the kept numbers of the other object kinds.
int32_t FILE_CTRL_GetNewObjectID(uint8_t kind, FileCtrlDateTime* date, uint32_t* id);
// Gives back a number that was handed out and never written (any of a burst).
int32_t FILE_CTRL_CancelLastObjectID(uint8_t kind, uint32_t object);
// kind 1: the current (play) object, 14 when there is none; kinds 2, 4, 8: the kept numbers.
int32_t FILE_CTRL_GetCurrentObjectID(uint8_t kind, uint32_t* id);
int32_t FILE_CTRL_GetRecFolderState();
int32_t FILE_CTRL_GetRemain(uint8_t drive, uint32_t* remain);
// The folders the next still on the drive makes before its files (one cluster each): the
// first still on a card makes "/DCIM", its DCF folder, "/MP_ROOT", the movie folder and "/MISC".
int32_t FILE_CTRL_GetNextStillFolders(uint8_t drive, uint32_t* folders);
void FILE_CTRL_GetProgress(uint32_t id, uint8_t* percent);
void FILE_CTRL_SetFileNoMode(uint32_t mode);
void FILE_CTRL_ResetFileNo();
void FILE_CTRL_SetRgbMode(uint32_t mode);
int32_t FILE_CTRL_GetMovieRemain(uint8_t drive, uint32_t* remain);
// The folder and file numbers of the next MP4 recording on the drive (from the recording
// folder and today's date; nothing is taken): valid 1 with both numbers, or the DCF file
// manager's refusal with all three 0; 3 for a bad drive or a null output.
int32_t FILE_CTRL_GetFolderNoInfo(uint8_t drive, uint32_t* valid, uint32_t* folder, uint32_t* file);
// The numbers an MP4 recording takes as it starts (those FILE_CTRL_GetFolderNoInfo gave): a
// still shot while it records takes a number after it; FILE_CTRL_SetRecNumbers at its end lets
// them go. 3 for a bad drive or numbers out of range.
int32_t FILE_CTRL_TakeRecNumbers(uint8_t drive, uint32_t folder, uint32_t file);
// The numbers the last MP4 recording used, so that the next still or movie follows them; 3
// for a bad drive.
int32_t FILE_CTRL_SetRecNumbers(uint8_t drive, uint32_t folder, uint32_t file);
int32_t FILE_CTRL_SetMp4FormatType(uint32_t format);  // low byte 0 MPEG-4, other AVC
void FILE_CTRL_SetRecDefinition(uint8_t drive, uint32_t definition);  // low byte 0 HD, other SD
void FILE_CTRL_RequestNotifyMountEvent();
// The USB connection's preparation (a picture-transfer or print connection): the file server
// takes the USB state (release-lock factor 0x400), in which a detected card is not mounted
// under the host's feet, until the connection's media stop (a mass-storage end request).
void FILE_CTRL_PrepareUsb();
// The end of that hold once the connection's class tells the host of card changes itself
// (the still-image class's StoreRemoved and StoreAdded): a card put back is mounted again.
void FILE_CTRL_ReleaseUsb();
uint8_t FILE_CTRL_IsExistContentForNoMedia();
// A prepared data file read instead of a capture (capture storage): the next numbered
// "DSC0nnnn.DAT" of the first mounted drive's root, or again the highest one below it,
// into `data` of `capacity` bytes (a larger file is refused); 3 without data or out, 14
// without a mounted drive or a file.
uint32_t FILE_CTRL_ReadDat(void* data, int32_t* out, uint32_t capacity);
// The image cache engine starts again empty: its memory lists too (the client adds its
// memory again).
uint32_t FILE_CTRL_RestartCache();

// Print-order and list calls of the DCF file manager's lists: kind 1 add, 2 delete, 3 modify,
// 4 get (the job into `data`) for the picture `object`; the print-order file's read-only
// flag; whether a list equals the drive's print orders (same 1); a list's used count and
// capacity, and its first and last keys.
int32_t FILE_CTRL_OperateDpofList(uint8_t kind, DfmListHeader* list, uint32_t object, DfmDpofClientJob* data);
int32_t FILE_CTRL_GetDpofProtect(uint8_t drive, uint8_t* protect);
int32_t FILE_CTRL_CompareDPOFList(uint8_t drive, DfmListHeader* list, int32_t* same);
int32_t FILE_CTRL_GetListCnt(const DfmListHeader* list, uint16_t* count, uint16_t* total);

// A client's list of objects keyed by object number (the marks of a playback selection):
// `nodes` and `records` hold `max` entries (at most 1,000) of the kind's record: kind 0
// (delete) 4 bytes, 1 (protect: the byte to set, 0 or 1) 1 byte, 26 (print) 26 bytes.
// 0, or 3 for a missing buffer, a size of 0 or above 1,000 or another kind.
constexpr uint16_t FILE_CTRL_LIST_DELETE = 0;
constexpr uint16_t FILE_CTRL_LIST_PROTECT = 1;
constexpr uint16_t FILE_CTRL_LIST_PRINT = 26;
struct FileCtrlInitListReq {
    DfmListHeader* list;
    DfmListNode* nodes;
    void* records;
    uint16_t max;
    uint16_t kind;
};
int32_t FILE_CTRL_InitList(const FileCtrlInitListReq* req);
uint32_t FILE_CTRL_ListRecordSize(uint16_t kind);  // 0 for an unknown kind
// Operation 1 add, 2 remove, 3 update, 4 query (the entry's record into `record` when not
// null) of `object` in the list: 0; 19 for an object not in the list; 18 a full list; 3
// bad arguments (a null record for add and update).
int32_t FILE_CTRL_OperateList(uint8_t operation, uint32_t object, DfmListHeader* list, void* record);
int32_t FILE_CTRL_GetMinMaxListNum(const DfmListHeader* list, uint32_t* min, uint32_t* max);
// Up to `wanted` object numbers of the list into `out`, from the entry `offset` places after
// `object` (before it when negative); `got` receives how many came. 3 for a missing argument.
int32_t FILE_CTRL_GetListNum(DfmListHeader* list, uint32_t object, int16_t offset, uint16_t wanted, uint32_t* out,
                             uint16_t* got);

// ---- notifications, settings and the mode control's hooks ------------------------------------------

// The media server's relay of the event manager's card, mass-storage and lock events: the
// 28-byte event {16-bit, 16-bit code, data}. 0 handled, 1 bad data, 2 empty or unknown.
int32_t FILE_CTRL_SendEventNotifyCb(const uint8_t* event);
// The media server's relay of the file server's events {0x0801, code, data} (28 bytes;
// MPRSRV_RequestSendEvent), installed by the program start; it answers 0 when it took the
// event. Without a relay (none installed, or null) an event has nobody to go to: it is refused
// with 2, as a relay with a full mailbox refuses it, and the file server logs the refusal.
using FileCtrlEventRelay = int32_t (*)(const uint8_t* event);
void FILE_CTRL_SetEventRelay(FileCtrlEventRelay relay);
// The settings store's change entry for settings 112 and 170: record {32-bit, 32-bit
// setting id, 32-bit, 8-bit value}; always 11 (no answer to wait for).
int32_t file_ctrl_OnSettingChange(const uint8_t* record);
// The power-off steps: the first two call the function at once with 11, the last posts
// FILE_CTRL_Off with it.
void file_ctrl_PowerOffNotify(FileCtrlModeCallback notify);
void file_ctrl_PowerOffNotify2(FileCtrlModeCallback notify);
void file_ctrl_PowerOffReq(FileCtrlModeCallback notify);

// ---- the task and the debug menus ----------------------------------------------------------------

void tsk_file();

// The file server's debug menu on the test FIFO ("testcmd filesrv ..."): (argument count,
// arguments; the first is the command).
int32_t FILE_CTRL_DbgMenu(int32_t argc, const char* const* argv);
