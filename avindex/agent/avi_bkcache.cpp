// The backup cache of the property file: the ranges written to the original during an edit,
// kept in a block the accessor hands over, and written into the backup at the edit's end;
// after an overflow of its rows, and for a copy of the original, the whole file goes over
// through the cache's buffers.
#include <cstdio>
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

constexpr uint32_t kBkModule = 1;  // the editor's
enum : uint32_t {
    kBkNew = 367,
    kBkRegisterWrite = 368,
    kBkFlush = 369,
    kBkDelete = 370,
    kBkOn = 371,
    kBkOff = 372,
    kBkSaveSwitch = 373,
    kBkRestoreSwitch = 374,
    kBkCopyOrgPropFile = 375,
    kBkCopyFile = 376,
};
constexpr uint32_t kBkParamOverflow = 52;  // the parameter record of a registration that found no row
constexpr uint32_t kBkHeaderSize = sizeof(avi_BackupCache);
constexpr uint32_t kBkRowSize = sizeof(avi_DataPos);
constexpr uint32_t kBkSecondRunBit = 0x800;

bool bk_traces() { return (AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0; }

void bk_value(const char* function, const char* label, unsigned long value) {
    if (bk_traces()) AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_edhit_bkcache][%s]:%s = 0x%lX\\n", function, label, value);
}

void bk_text(const char* function, const char* text) {
    if (bk_traces()) AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_edhit_bkcache][%s]:%s\\n", function, text);
}

void bk_error(const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[avi_edhit_bkcache][%s]:Error:%s\\n", function, text);
}

unsigned long bk_address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

uint32_t bk_fail(uint32_t code, uint32_t function, uint32_t line) {
    return avi_lib_LogError(nullptr, kBkModule, code, function, line);
}

uint8_t* bk_base(avi_BackupCache* cache) { return reinterpret_cast<uint8_t*>(cache); }
avi_DataPos* bk_rows(avi_BackupCache* cache) {
    return reinterpret_cast<avi_DataPos*>(bk_base(cache) + cache->indexTblOffset);
}
uint8_t* bk_slot(avi_BackupCache* cache, uint32_t index) {
    return bk_base(cache) + cache->bufferTblOffset + static_cast<size_t>(index) * cache->bufferSize;
}
uint8_t* bk_forward(avi_BackupCache* cache) { return bk_base(cache) + cache->forwardBufferOffset; }

// Offsets of the first run: non-zero, bit 11 clear.
bool bk_first_run(uint32_t offset) { return offset != 0 && (offset & kBkSecondRunBit) == 0; }

// Two rows whose ranges share a byte.
bool bk_overlap(const avi_DataPos& a, const avi_DataPos& b) {
    uint64_t aEnd = uint64_t{a.offset} + a.size, bEnd = uint64_t{b.offset} + b.size;
    return a.size != 0 && b.size != 0 && a.offset < bEnd && b.offset < aEnd;
}

// The first length bytes of src into dst from offset 0, in chunks of the slots and the
// forward buffer together (they lie one after the other).
uint32_t bk_copy_file(avi_BackupCache* cache, qmf_AviFile* src, qmf_AviFile* dst, uint64_t length) {
    static const char kFn[] = "CopyFile";
    bk_text(kFn, "[Write]");
    uint32_t r = avi_io_FSeekUInt32(src, 0, QMF_AVI_SEEK_SET);
    if (r == 0) r = avi_io_FSeekUInt32(dst, 0, QMF_AVI_SEEK_SET);
    if (r != 0) {
        bk_error(kFn, "avi_io_FSeekUInt32");
        return r;
    }
    const uint64_t chunk = uint64_t{cache->bufferSize} * (uint64_t{cache->bufferLen} + 1);
    uint8_t* buffer = bk_slot(cache, 0);
    for (uint64_t done = 0; done < length;) {
        uint32_t n = static_cast<uint32_t>(length - done < chunk ? length - done : chunk);
        if ((r = avi_io_FRead(buffer, n, src)) != 0) {
            bk_error(kFn, "avi_io_FRead");
            return r;
        }
        if ((r = avi_io_FWrite(buffer, n, dst)) != 0) {
            bk_error(kFn, "avi_io_FWrite");
            return r;
        }
        done += n;
    }
    bk_text(kFn, "[Flush]");
    return 0;
}

