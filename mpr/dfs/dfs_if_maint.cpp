// dfs_If: volume repair (salvage, restructure), finalisation, the recording hooks and
// seamless marks, and the thin operations that hand their arguments to the back end.
#include <cstring>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if_local.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/mon_lib.h"

namespace {

void maint_step(const char* text, UInt32 rc) {
    dfs_Debug::PutHex(dfs_Debug::m_bInfo, text, rc);
    MonLib::PutCrLf(dfs_Debug::m_bInfo);
}

}  // namespace

UInt32 dfs_If::RestructureSteps(uintptr_t argument) {
    dfs_Core& c = *mp_core;
    const dfs_FTableRow& t = *c.mp_fTable;
    UInt32 rc = t.fpRestructure(c.mp_backEnd, argument, 0, 0, 0, 0);
    maint_step("- fpRestructure / ec=", rc);
    if (rc != 0) return rc;
    UInt32 lsn = 0;
    rc = t.fpGetDataSectionStartLsn(c.mp_backEnd, reinterpret_cast<uintptr_t>(&lsn), 0, 0, 0, 0);
    maint_step("- fpGetDataSectionStartLsn / ec=", rc);
    if (rc != 0) return rc;
    CloseDirStack();
    rc = t.fpUnmount(c.mp_backEnd, c.m_dirStack[0], 2);
    maint_step("- fpUnmount / ec=", rc);
    if (rc != 0) return rc;
    void* backEnd = nullptr;
    UInt32 root = 0;
    dfs_MountBlock block{c.mp_deviceName != nullptr ? c.mp_deviceName : "", c.m_deviceKind, &c.m_cancelFlag, nullptr,
                         c.mp_callback, c.mp_callbackUser, &backEnd, &root};
    rc = t.fpMount(&block);
    maint_step("- fpMount / ec=", rc);
    if (rc != 0) {
        ResetDeviceState();
        return rc;
    }
    for (UInt32& h : c.m_dirStack) h = 0;
    c.m_dirStack[0] = root;
    c.m_dirDepth = 0;
    c.mp_backEnd = backEnd;
    c.ResetFullPath(root);
    return t.fpSetPlusVRMode(c.mp_backEnd, lsn, 1, 0, 0, 0);
}

UInt32 dfs_If::Salvage(void* force) {
    return Run(dfs::kSalvage, [&](dfs_Core& c) -> UInt32 {
        if (c.GetOpenCount() > 0) return dfs::ER_OPENED;
        dfs_Global::VolumeInfo info;
        UInt32 rc = ReadVolumeInfo(&info);
        if (rc == 0) {
            if (info.volumeStatus == 1 && info.restructure == 1) {
                dfs_Debug::PutMsg(dfs_Debug::m_bInfo, "Restruct Start !!");
                rc = RestructureSteps(1);
            } else {
                dfs_Debug::PutMsg(dfs_Debug::m_bInfo, "Salvage Start !!");
                CloseDirStack();
                rc = c.mp_fTable->fpSalvage(c.mp_backEnd);
            }
            if (c.m_mountState == 1 && ReadVolumeInfo(&info) == 0 &&
                (info.volumeStatus == 0 || info.volumeStatus == 3)) {
                c.m_accessMode = 0;
            }
        }
        if (force != nullptr) {
            c.m_accessMode = 0;
            return 0;
        }
        return rc;
    });
}

UInt32 dfs_If::Restructure() {
    return Run(dfs::kRestructure, [&](dfs_Core&) { return RestructureSteps(0); });
}

UInt32 dfs_If::Finalize() {
    return Run(dfs::kFinalize, [&](dfs_Core& c) -> UInt32 {
        dfs_Global::VolumeInfo info;
        UInt32 rc = ReadVolumeInfo(&info);
        if (rc != 0) return rc;
        if ((info.capability & 0x10) == 0) return dfs::ER_SEQUENCE;
        return c.mp_fTable->fpFinalize(c.mp_backEnd, 0, 0, 0, 0, 0);
    });
}

