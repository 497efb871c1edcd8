// CS_FlashDataAcsr: one logical byte stream (a flash-info accessor's mark journal) kept
// in one sector file (types 128-130) of the flash sector store. Every write is cut into
// records of at most 502 payload bytes, one a sector, each with an 8-byte header
// {id 2, transaction-end flag, Cnt << 24 | running stream length, payload length with the
// continuation bit} and a 16-bit sum after its payload, all big-endian. At start the end of
// the stream is the newest record that closes a write; sectors of a write that did not
// finish, and sectors that do not check, are skipped through the skip map.
//
// Records skipped beyond the stream's end (a write cut by a power loss, a write that
// failed part way) would sit inside the stream once a later write follows them, where
// the next start could no longer tell them from stream data. So the store asks its owner
// to rewrite the retained stream (IsRewriteNeeded) before the next append.
//
// No lock of its own: the owner serialises every call.
#pragma once

#include <cstdint>

#include "flashbackup/store/flash_lib.h"

class CS_FlashDataAcsr {
public:
    static constexpr uint32_t kSectorSize = 512;
    static constexpr uint32_t kSectorCount = 756;
    static constexpr uint32_t kFileSize = kSectorSize * kSectorCount;  // 387,072
    static constexpr uint32_t kMaxPayload = 502;
    static constexpr uint32_t kHeaderSize = 8;
    static constexpr uint32_t kMoveThreshold = 35840;  // free bytes below which the file moves
    static constexpr uint32_t kSearchSectors = 50;

    CS_FlashDataAcsr();
    ~CS_FlashDataAcsr();
    CS_FlashDataAcsr(const CS_FlashDataAcsr&) = delete;
    CS_FlashDataAcsr& operator=(const CS_FlashDataAcsr&) = delete;

    uint32_t Init(uint32_t fileType);
    uint32_t GetTotalDataSize(uint32_t* length);
    uint32_t GetFileMoveInfo(uint8_t* moveNeeded);
    uint32_t ClearData();

    uint32_t WriteData(uint32_t isTransactionEnd, uint32_t length, const void* data);
    uint32_t MovingWriteData(uint32_t isTransactionEnd, uint32_t length, const void* data);
    uint32_t ReadData(uint32_t offset, uint32_t size, void* destination);
    uint32_t WriteDataContinue(uint32_t length, const void* data);

    // 1 when records lie skipped beyond the stream's end, or the file is the read-only
    // previous version of an unfinished relocation: the retained stream must be rewritten
    // (MovingWriteData) before anything is appended.
    uint8_t IsRewriteNeeded() const { return m_rewriteNeeded; }

    // Sector-file operations over the sector store (results mapped to INT_ERCD_*).
    uint32_t CreateSector(uint32_t fileType, uint32_t* handle, uint16_t* fileId);
    uint32_t OpenSector(uint32_t fileType, uint32_t* handle);
    uint32_t CloseSector(uint32_t handle);
    uint32_t DeleteSector(uint32_t fileType);
    uint32_t WaitDeleteSector();
    uint32_t ReadSector(uint32_t handle, uint32_t size, void* buffer, uint32_t* sizeRead);
    uint32_t ChangeSeekPoint(uint32_t handle, uint32_t origin, int32_t offset);
    uint32_t SetWritePoint(uint32_t handle, uint32_t writePoint);
    uint32_t AddSectorData(uint32_t handle, uint32_t length, const void* data, uint32_t* out1, uint32_t* out2,
                           uint8_t pack);
    uint32_t ChangeSectorStatus(uint32_t handle, uint16_t* status);
    uint32_t ChangeSectorToValid(uint32_t handle);
    uint32_t ChangeSectorRelocateReady(uint32_t handle);
    uint32_t ChangeSectorRelocateComp(uint32_t handle);
    uint32_t GetSectorLength(uint32_t handle, uint32_t* length);
    uint32_t GetStatus(uint32_t handle, uint16_t* state);
    uint32_t GetSectorInfo(uint32_t handle, FlashSectorInfo* info);

    // Diagnostics. Reads of size bytes at offset (from origin) of the open sector file; the
    // checked read also wants them to start with a good record (0x2202 otherwise).
    uint32_t SeekReadsector(uint32_t origin, uint32_t offset, uint32_t size, void* buffer, uint32_t* sizeRead);
    uint32_t SeekReadsectorCheckSum(uint32_t origin, uint32_t offset, uint32_t size, void* buffer,
                                    uint32_t* sizeRead);
    uint32_t GetReadAllData(const uint8_t* record, uint32_t length, uint8_t* markId, bool* transactionEnd,
                            uint8_t* cnt, uint32_t* putAllDataSize, uint16_t* putDataSize, uint8_t* continueFlag);
    static uint32_t CheckSumCalc(uint32_t length, const uint8_t* data, uint16_t* sum);
    void PrintMemberInfo();

    // What the store knows (for the owner's checks and the console).
    uint32_t TotalSize() const { return m_TotalSize; }
    uint32_t LastSectorNum() const { return m_LastSectorNum; }
    uint32_t TotalSizeSectorNum() const { return m_TotalSizeSectorNum; }
    uint8_t SectorCountNum() const { return m_SectorCountNum; }
    uint32_t FileHandle() const { return m_FileHandle; }
    bool IsSkipped(uint32_t sector) const { return DestSectorJudge(sector); }
    uint32_t FatalStatus() const { return m_fatalStatus; }
    // For tests of the wrapping count.
    void SetSectorCountNum(uint8_t n) { m_SectorCountNum = n; }

private:
    uint32_t FileOpenProc();
    uint32_t SetWritePointProc();
    uint32_t SeekReadsectorCheckSum(uint32_t sector);
    uint32_t DataCheckSumJudge(uint32_t size);
    uint32_t WritePreamble(const char* name, int32_t place, uint32_t length, const void* data, FlashSectorInfo* info,
                           bool* nothing);
    uint32_t DataWriteProc(uint32_t length, const uint8_t* data, bool moving, uint32_t flag);
    uint32_t WriteDataSetFlashWrite(uint32_t flag, uint32_t total, uint32_t length, const uint8_t* data,
                                    bool cont, bool moving);
    uint32_t WriteAllSet(uint32_t flag, uint32_t total, uint32_t length, const uint8_t* data, bool cont);
    void SetRecordHeader(uint32_t flag, uint32_t word, uint32_t length, bool cont);
    uint32_t ReadDataErrJudge(uint32_t offset, uint32_t size, const void* destination);
    uint32_t ReadDataProc(uint32_t sector, uint8_t expected, bool* skipped, bool* sequenceError);
    bool DataCounterJudge(uint8_t expected) const;
    bool DestSectorJudge(uint32_t sector) const;
    void DestSectorSet(uint32_t sector);
    void ClearDestSector();
    uint32_t Fatal(uint32_t code);
    uint32_t PayloadLength() const;

    uint32_t m_FileHandle;
    uint8_t m_recordBuffer[kSectorSize];
    uint32_t m_TotalSize;
    uint32_t m_LastSectorNum;
    uint32_t m_TotalSizeSectorNum;
    uint8_t m_SectorCountNum;
    uint32_t m_DestSector[24];
    uint32_t m_fatalStatus;
    uint8_t m_searchBuffer[kSearchSectors * kSectorSize];
    uint8_t m_WritePointSts;
    uint8_t m_readBuffer[kSectorSize];
    uint32_t m_fileType;
    uint8_t m_rewriteNeeded;
};
