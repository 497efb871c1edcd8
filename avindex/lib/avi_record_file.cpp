// The record container of the property file's record section: the header, a directory of
// the records kept in memory, and the section's bytes either held whole in the buffer
// (cached) or reached in the file piece by piece through the buffer (uncached).
//
// Every range is checked with 64-bit sums: a length near 2^32 from the file or a caller
// must not wrap around and pass.
#include <cstring>

#include "avindex/lib/avi_bytes.h"
#include "avindex/lib/avi_lib.h"

struct qmf_AviRecordFile {
    qmf_AviFile* file;
    uint32_t allocatedSize;
    uint32_t usedSize;
    uint16_t wordA;
    uint16_t wordB;
    qmf_AviPagedArray* directory;
    uint32_t cached;
    uint32_t capacity;
    uint8_t* buffer;
    uint32_t dirty;
};

namespace {

struct AviRecordSlot {
    uint16_t id;
    uint32_t length;  // header included
    uint32_t offset;  // of the record header in the file
};
static_assert(sizeof(AviRecordSlot) == 12, "directory element of 12 bytes");
constexpr uint32_t kAviDirectoryChunk = 32;

uint32_t avi_count(const qmf_AviRecordFile* c) {
    uint32_t n = 0;
    qmf_AviPagedArray_GetCount(c->directory, &n);
    return n;
}

uint32_t avi_slot(const qmf_AviRecordFile* c, uint32_t index, AviRecordSlot* slot) {
    return qmf_AviPagedArray_Get(c->directory, index, slot) == 0 ? 0 : QMF_AVI_ERR_INTERNAL;
}

// Section bytes at a position: the buffer when cached, else the file.
uint32_t avi_read_section(qmf_AviRecordFile* c, uint32_t position, uint32_t length, void* out) {
    if (length == 0) return 0;
    if (c->cached) {
        std::memcpy(out, c->buffer + position, length);
        return 0;
    }
    return qmf_avi_ReadAt(c->file, position, length, out);
}

uint32_t avi_write_section(qmf_AviRecordFile* c, uint32_t position, uint32_t length, const void* in) {
    if (length == 0) return 0;
    if (c->cached) {
        std::memcpy(c->buffer + position, in, length);
        return 0;
    }
    return qmf_avi_WriteAt(c->file, position, length, in);
}

uint32_t avi_write_header(qmf_AviRecordFile* c) {
    uint8_t h[kQmfAviSectionHeaderSize];
    avi_put_be32(h, c->allocatedSize);
    avi_put_be32(h + 4, c->usedSize);
    avi_put_be16(h + 8, c->wordA);
    avi_put_be16(h + 10, c->wordB);
    return avi_write_section(c, 0, sizeof h, h);
}

// Adds delta (which may be negative, as two's complement) to the offsets from index on.
uint32_t avi_shift_offsets(qmf_AviRecordFile* c, uint32_t from, uint32_t delta) {
    uint32_t n = avi_count(c);
    for (uint32_t i = from; i < n; ++i) {
        AviRecordSlot s;
        if (avi_slot(c, i, &s) != 0) return QMF_AVI_ERR_INTERNAL;
        s.offset += delta;
        if (qmf_AviPagedArray_Set(c->directory, i, &s) != 0) return QMF_AVI_ERR_INTERNAL;
    }
    return 0;
}

// Opens a gap of n bytes at position p holding bytes; the used size grows by n. The caller
// has checked that used + n fits the allocated size.
uint32_t avi_open_gap(qmf_AviRecordFile* c, uint32_t p, uint32_t n, const void* bytes) {
    if (c->cached && uint64_t(c->usedSize) + n > c->capacity) {
        uint32_t r = qmf_AviRecordFile_Flush(c);
        if (r != 0) return r;
        c->cached = 0;
    }
    if (c->cached) {
        std::memmove(c->buffer + p + n, c->buffer + p, c->usedSize - p);
        std::memcpy(c->buffer + p, bytes, n);
    } else {
        uint32_t end = c->usedSize;
        while (end > p) {  // the last piece first, so nothing is overwritten before it moves
            uint32_t piece = end - p < c->capacity ? end - p : c->capacity;
            uint32_t start = end - piece;
            uint32_t r = qmf_avi_ReadAt(c->file, start, piece, c->buffer);
            if (r == 0) r = qmf_avi_WriteAt(c->file, uint64_t(start) + n, piece, c->buffer);
            if (r != 0) return r;
            end = start;
        }
        uint32_t r = qmf_avi_WriteAt(c->file, p, n, bytes);
        if (r != 0) return r;
    }
    c->usedSize += n;
    c->dirty = 1;
    return 0;
}

// Closes n bytes at position p; the used size shrinks by n.
uint32_t avi_close_gap(qmf_AviRecordFile* c, uint32_t p, uint32_t n) {
    if (c->cached) {
        std::memmove(c->buffer + p, c->buffer + p + n, c->usedSize - p - n);
    } else {
        uint32_t from = p + n;
        while (from < c->usedSize) {
            uint32_t piece = c->usedSize - from < c->capacity ? c->usedSize - from : c->capacity;
            uint32_t r = qmf_avi_ReadAt(c->file, from, piece, c->buffer);
            if (r == 0) r = qmf_avi_WriteAt(c->file, from - n, piece, c->buffer);
            if (r != 0) return r;
            from += piece;
        }
    }
    c->usedSize -= n;
    c->dirty = 1;
    if (!c->cached && c->usedSize <= c->capacity) {
        // The header in the file may be stale; the buffer's header is rewritten by Flush.
        uint32_t r = qmf_avi_ReadAt(c->file, 0, c->usedSize, c->buffer);
        if (r != 0) return r;
        c->cached = 1;
    }
    return 0;
}

// The record at index and the range [q, q + n) of its payload; appendOk lets q equal the
// payload length (then n may be anything the room allows).
uint32_t avi_payload_range(const qmf_AviRecordFile* c, uint32_t index, uint32_t q, uint32_t n, bool appendOk,
                           AviRecordSlot* slot) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (index >= avi_count(c)) return QMF_AVI_ERR_RANGE;
    if (avi_slot(c, index, slot) != 0) return QMF_AVI_ERR_INTERNAL;
    uint64_t start = uint64_t(q) + kQmfAviRecordHeaderSize;
    if (appendOk) return slot->length < start ? QMF_AVI_ERR_RANGE : 0;
    if (start >= slot->length || start + n > slot->length) return QMF_AVI_ERR_RANGE;
    return 0;
}

