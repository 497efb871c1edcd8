// StreamCache: the movie readers' read cache over the stream buffer area. A read puts file
// data straight into a cell of the area through the reader's dfs_If client and hands out
// its address; when the reader frees it the cell stays cached, so a later read of the same
// file, offset and size is served from memory with the file position moved on as if read.
// No thread of its own: every operation runs in its caller's thread under the cache lock,
// which a read drops around its file input. Still-image preloading (LOCKED cells by
// priority) and the cached still information live here too.
#pragma once

#include "mpr/filter/read/cache/cache_db.h"
#include "mpr/filter/read/cache/preload_info_list.h"
#include "mpr/utils/mpr_types.h"

class BaseList;
class MprUtil_Lock;
class ReadCancelFlag;

struct T_CMD_PARAM_INFO {
    UInt16 cid;
    UInt16 pid;
    UInt32 param;
};

class StreamCache {
public:
    enum Result : UInt32 {
        E_DATA_RANGE = 0xC1000001, E_AREA = 0xC1000002, E_UNINITIALIZED = 0xC1000003, E_BUFFER_FULL = 0xC1000004,
        E_CELL_MAX = 0xC1000005, E_SEEK = 0xC1000006, E_READ = 0xC1000008, E_READ_CANCELED = 0xC1000009,
        E_PRELOAD_CANCELED = 0xC100000A, E_CANCEL_FULL = 0xC100000C, E_NOT_HANDED_OUT = 0xC100000D,
        E_NO_STILL_INFO = 0xC100000E, E_NOT_SET_AREA = 0xC1000010, E_NO_NEXT_PRELOAD = 0xC1000011
    };
    enum CommandId : UInt16 {
        CID_INIT = 16, CID_SET_AREA = 32, CID_UNSET_AREA = 33, CID_IS_SET_AREA = 34, CID_GET_AREA = 35,
        CID_READ = 48, CID_ADD_PRELOAD_INFO = 64, CID_PRELOAD = 65, CID_PRELOAD_END = 66, CID_PRELOAD_START = 67,
        CID_ADD_PRELOAD_INFO_START = 68, CID_GET_NEXT_PRELOAD_INFO = 69, CID_SET_READ_CANCEL_FLAG = 80,
        CID_CLEAR_READ_CANCEL_FLAG = 81, CID_FREE = 96, CID_GET_REMAIN_SIZE = 112, CID_SET_WRITTEN_AREA = 128,
        CID_CACHE = 144, CID_FREE_DFS = 160, CID_FREE_FILE = 161, CID_IS_CACHED = 176, CID_GET_CACHED_STILL_INFO = 192
    };
    static constexpr UInt32 kCmdParamTblSize = 12800;
    static constexpr UInt32 kLogMain = 16;
    static constexpr UInt32 kLogSub = 193;

    // How a reader names the data: the open file's handle, its directory (8 characters)
    // and file name (16 characters, both zero-padded: the cell key) and the offset.
    struct FileRef {
        UInt32 handle;
        const char* dirName;
        const char* fileName;
        UInt64 offset;
    };

    static UInt32 Init();
    static UInt32 SetArea(void* address, UInt32 size);
    static UInt32 UnsetArea();
    static bool IsSetArea();
    static UInt32 GetArea(void** top, UInt32* size);
    static UInt32 GetRemainSize(UInt32* remain, UInt32* total);
    // enableCache 1 keeps the data after Free; seek 1 positions absolutely at the offset;
    // offsetAlign (0 none) reads from the offset rounded down to it.
    static UInt32 Read(dfs_If* dfs, const FileRef* ref, UInt32 size, UInt32 enableCache, UInt32 seek,
                       UInt32 offsetAlign, const T_STILL_INFO* still, BaseList* records, UInt32* readSize);
    static UInt32 Read(dfs_If* dfs, const FileRef* ref, UInt32 size, UInt32 enableCache, UInt32 seek,
                       UInt32 offsetAlign, BaseList* records, UInt32* readSize);
    static UInt32 Free(const BaseList* records);
    static UInt32 SetWrittenArea(const BaseList* records);
    static void FreeDfs(const dfs_If* dfs);
    static UInt32 SetReadCancelFlag(UInt32 handle);
    static UInt32 ClearReadCancelFlag(UInt32 handle);

