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
    // The work areas the memory library lays out (MemInfo::GetArea): id 0 the event log's
    // "MPR Log", 1 the console's rings "Monitor". Fills the area's physical and logical
    // address and its size (zeros for an area not laid out) and returns the size. Null: no
    // area, so the event log stays off and the console writes to standard output.
    UInt32 (*get_work_area)(UInt32 id, UInt32* physical, void** logical, UInt32* size);
    // Whether [logical, logical + length) lies in the media core's mapped shared memory (the
    // stream areas and the work area), which the console's memory commands may read and
    // write. Null: none is mapped.
    bool (*is_shared_memory)(const void* logical, UInt32 length);
    // The product name the library start kept (MprCore's creation record): at most 12
    // characters, in a buffer of 13 with zeros after the name, which the movie writers put
    // into their streams' product records and the AVCHD database into its files. Null: no
    // media core was started, and the name is empty.
    const char* (*product_name)();
};

void MprUtil_SetUpcalls(const MprUpcalls& upcalls);
const MprUpcalls& MprUtil_Upcalls();

// Raises a self-check code through the installed sink; returns `kind`, as the sink does,
// also when none is installed.
UInt32 MprUtil_IssueSelfCheckCode(UInt32 kind);
// The work area `id` through the installed lookup; without one all zeros. Returns the size.
UInt32 MprUtil_GetWorkArea(UInt32 id, UInt32* physical, void** logical, UInt32* size);
// The installed shared-memory test; false without one.
bool MprUtil_IsSharedMemory(const void* logical, UInt32 length);
// The product name through the installed lookup (13 bytes, zeros after the name); without
// one, or when it answers null, an empty name of 13 zeros.
const char* MprUtil_ProductName();
