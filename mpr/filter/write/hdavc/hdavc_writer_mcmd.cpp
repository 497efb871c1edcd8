/*
 * Prints the stream writer's log lines and state dumps on the monitor console, with three static
 * switches deciding what comes out. Init sets the switches from a stored level, then registers the
 * filter group and the command. A typed command goes through ExecCmdHdAvcWrite and the subcommand
 * table to Info, which dumps the writer that mp_writerFilter points to. Info turns the message
 * switch on for the length of its dump, because the dump methods and most of the small print
 * helpers test that switch themselves.
 */
#include "mpr/filter/write/hdavc/hdavc_writer_mcmd.h"

#include <cstring>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/write/hdavc/hdavc_writer_filter.h"

// These values hold until Init runs: errors are printed, messages and function traces are not.
// Init then replaces all three.
bool HdAvcWriterMcmd::m_monFlagMsg = false;
bool HdAvcWriterMcmd::m_monFlagErr = true;
bool HdAvcWriterMcmd::m_monFlagFuncInOut = false;
// The pointer itself is volatile, not the writer behind it, so every mention of the name is a new
// load. Null means that no writer exists, and Info relies on that.
HdAvcWriterFilter* volatile HdAvcWriterMcmd::mp_writerFilter = nullptr;
void* volatile HdAvcWriterMcmd::mp_ipicWriterFilter = nullptr;
const char* const HdAvcWriterMcmd::m_strHdAvcWriter = "HDAVCW";
const char* const HdAvcWriterMcmd::m_strHdAvcWriterHeader = "[HDAVCW]";
// The entry of null pointers ends the table, so a new subcommand goes before it and the array size
// grows with it, here and in the class.
const MonCmdTbl HdAvcWriterMcmd::m_cmdSubTableHdAvcWrite[2] = {
    {"INFO", &HdAvcWriterMcmd::Info, "Display HdAvc Writer Information"}, {nullptr, nullptr, nullptr}};
// Holds the addresses of the switches, not their values. MESSAGE and INFO share one switch, so a
// change under either name shows under both.
MonFltTbl HdAvcWriterMcmd::m_hdAvcWriterFilter[5] = {{"MESSAGE", &HdAvcWriterMcmd::m_monFlagMsg},
                                                     {"ERROR", &HdAvcWriterMcmd::m_monFlagErr},
                                                     {"FUNCINOUT", &HdAvcWriterMcmd::m_monFlagFuncInOut},
                                                     {"INFO", &HdAvcWriterMcmd::m_monFlagMsg},
                                                     {nullptr, nullptr}};

namespace {

constexpr UInt32 kLineWidth = 58;

// Builds the run in a local buffer and prints it with one call. The count is cut to kLineWidth
// before the loop, which keeps the terminating zero inside the 59 bytes; a count of 0 prints an
// empty string.
void put_repeat(char c, UInt32 n) {
    char line[kLineWidth + 1];
    if (n > kLineWidth) n = kLineWidth;
    for (UInt32 i = 0; i < n; ++i) line[i] = c;
    line[n] = 0;
    MonLib::PutStr(line);
}

}  // namespace

void HdAvcWriterMcmd::PrintStr(const char* text) {
    if (m_monFlagMsg) MonLib::PutStr(text);
}