uint32_t avi_set_length(qmf_AviRecordFile* c, uint32_t index, AviRecordSlot* s, uint32_t length) {
    uint8_t b[4];
    avi_put_be32(b, length);
    uint32_t r = avi_write_section(c, s->offset, 4, b);
    if (r != 0) return r;
    s->length = length;
    return qmf_AviPagedArray_Set(c->directory, index, s) == 0 ? 0 : QMF_AVI_ERR_INTERNAL;
}

}  // namespace

uint32_t qmf_AviRecordFile_New(uint32_t capacity, qmf_AviRecordFile** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = nullptr;
    if (capacity < kQmfAviSectionHeaderSize) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviRecordFile* c = static_cast<qmf_AviRecordFile*>(qmf_avi_Calloc(sizeof(qmf_AviRecordFile)));
    if (c == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    c->capacity = capacity;
    c->buffer = static_cast<uint8_t*>(qmf_avi_Malloc(capacity));
    uint32_t r = c->buffer == nullptr ? QMF_AVI_ERR_NO_MEMORY
                                      : qmf_AviPagedArray_New(sizeof(AviRecordSlot), kAviDirectoryChunk, &c->directory);
    if (r != 0) {
        qmf_avi_Free(c->buffer);
        qmf_avi_Free(c);
        return r;
    }
    *out = c;
    return 0;
}

uint32_t qmf_AviRecordFile_Delete(qmf_AviRecordFile* c) {
    if (c == nullptr) return 0;
    if (c->directory != nullptr) qmf_AviPagedArray_Delete(c->directory);
    qmf_avi_Free(c->buffer);
    qmf_avi_Free(c);
    return 0;
}

uint32_t qmf_AviRecordFile_Create(qmf_AviRecordFile* c, uint32_t allocatedSize, uint16_t wordA, uint16_t wordB,
                                  qmf_AviFile* file) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (c->capacity < kQmfAviSectionHeaderSize) return QMF_AVI_ERR_BUFFER_SMALL;
    if (allocatedSize < kQmfAviSectionHeaderSize || file == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    c->usedSize = kQmfAviSectionHeaderSize;
    c->wordA = wordA;
    c->wordB = wordB;
    c->allocatedSize = allocatedSize;
    c->dirty = 1;
    c->file = file;
    while (avi_count(c) > 0) qmf_AviPagedArray_Remove(c->directory, avi_count(c) - 1);
    std::memset(c->buffer, 0, c->capacity);
    for (uint32_t done = 0; done < allocatedSize;) {
        uint32_t piece = allocatedSize - done < c->capacity ? allocatedSize - done : c->capacity;
        if (qmf_avi_WriteAt(file, done, piece, c->buffer) != 0) return QMF_AVI_ERR_IO;
        done += piece;
    }
    c->cached = 1;
    return 0;
}

uint32_t qmf_AviRecordFile_Open(qmf_AviRecordFile* c, qmf_AviFile* file) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (file == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    c->file = file;
    c->cached = 0;
    while (avi_count(c) > 0) qmf_AviPagedArray_Remove(c->directory, avi_count(c) - 1);
    uint32_t size = qmf_avi_FGetFileSize(file);
    if (size == kQmfAviNoFileSize) return QMF_AVI_ERR_IO;
    if (size < kQmfAviSectionHeaderSize) return QMF_AVI_ERR_MISSING;
    uint32_t r = qmf_avi_ReadAt(file, 0, kQmfAviSectionHeaderSize, c->buffer);
    if (r != 0) return r;
    c->allocatedSize = avi_be32(c->buffer);
    c->usedSize = avi_be32(c->buffer + 4);
    c->wordA = avi_be16(c->buffer + 8);
    c->wordB = avi_be16(c->buffer + 10);
    if (c->allocatedSize < c->usedSize || size < c->allocatedSize || c->usedSize < kQmfAviSectionHeaderSize)
        return QMF_AVI_ERR_MISSING;
    if (c->usedSize <= c->capacity) {
        r = qmf_avi_ReadAt(file, 0, c->usedSize, c->buffer);
        if (r != 0) return r;
        c->cached = 1;
    }
    uint32_t position = kQmfAviSectionHeaderSize;
    uint32_t previous = 0;
    while (position < c->usedSize) {
        uint8_t h[kQmfAviRecordHeaderSize];
        if (uint64_t(position) + kQmfAviRecordHeaderSize > c->usedSize) return QMF_AVI_ERR_MISSING;
        r = avi_read_section(c, position, sizeof h, h);
        if (r != 0) return r;
        AviRecordSlot s{avi_be16(h + 4), avi_be32(h), position};
        // A record shorter than its own header would overlap the next one.
        if (s.length < kQmfAviRecordHeaderSize || s.id <= previous) return QMF_AVI_ERR_MISSING;
        if (uint64_t(position) + s.length > c->usedSize) return QMF_AVI_ERR_MISSING;
        r = qmf_AviPagedArray_Append(c->directory, &s);
        if (r != 0) return r == QMF_AVI_ERR_NO_MEMORY ? r : QMF_AVI_ERR_INTERNAL;
        previous = s.id;
        position += s.length;
    }
    c->dirty = 0;
    return 0;
}

uint32_t qmf_AviRecordFile_Flush(qmf_AviRecordFile* c) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (!c->dirty) return 0;
    if (c->file == nullptr) return QMF_AVI_ERR_NOT_USABLE;
    uint32_t r = avi_write_header(c);
    if (r == 0 && c->cached) r = qmf_avi_WriteAt(c->file, 0, c->usedSize, c->buffer);
    if (r != 0) return r;
    c->dirty = 0;
    return 0;
}

