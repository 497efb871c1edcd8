// Extension blocks 204h, 203h, 202h and 201h of an extension entry, and the block access
// that they share with block 205h.
#include "avindex/lib/avi_ext_blocks.h"

#include <cstring>

#include "avindex/lib/avi_bytes.h"

// Resolves an extension entry to a keyed block and gives byte-level access to it, then builds
// fixed-layout headers and counted record tables on top for blocks 204h, 203h, 202h and 201h. An
// operation opens an AviExtBlock first, decodes the stored header into an AviRecordTable where
// there are records, and passes that to the shared read, put or delete helper, which turns record
// numbers into byte positions. Record bytes pass through index->work, one scratch buffer per
// index, so record operations on the same index must not overlap. The output handle is filled
// before the entry is checked, so it may be used only when the result is 0.
uint32_t avi_blk_open(qmf_AviIndex* index, qmf_AviEntryId entry, const AviExtBlockKind& kind, AviExtBlock* out) {
    *out = AviExtBlock{index, entry, kind};
    return avi_index_entry_of_kind(index, entry, kQmfAviExtensionEntryKind);
}

// The key alone does not tell the two storage forms apart: kind.shortForm picks the function
// family here and in the other avi_blk_ helpers, so one block must be reached with the same kind
// each time. The call also fills flag, which is dropped.
uint32_t avi_blk_exists(const AviExtBlock& blk, uint32_t* found, uint32_t* length) {
    uint32_t flag = 0;
    return blk.kind.shortForm ? qmf_AviPeda_ShortExtDataExists(blk.index->db, blk.entry, &blk.kind.key, found, length, &flag)
                              : qmf_AviPeda_ExtDataExists(blk.index->db, blk.entry, &blk.kind.key, found, length, &flag);
}

// Positions count bytes from the start of the block's data, with the stored header included, so
// record 0 of a table is not at 0.
uint32_t avi_blk_read(const AviExtBlock& blk, uint32_t p, uint32_t n, uint8_t* out) {
    return blk.kind.shortForm ? qmf_AviPeda_ReadShortExtData(blk.index->db, blk.entry, &blk.kind.key, p, n, out)
                              : qmf_AviPeda_ReadExtData(blk.index->db, blk.entry, &blk.kind.key, p, n, out);
}

// Writes at a position without shifting what follows. avi_table_put also uses it at the end of a
// table to make the block longer, while avi_blk_insert is the one that moves later bytes up.
uint32_t avi_blk_write(const AviExtBlock& blk, uint32_t p, uint32_t n, const uint8_t* data) {
    return blk.kind.shortForm ? qmf_AviPeda_WriteShortExtData(blk.index->db, blk.entry, &blk.kind.key, p, n, data)
                              : qmf_AviPeda_WriteExtData(blk.index->db, blk.entry, &blk.kind.key, p, n, data);
}

// Two-byte header fields are stored big-endian, so 0x0102 goes out as 01 02. The record count is
// updated this way after a table changes.
uint32_t avi_blk_write16(const AviExtBlock& blk, uint32_t p, uint16_t v) {
    uint8_t b[2];
    avi_put_be16(b, v);
    return avi_blk_write(blk, p, 2, b);
}

// The four-byte big-endian counterpart, used to update a stamp in place without rewriting the rest
// of the header.
uint32_t avi_blk_write32(const AviExtBlock& blk, uint32_t p, uint32_t v) {
    uint8_t b[4];
    avi_put_be32(b, v);
    return avi_blk_write(blk, p, 4, b);
}

uint32_t avi_blk_insert(const AviExtBlock& blk, uint32_t p, uint32_t n, const uint8_t* data) {
    return blk.kind.shortForm ? qmf_AviPeda_InsertShortExtData(blk.index->db, blk.entry, &blk.kind.key, p, n, data)
                              : qmf_AviPeda_InsertExtData(blk.index->db, blk.entry, &blk.kind.key, p, n, data);
}

uint32_t avi_blk_delete(const AviExtBlock& blk, uint32_t p, uint32_t n) {
    return blk.kind.shortForm ? qmf_AviPeda_DeleteShortExtData(blk.index->db, blk.entry, &blk.kind.key, p, n)
                              : qmf_AviPeda_DeleteExtData(blk.index->db, blk.entry, &blk.kind.key, p, n);
}

// Takes no position: the create functions build the complete initial block in memory and hand it
// over in a single call.
uint32_t avi_blk_set(const AviExtBlock& blk, uint32_t n, const uint8_t* data) {
    return blk.kind.shortForm ? qmf_AviPeda_SetShortExtData(blk.index->db, blk.entry, &blk.kind.key, n, data)
                              : qmf_AviPeda_SetExtData(blk.index->db, blk.entry, &blk.kind.key, n, data);
}

uint32_t avi_blk_remove(const AviExtBlock& blk) {
    return blk.kind.shortForm ? qmf_AviPeda_RemoveShortExtData(blk.index->db, blk.entry, &blk.kind.key)
                              : qmf_AviPeda_RemoveExtData(blk.index->db, blk.entry, &blk.kind.key);
}

