// Appending to sector files, their write points, reads through the line or pack cache,
// the sector information and the reserve area.
#include <cstring>
#include <new>

#include "flashbackup/engine/dfa.h"
#include "flashbackup/engine/dfb.h"
#include "flashbackup/engine/dfb_mcmd.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/utils/mpr_log.h"

using Mcmd = DVDFlashBackup_Mcmd;

// Moves file data between callers and the data blocks, using the block chain and sector count in
// m_localFileInfo, which handles on one file share, and the seek and write points of each handle.
// An append within the last block writes no control record; one is committed when a block joins
// the chain or an error is stored, so an unknown length has to be set through SetWritePoint before
// appending. Reads pass through a line or pack cache chosen by SetReadBuffer, and code that
// programs flash has to invalidate it. Record changes are prepared in m_workInfo.
UInt8 DFB::m_checkBufferforSetWritePoint[kFbsRecordSize];
UInt8 DFB::m_readBuffer[kFbsRecordSize];
// Points at m_readBuffer until SetReadBuffer is given a larger buffer. That buffer stays the
// caller's property and is not freed through this pointer.
UInt8* DFB::mp_cacheBufferAdrs = DFB::m_readBuffer;
UInt32 DFB::m_cacheBufferSize = kFbsRecordSize;
UInt32 DFB::m_cacheBufferCountOnBlock = 0;
// 0 is the line cache in m_readBuffer, 1 the line cache in a supplied buffer, 2 the pack cache,
// which has room for a whole file.
int DFB::m_cacheType = 0;
Int32 DFB::m_prevReadBlock = -1;
Int32 DFB::m_prevReadCache = -1;
Int32 DFB::m_prevReadSector = -1;
// True while the line buffer holds just the first sector of m_prevReadBlock rather than a full
// line.
bool DFB::mb_firstReadFlag = false;
UInt8* DFB::mp_streamBufferAdrs = nullptr;
UInt32 DFB::m_streamBufferSize = 0;
// One byte for each pack of the stream buffer: the file info index whose data the pack holds, or
// 0xFF when it has to be read from flash.
UInt8* DFB::mp_prevFCReadPack = nullptr;
UInt32 DFB::m_prevFCReadPackSize = 0;
Int32 DFB::m_prevFCReadFileInfoIndex = -1;

namespace {

constexpr UInt32 kPackSize = 2048;

// Values are cut to 16 bits, which is why lengths are passed shifted right by 9: 131072 bytes are
// logged as 256.
void data_event(UInt32 sub, int rc, UInt32 a, UInt32 b = 0) {
    log::Put(rc == FBS_OK ? 2 : 16, kFbsLogMain, sub, static_cast<UInt32>(rc) & 0xFFFF, a & 0xFFFF, b & 0xFFFF);
}

// Data blocks are numbered behind the two control blocks, so data block 5 is flash block 7.
UInt32 data_block_address(UInt8 dataBlock) { return (static_cast<UInt32>(dataBlock) + 2) * static_cast<UInt32>(DFB::m_blockSize); }

// Reads a range of one data block; a range that does not read whole is read sector by
// sector, leaving 0xFF where a sector does not read. Returns 0 or the first failure.
int data_read_range(UInt8 dataBlock, UInt32 offset, UInt8* out, UInt32 length) {
    UInt32 got = 0;
    int rc = DFA::FlashReadAddress(data_block_address(dataBlock) + offset, out, length, &got);
    if (rc == FBS_OK && got == length) return FBS_OK;
    // A short read without an error code counts as FBS_READ_MISS. This first result is returned
    // even when the sector reads below all succeed, so callers see a failure although the buffer
    // may be complete.
    int first = rc != FBS_OK ? rc : FBS_READ_MISS;
    const UInt32 s = static_cast<UInt32>(DFB::m_sectorSize);
    for (UInt32 at = 0; at < length; at += s) {
        UInt32 n = length - at < s ? length - at : s;
        if (DFA::FlashReadAddress(data_block_address(dataBlock) + offset + at, out + at, n, &got) != FBS_OK || got != n) {
            std::memset(out + at, 0xFF, n);
        }
    }
    return first;
}

}  // namespace

// Needed after a program because a cached line or pack can hold 0xFF for sectors that were blank
// when it was read. Both kinds of cache are reset, whichever is in use.
void DFB::InvalidateReadCache() {
    m_prevReadBlock = -1;
    m_prevReadCache = -1;
    m_prevReadSector = -1;
    mb_firstReadFlag = false;
    if (mp_prevFCReadPack != nullptr) std::memset(mp_prevFCReadPack, 0xFF, m_prevFCReadPackSize);
    m_prevFCReadFileInfoIndex = -1;
}

// Stores the code in the file's entry and commits the record. A file without a first block, or one
// that already carries the code, causes no commit, which spares a control slot. lockHeld has to
// tell whether the caller already holds Lock, and the content of m_workInfo is replaced.
void DFB::RecordFileError(int fileInfo, int code, bool lockHeld) {
    if (mb_BadBlockEmergence) return;
    if (!lockHeld) Lock();
    DFCM cm(m_ctrlInfo);
    if (cm.GetTopBlock(fileInfo) != 0xFF && cm.GetFileErrorCode(fileInfo) != static_cast<UInt8>(code)) {
        std::memcpy(m_workInfo, m_ctrlInfo, kFbsRecordSize);
        DFCM w(m_workInfo);
        w.SetFileErrorCode(fileInfo, static_cast<UInt8>(code));
        Commit(m_workInfo);
    }
    if (!lockHeld) Unlock();
}

