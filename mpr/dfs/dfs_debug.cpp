/*
 * Turns DFS function ids, error codes, open modes and device kinds into text, prints trace lines
 * through MonLib, and keeps a table of errors that can be injected into a running operation. The
 * printing helpers hold no state and pass their enable argument on to MonLib. A simulated error
 * goes through a fixed sequence: it is stored in a slot, armed when its DFS function starts,
 * tested at injection points, and spent once it fires or disarmed when the function ends. The
 * table, the device name and the master switch are static and so shared by the whole process,
 * while the id of the running function is kept per thread.
 */
#include "mpr/dfs/dfs_debug.h"

#include <cstdio>
#include <cstring>

#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_str.h"

// These are the settings before InitSwitches runs: errors are reported and the other trace kinds
// are silent.
bool dfs_Debug::m_bAtaTrace = false;
bool dfs_Debug::m_bBackup = false;
bool dfs_Debug::m_bError = true;
bool dfs_Debug::m_bFuncError = false;
bool dfs_Debug::m_bFuncInOut = false;
bool dfs_Debug::m_bFuncTime = false;
bool dfs_Debug::m_bInfo = false;

dfs_Debug::SimulateError dfs_Debug::m_simulateErrorTable[kSimulateErrorNum];
UInt8 dfs_Debug::m_enableSimulateError = 0;
// Room for 12 characters and the terminator, the limit dfs_copy_name12 applies.
char dfs_Debug::m_deviceName[13] = "/dev/hard";

