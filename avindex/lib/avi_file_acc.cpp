// The file access cache of a stream: the cache with its position and size, its buffers
// (write-back windows over the file with an optional read fill) and each buffer's
// alignment front end, through which every transfer reaches the file interface.
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/lib/avi_host_file.h"
#include "avindex/lib/avi_lib.h"
#include "platform/sys/sys.h"

namespace {

// Each buffer has one of these. It holds no file position of its own: callers pass the offset and
// handle with each transfer, and the log pointer is only borrowed.
struct FileAccAlign {
    const CS_AviLog* m_aviLogInst;
    // Transfers are cut at file offsets that are multiples of this. Zero means no cutting: a
    // request then goes to the file in a single call.
    uint32_t m_alignUnit;
};

// One window over the file. The memory holds m_bufferingSize valid bytes that belong at file
// offset m_bufferingOffset, and m_bufferingSize stays at or below m_bufferSize. The window moves,
// while the scope from m_startOffset up to but not including m_endOffset is fixed by the init
// call.
struct FileAccBuf {
    const CS_AviLog* m_aviLogInst;
    uint64_t m_startOffset;
    uint64_t m_endOffset;
    // Borrowed: it points into the area owned by the cache, so deleting a buffer does not free it.
    uint8_t* m_pBufferAddr;
    uint32_t m_bufferSize;
    uint64_t m_bufferingOffset;
    uint32_t m_bufferingSize;
    // One flag for the whole window. When it is set, a write-back sends all valid bytes, including
    // those that were only read in by a fill.
    uint8_t m_bIsNeedWrite;
    // Nonzero lets a miss load file bytes into the window. With zero, only written bytes ever
    // enter it and other reads go straight to the file.
    uint8_t m_readFill;
    FileAccAlign* m_pAlign;
};

// The binary log's events of the cache's file calls, on the object's log object.
enum : uint32_t {
    kFileAccEventOpen = 4147,
    kFileAccEventClose = 4148,
    kFileAccEventSize = 4149,
    kFileAccEventSeek = 4150,
    kFileAccEventRead = 4151,
    kFileAccEventWrite = 4152,
};

uint32_t file_acc_value(const void* p) { return sys::address_word(p); }

// A null log turns the event off, so a cache created without a log object still works.
void file_acc_event(const CS_AviLog* log, uint32_t event, uint32_t count, const uint32_t* values) {
    if (log != nullptr) CS_AviLog::WriteInstValues(event, log, 0, count, values);
}

// A failing code in the log's values is the file interface's own code.
uint32_t file_acc_code(uint32_t r) { return CS_AviLibErrToFileErr(r); }

// The error line of a failing step, when the monitor prints errors.
void file_acc_error(const char* layer, const char* function, const char* step, uint32_t code) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) == 0) return;
    AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[%s][%s]:Error:%s = 0x%lX\n", layer, function, step,
                     static_cast<unsigned long>(code));
}

// ---- alignment ----------------------------------------------------------------------------

uint32_t FileAccAlign_New(FileAccAlign** ppAlign) {
    if (ppAlign == nullptr) return FILE_ACC_ERR_ARGUMENT;
    *ppAlign = static_cast<FileAccAlign*>(qmf_avi_Calloc(sizeof(FileAccAlign)));
    return *ppAlign == nullptr ? FILE_ACC_ERR_NO_MEMORY : 0;
}

uint32_t FileAccAlign_Delete(FileAccAlign* pAlign) {
    if (pAlign == nullptr) return FILE_ACC_ERR_ARGUMENT;
    qmf_avi_Free(pAlign);
    return 0;
}

// The unit comes by pointer and its value is copied. Null is refused here, so a caller that wants
// no alignment passes a pointer to zero.
uint32_t FileAccAlign_Init(FileAccAlign* pAlign, const CS_AviLog* log, const uint32_t* unit) {
    if (pAlign == nullptr || unit == nullptr) return FILE_ACC_ERR_ARGUMENT;
    pAlign->m_aviLogInst = log;
    pAlign->m_alignUnit = *unit;
    return 0;
}

// Splits an offset against the unit: front is the distance back to the last boundary, rear the
// distance to the next. With unit 512, offset 1300 gives front 276, rear 236 and not aligned;
// offset 1024 gives front 0, rear 512 and aligned. The outputs stay untouched when the unit is
// zero, so callers handle that case before.
void GetAlignmentInfo(const FileAccAlign* pAccAlign, uint64_t fileOffset, uint8_t* pbAlignment,
                      uint32_t* pLengthToFront, uint32_t* pLengthToRear) {
    if (pAccAlign == nullptr || pbAlignment == nullptr || pLengthToFront == nullptr || pLengthToRear == nullptr ||
        pAccAlign->m_alignUnit == 0)
        return;
    uint32_t front = static_cast<uint32_t>(fileOffset % pAccAlign->m_alignUnit);
    *pLengthToFront = front;
    *pLengthToRear = pAccAlign->m_alignUnit - front;
    *pbAlignment = front == 0 ? 1 : 0;
}

// Positions the file for a transfer and reports a failure under the caller's name. The write flag
// changes only the report, not the seek. The align pointer is used without a check, since both
// callers have tested it.
uint32_t file_acc_seek_for(const FileAccAlign* a, void* handle, uint64_t o, uint32_t size, bool write) {
    uint64_t at = 0;
    uint32_t r = qmf_avi_HostFile_Seek(handle, static_cast<int64_t>(o), 0, &at);
    if (r != 0) {
        file_acc_error("FileAccAlign", write ? "FileAccAlign_Write" : "FileAccAlign_Read",
                       write ? "CS_AviFileIf::Seek" : "CS_AviFileIf::Seek()", r);
        // Log values are 32 bits wide, so the offset is logged as its high half followed by its
        // low half.
        const uint32_t values[] = {write ? 346u : 514u, file_acc_code(r), file_acc_value(handle), static_cast<uint32_t>(o >> 32),
                                   static_cast<uint32_t>(o), size};
        file_acc_event(a->m_aviLogInst, kFileAccEventSeek, 6, values);
    }
    return r;
}

