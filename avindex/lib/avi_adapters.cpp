// The stdio and memory adapters' registration tables, the path operations on the
// accessor's file interface, and the string routines.
#include <cstring>
#include <new>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/avi_lib.h"
#include "platform/sys/sys.h"

namespace {

// One accessor's registration: its key, its value (the stdio adapter's pending error, or
// the memory adapter's memory manager), the lock the SDK layer holds around a call, and
// the thread holding it.
struct AviRegistration {
    const void* key = nullptr;
    uintptr_t value = 0;
    sys::Mutex lock;
    qmf_AviThreadId owner = 0;
};

struct AviAdapter {
    bool initialised = false;
    uint32_t size = 0;
    uint32_t count = 0;
    AviRegistration* table = nullptr;
    sys::Mutex registration;
};

AviAdapter& avi_stdio_adapter() {
    static AviAdapter* adapter = new AviAdapter;
    return *adapter;
}
AviAdapter& avi_stdlib_adapter() {
    static AviAdapter* adapter = new AviAdapter;
    return *adapter;
}

uint32_t avi_adapter_init(AviAdapter& a, uint32_t size, const char* label) {
    if (a.initialised) return 0;
    void* raw = CS_AviMem::NewArray(sizeof(AviRegistration) * (size == 0 ? 1 : size), label);
    if (raw == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    a.table = static_cast<AviRegistration*>(raw);
    for (uint32_t i = 0; i < size; ++i) new (&a.table[i]) AviRegistration;
    a.size = size;
    a.count = 0;
    a.initialised = true;
    return 0;
}

void avi_adapter_fin(AviAdapter& a) {
    a.initialised = false;
    if (a.table == nullptr) return;
    for (uint32_t i = 0; i < a.size; ++i) a.table[i].~AviRegistration();
    ::operator delete[](static_cast<void*>(a.table));
    a.table = nullptr;
    a.size = 0;
    a.count = 0;
}

void avi_adapter_regist(AviAdapter& a, const void* key, uintptr_t value) {
    if (key == nullptr || !a.initialised) return;
    a.registration.lock();
    bool known = false;
    for (uint32_t i = 0; i < a.size && !known; ++i) known = a.table[i].key == key;
    for (uint32_t i = 0; i < a.size && !known; ++i) {
        if (a.table[i].key != nullptr) continue;
        a.table[i].key = key;
        a.table[i].value = value;
        a.table[i].owner = 0;
        ++a.count;
        break;
    }
    a.registration.unlock();
}

void avi_adapter_unregist(AviAdapter& a, const void* key) {
    if (key == nullptr || !a.initialised) return;
    a.registration.lock();
    for (uint32_t i = 0; i < a.size; ++i) {
        if (a.table[i].key != key) continue;
        a.table[i].owner = 0;
        a.table[i].key = nullptr;
        a.table[i].value = 0;
        --a.count;
        break;
    }
    a.registration.unlock();
}

AviRegistration* avi_adapter_find(AviAdapter& a, const void* key) {
    if (key == nullptr || !a.initialised) return nullptr;
    for (uint32_t i = 0; i < a.size; ++i)
        if (a.table[i].key == key) return &a.table[i];
    return nullptr;
}

void avi_adapter_lock(AviAdapter& a, const void* key, qmf_AviThreadId thread) {
    AviRegistration* r = avi_adapter_find(a, key);
    if (r == nullptr) return;
    r->lock.lock();
    r->owner = thread;
}

void avi_adapter_unlock(AviAdapter& a, const void* key) {
    AviRegistration* r = avi_adapter_find(a, key);
    if (r == nullptr) return;
    r->owner = 0;
    r->lock.unlock();
}

int32_t avi_adapter_index(AviAdapter& a) {
    if (!a.initialised) return -1;
    qmf_AviThreadId self = qmf_avi_GetThreadId();
    for (uint32_t i = 0; i < a.size; ++i)
        if (a.table[i].key != nullptr && a.table[i].owner == self) return static_cast<int32_t>(i);
    return -1;
}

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

uint32_t avi_path_fail(uint32_t code) {
    qmf_avi_PushAviIOError(nullptr, code);
    return code;
}

// The find information of one path; 0 with found false when the path does not exist.
uint32_t avi_find_path(const char* path, CS_AviFindInfo* info, bool* found) {
    *found = false;
    std::memset(info, 0, sizeof *info);
    uint32_t r = CS_AviFileIf::FindFirst(path, info);
    if (r == QMF_AVI_IO_ERR_NOT_FOUND) return 0;
    if (r != 0) return avi_path_fail(r);
    *found = true;
    return 0;
}

}  // namespace

qmf_AviThreadId qmf_avi_GetThreadId() { return reinterpret_cast<qmf_AviThreadId>(&t_aviThreadMark); }

uint32_t qmf_avi_stdio_Init(uint32_t tableSize) {
    return avi_adapter_init(avi_stdio_adapter(), tableSize, "qmf_avi_stdio_cam s_registInfo");
}
uint32_t qmf_avi_stdlib_Init(uint32_t tableSize) {
    return avi_adapter_init(avi_stdlib_adapter(), tableSize, "qmf_avi_stdlib_cam s_registInfo");
}
void qmf_avi_stdio_Fin() { avi_adapter_fin(avi_stdio_adapter()); }
void qmf_avi_stdlib_Fin() { avi_adapter_fin(avi_stdlib_adapter()); }
void qmf_avi_stdio_Regist(const void* accessor) { avi_adapter_regist(avi_stdio_adapter(), accessor, 0); }
void qmf_avi_stdlib_Regist(const void* accessor, void* memoryManager) {
    if (memoryManager == nullptr) return;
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

// ---- path operations ----------------------------------------------------------------------

uint32_t qmf_avi_Mkdir(const char* path) {
    if (path == nullptr) return avi_path_fail(QMF_AVI_IO_ERR_ARGUMENT);
    uint32_t r = CS_AviFileIf::Mkdir(path);
    return r == 0 ? 0 : avi_path_fail(r);
}

uint32_t qmf_avi_DeleteFile(const char* path) {
    if (path == nullptr) return avi_path_fail(QMF_AVI_IO_ERR_ARGUMENT);
    uint32_t r = CS_AviFileIf::Remove(path);
    return r == 0 ? 0 : avi_path_fail(r);
}

uint32_t qmf_avi_Chmod(const char* path, uint32_t attributes) {
    if (path == nullptr) return avi_path_fail(QMF_AVI_IO_ERR_ARGUMENT);
    uint32_t r = CS_AviFileIf::Chmod(path, attributes);
    return r == 0 ? 0 : avi_path_fail(r);
}

uint32_t qmf_avi_ModChmod(const char* path, uint32_t set, uint32_t clear) {
    if (path == nullptr) return avi_path_fail(QMF_AVI_IO_ERR_ARGUMENT);
    CS_AviFindInfo info;
    std::memset(&info, 0, sizeof info);
    uint32_t r = CS_AviFileIf::FindFirst(path, &info);
    if (r != 0) return avi_path_fail(r);
    uint32_t now = (info.attributes[0] ? QMF_AVI_ATTR_READ_ONLY : 0) | (info.attributes[1] ? QMF_AVI_ATTR_HIDDEN : 0) |
                   (info.attributes[2] ? QMF_AVI_ATTR_SYSTEM : 0) | (info.attributes[3] ? QMF_AVI_ATTR_ARCHIVE : 0);
    uint32_t next = 0;
    for (uint32_t bit : {QMF_AVI_ATTR_HIDDEN, QMF_AVI_ATTR_ARCHIVE, QMF_AVI_ATTR_SYSTEM, QMF_AVI_ATTR_READ_ONLY})
        if ((clear & bit) == 0 && ((now | set) & bit) != 0) next |= bit;
    if (next == now) return 0;
    r = CS_AviFileIf::Chmod(path, next);
    return r == 0 ? 0 : avi_path_fail(r);
}

uint32_t qmf_avi_IsExistPath(const char* path, uint32_t* exists, uint32_t* isDirectory) {
    if (path == nullptr || exists == nullptr || isDirectory == nullptr) return avi_path_fail(QMF_AVI_IO_ERR_ARGUMENT);
    *exists = 0;
    *isDirectory = 0;
    CS_AviFindInfo info;
    bool found = false;
    uint32_t r = avi_find_path(path, &info, &found);
    if (r != 0 || !found) return r;
    *exists = 1;
    *isDirectory = info.kind == CS_AVI_ENTRY_FOLDER ? 1 : 0;
    return 0;
}

uint32_t qmf_avi_IsExistFile(const char* path, uint32_t* exists, uint32_t* isDirectory, uint32_t* sizeWordA,
                             uint32_t* sizeWordB, qmf_AviPathDateTime* created, qmf_AviPathDateTime* modified,
                             uint8_t* readOnly, uint8_t* system, uint8_t* hidden) {
    if (path == nullptr || exists == nullptr || isDirectory == nullptr || sizeWordA == nullptr ||
        sizeWordB == nullptr || created == nullptr || modified == nullptr || readOnly == nullptr ||
        system == nullptr || hidden == nullptr)
        return avi_path_fail(QMF_AVI_IO_ERR_ARGUMENT);
    *exists = *isDirectory = *sizeWordA = *sizeWordB = 0;
    *created = {};
    *modified = {};
    *readOnly = *system = *hidden = 0;
    CS_AviFindInfo info;
    bool found = false;
    uint32_t r = avi_find_path(path, &info, &found);
    if (r != 0 || !found) return r;
    *exists = 1;
    *isDirectory = info.kind == CS_AVI_ENTRY_FOLDER ? 1 : 0;
    *sizeWordA = static_cast<uint32_t>(info.size >> 32);
    *sizeWordB = static_cast<uint32_t>(info.size);
    avi_date_from_find(info.dateTime[kCsAviCreated], created);
    avi_date_from_find(info.dateTime[kCsAviModified], modified);
    *readOnly = info.attributes[0];
    *hidden = info.attributes[1];
    *system = info.attributes[2];
    return 0;
}

uint32_t qmf_avi_GetFileModificationTime(const char* path, uint32_t* exists, qmf_AviPathDateTime* modified) {
    if (path == nullptr || exists == nullptr || modified == nullptr) return avi_path_fail(QMF_AVI_IO_ERR_ARGUMENT);
    *exists = 0;
    *modified = {};
    CS_AviFindInfo info;
    bool found = false;
    uint32_t r = avi_find_path(path, &info, &found);
    if (r != 0 || !found) return r;
    *exists = 1;
    avi_date_from_find(info.dateTime[kCsAviModified], modified);
    return 0;
}

uint32_t qmf_avi_GetMediaRemainInfo(const char* path, uint64_t* wholeSize, uint64_t* remainingSize) {
    if (path == nullptr || wholeSize == nullptr || remainingSize == nullptr)
        return avi_path_fail(QMF_AVI_IO_ERR_ARGUMENT);
    *wholeSize = 0;
    *remainingSize = 0;
    uint64_t values[4] = {};
    uint32_t r = CS_AviFileIf::GetMediaRemainInfo(path, values);
    if (r != 0) return avi_path_fail(r);
    *wholeSize = values[0];
    *remainingSize = values[1];
    return 0;
}

// ---- string routines ----------------------------------------------------------------------

char* qmf_avi_StrCpy(char* destination, const char* source) { return std::strcpy(destination, source); }
char* qmf_avi_StrCat(char* destination, const char* source) { return std::strcat(destination, source); }
