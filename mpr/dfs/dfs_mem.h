// The DFS library's memory instances (one budgeted allocator per mounted device, bound to
// the thread that runs a DFS function on it), its parameters, and the format-progress
// reporters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class Mem_Allocator;
struct dfs_FTableRow;

class dfs_MemManager {
public:
    static constexpr UInt32 kMaxInstance = 10;
    // A thread's identity in the table: the address of a thread-local byte, so every
    // thread (tracked or attached) has one, and never null (unbound) or the local
    // instance's all-ones owner word.
    typedef const void* ThreadId;
    static ThreadId SelfId();
    static inline const ThreadId kEveryThread = reinterpret_cast<ThreadId>(~uintptr_t{0});

    // Readies the instance table once; later calls do nothing. 0.
    static UInt32 Init();
    // The library start-up step after Init: nothing to do, 0.
    static UInt32 Start();
    // A budgeted instance, unbound; null beyond 10 ("ERROR : Over limit of max memory
    // instance num!").
    static Mem_Allocator* CreateInstance(UInt32 size);
    // 0, or 0xE810001 for a null or unknown instance.
    static UInt32 DestroyInstance(Mem_Allocator* instance);
    // 0; 0xE810001 null or unknown; 0xE100006 already bound (Bind) or not bound (Unbind).
    static UInt32 BindInstance(ThreadId thread, Mem_Allocator* instance);
    static UInt32 UnbindInstance(Mem_Allocator* instance);
    // From the instance bound to the calling thread, else the local one (1,024 bytes with
    // the blocks' headers). A block goes back under the binding it was taken with.
    static void* Alloc(UInt32 size, UInt32 mode = 1, UInt32 tag = 0xFFFFFFFF);
    static UInt32 Free(void* block);
    // 1 no leak, 0 leak (the allocator reports the blocks) or a lock failure.
    static int CheckLeak();
    static UInt32 GetFreeSize();
    static void DisplayUsage();
    static void DisplayListAll();
    static void DisplayList();
    static UInt32 GetInstanceNum();
    static Int32 GetWholeAllocSize();
};

// Blocks of the DFS's non-cached (device-mapped) memory, with the DFS's own accounting.
class dfs_MemNonCache {
public:
    static void* Alloc(UInt32 size);
    static UInt32 Free(void* block);
    static void DisplayUsage();
    // The runtime's mapped non-cached areas, logical and physical, one pair of lines each.
    static void DisplayArea();
    static int GetMapArea(UInt32 index, UInt32* physical, void** logical, UInt32* length);
    static UInt32 GetMapAreaNum();
    static int CheckLeak();
    static UInt32 GetFreeSize();
};

// Operator forms for DFS objects: dfs_New throws std::bad_alloc when the instance's budget
// is spent, dfs_NewNoThrow answers null; dfs_Delete ignores null.
void* dfs_New(size_t size);
void* dfs_NewNoThrow(size_t size);
void dfs_Delete(void* block);

#include "mpr/dfs/dfs_param.h"  // the library's parameters, long read with the memory manager
