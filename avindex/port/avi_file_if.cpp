// The file interface: every operation on a medium's files goes to the media core's file
// layer the program start installed (MprFileIf in the camera), with the operation's number
// and watchdog code, a failure's log records and the media core's result converted by the
// conversion table; the find over the host sandbox's folders for paths no layer serves; and
// the counted allocation.
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "avindex/port/avi_port_services.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

// What a search keeps in the find record's context: where it is and what it matches.
struct AviFindContext {
    uint32_t magic;
    uint32_t next;    // index of the next entry, in name order
    uint32_t search;  // the search's listing in the table below (0: none)
    char pattern[kCsAviNameSize];
    char folder[kCsAviFindContextSize - 12 - kCsAviNameSize];
};
static_assert(sizeof(AviFindContext) == kCsAviFindContextSize);
constexpr uint32_t kAviFindMagic = 0x41564946;  // "AVIF"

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

// The folder is read once a search: its first call lists the matching names into one of a
// few slots, which the next calls step through. A search whose slot was taken by later
// searches (or a record copied from elsewhere) lists the folder again.
struct AviListing {
    uint32_t search = 0;
    std::string folder, pattern;
    std::vector<std::string> names;
};
constexpr size_t kAviListings = 8;
AviListing s_listings[kAviListings];
uint32_t s_lastSearch = 0;

// The search's names, listed now when its slot no longer holds them. Under avi_find_lock.
const std::vector<std::string>& avi_listing(AviFindContext& c) {
    for (AviListing& l : s_listings)
        if (c.search != 0 && l.search == c.search && l.folder == c.folder && l.pattern == c.pattern) return l.names;
    AviListing* slot = &s_listings[0];
    for (AviListing& l : s_listings)
        if (l.search < slot->search) slot = &l;  // the oldest, or a free one
    if (++s_lastSearch == 0) s_lastSearch = 1;
    slot->search = c.search = s_lastSearch;
    slot->folder = c.folder;
    slot->pattern = c.pattern;
    slot->names = avi_matches(c);
    return slot->names;
}

void avi_listing_done(const AviFindContext& c) {
    for (AviListing& l : s_listings)
        if (c.search != 0 && l.search == c.search) l = AviListing{};
}

// Fills the record with entry c.next of the search and steps on; the context stays.
uint32_t avi_find_step(AviFindContext& c, CS_AviFindInfo* info) {
    const std::vector<std::string>& names = avi_listing(c);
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
    avi_listing_done(c);
    return INT_ERCD_NO_MORE_FILES;
}

uint32_t avi_host_find_first(const char* pattern, CS_AviFindInfo* info);
uint32_t avi_host_find_next(CS_AviFindInfo* info);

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

// ---- the media core's file layer ---------------------------------------------------------

const CS_AviFileLayer* s_aviFileLayer = nullptr;

// The operation in progress, for the watchdog: its number (1 after Init, 0 after Fin) and
// its watchdog code while the media core works on it. Plain words: with concurrent calls
// they show the most recent operation.
uint32_t s_apiCode = 0;
uint32_t s_watchDog = 0;

// Serialises the finds, which share the media core's find record.
sys::Mutex& avi_media_find_lock() {
    static sys::Mutex* lock = new sys::Mutex;
    return *lock;
}
bool s_bLockFindInfo = false;
CS_AviMprFindInfo s_mprFindInfo;

struct AviFileOp {
    uint32_t number, watchDog;
};
constexpr AviFileOp kAviChmod{2, 0x1001}, kAviClose{3, 0x1002}, kAviFindFirst{6, 0x1005}, kAviFindNext{7, 0x1006},
    kAviGetFileSize{8, 0x1007}, kAviRemainRaw{9, 0x1008}, kAviRemainInfo{10, 0x1008}, kAviMkdir{11, 0x1009},
    kAviOpen{12, 0x100A}, kAviRead{13, 0x100B}, kAviRemove{14, 0x100C}, kAviSeek{15, 0x100D}, kAviStat{16, 0x100E},
    kAviWrite{17, 0x100F};
constexpr uint32_t kAviFileRecordBase = 4189;  // + the operation's number; 4189 the path's text
constexpr uint32_t kAviFileLogId = 200;
constexpr size_t kAviPathTail = 20;
constexpr uint32_t kMprInvalidParam = 5;  // the media core's invalid parameter
constexpr uint64_t kAviMegabyte = 1048576;

