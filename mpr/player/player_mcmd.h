// PlayerMcmd: the print channels of the playback components (error, console, information,
// debug, each switched by a flag of the "PLAYER" filter group) and the "PLAYER" console
// command, which reaches the players through the interfaces registered here.
#pragma once

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class BaseCcIf;

class PlayerMcmd {
public:
    enum InstanceType : UInt32 { kMoviePlayer = 0, kStillPlayer = 1, kIndexPlayer = 2, kAudioPlayer = 3 };

    static bool ErrMsgFlag;
    static bool MCmdFlag;
    static bool InfMsgFlag;
    static bool DbgMsgFlag;
    static MonFltTbl MsgDesc[5];

    // Registers "PLAYER" and its filter group; the flags to their start values and no
    // interface registered.
    static void Init();
    // 1; another type prints the illegal-value error and registers nothing.
    static UInt32 SetInstance(UInt32 type, BaseCcIf* instance);
    static void ClearInstance(UInt32 type);

    static int ExecCmdPlayer(long argc, char** argv);
    static int PrintInstanceInfo(long argc, char** argv);
    static int ExecTest(long argc, char** argv);
    static int TestGetEditDivideInfo(long argc, char** argv);
    static int TestCallback(long argc, char** argv);

    // The channels: a text, a value, a head ("[Player] : " and a text), a line end.
    static void ErrMsg(const char* text, bool lineEnd = false) { PutMsg(text, ErrMsgFlag, lineEnd); }
    static void InfMsg(const char* text, bool lineEnd = false) { PutMsg(text, InfMsgFlag, lineEnd); }
    static void DbgMsg(const char* text, bool lineEnd = false) { PutMsg(text, DbgMsgFlag, lineEnd); }
    static void PrintMsg(const char* text, bool lineEnd = false) { PutMsg(text, MCmdFlag, lineEnd); }
    static void PutMsg(const char* text, bool on, bool lineEnd = false);
    static void ErrHex(UInt32 digits, UInt32 value, bool lineEnd = false) { PutHex(digits, value, ErrMsgFlag, lineEnd); }
    static void InfHex(UInt32 digits, UInt32 value, bool lineEnd = false) { PutHex(digits, value, InfMsgFlag, lineEnd); }
    static void DbgHex(UInt32 digits, UInt32 value, bool lineEnd = false) { PutHex(digits, value, DbgMsgFlag, lineEnd); }
    static void PrintHex(UInt32 digits, UInt32 value, bool lineEnd = false) { PutHex(digits, value, MCmdFlag, lineEnd); }
    static void PutHex(UInt32 digits, UInt32 value, bool on, bool lineEnd = false);
    static void ErrDec(UInt32 value, bool lineEnd = false) { PutDec(value, ErrMsgFlag, lineEnd); }
    static void InfDec(UInt32 value, bool lineEnd = false) { PutDec(value, InfMsgFlag, lineEnd); }
    static void DbgDec(UInt32 value, bool lineEnd = false) { PutDec(value, DbgMsgFlag, lineEnd); }
    static void PrintDec(UInt32 value, bool lineEnd = false) { PutDec(value, MCmdFlag, lineEnd); }
    static void PutDec(UInt32 value, bool on, bool lineEnd = false);
    static void ErrHead(const char* text = "") { PutHead(text, ErrMsgFlag); }
    static void InfHead(const char* text = "") { PutHead(text, InfMsgFlag); }
    static void DbgHead(const char* text = "") { PutHead(text, DbgMsgFlag); }
    static void PrintHead(const char* text = "") { PutHead(text, MCmdFlag); }
    // Printed whatever the flags say.
    static void PutHead(const char* text = "", bool on = true);
    static void ErrCrLf() { NewLine(ErrMsgFlag); }
    static void InfCrLf() { NewLine(InfMsgFlag); }
    static void DbgCrLf() { NewLine(DbgMsgFlag); }
    static void PrintCrLf() { NewLine(MCmdFlag); }
    static void NewLine(bool on);
    static void NewLine() { NewLine(InfMsgFlag); }

private:
    static MonCmdTbl m_cmdTblPlayer[3];
    static MonCmdTbl a_cmdSubTblTestPlayer[3];
};