namespace {

// 2 for the version, 4 for the stamp, 2 for valueB, four 4-byte words and 4 for valueC make 28.
// This block has no length field in front, so its stamp lies at 2 and not at kAviStampOffset.
constexpr uint32_t kAvi204Size = 28;
// Length at 0, version at 2, stamp at 4, valueB at 8, five bytes at 12 and the count at 17. The
// four bytes from 19 to 22 are written as zero on creation and are not decoded.
constexpr uint32_t kAvi203HeaderSize = 23;
// Five bytes of r1, one zero byte and four bytes of r2.
constexpr uint32_t kAvi203RecordSize = 10;
// A full chunk takes 413 * 10 = 4130 bytes of index->work, so the record size and this number must
// change together.
constexpr uint32_t kAvi203PerChunk = 413;
constexpr uint32_t kAvi203Count = 17;
// The fixed part only. The head record starts at this offset, and the record table starts after
// the head record.
constexpr uint32_t kAvi202HeaderSize = 61;
// Reading or stamping a 202h block demands 68 bytes, which is the 61-byte fixed part and the first
// 7 bytes of the head record.
constexpr uint32_t kAvi202MinBlock = 68;
constexpr uint32_t kAvi202Count = 29;
// The count is at 30, the record size at 32 and the 16 bytes of valueC at 34, ending at 50. The
// last four bytes stay zero on creation.
constexpr uint32_t kAvi201HeaderSize = 54;
constexpr uint32_t kAvi201Count = 30;
// Shared by 203h, 202h and 201h, which all begin with a 2-byte length and a 2-byte version.
constexpr uint32_t kAviStampOffset = 4;
// Comes to 65525 bytes, and avi_table_put applies it to the header and all records together.
constexpr uint32_t kAviShortBlockLimit = 0xFFFF - 10;  // a tag-294 item's data, its header aside

// Block 202h does not use this test: its writer accepts kQmfAviExtBlockVersion alone.
bool avi_blk_version_ok(uint16_t v) { return v == kQmfAviExtBlockVersion || v == kQmfAviExtBlockVersionNext; }

// The header of a block of at least `minimum` bytes into b; found 0 when absent.
uint32_t avi_blk_header(const AviExtBlock& blk, uint32_t minimum, uint32_t* found, uint8_t* b) {
    // Absence is not an error at this level. The result is 0 with *found 0 and b left untouched,
    // so a caller has to look at *found before it decodes b.
    uint32_t length = 0, r = avi_blk_exists(blk, found, &length);
    if (r != 0 || !*found) return r;
    // A block that exists but is shorter than its fixed part is refused here, which is why the
    // decoders can use fixed offsets without checking each one.
    if (length < minimum) return QMF_AVI_ERR_MISSING;
    // Just `minimum` bytes are read, however long the block is, so b needs room for that many and
    // no more.
    return avi_blk_read(blk, 0, minimum, b);
}

// The stamp setters: the header must be there (13).
uint32_t avi_blk_set_stamp(const AviExtBlock& blk, uint32_t minimum, uint32_t at, uint32_t stamp) {
    // Sized for the largest minimum passed in: 28 for 204h, 23 for 203h, 54 for 201h and 68 for
    // 202h. A block kind with a longer header needs a larger buffer here.
    uint8_t b[kAvi202MinBlock];
    // The bytes read are not used. The read proves that the block exists and is long enough, so
    // the write that follows replaces four bytes inside the header.
    uint32_t found = 0, r = avi_blk_header(blk, minimum, &found, b);
    if (r == 0 && !found) r = QMF_AVI_ERR_NOT_USABLE;
    return r != 0 ? r : avi_blk_write32(blk, at, stamp);
}

// A table of equal records behind a header: where they begin, their size and count, and
// where the count and the version are kept.
struct AviRecordTable {
    // start is the header length stored in the block, not a constant, so records are found even
    // behind a header of another length. size and count also come from 16-bit fields, which keeps
    // start + count * size within 32 bits: 65535 + 65535 * 65535 = 4294901760.
    uint32_t start, size, count;
    uint32_t countAt;
    uint16_t version;
};

// Deletes records [first, first + n) and writes the stamp; 12 outside the table or
// without a block.
uint32_t avi_table_delete(const AviExtBlock& blk, const AviRecordTable& t, uint32_t first, uint32_t n,
                          uint32_t stamp) {
    // The sum is taken in 64 bits so a huge n cannot wrap round and pass. With 5 records, first 3
    // and n 2 pass, but first 5 fails even when n is 0, so an empty table refuses every delete.
    if (first >= t.count || uint64_t(first) + n > t.count) return QMF_AVI_ERR_RANGE;
    // For a 203h table starting at 23, deleting 2 records from record 3 removes 20 bytes at 23 + 3
    // * 10 = 53, and later records move down. With n 0 no bytes are removed, yet the count is
    // rewritten unchanged and the stamp is still set.
    uint32_t r = n == 0 ? 0 : avi_blk_delete(blk, t.start + first * t.size, n * t.size);
    // The count follows the bytes and the stamp comes last, each step only if the one before
    // succeeded, so a new stamp means that the whole delete went through.
    if (r == 0) r = avi_blk_write16(blk, t.countAt, static_cast<uint16_t>(t.count - n));
    return r != 0 ? r : avi_blk_write32(blk, kAviStampOffset, stamp);
}

// Reads records [first, first + n) in chunks of the work buffer and hands each one's bytes
// to unpack.
template <typename Unpack>
uint32_t avi_table_read(const AviExtBlock& blk, const AviRecordTable& t, uint32_t first, uint32_t n, uint32_t perChunk,
                        Unpack unpack) {
    // Must stay ahead of the perChunk test: a caller whose record size is 0 passes its count as
    // perChunk, so reading zero records there would otherwise end as an internal error.
    if (n == 0) return 0;
    // perChunk is 0 when one record is larger than the whole work buffer, and the loop below would
    // then never advance.
    if (perChunk == 0) return QMF_AVI_ERR_INTERNAL;
    // Once the end of the range is known to fit in 32 bits, the 32-bit position computed in the
    // loop cannot wrap.
    if (uint64_t(t.start) + (uint64_t(first) + n) * t.size > 0xFFFFFFFFull) return QMF_AVI_ERR_RANGE;
    uint8_t* work = blk.index->work;
    for (uint32_t done = 0; done < n;) {
        uint32_t chunk = n - done < perChunk ? n - done : perChunk;
        // Records of size 0 have no bytes to fetch, but unpack still runs for each of them, so the
        // output is filled in.
        uint32_t r = t.size == 0 ? 0 : avi_blk_read(blk, t.start + (first + done) * t.size, chunk * t.size, work);
        if (r != 0) return r;
        // unpack gets an index relative to the request, not to the table: reading from record 500
        // fills the caller's element 0 first.
        for (uint32_t i = 0; i < chunk; ++i) unpack(work + i * t.size, done + i);
        done += chunk;
    }
    return 0;
}

// Packs records in chunks of the work buffer and writes them at record position `at` on
// (inserting, or overwriting and extending at the end); then the count grows by n.
template <typename Pack>
uint32_t avi_table_put(const AviExtBlock& blk, const AviRecordTable& t, uint32_t at, uint32_t n, uint32_t perChunk,
                       bool insert, Pack pack) {
    // The count is stored in two bytes, so the total may not pass 65535. The 64-bit sum matters:
    // 10 + 0xFFFFFFFF would wrap to 9 in 32 bits and be accepted.
    if (t.count + uint64_t(n) > 0xFFFF) return QMF_AVI_ERR_RANGE;
    // Bounds the block as it will be after the change. A short-form table starting at 23 with
    // 10-byte records can hold 6550 of them, since 23 + 65500 = 65523 fits under 65525 and one
    // more does not.
    if (uint64_t(t.start) + (uint64_t(t.count) + n) * t.size > (blk.kind.shortForm ? kAviShortBlockLimit : 0xFFFFFFF0u))
        return QMF_AVI_ERR_RANGE;
    if (perChunk == 0) return QMF_AVI_ERR_INTERNAL;
    uint8_t* work = blk.index->work;
    for (uint32_t done = 0; done < n;) {
        uint32_t chunk = n - done < perChunk ? n - done : perChunk;
        // The work buffer still holds bytes from earlier operations, so pack has to set each byte
        // of a record that matters, padding included.
        for (uint32_t i = 0; i < chunk; ++i) pack(done + i, work + i * t.size);
        // Each chunk goes in behind the previous one, which keeps the caller's order when
        // inserting. For 1000 records of 203h at record 2 with the table at 23, chunks of 413, 413
        // and 174 land at bytes 43, 4173 and 8303.
        uint32_t p = t.start + (at + done) * t.size, bytes = chunk * t.size;
        uint32_t r = bytes == 0 ? 0 : insert ? avi_blk_insert(blk, p, bytes, work) : avi_blk_write(blk, p, bytes, work);
        if (r != 0) return r;
        done += chunk;
    }
    // Written only after all chunks succeed, so a failure partway leaves the old count in the
    // header. The stamp is not touched here, unlike in avi_table_delete; callers set it through
    // the separate value functions.
    return avi_blk_write16(blk, t.countAt, static_cast<uint16_t>(t.count + n));
}

// ---- 203h

uint32_t avi_203_table(const AviExtBlock& blk, uint32_t* found, qmf_AviExt203Header* h, AviRecordTable* t) {
    // Decodes the header and derives the table from it. When the block is absent, h and t stay as
    // the caller initialised them, so *found has to be tested before t is used.
    uint8_t b[kAvi203HeaderSize];
    uint32_t r = avi_blk_header(blk, kAvi203HeaderSize, found, b);
    if (r != 0 || !*found) return r;
    h->headerLength = avi_be16(b);
    // Reported as stored and not checked, so headers and records of other versions can still be
    // read; avi_203_writer does the checking for changes.
    h->version = avi_be16(b + 2);
    h->stamp = avi_be32(b + 4);
    h->valueB = avi_be32(b + 8);
    std::memcpy(h->valueC, b + 12, 5);
    h->recordCount = avi_be16(b + kAvi203Count);
    *t = AviRecordTable{h->headerLength, kAvi203RecordSize, h->recordCount, kAvi203Count, h->version};
    return 0;
}

void avi_203_pack(const qmf_AviExt203Record& rec, uint8_t* b) {
    std::memcpy(b, rec.r1, 5);
    // The byte between r1 and r2 is not part of the record structure. It is set because the work
    // buffer is not cleared between uses.
    b[5] = 0;
    avi_put_be32(b + 6, rec.r2);
}

// Common entry for insert and append: opens the block, decodes the table and requires a known
// version. An absent block gives the range error, whereas avi_202_writer answers an absent block
// with the not-usable one.
uint32_t avi_203_writer(qmf_AviIndex* index, qmf_AviEntryId entry, AviExtBlock* blk, AviRecordTable* t) {
    qmf_AviExt203Header h{};
    uint32_t found = 0, r = avi_blk_open(index, entry, kAviBlock203, blk);
    if (r == 0) r = avi_203_table(*blk, &found, &h, t);
    if (r == 0 && !found) r = QMF_AVI_ERR_RANGE;
    if (r == 0 && !avi_blk_version_ok(h.version)) r = QMF_AVI_ERR_NOT_USABLE;
    return r;
}

// ---- 202h

// The bitmap's offsets and the record size they give; 10 when the bitmap gives none.
uint32_t avi_202_layout(const uint8_t* bitmap8, uint16_t* offsets, uint32_t* size) {
    // offsets needs kQmfAviMapFields entries, and a field missing from the bitmap is marked
    // kQmfAviAbsentField there. Record size is the fixed part plus the total of the fields
    // present.
    uint32_t done = 0;
    uint16_t total = 0;
    qmf_AviRecordMapToOffsets(bitmap8, kQmfAviMapFields - 1, &done, &total, offsets);
    if (!done) return QMF_AVI_ERR_INTERNAL;
    *size = kQmfAviExt202FixedSize + total;
    return 0;
}

// Holds two record sizes: t.size is the one stored in the header and is the distance between
// records, while layoutSize is the one the bitmap implies. Readers accept a larger stored size;
// writers need the two to be equal.
struct Avi202State {
    qmf_AviExt202Header h;
    AviRecordTable t;
    uint16_t offsets[kQmfAviMapFields];
    uint32_t layoutSize;
};

// Decodes the fixed part and works out the field offsets, but leaves h.head alone, as the head
// record needs a read of its own. A bitmap that gives no layout fails here with *found already
// set, so that stops reads and deletes as well as writes.
uint32_t avi_202_state(const AviExtBlock& blk, uint32_t* found, Avi202State* s) {
    uint8_t b[kAvi202MinBlock];
    uint32_t r = avi_blk_header(blk, kAvi202MinBlock, found, b);
    if (r != 0 || !*found) return r;
    qmf_AviExt202Header& h = s->h;
    h.headerLength = avi_be16(b);
    h.version = avi_be16(b + 2);
    h.stamp = avi_be32(b + 4);
    h.valueB = avi_be32(b + 8);
    std::memcpy(h.valueC, b + 12, 5);
    std::memcpy(h.bitmap, b + 21, 8);
    h.recordCount = avi_be16(b + kAvi202Count);
    h.recordSize = avi_be16(b + 31);
    std::memcpy(h.valueD, b + 33, 16);
    h.valueE = avi_be16(b + 49);
    h.valueF = avi_be16(b + 51);
    h.valueG = avi_be16(b + 53);
    h.valueH = avi_be16(b + 55);
    // The stored header length counts the head record too, so start points behind it at record 0
    // of the table.
    s->t = AviRecordTable{h.headerLength, h.recordSize, h.recordCount, kAvi202Count, h.version};
    return avi_202_layout(h.bitmap, s->offsets, &s->layoutSize);
}

// Entry for append and head-record changes, stricter than the read path: one version only, and a
// stored record size that matches the bitmap.
uint32_t avi_202_writer(qmf_AviIndex* index, qmf_AviEntryId entry, AviExtBlock* blk, Avi202State* s) {
    uint32_t found = 0, r = avi_blk_open(index, entry, kAviBlock202, blk);
    if (r == 0) r = avi_202_state(*blk, &found, s);
    if (r == 0 && !found) r = QMF_AVI_ERR_NOT_USABLE;
    if (r == 0 && s->h.version != kQmfAviExtBlockVersion) r = QMF_AVI_ERR_NOT_USABLE;
    // Writers format by the bitmap's offsets but step by the stored size. If the two differed,
    // some bytes of each record would be left unset or fields would run into the next record.
    if (r == 0 && s->t.size != s->layoutSize) r = QMF_AVI_ERR_MISSING;
    return r;
}

// ---- 201h

// The bitmap kept by version: 0x0100 fields 0-5, 0x0101 fields 0-9.
void avi_201_mask(uint16_t version, const uint8_t* in, uint8_t* out) {
    // The lowest field numbers sit in the last byte. A bitmap ending in 03 FF is kept as 00 3F for
    // version 0x0100 and as 03 FF otherwise. The output is cleared first, so in and out must be
    // different buffers.
    std::memset(out, 0, 16);
    if (version == kQmfAviExtBlockVersion) {
        out[15] = in[15] & 0x3F;
    } else {
        out[15] = in[15];
        out[14] = in[14] & 0x03;
    }
}

// Masks again even when the stored bitmap was masked on creation, so the layout depends only on
// the fields its version knows. Unlike 202h there is no fixed part, so the record size is just the
// total of the fields.
uint32_t avi_201_layout(uint16_t version, const uint8_t* bitmap16, uint16_t* offsets, uint32_t* size) {
    uint8_t masked[16];
    avi_201_mask(version, bitmap16, masked);
    uint32_t done = 0;
    uint16_t total = 0;
    qmf_AviTableMapToOffsets(masked, kQmfAviMapFields - 1, &done, &total, offsets);
    if (!done) return QMF_AVI_ERR_INTERNAL;
    *size = total;
    return 0;
}

// Writes the fields the layout has, and values in rec for absent fields are dropped without an
// error. The widths written are 5, 8, 2, 4, 4, 1, 8, 8, 3 and 1 bytes for fields 0 to 9, and they
// must agree with the spacing of the offsets.
void avi_201_pack(const uint16_t* offsets, const qmf_AviExt201Record& rec, uint8_t* out) {
    for (uint32_t i = 0; i < kQmfAviMapFields; ++i) {
        if (offsets[i] == kQmfAviAbsentField) continue;
        uint8_t* at = out + offsets[i];
        switch (i) {
            case 0: std::memcpy(at, rec.k0, 5); break;
            case 1: for (int w = 0; w < 4; ++w) avi_put_be16(at + 2 * w, rec.k1[w]); break;
            case 2: avi_put_be16(at, rec.k2); break;
            case 3: avi_put_be32(at, rec.k3); break;
            case 4: avi_put_be32(at, rec.k4); break;
            case 5: at[0] = rec.k5; break;
            case 6: for (int w = 0; w < 4; ++w) avi_put_be16(at + 2 * w, rec.k6[w]); break;
            case 7: for (int w = 0; w < 4; ++w) avi_put_be16(at + 2 * w, rec.k7[w]); break;
            case 8: std::memcpy(at, rec.k8, 3); break;
            default: at[0] = rec.k9; break;
        }
    }
}

// The mirror of avi_201_pack; a change to a field's width or byte order has to be made in both.
void avi_201_parse(const uint16_t* offsets, const uint8_t* in, qmf_AviExt201Record* rec) {
    *rec = qmf_AviExt201Record{};
    // Absent fields read as zero except k6 and k7, whose words read as 0xFFFF. Version 0x0100
    // masks out fields 6 and 7, so its records always come back with these defaults.
    for (int w = 0; w < 4; ++w) rec->k6[w] = rec->k7[w] = 0xFFFF;
    for (uint32_t i = 0; i < kQmfAviMapFields; ++i) {
        if (offsets[i] == kQmfAviAbsentField) continue;
        const uint8_t* at = in + offsets[i];
        switch (i) {
            case 0: std::memcpy(rec->k0, at, 5); break;
            case 1: for (int w = 0; w < 4; ++w) rec->k1[w] = avi_be16(at + 2 * w); break;
            case 2: rec->k2 = avi_be16(at); break;
            case 3: rec->k3 = avi_be32(at); break;
            case 4: rec->k4 = avi_be32(at); break;
            case 5: rec->k5 = at[0]; break;
            case 6: for (int w = 0; w < 4; ++w) rec->k6[w] = avi_be16(at + 2 * w); break;
            case 7: for (int w = 0; w < 4; ++w) rec->k7[w] = avi_be16(at + 2 * w); break;
            case 8: std::memcpy(rec->k8, at, 3); break;
            default: rec->k9 = at[0]; break;
        }
    }
}

// Same arrangement as Avi202State, but the 201h header has no head record and the layout also
// depends on the version.
struct Avi201State {
    qmf_AviExt201Header h;
    AviRecordTable t;
    uint16_t offsets[kQmfAviMapFields];
    uint32_t layoutSize;
};

// Bytes 8 and 9 are skipped, and the bitmap fills 10 to 25. Any version other than
// kQmfAviExtBlockVersion is laid out by the ten-field mask, since the version is not checked here.
uint32_t avi_201_state(const AviExtBlock& blk, uint32_t* found, Avi201State* s) {
    uint8_t b[kAvi201HeaderSize];
    uint32_t r = avi_blk_header(blk, kAvi201HeaderSize, found, b);
    if (r != 0 || !*found) return r;
    qmf_AviExt201Header& h = s->h;
    h.headerLength = avi_be16(b);
    h.version = avi_be16(b + 2);
    h.stamp = avi_be32(b + 4);
    std::memcpy(h.bitmap, b + 10, 16);
    h.valueB = avi_be32(b + 26);
    h.recordCount = avi_be16(b + kAvi201Count);
    h.recordSize = avi_be16(b + 32);
    std::memcpy(h.valueC, b + 34, 16);
    s->t = AviRecordTable{h.headerLength, h.recordSize, h.recordCount, kAvi201Count, h.version};
    return avi_201_layout(h.version, h.bitmap, s->offsets, &s->layoutSize);
}

}  // namespace

