// The DFS library's memory instances (one budgeted allocator per mounted device, bound to
// the thread that runs a DFS function on it), its parameters, and the format-progress
// reporters.
#pragma once

#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class Mem_Allocator;
struct dfs_FTableRow;

class dfs_MemManager {
public:
    static constexpr UInt32 kMaxInstance = 10;

    // Clears the instance table once; later calls do nothing.
    static void Init();
    // A budgeted instance, unbound; null beyond 10 ("ERROR : Over limit of max memory
    // instance num!").
    static Mem_Allocator* CreateInstance(UInt32 size);
    // 0, or 0xE810001 for a null or unknown instance.
    static UInt32 DestroyInstance(Mem_Allocator* instance);
    // 0; 0xE810001 null or unknown; 0xE100006 already bound (Bind) or not bound (Unbind).
    static UInt32 BindInstance(sys::ThreadHandle thread, Mem_Allocator* instance);
    static UInt32 UnbindInstance(Mem_Allocator* instance);
    // From the instance bound to the calling thread, else the library's local one.
    static void* Alloc(UInt32 size, UInt32 mode = 0, UInt32 tag = 0);
    static UInt32 Free(void* block);
    // 1 no leak, 0 leak (the allocator reports the blocks).
    static int CheckLeak();
    static void DisplayList();
    static UInt32 GetInstanceNum();
};

class dfs_Param {
public:
    // Defaults, and the console filter bits from backup item 0x101EC00.
    static void LoadDefaults();

    static UInt8 m_dfsIfLog;                 // the core logs every function in the FAT access log
    static const dfs_FTableRow* m_ptargetFTable;  // Mount with index 8 tries only this row
    static UInt8 m_writeExecCheck;
    static UInt8 m_monFilter;                // initial switches of the "DFS" group (4: ERROR)
};

// Format progress of the file-system and the physical phase (value 0-255), printed on a
// change.
void DfsFormatProgressFileSystem(UInt32 value);
void DfsFormatProgressPhysical(UInt32 value);
