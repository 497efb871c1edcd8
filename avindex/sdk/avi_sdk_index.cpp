// The SDK wrappers of the index object's life cycle: the object made and deleted, a new
// index built in it or the property, thumbnail and extension files read into it, written
// back, and the format values that decide whether it can be used.
#include <cstring>

#include "avindex/sdk/avi_sdk_frame.h"

namespace {

enum : uint32_t {
    kAviSdkNewAVIndex = 0x8001,
    kAviSdkSetThumbPictFileAccessFlag = 0x8003,
    kAviSdkCreateAVIndex = 0x8004,
    kAviSdkAddPropDataFile = 0x8005,
    kAviSdkCreateThumbPictFile = 0x8006,
    kAviSdkAddThumbPictDataFile = 0x8007,
    kAviSdkCreateExtFile = 0x8008,
    kAviSdkAddExtDataFile = 0x8009,
    kAviSdkReadPropFile = 0x800A,
    kAviSdkReloadPropFile = 0x800B,
    kAviSdkReadThumbPictFile = 0x800C,
    kAviSdkReadThumbPictFileData = 0x800D,
    kAviSdkOpenExtFile = 0x800E,
    kAviSdkReadExtFile = 0x800F,
    kAviSdkFlush = 0x8013,
    kAviSdkGetPropFileBaseSize = 0x8014,
    kAviSdkGetThumbPictFileValue = 0x8015,
    kAviSdkGetFormatVersion = 0x8016,
    kAviSdkGetPropFileValue = 0x8017,
    kAviSdkGetPropFileHeader = 0x8018,
    kAviSdkGetFormatSupport = 0x8019,
};

// The record section of a property file: the size value is its buffer's capacity, and it
// grows one entry-area block at a time.
qmf_AviSectionConfig avi_sdk_index_section(uint32_t sizeValue) { return qmf_AviSectionConfig{sizeValue, 1}; }

const uint8_t* avi_sdk_index_id(const void* name) { return static_cast<const uint8_t*>(name); }

// Checkpoint and function-call trace of the wrappers that trace themselves.
void avi_sdk_index_trace(const char* name, uint32_t code) {
    char text[64];
    std::strcpy(text, name);
    std::strcat(text, " Start");
    qmf_avi_stdlib_MemoryCheckPoint(text);
    CS_AviLog::LogFuncCallDefault(kAviSdkModule, code);
}

void avi_sdk_index_end(const char* name) {
    char text[64];
    std::strcpy(text, name);
    std::strcat(text, " End");
    qmf_avi_stdlib_MemoryCheckPoint(text);
}

}  // namespace

uint32_t avi_sdk_DeleteAVIndex(CS_AviAcsr* owner) {
    qmf_avi_stdlib_MemoryCheckPoint("avi_sdk_DeleteAVIndex Start");
    qmf_AviIndex* handle = GetAviHandle(owner);
    avi_sdk_Lock(owner);
    if (handle != nullptr) qmf_AviApi_DeleteAVIndex(handle);  // its result is not passed on
    avi_sdk_Unlock(owner);
    qmf_avi_stdlib_MemoryCheckPoint("avi_sdk_DeleteAVIndex End");
    return 0;
}

// Without an engine there is no member to receive the object: nothing is made.
uint32_t avi_sdk_NewAVIndex(CS_AviAcsr* owner) {
    qmf_avi_stdlib_MemoryCheckPoint("avi_sdk_NewAVIndex Start");
    qmf_AviIndex** member = GetAviHandleAddr(owner);
    avi_sdk_Lock(owner);
    uint32_t status = QMF_AVI_ERR_NULL_OBJECT;
    if (member != nullptr) {
        qmf_AviIndex* made = nullptr;
        status = qmf_AviApi_NewAVIndex(&made);
        if (status == 0) *member = made;
    }
    uint32_t result = avi_sdk_Fail(owner, kAviSdkNewAVIndex, status, __LINE__);
    avi_sdk_Unlock(owner);
    qmf_avi_stdlib_MemoryCheckPoint("avi_sdk_NewAVIndex End");
    return result;
}

uint32_t avi_sdk_SetThumbPictFileAccessFlag(CS_AviAcsr* owner, uint32_t flag) {
    avi_sdk_index_trace("avi_sdk_SetThumbPictFileAccessFlag", kAviSdkSetThumbPictFileAccessFlag);
    uint32_t r = avi_sdk_OnIndex(owner, kAviSdkSetThumbPictFileAccessFlag, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetThumbPictFileAccessFlag(h, flag);
    });
    avi_sdk_index_end("avi_sdk_SetThumbPictFileAccessFlag");
    return r;
}

