// CacheDB: the cell buffer behind the stream cache. One memory area is cut into cells of
// whole cell units, each in exactly one of five queues: FREE (by address, neighbours
// merged), USED and NON CACHE USED (handed to a reader), REUSE (released, kept for a later
// hit, evicted from the LRU end) and LOCKED (preloaded stills, by descending pri). A cell
// that holds file data remembers its DFS client, file offset, name key and optionally the
// still's information. No lock of its own: the stream cache's lock covers every call.
#pragma once

#include "mpr/utils/mpr_types.h"

class dfs_If;

struct T_LTM {
    Int16 tz;  // minutes
    Int16 year;
    UInt8 month;
    UInt8 day;
    UInt8 hour;
    UInt8 minute;
    UInt8 second;
};

// What a reader knows of a still-image file besides its data.
struct T_STILL_INFO {
    UInt8 set;  // 1 when the three fields below are valid
    UInt32 fileSize;
    T_LTM modificationTime;
    UInt8 protect;
};

struct T_CELL_INFO {
    T_CELL_INFO* prev;
    T_CELL_INFO* next;
    UInt8* cellAddr;
    UInt32 cellSize;
    UInt8* dataAddr;
    UInt32 dataSize;
    UInt64 fileOffset;
    dfs_If* dfs;
    UInt32 key[6];
    UInt8 pri;
    UInt8 stillInfoFlag;
    UInt8 protect;
    UInt32 fileSize;
    T_LTM modificationTime;
    UInt8 queue;  // the queue holding the cell (CacheDB::Queue)
};

class CacheDB {
public:
    enum Queue : UInt8 { Q_FREE = 0, Q_USED = 1, Q_NON_CACHE = 2, Q_REUSE = 3, Q_LOCKED = 4, Q_NUM = 5 };
    enum Result : UInt32 {
        E_CELL_MAX = 0xC0000001, E_DIVIDE_POINT = 0xC0000002, E_REDUCE_SIZE = 0xC0000003, E_DATA_RANGE = 0xC0000005
    };
    static constexpr UInt32 kLogMain = 16;
    static constexpr UInt32 kLogSub = 192;

    struct Area {
        UInt8* top;
        UInt32 size;
        UInt32 topAlignment;
        UInt32 cellUnit;
    };

    CacheDB(UInt8* top, UInt32 size, UInt32 topAlignment, UInt32 cellUnit);
    ~CacheDB();
    CacheDB(const CacheDB&) = delete;
    CacheDB& operator=(const CacheDB&) = delete;

    // Drops everything: one FREE cell over the whole area.
    void Init(UInt8* top, UInt32 size, UInt32 topAlignment, UInt32 cellUnit);
    Area GetArea() const;
    // Key bytes from an 8-byte directory and a 16-byte file name (zero-padded fields).
    static void MakeKey(const char* dirName, const char* fileName, UInt32 key[6]);
    // The key back as "DIRNAME8/FILENAME16", zero bytes as blanks (26 bytes with the end).
    static void KeyText(const UInt32 key[6], char text[26]);

    // ---- allocation ----
    T_CELL_INFO* FindFreeFit(UInt32 len);
    T_CELL_INFO* GetFreeCell(UInt32 len);
    T_CELL_INFO* GetFreeCellForPreload(UInt32 len, UInt8 pri);
    UInt32 Divide(T_CELL_INFO* cell, UInt32 point);
    T_CELL_INFO* TakeFreeArea(UInt8* address, UInt32 len);
    UInt32 SetDataRange(T_CELL_INFO* cell, UInt8* address, UInt32 size);
    UInt32 ReduceUsed(T_CELL_INFO* cell, UInt32 size);
    void ShrinkToNonCache(T_CELL_INFO* cell, UInt32 size);
    T_CELL_INFO* CopyOut(T_CELL_INFO* cell, UInt32 len);

    // ---- queue transitions ----
    void FreeToUsed(T_CELL_INFO* cell, UInt64 offset, dfs_If* dfs, const UInt32 key[6], const T_STILL_INFO* still);
    void FreeToReuse(T_CELL_INFO* cell, UInt64 offset, dfs_If* dfs, const UInt32 key[6], const T_STILL_INFO* still);
    void FreeToLocked(T_CELL_INFO* cell, UInt64 offset, dfs_If* dfs, const UInt32 key[6], const T_STILL_INFO* still,
                      UInt8 pri);
    void ReuseToUsed(T_CELL_INFO* cell);
    void UsedToNonCache(T_CELL_INFO* cell);
    void UsedToReuse(T_CELL_INFO* cell);
    void ReuseToLocked(T_CELL_INFO* cell, UInt8 pri);
    void LockedToReuse(T_CELL_INFO* cell);
    void UnlockAll();
    void UsedToFree(T_CELL_INFO* cell);
    void ReuseToFree(T_CELL_INFO* cell);
    void LockedToFree(T_CELL_INFO* cell);

