/*
 * Runs the entry and exit of file system calls on one device and passes the work to a back end
 * through a row of function pointers. Enter takes the busy lock, opens a history entry and checks
 * the function against mount state and access mode; Leave converts the result, logs it and gives
 * the lock back, so the two belong around one call. The remaining methods keep a cached chain of
 * directory handles for files opened by full path and check write requests for alignment. They
 * read and change the same core fields without taking the busy lock themselves.
 */
#include "mpr/dfs/dfs_core.h"

#include <cstring>
#include <new>

#include "mpr/codec/dmsg.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_fat.h"
#include "mpr/dfs/dfs_fat_log.h"
#include "mpr/dfs/dfs_stdfs.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"

// ---- default entries ------------------------------------------------------------------------------

UInt32 dfs_NotSupported(void*, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) { return dfs::ER_NOT_SUPPORTED; }
// One default per signature, so that a table slot can hold a callable function instead of a null
// pointer: the core calls through a slot without testing it, and the caller gets ER_NOT_SUPPORTED.
UInt32 dfs_DefChmod(void*, UInt32, const char*, UInt8) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefWalk(void*, UInt32, const char*, dfs_FilterProc, void*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefCreate(void*, UInt32, const char*, UInt32, UInt32, UInt32*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefHandle(void*, UInt32) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefDivide(void*, UInt32, UInt32, UInt32, const char*, const char*, const char*, UInt64, UInt64) {
    return dfs::ER_NOT_SUPPORTED;
}
UInt32 dfs_DefVoid(void*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefFindFirst(void*, UInt32, const char*, dfs_Global::FindRecord*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefFindNext(void*, dfs_Global::FindRecord*) { return dfs::ER_NOT_SUPPORTED; }
// Unlike its neighbours this default reports success: a back end with nothing to flush must not
// make a flush fail.
UInt32 dfs_DefFlushVolume(void*, UInt32) { return 0; }
UInt32 dfs_DefFormat(const dfs_FormatBlock*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefGetDirEntry(void*, UInt32, UInt32, dfs_Global::DirEntry*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefGetEntry(void*, UInt32, dfs_Global::DirEntry*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefHandleOutWord(void*, UInt32, UInt32*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefOutWord(void*, UInt32*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefOut64(void*, UInt64*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefGetFormatTime(const char*, UInt16, UInt32, UInt32*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefSeamless(void*, uintptr_t, uintptr_t) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefTell(void*, UInt32, UInt64*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefVolumeInfo(void*, dfs_Global::VolumeInfo*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefOutRecord(void*, void*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefMount(const dfs_MountBlock*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefInit(void*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefLookup(void*, UInt32, const char*, UInt32, UInt32*, UInt32*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefMove(void*, UInt32, const char*, const char*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefTransfer(void*, UInt32, UInt64, void*, UInt32, UInt32*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefTransferOut(void*, UInt32, UInt64, const void*, UInt32, UInt32*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefClose(void*, UInt32, UInt32) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefRename(void*, UInt32, UInt32, const char*, const char*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefSetFileTime(void*, UInt32, const dfs_Global::DateTime*, const dfs_Global::DateTime*,
                          const dfs_Global::DateTime*) {
    return dfs::ER_NOT_SUPPORTED;
}
UInt32 dfs_DefSetFileSize(void*, UInt32, UInt64, UInt64) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefSeek(void*, UInt32, UInt64) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefLabel(void*, const char*) { return dfs::ER_NOT_SUPPORTED; }
UInt32 dfs_DefUnmount(void*, UInt32, UInt32) { return dfs::ER_NOT_SUPPORTED; }

// ---- the tables -----------------------------------------------------------------------------------

const dfs_FTableRow dfs_Core::FTable[kFTableNum] = {
    dfs_Stdfs::MakeRow(),
    dfs_Fat::MakeRow(),
    {.name = "ROW", .sectorIo = 1, .writeDataInfo = 1, .fullPath = 0, .zero = 0, .poolSize = 0xBFC00, .kindMask = 0x1},
    {.name = "INC", .sectorIo = 1, .writeDataInfo = 1, .fullPath = 0, .zero = 0, .poolSize = 0xBFC00, .kindMask = 0x1},
    {.name = "VPR", .sectorIo = 1, .writeDataInfo = 1, .fullPath = 0, .zero = 0, .poolSize = 0xBFC00, .kindMask = 0x1},
    {.name = "UDF", .sectorIo = 1, .writeDataInfo = 1, .fullPath = 0, .zero = 0, .poolSize = 0x131C00,
     .kindMask = 0x1},
    {.name = "BLANK", .sectorIo = 0, .writeDataInfo = 0, .fullPath = 0, .zero = 0, .poolSize = 0xBFC00,
     .kindMask = 0x1},
    {.name = "PLFS", .sectorIo = 0, .writeDataInfo = 0, .fullPath = 0, .zero = 0, .poolSize = 0xBFC00,
     .kindMask = 0x1},
};

namespace {
// One bit for each access mode: 0x80 for mode 0, 0x40 for mode 1, 0x20 for mode 2. kExecOpen is
// 0x80 + 0x40, kExecRepair 0x80 + 0x20, kExecNormal mode 0 alone, and kExecNone admits nothing on
// a mounted device.
constexpr UInt8 kExecNone = 0x00, kExecAll = 0xE0, kExecOpen = 0xC0, kExecRepair = 0xA0, kExecNormal = 0x80;

struct CoreExecRow {
    UInt32 funcId;
    UInt8 bits;
};
// Lists only the functions that differ from kExecNormal. A new function without a row here runs in
// access mode 0 alone and is refused with ER_SEQUENCE in modes 1 and 2.
constexpr CoreExecRow kCoreExecRows[] = {
    {dfs::kFormat, kExecNone}, {dfs::kGRecMount, kExecNone}, {dfs::kMount, kExecNone},
    {dfs::kClearCancelFlag, kExecAll}, {dfs::kGetDeviceInfo, kExecAll}, {dfs::kGetVolumeInfo, kExecAll},
    {dfs::kGetwd, kExecAll}, {dfs::kGetWriteProtectInfo, kExecAll}, {dfs::kPrintLog, kExecAll},
    {dfs::kSetApplicationMode, kExecAll}, {dfs::kSetCancelFlag, kExecAll}, {dfs::kSetDcfDirectoryName, kExecAll},
    {dfs::kGetApplicationMode, kExecAll}, {dfs::kDestroyBackup, kExecAll}, {dfs::kSetStreamArea, kExecAll},
    {dfs::kClearStreamArea, kExecAll},
    {dfs::kClose, kExecOpen}, {dfs::kCloseVMG, kExecOpen}, {dfs::kCloseVTS, kExecOpen}, {dfs::kCloseVXXItem, kExecOpen},
    {dfs::kCutoff, kExecOpen}, {dfs::kDirectRead, kExecOpen}, {dfs::kFlush, kExecOpen}, {dfs::kGetExtentInfo, kExecOpen},
    {dfs::kGetFileLength, kExecOpen}, {dfs::kGetPlusVRSpaceSize, kExecOpen}, {dfs::kOpen, kExecOpen},
    {dfs::kOpenVMG, kExecOpen}, {dfs::kOpenVTS, kExecOpen}, {dfs::kOpenVXXItem, kExecOpen}, {dfs::kRecovery, kExecOpen},
    {dfs::kSeek, kExecOpen}, {dfs::kSetRemainWriteSectors, kExecOpen}, {dfs::kSetSeamlessFile, kExecOpen},
    {dfs::kEnterMovieRec, kExecOpen}, {dfs::kExitMovieRec, kExecOpen}, {dfs::kGetAlignmentSize, kExecOpen},
    {dfs::kGetEfficFileAccessAlignSize, kExecOpen}, {dfs::kDestroyAppendData, kExecOpen},
    {dfs::kSetLastSeamlessFile, kExecOpen}, {dfs::kSetPrevSeamlessFile, kExecOpen},
    {dfs::kFlushFileForDubbing, kExecOpen}, {dfs::kGetSkipErrorInfo, kExecOpen},
    {dfs::kGetFormatTime, kExecRepair}, {dfs::kGetWriteDataInfo, kExecRepair},
    {dfs::kRecoverFinalizeFault, kExecRepair}, {dfs::kSalvage, kExecRepair}, {dfs::kUnmount, kExecRepair},
};

// Spreads the rows into an array indexed by function number, default first and exceptions second;
// in the other order the default would erase the exceptions. Since kCoreExec is constexpr, a row
// with a number outside the array stops the build.
struct CoreExecTable {
    UInt8 bits[dfs::kFuncNum];
    constexpr CoreExecTable() : bits{} {
        for (UInt8& b : bits) b = kExecNormal;
        for (const CoreExecRow& r : kCoreExecRows) bits[r.funcId] = r.bits;
    }
};
constexpr CoreExecTable kCoreExec;

// Functions an unmounted device admits.
bool core_allowed_unmounted(UInt32 funcId) {
    // Format and mount are admitted here while their table bits are 0, so they run on an unmounted
    // device and are refused on a mounted one.
    return funcId == dfs::kFormat || funcId == dfs::kGetDeviceInfo || funcId == dfs::kGetFormatTime ||
           funcId == dfs::kGRecMount || funcId == dfs::kMount || funcId == dfs::kDestroyBackup ||
           funcId == dfs::kSetStreamArea || funcId == dfs::kClearStreamArea;
}

// Functions whose event record is written on success too.
bool core_always_recorded(UInt32 funcId) {
    // Leave asks this for successful calls only; a failure is recorded whatever the function.
    return funcId == dfs::kFinalize || funcId == dfs::kFormat || funcId == dfs::kGRecMount || funcId == dfs::kMount ||
           funcId == dfs::kRecovery || funcId == dfs::kSalvage || funcId == dfs::kUnfinalize ||
           funcId == dfs::kUnmount || funcId == dfs::kWriteUDF102;
}

// Translates a code of the 0x0Cxxxxxx range into the driver's own codes. Several drive codes share
// one result, so the original cannot be recovered from it; a code without a case becomes
// 0xE800006. The function matters only for 0xC000800, which during a mount means an unrecognized
// volume and otherwise just an unsuccessful call.
UInt32 core_convert_drive_code(UInt32 funcId, UInt32 code) {
    switch (code) {
    case 0xC000001: case 0xC000005: case 0xC000006: case 0xC00000C: case 0xC00000F: case 0xC000200:
    case 0xC000201: case 0xC000202: case 0xC000400: case 0xC000401: case 0xC000500: case 0xC000700:
    case 0xC000B00:
        return 0xE200001;
    case 0xC000010: return 0xE800008;
    case 0xC000300: return 0xE400002;
    case 0xC000301: case 0xC000302: return 0xE400003;
    case 0xC000402: return 0xE800007;
    case 0xC000800: return funcId == dfs::kMount ? dfs::ER_UNRECOGNIZED_VOLUME : dfs::ER_UNSUCCESSFUL;
    default: return 0xE800006;
    }
}

// Keeps the low 32 bits of the handle. Good enough as a label in a trace, but two handles may
// share them, so comparisons use the handle itself.
UInt32 core_thread_word(sys::ThreadHandle t) {
    return static_cast<UInt32>(reinterpret_cast<uintptr_t>(t));
}

// Prints one line for both directions. Result and time are used only when out is true, so Enter
// passes zeros. A function without a name, or a trace without the info switch, shows the number in
// hex instead.
void core_put_trace(bool out, const dfs_Core* core, UInt32 funcId, UInt32 result, bool withTime, UInt32 ms) {
    const char* name = dfs_Debug::GetFunctionName(funcId);
    dfs_Debug::PutPrefix(1);
    if (dfs_Debug::m_bInfo && name != nullptr) {
        MonLib::PutStr(out ? "OUT:" : "IN :");
        MonLib::PutStr(name);
    } else {
        dfs_Debug::PutHex(1, out ? "OUT:F=" : "IN :F=", funcId);
    }
    // A back end is named only on a mounted device with a row selected, since mp_fTable starts as
    // null.
    if (core->m_mountState == 1 && core->mp_fTable != nullptr) {
        MonLib::PutStr(" (");
        MonLib::PutStr(core->mp_fTable->name);
        MonLib::PutStr(")");
    }
    MonLib::PutStr(" (");
    MonLib::PutStr(dfs_Debug::GetDeviceKindName(core->m_deviceKind));
    MonLib::PutStr(")");
    if (out) {
        if (dfs_Debug::m_bInfo) {
            MonLib::PutStr(", ");
            MonLib::PutStr(dfs_Debug::GetErrorName(result));
        } else {
            dfs_Debug::PutHex(1, ", E=", result);
        }
        if (withTime) {
            MonLib::PutStr(", ");
            MonLib::PutDec(ms);
            MonLib::PutStr("ms");
        }
    }
    MonLib::PutCrLf();
}

void core_put_busy(const dfs_Core* core, UInt32 funcId) {
    sys::ThreadHandle self = sys::thread_self();
    // A collision inside the same thread is printed under the info switch, one between two threads
    // under the error switch.
    int enable = core->m_curTaskId == self ? dfs_Debug::m_bInfo : dfs_Debug::m_bError;
    dfs_Debug::PutMsg(enable, "FUNCTION_BUSY!!");
    dfs_Debug::PutHexDec(enable, "- Under execution FuncID = ", core->m_curFuncId);
    MonLib::PutCrLf(enable);
    dfs_Debug::PutHexDec(enable, "- Collision FuncID       = ", funcId);
    MonLib::PutCrLf(enable);
    dfs_Debug::PutHexDec(enable, "- Under execution TaskID = ", core_thread_word(core->m_curTaskId));
    MonLib::PutCrLf(enable);
    dfs_Debug::PutHexDec(enable, "- Collision TaskID       = ", core_thread_word(self));
    MonLib::PutCrLf(enable);
}

constexpr UInt32 kCoreLogMain = 16;
constexpr UInt32 kCoreLogSub = 22;

}  // namespace

const UInt8* const dfs_Core::FunctionExecTable = kCoreExec.bits;

// ---- the core -------------------------------------------------------------------------------------

dfs_Core::dfs_Core(const char* deviceName, Int32 deviceKind, Int32 busyTimeout)
    : m_mountState(0), m_ftIndex(0), mp_fTable(nullptr), m_accessMode(0), m_dubbingStatus(0), m_openCount(0),
      m_curFuncId(0xFFFFFFFF), m_curTaskId(nullptr), m_stopWatch{}, mp_backEnd(nullptr), m_dirStack{}, m_dirDepth(0),
      m_curFile{}, m_curFileWord(0), m_history{}, m_historyCount(0), m_sectorSize(0), m_eccSectors(0), m_fpStack{},
      m_fpDepth(0), m_fpHandle(0), mp_busyLock(new MprUtil_RwLock(MprUtil_RwLock::kFast)), mp_deviceName(nullptr),
      m_cancelFlag(0), m_deviceKind(deviceKind), m_busyTimeout(busyTimeout), mp_callback(nullptr),
      mp_callbackUser(nullptr), mp_memManager(nullptr) {
    // Sets every handle of the full path stack, the root included, to 0.
    ResetFullPath(0);
    if (deviceName != nullptr) {
        size_t n = std::strlen(deviceName) + 1;
        // The name is copied, so the caller's string may go away afterwards. If the allocation
        // fails, the name stays null and the core is still constructed.
        mp_deviceName = new (std::nothrow) char[n];  // lives with the core
        if (mp_deviceName != nullptr) std::memcpy(mp_deviceName, deviceName, n);
    }
}

// Frees only what the constructor allocated: the name and the lock. Back end, memory manager and
// callback user are left to their owners.
dfs_Core::~dfs_Core() {
    delete[] mp_deviceName;
    mp_deviceName = nullptr;
    delete mp_busyLock;
    mp_busyLock = nullptr;
}

// Uses the core's own timeout; the null test is needed here because the timeout is read before the
// other overload can refuse a null core.
UInt32 dfs_Core::Enter(dfs_Core* core, UInt32 funcId) {
    return Enter(core, funcId, core != nullptr ? core->m_busyTimeout : 0);
}

// Takes the busy lock and decides whether the function may run now. Apart from
// ER_FUNCTION_IMPOSSIBLE for a null core and ER_FUNCTION_BUSY, the lock is held on return, even
// when the call is refused, for example with ER_NOT_MOUNTED. The caller therefore has to hand the
// refusal to Leave as its result, or the core stays locked.
UInt32 dfs_Core::Enter(dfs_Core* core, UInt32 funcId, Int32 timeout) {
    if (core == nullptr) return dfs::ER_FUNCTION_IMPOSSIBLE;
    if (dfs_Debug::m_bFuncInOut) core_put_trace(false, core, funcId, 0, false, 0);
    if (dfs_Param::m_dfsIfLog != 0) dfs_FatLog::LogFuncIn(0, funcId, 0);
    // Nothing of the running call may be changed before the lock is held: the function number,
    // task and stopwatch still belong to its holder, and the busy report prints the first two.
    if (core->mp_busyLock->Lock(1, timeout) != MprUtil_RwLock::kOk) {
        core_put_busy(core, funcId);
        return dfs::ER_FUNCTION_BUSY;
    }
    core->m_curFuncId = funcId;
    dmsg::SetMessage(0, funcId);
    core->m_historyLock.lock();
    dfs_HistoryEntry& h = core->m_history[core->m_historyCount];
    h.funcId = funcId;
    std::memcpy(h.curFile, core->m_curFile, sizeof h.curFile);
    h.zero = 0;
    // 0xFFFFFFFF marks a call that has not finished; Leave puts the final result in its place.
    h.result = 0xFFFFFFFF;
    core->m_historyLock.unlock();
    core->m_curTaskId = sys::thread_self();
    MprUtil_StopWatchStart(&core->m_stopWatch);
    UInt32 rc = 0;
    if (core->m_mountState == 0) {
        rc = core_allowed_unmounted(funcId) ? 0 : dfs::ER_NOT_MOUNTED;
    } else if (core->m_mountState == 1) {
        // Turns the access mode into its bit of the table. kOpen has 0xC0, so it passes in modes 0
        // and 1, but 0xC0 & 0x20 is 0 in mode 2. A mode above 2 gets no bit and ends as an
        // internal error.
        UInt8 bit = core->m_accessMode == 0 ? 0x80 : core->m_accessMode == 1 ? 0x40 : core->m_accessMode == 2 ? 0x20 : 0;
        if (bit == 0) {
            rc = dfs::ER_DRIVER_INTERNAL;
        } else if (funcId < dfs::kFuncNum && (kCoreExec.bits[funcId] & bit) != 0) {
            // Ties the memory manager to the calling thread for the length of the call; Leave
            // undoes it. A failed bind is returned as the result of Enter, and a core without a
            // manager skips the step.
            rc = core->mp_memManager != nullptr ? dfs_MemManager::BindInstance(dfs_MemManager::SelfId(), core->mp_memManager)
                                                : 0;
        } else {
            // Reached when the table refuses. Format and mount get the more exact ER_MOUNTED,
            // because being mounted is the reason; for the others it is the access mode.
            rc = (funcId == dfs::kFormat || funcId == dfs::kMount) ? dfs::ER_MOUNTED : dfs::ER_SEQUENCE;
        }
    }
    dfs_Debug::ArmSimulateError(funcId);
    return rc;
}

// Ends the call that Enter began and returns the code the caller should pass on, which may differ
// from the one handed in. A null core or ER_FUNCTION_IMPOSSIBLE means that Enter never started
// anything, so there is nothing to undo.
UInt32 dfs_Core::Leave(dfs_Core* core, UInt32 funcId, UInt32 result) {
    if (result == dfs::ER_FUNCTION_IMPOSSIBLE || core == nullptr) return result;
    UInt32 final = result;
    bool error = result != 0;
    if (result == dfs::ER_FAT_BAD_BLOCK_OVER) {
        // The callback runs while the busy lock is still held, and the code itself goes on
        // unconverted.
        if (core->mp_callback != nullptr) core->mp_callback(core->mp_callbackUser, funcId, result);
    } else if (result >= 0x0C000000 && result <= 0x0CFFFFFF) {
        final = core_convert_drive_code(funcId, result);
    }
    if (error || core_always_recorded(funcId)) {
        // The events have to be written before the name is cleared below, because WriteEvents logs
        // m_curFile; a failed open would otherwise leave a record without its file.
        core->WriteEvents(funcId, final);
        if (funcId == dfs::kOpen && error && result != dfs::ER_FUNCTION_BUSY) {
            // A failed open leaves no current file. After ER_FUNCTION_BUSY the name is kept, since
            // it belongs to the call that holds the lock.
            std::memset(core->m_curFile, 0, sizeof core->m_curFile);
        }
    }
    // A busy call never got the lock. Unlocking, unbinding or resetting the current function here
    // would pull them away from the call that is still running.
    if (result != dfs::ER_FUNCTION_BUSY) {
        if (core->mp_memManager != nullptr) dfs_MemManager::UnbindInstance(core->mp_memManager);
        MprUtil_StopWatchStop(&core->m_stopWatch);
        // Read before the unlock, because the next Enter starts the same stopwatch again.
        UInt32 ms = MprUtil_StopWatchElapsed(&core->m_stopWatch, 1);
        core->m_curFuncId = 0xFFFFFFFF;
        core->m_curTaskId = nullptr;
        dmsg::SetMessage(0, 0xFFFFFFFF);
        // Released before the trace is printed, so a slow console does not hold up the next
        // caller; the trace therefore works with the saved time and result.
        core->mp_busyLock->Unlock();
        bool errorTrace = error && dfs_Debug::m_bFuncError;
        if (dfs_Debug::m_bFuncInOut || dfs_Debug::m_bFuncTime || errorTrace) {
            if (errorTrace) dfs_Debug::Drain();
            core_put_trace(true, core, funcId, final, dfs_Debug::m_bFuncTime, ms);
        }
    }
    if (dfs_Param::m_dfsIfLog != 0) dfs_FatLog::LogFuncOut(0, funcId, final);
    dfs_Debug::DisarmSimulateError(funcId);
    core->m_historyLock.lock();
    core->m_history[core->m_historyCount].result = final;
    // The history is a ring: the modulo brings the index back to 0 after the last entry, so
    // m_historyCount is the slot to be written next and not a number of entries.
    core->m_historyCount = static_cast<UInt8>((core->m_historyCount + 1) % kHistoryNum);
    core->m_historyLock.unlock();
    return final;
}

// Writes one record with function and result, then the current file name in pieces. Kind and
// function share a 16-bit code: kind 2 with function 0x15 gives 0x0215. A kind outside 0 to 255 is
// written as 0xFF, and a function above 255 makes the whole code 0xFFFF.
void dfs_Core::WriteEvents(UInt32 funcId, UInt32 result) const {
    UInt32 code;
    if (funcId > 255) code = 0xFFFF;
    else if (m_deviceKind < 0 || m_deviceKind > 255) code = 0xFF00 | funcId;
    else code = (static_cast<UInt32>(m_deviceKind) << 8 | funcId) & 0xFFFF;
    log::Put(1, kCoreLogMain, kCoreLogSub, code, result >> 16, result & 0xFFFF);
    // The bounded length also covers a name that fills the array without a terminator; an empty
    // name writes no further record.
    size_t length = strnlen(m_curFile, sizeof m_curFile);
    for (size_t i = 0; i < length; i += 6) {
        // Each record holds up to six characters, two to a word with the first in the high byte.
        // "ABC" becomes 0x4142, 0x4300 and 0, so the unfilled places read as zero.
        UInt32 words[3] = {};
        for (size_t k = 0; k < 6 && i + k < length; ++k) {
            // Without the unsigned cast a character from 0x80 up could be sign-extended and set
            // all the high bits of the word.
            auto c = static_cast<UInt8>(m_curFile[i + k]);
            words[k / 2] |= k % 2 == 0 ? UInt32{c} << 8 : UInt32{c};
        }
        log::Put(4, kCoreLogMain, kCoreLogSub, words[0], words[1], words[2]);
    }
}

// Both values are stored as they are and user is never freed here, so it has to stay valid until
// the callback is replaced or the core is gone.
void dfs_Core::SetCallback(dfs_Callback callback, void* user) {
    mp_callback = callback;
    mp_callbackUser = user;
}

// The count stops at 0, so one call too many does not wrap it. With the last file closed the
// access mode returns to 0, where the functions limited to kExecNormal are admitted again.
void dfs_Core::RemoveOpen() {
    if (m_openCount > 0) --m_openCount;
    if (m_openCount == 0) m_accessMode = 0;
}

// These four go straight to dfs_Fat and not through mp_fTable. Enter admits their functions on an
// unmounted device too, where no row need be selected.
UInt32 dfs_Core::SetStreamArea() { return dfs_Fat::SetStreamArea(mp_backEnd); }
UInt32 dfs_Core::ClearStreamArea() { return dfs_Fat::ClearStreamArea(mp_backEnd); }
UInt32 dfs_Core::DestroyBackup(const char* deviceName) { return dfs_Fat::DestroyBackup(mp_backEnd, deviceName); }
UInt32 dfs_Core::GetDeviceInfo(dfs_Global::DeviceInfo* record) { return dfs_Fat::GetDeviceInfo(mp_backEnd, record); }

UInt32 dfs_Core::CheckUse2ByteCode(UInt32 mode) const {
    if ((mode & dfs::omUse2byteCode) != 0 && m_ftIndex != kSTDFS) {
        MonLib::PutStr("The omUse2byteCode option is only supported for STDFS\n", dfs_Debug::m_bError);
        return dfs::ER_INVALID_PARAMETER;
    }
    return 0;
}

// Allows one file opened by full path at a time, as there is a single m_fpHandle. Of the mode bits
// only 0x001, 0x100 and 0x200 are accepted: 0x201 passes, while 0x400 leaves a bit outside the
// mask and is refused.
UInt32 dfs_Core::CheckFullPathOption(UInt32 mode) const {
    if (m_fpHandle != 0) {
        dfs_Debug::PutMsg(dfs_Debug::m_bError, "The file opened with full path already exist.");
        return dfs::ER_UNSUCCESSFUL;
    }
    if ((mode & ~0x301u) != 0) {
        dfs_Debug::PutMsg(dfs_Debug::m_bError, "Option at openning a file with full path is limitted.");
        return dfs::ER_INVALID_PARAMETER;
    }
    return 0;
}

bool dfs_Core::IsFullPath(const char* path) const {
    // The range test relies on ROW, INC, VPR and UDF having adjacent indices; a back end placed
    // between them would be taken for one with full path support.
    return path != nullptr && path[0] == '\\' && m_mountState == 1 && m_ftIndex >= kROW && m_ftIndex <= kUDF;
}

// Slot 0 holds the root and is not counted in m_fpDepth. The handles are only forgotten, not
// closed, so cached levels have to be released before this.
void dfs_Core::ResetFullPath(UInt32 root) {
    for (UInt32& h : m_fpStack) h = 0;
    m_fpStack[0] = root;
    m_fpDepth = 0;
    m_fpHandle = 0;
}

// Closes the cached directories from the deepest upwards and leaves the root in slot 0. Without
// force the first failure ends it, with that level still cached so that the call can be repeated.
// With force each level is dropped whatever the back end says, and the result is 0.
UInt32 dfs_Core::ReleaseFullPath(bool force) {
    UInt32 rc = 0;
    while (m_fpDepth > 0 && mp_fTable != nullptr) {
        UInt32 r = mp_fTable->fpClose(mp_backEnd, m_fpStack[m_fpDepth], force ? 1 : 0);
        if (r != 0 && !force) return r;
        if (r != 0 && rc == 0) rc = r;
        m_fpStack[m_fpDepth--] = 0;
    }
    return force ? 0 : rc;
}

namespace {

constexpr UInt32 kEntryDirectory = 1;  // the entry kind fpLookup reports for a directory

// The name of a handle's directory entry into `entry` (0, or the back end's code).
UInt32 core_entry_name(const dfs_FTableRow& row, void* backEnd, UInt32 handle, dfs_Global::DirEntry* entry) {
    *entry = dfs_Global::DirEntry{};
    return row.fpGetEntry(backEnd, handle, entry);
}

}  // namespace

// Releases the cached levels from the deepest down to `depth` + 1; the first failure ends it.
UInt32 dfs_Core::ReleaseFullPathTo(UInt32 depth, bool force) {
    // The row pointer is used without a test, so callers check it first. After an unforced failure
    // m_fpDepth still includes the level that did not close.
    while (m_fpDepth > depth) {
        UInt32 rc = mp_fTable->fpClose(mp_backEnd, m_fpStack[m_fpDepth], force ? 1 : 0);
        if (rc != 0 && !force) return rc;
        m_fpStack[m_fpDepth--] = 0;
    }
    return 0;
}

// Finds the directory of a full path and returns its handle together with the last component,
// which is not looked up. For \A\B\F.DAT the result is the handle of B and the name F.DAT.
// Directories cached by an earlier call are used again as long as their names match. The name
// points into path, so path has to outlive it.
UInt32 dfs_Core::FullPathOpen(const char* path, UInt32* directory, const char** name) {
    if (path == nullptr || directory == nullptr || name == nullptr || mp_fTable == nullptr)
        return dfs::ER_INVALID_PARAMETER;
    dfs_Debug::PutMsg(dfs_Debug::m_bInfo, "DVDFS Full Path Open.");
    const dfs_FTableRow& t = *mp_fTable;
    const char* at = path[0] == '\\' ? path + 1 : path;
    UInt32 depth = 0;
    UInt32 rc = 0;
    for (;;) {
        const char* end = std::strchr(at, '\\');
        const size_t length = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
        // 255 characters and the terminator just fill the component buffer below; the limit is
        // applied to the file name as well.
        if (length > 255) {
            rc = dfs::ER_INVALID_PARAMETER;
            break;
        }
        if (end == nullptr) {
            *directory = m_fpStack[depth];
            *name = at;
            return 0;
        }
        char component[256];
        std::memcpy(component, at, length);
        component[length] = '\0';
        at = end + 1;
        if (depth < m_fpDepth) {
            // The name is read from the back end for the cached handle and compared exactly, so a
            // difference in case counts as another directory. On a match the walk goes one level
            // down without a lookup.
            dfs_Global::DirEntry entry;
            rc = core_entry_name(t, mp_backEnd, m_fpStack[depth + 1], &entry);
            if (rc == 0 && std::strcmp(entry.name, component) == 0) {
                ++depth;
                continue;
            }
            // From the first different name on, the deeper cached levels belong to another branch
            // and have to go before this component can take their place. With \A\B cached and
            // \A\C\F wanted, A stays and B is closed.
            if (rc == 0) rc = ReleaseFullPathTo(depth, false);
            if (rc != 0) {
                dfs_Debug::PutMsg(dfs_Debug::m_bError, "Failed to release FullPathDirHandle!");
                // If a level cannot be read or closed in the normal way, it is dropped by force,
                // so that no handle in doubt stays in the cache.
                ReleaseFullPathTo(depth, true);
                break;
            }
        }
        // The new handle would go into slot depth + 1, which must still lie inside the stack.
        if (depth + 1 >= kDirStackNum) {
            rc = dfs::ER_INVALID_PARAMETER;
            break;
        }
        UInt32 found = 0, kind = 0;
        rc = t.fpLookup(mp_backEnd, m_fpStack[depth], component, 3, &found, &kind);
        if (rc != 0) break;
        if (kind != kEntryDirectory) {
            // The handle is not in the cache yet, so the release at the end would not find it; it
            // has to be closed here.
            t.fpClose(mp_backEnd, found, 1);
            rc = dfs::ER_INVALID_PARAMETER_1;
            break;
        }
        // m_fpDepth is raised at once, so if a later component fails, the release below closes
        // this level too.
        m_fpStack[++depth] = found;
        m_fpDepth = depth;
    }
    // Only failures get here. The whole cache is dropped, and rc still holds the first cause, as
    // the result of the forced release is ignored.
    ReleaseFullPath(true);
    return rc;
}

// Tells whether name in the current directory is the file already open by full path. Handles
// cannot settle this, since the two stacks hold their own, so names are compared. The answer is
// ER_OPENED for the same file, 0 for another one, or an error code, so a nonzero result does not
// always mean that the file is open.
UInt32 dfs_Core::IsOpenedByFullPath(const char* name) {
    if (m_fpHandle == 0 || name == nullptr || mp_fTable == nullptr) return 0;
    if (m_fpDepth != m_dirDepth || m_fpDepth == 0) return 0;
    dfs_Global::DirEntry* entries = new (std::nothrow) dfs_Global::DirEntry[2];
    if (entries == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    const dfs_FTableRow& t = *mp_fTable;
    UInt32 rc = core_entry_name(t, mp_backEnd, m_fpHandle, &entries[0]);
    bool same = rc == 0 && std::strcmp(entries[0].name, name) == 0;
    // Walks up from the deepest level and needs a match on each one. \A\X and \B\X agree on X, but
    // A and B differ, so equal file names in them are not the same file.
    for (UInt32 level = m_fpDepth; same && rc == 0 && level >= 1; --level) {
        if ((rc = core_entry_name(t, mp_backEnd, m_dirStack[level], &entries[0])) != 0) break;
        if ((rc = core_entry_name(t, mp_backEnd, m_fpStack[level], &entries[1])) != 0) break;
        same = std::strcmp(entries[0].name, entries[1].name) == 0;
    }
    delete[] entries;
    if (rc != 0) return rc;
    return same ? dfs::ER_OPENED : 0;
}

// Releases the cached levels from directory name of the current directory downwards. With \A as
// the current directory, \A\B\C cached and the name B, C and B are closed and A stays. If the
// cache does not run through that directory, nothing happens and the result is 0.
UInt32 dfs_Core::ReleaseFullPathUnder(const char* name, bool force) {
    if (m_dirDepth >= m_fpDepth || name == nullptr || mp_fTable == nullptr) return 0;
    const dfs_FTableRow& t = *mp_fTable;
    dfs_Global::DirEntry cached, current;
    // The directory would sit one level below the current one in the cache. An entry that cannot
    // be read counts as no match.
    if (core_entry_name(t, mp_backEnd, m_fpStack[m_dirDepth + 1], &cached) != 0 ||
        std::strcmp(cached.name, name) != 0)
        return 0;
    // An equal name alone is not enough: the parents have to agree too, or a directory of the same
    // name in another branch would be released.
    for (UInt32 level = m_dirDepth; level >= 1; --level) {
        if (core_entry_name(t, mp_backEnd, m_dirStack[level], &current) != 0 ||
            core_entry_name(t, mp_backEnd, m_fpStack[level], &cached) != 0 ||
            std::strcmp(current.name, cached.name) != 0)
            return 0;
    }
    return ReleaseFullPathTo(m_dirDepth, force);
}

// Checks the alignment that a write needs, depending on write type, mode and whether it starts
// inside the file or at its end and beyond. The three conditions form a key that picks a rule; the
// first broken condition is printed under the info switch and returns ER_INVALID_PARAMETER.
UInt32 dfs_Core::CheckWriteRequest(UInt32 writeType, UInt32 mode, UInt64 fileLength, UInt32 writeLength,
                                   UInt64 position) {
    struct Rule {
        UInt32 key;
        // The last three are bit sets: 1 asks for a multiple of the ECC block, 2 for a multiple of
        // the sector, 4 (seek only) for a position equal to the file length, and 8 refuses. A seek
        // value of 5 thus means an aligned position exactly at the end.
        UInt8 refuse, length, expand, seek;
    };
    static const Rule kRules[] = {
        {0x10101, 1, 8, 8, 8}, {0x20101, 0, 1, 0, 2}, {0x10201, 1, 8, 8, 8}, {0x20201, 0, 2, 2, 4},
        {0x10102, 1, 8, 8, 8}, {0x20102, 0, 1, 0, 5}, {0x10202, 1, 8, 8, 8}, {0x20202, 0, 1, 2, 5},
        {0x10103, 1, 8, 8, 8}, {0x20103, 0, 1, 0, 2}, {0x10203, 0, 2, 2, 1}, {0x20203, 0, 2, 2, 1},
    };
    // With neither of the two mode bits set, no rule applies and every write passes.
    if ((mode & 0x600) == 0) return 0;
    UInt32 type = writeType == 0 ? 2 : writeType == 1 ? 3 : 1;
    UInt32 modeByte = (mode & 0x600) == 0x200 ? 1 : 2;
    // For write type 1, mode 0x400 and a position inside the file the key is 0x10000 + 2 x 256 + 3
    // = 0x10203: file length and write length must be sector multiples and the position an ECC
    // multiple.
    UInt32 key = (position < fileLength ? 0x10000u : 0x20000u) + modeByte * 256 + type;
    const Rule* rule = nullptr;
    for (const Rule& r : kRules) {
        if (r.key == key) rule = &r;
    }
    // The rows cover all combinations of position, mode and type that the code above can form;
    // this catches a row lost in a later change.
    if (rule == nullptr) return dfs::ER_INVALID_PARAMETER;
    if (rule->refuse == 1) {
        MonLib::PutStr(" Writing is not supported. For example, overwrite etc.\r\n", dfs_Debug::m_bInfo);
        return dfs::ER_INVALID_PARAMETER;
    }
    // Widened before the multiplication, so the product is not cut to 32 bits.
    UInt64 ecc = UInt64{m_sectorSize} * m_eccSectors;
    UInt64 sector = m_sectorSize;
    // A unit of 0, as the constructor leaves the sizes, counts as misaligned; that also keeps the
    // modulo from dividing by zero.
    auto misaligned = [](UInt64 v, UInt64 unit) { return unit == 0 || v % unit != 0; };
    auto fail = [](const char* text, UInt64 value) {
        // Only the low 32 bits are printed: a length of 0x100000200 appears as 0x200.
        dfs_Debug::PutDfsHex(dfs_Debug::m_bInfo, text, static_cast<UInt32>(value));
        MonLib::PutCrLf(dfs_Debug::m_bInfo);
        return dfs::ER_INVALID_PARAMETER;
    };
    if ((rule->length & 1) && misaligned(fileLength, ecc)) return fail(" InformationLength is not a ecc alignment : 0x", fileLength);
    if ((rule->length & 2) && misaligned(fileLength, sector))
        return fail(" InformationLength is not a sector alignment : 0x", fileLength);
    if (rule->length & 8) return dfs::ER_INVALID_PARAMETER;
    if ((rule->expand & 1) && misaligned(writeLength, ecc)) return fail(" ExpandSize is not a ecc alignment : 0x", writeLength);
    if ((rule->expand & 2) && misaligned(writeLength, sector))
        return fail(" ExpandSize is not a sector alignment : 0x", writeLength);
    if (rule->expand & 8) return dfs::ER_INVALID_PARAMETER;
    if ((rule->seek & 1) && misaligned(position, ecc)) return fail(" SeekPoint is not a ecc alignment : 0x", position);
    if ((rule->seek & 2) && misaligned(position, sector)) return fail(" SeekPoint is not a sector alignment : 0x", position);
    // Such a write may only append: a gap after the end is refused although the position could be
    // aligned.
    if ((rule->seek & 4) && position != fileLength)
        return fail(" SeekPoint is not a same as  informationLength : 0x", position);
    if (rule->seek & 8) return dfs::ER_INVALID_PARAMETER;
    return 0;
}
