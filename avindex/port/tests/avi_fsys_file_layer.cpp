// The file layer over Fsys for the AV index's cases on a card image without a media core.
#include "avindex/port/tests/avi_fsys_file_layer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "avindex/port/avi_port_services.h"
#include "fs/fsys/fsys.h"

namespace {

// The media core's file results the cases meet.
constexpr uint32_t kMprInvalidParam = 5, kMprNoMedium = 29, kMprMediaFull = 31, kMprAccessDenied = 0x1000,
                   kMprDeviceBusy = 0x1001, kMprEndOfFile = 0x1004, kMprWriteProtected = 0x1006,
                   kMprNoMoreFiles = 0x1008, kMprNoSuchFile = 0x1009, kMprNameNotFound = 0x100D,
                   kMprUnsuccessful = 0x1010, kMprNameCollision = 0x1012;

// What a missing entry means to the operation that met it: an open or a removal lacks its file, a
// status query its name, and a search has simply run out of entries.
enum class Missing { kFile, kName, kSearch };

// Any result from 0 up counts as success and becomes 0, so a caller that needs the value itself,
// such as the byte count of a read, must keep r. An Fsys error without a case of its own becomes
// kMprUnsuccessful.
uint32_t fsys_result(int32_t r, Missing missing = Missing::kFile) {
    if (r >= 0) return 0;
    switch (r) {
    case FSYS_ERR_NOT_FOUND:
    case FSYS_ERR_NO_FILE:
    case FSYS_ERR_PATH:
        return missing == Missing::kSearch ? kMprNoMoreFiles : missing == Missing::kName ? kMprNameNotFound : kMprNoSuchFile;
    case FSYS_ERR_FULL: return kMprMediaFull;
    case FSYS_ERR_WRITE_PROTECT: return kMprWriteProtected;
    case FSYS_ERR_PARAM:
    case FSYS_ERR_BAD_HANDLE: return kMprInvalidParam;
    case FSYS_ERR_NOT_MOUNTED:
    case FSYS_ERR_NO_DRIVE:
    case FSYS_ERR_DRIVE: return kMprNoMedium;
    case FSYS_ERR_IN_USE:
    case FSYS_ERR_FILES_OPEN: return kMprDeviceBusy;
    case FSYS_ERR_EXISTS: return kMprNameCollision;
    case FSYS_ERR_DENIED: return kMprAccessDenied;
    default: return kMprUnsuccessful;
    }
}

bool on_drive(const char* path) {
    // The tests run left to right, so for an empty path the letter test fails before path[1] is
    // read.
    return path != nullptr && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':';
}

// A FAT date and time word as the media core's date-time bytes.
void fat_date(uint16_t date, uint16_t time, CS_AviMprDateTime* out) {
    std::memset(out->bytes, 0, sizeof out->bytes);
    // The date packs the years since 1980 in 7 bits, the month in 4 and the day in 5; the time
    // packs hours, minutes and two-second steps. 0x5C22 with 0x1882 gives 2026-01-02 03:04:04. Odd
    // seconds cannot occur.
    const uint16_t year = static_cast<uint16_t>(1980 + (date >> 9));
    // The year goes in as two bytes in the host's order, and memcpy needs no alignment of the byte
    // array. Bytes 0 and 1 stay zero from the memset.
    std::memcpy(out->bytes + 2, &year, 2);
    out->bytes[4] = static_cast<uint8_t>((date >> 5) & 15);
    out->bytes[5] = static_cast<uint8_t>(date & 31);
    out->bytes[6] = static_cast<uint8_t>(time >> 11);
    out->bytes[7] = static_cast<uint8_t>((time >> 5) & 63);
    out->bytes[8] = static_cast<uint8_t>((time & 31) * 2);
}

// Hidden, not relocatable, archive, system, read-only.
void fat_attributes(uint8_t attr, uint8_t out[5]) {
    out[0] = (attr & ATTR_HIDDEN) != 0 ? 1 : 0;
    out[1] = 0;
    out[2] = (attr & ATTR_ARCH) != 0 ? 1 : 0;
    out[3] = (attr & ATTR_SYSTEM) != 0 ? 1 : 0;
    out[4] = (attr & ATTR_RDONLY) != 0 ? 1 : 0;
}

void fat_times(const FsysFileTimes& t, CS_AviMprDateTime* creation, CS_AviMprDateTime* modification,
               CS_AviMprDateTime* access) {
    fat_date(t.v[0], t.v[1], creation);
    fat_date(t.v[2], t.v[3], modification);
    // The access stamp has a date word but no time word, so its time is always midnight.
    fat_date(t.v[4], 0, access);
}

// A media manager's path of a mounted medium ("/mnt/vx/AVF_INFO", the manager's prefix of
// the device "/dev/vx" in the media cases) as the path on its drive; any other path as it is.
std::string drive_path(const char* path) {
    // A null path becomes an empty string, which lets the callers use c_str() and [0] on the
    // result without a test of their own.
    if (path == nullptr || std::strncmp(path, "/mnt/", 5) != 0) return path != nullptr ? path : "";
    const char* name = path + 5;
    const char* end = name;
    while (*end != '\0' && *end != '/' && *end != '\\') ++end;
    // With no device name after the prefix, as in "/mnt/" or "/mnt//x", there is nothing to look
    // up and the path stays as given.
    if (end == name) return path;
    // If "/dev/vx" is mounted as A, "/mnt/vx/AVF_INFO" becomes "A:/AVF_INFO" and a bare "/mnt/vx"
    // becomes the root "A:/". A device without a letter keeps its "/mnt/" path, which serves()
    // then turns down because it does not start with a drive.
    const char letter = Fsys_GetDriveLetter(("/dev/" + std::string(name, end)).c_str());
    if (letter == 0) return path;
    return std::string(1, letter) + ":" + (*end != '\0' ? end : "/");
}

bool serves(const char* path) { return on_drive(drive_path(path).c_str()); }

uint32_t open_file(const char* path, uint32_t mode, uint32_t* handle) {
    uint32_t flags = 0;
    // A mode outside this list, 1 among them, is refused before the drive is touched. All the
    // writing modes also ask for read access.
    switch (mode) {
    case 0: flags = FSYS_OPEN_READ | FSYS_OPEN_DISP(0); break;                    // read
    case 2: flags = FSYS_OPEN_READ | FSYS_OPEN_WRITE | FSYS_OPEN_DISP(0); break;  // existing, kept whole
    case 3: flags = FSYS_OPEN_READ | FSYS_OPEN_WRITE | FSYS_OPEN_DISP(3); break;  // created or emptied
    case 4: flags = FSYS_OPEN_READ | FSYS_OPEN_WRITE | FSYS_OPEN_DISP(1); break;  // kept, or created
    default: return kMprInvalidParam;
    }
    FsysFileHandle h{};
    const uint32_t r = fsys_result(Fsys_Open(drive_path(path).c_str(), &h, flags));
    // The handle is written on success alone; after an error the caller's variable keeps its old
    // value.
    if (r == 0) *handle = static_cast<uint32_t>(h);
    return r;
}

uint32_t close_file(uint32_t handle, uint32_t) { return fsys_result(Fsys_Close(static_cast<FsysFileHandle>(handle))); }

uint32_t read_file(uint32_t handle, void* buffer, uint32_t size, uint32_t* done) {
    // Fsys takes a signed 32-bit count, so a size above 0x7FFFFFFF would turn negative in the
    // cast. Such a request is shortened, and the caller learns from *done how much was read.
    const int32_t r = Fsys_Read(static_cast<FsysFileHandle>(handle), buffer, static_cast<int32_t>(std::min(size, 0x7FFFFFFFu)));
    if (r < 0) return fsys_result(r);
    *done = static_cast<uint32_t>(r);
    // No bytes for a non-empty request is the end of the file. A read that stops short of the size
    // is still a success, with the next one reporting the end; a request for 0 bytes is never the
    // end.
    return r == 0 && size != 0 ? kMprEndOfFile : 0;
}

uint32_t write_file(uint32_t handle, const void* buffer, uint32_t size, uint32_t* done) {
    const int32_t r = Fsys_Write(static_cast<FsysFileHandle>(handle), buffer, static_cast<int32_t>(std::min(size, 0x7FFFFFFFu)));
    if (r < 0) return fsys_result(r);
    *done = static_cast<uint32_t>(r);
    return 0;
}

uint32_t seek_file(uint32_t handle, int64_t offset, uint32_t origin, uint64_t* position) {
    int64_t at = 0;
    // The origin goes to Fsys as the same number: 0 is the start, 1 the current position and 2 the
    // end, as file_size uses them.
    const uint32_t r = fsys_result(Fsys_Seek(static_cast<FsysFileHandle>(handle), offset, static_cast<int32_t>(origin), &at));
    if (r == 0) *position = static_cast<uint64_t>(at);
    return r;
}

// Measures the file by remembering the position, seeking to the end and going back, so a caller in
// the middle of reading carries on where it was. The first failing step skips the rest, and *size
// is then not written.
uint32_t file_size(uint32_t handle, uint64_t* size) {
    const FsysFileHandle h = static_cast<FsysFileHandle>(handle);
    int64_t here = 0, end = 0, back = 0;
    int32_t r = Fsys_Seek(h, 0, 1, &here);
    if (r >= 0) r = Fsys_Seek(h, 0, 2, &end);
    if (r >= 0) r = Fsys_Seek(h, here, 0, &back);
    if (r < 0) return fsys_result(r);
    *size = static_cast<uint64_t>(end);
    return 0;
}

uint32_t stat_path(const char* path, CS_AviMprStat* stat) {
    FsysStat st{};
    // A missing entry is reported here as a name not found, unlike an open of the same path. The
    // fields below are filled whatever the result, so the caller must look at the result first.
    const uint32_t r = fsys_result(Fsys_Stat(drive_path(path).c_str(), &st), Missing::kName);
    stat->isDirectory = (st.attr & ATTR_DIR) != 0 ? 1 : 0;
    fat_attributes(st.attr, stat->attribute);
    stat->size = st.size;
    fat_times(st.times, &stat->creation, &stat->modification, &stat->access);
    return r;
}

uint32_t remove_path(const char* path) { return fsys_result(Fsys_Remove(drive_path(path).c_str())); }
uint32_t make_folder(const char* path) { return fsys_result(Fsys_Mkdir(drive_path(path).c_str())); }
uint32_t change_mode(const char* path, uint8_t attributes) {
    return fsys_result(Fsys_Chmod(drive_path(path).c_str(), attributes));
}

uint32_t remain(const char* path, uint64_t megabytes[4]) {
    FsysDevInfo info{};
    // The first character of the translated path is taken as the drive letter, so the path has to
    // be one that serves() accepts.
    const uint32_t r = fsys_result(Fsys_GetFreeSpace(drive_path(path)[0], &info));
    if (r != 0) return r;
    // Widening the first factor makes this and the products below 64-bit. With 512-byte sectors,
    // 64 to a cluster, 1000000 clusters are 32768000000 bytes, more than 32 bits hold; the shift
    // by 20 makes that 31250 megabytes and drops any remainder.
    const uint64_t cluster = uint64_t(info.bytes_per_sector) * info.sectors_per_cluster;
    megabytes[0] = cluster * info.total_clusters >> 20;
    megabytes[1] = cluster * info.free_clusters >> 20;
    megabytes[2] = cluster * info.free_block_clusters >> 20;
    megabytes[3] = megabytes[1];
    return 0;
}

// A search keeps its folder pattern and the number of entries given in the record's
// context: each FindNext searches again and steps over them, so no search state of the
// drive is kept between the calls. A plain name is looked up by its status and has no next.
struct SearchContext {
    // Tells a context that find_first filled from one it left zeroed.
    uint32_t magic;
    // The number of entries already handed out, which is also the zero-based position of the next
    // one.
    uint32_t next;
    char pattern[1024];
};
constexpr uint32_t kSearchMagic = 0x41564944;  // "AVID"
// The record is copied byte for byte into the caller's context, so it must fit there with 8 bytes
// to spare; a longer pattern field would break the build here instead of overrunning the context.
static_assert(sizeof(SearchContext) <= kCsAviFindContextSize - sizeof(uint64_t));

void fill_find(const FsysFind& f, CS_AviMprFindInfo* info) {
    std::memset(info->name, 0, sizeof info->name);
    // strnlen bounds the read if the source name fills its array, and the copy stops one byte
    // short of the target, where the memset has left the terminating zero.
    std::memcpy(info->name, f.name, std::min(strnlen(f.name, sizeof f.name), sizeof info->name - 1));
    info->isDirectory = (f.attr & ATTR_DIR) != 0 ? 1 : 0;
    fat_attributes(f.attr, info->attribute);
    info->size = f.size;
    fat_times(f.times, &info->creation, &info->modification, &info->access);
}

uint32_t find_first(const char* given, CS_AviMprFindInfo* info) {
    const std::string onDrive = drive_path(given);
    const char* pattern = onDrive.c_str();
    FsysFind found{};
    // Clearing the context first is what ends a search without a remembered pattern: find_next
    // sees no magic and answers that there are no more files.
    std::memset(info->context, 0, sizeof info->context);
    if (std::strpbrk(pattern, "*?") == nullptr) {
        FsysStat st{};
        const uint32_t r = fsys_result(Fsys_Stat(pattern, &st), Missing::kSearch);
        if (r != 0) return r;
        const char* name = std::strrchr(pattern, '\\');
        const char* slash = std::strrchr(pattern, '/');
        // Both separators are accepted and the later one wins, so "A:\\AVF_INFO/AVIN0001.INP"
        // yields "AVIN0001.INP". Without a separator, as in "A:NAME", the drive letter and colon
        // are skipped.
        if (name == nullptr || (slash != nullptr && slash > name)) name = slash;
        name = name != nullptr ? name + 1 : pattern + 2;
        std::memcpy(found.name, name, std::min(std::strlen(name), sizeof found.name - 1));
        found.size = st.size;
        found.attr = st.attr;
        found.times = st.times;
    } else {
        const int32_t r = Fsys_FindFirst(pattern, ATTR_ALL, &found);
        if (r < 0) return fsys_result(r, Missing::kSearch);
        // Fsys answers below 0 for an error and above 0 for a search without a match.
        if (r != 0) return kMprNoMoreFiles;  // nothing matches
        SearchContext c{};
        // The strict comparison leaves room for the terminating zero, so 1023 characters is the
        // longest pattern remembered. A longer one still returns its first entry, but the search
        // has no next.
        if (std::strlen(pattern) < sizeof c.pattern) {
            c.magic = kSearchMagic;
            c.next = 1;
            std::memcpy(c.pattern, pattern, std::strlen(pattern));
            std::memcpy(info->context, &c, sizeof c);
        }
    }
    fill_find(found, info);
    return 0;
}

uint32_t find_next(CS_AviMprFindInfo* info) {
    SearchContext c;
    // Copied out instead of read through a cast pointer, since the caller's context is plain
    // storage with no promised alignment for this struct.
    std::memcpy(&c, info->context, sizeof c);
    if (c.magic != kSearchMagic) return kMprNoMoreFiles;
    c.pattern[sizeof c.pattern - 1] = 0;
    FsysFind found{};
    int32_t r = Fsys_FindFirst(c.pattern, ATTR_ALL, &found);
    // With next at 1, the search gives entry 0 and one step reaches entry 1; with next at 2 it
    // takes two steps. The count is by position, so the folder must stay unchanged between the
    // calls for each entry to come up once.
    for (uint32_t given = 0; r == 0 && given < c.next; ++given) r = Fsys_FindNext(&found);
    if (r < 0) return fsys_result(r, Missing::kSearch);
    if (r != 0) return kMprNoMoreFiles;
    c.next += 1;
    // The raised count is stored when an entry was found. After the end the context is unchanged,
    // so a further call gives the end again.
    std::memcpy(info->context, &c, sizeof c);
    fill_find(found, info);
    return 0;
}

// The functions are matched to the members by position, so their order here must follow the
// declaration of CS_AviFileLayer.
constexpr CS_AviFileLayer kLayer = {serves,    open_file,   close_file,  read_file,  write_file,
                                    seek_file, file_size,   stat_path,   remove_path, make_folder,
                                    change_mode, remain,    find_first,  find_next};

// The initializer runs the installation at program start. kLayer is a constant and so is ready
// before this runs, whatever the order of initialization between source files.
const bool kInstalled = [] {
    CS_AviFileIf::SetFileLayer(&kLayer);
    return true;
}();

}  // namespace

const CS_AviFileLayer* AviFsysFileLayer() {
    (void)kInstalled;
    // The layer has static storage, so a case may keep the pointer and install it again at any
    // time.
    return &kLayer;
}