// Appends at the end of the file, whatever the seek point was, and leaves the seek point behind
// the new data. The lock has to be held already, as the calls to RecordFileError assume.
// resultLength counts programmed bytes including padding, so an append of 100 bytes with 512-byte
// sectors reports 512.
int DFB::AddSectorData(int handle, UInt32 length, const void* data, UInt32* resultLength, Int32* startPoint) {
    if (startPoint != nullptr) *startPoint = -1;
    Mcmd::DebugPrintLn("[DFB]AddSectorData--start[%d][%u]", handle, length);
    Mcmd::LocalLog(1088, static_cast<UInt32>(handle), length, 0);
    if (!mb_InitFlag) return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    if (mb_BadBlockEmergence) return NormalizeResult(FBS_FATAL_WRITE_ERROR);
    if (resultLength != nullptr) *resultLength = 0;
    int rc = CheckHandle(handle);
    if (rc != FBS_OK) return NormalizeResult(rc);
    if (data == nullptr && length != 0) return NormalizeResult(FBS_INVALID_PARAM);
    HandleEntry& h = m_handleMgr[handle];
    const int f = h.fileInfoIndex;
    const int t = DFCM::FileTypeIndexOf(f);
    LocalFileInfo& lf = m_localFileInfo[f];
    std::memcpy(m_workInfo, m_ctrlInfo, kFbsRecordSize);
    DFCM cm(m_workInfo);
    const UInt32 B = static_cast<UInt32>(m_blockSize);
    const UInt32 s = static_cast<UInt32>(m_sectorSize);
    // The maximum is kept in blocks. A value above kFbsChainMax counts as 0, which makes the next
    // test refuse the append.
    const UInt32 maxBytes = static_cast<UInt32>(cm.GetMaxLength(t) > kFbsChainMax ? 0 : cm.GetMaxLength(t)) * B;
    int refusal = FBS_OK;
    if (h.writePoint >= maxBytes) refusal = FBS_EMPTY_FREE_AREA;
    else if (cm.GetFileStatus(f) == FBS_MOVE) refusal = FBS_FILE_READ_ONLY;
    else if (lf.sectorsWritten < 0) refusal = FBS_UNCERTAIN_WRITE_POINT;
    else if (cm.GetFileErrorCode(f) != 0) refusal = FBS_ERROR_FILE_ACCESS;
    if (refusal != FBS_OK) {
        int code = NormalizeResult(refusal);
        Mcmd::ErrorPrintLn("[DFB]CtrlInfo update. org err [%d]/err code[%d]/on file code[%d]", refusal, code, cm.GetFileErrorCode(f));
        // An unknown write point is the caller's to establish, and a file already refused
        // keeps the error that first stopped it.
        if (refusal != FBS_UNCERTAIN_WRITE_POINT && cm.GetFileErrorCode(f) == 0) RecordFileError(f, code, true);
        data_event(1089, refusal, static_cast<UInt32>(handle), 1);
        return code;
    }
    // Works once: the armed type is cleared when it matches, and the crash flag is raised for the
    // write that follows.
    if (Mcmd::m_fileTypeOfNextWriteCrash != -1 && static_cast<Int32>(cm.GetFileType(t)) == Mcmd::m_fileTypeOfNextWriteCrash) {
        Mcmd::m_fileTypeOfNextWriteCrash = -1;
        Mcmd::m_nextWriteCrashFlag = true;
    }
    if (length % s != 0) Mcmd::LocalLogStop();
    if (lf.chainLength == 0) return NormalizeResult(FBS_CTRL_CRASHED);
    // The position comes from the shared file state, not from this handle's write point, so data
    // appended through another handle is not overwritten. With blocks of 4096 and sectors of 512,
    // a chain of 2 with 3 sectors written gives 4096 + 1536 = 5632.
    UInt32 p = (static_cast<UInt32>(lf.chainLength) - 1) * B + static_cast<UInt32>(lf.sectorsWritten) * s;
    if (startPoint != nullptr) *startPoint = static_cast<Int32>(p);
    h.seekPoint = p;
    if (p >= maxBytes) {
        RecordFileError(f, NormalizeResult(FBS_EMPTY_FREE_AREA), true);
        return NormalizeResult(FBS_EMPTY_FREE_AREA);
    }
    bool cut = false;
    // What fits is still written, in whole sectors, and the call then ends with
    // FBS_EMPTY_FREE_AREA. With 8192 bytes allowed and p at 7168, a request for 1500 bytes is cut
    // to 1024.
    if (maxBytes - p < length) {
        length = (maxBytes - p) / s * s;
        cut = true;
    }
    UInt32 sectors = (length + s - 1) / s;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    UInt32 consumed = 0;  // bytes of the caller's data written
    bool workChanged = false;
    rc = FBS_OK;
    while (sectors > 0) {
        // A block is added when there is data for it, not when the previous one fills up, so a
        // file that ends on a block border has no empty block behind it.
        if (static_cast<UInt32>(lf.sectorsWritten) >= static_cast<UInt32>(m_sectorCountInBlock)) {
            if (lf.chainLength >= kFbsChainMax) {
                rc = FBS_EMPTY_FREE_AREA;
                break;
            }
            UInt8 nb = 0xFF;
            rc = cm.AllocateFreeBlock(&nb);
            // With no free block left, one queued block may be erased to make room; the allocation
            // is then tried a second time and its result is final.
            if (rc == FBS_EMPTY_FREE_AREA) {
                WaitErase(m_workInfo, 1);
                rc = cm.AllocateFreeBlock(&nb);
            }
            if (rc != FBS_OK) break;
            // The new block is linked and the record committed before data goes into it. After a
            // power loss the data therefore lies in a block that the record already assigns to
            // this file.
            cm.SetNextBlock(lf.chain[lf.chainLength - 1], nb);
            cm.SetNextBlock(nb, 0xFF);
            rc = Commit(m_workInfo);
            if (rc != FBS_OK) break;
            lf.sectorsWritten = 0;
            LoadChain(f);
            Mcmd::DebugPrintLn("[DFB]AddSectorData-- add block[%d]", nb);
            Mcmd::LocalLog(1089, nb, lf.chainLength, 0);
        }
        UInt8 last = lf.chain[lf.chainLength - 1];
        // Whole sectors go out in one write up to the end of the block. With 8 sectors per block,
        // 6 of them used and 5 to write, the first pass writes 2 and the next pass writes 3 into a
        // new block.
        UInt32 room = static_cast<UInt32>(m_sectorCountInBlock - lf.sectorsWritten);
        UInt32 whole = (length - consumed) / s;
        UInt32 run = whole < room ? whole : room;
        UInt32 address = data_block_address(last) + static_cast<UInt32>(lf.sectorsWritten) * s;
        UInt32 written = 0;
        UInt32 runBytes = 0;
        if (run > 0) {
            rc = DFA::FlashWriteAddress(address, bytes + consumed, run * s, &written);
            // Counted even when the write failed part way, so that the sector count below matches
            // what was programmed.
            runBytes = written;
            consumed += written;
        } else {
            // The last part of less than one sector, padded with 0xFF.
            UInt32 tail = length - consumed;
            // m_readBuffer doubles as the default line cache, so its cached content is gone from
            // here on and the cache has to be dropped. The padding closes the sector: the next
            // append starts at the following one.
            std::memset(m_readBuffer, 0xFF, sizeof m_readBuffer);
            std::memcpy(m_readBuffer, bytes + consumed, tail);
            InvalidateReadCache();
            rc = DFA::FlashWriteAddress(address, m_readBuffer, s, &written);
            if (written == s) {
                runBytes = s;
                consumed += tail;
            }
        }
        UInt32 done = written / s;
        lf.sectorsWritten += static_cast<Int32>(done);
        sectors -= done;
        if (resultLength != nullptr) *resultLength += runBytes;
        h.seekPoint += runBytes;
        // Updated on failure as well, so a later append cannot start on a sector that was already
        // programmed.
        h.writePoint = (static_cast<UInt32>(lf.chainLength) - 1) * B + static_cast<UInt32>(lf.sectorsWritten) * s;
        InvalidateReadCache();
        if (rc != FBS_OK) break;
    }
    if (rc == FBS_WRITE_MISS) {
        Mcmd::ErrorPrintLn("[DFB]control info managed miss-----sector overwrite-");
    } else if (rc == FBS_FATAL_WRITE_ERROR) {
        Mcmd::ErrorPrintLn("[DFB]appear the--BadBlock--");
        ErrorModePrepare();
        UInt8 last = lf.chain[lf.chainLength - 1];
        // Marked in the working copy; workChanged asks for a commit below even if the file already
        // carries the same error code.
        cm.SetBlockStatus(last, kBlockBad);
        workChanged = true;
    }
    // The shortened append itself succeeded, but the caller has to learn that part of the data was
    // left out.
    if (rc == FBS_OK && cut) rc = FBS_EMPTY_FREE_AREA;
    if (rc != FBS_OK) {
        int code = NormalizeResult(rc);
        Mcmd::ErrorPrintLn("[DFB]CtrlInfo update. err code[%d]/on file code[%d]", code, cm.GetFileErrorCode(f));
        // Once stored, the code makes later appends to this file end with FBS_ERROR_FILE_ACCESS.
        // No record is written while mb_BadBlockEmergence is set.
        if (!mb_BadBlockEmergence && (cm.GetFileErrorCode(f) != code || workChanged)) {
            cm.SetFileErrorCode(f, static_cast<UInt8>(code));
            Commit(m_workInfo);
        }
        data_event(1089, rc, static_cast<UInt32>(handle), 2);
        Mcmd::LocalLog(1090, static_cast<UInt32>(rc), 0, 0);
        return code;
    }
    Mcmd::LocalLog(1090, 0, resultLength != nullptr ? *resultLength : 0, 0);
    return FBS_OK;
}

