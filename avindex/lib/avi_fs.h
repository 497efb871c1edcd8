// The find view of the AV index library: the files and sub-folders of a folder of the
// medium, one at a time, through the accessor's file interface. It keeps no list of its
// own; one file search and one folder search can be under way at a time (a find-first
// restarts the search of its kind), and the callers serialise them.
//
// Results: 0 (also when nothing more was found), 2 when the file interface failed (its
// code becomes the calling thread's pending I/O error of the stdio port unless one is
// pending), 6 for a missing output or a null handle, or the time conversion's 6 for a
// date or time field out of range in a found file.
#pragma once

#include <cstdint>

struct qmf_AviFs_FileInfo {
    char fileName[256];    // NUL-terminated, cut to 255 characters
    uint32_t fileCreTime;  // seconds since 1972-01-01 00:00:00; 0 before 1972 or beyond 32 bits
    uint32_t fileModTime;
    uint32_t fileSizeHi;
    uint32_t fileSizeLow;
};

// A search under way: the address of one of the view's two find records.
typedef void* qmf_AviFs_FindHandle;

constexpr uint32_t kQmfAviFsNameSize = 256;

// The first file matching the search path (a folder and a name pattern, "DCIM/100TEST/*");
// nothing found: *isFound 0, the record zeroed, a null handle.
uint32_t qmf_AviFs_FindFirstFile(const char* searchPath, uint32_t* isFound, qmf_AviFs_FileInfo* fileInfo,
                                 qmf_AviFs_FindHandle* findHandle);
uint32_t qmf_AviFs_FindNextFile(qmf_AviFs_FindHandle findHandle, uint32_t* isFound, qmf_AviFs_FileInfo* fileInfo);
// The first sub-folder's name into a buffer of 256 bytes; nothing found: an empty name.
uint32_t qmf_AviFs_FindFirstDirectory(const char* searchPath, uint32_t* isFound, char* name,
                                      qmf_AviFs_FindHandle* findHandle);
uint32_t qmf_AviFs_FindNextDirectory(qmf_AviFs_FindHandle findHandle, uint32_t* isFound, char* name);
// Always 0; the find records belong to the process.
uint32_t qmf_AviFs_FindClose(qmf_AviFs_FindHandle findHandle);
