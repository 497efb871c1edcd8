// A FAT32 card whose AVCHD database a case's own sequence carries out, for the AVCHD writers'
// cases: the card mounted, its client the exclusive one, the database loaded.
#pragma once

#include <gtest/gtest.h>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/write/hdavc/tests/hdavc_pes_list.h"

namespace hdavctest {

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
        ASSERT_EQ(mp_api->Load(mp_dfs, 1, 2), 0u);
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
