// The file-block layer: the file objects of the medium's folders and index files, with
// their open modes and a cache of each path's existence, kind and attributes, and the
// medium information that says whether the medium may be written.
#include <cstdio>
#include <cstring>
#include <new>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/sdk/avi_sdk.h"

constexpr uint32_t kAviBlkFiles = 10;
constexpr uint32_t kAviBlkPathSize = 100;

struct avi_MediumInfo {
    uint32_t state;  // AVI_MEDIUM_READ_ONLY, AVI_MEDIUM_WRITABLE
    uint32_t fileCount;
    avi_FileObject* files[kAviBlkFiles];
    CS_AviLog* log;
};

struct avi_FileObject {
    avi_MediumInfo* medium;
    uint32_t openMode;  // 0 closed, 1 reading, 2 writing
    qmf_AviFile stream;
    uint8_t flags[2];
    void* accessCache;
    char path[kAviBlkPathSize];
    uint8_t infoValid;
    uint8_t exists;
    uint32_t kind;  // 1 folder, 2 regular file, 0 other
    uint8_t readOnly;
    uint8_t system;
    uint8_t hidden;
    CS_AviLog* log;
};

namespace {

constexpr uint32_t kAviBlkModule = 8;
enum : uint32_t {
    kAviBlkNewMediumInfo = 104,
    kAviBlkDeleteMediumInfo = 105,
    kAviBlkInitMediumInfo = 106,
    kAviBlkSetState = 107,
    kAviBlkRegist = 108,
    kAviBlkUnregist = 109,
    kAviBlkPrintMediumInfo = 110,
    kAviBlkNewFileManager = 160,
    kAviBlkDeleteFileManager = 161,
    kAviBlkSetFilePath = 162,
    kAviBlkRefreshInfo = 163,
    kAviBlkCheckFile = 164,
    kAviBlkCheckDirectory = 165,
    kAviBlkGetModificationTime = 166,
    kAviBlkSetAttribute = 167,
    kAviBlkCreate = 168,
    kAviBlkMakeDirectory = 169,
    kAviBlkDelete = 170,
    kAviBlkOpen = 171,
    kAviBlkOpenWritable = 172,
    kAviBlkClose = 173,
};
constexpr uint32_t kAviKindFolder = 1;
constexpr uint32_t kAviKindFile = 2;

void avi_blk_call(CS_AviLog* log, uint32_t function) {
    if (log != nullptr) log->LogFuncCall(kAviBlkModule, function);
}

uint32_t avi_blk_fail(uint32_t error, uint32_t function, uint32_t line) {
    return avi_lib_LogError(nullptr, kAviBlkModule, error, function, line);
}

void avi_blk_print_address(const char* function, const char* what, const void* address) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) == 0) return;
    char text[96];
    std::snprintf(text, sizeof text, "[avi_file_man][%s]:%s = 0x%lX\n", function, what,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
    AviDscMon::Print(AviDscMon::kPrefixNone, 0, "%s", text);
}

void avi_file_ClearInfo(avi_FileObject* f) {
    f->infoValid = f->exists = 0;
    f->kind = 0;
    f->readOnly = f->system = f->hidden = 0;
}

// The file port reports a folder with kind 1 and a file with kind 0.
void avi_file_SetInfo(avi_FileObject* f, uint8_t exists, uint32_t reportedKind, uint8_t readOnly, uint8_t system,
                      uint8_t hidden) {
    f->infoValid = 1;
    f->exists = exists;
    f->kind = !exists ? 0 : reportedKind != 0 ? kAviKindFolder : kAviKindFile;
    f->readOnly = readOnly;
    f->system = system;
    f->hidden = hidden;
}

void avi_file_Reset(avi_FileObject* f) {
    f->openMode = 0;
    f->stream = qmf_AviFile{};  // forgotten, not closed
    f->accessCache = nullptr;
    f->flags[0] = f->flags[1] = 1;
    std::memset(f->path, 0, sizeof f->path);
    avi_file_ClearInfo(f);
}

