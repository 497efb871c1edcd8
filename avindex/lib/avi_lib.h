// The AV index media database library: the interface every user of the library calls.
//
// The library keeps the AV index of one medium in files its caller opens and hands in. It
// works on the caller's thread only; one index object, and everything reached from it, is
// used by one thread at a time. Every function returns a 32-bit result, 0 for success, and
// hands outputs through pointer arguments. Everything stored is big-endian; the typed
// accessors give values in host order.
//
// This header holds, bottom up:
//   - result codes;
//   - the memory port, the comparison and the API error hook;
//   - the stdio port (files handed in by the caller) and positioned I/O;
//   - date, time and wide-number utilities;
//   - the paged element array and its stack;
//   - the block file (an area's equal-sized blocks over one or more files);
//   - the link-cache set (the entries' block chains);
//   - the allocation bitmap;
//   - the index object's flat API: the object, its states and its files;
//   - the database core: record section, fixed records, entry area and its map, entries as
//     block chains and their attribute record stream;
//   - the record container of the record section and the block-chain cache;
//   - the small containers: array, bit set, node list, match lists, node pool, hash table;
//   - the entries' attribute fields and sub-records, and the byte array (tag 308), which
//     holds the allocation bitmaps.
// avindex/README.md lists the names older callers use and the names here they map onto.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- result codes ------------------------------------------------------------------------

constexpr uint32_t QMF_AVI_OK = 0;
constexpr uint32_t QMF_AVI_ERR_NO_MEMORY = 1;
constexpr uint32_t QMF_AVI_ERR_IO = 2;
constexpr uint32_t QMF_AVI_ERR_NULL_OBJECT = 4;
constexpr uint32_t QMF_AVI_ERR_BAD_ARGUMENT = 6;
constexpr uint32_t QMF_AVI_ERR_ABSENT = 9;
constexpr uint32_t QMF_AVI_ERR_INTERNAL = 10;
constexpr uint32_t QMF_AVI_ERR_RANGE = 12;
constexpr uint32_t QMF_AVI_ERR_NOT_USABLE = 13;
constexpr uint32_t QMF_AVI_ERR_STATE = 17;
constexpr uint32_t QMF_AVI_ERR_MISSING = 16385;
constexpr uint32_t QMF_AVI_ERR_RECORD_NUMBER = 16386;
constexpr uint32_t QMF_AVI_ERR_PARENT_KIND = 16388;
constexpr uint32_t QMF_AVI_ERR_ENTRY_TYPE = 16389;
constexpr uint32_t QMF_AVI_ERR_IDS_EXHAUSTED = 16392;
constexpr uint32_t QMF_AVI_ERR_VERSION_MAJOR = 20225;
constexpr uint32_t QMF_AVI_ERR_VERSION_MINOR = 20226;

// The stdio port's own codes (file-interface codes pass through unchanged).
constexpr uint32_t QMF_AVI_IO_ERR_NO_REGISTRATION = 6;
constexpr uint32_t QMF_AVI_IO_ERR_ARGUMENT = 4114;
constexpr uint32_t QMF_AVI_IO_ERR_SIZE_BEYOND_32 = 4124;
constexpr uint32_t QMF_AVI_IO_ERR_NOT_FOUND = 8457;  // the file interface's "no such path"

// An entry id: the number (from 1) of the entry's head block in the entry area; 0 is none.
typedef uint32_t qmf_AviEntryId;

struct qmf_AviIndex;  // the index object, first argument of every qmf_AviApi_ function
struct qmf_AviDb;     // the database core under the index object: records, areas, entries
struct qmf_AviRecordFile;  // the record container of the property file's record section
struct qmf_AviPictureFormat;  // a thumbnail area's picture format (below)

// ---- memory port, comparison, error hook --------------------------------------------------

// A block from the heap registered for the calling thread; null when the thread has none
// or the heap cannot give it. Callers report null as result 1.
void* qmf_avi_Malloc(uint32_t size);
void* qmf_avi_Calloc(uint32_t size);
// Returns a block to the calling thread's heap; null, or a thread without a heap, does
// nothing.
void qmf_avi_Free(void* block);
// The first differing byte, compared unsigned, decides: -1 when a's is smaller, 1 when it
// is larger; 0 when the ranges hold the same bytes (and for a length of 0).
int32_t qmf_avi_MemCmp(const void* a, const void* b, uint32_t length);
// When status is not 0, writes one event to the binary log under log id 204 with the
// function number as its code and the status and the call-site number as its values. Returns status unchanged, so an API function can
// pass every result through it.
uint32_t qmf_avi_TraceError(uint32_t functionNumber, uint32_t status, uint32_t callSite);

// ---- stdio port ---------------------------------------------------------------------------

// The stream record of a file the caller opened and handed in. It lives in the caller's
// file object; the library never opens or closes a file it is handed.
struct qmf_AviFile {
    void* handle = nullptr;      // the open file; null while closed
    uint32_t ioError = 0;        // pending I/O error of this stream, 0 = none
    uint8_t backupSwitch = 0;    // 1: writes are also registered in the backup cache
    uint8_t savedBackupSwitch = 0;
    void* backupCache = nullptr;
    void* accessCache = nullptr;  // the file's access cache, null for an uncached file
};

// Open modes, passed on to the file interface unchanged.
constexpr uint32_t QMF_AVI_OPEN_READ = 0;          // an existing file, read only
constexpr uint32_t QMF_AVI_OPEN_UPDATE = 2;        // an existing file, read and write
constexpr uint32_t QMF_AVI_OPEN_CREATE = 3;        // a new empty file (an old one is emptied), read and write
constexpr uint32_t QMF_AVI_OPEN_UPDATE_CREATE = 4; // read and write, created when missing

constexpr uint32_t QMF_AVI_SEEK_SET = 0;
constexpr uint32_t QMF_AVI_SEEK_CUR = 1;
constexpr uint32_t QMF_AVI_SEEK_END = 2;
constexpr uint32_t kQmfAviNoFileSize = 0xFFFFFFFFu;

// Every stream and path operation both returns its failure and leaves it pending: on the
// stream, or (without one) on the calling thread's registration. A pending error stays
// until it is popped; a later failure does not replace it.
uint32_t qmf_avi_FOpen(const char* path, qmf_AviFile* stream, uint32_t mode);
uint32_t qmf_avi_FClose(qmf_AviFile* stream);
// Bytes moved; 0 after an error.
uint32_t qmf_avi_FRead(void* buffer, uint32_t length, qmf_AviFile* stream);
uint32_t qmf_avi_FWrite(const void* data, uint32_t length, qmf_AviFile* stream);
// The offset is sign-extended; whence 0 start, 1 current position, 2 end.
uint32_t qmf_avi_FSeek(qmf_AviFile* stream, int32_t offset, uint32_t whence);
// The position's low 32 bits; 0xFFFFFFFF on failure.
uint32_t qmf_avi_FTell(qmf_AviFile* stream);
// The size; 0xFFFFFFFF when the file is not open, the file interface fails, or (4124
// pending) the size needs more than 32 bits.
uint32_t qmf_avi_FGetFileSize(qmf_AviFile* stream);
// The bytes free on the medium that holds the stream's file (bytes still in the stream's
// cache not counted); the file interface's code when it cannot tell.
uint32_t qmf_avi_FGetFreeSpace(qmf_AviFile* stream, uint64_t* bytes);
uint32_t qmf_avi_FRead16(uint16_t* value, qmf_AviFile* stream);
uint32_t qmf_avi_FRead32(uint32_t* value, qmf_AviFile* stream);
uint32_t qmf_avi_FWrite16(uint16_t value, qmf_AviFile* stream);
uint32_t qmf_avi_FWrite32(uint32_t value, qmf_AviFile* stream);

// Pending I/O error: stream, or null for the calling thread's registration.
void qmf_avi_InitAviIOError();
// Returns the pending error and clears it; without a stream and without a registration of
// the calling thread: 6, nothing changed.
uint32_t qmf_avi_PopAviIOError(qmf_AviFile* stream);
uint32_t qmf_avi_GetAviIOError(qmf_AviFile* stream);
// Stores the code unconditionally.
void qmf_avi_SetAviIOError(qmf_AviFile* stream, uint32_t code);
// Stores the code only when none is pending: the first error since the last pop wins.
// 1 when stored.
uint32_t qmf_avi_PushAviIOError(qmf_AviFile* stream, uint32_t code);

// The backup cache's registration of a write to a stream whose backup switch is 1 and that
// has a backup cache: (stream, the stream's position, length, data) → 0 or the failure,
// which leaves the write undone. Installed by the backup cache's owner; without one such
// a write fails with 10.
typedef uint32_t (*qmf_AviBackupWriter)(qmf_AviFile* stream, uint64_t position, uint32_t length, const void* data);
void qmf_avi_SetBackupWriter(qmf_AviBackupWriter writer);

// Positioned transfer: a position of 2^31 or more is reached by two seeks (to 2^31 - 1
// from the start, then the rest from there). A length of 0 does nothing. 2 when a seek
// fails or fewer bytes than asked for move.
uint32_t qmf_avi_ReadAt(qmf_AviFile* file, uint64_t position, uint32_t length, void* buffer);
uint32_t qmf_avi_WriteAt(qmf_AviFile* file, uint64_t position, uint32_t length, const void* buffer);

// ---- file access cache ------------------------------------------------------------------------

// Buffers between a file's stream and the file interface: the cache keeps the file's
// position and size itself and divides its area among buffers, each serving a range of
// offsets as a write-back buffer (with an optional read fill) whose transfers are cut at
// an alignment unit. Every operation but New, Init and Delete takes a null cache and then
// goes straight to the file interface. Results: 0, 4119 (a null pointer, a zero size or
// count, whence not 0-2), 32769 (out of memory), 8453 (end of data) or the file
// interface's own code.
class CS_AviLog;
struct FileAccCache;
// One buffer's layout: it serves offsets in [startOffset, endOffset); Init fills in its
// address; the alignment unit (0 = transfers not cut) is read once at Init.
struct FileAccBufParam {
    uint64_t startOffset;
    uint64_t endOffset;
    uint8_t* bufferAddr;
    uint32_t bufferSize;
    uint8_t readFill;
    const uint32_t* alignmentUnit;
};
// At most the cache's buffer count of buffers, their sizes adding up to at most its size.
struct FileAccCacheParam {
    uint32_t count;
    FileAccBufParam* buffers;
};
constexpr uint32_t FILE_ACC_ERR_ARGUMENT = 4119;
constexpr uint32_t FILE_ACC_ERR_NO_MEMORY = 0x8001;
constexpr uint32_t FILE_ACC_ERR_END_OF_DATA = 0x2105;
uint32_t FileAccCache_New(uint32_t cacheSize, uint32_t bufferNum, CS_AviLog* aviLogInst, FileAccCache** ppAccCache);
uint32_t FileAccCache_Init(FileAccCache* pAccCache, FileAccCacheParam* param);
// Position 0 and the file's size, the buffers untouched.
uint32_t FileAccCache_Open(FileAccCache* pAccCache, const char* pPath, uint32_t mode, void** pHandle);
// Without compulsion every buffer is flushed first (a failing flush leaves the file open);
// with it the file is closed unflushed and what the buffers held is dropped.
uint32_t FileAccCache_Close(FileAccCache* pAccCache, void* handle, uint32_t bCompulsion);
// From and at the cache's position; a short count is a result, not an error.
uint32_t FileAccCache_Read(FileAccCache* pAccCache, void* handle, void* pData, uint32_t size, uint32_t* pResultSize);
uint32_t FileAccCache_Write(FileAccCache* pAccCache, void* handle, const void* pData, uint32_t size,
                            uint32_t* pResultSize);
// With a cache only its position moves: clamped at 0 below and at all ones above.
uint32_t FileAccCache_Seek(FileAccCache* pAccCache, void* handle, int64_t offset, uint32_t whence,
                           uint64_t* pResultOffset);
// With a cache its size, bytes still in the buffers included.
uint32_t FileAccCache_GetFileSize(FileAccCache* pAccCache, void* handle, uint64_t* pFileSize);
// Frees buffers and cache without a flush.
uint32_t FileAccCache_Delete(FileAccCache* pAccCache);

// ---- the adapters' registration tables ----------------------------------------------------

// Every accessor registers in the stdio adapter and in the memory adapter when it is
// initialised, and the SDK layer locks its two registrations for the calling thread
// around each call into the library (stdio first, then memory; unlocked in the same
// order), so that an operation deep in the library finds its accessor by the calling
// thread: memory comes from the accessor's memory manager and pending errors without a
// stream stay in its stdio registration. On the host a thread that holds no registration
// uses the heap qmf_avi_HostHeap_Attach may have given it.
typedef uintptr_t qmf_AviThreadId;
// 0, or 1 when the table cannot be allocated (the adapter stays uninitialised). An
// adapter already initialised keeps its table: 0.
uint32_t qmf_avi_stdio_Init(uint32_t tableSize);
uint32_t qmf_avi_stdlib_Init(uint32_t tableSize);
// Frees the table; every registration is gone.
void qmf_avi_stdio_Fin();
void qmf_avi_stdlib_Fin();
// A null accessor (or memory manager), or an adapter not initialised: nothing. An
// accessor already registered keeps its entry; a full table leaves it unregistered.
void qmf_avi_stdio_Regist(const void* accessor);
void qmf_avi_stdlib_Regist(const void* accessor, void* memoryManager);
void qmf_avi_stdio_Unregist(const void* accessor);
void qmf_avi_stdlib_Unregist(const void* accessor);
// Lock blocks while another thread holds the accessor's entry, then records the thread
// as its owner; an accessor not registered: nothing. Unlock clears the owner first.
void qmf_avi_stdio_Lock(const void* accessor, qmf_AviThreadId thread);
void qmf_avi_stdlib_Lock(const void* accessor, qmf_AviThreadId thread);
void qmf_avi_stdio_Unlock(const void* accessor);
void qmf_avi_stdlib_Unlock(const void* accessor);
// The first entry (in table order) the calling thread holds; -1 when none, or when the
// adapter is not initialised.
int32_t qmf_avi_stdio_GetRegistIdx();
int32_t qmf_avi_stdlib_GetRegistIdx();
// The calling thread's id, as Lock takes it.
qmf_AviThreadId qmf_avi_GetThreadId();

// ---- managed memory of the calling thread's registration -----------------------------------

// Without a registration: nothing, 0, 10 (PopMemoryError).
void qmf_avi_ResetManagedMemory(uint32_t size, void* table, uint32_t count);
uint32_t qmf_avi_GetRemainMemorySize();
// Returns the memory error word and clears it.
void qmf_avi_SetMemoryError(uint32_t code);
void qmf_avi_ClearMemoryError();
// A check point the libraries mark with a function name and " Start" or " End"; it does
// nothing.
void qmf_avi_stdlib_MemoryCheckPoint(const char* text);
void qmf_avi_DumpMemoryBlock();

// ---- path operations ---------------------------------------------------------------------

// The date-time record the path operations write: the file system's fields, each 16 bits.
struct qmf_AviPathDateTime {
    int16_t timeZone;  // minutes
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
};
// Attribute bits of Chmod and ModChmod.
constexpr uint32_t QMF_AVI_ATTR_READ_ONLY = 0x01;
constexpr uint32_t QMF_AVI_ATTR_HIDDEN = 0x02;
constexpr uint32_t QMF_AVI_ATTR_SYSTEM = 0x04;
constexpr uint32_t QMF_AVI_ATTR_ARCHIVE = 0x20;

// Carried out on the accessor's file interface; a failure is returned and left pending on
// the calling thread's registration. A missing path or out argument: 4114.
uint32_t qmf_avi_Mkdir(const char* path);
uint32_t qmf_avi_DeleteFile(const char* path);
uint32_t qmf_avi_Chmod(const char* path, uint32_t attributes);
// Each of the bits 0x02, 0x20, 0x04, 0x01 ends set when it is not in clear and is set now
// or in set (clear wins); written only when the attributes change.
uint32_t qmf_avi_ModChmod(const char* path, uint32_t set, uint32_t clear);
// Outputs zeroed first; a path that does not exist gives exists 0 and result 0.
uint32_t qmf_avi_IsExistPath(const char* path, uint32_t* exists, uint32_t* isDirectory);
// The size in two words: A the high half, B the low half.
uint32_t qmf_avi_IsExistFile(const char* path, uint32_t* exists, uint32_t* isDirectory, uint32_t* sizeWordA,
                             uint32_t* sizeWordB, qmf_AviPathDateTime* created, qmf_AviPathDateTime* modified,
                             uint8_t* readOnly, uint8_t* system, uint8_t* hidden);
uint32_t qmf_avi_GetFileModificationTime(const char* path, uint32_t* exists, qmf_AviPathDateTime* modified);
// The medium's whole and remaining size as the file interface reports them.
uint32_t qmf_avi_GetMediaRemainInfo(const char* path, uint64_t* wholeSize, uint64_t* remainingSize);

// ---- date, time and wide numbers ----------------------------------------------------------

// A calendar record. The library counts time as unsigned 32-bit seconds since
// 1972-01-01 00:00:00.
struct qmf_AviDateTime {
    uint16_t year;
    uint8_t month;   // 1-12
    uint8_t day;     // 1-31
    uint8_t hour;    // 0-23
    uint8_t minute;  // 0-59
    uint8_t second;  // 0-59
};

// Flag -1 (seconds 0) before 1972; flag 1 when the count would pass 2^32 - 1 (seconds hold
// the partial sum); else 0. Result 6 for a month, day, hour, minute or second out of range
// (February has 29 days in a leap year: divisible by 4, except years whose remainder
// modulo 400 is 100, 200 or 300); else 0.
uint32_t qmf_avi_DateToSeconds(const qmf_AviDateTime* date, int32_t* flag, uint32_t* seconds);
// 6 for a year before 1972, for an overflow of the years (seconds 0xFFFFFFFF) and for a
// field out of range; else 0.
uint32_t qmf_avi_DateToSecondsStrict(const qmf_AviDateTime* date, uint32_t* seconds);
uint32_t qmf_avi_SecondsToDate(uint32_t seconds, qmf_AviDateTime* date);
// out 1 when a > b, -1 when a < b, 0 when equal.
uint32_t qmf_avi_Compare64(uint32_t aHigh, uint32_t aLow, uint32_t bHigh, uint32_t bLow, int32_t* out);
// 1 with both words all ones when the sum needs more than 64 bits.
uint32_t qmf_avi_Add64(uint32_t aHigh, uint32_t aLow, uint32_t bHigh, uint32_t bLow, uint32_t* high,
                       uint32_t* low);
// 1 with both words 0 when b > a.
uint32_t qmf_avi_Sub64(uint32_t aHigh, uint32_t aLow, uint32_t bHigh, uint32_t bLow, uint32_t* high,
                       uint32_t* low);
// A 40-bit number stored in 5 bytes: byte 0 bits 32-39, bytes 1-4 bits 31-0.
uint32_t qmf_avi_Read40(const uint8_t* bytes, uint32_t* high, uint32_t* low);
uint32_t qmf_avi_Write40(uint32_t high, uint32_t low, uint8_t* bytes);
// Unsigned 32 x 32 -> 64; 64 / 32 (the remainder dropped; a zero divisor gives all ones).
uint32_t qmf_avi_Mul32x32(uint32_t a, uint32_t b, uint32_t* high, uint32_t* low);
uint32_t qmf_avi_Div64By32(uint32_t high, uint32_t low, uint32_t divisor, uint32_t* outHigh, uint32_t* outLow);
// 1 with both words all ones when the product needs more than 64 bits.
uint32_t qmf_avi_Mul64By32(uint32_t high, uint32_t low, uint32_t m, uint32_t* outHigh, uint32_t* outLow);
// b signed (its high word); 1 with (0x7FFFFFFF, 0xFFFFFFFF) when a positive b carries past
// 64 bits.
uint32_t qmf_avi_AddSigned64(uint32_t aHigh, uint32_t aLow, int32_t bHigh, uint32_t bLow, uint32_t* high,
                             uint32_t* low);
// Signed order: high words signed, low words unsigned; out 1, -1 or 0.
void qmf_avi_CompareSigned64(int32_t aHigh, uint32_t aLow, int32_t bHigh, uint32_t bLow, int32_t* out);
uint64_t qmf_avi_Make64(uint32_t low, uint32_t high);
// An event with the function number as its code, log id 204, level 1 and no values.
void qmf_avi_TraceCall(uint32_t functionNumber);
// The camera clock: its time-zone offset in minutes and its local time, and that time as
// UTC, in seconds since 1972; 10 when the clock cannot be read.
uint32_t qmf_avi_GetTimeZone(int16_t* offset);
uint32_t qmf_avi_GetLocalSeconds(uint32_t* seconds);
uint32_t qmf_avi_GetUtcSeconds(uint32_t* seconds);
// The string routines of the accessor: copy the source with its terminator to the
// destination, or append it behind the destination's string; both return the destination.
char* qmf_avi_StrCpy(char* destination, const char* source);
char* qmf_avi_StrCat(char* destination, const char* source);

// ---- paged element array ------------------------------------------------------------------

// A growable array of fixed-size elements in equal pages; results 0, 1 no memory, 6 a zero
// size at creation, 10 a range that does not fit its page, 12 an index out of range.
struct qmf_AviPagedArray;
uint32_t qmf_AviPagedArray_New(uint32_t elemSize, uint32_t perPage, qmf_AviPagedArray** out);
uint32_t qmf_AviPagedArray_Delete(qmf_AviPagedArray* array);
uint32_t qmf_AviPagedArray_GetCount(const qmf_AviPagedArray* array, uint32_t* count);
uint32_t qmf_AviPagedArray_Get(const qmf_AviPagedArray* array, uint32_t index, void* destination);
uint32_t qmf_AviPagedArray_Set(qmf_AviPagedArray* array, uint32_t index, const void* source);
uint32_t qmf_AviPagedArray_Append(qmf_AviPagedArray* array, const void* source);
// index = count appends; 12 above it.
uint32_t qmf_AviPagedArray_Insert(qmf_AviPagedArray* array, uint32_t index, const void* source);
uint32_t qmf_AviPagedArray_Remove(qmf_AviPagedArray* array, uint32_t index);
// One more page at the end of the chain (10 when a page would hold no bytes), and the bytes
// of a page by its number from 0 (null at or past the page count).
uint32_t qmf_AviPagedArray_AddPage(qmf_AviPagedArray* array);
void* qmf_AviPagedArray_GetPage(const qmf_AviPagedArray* array, uint32_t page);

// A last-in-first-out stack over a paged array; Peek and Pop of an empty stack give 13.
struct qmf_AviStack;
uint32_t qmf_AviStack_New(uint32_t elemSize, uint32_t perPage, qmf_AviStack** out);
uint32_t qmf_AviStack_Delete(qmf_AviStack* stack);
uint32_t qmf_AviStack_IsEmpty(const qmf_AviStack* stack, uint32_t* empty);
uint32_t qmf_AviStack_Push(qmf_AviStack* stack, const void* element);
uint32_t qmf_AviStack_Peek(const qmf_AviStack* stack, void* element);
uint32_t qmf_AviStack_Pop(qmf_AviStack* stack, void* element);
uint32_t qmf_AviStack_Clear(qmf_AviStack* stack);

// ---- block file ---------------------------------------------------------------------------

// An area's equal-sized blocks ("records"), numbered from 1, mapped onto regions
// (extents) of one or more files of the stdio port. Created inactive the blocks are only
// mapped: reads and writes give 13 and growing does no I/O. Results: 1 no memory, 2 file
// I/O, 6 bad argument, 10 a zero-sized buffer where data must move, 12 a byte range
// outside the block or an extent index out of range, 13 not active or no file attached,
// 16386 block 0 or beyond the block count.
struct qmf_AviBlockFile;
struct qmf_AviBlockExtent {
    qmf_AviFile* file;
    uint32_t offset;  // byte position of the extent's first block in the file
    uint32_t first;   // number of its first block
    uint32_t count;   // blocks in the extent
};
// 6 for a block size of 0, or when active with an incomplete cache shape
// (blocksPerLine or lineCount 0) and a transfer size of 0.
uint32_t qmf_AviBlockFile_New(uint32_t blockSize, uint32_t active, uint32_t blocksPerLine,
                              uint32_t lineCount, uint32_t transferSize, qmf_AviBlockFile** out);
