// Block 205h's section 4: segment tables, their entries and the entries' records. Every
// writer keeps four lengths in step: the record or entry it changes, the table, the
// section and the counts.
#include <cstring>

#include "avindex/lib/avi_bytes.h"
#include "avindex/lib/avi_ext_blocks.h"

namespace {

constexpr uint32_t kAviSectionHeader = 8;
constexpr uint32_t kAviTableHeader = 18;
constexpr uint32_t kAviEntryHeader = kQmfAviSegmentEntryHeaderSize;
constexpr uint32_t kAviRecordSize = 84;
constexpr uint32_t kAviEntriesPerChunk = 70;
constexpr uint32_t kAviRecordsPerChunk = 49;
constexpr uint16_t kAviFlagSegments = 8;

struct AviSegSection {
    uint32_t offset, length;
    uint16_t tables;
};

struct AviSegTable {
    uint32_t offset, length;
    uint16_t type;
    uint32_t entries, nextEntry, nextRecord;
};

struct AviSegPlace {
    AviExtBlock blk;
    qmf_AviExt205Header h;
    AviSegSection s;
};

// Block, header and section 4. missing: the result when the block or the section is
// absent (13 or 12).
uint32_t avi_seg_open(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t missing, bool needVersion,
                      AviSegPlace* p) {
    uint32_t found = 0, r = avi_blk_open(index, entry, kAviBlock205, &p->blk);
    if (r == 0) r = avi_205_header(p->blk, &found, &p->h);
    if (r != 0) return r;
    if (!found || (p->h.sectionFlags & kAviFlagSegments) == 0) return missing;
    if (needVersion && p->h.version != kQmfAviExtBlockVersion) return missing;
    uint8_t b[kAviSectionHeader];
    r = avi_205_section_offset(p->blk, p->h, 4, &p->s.offset);
    if (r == 0) r = avi_blk_read(p->blk, p->s.offset, kAviSectionHeader, b);
    if (r != 0) return r;
    p->s.length = avi_be32(b);
    p->s.tables = avi_be16(b + 6);
    return p->s.length < kAviSectionHeader ? QMF_AVI_ERR_MISSING : 0;
}

uint32_t avi_seg_find(const AviSegPlace& p, uint16_t type, bool* found, AviSegTable* t) {
    *found = false;
    const uint64_t end = uint64_t(p.s.offset) + p.s.length;
    uint64_t at = uint64_t(p.s.offset) + kAviSectionHeader;
    for (uint32_t i = 0; i < p.s.tables; ++i) {
        uint8_t b[kAviTableHeader];
        if (at + kAviTableHeader > end) return QMF_AVI_ERR_MISSING;
        uint32_t r = avi_blk_read(p.blk, static_cast<uint32_t>(at), kAviTableHeader, b);
        if (r != 0) return r;
        AviSegTable x{static_cast<uint32_t>(at), avi_be32(b), avi_be16(b + 4), avi_be32(b + 6),
                      avi_be32(b + 10), avi_be32(b + 14)};
        if (x.length < kAviTableHeader || at + x.length > end) return QMF_AVI_ERR_MISSING;
        if (x.type == type) {
            *t = x;
            *found = true;
            return 0;
        }
        at += x.length;
    }
    return 0;
}

// The offset and length of item n of a list of length-prefixed items from `from` up to
// `end` (n may be the count: the offset after the last); items shorter than `least` are
// damage.
uint32_t avi_seg_walk(const AviExtBlock& blk, uint32_t from, uint64_t end, uint32_t n, uint32_t least,
                      uint32_t* offset, uint32_t* length) {
    uint64_t at = from;
    for (uint32_t i = 0;; ++i) {
        if (i == n && length == nullptr) break;
        uint8_t b[4];
        if (at + least > end) return QMF_AVI_ERR_MISSING;
        uint32_t r = avi_blk_read(blk, static_cast<uint32_t>(at), 4, b);
        if (r != 0) return r;
        uint32_t l = avi_be32(b);
        if (l < least || at + l > end) return QMF_AVI_ERR_MISSING;
        if (i == n) {
            *length = l;
            break;
        }
        at += l;
    }
    *offset = static_cast<uint32_t>(at);
    return 0;
}

uint32_t avi_seg_entry(const AviSegPlace& p, const AviSegTable& t, uint32_t n, uint32_t* offset, uint32_t* length) {
    return avi_seg_walk(p.blk, t.offset + kAviTableHeader, uint64_t(t.offset) + t.length, n, kAviEntryHeader, offset,
                        length);
}

uint32_t avi_seg_write_lengths(const AviSegPlace& p, const AviSegTable& t, int64_t delta) {
    uint8_t b[kAviTableHeader];
    avi_put_be32(b, static_cast<uint32_t>(t.length + delta));
    avi_put_be16(b + 4, t.type);
    avi_put_be32(b + 6, t.entries);
    avi_put_be32(b + 10, t.nextEntry);
    avi_put_be32(b + 14, t.nextRecord);
    uint32_t r = avi_blk_write32(p.blk, p.s.offset, static_cast<uint32_t>(p.s.length + delta));
    return r != 0 ? r : avi_blk_write(p.blk, t.offset, kAviTableHeader, b);
}

bool avi_seg_type1(uint16_t type) { return type == 1 || type == 0x8001; }
bool avi_seg_type2(uint16_t type) { return type == 2 || type == 0x8002; }

void avi_seg_parse_entry(const uint8_t* b, qmf_AviSegmentEntry* e) {
    uint16_t flags = avi_be16(b + 8);
    *e = qmf_AviSegmentEntry{avi_be32(b + 4),
                             (flags & 1u) ? 0u : 1u,
                             (flags & 2u) ? 0u : 1u,
                             avi_be32(b + 14),
                             {avi_be32(b + 18), avi_be32(b + 22)},
                             {avi_be32(b + 26), avi_be32(b + 30)},
                             b[34],
                             avi_be32(b + 35),
                             {avi_be32(b + 39), avi_be32(b + 43)},
                             avi_be32(b + 47),
                             {avi_be32(b + 51), avi_be32(b + 55)}};
}

void avi_seg_format_record(const qmf_AviSegmentRecord& r, uint32_t id, uint8_t* b) {
    avi_put_be32(b, kAviRecordSize);
    avi_put_be32(b + 4, id);
    avi_put_be16(b + 8, static_cast<uint16_t>((r.flagH != 0 ? 0x8000u : 0u) | (r.enabled == 0 ? 1u : 0u)));
    avi_put_be32(b + 10, kAviRecordSize);
    b[14] = r.a;
    avi_put_be32(b + 15, r.b);
    b[19] = r.c;
    avi_put_be32(b + 20, r.d);
    std::memcpy(b + 24, r.e, 5);
    std::memcpy(b + 29, r.f, 5);
    const uint32_t* pairs[4] = {r.g, r.h, r.i, r.j};
    for (uint32_t k = 0; k < 4; ++k) {
        avi_put_be32(b + 34 + 8 * k, pairs[k][0]);
        avi_put_be32(b + 38 + 8 * k, pairs[k][1]);
    }
    avi_put_be16(b + 66, r.k);
    b[68] = r.l;
    b[69] = r.m;
    avi_put_be32(b + 70, r.n);
    avi_put_be32(b + 74, r.o);
    avi_put_be32(b + 78, r.p);
    avi_put_be16(b + 82, r.q);
}

void avi_seg_parse_record(const uint8_t* b, qmf_AviSegmentRecord* r) {
    *r = qmf_AviSegmentRecord{};
    uint16_t flags = avi_be16(b + 8);
    r->id = avi_be32(b + 4);
    r->enabled = (flags & 1u) ? 0 : 1;
    r->flagH = (flags >> 15) & 1u;
    r->a = b[14];
    r->b = avi_be32(b + 15);
    r->c = b[19];
    r->d = avi_be32(b + 20);
    std::memcpy(r->e, b + 24, 5);
    std::memcpy(r->f, b + 29, 5);
    uint32_t* pairs[4] = {r->g, r->h, r->i, r->j};
    for (uint32_t k = 0; k < 4; ++k) {
        pairs[k][0] = avi_be32(b + 34 + 8 * k);
        pairs[k][1] = avi_be32(b + 38 + 8 * k);
    }
    r->k = avi_be16(b + 66);
    r->l = b[68];
    r->m = b[69];
    r->n = avi_be32(b + 70);
    r->o = avi_be32(b + 74);
    r->p = avi_be32(b + 78);
    r->q = avi_be16(b + 82);
}

uint32_t avi_seg_add_entries(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type, uint32_t position,
                             bool append, uint32_t count, qmf_AviSegmentEntry* entries, uint32_t* ids) {
    AviSegPlace p{};
    uint32_t r = avi_seg_open(index, entry, QMF_AVI_ERR_NOT_USABLE, true, &p);
    if (r != 0) return r;
    if (count != 0 && (entries == nullptr || ids == nullptr)) return QMF_AVI_ERR_BAD_ARGUMENT;
    bool found = false;
    AviSegTable t{};
    r = avi_seg_find(p, type, &found, &t);
    if (r != 0) return r;
    if (!found) {
        if (!append && position != 0) return QMF_AVI_ERR_RANGE;
        if (p.s.tables == 0xFFFF) return QMF_AVI_ERR_RANGE;
        t = AviSegTable{p.s.offset + p.s.length, kAviTableHeader, type, 0, 1, 1};
        uint8_t b[kAviTableHeader];
        avi_put_be32(b, kAviTableHeader);
        avi_put_be16(b + 4, type);
        avi_put_be32(b + 6, 0);
        avi_put_be32(b + 10, 1);
        avi_put_be32(b + 14, 1);
        r = avi_blk_insert(p.blk, t.offset, kAviTableHeader, b);
        if (r == 0) r = avi_blk_write32(p.blk, p.s.offset, p.s.length + kAviTableHeader);
        if (r == 0) r = avi_blk_write16(p.blk, p.s.offset + 6, static_cast<uint16_t>(p.s.tables + 1));
        if (r != 0) return r;
        p.s.length += kAviTableHeader;
        p.s.tables++;
    }
    if (append) position = t.entries;
    if (position > t.entries) return QMF_AVI_ERR_RANGE;
    if (uint64_t(t.entries) + count > 0xFFFFFFFFull ||
        uint64_t(p.s.offset) + p.s.length + uint64_t(count) * kAviEntryHeader > 0xFFFFFFF0ull)
        return QMF_AVI_ERR_RANGE;
    uint32_t at = 0;
    r = avi_seg_entry(p, t, position, &at, nullptr);
    uint32_t inserted = 0;
    for (uint32_t done = 0; done < count && r == 0;) {
        uint32_t chunk = count - done < kAviEntriesPerChunk ? count - done : kAviEntriesPerChunk;
        for (uint32_t i = 0; i < chunk; ++i) {
            qmf_AviSegmentEntry& e = entries[done + i];
            e.id = ids[done + i] = t.nextEntry++;
            uint8_t* b = index->work + i * kAviEntryHeader;
            qmf_AviFormatSegmentEntryHeader(&e, b);
            avi_put_be32(b, kAviEntryHeader);
            avi_put_be32(b + 14, 0);  // a new entry has no records
            e.recordCount = 0;
            t.entries++;
        }
        r = avi_blk_insert(p.blk, at + inserted, chunk * kAviEntryHeader, index->work);
        inserted += chunk * kAviEntryHeader;
        done += chunk;
    }
    return r != 0 ? r : avi_seg_write_lengths(p, t, inserted);
}

// The table and entry that the record functions work on.
struct AviSegEntryPlace {
    AviSegPlace p;
    AviSegTable t;
    uint32_t offset, length, records;
};

uint32_t avi_seg_entry_place(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type, uint32_t entryIndex,
                             uint32_t missing, bool needVersion, bool (*typeOk)(uint16_t), AviSegEntryPlace* e) {
    uint32_t r = avi_seg_open(index, entry, missing, needVersion, &e->p);
    if (r != 0) return r;
    if (!typeOk(type)) return QMF_AVI_ERR_NOT_USABLE;
    bool found = false;
    r = avi_seg_find(e->p, type, &found, &e->t);
    if (r != 0) return r;
    if (!found || entryIndex >= e->t.entries) return missing;
    r = avi_seg_entry(e->p, e->t, entryIndex, &e->offset, &e->length);
    uint8_t b[4];
    if (r == 0) r = avi_blk_read(e->p.blk, e->offset + 14, 4, b);
    if (r == 0) e->records = avi_be32(b);
    return r;
}

uint32_t avi_seg_record(const AviSegEntryPlace& e, uint32_t n, uint32_t* offset, uint32_t* length) {
    return avi_seg_walk(e.p.blk, e.offset + kAviEntryHeader, uint64_t(e.offset) + e.length, n, kAviRecordSize, offset,
                        length);
}

uint32_t avi_seg_write_entry(const AviSegEntryPlace& e, int64_t delta, uint32_t records) {
    uint32_t r = avi_blk_write32(e.p.blk, e.offset, static_cast<uint32_t>(e.length + delta));
    if (r == 0) r = avi_blk_write32(e.p.blk, e.offset + 14, records);
    return r != 0 ? r : avi_seg_write_lengths(e.p, e.t, delta);
}

uint32_t avi_seg_get_records(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type, uint32_t entryIndex,
                             uint32_t first, uint32_t count, qmf_AviSegmentRecord* records, bool (*typeOk)(uint16_t)) {
    AviSegEntryPlace e{};
    uint32_t r = avi_seg_entry_place(index, entry, type, entryIndex, QMF_AVI_ERR_RANGE, false, typeOk, &e);
    if (r != 0) return r;
    if (records == nullptr && count != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (first >= e.records || uint64_t(first) + count > e.records) return QMF_AVI_ERR_RANGE;
    uint32_t at = 0;
    r = avi_seg_record(e, first, &at, nullptr);
    const uint64_t end = uint64_t(e.offset) + e.length;
    for (uint32_t i = 0; i < count && r == 0; ++i) {
        uint8_t b[kAviRecordSize];
        r = avi_blk_read(e.p.blk, at, kAviRecordSize, b);
        if (r != 0) break;
        uint32_t l = avi_be32(b);
        if (l < kAviRecordSize || at + uint64_t(l) > end) return QMF_AVI_ERR_MISSING;
        avi_seg_parse_record(b, &records[i]);
        at += l;
    }
    return r;
}

uint32_t avi_seg_add_records(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type, uint32_t entryIndex,
                             uint32_t position, bool append, uint32_t count, const qmf_AviSegmentRecord* records,
                             qmf_AviSegmentRecord* clear, uint32_t* ids, bool (*typeOk)(uint16_t)) {
    AviSegEntryPlace e{};
    uint32_t r = avi_seg_entry_place(index, entry, type, entryIndex, QMF_AVI_ERR_NOT_USABLE, true, typeOk, &e);
    if (r != 0) return r;
    if (count != 0 && (records == nullptr || ids == nullptr)) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (append) position = e.records;
    if (position > e.records) return QMF_AVI_ERR_RANGE;
    if (uint64_t(e.records) + count > 0xFFFFFFFFull ||
        uint64_t(e.p.s.offset) + e.p.s.length + uint64_t(count) * kAviRecordSize > 0xFFFFFFF0ull)
        return QMF_AVI_ERR_RANGE;
    uint32_t at = 0, inserted = 0;
    r = avi_seg_record(e, position, &at, nullptr);
    for (uint32_t done = 0; done < count && r == 0;) {
        uint32_t chunk = count - done < kAviRecordsPerChunk ? count - done : kAviRecordsPerChunk;
        for (uint32_t i = 0; i < chunk; ++i) {
            qmf_AviSegmentRecord rec = records[done + i];
            if (clear != nullptr) {
                // Type 2 keeps no pairs i and j and no values m, n and o.
                qmf_AviSegmentRecord& c = clear[done + i];
                c.i[0] = c.i[1] = c.j[0] = c.j[1] = 0;
                c.m = 0;
                c.n = c.o = 0;
                rec = c;
            }
            ids[done + i] = e.t.nextRecord;
            avi_seg_format_record(rec, e.t.nextRecord++, index->work + i * kAviRecordSize);
        }
        r = avi_blk_insert(e.p.blk, at + inserted, chunk * kAviRecordSize, index->work);
        inserted += chunk * kAviRecordSize;
        done += chunk;
    }
    return r != 0 ? r : avi_seg_write_entry(e, inserted, e.records + count);
}

// Sets bit 0 of the flag word at `at` when flag is 0; never clears it.
uint32_t avi_seg_disable(const AviExtBlock& blk, uint32_t at, uint32_t flag) {
    if (flag != 0) return 0;
    uint8_t b[2];
    uint32_t r = avi_blk_read(blk, at, 2, b);
    return r != 0 ? r : avi_blk_write16(blk, at, static_cast<uint16_t>(avi_be16(b) | 1u));
}

}  // namespace

static uint32_t avi_unreported_GetSegmentTableInfo(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                                   qmf_AviSegmentTableInfo* info) {
    AviSegPlace p{};
    uint32_t hfound = 0, r = avi_blk_open(index, entry, kAviBlock205, &p.blk);
    if (r != 0) return r;
    if (found == nullptr || info == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *found = 0;
    r = avi_205_header(p.blk, &hfound, &p.h);
    if (r != 0) return r;
    if (!hfound) return QMF_AVI_ERR_NOT_USABLE;
    if ((p.h.sectionFlags & kAviFlagSegments) == 0) return 0;
    r = avi_seg_open(index, entry, QMF_AVI_ERR_NOT_USABLE, false, &p);
    if (r != 0) return r;
    *info = qmf_AviSegmentTableInfo{p.s.length, p.s.tables, p.s.offset};
    *found = 1;
    return 0;
}
uint32_t qmf_AviApi_GetSegmentTableInfo(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                        qmf_AviSegmentTableInfo* info) {
    return qmf_avi_TraceError(254, avi_unreported_GetSegmentTableInfo(index, entry, found, info), __LINE__);
}

static uint32_t avi_unreported_FindSegmentTable(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                uint32_t* found, qmf_AviSegmentTable* table) {
    if (found == nullptr || table == nullptr)
        return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    *found = 0;
    uint32_t present = 0;
    qmf_AviSegmentTableInfo info{};
    uint32_t r = avi_unreported_GetSegmentTableInfo(index, entry, &present, &info);
    if (r != 0 || !present) return r;
    AviSegPlace p{};
    r = avi_seg_open(index, entry, QMF_AVI_ERR_NOT_USABLE, false, &p);
    bool hit = false;
    AviSegTable t{};
    if (r == 0) r = avi_seg_find(p, type, &hit, &t);
    if (r != 0 || !hit) return r;
    *table = qmf_AviSegmentTable{t.length, t.entries, t.nextEntry, t.nextRecord, t.offset};
    *found = 1;
    return 0;
}
uint32_t qmf_AviApi_FindSegmentTable(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type, uint32_t* found,
                                     qmf_AviSegmentTable* table) {
    return qmf_avi_TraceError(255, avi_unreported_FindSegmentTable(index, entry, type, found, table), __LINE__);
}

static uint32_t avi_unreported_GetSegmentEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                   uint32_t first, uint32_t count, qmf_AviSegmentEntry* entries) {
    AviSegPlace p{};
    uint32_t r = avi_seg_open(index, entry, QMF_AVI_ERR_RANGE, false, &p);
    if (r != 0) return r;
    if (entries == nullptr && count != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    bool found = false;
    AviSegTable t{};
    r = avi_seg_find(p, type, &found, &t);
    if (r != 0) return r;
    if (!found || first >= t.entries || uint64_t(first) + count > t.entries) return QMF_AVI_ERR_RANGE;
    uint32_t at = 0;
    r = avi_seg_entry(p, t, first, &at, nullptr);
    const uint64_t end = uint64_t(t.offset) + t.length;
    for (uint32_t i = 0; i < count && r == 0; ++i) {
        uint8_t b[kAviEntryHeader];
        r = avi_blk_read(p.blk, at, kAviEntryHeader, b);
        if (r != 0) break;
        uint32_t l = avi_be32(b);
        if (l < kAviEntryHeader || at + uint64_t(l) > end) return QMF_AVI_ERR_MISSING;
        avi_seg_parse_entry(b, &entries[i]);
        at += l;
    }
    return r;
}
uint32_t qmf_AviApi_GetSegmentEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type, uint32_t first,
                                        uint32_t count, qmf_AviSegmentEntry* entries) {
    return qmf_avi_TraceError(256, avi_unreported_GetSegmentEntryList(index, entry, type, first, count,
                                                                      entries), __LINE__);
}

static uint32_t avi_unreported_InsertSegmentEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                      uint32_t position, uint32_t count, qmf_AviSegmentEntry* entries,
                                                      uint32_t* ids) {
    return avi_seg_add_entries(index, entry, type, position, false, count, entries, ids);
}
uint32_t qmf_AviApi_InsertSegmentEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                           uint32_t position, uint32_t count, qmf_AviSegmentEntry* entries,
                                           uint32_t* ids) {
    return qmf_avi_TraceError(251, avi_unreported_InsertSegmentEntryList(index, entry, type, position, count, entries,
                                                                         ids), __LINE__);
}

