// dfs_If: mounting with the back end that recognises the device, the recovery mount,
// unmount, format and its time estimate, the volume and device information.
#include <cstring>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if_local.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/memlib/mem_base.h"
#include "mpr/utils/mon_lib.h"

namespace {

bool mount_reported_as_is(UInt32 rc) {
    return rc == dfs::ER_FAT_READ || rc == dfs::ER_FAT_POWER || rc == dfs::ER_HARDWARE || rc == dfs::ER_CANCELED;
}


// A device instance for one back end, bound to the calling thread; null on failure.
Mem_Allocator* mount_instance(const dfs_FTableRow& row, UInt32* rc) {
    Mem_Allocator* m = dfs_MemManager::CreateInstance(row.poolSize);
    if (m == nullptr) {
        *rc = dfs::ER_MEMORY_INSUFFICIENT;
        return nullptr;
    }
    *rc = dfs_MemManager::BindInstance(dfs_MemManager::SelfId(), m);
    if (*rc != 0) {
        dfs_MemManager::DestroyInstance(m);
        return nullptr;
    }
    return m;
}

void mount_drop_instance(Mem_Allocator* m) {
    if (m == nullptr) return;
    dfs_MemManager::UnbindInstance(m);
    dfs_MemManager::DestroyInstance(m);
}

}  // namespace

void dfs_If::ResetDeviceState() {
    dfs_Core& c = *mp_core;
    c.m_ftIndex = 0;
    c.m_mountState = 0;
    for (UInt32& h : c.m_dirStack) h = 0;
    c.m_dirDepth = 0;
    c.mp_backEnd = nullptr;
    c.mp_fTable = nullptr;
    c.m_accessMode = 0;
    c.m_dubbingStatus = 0;
    c.m_openCount = 0;
    c.ResetFullPath(0);
    if (c.mp_memManager != nullptr) {
        dfs_MemManager::CheckLeak();
        mount_drop_instance(c.mp_memManager);
        c.mp_memManager = nullptr;
    }
}

UInt32 dfs_If::ReadVolumeInfo(dfs_Global::VolumeInfo* info) {
    dfs_Core& c = *mp_core;
    std::memset(static_cast<void*>(info), 0, sizeof *info);
    info->ftIndex = c.m_ftIndex;
    UInt32 rc = c.mp_fTable->fpGetVolumeInfo(c.mp_backEnd, info);
    if (rc != 0) return rc;
    info->ftIndex = c.m_ftIndex;
    if (info->alignment[0] == 0 && info->alignment[1] == 0 && info->alignment[2] == 0) {
        info->alignment[0] = info->sectorSize;
        info->alignment[1] = info->sectorSize * info->eccSectors;
    }
    return 0;
}

// The core takes a back end that mounted: its row, context and root; the volume
// information sets the sector sizes and, for a volume that needs salvage, access mode 2.
void dfs_If::AdoptMount(UInt8 index, void* backEnd, UInt32 root) {
    dfs_Core& c = *mp_core;
    c.m_ftIndex = index;
    c.m_mountState = 1;
    for (UInt32& h : c.m_dirStack) h = 0;
    c.m_dirStack[0] = root;
    c.m_dirDepth = 0;
    c.mp_backEnd = backEnd;
    c.mp_fTable = &dfs_Core::FTable[index];
    c.m_accessMode = 0;
    c.m_dubbingStatus = 0;
    c.m_openCount = 0;
    c.ResetFullPath(root);
    dfs_Global::VolumeInfo info;
    if (ReadVolumeInfo(&info) == 0) {
        if (info.volumeStatus == 1 || info.volumeStatus == 2) c.m_accessMode = 2;
        c.m_sectorSize = info.sectorSize;
        c.m_eccSectors = info.eccSectors;
    }
}

// One candidate back end: its own memory instance, the mount block, and the core takes
// it on success; a failed candidate's instance goes before the next is tried.
UInt32 dfs_If::TryMount(UInt32 index, void* parameter, bool recovery) {
    dfs_Core& c = *mp_core;
    const dfs_FTableRow& row = dfs_Core::FTable[index];
    UInt32 rc = 0;
    c.mp_memManager = mount_instance(row, &rc);
    if (c.mp_memManager == nullptr) return rc;
    void* backEnd = nullptr;
    UInt32 root = 0;
    dfs_MountBlock block{c.mp_deviceName != nullptr ? c.mp_deviceName : "", c.m_deviceKind, &c.m_cancelFlag,
                         parameter, c.mp_callback, c.mp_callbackUser, &backEnd, &root};
    rc = recovery ? row.fpGRecMount(&block) : row.fpMount(&block);
    if (rc == 0) {
        AdoptMount(static_cast<UInt8>(index), backEnd, root);
        return 0;
    }
    mount_drop_instance(c.mp_memManager);
    c.mp_memManager = nullptr;
    return rc;
}

