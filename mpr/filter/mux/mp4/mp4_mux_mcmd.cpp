/*
 * Gives the multiplexer its console: a filter group and a command, both registered as "MP4M", and
 * print functions that write to the debug, error and log channels. Init hands the two tables to
 * the monitor library, which reaches Mp4Mux through the registered command and, through the
 * sub-command table, Test. The channels are static and shared by all callers, so turning one on or
 * off affects every print function that uses it. PutTrace alone uses no channel and writes
 * straight to the log.
 */
#include "mpr/filter/mux/mp4/mp4_mux_mcmd.h"

#include "mpr/filter/base_list.h"
#include "mpr/filter/mp4lib_if/mp4_mon_print.h"
#include "mpr/filter/write/mp4/mp4_writer_table.h"
#include "mpr/utils/mpr_log.h"

namespace {
constexpr UInt32 kMuxLogMain = 132;
}

Mp4MuxMonCtrl Mp4MuxMcmd::m_dbgMCtrl("MP4M", false);
Mp4MuxMonCtrl Mp4MuxMcmd::m_errMCtrl("MP4M", true);
Mp4MuxMonCtrl Mp4MuxMcmd::m_logMCtrl("MP4M", false);
Mp4MuxMonCtrl Mp4MuxMcmd::m_mcmdMCtrl("MP4M", false);
// The initialisers call into the four channels, so this table must stay below their definitions:
// statics of one source file are constructed in the order they are written. The null entry ends
// the table.
MonFltTbl Mp4MuxMcmd::m_Mp4MxFilter[5] = {{"Debug", Mp4MuxMcmd::m_dbgMCtrl.GetEnableFlag()},
                                          {"Error", Mp4MuxMcmd::m_errMCtrl.GetEnableFlag()},
                                          {"Log", Mp4MuxMcmd::m_logMCtrl.GetEnableFlag()},
                                          {"MCmd", Mp4MuxMcmd::m_mcmdMCtrl.GetEnableFlag()},
                                          {nullptr, nullptr}};
const MonCmdTbl Mp4MuxMcmd::m_cmdSubTableMp4Mx[2] = {{"TEST", &Mp4MuxMcmd::Test, "TEST"}, {nullptr, nullptr, nullptr}};

void Mp4MuxMcmd::Init() {
    MonLib::AddFilterGroup("MP4M", m_Mp4MxFilter);
    MonLib::AddCmd("MP4M", &Mp4MuxMcmd::Mp4Mux, "MP4 MultiplexFilter TASK MONITER COMMAND\r\n");
}

// Drops the command's own word before the sub-command lookup: "MP4M TEST" arrives with argc 2 and
// is passed on with argc 1 and "TEST" first.
int Mp4MuxMcmd::Mp4Mux(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTableMp4Mx, argc - 1, argv + 1); }

int Mp4MuxMcmd::Test(long, char**) {
    m_dbgMCtrl.PutStrLn("DEBUG MESSAGE!");
    m_errMCtrl.PutStrLn("ERROR MESSAGE!");
    m_mcmdMCtrl.PutStrLn("MCMD MESSAGE!");
    m_logMCtrl.PutStrLn("LOG MESSAGE!");
    return 1;
}

void Mp4MuxMcmd::PutLog(int line, const char* text) { mp4mon::PutLine(m_logMCtrl, false, "[LOG]", line, text); }

void Mp4MuxMcmd::PutDbg(int line, const char* text) { mp4mon::PutLine(m_dbgMCtrl, false, "[DEBUG]", line, text); }

void Mp4MuxMcmd::PutDbgDec(int line, const char* label, UInt32 value) { mp4mon::PutDec(m_dbgMCtrl, false, line, label, value); }

void Mp4MuxMcmd::PutDbgHex(int line, const char* label, UInt32 value) { mp4mon::PutHex(m_dbgMCtrl, false, line, label, value); }

void Mp4MuxMcmd::PutErr(UInt32 level, UInt32 code, const char* file, int line) {
    mp4mon::PutErr(m_errMCtrl, false, kMuxLogMain, level, code, file, line);
}

void Mp4MuxMcmd::PutTrace(UInt32 record, UInt32 value, UInt32 second) {
    // The log record takes the second value as two 16-bit halves, high half first: 0x00012345 goes
    // out as 0x0001 and 0x2345.
    log::Put(2, kMuxLogMain, record, value, second >> 16, second & 0xFFFF);
}

void Mp4MuxMcmd::PutBytes(const UInt8* bytes, UInt32 count) {
    // Leaves before the loop, so a disabled channel costs no per-byte work.
    if (!m_dbgMCtrl.GetEnable()) return;
    m_dbgMCtrl.PutStr("Size");
    m_dbgMCtrl.PutDecLn(count);
    for (UInt32 i = 0; i < count; ++i) {
        m_dbgMCtrl.PutStr("[");
        m_dbgMCtrl.PutHex(2, bytes[i]);
        m_dbgMCtrl.PutStr("]");
    }
    m_dbgMCtrl.PutCrLf();
}

void Mp4MuxMcmd::DumpVideoInfoList(const BaseList* list) {
    const MonCtrl& m = m_dbgMCtrl;
    // With the channel off the list is never touched; with it on, the list must be valid and hold
    // EncodeVideoInfo entries, since the cast below is unchecked.
    if (!m.GetEnable()) return;
    m.PutStr("\r\n***** VideoInfoList Count:");
    m.PutDecLn(list->GetNum());
    m.PutStrLn(" infoAddr | Type Unit aulength pts32 pts31_0  dts32 dts31_0");
    m.PutStrLn(" ---------+------------------------------------------------------------");
    for (UInt32 i = 0; i < list->GetNum(); ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        list->Get(i, &p, &size);
        const auto* e = static_cast<const EncodeVideoInfo*>(p);
        // Keeps the low 32 bits of the address to fit the eight-digit column, so on a 64-bit host
        // it identifies an entry but is not the full pointer.
        m.PutHexSp(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)));
        m.PutStr("| ");
        m.PutHexSp(2, e->infoType);
        m.PutDecSp(e->videoInfoUnit);
        m.PutDecSp(e->auDataLength);
        // Time stamps have 33 bits. Bit 0 of flags is the top bit of the PTS and bit 1 that of the
        // DTS, so flags 2 prints pts32 as 0 and dts32 as 1.
        m.PutDecSp(e->flags & 1);
        m.PutDecSp(e->pts31_0);
        m.PutDecSp((e->flags >> 1) & 1);
        m.PutDecLn(e->dts31_0);
    }
}

void Mp4MuxMcmd::DumpAudioInfoList(const BaseList* list) {
    const MonCtrl& m = m_dbgMCtrl;
    if (!m.GetEnable()) return;
    m.PutStr("\r\n***** AudioInfoList Count:");
    m.PutDecLn(list->GetNum());
    m.PutStrLn(" infoAddr | Type aulength pts32 pts31_0");
    m.PutStrLn(" ---------+------------------------");
    for (UInt32 i = 0; i < list->GetNum(); ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        list->Get(i, &p, &size);
        const auto* e = static_cast<const EncodeAudioInfo*>(p);
        m.PutHexSp(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)));
        m.PutStr("| ");
        m.PutHexSp(2, e->infoType);
        m.PutDecSp(e->auDataLength);
        // Audio entries print only a PTS, whose top bit is again bit 0: pts32 1 with pts31_0 5
        // means 4294967301.
        m.PutDecSp(e->flags & 1);
        m.PutDecLn(e->pts31_0);
    }
}
