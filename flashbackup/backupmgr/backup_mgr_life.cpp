// The life of the backup sector files: start-up from the files on flash, base data per
// operation mode (a new file, or a relocation of the open one so that the old contents
// stay valid until the new snapshot is complete), sector changes and destruction.
#include "flashbackup/backupmgr/backup_mgr.h"
#include "flashbackup/engine/fbs.h"
#include "flashbackup/store/flash_lib.h"
#include "mpr/utils/mpr_log.h"

namespace {



using M = BackupMgr_Mcmd;

UInt32 done(const char* name, UInt32 rc) {
    if (rc == 0) {
        M::DebugPrintLn("[FBM]%s Success", name);
    } else {
        M::ErrorPrintLn("[FBM]%s Error:0x%x", name, rc);
    }
    return rc;
}

void overview() {
    if (BackupMgr::m_dispSectorInfoViewFlag != 0) BackupMgr::ViewSectorInfo();
}

}  // namespace

void BackupMgr::End() {
    for (SectorRow& row : m_sectorManagerTable) row = SectorRow{};
    m_movieOperationMode = m_movieMediaID = m_stillOperationMode = m_stillMediaID = m_dvdOperationMode = 0;
    for (UserFuncRow& row : m_userFuncTable) {
        row.function = nullptr;
        row.functionData = nullptr;
    }
    for (RwBuffer& b : m_rwBufferInfo) b.holder.store(nullptr);
    m_rwBufferInfo[1].address = nullptr;
    m_GMFUIndex = m_GFFMAOIndex = m_GUAMFFTIndex = -1;
    m_dispSectorInfoViewFlag = 0;
}

UInt32 BackupMgr::Init() {
    static const char kName[] = "Init()";
    for (RwBuffer& b : m_rwBufferInfo) b.holder.store(nullptr);
    m_rwBufferInfo[1].address = nullptr;
    BackupMgr_Mcmd::Initialize();
    M::DebugPrintLn("[FBM]%s", kName);
    m_movieOperationMode = m_movieMediaID = m_stillOperationMode = m_stillMediaID = m_dvdOperationMode = 0;
    UInt32 openResult = 0, readFailure = 0;
    for (int k = 0; m_backupMgrSectorNameTbl[k] != -1; ++k) {
        M::DebugPrintLn("[FBM]Init()  [entryNo:%d]", static_cast<UInt32>(k));
        const UInt32 name = static_cast<UInt32>(m_backupMgrSectorNameTbl[k]);
        SectorRow& row = m_sectorManagerTable[k];
        UInt32 handle = 0;
        openResult = 0;
        if (FlashLib::CheckExistFile(name) == FBS_FILETYPE_EXISTED) {
            openResult = FlashLib::OpenSector32(name, 0, &handle);
            M::DebugPrintLn("[FBM]--Init()-OpenSector32()[errorFBS:%d][handle:%d]-", openResult, handle);
            if (openResult != 0) handle = 0;
        }
        if (handle != 0) {
            FlashSectorInfo info{};
            UInt32 rc = GetSectorInfo(handle, &info, false);
            if (rc == 0 && (info.status == FBS_VALID || info.status == FBS_MOVE)) rc = SetSectorManagerTable(name, handle, k);
            else if (rc == 0) rc = kSectorState;
            if (rc != 0 && rc != kSectorState) readFailure = rc;
            if (rc == 0) {
                if (row.operationMode != 0) {
                    if (IsStillMode(row.operationMode)) {
                        m_stillOperationMode = row.operationMode;
                        m_stillMediaID = row.mediaID;
                    } else {
                        m_movieOperationMode = row.operationMode;
                        m_movieMediaID = row.mediaID;
                        if (row.mediaID == kMediaDvd) m_dvdOperationMode = row.operationMode;
                    }
                }
                continue;
            }
        }
        row.sectorName = name;
        row.handle = handle;
        row.inUse = 0;
        row.operationMode = 0;
    }
    UInt32 result = readFailure != 0 ? readFailure : ConvertFlashResult(openResult);
    overview();
    log::Put(2, kLogMain, 0x1010, m_movieOperationMode, m_stillOperationMode, m_dvdOperationMode);
    if (result != 0) log::Put(2, kLogMain, 0x1011, result >> 16, result & 0xFFFF, 0);
    return done(kName, result);
}