// ---- 204h ------------------------------------------------------------------------------------

static uint32_t avi_unreported_CreateExtData204(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp,
                                                uint16_t valueB, const qmf_AviFlagFields* x, const uint8_t* y8,
                                                const qmf_AviFlagFields* z, const uint8_t* w8, uint32_t valueC) {
    // Opens the entry before looking at the pointers, so when both are wrong the caller sees the
    // entry's error. The other operations here keep the same order.
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock204, &blk);
    if (r != 0) return r;
    if (x == nullptr || y8 == nullptr || z == nullptr || w8 == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t b[kAvi204Size];
    // Reused for four conversions, and each result is stored before the next one overwrites it.
    uint32_t word = 0;
    avi_put_be16(b, kQmfAviExtBlockVersion);
    avi_put_be32(b + 2, stamp);
    avi_put_be16(b + 6, valueB);
    qmf_AviPackFlagFields(x, &word);
    avi_put_be32(b + 8, word);
    qmf_AviJoinDigits(y8, &word);
    avi_put_be32(b + 12, word);
    qmf_AviPackFlagFields(z, &word);
    avi_put_be32(b + 16, word);
    qmf_AviJoinDigits(w8, &word);
    avi_put_be32(b + 20, word);
    avi_put_be32(b + 24, valueC);
    return avi_blk_set(blk, sizeof b, b);
}
// The public functions for 204h, 203h and 202h pass the result of a static twin through
// qmf_avi_TraceError with a number of their own and __LINE__. The 201h functions return their
// result directly.
uint32_t qmf_AviApi_CreateExtData204(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp, uint16_t valueB,
                                     const qmf_AviFlagFields* x, const uint8_t* y8, const qmf_AviFlagFields* z,
                                     const uint8_t* w8, uint32_t valueC) {
    return qmf_avi_TraceError(241, avi_unreported_CreateExtData204(index, entry, stamp, valueB, x, y8, z, w8,
                                                                   valueC), __LINE__);
}