namespace {

// clang-format off
const char* const kDfsFunctionNames[dfs::kFuncNum] = {
    "Access", "Chdir", "Chmod", "ChmodAll", "ClearCancelFlag", "Close", "CloseVMG", "CloseVTS", "CloseVXXItem",
    "Cutoff", "DirectRead", "Divide", "Finalize", "FindFirst", "FindNext", "Flush", "Format", "Fstat", nullptr,
    "GetDataSectionStartLsn", "GetDeviceInfo", "GetDirEntry", "GetDirEntryCount", "GetEmptyEntries",
    "GetExtentInfo", "GetFileLength", "GetFinalizeTime", "GetFormatTime", "GetFreeSpaceSize", "GetLayerNumber",
    "GetPlusVRSpaceSize", "GetQuickCreatableFileCount", "GetRemainCalcParameters", "GetSeamlessStatus",
    "GetUnfinalizeTime", "GetVFBackupSizeForCreateVTS", "GetVolumeInfo", "GetVXXLayout", "Getwd",
    "GetWriteDataInfo", "GetWriteProtectInfo", "GRecMount", "Init", "Link", "MaintenanceSparingTable", "Mkdir",
    "Mount", "MovieRecReady", "Open", "OpenVMG", "OpenVTS", "OpenVXXItem", "PrintLog", "Read",
    "RecoverFinalizeFault", "Recovery", "Remove", "RemoveAll", "RemoveVXXItem", "Rename", "Restructure", "Rmdir",
    "Salvage", "Seek", "SetApplicationMode", "SetCancelFlag", "SetDcfDirectoryName", "SetFileTime",
    "SetPlusVRMode", "SetRemainWriteSectors", "SetVolumeLabel", "SetVXXParameter", "SetWriteProtect", "Stat",
    "TruncatePlusVRBupFiles", "Unfinalize", "Unmount", "Write", "WriteAndFlush", "WriteUDF102",
    "WriteVFBackupBaseData", "GetHRecInfo", "SetSeamlessFile", "EnterMovieRec", "ExitMovieRec",
    "GetApplicationMode", "AdjustDividePoint", "ExpandMDP", "SetDubbingStatus", "GetAlignmentSize", "Mkpath",
    "GetEfficFileAccessAlignSize", "DestroyBackup", "DestroyAppendData", "SetLastSeamlessFile",
    "SetPrevSeamlessFile", "FlushFileForDubbing", "GetSkipErrorInfo", "SetStreamArea", "ClearStreamArea",
    "GetFinalizeTimeForDubbing", "Move",
};

// The codes are written with seven hex digits, so 0xE600002 is 0x0E600002 as a 32-bit value.
struct DfsErrorText {
    UInt32 code;
    const char* text;
};
// Searched from the top, so the order carries no meaning. GetErrorName looks here only for codes
// from 0x0E000000 to 0x0EFFFFFF; an entry outside that range would appear in the printed list but
// never be found by code.
const DfsErrorText kDfsErrorTexts[] = {
    {0xE600002, "Access denied"}, {0xE200001, "ATAPI Drive Error"}, {0xE800007, "ATAPI Illegal Sequence"},
    {0xE800006, "ATAPI Internal Error"}, {0xE400002, "ATAPI Medium Error"}, {0xE400003, "Need Skip"},
    {0xE800008, "ATAPI Eject Timeout Error"}, {0xE800003, "Area insufficient"}, {0xE810001, "Invalid parameter"},
    {0xEF00009, "Buffer All Zeros"}, {0xEF30001, "Command canceled"}, {0xE600003, "Device busy"},
    {0xE520002, "Disc corrupt"}, {0xEF00008, "Disc full"}, {0xEF00007, "End of file"},
    {0xEF00010, "FAT bad block over"}, {0xEF0000E, "FAT read error"}, {0xEF0000F, "FAT write error"},
    {0xEF00011, "FAT power error"}, {0xE100009, "Flush backup data error"}, {0xE10000A, "Flush backup driver error"},
    {0xE800004, "Function busy"}, {0xE800005, "Function impossible"}, {0xE900001, "Hardware error"},
    {0xE800001, "Driver internal error"}, {0xE100001, "Invalid Handle"}, {0xE100007, "Limit of file length"},
    {0xE600001, "Media write protected"}, {0xE100002, "Memory insufficient"}, {0xEF20002, "Mount retry request"},
    {0xEF10002, "Mounted"}, {0xE520003, "need restructure"}, {0xE100003, "no more entries"},
    {0xEF00003, "No more files"}, {0xEF00004, "No such file"}, {0xEF20001, "Not exist Backup Data "},
    {0xE100005, "Not implemented"}, {0xEF10001, "Not mounted"}, {0xEF00005, "Not opened"},
    {0xE100004, "Not supported"}, {0xE400001, "Not treat disc"}, {0xEF00002, "Object name collision"},
    {0xEF00001, "Object name not found"}, {0xEF00006, "Opened"}, {0xE10000B, "OS System call error"},
    {0xEF00012, "Path not found"}, {0xE100006, "Sequence"}, {0xE100008, "Shortage of file length"},
    {0xEF0000B, "Too few links"}, {0xEF0000C, "Too many files"}, {0xEF0000A, "Too many links"},
    {0xEF0000D, "Too many open files"}, {0xE520001, "Unrecognized volume"}, {0xE800002, "Unsuccessful"},
    {0xE620001, "write verify error"}, {0xE620002, "Repaire error"},
};

struct DfsOpenModeName {
    UInt32 bits;
    const char* name;
};
// Some masks contain others, for example 0x26 includes 0x6 and 0x2. The order here is the order in
// which PrintOpenMode writes the names.
const DfsOpenModeName kDfsOpenModeNames[] = {
    {0x1, "omRead"}, {0x2, "omWrite"}, {0x3, "omReadWrite"}, {0x6, "omCreate"}, {0x26, "omCompulsionCreate"},
    {0x12, "omAppend"}, {0x42, "omTruncate"}, {0x80, "omWriteErrSizeZero"}, {0x100, "omEccAllocate"},
    {0x300, "omPassThrough"}, {0x1700, "omReadTime"}, {0xB300, "omMenuForAVCHD"}, {0xD300, "omSVOB"},
    {0x10000000, "omVRMI"}, {0x20000000, "omVRMI_Backup"}, {0x40000000, "omVRM_Scratch"},
    {0x80000000, "omVRM_UserData"},
};
// clang-format on

MonFltTbl s_dfsFilterTable[] = {
    {"ATATRACE", &dfs_Debug::m_bAtaTrace}, {"BACKUP", &dfs_Debug::m_bBackup},
    {"ERROR", &dfs_Debug::m_bError},       {"FUNCERROR", &dfs_Debug::m_bFuncError},
    {"FUNCINOUT", &dfs_Debug::m_bFuncInOut}, {"FUNCTIME", &dfs_Debug::m_bFuncTime},
    {"INFO", &dfs_Debug::m_bInfo},         {nullptr, nullptr},
};

void dfs_put_list_line(UInt32 value, const char* text) {
    MonLib::PutStr("<");
    MonLib::PutHex(8, value);
    MonLib::PutStr(":");
    MonLib::PutStr(text);
    MonLib::PutStr("\r\n");
}

// Functions whose simulated error fires without a file name.
bool dfs_simulate_without_name(UInt32 funcId) {
    // For these functions CheckSimulateError ignores the entry's fileName and accepts a null file.
    return funcId == dfs::kFormat || funcId == dfs::kMount || funcId == dfs::kUnmount || funcId == dfs::kSalvage ||
           funcId == dfs::kRemoveAll || funcId == dfs::kChmodAll;
}

// The target needs 13 bytes: up to 12 characters and a terminator that is always written. A null
// source gives an empty string, a longer one is cut, and a source of 12 or more characters is not
// read past the twelfth.
void dfs_copy_name12(char* to, const char* from) {
    const char* text = from != nullptr ? from : "";
    size_t n = strnlen(text, 12);
    std::memcpy(to, text, n);
    to[n] = '\0';
}

}  // namespace

