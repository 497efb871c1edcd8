// Big-endian access to stored records: the flash-info accessor's records and the AVCHD
// database's blocks keep their multi-byte values most significant byte first.
#pragma once

#include <cstdint>

void ByteOrder_WriteBE16(uint8_t* destination, uint16_t value);
void ByteOrder_WriteBE32(uint8_t* destination, uint32_t value);
uint16_t ByteOrder_ReadBE16(const uint8_t* source);
uint32_t ByteOrder_ReadBE32(const uint8_t* source);
