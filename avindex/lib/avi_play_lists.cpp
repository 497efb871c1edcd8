// Play-list repair over the index object: a play list is a play-list folder (kind 4) under
// the folder of code 144; its body is its first extension entry, whose block 205h carries
// the header (stamped with the play list's modification time while current), the info
// record (section 1, the 64-bit total in its second and third words) and the block lists
// as segment tables: items are the tables' entries, sub-items their records.
#include <initializer_list>

#include "avindex/lib/avi_bytes.h"
#include "avindex/lib/avi_lib.h"

namespace {

constexpr uint8_t kAviPlPlayListKind = 4;
constexpr uint8_t kAviPlStillKind = 18;  // still contents (the AVCHD clips)
constexpr uint8_t kAviPlFolderCode = 144;
constexpr uint16_t kAviPlFirstForm = 1;  // block lists of items with first-form sub-items
// An Alt value is the same form with bit 15 set: 0x8001 is 1 | 0x8000. Where a caller accepts
// both, avi_pl_block takes them in order of preference: removal tries 1 before 0x8001, while the
// second-form readers try 0x8002 before 2.
constexpr uint16_t kAviPlFirstFormAlt = 0x8001;
constexpr uint16_t kAviPlSecondForm = 2;
constexpr uint16_t kAviPlSecondFormAlt = 0x8002;
constexpr uint8_t kAviPlEntryReference = 0;  // the sub-item form that names an entry
// This is also the length of the stack arrays that receive the entries, records and marks, so no
// single read into them may ask for more.
constexpr uint32_t kAviPlChunk = 20;         // items and sub-items read at a time

// The body of a play list, 0 when it has none.
uint32_t avi_pl_body(qmf_AviIndex* index, qmf_AviEntryId playList, qmf_AviEntryId* body) {
    uint32_t n = 0;
    *body = 0;
    // The count is asked first, so an empty extension list ends as result 0 with body 0. Callers
    // therefore have to look at both the result and the body to tell "no body" from a failed read.
    uint32_t r = qmf_AviApi_GetExtensionEntryCount(index, playList, &n);
    if (r == 0 && n != 0) r = qmf_AviApi_GetExtensionEntryList(index, playList, 0, 1, body);
    return r;
}

// Whether the parent is the folder of code 144; an entry that has no folder code is not.
uint32_t avi_pl_under_play_list_folder(qmf_AviIndex* index, qmf_AviEntryId playList, bool* under) {
    qmf_AviEntryId parent = 0;
    uint8_t code = 0;
    *under = false;
    uint32_t r = qmf_AviApi_GetParentEntry(index, playList, &parent);
    // A play list without a parent is not an error here: the result stays 0 and under stays false,
    // which avi_pl_check then turns into its own parent error.
    if (r != 0 || parent == 0) return r;
    r = qmf_AviApi_GetFolderCode(index, parent, &code);
    // A parent of a type that carries no folder code is an ordinary "no". Any other failure is
    // passed on with under still false.
    if (r == QMF_AVI_ERR_ENTRY_TYPE) return 0;
    *under = r == 0 && code == kAviPlFolderCode;
    return r;
}

// The check the play-list operations share: a play list (16389) under the folder of code
// 144 (16388) with a body (13).
uint32_t avi_pl_check(qmf_AviIndex* index, qmf_AviEntryId playList, qmf_AviEntryId* body) {
    // The order of the tests fixes which error a caller sees: an entry that is not a play list
    // gives the type error even if its parent is wrong too, and the missing body comes last.
    uint8_t kind = 0;
    uint32_t r = qmf_AviApi_GetEntryKind(index, playList, &kind);
    if (r != 0) return r;
    if (kind != kAviPlPlayListKind) return QMF_AVI_ERR_ENTRY_TYPE;
    bool under = false;
    r = avi_pl_under_play_list_folder(index, playList, &under);
    if (r != 0) return r;
    if (!under) return QMF_AVI_ERR_PARENT_KIND;
    // The earlier returns leave *body as the caller set it, so callers start it at 0.
    // qmf_AviApi_ClearPlayList and qmf_AviApi_GetPlayListState depend on this: they take
    // QMF_AVI_ERR_NOT_USABLE together with body 0 to mean a play list without a body and carry on.
    r = avi_pl_body(index, playList, body);
    return r != 0 ? r : *body == 0 ? QMF_AVI_ERR_NOT_USABLE : 0;
}

// The first of two block lists that the body has; found 0 when it has neither.
uint32_t avi_pl_block(qmf_AviIndex* index, qmf_AviEntryId body, uint16_t first, uint16_t second, uint16_t* type,
                      qmf_AviSegmentTable* table, uint32_t* found) {
    *found = 0;
    // The second list is looked up only if the first is absent, so when a body has both, the one
    // passed first wins and the other is not read.
    for (uint16_t t : {first, second}) {
        uint32_t r = qmf_AviApi_FindSegmentTable(index, body, t, found, table);
        // A failed lookup stops the search as well; type is then set, but the caller must go by
        // the result.
        if (r != 0 || *found != 0) {
            *type = t;
            return r;
        }
    }
    return 0;
}

// Removes the first-form sub-items naming entry from one item, and the item when none is
// left; removed counts them, total gains the item's two values when it goes.
uint32_t avi_pl_strip_item(qmf_AviIndex* index, qmf_AviEntryId body, uint16_t type, uint32_t item,
                           const qmf_AviSegmentEntry& e, qmf_AviEntryId entry, uint32_t stamp, uint32_t* removed,
                           uint32_t total[2]) {
    qmf_AviSegmentRecord records[kAviPlChunk];
    uint32_t gone = 0;
    // Records are read and deleted from the end towards the start, so a deletion shifts only
    // records already visited and the lower indexes stay valid. With 45 records the reads cover 25
    // to 44, then 5 to 24, then 0 to 4.
    for (uint32_t end = e.recordCount; end > 0;) {
        const uint32_t n = end < kAviPlChunk ? end : kAviPlChunk;
        const uint32_t start = end - n;
        uint32_t r = qmf_AviApi_GetType1SegmentRecordList(index, body, type, item, start, n, records);
        if (r != 0) return r;
        for (uint32_t k = n; k-- > 0;) {
            // Both tests are needed: b is compared with an entry id only for the sub-item form
            // that names an entry. In another form an equal number in b does not count as a match.
            if (records[k].a != kAviPlEntryReference || records[k].b != entry) continue;
            r = qmf_AviApi_DeleteType1SegmentRecordList(index, body, type, item, start + k, 1, stamp);
            if (r != 0) return r;
            ++gone;
        }
        end = start;
    }
    *removed += gone;
    // e was read before the deletions, so its recordCount is still the original count. An item
    // that had no sub-items from the start has gone 0 and is kept; an item that lost only some of
    // them is kept too and adds nothing to total.
    if (gone == 0 || gone != e.recordCount) return 0;
    uint32_t r = qmf_AviApi_DeleteSegmentEntryList(index, body, type, item, 1, stamp);
    if (r != 0) return r;
    uint32_t high = 0, low = 0;
    int32_t sign = 0;
    // p is the first 64-bit value, high word first, and q the second, taken as signed. With p 100
    // and q -30 the item contributes 70.
    qmf_avi_AddSigned64(e.p[0], e.p[1], static_cast<int32_t>(e.q[0]), e.q[1], &high, &low);
    qmf_avi_CompareSigned64(static_cast<int32_t>(high), low, 0, 0, &sign);
    // Only a positive sum counts towards the amount later taken off the play list's total. With p
    // 100 and q -120 the sum is -20, and total stays as it was.
    if (sign > 0) qmf_avi_Add64(total[0], total[1], high, low, &total[0], &total[1]);
    return 0;
}

uint32_t avi_pl_remove_from(qmf_AviIndex* index, qmf_AviEntryId playList, qmf_AviEntryId entry, uint32_t stamp) {
    // Only a current body: under the folder of code 144, with a header stamped with the
    // play list's modification time.
    bool under = false;
    uint32_t r = avi_pl_under_play_list_folder(index, playList, &under);
    qmf_AviEntryId body = 0;
    if (r == 0 && under) r = avi_pl_body(index, playList, &body);
    // A play list outside the folder of code 144, or one without a body, is passed over with
    // result 0, so the caller's loop goes on to the next play list.
    if (r != 0 || body == 0) return r;
    uint32_t found = 0, modified = 0;
    qmf_AviExt205Header header{};
    r = qmf_AviApi_GetExtData205Header(index, body, &found, &header);
    if (r == 0 && found != 0) r = qmf_AviApi_GetFolderModificationTime(index, playList, &modified);
    // A missing or outdated header also ends in result 0 with nothing changed. The test has to
    // come before the edits, since those carry the new stamp.
    if (r != 0 || found == 0 || header.stamp != modified) return r;

    uint16_t type = 0;
    qmf_AviSegmentTable table{};
    r = avi_pl_block(index, body, kAviPlFirstForm, kAviPlFirstFormAlt, &type, &table, &found);
    uint32_t removed = 0, total[2] = {0, 0};
    qmf_AviSegmentEntry items[kAviPlChunk];
    // Items are walked from the last to the first for the same reason as their records:
    // avi_pl_strip_item may delete the item at start + k, which moves only the items above it. The
    // copies in items[] for lower k therefore still match their indexes.
    for (uint32_t end = found != 0 ? table.entryCount : 0; r == 0 && end > 0;) {
        const uint32_t n = end < kAviPlChunk ? end : kAviPlChunk;
        const uint32_t start = end - n;
        r = qmf_AviApi_GetSegmentEntryList(index, body, type, start, n, items);
        for (uint32_t k = n; r == 0 && k-- > 0;)
            r = avi_pl_strip_item(index, body, type, start + k, items[k], entry, stamp, &removed, total);
        end = start;
    }
    if (r != 0) return r;
    // The info record is rewritten only if some sub-item went. If the items all survived, total is
    // 0 and the subtraction leaves the 64-bit value unchanged.
    if (removed != 0) {
        qmf_AviExt205Section1Info info{};
        r = qmf_AviApi_GetExtData205Section1(index, body, &found, &info);
        if (r == 0 && found != 0) {
            // Fields d and e are the high and low words of the play list's total. With a total of
            // 500 and one removed item worth 70, 430 is stored.
            qmf_avi_Sub64(info.fields.d, info.fields.e, total[0], total[1], &info.fields.d, &info.fields.e);
            r = qmf_AviApi_SetExtData205Section1(index, body, &info.fields);
        }
        if (r != 0) return r;
    }
    // The stamp is passed on even when no sub-item named the entry, so each body that got past the
    // header test receives it.
    return qmf_AviApi_SetExtData205Value(index, body, stamp);
}

}  // namespace