// Frees everything; dirty blocks are not written back (flush first); the files stay open.
uint32_t qmf_AviBlockFile_Delete(qmf_AviBlockFile* blocks);
// Maps n blocks that exist in file from offset on. When active the file's size is checked
// first: unknown 2, too short 6.
uint32_t qmf_AviBlockFile_AttachRegion(qmf_AviBlockFile* blocks, qmf_AviFile* file, uint32_t offset,
                                       uint32_t n);
// As AttachRegion for a new region, which (when active) is first filled with zeros.
uint32_t qmf_AviBlockFile_AddZeroRegion(qmf_AviBlockFile* blocks, qmf_AviFile* file, uint32_t offset,
                                        uint32_t n);
// Adds n zero blocks behind the last extent.
uint32_t qmf_AviBlockFile_AppendZeroRecords(qmf_AviBlockFile* blocks, uint32_t n);
// Moves an extent's bytes inside its file to newOffset (overlapping ranges move intact).
uint32_t qmf_AviBlockFile_MoveExtent(qmf_AviBlockFile* blocks, uint32_t index, uint32_t newOffset);
uint32_t qmf_AviBlockFile_GetExtentCount(const qmf_AviBlockFile* blocks, uint32_t* count);
uint32_t qmf_AviBlockFile_GetExtent(const qmf_AviBlockFile* blocks, uint32_t index, qmf_AviBlockExtent* out);
uint32_t qmf_AviBlockFile_GetRecordCount(const qmf_AviBlockFile* blocks, uint32_t* count);
uint32_t qmf_AviBlockFile_Read(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint32_t length,
                               void* destination);
uint32_t qmf_AviBlockFile_Write(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint32_t length,
                                const void* source);
uint32_t qmf_AviBlockFile_ReadU16(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint16_t* value);
uint32_t qmf_AviBlockFile_ReadU32(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint32_t* value);
uint32_t qmf_AviBlockFile_WriteU16(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint16_t value);
uint32_t qmf_AviBlockFile_WriteU32(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint32_t value);
uint32_t qmf_AviBlockFile_Flush(qmf_AviBlockFile* blocks);

// ---- link-cache set -----------------------------------------------------------------------

// The block chains of entries: block n of a chain follows block n - 1 through the
// next-block field (the u32 at kQmfAviNextBlockOffset of each block). One chain cache per
// recently used chain head, remembering the links it read or was given; the least recently
// used one is emptied and reused. A link written past the set is not seen until its head's
// entry is taken or dropped.
constexpr uint32_t kQmfAviNextBlockOffset = 10;
struct qmf_AviLinkCacheSet;
// 6 for a null block file, a count of 0 or a share (totalBytes / count) of 3 bytes or
// less; 1 without memory.
uint32_t qmf_AviLinkCacheSet_New(qmf_AviBlockFile* blocks, uint32_t totalBytes, uint32_t count,
                                 qmf_AviLinkCacheSet** out);
uint32_t qmf_AviLinkCacheSet_Delete(qmf_AviLinkCacheSet* set);
// Records block as the successor of the chain's block at position (nothing is written).
uint32_t qmf_AviLinkCacheSet_SetLink(qmf_AviLinkCacheSet* set, uint32_t head, uint32_t position, uint32_t block);
// Block n (0 = the head) of the chain; 0 when the chain is shorter.
uint32_t qmf_AviLinkCacheSet_GetNth(qmf_AviLinkCacheSet* set, uint32_t head, uint32_t n, uint32_t* out);
// The block that follows block n (whose number the caller knows); 0 at the chain's end.
uint32_t qmf_AviLinkCacheSet_GetNthOrNext(qmf_AviLinkCacheSet* set, uint32_t head, uint32_t n,
                                          uint32_t blockAtN, uint32_t* out);
// Forgets what is cached for the chain.
uint32_t qmf_AviLinkCacheSet_Drop(qmf_AviLinkCacheSet* set, uint32_t head);
// The entry index holding the head, or -1.
uint32_t qmf_AviLinkCacheSet_Find(const qmf_AviLinkCacheSet* set, uint32_t head, int32_t* out);

// ---- allocation bitmap --------------------------------------------------------------------

// One bit per record of a table, bit n (from 1) being bit 7 - ((n - 1) mod 8) of byte
// (n - 1) / 8, stored in the byte array (tag 308) of one entry of the database core. A set
// bit: the record is taken. One window of windowSize bytes is held in memory; every change
// is written through.
struct qmf_AviBitmap;
uint32_t qmf_AviBitmap_New(qmf_AviDb* db, uint32_t windowSize, qmf_AviBitmap** out);
uint32_t qmf_AviBitmap_Delete(qmf_AviBitmap* bitmap);
uint32_t qmf_AviBitmap_Create(qmf_AviBitmap* bitmap, qmf_AviEntryId entry);
uint32_t qmf_AviBitmap_Attach(qmf_AviBitmap* bitmap, qmf_AviEntryId entry, uint32_t highest);
uint32_t qmf_AviBitmap_GetEntry(const qmf_AviBitmap* bitmap, qmf_AviEntryId* out);
uint32_t qmf_AviBitmap_AddLimit(qmf_AviBitmap* bitmap, uint32_t n);
uint32_t qmf_AviBitmap_Extend(qmf_AviBitmap* bitmap, uint32_t bytes);
uint32_t qmf_AviBitmap_FindFree(qmf_AviBitmap* bitmap, uint32_t from, uint32_t* out);
uint32_t qmf_AviBitmap_FindRun(qmf_AviBitmap* bitmap, uint32_t from, uint32_t length, uint32_t* start,
                               uint32_t* needsGrow);
uint32_t qmf_AviBitmap_SetRange(qmf_AviBitmap* bitmap, uint32_t a, uint32_t b, uint32_t* changed,
                                uint32_t* newHighest);
uint32_t qmf_AviBitmap_ClearRange(qmf_AviBitmap* bitmap, uint32_t a, uint32_t b, uint32_t* changed,
                                  uint32_t* newHighest);
uint32_t qmf_AviBitmap_Flush(qmf_AviBitmap* bitmap);

// ---- the index object's flat API ----------------------------------------------------------

// Creation parameters of a new index, in this order.
struct qmf_AviCreateParams {
    uint32_t sectionCapacity;
    uint16_t formatVersion;  // must be 2
    uint16_t minorVersion;   // at most 266
    uint16_t ownerId;
    uint32_t time;
    uint32_t areaCapacity;
    uint32_t word20;
};
// The record section grows in steps of entry-area block size x growthMultiplier bytes.
struct qmf_AviSectionConfig {
    uint32_t bufferCapacity;  // at least 12
    uint32_t growthMultiplier;
};
struct qmf_AviAreaConfig {
    uint32_t memoryBudget;  // bytes
    uint32_t cacheLineCount;
    uint32_t growthUnit;  // blocks, not 0
};
constexpr uint32_t kQmfAviFileIdLength = 12;
constexpr uint32_t kQmfAviNoIndexCode = 0x7FFF;

uint32_t qmf_AviApi_NewAVIndex(qmf_AviIndex** out);
uint32_t qmf_AviApi_DeleteAVIndex(qmf_AviIndex* index);
uint32_t qmf_AviApi_SetThumbPictFileAccessFlag(qmf_AviIndex* index, uint32_t flag);
uint32_t qmf_AviApi_CreatePropFile(qmf_AviIndex* index, qmf_AviFile* propFile, const uint8_t* fileId,
                                   const qmf_AviCreateParams* params, uint32_t indexCode,
                                   uint32_t blockSize, uint32_t firstFileBlocks,
                                   const qmf_AviSectionConfig* section, const qmf_AviAreaConfig* area,
                                   uint32_t rootBlocks, uint32_t mapBlocks);
uint32_t qmf_AviApi_ReadPropFile(qmf_AviIndex* index, qmf_AviFile* propFile, const qmf_AviSectionConfig* section,
                                 const qmf_AviAreaConfig* area);
uint32_t qmf_AviApi_ReadNextPropFile(qmf_AviIndex* index, qmf_AviFile* file);
uint32_t qmf_AviApi_Flush(qmf_AviIndex* index);
uint32_t qmf_AviApi_GetAccessPermission(qmf_AviIndex* index, uint32_t* readPermitted, uint32_t* writePermitted);
// A further entry-area file of blockCount blocks, in state 18.
uint32_t qmf_AviApi_AddPropFile(qmf_AviIndex* index, qmf_AviFile* file, const uint8_t* fileId, uint32_t blockCount);
// Thumbnail picture files and extension files, in state 18 and the sub-state each needs:
// create with the first file (no area yet), read the first file of an area and then its
// next ones (areas recorded), add a file (all attached). A picture format and an area
// configuration as for the database core; mapBlocks 0 makes no allocation map.
uint32_t qmf_AviApi_CreateThumbPictFile(qmf_AviIndex* index, qmf_AviFile* file, const uint8_t* fileId,
                                        const qmf_AviPictureFormat* format, uint32_t blockSize, uint32_t blockCount,
                                        const qmf_AviAreaConfig* area, uint32_t mapBlocks, uint32_t* areaNumber);
uint32_t qmf_AviApi_ReadThumbPictFile(qmf_AviIndex* index, uint32_t area, qmf_AviFile* file,
                                      const qmf_AviAreaConfig* config);
uint32_t qmf_AviApi_ReadNextThumbPictFile(qmf_AviIndex* index, uint32_t area, qmf_AviFile* file);
uint32_t qmf_AviApi_AddThumbPictFile(qmf_AviIndex* index, uint32_t area, qmf_AviFile* file, const uint8_t* fileId,
                                     uint32_t blockCount);
uint32_t qmf_AviApi_CreateExtensionFile(qmf_AviIndex* index, qmf_AviFile* file, const uint8_t* fileId,
                                        uint32_t blockSize, uint32_t blockCount, const qmf_AviAreaConfig* area,
                                        uint32_t mapBlocks);
uint32_t qmf_AviApi_ReadExtensionFile(qmf_AviIndex* index, qmf_AviFile* file, const qmf_AviAreaConfig* config);
uint32_t qmf_AviApi_ReadNextExtensionFile(qmf_AviIndex* index, qmf_AviFile* file);
uint32_t qmf_AviApi_AddExtensionFile(qmf_AviIndex* index, qmf_AviFile* file, const uint8_t* fileId,
                                     uint32_t blockCount);
// The state byte (1, 2, 17, 18) and the thumbnail ('!' .. '$') and extension ('1' .. '4')
// sub-states, for callers that report them.
uint32_t qmf_AviApi_GetFileStates(qmf_AviIndex* index, uint8_t* state, uint8_t* thumbState, uint8_t* extState);
// The database core behind a loaded index (states 17 and 18), for the layers and tools
// that read records and entries directly.
uint32_t qmf_AviApi_GetDatabaseCore(qmf_AviIndex* index, qmf_AviDb** out);

// ---- database core: section, fixed records, entry area ------------------------------------

// The object behind one AV index: the record container of the property file's record
// section, the fixed records in it and the entry area's block file. Results as the index
// object's; a record the format fixes that is missing gives 9 (16385 when a section is
// opened), and a range or room refusal of the container at a fixed position gives 10.
constexpr uint32_t QMF_AVI_ERR_AREA_FULL = 16391;
constexpr uint32_t kQmfAviMaxThumbnailAreas = 15;
constexpr uint32_t kQmfAviBlockHeaderSize = 14;
constexpr uint32_t kQmfAviMaxIndexStringChars = 252;
uint32_t qmf_AviDb_New(qmf_AviDb** out);
uint32_t qmf_AviDb_Delete(qmf_AviDb* db);
uint32_t qmf_AviDb_CreateSection(qmf_AviDb* db, qmf_AviFile* file, uint32_t sectionSize, uint16_t formatVersion,
                                 uint16_t minorVersion, uint32_t entryBlockSize, const qmf_AviSectionConfig* config);
// Opens the section and checks records 1, 6 and 33 and the areas' block counts (16385).
uint32_t qmf_AviDb_OpenSection(qmf_AviDb* db, qmf_AviFile* file, const qmf_AviSectionConfig* config);
uint32_t qmf_AviDb_Flush(qmf_AviDb* db);
// Grows the section in steps of the growth unit so n more bytes fit, moving the entry
// area's first range behind the new capacity.
uint32_t qmf_AviDb_EnsureRecordRoom(qmf_AviDb* db, uint32_t n);
uint32_t qmf_AviDb_GetSectionCapacity(const qmf_AviDb* db, uint32_t* out);
uint32_t qmf_AviDb_GetSectionUsedLength(const qmf_AviDb* db, uint32_t* out);
// The record container's header: section capacity, used length, format and minor version.
uint32_t qmf_AviDb_GetHeaderWords(const qmf_AviDb* db, uint32_t* capacity, uint32_t* used, uint16_t* version,
                                  uint16_t* minor);
uint32_t qmf_AviDb_GetFormatVersion(const qmf_AviDb* db, uint16_t* out);
uint32_t qmf_AviDb_SetFormatVersion(qmf_AviDb* db, uint16_t value);
uint32_t qmf_AviDb_GetMinorVersion(const qmf_AviDb* db, uint16_t* out);
uint32_t qmf_AviDb_SetMinorVersion(qmf_AviDb* db, uint16_t value);
// The record container, for the layers that read records directly.
uint32_t qmf_AviDb_GetRecordFile(const qmf_AviDb* db, qmf_AviRecordFile** out);

// Fixed records; 16396 when the record exists.
uint32_t qmf_AviDb_CreateIndexHeader(qmf_AviDb* db, uint16_t creatorOwner, uint16_t modifierOwner,
                                     uint32_t creationTime, uint32_t modificationTime, uint32_t flags,
                                     uint32_t areaCapacity, uint32_t word20);
uint32_t qmf_AviDb_CreateIndexUniqueId(qmf_AviDb* db);
uint32_t qmf_AviDb_CreateIndexOptions(qmf_AviDb* db);
uint32_t qmf_AviDb_CreateIndexStrings(qmf_AviDb* db);
uint32_t qmf_AviDb_CreateRecordRegistryRef(qmf_AviDb* db, qmf_AviEntryId entry);
uint32_t qmf_AviDb_CreateEntryAreaDescriptor(qmf_AviDb* db);
uint32_t qmf_AviDb_CreateIndexCode(qmf_AviDb* db, uint16_t code);
uint32_t qmf_AviDb_CreateExtensionOwnerRegistryRef(qmf_AviDb* db, qmf_AviEntryId entry);
uint32_t qmf_AviDb_CreateCollectionRegistryRef(qmf_AviDb* db, qmf_AviEntryId entry);
uint32_t qmf_AviDb_CreateThumbnailAreaTable(qmf_AviDb* db);
uint32_t qmf_AviDb_CreateExtensionAreaDescriptor(qmf_AviDb* db);

// Fields of the fixed records.
uint32_t qmf_AviDb_SetCreatorOwnerId(qmf_AviDb* db, uint16_t value);
uint32_t qmf_AviDb_SetModifierOwnerId(qmf_AviDb* db, uint16_t value);
uint32_t qmf_AviDb_GetCreationTime(qmf_AviDb* db, uint32_t* out);
uint32_t qmf_AviDb_GetModificationTime(qmf_AviDb* db, uint32_t* out);
uint32_t qmf_AviDb_GetIndexFlags(qmf_AviDb* db, uint32_t* out);
uint32_t qmf_AviDb_GetIndexFlagValue(qmf_AviDb* db, uint16_t* out);
uint32_t qmf_AviDb_SetIndexFlagValue(qmf_AviDb* db, uint16_t value);
uint32_t qmf_AviDb_GetIndexFlag16(qmf_AviDb* db, uint32_t* out);
uint32_t qmf_AviDb_SetIndexFlag16(qmf_AviDb* db, uint32_t value);
uint32_t qmf_AviDb_GetIndexFlag17(qmf_AviDb* db, uint32_t* out);
uint32_t qmf_AviDb_SetIndexFlag17(qmf_AviDb* db, uint32_t value);
uint32_t qmf_AviDb_GetThumbnailAreaFlag(qmf_AviDb* db, uint32_t* out);
uint32_t qmf_AviDb_SetThumbnailAreaFlag(qmf_AviDb* db, uint32_t value);
uint32_t qmf_AviDb_GetExtensionAreaFlag(qmf_AviDb* db, uint32_t* out);
uint32_t qmf_AviDb_SetExtensionAreaFlag(qmf_AviDb* db, uint32_t value);
uint32_t qmf_AviDb_GetAreaCapacity(qmf_AviDb* db, uint32_t* out);
uint32_t qmf_AviDb_GetIndexWord20(qmf_AviDb* db, uint32_t* out);
uint32_t qmf_AviDb_GetRootEntry(qmf_AviDb* db, qmf_AviEntryId* out);
uint32_t qmf_AviDb_GetNextContentSerial(qmf_AviDb* db, uint32_t* high, uint32_t* low);
uint32_t qmf_AviDb_GetRecordRegistryRef(qmf_AviDb* db, qmf_AviEntryId* out);
uint32_t qmf_AviDb_GetEntryBlockSize(qmf_AviDb* db, uint32_t* out);
uint32_t qmf_AviDb_SetIndexCode(qmf_AviDb* db, uint16_t code);
uint32_t qmf_AviDb_SetLabel(qmf_AviDb* db, uint16_t code, const uint8_t* label16);
uint32_t qmf_AviDb_AddCodePair(qmf_AviDb* db, const uint8_t* pair);
uint32_t qmf_AviDb_DeleteCodePair(qmf_AviDb* db, uint32_t index);
// A text of 253 characters or more is stored as its first 252 and a NUL.
uint32_t qmf_AviDb_SetIndexString(qmf_AviDb* db, uint8_t id, const char* text);
uint32_t qmf_AviDb_DeleteIndexString(qmf_AviDb* db, uint8_t id);
// The text (with its NUL) of a string, at most 253 bytes; 9 when absent.
uint32_t qmf_AviDb_GetIndexString(qmf_AviDb* db, uint8_t id, char* text253);

// The entry area with the property file as its first file from the section capacity on.
uint32_t qmf_AviDb_CreateEntryArea(qmf_AviDb* db, qmf_AviFile* propFile, const uint8_t* fileId,
                                   uint32_t blockSize, uint32_t blockCount, const qmf_AviAreaConfig* config);
uint32_t qmf_AviDb_OpenEntryArea(qmf_AviDb* db, qmf_AviFile* propFile, const qmf_AviAreaConfig* config);
uint32_t qmf_AviDb_GetEntryBlockFile(const qmf_AviDb* db, qmf_AviBlockFile** out);
// A further entry-area file: a new one of blockCount blocks (its file entry appended to
// record 6), or the existing one the next file entry names (shorter than its blocks: 16385).
uint32_t qmf_AviDb_AddEntryAreaFile(qmf_AviDb* db, qmf_AviFile* file, const uint8_t* fileId, uint32_t blockCount);
// The record part of adding a file: the file entry {file id, block count} appended to the
// area's descriptor (record 6, thumbnail area n of record 33, record 34) and its file count
// raised; room is made in the section first.
uint32_t qmf_AviDb_AppendEntryAreaFileEntry(qmf_AviDb* db, const uint8_t* fileId, uint32_t blockCount);
uint32_t qmf_AviDb_AppendThumbnailFileEntry(qmf_AviDb* db, uint32_t area, const uint8_t* fileId,
                                            uint32_t blockCount);
uint32_t qmf_AviDb_AppendExtensionFileEntry(qmf_AviDb* db, const uint8_t* fileId, uint32_t blockCount);
uint32_t qmf_AviDb_AttachNextEntryAreaFile(qmf_AviDb* db, qmf_AviFile* file);
// 1 when every file record 6 lists is attached.
uint32_t qmf_AviDb_IsEntryAreaComplete(qmf_AviDb* db, uint32_t* complete);
// Loads the maps of the entry area and of the areas set up so far that are not loaded yet.
uint32_t qmf_AviDb_OpenAllMaps(qmf_AviDb* db);
uint32_t qmf_AviDb_SetRootEntry(qmf_AviDb* db, qmf_AviEntryId entry);
// Bits 1-3 of record 3's option word.
uint32_t qmf_AviDb_GetListOrderMode(qmf_AviDb* db, uint8_t* mode);
uint32_t qmf_AviDb_HasRecord(qmf_AviDb* db, uint16_t id, uint32_t* present);
// Files listed by record 6, by all areas of record 33 together, or by record 34.
uint32_t qmf_AviDb_GetListedFileCount(qmf_AviDb* db, uint16_t id, uint32_t* files);

// Entry-area blocks and new entries. Block states: 0 free, 1 head of an entry, 2 continuation.
// Blocks are handed out through the allocation map, or without one by bump allocation
// (record 6's high-water block); the area grows in steps of its growth unit, up to the
// area capacity (16391 past it).
uint32_t qmf_AviDb_GetBlockState(qmf_AviDb* db, uint32_t block, uint32_t* state);
uint32_t qmf_AviDb_SetBlockState(qmf_AviDb* db, uint32_t block, uint32_t state);
uint32_t qmf_AviDb_GrowEntryArea(qmf_AviDb* db, uint32_t atLeast, uint32_t* added);
uint32_t qmf_AviDb_AllocateEntryBlocks(qmf_AviDb* db, uint32_t n, uint32_t* first);
uint32_t qmf_AviDb_LinkBlockRun(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t chainIndex, uint32_t first,
                                uint32_t n);
// Kind below 64; a parent that is not 0 must be a head block (16388).
uint32_t qmf_AviDb_CreateEntry(qmf_AviDb* db, qmf_AviEntryId parent, uint32_t kind, uint32_t blocks,
                               qmf_AviEntryId* out);

// Block headers. The getters of the next block, the link flags and the links, and the
// setters of the next block and the flags, refuse a block that is neither a head nor a
// continuation with 16386; the setters report a block number the area does not have as 10.
uint32_t qmf_AviDb_GetNextBlock(qmf_AviDb* db, uint32_t block, uint32_t* next);
uint32_t qmf_AviDb_SetNextBlock(qmf_AviDb* db, uint32_t block, uint32_t next);
uint32_t qmf_AviDb_GetLinkFlags(qmf_AviDb* db, uint32_t block, uint8_t* flags);
uint32_t qmf_AviDb_SetLinkFlags(qmf_AviDb* db, uint32_t block, uint8_t flags);
uint32_t qmf_AviDb_GetExtensionLinkFlag(qmf_AviDb* db, uint32_t block, uint32_t* out);
uint32_t qmf_AviDb_GetThumbnailLinkFlag(qmf_AviDb* db, uint32_t block, uint32_t* out);
uint32_t qmf_AviDb_SetExtensionLinkFlag(qmf_AviDb* db, uint32_t block, uint32_t value);
uint32_t qmf_AviDb_SetThumbnailLinkFlag(qmf_AviDb* db, uint32_t block, uint32_t value);
uint32_t qmf_AviDb_GetExtensionLink(qmf_AviDb* db, uint32_t block, uint32_t* link);
uint32_t qmf_AviDb_GetThumbnailLink(qmf_AviDb* db, uint32_t block, uint32_t* link);
uint32_t qmf_AviDb_SetExtensionLink(qmf_AviDb* db, uint32_t block, uint32_t link);
uint32_t qmf_AviDb_SetThumbnailLink(qmf_AviDb* db, uint32_t block, uint32_t link);

// Entry chains: 16388 for an entry id that is no head block, 16385 for a chain shorter than
// its attribute record says. Chains grow by doubling and shrink by halving.
uint32_t qmf_AviDb_GetEntryBlockCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count);
// Chain blocks start .. start + count - 1; 12 past the chain.
uint32_t qmf_AviDb_GetEntryBlockList(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                     uint32_t* blocks);
uint32_t qmf_AviDb_AppendEntryBlocks(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t lastIndex, uint32_t lastBlock,
                                     uint32_t n);