// Tells the engine how long the file is, rounded up to whole sectors, after checking the claim
// against the chain and the flash. With blocks of 4096 and sectors of 512, a length of 5000 gives
// q = 1 and w = 2, a write point of 5120. Nothing is written to flash.
int DFB::SetWritePoint(int handle, UInt32 length) {
    Mcmd::DebugPrintLn("[DFB]SetWritePoint--start[%d][%u]", handle, length);
    Mcmd::LocalLog(1312, static_cast<UInt32>(handle), length, 0);
    if (!mb_InitFlag) return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    int rc = CheckHandle(handle);
    if (rc != FBS_OK) return NormalizeResult(rc);
    HandleEntry& h = m_handleMgr[handle];
    LocalFileInfo& lf = m_localFileInfo[h.fileInfoIndex];
    const UInt32 B = static_cast<UInt32>(m_blockSize);
    const UInt32 s = static_cast<UInt32>(m_sectorSize);
    const UInt32 S = static_cast<UInt32>(m_sectorCountInBlock);
    UInt32 q = length / B;
    UInt32 m = length % B;
    UInt32 w;
    // A length on a block border belongs to the end of the block before it: 4096 gives q = 0 and w
    // = 8, the full first block. Length 0 stays at the start of block 0.
    if (m == 0) {
        if (q == 0) {
            w = 0;
        } else {
            --q;
            w = S;
        }
    } else {
        w = (m + s - 1) / s;
    }
    // The end of a full block followed by an allocated, empty one is the start of that one.
    if (w == S && q + 1 < lf.chainLength) {
        ++q;
        w = 0;
    }
    // Appends continue in the last block of the chain, so the point has to fall there.
    bool trusted = lf.chainLength > 0 && q + 1 == lf.chainLength;
    // The sector at the write point has to be blank. When the last block is exactly full there is
    // no such sector and the length is accepted without a read.
    if (trusted && w < S) {
        UInt32 got = 0;
        int rd = DFA::FlashReadAddress(data_block_address(lf.chain[q]) + w * s, m_checkBufferforSetWritePoint, s, &got);
        if (rd != FBS_OK || got != s) {
            trusted = false;
        } else {
            for (UInt32 i = 0; i < s; ++i) {
                if (m_checkBufferforSetWritePoint[i] != 0xFF) {
                    trusted = false;
                    break;
                }
            }
        }
    }
    if (!trusted) {
        // Past the chain, before its last block, or onto a written sector: appending there
        // would program sectors twice.
        h.writePoint = 0;
        // With -1, AddSectorData refuses to append and GetSectorLength reports -1 until a later
        // call establishes the point.
        lf.sectorsWritten = -1;
        data_event(1313, FBS_UNCERTAIN_WRITE_POINT, static_cast<UInt32>(handle), length >> 9);
        Mcmd::LocalLog(1313, FBS_UNCERTAIN_WRITE_POINT, 0, 0);
        return FBS_UNCERTAIN_WRITE_POINT;
    }
    h.writePoint = q * B + w * s;
    lf.sectorsWritten = static_cast<Int32>(w);
    data_event(1312, FBS_OK, static_cast<UInt32>(handle), length >> 9);
    Mcmd::LocalLog(1314, 0, h.writePoint >> 9, 0);
    return FBS_OK;
}