uint32_t qmf_AviApi_RemoveFromPlayLists(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t n = 0;
    // The count is taken once and the play lists are then fetched one by one by position, so this
    // relies on the entry's list of play lists keeping its order while the bodies are edited. The
    // first failure stops the loop, and play lists already handled keep their changes.
    uint32_t r = qmf_AviApi_GetPlayListFolderEntryCount(index, entry, &n);
    for (uint32_t i = 0; r == 0 && i < n; ++i) {
        qmf_AviEntryId playList = 0;
        r = qmf_AviApi_GetPlayListFolderEntryList(index, entry, i, 1, &playList);
        if (r == 0) r = avi_pl_remove_from(index, playList, entry, stamp);
    }
    return r;
}

uint32_t qmf_AviApi_RemoveFromPlayListsChecked(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : qmf_AviApi_RemoveFromPlayLists(index, entry, stamp);
}

uint32_t qmf_AviApi_CountPlayListSubItems(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t* total) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (total == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *total = 0;
    qmf_AviEntryId body = 0;
    uint32_t r = avi_pl_check(index, playList, &body);
    uint16_t type = 0;
    uint32_t found = 0, sum = 0;
    qmf_AviSegmentTable table{};
    // The result is the sum of the recordCount fields of the items; the sub-items themselves are
    // not read. A body without a second-form list gives 0 with result 0.
    if (r == 0) r = avi_pl_block(index, body, kAviPlSecondFormAlt, kAviPlSecondForm, &type, &table, &found);
    qmf_AviSegmentEntry items[kAviPlChunk];
    for (uint32_t at = 0; r == 0 && found != 0 && at < table.entryCount;) {
        const uint32_t n = table.entryCount - at < kAviPlChunk ? table.entryCount - at : kAviPlChunk;
        r = qmf_AviApi_GetSegmentEntryList(index, body, type, at, n, items);
        for (uint32_t k = 0; r == 0 && k < n; ++k) sum += items[k].recordCount;
        at += n;
    }
    // The sum is handed over only when each chunk could be read, so after a failure the caller
    // finds the 0 set at the start and not a partial count.
    if (r == 0) *total = sum;
    return r;
}

