// The stream cache's "CACHE" console command: DEBUG drives the cache by hand over a debug
// file opened on a private DFS client ("/stdfs"), INFO prints its buffers, queues, cell
// table, read-cancel set, preload list and command log. All output goes to the cache's
// error channel "[CACHE]" (group "CACHE", switches ERR, MSG and DEBUG).
#pragma once

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class dfs_If;

class StreamCacheMcmd {
public:
    static constexpr UInt32 kSwitchItem = 0x101EB00;

    static MonFltTbl m_monFilter[4];
    static dfs_If* mp_dfs;
    static UInt32 m_dfsHandle;
    static char mp_dirName[256];
    static char mp_fileName[256];
    static const MonCmdTbl m_cmdSubTblCache[];
    static const MonCmdTbl m_cmdSubTblCacheDebug[];
    static const MonCmdTbl m_cmdSubTblCacheInfo[];

    // 1 registered, 0 on failure.
    static int Init();
    static int ExecCmdCache(long argc, char** argv);
    static int ExecCmdDebug(long argc, char** argv);
    static int ExecCmdInfo(long argc, char** argv);
};
