// The DFS back end for FAT volumes (hard disk, memory card, internal flash and CF devices):
// row "FAT" of dfs_Core::FTable, over the camera's Fsys API through the FAT access log's
// wrappers. Every entry checks its handle and arguments, builds the drive-letter path
// from its handle tree, runs the simulated-error hook, calls Fsys and turns a negative
// Fsys result into a DFS code.
#pragma once

#include "mpr/dfs/dfs_core.h"

class dfs_Fat {
public:
    static dfs_FTableRow MakeRow();

    // The FSYS error map: a negative Fsys result as a DFS code (printed on the error channel);
    // 2 (end of an enumeration) is "No more files".
    static UInt32 MapFsysError(void* ctx, Int32 fsysResult, UInt32 line);
    // The name of an Fsys result ("FSYS_E_ALREADYMOUNTED" ...), or null for a code without one.
    static const char* GetFsysErrorName(UInt32 fsysResult);
    // The 8.3 rule: at most 12 characters of A-Z a-z 0-9 ~ _ . in every component.
    static bool IsValidName(const char* name);

    static Int32 DfsRemoveProc(const char* name, uint8_t attributes, void* ctx);
    static Int32 DfsChmodProc(const char* name, uint8_t attributes, void* ctx);
    static void DfsFormatProgressProc(Int32 kind, Int32 value, void* parameter);

    // Device services the core forwards without the table.
    static UInt32 SetStreamArea(void* ctx);
    static UInt32 ClearStreamArea(void* ctx);
    static UInt32 DestroyBackup(void* ctx, const char* deviceName);
    static UInt32 GetDeviceInfo(void* ctx, dfs_Global::DeviceInfo* record);
};