// ---- play-list items --------------------------------------------------------------------

uint32_t qmf_AviApi_ClearPlayListItems(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t time,
                                       uint32_t reserveType18, uint32_t reserveOthers) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t n = 0;
    uint32_t r = qmf_AviApi_GetPlayListItemEntryCount(index, playList, &n);
    // Position 0 is taken on each pass because the list closes up after the deletion; n serves
    // only to count the passes. An entry listed twice is met twice and shrunk twice.
    for (; r == 0 && n > 0; --n) {
        qmf_AviEntryId item = 0;
        uint8_t kind = 0;
        r = qmf_AviApi_GetPlayListItemEntryList(index, playList, 0, 1, &item);
        // The id has to be read before the deletion, as position 0 names a different item
        // afterwards. The entry's kind is looked up by id, so that can wait until the item has
        // left the list.
        if (r == 0) r = qmf_AviApi_DeletePlayListItemEntryAt(index, playList, time, 0);
        if (r == 0) r = qmf_AviApi_GetEntryKind(index, item, &kind);
        // The entry's kind picks which of the two reserves is passed to the shrink call. A reserve
        // of 0 means that entries of that group are not shrunk at all.
        const uint32_t reserve = kind == kAviPlStillKind ? reserveType18 : reserveOthers;
        if (r == 0 && reserve != 0) r = qmf_AviApi_ShrinkEntry(index, item, reserve);
    }
    return r;
}

uint32_t qmf_AviApi_ClearPlayList(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t time, uint32_t reserveType18,
                                  uint32_t reserveOthers) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    qmf_AviEntryId body = 0;
    uint32_t r = avi_pl_check(index, playList, &body);
    if (r == QMF_AVI_ERR_NOT_USABLE && body == 0) r = 0;  // a play list without a body is cleared too
    if (r == 0) r = qmf_AviApi_ClearPlayListItems(index, playList, time, reserveType18, reserveOthers);
    // The items go first and the block last, so a failure while clearing the items leaves the
    // body's block in place.
    if (r == 0 && body != 0) r = qmf_AviApi_DeleteExtData205(index, body);
    return r;
}

// ---- a content's reference record --------------------------------------------------------

namespace {

// The content's first member and its reference record when that is current.
struct AviPlRef {
    // Stays 0 when the content has no extension entry; qmf_AviApi_AddContentRefTime then creates
    // one.
    qmf_AviEntryId member = 0;
    // The content's modification time, against which the record's stamp is compared and which a
    // new record is given.
    uint32_t modified = 0;
    uint32_t current = 0;
    qmf_AviExt203Header header{};
};

uint32_t avi_pl_ref(qmf_AviIndex* index, qmf_AviEntryId content, AviPlRef* ref) {
    uint32_t r = qmf_AviApi_GetContentModificationTime(index, content, &ref->modified);
    if (r == 0) r = avi_pl_body(index, content, &ref->member);
    uint32_t found = 0;
    if (r == 0 && ref->member != 0) r = qmf_AviApi_GetExtData203Header(index, ref->member, &found, &ref->header);
    // A record counts as current only if its stamp equals the content's modification time exactly.
    // Any change to that time makes the record outdated, and the callers then treat it like a
    // missing one. The header may be filled although current is 0, so current has to be tested
    // before header is used.
    ref->current = r == 0 && found != 0 && ref->header.stamp == ref->modified ? 1 : 0;
    return r;
}

}  // namespace

uint32_t qmf_AviApi_IsContentRefCurrent(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* flag) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (flag == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    AviPlRef ref;
    uint32_t r = avi_pl_ref(index, content, &ref);
    // flag is written only on success; after an error it holds whatever the caller put there.
    if (r == 0) *flag = ref.current;
    return r;
}

uint32_t qmf_AviApi_CheckContentRef(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t limit, uint32_t value,
                                    uint32_t* ok, uint32_t* used) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (ok == nullptr || used == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    AviPlRef ref;
    uint32_t r = avi_pl_ref(index, content, &ref);
    if (r != 0) return r;
    // An outdated record does not stand in the way: ok is 1 and used 0, which matches
    // qmf_AviApi_AddContentRefTime, where such a content gets a new record.
    if (ref.current == 0) {
        *ok = 1;  // no member, no record, or one of an older modification
        *used = 0;
    } else if (ref.header.version != kQmfAviRefRecordKind) {
        *ok = 0;
        *used = 0;
    } else {
        // The count must lie below the limit, which leaves room for one more entry: with limit 10
        // a record of 9 entries fits and one of 10 does not. used is 1 in both cases, because a
        // current record of the right kind was consulted.
        const bool fits = ref.header.valueB == value && ref.header.recordCount < limit;
        *ok = fits ? 1 : 0;
        *used = 1;
    }
    return 0;
}

