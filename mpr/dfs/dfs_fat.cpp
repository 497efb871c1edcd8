/*
 * Implements the FAT back end of the file-system library on top of the Fsys engine and offers it
 * as a row of function pointers built by MakeRow. A mount allocates a context and a root directory
 * handle; later calls pass that context, mostly with a handle number that is looked up in its
 * list. A typical operation checks handle, parameters and write protection, asks the
 * simulated-error hook, builds a full path in the context's one path buffer, calls the engine
 * through dfs_FsysLog and turns a negative result into a library code with MapFsysError.
 * Unmounting frees the handles and the context.
 */
#include "mpr/dfs/dfs_fat.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "fs/fsys/fsys.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_fat_log.h"
#include "mpr/dfs/dfs_fsys_log.h"
#include "mpr/dfs/dfs_internal.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/utils/link_list.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/memlib/mem_config.h"

namespace {

constexpr UInt32 kFatDeviceNameMax = 20;
constexpr UInt32 kFatPathSize = 256;
constexpr UInt8 kFatAttrAll = 128;
constexpr UInt32 kFatKindDir = 1;
constexpr UInt32 kFatKindFile = 2;
// The end of an enumeration is a positive result, so a test for r < 0 does not see it. Loops run
// while r is 0 and then ask fat_enum_end.
constexpr Int32 kFsysEnumEnd = 2;

// One open file or directory. Directories have no engine handle, only a name and a parent from
// which paths are built; files own a heap copy of their path and an engine handle. Handles are
// zero-filled on allocation, so unset fields are 0 or null.
struct FatHandle {
    LinkNode link;  // first: the context's open list links through it
    UInt32 id;      // the handle number the client holds
    char name[13];
    UInt32 mode;
    UInt32 kind;
    // Not owned and not counted: a directory handle must stay open as long as handles below it are
    // used to build paths.
    FatHandle* parent;
    // Index of the entry that the next FindNext on find would deliver; 0 means that no enumeration
    // is under way and the next read starts from the front.
    UInt32 cursor;
    FsysFind find;
    // Kept for files only, because the context's path buffer is overwritten by the next path that
    // is built. Null for directories.
    char* path;
    FsysFileHandle fsys;
    // The position the client sees. The engine's own file pointer is known to agree with it only
    // while synced is non-zero; otherwise fat_transfer seeks first.
    UInt64 position;
    UInt8 synced;
};

struct FatContext {
    char deviceName[kFatDeviceNameMax + 1];
    UInt8 code;
    char drive[3];
    // Non-zero when the mount was handed a drive letter instead of mounting the device itself. The
    // engine's mount then belongs to the caller and unmounting leaves it alone.
    UInt8 byCaller;
    LinkList handles;
    UInt32 nextId;
    // Shared scratch buffer of fat_build_path. A pointer into it is good until the next build, so
    // code that needs two paths copies the first.
    char path[kFatPathSize];
    UInt16 formatRevision;
    char label[12];
    // Zero when writable. Holds 16 for a protected drive and 128 for a volume that awaits salvage;
    // the operations only test for non-zero, but fatGetVolumeInfo passes the value on.
    UInt8 writeProtect;
    // Once set it stays set for the life of the mount, and further device write failures are
    // reported as ER_FAT_BAD_BLOCK_OVER without asking the drive.
    UInt8 badBlock;
    UInt32 volumeStatus;
    // Set only while fat_walk runs; the engine's callback gets the context and finds the client's
    // filter here.
    dfs_FilterProc filter;
    void* filterUser;
};

// fatFindFirst and fatFindNext copy the whole FsysFind into that byte area, so a larger structure
// would overrun it.
static_assert(sizeof(FsysFind) <= sizeof(dfs_Global::FindRecord::backEndState), "find state fits the record");

// clang-format off
const DfsFsysError kFatFsysErrors[] = {
    {0x80000000, "FSYS_E_FAIL", 0xE800002},            {0x80000010, "FSYS_E_UNINITIALIZED", 0xE100006},
    {0x80000011, "FSYS_E_UNSUPPORTED", 0xE100004},     {0x80000020, "FSYS_E_ALREADYINITIALIZED", 0xE100006},
    {0x80000021, "FSYS_E_ALREADYMOUNTED", 0xEF10002},  {0x80000022, "FSYS_E_ALREADYEXIST", 0xEF00002},
    {0x80000030, "FSYS_E_INVALIDPARAM", 0xE810001},    {0x80000031, "FSYS_E_INVALIDDRIVE", 0xE810001},
    {0x80000032, "FSYS_E_INVALIDHANDLE", 0xE100001},   {0x80000033, "FSYS_E_INVALIDOPERATION", 0xE100006},
    {0x80000040, "FSYS_E_BADDRIVELETTER", 0xE810001},  {0x80000041, "FSYS_E_BADNAME", 0xE810001},
    {0x80000050, "FSYS_E_BPBNOTFOUND", 0xE520001},     {0x80000051, "FSYS_E_NOTFOUND", 0xEF00001},
    {0x80000060, "FSYS_E_TOOMANYMOUNTS", 0xE100002},   {0x80000061, "FSYS_E_TOOMANYOPENFILES", 0xEF0000D},
    {0x80000080, "FSYS_E_OPENFILEEXIST", 0xEF00006},   {0x80000081, "FSYS_E_ACCESSDENIED", 0xE600002},
    {0x80000082, "FSYS_E_DISKFULL", 0xEF00008},        {0x80000083, "FSYS_E_ROOTDIRECTORYFULL", 0xEF0000C},
    {0x80000084, "FSYS_E_FILELIMITOVERFLOW", 0xE100007}, {0x80000085, "FSYS_E_WRITEPROTECTED", 0xE600001},
    {0x80000086, "FSYS_E_CORRUPTFAT", 0xE520001},      {0x80000087, "FSYS_E_DIRECTORYNOTEMPTY", 0xE100006},
    {0x80000088, "FSYS_E_SYSTEM", 0xE800001},          {0x80000089, "FSYS_E_CANCELED", 0xEF30001},
    {0x80000090, "FSYS_E_CANNOTGRECMOUNT", 0xE800002}, {0x80000091, "FSYS_E_NEEDSALVAGE", 0},
    {0x80010000, "FSYS_E_DEVICEOPENFAILED", 0xE900001}, {0x80010001, "FSYS_E_DEVICECLOSEFAILED", 0xE900001},
    {0x80010002, "FSYS_E_DEVICEREADFAILED", 0xEF0000E}, {0x80010003, "FSYS_E_DEVICEWRITEFAILED", 0xEF0000F},
    {0x80010004, "FSYS_E_DEVICEPOWEROFF", 0xEF00011},
};
// clang-format on
constexpr UInt32 kFsysNeedSalvage = 0x80000091;
constexpr UInt32 kFsysDeviceWriteFailed = 0x80010003;
// The engine returns signed values while its codes are written unsigned; these are the signed
// forms that the callbacks hand back to it.
constexpr Int32 kFsysCanceled = static_cast<Int32>(0x80000089u);
constexpr Int32 kFsysFail = static_cast<Int32>(0x80000000u);
constexpr Int32 kFsysInvalidParam = static_cast<Int32>(0x80000030u);

FatContext* fat_ctx(void* ctx) { return static_cast<FatContext*>(ctx); }

FatHandle* fat_find(FatContext* c, UInt32 id) {
    if (c == nullptr || id == 0) return nullptr;
    for (LinkNode* n = c->handles.GetHead(); n != nullptr; n = n->mp_next) {
        // Valid because link is the first member of FatHandle, so node and handle share one
        // address.
        auto* h = reinterpret_cast<FatHandle*>(n);
        if (h->id == id) return h;
    }
    return nullptr;
}

// The handle of that kind (0 any), or null for "Invalid Handle".
FatHandle* fat_handle(void* ctx, UInt32 id, UInt32 kind) {
    FatHandle* h = fat_find(fat_ctx(ctx), id);
    // A number of the wrong kind is treated like an unknown one: a file's handle passed where a
    // directory is due yields null.
    return h != nullptr && (kind == 0 || h->kind == kind) ? h : nullptr;
}

FatHandle* fat_new_handle(FatContext* c, const char* name, UInt32 mode, UInt32 kind, FatHandle* parent) {
    auto* h = static_cast<FatHandle*>(dfs_MemManager::Alloc(sizeof(FatHandle)));
    if (h == nullptr) return nullptr;
    std::memset(static_cast<void*>(h), 0, sizeof *h);
    std::memcpy(h->name, name, strnlen(name, 12));
    h->mode = mode;
    h->kind = kind;
    h->parent = parent;
    // Handle number 0 is reserved for none, so the counter steps from 0xFFFFFFFF over 0 to 1.
    h->id = ++c->nextId == 0 ? ++c->nextId : c->nextId;
    return h;
}

// Separate from creation so that a handle becomes visible to the client's calls only after the
// engine has accepted the operation.
void fat_list(FatContext* c, FatHandle* h) { c->handles.AddTail(&h->link); }

// Gives a file handle its heap copy of the Fsys path; false (and the handle freed) without
// memory.
bool fat_keep_path(FatHandle* h, const char* path) {
    size_t n = std::strlen(path) + 1;
    h->path = static_cast<char*>(dfs_MemManager::Alloc(static_cast<UInt32>(n)));
    if (h->path == nullptr) {
        // Freed here, so a caller must not touch the handle after a false result. The handle has
        // not been listed yet at this point.
        dfs_MemManager::Free(h);
        return false;
    }
    std::memcpy(h->path, path, n);
    return true;
}

void fat_free_handle(FatHandle* h) {
    if (h == nullptr) return;
    dfs_MemManager::Free(h->path);
    dfs_MemManager::Free(h);
}

bool fat_name_char(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '~' ||
           ch == '_' || ch == '.';
}

// Builds "X:" + path in the context's buffer; null when it does not fit.
const char* fat_build_path(FatContext* c, FatHandle* dir, const char* name) {
    // The path is written from the end of the buffer backwards, since the parents are met
    // innermost first. For A.TXT in 100 below DCIM on drive A, the text grows from A.TXT to
    // \A.TXT, \100\A.TXT, \DCIM\100\A.TXT and finally A:\DCIM\100\A.TXT.
    char* end = c->path + kFatPathSize - 1;
    *end = '\0';
    char* p = end;
    auto prepend = [&](const char* text, size_t n) {
        if (static_cast<size_t>(p - c->path) < n) return false;
        p -= n;
        std::memcpy(p, text, n);
        return true;
    };
    size_t nameLength = name != nullptr ? std::strlen(name) : 0;
    if (!prepend(name != nullptr ? name : "", nameLength)) return nullptr;
    // A name that begins with a backslash is taken from the root and dir is not looked at, which
    // is why fatMove can pass null. An empty name gives the path of dir itself.
    if (nameLength == 0 || name[0] != '\\') {
        // Every directory up to the root, innermost first, however deep the handle lies (a
        // recursive removal goes below the directory stack): the buffer is the only bound.
        bool any = nameLength != 0;
        if (any && !prepend("\\", 1)) return nullptr;
        for (FatHandle* d = dir; d != nullptr && d->parent != nullptr; d = d->parent) {
            if (!prepend(d->name, std::strlen(d->name)) || !prepend("\\", 1)) return nullptr;
            any = true;
        }
        if (!any && !prepend("\\", 1)) return nullptr;
    }
    if (!prepend(c->drive, 2)) return nullptr;
    MonLib::PutStr("[DFS] Fsys = ", dfs_Debug::m_bInfo);
    MonLib::PutStr(p, dfs_Debug::m_bInfo);
    MonLib::PutCrLf(dfs_Debug::m_bInfo);
    return p;
}

UInt32 fat_map(FatContext* c, Int32 r, UInt32 line) { return dfs_Fat::MapFsysError(c, r, line); }

// Translates the library's mode bits into the engine's flags. Reading alone is 1, omWrite makes it
// 3, and the other bits are added on top, so omWrite together with 0x4 contributes 3 and 4, that
// is 7.
UInt32 fat_open_flags(UInt32 mode) {
    UInt32 flags = (mode & dfs::omWrite) != 0 ? 3 : 1;
    if (mode & 0x4) flags |= 4;
    if (mode & 0x40) flags |= 8;
    if (mode & 0x10) flags |= 0x10;
    // The comparison is against the whole mask, so sharing only some of the bits of one of these
    // modes does not select it.
    if ((mode & dfs::omReadTime) == dfs::omReadTime || (mode & dfs::omMenuForAVCHD) == dfs::omMenuForAVCHD) flags |= 0x20;
    return flags;
}

// Lets a tester's simulated error stand in for the result. The operations that use it call it
// after checking their arguments and before the first engine call, so a simulated failure leaves
// the card untouched.
UInt32 fat_hook(FatContext* c, const char* name, UInt64 position = 0, UInt32 length = 0) {
    return dfs_Debug::CheckSimulateError(c->deviceName, name, position, length);
}

void fat_convert_name(const char* from, char* to, size_t size) {
    size_t n = std::strlen(from);
    // One character outside the allowed set or a length over 12 turns the whole name into question
    // marks. A B.TXT becomes seven of them, a name of 20 characters becomes twelve.
    bool bad = n > 12;
    for (size_t i = 0; i < n && !bad; ++i) bad = !fat_name_char(from[i]);
    size_t copy = n < 12 ? n : 12;
    if (copy >= size) copy = size - 1;
    for (size_t i = 0; i < copy; ++i) to[i] = bad ? '?' : from[i];
    to[copy] = '\0';
}

void fat_date_time(UInt16 date, UInt16 time, dfs_Global::DateTime* out) {
    *out = dfs_Global::DateTime{};
    out->year = static_cast<UInt16>((date >> 9) + 1980);
    // A zero date word has month 0 and day 0, which no calendar has, so both are raised to 1.
    out->month = static_cast<UInt8>(date == 0 ? 1 : (date >> 5) & 0xF);
    out->day = static_cast<UInt8>(date == 0 ? 1 : date & 0x1F);
    out->hour = static_cast<UInt8>(time >> 11);
    out->minute = static_cast<UInt8>((time >> 5) & 0x3F);
    // The five-bit field counts in steps of two seconds: time word 0x6B9D is 13 hours, 28 minutes
    // and 29 * 2 = 58 seconds.
    out->second = static_cast<UInt8>((time & 0x1F) * 2);
}

void fat_fill_status(UInt8 attr, UInt64 size, const FsysFileTimes& t, dfs_Global::Status* s) {
    *s = dfs_Global::Status{};
    s->kind = (attr & dfs::kAttrDirectory) != 0 ? kFatKindDir : kFatKindFile;
    s->readOnly = (attr & dfs::kAttrReadOnly) != 0;
    s->hidden = (attr & dfs::kAttrHidden) != 0;
    s->system = (attr & dfs::kAttrSystem) != 0;
    s->archive = (attr & dfs::kAttrArchive) != 0;
    s->size = size;
    s->word1 = s->word2 = 0xFFFFFFFF;
    fat_date_time(t.v[0], t.v[1], &s->create);
    fat_date_time(t.v[2], t.v[3], &s->modify);
    // Only the creation and modification words are read, so the access time repeats the
    // modification time.
    s->access = s->modify;
}

// Dot entries and the volume label are not files of the client. Enumerations step over them, so
// they take up no index and are not counted.
bool fat_skip(const FsysFind& f) {
    return std::strcmp(f.name, ".") == 0 || std::strcmp(f.name, "..") == 0 || (f.attr & dfs::kAttrLabel) != 0;
}

void fat_fill_entry(const FsysFind& f, dfs_Global::DirEntry* e) {
    // detail is the caller's request inside the output record, so it has to survive the clearing.
    UInt8 detail = e->detail;
    std::memset(static_cast<void*>(e), 0, sizeof *e);
    e->detail = detail;
    e->kind = (f.attr & dfs::kAttrDirectory) != 0 ? kFatKindDir : kFatKindFile;
    fat_convert_name(f.name, e->name, sizeof e->name);
    if (detail != 0) fat_fill_status(f.attr, f.size, f.times, &e->status);
}

// Advances a directory handle's enumeration to the next usable entry.
Int32 fat_enum_next(FatContext* c, FatHandle* dir, bool first) {
    // With first set the search is opened anew over the whole directory; otherwise dir->find is
    // continued, so an earlier call with first must have succeeded. The result is 0 with a usable
    // entry in dir->find, or the value that ended the search.
    Int32 r;
    if (first) {
        const char* path = fat_build_path(c, dir, "*.*");
        if (path == nullptr) return kFsysInvalidParam;
        r = dfs_FsysLog::FindFirst(c->code, path, kFatAttrAll, &dir->find);
    } else {
        r = dfs_FsysLog::FindNext(c->code, &dir->find);
    }
    while (r == 0 && fat_skip(dir->find)) r = dfs_FsysLog::FindNext(c->code, &dir->find);
    return r;
}

// 0x80000051 is the engine's not-found code. It is taken like the end value, since both mean that
// there is no further entry.
bool fat_enum_end(Int32 r) { return r == kFsysEnumEnd || r == static_cast<Int32>(0x80000051u); }

UInt32 fat_read_drive_flags(FatContext* c) {
    FsysDriveInfo info{};
    Int32 r = dfs_FsysLog::GetDriveInfo(c->code, c->drive[0], &info);
    if (r < 0) return fat_map(c, r, __LINE__);
    // Flags are only ever raised here. fatSalvage therefore clears writeProtect itself before it
    // asks again.
    if ((info.status & 3) != 0) c->writeProtect = 16;
    if ((info.status & FSYS_STAT_BBO) != 0) c->badBlock = 1;
    return 0;
}

UInt32 fat_read_label(FatContext* c) {
    char label[16] = {};
    Int32 r = dfs_FsysLog::GetVolumeLabel(c->code, c->drive[0], label);
    if (r < 0) return fat_map(c, r, __LINE__);
    std::memcpy(c->label, label, strnlen(label, 11));
    c->label[strnlen(label, 11)] = '\0';
    return 0;
}

void fat_free_all(FatContext* c) {
    while (c->handles.GetHead() != nullptr) {
        auto* h = reinterpret_cast<FatHandle*>(c->handles.GetHead());
        c->handles.Remove(&h->link);
        fat_free_handle(h);
    }
}

// Builds a volume's context in a fixed order: memory, engine mount, device code and drive letter,
// label, drive flags, root handle. The outputs are written only at the end, so a caller must not
// use them after an error.
UInt32 fat_mount_common(const dfs_MountBlock* b, bool grec) {
    if (b == nullptr || b->deviceName == nullptr || std::strlen(b->deviceName) > kFatDeviceNameMax ||
        b->outBackEnd == nullptr || b->outRootHandle == nullptr) {
        return dfs::ER_INVALID_PARAMETER;
    }
    auto* c = static_cast<FatContext*>(dfs_MemManager::Alloc(sizeof(FatContext)));
    if (c == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    // The storage is raw, so the list's constructor has to be run by hand, and after the memset,
    // which would otherwise wipe what it set up.
    new (&c->handles) LinkList();
    std::strcpy(c->deviceName, b->deviceName);
    char letter = 0;
    UInt32 rc = 0;
    Int32 r = 0;
    // For a plain mount, param points at the letter of a drive that the engine has mounted
    // already. With grec set it is ignored and the device is mounted by name.
    if (!grec && b->param != nullptr) {
        letter = *static_cast<const char*>(b->param);
        c->byCaller = 1;
    } else {
        r = dfs_FsysLog::Mount(b->deviceName, grec ? FSYS_MOUNT_GREC : 0, &letter, b->cancelFlag);
        // Needing a salvage is not a failure with grec set: the context is created, barred from
        // writing by the value 128, and marked so that fatSalvage has something to do.
        if (grec && static_cast<UInt32>(r) == kFsysNeedSalvage) {
            c->writeProtect = 128;
            c->volumeStatus = 1;
            r = 0;
        }
        if (r < 0) {
            rc = fat_map(c, r, __LINE__);
            dfs_MemManager::Free(c);
            return rc;
        }
    }
    c->code = dfs_FatLog::GetDeviceCode(b->deviceName);
    c->drive[0] = letter;
    c->drive[1] = ':';
    c->drive[2] = '\0';
    if (!grec) rc = fat_read_label(c);
    // Skipped for a volume awaiting salvage, where it could replace the 128 in writeProtect by 16.
    if (rc == 0 && c->volumeStatus != 1) rc = fat_read_drive_flags(c);
    c->formatRevision = 0x100;
    // The root is an ordinary directory handle with an empty name and no parent. fat_build_path
    // ends its walk at the handle without a parent.
    FatHandle* root = rc == 0 ? fat_new_handle(c, "", 3, kFatKindDir, nullptr) : nullptr;
    if (rc == 0 && root == nullptr) rc = dfs::ER_MEMORY_INSUFFICIENT;
    if (rc != 0) {
        if (c->byCaller == 0 && c->volumeStatus != 1) dfs_FsysLog::Unmount(c->code, c->drive[0], 1);
        fat_free_all(c);
        dfs_MemManager::Free(c);
        return rc;
    }
    fat_list(c, root);
    *b->outBackEnd = c;
    *b->outRootHandle = root->id;
    return 0;
}

UInt32 fatMount(const dfs_MountBlock* b) { return fat_mount_common(b, false); }
UInt32 fatGRecMount(const dfs_MountBlock* b) { return fat_mount_common(b, true); }

UInt32 fatUnmount(void* ctx, UInt32, UInt32 mode) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr) return dfs::ER_INVALID_PARAMETER;
    // The root handle counts as one, so more than one means that the client still holds something
    // open. A mode other than 0 goes on regardless.
    if (c->handles.GetCount() > 1 && mode == 0) return dfs::ER_OPENED;
    if (mode != 0) {
        if (c->volumeStatus != 1 && c->byCaller == 0) {
            FsysDriveInfo info{};
            dfs_FsysLog::GetDriveInfo(c->code, c->drive[0], &info);
            Int32 r = dfs_FsysLog::Unmount(c->code, c->drive[0], (info.status & FSYS_STAT_NOM) != 0 ? 3 : 1);
            // A forced unmount goes through to the end: the failure is mapped only for its log
            // line, and the context is freed all the same.
            if (r < 0) {
                fat_map(c, r, __LINE__);
                dfs_Debug::PutMsg(dfs_Debug::m_bError, "Ignore error because force flag is set.");
            }
        }
        for (LinkNode* n = c->handles.GetHead(); n != nullptr; n = n->mp_next) {
            auto* h = reinterpret_cast<FatHandle*>(n);
            if (h->kind != kFatKindFile) continue;
            dfs_Debug::PutMsg(dfs_Debug::m_bError, "open file : ", h->path != nullptr ? h->path : h->name);
            h->fsys = 0;
        }
    } else if (c->byCaller == 0) {
        Int32 r = dfs_FsysLog::Unmount(c->code, c->drive[0], 0);
        if (r < 0) return fat_map(c, r, __LINE__);
    }
    fat_free_all(c);
    dfs_MemManager::Free(c);
    return 0;
}

