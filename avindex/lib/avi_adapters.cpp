// The stdio and memory adapters' registration tables, the path operations on the
// accessor's file interface, and the string routines.
#include <cstring>
#include <initializer_list>
#include <new>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/lib/avi_host_file.h"
#include "avindex/lib/avi_lib.h"
#include "platform/sys/sys.h"

namespace {

// One accessor's registration: its key, its value (the stdio adapter's pending error, or
// the memory adapter's memory manager), the lock the SDK layer holds around a call, and
// the thread holding it.
struct AviRegistration {
    // Null marks a free slot, which is why every entry point turns a null key away before
    // searching.
    const void* key = nullptr;
    uintptr_t value = 0;
    sys::Mutex lock;
    // 0 while no thread is inside a call. Thread ids here are addresses of a live variable, so a
    // real id cannot be 0.
    qmf_AviThreadId owner = 0;
};

// One table of registrations. Two instances exist, stdio and stdlib, and the functions below serve
// both, told apart only by which instance is passed in.
struct AviAdapter {
    const char* tag = "";  // the adapter's name in its monitor lines
    bool initialised = false;
    uint32_t size = 0;
    uint32_t count = 0;
    AviRegistration* table = nullptr;
    // Held by regist and unregist while they search and change the slots. It is separate from each
    // slot's own lock, which spans a whole call on one accessor.
    sys::Mutex registration;
};

// Built on first use and not deleted, so the reference stays valid even while other static objects
// are being destroyed at exit.
AviAdapter& avi_stdio_adapter() {
    static AviAdapter* adapter = [] {
        AviAdapter* a = new AviAdapter;
        a->tag = "qmf_avi_stdio_cam";
        return a;
    }();
    return *adapter;
}
AviAdapter& avi_stdlib_adapter() {
    static AviAdapter* adapter = [] {
        AviAdapter* a = new AviAdapter;
        a->tag = "qmf_avi_stdlib";
        return a;
    }();
    return *adapter;
}

void avi_adapter_error(const AviAdapter& a, const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[%s][%s]:Error:%s\n", a.tag, function, text);
}

void avi_adapter_trace(const AviAdapter& a, const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[%s][%s]:%s\n", a.tag, function, text);
}

// Identity is by address, so the answer holds only for the two static instances, not for a copy of
// one.
bool avi_adapter_is_stdio(const AviAdapter& a) { return &a == &avi_stdio_adapter(); }

// Allocates the table once. A repeated call returns 0 at once and keeps the first size, even if
// another is asked. With size 0 a single slot's memory is allocated but none is built, and size
// stays 0, so each later registration ends in "no empty".
uint32_t avi_adapter_init(AviAdapter& a, uint32_t size, const char* label) {
    if (a.initialised) return 0;
    void* raw = CS_AviMem::NewArray(sizeof(AviRegistration) * (size == 0 ? 1 : size), label);
    if (raw == nullptr) {
        avi_adapter_error(a, avi_adapter_is_stdio(a) ? "qmf_avi_stdio_Init" : "qmf_avi_stdlib_Init", "alloc.");
        return QMF_AVI_ERR_NO_MEMORY;
    }
    a.table = static_cast<AviRegistration*>(raw);
    // The memory comes raw, and a slot holds a mutex, so each one is constructed in place;
    // avi_adapter_fin runs the matching destructors by hand.
    for (uint32_t i = 0; i < size; ++i) new (&a.table[i]) AviRegistration;
    a.size = size;
    a.count = 0;
    // Set only once the table is complete, because the other functions take this flag as leave to
    // walk it.
    a.initialised = true;
    return 0;
}

// Clears the flag first so that later calls turn back early, then destroys the slots. The slot
// locks go with them, so no thread may still be between Lock and Unlock. Afterwards
// avi_adapter_init can build a new table, of another size if wanted.
void avi_adapter_fin(AviAdapter& a) {
    a.initialised = false;
    if (a.table == nullptr) return;
    for (uint32_t i = 0; i < a.size; ++i) a.table[i].~AviRegistration();
    ::operator delete[](static_cast<void*>(a.table));
    a.table = nullptr;
    a.size = 0;
    a.count = 0;
}

// Adds a key in two passes: the whole table is searched for the key, then the first free slot is
// taken. One pass would not do, since a hole may come before the slot that already holds the key.
// With slots {A, free, C}, registering C again reports "registed." and keeps the old value, while
// D goes into slot 1. A full table is only reported; the caller gets no result.
void avi_adapter_regist(AviAdapter& a, const void* key, uintptr_t value) {
    if (key == nullptr || !a.initialised) return;
    const bool stdio = avi_adapter_is_stdio(a);
    const char* function = stdio ? "qmf_avi_stdio_Regist" : "qmf_avi_stdlib_Regist";
    a.registration.lock();
    bool known = false;
    for (uint32_t i = 0; i < a.size && !known; ++i) known = a.table[i].key == key;
    // A known key counts as placed, which skips the second search and leaves its slot untouched.
    bool taken = known;
    for (uint32_t i = 0; i < a.size && !taken; ++i) {
        if (a.table[i].key != nullptr) continue;
        a.table[i].key = key;
        a.table[i].value = value;
        a.table[i].owner = 0;
        ++a.count;
        taken = true;
        avi_adapter_trace(a, function, "regist success.");
    }
    if (known) avi_adapter_error(a, function, "registed.");
    else if (!taken) avi_adapter_error(a, function, stdio ? "no empty" : "no empty.");
    a.registration.unlock();
}

// Empties the key's slot without moving the others, so indexes already handed out for other
// accessors stay right. An unknown key changes nothing.
void avi_adapter_unregist(AviAdapter& a, const void* key) {
    if (key == nullptr || !a.initialised) return;
    a.registration.lock();
    for (uint32_t i = 0; i < a.size; ++i) {
        if (a.table[i].key != key) continue;
        a.table[i].owner = 0;
        a.table[i].key = nullptr;
        a.table[i].value = 0;
        --a.count;
        avi_adapter_trace(a, avi_adapter_is_stdio(a) ? "qmf_avi_stdio_Unregist" : "qmf_avi_stdlib_Unregist",
                          "unregist success.");
        break;
    }
    a.registration.unlock();
}

// A null key must not reach the loop, as it would match the first free slot.
AviRegistration* avi_adapter_find(AviAdapter& a, const void* key) {
    if (key == nullptr || !a.initialised) return nullptr;
    for (uint32_t i = 0; i < a.size; ++i)
        if (a.table[i].key == key) return &a.table[i];
    return nullptr;
}

// Waits for the slot's lock, then records the thread. An unregistered key returns silently with
// nothing locked, and the thread then has no slot for avi_adapter_index to find.
void avi_adapter_lock(AviAdapter& a, const void* key, qmf_AviThreadId thread) {
    AviRegistration* r = avi_adapter_find(a, key);
    if (r == nullptr) return;
    r->lock.lock();
    // Written only with the lock held, so a waiting thread cannot overwrite the id of the one
    // still inside its call.
    r->owner = thread;
}

void avi_adapter_unlock(AviAdapter& a, const void* key) {
    AviRegistration* r = avi_adapter_find(a, key);
    if (r == nullptr) return;
    // Cleared before the lock is released; done afterwards, it could wipe the id the next holder
    // has just written.
    r->owner = 0;
    r->lock.unlock();
}

// Finds the accessor the calling thread is working for, without being told which: the slot whose
// owner is this thread. A thread holding two slots gets the lower index. -1 means it is inside no
// locked call.
int32_t avi_adapter_index(AviAdapter& a) {
    if (!a.initialised) return -1;
    qmf_AviThreadId self = qmf_avi_GetThreadId();
    for (uint32_t i = 0; i < a.size; ++i)
        if (a.table[i].key != nullptr && a.table[i].owner == self) return static_cast<int32_t>(i);
    return -1;
}

// Only its address matters: each live thread has its own copy, so the address serves as a thread
// id. A thread started later may be given the address of one that has ended.
thread_local char t_aviThreadMark;

void avi_date_from_find(const CS_AviDateTime& in, qmf_AviPathDateTime* out) {
    out->timeZone = in.timeZone;
    out->year = in.year;
    out->month = in.month;
    out->day = in.day;
    out->hour = in.hour;
    out->minute = in.minute;
    out->second = in.second;
}

// Hands the code back so that callers can record and return it in one statement.
uint32_t avi_path_fail(uint32_t code) {
    qmf_avi_PushAviIOError(nullptr, code);
    return code;
}

uint32_t avi_path_value(const void* p) { return sys::address_word(p); }

// One event of the path operations in the binary log (log id 200, level 0).
void avi_path_event(uint32_t event, std::initializer_list<uint32_t> values) {
    // The list's values lie in one contiguous block that lives until the call ends, so its start
    // can be passed as a plain array.
    CS_AviLog::WriteValues(event, 200, 0, static_cast<uint32_t>(values.size()), values.begin());
}

// A missing argument: its event, 4114 pending and returned.
uint32_t avi_path_refuse(uint32_t event, std::initializer_list<uint32_t> values) {
    avi_path_event(event, values);
    return avi_path_fail(QMF_AVI_IO_ERR_ARGUMENT);
}

// A failing file-interface call: its event with the call site and the file interface's own
// code, then pending and returned.
uint32_t avi_path_failed(uint32_t event, uint32_t site, uint32_t code, const char* path,
                         std::initializer_list<uint32_t> more = {}) {
    // Room for the three fixed values and at most two from more; the callers here pass one or
    // none. Only the log gets the converted code, while the pending error and the result keep the
    // original.
    uint32_t values[5] = {site, CS_AviLibErrToFileErr(code), avi_path_value(path)};
    uint32_t n = 3;
    for (uint32_t v : more) values[n++] = v;
    CS_AviLog::WriteValues(event, 200, 0, n, values);
    return avi_path_fail(code);
}

void avi_path_trace(const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[qmf_avi_stdio_cam][%s]:%s\n", function, text);
}

void avi_path_error(const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[qmf_avi_stdio_cam][%s]:Error:%s\n", function, text);
}

// The four users of the one find information take turns across every accessor and thread.
struct AviFindShared {
    // Guards info. A caller keeps it from before the look-up until it has copied out what it
    // needs, or another thread's look-up would replace the result.
    sys::Mutex lock;
    CS_AviFindInfo info;
};
AviFindShared& avi_find_shared() {
    static AviFindShared* shared = new AviFindShared;
    return *shared;
}

// The find information of one path; 0 with found false when the path does not exist; a
// failure is logged with the caller's site and left pending.
uint32_t avi_find_path(const char* function, uint32_t site, const char* path, CS_AviFindInfo* info, bool* found) {
    *found = false;
    // The structure still holds the previous path's result, so it is wiped before each look-up.
    std::memset(info, 0, sizeof *info);
    uint32_t r = CS_AviFileIf::FindFirst(path, info);
    // A missing path is an answer, not a failure: nothing is logged or left pending, and the
    // caller has to test found as well as the result.
    if (r == QMF_AVI_IO_ERR_NOT_FOUND) return 0;
    if (r != 0) {
        // 1984 is the site passed by qmf_avi_IsExistFile, whose failures go to the error channel;
        // the other callers' show only at the trace level.
        if (site == 1984) avi_path_error(function, path);
        else avi_path_trace(function, path);
        return avi_path_failed(4171, site, r, path);
    }
    *found = true;
    return 0;
}

}  // namespace

