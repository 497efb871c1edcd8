// Private to the file manager: the request message, the engine's nodes and file states,
// the drive table and per-drive records, and the calls between the entry points
// (fmgr_api.cpp), the engine (fmgr_engine.cpp) and the handlers (fmgr_drive.cpp).
#pragma once

#include <cstdint>

#include "fs/fmgr/fmgr.h"
#include "fs/fsys/fsys.h"

constexpr int32_t FMGR_MBF = 3;            // NUM_MBF_MSG_FILE_MGR
constexpr int32_t FMGR_SEM_LISTS = 14;     // request lists and file states
constexpr int32_t FMGR_SEM_DRIVES = 15;    // path slots, ids, per-drive records
constexpr uint32_t FMGR_PARAM_SIZE = 56;   // the largest parameter record (FmgrFileReq)
// Mailbox 3's slots are this large: the request carries host pointers (callback, result
// record, the parameter record's pointers), widened from the 32-bit layout.
constexpr int32_t FMGR_MESSAGE_SIZE = 88;
constexpr int FMGR_PATH = 74;              // 73 characters and the terminator
constexpr int FMGR_EXTRA = 13;             // a new name, or a date and time record
constexpr int FMGR_PATH_SLOTS = 15;
constexpr int FMGR_LIST_NODES = 5;
constexpr int FMGR_LISTS = 4;
constexpr int FMGR_FILE_STATES = 10;
constexpr int FMGR_HANDLES = 4;
constexpr uint32_t FMGR_FREE_SLOT = 0x1E0000;

enum FmgrKind : uint16_t {
    FMGR_K_READ_FILE = 0, FMGR_K_WRITE_FILE = 1, FMGR_K_MOUNT = 2, FMGR_K_UNMOUNT = 3, FMGR_K_EJECT = 4,
    FMGR_K_FREE_SPACE = 5, FMGR_K_OPEN = 6, FMGR_K_CLOSE = 7, FMGR_K_READ = 8, FMGR_K_WRITE = 9, FMGR_K_SEEK = 10,
    FMGR_K_REMOVE = 11, FMGR_K_REMOVE_ALL = 12, FMGR_K_RENAME = 13, FMGR_K_FIND = 14, FMGR_K_MKDIR = 15,
    FMGR_K_RMDIR = 16, FMGR_K_CHMOD = 17, FMGR_K_CHMOD_ALL = 18, FMGR_K_STAT = 19, FMGR_K_FORMAT = 20,
    FMGR_K_NONE = 0xFFFF,
};

// The message every queued entry posts to mailbox 3.
struct FmgrRequest {
    uint32_t id;               // synchronous: one bit of the completion mask; else 0x1E0001..0x1EFFFF
    FmgrCallback callback;     // asynchronous common requests
    FmgrResult* result;        // synchronous: the caller's record
    alignas(8) uint8_t params[FMGR_PARAM_SIZE];
    uint16_t kind;
};
static_assert(sizeof(FmgrRequest) <= FMGR_MESSAGE_SIZE, "the request fits its mailbox slot");

// Step flags of a file request.
constexpr uint8_t FMGR_STEP_OPEN = 1;
constexpr uint8_t FMGR_STEP_TRANSFER = 2;
constexpr uint8_t FMGR_STEP_CLOSE = 4;

struct FmgrFileState {
    int64_t position;
    uint32_t done;
    uint32_t index;
    uint32_t count;
    uint32_t handle;
    uint8_t slot;              // own index; 255 free
    uint8_t steps;
    uint8_t cancel;
};

struct FmgrNode {
    FmgrNode* next;
    FmgrNode* prev;
    bool in_use;
    uint32_t id;
    FmgrCallback callback;
    FmgrResult* result;
    alignas(8) uint8_t params[FMGR_PARAM_SIZE];
    FmgrFileState* file;
    uint16_t kind;
    // Bindings into the request's path slot (asynchronous requests).
    char* path;
    char* new_name;
    FmgrDateTime* datetime;
};

// ---- logs (fmgr_engine.cpp) ----------------------------------------------------------------------

// Log-area 25 codes of the engine.
constexpr uint32_t FMGR_LOG_MBF_STATUS = 128;
constexpr uint32_t FMGR_LOG_LENGTH = 129;
constexpr uint32_t FMGR_LOG_SEND = 130;
constexpr uint32_t FMGR_LOG_SEM15_WAIT = 131;
constexpr uint32_t FMGR_LOG_SEM15_SIG = 132;
constexpr uint32_t FMGR_LOG_SEM14_WAIT = 133;
constexpr uint32_t FMGR_LOG_SEM14_SIG = 134;
constexpr uint32_t FMGR_LOG_MASK_SET = 135;
constexpr uint32_t FMGR_LOG_MASK_CLEAR = 136;
constexpr uint32_t FMGR_LOG_MASK_WAIT = 137;
constexpr uint32_t FMGR_LOG_READ_FILE = 83;
constexpr uint32_t FMGR_LOG_WRITE_FILE = 84;

