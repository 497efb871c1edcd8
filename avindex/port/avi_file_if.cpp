// The file interface: the find over the host sandbox's folders and the files of a medium
// Fsys has mounted, and the counted allocation.
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "avindex/port/avi_port_services.h"
#include "fs/fsys/fsys.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

// What a search keeps in the find record's context: where it is and what it matches.
struct AviFindContext {
    uint32_t magic;
    uint32_t next;  // index of the next entry, in name order
    char pattern[kCsAviNameSize];
    char folder[kCsAviFindContextSize - 8 - kCsAviNameSize];
};
static_assert(sizeof(AviFindContext) == kCsAviFindContextSize);
constexpr uint32_t kAviFindMagic = 0x41564946;  // "AVIF"
constexpr uint32_t kAviDriveFindMagic = 0x41564944;  // "AVID": a search of a mounted medium

sys::Mutex& avi_find_lock() {
    static sys::Mutex* lock = new sys::Mutex;
    return *lock;
}

void avi_date_from_host(time_t t, CS_AviDateTime* out) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    out->timeZone = 0;
    out->year = static_cast<uint16_t>(tm.tm_year + 1900);
    out->month = static_cast<uint8_t>(tm.tm_mon + 1);
    out->day = static_cast<uint8_t>(tm.tm_mday);
    out->hour = static_cast<uint8_t>(tm.tm_hour);
    out->minute = static_cast<uint8_t>(tm.tm_min);
    out->second = static_cast<uint8_t>(tm.tm_sec);
}

