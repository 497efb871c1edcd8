#include "mpr/core/drivemonitor/look_ahead_cache.h"

#include <cstdint>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/base_list.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"

RingBuffer* LookAheadCache::mp_lookAheadBuffer = nullptr;
RingBuffer* LookAheadCache::mp_streamBuffer = nullptr;
MprUtil_Lock* LookAheadCache::mp_mprLock = nullptr;
UInt8 LookAheadCache::mb_isSetArea = 0;
UInt8 LookAheadCache::mb_isCacheEnd = 0;
UInt32 LookAheadCache::m_fileHandle = LookAheadCache::FILE_HANDLE_DEFAULT;
UInt64 LookAheadCache::m_readOffset = 0;
UInt64 LookAheadCache::m_lookAheadOffset = 0;
UInt32 LookAheadCache::m_readUnitSize = 0x100000;
UInt32 LookAheadCache::m_cacheUnderflow = 0x100000;

MonCtrl LookAheadCacheMcmd::m_monCmd("LACACHE", true);
MonCtrl LookAheadCacheMcmd::m_monErr("LACACHE", false);
MonCtrl LookAheadCacheMcmd::m_monMsg("LACACHE", false);
MonCtrl LookAheadCacheMcmd::m_monDbg("LACACHE", false);
MonFltTbl LookAheadCacheMcmd::m_fltdesc[4] = {
    {"ERR", LookAheadCacheMcmd::m_monErr.GetEnableFlag()},
    {"MSG", LookAheadCacheMcmd::m_monMsg.GetEnableFlag()},
    {"DBG", LookAheadCacheMcmd::m_monDbg.GetEnableFlag()},
    {nullptr, nullptr},
};

namespace {

UInt32 lac_dfs_seek(dfs_If* dfs, UInt32 handle, UInt64 offset) {
    UInt64 position = 0;
    return dfs->Seek(handle, 0, static_cast<Int64>(offset), &position);
}

UInt32 lac_dfs_read(dfs_If* dfs, UInt32 handle, void* buffer, UInt32 length, UInt32* done) {
    return dfs->Read(handle, buffer, length, done);
}

const LookAheadCache::FileAccess kLacDfsAccess = {lac_dfs_seek, lac_dfs_read};
const LookAheadCache::FileAccess* s_lacAccess = &kLacDfsAccess;

// Source-file number of the cache in its error records.
constexpr UInt32 kLacSourceFile = 2;

struct LacLock {
    LacLock() { LookAheadCache::mp_mprLock->m_mutex.lock(); }
    ~LacLock() { LookAheadCache::mp_mprLock->m_mutex.unlock(); }
};

UInt32 lac_address(const void* p) { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)); }

void lac_log_code(UInt32 code, UInt32 line) {
    log::Put(16, LookAheadCache::kLogMain, 1, code >> 16, code & 0xFFFF, 0);
    log::Put(2, LookAheadCache::kLogMain, 2, kLacSourceFile, line, 0);
}

void lac_debug_span(const char* text, const void* p, UInt32 length) {
    const MonCtrl& c = LookAheadCacheMcmd::m_monDbg;
    if (!c.GetEnable() || length == 0) return;
    c.PutTag();
    c.PutStr(text);
    c.PutHex(8, lac_address(p));
    c.PutStr(" - 0x");
    c.PutHex(8, lac_address(static_cast<const UInt8*>(p) + length - 1));
    c.PutStr(" (");
    c.PutDec(length);
    c.PutStrLn(")");
}

void lac_ring_info(const char* label, const RingBuffer* ring) {
    const MonCtrl& c = LookAheadCacheMcmd::m_monCmd;
    c.PutStr(label);
    c.PutHexLn(8, lac_address(ring));
    if (ring == nullptr) return;
    void* top = nullptr;
    UInt32 size = 0;
    ring->GetBuffer(&top, &size);
    const struct {
        const char* label;
        UInt32 value;
    } rows[] = {{"     Top Address            : 0x", lac_address(top)},
                {"     Buffer Size            : 0x", size},
                {"     Used Size              : 0x", ring->GetUsedSize()},
                {"     Remain Size            : 0x", ring->GetRemainSize()},
                {"     Read  Pointer          : 0x", lac_address(ring->GetReadPointer())},
                {"     Write Pointer          : 0x", lac_address(ring->GetWritePointer())}};
    for (const auto& r : rows) {
        c.PutStr(r.label);
        c.PutHexLn(8, r.value);
    }
}

// The second line of an error report: the two figures that did not agree, or the file
// system's code beside the cache's.
void lac_error_detail(const char* first, UInt32 a, const char* second, UInt32 b) {
    const MonCtrl& c = LookAheadCacheMcmd::m_monErr;
    if (!c.GetEnable()) return;
    c.PutTag();
    c.PutStr(first);
    c.PutHex(8, a);
    c.PutStr(second);
    c.PutHexLn(8, b);
}

}  // namespace

