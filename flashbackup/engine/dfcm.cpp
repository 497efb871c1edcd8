#include "flashbackup/engine/dfcm.h"

#include <cstring>

#include "flashbackup/engine/dfb.h"
#include "mpr/utils/mpr_log.h"

Int32 DFCM::m_allBlockNum = 0;
Int32 DFCM::m_dataBufferBlockNum = 0;
Int32 DFCM::m_blockSize = 0;
Int32 DFCM::m_sectorSize = kFbsRecordSize;
Int32 DFCM::m_pageSize = 0;
Int32 DFCM::m_sectorCountInBlock = 0;

void DFCM::SetGeometry(Int32 allBlocks, Int32 dataBlocks, Int32 blockSize, Int32 sectorSize, Int32 pageSize,
                       Int32 sectorsPerBlock) {
    m_allBlockNum = allBlocks;
    m_dataBufferBlockNum = dataBlocks;
    m_blockSize = blockSize;
    m_sectorSize = sectorSize;
    m_pageSize = pageSize;
    m_sectorCountInBlock = sectorsPerBlock;
}

UInt32 DFCM::CalcCheckSum() const {
    UInt32 sum = 0;
    UInt32 x = 0;
    int n = (m_sectorSize > 4 && m_sectorSize <= kFbsRecordSize ? m_sectorSize : kFbsRecordSize) - 4;
    for (int i = 0; i < n; ++i) {
        sum += mp_record[i];
        x ^= mp_record[i];
    }
    return (sum & 0x00FFFFFF) | (x << 24);
}

void DFCM::SetCheckSum() {
    mp_record[0] = 0;
    mp_record[1] = 0;
    UInt32 c = CalcCheckSum();
    for (int i = 0; i < 4; ++i) mp_record[kOffsetChecksum + i] = static_cast<UInt8>(c >> (8 * i));
}

bool DFCM::IsBlank() const { return mp_record[0] == 0xFF && mp_record[1] == 0xFF; }

int DFCM::IsCorrect() const {
    bool allBlank = true;
    for (int i = 0; i < kFbsRecordSize; ++i) {
        if (mp_record[i] != 0xFF) {
            allBlank = false;
            break;
        }
    }
    if (allBlank) return 1;
    UInt32 stored = static_cast<UInt32>(mp_record[508]) | static_cast<UInt32>(mp_record[509]) << 8 |
                    static_cast<UInt32>(mp_record[510]) << 16 | static_cast<UInt32>(mp_record[511]) << 24;
    if (stored != CalcCheckSum()) {
        log::Put(16, kFbsLogMain, 2065, 2, stored & 0xFFFF, 0);
        return 2;
    }
    int failure = -1;
    for (int e = 0; e < kFbsFileTypes && failure < 0; ++e) {
        UInt8 id = GetCurrentFileId(e);
        UInt8 base = GetBaseSize(e);
        UInt8 max = GetMaxLength(e);
        if (id != 0 && id != 1 && id != 0xFF) failure = e;
        else if (max > 7 && max != 0xFF) failure = e;
        else if (base != 0xFF && max < base) failure = e;
        else if (GetFileType(e) != 0xFFFFFFFFu) {
            for (int i = 0; i < 2; ++i) {
                int f = FileInfoIndexOf(e, i);
                UInt8 top = GetTopBlock(f);
                UInt8 st = GetFileStatus(f);
                if ((top >= kFbsDataBlocks && top <= 254) || (top != 0xFF && st != FBS_READY && st != FBS_VALID && st != FBS_MOVE)) {
                    failure = e;
                }
            }
        }
    }
    UInt8 data = GetDataBlockNum();
    UInt8 free = GetFreeBlockNum();
    if ((data >= 79 && data <= 254) || (free >= 79 && free <= 254) || data < free) {
        log::Put(16, kFbsLogMain, 2065, 2, data, free);
        return 2;
    }
    if (failure >= 0) {
        log::Put(16, kFbsLogMain, 2065, 2, GetFileType(failure) & 0xFFFF, static_cast<UInt32>(failure));
        return 2;
    }
    return 0;
}

