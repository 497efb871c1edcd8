// The backup manager's pack interface over sectors kept in memory: one sector per
// (user, media) pair, packs appended to it and read back in order, with the manager's
// result codes. The sectors live as long as the process; a sector change empties one.
#pragma once

#include <vector>

#include "mpr/utils/mpr_types.h"

// A pack being written or read: the caller's handle on one pack of a sector.
class BackupPackBuffer {
public:
    // Appends to the begun pack: 0x10100007 beyond its size (the buffer is released),
    // 0x10100006 with no pack begun.
    UInt32 WritePack(const void* data, UInt32 length);
    // Adds the check word and stores the pack in its sector.
    UInt32 WritePackEnd();
    UInt32 FreeWritePackBuffer();
    UInt32 FreeReadPackBuffer();

private:
    friend class BackupMgr;
    bool m_writing = false;
    UInt32 m_sector = 0;  // key of the sector
    UInt32 m_dataId = 0;
    UInt32 m_size = 0;  // announced payload size
    std::vector<UInt8> m_payload;
    UInt32 m_readIndex = 0;  // next pack of a read
    bool m_reading = false;
};

class BackupMgr {
public:
    static constexpr UInt32 kPackHeader = 8;
    static constexpr UInt32 kSectorBytes = 0x20000;  // room of one sector for packs and headers
    static constexpr UInt32 kNoSector = 0x10100001;
    static constexpr UInt32 kSectorState = 0x10100002;
    static constexpr UInt32 kNoMorePack = 0x10100003;
    static constexpr UInt32 kNoSpace = 0x10100004;
    static constexpr UInt32 kNotBegun = 0x10100006;
    static constexpr UInt32 kPackLength = 0x10100007;
    static constexpr UInt32 kNoBase = 0x10100009;
    static constexpr UInt32 kUnknownPair = 0x10800010;
    // Operation modes: the journals of a kind of content.
    static constexpr UInt32 kModeAll = 0, kModeAvcHd = 4, kModeM2ps = 6, kModeStill = 7;

    typedef UInt32 (*WriteBaseDataFunction)(void* userData);

    static UInt32 WritePackBegin(UInt32 userId, UInt32 mediaId, UInt32 dataId, UInt32 size, BackupPackBuffer* buffer,
                                 UInt32 ignored, UInt32 operationMode);
    static UInt32 ReadFirstPackData(UInt32 userId, UInt32 mediaId, UInt32* dataId, const UInt8** payload,
                                    UInt32* length, BackupPackBuffer* buffer);
    static UInt32 ReadNextPackData(BackupPackBuffer* buffer, UInt32* dataId, const UInt8** payload, UInt32* length);
    static UInt32 GetBaseOverFlag(UInt32 userId, UInt32 mediaId, UInt8* flag);
    static UInt32 GetSectorStatus(UInt32 userId, UInt32 mediaId);
    static UInt32 GetPackSize(UInt16* size);
    static UInt32 GetRemainSize(UInt32 userId, UInt32 mediaId, UInt32* remain, UInt32* second, UInt32* third);
    static UInt32 ChangeSector(UInt32 userId, UInt32 mediaId);
    static UInt32 EntryWriteBaseDataFunction(UInt32 userId, WriteBaseDataFunction function, void* userData,
                                             UInt32 mediaId);
    static UInt32 ClearWriteBaseDataFunction(UInt32 userId, UInt32 mediaId);
    // The registered function of a pair and its user data (null when none).
    static WriteBaseDataFunction GetWriteBaseDataFunction(UInt32 userId, UInt32 mediaId, void** userData);
    // The journal of one user on one medium is dropped; its base is gone until it is
    // written again (Destroy(UserID,MediaID)).
    static UInt32 DestroyUser(UInt32 userId, UInt32 mediaId);
    // Every journal of an operation mode on one medium (Destroy(OperationMode,MediaID)).
    static UInt32 DestroyMode(UInt32 operationMode, UInt32 mediaId);
    // The journals of an operation mode on one medium start anew, empty, with a base.
    static UInt32 InitBackupData(UInt32 operationMode, UInt32 mediaId);
    // The base of a journal has been used up (what the flash's writer marks when a journal's
    // base no longer fits; a simulation seeds it).
    static UInt32 SetBaseOverFlag(UInt32 userId, UInt32 mediaId, UInt8 flag);
    // A journal whose sector cannot be used (GetSectorStatus answers kSectorState).
    static UInt32 SetSectorUnusable(UInt32 userId, UInt32 mediaId, bool unusable);
    // Empties every sector (a fresh flash).
    static void Reset();
};
