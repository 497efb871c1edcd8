/*
 * Keeps an append-only byte stream in one flash file, one record per sector: an eight-byte header,
 * the payload and a 16-bit checksum. Init opens or creates the file and settles the write
 * position; GetTotalDataSize then walks back from the last sector to the newest finished write and
 * loads the size and record counter that reads and appends build on. WriteData splits its input
 * into records and appends them, MovingWriteData writes the whole stream anew through a
 * relocation, and ReadData finds bytes by their distance from the stream's end. The methods share
 * the record buffers, the counters and a bitmap of sectors to skip, so calls must not overlap.
 * Once Fatal has latched a fatal result, ReadData, WriteData and MovingWriteData are refused until
 * ClearData has recreated the file.
 */
#include "flashbackup/flashinfo/cs_flash_data_acsr.h"

#include <cstdio>
#include <cstring>

#include "flashbackup/flashinfo/cs_flash_mon.h"
#include "flashbackup/flashinfo/cs_print.h"
#include "flashbackup/flashinfo/cs_result.h"
#include "platform/bytes/byte_order.h"

using csflash::kLvError;
using csflash::kLvLife;
using csflash::kLvValues;
using csflash::trace;

namespace {

constexpr int32_t kModule = 5;
constexpr uint8_t kRecordId = 2;
// FileOpenProc takes 16 as "no such file yet" and SetWritePointProc takes 17 as "step over this
// sector". Both call FlashLib directly, because map_fbs would fold these numbers into an INT_ERCD
// code.
constexpr uint32_t kFbsInvalidName = 16;
constexpr uint32_t kFbsUncertainWritePoint = 17;
constexpr uint16_t kStateReady = 2, kStateValid = 3, kStateMove = 4;

// The sector store's results that a caller may retry, per rule; 0 stays 0, every other
// value (the store's -1 while switched off included) makes the file unusable.
enum Rule { kRuleA, kRuleB, kRuleC, kRuleD };

// The same store result can be retryable for one operation and fatal for another: 6 gives
// INT_ERCD_INTERNAL under kRuleB but INT_ERCD_FATAL under kRuleA. The choice reaches beyond the
// single call, since a fatal code handed to Fatal blocks the object until ClearData.
uint32_t map_fbs(uint32_t fbs, Rule rule) {
    if (fbs == 0) return INT_ERCD_OK;
    switch (rule) {
    case kRuleA:
        if (fbs == 9) return INT_ERCD_INTERNAL;
        break;
    case kRuleB:
        if (fbs == 6 || fbs == 9) return INT_ERCD_INTERNAL;
        break;
    case kRuleC:
        if (fbs == 6 || fbs == 9 || fbs == 11 || fbs == 17) return INT_ERCD_INTERNAL;
        break;
    case kRuleD:
        if (fbs == 9 || fbs == 10) return INT_ERCD_INTERNAL;
        break;
    }
    return INT_ERCD_FATAL;
}

// Calls the sector store, reports entry and failure to the error-point hook, maps.
uint32_t fbs_call(int32_t point, int32_t opNumber, Rule rule, uint32_t fbs) {
    // The store operation ran while the arguments were evaluated, so fbs is already its result and
    // both hook calls come after it. A failure is reported at the common point 331, with opNumber
    // as the detail; DeleteSector and WaitDeleteSector share number 4.
    CS_FlashMon::ErrorPoint(point, kModule, 6, 0);
    if (fbs != 0) {
        trace(kLvValues, false, " fbserr  = %ld\n", static_cast<long>(static_cast<int32_t>(fbs)));
        CS_FlashMon::ErrorPoint(331, kModule, 0, opNumber, static_cast<int32_t>(fbs));
    }
    return map_fbs(fbs, rule);
}

// Only reports; the code is neither changed nor latched. The place number identifies the failing
// step and is grouped by method, for example 200 to 203 in GetTotalDataSize.
void high_fail(uint32_t code, int32_t place) { CS_FlashMon::ErrorPoint(313, kModule, 3, static_cast<int32_t>(code), place); }

// Erased flash reads as 0xFF, so true means that nothing recognisable was programmed into the
// range. An empty range counts as erased.
bool all_ff(const uint8_t* p, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        if (p[i] != 0xFF) return false;
    }
    return true;
}

}  // namespace

// Touches no flash. With m_WritePointSts at 0, reads and writes are refused until Init or
// ClearData has succeeded.
CS_FlashDataAcsr::CS_FlashDataAcsr()
    : m_FileHandle(0), m_recordBuffer{}, m_TotalSize(0), m_LastSectorNum(0), m_TotalSizeSectorNum(0),
      m_SectorCountNum(0), m_DestSector{}, m_fatalStatus(0), m_searchBuffer{}, m_WritePointSts(0), m_readBuffer{},
      m_fileType(0), m_rewriteNeeded(0) {
    trace(kLvLife, false, "[CS_FLSH] CS_FlashDataAcsr::CS_FlashDataAcsr\n");
}

CS_FlashDataAcsr::~CS_FlashDataAcsr() {
    trace(kLvLife, false, "[CS_FLSH] CS_FlashDataAcsr::~CS_FlashDataAcsr\n");
    // The handle is 0 if nothing was opened or ClearData has already closed the file, which
    // prevents a second close. A failure can only be reported here, as a destructor has no result
    // to return.
    if (m_FileHandle != 0) {
        uint32_t rc = CloseSector(m_FileHandle);
        if (rc != 0) {
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ClearData CloseSector Error = %s\n", IntErCdToStr(rc));
            high_fail(rc, 103);
        }
    }
}

// Passes every code through unchanged, so callers can write "return Fatal(rc)" for success and
// retryable errors too; INT_ERCD_FATAL alone sets the latch.
uint32_t CS_FlashDataAcsr::Fatal(uint32_t code) {
    if (code == INT_ERCD_FATAL) m_fatalStatus = INT_ERCD_FATAL;
    return code;
}

// ---- sector-file operations --------------------------------------------------------------

uint32_t CS_FlashDataAcsr::CreateSector(uint32_t fileType, uint32_t* handle, uint16_t* fileId) {
    if (handle == nullptr || fileId == nullptr) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::CreateSector Paramater Addr Error = %s\n",
              IntErCdToStr(INT_ERCD_INVALID_PARAM));
        return INT_ERCD_INVALID_PARAM;
    }
    uint32_t rc = fbs_call(315, 1, kRuleA, FlashLib::CreateSectorU16(fileType, FBS_FIX, handle, fileId));
    // The handle is taken over whenever the store delivered one, even together with an error, so
    // that the destructor can still close it. For this test to mean anything *handle has to be 0
    // before the call.
    if (*handle != 0) {
        m_FileHandle = *handle;
        trace(kLvValues, false, "  m_FileHandle = %ld\n", static_cast<long>(m_FileHandle));
    }
    return rc;
}