static uint32_t avi_unreported_AppendSegmentEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                      uint32_t count, qmf_AviSegmentEntry* entries, uint32_t* ids) {
    return avi_seg_add_entries(index, entry, type, 0, true, count, entries, ids);
}
uint32_t qmf_AviApi_AppendSegmentEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type, uint32_t count,
                                           qmf_AviSegmentEntry* entries, uint32_t* ids) {
    return qmf_avi_TraceError(250, avi_unreported_AppendSegmentEntryList(index, entry, type, count, entries,
                                                                         ids), __LINE__);
}

static uint32_t avi_unreported_DeleteSegmentEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                      uint32_t first, uint32_t count, uint32_t stamp) {
    AviSegPlace p{};
    uint32_t r = avi_seg_open(index, entry, QMF_AVI_ERR_RANGE, true, &p);
    if (r != 0) return r;
    bool found = false;
    AviSegTable t{};
    r = avi_seg_find(p, type, &found, &t);
    if (r != 0) return r;
    if (!found || first >= t.entries || uint64_t(first) + count > t.entries) return QMF_AVI_ERR_RANGE;
    uint32_t from = 0, to = 0;
    r = avi_seg_entry(p, t, first, &from, nullptr);
    if (r == 0) r = avi_seg_walk(p.blk, from, uint64_t(t.offset) + t.length, count, kAviEntryHeader, &to, nullptr);
    if (r != 0) return r;
    const uint32_t bytes = to - from;
    if (bytes != 0) r = avi_blk_delete(p.blk, from, bytes);
    t.entries -= count;
    if (r == 0) r = avi_seg_write_lengths(p, t, -int64_t(bytes));
    return r != 0 ? r : avi_blk_write32(p.blk, 4, stamp);
}
uint32_t qmf_AviApi_DeleteSegmentEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type, uint32_t first,
                                           uint32_t count, uint32_t stamp) {
    return qmf_avi_TraceError(253, avi_unreported_DeleteSegmentEntryList(index, entry, type, first, count,
                                                                         stamp), __LINE__);
}

