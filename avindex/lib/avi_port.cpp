// The memory port, the error hook and the stdio port of the library: memory and pending
// errors of the accessor whose registrations the calling thread holds (on the host, a
// thread without one may have a heap of its own), and streams through their access cache
// over a medium's files or the host sandbox's.
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <new>
#include <string>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/lib/avi_host_file.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/avi_lib.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

// The calling thread's registration: its heap and its pending I/O error.
struct AviHostHeap {
    // Zero means no limit: avi_heap_take then skips its size check and qmf_avi_GetRemainMemorySize
    // answers 0xFFFFFFFF.
    uint32_t limitBytes = 0;
    // Sum of the sizes asked for, without the 16 header bytes of each block. It is 64 bits wide,
    // so adding a 32-bit request in the limit check cannot wrap.
    uint64_t liveBytes = 0;
    uint32_t liveBlocks = 0;
    // Counts attempts, refused ones included, and never goes down; failAt is compared with this
    // number.
    uint32_t allocations = 0;
    uint32_t failAt = 0;  // allocation number that fails, 0 = none
    // Used for calls without a stream, and only when no stdio registration takes the error.
    uint32_t ioError = 0;
    uint32_t memoryError = 0;  // the managed memory's error word
};
// Null until qmf_avi_HostHeap_Attach runs on this thread. Without a managed memory, a null here
// makes allocations fail and qmf_avi_Free do nothing.
thread_local AviHostHeap* t_aviHeap = nullptr;

// Transfers of the calling thread's streams, and the one to refuse (0 = none).
struct AviHostTransfers {
    // Counted per thread over all its streams, at the file level below the access cache, so one
    // stream call need not equal one transfer.
    uint32_t writes = 0, reads = 0;
    uint32_t failWriteAt = 0, failReadAt = 0;
};
thread_local AviHostTransfers t_aviTransfers;
// The code avi_errno_code would give for EIO, so a refused transfer looks like a real device
// failure to the layers above.
constexpr uint32_t kAviRefusedTransfer = 0x2000u + EIO;

// Every block carries its size in front, so Free can count the bytes it gives back.
constexpr size_t kAviBlockHeader = 16;

// Takes a block from the thread's own heap, or returns null when there is no heap, the attempt is
// the one chosen to fail, the limit would be passed or the system has no memory. The live counters
// change only after the block exists, so a refused attempt needs no undoing.
void* avi_heap_take(uint32_t size, bool zero) {
    AviHostHeap* heap = t_aviHeap;
    if (heap == nullptr) return nullptr;
    // Counted before the checks: a refused attempt moves the number on, so the failure set by
    // failAt strikes once and the next attempt goes through.
    ++heap->allocations;
    if (heap->failAt != 0 && heap->allocations == heap->failAt) return nullptr;
    // The limit itself may be reached: with a limit of 100 and 60 bytes live, a request of 40
    // passes and one of 41 is refused.
    if (heap->limitBytes != 0 && heap->liveBytes + size > heap->limitBytes) return nullptr;
    unsigned char* raw = static_cast<unsigned char*>(zero ? std::calloc(1, size + kAviBlockHeader)
                                                          : std::malloc(size + kAviBlockHeader));
    if (raw == nullptr) return nullptr;
    // qmf_avi_Free reads the size back from this place, the start of the header.
    std::memcpy(raw, &size, sizeof size);
    heap->liveBytes += size;
    ++heap->liveBlocks;
    // Stepping over 16 bytes, rather than the 4 the size needs, keeps a 16-byte alignment that
    // malloc may have given the block.
    return raw + kAviBlockHeader;
}

// Shared by all threads; events may be touched only with the lock held.
struct AviTraceRing {
    sys::Mutex lock;
    std::deque<qmf_AviTraceEvent> events;
};
AviTraceRing& avi_trace_ring() {
    // Built on first use and never deleted, so a thread that still reports an error while the
    // process exits finds a live ring.
    static AviTraceRing* ring = new AviTraceRing;
    return *ring;
}
// Once this many events are held, each new one pushes out the oldest.
constexpr size_t kAviTraceKeep = 256;

// The open file behind a stream: a medium's file of the accessor's file interface, or a
// host sandbox file.
struct AviHostFile {
    // -1 when the file lies on a medium, and again after the descriptor has been closed.
    int fd;
    // This pointer decides the route: the HostFile functions test it first and use fd only when it
    // is null.
    void* medium;      // the file interface's handle, or null for a host file
    std::string path;  // as opened: its medium's free space is asked by it
};

// A path on a medium the installed file layer serves; any other is a host sandbox file.
bool avi_on_medium(const char* path) { return CS_AviFileIf::IsMediumPath(path); }

uint32_t avi_port_value(const void* p) { return sys::address_word(p); }

