/*
 * Keeps a small table of live capacity calculators and gives the monitor console commands to look
 * at them and drive them. Register() and Unregister() maintain the table and the current target,
 * and the VIEW and API commands act on that target through rc_current(). Output passes through
 * MonLib and is gated by static flags that ReadSwitches() loads from EEPROM and the console can
 * change. TraceApi(), Debug() and DumpRemCap() are the printing entry points for calculators, each
 * behind its own flag. Init() has to run before the first registration, because it empties the
 * table.
 */
#include "mpr/core/remcap/remcap_mon_lib.h"

#include <cstdint>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/core/remcap/base_dcf_remcap.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/core/remcap/hdd_dcf_remcap.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_str.h"

bool RemcapMonLib::m_filterFlag[3] = {};
// Second gate for debug prints: DebugOn() needs this to be non-zero and m_filterFlag[2] to be set
// as well.
UInt32 RemcapMonLib::m_debugFlag = 0;
UInt32 RemcapMonLib::m_remcapNum = 0;
RemcapMonLib::Slot RemcapMonLib::m_remcap[kSlotNum] = {};
// Slot number of the command target, or -1 when there is none. Code that indexes m_remcap with it
// has to rule out -1 first, as rc_current() does.
Int32 RemcapMonLib::m_currentRemcapIndex = -1;
UInt32 RemcapMonLib::m_debugRemainCapacityToSubtract = 0;
// Each entry binds a filter name to the address of its flag, so the order here must agree with the
// indices used in ReadSwitches(). The null pair closes the table.
MonFltTbl RemcapMonLib::m_remcapFilter[4] = {
    {"REMCAP", &RemcapMonLib::m_filterFlag[0]},
    {"API", &RemcapMonLib::m_filterFlag[1]},
    {"DEBUG", &RemcapMonLib::m_filterFlag[2]},
    {nullptr, nullptr},
};

// Remcap() walks this table until it meets a null name, so the null entry must stay last. A new
// command also needs the array size raised here and in the class declaration.
const MonCmdTbl RemcapMcmd::m_cmdSubTableRemcap[6] = {
    {"VIEW", &RemcapMcmd::View, "REMCAP, STILLSIZE, VOLINFO, DFSPARAM, APPFORMAT, RECMODE, AVCHD"},
    {"SET", &RemcapMcmd::Set, "TARGET <n>, DEBUGSIZE"},
    {"API", &RemcapMcmd::Api, "{HELP, <api>}"},
    {"DEBUG", &RemcapMcmd::DebugCmd, "{ON, OFF}"},
    {"EEP", &RemcapMcmd::Eep, ""},
    {nullptr, nullptr, nullptr},
};