static uint32_t avi_unreported_SetSegmentEntryFlag(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                   uint32_t entryIndex, uint32_t flag) {
    AviSegPlace p{};
    uint32_t r = avi_seg_open(index, entry, QMF_AVI_ERR_NOT_USABLE, true, &p);
    if (r != 0) return r;
    bool found = false;
    AviSegTable t{};
    r = avi_seg_find(p, type, &found, &t);
    if (r != 0) return r;
    if (!found) return QMF_AVI_ERR_NOT_USABLE;
    if (entryIndex >= t.entries) return QMF_AVI_ERR_RANGE;
    uint32_t at = 0, length = 0;
    r = avi_seg_entry(p, t, entryIndex, &at, &length);
    return r != 0 ? r : avi_seg_disable(p.blk, at + 8, flag);
}
uint32_t qmf_AviApi_SetSegmentEntryFlag(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                        uint32_t entryIndex, uint32_t flag) {
    return qmf_avi_TraceError(252, avi_unreported_SetSegmentEntryFlag(index, entry, type, entryIndex, flag), __LINE__);
}

static uint32_t avi_unreported_GetType1SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                         uint32_t entryIndex, uint32_t first, uint32_t count,
                                                         qmf_AviSegmentRecord* records) {
    return avi_seg_get_records(index, entry, type, entryIndex, first, count, records, avi_seg_type1);
}
uint32_t qmf_AviApi_GetType1SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                              uint32_t entryIndex, uint32_t first, uint32_t count,
                                              qmf_AviSegmentRecord* records) {
    return qmf_avi_TraceError(262, avi_unreported_GetType1SegmentRecordList(index, entry, type, entryIndex, first,
                                                                            count, records), __LINE__);
}

