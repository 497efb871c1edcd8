// The records of the file access a media manager offers to the media core's file layer:
// open modes, seek origins, access kinds, the file status and the directory search record.
// The file layer (MprFileIf) hands them through unchanged.
#pragma once

#include "mpr/utils/mpr_types.h"

namespace MPR {

// 0 read, 1 write, 2 read and write, 3 create, 4 append, 5 create for real time,
// 6 create for real time with reading.
typedef UInt32 OpenMode;
typedef UInt32 FileSeek;    // 0 start, 1 current, 2 end
typedef UInt32 AccessMode;  // 0 exists, 2 writable, 4 readable

// A file system's date-time, 10 bytes, copied unchanged.
struct FileTime {
    UInt8 byte[10];
};

struct Stat {
    UInt32 isDirectory;
    UInt8 attribute[5];  // hidden, nonrelocatable, archive, system, read-only
    UInt64 size;
    FileTime creation, modification, access;
};
static_assert(sizeof(Stat) == 14 * 4, "the status record: 14 words");

struct _FindInfo {
    char name[256];
    UInt32 isDirectory;
    UInt8 attribute[5];
    UInt64 size;
    FileTime creation, modification, access;
    // The file system's search state, handed back unchanged to the next search.
    UInt8 context[2124];
    // The manager's path prefix: the file layer finds the manager of FindNext by it.
    char prefix[16];
};

}  // namespace MPR