uint32_t CS_FlashDataAcsr::OpenSector(uint32_t fileType, uint32_t* handle) {
    if (handle == nullptr) return INT_ERCD_INVALID_PARAM;
    uint32_t rc = fbs_call(316, 2, kRuleA, FlashLib::OpenSector(fileType, FBS_FIX, handle));
    if (*handle != 0) m_FileHandle = *handle;
    return rc;
}

uint32_t CS_FlashDataAcsr::CloseSector(uint32_t handle) { return fbs_call(317, 3, kRuleA, FlashLib::CloseSector(handle)); }
uint32_t CS_FlashDataAcsr::DeleteSector(uint32_t fileType) {
    return fbs_call(318, 4, kRuleA, FlashLib::DeleteSector(fileType));
}
uint32_t CS_FlashDataAcsr::WaitDeleteSector() { return fbs_call(319, 4, kRuleA, FlashLib::WaitDeleteSector()); }

uint32_t CS_FlashDataAcsr::ReadSector(uint32_t handle, uint32_t size, void* buffer, uint32_t* sizeRead) {
    if (buffer == nullptr || sizeRead == nullptr) return INT_ERCD_INVALID_PARAM;
    // Reading has a rule of its own: result 10 as well as 9 leaves the file usable, while every
    // other rule treats 10 as fatal.
    return fbs_call(329, 15, kRuleD, FlashLib::ReadSector(handle, size, buffer, sizeRead));
}

uint32_t CS_FlashDataAcsr::ChangeSeekPoint(uint32_t handle, uint32_t origin, int32_t offset) {
    uint32_t fbs = FlashLib::ChangeSeekPoint(handle, origin, offset);
    trace(kLvValues, false, " fbserr = %ld origin = %ld offset = %ld\n", static_cast<long>(fbs),
          static_cast<long>(origin), static_cast<long>(offset));
    return fbs_call(328, 14, kRuleA, fbs);
}

uint32_t CS_FlashDataAcsr::SetWritePoint(uint32_t handle, uint32_t writePoint) {
    trace(kLvError, true, "          writePoint  = %ld\n", static_cast<long>(writePoint));
    return fbs_call(327, 13, kRuleA, FlashLib::SetWritePoint(handle, writePoint));
}

uint32_t CS_FlashDataAcsr::AddSectorData(uint32_t handle, uint32_t length, const void* data, uint32_t* out1,
                                         uint32_t* out2, uint8_t pack) {
    if (data == nullptr || out1 == nullptr || out2 == nullptr) return INT_ERCD_INVALID_PARAM;
    // Appending has the widest set of retryable results, 17 among them, so an append refused for
    // an uncertain write point does not latch the fatal state.
    return fbs_call(330, 16, kRuleC, FlashLib::AddSectorData(handle, length, data, out1, out2, pack));
}

uint32_t CS_FlashDataAcsr::ChangeSectorStatus(uint32_t handle, uint16_t* status) {
    if (status == nullptr) return INT_ERCD_INVALID_PARAM;
    return fbs_call(326, 12, kRuleB, FlashLib::ChangeSectorStatus(handle, status));
}
uint32_t CS_FlashDataAcsr::ChangeSectorToValid(uint32_t handle) {
    return fbs_call(323, 9, kRuleB, FlashLib::ChangeSectorToValid(handle));
}
uint32_t CS_FlashDataAcsr::ChangeSectorRelocateReady(uint32_t handle) {
    return fbs_call(324, 10, kRuleB, FlashLib::ChangeSectorRelocateReady(handle));
}
uint32_t CS_FlashDataAcsr::ChangeSectorRelocateComp(uint32_t handle) {
    return fbs_call(325, 11, kRuleB, FlashLib::ChangeSectorRelocateComp(handle));
}
uint32_t CS_FlashDataAcsr::GetSectorLength(uint32_t handle, uint32_t* length) {
    if (length == nullptr) return INT_ERCD_INVALID_PARAM;
    return fbs_call(322, 8, kRuleA, FlashLib::GetSectorLength(handle, length));
}
uint32_t CS_FlashDataAcsr::GetStatus(uint32_t handle, uint16_t* state) {
    if (state == nullptr) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::GetStatus Paramater Addr Error = %s\n",
              IntErCdToStr(INT_ERCD_INVALID_PARAM));
        return INT_ERCD_INVALID_PARAM;
    }
    return fbs_call(321, 7, kRuleA, FlashLib::GetStatus(handle, state));
}
uint32_t CS_FlashDataAcsr::GetSectorInfo(uint32_t handle, FlashSectorInfo* info) {
    if (info == nullptr) return INT_ERCD_INVALID_PARAM;
    return fbs_call(320, 6, kRuleA, FlashLib::GetSectorInfo(handle, info));
}

// ---- opening and recovery ----------------------------------------------------------------

uint32_t CS_FlashDataAcsr::FileOpenProc() {
    uint32_t handle = 0;
    uint32_t fbs = FlashLib::OpenSector(m_fileType, FBS_FIX, &handle);
    // A missing file is expected on first use, so 16 is passed on as 0 and the hook sees no
    // failure. The mapped result is dropped because the raw fbs decides below.
    fbs_call(316, 2, kRuleA, fbs == kFbsInvalidName ? 0 : fbs);
    if (fbs == 0) {
        // Stored before the wait, so that the destructor closes the file even if the wait fails
        // and Init gives up.
        m_FileHandle = handle;
        uint32_t rc = WaitDeleteSector();
        if (rc != 0) {
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::FileOpenProc WaitDeleteSector Error = %s\n",
                  IntErCdToStr(rc));
        }
        return rc;
    }
    if (fbs == kFbsInvalidName) {
        uint32_t rc = WaitDeleteSector();
        if (rc != 0) {
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::FileOpenProc WaitDeleteSector Error = %s\n",
                  IntErCdToStr(rc));
            return rc;
        }
        uint16_t id = 0;
        // CreateSector puts the handle into m_FileHandle itself. Its failure is raised to
        // INT_ERCD_FATAL even where map_fbs calls it retryable, so Init latches it.
        if (CreateSector(m_fileType, &handle, &id) != 0) {
            trace(kLvValues, false, " FileOpenProc CreateSector Error \n");
            return INT_ERCD_FATAL;
        }
        return INT_ERCD_OK;
    }
    trace(kLvValues, false, " FileOpenProc OpenSector Error \n");
    return INT_ERCD_FATAL;
}

