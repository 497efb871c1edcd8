// Direct-transfer areas, the stored-boot-information and format-time operations, the
// operations kept as "not supported", and the Fsys timer thread with its delta list.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"

// Keeps a table of sector-aligned memory areas, answers device queries on boot information and
// format time, and runs the timer thread. Stream areas sit in a circular list under
// s_stream_mutex, where a new area takes a free entry or replaces the oldest. Timers sit in a
// second circular list under its own mutex, each storing its ticks relative to the one before; the
// thread counts down the first and calls those that are due. fsysDep_TimerInit starts the thread,
// and fsys_AreasEnd resets both lists so that a later init can start again.
FsysDirectArea m_directBufferMPR[FSYS_DIRECT_AREAS];

namespace {

// Entries 0 to 7 of the table are stream areas, 8 and 9 the rotating pair, 10 the obex area.
constexpr int kStreamAreas = 8;
constexpr int kRotating = 8;
constexpr int kObex = 10;
constexpr int64_t kTickNs = 90 * 1000000ll;

// Stream areas 0-7 in a circular list behind this head.
FsysDirectArea s_stream_head;
// The list is linked by the first Fsys_SetStreamArea; until then its links are null and must not
// be followed.
bool s_stream_ready = false;
sys::Mutex s_stream_mutex;
int s_rotating = 0;

// Timer list.
FsysTimerNode s_timer_head;
sys::Mutex g_fsys_mutex_timer_list;
// -1 means that no timer thread was started and lets fsysDep_TimerInit run; from 0 up it counts
// the timers on the list.
int32_t s_armed = -1;
// Signalled when a timer is armed or the machine ends: the thread waits on it while nothing
// is armed, as a tick of an empty list does nothing.
sys::CondVar s_timer_armed;
volatile int fsys_timer_thread_flag = 0;
sys::ThreadHandle fsys_timer_thread_id = nullptr;

// Moves the start up to a sector boundary and cuts the size down to whole sectors. With sector
// size S, address 3S+1 and size 2S give a gap of S-1, start 4S and size S. An area too small for
// one aligned sector gets size 0, which marks the entry as free.
void store_area(FsysDirectArea* e, void* address, uint32_t size) {
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    uint32_t gap = uint32_t((FSYS_SECTOR - a % FSYS_SECTOR) % FSYS_SECTOR);
    e->start = a + gap;
    e->size = size < gap ? 0 : (size - gap) / FSYS_SECTOR * FSYS_SECTOR;
}

// Leaves the entry's own links as they were, so each caller puts it back with append_area straight
// away.
void unlink_area(FsysDirectArea* e) {
    e->prev->next = e->next;
    e->next->prev = e->prev;
}

// New entries go in before the head, that is at the end, which keeps the oldest at
// s_stream_head.next.
void append_area(FsysDirectArea* e) {
    e->prev = s_stream_head.prev;
    e->next = &s_stream_head;
    s_stream_head.prev->next = e;
    s_stream_head.prev = e;
}

// The attribute lets the compiler check the arguments against the format. Lines are cut at 159
// characters.
void trace_entry(const char* format, ...) __attribute__((format(printf, 1, 2)));
void trace_entry(const char* format, ...) {
    if (!(g_fsysTrace & 0x01)) return;
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fsys_Trace("%s", line);
}

void trace_exit(const char* format, ...) __attribute__((format(printf, 1, 2)));
void trace_exit(const char* format, ...) {
    if (!(g_fsysTrace & 0x04)) return;
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fsys_Trace("%s", line);
}

int index_of(const FsysDirectArea* e) { return int(e - m_directBufferMPR); }

// Each start of the thread has its number: a thread of a machine before (one that was not
// parked with it) ends at its next tick instead of ticking beside the new one.
std::atomic<uintptr_t> s_timer_start{0};

// One tick: the first node's remaining ticks go down by one, and every node that is then
// due (remaining 0 or less; several may be due in one tick) is called. Remaining ticks are
// relative to the node before, so the nodes behind a due one keep theirs. The list is the
// machine's of the thread's start: when that machine ended while the tick waited for a
// device's lock or ran a callback (the end clears the list and counts a new start), the
// tick ends without reading it.
void timer_tick(uintptr_t start) {
    // False once a newer start was counted or the list was cleared. It has to be asked again after
    // each stretch without the mutex, before a node is touched.
    const auto ours = [start] { return start == s_timer_start.load() && s_timer_head.next != nullptr; };
    g_fsys_mutex_timer_list.lock();
    if (!ours() || s_timer_head.next == &s_timer_head) {
        g_fsys_mutex_timer_list.unlock();
        return;
    }
    // Lowering only the first node moves the whole list on: ticks of 2 and 3 mean due in 2 and 5,
    // and after this in 1 and 4.
    --s_timer_head.next->ticks;
    for (;;) {
        if (!ours()) break;
        FsysTimerNode* first = s_timer_head.next;
        if (first == &s_timer_head || first->ticks > 0) break;
        int lock = -1;
        if (first->drive != nullptr) {
            lock = fsysDep_GetDeviceLockNo(first->drive->mount_path);
            // The list mutex is released before the device lock is taken, because the order here
            // is device first, list second. Waiting for the device with the list held could
            // deadlock with a thread that holds the device and starts or stops a timer.
            g_fsys_mutex_timer_list.unlock();
            if (lock >= 0) fsysDep_LockDevice(lock);
            g_fsys_mutex_timer_list.lock();
        }
        void (*callback)(FsysTimerNode*) = nullptr;
        // While the mutex was free the node may have been stopped, started again or overtaken by
        // an earlier one. It is called only if it is still first and due; otherwise the loop looks
        // at the list afresh.
        if (ours() && s_timer_head.next == first && first->ticks <= 0) {
            callback = first->callback;
            first->prev->next = first->next;
            first->next->prev = first->prev;
            // Null links mark the node as not armed, so its callback can start it again and
            // fsysDep_TimerUnlink will not unlink it twice.
            first->next = first->prev = nullptr;
            --s_armed;
        }
        g_fsys_mutex_timer_list.unlock();
        // Runs without the list mutex, so it may start or stop timers, but with the device lock
        // held if the node has a drive.
        if (callback) callback(first);
        if (lock >= 0) fsysDep_UnlockDevice(lock);
        g_fsys_mutex_timer_list.lock();
    }
    g_fsys_mutex_timer_list.unlock();
}

// A tick every 90 milliseconds while a timer is armed. While none is, the thread waits for
// the next arming instead of waking every tick to find the list empty; its first tick then
// comes 90 milliseconds after the arming, one phase of the ticks of a thread that never
// stopped.
void* timer_thread(void* start) {
    // Needs both the flag and the thread's own start number, as the flag alone would be 1 again
    // for an old thread after a new init.
    const auto running = [start] {
        return fsys_timer_thread_flag == 1 && reinterpret_cast<uintptr_t>(start) == s_timer_start.load();
    };
    while (running()) {
        // The mutex is held while s_armed is tested, so a signal sent between the test and the
        // wait is not lost.
        g_fsys_mutex_timer_list.lock();
        while (s_armed <= 0 && running()) s_timer_armed.wait(g_fsys_mutex_timer_list);
        g_fsys_mutex_timer_list.unlock();
        // fsys_AreasEnd also wakes the wait, in which case there is nothing to tick and the thread
        // ends.
        if (!running()) break;
        sys::sleep_ns(kTickNs);
        if (s_armed > 0) timer_tick(reinterpret_cast<uintptr_t>(start));
    }
    return nullptr;
}

}  // namespace