namespace {

void rc_put(const char* t) { MonLib::PutStr(t); }
void rc_crlf() { MonLib::PutCrLf(); }
void rc_line(const char* t) {
    MonLib::PutStr(t);
    MonLib::PutCrLf();
}

// Lists all slots, empty ones as "-", with (*) on the target. Callers update the slot and the
// target index first, so the list shows the state after the change.
void rc_print_list() {
    if (!RemcapMonLib::DebugOn()) return;
    for (UInt32 i = 0; i < RemcapMonLib::kSlotNum; ++i) {
        const RemcapMonLib::Slot& s = RemcapMonLib::m_remcap[i];
        rc_put("[Remcap][Debug] ");
        rc_put(static_cast<Int32>(i) == RemcapMonLib::m_currentRemcapIndex ? " (*) " : " ( ) ");
        MonLib::PutDec(i);
        rc_put(s.remcap != nullptr ? RemcapMonLib::ClassName(s.type) : "-");
        rc_crlf();
    }
}

// Prints a 64-bit size through 32-bit output calls. Values below 4 GiB come out in decimal; larger
// ones are split into hex halves. For example, 5,000,000,000 is 0x12A05F200, so it prints high
// word 1, "<< 32", plus low word 2A05F200.
void rc_dec64(UInt64 v) {
    if ((v >> 32) != 0) {
        rc_put("( ");
        MonLib::PutHex(8, static_cast<UInt32>(v >> 32));
        rc_put(" << 32 ) + ");
        MonLib::PutHex(8, static_cast<UInt32>(v));
    } else {
        MonLib::PutDec(static_cast<UInt32>(v));
    }
    rc_line(" (Byte)");
}

// Returns null both for an index outside the table and for an empty slot, so one null check in the
// caller covers every "no target" case.
BaseDcfRemcap* rc_current() {
    Int32 i = RemcapMonLib::m_currentRemcapIndex;
    if (i < 0 || i >= static_cast<Int32>(RemcapMonLib::kSlotNum)) return nullptr;
    return RemcapMonLib::m_remcap[i].remcap;
}

// Pads to at least two digits for clock fields. Values of 100 and above print in full, so long
// hour counts are not cut.
void rc_dec2(UInt32 v) {
    if (v < 10) rc_put("0");
    MonLib::PutDec(v);
}

void rc_unsupported(const char* label, BaseDcfRemcap* r) {
    rc_put(label);
    rc_put("Unsupported ( ");
    rc_put(RemcapMonLib::ClassName(r->GetType()));
    rc_line(" )");
}

// Maps the format code from HddDcfRemcap::GetAppFormat() to its display name. The codes have gaps,
// and a code not listed gives "Unknown" rather than null, so the result can always be printed.
const char* rc_app_format_name(UInt8 format) {
    switch (format) {
        case 0: return "DVD-VF";
        case 1: return "DVD-VR";
        case 2: return "DVD+Video";
        case 11: return "DVD-Video";
        case 12: return "Blank (RW)";
        case 13: return "Blank (R)";
        case 14: return "Only Still";
        case 15: return "Program Loader FS";
        case 20: return "HD-AVC";
        case 30: return "M2PS";
        default: return "Unknown";
    }
}

// Starts a call echo such as "HddDcfRemcap::GetRemCap(" and leaves the line open. The caller adds
// the arguments and the closing bracket, then either ": Failed" or a line break.
void rc_head(BaseDcfRemcap* r, const char* operation) {
    rc_put(RemcapMonLib::ClassName(r->GetType()));
    rc_put("::");
    rc_put(operation);
}

}  // namespace

void RemcapMonLib::Init() {
    MonLib::AddCmd("REMCAP", &RemcapMcmd::Remcap, "Remcap Test Command");
    MonLib::AddFilterGroup("REMCAP", m_remcapFilter);
    m_filterFlag[0] = m_filterFlag[1] = m_filterFlag[2] = false;
    m_debugFlag = 0;
    // Comes after the clearing above, so the stored switches are what remains in effect when
    // Init() returns.
    ReadSwitches();
    // The slots hold plain pointers that this class does not own: emptying them forgets the
    // calculators without deleting them.
    for (Slot& s : m_remcap) s = Slot{0, nullptr};
    m_remcapNum = 0;
    m_currentRemcapIndex = -1;
    m_debugRemainCapacityToSubtract = 0;
}

// Leaves the slots, the count and the target index alone, so a calculator that outlives this call
// can still unregister itself.
void RemcapMonLib::End() {
    m_filterFlag[0] = m_filterFlag[1] = m_filterFlag[2] = false;
    m_debugFlag = 0;
    m_debugRemainCapacityToSubtract = 0;
}

void RemcapMonLib::ReadSwitches() {
    UInt8 b = 0;
    // A non-zero result counts as a failed read and turns every switch off, whatever was written
    // to the byte.
    if (BackupLib::GetEepData(kSwitchItem, 1, &b) != 0) b = 0;
    // Bits 0 to 2 are the three filters and bit 7 is the debug flag. A byte of 0x85 enables the
    // REMCAP dump and the debug prints; 0x04 alone sets the DEBUG filter but prints nothing, since
    // m_debugFlag stays 0.
    m_filterFlag[0] = (b & 0x01) != 0;
    m_filterFlag[1] = (b & 0x02) != 0;
    m_filterFlag[2] = (b & 0x04) != 0;
    m_debugFlag = (b & 0x80) != 0 ? 1 : 0;
}

// Never returns null, so callers print the result directly. Type 4 has no name here, and the type
// checks in the VIEW and API commands leave it out too.
const char* RemcapMonLib::ClassName(UInt32 type) {
    switch (type) {
        case 0: return "DvdDcfRemcap";
        case 1: return "DcfRemcap";
        case 2: return "MsvDcfRemcap";
        case 3: return "HddDcfRemcap";
        case 5: return "DscMp4Remcap";
        default: return "UnknownRemcap";
    }
}

