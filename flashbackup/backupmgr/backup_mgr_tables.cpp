// The backup manager's identities and tables: users, media, operation modes and the
// sector files they map to, the table of open sector files, the lookups over them and
// the translation of the store's results.
#include "flashbackup/backupmgr/backup_mgr.h"

#include "flashbackup/engine/fbs.h"
#include "flashbackup/store/flash_lib.h"
#include "mpr/utils/mpr_log.h"

namespace {


constexpr Int32 kEnd = -1;

}  // namespace

BackupMgr::UserFuncRow BackupMgr::m_userFuncTable[kUserRows + 1] = {
    {16, 1, 16, 4, nullptr, nullptr},  {2, 1, 17, 2, nullptr, nullptr},   {3, 1, 18, 3, nullptr, nullptr},
    {16, 2, 32, 4, nullptr, nullptr},  {4, 2, 33, 6, nullptr, nullptr},   {33, 2, 33, 6, nullptr, nullptr},
    {16, 5, 40, 4, nullptr, nullptr},  {4, 5, 41, 6, nullptr, nullptr},   {33, 5, 41, 6, nullptr, nullptr},
    {16, 6, 44, 4, nullptr, nullptr},  {4, 6, 45, 6, nullptr, nullptr},   {33, 6, 45, 6, nullptr, nullptr},
    {16, 3, 48, 4, nullptr, nullptr},  {4, 3, 49, 6, nullptr, nullptr},   {33, 3, 49, 6, nullptr, nullptr},
    {16, 4, 56, 4, nullptr, nullptr},  {4, 4, 57, 6, nullptr, nullptr},   {33, 4, 57, 6, nullptr, nullptr},
    {1, 1, 64, 1, nullptr, nullptr},   {48, 1, 64, 1, nullptr, nullptr},  {32, 1, 96, 7, nullptr, nullptr},
    {32, 2, 97, 7, nullptr, nullptr},  {32, 5, 104, 7, nullptr, nullptr}, {32, 6, 108, 7, nullptr, nullptr},
    {32, 3, 98, 7, nullptr, nullptr},  {32, 4, 99, 7, nullptr, nullptr},  {0, 0, kEnd, 0xFF, nullptr, nullptr},
};

const Int32 BackupMgr::m_backupMgrSectorNameTbl[21] = {16, 17, 18, 32, 33, 40, 41, 44, 45, 48, 49,
                                                       56, 57, 64, 96, 97, 104, 108, 98, 99, kEnd};

BackupMgr::SectorRow BackupMgr::m_sectorManagerTable[kSectorRows] = {};
UInt32 BackupMgr::m_movieOperationMode = 0;
UInt32 BackupMgr::m_movieMediaID = 0;
UInt32 BackupMgr::m_stillOperationMode = 0;
UInt32 BackupMgr::m_stillMediaID = 0;
UInt32 BackupMgr::m_dvdOperationMode = 0;
UInt32 BackupMgr::m_sectorSize = 0xE0000;
Int32 BackupMgr::m_GMFUIndex = -1;
Int32 BackupMgr::m_GFFMAOIndex = -1;
Int32 BackupMgr::m_GUAMFFTIndex = -1;
UInt8 BackupMgr::m_dispSectorInfoViewFlag = 0;

const char* BackupMgr::GetMediaIDName(UInt32 mediaId) {
    static const char* const kNames[] = {"  UNKNOWN ", "   DVD    ", "   HDD    ", "    VX1   ",
                                         "    VX2   ", "   FLASH  ", "   SSD    "};
    return mediaId < 7 ? kNames[mediaId] : "??????????";
}

const char* BackupMgr::GetUserIDName(UInt32 userId) {
    switch (userId) {
    case 1: return "   VF  AP";
    case 2: return "  -VR  AP";
    case 3: return "  +VR  AP";
    case 4: return " M2PS  AP";
    case 16: return "HD-AVC AP";
    case 32: return " DCF   DB";
    case 33: return " M2PS  DB";
    case 48: return "   VF  FS";
    default: return "??????   ";
    }
}

