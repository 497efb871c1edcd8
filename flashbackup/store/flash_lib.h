// The flash sector store: the front door of the flash backup service for every user of
// it. Each operation forwards to the locked sector API under the store's own lock and
// adds what the layers above need: a service-wide switch (while off, every sector
// operation returns -1), the creation sizes per file type with file ID 0 (files are
// named by their type alone), write packs that gather small appends into whole sectors,
// five custom-data slots in the engine's reserve area, and one way of reporting a
// failure ("[FBW]" line, event record with main id 120, dead message).
//
// Padding record (fills the rest of a sector): 0xF0, n = (gap - 2) / 2, then zeros; a
// reader skips 2 + 2n bytes.
#pragma once

#include <cstdint>

#include "flashbackup/engine/dfb.h"
#include "flashbackup/engine/fbs.h"
#include "mpr/utils/mpr_types.h"

class MprUtil_RwLock;

struct FlashSectorInfo {
    UInt16 fileId;
    UInt16 status;
    UInt32 validDataSize;
    UInt32 freeDataSize;
    UInt32 currentSeekPoint;
    UInt32 writeErrorFlag;
    UInt32 baseLimitSize;
    UInt32 currentSeekPoint2;
    UInt8 baseOverFlag;
};

class FlashLib {
public:
    static constexpr UInt32 kDisabled = 0xFFFFFFFF;
    static constexpr int kCustomDataSize = 156;
    static constexpr UInt32 kLogMain = 120;

    // Start, stop and switch.
    static UInt32 Init();
    static UInt32 Quit();
    static UInt32 Disable();
    // As at a power loss: the engine is dropped (DFB::Abandon), pending packs are lost and
    // the store is as before its first Init. Nothing is written.
    static void Abandon();
    static UInt32 IsValidCtrlInfoFormation();
    static UInt32 IsFlashAllCleared();
    static UInt32 IsNeedRepairFlashBackup();
    static UInt32 CheckAndRepairFlashBackup();

    // Files.
    static UInt32 CheckExistFile(UInt32 fileType);
    static UInt32 OpenSector(UInt32 fileType, UInt32 openType, UInt32* handle);
    static UInt32 OpenSector32(UInt32 fileType, UInt32 openType, UInt32* handle);
    static UInt32 OpenSectorDefault(UInt32 fileType, UInt32* handle);
    static UInt32 CreateSector(UInt32 fileType, UInt32 openType, UInt32* handle, UInt32* fileId = nullptr);
    static UInt32 CreateSectorU16(UInt32 fileType, UInt32 openType, UInt32* handle, UInt16* fileId);
    static UInt32 DeleteSector(UInt32 fileType);
    static UInt32 ForceDeleteSector();
    static UInt32 GetStatus(UInt32 handle, UInt16* status);
    static UInt32 SetWritePoint(UInt32 handle, UInt32 point);
    static UInt32 AppointSectorEnd(UInt32 handle, UInt32 point);
    static UInt32 WaitDeleteSector();
    static UInt32 AllDeleteFileType();

