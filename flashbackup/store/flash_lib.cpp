/*
 * Puts a lock, an on/off switch and error reporting in front of the DvdFlashBackupLib engine, and
 * turns appends of arbitrary length into whole-sector writes. A typical call checks m_enableFlag,
 * takes the store lock, calls the engine, and hands a failure to ReportFailure before returning
 * the code. Short appends can gather in a one-sector pack buffer kept per handle in
 * m_packWriteInfo; reads, length queries, flushes, closes and status changes all have to take
 * those pending bytes into account. Init must run first, since it supplies the sector size, the
 * scratch buffer and the lock. A second, small store of custom data lives in m_customDataBuf and
 * reaches flash only through CustomDataFlush.
 */
#include "flashbackup/store/flash_lib.h"

#include <cstring>
#include <new>

#include "flashbackup/backuplib/backup_lib.h"
#include "flashbackup/engine/dfb_mcmd.h"
#include "flashbackup/engine/dvd_flash_backup_lib.h"
#include "mpr/core/feature/hms_mgr.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/bytes/byte_order.h"

// Zero until Init reads the switch, so calls that check the flag return kDisabled before start.
UInt8 FlashLib::m_enableFlag = 0;
UInt8 FlashLib::m_dispErrFlag = 1;
// Counts from 1 and stops the logging once it passes 32, which gives at most 32 log entries per
// Init.
UInt8 FlashLib::m_errCount = 1;
UInt32 FlashLib::m_blockNum = 0;
UInt32 FlashLib::m_sectorNum = 0;
UInt32 FlashLib::m_sectorSize = 0;
// One sector of scratch space for the odd tail of an unpacked append. All handles share it, so it
// may be used only under the store lock.
UInt8* FlashLib::mp_bufferForSectorAlign = nullptr;
// Indexed by engine handle. Handle 0 is not a file here: ReleasePackBuffer and WritePackFlush read
// it as "all handles", so slot 0 holds no pack.
FlashLib::PackWriteInfo FlashLib::m_packWriteInfo[kFbsHandleNum];
MprUtil_RwLock* FlashLib::mp_ThreadLock = nullptr;
// RAM image of the engine's reserve area. SetCustomData and GetCustomData work on this copy alone.
UInt8 FlashLib::m_customDataBuf[kCustomDataSize];
// Columns are id, size and offset. The offsets are placeholders that Init fills in, and the row of
// size 0 ends every scan, so it must stay last.
FlashLib::CustomDataRow FlashLib::m_customDataInfo[6] = {{0, 16, 0}, {1, 16, 0}, {2, 16, 0}, {3, 16, 0}, {4, 16, 0}, {0xFF, 0, 0}};
UInt8 FlashLib::bCDBvalid = 0;

// Columns are file type, ID check flag, base size and maximum length. The -1 row ends the search
// in SizeOf and must stay last; a new type goes above it.
const FlashLib::FileTypeSize FlashLib::m_fileTypeSizeInfo[28] = {
    {0x10, 1, 0x9D800, 0xDC800}, {0x11, 1, 0x9D800, 0xDC800}, {0x12, 1, 0x9D800, 0xDC800}, {0x20, 1, 0x9D800, 0xDC800},
    {0x21, 1, 0x9D800, 0xDC800}, {0x28, 1, 0x9D800, 0xDC800}, {0x29, 1, 0x9D800, 0xDC800}, {0x2C, 1, 0x9D800, 0xDC800},
    {0x2D, 1, 0x9D800, 0xDC800}, {0x30, 1, 0x9D800, 0xDC800}, {0x31, 1, 0x9D800, 0xDC800}, {0x38, 1, 0x9D800, 0xDC800},
    {0x39, 1, 0x9D800, 0xDC800}, {0x40, 1, 0x1F800, 0xDC800}, {0x50, 1, 0x1F800, 0xDC800}, {0x60, 1, 0x9D800, 0xDC800},
    {0x61, 1, 0x9D800, 0xDC800}, {0x68, 1, 0x9D800, 0xDC800}, {0x6C, 1, 0x9D800, 0xDC800}, {0x62, 1, 0x9D800, 0xDC800},
    {0x63, 1, 0x9D800, 0xDC800}, {0x70, 1, 0x1F800, 0x3F000}, {0x80, 1, 0x1F800, 0x5E800}, {0x81, 1, 0x1F800, 0x5E800},
    {0x82, 1, 0x1F800, 0x5E800}, {0x0E, 1, 0x1F800, 0x3F000}, {0x0F, 1, 0x9D800, 0xDC800}, {-1, 1, 0, 0},
};

namespace {

constexpr UInt32 kStoreSwitchItem = 0x01017200;

// The pending length is kept as little-endian bytes inside the slot, so it has to go through this
// pair of helpers and not be read as a plain integer.
UInt32 pending_of(UInt32 handle) { return ByteOrder_ReadLE32(FlashLib::m_packWriteInfo[handle].pendingLength); }
void set_pending(UInt32 handle, UInt32 n) { ByteOrder_WriteLE32(FlashLib::m_packWriteInfo[handle].pendingLength, n); }

// Holds the store lock for the life of the object. ReleasePackBuffer, WritePackAdd, WritePackFlush
// and AddSectorDataBody take no lock themselves and count on their caller for it.
struct StoreLock : FbsLockHold {
    StoreLock() : FbsLockHold(FlashLib::mp_ThreadLock) {}
};

// Guards each index into m_packWriteInfo that comes from a caller or the engine. It refuses 0
// because that value means "all handles" to the pack helpers.
bool handle_ok(UInt32 handle) { return handle >= 1 && handle < static_cast<UInt32>(kFbsHandleNum); }

// Passes the engine's byte count back even when the write fails, so that a caller can report how
// far it got. A caller that has no use for the count passes null.
UInt32 sector_write(UInt32 handle, UInt32 length, const UInt8* data, UInt32* written) {
    UInt32 done = 0;
    int rc = DvdFlashBackupLib::AddSectorData(static_cast<int>(handle), length, data, &done);
    if (written != nullptr) *written = done;
    return static_cast<UInt32>(rc);
}

}  // namespace

// Fills the unused end of a sector with a marker byte, a count of the two-byte units that follow
// the first two bytes, and zeros. For length 10 this gives F0, 04 and eight zeros. For length 1
// only the marker fits, and length 0 must leave the memory alone because at may point just past
// the buffer.
void FlashLib::PutPadding(UInt8* at, UInt32 length) {
    if (length == 0) return;
    std::memset(at, 0, length);
    at[0] = 0xF0;
    if (length >= 2) at[1] = static_cast<UInt8>((length - 2) / 2);
}