const char* BackupMgr::GetOperationModeName(UInt32 mode) {
    static const char* const kNames[] = {"INITIAL", "   VF  ", "  -VR  ", "  +VR  ", "HD-AVC ",
                                         "M2PSAVC", " M2PS  ", "  DCF  ", "DCFONLY"};
    return mode < 9 ? kNames[mode] : "???????";
}

const char* BackupMgr::GetFileTypeName(Int32 fileType) {
    switch (fileType) {
    case -1: return "              ";
    case 16: return "DVD AVCHD     ";
    case 17: return "DVD VR        ";
    case 18: return "DVD +VR       ";
    case 32: return "HDD AVCHD     ";
    case 33: return "HDD M2PS+HDM  ";
    case 40: return "FLASH AVCHD   ";
    case 41: return "FLASH M2PS+HDM";
    case 44: return "SSD AVCHD     ";
    case 45: return "SSD M2PS+HDM  ";
    case 48: return "VX1 AVCHD     ";
    case 49: return "VX1 M2PS+HDM  ";
    case 56: return "VX2 AVCHD     ";
    case 57: return "VX2 M2PS+HDM  ";
    case 64: return "DVD VF/TMPVMGI";
    case 96: return "DVD DCF       ";
    case 97: return "HDD DCF       ";
    case 98: return "VX1 DCF       ";
    case 99: return "VX2 DCF       ";
    case 104: return "FLASH DCF     ";
    case 108: return "SSD DCF       ";
    default: return "    ?????     ";
    }
}

UInt32 BackupMgr::ConvertFlashResult(UInt32 result) {
    if (result == 0) return 0;
    const char* text = "Unknown error";
    switch (result) {
    case 4: text = "Already existed"; break;
    case 10: text = "End of file"; break;
    case 14: text = "Write miss"; break;
    case 15: text = "Read miss"; break;
    case 16: text = "Invalid sector name"; break;
    case 71: text = "Already opened"; break;
    case 82: text = "Invalid sector"; break;
    case 87: text = "Invalid handle"; break;
    case 89: text = "Erase miss"; break;
    case 128: text = "Illegal write 0 to 1"; break;
    case 129: text = "Request byte number is odd"; break;
    case 130: text = "Invalid offset"; break;
    case 131: text = "No free sector"; break;
    case 132: text = "Out of sector"; break;
    case 133: text = "Invalid offset name"; break;
    case 134: text = "Invalid secotor address"; break;
    default: break;
    }
    BackupMgr_Mcmd::ErrorPrintLn("[FBM]0x%x:%s", result, text);
    log::Put(16, kLogMain, 0x7000, 0, result >> 16, result & 0xFFFF);
    if (result == FBS_EOF) return kNoMorePack;
    if (result == FBS_INVALID_HANDLE) return kNoBase;
    return kStoreFailure;
}

// ---- lookups ------------------------------------------------------------------------------------

UInt32 BackupMgr::GetFileType(UInt32 userId, UInt32 mediaId, UInt32* fileType) {
    for (const UserFuncRow* r = m_userFuncTable; r->userID != 0; ++r) {
        if (r->userID != userId || r->mediaID != mediaId) continue;
        if (fileType != nullptr) *fileType = static_cast<UInt32>(r->fileType);
        return 0;
    }
    return kUnknownPair;
}

UInt32 BackupMgr::GetUserIDFromOperationModeAndMediaID(UInt32 mode, UInt32 mediaId, UInt32* userId) {
    for (const UserFuncRow* r = m_userFuncTable; r->fileType != kEnd; ++r) {
        if (r->operationMode != mode || r->mediaID != mediaId) continue;
        if (userId != nullptr) *userId = r->userID;
        return 0;
    }
    return kUnknownPair;
}

UInt32 BackupMgr::GetOperationModeFromUserIDAndMediaID(UInt32 userId, UInt32 mediaId, UInt32* mode) {
    for (const UserFuncRow* r = m_userFuncTable; r->fileType != kEnd; ++r) {
        if (r->userID != userId || r->mediaID != mediaId) continue;
        if (mode != nullptr) *mode = r->operationMode;
        return 0;
    }
    return kUnknownPair;
}