    // Data (write packs).
    static UInt32 AddSectorData(UInt32 handle, UInt32 length, const void* data, UInt32* completed, UInt32* startPoint,
                                UInt8 pack);
    static UInt32 AddSectorData(UInt32 handle, UInt32 length, const void* data, UInt32* completed, UInt8 pack);
    static UInt32 AddSectorData(UInt32 handle, UInt32 length, const void* data, UInt32* completed, UInt32* startPoint);
    static UInt32 AddSectorData(UInt32 handle, UInt32 length, const void* data, UInt32* completed);
    static UInt32 AddSectorData16(UInt32 handle, UInt32 length, const UInt16* data, UInt32* completed);
    static UInt32 AddSectorDataLen(UInt32 handle, UInt32 length, const void* data, UInt32* completed);
    static UInt32 DebugAddPaddingData(UInt32 handle, UInt32 length, UInt32* completed);
    static UInt32 ReadSector(UInt32 handle, UInt32 length, void* buffer, UInt32* count);
    static UInt32 ReadSectorLen(UInt32 handle, UInt32 length, void* buffer, UInt32* count);
    static UInt32 GetSectorLength(UInt32 handle, UInt32* length);
    static UInt32 GetSectorInfo(UInt32 handle, FlashSectorInfo* info);
    static UInt32 CloseSector(UInt32 handle);
    static UInt32 FlushBuffer(UInt32 handle);
    static UInt32 AllFlushBuffer();
    static UInt32 ChangeSeekPoint(UInt32 handle, UInt32 mode, Int32 offset);
    static UInt32 ChangeSectorToValid(UInt32 handle);
    static UInt32 ChangeSectorRelocateReady(UInt32 handle);
    static UInt32 ChangeSectorRelocateComp(UInt32 handle);
    static UInt32 ChangeSectorStatus(UInt32 handle, UInt16* status);

    // Custom data and helpers.
    static UInt32 SetCustomData(UInt32 id, const void* source);
    static UInt32 GetCustomData(UInt32 id, void* destination);
    static UInt32 CustomDataFlush();
    static UInt32 GetAlignSize(UInt32 size, UInt32* aligned);
    static UInt32 SetSectorStatus(UInt32 sector, UInt32 status);
    static UInt32 DispAllSectorStatus(UInt32 word) { return word; }
    static const char* GetErrorName(UInt32 code);
    static const char* GetFileTypeName(UInt32 fileType);
    static const char* GetSectorStatusName(UInt32 status);
    static void DispSectorInfo(const DfbSectorInfo* info);
    // Fills `length` bytes (at least 2) with one padding record.
    static void PutPadding(UInt8* at, UInt32 length);
    // The failure report: a "[FBW]" console line (not for 73) with up to two labelled
    // values and the dead message when enabled, then an event record (sub id 0: none)
    // while at most 32 were written since Init.
    static void ReportFailure(const char* name, UInt32 sub, UInt32 result, const char* l1 = nullptr, UInt32 v1 = 0,
                              const char* l2 = nullptr, UInt32 v2 = 0);

    struct PackWriteInfo {
        UInt8 fileType[4];
        UInt8 atEnd;
        UInt8 pendingLength[4];
        UInt8* packBuffer;
    } __attribute__((packed));
    struct CustomDataRow {
        UInt8 id, size, offset;
    };
    struct FileTypeSize {
        Int32 fileType, idCheckFlag, baseSize, maxLength;
    };

    static UInt8 m_enableFlag;
    static UInt8 m_dispErrFlag;
    static UInt8 m_errCount;
    static UInt32 m_blockNum;
    static UInt32 m_sectorNum;
    static UInt32 m_sectorSize;
    static UInt8* mp_bufferForSectorAlign;
    static PackWriteInfo m_packWriteInfo[kFbsHandleNum];
    static MprUtil_RwLock* mp_ThreadLock;
    static UInt8 m_customDataBuf[kCustomDataSize];
    static CustomDataRow m_customDataInfo[6];
    static UInt8 bCDBvalid;
    static const FileTypeSize m_fileTypeSizeInfo[28];

private:
    static UInt32 AddSectorDataBody(UInt32 handle, UInt32 length, const UInt8* data, UInt32* completed, UInt32* startPoint,
                                    UInt8 pack);
    static UInt32 WritePackAdd(UInt32 handle, UInt32 length, const UInt8* data, UInt32* written);
    static UInt32 WritePackFlush(UInt32 handle, UInt32 length, const UInt8* data, UInt32* completed);
    static UInt32 ReleasePackBuffer(UInt32 handle);
    static UInt32 ChangeStatusCommon(UInt32 handle, const char* flushLabel, UInt32 sub, int which, UInt16* status);
    static const FileTypeSize& SizeOf(UInt32 fileType);
};