// One call of the media core: the operation's number and watchdog code while it runs; a
// failure written as a value group {number, watchdog code, result, line} and, for a path,
// the path's last 20 characters; the result converted into a library code.
template <typename Call>
uint32_t avi_media_call(const AviFileOp& op, uint32_t line, const char* path, Call call) {
    s_apiCode = op.number;
    s_watchDog = op.watchDog;
    const uint32_t result = call();
    if (result != 0) {
        const uint32_t values[4] = {op.number, op.watchDog, result, line};
        CS_AviLog::Log(kAviFileRecordBase + op.number, kAviFileLogId, 0, 4, values);
        if (path != nullptr) {
            const size_t n = std::strlen(path);
            CS_AviLog::LogText(kAviFileRecordBase, kAviFileLogId, 0, n > kAviPathTail ? path + n - kAviPathTail : path);
        }
    }
    s_watchDog = 0;
    return CS_AviFileErrToLibErr(result);
}

// An open file: the media core's handle behind the interface's handle. The media core's file
// system refuses a position past a file's end; the library, as stdio does, seeks there and
// writes (a file made at its size by one byte at its last offset, a slot written past the
// end). Such a position is kept here: a read there finds the end, and the next write fills
// the gap with zero bytes first.
struct AviOpenFile {
    uint32_t handle;
    uint64_t pastEnd;
    bool isPastEnd;
};

// The date-time records: the media core's bytes are the AV-index record's nine.
void avi_date_from_media(const CS_AviMprDateTime& in, CS_AviDateTime* out) {
    const uint8_t* b = in.bytes;
    std::memcpy(&out->timeZone, b, 2);
    std::memcpy(&out->year, b + 2, 2);
    out->month = b[4];
    out->day = b[5];
    out->hour = b[6];
    out->minute = b[7];
    out->second = b[8];
}
void avi_date_to_media(const CS_AviDateTime& in, CS_AviMprDateTime* out) {
    uint8_t* b = out->bytes;
    std::memset(b, 0, sizeof out->bytes);
    std::memcpy(b, &in.timeZone, 2);
    std::memcpy(b + 2, &in.year, 2);
    b[4] = in.month;
    b[5] = in.day;
    b[6] = in.hour;
    b[7] = in.minute;
    b[8] = in.second;
}

// The attributes: the AV index keeps read-only, hidden, system, archive and one more (the
// media core's "not relocatable"); the media core hidden, not relocatable, archive, system,
// read-only.
constexpr int kMprHidden = 0, kMprNotRelocatable = 1, kMprArchive = 2, kMprSystem = 3, kMprReadOnly = 4;
void avi_attributes_from_media(const uint8_t in[5], uint8_t out[4], uint8_t* more) {
    out[0] = in[kMprReadOnly];
    out[1] = in[kMprHidden];
    out[2] = in[kMprSystem];
    out[3] = in[kMprArchive];
    *more = in[kMprNotRelocatable];
}
void avi_attributes_to_media(const uint8_t in[4], uint8_t more, uint8_t out[5]) {
    out[kMprReadOnly] = in[0];
    out[kMprHidden] = in[1];
    out[kMprSystem] = in[2];
    out[kMprArchive] = in[3];
    out[kMprNotRelocatable] = more;
}

// The entry kind is carried only for a file (0) or a folder (1).
void avi_kind_from_media(uint32_t isDirectory, uint32_t* kind) {
    if (isDirectory == CS_AVI_ENTRY_FILE || isDirectory == CS_AVI_ENTRY_FOLDER) *kind = isDirectory;
}

// A media search's context in the find record: the media core's search state, then a check
// word over the state and the medium's prefix (in the record's trailing bytes), keyed by the
// process, so that a record whose context was overwritten since is refused before the media
// core would read it (its state holds the file system's own pointers).
constexpr size_t kAviMediaStateSize = kCsAviFindContextSize - sizeof(uint64_t);
static_assert(sizeof(CS_AviFindInfo::trailer) == sizeof(CS_AviMprFindInfo::prefix), "the prefix rides in the trailer");

uint64_t avi_context_check(const CS_AviFindInfo& info) {
    static const uint64_t salt = [] {
        std::random_device device;
        return (uint64_t{device()} << 32) ^ device() ^ 0x9E3779B97F4A7C15ull;
    }();
    uint64_t h = 0xCBF29CE484222325ull ^ salt;  // FNV-1a over the state and the prefix
    auto mix = [&h](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    };
    mix(info.context, kAviMediaStateSize);
    mix(info.trailer, sizeof info.trailer);
    return h ^ salt;
}

