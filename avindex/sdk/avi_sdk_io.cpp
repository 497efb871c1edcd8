// The SDK's file, memory and index-growth services: the file port's path and file
// operations with their pending I/O errors as the result, the memory port's blocks, and
// the growth of the index files computed and carried out before they fill.
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

enum : uint32_t {
    kAviSdkGetPropExtendCount = 0x8119,
    kAviSdkExtendPropFile = 0x811A,
    kAviSdkGetThumbnailExtendCount = 0x811B,
    kAviSdkExtendThumbnailTable = 0x811C,
    kAviSdkMalloc = 0x811F,
    kAviSdkCalloc = 0x8120,
    kAviSdkFree = 0x8121,
    kAviSdkFOpen = 0x8123,
    kAviSdkFClose = 0x8124,
    kAviSdkFTell = 0x8125,
    kAviSdkFGetFileSize = 0x8127,
    kAviSdkFRead = 0x8128,
    kAviSdkFWrite = 0x8129,
    kAviSdkMkdir = 0x812B,
    kAviSdkDeleteFile = 0x812C,
    kAviSdkIsExistPath = 0x812D,
    kAviSdkChmod = 0x812F,
    kAviSdkModChmod = 0x8130,
    kAviSdkIsExistFile = 0x8132,
    kAviSdkGetFileModificationTime = 0x8133,
    kAviSdkGetMediaRemainInfo = 0x8134,
    kAviSdkFSeek = 0x8135,
};

uint8_t avi_sdk_io_flag(uint32_t word) { return word != 0 ? 1 : 0; }

// A path operation: the port called under the owner's lock, the calling thread's pending
// error popped there and logged.
template <typename Call>
uint32_t avi_sdk_io_path(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    avi_sdk_Lock(owner);
    call();
    uint32_t result = qmf_avi_PopAviIOError(nullptr);
    if (result != 0) {
        if (code == kAviSdkGetMediaRemainInfo && (AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
            AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[avi_qmf_wrapper][%s]:Error:%s\n", "avi_io_GetMediaRemainInfo",
                             "!!NG");
        CS_AviLog::LogLibError(kAviSdkModule, code, result, line);
    }
    avi_sdk_Unlock(owner);
    return result;
}

// A file operation: the file's own pending error, or the short transfer when the port
// moved fewer bytes than asked without one.
uint32_t avi_sdk_io_file(qmf_AviFile* file, uint32_t code, uint32_t line, bool shortTransfer) {
    uint32_t result = file != nullptr ? qmf_avi_PopAviIOError(file) : AVI_LIB_ERR_ARGUMENT;
    if (result == 0 && shortTransfer) result = AVI_LIB_ERR_SHORT_TRANSFER;
    if (result != 0) CS_AviLog::LogLibError(kAviSdkModule, code, result, line);
    return result;
}

uint32_t avi_sdk_io_mib(uint64_t bytes) { return static_cast<uint32_t>(bytes >> 20); }

uint32_t avi_sdk_io_need_mib(uint32_t required, uint64_t size) {
    if (size >= required) return 0;
    uint32_t missing = required - static_cast<uint32_t>(size);
    return (missing >> 20) + ((missing & 0xFFFFF) != 0 ? 1 : 0);
}

}  // namespace

// ---- path operations ----------------------------------------------------------------------

uint32_t avi_io_GetMediaRemainInfo(CS_AviAcsr* owner, const char* path, uint32_t* wholeMegabytes,
                                   uint32_t* remainingMegabytes) {
    uint64_t whole = 0, remaining = 0;
    uint32_t r = avi_sdk_io_path(owner, kAviSdkGetMediaRemainInfo, __LINE__,
                                 [&] { qmf_avi_GetMediaRemainInfo(path, &whole, &remaining); });
    if (wholeMegabytes != nullptr) *wholeMegabytes = avi_sdk_io_mib(whole);
    if (remainingMegabytes != nullptr) *remainingMegabytes = avi_sdk_io_mib(remaining);
    return r;
}

uint32_t avi_io_GetFileModificationTime(CS_AviAcsr* owner, const char* path, uint8_t* exists,
                                        avi_WideDateTime* modified) {
    uint32_t found = 0;
    avi_WideDateTime time{};
    uint32_t r = avi_sdk_io_path(owner, kAviSdkGetFileModificationTime, __LINE__,
                                 [&] { qmf_avi_GetFileModificationTime(path, &found, &time); });
    if (exists != nullptr) *exists = avi_sdk_io_flag(found);
    if (modified != nullptr) *modified = time;
    return r;
}