// Overwrites the seven defaults, so error output stays on only if its bit is set in m_monFilter.
// The same flags are then registered by address under the group "DFS", which lets the filter names
// refer to these variables directly.
void dfs_Debug::InitSwitches() {
    // The position in this array is the bit number in m_monFilter. A filter of 0x0C sets bits 2
    // and 3, which turns on m_bError and m_bFuncError and clears the other five. Reordering the
    // array changes the meaning of stored filter values.
    bool* const flags[] = {&m_bAtaTrace, &m_bBackup, &m_bError, &m_bFuncError, &m_bFuncInOut, &m_bFuncTime, &m_bInfo};
    for (UInt32 i = 0; i < 7; ++i) *flags[i] = ((dfs_Param::m_monFilter >> i) & 1) != 0;
    MonLib::AddFilterGroup("DFS", s_dfsFilterTable);
}

// Null comes back for an id out of range, for an id whose slot has no name (18 is one), and after
// the list request 0xFFFFFFFF, so a caller must be ready for it.
const char* dfs_Debug::GetFunctionName(UInt32 funcId) {
    if (funcId == 0xFFFFFFFF) {
        MonLib::PutStr("## DFS Function List\r\n\r\n");
        for (UInt32 i = 0; i < dfs::kFuncNum; ++i) {
            if (kDfsFunctionNames[i] != nullptr) dfs_put_list_line(i, kDfsFunctionNames[i]);
        }
        return nullptr;
    }
    return funcId < dfs::kFuncNum ? kDfsFunctionNames[funcId] : nullptr;
}

// Unlike GetFunctionName, a lookup here gives text for any code, with "Unknown" as the fallback;
// only the list request 0xFFFFFFFF returns null. The strings are literals and must not be freed.
const char* dfs_Debug::GetErrorName(UInt32 code) {
    if (code == 0xFFFFFFFF) {
        MonLib::PutStr("## DFS Error Code List\r\n\r\n");
        for (const DfsErrorText& e : kDfsErrorTexts) dfs_put_list_line(e.code, e.text);
        MonLib::PutStr("\r\n");
        return nullptr;
    }
    if (code == 0) return "ok";
    if (code == 1) return "Invalid Parameter";
    // 0 and 1 are answered above because they lie outside the range of the table's codes. A value
    // such as 0x0E600003 passes this test and is found as "Device busy"; one in range but not
    // listed falls through to "Unknown".
    if (code >= 0x0E000000 && code <= 0x0EFFFFFF) {
        for (const DfsErrorText& e : kDfsErrorTexts) {
            if (e.code == code) return e.text;
        }
    }
    return "Unknown";
}

// Writes the matching names on the current line without ending it. A mode of 0 prints nothing, and
// bits that complete no listed mask are dropped without a trace.
void dfs_Debug::PrintOpenMode(int enable, UInt32 mode) {
    bool first = true;
    for (const DfsOpenModeName& m : kDfsOpenModeNames) {
        // The whole mask must be present, and a match does not consume its bits, so overlapping
        // names appear together: mode 0x6 prints "omWrite | omCreate", and mode 0x3 prints "omRead
        // | omWrite | omReadWrite".
        if ((mode & m.bits) != m.bits) continue;
        if (!first) MonLib::PutStr(" | ", enable);
        MonLib::PutStr(m.name, enable);
        first = false;
    }
}