uint32_t qmf_AviApi_AddContentRefTime(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t memberTime,
                                      uint32_t value, const qmf_AviContentTimeRecord* time) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (time == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    AviPlRef ref;
    uint32_t r = avi_pl_ref(index, content, &ref);
    // The member must exist before a record can be written into it. One created here has no record
    // yet, so current is still 0 and the branch for a new record follows.
    if (r == 0 && ref.member == 0)
        r = qmf_AviApi_CreateExtensionEntry(index, content, memberTime, kQmfAviNoUserCode, 8, &ref.member);
    if (r != 0) return r;
    if (ref.current == 0) {
        // A new record starts with a base of zero, so the first position can be stored as given,
        // without the addition made for later ones.
        const uint8_t base[5] = {};
        r = qmf_AviApi_CreateExtData203(index, ref.member, kQmfAviRefRecordKind, ref.modified, value, base);
        qmf_AviExt203Record first{};
        for (int i = 0; i < 5; ++i) first.r1[i] = time->position[i];
        first.r2 = time->extra;
        return r != 0 ? r : qmf_AviApi_AppendExtData203Records(index, ref.member, 1, &first);
    }
    // A current record of another kind or with another value is refused and not replaced, in line
    // with the cases where qmf_AviApi_CheckContentRef sets ok to 0 whatever the limit.
    if (ref.header.version != kQmfAviRefRecordKind || ref.header.valueB != value) return QMF_AVI_ERR_NOT_USABLE;
    // The new position is the base plus the time's, saturating; it goes before the first
    // entry that lies behind it.
    uint32_t bh = 0, bl = 0, th = 0, tl = 0, ph = 0, pl = 0;
    qmf_avi_Read40(ref.header.valueC, &bh, &bl);
    qmf_avi_Read40(time->position, &th, &tl);
    qmf_avi_Add64(bh, bl, th, tl, &ph, &pl);
    qmf_AviExt203Record entries[10];
    // The record count doubles as "no later entry found yet": it keeps the outer loop running, and
    // if it is still there at the end the new entry is appended.
    uint32_t at = ref.header.recordCount;
    for (uint32_t start = 0; r == 0 && start < ref.header.recordCount && at == ref.header.recordCount;) {
        const uint32_t n = ref.header.recordCount - start < 10 ? ref.header.recordCount - start : 10;
        r = qmf_AviApi_GetExtData203Records(index, ref.member, start, n, entries);
        for (uint32_t k = 0; r == 0 && k < n; ++k) {
            uint32_t eh = 0, el = 0;
            qmf_avi_Read40(entries[k].r1, &eh, &el);
            // The comparison is strict, so an entry at the same position stays in front of the new
            // one. With stored positions 10, 20, 20 and 30, a new 20 goes to index 3. The search
            // relies on the entries being in ascending order, and inserting here keeps them so.
            if (eh > ph || (eh == ph && el > pl)) {
                at = start + k;
                break;
            }
        }
        start += n;
    }
    if (r != 0) return r;
    qmf_AviExt203Record added{};
    qmf_avi_Write40(ph, pl, added.r1);
    added.r2 = time->extra;
    return qmf_AviApi_InsertExtData203Records(index, ref.member, at, 1, &added);
}

// ---- inserting behind an entry everywhere ----------------------------------------------------

namespace {

constexpr uint32_t kAviPlListChunk = 32;

// Walks one container's list: every place of entry not already followed by other gets
// other right behind it.
uint32_t avi_pl_insert_in(qmf_AviIndex* index, qmf_AviEntryId container, qmf_AviEntryId entry,
                          qmf_AviEntryId other, qmf_AviEntryCountFunction listCount,
                          qmf_AviEntryListFunction listRead, qmf_AviEntryInsertFunction insert, uint32_t time) {
    uint32_t m = 0;
    uint32_t r = listCount(index, container, &m);
    qmf_AviEntryId chunk[kAviPlListChunk];
    uint32_t chunkStart = 0, chunkSize = 0;  // the ids of [chunkStart, chunkStart + chunkSize)
    // Returns the id at position i, reading a new chunk when i lies outside the cached one. The
    // chunk starts at i itself, so a forward walk reads the list about once per 32 entries. The
    // caller keeps i below m; otherwise m - i would wrap.
    auto at = [&](uint32_t i, qmf_AviEntryId* id) -> uint32_t {
        if (i < chunkStart || i >= chunkStart + chunkSize) {
            chunkStart = i;
            chunkSize = m - i < kAviPlListChunk ? m - i : kAviPlListChunk;
            uint32_t rc = listRead(index, container, i, chunkSize, chunk);
            if (rc != 0) return rc;
        }
        *id = chunk[i - chunkStart];
        return 0;
    };
    for (uint32_t i = 0; r == 0 && i < m; ++i) {
        qmf_AviEntryId id = 0, next = 0;
        r = at(i, &id);
        if (r != 0 || id != entry) continue;
        if (i + 1 < m) r = at(i + 1, &next);
        // An entry that already has other behind it is left alone, so running the operation again
        // inserts nothing more there. At the end of the list there is no next id, and other is
        // added as the last one.
        if (r != 0 || (i + 1 < m && next == other)) continue;
        r = insert(index, container, time, i + 1, other);
        // The list is one longer and i moves on by two in all, counting the loop's own step. In a
        // list A, B with entry A, other goes to position 1 and the walk resumes at 2 with B. Since
        // the inserted id is stepped over, the loop also ends when other equals entry.
        ++m;
        ++i;             // past the inserted one
        // An empty cache forces a new read at the next position; the old chunk would give ids that
        // are off by one.
        chunkSize = 0;   // the list moved
    }
    return r;
}

// Takes entry out of the items of every play list in the folders of code 144 under the
// root's first play-list folder, from each list's end, shrinking entry to 1 block after
// each removal.
uint32_t avi_pl_leave_play_list_items(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time) {
    qmf_AviEntryId root = 0, base = 0;
    uint32_t n = 0, folders = 0;
    uint32_t r = qmf_AviApi_GetRootEntry(index, &root);
    if (r == 0 && root != 0) r = qmf_AviApi_GetChildPlayListFolderCount(index, root, &n);
    if (r != 0) return r;
    // No root or no play-list folder under it is an error here, not an empty result, because there
    // is nowhere to look for the play lists.
    if (root == 0 || n == 0) return QMF_AVI_ERR_MISSING;
    r = qmf_AviApi_GetChildPlayListFolderList(index, root, 0, 1, &base);
    if (r == 0) r = qmf_AviApi_GetChildPlayListFolderCount(index, base, &folders);
    for (uint32_t f = 0; r == 0 && f < folders; ++f) {
        qmf_AviEntryId lists = 0;
        uint8_t code = 0;
        r = qmf_AviApi_GetChildPlayListFolderList(index, base, f, 1, &lists);
        if (r == 0) r = qmf_AviApi_GetFolderCode(index, lists, &code);
        // Folders with another code are passed over. A failure also goes through this continue and
        // is then caught by the loop condition, so it ends the walk.
        if (r != 0 || code != kAviPlFolderCode) continue;
        r = qmf_AviApi_GetChildPlayListFolderCount(index, lists, &n);
        for (uint32_t i = 0; r == 0 && i < n; ++i) {
            qmf_AviEntryId pl = 0;
            uint32_t m = 0;
            r = qmf_AviApi_GetChildPlayListFolderList(index, lists, i, 1, &pl);
            if (r == 0) r = qmf_AviApi_GetPlayListItemEntryCount(index, pl, &m);
            qmf_AviEntryId chunk[kAviPlListChunk];
            for (uint32_t end = m; r == 0 && end > 0;) {
                const uint32_t c = end < kAviPlListChunk ? end : kAviPlListChunk;
                const uint32_t start = end - c;
                r = qmf_AviApi_GetPlayListItemEntryList(index, pl, start, c, chunk);
                // Working backwards keeps start + k valid after a deletion, and an entry listed
                // several times in one play list is taken out at each place.
                for (uint32_t k = c; r == 0 && k-- > 0;) {
                    if (chunk[k] != entry) continue;
                    r = qmf_AviApi_DeletePlayListItemEntryAt(index, pl, time, start + k);
                    if (r == 0) r = qmf_AviApi_ShrinkEntry(index, entry, 1);
                }
                end = start;
            }
        }
    }
    return r;
}

}  // namespace