// Sends a failure to two places under separate conditions. The console text is left out for
// FBS_NOT_FOUND_ID, and the log entry is left out when sub is 0, which callers use for a second
// message about a failure that is logged elsewhere or needs no entry. A label passed as null drops
// its value from the text.
void FlashLib::ReportFailure(const char* name, UInt32 sub, UInt32 result, const char* l1, UInt32 v1, const char* l2, UInt32 v2) {
    if (result != FBS_NOT_FOUND_ID) {
        MonLib::PutStr("[FBW]");
        MonLib::PutStr(name);
        MonLib::PutStr(" ret = ");
        MonLib::PutStr(GetErrorName(result));
        if (l1 != nullptr) {
            MonLib::PutStr(" , ");
            MonLib::PutStr(l1);
            MonLib::PutStr(" = ");
            MonLib::PutHex(8, v1);
        }
        if (l2 != nullptr) {
            MonLib::PutStr(" , ");
            MonLib::PutStr(l2);
            MonLib::PutStr(" = ");
            MonLib::PutHex(8, v2);
        }
        MonLib::PutCrLf();
        if (m_dispErrFlag == 1) HmsMgr::SetFlashDeadMessage(result & 0xFF);
    }
    // This test lies outside the console branch, so FBS_NOT_FOUND_ID is still logged although it
    // prints nothing.
    if (sub != 0 && m_errCount <= 32) {
        log::Put(16, kLogMain, sub, result >> 16, result & 0xFFFF, m_errCount);
        ++m_errCount;
    }
}

// Gives a reference to a static row, valid for the whole run. Types not in the table get the
// default row, so callers need no check for a missing entry.
const FlashLib::FileTypeSize& FlashLib::SizeOf(UInt32 fileType) {
    static const FileTypeSize s_default = {0, 1, 0x1F800, 0x1F800};
    for (const FileTypeSize& row : m_fileTypeSizeInfo) {
        // Tested before the comparison, because a fileType of 0xFFFFFFFF would otherwise match the
        // end row and return its zero sizes.
        if (row.fileType == -1) break;
        if (static_cast<UInt32>(row.fileType) == fileType) return row;
    }
    return s_default;
}

// ---- start and stop --------------------------------------------------------------------------

UInt32 FlashLib::Init() {
    UInt8 eep = 0;
    BackupLib::GetEepData(kStoreSwitchItem, 1, &eep);
    // Bit 0 switches the store off and bit 1 switches the dead-flash message on. A byte of 0 gives
    // enabled without message; a byte of 3 gives disabled with message.
    m_enableFlag = (eep & 1) != 0 ? 0 : 1;
    m_dispErrFlag = (eep & 2) != 0 ? 1 : 0;
    m_errCount = 1;
    // On the first start there is no lock yet; it is created at the end of this method. A later
    // Init finds it and takes it by hand, so both branches below must release it.
    if (mp_ThreadLock != nullptr) mp_ThreadLock->Lock(1, -1);
    Int32 blocks = 0, sectors = 0, size = 0;
    // The engine's console builds on this store: the engine registers it at its start.
    DVDFlashBackup_Mcmd::SetConsole(DVDFlashBackup_Mcmd::DvdFlashBackup);
    int rc = DvdFlashBackupLib::Init(&blocks, &sectors, &size);
    m_blockNum = static_cast<UInt32>(blocks);
    m_sectorNum = static_cast<UInt32>(sectors);
    m_sectorSize = static_cast<UInt32>(size);
    // The buffers have to be freed before the memset, which wipes the only pointers to them.
    for (UInt32 h = 0; h < static_cast<UInt32>(kFbsHandleNum); ++h) {
        delete[] m_packWriteInfo[h].packBuffer;
    }
    std::memset(m_packWriteInfo, 0, sizeof m_packWriteInfo);
    if (rc != FBS_OK) {
        ReportFailure("Init", 0x100D, static_cast<UInt32>(rc));
        // A second console line for the same failure; sub 0 keeps it from using up another log
        // entry.
        ReportFailure("DFB initialize failed!", 0, static_cast<UInt32>(rc));
        if (mp_ThreadLock != nullptr) mp_ThreadLock->Unlock();
    } else {
        // Custom data is usable only after the reserve area has been read once. Until then
        // bCDBvalid stays 0 and custom_slot refuses each id.
        if (DvdFlashBackupLib::GetReserveAreaData(m_customDataBuf) == 0) {
            bCDBvalid = 1;
            UInt8 offset = 0;
            // Lays the rows out back to back. With five rows of 16 bytes the offsets become 0, 16,
            // 32, 48 and 64, and the row of size 0 ends the loop.
            for (CustomDataRow& row : m_customDataInfo) {
                if (row.size == 0) break;
                row.offset = offset;
                offset = static_cast<UInt8>(offset + row.size);
            }
        }
        if (mp_ThreadLock != nullptr) mp_ThreadLock->Unlock();
        delete[] mp_bufferForSectorAlign;
        // A failed allocation leaves null here and does not change the result of Init.
        // AddSectorDataBody checks for it and answers FBS_INVALID_PROCESS.
        mp_bufferForSectorAlign = new (std::nothrow) UInt8[m_sectorSize];
    }
    // Made even when the engine failed to start, since the remaining methods build their StoreLock
    // on it.
    if (mp_ThreadLock == nullptr) mp_ThreadLock = new MprUtil_RwLock(MprUtil_RwLock::kFast);
    return static_cast<UInt32>(rc);
}

// Pending pack bytes are thrown away, not written, so files must be closed or flushed beforehand.
// The lock itself is deleted here, which means no other thread may still be using the store.
UInt32 FlashLib::Quit() {
    ReleasePackBuffer(0);
    delete mp_ThreadLock;
    mp_ThreadLock = nullptr;
    delete[] mp_bufferForSectorAlign;
    mp_bufferForSectorAlign = nullptr;
    bCDBvalid = 0;
    int rc = DvdFlashBackupLib::Quit();
    if (rc != 0) ReportFailure("Quit", 0x100F, static_cast<UInt32>(rc));
    return static_cast<UInt32>(rc);
}

// Stops without the engine's normal Quit, through DFB::Abandon. The flags go back to their values
// from before Init, so the store stays disabled until the next start.
void FlashLib::Abandon() {
    // Must come before the memset, which would lose the buffer pointers.
    ReleasePackBuffer(0);
    std::memset(m_packWriteInfo, 0, sizeof m_packWriteInfo);
    DFB::Abandon();
    delete mp_ThreadLock;
    mp_ThreadLock = nullptr;
    delete[] mp_bufferForSectorAlign;
    mp_bufferForSectorAlign = nullptr;
    bCDBvalid = 0;
    m_enableFlag = 0;
    m_dispErrFlag = 1;
}

// Pending pack bytes are discarded without a write. The engine keeps running, and
// ForceDeleteSector becomes available because it requires this state.
UInt32 FlashLib::Disable() {
    m_enableFlag = 0;
    ReleasePackBuffer(0);
    return 0;
}

UInt32 FlashLib::IsValidCtrlInfoFormation() {
    StoreLock hold;
    return DvdFlashBackupLib::IsValidCtrlInfoFormation() ? 1 : 0;
}

UInt32 FlashLib::IsFlashAllCleared() {
    StoreLock hold;
    return DvdFlashBackupLib::IsFlashAllCleared() ? 1 : 0;
}

// A disabled store counts as needing repair and answers 1 without asking the engine. A bad block
// is only printed here, since sub 0 makes no log entry.
UInt32 FlashLib::IsNeedRepairFlashBackup() {
    if (m_enableFlag == 0) return 1;
    StoreLock hold;
    if (DvdFlashBackupLib::IsBadBlockEmergence()) {
        ReportFailure("[need Repair FlashBackup]", 0, 1, "value", 0);
        return 1;
    }
    return 0;
}