// The medium first, the log last: the reset leaves both alone.
void avi_file_Init(avi_FileObject* f, avi_MediumInfo* medium, CS_AviLog* log) {
    f->medium = medium;
    avi_file_Reset(f);
    f->log = log;
}

bool avi_blk_writable(const avi_FileObject* f) { return avi_medium_IsNotWritable(f->medium) == 0; }

// The path's information read afresh; a failure clears it.
uint32_t avi_blk_read_info(CS_AviAcsr* owner, avi_FileObject* f, uint32_t* high = nullptr, uint32_t* low = nullptr,
                           avi_WideDateTime* other = nullptr, avi_WideDateTime* modified = nullptr) {
    uint8_t exists = 0, ro = 0, sys = 0, hidden = 0;
    uint32_t kind = 0, h = 0, l = 0;
    avi_WideDateTime a{}, b{};
    uint32_t r = avi_io_IsExistFile(owner, f->path, &exists, &kind, &h, &l, &a, &b, &ro, &sys, &hidden);
    if (r != 0) {
        avi_file_ClearInfo(f);
        return r;
    }
    avi_file_SetInfo(f, exists, kind, ro, sys, hidden);
    if (high != nullptr) *high = h;
    if (low != nullptr) *low = l;
    if (other != nullptr) *other = a;
    if (modified != nullptr) *modified = b;
    return 0;
}

uint32_t avi_blk_refresh_if_needed(CS_AviAcsr* owner, avi_FileObject* f) {
    return f->infoValid != 0 ? 0 : avi_blk_read_info(owner, f);
}

bool avi_blk_attribute(const avi_FileObject* f, uint8_t attribute, bool set) {
    return f != nullptr && f->infoValid != 0 && f->exists != 0 && (attribute != 0) == set;
}

}  // namespace

// ---- the medium information ---------------------------------------------------------------

uint32_t avi_medium_NewMediumInfo(CS_AviAcsr* owner, avi_MediumInfo** out, CS_AviLog* log, uint32_t state) {
    avi_blk_call(log, kAviBlkNewMediumInfo);
    if (out == nullptr) return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkNewMediumInfo, __LINE__);
    void* block = nullptr;
    uint32_t r = avi_lib_Malloc(owner, sizeof(avi_MediumInfo), &block);
    if (r != 0) {
        *out = nullptr;
        return r;
    }
    *out = static_cast<avi_MediumInfo*>(block);
    avi_blk_print_address("avi_medium_NewMediumInfo", "avi_lib_Malloc(pMediumInfo)", block);
    avi_medium_InitMediumInfo(*out, log, state);
    return 0;
}

uint32_t avi_medium_DeleteMediumInfo(CS_AviAcsr* owner, avi_MediumInfo** object) {
    if (object == nullptr || *object == nullptr) return 0;
    avi_blk_call((*object)->log, kAviBlkDeleteMediumInfo);
    avi_lib_Free(owner, *object);  // what the free reports is not passed on
    *object = nullptr;
    return 0;
}

void avi_medium_InitMediumInfo(avi_MediumInfo* object, CS_AviLog* log, uint32_t state) {
    if (object == nullptr) return;
    avi_blk_call(log, kAviBlkInitMediumInfo);
    object->log = log;
    object->state = state;
    object->fileCount = 0;
    for (auto& f : object->files) f = nullptr;
}

uint32_t avi_medium_SetState(avi_MediumInfo* object, uint32_t state) {
    if (object == nullptr) return avi_blk_fail(AVI_ERR_NULL_HANDLE, kAviBlkSetState, __LINE__);
    avi_blk_call(object->log, kAviBlkSetState);
    object->state = state;
    for (auto* f : object->files)
        if (f != nullptr) avi_file_Reset(f);
    return 0;
}