uint32_t qmf_AviRecordFile_GetRecordCount(const qmf_AviRecordFile* c, uint32_t* count) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (count == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *count = avi_count(c);
    return 0;
}

uint32_t qmf_AviRecordFile_FindRecord(const qmf_AviRecordFile* c, uint16_t id, int32_t* index) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (index == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *index = -1;
    uint32_t lo = 0, hi = avi_count(c);
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        AviRecordSlot s;
        if (avi_slot(c, mid, &s) != 0) return QMF_AVI_ERR_INTERNAL;
        if (s.id == id) {
            *index = static_cast<int32_t>(mid);
            return 0;
        }
        if (s.id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

uint32_t qmf_AviRecordFile_GetRecordIds(const qmf_AviRecordFile* c, uint32_t first, uint32_t count, uint16_t* ids) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (ids == nullptr && count != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t n = avi_count(c);
    if (first >= n || uint64_t(first) + count > n) return QMF_AVI_ERR_RANGE;
    for (uint32_t i = 0; i < count; ++i) {
        AviRecordSlot s;
        if (avi_slot(c, first + i, &s) != 0) return QMF_AVI_ERR_INTERNAL;
        ids[i] = s.id;
    }
    return 0;
}

uint32_t qmf_AviRecordFile_GetPayloadLength(const qmf_AviRecordFile* c, uint32_t index, uint32_t* length) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (length == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (index >= avi_count(c)) return QMF_AVI_ERR_RANGE;
    AviRecordSlot s;
    if (avi_slot(c, index, &s) != 0) return QMF_AVI_ERR_INTERNAL;
    *length = s.length - kQmfAviRecordHeaderSize;
    return 0;
}

uint32_t qmf_AviRecordFile_AddRecord(qmf_AviRecordFile* c, uint16_t id, uint32_t* index) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (c->file == nullptr) return QMF_AVI_ERR_NOT_USABLE;
    if (id == 0) return QMF_AVI_ERR_BAD_ARGUMENT;  // a section with id 0 could not be opened again
    if (uint64_t(c->usedSize) + kQmfAviRecordHeaderSize > c->allocatedSize) return QMF_AVI_ERR_NO_ROOM;
    uint32_t n = avi_count(c), at = n, position = kQmfAviSectionHeaderSize;
    for (uint32_t i = 0; i < n; ++i) {
        AviRecordSlot s;
        if (avi_slot(c, i, &s) != 0) return QMF_AVI_ERR_INTERNAL;
        if (s.id == id) return QMF_AVI_ERR_EXISTS;
        if (s.id > id) {
            at = i;
            break;
        }
        position += s.length;
    }
    uint8_t h[kQmfAviRecordHeaderSize];
    avi_put_be32(h, kQmfAviRecordHeaderSize);
    avi_put_be16(h + 4, id);
    uint32_t r = avi_open_gap(c, position, sizeof h, h);
    if (r != 0) return r;
    AviRecordSlot s{id, kQmfAviRecordHeaderSize, position};
    r = qmf_AviPagedArray_Insert(c->directory, at, &s);
    if (r != 0) return r == QMF_AVI_ERR_NO_MEMORY ? r : QMF_AVI_ERR_INTERNAL;
    r = avi_shift_offsets(c, at + 1, kQmfAviRecordHeaderSize);
    if (r != 0) return r;
    if (index != nullptr) *index = at;
    return 0;
}

uint32_t qmf_AviRecordFile_RemoveRecord(qmf_AviRecordFile* c, uint32_t index) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (index >= avi_count(c)) return QMF_AVI_ERR_RANGE;
    AviRecordSlot s;
    if (avi_slot(c, index, &s) != 0) return QMF_AVI_ERR_INTERNAL;
    uint32_t r = avi_close_gap(c, s.offset, s.length);
    if (r == 0) r = avi_shift_offsets(c, index + 1, 0u - s.length);
    if (r == 0 && qmf_AviPagedArray_Remove(c->directory, index) != 0) r = QMF_AVI_ERR_INTERNAL;
    return r;
}

