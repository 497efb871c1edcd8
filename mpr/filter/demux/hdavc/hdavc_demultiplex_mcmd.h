// HdAvcDemultiplexMcmd: the "HDAVCD" console command and filter group of the AVCHD
// transport-stream demultiplexer: its dump, the information unit of its records (EPU or
// PES) and a one-shot error for its next stretch; and the demultiplexer's print switches.
#pragma once

#include "mpr/filter/demux/hdavc/hdavc_dmx_info.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class HdAvcDemultiplexFilter;

class HdAvcDemultiplexMcmd {
public:
    static constexpr UInt32 kLevelItem = 0x101F200;
    static HdAvcDemultiplexFilter* volatile mp_dmx;
    static UInt32 m_processUnit;  // 0 EPU, 1 PES
    static bool m_monFlagErr, m_monFlagInfo, m_monFlagFuncInOut, m_monFlagPacketHeader, m_monFlagPesHeader,
        m_monFlagAudio;
    static const char* const m_strHdAvcDmx;
    static const char* const m_strHdAvcDmxCmd;
    static const MonCmdTbl m_cmdSubTblHdAvcDemultiplexMcmd[4];
    static MonFltTbl m_hdAvcDemultiplexMcmdFilter[7];

    // Start-up: the switches from the backup store's level, the filter group and the command.
    static void Init();
    // 1 Error, 2 and Info, 3 and audio, pkthdr, peshdr, 4 all six; others none.
    static void SetLevel(int level);
    static int MonHdAvcDemultiplex(long argc, char** argv);
    static int Info(long argc, char** argv);
    static int Unit(long argc, char** argv);
    static int Err(long argc, char** argv);
    // "--- [DMX Info] ---" and the fields of a demultiplex information record.
    static void DumpDmxInfo(const HdAvcDmxInfo& info);
};
