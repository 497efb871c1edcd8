#include "flashbackup/backup_lib.h"

#include <cstring>

#include "platform/bkup/bkup.h"

namespace {
constexpr UInt32 kLastCategory = 2;  // REG 0, SYS 1, USR 2
}

UInt32 BackupLib::GetEepData(UInt32 item, UInt32 length, void* buffer) {
    if (buffer == nullptr || (item >> 24) > kLastCategory) return 1;
    std::memset(buffer, 0, length);
    return Bkup_pread(item, buffer, length) < 0 ? kStoreError : 0;
}