// Threads must pass this same value to the Lock functions, because avi_adapter_index compares the
// stored owner with it.
qmf_AviThreadId qmf_avi_GetThreadId() { return reinterpret_cast<qmf_AviThreadId>(&t_aviThreadMark); }

uint32_t qmf_avi_stdio_Init(uint32_t tableSize) {
    return avi_adapter_init(avi_stdio_adapter(), tableSize, "qmf_avi_stdio_cam s_registInfo");
}
uint32_t qmf_avi_stdlib_Init(uint32_t tableSize) {
    return avi_adapter_init(avi_stdlib_adapter(), tableSize, "qmf_avi_stdlib_cam s_registInfo");
}
void qmf_avi_stdio_Fin() { avi_adapter_fin(avi_stdio_adapter()); }
void qmf_avi_stdlib_Fin() { avi_adapter_fin(avi_stdlib_adapter()); }
// A new accessor starts with 0 as its pending error.
void qmf_avi_stdio_Regist(const void* accessor) { avi_adapter_regist(avi_stdio_adapter(), accessor, 0); }
void qmf_avi_stdlib_Regist(const void* accessor, void* memoryManager) {
    // Refusing null here lets qmf_avi_stdlib_Manager use null to say that the thread holds no
    // registration.
    if (memoryManager == nullptr) return;
    // The pointer loses its type here and is read back as CS_AviStdlib*, so it has to point at
    // exactly such an object.
    avi_adapter_regist(avi_stdlib_adapter(), accessor, reinterpret_cast<uintptr_t>(memoryManager));
}
void qmf_avi_stdio_Unregist(const void* accessor) { avi_adapter_unregist(avi_stdio_adapter(), accessor); }
void qmf_avi_stdlib_Unregist(const void* accessor) { avi_adapter_unregist(avi_stdlib_adapter(), accessor); }
void qmf_avi_stdio_Lock(const void* accessor, qmf_AviThreadId thread) {
    avi_adapter_lock(avi_stdio_adapter(), accessor, thread);
}
void qmf_avi_stdlib_Lock(const void* accessor, qmf_AviThreadId thread) {
    avi_adapter_lock(avi_stdlib_adapter(), accessor, thread);
}
void qmf_avi_stdio_Unlock(const void* accessor) { avi_adapter_unlock(avi_stdio_adapter(), accessor); }
void qmf_avi_stdlib_Unlock(const void* accessor) { avi_adapter_unlock(avi_stdlib_adapter(), accessor); }
int32_t qmf_avi_stdio_GetRegistIdx() { return avi_adapter_index(avi_stdio_adapter()); }
int32_t qmf_avi_stdlib_GetRegistIdx() { return avi_adapter_index(avi_stdlib_adapter()); }