// Returns null for a number that is not listed, and TraceApi() then prints the raw number. The
// numbers have gaps, such as 2 and 28 to 223, so the table is searched instead of indexed.
const char* RemcapMonLib::MethodName(UInt32 method) {
    static const struct {
        UInt32 number;
        const char* name;
    } kNames[] = {
        {0, "Constructor"}, {1, "Destructor"}, {3, "SetPlayablePiece()"}, {4, "SetAppFormat()"},
        {5, "SetRecMode()"}, {6, "SetVolumeInfo()"}, {7, "SetPlusVRSpaceSize()"}, {8, "SetDataSectionStartLsn()"},
        {9, "SetIsRootDir()"}, {10, "SetIsRecDir()"}, {11, "SetStillSize()"}, {12, "Clear()"},
        {13, "Recalcurate()"}, {14, "GetRemCap()"}, {15, "GetRemCapForSvob()"}, {16, "IsMediaEmpty()"},
        {17, "IsMediaNoSpace()"}, {18, "InitChkSaveFile()"}, {19, "ChkSaveFile()"}, {20, "SetRootDirEntryCnt()"},
        {21, "SetRecDirFileCnt()"}, {22, "SetRecDirEntryCnt()"}, {23, "ChkSaveDpofFile()"}, {24, "SetDiscType()"},
        {25, "SetDfsRemainCalcParameters()"}, {26, "SetThumbnailNumForDvdMenu()"}, {27, "SetAvcHdIfoInfo()"},
        {224, "RemcapIfForSaveFile::Constructor"}, {225, "RemcapIfForSaveFile::Destructor"},
        {226, "RemcapIfForSaveFile::InitChkSaveFile()"}, {227, "RemcapIfForSaveFile::ChkSaveFile()"},
        {240, "RemcapIfForWriter::Constructor"}, {241, "RemcapIfForWriter::Destructor"},
        {242, "RemcapIfForWriter::SetVolumeInfo()"}, {243, "RemcapIfForWriter::Recalcurate()"},
        {244, "RemcapIfForWriter::GetRemCap()"}, {245, "RemcapIfForWriter::SetDfsRemainCalcParameters()"},
        {246, "RemcapIfForWriter::SetThumbnailNumForDvdMenu()"}, {247, "RemcapIfForWriter::SetAvcHdIfoInfo()"},
    };
    for (const auto& n : kNames) {
        if (n.number == method) return n.name;
    }
    return nullptr;
}

// Reports one calculator call to two places: the log when withLog is set, and the console when the
// API filter is on. The object is used only as an address and its type is passed in, so nothing is
// read from it and a constructor or destructor can be traced as well.
void RemcapMonLib::TraceApi(const void* object, UInt32 type, UInt32 method, bool withLog) {
    uintptr_t address = reinterpret_cast<uintptr_t>(object);
    // The address goes out as two 16-bit halves: 0x8123ABCD is logged as 0x8123 and 0xABCD. Bits
    // above the lower 32 are not logged.
    if (withLog) log::Put(2, kLogMain, method, type & 0xFFFF, (address >> 16) & 0xFFFF, address & 0xFFFF);
    if (!m_filterFlag[1]) return;
    rc_put("[Remcap]");
    rc_put("[API] ");
    rc_put(ClassName(type));
    rc_put("::");
    const char* name = MethodName(method);
    if (name != nullptr) {
        rc_put(name);
    } else {
        rc_put("Undefined (");
        MonLib::PutHex(8, method);
        rc_put(")");
    }
    rc_crlf();
}

// Takes the first free slot and makes the newcomer the command target. With all three slots in use
// the call changes nothing: the calculator stays unlisted and the old target remains. The same
// pointer registered twice would hold two slots, and Unregister() frees one per call.
void RemcapMonLib::Register(BaseDcfRemcap* remcap) {
    for (UInt32 i = 0; i < kSlotNum; ++i) {
        if (m_remcap[i].remcap == nullptr) {
            // The type is copied into the slot so that lists can name the calculator without
            // calling into it.
            m_remcap[i] = Slot{remcap->GetType(), remcap};
            m_currentRemcapIndex = static_cast<Int32>(i);
            ++m_remcapNum;
            rc_print_list();
            return;
        }
    }
}

