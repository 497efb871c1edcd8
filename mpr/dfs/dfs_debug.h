// DFS diagnostics: the names of the DFS functions, result codes and open modes, the
// console switches of the "DFS" filter group, the print routines of the library, and the
// simulated-error table that lets a tester make a chosen function fail.
#pragma once

#include "mpr/dfs/dfs_global.h"
#include "mpr/utils/mpr_types.h"

class dfs_Debug {
public:
    // Console switches, one byte each; registered as the filter group "DFS".
    static bool m_bAtaTrace, m_bBackup, m_bError, m_bFuncError, m_bFuncInOut, m_bFuncTime, m_bInfo;
    // Sets the switches from dfs_Param::m_monFilter and registers the group.
    static void InitSwitches();

    // The name of a FuncID, or null above 101 (and for the unused 18); -1 prints the list.
    static const char* GetFunctionName(UInt32 funcId);
    // "ok", "Invalid Parameter", a listed DFS text, or "Unknown"; -1 prints the list.
    static const char* GetErrorName(UInt32 code);
    // The names of the open-mode entries whose bits the mode holds, joined by " | ".
    static void PrintOpenMode(int enable, UInt32 mode);
    static const char* GetDeviceKindName(Int32 kind);

    // ---- print routines (print nothing when enable is 0) ----
    static void PutPrefix(int enable);
    static void PutMsg(int enable, const char* a, const char* b = nullptr, const char* c = nullptr);
    static void PutHex(int enable, const char* text, UInt32 value);
    static void PutDfsHex(int enable, const char* text, UInt32 value);
    static void PutDec(int enable, const char* text, UInt32 value);
    static void PutDfsDec(int enable, const char* text, UInt32 value);
    static void PutHexDec(int enable, const char* text, UInt32 value);
    static void PutSwitch(int enable, const char* text, bool on);
    static void PutBanner(int enable, int style, const char* title);
    static void PutErrorBox(int enable, const char* text, UInt32 number, UInt32 ec1, UInt32 ec2);
    static void Drain();

    // ---- simulated errors ----
    static constexpr UInt32 kSimulateErrorNum = 10;
    struct SimulateError {
        UInt8 active;
        UInt8 armed;
        char deviceName[13];
        char fileName[13];
        UInt32 funcId;
        UInt32 result;
        UInt32 delay;     // seconds before the entry fires
        UInt32 position;  // Read, Write, WriteAndFlush: 0 any
    };
    static SimulateError m_simulateErrorTable[kSimulateErrorNum];
    static UInt8 m_enableSimulateError;
    static char m_deviceName[13];

    static void ResetSimulateError();
    static void EnableSimulateError(bool on);
    // 0, or 1 for a bad index.
    static UInt32 SetSimulateError(UInt32 index, const SimulateError& entry);
    static UInt32 GetSimulateError(UInt32 index, SimulateError* out);
    static void SetSimulateDevice(const char* name);
    static UInt32 GetSimulateErrorTableSize() { return kSimulateErrorNum; }
    // Enter arms the active entries of the function; Leave disarms those of the device.
    static void ArmSimulateError(UInt32 funcId);
    static void DisarmSimulateError(UInt32 funcId);
    // Asked by every back-end entry before it touches the file system: the result of the
    // first entry that fires, or 0.
    static UInt32 CheckSimulateError(const char* device, const char* file, UInt64 position, UInt32 length);
};
