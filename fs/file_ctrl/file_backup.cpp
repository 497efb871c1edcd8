/*
 * Keeps the file server's persistent parameters as single bytes in the backup store, each under
 * its own id. The getters and setters are thin wrappers over one read and one write helper, so no
 * value lives in memory between calls. The 16-bit serial is split over two ids and handled apart,
 * while the table of the other items drives both the reset and the debug print.
 */
#include "fs/file_ctrl/file_backup.h"

#include <cstdio>

#include "platform/bkup/bkup.h"

namespace {

// The store's item holds one byte; a failed read is not told apart (its low byte comes back).
uint8_t read_byte(uint32_t id) { return static_cast<uint8_t>(Bkup_read(id)); }
// Folds any non-negative store result into 0 and any negative one into -1, so callers can test for
// 0.
int32_t write_byte(uint32_t id, uint8_t value) { return Bkup_write(id, value) >= 0 ? 0 : -1; }

// Shared by the reset table and the fallback for a stored 0, so both give the same size.
constexpr uint8_t kReadMaxDefault = 14;

// A new row joins both the reset and the print; its format must take exactly one integer.
struct ByteItem {
    uint32_t id;
    uint8_t default_value;
    const char* format;  // the debug print's line
};

// In the order of the debug print and of the reset (the serial comes first, apart).
constexpr ByteItem kItems[] = {
    {FILE_BACKUP_MEDIA_SELECT, 0, " media select  : 0x%02x\r\n"},
    {FILE_BACKUP_FORMAT_TYPE, 1, " format type   : 0x%02x\r\n"},
    {FILE_BACKUP_FAST_MOUNT, 1, " fast mount    : 0x%02x\r\n"},
    {FILE_BACKUP_READ_MAX_SIZE, kReadMaxDefault, " read max size : 0x%02x\r\n"},
    {FILE_BACKUP_BC_LOCK_TIMER, 27, " BC lock timer : 0x%02x\r\n"},
    {FILE_BACKUP_LOG_CONTROL, 0, " Log Control   : 0x%02x\r\n"},
    {FILE_BACKUP_DEBUG_FLAG, 0, " Debug Flag    : 0x%02x\r\n"},
    {FILE_BACKUP_STOP_WATCH, 0, " Stop Watch    : 0x%02x\r\n"},
};

}  // namespace

uint16_t file_backup_GetSerialNo() {
    return static_cast<uint16_t>(read_byte(FILE_BACKUP_SERIAL_HIGH) << 8 | read_byte(FILE_BACKUP_SERIAL_LOW));
}

// Serial 0x1234 is stored as 0x34 low and 0x12 high. The high byte is written even if the low one
// failed, so -1 can leave just one half changed.
int32_t file_backup_SetSerialNo(uint16_t serial) {
    int32_t low = write_byte(FILE_BACKUP_SERIAL_LOW, static_cast<uint8_t>(serial & 0xff));
    int32_t high = write_byte(FILE_BACKUP_SERIAL_HIGH, static_cast<uint8_t>(serial >> 8));
    return low == 0 && high == 0 ? 0 : -1;
}

uint8_t file_backup_GetMediaSelect() { return read_byte(FILE_BACKUP_MEDIA_SELECT); }
int32_t file_backup_SetMediaSelect(uint8_t value) { return write_byte(FILE_BACKUP_MEDIA_SELECT, value); }
uint8_t file_backup_GetFormatType() { return read_byte(FILE_BACKUP_FORMAT_TYPE); }
int32_t file_backup_SetFormatType(uint8_t value) { return write_byte(FILE_BACKUP_FORMAT_TYPE, value); }
uint8_t file_backup_GetFastMount() { return read_byte(FILE_BACKUP_FAST_MOUNT); }
int32_t file_backup_SetFastMount(uint8_t value) { return write_byte(FILE_BACKUP_FAST_MOUNT, value); }
uint8_t file_backup_GetReadMaxSize() { return read_byte(FILE_BACKUP_READ_MAX_SIZE); }
int32_t file_backup_SetReadMaxSize(uint8_t value) { return write_byte(FILE_BACKUP_READ_MAX_SIZE, value); }
uint8_t file_backup_GetBcLockTimer() { return read_byte(FILE_BACKUP_BC_LOCK_TIMER); }
int32_t file_backup_SetBcLockTimer(uint8_t value) { return write_byte(FILE_BACKUP_BC_LOCK_TIMER, value); }
uint8_t file_backup_GetLogControl() { return read_byte(FILE_BACKUP_LOG_CONTROL); }
int32_t file_backup_SetLogControl(uint8_t value) { return write_byte(FILE_BACKUP_LOG_CONTROL, value); }
uint8_t file_backup_GetDebugFlag() { return read_byte(FILE_BACKUP_DEBUG_FLAG); }
int32_t file_backup_SetDebugFlag(uint8_t value) { return write_byte(FILE_BACKUP_DEBUG_FLAG, value); }
uint8_t file_backup_GetStopWatch() { return read_byte(FILE_BACKUP_STOP_WATCH); }
int32_t file_backup_SetStopWatch(uint8_t value) { return write_byte(FILE_BACKUP_STOP_WATCH, value); }

uint8_t file_backup_IsFormatTypeZero() { return file_backup_GetFormatType() == 0 ? 1 : 0; }
uint8_t file_backup_IsFastMountOn() { return file_backup_GetFastMount() != 0 ? 1 : 0; }

// A stored 3 gives 6 MiB; 0 counts as 14. The largest byte, 255, gives 510 MiB, which still fits
// 32 bits.
uint32_t file_backup_GetReadMaxBytes() {
    uint8_t value = file_backup_GetReadMaxSize();
    return uint32_t(value == 0 ? kReadMaxDefault : value) * FILE_BACKUP_READ_UNIT;
}

// Write results are not checked: a refused item keeps its old value and the rest are still reset.
void file_backup_ResetDefaults() {
    file_backup_SetSerialNo(0);
    for (const ByteItem& item : kItems) write_byte(item.id, item.default_value);
}

void file_backup_DebugPrint() {
    std::printf("\r\n");
    std::printf("###### file_backup_DebugPrint() ########\r\n");
    std::printf("\r\n");
    std::printf(" serial No     : 0x%04x\r\n", file_backup_GetSerialNo());
    for (const ByteItem& item : kItems) std::printf(item.format, read_byte(item.id));
    std::printf("\r\n");
}