static uint32_t avi_unreported_GetType2SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                         uint32_t entryIndex, uint32_t first, uint32_t count,
                                                         qmf_AviSegmentRecord* records) {
    return avi_seg_get_records(index, entry, type, entryIndex, first, count, records, avi_seg_type2);
}
uint32_t qmf_AviApi_GetType2SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                              uint32_t entryIndex, uint32_t first, uint32_t count,
                                              qmf_AviSegmentRecord* records) {
    return qmf_avi_TraceError(263, avi_unreported_GetType2SegmentRecordList(index, entry, type, entryIndex, first,
                                                                            count, records), __LINE__);
}

static uint32_t avi_unreported_InsertType1SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                            uint32_t entryIndex, uint32_t position, uint32_t count,
                                                            const qmf_AviSegmentRecord* records, uint32_t* ids) {
    return avi_seg_add_records(index, entry, type, entryIndex, position, false, count, records, nullptr, ids,
                               avi_seg_type1);
}
uint32_t qmf_AviApi_InsertType1SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                 uint32_t entryIndex, uint32_t position, uint32_t count,
                                                 const qmf_AviSegmentRecord* records, uint32_t* ids) {
    return qmf_avi_TraceError(258, avi_unreported_InsertType1SegmentRecordList(index, entry, type, entryIndex, position,
                                                                               count, records, ids), __LINE__);
}