// One event of the streams in the binary log (log id 200, level 0).
void avi_port_event(uint32_t event, std::initializer_list<uint32_t> values) {
    CS_AviLog::WriteValues(event, 200, 0, static_cast<uint32_t>(values.size()), values.begin());
}

void avi_port_error(const char* function, const char* text) {
    // The monitor level is a set of bits; without the error bit nothing is printed, while the
    // caller still records its failure.
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[qmf_avi_stdio_cam][%s]:Error:%s\n", function, text);
}

// One writer for all threads, unlike the thread-local state above. While it is null, a write on a
// stream with backup switched on fails with QMF_AVI_ERR_INTERNAL.
qmf_AviBackupWriter s_aviBackupWriter = nullptr;

uint32_t avi_stream_fail(qmf_AviFile* stream, uint32_t code) {
    // The push keeps an error that is already pending, but the caller still gets the new code:
    // with 5 pending and 7 failing now, the stream keeps 5 and the function returns 7.
    qmf_avi_PushAviIOError(stream, code);
    return code;
}

// A failed platform call (-1 and errno) as a file-interface code: "no such path" as the
// file interface reports it, any other errno in the 0x2000 range of its own failures.
uint32_t avi_errno_code(long) {
    // errno has to be read before another call can change it, so this function must directly
    // follow the failed one. An errno of 0 is taken as EIO, so a failure cannot turn into a code
    // without a cause.
    long e = errno != 0 ? errno : EIO;
    if (e == ENOENT) return QMF_AVI_IO_ERR_NOT_FOUND;
    // Only the low byte of errno is kept, so the result stays between 0x2000 and 0x20FF; errno 28
    // gives 0x201C.
    return 0x2000u + static_cast<uint32_t>(e & 0xFF);
}

}  // namespace

// ---- memory port ------------------------------------------------------------------------

namespace {

// The managed memory hands out blocks on 4-byte bounds, as the camera's 32-bit objects
// need; the library's objects here hold 64-bit words and pointers. Each block is taken
// 8 bytes larger and handed out from its first 8-byte bound after a word that records how
// far in that is.
constexpr uint32_t kAviBlockAlign = 8;

// Rounds up from 4 bytes past the raw start, which leaves room for the distance word. If raw is at
// 0x1000 the block is at 0x1008 and the distance is 8; if raw is at 0x1004 the block is also at
// 0x1008 and the distance is 4. The shift is at most 8, so the extra 8 bytes cover it.
void* avi_managed_take(CS_AviStdlib* m, uint32_t size, bool zero) {
    // Without this check, size + 8 could wrap to a small number and the caller would get a block
    // far shorter than it asked for.
    if (size > 0xFFFFFFFFu - kAviBlockAlign) return nullptr;
    uint8_t* raw = static_cast<uint8_t*>(zero ? m->Calloc(size + kAviBlockAlign) : m->Malloc(size + kAviBlockAlign));
    if (raw == nullptr) return nullptr;
    uintptr_t at = (reinterpret_cast<uintptr_t>(raw) + 4 + kAviBlockAlign - 1) & ~uintptr_t(kAviBlockAlign - 1);
    uint8_t* block = reinterpret_cast<uint8_t*>(at);
    const uint32_t in = static_cast<uint32_t>(block - raw);  // 4 or 8
    // Written in front of the block, so memory zeroed by Calloc stays zero from the caller's first
    // byte on.
    std::memcpy(block - 4, &in, 4);
    return block;
}

// Reads the distance word in front of the block and frees the raw address the manager handed out,
// which lies 4 or 8 bytes lower. Null is turned away first because there is no word in front of
// it.
void avi_managed_give(CS_AviStdlib* m, void* block) {
    if (block == nullptr) return;
    uint32_t in = 0;
    std::memcpy(&in, static_cast<uint8_t*>(block) - 4, 4);
    m->Free(static_cast<uint8_t*>(block) - in);
}

}  // namespace

// The manager is looked up anew on each call and goes before the thread's own heap. The two lay
// out their blocks differently, so a block must be freed while the same source is in force that
// gave it.
void* qmf_avi_Malloc(uint32_t size) {
    if (CS_AviStdlib* m = qmf_avi_stdlib_Manager()) return avi_managed_take(m, size, false);
    return avi_heap_take(size, false);
}

void* qmf_avi_Calloc(uint32_t size) {
    if (CS_AviStdlib* m = qmf_avi_stdlib_Manager()) return avi_managed_take(m, size, true);
    return avi_heap_take(size, true);
}

// The block does not say where it came from; the route follows the registration held at this
// moment. A managed block has a 4-byte distance in front, a heap block a 16-byte header with its
// size.
void qmf_avi_Free(void* block) {
    if (CS_AviStdlib* m = qmf_avi_stdlib_Manager()) {
        avi_managed_give(m, block);
        return;
    }
    AviHostHeap* heap = t_aviHeap;
    // With no heap attached nothing is given back, so heap blocks have to be freed before
    // qmf_avi_HostHeap_Detach.
    if (block == nullptr || heap == nullptr) return;
    unsigned char* raw = static_cast<unsigned char*>(block) - kAviBlockHeader;
    uint32_t size = 0;
    std::memcpy(&size, raw, sizeof size);
    heap->liveBytes -= size;
    --heap->liveBlocks;
    std::free(raw);
}

