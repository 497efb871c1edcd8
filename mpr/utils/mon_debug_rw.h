// The line side of the console's debug file transfer "DRW": the codec driver turns the
// companion processor's requests into DRW lines typed into the console's input. The command
// that runs them belongs to the file-system access library (mpr/dfs/dfs_drw.h), which
// registers it at its start.
#pragma once

#include "mpr/utils/mpr_types.h"

class MonDebugRW {
public:
    // Types one DRW line into the console's input; 1 when every character fitted, else 0.
    static int SendOpen(UInt32 physical, UInt32 size, UInt32 number, UInt32 mode);
    static int SendRead(UInt32 offset, UInt32 size);
    static int SendWrite(UInt32 offset, UInt32 size);
    static int SendClose();
};