UInt32 BackupMgr::SetSectorManagerTable(UInt32 sectorName, UInt32 handle, UInt32 index) {
    BackupPackHandle local;
    local.userID = kUserManager;
    local.sectorName = static_cast<UInt16>(sectorName);
    local.handle = handle;
    local.readPoint = 0;
    UInt8 id = 0;
    const UInt8* payload = nullptr;
    UInt32 length = 0;
    UInt32 rc = ReadNextPackData(&local, &id, &payload, &length);
    if (rc == 0 && (length < 2 || payload == nullptr)) rc = kPackBroken;
    if (rc == 0 && index < static_cast<UInt32>(kSectorRows)) {
        SectorRow& row = m_sectorManagerTable[index];
        row.sectorName = sectorName;
        row.handle = handle;
        row.inUse = 1;
        row.operationMode = payload[0];
        row.mediaID = payload[1];
    }
    FreeRWBuffer(&local);
    return rc;
}

// ---- registration and modes ------------------------------------------------------------------------

UInt32 BackupMgr::EntryWriteBaseDataFunction(UInt32 userId, WriteBaseDataFunction function, void* functionData,
                                             UInt32 mediaId) {
    M::DebugPrintLn("[FBM] BackupMgr::EntryWriteBaseDataFunction(userID[%d],,,mediaID[%d])", userId, mediaId);
    for (UserFuncRow* r = m_userFuncTable; r->fileType != -1; ++r) {
        if (r->userID != userId || r->mediaID != mediaId) continue;
        r->function = function;
        r->functionData = functionData;
    }
    return 0;
}

UInt32 BackupMgr::DeleteWriteBaseDataFunction(UInt32 userId, UInt32 mediaId) {
    return EntryWriteBaseDataFunction(userId, nullptr, nullptr, mediaId);
}

UInt32 BackupMgr::SetOperationMode(UInt32 mode, UInt32 mediaId) {
    M::DebugPrintLn("  Operation Mode:%d", mode);
    if (IsStillMode(mode)) {
        m_stillOperationMode = mode;
        m_stillMediaID = mediaId;
    } else {
        m_movieOperationMode = mode;
        m_movieMediaID = mediaId;
        if (mediaId == kMediaDvd) m_dvdOperationMode = mode;
    }
    return 0;
}

UInt32 BackupMgr::InitBackupData(UInt32 mode, UInt32 mediaId) {
    M::DebugPrintLn("[FBM] BackupMgr::InitBackupData(operationMode[%d],,,mediaID[%d])", mode, mediaId);
    SetOperationMode(mode, mediaId);
    UInt32 rc = WriteBaseData(mode, mediaId);
    if (rc != 0) {
        if (IsStillMode(mode)) {
            m_stillOperationMode = 0;
        } else {
            m_movieOperationMode = 0;
            if (mediaId == kMediaDvd) m_dvdOperationMode = 0;
        }
    }
    overview();
    log::Put(2, kLogMain, 0x2010, mode & 0xFFFF, mediaId, 0);
    if (rc != 0) log::Put(2, kLogMain, 0x2011, rc >> 16, rc & 0xFFFF, 0);
    return done("InitBackupData", rc);
}

// ---- base data ----------------------------------------------------------------------------------

UInt32 BackupMgr::WriteSectorManagerInfo(UInt32, UInt32 mode, UInt32 mediaId) {
    BackupPackHandle handle;
    const UInt8 payload[2] = {static_cast<UInt8>(mode), static_cast<UInt8>(mediaId)};
    UInt32 rc = WritePackBegin(kUserManager, mediaId, 0, 2, &handle, 0, mode);
    if (rc == 0) rc = WritePack(&handle, payload, 2);
    if (rc == 0) rc = WritePackEnd(&handle);
    FreeRWBuffer(&handle);
    return rc;
}

UInt32 BackupMgr::CallUserFuncWriteBaseDataRequest(UInt32 mode, UInt32 mediaId) {
    WriteSectorManagerInfo(IsStillMode(mode) ? 1 : 0, mode, mediaId);
    for (const UserFuncRow* r = m_userFuncTable; r->fileType != -1; ++r) {
        if (r->operationMode != mode || r->mediaID != mediaId || r->function == nullptr) continue;
        M::DebugPrintLn("  UserID:0x%02x : FunctionPointer:0x%08x : void*:0x%08x : MediaID:0x%08x", r->userID,
                        static_cast<UInt32>(reinterpret_cast<uintptr_t>(r->function)),
                        static_cast<UInt32>(reinterpret_cast<uintptr_t>(r->functionData)), mediaId);
        UInt32 rc = r->function(r->functionData);
        M::DebugPrintLn("Call Function Result:0x%08x", rc);
        if (rc != 0) {
            log::Put(16, kLogMain, 0x5000, r->userID & 0xFFFF, rc >> 16, rc & 0xFFFF);
            return rc;
        }
    }
    return 0;
}

