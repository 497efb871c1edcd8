// Play-list repair over the index object: a play list is a play-list folder (kind 4) under
// the folder of code 144; its body is its first extension entry, whose block 205h carries
// the header (stamped with the play list's modification time while current), the info
// record (section 1, the 64-bit total in its second and third words) and the block lists
// as segment tables: items are the tables' entries, sub-items their records.
#include <initializer_list>

#include "avindex/lib/avi_lib.h"

namespace {

constexpr uint8_t kAviPlPlayListKind = 4;
constexpr uint8_t kAviPlFolderCode = 144;
constexpr uint16_t kAviPlFirstForm = 1;  // block lists of items with first-form sub-items
constexpr uint16_t kAviPlFirstFormAlt = 0x8001;
constexpr uint16_t kAviPlSecondForm = 2;
constexpr uint16_t kAviPlSecondFormAlt = 0x8002;
constexpr uint8_t kAviPlEntryReference = 0;  // the sub-item form that names an entry
constexpr uint32_t kAviPlChunk = 20;         // items and sub-items read at a time

// The body of a play list, 0 when it has none.
uint32_t avi_pl_body(qmf_AviIndex* index, qmf_AviEntryId playList, qmf_AviEntryId* body) {
    uint32_t n = 0;
    *body = 0;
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
    if (r != 0 || parent == 0) return r;
    r = qmf_AviApi_GetFolderCode(index, parent, &code);
    if (r == QMF_AVI_ERR_ENTRY_TYPE) return 0;
    *under = r == 0 && code == kAviPlFolderCode;
    return r;
}

// The check the play-list operations share: a play list (16389) under the folder of code
// 144 (16388) with a body (13).
uint32_t avi_pl_check(qmf_AviIndex* index, qmf_AviEntryId playList, qmf_AviEntryId* body) {
    uint8_t kind = 0;
    uint32_t r = qmf_AviApi_GetEntryKind(index, playList, &kind);
    if (r != 0) return r;
    if (kind != kAviPlPlayListKind) return QMF_AVI_ERR_ENTRY_TYPE;
    bool under = false;
    r = avi_pl_under_play_list_folder(index, playList, &under);
    if (r != 0) return r;
    if (!under) return QMF_AVI_ERR_PARENT_KIND;
    r = avi_pl_body(index, playList, body);
    return r != 0 ? r : *body == 0 ? QMF_AVI_ERR_NOT_USABLE : 0;
}

// The first of two block lists that the body has; found 0 when it has neither.
uint32_t avi_pl_block(qmf_AviIndex* index, qmf_AviEntryId body, uint16_t first, uint16_t second, uint16_t* type,
                      qmf_AviSegmentTable* table, uint32_t* found) {
    *found = 0;
    for (uint16_t t : {first, second}) {
        uint32_t r = qmf_AviApi_FindSegmentTable(index, body, t, found, table);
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
    for (uint32_t end = e.recordCount; end > 0;) {
        const uint32_t n = end < kAviPlChunk ? end : kAviPlChunk;
        const uint32_t start = end - n;
        uint32_t r = qmf_AviApi_GetType1SegmentRecordList(index, body, type, item, start, n, records);
        if (r != 0) return r;
        for (uint32_t k = n; k-- > 0;) {
            if (records[k].a != kAviPlEntryReference || records[k].b != entry) continue;
            r = qmf_AviApi_DeleteType1SegmentRecordList(index, body, type, item, start + k, 1, stamp);
            if (r != 0) return r;
            ++gone;
        }
        end = start;
    }
    *removed += gone;
    if (gone == 0 || gone != e.recordCount) return 0;
    uint32_t r = qmf_AviApi_DeleteSegmentEntryList(index, body, type, item, 1, stamp);
    if (r != 0) return r;
    uint32_t high = 0, low = 0;
    int32_t sign = 0;
    qmf_avi_AddSigned64(e.p[0], e.p[1], static_cast<int32_t>(e.q[0]), e.q[1], &high, &low);
    qmf_avi_CompareSigned64(static_cast<int32_t>(high), low, 0, 0, &sign);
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
    if (r != 0 || body == 0) return r;
    uint32_t found = 0, modified = 0;
    qmf_AviExt205Header header{};
    r = qmf_AviApi_GetExtData205Header(index, body, &found, &header);
    if (r == 0 && found != 0) r = qmf_AviApi_GetFolderModificationTime(index, playList, &modified);
    if (r != 0 || found == 0 || header.stamp != modified) return r;

    uint16_t type = 0;
    qmf_AviSegmentTable table{};
    r = avi_pl_block(index, body, kAviPlFirstForm, kAviPlFirstFormAlt, &type, &table, &found);
    uint32_t removed = 0, total[2] = {0, 0};
    qmf_AviSegmentEntry items[kAviPlChunk];
    for (uint32_t end = found != 0 ? table.entryCount : 0; r == 0 && end > 0;) {
        const uint32_t n = end < kAviPlChunk ? end : kAviPlChunk;
        const uint32_t start = end - n;
        r = qmf_AviApi_GetSegmentEntryList(index, body, type, start, n, items);
        for (uint32_t k = n; r == 0 && k-- > 0;)
            r = avi_pl_strip_item(index, body, type, start + k, items[k], entry, stamp, &removed, total);
        end = start;
    }
    if (r != 0) return r;
    if (removed != 0) {
        qmf_AviExt205Section1Info info{};
        r = qmf_AviApi_GetExtData205Section1(index, body, &found, &info);
        if (r == 0 && found != 0) {
            qmf_avi_Sub64(info.fields.d, info.fields.e, total[0], total[1], &info.fields.d, &info.fields.e);
            r = qmf_AviApi_SetExtData205Section1(index, body, &info.fields);
        }
        if (r != 0) return r;
    }
    return qmf_AviApi_SetExtData205Value(index, body, stamp);
}

}  // namespace

uint32_t qmf_AviApi_RemoveFromPlayLists(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t stamp) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t n = 0;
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
    if (r == 0) r = avi_pl_block(index, body, kAviPlSecondFormAlt, kAviPlSecondForm, &type, &table, &found);
    qmf_AviSegmentEntry items[kAviPlChunk];
    for (uint32_t at = 0; r == 0 && found != 0 && at < table.entryCount;) {
        const uint32_t n = table.entryCount - at < kAviPlChunk ? table.entryCount - at : kAviPlChunk;
        r = qmf_AviApi_GetSegmentEntryList(index, body, type, at, n, items);
        for (uint32_t k = 0; r == 0 && k < n; ++k) sum += items[k].recordCount;
        at += n;
    }
    if (r == 0) *total = sum;
    return r;
}