// The repair is the deletion of all file types, so stored files do not survive it. With no bad
// block reported nothing is touched and the result is 0.
UInt32 FlashLib::CheckAndRepairFlashBackup() {
    StoreLock hold;
    if (DvdFlashBackupLib::IsBadBlockEmergence()) return static_cast<UInt32>(DvdFlashBackupLib::AllDeleteFileType());
    return 0;
}

// ---- files -----------------------------------------------------------------------------------------

UInt32 FlashLib::CheckExistFile(UInt32 fileType) {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    return static_cast<UInt32>(DvdFlashBackupLib::CheckExistFile(fileType, SizeOf(fileType).idCheckFlag));
}

// The second argument is ignored, so OpenSector32 and OpenSectorDefault behave alike whatever open
// type they pass. The handle is written on failure too, as 0 unless the engine set it.
UInt32 FlashLib::OpenSector(UInt32 fileType, UInt32, UInt32* handle) {
    if (m_enableFlag == 0) return kDisabled;
    if (handle == nullptr) return FBS_INVALID_PARAM;
    StoreLock hold;
    int h = 0;
    int rc = DvdFlashBackupLib::OpenSector(fileType, 0, SizeOf(fileType).idCheckFlag, &h);
    *handle = static_cast<UInt32>(h);
    // Returned without a report, unlike the other failures, so a caller can probe for a file
    // without filling the console and the log.
    if (rc == FBS_INVALID_NAME) return FBS_INVALID_NAME;
    if (rc != 0) {
        ReportFailure("OpenSector", 0x100E, static_cast<UInt32>(rc), "fileType", fileType, "fileID", 0);
        return static_cast<UInt32>(rc);
    }
    if (handle_ok(static_cast<UInt32>(h))) {
        ByteOrder_WriteLE32(m_packWriteInfo[h].fileType, fileType);
        // An opened file is not taken to be positioned at its end. GetSectorInfo uses this mark to
        // decide whether pending bytes move the seek point.
        m_packWriteInfo[h].atEnd = 0;
    }
    return 0;
}

UInt32 FlashLib::OpenSector32(UInt32 fileType, UInt32 openType, UInt32* handle) { return OpenSector(fileType, openType, handle); }
UInt32 FlashLib::OpenSectorDefault(UInt32 fileType, UInt32* handle) { return OpenSector(fileType, FBS_FIX, handle); }

// Takes the base size and maximum length from the row for the type, then marks the handle as
// standing at its end, since a new file has no data yet.
UInt32 FlashLib::CreateSector(UInt32 fileType, UInt32, UInt32* handle, UInt32* fileId) {
    // Set before any check, so the caller gets an ID even when the store is disabled or creation
    // fails. It comes from the type and not from the engine: type 0 gives 255, type 0x10 gives 16.
    if (fileId != nullptr) *fileId = fileType == 0 ? 255 : (fileType & 0xFFFF);
    if (m_enableFlag == 0) return kDisabled;
    if (handle == nullptr) return FBS_INVALID_PARAM;
    StoreLock hold;
    const FileTypeSize& row = SizeOf(fileType);
    int h = 0;
    int id = 0;
    int rc = DvdFlashBackupLib::CreateSector(fileType, row.idCheckFlag, static_cast<UInt32>(row.baseSize),
                                             static_cast<UInt32>(row.maxLength), &h, &id);
    *handle = static_cast<UInt32>(h);
    if (rc != 0) {
        ReportFailure("CreateSector", 0x1006, static_cast<UInt32>(rc), "fileType", fileType);
        return static_cast<UInt32>(rc);
    }
    if (handle_ok(static_cast<UInt32>(h))) {
        ByteOrder_WriteLE32(m_packWriteInfo[h].fileType, fileType);
        m_packWriteInfo[h].atEnd = 1;
    }
    return 0;
}

// The ID goes through a local of full width because CreateSector writes 32 bits. The narrowing
// loses nothing, as the value there is already cut to 16 bits.
UInt32 FlashLib::CreateSectorU16(UInt32 fileType, UInt32 openType, UInt32* handle, UInt16* fileId) {
    UInt32 id = 0;
    UInt32 rc = CreateSector(fileType, openType, handle, &id);
    if (fileId != nullptr) *fileId = static_cast<UInt16>(id);
    return rc;
}

UInt32 FlashLib::DeleteSector(UInt32 fileType) {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    int rc = DvdFlashBackupLib::DeleteSector(fileType, 0, SizeOf(fileType).idCheckFlag);
    if (rc != 0) ReportFailure("DeleteSector", 0x1008, static_cast<UInt32>(rc), "fileType", fileType);
    return static_cast<UInt32>(rc);
}

// Works the other way round from its neighbours: it runs only while the store is disabled. On an
// enabled store it prints an error and returns kDisabled.
UInt32 FlashLib::ForceDeleteSector() {
    StoreLock hold;
    if (m_enableFlag != 0) {
        MonLib::PutStr("[FBW] ERROR !! (ForceDeleteSector)\r\n");
        return kDisabled;
    }
    int rc = DvdFlashBackupLib::ForceDeleteSector();
    if (rc != 0) ReportFailure("ForceDeleteSector", 0x100A, static_cast<UInt32>(rc));
    return static_cast<UInt32>(rc);
}

// The status word is written even when the engine fails, starting from 0, so the return code has
// to be checked before the word is used.
UInt32 FlashLib::GetStatus(UInt32 handle, UInt16* status) {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    int word = 0;
    int rc = DvdFlashBackupLib::GetStatus(static_cast<int>(handle), &word);
    if (status != nullptr) *status = static_cast<UInt16>(word);
    if (rc != 0) ReportFailure("GetStatus", 0x100C, static_cast<UInt32>(rc), "handle", handle);
    return static_cast<UInt32>(rc);
}

namespace {
// Shared body of SetWritePoint and AppointSectorEnd. Both make the same engine call and log the
// same code; only the printed name differs.
UInt32 store_set_write_point(const char* name, UInt32 handle, UInt32 point) {
    if (FlashLib::m_enableFlag == 0) return FlashLib::kDisabled;
    StoreLock hold;
    int rc = DvdFlashBackupLib::SetWritePoint(static_cast<int>(handle), point);
    if (rc != 0) FlashLib::ReportFailure(name, 0x1002, static_cast<UInt32>(rc), "handle", handle, "point", point);
    return static_cast<UInt32>(rc);
}
}  // namespace

UInt32 FlashLib::SetWritePoint(UInt32 handle, UInt32 point) { return store_set_write_point("SetWritePoint", handle, point); }

// The end of the valid data, under its own name in the reports.
UInt32 FlashLib::AppointSectorEnd(UInt32 handle, UInt32 point) { return store_set_write_point("AppointSectorEnd", handle, point); }

// The lock is held for the whole engine call, so other threads that need the store wait until it
// returns.
UInt32 FlashLib::WaitDeleteSector() {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    int rc = DvdFlashBackupLib::WaitDeleteSector();
    if (rc != 0) ReportFailure("WaitDeleteSector", 0x1015, static_cast<UInt32>(rc));
    return static_cast<UInt32>(rc);
}