UInt32 fatInit(void* argument) {
    dfs_FatLog::Init(nullptr, 0);
    if (argument != nullptr && *static_cast<const char*>(argument) == '\0') return 0;
    Int32 r = dfs_FsysLog::Init(0);
    // 0x80000020 says that the engine is initialized already, which is accepted here. Another
    // failure is logged through the mapping and does not change the result.
    if (r < 0 && r != static_cast<Int32>(0x80000020u)) dfs_Fat::MapFsysError(nullptr, r, __LINE__);
    dfs_Fat::SetStreamArea(nullptr);
    return 0;
}

UInt32 fatFormat(const dfs_FormatBlock* b) {
    if (b == nullptr || b->deviceName == nullptr) return dfs::ER_INVALID_PARAMETER;
    UInt32 hook = dfs_Debug::CheckSimulateError(b->deviceName, nullptr, 0, 0);
    if (hook != 0) return hook;
    // Fsys formats quick in mode 0 and full in mode 1, and polls the cancel word.
    Int32 r = dfs_FsysLog::Format(b->deviceName, b->option ? 0 : 1, b->cancelFlag, dfs_Fat::DfsFormatProgressProc,
                                  nullptr);
    if (r < 0) return fat_map(nullptr, r, __LINE__);
    // The file engine formats without a label: a label asked for is written on the fresh
    // volume, so a format with one never reports success without it.
    if (b->label == nullptr || b->label[0] == '\0') return 0;
    if (std::strlen(b->label) > 11) return dfs::ER_INVALID_PARAMETER;
    char letter = 0;
    r = dfs_FsysLog::Mount(b->deviceName, 0, &letter, b->cancelFlag);
    if (r < 0) return fat_map(nullptr, r, __LINE__);
    UInt8 code = dfs_FatLog::GetDeviceCode(b->deviceName);
    Int32 labelled = dfs_FsysLog::SetVolumeLabel(code, letter, b->label);
    // The unmount is done before either result is looked at, so a failed label does not keep the
    // volume mounted. The label's error takes precedence.
    Int32 unmounted = dfs_FsysLog::Unmount(code, letter, 0);
    if (labelled < 0) return fat_map(nullptr, labelled, __LINE__);
    return unmounted < 0 ? fat_map(nullptr, unmounted, __LINE__) : 0;
}