// The names in the folder that match, in name order ("." and ".." never).
std::vector<std::string> avi_matches(const AviFindContext& c) {
    std::vector<std::string> names;
    std::string host = sys::host_path(c.folder);
    std::error_code ec;
    if (host.empty()) return names;
    for (std::filesystem::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() < kCsAviNameSize && fnmatch(c.pattern, name.c_str(), FNM_CASEFOLD) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Fills the record with entry c.next of the search and steps on; the context stays.
uint32_t avi_find_step(AviFindContext& c, CS_AviFindInfo* info) {
    std::vector<std::string> names = avi_matches(c);
    while (c.next < names.size()) {
        const std::string& name = names[c.next++];
        std::string path = std::string(c.folder) + "/" + name;
        struct stat st {};
        if (posix::stat(path.c_str(), &st) != 0) continue;  // gone since the listing
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        std::memset(info->name, 0, sizeof info->name);
        std::memcpy(info->name, name.c_str(), name.size());
        info->kind = S_ISDIR(st.st_mode) ? CS_AVI_ENTRY_FOLDER : CS_AVI_ENTRY_FILE;
        std::memset(info->attributes, 0, sizeof info->attributes);
        info->attributes[0] = (st.st_mode & 0200) == 0 ? 1 : 0;  // read-only
        info->moreAttributes = 0;
        info->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        // The host keeps no creation time: both times are the modification time.
        avi_date_from_host(st.st_mtime, &info->dateTime[kCsAviModified]);
        info->dateTime[kCsAviCreated] = info->dateTime[kCsAviModified];
        avi_date_from_host(st.st_atime, &info->dateTime[kCsAviAccessed]);
        return 0;
    }
    return INT_ERCD_NO_MORE_FILES;
}

std::atomic<uint32_t> s_aviReqMemSize{0};
std::atomic<uint32_t> s_aviMemRequests{0};
std::atomic<uint32_t> s_aviMemFailAt{0};

bool avi_mem_request(size_t size) {
    s_aviReqMemSize += static_cast<uint32_t>(size);
    uint32_t n = ++s_aviMemRequests;
    return s_aviMemFailAt == 0 || n != s_aviMemFailAt;
}

}  // namespace

namespace {

bool avi_on_drive(const char* path) {
    return path != nullptr && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':';
}

// An open file: the Fsys handle behind the interface's handle.
// The medium's file system refuses a position past a file's end; the library, as stdio
// does, seeks there and writes (a file made at its size by one byte at its last offset, a
// slot written past the end). Such a position is kept here: a read there finds the end,
// and the next write fills the gap with zero bytes first.
struct AviOpenFile {
    FsysFileHandle handle;
    int64_t pastEnd = -1;  // a position beyond the end, or -1
};

// The library code of an Fsys failure: a name that is not there reads as "not found", a
// full medium as the medium's full code, the rest as the general failure.
uint32_t avi_fsys_result(int32_t r) {
    if (r >= 0) return 0;
    switch (r) {
    case FSYS_ERR_NOT_FOUND:
    case FSYS_ERR_NO_FILE:
    case FSYS_ERR_PATH: return INT_ERCD_NO_MORE_FILES;
    case FSYS_ERR_FULL: return CS_AVI_FILE_ERR_FULL;
    case FSYS_ERR_PARAM: return CS_AVI_FILE_ERR_PARAM;
    default: return CS_AVI_FILE_ERR_GENERAL;
    }
}

// The find record from an Fsys entry, its times but for the context (avi_find_times).
void avi_find_from_fsys(const FsysFind& f, CS_AviFindInfo* info) {
    std::memset(info->name, 0, sizeof info->name);
    std::memcpy(info->name, f.name, std::min(strnlen(f.name, sizeof f.name), sizeof info->name - 1));
    info->kind = (f.attr & ATTR_DIR) != 0 ? CS_AVI_ENTRY_FOLDER : CS_AVI_ENTRY_FILE;
    info->attributes[0] = (f.attr & ATTR_RDONLY) != 0 ? 1 : 0;
    info->attributes[1] = (f.attr & ATTR_HIDDEN) != 0 ? 1 : 0;
    info->attributes[2] = (f.attr & ATTR_SYSTEM) != 0 ? 1 : 0;
    info->attributes[3] = (f.attr & ATTR_ARCH) != 0 ? 1 : 0;
    info->moreAttributes = 0;
    info->size = f.size;
    std::memset(info->dateTime, 0, sizeof info->dateTime);
}

// The operation in progress, for the watchdog: its number (1 after Init, 0 after Fin) and
// its watchdog code while the file system works on it.
uint32_t s_aviFileApiCode = 0;
uint32_t s_aviFileWatchDog = 0;

struct AviFileOp {
    uint32_t number, watchDog;
};
constexpr AviFileOp kAviChmod{2, 0x1001}, kAviClose{3, 0x1002}, kAviFindFirst{6, 0x1005}, kAviFindNext{7, 0x1006},
    kAviGetFileSize{8, 0x1007}, kAviRemainRaw{9, 0x1008}, kAviRemainInfo{10, 0x1008}, kAviMkdir{11, 0x1009},
    kAviOpen{12, 0x100A}, kAviRead{13, 0x100B}, kAviRemove{14, 0x100C}, kAviSeek{15, 0x100D}, kAviStat{16, 0x100E},
    kAviWrite{17, 0x100F};

void avi_op_begin(const AviFileOp& op) {
    s_aviFileApiCode = op.number;
    s_aviFileWatchDog = op.watchDog;
}

// The end of a file-system call: a failure is logged with the operation, its watchdog
// code, the file system's result and the reporting line, then the path's last 20
// characters; the watchdog code goes.
int32_t avi_op_end(const AviFileOp& op, int32_t result, uint32_t line, const char* path = nullptr) {
    if (result < 0) {
        const uint32_t values[4] = {op.number, op.watchDog, static_cast<uint32_t>(result), line};
        CS_AviLog::Log(4189 + op.number, 200, 0, 4, values);
        if (path != nullptr) {
            size_t n = std::strlen(path);
            CS_AviLog::LogText(4189, 200, 0, n > 20 ? path + n - 20 : path);
        }
    }
    s_aviFileWatchDog = 0;
    return result;
}

// A FAT date and time word into the date-time record (no zone: the medium keeps none).
void avi_date_from_fat(uint16_t date, uint16_t time, CS_AviDateTime* out) {
    out->timeZone = 0;
    out->year = static_cast<uint16_t>(1980 + (date >> 9));
    out->month = static_cast<uint8_t>((date >> 5) & 15);
    out->day = static_cast<uint8_t>(date & 31);
    out->hour = static_cast<uint8_t>(time >> 11);
    out->minute = static_cast<uint8_t>((time >> 5) & 63);
    out->second = static_cast<uint8_t>((time & 31) * 2);
}

// Zero bytes from the file's end up to the position kept past it, the file left there.
int32_t avi_fill_to(AviOpenFile* file) {
    if (file->pastEnd < 0) return 0;
    int64_t end = 0;
    int32_t r = Fsys_Seek(file->handle, 0, 2, &end);
    static const uint8_t kZeros[16384] = {};
    while (r >= 0 && end < file->pastEnd) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(sizeof kZeros, file->pastEnd - end));
        r = Fsys_Write(file->handle, kZeros, n);
        if (r >= 0 && r != n) r = FSYS_ERR_FULL;  // the medium took less: the gap stays open
        if (r >= 0) end += n;
    }
    if (r >= 0) file->pastEnd = -1;
    return r < 0 ? r : 0;
}