uint32_t qmf_AviApi_InsertAfterEverywhere(qmf_AviIndex* index, qmf_AviEntryId entry, qmf_AviEntryId other,
                                          qmf_AviEntryCountFunction containerCount,
                                          qmf_AviEntryListFunction containerList, qmf_AviEntryCountFunction listCount,
                                          qmf_AviEntryListFunction listRead, qmf_AviEntryInsertFunction insert,
                                          uint32_t time, uint32_t deep) {
    // Containers come from the first pair of callbacks and each one's list from the second pair,
    // so the same walk serves different kinds of lists. With deep 0 each container gets the
    // insertion; otherwise play lists under the folder of code 144 are left out of it and lose
    // entry from their items instead.
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (containerCount == nullptr || containerList == nullptr || listCount == nullptr || listRead == nullptr ||
        insert == nullptr)
        return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t n = 0;
    uint32_t r = containerCount(index, entry, &n);
    bool skipped = false;
    qmf_AviEntryId chunk[kAviPlListChunk];
    for (uint32_t start = 0; r == 0 && start < n; start += kAviPlListChunk) {
        const uint32_t c = n - start < kAviPlListChunk ? n - start : kAviPlListChunk;
        r = containerList(index, entry, start, c, chunk);
        for (uint32_t k = 0; r == 0 && k < c; ++k) {
            if (deep != 0) {
                uint8_t kind = 0;
                bool under = false;
                r = qmf_AviApi_GetEntryKind(index, chunk[k], &kind);
                if (r == 0 && kind == kAviPlPlayListKind) r = avi_pl_under_play_list_folder(index, chunk[k], &under);
                if (r != 0) break;
                if (under) {
                    // Only noted here. Removing entry from a play list at this point could change
                    // the very container list that is being read by position.
                    skipped = true;
                    continue;
                }
            }
            r = avi_pl_insert_in(index, chunk[k], entry, other, listCount, listRead, insert, time);
        }
    }
    // The removal runs once, however many play lists were skipped, and goes through the folders
    // itself instead of using the skipped ids.
    if (r == 0 && skipped) r = avi_pl_leave_play_list_items(index, entry, time);
    return r;
}

// ---- a play list's state ---------------------------------------------------------------

uint32_t qmf_AviApi_GetPlayListState(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t* hasItems,
                                     uint32_t* hasHeader, uint32_t* headerCurrent,
                                     qmf_AviPlayListStateRecord* record) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (hasItems == nullptr || hasHeader == nullptr || headerCurrent == nullptr || record == nullptr)
        return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviEntryId body = 0;
    uint32_t r = avi_pl_check(index, playList, &body);
    // Here a missing body is a valid state: the item count is still reported and hasHeader becomes
    // 0.
    if (r == QMF_AVI_ERR_NOT_USABLE && body == 0) r = 0;  // no body: no header
    uint32_t items = 0, found = 0, modified = 0;
    if (r == 0) r = qmf_AviApi_GetPlayListItemEntryCount(index, playList, &items);
    if (r != 0) return r;
    *hasItems = items != 0 ? 1 : 0;
    *hasHeader = 0;
    qmf_AviExt205Header header{};
    if (body != 0) r = qmf_AviApi_GetExtData205Header(index, body, &found, &header);
    // headerCurrent and record are filled only if both the header and section 1 are found. A
    // caller therefore starts them with its own values and does not read them when hasHeader is 0.
    if (r != 0 || found == 0) return r;
    *hasHeader = 1;
    qmf_AviExt205Section1Info info{};
    r = qmf_AviApi_GetExtData205Section1(index, body, &found, &info);
    if (r == 0 && found != 0) r = qmf_AviApi_GetFolderModificationTime(index, playList, &modified);
    if (r != 0 || found == 0) return r;
    *record = qmf_AviPlayListStateRecord{};
    record->value = header.valueB;
    record->valueC = header.valueC;
    record->valueD = header.valueD;
    record->valueE = header.valueE;
    record->valueF = header.valueF;
    for (int i = 0; i < 16; ++i) record->valueG[i] = header.valueG[i];
    record->info = info.fields;
    *headerCurrent = header.stamp == modified ? 1 : 0;
    return 0;
}

// ---- sub-items of the second form --------------------------------------------------------

namespace {

constexpr uint8_t kAviPlSecondFormByte = 2;  // the form of the sub-items the repairer appends
constexpr uint8_t kAviPlSecondFormMark = 5;  // and the value it tells them by
constexpr uint16_t kAviPlSubItemTail = 256;  // the last 16-bit field of a new sub-item

}  // namespace