UInt32 BackupMgr::GetOperationModeFromUserFuncTable(UInt32 userId, UInt32* mode) {
    for (const UserFuncRow* r = m_userFuncTable; r->userID != 0; ++r) {
        if (r->userID != userId) continue;
        if (mode != nullptr) *mode = r->operationMode;
        return 0;
    }
    return kUnknownPair;
}

UInt32 BackupMgr::GetFileTypeSizeInfo(UInt32 fileType, UInt32* baseSize, UInt32* maxLength) {
    for (const FlashLib::FileTypeSize& row : FlashLib::m_fileTypeSizeInfo) {
        if (row.fileType == -1) break;
        if (static_cast<UInt32>(row.fileType) != fileType) continue;
        if (baseSize != nullptr) *baseSize = static_cast<UInt32>(row.baseSize);
        if (maxLength != nullptr) *maxLength = static_cast<UInt32>(row.maxLength);
        return 0;
    }
    return kUnknownPair;
}

namespace {

// The three iterators: mode 0 rewinds, 1 starts at the first row, 2 goes on behind the last
// match; `match` picks rows, `take` writes the outputs of the matching one.
template <typename Match, typename Take>
UInt32 backup_iterate(Int32& position, UInt32 mode, Match match, Take take) {
    if (mode == 0) {
        position = -1;
        return 0;
    }
    if (mode == 1) {
        position = 0;
    } else if (mode == 2) {
        position = position + 1;
    } else {
        return BackupMgr::kUnknownPair;
    }
    if (position < 0) position = 0;
    Int32 i = position;
    for (; BackupMgr::m_userFuncTable[i].fileType != kEnd; ++i) {
        if (!match(BackupMgr::m_userFuncTable[i])) continue;
        position = i;
        take(BackupMgr::m_userFuncTable[i]);
        return 0;
    }
    // Left on the last row before the end, so that a further step finds nothing again.
    position = i != 0 ? i - 1 : 0;
    return BackupMgr::kNoMorePack;
}

}  // namespace

UInt32 BackupMgr::GetMediaIDFromUserID(UInt32 mode, UInt32 userId, UInt32* mediaId) {
    return backup_iterate(
        m_GMFUIndex, mode, [&](const UserFuncRow& r) { return r.userID == userId; },
        [&](const UserFuncRow& r) {
            if (mediaId != nullptr) *mediaId = r.mediaID;
        });
}

UInt32 BackupMgr::GetFileTypeFromMediaIDAndOperationMode(UInt32 mode, UInt32 operationMode, UInt32 mediaId,
                                                         UInt32* fileType) {
    return backup_iterate(
        m_GFFMAOIndex, mode, [&](const UserFuncRow& r) { return r.operationMode == operationMode && r.mediaID == mediaId; },
        [&](const UserFuncRow& r) {
            if (fileType != nullptr) *fileType = static_cast<UInt32>(r.fileType);
        });
}

UInt32 BackupMgr::GetUserIDAndMediaIDFromFileType(UInt32 mode, UInt32 fileType, UInt32* userId, UInt32* mediaId) {
    return backup_iterate(
        m_GUAMFFTIndex, mode, [&](const UserFuncRow& r) { return static_cast<UInt32>(r.fileType) == fileType; },
        [&](const UserFuncRow& r) {
            if (userId != nullptr) *userId = r.userID;
            if (mediaId != nullptr) *mediaId = r.mediaID;
        });
}

UInt32 BackupMgr::GetSectorManagerInfoTableIndexFromUserID(UInt32 userId, UInt32 mediaId, UInt8* index) {
    UInt32 fileType = 0;
    UInt32 rc = GetFileType(userId, mediaId, &fileType);
    if (rc != 0) {
        if (index != nullptr) *index = 255;
        return rc;
    }
    for (int i = 0; i < kSectorRows - 1; ++i) {
        if (m_sectorManagerTable[i].sectorName != fileType) continue;
        if (index != nullptr) *index = static_cast<UInt8>(i);
        return 0;
    }
    if (index != nullptr) *index = 255;
    BackupMgr_Mcmd::ErrorPrintLn("  index is failed");
    return kUnknownPair;
}

