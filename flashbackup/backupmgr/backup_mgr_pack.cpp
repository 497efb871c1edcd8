// Backup packs: the two read/write buffers (the second one only while the double cache
// is on), writing a pack in three steps and appending it to its sector file, reading a
// user's packs back past other users' packs and padding, and the space and status queries.
#include <cstring>
#include <new>

#include "flashbackup/backupmgr/backup_mgr.h"
#include "flashbackup/engine/fbs.h"
#include "flashbackup/store/flash_lib.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"

namespace {



using M = BackupMgr_Mcmd;

alignas(4) UInt8 g_backupBuffer[BackupMgr::kBufferSize];

sys::Mutex& lock_user() {
    static sys::Mutex lock;
    return lock;
}
sys::Mutex& lock_rw() {
    static sys::Mutex lock;
    return lock;
}
MprUtil_Event& buffer_free() {
    static MprUtil_Event event;
    return event;
}

bool usable(UInt16 status) { return status == FBS_READY || status == FBS_VALID || status == FBS_MOVE; }

UInt8* buffer_of(const BackupPackHandle* handle) {
    return handle->bufferIndex < 2 ? BackupMgr::m_rwBufferInfo[handle->bufferIndex].address : nullptr;
}

}  // namespace

BackupMgr::RwBuffer BackupMgr::m_rwBufferInfo[2] = {{g_backupBuffer, {nullptr}}, {nullptr, {nullptr}}};

// ---- buffers ------------------------------------------------------------------------------------

void BackupMgr::GetRWBuffer(BackupPackHandle* handle) {
    std::lock_guard<sys::Mutex> guard(lock_user());
    handle->bufferIndex = 0xFFFF;
    M::Debug2PrintLn("[FBM]<RWB>GetRWBuffer search start handle[%d]userID[0x%x]mediaID[0x%x]handle[0x%x]", handle->handle,
                     handle->userID, handle->mediaID, static_cast<UInt32>(reinterpret_cast<uintptr_t>(handle)));
    for (;;) {
        for (UInt16 i = 0; i < 2; ++i) {
            RwBuffer& b = m_rwBufferInfo[i];
            BackupPackHandle* none = nullptr;
            if (b.address == nullptr) continue;
            // A handle that already holds a buffer keeps it.
            if (b.holder.load() == handle || b.holder.compare_exchange_strong(none, handle)) {
                handle->bufferIndex = i;
                break;
            }
        }
        if (handle->bufferIndex != 0xFFFF) break;
        M::Debug2PrintLn("[FBM]<RWB>GetRWBuffer wait handle[0x%x]", static_cast<UInt32>(reinterpret_cast<uintptr_t>(handle)));
        buffer_free().Wait(MPRUTIL_WAIT_FOREVER);
    }
    M::Debug2PrintLn("[FBM]<RWB>GetRWBuffer find bufferIndex[%d] handle[0x%x]", handle->bufferIndex,
                     static_cast<UInt32>(reinterpret_cast<uintptr_t>(handle)));
}

UInt32 BackupMgr::FreeRWBuffer(BackupPackHandle* handle) {
    if (handle == nullptr || handle->bufferIndex > 1) return 0;
    RwBuffer& b = m_rwBufferInfo[handle->bufferIndex];
    if (b.holder.load() != handle) return 0;
    M::Debug2PrintLn("[FBM]<RWB>FreeRWBuffer free bufferIndex[%d]handle[%d]userID[0x%x]mediaID[0x%x]", handle->bufferIndex,
                     handle->handle, handle->userID, handle->mediaID);
    M::Debug2PrintLn("     <RWB>handleAdrs[0x%x]", static_cast<UInt32>(reinterpret_cast<uintptr_t>(handle)));
    handle->bufferIndex = 0xFFFF;
    b.holder.store(nullptr);
    buffer_free().Set(1);
    return 0;
}

UInt32 BackupMgr::FreeWritePackBuffer(BackupPackHandle* handle) {
    M::DebugPrintLn("[FBM]%s", "<RWB>FreeWritePackBuffer");
    FreeRWBuffer(handle);
    M::DebugPrintLn("[FBM]%s Success", "<RWB>FreeWritePackBuffer");
    return 0;
}