uint32_t qmf_AviDb_GrowEntryChain(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t wanted);
// Halves the chain while it keeps at least wanted blocks, the used length and every block
// that still carries a thumbnail or extension link; wanted 0 is 6.
uint32_t qmf_AviDb_ShrinkEntry(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t wanted);
// Frees one block (through the map when the area has one); without a map the block is
// not handed out again.
uint32_t qmf_AviDb_FreeEntryBlock(qmf_AviDb* db, uint32_t block);
uint32_t qmf_AviDb_DeleteEntry(qmf_AviDb* db, qmf_AviEntryId entry);

// The attribute record as one byte stream over the chain. Reads, writes and deletions
// need p < used length and p + n <= it, an insertion p <= used length (12 otherwise).
uint32_t qmf_AviDb_ReadEntryData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, void* out);
uint32_t qmf_AviDb_ReadEntryU16(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint16_t* value);
uint32_t qmf_AviDb_ReadEntryU32(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t* value);
uint32_t qmf_AviDb_WriteEntryData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, const void* bytes);
uint32_t qmf_AviDb_WriteEntryU16(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint16_t value);
uint32_t qmf_AviDb_WriteEntryU32(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t value);
uint32_t qmf_AviDb_InsertEntryData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, const void* bytes);
uint32_t qmf_AviDb_DeleteEntryData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n);

// The entry area's allocation map, kept in an entry of kind 36 named by record 6. Create
// makes a map entry of at least blocks blocks (doubled until its bitmap covers what is
// handed out) and marks every block handed out so far; Open loads the map record 6 names
// (nothing without one).
uint32_t qmf_AviDb_CreateEntryAreaMap(qmf_AviDb* db, uint32_t blocks);
uint32_t qmf_AviDb_OpenEntryAreaMap(qmf_AviDb* db);
// How many blocks the entry area must grow by so that groups of entries fit, each entry a
// run of its group's blocks.
struct qmf_AviBlockGroup {
    uint32_t blocksPerEntry;
    uint32_t entryCount;
};
uint32_t qmf_AviDb_GetEntryAreaShortfall(qmf_AviDb* db, uint32_t groupCount, const qmf_AviBlockGroup* groups,
                                         uint32_t* blocks);

// Thumbnail areas (record 33), numbered from 1. With the access flag 0 an area's block
// file is only mapped: its reads and writes give 13.
struct qmf_AviPictureFormat {
    uint8_t a;
    uint8_t b;
    uint16_t c;
    uint16_t d;
};
constexpr uint32_t kQmfAviThumbnailTransfer = 0x3000;
uint32_t qmf_AviDb_SetThumbnailAccessFlag(qmf_AviDb* db, uint32_t flag);
// Record 33 must exist (9); a 16th area gives 13.
uint32_t qmf_AviDb_AddThumbnailArea(qmf_AviDb* db, qmf_AviFile* file, const uint8_t* fileId,
                                    const qmf_AviPictureFormat* format, uint32_t blockSize, uint32_t blockCount,
                                    const qmf_AviAreaConfig* config, uint32_t* areaNumber);
uint32_t qmf_AviDb_AddThumbnailFile(qmf_AviDb* db, uint32_t area, qmf_AviFile* file, const uint8_t* fileId,
                                    uint32_t blockCount);
// Area n from its first file entry, then each further file in file order (a file shorter
// than its blocks: 16385); complete when every listed file is attached.
uint32_t qmf_AviDb_OpenThumbnailArea(qmf_AviDb* db, uint32_t area, qmf_AviFile* file,
                                     const qmf_AviAreaConfig* config);
uint32_t qmf_AviDb_AttachNextThumbnailFile(qmf_AviDb* db, uint32_t area, qmf_AviFile* file);
uint32_t qmf_AviDb_AreThumbnailAreasComplete(qmf_AviDb* db, uint32_t* complete);
// The area's allocation map in a new entry of kind 36 of blocks blocks, named by the
// area's descriptor.
uint32_t qmf_AviDb_CreateThumbnailAreaMap(qmf_AviDb* db, uint32_t area, uint32_t blocks);
uint32_t qmf_AviDb_GetThumbnailAreaCount(const qmf_AviDb* db, uint32_t* out);
uint32_t qmf_AviDb_GetThumbnailBlockFile(const qmf_AviDb* db, uint32_t area, qmf_AviBlockFile** out);

// The extension area (record 34, which must exist: 9): its block size, files and map, as
// for a thumbnail area.
uint32_t qmf_AviDb_CreateExtensionArea(qmf_AviDb* db, qmf_AviFile* file, const uint8_t* fileId, uint32_t blockSize,
                                       uint32_t blockCount, const qmf_AviAreaConfig* config);
uint32_t qmf_AviDb_OpenExtensionArea(qmf_AviDb* db, qmf_AviFile* file, const qmf_AviAreaConfig* config);
uint32_t qmf_AviDb_AddExtensionFile(qmf_AviDb* db, qmf_AviFile* file, const uint8_t* fileId, uint32_t blockCount);
uint32_t qmf_AviDb_AttachNextExtensionFile(qmf_AviDb* db, qmf_AviFile* file);
uint32_t qmf_AviDb_IsExtensionAreaComplete(qmf_AviDb* db, uint32_t* complete);
uint32_t qmf_AviDb_CreateExtensionAreaMap(qmf_AviDb* db, uint32_t blocks);

// ---- record container ---------------------------------------------------------------------

// The record section of the property file: a 12-byte header {allocated size u32, used
// size u32, word A u16, word B u16}, then records {length u32 (header included), id u16,
// payload} in ascending id order. While the used section fits the container's buffer it is
// held there whole and the file is brought up to date by Flush; otherwise every operation
// goes to the file. Records are addressed by their index in the directory, payload
// positions from the first payload byte. Results: 1 no memory, 2 file I/O, 6 bad argument,
// 10 internal failure, 12 index or range outside the record, 16385 damaged section, 16395
// no room in the allocated size, 16396 the id exists, 16397 a buffer too small to create.
constexpr uint32_t QMF_AVI_ERR_NO_ROOM = 16395;
constexpr uint32_t QMF_AVI_ERR_EXISTS = 16396;
constexpr uint32_t QMF_AVI_ERR_BUFFER_SMALL = 16397;
constexpr uint32_t kQmfAviSectionHeaderSize = 12;
constexpr uint32_t kQmfAviRecordHeaderSize = 6;
struct qmf_AviRecordFile;
// 6 for a capacity below 12.
uint32_t qmf_AviRecordFile_New(uint32_t capacity, qmf_AviRecordFile** out);
uint32_t qmf_AviRecordFile_Delete(qmf_AviRecordFile* container);
// Zeros allocatedSize bytes from the start of file and makes an empty section there.
uint32_t qmf_AviRecordFile_Create(qmf_AviRecordFile* container, uint32_t allocatedSize, uint16_t wordA,
                                  uint16_t wordB, qmf_AviFile* file);
// Reads and checks the section at the start of file; damage is 16385, the file unchanged.
uint32_t qmf_AviRecordFile_Open(qmf_AviRecordFile* container, qmf_AviFile* file);
uint32_t qmf_AviRecordFile_Flush(qmf_AviRecordFile* container);
uint32_t qmf_AviRecordFile_GetRecordCount(const qmf_AviRecordFile* container, uint32_t* count);
// The index of the record with that id, or -1 (result 0 in both cases).
uint32_t qmf_AviRecordFile_FindRecord(const qmf_AviRecordFile* container, uint16_t id, int32_t* index);
uint32_t qmf_AviRecordFile_GetRecordIds(const qmf_AviRecordFile* container, uint32_t first, uint32_t count,
                                        uint16_t* ids);
uint32_t qmf_AviRecordFile_GetPayloadLength(const qmf_AviRecordFile* container, uint32_t index,
                                            uint32_t* length);
uint32_t qmf_AviRecordFile_AddRecord(qmf_AviRecordFile* container, uint16_t id, uint32_t* index);
uint32_t qmf_AviRecordFile_RemoveRecord(qmf_AviRecordFile* container, uint32_t index);
// position may equal the payload length (append).
uint32_t qmf_AviRecordFile_InsertBytes(qmf_AviRecordFile* container, uint32_t index, uint32_t position,
                                       uint32_t length, const void* bytes);
uint32_t qmf_AviRecordFile_InsertU16(qmf_AviRecordFile* container, uint32_t index, uint32_t position,
                                     uint16_t value);
uint32_t qmf_AviRecordFile_InsertU32(qmf_AviRecordFile* container, uint32_t index, uint32_t position,
                                     uint32_t value);
// Delete, Write and Read need position < payload length and position + length <= it.
uint32_t qmf_AviRecordFile_DeleteBytes(qmf_AviRecordFile* container, uint32_t index, uint32_t position,
                                       uint32_t length);
uint32_t qmf_AviRecordFile_WriteBytes(qmf_AviRecordFile* container, uint32_t index, uint32_t position,
                                      uint32_t length, const void* bytes);
uint32_t qmf_AviRecordFile_WriteU16(qmf_AviRecordFile* container, uint32_t index, uint32_t position,
                                    uint16_t value);
uint32_t qmf_AviRecordFile_WriteU32(qmf_AviRecordFile* container, uint32_t index, uint32_t position,
                                    uint32_t value);
uint32_t qmf_AviRecordFile_ReadBytes(qmf_AviRecordFile* container, uint32_t index, uint32_t position,
                                     uint32_t length, void* out);
uint32_t qmf_AviRecordFile_ReadU16(qmf_AviRecordFile* container, uint32_t index, uint32_t position,
                                   uint16_t* value);
uint32_t qmf_AviRecordFile_ReadU32(qmf_AviRecordFile* container, uint32_t index, uint32_t position,
                                   uint32_t* value);
uint32_t qmf_AviRecordFile_GetHeader(const qmf_AviRecordFile* container, uint32_t* allocatedSize,
                                     uint32_t* usedSize, uint16_t* wordA, uint16_t* wordB);
uint32_t qmf_AviRecordFile_GetAllocatedSize(const qmf_AviRecordFile* container, uint32_t* size);
uint32_t qmf_AviRecordFile_GetUsedSize(const qmf_AviRecordFile* container, uint32_t* size);
uint32_t qmf_AviRecordFile_GetFreeSize(const qmf_AviRecordFile* container, uint32_t* size);
// 6 below the used size.
uint32_t qmf_AviRecordFile_SetAllocatedSize(qmf_AviRecordFile* container, uint32_t size);
uint32_t qmf_AviRecordFile_GetWordA(const qmf_AviRecordFile* container, uint16_t* value);
uint32_t qmf_AviRecordFile_SetWordA(qmf_AviRecordFile* container, uint16_t value);
uint32_t qmf_AviRecordFile_GetWordB(const qmf_AviRecordFile* container, uint16_t* value);
uint32_t qmf_AviRecordFile_SetWordB(qmf_AviRecordFile* container, uint16_t value);
// 1 while the buffer holds the whole used section.
uint32_t qmf_AviRecordFile_IsCached(const qmf_AviRecordFile* container, uint32_t* cached);

// ---- block-chain cache --------------------------------------------------------------------

// The block numbers of one entry's chain: entry 0 the head, entry i + 1 the block after
// entry i (the link at kQmfAviNextBlockOffset of each block), 0 the chain's end. Holds
// size / 4 entries; further blocks are reached by reading links.
struct qmf_AviChainCache;
// 6 for a null block file or a size below 4.
uint32_t qmf_AviChainCache_New(qmf_AviBlockFile* blocks, uint32_t size, qmf_AviChainCache** out);
uint32_t qmf_AviChainCache_Delete(qmf_AviChainCache* cache);
uint32_t qmf_AviChainCache_Reset(qmf_AviChainCache* cache);
uint32_t qmf_AviChainCache_Fill(qmf_AviChainCache* cache, uint32_t head, uint32_t count);
// Records block as the successor of the chain's block at index (nothing is written).
uint32_t qmf_AviChainCache_SetLink(qmf_AviChainCache* cache, uint32_t head, uint32_t index, uint32_t block);
// Block n (0 = the head); 0 when the chain is shorter.
uint32_t qmf_AviChainCache_GetBlock(qmf_AviChainCache* cache, uint32_t head, uint32_t n, uint32_t* out);
uint32_t qmf_AviChainCache_GetNextBlock(qmf_AviChainCache* cache, uint32_t head, uint32_t n, uint32_t blockAtN,
                                        uint32_t* out);

// ---- small containers ---------------------------------------------------------------------

// Fixed-capacity array of fixed-size elements; 12 for an index out of range or a full array.
struct qmf_AviArray;
uint32_t qmf_AviArray_New(uint32_t elemSize, uint32_t capacity, qmf_AviArray** out);
uint32_t qmf_AviArray_Delete(qmf_AviArray* array);
uint32_t qmf_AviArray_Clear(qmf_AviArray* array);
uint32_t qmf_AviArray_GetCount(const qmf_AviArray* array, uint32_t* count);
uint32_t qmf_AviArray_Get(const qmf_AviArray* array, uint32_t index, void* out);
uint32_t qmf_AviArray_Set(qmf_AviArray* array, uint32_t index, const void* element);
uint32_t qmf_AviArray_InsertAt(qmf_AviArray* array, uint32_t index, const void* element);
uint32_t qmf_AviArray_Append(qmf_AviArray* array, const void* element);
uint32_t qmf_AviArray_RemoveAt(qmf_AviArray* array, uint32_t index);

// A bit set of a fixed capacity and a current size; bit i is bit 31 - (i mod 32) of word
// i / 32 (the first bit of a word is its most significant). 12 for a bit at or past the size.
struct qmf_AviBitSet;
uint32_t qmf_AviBitSet_New(uint32_t capacity, qmf_AviBitSet** out);
uint32_t qmf_AviBitSet_Delete(qmf_AviBitSet* set);
uint32_t qmf_AviBitSet_GetCapacity(const qmf_AviBitSet* set, uint32_t* out);
uint32_t qmf_AviBitSet_GetSize(const qmf_AviBitSet* set, uint32_t* out);
uint32_t qmf_AviBitSet_GetSetCount(const qmf_AviBitSet* set, uint32_t* out);
uint32_t qmf_AviBitSet_GetClearCount(const qmf_AviBitSet* set, uint32_t* out);
uint32_t qmf_AviBitSet_Test(const qmf_AviBitSet* set, uint32_t bit, uint32_t* value);
uint32_t qmf_AviBitSet_SetBit(qmf_AviBitSet* set, uint32_t bit);
uint32_t qmf_AviBitSet_ClearBit(qmf_AviBitSet* set, uint32_t bit);
uint32_t qmf_AviBitSet_Put(qmf_AviBitSet* set, uint32_t bit, uint32_t flag);
uint32_t qmf_AviBitSet_SetRange(qmf_AviBitSet* set, uint32_t first, uint32_t count);
uint32_t qmf_AviBitSet_ClearRange(qmf_AviBitSet* set, uint32_t first, uint32_t count);
uint32_t qmf_AviBitSet_SetAll(qmf_AviBitSet* set);
uint32_t qmf_AviBitSet_ClearAll(qmf_AviBitSet* set);
uint32_t qmf_AviBitSet_Resize(qmf_AviBitSet* set, uint32_t size);
uint32_t qmf_AviBitSet_FindNextSet(const qmf_AviBitSet* set, uint32_t start, uint32_t* found, uint32_t* bit);
uint32_t qmf_AviBitSet_FindNextClear(const qmf_AviBitSet* set, uint32_t start, uint32_t* found, uint32_t* bit);
// The raw word of the set (for inspection); 12 past the words in use.
uint32_t qmf_AviBitSet_GetWord(const qmf_AviBitSet* set, uint32_t index, uint32_t* word);

// A doubly linked list of count nodes made at once, each with dataSize bytes of its own.
struct qmf_AviListNode {
    qmf_AviListNode* previous;
    qmf_AviListNode* next;
    void* data;
};
struct qmf_AviNodeList {
    qmf_AviListNode* head;
    qmf_AviListNode* tail;
    uint32_t dataSize;
    uint32_t count;
    qmf_AviListNode* nodes;
    uint8_t* dataBlock;
};
uint32_t qmf_AviNodeList_New(uint32_t dataSize, uint32_t count, qmf_AviNodeList** out);
uint32_t qmf_AviNodeList_Delete(qmf_AviNodeList* list);
uint32_t qmf_AviNodeList_MoveToHead(qmf_AviNodeList* list, qmf_AviListNode* node);
uint32_t qmf_AviNodeList_MoveToTail(qmf_AviNodeList* list, qmf_AviListNode* node);

// Accessors of the containers' records: each answers 4 for a null first argument, else
// copies and answers 0. A run descriptor's third word is the run's length; a run buffer's
// third member names the bytes the run is copied from or to.
struct qmf_AviRunDescriptor {
    uint32_t first;
    uint32_t second;
    uint32_t length;
};
struct qmf_AviRunBuffer {
    uint32_t first;
    uint32_t second;
    uint8_t* bytes;
};
uint32_t qmf_AviAccess_CopyU32(const uint32_t* source, uint32_t* destination);
uint32_t qmf_AviAccess_CopySecondU32(const uint32_t* object, uint32_t* destination);
uint32_t qmf_AviAccess_CopyU32InContext(const void* context, const uint32_t* source, uint32_t* destination);
uint32_t qmf_AviAccess_ReadRun(const qmf_AviRunDescriptor* descriptor, const qmf_AviRunBuffer* buffer, void* out);
uint32_t qmf_AviAccess_WriteRun(const qmf_AviRunDescriptor* descriptor, qmf_AviRunBuffer* buffer, const void* in);

// Match lists: a stored sequence of records compared with a newly observed one. States:
// 0 listed, 1 found again, 2 new, 3 missing, 4 missing and replaced, 5 new and replacing.
constexpr uint8_t kQmfAviMatchListed = 0;
constexpr uint8_t kQmfAviMatchFound = 1;
constexpr uint8_t kQmfAviMatchNew = 2;
constexpr uint8_t kQmfAviMatchMissing = 3;
constexpr uint8_t kQmfAviMatchReplaced = 4;
constexpr uint8_t kQmfAviMatchReplacing = 5;

// Records {state, key (a bytes), second part (b bytes), third part (c bytes)}; room for 2n.
struct qmf_AviKeyMatchList;
uint32_t qmf_AviKeyMatchList_New(uint32_t a, uint32_t b, uint32_t c, uint32_t n, qmf_AviKeyMatchList** out);
uint32_t qmf_AviKeyMatchList_Delete(qmf_AviKeyMatchList* list);
uint32_t qmf_AviKeyMatchList_GetCount(const qmf_AviKeyMatchList* list, uint32_t* count);
uint32_t qmf_AviKeyMatchList_AppendListed(qmf_AviKeyMatchList* list, const void* key, const void* second);
uint32_t qmf_AviKeyMatchList_Match(qmf_AviKeyMatchList* list, const void* key, const void* third);
uint32_t qmf_AviKeyMatchList_Finish(qmf_AviKeyMatchList* list);
// Null outputs are skipped.
uint32_t qmf_AviKeyMatchList_Get(const qmf_AviKeyMatchList* list, uint32_t index, uint8_t* state, void* key,
                                 void* second, void* third);
uint32_t qmf_AviKeyMatchList_FindState(const qmf_AviKeyMatchList* list, uint8_t state, uint32_t start,
                                       uint32_t* found, uint32_t* index, void* key, void* second, void* third);
// Counts of states 2 and 3, the value 0, states 2 and 3 again, states 4 and 5.
uint32_t qmf_AviKeyMatchList_CountStates(const qmf_AviKeyMatchList* list, uint32_t* newCount,
                                         uint32_t* missingCount, uint32_t* zero, uint32_t* newAgain,
                                         uint32_t* missingAgain, uint32_t* replacedCount,
                                         uint32_t* replacingCount);
uint32_t qmf_AviKeyMatchList_Clear(qmf_AviKeyMatchList* list);

// Records of 24 bytes in groups: group 16 (type 2), 32 (type 3) or a 4-bit sequence number
// (types 4 and 5); keys A and B; payload P0, P1, P2.
struct qmf_AviGroupMatchPayload {
    uint32_t p0, p1, p2;
};
constexpr uint32_t kQmfAviNoCursor = 0xFFFFFFFFu;
struct qmf_AviGroupMatchList;
uint32_t qmf_AviGroupMatchList_New(uint32_t n, qmf_AviGroupMatchList** out);
uint32_t qmf_AviGroupMatchList_Delete(qmf_AviGroupMatchList* list);
uint32_t qmf_AviGroupMatchList_Reset(qmf_AviGroupMatchList* list);
uint32_t qmf_AviGroupMatchList_ResetState(qmf_AviGroupMatchList* list);
uint32_t qmf_AviGroupMatchList_ResetForward(qmf_AviGroupMatchList* list);
uint32_t qmf_AviGroupMatchList_GetCount(const qmf_AviGroupMatchList* list, uint32_t* count);
// Type 3 or 4, else 6.
uint32_t qmf_AviGroupMatchList_AppendListed(qmf_AviGroupMatchList* list, uint32_t type, uint32_t keyA,
                                            uint32_t keyB, const qmf_AviGroupMatchPayload* payload);
// Type 2 or 5, else 6.
uint32_t qmf_AviGroupMatchList_Match(qmf_AviGroupMatchList* list, uint32_t type, uint32_t keyA, uint32_t keyB,
                                     const qmf_AviGroupMatchPayload* payload, uint32_t groupSize);
uint32_t qmf_AviGroupMatchList_Finish(qmf_AviGroupMatchList* list);
uint32_t qmf_AviGroupMatchList_NextForward(qmf_AviGroupMatchList* list);
uint32_t qmf_AviGroupMatchList_NextBackward(qmf_AviGroupMatchList* list);
uint32_t qmf_AviGroupMatchList_ReadForward(const qmf_AviGroupMatchList* list, uint8_t* state, uint32_t* keyA,
                                           uint32_t* keyB, qmf_AviGroupMatchPayload* payload);
uint32_t qmf_AviGroupMatchList_ReadBackward(const qmf_AviGroupMatchList* list, uint8_t* state, uint32_t* keyA,
                                            uint32_t* keyB, qmf_AviGroupMatchPayload* payload);
uint32_t qmf_AviGroupMatchList_Get(const qmf_AviGroupMatchList* list, uint32_t index, uint8_t* state,
                                   uint32_t* keyA, uint32_t* keyB, qmf_AviGroupMatchPayload* payload);
// The group byte of a record (for inspection); 12 past the count.
uint32_t qmf_AviGroupMatchList_GetGroup(const qmf_AviGroupMatchList* list, uint32_t index, uint8_t* group);
// The n-th record among those in state 4 or 5; nothing written when there are fewer.
uint32_t qmf_AviGroupMatchList_GetNthReplaced(const qmf_AviGroupMatchList* list, uint32_t n, uint8_t* state,
                                              uint32_t* keyA, uint32_t* keyB, qmf_AviGroupMatchPayload* payload);
uint32_t qmf_AviGroupMatchList_CountStates(const qmf_AviGroupMatchList* list, uint32_t* newCount,
                                           uint32_t* missingCount, uint32_t* replacedCount,
                                           uint32_t* replacingCount);

// ---- node pool and keyed hash table -------------------------------------------------------

// Equal-sized slots taken and given back; the first free slot is taken first.
struct qmf_AviNodePool;
uint32_t qmf_AviNodePool_New(uint32_t count, uint32_t slotSize, qmf_AviNodePool** out);
uint32_t qmf_AviNodePool_Delete(qmf_AviNodePool* pool);
// Null when every slot is used.
void* qmf_AviNodePool_Take(qmf_AviNodePool* pool);
// An address not at the start of a slot of this pool is ignored.
uint32_t qmf_AviNodePool_Give(qmf_AviNodePool* pool, void* slot);
uint32_t qmf_AviNodePool_GetUsedCount(const qmf_AviNodePool* pool, uint32_t* out);
uint32_t qmf_AviNodePool_GetFreeCount(const qmf_AviNodePool* pool, uint32_t* out);
uint32_t qmf_AviNodePool_GetCapacity(const qmf_AviNodePool* pool, uint32_t* out);