const char* dfs_Debug::GetDeviceKindName(Int32 kind) {
    switch (kind) {
    case dfs::kDVD: return "DVD";
    case dfs::kHDD: return "HDD";
    case dfs::kVX: return "VX";
    case dfs::kFLASH: return "FLASH";
    case dfs::kCF: return "CF";
    case dfs::kVFS: return "VFS";
    default: return "UNKNOWN";
    }
}

void dfs_Debug::PutPrefix(int enable) { MonLib::PutStr("[DFS] ", enable); }

// Null pieces are skipped, so shorter messages can pass null for the rest, and a null from
// GetFunctionName is harmless here. This helper ends the line, whereas PutDfsHex and PutDfsDec
// leave it open for more values.
void dfs_Debug::PutMsg(int enable, const char* a, const char* b, const char* c) {
    PutPrefix(enable);
    for (const char* s : {a, b, c}) {
        if (s != nullptr) MonLib::PutStr(s, enable);
    }
    MonLib::PutCrLf(enable);
}

void dfs_Debug::PutHex(int enable, const char* text, UInt32 value) {
    MonLib::PutStr(text, enable);
    MonLib::PutHex(8, value, enable);
}

void dfs_Debug::PutDfsHex(int enable, const char* text, UInt32 value) {
    PutPrefix(enable);
    PutHex(enable, text, value);
}

void dfs_Debug::PutDec(int enable, const char* text, UInt32 value) {
    MonLib::PutStr(text, enable);
    MonLib::PutDec(value, enable);
}

void dfs_Debug::PutDfsDec(int enable, const char* text, UInt32 value) {
    PutPrefix(enable);
    PutDec(enable, text, value);
}

void dfs_Debug::PutHexDec(int enable, const char* text, UInt32 value) {
    PutHex(enable, text, value);
    MonLib::PutStr("(", enable);
    MonLib::PutDec(value, enable);
    MonLib::PutStr(")", enable);
}

void dfs_Debug::PutSwitch(int enable, const char* text, bool on) {
    MonLib::PutStr(text, enable);
    MonLib::PutStr(on ? " : ON" : " : OFF", enable);
}

// Styles 0 and 1 frame the title with a rule above and below and end the line. Any other style
// prints just "# " and the title and leaves the line open.
void dfs_Debug::PutBanner(int enable, int style, const char* title) {
    const char* rule = style == 0   ? "#--------------------------------------------------------------\r\n"
                       : style == 1 ? "#===================================\r\n"
                                    : nullptr;
    if (rule != nullptr) {
        MonLib::PutCrLf(enable);
        MonLib::PutStr(rule, enable);
    }
    MonLib::PutStr("# ", enable);
    MonLib::PutStr(title, enable);
    if (rule != nullptr) {
        MonLib::PutCrLf(enable);
        MonLib::PutStr(rule, enable);
        MonLib::PutCrLf(enable);
    }
}

void dfs_Debug::PutErrorBox(int enable, const char* text, UInt32 number, UInt32 ec1, UInt32 ec2) {
    MonLib::PutStr("[DFS] *** ERR ***\r\n", enable);
    MonLib::PutStr(text, enable);
    MonLib::PutStr(" (", enable);
    MonLib::PutDec(number, enable);
    MonLib::PutStr(")\r\nEC1=0x", enable);
    MonLib::PutHex(8, ec1, enable);
    MonLib::PutStr(", EC2=0x", enable);
    MonLib::PutHex(8, ec2, enable);
    MonLib::PutStr("\r\n", enable);
}

void dfs_Debug::Drain() { MonLib::WaitOutput(); }

// ---- simulated errors ---------------------------------------------------------------------------

void dfs_Debug::ResetSimulateError() {
    for (SimulateError& e : m_simulateErrorTable) e = SimulateError{};
    m_enableSimulateError = 0;
    SetSimulateDevice("/dev/hard");
}

// Stored entries survive switching off. While off, nothing new is armed and CheckSimulateError
// returns 0 at once.
void dfs_Debug::EnableSimulateError(bool on) { m_enableSimulateError = on ? 1 : 0; }

