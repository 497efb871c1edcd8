// The AVCHD database's API, the part the media core's start uses.
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_If {
public:
    // Readies the database API; answers 0. Called once a start of the media core library.
    static UInt32 Init();
    static UInt32 GetInitCount() { return s_initCount; }

private:
    static UInt32 s_initCount;
};