UInt32 fatGetFormatTime(const char* device, UInt16, UInt32, UInt32* out) {
    if (device == nullptr || out == nullptr) return dfs::ER_INVALID_PARAMETER;
    uint16_t quick = 0, full = 0;
    Int32 r = dfs_FsysLog::GetFormatTime(device, &quick, &full);
    if (r < 0) return fat_map(nullptr, r, __LINE__);
    // The order changes here: the engine delivers quick before full, the caller's array has full
    // first and quick second. The array needs room for three values, the last taken from the
    // engine's return value.
    out[0] = UInt32{full} * 1000;
    out[1] = UInt32{quick} * 1000;
    out[2] = static_cast<UInt32>(r) * 1000;
    return 0;
}

// Turns a volume mounted in need of salvage into a normal one by unmounting it, destroying the
// backup and mounting it again; for another volume it succeeds without doing anything. The root
// handle keeps working although the drive letter may change, because paths are built from c->drive
// at each call.
UInt32 fatSalvage(void* ctx) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr) return dfs::ER_INVALID_PARAMETER;
    if (c->handles.GetCount() > 1) return dfs::ER_OPENED;
    UInt32 hook = fat_hook(c, nullptr);
    if (hook != 0) return hook;
    if (c->volumeStatus != 1) return 0;
    dfs_FsysLog::Unmount(c->code, c->drive[0], 2);
    Int32 r = dfs_FsysLog::DestroyBackup(c->deviceName);
    if (r < 0) fat_map(c, r, __LINE__);
    char letter = 0;
    r = dfs_FsysLog::Mount(c->deviceName, 0, &letter, nullptr);
    if (r < 0) return fat_map(c, r, __LINE__);
    // Write protection is lifted only after the mount has succeeded; fat_read_drive_flags then
    // sets it again if the drive itself is protected.
    c->volumeStatus = 0;
    c->writeProtect = 0;
    c->drive[0] = letter;
    c->code = dfs_FatLog::GetDeviceCode(c->deviceName);
    UInt32 rc = fat_read_label(c);
    return rc != 0 ? rc : fat_read_drive_flags(c);
}