void avi_find_from_media(const CS_AviMprFindInfo& in, CS_AviFindInfo* out) {
    std::memcpy(out->name, in.name, sizeof out->name);
    out->name[sizeof out->name - 1] = '\0';
    avi_kind_from_media(in.isDirectory, &out->kind);
    avi_attributes_from_media(in.attribute, out->attributes, &out->moreAttributes);
    out->size = in.size;
    avi_date_from_media(in.modification, &out->dateTime[kCsAviModified]);
    avi_date_from_media(in.creation, &out->dateTime[kCsAviCreated]);
    avi_date_from_media(in.access, &out->dateTime[kCsAviAccessed]);
    std::memcpy(out->context, in.context, kAviMediaStateSize);
    std::memcpy(out->trailer, in.prefix, sizeof out->trailer);
    const uint64_t check = avi_context_check(*out);
    std::memcpy(out->context + kAviMediaStateSize, &check, sizeof check);
}

void avi_find_to_media(const CS_AviFindInfo& in, CS_AviMprFindInfo* out) {
    std::memcpy(out->name, in.name, sizeof out->name);
    out->isDirectory = in.kind;
    avi_attributes_to_media(in.attributes, in.moreAttributes, out->attribute);
    out->size = in.size;
    avi_date_to_media(in.dateTime[kCsAviModified], &out->modification);
    avi_date_to_media(in.dateTime[kCsAviCreated], &out->creation);
    avi_date_to_media(in.dateTime[kCsAviAccessed], &out->access);
    std::memset(out->context, 0, sizeof out->context);
    std::memcpy(out->context, in.context, kAviMediaStateSize);
    std::memcpy(out->prefix, in.trailer, sizeof out->prefix);
}

bool avi_media_context_intact(const CS_AviFindInfo& info) {
    uint64_t check = 0;
    std::memcpy(&check, info.context + kAviMediaStateSize, sizeof check);
    return check == avi_context_check(info);
}

// A host search's context carries this mark first.
bool avi_host_search(const CS_AviFindInfo& info);

}  // namespace

void CS_AviFileIf::SetFileLayer(const CS_AviFileLayer* layer) { s_aviFileLayer = layer; }
const CS_AviFileLayer* CS_AviFileIf::GetFileLayer() { return s_aviFileLayer; }

bool CS_AviFileIf::IsMediumPath(const char* path) {
    const CS_AviFileLayer* layer = s_aviFileLayer;
    return layer != nullptr && path != nullptr && layer->Serves(path);
}

uint32_t CS_AviFileIf::Init() {
    s_apiCode = 1;
    s_watchDog = 0;
    if (!s_bLockFindInfo) {
        avi_media_find_lock();
        s_bLockFindInfo = true;
    }
    return 0;
}

uint32_t CS_AviFileIf::Fin() {
    s_apiCode = 0;
    s_watchDog = 0;
    return 0;
}

uint32_t CS_AviFileIf::GetApiCode() { return s_apiCode; }
uint32_t CS_AviFileIf::GetWatchDog() { return s_watchDog; }

void CS_AviFileIf::PrintStatus() {
    std::printf("s_apiCode  = 0x%04X\n", static_cast<unsigned>(s_apiCode));
    std::printf("s_watchDog = 0x%04X\n", static_cast<unsigned>(s_watchDog));
}

uint32_t CS_AviFileIf::Open(const char* path, uint32_t mode, void** handle) {
    s_apiCode = kAviOpen.number;
    if (handle == nullptr) return CS_AVI_FILE_ERR_PARAM;
    *handle = nullptr;  // the handle is the caller's only on success
    if (mode != 0 && mode != 2 && mode != 3 && mode != 4) return CS_AVI_FILE_ERR_PARAM;
    if (!IsMediumPath(path)) return INT_ERCD_INTERNAL;
    const CS_AviFileLayer* layer = s_aviFileLayer;
    AviOpenFile* file = new (std::nothrow) AviOpenFile{};
    if (file == nullptr) return CS_AviFileErrToLibErr(kMprInvalidParam);
    uint32_t r = avi_media_call(kAviOpen, __LINE__, path, [&] { return layer->Open(path, mode, &file->handle); });
    if (r != 0) {
        delete file;
        return r;
    }
    *handle = file;
    return 0;
}