// ---- the calling thread's registrations --------------------------------------------------

bool qmf_avi_stdio_GetPending(uint32_t* code) {
    AviAdapter& a = avi_stdio_adapter();
    int32_t i = avi_adapter_index(a);
    // Outside a locked call there is no slot to read: the answer is false and code is left as it
    // was.
    if (i < 0) return false;
    *code = static_cast<uint32_t>(a.table[i].value);
    return true;
}

// Replaces whatever was pending, so the latest code wins. Reading it through
// qmf_avi_stdio_GetPending does not clear it.
bool qmf_avi_stdio_SetPending(uint32_t code) {
    AviAdapter& a = avi_stdio_adapter();
    int32_t i = avi_adapter_index(a);
    if (i < 0) return false;
    a.table[i].value = code;
    return true;
}

CS_AviStdlib* qmf_avi_stdlib_Manager() {
    AviAdapter& a = avi_stdlib_adapter();
    int32_t i = avi_adapter_index(a);
    return i < 0 ? nullptr : reinterpret_cast<CS_AviStdlib*>(a.table[i].value);
}

// ---- path operations ----------------------------------------------------------------------

uint32_t qmf_avi_Mkdir(const char* path) {
    if (path == nullptr) return avi_path_refuse(4161, {0});
    uint32_t r = CS_AviFileIf::Mkdir(path);
    // Each nonzero answer is treated as a failure, logged with its event and call site, left
    // pending and returned unchanged.
    return r == 0 ? 0 : avi_path_failed(4169, 1530, r, path);
}