// origin 0 counts from the start, 1 from the current seek point, 2 from the end of the file. A
// point past the end is accepted, and ReadSector returns 0xFF there. Seeking from the end needs a
// known write point and otherwise fails with FBS_INVALID_PROCESS.
int DFB::ChangeSeekPoint(int handle, int origin, Int32 offset) {
    Mcmd::LowDebugPrintLn("[DFB]ChangeSeekPoint--start[%d][%d][%d]", handle, origin, static_cast<int>(offset));
    if (!mb_InitFlag) return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    int rc = CheckHandle(handle);
    if (rc != FBS_OK) return rc;
    HandleEntry& h = m_handleMgr[handle];
    // 64 bits keep a negative result visible: seek point 100 with offset -200 gives -100 and is
    // refused, where unsigned arithmetic would wrap to a huge offset. The seek point is unchanged
    // after a refusal.
    int64_t base = 0;
    if (origin == 1) {
        base = h.seekPoint;
    } else if (origin == 2) {
        Int32 length = 0;
        if (GetSectorLength(handle, &length) != FBS_OK || length < 0) return FBS_INVALID_PROCESS;
        base = length;
    } else if (origin != 0) {
        return FBS_INVALID_PARAM;
    }
    int64_t point = base + offset;
    if (point < 0) {
        Mcmd::ErrorPrintLn("[DFB]seekPoint minus[%ld]", static_cast<long>(point));
        data_event(1057, FBS_OUT_OF_RANGE, static_cast<UInt32>(handle));
        return FBS_OUT_OF_RANGE;
    }
    h.seekPoint = static_cast<UInt32>(point);
    return FBS_OK;
}