UInt32 dfs_If::Unfinalize() {
    return Run(dfs::kUnfinalize, [&](dfs_Core& c) -> UInt32 {
        dfs_Global::VolumeInfo info;
        UInt32 rc = ReadVolumeInfo(&info);
        if (rc != 0) return rc;
        if ((info.capability & 0x20) == 0) return dfs::ER_SEQUENCE;
        return c.mp_fTable->fpUnfinalize(c.mp_backEnd, 0, 0, 0, 0, 0);
    });
}

UInt32 dfs_If::GetFinalizeTime(UInt32 times[3]) {
    return Run(dfs::kGetFinalizeTime, [&](dfs_Core& c) -> UInt32 {
        if (times == nullptr) return dfs::ER_INVALID_PARAMETER;
        dfs_Global::VolumeInfo info;
        UInt32 rc = ReadVolumeInfo(&info);
        if (rc != 0) return rc;
        if ((info.capability & 0x10) == 0) return dfs::ER_SEQUENCE;
        rc = c.mp_fTable->fpGetFinalizeTime(c.mp_backEnd, reinterpret_cast<uintptr_t>(times), 0, 0, 0, 0);
        if (rc != 0) return rc;
        MonLib::PutStr("dfs_If::GetFinalizeTime\r\n", dfs_Debug::m_bInfo);
        const char* labels[3] = {"- Padding      = ", "- File System  = ", "- Close Border = "};
        for (int i = 0; i < 3; ++i) {
            dfs_Debug::PutDec(dfs_Debug::m_bInfo, labels[i], times[i]);
            MonLib::PutCrLf(dfs_Debug::m_bInfo);
            times[i] = MsToSeconds(times[i]);
        }
        return 0;
    });
}

UInt32 dfs_If::GetUnfinalizeTime(UInt32 times[2]) {
    return Run(dfs::kGetUnfinalizeTime, [&](dfs_Core& c) -> UInt32 {
        if (times == nullptr) return dfs::ER_INVALID_PARAMETER;
        dfs_Global::VolumeInfo info;
        UInt32 rc = ReadVolumeInfo(&info);
        if (rc != 0) return rc;
        if ((info.capability & 0x20) == 0) return dfs::ER_SEQUENCE;
        rc = c.mp_fTable->fpGetUnfinalizeTime(c.mp_backEnd, reinterpret_cast<uintptr_t>(times), 0, 0, 0, 0);
        if (rc != 0) return rc;
        MonLib::PutStr("dfs_If::GetUnfinalizeTime\r\n", dfs_Debug::m_bInfo);
        const char* labels[2] = {"- Unclose Border = ", "- File System    = "};
        for (int i = 0; i < 2; ++i) {
            dfs_Debug::PutDec(dfs_Debug::m_bInfo, labels[i], times[i]);
            MonLib::PutCrLf(dfs_Debug::m_bInfo);
            times[i] = MsToSeconds(times[i]);
        }
        return 0;
    });
}

UInt32 dfs_If::GetSeamlessStatus(uintptr_t first, uintptr_t second) {
    return Run(dfs::kGetSeamlessStatus, [&](dfs_Core& c) {
        return c.mp_fTable->fpGetSeamlessStatus(c.mp_backEnd, second, first);
    });
}

namespace {
// The seamless marks reach only a UDF back end (none is built): elsewhere they succeed
// without effect.
UInt32 maint_seamless(dfs_Core& c, UInt8* out) {
    if (out != nullptr) *out = 0;
    return c.m_ftIndex == dfs_Core::kUDF ? dfs::ER_NOT_SUPPORTED : 0;
}
}  // namespace

UInt32 dfs_If::SetSeamlessFile(const char*) {
    return Run(dfs::kSetSeamlessFile, [&](dfs_Core& c) { return maint_seamless(c, nullptr); });
}