uint32_t avi_io_IsExistFile(CS_AviAcsr* owner, const char* path, uint8_t* exists, uint32_t* kind, uint32_t* sizeHigh,
                            uint32_t* sizeLow, avi_WideDateTime* created, avi_WideDateTime* modified,
                            uint8_t* readOnly, uint8_t* system, uint8_t* hidden) {
    uint32_t found = 0, folder = 0, high = 0, low = 0;
    avi_WideDateTime a{}, b{};
    uint8_t ro = 0, sys = 0, hid = 0;
    uint32_t r = avi_sdk_io_path(owner, kAviSdkIsExistFile, __LINE__, [&] {
        qmf_avi_IsExistFile(path, &found, &folder, &high, &low, &a, &b, &ro, &sys, &hid);
    });
    if (exists != nullptr) *exists = avi_sdk_io_flag(found);
    if (kind != nullptr) *kind = folder;
    if (sizeHigh != nullptr) *sizeHigh = high;
    if (sizeLow != nullptr) *sizeLow = low;
    if (created != nullptr) *created = a;
    if (modified != nullptr) *modified = b;
    if (readOnly != nullptr) *readOnly = avi_sdk_io_flag(ro);
    if (system != nullptr) *system = avi_sdk_io_flag(sys);
    if (hidden != nullptr) *hidden = avi_sdk_io_flag(hid);
    return r;
}

uint32_t avi_io_IsExistPath(CS_AviAcsr* owner, const char* path, uint8_t* exists, uint32_t* kind) {
    uint32_t found = 0, folder = 0;
    uint32_t r =
        avi_sdk_io_path(owner, kAviSdkIsExistPath, __LINE__, [&] { qmf_avi_IsExistPath(path, &found, &folder); });
    if (exists != nullptr) *exists = avi_sdk_io_flag(found);
    if (kind != nullptr) *kind = folder;
    return r;
}

uint32_t avi_io_ModChmod(CS_AviAcsr* owner, const char* path, uint32_t set, uint32_t clear) {
    return avi_sdk_io_path(owner, kAviSdkModChmod, __LINE__, [&] { qmf_avi_ModChmod(path, set, clear); });
}

uint32_t avi_io_Chmod(CS_AviAcsr* owner, const char* path, uint32_t attributes) {
    return avi_sdk_io_path(owner, kAviSdkChmod, __LINE__, [&] { qmf_avi_Chmod(path, attributes); });
}

uint32_t avi_io_DeleteFile(CS_AviAcsr* owner, const char* path) {
    return avi_sdk_io_path(owner, kAviSdkDeleteFile, __LINE__, [&] { qmf_avi_DeleteFile(path); });
}

uint32_t avi_io_Mkdir(CS_AviAcsr* owner, const char* path) {
    return avi_sdk_io_path(owner, kAviSdkMkdir, __LINE__, [&] { qmf_avi_Mkdir(path); });
}

void avi_io_InitAviIOError(CS_AviAcsr* owner) {
    avi_sdk_Lock(owner);
    qmf_avi_InitAviIOError();
    avi_sdk_Unlock(owner);
}

// ---- file operations ----------------------------------------------------------------------

uint32_t avi_io_FWrite(const void* buffer, uint32_t length, qmf_AviFile* file) {
    uint32_t n = qmf_avi_FWrite(buffer, length, file);
    return avi_sdk_io_file(file, kAviSdkFWrite, __LINE__, n != length);
}

uint32_t avi_io_FRead(void* buffer, uint32_t length, qmf_AviFile* file) {
    uint32_t n = qmf_avi_FRead(buffer, length, file);
    return avi_sdk_io_file(file, kAviSdkFRead, __LINE__, n != length);
}

uint32_t avi_io_FWriteUInt16(uint16_t value, qmf_AviFile* file) {
    uint32_t n = qmf_avi_FWrite16(value, file);
    return avi_sdk_io_file(file, kAviSdkFWrite, __LINE__, n != 2);
}

uint32_t avi_io_FWriteInt16(int16_t value, qmf_AviFile* file) {
    return avi_io_FWriteUInt16(static_cast<uint16_t>(value), file);
}

uint32_t avi_io_FWriteUInt32(uint32_t value, qmf_AviFile* file) {
    uint32_t n = qmf_avi_FWrite32(value, file);
    return avi_sdk_io_file(file, kAviSdkFWrite, __LINE__, n != 4);
}

