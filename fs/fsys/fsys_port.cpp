// The kit's porting layer (tasks, semaphores, pipes, sleeping, the calling thread's kit
// context), the free-unit search for FAT32 unit allocation, and the media-mount entry
// points of Fsys.
#include <cstring>

#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"

namespace {

constexpr int kTasks = 10;
constexpr int kSems = 50;
constexpr int kPipes = 10;
// Room for sixteen four-byte messages.
constexpr uint32_t kPipeBytes = 64;

// Counting semaphore: count is read and changed only under mutex, apart from its setting in
// fsysPort_SemCreate.
struct Semaphore {
    sys::Mutex mutex;
    sys::CondVar cond;
    uint32_t count = 0;
};

struct TaskSlot {
    uint32_t in_use;
    pthread_t thread;
    sys::ThreadHandle handle;
    // Semaphore id used by sleep and wake; 0 means none yet, which works because ids start at 1.
    int32_t sem;
};

struct SemSlot {
    uint32_t in_use;
    Semaphore sem;
};

// A pipe is a byte ring inside the process (a host pipe would block outside the
// simulated machine's clock); its semaphore counts the writes.
struct PipeSlot {
    uint32_t in_use;
    int32_t sem;
    uint8_t bytes[kPipeBytes];
    uint32_t head;
    uint32_t used;
};

TaskSlot s_tasks[kTasks];
int32_t s_task_count = 0;
SemSlot s_sems[kSems];
int32_t s_sem_count = 0;
PipeSlot s_pipes[kPipes];
int32_t s_pipe_count = 0;
// Shared by all pipes and held only while bytes move, not during a wait.
sys::Mutex s_pipe_mutex;

// Finds the calling thread's slot, or -1 when it was neither started by fsysPort_TaskCreate nor
// entered by fsysPort_TaskGetId.
int32_t caller_slot() {
    pthread_t self = pthread_self();
    for (int i = 0; i < kTasks; ++i)
        if (s_tasks[i].in_use && pthread_equal(s_tasks[i].thread, self)) return i;
    return -1;
}

struct EntryArgs {
    void* (*entry)(void*);
    void* argument;
    int slot;
};
// Static because the new thread may read its entry after fsysPort_TaskCreate has returned.
EntryArgs s_entry_args[kTasks];

// Runs on the new thread and records its pthread id before the task's own code, so that
// caller_slot can find it from there.
void* task_entry(void* p) {
    EntryArgs* a = static_cast<EntryArgs*>(p);
    s_tasks[a->slot].thread = pthread_self();
    return a->entry(a->argument);
}

}  // namespace

int32_t fsysPort_TaskCreate(const FsysPortTaskDesc* desc) {
    if (s_task_count >= kTasks || desc == nullptr) return -1;
    // Slot 0 is left for threads the port did not create; see fsysPort_TaskGetId.
    int slot = 1;
    while (slot < kTasks && s_tasks[slot].in_use) ++slot;
    if (slot == kTasks || !(desc->flags & 1)) return -1;
    s_tasks[slot].in_use = 1;
    // Has to be filled before thread_create, since the thread can start at once.
    s_entry_args[slot] = EntryArgs{desc->entry, desc->argument, slot};
    sys::ThreadAttr attr;
    attr.name = "fsys_port";
    if (sys::thread_create(&s_tasks[slot].handle, attr, task_entry, &s_entry_args[slot]) != 0) {
        s_tasks[slot].in_use = 0;
        return -1;
    }
    ++s_task_count;
    return slot;
}

int32_t fsysPort_TaskDelete(int32_t slot) {
    if (slot < 0 || slot >= kTasks) return -17;
    // Threads of this platform cannot be cancelled from outside: the deletion fails as a
    // failed cancel does, and the task's own semaphore goes.
    int32_t result = -5;
    if (s_tasks[slot].sem != 0) {
        fsysPort_SemDelete(s_tasks[slot].sem);
        // With sem back at 0, fsysPort_TaskWake answers -18 instead of posting to an id that may
        // since have been given out again, and a later sleep creates a new semaphore.
        s_tasks[slot].sem = 0;
    }
    return result;
}

int32_t fsysPort_TaskDeleteSelf() {
    int32_t slot = caller_slot();
    return slot < 0 ? -1 : fsysPort_TaskDelete(slot);
}