uint32_t qmf_AviApi_GetPlayListSubItem(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t n,
                                       qmf_AviPlayListPair* pair) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (pair == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviEntryId body = 0;
    uint32_t r = avi_pl_check(index, playList, &body);
    uint16_t type = 0;
    uint32_t found = 0;
    qmf_AviSegmentTable table{};
    if (r == 0) r = avi_pl_block(index, body, kAviPlSecondFormAlt, kAviPlSecondForm, &type, &table, &found);
    if (r != 0) return r;
    *pair = qmf_AviPlayListPair{};
    qmf_AviSegmentEntry items[kAviPlChunk];
    uint32_t skipped = 0;  // the sub-items of the items before the chunk's
    for (uint32_t at = 0; found != 0 && at < table.entryCount;) {
        const uint32_t c = table.entryCount - at < kAviPlChunk ? table.entryCount - at : kAviPlChunk;
        r = qmf_AviApi_GetSegmentEntryList(index, body, type, at, c, items);
        if (r != 0) return r;
        for (uint32_t k = 0; k < c; ++k) {
            // A disabled item ends the search with an error even when the wanted sub-item lies in
            // a later item. Items behind the wanted one are not examined.
            if (items[k].enabled == 0) return QMF_AVI_ERR_NOT_USABLE;
            // n counts sub-items across all items, and skipped stays at or below n, so the
            // difference cannot wrap. With items of 3, 2 and 4 sub-items and n 4, the first item
            // is passed (4 >= 3, skipped 3), and then 4 - 3 = 1 is below 2: sub-item 1 of the
            // second item is read.
            if (n - skipped >= items[k].recordCount) {
                skipped += items[k].recordCount;
                continue;
            }
            qmf_AviSegmentRecord s{};
            r = qmf_AviApi_GetType2SegmentRecordList(index, body, type, at + k, n - skipped, 1, &s);
            if (r != 0) return r;
            // d is returned only for sub-items with the two values that
            // qmf_AviApi_AppendPlayListSubItem writes; for others first is 0. second is b in
            // either case.
            pair->first = s.a == kAviPlSecondFormByte && s.c == kAviPlSecondFormMark ? s.d : 0;
            pair->second = s.b;
            return 0;
        }
        at += c;
    }
    return 0;  // n at or past the total: value 0
}

uint32_t qmf_AviApi_AppendPlayListSubItem(qmf_AviIndex* index, qmf_AviEntryId playList,
                                          const qmf_AviPlayListPair* pair, uint32_t* out) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (pair == nullptr || out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviEntryId body = 0;
    uint32_t r = avi_pl_check(index, playList, &body);
    if (r != 0) return r;
    qmf_AviSegmentEntry item{};
    item.enabled = 1;
    item.s = pair->first;
    uint32_t id = 0, found = 0, rid = 0;
    r = qmf_AviApi_AppendSegmentEntryList(index, body, kAviPlSecondFormAlt, 1, &item, &id);
    qmf_AviSegmentTable table{};
    // The table is looked up after the append, so its entryCount includes the new item and
    // entryCount - 1 is that item's position. The id returned by the append is not a position and
    // cannot be used for this.
    if (r == 0) r = qmf_AviApi_FindSegmentTable(index, body, kAviPlSecondFormAlt, &found, &table);
    if (r == 0 && found == 0) r = QMF_AVI_ERR_INTERNAL;
    if (r != 0) return r;
    qmf_AviSegmentRecord s{};
    s.enabled = 1;
    s.a = kAviPlSecondFormByte;
    s.b = pair->second;
    s.c = kAviPlSecondFormMark;
    s.d = pair->first;
    // In first-form sub-items e and f hold the start and end positions; here all ten bytes are
    // filled with FF.
    for (int i = 0; i < 5; ++i) s.e[i] = s.f[i] = 0xFF;
    s.q = kAviPlSubItemTail;
    r = qmf_AviApi_AppendType2SegmentRecordList(index, body, kAviPlSecondFormAlt, table.entryCount - 1, 1, &s, &rid);
    // The caller gets the id of the item, not of its sub-item, and only once both have been added.
    if (r == 0) *out = id;
    return r;
}

// ---- marks -------------------------------------------------------------------------------

namespace {

enum class AviPlMarkGroup { kNone, kPlain, kFixed, kTimed, kTimedDetail };

// Sorts mark kinds by how their data bytes are laid out, which avi_pl_mark_out and
// qmf_AviApi_AddPlayListMark must agree on. In hexadecimal the long numbers fall into ranges:
// 10000001 and 10000002 are plain, 10010001 to 10010003 fixed, 30000001 and 30000002 timed,
// 30010001 and 30010002 timed with detail. A new kind needs its case here, or adding it is
// refused.
AviPlMarkGroup avi_pl_mark_group(uint32_t kind) {
    switch (kind) {
    case 1: case 21: case 41: case 42: case 101: case 119: case 268435457u: case 268435458u:
        return AviPlMarkGroup::kPlain;
    case 268500993u: case 268500994u: case 268500995u:
        return AviPlMarkGroup::kFixed;
    case 805306369u: case 805306370u:
        return AviPlMarkGroup::kTimed;
    case 805371905u: case 805371906u:
        return AviPlMarkGroup::kTimedDetail;
    default:
        return AviPlMarkGroup::kNone;
    }
}

// A stored mark into the caller's record; a kind outside the four groups (or one the
// index read back as 0) fills the id and kind only.
void avi_pl_mark_out(const qmf_AviMark& m, qmf_AviPlayListMark* out) {
    out->value = m.id;
    out->kind = m.type;
    const uint8_t* d = m.data;
    switch (avi_pl_mark_group(m.type)) {
    case AviPlMarkGroup::kPlain:
        // The bits are stored inverted: a set bit reads back as 0. A first byte of 16 gives f8 1
        // and f20 0, and a first byte of 17 gives 0 for both.
        out->f8 = (d[0] & 1) == 0 ? 1 : 0;
        out->f12 = 0;
        out->f16 = 1;
        out->f20 = (d[0] & 16) == 0 ? 1 : 0;
        for (int i = 0; i < 3; ++i) out->detail[i] = d[1 + i];
        break;
    case AviPlMarkGroup::kFixed:
        // This group has no flags of its own, so the four fields get constant values and the first
        // byte is ignored.
        out->f8 = 1;
        out->f12 = 0;
        out->f16 = 1;
        out->f20 = 1;
        for (int i = 0; i < 3; ++i) out->detail[i] = d[1 + i];
        break;
    case AviPlMarkGroup::kTimed:
    case AviPlMarkGroup::kTimedDetail: {
        const bool detail = avi_pl_mark_group(m.type) == AviPlMarkGroup::kTimedDetail;
        const uint8_t flags = d[4];
        out->f8 = avi_be32(d);
        out->f12 = (flags & 1) == 0 ? 1 : 0;
        // Bit 1 of the flags serves a different field in each group, with opposite sense. For
        // flags 2 a timed mark gives f16 1 and f20 1, while a timed mark with detail gives f16 0
        // and f20 0.
        out->f16 = detail ? 0 : (flags & 2) != 0 ? 1 : 0;
        out->f20 = detail ? ((flags & 2) == 0 ? 1 : 0) : 1;
        out->f24 = (flags & 16) == 0 ? 1 : 0;
        // The detail bytes follow the 32-bit value and the flags byte: three of them, or seven in
        // the detail group, which reaches data byte 11. Entries of out->detail beyond that are not
        // written.
        for (int i = 0; i < (detail ? 7 : 3); ++i) out->detail[i] = d[5 + i];
        break;
    }
    case AviPlMarkGroup::kNone:
        break;
    }
}

}  // namespace

