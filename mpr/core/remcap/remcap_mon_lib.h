// RemcapMonLib: the diagnosis side of the remaining-capacity calculators: the registry of
// live calculators (three slots), the API trace, the debug prints, the debug size taken
// off the free space, and the record dump. RemcapMcmd is the "REMCAP" console command.
// The statics serve diagnosis only and are not locked.
#pragma once

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class BaseDcfRemcap;
struct RemainCapacityInfo;

class RemcapMonLib {
public:
    static constexpr UInt32 kSwitchItem = 0x101E200;
    static constexpr UInt32 kSlotNum = 3;
    static constexpr UInt32 kLogMain = 240;
    struct Slot {
        UInt32 type;
        BaseDcfRemcap* remcap;
    };

    // Registers "REMCAP", its filter group, reads the switches and empties the registry.
    static void Init();
    // The core's end: the switches and the console's subtraction back to their power-on values.
    static void End();
    static void ReadSwitches();
    static void TraceApi(const void* object, UInt32 type, UInt32 method, bool withLog);
    static void Register(BaseDcfRemcap* remcap);
    static void Unregister(BaseDcfRemcap* remcap);
    static const char* ClassName(UInt32 type);
    static const char* MethodName(UInt32 method);
    static UInt32 GetDebugSubtract() { return m_debugRemainCapacityToSubtract; }
    static bool DebugOn() { return m_debugFlag != 0 && m_filterFlag[2]; }
    static void Debug(const char* text);
    static void DebugDec(const char* text, UInt32 value);
    static void DumpRemCap(const RemainCapacityInfo* info);

    static bool m_filterFlag[3];  // "REMCAP" dump, "API" trace, "DEBUG" prints
    static UInt32 m_debugFlag;
    static UInt32 m_remcapNum;
    static Slot m_remcap[kSlotNum];
    static Int32 m_currentRemcapIndex;
    static UInt32 m_debugRemainCapacityToSubtract;
    static MonFltTbl m_remcapFilter[4];
};

class RemcapMcmd {
public:
    static int Remcap(long argc, char** argv);
    static const MonCmdTbl m_cmdSubTableRemcap[6];

private:
    static int View(long argc, char** argv);
    static int Set(long argc, char** argv);
    static int Api(long argc, char** argv);
    static int DebugCmd(long argc, char** argv);
    static int Eep(long argc, char** argv);
};
