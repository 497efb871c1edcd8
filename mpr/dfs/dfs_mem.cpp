#include "mpr/dfs/dfs_mem.h"

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/memlib/mem_base.h"
#include "mpr/utils/mon_lib.h"
#include "platform/sys/sys.h"

namespace {

struct DfsMemInstance {
    Mem_Allocator* allocator;
    sys::ThreadHandle owner;  // null while unbound
};

// Entry 0 stays the local instance, used by threads with no instance bound.
DfsMemInstance s_dfsMem[dfs_MemManager::kMaxInstance + 1];
UInt32 s_dfsMemNum = 0;
bool s_dfsMemInit = false;

sys::Mutex& dfs_mem_lock() {
    static auto* m = new sys::Mutex();  // instances are used until the process ends
    return *m;
}

DfsMemInstance* dfs_mem_find(Mem_Allocator* instance) {
    for (UInt32 i = 1; i <= s_dfsMemNum; ++i) {
        if (s_dfsMem[i].allocator == instance) return &s_dfsMem[i];
    }
    return nullptr;
}

Mem_Allocator* dfs_mem_of_thread() {
    sys::ThreadHandle self = sys::thread_self();
    for (UInt32 i = s_dfsMemNum; i >= 1; --i) {
        if (s_dfsMem[i].owner == self) return s_dfsMem[i].allocator;
    }
    return s_dfsMem[0].allocator;
}

}  // namespace

void dfs_MemManager::Init() {
    dfs_mem_lock().lock();
    if (!s_dfsMemInit) {
        for (DfsMemInstance& e : s_dfsMem) e = DfsMemInstance{};
        s_dfsMem[0].allocator = new Mem_Allocator(0, false);
        s_dfsMemNum = 0;
        s_dfsMemInit = true;
    }
    dfs_mem_lock().unlock();
}

Mem_Allocator* dfs_MemManager::CreateInstance(UInt32 size) {
    Init();
    dfs_mem_lock().lock();
    Mem_Allocator* made = nullptr;
    if (s_dfsMemNum >= kMaxInstance) {
        MonLib::PutStr("ERROR : Over limit of max memory instance num!\r\n");
    } else {
        made = new Mem_Allocator(size, true);
        s_dfsMem[++s_dfsMemNum] = DfsMemInstance{made, nullptr};
    }
    dfs_mem_lock().unlock();
    return made;
}

UInt32 dfs_MemManager::DestroyInstance(Mem_Allocator* instance) {
    if (instance == nullptr) return dfs::ER_INVALID_PARAMETER;
    dfs_mem_lock().lock();
    DfsMemInstance* entry = dfs_mem_find(instance);
    UInt32 rc = dfs::ER_INVALID_PARAMETER;
    if (entry != nullptr) {
        delete entry->allocator;
        *entry = s_dfsMem[s_dfsMemNum];
        s_dfsMem[s_dfsMemNum] = DfsMemInstance{};
        --s_dfsMemNum;
        rc = 0;
    }
    dfs_mem_lock().unlock();
    return rc;
}

UInt32 dfs_MemManager::BindInstance(sys::ThreadHandle thread, Mem_Allocator* instance) {
    if (instance == nullptr) return dfs::ER_INVALID_PARAMETER;
    dfs_mem_lock().lock();
    DfsMemInstance* entry = dfs_mem_find(instance);
    UInt32 rc = entry == nullptr ? dfs::ER_INVALID_PARAMETER : entry->owner != nullptr ? dfs::ER_SEQUENCE : 0;
    if (rc == 0) entry->owner = thread;
    dfs_mem_lock().unlock();
    return rc;
}

UInt32 dfs_MemManager::UnbindInstance(Mem_Allocator* instance) {
    if (instance == nullptr) return dfs::ER_INVALID_PARAMETER;
    dfs_mem_lock().lock();
    DfsMemInstance* entry = dfs_mem_find(instance);
    UInt32 rc = entry == nullptr ? dfs::ER_INVALID_PARAMETER : entry->owner == nullptr ? dfs::ER_SEQUENCE : 0;
    if (rc == 0) entry->owner = nullptr;
    dfs_mem_lock().unlock();
    return rc;
}

// An instance serves one bound thread at a time, so the table lock covers the choice
// only; the local instance is shared and allocates under the lock.
void* dfs_MemManager::Alloc(UInt32 size, UInt32 mode, UInt32 tag) {
    Init();
    dfs_mem_lock().lock();
    Mem_Allocator* a = dfs_mem_of_thread();
    void* block = a->Alloc(size, mode, tag);
    dfs_mem_lock().unlock();
    return block;
}

UInt32 dfs_MemManager::Free(void* block) {
    if (block == nullptr) return 0;
    dfs_mem_lock().lock();
    Mem_Allocator* a = dfs_mem_of_thread();
    UInt32 rc = a->Free(block) == 0 ? 0 : dfs::ER_DRIVER_INTERNAL;
    dfs_mem_lock().unlock();
    return rc;
}

int dfs_MemManager::CheckLeak() {
    dfs_mem_lock().lock();
    int rc = dfs_mem_of_thread()->CheckLeak();
    dfs_mem_lock().unlock();
    return rc;
}

void dfs_MemManager::DisplayList() {
    MonLib::PutStr("Display Memory List of the target instance\r\n");
    dfs_mem_lock().lock();
    Mem_Allocator* a = dfs_mem_of_thread();
    MonLib::PutStr(" * Memory Allocation Size of the target instance = ");
    MonLib::PutDec(a->GetUsedSize());
    MonLib::PutCrLf();
    dfs_mem_lock().unlock();
}

UInt32 dfs_MemManager::GetInstanceNum() { return s_dfsMemNum; }

// ---- dfs_Param ------------------------------------------------------------------------------------

UInt8 dfs_Param::m_dfsIfLog = 0;
const dfs_FTableRow* dfs_Param::m_ptargetFTable = nullptr;
UInt8 dfs_Param::m_writeExecCheck = 0;
UInt8 dfs_Param::m_monFilter = 4;

void dfs_Param::LoadDefaults() {
    m_dfsIfLog = 0;
    m_ptargetFTable = nullptr;
    m_writeExecCheck = 0;
    UInt8 filter = 4;
    if (BackupLib::GetEepData(0x101EC00, 1, &filter) != 0) filter = 4;
    m_monFilter = filter;
}

// ---- format progress ------------------------------------------------------------------------------

namespace {
void dfs_progress(const char* label, UInt32 value, UInt32* last) {
    value &= 0xFF;
    if (value == *last) return;
    MonLib::PutStr(value < *last && *last != 0xFFFFFFFF ? "PROGRESS : ## ERR oldProgress = " : label);
    MonLib::PutDec(value < *last && *last != 0xFFFFFFFF ? *last : value);
    MonLib::PutCrLf();
    *last = value;
}
UInt32 s_progressFileSystem = 0xFFFFFFFF;
UInt32 s_progressPhysical = 0xFFFFFFFF;
}  // namespace

void DfsFormatProgressFileSystem(UInt32 value) {
    dfs_progress("PROGRESS : Format_FileSystem = ", value, &s_progressFileSystem);
}
void DfsFormatProgressPhysical(UInt32 value) { dfs_progress("PROGRESS : Format_Physical = ", value, &s_progressPhysical); }