// Frees the first slot holding this pointer. A pointer that is not in the table, such as one that
// found no free slot, passes through without effect. The argument must not be null, because null
// is the mark of an empty slot.
void RemcapMonLib::Unregister(BaseDcfRemcap* remcap) {
    for (UInt32 i = 0; i < kSlotNum; ++i) {
        if (m_remcap[i].remcap != remcap) continue;
        // Cleared before the search for a new target below, which would otherwise be able to pick
        // the calculator that is leaving.
        m_remcap[i] = Slot{0, nullptr};
        // The count is unsigned; the test keeps it from wrapping below zero.
        if (m_remcapNum != 0) --m_remcapNum;
        // Only the loss of the target itself moves the target, and it goes to the lowest occupied
        // slot. With slots 0, 1 and 2 filled and 1 as target, removing 1 selects 0; removing 2
        // leaves 1 selected. If no slot is occupied the index stays -1.
        if (m_currentRemcapIndex == static_cast<Int32>(i)) {
            m_currentRemcapIndex = -1;
            for (UInt32 j = 0; j < kSlotNum; ++j) {
                if (m_remcap[j].remcap != nullptr) {
                    m_currentRemcapIndex = static_cast<Int32>(j);
                    break;
                }
            }
        }
        rc_print_list();
        return;
    }
}

void RemcapMonLib::Debug(const char* text) {
    if (!DebugOn()) return;
    rc_put("[Remcap]");
    rc_put("[Debug] ");
    rc_line(text);
}

void RemcapMonLib::DebugDec(const char* text, UInt32 value) {
    if (!DebugOn()) return;
    rc_put("[Remcap]");
    rc_put("[Debug] ");
    rc_put(text);
    MonLib::PutDec(value);
    rc_crlf();
}

// Prints only while the REMCAP filter is on, which is why the GETREMCAP command switches that flag
// around its calls. A null record is ignored.
void RemcapMonLib::DumpRemCap(const RemainCapacityInfo* info) {
    if (!m_filterFlag[0] || info == nullptr) return;
    rc_put("[Remcap] ");
    rc_line("*** Remain Capacity ***");
    // The first eight labels belong to the plain arrays and the last eight to the 2ch arrays, in
    // the same mode order. Index 11, "XP_2CH", therefore reads element 3 of the 2ch array.
    static const char* const kModes[16] = {"FX      ", "FH      ", "FS      ", "XP      ", "HQ+     ", "HQ      ",
                                           "SP      ", "LP      ", "FX_2CH  ", "FH_2CH  ", "FS_2CH  ", "XP_2CH  ",
                                           "HQ+_2CH ", "HQ_2CH  ", "SP_2CH  ", "LP_2CH  "};
    // The first pass prints the remaining time and the second the total time.
    for (int part = 0; part < 2; ++part) {
        rc_line(part == 0 ? "+ Movie Rec Remain" : "+ Movie Rec Total");
        for (UInt32 m = 0; m < 16; ++m) {
            UInt32 sec = part == 0 ? (m < 8 ? info->movieRecRemain[m] : info->movieRecRemain2ch[m - 8])
                                   : (m < 8 ? info->movieRecTotal[m] : info->movieRecTotal2ch[m - 8]);
            rc_put(part == 0 ? "| + for " : "| + ");
            rc_put(kModes[m]);
            rc_put(part == 0 ? "          : " : "              : ");
            char field[16];
            int used = 0;
            // Collects the digits from the lowest up, and the loop below prints them backwards.
            // The used == 0 test gives zero its one digit. 75 is stored as '5', '7' and printed as
            // "  75" after two pad spaces; a 32-bit value has at most ten digits, so the buffer is
            // large enough.
            for (UInt32 v = sec; v != 0 || used == 0; v /= 10) field[used++] = static_cast<char>('0' + v % 10);
            for (int pad = used; pad < 4; ++pad) rc_put(" ");
            while (used > 0) MonLib::PutChar(field[--used]);
            rc_put(" (sec) [ ");
            // Splits the seconds into hours, minutes and seconds: 3725 gives 3725 / 3600 = 1, 62 %
            // 60 = 2 and 3725 % 60 = 5, shown as 01:02:05.
            rc_dec2(sec / 3600);
            rc_put(":");
            rc_dec2(sec / 60 % 60);
            rc_put(":");
            rc_dec2(sec % 60);
            rc_line(" ]");
        }
    }
    rc_put("+ Still Num. for PhotoMov : ");
    MonLib::PutDec(info->stillNumForPhotoMovie);
    rc_crlf();
    rc_line("+ Still Rec Remain");
    rc_put("| + Still Size Num.       : ");
    MonLib::PutDec(info->stillSizeNum);
    rc_crlf();
    // stillRemain is a pointer to a separate array with stillSizeNum entries, so it has to be
    // valid still when the record is dumped. A null pointer skips the list.
    for (UInt32 i = 0; info->stillRemain != nullptr && i < info->stillSizeNum; ++i) {
        rc_put("|   + [ ");
        if (i < 10) rc_put(" ");
        MonLib::PutDec(i);
        rc_put(" ]              : ");
        MonLib::PutDec(info->stillRemain[i]);
        rc_crlf();
    }
    rc_line("+ Remain Capacity");
    rc_put("| + All                   : ");
    rc_dec64(info->remainCapacityAll);
    rc_put("| + for High-Bitrate      : ");
    rc_dec64(info->remainCapacityHighBitrate);
    rc_put("| + Total Remain Capacity  : ");
    rc_dec64(info->totalRemainCapacity);
    rc_line("+ Real Remain Capacity");
    rc_put("| + All                   : ");
    rc_dec64(info->realRemainCapacityAll);
    rc_put("| + for High-Bitrate      : ");
    rc_dec64(info->realRemainCapacityHighBitrate);
    rc_put("+ Cluster Size            : ");
    MonLib::PutDec(info->clusterSize);
    rc_crlf();
}