// The entry's three times as its directory entry keeps them, as Stat gives them.
void avi_find_times(const FsysFileTimes& t, CS_AviFindInfo* info) {
    avi_date_from_fat(t.v[2], t.v[3], &info->dateTime[kCsAviModified]);
    avi_date_from_fat(t.v[0], t.v[1], &info->dateTime[kCsAviCreated]);
    avi_date_from_fat(t.v[4], 0, &info->dateTime[kCsAviAccessed]);
}

// The next entry of a search of a mounted medium: the search is made again and stepped
// over the entries already given, so that no search state of the drive is kept between
// the calls (the medium's other searches may run meanwhile).
uint32_t avi_drive_find_next(AviFindContext& c, CS_AviFindInfo* info) {
    avi_op_begin(kAviFindNext);
    FsysFind found{};
    int32_t r = avi_op_end(kAviFindNext, Fsys_FindFirst(c.folder, ATTR_ALL, &found), __LINE__, c.folder);
    for (uint32_t given = 0; r == 0 && given < c.next; ++given) {
        avi_op_begin(kAviFindNext);
        r = avi_op_end(kAviFindNext, Fsys_FindNext(&found), __LINE__, c.folder);
    }
    if (r < 0) return avi_fsys_result(r);
    if (r != 0) return INT_ERCD_NO_MORE_FILES;
    c.next += 1;
    std::memcpy(info->context, &c, sizeof c);
    avi_find_from_fsys(found, info);
    avi_find_times(found.times, info);
    return 0;
}

}  // namespace