uint32_t avi_io_FWriteInt32(int32_t value, qmf_AviFile* file) {
    return avi_io_FWriteUInt32(static_cast<uint32_t>(value), file);
}

uint32_t avi_io_FReadUInt16(uint16_t* value, qmf_AviFile* file) {
    uint32_t n = qmf_avi_FRead16(value, file);
    return avi_sdk_io_file(file, kAviSdkFRead, __LINE__, n != 2);
}

uint32_t avi_io_FReadInt16(int16_t* value, qmf_AviFile* file) {
    uint16_t word = 0;
    uint32_t r = avi_io_FReadUInt16(&word, file);
    if (value != nullptr) *value = static_cast<int16_t>(word);
    return r;
}

uint32_t avi_io_FReadUInt32(uint32_t* value, qmf_AviFile* file) {
    uint32_t n = qmf_avi_FRead32(value, file);
    return avi_sdk_io_file(file, kAviSdkFRead, __LINE__, n != 4);
}

uint32_t avi_io_FReadInt32(int32_t* value, qmf_AviFile* file) {
    uint32_t word = 0;
    uint32_t r = avi_io_FReadUInt32(&word, file);
    if (value != nullptr) *value = static_cast<int32_t>(word);
    return r;
}

uint32_t avi_io_FGetFileSize(qmf_AviFile* file, uint32_t* size) {
    uint32_t value = qmf_avi_FGetFileSize(file);
    if (size != nullptr) *size = value;
    return avi_sdk_io_file(file, kAviSdkFGetFileSize, __LINE__, false);
}

// An offset of 2^31 or more is reached in two steps: 0x7FFFFFFF from the origin, then the
// rest from there.
uint32_t avi_io_FSeekUInt32(qmf_AviFile* file, uint32_t offset, uint32_t origin) {
    if (offset < 0x80000000u) {
        qmf_avi_FSeek(file, static_cast<int32_t>(offset), origin);
    } else if (qmf_avi_FSeek(file, 0x7FFFFFFF, origin) == 0) {
        qmf_avi_FSeek(file, static_cast<int32_t>(offset - 0x7FFFFFFFu), QMF_AVI_SEEK_CUR);
    }
    return avi_sdk_io_file(file, kAviSdkFSeek, __LINE__, false);
}

uint32_t avi_io_FTell(qmf_AviFile* file, uint32_t* position) {
    uint32_t value = qmf_avi_FTell(file);
    if (position != nullptr) *position = value;
    return avi_sdk_io_file(file, kAviSdkFTell, __LINE__, false);
}

uint32_t avi_io_FClose(qmf_AviFile* file) {
    qmf_avi_FClose(file);
    return avi_sdk_io_file(file, kAviSdkFClose, __LINE__, false);
}

uint32_t avi_io_FOpen(const char* path, uint32_t mode, qmf_AviFile* file) {
    if (file == nullptr) return avi_sdk_io_file(nullptr, kAviSdkFOpen, __LINE__, false);
    if (qmf_avi_FOpen(path, file, mode) != 0) file->handle = nullptr;
    return avi_sdk_io_file(file, kAviSdkFOpen, __LINE__, false);
}

// ---- memory -------------------------------------------------------------------------------

uint32_t avi_lib_Malloc(CS_AviAcsr* owner, uint32_t size, void** block) {
    avi_sdk_Lock(owner);
    void* b = qmf_avi_Malloc(size);
    if (block != nullptr) *block = b;
    uint32_t result = b == nullptr ? avi_sdk_Fail(owner, kAviSdkMalloc, QMF_AVI_ERR_NO_MEMORY, __LINE__) : 0;
    avi_sdk_Unlock(owner);
    return result;
}

uint32_t avi_lib_Calloc(CS_AviAcsr* owner, uint32_t size, void** block) {
    avi_sdk_Lock(owner);
    void* b = qmf_avi_Calloc(size);
    if (block != nullptr) *block = b;
    uint32_t result = b == nullptr ? avi_sdk_Fail(owner, kAviSdkCalloc, QMF_AVI_ERR_NO_MEMORY, __LINE__) : 0;
    avi_sdk_Unlock(owner);
    return result;
}