uint32_t qmf_avi_GetRemainMemorySize() {
    if (CS_AviStdlib* m = qmf_avi_stdlib_Manager()) return m->GetRemainMemorySize();
    AviHostHeap* heap = t_aviHeap;
    if (heap == nullptr) return 0;
    if (heap->limitBytes == 0) return 0xFFFFFFFFu;
    // The comparison comes first so that the unsigned subtraction cannot go below zero. The
    // difference is at most limitBytes and therefore fits 32 bits.
    return heap->liveBytes >= heap->limitBytes ? 0 : static_cast<uint32_t>(heap->limitBytes - heap->liveBytes);
}

// A host heap has no region to lay out again and nothing to dump.
void qmf_avi_ResetManagedMemory(uint32_t size, void* table, uint32_t count) {
    if (CS_AviStdlib* m = qmf_avi_stdlib_Manager()) m->ResetManagedMemory(size, table, count);
}

void qmf_avi_DumpMemoryBlock() {
    if (CS_AviStdlib* m = qmf_avi_stdlib_Manager()) m->DumpMemoryBlock();
}

void qmf_avi_stdlib_MemoryCheckPoint(const char* text) {
    if (CS_AviStdlib* m = qmf_avi_stdlib_Manager()) m->MemoryCheckPoint(text);
}

// Reads and clears in one step, so a second call reports 0 unless a new error was set. A thread
// with neither manager nor heap gets QMF_AVI_ERR_INTERNAL, which is not a stored error and is not
// cleared by the call.
uint32_t qmf_avi_PopMemoryError() {
    if (CS_AviStdlib* m = qmf_avi_stdlib_Manager()) return m->TakeError();
    AviHostHeap* heap = t_aviHeap;
    if (heap == nullptr) return QMF_AVI_ERR_INTERNAL;
    uint32_t code = heap->memoryError;
    heap->memoryError = 0;
    return code;
}

// Replaces whatever was pending, unlike the I/O error push, which keeps the first. With neither
// manager nor heap the code is dropped.
void qmf_avi_SetMemoryError(uint32_t code) {
    if (CS_AviStdlib* m = qmf_avi_stdlib_Manager()) m->SetError(code);
    else if (t_aviHeap != nullptr) t_aviHeap->memoryError = code;
}

void qmf_avi_ClearMemoryError() {
    if (CS_AviStdlib* m = qmf_avi_stdlib_Manager()) m->ClearError();
    else if (t_aviHeap != nullptr) t_aviHeap->memoryError = 0;
}

// The first differing byte decides, compared unsigned: -1, 0 or 1.
int32_t qmf_avi_MemCmp(const void* a, const void* b, uint32_t length) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (uint32_t i = 0; i < length; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    // Also the answer for length 0, where neither pointer is read.
    return 0;
}

void qmf_avi_HostHeap_Attach(uint32_t limitBytes) {
    // A second attach changes nothing: the first limit and the running counts stay in force until
    // a detach.
    if (t_aviHeap != nullptr) return;
    t_aviHeap = new AviHostHeap;
    t_aviHeap->limitBytes = limitBytes;
}

// Drops the counters and pending errors, not the blocks still live. A later attach starts again
// from zero.
void qmf_avi_HostHeap_Detach() {
    delete t_aviHeap;
    t_aviHeap = nullptr;
}

void qmf_avi_HostHeap_FailNth(uint32_t n) {
    if (t_aviHeap == nullptr) return;
    // n counts from now: after 5 attempts, n = 2 sets failAt to 7, so the next allocation succeeds
    // and the one after it fails. Passing 0 cancels a failure not yet reached.
    t_aviHeap->failAt = n == 0 ? 0 : t_aviHeap->allocations + n;
}

uint32_t qmf_avi_HostHeap_AllocationCount() { return t_aviHeap ? t_aviHeap->allocations : 0; }
uint32_t qmf_avi_HostHeap_LiveBlocks() { return t_aviHeap ? t_aviHeap->liveBlocks : 0; }

void qmf_avi_HostFile_FailNthWrite(uint32_t n) {
    // Relative to the writes already attempted by this thread, so n = 1 refuses the very next one,
    // whichever stream makes it.
    t_aviTransfers.failWriteAt = n == 0 ? 0 : t_aviTransfers.writes + n;
}
void qmf_avi_HostFile_FailNthRead(uint32_t n) {
    t_aviTransfers.failReadAt = n == 0 ? 0 : t_aviTransfers.reads + n;
}
uint32_t qmf_avi_HostFile_WriteCount() { return t_aviTransfers.writes; }
uint32_t qmf_avi_HostFile_ReadCount() { return t_aviTransfers.reads; }