// Entry point of the console command. The name is looked up here first so that an unknown one gets
// this module's own message; a match goes to ExecSubCmd() with the arguments moved up by one. For
// "REMCAP SET TARGET 1" that passes argc 3 with "SET" in argv[0], which is the count Set() checks
// for.
int RemcapMcmd::Remcap(long argc, char** argv) {
    if (argc < 2) {
        MonLib::PutFewArgs();
        rc_crlf();
        return 1;
    }
    for (int i = 0; m_cmdSubTableRemcap[i].name != nullptr; ++i) {
        if (MprUtil_StrCaseCmp(m_cmdSubTableRemcap[i].name, argv[1]) == 0) return MonLib::ExecSubCmd(m_cmdSubTableRemcap, argc - 1, argv + 1);
    }
    // "?" is not in the table, so it needs its own path to ExecSubCmd().
    if (argv[1][0] == '?') return MonLib::ExecSubCmd(m_cmdSubTableRemcap, argc - 1, argv + 1);
    rc_line(": Illegal argument(s).");
    return 1;
}

// Shows state without changing it. REMCAP is answered before the target lookup because it lists
// the whole table; every later keyword needs a current target.
int RemcapMcmd::View(long argc, char** argv) {
    if (argc < 2) {
        MonLib::PutFewArgs();
        rc_crlf();
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "REMCAP") == 0) {
        if (RemcapMonLib::m_remcapNum == 0) {
            rc_line("RemCap does not exist at all.");
            return 1;
        }
        rc_line("*** Remcap ***");
        for (UInt32 i = 0; i < RemcapMonLib::kSlotNum; ++i) {
            const RemcapMonLib::Slot& s = RemcapMonLib::m_remcap[i];
            if (s.remcap == nullptr) continue;
            rc_put(static_cast<Int32>(i) == RemcapMonLib::m_currentRemcapIndex ? " (*) " : " ( ) ");
            rc_put("[");
            MonLib::PutDec(i);
            rc_put("] ");
            rc_put(RemcapMonLib::ClassName(s.type));
            rc_put(" (0x");
            // Only the low 32 bits of the address are shown.
            MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(s.remcap)));
            rc_line(")");
        }
        return 1;
    }
    BaseDcfRemcap* r = rc_current();
    if (r == nullptr) {
        rc_line("Operation is not permitted now.");
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "VOLINFO") == 0) {
        // Volume data is offered for types 0 to 3 and 5, the same set that SETVOLUMEINFO accepts.
        if (r->GetType() > 3 && r->GetType() != 5) {
            rc_put("Volume Info. : Unsupported ( ");
            rc_put(RemcapMonLib::ClassName(r->GetType()));
            rc_line(" )");
            return 1;
        }
        // Zero-initialised, so a field the calculator does not fill prints as 0.
        BaseDcfRemcap::VolumeInfo v{};
        r->GetVolumeInfo(&v);
        rc_line("*** Volume Information ***");
        rc_line("+ Media Size");
        const struct {
            const char* label;
            UInt32 value;
        } rows[] = {{"  + Sectors Per Block     : ", v.sectorsPerBlock}, {"  + bytes Per Sector      : ", v.bytesPerSector},
                    {"  + Partition Size        : ", v.partitionSize},   {"  + Free Space Size       : ", v.freeSpaceSize},
                    {"    + for Movie           : ", v.freeSpaceSizeForMovie},
                    {"    + for Still           : ", v.freeSpaceSizeForStill}};
        for (const auto& row : rows) {
            rc_put(row.label);
            MonLib::PutDec(row.value);
            rc_crlf();
        }
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "STILLSIZE") == 0) {
        // Narrower than the VOLINFO check: type 5 is refused here too.
        if (r->GetType() > 3) {
            rc_put("Unsupported ( ");
            rc_put(RemcapMonLib::ClassName(r->GetType()));
            rc_line(" )");
            return 1;
        }
        const UInt32* sizes = nullptr;
        UInt32 n = 0;
        r->GetStillSizeTable(&sizes, &n);
        rc_line("*** Still Size ***");
        // The table is read through the calculator's pointer rather than copied; a null pointer or
        // a zero count prints just the heading.
        for (UInt32 i = 0; sizes != nullptr && i < n; ++i) {
            MonLib::PutDec(sizes[i]);
            rc_line(" (Byte)");
        }
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "DFSPARAM") == 0) {
        // The type has to be checked before the static_cast below, which does no check of its own.
        if (r->GetType() != BaseDcfRemcap::DSC_MP4) {
            rc_unsupported("DFS Remain Calc Parameters : ", r);
            return 1;
        }
        UInt32 params[11] = {};
        static_cast<DscMp4Remcap*>(r)->GetDfsRemainCalcParameters(params);
        rc_line("*** DFS Remain Calc Parameters ***");
        rc_put("+ Type                    : ");
        // Only the first of the eleven words is decoded. A value without a name, such as 3, is
        // printed by number.
        if (params[0] == 0) rc_line("None Parameters");
        else if (params[0] == 1) rc_line("UDF Metadata Partition");
        else if (params[0] == 2) rc_line("UDF N-Write");
        else if (params[0] == 4) rc_line("UDF +VR");
        else {
            rc_put("Undefined (");
            MonLib::PutDec(params[0]);
            rc_line(")");
        }
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "APPFORMAT") == 0) {
        // GetAppFormat() is reached through a downcast, so only a target of type HDD_DCF may pass.
        if (r->GetType() != BaseDcfRemcap::HDD_DCF) {
            rc_unsupported("", r);
            return 1;
        }
        rc_put("Application Format : ");
        rc_line(rc_app_format_name(static_cast<HddDcfRemcap*>(r)->GetAppFormat()));
        return 1;
    }
    // RECMODE and AVCHD are accepted keywords, but they answer "Unsupported" for every calculator
    // type.
    if (MprUtil_StrCaseCmp(argv[1], "RECMODE") == 0) {
        rc_unsupported("Recording Mode : ", r);
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "AVCHD") == 0) {
        rc_unsupported("AVCHD IFO Informatinon : ", r);
        return 1;
    }
    rc_line(": Illegal argument(s).");
    return 1;
}

