/*
 * Serves file reads out of one caller-supplied memory area and keeps released data there for later
 * hits. Init sets up the lock and the settings; SetArea then creates the cell buffer, the cancel
 * flags and the preload list. Read hands out cells as records that the caller gives back through
 * Free, while Preload fills cells that stay locked until PreloadEnd. All state is static and
 * shared. File input on a miss runs with the lock released, and m_areaGeneration tells afterwards
 * whether the cell still belongs to the current area.
 */
#include "mpr/filter/read/cache/stream_cache.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/read/cache/read_cancel_flag.h"
#include "mpr/filter/read/cache/stream_cache_mon.h"
#include "mpr/utils/byte_order.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"

// Created by SetArea and deleted by UnsetArea; null while no area is set.
CacheDB* StreamCache::mp_cacheDB = nullptr;
// Created by the first Init and kept from then on, even across UnsetArea, because other calls may
// be waiting on it while the area goes.
MprUtil_Lock* StreamCache::mp_mprLock = nullptr;
bool StreamCache::mb_isInit = false;
bool StreamCache::mb_isSetArea = false;
ReadCancelFlag* StreamCache::mp_readCancel = nullptr;
// These three sizes are in bytes and are only defaults; Init overwrites them from the settings.
UInt32 StreamCache::m_alignmentBufferTop = 4 * 1024;
UInt32 StreamCache::m_alignmentBufferSize = 8 * 1024;
UInt32 StreamCache::m_readBlockSize = 256 * 1024;
PreloadInfoList* StreamCache::mp_preloadInfoList = nullptr;
T_CMD_PARAM_INFO* StreamCache::mp_cmdParamTbl = nullptr;
UInt32 StreamCache::m_cmdParamTblSize = StreamCache::kCmdParamTblSize;
// Ring positions: the read position is the oldest entry, the write position is the next slot to
// fill, and equal positions mean empty.
UInt32 StreamCache::m_cmdParamRp = 0;
UInt32 StreamCache::m_cmdParamWp = 0;
UInt32 StreamCache::m_hitCount = 0;
UInt32 StreamCache::m_missCount = 0;
// Counts each setting and unsetting of the area, so that a read can compare the value from before
// its unlocked input with the one after it.
UInt32 StreamCache::m_areaGeneration = 0;

namespace {

constexpr UInt32 E = StreamCacheMon::CH_ERR;
constexpr UInt32 D = StreamCacheMon::CH_DEBUG;

// Keeps the low 32 bits for traces, console and log. Where pointers are wider, the result cannot
// be turned back into an address.
UInt32 sc_addr(const void* p) { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)); }

void sc_err(const char* text) {
    StreamCacheMon::Tag(E);
    StreamCacheMon::StrLn(E, text);
}

void sc_err_hex(const char* text, UInt32 value) { StreamCacheMon::LineHex(E, text, 8, value); }

void sc_dbg(const char* text) {
    StreamCacheMon::Tag(D);
    StreamCacheMon::StrLn(D, text);
}

void sc_dbg_hex(const char* text, UInt32 value) { StreamCacheMon::LineHex(D, text, 8, value); }

// The printed end is exclusive: 0x1000 bytes at 0x20000000 show 20000000 and 20001000, followed by
// the size.
void sc_dbg_range(UInt32 channel, const char* text, const void* address, UInt32 size) {
    StreamCacheMon::Tag(channel);
    StreamCacheMon::Str(channel, text);
    StreamCacheMon::Hex(channel, 8, sc_addr(address));
    StreamCacheMon::Str(channel, "-");
    StreamCacheMon::Hex(channel, 8, sc_addr(static_cast<const UInt8*>(address) + size));
    StreamCacheMon::Str(channel, "(");
    StreamCacheMon::Hex(channel, 8, size);
    StreamCacheMon::StrLn(channel, ")");
}

// Scoped lock that can be dropped for file input and taken again. mb_held records the state, so a
// return is correct both before and after an Unlock. Lock and Unlock do not test the flag
// themselves and must therefore alternate.
class ScGuard {
public:
    explicit ScGuard(MprUtil_Lock* lock) : mp_lock(lock), mb_held(true) { mp_lock->m_mutex.lock(); }
    ~ScGuard() {
        if (mb_held) mp_lock->m_mutex.unlock();
    }
    void Lock() {
        mp_lock->m_mutex.lock();
        mb_held = true;
    }
    void Unlock() {
        mp_lock->m_mutex.unlock();
        mb_held = false;
    }
    ScGuard(const ScGuard&) = delete;
    ScGuard& operator=(const ScGuard&) = delete;

private:
    MprUtil_Lock* mp_lock;
    bool mb_held;
};

// Reads a one-byte setting. A failed read and a stored 0 both give the fallback, so with the
// fallbacks used here the result lies between 1 and 255 and an alignment built from it can be
// divided by.
UInt32 sc_setting(UInt32 item, UInt32 fallback) {
    UInt8 v = 0;
    if (BackupLib::GetEepData(item, 1, &v) != 0 || v == 0) return fallback;
    return v;
}

}  // namespace

// ---- tracing, checks and logs ---------------------------------------------------------------

void StreamCache::Trace(UInt16 cid, UInt16 pid, UInt32 param) {
    // Tracing is optional: if the table could not be allocated, the calls work without it.
    if (mp_cmdParamTbl == nullptr) return;
    mp_cmdParamTbl[m_cmdParamWp] = T_CMD_PARAM_INFO{cid, pid, param};
    m_cmdParamWp = (m_cmdParamWp + 1) % m_cmdParamTblSize;
    // When the write position catches up with the read position, the oldest entry is dropped;
    // otherwise a full ring would look empty. The ring thus holds at most one entry fewer than its
    // size.
    if (m_cmdParamWp == m_cmdParamRp) m_cmdParamRp = (m_cmdParamRp + 1) % m_cmdParamTblSize;
}

// Stores up to eight characters as two 32-bit words under pid and pid + 1, so callers must leave
// two parameter numbers for a name. Short and null names are filled with zero bytes, and the
// second half of a 16-character file name is not traced.
void StreamCache::TraceName(UInt16 cid, UInt16 pid, const char* name, UInt32 length) {
    UInt8 b[8] = {};
    if (name != nullptr)
        for (UInt32 i = 0; i < 8 && i < length && name[i] != '\0'; ++i) b[i] = static_cast<UInt8>(name[i]);
    Trace(cid, pid, ByteOrder_ReadBE32(b));
    Trace(cid, static_cast<UInt16>(pid + 1), ByteOrder_ReadBE32(b + 4));
}

