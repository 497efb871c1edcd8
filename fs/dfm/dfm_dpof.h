// Print-order jobs in memory: one sorted job list per drive (keyword folder << 16 | object),
// filled from the parsed print-order file, read and edited by clients through copies of
// their own, and composed back into the file's text.
#pragma once

#include <cstdint>

#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_dpof_file.h"
#include "fs/dfm/dfm_keylist.h"

// Bits of a drive's dpofStatus.
constexpr uint8_t DFM_DPOF_EXIST = 0x01;
constexpr uint8_t DFM_DPOF_READONLY = 0x02;
constexpr uint8_t DFM_DPOF_NO_JOB = 0x04;
constexpr uint8_t DFM_DPOF_MISMATCH = 0x08;
constexpr uint8_t DFM_DPOF_TOO_LARGE = 0x10;
constexpr uint8_t DFM_DPOF_FOREIGN = 0x20;
constexpr uint8_t DFM_DPOF_DIRTY = 0x40;
constexpr uint8_t DFM_DPOF_LAZY = 0x80;

// A drive job (12 bytes).
struct DfmDpofInfo {
    uint16_t quantity;
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t flags;
    uint8_t zero;
    char prefix[DFM_PREFIX_LEN];
};
static_assert(sizeof(DfmDpofInfo) == 12, "drive job layout");

// A job of a client's list (12 bytes).
struct DfmDpofClientJob {
    char prefix[DFM_PREFIX_LEN];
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

extern DfmListHeader dfm_dpofHeader[2];

// The drive's job list emptied (capacity 998).
void dfm_DpofInitDrive(uint8_t drive);
uint32_t DFM_DpofCreateKeyWord(const DfmKeyWordParam* param);
void DFM_SplitKeyWord(uint32_t keyword, uint16_t* folder, uint16_t* object);
uint32_t DFM_DpofFileProtectInfo(uint8_t drive, uint8_t* protect);
uint32_t DFM_DpofGetDpofCount(const DfmObjectId* object, uint8_t* count);
uint32_t DFM_DpofGetDpofTotalCount(DfmListHeader* list, uint16_t* total);
uint32_t DFM_DpofUpdate(uint8_t drive, DfmListHeader* list);
uint32_t DFM_DpofListOperation(DfmDpofListOp* op);
uint32_t DFM_DpofListCmp(uint8_t drive, DfmListHeader* list, uint32_t* equal);
// Copies the drive list into a client list over the client's pools (the get-list request).
uint32_t dfm_DpofCopyToClient(uint8_t drive, DfmListHeader* list, DfmListNode* pool, DfmDpofClientJob* records,
                              uint16_t capacity, uint16_t* total);
// After a folder's scan: its parsed jobs whose object is there with the same prefix become
// drive jobs; the others mark the file as not matching the card.
void dfm_DpofAttachFolder(uint8_t drive, uint16_t folder, DfmDpofInfoWork* parsed, uint16_t count);
// The file's text for the drive's list; its length.
uint32_t dfm_DpofComposeDrive(uint8_t drive, uint8_t date_form, const char* model_name, const SysRtcDateTime* now,
                              char* buffer);