uint32_t qmf_AviRecordFile_InsertBytes(qmf_AviRecordFile* c, uint32_t index, uint32_t q, uint32_t n,
                                       const void* bytes) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (bytes == nullptr && n != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (uint64_t(c->usedSize) + n > c->allocatedSize) return QMF_AVI_ERR_NO_ROOM;
    AviRecordSlot s;
    uint32_t r = avi_payload_range(c, index, q, n, true, &s);
    if (r != 0 || n == 0) return r;
    // The gap first: a refused move leaves the record's length as it was.
    r = avi_open_gap(c, s.offset + kQmfAviRecordHeaderSize + q, n, bytes);
    if (r == 0) r = avi_set_length(c, index, &s, s.length + n);
    if (r == 0) r = avi_shift_offsets(c, index + 1, n);
    return r;
}

uint32_t qmf_AviRecordFile_InsertU16(qmf_AviRecordFile* c, uint32_t index, uint32_t q, uint16_t value) {
    uint8_t b[2];
    avi_put_be16(b, value);
    return qmf_AviRecordFile_InsertBytes(c, index, q, 2, b);
}

uint32_t qmf_AviRecordFile_InsertU32(qmf_AviRecordFile* c, uint32_t index, uint32_t q, uint32_t value) {
    uint8_t b[4];
    avi_put_be32(b, value);
    return qmf_AviRecordFile_InsertBytes(c, index, q, 4, b);
}

uint32_t qmf_AviRecordFile_DeleteBytes(qmf_AviRecordFile* c, uint32_t index, uint32_t q, uint32_t n) {
    AviRecordSlot s;
    uint32_t r = avi_payload_range(c, index, q, n, false, &s);
    if (r != 0 || n == 0) return r;
    r = avi_close_gap(c, s.offset + kQmfAviRecordHeaderSize + q, n);
    if (r == 0) r = avi_set_length(c, index, &s, s.length - n);
    if (r == 0) r = avi_shift_offsets(c, index + 1, 0u - n);
    return r;
}