uint32_t avi_medium_Regist(avi_MediumInfo* object, avi_FileObject* file) {
    if (object == nullptr) return avi_blk_fail(AVI_ERR_NULL_HANDLE, kAviBlkRegist, __LINE__);
    avi_blk_call(object->log, kAviBlkRegist);
    if (file == nullptr || object->fileCount >= kAviBlkFiles)
        return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkRegist, __LINE__);
    for (auto& slot : object->files) {
        if (slot != nullptr) continue;
        slot = file;
        ++object->fileCount;
        return 0;
    }
    return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkRegist, __LINE__);
}

uint32_t avi_medium_Unregist(avi_MediumInfo* object, avi_FileObject* file) {
    if (object == nullptr) return kAviBlkFiles;
    avi_blk_call(object->log, kAviBlkUnregist);
    for (uint32_t i = 0; i < kAviBlkFiles; ++i) {
        if (object->files[i] != file || file == nullptr) continue;
        object->files[i] = nullptr;
        --object->fileCount;
        return i + 1;
    }
    return kAviBlkFiles;
}

void avi_medium_PrintMediumInfo(const avi_MediumInfo* object) {
    if (object == nullptr) {
        CS_AviMon::PrintMsg("   Medium Info : Object Not Exist\n", 0, 1);
        return;
    }
    avi_blk_call(object->log, kAviBlkPrintMediumInfo);
    CS_AviMon::PrintMsg("   Medium Info\n", 0, 1);
    CS_AviMon::PrintMsg("   status : ", 0, 1);
    CS_AviMon::PrintMsg(object->state == AVI_MEDIUM_READ_ONLY  ? "ReadOnly"
                        : object->state == AVI_MEDIUM_WRITABLE ? "Writable"
                                                               : "Unknown",
                        0, 1);
    CS_AviMon::PrintMsg("\n\n", 0, 1);
}

uint32_t avi_medium_GetState(const avi_MediumInfo* object) { return object != nullptr ? object->state : 0; }
uint32_t avi_medium_IsNotWritable(const avi_MediumInfo* object) {
    return object != nullptr && object->state == AVI_MEDIUM_WRITABLE ? 0 : 1;
}

// ---- file objects -------------------------------------------------------------------------

uint32_t avi_file_NewFileManager(CS_AviAcsr* owner, avi_MediumInfo* medium, CS_AviLog* log, avi_FileObject** out) {
    avi_blk_call(log, kAviBlkNewFileManager);
    if (out == nullptr) return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkNewFileManager, __LINE__);
    void* block = nullptr;
    uint32_t r = avi_lib_Malloc(owner, sizeof(avi_FileObject), &block);
    if (r != 0) {
        *out = nullptr;
        return r;
    }
    avi_blk_print_address("avi_file_NewFileManager", "avi_lib_Malloc(pFileMan)", block);
    // Every member starts at zero (the stream's own initialisers are zeros too).
    avi_FileObject* f = new (block) avi_FileObject{};
    avi_file_Init(f, medium, log);
    *out = f;
    avi_medium_Regist(medium, f);  // a full medium information is not the caller's failure
    return 0;
}

uint32_t avi_file_DeleteFileManager(CS_AviAcsr* owner, avi_FileObject** file) {
    if (file == nullptr || *file == nullptr) return 0;
    avi_blk_call((*file)->log, kAviBlkDeleteFileManager);
    avi_medium_Unregist((*file)->medium, *file);
    avi_lib_Free(owner, *file);
    *file = nullptr;
    return 0;
}

uint32_t avi_file_SetFilePath(avi_FileObject* file, const char* path) {
    if (file == nullptr || path == nullptr || std::strlen(path) >= kAviBlkPathSize)
        return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkSetFilePath, __LINE__);
    avi_blk_call(file->log, kAviBlkSetFilePath);
    std::strcpy(file->path, path);
    return 0;
}

uint32_t avi_file_RefreshInfo(CS_AviAcsr* owner, avi_FileObject* file) {
    if (file == nullptr) return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkRefreshInfo, __LINE__);
    avi_blk_call(file->log, kAviBlkRefreshInfo);
    return avi_blk_read_info(owner, file);
}

