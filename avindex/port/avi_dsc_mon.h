// AviDscMon: the debug monitor and trace printer of the still-camera AV-index interface
// and of the AV-index layers below it (the library, the accessor, the flash-info
// accessor), and the console command "AVI" of the media core's "MON>" console.
//
// The trace printer with its level mask and the command with its rows; the flash-info
// accessor hands in its own commands and log print (SetFlashMon) and the still-camera API
// its instance rows and test commands (SetApiMon), since both sit above this monitor.
#pragma once

#include <cstdint>

#include "mpr/utils/mon_lib.h"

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

    // Once per process: the two channels (error on, message off), level 1, the filter
    // group "AVI" and the console command "AVI".
    static void Init();
    // The filter group "AVI" (its "ERR" and "MSG" switches) once more: each start of the
    // media core's console clears the groups and keeps the commands, so the console's
    // installers register it at every start (a group already listed keeps its row). Runs
    // Init first when it has not run.
    static void RegisterFilterGroup();
    // Runs Init when it has not run; always 1.
    static int CheckInit();
    static uint32_t GetMonLevel();
    static void SetMonLevel(uint32_t mask);

    // One trace on the error channel (errorFlag non-zero) or the message channel, after
    // "[AVI]" and the prefix. The format: "%%", "%c", "%s", "%d" (unsigned decimal), "%x"
    // (8 hex digits); "%" with a digit 1-8 or "l" before "d" (decimal) or "x"/"X" (that
    // many hex digits, "l" 8); a backslash and "n" print CR LF. Values of "%d" and "%x"
    // are unsigned int, with "l" unsigned long. Nothing is appended.
    static void Print(int prefixKind, int errorFlag, const char* format, ...);
    static void PrintStart(int prefixKind, const char* name);
    static void PrintEnd(int prefixKind, const char* name);
    // The text and CR LF on the message channel.
    static void PrintLine(const char* text);

    // The handler of the console command "AVI".
    static int SetCmd(long argc, char** argv);

    // The flash-info accessor's console command (the handler of the "FLASH" row, given the
    // row's own word first) and its log print (the second half of "AllLog"); null takes
    // them away.
    typedef int (*AllLogFunc)(long count, long dataFlag);
    static void SetFlashMon(MonCmdFunc flashCmd, AllLogFunc allLog);
    // The accessor's console (the handler of the "AVI" row, given the row's own word first),
    // handed in by the accessor, which sits above this monitor; null takes it away.
    static void SetAcsrMon(MonCmdFunc acsrCmd);
    // The still-camera API's rows (the binary log level, the instance list, the instance
    // change, the dump, the CAM and DSC test commands), handed in by the API, which sits
    // above this monitor; null takes them away.
    struct ApiCmds {
        MonCmdFunc setDbgLevel, list, change, dump, cam, dsc;
    };
    static void SetApiMon(const ApiCmds* cmds);

private:
    static int SetLevelCmd(long argc, char** argv);
    static int AllLogCmd(long argc, char** argv);
    static int FlashCmd(long argc, char** argv);
    static int AcsrCmd(long argc, char** argv);
    static int ApiRow(MonCmdFunc ApiCmds::*row, long argc, char** argv);
    static int SetDbgLevelCmd(long argc, char** argv);
    static int ListCmd(long argc, char** argv);
    static int ChangeCmd(long argc, char** argv);
    static int DumpCmd(long argc, char** argv);
    static int CamCmd(long argc, char** argv);
    static int DscCmd(long argc, char** argv);
    static void ShowUsage(const char* name);
    static void PrintStartEnd(int prefixKind, const char* name, const char* what);

    static const char s_cmdName[4];
    static const char s_cmdHelpMsg[];
    static const MonCmdTbl s_subCmdTable[];
    static uint32_t s_monlevel;
    static uint32_t s_state;
    static MonCtrl* s_monErrId;
    static MonCtrl* s_monMsgId;
    static MonFltTbl s_monFilter[3];
    static MonCmdFunc s_flashCmd;
    static MonCmdFunc s_acsrCmd;
    static AllLogFunc s_allLog;
    static const ApiCmds* s_apiCmds;
};
