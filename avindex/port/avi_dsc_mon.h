// AviDscMon: the debug monitor and trace printer of the still-camera AV-index interface
// and of the AV-index layers below it (the library, the accessor, the flash-info
// accessor), and the console command "AVI" of the media core's "MON>" console.
//
// The trace printer with its level mask, the texts of the interface's values and their
// printers, the list of live control objects (AviCtrl, at most two) the console works on,
// and the command with its rows. The layers above this monitor hand in what it cannot reach
// itself: the flash-info accessor its commands and log print (SetFlashMon), the accessor
// its commands (SetAcsrMon), and the control objects' side its test-command tables and its
// dumps (SetApiMon).
//
// No lock: Print may be called from any thread (lines printed together may interleave);
// the name functions and the value printers share one print buffer, so a text given for
// an unknown value holds only until the next such call.
#pragma once

#include <cstdint>

#include "avindex/port/avi_port_services.h"
#include "mpr/utils/mon_lib.h"

class AviCtrl;
class MonCtrl;

class AviDscMon {
public:
    // Level bits: 0x01 error reports (error channel), 0x02 results and mode changes, 0x04
    // finer traces, 0x08 the recording-content controller, 0x10 internal values.
    static constexpr uint32_t kLevelError = 0x01;
    static constexpr uint32_t kLevelResult = 0x02;
    static constexpr uint32_t kLevelTrace = 0x04;
    static constexpr uint32_t kLevelRecCnt = 0x08;
    static constexpr uint32_t kLevelValues = 0x10;
    // Prefix kinds: 0 "[DSC IF] " (the public operations), 1 none, others 9 blanks.
    static constexpr int kPrefixDscIf = 0;
    static constexpr int kPrefixNone = 1;
    // The instance list's length and the print buffer's size (with its NUL).
    static constexpr uint32_t kMaxInstances = 2;
    static constexpr uint32_t kPrintBufferSize = 512;
    // The interface version the dump shows (the still-camera API's, 910230100).
    static constexpr uint32_t kIfVersion = 910230100;

    // Once a start (the first use after a power-on or End): the instance list emptied, the
    // two channels (error on, message off), level 1, no time stamps, the filter group "AVI"
    // and the console command "AVI".
    static void Init();
    // The monitor as a power-on finds it: not started, no control object listed, level 1, no
    // time stamps. Its next use starts it again (Init), which lists the group "AVI" with the
    // console of that machine: a start of the media core's console clears the groups, and a
    // monitor started by a machine before would otherwise leave its switches unlisted.
    static void End();
    // The filter group "AVI" (its "ERR" and "MSG" switches) once more: each start of the
    // media core's console clears the groups and keeps the commands, so the console's
    // installers register it at every start (a group already listed keeps its row). Runs
    // Init first when it has not run.
    static void RegisterFilterGroup();
    // Runs Init when it has not run; always 1.
    static int CheckInit();
    static uint32_t GetMonLevel();
    static void SetMonLevel(uint32_t mask);
    // The time of day before every Print line; off from Init on and switched by nothing in
    // the system (a developer's switch, from a debugger or a test).
    static void SetTimeStamp(bool on);

    // One trace on the error channel (errorFlag non-zero) or the message channel, after the
    // time of day (when switched on), "[AVI]" and the prefix. The format: "%%", "%c", "%s",
    // "%d" (unsigned decimal), "%x" (8 hex digits); "%" with a digit 1-8 or "l" before "d"
    // (decimal) or "x"/"X" (that many hex digits, "l" 8); "%" with any other character
    // ("%X" too) prints nothing and takes no value; a backslash and "n" print CR LF. Values
    // of "%d" and "%x" are unsigned int, with "l" unsigned long. Nothing is appended.
    static void Print(int prefixKind, int errorFlag, const char* format, ...);
    static void PrintStart(int prefixKind, const char* name);
    static void PrintEnd(int prefixKind, const char* name);

    // ---- texts of values (an unknown value is formatted into the print buffer) ----
    static const char* GetTypeName(uint32_t type);          // TYPE_ANY, TYPE_MP4_MPEG4, TYPE_MP4_AVC
    static const char* GetCategoryName(uint32_t category);  // CATEGORY_FAVORITE, CATEGORY_SHAREMARK
    static const char* GetErrorName(uint32_t code);         // the interface's ER_* result codes
    // The name of a result code of the interface; null for another value.
    static const char* FindErrorName(uint32_t code);