void LookAheadCache::SetFileAccess(const FileAccess* access) { s_lacAccess = access != nullptr ? access : &kLacDfsAccess; }

UInt32 LookAheadCache::CreateLock() {
    if (mp_mprLock == nullptr) mp_mprLock = new MprUtil_Lock(false);
    return 0;
}

UInt32 LookAheadCache::TranslateDfsError(UInt32 dfsCode, UInt32 defaultCode) {
    static const UInt32 kTable[][2] = {{0xE200001, 0xC2000201}, {0xE400002, 0xC2000202}, {0xE800007, 0xC2000203},
                                       {0xE800006, 0xC2000204}, {0xE900001, 0xC2000301}, {0xEF0000E, 0xC2000302},
                                       {0xEF0000F, 0xC2000303}, {0xEF00010, 0xC2000304}, {0xEF00011, 0xC2000305}};
    for (const auto& row : kTable) {
        if (row[0] == dfsCode) return row[1];
    }
    return defaultCode;
}

void LookAheadCache::Report(const char* text, UInt32 code, UInt32 line) {
    const MonCtrl& c = LookAheadCacheMcmd::m_monErr;
    if (c.GetEnable()) {
        c.PutTag();
        c.PutStr(text);
        c.PutDecLn(line);
    }
    lac_log_code(code, line);
}

UInt32 LookAheadCache::SetArea(void* p_buffer_top, UInt32 buffer_size) {
    CreateLock();
    LacLock lock;
    if (mp_lookAheadBuffer == nullptr) mp_lookAheadBuffer = new RingBuffer(p_buffer_top, buffer_size);
    else mp_lookAheadBuffer->Init(p_buffer_top, buffer_size);
    if (mp_streamBuffer == nullptr) mp_streamBuffer = new RingBuffer(p_buffer_top, buffer_size);
    else mp_streamBuffer->Init(p_buffer_top, buffer_size);
    m_fileHandle = FILE_HANDLE_DEFAULT;
    mb_isSetArea = 1;
    mb_isCacheEnd = 0;
    m_readOffset = m_lookAheadOffset = 0;
    return 0;
}

UInt32 LookAheadCache::UnsetArea() {
    CreateLock();
    LacLock lock;
    if (mb_isSetArea == 0) {
        Report(" UnsetArea() ER_NOT_SET_AREA. line : ", ER_NOT_SET_AREA, __LINE__);
        return ER_NOT_SET_AREA;
    }
    delete mp_lookAheadBuffer;
    delete mp_streamBuffer;
    mp_lookAheadBuffer = mp_streamBuffer = nullptr;
    mb_isSetArea = 0;
    return 0;
}

bool LookAheadCache::IsSetArea() { return mb_isSetArea != 0; }

void LookAheadCache::MovePointer(RingBuffer* ring, UInt32 which, const UInt8* address) {
    void* top = nullptr;
    UInt32 size = 0;
    ring->GetBuffer(&top, &size);
    const UInt8* current = which == 0 ? ring->GetReadPointer() : ring->GetWritePointer();
    UInt32 distance = address >= current ? static_cast<UInt32>(address - current)
                                         : static_cast<UInt32>(address + size - current);
    if (which == 0) ring->SetReadSize(distance);
    else ring->SetWriteSize(distance);
}

void LookAheadCache::ChangeReadFile(UInt32 handle, UInt64 offset) {
    mb_isCacheEnd = 0;
    void* topPointer = nullptr;
    UInt32 size = 0;
    mp_streamBuffer->GetBuffer(&topPointer, &size);
    UInt8* top = static_cast<UInt8*>(topPointer);
    UInt32 h = mp_streamBuffer->GetWriteOffset();
    UInt64 aligned = (UInt64{h} + m_readUnitSize - 1) / m_readUnitSize * m_readUnitSize;
    // The skipped bytes join the handed-out ones; they may not reach the oldest byte still
    // held by the reader, so a nearly full area keeps the position unaligned.
    if (aligned - h > mp_streamBuffer->GetRemainSize()) aligned = h;
    if (aligned >= size) aligned -= size;
    UInt8* to = top + aligned;
    MovePointer(mp_streamBuffer, 1, to);
    MovePointer(mp_lookAheadBuffer, 0, to);
    MovePointer(mp_lookAheadBuffer, 1, to);
    m_fileHandle = handle;
    m_readOffset = m_lookAheadOffset = offset;
}