// Seeks once, then reads piece by piece, relying on each read to advance the file position. With
// unit 512, a read of 1200 bytes at offset 1000 becomes pieces of 24, 512, 512 and 152 bytes: one
// up to the boundary, whole units, then the remainder.
uint32_t FileAccAlign_Read(const FileAccAlign* pAlign, uint64_t fileOffset, void* handle, void* pData, uint32_t size,
                           uint32_t* pResultSize) {
    if (pData == nullptr || pAlign == nullptr || pResultSize == nullptr) return FILE_ACC_ERR_ARGUMENT;
    *pResultSize = 0;
    if (size == 0) return 0;
    uint32_t r = file_acc_seek_for(pAlign, handle, fileOffset, size, false);
    if (r != 0) return r;
    if (pAlign->m_alignUnit == 0) return qmf_avi_HostFile_Read(handle, pData, size, pResultSize);
    uint8_t* data = static_cast<uint8_t*>(pData);
    uint64_t o = fileOffset;
    while (*pResultSize < size) {
        uint8_t aligned = 0;
        uint32_t front = 0, rear = 0;
        GetAlignmentInfo(pAlign, o, &aligned, &front, &rear);
        uint32_t rest = size - *pResultSize;
        // The piece never crosses a unit boundary, and it is never zero because both rest and rear
        // are above zero inside the loop.
        uint32_t piece = aligned ? (rest < pAlign->m_alignUnit ? rest : pAlign->m_alignUnit) : (rest < rear ? rest : rear);
        uint32_t got = 0;
        r = qmf_avi_HostFile_Read(handle, data, piece, &got);
        // End of data counts as success once some bytes have arrived, and the caller sees a short
        // count. On the very first piece it falls through and is returned as a failing code.
        if (r == FILE_ACC_ERR_END_OF_DATA && *pResultSize > 0) return 0;
        if (r != 0) {
            file_acc_error("FileAccAlign", "FileAccAlign_Read", "CS_AviFileIf::Read", r);
            const uint32_t values[] = {597, file_acc_code(r), file_acc_value(handle), file_acc_value(data), piece,
                                       file_acc_value(pResultSize)};
            file_acc_event(pAlign->m_aviLogInst, kFileAccEventRead, 6, values);
            return r;
        }
        *pResultSize += got;
        o += got;
        data += got;
        // A successful read of zero bytes also stops here; without this test the loop would repeat
        // the same piece forever.
        if (got < piece) break;  // the end of the file
    }
    return 0;
}

// With all 0 an aligned piece shorter than the unit stays behind for a later append.
uint32_t FileAccAlign_Write(const FileAccAlign* pAlign, uint8_t all, uint64_t fileOffset, void* handle,
                            const void* pData, uint32_t size, uint32_t* pResultSize) {
    if (pData == nullptr || pAlign == nullptr || pResultSize == nullptr) return FILE_ACC_ERR_ARGUMENT;
    *pResultSize = 0;
    if (size == 0) return 0;
    uint32_t r = file_acc_seek_for(pAlign, handle, fileOffset, size, true);
    if (r != 0) return r;
    // Without a unit there is no tail to hold back, so the all flag has no effect and the whole
    // request is written.
    if (pAlign->m_alignUnit == 0) return qmf_avi_HostFile_Write(handle, pData, size, pResultSize);
    const uint8_t* data = static_cast<const uint8_t*>(pData);
    uint64_t o = fileOffset;
    while (*pResultSize < size) {
        uint8_t aligned = 0;
        uint32_t front = 0, rear = 0;
        GetAlignmentInfo(pAlign, o, &aligned, &front, &rear);
        uint32_t rest = size - *pResultSize;
        uint32_t piece = aligned ? (rest < pAlign->m_alignUnit ? rest : pAlign->m_alignUnit) : (rest < rear ? rest : rear);
        // With unit 512, offset 0 and 1300 bytes, two pieces of 512 are written and 276 stay
        // behind, reported as a result of 1024. An unaligned first piece is written even when it
        // is short, because only aligned pieces are tested.
        if (aligned && all == 0 && piece < pAlign->m_alignUnit) return 0;
        uint32_t put = 0;
        r = qmf_avi_HostFile_Write(handle, data, piece, &put);
        if (r != 0) {
            file_acc_error("FileAccAlign", "FileAccAlign_Write", "CS_AviFileIf::Write", r);
            const uint32_t values[] = {423, file_acc_code(r), file_acc_value(handle), file_acc_value(data), piece,
                                       file_acc_value(pResultSize)};
            file_acc_event(pAlign->m_aviLogInst, kFileAccEventWrite, 6, values);
            return r;
        }
        *pResultSize += put;
        o += put;
        data += put;
        // A short write ends the loop with a success code, so callers must compare the result size
        // with what they asked for.
        if (put < piece) break;
    }
    return 0;
}

// ---- buffers ------------------------------------------------------------------------------

uint32_t FileAccBuf_Delete(FileAccBuf* pBuffers, uint32_t count) {
    if (pBuffers == nullptr) return FILE_ACC_ERR_ARGUMENT;
    // The count is that of the alignment objects to release, which lets the constructor use this
    // function to undo a partial build.
    for (uint32_t i = 0; i < count; ++i)
        if (pBuffers[i].m_pAlign != nullptr) FileAccAlign_Delete(pBuffers[i].m_pAlign);
    qmf_avi_Free(pBuffers);
    return 0;
}