UInt32 BackupMgr::WriteBaseData(UInt32 mode, UInt32 mediaId) {
    M::DebugPrintLn("  operationMode:%d", mode);
    auto fail = [](int line, UInt32 rc) {
        M::ErrorPrintLn("[FBM]WriteBaseData():::::: error line[%d]", static_cast<UInt32>(line));
        return rc;
    };
    UInt32 handle = 0;
    if (GetSectorHandleFromOperatioModeAndMediaID(mode, mediaId, &handle) != 0) return fail(3473, kUnknownPair);
    UInt16 status = 0;
    if (handle != 0 && FlashLib::GetStatus(handle, &status) == 0 && status == FBS_READY) {
        // Base data that failed earlier left its copy unfinished, and such a copy cannot be
        // relocated: it is dropped as at a start-up, and the base data starts over from the
        // committed copy, or in a new file when there is none.
        for (int i = 0; i < kSectorRows; ++i) {
            SectorRow& row = m_sectorManagerTable[i];
            if (row.handle != handle) continue;
            FlashLib::CloseSector(handle);
            UInt32 reopened = 0;
            if (FlashLib::OpenSector32(row.sectorName, 0, &reopened) != 0) reopened = 0;
            row.handle = reopened;
            row.inUse = reopened != 0 ? row.inUse : 0;
            if (reopened == 0) row.operationMode = 0;
            handle = reopened;
            break;
        }
    }
    bool relocation = handle != 0;
    if (relocation) {
        if (FlashLib::ChangeSectorRelocateReady(handle) != 0) return fail(3511, kUnknownPair);
    } else {
        UInt32 user = 0;
        UInt32 rc = GetUserIDFromOperationModeAndMediaID(mode, mediaId, &user);
        if (rc != 0) return fail(3481, rc);
        M::DebugPrintLn("[FBM]:WriteBaseData::::GetUserIDFromOperationModeAndMediaID   userID[%d]", user);
        UInt8 index = 255;
        rc = GetNewSectorManagerInfoTableIndexFromUserID(user, mediaId, &index);
        if (rc != 0) return fail(3488, rc);
        M::DebugPrintLn("[FBM]:WriteBaseData::::GetNewSectorManagerInfoTableIndexFromUserID   newTableIndex[%d]",
                        static_cast<UInt32>(index));
        SectorRow& row = m_sectorManagerTable[index];
        UInt32 fileId = 0;
        if (FlashLib::CreateSector(row.sectorName, 0, &handle, &fileId) != 0 || handle == 0) return fail(3495, kUnknownPair);
        row.sectorName = fileId;
        row.handle = handle;
        row.inUse = 1;
        row.operationMode = mode;
    }
    UInt32 rc = CallUserFuncWriteBaseDataRequest(mode, mediaId);
    if (rc != 0) return fail(3522, rc);
    UInt32 fbs = relocation ? FlashLib::ChangeSectorRelocateComp(handle) : FlashLib::ChangeSectorToValid(handle);
    if (fbs != 0) return fail(3539, ConvertFlashResult(fbs));
    M::DebugPrintLn("  handle:0x%x", handle);
    return 0;
}

// ---- sector changes -----------------------------------------------------------------------------

UInt32 BackupMgr::ChangeSector(UInt32 userId, UInt32 mediaId) {
    static const char kName[] = "ChangeSector(userID,mediaID)";
    M::DebugPrintLn("[FBM]%s", kName);
    UInt32 handle = 0;
    UInt32 rc = 0;
    if (GetSectorHandleFromUserIDAndMediaID(userId, mediaId, &handle) != 0) {
        M::ErrorPrintLn("ChangeSector()::this combination not found. userID 0x%x 0x%x ", userId, mediaId);
        rc = kUnknownPair;
    } else if (handle == 0) {
        M::ErrorPrintLn("ChangeSector()::Source backup handle not found. userID 0x%x 0x%x ", userId, mediaId);
        rc = kNotBegun;
    } else {
        UInt32 mode = 0;
        if (GetOperationModeFromUserFuncTable(userId, &mode) != 0) {
            rc = kUnknownPair;
        } else if (mode == 0) {
            M::ErrorPrintLn("  Can not changesector in OM_INITIAL!");
            rc = kUnknownPair;
        } else {
            rc = WriteBaseData(mode, mediaId);
        }
    }
    overview();
    log::Put(2, kLogMain, 0x3011, userId & 0xFFFF, mediaId, 0);
    if (rc != 0) log::Put(2, kLogMain, 0x3018, rc >> 16, rc & 0xFFFF, 0);
    return done(kName, rc);
}

