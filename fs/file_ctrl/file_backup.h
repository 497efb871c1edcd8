// The file server's values in the backup store: the DCF file-number serial, four mount and
// read parameters and three diagnostic switches. Nothing is cached: every getter reads the
// store again. Setters return 0, or -1 when the store refused the write.
#pragma once

#include <cstdint>

constexpr uint32_t FILE_BACKUP_SERIAL_LOW = 0x2050000;
constexpr uint32_t FILE_BACKUP_SERIAL_HIGH = 0x2050100;
constexpr uint32_t FILE_BACKUP_MEDIA_SELECT = 0x1040200;
constexpr uint32_t FILE_BACKUP_FORMAT_TYPE = 0x1040300;
constexpr uint32_t FILE_BACKUP_FAST_MOUNT = 0x1040400;
constexpr uint32_t FILE_BACKUP_READ_MAX_SIZE = 0x1040500;
constexpr uint32_t FILE_BACKUP_BC_LOCK_TIMER = 0x1040600;
constexpr uint32_t FILE_BACKUP_LOG_CONTROL = 0x2050200;
constexpr uint32_t FILE_BACKUP_DEBUG_FLAG = 0x2050300;
constexpr uint32_t FILE_BACKUP_STOP_WATCH = 0x2050400;

constexpr uint32_t FILE_BACKUP_READ_UNIT = 0x200000;  // bytes per step of "read max size"

uint16_t file_backup_GetSerialNo();
int32_t file_backup_SetSerialNo(uint16_t serial);
uint8_t file_backup_GetMediaSelect();
int32_t file_backup_SetMediaSelect(uint8_t value);
uint8_t file_backup_GetFormatType();
int32_t file_backup_SetFormatType(uint8_t value);
uint8_t file_backup_GetFastMount();
int32_t file_backup_SetFastMount(uint8_t value);
uint8_t file_backup_GetReadMaxSize();
int32_t file_backup_SetReadMaxSize(uint8_t value);
uint8_t file_backup_GetBcLockTimer();  // tens of seconds
int32_t file_backup_SetBcLockTimer(uint8_t value);
uint8_t file_backup_GetLogControl();
int32_t file_backup_SetLogControl(uint8_t value);
uint8_t file_backup_GetDebugFlag();
int32_t file_backup_SetDebugFlag(uint8_t value);
uint8_t file_backup_GetStopWatch();
int32_t file_backup_SetStopWatch(uint8_t value);

// 1 when the stored format type is 0.
uint8_t file_backup_IsFormatTypeZero();
// 1 when the fast mount is allowed.
uint8_t file_backup_IsFastMountOn();
// The image reader's largest single read in bytes: value x 2 MiB, 28 MiB for 0.
uint32_t file_backup_GetReadMaxBytes();

// Writes every default, the serial first.
void file_backup_ResetDefaults();
void file_backup_DebugPrint();