uint32_t FileAccBuf_New(uint32_t numOfBuffer, FileAccBuf** ppFileAccBuf) {
    if (ppFileAccBuf == nullptr || numOfBuffer == 0) return FILE_ACC_ERR_ARGUMENT;
    *ppFileAccBuf = nullptr;
    // The product is formed in 64 bits so that a huge count is refused below instead of wrapping
    // to a small allocation.
    uint64_t bytes = static_cast<uint64_t>(numOfBuffer) * sizeof(FileAccBuf);
    if (bytes > 0xFFFFFFFFu) return FILE_ACC_ERR_NO_MEMORY;
    FileAccBuf* buffers = static_cast<FileAccBuf*>(qmf_avi_Calloc(static_cast<uint32_t>(bytes)));
    if (buffers == nullptr) return FILE_ACC_ERR_NO_MEMORY;
    for (uint32_t i = 0; i < numOfBuffer; ++i) {
        uint32_t r = FileAccAlign_New(&buffers[i].m_pAlign);
        if (r != 0) {
            // Entry i has no alignment object, so only the i entries before it are released along
            // with the array.
            FileAccBuf_Delete(buffers, i);
            return r;
        }
    }
    *ppFileAccBuf = buffers;
    return 0;
}

// Sets the buffer up as an empty, unmodified window at the start of its scope. Bytes still held
// from earlier use are forgotten, not written.
uint32_t file_acc_buf_init(FileAccBuf* b, const CS_AviLog* log, const FileAccBufParam* pInitParam) {
    if (b == nullptr || pInitParam == nullptr || pInitParam->bufferAddr == nullptr || pInitParam->bufferSize == 0)
        return FILE_ACC_ERR_ARGUMENT;
    static const uint32_t kNoAlignment = 0;
    const uint32_t* unit = pInitParam->alignmentUnit != nullptr ? pInitParam->alignmentUnit : &kNoAlignment;
    // A tail held back for a later append is shorter than one unit. Keeping the unit within the
    // buffer size leaves room for at least one more byte after it: with both at 512, a tail of 511
    // leaves one.
    if (*unit > pInitParam->bufferSize) return FILE_ACC_ERR_ARGUMENT;
    b->m_aviLogInst = log;
    b->m_startOffset = pInitParam->startOffset;
    b->m_endOffset = pInitParam->endOffset;
    b->m_pBufferAddr = pInitParam->bufferAddr;
    b->m_bufferSize = pInitParam->bufferSize;
    b->m_bufferingOffset = pInitParam->startOffset;
    b->m_bufferingSize = 0;
    b->m_bIsNeedWrite = 0;
    b->m_readFill = pInitParam->readFill;
    return FileAccAlign_Init(b->m_pAlign, log, unit);
}

// Tells whether an offset lies in the half-open scope and how many bytes remain to its end. For a
// scope of 0 to 4096, offset 4000 leaves 96 bytes, while offset 4096 is outside.
bool file_acc_buf_is_scope(const FileAccBuf* b, uint64_t fileOffset, uint64_t* pRwSize) {
    if (b == nullptr || pRwSize == nullptr) return false;
    if (b->m_startOffset <= fileOffset && fileOffset < b->m_endOffset) {
        *pRwSize = b->m_endOffset - fileOffset;
        return true;
    }
    *pRwSize = 0;
    return false;
}

// Sums past 2^64 lie in no window.
bool file_acc_within(uint64_t from, uint64_t length, uint64_t o, uint64_t n) {
    // The first test also protects the subtraction below, which would wrap for an offset before
    // the window.
    if (o < from || o + n < o) return false;
    return o + n - from <= length;
}

// Measures against the capacity of the memory, not its valid bytes. With a window at 1000,
// capacity 4096 and 200 valid bytes, 50 bytes at 1300 are in the window but not buffered. An empty
// window contains nothing, which makes callers place it anew.
bool FileAccBuf_IsInWindow(const FileAccBuf* b, uint64_t o, uint64_t n) {
    return b->m_bufferingSize != 0 && file_acc_within(b->m_bufferingOffset, b->m_bufferSize, o, n);
}

// True only when the whole request is covered by valid bytes and can be copied without touching
// the file.
bool FileAccBuf_IsBuffered(const FileAccBuf* b, uint64_t o, uint64_t n) {
    return b->m_bufferingSize != 0 && file_acc_within(b->m_bufferingOffset, b->m_bufferingSize, o, n);
}

// The file offset just after the last valid byte. A write starting exactly here extends the window
// without a gap.
uint64_t file_acc_valid_end(const FileAccBuf* b) { return b->m_bufferingOffset + b->m_bufferingSize; }

// Sends the window to the file and empties it or keeps the rest at its front. With unit 512,
// offset 0, 1300 dirty bytes and all 0, 1024 bytes go out and the window becomes 276 dirty bytes
// at offset 1024. Callers must look at m_bufferingSize afterwards, since a success does not mean
// the window is empty.
uint32_t FileAccBuf_WriteBack(FileAccBuf* b, void* handle, uint8_t all) {
    // An unmodified window is simply dropped, as the file already holds its bytes. The offset is
    // left as it was; callers set it before using the window again.
    if (!b->m_bIsNeedWrite) {
        b->m_bufferingSize = 0;
        return 0;
    }
    uint32_t written = 0;
    uint32_t r = FileAccAlign_Write(b->m_pAlign, all, b->m_bufferingOffset, handle, b->m_pBufferAddr,
                                    b->m_bufferingSize, &written);
    // On a failure the window and its dirty flag are unchanged, so the next write-back sends the
    // whole range again, including pieces that were already written.
    if (r != 0) return r;
    b->m_bufferingSize -= written;
    if (b->m_bufferingSize == 0) {
        b->m_bIsNeedWrite = 0;
    } else {
        b->m_bufferingOffset += written;
        // The ranges can overlap: if the file took only 100 of 1300 bytes, the remaining 1200 move
        // down by 100. The dirty flag stays set for them.
        std::memmove(b->m_pBufferAddr, b->m_pBufferAddr + written, b->m_bufferingSize);
    }
    return 0;
}