uint32_t CS_AviFileIf::FindFirst(const char* pattern, CS_AviFindInfo* info) {
    if (pattern == nullptr || info == nullptr) return CS_AVI_FILE_ERR_PARAM;
    if (avi_on_drive(pattern)) {
        // The first entry of a mounted medium, folders and hidden files included. A name
        // without wildcards is looked up by its status, which leaves the drive's search
        // state to the searches, and has no next entry; a pattern's search goes on with
        // FindNext, which the context tells the pattern and how many entries were given.
        FsysFind found{};
        std::memset(info->context, 0, sizeof info->context);
        avi_op_begin(kAviFindFirst);
        if (std::strpbrk(pattern, "*?") == nullptr) {
            FsysStat st{};
            int32_t r = avi_op_end(kAviFindFirst, Fsys_Stat(pattern, &st), __LINE__, pattern);
            if (r < 0) return avi_fsys_result(r);
            const char* name = std::strrchr(pattern, '\\');
            const char* slash = std::strrchr(pattern, '/');
            if (name == nullptr || (slash != nullptr && slash > name)) name = slash;
            name = name != nullptr ? name + 1 : pattern + 2;
            std::memcpy(found.name, name, std::min(std::strlen(name), sizeof found.name - 1));
            found.size = st.size;
            found.attr = st.attr;
            found.times = st.times;
        } else {
            int32_t r = avi_op_end(kAviFindFirst, Fsys_FindFirst(pattern, ATTR_ALL, &found), __LINE__, pattern);
            if (r < 0) return avi_fsys_result(r);
            if (r != 0) return INT_ERCD_NO_MORE_FILES;  // 2: nothing matches
            AviFindContext c{};
            if (std::strlen(pattern) < sizeof c.folder) {
                c.magic = kAviDriveFindMagic;
                c.next = 1;
                std::memcpy(c.folder, pattern, std::strlen(pattern));
                std::memcpy(info->context, &c, sizeof c);
            }
        }
        avi_find_from_fsys(found, info);
        avi_find_times(found.times, info);
        return 0;
    }
    std::string path(pattern);
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    AviFindContext c{};
    if (folder.size() >= sizeof c.folder || last.size() >= sizeof c.pattern || last.empty())
        return CS_AVI_FILE_ERR_PARAM;
    c.magic = kAviFindMagic;
    std::memcpy(c.folder, folder.c_str(), folder.size());
    std::memcpy(c.pattern, last.c_str(), last.size());
    avi_find_lock().lock();
    uint32_t r = avi_find_step(c, info);
    std::memcpy(info->context, &c, sizeof c);
    avi_find_lock().unlock();
    return r;
}

uint32_t CS_AviFileIf::FindNext(CS_AviFindInfo* info) {
    s_aviFileApiCode = kAviFindNext.number;
    if (info == nullptr) return CS_AVI_FILE_ERR_PARAM;
    AviFindContext c;
    std::memcpy(&c, info->context, sizeof c);
    if (c.magic == kAviDriveFindMagic) {
        c.folder[sizeof c.folder - 1] = 0;
        return avi_drive_find_next(c, info);
    }
    // A record no FindFirst filled, or a damaged one, ends the search.
    if (c.magic != kAviFindMagic) return INT_ERCD_NO_MORE_FILES;
    c.folder[sizeof c.folder - 1] = 0;
    c.pattern[sizeof c.pattern - 1] = 0;
    avi_find_lock().lock();
    uint32_t r = avi_find_step(c, info);
    std::memcpy(info->context, &c, sizeof c);
    avi_find_lock().unlock();
    return r;
}

uint32_t CS_AviFileIf::CalendarTimeToDateTime(int64_t secondsSince1970, CS_AviDateTime* out) {
    if (out == nullptr) return CS_AVI_FILE_ERR_PARAM;
    avi_date_from_host(static_cast<time_t>(secondsSince1970), out);
    return 0;
}

// ---- the files of a mounted medium (Fsys) ------------------------------------------------
// A path with a drive letter ("A:\\AVF_INFO\\PRV00001.BIN") names a file of a medium that
// Fsys has mounted; every other path is a folder of the host sandbox, which only the find
// serves (the other operations answer the internal failure there, as does open mode 4).


uint32_t CS_AviFileIf::Init() {
    s_aviFileApiCode = 1;
    s_aviFileWatchDog = 0;
    avi_find_lock();
    return 0;
}

uint32_t CS_AviFileIf::Fin() {
    s_aviFileApiCode = 0;
    s_aviFileWatchDog = 0;
    return 0;
}

void CS_AviFileIf::PrintStatus() {
    std::printf("s_apiCode  = 0x%04X\n", static_cast<unsigned>(s_aviFileApiCode));
    std::printf("s_watchDog = 0x%04X\n", static_cast<unsigned>(s_aviFileWatchDog));
}

