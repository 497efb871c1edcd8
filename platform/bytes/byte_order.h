// Fields of a fixed byte order at any byte address: little-endian (LE), big-endian (BE)
// and both-byte-order fields, which hold the value twice, the little-endian copy first.
// Writes store the low bits of the value and return the pointer; reads zero-extend; the
// in-place swaps, additions and subtractions return the pointer. None of these allocates or
// fails. The appenders put a field at the end of a byte container of the caller's (a
// std::vector<uint8_t>, anything with insert(end(), first, last)), which grows as it does.
//
// The one helper of the system's byte fields: the platform, the drivers, the simulators and
// every layer above read and write fields of a defined layout through it (mpr/utils/byte_order.h
// is this header for the media core). Header only, so that a kernel module links nothing for it.
#pragma once

#include <cstdint>
#include <cstring>

namespace byte_order_detail {

// n bytes of v, least significant first (le) or most significant first.
inline uint8_t* put(uint8_t* p, uint64_t v, int n, bool le) {
    for (int i = 0; i < n; ++i) p[le ? i : n - 1 - i] = static_cast<uint8_t>(v >> (8 * i));
    return p;
}
inline uint64_t get(const uint8_t* p, int n, bool le) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[le ? i : n - 1 - i]) << (8 * i);
    return v;
}
inline uint8_t* swap(uint8_t* p, int n) {
    for (int i = 0; i < n / 2; ++i) {
        uint8_t t = p[i];
        p[i] = p[n - 1 - i];
        p[n - 1 - i] = t;
    }
    return p;
}
// Unsigned arithmetic of the field's width wraps as the field does.
inline uint8_t* add(uint8_t* p, uint64_t d, int n, bool le) { return put(p, get(p, n, le) + d, n, le); }
// The field is laid out apart and inserted whole: the container grows once, by n bytes.
template <class Bytes>
inline void append(Bytes& out, uint64_t v, int n, bool le) {
    uint8_t field[8];
    put(field, v, n, le);
    out.insert(out.end(), field, field + n);
}

}  // namespace byte_order_detail

inline uint8_t* ByteOrder_WriteLE16(uint8_t* p, uint32_t v) { return byte_order_detail::put(p, v, 2, true); }
inline uint8_t* ByteOrder_WriteBE16(uint8_t* p, uint32_t v) { return byte_order_detail::put(p, v, 2, false); }
inline uint8_t* ByteOrder_WriteBoth16(uint8_t* p, uint32_t v) {
    byte_order_detail::put(p + 2, v, 2, false);
    return byte_order_detail::put(p, v, 2, true);
}
inline uint8_t* ByteOrder_WriteLE32(uint8_t* p, uint32_t v) { return byte_order_detail::put(p, v, 4, true); }
inline uint8_t* ByteOrder_WriteBE32(uint8_t* p, uint32_t v) { return byte_order_detail::put(p, v, 4, false); }
inline uint8_t* ByteOrder_WriteBoth32(uint8_t* p, uint32_t v) {
    byte_order_detail::put(p + 4, v, 4, false);
    return byte_order_detail::put(p, v, 4, true);
}
inline uint8_t* ByteOrder_WriteLE64(uint8_t* p, uint64_t v) { return byte_order_detail::put(p, v, 8, true); }
inline uint8_t* ByteOrder_WriteBE64(uint8_t* p, uint64_t v) { return byte_order_detail::put(p, v, 8, false); }
inline uint8_t* ByteOrder_WriteBoth64(uint8_t* p, uint64_t v) {
    byte_order_detail::put(p + 8, v, 8, false);
    return byte_order_detail::put(p, v, 8, true);
}

inline uint32_t ByteOrder_ReadLE16(const uint8_t* p) { return static_cast<uint32_t>(byte_order_detail::get(p, 2, true)); }
inline uint32_t ByteOrder_ReadBE16(const uint8_t* p) { return static_cast<uint32_t>(byte_order_detail::get(p, 2, false)); }
inline uint32_t ByteOrder_ReadBoth16(const uint8_t* p) { return ByteOrder_ReadLE16(p); }
inline uint32_t ByteOrder_ReadLE32(const uint8_t* p) { return static_cast<uint32_t>(byte_order_detail::get(p, 4, true)); }
inline uint32_t ByteOrder_ReadBE32(const uint8_t* p) { return static_cast<uint32_t>(byte_order_detail::get(p, 4, false)); }
inline uint32_t ByteOrder_ReadBoth32(const uint8_t* p) { return ByteOrder_ReadLE32(p); }
inline uint64_t ByteOrder_ReadLE64(const uint8_t* p) { return byte_order_detail::get(p, 8, true); }
inline uint64_t ByteOrder_ReadBE64(const uint8_t* p) { return byte_order_detail::get(p, 8, false); }
inline uint64_t ByteOrder_ReadBoth64(const uint8_t* p) { return ByteOrder_ReadLE64(p); }