UInt32 BackupMgr::FreeReadPackBuffer(BackupPackHandle* handle) {
    M::DebugPrintLn("[FBM]%s", "<RWB>FreeReadPackBuffer");
    FreeRWBuffer(handle);
    M::DebugPrintLn("[FBM]%s Success", "<RWB>FreeReadPackBuffer");
    return 0;
}

void BackupMgr::StartDoubleCache() {
    UInt32 taken = 0;
    {
        std::lock_guard<sys::Mutex> guard(lock_user());
        M::DebugPrintLn("[FBM]%s", "<RWB>StartDoubleCache");
        if (m_rwBufferInfo[1].address == nullptr) {
            void* area = Mem_NonCache::Alloc(kBufferSize, true, 4, 0, nullptr);
            if (area != nullptr) {
                m_rwBufferInfo[1].holder.store(nullptr);
                m_rwBufferInfo[1].address = static_cast<UInt8*>(area);
                taken = 1;
                M::DebugPrintLn("[FBM]<RWB>StartDoubleCache new alloc[%d] from StreamCache[0x%x]", 1u,
                                static_cast<UInt32>(reinterpret_cast<uintptr_t>(area)));
            } else {
                M::ErrorPrintLn("[FBM]<RWB>StartDoubleCache allocation failed[%d]", 1u);
            }
        }
    }
    log::Put(2, kLogMain, 0x8010, taken, 0, 0);
}

void BackupMgr::EndDoubleCache() {
    UInt32 given = 0;
    while (m_rwBufferInfo[1].address != nullptr) {
        {
            std::lock_guard<sys::Mutex> guard(lock_user());
            RwBuffer& b = m_rwBufferInfo[1];
            if (b.address != nullptr && b.holder.load() == nullptr) {
                Mem_NonCache::Free(b.address, nullptr);
                M::DebugPrintLn("[FBM]<RWB>EndDoubleCache Free[%d] from StreamCache[0x%x]", 1u,
                                static_cast<UInt32>(reinterpret_cast<uintptr_t>(b.address)));
                b.address = nullptr;
                ++given;
            }
        }
        if (m_rwBufferInfo[1].address != nullptr) MprUtil_SleepMs(1);
    }
    log::Put(2, kLogMain, 0x8020, given, 0, 0);
}

// ---- writing ------------------------------------------------------------------------------------

UInt32 BackupMgr::WritePackFail(UInt32 userId, UInt32 dataId, UInt32 length, BackupPackHandle* handle, UInt32 result) {
    log::Put(16, kLogMain, 0x5002, userId & 0xFFFF, dataId, length & 0xFFFF);
    log::Put(16, kLogMain, 0x5003, 0, result >> 16, result & 0xFFFF);
    FreeRWBuffer(handle);
    M::ErrorPrintLn("[FBM]%s Error:0x%x", "WritePackBegin", result);
    return result;
}