// Opens an existing file or directory and hands out a new handle for it. The name is searched
// first, since only the entry found tells whether it is a file; directories then need no engine
// open. The handle is listed last, after the steps that can fail.
UInt32 fatLookup(void* ctx, UInt32 dirId, const char* name, UInt32 mode, UInt32* outHandle, UInt32* outKind) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* dir = fat_handle(ctx, dirId, kFatKindDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    if (name == nullptr || outHandle == nullptr || outKind == nullptr) return dfs::ER_INVALID_PARAMETER;
    if (!dfs_Fat::IsValidName(name)) return dfs::ER_INVALID_PARAMETER;
    UInt32 hook = fat_hook(c, name);
    if (hook != 0) return hook;
    const char* path = fat_build_path(c, dir, name);
    if (path == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    FsysFind find;
    Int32 r = dfs_FsysLog::FindFirst(c->code, path, kFatAttrAll, &find);
    if (fat_enum_end(r)) return dfs::ER_NAME_NOT_FOUND;
    if (r < 0) return fat_map(c, r, __LINE__);
    // Prefers the spelling found on the card, so paths built from the handle later use it. A
    // stored name that is too long or has other characters falls back to the name asked for.
    const char* stored = std::strlen(find.name) <= 12 && dfs_Fat::IsValidName(find.name) ? find.name : name;
    if ((find.attr & dfs::kAttrDirectory) != 0) {
        FatHandle* h = fat_new_handle(c, stored, mode, kFatKindDir, dir);
        if (h == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        fat_list(c, h);
        *outHandle = h->id;
        *outKind = kFatKindDir;
        return 0;
    }
    FatHandle* h = fat_new_handle(c, stored, mode, kFatKindFile, dir);
    if (h == nullptr || !fat_keep_path(h, path)) return dfs::ER_MEMORY_INSUFFICIENT;
    if ((mode & dfs::omWrite) != 0 && c->writeProtect != 0) {
        fat_free_handle(h);
        return dfs::ER_WRITE_PROTECTED;
    }
    r = dfs_FsysLog::Open(c->code, h->path, &h->fsys, fat_open_flags(mode));
    UInt32 rc = r < 0 ? fat_map(c, r, __LINE__) : 0;
    // Mode bit 0x10 puts the start position at the end of the file, whose size has to be fetched
    // by path. synced stays 0 for such a handle so that the first transfer seeks there.
    if (rc == 0 && (mode & 0x10) != 0) {
        FsysStat st{};
        r = dfs_FsysLog::Stat(c->code, h->path, &st);
        if (r < 0) rc = fat_map(c, r, __LINE__);
        h->position = st.size;
    }
    if (rc != 0) {
        // Covers the case where the open succeeded and Stat failed: r is negative then, but fsys
        // is set. After a failed open with fsys still 0 there is nothing to close.
        if (r >= 0 || h->fsys != 0) dfs_FsysLog::Close(c->code, h->fsys);
        fat_free_handle(h);
        return rc;
    }
    h->synced = (mode & 0x10) == 0;
    fat_list(c, h);
    *outHandle = h->id;
    *outKind = kFatKindFile;
    return 0;
}

UInt32 fatCreate(void* ctx, UInt32 dirId, const char* name, UInt32 kind, UInt32 mode, UInt32* outHandle) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* dir = fat_handle(ctx, dirId, kFatKindDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    if (name == nullptr || outHandle == nullptr || !dfs_Fat::IsValidName(name)) return dfs::ER_INVALID_PARAMETER;
    if (c->writeProtect != 0) return dfs::ER_WRITE_PROTECTED;
    UInt32 hook = fat_hook(c, name);
    if (hook != 0) return hook;
    const char* path = fat_build_path(c, dir, name);
    if (path == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    bool directory = kind == kFatKindDir;
    // The handle is allocated before the engine creates anything, so a lack of memory does not
    // leave a new entry on the card.
    FatHandle* h = fat_new_handle(c, name, mode, directory ? kFatKindDir : kFatKindFile, dir);
    if (h == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    Int32 r;
    if (directory) {
        r = dfs_FsysLog::Mkdir(c->code, path);
    } else {
        if (!fat_keep_path(h, path)) return dfs::ER_MEMORY_INSUFFICIENT;
        // Bit 0x4 is added whatever the client's mode holds, but only for this call: h->mode keeps
        // the client's value.
        r = dfs_FsysLog::Open(c->code, h->path, &h->fsys, fat_open_flags(mode | 0x4));
        h->synced = 1;
    }
    if (r < 0) {
        UInt32 rc = fat_map(c, r, __LINE__);
        fat_free_handle(h);
        return rc;
    }
    fat_list(c, h);
    *outHandle = h->id;
    return 0;
}

UInt32 fatClose(void* ctx, UInt32 id, UInt32 force) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* h = fat_handle(ctx, id, 0);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (force == 0) {
        UInt32 hook = fat_hook(c, h->name);
        if (hook != 0) return hook;
    }
    c->handles.Remove(&h->link);
    if (h->kind == kFatKindFile && h->fsys != 0) {
        Int32 r = dfs_FsysLog::Close(c->code, h->fsys);
        if (r < 0 && force == 0) {
            // The engine refused, so the handle goes back into the list under its old number and
            // the client can try again. A forced close does not come here and frees the handle
            // whatever the engine says.
            fat_list(c, h);
            return fat_map(c, r, __LINE__);
        }
    }
    fat_free_handle(h);
    return 0;
}

// Deletes the object behind an open handle. On success the handle is gone as well, so the client
// must not close it afterwards.
UInt32 fatRemoveEntry(void* ctx, UInt32 id) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* h = fat_handle(ctx, id, 0);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (c->writeProtect != 0) return dfs::ER_WRITE_PROTECTED;
    UInt32 hook = fat_hook(c, h->name);
    if (hook != 0) return hook;
    Int32 r;
    if (h->kind == kFatKindFile) {
        dfs_FsysLog::Close(c->code, h->fsys);
        h->fsys = 0;
        r = dfs_FsysLog::Remove(c->code, h->path);
        if (r < 0) {
            UInt32 rc = fat_map(c, r, __LINE__);
            // The handle stays usable: open the file again as it was.
            dfs_FsysLog::Open(c->code, h->path, &h->fsys, fat_open_flags(h->mode & ~0x44u));
            // The reopened file has a fresh engine pointer, while h->position still is where the
            // client left it, so the next transfer has to seek.
            h->synced = 0;
            return rc;
        }
    } else {
        const char* path = fat_build_path(c, h, "");
        if (path == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        r = dfs_FsysLog::Rmdir(c->code, path);
        if (r < 0) return fat_map(c, r, __LINE__);
    }
    c->handles.Remove(&h->link);
    fat_free_handle(h);
    return 0;
}

// Common part of removing and of changing attributes by pattern. The engine walks the directory
// and calls DfsRemoveProc or DfsChmodProc per entry, which fetch the client's filter from the
// context. The pattern may hold wildcards and is therefore not passed through IsValidName.
UInt32 fat_walk(void* ctx, UInt32 dirId, const char* pattern, dfs_FilterProc filter, void* user, bool chmod) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* dir = fat_handle(ctx, dirId, kFatKindDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    if (pattern == nullptr) return chmod ? dfs::ER_INVALID_PARAMETER : dfs::ER_NOT_SUPPORTED;
    if (filter == nullptr) return dfs::ER_INVALID_PARAMETER;
    if (c->writeProtect != 0) return dfs::ER_WRITE_PROTECTED;
    UInt32 hook = fat_hook(c, nullptr);
    if (hook != 0) return hook;
    const char* path = fat_build_path(c, dir, pattern);
    if (path == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    char copy[kFatPathSize];
    // The walk runs client code between entries, and a path built meanwhile on the same context
    // would overwrite the shared buffer.
    std::strcpy(copy, path);
    c->filter = filter;
    c->filterUser = user;
    Int32 r = chmod ? dfs_FsysLog::ChmodAll(c->code, copy, kFatAttrAll, dfs_Fat::DfsChmodProc, c)
                    : dfs_FsysLog::RemoveAll(c->code, copy, kFatAttrAll, dfs_Fat::DfsRemoveProc, c);
    c->filter = nullptr;
    c->filterUser = nullptr;
    // No match is a success: there was nothing to remove or change.
    if (fat_enum_end(r)) return 0;
    return r < 0 ? fat_map(c, r, __LINE__) : 0;
}

UInt32 fatRemoveAll(void* ctx, UInt32 dir, const char* pattern, dfs_FilterProc filter, void* user) {
    return fat_walk(ctx, dir, pattern, filter, user, false);
}
UInt32 fatChmodAll(void* ctx, UInt32 dir, const char* pattern, dfs_FilterProc filter, void* user) {
    return fat_walk(ctx, dir, pattern, filter, user, true);
}

UInt32 fatChmod(void* ctx, UInt32 dirId, const char* name, UInt8 attributes) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* dir = fat_handle(ctx, dirId, kFatKindDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    if (name == nullptr || (attributes & dfs::kAttrLabel) != 0 || !dfs_Fat::IsValidName(name)) {
        return dfs::ER_INVALID_PARAMETER;
    }
    if (c->writeProtect != 0) return dfs::ER_WRITE_PROTECTED;
    UInt32 hook = fat_hook(c, name);
    if (hook != 0) return hook;
    const char* path = fat_build_path(c, dir, name);
    if (path == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    FsysStat st{};
    Int32 r = dfs_FsysLog::Stat(c->code, path, &st);
    if (r < 0) return fat_map(c, r, __LINE__);
    // The label attribute is refused both in the request and on the entry found, so this call
    // neither makes a label nor alters one.
    if ((st.attr & dfs::kAttrLabel) != 0) return dfs::ER_INVALID_PARAMETER;
    r = dfs_FsysLog::Chmod(c->code, path, attributes);
    return r < 0 ? fat_map(c, r, __LINE__) : 0;
}

// Does the work of reading (kind 0), writing (1) and writing with a flush (2). The client names an
// absolute position in each call; a seek is sent only if the engine's pointer is not known to be
// there, so sequential transfers run without seeks.
UInt32 fat_transfer(void* ctx, UInt32 id, UInt64 position, void* in, const void* out, UInt32 length, UInt32* count,
                    int kind) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* h = fat_handle(ctx, id, kFatKindFile);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if ((kind == 0 ? in : out) == nullptr || count == nullptr) return dfs::ER_INVALID_PARAMETER;
    if (kind != 0 && c->writeProtect != 0) return dfs::ER_WRITE_PROTECTED;
    *count = 0;
    UInt32 hook = fat_hook(c, h->name, position, length);
    if (hook != 0) return hook;
    if (position != h->position || h->synced == 0) {
        Int32 r = dfs_FsysLog::Seek(c->code, h->fsys, static_cast<int64_t>(position));
        if (r < 0) {
            h->synced = 0;
            return fat_map(c, r, __LINE__);
        }
        h->position = position;
        h->synced = 1;
    }
    // The engine takes a signed 32-bit length, so a longer request is cut to 0x7FFFFFFF. The
    // client must go by count, not by its own length.
    auto n = static_cast<int32_t>(length > 0x7FFFFFFF ? 0x7FFFFFFF : length);
    Int32 r = kind == 0   ? dfs_FsysLog::Read(c->code, h->fsys, in, n)
              : kind == 1 ? dfs_FsysLog::Write(c->code, h->fsys, out, n)
                          : dfs_FsysLog::WriteAndFlush(c->code, h->fsys, out, n);
    if (r < 0) {
        // After a failure the engine's pointer is unknown. The position stays as it was and the
        // next transfer seeks to where it has to be.
        h->synced = 0;
        return fat_map(c, r, __LINE__);
    }
    *count = static_cast<UInt32>(r);
    if (kind == 0) {
        // Nothing read without an error is reported as the end of the file; a read cut short by
        // the end succeeds with a smaller count.
        if (r == 0) return dfs::ER_END_OF_FILE;
        h->position += static_cast<UInt32>(r);
        return 0;
    }
    if (r == 0) return dfs::ER_LIMIT_OF_FILE_LENGTH;
    // Only a complete write advances the position. After a short one, say 4096 of 8192 bytes, it
    // stays at the start of the request and the next transfer seeks.
    if (static_cast<UInt32>(r) == length) h->position += length;
    else h->synced = 0;
    return 0;
}

UInt32 fatRead(void* ctx, UInt32 id, UInt64 pos, void* buffer, UInt32 length, UInt32* count) {
    return fat_transfer(ctx, id, pos, buffer, nullptr, length, count, 0);
}
UInt32 fatWrite(void* ctx, UInt32 id, UInt64 pos, const void* buffer, UInt32 length, UInt32* count) {
    return fat_transfer(ctx, id, pos, nullptr, buffer, length, count, 1);
}
UInt32 fatWriteAndFlush(void* ctx, UInt32 id, UInt64 pos, const void* buffer, UInt32 length, UInt32* count) {
    return fat_transfer(ctx, id, pos, nullptr, buffer, length, count, 2);
}

// Only notes the position; the engine's seek is left to the next transfer, so an impossible
// position shows up there and not here.
UInt32 fatSeek(void* ctx, UInt32 id, UInt64 position) {
    FatHandle* h = fat_handle(ctx, id, 0);
    if (h == nullptr || h->kind != kFatKindFile) return dfs::ER_INVALID_HANDLE;
    if (position != h->position) {
        h->position = position;
        h->synced = 0;
    }
    return 0;
}

UInt32 fatTell(void* ctx, UInt32 id, UInt64* out) {
    FatHandle* h = fat_handle(ctx, id, kFatKindFile);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (out == nullptr) return dfs::ER_INVALID_PARAMETER;
    *out = h->position;
    return 0;
}

UInt32 fatGetOpenMode(void* ctx, UInt32 id, UInt32* out) {
    FatHandle* h = fat_handle(ctx, id, 0);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (out == nullptr) return dfs::ER_INVALID_PARAMETER;
    *out = h->mode;
    return 0;
}

UInt32 fatSetFileSize(void* ctx, UInt32 id, UInt64, UInt64) {
    FatHandle* h = fat_handle(ctx, id, kFatKindFile);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (fat_ctx(ctx)->writeProtect != 0) return dfs::ER_WRITE_PROTECTED;
    return 0;
}

UInt32 fatFlushFile(void* ctx, UInt32 id) {
    FatHandle* h = fat_handle(ctx, id, kFatKindFile);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    return fat_hook(fat_ctx(ctx), h->name);
}

UInt32 fatFlushVolume(void* ctx, UInt32) {
    if (ctx == nullptr) return dfs::ER_INVALID_PARAMETER;
    return fat_hook(fat_ctx(ctx), nullptr);
}

UInt16 fat_date_word(const dfs_Global::DateTime& t) {
    // Years before 1980 cannot be stored and give the word 0. The year has seven bits, so 2107 is
    // the last one that fits.
    if (t.year < 1980) return 0;
    return static_cast<UInt16>(((t.year - 1980) & 0x7F) << 9 | (t.month & 0xF) << 5 | (t.day & 0x1F));
}
UInt16 fat_time_word(const dfs_Global::DateTime& t) {
    // The lowest bit of the seconds is lost: 59 is stored as 29 and read back by fat_date_time as
    // 58.
    return static_cast<UInt16>((t.hour & 0x1F) << 11 | (t.minute & 0x3F) << 5 | ((t.second >> 1) & 0x1F));
}

UInt32 fatSetFileTime(void* ctx, UInt32 id, const dfs_Global::DateTime* first, const dfs_Global::DateTime* second,
                      const dfs_Global::DateTime*) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* h = fat_handle(ctx, id, kFatKindFile);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (c->writeProtect != 0) return dfs::ER_WRITE_PROTECTED;
    UInt32 hook = fat_hook(c, h->name);
    if (hook != 0) return hook;
    FsysFileTimes times;
    // A stamp the caller leaves out goes to the engine as 0xFFFF in both words. Words 0 and 1 are
    // the creation time, 2 and 3 the modification time, the order fat_fill_status reads.
    for (UInt16& v : times.v) v = 0xFFFF;
    if (first != nullptr) {
        times.v[0] = fat_date_word(*first);
        times.v[1] = fat_time_word(*first);
    }
    if (second != nullptr) {
        times.v[2] = fat_date_word(*second);
        times.v[3] = fat_time_word(*second);
    }
    Int32 r = dfs_FsysLog::SetFileTime(c->code, h->fsys, &times);
    return r < 0 ? fat_map(c, r, __LINE__) : 0;
}

// The search state lives in the client's record, not in the directory handle. It therefore does
// not disturb fatGetDirEntry, and two searches with separate records do not share a position here.
UInt32 fatFindFirst(void* ctx, UInt32 dirId, const char* pattern, dfs_Global::FindRecord* record) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* dir = fat_handle(ctx, dirId, kFatKindDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    if (pattern == nullptr || record == nullptr) return dfs::ER_INVALID_PARAMETER;
    UInt32 hook = fat_hook(c, pattern);
    if (hook != 0) return hook;
    const char* path = fat_build_path(c, dir, pattern);
    if (path == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    FsysFind find;
    Int32 r = dfs_FsysLog::FindFirst(c->code, path, kFatAttrAll, &find);
    while (r == 0 && fat_skip(find)) r = dfs_FsysLog::FindNext(c->code, &find);
    if (fat_enum_end(r)) return dfs::ER_NO_MORE_FILES;
    if (r < 0) return fat_map(c, r, __LINE__);
    fat_convert_name(find.name, record->name, sizeof record->name);
    fat_fill_status(find.attr, find.size, find.times, &record->status);
    std::memcpy(record->backEndState, &find, sizeof find);
    return 0;
}

UInt32 fatFindNext(void* ctx, dfs_Global::FindRecord* record) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr || record == nullptr) return dfs::ER_INVALID_PARAMETER;
    FsysFind find;
    // The record must come from a successful fatFindFirst or fatFindNext on the same context. At
    // the end of the search it keeps the last entry, since it is written only after a hit.
    std::memcpy(&find, record->backEndState, sizeof find);
    Int32 r = dfs_FsysLog::FindNext(c->code, &find);
    while (r == 0 && fat_skip(find)) r = dfs_FsysLog::FindNext(c->code, &find);
    if (fat_enum_end(r)) return dfs::ER_NO_MORE_FILES;
    if (r < 0) return fat_map(c, r, __LINE__);
    fat_convert_name(find.name, record->name, sizeof record->name);
    fat_fill_status(find.attr, find.size, find.times, &record->status);
    std::memcpy(record->backEndState, &find, sizeof find);
    return 0;
}

// Reads the entry with a given index. The search only steps forwards, so the handle remembers how
// far it is: after index 5 the cursor is 6, a request for 7 reads entries 6 and 7, and a request
// for 5 or less starts over from the front.
UInt32 fatGetDirEntry(void* ctx, UInt32 dirId, UInt32 index, dfs_Global::DirEntry* entry) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* dir = fat_handle(ctx, dirId, kFatKindDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    if (entry == nullptr) return dfs::ER_INVALID_PARAMETER;
    UInt32 hook = fat_hook(c, dir->name);
    if (hook != 0) return hook;
    bool restart = index < dir->cursor || dir->cursor == 0;
    UInt32 at = restart ? 0 : dir->cursor;
    Int32 r = fat_enum_next(c, dir, restart);
    if (!restart) {
        // The cursor names the entry after the last one handed out: it is the one just read.
    }
    while (r == 0 && at < index) {
        r = fat_enum_next(c, dir, false);
        ++at;
    }
    if (fat_enum_end(r)) {
        // The search has ended and cannot be continued; 0 makes the next call start a new one.
        dir->cursor = 0;
        return dfs::ER_NO_MORE_FILES;
    }
    if (r < 0) {
        dir->cursor = 0;
        return fat_map(c, r, __LINE__);
    }
    fat_fill_entry(dir->find, entry);
    dir->cursor = index + 1;
    return 0;
}

UInt32 fatGetDirEntryCount(void* ctx, UInt32 dirId, UInt32* out) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* dir = fat_handle(ctx, dirId, kFatKindDir);
    if (dir == nullptr) return dfs::ER_INVALID_HANDLE;
    if (out == nullptr) return dfs::ER_INVALID_PARAMETER;
    UInt32 n = 0;
    Int32 r = fat_enum_next(c, dir, true);
    while (r == 0) {
        ++n;
        r = fat_enum_next(c, dir, false);
    }
    // Counting has used up the search state that fatGetDirEntry continues from, so its position is
    // given up.
    dir->cursor = 0;
    *out = n;
    if (fat_enum_end(r)) return 0;
    return fat_map(c, r, __LINE__);
}

UInt32 fatGetEntry(void* ctx, UInt32 id, dfs_Global::DirEntry* entry) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* h = fat_handle(ctx, id, 0);
    if (h == nullptr) return dfs::ER_INVALID_HANDLE;
    if (entry == nullptr) return dfs::ER_INVALID_PARAMETER;
    UInt8 detail = entry->detail;
    std::memset(static_cast<void*>(entry), 0, sizeof *entry);
    entry->detail = detail;
    entry->kind = h->kind;
    std::memcpy(entry->name, h->name, strnlen(h->name, 12));
    if (detail == 0) return 0;
    const char* path = h->kind == kFatKindFile ? h->path : fat_build_path(c, h, "");
    if (path == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    FsysStat st{};
    // The root is not asked for through Stat. Its status is made up instead: the directory
    // attribute, size 0 and zero date words.
    Int32 r = h->kind == kFatKindDir && h->parent == nullptr ? 0 : dfs_FsysLog::Stat(c->code, path, &st);
    if (r < 0) return fat_map(c, r, __LINE__);
    if (h->parent == nullptr) st.attr = dfs::kAttrDirectory;
    fat_fill_status(st.attr, st.size, st.times, &entry->status);
    entry->hidden = entry->status.hidden;
    return 0;
}

// Renaming stays within one directory, so both handle numbers must be the same; fatMove serves the
// other case. The engine gets the old name as a full path and the new one bare.
UInt32 fatRename(void* ctx, UInt32 dirId, UInt32 dir2Id, const char* oldName, const char* newName) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* dir = fat_handle(ctx, dirId, kFatKindDir);
    if (dir == nullptr || fat_handle(ctx, dir2Id, kFatKindDir) == nullptr) return dfs::ER_INVALID_HANDLE;
    if (oldName == nullptr || newName == nullptr || !dfs_Fat::IsValidName(oldName) || !dfs_Fat::IsValidName(newName) ||
        dirId != dir2Id) {
        return dfs::ER_INVALID_PARAMETER;
    }
    if (c->writeProtect != 0) return dfs::ER_WRITE_PROTECTED;
    UInt32 hook = fat_hook(c, oldName);
    if (hook != 0) return hook;
    const char* path = fat_build_path(c, dir, oldName);
    if (path == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    char copy[kFatPathSize];
    std::strcpy(copy, path);
    Int32 r = dfs_FsysLog::Rename(c->code, copy, newName);
    return r < 0 ? fat_map(c, r, __LINE__) : 0;
}

// The handle is only checked for validity: both paths must start with a backslash and are resolved
// from the root.
UInt32 fatMove(void* ctx, UInt32 dirId, const char* oldPath, const char* newPath) {
    FatContext* c = fat_ctx(ctx);
    if (fat_handle(ctx, dirId, kFatKindDir) == nullptr) return dfs::ER_INVALID_HANDLE;
    if (oldPath == nullptr || newPath == nullptr || oldPath[0] != '\\' || newPath[0] != '\\' ||
        !dfs_Fat::IsValidName(oldPath) || !dfs_Fat::IsValidName(newPath)) {
        return dfs::ER_INVALID_PARAMETER;
    }
    if (c->writeProtect != 0) return dfs::ER_WRITE_PROTECTED;
    char from[kFatPathSize], to[kFatPathSize];
    const char* p = fat_build_path(c, nullptr, oldPath);
    if (p == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    std::strcpy(from, p);
    p = fat_build_path(c, nullptr, newPath);
    if (p == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    std::strcpy(to, p);
    Int32 r = dfs_FsysLog::Move(c->code, from, to);
    return r < 0 ? fat_map(c, r, __LINE__) : 0;
}

// Gives the bytes per cluster, for example 512 * 64 = 32768, computed in 64 bits. The other
// figures of the query stay in info for the caller.
UInt32 fat_allocation_unit(FatContext* c, UInt64* unit, FsysDevInfo* info) {
    Int32 r = dfs_FsysLog::GetFreeSpace(c->code, c->drive[0], info);
    if (r < 0) return fat_map(c, r, __LINE__);
    *unit = UInt64{info->bytes_per_sector} * info->sectors_per_cluster;
    return 0;
}

// Checks a division of target into the two named files before the engine is told to do it: three
// directory handles, three names, write protection, a position on a cluster boundary and free
// result names. Handles and names go in the same order: target, first, second.
UInt32 fatDivide(void* ctx, UInt32 d1, UInt32 d2, UInt32 d3, const char* target, const char* first,
                 const char* second, UInt64 position, UInt64 firstSize) {
    FatContext* c = fat_ctx(ctx);
    FatHandle* dirs[3] = {fat_handle(ctx, d1, kFatKindDir), fat_handle(ctx, d2, kFatKindDir),
                          fat_handle(ctx, d3, kFatKindDir)};
    if (dirs[0] == nullptr || dirs[1] == nullptr || dirs[2] == nullptr) return dfs::ER_INVALID_HANDLE;
    const char* names[3] = {target, first, second};
    for (const char* n : names) {
        if (n == nullptr || !dfs_Fat::IsValidName(n)) return dfs::ER_INVALID_PARAMETER;
    }
    if (c->writeProtect != 0) return dfs::ER_WRITE_PROTECTED;
    UInt32 hook = fat_hook(c, target);
    if (hook != 0) return hook;
    char paths[3][kFatPathSize];
    const char* labels[3] = {" TargetFullPath : ", " 1stFullPath    : ", " 2ndFullPath    : "};
    for (int i = 0; i < 3; ++i) {
        const char* p = fat_build_path(c, dirs[i], names[i]);
        if (p == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
        std::strcpy(paths[i], p);
        MonLib::PutStr(labels[i], dfs_Debug::m_bInfo);
        MonLib::PutStr(paths[i], dfs_Debug::m_bInfo);
        MonLib::PutCrLf(dfs_Debug::m_bInfo);
    }
    dfs_Debug::PutHex(dfs_Debug::m_bInfo, " Posision       : 0x", static_cast<UInt32>(position));
    MonLib::PutCrLf(dfs_Debug::m_bInfo);
    dfs_Debug::PutHex(dfs_Debug::m_bInfo, " FirstFileSize  : 0x", static_cast<UInt32>(firstSize));
    MonLib::PutCrLf(dfs_Debug::m_bInfo);
    UInt64 unit = 0;
    FsysDevInfo info{};
    UInt32 rc = fat_allocation_unit(c, &unit, &info);
    if (rc != 0) return rc;
    // The zero test guards the modulo. With 32768 bytes per cluster, position 65536 passes and
    // 65000 is refused.
    if (unit == 0 || position % unit != 0) {
        dfs_Debug::PutHex(dfs_Debug::m_bError, " Err!! Posision :0x", static_cast<UInt32>(position));
        MonLib::PutCrLf(dfs_Debug::m_bError);
        return dfs::ER_INVALID_PARAMETER;
    }
    const char* collision[2] = {" ER_OBJECT_NAME_COLLISION!! 1stFullPath:", " ER_OBJECT_NAME_COLLISION!! 2ndFullPath:"};
    for (int i = 1; i < 3; ++i) {
        // A result may have the target's own path, and finding the target there is no collision.
        if (std::strcmp(paths[i], paths[0]) == 0) continue;
        FsysFind find;
        Int32 r = dfs_FsysLog::FindFirst(c->code, paths[i], kFatAttrAll, &find);
        // Only a search that finds nothing lets the division go on; a hit is a collision, and
        // another engine error is reported as itself.
        if (!fat_enum_end(r)) {
            if (r < 0) return fat_map(c, r, __LINE__);
            MonLib::PutStr(collision[i - 1], dfs_Debug::m_bError);
            MonLib::PutStr(paths[i], dfs_Debug::m_bError);
            MonLib::PutCrLf(dfs_Debug::m_bError);
            return dfs::ER_NAME_COLLISION;
        }
    }
    Int32 r = dfs_FsysLog::Divide(c->code, paths[0], paths[1], paths[2], position, firstSize);
    return r < 0 ? fat_map(c, r, __LINE__) : 0;
}

UInt32 fatGetDivideUnit(void* ctx, UInt64* out) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr || out == nullptr) return dfs::ER_INVALID_PARAMETER;
    if (c->volumeStatus == 1) return dfs::ER_UNSUCCESSFUL;
    FsysDevInfo info{};
    return fat_allocation_unit(c, out, &info);
}

UInt32 fatGetEmptyEntries(void* ctx, UInt32* out) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr || out == nullptr) return dfs::ER_INVALID_PARAMETER;
    Int32 r = dfs_FsysLog::GetEmptyEntries(c->code, c->drive[0]);
    if (r < 0) return fat_map(c, r, __LINE__);
    *out = static_cast<UInt32>(r);
    return 0;
}