uint32_t qmf_AviRecordFile_WriteBytes(qmf_AviRecordFile* c, uint32_t index, uint32_t q, uint32_t n,
                                      const void* bytes) {
    if (bytes == nullptr && n != 0) return c == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviRecordSlot s;
    uint32_t r = avi_payload_range(c, index, q, n, false, &s);
    if (r != 0) return r;
    r = avi_write_section(c, s.offset + kQmfAviRecordHeaderSize + q, n, bytes);
    if (r == 0) c->dirty = 1;
    return r;
}

uint32_t qmf_AviRecordFile_WriteU16(qmf_AviRecordFile* c, uint32_t index, uint32_t q, uint16_t value) {
    uint8_t b[2];
    avi_put_be16(b, value);
    return qmf_AviRecordFile_WriteBytes(c, index, q, 2, b);
}

uint32_t qmf_AviRecordFile_WriteU32(qmf_AviRecordFile* c, uint32_t index, uint32_t q, uint32_t value) {
    uint8_t b[4];
    avi_put_be32(b, value);
    return qmf_AviRecordFile_WriteBytes(c, index, q, 4, b);
}

uint32_t qmf_AviRecordFile_ReadBytes(qmf_AviRecordFile* c, uint32_t index, uint32_t q, uint32_t n, void* out) {
    if (out == nullptr && n != 0) return c == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviRecordSlot s;
    uint32_t r = avi_payload_range(c, index, q, n, false, &s);
    if (r != 0) return r;
    return avi_read_section(c, s.offset + kQmfAviRecordHeaderSize + q, n, out);
}

uint32_t qmf_AviRecordFile_ReadU16(qmf_AviRecordFile* c, uint32_t index, uint32_t q, uint16_t* value) {
    if (value == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t b[2];
    uint32_t r = qmf_AviRecordFile_ReadBytes(c, index, q, 2, b);
    if (r == 0) *value = avi_be16(b);
    return r;
}

uint32_t qmf_AviRecordFile_ReadU32(qmf_AviRecordFile* c, uint32_t index, uint32_t q, uint32_t* value) {
    if (value == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t b[4];
    uint32_t r = qmf_AviRecordFile_ReadBytes(c, index, q, 4, b);
    if (r == 0) *value = avi_be32(b);
    return r;
}

uint32_t qmf_AviRecordFile_GetHeader(const qmf_AviRecordFile* c, uint32_t* allocatedSize, uint32_t* usedSize,
                                     uint16_t* wordA, uint16_t* wordB) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (allocatedSize != nullptr) *allocatedSize = c->allocatedSize;
    if (usedSize != nullptr) *usedSize = c->usedSize;
    if (wordA != nullptr) *wordA = c->wordA;
    if (wordB != nullptr) *wordB = c->wordB;
    return 0;
}

uint32_t qmf_AviRecordFile_GetAllocatedSize(const qmf_AviRecordFile* c, uint32_t* size) {
    if (size == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return qmf_AviRecordFile_GetHeader(c, size, nullptr, nullptr, nullptr);
}

uint32_t qmf_AviRecordFile_GetUsedSize(const qmf_AviRecordFile* c, uint32_t* size) {
    if (size == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return qmf_AviRecordFile_GetHeader(c, nullptr, size, nullptr, nullptr);
}

uint32_t qmf_AviRecordFile_GetFreeSize(const qmf_AviRecordFile* c, uint32_t* size) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (size == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *size = c->allocatedSize - c->usedSize;
    return 0;
}

uint32_t qmf_AviRecordFile_SetAllocatedSize(qmf_AviRecordFile* c, uint32_t size) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (size < c->usedSize) return QMF_AVI_ERR_BAD_ARGUMENT;
    c->allocatedSize = size;
    c->dirty = 1;
    return 0;
}

uint32_t qmf_AviRecordFile_GetWordA(const qmf_AviRecordFile* c, uint16_t* value) {
    if (value == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return qmf_AviRecordFile_GetHeader(c, nullptr, nullptr, value, nullptr);
}

uint32_t qmf_AviRecordFile_SetWordA(qmf_AviRecordFile* c, uint16_t value) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    c->wordA = value;
    c->dirty = 1;
    return 0;
}

uint32_t qmf_AviRecordFile_GetWordB(const qmf_AviRecordFile* c, uint16_t* value) {
    if (value == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return qmf_AviRecordFile_GetHeader(c, nullptr, nullptr, nullptr, value);
}

uint32_t qmf_AviRecordFile_SetWordB(qmf_AviRecordFile* c, uint16_t value) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    c->wordB = value;
    c->dirty = 1;
    return 0;
}

uint32_t qmf_AviRecordFile_IsCached(const qmf_AviRecordFile* c, uint32_t* cached) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (cached == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *cached = c->cached;
    return 0;
}