uint32_t CS_AviFileIf::Close(void* handle, uint32_t force) {
    s_apiCode = kAviClose.number;
    AviOpenFile* file = static_cast<AviOpenFile*>(handle);
    const CS_AviFileLayer* layer = s_aviFileLayer;
    if (file == nullptr || layer == nullptr) return CS_AVI_FILE_ERR_PARAM;
    uint32_t r = avi_media_call(kAviClose, __LINE__, nullptr, [&] { return layer->Close(file->handle, force); });
    // Compelled, the handle goes whatever the media core answered.
    if (r == 0 || force != 0) delete file;
    return r;
}

uint32_t CS_AviFileIf::CloseNoForce(void* handle) { return Close(handle, 0); }

uint32_t CS_AviFileIf::Read(void* handle, void* buffer, uint32_t size, uint32_t* count) {
    s_apiCode = kAviRead.number;
    if (count != nullptr) *count = 0;
    AviOpenFile* file = static_cast<AviOpenFile*>(handle);
    const CS_AviFileLayer* layer = s_aviFileLayer;
    if (file == nullptr || layer == nullptr || count == nullptr || (buffer == nullptr && size != 0))
        return CS_AVI_FILE_ERR_PARAM;
    if (file->isPastEnd) return size != 0 ? CS_AVI_FILE_ERR_EOF : 0;
    uint32_t done = 0;
    uint32_t r = avi_media_call(kAviRead, __LINE__, nullptr, [&] { return layer->Read(file->handle, buffer, size, &done); });
    *count = done;
    return r;
}

namespace {

// Zero bytes from the file's end up to the position kept past it, the file left there.
uint32_t avi_fill_gap(const CS_AviFileLayer* layer, AviOpenFile* file) {
    if (!file->isPastEnd) return 0;
    uint64_t end = 0;
    uint32_t r = avi_media_call(kAviWrite, __LINE__, nullptr, [&] { return layer->Seek(file->handle, 0, 2, &end); });
    static const uint8_t kZeros[16384] = {};
    while (r == 0 && end < file->pastEnd) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(sizeof kZeros, file->pastEnd - end));
        uint32_t done = 0;
        r = avi_media_call(kAviWrite, __LINE__, nullptr, [&] { return layer->Write(file->handle, kZeros, n, &done); });
        if (r == 0 && done != n) r = CS_AVI_FILE_ERR_FULL;  // the medium took less: the gap stays open
        if (r == 0) end += n;
    }
    if (r == 0) file->isPastEnd = false;
    return r;
}

}  // namespace

uint32_t CS_AviFileIf::Write(void* handle, const void* buffer, uint32_t size, uint32_t* count) {
    s_apiCode = kAviWrite.number;
    if (count != nullptr) *count = 0;
    AviOpenFile* file = static_cast<AviOpenFile*>(handle);
    const CS_AviFileLayer* layer = s_aviFileLayer;
    if (file == nullptr || layer == nullptr || count == nullptr || (buffer == nullptr && size != 0))
        return CS_AVI_FILE_ERR_PARAM;
    uint32_t r = avi_fill_gap(layer, file);
    if (r != 0) return r;
    uint32_t done = 0;
    r = avi_media_call(kAviWrite, __LINE__, nullptr, [&] { return layer->Write(file->handle, buffer, size, &done); });
    *count = done;
    return r;
}

uint32_t CS_AviFileIf::Seek(void* handle, int64_t offset, uint32_t origin, uint64_t* position) {
    s_apiCode = kAviSeek.number;
    if (origin > 2) return CS_AVI_FILE_ERR_PARAM;
    AviOpenFile* file = static_cast<AviOpenFile*>(handle);
    const CS_AviFileLayer* layer = s_aviFileLayer;
    if (file == nullptr || layer == nullptr) return CS_AVI_FILE_ERR_PARAM;
    // The target from the start, then the media core is moved there or, past the end, to the
    // end (the position beyond is kept here).
    uint64_t base = 0, end = 0;
    uint32_t r = avi_media_call(kAviSeek, __LINE__, nullptr, [&] { return layer->GetFileSize(file->handle, &end); });
    if (r == 0 && origin == 1) {
        if (file->isPastEnd) base = file->pastEnd;
        else r = avi_media_call(kAviSeek, __LINE__, nullptr, [&] { return layer->Seek(file->handle, 0, 1, &base); });
    }
    if (origin == 2) base = end;
    if (r != 0) return r;
    if ((offset < 0 && static_cast<uint64_t>(-(offset + 1)) >= base) ||
        (offset > 0 && base > static_cast<uint64_t>(INT64_MAX) - static_cast<uint64_t>(offset)))
        return CS_AVI_FILE_ERR_PARAM;
    const uint64_t target = offset < 0 ? base - static_cast<uint64_t>(-(offset + 1)) - 1 : base + static_cast<uint64_t>(offset);
    uint64_t at = 0;
    const int64_t to = static_cast<int64_t>(std::min(target, end));
    r = avi_media_call(kAviSeek, __LINE__, nullptr, [&] { return layer->Seek(file->handle, to, 0, &at); });
    if (r != 0) return r;
    file->isPastEnd = target > end;
    file->pastEnd = file->isPastEnd ? target : 0;
    if (position != nullptr) *position = target;
    return 0;
}