// Reads from the valid end up to the capacity, so dirty bytes already in the window are not
// overwritten by older file content. A full window asks for zero bytes and succeeds without a file
// call.
uint32_t FileAccBuf_Fill(FileAccBuf* b, void* handle) {
    uint32_t got = 0;
    uint32_t r = FileAccAlign_Read(b->m_pAlign, file_acc_valid_end(b), handle, b->m_pBufferAddr + b->m_bufferingSize,
                                   b->m_bufferSize - b->m_bufferingSize, &got);
    if (r == 0) b->m_bufferingSize += got;
    return r;
}

// Passes all 1, so a tail shorter than the unit is written too.
uint32_t file_acc_buf_flush(FileAccBuf* b, void* handle) { return FileAccBuf_WriteBack(b, handle, 1); }

// Serves a read from the window when it can. Otherwise the window is written back and either moved
// to the offset or bypassed, and with read fill it is loaded from the file before the copy. The
// result may be shorter than asked near the end of the file.
uint32_t file_acc_buf_read(FileAccBuf* b, uint64_t o, void* handle, void* pData, uint32_t n, uint32_t* pResultSize) {
    if (pData == nullptr || b == nullptr || pResultSize == nullptr) return FILE_ACC_ERR_ARGUMENT;
    *pResultSize = 0;
    if (n == 0) return 0;
    if (!FileAccBuf_IsInWindow(b, o, n)) {
        // A request larger than the buffer bypasses it, after the buffer's bytes reached the file.
        uint32_t r = FileAccBuf_WriteBack(b, handle, 1);
        if (r != 0) return r;
        // Bytes left after a full write-back are ones the file did not take. The window may not
        // move away from them, so the read goes around it.
        if (n > b->m_bufferSize || b->m_bufferingSize != 0)
            return FileAccAlign_Read(b->m_pAlign, o, handle, pData, n, pResultSize);
        b->m_bufferingOffset = o;
    }
    if (!FileAccBuf_IsBuffered(b, o, n)) {
        if (!b->m_readFill) {
            // The valid bytes may hold dirty data this read overlaps: they reach the file first.
            uint32_t r = FileAccBuf_WriteBack(b, handle, 1);
            if (r != 0) return r;
            if (b->m_bufferingSize == 0) b->m_bufferingOffset = o;
            return FileAccAlign_Read(b->m_pAlign, o, handle, pData, n, pResultSize);
        }
        uint32_t r = FileAccBuf_Fill(b, handle);
        if (r != 0 && r != FILE_ACC_ERR_END_OF_DATA) return r;
        // Fill may have added too little to reach the offset. With valid bytes from 0 to 300, a
        // read of 100 at 250 is cut to 50 and succeeds, while a read at 300 reports end of data.
        if (b->m_bufferingSize == 0 || o < b->m_bufferingOffset || o >= file_acc_valid_end(b))
            return FILE_ACC_ERR_END_OF_DATA;
        uint64_t left = file_acc_valid_end(b) - o;
        if (n > left) n = static_cast<uint32_t>(left);
    }
    std::memcpy(pData, b->m_pBufferAddr + (o - b->m_bufferingOffset), n);
    *pResultSize = n;
    return 0;
}