// Eight areas fill the entries 0 to 7 in turn. With none free, the ninth replaces entry 0 and
// moves it to the end, so the tenth replaces entry 1.
void Fsys_SetStreamArea(void* address, uint32_t size) {
    trace_entry(" Fsys_SetStreamArea - %p, 0x%08lx", address, static_cast<unsigned long>(size));
    s_stream_mutex.lock();
    if (!s_stream_ready) {
        trace_entry(" Initialize m_directBufferMPR");
        s_stream_head.next = s_stream_head.prev = &s_stream_head;
        for (int i = 0; i < kStreamAreas; ++i) {
            m_directBufferMPR[i].start = 0;
            m_directBufferMPR[i].size = 0;
            append_area(&m_directBufferMPR[i]);
        }
        s_stream_ready = true;
    }
    // Size 0 means free. A free entry is filled where it stands; only a replaced one moves to the
    // end of the list.
    FsysDirectArea* e = s_stream_head.next;
    while (e != &s_stream_head && e->size != 0) e = e->next;
    if (e == &s_stream_head) {
        e = s_stream_head.next;
        unlink_area(e);
        append_area(e);
    }
    store_area(e, address, size);
    s_stream_mutex.unlock();
    trace_exit("*Fsys_SetStreamArea - 0x%08lx", static_cast<unsigned long>(index_of(e)));
}