// The length is counted in whole sectors, padding included, so it can exceed the bytes the caller
// appended: 100 bytes in a new file count as one sector.
int DFB::GetSectorLength(int handle, Int32* length) {
    Mcmd::LowDebugPrintLn("[DFB]GetSectorLength--start[%d]", handle);
    if (!mb_InitFlag) {
        Mcmd::ErrorPrintLn("[DFB]not initialized yet:GetFileLength()");
        return FBS_INVALID_PROCESS;
    }
    int rc = CheckHandle(handle);
    if (rc != FBS_OK) return NormalizeResult(rc);
    const LocalFileInfo& lf = m_localFileInfo[m_handleMgr[handle].fileInfoIndex];
    if (lf.sectorsWritten < 0 || lf.chainLength == 0) {
        if (length != nullptr) *length = -1;
        return FBS_UNCERTAIN_WRITE_POINT;
    }
    if (length != nullptr) *length = (lf.chainLength - 1) * m_blockSize + lf.sectorsWritten * m_sectorSize;
    return FBS_OK;
}

// Copies through a single cached line of C bytes, identified by its block and its number within
// the block. *got has to be 0 on entry; it counts delivered bytes, including those left at 0xFF
// because a sector did not read.
int DFB::LineCacheRead(HandleEntry& h, UInt32 length, UInt8* out, UInt32* got) {
    const LocalFileInfo& lf = m_localFileInfo[h.fileInfoIndex];
    const UInt32 B = static_cast<UInt32>(m_blockSize);
    const UInt32 C = m_cacheBufferSize;
    const UInt32 s = static_cast<UInt32>(m_sectorSize);
    int rc = FBS_OK;
    // A small read of the first bytes reads the first sector only.
    if (h.seekPoint == 0 && length < s) {
        Int32 block = lf.chain[0];
        if (!(m_prevReadBlock == block && (mb_firstReadFlag || m_prevReadCache == 0))) {
            std::memset(mp_cacheBufferAdrs, 0xFF, C);
            rc = data_read_range(lf.chain[0], 0, mp_cacheBufferAdrs, s);
            m_prevReadBlock = block;
            // No line number matches -1, so a later longer read loads the full line instead of
            // taking this single sector for it.
            m_prevReadCache = -1;
            mb_firstReadFlag = true;
        }
        std::memcpy(out, mp_cacheBufferAdrs, length);
        h.seekPoint += length;
        *got = length;
        return rc;
    }
    while (*got < length) {
        UInt32 k = h.seekPoint / B;
        // The read ends with the chain. The result is short, and the rest of the caller's buffer
        // keeps the 0xFF that ReadSector put there.
        if (k >= lf.chainLength) break;
        // Lines are counted from the start of each block: a line size that does not divide
        // the block leaves a shorter last line, and the offset is taken within the block.
        UInt32 j = (h.seekPoint % B) / C;
        UInt32 o = (h.seekPoint % B) % C;
        UInt32 lineStart = j * C;
        UInt32 lineLength = B - lineStart < C ? B - lineStart : C;
        Int32 block = lf.chain[k];
        UInt32 inBlock = h.seekPoint % B;
        if (o == 0 && length - *got >= C && (m_prevReadBlock != block || m_prevReadCache != static_cast<Int32>(j))) {
            // Whole lines that are not cached go straight to the caller, up to the block's end.
            UInt32 n = (length - *got) / C * C;
            // Cut to whole lines within this block. In a shorter last line this gives 0, and the
            // data goes through the cache instead.
            if (n > B - inBlock) n = (B - inBlock) / C * C;
            if (n > 0) {
                rc = data_read_range(lf.chain[k], inBlock, out + *got, n);
                *got += n;
                h.seekPoint += n;
                // Ends the read early; the bytes of this range are already counted as delivered.
                if (rc != FBS_OK) break;
                continue;
            }
        }
        if (m_prevReadBlock != block || m_prevReadCache != static_cast<Int32>(j)) {
            std::memset(mp_cacheBufferAdrs, 0xFF, C);
            rc = data_read_range(lf.chain[k], lineStart, mp_cacheBufferAdrs, lineLength);
            m_prevReadBlock = block;
            m_prevReadCache = static_cast<Int32>(j);
            mb_firstReadFlag = false;
        }
        UInt32 n = lineLength - o;
        if (n > length - *got) n = length - *got;
        std::memcpy(out + *got, mp_cacheBufferAdrs + o, n);
        *got += n;
        h.seekPoint += n;
        if (rc != FBS_OK) {
            // The line is dropped so that a later read tries the flash again.
            m_prevReadBlock = -1;
            break;
        }
    }
    return rc;
}

