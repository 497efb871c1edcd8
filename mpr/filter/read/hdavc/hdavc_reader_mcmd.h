// HdAvcReaderMcmd: the "HDAVCR" console command and filter group of the AVCHD stream reader:
// its dump and the use of its area and record lists; and the reader's print channels.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class HdAvcReaderFilter;

class HdAvcReaderMcmd {
public:
    static constexpr UInt32 kLevelItem = 0x101F400;
    static HdAvcReaderFilter* volatile mp_reader;
    static const char* const m_strHdAvcReader;        // "HDAVCR"
    static const char* const m_strHdAvcReaderHeader;  // "[HDAVCR]"
    // The print channels: MESSAGE (and INFO), ERROR, FUNCINOUT, BUFFER, TIME.
    static MonCtrl m_msg, m_err, m_funcInOut, m_buffer, m_time;
    static const MonCmdTbl m_cmdSubTableHdAvcRead[4];
    static MonFltTbl m_hdAvcReaderFilter[7];

    // Start-up: the channels from the backup store's level, the filter group and the command.
    static void Init();
    // 1 ERROR, 2 and MESSAGE, 3 and BUFFER, 4 and FUNCINOUT; others none. TIME follows BUFFER.
    static void SetLevel(int level);
    static int ExecCmdHdAvcRead(long argc, char** argv);
    static int Info(long argc, char** argv);
    static int StreamAddress(long argc, char** argv);
    static int DmxInfo(long argc, char** argv);
    // "-- TITLE -----..." to a fixed width (no dashes for a title of 55 characters or more).
    static void Title(const MonCtrl& channel, const char* title);
};