UInt32 FlashLib::AllDeleteFileType() {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    // Pending bytes belong to files that are about to go. Left in place, a later flush would try
    // to write them.
    ReleasePackBuffer(0);
    int rc = DvdFlashBackupLib::AllDeleteFileType();
    if (rc != 0) ReportFailure("AllDeleteFileType", 0x1000, static_cast<UInt32>(rc));
    return static_cast<UInt32>(rc);
}

// ---- write packs -----------------------------------------------------------------------------------

UInt32 FlashLib::ReleasePackBuffer(UInt32 handle) {
    if (handle >= static_cast<UInt32>(kFbsHandleNum)) return FBS_INVALID_HANDLE;
    UInt32 first = handle == 0 ? 1 : handle;
    UInt32 last = handle == 0 ? static_cast<UInt32>(kFbsHandleNum) - 1 : handle;
    for (UInt32 h = first; h <= last; ++h) {
        delete[] m_packWriteInfo[h].packBuffer;
        m_packWriteInfo[h].packBuffer = nullptr;
        set_pending(h, 0);
    }
    return 0;
}

// Collects bytes in the pack and writes only full sectors. The pack must exist and hold less than
// a sector on entry, and the method leaves it that way on success. With 2048-byte sectors, 1000
// pending and 5000 new bytes: 1048 fill the pack, 2048 go straight from the source, 1904 stay
// pending, and written is 5000. The count therefore includes bytes that are not on flash yet.
UInt32 FlashLib::WritePackAdd(UInt32 handle, UInt32 length, const UInt8* data, UInt32* written) {
    *written = 0;
    if (length == 0) return 0;
    UInt8* pack = m_packWriteInfo[handle].packBuffer;
    const UInt32 s = m_sectorSize;
    UInt32 pending = pending_of(handle);
    // Takes what fits. Room is at least one byte because a full pack is written out and emptied at
    // once.
    UInt32 c = length < s - pending ? length : s - pending;
    std::memcpy(pack + pending, data, c);
    pending += c;
    set_pending(handle, pending);
    if (pending < s) {
        *written = length;
        return 0;
    }
    UInt32 rc = sector_write(handle, s, pack, nullptr);
    if (rc != 0) {
        // A failed write drops the pack with everything in it, including bytes that earlier calls
        // reported as accepted.
        ReleasePackBuffer(handle);
        return rc;
    }
    *written += c;
    set_pending(handle, 0);
    UInt32 r = length - *written;
    if (r > 0) {
        // Whole sectors in the middle skip the pack and save a copy. Only the remainder, shorter
        // than a sector, is kept back for the next call.
        UInt32 tail = r % s;
        if (r - tail > 0) {
            UInt32 done = 0;
            rc = sector_write(handle, r - tail, data + *written, &done);
            if (rc != 0) {
                ReportFailure("WritePackAdd", 0x1019, rc, "writeSizeModSectorSize", tail, "completeSize", *written);
                ReleasePackBuffer(handle);
                return rc;
            }
            *written += done;
        }
        if (tail > 0) {
            std::memcpy(pack, data + *written, tail);
            set_pending(handle, tail);
            *written += tail;
        }
    }
    return 0;
}

// Ends a pack in one of two ways. With data it appends the bytes, pads the last sector and writes
// it, leaving the buffer for the caller to release. Without data it pads and writes what is
// pending for one handle, or for all when handle is 0, and releases the buffers itself. completed
// may be null only in the second form.
UInt32 FlashLib::WritePackFlush(UInt32 handle, UInt32 length, const UInt8* data, UInt32* completed) {
    const UInt32 s = m_sectorSize;
    if (handle != 0 && data != nullptr && length != 0) {
        UInt8* pack = m_packWriteInfo[handle].packBuffer;
        *completed = 0;
        UInt32 pending = pending_of(handle);
        UInt32 room = s - pending;
        UInt32 c = length < room ? length : room;
        std::memcpy(pack + pending, data, c);
        // With 2048-byte sectors, 2000 pending and 100 new bytes, the room is 48, so the first
        // sector is filled without padding. The other 52 bytes then go out below with 1996 bytes
        // of padding. completed ends at 100, because padding is not counted.
        if (c < room) PutPadding(pack + pending + c, room - c);
        UInt32 rc = sector_write(handle, s, pack, nullptr);
        // Cleared before the result is checked, so a failed sector is not written a second time by
        // a later flush.
        set_pending(handle, 0);
        if (rc != 0) {
            ReportFailure("WritePackFlush", 0x101A, rc, "paddingSize", room - c, "completeSize", *completed);
            return rc;
        }
        *completed += c;
        if (c == length) return 0;
        UInt32 r = length - c;
        UInt32 tail = r % s;
        if (r - tail > 0) {
            UInt32 done = 0;
            rc = sector_write(handle, r - tail, data + c, &done);
            *completed += done;
            if (rc != 0) {
                ReportFailure("WritePackFlush", 0x101A, rc, "writeSizeModSectorSize", tail, "completeSize", *completed);
                return rc;
            }
        }
        if (tail > 0) {
            // The pack can serve as scratch here, since its former contents have just been
            // written.
            std::memcpy(pack, data + length - tail, tail);
            PutPadding(pack + tail, s - tail);
            rc = sector_write(handle, s, pack, nullptr);
            if (rc != 0) {
                ReportFailure("WritePackFlush", 0x101A, rc, "writeSizeModSectorSize", tail, "completeSize", *completed);
                return rc;
            }
            *completed += tail;
            set_pending(handle, 0);
        }
        return 0;
    }
    UInt32 first = handle == 0 ? 1 : handle;
    UInt32 last = handle == 0 ? static_cast<UInt32>(kFbsHandleNum) - 1 : handle;
    UInt32 result = 0;
    for (UInt32 h = first; h <= last; ++h) {
        UInt8* pack = m_packWriteInfo[h].packBuffer;
        // A handle without a pack has nothing to flush and counts as success.
        if (pack == nullptr) continue;
        UInt32 pending = pending_of(h);
        if (pending != 0) {
            PutPadding(pack + pending, s - pending);
            UInt32 rc = sector_write(h, s, pack, nullptr);
            if (rc != 0) {
                ReportFailure("WritePackFlush", 0x101A, rc, "handle", h, "pendingLength", pending);
                // When all handles are flushed, a failure is reported and the loop goes on to the
                // next one; the result stays 0. Only a flush of a single handle returns the code.
                if (handle != 0) result = rc;
            } else {
                set_pending(h, 0);
            }
        }
        // Runs after a failed write as well, so the pending bytes are given up and the handle
        // starts again without a pack.
        ReleasePackBuffer(h);
    }
    return result;
}

