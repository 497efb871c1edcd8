// The flash backup service's diagnostics: six switchable text channels, a small local
// event log of its flash operations, the name tables of its codes, types and statuses,
// the fault-injection flags the flash layer obeys, and the "DFB" console.
#pragma once

#include <cstdint>

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class DFCM;

class DVDFlashBackup_Mcmd {
public:
    struct LocalLogEntry {
        UInt32 time;  // bits 22-26 hour, 16-21 minute, 10-15 second, 0-9 millisecond
        UInt16 event;
        UInt16 a, b, c;
    };
    struct CodeName {
        Int32 code;
        char name[80];
    };
    struct TypeName {
        Int32 type;
        char name[14];
        Int32 singleId;
    };
    struct StatusName {
        Int32 status;
        char name[14];
    };

    static void LowDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void LowDebugPrintLn(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void DebugPrintLn(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void ErrorPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void ErrorPrintLn(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void FStPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void FStPrintLn(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void LogPrintLn(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Console output (MCmd channel); "Ln" ends the line.
    static void MCmdPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void MCmdPrintLn(const char* format, ...) __attribute__((format(printf, 1, 2)));

    static void LocalLog(UInt32 event, UInt32 a, UInt32 b, UInt32 c);
    static void LocalLogStart();
    static void LocalLogStop();
    static void LocalLogDump();

    static void InitMonitor();
    static void ReleaseMonitor();

    static const char* GetErrorName(int code);
    static const char* GetFileErrorName(int code);
    static const char* GetFileTypeName(Int32 type, Int32 id);
    static const char* GetFileStatusName(Int32 status);
    static int FindFileTypeIndex(Int32 type, const char* text);
    static int ParseFileTypeName(const char* text, Int32* type, Int32* id);
    static int ParseFileStatusName(const char* text, Int32* status);
    static void PrintFileTypeList();

    static int SetCtrlInfoNextWriteCrash(long argc, char** argv);
    static int ExecErrorModePrepare(long argc, char** argv);

    // The console "DFB", which inspects the engine through the sector store above it
    // (flashbackup/store/dfb_console.cpp): the store hands its entry to the engine at its
    // start (SetConsole, before the engine's Init), and InitMonitor registers it. Without an
    // entry the engine runs without its console.
    static int DvdFlashBackup(long argc, char** argv);
    static void CtrlInfoParameters(const UInt8* record);
    static void SetConsole(int (*entry)(long argc, char** argv));

    static bool m_lowDebugFlg;
    static bool m_debugFlg;
    static bool m_fStFlg;
    static bool m_errorFlg;
    static bool m_mCmdFlg;
    static bool m_logFlg;
    static MonFltTbl m_DFBFilter[7];
    static char m_tmpStr[512];
    static MonCtrl* mp_monCtrl;
    static int (*s_console)(long argc, char** argv);
    static LocalLogEntry localLog[128];
    static Int32 localLogIndex;
    static bool localLogEnable;
    static bool m_nextWriteCrashFlag;
    static bool m_ctrlInfoNextWriteCrashFlag;
    static Int32 m_fileTypeOfNextWriteCrash;
    static char m_ErrorCodeStr[256];
    static char m_tmpTypeStr[14];
    static char m_tmpStatusStr[14];
    static UInt8 m_ctrlInfo[512];
    static UInt8 m_readBuffer[512];

    static const CodeName FBS_ERR_LIST[50];
    static const CodeName FBS_FILE_ERR_LIST[17];
    static TypeName fileTypeDebugStrList[30];
    static const StatusName fileStatusDebugStrList[7];
    static const MonCmdTbl a_cmdSubTabDFB[];
};