    // ---- value printers: the message channel, "[AVI]", the label and the value ----
    // label "=[" name "]" LF, with "Unknown" for a value out of the set.
    static void PrintRescueType(const char* label, uint32_t value);
    static void PrintRescueInfo(const char* label, uint32_t value);
    static void PrintSizeInfo(const char* label, uint32_t value);
    // label "=[0x" each byte in two digits "]" CR LF.
    static void PrintHexData(const char* label, uint32_t length, const uint8_t* bytes);
    static void PrintHex2(const char* label, unsigned long first, unsigned long second);  // "=[0x%08lX 0x%08lX]\n"
    static void PrintHex(const char* label, unsigned long value);                         // "=[0x%08lX]\n"
    static void PrintDec(const char* label, unsigned long value);                         // "=[%lu]\n"
    static void PrintBool(const char* label, bool flag);                                  // "=[true]\n", "=[false]\n"
    static void PrintStr(const char* label, const char* text);                            // "=[" text "]\n"
    // "=[yyyy/mm/dd hh:mm:ss(zone)]\n".
    static void PrintDateTime(const char* label, const CS_AviDateTime& time);
    static void PrintLabel(const char* label);
    // The text and CR LF, without the tag.
    static void PrintLine(const char* text);
    // On the error channel: label " Error=[" name "] Line:" line CR LF.
    static void PrintError(const char* label, uint32_t result, uint32_t line);
    // A label of the dump: formatted and padded with blanks to the dump's common width (a
    // longer one is kept whole up to 63 characters). The text holds until the next call.
    static const char* DumpLabel(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static constexpr int kDumpLabelWidth = 44;
    // A time of the AV index (seconds since 1972-01-01 00:00:00) as a date-time, zone 0.
    static void SecondsToDateTime(uint32_t seconds, CS_AviDateTime* time);

    // ---- the instance list: control objects in order of registration ----
    // Appended unless two are registered or it is the first entry already.
    static void Regist(AviCtrl* ctrl);
    // Removed (the second moves up); one not in the list changes nothing. The console's
    // current position stays as it was: Change selects another.
    static void Unregist(AviCtrl* ctrl);
    static uint32_t GetRegistCount();
    // The entry at a position, null past the list.
    static AviCtrl* GetInstance(uint32_t position);
    // The entry the test commands work on (null when none is registered there).
    static AviCtrl* GetCurrentInstance();
    static uint32_t GetCurrentId();
    // The position the test commands work on from now on (the console's Change, and its Init
    // for the control object it made); a position past the list changes nothing.
    static void SelectInstance(uint32_t position);

    // Console words: a whole word of decimal digits with an optional "-" (ReadDec), or of
    // hexadecimal digits (ReadHex), within the bounds; false for anything else (an empty
    // word, another character, a value out of range), the value then untouched.
    static bool ReadDec(const char* word, int64_t min, int64_t max, int64_t* value);
    static bool ReadHex(const char* word, uint64_t max, uint64_t* value);

    // The handler of the console command "AVI".
    static int SetCmd(long argc, char** argv);
    // ": Few argument(s).", CR LF, the help text of the row of that name (any case) in the
    // command's table, then in the CAM and DSC tables, CR LF; always 1.
    static int ShowUsage(const char* name);

    // The flash-info accessor's console command (the handler of the "FLASH" row, given the
    // row's own word first) and its log print (the second half of "AllLog"); null takes
    // them away.
    typedef int (*AllLogFunc)(long count, long dataFlag);
    static void SetFlashMon(MonCmdFunc flashCmd, AllLogFunc allLog);
    // The accessor's console (the handler of the "AVI" row, given the row's own word first),
    // handed in by the accessor, which sits above this monitor; null takes it away.
    static void SetAcsrMon(MonCmdFunc acsrCmd);
    // What the control objects' side hands in: the CAM and DSC test-command tables, the
    // accessor manager's dump (the first part of "Dump") and the dump of one instance's
    // members (after its heading); null takes them away.
    struct ApiCmds {
        const MonCmdTbl* camTable;
        const MonCmdTbl* dscTable;
        void (*mgrDump)();
        void (*dumpInstance)(AviCtrl* ctrl);
    };
    static void SetApiMon(const ApiCmds* cmds);

private:
    static int SetLevelCmd(long argc, char** argv);
    static int SetDbgLevelCmd(long argc, char** argv);
    static int ListCmd(long argc, char** argv);
    static int ChangeCmd(long argc, char** argv);
    static int DumpCmd(long argc, char** argv);
    static int AllLogCmd(long argc, char** argv);
    static int AcsrCmd(long argc, char** argv);
    static int FlashCmd(long argc, char** argv);
    static int CamCmd(long argc, char** argv);
    static int DscCmd(long argc, char** argv);
    static void PrintList();
    static void Dump();
    static void PrintStartEnd(int prefixKind, const char* name, const char* what);
    static void PrintTimeStamp(const MonCtrl* channel);
    static void PrintValue(const char* label, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void PrintNamed(const char* label, const char* name);

    static const char s_cmdName[4];
    static const char s_cmdHelpMsg[];
    static const MonCmdTbl s_subCmdTable[];
    static uint32_t s_monlevel;
    static char s_printBuffer[kPrintBufferSize];
    static char s_labelBuffer[64];
    static uint32_t s_state;
    static uint32_t s_registCount;
    static uint32_t s_currentId;
    static AviCtrl* s_aviCtrlId[kMaxInstances];
    static MonCtrl* s_monErrId;
    static MonCtrl* s_monMsgId;
    static MonFltTbl s_monFilter[3];
    static bool s_bTimeStampFlg;
    static MonCmdFunc s_flashCmd;
    static MonCmdFunc s_acsrCmd;
    static AllLogFunc s_allLog;
    static const ApiCmds* s_apiCmds;
};
