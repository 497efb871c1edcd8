// The backup-information file: one fixed-size record, BACKUPINFO, held in memory and kept
// in file type 112 of the flash sector store on internal flash. Users register regions of
// the record once at start and reach them through their handles; the record is read and
// checked (magic, used size, checksum) at the first use and written back on request, each
// save appending one whole record at the file's write point. Log tag "[flashif_FileSrv]".
//
// The record is stored exactly as held (16-bit fields little-endian):
//   0       magic 0x2D2D ("--")
//   2       used size: the sum of the registered region sizes when saved
//   4       region data, regions one after another; bytes no region takes are 0xFF
//   0x117FE checksum: low 16 bits of ByteSumChecksum over bytes 0..0x117FD
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t BACKUPINFO_SIZE = 0x11800;  // 71,680 bytes
constexpr uint16_t BACKUPINFO_MAGIC = 0x2D2D;
constexpr uint16_t BACKUPINFO_EMPTY = 0xFFFF;  // first word of a slot never written
constexpr uint32_t BACKUPINFO_DATA_SIZE = BACKUPINFO_SIZE - 6;
constexpr uint32_t BACKUPINFO_FILE_TYPE = 112;
// Records are appended; once the file is this long the next append goes through the
// store's relocation. Also the range the newest record is looked for in.
constexpr uint32_t BACKUPINFO_FILE_LIMIT = 0x3F000;

struct BACKUPINFO {
    uint16_t magic;
    uint16_t usedSize;
    uint8_t data[BACKUPINFO_DATA_SIZE];
    uint16_t checksum;
};
static_assert(sizeof(BACKUPINFO) == BACKUPINFO_SIZE, "backup-information record layout");
static_assert(offsetof(BACKUPINFO, checksum) == 0x117FE, "backup-information record layout");

// Results of the flash steps.
constexpr int32_t BACKUPINFO_ERR_CREATE = int32_t(0x80000000u);
constexpr int32_t BACKUPINFO_ERR_OPEN = int32_t(0x80000001u);
constexpr int32_t BACKUPINFO_ERR_READ = int32_t(0x80000002u);
constexpr int32_t BACKUPINFO_ERR_WRITE = int32_t(0x80000003u);
constexpr int32_t BACKUPINFO_ERR_DELETE = int32_t(0x80000004u);
constexpr int32_t BACKUPINFO_ERR_RELOCATE = int32_t(0x80000005u);

// GetBackupInfo's answers besides failures.
constexpr int32_t BACKUPINFO_VALID = 0;
constexpr int32_t BACKUPINFO_NONE = 2;     // no record stored
constexpr int32_t BACKUPINFO_INVALID = 3;  // a record of another layout or damaged

// The bitwise complement of the 32-bit sum of the bytes.
uint32_t ByteSumChecksum(const void* data, uint32_t length);

// ---- the users' interface (callers hold BackupInfo_Lock around GetItem, Erase and Save) ----
// A region of `size` bytes: returns size << 16 | its offset from record byte 4; the used
// size grows by the size rounded up to a multiple of 4.
uint32_t BackupInfo_Register(uint16_t size);
// The region's address; the first call loads the record from the flash.
void* BackupInfo_GetItem(uint32_t handle);
// Writes the record (nothing while writing is disabled).
void BackupInfo_Save();
// Re-creates the flash file empty; a failure disables writing.
void BackupInfo_Erase();
// Magic, the current used size and 0xFF data; the checksum field is left as it is.
void BackupInfo_Reset(BACKUPINFO* record);
void BackupInfo_Lock();
void BackupInfo_Unlock();

// ---- the file steps ----------------------------------------------------------------------
// 0 the file is open and usable; 1 it was (re)created empty; negative on failure.
int32_t FlashLib_Open();
// Deletes an open file, creates it, marks it valid, write point 0: 0 or negative.
int32_t FlashLib_Create();
// Closes the handle, deletes the file type and waits for the deletion.
int32_t FlashLib_Delete();
int32_t FlashLib_Read(uint32_t position, void* buffer, uint32_t length);
int32_t FlashLib_Write(const void* buffer, uint32_t length);
// The newest record's position in [start, start + length): 0 when none is written.
int32_t GetBackupInfoPos(int32_t start, int32_t length);
// Reads and checks the newest record: BACKUPINFO_VALID, _NONE, _INVALID, or negative.
int32_t GetBackupInfo(BACKUPINFO* record, int32_t* position);

// ---- inspection and power cycles ---------------------------------------------------------
// The module's flags: bit 0x01 loaded, bit 0x02 writing disabled.
constexpr uint8_t BACKUPINFO_FLAG_LOADED = 0x01;
constexpr uint8_t BACKUPINFO_FLAG_NO_WRITE = 0x02;
uint8_t BackupInfo_Flags();
uint16_t BackupInfo_UsedSize();
// As at a power cycle: the registrations, the record in memory and the flags are
// forgotten and the flash file is closed (nothing is written).
void BackupInfo_Forget();