int RemcapMcmd::Set(long argc, char** argv) {
    if (argc < 3) {
        MonLib::PutFewArgs();
        rc_crlf();
        return 1;
    }
    // Converted before the keyword is known, because both keywords take their number in the same
    // place.
    UInt32 n = MprUtil_DecToInt(argv[2]);
    if (MprUtil_StrCaseCmp(argv[1], "TARGET") == 0) {
        // The range test must come first: it keeps the slot access after it inside the table. As n
        // is unsigned, the upper bound is enough. A failed test leaves the old target in place.
        if (n < RemcapMonLib::kSlotNum && RemcapMonLib::m_remcap[n].remcap != nullptr) {
            RemcapMonLib::m_currentRemcapIndex = static_cast<Int32>(n);
            rc_put("Set Operation Target Remcap : [ ");
            MonLib::PutDec(n);
            rc_put(" ] ");
            rc_put(RemcapMonLib::ClassName(RemcapMonLib::m_remcap[n].type));
            rc_put(" (0x");
            MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(RemcapMonLib::m_remcap[n].remcap)));
            rc_line(")");
        } else {
            rc_line("Operation is not permitted now.");
        }
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "DEBUGSIZE") == 0) {
        // A byte count that GetDebugSubtract() hands out. It needs no target and stays until the
        // next DEBUGSIZE, Init() or End(); 0 means nothing is subtracted.
        RemcapMonLib::m_debugRemainCapacityToSubtract = n;
        rc_put("Set Remain Capacity to Substract : ");
        MonLib::PutDec(n);
        rc_line(" Byte");
        return 1;
    }
    rc_line(": Illegal argument(s).");
    return 1;
}