// The address must be the aligned start that was stored, which differs from the one given to
// Fsys_SetStreamArea if that was not on a sector boundary. Null clears the eight stream entries;
// an address that matches none changes nothing.
void Fsys_ClearStreamArea(void* stored_address) {
    trace_entry(" Fsys_ClearStreamArea - %p", stored_address);
    fsys_CallLog(FSYS_C_CLEARSTREAMAREA, 0);
    if (!s_stream_ready) return;
    s_stream_mutex.lock();
    uintptr_t a = reinterpret_cast<uintptr_t>(stored_address);
    if (stored_address != nullptr) {
        for (int i = 0; i < kStreamAreas; ++i) {
            FsysDirectArea* e = &m_directBufferMPR[i];
            if (e->start == a) {
                e->start = 0;
                e->size = 0;
                // The freed entry goes to the end, so the areas in use stay at the front in order
                // of age.
                unlink_area(e);
                append_area(e);
                trace_entry(" position - 0x%08lx", static_cast<unsigned long>(i));
                break;
            }
        }
    } else {
        for (int i = 0; i < kStreamAreas; ++i)
            trace_entry("[BF] address = %p, size = 0x%08lx", reinterpret_cast<void*>(m_directBufferMPR[i].start),
                        static_cast<unsigned long>(m_directBufferMPR[i].size));
        for (int i = 0; i < kStreamAreas; ++i) m_directBufferMPR[i].start = m_directBufferMPR[i].size = 0;
        for (int i = 0; i < kStreamAreas; ++i)
            trace_entry("[AF] address = %p, size = 0x%08lx", reinterpret_cast<void*>(m_directBufferMPR[i].start),
                        static_cast<unsigned long>(m_directBufferMPR[i].size));
    }
    s_stream_mutex.unlock();
    trace_exit("*Fsys_ClearStreamArea");
    fsys_CallLog(FSYS_C_CLEARSTREAMAREA + 0x80, 0);
}

// Alternates between entries 8 and 9 and returns which of the pair was used, 0 or 1. An area
// therefore outlasts one further call and is overwritten by the second.
int32_t Fsys_StreamArea(void* address, uint32_t size) {
    trace_entry(" Fsys_StreamArea - %p, 0x%08lx", address, static_cast<unsigned long>(size));
    int k = s_rotating;
    s_rotating ^= 1;
    store_area(&m_directBufferMPR[kRotating + k], address, size);
    trace_exit("*Fsys_StreamArea - 0x%08lx", static_cast<unsigned long>(k));
    return k;
}

// There is a single entry, so a new area replaces the one before.
void Fsys_SetObexArea(void* address, uint32_t size) {
    trace_entry(" Fsys_SetObexArea - %p, 0x%08lx", address, static_cast<unsigned long>(size));
    store_area(&m_directBufferMPR[kObex], address, size);
    trace_exit("*Fsys_SetObexArea - 0x%08lx", 0ul);
}

void Fsys_ClearObexArea() {
    trace_entry("Fsys_ClearObexArea");
    trace_entry("[BF] address = 0x%08lx, size = 0x%08lx", static_cast<unsigned long>(m_directBufferMPR[kObex].start),
                static_cast<unsigned long>(m_directBufferMPR[kObex].size));
    m_directBufferMPR[kObex].start = 0;
    m_directBufferMPR[kObex].size = 0;
    trace_entry("[AF] address = 0x%08lx, size = 0x%08lx", 0ul, 0ul);
    trace_exit("*Fsys_ClearObexArea");
}

// Clears the stored boot information of a device that is not mounted; a mounted one is refused
// with FSYS_ERR_IN_USE. A device that owns no such information counts as success.
int32_t Fsys_DestroyBackup(const char* device_path) {
    trace_entry(" Fsys_DestroyBackup - %s", device_path ? device_path : "");
    if (!(g_fsysStatus & 1)) return FSYS_ERR_NOT_INIT;
    fsys_CallLog(FSYS_C_DESTROYBACKUP, fsys_DriveNumberOf(device_path));
    char path[FSYS_PATH_COPY + 1];
    MediaDetect_GetFakePath(device_path, path, sizeof path);
    int32_t lock = fsysDep_GetDeviceLockNo(path);
    int32_t result = lock;
    if (lock >= 0) {
        fsysDep_LockDevice(lock);
        int32_t index = fsysDep_GetDeviceIndex(path);
        uint8_t partition = 0;
        const FsysDepDevice* row = fsysDep_FindDevice(path, &partition);
        if (index >= 0 && index < FSYS_DEVICE_IDS && g_fsys.device_slots[index] != nullptr) {
            result = FSYS_ERR_IN_USE;
        } else if (row == nullptr) {
            result = FSYS_ERR_PATH;
        } else {
            if (fsysDep_BootInfoOwner(row)) {
                // No drive is mounted here, so a temporary one with only its row set stands in for
                // it, and the null pointer is passed in place of boot values.
                FsysDrive tmp{};
                tmp.row = row;
                fsysDep_SetBootInfo(&tmp, nullptr);
            }
            result = 0;
        }
    }
    if (result < 0) fsys_ErrorLog(FSYS_C_DESTROYBACKUP, result);
    if (lock >= 0) fsysDep_UnlockDevice(lock);
    fsys_CallLog(FSYS_C_DESTROYBACKUP + 0x80, fsys_DriveNumberOf(device_path));
    trace_exit("*Fsys_DestroyBackup - 0x%08lx", static_cast<unsigned long>(uint32_t(result)));
    return result;
}