uint32_t CS_AviFileIf::Open(const char* path, uint32_t mode, void** handle) {
    s_aviFileApiCode = kAviOpen.number;
    if (handle == nullptr) return CS_AVI_FILE_ERR_PARAM;
    *handle = nullptr;
    uint32_t flags = 0;
    switch (mode) {
    case 0: flags = FSYS_OPEN_READ | FSYS_OPEN_DISP(0); break;                    // read
    case 2: flags = FSYS_OPEN_READ | FSYS_OPEN_WRITE | FSYS_OPEN_DISP(0); break;  // existing, kept whole
    case 3: flags = FSYS_OPEN_READ | FSYS_OPEN_WRITE | FSYS_OPEN_DISP(3); break;  // created or emptied
    case 4: return INT_ERCD_INTERNAL;
    default: return CS_AVI_FILE_ERR_PARAM;
    }
    if (!avi_on_drive(path)) return INT_ERCD_INTERNAL;
    AviOpenFile* file = new (std::nothrow) AviOpenFile{};
    if (file == nullptr) return CS_AVI_FILE_ERR_GENERAL;
    avi_op_begin(kAviOpen);
    int32_t r = avi_op_end(kAviOpen, Fsys_Open(path, &file->handle, flags), __LINE__, path);
    if (r < 0) {
        delete file;
        return avi_fsys_result(r);
    }
    *handle = file;
    return 0;
}

uint32_t CS_AviFileIf::Close(void* handle, uint32_t force) {
    AviOpenFile* file = static_cast<AviOpenFile*>(handle);
    if (file == nullptr) return CS_AVI_FILE_ERR_PARAM;
    avi_op_begin(kAviClose);
    uint32_t r = avi_fsys_result(avi_op_end(kAviClose, Fsys_Close(file->handle), __LINE__));
    // Compelled, the handle goes whatever the file system answered.
    if (r == 0 || force != 0) delete file;
    return r;
}

uint32_t CS_AviFileIf::CloseNoForce(void* handle) { return Close(handle, 0); }

uint32_t CS_AviFileIf::Read(void* handle, void* buffer, uint32_t size, uint32_t* count) {
    if (count != nullptr) *count = 0;
    AviOpenFile* file = static_cast<AviOpenFile*>(handle);
    if (file == nullptr || count == nullptr || (buffer == nullptr && size != 0) || size > 0x7FFFFFFFu)
        return CS_AVI_FILE_ERR_PARAM;
    if (file->pastEnd >= 0) return size != 0 ? CS_AVI_FILE_ERR_EOF : 0;
    avi_op_begin(kAviRead);
    int32_t r = avi_op_end(kAviRead, Fsys_Read(file->handle, buffer, static_cast<int32_t>(size)), __LINE__);
    if (r < 0) return avi_fsys_result(r);
    *count = static_cast<uint32_t>(r);
    return r == 0 && size != 0 ? CS_AVI_FILE_ERR_EOF : 0;
}

uint32_t CS_AviFileIf::Write(void* handle, const void* buffer, uint32_t size, uint32_t* count) {
    if (count != nullptr) *count = 0;
    AviOpenFile* file = static_cast<AviOpenFile*>(handle);
    if (file == nullptr || count == nullptr || (buffer == nullptr && size != 0) || size > 0x7FFFFFFFu)
        return CS_AVI_FILE_ERR_PARAM;
    avi_op_begin(kAviWrite);
    int32_t r = avi_fill_to(file);
    if (r >= 0) r = Fsys_Write(file->handle, buffer, static_cast<int32_t>(size));
    r = avi_op_end(kAviWrite, r, __LINE__);
    if (r < 0) return avi_fsys_result(r);
    *count = static_cast<uint32_t>(r);
    return 0;
}