static uint32_t avi_unreported_AppendType1SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                            uint32_t entryIndex, uint32_t count,
                                                            const qmf_AviSegmentRecord* records, uint32_t* ids) {
    return avi_seg_add_records(index, entry, type, entryIndex, 0, true, count, records, nullptr, ids, avi_seg_type1);
}
uint32_t qmf_AviApi_AppendType1SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                 uint32_t entryIndex, uint32_t count,
                                                 const qmf_AviSegmentRecord* records, uint32_t* ids) {
    return qmf_avi_TraceError(257, avi_unreported_AppendType1SegmentRecordList(index, entry, type, entryIndex, count,
                                                                               records, ids), __LINE__);
}

static uint32_t avi_unreported_AppendType2SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                            uint32_t entryIndex, uint32_t count,
                                                            qmf_AviSegmentRecord* records, uint32_t* ids) {
    return avi_seg_add_records(index, entry, type, entryIndex, 0, true, count, records, records, ids, avi_seg_type2);
}
uint32_t qmf_AviApi_AppendType2SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                 uint32_t entryIndex, uint32_t count, qmf_AviSegmentRecord* records,
                                                 uint32_t* ids) {
    return qmf_avi_TraceError(261, avi_unreported_AppendType2SegmentRecordList(index, entry, type, entryIndex, count,
                                                                               records, ids), __LINE__);
}

