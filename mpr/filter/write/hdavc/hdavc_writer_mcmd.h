// HdAvcWriterMcmd: the "HDAVCW" console command and filter group of the AVCHD stream
// writer, with its log switches. The command only reads the current writer's state.
#pragma once

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class HdAvcWriterFilter;

class HdAvcWriterMcmd {
public:
    static constexpr UInt32 kLevelItem = 0x101f600;
    static bool m_monFlagMsg, m_monFlagErr, m_monFlagFuncInOut;
    static HdAvcWriterFilter* volatile mp_writerFilter;
    static void* volatile mp_ipicWriterFilter;
    static const char* const m_strHdAvcWriter;
    static const char* const m_strHdAvcWriterHeader;
    static const MonCmdTbl m_cmdSubTableHdAvcWrite[2];
    static MonFltTbl m_hdAvcWriterFilter[5];

    // Start-up: the switches from the backup store, the filter group and the command.
    static void Init();
    // 1 error only, 2 or 3 error and message, 4 all; others all off.
    static void SetLevel(int level);
    static int ExecCmdHdAvcWrite(long argc, char** argv);
    static int Info(long argc, char** argv);

    // The prints of the writers: messages while m_monFlagMsg is on; line ends are CR LF.
    static void PrintStr(const char* text);
    static void PrintStrLn(const char* text);
    static void PrintCrLf();
    static void PrintHeader(const char* text);  // "[HDAVCW]" and the text
    static void PrintBool(const char* text, bool value);
    static void PrintBoolLn(const char* text, bool value);
    static void PrintHex(const char* text, UInt32 digits, UInt32 value);
    static void PrintHexLn(const char* text, UInt32 digits, UInt32 value);
    static void PrintDec(const char* text, UInt32 value);
    static void PrintDecLn(const char* text, UInt32 value);
    // Always printed (callers test m_monFlagMsg first): 58 dashes, or "-- " and the title
    // padded with a blank and dashes to 58 characters where it leaves room.
    static void PrintDashLine();
    static void PrintTitle(const char* title);
    // Function entry and exit while m_monFlagFuncInOut is on.
    static void PrintFuncIn(const char* function);
    static void PrintFuncOut(const char* function, UInt32 result);
    // An error line while m_monFlagErr is on; `line` tells where it came from.
    static void PrintError(const char* text, UInt32 code, UInt32 line);

    // The dumps of the writer's records (the message switch decides, as for every message).
    static void PrintInitParam(const HdAvcWriterFilter& writer);
    static void PrintWriteAttribute(const HdAvcWriterFilter& writer);
    static void PrintRecParam(const HdAvcWriterFilter& writer);
};
