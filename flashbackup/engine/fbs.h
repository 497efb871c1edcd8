// Result codes, file statuses, the ID check flag and the known file types of the flash
// backup service. Engine operations produce detail codes; most entry points hand out the
// public code that DFB::NormalizeResult gives for them.
#pragma once

#include "mpr/utils/mpr_types.h"
#include "mpr/utils/mpr_util_lock.h"

enum FbsResult : int {
    FBS_OK = 0,
    FBS_BADBLOCK_OVER_MODE = 1,
    FBS_SERVICE_CRASH = 2,
    FBS_FATAL_SERVICE_CRASH = 3,
    FBS_EXISTED = 4,
    FBS_FILE_NOT_FOUND = 5,
    FBS_EMPTY_FREE_AREA = 6,
    FBS_INVALID_PROCESS = 7,
    FBS_READ_ONLY = 8,
    FBS_INVALID_PARAM = 9,
    FBS_EOF = 10,
    FBS_OUT_OF_RANGE = 11,
    FBS_DELETE_WAIT_TIMEOUT = 12,
    FBS_NOT_ERASE_COMPLETE = 13,
    FBS_WRITE_MISS = 14,
    FBS_READ_MISS = 15,
    FBS_INVALID_NAME = 16,
    FBS_UNCERTAIN_WRITE_POINT = 17,
    FBS_OTHER_ERROR = 31,
    FBS_FATAL_WRITE_ERROR = 64,
    FBS_CTRL_DATA_CRASHED = 65,
    FBS_CTRL_CRASHED = 66,
    FBS_DRIVER_ERROR = 67,
    FBS_INIT_FAILED = 68,
    FBS_FILETYPE_EXISTED = 69,
    FBS_ID_EXISTED = 70,
    FBS_OPENED = 71,
    FBS_NOT_FOUND_FILETYPE = 72,
    FBS_NOT_FOUND_ID = 73,
    FBS_NO_FREE_FILETYPE = 74,
    FBS_NO_FREE_ID = 75,
    FBS_NO_FREE_FILEHANDLE = 76,
    FBS_NOT_SUPPORTED = 78,
    FBS_NOT_INITIALIZED_YET = 79,
    FBS_ALREADY_INIT = 80,
    FBS_INVALID_SECTOR = 82,
    FBS_FILE_READ_ONLY = 83,
    FBS_ERROR_FILE_ACCESS = 84,
    FBS_INVALID_FILETYPE = 85,
    FBS_INVALID_FILEID = 86,
    FBS_INVALID_HANDLE = 87,
    FBS_INVALID_ADDRESS = 88,
    FBS_ERASE_MISS = 89,
    FBS_RECOVERY_CTRL_DATA = 160,
    FBS_DATA_CRASHED = 161,
    FBS_NOT_FOUND_CTRL = 162,
    FBS_STATUS_CHANGE_FAILED = 163,
    FBS_BUFFER_OVERFLOW = 164,
    FBS_WRITE_BUFFER_TIMEOUT = 165,
};

enum FbsStatus : int {
    FBS_INIT = 0,
    FBS_ENABLE = 1,
    FBS_READY = 2,
    FBS_VALID = 3,
    FBS_MOVE = 4,
    FBS_NULL = 7,
};

enum FbsIdCheck : int {
    FBS_ID_CHECK = 0,
    FBS_ID_NO_CHECK = 1,
};

// Open types the sector store's callers pass (accepted, not used).
enum FbsOpenType : int {
    FBS_FIX = 0,
    FBS_REMOVAL = 1,
};

constexpr int kFbsHandleNum = 49;     // handles 1-48; entry 0 is never used
constexpr int kFbsMaxBlocks = 80;     // partition blocks used at most
constexpr int kFbsDataBlocks = 78;    // data blocks of a full partition
constexpr int kFbsFileTypes = 16;
constexpr int kFbsFileInfos = 32;
constexpr int kFbsChainMax = 7;
constexpr int kFbsRecordSize = 512;
constexpr int kFbsReserveSize = 156;
constexpr UInt32 kFbsLogMain = 196;

// Holds a service lock exclusively, without time-out, for a scope; a lock that does not
// exist (before the start, after the stop) is not taken.
class FbsLockHold {
public:
    explicit FbsLockHold(MprUtil_RwLock* lock) : mp_lock(lock) {
        if (mp_lock != nullptr) mp_lock->Lock(1, -1);
    }
    ~FbsLockHold() {
        if (mp_lock != nullptr) mp_lock->Unlock();
    }
    FbsLockHold(const FbsLockHold&) = delete;
    FbsLockHold& operator=(const FbsLockHold&) = delete;

private:
    MprUtil_RwLock* mp_lock;
};