// A write that fits the window is copied into it, one larger than the buffer goes directly to the
// file, and others make the window move. Copied bytes reach the file only with a later write-back,
// so success here does not mean they are stored.
uint32_t file_acc_buf_write(FileAccBuf* b, uint64_t o, void* handle, const void* pData, uint32_t n,
                          uint32_t* pResultSize) {
    if (pData == nullptr || b == nullptr || pResultSize == nullptr) return FILE_ACC_ERR_ARGUMENT;
    *pResultSize = 0;
    if (n == 0) return 0;
    const uint8_t* data = static_cast<const uint8_t*>(pData);
    if (FileAccBuf_IsInWindow(b, o, n)) {
        // Overwriting valid bytes or appending right behind them needs no preparation. Any other
        // place in the window would leave a gap or run past the valid end, and is handled
        // according to the read fill setting.
        if (!FileAccBuf_IsBuffered(b, o, n) && o != file_acc_valid_end(b)) {
            if (!b->m_readFill) {
                uint32_t r = FileAccBuf_WriteBack(b, handle, 1);
                if (r != 0) return r;
                if (b->m_bufferingSize != 0) return FileAccAlign_Write(b->m_pAlign, 1, o, handle, pData, n, pResultSize);
                b->m_bufferingOffset = o;
            } else {
                // The gap must hold what the file has there. With 200 valid bytes from offset 0
                // and a write at 300, the fill loads from 200 on; if the file ends at 240, the
                // bytes from 240 to 299 become zero, so no stale memory gets written.
                uint32_t r = FileAccBuf_Fill(b, handle);
                if (r != 0 && r != FILE_ACC_ERR_END_OF_DATA) return r;
                uint64_t end = file_acc_valid_end(b);
                if (o > end) {
                    std::memset(b->m_pBufferAddr + (end - b->m_bufferingOffset), 0, static_cast<size_t>(o - end));
                    b->m_bufferingSize = static_cast<uint32_t>(o - b->m_bufferingOffset);
                }
            }
        }
        std::memcpy(b->m_pBufferAddr + (o - b->m_bufferingOffset), data, n);
        // The valid size grows only when the write passes the old end; overwriting bytes in the
        // middle leaves it alone.
        if (o + n > file_acc_valid_end(b)) b->m_bufferingSize = static_cast<uint32_t>(o + n - b->m_bufferingOffset);
        *pResultSize = n;
        b->m_bIsNeedWrite = 1;
        return 0;
    }
    if (n > b->m_bufferSize) {
        // Written back first, so that older bytes of the buffer never land over these.
        uint32_t r = FileAccBuf_WriteBack(b, handle, 1);
        if (r != 0) return r;
        return FileAccAlign_Write(b->m_pAlign, 1, o, handle, pData, n, pResultSize);
    }
    // Here the request fits the buffer but not the window's present place. Each round makes room
    // by a write-back and copies what fits. With a buffer of 1024, unit 512 and valid bytes 0 to
    // 1000, an append of 200 writes 512, keeps 488 at offset 512 and adds the 200 behind them.
    while (*pResultSize < n) {
        // Only when the write continues the valid bytes can a short tail wait, as the new bytes
        // will complete it. For any other offset the whole window has to go out before it can
        // move.
        uint8_t all = o == file_acc_valid_end(b) ? 0 : 1;
        uint32_t r = FileAccBuf_WriteBack(b, handle, all);
        if (r != 0) return r;
        if (b->m_bufferingSize == 0) b->m_bufferingOffset = o;
        // A file that took fewer bytes than asked keeps the buffer's bytes where they are:
        // the rest of a write that does not follow them goes to the file directly.
        if (o != file_acc_valid_end(b)) {
            uint32_t put = 0;
            r = FileAccAlign_Write(b->m_pAlign, 1, o, handle, data, n - *pResultSize, &put);
            *pResultSize += put;
            return r;
        }
        uint32_t room = b->m_bufferSize - b->m_bufferingSize;
        uint32_t rest = n - *pResultSize;
        uint32_t piece = rest < room ? rest : room;
        if (piece == 0) return FILE_ACC_ERR_ARGUMENT;  // a tail as large as the buffer cannot move
        std::memcpy(b->m_pBufferAddr + (o - b->m_bufferingOffset), data, piece);
        b->m_bufferingSize += piece;
        b->m_bIsNeedWrite = 1;
        *pResultSize += piece;
        o += piece;
        data += piece;
    }
    return 0;
}

// The fields of a buffer as traces, after each of its operations that succeeded.
void file_acc_dump(const FileAccBuf* b, const char* function) {
    // The read fill setting and the alignment object are not among the traced fields. Values are
    // printed as unsigned long, so where that type has 32 bits only the low half of an offset
    // appears.
    if (b == nullptr || (AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) == 0) return;
    const struct {
        const char* label;
        uint64_t value;
    } fields[] = {{"m_aviLogInst    ", reinterpret_cast<uintptr_t>(b->m_aviLogInst)},
                  {"m_startOffset   ", b->m_startOffset},
                  {"m_endOffset     ", b->m_endOffset},
                  {"m_pBufferAddr   ", reinterpret_cast<uintptr_t>(b->m_pBufferAddr)},
                  {"m_bufferSize    ", b->m_bufferSize},
                  {"m_bufferingOffset", b->m_bufferingOffset},
                  {"m_bufferingSize ", b->m_bufferingSize},
                  {"m_bIsNeedWrite  ", b->m_bIsNeedWrite}};
    for (const auto& f : fields)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[FileAccBuf][%s]:%s = 0x%lX\n", function, f.label,
                         static_cast<unsigned long>(f.value));
}

uint32_t FileAccBuf_Init(FileAccBuf* b, const CS_AviLog* log, const FileAccBufParam* pInitParam) {
    uint32_t r = file_acc_buf_init(b, log, pInitParam);
    if (r == 0) file_acc_dump(b, "FileAccBuf_Init");
    return r;
}

// Unlike the other traced operations, this one dumps the buffer whether or not the offset was in
// scope.
bool FileAccBuf_IsScope(const FileAccBuf* b, uint64_t fileOffset, uint64_t* pRwSize) {
    bool in = file_acc_buf_is_scope(b, fileOffset, pRwSize);
    file_acc_dump(b, "FileAccBuf_IsScope");
    return in;
}

uint32_t FileAccBuf_Flush(FileAccBuf* b, void* handle) {
    uint32_t r = file_acc_buf_flush(b, handle);
    if (r == 0) file_acc_dump(b, "FileAccBuf_Flush");
    return r;
}

uint32_t FileAccBuf_Read(FileAccBuf* b, uint64_t o, void* handle, void* pData, uint32_t n, uint32_t* pResultSize) {
    uint32_t r = file_acc_buf_read(b, o, handle, pData, n, pResultSize);
    if (r == 0) file_acc_dump(b, "FileAccBuf_Read");
    return r;
}

uint32_t FileAccBuf_Write(FileAccBuf* b, uint64_t o, void* handle, const void* pData, uint32_t n,
                          uint32_t* pResultSize) {
    uint32_t r = file_acc_buf_write(b, o, handle, pData, n, pResultSize);
    if (r == 0) file_acc_dump(b, "FileAccBuf_Write");
    return r;
}

}  // namespace

// The cache keeps its own file position and size, so the position of the underlying handle carries
// no meaning between calls: each transfer to the file seeks first.
struct FileAccCache {
    CS_AviLog* m_aviLogInst;
    uint64_t m_fileOffset;
    // Taken from the file at open and raised by writes, so it counts bytes that are still waiting
    // in a buffer.
    uint64_t m_fileSize;
    // One owned block that the init call divides among the buffers.
    uint8_t* m_pCacheAddr;
    uint32_t m_cacheSize;
    // The number of buffers allocated, which may be larger than the number laid out. Read, write
    // and close loop over this number.
    uint32_t m_bufferNum;
    FileAccBuf* m_pBuffer;
};