UInt32 StreamCache::GetCmdParamNum() {
    // Adding the table size first keeps the unsigned difference from wrapping: with size 8, write
    // position 2 and read position 5 the count is (2 + 8 - 5) % 8 = 5.
    return (m_cmdParamWp + m_cmdParamTblSize - m_cmdParamRp) % m_cmdParamTblSize;
}

// Index 0 is the oldest entry still held, wherever it lies in the ring.
const T_CMD_PARAM_INFO* StreamCache::GetCmdParam(UInt32 i) {
    if (mp_cmdParamTbl == nullptr || i >= GetCmdParamNum()) return nullptr;
    return &mp_cmdParamTbl[(m_cmdParamRp + i) % m_cmdParamTblSize];
}

void StreamCache::Log(UInt32 error, UInt32 function, UInt32 detail, UInt32 value) {
    // A value of 0 suppresses the entry, so callers with nothing to report pass 0xFFFFFFFF. Error
    // 16 in function 5 with detail 147 is logged as code 0xF010 and word 0x0593.
    if (value == 0) return;
    log::Put(0x10, kLogMain, kLogSub, 0xF000u | error, (function << 8) | detail, value);
}

// The lock is held. A mismatch of the cell counters is a fault of this code: it is made
// visible for ten minutes on the console before the cache carries on.
void StreamCache::Check(UInt32 site) {
    // site names the calling spot in the log and on the console, so each call needs a number of
    // its own. As the wait below runs under the lock, other calls that need the lock stand still
    // for the whole ten minutes.
    if (mp_cacheDB == nullptr || mp_cacheDB->CheckSizes() == 0) return;
    Log(28, 0, 135, site);
    for (UInt32 minutes = 10; minutes >= 1; --minutes) {
        StreamCacheMon::Tag(E);
        StreamCacheMon::Str(E, " Queue Size Error Line : ");
        StreamCacheMon::Dec(E, site);
        StreamCacheMon::Str(E, ". Wait Time : Remain");
        StreamCacheMon::Dec(E, minutes);
        StreamCacheMon::StrLn(E, "min.");
        MprUtil_SleepSec(60);
    }
}

// With needArea false only Init is required; SetArea and IsSetArea use that form because they are
// called when no area exists yet.
bool StreamCache::Ready(bool needArea) {
    if (!mb_isInit) {
        sc_err("STREAMCACHE UNINITIALZED");
        return false;
    }
    if (needArea && !mb_isSetArea) {
        sc_err("STREAMCACHE NOT SET AREA");
        return false;
    }
    return true;
}

// The lock is held again after a file input made without it: whether the area (and with
// it the cell read into) is still the one the input began in.
bool StreamCache::AreaKept(UInt32 generation) {
    // Testing mb_isSetArea alone would miss an area that was unset and set again during the input:
    // the flag is true, but the old cell pointer means nothing in the new buffer. Callers must ask
    // this before they touch the cell.
    if (mb_isSetArea && m_areaGeneration == generation) return true;
    sc_err("AREA CHANGED DURING READ");
    StreamCacheMon::ErrorCode(E_NOT_SET_AREA);
    return false;
}

// Turns known file system codes into cache codes. 0 stays 0, and a code without a case becomes the
// fallback, so the caller decides whether an unknown failure is reported as E_READ or as E_SEEK.
UInt32 StreamCache::MapDfsError(UInt32 r, UInt32 fallback) {
    switch (r) {
        case 0: return 0;
        case 0xE200001: return 0xC1000101;
        case 0xE400002: return 0xC1000102;
        case 0xE800007: return 0xC1000103;
        case 0xE800006: return 0xC1000104;
        case 0xE900001: return 0xC1000201;
        case 0xEF0000E: return 0xC1000202;
        case 0xEF0000F: return 0xC1000203;
        case 0xEF00010: return 0xC1000204;
        case 0xEF00011: return 0xC1000205;
        default: return fallback;
    }
}

// ---- set-up and area ------------------------------------------------------------------------

UInt32 StreamCache::Init() {
    // Init may be repeated: the trace table and the lock are created once, while the settings are
    // read anew and the hit counts restart. An area already set is not cut again, so new
    // alignments take effect at the next SetArea.
    if (mp_cmdParamTbl == nullptr) {
        mp_cmdParamTbl = new (std::nothrow) T_CMD_PARAM_INFO[kCmdParamTblSize];
        if (mp_cmdParamTbl == nullptr) sc_err("MALLOC T_CMD_PARAM_INFO ERROR");
        m_cmdParamRp = m_cmdParamWp = 0;
    }
    Trace(CID_INIT, 0, 0);
    if (mp_mprLock == nullptr) mp_mprLock = new MprUtil_Lock();
    m_alignmentBufferTop = sc_setting(0x1017300, 4) * 1024;
    m_alignmentBufferSize = sc_setting(0x1017000, 8) * 1024;
    // The setting is a power of two in KiB: 8 gives 256 KiB and 21 gives 2 GiB. A shift of 22
    // would wrap the 32-bit block size to 0, and ReadBlocks would then ask for nothing on each
    // round.
    UInt32 shift = sc_setting(0x1017100, 8);
    if (shift > 21) shift = 21;  // a read block beyond 2 GiB does not fit the read size
    m_readBlockSize = (1u << shift) * 1024;
    m_hitCount = m_missCount = 0;
    mb_isInit = true;
    return 0;
}

