#include "mpr/filter/write/mp4/mp4_writer_mcmd.h"

#include "mpr/filter/write/mp4/mp4_movie_writer_filter.h"
#include "mpr/utils/mpr_log.h"

Mp4WriterMonCtrl Mp4WriterMcmd::m_dbgMCtrl("MP4W", false);
Mp4WriterMonCtrl Mp4WriterMcmd::m_errMCtrl("MP4W", false);
Mp4WriterMonCtrl Mp4WriterMcmd::m_logMCtrl("MP4W", false);
Mp4WriterMonCtrl Mp4WriterMcmd::m_mcmdMCtrl("MP4W", true);
MonFltTbl Mp4WriterMcmd::m_Mp4WtFilter[5] = {{"Debug", Mp4WriterMcmd::m_dbgMCtrl.GetEnableFlag()},
                                             {"Error", Mp4WriterMcmd::m_errMCtrl.GetEnableFlag()},
                                             {"Log", Mp4WriterMcmd::m_logMCtrl.GetEnableFlag()},
                                             {"MCmd", Mp4WriterMcmd::m_mcmdMCtrl.GetEnableFlag()},
                                             {nullptr, nullptr}};
const MonCmdTbl Mp4WriterMcmd::m_cmdSubTableMp4Wt[3] = {
    {"GETWFILEIFO", &Mp4WriterMcmd::GetWFileInfo, "GetWriteFileInfo (no arg)"},
    {"TEST", &Mp4WriterMcmd::Test, "TEST"},
    {nullptr, nullptr, nullptr}};
Mp4MovieWriterFilter* Mp4WriterMcmd::mp_writer = nullptr;

void Mp4WriterMcmd::Init() {
    MonLib::AddFilterGroup("MP4W", m_Mp4WtFilter);
    MonLib::AddCmd("MP4W", &Mp4WriterMcmd::Mp4Writer, "MP4 WriterFilter TASK MONITER COMMAND\r\n");
}

int Mp4WriterMcmd::Mp4Writer(long argc, char** argv) {
    return MonLib::ExecSubCmd(m_cmdSubTableMp4Wt, argc - 1, argv + 1);
}

int Mp4WriterMcmd::GetWFileInfo(long argc, char**) {
    const MonCtrl& m = m_mcmdMCtrl;
    if (mp_writer == nullptr) {
        m.PutStr(" Mp4MovieWriter Not Created!! \n");
        return 1;
    }
    if (argc != 1) {
        m.PutStr(" Invalid Arg!! \n");
        return 1;
    }
    char name[256] = {};
    char* p = name;
    UInt32 rc = mp_writer->GetWriteFileInfo(&p);
    if (rc != 0) {
        m.PutStr("GetWriteFileInfoError!! ");
        m.PutHexLn(8, rc);
        return 1;
    }
    m.PutStrLn("*********** GetWriteFileInfo Param ****************");
    m.PutStrLn(name);
    m.PutStrLn("***************************************************");
    return 1;
}

int Mp4WriterMcmd::Test(long, char**) {
    m_dbgMCtrl.PutStrLn("DEBUG MESSAGE!");
    m_errMCtrl.PutStrLn("ERROR MESSAGE!");
    m_mcmdMCtrl.PutStrLn("MCMD MESSAGE!");
    m_logMCtrl.PutStrLn("LOG MESSAGE!");
    return 1;
}

void Mp4WriterMcmd::PutLog(int line, const char* text) {
    if (!m_logMCtrl.GetEnable()) return;
    m_logMCtrl.PutStr("[LOG](");
    m_logMCtrl.PutDec(static_cast<UInt32>(line));
    m_logMCtrl.PutStr(")");
    m_logMCtrl.PutStrLn(text);
}

void Mp4WriterMcmd::PutDbg(int line, const char* text) {
    if (!m_dbgMCtrl.GetEnable()) return;
    m_dbgMCtrl.PutStr("[DEBUG](");
    m_dbgMCtrl.PutDec(static_cast<UInt32>(line));
    m_dbgMCtrl.PutStr(")");
    m_dbgMCtrl.PutStrLn(text);
}

void Mp4WriterMcmd::PutDbgDec(int line, const char* label, UInt32 value) {
    if (!m_dbgMCtrl.GetEnable()) return;
    m_dbgMCtrl.PutStr("[DEBUG](");
    m_dbgMCtrl.PutDec(static_cast<UInt32>(line));
    m_dbgMCtrl.PutStr(")");
    m_dbgMCtrl.PutStr(label);
    m_dbgMCtrl.PutStr(" :");
    m_dbgMCtrl.PutDecLn(value);
}

void Mp4WriterMcmd::PutDbgHex(int line, const char* label, UInt32 value) {
    if (!m_dbgMCtrl.GetEnable()) return;
    m_dbgMCtrl.PutStr("[DEBUG](");
    m_dbgMCtrl.PutDec(static_cast<UInt32>(line));
    m_dbgMCtrl.PutStr(")");
    m_dbgMCtrl.PutStr(label);
    m_dbgMCtrl.PutStr(" :0x");
    m_dbgMCtrl.PutHexLn(8, value);
}

void Mp4WriterMcmd::PutErr(UInt32 level, UInt32 code, const char* file, int line) {
    if (code == 0) return;
    log::Put(16, Mp4MovieWriterFilter::kLogMain, level, code >> 16, code & 0xFFFF, static_cast<UInt32>(line));
    if (!m_errMCtrl.GetEnable()) return;
    m_errMCtrl.PutStr("[ERROR] at ");
    m_errMCtrl.PutStr(file);
    m_errMCtrl.PutStr("(");
    m_errMCtrl.PutDec(static_cast<UInt32>(line));
    m_errMCtrl.PutStr(") ErrCd: 0x");
    m_errMCtrl.PutHexLn(8, code);
}

void Mp4WriterMcmd::PutTrace(UInt32 record, UInt32 value, UInt32 second) {
    log::Put(2, Mp4MovieWriterFilter::kLogMain, record, value, second >> 16, second & 0xFFFF);
}

void Mp4WriterMcmd::PutOutBandData(const UInt8* bytes, UInt32 count) {
    if (!m_dbgMCtrl.GetEnable()) return;
    m_dbgMCtrl.PutStr(" OutBandParamDataSize:");
    m_dbgMCtrl.PutDecLn(count);
    m_dbgMCtrl.PutStr(" OutBandParamData =>");
    for (UInt32 i = 0; i < count; ++i) {
        m_dbgMCtrl.PutStr("[0x");
        m_dbgMCtrl.PutHex(2, bytes[i]);
        m_dbgMCtrl.PutStr("]");
    }
    m_dbgMCtrl.PutCrLf();
}