UInt32 fatGetRemainCalcParameters(void* ctx, UInt32* out) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr || out == nullptr) return dfs::ER_INVALID_PARAMETER;
    FsysDevInfo info{};
    Int32 r = dfs_FsysLog::GetFreeSpace(c->code, c->drive[0], &info);
    if (r < 0) return fat_map(c, r, __LINE__);
    // Two values are written, so out must point at an array of at least two.
    out[0] = 5;
    out[1] = info.entry_size;
    return 0;
}

// A FAT medium can always go on seamlessly: the status word is 1, for any handle.
UInt32 fatGetSeamlessStatus(void* ctx, uintptr_t, uintptr_t status) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr) return dfs::ER_INVALID_PARAMETER;
    UInt32 hook = fat_hook(c, nullptr);
    if (hook != 0) return hook;
    // status carries an address in integer form; 0 means that the caller wants no answer.
    if (status != 0) *reinterpret_cast<UInt32*>(status) = 1;
    return 0;
}

UInt32 fatGetWriteDataInfo(void* ctx, void* record) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr || record == nullptr) return dfs::ER_INVALID_PARAMETER;
    UInt32 hook = fat_hook(c, nullptr);
    if (hook != 0) return hook;
    *static_cast<UInt8*>(record) = 0;
    return 0;
}

