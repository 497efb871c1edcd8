// The media runtime's calls into the media core's top. The runtime and the libraries that
// build on it alone (the flash backup engine, the codec door, the recorders' bases) sit below
// the media core's start (mpr/mprif), so what they need of it is handed down: MprCore::Init
// installs the whole record, a test installs what its cases use. A null member is a service
// that is not there, and each says what its callers do without it.
#pragma once

#include "mpr/utils/mpr_types.h"

struct MprUpcalls {
    // The self-check sink (MprCore::IssueSelfCheckCode): raises the self-check code of `kind`
    // (1 the medium, 4 the internal flash, ...) once, and tells the application. Null: the code
    // is not raised (no media core runs to report it).
    UInt32 (*issue_self_check_code)(UInt32 kind);
};

void MprUtil_SetUpcalls(const MprUpcalls& upcalls);
const MprUpcalls& MprUtil_Upcalls();

// Raises a self-check code through the installed sink; returns `kind`, as the sink does,
// also when none is installed.
UInt32 MprUtil_IssueSelfCheckCode(UInt32 kind);