    // ---- still preload and still information ----
    static UInt32 PreloadStart();
    static UInt32 AddPreloadInfo(const PreloadInfoList::Item* item);
    static UInt32 GetNextPreloadInfo(PreloadInfoList::Item* item);
    static UInt32 Preload(dfs_If* dfs, const FileRef* ref, UInt32 size, UInt32 seek, UInt32 offsetAlign,
                          UInt32 fileSize, const T_LTM* modificationTime, UInt8 protect, BaseList* records,
                          UInt32* readSize);
    static UInt32 PreloadEnd();
    static void Cache(dfs_If* dfs, const FileRef* ref, void* address, UInt32 size, UInt32 fileSize,
                      const T_LTM* modificationTime, UInt8 protect);
    static UInt32 IsCached(const dfs_If* dfs, const char* dirName, const char* fileName, bool* cached);
    static UInt32 GetCachedStillInfo(const dfs_If* dfs, const char* dirName, const char* fileName, UInt32* fileSize,
                                     T_LTM* modificationTime, UInt8* protect);
    static void FreeFile(const dfs_If* dfs, const char* dirName, const char* fileName);

    // ---- console diagnostics ----
    static void PrintCmdParam();
    static void PrintPreloadInfo();
    static void PrintReadCancelFlag();
    static void PrintQueues();
    static void PrintCellTable(UInt32 start, UInt32 count);
    static void Test(UInt32 n);
    // The cell buffer for white-box checks and the console; null while no area is set.
    static CacheDB* GetCacheDB() { return mp_cacheDB; }
    static UInt32 GetReadBlockSize() { return m_readBlockSize; }
    static UInt32 GetCellUnit() { return m_alignmentBufferSize; }
    static UInt32 MapDfsError(UInt32 dfsResult, UInt32 fallback);

    // Reads served from memory and reads that went to the file, since Init.
    static UInt32 GetHitCount() { return m_hitCount; }
    static UInt32 GetMissCount() { return m_missCount; }

    // Trace ring position, for the console and checks.
    static UInt32 GetCmdParamNum();
    static const T_CMD_PARAM_INFO* GetCmdParam(UInt32 i);

private:
    static bool Ready(bool needArea);
    static void Trace(UInt16 cid, UInt16 pid, UInt32 param);
    static void TraceName(UInt16 cid, UInt16 pid, const char* name, UInt32 length);
    static void Check(UInt32 site);
    static void Log(UInt32 error, UInt32 function, UInt32 detail, UInt32 value);
    static bool AreaKept(UInt32 generation);
    static UInt32 ReadBlocks(dfs_If* dfs, UInt32 handle, UInt8* to, UInt32 total, UInt32 cancelCode,
                             UInt32 function, UInt32* got);

    static CacheDB* mp_cacheDB;
    static MprUtil_Lock* mp_mprLock;
    static bool mb_isInit;
    static bool mb_isSetArea;
    static ReadCancelFlag* mp_readCancel;
    static UInt32 m_alignmentBufferTop;
    static UInt32 m_alignmentBufferSize;
    static UInt32 m_readBlockSize;
    static PreloadInfoList* mp_preloadInfoList;
    static T_CMD_PARAM_INFO* mp_cmdParamTbl;
    static UInt32 m_cmdParamTblSize;
    static UInt32 m_cmdParamRp;
    static UInt32 m_cmdParamWp;
    static UInt32 m_hitCount;
    static UInt32 m_missCount;
    // Counts every SetArea and UnsetArea: a read that dropped the lock for its file input
    // finds out by it whether its cell is still the cache's.
    static UInt32 m_areaGeneration;
};
