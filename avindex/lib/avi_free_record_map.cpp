// The free-record map: which records of a record file are free, learned by testing them
// one by one and kept page by page in bit sets (a set bit a taken record), for a pool of
// pages. Records 1 .. known have been learned; a learned record whose page is not in the
// list counts as taken, so a page without a free record may be dropped at any time.
#include "avindex/lib/avi_lib.h"

struct qmf_AviRecordTester {
    uint8_t kind;
    qmf_AviBlockFile* file;
};

namespace {

struct AviFreePage {
    uint32_t number;  // from 1; 0 = free
    AviFreePage* prev;
    AviFreePage* next;
    qmf_AviBitSet* bits;
};

}  // namespace

struct qmf_AviFreeRecordMap {
    uint32_t limit;
    qmf_AviRecordTester* tester;
    uint32_t pageCount;
    uint32_t pageBits;
    uint32_t known;
    AviFreePage* first;
    AviFreePage* last;
    AviFreePage* pool;
};

namespace {

// Whether the record is taken, by the tester's kind.
uint32_t avi_test_record(const qmf_AviRecordTester* t, uint32_t record, bool* taken) {
    uint8_t flags = 0;
    uint32_t field = 0, r = 0;
    switch (t->kind) {
        case 0:
            r = qmf_AviBlockFile_Read(t->file, record, 0, 1, &flags);
            *taken = (flags & 0x03) != 0;
            return r;
        case 1:
        case 2:
            r = qmf_AviBlockFile_ReadU32(t->file, record, t->kind == 1 ? 1 : 5, &field);
            if (r == 0 && field != 0) r = qmf_AviBlockFile_Read(t->file, record, 9, 1, &flags);
            *taken = field == 0 || (flags & (t->kind == 1 ? 0x02 : 0x01)) != 0;
            return r;
        default:
            return QMF_AVI_ERR_INTERNAL;
    }
}

uint32_t avi_page_of(const qmf_AviFreeRecordMap* m, uint32_t record) { return (record - 1) / m->pageBits + 1; }

// The learned records of page p while `known` records are learned.
uint32_t avi_known_in(const qmf_AviFreeRecordMap* m, uint32_t p, uint32_t known) {
    uint64_t base = uint64_t(p - 1) * m->pageBits;
    if (known <= base) return 0;
    return known - base < m->pageBits ? static_cast<uint32_t>(known - base) : m->pageBits;
}

AviFreePage* avi_listed(const qmf_AviFreeRecordMap* m, uint32_t p) {
    for (AviFreePage* page = m->first; page != nullptr && page->number <= p; page = page->next)
        if (page->number == p) return page;
    return nullptr;
}

void avi_drop(qmf_AviFreeRecordMap* m, AviFreePage* page) {
    (page->prev != nullptr ? page->prev->next : m->first) = page->next;
    (page->next != nullptr ? page->next->prev : m->last) = page->prev;
    page->prev = page->next = nullptr;
    page->number = 0;
    qmf_AviBitSet_Resize(page->bits, 0);
}

uint32_t avi_clear_count(const AviFreePage* page) {
    uint32_t clear = 0;
    qmf_AviBitSet_GetClearCount(page->bits, &clear);
    return clear;
}

// A page object for the record's page, every learned record of it taken; null when every
// object holds a page with a free record that lies before the record's.
uint32_t avi_take_page(qmf_AviFreeRecordMap* m, uint32_t record, AviFreePage** out) {
    *out = nullptr;
    AviFreePage* page = nullptr;
    for (uint32_t i = 0; i < m->pageCount && page == nullptr; ++i)
        if (m->pool[i].number == 0) page = &m->pool[i];
    for (AviFreePage* p = m->first; page == nullptr && p != nullptr; p = p->next)
        if (avi_clear_count(p) == 0) page = p;
    const uint32_t number = avi_page_of(m, record);
    if (page == nullptr && m->last != nullptr && number < m->last->number) page = m->last;
    if (page == nullptr) return 0;
    if (page->number != 0) avi_drop(m, page);
    page->number = number;
    AviFreePage* after = m->first;
    while (after != nullptr && after->number < number) after = after->next;
    page->next = after;
    page->prev = after != nullptr ? after->prev : m->last;
    (page->prev != nullptr ? page->prev->next : m->first) = page;
    (after != nullptr ? after->prev : m->last) = page;
    if (qmf_AviBitSet_Resize(page->bits, avi_known_in(m, number, m->known)) != 0) return QMF_AVI_ERR_INTERNAL;
    qmf_AviBitSet_SetAll(page->bits);
    *out = page;
    return 0;
}

// Learns one more record (the one after the known ones): its listed page's set grows by it.
uint32_t avi_learn_next(qmf_AviFreeRecordMap* m) {
    ++m->known;
    AviFreePage* page = avi_listed(m, avi_page_of(m, m->known));
    if (page == nullptr) return 0;
    uint32_t length = avi_known_in(m, page->number, m->known);
    if (qmf_AviBitSet_Resize(page->bits, length) != 0) return QMF_AVI_ERR_INTERNAL;
    return qmf_AviBitSet_SetBit(page->bits, length - 1) != 0 ? QMF_AVI_ERR_INTERNAL : 0;
}

uint32_t avi_mark(qmf_AviFreeRecordMap* m, uint32_t record, bool taken) {
    if (record == 0 || record > m->limit) return QMF_AVI_ERR_RECORD_NUMBER;
    if (record > m->known + 1) return 0;  // nothing is known that far
    uint32_t r = 0;
    if (record == m->known + 1) r = avi_learn_next(m);
    if (r != 0) return r;
    AviFreePage* page = avi_listed(m, avi_page_of(m, record));
    if (page == nullptr && !taken) {
        r = avi_take_page(m, record, &page);
        if (r != 0) return r;
    }
    if (page == nullptr) return 0;  // counts as taken
    const uint32_t bit = (record - 1) % m->pageBits;
    r = taken ? qmf_AviBitSet_SetBit(page->bits, bit) : qmf_AviBitSet_ClearBit(page->bits, bit);
    return r != 0 ? QMF_AVI_ERR_INTERNAL : 0;
}

}  // namespace