// Calls methods on the live target, so its setters change the state that the running system uses.
// HELP comes before the target lookup and works with an empty table. Each call is echoed before
// its type check, so a refused call still shows what was asked for.
int RemcapMcmd::Api(long argc, char** argv) {
    if (argc < 2) {
        MonLib::PutFewArgs();
        rc_crlf();
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "HELP") == 0) {
        rc_line("SetPlayablePiece <n>");
        rc_line("SetVolumeInfo [sectorsPerBlock bytesPerSector partitionSize freeSpaceSize freeSpaceSizeForMovie "
                "freeSpaceSizeForStill]");
        rc_line("SetStillSizeInMRec [StillSize]");
        rc_line("GetRemCap [{0:All, 1:MovieRec, 2:None}]");
        rc_line("GTRCPDUB:GetRemCapForDubbing ");
        return 1;
    }
    BaseDcfRemcap* r = rc_current();
    if (r == nullptr) {
        rc_line("Operation is not permitted now.");
        return 1;
    }
    UInt32 type = r->GetType();
    if (MprUtil_StrCaseCmp(argv[1], "SETVOLUMEINFO") == 0) {
        UInt32 w[6] = {16, 2048, 8192, 4096, 4096, 4096};
        // Eight arguments are the command, the API name and six numbers. With fewer, the numbers
        // given are ignored and all six defaults apply.
        if (argc >= 8) {
            for (int i = 0; i < 6; ++i) w[i] = MprUtil_DecToInt(argv[2 + i]);
        }
        rc_head(r, "SetVolumeInfo(");
        for (int i = 0; i < 6; ++i) {
            MonLib::PutDec(w[i]);
            if (i != 5) rc_put(" ");
        }
        rc_put(")");
        if (type > 3 && type != 5) {
            rc_line(": Failed");
            return 1;
        }
        rc_crlf();
        // Filled by position, so w must follow the field order of VolumeInfo, which is also the
        // order in the help text. The second argument below, 0, adds no additional size.
        BaseDcfRemcap::VolumeInfo v{w[0], w[1], w[2], w[3], w[4], w[5]};
        r->SetVolumeInfo(&v, 0);
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "SETSTILLSIZEINMREC") == 0) {
        if (argc < 3) {
            MonLib::PutFewArgs();
            rc_crlf();
            return 1;
        }
        UInt32 size = MprUtil_DecToInt(argv[2]);
        rc_head(r, "SetStillSizeForMovieRec(");
        MonLib::PutDec(size);
        rc_put(")");
        if (type > 3) {
            rc_line(": Failed");
            return 1;
        }
        rc_crlf();
        r->SetStillSizeForMovieRec(size);
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "GETREMCAP") == 0) {
        // Without an argument the mode is 2, listed as "None" in the help text.
        UInt32 calc = argc >= 3 ? MprUtil_DecToInt(argv[2]) : 2;
        rc_head(r, "GetRemCap(");
        MonLib::PutDec(calc);
        rc_put(")");
        if (type > 3) {
            rc_line(": Failed");
            return 1;
        }
        rc_crlf();
        RemainCapacityInfo info{};
        // The user's filter setting is saved because the flag is forced below. It is off during
        // GetRemCap(), so a dump made inside the calculator stays silent, and on for the explicit
        // dump here, which then prints even if the user's filter is off. A return added before the
        // restore at the end would leave the flag changed.
        bool dump = RemcapMonLib::m_filterFlag[0];
        RemcapMonLib::m_filterFlag[0] = false;
        r->GetRemCap(&info, calc);
        RemcapMonLib::m_filterFlag[0] = true;
        // CALC_ALL prints two records: the full result here, then a second calculation for movie
        // recording only, which the shared dump below prints.
        if (calc == BaseDcfRemcap::CALC_ALL) {
            RemcapMonLib::DumpRemCap(&info);
            // Other calculator types have no format to read and get 0xFF, so they print the
            // message below as well. The message does not stop the command.
            UInt8 format = type == BaseDcfRemcap::HDD_DCF ? static_cast<HddDcfRemcap*>(r)->GetAppFormat() : 0xFF;
            if (format != 20 && format != 30) rc_line("Unknown AppFormat!!!!!!!!");
            RemcapMonLib::m_filterFlag[0] = false;
            r->GetRemCap(&info, BaseDcfRemcap::CALC_MOVIE_REC);
            RemcapMonLib::m_filterFlag[0] = true;
        }
        RemcapMonLib::DumpRemCap(&info);
        RemcapMonLib::m_filterFlag[0] = dump;
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "GTRCPDUB") == 0) {
        rc_head(r, "GetRemCapForDubbing()");
        if (type != BaseDcfRemcap::HDD_DCF) {
            rc_line(": Failed");
            return 1;
        }
        rc_crlf();
        // Printed as two 32-bit halves. 1000 free units of 65,536 bytes less a margin of
        // 14,090,240 leave 51,445,760 bytes, shown as high 00000000 and low 03110000.
        UInt64 bytes = 0;
        static_cast<HddDcfRemcap*>(r)->GetRemCapForDubbing(&bytes);
        rc_put("dubbingRemainCapacity(HIGH 32BIT) = [");
        MonLib::PutHex(8, static_cast<UInt32>(bytes >> 32));
        rc_line("]");
        rc_put("dubbingRemainCapacity(LOW  32BIT) = [");
        MonLib::PutHex(8, static_cast<UInt32>(bytes));
        rc_line("]");
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "SETPLAYABLEPIECE") == 0) {
        if (argc < 3) {
            MonLib::PutFewArgs();
            rc_crlf();
            return 1;
        }
        UInt32 n = MprUtil_DecToInt(argv[2]);
        rc_head(r, "SetPlayablePiece(");
        MonLib::PutDec(n);
        rc_put(")");
        // Guards the downcast below, as SetPlayablePiece() is called on HddDcfRemcap.
        if (type != BaseDcfRemcap::HDD_DCF) {
            rc_line(": Failed");
            return 1;
        }
        rc_crlf();
        static_cast<HddDcfRemcap*>(r)->SetPlayablePiece(n);
        return 1;
    }
    rc_line(": Illegal argument(s).");
    return 1;
}

// Changes m_debugFlag alone. After ON, debug text still appears only if the DEBUG filter is set
// too, and the choice is not written to EEPROM.
int RemcapMcmd::DebugCmd(long argc, char** argv) {
    if (argc < 2) {
        MonLib::PutFewArgs();
        rc_crlf();
        return 1;
    }
    if (MprUtil_StrCaseCmp(argv[1], "ON") == 0) {
        RemcapMonLib::m_debugFlag = 1;
        rc_line("REMCAP \"DEBUG\" ON");
    } else if (MprUtil_StrCaseCmp(argv[1], "OFF") == 0) {
        RemcapMonLib::m_debugFlag = 0;
        rc_line("REMCAP \"DEBUG\" OFF");
    } else {
        rc_line(": Illegal argument(s).");
    }
    return 1;
}

// Loads the switches again from EEPROM without a restart. The stored bits replace whatever DEBUG
// ON or OFF and the filters were set to.
int RemcapMcmd::Eep(long, char**) {
    RemcapMonLib::ReadSwitches();
    return 1;
}