uint32_t CS_AviFileIf::Seek(void* handle, int64_t offset, uint32_t origin, uint64_t* position) {
    s_aviFileApiCode = kAviSeek.number;
    if (origin > 2) return CS_AVI_FILE_ERR_PARAM;
    AviOpenFile* file = static_cast<AviOpenFile*>(handle);
    if (file == nullptr) return CS_AVI_FILE_ERR_PARAM;
    // From a position past the end, a move from the current position is one from the start.
    if (origin == 1 && file->pastEnd >= 0) {
        if (offset > 0 && file->pastEnd > INT64_MAX - offset) return CS_AVI_FILE_ERR_PARAM;
        offset += file->pastEnd;
        origin = 0;
    }
    int64_t at = 0;
    avi_op_begin(kAviSeek);
    int32_t r = Fsys_Seek(file->handle, offset, static_cast<int32_t>(origin), &at);
    bool past = false;
    if (r == FSYS_ERR_SEEK && origin != 1) {
        int64_t here = 0, end = 0;
        int32_t e = Fsys_Seek(file->handle, 0, 1, &here);
        if (e >= 0) e = Fsys_Seek(file->handle, 0, 2, &end);
        const int64_t base = origin == 0 ? 0 : end;
        if (e >= 0 && offset > 0 && base <= INT64_MAX - offset && base + offset > end) {
            at = base + offset;
            past = true;
            r = 0;
        } else if (e >= 0) {
            Fsys_Seek(file->handle, here, 0, &here);
        }
    }
    r = avi_op_end(kAviSeek, r, __LINE__);
    if (r < 0) return avi_fsys_result(r);
    file->pastEnd = past ? at : -1;
    if (position != nullptr) *position = static_cast<uint64_t>(at);
    return 0;
}

uint32_t CS_AviFileIf::GetFileSize(void* handle, uint64_t* size) {
    s_aviFileApiCode = kAviGetFileSize.number;
    AviOpenFile* file = static_cast<AviOpenFile*>(handle);
    if (file == nullptr || size == nullptr) return CS_AVI_FILE_ERR_PARAM;
    // The end's position, and back to where the file was.
    int64_t here = 0, end = 0, back = 0;
    avi_op_begin(kAviGetFileSize);
    int32_t r = Fsys_Seek(file->handle, 0, 1, &here);
    if (r >= 0) r = Fsys_Seek(file->handle, 0, 2, &end);
    if (r >= 0) r = Fsys_Seek(file->handle, here, 0, &back);
    r = avi_op_end(kAviGetFileSize, r, __LINE__);
    if (r < 0) return avi_fsys_result(r);
    *size = static_cast<uint64_t>(end);
    return 0;
}

uint32_t CS_AviFileIf::Stat(const char* path, CS_AviFileStat* stat) {
    s_aviFileApiCode = kAviStat.number;
    if (stat == nullptr) return CS_AVI_FILE_ERR_PARAM;
    if (!avi_on_drive(path)) return INT_ERCD_INTERNAL;
    FsysStat st{};
    avi_op_begin(kAviStat);
    int32_t r = avi_op_end(kAviStat, Fsys_Stat(path, &st), __LINE__, path);
    // The record is converted whatever the answer.
    stat->kind = (st.attr & ATTR_DIR) != 0 ? CS_AVI_ENTRY_FOLDER : CS_AVI_ENTRY_FILE;
    stat->attributes[0] = (st.attr & ATTR_RDONLY) != 0 ? 1 : 0;
    stat->attributes[1] = (st.attr & ATTR_HIDDEN) != 0 ? 1 : 0;
    stat->attributes[2] = (st.attr & ATTR_SYSTEM) != 0 ? 1 : 0;
    stat->attributes[3] = (st.attr & ATTR_ARCH) != 0 ? 1 : 0;
    stat->moreAttributes = 0;
    stat->size = st.size;
    avi_date_from_fat(st.times.v[2], st.times.v[3], &stat->dateTime[kCsAviModified]);
    avi_date_from_fat(st.times.v[0], st.times.v[1], &stat->dateTime[kCsAviCreated]);
    avi_date_from_fat(st.times.v[4], 0, &stat->dateTime[kCsAviAccessed]);
    return avi_fsys_result(r);
}