uint32_t CS_FlashDataAcsr::Init(uint32_t fileType) {
    trace(kLvLife, false, "[CS_FLSH] CS_FlashDataAcsr::Init Start \n");
    // Checked before m_fileType is stored, because ClearData later deletes and recreates the file
    // of whatever type is held there.
    if (fileType < 128 || fileType > 130) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::Init Paramater FileType Error = %s\n",
              IntErCdToStr(INT_ERCD_INVALID_PARAM));
        return INT_ERCD_INVALID_PARAM;
    }
    m_fileType = fileType;
    uint32_t rc = FileOpenProc();
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::Init FileOpenProc Error = %s\n", IntErCdToStr(rc));
        return Fatal(rc);
    }
    uint16_t state = 0;
    rc = GetStatus(m_FileHandle, &state);
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::Init GetStatus Error \n");
        return Fatal(rc);
    }
    trace(kLvValues, false, "[CS_FLSH] CS_FlashDataAcsr::Init filestate = %d\n", state);
    m_rewriteNeeded = 0;
    if (state == kStateReady) {
        // A ready file only has to be made valid. No write position is searched for, just as
        // ClearData searches for none after creating a file.
        rc = ChangeSectorToValid(m_FileHandle);
    } else if (state == kStateValid) {
        rc = SetWritePointProc();
    } else if (state == kStateMove) {
        // The read-only previous version of a relocation that did not finish: nothing can
        // be appended to it, so the next append rewrites the stream first.
        trace(kLvValues, false, "[CS_FLSH] CS_FlashDataAcsr::Init filestate = MOVE\n");
        m_rewriteNeeded = 1;
    } else {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::Init Error = %s\n", IntErCdToStr(INT_ERCD_INTERNAL));
        // An unexpected state is not latched as fatal, but m_WritePointSts is not set either, so
        // on a fresh object reads and writes stay refused.
        return INT_ERCD_INTERNAL;
    }
    trace(kLvLife, false, "[CS_FLSH] CS_FlashDataAcsr::Init End \n");
    if (rc != 0) return Fatal(rc);
    // This is the gate that GetTotalDataSize, WritePreamble and ReadDataErrJudge test. It opens
    // for the move state too, although no position was determined there: the old stream can still
    // be read and then rewritten. The stream's size and counter are not loaded yet; that is left
    // to GetTotalDataSize.
    m_WritePointSts = 1;
    return INT_ERCD_OK;
}

// The write position: just after the last sector that holds anything. A sector that
// reads as erased but lies before a written one is no free sector (a program cut by a
// power loss reads so); and where the sector store refuses the position because the
// sector there does not read whole, the search steps over it.
uint32_t CS_FlashDataAcsr::SetWritePointProc() {
    // One seek to the start is enough, as the loop relies on each ReadSector continuing where the
    // previous one stopped.
    uint32_t rc = ChangeSeekPoint(m_FileHandle, 0, 0);
    if (rc != 0) {
        trace(kLvValues, false, " SetWritePointProc ChangeSeekPoint Error \n");
        return rc;
    }
    uint32_t end = 0;  // sectors up to the last written one
    for (uint32_t first = 0; first < kSectorCount; first += kSearchSectors) {
        uint32_t n = kSectorCount - first < kSearchSectors ? kSectorCount - first : kSearchSectors;
        uint32_t got = 0;
        // If a read delivers less than was asked for, the rest of the buffer then counts as erased
        // instead of showing sectors of the previous block.
        std::memset(m_searchBuffer, 0xFF, sizeof m_searchBuffer);
        rc = ReadSector(m_FileHandle, n * kSectorSize, m_searchBuffer, &got);
        if (rc != 0) {
            trace(kLvValues, false, " SetWritePointProc ReadSector Error \n");
            return rc;
        }
        for (uint32_t i = 0; i < n; ++i) {
            // Each later written sector overwrites end, so gaps before it are never reused: with
            // sectors 0, 1 and 4 written, end becomes 5 although 2 and 3 read as erased. It stays
            // 0 for a file with nothing in it.
            if (!all_ff(m_searchBuffer + i * kSectorSize, kSectorSize)) end = first + i + 1;
        }
    }
    if (end == kSectorCount) trace(kLvValues, false, " SetWritePointProc GetWritePointSearchProc LastSector \n");
    for (uint32_t point = end;; ++point) {
        trace(kLvError, true, "          writePoint  = %ld\n", static_cast<long>(point * kSectorSize));
        uint32_t fbs = FlashLib::SetWritePoint(m_FileHandle, point * kSectorSize);
        // Result 17 moves the search one whole sector further, for example from 5 to 6. The bound
        // ends the loop: at kSectorCount no sector is left to step over, so the result is final,
        // and kRuleA maps 17 to fatal.
        if (fbs == kFbsUncertainWritePoint && point < kSectorCount) {
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::SetWritePointProc sector %ld does not read, stepped over\n",
                  static_cast<long>(point));
            continue;
        }
        rc = fbs_call(327, 13, kRuleA, fbs);
        if (rc != 0) trace(kLvValues, false, " SetWritePointProc SetWritePoint Error \n");
        return rc;
    }
}

// Describes whichever record was loaded into m_readBuffer last, so it has to be called before the
// next sector is read. The top bit is the continuation mark and not part of the length: 0x8064
// means 100 bytes.
uint32_t CS_FlashDataAcsr::PayloadLength() const { return ByteOrder_ReadBE16(m_readBuffer + 6) & 0x7FFFu; }

uint32_t CS_FlashDataAcsr::DataCheckSumJudge(uint32_t size) {
    uint32_t n = PayloadLength();
    // Has to come before the checksum, because a damaged length field would send the sum beyond
    // the data that was read. The 10 covers eight header bytes and two checksum bytes, so a size
    // of 100 admits at most 90 bytes of payload.
    if (size < n + 10) {
        trace(kLvError, true,
              "[CS_FLSH] CS_FlashDataAcsr::DataCheckSumJudge Paramater DataSize Error size = %ld DataSize = %ld\n",
              static_cast<long>(size), static_cast<long>(n));
        high_fail(INT_ERCD_DATA_BROKEN, 1000);
        return INT_ERCD_DATA_BROKEN;
    }
    uint16_t sum = 0;
    CheckSumCalc(n + kHeaderSize, m_readBuffer, &sum);
    uint16_t stored = ByteOrder_ReadBE16(m_readBuffer + kHeaderSize + n);
    // A matching sum alone is not enough: a sector full of zeros adds up to 0 and also stores 0,
    // and is turned away by its id and its length. An erased sector is broken as well, since its
    // first byte is 0xFF and not the record id.
    if (sum != stored || m_readBuffer[0] != kRecordId || n == 0) {
        trace(kLvError, true, "[CS_FLSH] checksum error checksum = %d    checksum_org = %d \n", sum, stored);
        high_fail(INT_ERCD_DATA_BROKEN, 1001);
        return INT_ERCD_DATA_BROKEN;
    }
    return INT_ERCD_OK;
}

// Takes a zero-based sector number, while the loops in GetTotalDataSize and ReadData count from 1
// and pass n - 1. On success the record stays in m_readBuffer for PayloadLength and the header
// checks.
uint32_t CS_FlashDataAcsr::SeekReadsectorCheckSum(uint32_t sector) {
    uint32_t rc = ChangeSeekPoint(m_FileHandle, 0, static_cast<int32_t>(sector * kSectorSize));
    if (rc != 0) return rc;
    uint32_t got = 0;
    // Without this, a short read could leave part of the previous record in place and have it
    // judged as this sector's content.
    std::memset(m_readBuffer, 0xFF, sizeof m_readBuffer);
    rc = ReadSector(m_FileHandle, kSectorSize, m_readBuffer, &got);
    if (rc != 0) return rc;
    return DataCheckSumJudge(kSectorSize);
}

