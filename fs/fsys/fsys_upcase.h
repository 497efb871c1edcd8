// The exFAT up-case table the format writer puts on a new volume.
#pragma once

#include <cstdint>

constexpr uint32_t FSYS_EXFAT_UPCASE_BYTES = 5836;
constexpr uint32_t FSYS_EXFAT_UPCASE_UNITS = FSYS_EXFAT_UPCASE_BYTES / 2;
constexpr uint32_t FSYS_EXFAT_UPCASE_CHECKSUM = 0xE619D30D;
extern const uint16_t g_fsysExfatUpcase[FSYS_EXFAT_UPCASE_UNITS];