// One row into the backup: from its slot, or read back from the original when its bytes
// were not kept or another row shares some of them (a slot then may hold bytes a later
// write of the other row changed; the original has them all as they are now).
uint32_t bk_flush_row(avi_BackupCache* cache, uint32_t index, qmf_AviFile* dst, qmf_AviFile* src, const char** step) {
    static const char kFn[] = "avi_bkCache_FlushBackupCache";
    const avi_DataPos& row = bk_rows(cache)[index];
    bool kept = row.bufferIndex < cache->bufferLen;
    for (uint32_t i = 0; kept && i < cache->nextRegIndex; ++i)
        if (i != index && bk_overlap(row, bk_rows(cache)[i])) kept = false;
    bk_value(kFn, "index", index);
    bk_value(kFn, "offset", row.offset);
    bk_value(kFn, "bufferIndex", row.bufferIndex);
    bk_value(kFn, "size", row.size);
    const uint8_t* data = nullptr;
    uint32_t r = 0;
    if (kept) {
        data = bk_slot(cache, row.bufferIndex);
        bk_value(kFn, "address", bk_address(data));
    } else {
        *step = "avi_io_FSeekUInt32";
        if ((r = avi_io_FSeekUInt32(src, row.offset, QMF_AVI_SEEK_SET)) != 0) return r;
        *step = "avi_io_FRead";
        // a row is never larger than a slot, and the forward buffer is one
        if ((r = avi_io_FRead(bk_forward(cache), row.size, src)) != 0) return r;
        data = bk_forward(cache);
    }
    *step = "avi_io_FSeekUInt32";
    if ((r = avi_io_FSeekUInt32(dst, row.offset, QMF_AVI_SEEK_SET)) != 0) return r;
    *step = "avi_io_FWrite";
    return avi_io_FWrite(data, row.size, dst);
}

// The stdio port's registration of a write to a stream with its backup switch on.
uint32_t bk_port_writer(qmf_AviFile* stream, uint64_t position, uint32_t length, const void* data) {
    if (position > 0xFFFFFFFFu) return bk_fail(AVI_ERR_BACKUP_CACHE, kBkRegisterWrite, __LINE__);
    return avi_bkcache_RegisterWrite(stream, static_cast<uint32_t>(position), length, data);
}

}  // namespace