UInt32 dfs_If::Mount(UInt8 index, void* parameter) {
    return Run(dfs::kMount, [&](dfs_Core& c) -> UInt32 {
        UInt32 last = dfs::ER_UNSUCCESSFUL;
        UInt32 firstDrive = 0;
        for (UInt32 i = 0; i < dfs_Core::kFTableNum; ++i) {
            const dfs_FTableRow& row = dfs_Core::FTable[i];
            if (index != kAnyBackEnd && i != index) continue;
            if (index == kAnyBackEnd && dfs_Param::m_ptargetFTable != nullptr && dfs_Param::m_ptargetFTable != &row) {
                continue;
            }
            if (c.m_cancelFlag != 0) return dfs::ER_CANCELED;
            if ((row.kindMask & static_cast<UInt32>(c.m_deviceKind)) == 0) continue;
            UInt32 rc = TryMount(i, parameter, false);
            if (rc == 0) return 0;
            if (rc >= 0x0C000000 && rc <= 0x0CFFFFFF && firstDrive == 0) firstDrive = rc;
            last = rc;
            if (c.mp_memManager == nullptr && rc == dfs::ER_MEMORY_INSUFFICIENT) break;
        }
        if (mount_reported_as_is(last)) return last;
        return firstDrive != 0 ? firstDrive : dfs::ER_UNRECOGNIZED_VOLUME;
    });
}

UInt32 dfs_If::GRecMount() {
    return Run(dfs::kGRecMount, [&](dfs_Core& c) -> UInt32 {
        UInt32 last = dfs::ER_UNSUCCESSFUL;
        for (UInt32 i = 0; i < dfs_Core::kFTableNum; ++i) {
            if ((dfs_Core::FTable[i].kindMask & static_cast<UInt32>(c.m_deviceKind)) == 0) continue;
            last = TryMount(i, nullptr, true);
            if (last == 0) return 0;
        }
        ResetDeviceState();
        return last;
    });
}

// The directory stack's handles are the back end's open handles too: closed down to the
// root, so that a normal unmount or a salvage does not count them as open files.
UInt32 dfs_If::CloseDirStack() {
    dfs_Core& c = *mp_core;
    UInt32 first = 0;
    while (c.m_dirDepth > 0) {
        UInt32 rc = c.mp_fTable->fpClose(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], 1);
        if (rc != 0 && first == 0) first = rc;
        c.m_dirStack[c.m_dirDepth--] = 0;
    }
    return first;
}

UInt32 dfs_If::Unmount(UInt32 type) {
    return Run(dfs::kUnmount, [&](dfs_Core& c) -> UInt32 {
        if (type != 2) {
            UInt32 rc = c.ReleaseFullPath(type == 1);
            if (rc != 0) return rc;
        }
        if (c.mp_fTable->fpUnmount == dfs_DefUnmount) return dfs::ER_NOT_SUPPORTED;
        // A normal unmount with a file open keeps the device as it is, current directory too.
        if (type == 0 && c.m_openCount > 0) return c.mp_fTable->fpUnmount(c.mp_backEnd, c.m_dirStack[0], type);
        CloseDirStack();
        UInt32 rc = c.mp_fTable->fpUnmount(c.mp_backEnd, c.m_dirStack[0], type);
        if (rc != 0) return rc;
        ResetDeviceState();
        return 0;
    });
}

UInt32 dfs_If::UseTempMemory(UInt8 index, Mem_Allocator** made) {
    *made = nullptr;
    UInt32 rc = 0;
    *made = mount_instance(dfs_Core::FTable[index], &rc);
    return rc;
}

void dfs_If::DropTempMemory(Mem_Allocator* made) {
    if (made == nullptr) return;
    dfs_MemManager::CheckLeak();
    mount_drop_instance(made);
}