// Returns 1 and changes nothing when the index is out of range. The deviceName in the caller's
// entry is replaced by the current simulate device, so SetSimulateDevice has to be called first;
// changing the device later does not alter entries already stored.
UInt32 dfs_Debug::SetSimulateError(UInt32 index, const SimulateError& entry) {
    if (index >= kSimulateErrorNum) return 1;
    m_simulateErrorTable[index] = entry;
    dfs_copy_name12(m_simulateErrorTable[index].deviceName, m_deviceName);
    dfs_copy_name12(m_simulateErrorTable[index].fileName, entry.fileName);
    return 0;
}

// The copy shows whether the entry has fired, since firing clears its active field.
UInt32 dfs_Debug::GetSimulateError(UInt32 index, SimulateError* out) {
    if (index >= kSimulateErrorNum || out == nullptr) return 1;
    *out = m_simulateErrorTable[index];
    return 0;
}

void dfs_Debug::SetSimulateDevice(const char* name) { dfs_copy_name12(m_deviceName, name); }

namespace {

// The DFS function running on this thread (from its Enter to its Leave): an armed entry
// fires only inside an operation of its own function, never in a later one of another
// function that reaches an injection point first.
thread_local UInt32 t_simulateFuncId = 0xFFFFFFFF;

}  // namespace

// The thread's function id is recorded even while simulation is off. The device is not compared
// here, because CheckSimulateError does that when an injection point is reached.
void dfs_Debug::ArmSimulateError(UInt32 funcId) {
    t_simulateFuncId = funcId;
    if (m_enableSimulateError == 0) return;
    for (SimulateError& e : m_simulateErrorTable) {
        if (e.active != 0 && e.funcId == funcId) e.armed = 1;
    }
}

void dfs_Debug::DisarmSimulateError(UInt32 funcId) {
    // The id is cleared only if it is still the one being left, so ending a different function
    // does not wipe the record of the one running on this thread.
    if (t_simulateFuncId == funcId) t_simulateFuncId = 0xFFFFFFFF;
    for (SimulateError& e : m_simulateErrorTable) {
        if (e.active != 0 && e.funcId == funcId && std::strcmp(e.deviceName, m_deviceName) == 0) e.armed = 0;
    }
}

// Returns 0 when the caller should carry on, otherwise the error code to report in place of the
// real result. The first entry in table order that passes the tests is used, so one call spends at
// most one entry.
UInt32 dfs_Debug::CheckSimulateError(const char* device, const char* file, UInt64 position, UInt32 length) {
    if (m_enableSimulateError == 0) return 0;
    char deviceName[13];
    // The incoming name is cut to 12 characters just like the stored one; without this a longer
    // device name could never compare equal.
    dfs_copy_name12(deviceName, device);
    for (SimulateError& e : m_simulateErrorTable) {
        if (e.active == 0 || e.armed == 0 || e.funcId != t_simulateFuncId ||
            std::strcmp(e.deviceName, deviceName) != 0) {
            continue;
        }
        if (!dfs_simulate_without_name(e.funcId)) {
            if (file == nullptr || MprUtil_StrNCaseCmp(e.fileName, file, 12) != 0) continue;
        }
        bool transfer = e.funcId == dfs::kRead || e.funcId == dfs::kWrite || e.funcId == dfs::kWriteAndFlush;
        // Position 0 in an entry means any position. Otherwise it has to fall within the transfer:
        // an entry at 0x1000 fires for a transfer at 0x800 of length 0x1000, but not for one
        // starting at 0x2000. The sum is made in 64 bits, so large files do not wrap at 4 GB.
        if (transfer && e.position != 0 && (e.position < position || e.position > position + length)) continue;
        // Imitates a slow device by blocking the calling thread for about one second per count. A
        // delay of 3 prints 3, 2 and 1 and takes some three seconds; 0 skips the wait.
        for (UInt32 left = e.delay; left > 0; --left) {
            MonLib::PutStr(" Timeout... ");
            MonLib::PutDec(left);
            MonLib::PutCrLf();
            MprUtil_SleepMs(1000);
        }
        MonLib::PutStr(" Timeout... : ");
        MonLib::PutCrLf();
        // An entry fires once. ArmSimulateError passes over inactive entries, so SetSimulateError
        // must store it again before it can fire a second time.
        e.active = 0;
        e.armed = 0;
        return e.result;
    }
    return 0;
}
