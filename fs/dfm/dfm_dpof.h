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

extern DfmListHeader dfm_dpofHeader[2];

// The drive's job list emptied (capacity 998).
void dfm_DpofInitDrive(uint8_t drive);
// Copies the drive list into a client list over the client's pools (the get-list request).
uint32_t dfm_DpofCopyToClient(uint8_t drive, DfmListHeader* list, DfmListNode* pool, DfmDpofClientJob* records,
                              uint16_t capacity, uint16_t* total);
// After a folder's scan: its parsed jobs whose object is there with the same prefix become
// drive jobs; the others mark the file as not matching the card.
void dfm_DpofAttachFolder(uint8_t drive, uint16_t folder, DfmDpofInfoWork* parsed, uint16_t count);
// The file's text for the drive's list; its length.
uint32_t dfm_DpofComposeDrive(uint8_t drive, uint8_t date_form, const char* model_name, const SysRtcDateTime* now,
                              char* buffer);
// A parsed job added to the drive's list as a drive job (flags 0x80).
uint32_t dfm_DpofAddJob(uint8_t drive, const DfmDpofInfoWork* job);
// Removes the job of one object (dpofStatus 0x40 when there was one).
void dfm_DpofRemoveJob(uint8_t drive, uint32_t keyword);
// Removes the jobs of a folder whose object is not in the folder's list or is not
// protected (dpofStatus 0x40 when one goes).
void dfm_DpofRemoveFolderJobs(uint8_t drive, uint16_t folder);

// ---- print-order file on the card (dfm_dpof_req.cpp, tsk_file_dfm only) -----------------------

// The accepted jobs of the last read (dfm_dpofinfo_work).
DfmDpofInfoWork* dfm_DpofParsedJobs();
// Reads "/MISC/AUTPRINT.MRK" and parses it against the folder table, setting the
// outcome bits of dpofStatus; the number of accepted jobs.
uint32_t dfm_DpofReadFile(uint8_t drive, uint16_t* accepted);
// The lazy read: when the drive holds objects, the file exists, the list is empty and the
// read is still pending (0x80), the file's jobs become the drive's list.
uint32_t dfm_DpofLoadIfPending(uint8_t drive);
