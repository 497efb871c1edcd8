// The repairer's work on whole files: an index file copied into another through one buffer
// of the accessor's managed memory, two files compared byte by byte within a range, the
// layout values of a property file read through a fresh index object, and the original
// and backup property files compared by their layouts and their used bytes.
#include <cstring>
#include <initializer_list>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/agent/avi_repairer.h"
#include "platform/sys/sys.h"

namespace {

enum : uint32_t {
    kFnCopy = 9,
    kFnCompareRange = 13,
    kFnReadInfo = 70,
};
constexpr uint32_t kUnit = 512;

uint32_t files_fail(CS_AviLog* log, uint32_t code, uint32_t function, uint32_t line) {
    return avi_lib_LogError(log, kAviRepairModule, code, function, line);
}

void files_print_buffer(const char* function, const char* label, const void* buffer) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_repair_core][%s]:%s = 0x%lX\\n", function, label,
                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(buffer)));
}

qmf_AviFile* files_original(avi_AVIndexRepairer* repairer) { return avi_man_GetOrigPropHandle(repairer->fileManager); }

}  // namespace

uint32_t avi_repair_CopyFile(avi_AVIndexRepairer* repairer, avi_FileObject* source, avi_FileObject* destination) {
    if (repairer == nullptr) return files_fail(nullptr, AVI_ERR_NULL_HANDLE, kFnCopy, __LINE__);
    if (repairer->log != nullptr) repairer->log->LogFuncCall(kAviRepairModule, kFnCopy);
    CS_AviAcsr* owner = repairer->owner;
    qmf_AviFile* orig = files_original(repairer);
    avi_bkcache_SaveSwitch(orig);
    avi_bkcache_BkupCacheOff(orig);
    uint32_t remain = 0;
    avi_lib_GetRemainMemorySize(owner, &remain);
    const uint32_t size = remain / kUnit * kUnit;
    avi_repair_First first;
    uint32_t length = 0;
    bool sourceOpen = false, destinationOpen = false;
    void* buffer = nullptr;
    first.keep(avi_file_Open(owner, source));
    sourceOpen = first.r == 0;
    if (first.r == 0) first.keep(avi_io_FGetFileSize(avi_file_GetHandle(source), &length));
    if (first.r == 0) first.keep(avi_file_Create(owner, destination, length, 0));
    if (first.r == 0) {
        first.keep(avi_file_OpenWritable(owner, destination));
        destinationOpen = first.r == 0;
    }
    if (first.r == 0) first.keep(avi_io_FSeekUInt32(avi_file_GetHandle(destination), 0, QMF_AVI_SEEK_SET));
    if (first.r == 0) {
        first.keep(avi_lib_Malloc(owner, size, &buffer));
        if (first.r == 0) files_print_buffer("avi_repair_CopyFile", "avi_lib_Malloc(p_buffer)", buffer);
    }
    for (uint32_t left = length; first.r == 0 && left > 0;) {
        const uint32_t n = left < size ? left : size;
        first.keep(avi_io_FRead(buffer, n, avi_file_GetHandle(source)));
        if (first.r == 0) first.keep(avi_io_FWrite(buffer, n, avi_file_GetHandle(destination)));
        left -= n;
    }
    if (sourceOpen) first.keep(avi_file_Close(source));
    if (destinationOpen) first.keep(avi_file_Close(destination));
    if (buffer != nullptr) avi_lib_Free(owner, buffer);
    avi_bkcache_RestoreSwitch(orig);
    return first.r != 0 ? files_fail(repairer->log, first.r, kFnCopy, __LINE__) : 0;
}

