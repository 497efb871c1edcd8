// HdAvcMultiplexMcmd: the "HDAVCM" console command and filter group of the AVCHD
// multiplexers, and the print routines their diagnostic output goes through. Nothing here
// changes the recorded stream.
//
// Threads: the command runs on the monitor's thread and reads the multiplexer's fields
// without a lock (diagnostic only); the print routines run on the multiplexer's thread.
#pragma once

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class HdAvcMultiplexFilter;
struct MultiplexInitParam;
struct MultiplexMuxParam;
namespace pub_MuxDmx {
struct RecEpInfo;
}

class HdAvcMultiplexMcmd {
public:
    static constexpr UInt32 kLevelItem = 0x101F000;
    static const char* const m_strHdAvcMux;
    static const char* const m_strHdAvcMuxCmd;
    static const MonCmdTbl m_cmdSubTableHdAvcMultiplex[4];
    static MonFltTbl m_monFlgHdAvcMultiplex[10];
    static bool m_monFlagErr, m_monFlagInfo, m_monFlagBuffer, m_monFlagEncInfo, m_monFlagPkt, m_monFlagFuncInOut,
        m_monFlagTime, m_monFlagSetSize, m_monFlagPts;
    static HdAvcMultiplexFilter* volatile mp_muxFilter;
    static void* volatile mp_ipicMuxFilter;
    static bool mb_enableDebugMode;
    static UInt32 m_loopNum;

    // Start-up: the print level from the backup store, the filter group and the command.
    static void Init();
    static int MonHdAvcMultiplex(long argc, char** argv);
    static int Info(long argc, char** argv);
    static int Test(long argc, char** argv);
    static int TestLoop(long argc, char** argv);
    // Sets the flags as a print level would (1 to 4; others switch all off).
    static void SetLevel(int level);

    static void PrintError(const char* message, UInt32 code, UInt32 site);
    static void PrintFuncIn(const char* function);
    static void PrintFuncOut(const char* function, UInt32 result);
    static void PrintInitParam(const MultiplexInitParam& param);
    static void PrintMuxParam(const MultiplexMuxParam& param);
    static void PrintRecInfo(const HdAvcMultiplexFilter& filter);
    static void PrintTstd(const HdAvcMultiplexFilter& filter);
    static void PrintEpInfo(UInt32 number, const pub_MuxDmx::RecEpInfo& info);
    // The seven readiness checks: ready flag, what is there and what is needed.
    struct Check {
        bool ready;
        UInt32 have;
        UInt32 need;
    };
    static void PrintCheckBuffer(const Check (&checks)[7], bool force);
    static void PrintStepTime(UInt32 ep, UInt32 packets, UInt32 ms);
    static void PrintDmaTime(UInt32 ep, UInt32 bytes, UInt32 ms);
    static void PrintSetSize(UInt32 ts, UInt32 videoEs, UInt32 audioEs, UInt32 vinfo, UInt32 ainfo);
    static void PrintTitle(const char* title);
    static void PrintRule();
};