int32_t fsysPort_TaskGetId(int32_t* out) {
    if (out == nullptr) return -1;
    int32_t slot = caller_slot();
    // A thread without a slot is entered in slot 0, replacing the thread recorded there before.
    if (slot < 0) {
        slot = 0;
        s_tasks[0].in_use = 1;
        s_tasks[0].thread = pthread_self();
    }
    *out = slot;
    return 0;
}

// The semaphore is made at the first sleep with count 0. From then on a wake that comes before the
// sleep is counted, and the next sleep returns at once; a wake before the first sleep gets -18.
// The caller needs a slot.
int32_t fsysPort_TaskSleep() {
    int32_t slot = caller_slot();
    if (slot < 0) return -1;
    if (s_tasks[slot].sem == 0) {
        uint32_t desc[2] = {0, 0};
        int32_t id = fsysPort_SemCreate(desc);
        if (id < 0) return -5;
        s_tasks[slot].sem = id;
    }
    return fsysPort_SemWait(s_tasks[slot].sem);
}

int32_t fsysPort_TaskWake(int32_t slot) {
    if (slot < 0 || slot >= kTasks || s_tasks[slot].sem == 0) return -18;
    return fsysPort_SemPost(s_tasks[slot].sem);
}

// desc[1] is the starting count and desc[0] is not read; a null desc starts at 0. The id is the
// index plus one.
int32_t fsysPort_SemCreate(const uint32_t desc[2]) {
    if (s_sem_count >= kSems) return -1;
    for (int i = 0; i < kSems; ++i)
        if (!s_sems[i].in_use) {
            s_sems[i].in_use = 1;
            s_sems[i].sem.count = desc ? desc[1] : 0;
            ++s_sem_count;
            return i + 1;
        }
    return -1;
}

// The mutex and condition variable stay in the slot for the next fsysPort_SemCreate, which sets
// only the count.
int32_t fsysPort_SemDelete(int32_t id) {
    if (id < 1 || id > kSems || !s_sems[id - 1].in_use) return -18;
    s_sems[id - 1].in_use = 0;
    --s_sem_count;
    return 0;
}

int32_t fsysPort_SemWait(int32_t id) {
    if (id < 1 || id > kSems || !s_sems[id - 1].in_use) return -18;
    Semaphore& s = s_sems[id - 1].sem;
    s.mutex.lock();
    while (s.count == 0) s.cond.wait(s.mutex);
    // The count is tested again after each wake, as another waiter may have taken it first.
    --s.count;
    s.mutex.unlock();
    return 0;
}

int32_t fsysPort_SemPost(int32_t id) {
    if (id < 1 || id > kSems || !s_sems[id - 1].in_use) return -18;
    Semaphore& s = s_sems[id - 1].sem;
    s.mutex.lock();
    ++s.count;
    s.cond.signal();
    s.mutex.unlock();
    return 0;
}

int32_t fsysPort_PipeCreate() {
    if (s_pipe_count >= kPipes) return -1;
    for (int i = 0; i < kPipes; ++i)
        if (!s_pipes[i].in_use) {
            s_pipes[i].in_use = 1;
            uint32_t desc[2] = {0, 0};
            // Every pipe uses up one of the kSems semaphores; if none is left, the claimed pipe
            // slot is given back.
            int32_t sem = fsysPort_SemCreate(desc);
            if (sem < 0) {
                s_pipes[i].in_use = 0;
                return -1;
            }
            s_pipes[i].sem = sem;
            s_pipes[i].head = s_pipes[i].used = 0;
            ++s_pipe_count;
            return i + 1;
        }
    return -1;
}

int32_t fsysPort_PipeDelete(int32_t id) {
    if (id < 1 || id > kPipes || !s_pipes[id - 1].in_use) return -18;
    fsysPort_SemDelete(s_pipes[id - 1].sem);
    s_pipes[id - 1].in_use = 0;
    --s_pipe_count;
    return 0;
}

int32_t fsysPort_PipeSend(int32_t id, uint32_t message) {
    if (id < 1 || id > kPipes || !s_pipes[id - 1].in_use) return -18;
    PipeSlot& p = s_pipes[id - 1];
    s_pipe_mutex.lock();
    uint32_t written = 0;
    uint8_t b[4];
    std::memcpy(b, &message, 4);
    // Wraps around the ring: with head 60 and used 8, the next byte goes to 68 % 64 = 4. Both ends
    // move four bytes at a time and 64 is a multiple of four, so a message goes in whole or, when
    // the ring is full, not at all.
    while (written < 4 && p.used < kPipeBytes) {
        p.bytes[(p.head + p.used) % kPipeBytes] = b[written++];
        ++p.used;
    }
    s_pipe_mutex.unlock();
    // Posted after the bytes are stored, so a woken receiver finds its message. A full ring posts
    // nothing and the send answers -1.
    if (written > 0) fsysPort_SemPost(p.sem);
    return written == 4 ? 0 : -1;
}