uint32_t qmf_avi_DeleteFile(const char* path) {
    if (path == nullptr) return avi_path_refuse(4164, {0});
    uint32_t r = CS_AviFileIf::Remove(path);
    return r == 0 ? 0 : avi_path_failed(4173, 1774, r, path);
}

uint32_t qmf_avi_Chmod(const char* path, uint32_t attributes) {
    if (path == nullptr) return avi_path_refuse(4162, {0, attributes});
    uint32_t r = CS_AviFileIf::Chmod(path, attributes);
    // The attributes asked for join the log as a fourth value after site, code and path.
    return r == 0 ? 0 : avi_path_failed(4170, 1580, r, path, {attributes});
}

// Changes some attributes and keeps the rest by reading the present ones, merging and writing
// back. Unlike the existence queries, it calls FindFirst directly, so a missing path is a failure
// here.
uint32_t qmf_avi_ModChmod(const char* path, uint32_t set, uint32_t clear) {
    if (path == nullptr) return avi_path_refuse(4163, {0, set, clear});
    AviFindShared& shared = avi_find_shared();
    // Held until after the write, so two calls of this function cannot interleave and lose each
    // other's change.
    shared.lock.lock();
    CS_AviFindInfo& info = shared.info;
    std::memset(&info, 0, sizeof info);
    uint32_t r = CS_AviFileIf::FindFirst(path, &info);
    if (r != 0) {
        avi_path_trace("qmf_avi_ModChmod", path);
        r = avi_path_failed(4171, 1650, r, path);
    } else {
        // The find information has one flag per attribute, in the order read-only, hidden, system,
        // archive; they are packed into the bits that Chmod takes.
        uint32_t now = (info.attributes[0] ? QMF_AVI_ATTR_READ_ONLY : 0) | (info.attributes[1] ? QMF_AVI_ATTR_HIDDEN : 0) |
                       (info.attributes[2] ? QMF_AVI_ATTR_SYSTEM : 0) | (info.attributes[3] ? QMF_AVI_ATTR_ARCHIVE : 0);
        uint32_t next = 0;
        // Clear wins over set when both name a bit, and bits outside these four are dropped. From
        // read-only and archive, setting hidden and clearing read-only gives hidden and archive.
        for (uint32_t bit : {QMF_AVI_ATTR_HIDDEN, QMF_AVI_ATTR_ARCHIVE, QMF_AVI_ATTR_SYSTEM, QMF_AVI_ATTR_READ_ONLY})
            if ((clear & bit) == 0 && ((now | set) & bit) != 0) next |= bit;
        // Nothing is written when the result equals the present attributes.
        if (next != now) {
            r = CS_AviFileIf::Chmod(path, next);
            if (r != 0) r = avi_path_failed(4170, 1721, r, path, {next});
        }
    }
    shared.lock.unlock();
    return r;
}