uint32_t qmf_AviRecordTester_New(qmf_AviBlockFile* recordFile, uint32_t kind, qmf_AviRecordTester** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = nullptr;
    if (kind > 2) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviRecordTester* t = static_cast<qmf_AviRecordTester*>(qmf_avi_Calloc(sizeof(qmf_AviRecordTester)));
    if (t == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    t->kind = static_cast<uint8_t>(kind);
    t->file = recordFile;
    *out = t;
    return 0;
}

uint32_t qmf_AviRecordTester_Delete(qmf_AviRecordTester* tester) {
    qmf_avi_Free(tester);
    return 0;
}

uint32_t qmf_AviFreeRecordMap_New(qmf_AviRecordTester* tester, uint32_t bytes, uint32_t maxPages,
                                  qmf_AviFreeRecordMap** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = nullptr;
    if (tester == nullptr || bytes == 0 || maxPages == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    const uint64_t bits = uint64_t(bytes) * 8;
    if (bits > 0xFFFFFFFFu) return QMF_AVI_ERR_NO_MEMORY;
    qmf_AviFreeRecordMap* m = static_cast<qmf_AviFreeRecordMap*>(qmf_avi_Calloc(sizeof(qmf_AviFreeRecordMap)));
    if (m == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    m->tester = tester;
    m->pageCount = bits < maxPages ? static_cast<uint32_t>(bits) : maxPages;
    m->pageBits = static_cast<uint32_t>(bits / m->pageCount);
    uint32_t r = 0;
    if (uint64_t(m->pageCount) * sizeof(AviFreePage) > 0xFFFFFFFFu) r = QMF_AVI_ERR_NO_MEMORY;
    if (r == 0) m->pool = static_cast<AviFreePage*>(qmf_avi_Calloc(static_cast<uint32_t>(m->pageCount * sizeof(AviFreePage))));
    if (r == 0 && m->pool == nullptr) r = QMF_AVI_ERR_NO_MEMORY;
    for (uint32_t i = 0; r == 0 && i < m->pageCount; ++i) r = qmf_AviBitSet_New(m->pageBits, &m->pool[i].bits);
    if (r != 0) {
        if (m->pool == nullptr) m->pageCount = 0;
        qmf_AviFreeRecordMap_Delete(m);
        return r;
    }
    *out = m;
    return 0;
}

uint32_t qmf_AviFreeRecordMap_Delete(qmf_AviFreeRecordMap* map) {
    if (map == nullptr) return 0;
    for (uint32_t i = 0; map->pool != nullptr && i < map->pageCount; ++i)
        if (map->pool[i].bits != nullptr) qmf_AviBitSet_Delete(map->pool[i].bits);
    qmf_avi_Free(map->pool);
    qmf_avi_Free(map);
    return 0;
}

uint32_t qmf_AviFreeRecordMap_SetLimit(qmf_AviFreeRecordMap* map, uint32_t limit) {
    if (map == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    map->limit = limit;
    if (limit >= map->known) return 0;
    map->known = limit;
    const uint32_t p = limit == 0 ? 0 : avi_page_of(map, limit);
    while (map->last != nullptr && map->last->number > p) avi_drop(map, map->last);
    if (map->last != nullptr && map->last->number == p &&
        qmf_AviBitSet_Resize(map->last->bits, avi_known_in(map, p, limit)) != 0)
        return QMF_AVI_ERR_INTERNAL;
    return 0;
}

uint32_t qmf_AviFreeRecordMap_MarkTaken(qmf_AviFreeRecordMap* map, uint32_t record) {
    return map == nullptr ? QMF_AVI_ERR_NULL_OBJECT : avi_mark(map, record, true);
}

uint32_t qmf_AviFreeRecordMap_MarkFree(qmf_AviFreeRecordMap* map, uint32_t record) {
    return map == nullptr ? QMF_AVI_ERR_NULL_OBJECT : avi_mark(map, record, false);
}

uint32_t qmf_AviFreeRecordMap_MarkRangeTaken(qmf_AviFreeRecordMap* map, uint32_t record, uint32_t count) {
    if (map == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (record == 0 || record > map->limit) return QMF_AVI_ERR_RECORD_NUMBER;
    const uint64_t end = uint64_t(record) + count - 1;
    if (count == 0) return 0;
    if (end > map->limit) return QMF_AVI_ERR_RANGE;
    // The learned records grow only by a range that follows them: records of a gap would
    // otherwise count as learned and free without having been tested.
    const uint32_t known = record <= uint64_t(map->known) + 1 && end > map->known ? static_cast<uint32_t>(end)
                                                                                  : map->known;
    const uint32_t last = static_cast<uint32_t>(end < known ? end : known);
    for (uint32_t p = avi_page_of(map, record); record <= last && p <= avi_page_of(map, last); ++p) {
        AviFreePage* page = avi_listed(map, p);
        if (page == nullptr) continue;
        const uint64_t base = uint64_t(p - 1) * map->pageBits;
        const uint32_t lo = record > base ? static_cast<uint32_t>(record - base - 1) : 0;
        const uint32_t hi = last - base < map->pageBits ? static_cast<uint32_t>(last - base - 1) : map->pageBits - 1;
        if (lo == 0 && hi == map->pageBits - 1) {
            avi_drop(map, page);  // every record of the page is taken
            continue;
        }
        if (qmf_AviBitSet_Resize(page->bits, avi_known_in(map, p, known)) != 0 ||
            qmf_AviBitSet_SetRange(page->bits, lo, hi - lo + 1) != 0)
            return QMF_AVI_ERR_INTERNAL;
    }
    map->known = known;
    return 0;
}

uint32_t qmf_AviFreeRecordMap_FindFree(qmf_AviFreeRecordMap* map, uint32_t start, uint32_t* record) {
    if (record != nullptr) *record = 0;
    if (map == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (record == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (start == 0 || start > map->limit) return QMF_AVI_ERR_RECORD_NUMBER;
    if (start <= map->known) {
        const uint32_t p = avi_page_of(map, start);
        for (AviFreePage* page = map->first; page != nullptr; page = page->next) {
            if (page->number < p) continue;
            uint32_t size = 0, found = 0, bit = 0;
            qmf_AviBitSet_GetSize(page->bits, &size);
            const uint32_t from = page->number == p ? (start - 1) % map->pageBits : 0;
            if (from < size && qmf_AviBitSet_FindNextClear(page->bits, from, &found, &bit) == 0 && found) {
                *record = (page->number - 1) * map->pageBits + bit + 1;
                return 0;
            }
        }
        start = map->known + 1;
    }
    if (start > map->limit) return 0;
    const bool learning = start == map->known + 1;
    uint32_t free = 0;
    for (uint32_t n = start; n <= map->limit && free == 0; ++n) {
        bool taken = true;
        uint32_t r = avi_test_record(map->tester, n, &taken);
        if (r != 0) return r;
        if (!taken) free = n;
        if (n == 0xFFFFFFFFu) break;
    }
    if (learning) {
        uint32_t r = 0;
        if (free == 0)
            r = qmf_AviFreeRecordMap_MarkRangeTaken(map, start, map->limit - start + 1);
        else if (free > start)
            r = qmf_AviFreeRecordMap_MarkRangeTaken(map, start, free - start);
        if (r == 0 && free != 0) r = qmf_AviFreeRecordMap_MarkFree(map, free);
        if (r != 0) return r;
    }
    *record = free;
    return 0;
}