static uint32_t avi_unreported_GetExtData204(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                             qmf_AviExt204* out) {
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock204, &blk);
    if (r != 0) return r;
    if (found == nullptr || out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t b[kAvi204Size];
    // *found is set even when the result is 0 and the block is absent; in that case out keeps its
    // old contents. A block longer than 28 bytes is accepted and the rest ignored.
    r = avi_blk_header(blk, kAvi204Size, found, b);
    if (r != 0 || !*found) return r;
    // The offsets must match those used by avi_unreported_CreateExtData204. The version is handed
    // back without being tested.
    out->version = avi_be16(b);
    out->stamp = avi_be32(b + 2);
    out->valueB = avi_be16(b + 6);
    qmf_AviUnpackFlagFields(avi_be32(b + 8), &out->x);
    qmf_AviSplitDigits(avi_be32(b + 12), out->y);
    qmf_AviUnpackFlagFields(avi_be32(b + 16), &out->z);
    qmf_AviSplitDigits(avi_be32(b + 20), out->w);
    out->valueC = avi_be32(b + 24);
    return 0;
}
uint32_t qmf_AviApi_GetExtData204(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found, qmf_AviExt204* out) {
    return qmf_avi_TraceError(242, avi_unreported_GetExtData204(index, entry, found, out), __LINE__);
}