uint32_t qmf_AviApi_GetPlayListMarks(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t idA, uint32_t idB,
                                     qmf_AviPlayListMark* markA, qmf_AviPlayListMark* markB) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (markA == nullptr || markB == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviEntryId body = 0;
    uint32_t r = avi_pl_check(index, playList, &body);
    if (r != 0) return r;
    // A value of 0 tells the caller that a mark was not found, since a missing id does not change
    // the result. The other fields are left untouched in that case.
    markA->value = 0;
    markB->value = 0;
    // An id of 0 means "not asked for". With both 0 the mark table is not needed, so a body
    // without one is no error.
    if (idA == 0 && idB == 0) return 0;
    uint32_t found = 0;
    qmf_AviMarkTableInfo info{};
    r = qmf_AviApi_GetMarkTableInfo(index, body, &found, &info);
    if (r != 0) return r;
    if (found == 0) return QMF_AVI_ERR_NOT_USABLE;
    bool gotA = idA == 0, gotB = idB == 0;
    qmf_AviMark marks[kAviPlChunk];
    for (uint32_t at = 0; at < info.markCount && !(gotA && gotB);) {
        const uint32_t c = info.markCount - at < kAviPlChunk ? info.markCount - at : kAviPlChunk;
        r = qmf_AviApi_GetMarkList(index, body, at, c, marks);
        if (r != 0) return r;
        for (uint32_t k = 0; k < c && !(gotA && gotB); ++k) {
            if (!gotA && marks[k].id == idA) {
                avi_pl_mark_out(marks[k], markA);
                gotA = true;
                // When both ids are the same, one match has to fill both records. Without this
                // copy the else branch would wait for a second mark with that id.
                if (idA == idB) {
                    *markB = *markA;
                    gotB = true;
                }
            } else if (!gotB && marks[k].id == idB) {
                avi_pl_mark_out(marks[k], markB);
                gotB = true;
            }
        }
        at += c;
    }
    return 0;
}

uint32_t qmf_AviApi_AddPlayListMark(qmf_AviIndex* index, qmf_AviEntryId playList, const qmf_AviPlayListMark* mark,
                                    uint32_t* out) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (mark == nullptr || out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviMark m{};
    m.enabled = 1;
    m.type = mark->kind;
    uint8_t* d = m.data;
    switch (avi_pl_mark_group(mark->kind)) {
    case AviPlMarkGroup::kPlain:
        // The inverse of the reading side: a field of 0 sets its bit. With f8 0 and f20 1 the byte
        // is 1, and with both 0 it is 17.
        d[0] = static_cast<uint8_t>((mark->f8 == 0 ? 1 : 0) | (mark->f20 == 0 ? 16 : 0));
        for (int i = 0; i < 3; ++i) d[1 + i] = mark->detail[i];
        break;
    case AviPlMarkGroup::kFixed:
        for (int i = 0; i < 3; ++i) d[1 + i] = mark->detail[i];
        break;
    case AviPlMarkGroup::kTimed:
    case AviPlMarkGroup::kTimedDetail: {
        const bool detail = avi_pl_mark_group(mark->kind) == AviPlMarkGroup::kTimedDetail;
        avi_put_be32(d, mark->f8);
        // The field that feeds bit 1 depends on the group, as in avi_pl_mark_out. A timed mark
        // with f12 0, f16 1 and f24 1 gets flags 1 | 2 = 3.
        const bool second = detail ? mark->f20 == 0 : mark->f16 != 0;
        d[4] = static_cast<uint8_t>((mark->f12 == 0 ? 1 : 0) | (second ? 2 : 0) | (mark->f24 == 0 ? 16 : 0));
        for (int i = 0; i < (detail ? 7 : 3); ++i) d[5 + i] = mark->detail[i];
        break;
    }
    case AviPlMarkGroup::kNone:
        // An unknown kind is refused before the index is touched, so this error comes even if the
        // play list itself would fail its check.
        return QMF_AVI_ERR_BAD_ARGUMENT;
    }
    qmf_AviEntryId body = 0;
    uint32_t r = avi_pl_check(index, playList, &body);
    uint32_t id = 0;
    if (r == 0) r = qmf_AviApi_AppendMarkList(index, body, 1, &m, &id);
    // The id comes from the append and is what qmf_AviApi_GetPlayListMarks searches for; the value
    // field of the caller's mark is not used.
    if (r == 0) *out = id;
    return r;
}

// ---- item detail, state and content ------------------------------------------------------