namespace {

// Allocates the cache, its area and its buffers, and undoes the earlier steps when one fails. The
// output pointer is set only once everything exists. The buffers still need the init call to get
// memory and scopes.
uint32_t file_acc_cache_new(uint32_t cacheSize, uint32_t bufferNum, CS_AviLog* aviLogInst, FileAccCache** ppAccCache) {
    if (cacheSize == 0 || bufferNum == 0 || ppAccCache == nullptr) return FILE_ACC_ERR_ARGUMENT;
    *ppAccCache = nullptr;
    FileAccCache* c = static_cast<FileAccCache*>(qmf_avi_Calloc(sizeof(FileAccCache)));
    if (c == nullptr) return FILE_ACC_ERR_NO_MEMORY;
    c->m_pCacheAddr = static_cast<uint8_t*>(qmf_avi_Calloc(cacheSize));
    if (c->m_pCacheAddr == nullptr) {
        qmf_avi_Free(c);
        return FILE_ACC_ERR_NO_MEMORY;
    }
    uint32_t r = FileAccBuf_New(bufferNum, &c->m_pBuffer);
    if (r != 0) {
        qmf_avi_Free(c->m_pCacheAddr);
        qmf_avi_Free(c);
        return r;
    }
    c->m_aviLogInst = aviLogInst;
    c->m_cacheSize = cacheSize;
    c->m_bufferNum = bufferNum;
    *ppAccCache = c;
    return 0;
}

// A layout beyond the cache's buffers or area is refused before any buffer is laid out.
uint32_t file_acc_cache_init(FileAccCache* pAccCache, FileAccCacheParam* param) {
    if (pAccCache == nullptr || param == nullptr || param->buffers == nullptr || param->count == 0)
        return FILE_ACC_ERR_ARGUMENT;
    if (param->count > pAccCache->m_bufferNum) return FILE_ACC_ERR_ARGUMENT;
    uint64_t total = 0;
    // Summed in 64 bits so that large sizes cannot wrap past the check. Since the total then fits
    // the 32-bit cache size, the running 32-bit position below cannot overflow either.
    for (uint32_t i = 0; i < param->count; ++i) total += param->buffers[i].bufferSize;
    if (total > pAccCache->m_cacheSize) return FILE_ACC_ERR_ARGUMENT;
    pAccCache->m_fileOffset = 0;
    pAccCache->m_fileSize = 0;
    uint32_t at = 0;
    for (uint32_t i = 0; i < param->count; ++i) {
        // This writes into the caller's parameters, replacing any address given there. Sizes 4096
        // and 1024 land at 0 and 4096 of the area, which must then have at least 5120 bytes.
        param->buffers[i].bufferAddr = pAccCache->m_pCacheAddr + at;
        at += param->buffers[i].bufferSize;
        uint32_t r = FileAccBuf_Init(&pAccCache->m_pBuffer[i], pAccCache->m_aviLogInst, &param->buffers[i]);
        // A failure here leaves the buffers before this one already laid out with the new
        // parameters.
        if (r != 0) return r;
    }
    return 0;
}

// With a null cache the call goes directly to the file interface, as do close, read, write, seek
// and size. Otherwise the file size is fetched once and tracked from then on. The buffers are left
// as they are, so they must hold nothing from an earlier file.
uint32_t file_acc_cache_open(FileAccCache* pAccCache, const char* pPath, uint32_t mode, void** pHandle) {
    if (pPath == nullptr || pHandle == nullptr) return FILE_ACC_ERR_ARGUMENT;
    uint32_t r = qmf_avi_HostFile_Open(pPath, mode, pHandle);
    if (pAccCache == nullptr) return r;
    if (r != 0) {
        file_acc_error("FileAccCache", "FileAccCache_Open", "CS_AviFileIf::Open", r);
        const uint32_t values[] = {604, file_acc_code(r), file_acc_value(pPath), mode, file_acc_value(pHandle)};
        file_acc_event(pAccCache->m_aviLogInst, kFileAccEventOpen, 5, values);
        return r;
    }
    uint64_t size = 0;
    r = qmf_avi_HostFile_GetFileSize(*pHandle, &size);
    if (r != 0) {
        file_acc_error("FileAccCache", "FileAccCache_Open", "CS_AviFileIf::GetFileSize", r);
        const uint32_t values[] = {624, file_acc_code(r), file_acc_value(*pHandle), file_acc_value(&size)};
        file_acc_event(pAccCache->m_aviLogInst, kFileAccEventSize, 4, values);
        // Nobody else would hold the handle: it is closed again.
        qmf_avi_HostFile_Close(*pHandle, 1);
        *pHandle = nullptr;
        return r;
    }
    pAccCache->m_fileOffset = 0;
    pAccCache->m_fileSize = size;
    return 0;
}

// An ordinary close writes all buffers back first; a compulsory one discards them.
uint32_t file_acc_cache_close(FileAccCache* pAccCache, void* handle, uint32_t bCompulsion) {
    if (handle == nullptr) return FILE_ACC_ERR_ARGUMENT;
    if (pAccCache == nullptr) return qmf_avi_HostFile_Close(handle, bCompulsion);
    if (bCompulsion == 0) {
        for (uint32_t i = 0; i < pAccCache->m_bufferNum; ++i) {
            uint32_t r = FileAccBuf_Flush(&pAccCache->m_pBuffer[i], handle);
            if (r != 0) {
                file_acc_error("FileAccCache", "FileAccCache_Close", "FileAccBuf_Flush", r);
                // The handle is still open at this point and the buffer keeps its bytes, so the
                // caller can try again or close compulsorily.
                return r;
            }
        }
    } else {
        // What the file did not take is dropped with it: kept, it would be written over
        // whatever the file holds at its next opening (a restored copy, say).
        for (uint32_t i = 0; i < pAccCache->m_bufferNum; ++i) {
            pAccCache->m_pBuffer[i].m_bufferingSize = 0;
            pAccCache->m_pBuffer[i].m_bIsNeedWrite = 0;
        }
    }
    uint32_t r = qmf_avi_HostFile_Close(handle, bCompulsion);
    if (r != 0) {
        file_acc_error("FileAccCache", "FileAccCache_Close", "CS_AviFileIf::Close", r);
        const uint32_t values[] = {1129, file_acc_code(r), file_acc_value(handle), bCompulsion};
        file_acc_event(pAccCache->m_aviLogInst, kFileAccEventClose, 4, values);
    }
    return r;
}

// Reads at the cache's position, walking the buffers in array order. With scopes 0 to 4096 and
// 4096 upward, 200 bytes at 4000 take 96 from the first buffer and 104 from the second. Scopes
// therefore need ascending order, as the walk does not go back.
uint32_t file_acc_cache_read(FileAccCache* pAccCache, void* handle, void* pData, uint32_t size, uint32_t* pResultSize) {
    if (pData == nullptr || pResultSize == nullptr) return FILE_ACC_ERR_ARGUMENT;
    *pResultSize = 0;
    if (pAccCache == nullptr) return qmf_avi_HostFile_Read(handle, pData, size, pResultSize);
    uint8_t* data = static_cast<uint8_t*>(pData);
    for (uint32_t i = 0; i < pAccCache->m_bufferNum; ++i) {
        uint64_t rest = 0;
        if (!FileAccBuf_IsScope(&pAccCache->m_pBuffer[i], pAccCache->m_fileOffset, &rest)) continue;
        uint64_t piece = size - *pResultSize;
        if (rest < piece) piece = rest;
        if (piece == 0) continue;
        uint32_t done = 0;
        uint32_t r = FileAccBuf_Read(&pAccCache->m_pBuffer[i], pAccCache->m_fileOffset, handle, data,
                                     static_cast<uint32_t>(piece), &done);
        if (r != 0) {
            file_acc_error("FileAccCache", "FileAccCache_Read", "FileAccBuf_Read", r);
            // Bytes served by earlier buffers stay counted in the result size and in the position,
            // although the call fails.
            return r;
        }
        pAccCache->m_fileOffset += done;
        *pResultSize += done;
        data += done;
    }
    // A position outside all scopes also ends here, as a success with zero bytes.
    return 0;
}

// Mirrors the read: the request is divided among the buffers by scope in one pass, and the
// position advances with what each accepted. A caller has to check the result size, since a part
// outside the scopes is left out without an error.
uint32_t file_acc_cache_write(FileAccCache* pAccCache, void* handle, const void* pData, uint32_t size,
                            uint32_t* pResultSize) {
    if (pData == nullptr || pResultSize == nullptr) return FILE_ACC_ERR_ARGUMENT;
    *pResultSize = 0;
    if (pAccCache == nullptr) return qmf_avi_HostFile_Write(handle, pData, size, pResultSize);
    const uint8_t* data = static_cast<const uint8_t*>(pData);
    for (uint32_t i = 0; i < pAccCache->m_bufferNum; ++i) {
        uint64_t rest = 0;
        if (!FileAccBuf_IsScope(&pAccCache->m_pBuffer[i], pAccCache->m_fileOffset, &rest)) continue;
        uint64_t piece = size - *pResultSize;
        if (rest < piece) piece = rest;
        if (piece == 0) continue;
        uint32_t done = 0;
        uint32_t r = FileAccBuf_Write(&pAccCache->m_pBuffer[i], pAccCache->m_fileOffset, handle, data,
                                      static_cast<uint32_t>(piece), &done);
        if (r != 0) {
            file_acc_error("FileAccCache", "FileAccCache_Write", "FileAccBuf_Write", r);
            return r;
        }
        pAccCache->m_fileOffset += done;
        *pResultSize += done;
        data += done;
        // The size only grows; overwriting earlier bytes leaves it alone. It is updated after each
        // buffer, so it stays right if a later buffer fails.
        if (pAccCache->m_fileOffset > pAccCache->m_fileSize) pAccCache->m_fileSize = pAccCache->m_fileOffset;
    }
    return 0;
}

// Moves only the cache's position and makes no file call. Positions past the end are accepted, and
// the size changes only when something is written there.
uint32_t file_acc_cache_seek(FileAccCache* pAccCache, void* handle, int64_t offset, uint32_t whence,
                           uint64_t* pResultOffset) {
    if (pResultOffset == nullptr) return FILE_ACC_ERR_ARGUMENT;
    if (pAccCache == nullptr) return qmf_avi_HostFile_Seek(handle, offset, whence, pResultOffset);
    uint64_t base;
    switch (whence) {
    case 0: base = 0; break;
    case 1: base = pAccCache->m_fileOffset; break;
    case 2: base = pAccCache->m_fileSize; break;
    default:
        file_acc_error("FileAccCache", "FileAccCache_Seek", "whence", whence);
        return FILE_ACC_ERR_ARGUMENT;
    }
    uint64_t to;
    if (offset < 0) {
        // Negates without overflow even for the smallest 64-bit value, whose positive counterpart
        // does not fit a signed type. For -5 this gives 4, then 5.
        uint64_t back = static_cast<uint64_t>(-(offset + 1)) + 1;
        // Seeking back past the beginning stops at zero: base 100 with offset -150 gives 0, not an
        // error.
        to = back > base ? 0 : base - back;
    } else {
        to = base + static_cast<uint64_t>(offset);
        // A sum that wraps is held at the largest offset instead of landing near the start of the
        // file.
        if (to < base) to = ~0ull;
    }
    pAccCache->m_fileOffset = to;
    *pResultOffset = to;
    return 0;
}

uint32_t file_acc_cache_getfilesize(FileAccCache* pAccCache, void* handle, uint64_t* pFileSize) {
    if (pFileSize == nullptr) return FILE_ACC_ERR_ARGUMENT;
    if (pAccCache == nullptr) return qmf_avi_HostFile_GetFileSize(handle, pFileSize);
    *pFileSize = pAccCache->m_fileSize;
    return 0;
}

// Nothing is written back and no handle is closed here, so the file has to be closed first or
// waiting bytes are lost.
uint32_t file_acc_cache_delete(FileAccCache* pAccCache) {
    if (pAccCache == nullptr) return FILE_ACC_ERR_ARGUMENT;
    FileAccBuf_Delete(pAccCache->m_pBuffer, pAccCache->m_bufferNum);
    qmf_avi_Free(pAccCache->m_pCacheAddr);
    qmf_avi_Free(pAccCache);
    return 0;
}

// The fields of a cache as traces, after each of its operations that succeeded.
void file_acc_dump(const FileAccCache* c, const char* function) {
    // The null test lets operations called without a cache pass through the tracing wrapper.
    if (c == nullptr || (AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) == 0) return;
    const struct {
        const char* label;
        uint64_t value;
    } fields[] = {{"m_aviLogInst", reinterpret_cast<uintptr_t>(c->m_aviLogInst)},
                  {"m_fileOffset", c->m_fileOffset},
                  {"m_fileSize  ", c->m_fileSize},
                  {"m_pCacheAddr", reinterpret_cast<uintptr_t>(c->m_pCacheAddr)},
                  {"m_cacheSize ", c->m_cacheSize},
                  {"m_bufferNum ", c->m_bufferNum},
                  {"m_pBuffer   ", reinterpret_cast<uintptr_t>(c->m_pBuffer)}};
    for (const auto& f : fields)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[FileAccCache][%s]:%s = 0x%lX\n", function, f.label,
                         static_cast<unsigned long>(f.value));
}