// Keys and values of fixed lengths; nodes from a pool of fixed capacity (13 when full).
struct qmf_AviHashTable;
typedef uint32_t (*qmf_AviHashFunction)(const qmf_AviHashTable* table, const void* key);
uint32_t qmf_AviHashTable_New(uint32_t keyLength, uint32_t valueLength, uint32_t bucketCount, uint32_t nodeCount,
                              qmf_AviHashTable** out);
uint32_t qmf_AviHashTable_Delete(qmf_AviHashTable* table);
// Null selects the default hash (17, then h * 37 + byte per key byte, modulo the buckets).
uint32_t qmf_AviHashTable_SetHashFunction(qmf_AviHashTable* table, qmf_AviHashFunction function);
uint32_t qmf_AviHashTable_GetBucketCount(const qmf_AviHashTable* table, uint32_t* out);
uint32_t qmf_AviHashTable_Put(qmf_AviHashTable* table, const void* key, const void* value);
uint32_t qmf_AviHashTable_Update(qmf_AviHashTable* table, const void* key, const void* value);
uint32_t qmf_AviHashTable_Get(const qmf_AviHashTable* table, const void* key, uint32_t* found, void* value);
uint32_t qmf_AviHashTable_Lookup(const qmf_AviHashTable* table, const void* key, uint32_t* found, void** node);
uint32_t qmf_AviHashTable_Contains(const qmf_AviHashTable* table, const void* key, uint32_t* found);
uint32_t qmf_AviHashTable_Remove(qmf_AviHashTable* table, const void* key);
uint32_t qmf_AviHashTable_Clear(qmf_AviHashTable* table);
uint32_t qmf_AviHashTable_ResetIteration(qmf_AviHashTable* table);
uint32_t qmf_AviHashTable_Next(qmf_AviHashTable* table, uint32_t* more, void* key, void* value);
uint32_t qmf_AviHashTable_GetBucket(const qmf_AviHashTable* table, const void* key, void** bucket);
uint32_t qmf_AviHashTable_GetChainLength(const qmf_AviHashTable* table, uint32_t bucket, uint32_t* out);
uint32_t qmf_AviHashTable_GetAt(const qmf_AviHashTable* table, uint32_t bucket, uint32_t position, void* key,
                                void* value);
uint32_t qmf_AviHashTable_CopyPair(const qmf_AviHashTable* table, const void* node, void* key, void* value);
uint32_t qmf_AviHashTable_GetUsedCount(const qmf_AviHashTable* table, uint32_t* out);
uint32_t qmf_AviHashTable_GetCapacity(const qmf_AviHashTable* table, uint32_t* out);
// Hash functions of the reconstructor's tables: the default hash over bytes 0-6, 11 and 12
// of a 16-byte key, and over the 4 bytes of a 4-byte key.
uint32_t qmf_AviHash_Key16(const qmf_AviHashTable* table, const void* key);
uint32_t qmf_AviHash_Key4(const qmf_AviHashTable* table, const void* key);

// ---- entry attribute record -----------------------------------------------------------------
// Fields of the common and fixed parts and the sub-records that follow (each a u32 length,
// its 6-byte header included, a u16 tag and a payload). Every accessor first checks that the
// id names a head block (16388); a field beyond the record (shorter than its fixed part) is
// 10. The accessors do not look at the class: the getters named for folders, contents,
// registries and attachments read the same field. Sub-records count from 0 in stored order;
// a length below 6 met on the way is 16385, an index past the last one 12.
struct qmf_AviSubRecordInfo {
    uint16_t tag;
    uint32_t payloadLength;
};
uint32_t qmf_AviEa_GetAllocatedLength(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_GetUsedLength(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_GetTypeWord(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* out);
uint32_t qmf_AviEa_SetTypeWord(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t v);
uint32_t qmf_AviEa_GetParentEntry(qmf_AviDb* db, qmf_AviEntryId entry, qmf_AviEntryId* out);
uint32_t qmf_AviEa_SetParentEntry(qmf_AviDb* db, qmf_AviEntryId entry, qmf_AviEntryId v);
uint32_t qmf_AviEa_GetFolderAttributeWord(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* out);
uint32_t qmf_AviEa_GetContentFlagWord(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* out);
uint32_t qmf_AviEa_GetRegistryAttributeWord(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* out);
uint32_t qmf_AviEa_GetAttachmentAttributeWord(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* out);
uint32_t qmf_AviEa_SetAttributeWord(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t v);
uint32_t qmf_AviEa_GetFolderCreationTime(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_GetContentCreationTime(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_GetAttachmentCreationTime(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_SetFolderCreationTime(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_SetContentCreationTime(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_SetAttachmentCreationTime(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_GetFolderModificationTime(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_GetContentModificationTime(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_GetAttachmentModificationTime(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_SetFolderModificationTime(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_SetContentModificationTime(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_SetAttachmentModificationTime(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_GetDuration(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* duration, uint32_t* pts);
uint32_t qmf_AviEa_SetDuration(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t duration, uint32_t pts);
uint32_t qmf_AviEa_GetWord32(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_SetWord32(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_GetRecordNumber(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* out);
uint32_t qmf_AviEa_SetRecordNumber(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t v);
uint32_t qmf_AviEa_GetSerialNumber(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* high, uint32_t* low);
uint32_t qmf_AviEa_SetSerialNumber(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t high, uint32_t low);
uint32_t qmf_AviEa_GetWord46(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_SetWord46(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_GetWord50(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_SetWord50(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_GetStringData(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t* id, uint8_t* data21);
uint32_t qmf_AviEa_SetStringData(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t id, const uint8_t* data21);
uint32_t qmf_AviEa_GetEntryKind(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t* out);
uint32_t qmf_AviEa_GetEntryClass(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t* out);
uint32_t qmf_AviEa_GetThumbnailAreaNumber(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t* out);
uint32_t qmf_AviEa_SetThumbnailAreaNumber(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t n);
uint32_t qmf_AviEa_GetFolderCode(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t* out);
uint32_t qmf_AviEa_SetFolderCode(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code);
uint32_t qmf_AviEa_GetContentFlagNibble(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* out);
uint32_t qmf_AviEa_SetContentFlagNibble(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_GetContentFlagBit4(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* out);
uint32_t qmf_AviEa_SetContentFlagBit4(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t f);
uint32_t qmf_AviEa_GetContentFlagBits6(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* out);
uint32_t qmf_AviEa_SetContentFlagBits6(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_GetContentFlagBit14(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* out);
uint32_t qmf_AviEa_SetContentFlagBit14(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_GetContentFlagBit15(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* out);
uint32_t qmf_AviEa_SetContentFlagBit15(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t v);
uint32_t qmf_AviEa_CheckEntry(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* valid, uint8_t* kind);
uint32_t qmf_AviEa_GetFixedPartSize(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_GetSubRecordOffset(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t n, uint32_t* out);
uint32_t qmf_AviEa_GetSubRecordLength(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t n, uint32_t* out);
uint32_t qmf_AviEa_GetSubRecordCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* out);
uint32_t qmf_AviEa_FindSubRecord(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t* found,
                                 uint32_t* index);
uint32_t qmf_AviEa_FindKeyedSubRecord(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint8_t key,
                                      uint32_t* found, uint32_t* index);
uint32_t qmf_AviEa_FindContentListHead(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* found, uint8_t* code);
uint32_t qmf_AviEa_GetSubRecordList(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                    qmf_AviSubRecordInfo* out);
uint32_t qmf_AviEa_ReadSubRecord(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t n, uint32_t p, uint32_t length,
                                 void* out);
uint32_t qmf_AviEa_WriteSubRecord(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t n, uint32_t p, uint32_t length,
                                  const void* bytes);
uint32_t qmf_AviEa_InsertSubRecordBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t n, uint32_t p,
                                        uint32_t length, const void* bytes);
uint32_t qmf_AviEa_DeleteSubRecordBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t n, uint32_t p,
                                        uint32_t length);
uint32_t qmf_AviEa_RemoveSubRecord(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t n);
uint32_t qmf_AviEa_AppendSubRecord(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t* index);
uint32_t qmf_AviEa_AddWordItem(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t value);

// ---- entry sub-records: the byte array (tag 308) ---------------------------------------------
// The allocation bitmap's bytes. Each takes the database core and an entry id; 9 when the
// entry has no byte array; reads and writes need position < size and position + count <=
// size (12 otherwise).

// Presence and scalars by tag: 293 the bookmark time offset (u32; absent reads 0), 263 and
// 261 u32 values, 290 a u16 (absent: 9), 295 {u16 0, u32 value}.
// Entry-id lists (tags 258-260, 262, 264-269, 306): n x u32; Range and RemoveAt need the
// positions inside the list (12); Remove and RemoveAll compare whole ids.
// Link lists (tag 257, one per list code): {code, 0} then the ids; append and insert make
// the list when it is absent.
uint32_t qmf_AviPeda_ItemExists(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t* found);
uint32_t qmf_AviPeda_DeleteItem(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag);
uint32_t qmf_AviPeda_AddEmptyItem(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag);
uint32_t qmf_AviPeda_GetUInt32Item(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t* value);
uint32_t qmf_AviPeda_SetUInt32Item(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t value);
uint32_t qmf_AviPeda_GetBookmarkTimeOffset(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* value);
uint32_t qmf_AviPeda_AddBookmarkTimeOffset(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviPeda_SetUInt16Item(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t value);
uint32_t qmf_AviPeda_GetUInt16Item(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* value);
// Tag 291: five u16 values, overwritten in place or appended; get: 9 when absent.
uint32_t qmf_AviPeda_SetFiveWords(qmf_AviDb* db, qmf_AviEntryId entry, const uint16_t* values5);
uint32_t qmf_AviPeda_GetFiveWords(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* values5);
uint32_t qmf_AviPeda_SetWordValue(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviPeda_GetWordValue(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* found, uint32_t* value);
uint32_t qmf_AviPeda_GetIdCount(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t* count);
uint32_t qmf_AviPeda_GetIdRange(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t first, uint32_t count,
                                qmf_AviEntryId* ids);
uint32_t qmf_AviPeda_InsertIdAt(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t position,
                                qmf_AviEntryId id);
uint32_t qmf_AviPeda_AppendId(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, qmf_AviEntryId id);
uint32_t qmf_AviPeda_RemoveId(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, qmf_AviEntryId id);
uint32_t qmf_AviPeda_RemoveIdAll(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, qmf_AviEntryId id);
uint32_t qmf_AviPeda_RemoveIdAt(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t position);
uint32_t qmf_AviPeda_ContainsId(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, qmf_AviEntryId id,
                                uint32_t* contains);
uint32_t qmf_AviPeda_AddLinkList(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code);
uint32_t qmf_AviPeda_LinkListExists(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t* found);
uint32_t qmf_AviPeda_DeleteLinkList(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code);
uint32_t qmf_AviPeda_FindLinkListByClass(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* found, uint8_t* code);
uint32_t qmf_AviPeda_GetLinkCount(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t* count);
uint32_t qmf_AviPeda_GetLinkRange(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t first,
                                  uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviPeda_FindLink(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, qmf_AviEntryId id,
                              uint32_t* found, uint32_t* position);
uint32_t qmf_AviPeda_InsertLinkAt(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t position,
                                  qmf_AviEntryId id);
uint32_t qmf_AviPeda_AppendLink(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, qmf_AviEntryId id);
uint32_t qmf_AviPeda_RemoveLinkAt(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t position);
uint32_t qmf_AviPeda_RemoveLink(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, qmf_AviEntryId id);
uint32_t qmf_AviPeda_SwapLinks(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t a, uint32_t b);
// The coded string (tag 321): {u16 code, at most 255 bytes}; with code 1791 its bytes
// are items {length byte (2-byte header included), type byte, data}.
struct qmf_AviCodedItemInfo {
    uint8_t type;
    uint32_t dataLength;
};
uint32_t qmf_AviPeda_SetCodedString(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t code, uint32_t length,
                                    const uint8_t* data);
uint32_t qmf_AviPeda_GetCodedStringInfo(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* found, uint16_t* code,
                                        uint32_t* length);
uint32_t qmf_AviPeda_GetCodedItemCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviPeda_GetCodedItemFreeSpace(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* space);
uint32_t qmf_AviPeda_GetCodedItemLength(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t* length);
uint32_t qmf_AviPeda_CodedItemExists(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t* found);
uint32_t qmf_AviPeda_ReadCodedItemData(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint8_t* data,
                                       uint32_t* length);
uint32_t qmf_AviPeda_SetCodedItem(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t length,
                                  const uint8_t* data);
uint32_t qmf_AviPeda_DeleteCodedItem(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type);
// The item of the type: its length byte (0 when missing) and its position in the string's
// data; the data length (length byte - 2, 0 when missing).
uint32_t qmf_AviPeda_FindCodedItem(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t* length,
                                   uint32_t* position);
uint32_t qmf_AviPeda_GetCodedItemDataLength(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t* length);
// Bytes [position, position + count) of the item's data: the item must exist and the range
// lie inside its data (12). Insertion takes a position up to the data's end; the string and
// the item stay within 255 bytes (12). The item's length byte follows each change.
uint32_t qmf_AviPeda_ReadCodedItemBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t position,
                                        uint32_t count, uint8_t* out);
uint32_t qmf_AviPeda_WriteCodedItemBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t position,
                                         uint32_t count, const uint8_t* bytes);
uint32_t qmf_AviPeda_InsertCodedItemBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t position,
                                          uint32_t count, const uint8_t* bytes);
uint32_t qmf_AviPeda_DeleteCodedItemBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t position,
                                          uint32_t count);
uint32_t qmf_AviPeda_ListCodedItems(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                    qmf_AviCodedItemInfo* out);
// Extension data tables: tag 296 (items with a u32 length) and, the Short members, tag 294
// (a u16 length); {u32 table length, u16 item count, items {length (header included),
// u32 owner id, u16 flag bit 15 and type, u16 sub-type, data}}. Items are keyed by owner,
// the type's low 15 bits and the sub-type; bit 0 of the key's flags is a new item's flag.
struct qmf_AviExtKey {
    uint32_t owner;
    uint16_t type;
    uint16_t subType;
    uint32_t flags;
};
// An empty table {6, 0} appended (no check for an existing one).
uint32_t qmf_AviPeda_AddExtDataTable(qmf_AviDb* db, qmf_AviEntryId entry);
uint32_t qmf_AviPeda_AddShortExtDataTable(qmf_AviDb* db, qmf_AviEntryId entry);
// The flag bit of the item with the key; 9 when there is no such item.
uint32_t qmf_AviPeda_GetExtDataFlag(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t* flag);
uint32_t qmf_AviPeda_GetShortExtDataFlag(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                         uint32_t* flag);
uint32_t qmf_AviPeda_SetExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t length,
                                const uint8_t* data);
uint32_t qmf_AviPeda_SetShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                     uint32_t length, const uint8_t* data);
uint32_t qmf_AviPeda_ReadExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t position,
                                 uint32_t count, uint8_t* out);
uint32_t qmf_AviPeda_ReadShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                      uint32_t position, uint32_t count, uint8_t* out);
uint32_t qmf_AviPeda_WriteExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t position,
                                  uint32_t count, const uint8_t* data);
uint32_t qmf_AviPeda_WriteShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                       uint32_t position, uint32_t count, const uint8_t* data);
uint32_t qmf_AviPeda_RemoveExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key);
uint32_t qmf_AviPeda_RemoveShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key);
uint32_t qmf_AviPeda_ExtDataExists(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t* found,
                                   uint32_t* length, uint32_t* flag);
uint32_t qmf_AviPeda_ShortExtDataExists(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                        uint32_t* found, uint32_t* length, uint32_t* flag);
uint32_t qmf_AviPeda_GetExtDataCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviPeda_GetShortExtDataCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviPeda_SetExtDataFlag(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t value);
uint32_t qmf_AviPeda_SetShortExtDataFlag(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                         uint32_t value);
uint32_t qmf_AviPeda_InsertExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                   uint32_t position, uint32_t count, const uint8_t* data);
uint32_t qmf_AviPeda_InsertShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                        uint32_t position, uint32_t count, const uint8_t* data);
uint32_t qmf_AviPeda_DeleteExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                   uint32_t position, uint32_t count);
uint32_t qmf_AviPeda_DeleteShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                        uint32_t position, uint32_t count);
// The string (tag 289): its bytes and NUL. GetString copies it into capacity bytes (12 when
// they are fewer); an entry without one gives an empty string, length 1.
uint32_t qmf_AviPeda_SetString(qmf_AviDb* db, qmf_AviEntryId entry, const char* text);
uint32_t qmf_AviPeda_GetStringLength(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* length);
uint32_t qmf_AviPeda_GetString(qmf_AviDb* db, qmf_AviEntryId entry, char* text, uint32_t capacity);
// The index object's cell naming the database core its sub-record operations work on.
struct qmf_AviPedaAccessor;
uint32_t qmf_AviPeda_NewAccessor(qmf_AviDb* db, qmf_AviPedaAccessor** out);
uint32_t qmf_AviPeda_DeleteAccessor(qmf_AviPedaAccessor* accessor);
uint32_t qmf_AviPeda_AddByteArray(qmf_AviDb* db, qmf_AviEntryId entry);
uint32_t qmf_AviPeda_GetByteArraySize(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* size);
uint32_t qmf_AviPeda_AppendBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t count, const void* bytes);
uint32_t qmf_AviPeda_ReadBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t position, uint32_t count, void* out);
uint32_t qmf_AviPeda_WriteBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t position, uint32_t count,
                                const void* bytes);

// ---- packed fields and optional-field offset maps ------------------------------------------
// Conversions of the extension blocks' stored images; none touches the index.

// Presence bitmaps are read from the last byte towards the first, the least significant
// bit first: field i is present when bit i % 8 of byte (length - 1 - i / 8) is set. Fields
// 0..n (n at most 9) get their offset from the start of the optional part, 0xFFFF when
// absent, and the total is the length of the part; n above 9: done 0, nothing written.
constexpr uint32_t kQmfAviMapFields = 10;
constexpr uint16_t kQmfAviAbsentField = 0xFFFF;
uint32_t qmf_AviTableMapToOffsets(const uint8_t* bitmap16, uint32_t n, uint32_t* done, uint16_t* total,
                                  uint16_t* offsets);
uint32_t qmf_AviRecordMapToOffsets(const uint8_t* bitmap8, uint32_t n, uint32_t* done, uint16_t* total,
                                   uint16_t* offsets);
// Field sizes of the two maps: the 201h table block's and the 202h records'.
extern const uint8_t kQmfAviTableMapSizes[kQmfAviMapFields];
extern const uint8_t kQmfAviRecordMapSizes[kQmfAviMapFields];

// A 32-bit flag word of fourteen fields: F0 bit 31, F1 30, F2 28-29, F3 24-27, F4 23, F5
// 20-22, F6 16-19, F7 15, F8 12-14, F9 8-11, F10 7, F11 6, F12 4-5, F13 0-3. A one-bit field
// packs only a value of exactly 1; the others are masked to their width.
struct qmf_AviFlagFields {
    uint32_t f0, f1;
    uint8_t f2, f3;
    uint32_t f4;
    uint8_t f5, f6;
    uint32_t f7;
    uint8_t f8, f9;
    uint32_t f10, f11;
    uint8_t f12, f13;
};
uint32_t qmf_AviUnpackFlagFields(uint32_t word, qmf_AviFlagFields* out);
uint32_t qmf_AviPackFlagFields(const qmf_AviFlagFields* fields, uint32_t* word);
// A u32 as eight 4-bit digits, the most significant first.
uint32_t qmf_AviSplitDigits(uint32_t value, uint8_t* digits8);
void qmf_AviJoinDigits(const uint8_t* digits8, uint32_t* value);

// A segment entry of block 205h's section 4 as the API passes it.
struct qmf_AviSegmentEntry {
    uint32_t id;
    uint32_t enabled;
    uint32_t secondFlag;
    uint32_t recordCount;
    uint32_t p[2], q[2];
    uint8_t r;
    uint32_t s;
    uint32_t t[2];
    uint32_t u;
    uint32_t v[2];
};
constexpr uint32_t kQmfAviSegmentEntryHeaderSize = 59;
// The entry's 59-byte stored header; bytes 0-3 (the entry length) are the caller's.
uint32_t qmf_AviFormatSegmentEntryHeader(const qmf_AviSegmentEntry* entry, uint8_t* out59);

// A record of block 202h as the API passes it, every optional field present (absent ones
// read as 0): s0, s1, then the optional fields k0 to k9.
struct qmf_AviExt202Record {
    uint8_t s0[5];
    uint16_t s1;
    uint16_t k0Value;
    uint8_t k0Bytes[12];
    uint16_t k1Value;
    uint8_t k1Bytes[12];
    uint8_t k2[12];
    uint8_t k3[11];
    uint16_t k4;
    uint32_t k5;
    uint8_t k6Byte;
    uint32_t k6Value;
    uint32_t k7, k8, k9;
};
constexpr uint32_t kQmfAviExt202FixedSize = 7;
constexpr uint32_t kQmfAviExt202MaxRecord = 81;
// The stored image: s0 and s1, then each field whose offset is not 0xFFFF at 7 + offset.
uint32_t qmf_AviFormatRecord202(const uint16_t* offsets, const uint8_t* sizes, const qmf_AviExt202Record* record,
                                uint8_t* out);
// Its inverse: absent fields read as 0.
uint32_t qmf_AviParseRecord202(const uint16_t* offsets, const uint8_t* sizes, const uint8_t* image,
                               qmf_AviExt202Record* record);

// ---- extension blocks of extension entries (kind 50) ----------------------------------------
// Keyed extension data items of an extension entry: block 205h (header, sections 1-4, the
// mark table), 204h, 203h and 202h in tag 296, 201h in tag 294. Every function needs a
// usable index (17) and an entry of kind 50 (16389). 13: a block, section or version a
// writer needs is missing; 12: a range outside a table, or no block for a reader of
// records; 16385: a block shorter than its header, or a record size the bitmap does not
// give; 10: a bitmap that gives no offsets, a record larger than the work buffer.
constexpr uint8_t kQmfAviExtensionEntryKind = 50;
constexpr uint16_t kQmfAviExtBlockVersion = 0x0100;
constexpr uint16_t kQmfAviExtBlockVersionNext = 0x0101;

struct qmf_AviExt205Header {
    uint16_t headerLength;
    uint16_t version;
    uint32_t stamp;
    uint32_t valueB;
    uint16_t sectionFlags;  // bit 0 section 1, bit 1 section 2, bit 2 the mark table, bit 3 segment tables
    uint8_t valueC, valueD;
    uint16_t valueE, valueF;
    uint8_t valueG[16];
};
struct qmf_AviExt205Section1 {
    uint8_t a, b;
    uint32_t c, d, e;
    uint16_t f;
    uint32_t g;
    uint16_t h;
    uint32_t i;
    uint16_t j;
};
struct qmf_AviExt205Section1Info {
    uint32_t length;
    uint32_t offset;  // in the block
    qmf_AviExt205Section1 fields;
};
struct qmf_AviMarkTableInfo {
    uint32_t sectionLength;
    uint32_t markCount;
    uint32_t nextMarkId;
    uint32_t sectionOffset;
};
// A mark: 4-byte types keep their 4 stored bytes in data[0-3]; the 8- and 12-byte types
// (0x30000001/2, 0x30010001/2) a u32 in data[0-3] (host order), a byte and 3 bytes, and
// for the 12-byte ones a further byte and 3 bytes. Read back with type 0 when the stored
// data does not fit the type.
struct qmf_AviMark {
    uint32_t id;
    uint32_t enabled;
    uint32_t type;
    uint8_t data[12];
};
uint32_t qmf_AviApi_CreateExtData205(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp, uint32_t valueB,
                                     uint32_t sectionFlags, uint8_t valueC, uint8_t valueD, uint16_t valueE,
                                     uint16_t valueF, const uint8_t* valueG16);
uint32_t qmf_AviApi_GetExtData205Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                        qmf_AviExt205Header* header);
uint32_t qmf_AviApi_SetExtData205Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp);
// Rewrites the header's fields of a block already there (13 without one), its sections kept.
uint32_t qmf_AviApi_SetExtData205Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp, uint32_t valueB,
                                        uint8_t valueC, uint8_t valueD, uint16_t valueE, uint16_t valueF,
                                        const uint8_t* valueG16);
uint32_t qmf_AviApi_DeleteExtData205(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_GetExtData205Section1(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                          qmf_AviExt205Section1Info* section);
uint32_t qmf_AviApi_SetExtData205Section1(qmf_AviIndex* index, qmf_AviEntryId entry,
                                          const qmf_AviExt205Section1* section);
uint32_t qmf_AviApi_GetMarkTableInfo(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                     qmf_AviMarkTableInfo* info);
uint32_t qmf_AviApi_GetMarkList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                qmf_AviMark* marks);
uint32_t qmf_AviApi_AppendMarkList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t count,
                                   const qmf_AviMark* marks, uint32_t* ids);

// Block 204h: 28 bytes, version 0x0100, two flag words and two digit words.
struct qmf_AviExt204 {
    uint16_t version;
    uint32_t stamp;
    uint16_t valueB;
    qmf_AviFlagFields x;
    uint8_t y[8];
    qmf_AviFlagFields z;
    uint8_t w[8];
    uint32_t valueC;
};
uint32_t qmf_AviApi_CreateExtData204(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp, uint16_t valueB,
                                     const qmf_AviFlagFields* x, const uint8_t* y8, const qmf_AviFlagFields* z,
                                     const uint8_t* w8, uint32_t valueC);
uint32_t qmf_AviApi_GetExtData204(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found, qmf_AviExt204* block);
uint32_t qmf_AviApi_SetExtData204Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp);

