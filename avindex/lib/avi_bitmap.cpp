// The allocation bitmap on the host: the byte array's bytes are held whole in memory
// (the camera keeps one window of them) and every change is written through to the
// byte array at once.
#include <cstring>

#include "avindex/lib/avi_lib.h"

struct qmf_AviBitmap {
    qmf_AviDb* db;
    qmf_AviEntryId entry;
    uint32_t bound;
    uint32_t limit;        // bits that may be handed out (1 .. limit)
    uint32_t bitCapacity;  // storedBytes x 8
    uint32_t highest;      // highest set bit, 0 when none
    uint32_t storedBytes;
    uint32_t windowSize;   // kept for the chunking of Extend
    unsigned char* bytes;  // storedBytes bytes, the attribute's copy
};

namespace {

bool avi_bit(const qmf_AviBitmap* bm, uint32_t n) {
    return (bm->bytes[(n - 1) / 8] >> (7 - (n - 1) % 8)) & 1;
}

void avi_set_bit(qmf_AviBitmap* bm, uint32_t n, bool on) {
    unsigned char mask = static_cast<unsigned char>(1u << (7 - (n - 1) % 8));
    if (on)
        bm->bytes[(n - 1) / 8] |= mask;
    else
        bm->bytes[(n - 1) / 8] &= static_cast<unsigned char>(~mask);
}

uint32_t avi_load_bytes(qmf_AviBitmap* bm) {
    qmf_avi_Free(bm->bytes);
    bm->bytes = nullptr;
    if (bm->storedBytes == 0) return 0;
    bm->bytes = static_cast<unsigned char*>(qmf_avi_Calloc(bm->storedBytes));
    if (bm->bytes == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    return qmf_AviPeda_ReadBytes(bm->db, bm->entry, 0, bm->storedBytes, bm->bytes);
}

uint32_t avi_change_range(qmf_AviBitmap* bm, uint32_t a, uint32_t b, bool on) {
    if (!bm->bound) return QMF_AVI_ERR_NOT_USABLE;
    if (a < 1 || a > b || b > bm->bitCapacity) return QMF_AVI_ERR_RANGE;
    for (uint32_t n = a; n <= b; ++n) avi_set_bit(bm, n, on);
    uint32_t first = (a - 1) / 8, last = (b - 1) / 8;
    return qmf_AviPeda_WriteBytes(bm->db, bm->entry, first, last - first + 1, bm->bytes + first);
}

}  // namespace

uint32_t qmf_AviBitmap_New(qmf_AviDb* db, uint32_t windowSize, qmf_AviBitmap** out) {
    if (out == nullptr || db == nullptr || windowSize == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviBitmap* bm = static_cast<qmf_AviBitmap*>(qmf_avi_Calloc(sizeof(qmf_AviBitmap)));
    if (bm == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    bm->db = db;
    bm->windowSize = windowSize;
    *out = bm;
    return 0;
}

uint32_t qmf_AviBitmap_Delete(qmf_AviBitmap* bitmap) {
    if (bitmap == nullptr) return 0;
    qmf_avi_Free(bitmap->bytes);
    qmf_avi_Free(bitmap);
    return 0;
}

uint32_t qmf_AviBitmap_Create(qmf_AviBitmap* bitmap, qmf_AviEntryId entry) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t r = qmf_AviPeda_AddByteArray(bitmap->db, entry);
    if (r != 0) return r;
    qmf_avi_Free(bitmap->bytes);
    bitmap->bytes = nullptr;
    bitmap->entry = entry;
    bitmap->bound = 1;
    bitmap->bitCapacity = bitmap->highest = bitmap->storedBytes = 0;
    return 0;
}

uint32_t qmf_AviBitmap_Attach(qmf_AviBitmap* bitmap, qmf_AviEntryId entry, uint32_t highest) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t stored = 0;
    uint32_t r = qmf_AviPeda_GetByteArraySize(bitmap->db, entry, &stored);
    if (r != 0) return r;
    if (stored > 0x1FFFFFFFu || highest > stored * 8) return QMF_AVI_ERR_MISSING;  // a damaged map entry
    bitmap->entry = entry;
    bitmap->storedBytes = stored;
    bitmap->bitCapacity = stored * 8;
    bitmap->highest = highest;
    r = avi_load_bytes(bitmap);
    bitmap->bound = r == 0;
    return r;
}

uint32_t qmf_AviBitmap_GetEntry(const qmf_AviBitmap* bitmap, qmf_AviEntryId* out) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = bitmap->entry;
    return 0;
}

uint32_t qmf_AviBitmap_AddLimit(qmf_AviBitmap* bitmap, uint32_t n) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    bitmap->limit += n;
    return 0;
}