int32_t fsysPort_PipeReceive(int32_t id, uint32_t* out) {
    if (id < 1 || id > kPipes || !s_pipes[id - 1].in_use) return -18;
    PipeSlot& p = s_pipes[id - 1];
    // Waits before taking s_pipe_mutex; waiting with it held would keep the sender from ever
    // storing a message.
    int32_t r = fsysPort_SemWait(p.sem);
    if (r != 0) return r;
    s_pipe_mutex.lock();
    uint8_t b[4] = {};
    uint32_t got = 0;
    while (got < 4 && p.used > 0) {
        b[got++] = p.bytes[p.head];
        p.head = (p.head + 1) % kPipeBytes;
        --p.used;
    }
    s_pipe_mutex.unlock();
    if (got != 4) return -5;
    // A null out takes the message off the ring and discards it.
    if (out) std::memcpy(out, b, 4);
    return 0;
}

int32_t fsysPort_Sleep(uint32_t milliseconds) {
    // Widened before multiplying, as 32 bits would overflow from 4295 ms on.
    sys::sleep_ns(int64_t(milliseconds) * 1000 * 1000);
    return 0;
}

int32_t fsysPort_Unsupported() { return -9; }
int32_t fsysPort_Nop() { return 0; }

// Gives the context of the caller's current lock, or entry 4 when the lock is out of range or has
// no context.
PF_CONTEXT* fsysPort_CurrentContext() {
    int lock = fsysDep_GetCurrentLock();
    if (lock < FSYS_LOCKS && gp_fsys_ctx[lock] != nullptr) return gp_fsys_ctx[lock];
    return gp_fsys_ctx[4];
}

// ---- free-unit search ----------------------------------------------------------------------------

int32_t fsys_FreeUnitSearch(PF_VOLUME* vol, uint32_t first, uint32_t last, uint32_t wanted, int32_t,
                            uint32_t* out_first, uint32_t* out_last) {
    *out_first = 0xFFFFFFFFu;
    *out_last = 0xFFFFFFFFu - 1;
    // The outputs already hold 0xFFFFFFFF and 0xFFFFFFFE, meaning no run. They keep these values
    // on errors and also when 0 is returned with nothing free, so a caller must look at them as
    // well as at the result.
    if (vol == nullptr || vol->disk == nullptr) return -1;
    FsysDrive* drive = reinterpret_cast<FsysDrive*>(pdm_disk_user_data(vol->disk));
    if (drive == nullptr) return -1;
    uint32_t n = vol->clusters_per_block ? vol->clusters_per_block : 1;
    uint32_t base = vol->unit_base_cluster;
    if (first < base) first = base;
    // Rounds first up to a unit boundary counted from base: with base 10 and n 8, first 11 becomes
    // 10 + (1 + 7) / 8 * 8 = 18.
    first = base + (first - base + n - 1) / n * n;
    // No whole unit fits below last. This also keeps the subtraction in the next step from
    // wrapping when last lies below base.
    if (last + 1 < base + n) return 0;
    uint32_t last_unit_end = base + (last + 1 - base) / n * n;   // one past the last whole unit
    if (first >= last_unit_end) return 0;
    uint32_t run_first = 0xFFFFFFFFu, found = 0;
    uint32_t per_sector = FSYS_SECTOR / 4;
    uint8_t sector_buf[FSYS_SECTOR];
    // The sector of the last entry looked at: consecutive entries share it.
    uint32_t held_sector = 0xFFFFFFFFu;
    const uint8_t* held = nullptr;
    // Reads one four-byte FAT entry, trying the held sector, then the FAT cache, then the disk.
    // With 512-byte sectors, cluster 300 is entry 44 of the FAT's sector 2.
    auto entry = [&](uint32_t cluster, uint32_t* value) -> int32_t {
        uint32_t sector = vol->fat_start + cluster / per_sector;
        const uint8_t* page = sector == held_sector ? held : pf_fatcache_lookup(vol, sector);
        if (page == nullptr) {
            int32_t r = pf_fatcache_prepare(vol);
            if (r != 0) return r;
            if (drive->h_read(drive, sector_buf, vol->part_start + sector, 1) != 0) return 17;
            // Only sectors read after a run has begun go into the cache; those passed over while
            // looking for the first free unit do not. The cache key is relative to the partition,
            // while the read adds part_start.
            if (run_first != 0xFFFFFFFFu) pf_fatcache_insert(vol, sector, sector_buf);
            page = sector_buf;
        }
        held_sector = sector;
        held = page;
        std::memcpy(value, page + (cluster % per_sector) * 4, 4);
        return 0;
    };
    // Returns the first free run, even if shorter than wanted. wanted counts clusters but found
    // grows by whole units, so wanted 10 with n 8 can give 16.
    for (uint32_t unit = first; unit < last_unit_end && found < wanted; unit += n) {
        uint32_t v = 0;
        int32_t r = entry(unit, &v);
        if (r != 0) return r;
        // FAT32 uses the low 28 bits of an entry, and 0 there means free. A used cluster ends a
        // run already begun; otherwise the search goes on.
        if ((v & 0x0FFFFFFF) != 0) {
            if (found > 0) break;
            continue;
        }
        // A unit counts only if all its n clusters are free.
        bool whole = true;
        for (uint32_t c = unit + 1; c < unit + n; ++c) {
            r = entry(c, &v);
            if (r != 0) return r;
            if ((v & 0x0FFFFFFF) != 0) {
                whole = false;
                break;
            }
        }
        if (!whole) {
            if (found > 0) break;
            run_first = 0xFFFFFFFFu;
            continue;
        }
        if (run_first == 0xFFFFFFFFu) run_first = unit;
        found += n;
    }
    if (found > 0) {
        *out_first = run_first;
        *out_last = run_first + found - 1;
    }
    return 0;
}