void file_acc_step(const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[FileAccCache][%s]:%s\n", function, text);
}

// Each operation traced from "start" to "end", the cache dumped after a success.
template <typename Call>
uint32_t file_acc_traced(const char* function, FileAccCache* const* cache, Call call) {
    file_acc_step(function, "start");
    uint32_t r = call();
    // The cache is reached through a pointer to the pointer because creation fills it in during
    // the call; reading it earlier would give the old value. After a failure it is not looked at.
    if (r == 0 && cache != nullptr) file_acc_dump(*cache, function);
    file_acc_step(function, "end");
    return r;
}

}  // namespace

uint32_t FileAccCache_New(uint32_t cacheSize, uint32_t bufferNum, CS_AviLog* aviLogInst, FileAccCache** ppAccCache) {
    // Hands on the caller's output pointer itself, so the dump shows the new cache. A null one is
    // refused inside the call and never dereferenced by the trace.
    return file_acc_traced("FileAccCache_New", ppAccCache,
                           [&] { return file_acc_cache_new(cacheSize, bufferNum, aviLogInst, ppAccCache); });
}

uint32_t FileAccCache_Init(FileAccCache* pAccCache, FileAccCacheParam* param) {
    return file_acc_traced("FileAccCache_Init", &pAccCache, [&] { return file_acc_cache_init(pAccCache, param); });
}

