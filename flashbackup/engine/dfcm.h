// The control-information record: one 512-byte sector that holds every sector file of
// the partition (file types, the two file IDs of each, their statuses and block chains),
// the state and use count of every data block and a reserve area of the layer above.
// Multi-byte fields are little-endian. A DFCM is a view of one record buffer.
//
//   0   2    marker, 0x0000 in a written record
//   2   1    data block count          3  1  free block count
//   4   128  16 file-type entries {type u32, current ID, base size, maximum length, -}
//   132 64   32 file-info entries {first block, status bits 0-2 | error code bits 3-7}
//   196 156  78 block entries {next block, use count bits 0-5 | state bits 6-7}
//   352 156  reserve area
//   508 4    checksum: low 24 bits the byte sum of bytes 0-507, high 8 bits their XOR
#pragma once

#include "flashbackup/engine/fbs.h"
#include "mpr/utils/mpr_types.h"

enum DfcmBlockState : UInt8 { kBlockFree = 0, kBlockUsed = 1, kBlockEraseWait = 2, kBlockBad = 3 };

class DFCM {
public:
    static constexpr int kOffsetFileTypes = 4;
    static constexpr int kOffsetFileInfos = 132;
    static constexpr int kOffsetBlocks = 196;
    static constexpr int kOffsetReserve = 352;
    static constexpr int kOffsetChecksum = 508;

    static void SetGeometry(Int32 allBlocks, Int32 dataBlocks, Int32 blockSize, Int32 sectorSize, Int32 pageSize,
                            Int32 sectorsPerBlock);

    DFCM() = default;
    explicit DFCM(UInt8* record) : mp_record(record) {}
    void Attach(UInt8* record) { mp_record = record; }
    UInt8* Record() const { return mp_record; }

    UInt32 CalcCheckSum() const;
    void SetCheckSum();
    bool IsBlank() const;
    int IsCorrect() const;  // 0 valid, 1 blank, 2 corrupt
    void InitCtrlInfo();
    void ClearFileTables();

    void SetDataBlockNum(UInt8 n) { mp_record[2] = n; }
    UInt8 GetDataBlockNum() const { return mp_record[2]; }
    void SetFreeBlockNum(UInt8 n) { mp_record[3] = n; }
    UInt8 GetFreeBlockNum() const { return mp_record[3]; }

    void SetFileType(int entry, UInt32 type);
    UInt32 GetFileType(int entry) const;
    void ClearFileTypeEntry(int entry);
    void SetCurrentFileId(int entry, UInt8 id) { TypeEntry(entry)[4] = id; }
    UInt8 GetCurrentFileId(int entry) const { return TypeEntry(entry)[4]; }
    void SetBaseSize(int entry, UInt8 blocks) { TypeEntry(entry)[5] = blocks; }
    UInt8 GetBaseSize(int entry) const { return TypeEntry(entry)[5]; }
    void SetMaxLength(int entry, UInt8 blocks) { TypeEntry(entry)[6] = blocks; }
    UInt8 GetMaxLength(int entry) const { return TypeEntry(entry)[6]; }

    int FindFileTypeIndexFromFileType(UInt32 type, int* entry) const;
    int FindFileInfoIndex(UInt32 type, UInt32 id, int* index) const;
    static int FileTypeIndexOf(int fileInfo) { return fileInfo / 2; }
    static int FileIdOf(int fileInfo) { return fileInfo % 2; }
    static int FileInfoIndexOf(int entry, int id) { return entry * 2 + id; }

    void SetTopBlock(int fileInfo, UInt8 block) { InfoEntry(fileInfo)[0] = block; }
    UInt8 GetTopBlock(int fileInfo) const { return InfoEntry(fileInfo)[0]; }
    void SetFileStatus(int fileInfo, UInt8 status);
    UInt8 GetFileStatus(int fileInfo) const { return InfoEntry(fileInfo)[1] & 0x07; }
    void SetFileErrorCode(int fileInfo, UInt8 code);
    UInt8 GetFileErrorCode(int fileInfo) const { return static_cast<UInt8>(InfoEntry(fileInfo)[1] >> 3); }
    UInt8 GetPairFileStatus(int fileInfo) const { return GetFileStatus(fileInfo ^ 1); }

    void SetNextBlock(int block, UInt8 next) { BlockEntry(block)[0] = next; }
    UInt8 GetNextBlock(int block) const { return BlockEntry(block)[0]; }
    void SetBlockStatus(int block, UInt8 state);
    UInt8 GetBlockStatus(int block) const { return static_cast<UInt8>(BlockEntry(block)[1] >> 6); }
    void SetBlockUseCount(int block, UInt8 count);
    UInt8 GetBlockUseCount(int block) const { return BlockEntry(block)[1] & 0x3F; }

    int AllocateFreeBlock(UInt8* block);
    // list = {count, block 1 .. block 7}, unused places 0xFF.
    int GetFileConstBlockList(int fileInfo, UInt8* list) const;
    int AllocateFileInfo(UInt32 type, int* fileInfo, int* fileId);
    void ReleaseFileInfo(int fileInfo);

    void SetReserveArea(const UInt8* source);
    void GetReserveArea(UInt8* destination) const;

    static Int32 m_allBlockNum;
    static Int32 m_dataBufferBlockNum;
    static Int32 m_blockSize;
    static Int32 m_sectorSize;
    static Int32 m_pageSize;
    static Int32 m_sectorCountInBlock;

private:
    UInt8* TypeEntry(int entry) const { return mp_record + kOffsetFileTypes + 8 * entry; }
    UInt8* InfoEntry(int fileInfo) const { return mp_record + kOffsetFileInfos + 2 * fileInfo; }
    UInt8* BlockEntry(int block) const { return mp_record + kOffsetBlocks + 2 * block; }

    UInt8* mp_record = nullptr;
};