UInt32 dfs_If::SetSeamlessFile(UInt32 handle) {
    return Run(dfs::kSetSeamlessFile, [&](dfs_Core& c) -> UInt32 {
        UInt32 rc = c.mp_fTable->fpSetSeamlessFile(c.mp_backEnd, 0, handle, 0, 0, 0);
        return rc == dfs::ER_NOT_SUPPORTED ? 0 : rc;
    });
}

UInt32 dfs_If::SetLastSeamlessFile(const char*, UInt32, UInt8* out) {
    return Run(dfs::kSetLastSeamlessFile, [&](dfs_Core& c) { return maint_seamless(c, out); });
}

UInt32 dfs_If::SetPrevSeamlessFile(const char* name, UInt32, UInt8* out) {
    return Run(dfs::kSetPrevSeamlessFile, [&](dfs_Core& c) -> UInt32 {
        if (name != nullptr) return maint_seamless(c, out);
        UInt32 rc = c.mp_fTable->fpSetSeamlessFile(c.mp_backEnd, 3, 0, 0, 0, 0);
        return rc == dfs::ER_NOT_SUPPORTED ? 0 : rc;
    });
}

UInt32 dfs_If::ExpandMDP(UInt32 value, UInt32 mode, UInt32 size) {
    return Run(dfs::kExpandMDP, [&](dfs_Core& c) -> UInt32 {
        if (!(mode == 0 || (mode == 1 && size != 0))) return dfs::ER_INVALID_PARAMETER;
        return c.mp_fTable->fpExpandMDP(c.mp_backEnd, value, mode, size, 0, 0);
    });
}

UInt32 dfs_If::GetPlusVRSpaceSize(UInt32 record[3]) {
    return Run(dfs::kGetPlusVRSpaceSize, [&](dfs_Core& c) -> UInt32 {
        if (record == nullptr) return dfs::ER_INVALID_PARAMETER;
        record[0] = record[1] = record[2] = 0;
        return c.mp_fTable->fpGetPlusVRSpaceSize(c.mp_backEnd, reinterpret_cast<uintptr_t>(record), 0, 0, 0, 0);
    });
}

UInt32 dfs_If::GetHRecInfo(UInt32 record[6]) {
    return Run(dfs::kGetHRecInfo, [&](dfs_Core& c) -> UInt32 {
        if (record == nullptr) return dfs::ER_INVALID_PARAMETER;
        UInt32 rc = c.mp_fTable->fpGetHRecInfo(c.mp_backEnd, reinterpret_cast<uintptr_t>(record), 0, 0, 0, 0);
        if (rc != dfs::ER_NOT_SUPPORTED) return rc;
        for (int i = 0; i < 6; ++i) record[i] = 0;
        return 0;
    });
}

UInt32 dfs_If::WriteVFBackupBaseData() {
    if (!IsValid(this)) return dfs::ER_INVALID_PARAMETER;
    if (mp_core == nullptr) return dfs::ER_FUNCTION_IMPOSSIBLE;
    UInt32 entered = dfs_Core::Enter(mp_core, dfs::kWriteVFBackupBaseData, 0);
    UInt32 answer = 0;
    bool ran = false;
    // Meant for urgent writing: it runs beside a busy device's running function.
    if (entered == 0 || entered == dfs::ER_FUNCTION_BUSY) {
        const dfs_FTableRow* t = mp_core->mp_fTable != nullptr ? mp_core->mp_fTable : &dfs_Core::FTable[0];
        answer = t->fpWriteVFBackupBaseData(mp_core->mp_backEnd, 0, 0, 0, 0, 0);
        ran = true;
    }
    UInt32 left = dfs_Core::Leave(mp_core, dfs::kWriteVFBackupBaseData, entered == 0 ? answer : entered);
    return left == dfs::ER_FUNCTION_BUSY && ran ? answer : left;
}