static uint32_t avi_unreported_SetExtData204Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp) {
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock204, &blk);
    // Passes 2 as the stamp's position, because the version is the first field of this block and
    // no length precedes it.
    return r != 0 ? r : avi_blk_set_stamp(blk, kAvi204Size, 2, stamp);
}
uint32_t qmf_AviApi_SetExtData204Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp) {
    return qmf_avi_TraceError(243, avi_unreported_SetExtData204Value(index, entry, stamp), __LINE__);
}

// ---- 203h ------------------------------------------------------------------------------------

static uint32_t avi_unreported_CreateExtData203(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t version,
                                                uint32_t stamp, uint32_t valueB, const uint8_t* valueC5) {
    // Creates a table with no records: the buffer starts zeroed, so the count at 17 is 0 and needs
    // no separate store.
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock203, &blk);
    if (r != 0) return r;
    if (valueC5 == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (!avi_blk_version_ok(version)) return QMF_AVI_ERR_NOT_USABLE;
    uint8_t b[kAvi203HeaderSize] = {};
    // The stored length is what later readers use as the start of the table, so the first record
    // will go to byte 23.
    avi_put_be16(b, kAvi203HeaderSize);
    avi_put_be16(b + 2, version);
    avi_put_be32(b + 4, stamp);
    avi_put_be32(b + 8, valueB);
    std::memcpy(b + 12, valueC5, 5);
    return avi_blk_set(blk, sizeof b, b);
}
uint32_t qmf_AviApi_CreateExtData203(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t version, uint32_t stamp,
                                     uint32_t valueB, const uint8_t* valueC5) {
    return qmf_avi_TraceError(234, avi_unreported_CreateExtData203(index, entry, version, stamp, valueB,
                                                                   valueC5), __LINE__);
}

static uint32_t avi_unreported_GetExtData203Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                                   qmf_AviExt203Header* header) {
    // The table description is needed only to call avi_203_table and is then dropped. An absent
    // block is a success with *found 0, while reading records from an absent block is a range
    // error.
    AviExtBlock blk;
    AviRecordTable t{};
    uint32_t r = avi_blk_open(index, entry, kAviBlock203, &blk);
    if (r != 0) return r;
    if (found == nullptr || header == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return avi_203_table(blk, found, header, &t);
}
uint32_t qmf_AviApi_GetExtData203Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                        qmf_AviExt203Header* header) {
    return qmf_avi_TraceError(235, avi_unreported_GetExtData203Header(index, entry, found, header), __LINE__);
}

static uint32_t avi_unreported_GetExtData203Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                                    uint32_t count, qmf_AviExt203Record* records) {
    AviExtBlock blk;
    AviRecordTable t{};
    qmf_AviExt203Header h{};
    uint32_t found = 0, r = avi_blk_open(index, entry, kAviBlock203, &blk);
    if (r != 0) return r;
    // A null array is allowed when count is 0, but the block must still exist for the call to
    // succeed.
    if (records == nullptr && count != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = avi_203_table(blk, &found, &h, &t);
    if (r == 0 && !found) r = QMF_AVI_ERR_RANGE;
    if (r != 0) return r;
    return avi_table_read(blk, t, first, count, kAvi203PerChunk, [&](const uint8_t* b, uint32_t i) {
        // Byte 5 of the stored record is passed over, matching the zero that avi_203_pack puts
        // there.
        std::memcpy(records[i].r1, b, 5);
        records[i].r2 = avi_be32(b + 6);
    });
}
uint32_t qmf_AviApi_GetExtData203Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                         qmf_AviExt203Record* records) {
    return qmf_avi_TraceError(239, avi_unreported_GetExtData203Records(index, entry, first, count, records), __LINE__);
}