// Block 203h: a 23-byte header and 10-byte records {5 bytes r1, 0, u32 r2}.
struct qmf_AviExt203Header {
    uint16_t headerLength;
    uint16_t version;
    uint32_t stamp;
    uint32_t valueB;
    uint8_t valueC[5];
    uint16_t recordCount;
};
struct qmf_AviExt203Record {
    uint8_t r1[5];
    uint32_t r2;
};
uint32_t qmf_AviApi_CreateExtData203(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t version, uint32_t stamp,
                                     uint32_t valueB, const uint8_t* valueC5);
uint32_t qmf_AviApi_GetExtData203Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                        qmf_AviExt203Header* header);
uint32_t qmf_AviApi_GetExtData203Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                         qmf_AviExt203Record* records);
uint32_t qmf_AviApi_InsertExtData203Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position,
                                            uint32_t count, const qmf_AviExt203Record* records);
uint32_t qmf_AviApi_AppendExtData203Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t count,
                                            const qmf_AviExt203Record* records);
uint32_t qmf_AviApi_DeleteExtData203Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                            uint32_t count, uint32_t stamp);
uint32_t qmf_AviApi_SetExtData203Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp);

// Block 202h: a 61-byte header, the head record, then records whose optional fields the
// 8-byte presence bitmap selects (fields 0-9: bits 0-7 of byte 7, bits 0-1 of byte 6).
struct qmf_AviExt202Header {
    uint16_t headerLength;
    uint16_t version;
    uint32_t stamp;
    uint32_t valueB;
    uint8_t valueC[5];
    uint8_t bitmap[8];
    uint16_t recordCount;
    uint16_t recordSize;
    uint8_t valueD[16];
    uint16_t valueE, valueF, valueG, valueH;
    qmf_AviExt202Record head;
};
uint32_t qmf_AviApi_CreateExtData202(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp, uint32_t valueB,
                                     const uint8_t* valueC5, const uint8_t* bitmap8, const uint8_t* valueD16,
                                     uint16_t valueE, uint16_t valueF, uint16_t valueG, uint16_t valueH,
                                     const qmf_AviExt202Record* head);
uint32_t qmf_AviApi_GetExtData202Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                        qmf_AviExt202Header* header);
uint32_t qmf_AviApi_GetExtData202Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                         qmf_AviExt202Record* records);
uint32_t qmf_AviApi_AppendExtData202Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t count,
                                            const qmf_AviExt202Record* records);
uint32_t qmf_AviApi_DeleteExtData202Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                            uint32_t count, uint32_t stamp);
uint32_t qmf_AviApi_SetExtData202HeadRecord(qmf_AviIndex* index, qmf_AviEntryId entry,
                                            const qmf_AviExt202Record* record);
uint32_t qmf_AviApi_CopyExtData202RecordToHead(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t record);
uint32_t qmf_AviApi_SetExtData202Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp);
uint32_t qmf_AviApi_DeleteExtData202(qmf_AviIndex* index, qmf_AviEntryId entry);

// Block 201h (tag 294, below 65,536 bytes): a 54-byte header and records of the fields the
// 16-byte bitmap selects; version 0x0100 admits fields 0-5, 0x0101 fields 0-9. Absent
// fields read 0, except k6 and k7, whose four words read 0xFFFF.
struct qmf_AviExt201Header {
    uint16_t headerLength;
    uint16_t version;
    uint32_t stamp;
    uint8_t bitmap[16];
    uint32_t valueB;
    uint16_t recordCount;
    uint16_t recordSize;
    uint8_t valueC[16];
};
struct qmf_AviExt201Record {
    uint8_t k0[5];
    uint16_t k1[4];
    uint16_t k2;
    uint32_t k3, k4;
    uint8_t k5;
    uint16_t k6[4];
    uint16_t k7[4];
    uint8_t k8[3];
    uint8_t k9;
};
uint32_t qmf_AviApi_CreateExtData201(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t version, uint32_t stamp,
                                     const uint8_t* bitmap16, uint32_t valueB, const uint8_t* valueC16);
uint32_t qmf_AviApi_GetExtData201Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                        qmf_AviExt201Header* header);
uint32_t qmf_AviApi_GetExtData201Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                         qmf_AviExt201Record* records);
uint32_t qmf_AviApi_AppendExtData201Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t count,
                                            const qmf_AviExt201Record* records);
uint32_t qmf_AviApi_DeleteExtData201Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                            uint32_t count, uint32_t stamp);
uint32_t qmf_AviApi_SetExtData201Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp);

// Block 205h's section 4: segment tables {u32 length, u16 type, u32 entry count, u32 next
// entry id, u32 next record id}, each a list of segment entries (a 59-byte header and 84-byte
// records). The record functions take tables of type 1 or 0x8001 (Type1) and 2 or 0x8002
// (Type2); in type-2 records pairs i and j and values m, n and o are always 0.
struct qmf_AviSegmentTableInfo {
    uint32_t sectionLength;
    uint32_t tableCount;
    uint32_t sectionOffset;
};
struct qmf_AviSegmentTable {
    uint32_t tableLength;
    uint32_t entryCount;
    uint32_t nextEntryId;
    uint32_t nextRecordId;
    uint32_t tableOffset;
};
struct qmf_AviSegmentRecord {
    uint32_t id;
    uint32_t enabled;
    uint32_t flagH;
    uint8_t a;
    uint32_t b;
    uint8_t c;
    uint32_t d;
    uint8_t e[5];
    uint8_t f[5];
    uint32_t g[2], h[2], i[2], j[2];
    uint16_t k;
    uint8_t l, m;
    uint32_t n, o, p;
    uint16_t q;
};
uint32_t qmf_AviApi_GetSegmentTableInfo(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                        qmf_AviSegmentTableInfo* info);
uint32_t qmf_AviApi_FindSegmentTable(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type, uint32_t* found,
                                     qmf_AviSegmentTable* table);
uint32_t qmf_AviApi_GetSegmentEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type, uint32_t first,
                                        uint32_t count, qmf_AviSegmentEntry* entries);
uint32_t qmf_AviApi_InsertSegmentEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                           uint32_t position, uint32_t count, qmf_AviSegmentEntry* entries,
                                           uint32_t* ids);
uint32_t qmf_AviApi_AppendSegmentEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type, uint32_t count,
                                           qmf_AviSegmentEntry* entries, uint32_t* ids);
uint32_t qmf_AviApi_DeleteSegmentEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type, uint32_t first,
                                           uint32_t count, uint32_t stamp);
uint32_t qmf_AviApi_SetSegmentEntryFlag(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                        uint32_t entryIndex, uint32_t flag);
uint32_t qmf_AviApi_GetType1SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                              uint32_t entryIndex, uint32_t first, uint32_t count,
                                              qmf_AviSegmentRecord* records);
uint32_t qmf_AviApi_GetType2SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                              uint32_t entryIndex, uint32_t first, uint32_t count,
                                              qmf_AviSegmentRecord* records);
uint32_t qmf_AviApi_InsertType1SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                 uint32_t entryIndex, uint32_t position, uint32_t count,
                                                 const qmf_AviSegmentRecord* records, uint32_t* ids);
uint32_t qmf_AviApi_AppendType1SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                 uint32_t entryIndex, uint32_t count,
                                                 const qmf_AviSegmentRecord* records, uint32_t* ids);
uint32_t qmf_AviApi_AppendType2SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                 uint32_t entryIndex, uint32_t count, qmf_AviSegmentRecord* records,
                                                 uint32_t* ids);
uint32_t qmf_AviApi_DeleteType1SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                 uint32_t entryIndex, uint32_t first, uint32_t count,
                                                 uint32_t stamp);
uint32_t qmf_AviApi_SetType1SegmentRecordFlag(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                              uint32_t entryIndex, uint32_t recordIndex, uint32_t flag);

// ---- thumbnail and extension area blocks ----------------------------------------------------
// n consecutive free blocks of an area: through its allocation map, or (without one) above
// its high-water block; the area grows (in its growth unit, up to the area capacity of
// record 1: 16391 short of it) when they do not fit. A thumbnail area outside 1 .. count
// is 12.
uint32_t qmf_AviDb_AllocateExtensionBlocks(qmf_AviDb* db, uint32_t n, uint32_t* first);
uint32_t qmf_AviDb_AllocateThumbnailBlocks(qmf_AviDb* db, uint32_t area, uint32_t n, uint32_t* first);
// Grows an area by at least k blocks (nothing when the capacity leaves fewer than k).
uint32_t qmf_AviDb_GrowExtensionArea(qmf_AviDb* db, uint32_t k, uint32_t* added);
uint32_t qmf_AviDb_GrowThumbnailArea(qmf_AviDb* db, uint32_t area, uint32_t k, uint32_t* added);
uint32_t qmf_AviDb_OpenExtensionAreaMap(qmf_AviDb* db);
uint32_t qmf_AviDb_OpenThumbnailAreaMap(qmf_AviDb* db, uint32_t area);
// The blocks a thumbnail area (with a map) would have to grow by to hold the requests,
// each a number of runs of a number of blocks; the map is only searched.
uint32_t qmf_AviDb_GetThumbnailAreaShortage(qmf_AviDb* db, uint32_t area, uint32_t requestCount,
                                            const qmf_AviBlockGroup* requests, uint32_t* blocks);

// ---- extension data, extension items and thumbnail data of entries ---------------------------
// Two byte streams striped along an entry's chain: stream block i is the area block that
// chain block i links to. The extension data {u32 length, u16 item count, items {u16
// length (header included), u32 owner, u16 flag bit 15 and type, u16 sub-type, data}} stays
// below 65,536 bytes; the thumbnail data {u32 length, picture} lives in the entry's
// thumbnail area. 16388: no head block; 16390: no such stream; 9: no item with the key;
// 12: positions outside a stream or item, an area outside 1 .. count; 13: thumbnail data
// against the access flag (bytes need flag 1, reserving blocks flag 0).
constexpr uint32_t QMF_AVI_ERR_NO_STREAM = 16390;
struct qmf_AviExtItemInfo {
    uint32_t owner;
    uint16_t type;
    uint16_t subType;
    uint32_t flag;
    uint32_t dataLength;
};
uint32_t qmf_AviDb_GetExtensionDataLength(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* length);
uint32_t qmf_AviDb_CreateExtensionData(qmf_AviDb* db, qmf_AviEntryId entry);
uint32_t qmf_AviDb_ReadExtensionData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, void* out);
uint32_t qmf_AviDb_ReadExtensionU16(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint16_t* value);
uint32_t qmf_AviDb_WriteExtensionData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, const void* bytes);
uint32_t qmf_AviDb_WriteExtensionU16(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint16_t value);
uint32_t qmf_AviDb_InsertExtensionData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, const void* bytes);
uint32_t qmf_AviDb_DeleteExtensionData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n);
uint32_t qmf_AviDb_ReleaseExtensionLink(qmf_AviDb* db, uint32_t block);
uint32_t qmf_AviDb_ReleaseEntryExtensionLinks(qmf_AviDb* db, qmf_AviEntryId entry);
uint32_t qmf_AviDb_GetExtensionDataBlockCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviDb_GetExtensionBlockCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviDb_GetExtensionBlockList(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                         uint32_t* blocks);
uint32_t qmf_AviDb_FindExtensionItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t* found,
                                     uint32_t* position);
uint32_t qmf_AviDb_HasExtensionItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t* found);
uint32_t qmf_AviDb_GetExtensionItemCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviDb_GetExtensionItemDataLength(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                              uint32_t* length);
uint32_t qmf_AviDb_GetExtensionItemFlag(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t* flag);
uint32_t qmf_AviDb_SetExtensionItemFlag(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t flag);
uint32_t qmf_AviDb_ReadExtensionItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t a,
                                     uint32_t n, void* out);
uint32_t qmf_AviDb_WriteExtensionItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t a,
                                      uint32_t n, const void* bytes);
uint32_t qmf_AviDb_InsertExtensionItemBytes(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t a,
                                            uint32_t n, const void* bytes);
uint32_t qmf_AviDb_DeleteExtensionItemBytes(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t a,
                                            uint32_t n);
uint32_t qmf_AviDb_DeleteExtensionItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key);
uint32_t qmf_AviDb_AddExtensionItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t flag);
uint32_t qmf_AviDb_GetExtensionItemList(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                        qmf_AviExtItemInfo* out);
uint32_t qmf_AviDb_GetThumbnailDataLength(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* length);
uint32_t qmf_AviDb_GetThumbnailDataSize(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* size);
uint32_t qmf_AviDb_ReadThumbnailData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, void* out);
uint32_t qmf_AviDb_WriteThumbnailData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, const void* bytes);
uint32_t qmf_AviDb_InsertThumbnailData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, const void* bytes);
uint32_t qmf_AviDb_DeleteThumbnailData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n);
uint32_t qmf_AviDb_CreateThumbnailData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t area);
uint32_t qmf_AviDb_ReserveThumbnailBlocks(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t area, uint32_t n,
                                          uint32_t* blocks);
uint32_t qmf_AviDb_ReleaseThumbnailLink(qmf_AviDb* db, uint32_t block, uint32_t area);
uint32_t qmf_AviDb_ReleaseEntryThumbnailLinks(qmf_AviDb* db, qmf_AviEntryId entry);
uint32_t qmf_AviDb_GetThumbnailDataBlockCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviDb_GetThumbnailBlockCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviDb_GetThumbnailBlockList(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                         uint32_t* blocks);

// ---- index properties: the record section's header and the fixed records' fields --------------
// State 17 or 18 (17 otherwise); the property file's header words also in state 2. Record
// absent: 9 (except where noted); a fixed offset out of the record: 10; list ranges and
// area numbers outside: 12; a thumbnail area descriptor past its record: 16385.
struct qmf_AviIndexHeader {
    uint16_t creatorOwnerId;
    uint16_t modifierOwnerId;
    uint32_t creationTime;
    uint32_t modificationTime;
    uint32_t flagWord;
    uint32_t areaCapacity;
    uint32_t word20;
};
struct qmf_AviFileEntryInfo {
    uint8_t fileId[kQmfAviFileIdLength];
    uint32_t blockCount;
};
uint32_t qmf_AviApi_GetPropFileHeader(qmf_AviIndex* index, uint32_t* capacity, uint32_t* used, uint16_t* version,
                                      uint16_t* minor);