uint32_t qmf_AviApi_GetPlayListItemDetail(qmf_AviIndex* index, qmf_AviEntryId playList, uint32_t n,
                                          qmf_AviPlayListItemDetail* record) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (record == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviEntryId body = 0;
    uint32_t r = avi_pl_check(index, playList, &body);
    if (r != 0) return r;
    *record = qmf_AviPlayListItemDetail{};
    uint32_t listed = 0;
    qmf_AviEntryId itemEntry = 0;
    r = qmf_AviApi_GetPlayListItemEntryCount(index, playList, &listed);
    // n is used twice: as a position in the play list's own item entries and, below, as a running
    // number over the sub-items of the block list. Past the end of the item entries itemEntry
    // stays 0, and no entry can be reported.
    if (r == 0 && n < listed) r = qmf_AviApi_GetPlayListItemEntryList(index, playList, n, 1, &itemEntry);
    uint16_t type = 0;
    uint32_t found = 0;
    qmf_AviSegmentTable table{};
    if (r == 0) r = avi_pl_block(index, body, kAviPlFirstForm, kAviPlFirstForm, &type, &table, &found);
    if (r != 0) return r;
    qmf_AviSegmentEntry items[kAviPlChunk];
    uint32_t skipped = 0;
    for (uint32_t at = 0; found != 0 && at < table.entryCount;) {
        const uint32_t c = table.entryCount - at < kAviPlChunk ? table.entryCount - at : kAviPlChunk;
        r = qmf_AviApi_GetSegmentEntryList(index, body, type, at, c, items);
        if (r != 0) return r;
        for (uint32_t k = 0; k < c; ++k) {
            if (items[k].enabled == 0) return QMF_AVI_ERR_NOT_USABLE;
            // The same search as in qmf_AviApi_GetPlayListSubItem: skipped never exceeds n, and n
            // - skipped becomes the position within the item that holds the sub-item.
            if (n - skipped >= items[k].recordCount) {
                skipped += items[k].recordCount;
                continue;
            }
            qmf_AviSegmentRecord s{};
            r = qmf_AviApi_GetType1SegmentRecordList(index, body, type, at + k, n - skipped, 1, &s);
            if (r != 0) return r;
            record->item = items[k];
            record->subItem = s;
            // The entry is reported only if the item list and an enabled sub-item agree on it.
            // Otherwise the item and sub-item are still returned, with entry 0.
            const bool names = itemEntry != 0 && s.a == kAviPlEntryReference && s.b == itemEntry && s.enabled != 0;
            record->entry = names ? itemEntry : 0;
            return 0;
        }
        at += c;
    }
    return 0;  // no such sub-item: entry 0
}

uint32_t qmf_AviApi_SetPlayListState(qmf_AviIndex* index, qmf_AviEntryId playList,
                                     const qmf_AviPlayListStateRecord* record) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (record == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviEntryId body = 0;
    uint32_t r = avi_pl_check(index, playList, &body);
    uint32_t modified = 0, found = 0;
    qmf_AviExt205Header header{};
    // The play list's own modification time is written into the header, which makes the header
    // current whatever stamp it had before.
    if (r == 0) r = qmf_AviApi_GetFolderModificationTime(index, playList, &modified);
    if (r == 0) r = qmf_AviApi_GetExtData205Header(index, body, &found, &header);
    if (r != 0) return r;
    // A body with a header keeps its marks and block lists; a bare one gets its sections.
    r = found != 0 ? qmf_AviApi_SetExtData205Header(index, body, modified, record->value, record->valueC,
                                                     record->valueD, record->valueE, record->valueF, record->valueG)
                   : qmf_AviApi_CreateExtData205(index, body, modified, record->value, 13, record->valueC,
                                                 record->valueD, record->valueE, record->valueF, record->valueG);
    // Section 1 is written last because the block has to exist first, and for a bare body it is
    // created just above.
    return r != 0 ? r : qmf_AviApi_SetExtData205Section1(index, body, &record->info);
}

uint32_t qmf_AviApi_SetPlayListContent(qmf_AviIndex* index, qmf_AviEntryId playList, qmf_AviEntryId content,
                                       uint32_t time, const qmf_AviPlayListDescription* description,
                                       uint32_t* out) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (description == nullptr || out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviEntryId body = 0;
    // The check comes first, so a play list of the wrong type, in the wrong place or without a
    // body is refused before anything is added to it.
    uint32_t r = avi_pl_check(index, playList, &body);
    if (r == 0) r = qmf_AviApi_AppendPlayListItemEntry(index, playList, time, content);
    // The item list and the body's block are given the same time.
    if (r == 0) r = qmf_AviApi_SetExtData205Value(index, body, time);
    qmf_AviSegmentEntry item = description->item;
    uint32_t id = 0, found = 0, rid = 0;
    if (r == 0) r = qmf_AviApi_AppendSegmentEntryList(index, body, kAviPlFirstForm, 1, &item, &id);
    qmf_AviSegmentTable table{};
    // As for second-form sub-items, the table is read again after the append so that entryCount -
    // 1 is the position of the new item.
    if (r == 0) r = qmf_AviApi_FindSegmentTable(index, body, kAviPlFirstForm, &found, &table);
    if (r == 0 && found == 0) r = QMF_AVI_ERR_INTERNAL;
    if (r != 0) return r;
    qmf_AviSegmentRecord s{};
    s.enabled = 1;
    s.a = kAviPlEntryReference;
    s.b = content;
    for (int i = 0; i < 5; ++i) {
        s.e[i] = description->start[i];
        s.f[i] = description->end[i];
    }
    uint32_t sh = 0, sl = 0, eh = 0, el = 0;
    qmf_avi_Read40(description->start, &sh, &sl);
    qmf_avi_Read40(description->end, &eh, &el);
    // g receives the length, end minus start, in 64 bits with the high word first: start 100 and
    // end 250 give 150. The description's end should therefore not lie before its start.
    qmf_avi_Sub64(eh, el, sh, sl, &s.g[0], &s.g[1]);
    s.q = kAviPlSubItemTail;
    r = qmf_AviApi_AppendType1SegmentRecordList(index, body, kAviPlFirstForm, table.entryCount - 1, 1, &s, &rid);
    if (r == 0) *out = id;
    return r;
}