UInt32 fatEnterMovieRec(void* ctx) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr) return dfs::ER_INVALID_PARAMETER;
    Int32 r = dfs_FsysLog::EnterMovieRec(c->code, c->drive[0]);
    return r < 0 ? fat_map(c, r, __LINE__) : 0;
}

UInt32 fatExitMovieRec(void* ctx) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr) return dfs::ER_INVALID_PARAMETER;
    Int32 r = dfs_FsysLog::ExitMovieRec(c->code, c->drive[0]);
    return r < 0 ? fat_map(c, r, __LINE__) : 0;
}

UInt32 fatSetVolumeLabel(void* ctx, const char* label) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr || label == nullptr || std::strlen(label) > 11) return dfs::ER_INVALID_PARAMETER;
    if (c->writeProtect != 0) return dfs::ER_WRITE_PROTECTED;
    Int32 r = dfs_FsysLog::SetVolumeLabel(c->code, c->drive[0], label);
    if (r < 0) return fat_map(c, r, __LINE__);
    // Reads the label back so that c->label, which fatGetVolumeInfo reports, matches what the
    // engine stored.
    return fat_read_label(c);
}

UInt32 fatGetVolumeInfo(void* ctx, dfs_Global::VolumeInfo* info) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr || info == nullptr) return dfs::ER_INVALID_PARAMETER;
    std::memset(static_cast<void*>(info), 0, sizeof *info);
    info->formatRevision = c->formatRevision;
    info->version2 = 0x100;
    std::memcpy(info->label, c->label, sizeof info->label);
    info->writeProtect = c->writeProtect;
    info->badBlock = c->badBlock;
    info->one = 1;
    info->volumeStatus = c->volumeStatus;
    // A volume awaiting salvage gets no space query; the figures below stay 0 from the memset and
    // the call still succeeds.
    if (c->volumeStatus == 1) return 0;
    UInt64 unit = 0;
    FsysDevInfo space{};
    UInt32 rc = fat_allocation_unit(c, &unit, &space);
    if (rc != 0) return rc;
    // sectorSize receives the cluster size in bytes and freeSpace counts clusters, so 1000 free
    // clusters of 32768 bytes are 32,768,000 bytes. A caller should multiply in 64 bits.
    info->sectorSize = static_cast<UInt32>(unit);
    info->freeSpace[0] = space.total_clusters;
    info->freeSpace[1] = space.free_clusters;
    info->freeSpace[2] = space.free_block_clusters;
    info->freeSpace[3] = 1;
    FsysDriveInfo drive{};
    Int32 r = dfs_FsysLog::GetDriveInfo(c->code, c->drive[0], &drive);
    if (r < 0) return fat_map(c, r, __LINE__);
    // The drive's block size expressed in clusters: 4194304 / 32768 = 128.
    info->eccSectors = unit != 0 ? static_cast<UInt32>(drive.block_size / unit) : 0;
    return 0;
}

