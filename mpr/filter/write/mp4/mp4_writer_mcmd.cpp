/*
 * Connects the movie writer to the debug console. Init registers the channel switches and the
 * command; a typed command then goes through Mp4Writer to the sub-command table and on to its
 * handler. The handlers reach the recording through the shared mp_writer pointer, which is null
 * while no writer exists. The Put functions go the other way, each sending the writer's messages
 * to one channel, except PutTrace, which writes an event record.
 */
#include "mpr/filter/write/mp4/mp4_writer_mcmd.h"

#include "mpr/filter/mp4lib_if/mp4_mon_print.h"
#include "mpr/filter/write/mp4/mp4_movie_writer_filter.h"
#include "mpr/utils/mpr_log.h"

// The channels must stay defined above m_Mp4WtFilter: statics of one source file are initialised
// in the order of their definition, and the table calls GetEnableFlag on each.
Mp4WriterMonCtrl Mp4WriterMcmd::m_dbgMCtrl("MP4W", false);
Mp4WriterMonCtrl Mp4WriterMcmd::m_errMCtrl("MP4W", false);
Mp4WriterMonCtrl Mp4WriterMcmd::m_logMCtrl("MP4W", false);
Mp4WriterMonCtrl Mp4WriterMcmd::m_mcmdMCtrl("MP4W", true);
MonFltTbl Mp4WriterMcmd::m_Mp4WtFilter[5] = {{"Debug", Mp4WriterMcmd::m_dbgMCtrl.GetEnableFlag()},
                                             {"Error", Mp4WriterMcmd::m_errMCtrl.GetEnableFlag()},
                                             {"Log", Mp4WriterMcmd::m_logMCtrl.GetEnableFlag()},
                                             {"MCmd", Mp4WriterMcmd::m_mcmdMCtrl.GetEnableFlag()},
                                             {nullptr, nullptr}};
// The row of null pointers ends the table and is counted in the array size, so a new command needs
// a larger size here and in the header.
const MonCmdTbl Mp4WriterMcmd::m_cmdSubTableMp4Wt[3] = {
    {"GETWFILEIFO", &Mp4WriterMcmd::GetWFileInfo, "GetWriteFileInfo (no arg)"},
    {"TEST", &Mp4WriterMcmd::Test, "TEST"},
    {nullptr, nullptr, nullptr}};
Mp4MovieWriterFilter* Mp4WriterMcmd::mp_writer = nullptr;

void Mp4WriterMcmd::Init() {
    MonLib::AddFilterGroup("MP4W", m_Mp4WtFilter);
    MonLib::AddCmd("MP4W", &Mp4WriterMcmd::Mp4Writer, "MP4 WriterFilter TASK MONITER COMMAND\r\n");
}

// Drops the group's own name, so a handler finds its sub-command name in argv[0] and an argc of 1
// means no arguments.
int Mp4WriterMcmd::Mp4Writer(long argc, char** argv) {
    return MonLib::ExecSubCmd(m_cmdSubTableMp4Wt, argc - 1, argv + 1);
}

int Mp4WriterMcmd::GetWFileInfo(long argc, char**) {
    const MonCtrl& m = m_mcmdMCtrl;
    // Checked before the arguments: without a writer even a malformed command gets this message.
    if (mp_writer == nullptr) {
        m.PutStr(" Mp4MovieWriter Not Created!! \n");
        return 1;
    }
    if (argc != 1) {
        m.PutStr(" Invalid Arg!! \n");
        return 1;
    }
    // Room for a path of 255 characters and its end. The call takes the address of a pointer,
    // hence p beside the array.
    char name[256] = {};
    char* p = name;
    UInt32 rc = mp_writer->GetWriteFileInfo(&p);
    // A stopped writer ends here: the console test sees 59001020 printed.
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

// Sends one line to each channel, so the output shows which are on; with the start-up settings
// that is only the MCMD line.
int Mp4WriterMcmd::Test(long, char**) {
    m_dbgMCtrl.PutStrLn("DEBUG MESSAGE!");
    m_errMCtrl.PutStrLn("ERROR MESSAGE!");
    m_mcmdMCtrl.PutStrLn("MCMD MESSAGE!");
    m_logMCtrl.PutStrLn("LOG MESSAGE!");
    return 1;
}

void Mp4WriterMcmd::PutLog(int line, const char* text) { mp4mon::PutLine(m_logMCtrl, false, "[LOG]", line, text); }

void Mp4WriterMcmd::PutDbg(int line, const char* text) { mp4mon::PutLine(m_dbgMCtrl, false, "[DEBUG]", line, text); }

void Mp4WriterMcmd::PutDbgDec(int line, const char* label, UInt32 value) { mp4mon::PutDec(m_dbgMCtrl, false, line, label, value); }

void Mp4WriterMcmd::PutDbgHex(int line, const char* label, UInt32 value) { mp4mon::PutHex(m_dbgMCtrl, false, line, label, value); }

void Mp4WriterMcmd::PutErr(UInt32 level, UInt32 code, const char* file, int line) {
    mp4mon::PutErr(m_errMCtrl, false, Mp4MovieWriterFilter::kLogMain, level, code, file, line);
}

// The second value goes into the record as two 16-bit halves, high half first: 0x00012345 becomes
// 1 and 0x2345.
void Mp4WriterMcmd::PutTrace(UInt32 record, UInt32 value, UInt32 second) {
    log::Put(2, Mp4MovieWriterFilter::kLogMain, record, value, second >> 16, second & 0xFFFF);
}

void Mp4WriterMcmd::PutOutBandData(const UInt8* bytes, UInt32 count) {
    // Leaves before the loop when the channel is off, so no byte is formatted for nothing. When
    // on, bytes print as [0x67][0x4D] and so on.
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
