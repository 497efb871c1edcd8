#include "mpr/dfs/dfs_mem.h"

#include <atomic>
#include <new>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/memlib/mem_base.h"
#include "mpr/utils/mon_lib.h"
#include "platform/sys/sys.h"

namespace {

constexpr UInt32 kMemLocalBudget = 1024;
constexpr int kMemLockTimeout = 10000;  // milliseconds

// {owner, instance}: entry 0 is {every thread, the local instance}; entries 1 to
// s_memInsNum the created instances, packed. Owner null: not bound.
struct DfsMemInstance {
    Mem_Allocator* allocator;
    dfs_MemManager::ThreadId owner;
};
thread_local char t_memThreadIdentity;

DfsMemInstance s_memInsTbl[dfs_MemManager::kMaxInstance + 1];
UInt32 s_memInsNum = 0;
std::atomic<bool> s_memInit{false};
std::atomic<Int32> s_wholeAllocSize{0};
std::atomic<Int32> s_maxAllocSizeRecord{0};

// Built on first use and kept to the end of the process: DFS blocks are freed by static
// destructors of other modules too.
struct DfsMemLocks {
    MprUtil_RwLock table{MprUtil_RwLock::kFast};
    MprUtil_RwLock local{MprUtil_RwLock::kFast};
    MprUtil_RwLock created{MprUtil_RwLock::kFast};
    Mem_Allocator localIns{kMemLocalBudget, true};
    sys::Mutex init;
};
DfsMemLocks& mem_state() {
    static auto* s = new DfsMemLocks();
    return *s;
}

void mem_error(const char* text) { dfs_Debug::PutMsg(dfs_Debug::m_bError, text); }

bool mem_lock(MprUtil_RwLock& lock, bool exclusive) {
    if (lock.Lock(exclusive ? 1 : 0, kMemLockTimeout) == MprUtil_RwLock::kOk) return true;
    mem_error("ERROR : Lock is failed!");
    return false;
}

bool mem_unlock(MprUtil_RwLock& lock) {
    if (lock.Unlock() == MprUtil_RwLock::kOk) return true;
    mem_error("ERROR : Unlock is failed!");
    return false;
}

// Holds the table lock for a scope.
class MemTableHold {
public:
    explicit MemTableHold(bool exclusive) : m_held(mem_lock(mem_state().table, exclusive)) {}
    ~MemTableHold() {
        if (m_held) mem_unlock(mem_state().table);
    }
    bool Held() const { return m_held; }

private:
    bool m_held;
};

DfsMemInstance* mem_find(Mem_Allocator* instance) {
    for (UInt32 i = 1; i <= s_memInsNum; ++i) {
        if (s_memInsTbl[i].allocator == instance) return &s_memInsTbl[i];
    }
    return nullptr;
}

// The calling thread's entry: the newest bound to it, else the local one (entry 0).
UInt32 mem_index_of_thread() {
    dfs_MemManager::ThreadId self = dfs_MemManager::SelfId();
    for (UInt32 i = s_memInsNum; i >= 1; --i) {
        if (s_memInsTbl[i].owner == self) return i;
    }
    return 0;
}

MprUtil_RwLock& mem_instance_lock(UInt32 index) { return index == 0 ? mem_state().local : mem_state().created; }

void mem_account(Int32 change) {
    Int32 now = s_wholeAllocSize.fetch_add(change) + change;
    Int32 peak = s_maxAllocSizeRecord.load();
    while (now > peak && !s_maxAllocSizeRecord.compare_exchange_weak(peak, now)) {
    }
}

void mem_put_dec_line(const char* text, Int64 value) {
    MonLib::PutStr(text);
    if (value < 0) {
        MonLib::PutChar('-');
        value = -value;
    }
    MonLib::PutDec(static_cast<UInt32>(value));
    MonLib::PutCrLf();
}

}  // namespace

UInt32 dfs_MemManager::Init() {
    if (s_memInit.load()) return 0;
    DfsMemLocks& st = mem_state();
    st.init.lock();
    if (!s_memInit.load()) {
        for (DfsMemInstance& e : s_memInsTbl) e = DfsMemInstance{};
        s_memInsTbl[0] = DfsMemInstance{&st.localIns, kEveryThread};
        s_memInsNum = 0;
        s_memInit.store(true);
    }
    st.init.unlock();
    return 0;
}