// ---- error hook -------------------------------------------------------------------------

// A failure goes to the binary log as an event of the function's number under log id 204
// (level 0, the status and the call site), and to the ring the host's tests read.
uint32_t qmf_avi_TraceError(uint32_t functionNumber, uint32_t status, uint32_t callSite) {
    // Success passes through without a trace, and a failure is returned unchanged, so a caller can
    // wrap its return value in this call.
    if (status == 0) return status;
    const uint32_t values[2] = {status, callSite};
    CS_AviLog::WriteValues(functionNumber, 204, 0, 2, values);
    AviTraceRing& ring = avi_trace_ring();
    ring.lock.lock();
    // Making room before the push keeps the ring from ever holding more than 256 events.
    if (ring.events.size() == kAviTraceKeep) ring.events.pop_front();
    ring.events.push_back({204, functionNumber, status, callSite});
    ring.lock.unlock();
    return status;
}

// The number can be out of date as soon as the lock is released, since other threads may add or
// clear events; qmf_avi_TraceLog_Get therefore checks its index again.
uint32_t qmf_avi_TraceLog_Count() {
    AviTraceRing& ring = avi_trace_ring();
    ring.lock.lock();
    uint32_t n = static_cast<uint32_t>(ring.events.size());
    ring.lock.unlock();
    return n;
}

// Index 0 is the oldest event kept. The event is copied out under the lock, and false leaves out
// untouched.
bool qmf_avi_TraceLog_Get(uint32_t index, qmf_AviTraceEvent* out) {
    AviTraceRing& ring = avi_trace_ring();
    ring.lock.lock();
    bool ok = index < ring.events.size() && out != nullptr;
    if (ok) *out = ring.events[index];
    ring.lock.unlock();
    return ok;
}

void qmf_avi_TraceLog_Clear() {
    AviTraceRing& ring = avi_trace_ring();
    ring.lock.lock();
    ring.events.clear();
    ring.lock.unlock();
}

// ---- pending I/O error ------------------------------------------------------------------

// Without a stream: the stdio registration the calling thread holds, else (on the host)
// its heap's.
void qmf_avi_InitAviIOError() {
    // A false answer from the stdio side means that no registration took the value, and only then
    // is the heap's word cleared.
    if (!qmf_avi_stdio_SetPending(0) && t_aviHeap != nullptr) t_aviHeap->ioError = 0;
}

// Looks without clearing. A non-zero answer need not be a stored error: without a stream,
// registration or heap it is QMF_AVI_IO_ERR_NO_REGISTRATION.
uint32_t qmf_avi_GetAviIOError(qmf_AviFile* stream) {
    if (stream != nullptr) return stream->ioError;
    uint32_t code = 0;
    if (qmf_avi_stdio_GetPending(&code)) return code;
    return t_aviHeap ? t_aviHeap->ioError : QMF_AVI_IO_ERR_NO_REGISTRATION;
}

// Returns the pending error and clears it in the same place: the stream if one is given, else the
// registration, else the heap. Until this or a set with 0 clears the error, later pushes are
// ignored.
uint32_t qmf_avi_PopAviIOError(qmf_AviFile* stream) {
    if (stream != nullptr) {
        uint32_t code = stream->ioError;
        stream->ioError = 0;
        return code;
    }
    uint32_t code = 0;
    if (qmf_avi_stdio_GetPending(&code)) {
        qmf_avi_stdio_SetPending(0);
        return code;
    }
    if (t_aviHeap == nullptr) return QMF_AVI_IO_ERR_NO_REGISTRATION;
    code = t_aviHeap->ioError;
    t_aviHeap->ioError = 0;
    return code;
}

// Overwrites any pending code; to keep the first failure of a series, use qmf_avi_PushAviIOError.
void qmf_avi_SetAviIOError(qmf_AviFile* stream, uint32_t code) {
    if (stream != nullptr)
        stream->ioError = code;
    else if (!qmf_avi_stdio_SetPending(code) && t_aviHeap != nullptr)
        t_aviHeap->ioError = code;
}

// Stores the code only when none is pending, so the first cause of a chain of failures survives.
// Returns 1 when the code was stored, and 0 when an older one was kept or there is no place to
// store it.
uint32_t qmf_avi_PushAviIOError(qmf_AviFile* stream, uint32_t code) {
    uint32_t pending = 0;
    // Tests for a place to store the code before asking for the pending error, because the getter
    // answers a missing place with a code of its own.
    if (stream == nullptr && !qmf_avi_stdio_GetPending(&pending) && t_aviHeap == nullptr) return 0;
    if (qmf_avi_GetAviIOError(stream) != 0) return 0;
    qmf_avi_SetAviIOError(stream, code);
    return 1;
}