// Each pack has a fixed place in the stream buffer, given by its position in the file, so packs of
// one file do not push each other out. Moving to another file clears the whole map. The block size
// has to be a multiple of kPackSize, because o is taken from the file offset and j from the offset
// in the block.
int DFB::PackCacheRead(HandleEntry& h, UInt32 length, UInt8* out, UInt32* got) {
    const LocalFileInfo& lf = m_localFileInfo[h.fileInfoIndex];
    const UInt32 B = static_cast<UInt32>(m_blockSize);
    const UInt32 packsPerBlock = B / kPackSize;
    if (m_prevFCReadFileInfoIndex != h.fileInfoIndex) {
        std::memset(mp_prevFCReadPack, 0xFF, m_prevFCReadPackSize);
        m_prevFCReadFileInfoIndex = h.fileInfoIndex;
        mb_firstReadFlag = false;
    }
    int rc = FBS_OK;
    while (*got < length) {
        UInt32 k = h.seekPoint / B;
        if (k >= lf.chainLength) break;
        UInt32 j = (h.seekPoint % B) / kPackSize;
        if (j >= packsPerBlock) break;
        UInt32 o = h.seekPoint % kPackSize;
        // With blocks of 4096 there are 2 packs per block, and seek point 7000 gives k = 1, j = 1,
        // pack 3 and offset 856.
        UInt32 pack = k * packsPerBlock + j;
        // Keeps both the map and the stream buffer from being indexed past their end.
        if (pack >= m_prevFCReadPackSize) break;
        UInt8* line = mp_streamBufferAdrs + static_cast<size_t>(pack) * kPackSize;
        if (mp_prevFCReadPack[pack] != static_cast<UInt8>(h.fileInfoIndex)) {
            std::memset(line, 0xFF, kPackSize);
            rc = data_read_range(lf.chain[k], j * kPackSize, line, kPackSize);
            // A pack that did not read whole stays unmarked, so the next access tries the flash
            // again.
            if (rc == FBS_OK) mp_prevFCReadPack[pack] = static_cast<UInt8>(h.fileInfoIndex);
        }
        UInt32 n = kPackSize - o;
        if (n > length - *got) n = length - *got;
        std::memcpy(out + *got, line + o, n);
        *got += n;
        h.seekPoint += n;
        if (rc != FBS_OK) break;
    }
    return rc;
}

// Reads from the seek point and advances it. The limit is the allocated chain and not the write
// point, so blank sectors behind the data are returned as 0xFF without an error.
int DFB::ReadSector(int handle, UInt32 length, void* buffer, UInt32* resultLength) {
    if (resultLength != nullptr) *resultLength = 0;
    if (!mb_InitFlag) return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    if (buffer == nullptr) return NormalizeResult(FBS_INVALID_PARAM);
    // Filled in advance so that bytes beyond the chain read as blank flash, even when the read
    // ends early.
    std::memset(buffer, 0xFF, length);
    if (length == 0) return FBS_OK;
    int rc = CheckHandle(handle);
    if (rc != FBS_OK) return NormalizeResult(rc);
    HandleEntry& h = m_handleMgr[handle];
    const LocalFileInfo& lf = m_localFileInfo[h.fileInfoIndex];
    UInt32 extent = static_cast<UInt32>(lf.chainLength) * static_cast<UInt32>(m_blockSize);
    // Entirely behind the last block: the full length is reported as read, all 0xFF, without
    // touching flash.
    if (h.seekPoint >= extent) {
        h.seekPoint += length;
        if (resultLength != nullptr) *resultLength = length;
        return FBS_OK;
    }
    UInt32 got = 0;
    UInt8* out = static_cast<UInt8*>(buffer);
    if (m_cacheType == 2 && mp_streamBufferAdrs != nullptr && mp_prevFCReadPack != nullptr) {
        rc = PackCacheRead(h, length, out, &got);
    } else {
        rc = LineCacheRead(h, length, out, &got);
    }
    if (resultLength != nullptr) *resultLength = got;
    if (rc == FBS_READ_MISS) {
        // A sector that does not read (one cut by a power loss, say) reads as 0xFF; it is
        // not held against the file, which stays appendable.
        Mcmd::LocalLog(1073, static_cast<UInt32>(handle), h.seekPoint >> 9, 0);
        Mcmd::LocalLog(1074, static_cast<UInt32>(rc), 0, 0);
        Mcmd::LocalLogStop();
        data_event(1073, rc, static_cast<UInt32>(handle));
        return FBS_OK;
    }
    if (rc != FBS_OK && rc != FBS_EOF) {
        int code = NormalizeResult(rc);
        DFCM cm(m_ctrlInfo);
        // Storing the code makes later appends to the file fail, so it is done for errors other
        // than a sector that does not read. RecordFileError takes the lock itself here.
        if (cm.GetFileErrorCode(h.fileInfoIndex) != code) RecordFileError(h.fileInfoIndex, code, false);
        data_event(1073, rc, static_cast<UInt32>(handle));
        return code;
    }
    return FBS_OK;
}

// When the write point is known, validDataSize is an input: the caller fills it in first and
// freeDataSize is derived from it. currentSeekPoint is not set here.
int DFB::GetSectorInfoFromFileInfoIndex(int fileInfo, DfbSectorInfo* info) {
    if (fileInfo < 0 || fileInfo >= kFbsFileInfos || info == nullptr) return FBS_INVALID_PARAM;
    DFCM cm(m_ctrlInfo);
    int t = DFCM::FileTypeIndexOf(fileInfo);
    const LocalFileInfo& lf = m_localFileInfo[fileInfo];
    const UInt32 B = static_cast<UInt32>(m_blockSize);
    // In the bad-block state each file reports a write error, whatever its own code is.
    info->writeErrorFlag = mb_BadBlockEmergence ? 1 : cm.GetFileErrorCode(fileInfo);
    info->fileType = static_cast<Int32>(cm.GetFileType(t));
    info->fileId = DFCM::FileIdOf(fileInfo);
    info->status = cm.GetFileStatus(fileInfo);
    // Sizes above kFbsChainMax count as 0 blocks, as in AddSectorData.
    UInt8 base = cm.GetBaseSize(t) > kFbsChainMax ? 0 : cm.GetBaseSize(t);
    UInt8 max = cm.GetMaxLength(t) > kFbsChainMax ? 0 : cm.GetMaxLength(t);
    info->baseLimitSize = static_cast<Int32>(base * B);
    if (lf.sectorsWritten < 0) {
        info->validDataSize = -1;
        info->freeDataSize = -1;
    } else {
        if (lf.chainLength == 0) {
            Mcmd::ErrorPrintLn("[DFB]GetSectorInfoFromFileInfoIndex-- CTRL Crashed ! GetFileConstBlockList[%d]", FBS_CTRL_CRASHED);
            return FBS_INVALID_HANDLE;
        }
        // With a maximum of 3 blocks of 4096 and 5632 valid bytes, 12288 - 5632 leaves 6656.
        info->freeDataSize = static_cast<Int32>(max * B) - info->validDataSize;
    }
    info->baseOverFlag = lf.chainLength > base ? 1 : 0;
    return FBS_OK;
}

