// The PES data list of the database's graphics streams as the AVCHD writers' cases build it.
#pragma once

#include <cstring>
#include <vector>

#include "mpr/utils/mpr_types.h"

namespace hdavctest {

// A PES data list of the database's graphics streams with entries of the given sizes: entry
// e's bytes are e * entryStep + 1, + 2, + 3, ...
inline std::vector<UInt8> pes_list(const std::vector<UInt32>& sizes, UInt32 entryStep = 0) {
    std::vector<UInt8> b(20 + 8 * sizes.size());
    std::memcpy(b.data(), "PESI0100", 8);
    const UInt32 count = static_cast<UInt32>(sizes.size());
    std::memcpy(b.data() + 16, &count, 4);
    for (size_t e = 0; e < sizes.size(); ++e) {
        const UInt32 offset = static_cast<UInt32>(b.size());
        std::memcpy(b.data() + 20 + 8 * e, &offset, 4);
        std::memcpy(b.data() + 24 + 8 * e, &sizes[e], 4);
        for (UInt32 i = 0; i < sizes[e]; ++i) b.push_back(static_cast<UInt8>(e * entryStep + i + 1));
    }
    return b;
}

}  // namespace hdavctest
