/*
 * Gives the MP4 demultiplexer its console output. Four static channels are listed in a filter
 * table through their enable flags, and Init registers that table and the console command with the
 * monitor library. The text, number and error printers each hand one channel to the shared mp4mon
 * helpers, while events go straight to the log with no channel involved.
 */
#include "mpr/filter/demux/mp4/mp4_dmx_mcmd.h"

#include "mpr/filter/mp4lib_if/mp4_mon_print.h"
#include "mpr/utils/mpr_log.h"

namespace {
constexpr UInt32 kDmxLogMain = 133;
}

Mp4DmxMonCtrl Mp4DmxMcmd::m_dbgMCtrl("MP4D", false);
Mp4DmxMonCtrl Mp4DmxMcmd::m_errMCtrl("MP4D", true);
Mp4DmxMonCtrl Mp4DmxMcmd::m_logMCtrl("MP4D", false);
Mp4DmxMonCtrl Mp4DmxMcmd::m_mcmdMCtrl("MP4D", false);
// The table must stay below the four channels: statics of one source file are initialised in order
// of definition, and these entries ask each channel for its flag.
MonFltTbl Mp4DmxMcmd::m_Mp4DxFilter[5] = {{"Debug", Mp4DmxMcmd::m_dbgMCtrl.GetEnableFlag()},
                                          {"Error", Mp4DmxMcmd::m_errMCtrl.GetEnableFlag()},
                                          {"Log", Mp4DmxMcmd::m_logMCtrl.GetEnableFlag()},
                                          {"MCmd", Mp4DmxMcmd::m_mcmdMCtrl.GetEnableFlag()},
                                          {nullptr, nullptr}};
const MonCmdTbl Mp4DmxMcmd::m_cmdSubTableMp4Dx[1] = {{nullptr, nullptr, nullptr}};

void Mp4DmxMcmd::Init() {
    MonLib::AddFilterGroup("MP4D", m_Mp4DxFilter);
    MonLib::AddCmd("MP4D", &Mp4DmxMcmd::Mp4Dmx, "MP4 DemultiplexFilter TASK MONITER COMMAND\r\n");
}

// Drops the command's own word, so the sub-command lookup starts at the argument after it.
int Mp4DmxMcmd::Mp4Dmx(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTableMp4Dx, argc - 1, argv + 1); }

void Mp4DmxMcmd::PutLog(int line, const char* text) { mp4mon::PutLine(m_logMCtrl, true, "[LOG]", line, text); }

void Mp4DmxMcmd::PutDbg(int line, const char* text) { mp4mon::PutLine(m_dbgMCtrl, true, "[DEBUG]", line, text); }

void Mp4DmxMcmd::PutDbgDec(int line, const char* label, UInt32 value) {
    mp4mon::PutDec(m_dbgMCtrl, true, line, label, value);
}

void Mp4DmxMcmd::PutDbgHex(int line, const char* label, UInt32 value) {
    mp4mon::PutHex(m_dbgMCtrl, true, line, label, value);
}

void Mp4DmxMcmd::PutErr(UInt32 level, UInt32 code, const char* file, int line) {
    mp4mon::PutErr(m_errMCtrl, true, kDmxLogMain, level, code, file, line);
}

void Mp4DmxMcmd::PutEvent(UInt32 event, UInt32 a, UInt32 b) { log::Put(2, kDmxLogMain, event, a, b, 0); }