UInt32 StreamCache::SetArea(void* address, UInt32 size) {
    Trace(CID_SET_AREA, 1, sc_addr(address));
    Trace(CID_SET_AREA, 2, size);
    Trace(CID_SET_AREA, 3, 0);
    if (!Ready(false)) return E_UNINITIALIZED;
    StreamCacheMon::Tag(D);
    StreamCacheMon::Str(D, "CMD(SET_AREA): Addr ");
    StreamCacheMon::Hex(D, 8, sc_addr(address));
    StreamCacheMon::Str(D, "h / Size ");
    StreamCacheMon::Hex(D, 8, size);
    StreamCacheMon::Str(D, "h, SaveCache ");
    StreamCacheMon::Dec(D, 0);
    StreamCacheMon::CrLf(D);
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if (size < m_alignmentBufferSize) {
        sc_err_hex("BUFFER SIZE TOO SMALL : ", size);
        Log(1, 2, 0, size);
        StreamCacheMon::ErrorCode(E_AREA);
        return E_AREA;
    }
    // An unsigned sum below its own start means that the range runs past the end of the address
    // space.
    if (address == nullptr || a + size < a) {
        sc_err_hex("BUFFER ADDRESS OVERFLOW : ", static_cast<UInt32>(a + size));
        Log(2, 2, 0, static_cast<UInt32>(a + size));
        StreamCacheMon::ErrorCode(E_AREA);
        return E_AREA;
    }
    ScGuard guard(mp_mprLock);
    uintptr_t end = a + size;
    // The start is rounded up and the length down, so that the buffer is whole units inside the
    // given memory. With alignments of 4 KiB and 8 KiB, 0x10000 bytes at 0x10000400 begin at
    // 0x10001000 and keep seven units, 0xE000 bytes.
    uintptr_t top = (a + m_alignmentBufferTop - 1) / m_alignmentBufferTop * m_alignmentBufferTop;
    UInt32 usable = top < end ? static_cast<UInt32>((end - top) / m_alignmentBufferSize * m_alignmentBufferSize) : 0;
    UInt8* topPtr = static_cast<UInt8*>(address) + (top - a);
    // Setting an area again reuses the object but starts it empty, so records handed out before
    // are no longer valid.
    if (mp_cacheDB == nullptr)
        mp_cacheDB = new CacheDB(topPtr, usable, m_alignmentBufferTop, m_alignmentBufferSize);
    else
        mp_cacheDB->Init(topPtr, usable, m_alignmentBufferTop, m_alignmentBufferSize);
    // Five cells with a logging threshold of two. An existing object is reset, which drops the
    // flags still set.
    if (mp_readCancel == nullptr)
        mp_readCancel = new ReadCancelFlag(5, 2);
    else
        mp_readCancel->Init(5, 2);
    // An existing list is kept together with its entries. The capacity of 100 also bounds the
    // preload priority, which therefore fits the UInt8 it is stored in.
    if (mp_preloadInfoList == nullptr) mp_preloadInfoList = new PreloadInfoList(100);
    mb_isSetArea = true;
    // Lets a read that is in the middle of its file input notice that its cell is gone.
    ++m_areaGeneration;
    Check(1);
    return 0;
}

UInt32 StreamCache::UnsetArea() {
    Trace(CID_UNSET_AREA, 0, 0);
    if (!Ready(true)) return mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
    sc_dbg("CMD(UNSET_AREA)");
    ScGuard guard(mp_mprLock);
    // What depends on the area goes while the lock is held. The lock, settings, trace and hit
    // counts stay, so SetArea can follow without another Init.
    delete mp_cacheDB;
    mp_cacheDB = nullptr;
    delete mp_readCancel;
    mp_readCancel = nullptr;
    delete mp_preloadInfoList;
    mp_preloadInfoList = nullptr;
    mb_isSetArea = false;
    ++m_areaGeneration;
    return 0;
}

bool StreamCache::IsSetArea() {
    Trace(CID_IS_SET_AREA, 0, 0);
    if (!Ready(false)) return false;
    sc_dbg("CMD(IS_SET_AREA)");
    ScGuard guard(mp_mprLock);
    Check(2);
    return mb_isSetArea;
}

