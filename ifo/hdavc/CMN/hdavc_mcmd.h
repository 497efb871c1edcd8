// The AVCHD database's debug console: the "HDAVC" command of the monitor and its groups
// ("DEBUG" through the API, "LDEBUG" and "FILE" on the front end and the file layer).
// Handlers run on the monitor's thread and answer 1 when they ran, 0 when they refused
// their words or found no target.
#pragma once

#include "ifo/hdavc/hdavc_types.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class dfs_If;
class hdAvcIfo_If;
class hdAvcIfo_dummySequence;
class hdAvcIfo_Lib;
class hdAvcIfo;

class hdAvcIfo_Mcmd {
public:
    static constexpr UInt32 kDubBufferSize = 0x300000;
    static constexpr UInt32 kHighlightBufferSize = 0x80000;

    // Registers "HDAVC" and makes the instance list of the API objects.
    static void Init();
    static int ExecCmdHdAvc(long argc, char** argv);
    // The base-data write callback that "ENTWBDFNC" registers: writes one test pack.
    static UInt32 WriteBaseData(void* comment);

    // The PES list a graphics-stream query leaves in its buffer of `size` bytes: "PESI",
    // "0100", the count at byte 16 and from byte 20 one {offset, size} a PES, each with its
    // bytes when `dump`. Entries and bytes beyond the buffer are not read.
    static void PrintPesList(const UInt8* buffer, UInt32 size, const char* heading, bool dump);

    // The target chain from the current instance; a missing link prints
    // "HDAVCIFO INSTANCE : NULL" and gives null.
    static hdAvcIfo_If* GetIf();
    static hdAvcIfo_dummySequence* GetSequence();
    static hdAvcIfo_Lib* GetLibCore();
    static hdAvcIfo* GetFrontEnd();

    static const MonCmdTbl m_cmdSubTbl[];
    static const MonCmdTbl m_cmdSubTblIfDebug[];
    static const MonCmdTbl m_cmdSubTblLibDebug[];
    static const MonCmdTbl m_cmdSubTblShow[];
    static const MonCmdTbl m_cmdSubTblFile[];
    static const MonCmdTbl m_cmdSubTblVer[];
    static const MonCmdTbl m_cmdSubTblConfig[];

    static dfs_If* mp_dfs;         // the primary medium the last LOAD or FORMAT named
    static dfs_If* mp_dfs_second;  // the secondary medium of LOADSECOND
    static bool mb_is_resume;
    static bool mb_is_interrupt;
    static DubbingPosition m_resume_position;     // where the next build check resumes
    static DubbingPosition m_interrupt_position;  // where the last build check stopped
    static UInt8* mp_dubMemoryBuff;  // owned between CREATEDUBLIST and DESTROYDUBLIST
    static UInt8* mp_buf;            // owned between BGNMKHLPL and CLEARHLPL
};