void DFCM::InitCtrlInfo() {
    std::memset(mp_record, 0xFF, kFbsRecordSize);
    for (int d = 0; d < kFbsDataBlocks; ++d) BlockEntry(d)[1] = 0;
}

void DFCM::ClearFileTables() { std::memset(mp_record + kOffsetFileTypes, 0xFF, kOffsetBlocks - kOffsetFileTypes); }

void DFCM::SetFileType(int entry, UInt32 type) {
    for (int i = 0; i < 4; ++i) TypeEntry(entry)[i] = static_cast<UInt8>(type >> (8 * i));
}

UInt32 DFCM::GetFileType(int entry) const {
    const UInt8* t = TypeEntry(entry);
    return static_cast<UInt32>(t[0]) | static_cast<UInt32>(t[1]) << 8 | static_cast<UInt32>(t[2]) << 16 |
           static_cast<UInt32>(t[3]) << 24;
}

void DFCM::ClearFileTypeEntry(int entry) { std::memset(TypeEntry(entry), 0xFF, 8); }

int DFCM::FindFileTypeIndexFromFileType(UInt32 type, int* entry) const {
    for (int e = 0; e < kFbsFileTypes; ++e) {
        if (GetFileType(e) == type) {
            *entry = e;
            return FBS_OK;
        }
    }
    return FBS_NOT_FOUND_FILETYPE;
}

int DFCM::FindFileInfoIndex(UInt32 type, UInt32 id, int* index) const {
    if (id > 1) return FBS_INVALID_FILEID;
    int e = 0;
    if (FindFileTypeIndexFromFileType(type, &e) != FBS_OK) return FBS_NOT_FOUND_FILETYPE;
    *index = FileInfoIndexOf(e, static_cast<int>(id));
    return FBS_OK;
}

void DFCM::SetFileStatus(int fileInfo, UInt8 status) {
    UInt8& b = InfoEntry(fileInfo)[1];
    b = static_cast<UInt8>((b & 0xF8) | (status & 0x07));
}

void DFCM::SetFileErrorCode(int fileInfo, UInt8 code) {
    UInt8& b = InfoEntry(fileInfo)[1];
    b = static_cast<UInt8>((b & 0x07) | ((code & 0x1F) << 3));
}

void DFCM::SetBlockStatus(int block, UInt8 state) {
    UInt8& b = BlockEntry(block)[1];
    b = static_cast<UInt8>((b & 0x3F) | ((state & 0x03) << 6));
}

void DFCM::SetBlockUseCount(int block, UInt8 count) {
    UInt8& b = BlockEntry(block)[1];
    b = static_cast<UInt8>((b & 0xC0) | (count & 0x3F));
}

int DFCM::AllocateFreeBlock(UInt8* block) {
    int n = GetDataBlockNum();
    if (n > kFbsDataBlocks) return FBS_CTRL_CRASHED;
    if (n == 0) return FBS_EMPTY_FREE_AREA;
    int chosen = -1;
    for (int d = 0; d < n; ++d) {
        if (GetBlockStatus(d) != kBlockFree) continue;
        if (chosen < 0 || GetBlockUseCount(d) < GetBlockUseCount(chosen)) chosen = d;
    }
    if (chosen < 0) return FBS_EMPTY_FREE_AREA;
    bool saturated = true;
    for (int d = 0; d < n; ++d) {
        if (GetBlockUseCount(d) != 63 && GetBlockStatus(d) != kBlockBad) {
            saturated = false;
            break;
        }
    }
    if (saturated) {
        for (int d = 0; d < n; ++d) {
            if (GetBlockStatus(d) != kBlockBad) SetBlockUseCount(d, 0);
        }
    } else if (GetBlockUseCount(chosen) == 63) {
        for (int d = 0; d < n; ++d) {
            if (GetBlockStatus(d) != kBlockBad && GetBlockUseCount(d) > 1) SetBlockUseCount(d, static_cast<UInt8>(GetBlockUseCount(d) - 1));
        }
    }
    SetBlockStatus(chosen, kBlockUsed);
    SetBlockUseCount(chosen, static_cast<UInt8>(GetBlockUseCount(chosen) + 1));
    *block = static_cast<UInt8>(chosen);
    return FBS_OK;
}