void qmf_avi_SetBackupWriter(qmf_AviBackupWriter writer) { s_aviBackupWriter = writer; }

// ---- the file interface under the access cache ------------------------------------------

uint32_t qmf_avi_HostFile_Open(const char* path, uint32_t mode, void** handle) {
    // The handle is cleared before the path is looked at, so a failed open leaves null there and
    // not an old value.
    if (path == nullptr || handle == nullptr) return QMF_AVI_IO_ERR_ARGUMENT;
    *handle = nullptr;
    if (avi_on_medium(path)) {
        void* medium = nullptr;
        uint32_t r = CS_AviFileIf::Open(path, mode, &medium);
        if (r != 0) return r;
        AviHostFile* file = new (std::nothrow) AviHostFile{-1, medium, path};
        if (file == nullptr) {
            // The medium's file is already open here and nobody else holds its handle, so it is
            // closed by compulsion before the error is returned.
            CS_AviFileIf::Close(medium, 1);
            return CS_AVI_FILE_ERR_GENERAL;
        }
        *handle = file;
        return 0;
    }
    int flags;
    // Create and update-create both make a missing file, but only create cuts an existing one to
    // zero length; update-create keeps its contents. The plain read and update modes need the file
    // to exist.
    switch (mode) {
    case QMF_AVI_OPEN_READ: flags = O_RDONLY; break;
    case QMF_AVI_OPEN_UPDATE: flags = O_RDWR; break;
    case QMF_AVI_OPEN_CREATE: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    case QMF_AVI_OPEN_UPDATE_CREATE: flags = O_RDWR | O_CREAT; break;
    default: return CS_AVI_FILE_ERR_PARAM;
    }
    int fd = posix::open(path, flags, 0644);
    if (fd < 0) return avi_errno_code(fd);
    *handle = new AviHostFile{fd, nullptr, path};
    return 0;
}

// The wrapper is freed only when the close succeeded or was compulsory. After a failed ordinary
// close the handle is still valid and must be passed in again with compulsion set, as
// qmf_avi_FClose does through the cache.
uint32_t qmf_avi_HostFile_Close(void* handle, uint32_t compulsion) {
    if (handle == nullptr) return QMF_AVI_IO_ERR_ARGUMENT;
    AviHostFile* file = static_cast<AviHostFile*>(handle);
    uint32_t result = 0;
    if (file->medium != nullptr) {
        result = CS_AviFileIf::Close(file->medium, compulsion);
        if (result == 0 || compulsion != 0) file->medium = nullptr;  // given up by the interface
    } else if (file->fd >= 0) {
        int r = posix::close(file->fd);
        // Forgotten even when the close failed, so the compulsory second call does not close a
        // number that may by then belong to another file; it just deletes the wrapper.
        file->fd = -1;
        if (r < 0) result = avi_errno_code(r);
    }
    if (result == 0 || compulsion != 0) delete file;
    return result;
}

uint32_t qmf_avi_HostFile_Read(void* handle, void* data, uint32_t size, uint32_t* done) {
    if (handle == nullptr || data == nullptr || done == nullptr) return QMF_AVI_IO_ERR_ARGUMENT;
    *done = 0;
    // Counted before the comparison, so the count is at least 1 here and a failReadAt of 0 matches
    // nothing. A refused read leaves done at 0 and does not move the file.
    if (++t_aviTransfers.reads == t_aviTransfers.failReadAt) return kAviRefusedTransfer;
    AviHostFile* file = static_cast<AviHostFile*>(handle);
    if (file->medium != nullptr) return CS_AviFileIf::Read(file->medium, data, size, done);
    // A read may return fewer bytes than asked for, so the loop goes on until the size is reached,
    // the file ends or an error comes. After an error, done still tells how many bytes arrived.
    while (*done < size) {
        ssize_t n = posix::read(file->fd, static_cast<char*>(data) + *done, size - *done);
        if (n < 0) return avi_errno_code(n);
        if (n == 0) break;  // end of file: a short count, no error
        *done += static_cast<uint32_t>(n);
    }
    return 0;
}

uint32_t qmf_avi_HostFile_Write(void* handle, const void* data, uint32_t size, uint32_t* done) {
    if (handle == nullptr || data == nullptr || done == nullptr) return QMF_AVI_IO_ERR_ARGUMENT;
    *done = 0;
    if (++t_aviTransfers.writes == t_aviTransfers.failWriteAt) return kAviRefusedTransfer;
    AviHostFile* file = static_cast<AviHostFile*>(handle);
    if (file->medium != nullptr) return CS_AviFileIf::Write(file->medium, data, size, done);
    // Repeats after partial writes. On failure done holds the bytes already written, which stay in
    // the file.
    while (*done < size) {
        ssize_t n = posix::write(file->fd, static_cast<const char*>(data) + *done, size - *done);
        if (n <= 0) {
            // A write that takes no bytes sets no errno, so it is given the meaning of a full
            // disk; without that the loop could spin or report a stale cause.
            if (n == 0) errno = ENOSPC;
            return avi_errno_code(n);
        }
        *done += static_cast<uint32_t>(n);
    }
    return 0;
}