uint32_t CS_AviFileIf::GetFileSize(void* handle, uint64_t* size) {
    s_apiCode = kAviGetFileSize.number;
    AviOpenFile* file = static_cast<AviOpenFile*>(handle);
    const CS_AviFileLayer* layer = s_aviFileLayer;
    if (file == nullptr || layer == nullptr || size == nullptr) return CS_AVI_FILE_ERR_PARAM;
    return avi_media_call(kAviGetFileSize, __LINE__, nullptr, [&] { return layer->GetFileSize(file->handle, size); });
}

uint32_t CS_AviFileIf::Stat(const char* path, CS_AviFileStat* stat) {
    s_apiCode = kAviStat.number;
    if (stat == nullptr) return CS_AVI_FILE_ERR_PARAM;
    if (!IsMediumPath(path)) return INT_ERCD_INTERNAL;
    const CS_AviFileLayer* layer = s_aviFileLayer;
    CS_AviMprStat st{};
    uint32_t r = avi_media_call(kAviStat, __LINE__, path, [&] { return layer->Stat(path, &st); });
    // The record is converted whatever the answer.
    avi_kind_from_media(st.isDirectory, &stat->kind);
    avi_attributes_from_media(st.attribute, stat->attributes, &stat->moreAttributes);
    stat->size = st.size;
    avi_date_from_media(st.modification, &stat->dateTime[kCsAviModified]);
    avi_date_from_media(st.creation, &stat->dateTime[kCsAviCreated]);
    avi_date_from_media(st.access, &stat->dateTime[kCsAviAccessed]);
    return r;
}

uint32_t CS_AviFileIf::Remove(const char* path) {
    s_apiCode = kAviRemove.number;
    if (!IsMediumPath(path)) return INT_ERCD_INTERNAL;
    const CS_AviFileLayer* layer = s_aviFileLayer;
    return avi_media_call(kAviRemove, __LINE__, path, [&] { return layer->Remove(path); });
}

uint32_t CS_AviFileIf::Mkdir(const char* path) {
    s_apiCode = kAviMkdir.number;
    if (!IsMediumPath(path)) return INT_ERCD_INTERNAL;
    const CS_AviFileLayer* layer = s_aviFileLayer;
    return avi_media_call(kAviMkdir, __LINE__, path, [&] { return layer->Mkdir(path); });
}

uint32_t CS_AviFileIf::Chmod(const char* path, uint32_t attributes) {
    s_apiCode = kAviChmod.number;
    if (!IsMediumPath(path)) return INT_ERCD_INTERNAL;
    const CS_AviFileLayer* layer = s_aviFileLayer;
    // Read-only, hidden, system (bits 0-2) and archive (bit 5); the other bits are no attributes.
    const uint8_t passed = static_cast<uint8_t>(attributes & 0x27);
    return avi_media_call(kAviChmod, __LINE__, path, [&] { return layer->Chmod(path, passed); });
}

uint32_t CS_AviFileIf::GetMediaRemainRaw(const char* path, uint32_t values[4]) {
    s_apiCode = kAviRemainRaw.number;
    if (values == nullptr) return CS_AVI_FILE_ERR_PARAM;
    if (!IsMediumPath(path)) return INT_ERCD_INTERNAL;
    const CS_AviFileLayer* layer = s_aviFileLayer;
    uint64_t megabytes[4] = {};
    uint32_t r = avi_media_call(kAviRemainRaw, __LINE__, path, [&] { return layer->GetMediaRemainInfo(path, megabytes); });
    if (r != 0) return r;
    for (int i = 0; i < 4; ++i) values[i] = static_cast<uint32_t>(megabytes[i]);
    return 0;
}