// Success does not mean that the path exists: a missing one returns 0 with both outputs 0. After a
// failed look-up the outputs are 0 too, so the result must be checked first.
uint32_t qmf_avi_IsExistPath(const char* path, uint32_t* exists, uint32_t* isDirectory) {
    AviFindShared& shared = avi_find_shared();
    shared.lock.lock();
    uint32_t r = 0;
    if (path == nullptr || exists == nullptr || isDirectory == nullptr) {
        // All the addresses are logged, not just the missing one. Refusal falls through to the
        // common end because the lock is already held.
        r = avi_path_refuse(4165, {avi_path_value(path), avi_path_value(exists), avi_path_value(isDirectory)});
    } else {
        *exists = 0;
        *isDirectory = 0;
        bool found = false;
        r = avi_find_path("qmf_avi_IsExistPath", 1858, path, &shared.info, &found);
        if (r == 0 && found) {
            *exists = 1;
            *isDirectory = shared.info.kind == CS_AVI_ENTRY_FOLDER ? 1 : 0;
        }
    }
    shared.lock.unlock();
    return r;
}

// Answers for folders as well as files; isDirectory tells them apart. No output is written unless
// every pointer is given, and a missing path leaves them all cleared.
uint32_t qmf_avi_IsExistFile(const char* path, uint32_t* exists, uint32_t* isDirectory, uint32_t* sizeWordA,
                             uint32_t* sizeWordB, qmf_AviPathDateTime* created, qmf_AviPathDateTime* modified,
                             uint8_t* readOnly, uint8_t* system, uint8_t* hidden) {
    AviFindShared& shared = avi_find_shared();
    shared.lock.lock();
    uint32_t r = 0;
    if (path == nullptr || exists == nullptr || isDirectory == nullptr || sizeWordA == nullptr ||
        sizeWordB == nullptr || created == nullptr || modified == nullptr || readOnly == nullptr ||
        system == nullptr || hidden == nullptr) {
        r = avi_path_refuse(4166, {avi_path_value(path), avi_path_value(exists), avi_path_value(isDirectory),
                                   avi_path_value(sizeWordA), avi_path_value(sizeWordB), avi_path_value(created),
                                   avi_path_value(modified), avi_path_value(readOnly), avi_path_value(system),
                                   avi_path_value(hidden)});
    } else {
        *exists = *isDirectory = *sizeWordA = *sizeWordB = 0;
        *created = {};
        *modified = {};
        *readOnly = *system = *hidden = 0;
        bool found = false;
        // A reference, not a copy, so it shows what the look-up on the next line fills in.
        const CS_AviFindInfo& info = shared.info;
        r = avi_find_path("qmf_avi_IsExistFile", 1984, path, &shared.info, &found);
        // The size is split with the high half in sizeWordA: 0x100000005 bytes give 1 and 5.
        // Everything is copied out before the lock is released.
        if (r == 0 && found) {
            *exists = 1;
            *isDirectory = info.kind == CS_AVI_ENTRY_FOLDER ? 1 : 0;
            *sizeWordA = static_cast<uint32_t>(info.size >> 32);
            *sizeWordB = static_cast<uint32_t>(info.size);
            avi_date_from_find(info.dateTime[kCsAviCreated], created);
            avi_date_from_find(info.dateTime[kCsAviModified], modified);
            *readOnly = info.attributes[0];
            *hidden = info.attributes[1];
            *system = info.attributes[2];
        }
    }
    shared.lock.unlock();
    return r;
}