UInt32 BackupMgr::WritePackBegin(UInt32 userId, UInt32 mediaId, UInt32 dataId, UInt32 length, BackupPackHandle* handle,
                                 UInt32, UInt32 operationMode) {
    if (handle == nullptr) return kRefused;
    M::DebugPrintLn("[FBM]<RWB>WritePackBegin userID[0x%x]mediaID[0x%x]dataID[0x%x]operationMode[0x%x]", userId, mediaId,
                    dataId, operationMode);
    handle->userID = userId;
    handle->mediaID = mediaId;
    GetRWBuffer(handle);
    if (dataId == 255 || dataId > 255) return WritePackFail(userId, dataId, length, handle, kRefused);
    UInt32 sectorUser = userId;
    if (userId == kUserManager) {
        M::DebugPrintLn("  userID:UID_BACKUP_MANAGER");
        if (GetUserIDFromOperationModeAndMediaID(operationMode, mediaId, &sectorUser) != 0)
            return WritePackFail(userId, dataId, length, handle, kUnknownPair);
    }
    UInt8 index = 255;
    if (GetSectorManagerInfoTableIndexFromUserID(sectorUser, mediaId, &index) != 0)
        return WritePackFail(userId, dataId, length, handle, kUnknownPair);
    const SectorRow& row = m_sectorManagerTable[index];
    if (row.handle == 0) return WritePackFail(userId, dataId, length, handle, kNoSector);
    if ((length & 1) != 0) {
        M::ErrorPrintLn("  dataSize is not even!!:0x%xbytes", length);
        return WritePackFail(userId, dataId, length, handle, kRefused);
    }
    // A pack must fit one read/write buffer, or it could be neither assembled nor read.
    if (length > kMaxPayload) return WritePackFail(userId, dataId, length, handle, kRefused);
    UInt32 remain = 0;
    if (GetRemainSize(sectorUser, mediaId, &remain, nullptr, nullptr) != 0)
        return WritePackFail(userId, dataId, length, handle, kUnknownPair);
    if (remain < length + kPackHeader) {
        M::ErrorPrintLn("  Insufficient Sector spase");
        return WritePackFail(userId, dataId, length, handle, kNoSpace);
    }
    FlashSectorInfo info{};
    UInt32 rc = GetSectorInfo(row.handle, &info, false);
    if (rc != 0) return WritePackFail(userId, dataId, length, handle, rc);
    UInt32 need = length + (userId == kUserManager ? kPackHeader : 2 * kPackHeader);
    if (info.freeDataSize < need) {
        M::ErrorPrintLn("  Need extend sector");
        return WritePackFail(userId, dataId, length, handle, kNoSpace);
    }
    M::DebugPrintLn("  dataSize:0x%x  payloadLength:0x%x", length, length);
    UInt8* b = buffer_of(handle);
    b[0] = static_cast<UInt8>(userId);
    b[1] = static_cast<UInt8>(dataId);
    ByteOrder_WriteLE16(b + 2, length >> 16);
    ByteOrder_WriteLE16(b + 4, length & 0xFFFF);
    handle->sectorName = static_cast<UInt16>(row.sectorName);
    handle->handle = row.handle;
    handle->totalLength = length;
    handle->payloadLength = length;
    handle->writtenLength = 0;
    handle->parity = static_cast<UInt16>(ByteOrder_ReadLE16(b) ^ (length >> 16) ^ (length & 0xFFFF));
    handle->dataID = static_cast<UInt8>(dataId);
    return 0;
}

UInt32 BackupMgr::WritePack(BackupPackHandle* handle, const void* data, UInt32 length) {
    if (handle == nullptr) return kNotBegun;
    UInt8* b = buffer_of(handle);
    if (length == 0) {
        M::DebugPrintLn("  Datalength is 0!!!!");
        return b == nullptr ? kNotBegun : 0;
    }
    if (b == nullptr) return kNotBegun;
    if ((length & 1) != 0) M::ErrorPrintLn("  Datalength is not even!!:0x%xbytes", length);
    if (data == nullptr || static_cast<uint64_t>(handle->writtenLength) + length > handle->totalLength) {
        M::ErrorPrintLn("  Datalength is over Total size!! 0x%x + 0x%x > totalLength(0x%x)", handle->writtenLength, length,
                        handle->totalLength);
        log::Put(16, kLogMain, 0x5004, handle->writtenLength & 0xFFFF, length, handle->totalLength);
        FreeRWBuffer(handle);
        return kPackLength;
    }
    std::memcpy(b + 6 + handle->writtenLength, data, length);
    handle->writtenLength += length;
    return 0;
}

