// The frame every public Fsys operation follows (private to Fsys): the initialisation
// test, the call and error logs, drive resolution under the device lock, the
// current-operation byte, refusal by device status, the backup mark and the boot-info
// refresh.
#pragma once

#include <cstdarg>

#include "fs/fsys/fsys_dep.h"

struct FsysFrame {
    uint8_t code;
    uint8_t arg;
    FsysDrive* drive;
    int lock;
};

// Traces under g_fsysTrace bits.
void fsys_TraceIf(uint16_t bit, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Begins a frame: the call-log entry record.
void fsys_FrameBegin(FsysFrame* f, uint8_t code, uint8_t arg);
// Ends it: step 11's backup mark after a write failure, the current-operation byte, the
// error-log record, the lock and the call-log exit record. Returns `result`.
int32_t fsys_FrameEnd(FsysFrame* f, int32_t result);

// Drive resolution with the device lock taken (f->lock set when taken).
int32_t fsys_LockByLetter(FsysFrame* f, char letter);
int32_t fsys_LockByHandle(FsysFrame* f, FsysFileHandle handle);
int32_t fsys_LockByPath(FsysFrame* f, const char* path);
int32_t fsys_GetDriveByLetter(char letter, FsysDrive** out);
int32_t fsys_GetDriveByHandle(FsysFileHandle handle, FsysDrive** out);
FsysFileNode* fsys_FindFileNode(FsysDrive* drive, FsysFileHandle handle);
int32_t fsys_IsDrivePath(const FsysDrive* drive, const char* path);

// Refusals by device status: reads (0x40, 0x100) and changes (0x147).
int32_t fsys_RefuseRead(const FsysDrive* drive);
int32_t fsys_RefuseChange(const FsysDrive* drive, bool write_kind);
// The frame's backup mark before the first change.
void fsys_BackupMark(FsysDrive* drive);
// Flush hook and boot-info refresh after a completed change.
int32_t fsys_AfterChange(FsysDrive* drive);
// Boot-info refresh alone (flags 0x18 == 0x10), with or without geometry.
void fsys_RefreshBootInfo(FsysDrive* drive, bool with_geometry);
// Closes a node as Fsys_Close does (the kit file, the node back to the free list).
int32_t fsys_CloseNode(FsysDrive* drive, FsysFileNode* node);
// Copies a path through the fake-media translation into a buffer of FSYS_PATH_COPY + 1
// bytes; a path of more than 74 characters becomes empty (no drive, 0x80000041).
void fsys_CopyPath(const char* path, char* out);