inline uint8_t* ByteOrder_Swap16(uint8_t* p) { return byte_order_detail::swap(p, 2); }
inline uint8_t* ByteOrder_Swap32(uint8_t* p) { return byte_order_detail::swap(p, 4); }
inline uint8_t* ByteOrder_Swap64(uint8_t* p) { return byte_order_detail::swap(p, 8); }

inline uint8_t* ByteOrder_AddLE16(uint8_t* p, uint32_t d) { return byte_order_detail::add(p, d, 2, true); }
inline uint8_t* ByteOrder_AddBE16(uint8_t* p, uint32_t d) { return byte_order_detail::add(p, d, 2, false); }
inline uint8_t* ByteOrder_AddLE32(uint8_t* p, uint32_t d) { return byte_order_detail::add(p, d, 4, true); }
inline uint8_t* ByteOrder_AddBE32(uint8_t* p, uint32_t d) { return byte_order_detail::add(p, d, 4, false); }
inline uint8_t* ByteOrder_AddLE64(uint8_t* p, uint64_t d) { return byte_order_detail::add(p, d, 8, true); }
inline uint8_t* ByteOrder_AddBE64(uint8_t* p, uint64_t d) { return byte_order_detail::add(p, d, 8, false); }
inline uint8_t* ByteOrder_SubLE16(uint8_t* p, uint32_t d) { return byte_order_detail::add(p, 0 - static_cast<uint64_t>(d), 2, true); }
inline uint8_t* ByteOrder_SubBE16(uint8_t* p, uint32_t d) { return byte_order_detail::add(p, 0 - static_cast<uint64_t>(d), 2, false); }
inline uint8_t* ByteOrder_SubLE32(uint8_t* p, uint32_t d) { return byte_order_detail::add(p, 0 - static_cast<uint64_t>(d), 4, true); }
inline uint8_t* ByteOrder_SubBE32(uint8_t* p, uint32_t d) { return byte_order_detail::add(p, 0 - static_cast<uint64_t>(d), 4, false); }
inline uint8_t* ByteOrder_SubLE64(uint8_t* p, uint64_t d) { return byte_order_detail::add(p, 0 - d, 8, true); }
inline uint8_t* ByteOrder_SubBE64(uint8_t* p, uint64_t d) { return byte_order_detail::add(p, 0 - d, 8, false); }

// The index-th little-endian 32-bit word of a block of size bytes (a message's or an event's
// words), 0 where the block ends before that word or there is no block.
inline uint32_t ByteOrder_WordLE32(const void* data, uint64_t size, uint64_t index) {
    if (data == nullptr || index >= size / 4) return 0;
    return ByteOrder_ReadLE32(static_cast<const uint8_t*>(data) + index * 4);
}

// Whether a block of size bytes holds only zeros (an empty block does): its first byte zero
// and every byte the same as the one after it, one compare however long the block.
inline bool ByteOrder_AllZero(const void* data, uint64_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    return size == 0 || (p[0] == 0 && std::memcmp(p, p + 1, static_cast<size_t>(size - 1)) == 0);
}

template <class Bytes> inline void ByteOrder_AppendLE16(Bytes& out, uint32_t v) { byte_order_detail::append(out, v, 2, true); }
template <class Bytes> inline void ByteOrder_AppendBE16(Bytes& out, uint32_t v) { byte_order_detail::append(out, v, 2, false); }
template <class Bytes> inline void ByteOrder_AppendLE32(Bytes& out, uint32_t v) { byte_order_detail::append(out, v, 4, true); }
template <class Bytes> inline void ByteOrder_AppendBE32(Bytes& out, uint32_t v) { byte_order_detail::append(out, v, 4, false); }
template <class Bytes> inline void ByteOrder_AppendLE64(Bytes& out, uint64_t v) { byte_order_detail::append(out, v, 8, true); }
template <class Bytes> inline void ByteOrder_AppendBE64(Bytes& out, uint64_t v) { byte_order_detail::append(out, v, 8, false); }