// Chooses between three routes. A set pack flag gathers the data in the pack; a clear flag with an
// open pack adds the data and closes the pack; a clear flag without a pack writes directly and
// pads the tail. The caller must hold the store lock.
UInt32 FlashLib::AddSectorDataBody(UInt32 handle, UInt32 length, const UInt8* data, UInt32* completed, UInt32* startPoint,
                                   UInt8 pack) {
    if (completed == nullptr) return FBS_INVALID_PARAM;
    DVDFlashBackup_Mcmd::LocalLog(0x8000, handle, 0, length);
    if (!handle_ok(handle)) return FBS_INVALID_PARAM;
    if (data == nullptr && length != 0) return FBS_INVALID_PARAM;
    PackWriteInfo& info = m_packWriteInfo[handle];
    if (pack != 0) {
        // Trace only. The buffer address is cut to 32 bits and logged as two 16-bit halves.
        DVDFlashBackup_Mcmd::LocalLog(0x8001, pending_of(handle), static_cast<UInt32>(reinterpret_cast<uintptr_t>(info.packBuffer)) >> 16,
                                      static_cast<UInt32>(reinterpret_cast<uintptr_t>(info.packBuffer)) & 0xFFFF);
    }
    Int32 start = 0;
    int rc = DvdFlashBackupLib::GetSectorLength(static_cast<int>(handle), &start);
    if (rc != 0) return static_cast<UInt32>(rc);
    // Catches a start that never gave a sector size or the scratch buffer. Without it the
    // remainder below would divide by zero.
    if (m_sectorSize == 0 || mp_bufferForSectorAlign == nullptr) return FBS_INVALID_PROCESS;
    if (pack != 0) {
        // The buffer is allocated on the first packed append, so handles that do not pack use no
        // memory for it.
        if (info.packBuffer == nullptr) {
            info.packBuffer = new (std::nothrow) UInt8[m_sectorSize];
            if (info.packBuffer == nullptr) return FBS_BUFFER_OVERFLOW;
            std::memset(info.packBuffer, 0, m_sectorSize);
            set_pending(handle, 0);
        }
        // The engine does not know about pending bytes, so they are added to its length. With 4096
        // bytes on flash and 300 pending, the new data starts at 4396.
        if (startPoint != nullptr) *startPoint = static_cast<UInt32>(start) + pending_of(handle);
        UInt32 r = WritePackAdd(handle, length, data, completed);
        if (r == 0) info.atEnd = 1;
        return r;
    }
    if (info.packBuffer != nullptr) {
        if (startPoint != nullptr) *startPoint = static_cast<UInt32>(start) + pending_of(handle);
        UInt32 r = WritePackFlush(handle, length, data, completed);
        if (r != 0 && r != FBS_NOT_FOUND_ID) ReportFailure("WritePackFlush(in AddSectorData_Body)", 0, r);
        // WritePackFlush leaves the buffer in place when it is given data. Releasing it here makes
        // the next unpacked append take the direct route.
        ReleasePackBuffer(handle);
        if (r == 0) info.atEnd = 1;
        return r;
    }
    if (startPoint != nullptr) *startPoint = static_cast<UInt32>(start);
    *completed = 0;
    if (length == 0) {
        info.atEnd = 1;
        return 0;
    }
    // Direct route: with 2048-byte sectors, 5000 bytes become one write of 4096 from the source
    // and one padded sector that carries the last 904. completed is 5000 although three sectors
    // were written.
    const UInt32 s = m_sectorSize;
    UInt32 tail = length % s;
    if (length - tail > 0) {
        UInt32 done = 0;
        UInt32 r = sector_write(handle, length - tail, data, &done);
        *completed = done;
        if (r != 0) {
            ReportFailure("AddSectorData", 0x1012, r, "writeSizeRoundDownSectorSize", length - tail, "completeSize", *completed);
            return r;
        }
    }
    if (tail > 0) {
        std::memcpy(mp_bufferForSectorAlign, data + length - tail, tail);
        PutPadding(mp_bufferForSectorAlign + tail, s - tail);
        UInt32 r = sector_write(handle, s, mp_bufferForSectorAlign, nullptr);
        if (r != 0) {
            ReportFailure("AddSectorData", 0x1012, r, "writeSizeModSectorSize", tail, "completeSize", *completed);
            return r;
        }
        *completed += tail;
    }
    info.atEnd = 1;
    return 0;
}

UInt32 FlashLib::AddSectorData(UInt32 handle, UInt32 length, const void* data, UInt32* completed, UInt32* startPoint,
                               UInt8 pack) {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    UInt32 rc = AddSectorDataBody(handle, length, static_cast<const UInt8*>(data), completed, startPoint, pack);
    // Logged here because the body returns parameter, allocation and length errors without a
    // report of its own. The limit and the counter are shared with ReportFailure.
    if (rc != 0 && m_errCount <= 32) {
        log::Put(16, kLogMain, 0x1012, rc >> 16, rc & 0xFFFF, m_errCount);
        ++m_errCount;
    }
    return rc;
}

UInt32 FlashLib::AddSectorData(UInt32 handle, UInt32 length, const void* data, UInt32* completed, UInt8 pack) {
    return AddSectorData(handle, length, data, completed, nullptr, pack);
}

UInt32 FlashLib::AddSectorData(UInt32 handle, UInt32 length, const void* data, UInt32* completed, UInt32* startPoint) {
    if (m_enableFlag == 0) return kDisabled;
    int status = 0;
    // Packs only when the file's status is FBS_READY; a failed query means no packing. The engine
    // is asked directly because this class's GetStatus would report a failure.
    UInt8 pack = DvdFlashBackupLib::GetStatus(static_cast<int>(handle), &status) == 0 && status == FBS_READY ? 1 : 0;
    return AddSectorData(handle, length, data, completed, startPoint, pack);
}

UInt32 FlashLib::AddSectorData(UInt32 handle, UInt32 length, const void* data, UInt32* completed) {
    // The cast selects the overload with a start point, so packing is decided from the file's
    // status and not by a flag.
    return AddSectorData(handle, length, data, completed, static_cast<UInt32*>(nullptr));
}

// length is passed on unchanged and counts bytes, not 16-bit elements.
UInt32 FlashLib::AddSectorData16(UInt32 handle, UInt32 length, const UInt16* data, UInt32* completed) {
    if (m_enableFlag == 0) return kDisabled;
    return AddSectorData(handle, length, static_cast<const void*>(data), completed);
}

// Lets the caller pass null for completed, which AddSectorDataBody refuses.
UInt32 FlashLib::AddSectorDataLen(UInt32 handle, UInt32 length, const void* data, UInt32* completed) {
    UInt32 local = 0;
    UInt32 rc = AddSectorData(handle, length, data, &local);
    if (completed != nullptr) *completed = local;
    return rc;
}

// Appends padding in pieces of at most one sector, each with its own marker: 5000 bytes go out as
// 2048, 2048 and 904. Failures end the loop and are only reported; the result is 0 on each path,
// so completed is what tells how much was added.
UInt32 FlashLib::DebugAddPaddingData(UInt32 handle, UInt32 length, UInt32* completed) {
    if (completed != nullptr) *completed = 0;
    if (m_sectorSize == 0) return 0;
    UInt8* buffer = new (std::nothrow) UInt8[m_sectorSize];
    if (buffer == nullptr) return 0;
    UInt32 requested = length;
    UInt32 done = 0;
    while (length > 0) {
        UInt32 n = length < m_sectorSize ? length : m_sectorSize;
        PutPadding(buffer, n);
        UInt32 rc = AddSectorData(handle, n, buffer, &done);
        if (rc != 0) {
            // ReportFailure prints nothing for FBS_NOT_FOUND_ID, so the other branch skips the
            // labels and makes only the log entry.
            if (rc != FBS_NOT_FOUND_ID) {
                ReportFailure("DebugAddPaddingData-AddSectorData", 0, rc, "addLength", n, "*p_resultLength", done);
                ReportFailure("DebugAddPaddingData", 0x1012, rc, "fileHandle", handle, "writeLength", requested);
            } else {
                ReportFailure("DebugAddPaddingData", 0x1012, rc);
            }
            break;
        }
        if (completed != nullptr) *completed += done;
        length -= n;
    }
    delete[] buffer;
    return 0;
}

