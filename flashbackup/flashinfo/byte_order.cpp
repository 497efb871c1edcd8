/*
 * Stores and loads 16- and 32-bit values as big-endian bytes, using shifts so that neither the
 * host's byte order nor the pointer's alignment matters.
 */
#include "flashbackup/flashinfo/byte_order.h"

void ByteOrder_WriteBE16(uint8_t* destination, uint16_t value) {
    destination[0] = static_cast<uint8_t>(value >> 8);
    destination[1] = static_cast<uint8_t>(value);
}

void ByteOrder_WriteBE32(uint8_t* destination, uint32_t value) {
    destination[0] = static_cast<uint8_t>(value >> 24);
    destination[1] = static_cast<uint8_t>(value >> 16);
    destination[2] = static_cast<uint8_t>(value >> 8);
    destination[3] = static_cast<uint8_t>(value);
}

uint16_t ByteOrder_ReadBE16(const uint8_t* source) { return static_cast<uint16_t>(source[0] << 8 | source[1]); }

uint32_t ByteOrder_ReadBE32(const uint8_t* source) {
    // Widened before shifting: a top byte of 0x80 or more would otherwise reach int's sign bit.
    return static_cast<uint32_t>(source[0]) << 24 | static_cast<uint32_t>(source[1]) << 16 |
           static_cast<uint32_t>(source[2]) << 8 | source[3];
}
