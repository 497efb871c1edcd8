/*
 * Connects the HDAVC writer to the debug monitor. Init reads a stored level, turns it into the
 * trace flags and registers the filter group and the command. A typed command reaches
 * ExecCmdHdAvcWrite, which drops the leading word and lets the sub-table pick Info. Info prints
 * the settings and state of the writer that mp_writerFilter points to.
 */
#include "mpr/filter/write/hdAvc/hdavc_writer_mcmd.h"

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/write/hdAvc/hdavc_writer_filter.h"

// These values hold until Init runs; SetLevel then overwrites all three.
bool HdAvcWriterMcmd::m_monFlagMsg = false;
bool HdAvcWriterMcmd::m_monFlagErr = true;
bool HdAvcWriterMcmd::m_monFlagFuncInOut = false;
HdAvcWriterFilter* volatile HdAvcWriterMcmd::mp_writerFilter = nullptr;
void* volatile HdAvcWriterMcmd::mp_ipicWriterFilter = nullptr;
const char* const HdAvcWriterMcmd::m_strHdAvcWriter = "HDAVCW";
const char* const HdAvcWriterMcmd::m_strHdAvcWriterHeader = "[HDAVCW]";
// The row of nulls marks the end, so a new command goes before it and the array size grows by one.
const MonCmdTbl HdAvcWriterMcmd::m_cmdSubTableHdAvcWrite[2] = {
    {"INFO", &HdAvcWriterMcmd::Info, "Display HdAvc Writer Information"}, {nullptr, nullptr, nullptr}};
// The rows hold pointers to the flags themselves. MESSAGE and INFO share one flag, so switching
// either switches both.
MonFltTbl HdAvcWriterMcmd::m_hdAvcWriterFilter[5] = {{"MESSAGE", &HdAvcWriterMcmd::m_monFlagMsg},
                                                     {"ERROR", &HdAvcWriterMcmd::m_monFlagErr},
                                                     {"FUNCINOUT", &HdAvcWriterMcmd::m_monFlagFuncInOut},
                                                     {"INFO", &HdAvcWriterMcmd::m_monFlagMsg},
                                                     {nullptr, nullptr}};

namespace {

void line_dec(const char* label, UInt32 value) {
    MonLib::PutStr(label);
    MonLib::PutDec(value);
    MonLib::PutCrLf();
}

void line_hex(const char* label, UInt32 value) {
    MonLib::PutStr(label);
    MonLib::PutStr("0x");
    MonLib::PutHex(8, value);
    MonLib::PutCrLf();
}

}  // namespace

// The levels build on each other: 1 gives errors, 2 and 3 add messages, 4 adds function tracing.
// Zero and values outside the range, such as 5 or 255, turn everything off.
void HdAvcWriterMcmd::SetLevel(int level) {
    m_monFlagErr = level >= 1 && level <= 4;
    m_monFlagMsg = level >= 2 && level <= 4;
    m_monFlagFuncInOut = level == 4;
}

void HdAvcWriterMcmd::Init() {
    UInt8 level = 0;
    const UInt32 rc = BackupLib::GetEepData(kLevelItem, 1, &level);
    // If the level cannot be read, 0 is used, which also silences the errors that were on by
    // default.
    SetLevel(rc == 0 ? level : 0);
    MonLib::AddFilterGroup(m_strHdAvcWriter, m_hdAvcWriterFilter);
    MonLib::AddCmd(m_strHdAvcWriter, &HdAvcWriterMcmd::ExecCmdHdAvcWrite, "HdAvcWriterFilter MONITER COMMAND");
}

int HdAvcWriterMcmd::ExecCmdHdAvcWrite(long argc, char** argv) {
    // Both values shift by one together: two words become one, and the sub-command name is then
    // argv[0].
    return MonLib::ExecSubCmd(m_cmdSubTableHdAvcWrite, argc - 1, argv + 1);
}

int HdAvcWriterMcmd::Info(long, char**) {
    // The volatile pointer is read once, so the null test and the later calls use the same value.
    HdAvcWriterFilter* writer = mp_writerFilter;
    if (writer == nullptr) {
        MonLib::PutStr("HdAvcWriterFilter is not Create.");
        MonLib::PutCrLf();
        return 0;
    }
    const HdAvcWriterFilter::HdAvcWriterInitParam& init = writer->GetInitParam();
    MonLib::PutStr("BaseMovieWriterInitParam");
    MonLib::PutCrLf();
    line_hex("  streamBufferSize      : ", init.base.streamBufferSize);
    line_hex("  blockSizeOfWriting    : ", init.base.blockSizeOfWriting);
    line_hex("  alignmentSizeOfWriting: ", init.base.alignmentSizeOfWriting);
    MonLib::PutStr("HdAvcWriterInitParam");
    MonLib::PutCrLf();
    line_dec("  epuNumInRuv           : ", init.epuNumInRuv);
    line_dec("  b_dbFlushFlag         : ", init.b_dbFlushFlag ? 1 : 0);
    const HdAvcWriterFilter::WriteAttribute& a = writer->GetWriteAttribute();
    MonLib::PutStr("Set Write Param");
    MonLib::PutCrLf();
    line_dec("  recMode               : ", a.recMode);
    line_dec("  pictureType           : ", a.pictureType);
    line_dec("  videoType             : ", a.videoType);
    line_dec("  audioType             : ", a.audioType);
    line_dec("  audioChannelNum       : ", a.audioChannelNum);
    line_dec("  aspectRatio           : ", a.aspectRatio);
    line_dec("  pgType                : ", a.pgType);
    line_dec("  b_xvYccEnable         : ", a.b_xvYccEnable);
    // Nothing here stops the writer, so values printed while it runs may come from different
    // moments.
    line_dec("  state                 : ", writer->GetState());
    line_dec("  divideCnt             : ", writer->GetDivideCount());
    line_hex("  pgPid                 : ", writer->GetPgPid());
    line_dec("  leastGraphicsBufSize  : ", writer->GetLeastGraphicsBufSize());
    return 0;
}