UInt32 dfs_If::Format(UInt8 index, UInt16 version, const char* label, bool option, UInt32 reserved) {
    return Run(dfs::kFormat, [&](dfs_Core& c) -> UInt32 {
        if (index >= kAnyBackEnd) return dfs::ER_INVALID_PARAMETER_1;
        Mem_Allocator* temp = nullptr;
        UInt32 rc = UseTempMemory(index, &temp);
        if (rc != 0) return rc;
        dfs_FormatBlock block{c.mp_deviceName != nullptr ? c.mp_deviceName : "", c.m_deviceKind, &c.m_cancelFlag,
                              version, label, option, reserved};
        rc = dfs_Core::FTable[index].fpFormat(&block);
        DropTempMemory(temp);
        return rc;
    });
}

UInt32 dfs_If::GetFormatTime(UInt8 index, UInt16 version, UInt32 option, UInt32 times[3]) {
    return Run(dfs::kGetFormatTime, [&](dfs_Core& c) -> UInt32 {
        if (index >= kAnyBackEnd) return dfs::ER_INVALID_PARAMETER_1;
        if (times == nullptr) return dfs::ER_INVALID_PARAMETER;
        Mem_Allocator* temp = nullptr;
        if (c.mp_memManager == nullptr) {
            UInt32 rc = UseTempMemory(index, &temp);
            if (rc != 0) return rc;
        }
        times[0] = times[1] = times[2] = 0;
        UInt32 rc = dfs_Core::FTable[index].fpGetFormatTime(c.mp_deviceName != nullptr ? c.mp_deviceName : "",
                                                             version, option, times);
        DropTempMemory(temp);
        if (rc != 0) return rc;
        int on = dfs_Debug::m_bInfo;
        MonLib::PutStr("dfs_If::GetFormatTime\r\n", on);
        dfs_Debug::PutDec(on, "- Module      = ", index);
        MonLib::PutCrLf(on);
        dfs_Debug::PutDec(on, "- Version     = ", version);
        MonLib::PutCrLf(on);
        dfs_Debug::PutDec(on, "- Physical    = ", times[0]);
        MonLib::PutCrLf(on);
        dfs_Debug::PutDec(on, "- File System = ", times[1]);
        MonLib::PutCrLf(on);
        for (int i = 0; i < 3; ++i) times[i] = MsToSeconds(times[i]);
        return 0;
    });
}

UInt32 dfs_If::GetVolumeInfo(dfs_Global::VolumeInfo* info) {
    return Run(dfs::kGetVolumeInfo, [&](dfs_Core&) -> UInt32 {
        if (info == nullptr) return dfs::ER_INVALID_PARAMETER;
        return ReadVolumeInfo(info);
    });
}

UInt32 dfs_If::GetAlignmentSize(UInt32* sector, UInt32* ecc, UInt32* third) {
    return Run(dfs::kGetAlignmentSize, [&](dfs_Core&) -> UInt32 {
        if (sector == nullptr || ecc == nullptr || third == nullptr) return dfs::ER_INVALID_PARAMETER;
        dfs_Global::VolumeInfo info;
        UInt32 rc = ReadVolumeInfo(&info);
        if (rc != 0) return rc;
        *sector = info.alignment[0];
        *ecc = info.alignment[1];
        *third = info.alignment[2];
        return 0;
    });
}

UInt32 dfs_If::GetEfficFileAccessAlignSize(UInt32* size) {
    return Run(dfs::kGetEfficFileAccessAlignSize, [&](dfs_Core& c) -> UInt32 {
        if (size == nullptr) return dfs::ER_INVALID_PARAMETER;
        *size = c.m_ftIndex == dfs_Core::kFAT ? 0x200 : 0;
        return 0;
    });
}

UInt32 dfs_If::GetRemainCalcParameters(UInt32 params[11]) {
    return Run(dfs::kGetRemainCalcParameters, [&](dfs_Core& c) -> UInt32 {
        if (params == nullptr) return dfs::ER_INVALID_PARAMETER;
        for (int i = 0; i < 11; ++i) params[i] = 0;
        UInt32 rc = c.mp_fTable->fpGetRemainCalcParameters(c.mp_backEnd, params);
        return rc == dfs::ER_NOT_SUPPORTED ? 0 : rc;
    });
}

UInt32 dfs_If::GetWriteProtectInfo(UInt8* medium, UInt8* software) {
    return Run(dfs::kGetWriteProtectInfo, [&](dfs_Core& c) -> UInt32 {
        if (medium == nullptr || software == nullptr) return dfs::ER_INVALID_PARAMETER;
        UInt32 rc = c.mp_fTable->fpGetWriteProtectInfo(c.mp_backEnd, reinterpret_cast<uintptr_t>(medium),
                                                       reinterpret_cast<uintptr_t>(software), 0, 0, 0);
        if (rc != dfs::ER_NOT_SUPPORTED) return rc;
        dfs_Global::VolumeInfo info;
        rc = ReadVolumeInfo(&info);
        if (rc != 0) return rc;
        *medium = info.writeProtect;
        *software = info.badBlock;
        return 0;
    });
}