uint32_t avi_file_CheckFile(CS_AviAcsr* owner, avi_FileObject* file, uint32_t* isFile) {
    if (isFile != nullptr) *isFile = 0;
    if (file == nullptr) return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkCheckFile, __LINE__);
    avi_blk_call(file->log, kAviBlkCheckFile);
    uint32_t r = avi_blk_read_info(owner, file);
    if (r != 0 || file->exists == 0) return r;
    if (file->kind != kAviKindFile) return avi_blk_fail(AVI_ERR_NOT_FILE, kAviBlkCheckFile, __LINE__);
    if (isFile != nullptr) *isFile = 1;
    return 0;
}

uint32_t avi_file_GetFileInfo(CS_AviAcsr* owner, avi_FileObject* file, uint32_t* exists, uint32_t* sizeHigh,
                              uint32_t* sizeLow, avi_WideDateTime* otherTime, avi_WideDateTime* modificationTime) {
    if (exists != nullptr) *exists = 0;
    if (sizeHigh != nullptr) *sizeHigh = 0;
    if (sizeLow != nullptr) *sizeLow = 0;
    if (otherTime != nullptr) *otherTime = {};
    if (modificationTime != nullptr) *modificationTime = {};
    if (file == nullptr) return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkCheckFile, __LINE__);
    avi_blk_call(file->log, kAviBlkCheckFile);
    uint32_t high = 0, low = 0;
    avi_WideDateTime a{}, b{};
    uint32_t r = avi_blk_read_info(owner, file, &high, &low, &a, &b);
    if (r != 0 || file->exists == 0) return r;
    if (file->kind != kAviKindFile) return avi_blk_fail(AVI_ERR_NOT_FILE, kAviBlkCheckFile, __LINE__);
    if (exists != nullptr) *exists = 1;
    if (sizeHigh != nullptr) *sizeHigh = high;
    if (sizeLow != nullptr) *sizeLow = low;
    if (otherTime != nullptr) *otherTime = a;
    if (modificationTime != nullptr) *modificationTime = b;
    return 0;
}

uint32_t avi_file_CheckDirectory(CS_AviAcsr* owner, avi_FileObject* file, uint32_t* isDirectory) {
    if (isDirectory != nullptr) *isDirectory = 0;
    if (file == nullptr) return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkCheckDirectory, __LINE__);
    avi_blk_call(file->log, kAviBlkCheckDirectory);
    uint32_t r = avi_blk_read_info(owner, file);
    if (r != 0 || file->exists == 0) return r;
    if (file->kind != kAviKindFolder) return avi_blk_fail(AVI_ERR_NOT_FOLDER, kAviBlkCheckDirectory, __LINE__);
    if (isDirectory != nullptr) *isDirectory = 1;
    return 0;
}

uint32_t avi_file_GetModificationTime(CS_AviAcsr* owner, avi_FileObject* file, avi_DateTime* dateTime) {
    if (dateTime != nullptr) *dateTime = {};
    if (file == nullptr) return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkGetModificationTime, __LINE__);
    avi_blk_call(file->log, kAviBlkGetModificationTime);
    avi_WideDateTime modified{};
    uint32_t r = avi_blk_read_info(owner, file, nullptr, nullptr, nullptr, &modified);
    if (r != 0 || file->exists == 0) return r;
    if (file->kind != kAviKindFile) return avi_blk_fail(AVI_ERR_NOT_FILE, kAviBlkGetModificationTime, __LINE__);
    if (dateTime != nullptr) {
        dateTime->td = modified.timeZone;
        dateTime->year = modified.year;
        dateTime->month = static_cast<uint8_t>(modified.month);
        dateTime->day = static_cast<uint8_t>(modified.day);
        dateTime->hour = static_cast<uint8_t>(modified.hour);
        dateTime->minute = static_cast<uint8_t>(modified.minute);
        dateTime->second = static_cast<uint8_t>(modified.second);
    }
    return 0;
}