uint32_t avi_bkcache_NewBackupCache(qmf_AviFile* fd, void* pBkupCache, uint32_t bkupCacheSize, uint32_t indexTblLen,
                                    uint32_t bufferSize) {
    static const char kFn[] = "avi_bkcache_NewBackupCache";
    bk_value(kFn, "fd           ", bk_address(fd));
    bk_value(kFn, "pBkupCache   ", bk_address(pBkupCache));
    bk_value(kFn, "bkupCacheSize", bkupCacheSize);
    bk_value(kFn, "indexTblLen  ", indexTblLen);
    bk_value(kFn, "bufferSize   ", bufferSize);
    // The row count is kept in 16 bits: a larger one would leave the table short of its rows.
    if (fd == nullptr || pBkupCache == nullptr || indexTblLen == 0 || indexTblLen > 0xFFFF || bufferSize == 0) {
        bk_error(kFn, "invalid param.");
        return bk_fail(AVI_ERR_INTERNAL, kBkNew, __LINE__);
    }
    fd->backupCache = nullptr;
    const uint64_t tables = uint64_t{kBkHeaderSize} + uint64_t{kBkRowSize} * indexTblLen;
    uint64_t slots = tables + uint64_t{bufferSize} <= bkupCacheSize ? (bkupCacheSize - tables) / bufferSize : 0;
    slots = slots > 0 ? slots - 1 : 0;  // the forward buffer takes one
    if (slots > 0xFFFF) slots = 0xFFFF;
    if (slots == 0) {
        bk_error(kFn, "internal.");
        return AVI_ERR_INTERNAL;
    }
    std::memset(pBkupCache, 0, bkupCacheSize);
    auto* cache = static_cast<avi_BackupCache*>(pBkupCache);
    cache->indexTblLen = static_cast<uint16_t>(indexTblLen);
    cache->bufferLen = static_cast<uint16_t>(slots);
    cache->bufferSize = bufferSize;
    cache->indexTblOffset = kBkHeaderSize;
    cache->overflowIndexTblLen = 0;
    cache->nextRegIndex = 0;
    cache->bufferTblOffset = static_cast<uint32_t>(tables);
    cache->forwardBufferOffset = static_cast<uint32_t>(tables + uint64_t{bufferSize} * slots);
    bk_value(kFn, "sizeof(avi_BackupCache)        ", kBkHeaderSize);
    bk_value(kFn, "sizeof(avi_DataPos)            ", kBkRowSize);
    bk_value(kFn, "pBkupCache                     ", bk_address(cache));
    bk_value(kFn, "pBkupCache->indexTblLen        ", cache->indexTblLen);
    bk_value(kFn, "pBkupCache->bufferLen          ", cache->bufferLen);
    bk_value(kFn, "pBkupCache->bufferSize         ", cache->bufferSize);
    bk_value(kFn, "pBkupCache->pIndexTbl          ", bk_address(bk_rows(cache)));
    bk_value(kFn, "pBkupCache->overflowIndexTblLen", cache->overflowIndexTblLen);
    bk_value(kFn, "pBkupCache->nextRegIndex       ", cache->nextRegIndex);
    bk_value(kFn, "pBkupCache->pBufferTbl         ", bk_address(bk_slot(cache, 0)));
    bk_value(kFn, "pBkupCache->pForwardBuffer     ", bk_address(bk_forward(cache)));
    fd->backupCache = cache;
    qmf_avi_SetBackupWriter(bk_port_writer);
    return 0;
}

uint32_t avi_bkcache_DeleteBackupCache(qmf_AviFile* fd) {
    if (fd == nullptr) return bk_fail(AVI_ERR_INTERNAL, kBkDelete, __LINE__);
    fd->backupCache = nullptr;
    return 0;
}

uint32_t avi_bkcache_RegisterWrite(qmf_AviFile* fd, uint32_t offset, uint32_t size, const void* data) {
    CS_AviLog::LogFuncCallDefault(kBkModule, kBkRegisterWrite);
    avi_BackupCache* cache = avi_bkcache_GetBackupCache(fd);
    if (cache == nullptr) return 0;
    if (size > cache->bufferSize) return bk_fail(AVI_ERR_BACKUP_CACHE, kBkRegisterWrite, __LINE__);
    if (size != 0 && data == nullptr) return bk_fail(AVI_ERR_INTERNAL, kBkRegisterWrite, __LINE__);
    if (cache->overflowIndexTblLen != 0) return 0;  // the flush copies the whole file
    if (cache->nextRegIndex > cache->indexTblLen) return bk_fail(AVI_ERR_BACKUP_CACHE, kBkRegisterWrite, __LINE__);
    uint32_t found = 0;
    uint32_t pos = avi_bkcache_SearchIndex(fd, offset, &found);
    if (pos > cache->nextRegIndex) return bk_fail(AVI_ERR_BACKUP_CACHE, kBkRegisterWrite, __LINE__);
    avi_DataPos* rows = bk_rows(cache);
    if (found != 0) {
        avi_DataPos& row = rows[pos];
        if (row.bufferIndex < cache->bufferLen && size != 0) std::memcpy(bk_slot(cache, row.bufferIndex), data, size);
        // A shorter write leaves the rest of the earlier one changed in the original and
        // kept in the slot: the row keeps covering it.
        if (size > row.size) row.size = size;
        return 0;
    }
    if (cache->nextRegIndex >= cache->indexTblLen) {
        cache->overflowIndexTblLen = 1;
        CS_AviLog::LogParamDefault(kBkModule, kBkParamOverflow, 1);
        return 0;
    }
    if (cache->nextRegIndex < cache->bufferLen && size != 0)
        std::memcpy(bk_slot(cache, cache->nextRegIndex), data, size);
    std::memmove(&rows[pos + 1], &rows[pos], (cache->nextRegIndex - pos) * sizeof(avi_DataPos));
    rows[pos] = avi_DataPos{offset, size, cache->nextRegIndex};
    cache->nextRegIndex = static_cast<uint16_t>(cache->nextRegIndex + 1);
    return 0;
}