// ---- media-mount entry points ----------------------------------------------------------------------

namespace {

using MountOp = int32_t (*)(const char* device, uint32_t argument);

// A row with a null name ends the table.
struct DispatchRow {
    const char* name;
    MountOp mount;
    uint32_t mount_arg;
    MountOp unmount;
    uint32_t unmount_arg;
};

// These adapters give the mount calls one signature: the vx pair uses the device name, the mmcp
// pair the id.
int32_t mount_vx(const char* device, uint32_t) { return SequenceMediaMountVX(device); }
int32_t unmount_vx(const char* device, uint32_t) { return SequenceMediaUnMountVX(device); }
int32_t mount_mmcp(const char*, uint32_t id) { return MediaMountMMCP(int32_t(id)); }
int32_t unmount_mmcp(const char*, uint32_t id) { return MediaUnMountMMCP(int32_t(id)); }

// The slot mount layers by device name.
const DispatchRow kDispatch[] = {
    {"/dev/vx", mount_vx, 0, unmount_vx, 0},
    {"/dev/mmca", mount_mmcp, MEDIA_MMCP_DEVICE_ID, unmount_mmcp, MEDIA_MMCP_DEVICE_ID},
    {nullptr, nullptr, 0, nullptr, 0},
};

// name must have room for 20 bytes; the lookup compares the translated name exactly.
const DispatchRow* dispatch_row(const char* device, char* name) {
    MediaDetect_GetFakePath(device, name, 20);
    for (const DispatchRow* r = kDispatch; r->name; ++r)
        if (std::strcmp(r->name, name) == 0) return r;
    return nullptr;
}

}  // namespace

int32_t fsys_MediaMountLogStart() { return MediaMountLog_Init(); }

int32_t fsys_MountDispatch(const char* device) {
    char name[20];
    const DispatchRow* r = dispatch_row(device, name);
    if (r == nullptr || r->mount == nullptr) return 0x1FF;
    // Passes the table's name, not the caller's device string.
    return r->mount(r->name, r->mount_arg);
}

int32_t fsys_UnmountDispatch(const char* device) {
    char name[20];
    const DispatchRow* r = dispatch_row(device, name);
    // An unknown device answers 0x2FF here and 0x1FF on mounting, so the two failures can be told
    // apart.
    if (r == nullptr || r->unmount == nullptr) return 0x2FF;
    return r->unmount(r->name, r->unmount_arg);
}