// Either output pointer may be null, and both targets stay untouched on failure. A known device
// whose row has no format_time function gives FSYS_ERR_NOT_SUPPORTED.
int32_t Fsys_GetFormatTime(const char* device_path, uint16_t* quick, uint16_t* full) {
    trace_entry(" Fsys_GetFormatTime - %s, %p, %p", device_path ? device_path : "", static_cast<void*>(quick),
                static_cast<void*>(full));
    if (!(g_fsysStatus & 1)) return FSYS_ERR_NOT_INIT;
    fsys_CallLog(FSYS_C_GETFORMATTIME, fsys_DriveNumberOf(device_path));
    char path[FSYS_PATH_COPY + 1];
    MediaDetect_GetFakePath(device_path, path, sizeof path);
    int32_t lock = fsysDep_GetDeviceLockNo(path);
    int32_t result = lock;
    if (lock >= 0) {
        fsysDep_LockDevice(lock);
        uint8_t partition = 0;
        const FsysDepDevice* row = fsysDep_FindDevice(path, &partition);
        if (row == nullptr) {
            result = FSYS_ERR_PATH;
        } else if (row->format_time == nullptr) {
            result = FSYS_ERR_NOT_SUPPORTED;
        } else {
            uint32_t times[3] = {0, 0, 0};
            result = row->format_time(row, times);
            if (result >= 0) {
                if (quick) *quick = uint16_t(times[0]);
                if (full) *full = uint16_t(times[1]);
                // The third value is the result, raised to at least 1: times of 600, 3600 and 0
                // give quick 600, full 3600 and a result of 1.
                result = int32_t(times[2] < 1 ? 1 : times[2]);
            }
        }
    }
    if (result < 0) fsys_ErrorLog(FSYS_C_GETFORMATTIME, result);
    if (lock >= 0) fsysDep_UnlockDevice(lock);
    fsys_CallLog(FSYS_C_GETFORMATTIME + 0x80, fsys_DriveNumberOf(device_path));
    trace_exit("*Fsys_GetFormatTime - 0x%08lx", static_cast<unsigned long>(uint32_t(result)));
    return result;
}

namespace {

// Writes the same entry, error and exit records as a real call, so the attempt shows in the logs.
int32_t area_not_supported(uint8_t code) {
    fsys_CallLog(code, 0);
    fsys_ErrorLog(code, FSYS_ERR_NOT_SUPPORTED);
    fsys_CallLog(uint8_t(code + 0x80), 0);
    return FSYS_ERR_NOT_SUPPORTED;
}

}  // namespace

int32_t Fsys_RemainSet(uint32_t, uint32_t) {
    if (!(g_fsysStatus & 1)) return FSYS_ERR_NOT_INIT;
    return area_not_supported(FSYS_C_REMAINSET);
}

int32_t Fsys_RemainGet(uint32_t, uint32_t) {
    if (!(g_fsysStatus & 1)) return FSYS_ERR_NOT_INIT;
    return area_not_supported(FSYS_C_REMAINGET);
}

int32_t Fsys_SetFormatBuffer(uint32_t a, uint32_t b) {
    trace_entry(" Fsys_SetFormatBuffer - 0x%08lx, 0x%08lx", static_cast<unsigned long>(a), static_cast<unsigned long>(b));
    return area_not_supported(FSYS_C_SETFORMATBUFFER);
}

int32_t Fsys_ClearFormatBuffer() {
    trace_entry(" Fsys_ClearFormatBuffer - ");
    return area_not_supported(FSYS_C_CLEARFORMATBUFFER);
}

// ---- timer list ----------------------------------------------------------------------------------