uint32_t CS_FlashDataAcsr::SeekReadsector(uint32_t origin, uint32_t offset, uint32_t size, void* buffer,
                                          uint32_t* sizeRead) {
    if (buffer == nullptr || sizeRead == nullptr) return INT_ERCD_INVALID_PARAM;
    uint32_t rc = ChangeSeekPoint(m_FileHandle, origin, static_cast<int32_t>(offset));
    if (rc != 0) return rc;
    return ReadSector(m_FileHandle, size, buffer, sizeRead);
}

uint32_t CS_FlashDataAcsr::SeekReadsectorCheckSum(uint32_t origin, uint32_t offset, uint32_t size, void* buffer,
                                                  uint32_t* sizeRead) {
    uint32_t rc = SeekReadsector(origin, offset, size, buffer, sizeRead);
    if (rc != 0) return rc;
    // The first record of the caller's data is judged in m_readBuffer, because DataCheckSumJudge
    // and PayloadLength look nowhere else; whatever record was loaded there is lost. The cap keeps
    // the copy to one sector when more was read.
    uint32_t n = *sizeRead < kSectorSize ? *sizeRead : kSectorSize;
    std::memset(m_readBuffer, 0xFF, sizeof m_readBuffer);
    std::memcpy(m_readBuffer, buffer, n);
    return DataCheckSumJudge(n);
}

void CS_FlashDataAcsr::ClearDestSector() { std::memset(m_DestSector, 0, sizeof m_DestSector); }
// One bit for each zero-based sector, 768 bits in 24 words: sector 70 is bit 6 of word 2. A number
// beyond the map reads as not skipped and DestSectorSet ignores it, so neither reaches outside the
// array.
bool CS_FlashDataAcsr::DestSectorJudge(uint32_t sector) const {
    return sector < 768 && (m_DestSector[sector / 32] >> (sector % 32) & 1u) != 0;
}
void CS_FlashDataAcsr::DestSectorSet(uint32_t sector) {
    if (sector < 768) m_DestSector[sector / 32] |= 1u << (sector % 32);
}

// Recovers the stream's end from flash alone. Each record carries the running total and the
// counter as they stood when it was written, so one intact record that closes a write restores
// both. It has to run after Init and before reading or appending, because Init leaves m_TotalSize
// at its old value and appended records would otherwise carry wrong totals.
uint32_t CS_FlashDataAcsr::GetTotalDataSize(uint32_t* length) {
    if (length == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_fatalStatus == INT_ERCD_FATAL) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::GetTotalDataSize Flash_FATAL_Status Error = %s\n",
              IntErCdToStr(INT_ERCD_FATAL));
        return INT_ERCD_FATAL;
    }
    if (m_WritePointSts == 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::WriteData SetWritePoint Error = %s\n",
              IntErCdToStr(INT_ERCD_DATA_BROKEN));
        return INT_ERCD_DATA_BROKEN;
    }
    FlashSectorInfo info{};
    uint32_t rc = GetSectorInfo(m_FileHandle, &info);
    if (rc != 0) {
        high_fail(rc, 200);
        return Fatal(rc);
    }
    // An empty file is a normal result, not a broken one: the stream has length 0 and its counter
    // starts over.
    if (info.validDataSize == 0) {
        m_SectorCountNum = 0;
        m_TotalSize = 0;
        m_LastSectorNum = 0;
        m_TotalSizeSectorNum = 0;
        *length = 0;
        return INT_ERCD_OK;
    }
    m_LastSectorNum = info.validDataSize / kSectorSize;
    if (m_LastSectorNum > kSectorCount) m_LastSectorNum = kSectorCount;
    // Some data is present but less than one sector of it, so there is no complete record to look
    // at.
    if (m_LastSectorNum == 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::GetTotalDataSize i=0 Error = %s\n",
              IntErCdToStr(INT_ERCD_DATA_BROKEN));
        high_fail(INT_ERCD_DATA_BROKEN, 201);
        return INT_ERCD_DATA_BROKEN;
    }
    // The map is built anew by the walk below, since bits left from an earlier run would hide
    // intact sectors from ReadData. For example, with ten sectors, the tenth broken and the ninth
    // marked as continued, bits 9 and 8 are set and sector 8 becomes the end of the stream.
    ClearDestSector();
    for (uint32_t n = m_LastSectorNum; n >= 1; --n) {
        rc = SeekReadsectorCheckSum(n - 1);
        // Damage at the tail is what an interrupted write leaves, so the walk goes on to older
        // sectors. Any other error means that the read itself failed, and the search stops.
        if (rc == INT_ERCD_DATA_BROKEN) {
            DestSectorSet(n - 1);
            continue;
        }
        if (rc != 0) {
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::GetTotalDataSize DataCheckSumJudge Error = %s\n",
                  IntErCdToStr(rc));
            high_fail(rc, 202);
            return Fatal(rc);
        }
        // Only the last record of a write has the continuation bit clear. Finding it set first,
        // coming from the end, shows that the closing record is missing, and walking on drops the
        // whole write: if records 5 and 6 are continued and no 7 follows, the stream ends with 4.
        if ((ByteOrder_ReadBE16(m_readBuffer + 6) & 0x8000u) != 0) {
            DestSectorSet(n - 1);  // part of a write that did not finish
            continue;
        }
        // Up to this sector ReadData tolerates damage and skips it; above it, damage is an error.
        // m_LastSectorNum still counts the skipped tail, because those sectors are used up and
        // appends land behind them.
        m_TotalSizeSectorNum = n;
        uint32_t word = ByteOrder_ReadBE32(m_readBuffer + 2);
        // The word holds the counter in its top byte and the total in the other three: 0x05000123
        // is counter 5 with a total of 291 bytes.
        m_TotalSize = word & 0xFFFFFFu;
        m_SectorCountNum = static_cast<uint8_t>(word >> 24);
        // What was skipped after the end must not end up inside the stream.
        m_rewriteNeeded = (m_rewriteNeeded != 0 || n < m_LastSectorNum) ? 1 : 0;
        *length = m_TotalSize;
        return INT_ERCD_OK;
    }
    trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::GetTotalDataSize i=0 Error = %s\n",
          IntErCdToStr(INT_ERCD_DATA_BROKEN));
    high_fail(INT_ERCD_DATA_BROKEN, 203);
    return INT_ERCD_DATA_BROKEN;
}

