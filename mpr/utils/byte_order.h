// Fields of a fixed byte order at any byte address: little-endian (LE), big-endian (BE)
// and both-byte-order fields, which hold the value twice, the little-endian copy first.
// Writes store the low bits of the value and return the pointer; reads zero-extend; the
// in-place swaps, additions and subtractions return the pointer. None allocates or fails.
#pragma once

#include <cstdint>

uint8_t* ByteOrder_WriteLE16(uint8_t* p, uint32_t v);
uint8_t* ByteOrder_WriteBE16(uint8_t* p, uint32_t v);
uint8_t* ByteOrder_WriteBoth16(uint8_t* p, uint32_t v);
uint8_t* ByteOrder_WriteLE32(uint8_t* p, uint32_t v);
uint8_t* ByteOrder_WriteBE32(uint8_t* p, uint32_t v);
uint8_t* ByteOrder_WriteBoth32(uint8_t* p, uint32_t v);
uint8_t* ByteOrder_WriteLE64(uint8_t* p, uint64_t v);
uint8_t* ByteOrder_WriteBE64(uint8_t* p, uint64_t v);
uint8_t* ByteOrder_WriteBoth64(uint8_t* p, uint64_t v);

uint32_t ByteOrder_ReadLE16(const uint8_t* p);
uint32_t ByteOrder_ReadBE16(const uint8_t* p);
uint32_t ByteOrder_ReadBoth16(const uint8_t* p);  // the LE copy
uint32_t ByteOrder_ReadLE32(const uint8_t* p);
uint32_t ByteOrder_ReadBE32(const uint8_t* p);
uint32_t ByteOrder_ReadBoth32(const uint8_t* p);  // the LE copy
uint64_t ByteOrder_ReadLE64(const uint8_t* p);
uint64_t ByteOrder_ReadBE64(const uint8_t* p);
uint64_t ByteOrder_ReadBoth64(const uint8_t* p);  // the LE copy

uint8_t* ByteOrder_Swap16(uint8_t* p);
uint8_t* ByteOrder_Swap32(uint8_t* p);
uint8_t* ByteOrder_Swap64(uint8_t* p);

uint8_t* ByteOrder_AddLE16(uint8_t* p, uint32_t d);
uint8_t* ByteOrder_AddBE16(uint8_t* p, uint32_t d);
uint8_t* ByteOrder_AddLE32(uint8_t* p, uint32_t d);
uint8_t* ByteOrder_AddBE32(uint8_t* p, uint32_t d);
uint8_t* ByteOrder_AddLE64(uint8_t* p, uint64_t d);
uint8_t* ByteOrder_AddBE64(uint8_t* p, uint64_t d);
uint8_t* ByteOrder_SubLE16(uint8_t* p, uint32_t d);
uint8_t* ByteOrder_SubBE16(uint8_t* p, uint32_t d);
uint8_t* ByteOrder_SubLE32(uint8_t* p, uint32_t d);
uint8_t* ByteOrder_SubBE32(uint8_t* p, uint32_t d);
uint8_t* ByteOrder_SubLE64(uint8_t* p, uint64_t d);
uint8_t* ByteOrder_SubBE64(uint8_t* p, uint64_t d);
