// The DCF file manager's way to the card: the file manager's calls, every one synchronous
// but the print-order write, their results as the manager's media status, and directory
// reads in batches of 100 entries.
#pragma once

#include <cstdint>

#include "app/sys/sys_rtc.h"
#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_name.h"

constexpr uint16_t DFM_READDIR_BATCH = 100;
constexpr uint8_t DFM_READDIR_FOLDERS = 16;  // entry selector: directories
constexpr uint8_t DFM_READDIR_FILES = 128;   // entry selector: every entry

// The media status of a file-manager result: 0 success, or an absent entry; 1 no medium;
// 255 anything else.
constexpr uint8_t DFM_MEDIA_OK = 0;
constexpr uint8_t DFM_MEDIA_NONE = 1;
constexpr uint8_t DFM_MEDIA_FAIL = 255;
uint8_t dfm_MediaStatus(int32_t fmgr_result);
// DFM_ERR_OK, DFM_ERR_MEDIA or DFM_ERR_FMGR.
uint32_t dfm_MediaResult(int32_t fmgr_result);

struct DfmStat {
    bool exists;
    uint32_t size;
    uint8_t attr;  // DFM_ENTRY_ATTR_*
};
// An absent entry is no error (exists false).
uint32_t dfm_CardStat(const char* path, DfmStat* out);

// Before each batch: DFM_ERR_OK to go on, anything else ends the read with it.
using DfmBatchCheck = uint32_t (*)(void* context);
using DfmEntrySink = void (*)(void* context, const DfmDirEntry* entry);
// Every entry of a folder (a folder that is not there reads as empty).
uint32_t dfm_CardReadDir(const char* folder, uint8_t selector, DfmBatchCheck check, DfmEntrySink sink,
                         void* context);

// Reads up to `size` bytes of a file from its start.
uint32_t dfm_CardReadFile(const char* path, void* buffer, uint32_t size, uint32_t* bytes);
uint32_t dfm_CardMakeDir(const char* path, const SysRtcDateTime* now);
// An entry that is not there counts as removed.
uint32_t dfm_CardRemove(const char* path);

// Tells the file manager the drive's "/DCIM" and "/MISC" states (0 or 2) and the
// print-order file's size, the fields named by FMGR_DCF_* flags.
void dfm_CardSetDriveInfo(uint8_t drive, uint8_t flags, uint8_t dcim_status, uint8_t misc_status, uint32_t dpof_size);
