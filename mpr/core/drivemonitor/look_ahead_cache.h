// LookAheadCache: reads one file ahead of its reader, in whole units of 1 MiB, into one
// memory area the caller supplies, and hands the data out as pointers into the area
// (never copied). The reader asks for the next bytes by handle and offset and releases
// them with Free; the cache never overwrites bytes handed out and not yet freed. There is
// one process-wide cache (static members); every operation runs under its lock, refills
// happen inside Read. The media core's start-up creates the lock and registers "LACACHE".
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class BaseList;
class RingBuffer;
class MprUtil_Lock;
class dfs_If;

class LookAheadCache {
public:
    static constexpr UInt32 FILE_HANDLE_DEFAULT = 0xFFFFFFFF;
    static constexpr UInt32 RING_BUFFER_LIST_NUM = 2;
    static constexpr UInt32 ER_BUFFER_FULL = 0xC2000002;
    static constexpr UInt32 ER_NOT_SET_AREA = 0xC2000003;
    static constexpr UInt32 ER_GET_READ_AREA_DATA = 0xC2000004;
    static constexpr UInt32 ER_GET_FREE_AREA_DATA = 0xC2000005;
    static constexpr UInt32 ER_SEEK = 0xC2000101;
    static constexpr UInt32 ER_READ = 0xC2000102;
    static constexpr UInt32 kDfsEndOfFile = 0xEF00007;
    static constexpr UInt32 kLogMain = 204;

    // How the cache reaches the file: dfs_If's Seek and Read unless replaced (a host-file
    // client for the tools and tests). Both return dfs_If result codes.
    struct FileAccess {
        UInt32 (*seek)(dfs_If* dfs, UInt32 handle, UInt64 offset);
        UInt32 (*read)(dfs_If* dfs, UInt32 handle, void* buffer, UInt32 length, UInt32* done);
    };
    // Null restores dfs_If.
    static void SetFileAccess(const FileAccess* access);

    static UInt32 CreateLock();
    static UInt32 SetArea(void* p_buffer_top, UInt32 buffer_size);
    static UInt32 UnsetArea();
    static bool IsSetArea();
    // Hands out read_size bytes of the file from offset as one or two entries of list
    // (room for two), the count in *out_size.
    static UInt32 Read(dfs_If* dfs, UInt32 handle, UInt64 offset, UInt32 read_size, BaseList* list, UInt32* out_size);
    static UInt32 Free(BaseList* list);
    static UInt32 GetRemainSize(UInt32* remain_size, UInt32* buffer_size);
    static UInt32 ClearReadFile();
    static void PrintInfo();
    // The cache's code for a file-system code, or the default given.
    static UInt32 TranslateDfsError(UInt32 dfsCode, UInt32 defaultCode);

    static RingBuffer* mp_lookAheadBuffer;
    static RingBuffer* mp_streamBuffer;
    static MprUtil_Lock* mp_mprLock;
    static UInt8 mb_isSetArea;
    static UInt8 mb_isCacheEnd;
    static UInt32 m_fileHandle;
    static UInt64 m_readOffset;
    static UInt64 m_lookAheadOffset;
    static UInt32 m_readUnitSize;
    static UInt32 m_cacheUnderflow;

private:
    static void ChangeReadFile(UInt32 handle, UInt64 offset);
    static UInt32 LookAhead(dfs_If* dfs, UInt32 handle);
    static void MovePointer(RingBuffer* ring, UInt32 which, const UInt8* address);
    static void Report(const char* text, UInt32 code, UInt32 line);
};

class LookAheadCacheMcmd {
public:
    static constexpr UInt32 kLevelItem = 0x101FF00;
    static void Init();
    static int ExecCmd(long argc, char** argv);

    static MonCtrl m_monCmd;
    static MonCtrl m_monErr;
    static MonCtrl m_monMsg;
    static MonCtrl m_monDbg;
    static MonFltTbl m_fltdesc[4];
    static const MonCmdTbl m_cmdSubTbl[2];
};