uint32_t qmf_AviApi_GetPropFileRecordCapacity(qmf_AviIndex* index, uint32_t* capacity);
uint32_t qmf_AviApi_GetPropFileUsedLength(qmf_AviIndex* index, uint32_t* used);
uint32_t qmf_AviApi_GetPropFileVersion(qmf_AviIndex* index, uint16_t* version);
uint32_t qmf_AviApi_SetPropFileVersion(qmf_AviIndex* index, uint16_t version);
uint32_t qmf_AviApi_GetPropFileMinorVersion(qmf_AviIndex* index, uint16_t* minor);
uint32_t qmf_AviApi_GetIndexHeaderRecord(qmf_AviIndex* index, qmf_AviIndexHeader* out);
uint32_t qmf_AviApi_GetCreatorOwnerId(qmf_AviIndex* index, uint16_t* out);
uint32_t qmf_AviApi_GetModifierOwnerId(qmf_AviIndex* index, uint16_t* out);
uint32_t qmf_AviApi_SetModifierOwnerId(qmf_AviIndex* index, uint16_t v);
uint32_t qmf_AviApi_GetIndexCreationTime(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_SetIndexCreationTime(qmf_AviIndex* index, uint32_t v);
uint32_t qmf_AviApi_GetIndexModificationTime(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_SetIndexModificationTime(qmf_AviIndex* index, uint32_t v);
uint32_t qmf_AviApi_GetIndexFlagWord(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetIndexFlagLow(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_SetIndexFlagLow(qmf_AviIndex* index, uint16_t v);
uint32_t qmf_AviApi_GetIndexFlag16(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_SetIndexFlag16(qmf_AviIndex* index, uint32_t v);
uint32_t qmf_AviApi_GetIndexFlag17(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_SetIndexFlag17(qmf_AviIndex* index, uint32_t v);
uint32_t qmf_AviApi_GetThumbnailPresentFlag(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetExtensionPresentFlag(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetAreaCapacity(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetIndexWord20(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetRootEntry(qmf_AviIndex* index, qmf_AviEntryId* out);
uint32_t qmf_AviApi_SetIndexUniqueId(qmf_AviIndex* index, const uint8_t* id16);
uint32_t qmf_AviApi_GetIndexUniqueId(qmf_AviIndex* index, uint8_t* id16);
uint32_t qmf_AviApi_SetIndexLabel(qmf_AviIndex* index, uint16_t code, const uint8_t* label16);
uint32_t qmf_AviApi_GetIndexLabel(qmf_AviIndex* index, uint16_t* code, uint8_t* label16);
uint32_t qmf_AviApi_GetIndexOptionWord(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetIndexOptionFlag(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_SetIndexOptionFlag(qmf_AviIndex* index, uint32_t v);
// Bits 1-3 of the option word; a set also keeps the mode in the index object.
uint32_t qmf_AviApi_GetListOrderMode(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_SetListOrderMode(qmf_AviIndex* index, uint32_t mode);
// Bits 27-31 in place.
uint32_t qmf_AviApi_GetIndexOptionHighBits(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_SetIndexOptionHighBits(qmf_AviIndex* index, uint32_t v);
uint32_t qmf_AviApi_GetCodePairCount(qmf_AviIndex* index, uint16_t* out);
uint32_t qmf_AviApi_AddCodePair(qmf_AviIndex* index, uint8_t key, uint8_t value);
uint32_t qmf_AviApi_DeleteCodePair(qmf_AviIndex* index, uint32_t pair);
// The value of the first pair with the key; 0 when none.
uint32_t qmf_AviApi_GetCodePairValue(qmf_AviIndex* index, uint8_t key, uint8_t* value);
uint32_t qmf_AviApi_GetCodePairList(qmf_AviIndex* index, uint32_t first, uint32_t count, uint8_t* pairs);
uint32_t qmf_AviApi_GetIndexStringCount(qmf_AviIndex* index, uint16_t* out);
uint32_t qmf_AviApi_SetIndexString(qmf_AviIndex* index, uint8_t id, const char* text);
// The text with its NUL (at most 253 bytes); an empty text when there is no such item.
uint32_t qmf_AviApi_GetIndexString(qmf_AviIndex* index, uint8_t id, char* text253);
// The stored length (NUL included) of the first item whose id's low 4 bits are the id's; 1 when none.
uint32_t qmf_AviApi_GetIndexStringLength(qmf_AviIndex* index, uint8_t id, uint32_t* length);
// Two bytes an item: its id and its stored length.
uint32_t qmf_AviApi_GetIndexStringList(qmf_AviIndex* index, uint32_t first, uint32_t count, uint8_t* out);
uint32_t qmf_AviApi_GetFreeIndexStringId(qmf_AviIndex* index, uint8_t* id);
uint32_t qmf_AviApi_DeleteIndexString(qmf_AviIndex* index, uint8_t id);
// 0x7FFF when record 17 is absent; setting creates it.
uint32_t qmf_AviApi_GetIndexCode(qmf_AviIndex* index, uint16_t* code);
uint32_t qmf_AviApi_SetIndexCode(qmf_AviIndex* index, uint16_t code);
// The index code is the index's default time-zone offset (its creator's index zone;
// 0x7FFF, no record 17, when it gave none).
uint32_t qmf_AviApi_GetDefaultTimeZone(qmf_AviIndex* index, int16_t* offset);
uint32_t qmf_AviApi_SetDefaultTimeZone(qmf_AviIndex* index, int16_t offset);
uint32_t qmf_AviApi_GetEntryAreaBlockSize(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetEntryAreaUsedBlockCount(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetEntryAreaMapEntry(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetEntryAreaFileCount(qmf_AviIndex* index, uint16_t* out);
uint32_t qmf_AviApi_GetEntryAreaFileList(qmf_AviIndex* index, uint32_t first, uint32_t count, qmf_AviFileEntryInfo* out);
uint32_t qmf_AviApi_GetEntryAreaBlockCount(qmf_AviIndex* index, uint32_t* out);
// Without record 34: block size, used blocks and map entry 9, file and block counts 0, the file list 12.
uint32_t qmf_AviApi_GetExtensionAreaBlockSize(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetExtensionAreaUsedBlockCount(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetExtensionAreaMapEntry(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetExtensionAreaFileCount(qmf_AviIndex* index, uint16_t* out);
uint32_t qmf_AviApi_GetExtensionAreaBlockCount(qmf_AviIndex* index, uint32_t* out);
uint32_t qmf_AviApi_GetExtensionAreaFileList(qmf_AviIndex* index, uint32_t first, uint32_t count,
                                             qmf_AviFileEntryInfo* out);
// Thumbnail areas 1 .. count (else 12; without record 33 the count is 0).
uint32_t qmf_AviApi_GetThumbnailAreaCount(qmf_AviIndex* index, uint16_t* out);
uint32_t qmf_AviApi_GetThumbnailAreaFormat(qmf_AviIndex* index, uint32_t area, qmf_AviPictureFormat* format);
uint32_t qmf_AviApi_GetThumbnailAreaBlockSize(qmf_AviIndex* index, uint32_t area, uint32_t* out);
uint32_t qmf_AviApi_GetThumbnailAreaUsedBlockCount(qmf_AviIndex* index, uint32_t area, uint32_t* out);
uint32_t qmf_AviApi_GetThumbnailAreaMapEntry(qmf_AviIndex* index, uint32_t area, uint32_t* out);
uint32_t qmf_AviApi_GetThumbnailAreaFileCount(qmf_AviIndex* index, uint32_t area, uint16_t* out);
uint32_t qmf_AviApi_GetThumbnailAreaFileList(qmf_AviIndex* index, uint32_t area, uint32_t first, uint32_t count,
                                             qmf_AviFileEntryInfo* out);
uint32_t qmf_AviApi_GetThumbnailAreaBlockCount(qmf_AviIndex* index, uint32_t area, uint32_t* out);
// Where descriptor n begins in record 33; n = count + 1: where a new one would be appended.
uint32_t qmf_AviApi_GetThumbnailAreaDescriptorOffset(qmf_AviIndex* index, uint32_t area, uint32_t* offset);

// The extension data tables' items from item first on (tag 296, and tag 294 for Short):
// 9 without a table, 12 outside the item count, 16385 for a table shorter than its count.
uint32_t qmf_AviPeda_ListExtData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                 qmf_AviExtItemInfo* out);
uint32_t qmf_AviPeda_ListShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                      qmf_AviExtItemInfo* out);

// ---- entry queries, typed child lists, link lists, single entries, registries -----------------
// State 18 (17 otherwise; the serial and registry presence also in state 17). 16388 for a
// dead id, 16389 for an entry of the wrong kind or class, 12 for ranges and absent lists.
uint32_t qmf_AviApi_GetEntryKind(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* kind);
uint32_t qmf_AviApi_GetEntryClass(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* cls);
uint32_t qmf_AviApi_GetParentEntry(qmf_AviIndex* index, qmf_AviEntryId entry, qmf_AviEntryId* parent);
uint32_t qmf_AviApi_GetEntryBlockCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_CheckEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* valid, uint8_t* kind);
uint32_t qmf_AviApi_GetContentListCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found, uint8_t* code);
uint32_t qmf_AviApi_GetRegistryAttributeWord(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* value);
// Folders (list 2) of the root or a folder, member folders (3) of the root or a member
// folder, play-list folders (4) of the root or a play-list folder; contents (16), movies
// (17) and stills (18) of a content or a folder; bookmarks (49) of a content; extension
// entries (50) of a folder or a content.
uint32_t qmf_AviApi_GetChildFolderList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                       qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetChildMemberFolderList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                             uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetChildPlayListFolderList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                               uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetContentList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                   qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetMovieContentList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                        qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetStillContentList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                        qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetBookmarkEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                         qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetExtensionEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                          qmf_AviEntryId* ids);
// The first position of the id in the entry's list; found 0 without the list or the id.
uint32_t qmf_AviApi_FindLinkListEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t code, qmf_AviEntryId id,
                                      uint32_t* found, uint32_t* position);
// Moves the id at position of the entry's list to newPosition of newParent's list (made
// when absent and newPosition is 0) and makes newParent its parent; not undone on failure.
uint32_t qmf_AviApi_MoveLinkListEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t code, uint32_t position,
                                      qmf_AviEntryId newParent, uint8_t newCode, uint32_t newPosition);
uint32_t qmf_AviApi_SetFolderModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time);
uint32_t qmf_AviApi_SetContentSerial(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t high, uint32_t low);
// A new entry of the content's kind and chain length right after it in its parent's
// content list; a folder parent gets the time as its modification time.
uint32_t qmf_AviApi_DuplicateContentEntry(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t time,
                                          qmf_AviEntryId* out);
uint32_t qmf_AviApi_SetNextContentSerial(qmf_AviIndex* index, uint32_t high, uint32_t low);
uint32_t qmf_AviApi_HasThumbnailArea(qmf_AviIndex* index, uint32_t* present);
uint32_t qmf_AviApi_HasExtensionArea(qmf_AviIndex* index, uint32_t* present);
// A registry's entry id, 0 when its record is absent.
uint32_t qmf_AviApi_GetRecordRegistry(qmf_AviIndex* index, qmf_AviEntryId* out);
uint32_t qmf_AviApi_GetCollectionRegistry(qmf_AviIndex* index, qmf_AviEntryId* out);
uint32_t qmf_AviApi_GetExtensionOwnerRegistry(qmf_AviIndex* index, qmf_AviEntryId* out);
// The collection registry (kind 34, record 19, the id list of tag 306): a second one is
// 16396; deleting one that still lists collections is 13.
uint32_t qmf_AviApi_CreateCollectionRegistry(qmf_AviIndex* index, uint32_t blocks, qmf_AviEntryId* out);
uint32_t qmf_AviApi_GetCollectionRegistryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                              uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetCollectionRegistryCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_DeleteCollectionRegistry(qmf_AviIndex* index, qmf_AviEntryId entry);
// The block bitmap of an area's allocation map entry (kind 36).
uint32_t qmf_AviApi_ReadAreaMapBytes(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position, uint32_t count,
                                     uint8_t* out);
uint32_t qmf_AviApi_GetAreaMapSize(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* size);

// ---- thumbnail data, extension items and area blocks through the index object -----------------
// Thumbnail calls need state 18 with the thumbnail files absent or all attached (sub-state
// 0x21 or 0x24), extension item calls the same of the extension files (0x31 or 0x34): 17
// otherwise. Offsets of thumbnail data count from the first picture byte. A write at an
// offset past the end fills the gap with zeros. An item whose flag is set refuses changes
// to its data (13).
uint32_t qmf_AviApi_GetThumbnailDataSize(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* size);
uint32_t qmf_AviApi_ReadThumbnailData(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t offset, uint32_t length,
                                      uint8_t* out);
uint32_t qmf_AviApi_WriteThumbnailData(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t offset, uint32_t length,
                                       const uint8_t* bytes);
uint32_t qmf_AviApi_CreateThumbnailData(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t area, uint32_t length,
                                        const uint8_t* bytes);
uint32_t qmf_AviApi_DeleteThumbnailData(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t offset, uint32_t length);
uint32_t qmf_AviApi_ExtendThumbnailArea(qmf_AviIndex* index, uint32_t area, uint32_t blocks, uint32_t* added);
uint32_t qmf_AviApi_GetThumbnailAreaShortage(qmf_AviIndex* index, uint32_t area, uint32_t pairCount,
                                             const qmf_AviBlockGroup* pairs, uint32_t* blocks);
uint32_t qmf_AviApi_ReserveEntryThumbnailBlocks(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t area, uint32_t n,
                                                uint32_t* blocks);
uint32_t qmf_AviApi_ExtendEntryArea(qmf_AviIndex* index, uint32_t blocks, uint32_t* added);
uint32_t qmf_AviApi_GetEntryAreaShortage(qmf_AviIndex* index, uint32_t pairCount, const qmf_AviBlockGroup* pairs,
                                         uint32_t* blocks);
// The growth of the index files by tables of requests {amount, enable} (two 32-bit words;
// a request with enable 0 or amount 0 is skipped, more than 16 counted requests give 12):
// the entry-area blocks the property data of the requests wants beyond the free blocks
// (each request's bytes as one run of whole blocks, rounded up to the area's growth step),
// and the thumbnail slots of an area (one a thumbnail; none without thumbnail files);
// the growth itself as the area extensions above. The base size is where the entry area
// begins in the property file (the record section's allocated size; states 2, 17, 18).
uint32_t qmf_AviApi_GetPropExtendCount(qmf_AviIndex* index, uint32_t pairCount, const void* pairTable,
                                       uint32_t* blocksToAdd);
uint32_t qmf_AviApi_ExtendPropFile(qmf_AviIndex* index, uint32_t blocksToAdd, uint32_t* blocksAdded);
uint32_t qmf_AviApi_GetThumbnailExtendCount(qmf_AviIndex* index, uint32_t thumbnailFileIndex, uint32_t pairCount,
                                            const void* pairTable, uint32_t* slotsToAdd);
uint32_t qmf_AviApi_ExtendThumbnailTable(qmf_AviIndex* index, uint32_t thumbnailFileIndex, uint32_t slotsToAdd,
                                         uint32_t* slotsAdded);
uint32_t qmf_AviApi_GetPropFileBaseSize(qmf_AviIndex* index, uint32_t* size);
// The property file's header length: the record section's used length, the bytes before
// the block area that carry data (states 2, 17 and 18).
uint32_t qmf_AviApi_GetThumbPictFileValue(qmf_AviIndex* index, uint32_t* value);
uint32_t qmf_AviApi_GetEntryExtensionBlockCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_GetEntryExtensionDataBlockCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_GetEntryExtensionBlockList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start,
                                               uint32_t count, uint32_t* blocks);
uint32_t qmf_AviApi_ReleaseEntryExtensionBlocks(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_GetEntryThumbnailBlockCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_GetEntryThumbnailDataBlockCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_GetEntryThumbnailBlockList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start,
                                               uint32_t count, uint32_t* blocks);
uint32_t qmf_AviApi_ReleaseEntryThumbnailBlocks(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_GetExtensionItemCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* count);
uint32_t qmf_AviApi_GetExtensionItemKeyList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                            qmf_AviExtItemInfo* keys);
uint32_t qmf_AviApi_GetExtensionItemFlag(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                         uint32_t* flag);
uint32_t qmf_AviApi_SetExtensionItemFlag(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                         uint32_t flag);
uint32_t qmf_AviApi_ReadExtensionItemData(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                          uint32_t offset, uint32_t length, uint8_t* out);
uint32_t qmf_AviApi_WriteExtensionItemData(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                           uint32_t offset, uint16_t length, const uint8_t* bytes);
uint32_t qmf_AviApi_DeleteExtensionItemBytes(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                             uint32_t offset, uint32_t length);
// No extension data or no such item: 0, nothing changed.
uint32_t qmf_AviApi_DeleteExtensionItem(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key);
// Creates the item (its owner named in the extension owner registry, else 16394; the new
// item's flag from bit 0 of the key's flags) or makes an unflagged one's data exactly the
// bytes given.
struct qmf_AviExtItemDescriptor {
    qmf_AviExtKey key;
    uint32_t dataLength;
};
uint32_t qmf_AviApi_SetExtensionItem(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtItemDescriptor* item,
                                     const uint8_t* bytes);

// ---- the entry tree: folders, contents, bookmarks and extension entries ----------------------
// State 18 (17 otherwise; the next serial also in state 17); 16388 for a dead id, 16389 for
// an entry of the wrong kind or class. A creator's initial block count of 0 is 6. A
// creation that fails after the entry is made leaves it in the index, not listed in its
// parent. Positions count from 0; kQmfAviAtEnd appends (contents: by creation time when
// the list order mode is 1). A user code of kQmfAviNoUserCode sets none.
constexpr uint32_t kQmfAviAtEnd = 0xFFFFFFFFu;
constexpr uint16_t kQmfAviNoUserCode = 0x7FFF;
// An id the index does not know: an index string id, an extension owner.
constexpr uint32_t QMF_AVI_ERR_NOT_REGISTERED = 16394;
// Folder content selectors: what a new folder may hold.
constexpr uint32_t kQmfAviHoldsFolders = 17;          // kind 2: sub-folders (list 2)
constexpr uint32_t kQmfAviHoldsContents = 32;         // kind 2: mixed contents (list 16)
constexpr uint32_t kQmfAviHoldsMovies = 33;           // kind 2: movie contents (list 17)
constexpr uint32_t kQmfAviHoldsStills = 34;           // kind 2: still contents (list 18)
constexpr uint32_t kQmfAviHoldsMemberFolders = 18;    // kind 3: sub-folders (list 3)
constexpr uint32_t kQmfAviHoldsMembers = 49;          // kind 3: members (tag 266)
constexpr uint32_t kQmfAviHoldsPlayListFolders = 19;  // kind 4: sub-folders (list 4)
constexpr uint32_t kQmfAviHoldsPlayListItems = 50;    // kind 4: play-list items (tag 268)
uint32_t qmf_AviApi_GetChildPlayListFolderCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_GetChildMemberFolderCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_GetExtensionEntryCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_GetBookmarkEntryCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_GetStillContentCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_GetMovieContentCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_GetContentCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviApi_GetChildFolderCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
// Play-list folders (kind 4) under the root (its only one) or a play-list folder holding
// sub-folders; member folders (kind 3) likewise under the root or a member folder.
uint32_t qmf_AviApi_AppendPlayListFolderEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t time,
                                              uint32_t selector, uint16_t userCode, uint32_t blocks,
                                              qmf_AviEntryId* out);
uint32_t qmf_AviApi_InsertMemberFolderEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t position,
                                            uint32_t time, uint32_t selector, uint16_t userCode, uint32_t blocks,
                                            qmf_AviEntryId* out);
uint32_t qmf_AviApi_AppendMemberFolderEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t time,
                                            uint32_t selector, uint16_t userCode, uint32_t blocks,
                                            qmf_AviEntryId* out);
// Only empty folders go (13); the parent's modification time becomes time.
uint32_t qmf_AviApi_DeletePlayListFolderEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time);
uint32_t qmf_AviApi_DeleteFolderEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time);
uint32_t qmf_AviApi_DeleteMemberFolderEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time);
// Position counts in the new parent's list as it was before the move; a target inside the
// moved folder is 13.
uint32_t qmf_AviApi_MoveMemberFolderEntry(qmf_AviIndex* index, qmf_AviEntryId entry, qmf_AviEntryId newParent,
                                          uint32_t position, uint32_t time);
uint32_t qmf_AviApi_SetFolderCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time);
uint32_t qmf_AviApi_SetEntryUserCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t code);

// Folders of kind 2 under the root (its only one) or a folder holding sub-folders.
uint32_t qmf_AviApi_InsertFolderEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t position, uint32_t time,
                                      uint32_t selector, uint8_t folderCode, uint16_t userCode, uint32_t blocks,
                                      qmf_AviEntryId* out);
uint32_t qmf_AviApi_AppendFolderEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t time, uint32_t selector,
                                      uint8_t folderCode, uint16_t userCode, uint32_t blocks, qmf_AviEntryId* out);
uint32_t qmf_AviApi_GetFolderCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time);
uint32_t qmf_AviApi_GetFolderModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time);
uint32_t qmf_AviApi_SetFolderCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t code);
uint32_t qmf_AviApi_GetFolderCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* code);
uint32_t qmf_AviApi_GetFolderAttributeWord(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* word);
uint32_t qmf_AviApi_SetFolderWordValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviApi_GetFolderWordValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found, uint32_t* value);
uint32_t qmf_AviApi_GetNextContentSerial(qmf_AviIndex* index, uint32_t* high, uint32_t* low);
uint32_t qmf_AviApi_ShrinkEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t wanted);
uint32_t qmf_AviApi_GetEntryBlockList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                      uint32_t* blocks);
uint32_t qmf_AviApi_GetBlockExtensionLink(qmf_AviIndex* index, uint32_t block, uint32_t* link);
uint32_t qmf_AviApi_GetBlockThumbnailLink(qmf_AviIndex* index, uint32_t block, uint32_t* link);
uint32_t qmf_AviApi_GetEntryThumbnailAreaNumber(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* area);
uint32_t qmf_AviApi_GetEntryTypeWord(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* word);
// Sub-records of entries of classes 0, 1 and 3: the coded string (tag 321) and the user code
// (tag 290).
uint32_t qmf_AviApi_DeleteEntryCodedString(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_SetEntryCodedString(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t code, uint32_t length,
                                        const uint8_t* bytes);
uint32_t qmf_AviApi_GetEntryCodedStringInfo(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                            uint16_t* code, uint32_t* length);
uint32_t qmf_AviApi_DeleteEntryUserCode(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_GetEntryUserCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* code);
uint32_t qmf_AviApi_HasEntryUserCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found);

// Contents under a folder of kind 2 or a content: movies (kind 17) and stills (kind 18), each
// with the index's next serial number, which then advances (serial 0:0 is 16392). A
// registry record number above the record registry's count is 12.
struct qmf_AviMovieInfo {
    uint32_t word46;
    uint32_t word50;
    uint8_t stringId;
    uint8_t stringData[21];
};
uint32_t qmf_AviApi_InsertMovieContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t position,
                                            uint32_t parentTime, uint32_t flagNibble, uint32_t creationTime,
                                            uint32_t modificationTime, uint32_t duration, uint32_t ptsDuration,
                                            uint32_t word32, uint32_t recordNumber, const qmf_AviMovieInfo* info,
                                            uint16_t userCode, uint32_t blocks, qmf_AviEntryId* out);
uint32_t qmf_AviApi_AppendMovieContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t parentTime,
                                            uint32_t flagNibble, uint32_t creationTime, uint32_t modificationTime,
                                            uint32_t duration, uint32_t ptsDuration, uint32_t word32,
                                            uint32_t recordNumber, const qmf_AviMovieInfo* info, uint16_t userCode,
                                            uint32_t blocks, qmf_AviEntryId* out);
// AppendMovieContentEntry with flag nibble, durations, word 32 and record number 0 and a
// description of words 46 and 50 only (its string id and data 0).
uint32_t qmf_AviApi_AppendMovieContentEntrySimple(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t parentTime,
                                                  uint32_t creationTime, uint32_t modificationTime, uint32_t word46,
                                                  uint32_t word50, uint16_t userCode, uint32_t blocks,
                                                  qmf_AviEntryId* out);
uint32_t qmf_AviApi_InsertStillContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t position,
                                            uint32_t parentTime, uint32_t flagNibble, uint32_t creationTime,
                                            uint32_t modificationTime, uint32_t word32, uint32_t recordNumber,
                                            uint16_t userCode, uint32_t blocks, qmf_AviEntryId* out);
uint32_t qmf_AviApi_AppendStillContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t parentTime,
                                            uint32_t flagNibble, uint32_t creationTime, uint32_t modificationTime,
                                            uint32_t word32, uint32_t recordNumber, uint16_t userCode,
                                            uint32_t blocks, qmf_AviEntryId* out);
// Only a content with no children and no relation goes (13).
uint32_t qmf_AviApi_DeleteStillContentEntry(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t time);
uint32_t qmf_AviApi_DeleteMovieContentEntry(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t time);
uint32_t qmf_AviApi_CreateContentSubList(qmf_AviIndex* index, qmf_AviEntryId content);
// Bookmarks (kind 49) of a content, listed by time offset; extension entries (kind 50) of
// folders and contents.
uint32_t qmf_AviApi_CreateBookmarkEntry(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t time,
                                        uint32_t timeOffset, uint16_t userCode, uint32_t blocks, qmf_AviEntryId* out);
uint32_t qmf_AviApi_DeleteBookmarkEntry(qmf_AviIndex* index, qmf_AviEntryId bookmark);
uint32_t qmf_AviApi_GetBookmarkTimeOffset(qmf_AviIndex* index, qmf_AviEntryId bookmark, uint32_t* timeOffset);
uint32_t qmf_AviApi_CreateExtensionEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t time,
                                         uint16_t userCode, uint32_t blocks, qmf_AviEntryId* out);
uint32_t qmf_AviApi_DeleteExtensionEntry(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_SetAttachmentCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time);
uint32_t qmf_AviApi_GetAttachmentCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time);
uint32_t qmf_AviApi_GetAttachmentModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time);
uint32_t qmf_AviApi_GetAttachmentAttributeWord(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* word);
// Content attributes (class 1). The text (tag 289) is not kept for stills (16389). The
// string data needs its id among the index strings (16394).
uint32_t qmf_AviApi_DeleteContentText(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_SetContentText(qmf_AviIndex* index, qmf_AviEntryId entry, const char* text);
uint32_t qmf_AviApi_GetContentText(qmf_AviIndex* index, qmf_AviEntryId entry, char* text, uint32_t capacity);
uint32_t qmf_AviApi_GetContentTextLength(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* length);
uint32_t qmf_AviApi_SetContentStringData(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t id, const uint8_t* data21);
uint32_t qmf_AviApi_GetContentStringData(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* id, uint8_t* data21);
uint32_t qmf_AviApi_SetContentWord50(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviApi_GetContentWord50(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* value);
uint32_t qmf_AviApi_SetContentWord46(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviApi_GetContentWord46(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* value);
uint32_t qmf_AviApi_GetContentSerial(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* high, uint32_t* low);
uint32_t qmf_AviApi_SetContentRecordNumber(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t number);
uint32_t qmf_AviApi_GetContentRecordNumber(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* number);
uint32_t qmf_AviApi_SetContentWord32(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviApi_GetContentWord32(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* value);
uint32_t qmf_AviApi_SetContentDuration(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t duration, uint32_t pts);
uint32_t qmf_AviApi_GetContentDuration(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* duration, uint32_t* pts);
uint32_t qmf_AviApi_SetContentModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time);
uint32_t qmf_AviApi_GetContentModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time);
uint32_t qmf_AviApi_SetContentCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time);
uint32_t qmf_AviApi_GetContentCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time);
uint32_t qmf_AviApi_SetContentFlagNibble(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviApi_GetContentFlagNibble(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* value);
uint32_t qmf_AviApi_SetContentFlagBit4(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviApi_GetContentFlagBit4(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* value);
uint32_t qmf_AviApi_SetContentFlagBits6(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviApi_GetContentFlagBits6(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* value);
uint32_t qmf_AviApi_SetContentFlagBit14(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviApi_GetContentFlagBit14(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* value);
uint32_t qmf_AviApi_SetContentFlagBit15(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviApi_GetContentFlagBit15(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* value);
uint32_t qmf_AviApi_GetContentFlagWord(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* word);

// ---- relations: members, collections, references, sub-contents, linked contents, items --------
// State 18; 16389 for a wrong kind or class. Linking writes the back side first, then the
// forward side; a position past the forward list's end is 12 with nothing written.
// Members of a member folder (kind 3, tag 266, back side 267) and of a collection (kind 5,
// tag 264, back side 265): a content may be listed more than once; a removal takes the first.
uint32_t qmf_AviApi_InsertFolderMemberEntry(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t position,
                                            uint32_t time, qmf_AviEntryId content);
uint32_t qmf_AviApi_AppendFolderMemberEntry(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                            qmf_AviEntryId content);
uint32_t qmf_AviApi_RemoveFolderMemberEntry(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                            qmf_AviEntryId content);
uint32_t qmf_AviApi_GetFolderMemberEntryList(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t first,
                                             uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetFolderMemberEntryCount(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t* count);
uint32_t qmf_AviApi_GetMemberFolderEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                             uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetMemberFolderEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count);
// A collection (kind 5, no parent) listed in the collection registry's tag 306.
uint32_t qmf_AviApi_CreateCollectionEntry(qmf_AviIndex* index, qmf_AviEntryId registry, uint32_t time,
                                          uint16_t userCode, uint32_t blocks, qmf_AviEntryId* out);
uint32_t qmf_AviApi_DeleteCollectionEntry(qmf_AviIndex* index, qmf_AviEntryId collection);
uint32_t qmf_AviApi_InsertCollectionMemberEntry(qmf_AviIndex* index, qmf_AviEntryId collection, uint32_t position,
                                                uint32_t time, qmf_AviEntryId content);
uint32_t qmf_AviApi_AppendCollectionMemberEntry(qmf_AviIndex* index, qmf_AviEntryId collection, uint32_t time,
                                                qmf_AviEntryId content);
uint32_t qmf_AviApi_RemoveCollectionMemberEntry(qmf_AviIndex* index, qmf_AviEntryId collection, uint32_t time,
                                                qmf_AviEntryId content);
uint32_t qmf_AviApi_GetCollectionMemberEntryList(qmf_AviIndex* index, qmf_AviEntryId collection, uint32_t first,
                                                 uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetCollectionMemberEntryCount(qmf_AviIndex* index, qmf_AviEntryId collection, uint32_t* count);
uint32_t qmf_AviApi_GetCollectionEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                           uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetCollectionEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count);
// References: destinations in the source's tag 258, sources in the destination's 259; a
// reference made again changes nothing.
uint32_t qmf_AviApi_InsertReferenceEntry(qmf_AviIndex* index, qmf_AviEntryId source, uint32_t position,
                                         qmf_AviEntryId destination);
uint32_t qmf_AviApi_AppendReferenceEntry(qmf_AviIndex* index, qmf_AviEntryId source, qmf_AviEntryId destination);
uint32_t qmf_AviApi_RemoveReferenceEntry(qmf_AviIndex* index, qmf_AviEntryId source, qmf_AviEntryId destination);
uint32_t qmf_AviApi_GetReferenceSrcEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                             uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetReferenceSrcEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count);
uint32_t qmf_AviApi_GetReferenceDstEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                             uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetReferenceDstEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count);
// Sub-contents (tag 262, the child's 263; no stills) and linked contents (tag 260, the
// child's 261) of the child's tree parent; a child links to one parent at a time (13).
uint32_t qmf_AviApi_InsertSubContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t position,
                                          qmf_AviEntryId child);
uint32_t qmf_AviApi_AppendSubContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, qmf_AviEntryId child);
uint32_t qmf_AviApi_RemoveSubContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, qmf_AviEntryId child);
uint32_t qmf_AviApi_GetSubContentParent(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId* parent);
uint32_t qmf_AviApi_GetSubContentEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                           uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetSubContentEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count);
uint32_t qmf_AviApi_AppendLinkedContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, qmf_AviEntryId child);
uint32_t qmf_AviApi_RemoveLinkedContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, qmf_AviEntryId child);
uint32_t qmf_AviApi_GetLinkedContentParent(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId* parent);
uint32_t qmf_AviApi_GetLinkedContentEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                              uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviApi_GetLinkedContentEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count);
// Play-list items of a play-list folder (kind 4, tag 268) and the play-list folders of a
// content (tag 269), once per time the content was added.
uint32_t qmf_AviApi_GetPlayListItemEntryCount(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t* count);
uint32_t qmf_AviApi_GetPlayListItemEntryList(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t first,
                                             uint32_t count, qmf_AviEntryId* ids);