// The path is the property file's 12-byte file id; the count the blocks of its first
// file, the size the entry-area block size and the record section's buffer capacity; the
// two further values the root folder's blocks and the allocation map's blocks.
uint32_t avi_sdk_CreateAVIndex(CS_AviAcsr* owner, qmf_AviFile* file, const char* path,
                               const qmf_AviCreateParams* format, int16_t tzOffset, uint32_t count, uint32_t size,
                               const qmf_AviAreaConfig* access, uint32_t valueA, uint32_t valueB) {
    const qmf_AviSectionConfig section = avi_sdk_index_section(size);
    const uint32_t indexCode = static_cast<uint16_t>(tzOffset);
    return avi_sdk_OnIndex(owner, kAviSdkCreateAVIndex, __LINE__, [&](qmf_AviIndex* h) {
        if (h != nullptr && (count == 0 || size == 0)) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_CreatePropFile(h, file, avi_sdk_index_id(path), format, indexCode, size, count, &section,
                                         access, valueA, valueB);
    });
}

uint32_t avi_sdk_AddPropDataFile(CS_AviAcsr* owner, qmf_AviFile* file, const uint8_t* fileName, uint32_t blockCount) {
    return avi_sdk_OnIndex(owner, kAviSdkAddPropDataFile, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AddPropFile(h, file, fileName, blockCount);
    });
}

// The table record's first six bytes are the thumbnails' picture format; the length is a
// slot's size, the value the blocks of the slots' allocation map (as the property file's
// map blocks are the last value of a creation). The first file starts without slots: they
// come with the index files' growth, as in the library's templates. The caller's buffer is
// the camera library's work buffer, which this library does not need.
uint32_t avi_sdk_CreateThumbPictFile(CS_AviAcsr* owner, qmf_AviFile* file, const char* path, const void* table,
                                     const void*, uint32_t length, const qmf_AviAreaConfig* access, uint32_t value,
                                     uint32_t* fileIndex) {
    return avi_sdk_OnIndex(owner, kAviSdkCreateThumbPictFile, __LINE__, [&](qmf_AviIndex* h) {
        if (h != nullptr && (table == nullptr || fileIndex == nullptr)) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_CreateThumbPictFile(h, file, avi_sdk_index_id(path),
                                              static_cast<const qmf_AviPictureFormat*>(table), length, 0, access,
                                              value, fileIndex);
    });
}

uint32_t avi_sdk_AddThumbPictDataFile(CS_AviAcsr* owner, uint32_t fileIndex, qmf_AviFile* file,
                                      const uint8_t* fileName, uint32_t slotCount) {
    return avi_sdk_OnIndex(owner, kAviSdkAddThumbPictDataFile, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AddThumbPictFile(h, fileIndex, file, fileName, slotCount);
    });
}

// The extension file (qmf_AviApi_CreateExtensionFile): the path is the file's 12-byte name
// as for the property file, the size the extension area's block size, the flags the blocks
// of its allocation map (0: none). The first file starts without blocks, as the thumbnail
// file does: they come with the index files' growth (avi_sdk_AddExtDataFile). The data is
// the camera library's work buffer, which this library does not need.
uint32_t avi_sdk_CreateExtFile(CS_AviAcsr* owner, qmf_AviFile* file, const char* path, uint32_t flags,
                               uint32_t size, const qmf_AviAreaConfig* access, const void*) {
    return avi_sdk_OnIndex(owner, kAviSdkCreateExtFile, __LINE__, [&](qmf_AviIndex* h) {
        if (h != nullptr && path == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_CreateExtensionFile(h, file, avi_sdk_index_id(path), size, 0, access, flags);
    });
}

uint32_t avi_sdk_AddExtDataFile(CS_AviAcsr* owner, qmf_AviFile* file, const uint8_t* fileName, uint32_t blockCount) {
    return avi_sdk_OnIndex(owner, kAviSdkAddExtDataFile, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AddExtensionFile(h, file, fileName, blockCount);
    });
}

uint32_t avi_sdk_ReadPropFile(CS_AviAcsr* owner, qmf_AviFile* file, uint32_t sizeValue,
                              const qmf_AviAreaConfig* access) {
    avi_sdk_index_trace("avi_sdk_ReadPropFile", kAviSdkReadPropFile);
    const qmf_AviSectionConfig section = avi_sdk_index_section(sizeValue);
    uint32_t r = avi_sdk_OnIndex(owner, kAviSdkReadPropFile, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_ReadPropFile(h, file, &section, access);
    });
    avi_sdk_index_end("avi_sdk_ReadPropFile");
    return r;
}

// The property file's further entry-area file of an index still incomplete (state 17:
// qmf_AviApi_ReadNextPropFile).
uint32_t avi_sdk_ReloadPropFile(CS_AviAcsr* owner, qmf_AviFile* file) {
    return avi_sdk_OnIndex(owner, kAviSdkReloadPropFile, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_ReadNextPropFile(h, file); });
}

