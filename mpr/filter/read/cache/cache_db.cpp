#include "mpr/filter/read/cache/cache_db.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/read/cache/stream_cache_mon.h"
#include "mpr/utils/byte_order.h"
#include "mpr/utils/mpr_log.h"

namespace {

T_CELL_INFO* const kEndLink = reinterpret_cast<T_CELL_INFO*>(UINTPTR_MAX);
UInt8* const kEndAddress = reinterpret_cast<UInt8*>(UINTPTR_MAX);
constexpr UInt32 kCdbErr = StreamCacheMon::CH_ERR;
constexpr UInt32 kCdbDbg = StreamCacheMon::CH_DEBUG;

UInt32 round_up(UInt32 value, UInt32 unit) { return (value + unit - 1) / unit * unit; }

UInt32 addr32(const void* p) { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)); }

void err_line(const char* text) {
    StreamCacheMon::Tag(kCdbErr);
    StreamCacheMon::StrLn(kCdbErr, text);
}

void err_hex(const char* text, UInt32 value) { StreamCacheMon::LineHex(kCdbErr, text, 8, value); }

bool key_equal(const UInt32 a[6], const UInt32 b[6]) {
    for (int i = 0; i < 6; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

CacheDB::CacheDB(UInt8* top, UInt32 size, UInt32 topAlignment, UInt32 cellUnit)
    : mp_cellInfoTable(nullptr), m_topAlignment(0), m_cellUnit(1), m_cellCount(0), mp_top(nullptr), m_bufferSize(0),
      m_sentinel(), m_slotCursor(0), m_freeSize(0), m_reuseSize(0), m_usedSize(0), m_lockedSize(0) {
    Init(top, size, topAlignment, cellUnit);
}

CacheDB::~CacheDB() { delete[] mp_cellInfoTable; }

void CacheDB::Init(UInt8* top, UInt32 size, UInt32 topAlignment, UInt32 cellUnit) {
    if (cellUnit == 0) cellUnit = 1;
    UInt32 count = size / cellUnit;
    if (mp_cellInfoTable != nullptr && count != m_cellCount) {
        delete[] mp_cellInfoTable;
        mp_cellInfoTable = nullptr;
    }
    if (mp_cellInfoTable == nullptr && count != 0) mp_cellInfoTable = new T_CELL_INFO[count];
    m_cellCount = count;
    m_topAlignment = topAlignment;
    m_cellUnit = cellUnit;
    mp_top = top;
    m_bufferSize = count != 0 ? size : 0;
    for (UInt32 i = 0; i < count; ++i) mp_cellInfoTable[i] = T_CELL_INFO{};
    for (UInt32 q = 0; q < Q_NUM; ++q) {
        T_CELL_INFO* h = Head(q);
        T_CELL_INFO* t = Tail(q);
        *h = T_CELL_INFO{};
        *t = T_CELL_INFO{};
        h->key[0] = t->key[0] = 0xFFFFFFFFu;
        h->queue = t->queue = 0xFF;
        h->prev = kEndLink;
        h->next = t;
        t->prev = h;
        t->next = kEndLink;
    }
    Tail(Q_FREE)->cellAddr = Tail(Q_FREE)->dataAddr = kEndAddress;
    m_slotCursor = 0;
    m_freeSize = m_reuseSize = m_usedSize = m_lockedSize = 0;
    if (count != 0) {
        T_CELL_INFO* c = &mp_cellInfoTable[0];
        c->cellAddr = c->dataAddr = top;
        c->cellSize = c->dataSize = size;
        c->queue = Q_FREE;
        InsertBefore(Tail(Q_FREE), c);
        m_freeSize = size;
    }
    StreamCacheMon::LineHex(kCdbDbg, "sizeof(T_CELL_INFO) : ", 8, sizeof(T_CELL_INFO));
    StreamCacheMon::LineHex(kCdbDbg, "sizeof(T_LTM) : ", 8, sizeof(T_LTM));
    StreamCacheMon::LineHex(kCdbDbg, "mp_cellInfoTable Addr : ", 8, addr32(mp_cellInfoTable));
}

CacheDB::Area CacheDB::GetArea() const { return Area{mp_top, m_bufferSize, m_topAlignment, m_cellUnit}; }

void CacheDB::MakeKey(const char* dirName, const char* fileName, UInt32 key[6]) {
    UInt8 d[8] = {};
    UInt8 f[16] = {};
    // Up to the first zero: a zero-padded field gives the same key, and a shorter text is
    // not read past its end.
    if (dirName != nullptr) std::memcpy(d, dirName, strnlen(dirName, 8));
    if (fileName != nullptr) std::memcpy(f, fileName, strnlen(fileName, 16));
    auto word = [](const UInt8* p) { return ByteOrder_ReadBE32(p); };
    key[0] = word(f + 4);
    key[1] = word(d + 0);
    key[2] = word(f + 8);
    key[3] = word(f + 0);
    key[4] = word(d + 4);
    key[5] = word(f + 12);
}

void CacheDB::KeyText(const UInt32 key[6], char text[26]) {
    UInt8 d[8];
    UInt8 f[16];
    auto unword = [](UInt32 w, UInt8* p) {
        p[0] = UInt8(w >> 24);
        p[1] = UInt8(w >> 16);
        p[2] = UInt8(w >> 8);
        p[3] = UInt8(w);
    };
    unword(key[0], f + 4);
    unword(key[1], d + 0);
    unword(key[2], f + 8);
    unword(key[3], f + 0);
    unword(key[4], d + 4);
    unword(key[5], f + 12);
    for (int i = 0; i < 8; ++i) text[i] = d[i] == 0 ? ' ' : static_cast<char>(d[i]);
    text[8] = '/';
    for (int i = 0; i < 16; ++i) text[9 + i] = f[i] == 0 ? ' ' : static_cast<char>(f[i]);
    text[25] = '\0';
}

// ---- links and counters ---------------------------------------------------------------------

UInt32* CacheDB::Counter(UInt32 q) {
    switch (q) {
        case Q_FREE: return &m_freeSize;
        case Q_USED:
        case Q_NON_CACHE: return &m_usedSize;
        case Q_REUSE: return &m_reuseSize;
        default: return &m_lockedSize;
    }
}

T_CELL_INFO* CacheDB::NewRecord() {
    UInt32 next = m_slotCursor + 1;
    UInt32 found = m_cellCount;
    if (next < m_cellCount && mp_cellInfoTable[next].prev == nullptr) {
        found = next;
    } else {
        for (UInt32 i = 0; i < m_cellCount; ++i) {
            if (mp_cellInfoTable[i].prev == nullptr) {
                found = i;
                break;
            }
        }
    }
    if (found == m_cellCount) return nullptr;
    m_slotCursor = found;
    T_CELL_INFO* r = &mp_cellInfoTable[found];
    *r = T_CELL_INFO{};
    return r;
}

void CacheDB::Release(T_CELL_INFO* record) { *record = T_CELL_INFO{}; }

void CacheDB::Unlink(T_CELL_INFO* cell) {
    cell->prev->next = cell->next;
    cell->next->prev = cell->prev;
    cell->prev = cell->next = nullptr;
}

void CacheDB::InsertBefore(T_CELL_INFO* where, T_CELL_INFO* cell) {
    cell->prev = where->prev;
    cell->next = where;
    where->prev->next = cell;
    where->prev = cell;
}

void CacheDB::InsertAfter(T_CELL_INFO* where, T_CELL_INFO* cell) { InsertBefore(where->next, cell); }

void CacheDB::PushMru(UInt32 q, T_CELL_INFO* cell) {
    cell->queue = static_cast<UInt8>(q);
    InsertBefore(Tail(q), cell);
}

void CacheDB::InsertLocked(T_CELL_INFO* cell) {
    T_CELL_INFO* at = Head(Q_LOCKED)->next;
    while (!IsSentinel(at) && at->pri > cell->pri) at = at->next;
    cell->queue = Q_LOCKED;
    InsertBefore(at, cell);
}

void CacheDB::Move(T_CELL_INFO* cell, UInt32 to) {
    if (to == Q_FREE) {
        ToFree(cell);
        return;
    }
    *Counter(cell->queue) -= cell->cellSize;
    Unlink(cell);
    *Counter(to) += cell->cellSize;
    if (to == Q_LOCKED)
        InsertLocked(cell);
    else
        PushMru(to, cell);
}

void CacheDB::ToFree(T_CELL_INFO* cell) {
    *Counter(cell->queue) -= cell->cellSize;
    Unlink(cell);
    m_freeSize += cell->cellSize;
    cell->dataAddr = cell->cellAddr;
    cell->dataSize = cell->cellSize;
    cell->stillInfoFlag = 0;
    cell->pri = 0;
    cell->queue = Q_FREE;
    T_CELL_INFO* at = Head(Q_FREE)->next;
    while (at->cellAddr < cell->cellAddr) at = at->next;  // the tail's address ends the walk
    InsertBefore(at, cell);
    T_CELL_INFO* prev = cell->prev;
    if (prev != Head(Q_FREE) && prev->cellAddr + prev->cellSize == cell->cellAddr) {
        prev->cellSize += cell->cellSize;
        prev->dataSize = prev->cellSize;
        Unlink(cell);
        Release(cell);
        cell = prev;
    }
    T_CELL_INFO* next = cell->next;
    if (next != Tail(Q_FREE) && cell->cellAddr + cell->cellSize == next->cellAddr) {
        next->cellAddr = next->dataAddr = cell->cellAddr;
        next->cellSize += cell->cellSize;
        next->dataSize = next->cellSize;
        Unlink(cell);
        Release(cell);
    }
}

void CacheDB::Log(UInt32 error, UInt32 function, UInt32 detail, UInt32 value) {
    if (value == 0) return;
    log::Put(0x10, kLogMain, kLogSub, 0xF000u | error, (function << 8) | detail, value);
}

// ---- allocation -------------------------------------------------------------------------------

T_CELL_INFO* CacheDB::FindFreeFit(UInt32 len) {
    for (T_CELL_INFO* c = Head(Q_FREE)->next; !IsSentinel(c); c = c->next)
        if (c->cellSize >= len) return c;
    return nullptr;
}

T_CELL_INFO* CacheDB::GetFreeCell(UInt32 len) {
    T_CELL_INFO* c = FindFreeFit(len);
    while (c == nullptr) {
        T_CELL_INFO* lru = Head(Q_REUSE)->next;
        if (IsSentinel(lru)) return nullptr;
        ReuseToFree(lru);
        c = FindFreeFit(len);
    }
    return c;
}

T_CELL_INFO* CacheDB::GetFreeCellForPreload(UInt32 len, UInt8 pri) {
    T_CELL_INFO* c = GetFreeCell(len);
    while (c == nullptr) {
        T_CELL_INFO* lru = Head(Q_LOCKED)->next;
        if (IsSentinel(lru) || lru->pri <= pri) return nullptr;
        LockedToFree(lru);
        c = FindFreeFit(len);
    }
    return c;
}

UInt32 CacheDB::Divide(T_CELL_INFO* cell, UInt32 point) {
    if (point == 0 || point >= cell->cellSize) {
        StreamCacheMon::LineHex(kCdbErr, "Divide Point Error :", 8, point);
        Log(point == 0 ? 12 : 13, 5, 0, point);
        return E_DIVIDE_POINT;
    }
    UInt32 e = round_up(point, m_cellUnit);
    if (e >= cell->cellSize) {
        cell->dataSize = point;
        return 0;
    }
    T_CELL_INFO* r = NewRecord();
    if (r == nullptr) {
        err_line("CELL MAX");
        Log(16, 5, 37, 0xFFFFFFFFu);
        return E_CELL_MAX;
    }
    r->cellAddr = r->dataAddr = cell->cellAddr + e;
    r->cellSize = r->dataSize = cell->cellSize - e;
    r->pri = cell->pri;
    r->queue = cell->queue;
    InsertAfter(cell, r);
    cell->cellSize = e;
    cell->dataSize = point;
    return 0;
}

T_CELL_INFO* CacheDB::TakeFreeArea(UInt8* address, UInt32 len) {
    if (address < mp_top || address >= mp_top + m_bufferSize || len == 0 ||
        len > static_cast<UInt32>(mp_top + m_bufferSize - address)) {
        err_line("NOT FOUND FREECELL (TOP)");
        Log(18, 42, 0, addr32(address));
        return nullptr;
    }
    UInt32 rel = static_cast<UInt32>(address - mp_top);
    UInt8* p = mp_top + rel / m_cellUnit * m_cellUnit;
    UInt32 c = round_up(len + rel % m_cellUnit, m_cellUnit);
    T_CELL_INFO* first = Head(Q_FREE)->next;
    if (IsSentinel(first) || p < first->cellAddr) {
        err_line("NOT FOUND FREECELL (TOP)");
        Log(18, 42, 0, addr32(address));
        return nullptr;
    }
    T_CELL_INFO* cell = first;
    while (!IsSentinel(cell) && cell->cellAddr + cell->cellSize <= p) cell = cell->next;
    if (IsSentinel(cell)) {
        err_line("NOT FOUND FREECELL (BOTTOM)");
        return nullptr;
    }
    // The free cell must cover the whole carved range, not only start before its end.
    if (cell->cellAddr > p || static_cast<UInt32>(cell->cellAddr + cell->cellSize - p) < c) {
        err_line("FREECELL SIZE IS SMALL");
        Log(20, 42, 0, cell->dataSize);
        return nullptr;
    }
    if (p != cell->cellAddr) {
        UInt32 rc = Divide(cell, static_cast<UInt32>(p - cell->cellAddr));
        if (rc != 0) {
            err_line("DIVIDE ERROR (NotEqual Address)");
            Log(21, 42, 5, rc);
            return nullptr;
        }
        cell->dataSize = cell->cellSize;
        cell = cell->next;
    }
    if (cell->cellSize != c) {
        UInt32 rc = Divide(cell, c);
        if (rc != 0) {
            // Merge the piece back with the free cell before it.
            T_CELL_INFO* prev = cell->prev;
            if (prev != Head(Q_FREE) && prev->cellAddr + prev->cellSize == cell->cellAddr) {
                prev->cellSize += cell->cellSize;
                prev->dataSize = prev->cellSize;
                Unlink(cell);
                Release(cell);
            }
            err_line("DIVIDE ERROR (NotEqual Size)");
            Log(22, 42, 5, rc);
            return nullptr;
        }
        if (!IsSentinel(cell->next)) cell->next->dataSize = cell->next->cellSize;
    }
    cell->dataAddr = address;
    cell->dataSize = len;
    return cell;
}

UInt32 CacheDB::SetDataRange(T_CELL_INFO* cell, UInt8* address, UInt32 size) {
    if (address < cell->cellAddr) {
        StreamCacheMon::LineHex(kCdbErr, "Data Range Error (addr) : ", 8, addr32(address));
        Log(24, 36, 0, addr32(address));
        return E_DATA_RANGE;
    }
    if (size > cell->cellSize || static_cast<UInt32>(address - cell->cellAddr) > cell->cellSize - size) {
        StreamCacheMon::LineHex(kCdbErr, "Data Range Error (size) : ", 8, size);
        Log(25, 36, 0, size);
        return E_DATA_RANGE;
    }
    cell->dataAddr = address;
    cell->dataSize = size;
    return 0;
}

UInt32 CacheDB::ReduceUsed(T_CELL_INFO* cell, UInt32 size) {
    if (size == 0 || size >= cell->dataSize) {
        StreamCacheMon::LineHex(kCdbErr, "Reduce Size Error :", 8, size);
        Log(size == 0 ? 14 : 15, 43, 0, size);
        return E_REDUCE_SIZE;
    }
    UInt32 e = round_up(size + static_cast<UInt32>(cell->dataAddr - cell->cellAddr), m_cellUnit);
    if (e >= cell->cellSize) {
        cell->dataSize = size;
        return 0;
    }
    T_CELL_INFO* r = NewRecord();
    if (r == nullptr) {
        err_line("CELL MAX");
        Log(17, 43, 37, 0xFFFFFFFFu);
        return E_CELL_MAX;
    }
    r->cellAddr = r->dataAddr = cell->cellAddr + e;
    r->cellSize = r->dataSize = cell->cellSize - e;
    r->queue = cell->queue;
    InsertAfter(cell, r);
    cell->cellSize = e;
    cell->dataSize = size;
    UsedToFree(r);
    return 0;
}

void CacheDB::ShrinkToNonCache(T_CELL_INFO* cell, UInt32 size) {
    if (size != 0 && size <= cell->dataSize)
        cell->dataSize = size;
    else
        Log(23, 7, 0, size);
    Move(cell, Q_NON_CACHE);
}

T_CELL_INFO* CacheDB::CopyOut(T_CELL_INFO* cell, UInt32 len) {
    ReuseToUsed(cell);
    T_CELL_INFO* fresh = GetFreeCell(len);
    if (fresh != nullptr) {
        if (fresh->dataSize > len) {
            UInt32 rc = Divide(fresh, len);
            if (rc != 0) {
                UsedToReuse(cell);
                err_line("CELL MAX");
                Log(9, 9, 5, rc);
                return nullptr;
            }
        }
        std::memcpy(fresh->dataAddr, cell->dataAddr, len);
        T_STILL_INFO still{cell->stillInfoFlag, cell->fileSize, cell->modificationTime, cell->protect};
        FreeToUsed(fresh, cell->fileOffset, cell->dfs, cell->key, &still);
        UsedToReuse(cell);
        return fresh;
    }
    UInt32 rc = ReduceUsed(cell, len);
    if (rc != 0) {
        UsedToReuse(cell);
        err_line("CELL MAX");
        Log(8, 9, 43, rc);
        return nullptr;
    }
    return cell;
}

// ---- queue transitions ------------------------------------------------------------------------

void CacheDB::SetFileData(T_CELL_INFO* cell, UInt64 offset, dfs_If* dfs, const UInt32 key[6],
                          const T_STILL_INFO* still, bool fileSizeWithoutStill) {
    cell->fileOffset = offset;
    cell->dfs = dfs;
    std::memcpy(cell->key, key, sizeof cell->key);
    cell->pri = 0;
    bool set = still != nullptr && still->set != 0;
    cell->fileSize = still != nullptr && (set || fileSizeWithoutStill) ? still->fileSize : 0;
    cell->stillInfoFlag = set ? 1 : 0;
    cell->modificationTime = set ? still->modificationTime : T_LTM{};
    cell->protect = set ? still->protect : 0;
}

void CacheDB::FreeToUsed(T_CELL_INFO* cell, UInt64 offset, dfs_If* dfs, const UInt32 key[6],
                         const T_STILL_INFO* still) {
    SetFileData(cell, offset, dfs, key, still, true);
    Move(cell, Q_USED);
}

void CacheDB::FreeToReuse(T_CELL_INFO* cell, UInt64 offset, dfs_If* dfs, const UInt32 key[6],
                          const T_STILL_INFO* still) {
    SetFileData(cell, offset, dfs, key, still, false);
    Move(cell, Q_REUSE);
}

void CacheDB::FreeToLocked(T_CELL_INFO* cell, UInt64 offset, dfs_If* dfs, const UInt32 key[6],
                           const T_STILL_INFO* still, UInt8 pri) {
    SetFileData(cell, offset, dfs, key, still, true);
    cell->stillInfoFlag = 1;
    cell->pri = pri;
    Move(cell, Q_LOCKED);
}

void CacheDB::ReuseToUsed(T_CELL_INFO* cell) { Move(cell, Q_USED); }
void CacheDB::UsedToNonCache(T_CELL_INFO* cell) { Move(cell, Q_NON_CACHE); }
void CacheDB::UsedToReuse(T_CELL_INFO* cell) { Move(cell, Q_REUSE); }

void CacheDB::ReuseToLocked(T_CELL_INFO* cell, UInt8 pri) {
    cell->pri = pri;
    Move(cell, Q_LOCKED);
}

void CacheDB::LockedToReuse(T_CELL_INFO* cell) {
    cell->pri = 0;
    Move(cell, Q_REUSE);
}

void CacheDB::UnlockAll() {
    while (!IsSentinel(Head(Q_LOCKED)->next)) LockedToReuse(Head(Q_LOCKED)->next);
}

void CacheDB::UsedToFree(T_CELL_INFO* cell) { ToFree(cell); }
void CacheDB::ReuseToFree(T_CELL_INFO* cell) { ToFree(cell); }
void CacheDB::LockedToFree(T_CELL_INFO* cell) { ToFree(cell); }

// ---- invalidation -----------------------------------------------------------------------------

// how: 0 range overlap, 1 key and client, 2 client only.
void CacheDB::FreeMatching(UInt32 q, const UInt8* address, UInt32 len, const dfs_If* dfs, const UInt32* key,
                           int how) {
    T_CELL_INFO* c = Head(q)->next;
    while (!IsSentinel(c)) {
        T_CELL_INFO* next = c->next;
        bool match = false;
        if (how == 0)
            match = c->cellAddr < address + len && address < c->cellAddr + c->cellSize;
        else if (how == 1)
            match = c->dfs == dfs && key_equal(c->key, key);
        else
            match = c->dfs == dfs;
        if (match) ToFree(c);
        c = next;
    }
}

void CacheDB::FreeReuseRange(const UInt8* address, UInt32 len) { FreeMatching(Q_REUSE, address, len, nullptr, nullptr, 0); }

void CacheDB::FreeRange(const UInt8* address, UInt32 len) {
    for (UInt32 q : {Q_REUSE, Q_USED, Q_NON_CACHE, Q_LOCKED}) FreeMatching(q, address, len, nullptr, nullptr, 0);
}

void CacheDB::FreeReuseFile(const dfs_If* dfs, const UInt32 key[6]) { FreeMatching(Q_REUSE, nullptr, 0, dfs, key, 1); }

void CacheDB::FreeReuseDfs(const dfs_If* dfs) { FreeMatching(Q_REUSE, nullptr, 0, dfs, nullptr, 2); }

// ---- look-ups ---------------------------------------------------------------------------------

T_CELL_INFO* CacheDB::Find(UInt32 q, bool mruFirst, UInt64 offset, const dfs_If* dfs, const UInt32 key[6],
                           UInt32 size, bool byPri, UInt8 pri) {
    T_CELL_INFO* larger = nullptr;
    for (T_CELL_INFO* c = mruFirst ? Tail(q)->prev : Head(q)->next; !IsSentinel(c); c = mruFirst ? c->prev : c->next) {
        if (byPri) {
            if (c->pri > pri) break;
            if (c->pri != pri) continue;
        }
        if (c->fileOffset != offset || c->dfs != dfs || !key_equal(c->key, key)) continue;
        if (c->dataSize == size) return c;
        if (c->dataSize > size) larger = c;
    }
    return larger;
}

T_CELL_INFO* CacheDB::FindReuse(UInt64 offset, const dfs_If* dfs, const UInt32 key[6], UInt32 size) {
    return Find(Q_REUSE, false, offset, dfs, key, size, false, 0);
}

T_CELL_INFO* CacheDB::FindLocked(UInt8 pri, UInt64 offset, const dfs_If* dfs, const UInt32 key[6], UInt32 size) {
    return Find(Q_LOCKED, true, offset, dfs, key, size, true, pri);
}

T_CELL_INFO* CacheDB::FindByArea(UInt32 q, const UInt8* address, UInt32 size) {
    for (T_CELL_INFO* c = Head(q)->next; !IsSentinel(c); c = c->next)
        if (c->dataAddr == address) return c->dataSize == size ? c : nullptr;
    return nullptr;
}

T_CELL_INFO* CacheDB::FindUsedByArea(const UInt8* address, UInt32 size) { return FindByArea(Q_USED, address, size); }

T_CELL_INFO* CacheDB::FindNonCacheByArea(const UInt8* address, UInt32 size) {
    return FindByArea(Q_NON_CACHE, address, size);
}

T_CELL_INFO* CacheDB::FindStill(UInt32 q, const dfs_If* dfs, const UInt32 key[6]) {
    for (T_CELL_INFO* c = Head(q)->next; !IsSentinel(c); c = c->next)
        if (c->dfs == dfs && c->stillInfoFlag == 1 && key_equal(c->key, key)) return c;
    return nullptr;
}

T_CELL_INFO* CacheDB::FindReuseStill(const dfs_If* dfs, const UInt32 key[6]) { return FindStill(Q_REUSE, dfs, key); }

T_CELL_INFO* CacheDB::FindLockedStill(const dfs_If* dfs, const UInt32 key[6]) { return FindStill(Q_LOCKED, dfs, key); }

bool CacheDB::IsWholeFile(UInt32 q, const dfs_If* dfs, const UInt32 key[6]) {
    for (T_CELL_INFO* c = Head(q)->next; !IsSentinel(c); c = c->next)
        if (c->fileOffset == 0 && c->dfs == dfs && c->stillInfoFlag == 1 && c->dataSize == c->fileSize &&
            key_equal(c->key, key))
            return true;
    return false;
}

bool CacheDB::IsReuseWholeFile(const dfs_If* dfs, const UInt32 key[6]) { return IsWholeFile(Q_REUSE, dfs, key); }

bool CacheDB::IsLockedWholeFile(const dfs_If* dfs, const UInt32 key[6]) { return IsWholeFile(Q_LOCKED, dfs, key); }

T_CELL_INFO* CacheDB::FindReuseFileStart(const dfs_If* dfs, const UInt32 key[6]) {
    T_CELL_INFO* best = nullptr;
    for (T_CELL_INFO* c = Head(Q_REUSE)->next; !IsSentinel(c); c = c->next)
        if (c->fileOffset == 0 && c->dfs == dfs && key_equal(c->key, key) &&
            (best == nullptr || c->dataSize > best->dataSize))
            best = c;
    return best;
}

T_CELL_INFO* CacheDB::QueueAt(UInt32 queue, UInt32 i) {
    if (queue >= Q_NUM) return nullptr;
    for (T_CELL_INFO* c = Head(queue)->next; !IsSentinel(c); c = c->next)
        if (i-- == 0) return c;
    return nullptr;
}

UInt32 CacheDB::QueueCount(UInt32 queue) {
    UInt32 n = 0;
    if (queue < Q_NUM)
        for (T_CELL_INFO* c = Head(queue)->next; !IsSentinel(c); c = c->next) ++n;
    return n;
}

// ---- diagnostics ------------------------------------------------------------------------------

UInt32 CacheDB::CheckSizes() {
    UInt32 sums[Q_NUM] = {};
    for (UInt32 q = 0; q < Q_NUM; ++q)
        for (T_CELL_INFO* c = Head(q)->next; !IsSentinel(c); c = c->next) sums[q] += c->cellSize;
    struct Check {
        const char* counterName;
        const char* sumName;
        UInt32 counter;
        UInt32 sum;
        UInt32 error;
        UInt32 function;
    };
    const Check checks[] = {
        {"m_freeSize", "freeSize", m_freeSize, sums[Q_FREE], 26, 47},
        {"m_usedSize", "usedSize", m_usedSize, sums[Q_USED] + sums[Q_NON_CACHE], 28, 48},
        {"m_reuseSize", "reuseSize", m_reuseSize, sums[Q_REUSE], 30, 49},
        {"m_lockedSize", "lockedSize", m_lockedSize, sums[Q_LOCKED], 32, 50},
        {"m_bufferSize", "bufferSize", m_bufferSize, m_freeSize + m_usedSize + m_reuseSize + m_lockedSize, 34, 51},
    };
    bool failed = false;
    for (const Check& k : checks) {
        if (k.counter == k.sum) continue;
        failed = true;
        err_line("###################################");
        StreamCacheMon::Tag(kCdbErr);
        StreamCacheMon::Str(kCdbErr, k.counterName);
        StreamCacheMon::Str(kCdbErr, " != ");
        StreamCacheMon::StrLn(kCdbErr, k.sumName);
        StreamCacheMon::Tag(kCdbErr);
        StreamCacheMon::Str(kCdbErr, k.counterName);
        StreamCacheMon::Str(kCdbErr, " : 0x");
        StreamCacheMon::Hex(kCdbErr, 8, k.counter);
        StreamCacheMon::CrLf(kCdbErr);
        StreamCacheMon::Tag(kCdbErr);
        StreamCacheMon::Str(kCdbErr, "  ");
        StreamCacheMon::Str(kCdbErr, k.sumName);
        StreamCacheMon::Str(kCdbErr, " : 0x");
        StreamCacheMon::Hex(kCdbErr, 8, k.sum);
        StreamCacheMon::CrLf(kCdbErr);
        err_line("###################################");
        Log(k.error, k.function, 0, k.counter);
        Log(k.error + 1, k.function, 0, k.sum);
    }
    if (!failed) return 0;
    PrintQueueSize();
    PrintQueues();
    Log(26, 46, 0, m_freeSize);
    Log(28, 46, 0, m_usedSize);
    Log(30, 46, 0, m_reuseSize);
    Log(32, 46, 0, m_lockedSize);
    Log(34, 46, 0, m_bufferSize);
    return 1;
}

void CacheDB::PrintQueueSize() {
    err_line("----- QUEUE SIZE -----");
    err_hex("TOP ADDR    : ", addr32(mp_top));
    err_hex("BUFFER SIZE : ", m_bufferSize);
    struct Row {
        const char* label;
        UInt32 value;
    };
    const Row rows[] = {{"FREE        : ", m_freeSize},
                        {"REUSE       : ", m_reuseSize},
                        {"USED        : ", m_usedSize},
                        {"LOCKED      : ", m_lockedSize},
                        {"AVAILABLE   : ", m_freeSize + m_reuseSize}};
    for (const Row& r : rows) {
        StreamCacheMon::Tag(kCdbErr);
        StreamCacheMon::Str(kCdbErr, r.label);
        StreamCacheMon::Hex(kCdbErr, 8, r.value);
        StreamCacheMon::Str(kCdbErr, "(");
        StreamCacheMon::Dec(kCdbErr, m_bufferSize != 0 ? static_cast<UInt32>(UInt64(r.value) * 100 / m_bufferSize) : 0);
        StreamCacheMon::StrLn(kCdbErr, "%)");
    }
}

void CacheDB::PrintCell(const T_CELL_INFO* c) {
    StreamCacheMon::Hex(kCdbErr, 8, addr32(c->dataAddr));
    StreamCacheMon::Str(kCdbErr, "-");
    StreamCacheMon::Hex(kCdbErr, 8, addr32(c->dataAddr + c->dataSize));
    StreamCacheMon::Str(kCdbErr, "(");
    StreamCacheMon::Hex(kCdbErr, 8, c->dataSize);
    StreamCacheMon::Str(kCdbErr, ") [");
    StreamCacheMon::Hex(kCdbErr, 8, addr32(c->cellAddr));
    StreamCacheMon::Str(kCdbErr, "-");
    StreamCacheMon::Hex(kCdbErr, 8, addr32(c->cellAddr + c->cellSize));
    StreamCacheMon::Str(kCdbErr, "(");
    StreamCacheMon::Hex(kCdbErr, 8, c->cellSize);
    StreamCacheMon::Str(kCdbErr, ")] ");
    StreamCacheMon::Hex(kCdbErr, 2, c->pri);
    StreamCacheMon::Str(kCdbErr, " ");
    StreamCacheMon::Dec(kCdbErr, c->stillInfoFlag);
    StreamCacheMon::Str(kCdbErr, " (");
    StreamCacheMon::Hex(kCdbErr, 8, c->fileSize);
    StreamCacheMon::Str(kCdbErr, ") ");
    StreamCacheMon::Ltm(kCdbErr, c->modificationTime);
    StreamCacheMon::Str(kCdbErr, " ");
    StreamCacheMon::Dec(kCdbErr, c->protect);
    StreamCacheMon::Str(kCdbErr, " [");
    StreamCacheMon::Hex(kCdbErr, 8, addr32(c->dfs));
    StreamCacheMon::Str(kCdbErr, ":");
    StreamCacheMon::Hex64(kCdbErr, 16, c->fileOffset);
    StreamCacheMon::Str(kCdbErr, "|");
    char text[26];
    KeyText(c->key, text);
    StreamCacheMon::Str(kCdbErr, text);
    StreamCacheMon::StrLn(kCdbErr, "]");
}

void CacheDB::PrintQueues() {
    static const char* const kTitles[] = {"----- FREE QUEUE -----", "----- USED QUEUE -----",
                                          "----- REUSE QUEUE -----", "----- NON CACHE USED QUEUE -----",
                                          "----- LOCKED QUEUE -----"};
    static const UInt32 kOrder[] = {Q_FREE, Q_USED, Q_REUSE, Q_NON_CACHE, Q_LOCKED};
    for (UInt32 i = 0; i < Q_NUM; ++i) {
        UInt32 q = kOrder[i];
        err_line(kTitles[i]);
        err_line(q == Q_FREE ? "[TOP]" : "[LRU]");
        for (T_CELL_INFO* c = Head(q)->next; !IsSentinel(c); c = c->next) {
            StreamCacheMon::Tag(kCdbErr);
            StreamCacheMon::Str(kCdbErr, " + ");
            PrintCell(c);
        }
        err_line(q == Q_FREE ? "[BOTTOM]" : "[MRU]");
    }
}

void CacheDB::PrintLink(const T_CELL_INFO* link, bool next) {
    static const char* const kLabels[Q_NUM][2] = {
        {"TOP", "BTM"}, {"uLR", "uMR"}, {"nLR", "nMR"}, {"rLR", "rMR"}, {"lLR", "lMR"}};
    for (UInt32 q = 0; q < Q_NUM; ++q) {
        if (link == Head(q) || link == Tail(q)) {
            StreamCacheMon::Str(kCdbErr, kLabels[q][next ? 1 : 0]);
            return;
        }
    }
    StreamCacheMon::Hex(kCdbErr, 3, static_cast<UInt32>(link - mp_cellInfoTable));
}

void CacheDB::PrintTable(UInt32 start, UInt32 count) {
    err_line("----- CELL TABLE -----");
    err_line(" no.   prv nxt addr             (dataSize) [cellAddr         (cellSize)] pri  (fileSize) "
             "modification_time             key[dfs:offset|dir/file]");
    UInt32 rows = 0;
    for (UInt32 i = start; i < m_cellCount && rows < count; ++i, ++rows) {
        const T_CELL_INFO* c = &mp_cellInfoTable[i];
        StreamCacheMon::Tag(kCdbErr);
        StreamCacheMon::Str(kCdbErr, "[");
        StreamCacheMon::Hex(kCdbErr, 4, i);
        StreamCacheMon::Str(kCdbErr, "] ");
        if (c->prev == nullptr) {
            StreamCacheMon::StrLn(kCdbErr, "--- ---");
        } else {
            PrintLink(c->prev, false);
            StreamCacheMon::Str(kCdbErr, " ");
            PrintLink(c->next, true);
            StreamCacheMon::Str(kCdbErr, " ");
            PrintCell(c);
        }
        if ((rows + 1) % 16 == 0) StreamCacheMon::Pause(kCdbErr);
    }
}

// ---- the diagnostic test ----------------------------------------------------------------------

void CacheDB::Test(UInt32 n) {
    StreamCacheMon::Tag(kCdbErr);
    StreamCacheMon::Str(kCdbErr, "############### CACHE TEST ");
    StreamCacheMon::Dec(kCdbErr, n);
    StreamCacheMon::StrLn(kCdbErr, " ###############");
    // The sample entry belongs to a client of its own: a key owner, never mounted.
    static dfs_If* s_testDfs = nullptr;
    if (s_testDfs == nullptr) s_testDfs = new dfs_If("/dev/hda", -1, 100);
    UInt32 key[6];
    MakeKey("DCIM\0\0\0\0", "TEST0001.JPG\0\0\0\0", key);
    auto show = [&](T_CELL_INFO* c) {
        if (c == nullptr) {
            err_line("*** NOT FOUND ***");
            return;
        }
        StreamCacheMon::Tag(kCdbErr);
        StreamCacheMon::Str(kCdbErr, " *** ");
        StreamCacheMon::Hex(kCdbErr, 8, addr32(c->dataAddr));
        StreamCacheMon::Str(kCdbErr, "-");
        StreamCacheMon::Hex(kCdbErr, 8, addr32(c->dataAddr + c->dataSize));
        StreamCacheMon::Str(kCdbErr, "(");
        StreamCacheMon::Hex(kCdbErr, 8, c->dataSize);
        StreamCacheMon::Str(kCdbErr, ") [");
        StreamCacheMon::Hex64(kCdbErr, 16, c->fileOffset);
        StreamCacheMon::Str(kCdbErr, ":");
        char text[26];
        KeyText(c->key, text);
        StreamCacheMon::Str(kCdbErr, text);
        StreamCacheMon::StrLn(kCdbErr, "]");
    };
    T_CELL_INFO* first = Head(Q_FREE)->next;
    if (IsSentinel(first)) first = nullptr;
    switch (n) {
        case 1:  // a divide three and a half units into the first free cell
            // Both parts stay free: a free cell's data must span it, or a later read that
            // fills the first part whole could never be handed back.
            if (first != nullptr && Divide(first, m_cellUnit * 3 + m_cellUnit / 2) == 0)
                first->dataSize = first->cellSize;
            break;
        case 2:
            show(GetFreeCell(2 * m_cellUnit));
            break;
        case 3: {
            T_CELL_INFO* c = GetFreeCell(m_cellUnit);
            if (c != nullptr && c->cellSize > m_cellUnit && Divide(c, m_cellUnit) != 0) c = nullptr;
            if (c != nullptr) {
                FreeToUsed(c, 0, s_testDfs, key, nullptr);
                UsedToReuse(c);
            }
            show(c);
            break;
        }
        case 4: {
            T_CELL_INFO* c = TakeFreeArea(mp_top + m_cellUnit, m_cellUnit);
            if (c != nullptr) FreeToReuse(c, m_cellUnit, s_testDfs, key, nullptr);
            show(c);
            break;
        }
        case 5:
            show(FindReuse(0, s_testDfs, key, m_cellUnit));
            break;
        default:
            break;
    }
}