uint32_t avi_repair_CompFileWithinRange(avi_AVIndexRepairer* repairer, avi_FileObject* a, avi_FileObject* b,
                                        uint32_t start, uint32_t end, uint32_t* result) {
    CS_AviLog::LogFuncCallDefault(kAviRepairModule, kFnCompareRange);
    if (result != nullptr) *result = 2;
    if (repairer == nullptr || result == nullptr) return files_fail(nullptr, AVI_LIB_ERR_ARGUMENT, kFnCompareRange, __LINE__);
    if (start > end) return files_fail(nullptr, AVI_LIB_ERR_ARGUMENT, kFnCompareRange, __LINE__);
    CS_AviAcsr* owner = repairer->owner;
    avi_repair_First first;
    first.keep(avi_file_Open(owner, a));
    const bool openA = first.r == 0;
    if (first.r == 0) first.keep(avi_file_Open(owner, b));
    const bool openB = openA && first.r == 0;
    uint32_t size = 0;
    if (first.r == 0) {
        uint32_t remain = 0;
        avi_lib_GetRemainMemorySize(owner, &remain);
        if (remain < 2 * kUnit) files_fail(nullptr, AVI_LIB_ERR_ARGUMENT, kFnCompareRange, __LINE__);
        else size = remain / (2 * kUnit) * kUnit;
    }
    void* bufA = nullptr;
    void* bufB = nullptr;
    if (first.r == 0) {
        first.keep(avi_lib_Malloc(owner, size, &bufA));
        if (first.r == 0) files_print_buffer("avi_repair_CompFileWithinRange", "avi_lib_Malloc(p_orgBuff)", bufA);
    }
    if (first.r == 0) {
        first.keep(avi_lib_Malloc(owner, size, &bufB));
        if (first.r == 0) files_print_buffer("avi_repair_CompFileWithinRange", "avi_lib_Malloc(p_dstBuff)", bufB);
    }
    uint32_t differs = 0;
    if (first.r == 0 && start < end) {
        uint32_t offset = start, left = end - start;
        uint32_t passes = 0;
        while (first.r == 0 && left > 0 && differs == 0) {
            if (passes++ == 0xFFFFFFFFu) {
                first.keep(files_fail(nullptr, AVI_LIB_ERR_ARGUMENT, kFnCompareRange, __LINE__));
                break;
            }
            const uint32_t n = left < size ? left : size;
            qmf_AviFile* fa = avi_file_GetHandle(a);
            qmf_AviFile* fb = avi_file_GetHandle(b);
            first.keep(avi_io_FSeekUInt32(fa, offset, QMF_AVI_SEEK_SET));
            if (first.r == 0) first.keep(avi_io_FSeekUInt32(fb, offset, QMF_AVI_SEEK_SET));
            if (first.r == 0) first.keep(avi_io_FRead(bufA, n, fa));
            if (first.r == 0) first.keep(avi_io_FRead(bufB, n, fb));
            if (first.r != 0) break;
            if (std::memcmp(bufA, bufB, n) != 0) {
                CS_AviLog::LogParamDefault(kAviRepairModule, 37, offset);
                CS_AviLog::LogParamDefault(kAviRepairModule, 38, sys::address_word(bufA));
                CS_AviLog::LogParamDefault(kAviRepairModule, 39, sys::address_word(bufB));
                differs = 1;
                *result = 1;
            }
            offset += n;
            left -= n;
        }
    }
    if (first.r == 0 && differs == 0) *result = 0;
    if (bufA != nullptr) avi_lib_Free(owner, bufA);
    if (bufB != nullptr) avi_lib_Free(owner, bufB);
    if (openA) first.keep(avi_file_Close(a));
    if (openB) first.keep(avi_file_Close(b));
    if (first.r != 0 && differs == 0) *result = 2;
    return first.r != 0 ? files_fail(nullptr, first.r, kFnCompareRange, __LINE__) : 0;
}