UInt32 fatPrintLog(void* ctx, UInt32) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr) return dfs::ER_INVALID_PARAMETER;
    MonLib::PutStr("## DFS_FAT INFO ##\r\ndevice Name :");
    MonLib::PutStr(c->deviceName);
    MonLib::PutStr("\r\ndevice ID :");
    MonLib::PutHex(2, c->code);
    MonLib::PutStr("\r\n\r\nopen handle count:");
    // This count includes the root and other directories, while the list below shows files only.
    MonLib::PutDec(c->handles.GetCount());
    MonLib::PutCrLf();
    for (LinkNode* n = c->handles.GetHead(); n != nullptr; n = n->mp_next) {
        auto* h = reinterpret_cast<FatHandle*>(n);
        if (h->kind != kFatKindFile) continue;
        MonLib::PutStr("  ");
        MonLib::PutStr(h->path != nullptr ? h->path : h->name);
        MonLib::PutCrLf();
    }
    return 0;
}

// Bridge between the engine's callback and the client's filter, translating the answer. When
// removing, filter answer 0 becomes 1, and 1 becomes 0, the value also given for the entries that
// are passed over; 2 cancels and anything else fails the walk.
Int32 fat_filter_call(const char* name, uint8_t attributes, void* ctx, bool chmod) {
    FatContext* c = fat_ctx(ctx);
    if (c == nullptr) return kFsysInvalidParam;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || (attributes & dfs::kAttrLabel) != 0) {
        // For a change of attributes the return value is the entry's new attribute byte, so an
        // entry passed over gets its own back.
        return chmod ? attributes : 0;
    }
    MonLib::PutStr("[DFS] FileName:", dfs_Debug::m_bInfo);
    MonLib::PutStr(name, dfs_Debug::m_bInfo);
    MonLib::PutStr(", Attrib:0x", dfs_Debug::m_bInfo);
    MonLib::PutHex(2, attributes, dfs_Debug::m_bInfo);
    MonLib::PutCrLf(dfs_Debug::m_bInfo);
    UInt8 id = chmod ? dfs_FatLog::CB_ChmodAll : dfs_FatLog::CB_RemoveAll;
    dfs_FatLog::LogCallbackCall(c->code, id, attributes);
    UInt32 answer = c->filter(name, attributes, c->filterUser);
    dfs_FatLog::LogCallbackReturn(c->code, id, answer);
    // 255 is the filter's cancel answer, so it cannot be used as an attribute value; otherwise the
    // low byte is taken.
    if (chmod) return answer == 255 ? kFsysCanceled : static_cast<Int32>(answer & 0xFF);
    return answer == 0 ? 1 : answer == 1 ? 0 : answer == 2 ? kFsysCanceled : kFsysFail;
}

}  // namespace

// Linear search over the table. The result is null for a value the table does not list, which
// callers must test.
const DfsFsysError* dfs_FindFsysError(UInt32 fsysResult) {
    for (const DfsFsysError& e : kFatFsysErrors) {
        if (e.fsys == fsysResult) return &e;
    }
    return nullptr;
}

const char* dfs_Fat::GetFsysErrorName(UInt32 fsysResult) {
    const DfsFsysError* e = dfs_FindFsysError(fsysResult);
    return e != nullptr ? e->name : nullptr;
}

// Turns an engine result into a library code and logs a failure with both codes and the caller's
// line. The end value 2 becomes ER_NO_MORE_FILES, other non-negative results become 0, and a code
// missing from the table gives ER_UNSUCCESSFUL. Some callers use it just for the log line. ctx may
// be null when no volume is mounted.
UInt32 dfs_Fat::MapFsysError(void* ctx, Int32 fsysResult, UInt32 line) {
    if (fsysResult == kFsysEnumEnd) return dfs::ER_NO_MORE_FILES;
    if (fsysResult >= 0) return 0;
    auto value = static_cast<UInt32>(fsysResult);
    const DfsFsysError* e = dfs_FindFsysError(value);
    UInt32 rc = e != nullptr ? e->dfs : dfs::ER_UNSUCCESSFUL;
    FatContext* c = fat_ctx(ctx);
    // A device write failure has two possible outcomes, so the table's value is replaced. With a
    // context the drive is asked whether its bad-block status is set; without one there is no
    // drive to ask.
    if (value == kFsysDeviceWriteFailed) {
        if (c == nullptr) {
            rc = dfs::ER_FAT_WRITE;
        } else if (c->badBlock != 0) {
            rc = dfs::ER_FAT_BAD_BLOCK_OVER;
        } else {
            FsysDriveInfo info{};
            dfs_FsysLog::GetDriveInfo(c->code, c->drive[0], &info);
            if ((info.status & FSYS_STAT_BBO) != 0) c->badBlock = 1;
            rc = c->badBlock != 0 ? dfs::ER_FAT_BAD_BLOCK_OVER : dfs::ER_FAT_WRITE;
        }
    }
    int enable = dfs_Debug::m_bError;
    MonLib::PutStr("\r\n[DFS] ## FSYS ERROR ## fsysRet = 0x", enable);
    MonLib::PutHex(8, value, enable);
    MonLib::PutStr("(", enable);
    MonLib::PutStr(e != nullptr ? e->name : "Unknown error", enable);
    MonLib::PutStr("), ret = 0x", enable);
    MonLib::PutHex(8, rc, enable);
    MonLib::PutStr(", line = ", enable);
    MonLib::PutDec(line, enable);
    MonLib::PutCrLf(enable);
    return rc;
}