uint32_t qmf_avi_HostFile_Seek(void* handle, int64_t offset, uint32_t whence, uint64_t* position) {
    if (handle == nullptr || position == nullptr) return QMF_AVI_IO_ERR_ARGUMENT;
    AviHostFile* file = static_cast<AviHostFile*>(handle);
    if (file->medium != nullptr) return CS_AviFileIf::Seek(file->medium, offset, whence, position);
    // Guards the table below: whence 0, 1 and 2 stand for start, current position and end. For a
    // medium the value is passed on as it is.
    if (whence > 2) return CS_AVI_FILE_ERR_PARAM;
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t r = posix::lseek(file->fd, static_cast<off_t>(offset), kWhence[whence]);
    if (r < 0) return avi_errno_code(static_cast<long>(r));
    *position = static_cast<uint64_t>(r);
    return 0;
}

// For a host file the size is found by seeking to the end, after noting the position so that it
// can be put back.
uint32_t qmf_avi_HostFile_GetFileSize(void* handle, uint64_t* size) {
    if (handle == nullptr || size == nullptr) return QMF_AVI_IO_ERR_ARGUMENT;
    AviHostFile* file = static_cast<AviHostFile*>(handle);
    if (file->medium != nullptr) return CS_AviFileIf::GetFileSize(file->medium, size);
    off_t here = posix::lseek(file->fd, 0, SEEK_CUR);
    // If the first seek failed the second is skipped, which leaves errno as the first one set it.
    off_t end = here < 0 ? here : posix::lseek(file->fd, 0, SEEK_END);
    if (here < 0 || end < 0) return avi_errno_code(static_cast<long>(here < 0 ? here : end));
    // Reads and writes go on from the descriptor's position, so without this the next transfer
    // would start at the end of the file.
    posix::lseek(file->fd, here, SEEK_SET);
    *size = static_cast<uint64_t>(end);
    return 0;
}

uint32_t qmf_avi_HostFile_GetFreeSpace(void* handle, uint64_t* bytes) {
    if (handle == nullptr || bytes == nullptr) return QMF_AVI_IO_ERR_ARGUMENT;
    AviHostFile* file = static_cast<AviHostFile*>(handle);
    if (file->medium != nullptr) {
        // The medium is named by the first letter of the path as opened: a path that starts with A
        // asks for "A:\".
        const char drive[4] = {file->path[0], ':', '\\', '\0'};
        uint64_t values[4] = {};
        uint32_t r = CS_AviFileIf::GetMediaRemainInfo(drive, values);
        if (r == 0) *bytes = values[1];
        return r;
    }
    struct statvfs st {};
    // Asked by path, not by descriptor, so the path must still lead to the file system. f_bavail
    // counts blocks open to ordinary users in units of f_frsize.
    if (int rc = posix::statvfs(file->path.c_str(), &st); rc != 0) return avi_errno_code(rc);
    *bytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    return 0;
}

// ---- streams ----------------------------------------------------------------------------

// Through the stream's access cache, or straight to the file when it has none.
namespace {
FileAccCache* avi_stream_cache(const qmf_AviFile* stream) { return static_cast<FileAccCache*>(stream->accessCache); }
}  // namespace

// On success the stream holds the handle that later calls pass to the cache. Failures are returned
// and, if there is a stream, also left pending on it.
uint32_t qmf_avi_FOpen(const char* path, qmf_AviFile* stream, uint32_t mode) {
    if (stream == nullptr) {
        avi_port_event(4153, {avi_port_value(path), 0});
        return QMF_AVI_IO_ERR_ARGUMENT;
    }
    if (path == nullptr) {
        avi_port_event(4153, {0, avi_port_value(stream), avi_port_value(stream)});
        return avi_stream_fail(stream, QMF_AVI_IO_ERR_ARGUMENT);
    }
    void* handle = nullptr;
    uint32_t r = FileAccCache_Open(avi_stream_cache(stream), path, mode, &handle);
    if (r != 0) {
        // A null handle marks the stream as closed, and the other stream calls turn it away on
        // that mark.
        stream->handle = nullptr;
        return avi_stream_fail(stream, r);
    }
    stream->handle = handle;
    return 0;
}