UInt32 dfs_MemManager::Start() { return 0; }

Mem_Allocator* dfs_MemManager::CreateInstance(UInt32 size) {
    Init();
    MemTableHold hold(true);
    if (!hold.Held()) return nullptr;
    if (s_memInsNum >= kMaxInstance) {
        mem_error("ERROR : Over limit of max memory instance num!");
        return nullptr;
    }
    auto* made = new (std::nothrow) Mem_Allocator(size, true);
    if (made == nullptr) {
        mem_error("ERROR : Can't make memory instance!");
        return nullptr;
    }
    s_memInsTbl[++s_memInsNum] = DfsMemInstance{made, nullptr};
    return made;
}

UInt32 dfs_MemManager::DestroyInstance(Mem_Allocator* instance) {
    if (instance == nullptr) {
        mem_error("ERROR : Pointer value of the given memory instance is invalid!");
        return dfs::ER_INVALID_PARAMETER;
    }
    MemTableHold hold(true);
    if (!hold.Held()) return dfs::ER_DRIVER_INTERNAL;
    DfsMemInstance* entry = mem_find(instance);
    if (entry == nullptr) {
        mem_error("ERROR : The target memory instance is not found!");
        return dfs::ER_INVALID_PARAMETER;
    }
    delete entry->allocator;
    *entry = s_memInsTbl[s_memInsNum];
    s_memInsTbl[s_memInsNum] = DfsMemInstance{};
    --s_memInsNum;
    return 0;
}

// The owner is written under the shared table lock: only the core that owns the instance
// binds and unbinds it, one function at a time.
dfs_MemManager::ThreadId dfs_MemManager::SelfId() { return &t_memThreadIdentity; }

UInt32 dfs_MemManager::BindInstance(ThreadId thread, Mem_Allocator* instance) {
    if (instance == nullptr) {
        mem_error("ERROR : Pointer value of the given memory instance is invalid!");
        return dfs::ER_INVALID_PARAMETER;
    }
    MemTableHold hold(false);
    if (!hold.Held()) return dfs::ER_DRIVER_INTERNAL;
    DfsMemInstance* entry = mem_find(instance);
    if (entry == nullptr) {
        mem_error("ERROR : The target memory instance is not found!");
        return dfs::ER_INVALID_PARAMETER;
    }
    if (thread == nullptr || thread == kEveryThread) return dfs::ER_INVALID_PARAMETER;
    if (entry->owner != nullptr) {
        mem_error("ERROR : The target memory instance is already used!");
        return dfs::ER_SEQUENCE;
    }
    entry->owner = thread;
    return 0;
}

UInt32 dfs_MemManager::UnbindInstance(Mem_Allocator* instance) {
    if (instance == nullptr) {
        mem_error("ERROR : Pointer value of the given memory instance is invalid!");
        return dfs::ER_INVALID_PARAMETER;
    }
    MemTableHold hold(false);
    if (!hold.Held()) return dfs::ER_DRIVER_INTERNAL;
    DfsMemInstance* entry = mem_find(instance);
    if (entry == nullptr) {
        mem_error("WARNNING: Target memory instance is not found!");
        return dfs::ER_INVALID_PARAMETER;
    }
    if (entry->owner == nullptr) return dfs::ER_SEQUENCE;
    entry->owner = nullptr;
    return 0;
}

// The local instance is shared by every unbound thread (its lock exclusive); a created
// instance serves its one bound thread (the created instances' lock shared, so that the
// reports can stop them all).
void* dfs_MemManager::Alloc(UInt32 size, UInt32 mode, UInt32 tag) {
    Init();
    MemTableHold hold(false);
    if (!hold.Held()) return nullptr;
    UInt32 index = mem_index_of_thread();
    MprUtil_RwLock& lock = mem_instance_lock(index);
    if (!mem_lock(lock, index == 0)) return nullptr;
    Mem_Allocator* a = s_memInsTbl[index].allocator;
    UInt32 before = a->GetUsedSize();
    void* block = a->Alloc(size, mode, tag);
    mem_account(static_cast<Int32>(a->GetUsedSize() - before));
    mem_unlock(lock);
    return block;
}

