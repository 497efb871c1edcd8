// A FAT32 card whose AVCHD database a case's own sequence carries out, for the AVCHD writers'
// cases: the card mounted, its client the exclusive one, the database loaded.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/dfs/tests/dfs_fixture.h"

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

class DbCardTest : public dfstest::CardTest {
protected:
    void StartDb(const char* name, hdAvcIfo_If::SequenceMaker make) {
        StartCard(name, 32, 64);
        mp_dfs = MountedClient();
        ASSERT_NE(mp_dfs, nullptr);
        ASSERT_EQ(FsExclusive::SetDfsInstance(mp_dfs), 0u);
        hdAvcIfo_If::Init();
        hdAvcIfo_If::mp_makeSequence = make;
        mp_api = new hdAvcIfo_If(nullptr, 2);
        ASSERT_EQ(mp_api->Load(mp_dfs, 0, 2), 0u);
    }
    // Before the card's own tear-down.
    void EndDb() {
        if (mp_api != nullptr) {
            mp_api->Unload(0);
            mp_api->Destroy();
            delete mp_api;
            mp_api = nullptr;
        }
        hdAvcIfo_If::mp_makeSequence = nullptr;
        if (mp_dfs != nullptr) FsExclusive::ClearDfsInstance(mp_dfs);
    }

    dfs_If* mp_dfs = nullptr;
    hdAvcIfo_If* mp_api = nullptr;
};

}  // namespace hdavctest