uint32_t avi_bkCache_FlushBackupCache(qmf_AviFile* dst, qmf_AviFile* src) {
    static const char kFn[] = "avi_bkCache_FlushBackupCache";
    CS_AviLog::LogFuncCallDefault(kBkModule, kBkFlush);
    if (dst == nullptr || src == nullptr) return bk_fail(AVI_ERR_INTERNAL, kBkFlush, __LINE__);
    avi_BackupCache* cache = avi_bkcache_GetBackupCache(src);
    if (cache == nullptr) {
        bk_error(kFn, "no bkupCache");
        return bk_fail(AVI_ERR_STATE, kBkFlush, __LINE__);
    }
    if (cache->nextRegIndex == 0) {
        bk_value(kFn, "bkupCache->nextRegIndex", cache->nextRegIndex);
        return bk_fail(AVI_ERR_INTERNAL, kBkFlush, __LINE__);
    }
    if (avi_bkcache_BkupCacheOff(src) != 0) bk_error(kFn, "avi_bkcache_BkupCacheOff");
    bk_text(kFn, "[Write]");
    uint32_t r = 0;
    const char* step = nullptr;
    if (cache->overflowIndexTblLen != 0) {
        uint32_t length = 0;
        step = "avi_io_FGetFileSize";
        r = avi_io_FGetFileSize(src, &length);
        if (r == 0) {
            step = "CopyFile";
            r = bk_copy_file(cache, src, dst, length);
        }
    } else {
        for (uint32_t i = 0; r == 0 && i < cache->nextRegIndex; ++i) r = bk_flush_row(cache, i, dst, src, &step);
    }
    if (r != 0) {
        bk_error(kFn, step);
        avi_bkcache_BkupCacheOn(src);
        return r;  // the rows stay: a later flush writes them again
    }
    avi_bkcache_ClearIndex(src);
    bk_text(kFn, "[Flush]");
    avi_bkcache_BkupCacheOn(src);
    return 0;
}

uint32_t avi_bkCache_CopyOrgPropFile(qmf_AviFile* dst, qmf_AviFile* src, uint32_t wholeFile, uint32_t length) {
    static const char kFn[] = "avi_bkCache_CopyOrgPropFile";
    CS_AviLog::LogFuncCallDefault(kBkModule, kBkCopyOrgPropFile);
    if (dst == nullptr || src == nullptr) return bk_fail(AVI_ERR_INTERNAL, kBkCopyOrgPropFile, __LINE__);
    avi_BackupCache* cache = avi_bkcache_GetBackupCache(src);
    if (cache == nullptr) {
        bk_error(kFn, "no bkupCache");
        return bk_fail(AVI_ERR_STATE, kBkCopyOrgPropFile, __LINE__);
    }
    uint32_t r = avi_bkcache_BkupCacheOff(src);
    if (r != 0) bk_error(kFn, "avi_bkcache_BkupCacheOff");
    if (r == 0 && wholeFile != 0) {
        r = avi_io_FGetFileSize(src, &length);
        if (r != 0) bk_error(kFn, "avi_io_FGetFileSize");
    }
    if (r == 0) {
        r = bk_copy_file(cache, src, dst, length);
        if (r != 0)
            bk_error(kFn, "CopyFile");
        else
            avi_bkcache_ClearIndex(src);
    }
    avi_bkcache_BkupCacheOn(src);
    return r;
}