uint32_t CS_AviFileIf::Remove(const char* path) {
    s_aviFileApiCode = kAviRemove.number;
    if (!avi_on_drive(path)) return INT_ERCD_INTERNAL;
    avi_op_begin(kAviRemove);
    return avi_fsys_result(avi_op_end(kAviRemove, Fsys_Remove(path), __LINE__, path));
}

uint32_t CS_AviFileIf::Mkdir(const char* path) {
    s_aviFileApiCode = kAviMkdir.number;
    if (!avi_on_drive(path)) return INT_ERCD_INTERNAL;
    avi_op_begin(kAviMkdir);
    return avi_fsys_result(avi_op_end(kAviMkdir, Fsys_Mkdir(path), __LINE__, path));
}

uint32_t CS_AviFileIf::Chmod(const char* path, uint32_t attributes) {
    s_aviFileApiCode = kAviChmod.number;
    if (!avi_on_drive(path)) return INT_ERCD_INTERNAL;
    // Read-only, hidden, system and archive (0x27) are kept; the other bits are not attributes.
    uint8_t attr = static_cast<uint8_t>(attributes & (ATTR_RDONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCH));
    avi_op_begin(kAviChmod);
    return avi_fsys_result(avi_op_end(kAviChmod, Fsys_Chmod(path, attr), __LINE__, path));
}

uint32_t CS_AviFileIf::GetMediaRemainRaw(const char* path, uint32_t values[4]) {
    s_aviFileApiCode = kAviRemainRaw.number;
    if (values == nullptr) return CS_AVI_FILE_ERR_PARAM;
    if (!avi_on_drive(path)) return INT_ERCD_INTERNAL;
    FsysDevInfo info{};
    avi_op_begin(kAviRemainRaw);
    int32_t r = avi_op_end(kAviRemainRaw, Fsys_GetFreeSpace(path[0], &info), __LINE__, path);
    if (r < 0) return avi_fsys_result(r);
    // The byte figures of GetMediaRemainInfo in whole megabytes.
    uint64_t cluster = uint64_t(info.bytes_per_sector) * info.sectors_per_cluster;
    values[0] = static_cast<uint32_t>(cluster * info.total_clusters >> 20);
    values[1] = static_cast<uint32_t>(cluster * info.free_clusters >> 20);
    values[2] = static_cast<uint32_t>(cluster * info.free_block_clusters >> 20);
    values[3] = static_cast<uint32_t>(cluster >> 20);
    return 0;
}

uint32_t CS_AviFileIf::GetMediaRemainInfo(const char* path, uint64_t values[4]) {
    s_aviFileApiCode = kAviRemainInfo.number;
    if (values == nullptr) return CS_AVI_FILE_ERR_PARAM;
    if (!avi_on_drive(path)) return INT_ERCD_INTERNAL;
    FsysDevInfo info{};
    avi_op_begin(kAviRemainInfo);
    int32_t r = avi_op_end(kAviRemainInfo, Fsys_GetFreeSpace(path[0], &info), __LINE__, path);
    if (r < 0) return avi_fsys_result(r);
    // Bytes: the whole volume, free, free in wholly free erase blocks, one cluster.
    uint64_t cluster = uint64_t(info.bytes_per_sector) * info.sectors_per_cluster;
    values[0] = cluster * info.total_clusters;
    values[1] = cluster * info.free_clusters;
    values[2] = cluster * info.free_block_clusters;
    values[3] = cluster;
    return 0;
}

// ---- counted allocation -----------------------------------------------------------------

void* CS_AviMem::New(size_t size, const char*) {
    return avi_mem_request(size) ? ::operator new(size, std::nothrow) : nullptr;
}

void* CS_AviMem::NewArray(size_t size, const char*) {
    return avi_mem_request(size) ? ::operator new[](size, std::nothrow) : nullptr;
}

uint32_t CS_AviMem::GetReqMemSize() { return s_aviReqMemSize; }

void CS_AviMem::FailNth(uint32_t n) { s_aviMemFailAt = n == 0 ? 0 : s_aviMemRequests + n; }

// ---- the accessor -----------------------------------------------------------------------