// Accepts a name or a path: each part between backslashes may have up to 12 allowed characters, as
// in DCIM\100\A.TXT. Wildcards and blanks are refused. The 8.3 split is not checked, so 12
// characters without a dot pass.
bool dfs_Fat::IsValidName(const char* name) {
    if (name == nullptr) return false;
    UInt32 run = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '\\') {
            run = 0;
            continue;
        }
        if (!fat_name_char(*p) || ++run > 12) return false;
    }
    return true;
}

Int32 dfs_Fat::DfsRemoveProc(const char* name, uint8_t attributes, void* ctx) {
    return fat_filter_call(name, attributes, ctx, false);
}

Int32 dfs_Fat::DfsChmodProc(const char* name, uint8_t attributes, void* ctx) {
    return fat_filter_call(name, attributes, ctx, true);
}

void dfs_Fat::DfsFormatProgressProc(Int32 kind, Int32 value, void*) {
    dfs_FatLog::LogCallbackCall(0, dfs_FatLog::CB_FormatProgess, static_cast<UInt32>(value));
    // The file engine reports per cent; the reporters take 0-100.
    UInt32 percent = value < 0 ? 0 : value > 100 ? 100 : static_cast<UInt32>(value);
    // A kind other than 0 and 1 reaches the log but no reporter.
    if (kind == 0) DfsFormatProgressFileSystem(percent);
    else if (kind == 1) DfsFormatProgressPhysical(percent);
    dfs_FatLog::LogCallbackReturn(0, dfs_FatLog::CB_FormatProgess, 0);
}

namespace {

// Where the physical range [physical, physical + length) is mapped in this process, or null.
void* mapped_stream_area(UInt32 physical, UInt32 length) {
    for (UInt32 i = 0; i < Mem_NonCache::GetAreaNum(); ++i) {
        UInt32 start = 0, size = 0;
        void* logical = nullptr;
        if (Mem_NonCache::GetArea(i, &start, &logical, &size) == 0 || logical == nullptr || start == 0) continue;
        // The whole range has to lie in one area. The ends are computed in 64 bits, because in 32
        // bits 0xFFFFF000 + 0x2000 would wrap to 0x1000 and seem to lie inside.
        if (physical >= start && UInt64{physical} + length <= UInt64{start} + size)
            return static_cast<UInt8*>(logical) + (physical - start);
    }
    return nullptr;
}

}  // namespace

UInt32 dfs_Fat::SetStreamArea(void* ctx) {
    UInt8 code = ctx != nullptr ? fat_ctx(ctx)->code : 0;
    // Fsys compares the areas with the buffers it is handed, so it takes each configured
    // area at the address it is mapped at here; an area not mapped is left out.
    MemConfigAreaCopy areas[MemConfig::kChainAreas] = {};
    // The count is limited to the size of the local array, so a larger configured number cannot
    // lead past it.
    const UInt32 count = std::min(MemConfig::GetValidAreaNum(), MemConfig::kChainAreas);
    MemConfig::GetAreas(areas);
    for (UInt32 n = 0; n < count; ++n) {
        const MemConfigAreaCopy* a = &areas[n];
        void* mapped = a->length != 0 ? mapped_stream_area(a->physical, a->length) : nullptr;
        if (mapped != nullptr) dfs_FsysLog::SetStreamArea(code, mapped, a->length);
    }
    return 0;
}

UInt32 dfs_Fat::ClearStreamArea(void* ctx) {
    dfs_FsysLog::ClearStreamArea(ctx != nullptr ? fat_ctx(ctx)->code : 0);
    return 0;
}

UInt32 dfs_Fat::DestroyBackup(void* ctx, const char* deviceName) {
    // Only allowed without a mounted volume, so a context is an error here.
    if (ctx != nullptr) return dfs::ER_SEQUENCE;
    if (deviceName == nullptr) return dfs::ER_INVALID_PARAMETER;
    Int32 r = dfs_FsysLog::DestroyBackup(deviceName);
    return r < 0 ? fat_map(nullptr, r, __LINE__) : 0;
}

UInt32 dfs_Fat::GetDeviceInfo(void* ctx, dfs_Global::DeviceInfo* record) {
    if (record == nullptr || record->deviceName == nullptr || (record->deviceKind != 4 && record->deviceKind != 8)) {
        return dfs::ER_INVALID_PARAMETER;
    }
    FatContext* c = fat_ctx(ctx);
    FsysDriveInfo info{};
    // A normally mounted volume is asked by its drive letter; with no context, or with one
    // awaiting salvage, the device is asked by name.
    Int32 r = c != nullptr && c->volumeStatus == 0
                  ? dfs_FsysLog::GetDriveInfo(c->code, c->drive[0], &info)
                  : dfs_FsysLog::GetDeviceInfo(dfs_FatLog::GetDeviceCode(record->deviceName), record->deviceName, &info);
    if (r < 0) return fat_map(c, r, __LINE__);
    record->valid = 1;
    record->writeProtected = (info.status & 3) != 0;
    record->flag02 = (info.status & 0x2) != 0;
    record->flag40 = (info.status & 0x40) != 0;
    record->flag80 = (info.status & 0x80) != 0;
    record->badBlock = (info.status & 0x4) != 0;
    UInt16 t = info.type;
    // For 0x8000 to 0x8005 the result is the distance from 0x8000, so 0x8003 gives 3. Fixed values
    // collect the rest: 6 for 0x200, 7 for 0x8400 to 0x8402 and 0x8501, 8 for anything else.
    record->mediumType = t == 0x200                           ? 6
                         : (t >= 0x8000 && t <= 0x8005)       ? static_cast<UInt8>(t - 0x8000)
                         : ((t >= 0x8400 && t <= 0x8402) || t == 0x8501) ? 7
                                                                          : 8;
    std::memcpy(record->id, info.id, sizeof record->id);
    return 0;
}

// The operations have internal linkage, so this row is the way by which the library reaches them.
// A new operation has to be assigned here, with a signature that matches its pointer.
dfs_FTableRow dfs_Fat::MakeRow() {
    dfs_FTableRow row{.name = "FAT", .sectorIo = 0, .writeDataInfo = 0, .fullPath = 1, .zero = 0, .poolSize = 0xBFC00,
                      .kindMask = 0x1E};
    row.fpChmod = fatChmod;
    row.fpChmodAll = fatChmodAll;
    row.fpCreate = fatCreate;
    row.fpRemoveEntry = fatRemoveEntry;
    row.fpRemoveAll = fatRemoveAll;
    row.fpDivide = fatDivide;
    row.fpEnterMovieRec = fatEnterMovieRec;
    row.fpExitMovieRec = fatExitMovieRec;
    row.fpFindFirst = fatFindFirst;
    row.fpFindNext = fatFindNext;
    row.fpFlushFile = fatFlushFile;
    row.fpFlushVolume = fatFlushVolume;
    row.fpFormat = fatFormat;
    row.fpGetDirEntry = fatGetDirEntry;
    row.fpGetEntry = fatGetEntry;
    row.fpGetDirEntryCount = fatGetDirEntryCount;
    row.fpGetDivideUnit = fatGetDivideUnit;
    row.fpGetEmptyEntries = fatGetEmptyEntries;
    row.fpGetFormatTime = fatGetFormatTime;
    row.fpGetOpenMode = fatGetOpenMode;
    row.fpGetRemainCalcParameters = fatGetRemainCalcParameters;
    row.fpGetSeamlessStatus = fatGetSeamlessStatus;
    row.fpTell = fatTell;
    row.fpGetVolumeInfo = fatGetVolumeInfo;
    row.fpGetWriteDataInfo = fatGetWriteDataInfo;
    row.fpGRecMount = fatGRecMount;
    row.fpInit = fatInit;
    row.fpLookup = fatLookup;
    row.fpMount = fatMount;
    row.fpMove = fatMove;
    row.fpPrintLog = fatPrintLog;
    row.fpRead = fatRead;
    row.fpClose = fatClose;
    row.fpRename = fatRename;
    row.fpSalvage = fatSalvage;
    row.fpSetFileTime = fatSetFileTime;
    row.fpSetFileSize = fatSetFileSize;
    row.fpSeek = fatSeek;
    row.fpSetVolumeLabel = fatSetVolumeLabel;
    row.fpUnmount = fatUnmount;
    row.fpWrite = fatWrite;
    row.fpWriteAndFlush = fatWriteAndFlush;
    return row;
}