static uint32_t avi_unreported_DeleteType1SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                            uint32_t entryIndex, uint32_t first, uint32_t count,
                                                            uint32_t stamp) {
    AviSegEntryPlace e{};
    uint32_t r = avi_seg_entry_place(index, entry, type, entryIndex, QMF_AVI_ERR_RANGE, false, avi_seg_type1, &e);
    if (r != 0) return r;
    if (first >= e.records || uint64_t(first) + count > e.records) return QMF_AVI_ERR_RANGE;
    uint32_t from = 0, to = 0;
    r = avi_seg_record(e, first, &from, nullptr);
    if (r == 0) r = avi_seg_walk(e.p.blk, from, uint64_t(e.offset) + e.length, count, kAviRecordSize, &to, nullptr);
    if (r != 0) return r;
    const uint32_t bytes = to - from;
    if (bytes != 0) r = avi_blk_delete(e.p.blk, from, bytes);
    if (r == 0) r = avi_seg_write_entry(e, -int64_t(bytes), e.records - count);
    return r != 0 ? r : avi_blk_write32(e.p.blk, 4, stamp);
}
uint32_t qmf_AviApi_DeleteType1SegmentRecordList(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                 uint32_t entryIndex, uint32_t first, uint32_t count,
                                                 uint32_t stamp) {
    return qmf_avi_TraceError(260, avi_unreported_DeleteType1SegmentRecordList(index, entry, type, entryIndex, first,
                                                                               count, stamp), __LINE__);
}

static uint32_t avi_unreported_SetType1SegmentRecordFlag(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                                         uint32_t entryIndex, uint32_t recordIndex, uint32_t flag) {
    AviSegEntryPlace e{};
    uint32_t r = avi_seg_entry_place(index, entry, type, entryIndex, QMF_AVI_ERR_NOT_USABLE, true, avi_seg_type1, &e);
    if (r != 0) return r;
    // A record index at or past the record count names no record of the entry.
    if (recordIndex >= e.records) return QMF_AVI_ERR_RANGE;
    uint32_t at = 0, length = 0;
    r = avi_seg_record(e, recordIndex, &at, &length);
    return r != 0 ? r : avi_seg_disable(e.p.blk, at + 8, flag);
}
uint32_t qmf_AviApi_SetType1SegmentRecordFlag(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t type,
                                              uint32_t entryIndex, uint32_t recordIndex, uint32_t flag) {
    return qmf_avi_TraceError(259, avi_unreported_SetType1SegmentRecordFlag(index, entry, type, entryIndex, recordIndex,
                                                                            flag), __LINE__);
}
