// The allocation bitmap: one bit a record in an entry's byte array (bit n is bit
// 7 - (n - 1) mod 8 of byte (n - 1) / 8, a set bit a taken record). One window of the
// array is held in memory; only bytes that can hold set bits are read, and every change is
// written through at once, the bytes of each window step that it touched.
#include <cstring>

#include "avindex/lib/avi_lib.h"

// Two ceilings move apart: AddLimit raises limit, Extend raises bitCapacity, and neither touches
// the other. usedBytes is derived from highest, so the two must change together; stored bytes past
// usedBytes are taken to be zero and are not read.
struct qmf_AviBitmap {
    qmf_AviDb* db;
    qmf_AviEntryId entry;
    // Nonzero once Create or Attach has tied the object to an entry; until then Extend and the
    // range changes answer QMF_AVI_ERR_NOT_USABLE.
    uint32_t bound;
    uint32_t limit;        // bits that may be handed out (1 .. limit)
    uint32_t bitCapacity;  // storedBytes x 8
    uint32_t highest;      // highest set bit, 0 when none
    uint32_t storedBytes;
    uint32_t usedBytes;    // bytes that hold set bits
    uint32_t windowSize;
    unsigned char* window;
    uint32_t loaded;
    uint32_t windowStart;  // byte offset of the window, a multiple of windowSize
    uint32_t windowLen;    // valid bytes of the window; the rest count as zero
};

namespace {

// Dividing before rounding up avoids the wrap that bits + 7 could cause near the 32-bit top: 8
// bits give 1 byte, 9 give 2.
uint32_t avi_bytes_for(uint32_t bits) { return bits / 8 + (bits % 8 != 0 ? 1 : 0); }

uint64_t avi_window_bits(const qmf_AviBitmap* bm) { return uint64_t(bm->windowSize) * 8; }

// n must be at least 1, since n - 1 would wrap at 0. With a windowSize of 4, bits 1 to 32 lie in
// window 0 and bit 33 in window 1.
uint32_t avi_window_of(const qmf_AviBitmap* bm, uint32_t n) {
    return static_cast<uint32_t>((n - 1) / avi_window_bits(bm));
}

uint32_t avi_load_window(qmf_AviBitmap* bm, uint32_t w) {
    const uint64_t start = uint64_t(w) * bm->windowSize;
    if (bm->loaded && bm->windowStart == start) return 0;
    // Cleared before the read, so that a failed read cannot leave half-replaced bytes passing for
    // a valid window.
    bm->loaded = 0;
    bm->windowStart = static_cast<uint32_t>(start);
    bm->windowLen = 0;
    // A window that starts at or past usedBytes loads without a read and with windowLen 0. With
    // usedBytes 10 and windowSize 4, window 2 starts at byte 8 and reads only 2 bytes.
    if (start < bm->usedBytes) {
        uint32_t left = bm->usedBytes - bm->windowStart;
        uint32_t length = left < bm->windowSize ? left : bm->windowSize;
        uint32_t r = qmf_AviPeda_ReadBytes(bm->db, bm->entry, bm->windowStart, length, bm->window);
        if (r != 0) return r;  // no window is loaded
        bm->windowLen = length;
    }
    bm->loaded = 1;
    return 0;
}

// The bit at offset o of the loaded window.
bool avi_window_bit(const qmf_AviBitmap* bm, uint32_t o) {
    // The length test comes first because memory past windowLen may hold leftovers of an earlier
    // window.
    return o / 8 < bm->windowLen && ((bm->window[o / 8] >> (7 - o % 8)) & 1) != 0;
}

// The first clear bit from n to last, 0 when there is none.
uint32_t avi_find_clear(qmf_AviBitmap* bm, uint32_t n, uint32_t last, uint32_t* out) {
    *out = 0;
    while (n <= last) {
        const uint32_t w = avi_window_of(bm, n);
        uint32_t r = avi_load_window(bm, w);
        if (r != 0) return r;
        const uint64_t base = uint64_t(w) * avi_window_bits(bm);  // bit number before the window
        const uint64_t end = base + avi_window_bits(bm) < last ? base + avi_window_bits(bm) : last;
        for (uint64_t k = n; k <= end;) {
            uint32_t o = static_cast<uint32_t>(k - base - 1);
            // The skip needs all eight bits of the byte inside the range. For bits 1 to 10, all
            // set, the first byte is skipped whole, then 9 and 10 are tested singly because 9 + 7
            // exceeds 10.
            if (o % 8 == 0 && k + 7 <= end && o / 8 < bm->windowLen && bm->window[o / 8] == 0xFF) {
                k += 8;  // a full byte
                continue;
            }
            if (!avi_window_bit(bm, o)) {
                *out = static_cast<uint32_t>(k);
                return 0;
            }
            ++k;
        }
        if (end >= last) break;
        n = static_cast<uint32_t>(end + 1);
    }
    return 0;
}

// The highest set bit at or below n, 0 when there is none.
uint32_t avi_find_set_below(qmf_AviBitmap* bm, uint32_t n, uint32_t* out) {
    *out = 0;
    while (n > 0) {
        const uint32_t w = avi_window_of(bm, n);
        uint32_t r = avi_load_window(bm, w);
        if (r != 0) return r;
        const uint64_t base = uint64_t(w) * avi_window_bits(bm);
        for (uint64_t k = n; k > base;) {
            uint32_t o = static_cast<uint32_t>(k - base - 1);
            // Walking down, a byte is entered at its lowest-order bit, offset 7 of 8, and only
            // there can it be skipped whole. From n = 20, bits 20 to 17 are tested singly and the
            // skipping starts at 16. Bytes past windowLen count as empty.
            if (o % 8 == 7 && k >= base + 8 && (o / 8 >= bm->windowLen || bm->window[o / 8] == 0)) {
                k -= 8;  // an empty byte
                continue;
            }
            if (avi_window_bit(bm, o)) {
                *out = static_cast<uint32_t>(k);
                return 0;
            }
            --k;
        }
        // base is the number of the last bit of the window before, or 0 at the first window, which
        // ends the search.
        n = static_cast<uint32_t>(base);
    }
    return 0;
}

// Sets or clears bits a .. b window step by window step, writing each step's bytes.
uint32_t avi_change_range(qmf_AviBitmap* bm, uint32_t a, uint32_t b, bool on) {
    if (!bm->bound) return QMF_AVI_ERR_NOT_USABLE;
    if (a < 1 || a > b || b > bm->bitCapacity) return QMF_AVI_ERR_RANGE;
    for (uint64_t n = a; n <= b;) {
        const uint32_t w = avi_window_of(bm, static_cast<uint32_t>(n));
        uint32_t r = avi_load_window(bm, w);
        if (r != 0) return r;
        // Each step stops at the window's end. With a windowSize of 4, the range 30 to 35 splits
        // into offset 29 with 3 bits, written as byte 3, and then window 1 at offset 0 with 3
        // bits, written as byte 4.
        const uint32_t o = static_cast<uint32_t>((n - 1) % avi_window_bits(bm));
        const uint64_t room = avi_window_bits(bm) - o;
        const uint32_t bits = static_cast<uint32_t>(b - n + 1 < room ? b - n + 1 : room);
        if (bits == 0) return QMF_AVI_ERR_INTERNAL;
        const uint32_t first = o / 8, last = (o + bits - 1) / 8;
        // The step may reach past the bytes that were read. Those must become real zeros first,
        // because the mask operations below keep the neighbouring bits of a byte and the write
        // sends them to the entry.
        if (last >= bm->windowLen) {
            std::memset(bm->window + bm->windowLen, 0, last + 1 - bm->windowLen);
            bm->windowLen = last + 1;
        }
        for (uint32_t k = o; k < o + bits;) {
            if (k % 8 == 0 && k + 8 <= o + bits) {
                bm->window[k / 8] = on ? 0xFF : 0;  // a whole byte
                k += 8;
                continue;
            }
            const unsigned char mask = static_cast<unsigned char>(1u << (7 - k % 8));
            if (on)
                bm->window[k / 8] |= mask;
            else
                bm->window[k / 8] &= static_cast<unsigned char>(~mask);
            ++k;
        }
        r = qmf_AviPeda_WriteBytes(bm->db, bm->entry, bm->windowStart + first, last - first + 1, bm->window + first);
        if (r != 0) return r;
        n += bits;
    }
    return 0;
}

void avi_drop_window(qmf_AviBitmap* bm) {
    bm->loaded = 0;
    bm->windowStart = 0;
    bm->windowLen = 0;
}

}  // namespace