UInt32 dfs_MemManager::Free(void* block) {
    if (block == nullptr) return 0;
    Init();
    MemTableHold hold(false);
    if (!hold.Held()) return dfs::ER_DRIVER_INTERNAL;
    UInt32 index = mem_index_of_thread();
    MprUtil_RwLock& lock = mem_instance_lock(index);
    if (!mem_lock(lock, index == 0)) return dfs::ER_DRIVER_INTERNAL;
    Mem_Allocator* a = s_memInsTbl[index].allocator;
    UInt32 before = a->GetUsedSize();
    UInt32 rc = a->Free(block);
    mem_account(static_cast<Int32>(a->GetUsedSize() - before));
    return mem_unlock(lock) ? rc : dfs::ER_DRIVER_INTERNAL;
}

int dfs_MemManager::CheckLeak() {
    Init();
    MemTableHold hold(false);
    if (!hold.Held()) return 0;
    UInt32 index = mem_index_of_thread();
    MprUtil_RwLock& lock = mem_instance_lock(index);
    if (!mem_lock(lock, false)) return 0;
    int rc = s_memInsTbl[index].allocator->CheckLeak();
    return mem_unlock(lock) ? rc : 0;
}

UInt32 dfs_MemManager::GetFreeSize() {
    Init();
    MemTableHold hold(false);
    if (!hold.Held()) return 0;
    UInt32 index = mem_index_of_thread();
    MprUtil_RwLock& lock = mem_instance_lock(index);
    if (!mem_lock(lock, false)) return 0;
    UInt32 size = s_memInsTbl[index].allocator->GetFreeSize();
    mem_unlock(lock);
    return size;
}

void dfs_MemManager::DisplayUsage() {
    Init();
    dfs_Debug::PutMsg(1, "Display Memory Usage of all instances");
    MemTableHold hold(false);
    if (!hold.Held()) return;
    for (UInt32 i = s_memInsNum + 1, number = 1; i-- > 0; ++number) {
        MprUtil_RwLock& lock = mem_instance_lock(i);
        if (!mem_lock(lock, i != 0)) {
            MonLib::PutStr("ERROR : Can't Dipaly Memory Usage.\r\n");
            continue;
        }
        MonLib::PutStr(" #");
        MonLib::PutDec(number);
        MonLib::PutCrLf();
        mem_put_dec_line(" - Memory Allocation Size of the target instance = ", s_memInsTbl[i].allocator->GetUsedSize());
        mem_unlock(lock);
    }
    MonLib::PutStr(" ---\r\n");
    mem_put_dec_line(" * Total Number of instances = ", s_memInsNum + 1);
    mem_put_dec_line(" * Memrory Allocation Size of all instances = ", s_wholeAllocSize.load());
    mem_put_dec_line(" * Max Memrory Allocation Size Record = ", s_maxAllocSizeRecord.load());
}

void dfs_MemManager::DisplayListAll() {
    Init();
    MonLib::PutStr("Display Memory List of all instances\r\n---\r\n");
    MemTableHold hold(false);
    if (!hold.Held()) {
        MonLib::PutStr("ERROR : Can't Dipaly List.\r\n");
        return;
    }
    for (UInt32 i = s_memInsNum + 1, number = 1; i-- > 0; ++number) {
        MprUtil_RwLock& lock = mem_instance_lock(i);
        if (!mem_lock(lock, i != 0)) {
            MonLib::PutStr("ERROR : Can't Dipaly List.\r\n");
            continue;
        }
        MonLib::PutStr("#");
        MonLib::PutDec(number);
        MonLib::PutStr(i == 0 ? " (local)\r\n" : "\r\n");
        mem_put_dec_line(" * Memory Allocation Size of the target instance = ", s_memInsTbl[i].allocator->GetUsedSize());
        MonLib::PutStr("---\r\n");
        mem_unlock(lock);
    }
}