// Without a pack the engine serves the read alone. With one, the result is pieced together from
// flash, then the pending bytes, then 0xFF for whatever lies beyond both, so a reader sees
// appended data before it is flushed.
UInt32 FlashLib::ReadSector(UInt32 handle, UInt32 length, void* buffer, UInt32* count) {
    if (m_enableFlag == 0) return kDisabled;
    if (!handle_ok(handle)) return FBS_INVALID_PARAM;
    StoreLock hold;
    const UInt32 sub = count != nullptr ? 0x1010 : 0x1011;
    UInt8* pack = m_packWriteInfo[handle].packBuffer;
    UInt32 pending = pending_of(handle);
    if (pack == nullptr) {
        UInt32 got = 0;
        int rc = DvdFlashBackupLib::ReadSector(static_cast<int>(handle), length, buffer, &got);
        if (count != nullptr) *count = got;
        if (rc != 0) ReportFailure("ReadSector", sub, static_cast<UInt32>(rc), "size", length, "completeSize", got);
        return static_cast<UInt32>(rc);
    }
    if (buffer == nullptr) return FBS_INVALID_PARAM;
    DfbSectorInfo info{};
    int rc = DvdFlashBackupLib::GetSectorInfo(static_cast<int>(handle), &info);
    if (rc != 0) {
        ReportFailure("ReadSector-GetSectorInfo err", 0x1010, static_cast<UInt32>(rc), "handle", handle);
        return static_cast<UInt32>(rc);
    }
    // Without a known length there is no way to tell where flash ends and the pack begins.
    if (info.validDataSize == -1) {
        ReportFailure("ReadSector-GetSectorInfo err", 0x1010, FBS_INVALID_PROCESS, "validDataSize", 0xFFFFFFFF);
        return FBS_INVALID_PROCESS;
    }
    UInt32 V = static_cast<UInt32>(info.validDataSize);
    UInt32 S = static_cast<UInt32>(info.currentSeekPoint);
    UInt8* out = static_cast<UInt8*>(buffer);
    // V is the valid length on flash and S the seek point. With V 4096, S 4000, 300 pending and a
    // length of 500, over is 404: F is 96 bytes from flash, P is 300 from the pack, and X is 104
    // bytes of 0xFF.
    if (S < V) {
        UInt32 P = 0, X = 0;
        // Widened to 64 bits because the 32-bit sum could wrap and hide a read that runs past the
        // valid data.
        if (static_cast<uint64_t>(S) + length > V) {
            // Stays right even if the sum wraps, since S is below V and the true result is
            // therefore smaller than length.
            UInt32 over = S + length - V;
            P = over < pending ? over : pending;
            X = over - P;
        }
        UInt32 F = length - P - X;
        UInt32 got = 0;
        rc = DvdFlashBackupLib::ReadSector(static_cast<int>(handle), F, out, &got);
        if (rc != 0) {
            ReportFailure("ReadSector", sub, static_cast<UInt32>(rc), "size", length, "completeSize", got);
            if (count != nullptr) *count = got;
            return static_cast<UInt32>(rc);
        }
        std::memcpy(out + F, pack, P);
        std::memset(out + F + P, 0xFF, X);
        if (count != nullptr) *count = got;
    } else {
        // The seek point is already past the flash data, so only the pack can supply bytes. With V
        // 4096, S 4196 and 300 pending, off is 100 and at most 200 bytes are copied over the 0xFF
        // fill.
        std::memset(out, 0xFF, length);
        UInt32 off = S - V;
        if (off < pending) {
            UInt32 n = pending - off < length ? pending - off : length;
            std::memcpy(out, pack + off, n);
        }
    }
    // The engine saw only the flash part of the read, or none of it. The seek point is set to the
    // absolute position S + length so that the next read carries on from there.
    rc = DvdFlashBackupLib::ChangeSeekPoint(static_cast<int>(handle), 0, static_cast<Int32>(S + length));
    if (rc != 0) ReportFailure("ReadSector-ChangeSeekPoint err", 0x1010, static_cast<UInt32>(rc), "handle", handle);
    return static_cast<UInt32>(rc);
}

// Gives the caller a count of 0 when ReadSector refuses the call before reading, and accepts null
// for count.
UInt32 FlashLib::ReadSectorLen(UInt32 handle, UInt32 length, void* buffer, UInt32* count) {
    UInt32 local = 0;
    UInt32 rc = ReadSector(handle, length, buffer, &local);
    if (count != nullptr) *count = local;
    return rc;
}

UInt32 FlashLib::GetSectorLength(UInt32 handle, UInt32* length) {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    Int32 n = -1;
    int rc = DvdFlashBackupLib::GetSectorLength(static_cast<int>(handle), &n);
    // Pending bytes count as a whole sector, because a flush will pad them to that size: 4096 on
    // flash with 300 pending gives 6144. A length of -1 means unknown and is left as it is.
    if (rc == 0 && handle_ok(handle) && pending_of(handle) != 0 && m_packWriteInfo[handle].packBuffer != nullptr && n != -1) {
        n += static_cast<Int32>(m_sectorSize);
    }
    if (length != nullptr) *length = static_cast<UInt32>(n);
    if (rc != 0) ReportFailure("GetSectorLength", 0x100C, static_cast<UInt32>(rc), "plength", static_cast<UInt32>(n));
    return static_cast<UInt32>(rc);
}

UInt32 FlashLib::GetSectorInfo(UInt32 handle, FlashSectorInfo* out) {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    DfbSectorInfo info{};
    // Start values that mark both sizes as unknown if the engine does not fill them in.
    info.validDataSize = -1;
    info.freeDataSize = -1;
    int rc = DvdFlashBackupLib::GetSectorInfo(static_cast<int>(handle), &info);
    // Shows the file as it will be after the flush: one sector more valid, one less free. The seek
    // point moves along only when the handle is marked as standing at its end; a position chosen
    // by a seek must stay put.
    if (rc == 0 && handle_ok(handle) && pending_of(handle) != 0 && m_packWriteInfo[handle].packBuffer != nullptr) {
        if (info.validDataSize != -1) {
            info.validDataSize += static_cast<Int32>(m_sectorSize);
            info.freeDataSize -= static_cast<Int32>(m_sectorSize);
        }
        if (m_packWriteInfo[handle].atEnd == 1) info.currentSeekPoint += static_cast<Int32>(m_sectorSize);
    }
    if (out != nullptr) {
        // Same mapping as in CreateSector, so both report one ID for a file: 255 for type 0,
        // otherwise the low 16 bits of the type.
        out->fileId = static_cast<UInt16>(info.fileType == 0 ? 255 : (static_cast<UInt32>(info.fileType) & 0xFFFF));
        out->status = static_cast<UInt16>(info.status);
        out->validDataSize = static_cast<UInt32>(info.validDataSize);
        out->freeDataSize = static_cast<UInt32>(info.freeDataSize);
        out->currentSeekPoint = static_cast<UInt32>(info.currentSeekPoint);
        out->writeErrorFlag = static_cast<UInt32>(info.writeErrorFlag);
        out->baseLimitSize = static_cast<UInt32>(info.baseLimitSize);
        out->currentSeekPoint2 = static_cast<UInt32>(info.currentSeekPoint);
        out->baseOverFlag = info.baseOverFlag;
    }
    if (rc != 0) ReportFailure("GetSectorInfo", 0x100B, static_cast<UInt32>(rc), "handle", handle);
    return static_cast<UInt32>(rc);
}