uint32_t avi_bkcache_BkupCacheOff(qmf_AviFile* fd) {
    if (fd == nullptr) return bk_fail(AVI_ERR_INTERNAL, kBkOff, __LINE__);
    fd->backupSwitch = 0;
    return 0;
}

uint32_t avi_bkcache_BkupCacheOn(qmf_AviFile* fd) {
    if (fd == nullptr) return bk_fail(AVI_ERR_INTERNAL, kBkOn, __LINE__);
    fd->backupSwitch = 1;
    return 0;
}

uint32_t avi_bkcache_SaveSwitch(qmf_AviFile* fd) {
    if (fd == nullptr) return bk_fail(AVI_ERR_INTERNAL, kBkSaveSwitch, __LINE__);
    fd->savedBackupSwitch = fd->backupSwitch;
    return 0;
}

uint32_t avi_bkcache_RestoreSwitch(qmf_AviFile* fd) {
    if (fd == nullptr) return bk_fail(AVI_ERR_INTERNAL, kBkRestoreSwitch, __LINE__);
    fd->backupSwitch = fd->savedBackupSwitch;
    return 0;
}

avi_BackupCache* avi_bkcache_GetBackupCache(qmf_AviFile* fd) {
    return fd != nullptr ? static_cast<avi_BackupCache*>(fd->backupCache) : nullptr;
}

void avi_bkcache_SetBackupCache(qmf_AviFile* fd, avi_BackupCache* cache) {
    if (fd != nullptr) fd->backupCache = cache;
}

void avi_bkcache_SetSwitch(qmf_AviFile* fd, uint8_t value) {
    if (fd != nullptr) fd->backupSwitch = value;
}

void avi_bkcache_ClearIndex(qmf_AviFile* fd) {
    avi_BackupCache* cache = avi_bkcache_GetBackupCache(fd);
    if (cache == nullptr) return;
    cache->nextRegIndex = 0;
    cache->overflowIndexTblLen = 0;
}

uint32_t avi_bkcache_SearchIndex(qmf_AviFile* fd, uint32_t offset, uint32_t* found) {
    if (found != nullptr) *found = 0;
    avi_BackupCache* cache = avi_bkcache_GetBackupCache(fd);
    if (cache == nullptr) return 0;
    const avi_DataPos* rows = bk_rows(cache);
    const uint32_t n = cache->nextRegIndex < cache->indexTblLen ? cache->nextRegIndex : cache->indexTblLen;
    uint32_t k = 0;  // the rows of the first run lead
    while (k < n && bk_first_run(rows[k].offset)) ++k;
    uint32_t lo = bk_first_run(offset) ? 0 : k;
    uint32_t hi = bk_first_run(offset) ? k : n;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (rows[mid].offset == offset) {
            if (found != nullptr) *found = 1;
            return mid;
        }
        if (offset < rows[mid].offset)
            hi = mid;
        else
            lo = mid + 1;
    }
    return hi;
}

bool avi_bkcache_IsOverRegistered(qmf_AviFile* fd) {
    avi_BackupCache* cache = avi_bkcache_GetBackupCache(fd);
    return cache != nullptr && cache->nextRegIndex > cache->indexTblLen;
}

bool avi_bkcache_NeedsSourceRead(qmf_AviFile* fd) {
    avi_BackupCache* cache = avi_bkcache_GetBackupCache(fd);
    return cache != nullptr && (cache->overflowIndexTblLen != 0 || cache->nextRegIndex > cache->bufferLen);
}