uint32_t qmf_AviApi_InsertPlayListItemEntry(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                            uint32_t position, qmf_AviEntryId content);
// A folder made for sub-folders (no tag 268) takes no appended item (13).
uint32_t qmf_AviApi_AppendPlayListItemEntry(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                            qmf_AviEntryId content);
uint32_t qmf_AviApi_DeletePlayListItemEntryAt(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                              uint32_t position);
// Every occurrence on both sides.
uint32_t qmf_AviApi_RemovePlayListItemEntry(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                            qmf_AviEntryId content);
uint32_t qmf_AviApi_GetPlayListFolderEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count);
uint32_t qmf_AviApi_GetPlayListFolderEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                               uint32_t count, qmf_AviEntryId* ids);
// Five u16 values of a play-list folder (tag 291), theirs to mean what the caller says.
uint32_t qmf_AviApi_SetPlayListFolderInfo(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                          const uint16_t* values5);
uint32_t qmf_AviApi_GetPlayListFolderInfo(qmf_AviIndex* index, qmf_AviEntryId folder, uint16_t* values5);
uint32_t qmf_AviApi_IsPlayListFolderInfoSet(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t* set);
uint32_t qmf_AviApi_DeletePlayListFolderInfo(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time);
uint32_t qmf_AviApi_SetAttachmentModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time);
// Where an entry with the key goes in the parent's link list: after the last one (from the
// end) whose key is not above it (ascending) or not below it (descending); 0 when none is.
uint32_t qmf_AviIndex_FindOrderedPosition(qmf_AviIndex* index, qmf_AviEntryId parent, uint8_t code, void* context,
                                          uint32_t (*keyOf)(void*, qmf_AviEntryId, uint32_t*), uint32_t ascending,
                                          uint32_t key, uint32_t* position);

// ---- coded items of entries (the items of the coded string, tag 321) -------------------------
// State 18. Generic access checks no kind; the typed items belong to: 1 (a set of bytes) and
// 6 (two bytes) folders and contents, 3 (a set of u32 ids), 4 (a u16) and 5 (flag and 15
// bits) folders (class 0), 7 and 8 (a u32) member folders, 2 (previous and next content)
// and 9 (45 bytes) contents; others 16389. A typed get of an item of another length is 10,
// the outputs untouched; without the item present is 0.
uint32_t qmf_AviApi_SetEntryCodedItem(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviCodedItemInfo* item,
                                      const uint8_t* data);
uint32_t qmf_AviApi_GetEntryCodedItem(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t type, uint8_t* data);
uint32_t qmf_AviApi_DeleteEntryCodedItem(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t type);
uint32_t qmf_AviApi_GetEntryCodedItemSize(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t type, uint8_t* length);
uint32_t qmf_AviApi_GetEntryCodedItemLength(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t type,
                                            uint8_t* length);
uint32_t qmf_AviApi_HasEntryCodedItem(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t type, uint32_t* present);
// {type, data length} byte pairs.
uint32_t qmf_AviApi_GetEntryCodedItemList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                          uint8_t* pairs);
uint32_t qmf_AviApi_GetEntryCodedItemCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* count);
uint32_t qmf_AviApi_GetEntryCodedItemFreeSize(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* bytes);
uint32_t qmf_AviApi_SetGroupItem4(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t value);
uint32_t qmf_AviApi_GetGroupItem4(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present, uint16_t* value);
uint32_t qmf_AviApi_DeleteGroupItem4(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_SetGroupItem5(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t flag, uint32_t value);
uint32_t qmf_AviApi_GetGroupItem5(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present, uint32_t* flag,
                                  uint32_t* value);
uint32_t qmf_AviApi_DeleteGroupItem5(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_SetEntryItem6(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t byte0, uint8_t byte1);
uint32_t qmf_AviApi_GetEntryItem6(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present, uint8_t* byte0,
                                  uint8_t* byte1);
uint32_t qmf_AviApi_DeleteEntryItem6(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_SetMemberFolderItem7(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviApi_GetMemberFolderItem7(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present,
                                         uint32_t* value);
uint32_t qmf_AviApi_DeleteMemberFolderItem7(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_SetMemberFolderItem8(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviApi_GetMemberFolderItem8(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present,
                                         uint32_t* value);
uint32_t qmf_AviApi_DeleteMemberFolderItem8(qmf_AviIndex* index, qmf_AviEntryId entry);
// Item 9: u32 a, byte b, 16 bytes x, 16 bytes y, u32 c, u32 d.
constexpr uint32_t kQmfAviContentItem9Size = 45;
struct qmf_AviContentItem9 {
    uint32_t a;
    uint8_t b;
    uint8_t x[16];
    uint8_t y[16];
    uint32_t c;
    uint32_t d;
};
uint32_t qmf_AviApi_SetContentItem9(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviContentItem9* item);
uint32_t qmf_AviApi_GetContentItem9(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present,
                                    qmf_AviContentItem9* item);
uint32_t qmf_AviApi_DeleteContentItem9(qmf_AviIndex* index, qmf_AviEntryId entry);
// Sets keep each value once, in the order added; the last value removed takes the item.
uint32_t qmf_AviApi_GetEntryByteSetCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* count);
uint32_t qmf_AviApi_GetEntryByteSetList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                        uint8_t* bytes);
uint32_t qmf_AviApi_AddEntryByteSetValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t value);
uint32_t qmf_AviApi_RemoveEntryByteSetValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t value);
uint32_t qmf_AviApi_GetGroupIdSetCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* count);
uint32_t qmf_AviApi_GetGroupIdSetList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                      uint32_t* values);
uint32_t qmf_AviApi_AddGroupIdSetValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
uint32_t qmf_AviApi_RemoveGroupIdSetValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value);
// The chain of contents: with update set, the neighbours' links are re-pointed as well.
uint32_t qmf_AviApi_GetContentLinks(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId* previous,
                                    qmf_AviEntryId* next);
uint32_t qmf_AviApi_LinkContent(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId previous,
                                qmf_AviEntryId next, uint32_t update);
uint32_t qmf_AviApi_UnlinkContent(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t update);

// ---- entry sub-records: coded text (292), text items (307), records (305), coded-string bytes --
// Texts are kept only with text code 1: 16-bit units ending in a zero unit, stored
// big-endian, two bytes a unit with the terminator; with another code the text is empty.
// A coded text holds at most 128 bytes, a text item's text 32 (6 above).
uint32_t qmf_AviPeda_SetCodedText(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t value, uint16_t code,
                                  const uint16_t* text);
uint32_t qmf_AviPeda_GetCodedTextInfo(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* found, uint16_t* value,
                                      uint16_t* code, uint32_t* length);
uint32_t qmf_AviPeda_GetCodedTextData(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* text, uint32_t capacity);
struct qmf_AviTextItemKey {
    uint32_t owner;
    uint16_t type;
    uint16_t code;
};
struct qmf_AviTextItemInfo {
    uint32_t owner;
    uint16_t type;
    uint16_t code;
    uint32_t textLength;
};
uint32_t qmf_AviPeda_AddTextItemList(qmf_AviDb* db, qmf_AviEntryId entry);
uint32_t qmf_AviPeda_GetTextItemCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviPeda_TextItemOwnerExists(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t owner, uint32_t* found);
uint32_t qmf_AviPeda_ListTextItems(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                   qmf_AviTextItemInfo* out);
uint32_t qmf_AviPeda_SetTextItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviTextItemKey* key,
                                 const uint16_t* text);
uint32_t qmf_AviPeda_GetTextItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviTextItemKey* key,
                                 uint8_t* text32);
uint32_t qmf_AviPeda_RemoveTextItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviTextItemKey* key);
uint32_t qmf_AviPeda_RemoveTextItemsOfOwner(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t owner);
// A record of the record registry: two u32, four bytes, twelve u32, four bytes, eight u32.
constexpr uint32_t kQmfAviRegistryRecordSize = 96;
struct qmf_AviRegistryRecord {
    uint32_t head[2];
    uint8_t bytesA[4];
    uint32_t middle[12];
    uint8_t bytesB[4];
    uint32_t tail[8];
};
uint32_t qmf_AviPeda_AddRecordArray(qmf_AviDb* db, qmf_AviEntryId entry);
uint32_t qmf_AviPeda_GetRecordCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count);
uint32_t qmf_AviPeda_AppendRecord(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviRegistryRecord* record);
uint32_t qmf_AviPeda_ReadRecords(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                 qmf_AviRegistryRecord* out);
uint32_t qmf_AviPeda_DeleteRecordAt(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t position);
// Bytes of the coded string's data (after its code): 9 without one; reads and writes inside
// the data, insertions up to its end and within the string's 255 bytes (12 otherwise).
uint32_t qmf_AviPeda_ReadCodedStringPart(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t c, uint8_t* out);
uint32_t qmf_AviPeda_WriteCodedStringPart(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t c,
                                          const uint8_t* bytes);
uint32_t qmf_AviPeda_InsertCodedStringPart(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t c,
                                           const uint8_t* bytes);
uint32_t qmf_AviPeda_DeleteCodedStringPart(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t c);

// Through the index object (entries of classes 0, 1 and 3): the coded text and the coded
// string's bytes.
uint32_t qmf_AviApi_DeleteEntryText(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_SetEntryText(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t value, uint16_t code,
                                 const uint16_t* text);
uint32_t qmf_AviApi_GetEntryText(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* text, uint32_t capacity);
uint32_t qmf_AviApi_GetEntryTextInfo(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found, uint16_t* value,
                                     uint16_t* code, uint32_t* length);
uint32_t qmf_AviApi_DeleteEntryCodedStringPart(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position,
                                               uint32_t count);
uint32_t qmf_AviApi_InsertEntryCodedStringPart(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position,
                                               uint32_t count, const uint8_t* bytes);
uint32_t qmf_AviApi_WriteEntryCodedStringPart(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position,
                                              uint32_t count, const uint8_t* bytes);
uint32_t qmf_AviApi_ReadEntryCodedStringPart(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position,
                                             uint32_t count, uint8_t* out);

// The record registry (kind 33, record 5, tag 305) and the extension owner registry (kind
// 35, record 18, the name items of tag 307). A second one is 16396; deleting a record
// registry that holds records is 13, an owner registry goes whatever it holds.
uint32_t qmf_AviApi_CreateRecordRegistry(qmf_AviIndex* index, uint32_t blocks, qmf_AviEntryId* out);
uint32_t qmf_AviApi_AddRecordRegistryItem(qmf_AviIndex* index, qmf_AviEntryId entry,
                                          const qmf_AviRegistryRecord* record);
uint32_t qmf_AviApi_GetRecordRegistryItemList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                              uint32_t count, qmf_AviRegistryRecord* out);
uint32_t qmf_AviApi_GetRecordRegistryItemCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* count);
uint32_t qmf_AviApi_DeleteRecordRegistry(qmf_AviIndex* index, qmf_AviEntryId entry);
uint32_t qmf_AviApi_CreateExtensionOwnerRegistry(qmf_AviIndex* index, uint32_t blocks, qmf_AviEntryId* out);
uint32_t qmf_AviApi_SetExtensionOwnerName(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviTextItemKey* key,
                                          const uint16_t* text);
uint32_t qmf_AviApi_GetExtensionOwnerName(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviTextItemKey* key,
                                          uint8_t* text32);
uint32_t qmf_AviApi_RemoveExtensionOwnerName(qmf_AviIndex* index, qmf_AviEntryId entry,
                                             const qmf_AviTextItemKey* key);
uint32_t qmf_AviApi_RemoveExtensionOwner(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t owner);
uint32_t qmf_AviApi_GetExtensionOwnerList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                          qmf_AviTextItemInfo* out);
uint32_t qmf_AviApi_GetExtensionOwnerCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* count);
uint32_t qmf_AviApi_DeleteExtensionOwnerRegistry(qmf_AviIndex* index, qmf_AviEntryId entry);

// ---- the reconstructor ----------------------------------------------------------------------

// Checks an index against what the medium holds (type 0: AVCHD play lists, no repair) and
// repairs it (types 1 AVCHD, 3 MPEG-2 movies, 5 stills), one step a call. Kinds: 1 MPEG-2
// movies, 2 stills, 3 AVCHD. Each step first checks, in this order: a null object 4, the
// mode, the type and the state of the object's family 17, a kind argument of another family
// 6. The AVCHD family compares the index's play-list entries with the records of the
// medium's play-list files that the caller hands over; the still and movie families walk
// the medium's DCIM and MP_ROOT folders (rootPath ends with the separator).
struct qmf_AviRcst;
uint32_t qmf_AviRcst_New(uint16_t ownerId, uint32_t categoryFlags, char separator, const char* rootPath,
                         uint32_t type, qmf_AviRcst** handle);
uint32_t qmf_AviRcst_Delete(qmf_AviRcst* handle);
uint32_t qmf_AviRcst_TransitToCheckMode(qmf_AviRcst* handle, qmf_AviIndex* index);
uint32_t qmf_AviRcst_TransitToConsistencyMode(qmf_AviRcst* handle, qmf_AviIndex* index);
uint32_t qmf_AviRcst_GetType(qmf_AviRcst* handle, uint32_t* type);
uint32_t qmf_AviRcst_GetState(qmf_AviRcst* handle, uint32_t* state);
uint32_t qmf_AviRcst_SetTimeZone(qmf_AviRcst* handle, uint32_t kind, int16_t zone);
uint32_t qmf_AviRcst_BeginIndexListing(qmf_AviRcst* handle, uint32_t kind, uint32_t* total);
uint32_t qmf_AviRcst_ListIndexEntries(qmf_AviRcst* handle, uint32_t n, uint32_t* listed);
uint32_t qmf_AviRcst_EndIndexListing(qmf_AviRcst* handle);
uint32_t qmf_AviRcst_BeginMediumScan(qmf_AviRcst* handle, uint32_t kind);
uint32_t qmf_AviRcst_ScanMedium(qmf_AviRcst* handle, uint32_t n, uint32_t* count);
uint32_t qmf_AviRcst_EndMediumScan(qmf_AviRcst* handle);
// The caller reads the play-list files' records into the buffer the reconstructor gives.
uint32_t qmf_AviRcst_BeginMplsFiles(qmf_AviRcst* handle, uint32_t count, void** buffer);
uint32_t qmf_AviRcst_PutMplsFiles(qmf_AviRcst* handle, uint32_t n, uint32_t* received);
uint32_t qmf_AviRcst_EndMplsFiles(qmf_AviRcst* handle);
uint32_t qmf_AviRcst_GetMplsDifference(qmf_AviRcst* handle, uint32_t* indexDiff, uint32_t* fileDiff);
uint32_t qmf_AviRcst_GetNewFileCount(qmf_AviRcst* handle, uint32_t kind, uint32_t* first, uint32_t* newFiles);
uint32_t qmf_AviRcst_EstimateRepairSize(qmf_AviRcst* handle, uint32_t kind, uint32_t bytesPerChange,
                                        uint32_t reserved, uint32_t bytesPerRegistration, uint32_t bytesPerDeletion,
                                        uint32_t* valid, uint32_t* size);
uint32_t qmf_AviRcst_BeginIndexClips(qmf_AviRcst* handle, uint32_t* total);
uint32_t qmf_AviRcst_CollectIndexClips(qmf_AviRcst* handle, uint32_t n, uint32_t* collected);
uint32_t qmf_AviRcst_EndIndexClips(qmf_AviRcst* handle);
uint32_t qmf_AviRcst_BeginFileClips(qmf_AviRcst* handle, uint32_t* total);
uint32_t qmf_AviRcst_GetNextFileClip(qmf_AviRcst* handle, uint32_t* ordinal, uint32_t* clipIndex, uint32_t* running);
uint32_t qmf_AviRcst_PutFileClip(qmf_AviRcst* handle, uint32_t reservedA, uint32_t recordTime, uint32_t reservedB,
                                 uint32_t duration);
uint32_t qmf_AviRcst_EndFileClips(qmf_AviRcst* handle);
uint32_t qmf_AviRcst_BeginNewFileOrder(qmf_AviRcst* handle, uint32_t kind, uint32_t* remaining);
uint32_t qmf_AviRcst_GetNewFilePath(qmf_AviRcst* handle, uint32_t length, char* path);
uint32_t qmf_AviRcst_PutNewFileOrder(qmf_AviRcst* handle, uint32_t accept, uint32_t reserved, uint32_t orderKey);
uint32_t qmf_AviRcst_EndNewFileOrder(qmf_AviRcst* handle);
uint32_t qmf_AviRcst_GetRepairCounts(qmf_AviRcst* handle, uint32_t kind, uint32_t* deletions,
                                     uint32_t* registrations);
uint32_t qmf_AviRcst_BeginDeletion(qmf_AviRcst* handle, uint32_t kind, uint32_t* remaining);
uint32_t qmf_AviRcst_GetDeletionList(qmf_AviRcst* handle, uint32_t start, uint32_t n, qmf_AviEntryId* entries);
uint32_t qmf_AviRcst_DeleteEntries(qmf_AviRcst* handle, uint32_t n, uint32_t* deleted);
uint32_t qmf_AviRcst_EndDeletion(qmf_AviRcst* handle);
uint32_t qmf_AviRcst_BeginRegistration(qmf_AviRcst* handle, uint32_t kind, uint32_t* remaining);
// The registration of one content: its times, its 96-byte profile, user data and extension
// records (ext1, ext2, ext3 as the registrar's qmf_AviRcstExt1, 2 and 3).
uint32_t qmf_AviRcst_RegisterMplsClip(qmf_AviRcst* handle, const void* content, int16_t zone, uint32_t recordTime,
                                      uint32_t updateTime, uint32_t duration, const uint8_t* profile,
                                      uint8_t userDataFlag, uint32_t userDataLength, const void* userData, uint8_t ext1Flag,
                                      const void* ext1, uint8_t ext2Flag, const void* ext2, uint8_t ext3Flag,
                                      const void* ext3);
uint32_t qmf_AviRcst_RegisterMovie(qmf_AviRcst* handle, const void* content, int16_t zone, uint32_t recordTime,
                                   uint32_t updateTime, uint32_t duration, const uint8_t* profile, uint8_t userDataFlag,
                                   uint32_t userDataLength, const void* userData, uint8_t ext1Flag, const void* ext1,
                                   uint8_t ext2Flag, const void* ext2, uint8_t ext3Flag, const void* ext3);
uint32_t qmf_AviRcst_RegisterStill(qmf_AviRcst* handle, const void* content, int16_t zone, uint32_t recordTime,
                                   uint32_t updateTime, const uint8_t* profile, uint8_t userDataFlag,
                                   uint32_t userDataLength, const void* userData, uint8_t ext2Flag, const void* ext2);
uint32_t qmf_AviRcst_EndRegistration(qmf_AviRcst* handle);

// ---- the reconstructor's registrar ------------------------------------------------------------

// The reconstructor's path into an index: its category folders (kind bytes 1 MPEG-2 movies,
// 2 stills, 3 AVCHD, 129 the play-list files) under the root's top folder, their date
// folders, and the contents it registers and deletes. Each change ends with the index header
// stamped (modification time, modifier owner id, the managed category flags, the flag
// word's low 16 bits cleared); an index error ends an operation at once, what was made
// before it stays and the header is not stamped. Without an index: 13.
struct qmf_AviRcstRegistrar;
constexpr uint8_t kQmfAviRcstMovies = 1;
constexpr uint8_t kQmfAviRcstStills = 2;
constexpr uint8_t kQmfAviRcstAvchd = 3;
constexpr uint8_t kQmfAviRcstMplsFolder = 129;
constexpr uint8_t kQmfAviRcstNoDirectory = 255;
constexpr uint32_t kQmfAviRcstProfileSize = 96;
constexpr uint32_t kQmfAviRcstPathLength = 21;  // 8-character folder, '/', 12-character file
// A content's file as the medium gave it: its times, the directory kind (1 "MP_ROOT", 2
// "DCIM", 255 none) and its path relative to that directory.
struct qmf_AviRcstFileRecord {
    uint32_t fileCreTime;
    uint32_t fileModTime;
    uint8_t directoryKind;
    char path[kQmfAviRcstPathLength];
};
// The extension records a registration passes through unchanged: ext1 is block 201h (its
// records the items), ext2 block 202h (its head record the current item), ext3 block 204h.
struct qmf_AviRcstExt1 {
    uint8_t bitmap[16];
    uint32_t value;
    uint8_t bytes[16];
    uint32_t itemCount;
    const qmf_AviExt201Record* items;
};
struct qmf_AviRcstExt2 {
    uint32_t value;
    uint8_t base[5];
    uint8_t bitmap[8];
    uint8_t bytes[16];
    uint16_t values[4];
    qmf_AviExt202Record current;
};
struct qmf_AviRcstExt3 {
    uint16_t value;
    qmf_AviFlagFields first;
    uint8_t firstDigits[8];
    qmf_AviFlagFields second;
    uint8_t secondDigits[8];
    uint32_t tail;
};
// A registration's optional records; a flag of 0 leaves its record out. The first 4 bytes
// of the user data block are not stored (a block of 4 bytes or less stores nothing), and an
// index that keeps no content data blocks registers the content without it (its bytes are
// not read).
struct qmf_AviRcstExtras {
    uint8_t userDataFlag;
    uint32_t userDataLength;
    const uint8_t* userData;
    uint8_t ext1Flag;
    const qmf_AviRcstExt1* ext1;
    uint8_t ext2Flag;
    const qmf_AviRcstExt2* ext2;
    uint8_t ext3Flag;
    const qmf_AviRcstExt3* ext3;
};
struct qmf_AviRcstMplsInfo {
    uint32_t number;
    uint32_t clipCount;
    uint32_t duration;
};
uint32_t qmf_AviRcstRegistrar_New(uint16_t ownerId, uint32_t categoryFlags, qmf_AviRcstRegistrar** out);
uint32_t qmf_AviRcstRegistrar_Delete(qmf_AviRcstRegistrar* registrar);
// Finds the categories and copies the first 256 profiles; a null index detaches.
uint32_t qmf_AviRcstRegistrar_Attach(qmf_AviRcstRegistrar* registrar, qmf_AviIndex* index);
// The first folder of the top folder with the kind byte, 0 when none.
uint32_t qmf_AviRcstRegistrar_FindCategory(qmf_AviRcstRegistrar* registrar, uint8_t kind, qmf_AviEntryId* category);
// The 1-based number of an equal 96-byte profile, appended when new; 0 for none.
uint32_t qmf_AviRcstRegistrar_FindOrAddProfile(qmf_AviRcstRegistrar* registrar, const uint8_t* profile,
                                               uint16_t* number);