static uint32_t avi_unreported_InsertExtData203Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position,
                                                       uint32_t count, const qmf_AviExt203Record* records) {
    AviExtBlock blk;
    AviRecordTable t{};
    // Runs before the check of records, so a missing block or a refused version is reported ahead
    // of a null array.
    uint32_t r = avi_203_writer(index, entry, &blk, &t);
    if (r != 0) return r;
    if (records == nullptr && count != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    // Position equal to the count is valid and adds at the end. With 4 records, 0 to 4 are
    // accepted and 5 is refused.
    if (position > t.count) return QMF_AVI_ERR_RANGE;
    return avi_table_put(blk, t, position, count, kAvi203PerChunk, true,
                         [&](uint32_t i, uint8_t* b) { avi_203_pack(records[i], b); });
}
uint32_t qmf_AviApi_InsertExtData203Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position,
                                            uint32_t count, const qmf_AviExt203Record* records) {
    return qmf_avi_TraceError(238, avi_unreported_InsertExtData203Records(index, entry, position, count,
                                                                          records), __LINE__);
}

static uint32_t avi_unreported_AppendExtData203Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t count,
                                                       const qmf_AviExt203Record* records) {
    AviExtBlock blk;
    AviRecordTable t{};
    uint32_t r = avi_203_writer(index, entry, &blk, &t);
    if (r != 0) return r;
    if (records == nullptr && count != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    // Starts at t.count with insert off: nothing lies behind the last record, so writing there
    // extends the block and no bytes have to move.
    return avi_table_put(blk, t, t.count, count, kAvi203PerChunk, false,
                         [&](uint32_t i, uint8_t* b) { avi_203_pack(records[i], b); });
}
uint32_t qmf_AviApi_AppendExtData203Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t count,
                                            const qmf_AviExt203Record* records) {
    return qmf_avi_TraceError(237, avi_unreported_AppendExtData203Records(index, entry, count, records), __LINE__);
}

static uint32_t avi_unreported_DeleteExtData203Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                                       uint32_t count, uint32_t stamp) {
    AviExtBlock blk;
    AviRecordTable t{};
    qmf_AviExt203Header h{};
    uint32_t found = 0, r = avi_blk_open(index, entry, kAviBlock203, &blk);
    // Goes through avi_203_table rather than avi_203_writer, so a version that insert and append
    // refuse does not stop a delete.
    if (r == 0) r = avi_203_table(blk, &found, &h, &t);
    if (r == 0 && !found) r = QMF_AVI_ERR_RANGE;
    return r != 0 ? r : avi_table_delete(blk, t, first, count, stamp);
}
uint32_t qmf_AviApi_DeleteExtData203Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                            uint32_t count, uint32_t stamp) {
    return qmf_avi_TraceError(240, avi_unreported_DeleteExtData203Records(index, entry, first, count, stamp), __LINE__);
}

static uint32_t avi_unreported_SetExtData203Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp) {
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock203, &blk);
    return r != 0 ? r : avi_blk_set_stamp(blk, kAvi203HeaderSize, kAviStampOffset, stamp);
}
uint32_t qmf_AviApi_SetExtData203Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp) {
    return qmf_avi_TraceError(236, avi_unreported_SetExtData203Value(index, entry, stamp), __LINE__);
}

// ---- 202h ------------------------------------------------------------------------------------

static uint32_t avi_unreported_CreateExtData202(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp,
                                                uint32_t valueB, const uint8_t* valueC5, const uint8_t* bitmap8,
                                                const uint8_t* valueD16, uint16_t valueE, uint16_t valueF,
                                                uint16_t valueG, uint16_t valueH, const qmf_AviExt202Record* head) {
    // Lays out the fixed part, then the head record, and leaves the table empty. The head record
    // is required, because its size is part of the stored header length.
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock202, &blk);
    if (r != 0) return r;
    if (valueC5 == nullptr || bitmap8 == nullptr || valueD16 == nullptr || head == nullptr)
        return QMF_AVI_ERR_BAD_ARGUMENT;
    // Keeps ten bits, two from byte 6 and eight from byte 7. The masked copy is both stored and
    // used for the layout, so later readers derive the same offsets from the block.
    uint8_t bitmap[8] = {};
    bitmap[6] = bitmap8[6] & 0x03;
    bitmap[7] = bitmap8[7];
    uint16_t offsets[kQmfAviMapFields];
    uint32_t size = 0;
    r = avi_202_layout(bitmap, offsets, &size);
    if (r != 0) return r;
    uint8_t b[kAvi202HeaderSize + kQmfAviExt202MaxRecord] = {};
    // If the layout gives 20 bytes, the stored length is 61 + 20 = 81: the head record fills bytes
    // 61 to 80 and record 0 of the table will begin at 81.
    avi_put_be16(b, static_cast<uint16_t>(kAvi202HeaderSize + size));
    avi_put_be16(b + 2, kQmfAviExtBlockVersion);
    avi_put_be32(b + 4, stamp);
    avi_put_be32(b + 8, valueB);
    std::memcpy(b + 12, valueC5, 5);
    std::memcpy(b + 21, bitmap, 8);
    avi_put_be16(b + 31, static_cast<uint16_t>(size));
    std::memcpy(b + 33, valueD16, 16);
    avi_put_be16(b + 49, valueE);
    avi_put_be16(b + 51, valueF);
    avi_put_be16(b + 53, valueG);
    avi_put_be16(b + 55, valueH);
    qmf_AviFormatRecord202(offsets, kQmfAviRecordMapSizes, head, b + kAvi202HeaderSize);
    // Only the used part of the buffer is stored; its array is sized for the largest record.
    return avi_blk_set(blk, kAvi202HeaderSize + size, b);
}
uint32_t qmf_AviApi_CreateExtData202(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp, uint32_t valueB,
                                     const uint8_t* valueC5, const uint8_t* bitmap8, const uint8_t* valueD16,
                                     uint16_t valueE, uint16_t valueF, uint16_t valueG, uint16_t valueH,
                                     const qmf_AviExt202Record* head) {
    return qmf_avi_TraceError(225, avi_unreported_CreateExtData202(index, entry, stamp, valueB, valueC5, bitmap8,
                                                                   valueD16, valueE, valueF, valueG, valueH,
                                                                   head), __LINE__);
}

static uint32_t avi_unreported_GetExtData202Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                                   qmf_AviExt202Header* header) {
    AviExtBlock blk;
    Avi202State s{};
    uint32_t r = avi_blk_open(index, entry, kAviBlock202, &blk);
    if (r != 0) return r;
    if (found == nullptr || header == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = avi_202_state(blk, found, &s);
    if (r != 0 || !*found) return r;
    // Zeroed because the stored record size may be smaller than the layout; fields past the bytes
    // read then parse as zeros and not as stray stack data.
    uint8_t b[kQmfAviExt202MaxRecord] = {};
    // Caps the read at the size of b, since the stored record size is a 16-bit value from the
    // block and could be larger.
    uint32_t n = s.t.size < kQmfAviExt202MaxRecord ? s.t.size : kQmfAviExt202MaxRecord;
    r = avi_blk_read(blk, kAvi202HeaderSize, n, b);
    if (r != 0) return r;
    // The head goes into the local state first. The caller's header is assigned only after all
    // reads succeed, though *found may already be set when a later step fails.
    qmf_AviParseRecord202(s.offsets, kQmfAviRecordMapSizes, b, &s.h.head);
    *header = s.h;
    return 0;
}
uint32_t qmf_AviApi_GetExtData202Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                        qmf_AviExt202Header* header) {
    return qmf_avi_TraceError(226, avi_unreported_GetExtData202Header(index, entry, found, header), __LINE__);
}