// The pack is written first, since the engine needs the handle to be open for that. A failed flush
// is reported but does not stop the close, and the return value is that of the close alone.
UInt32 FlashLib::CloseSector(UInt32 handle) {
    if (m_enableFlag == 0) return kDisabled;
    if (handle == 0) return FBS_INVALID_PARAM;
    StoreLock hold;
    if (handle_ok(handle)) {
        UInt32 f = WritePackFlush(handle, 0, nullptr, nullptr);
        if (f != 0 && f != FBS_NOT_FOUND_ID) ReportFailure("WritePackFlush(in CloseSector)", 0, f);
        ReleasePackBuffer(handle);
    }
    int rc = DvdFlashBackupLib::CloseSector(static_cast<int>(handle));
    if (rc != 0) ReportFailure("CloseSector", 0x1005, static_cast<UInt32>(rc), "handle", handle);
    return static_cast<UInt32>(rc);
}

// Writes the pack as a padded sector and then flushes the engine, in that order, so the engine's
// flush covers the pack too. A failed pack write ends the call with its code. The pack is gone
// afterwards.
UInt32 FlashLib::FlushBuffer(UInt32 handle) {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    if (handle_ok(handle)) {
        UInt32 f = WritePackFlush(handle, 0, nullptr, nullptr);
        if (f != 0) {
            if (f != FBS_NOT_FOUND_ID) ReportFailure("WritePackFlush(in FlushBuffer)", 0, f);
            return f;
        }
    }
    int rc = DvdFlashBackupLib::FlushBuffer(static_cast<int>(handle));
    if (rc != 0) ReportFailure("FlushBuffer", 0x1009, static_cast<UInt32>(rc), "handle", handle);
    return static_cast<UInt32>(rc);
}

UInt32 FlashLib::AllFlushBuffer() {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    // The result is not used: each failed handle has been reported inside, and the engine's flush
    // should still run for the others.
    WritePackFlush(0, 0, nullptr, nullptr);
    int rc = DvdFlashBackupLib::AllFlushBuffer();
    if (rc != 0) ReportFailure("AllFlushBuffer", 0x1000, static_cast<UInt32>(rc));
    return static_cast<UInt32>(rc);
}

UInt32 FlashLib::ChangeSeekPoint(UInt32 handle, UInt32 mode, Int32 offset) {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    int rc = DvdFlashBackupLib::ChangeSeekPoint(static_cast<int>(handle), static_cast<int>(mode), offset);
    // Only a successful seek in mode 2 marks the handle as being at its end. Other modes and
    // failed seeks clear the mark, so GetSectorInfo stops adding pending bytes to the seek point.
    if (handle_ok(handle)) m_packWriteInfo[handle].atEnd = rc == 0 && mode == 2 ? 1 : 0;
    if (rc != 0) ReportFailure("ChangeSeekPoint", 0x1004, static_cast<UInt32>(rc), "handle", handle, "offset", static_cast<UInt32>(offset));
    return static_cast<UInt32>(rc);
}

// which: 0 valid, 1 relocate ready, 2 relocate complete, 3 status step
UInt32 FlashLib::ChangeStatusCommon(UInt32 handle, const char* flushLabel, UInt32 sub, int which, UInt16* status) {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    UInt32 flush = 0;
    if (handle_ok(handle)) {
        flush = WritePackFlush(handle, 0, nullptr, nullptr);
        if (flush != 0 && flush != FBS_NOT_FOUND_ID) ReportFailure(flushLabel, 0, flush);
        ReleasePackBuffer(handle);
    }
    int rc = 0;
    static const char* const kNames[4] = {"ChangeSectorToValid", "ChangeSectorRelocateReady", "ChangeSectorRelocateComp",
                                          "ChangeSectorStatus"};
    switch (which) {
    case 0: rc = DvdFlashBackupLib::ChangeSectorToValid(static_cast<int>(handle)); break;
    case 1: rc = DvdFlashBackupLib::ChangeSectorRelocateReady(static_cast<int>(handle)); break;
    case 2: rc = DvdFlashBackupLib::ChangeSectorRelocateComp(static_cast<int>(handle)); break;
    // The status word goes in and comes back out; the engine gets 0 when the caller passes null.
    default: {
        int word = status != nullptr ? *status : 0;
        rc = DvdFlashBackupLib::ChangeSectorStatus(static_cast<int>(handle), &word);
        if (status != nullptr) *status = static_cast<UInt16>(word);
        break;
    }
    }
    if (which == 1 && handle_ok(handle)) m_packWriteInfo[handle].atEnd = 1;
    if (rc != 0) ReportFailure(kNames[which], sub, static_cast<UInt32>(rc), "handle", handle);
    // A failed flush does not prevent the status change, but its code wins over the engine's, so
    // lost data is not hidden by a change that succeeded.
    return flush != 0 ? flush : static_cast<UInt32>(rc);
}

UInt32 FlashLib::ChangeSectorToValid(UInt32 handle) {
    return ChangeStatusCommon(handle, "WritePackFlush(in ChangeSectorToValid)", 0x1018, 0, nullptr);
}
UInt32 FlashLib::ChangeSectorRelocateReady(UInt32 handle) {
    return ChangeStatusCommon(handle, "WritePackFlush(in ChangeSectorRelocateReady)", 0x1017, 1, nullptr);
}
UInt32 FlashLib::ChangeSectorRelocateComp(UInt32 handle) {
    return ChangeStatusCommon(handle, "WritePackFlush(in ChangeSectorRelocateComp)", 0x1016, 2, nullptr);
}
UInt32 FlashLib::ChangeSectorStatus(UInt32 handle, UInt16* status) {
    return ChangeStatusCommon(handle, "WritePackFlush(in ChangeSectorStatus)", 0x1003, 3, status);
}

// ---- custom data and names -----------------------------------------------------------------------------

namespace {
// The slot of an id: its place in the reserve-area image, or the code that refuses it.
UInt32 custom_slot(UInt32 id, const void* buffer, UInt8** at, UInt8* size) {
    // Nothing can be looked up until Init has read the reserve area; the offsets are not set
    // before that.
    if (FlashLib::bCDBvalid == 0) return FBS_INVALID_PROCESS;
    for (const FlashLib::CustomDataRow& row : FlashLib::m_customDataInfo) {
        if (row.size == 0) break;
        if (row.id != id) continue;
        // Checked only after the id has matched, so an unknown id with a null buffer gives
        // FBS_NOT_FOUND_ID. The bounds test keeps a row added to the table from reaching past the
        // image.
        if (row.offset + row.size > FlashLib::kCustomDataSize || buffer == nullptr) return FBS_INVALID_PARAM;
        *at = FlashLib::m_customDataBuf + row.offset;
        *size = row.size;
        return 0;
    }
    return FBS_NOT_FOUND_ID;
}
}  // namespace