UInt32 LookAheadCache::LookAhead(dfs_If* dfs, UInt32 handle) {
    UInt32 size = mp_streamBuffer->GetBufferSize();
    UInt32 free = size - mp_streamBuffer->GetUsedSize() - mp_lookAheadBuffer->GetUsedSize() - 1;
    UInt32 amount = free / m_readUnitSize * m_readUnitSize;
    if (amount == 0) return 0;
    BaseList segments(RING_BUFFER_LIST_NUM);
    mp_lookAheadBuffer->GetUsedList(mp_lookAheadBuffer->GetWritePointer(), amount, &segments);
    UInt32 rc = s_lacAccess->seek(dfs, handle, m_lookAheadOffset);
    if (rc != 0) {
        UInt32 code = TranslateDfsError(rc, ER_SEEK);
        Report(" LookAhead() dfs_If::Seek() Error. line : ", rc, __LINE__);
        lac_error_detail(" dfsErr : 0x", rc, " err : 0x", code);
        lac_log_code(code, __LINE__);
        return code;
    }
    for (UInt32 i = 0; i < segments.GetNum(); ++i) {
        void* p = nullptr;
        UInt32 length = 0;
        if (segments.Get(i, &p, &length) != 0) {
            Report(" LookAhead() ER_GET_READ_AREA_DATA. line : ", ER_GET_READ_AREA_DATA, __LINE__);
            return ER_GET_READ_AREA_DATA;
        }
        UInt32 count = 0;
        rc = s_lacAccess->read(dfs, handle, p, length, &count);
        if (rc == kDfsEndOfFile) {
            mb_isCacheEnd = 1;
            return 0;
        }
        if (rc != 0) {
            UInt32 code = TranslateDfsError(rc, ER_READ);
            Report(" LookAhead() dfs_If::Read() Error. line : ", rc, __LINE__);
            lac_error_detail(" dfsErr : 0x", rc, " err : 0x", code);
            lac_log_code(code, __LINE__);
            return code;
        }
        if (count > length) count = length;  // a client that claims more than it was given
        lac_debug_span(" dfs->Read() ; addr 0x", p, count);
        m_lookAheadOffset += count;
        mp_lookAheadBuffer->SetWriteSize(count);
        if (count < length) {
            // A short read is the end of the file: the next segment would not follow on.
            mb_isCacheEnd = 1;
            return 0;
        }
    }
    return 0;
}

UInt32 LookAheadCache::Read(dfs_If* dfs, UInt32 handle, UInt64 offset, UInt32 read_size, BaseList* list,
                            UInt32* out_size) {
    CreateLock();
    LacLock lock;
    if (mb_isSetArea == 0) {
        Report(" Read() ER_NOT_SET_AREA. line : ", ER_NOT_SET_AREA, __LINE__);
        return ER_NOT_SET_AREA;
    }
    if (list == nullptr || out_size == nullptr) return ER_GET_READ_AREA_DATA;
    if (mp_streamBuffer->GetRemainSize() < read_size) {
        Report(" Read() ER_BUFFER_FULL. line : ", ER_BUFFER_FULL, __LINE__);
        lac_error_detail(" mp_streamBuffer->GetRemainSize() : ", mp_streamBuffer->GetRemainSize(), " read_size : ",
                         read_size);
        return ER_BUFFER_FULL;
    }
    if (handle != m_fileHandle || offset != m_readOffset) ChangeReadFile(handle, offset);
    UInt32 held = mp_lookAheadBuffer->GetUsedSize();
    if (!(held > m_cacheUnderflow && held >= read_size) && mb_isCacheEnd == 0) {
        UInt32 rc = LookAhead(dfs, handle);
        if (rc != 0) return rc;
        held = mp_lookAheadBuffer->GetUsedSize();
        if (held < read_size && mb_isCacheEnd == 0) {
            Report(" Read() ER_BUFFER_FULL. line : ", ER_BUFFER_FULL, __LINE__);
            lac_error_detail(" mp_lookAheadBuffer->GetUsedSize() : ", held, " read_size : ", read_size);
            return ER_BUFFER_FULL;
        }
    }
    UInt32 n = read_size <= held ? read_size : held;
    list->Clear();
    UInt8* from = mp_lookAheadBuffer->GetReadPointer();
    if (n != 0) mp_lookAheadBuffer->GetUsedList(from, n, list);
    for (UInt32 i = 0; i < list->GetNum(); ++i) {
        void* p = nullptr;
        UInt32 length = 0;
        list->Get(i, &p, &length);
        lac_debug_span(" Read() addr 0x", p, length);
    }
    *out_size = n;
    mp_lookAheadBuffer->SetReadSize(n);
    mp_streamBuffer->SetWriteSize(n);
    m_readOffset += n;
    return 0;
}