void fmgr_LogEntry(uint8_t number);
void fmgr_LogExit(uint8_t number, int32_t result);
void fmgr_LogError(uint32_t code, int32_t value);
// A failure found inside the engine's tables: a 4-byte code whose low byte is 0xFF.
void fmgr_LogPlace(uint16_t place);
void fmgr_LogDetect(const uint8_t* record, int32_t length);

// ---- locks and ids (fmgr_engine.cpp) -------------------------------------------------------------

bool fmgr_LockDrives();
void fmgr_UnlockDrives();
bool fmgr_LockLists();
void fmgr_UnlockLists();
uint32_t fmgr_NextSyncId();     // 0 on a lock failure
uint32_t fmgr_NextAsyncId();

// ---- posting (fmgr_engine.cpp) ---------------------------------------------------------------------

// Sends the request; FMGR_OK or FMGR_ERR_INTERNAL.
int32_t fmgr_Post(const FmgrRequest* request);
// Waits for a synchronous request's bit, then clears it.
int32_t fmgr_WaitSync(uint32_t bit);
// Takes a free path slot for an asynchronous request: the path (rewritten to the current
// drive's letter; null: none) and its extra buffer; FMGR_OK, FMGR_ERR_PARAM for a path too
// long or empty, FMGR_ERR_INTERNAL when no slot is free.
int32_t fmgr_BindPath(uint32_t id, const char* path, const void* extra, uint32_t extra_size);
void fmgr_FreePathSlot(uint32_t id);
// Cancel marks of queued read-file and write-file requests.
void fmgr_CancelMark(uint32_t id);
void fmgr_CancelAll();
// The request id is a queued asynchronous format (1), another queued asynchronous common
// request (0), or none (-1).
int32_t fmgr_QueuedKind(uint32_t id, uint16_t* kind);
void fmgr_EngineInit();

// ---- drives and handlers (fmgr_drive.cpp) ------------------------------------------------------------

struct FmgrDriveRow {
    int32_t number;
    uint32_t mount_value;      // letter to ask Fsys_Mount for in bits 24-31
    char device[10];
    char letter;
};
extern const FmgrDriveRow fmgr_driveTbl[];

struct FmgrErrRow {
    int32_t fsys;
    int32_t fmgr;
};
extern const FmgrErrRow fmgr_errChgTbl[18];

struct FmgrCmnEvt {
    uint32_t kind;
    void (*handler)(FmgrNode* node, FmgrResult* out);
};
struct FmgrFileEvt {
    uint32_t kind;
    int32_t (*handler)(FmgrNode* node, uint32_t* bytes);
};
extern const FmgrCmnEvt fmgr_cmnEvtTbl[19];
extern const FmgrFileEvt fmgr_fileEvtTbl[2];

const FmgrDriveRow* fmgr_DriveByNumber(int32_t number);
const FmgrDriveRow* fmgr_DriveByLetter(char letter);
// The first mounted drive, else the default drive (1 at start, then the drive that last
// got a medium).
uint8_t fmgr_CurrentDrive();
char fmgr_CurrentLetter();
void fmgr_DrivesReset();
// The detection of Fmgr_Init (`power_on` true) and of the resume's Fmgr_Redetect: only the
// power-on one announces the slots as the initial media; after a wake-up the detection
// callbacks' own notices carry the media to the file server, whose media sequence is past
// its start by then.
int32_t fmgr_StartupDetect(int32_t* drive1_flag, int32_t* drive2_flag, bool power_on);
int32_t fmgr_DetectCallback(const char* device, uint16_t flags);
int32_t fmgr_MapTable(int32_t fsys_result);
int32_t fmgr_WithDrive(int32_t code, int32_t drive);
// The drive (1, 2) whose letter opens the path; 0 when none.
int32_t fmgr_DriveOfPath(const char* path);
// Called by the engine on a cancelled write-file request that had opened its file.
void fmgr_CancelledWrite(const char* path, uint32_t handle);
bool fmgr_HasOpenMode(uint32_t mode);
// The drive-state record of the current drive (its result becomes the last result).
void fmgr_FillDriveState(FmgrDriveState* out);
