// The block file on the host: an area's blocks mapped onto extents of stdio-port files,
// read and written straight through the port. The block cache the camera keeps is not
// here: every block transfer goes to the file, and one scratch buffer serves zero-filling
// and moving.
#include <cstring>

#include "avindex/lib/avi_lib.h"

struct qmf_AviBlockFile {
    uint32_t blockSize;
    uint32_t blockCount;
    uint32_t active;
    qmf_AviPagedArray* extents;  // qmf_AviBlockExtent elements, in block order
    uint32_t scratchLen;
    unsigned char* scratch;
};

namespace {

constexpr uint32_t kAviExtentsPerPage = 8;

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
    bf->blockCount += n;
    return 0;
}

uint32_t avi_write_zeros(qmf_AviBlockFile* bf, qmf_AviFile* file, uint64_t position, uint64_t bytes) {
    if (bytes == 0) return 0;
    if (bf->scratchLen == 0) return QMF_AVI_ERR_INTERNAL;
    std::memset(bf->scratch, 0, bf->scratchLen);
    while (bytes > 0) {
        uint32_t piece = bytes < bf->scratchLen ? static_cast<uint32_t>(bytes) : bf->scratchLen;
        uint32_t r = qmf_avi_WriteAt(file, position, piece, bf->scratch);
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

// Checks a transfer and finds the file position of the block's byte.
uint32_t avi_locate(qmf_AviBlockFile* bf, uint32_t block, uint32_t byteOffset, uint32_t length,
                    qmf_AviFile** file, uint64_t* position) {
    if (!bf->active) return QMF_AVI_ERR_NOT_USABLE;
    uint32_t count = 0;
    qmf_AviPagedArray_GetCount(bf->extents, &count);
    if (count == 0) return QMF_AVI_ERR_NOT_USABLE;
    if (block == 0 || block > bf->blockCount) return QMF_AVI_ERR_RECORD_NUMBER;
    if (byteOffset >= bf->blockSize || uint64_t(byteOffset) + length > bf->blockSize) return QMF_AVI_ERR_RANGE;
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
    if (r == 0 && active) {
        // A cache line's worth (or the transfer size) is the buffer for zero-filling and moving.
        uint64_t line = shaped ? uint64_t(blocksPerLine) * blockSize : transferSize;
        bf->scratchLen = line > 0x100000u ? 0x100000u : static_cast<uint32_t>(line);
        bf->scratch = static_cast<unsigned char*>(qmf_avi_Calloc(bf->scratchLen));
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
        if (blocks->scratchLen == 0) return QMF_AVI_ERR_INTERNAL;
        uint64_t total = uint64_t(e.count) * blocks->blockSize;
        const bool up = newOffset > e.offset;
        for (uint64_t done = 0; done < total;) {
            uint32_t piece = total - done < blocks->scratchLen ? static_cast<uint32_t>(total - done)
                                                               : blocks->scratchLen;
            // Moving up copies from the end backwards, so overlapping ranges stay intact.
            uint64_t at = up ? total - done - piece : done;
            r = qmf_avi_ReadAt(e.file, e.offset + at, piece, blocks->scratch);
            if (r == 0) r = qmf_avi_WriteAt(e.file, newOffset + at, piece, blocks->scratch);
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
    qmf_AviFile* file = nullptr;
    uint64_t position = 0;
    uint32_t r = avi_locate(blocks, block, byteOffset, length, &file, &position);
    if (r != 0 || file == nullptr) return r;
    return qmf_avi_ReadAt(file, position, length, destination);
}

uint32_t qmf_AviBlockFile_Write(qmf_AviBlockFile* blocks, uint32_t block, uint32_t byteOffset, uint32_t length,
                                const void* source) {
    if (blocks == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (source == nullptr && length != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviFile* file = nullptr;
    uint64_t position = 0;
    uint32_t r = avi_locate(blocks, block, byteOffset, length, &file, &position);
    if (r != 0 || file == nullptr) return r;
    return qmf_avi_WriteAt(file, position, length, source);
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
    return blocks == nullptr ? QMF_AVI_ERR_NULL_OBJECT : 0;  // nothing is held back
}
