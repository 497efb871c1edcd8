// Writer of exFAT test images from the on-disk format, for what no independent tool here
// writes: long and non-ASCII names, contiguous (NoFatChain) and fragmented files,
// directories of several clusters, labels. Images are used only when fsck.exfat accepts
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pftest {

struct FxEntry {
    std::string path;              // "DIR/SUB/Name.ext" ('/' separated, UTF-8)
    bool dir = false;
    std::vector<uint8_t> data;     // files
    bool contiguous = true;        // NoFatChain (files and directories)
    bool fragmented = false;       // files: every cluster followed by a free one
    uint32_t dir_clusters = 1;     // directories: clusters allocated
    uint8_t attr = 0;              // extra attribute bits
};

struct FxVolume {
    uint64_t bytes = 32ull << 20;
    uint32_t cluster = 4096;
    std::string label;             // ASCII, up to 11
    bool bad_upcase_checksum = false;
    std::vector<FxEntry> entries;  // parents before children
};

std::vector<uint8_t> exfat_image(const FxVolume& v);

}  // namespace pftest