int DFCM::GetFileConstBlockList(int fileInfo, UInt8* list) const {
    std::memset(list, 0xFF, 8);
    list[0] = 0;
    UInt8 b = GetTopBlock(fileInfo);
    if (b == 0xFF) return FBS_OK;
    int count = 0;
    while (b != 0xFF) {
        // A link outside the data area or a chain longer than a file may be: a broken record.
        if (b >= kFbsDataBlocks || count == kFbsChainMax) {
            std::memset(list, 0xFF, 8);
            list[0] = 0;
            return FBS_CTRL_CRASHED;
        }
        list[1 + count] = b;
        ++count;
        b = GetNextBlock(b);
    }
    list[0] = static_cast<UInt8>(count);
    return FBS_OK;
}

int DFCM::AllocateFileInfo(UInt32 type, int* fileInfo, int* fileId) {
    if (type == 0 || type == 0xFFFFFFFFu) return FBS_INVALID_FILETYPE;
    int entry = -1;
    int firstFree = -1;
    for (int e = 0; e < kFbsFileTypes; ++e) {
        UInt32 t = GetFileType(e);
        if (t == type) {
            entry = e;
            break;
        }
        if (t == 0xFFFFFFFFu && firstFree < 0) firstFree = e;
    }
    int id = 0;
    if (entry >= 0) {
        UInt8 current = GetCurrentFileId(entry);
        id = current == 0 ? 1 : 0;
        if (GetTopBlock(FileInfoIndexOf(entry, id)) != 0xFF) return FBS_NO_FREE_ID;
    } else {
        if (firstFree < 0) return FBS_NO_FREE_FILETYPE;
        entry = firstFree;
        ClearFileTypeEntry(entry);
        SetFileType(entry, type);
        SetCurrentFileId(entry, 0);
    }
    UInt8 block = 0xFF;
    int rc = AllocateFreeBlock(&block);
    if (rc == FBS_EMPTY_FREE_AREA) {
        DFB::WaitErase(mp_record, 1);
        rc = AllocateFreeBlock(&block);
    }
    if (rc != FBS_OK) return rc;
    int f = FileInfoIndexOf(entry, id);
    SetCurrentFileId(entry, static_cast<UInt8>(id));
    SetTopBlock(f, block);
    SetNextBlock(block, 0xFF);
    InfoEntry(f)[1] = FBS_READY;
    *fileInfo = f;
    *fileId = id;
    return FBS_OK;
}

void DFCM::ReleaseFileInfo(int fileInfo) {
    int entry = FileTypeIndexOf(fileInfo);
    int id = FileIdOf(fileInfo);
    int other = fileInfo ^ 1;
    if (GetCurrentFileId(entry) == id && GetTopBlock(other) != 0xFF) SetCurrentFileId(entry, static_cast<UInt8>(id ^ 1));
    InfoEntry(fileInfo)[0] = 0xFF;
    InfoEntry(fileInfo)[1] = 0xFF;
    if (GetTopBlock(other) == 0xFF) {
        ClearFileTypeEntry(entry);
        InfoEntry(other)[0] = 0xFF;
        InfoEntry(other)[1] = 0xFF;
    }
}

void DFCM::SetReserveArea(const UInt8* source) { std::memcpy(mp_record + kOffsetReserve, source, kFbsReserveSize); }
void DFCM::GetReserveArea(UInt8* destination) const { std::memcpy(destination, mp_record + kOffsetReserve, kFbsReserveSize); }