// A close that fails (a buffer not written back, the file's own close) is followed by the
// compulsory close: the stream is closed either way and the first failure is reported.
uint32_t qmf_avi_FClose(qmf_AviFile* stream) {
    // A second close ends here: it returns the argument error but leaves nothing pending on the
    // stream.
    if (stream == nullptr || stream->handle == nullptr) {
        avi_port_event(4154, {0});
        return QMF_AVI_IO_ERR_ARGUMENT;
    }
    FileAccCache* cache = avi_stream_cache(stream);
    uint32_t r = FileAccCache_Close(cache, stream->handle, 0);
    if (r != 0) FileAccCache_Close(cache, stream->handle, 1);
    stream->handle = nullptr;
    return r != 0 ? avi_stream_fail(stream, r) : 0;
}

// Returns the number of bytes read. Zero can mean a failure or the end of the file; only a failure
// leaves a pending error. A length of 0 counts as a bad argument.
uint32_t qmf_avi_FRead(void* buffer, uint32_t length, qmf_AviFile* stream) {
    if (stream == nullptr || buffer == nullptr || stream->handle == nullptr || length == 0) {
        avi_port_event(4159, {avi_port_value(buffer), length, avi_port_value(stream),
                              stream != nullptr ? avi_port_value(stream->handle) : 0});
        if (stream != nullptr) avi_stream_fail(stream, QMF_AVI_IO_ERR_ARGUMENT);
        return 0;
    }
    uint32_t done = 0;
    uint32_t r = FileAccCache_Read(avi_stream_cache(stream), stream->handle, buffer, length, &done);
    if (r != 0) {
        avi_stream_fail(stream, r);
        // Bytes that arrived before the failure are not reported, though the buffer may already
        // have changed.
        return 0;
    }
    return done;
}

// With the backup switch on and a backup cache attached, the write is registered there
// first, at the stream's position; a registration that fails writes nothing.
uint32_t qmf_avi_FWrite(const void* data, uint32_t length, qmf_AviFile* stream) {
    if (stream == nullptr || data == nullptr || stream->handle == nullptr || length == 0) {
        avi_port_event(4160, {avi_port_value(data), length, avi_port_value(stream),
                              stream != nullptr ? avi_port_value(stream->handle) : 0});
        if (stream != nullptr) avi_stream_fail(stream, QMF_AVI_IO_ERR_ARGUMENT);
        return 0;
    }
    FileAccCache* cache = avi_stream_cache(stream);
    if (stream->backupSwitch == 1 && stream->backupCache != nullptr) {
        uint64_t position = 0;
        // A seek by 0 from the current position moves nothing and serves to ask where the coming
        // write will land. It has to come before the write, which moves the position.
        uint32_t r = FileAccCache_Seek(cache, stream->handle, 0, QMF_AVI_SEEK_CUR, &position);
        if (r == 0) r = s_aviBackupWriter != nullptr ? s_aviBackupWriter(stream, position, length, data)
                                                     : QMF_AVI_ERR_INTERNAL;
        if (r != 0) {
            avi_stream_fail(stream, r);
            return 0;
        }
    }
    uint32_t done = 0;
    uint32_t r = FileAccCache_Write(cache, stream->handle, data, length, &done);
    if (r != 0) {
        avi_stream_fail(stream, r);
        return 0;
    }
    return done;
}

// The offset is signed 32-bit, so one call moves at most 2^31 - 1 bytes forward; avi_seek_to
// chains calls to go further.
uint32_t qmf_avi_FSeek(qmf_AviFile* stream, int32_t offset, uint32_t whence) {
    if (stream == nullptr || stream->handle == nullptr) {
        avi_port_event(4156, {avi_port_value(stream), static_cast<uint32_t>(offset), whence, 0});
        return stream ? avi_stream_fail(stream, QMF_AVI_IO_ERR_ARGUMENT) : QMF_AVI_IO_ERR_ARGUMENT;
    }
    if (whence > 2) {
        avi_port_event(4157, {whence});
        return avi_stream_fail(stream, QMF_AVI_IO_ERR_ARGUMENT);
    }
    uint64_t position = 0;
    uint32_t r = FileAccCache_Seek(avi_stream_cache(stream), stream->handle, offset, whence, &position);
    if (r != 0) {
        avi_port_error("qmf_avi_FSeek", "NG");
        return avi_stream_fail(stream, r);
    }
    return 0;
}

// Failure is told by kQmfAviNoFileSize, with the cause pending on the stream if there is one.
uint32_t qmf_avi_FTell(qmf_AviFile* stream) {
    if (stream == nullptr || stream->handle == nullptr) {
        avi_port_event(4155, {0});
        if (stream != nullptr) avi_stream_fail(stream, QMF_AVI_IO_ERR_ARGUMENT);
        return kQmfAviNoFileSize;
    }
    uint64_t position = 0;
    uint32_t r = FileAccCache_Seek(avi_stream_cache(stream), stream->handle, 0, QMF_AVI_SEEK_CUR, &position);
    if (r != 0) {
        avi_stream_fail(stream, r);
        return kQmfAviNoFileSize;
    }
    return static_cast<uint32_t>(position);
}