// The memory error the free left is the result (10 for a thread without managed memory).
uint32_t avi_lib_Free(CS_AviAcsr* owner, void* block) {
    avi_sdk_Lock(owner);
    qmf_avi_Free(block);
    uint32_t result = qmf_avi_PopMemoryError();
    if (result != 0) CS_AviLog::LogLibError(kAviSdkModule, kAviSdkFree, result, __LINE__);
    avi_sdk_Unlock(owner);
    return result;
}

void avi_lib_ResetManagedMemory(CS_AviAcsr* owner, uint32_t size, void* table, uint32_t count) {
    avi_sdk_Lock(owner);
    qmf_avi_ResetManagedMemory(size, table, count);
    avi_sdk_Unlock(owner);
}

uint32_t avi_lib_GetRemainMemorySize(CS_AviAcsr* owner, uint32_t* size) {
    avi_sdk_Lock(owner);
    uint32_t remaining = qmf_avi_GetRemainMemorySize();
    avi_sdk_Unlock(owner);
    if (size != nullptr) *size = remaining;
    return 0;
}

uint32_t avi_lib_ClearMemoryError(CS_AviAcsr* owner) {
    avi_sdk_Lock(owner);
    qmf_avi_ClearMemoryError();
    avi_sdk_Unlock(owner);
    return 0;
}

// ---- growth of the index files ------------------------------------------------------------

uint32_t avi_sdk_GetPropExtendCount(CS_AviAcsr* owner, uint32_t pairCount, const void* pairTable,
                                    uint32_t* blocksToAdd) {
    return avi_sdk_OnIndex(owner, kAviSdkGetPropExtendCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetPropExtendCount(h, pairCount, pairTable, blocksToAdd);
    });
}

uint32_t avi_sdk_ExtendPropFile(CS_AviAcsr* owner, uint32_t blocksToAdd, uint32_t* blocksAdded) {
    return avi_sdk_OnIndex(owner, kAviSdkExtendPropFile, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_ExtendPropFile(h, blocksToAdd, blocksAdded);
    });
}

uint32_t avi_sdk_GetThumbnailExtendCount(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t pairCount,
                                         const void* pairTable, uint32_t* slotsToAdd) {
    return avi_sdk_OnIndex(owner, kAviSdkGetThumbnailExtendCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetThumbnailExtendCount(h, thumbnailFileIndex, pairCount, pairTable, slotsToAdd);
    });
}

uint32_t avi_sdk_ExtendThumbnailTable(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t slotsToAdd,
                                      uint32_t* slotsAdded) {
    return avi_sdk_OnIndex(owner, kAviSdkExtendThumbnailTable, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_ExtendThumbnailTable(h, thumbnailFileIndex, slotsToAdd, slotsAdded);
    });
}

void avi_sdk_JudgeIndexFileGrowth(const avi_GrowthFigures* figures, uint32_t* resultKind, uint32_t* propBlocksToAdd,
                                  uint32_t* thumbSlotsToAdd) {
    uint32_t kind = 0, blocks = 0, slots = 0;
    if (figures != nullptr) {
        uint32_t propNeed = 0, thumbNeed = 0;
        if (figures->propBlocksToAdd != 0)
            propNeed = avi_sdk_io_need_mib(figures->requiredPropSize, figures->origPropFileSize) +
                       avi_sdk_io_need_mib(figures->requiredPropSize, figures->bkupPropFileSize);
        if (figures->thumbSlotsToAdd != 0)
            thumbNeed = avi_sdk_io_need_mib(figures->requiredThumbSize, figures->thumbPictFileSize);
        blocks = figures->propBlocksToAdd;
        slots = figures->thumbSlotsToAdd;
        if (propNeed == 0 && thumbNeed == 0) {
            kind = 0;
        } else if ((figures->remainingMiB >> 32) != 0 ||
                   propNeed + thumbNeed <= static_cast<uint32_t>(figures->remainingMiB)) {
            kind = 1;
        } else {
            kind = 2;
            blocks = slots = 0;
        }
    }
    if (resultKind != nullptr) *resultKind = kind;
    if (propBlocksToAdd != nullptr) *propBlocksToAdd = blocks;
    if (thumbSlotsToAdd != nullptr) *thumbSlotsToAdd = slots;
}

