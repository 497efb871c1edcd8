// The DFS back end for host folders: row "STDFS" of dfs_Core::FTable. The client's device
// name is the folder that becomes the volume root ("/stdfs" is $CAMERA_ROOT/stdfs), reached
// through the platform's file calls. Handles are ids of the volume's open-handle list; a
// directory handle's chain of parents names its folder below the mount path.
#pragma once

#include "mpr/dfs/dfs_core.h"

class dfs_Stdfs {
public:
    static dfs_FTableRow MakeRow();

    // A system call's errno as a DFS code, reported on the error channel (not ENOENT).
    static UInt32 ReportError(const char* call, int error, UInt32 site);
    // The errno's text row ("EPERM                     1 Operation not permitted"), or
    // null for a number the table lacks.
    static const char* GetErrnoText(int error);
    // Every component at most 255 characters of A-Z a-z 0-9 . - _ and blank.
    static bool CheckName(const char* path, char separator);
    // For a host tool whose volume is a host folder it hands on when it ends: a file's or the
    // volume's flush, and the unmount, no longer wait until the host's disk has the files;
    // each write puts its bytes in the host's files, where every other program reads them,
    // as before. A sync there waits for everything the host has still to write (other
    // programs' too), and a file's sync, which a recording asks for at each write unit,
    // holds the machine's virtual clock while it waits. Nothing else changes.
    static void SkipHostSync();
};