UInt32 BackupMgr::WritePackEnd(BackupPackHandle* handle) {
    if (handle == nullptr) return kNotBegun;
    UInt8* b = buffer_of(handle);
    if (b == nullptr) return kNotBegun;
    if (handle->writtenLength != handle->totalLength && handle->writtenLength != handle->payloadLength) {
        M::ErrorPrintLn("  Datalength unmatched!! currentDL(0x%x) != totalDL(0x%x) or payloadL(0x%x)", handle->writtenLength,
                        handle->totalLength, handle->payloadLength);
        log::Put(16, kLogMain, 0x5005, handle->writtenLength & 0xFFFF, handle->totalLength & 0xFFFF,
                 handle->payloadLength & 0xFFFF);
        FreeRWBuffer(handle);
        return kPackLength;
    }
    UInt16 parity = handle->parity;
    for (UInt32 i = 0; i < handle->payloadLength; i += 2) parity ^= ByteOrder_ReadLE16(b + 6 + i);
    handle->parity = parity;
    ByteOrder_WriteLE16(b + 6 + handle->payloadLength, parity == 0xFFFF ? 0 : parity);
    UInt32 rc = WritePackToSector(handle, handle->payloadLength + kPackHeader);
    FreeRWBuffer(handle);
    return rc;
}

UInt32 BackupMgr::WritePackToSector(BackupPackHandle* handle, UInt32 length) {
    std::lock_guard<sys::Mutex> guard(lock_rw());
    FlashSectorInfo info{};
    UInt32 rc = GetSectorInfo(handle->handle, &info, false);
    if (rc == 0 && info.validDataSize != info.currentSeekPoint) {
        M::ErrorPrintLn("  Seek position error!! validDataSize:%d != currentSeekPoint:%d", info.validDataSize,
                        info.currentSeekPoint);
        UInt32 fbs = FlashLib::ChangeSeekPoint(handle->handle, 0, static_cast<Int32>(info.validDataSize));
        if (fbs != 0) rc = ConvertFlashResult(fbs);
    }
    if (rc == 0) {
        UInt32 written = 0;
        UInt32 fbs = FlashLib::AddSectorData(handle->handle, length, buffer_of(handle), &written);
        if (fbs != 0) {
            rc = ConvertFlashResult(fbs);
        } else if (written != length) {
            M::ErrorPrintLn("  Write length error!! dataLength:%d != writeSize:%d", length, written);
            rc = kPackLength;
        }
    }
    if (rc == 0) {
        GetSectorInfo(handle->handle, &info, false);
    } else {
        log::Put(2, kLogMain, 0x5001, 0, rc >> 16, rc & 0xFFFF);
    }
    return rc;
}

// ---- reading ------------------------------------------------------------------------------------

namespace {

// A record at a sector boundary that cannot be read (a torn header, or a pack whose length
// or parity fails) is the pack a power loss cut: packs of a valid file are written
// sector-aligned, and the first pack after the next start goes behind the torn sectors.
// It is passed over like padding: to the aligned end of its extent when its length is
// believable, else to the next sector. Anywhere else it ends the reading.
UInt32 backup_pass_torn(UInt32 point, UInt32 extent, UInt8* userId, UInt8* dataId, const UInt8** payload,
                        UInt32* length, UInt32* next, UInt8* buffer) {
    const UInt32 sector = FlashLib::m_sectorSize != 0 ? FlashLib::m_sectorSize : 512;
    if (point % sector != 0) {
        log::Put(2, BackupMgr::kLogMain, 0x6000, 0, BackupMgr::kPackBroken >> 16, BackupMgr::kPackBroken & 0xFFFF);
        return BackupMgr::kPackBroken;
    }
    M::ErrorPrintLn("  torn record passed over. seekPoint 0x%08x", point);
    log::Put(2, BackupMgr::kLogMain, 0x6001, 0, point >> 16, point & 0xFFFF);
    UInt32 to = extent != 0 ? (extent + sector - 1) / sector * sector : point + sector;
    *userId = static_cast<UInt8>(BackupMgr::kUserPadding);
    *dataId = 0;
    *payload = buffer;
    *length = 0;
    *next = to > point ? to : point + sector;
    return 0;
}

}  // namespace

