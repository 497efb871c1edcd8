// The AVCHD readers' shared arithmetic and the codes of the services they call, turned into
// their own: the stream reader and the index reader read the same stream files through the
// same stream cache and file system.
#pragma once

#include "mpr/filter/read/cache/stream_cache.h"
#include "platform/sys/sys.h"

namespace hd_avc_read {

constexpr UInt32 kPacket = 192;  // one source packet

// A size raised to whole source packets (the largest whole number of them at the top).
inline UInt32 RoundUpToPackets(UInt32 size) {
    const UInt64 up = (UInt64{size} + kPacket - 1) / kPacket * kPacket;
    return up > 0xFFFFFFFFull ? 0xFFFFFFFFu / kPacket * kPacket : static_cast<UInt32>(up);
}

// The stream cache's codes; a full cache is the reader's own code cacheFull.
inline UInt32 MapCacheCode(UInt32 code, UInt32 cacheFull, UInt32 fallback) {
    if (code == 0) return 0;
    if (code == StreamCache::E_BUFFER_FULL || code == StreamCache::E_CELL_MAX) return cacheFull;
    if (code >= 0xC1000101 && code <= 0xC1000104) return 0x51000201 + (code - 0xC1000101);
    if (code >= 0xC1000201 && code <= 0xC1000205) return 0x51000301 + (code - 0xC1000201);
    return fallback;
}

// The file system's codes.
inline UInt32 MapDfsCode(UInt32 code, UInt32 fallback) {
    switch (code) {
    case 0: return 0;
    case 0x0E200001: return 0x51000201;
    case 0x0E400002: return 0x51000202;
    case 0x0E800007: return 0x51000203;
    case 0x0E800006: return 0x51000204;
    case 0x0E900001: return 0x51000301;
    case 0x0EF0000E: return 0x51000302;
    case 0x0EF0000F: return 0x51000303;
    case 0x0EF00010: return 0x51000304;
    case 0x0EF00011: return 0x51000305;
    default: return fallback;
    }
}

}  // namespace hd_avc_read