UInt32 BackupMgr::ChangeSector(UInt32 typeSelect) {
    static const char kName[] = "ChangeSector(typeSelect)";
    M::DebugPrintLn("[FBM]%s", kName);
    UInt32 rc = 0, used = 0;
    if (typeSelect == 0) {
        if (m_movieOperationMode == 0) {
            M::ErrorPrintLn("  Can not changesector in OM_INITIAL!");
            rc = kUnknownPair;
        } else if (m_stillOperationMode == kModeDcfOnly && m_movieMediaID == kMediaDvd) {
            M::ErrorPrintLn("  Can not changesector in OM_DCFONLY!");
            rc = kUnknownPair;
        } else {
            used = m_movieOperationMode;
            rc = WriteBaseData(m_movieOperationMode, m_movieMediaID);
        }
    } else if (typeSelect == 1) {
        if (m_stillOperationMode == 0) {
            M::ErrorPrintLn("  Can not changesector in OM_INITIAL!");
            rc = kUnknownPair;
        } else {
            used = m_stillOperationMode;
            rc = WriteBaseData(m_stillOperationMode, m_stillMediaID);
        }
    }
    overview();
    log::Put(2, kLogMain, 0x3010, typeSelect, used, 0);
    if (rc != 0) log::Put(2, kLogMain, 0x3018, rc >> 16, rc & 0xFFFF, 0);
    return done(kName, rc);
}

UInt32 BackupMgr::ChangeSector() {
    static const char kName[] = "ChangeSector(void)";
    M::DebugPrintLn("[FBM]%s", kName);
    UInt32 rc = 0;
    if (m_movieOperationMode != 0) rc = WriteBaseData(m_movieOperationMode, m_movieMediaID);
    if (rc == 0 && m_stillOperationMode != 0) rc = WriteBaseData(m_stillOperationMode, m_stillMediaID);
    overview();
    log::Put(2, kLogMain, 0x3000, m_movieOperationMode, rc >> 16, rc & 0xFFFF);
    return done(kName, rc);
}

// ---- closing and destroying ---------------------------------------------------------------------------

UInt32 BackupMgr::CloseSector(UInt32 index) {
    if (index >= static_cast<UInt32>(kSectorRows)) return kUnknownPair;
    SectorRow& row = m_sectorManagerTable[index];
    UInt32 rc = kNotOpen;
    if (row.handle != 0) {
        M::DebugPrintLn("  index:0x%02x handle:0x%x", index, row.handle);
        rc = ConvertFlashResult(FlashLib::CloseSector(row.handle));
    }
    row.handle = 0;
    row.inUse = 0;
    row.operationMode = 0;
    return rc;
}

UInt32 BackupMgr::DeleteSector(UInt32 index) {
    if (index >= static_cast<UInt32>(kSectorRows)) return kUnknownPair;
    M::DebugPrintLn("  Delete Sector %d", m_sectorManagerTable[index].sectorName);
    return ConvertFlashResult(FlashLib::DeleteSector(m_sectorManagerTable[index].sectorName));
}

UInt32 BackupMgr::CloseAndDelete(int index) {
    UInt32 rc = CloseSector(static_cast<UInt32>(index));
    if (rc == kNotOpen) return 0;
    if (rc == 0) rc = DeleteSector(static_cast<UInt32>(index));
    if (rc != 0) log::Put(8, kLogMain, 0x4001, static_cast<UInt32>(index), rc >> 16, rc & 0xFFFF);
    return rc;
}