UInt32 BackupMgr::ReadPack(UInt32 point, UInt32 storeHandle, UInt16 bufferIndex, UInt8* userId, UInt8* dataId,
                           const UInt8** payload, UInt32* length, UInt32* next) {
    std::lock_guard<sys::Mutex> guard(lock_rw());
    UInt8* b = bufferIndex < 2 ? m_rwBufferInfo[bufferIndex].address : nullptr;
    if (b == nullptr) return kNotBegun;
    UInt32 rc = 0;
    UInt8 header[6];
    std::memset(header, 0xFF, sizeof header);
    UInt32 fbs = FlashLib::ChangeSeekPoint(storeHandle, 0, static_cast<Int32>(point));
    UInt32 count = 0;
    if (fbs == 0) fbs = FlashLib::ReadSector(storeHandle, 6, header, &count);
    M::DebugPrintLn("  userID:0x%02x,  dataID:0x%02x, length:0x%08x, m_sectorSize:0x%08x", header[0], header[1],
                    static_cast<UInt32>(ByteOrder_ReadLE16(header + 2)) << 16 | ByteOrder_ReadLE16(header + 4), m_sectorSize);
    if (fbs != 0) {
        rc = ConvertFlashResult(fbs);
        if (rc != kNoMorePack) log::Put(2, kLogMain, 0x6000, 0, rc >> 16, rc & 0xFFFF);
        return rc;
    }
    bool beyond = static_cast<uint64_t>(point) + kPackHeader > m_sectorSize;
    if (beyond) {
        FlashLib::AppointSectorEnd(storeHandle, point);
        rc = kNoMorePack;
    }
    if (header[0] == kUserPadding) {
        M::DebugPrintLn("  PaddingDataLength:0x%02x", header[1]);
        *userId = static_cast<UInt8>(kUserPadding);
        *dataId = header[1];
        *payload = b;
        *length = header[1];
        *next = point + 2 + 2 * static_cast<UInt32>(header[1]);
        return rc;
    }
    bool erased = true;
    for (UInt8 byte : header) erased = erased && byte == 0xFF;
    if (erased) {
        // The erased end fixes the write point. A sector the store refuses there (17) does
        // not read: it only looks erased.
        fbs = FlashLib::AppointSectorEnd(storeHandle, point);
        if (fbs == FBS_UNCERTAIN_WRITE_POINT && !beyond) return backup_pass_torn(point, 0, userId, dataId, payload, length, next, b);
        if (fbs != 0) {
            M::ErrorPrintLn("AppointSectorEnd error. errorFBS 0x%04x", fbs);
            log::Put(2, kLogMain, 0x6000, 0, kPackBroken >> 16, kPackBroken & 0xFFFF);
            return kPackBroken;
        }
        return kNoMorePack;
    }
    if (beyond) return kNoMorePack;
    UInt32 payloadLength = static_cast<UInt32>(ByteOrder_ReadLE16(header + 2)) << 16 | ByteOrder_ReadLE16(header + 4);
    uint64_t packLength = static_cast<uint64_t>(payloadLength) + 2;
    if (point + kPackHeader - 2 + packLength > m_sectorSize || packLength > kBufferSize) {
        M::ErrorPrintLn("packSize error. (seekPoint + packLength) 0x%08x:m_sectorSize 0x%08x",
                        static_cast<UInt32>(point + packLength), m_sectorSize);
        M::ErrorPrintLn("  seekPoint 0x%08x packLength 0x%08x", point, static_cast<UInt32>(packLength));
        return backup_pass_torn(point, 0, userId, dataId, payload, length, next, b);
    }
    const UInt32 L = static_cast<UInt32>(packLength);
    std::memset(b, 0xFF, L);
    fbs = FlashLib::ReadSector(storeHandle, L, b, &count);
    M::DebugPrintLn("  readSize:%d", count);
    if (fbs != 0) {
        rc = ConvertFlashResult(fbs);
        // A pack that runs past the data's end is no whole pack.
        if (rc == kNoMorePack) rc = kPackBroken;
        log::Put(2, kLogMain, 0x6000, 0, rc >> 16, rc & 0xFFFF);
        return rc;
    }
    UInt16 x = static_cast<UInt16>(ByteOrder_ReadLE16(header) ^ ByteOrder_ReadLE16(header + 2) ^ ByteOrder_ReadLE16(header + 4));
    for (UInt32 i = 0; i + 1 < L; i += 2) x ^= ByteOrder_ReadLE16(b + i);
    UInt16 stored = ByteOrder_ReadLE16(b + L - 2);
    if (!(x == 0 || (x == 0xFFFF && stored == 0))) {
        M::ErrorPrintLn("  parity error. prity:0x%04x", x);
        return backup_pass_torn(point, point + kPackHeader + payloadLength, userId, dataId, payload, length, next, b);
    }
    *userId = header[0];
    *dataId = header[1];
    *payload = b;
    *length = payloadLength;
    *next = point + payloadLength + kPackHeader;
    return 0;
}