int DFB::GetSectorInfo(int handle, DfbSectorInfo* info) {
    Mcmd::LowDebugPrintLn("[DFB]GetSectorInfo--start[%d]", handle);
    if (!mb_InitFlag) return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    if (info == nullptr) return NormalizeResult(FBS_INVALID_PARAM);
    int rc = CheckHandle(handle);
    if (rc != FBS_OK) {
        data_event(1376, rc, static_cast<UInt32>(handle));
        return NormalizeResult(rc);
    }
    const HandleEntry& h = m_handleMgr[handle];
    // Set before the call below, which subtracts it from the maximum size.
    info->validDataSize = static_cast<Int32>(h.writePoint);
    info->currentSeekPoint = static_cast<Int32>(h.seekPoint);
    rc = GetSectorInfoFromFileInfoIndex(h.fileInfoIndex, info);
    if (rc != FBS_OK) data_event(1376, rc, static_cast<UInt32>(handle));
    return NormalizeResult(rc);
}

// Sizes come from block counts in the control record, so they are multiples of the block size.
// Either pointer may be null.
int DFB::GetDataAreaSize(UInt32* areaSize, UInt32* freeSize) {
    Mcmd::LowDebugPrintLn("[DFB]GetDataAreaSize--start");
    if (!mb_InitFlag) {
        data_event(800, FBS_NOT_INITIALIZED_YET, 0);
        return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    }
    DFCM cm(m_ctrlInfo);
    if (areaSize != nullptr) *areaSize = cm.GetDataBlockNum() * static_cast<UInt32>(m_blockSize);
    if (freeSize != nullptr) *freeSize = cm.GetFreeBlockNum() * static_cast<UInt32>(m_blockSize);
    return FBS_OK;
}

// Copies from the record in memory; the destination needs room for the whole reserve area.
int DFB::GetReserveAreaData(UInt8* destination) {
    if (!mb_InitFlag) {
        data_event(2145, FBS_NOT_INITIALIZED_YET, 0);
        return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    }
    if (destination == nullptr) return NormalizeResult(FBS_INVALID_PARAM);
    DFCM(m_ctrlInfo).GetReserveArea(destination);
    data_event(2144, FBS_OK, 0);
    return FBS_OK;
}

int DFB::SetAndUpdateReserveAreaData(const UInt8* source) {
    if (!mb_InitFlag) {
        Mcmd::ErrorPrintLn("[DFB]not initialized yet:SetAndUpdateReserveAreaData()");
        return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    }
    if (source == nullptr) return NormalizeResult(FBS_INVALID_PARAM);
    if (mb_BadBlockEmergence) return NormalizeResult(FBS_FATAL_WRITE_ERROR);
    // The change is made in the working copy and handed to Commit, so m_ctrlInfo is not edited
    // directly.
    std::memcpy(m_workInfo, m_ctrlInfo, kFbsRecordSize);
    DFCM(m_workInfo).SetReserveArea(source);
    int rc = Commit(m_workInfo);
    data_event(rc == FBS_OK ? 2152 : 2153, rc, 0);
    return NormalizeResult(rc);
}

