// The platform's partition table of the internal flash, in logical sector 0 as the storage
// driver reads it: signature "8246", version "1.00", the entry count, then 16-byte entries
// from byte 32 {start byte, length in bytes, type, -, flags (bit 0 valid)}; entry j is
// partition j + 1. A fresh flash gets partition 9 (the flash backup service's), block
// aligned, from the second erase block on.
#pragma once

#include <cstdint>

namespace sim::flashparts {

constexpr uint32_t kBackupPartition = 9;
constexpr uint32_t kBackupBlocks = 80;

// With the storage driver loaded: when logical sector 0 holds no partition table, writes
// one with partition 9 of `blocks` erase blocks and returns true (the driver reads the
// table when it registers its nodes, so the caller reloads it). False when a table is
// there already or the flash cannot be written.
bool write_table_if_missing(uint32_t blocks = kBackupBlocks);

}  // namespace sim::flashparts
