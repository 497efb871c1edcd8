// The block file: an area's blocks mapped onto extents of stdio-port files. An active
// table with a cache shape keeps its recently used lines of blocks in slots, least
// recently used out first, and writes a line back when it is evicted or flushed; without
// a shape every transfer goes straight to the file and one scratch buffer serves
// zero-filling and moving.
#include <cstring>

#include "avindex/lib/avi_lib.h"

namespace {

// A line of the cache: the blocks first .. first + perLine - 1 (first 0: the slot is free).
// Used slots come first, in ascending first; free ones follow.
struct AviBlockSlot {
    uint32_t first;
    uint32_t use;    // last-use stamp
    uint32_t dirty;  // 1 when the buffer differs from the file
    unsigned char* buffer;
};

}  // namespace

struct qmf_AviBlockFile {
    uint32_t blockSize;
    uint32_t blockCount;
    uint32_t active;
    uint32_t perLine;    // blocks a slot holds, 0 without a cache
    uint32_t slotCount;  // 0 without a cache
    qmf_AviPagedArray* extents;  // qmf_AviBlockExtent elements, in block order
    uint32_t clock;
    AviBlockSlot* slots;
    uint32_t scratchLen;
    unsigned char* scratch;
};

namespace {

constexpr uint32_t kAviExtentsPerPage = 8;

bool avi_cached(const qmf_AviBlockFile* bf) { return bf->slots != nullptr; }

uint32_t avi_line_bytes(const qmf_AviBlockFile* bf) { return bf->perLine * bf->blockSize; }

// Moves n blocks from block b on between the files and the buffer, extent by extent;
// blocks past the last extent are left as they are.
uint32_t avi_transfer(qmf_AviBlockFile* bf, uint32_t b, uint32_t n, unsigned char* buffer, bool write) {
    uint32_t count = 0;
    qmf_AviPagedArray_GetCount(bf->extents, &count);
    for (uint32_t i = 0; i < count && n > 0; ++i) {
        qmf_AviBlockExtent e;
        uint32_t r = qmf_AviPagedArray_Get(bf->extents, i, &e);
        if (r != 0) return r;
        if (e.count == 0 || uint64_t(e.first) + e.count - 1 < b) continue;
        uint32_t last = e.first + e.count - 1;
        uint32_t k = last - b + 1 < n ? last - b + 1 : n;
        uint64_t position = e.offset + uint64_t(b - e.first) * bf->blockSize;
        uint32_t bytes = k * bf->blockSize;
        r = write ? qmf_avi_WriteAt(e.file, position, bytes, buffer) : qmf_avi_ReadAt(e.file, position, bytes, buffer);
        if (r != 0) return r;
        buffer += bytes;
        b += k;
        n -= k;
    }
    return 0;
}

// The blocks of the line from b on that the table holds.
uint32_t avi_line_length(const qmf_AviBlockFile* bf, uint32_t b) {
    uint32_t left = bf->blockCount - b + 1;
    return left < bf->perLine ? left : bf->perLine;
}

uint32_t avi_flush_slot(qmf_AviBlockFile* bf, uint32_t i) {
    AviBlockSlot& s = bf->slots[i];
    if (!s.dirty) return 0;
    uint32_t r = avi_transfer(bf, s.first, avi_line_length(bf, s.first), s.buffer, true);
    if (r == 0) s.dirty = 0;
    return r;
}

void avi_touch_slot(qmf_AviBlockFile* bf, uint32_t i) {
    bf->slots[i].use = ++bf->clock;
    if (bf->clock == 0xFFFFFFFFu) {
        // Halving keeps the stamps' order where a reset would not.
        bf->clock = 0x7FFFFFFFu;
        for (uint32_t k = 0; k < bf->slotCount; ++k) bf->slots[k].use >>= 1;
    }
}

int32_t avi_find_slot(const qmf_AviBlockFile* bf, uint32_t block) {
    for (uint32_t i = 0; i < bf->slotCount && bf->slots[i].first != 0; ++i)
        if (bf->slots[i].first <= block && block - bf->slots[i].first < bf->perLine) return static_cast<int32_t>(i);
    return -1;
}

// A free slot: the first free one, else the least recently used one (the later of equal
// stamps) written back and moved to the last place.
uint32_t avi_free_slot(qmf_AviBlockFile* bf, uint32_t* out) {
    if (bf->slots[0].first == 0) {
        *out = 0;
        return 0;
    }
    uint32_t least = 0xFFFFFFFFu, victim = 0;
    for (uint32_t i = 0; i < bf->slotCount; ++i) {
        if (bf->slots[i].first == 0) {
            *out = i;
            return 0;
        }
        if (bf->slots[i].use <= least) {
            least = bf->slots[i].use;
            victim = i;
        }
    }
    uint32_t r = avi_flush_slot(bf, victim);
    if (r != 0) return r;
    AviBlockSlot freed = bf->slots[victim];
    std::memmove(&bf->slots[victim], &bf->slots[victim + 1], (bf->slotCount - victim - 1) * sizeof(AviBlockSlot));
    freed.first = freed.use = freed.dirty = 0;
    bf->slots[bf->slotCount - 1] = freed;
    *out = bf->slotCount - 1;
    return 0;
}

// The slot holding the block's line, read in when it is not cached.
uint32_t avi_load_line(qmf_AviBlockFile* bf, uint32_t block, uint32_t* out) {
    if (block == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    int32_t hit = avi_find_slot(bf, block);
    if (hit >= 0) {
        *out = static_cast<uint32_t>(hit);
        return 0;
    }
    uint32_t f = 0;
    uint32_t r = avi_free_slot(bf, &f);
    if (r != 0) return r;
    const uint32_t b = block - (block - 1) % bf->perLine;
    r = avi_transfer(bf, b, avi_line_length(bf, b), bf->slots[f].buffer, false);
    if (r != 0) return r;  // the slot stays free
    AviBlockSlot s = bf->slots[f];
    std::memmove(&bf->slots[f], &bf->slots[f + 1], (bf->slotCount - f - 1) * sizeof(AviBlockSlot));
    uint32_t at = 0;
    while (at < bf->slotCount - 1 && bf->slots[at].first != 0 && bf->slots[at].first < block) ++at;
    std::memmove(&bf->slots[at + 1], &bf->slots[at], (bf->slotCount - 1 - at) * sizeof(AviBlockSlot));
    s.first = b;
    s.use = 1;
    s.dirty = 0;
    bf->slots[at] = s;
    *out = at;
    return 0;
}

// The buffer that zero-filling and moving go through: a free slot's with a cache (the slot
// stays free), else the scratch buffer.
uint32_t avi_work_buffer(qmf_AviBlockFile* bf, unsigned char** buffer, uint32_t* length) {
    if (avi_cached(bf)) {
        uint32_t f = 0;
        uint32_t r = avi_free_slot(bf, &f);
        if (r != 0) return r;
        *buffer = bf->slots[f].buffer;
        *length = avi_line_bytes(bf);
        return 0;
    }
    *buffer = bf->scratch;
    *length = bf->scratchLen;
    return 0;
}

uint32_t avi_grow(qmf_AviBlockFile* bf, uint32_t n) {
    uint32_t count = 0;
    qmf_AviPagedArray_GetCount(bf->extents, &count);
    if (count == 0) return QMF_AVI_ERR_RANGE;
    qmf_AviBlockExtent last;
    uint32_t r = qmf_AviPagedArray_Get(bf->extents, count - 1, &last);
    if (r != 0) return r;
    last.count += n;
    r = qmf_AviPagedArray_Set(bf->extents, count - 1, &last);
    if (r != 0) return r;
    const uint32_t d = bf->blockCount;
    bf->blockCount += n;
    if (!avi_cached(bf) || d == 0 || n == 0) return 0;
    // The line of the previous last block takes the new blocks it has room for, so that a
    // cached line always matches the file.
    int32_t i = avi_find_slot(bf, d);
    if (i < 0) return 0;
    AviBlockSlot& s = bf->slots[i];
    uint32_t room = s.first + bf->perLine - 1 - d;
    uint32_t k = n < room ? n : room;
    return avi_transfer(bf, d + 1, k, s.buffer + uint64_t(d + 1 - s.first) * bf->blockSize, false);
}

uint32_t avi_write_zeros(qmf_AviBlockFile* bf, qmf_AviFile* file, uint64_t position, uint64_t bytes) {
    if (bytes == 0) return 0;
    // An area grows into the medium's free space only: a growth that cannot fit fails before
    // its first byte is written (16391), the file as it was.
    const uint32_t size = qmf_avi_FGetFileSize(file);
    uint64_t free = 0;
    if (size != kQmfAviNoFileSize && position + bytes > size && qmf_avi_FGetFreeSpace(file, &free) == 0 &&
        position + bytes - size > free)
        return QMF_AVI_ERR_AREA_FULL;
    unsigned char* buffer = nullptr;
    uint32_t length = 0;
    uint32_t r = avi_work_buffer(bf, &buffer, &length);
    if (r != 0) return r;
    if (length == 0) return QMF_AVI_ERR_INTERNAL;
    std::memset(buffer, 0, length);
    while (bytes > 0) {
        uint32_t piece = bytes < length ? static_cast<uint32_t>(bytes) : length;
        r = qmf_avi_WriteAt(file, position, piece, buffer);
        if (r != 0) return r;
        position += piece;
        bytes -= piece;
    }
    return 0;
}

uint32_t avi_add_extent(qmf_AviBlockFile* bf, qmf_AviFile* file, uint32_t offset, uint32_t n) {
    qmf_AviBlockExtent extent{file, offset, bf->blockCount + 1, 0};
    uint32_t r = qmf_AviPagedArray_Append(bf->extents, &extent);
    return r != 0 ? r : avi_grow(bf, n);
}

// The checks every transfer begins with.
uint32_t avi_check(const qmf_AviBlockFile* bf, uint32_t block, uint32_t byteOffset, uint32_t length) {
    if (!bf->active) return QMF_AVI_ERR_NOT_USABLE;
    uint32_t count = 0;
    qmf_AviPagedArray_GetCount(bf->extents, &count);
    if (count == 0) return QMF_AVI_ERR_NOT_USABLE;
    if (block == 0 || block > bf->blockCount) return QMF_AVI_ERR_RECORD_NUMBER;
    if (byteOffset >= bf->blockSize || uint64_t(byteOffset) + length > bf->blockSize) return QMF_AVI_ERR_RANGE;
    return 0;
}

// The file position of the block's byte, without a cache.
uint32_t avi_locate(qmf_AviBlockFile* bf, uint32_t block, uint32_t byteOffset, qmf_AviFile** file,
                    uint64_t* position) {
    uint32_t count = 0;
    qmf_AviPagedArray_GetCount(bf->extents, &count);
    for (uint32_t i = 0; i < count; ++i) {
        qmf_AviBlockExtent e;
        uint32_t r = qmf_AviPagedArray_Get(bf->extents, i, &e);
        if (r != 0) return r;
        if (uint64_t(e.first) + e.count > block) {
            *file = e.file;
            *position = e.offset + uint64_t(bf->blockSize) * (block - e.first) + byteOffset;
            return 0;
        }
    }
    *file = nullptr;  // no extent covers the block: nothing moves
    return 0;
}

// Copies between the caller and a block, through the cache when there is one.
uint32_t avi_access(qmf_AviBlockFile* bf, uint32_t block, uint32_t byteOffset, uint32_t length, void* data,
                    bool write) {
    uint32_t r = avi_check(bf, block, byteOffset, length);
    if (r != 0) return r;
    if (avi_cached(bf)) {
        uint32_t i = 0;
        r = avi_load_line(bf, block, &i);
        if (r != 0) return r;
        unsigned char* at = bf->slots[i].buffer + uint64_t(block - bf->slots[i].first) * bf->blockSize + byteOffset;
        if (length != 0) {
            if (write)
                std::memcpy(at, data, length);
            else
                std::memcpy(data, at, length);
        }
        avi_touch_slot(bf, i);
        if (write) bf->slots[i].dirty = 1;
        return 0;
    }
    qmf_AviFile* file = nullptr;
    uint64_t position = 0;
    r = avi_locate(bf, block, byteOffset, &file, &position);
    if (r != 0 || file == nullptr) return r;
    return write ? qmf_avi_WriteAt(file, position, length, data) : qmf_avi_ReadAt(file, position, length, data);
}

}  // namespace

uint32_t qmf_AviBlockFile_New(uint32_t blockSize, uint32_t active, uint32_t blocksPerLine, uint32_t lineCount,
                              uint32_t transferSize, qmf_AviBlockFile** out) {
    if (out == nullptr || blockSize == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    const bool shaped = blocksPerLine != 0 && lineCount != 0;
    if (active && !shaped && transferSize == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviBlockFile* bf = static_cast<qmf_AviBlockFile*>(qmf_avi_Calloc(sizeof(qmf_AviBlockFile)));
    if (bf == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    bf->blockSize = blockSize;
    bf->active = active;
    uint32_t r = qmf_AviPagedArray_New(sizeof(qmf_AviBlockExtent), kAviExtentsPerPage, &bf->extents);
    if (r == 0 && active && shaped) {
        // Each slot owns its line's buffer for the table's life: nothing is allocated later.
        uint64_t line = uint64_t(blocksPerLine) * blockSize;
        uint64_t table = uint64_t(lineCount) * sizeof(AviBlockSlot);
        if (line > 0xFFFFFFFFu || table > 0xFFFFFFFFu) r = QMF_AVI_ERR_NO_MEMORY;
        if (r == 0) bf->slots = static_cast<AviBlockSlot*>(qmf_avi_Calloc(static_cast<uint32_t>(table)));
        if (r == 0 && bf->slots == nullptr) r = QMF_AVI_ERR_NO_MEMORY;
        if (r == 0) {
            bf->slotCount = lineCount;
            bf->perLine = blocksPerLine;
        }
        for (uint32_t i = 0; r == 0 && i < lineCount; ++i) {
            bf->slots[i].buffer = static_cast<unsigned char*>(qmf_avi_Malloc(static_cast<uint32_t>(line)));
            if (bf->slots[i].buffer == nullptr) r = QMF_AVI_ERR_NO_MEMORY;
        }
    } else if (r == 0 && active) {
        bf->scratchLen = transferSize;
        bf->scratch = static_cast<unsigned char*>(qmf_avi_Calloc(transferSize));
        if (bf->scratch == nullptr) r = QMF_AVI_ERR_NO_MEMORY;
    }
    if (r != 0) {
        qmf_AviBlockFile_Delete(bf);
        return r;
    }
    *out = bf;
    return 0;
}

uint32_t qmf_AviBlockFile_Delete(qmf_AviBlockFile* blocks) {
    if (blocks == nullptr) return 0;
    qmf_AviPagedArray_Delete(blocks->extents);
    if (blocks->slots != nullptr)
        for (uint32_t i = 0; i < blocks->slotCount; ++i) qmf_avi_Free(blocks->slots[i].buffer);
    qmf_avi_Free(blocks->slots);
    qmf_avi_Free(blocks->scratch);
    qmf_avi_Free(blocks);
    return 0;
}

uint32_t qmf_AviBlockFile_AttachRegion(qmf_AviBlockFile* blocks, qmf_AviFile* file, uint32_t offset, uint32_t n) {
    if (blocks == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (blocks->active) {
        if (file == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
        uint32_t size = qmf_avi_FGetFileSize(file);
        if (size == kQmfAviNoFileSize) return QMF_AVI_ERR_IO;
        if (size < offset || (size - offset) / blocks->blockSize < n) return QMF_AVI_ERR_BAD_ARGUMENT;
    }
    return avi_add_extent(blocks, file, offset, n);
}

uint32_t qmf_AviBlockFile_AddZeroRegion(qmf_AviBlockFile* blocks, qmf_AviFile* file, uint32_t offset, uint32_t n) {
    if (blocks == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (blocks->active) {
        uint32_t r = avi_write_zeros(blocks, file, offset, uint64_t(n) * blocks->blockSize);
        if (r != 0) return r;
    }
    return avi_add_extent(blocks, file, offset, n);
}

uint32_t qmf_AviBlockFile_AppendZeroRecords(qmf_AviBlockFile* blocks, uint32_t n) {
    if (blocks == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t count = 0;
    qmf_AviPagedArray_GetCount(blocks->extents, &count);
    if (count == 0) return QMF_AVI_ERR_RANGE;
    qmf_AviBlockExtent last;
    uint32_t r = qmf_AviPagedArray_Get(blocks->extents, count - 1, &last);
    if (r != 0) return r;
    if (blocks->active) {
        r = avi_write_zeros(blocks, last.file, last.offset + uint64_t(blocks->blockSize) * last.count,
                            uint64_t(n) * blocks->blockSize);
        if (r != 0) return r;
    }
    return avi_grow(blocks, n);
}

uint32_t qmf_AviBlockFile_MoveExtent(qmf_AviBlockFile* blocks, uint32_t index, uint32_t newOffset) {
    if (blocks == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    qmf_AviBlockExtent e;
    uint32_t r = qmf_AviPagedArray_Get(blocks->extents, index, &e);
    if (r != 0) return r;
    if (blocks->active && e.offset != newOffset) {
        unsigned char* buffer = nullptr;
        uint32_t length = 0;
        r = avi_work_buffer(blocks, &buffer, &length);
        if (r != 0) return r;
        if (length == 0) return QMF_AVI_ERR_INTERNAL;
        // Dirty lines stay in their slots and go to the new place when written back.
        uint64_t total = uint64_t(e.count) * blocks->blockSize;
        const bool up = newOffset > e.offset;
        for (uint64_t done = 0; done < total;) {
            uint32_t piece = total - done < length ? static_cast<uint32_t>(total - done) : length;
            // Moving up copies from the end backwards, so overlapping ranges stay intact.
            uint64_t at = up ? total - done - piece : done;
            r = qmf_avi_ReadAt(e.file, e.offset + at, piece, buffer);
            if (r == 0) r = qmf_avi_WriteAt(e.file, newOffset + at, piece, buffer);
            if (r != 0) return r;
            done += piece;
        }
    }
    e.offset = newOffset;
    return qmf_AviPagedArray_Set(blocks->extents, index, &e);
}

uint32_t qmf_AviBlockFile_GetExtentCount(const qmf_AviBlockFile* blocks, uint32_t* count) {
    if (blocks == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return qmf_AviPagedArray_GetCount(blocks->extents, count);
}

uint32_t qmf_AviBlockFile_GetExtent(const qmf_AviBlockFile* blocks, uint32_t index, qmf_AviBlockExtent* out) {
    if (blocks == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return qmf_AviPagedArray_Get(blocks->extents, index, out);
}

uint32_t qmf_AviBlockFile_GetRecordCount(const qmf_AviBlockFile* blocks, uint32_t* count) {
    if (blocks == nullptr || count == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    *count = blocks->blockCount;
    return 0;
}

uint32_t qmf_AviBlockFile_Read(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint32_t length,
                               void* destination) {
    if (blocks == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (destination == nullptr && length != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    return avi_access(blocks, block, byteOffset, length, destination, false);
}

uint32_t qmf_AviBlockFile_Write(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint32_t length,
                                const void* source) {
    if (blocks == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (source == nullptr && length != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    return avi_access(blocks, block, byteOffset, length, const_cast<void*>(source), true);
}

uint32_t qmf_AviBlockFile_ReadU16(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint16_t* value) {
    uint8_t b[2] = {0, 0};
    uint32_t r = qmf_AviBlockFile_Read(blocks, block, byteOffset, 2, b);
    if (r == 0 && value != nullptr) *value = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return r;
}

uint32_t qmf_AviBlockFile_ReadU32(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint32_t* value) {
    uint8_t b[4] = {0, 0, 0, 0};
    uint32_t r = qmf_AviBlockFile_Read(blocks, block, byteOffset, 4, b);
    if (r == 0 && value != nullptr)
        *value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return r;
}

uint32_t qmf_AviBlockFile_WriteU16(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint16_t value) {
    uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return qmf_AviBlockFile_Write(blocks, block, byteOffset, 2, b);
}

uint32_t qmf_AviBlockFile_WriteU32(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint32_t value) {
    uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                    static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return qmf_AviBlockFile_Write(blocks, block, byteOffset, 4, b);
}

uint32_t qmf_AviBlockFile_Flush(qmf_AviBlockFile* blocks) {
    if (blocks == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    for (uint32_t i = 0; avi_cached(blocks) && i < blocks->slotCount && blocks->slots[i].first != 0; ++i) {
        uint32_t r = avi_flush_slot(blocks, i);
        if (r != 0) return r;
    }
    return 0;
}