uint32_t avi_sdk_ReadThumbPictFile(CS_AviAcsr* owner, uint32_t fileIndex, qmf_AviFile* file,
                                   const qmf_AviAreaConfig* access) {
    avi_sdk_index_trace("avi_sdk_ReadThumbPictFile", kAviSdkReadThumbPictFile);
    uint32_t r = avi_sdk_OnIndex(owner, kAviSdkReadThumbPictFile, __LINE__, [&](qmf_AviIndex* h) {
        if (h != nullptr && access == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_ReadThumbPictFile(h, fileIndex, file, access);
    });
    avi_sdk_index_end("avi_sdk_ReadThumbPictFile");
    return r;
}

uint32_t avi_sdk_ReadThumbPictFileData(CS_AviAcsr* owner, uint32_t fileIndex, qmf_AviFile* file) {
    return avi_sdk_OnIndex(owner, kAviSdkReadThumbPictFileData, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_ReadNextThumbPictFile(h, fileIndex, file);
    });
}

// The extension area's first file (qmf_AviApi_ReadExtensionFile: extension state 0x32 to
// 0x33, or 0x34 when it is the only one) and its next ones (qmf_AviApi_ReadNextExtensionFile:
// 0x33 to 0x34 with the last). The caller has opened the file; the path names it for the
// caller's log only. The library needs a cache shape for the area, which the callers do not
// give: the extension area's own, shaped as the set definition's thumbnail area.
const qmf_AviAreaConfig kAviSdkExtensionArea{64 * 1024, 4, 16};

uint32_t avi_sdk_OpenExtFile(CS_AviAcsr* owner, const char*, qmf_AviFile* file) {
    return avi_sdk_OnIndex(owner, kAviSdkOpenExtFile, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_ReadExtensionFile(h, file, &kAviSdkExtensionArea); });
}

uint32_t avi_sdk_ReadExtFile(CS_AviAcsr* owner, qmf_AviFile* file) {
    return avi_sdk_OnIndex(owner, kAviSdkReadExtFile, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_ReadNextExtensionFile(h, file); });
}

uint32_t avi_sdk_Flush(CS_AviAcsr* owner) {
    return avi_sdk_OnIndex(owner, kAviSdkFlush, __LINE__, [&](qmf_AviIndex* h) { return qmf_AviApi_Flush(h); });
}

uint32_t avi_sdk_GetPropFileBaseSize(CS_AviAcsr* owner, uint32_t* size) {
    return avi_sdk_OnIndex(owner, kAviSdkGetPropFileBaseSize, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetPropFileBaseSize(h, size); });
}

uint32_t avi_sdk_GetThumbPictFileValue(CS_AviAcsr* owner, uint32_t* value) {
    return avi_sdk_OnIndex(owner, kAviSdkGetThumbPictFileValue, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetThumbPictFileValue(h, value); });
}

uint32_t avi_sdk_GetFormatVersion(CS_AviAcsr* owner, uint16_t* value) {
    return avi_sdk_OnIndex(owner, kAviSdkGetFormatVersion, __LINE__, [&](qmf_AviIndex* h) {
        uint16_t version = 0;
        uint32_t status = qmf_AviApi_GetPropFileVersion(h, &version);
        if (status == 0 && value != nullptr) *value = version;
        return status;
    });
}

// The property store's 16-bit value: the format value of the property file
// (qmf_AviApi_GetPropFileVersion, as avi_sdk_GetFormatVersion reads it unsigned).
uint32_t avi_sdk_GetPropFileValue(CS_AviAcsr* owner, int16_t* value) {
    return avi_sdk_OnIndex(owner, kAviSdkGetPropFileValue, __LINE__, [&](qmf_AviIndex* h) {
        uint16_t version = 0;
        uint32_t status = qmf_AviApi_GetPropFileVersion(h, &version);
        if (status == 0 && value != nullptr) *value = static_cast<int16_t>(version);
        return status;
    });
}

uint32_t avi_sdk_GetPropFileHeader(CS_AviAcsr* owner, uint32_t* a, uint32_t* b, int16_t* c, uint16_t* d) {
    return avi_sdk_OnIndex(owner, kAviSdkGetPropFileHeader, __LINE__, [&](qmf_AviIndex* h) {
        uint32_t capacity = 0, used = 0;
        uint16_t version = 0, minor = 0;
        uint32_t status = qmf_AviApi_GetPropFileHeader(h, &capacity, &used, &version, &minor);
        if (status == 0) {
            if (a != nullptr) *a = capacity;
            if (b != nullptr) *b = used;
            if (c != nullptr) *c = static_cast<int16_t>(version);
            if (d != nullptr) *d = minor;
        }
        return status;
    });
}

// Both flags are written on every call: 0 when it fails.
uint32_t avi_sdk_GetFormatSupport(CS_AviAcsr* owner, int32_t* majorSupported, int32_t* minorSupported) {
    uint32_t readable = 0, writable = 0;
    uint32_t r = avi_sdk_OnIndex(owner, kAviSdkGetFormatSupport, __LINE__, [&](qmf_AviIndex* h) {
        uint32_t status = qmf_AviApi_GetAccessPermission(h, &readable, &writable);
        if (status != 0) readable = writable = 0;
        if (majorSupported != nullptr) *majorSupported = readable != 0 ? 1 : 0;
        if (minorSupported != nullptr) *minorSupported = writable != 0 ? 1 : 0;
        return status;
    });
    return r;
}