// The new bitmap belongs to no entry yet; Create or Attach has to follow before bits can change.
// *out is written only on success.
uint32_t qmf_AviBitmap_New(qmf_AviDb* db, uint32_t windowSize, qmf_AviBitmap** out) {
    if (out == nullptr || db == nullptr || windowSize == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviBitmap* bm = static_cast<qmf_AviBitmap*>(qmf_avi_Calloc(sizeof(qmf_AviBitmap)));
    if (bm == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    bm->window = static_cast<unsigned char*>(qmf_avi_Malloc(windowSize));
    if (bm->window == nullptr) {
        qmf_avi_Free(bm);
        return QMF_AVI_ERR_NO_MEMORY;
    }
    bm->db = db;
    bm->windowSize = windowSize;
    *out = bm;
    return 0;
}

uint32_t qmf_AviBitmap_Delete(qmf_AviBitmap* bitmap) {
    if (bitmap == nullptr) return 0;
    qmf_avi_Free(bitmap->window);
    qmf_avi_Free(bitmap);
    return 0;
}

// The byte array is added first, so a failure leaves the previous binding as it was. limit is not
// reset here.
uint32_t qmf_AviBitmap_Create(qmf_AviBitmap* bitmap, qmf_AviEntryId entry) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t r = qmf_AviPeda_AddByteArray(bitmap->db, entry);
    if (r != 0) return r;
    bitmap->entry = entry;
    bitmap->bound = 1;
    bitmap->bitCapacity = bitmap->highest = bitmap->storedBytes = bitmap->usedBytes = 0;
    avi_drop_window(bitmap);
    return 0;
}

// highest comes from the caller and is not verified against the bits. A value that is too low
// would make FindFree offer taken records, since it treats everything above highest as free
// without reading.
uint32_t qmf_AviBitmap_Attach(qmf_AviBitmap* bitmap, qmf_AviEntryId entry, uint32_t highest) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t stored = 0;
    uint32_t r = qmf_AviPeda_GetByteArraySize(bitmap->db, entry, &stored);
    if (r != 0) return r;
    // The size test has to come first: 0x1FFFFFFF is the largest byte count whose product with 8
    // still fits in 32 bits.
    if (stored > 0x1FFFFFFFu || highest > stored * 8) return QMF_AVI_ERR_MISSING;  // a damaged map entry
    bitmap->entry = entry;
    bitmap->bound = 1;
    bitmap->storedBytes = stored;
    bitmap->bitCapacity = stored * 8;
    bitmap->highest = highest;
    bitmap->usedBytes = avi_bytes_for(highest);
    avi_drop_window(bitmap);
    return 0;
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
    // The window lends its bytes as the zeros to append.
    avi_drop_window(bitmap);
    // The zeros go out in pieces no larger than the window: 10 bytes with a windowSize of 4 are
    // appended as 4, 4 and 2.
    const uint32_t chunk = bytes < bitmap->windowSize ? bytes : bitmap->windowSize;
    std::memset(bitmap->window, 0, chunk);
    for (uint32_t left = bytes; left > 0;) {
        uint32_t piece = left < chunk ? left : chunk;
        uint32_t r = qmf_AviPeda_AppendBytes(bitmap->db, bitmap->entry, piece, bitmap->window);
        if (r != 0) return r;
        left -= piece;
    }
    bitmap->storedBytes += bytes;
    bitmap->bitCapacity += bytes * 8;
    return 0;
}