UInt32 BackupMgr::ReadNextPackData(BackupPackHandle* handle, UInt8* dataId, const UInt8** payload, UInt32* length) {
    if (handle == nullptr) return kNotBegun;
    GetRWBuffer(handle);
    for (;;) {
        UInt8 user = 0, id = 0;
        const UInt8* data = nullptr;
        UInt32 size = 0, next = 0;
        UInt32 rc = ReadPack(handle->readPoint, handle->handle, handle->bufferIndex, &user, &id, &data, &size, &next);
        if (rc != 0) return rc;
        // Records that do not advance would be read for ever.
        if (next <= handle->readPoint) return kPackBroken;
        handle->readPoint = next;
        if (user != handle->userID) continue;
        if (dataId != nullptr) *dataId = id;
        if (payload != nullptr) *payload = data;
        if (length != nullptr) *length = size;
        return 0;
    }
}

UInt32 BackupMgr::ReadFirstPackData(UInt32 userId, UInt32 mediaId, UInt8* dataId, const UInt8** payload, UInt32* length,
                                    BackupPackHandle* handle) {
    if (handle == nullptr) return kNotBegun;
    UInt8 index = 255;
    UInt32 rc = GetSectorManagerInfoTableIndexFromUserID(userId, mediaId, &index);
    if (rc == 0 && m_sectorManagerTable[index].handle == 0) rc = kNoSector;
    if (rc != 0) {
        handle->userID = userId;
        handle->mediaID = mediaId;
        GetRWBuffer(handle);
        return rc;
    }
    const SectorRow& row = m_sectorManagerTable[index];
    handle->sectorName = static_cast<UInt16>(row.sectorName);
    handle->handle = row.handle;
    handle->userID = userId;
    handle->mediaID = mediaId;
    handle->readPoint = 0;
    handle->totalLength = 0;
    handle->payloadLength = 0;
    handle->writtenLength = 0;
    handle->parity = 0;
    handle->dataID = 0;
    return ReadNextPackData(handle, dataId, payload, length);
}

// ---- queries ------------------------------------------------------------------------------------

namespace {

// The sector information of a user's open, usable sector file.
UInt32 backup_usable_info(UInt32 userId, UInt32 mediaId, FlashSectorInfo* info, bool needHandle) {
    UInt32 handle = 0;
    UInt32 rc = BackupMgr::GetSectorHandleFromUserIDAndMediaID(userId, mediaId, &handle);
    if (rc != 0) return rc;
    if (needHandle && handle == 0) return BackupMgr::kNoSector;
    rc = BackupMgr::GetSectorInfo(handle, info, false);
    if (rc != 0) return rc;
    if (!usable(info->status)) {
        M::ErrorPrintLn("  Sector status invalid 0x%04x", info->status);
        return BackupMgr::kSectorState;
    }
    return 0;
}

}  // namespace

UInt32 BackupMgr::GetRemainSize(UInt32 userId, UInt32 mediaId, UInt32* remain, UInt32* validSize, UInt32* baseLimit) {
    if (remain != nullptr) *remain = 0;
    FlashSectorInfo info{};
    UInt32 rc = backup_usable_info(userId, mediaId, &info, true);
    if (rc != 0) return rc;
    if (remain != nullptr) *remain = info.freeDataSize;
    if (validSize != nullptr) *validSize = info.validDataSize;
    if (baseLimit != nullptr) *baseLimit = info.baseLimitSize;
    return 0;
}

// A sector without a file answers the null handle's code (0x10100009).
UInt32 BackupMgr::GetBaseOverFlag(UInt32 userId, UInt32 mediaId, UInt8* flag) {
    if (flag != nullptr) *flag = 0;
    FlashSectorInfo info{};
    UInt32 rc = backup_usable_info(userId, mediaId, &info, false);
    if (rc != 0) return rc;
    if (flag != nullptr) *flag = info.baseOverFlag;
    return 0;
}