uint32_t FileAccCache_Open(FileAccCache* pAccCache, const char* pPath, uint32_t mode, void** pHandle) {
    return file_acc_traced("FileAccCache_Open", &pAccCache,
                           [&] { return file_acc_cache_open(pAccCache, pPath, mode, pHandle); });
}

uint32_t FileAccCache_Close(FileAccCache* pAccCache, void* handle, uint32_t bCompulsion) {
    return file_acc_traced("FileAccCache_Close", &pAccCache,
                           [&] { return file_acc_cache_close(pAccCache, handle, bCompulsion); });
}

uint32_t FileAccCache_Read(FileAccCache* pAccCache, void* handle, void* pData, uint32_t size, uint32_t* pResultSize) {
    return file_acc_traced("FileAccCache_Read", &pAccCache,
                           [&] { return file_acc_cache_read(pAccCache, handle, pData, size, pResultSize); });
}

uint32_t FileAccCache_Write(FileAccCache* pAccCache, void* handle, const void* pData, uint32_t size,
                            uint32_t* pResultSize) {
    return file_acc_traced("FileAccCache_Write", &pAccCache,
                           [&] { return file_acc_cache_write(pAccCache, handle, pData, size, pResultSize); });
}

uint32_t FileAccCache_Seek(FileAccCache* pAccCache, void* handle, int64_t offset, uint32_t whence,
                           uint64_t* pResultOffset) {
    return file_acc_traced("FileAccCache_Seek", &pAccCache,
                           [&] { return file_acc_cache_seek(pAccCache, handle, offset, whence, pResultOffset); });
}

uint32_t FileAccCache_GetFileSize(FileAccCache* pAccCache, void* handle, uint64_t* pFileSize) {
    return file_acc_traced("FileAccCache_GetFileSize", &pAccCache,
                           [&] { return file_acc_cache_getfilesize(pAccCache, handle, pFileSize); });
}

// The deleted cache is not dumped.
uint32_t FileAccCache_Delete(FileAccCache* pAccCache) {
    return file_acc_traced("FileAccCache_Delete", nullptr, [&] { return file_acc_cache_delete(pAccCache); });
}