// Chooses the cache by the smaller of a and b and reports the size really used. The pack cache
// needs room for kFbsChainMax blocks; less gives a line cache, and a null buffer, a null size or a
// value under 1024 falls back to m_readBuffer. The call returns FBS_OK in each of these cases.
int DFB::SetReadBuffer(UInt8* buffer, UInt32 a, UInt32 b, UInt32* size) {
    delete[] mp_prevFCReadPack;
    // Cleared before InvalidateReadCache, which writes through this pointer when it is not null.
    mp_prevFCReadPack = nullptr;
    m_prevFCReadPackSize = 0;
    InvalidateReadCache();
    const UInt32 B = static_cast<UInt32>(m_blockSize);
    if (buffer != nullptr && size != nullptr && a >= 1024 && b >= 1024 && B > 0) {
        UInt32 n = a < b ? a : b;
        if (n < kFbsChainMax * B) {
            // Smaller sizes are rounded down to a power of two, at most 65536: 5000 becomes 4096
            // and 100000 becomes 65536. From 131072 on the size is used as given.
            if (n < 131072) {
                UInt32 p = 1024;
                while (p * 2 <= n && p < 65536) p *= 2;
                n = p;
            }
            mp_cacheBufferAdrs = buffer;
            m_cacheBufferSize = n;
            m_cacheType = 1;
        } else {
            m_prevFCReadPackSize = kFbsChainMax * B / kPackSize;
            mp_prevFCReadPack = new (std::nothrow) UInt8[m_prevFCReadPackSize];
            // Without the map the pack cache cannot work, and the supplied buffer is left unused.
            if (mp_prevFCReadPack == nullptr) {
                m_prevFCReadPackSize = 0;
                mp_cacheBufferAdrs = m_readBuffer;
                m_cacheBufferSize = kFbsRecordSize;
                m_cacheType = 0;
            } else {
                std::memset(mp_prevFCReadPack, 0xFF, m_prevFCReadPackSize);
                mp_cacheBufferAdrs = buffer;
                m_cacheBufferSize = kFbsChainMax * B;
                m_cacheType = 2;
            }
        }
        *size = m_cacheBufferSize;
    } else {
        mp_cacheBufferAdrs = m_readBuffer;
        m_cacheBufferSize = kFbsRecordSize;
        m_cacheType = 0;
        if (size != nullptr) *size = m_cacheBufferSize;
    }
    m_cacheBufferCountOnBlock = m_cacheBufferSize == 0 ? 0 : B / m_cacheBufferSize;
    log::Put(2, kFbsLogMain, 2112, static_cast<UInt32>(m_cacheType), m_cacheBufferSize >> 9, 0);
    return FBS_OK;
}

// Allocates a stream buffer for a file of the greatest length and switches to the pack cache.
// Failure to get it is not an error for the caller: reads go on through m_readBuffer.
int DFB::GetReadBuffer() {
    if (!mb_InitFlag) {
        data_event(530, FBS_NOT_INITIALIZED_YET, 0);
        return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    }
    if (mp_streamBufferAdrs != nullptr) {
        // The cache is detached before the buffer is freed, otherwise mp_cacheBufferAdrs would
        // point into released memory.
        SetReadBuffer(nullptr, 0, 0, nullptr);
        Mem_NonCache::Free(mp_streamBufferAdrs, nullptr);
        mp_streamBufferAdrs = nullptr;
        m_streamBufferSize = 0;
    }
    const UInt32 want = kFbsChainMax * static_cast<UInt32>(m_blockSize);
    mp_streamBufferAdrs = static_cast<UInt8*>(Mem_NonCache::Alloc(want, true, 4, 0, nullptr));
    if (mp_streamBufferAdrs == nullptr) {
        Mcmd::ErrorPrintLn("[DFB]DFB::GetReadBuffer() 896k stream buffer get failed.");
        m_streamBufferSize = 0;
    } else {
        m_streamBufferSize = want;
    }
    UInt32 size = 0;
    SetReadBuffer(mp_streamBufferAdrs, m_streamBufferSize, want, &size);
    // Still type 0 means that either the buffer or the pack map was not obtained. With a buffer,
    // passing kPackSize sets up a line cache of 2048 bytes, which needs no map; without one this
    // changes nothing.
    if (m_cacheType == 0) SetReadBuffer(mp_streamBufferAdrs, m_streamBufferSize, kPackSize, &size);
    data_event(529, FBS_OK, m_streamBufferSize >> 9);
    return FBS_OK;
}

int DFB::FreeReadBuffer() {
    if (!mb_InitFlag) {
        Mcmd::ErrorPrintLn("[DFB]not initialized yet:FreeReadBuffer()");
        return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    }
    data_event(528, FBS_OK, 0);
    // Detaches the cache first, as in GetReadBuffer. Calling this with no stream buffer allocated
    // is harmless.
    SetReadBuffer(nullptr, 0, 0, nullptr);
    if (mp_streamBufferAdrs != nullptr) Mem_NonCache::Free(mp_streamBufferAdrs, nullptr);
    mp_streamBufferAdrs = nullptr;
    m_streamBufferSize = 0;
    return FBS_OK;
}

// Takes a linear address on the partition, control blocks included, and bypasses handles, chains
// and the cache. It does not check mb_InitFlag.
int DFB::ForceReadSector(UInt32 address, UInt32 length, void* buffer, UInt32* resultLength) {
    Mcmd::DebugPrintLn("[DFB]ForceReadSector--start[%X][%u]", address, length);
    return DFA::FlashReadAddress(address, buffer, length, resultLength);
}

// Programs flash without updating the control record, chains or write points, so the engine does
// not know of the data. The cache is dropped because it may hold the old content of the range.
int DFB::ForceWriteSector(UInt32 address, UInt32 length, const void* data, UInt32* resultLength) {
    Mcmd::DebugPrintLn("[DFB]ForceWriteSector--start[%X][%u]", address, length);
    InvalidateReadCache();
    return DFA::FlashWriteAddress(address, data, length, resultLength);
}

// AddSectorData programs its data before it returns, so nothing waits to be flushed; the handle is
// not checked.
int DFB::FlushBuffer(int handle) {
    Mcmd::LowDebugPrintLn("[DFB]FlushBuffer--start[%d] but not have process", handle);
    return FBS_OK;
}

int DFB::AllFlushBuffer() {
    Mcmd::LowDebugPrintLn("[DFB]AllFlushBuffer--start::but not have process");
    return FBS_OK;
}