static uint32_t avi_unreported_GetExtData202Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                                    uint32_t count, qmf_AviExt202Record* records) {
    AviExtBlock blk;
    Avi202State s{};
    uint32_t found = 0, r = avi_blk_open(index, entry, kAviBlock202, &blk);
    if (r != 0) return r;
    if (records == nullptr && count != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = avi_202_state(blk, &found, &s);
    if (r == 0 && !found) r = QMF_AVI_ERR_RANGE;
    // A stored size above the layout is accepted: parsing uses the bitmap's offsets and the extra
    // bytes at the end of each record are ignored. A smaller one would make parsing run into the
    // next record.
    if (r == 0 && s.t.size < s.layoutSize) r = QMF_AVI_ERR_MISSING;
    if (r != 0) return r;
    // As many whole records as fit in the work buffer per read. A record larger than the buffer
    // gives 0 here, which avi_table_read turns into an internal error.
    return avi_table_read(blk, s.t, first, count, kAviWorkBufferSize / s.t.size, [&](const uint8_t* b, uint32_t i) {
        qmf_AviParseRecord202(s.offsets, kQmfAviRecordMapSizes, b, &records[i]);
    });
}
uint32_t qmf_AviApi_GetExtData202Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                         qmf_AviExt202Record* records) {
    return qmf_avi_TraceError(232, avi_unreported_GetExtData202Records(index, entry, first, count, records), __LINE__);
}

static uint32_t avi_unreported_AppendExtData202Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t count,
                                                       const qmf_AviExt202Record* records) {
    AviExtBlock blk;
    Avi202State s{};
    // Guarantees that the stored size equals the layout size, so each record formatted below fills
    // exactly one slot.
    uint32_t r = avi_202_writer(index, entry, &blk, &s);
    if (r != 0) return r;
    if (records == nullptr && count != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    return avi_table_put(blk, s.t, s.t.count, count, kAviWorkBufferSize / s.t.size, false, [&](uint32_t i, uint8_t* b) {
        qmf_AviFormatRecord202(s.offsets, kQmfAviRecordMapSizes, &records[i], b);
    });
}
uint32_t qmf_AviApi_AppendExtData202Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t count,
                                            const qmf_AviExt202Record* records) {
    return qmf_avi_TraceError(231, avi_unreported_AppendExtData202Records(index, entry, count, records), __LINE__);
}

static uint32_t avi_unreported_DeleteExtData202Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                                       uint32_t count, uint32_t stamp) {
    AviExtBlock blk;
    Avi202State s{};
    uint32_t found = 0, r = avi_blk_open(index, entry, kAviBlock202, &blk);
    // Uses avi_202_state without the writer's version and size checks. Deleting needs only the
    // stored start, size and count, not the fields inside a record.
    if (r == 0) r = avi_202_state(blk, &found, &s);
    if (r == 0 && !found) r = QMF_AVI_ERR_RANGE;
    return r != 0 ? r : avi_table_delete(blk, s.t, first, count, stamp);
}
uint32_t qmf_AviApi_DeleteExtData202Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                            uint32_t count, uint32_t stamp) {
    return qmf_avi_TraceError(233, avi_unreported_DeleteExtData202Records(index, entry, first, count, stamp), __LINE__);
}

static uint32_t avi_unreported_SetExtData202HeadRecord(qmf_AviIndex* index, qmf_AviEntryId entry,
                                                       const qmf_AviExt202Record* record) {
    AviExtBlock blk;
    Avi202State s{};
    uint32_t r = avi_202_writer(index, entry, &blk, &s);
    if (r != 0) return r;
    if (record == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // Not cleared, unlike the buffer used on creation. The write covers s.t.size bytes, which
    // avi_202_writer has matched to the layout being formatted.
    uint8_t b[kQmfAviExt202MaxRecord];
    qmf_AviFormatRecord202(s.offsets, kQmfAviRecordMapSizes, record, b);
    // Overwrites the head in place at 61. The table behind it, the count and the stamp stay as
    // they were.
    return avi_blk_write(blk, kAvi202HeaderSize, s.t.size, b);
}
uint32_t qmf_AviApi_SetExtData202HeadRecord(qmf_AviIndex* index, qmf_AviEntryId entry,
                                            const qmf_AviExt202Record* record) {
    return qmf_avi_TraceError(229, avi_unreported_SetExtData202HeadRecord(index, entry, record), __LINE__);
}

static uint32_t avi_unreported_CopyExtData202RecordToHead(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t record) {
    AviExtBlock blk;
    Avi202State s{};
    uint32_t found = 0, r = avi_blk_open(index, entry, kAviBlock202, &blk);
    // The copy moves raw bytes and needs no version check or field parsing, but the bitmap must
    // still give a layout for avi_202_state to succeed.
    if (r == 0) r = avi_202_state(blk, &found, &s);
    if (r == 0 && !found) r = QMF_AVI_ERR_RANGE;
    if (r != 0) return r;
    // With the table at 81 and 20-byte records, record 3 is at 81 + 3 * 20 = 141. The product is
    // formed in 64 bits because record can be any 32-bit value.
    const uint64_t from = uint64_t(s.t.start) + uint64_t(record) * s.t.size;
    if (from > 0xFFFFFFFFull) return QMF_AVI_ERR_RANGE;
    // In pieces of 256 bytes through the work buffer: the whole of the record is read
    // before the head is written, as the two may overlap only when record is the head.
    for (uint32_t done = 0; done < s.t.size;) {
        // A 600-byte record moves as 256, 256 and 88 bytes. Each piece is written to the head
        // before the next is read, so a failure partway leaves the head with a mix of new and old
        // bytes.
        uint32_t piece = s.t.size - done < 256 ? s.t.size - done : 256;
        r = avi_blk_read(blk, static_cast<uint32_t>(from) + done, piece, index->work);
        if (r == 0) r = avi_blk_write(blk, kAvi202HeaderSize + done, piece, index->work);
        if (r != 0) return r;
        done += piece;
    }
    return 0;
}
uint32_t qmf_AviApi_CopyExtData202RecordToHead(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t record) {
    return qmf_avi_TraceError(230, avi_unreported_CopyExtData202RecordToHead(index, entry, record), __LINE__);
}

static uint32_t avi_unreported_SetExtData202Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp) {
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock202, &blk);
    // Demands the same 68 bytes as reading the header does, although the stamp itself ends at byte
    // 8.
    return r != 0 ? r : avi_blk_set_stamp(blk, kAvi202MinBlock, kAviStampOffset, stamp);
}
uint32_t qmf_AviApi_SetExtData202Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp) {
    return qmf_avi_TraceError(227, avi_unreported_SetExtData202Value(index, entry, stamp), __LINE__);
}