UInt32 BackupMgr::DestroyUser(UInt32 userId, UInt32 mediaId) {
    static const char kName[] = "Destroy(UserID,MediaID)";
    M::DebugPrintLn("[FBM] BackupMgr::Destroy(userID[%d],mediaID[%d])", userId, mediaId);
    UInt32 rc = 0;
    for (const UserFuncRow* r = m_userFuncTable; r->fileType != -1; ++r) {
        if (r->userID != userId || r->mediaID != mediaId) continue;
        for (int i = 0; i < kSectorRows; ++i) {
            if (m_sectorManagerTable[i].sectorName == static_cast<UInt32>(r->fileType)) rc = CloseAndDelete(i);
        }
        if (m_movieOperationMode == r->operationMode && m_movieMediaID == mediaId) m_movieOperationMode = 0;
        if (m_stillOperationMode == r->operationMode && m_stillMediaID == mediaId) m_stillOperationMode = 0;
        if (m_dvdOperationMode == r->operationMode && mediaId == kMediaDvd) m_dvdOperationMode = 0;
    }
    log::Put(2, kLogMain, 0x4000, 3, userId, mediaId);
    overview();
    return done(kName, rc);
}

UInt32 BackupMgr::DestroyMode(UInt32 mediaId, UInt32 mode) {
    static const char kName[] = "Destroy(OperationMode,MediaID)";
    M::DebugPrintLn("[FBM] BackupMgr::Destroy(operationMode[%d],mediaID[%d])", mode, mediaId);
    UInt32 rc = 0;
    for (const UserFuncRow* r = m_userFuncTable; r->fileType != -1; ++r) {
        if (r->mediaID != mediaId || (mode != kModeAll && r->operationMode != mode)) continue;
        M::DebugPrintLn("[FBM] BackupMgr::Destroy() fileType[%d])", static_cast<UInt32>(r->fileType));
        for (int i = 0; i < kSectorRows; ++i) {
            if (m_sectorManagerTable[i].sectorName == static_cast<UInt32>(r->fileType)) rc = CloseAndDelete(i);
        }
    }
    if (mode != kModeAll) {
        if (m_movieOperationMode == mode && m_movieMediaID == mediaId) m_movieOperationMode = 0;
        if (m_stillOperationMode == mode && m_stillMediaID == mediaId) m_stillOperationMode = 0;
        if (m_dvdOperationMode == mode && mediaId == kMediaDvd) m_dvdOperationMode = 0;
    } else {
        if (m_movieMediaID == mediaId) m_movieOperationMode = 0;
        if (m_stillMediaID == mediaId) m_stillOperationMode = 0;
        if (mediaId == kMediaDvd) m_dvdOperationMode = 0;
    }
    log::Put(2, kLogMain, 0x4000, 2, mediaId, mode);
    overview();
    return done(kName, rc);
}

UInt32 BackupMgr::Destroy() {
    static const char kName[] = "Destroy(void)";
    M::DebugPrintLn("[FBM]%s", kName);
    UInt32 rc = 0;
    for (int i = 0; i < kSectorRows; ++i) {
        SectorRow& row = m_sectorManagerTable[i];
        if (row.inUse != 0) {
            rc = CloseAndDelete(i);
        } else {
            row.handle = 0;
            row.inUse = 0;
            row.operationMode = 0;
        }
    }
    m_movieOperationMode = m_stillOperationMode = m_dvdOperationMode = 0;
    log::Put(2, kLogMain, 0x4000, 1, 0, 0);
    overview();
    return done(kName, rc);
}

UInt32 BackupMgr::DeleteAllSectors() {
    M::DebugPrintLn("[FBM]%s", "DeleteAllSectors");
    for (int i = 0; i < kSectorRows; ++i) {
        SectorRow& row = m_sectorManagerTable[i];
        if (row.handle == 0) continue;
        M::DebugPrintLn("  CloseSector! SectorName:0x%x handele:0x%x", static_cast<UInt32>(m_backupMgrSectorNameTbl[i]),
                        row.handle);
        ConvertFlashResult(FlashLib::CloseSector(row.handle));
        row.handle = 0;
        row.inUse = 0;
        row.operationMode = 0;
    }
    return done("DeleteAllSectors", ConvertFlashResult(FlashLib::DeleteSector(0)));
}

UInt32 BackupMgr::ForcedClearAllSectors() {
    M::DebugPrintLn("[FBM]%s", "DeleteAllSectors");
    for (SectorRow& row : m_sectorManagerTable) {
        row.handle = 0;
        row.inUse = 0;
        row.operationMode = 0;
    }
    m_movieOperationMode = m_stillOperationMode = m_dvdOperationMode = 0;
    return done("ForcedClearAllSectors", 0);
}