void fsysDep_TimerUnlink(FsysTimerNode* node) {
    // The caller holds the list mutex. A null link means the node is not armed, which makes
    // stopping it twice harmless.
    if (node->next == nullptr) return;
    // The next node counts from this one, so it inherits the remaining ticks: removing the middle
    // of 2, 3, 4 leaves 2, 7 and the last is still due after 9.
    if (node->next != &s_timer_head) node->next->ticks += node->ticks;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = node->prev = nullptr;
    --s_armed;
}

// Arms a node, or arms it anew with the new time if it is already on the list. The node is linked
// in, not copied, so it must stay in place until it is called or stopped.
void fsysDep_TimerStart(FsysTimerNode* node, int32_t ticks, void (*callback)(FsysTimerNode*), FsysDrive* drive) {
    g_fsys_mutex_timer_list.lock();
    if (s_timer_head.next == nullptr) s_timer_head.next = s_timer_head.prev = &s_timer_head;
    fsysDep_TimerUnlink(node);
    ++s_armed;
    node->drive = drive;
    node->callback = callback;
    FsysTimerNode* at = s_timer_head.next;
    // Turns the time into a distance from the node before. Adding 4 to a list of 2, 3 (due at 2
    // and 5) leaves 2 after the first node, and the list becomes 2, 2, 1. Among equal times the
    // newest comes first.
    while (at != &s_timer_head && at->ticks < ticks) {
        ticks -= at->ticks;
        at = at->next;
    }
    if (at != &s_timer_head) at->ticks -= ticks;
    node->ticks = ticks;
    node->next = at;
    node->prev = at->prev;
    at->prev->next = node;
    at->prev = node;
    s_timer_armed.signal();
    g_fsys_mutex_timer_list.unlock();
}

// Does not wait for a callback that was already taken off the list and is running.
void fsysDep_TimerStop(FsysTimerNode* node) {
    g_fsys_mutex_timer_list.lock();
    fsysDep_TimerUnlink(node);
    g_fsys_mutex_timer_list.unlock();
}

// Does nothing if the thread is already there. If the thread cannot be created s_armed stays -1,
// so a later init can try again.
int32_t fsysDep_TimerInit() {
    if (s_armed != -1) return 0;
    s_timer_head.next = s_timer_head.prev = &s_timer_head;
    // Set before the thread is created, since the thread tests it first and would end at once.
    fsys_timer_thread_flag = 1;
    sys::ThreadAttr attr;
    attr.name = "fsys_timer";
    // fetch_add returns the old number; adding 1 gives the value now stored, which the thread
    // compares with its own.
    void* start = reinterpret_cast<void*>(s_timer_start.fetch_add(1) + 1);
    if (sys::thread_create(&fsys_timer_thread_id, attr, timer_thread, start) != 0) {
        std::printf("fsys error - timer(%d): pthread_create\n", __LINE__);
        fsys_timer_thread_flag = 0;
        return FSYS_ERR_DEVICE;
    }
    s_armed = 0;
    return 0;
}

namespace {
void* s_work_area = nullptr;
uint32_t s_work_size = 0;
}  // namespace

void Fsys_SetWorkArea(void* address, uint32_t size) {
    s_work_area = address;
    s_work_size = size;
}

void Fsys_GetWorkArea(void** address, uint32_t* size) {
    if (address != nullptr) *address = s_work_area;
    if (size != nullptr) *size = s_work_size;
}

// The answer holds only for the moment of the attempt; the mutex is released again at once if it
// was free.
bool fsysDep_IsTimerListLocked() {
    if (!g_fsys_mutex_timer_list.try_lock()) return true;
    g_fsys_mutex_timer_list.unlock();
    return false;
}

void fsys_AreasEnd() {
    s_stream_mutex.lock();
    for (FsysDirectArea& e : m_directBufferMPR) e = FsysDirectArea{};
    s_stream_head = FsysDirectArea{};
    s_stream_ready = false;
    s_rotating = 0;
    s_stream_mutex.unlock();
    // The timer thread went with the machine (parked as a power cut leaves it) and the nodes
    // on the list lay in the drives' state of that machine: the next init makes both anew.
    g_fsys_mutex_timer_list.lock();
    // A null head link tells a tick still in progress that its list is gone, and
    // fsysDep_TimerStart that the head must be linked again.
    s_timer_head = FsysTimerNode{};
    s_armed = -1;
    fsys_timer_thread_flag = 0;
    // Outdates the number of the old thread, so it ends even if a new init sets the flag to 1
    // before it looks.
    s_timer_start.fetch_add(1);
    fsys_timer_thread_id = nullptr;
    // Wakes a thread waiting for a timer, so that it sees the change and ends.
    s_timer_armed.broadcast();
    g_fsys_mutex_timer_list.unlock();
}