UInt32 BackupMgr::GetNewSectorManagerInfoTableIndexFromUserID(UInt32 userId, UInt32 mediaId, UInt8* index) {
    UInt32 fileType = 0;
    UInt32 rc = GetFileType(userId, mediaId, &fileType);
    if (rc != 0) return rc;
    for (int i = 0; i < kSectorRows - 1; ++i) {
        const SectorRow& row = m_sectorManagerTable[i];
        if (row.sectorName != fileType || row.inUse == 0) continue;
        BackupMgr_Mcmd::DebugPrintLn("find!  Index:%d [Existing is failed]", static_cast<UInt32>(i));
        BackupMgr_Mcmd::DebugPrintLn(":%d handle:0x%x exist user", static_cast<UInt32>(i), row.handle);
        if (index != nullptr) *index = static_cast<UInt8>(i);
        return kUnknownPair;
    }
    for (int i = 0; i < kSectorRows - 1; ++i) {
        if (m_sectorManagerTable[i].sectorName != fileType) continue;
        if (index != nullptr) *index = static_cast<UInt8>(i);
        return 0;
    }
    // A table that the console has renamed: no row outside the table is handed out.
    if (index != nullptr) *index = 255;
    return kUnknownPair;
}

UInt32 BackupMgr::GetSectorHandleFromUserIDAndMediaID(UInt32 userId, UInt32 mediaId, UInt32* handle) {
    UInt8 index = 255;
    UInt32 rc = GetSectorManagerInfoTableIndexFromUserID(userId, mediaId, &index);
    if (handle != nullptr) *handle = rc == 0 ? m_sectorManagerTable[index].handle : 0;
    return rc;
}

UInt32 BackupMgr::GetSectorHandleFromOperatioModeAndMediaID(UInt32 mode, UInt32 mediaId, UInt32* handle) {
    for (const UserFuncRow* r = m_userFuncTable; r->userID != 0; ++r) {
        if (r->function == nullptr || r->operationMode != mode || r->mediaID != mediaId) continue;
        UInt8 index = 255;
        UInt32 value = 0;
        if (GetSectorManagerInfoTableIndexFromUserID(r->userID, mediaId, &index) == 0) value = m_sectorManagerTable[index].handle;
        if (handle != nullptr) *handle = value;
        BackupMgr_Mcmd::DebugPrintLn(
            "[FBM]GetSectorHandleFromOperatioModeAndMediaID()  OM[%d],mediaID[%d],userID[%d],*p_handle[%d]", mode, mediaId,
            r->userID, value);
        return 0;
    }
    return kUnknownPair;
}

UInt32 BackupMgr::GetOperationMode(UInt32 kind, UInt32 dvdSelector, UInt32* mode) {
    if (mode == nullptr) return kRefused;
    if (kind == 0) *mode = dvdSelector == 1 ? m_dvdOperationMode : m_movieOperationMode;
    if (kind == 1) *mode = m_stillOperationMode;
    return 0;
}

UInt32 BackupMgr::SetSectorManagerInfo(UInt32 index, UInt32 sectorName, UInt32 handle, UInt32 inUse, UInt32 mode) {
    if (index >= static_cast<UInt32>(kSectorRows)) return kRefused;
    SectorRow& row = m_sectorManagerTable[index];
    row.sectorName = sectorName;
    row.handle = handle;
    row.inUse = inUse;
    row.operationMode = mode;
    return 0;
}

UInt32 BackupMgr::GetSectorInfo(UInt32 handle, FlashSectorInfo* info, bool print) {
    if (handle == 0) {
        BackupMgr_Mcmd::ErrorPrintLn("handle is NULL!");
        return kNoBase;
    }
    FlashSectorInfo local{};
    FlashSectorInfo* out = info != nullptr ? info : &local;
    UInt32 rc = FlashLib::GetSectorInfo(handle, out);
    if (rc != 0) {
        BackupMgr_Mcmd::ErrorPrintLn("  handle:0x%x", handle);
        return ConvertFlashResult(rc);
    }
    const char* line = "   0x%04x 0x%08x   0x%04x   0x%08x   0x%08x   0x%08x   0x%08x";
    if (print) {
        BackupMgr_Mcmd::MCmdPrintLn(line, out->fileId, handle, out->status, out->validDataSize, out->freeDataSize,
                                    out->currentSeekPoint, out->writeErrorFlag);
    } else {
        BackupMgr_Mcmd::DebugPrintLn(line, out->fileId, handle, out->status, out->validDataSize, out->freeDataSize,
                                     out->currentSeekPoint, out->writeErrorFlag);
    }
    return 0;
}