uint32_t CS_FlashDataAcsr::GetFileMoveInfo(uint8_t* moveNeeded) {
    if (moveNeeded == nullptr) return INT_ERCD_INVALID_PARAM;
    *moveNeeded = 0;
    uint16_t state = 0;
    uint32_t rc = GetStatus(m_FileHandle, &state);
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::GetFileMoveInfo GetStatus Error \n");
        high_fail(rc, 600);
        return Fatal(rc);
    }
    // Free space does not matter in this state, since nothing can be appended to the file however
    // much of it is left.
    if (state == kStateMove) {
        *moveNeeded = 1;
        return INT_ERCD_OK;
    }
    FlashSectorInfo info{};
    rc = GetSectorInfo(m_FileHandle, &info);
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::GetFileMoveInfo GetSectorInfo Error = %s\n",
              IntErCdToStr(rc));
        high_fail(rc, 601);
        return Fatal(rc);
    }
    if (info.freeDataSize < kMoveThreshold) *moveNeeded = 1;
    return INT_ERCD_OK;
}

// The only way out of the latched fatal state, which is why m_fatalStatus is not tested on entry.
// The file's content is lost. Needs the m_fileType that Init stored.
uint32_t CS_FlashDataAcsr::ClearData() {
    trace(kLvLife, false, "[CS_FLSH] CS_FlashDataAcsr::ClearData Start \n");
    uint32_t rc = 0;
    if (m_FileHandle != 0) {
        rc = CloseSector(m_FileHandle);
        if (rc != 0) {
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ClearData CloseSector Error = %s\n", IntErCdToStr(rc));
            high_fail(rc, 100);
            return Fatal(rc);
        }
        // Cleared at once, so that a failure in a later step does not make the destructor close
        // the same handle again.
        m_FileHandle = 0;
    }
    rc = DeleteSector(m_fileType);
    if (rc == 0) {
        rc = WaitDeleteSector();
        if (rc != 0) {
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ClearData WaitDeleteSector Error = %s\n",
                  IntErCdToStr(rc));
            high_fail(rc, 101);
            return Fatal(rc);
        }
    } else {
        // A failed deletion is only traced; whether a new file can be made is left for
        // CreateSector below to decide.
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ClearData DeleteSector Error = %s\n", IntErCdToStr(rc));
    }
    uint32_t handle = 0;
    uint16_t id = 0;
    rc = CreateSector(m_fileType, &handle, &id);
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ClearData CreateSector Error = %s\n", IntErCdToStr(rc));
        high_fail(rc, 102);
        return Fatal(rc);
    }
    rc = ChangeSectorToValid(m_FileHandle);
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ClearData ChangeSectorToValid Error = %s\n",
              IntErCdToStr(rc));
        high_fail(rc, 103);
        return Fatal(rc);
    }
    // The bookkeeping is reset only after the new file has become valid, so a failure above leaves
    // the fatal latch standing. No write position is searched for in a new file.
    m_TotalSize = 0;
    m_SectorCountNum = 0;
    m_TotalSizeSectorNum = 0;
    m_LastSectorNum = 0;
    ClearDestSector();
    m_fatalStatus = 0;
    m_WritePointSts = 1;
    m_rewriteNeeded = 0;
    trace(kLvLife, false, "[CS_FLSH] CS_FlashDataAcsr::ClearData End \n");
    return INT_ERCD_OK;
}

// ---- writing -------------------------------------------------------------------------------

void CS_FlashDataAcsr::SetRecordHeader(uint32_t flag, uint32_t word, uint32_t length, bool cont) {
    // The layout is id, flag, four big-endian bytes of counter and total, then two bytes of length
    // with the continuation mark on top. A payload of 100 bytes is stored as 0x0064 in a closing
    // record and 0x8064 in a continued one.
    m_recordBuffer[0] = kRecordId;
    m_recordBuffer[1] = static_cast<uint8_t>(flag);
    ByteOrder_WriteBE32(m_recordBuffer + 2, word);
    ByteOrder_WriteBE16(m_recordBuffer + 6, (length & 0x7FFFu) | (cont ? 0x8000u : 0u));
}

uint32_t CS_FlashDataAcsr::WriteAllSet(uint32_t flag, uint32_t total, uint32_t length, const uint8_t* data, bool cont) {
    // The limit keeps header, payload and checksum within one sector's record; a larger length
    // would also overrun m_recordBuffer in the copy below.
    if (data == nullptr || length > kMaxPayload) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::WriteAllSet Paramater Addr Error\n");
        return INT_ERCD_INVALID_PARAM;
    }
    // total is the stream's size including this payload. It is masked to 24 bits so that it cannot
    // spill into the counter, which DataWriteProc has already advanced for this record.
    uint32_t word = (total & 0xFFFFFFu) | static_cast<uint32_t>(m_SectorCountNum) << 24;
    trace(kLvValues, false, "[CS_FLSH] CS_FlashDataAcsr::WriteAllSet  totalpayloadsize    =     %lx \n",
          static_cast<unsigned long>(word));
    SetRecordHeader(flag, word, length, cont);
    std::memcpy(m_recordBuffer + kHeaderSize, data, length);
    // CheckSumCalc adds to the value it is given, so the sum must start at 0. It covers the header
    // as well, and is stored directly behind the payload, where DataCheckSumJudge looks for it,
    // not at the sector's end.
    uint16_t sum = 0;
    CheckSumCalc(length + kHeaderSize, m_recordBuffer, &sum);
    ByteOrder_WriteBE16(m_recordBuffer + kHeaderSize + length, sum);
    return INT_ERCD_OK;
}

uint32_t CS_FlashDataAcsr::WriteDataSetFlashWrite(uint32_t flag, uint32_t total, uint32_t length,
                                                  const uint8_t* data, bool cont, bool moving) {
    uint32_t rc = WriteAllSet(flag, total, length, data, cont);
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::WriteDataSetFlashWrite WriteAllSet Error = %s\n",
              IntErCdToStr(rc));
        return rc;
    }
    uint32_t o1 = 0, o2 = 0;
    rc = AddSectorData(m_FileHandle, length + 10, m_recordBuffer, &o1, &o2, 0);
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::WriteDataSetFlashWrite AddSectorData Error = %s\n",
              IntErCdToStr(rc));
        return rc;
    }
    // Each appended record counts as one sector. During a relocation both values keep describing
    // the old stream, and MovingWriteData replaces them once the copy is complete.
    if (!moving) {
        m_TotalSize += length;
        m_LastSectorNum += 1;
    }
    return INT_ERCD_OK;
}