void dfs_MemManager::DisplayList() {
    Init();
    MonLib::PutStr("Display Memory List of the target instance\r\n");
    MemTableHold hold(false);
    UInt32 index = hold.Held() ? mem_index_of_thread() : 0;
    if (!hold.Held() || !mem_lock(mem_instance_lock(index), false)) {
        MonLib::PutStr("ERROR : Can't Dipaly List.\r\n");
        return;
    }
    mem_put_dec_line(" * Memory Allocation Size of the target instance = ", s_memInsTbl[index].allocator->GetUsedSize());
    mem_unlock(mem_instance_lock(index));
}

UInt32 dfs_MemManager::GetInstanceNum() { return s_memInsNum; }
Int32 dfs_MemManager::GetWholeAllocSize() { return s_wholeAllocSize.load(); }

void* dfs_New(size_t size) {
    void* block = dfs_MemManager::Alloc(static_cast<UInt32>(size), 1, 0xFFFFFFFF);
    if (block != nullptr) return block;
    for (int i = 0; i < 10; ++i) dfs_Debug::PutHex(dfs_Debug::m_bError, "## dfs new error !! / alloc size = 0x", static_cast<UInt32>(size));
    throw std::bad_alloc();
}

void* dfs_NewNoThrow(size_t size) { return dfs_MemManager::Alloc(static_cast<UInt32>(size), 1, 0xFFFFFFFF); }

void dfs_Delete(void* block) {
    if (block != nullptr) dfs_MemManager::Free(block);
}

// ---- dfs_MemNonCache ------------------------------------------------------------------------------

namespace {
std::atomic<Int32> s_nonCacheWhole{0};
std::atomic<Int32> s_nonCacheMax{0};
MprUtil_RwLock& noncache_lock() {
    static auto* l = new MprUtil_RwLock(MprUtil_RwLock::kFast);
    return *l;
}
void noncache_account(Int32 change) {
    if (noncache_lock().Lock(1, kMemLockTimeout) != MprUtil_RwLock::kOk) {
        mem_error("Lock is failed!");
        return;
    }
    Int32 now = s_nonCacheWhole.fetch_add(change) + change;
    if (now > s_nonCacheMax.load()) s_nonCacheMax.store(now);
    if (noncache_lock().Unlock() != MprUtil_RwLock::kOk) mem_error("Unlock is failed!");
}
}  // namespace

void* dfs_MemNonCache::Alloc(UInt32 size) {
    UInt32 consumed = 0;
    void* block = Mem_NonCache::Alloc(size, false, 32, 2, &consumed);
    if (block != nullptr) noncache_account(static_cast<Int32>(consumed));
    return block;
}

UInt32 dfs_MemNonCache::Free(void* block) {
    UInt32 released = 0;
    UInt32 rc = Mem_NonCache::Free(block, &released);
    noncache_account(-static_cast<Int32>(released));
    return rc;
}

void dfs_MemNonCache::DisplayUsage() {
    dfs_Debug::PutMsg(1, "Display Memory Usage of NonCache Memory");
    if (noncache_lock().Lock(0, kMemLockTimeout) != MprUtil_RwLock::kOk) {
        mem_error("Lock is failed!");
        return;
    }
    mem_put_dec_line(" * Memrory Allocation Size of DFS = ", s_nonCacheWhole.load());
    mem_put_dec_line(" * Max Memrory Allocation Size Record of DFS = ", s_nonCacheMax.load());
    if (noncache_lock().Unlock() != MprUtil_RwLock::kOk) mem_error("Unlock is failed!");
}

int dfs_MemNonCache::GetMapArea(UInt32 index, UInt32* physical, void** logical, UInt32* length) {
    return Mem_NonCache::GetArea(index, physical, logical, length);
}
UInt32 dfs_MemNonCache::GetMapAreaNum() { return Mem_NonCache::GetAreaNum(); }
int dfs_MemNonCache::CheckLeak() { return Mem_NonCache::CheckLeak(); }
void dfs_MemNonCache::DisplayArea() { Mem_NonCache::Display(); }
UInt32 dfs_MemNonCache::GetFreeSize() { return Mem_NonCache::GetFreeSize(); }