uint32_t avi_file_SetAttribute(CS_AviAcsr* owner, avi_FileObject* file, uint32_t set, uint32_t clear) {
    if (file == nullptr || file->openMode != 0) return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkSetAttribute, __LINE__);
    avi_blk_call(file->log, kAviBlkSetAttribute);
    if (!avi_blk_writable(file)) return 0;
    uint32_t r = avi_blk_refresh_if_needed(owner, file);
    if (r != 0 || file->exists == 0) return r;
    r = avi_io_ModChmod(owner, file->path, set, clear);
    if (r != 0) {
        avi_file_ClearInfo(file);
        return r;
    }
    return avi_blk_read_info(owner, file);
}

uint32_t avi_file_Delete(CS_AviAcsr* owner, avi_FileObject* file, uint32_t* deleted) {
    if (deleted != nullptr) *deleted = 0;
    if (file == nullptr || file->openMode != 0) return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkDelete, __LINE__);
    avi_blk_call(file->log, kAviBlkDelete);
    if (!avi_blk_writable(file)) return avi_blk_fail(AVI_ERR_STATE, kAviBlkDelete, __LINE__);
    uint32_t r = avi_blk_refresh_if_needed(owner, file);
    if (r != 0 || file->exists == 0) return r;
    r = avi_io_ModChmod(owner, file->path, 0, QMF_AVI_ATTR_READ_ONLY | QMF_AVI_ATTR_SYSTEM);
    if (r == 0 && file->kind != kAviKindFile) r = avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkDelete, __LINE__);
    if (r == 0) r = avi_io_DeleteFile(owner, file->path);
    if (r != 0) {
        avi_file_ClearInfo(file);
        return r;
    }
    file->exists = 0;
    file->kind = 0;
    file->readOnly = file->system = file->hidden = 0;
    if (deleted != nullptr) *deleted = 1;
    return 0;
}

// A new file of the size, left closed.
uint32_t avi_file_Create(CS_AviAcsr* owner, avi_FileObject* file, uint32_t sizeLow, uint32_t sizeHigh) {
    if (file == nullptr || file->openMode != 0) return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkCreate, __LINE__);
    avi_blk_call(file->log, kAviBlkCreate);
    if (!avi_blk_writable(file)) return avi_blk_fail(AVI_ERR_STATE, kAviBlkCreate, __LINE__);
    uint32_t r = avi_file_Delete(owner, file, nullptr);
    if (r != 0) return r;
    avi_file_ClearInfo(file);
    r = avi_io_FOpen(file->path, QMF_AVI_OPEN_CREATE, &file->stream);
    if (r != 0) {
        file->stream.handle = nullptr;
        return r;
    }
    if (sizeLow != 0 || sizeHigh != 0) {
        const uint8_t zero = 0;
        r = avi_io_FSeekUInt32(&file->stream, sizeLow - 1, QMF_AVI_SEEK_SET);
        if (r == 0) r = avi_io_FWrite(&zero, 1, &file->stream);
        if (r != 0) {
            avi_io_FClose(&file->stream);
            file->stream.handle = nullptr;
            return r;
        }
    }
    r = avi_io_FClose(&file->stream);
    file->stream.handle = nullptr;
    if (r != 0) return r;
    return avi_blk_read_info(owner, file);
}

uint32_t avi_file_MakeDirectory(CS_AviAcsr* owner, avi_FileObject* file) {
    if (file == nullptr || file->openMode != 0)
        return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkMakeDirectory, __LINE__);
    avi_blk_call(file->log, kAviBlkMakeDirectory);
    if (!avi_blk_writable(file)) return avi_blk_fail(AVI_ERR_STATE, kAviBlkMakeDirectory, __LINE__);
    uint32_t r = avi_blk_refresh_if_needed(owner, file);
    // only a file of that name is deleted first; a folder there is no failure of Mkdir's
    if (r == 0 && file->exists != 0 && file->kind == kAviKindFile) r = avi_file_Delete(owner, file, nullptr);
    if (r != 0) return r;
    avi_file_ClearInfo(file);
    r = avi_io_Mkdir(owner, file->path);
    if (r != 0) return r;
    return avi_blk_read_info(owner, file);
}