uint32_t CS_FlashDataAcsr::DataWriteProc(uint32_t length, const uint8_t* data, bool moving, uint32_t flag) {
    if (data == nullptr) return INT_ERCD_INVALID_PARAM;
    // Without this a record with no payload would be written, which DataCheckSumJudge treats as
    // broken.
    if (length == 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::WriteData Paramater length  = 0 \n");
        return INT_ERCD_OK;
    }
    // Remembered because WriteDataSetFlashWrite advances the totals record by record, while a
    // failed append has to leave the stream's size and counter as they were.
    const uint32_t startTotal = m_TotalSize;
    const uint32_t startSectors = m_LastSectorNum;
    const uint8_t startCount = m_SectorCountNum;
    // A relocation writes the stream from its first byte, so its running total starts at 0; an
    // append continues from the present size.
    uint32_t base = moving ? 0 : m_TotalSize;
    uint32_t rc = INT_ERCD_OK;
    if (length <= kMaxPayload) {
        ++m_SectorCountNum;
        rc = WriteDataSetFlashWrite(flag, base + length, length, data, false, moving);
    } else {
        // Counting from length - 1 keeps the last record between 1 and kMaxPayload bytes, never
        // empty. If kMaxPayload were 500, 1000 bytes would give q = 1 and last = 500, and 1001
        // bytes q = 2 and last = 1.
        uint32_t q = (length - 1) / kMaxPayload;
        uint32_t last = (length - 1) % kMaxPayload + 1;
        trace(kLvValues, false, "DataMaxSize    =     %d \n", static_cast<int>(kMaxPayload));
        trace(kLvValues, false, "WriteSectorCount    =     %ld \n", static_cast<long>(q + 1));
        trace(kLvValues, false, "lastlength    =     %ld \n", static_cast<long>(last));
        if (!moving) {
            FlashSectorInfo info{};
            rc = GetSectorInfo(m_FileHandle, &info);
            if (rc != 0) return rc;
            // Refuses the write before its first record, so that no abandoned records are left
            // behind and no counter has moved: three records with room for two are turned away
            // here. A relocation skips the test, as its data goes into a fresh copy.
            if (q + 1 > info.freeDataSize / kSectorSize) {
                trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::DataWriteProcReady us_FreeDataSize 0 Error = \n");
                return INT_ERCD_EMPTY_SECTOR;
            }
        }
        for (uint32_t i = 0; i < q && rc == 0; ++i) {
            ++m_SectorCountNum;
            base += kMaxPayload;
            // Every record except the last is marked as continued. If power fails in between, no
            // closing record exists and GetTotalDataSize discards the whole write.
            rc = WriteDataSetFlashWrite(flag, base, kMaxPayload, data + kMaxPayload * i, true, moving);
        }
        if (rc == 0) {
            ++m_SectorCountNum;
            rc = WriteDataSetFlashWrite(flag, base + last, last, data + kMaxPayload * q, false, moving);
        }
    }
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::DataWriteProc WriteDataSetFlashWrite Error = %s\n",
              IntErCdToStr(rc));
        if (!moving) {
            // The records already appended belong to no finished write: they are skipped
            // from now on, the stream keeps its old end (so the owner's offsets hold), and
            // the stream is rewritten before the next append.
            for (uint32_t s = startSectors; s < m_LastSectorNum; ++s) DestSectorSet(s);
            // m_LastSectorNum is deliberately not put back, because the abandoned records still
            // occupy their sectors. If the stream had 10 sectors and two of three records went
            // out, it stays at 12 and bits 10 and 11 are set.
            if (m_LastSectorNum != startSectors) m_rewriteNeeded = 1;
            m_TotalSize = startTotal;
            m_SectorCountNum = startCount;
        }
    }
    return rc;
}

// The checks WriteData and MovingWriteData share, with their own names in the error
// lines: arguments, the sticky fatal state, a known write position, the file's free space.
// *nothing is set for a write of no bytes, which succeeds at once.
uint32_t CS_FlashDataAcsr::WritePreamble(const char* name, int32_t place, uint32_t length, const void* data,
                                         FlashSectorInfo* info, bool* nothing) {
    *nothing = false;
    if (data == nullptr) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::%s Paramater Addr Error = %s\n", name,
              IntErCdToStr(INT_ERCD_INVALID_PARAM));
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_fatalStatus == INT_ERCD_FATAL) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::%s Flash_FATAL_Status Error = %s\n", name,
              IntErCdToStr(INT_ERCD_FATAL));
        return INT_ERCD_FATAL;
    }
    if (m_WritePointSts == 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::%s SetWritePoint Error = %s\n", name,
              IntErCdToStr(INT_ERCD_DATA_BROKEN));
        return INT_ERCD_DATA_BROKEN;
    }
    // Tested after the state checks, so even a write of no bytes reports a file that is fatal or
    // not yet initialised. info is not filled in this case, hence the separate flag.
    if (length == 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::%s Paramater length  = 0 \n", name);
        *nothing = true;
        return INT_ERCD_OK;
    }
    uint32_t rc = GetSectorInfo(m_FileHandle, info);
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::%s FlashGetSectorInfo Error = %s\n", name, IntErCdToStr(rc));
        high_fail(rc, place);
        return Fatal(rc);
    }
    return INT_ERCD_OK;
}

uint32_t CS_FlashDataAcsr::WriteData(uint32_t isTransactionEnd, uint32_t length, const void* data) {
    FlashSectorInfo info{};
    bool nothing = false;
    uint32_t rc = WritePreamble("WriteData", 400, length, data, &info, &nothing);
    if (rc != 0 || nothing) return rc;
    // Catches only a completely full file; whether a write of several records fits is checked in
    // DataWriteProc.
    if (info.freeDataSize == 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::WriteData us_FreeDataSize 0 Error = \n");
        high_fail(INT_ERCD_EMPTY_SECTOR, 401);
        return INT_ERCD_EMPTY_SECTOR;
    }
    rc = DataWriteProc(length, static_cast<const uint8_t*>(data), false, isTransactionEnd);
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::WriteData DataWriteProc Error = %s\n", IntErCdToStr(rc));
        high_fail(rc, 402);
    }
    return Fatal(rc);
}

// data has to be the complete stream, not an addition, since it replaces the old content. The
// steps must keep their order: relocation is announced, the records are written, and completion is
// declared only after the last one has gone out.
uint32_t CS_FlashDataAcsr::MovingWriteData(uint32_t isTransactionEnd, uint32_t length, const void* data) {
    FlashSectorInfo info{};
    bool nothing = false;
    uint32_t rc = WritePreamble("MovingWriteData", 500, length, data, &info, &nothing);
    if (rc != 0 || nothing) return rc;
    // A full file is no reason to refuse: the stream goes into a fresh copy, and refusing
    // would lose the journal exactly when it most needs moving.
    if (info.freeDataSize == 0) trace(kLvValues, false, "[CS_FLSH] CS_FlashDataAcsr::MovingWriteData us_FreeDataSize 0\n");
    // Refused before the relocation is announced, so a stream too long for one file leaves the
    // present file as it was. The limit is one full payload for each sector of the file.
    if (length > kFileSize / kSectorSize * kMaxPayload) return INT_ERCD_INVALID_PARAM;
    rc = ChangeSectorRelocateReady(m_FileHandle);
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::MovingWriteData ChangeSectorRelocateReady Error = %s\n",
              IntErCdToStr(rc));
        high_fail(rc, 502);
        return Fatal(rc);
    }
    // From here until the copy is complete the file is under relocation: a failure leaves
    // the stream to be rewritten again before anything is appended.
    m_rewriteNeeded = 1;
    rc = DataWriteProc(length, static_cast<const uint8_t*>(data), true, isTransactionEnd);
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::MovingWriteData DataWriteProc Error = %s\n",
              IntErCdToStr(rc));
        high_fail(rc, 503);
        return Fatal(rc);
    }
    rc = ChangeSectorRelocateComp(m_FileHandle);
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::MovingWriteData ChangeSectorRelocateComp Error = %s\n",
              IntErCdToStr(rc));
        high_fail(rc, 504);
        return Fatal(rc);
    }
    // The copy has no gaps, so the number of sectors is the length divided by kMaxPayload, rounded
    // up. With m_TotalSizeSectorNum at 0, ReadData tolerates no broken sector in it. The record
    // counter simply runs on from the old copy, as readers only need consecutive values.
    m_TotalSize = length;
    m_LastSectorNum = (length - 1) / kMaxPayload + 1;
    m_TotalSizeSectorNum = 0;
    ClearDestSector();
    m_rewriteNeeded = 0;
    return INT_ERCD_OK;
}

