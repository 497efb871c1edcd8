/*
 * Serves a folder of the host as a DFS volume through POSIX calls, under the back end name STDFS.
 * MakeRow hands out the table of entry functions; mount builds the volume that later calls receive
 * as their context, and unmount frees it. Open files and directories are handles in the volume's
 * list, and callers know them by number. Names become host paths in one buffer per volume, so a
 * composed path lasts until the next one is composed. The entries take no lock, so calls on one
 * volume must not overlap. Host errors are turned into DFS codes in ReportError.
 */
#include "mpr/dfs/dfs_stdfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/link_list.h"
#include "mpr/utils/mon_lib.h"
#include "platform/posix/posix.h"

namespace {

constexpr UInt32 kStdfsPathArea = 4096;  // the last byte stays the terminator
constexpr UInt32 kStdfsMountPathMax = 100;
constexpr UInt32 kStdfsNameMax = 255;
// The two kinds of handle. find_handle takes 0 to mean either, so neither kind may be 0.
constexpr UInt32 kStdfsDir = 1, kStdfsFile = 2;
constexpr UInt32 kStdfsWrite = 0x02, kStdfsAppend = 0x10, kStdfsTruncate = 0x40, kStdfsNoNameCheck = 0x800;
constexpr int64_t kStdfsSeekLimit = int64_t{1} << 31;  // seeks take signed 32-bit offsets

// One open file or directory. link must stay the first member, because list nodes are cast
// straight back to handles. The memory is zero-filled rather than constructed, so every member
// must be valid as zero bytes, apart from fd, which new_handle sets to -1.
struct StdfsHandle {
    LinkNode link;
    UInt32 id;
    char name[kStdfsNameMax + 1];
    UInt32 mode;
    UInt32 kind;
    StdfsHandle* parent;  // directories; null for the root
    char* path;           // files: the product path, owned
    DIR* dir;
    int fd;               // files; -1 once closed
    UInt64 position;      // files: the cached byte position; directories: the next entry index
    long dirPosition;     // directories: the stream position of that entry
    UInt8 positionValid;
};

// The state of one mount. area is the shared buffer in which paths are built: anything that must
// outlive the next make_path call has to be copied out first, as open and rename do. nextId holds
// the last handle number given out.
struct StdfsVolume {
    LinkList handles;
    char mountPath[kStdfsMountPathMax + 1];
    char area[kStdfsPathArea];
    UInt16 version;
    char label[8];
    UInt8 writeProtect;
    UInt32 nextId;
};

// The context is the pointer stdfsMount stored in outBackEnd. Null passes through, and find_handle
// or the entry itself turns it into an error.
StdfsVolume* vol(void* ctx) { return static_cast<StdfsVolume*>(ctx); }

// Puts the volume's file system on its medium: that file system alone (the whole host's
// would wait for everything every other program still has to write).
std::atomic<bool> s_skipHostSync{false};  // dfs_Stdfs::SkipHostSync

void sync_volume(const StdfsVolume* v) {
    if (s_skipHostSync.load(std::memory_order_relaxed)) return;
    // O_DIRECTORY makes the open fail when the mount path no longer leads to a folder; the code
    // then falls back to a sync of the whole host.
    int fd = posix::open(v->mountPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || syncfs(fd) != 0) sync();
    if (fd >= 0) posix::close(fd);
}

// Looks a number up and checks its kind. A null context, the number 0, an unknown number and a
// handle of the wrong kind all give null, which entries report as an invalid handle.
StdfsHandle* find_handle(void* ctx, UInt32 id, UInt32 kind) {
    StdfsVolume* v = vol(ctx);
    if (v == nullptr || id == 0) return nullptr;
    for (LinkNode* n = v->handles.GetHead(); n != nullptr; n = n->mp_next) {
        auto* h = reinterpret_cast<StdfsHandle*>(n);
        if (h->id == id) return kind == 0 || h->kind == kind ? h : nullptr;
    }
    return nullptr;
}

// Keeps a directory stream's descriptor from passing to a program started by exec. Files get the
// same through O_CLOEXEC when they are opened.
void close_on_exec(int fd) {
    if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Builds a handle that is not yet in the volume's list; the caller adds it once everything else
// has succeeded. Null means the memory budget is spent.
StdfsHandle* new_handle(StdfsVolume* v, const char* name, UInt32 mode, UInt32 kind) {
    auto* h = static_cast<StdfsHandle*>(dfs_MemManager::Alloc(sizeof(StdfsHandle)));
    if (h == nullptr) return nullptr;
    // The zero fill also ends the name: at most 255 characters are copied into 256 bytes. It
    // leaves dir and path null, so free_handle can tell what the handle holds.
    std::memset(static_cast<void*>(h), 0, sizeof *h);
    std::memcpy(h->name, name, strnlen(name, kStdfsNameMax));
    h->mode = mode;
    h->kind = kind;
    // 0 is a valid descriptor, so "no file" has to be -1, or free_handle would close descriptor 0
    // for a directory.
    h->fd = -1;
    // Skips 0, which stands for no handle. The first number of a mount is 1, and after 0xFFFFFFFF
    // the counter passes 0 and gives 1.
    h->id = ++v->nextId == 0 ? ++v->nextId : v->nextId;
    return h;
}

// Releases the descriptor or stream, the owned path and the handle. The handle must already be out
// of the list, since its list node lies in the memory freed here.
void free_handle(StdfsHandle* h) {
    if (h == nullptr) return;
    if (h->fd >= 0) posix::close(h->fd);
    if (h->dir != nullptr) closedir(h->dir);
    dfs_MemManager::Free(h->path);
    dfs_MemManager::Free(h);
}

// Takes the head each time instead of walking on, because the freed handle holds the link to the
// next one.
void free_all(StdfsVolume* v) {
    while (LinkNode* n = v->handles.GetHead()) {
        v->handles.Remove(n);
        free_handle(reinterpret_cast<StdfsHandle*>(n));
    }
}

// Reads errno at once, so it must directly follow the failing call; any other call in between
// could overwrite it. site is the number printed in the log to tell the calling places apart.
UInt32 report(const char* call, UInt32 site) { return dfs_Stdfs::ReportError(call, errno, site); }

// Composes the product path of a DFS path below a directory handle in the volume's area,
// from its end towards its start. Null on overflow; *last points at the last component.
const char* make_path(StdfsVolume* v, const StdfsHandle* dir, const char* path, const char** last) {
    // Building backwards lets each parent's name be put in front without moving what is already
    // there. For a mount at /mnt/d and a folder "a" in the root, "b.txt" becomes /b.txt, then
    // /a/b.txt, then /mnt/d/a/b.txt.
    char* end = v->area + kStdfsPathArea - 1;
    *end = '\0';
    size_t length = strnlen(path, kStdfsPathArea);
    if (length >= kStdfsPathArea) return nullptr;
    char* start = end - length;
    std::memcpy(start, path, length);
    const char* tail = start;
    for (char* p = start; p < end; ++p) {
        // Both separators become '/', and tail moves behind each one, so it ends on the last
        // component. For a path without a separator that is the whole path.
        if (*p == '\\' || *p == '/') {
            *p = '/';
            tail = p + 1;
        }
    }
    // A "." or ".." component names no entry of its folder: ".." would name the host folder
    // around the volume (a name taken unchanged is not walked by the client, and a final
    // ".." is handed on as a name), a final "." the folder itself under a second handle, which
    // a recursive removal would empty before failing on it. Neither is composed.
    for (const char* p = start; p < end; ++p) {
        if (p != start && p[-1] != '/') continue;
        // Counts one or two leading dots, then asks whether the component ends there. ".." and "."
        // are refused, while ".a" and "..." go on as ordinary names. Reading p[1] at the last
        // character meets the terminator.
        size_t dots = p[0] == '.' ? (p[1] == '.' ? 2 : 1) : 0;
        if (dots != 0 && (p + dots == end || p[dots] == '/')) return nullptr;
    }
    if (last != nullptr) *last = tail;
    // A path that begins with a separator is taken from the volume's root, so the parent chain is
    // skipped: "\b.txt" gives /mnt/d/b.txt whatever directory was passed. An empty path gets no
    // slash and names the directory itself.
    if (*start != '/') {
        if (length > 0) {
            if (start == v->area) return nullptr;
            *--start = '/';
        }
        // Stops at the root, which has no parent and an empty name; the mount path stands for it.
        // Each step needs room for the name and its slash, hence n + 1.
        for (const StdfsHandle* d = dir; d != nullptr && d->parent != nullptr; d = d->parent) {
            size_t n = std::strlen(d->name);
            if (static_cast<size_t>(start - v->area) < n + 1) return nullptr;
            start -= n;
            std::memcpy(start, d->name, n);
            *--start = '/';
        }
    }
    size_t mount = std::strlen(v->mountPath);
    if (static_cast<size_t>(start - v->area) < mount) return nullptr;
    start -= mount;
    std::memcpy(start, v->mountPath, mount);
    return start;
}

// make_path for a name that may hold folders of its own (a name taken unchanged, a full-path
// name, a rename's target): each folder the name goes through must be a folder of the
// volume, not a link leading out of it. The last component is the caller's to check.
const char* make_vetted_path(StdfsVolume* v, const StdfsHandle* dir, const char* path, const char** last) {
    // The result points into the volume's own writable area, so the const can be cast away to cut
    // the text for a moment.
    char* full = const_cast<char*>(make_path(v, dir, path, last));
    if (full == nullptr) return nullptr;
    size_t length = std::strlen(full);
    size_t own = strnlen(path, kStdfsPathArea);
    // Checks just the part that came from the caller; the mount path and the parent folders are
    // not looked at again. /mnt/d/a/b from "a\b" has length 10 and own 3, so the scan starts at 8,
    // the slash after "a". Starting one past the first character skips a leading separator.
    for (size_t i = length - own + 1; i < length; ++i) {
        if (full[i] != '/') continue;
        // Cutting the text at the slash gives the folder's path without a copy. The slash is put
        // back before the result is judged, so the path is whole again on both outcomes.
        full[i] = '\0';
        struct stat st {};
        bool folder = posix::lstat(full, &st) == 0 && S_ISDIR(st.st_mode);
        full[i] = '/';
        // A folder that does not exist ends here too, so callers report it as an invalid parameter
        // and not as a name that was not found.
        if (!folder) return nullptr;
    }
    return full;
}

// Turns DFS open mode bits into host flags. Mode 3 gives read and write access; when both truncate
// and append are set, truncate wins.
UInt32 to_open_flags(UInt32 mode) {
    int flags = (mode & kStdfsWrite) != 0 ? O_RDWR : O_RDONLY;
    if ((mode & kStdfsTruncate) != 0) flags |= O_TRUNC;
    else if ((mode & kStdfsAppend) != 0) flags |= O_APPEND;
    return static_cast<UInt32>(flags | O_CLOEXEC);
}

// Converts to local time. The C library counts years from 1900 and months from 0, so 124 and 2
// become 2024 and 3. The record is cleared first so that its other fields hold no old data.
void put_date(dfs_Global::DateTime* out, time_t seconds) {
    struct tm t {};
    localtime_r(&seconds, &t);
    *out = dfs_Global::DateTime{};
    out->year = static_cast<UInt16>(t.tm_year + 1900);
    out->month = static_cast<UInt8>(t.tm_mon + 1);
    out->day = static_cast<UInt8>(t.tm_mday);
    out->hour = static_cast<UInt8>(t.tm_hour);
    out->minute = static_cast<UInt8>(t.tm_min);
    out->second = static_cast<UInt8>(t.tm_sec);
}

// 1 when the write permission that applies to this process is missing.
UInt8 read_only(const struct stat& st) {
    if (st.st_uid == getuid()) return (st.st_mode & S_IWUSR) == 0;
    if (st.st_gid == getgid()) return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
}

// The status part from a stat record; 0xE810001 for anything but a folder or a file.
UInt32 fill_detail(const struct stat& st, dfs_Global::DirEntry* e) {
    bool directory = S_ISDIR(st.st_mode);
    if (!directory && !S_ISREG(st.st_mode)) return dfs::ER_INVALID_PARAMETER;
    dfs_Global::Status& s = e->status;
    s.kind = directory ? kStdfsDir : kStdfsFile;
    s.readOnly = read_only(st);
    s.size = static_cast<UInt64>(st.st_size);  // whole: files of 2 GiB and more are no negatives
    s.word1 = s.word2 = 0xFFFFFFFF;
    put_date(&s.access, st.st_atime);
    put_date(&s.modify, st.st_mtime);
    // The host's stat record has no creation time (st_ctime is the last status change), so the
    // modification time is given in its place.
    put_date(&s.create, st.st_mtime);
    return 0;
}

void clear_entry(dfs_Global::DirEntry* e, UInt32 kind, const char* name) {
    // detail is the caller's request for status data and lies inside the record being cleared. It
    // is saved and put back because the callers test it after this function.
    UInt8 detail = e->detail;
    std::memset(static_cast<void*>(e), 0, sizeof *e);
    e->detail = detail;
    e->kind = kind;
    std::memcpy(e->name, name, strnlen(name, kStdfsNameMax));
}

UInt8 attributes_of(const struct stat& st) {
    return static_cast<UInt8>((S_ISDIR(st.st_mode) ? dfs::kAttrDirectory : 0) | (read_only(st) ? dfs::kAttrReadOnly : 0));
}

// Clears or sets the write bits of all three classes. It is no exact inverse: 0644 made read-only
// is 0444, and made writable again it is 0666.
mode_t mode_with_read_only(mode_t mode, bool readOnly) {
    return readOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | 0222);
}

// The attribute bits the host cannot keep: their text, or null.
const char* unchangeable(UInt8 attributes) {
    if ((attributes & dfs::kAttrArchive) != 0) return "can not changed : archive";
    if ((attributes & dfs::kAttrSystem) != 0) return "can not changed : system";
    if ((attributes & dfs::kAttrHidden) != 0) return "can not changed : hidden";
    return nullptr;
}

// Resets the stream and the cached index together. stdfsGetDirEntry counts on from the index, so
// moving one without the other would give wrong entries.
void rewind_dir(StdfsHandle* d) {
    if (d->dir != nullptr) rewinddir(d->dir);
    d->position = 0;
    d->dirPosition = 0;
}

bool is_dot(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Takes over the stream: on failure it is closed here, so callers must not close it themselves.
// The new handle still has to be added to the list.
UInt32 make_dir_handle(StdfsVolume* v, const char* name, UInt32 mode, StdfsHandle* parent, DIR* stream,
                       StdfsHandle** out) {
    StdfsHandle* h = new_handle(v, name, mode, kStdfsDir);
    if (h == nullptr) {
        closedir(stream);
        return dfs::ER_MEMORY_INSUFFICIENT;
    }
    close_on_exec(dirfd(stream));
    h->dir = stream;
    h->parent = parent;
    *out = h;
    return 0;
}

// ---- entries ---------------------------------------------------------------------------------

UInt32 stdfsMount(const dfs_MountBlock* b) {
    dfs_Debug::PutMsg(dfs_Debug::m_bInfo, "STDFS MOUNT IN");
    UInt32 rc = 0;
    StdfsVolume* v = nullptr;
    const char* path = b != nullptr ? b->deviceName : nullptr;
    // The first character must be '/', and the rest is checked with '/' as separator, so a mount
    // path is limited to the same characters as names in the volume.
    if (b == nullptr || path == nullptr || b->outBackEnd == nullptr || b->outRootHandle == nullptr || path[0] != '/' ||
        std::strlen(path) > kStdfsMountPathMax || !dfs_Stdfs::CheckName(path + 1, '/')) {
        rc = dfs::ER_INVALID_PARAMETER;
    } else if ((v = static_cast<StdfsVolume*>(dfs_MemManager::Alloc(sizeof(StdfsVolume)))) == nullptr) {
        rc = dfs::ER_MEMORY_INSUFFICIENT;
    } else {
        // The clear comes before the list is constructed, since clearing afterwards would wipe
        // what the constructor set up.
        std::memset(static_cast<void*>(v), 0, sizeof *v);
        new (&v->handles) LinkList();
        dfs_Debug::PutMsg(dfs_Debug::m_bInfo, "MOUNT PATH:", path);
        std::memcpy(v->mountPath, path, std::strlen(path));
        // Eight bytes: seven letters and the terminator fill label exactly.
        std::memcpy(v->label, "Unknown", 8);
        v->version = 0x100;
        v->writeProtect = 0;
        struct stat st {};
        // The mount path may itself be a link to a folder, so stat is used here, where names
        // inside the volume are looked at with lstat.
        DIR* stream = posix::stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? posix::opendir(path) : nullptr;
        StdfsHandle* root = nullptr;
        if (stream == nullptr) rc = dfs::ER_UNRECOGNIZED_VOLUME;
        else rc = make_dir_handle(v, "", 3, nullptr, stream, &root);
        if (rc == 0) {
            // The outputs are written on success alone. Otherwise the list is still empty,
            // make_dir_handle has closed the stream if there was one, and just the volume itself
            // is left to free.
            v->handles.AddTail(&root->link);
            *b->outBackEnd = v;
            *b->outRootHandle = root->id;
        } else {
            free_all(v);
            dfs_MemManager::Free(v);
        }
    }
    dfs_Debug::PutMsg(dfs_Debug::m_bInfo, "STDFS MOUNT OUT");
    return rc;
}

// Ends the mount. On success the context and every handle number of the volume are invalid; on an
// error the volume stays mounted as it was.
UInt32 stdfsUnmount(void* ctx, UInt32 rootId, UInt32 mode) {
    StdfsVolume* v = vol(ctx);
    if (find_handle(ctx, rootId, kStdfsDir) == nullptr) return dfs::ER_INVALID_HANDLE;
    // The root handle is in the list too, so a count of 1 means nothing else is open. Modes 1 and
    // 2 go on and close whatever is left; another mode lists the open names and refuses.
    if (v->handles.GetCount() > 1) {
        dfs_Debug::PutMsg(dfs_Debug::m_bInfo, "Open Files ...");
        for (LinkNode* n = v->handles.GetHead(); n != nullptr; n = n->mp_next) {
            dfs_Debug::PutMsg(dfs_Debug::m_bInfo, reinterpret_cast<StdfsHandle*>(n)->name);
        }
        if (mode != 1 && mode != 2) return dfs::ER_OPENED;
    }
    free_all(v);
    // The sync comes after the handles are closed and before the volume is freed, because it needs
    // the mount path.
    sync_volume(v);
    dfs_MemManager::Free(v);
    return 0;
}

// Opens an existing file or directory and adds a handle for it. Nothing is created here: a missing
// name comes back from lstat as not found.
UInt32 stdfsOpen(void* ctx, UInt32 dirId, const char* path, UInt32 mode, UInt32* outHandle, UInt32* outKind) {
    StdfsVolume* v = vol(ctx);
    if (path == nullptr || outHandle == nullptr) return dfs::ER_INVALID_PARAMETER;
    StdfsHandle* dir = find_handle(ctx, dirId, kStdfsDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    // The mode bit skips the character check alone; make_vetted_path still refuses dot components
    // and links among the folders of the path.
    if ((mode & kStdfsNoNameCheck) == 0 && !dfs_Stdfs::CheckName(path, '\\')) return dfs::ER_INVALID_PARAMETER;
    const char* last = nullptr;
    const char* full = make_vetted_path(v, dir, path, &last);
    if (full == nullptr) return dfs::ER_INVALID_PARAMETER;
    // What the name is, before anything is opened: a FIFO or a device in the folder would
    // hang an open, a link could lead out of it.
    struct stat st {};
    if (posix::lstat(full, &st) != 0) return report("stat", 1);
    StdfsHandle* h = nullptr;
    UInt32 kind = 0;
    if (S_ISDIR(st.st_mode)) {
        DIR* stream = posix::opendir(full);
        if (stream == nullptr) return report("opendir", 2);
        // last points into the volume's path area, which holds until the next path is composed;
        // the handle takes its own copy of the name.
        UInt32 rc = make_dir_handle(v, last, mode, dir, stream, &h);
        if (rc != 0) return rc;
        kind = kStdfsDir;
    } else if (S_ISREG(st.st_mode)) {
        int fd = posix::open(full, static_cast<int>(to_open_flags(mode)));
        if (fd < 0) return report("open", 3);
        h = new_handle(v, last, mode, kStdfsFile);
        // The path is copied because the area is reused by later calls, while remove and set-time
        // need the file's path for as long as the handle lives.
        size_t n = std::strlen(full) + 1;
        char* copy = h != nullptr ? static_cast<char*>(dfs_MemManager::Alloc(static_cast<UInt32>(n))) : nullptr;
        // One test covers both allocations, as copy stays null when the handle could not be made.
        // The descriptor is closed by hand because the handle does not hold it yet.
        if (copy == nullptr) {
            posix::close(fd);
            dfs_MemManager::Free(h);
            return dfs::ER_MEMORY_INSUFFICIENT;
        }
        std::memcpy(copy, full, n);
        h->path = copy;
        h->fd = fd;
        // Asks the host where the descriptor stands. If that fails, the position is taken as 0 and
        // marked not valid, so the first read or write seeks.
        off_t at = posix::lseek(fd, 0, SEEK_CUR);
        h->position = at < 0 ? 0 : static_cast<UInt64>(at);
        h->positionValid = at >= 0;
        kind = kStdfsFile;
    } else {
        return dfs::ER_INVALID_PARAMETER;
    }
    v->handles.AddTail(&h->link);
    *outHandle = h->id;
    if (outKind != nullptr) *outKind = kind;
    return 0;
}

// Makes a folder for kind 1 and a file for every other kind, then opens it through stdfsOpen so
// that handles are set up in one place. The unnamed argument is ignored.
UInt32 stdfsCreate(void* ctx, UInt32 dirId, const char* path, UInt32 kind, UInt32, UInt32* outHandle) {
    StdfsVolume* v = vol(ctx);
    StdfsHandle* dir = find_handle(ctx, dirId, kStdfsDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    if (path == nullptr || outHandle == nullptr || !dfs_Stdfs::CheckName(path, '\\')) return dfs::ER_INVALID_PARAMETER;
    const char* full = make_vetted_path(v, dir, path, nullptr);
    if (full == nullptr) return dfs::ER_INVALID_PARAMETER;
    if (kind == kStdfsDir) {
        if (posix::mkdir(full, 0777) != 0) return report("mkdir", 4);
    } else {
        // O_EXCL makes an existing name fail instead of being opened, which is reported as a name
        // collision, as mkdir does for folders. The process's umask still reduces the 0777.
        int fd = posix::open(full, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0777);
        if (fd < 0) return report("open", 5);
        posix::close(fd);
    }
    // Mode 3 carries the write bit and has the name checked again. The path is composed anew, so
    // full must not be used after this call.
    return stdfsOpen(ctx, dirId, path, 3, outHandle, nullptr);
}

// Closes either kind of handle. With force set an unknown number counts as success, so a handle
// that is already gone may be closed again.
UInt32 stdfsClose(void* ctx, UInt32 id, UInt32 force) {
    StdfsHandle* h = find_handle(ctx, id, 0);
    if (h == nullptr) return force != 0 ? 0 : dfs::ER_INVALID_HANDLE;
    vol(ctx)->handles.Remove(&h->link);
    free_handle(h);
    return 0;
}

// Removes the entry behind an open handle and, on success, the handle too, so the number must not
// be closed afterwards without force. On failure the handle stays in the list.
UInt32 stdfsRemove(void* ctx, UInt32 id) {
    StdfsVolume* v = vol(ctx);
    StdfsHandle* h = find_handle(ctx, id, 0);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (h->kind == kStdfsFile) {
        if (h->fd >= 0 && posix::close(h->fd) != 0) return report("close", 6);
        h->fd = -1;
        // The descriptor is gone and a reopened one starts at 0, so the cached position may no
        // longer be trusted; the next transfer seeks first.
        h->positionValid = 0;
        if (posix::unlink(h->path) != 0) {
            // The error is recorded before the reopen, which would set errno anew. The reopen
            // gives the kept handle a descriptor again.
            UInt32 rc = report("unlink", 7);
            h->fd = posix::open(h->path, static_cast<int>(to_open_flags(h->mode)));
            return rc;
        }
    } else {
        // An empty name yields the directory's own path. No other path is composed before rmdir
        // and the reopen, so the text stays valid for both.
        const char* full = make_path(v, h, "", nullptr);
        if (full == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        if (h->dir != nullptr && closedir(h->dir) != 0) return report("closedir", 8);
        h->dir = nullptr;
        h->position = 0xFFFFFFFF;
        if (posix::rmdir(full) != 0) {
            // As with files, the code is taken first and the stream then opened again from the
            // start, with index 0 to match.
            UInt32 rc = report("rmdir", 9);
            h->dir = posix::opendir(full);
            if (h->dir != nullptr) close_on_exec(dirfd(h->dir));
            h->position = 0;
            return rc;
        }
    }
    v->handles.Remove(&h->link);
    free_handle(h);
    return 0;
}

// The entries of a folder other than "." and "..", with their paths and status, for the
// callbacks of RemoveAll and ChmodAll. The visitor answers 0 to go on.
template <class Visit>
UInt32 walk(void* ctx, UInt32 dirId, const char* pattern, dfs_FilterProc filter, Visit visit) {
    StdfsVolume* v = vol(ctx);
    StdfsHandle* dir = find_handle(ctx, dirId, kStdfsDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    if (pattern == nullptr) return dfs::ER_NOT_SUPPORTED;
    if ((std::strcmp(pattern, "*") != 0 && std::strcmp(pattern, "*.*") != 0) || filter == nullptr) {
        return dfs::ER_INVALID_PARAMETER;
    }
    // The walk uses the handle's one stream, shared with stdfsGetDirEntry. It is rewound before
    // the walk and again after it, so that the cached index fits the stream.
    rewind_dir(dir);
    UInt32 rc = 0;
    while (rc == 0) {
        errno = 0;
        struct dirent* d = readdir(dir->dir);
        if (d == nullptr) break;
        if (is_dot(d->d_name)) continue;
        ++dir->position;
        dir->dirPosition = telldir(dir->dir);
        const char* full = make_path(v, dir, d->d_name, nullptr);
        if (full == nullptr) {
            rc = dfs::ER_MEMORY_INSUFFICIENT;
            break;
        }
        struct stat st {};
        // lstat describes a link itself and not its target, so visitors can recognise links by
        // their type.
        if (posix::lstat(full, &st) != 0) {
            rc = report("stat", 10);
            break;
        }
        rc = visit(d->d_name, full, st);
    }
    rewind_dir(dir);
    return rc;
}

// The filter decides for each entry: 0 deletes, 1 keeps, and anything else cancels the walk.
// Entries deleted before a cancel stay deleted.
UInt32 stdfsRemoveAll(void* ctx, UInt32 dirId, const char* pattern, dfs_FilterProc filter, void* user) {
    return walk(ctx, dirId, pattern, filter, [&](const char* name, const char* full, const struct stat& st) -> UInt32 {
        UInt32 decision = filter(name, attributes_of(st), user);
        if (decision == 1) return 0;
        if (decision != 0) return dfs::ER_CANCELED;
        // On Linux, unlink refuses a folder with EISDIR, which ends the walk as an invalid
        // parameter. The filter must therefore answer 1 for entries with the directory attribute.
        return posix::unlink(full) == 0 ? 0 : report("unlink", 11);
    });
}

// The filter returns the attributes it wants. The same value leaves the entry alone and 255
// cancels; 255 is tested before the unsupported bits, as it would contain them.
UInt32 stdfsChmodAll(void* ctx, UInt32 dirId, const char* pattern, dfs_FilterProc filter, void* user) {
    return walk(ctx, dirId, pattern, filter, [&](const char* name, const char* full, const struct stat& st) -> UInt32 {
        UInt8 current = attributes_of(st);
        UInt32 wanted = filter(name, current, user);
        if (wanted == current) return 0;
        if (wanted == 255) return dfs::ER_CANCELED;
        if (const char* text = unchangeable(static_cast<UInt8>(wanted))) {
            dfs_Debug::PutMsg(dfs_Debug::m_bInfo, text);
            return dfs::ER_UNSUCCESSFUL;
        }
        // A link in the folder is left as it is: chmod would change what it points at.
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return 0;
        bool ro = (wanted & dfs::kAttrReadOnly) != 0;
        // The type bits are masked off before the mode is changed: a folder at 0755 made read-only
        // becomes 0555.
        return posix::chmod(full, mode_with_read_only(st.st_mode & 07777, ro)) == 0 ? 0 : report("chmod", 12);
    });
}

// Changes one entry by name. Just the read-only bit has an effect; archive, system and hidden are
// refused before the host is touched.
UInt32 stdfsChmod(void* ctx, UInt32 dirId, const char* path, UInt8 attributes) {
    StdfsVolume* v = vol(ctx);
    StdfsHandle* dir = find_handle(ctx, dirId, kStdfsDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    if (path == nullptr || !dfs_Stdfs::CheckName(path, '\\')) return dfs::ER_INVALID_PARAMETER;
    const char* full = make_vetted_path(v, dir, path, nullptr);
    if (full == nullptr) return dfs::ER_INVALID_PARAMETER;
    if (const char* text = unchangeable(attributes)) {
        dfs_Debug::PutMsg(dfs_Debug::m_bInfo, text);
        return dfs::ER_INVALID_PARAMETER;
    }
    struct stat st {};
    if (posix::lstat(full, &st) != 0) return report("stat", 13);
    // A link is refused because chmod would act on its target.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return dfs::ER_INVALID_PARAMETER;
    bool ro = (attributes & dfs::kAttrReadOnly) != 0;
    return posix::chmod(full, mode_with_read_only(st.st_mode & 07777, ro)) == 0 ? 0 : report("chmod", 14);
}

// Puts a file's data, or a directory's entries, on the medium. The handle is checked first, so a
// bad number is an error even while host syncs are skipped.
UInt32 stdfsFlushFile(void* ctx, UInt32 id) {
    StdfsHandle* h = find_handle(ctx, id, 0);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    int fd = h->kind == kStdfsFile ? h->fd : h->dir != nullptr ? dirfd(h->dir) : -1;
    if (s_skipHostSync.load(std::memory_order_relaxed)) return 0;
    return fd >= 0 && fsync(fd) != 0 ? report("fsync", 15) : 0;
}

UInt32 stdfsFlushVolume(void* ctx, UInt32 selector) {
    if (ctx == nullptr) return dfs::ER_INVALID_PARAMETER;
    // Selectors 0 and 0xFFFFFFFD to 0xFFFFFFFF sync the whole volume; for the rest nothing is done
    // and 0 is returned.
    if (selector == 0 || selector >= 0xFFFFFFFD) sync_volume(vol(ctx));
    return 0;
}

// Finds an entry by its index, with "." and ".." not counted. Asking for 0, 1, 2 in turn reads
// straight on, as the stream already stands at the next entry.
UInt32 stdfsGetDirEntry(void* ctx, UInt32 dirId, UInt32 index, dfs_Global::DirEntry* entry) {
    StdfsVolume* v = vol(ctx);
    if (entry == nullptr) return dfs::ER_INVALID_PARAMETER;
    StdfsHandle* dir = find_handle(ctx, dirId, kStdfsDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    // The stream cannot step back, so a lower index starts again. With position 5, index 5 reads
    // on and index 7 skips two entries, while index 2 rewinds and skips two.
    if (index < dir->position) rewind_dir(dir);
    UInt32 at = static_cast<UInt32>(dir->position);
    while (struct dirent* d = readdir(dir->dir)) {
        dfs_Debug::PutMsg(dfs_Debug::m_bInfo, d->d_name);
        if (is_dot(d->d_name)) continue;
        if (at != index) {
            ++at;
            continue;
        }
        // Stored before the checks below, so an entry refused there still counts as read and the
        // next index goes on behind it.
        dir->position = index + 1;
        dir->dirPosition = telldir(dir->dir);
        const char* full = make_path(v, dir, d->d_name, nullptr);
        if (full == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        // Status from the name, nothing opened: a FIFO, a device or a link in the host
        // folder is refused as it stands.
        struct stat st {};
        if (posix::lstat(full, &st) != 0) return report("stat", 16);
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return dfs::ER_INVALID_PARAMETER;
        clear_entry(entry, S_ISDIR(st.st_mode) ? kStdfsDir : kStdfsFile, d->d_name);
        return entry->detail != 0 ? fill_detail(st, entry) : 0;
    }
    // The index lies past the last entry. The rewind makes the next request count from the start
    // of the folder.
    rewind_dir(dir);
    return dfs::ER_NO_MORE_FILES;
}

// Describes an open handle: name and kind come from the handle, the status from its descriptor.
// Without detail no host call is made.
UInt32 stdfsGetEntry(void* ctx, UInt32 id, dfs_Global::DirEntry* entry) {
    StdfsHandle* h = find_handle(ctx, id, 0);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (entry == nullptr) return dfs::ER_INVALID_PARAMETER;
    clear_entry(entry, h->kind, h->name);
    if (entry->detail == 0) return 0;
    int fd = h->kind == kStdfsFile ? h->fd : h->dir != nullptr ? dirfd(h->dir) : -1;
    struct stat st {};
    if (fstat(fd, &st) != 0) return report("fstat", 17);
    return fill_detail(st, entry);
}

// Counts by reading the whole folder, then rewinds. A listing in progress is not lost, but its
// next request reads from the start again.
UInt32 stdfsGetDirEntryCount(void* ctx, UInt32 dirId, UInt32* count) {
    StdfsHandle* dir = find_handle(ctx, dirId, kStdfsDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    if (count == nullptr) return dfs::ER_INVALID_PARAMETER;
    rewind_dir(dir);
    UInt32 n = 0;
    while (struct dirent* d = readdir(dir->dir)) n += is_dot(d->d_name) ? 0 : 1;
    rewind_dir(dir);
    *count = n;
    return 0;
}

UInt32 stdfsGetOpenMode(void* ctx, UInt32 id, UInt32* out) {
    StdfsHandle* h = find_handle(ctx, id, 0);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (out == nullptr) return dfs::ER_INVALID_PARAMETER;
    *out = h->mode;
    return 0;
}

// Returns the cached position, which after stdfsSeek can be one that the descriptor has not
// reached yet.
UInt32 stdfsTell(void* ctx, UInt32 id, UInt64* out) {
    StdfsHandle* h = find_handle(ctx, id, kStdfsFile);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (out == nullptr) return dfs::ER_INVALID_PARAMETER;
    *out = h->position;
    return 0;
}

// Records the position and leaves the host seek to the next transfer, so an unreachable position
// succeeds here and fails in position_at. An unchanged position keeps its valid mark and costs no
// seek later.
UInt32 stdfsSeek(void* ctx, UInt32 id, UInt64 position) {
    StdfsHandle* h = find_handle(ctx, id, kStdfsFile);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (position != h->position) {
        h->position = position;
        h->positionValid = 0;
    }
    return 0;
}

UInt32 stdfsGetVolumeInfo(void* ctx, dfs_Global::VolumeInfo* info) {
    StdfsVolume* v = vol(ctx);
    if (v == nullptr || info == nullptr) return dfs::ER_INVALID_PARAMETER;
    info->formatRevision = v->version;
    info->version2 = 0x100;
    std::memcpy(info->label, v->label, sizeof v->label);
    info->writeProtect = 0;
    info->capability = 0;
    info->one = 1;
    info->volumeStatus = 0;
    struct statvfs fs {};
    if (posix::statvfs(v->mountPath, &fs) != 0) return report("statfs", 18);
    info->eccSectors = 1;
    // The host's block size serves as the sector size. The first space value is the total block
    // count and the other three are the blocks open to ordinary users.
    info->sectorSize = static_cast<UInt32>(fs.f_bsize);
    info->freeSpace[0] = static_cast<UInt32>(fs.f_blocks);
    info->freeSpace[1] = info->freeSpace[2] = info->freeSpace[3] = static_cast<UInt32>(fs.f_bavail);
    return 0;
}

UInt32 stdfsGetWriteDataInfo(void* ctx, void* record) {
    if (ctx == nullptr || record == nullptr) return dfs::ER_INVALID_PARAMETER;
    *static_cast<UInt8*>(record) = 0;
    return 0;
}

UInt32 stdfsPrintLog(void* ctx, UInt32) {
    StdfsVolume* v = vol(ctx);
    if (v == nullptr) return dfs::ER_INVALID_PARAMETER;
    dfs_Debug::PutDfsHex(dfs_Debug::m_bInfo, "open handle count:", v->handles.GetCount());
    MonLib::PutCrLf(dfs_Debug::m_bInfo);
    return 0;
}

// Seeks first when the cached position is not the descriptor's; positions from 2^31 on
// cannot be reached by a 32-bit seek and fail as one.
UInt32 position_at(StdfsHandle* h, UInt64 position) {
    if (position == h->position && h->positionValid != 0) return 0;
    off_t at = position >= static_cast<UInt64>(kStdfsSeekLimit) ? -1 : posix::lseek(h->fd, static_cast<off_t>(position), SEEK_SET);
    if (at < 0) {
        h->positionValid = 0;
        // No host call was made for a position over the limit, so errno would hold an older error;
        // EINVAL is given in its place.
        return dfs_Stdfs::ReportError("lseek", position >= static_cast<UInt64>(kStdfsSeekLimit) ? EINVAL : errno, 19);
    }
    h->position = position;
    h->positionValid = 1;
    return 0;
}

// Reads at a given position and moves the cached one on by what was read. Fewer bytes than asked
// for is a success, so callers must look at count.
UInt32 stdfsRead(void* ctx, UInt32 id, UInt64 position, void* buffer, UInt32 length, UInt32* count) {
    StdfsHandle* h = find_handle(ctx, id, kStdfsFile);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (buffer == nullptr) return dfs::ER_INVALID_PARAMETER;
    if (count != nullptr) *count = 0;
    UInt32 rc = position_at(h, position);
    if (rc != 0) return rc;
    ssize_t n = posix::read(h->fd, buffer, length);
    if (n < 0) {
        // After a failed read the descriptor's place is unknown, and clearing the mark forces a
        // seek before the next transfer.
        h->positionValid = 0;
        return report("read", 20);
    }
    h->position += static_cast<UInt64>(n);
    h->positionValid = 1;
    if (count != nullptr) *count = static_cast<UInt32>(n);
    // No bytes at all is reported as end of file, and a request of length 0 gives the same result.
    return n == 0 ? dfs::ER_END_OF_FILE : 0;
}

// Writes at a given position. A result of 0 does not mean that everything was written: callers
// must compare count with length.
UInt32 stdfsWrite(void* ctx, UInt32 id, UInt64 position, const void* buffer, UInt32 length, UInt32* count) {
    StdfsHandle* h = find_handle(ctx, id, kStdfsFile);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (buffer == nullptr) return dfs::ER_INVALID_PARAMETER;
    if (count != nullptr) *count = 0;
    UInt32 rc = position_at(h, position);
    if (rc != 0) return rc;
    // In pieces of at most 32 KiB, as the host's own programs write: given megabytes at once,
    // the host's file system takes its cache pages in blocks as large (up to 2 MiB), and on a
    // virtualised host such blocks are often memory the host gave back, each first use a
    // round of faults below it (a 96 MiB file in 2 MiB writes took 200-400 ms in one run of
    // two, in 32 KiB writes 22-28 ms). A piece written short, or failing after others were
    // written, ends the write as a short one.
    constexpr UInt32 kHostPiece = 32 * 1024;
    const auto* from = static_cast<const UInt8*>(buffer);
    ssize_t n = 0;
    while (static_cast<UInt32>(n) < length) {
        // 100 KiB goes out as 32, 32, 32 and 4 KiB.
        const UInt32 piece = std::min(kHostPiece, length - static_cast<UInt32>(n));
        const ssize_t put = posix::write(h->fd, from + n, piece);
        // An error on the first piece is reported as such. On a later piece the loop just ends,
        // and the bytes already written are counted and returned with 0.
        if (put < 0 && n == 0) {
            h->positionValid = 0;
            return report("write", 21);
        }
        if (put <= 0) break;
        n += put;
        if (static_cast<UInt32>(put) < piece) break;
    }
    h->position += static_cast<UInt64>(n);
    h->positionValid = 1;
    if (count != nullptr) *count = static_cast<UInt32>(n);
    return 0;
}

// Renames within the volume; both names are taken relative to the same directory handle. The
// unnamed argument is ignored.
UInt32 stdfsRename(void* ctx, UInt32 dirId, UInt32, const char* oldPath, const char* newPath) {
    StdfsVolume* v = vol(ctx);
    if (oldPath == nullptr || newPath == nullptr) return dfs::ER_INVALID_PARAMETER;
    StdfsHandle* dir = find_handle(ctx, dirId, kStdfsDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    if (!dfs_Stdfs::CheckName(oldPath, '\\') || !dfs_Stdfs::CheckName(newPath, '\\')) return dfs::ER_INVALID_PARAMETER;
    const char* from = make_vetted_path(v, dir, oldPath, nullptr);
    if (from == nullptr) return dfs::ER_INVALID_PARAMETER;
    size_t n = std::strlen(from) + 1;
    // The second make_vetted_path call writes over the area that holds the first path, so the old
    // path is copied before it.
    auto* copy = static_cast<char*>(dfs_MemManager::Alloc(static_cast<UInt32>(n)));
    if (copy == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    std::memcpy(copy, from, n);
    UInt32 rc = 0;
    const char* to = make_vetted_path(v, dir, newPath, nullptr);
    if (to == nullptr) {
        rc = dfs::ER_INVALID_PARAMETER;
    } else {
        dfs_Debug::PutMsg(dfs_Debug::m_bInfo, "rename exec.");
        dfs_Debug::PutMsg(dfs_Debug::m_bInfo, copy);
        dfs_Debug::PutMsg(dfs_Debug::m_bInfo, to);
        struct stat st {};
        // The host's rename would replace an existing file without a word, hence the look at the
        // target first. lstat also finds a link whose target is missing.
        if (posix::lstat(to, &st) == 0) rc = dfs::ER_INVALID_PARAMETER;  // never onto an existing name
        else if (posix::rename(copy, to) != 0) rc = report("rename", 22);
    }
    dfs_MemManager::Free(copy);
    return rc;
}

// The reverse of put_date: local time, with 2024 and month 3 going back to 124 and 2.
time_t to_time(const dfs_Global::DateTime& d) {
    struct tm t {};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.month - 1;
    t.tm_mday = d.day;
    t.tm_hour = d.hour;
    t.tm_min = d.minute;
    t.tm_sec = d.second;
    t.tm_isdst = -1;  // the C library knows whether summer time applied then
    return mktime(&t);
}

// Sets a file's modification and access times; the creation time is accepted but not used. With
// both pointers null there is nothing to do and 0 is returned.
UInt32 stdfsSetFileTime(void* ctx, UInt32 id, const dfs_Global::DateTime* modify, const dfs_Global::DateTime* access,
                        const dfs_Global::DateTime*) {
    StdfsHandle* h = find_handle(ctx, id, kStdfsFile);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (modify == nullptr && access == nullptr) return 0;
    struct stat st {};
    if (fstat(h->fd, &st) != 0) return report("fstat", 23);
    // The host call sets both times at once, so it starts from the current ones and a time that
    // was not given keeps its value. The access time comes first.
    time_t times[2] = {st.st_atime, st.st_mtime};
    if (modify != nullptr) times[1] = to_time(*modify);
    if (access != nullptr) times[0] = to_time(*access);
    return posix::utime(h->path, times) == 0 ? 0 : report("utime", 24);
}

// Checks the handle and leaves the file's size as it is; both sizes are ignored.
UInt32 stdfsSetFileSize(void* ctx, UInt32 id, UInt64, UInt64) {
    return find_handle(ctx, id, kStdfsFile) == nullptr ? dfs::ER_INVALID_HANDLE : 0;
}

struct ErrnoRow {
    int error;
    const char* text;
};
// Linux error numbers with the text for the log. 41 and 58 have no row, so ReportError prints such
// a number in decimal.
const ErrnoRow kErrnoRows[] = {
    {1, "EPERM                     1 Operation not permitted"},
    {2, "ENOENT                    2 No such file or directory"},
    {3, "ESRCH                     3 No such process"},
    {4, "EINTR                     4 Interrupted system call"},
    {5, "EIO                       5 I/O error"},
    {6, "ENXIO                     6 No such device or address"},
    {7, "E2BIG                     7 Argument list too long"},
    {8, "ENOEXEC                   8 Exec format error"},
    {9, "EBADF                     9 Bad file number"},
    {10, "ECHILD                   10 No child processes"},
    {11, "EAGAIN                   11 Try again or Operation would block"},
    {12, "ENOMEM                   12 Out of memory"},
    {13, "EACCES                   13 Permission denied"},
    {14, "EFAULT                   14 Bad address"},
    {15, "ENOTBLK                  15 Block device required"},
    {16, "EBUSY                    16 Device or resource busy"},
    {17, "EEXIST                   17 File exists"},
    {18, "EXDEV                    18 Cross-device link"},
    {19, "ENODEV                   19 No such device"},
    {20, "ENOTDIR                  20 Not a directory"},
    {21, "EISDIR                   21 Is a directory"},
    {22, "EINVAL                   22 Invalid argument"},
    {23, "ENFILE                   23 File table overflow"},
    {24, "EMFILE                   24 Too many open files"},
    {25, "ENOTTY                   25 Not a typewriter"},
    {26, "ETXTBSY                  26 Text file busy"},
    {27, "EFBIG                    27 File too large"},
    {28, "ENOSPC                   28 No space left on device"},
    {29, "ESPIPE                   29 Illegal seek"},
    {30, "EROFS                    30 Read-only file system"},
    {31, "EMLINK                   31 Too many links"},
    {32, "EPIPE                    32 Broken pipe"},
    {33, "EDOM                     33 Math argument out of domain of func"},
    {34, "ERANGE                   34 Math result not representable"},
    {35, "EDEADLK                  35 Resource deadlock would occur"},
    {36, "ENAMETOOLONG             36 File name too long"},
    {37, "ENOLCK                   37 No record locks available"},
    {38, "ENOSYS                   38 Function not implemented"},
    {39, "ENOTEMPTY                39 Directory not empty"},
    {40, "ELOOP                    40 Too many symbolic links encountered"},
    {42, "ENOMSG                   42 No message of desired type"},
    {43, "EIDRM                    43 Identifier removed"},
    {44, "ECHRNG                   44 Channel number out of range"},
    {45, "EL2NSYNC                 45 Level 2 not synchronized"},
    {46, "EL3HLT                   46 Level 3 halted"},
    {47, "EL3RST                   47 Level 3 reset"},
    {48, "ELNRNG                   48 Link number out of range"},
    {49, "EUNATCH                  49 Protocol driver not attached"},
    {50, "ENOCSI                   50 No CSI structure available"},
    {51, "EL2HLT                   51 Level 2 halted"},
    {52, "EBADE                    52 Invalid exchange"},
    {53, "EBADR                    53 Invalid request descriptor"},
    {54, "EXFULL                   54 Exchange full"},
    {55, "ENOANO                   55 No anode"},
    {56, "EBADRQC                  56 Invalid request code"},
    {57, "EBADSLT                  57 Invalid slot"},
    {59, "EBFONT                   59 Bad font file format"},
    {60, "ENOSTR                   60 Device not a stream"},
    {61, "ENODATA                  61 No data available"},
    {62, "ETIME                    62 Timer expired"},
    {63, "ENOSR                    63 Out of streams resources"},
    {64, "ENONET                   64 Machine is not on the network"},
    {65, "ENOPKG                   65 Package not installed"},
    {66, "EREMOTE                  66 Object is remote"},
    {67, "ENOLINK                  67 Link has been severed"},
    {68, "EADV                     68 Advertise error"},
    {69, "ESRMNT                   69 Srmount error"},
    {70, "ECOMM                    70 Communication error on send"},
    {71, "EPROTO                   71 Protocol error"},
    {72, "EMULTIHOP                72 Multihop attempted"},
    {73, "EDOTDOT                  73 RFS specific error"},
    {74, "EBADMSG                  74 Not a data message"},
    {75, "EOVERFLOW                75 Value too large for defined data type"},
    {76, "ENOTUNIQ                 76 Name not unique on network"},
    {77, "EBADFD                   77 File descriptor in bad state"},
    {78, "EREMCHG                  78 Remote address changed"},
    {79, "ELIBACC                  79 Can not access a needed shared library"},
    {80, "ELIBBAD                  80 Accessing a corrupted shared library"},
    {81, "ELIBSCN                  81 .lib section in a.out corrupted"},
    {82, "ELIBMAX                  82 Attempting to link in too many shared libraries"},
    {83, "ELIBEXEC                 83 Cannot exec a shared library directly"},
    {84, "EILSEQ                   84 Illegal byte sequence"},
    {85, "ERESTART                 85 Interrupted system call should be restarted"},
    {86, "ESTRPIPE                 86 Streams pipe error"},
    {87, "EUSERS                   87 Too many users"},
    {88, "ENOTSOCK                 88 Socket operation on non-socket"},
    {89, "EDESTADDRREQ             89 Destination address required"},
    {90, "EMSGSIZE                 90 Message too long"},
    {91, "EPROTOTYPE               91 Protocol wrong type for socket"},
    {92, "ENOPROTOOPT              92 Protocol not available"},
    {93, "EPROTONOSUPPORT          93 Protocol not supported"},
    {94, "ESOCKTNOSUPPORT          94 Socket type not supported"},
    {95, "EOPNOTSUPP               95 Operation not supported on transport endpoint"},
    {96, "EPFNOSUPPORT             96 Protocol family not supported"},
    {97, "EAFNOSUPPORT             97 Address family not supported by protocol"},
    {98, "EADDRINUSE               98 Address already in use"},
    {99, "EADDRNOTAVAIL            99 Cannot assign requested address"},
    {100, "ENETDOWN                100 Network is down"},
    {101, "ENETUNREACH             101 Network is unreachable"},
    {102, "ENETRESET               102 Network dropped connection because of reset"},
    {103, "ECONNABORTED            103 Software caused connection abort"},
    {104, "ECONNRESET              104 Connection reset by peer"},
    {105, "ENOBUFS                 105 No buffer space available"},
    {106, "EISCONN                 106 Transport endpoint is already connected"},
    {107, "ENOTCONN                107 Transport endpoint is not connected"},
    {108, "ESHUTDOWN               108 Cannot send after transport endpoint shutdown"},
    {109, "ETOOMANYREFS            109 Too many references: cannot splice"},
    {110, "ETIMEDOUT               110 Connection timed out"},
    {111, "ECONNREFUSED            111 Connection refused"},
    {112, "EHOSTDOWN               112 Host is down"},
    {113, "EHOSTUNREACH            113 No route to host"},
    {114, "EALREADY                114 Operation already in progress"},
    {115, "EINPROGRESS             115 Operation now in progress"},
    {116, "ESTALE                  116 Stale NFS file handle"},
    {117, "EUCLEAN                 117 Structure needs cleaning"},
    {118, "ENOTNAM                 118 Not a XENIX named type file"},
    {119, "ENAVAIL                 119 No XENIX semaphores available"},
    {120, "EISNAM                  120 Is a named type file"},
    {121, "EREMOTEIO               121 Remote I/O error"},
    {122, "EDQUOT                  122 Quota exceeded"},
    {123, "ENOMEDIUM               123 No medium found"},
    {124, "EMEDIUMTYPE             124 Wrong medium type"},
    {125, "ECANCELED               125 Operation Canceled"},
};

}  // namespace

// Turns off the syncs of flush and unmount for all volumes. The flag is set and never cleared, so
// this lasts until the process ends. It guards no other data, so relaxed order is enough.
void dfs_Stdfs::SkipHostSync() { s_skipHostSync.store(true, std::memory_order_relaxed); }

// Checks characters and the length of each component, not of the whole path: 255 characters
// between separators pass, 256 do not. Empty text and empty components pass too, and so do "." and
// "..", which make_path refuses later. With '\' as separator a '/' is refused.
bool dfs_Stdfs::CheckName(const char* path, char separator) {
    if (path == nullptr) return false;
    UInt32 run = 0;
    for (const char* p = path; *p != '\0'; ++p) {
        char c = *p;
        if (c == separator) {
            run = 0;
            continue;
        }
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == ' ' || c == '_';
        if (!ok || ++run > kStdfsNameMax) return false;
    }
    return true;
}

// Returns null for a number without a row, 0 included.
const char* dfs_Stdfs::GetErrnoText(int error) {
    for (const ErrnoRow& row : kErrnoRows) {
        if (row.error == error) return row.text;
    }
    return nullptr;
}

// Maps a host error to a DFS code and logs it when error output is on. Error 0 returns 0, and
// errors without a case of their own become ER_UNSUCCESSFUL.
UInt32 dfs_Stdfs::ReportError(const char* call, int error, UInt32 site) {
    UInt32 rc;
    switch (error) {
    case 0: return 0;
    case ENOENT: rc = dfs::ER_NAME_NOT_FOUND; break;
    case EACCES: case EROFS: rc = dfs::ER_ACCESS_DENIED; break;
    case EEXIST: rc = dfs::ER_NAME_COLLISION; break;
    case EISDIR: rc = dfs::ER_INVALID_PARAMETER; break;
    case EMFILE: rc = dfs::ER_TOO_MANY_OPEN_FILES; break;
    case ENOSPC: rc = dfs::ER_DISC_FULL; break;
    default: rc = dfs::ER_UNSUCCESSFUL; break;
    }
    // A missing name is returned without a log entry, so probing for files that may not exist
    // prints nothing.
    if (dfs_Debug::m_bError && error != ENOENT) {
        MonLib::PutStr("\r\n[DFS] ## STDFS ERROR ## line = ");
        MonLib::PutDec(site);
        MonLib::PutCrLf();
        if (call != nullptr) {
            MonLib::PutStr("- func  = ");
            MonLib::PutStr(call);
            MonLib::PutCrLf();
        }
        MonLib::PutStr("- errno = ");
        if (const char* text = GetErrnoText(error)) MonLib::PutStr(text);
        else MonLib::PutDec(static_cast<UInt32>(error));
        MonLib::PutCrLf();
        MonLib::PutStr("- ret   = 0x");
        MonLib::PutHex(8, rc);
        MonLib::PutCrLf();
    }
    return rc;
}

// Builds the row through which the DFS core reaches the functions above; they are local to this
// file, so the row is the way to them. A new entry function has to be assigned here to take
// effect.
dfs_FTableRow dfs_Stdfs::MakeRow() {
    dfs_FTableRow row{.name = "STDFS", .sectorIo = 0, .writeDataInfo = 0, .fullPath = 1, .zero = 0,
                      .poolSize = 0xBFC00, .kindMask = 0x20};
    row.fpChmod = stdfsChmod;
    row.fpChmodAll = stdfsChmodAll;
    row.fpCreate = stdfsCreate;
    row.fpRemoveEntry = stdfsRemove;
    row.fpRemoveAll = stdfsRemoveAll;
    row.fpFlushFile = stdfsFlushFile;
    row.fpFlushVolume = stdfsFlushVolume;
    row.fpGetDirEntry = stdfsGetDirEntry;
    row.fpGetEntry = stdfsGetEntry;
    row.fpGetDirEntryCount = stdfsGetDirEntryCount;
    row.fpGetOpenMode = stdfsGetOpenMode;
    row.fpTell = stdfsTell;
    row.fpGetVolumeInfo = stdfsGetVolumeInfo;
    row.fpGetWriteDataInfo = stdfsGetWriteDataInfo;
    // Lookup is the open function: finding a name also makes a handle, which the caller has to
    // close.
    row.fpLookup = stdfsOpen;
    row.fpMount = stdfsMount;
    row.fpPrintLog = stdfsPrintLog;
    row.fpRead = stdfsRead;
    row.fpClose = stdfsClose;
    row.fpRename = stdfsRename;
    row.fpSetFileTime = stdfsSetFileTime;
    row.fpSetFileSize = stdfsSetFileSize;
    row.fpSeek = stdfsSeek;
    row.fpUnmount = stdfsUnmount;
    row.fpWrite = stdfsWrite;
    // The same function as the plain write, so no sync is made here; data is put on the medium by
    // the flush entries and by unmount.
    row.fpWriteAndFlush = stdfsWrite;
    return row;
}