uint32_t avi_sdk_CheckIndexFileGrowth(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint64_t origPropFileSize,
                                      uint64_t bkupPropFileSize, uint64_t thumbPictFileSize, uint64_t remainingMiB,
                                      uint32_t propPairCount, const void* propPairTable, uint32_t thumbPairCount,
                                      const void* thumbPairTable, uint32_t* resultKind, uint32_t* propBlocksToAdd,
                                      uint32_t* thumbSlotsToAdd) {
    if (resultKind != nullptr) *resultKind = 0;
    if (propBlocksToAdd != nullptr) *propBlocksToAdd = 0;
    if (thumbSlotsToAdd != nullptr) *thumbSlotsToAdd = 0;
    avi_GrowthFigures f{};
    f.origPropFileSize = origPropFileSize;
    f.bkupPropFileSize = bkupPropFileSize;
    f.thumbPictFileSize = thumbPictFileSize;
    f.remainingMiB = remainingMiB;
    uint32_t r = avi_sdk_GetPropExtendCount(owner, propPairCount, propPairTable, &f.propBlocksToAdd);
    if (r != 0) return r;
    if (f.propBlocksToAdd != 0) {
        uint32_t base = 0, blockSize = 0, blockCount = 0;
        if ((r = avi_sdk_GetPropFileBaseSize(owner, &base)) != 0) return r;
        if ((r = avi_sdk_GetPropBlockSize(owner, &blockSize)) != 0) return r;
        if ((r = avi_sdk_GetPropBlockCount(owner, &blockCount)) != 0) return r;
        f.requiredPropSize = base + blockSize * (blockCount + f.propBlocksToAdd);
    }
    r = avi_sdk_GetThumbnailExtendCount(owner, thumbnailFileIndex, thumbPairCount, thumbPairTable, &f.thumbSlotsToAdd);
    if (r != 0) return r;
    if (f.thumbSlotsToAdd != 0) {
        uint32_t slotSize = 0;
        uint32_t record[4] = {};
        if ((r = avi_sdk_GetThumbnailSlotSize(owner, thumbnailFileIndex, &slotSize)) != 0) return r;
        if ((r = avi_sdk_GetThumbnailTableList(owner, thumbnailFileIndex, 0, 1, record)) != 0) return r;
        f.requiredThumbSize = slotSize * (avi_sdk_FileItemCount(record) + f.thumbSlotsToAdd);
    }
    avi_sdk_JudgeIndexFileGrowth(&f, resultKind, propBlocksToAdd, thumbSlotsToAdd);
    return 0;
}

uint32_t avi_sdk_ExtendIndexFiles(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t propBlocksToAdd,
                                  uint32_t* propBlocksAdded, uint32_t thumbSlotsToAdd, uint32_t* thumbSlotsAdded) {
    if (propBlocksAdded != nullptr) *propBlocksAdded = 0;
    if (thumbSlotsAdded != nullptr) *thumbSlotsAdded = 0;
    uint32_t r = 0;
    if (propBlocksToAdd != 0) r = avi_sdk_ExtendPropFile(owner, propBlocksToAdd, propBlocksAdded);
    if (r == 0 && thumbSlotsToAdd != 0)
        r = avi_sdk_ExtendThumbnailTable(owner, thumbnailFileIndex, thumbSlotsToAdd, thumbSlotsAdded);
    return r;
}

uint32_t avi_sdk_ExtendIndexFilesWithThumbFile(CS_AviAcsr* owner, qmf_AviFile* thumbPictFile, uint32_t thumbFileSize,
                                               uint32_t thumbnailFileIndex, uint32_t propBlocksToAdd,
                                               uint32_t* propBlocksAdded, uint32_t thumbSlotsToAdd,
                                               uint32_t* thumbSlotsAdded) {
    uint32_t r = avi_sdk_ExtendIndexFiles(owner, thumbnailFileIndex, propBlocksToAdd, propBlocksAdded, thumbSlotsToAdd,
                                          thumbSlotsAdded);
    if (r != 0 || thumbSlotsToAdd == 0) return r;
    uint32_t slotSize = 0;
    uint32_t record[4] = {};
    if ((r = avi_sdk_GetThumbnailSlotSize(owner, thumbnailFileIndex, &slotSize)) != 0) return r;
    if ((r = avi_sdk_GetThumbnailTableList(owner, thumbnailFileIndex, 0, 1, record)) != 0) return r;
    const uint32_t slots = avi_sdk_FileItemCount(record);  // the first item's
    if (slotSize == 0 || thumbFileSize / slotSize >= slots) return 0;  // long enough already
    if ((r = avi_io_FSeekUInt32(thumbPictFile, slotSize * slots - 1, QMF_AVI_SEEK_SET)) != 0) return r;
    const uint8_t zero = 0;
    return avi_io_FWrite(&zero, 1, thumbPictFile);
}
