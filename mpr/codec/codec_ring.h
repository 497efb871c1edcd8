// Helpers the codec interface filters share for their rings and traces (not a public
// interface of the module).
#pragma once

#include <cstdint>

#include "mpr/utils/mpr_types.h"

namespace codec_ring {

constexpr UInt32 kCommandReturn = 1;  // the log id after every codec command
constexpr UInt32 kObjectCreate = 0;  // codec-monitor object events: Construct, Destruct
constexpr UInt32 kObjectDelete = 1;

// Index words the other side writes, read and written across the bus.
inline UInt32 load(const UInt32* word) { return __atomic_load_n(word, __ATOMIC_ACQUIRE); }
inline void store(UInt32* word, UInt32 value) { __atomic_store_n(word, value, __ATOMIC_RELEASE); }

// index + steps in a table of count entries.
inline UInt32 step(UInt32 index, UInt32 steps, UInt32 count) {
    return count == 0 ? 0 : static_cast<UInt32>((UInt64{index} + steps) % count);
}
// Entries from `read` up to `write` ((W - R) mod N).
inline UInt32 used(UInt32 write, UInt32 read, UInt32 count) {
    return count == 0 ? 0 : (write % count + count - read % count) % count;
}
// A byte-ring position moved by n (|n| below the size), corrected once into the ring.
inline uintptr_t move(uintptr_t position, Int64 n, uintptr_t top, UInt32 size) {
    uintptr_t moved = position + static_cast<uintptr_t>(n);
    if (moved >= top + size) moved -= size;
    else if (moved < top) moved += size;
    return moved;
}

}  // namespace codec_ring