static uint32_t avi_unreported_DeleteExtData202(qmf_AviIndex* index, qmf_AviEntryId entry) {
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock202, &blk);
    // Removes the complete block with its header, head record and table. The header is not read
    // first, so its length, version and bitmap play no part.
    return r != 0 ? r : avi_blk_remove(blk);
}
uint32_t qmf_AviApi_DeleteExtData202(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return qmf_avi_TraceError(228, avi_unreported_DeleteExtData202(index, entry), __LINE__);
}

// ---- 201h ------------------------------------------------------------------------------------

uint32_t qmf_AviApi_CreateExtData201(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t version, uint32_t stamp,
                                     const uint8_t* bitmap16, uint32_t valueB, const uint8_t* valueC16) {
    // Creates a header with no records; the count at 30 is 0 from the cleared buffer.
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock201, &blk);
    if (r != 0) return r;
    if (bitmap16 == nullptr || valueC16 == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (!avi_blk_version_ok(version)) return QMF_AVI_ERR_NOT_USABLE;
    uint8_t b[kAvi201HeaderSize] = {};
    uint16_t offsets[kQmfAviMapFields];
    uint32_t size = 0;
    // The masked bitmap is written straight into the header, so fields the version does not know
    // are never stored. The layout is then taken from that stored form, which makes the record
    // size at 32 agree with what avi_201_state computes later.
    avi_201_mask(version, bitmap16, b + 10);
    r = avi_201_layout(version, b + 10, offsets, &size);
    if (r != 0) return r;
    // No head record follows, so the stored length is the fixed 54 and the table starts there.
    avi_put_be16(b, kAvi201HeaderSize);
    avi_put_be16(b + 2, version);
    avi_put_be32(b + 4, stamp);
    avi_put_be32(b + 26, valueB);
    avi_put_be16(b + 32, static_cast<uint16_t>(size));
    std::memcpy(b + 34, valueC16, 16);
    return avi_blk_set(blk, sizeof b, b);
}

uint32_t qmf_AviApi_GetExtData201Header(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                        qmf_AviExt201Header* header) {
    AviExtBlock blk;
    Avi201State s{};
    uint32_t r = avi_blk_open(index, entry, kAviBlock201, &blk);
    if (r != 0) return r;
    if (found == nullptr || header == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = avi_201_state(blk, found, &s);
    // The caller's header is assigned only for a block that was found and decoded; otherwise it
    // keeps its old contents.
    if (r == 0 && *found) *header = s.h;
    return r;
}

uint32_t qmf_AviApi_GetExtData201Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                         qmf_AviExt201Record* records) {
    AviExtBlock blk;
    Avi201State s{};
    uint32_t found = 0, r = avi_blk_open(index, entry, kAviBlock201, &blk);
    if (r != 0) return r;
    if (records == nullptr && count != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = avi_201_state(blk, &found, &s);
    if (r == 0 && !found) r = QMF_AVI_ERR_RANGE;
    // As with 202h, a stored size larger than the layout is readable and a smaller one is not.
    if (r == 0 && s.t.size < s.layoutSize) r = QMF_AVI_ERR_MISSING;
    if (r != 0) return r;
    // A 201h bitmap may select no fields, which makes the record size 0. Taking the count as the
    // chunk avoids dividing by zero and lets one pass fill all the records with their defaults.
    uint32_t perChunk = s.t.size == 0 ? count : kAviWorkBufferSize / s.t.size;
    return avi_table_read(blk, s.t, first, count, perChunk,
                          [&](const uint8_t* b, uint32_t i) { avi_201_parse(s.offsets, b, &records[i]); });
}

uint32_t qmf_AviApi_AppendExtData201Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t count,
                                            const qmf_AviExt201Record* records) {
    AviExtBlock blk;
    Avi201State s{};
    uint32_t found = 0, r = avi_blk_open(index, entry, kAviBlock201, &blk);
    if (r == 0) r = avi_201_state(blk, &found, &s);
    // Absence and an unknown version give the same not-usable error here, whereas reading or
    // deleting records from an absent block gives the range error.
    if (r == 0 && (!found || !avi_blk_version_ok(s.h.version))) r = QMF_AVI_ERR_NOT_USABLE;
    // Checked before anything is packed, because avi_201_pack places fields by the layout while
    // the table steps by the stored size.
    if (r == 0 && s.t.size != s.layoutSize) r = QMF_AVI_ERR_MISSING;
    if (r != 0) return r;
    if (records == nullptr && count != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t perChunk = s.t.size == 0 ? count : kAviWorkBufferSize / s.t.size;
    return avi_table_put(blk, s.t, s.t.count, count, perChunk, false,
                         [&](uint32_t i, uint8_t* b) { avi_201_pack(s.offsets, records[i], b); });
}

uint32_t qmf_AviApi_DeleteExtData201Records(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                            uint32_t count, uint32_t stamp) {
    AviExtBlock blk;
    Avi201State s{};
    uint32_t found = 0, r = avi_blk_open(index, entry, kAviBlock201, &blk);
    if (r == 0) r = avi_201_state(blk, &found, &s);
    if (r == 0 && !found) r = QMF_AVI_ERR_RANGE;
    // The stamp is written together with the new count, so a delete needs no separate call to
    // qmf_AviApi_SetExtData201Value, while an append leaves the stamp as it was.
    return r != 0 ? r : avi_table_delete(blk, s.t, first, count, stamp);
}

uint32_t qmf_AviApi_SetExtData201Value(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp) {
    AviExtBlock blk;
    uint32_t r = avi_blk_open(index, entry, kAviBlock201, &blk);
    // Changes the four bytes at 4 only, and fails as not usable when the block is absent instead
    // of creating it.
    return r != 0 ? r : avi_blk_set_stamp(blk, kAvi201HeaderSize, kAviStampOffset, stamp);
}