namespace {
UInt32 sector_usable(UInt32 handle) {
    FlashSectorInfo info{};
    if (BackupMgr::GetSectorInfo(handle, &info, false) != 0) return BackupMgr::kSectorState;
    if (!usable(info.status) || info.writeErrorFlag != 0) return BackupMgr::kSectorState;
    return 0;
}
}  // namespace

UInt32 BackupMgr::GetSectorStatus(UInt32 userId, UInt32 mediaId) {
    UInt32 handle = 0;
    if (GetSectorHandleFromUserIDAndMediaID(userId, mediaId, &handle) != 0 || handle == 0) return kNoSector;
    return sector_usable(handle);
}

UInt32 BackupMgr::GetSectorStatus() {
    bool open = false;
    for (const SectorRow& row : m_sectorManagerTable) {
        if (row.handle == 0) continue;
        open = true;
        if (sector_usable(row.handle) != 0) return kSectorState;
    }
    return open ? 0 : kNoSector;
}

UInt32 BackupMgr::GetAlignSize(UInt32 size, UInt32* aligned) {
    UInt32 value = 0;
    FlashLib::GetAlignSize(size, &value);
    if (aligned != nullptr) *aligned = value;
    M::DebugPrintLn("  originalDataSize:0x%08x *p_alignedDataSize:0x%08x", size, value);
    return 0;
}

UInt32 BackupMgr::GetPackSize(UInt16* size) {
    if (size != nullptr) *size = kPackHeader;
    return 0;
}

UInt32 BackupMgr::WaitDeleteSector() { return ConvertFlashResult(FlashLib::WaitDeleteSector()); }

UInt32 BackupMgr::FlushBuffer() { return ConvertFlashResult(FlashLib::AllFlushBuffer()); }

// ---- the console's listing --------------------------------------------------------------------------

void BackupMgr::PrintPack(UInt32 point, UInt32 userId, UInt32 dataId, UInt32 length, const UInt8* payload, UInt32 limit) {
    M::MCmdPrint("    0x%08x   0x%02x    0x%02x   0x%08x   ", point, userId, dataId, length);
    if (userId == kUserPadding) {
        M::MCmdPrint("Padding Data (ALL 0xff)");
    } else {
        UInt32 n = length < limit ? length : limit;
        for (UInt32 i = 0; payload != nullptr && i < n; ++i) M::MCmdPrint("%02x ", static_cast<UInt32>(payload[i]));
        if (length > limit) M::MCmdPrint("...");
    }
    M::MCmdPrintLn("");
}

UInt32 BackupMgr::ReadAllPack(UInt32 sectorName) {
    int index = -1;
    for (int i = 0; i < kSectorRows; ++i) {
        if (m_sectorManagerTable[i].sectorName == sectorName && m_sectorManagerTable[i].handle != 0) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        M::MCmdPrintLn("  ReadPack:handle not opened");
        return 0;
    }
    const SectorRow& row = m_sectorManagerTable[index];
    M::MCmdPrintLn("  Detect! index:%d handle:0x%x", static_cast<UInt32>(index), row.handle);
    M::MCmdPrintLn("   [SeekPoint][UserID][DataID]  [Length]    [Data]");
    BackupPackHandle local;
    local.handle = row.handle;
    local.sectorName = static_cast<UInt16>(row.sectorName);
    GetRWBuffer(&local);
    UInt32 point = 0, rc = 0;
    for (;;) {
        UInt8 user = 0, id = 0;
        const UInt8* data = nullptr;
        UInt32 size = 0, next = 0;
        rc = ReadPack(point, row.handle, local.bufferIndex, &user, &id, &data, &size, &next);
        if (rc != 0 || next <= point) break;
        PrintPack(point, user, id, size, data, 10);
        point = next;
    }
    M::MCmdPrintLn("  ReadPack:Failed");
    FreeRWBuffer(&local);
    return rc;
}