uint32_t avi_repair_ReadPropFileInfo(avi_AVIndexRepairer* repairer, avi_FileObject* file, uint8_t* valid,
                                     uint32_t* baseSize, uint32_t* headerValue, uint32_t* blockSize,
                                     uint32_t* blockCount) {
    for (uint32_t* out : {baseSize, headerValue, blockSize, blockCount})
        if (out != nullptr) *out = 0;
    if (valid != nullptr) *valid = 0;
    if (repairer == nullptr) return files_fail(nullptr, AVI_ERR_NULL_HANDLE, kFnReadInfo, __LINE__);
    if (repairer->log != nullptr) repairer->log->LogFuncCall(kAviRepairModule, kFnReadInfo);
    CS_AviAcsr* owner = repairer->owner;
    qmf_AviFile* orig = files_original(repairer);
    avi_bkcache_SaveSwitch(orig);
    avi_bkcache_BkupCacheOff(orig);
    avi_repair_First first;
    first.keep(avi_repair_RenewIndex(repairer));
    bool opened = false;
    if (first.r == 0) {
        first.keep(avi_file_Open(owner, file));
        opened = first.r == 0;
    }
    const CS_AviSizeSpec* check = CS_AviSetDef::GetSizeSpecForCheck();
    const qmf_AviAreaConfig area{check->words[12], check->words[13], check->words[14]};
    uint32_t base = 0, header = 0, size = 0, count = 0;
    uint8_t found = 0;
    if (first.r == 0) first.keep(avi_sdk_ReadPropFile(owner, avi_file_GetHandle(file), check->words[10], &area));
    if (first.r == 0) first.keep(avi_sdk_GetPropFileBaseSize(owner, &base));
    if (first.r == 0) first.keep(avi_sdk_GetThumbPictFileValue(owner, &header));
    int32_t further = 0, second = 0;
    if (first.r == 0) first.keep(avi_sdk_GetFormatSupport(owner, &further, &second));
    if (first.r == 0 && further != 0 && second != 0) {
        uint16_t tables = 0;
        first.keep(avi_sdk_GetPropBlockSize(owner, &size));
        if (first.r == 0) first.keep(avi_sdk_GetPropBlockTableCount(owner, &tables));
        if (first.r == 0 && tables != 0) {
            uint32_t item[4] = {};
            first.keep(avi_sdk_GetPropBlockTable(owner, 0, 1, item));
            if (first.r == 0) {
                count = avi_sdk_FileItemCount(item);
                found = 1;
            }
        }
    }
    first.keep(avi_repair_CloseIndex(repairer));
    if (opened) first.keep(avi_file_Close(file));
    avi_bkcache_RestoreSwitch(orig);
    if (first.r != 0) return CS_AviIsLibError(first.r) || first.r == AVI_SDK_ERR_NO_MEMORY ? first.r : 0;
    if (baseSize != nullptr) *baseSize = base;
    if (headerValue != nullptr) *headerValue = header;
    if (blockSize != nullptr) *blockSize = size;
    if (blockCount != nullptr) *blockCount = count;
    if (valid != nullptr) *valid = found;
    return 0;
}

uint32_t avi_repair_ComparePropFiles(avi_AVIndexRepairer* repairer, uint32_t* result) {
    if (result != nullptr) *result = 1;
    if (repairer == nullptr || result == nullptr) return AVI_ERR_NULL_HANDLE;
    CS_AviAcsr* owner = repairer->owner;
    avi_AviFileManager* manager = repairer->fileManager;
    uint32_t exists[2] = {};
    uint64_t sizes[2] = {};
    qmf_AviPathDateTime d1{}, d2{};
    uint32_t r = avi_man_GetOrigPropFileInfo(owner, manager, &exists[0], &sizes[0], &d1, &d2);
    if (r == 0) r = avi_man_GetBkupPropFileInfo(owner, manager, &exists[1], &sizes[1], &d1, &d2);
    if (r == AVI_ERR_NOT_FILE || (r == 0 && (exists[0] == 0 || exists[1] == 0))) return 0;
    if (r != 0) return r;
    avi_FileObject* files[2] = {avi_man_GetOrigPropFile(manager), avi_man_GetBkupPropFile(manager)};
    uint8_t valid[2] = {};
    uint32_t base[2] = {}, header[2] = {}, size[2] = {}, count[2] = {};
    for (uint32_t i = 0; i < 2; ++i)
        if ((r = avi_repair_ReadPropFileInfo(repairer, files[i], &valid[i], &base[i], &header[i], &size[i], &count[i])) != 0)
            return r;
    if (valid[0] == 0 || valid[1] == 0) {
        *result = 2;
        return 0;
    }
    for (uint32_t i = 0; i < 2; ++i) {
        const uint64_t used = uint64_t{base[i]} + uint64_t{size[i]} * count[i];
        if (sizes[i] < 0x100000000ull && sizes[i] < used) {
            *result = 2;
            return 0;
        }
    }
    if (base[0] != base[1] || header[0] != header[1] || size[0] != size[1] || count[0] != count[1]) return 0;
    r = avi_repair_CompFileWithinRange(repairer, files[0], files[1], 0, header[0], result);
    if (r == 0 && *result == 0) {
        const uint64_t end = uint64_t{base[0]} + uint64_t{size[0]} * count[0];
        if (end > 0xFFFFFFFFull) return files_fail(repairer->log, AVI_ERR_BEYOND_32, kFnCompareRange, __LINE__);
        r = avi_repair_CompFileWithinRange(repairer, files[0], files[1], base[0], static_cast<uint32_t>(end), result);
    }
    return r;
}
