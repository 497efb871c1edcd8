// Shared by the DFS library's sources only: the Fsys result names and their DFS codes.
#pragma once

#include "mpr/utils/mpr_types.h"

struct DfsFsysError {
    UInt32 fsys;
    const char* name;
    UInt32 dfs;
};
// The FSYS error map's row of a negative Fsys result, or null.
const DfsFsysError* dfs_FindFsysError(UInt32 fsysResult);