UInt32 dfs_If::GetDeviceInfo(dfs_Global::DeviceInfo* info) {
    return Run(dfs::kGetDeviceInfo, [&](dfs_Core& c) -> UInt32 {
        if (info == nullptr) return dfs::ER_INVALID_PARAMETER;
        std::memset(static_cast<void*>(info), 0, sizeof *info);
        info->deviceName = c.mp_deviceName != nullptr ? c.mp_deviceName : "";
        info->deviceKind = c.m_deviceKind;
        if (c.m_deviceKind == dfs::kVX || c.m_deviceKind == dfs::kFLASH) return c.GetDeviceInfo(info);
        return 0;
    });
}

UInt32 dfs_If::SetDubbingStatus(UInt32 status, UInt32 value) {
    return Run(dfs::kSetDubbingStatus, [&](dfs_Core& c) -> UInt32 {
        UInt32 rc = c.mp_fTable->fpSetDubbingStatus(c.mp_backEnd, status, value, 0, 0, 0);
        if (rc != 0 && rc != dfs::ER_NOT_SUPPORTED) return rc;
        c.m_dubbingStatus = status;
        return 0;
    });
}

namespace {
bool mount_fat_kind(Int32 kind) { return kind == dfs::kHDD || kind == dfs::kVX || kind == dfs::kFLASH || kind == dfs::kCF; }
}  // namespace

UInt32 dfs_If::SetStreamArea() {
    return Run(dfs::kSetStreamArea, [&](dfs_Core& c) -> UInt32 {
        return mount_fat_kind(c.m_deviceKind) ? c.SetStreamArea() : dfs::ER_NOT_SUPPORTED;
    });
}

UInt32 dfs_If::ClearStreamArea() {
    return Run(dfs::kClearStreamArea, [&](dfs_Core& c) -> UInt32 {
        return mount_fat_kind(c.m_deviceKind) ? c.ClearStreamArea() : dfs::ER_NOT_SUPPORTED;
    });
}

UInt32 dfs_If::DestroyBackup() {
    return Run(dfs::kDestroyBackup, [&](dfs_Core& c) -> UInt32 {
        return mount_fat_kind(c.m_deviceKind) ? c.DestroyBackup(c.mp_deviceName) : dfs::ER_NOT_SUPPORTED;
    });
}

UInt32 dfs_If::PrintLog(UInt32 flags) {
    return Run(dfs::kPrintLog, [&](dfs_Core& c) -> UInt32 {
        if (flags > 0xFFFF) {
            dfs_Debug::PutBanner(1, 0, "DFS_IF INFO");
            if (flags & 0x10000) dfs_MemManager::DisplayList();
            if (flags & 0x20000) {
                c.m_historyLock.lock();
                for (UInt32 n = 1; n <= 5; ++n) {
                    const dfs_HistoryEntry& h =
                        c.m_history[(c.m_historyCount + dfs_Core::kHistoryNum - n) % dfs_Core::kHistoryNum];
                    MonLib::PutStr("[");
                    MonLib::PutDec(n);
                    MonLib::PutStr("]-------------\r\n    ");
                    const char* name = dfs_Debug::GetFunctionName(h.funcId);
                    MonLib::PutStr(name != nullptr ? name : "???");
                    MonLib::PutStr("\r\n    ");
                    char file[13] = {};
                    std::memcpy(file, h.curFile, 12);
                    MonLib::PutStr(file[0] != '\0' ? file : "NO NAME");
                    MonLib::PutStr("\r\n    ");
                    MonLib::PutHex(8, h.result);
                    MonLib::PutCrLf();
                }
                c.m_historyLock.unlock();
            }
            if (flags & 0x40000) {
                MonLib::PutStr("### MountObject ###\r\n");
                dfs_Debug::PutHex(1, "- dubbingStatus 0x", c.m_dubbingStatus);
                MonLib::PutCrLf();
            }
        }
        if ((flags & 0xFFFF) == 0) return 0;
        return c.mp_fTable != nullptr ? c.mp_fTable->fpPrintLog(c.mp_backEnd, flags & 0xFFFF) : 0;
    });
}
