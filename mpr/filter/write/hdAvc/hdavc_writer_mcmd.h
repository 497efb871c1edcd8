// HdAvcWriterMcmd: the "HDAVCW" console command and filter group of the AVCHD stream
// writer, with its log switches. The command only reads the current writer's state.
#pragma once

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class HdAvcWriterFilter;

class HdAvcWriterMcmd {
public:
    static constexpr UInt32 kLevelItem = 0x101f600;
    static bool m_monFlagMsg, m_monFlagErr, m_monFlagFuncInOut;
    static HdAvcWriterFilter* volatile mp_writerFilter;
    static void* volatile mp_ipicWriterFilter;
    static const char* const m_strHdAvcWriter;
    static const char* const m_strHdAvcWriterHeader;
    static const MonCmdTbl m_cmdSubTableHdAvcWrite[2];
    static MonFltTbl m_hdAvcWriterFilter[5];

    // Start-up: the switches from the backup store, the filter group and the command.
    static void Init();
    // 1 error only, 2 or 3 error and message, 4 all; others all off.
    static void SetLevel(int level);
    static int ExecCmdHdAvcWrite(long argc, char** argv);
    static int Info(long argc, char** argv);
};