#define DFS_FORWARD0(Name, Id)                                                                       \
    UInt32 dfs_If::Name() {                                                                          \
        return Run(dfs::Id, [&](dfs_Core& c) { return c.mp_fTable->fp##Name(c.mp_backEnd, 0, 0, 0, 0, 0); }); \
    }
DFS_FORWARD0(Recovery, kRecovery)
DFS_FORWARD0(RecoverFinalizeFault, kRecoverFinalizeFault)
DFS_FORWARD0(MaintenanceSparingTable, kMaintenanceSparingTable)
DFS_FORWARD0(MovieRecReady, kMovieRecReady)
DFS_FORWARD0(TruncatePlusVRBupFiles, kTruncatePlusVRBupFiles)
#undef DFS_FORWARD0

UInt32 dfs_If::EnterMovieRec() {
    return Run(dfs::kEnterMovieRec, [&](dfs_Core& c) { return c.mp_fTable->fpEnterMovieRec(c.mp_backEnd); });
}

UInt32 dfs_If::ExitMovieRec() {
    return Run(dfs::kExitMovieRec, [&](dfs_Core& c) { return c.mp_fTable->fpExitMovieRec(c.mp_backEnd); });
}

UInt32 dfs_If::GetWriteDataInfo(void* record) {
    return Run(dfs::kGetWriteDataInfo, [&](dfs_Core& c) { return c.mp_fTable->fpGetWriteDataInfo(c.mp_backEnd, record); });
}

#define DFS_FORWARD_PTR(Name, Id, Type)                                                                        \
    UInt32 dfs_If::Name(Type value) {                                                                          \
        return Run(dfs::Id, [&](dfs_Core& c) {                                                                 \
            return c.mp_fTable->fp##Name(c.mp_backEnd, (uintptr_t)(value), 0, 0, 0, 0);                        \
        });                                                                                                    \
    }
DFS_FORWARD_PTR(GetDataSectionStartLsn, kGetDataSectionStartLsn, UInt32*)
DFS_FORWARD_PTR(GetQuickCreatableFileCount, kGetQuickCreatableFileCount, UInt32*)
DFS_FORWARD_PTR(GetApplicationMode, kGetApplicationMode, UInt32*)
DFS_FORWARD_PTR(SetDcfDirectoryName, kSetDcfDirectoryName, const char*)
DFS_FORWARD_PTR(SetPlusVRMode, kSetPlusVRMode, UInt32)
DFS_FORWARD_PTR(SetWriteProtect, kSetWriteProtect, UInt32)
DFS_FORWARD_PTR(WriteUDF102, kWriteUDF102, uintptr_t)
#undef DFS_FORWARD_PTR

UInt32 dfs_If::GetFreeSpaceSize(uintptr_t a, uintptr_t b) {
    return Run(dfs::kGetFreeSpaceSize, [&](dfs_Core& c) { return c.mp_fTable->fpGetFreeSpaceSize(c.mp_backEnd, a, b, 0, 0, 0); });
}

UInt32 dfs_If::SetRemainWriteSectors(uintptr_t a, uintptr_t b) {
    return Run(dfs::kSetRemainWriteSectors,
               [&](dfs_Core& c) { return c.mp_fTable->fpSetRemainWriteSectors(c.mp_backEnd, a, b, 0, 0, 0); });
}

UInt32 dfs_If::SetApplicationMode(UInt32, UInt32 value) {
    return Run(dfs::kSetApplicationMode,
               [&](dfs_Core& c) { return c.mp_fTable->fpSetApplicationMode(c.mp_backEnd, 4, value, 0, 0, 0); });
}

UInt32 dfs_If::SetVolumeLabel(const char* label) {
    return Run(dfs::kSetVolumeLabel, [&](dfs_Core& c) { return c.mp_fTable->fpSetVolumeLabel(c.mp_backEnd, label); });
}