// Changes the RAM image only; CustomDataFlush must follow for the change to reach flash. The row
// decides how much is copied, so source must hold 16 bytes for each of the present ids.
UInt32 FlashLib::SetCustomData(UInt32 id, const void* source) {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    UInt8* at = nullptr;
    UInt8 size = 0;
    UInt32 rc = custom_slot(id, source, &at, &size);
    if (rc == 0) std::memcpy(at, source, size);
    return rc;
}

// Reads the RAM image, so it also returns changes that have not been flushed. destination needs
// room for the full size of the row.
UInt32 FlashLib::GetCustomData(UInt32 id, void* destination) {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    UInt8* at = nullptr;
    UInt8 size = 0;
    UInt32 rc = custom_slot(id, destination, &at, &size);
    if (rc == 0) std::memcpy(destination, at, size);
    return rc;
}

// Writes the whole image at once, which lets several SetCustomData calls share one update.
UInt32 FlashLib::CustomDataFlush() {
    if (m_enableFlag == 0) return kDisabled;
    StoreLock hold;
    if (bCDBvalid == 0) return FBS_INVALID_PROCESS;
    return static_cast<UInt32>(DvdFlashBackupLib::SetAndUpdateReserveAreaData(m_customDataBuf));
}

UInt32 FlashLib::GetAlignSize(UInt32 size, UInt32* aligned) {
    StoreLock hold;
    UInt32 v = size;
    // Rounds up to whole sectors. With 2048-byte sectors 5000 becomes 6144, and the size - 1 keeps
    // 4096 at 4096. A size of 0 is left alone because size - 1 would wrap, and a sector size of 0
    // leaves the size unchanged.
    if (size != 0 && m_sectorSize != 0) v = ((size - 1) / m_sectorSize + 1) * m_sectorSize;
    if (aligned != nullptr) *aligned = v;
    return 0;
}

UInt32 FlashLib::SetSectorStatus(UInt32, UInt32) { return m_enableFlag == 0 ? kDisabled : 0; }

// Returns literals, so callers neither free nor keep a copy of them. Codes without a case give
// "unknown", not null, and can go straight to the console.
const char* FlashLib::GetErrorName(UInt32 code) {
    switch (code) {
    case 1: return "FBS_BADBLOCK_OVER_MODE";
    case 2: return "FBS_SERVICE_CRASH";
    case 3: return "FBS_FATAL_SERVICE_CRASH";
    case 4: return "FBS_EXISTED";
    case 5: return "FBS_FILE_NOT_FOUND";
    case 6: return "FBS_EMPTY_FREE_AREA";
    case 7: return "FBS_INVALID_PROCESS";
    case 8: return "FBS_READ_ONLY";
    case 9: return "FBS_INVALID_PARAM";
    case 10: return "FBS_EOF";
    case 11: return "FBS_OUT_OF_RANGE";
    case 12: return "FBS_DELETE_WAIT_TIMEOUT";
    case 13: return "FBS_NOT_ERASE_COMPLETE";
    case 14: return "FBS_WRITE_MISS";
    case 15: return "FBS_READ_MISS";
    case 16: return "FBS_INVALID_NAME";
    case 17: return "FBS_UNCERTAIN_WRITE_POINT";
    case 31: return "FBS_OTHER_ERROR";
    case 69: return "FBS_FILETYPE_EXISTED";
    case 72: return "FBS_NOT_FOUND_FILETYPE";
    case 85: return "FBS_INVALID_FILETYPE";
    default: return "unknown";
    }
}

const char* FlashLib::GetFileTypeName(UInt32 fileType) {
    // Only the low 16 bits choose the name. The names carry trailing blanks to keep console
    // columns aligned.
    switch (fileType & 0xFFFF) {
    case 0: return "ALL         ";
    case 14: return "FSYS oldID  ";
    case 15: return "CSVC oldID  ";
    case 16: return "DVD AVCHD   ";
    case 17: return "DVD VF      ";
    case 18: return "DVD +VR     ";
    case 32: return "HDD AVCHD   ";
    case 33:
    case 49: return "HDD M2PS+HDM";
    case 48: return "VX AVCHD    ";
    case 64: return "VF/tmpVMGI  ";
    case 80: return "UDF         ";
    case 96: return "DVD DCF     ";
    case 97: return "HDD DCF     ";
    case 98: return "VX DCF      ";
    case 112: return "FSYS        ";
    case 128: return "CSVC1       ";
    case 129: return "CSVC2       ";
    default: return "unknown ";
    }
}

const char* FlashLib::GetSectorStatusName(UInt32 status) {
    static const char* const kNames[15] = {"init       ", "enable     ", "ready      ", "valid      ", "move       ",
                                           "del wait   ", "deleting   ", "del        ", "invalid    ", "inv mask   ",
                                           "inv erase  ", nullptr,       "inv wrt vpp", "inv wrt pgm", "inv wrt prt"};
    // Index 11 has no name, and the null test keeps it from being returned as a null string; it
    // falls through to "unknown ".
    if (status < 15 && kNames[status] != nullptr) return kNames[status];
    // Covers the whole range from 0xE000 to 0xEFFF, so 0xE003 also prints as invalid.
    if ((status & 0xF000) == 0xE000) return "invalid ";
    return "unknown ";
}

// Prints the engine's figures as given, without the sector that GetSectorInfo adds for pending
// bytes. The ID line is the constant 1, and the name line repeats the type's name.
void FlashLib::DispSectorInfo(const DfbSectorInfo* info) {
    if (info == nullptr) return;
    MonLib::PutStr("FileType     :");
    MonLib::PutStr(GetFileTypeName(static_cast<UInt32>(info->fileType)));
    MonLib::PutCrLf();
    MonLib::PutStr("FileID       :1");
    MonLib::PutCrLf();
    MonLib::PutStr("SectorName   :");
    MonLib::PutStr(GetFileTypeName(static_cast<UInt32>(info->fileType)));
    MonLib::PutCrLf();
    MonLib::PutStr("SectorStatus :");
    MonLib::PutStr(GetSectorStatusName(static_cast<UInt32>(info->status)));
    MonLib::PutCrLf();
    MonLib::PutStr("ValidDataSize:");
    MonLib::PutHex(4, static_cast<UInt32>(info->validDataSize));
    MonLib::PutCrLf();
    MonLib::PutStr("FreeDataSize :");
    MonLib::PutHex(4, static_cast<UInt32>(info->freeDataSize));
    MonLib::PutCrLf();
    MonLib::PutStr("SeekPoint    :");
    MonLib::PutHex(4, static_cast<UInt32>(info->currentSeekPoint));
    MonLib::PutCrLf();
    MonLib::PutStr("WriteError   :");
    MonLib::PutStr(GetErrorName(static_cast<UInt32>(info->writeErrorFlag)));
    MonLib::PutCrLf();
}
