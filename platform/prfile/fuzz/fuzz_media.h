// Card images for the fuzz targets: an image given only up to its last non-zero sector
// (the corpus keeps images so) is a medium of the size its boot sector states, the rest
// zeros.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes a medium holding `image` needs: what its boot sector states (FAT total
// sectors, exFAT VolumeLength), at least the image itself, at most `cap`.
inline uint64_t fuzz_medium_bytes(const uint8_t* image, size_t size, uint64_t cap) {
    uint64_t bytes = size;
    if (size >= 512) {
        auto ld = [&](size_t at, int n) {
            uint64_t v = 0;
            for (int i = n - 1; i >= 0; --i) v = v << 8 | image[at + size_t(i)];
            return v;
        };
        uint64_t sectors = 0;
        if (ld(3, 4) == 0x41465845)   // "EXFA"
            sectors = ld(72, 8);
        else
            sectors = ld(19, 2) ? ld(19, 2) : ld(32, 4);
        if (sectors * 512 > bytes) bytes = sectors * 512;
    }
    if (bytes > cap) bytes = cap;
    return (bytes + 511) / 512 * 512;
}