uint32_t CS_FlashDataAcsr::WriteDataContinue(uint32_t length, const void* data) {
    if (data == nullptr) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::WriteDataContinue Paramater Addr Error\n");
        return INT_ERCD_INVALID_PARAM;
    }
    // One call makes exactly one record, so a longer input is refused, and before m_TotalSize has
    // been changed.
    if (length == 0 || length > kMaxPayload) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::WriteDataContinue Paramater length Error\n");
        return INT_ERCD_INVALID_PARAM;
    }
    m_TotalSize += length;
    // Written with the continuation mark set, so GetTotalDataSize will not accept this record as
    // the end of the stream.
    uint32_t rc = WriteAllSet(0, m_TotalSize, length, static_cast<const uint8_t*>(data), true);
    if (rc != 0) return rc;
    uint32_t o1 = 0, o2 = 0;
    return AddSectorData(m_FileHandle, length + 10, m_recordBuffer, &o1, &o2, 0);
}

// ---- reading -------------------------------------------------------------------------------

uint32_t CS_FlashDataAcsr::ReadDataErrJudge(uint32_t offset, uint32_t size, const void* destination) {
    if (destination == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_fatalStatus == INT_ERCD_FATAL) return INT_ERCD_FATAL;
    if (m_WritePointSts == 0) return INT_ERCD_DATA_BROKEN;
    // offset is the distance from the stream's end back to the first byte wanted, so its largest
    // value, m_TotalSize, means the very beginning.
    if (offset > m_TotalSize) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ReadDataErrJudge Paramater offset Error = %s\n",
              IntErCdToStr(INT_ERCD_INVALID_PARAM));
        return INT_ERCD_INVALID_PARAM;
    }
    // A read starting offset bytes before the end has only that many bytes ahead of it: offset 10
    // with size 11 would run past the end.
    if (size > offset) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ReadDataErrJudge Paramater size > offset Error = %s\n",
              IntErCdToStr(INT_ERCD_INVALID_PARAM));
        return INT_ERCD_INVALID_PARAM;
    }
    return INT_ERCD_OK;
}

// Byte 2 is the top byte of the big-endian word at offset 2, which holds the record counter.
bool CS_FlashDataAcsr::DataCounterJudge(uint8_t expected) const { return m_readBuffer[2] == expected; }

// Reads 1-based sector `sector` into m_readBuffer: skipped (its bit set), broken (8706,
// with the sequence failure flagged), or intact.
uint32_t CS_FlashDataAcsr::ReadDataProc(uint32_t sector, uint8_t expected, bool* skipped, bool* sequenceError) {
    *skipped = false;
    *sequenceError = false;
    // A skipped sector is not read, so m_readBuffer still holds the previous record and the result
    // is INT_ERCD_OK. Callers must therefore look at *skipped before using the buffer.
    if (DestSectorJudge(sector - 1)) {
        *skipped = true;
        return INT_ERCD_OK;
    }
    uint32_t rc = SeekReadsectorCheckSum(sector - 1);
    if (rc != 0) {
        // A broken record is left for ReadData to weigh, as it may be tolerable there, and
        // DataCheckSumJudge has already reported it.
        if (rc != INT_ERCD_DATA_BROKEN) high_fail(rc, 1100);
        return rc;
    }
    // The record is intact but not the next one in sequence, which means that a record of the
    // stream is missing. *sequenceError sets this apart from mere damage, which may be skipped.
    if (!DataCounterJudge(expected)) {
        *sequenceError = true;
        return INT_ERCD_DATA_BROKEN;
    }
    return INT_ERCD_OK;
}