UInt32 StreamCache::GetArea(void** top, UInt32* size) {
    Trace(CID_GET_AREA, 0, 0);
    UInt32 rc = !mb_isInit ? UInt32{E_UNINITIALIZED} : !mb_isSetArea ? UInt32{E_NOT_SET_AREA} : 0u;
    if (!Ready(true)) {
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    sc_dbg("CMD(GET_AREA)");
    ScGuard guard(mp_mprLock);
    CacheDB::Area area = mp_cacheDB->GetArea();
    if (top != nullptr) *top = area.top;
    if (size != nullptr) *size = area.size;
    Check(3);
    return 0;
}

UInt32 StreamCache::GetRemainSize(UInt32* remain, UInt32* total) {
    Trace(CID_GET_REMAIN_SIZE, 0, 0);
    if (remain != nullptr) *remain = 0;
    if (total != nullptr) *total = 0;
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    ScGuard guard(mp_mprLock);
    CacheDB* db = mp_cacheDB;
    // REUSE cells count as available, because their contents can be evicted for a new request.
    if (remain != nullptr) *remain = db->GetFreeSize() + db->GetReuseSize();
    if (total != nullptr) *total = db->GetFreeSize() + db->GetReuseSize() + db->GetUsedSize() + db->GetLockedSize();
    Check(4);
    return 0;
}

// ---- reading --------------------------------------------------------------------------------

// Without the lock: blocks of at most m_readBlockSize until total bytes or a short read.
UInt32 StreamCache::ReadBlocks(dfs_If* dfs, UInt32 handle, UInt8* to, UInt32 total, UInt32 cancelCode,
                               UInt32 function, UInt32* got) {
    *got = 0;
    // The cancel flag is tested before each block, so a cancel waits at most for the block in
    // progress. With 256 KiB blocks, 600 KiB are read as 256, 256 and 88 KiB.
    while (*got < total) {
        if (mp_readCancel != nullptr && mp_readCancel->IsSet(handle)) {
            Log(cancelCode == E_READ_CANCELED ? 20 : 21, function, 0, handle);
            return cancelCode;
        }
        UInt32 want = total - *got;
        if (want > m_readBlockSize) want = m_readBlockSize;
        UInt32 done = 0;
        UInt32 r = dfs->Read(handle, to + *got, want, &done);
        // Keeps *got from exceeding total; otherwise the subtraction that computes the next block
        // would wrap.
        if (done > want) done = want;
        *got += done;
        // Bytes delivered together with the end-of-file code are already counted. The result is 0,
        // and the caller recognises a short read by got being less than total.
        if (r == dfs::ER_END_OF_FILE) break;  // the file ends here: a short read
        if (r != 0) {
            sc_err_hex("dfs_If::Read() error :", r);
            Log(16, function, 147, r);
            return MapDfsError(r, E_READ);
        }
        if (done < want) break;
    }
    return 0;
}

UInt32 StreamCache::Read(dfs_If* dfs, const FileRef* ref, UInt32 size, UInt32 enableCache, UInt32 seek,
                         UInt32 offsetAlign, BaseList* records, UInt32* readSize) {
    // A null still leaves the cell without still-image information.
    return Read(dfs, ref, size, enableCache, seek, offsetAlign, nullptr, records, readSize);
}

UInt32 StreamCache::Read(dfs_If* dfs, const FileRef* ref, UInt32 size, UInt32 enableCache, UInt32 seek,
                         UInt32 offsetAlign, const T_STILL_INFO* still, BaseList* records, UInt32* readSize) {
    // The numbers run on through the trace and each name takes two of them: the names use 3 to 6,
    // the offset 7 and 8, and the size 9.
    UInt16 pid = 1;
    Trace(CID_READ, pid++, sc_addr(dfs));
    Trace(CID_READ, pid++, ref != nullptr ? ref->handle : 0);
    TraceName(CID_READ, pid, ref != nullptr ? ref->dirName : nullptr, 8);
    pid = static_cast<UInt16>(pid + 2);
    TraceName(CID_READ, pid, ref != nullptr ? ref->fileName : nullptr, 16);
    pid = static_cast<UInt16>(pid + 2);
    Trace(CID_READ, pid++, ref != nullptr ? static_cast<UInt32>(ref->offset >> 32) : 0);
    Trace(CID_READ, pid++, ref != nullptr ? static_cast<UInt32>(ref->offset) : 0);
    Trace(CID_READ, pid++, size);
    Trace(CID_READ, pid++, enableCache);
    Trace(CID_READ, pid++, seek);
    Trace(CID_READ, pid++, offsetAlign);
    Trace(CID_READ, pid++, still != nullptr ? still->set : 0);
    Trace(CID_READ, pid++, still != nullptr ? still->fileSize : 0);
    Trace(CID_READ, pid++, still != nullptr ? still->protect : 0);
    // The outputs are emptied before the first check, so an error return leaves no records of an
    // earlier read behind.
    if (records != nullptr) records->Clear();
    if (readSize != nullptr) *readSize = 0;
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    if (dfs == nullptr || ref == nullptr || records == nullptr || readSize == nullptr || size == 0) {
        StreamCacheMon::ErrorCode(E_READ);
        return E_READ;
    }
    StreamCacheMon::Tag(D);
    StreamCacheMon::Str(D, "CMD(READ): Handle ");
    StreamCacheMon::Hex(D, 8, ref->handle);
    StreamCacheMon::Str(D, " Offset ");
    StreamCacheMon::Hex64(D, 16, ref->offset);
    StreamCacheMon::Str(D, " Size ");
    StreamCacheMon::Hex(D, 8, size);
    StreamCacheMon::CrLf(D);

    UInt32 key[6];
    CacheDB::MakeKey(ref->dirName, ref->fileName, key);
    ScGuard guard(mp_mprLock);
    CacheDB* db = mp_cacheDB;
    // Only released cells are searched. A block that another reader still holds is not shared, and
    // asking for it again leads to a new file read.
    T_CELL_INFO* hit = db->FindReuse(ref->offset, dfs, key, size);
    if (hit != nullptr) {
        T_CELL_INFO* cell = hit;
        // A cell larger than the request is not handed over whole; CopyOut supplies one for the
        // requested size instead. A null result is reported as a full cell table.
        if (hit->dataSize > size) {
            cell = db->CopyOut(hit, size);
            if (cell == nullptr) {
                sc_err("CELL MAX");
                Log(6, 5, 130, 0xFFFFFFFFu);
                Check(10);
                StreamCacheMon::ErrorCode(E_CELL_MAX);
                return E_CELL_MAX;
            }
        } else {
            db->ReuseToUsed(cell);
        }
        // Settles now what Free will do later: a cell in USED goes back to REUSE and keeps its
        // data, one in NON CACHE USED goes straight to FREE.
        if (enableCache != 1) db->UsedToNonCache(cell);
        UInt64 position = 0;
        // Nothing was read from the file, so its position is moved past the delivered bytes, as a
        // real read would have left it. Otherwise a following read with seek 0 would start at the
        // wrong place. A hit of 0x8000 bytes at offset 0x10000 with seek set leaves position
        // 0x18000.
        UInt32 r = seek != 0 ? dfs->Seek(ref->handle, dfs_Global::SEEK_FROM_START,
                                         static_cast<Int64>(ref->offset + cell->dataSize), &position)
                             : dfs->Seek(ref->handle, dfs_Global::SEEK_FROM_CURRENT, cell->dataSize, &position);
        if (r != 0) {
            sc_err_hex("dfs_If::Seek() [CACHE HIT] error :", r);
            Log(13, 5, 145, r);
            // The seek failed, not the data, so the cell returns to REUSE and can still serve a
            // later hit.
            db->UsedToReuse(cell);
            Check(11);
            UInt32 rc = MapDfsError(r, E_SEEK);
            StreamCacheMon::ErrorCode(rc);
            return rc;
        }
        // Both values are copied under the lock, because the shared cell record is not to be read
        // after the unlock.
        UInt8* address = cell->dataAddr;
        UInt32 got = cell->dataSize;
        ++m_hitCount;
        Check(12);
        guard.Unlock();
        records->Add(address, got);
        *readSize = got;
        sc_dbg_range(D, "[CACHE HIT] :", address, got);
        return 0;
    }

    // The input starts at the aligned position at or below the offset. For offset 1000 and
    // alignment 512, lead is 488 and the read position 512; a request for 100 bytes then reads
    // 588, and the wanted data starts 488 bytes into the cell.
    UInt32 lead = offsetAlign != 0 ? static_cast<UInt32>(ref->offset % offsetAlign) : 0;
    UInt64 readPosition = ref->offset - lead;
    // The sum must fit 32 bits. A wrapped total would be small, and the cell would be too short
    // for the data.
    if (size > 0xFFFFFFFFu - lead) {
        StreamCacheMon::ErrorCode(E_BUFFER_FULL);
        return E_BUFFER_FULL;
    }
    UInt32 total = size + lead;
    sc_dbg_hex("dfs_read_data_offset    :", lead);
    sc_dbg_hex("dfs_read_file_offset    :", static_cast<UInt32>(readPosition));
    sc_dbg_hex("dfs_read_total_size     :", total);
    T_CELL_INFO* cell = db->GetFreeCell(total);
    if (cell == nullptr) {
        sc_err("BUFFER FULL");
        Log(7, 5, 131, 0xFFFFFFFFu);
        Check(13);
        StreamCacheMon::ErrorCode(E_BUFFER_FULL);
        return E_BUFFER_FULL;
    }
    // Splits off the part beyond total so that it stays available. A failure here needs no
    // undoing, as the cell has not left the FREE queue yet.
    if (cell->dataSize > total && db->Divide(cell, total) != 0) {
        sc_err("CELL MAX");
        Log(8, 5, 132, 0xFFFFFFFFu);
        Check(14);
        StreamCacheMon::ErrorCode(E_CELL_MAX);
        return E_CELL_MAX;
    }
    // The lead bytes are in the cell only for alignment. Leaving them out of the data range makes
    // its start agree with the file offset stored below.
    if (lead != 0 && db->SetDataRange(cell, cell->cellAddr + lead, size) != 0) {
        sc_err("SetDataRange ERROR");
        StreamCacheMon::ErrorCode(E_DATA_RANGE);
        return E_DATA_RANGE;
    }
    // The cell leaves FREE before the lock is dropped, so no other call can be given the same
    // memory during the input.
    db->FreeToUsed(cell, ref->offset, dfs, key, still != nullptr && still->set != 0 ? still : nullptr);
    ++m_missCount;
    Check(15);
    // The seek and the read run without the lock: if the area is set anew or taken away
    // meanwhile, the cell (and the buffer holding it) is no longer this read's.
    const UInt32 generation = m_areaGeneration;
    // Taken under the lock: after the unlock the cell record must not be read until AreaKept has
    // agreed.
    UInt8* const cellAddr = cell->cellAddr;
    guard.Unlock();

    UInt32 rc = 0;
    // With seek 0 the handle is taken to stand at the requested offset already. A lead forces a
    // seek all the same, because the input has to begin before that offset.
    if (seek != 0 || lead != 0) {
        UInt64 position = 0;
        UInt32 r = dfs->Seek(ref->handle, dfs_Global::SEEK_FROM_START, static_cast<Int64>(readPosition), &position);
        if (r != 0) {
            sc_err_hex("dfs_If::Seek() error :", r);
            Log(12, 5, 145, r);
            rc = MapDfsError(r, E_SEEK);
        }
    }
    if (rc == 0 && enableCache != 1) {
        // The queue change needs the lock, so it is taken briefly and dropped again before the
        // slow input.
        guard.Lock();
        // A plain return is enough here: the guard unlocks, and the cell is not given back because
        // it belonged to the old buffer.
        if (!AreaKept(generation)) return E_NOT_SET_AREA;
        db->UsedToNonCache(cell);
        Check(16);
        guard.Unlock();
    }
    UInt32 got = 0;
    if (rc == 0) rc = ReadBlocks(dfs, ref->handle, cellAddr, total, E_READ_CANCELED, 5, &got);
    guard.Lock();
    if (!AreaKept(generation)) return E_NOT_SET_AREA;
    // got includes the lead bytes, so a count up to lead means that nothing requested arrived.
    // With rc 0 this is a success with readSize 0 and no record: offset 1000 with alignment 512 in
    // a 900-byte file gives got 388 against lead 488.
    if (rc != 0 || got <= lead) {
        db->UsedToFree(cell);
        Check(17);
        guard.Unlock();
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    UInt32 n = got - lead;
    // The file ended inside the request. Asking for 100 bytes at offset 1000 of a 1050-byte file,
    // again with alignment 512, gives got 538 and n 50. The cell is cut down and leaves the
    // cacheable queue, so Free will not keep it.
    if (n != size) {
        db->ShrinkToNonCache(cell, n);
        Check(18);
    }
    guard.Unlock();
    records->Add(cellAddr + lead, n);
    *readSize = n;
    sc_dbg_range(D, "[ADD RECORD] :", cellAddr + lead, n);
    return 0;
}

UInt32 StreamCache::Free(const BaseList* records) {
    UInt32 n = records != nullptr ? records->GetNum() : 0;
    if (n == 0) Trace(CID_FREE, 0, 0);
    for (UInt32 i = 0; i < n; ++i) {
        void* p = nullptr;
        UInt32 s = 0;
        records->Get(i, &p, &s);
        Trace(CID_FREE, static_cast<UInt16>(2 * i + 1), sc_addr(p));
        Trace(CID_FREE, static_cast<UInt16>(2 * i + 2), s);
    }
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    ScGuard guard(mp_mprLock);
    UInt32 rc = 0;
    // A record that matches no handed-out cell makes the result E_NOT_HANDED_OUT, but the loop
    // goes on so that the remaining records are still released.
    for (UInt32 i = 0; i < n; ++i) {
        void* p = nullptr;
        UInt32 s = 0;
        records->Get(i, &p, &s);
        sc_dbg_range(D, "Free : ", p, s);
        const UInt8* a = static_cast<const UInt8*>(p);
        if (T_CELL_INFO* c = mp_cacheDB->FindUsedByArea(a, s)) {
            mp_cacheDB->UsedToReuse(c);
        } else if (T_CELL_INFO* c2 = mp_cacheDB->FindNonCacheByArea(a, s)) {
            mp_cacheDB->UsedToFree(c2);
        } else {
            sc_err("########## PROBABLY MEMORY LEAKED ##########");
            Log(10, 11, 134, sc_addr(p));
            Log(11, 11, 134, s);
            rc = E_NOT_HANDED_OUT;
        }
    }
    Check(20);
    StreamCacheMon::ErrorCode(rc);
    return rc;
}

UInt32 StreamCache::SetWrittenArea(const BaseList* records) {
    UInt32 n = records != nullptr ? records->GetNum() : 0;
    if (n == 0) Trace(CID_SET_WRITTEN_AREA, 0, 0);
    for (UInt32 i = 0; i < n; ++i) {
        void* p = nullptr;
        UInt32 s = 0;
        records->Get(i, &p, &s);
        Trace(CID_SET_WRITTEN_AREA, static_cast<UInt16>(2 * i + 1), sc_addr(p));
        Trace(CID_SET_WRITTEN_AREA, static_cast<UInt16>(2 * i + 2), s);
    }
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    ScGuard guard(mp_mprLock);
    for (UInt32 i = 0; i < n; ++i) {
        void* p = nullptr;
        UInt32 s = 0;
        records->Get(i, &p, &s);
        sc_dbg_range(D, "Written : ", p, s);
        // The caller has overwritten this memory, so a released cell lying there no longer holds
        // what its key and offset promise and must not produce a later hit.
        mp_cacheDB->FreeReuseRange(static_cast<const UInt8*>(p), s);
    }
    Check(21);
    return 0;
}

void StreamCache::FreeDfs(const dfs_If* dfs) {
    Trace(CID_FREE_DFS, 1, sc_addr(dfs));
    if (!Ready(true)) return;
    sc_dbg_hex("CMD(FREE DFS): Dfs Instance :", sc_addr(dfs));
    ScGuard guard(mp_mprLock);
    // Cells name their client by pointer, so entries left behind could match another client
    // created later at the same address.
    mp_cacheDB->FreeReuseDfs(dfs);
    Check(22);
}

UInt32 StreamCache::SetReadCancelFlag(UInt32 handle) {
    Trace(CID_SET_READ_CANCEL_FLAG, 1, handle);
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    sc_dbg_hex("CMD(SET_READ_CANCEL_FLAG): File Handle  :", handle);
    // The read that is stopped does not consume the flag. It stays until ClearReadCancelFlag,
    // SetArea or UnsetArea, and further file input on that handle is cancelled too. A read served
    // from the cache does not look at it.
    UInt32 r = mp_readCancel->Set(handle);
    // Set fails when all five cells are taken, which is the reason for the single error code.
    if (r != 0) {
        sc_err_hex("ReadCancelFlag::Set() error :", r);
        Log(1, 9, 66, r);
        StreamCacheMon::ErrorCode(E_CANCEL_FULL);
        return E_CANCEL_FULL;
    }
    return 0;
}

UInt32 StreamCache::ClearReadCancelFlag(UInt32 handle) {
    Trace(CID_CLEAR_READ_CANCEL_FLAG, 1, handle);
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    sc_dbg_hex("CMD(CLEAR_READ_CANCEL_FLAG): File Handle  :", handle);
    // The result is dropped: clearing a handle without a flag is no error for the caller, and
    // ReadCancelFlag itself reports it on the console and in the log.
    mp_readCancel->Clear(handle);
    return 0;
}

// ---- still preload and still information ----------------------------------------------------

UInt32 StreamCache::PreloadStart() {
    Trace(CID_PRELOAD_START, 0, 0);
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    sc_dbg("CMD(PRELOAD_START):");
    ScGuard guard(mp_mprLock);
    // Fails while a list is already started and leaves its entries untouched; PreloadEnd has to
    // come in between.
    UInt32 r = mp_preloadInfoList->Start();
    if (r != 0) {
        sc_err("PRELOAD INFO LIST INIT ERROR. (NOW PRELOADING ...?)");
        Log(23, 19, 81, r);
    }
    Check(30);
    StreamCacheMon::ErrorCode(r);
    return r;
}

UInt32 StreamCache::AddPreloadInfo(const PreloadInfoList::Item* item) {
    Trace(CID_ADD_PRELOAD_INFO_START, 0, 0);
    Trace(CID_ADD_PRELOAD_INFO, 0, item != nullptr ? sc_addr(item->dfs) : 0);
    TraceName(CID_ADD_PRELOAD_INFO, 1, item != nullptr ? item->dirName : nullptr, 8);
    TraceName(CID_ADD_PRELOAD_INFO, 3, item != nullptr ? item->fileName : nullptr, 16);
    Trace(CID_ADD_PRELOAD_INFO, 5, item != nullptr ? item->type : 0);
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    sc_dbg("CMD(ADD_PRELOAD_INFO):");
    if (item != nullptr) sc_dbg_hex("Dfs Instance :", sc_addr(item->dfs));
    ScGuard guard(mp_mprLock);
    UInt32 r = mp_preloadInfoList->Add(item);
    if (r != 0) {
        sc_err("PRELOAD INFO ADD ERROR.");
        Log(24, 20, 82, r);
        StreamCacheMon::ErrorCode(r);
        return r;
    }
    UInt32 key[6];
    CacheDB::MakeKey(item->dirName, item->fileName, key);
    // If the start of the file is still cached from earlier use, its cell is locked at once,
    // before other reads can evict it. The new item is the last one, so the write priority is its
    // position. Preload looks for the same number when the item's turn comes: the third item is
    // locked, and later searched for, with priority 3.
    if (T_CELL_INFO* c = mp_cacheDB->FindReuseFileStart(item->dfs, key)) {
        UInt32 pri = 0;
        r = mp_preloadInfoList->GetWritePriority(&pri);
        if (r != 0) {
            sc_err("PRELOAD INFO GET PRIORITY(W) ERROR.");
            Log(27, 20, 86, r);
            StreamCacheMon::ErrorCode(r);
            return r;
        }
        mp_cacheDB->ReuseToLocked(c, static_cast<UInt8>(pri > 255 ? 255 : pri));
        sc_dbg("------------------------------------");
        sc_dbg_range(D, "[ADD PRELOAD INFO CACHE HIT] :", c->dataAddr, c->dataSize);
    }
    Check(31);
    return 0;
}

UInt32 StreamCache::GetNextPreloadInfo(PreloadInfoList::Item* item) {
    Trace(CID_GET_NEXT_PRELOAD_INFO, 0, 0);
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    sc_dbg("CMD(GET_NEXT_PRELOAD_INFO):");
    ScGuard guard(mp_mprLock);
    UInt32 r = mp_preloadInfoList->GetNext(item);
    // The list uses one code for both an unstarted and an exhausted list. IsStarted tells them
    // apart, so a preloader gets E_NO_NEXT_PRELOAD as its normal end and E_SEQUENCE when
    // PreloadStart is missing.
    if (r == PreloadInfoList::E_SEQUENCE && mp_preloadInfoList->IsStarted()) {
        sc_err("PRELOAD INFO NOT EXIST NEXT.");
        Log(22, 21, 83, r);
        r = E_NO_NEXT_PRELOAD;
    } else if (r != 0) {
        sc_err("PRELOAD INFO GET NEXT ERROR.");
        Log(25, 21, 83, r);
    }
    Check(32);
    StreamCacheMon::ErrorCode(r);
    return r;
}

UInt32 StreamCache::Preload(dfs_If* dfs, const FileRef* ref, UInt32 size, UInt32 seek, UInt32 offsetAlign,
                            UInt32 fileSize, const T_LTM* modificationTime, UInt8 protect, BaseList* records,
                            UInt32* readSize) {
    Trace(CID_PRELOAD, 1, sc_addr(dfs));
    Trace(CID_PRELOAD, 2, ref != nullptr ? ref->handle : 0);
    TraceName(CID_PRELOAD, 3, ref != nullptr ? ref->dirName : nullptr, 8);
    TraceName(CID_PRELOAD, 5, ref != nullptr ? ref->fileName : nullptr, 16);
    Trace(CID_PRELOAD, 7, ref != nullptr ? static_cast<UInt32>(ref->offset >> 32) : 0);
    Trace(CID_PRELOAD, 8, ref != nullptr ? static_cast<UInt32>(ref->offset) : 0);
    Trace(CID_PRELOAD, 9, size);
    Trace(CID_PRELOAD, 10, seek);
    Trace(CID_PRELOAD, 11, offsetAlign);
    Trace(CID_PRELOAD, 12, fileSize);
    Trace(CID_PRELOAD, 13, protect);
    if (records != nullptr) records->Clear();
    if (readSize != nullptr) *readSize = 0;
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    if (dfs == nullptr || ref == nullptr || records == nullptr || readSize == nullptr || size == 0) {
        StreamCacheMon::ErrorCode(E_READ);
        return E_READ;
    }
    sc_dbg("CMD(PRELOAD):");
    ScGuard guard(mp_mprLock);
    CacheDB* db = mp_cacheDB;
    UInt32 pri32 = 0;
    // The priority is that of the item taken last, so GetNextPreloadInfo must come before Preload
    // for each file; without it the call ends here with E_NO_PRIORITY.
    UInt32 r = mp_preloadInfoList->GetReadPriority(&pri32);
    if (r != 0) {
        sc_err("PRELOAD INFO GET PRIORITY(R) ERROR.");
        Log(26, 7, 85, r);
        StreamCacheMon::ErrorCode(r);
        return r;
    }
    UInt8 pri = static_cast<UInt8>(pri32 > 255 ? 255 : pri32);
    UInt32 key[6];
    CacheDB::MakeKey(ref->dirName, ref->fileName, key);
    T_STILL_INFO still{1, fileSize, modificationTime != nullptr ? *modificationTime : T_LTM{}, protect};
    // A hit, for instance on a cell locked by AddPreloadInfo, stays in the LOCKED queue and is
    // only lent to the caller. PreloadEnd releases it.
    if (T_CELL_INFO* c = db->FindLocked(pri, ref->offset, dfs, key, size)) {
        UInt64 position = 0;
        r = seek != 0 ? dfs->Seek(ref->handle, dfs_Global::SEEK_FROM_START,
                                  static_cast<Int64>(ref->offset + c->dataSize), &position)
                      : dfs->Seek(ref->handle, dfs_Global::SEEK_FROM_CURRENT, c->dataSize, &position);
        if (r != 0) {
            sc_err_hex("dfs_If::Seek() [CACHE HIT] error :", r);
            Log(13, 7, 145, r);
            Check(33);
            UInt32 rc = MapDfsError(r, E_SEEK);
            StreamCacheMon::ErrorCode(rc);
            return rc;
        }
        // The cell may hold more than was asked for, and the record covers only the request:
        // 0x5000 bytes wanted from a cell of 0x8000 give 0x5000.
        UInt32 n = size < c->dataSize ? size : c->dataSize;
        records->Add(c->dataAddr, n);
        *readSize = n;
        sc_dbg_range(D, "[CACHE HIT] :", c->dataAddr, n);
        Check(34);
        return 0;
    }
    // Alignment, overflow test and split follow the same steps as in Read.
    UInt32 lead = offsetAlign != 0 ? static_cast<UInt32>(ref->offset % offsetAlign) : 0;
    UInt64 readPosition = ref->offset - lead;
    if (size > 0xFFFFFFFFu - lead) {
        StreamCacheMon::ErrorCode(E_BUFFER_FULL);
        return E_BUFFER_FULL;
    }
    UInt32 total = size + lead;
    T_CELL_INFO* cell = db->GetFreeCellForPreload(total, pri);
    if (cell == nullptr) {
        sc_err("BUFFER FULL");
        Log(7, 7, 131, 0xFFFFFFFFu);
        Check(35);
        StreamCacheMon::ErrorCode(E_BUFFER_FULL);
        return E_BUFFER_FULL;
    }
    if (cell->dataSize > total && db->Divide(cell, total) != 0) {
        sc_err("CELL MAX");
        Log(8, 7, 132, 0xFFFFFFFFu);
        Check(36);
        StreamCacheMon::ErrorCode(E_CELL_MAX);
        return E_CELL_MAX;
    }
    if (lead != 0 && db->SetDataRange(cell, cell->cellAddr + lead, size) != 0) {
        sc_err("SetDataRange ERROR");
        StreamCacheMon::ErrorCode(E_DATA_RANGE);
        return E_DATA_RANGE;
    }
    // The cell enters LOCKED instead of USED, so it cannot be evicted as a REUSE cell would be. It
    // carries the still information that GetCachedStillInfo later returns.
    db->FreeToLocked(cell, ref->offset, dfs, key, &still, pri);
    Check(37);
    // As a read: the input runs without the lock, the area may change meanwhile.
    const UInt32 generation = m_areaGeneration;
    UInt8* const cellAddr = cell->cellAddr;
    guard.Unlock();
    UInt32 rc = 0;
    if (seek != 0 || lead != 0) {
        UInt64 position = 0;
        r = dfs->Seek(ref->handle, dfs_Global::SEEK_FROM_START, static_cast<Int64>(readPosition), &position);
        if (r != 0) {
            sc_err_hex("dfs_If::Seek() error :", r);
            Log(12, 7, 145, r);
            rc = MapDfsError(r, E_SEEK);
        }
    }
    UInt32 got = 0;
    if (rc == 0) rc = ReadBlocks(dfs, ref->handle, cellAddr, total, E_PRELOAD_CANCELED, 7, &got);
    guard.Lock();
    if (!AreaKept(generation)) return E_NOT_SET_AREA;
    // Unlike Read, a preload keeps only complete input: a partly filled cell is not shrunk but
    // freed below.
    if (rc == 0 && got > lead && got - lead == size) {
        guard.Unlock();
        *readSize = size;
        records->Add(cellAddr + lead, size);
        sc_dbg_range(D, "[ADD RECORD] :", cellAddr + lead, size);
        return 0;
    }
    db->LockedToFree(cell);
    Check(38);
    guard.Unlock();
    // After a short input the count is still reported, but without a record and with result 0. If
    // 40 of 100 bytes arrive and there is no lead, readSize is 40 and records stays empty, so
    // callers have to look at both.
    if (rc == 0) *readSize = got > lead ? got - lead : 0;
    StreamCacheMon::ErrorCode(rc);
    return rc;
}

UInt32 StreamCache::PreloadEnd() {
    Trace(CID_PRELOAD_END, 0, 0);
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    sc_dbg("CMD(PRELOAD_END):");
    ScGuard guard(mp_mprLock);
    // Unlocks the remaining stills and ends the session. Clearing the list also frees its array,
    // which is what allows the next PreloadStart.
    mp_cacheDB->UnlockAll();
    mp_preloadInfoList->Clear();
    Check(39);
    return 0;
}

void StreamCache::Cache(dfs_If* dfs, const FileRef* ref, void* address, UInt32 size, UInt32 fileSize,
                        const T_LTM* modificationTime, UInt8 protect) {
    Trace(CID_CACHE, 1, sc_addr(dfs));
    Trace(CID_CACHE, 2, sc_addr(address));
    Trace(CID_CACHE, 3, size);
    if (!Ready(true) || ref == nullptr) return;
    sc_dbg("CMD(CACHE):");
    ScGuard guard(mp_mprLock);
    // Files data that already lies inside the area without any file input, so the caller must have
    // filled the range beforehand. The range has to be obtainable as a free cell; if it is not,
    // the data is simply not cached, and only the console and the log show it.
    T_CELL_INFO* c = mp_cacheDB->TakeFreeArea(static_cast<UInt8*>(address), size);
    if (c == nullptr) {
        sc_err("Can't Get Free Cell");
        log::Put(0x10, CacheDB::kLogMain, CacheDB::kLogSub, 0xF000u | 11, (14u << 8) | 42, 0xFFFFFFFFu);
        Check(40);
        return;
    }
    UInt32 key[6];
    CacheDB::MakeKey(ref->dirName, ref->fileName, key);
    T_STILL_INFO still{1, fileSize, modificationTime != nullptr ? *modificationTime : T_LTM{}, protect};
    mp_cacheDB->FreeToReuse(c, ref->offset, dfs, key, &still);
    Check(41);
}

UInt32 StreamCache::IsCached(const dfs_If* dfs, const char* dirName, const char* fileName, bool* cached) {
    Trace(CID_IS_CACHED, 1, sc_addr(dfs));
    TraceName(CID_IS_CACHED, 2, dirName, 8);
    TraceName(CID_IS_CACHED, 4, fileName, 16);
    if (cached != nullptr) *cached = false;
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    sc_dbg("CMD(ISCACHED):");
    UInt32 key[6];
    CacheDB::MakeKey(dirName, fileName, key);
    ScGuard guard(mp_mprLock);
    // A file counts as cached when a released or a locked cell holds all of it; cells in the hands
    // of a reader are not considered.
    bool found = mp_cacheDB->IsReuseWholeFile(dfs, key) || mp_cacheDB->IsLockedWholeFile(dfs, key);
    if (cached != nullptr) *cached = found;
    Check(42);
    return 0;
}

UInt32 StreamCache::GetCachedStillInfo(const dfs_If* dfs, const char* dirName, const char* fileName,
                                       UInt32* fileSize, T_LTM* modificationTime, UInt8* protect) {
    Trace(CID_GET_CACHED_STILL_INFO, 1, sc_addr(dfs));
    TraceName(CID_GET_CACHED_STILL_INFO, 2, dirName, 8);
    TraceName(CID_GET_CACHED_STILL_INFO, 4, fileName, 16);
    if (!Ready(true)) {
        UInt32 rc = mb_isInit ? E_NOT_SET_AREA : E_UNINITIALIZED;
        StreamCacheMon::ErrorCode(rc);
        return rc;
    }
    sc_dbg("CMD(GETCACHEDSTILLINFO):");
    UInt32 key[6];
    CacheDB::MakeKey(dirName, fileName, key);
    ScGuard guard(mp_mprLock);
    // Released cells are asked before locked ones. On a miss the output parameters are left as
    // they were, so the caller must check the result before using them.
    T_CELL_INFO* c = mp_cacheDB->FindReuseStill(dfs, key);
    if (c == nullptr) c = mp_cacheDB->FindLockedStill(dfs, key);
    if (c == nullptr) {
        sc_dbg("GETSTILLINFO CACHE MISS HIT");
        Check(43);
        return E_NO_STILL_INFO;
    }
    // Copied field by field under the lock, so the caller never holds a pointer into the cell
    // table.
    if (fileSize != nullptr) *fileSize = c->fileSize;
    if (modificationTime != nullptr) *modificationTime = c->modificationTime;
    if (protect != nullptr) *protect = c->protect;
    Check(44);
    return 0;
}

void StreamCache::FreeFile(const dfs_If* dfs, const char* dirName, const char* fileName) {
    Trace(CID_FREE_FILE, 1, sc_addr(dfs));
    TraceName(CID_FREE_FILE, 2, dirName, 8);
    TraceName(CID_FREE_FILE, 4, fileName, 16);
    if (!Ready(true)) return;
    sc_dbg("CMD(FREE FILE):");
    UInt32 key[6];
    CacheDB::MakeKey(dirName, fileName, key);
    ScGuard guard(mp_mprLock);
    // Drops the file's released cells, so that a later read goes to the file again.
    mp_cacheDB->FreeReuseFile(dfs, key);
    Check(45);
}

// ---- console diagnostics --------------------------------------------------------------------

void StreamCache::PrintCmdParam() {
    if (!Ready(false)) return;
    sc_err("No   CID  PID  Param");
    UInt32 n = GetCmdParamNum();
    // Entries come out oldest first, with a pause after each 25 so that they can be read on the
    // console.
    for (UInt32 i = 0; i < n; ++i) {
        const T_CMD_PARAM_INFO* e = GetCmdParam(i);
        StreamCacheMon::Tag(E);
        StreamCacheMon::Hex(E, 4, i);
        StreamCacheMon::Str(E, " ");
        StreamCacheMon::Hex(E, 4, e->cid);
        StreamCacheMon::Str(E, " ");
        StreamCacheMon::Hex(E, 4, e->pid);
        StreamCacheMon::Str(E, " ");
        StreamCacheMon::Hex(E, 8, e->param);
        StreamCacheMon::CrLf(E);
        if ((i + 1) % 25 == 0) StreamCacheMon::Pause(E);
    }
}

void StreamCache::PrintPreloadInfo() {
    if (!Ready(true)) return;
    ScGuard guard(mp_mprLock);
    mp_preloadInfoList->Print();
}

void StreamCache::PrintReadCancelFlag() {
    if (!Ready(true)) return;
    mp_readCancel->Print();
}

void StreamCache::PrintQueues() {
    if (!Ready(true)) return;
    // Held for the whole printout, so that the sizes and the queues show the same state.
    ScGuard guard(mp_mprLock);
    mp_cacheDB->PrintQueueSize();
    mp_cacheDB->PrintQueues();
}

void StreamCache::Test(UInt32 n) {
    if (!Ready(true)) return;
    ScGuard guard(mp_mprLock);
    mp_cacheDB->Test(n);
}

void StreamCache::PrintCellTable(UInt32 start, UInt32 count) {
    if (!Ready(true)) return;
    ScGuard guard(mp_mprLock);
    mp_cacheDB->PrintTable(start, count);
}