void HdAvcWriterMcmd::PrintStrLn(const char* text) {
    if (!m_monFlagMsg) return;
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

void HdAvcWriterMcmd::PrintCrLf() {
    if (m_monFlagMsg) MonLib::PutCrLf();
}

void HdAvcWriterMcmd::PrintHeader(const char* text) {
    if (!m_monFlagMsg) return;
    MonLib::PutStr(m_strHdAvcWriterHeader);
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

void HdAvcWriterMcmd::PrintBool(const char* text, bool value) {
    if (!m_monFlagMsg) return;
    MonLib::PutStr(text);
    MonLib::PutStr(value ? "true" : "false");
}

// Both calls test the message switch themselves, so with messages off neither the text nor a stray
// line end comes out. The other Ln variants built from two prints work the same way.
void HdAvcWriterMcmd::PrintBoolLn(const char* text, bool value) {
    PrintBool(text, value);
    PrintCrLf();
}

void HdAvcWriterMcmd::PrintHex(const char* text, UInt32 digits, UInt32 value) {
    if (!m_monFlagMsg) return;
    MonLib::PutStr(text);
    MonLib::PutHex(static_cast<int>(digits), value);
}

void HdAvcWriterMcmd::PrintHexLn(const char* text, UInt32 digits, UInt32 value) {
    PrintHex(text, digits, value);
    PrintCrLf();
}

void HdAvcWriterMcmd::PrintDec(const char* text, UInt32 value) {
    if (!m_monFlagMsg) return;
    MonLib::PutStr(text);
    MonLib::PutDec(value);
}

void HdAvcWriterMcmd::PrintDecLn(const char* text, UInt32 value) {
    PrintDec(text, value);
    PrintCrLf();
}

void HdAvcWriterMcmd::PrintDashLine() {
    put_repeat('-', kLineWidth);
    MonLib::PutCrLf();
}

// Doesn't test the message switch, so the dump methods return early before they reach it.
void HdAvcWriterMcmd::PrintTitle(const char* title) {
    MonLib::PutStr("-- ");
    MonLib::PutStr(title);
    // Counts the three characters of the leading dashes and blank. "HdAvcWriterFilter Info" has 22
    // characters, so used is 25, and one blank and 32 dashes bring the line to 58.
    const UInt32 used = 3 + static_cast<UInt32>(std::strlen(title));
    // The limit of 57 leaves room for the blank and keeps the unsigned subtraction below from
    // wrapping. At exactly 57 the blank ends the line with no dashes; a longer title is printed
    // whole without padding.
    if (used <= kLineWidth - 1) {
        MonLib::PutStr(" ");
        put_repeat('-', kLineWidth - used - 1);
    }
    MonLib::PutCrLf();
}

void HdAvcWriterMcmd::PrintFuncIn(const char* function) {
    if (!m_monFlagFuncInOut) return;
    MonLib::PutStr(m_strHdAvcWriterHeader);
    MonLib::PutStr(function);
    MonLib::PutStr(" In");
    MonLib::PutCrLf();
}

void HdAvcWriterMcmd::PrintFuncOut(const char* function, UInt32 result) {
    if (!m_monFlagFuncInOut) return;
    MonLib::PutStr(m_strHdAvcWriterHeader);
    MonLib::PutStr(function);
    MonLib::PutStr(" Out  errCd:0x");
    MonLib::PutHex(8, result);
    MonLib::PutCrLf();
}

// Depends on the error switch alone, so at level 1 errors come out while messages stay off.
void HdAvcWriterMcmd::PrintError(const char* text, UInt32 code, UInt32 line) {
    if (!m_monFlagErr) return;
    MonLib::PutStr(m_strHdAvcWriterHeader);
    MonLib::PutStr(" Error ");
    MonLib::PutStr(text);
    MonLib::PutStr(" errcd : 0x");
    MonLib::PutHex(8, code);
    MonLib::PutStr(" line : ");
    MonLib::PutDec(line);
    MonLib::PutCrLf();
}

namespace {

// Keeps the low 32 bits of an address, which fits the eight digits of the dumps. Where pointers
// are 64 bits wide the upper half is dropped, so the result is for display and can't be turned
// back into a pointer.
UInt32 address_word(const void* p) { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

// The early return is needed because PrintTitle and PrintDashLine print whatever the switch says;
// without it, bare titles would appear with messages off.
void HdAvcWriterMcmd::PrintInitParam(const HdAvcWriterFilter& writer) {
    if (!m_monFlagMsg) return;
    const HdAvcWriterFilter::HdAvcWriterInitParam& init = writer.GetInitParam();
    PrintTitle("BaseMovieWriterInitParam");
    PrintHexLn(" streamBufferTopAddress   : 0x", 8, address_word(init.base.streamBufferTopAddress));
    PrintHexLn(" streamBufferSize         : 0x", 8, init.base.streamBufferSize);
    PrintHexLn(" blockSizeOfWriting       : 0x", 8, init.base.blockSizeOfWriting);
    PrintHexLn(" p_dfs                    : 0x", 8, address_word(init.base.p_dfs));
    PrintHexLn(" p_driveMonitor           : 0x", 8, address_word(init.base.p_driveMonitor));
    PrintTitle("HdAvcWriterInitParam");
    PrintHexLn(" p_recEtc                 : 0x", 8, address_word(init.p_recEtc));
    PrintHexLn(" epuNumInRuv              : 0x", 8, init.epuNumInRuv);
    PrintBoolLn(" b_dbFlushFlag            : ", init.b_dbFlushFlag);
    PrintDashLine();
}

void HdAvcWriterMcmd::PrintWriteAttribute(const HdAvcWriterFilter& writer) {
    if (!m_monFlagMsg) return;
    const HdAvcWriterFilter::WriteAttribute& a = writer.GetWriteAttribute();
    PrintTitle("Set Write Param");
    // These labels carry no 0x, yet the values are hexadecimal: 16 is shown as 00000010.
    // PrintRecParam shows its aspectRatio in decimal.
    PrintHexLn(" recMode                  : ", 8, a.recMode);
    PrintHexLn(" pictureType              : ", 8, a.pictureType);
    PrintHexLn(" videoType                : ", 8, a.videoType);
    PrintHexLn(" audioType                : ", 8, a.audioType);
    PrintHexLn(" audioChannelNum          : ", 8, a.audioChannelNum);
    PrintHexLn(" aspectRatio              : ", 8, a.aspectRatio);
    PrintHexLn(" pgType                   : ", 8, a.pgType);
    PrintHexLn(" b_xvYccEnable            : ", 8, a.b_xvYccEnable);
    PrintHexLn(" p_aviThumbnail           : ", 8, address_word(a.p_aviThumbnail));
    PrintDashLine();
}

// The 33-bit time stamps are shown in two parts, the low 32 bits from a field of their own and bit
// 32 from timeBits.
void HdAvcWriterMcmd::PrintRecParam(const HdAvcWriterFilter& writer) {
    if (!m_monFlagMsg) return;
    const HdAvcWriterFilter::RecParam& p = writer.GetRecParamRecord();
    PrintTitle("Rec Param");
    PrintHexLn(" pmtPid                   : 0x", 4, p.pmtPid);
    PrintHexLn(" videoPid                 : 0x", 4, p.videoPid);
    PrintHexLn(" audioPid                 : 0x", 4, p.audioPid);
    PrintHexLn(" pgPid                    : 0x", 4, p.pgPid);
    PrintBoolLn(" b_existPgStream          : ", p.b_existPgStream != 0);
    PrintDecLn(" audioAlignmentTiming     : ", p.audioAlignmentTiming);
    PrintDecLn(" streamAlignmentTiming    : ", p.streamAlignmentTiming);
    PrintBoolLn(" b_isSeamlessRec          : ", p.b_isSeamlessRec != 0);
    PrintBoolLn(" b_enableTimeStampInfo    : ", p.b_enableTimeStampInfo != 0);
    PrintDecLn(" resolution.h             : ", p.resolutionH);
    PrintDecLn(" resolution.v             : ", p.resolutionV);
    PrintDecLn(" aspectRatio              : ", p.aspectRatio);
    PrintBoolLn(" b_isLine21Rec            : ", p.b_isLine21Rec != 0);
    PrintDecLn(" videoInputBufferValue    : ", p.videoInputBufferValue);
    PrintDecLn(" audioInputBufferValue    : ", p.audioInputBufferValue);
    PrintDecLn(" targetVbrBufferValue     : ", p.targetVbrBufferValue);
    PrintDecLn(" guaranteedVbrBufferValue : ", p.guaranteedVbrBufferValue);
    PrintDecLn(" videoStartPts31_0        : ", p.videoStartPts31_0);
    // Bits 0 to 3 of timeBits are bit 32 of the video PTS, the audio PTS, the video DTS and the
    // SCR base. With timeBits 5 the video PTS and the video DTS show 1, the other two 0.
    PrintDecLn(" videoStartPts32          : ", p.timeBits & 1);
    PrintDecLn(" audioStartPts31_0        : ", p.audioStartPts31_0);
    PrintDecLn(" audioStartPts32          : ", (p.timeBits >> 1) & 1);
    PrintDecLn(" videoStartDts31_0        : ", p.videoStartDts31_0);
    PrintDecLn(" videoStartDts32          : ", (p.timeBits >> 2) & 1);
    PrintDecLn(" startScrBase31_0         : ", p.startScrBase31_0);
    PrintDecLn(" startScrBase32           : ", (p.timeBits >> 3) & 1);
    PrintDecLn(" startScrExtension        : ", p.startScrExtension);
    PrintDecLn(" maxGraphicsPacketCnt     : ", p.maxGraphicsPacketCnt);
    PrintBoolLn(" b_existEndOfSequence     : ", p.b_existEndOfSequence != 0);
    PrintBoolLn(" b_existEndOfStream       : ", p.b_existEndOfStream != 0);
    PrintBoolLn(" b_isHighProfile          : ", p.b_isHighProfile != 0);
    PrintDashLine();
}

// Sets all three switches on each call, so nothing of an earlier level remains. Level 3 gives the
// same switches as level 2, and level 5 or a negative one turns everything off.
void HdAvcWriterMcmd::SetLevel(int level) {
    m_monFlagErr = level >= 1 && level <= 4;
    m_monFlagMsg = level >= 2 && level <= 4;
    m_monFlagFuncInOut = level == 4;
}

void HdAvcWriterMcmd::Init() {
    UInt8 level = 0;
    const UInt32 rc = BackupLib::GetEepData(kLevelItem, 1, &level);
    // A failed read counts as level 0, which turns off even the error lines that were on before
    // Init.
    SetLevel(rc == 0 ? level : 0);
    MonLib::AddFilterGroup(m_strHdAvcWriter, m_hdAvcWriterFilter);
    MonLib::AddCmd(m_strHdAvcWriter, &HdAvcWriterMcmd::ExecCmdHdAvcWrite, "HdAvcWriterFilter MONITER COMMAND");
}

// Drops the first argument, so the subcommand's name comes first for the table lookup. argc must
// be at least 1.
int HdAvcWriterMcmd::ExecCmdHdAvcWrite(long argc, char** argv) {
    return MonLib::ExecSubCmd(m_cmdSubTableHdAvcWrite, argc - 1, argv + 1);
}

int HdAvcWriterMcmd::Info(long, char**) {
    // Loads the volatile pointer once, so the null test and all the dumps below work on the same
    // value even if the static changes meanwhile.
    HdAvcWriterFilter* writer = mp_writerFilter;
    if (writer == nullptr) {
        MonLib::PutStr("HdAvcWriterFilter is not Create.");
        MonLib::PutCrLf();
        return 0;
    }
    // The switch is saved and forced on because the dumps print nothing without it. Every path
    // from here must reach the restoring line, or messages would stay on after the command. While
    // the dump runs, messages printed elsewhere come out too.
    const bool msg = m_monFlagMsg;
    m_monFlagMsg = true;
    put_repeat('=', kLineWidth);
    MonLib::PutCrLf();
    PrintTitle("HdAvcWriterFilter Info");
    PrintHexLn("mp_writerFilter           : 0x", 8, address_word(writer));
    PrintHexLn("size of writerFilter      : 0x", 8, static_cast<UInt32>(sizeof(HdAvcWriterFilter)));
    PrintDashLine();
    PrintInitParam(*writer);
    PrintWriteAttribute(*writer);
    PrintRecParam(*writer);
    put_repeat('=', kLineWidth);
    MonLib::PutCrLf();
    m_monFlagMsg = msg;
    return 0;
}