// Goes through the same shared look-up as the existence queries, so a missing path gives 0 with
// exists 0 and a cleared time, and a folder counts as existing.
uint32_t qmf_avi_GetFileModificationTime(const char* path, uint32_t* exists, qmf_AviPathDateTime* modified) {
    AviFindShared& shared = avi_find_shared();
    shared.lock.lock();
    uint32_t r = 0;
    if (path == nullptr || exists == nullptr || modified == nullptr) {
        r = avi_path_refuse(4167, {avi_path_value(path), avi_path_value(exists), avi_path_value(modified)});
    } else {
        *exists = 0;
        *modified = {};
        bool found = false;
        r = avi_find_path("qmf_avi_GetFileModificationTime", 2128, path, &shared.info, &found);
        if (r == 0 && found) {
            *exists = 1;
            avi_date_from_find(shared.info.dateTime[kCsAviModified], modified);
        }
    }
    shared.lock.unlock();
    return r;
}

// Works on a local array instead of the shared find information, so it needs no lock and can
// return early.
uint32_t qmf_avi_GetMediaRemainInfo(const char* path, uint64_t* wholeSize, uint64_t* remainingSize) {
    if (path == nullptr || wholeSize == nullptr || remainingSize == nullptr)
        return avi_path_refuse(4168, {avi_path_value(path), avi_path_value(wholeSize), avi_path_value(remainingSize)});
    *wholeSize = 0;
    *remainingSize = 0;
    uint64_t values[4] = {};
    uint32_t r = CS_AviFileIf::GetMediaRemainInfo(path, values);
    // Both outputs were cleared beforehand, so a failure leaves them at 0 and not at stale sizes.
    if (r != 0) {
        avi_path_error("qmf_avi_GetMediaRemainInfo", "NG");
        return avi_path_failed(4174, 2215, r, path);
    }
    *wholeSize = values[0];
    *remainingSize = values[1];
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0) {
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[qmf_avi_stdio_cam][%s]:%s = 0x%lX\n", "qmf_avi_GetMediaRemainInfo",
                         "mediaRemainInfo.mediaWholeSize", static_cast<unsigned long>(values[0]));
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[qmf_avi_stdio_cam][%s]:%s = 0x%lX\n", "qmf_avi_GetMediaRemainInfo",
                         "mediaRemainInfo.remainWholeSize", static_cast<unsigned long>(values[1]));
    }
    return 0;
}

// ---- string routines ----------------------------------------------------------------------

char* qmf_avi_StrCpy(char* destination, const char* source) { return CS_AviStdlib::StrCpy(destination, source); }
// Like the copy above, forwards to a static routine without looking up the calling thread's
// registration here.
char* qmf_avi_StrCat(char* destination, const char* source) { return CS_AviStdlib::StrCat(destination, source); }