uint32_t avi_file_Open(CS_AviAcsr* owner, avi_FileObject* file) {
    if (file == nullptr) return AVI_ERR_INTERNAL;
    avi_blk_call(file->log, kAviBlkOpen);
    if (file->openMode != 0) return 0;
    uint32_t portMode = QMF_AVI_OPEN_READ, openMode = 1;
    if (avi_blk_writable(file)) {
        uint32_t r = avi_blk_refresh_if_needed(owner, file);
        if (r != 0) return r;
        if (file->exists == 0 || file->kind != kAviKindFile)
            return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkOpen, __LINE__);
        if (file->readOnly == 0) {
            portMode = QMF_AVI_OPEN_UPDATE;
            openMode = 2;
        }
    }
    uint32_t r = avi_io_FOpen(file->path, portMode, &file->stream);
    if (r != 0) {
        file->stream.handle = nullptr;
        return r;
    }
    file->openMode = openMode;
    return 0;
}

uint32_t avi_file_OpenWritable(CS_AviAcsr* owner, avi_FileObject* file) {
    if (file == nullptr) return AVI_ERR_INTERNAL;
    avi_blk_call(file->log, kAviBlkOpenWritable);
    if (!avi_blk_writable(file)) return avi_blk_fail(AVI_ERR_STATE, kAviBlkOpenWritable, __LINE__);
    if (file->openMode == 2) return 0;
    if (file->openMode == 1) {
        uint32_t r = avi_file_Close(file);
        if (r != 0) return r;
    }
    uint32_t r = avi_blk_refresh_if_needed(owner, file);
    if (r != 0) return r;
    if (file->exists == 0 || file->kind != kAviKindFile)
        return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkOpenWritable, __LINE__);
    if (file->readOnly != 0) {
        r = avi_io_ModChmod(owner, file->path, 0, QMF_AVI_ATTR_READ_ONLY);
        if (r != 0) {
            avi_file_ClearInfo(file);
            return r;
        }
        file->readOnly = 0;
    }
    r = avi_io_FOpen(file->path, QMF_AVI_OPEN_UPDATE, &file->stream);
    if (r != 0) {
        file->stream.handle = nullptr;
        return r;
    }
    file->openMode = 2;
    return 0;
}

uint32_t avi_file_Close(avi_FileObject* file) {
    if (file == nullptr) return avi_blk_fail(AVI_ERR_INTERNAL, kAviBlkClose, __LINE__);
    avi_blk_call(file->log, kAviBlkClose);
    if (file->openMode == 0 && file->stream.handle == nullptr) return 0;
    uint32_t r = avi_io_FClose(&file->stream);
    file->stream.handle = nullptr;
    file->openMode = 0;
    return r;
}

qmf_AviFile* avi_file_GetHandle(avi_FileObject* file) { return file != nullptr ? &file->stream : nullptr; }
char* avi_file_GetPath(avi_FileObject* file) { return file != nullptr ? file->path : nullptr; }
uint32_t avi_file_IsOpen(const avi_FileObject* file) {
    return file != nullptr && file->stream.handle != nullptr ? 1 : 0;
}
uint32_t avi_file_IsReadOnly(const avi_FileObject* f) { return avi_blk_attribute(f, f ? f->readOnly : 0, true); }
uint32_t avi_file_IsNotReadOnly(const avi_FileObject* f) { return avi_blk_attribute(f, f ? f->readOnly : 0, false); }
uint32_t avi_file_IsSystem(const avi_FileObject* f) { return avi_blk_attribute(f, f ? f->system : 0, true); }
uint32_t avi_file_IsNotSystem(const avi_FileObject* f) { return avi_blk_attribute(f, f ? f->system : 0, false); }
uint32_t avi_file_IsHidden(const avi_FileObject* f) { return avi_blk_attribute(f, f ? f->hidden : 0, true); }
uint32_t avi_file_IsNotHidden(const avi_FileObject* f) { return avi_blk_attribute(f, f ? f->hidden : 0, false); }