void BackupMgr::ViewSectorInfo() {
    using M = BackupMgr_Mcmd;
    M::MCmdPrintLn("  Current Movie OperationMode is %s", GetOperationModeName(m_movieOperationMode));
    M::MCmdPrintLn("  Current Movie MediaID       is %s", GetMediaIDName(m_movieMediaID));
    M::MCmdPrintLn("  Current Still OperationMode is %s", GetOperationModeName(m_stillOperationMode));
    M::MCmdPrintLn("  Current Still MediaID       is %s", GetMediaIDName(m_stillMediaID));
    M::MCmdPrintLn("  Current DVD OperationMode   is %s", GetOperationModeName(m_dvdOperationMode));
    M::MCmdPrintLn("  Sector Manager Info Table:");
    M::MCmdPrintLn("[    SName     (    ID    )]|[  Handle  ]|[status ]|[   OM   ][Index]");
    for (int i = 0; i < kSectorRows - 1; ++i) {
        const SectorRow& row = m_sectorManagerTable[i];
        const char* status = "??????";
        if (row.inUse == 0) {
            status = "NO_USE";
        } else if (row.inUse == 1) {
            status = "USE   ";
        } else {
            M::ErrorPrintLn("  status:%d", row.inUse);
        }
        M::MCmdPrintLn(" %s(0x%08x)   0x%08x   %s    %s     %02d  ", GetFileTypeName(static_cast<Int32>(row.sectorName)),
                       row.sectorName, row.handle, status, GetOperationModeName(row.operationMode), static_cast<UInt32>(i));
    }
    M::MCmdPrintLn("  User list:");
    for (const UserFuncRow* r = m_userFuncTable; r->fileType != kEnd; ++r) {
        const char* user = GetUserIDName(r->userID);
        const char* media = GetMediaIDName(r->mediaID);
        UInt8 index = 255;
        UInt32 rc = GetSectorManagerInfoTableIndexFromUserID(r->userID, r->mediaID, &index);
        if (rc != 0) {
            M::MCmdPrintLn("  %s %s [index:??]: GetSectorManagerInfoTableIndexFromUserID() Error(0x%x)", user, media, rc);
            continue;
        }
        UInt32 remain = 0, valid = 0, limit = 0;
        rc = GetRemainSize(r->userID, r->mediaID, &remain, &valid, &limit);
        if (rc == kNoSector) {
            M::MCmdPrintLn("  %s %s [index:%d]: Sector Not Found", user, media, static_cast<UInt32>(index));
            continue;
        }
        if (rc != 0) {
            M::MCmdPrintLn("  %s %s [index:%d]: Unknown Error(0x%x)", user, media, static_cast<UInt32>(index), rc);
            continue;
        }
        UInt8 over = 0;
        rc = GetBaseOverFlag(r->userID, r->mediaID, &over);
        if (rc != 0) {
            M::MCmdPrintLn("  %s %s [index:%d]: GetBaseOverFlag() Error(0x%x)", user, media, static_cast<UInt32>(index), rc);
            continue;
        }
        const char* text = over == 1 ? "Base Size over" : "not Base size over";
        if (remain == 0xFFFFFFFF) {
            M::MCmdPrintLn("  %s %s [index:%d]: valid data:Unknown / remain:Unknown / base limit:%d / %s", user, media,
                           static_cast<UInt32>(index), limit, text);
        } else {
            M::MCmdPrintLn("  %s %s [index:%d]: valid data:%d / remain:%d / base limit:%d / %s", user, media,
                           static_cast<UInt32>(index), valid, remain, limit, text);
        }
    }
}