// The local calendar day of a date folder's first content as UTC seconds [dayStart, dayEnd)
// and the zone it was taken in (the folder's first content's, else the index's default, else 0).
uint32_t qmf_AviRcstRegistrar_GetFolderDay(qmf_AviRcstRegistrar* registrar, uint8_t family, qmf_AviEntryId folder,
                                           int16_t* zone, uint32_t* dayStart, uint32_t* dayEnd);
// The files of a family (1 movies, 2 stills): each file entry of a content with files,
// else the content itself; path holds 21 characters and a NUL.
uint32_t qmf_AviRcstRegistrar_CountContents(qmf_AviRcstRegistrar* registrar, uint8_t kind, uint32_t* total);
uint32_t qmf_AviRcstRegistrar_NextContentFile(qmf_AviRcstRegistrar* registrar, uint32_t* more, qmf_AviEntryId* entry,
                                              char* path, uint32_t* fileTime, uint32_t* sizeHi, uint32_t* sizeLow,
                                              uint32_t* multiFile);
uint32_t qmf_AviRcstRegistrar_GetMplsEntryCount(qmf_AviRcstRegistrar* registrar, uint32_t* count);
uint32_t qmf_AviRcstRegistrar_GetMplsEntry(qmf_AviRcstRegistrar* registrar, uint32_t i, qmf_AviEntryId* handle,
                                           qmf_AviRcstMplsInfo* info);
uint32_t qmf_AviRcstRegistrar_GetClipInfo(qmf_AviRcstRegistrar* registrar, qmf_AviEntryId mplsEntry, uint32_t n,
                                          uint32_t* duration, uint32_t* recordTime);
uint32_t qmf_AviRcstRegistrar_GetReferencedEntry(qmf_AviRcstRegistrar* registrar, qmf_AviEntryId entry, uint32_t n,
                                                 qmf_AviEntryId* ref);
uint32_t qmf_AviRcstRegistrar_GetContentOfFile(qmf_AviRcstRegistrar* registrar, qmf_AviEntryId file,
                                               qmf_AviEntryId* content, uint32_t* fileCount);
uint32_t qmf_AviRcstRegistrar_GetFilePath(qmf_AviRcstRegistrar* registrar, qmf_AviEntryId content, uint32_t n,
                                          char* path);
// A null content registers nothing and gives 0. Sizes and the duration go where every
// reader of contents looks for them: the size at record bytes 24 (high) and 28 (low), the
// duration at 32.
uint32_t qmf_AviRcstRegistrar_AddStill(qmf_AviRcstRegistrar* registrar, const void* content, int16_t zone,
                                       uint32_t recordTime, uint32_t updateTime, const uint8_t* profile,
                                       uint32_t sizeHi, uint32_t sizeLow, const qmf_AviRcstFileRecord* fileRecord,
                                       const qmf_AviRcstExtras* extras);
uint32_t qmf_AviRcstRegistrar_AddMovie(qmf_AviRcstRegistrar* registrar, const void* content, int16_t zone,
                                       uint32_t recordTime, uint32_t updateTime, uint32_t duration,
                                       const uint8_t* profile, uint32_t sizeHi, uint32_t sizeLow,
                                       const qmf_AviRcstFileRecord* fileRecord, const qmf_AviRcstExtras* extras);
// runningNumber is the clip's 1-based place among the clips of every AVCHD date folder in
// the order of the medium's play lists; mplsNumber the play list's position in the MPLS
// folder, clipIndex the clip's among the play list's references.
uint32_t qmf_AviRcstRegistrar_AddMplsClip(qmf_AviRcstRegistrar* registrar, uint32_t newEntry, uint32_t mplsNumber,
                                          uint32_t mplsDuration, uint32_t clipIndex, uint32_t runningNumber,
                                          const void* content, int16_t zone, uint32_t recordTime,
                                          uint32_t updateTime, uint32_t duration, const uint8_t* profile,
                                          const qmf_AviRcstExtras* extras);
// Deleting takes what hangs on the entry with it: extensions, bookmarks, references both
// ways, linked entries, file entries, play-list folders, member folders and collections (a
// collection left empty goes), and the date folder it leaves empty.
uint32_t qmf_AviRcstRegistrar_DeleteStill(qmf_AviRcstRegistrar* registrar, qmf_AviEntryId file);
uint32_t qmf_AviRcstRegistrar_DeleteMovie(qmf_AviRcstRegistrar* registrar, qmf_AviEntryId file);
uint32_t qmf_AviRcstRegistrar_DeleteMplsClip(qmf_AviRcstRegistrar* registrar, qmf_AviEntryId mplsEntry,
                                             uint32_t mplsDuration, uint32_t clipIndex);
// Before a run's first registration of a family: its next content opens a new date folder.
uint32_t qmf_AviRcstRegistrar_ResetStillFolderState(qmf_AviRcstRegistrar* registrar);
uint32_t qmf_AviRcstRegistrar_ResetMovieFolderState(qmf_AviRcstRegistrar* registrar);
uint32_t qmf_AviRcstRegistrar_ResetAvchdFolderState(qmf_AviRcstRegistrar* registrar);

// ---- the reconstructor's name tests -----------------------------------------------------------

// 1 for a name of the medium's still or MPEG-2 movie folders and files, else 0: a still
// folder "1xxNNNNN" ('1'-'9', two digits, five digits, letters or '_'), a still file
// "NNNN0000.JPG" (four digits, letters or '_', four digits, "JPG" in either case), a movie
// folder "1xxPNV01", a movie file "M2U0" with four digits not all '0' and ".MPG".
uint32_t qmf_AviRcst_IsDcfFolderName(const char* name);
uint32_t qmf_AviRcst_IsDcfFileName(const char* name);
uint32_t qmf_AviRcst_IsMpegFolderName(const char* name);
uint32_t qmf_AviRcst_IsMpegFileName(const char* name);

// ---- free-record map ------------------------------------------------------------------------

// Which records of a record file are free, learned by a tester that reads a record's state
// (kind 0: bits 0 or 1 of byte 0 set; kinds 1 and 2: the u32 at byte 1 or 5, 0 taken, else
// bit 1 or 0 of byte 9 set), kept page by page in bit sets for a pool of pages; records of
// a page given up count as taken. Records 0 or past the limit 16386, a range past it 12.
struct qmf_AviRecordTester;
struct qmf_AviFreeRecordMap;
uint32_t qmf_AviRecordTester_New(qmf_AviBlockFile* recordFile, uint32_t kind, qmf_AviRecordTester** out);
uint32_t qmf_AviRecordTester_Delete(qmf_AviRecordTester* tester);
uint32_t qmf_AviFreeRecordMap_New(qmf_AviRecordTester* tester, uint32_t bytes, uint32_t maxPages,
                                  qmf_AviFreeRecordMap** out);
uint32_t qmf_AviFreeRecordMap_Delete(qmf_AviFreeRecordMap* map);
uint32_t qmf_AviFreeRecordMap_SetLimit(qmf_AviFreeRecordMap* map, uint32_t limit);
uint32_t qmf_AviFreeRecordMap_MarkTaken(qmf_AviFreeRecordMap* map, uint32_t record);
uint32_t qmf_AviFreeRecordMap_MarkFree(qmf_AviFreeRecordMap* map, uint32_t record);
uint32_t qmf_AviFreeRecordMap_MarkRangeTaken(qmf_AviFreeRecordMap* map, uint32_t record, uint32_t count);
// The first free record at or after start, 0 when none.
uint32_t qmf_AviFreeRecordMap_FindFree(qmf_AviFreeRecordMap* map, uint32_t start, uint32_t* record);

// ---- index utilities: entry times, the time-ordered walk, parameter sets, play lists, division --

// Time-zone offsets are signed 16-bit minutes: kQmfAviZoneNone applies none,
// kQmfAviZoneDefault the index's default offset.
constexpr int16_t kQmfAviZoneNone = -32768;
constexpr int16_t kQmfAviZoneDefault = 32767;
// An offset of -d minutes gives 0 for seconds below d x 60; a sum past 32 bits gives
// 0xFFFFFFFF.
uint32_t qmf_AviApi_ApplyTimeZone(qmf_AviIndex* index, uint32_t seconds, int16_t offset, uint32_t* out);
uint32_t qmf_AviApi_GetFolderEntryTime(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t* seconds);
uint32_t qmf_AviApi_GetContentEntryTime(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* seconds);
// Upper-bound positions in the lists of folder types 2 and 3 (16389 for another type, and
// for a content's place in a folder of folders).
uint32_t qmf_AviApi_FindContentPosition(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t seconds,
                                        int16_t offset, uint32_t* position);
uint32_t qmf_AviApi_FindFolderPosition(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t seconds,
                                       int16_t offset, uint32_t* position);
uint32_t qmf_AviApi_FindSameDayFolder(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t seconds,
                                      int16_t offset, uint32_t* found, uint32_t* position);
// Whether the folder list of a parent holds a date folder of the day of an AV-index
// date-time record (its zone in minutes, its year, month, day, hour, minute and second; a
// zone 0x7FFF or 0x8000 taken as 0): the instant the record names, on the local day of its
// own zone (FindDateEntry, and FindDateEntryEx with flag 0) or of the index's default time
// zone (FindDateEntryEx with flag 1). Found 1 or 0; 6 for a record out of range.
uint32_t qmf_AviApi_FindDateEntry(qmf_AviIndex* index, const void* dateRecord, qmf_AviEntryId parent, uint8_t* found);
uint32_t qmf_AviApi_FindDateEntryEx(qmf_AviIndex* index, uint8_t flag, const void* dateRecord, qmf_AviEntryId parent,
                                    uint8_t* found);
// The rate of a value: 0 below 16, else 368640000 / (value / 16).
uint32_t qmf_AviApi_CalcRateValue(qmf_AviIndex* index, uint32_t value, uint32_t* result);

// An entry's group identifier: the first value of its group-id set (present 0 without one).
uint32_t qmf_AviApi_GetEntryGroupId(qmf_AviIndex* index, uint32_t entry, uint32_t* present, uint32_t* id);
// The walk of the three folder lists in time order: the folders of codes 32, 33 and 34
// under the root's first folder, their sub-folders in time order. Each step takes the
// elements of the least time that share the group identifier chosen among them; found 0
// once all three are through. Collect stores the steps from number skip on, up to capacity.
struct qmf_AviMergeCursor {
    qmf_AviEntryId list;  // the folder of that kind, 0 when absent
    uint32_t count;
    uint32_t position;
};
struct qmf_AviMergeState {
    uint8_t invalid;  // 0 for a usable state
    qmf_AviEntryId root;
    qmf_AviEntryId base;
    qmf_AviMergeCursor cursor[3];
};
struct qmf_AviMergeStep {
    uint32_t time;
    qmf_AviEntryId entry[3];  // 0 when that cursor gave none in this step
};
uint32_t qmf_AviApi_MergeStart(qmf_AviIndex* index, uint32_t mode, qmf_AviMergeState* state, qmf_AviMergeStep* step,
                               uint32_t* found);
uint32_t qmf_AviApi_MergeNext(qmf_AviIndex* index, qmf_AviMergeState* state, qmf_AviMergeStep* step,
                              uint32_t* found);
uint32_t qmf_AviApi_MergeCollect(qmf_AviIndex* index, uint32_t mode, uint32_t skip, qmf_AviMergeStep* steps,
                                 uint32_t capacity, uint32_t* stored, uint32_t* stepCount);

// The built-in parameter sets (type 1 movies, 2 stills) and index creation from them.
struct qmf_AviDefaultParams;
uint32_t qmf_AviApi_GetDefaultParams(qmf_AviIndex* index, uint32_t type, const qmf_AviDefaultParams** set);
// Creates the property file on indexFile and the thumbnail file on thumbnailFile from the
// set, and fills the new index: the header's fields (the option bits above bit 26 from
// headerOption; the 16 bytes at headerText, zeros included, as the index's unique id; the
// set's format identifier as its label and label code), the supported entry types
// as code pairs, the root folders' names, the profile table, the category folders under a
// folder of folders and the play-list folders beside it. Entries are made at time with the
// entry zone; the creation value is the index's owner id. The first failure ends it.
uint32_t qmf_AviApi_InitIndex(qmf_AviIndex* index, qmf_AviFile* indexFile, qmf_AviFile* thumbnailFile, uint32_t time,
                              int16_t entryZone, int16_t indexZone, uint32_t creationValue, const char* headerText,
                              uint32_t headerOption, const qmf_AviDefaultParams* params);
// Play list number (from 0) of the play-list folder of code 144 under the root's first
// play-list folder, made with the play lists before it when missing (13 for a set that
// makes no play lists, 16385 for an index without that first folder), emptied of its items
// and with a bare body.
uint32_t qmf_AviApi_PreparePlayList(qmf_AviIndex* index, uint32_t number, uint32_t time, int16_t zone,
                                    const qmf_AviDefaultParams* params, uint32_t reserveType18,
                                    uint32_t reserveOthers, qmf_AviEntryId* playList);
// 368640000 / (rate / 16), 0 for a rate below 16.
uint32_t qmf_AviApi_RateToTicks(qmf_AviIndex* index, uint32_t rate, uint32_t* value);
// The default current-item record of block 202h: the five bytes its position, its four
// 16-bit fields (s1, k0, k1, k4) 22016, 19968, 17664 and 12800, every other field 0.
uint32_t qmf_AviApi_FillDefaultRecord(const uint8_t number[5], qmf_AviExt202Record* record);

// Play-list repair: a play list (entry type 4) with its body of blocks 1, 2, 32770.
struct qmf_AviPlayListPair {
    uint32_t first;
    uint32_t second;
};
// A mark as the repairer passes it: its id (0 when none was found), its kind and the
// kind's fields (the plain and fixed kinds use detail[0-2] only, the timed kinds f24 as a
// flag and detail[0-2], those with detail all seven bytes).
struct qmf_AviPlayListMark {
    uint32_t value;
    uint32_t kind;
    uint32_t f8, f12, f16, f20, f24;
    uint8_t detail[7];
};
// The n-th first-form sub-item of a play list as its item entry holds it: entry is that
// item entry, 0 when the sub-item is missing or does not name it.
struct qmf_AviPlayListItemDetail {
    qmf_AviEntryId entry;
    qmf_AviSegmentEntry item;
    qmf_AviSegmentRecord subItem;
};
// A play list's state as its body keeps it: the header part (block 205h's header without
// its stamp) and the info part (its section 1).
struct qmf_AviPlayListStateRecord {
    uint32_t value;
    uint8_t valueC, valueD;
    uint16_t valueE, valueF;
    uint8_t valueG[16];
    qmf_AviExt205Section1 info;
};
// What a content adds to a play list's body: the item of block list 1 and the range of
// its sub-item (40-bit tick positions, most significant byte first).
struct qmf_AviPlayListDescription {
    qmf_AviSegmentEntry item;
    uint8_t start[5];
    uint8_t end[5];
};
// A time of a content's reference record: a 40-bit position (5 bytes, most significant
// first) and a 32-bit extra word.
struct qmf_AviContentTimeRecord {
    uint8_t position[5];
    uint32_t extra;
};
// Takes entry out of the bodies of the play lists that hold it: from a current body (its
// header stamped with the play list's modification time), the first-form sub-items naming
// it, and the items left without sub-items (their two values off the info total, which
// stops at 0); the body's stamp becomes the stamp given. Play lists outside the folder of
// code 144, without a body or with a body not current are passed over.
uint32_t qmf_AviApi_RemoveFromPlayLists(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp);
uint32_t qmf_AviApi_RemoveFromPlayListsChecked(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp);
// The sub-items of every item of the body's block list 32770, else of list 2; 0 with
// neither. 16389 for an entry that is no play list, 16388 outside the folder of code 144,
// 13 without a body.
uint32_t qmf_AviApi_CountPlayListSubItems(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t* total);
// Removes the play list's items from the front, each item then shrunk to the reserve of its
// kind (still contents the first, others the second; 0 leaves it); time stamps the play
// list. The checked form also needs a play list under the folder of code 144 and resets
// its body's block 205h when it has a body.
uint32_t qmf_AviApi_ClearPlayListItems(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t time,
                                       uint32_t reserveType18, uint32_t reserveOthers);
uint32_t qmf_AviApi_ClearPlayList(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t time,
                                  uint32_t reserveType18, uint32_t reserveOthers);
uint32_t qmf_AviApi_GetPlayListSubItem(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t n,
                                       qmf_AviPlayListPair* pair);
uint32_t qmf_AviApi_AppendPlayListSubItem(qmf_AviIndex* index, qmf_AviEntryId playList,
                                          const qmf_AviPlayListPair* pair, uint32_t* out);
uint32_t qmf_AviApi_GetPlayListMarks(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t idA, uint32_t idB,
                                     qmf_AviPlayListMark* markA, qmf_AviPlayListMark* markB);
uint32_t qmf_AviApi_AddPlayListMark(qmf_AviIndex* index, qmf_AviEntryId playList, const qmf_AviPlayListMark* mark,
                                    uint32_t* out);
uint32_t qmf_AviApi_GetPlayListItemDetail(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t n,
                                          qmf_AviPlayListItemDetail* record);
// hasItems: the play list lists items; hasHeader: its body has a block 205h; with its
// section 1 too the record is filled and headerCurrent tells whether the header carries the
// play list's modification time. 16389 for no play list, 16388 outside the folder of code 144.
uint32_t qmf_AviApi_GetPlayListState(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t* hasItems,
                                     uint32_t* hasHeader, uint32_t* headerCurrent, qmf_AviPlayListStateRecord* record);
uint32_t qmf_AviApi_SetPlayListState(qmf_AviIndex* index, qmf_AviEntryId playList,
                                     const qmf_AviPlayListStateRecord* record);
// Lists the content as the play list's next item, stamps the body with time and appends the
// description's item to block list 1 with a first-form sub-item naming the content over the
// description's range; out is the new item's id.
uint32_t qmf_AviApi_SetPlayListContent(qmf_AviIndex* index, qmf_AviEntryId playList, qmf_AviEntryId content,
                                       uint32_t time, const qmf_AviPlayListDescription* description,
                                       uint32_t* out);
// A content's reference record is block 203h of its first member (an extension entry),
// current while stamped with the content's modification time, of kind 257 the version.
constexpr uint16_t kQmfAviRefRecordKind = 257;
uint32_t qmf_AviApi_IsContentRefCurrent(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* flag);
uint32_t qmf_AviApi_CheckContentRef(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t limit, uint32_t value,
                                    uint32_t* ok, uint32_t* used);
// Puts the time at the base + its position into the current record in position order
// (13 for a current record of another kind or value), else makes the record anew with it;
// a content without a member gets one (created at memberTime).
uint32_t qmf_AviApi_AddContentRefTime(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t memberTime,
                                      uint32_t value, const qmf_AviContentTimeRecord* time);
// Puts other right behind entry wherever entry stands in the lists of the containers that
// hold it, unless other follows it already. The insert callback gets the container, the
// time, the position and other. With deep set, play lists are passed over, and when one
// was, entry leaves the items of every play list in the folders of code 144 under the
// root's first play-list folder (each removal shrinking entry to 1 block); 16385 without a
// root or that folder.
typedef uint32_t (*qmf_AviEntryCountFunction)(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count);
typedef uint32_t (*qmf_AviEntryListFunction)(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start,
                                             uint32_t count, qmf_AviEntryId* entries);
typedef uint32_t (*qmf_AviEntryInsertFunction)(qmf_AviIndex* index, qmf_AviEntryId container, uint32_t time,
                                               uint32_t position, qmf_AviEntryId entry);
uint32_t qmf_AviApi_InsertAfterEverywhere(qmf_AviIndex* index, qmf_AviEntryId entry, qmf_AviEntryId other,
                                          qmf_AviEntryCountFunction containerCount,
                                          qmf_AviEntryListFunction containerList, qmf_AviEntryCountFunction listCount,
                                          qmf_AviEntryListFunction listRead, qmf_AviEntryInsertFunction insert,
                                          uint32_t time, uint32_t deep);

// Content division: lengths in milliseconds, positions in 90 kHz ticks as (high, low).
constexpr uint32_t kQmfAviFramePeriod30 = 3003;  // 30000/1001 frames per second
constexpr uint32_t kQmfAviFramePeriod25 = 3600;
// Mode 1 rounds a length up to whole frame periods.
void qmf_AviApi_TimeToTicks(uint32_t mode, uint32_t framePeriod, uint32_t milliseconds, uint32_t* high,
                            uint32_t* low);
uint32_t qmf_AviApi_ConvertTimeToTicks(qmf_AviIndex* index, uint32_t mode, uint32_t framePeriod,
                                       uint32_t milliseconds, uint32_t* high, uint32_t* low);
uint32_t qmf_AviApi_TicksToTime(qmf_AviIndex* index, uint32_t mode, uint32_t framePeriod, uint32_t high,
                                uint32_t low, uint32_t* milliseconds);
// One half of a divided content, as its caller describes it (the type-18 form uses the
// creation time, the length and the third-block record only).
struct qmf_AviDividedHalf {
    uint32_t creationTime;
    uint32_t length;  // milliseconds
    uint32_t fileSizeHigh;
    uint32_t fileSizeLow;
    uint32_t fileCreationTime;
    uint32_t fileModificationTime;
    uint8_t directoryKind;
    char path[21];
    uint32_t thirdBlock;  // 0: no third block (block 204h) for this half
    qmf_AviRcstExt3 third;
};
// Each division shares a current pair record (item 9, stamped with the content's modification
// time before the division, both values set) out between the halves when the content sits in
// a collection whose byte set holds type code 8: the first half keeps the first identifier
// (none: it loses the record and its place in the collection), the copy takes the second and
// joins the collection; each record written is stamped with the division's time.
uint32_t qmf_AviApi_DivideContent(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t mode, uint32_t time,
                                  uint32_t splitHigh, uint32_t splitLow, uint32_t chain,
                                  const qmf_AviDividedHalf* first, const qmf_AviDividedHalf* second,
                                  qmf_AviEntryId* newContent);
uint32_t qmf_AviApi_DivideKind18Entry(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t mode, uint32_t time,
                                      uint32_t splitHigh, uint32_t splitLow, const qmf_AviDividedHalf* first,
                                      const qmf_AviDividedHalf* second, qmf_AviEntryId* newEntry);
uint32_t qmf_AviApi_DivideContentFile(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t fileNumber,
                                      uint32_t mode, uint32_t time, uint32_t splitHigh, uint32_t splitLow,
                                      uint32_t chain, const qmf_AviDividedHalf* first,
                                      const qmf_AviDividedHalf* second, qmf_AviEntryId* newContent,
                                      qmf_AviEntryId* newFile);
uint32_t qmf_AviApi_DivideContentAtFile(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t fileNumber,
                                        uint32_t mode, uint32_t time, qmf_AviEntryId* newContent);

// The calling thread's pending allocation failure, read and cleared.
uint32_t qmf_avi_PopMemoryError();
// The tag-0x124 record of a class-0, 1 or 3 entry as bytes (head: 15-bit code, 16-bit
// value; at most 128 data bytes, else 12): found 0 without it, its body 9 without it and 16385 for
// a record shorter than its head; a delete without it succeeds.
uint32_t qmf_AviApi_GetEntryTag124Data(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found, uint16_t* code,
                                       uint16_t* value, int16_t* dataLength);
uint32_t qmf_AviApi_GetEntryTag124Body(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* data);
uint32_t qmf_AviApi_SetEntryTag124(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t code, uint16_t value,
                                   uint32_t length, const uint8_t* data);
uint32_t qmf_AviApi_DeleteEntryTag124(qmf_AviIndex* index, qmf_AviEntryId entry);

// A content's numbered data block: this index keeps none (no record of its format holds
// one), so every call on an index object answers 17, the data unread; 4 for no index.
uint32_t qmf_AviApi_SetContentDataBlock(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t block, uint32_t length, const uint8_t* data);