uint32_t qmf_AviBitmap_Extend(qmf_AviBitmap* bitmap, uint32_t bytes) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (bytes == 0) return 0;
    if (!bitmap->bound) return QMF_AVI_ERR_NOT_USABLE;
    if (uint64_t(bitmap->storedBytes) + bytes > 0x1FFFFFFFu) return QMF_AVI_ERR_RANGE;
    uint32_t chunk = bytes < bitmap->windowSize ? bytes : bitmap->windowSize;
    unsigned char* zeros = static_cast<unsigned char*>(qmf_avi_Calloc(chunk));
    unsigned char* grown = static_cast<unsigned char*>(qmf_avi_Calloc(bitmap->storedBytes + bytes));
    if (zeros == nullptr || grown == nullptr) {
        qmf_avi_Free(zeros);
        qmf_avi_Free(grown);
        return QMF_AVI_ERR_NO_MEMORY;
    }
    uint32_t r = 0;
    for (uint32_t left = bytes; left > 0 && r == 0;) {
        uint32_t piece = left < chunk ? left : chunk;
        r = qmf_AviPeda_AppendBytes(bitmap->db, bitmap->entry, piece, zeros);
        left -= piece;
    }
    qmf_avi_Free(zeros);
    if (r != 0) {
        qmf_avi_Free(grown);
        return r;
    }
    if (bitmap->storedBytes != 0) std::memcpy(grown, bitmap->bytes, bitmap->storedBytes);
    qmf_avi_Free(bitmap->bytes);
    bitmap->bytes = grown;
    bitmap->storedBytes += bytes;
    bitmap->bitCapacity += bytes * 8;
    return 0;
}

uint32_t qmf_AviBitmap_FindFree(qmf_AviBitmap* bitmap, uint32_t from, uint32_t* out) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr || from == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = 0;
    if (from > bitmap->limit) return 0;
    if (bitmap->highest < from) {
        *out = from;
        return 0;
    }
    for (uint32_t n = from; n <= bitmap->highest; ++n)
        if (!avi_bit(bitmap, n)) {
            *out = n;
            return 0;
        }
    *out = bitmap->highest == bitmap->limit ? 0 : bitmap->highest + 1;
    return 0;
}

uint32_t qmf_AviBitmap_FindRun(qmf_AviBitmap* bitmap, uint32_t from, uint32_t length, uint32_t* start,
                               uint32_t* needsGrow) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (start == nullptr || needsGrow == nullptr || length == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    *start = 0;
    *needsGrow = 0;
    if (from == 0 || from > bitmap->limit) return from == 0 ? QMF_AVI_ERR_BAD_ARGUMENT : 0;
    uint32_t v = 0;
    uint32_t r = qmf_AviBitmap_FindFree(bitmap, from, &v);
    if (r != 0 || v == 0) return r;
    while (v <= bitmap->highest) {
        uint32_t k = 1;
        for (;; ++k) {
            if (k == length) {
                *start = v;
                return 0;
            }
            if (uint64_t(v) + k > bitmap->limit) return 0;
            uint32_t w = 0;
            r = qmf_AviBitmap_FindFree(bitmap, v + k, &w);
            if (r != 0 || w == 0) return r;
            if (w != v + k) {
                v = w;  // the run is broken: start again at the next free bit
                break;
            }
        }
    }
    if (uint64_t(bitmap->limit) - v + 1 < length) return 0;
    *start = v;
    *needsGrow = uint64_t(v) + length - 1 > bitmap->bitCapacity ? 1 : 0;
    return 0;
}

uint32_t qmf_AviBitmap_SetRange(qmf_AviBitmap* bitmap, uint32_t a, uint32_t b, uint32_t* changed,
                                uint32_t* newHighest) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (changed == nullptr || newHighest == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *changed = 0;
    uint32_t r = avi_change_range(bitmap, a, b, true);
    if (r != 0) return r;
    if (bitmap->highest < b) {
        bitmap->highest = b;
        *changed = 1;
        *newHighest = b;
    }
    return 0;
}

uint32_t qmf_AviBitmap_ClearRange(qmf_AviBitmap* bitmap, uint32_t a, uint32_t b, uint32_t* changed,
                                  uint32_t* newHighest) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (changed == nullptr || newHighest == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *changed = 0;
    uint32_t r = avi_change_range(bitmap, a, b, false);
    if (r != 0) return r;
    if (bitmap->highest < a || bitmap->highest > b) return 0;
    uint32_t h = a - 1;
    while (h > 0 && !avi_bit(bitmap, h)) --h;
    bitmap->highest = h;
    *changed = 1;
    *newHighest = h;
    return 0;
}

uint32_t qmf_AviBitmap_Flush(qmf_AviBitmap* bitmap) {
    return bitmap == nullptr ? QMF_AVI_ERR_NULL_OBJECT : 0;  // every change was written through
}
