// The index's stored numbers are big-endian: its records, blocks, sub-records and items
// keep 16- and 32-bit fields most significant byte first. These read and write one such
// field at a byte pointer, for the AV index's sources only.
#pragma once

#include <cstdint>

#include "platform/bytes/byte_order.h"

inline uint16_t avi_be16(const uint8_t* b) { return static_cast<uint16_t>(ByteOrder_ReadBE16(b)); }
inline uint32_t avi_be32(const uint8_t* b) { return ByteOrder_ReadBE32(b); }
inline void avi_put_be16(uint8_t* b, uint16_t v) { ByteOrder_WriteBE16(b, v); }
inline void avi_put_be32(uint8_t* b, uint32_t v) { ByteOrder_WriteBE32(b, v); }
