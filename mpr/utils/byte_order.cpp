#include "mpr/utils/byte_order.h"

namespace {

// n bytes of v, least significant first (le) or most significant first.
uint8_t* byte_order_put(uint8_t* p, uint64_t v, int n, bool le) {
    for (int i = 0; i < n; ++i) p[le ? i : n - 1 - i] = static_cast<uint8_t>(v >> (8 * i));
    return p;
}
uint64_t byte_order_get(const uint8_t* p, int n, bool le) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[le ? i : n - 1 - i]) << (8 * i);
    return v;
}
uint8_t* byte_order_swap(uint8_t* p, int n) {
    for (int i = 0; i < n / 2; ++i) {
        uint8_t t = p[i];
        p[i] = p[n - 1 - i];
        p[n - 1 - i] = t;
    }
    return p;
}
// Unsigned arithmetic of the field's width wraps as the field does.
uint8_t* byte_order_add(uint8_t* p, uint64_t d, int n, bool le) {
    return byte_order_put(p, byte_order_get(p, n, le) + d, n, le);
}

}  // namespace

uint8_t* ByteOrder_WriteLE16(uint8_t* p, uint32_t v) { return byte_order_put(p, v, 2, true); }
uint8_t* ByteOrder_WriteBE16(uint8_t* p, uint32_t v) { return byte_order_put(p, v, 2, false); }
uint8_t* ByteOrder_WriteBoth16(uint8_t* p, uint32_t v) {
    byte_order_put(p + 2, v, 2, false);
    return byte_order_put(p, v, 2, true);
}
uint8_t* ByteOrder_WriteLE32(uint8_t* p, uint32_t v) { return byte_order_put(p, v, 4, true); }
uint8_t* ByteOrder_WriteBE32(uint8_t* p, uint32_t v) { return byte_order_put(p, v, 4, false); }
uint8_t* ByteOrder_WriteBoth32(uint8_t* p, uint32_t v) {
    byte_order_put(p + 4, v, 4, false);
    return byte_order_put(p, v, 4, true);
}
uint8_t* ByteOrder_WriteLE64(uint8_t* p, uint64_t v) { return byte_order_put(p, v, 8, true); }
uint8_t* ByteOrder_WriteBE64(uint8_t* p, uint64_t v) { return byte_order_put(p, v, 8, false); }
uint8_t* ByteOrder_WriteBoth64(uint8_t* p, uint64_t v) {
    byte_order_put(p + 8, v, 8, false);
    return byte_order_put(p, v, 8, true);
}

uint32_t ByteOrder_ReadLE16(const uint8_t* p) { return static_cast<uint32_t>(byte_order_get(p, 2, true)); }
uint32_t ByteOrder_ReadBE16(const uint8_t* p) { return static_cast<uint32_t>(byte_order_get(p, 2, false)); }
uint32_t ByteOrder_ReadBoth16(const uint8_t* p) { return ByteOrder_ReadLE16(p); }
uint32_t ByteOrder_ReadLE32(const uint8_t* p) { return static_cast<uint32_t>(byte_order_get(p, 4, true)); }
uint32_t ByteOrder_ReadBE32(const uint8_t* p) { return static_cast<uint32_t>(byte_order_get(p, 4, false)); }
uint32_t ByteOrder_ReadBoth32(const uint8_t* p) { return ByteOrder_ReadLE32(p); }
uint64_t ByteOrder_ReadLE64(const uint8_t* p) { return byte_order_get(p, 8, true); }
uint64_t ByteOrder_ReadBE64(const uint8_t* p) { return byte_order_get(p, 8, false); }
uint64_t ByteOrder_ReadBoth64(const uint8_t* p) { return ByteOrder_ReadLE64(p); }

uint8_t* ByteOrder_Swap16(uint8_t* p) { return byte_order_swap(p, 2); }
uint8_t* ByteOrder_Swap32(uint8_t* p) { return byte_order_swap(p, 4); }
uint8_t* ByteOrder_Swap64(uint8_t* p) { return byte_order_swap(p, 8); }

uint8_t* ByteOrder_AddLE16(uint8_t* p, uint32_t d) { return byte_order_add(p, d, 2, true); }
uint8_t* ByteOrder_AddBE16(uint8_t* p, uint32_t d) { return byte_order_add(p, d, 2, false); }
uint8_t* ByteOrder_AddLE32(uint8_t* p, uint32_t d) { return byte_order_add(p, d, 4, true); }
uint8_t* ByteOrder_AddBE32(uint8_t* p, uint32_t d) { return byte_order_add(p, d, 4, false); }
uint8_t* ByteOrder_AddLE64(uint8_t* p, uint64_t d) { return byte_order_add(p, d, 8, true); }
uint8_t* ByteOrder_AddBE64(uint8_t* p, uint64_t d) { return byte_order_add(p, d, 8, false); }
uint8_t* ByteOrder_SubLE16(uint8_t* p, uint32_t d) { return byte_order_add(p, 0 - static_cast<uint64_t>(d), 2, true); }
uint8_t* ByteOrder_SubBE16(uint8_t* p, uint32_t d) { return byte_order_add(p, 0 - static_cast<uint64_t>(d), 2, false); }
uint8_t* ByteOrder_SubLE32(uint8_t* p, uint32_t d) { return byte_order_add(p, 0 - static_cast<uint64_t>(d), 4, true); }
uint8_t* ByteOrder_SubBE32(uint8_t* p, uint32_t d) { return byte_order_add(p, 0 - static_cast<uint64_t>(d), 4, false); }
uint8_t* ByteOrder_SubLE64(uint8_t* p, uint64_t d) { return byte_order_add(p, 0 - d, 8, true); }
uint8_t* ByteOrder_SubBE64(uint8_t* p, uint64_t d) { return byte_order_add(p, 0 - d, 8, false); }