    // ---- invalidation ----
    void FreeReuseRange(const UInt8* address, UInt32 len);
    void FreeRange(const UInt8* address, UInt32 len);
    void FreeReuseFile(const dfs_If* dfs, const UInt32 key[6]);
    void FreeReuseDfs(const dfs_If* dfs);

    // ---- look-ups ----
    T_CELL_INFO* FindReuse(UInt64 offset, const dfs_If* dfs, const UInt32 key[6], UInt32 size);
    T_CELL_INFO* FindLocked(UInt8 pri, UInt64 offset, const dfs_If* dfs, const UInt32 key[6], UInt32 size);
    T_CELL_INFO* FindUsedByArea(const UInt8* address, UInt32 size);
    T_CELL_INFO* FindNonCacheByArea(const UInt8* address, UInt32 size);
    T_CELL_INFO* FindReuseStill(const dfs_If* dfs, const UInt32 key[6]);
    T_CELL_INFO* FindLockedStill(const dfs_If* dfs, const UInt32 key[6]);
    bool IsReuseWholeFile(const dfs_If* dfs, const UInt32 key[6]);
    bool IsLockedWholeFile(const dfs_If* dfs, const UInt32 key[6]);
    T_CELL_INFO* FindReuseFileStart(const dfs_If* dfs, const UInt32 key[6]);

    // ---- diagnostics ----
    // 0 when every counter matches its queue, else 1 (after printing and logging).
    UInt32 CheckSizes();
    void PrintQueueSize();
    void PrintQueues();
    void PrintTable(UInt32 start, UInt32 count);
    // A diagnostic: one fixed operation on the buffer chosen by n (1 divide the first free
    // cell, 2 search a free cell, 3 move a free cell through USED to REUSE with the sample
    // entry, 4 store the sample entry one unit after the top, 5 look the sample entry up);
    // any other n does nothing.
    void Test(UInt32 n);

    UInt32 GetFreeSize() const { return m_freeSize; }
    UInt32 GetReuseSize() const { return m_reuseSize; }
    UInt32 GetUsedSize() const { return m_usedSize; }
    UInt32 GetLockedSize() const { return m_lockedSize; }
    UInt32 GetBufferSize() const { return m_bufferSize; }
    UInt32 GetCellCount() const { return m_cellCount; }
    // Walks a queue from its LRU (TOP) end: the i-th cell, or null.
    T_CELL_INFO* QueueAt(UInt32 queue, UInt32 i);
    UInt32 QueueCount(UInt32 queue);
    T_CELL_INFO* Record(UInt32 index) { return index < m_cellCount ? &mp_cellInfoTable[index] : nullptr; }

private:
    T_CELL_INFO* Head(UInt32 q) { return &m_sentinel[2 * q]; }
    T_CELL_INFO* Tail(UInt32 q) { return &m_sentinel[2 * q + 1]; }
    static bool IsSentinel(const T_CELL_INFO* c) { return c->key[0] == 0xFFFFFFFFu && c->queue == 0xFF; }
    UInt32* Counter(UInt32 q);
    T_CELL_INFO* NewRecord();
    void Unlink(T_CELL_INFO* cell);
    void InsertBefore(T_CELL_INFO* where, T_CELL_INFO* cell);
    void InsertAfter(T_CELL_INFO* where, T_CELL_INFO* cell);
    void PushMru(UInt32 q, T_CELL_INFO* cell);
    void InsertLocked(T_CELL_INFO* cell);
    void Move(T_CELL_INFO* cell, UInt32 to);
    void ToFree(T_CELL_INFO* cell);
    void SetFileData(T_CELL_INFO* cell, UInt64 offset, dfs_If* dfs, const UInt32 key[6], const T_STILL_INFO* still,
                     bool fileSizeWithoutStill);
    void Release(T_CELL_INFO* record);
    T_CELL_INFO* Find(UInt32 q, bool mruFirst, UInt64 offset, const dfs_If* dfs, const UInt32 key[6], UInt32 size,
                      bool byPri, UInt8 pri);
    T_CELL_INFO* FindByArea(UInt32 q, const UInt8* address, UInt32 size);
    T_CELL_INFO* FindStill(UInt32 q, const dfs_If* dfs, const UInt32 key[6]);
    bool IsWholeFile(UInt32 q, const dfs_If* dfs, const UInt32 key[6]);
    void FreeMatching(UInt32 q, const UInt8* address, UInt32 len, const dfs_If* dfs, const UInt32* key, int how);
    void PrintCell(const T_CELL_INFO* cell);
    void PrintLink(const T_CELL_INFO* link, bool next);
    static void Log(UInt32 error, UInt32 function, UInt32 detail, UInt32 value);

    T_CELL_INFO* mp_cellInfoTable;
    UInt32 m_topAlignment;
    UInt32 m_cellUnit;
    UInt32 m_cellCount;
    UInt8* mp_top;
    UInt32 m_bufferSize;
    T_CELL_INFO m_sentinel[2 * Q_NUM];
    UInt32 m_slotCursor;
    UInt32 m_freeSize;
    UInt32 m_reuseSize;
    UInt32 m_usedSize;
    UInt32 m_lockedSize;
};