uint32_t CS_AviFileIf::GetMediaRemainInfo(const char* path, uint64_t values[4]) {
    s_apiCode = kAviRemainInfo.number;
    if (values == nullptr) return CS_AVI_FILE_ERR_PARAM;
    if (!IsMediumPath(path)) return INT_ERCD_INTERNAL;
    const CS_AviFileLayer* layer = s_aviFileLayer;
    uint64_t megabytes[4] = {};
    uint32_t r =
        avi_media_call(kAviRemainInfo, __LINE__, path, [&] { return layer->GetMediaRemainInfo(path, megabytes); });
    if (r != 0) return r;
    for (int i = 0; i < 4; ++i) values[i] = megabytes[i] * kAviMegabyte;
    return 0;
}

uint32_t CS_AviFileIf::FindFirst(const char* pattern, CS_AviFindInfo* info) {
    s_apiCode = kAviFindFirst.number;
    if (pattern == nullptr || info == nullptr) return CS_AVI_FILE_ERR_PARAM;
    if (!IsMediumPath(pattern)) return avi_host_find_first(pattern, info);
    const CS_AviFileLayer* layer = s_aviFileLayer;
    std::lock_guard<sys::Mutex> guard(avi_media_find_lock());
    std::memset(&s_mprFindInfo, 0, sizeof s_mprFindInfo);
    uint32_t r =
        avi_media_call(kAviFindFirst, __LINE__, pattern, [&] { return layer->FindFirst(pattern, &s_mprFindInfo); });
    // The caller's record holds what the media core returned, whatever the result.
    avi_find_from_media(s_mprFindInfo, info);
    return r;
}

uint32_t CS_AviFileIf::FindNext(CS_AviFindInfo* info) {
    s_apiCode = kAviFindNext.number;
    if (info == nullptr) return CS_AVI_FILE_ERR_PARAM;
    if (avi_host_search(*info)) return avi_host_find_next(info);
    const CS_AviFileLayer* layer = s_aviFileLayer;
    if (layer == nullptr) return INT_ERCD_NO_MORE_FILES;  // no media search was ever made
    std::lock_guard<sys::Mutex> guard(avi_media_find_lock());
    if (!avi_media_context_intact(*info)) {
        // An overwritten context would hand the media core a search state it did not make.
        return avi_media_call(kAviFindNext, __LINE__, nullptr, [] { return kMprInvalidParam; });
    }
    avi_find_to_media(*info, &s_mprFindInfo);
    uint32_t r = avi_media_call(kAviFindNext, __LINE__, nullptr, [&] { return layer->FindNext(&s_mprFindInfo); });
    avi_find_from_media(s_mprFindInfo, info);
    return r;
}

uint32_t CS_AviFileIf::CalendarTimeToDateTime(int64_t secondsSince1970, CS_AviDateTime* out) {
    if (out == nullptr) return CS_AVI_FILE_ERR_PARAM;
    CS_AviDateTime local{};
    uint32_t r = CS_AviTime::GetDateTimeFromCalendarTime(secondsSince1970, &local);
    *out = local;
    return r;
}


// ---- the host sandbox's folders ----------------------------------------------------------

namespace {

bool avi_host_search(const CS_AviFindInfo& info) {
    uint32_t magic = 0;
    std::memcpy(&magic, info.context, sizeof magic);
    return magic == kAviFindMagic;
}

uint32_t avi_host_find_first(const char* pattern, CS_AviFindInfo* info) {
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
    std::lock_guard<sys::Mutex> guard(avi_find_lock());
    uint32_t r = avi_find_step(c, info);
    std::memcpy(info->context, &c, sizeof c);
    return r;
}

uint32_t avi_host_find_next(CS_AviFindInfo* info) {
    AviFindContext c;
    std::memcpy(&c, info->context, sizeof c);
    c.folder[sizeof c.folder - 1] = 0;
    c.pattern[sizeof c.pattern - 1] = 0;
    std::lock_guard<sys::Mutex> guard(avi_find_lock());
    uint32_t r = avi_find_step(c, info);
    std::memcpy(info->context, &c, sizeof c);
    return r;
}

}  // namespace

// ---- counted allocation -----------------------------------------------------------------

void* CS_AviMem::New(size_t size, const char*) {
    return avi_mem_request(size) ? ::operator new(size, std::nothrow) : nullptr;
}

void* CS_AviMem::NewArray(size_t size, const char*) {
    return avi_mem_request(size) ? ::operator new[](size, std::nothrow) : nullptr;
}

uint32_t CS_AviMem::GetReqMemSize() { return s_aviReqMemSize; }

void CS_AviMem::FailNth(uint32_t n) { s_aviMemFailAt = n == 0 ? 0 : s_aviMemRequests + n; }