// Works in two passes: back from the last sector until the payloads add up to offset, then forward
// while copying. Example: payloads of 100, 50 and 30 bytes, offset 60, size 40. Going back covers
// 30, then 80, so the read starts 20 bytes into the second payload, takes its remaining 30 bytes
// and then 10 from the third.
uint32_t CS_FlashDataAcsr::ReadData(uint32_t offset, uint32_t size, void* destination) {
    uint32_t rc = ReadDataErrJudge(offset, size, destination);
    if (rc != 0) {
        high_fail(rc, 300);
        return rc;
    }
    if (size == 0) {
        trace(kLvValues, false, "[CS_FLSH] CS_FlashDataAcsr::ReadData Paramater size 0\n");
        return INT_ERCD_OK;
    }
    if (m_LastSectorNum == 0) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ReadData Not Hit Error = %s\n",
              IntErCdToStr(INT_ERCD_DATA_BROKEN));
        return INT_ERCD_DATA_BROKEN;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    // The counter expected at the newest record. It moves only on intact records, so a skipped
    // sector needs no number, and it wraps at eight bits: 0 is preceded by 255.
    uint8_t expected = m_SectorCountNum;
    uint32_t covered = 0;
    uint32_t n = m_LastSectorNum;
    for (;;) {
        bool skipped = false, seq = false;
        rc = ReadDataProc(n, expected, &skipped, &seq);
        if (skipped) {
            trace(kLvValues, false, "[CS_FLSH] CS_FlashDataAcsr::ReadData OffsetSearch BadSector\n");
        } else if (rc != 0 && rc != INT_ERCD_DATA_BROKEN) {
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ReadData OffsetSearch Error = %s\n", IntErCdToStr(rc));
            high_fail(rc, 301);
            return Fatal(rc);
        } else if (rc == INT_ERCD_DATA_BROKEN && (seq || n > m_TotalSizeSectorNum)) {
            // Either a record is missing or a sector beyond the recovered end went bad. Both would
            // leave a hole in the data, so the read fails instead of skipping.
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ReadData OffsetSearch BROKEN Error = %s\n",
                  IntErCdToStr(rc));
            high_fail(rc, 302);
            return rc;
        } else if (rc == INT_ERCD_DATA_BROKEN) {
            // This may be a leftover that never belonged to the stream, so it is marked and passed
            // over. The counter settles it at the next intact record: 5, broken, 4 is complete,
            // while 5, broken, 3 fails as a sequence error.
            DestSectorSet(n - 1);
        } else {
            covered += PayloadLength();
            // On leaving the loop m_readBuffer still holds sector n, which contains the first byte
            // wanted, and the copy below depends on that.
            if (covered >= offset) break;
            expected = static_cast<uint8_t>(expected - 1);
        }
        // Tested before the decrement because n is unsigned and sectors count from 1; reaching the
        // first one means the records hold fewer bytes than offset asks for.
        if (n == 1) {
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ReadData Not Hit Error = %s\n",
                  IntErCdToStr(INT_ERCD_DATA_BROKEN));
            high_fail(INT_ERCD_DATA_BROKEN, 303);
            return INT_ERCD_DATA_BROKEN;
        }
        --n;
    }
    uint32_t e = PayloadLength();
    // The bytes by which the walk overshot are those before the wanted position in this payload.
    // Since the newer records alone did not reach offset, start is less than e and at least one
    // byte is available.
    uint32_t start = covered - offset;
    uint32_t available = e - start;
    if (size <= available) {
        std::memcpy(out, m_readBuffer + kHeaderSize + start, size);
        return INT_ERCD_OK;
    }
    std::memcpy(out, m_readBuffer + kHeaderSize + start, available);
    uint32_t done = available;
    uint32_t remaining = size - available;
    expected = static_cast<uint8_t>(expected + 1);
    for (uint32_t m = n + 1;; ++m) {
        // The size check promised enough bytes up to the stream's end, so running out of sectors
        // means that the bookkeeping and the records disagree.
        if (m > m_LastSectorNum) {
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ReadData DataSet loop Error = %s\n",
                  IntErCdToStr(INT_ERCD_INTERNAL));
            high_fail(INT_ERCD_INTERNAL, 304);
            return INT_ERCD_INTERNAL;
        }
        bool skipped = false, seq = false;
        rc = ReadDataProc(m, expected, &skipped, &seq);
        if (skipped) {
            trace(kLvValues, false, "[CS_FLSH] CS_FlashDataAcsr::ReadData DataSet BadSector\n");
            continue;
        }
        // No damage is tolerated in this direction: the walk back has already marked the skippable
        // sectors, so one that turns out broken now was readable a moment ago.
        if (rc == INT_ERCD_DATA_BROKEN) {
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ReadData DataSet BROKEN Error = %s\n", IntErCdToStr(rc));
            high_fail(rc, 305);
            return rc;
        }
        if (rc != 0) {
            trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::ReadData DataSet Error = %s\n", IntErCdToStr(rc));
            high_fail(rc, 305);
            return Fatal(rc);
        }
        e = PayloadLength();
        // The last record needed may be used only in part. Otherwise the whole payload is taken
        // and the next record must carry the following counter value.
        if (e >= remaining) {
            std::memcpy(out + done, m_readBuffer + kHeaderSize, remaining);
            return INT_ERCD_OK;
        }
        std::memcpy(out + done, m_readBuffer + kHeaderSize, e);
        done += e;
        remaining -= e;
        expected = static_cast<uint8_t>(expected + 1);
    }
}

// ---- diagnostics -----------------------------------------------------------------------------

uint32_t CS_FlashDataAcsr::GetReadAllData(const uint8_t* record, uint32_t length, uint8_t* markId,
                                          bool* transactionEnd, uint8_t* cnt, uint32_t* putAllDataSize,
                                          uint16_t* putDataSize, uint8_t* continueFlag) {
    if (record == nullptr || markId == nullptr || transactionEnd == nullptr || cnt == nullptr ||
        putAllDataSize == nullptr || putDataSize == nullptr || continueFlag == nullptr) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::GetReadAllData Paramater Addr Error\n");
        return INT_ERCD_INVALID_PARAM;
    }
    // Eight bytes are needed for the header, and only the header is decoded: neither the payload's
    // presence nor the checksum is verified. No member state is used, so any record in memory can
    // be passed.
    if (length <= 7) {
        trace(kLvError, true, "[CS_FLSH] CS_FlashDataAcsr::GetReadAllData Paramater size Error\n");
        return INT_ERCD_INVALID_PARAM;
    }
    *markId = record[0];
    *transactionEnd = record[1] != 0;
    *cnt = record[2];
    *putAllDataSize = ByteOrder_ReadBE32(record + 2) & 0xFFFFFFu;
    *putDataSize = static_cast<uint16_t>(ByteOrder_ReadBE16(record + 6) & 0x7FFFu);
    *continueFlag = (ByteOrder_ReadBE16(record + 6) & 0x8000u) != 0 ? 1 : 0;
    return INT_ERCD_OK;
}

// Adds the bytes to the value already in *sum, so a sum can be built in pieces, but a fresh one
// has to start at 0. The result keeps the low 16 bits: 300 bytes of 0xFF add up to 76500 and give
// 10964.
uint32_t CS_FlashDataAcsr::CheckSumCalc(uint32_t length, const uint8_t* data, uint16_t* sum) {
    if (data == nullptr || sum == nullptr) return INT_ERCD_INVALID_PARAM;
    uint32_t s = *sum;
    for (uint32_t i = 0; i < length; ++i) s += data[i];
    *sum = static_cast<uint16_t>(s);
    return INT_ERCD_OK;
}

void CS_FlashDataAcsr::PrintMemberInfo() {
    csflash::console("m_TotalSize = %ld\n", static_cast<long>(m_TotalSize));
    csflash::console("m_LastSectorNum = %ld\n", static_cast<long>(m_LastSectorNum));
    csflash::console("m_TotalSizeSectorNum = %ld\n", static_cast<long>(m_TotalSizeSectorNum));
    csflash::console("m_SectorCountNum = %d\n", m_SectorCountNum);
    csflash::console("m_FileHandle = %ld\n", static_cast<long>(m_FileHandle));
    FlashSectorInfo info{};
    // This asks the sector store, so printing can trigger the error-point hook, but the result
    // does not go through Fatal and leaves the object's state alone.
    GetSectorInfo(m_FileHandle, &info);
    csflash::console("us_ValidDataSize = %ld\n", static_cast<long>(info.validDataSize));
    // The 24 words are the whole skip map; bit b of word i stands for zero-based sector i * 32 +
    // b.
    for (long i = 0; i < 24; ++i) csflash::console("m_DestSector[%ld] = 0x%lx\n", i, static_cast<unsigned long>(m_DestSector[i]));
    csflash::console("m_WritePointSts = 0x%x\n", m_WritePointSts);
    csflash::console("m_fileType = 0x%x\n", static_cast<unsigned>(m_fileType & 0xFFFF));
}