uint32_t qmf_avi_FGetFileSize(qmf_AviFile* stream) {
    if (stream == nullptr || stream->handle == nullptr) {
        avi_port_event(4158, {avi_port_value(stream), 0});
        if (stream != nullptr) avi_stream_fail(stream, QMF_AVI_IO_ERR_ARGUMENT);
        return kQmfAviNoFileSize;
    }
    uint64_t size = 0;
    uint32_t r = FileAccCache_GetFileSize(avi_stream_cache(stream), stream->handle, &size);
    if (r != 0) {
        avi_stream_fail(stream, r);
        return kQmfAviNoFileSize;
    }
    // A size of 4294967296 would read as 0 once cut to 32 bits, so from there on the call fails
    // with a code of its own.
    if (size >= (1ull << 32)) {
        avi_stream_fail(stream, QMF_AVI_IO_ERR_SIZE_BEYOND_32);
        return kQmfAviNoFileSize;
    }
    return static_cast<uint32_t>(size);
}

// Goes to the file without asking the access cache. Its errors are only returned, not left pending
// on the stream.
uint32_t qmf_avi_FGetFreeSpace(qmf_AviFile* stream, uint64_t* bytes) {
    if (stream == nullptr || stream->handle == nullptr || bytes == nullptr) return QMF_AVI_IO_ERR_ARGUMENT;
    return qmf_avi_HostFile_GetFreeSpace(stream->handle, bytes);
}

// Big-endian: bytes 0x12 0x34 give 0x1234. The value is set even after a short read, with the
// missing bytes as 0, so only a return of 2 says that it is whole.
uint32_t qmf_avi_FRead16(uint16_t* value, qmf_AviFile* stream) {
    uint8_t b[2] = {0, 0};
    uint32_t n = qmf_avi_FRead(b, 2, stream);
    if (value != nullptr) *value = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return n;
}

uint32_t qmf_avi_FRead32(uint32_t* value, qmf_AviFile* stream) {
    uint8_t b[4] = {0, 0, 0, 0};
    uint32_t n = qmf_avi_FRead(b, 4, stream);
    // The bytes are widened before shifting, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    if (value != nullptr) *value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return n;
}

uint32_t qmf_avi_FWrite16(uint16_t value, qmf_AviFile* stream) {
    // High byte first, whatever the host's byte order: 0x1234 is written as 0x12, 0x34.
    uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return qmf_avi_FWrite(b, 2, stream);
}

uint32_t qmf_avi_FWrite32(uint32_t value, qmf_AviFile* stream) {
    uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                    static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return qmf_avi_FWrite(b, 4, stream);
}

// ---- positioned transfer ----------------------------------------------------------------

namespace {

// Reaches a 64-bit position with signed 32-bit seeks. For 5000000000 it seeks to 2147483647 from
// the start, then moves on by 2147483647 and by 705032706. Callers test only for non-zero; the
// cause is pending on the stream.
uint32_t avi_seek_to(qmf_AviFile* file, uint64_t position) {
    constexpr uint64_t kFirstStep = 2147483647u;
    if (position < (1ull << 31)) return qmf_avi_FSeek(file, static_cast<int32_t>(position), QMF_AVI_SEEK_SET);
    if (qmf_avi_FSeek(file, static_cast<int32_t>(kFirstStep), QMF_AVI_SEEK_SET) != 0) return 2;
    uint64_t rest = position - kFirstStep;
    while (rest > 0) {  // a rest past 2^31 - 1 takes further steps
        uint64_t step = rest < kFirstStep ? rest : kFirstStep;
        if (qmf_avi_FSeek(file, static_cast<int32_t>(step), QMF_AVI_SEEK_CUR) != 0) return 2;
        rest -= step;
    }
    return 0;
}

}  // namespace

// Success means the full length was read, so running into the end of the file is QMF_AVI_ERR_IO
// although no error is then pending. Length 0 succeeds without seeking or looking at the file.
uint32_t qmf_avi_ReadAt(qmf_AviFile* file, uint64_t position, uint32_t length, void* buffer) {
    if (length == 0) return 0;
    if (avi_seek_to(file, position) != 0) return QMF_AVI_ERR_IO;
    return qmf_avi_FRead(buffer, length, file) == length ? 0 : QMF_AVI_ERR_IO;
}

// Moves the stream's position and leaves it behind the written bytes. It goes through
// qmf_avi_FWrite, so the backup registration applies here too.
uint32_t qmf_avi_WriteAt(qmf_AviFile* file, uint64_t position, uint32_t length, const void* buffer) {
    if (length == 0) return 0;
    if (avi_seek_to(file, position) != 0) return QMF_AVI_ERR_IO;
    return qmf_avi_FWrite(buffer, length, file) == length ? 0 : QMF_AVI_ERR_IO;
}
