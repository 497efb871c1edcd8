// The media managers' binary log writer: entry and exit of public operations, start and
// end of commands on a manager's thread, error records with the reporting source file, and
// traced parameters, lists and answer fields. Every record goes to the media core's event
// log with kind 2 and main id 0xB0; all data words are 16 bits wide.
#pragma once

#include "mpr/utils/mpr_types.h"

class MMgr_Log {
public:
    static constexpr UInt32 kMain = 0xB0;
    static constexpr UInt32 kKind = 2;
    // Module codes.
    static constexpr UInt16 kModuleDisc = 0x2000, kModuleAvi = 0x3000, kModuleDscMp4 = 0x5000,
                            kModuleBgm = 0x4000, kModuleController = 0x6000, kModuleCommon = 0x7000,
                            kModuleOther = 0xF000;
    static constexpr UInt16 kChannelOther = 0xF0;
    static constexpr UInt16 kNoFile = 0xFFFF;

    struct Pair {
        UInt32 first;
        UInt32 second;
    };

    MMgr_Log(UInt32 type, UInt32 deviceKind, UInt16 flags);
    virtual ~MMgr_Log();

    UInt16 GetModule() const { return m_module; }
    UInt16 GetChannel() const { return m_channel; }
    void SetChannel(UInt16 a, UInt16 b) { m_channel = static_cast<UInt16>(a | b); }
    // The channel bits of a device kind (no flag bits).
    static UInt16 ChannelOf(UInt32 deviceKind);

    void PutEntry(UInt32 funcId, UInt32 line) const { PutEntry(funcId, m_module, m_channel, line); }
    void PutExit(UInt32 funcId, UInt32 result, UInt32 line) const { PutExit(funcId, m_module, m_channel, result, line); }
    void PutCmdStart(UInt32 funcId, UInt32 line) const { PutCmdStart(funcId, m_module, m_channel, line); }
    void PutCmdEnd(UInt32 funcId, UInt32 result, UInt32 line) const {
        PutCmdEnd(funcId, m_module, m_channel, result, line);
    }
    void PutError(UInt32 funcId, UInt32 code, UInt32 line, const char* file) const {
        PutError(funcId, m_module, m_channel, code, line, file);
    }
    void PutValue(UInt32 funcId, UInt16 value, UInt32 second, UInt32 line) const {
        PutValue(funcId, m_module, m_channel, value, second, line);
    }
    void PutValues(UInt32 funcId, UInt32 v1, UInt32 v2, UInt32 v3, UInt32 line) const {
        PutValues(funcId, m_module, m_channel, v1, v2, v3, line);
    }
    void PutList(UInt32 funcId, const Pair* pairs, UInt32 count, UInt32 line) const {
        PutList(funcId, m_module, m_channel, pairs, count, line);
    }
    // Answers are the command's result records: word 0 the status (nothing is written
    // unless it is 0), the traced fields at the words the function id names.
    void PutInhInfo(UInt32 funcId, const UInt32* answer, UInt32 line) const;
    void PutMediaInfo(UInt32 funcId, const UInt32* answer, UInt32 line) const;

    static void PutEntry(UInt32 funcId, UInt16 module, UInt16 channel, UInt32 line);
    static void PutExit(UInt32 funcId, UInt16 module, UInt16 channel, UInt32 result, UInt32 line);
    static void PutCmdStart(UInt32 funcId, UInt16 module, UInt16 channel, UInt32 line);
    static void PutCmdEnd(UInt32 funcId, UInt16 module, UInt16 channel, UInt32 result, UInt32 line);
    static void PutError(UInt32 funcId, UInt16 module, UInt16 channel, UInt32 code, UInt32 line, const char* file);
    static void PutValue(UInt32 funcId, UInt16 module, UInt16 channel, UInt16 value, UInt32 second, UInt32 line);
    static void PutValues(UInt32 funcId, UInt16 module, UInt16 channel, UInt32 v1, UInt32 v2, UInt32 v3,
                          UInt32 line);
    static void PutList(UInt32 funcId, UInt16 module, UInt16 channel, const Pair* pairs, UInt32 count, UInt32 line);

    // The id of a source file ("mmgrcontrol/MMgrCtrlCmd.cpp", also with folders before it),
    // compared without its extension; 0xFFFF when unknown or null.
    static UInt16 GetFileId(const char* file);

private:
    UInt16 m_module;
    UInt16 m_channel;
};
