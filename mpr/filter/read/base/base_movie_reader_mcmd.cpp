/*
 * Registers a console command and a log filter group, and prints the state of the reader that
 * mp_reader points at. Init sets the channel switches from a single stored level byte. A typed
 * command then goes through ExecCmd and the sub-command table to Info, which reads the reader's
 * getters and writes to m_mon.
 */
#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/read/base/base_movie_reader_filter.h"

BaseMovieReaderFilter* BaseMovieReaderMcmd::mp_reader = nullptr;
MonCtrl BaseMovieReaderMcmd::m_mon("READ][BASE][MON", true);
MonCtrl BaseMovieReaderMcmd::m_err("READ][BASE][ERR", false);
MonCtrl BaseMovieReaderMcmd::m_msg("READ][BASE][MSG", false);
MonCtrl BaseMovieReaderMcmd::m_stt("READ][BASE][STT", false);
MonCtrl BaseMovieReaderMcmd::m_dbg("READ][BASE][DBG", false);
MonCtrl BaseMovieReaderMcmd::m_fio("READ][BASE][FIO", false);
// The rows take the channels' flags during static initialisation, so the channels must stay
// defined above this table. The null row ends it.
MonFltTbl BaseMovieReaderMcmd::m_fltTbl[6] = {{"ERR", BaseMovieReaderMcmd::m_err.GetEnableFlag()},
                                              {"MSG", BaseMovieReaderMcmd::m_msg.GetEnableFlag()},
                                              {"STT", BaseMovieReaderMcmd::m_stt.GetEnableFlag()},
                                              {"DBG", BaseMovieReaderMcmd::m_dbg.GetEnableFlag()},
                                              {"FIO", BaseMovieReaderMcmd::m_fio.GetEnableFlag()},
                                              {nullptr, nullptr}};
const MonCmdTbl BaseMovieReaderMcmd::m_cmdSubTbl[2] = {
    {"INFO", &BaseMovieReaderMcmd::Info, "Display BaseMovieReader Information"}, {nullptr, nullptr, nullptr}};

void BaseMovieReaderMcmd::Init() {
    MonLib::AddFilterGroup("BASER", m_fltTbl);
    MonLib::AddCmd("BASER", &BaseMovieReaderMcmd::ExecCmd, "BaseMovieReaderFilter MONITER COMMAND");
    UInt8 level = 0;
    // A failed read counts as level 0, and a level outside 1 to 4 turns these four channels off
    // instead of being clamped. Level 3, for example, enables ERR, MSG and DBG but leaves FIO off.
    if (BackupLib::GetEepData(kLogLevelItem, 1, &level) != 0) level = 0;
    bool known = level >= 1 && level <= 4;
    m_err.SetEnable(known);
    m_msg.SetEnable(known && level >= 2);
    m_dbg.SetEnable(known && level >= 3);
    m_fio.SetEnable(known && level >= 4);
}

// Drops the first word, the command's own name, so the table is matched against what follows it.
int BaseMovieReaderMcmd::ExecCmd(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }

namespace {

void baser_mode(UInt32 mode) {
    const char* name = BaseMovieReaderFilter::ModeName(mode);
    if (name != nullptr) {
        BaseMovieReaderMcmd::m_mon.PutStrLn(name);
    } else {
        BaseMovieReaderMcmd::m_mon.PutStr("MODE_UNKNOWN(");
        BaseMovieReaderMcmd::m_mon.PutHex(8, mode);
        BaseMovieReaderMcmd::m_mon.PutStrLn(")");
    }
}

}  // namespace

int BaseMovieReaderMcmd::Info(long, char**) {
    BaseMovieReaderFilter* r = mp_reader;
    if (r == nullptr) {
        m_mon.PutStrLn("MovieReaderFilter instance does't exist.");
        return 0;
    }
    m_mon.PutStrLn("+ BaseMovieReaderFilter");
    m_mon.PutStr("  + Status             : ");
    baser_mode(r->GetMode());
    m_mon.PutStr("  + Read End           : ");
    m_mon.PutStrLn(r->IsReadEnd() ? "true" : "false");
    m_mon.PutStr("  + Read Error Stop    : ");
    m_mon.PutStrLn(r->IsReadErrorStop() ? "true" : "false");
    m_mon.PutStr("  + Pause Prev Status  : ");
    baser_mode(r->GetPausePrevMode());
    m_mon.PutStr("  + Read Performance   : 0x");
    // A negative value shows as its bit pattern: -2 would print as FFFFFFFE.
    m_mon.PutHexLn(8, static_cast<UInt32>(r->GetReadPerformance()));
    return 0;
}
