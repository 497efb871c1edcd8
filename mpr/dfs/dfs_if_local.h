// Shared by the dfs_If sources only: the calling protocol of every arbitrated operation.
#pragma once

#include "mpr/dfs/dfs_core.h"
#include "mpr/dfs/dfs_if.h"

// Enter under the FuncID, run the work on the core when Enter admitted it, and return what
// Leave makes of the result. Without a core: 0xE800005 and nothing else.
template <class Work>
UInt32 dfs_If::Run(UInt32 funcId, Work work) {
    if (mp_core == nullptr) return dfs::ER_FUNCTION_IMPOSSIBLE;
    UInt32 rc = dfs_Core::Enter(mp_core, funcId);
    if (rc == 0) rc = work(*mp_core);
    return dfs_Core::Leave(mp_core, funcId, rc);
}

// The directory entries the library allocates for itself come from the DFS memory.
dfs_Global::DirEntry* dfs_NewDirEntry(UInt8 detail);
void dfs_FreeDirEntry(dfs_Global::DirEntry* entry);