// Reports 0 in *out, with a zero return, when no bit from from up to limit is free. The bit found
// may lie above bitCapacity, in which case Extend is needed before it can be set.
uint32_t qmf_AviBitmap_FindFree(qmf_AviBitmap* bitmap, uint32_t from, uint32_t* out) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr || from == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = 0;
    if (from > bitmap->limit) return 0;
    if (bitmap->highest < from) {
        *out = from;  // everything above the highest set bit is free
        return 0;
    }
    uint32_t found = 0;
    uint32_t r = avi_find_clear(bitmap, from, bitmap->highest, &found);
    // No clear bit up to highest leaves highest + 1 as the next candidate, unless highest already
    // sits at the limit.
    if (r != 0) return r;
    *out = found != 0 ? found : bitmap->highest == bitmap->limit ? 0 : bitmap->highest + 1;
    return 0;
}

// Takes the first run that fits, growing it one bit at a time through FindFree. With bits 1, 2 and
// 5 set, limit 20 and length 3, the run at 3 breaks at 5, the search restarts at 6, and 6 is the
// answer. With a bitCapacity of 8 this needs no growth, while length 4 would end at bit 9 and set
// *needsGrow.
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
    // A run completed inside this loop ends below highest, because the set bit at highest breaks
    // it. It therefore lies within the stored bytes and *needsGrow stays 0.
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
    // From here v is above highest, so all bits from v to limit are free and only their number
    // matters.
    if (uint64_t(bitmap->limit) - v + 1 < length) return 0;
    *start = v;
    *needsGrow = uint64_t(v) + length - 1 > bitmap->bitCapacity ? 1 : 0;
    return 0;
}

// *changed tells whether highest rose, not whether bits changed, and *newHighest is written only
// in that case. Bits that were already set are accepted without an error.
uint32_t qmf_AviBitmap_SetRange(qmf_AviBitmap* bitmap, uint32_t a, uint32_t b, uint32_t* changed,
                                uint32_t* newHighest) {
    if (bitmap == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (changed == nullptr || newHighest == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *changed = 0;
    uint32_t r = avi_change_range(bitmap, a, b, true);
    if (r != 0) return r;
    if (bitmap->highest < b) {
        bitmap->highest = b;
        bitmap->usedBytes = avi_bytes_for(b);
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
    // Clearing moves highest only when highest itself was in the range; otherwise that bit is
    // still set and the bounds hold.
    if (bitmap->highest < a || bitmap->highest > b) return 0;
    uint32_t h = 0;
    // Bits a to b are clear by now, so the search can begin at a - 1. It must run before usedBytes
    // shrinks, as loading a window depends on that value. With bits 3 and 12 set, clearing 12
    // finds 3 and usedBytes drops from 2 to 1; with a = 1 the search ends at once with 0.
    r = avi_find_set_below(bitmap, a - 1, &h);
    if (r != 0) return r;
    bitmap->highest = h;
    bitmap->usedBytes = avi_bytes_for(h);
    *changed = 1;
    *newHighest = h;
    return 0;
}

uint32_t qmf_AviBitmap_Flush(qmf_AviBitmap* bitmap) {
    return bitmap == nullptr ? QMF_AVI_ERR_NULL_OBJECT : 0;  // every change was written through
}