UInt32 LookAheadCache::Free(BaseList* list) {
    CreateLock();
    LacLock lock;
    if (mb_isSetArea == 0) {
        Report(" Free() ER_NOT_SET_AREA. line : ", ER_NOT_SET_AREA, __LINE__);
        return ER_NOT_SET_AREA;
    }
    if (list == nullptr) return ER_GET_FREE_AREA_DATA;
    void* topPointer = nullptr;
    UInt32 size = 0;
    mp_streamBuffer->GetBuffer(&topPointer, &size);
    const UInt8* top = static_cast<const UInt8*>(topPointer);
    for (UInt32 i = 0; i < list->GetNum(); ++i) {
        void* p = nullptr;
        UInt32 length = 0;
        const UInt8* at = nullptr;
        if (list->Get(i, &p, &length) == 0) at = static_cast<const UInt8*>(p);
        if (at == nullptr || at < top || at >= top + size) {
            Report(" Free() ER_GET_FREE_AREA_DATA. line : ", ER_GET_FREE_AREA_DATA, __LINE__);
            return ER_GET_FREE_AREA_DATA;
        }
        const UInt8* f = mp_streamBuffer->GetReadPointer();
        UInt64 distance = (at >= f ? static_cast<UInt64>(at - f) : static_cast<UInt64>(at + size - f)) + length;
        // Only bytes handed out can be released.
        UInt32 handedOut = mp_streamBuffer->GetUsedSize();
        if (distance > handedOut) distance = handedOut;
        mp_streamBuffer->SetReadSize(static_cast<UInt32>(distance));
        lac_debug_span(" Free() : addr 0x", p, length);
    }
    return 0;
}

UInt32 LookAheadCache::GetRemainSize(UInt32* remain_size, UInt32* buffer_size) {
    CreateLock();
    LacLock lock;
    if (mb_isSetArea == 0) return ER_NOT_SET_AREA;
    if (remain_size != nullptr) *remain_size = mp_streamBuffer->GetRemainSize() / m_readUnitSize * m_readUnitSize;
    if (buffer_size != nullptr) *buffer_size = mp_streamBuffer->GetBufferSize();
    return 0;
}

UInt32 LookAheadCache::ClearReadFile() {
    CreateLock();
    LacLock lock;
    if (mb_isSetArea == 0) return ER_NOT_SET_AREA;
    ChangeReadFile(FILE_HANDLE_DEFAULT, 0);
    return 0;
}

void LookAheadCache::PrintInfo() {
    const MonCtrl& c = LookAheadCacheMcmd::m_monCmd;
    const char* separator = "-----------------------------------------------------------";
    c.PutStrLn(separator);
    lac_ring_info("   mp_lookAheadBuffer       : 0x", mp_lookAheadBuffer);
    c.PutStrLn(separator);
    lac_ring_info("   mp_streamBuffer          : 0x", mp_streamBuffer);
    c.PutStrLn(separator);
    c.PutStr("   mb_isSetArea             : 0x");
    c.PutHexLn(8, mb_isSetArea);
    c.PutStr("   mb_isCacheEnd            : 0x");
    c.PutHexLn(8, mb_isCacheEnd);
    c.PutStr("   m_fileHandle             : 0x");
    c.PutHexLn(8, m_fileHandle);
    c.PutStr("   m_readOffset             : 0x");
    c.PutHex(8, static_cast<UInt32>(m_readOffset >> 32));
    c.PutHexLn(8, static_cast<UInt32>(m_readOffset));
    c.PutStr("   m_lookAheadOffset        : 0x");
    c.PutHex(8, static_cast<UInt32>(m_lookAheadOffset >> 32));
    c.PutHexLn(8, static_cast<UInt32>(m_lookAheadOffset));
    c.PutStr("   m_readUnitSize           : 0x");
    c.PutHexLn(8, m_readUnitSize);
    c.PutStr("   m_cacheUnderflow         : 0x");
    c.PutHexLn(8, m_cacheUnderflow);
    c.PutStrLn(separator);
}

namespace {
int lac_info(long, char**) {
    LookAheadCacheMcmd::m_monCmd.PutStrLn("LACACHE INFO : ");
    LookAheadCache::PrintInfo();
    return 1;
}
}  // namespace

const MonCmdTbl LookAheadCacheMcmd::m_cmdSubTbl[2] = {{"INFO", lac_info, "INFO"}, {nullptr, nullptr, nullptr}};

void LookAheadCacheMcmd::Init() {
    LookAheadCache::CreateLock();
    MonLib::AddCmd("LACACHE", &LookAheadCacheMcmd::ExecCmd, "LACACHE");
    MonLib::AddFilterGroup("LACACHE", m_fltdesc);
    UInt8 level = 1;
    if (BackupLib::GetEepData(kLevelItem, 1, &level) != 0) level = 1;
    m_monErr.SetEnable((level & 0x1) != 0);
    m_monMsg.SetEnable((level & 0x2) != 0);
    m_monDbg.SetEnable((level & 0x4) != 0);
}

int LookAheadCacheMcmd::ExecCmd(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }
