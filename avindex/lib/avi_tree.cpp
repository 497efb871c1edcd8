// The entry tree of the index object: child counts, the folders of kinds 2, 3 and 4 (made,
// deleted, a member folder moved), movie and still contents with their serial numbers,
// bookmarks in time-offset order, extension entries, and the attributes of folders,
// contents and attachments. Every method checks the state first (17), then the kind or
// class of the entry it is given (16388 for a dead id, 16389 for a wrong one).
//
// A relation is written back side first: the child is made and filled, then listed in its
// parent, then the parent's modification time is written. A failing step ends the method
// and leaves what was written before it.
#include <initializer_list>

#include "avindex/lib/avi_index_internal.h"

namespace {

constexpr uint8_t kAviTrRoot = 1, kAviTrFolder = 2, kAviTrMemberFolder = 3, kAviTrPlayListFolder = 4;
constexpr uint8_t kAviTrMixed = 16, kAviTrMovie = 17, kAviTrStill = 18, kAviTrBookmark = 49;
constexpr uint8_t kAviTrExtension = kQmfAviExtensionEntryKind;
constexpr uint16_t kAviTrMemberTag = 266, kAviTrItemTag = 268, kAviTrTextTag = 289, kAviTrUserCodeTag = 290;
constexpr uint16_t kAviTrCodedStringTag = 321, kAviTrCodedTextTag = 292;
constexpr uint16_t kAviTrLinkedParentTag = 261, kAviTrSubParentTag = 263;
constexpr uint16_t kAviTrRecHeaderFields = 1;

uint32_t avi_tr_kind_class(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* kind, uint8_t* cls) {
    return avi_index_kind_class(index, entry, kind, cls);
}

// The entry must pass `allowed` (kind, class); 16389 otherwise.
uint32_t avi_tr_check(qmf_AviIndex* index, qmf_AviEntryId entry, bool (*allowed)(uint8_t, uint8_t)) {
    uint8_t kind = 0, cls = 0;
    uint32_t r = avi_tr_kind_class(index, entry, &kind, &cls);
    return r != 0 ? r : allowed(kind, cls) ? 0 : QMF_AVI_ERR_ENTRY_TYPE;
}

uint32_t avi_tr_kind_is(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t wanted) {
    uint8_t kind = 0, cls = 0;
    uint32_t r = avi_tr_kind_class(index, entry, &kind, &cls);
    return r != 0 ? r : kind == wanted ? 0 : QMF_AVI_ERR_ENTRY_TYPE;
}

bool avi_tr_folder_class(uint8_t, uint8_t c) { return c == 0; }
bool avi_tr_content_class(uint8_t, uint8_t c) { return c == 1; }
bool avi_tr_attachment_class(uint8_t, uint8_t c) { return c == 3; }
bool avi_tr_not_registry(uint8_t, uint8_t c) { return c == 0 || c == 1 || c == 3; }
bool avi_tr_content_holder(uint8_t k, uint8_t c) { return c == 1 || k == kAviTrFolder; }

uint32_t avi_tr_has_list(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, bool* has) {
    uint32_t found = 0, r = qmf_AviPeda_LinkListExists(db, entry, code, &found);
    *has = found != 0;
    return r;
}

// Counts of a link list (code below 256) or an id list (a tag); absent lists count 0.
uint32_t avi_tr_count(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t codeOrTag, uint32_t* count) {
    *count = 0;
    return codeOrTag < 256 ? qmf_AviPeda_GetLinkCount(db, entry, static_cast<uint8_t>(codeOrTag), count)
                           : qmf_AviPeda_GetIdCount(db, entry, codeOrTag, count);
}

// 13 at the first list or id that is not empty or 0.
uint32_t avi_tr_all_empty(qmf_AviDb* db, qmf_AviEntryId entry, std::initializer_list<uint16_t> lists) {
    for (uint16_t l : lists) {
        uint32_t n = 0, r = 0;
        if (l == kAviTrLinkedParentTag || l == kAviTrSubParentTag) r = qmf_AviPeda_GetUInt32Item(db, entry, l, &n);
        else r = avi_tr_count(db, entry, l, &n);
        if (r != 0) return r;
        if (n != 0) return QMF_AVI_ERR_NOT_USABLE;
    }
    return 0;
}

uint32_t avi_tr_count_of(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t code, bool (*allowed)(uint8_t, uint8_t),
                         uint32_t* count) {
    uint32_t r = avi_tr_check(index, entry, allowed);
    if (r != 0) return r;
    return count == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT : avi_tr_count(index->db, entry, code, count);
}

// The new entry's times and user code, common to every creator.
uint32_t avi_tr_stamp(qmf_AviDb* db, qmf_AviEntryId e, uint32_t created, uint32_t modified) {
    uint32_t r = qmf_AviEa_SetFolderCreationTime(db, e, created);
    return r != 0 ? r : qmf_AviEa_SetFolderModificationTime(db, e, modified);
}

uint32_t avi_tr_user_code(qmf_AviDb* db, qmf_AviEntryId e, uint16_t code) {
    return code == kQmfAviNoUserCode ? 0 : qmf_AviPeda_SetUInt16Item(db, e, code);
}

uint32_t avi_tr_list_at(qmf_AviDb* db, qmf_AviEntryId parent, uint8_t code, uint32_t position, qmf_AviEntryId e) {
    return position == kQmfAviAtEnd ? qmf_AviPeda_AppendLink(db, parent, code, e)
                                    : qmf_AviPeda_InsertLinkAt(db, parent, code, position, e);
}

// Keys of the ordered lists: a content's creation time, a bookmark's time offset.
uint32_t avi_tr_creation_key(void* db, qmf_AviEntryId e, uint32_t* key) {
    return qmf_AviEa_GetContentCreationTime(static_cast<qmf_AviDb*>(db), e, key);
}
uint32_t avi_tr_offset_key(void* db, qmf_AviEntryId e, uint32_t* key) {
    return qmf_AviPeda_GetBookmarkTimeOffset(static_cast<qmf_AviDb*>(db), e, key);
}

// Lists a new content in its parent's content list by the content-list rule.
uint32_t avi_tr_list_content(qmf_AviIndex* index, qmf_AviEntryId parent, uint8_t code, uint32_t position,
                             uint32_t created, qmf_AviEntryId e) {
    qmf_AviDb* db = index->db;
    if (position == kQmfAviAtEnd && index->listOrderMode == 1) {
        uint32_t r =
            qmf_AviIndex_FindOrderedPosition(index, parent, code, db, avi_tr_creation_key, 1, created, &position);
        if (r != 0) return r;
    }
    return avi_tr_list_at(db, parent, code, position, e);
}

// The record registry's record count (96-byte records of tag 305 of the entry record 5
// names) must reach a content's registry record number.
uint32_t avi_tr_check_record_number(qmf_AviDb* db, uint32_t number) {
    if (number == 0) return 0;
    qmf_AviEntryId registry = 0;
    uint32_t count = 0;
    uint32_t r = qmf_AviDb_GetRecordRegistryRef(db, &registry);
    // An index without a record registry yet holds no records.
    if (r == 0 && registry != 0) r = qmf_AviPeda_GetRecordCount(db, registry, &count);
    return r != 0 ? r : number > count ? QMF_AVI_ERR_RANGE : 0;
}

uint32_t avi_tr_next_serial(qmf_AviDb* db, uint32_t* high, uint32_t* low) {
    uint32_t r = qmf_AviDb_GetNextContentSerial(db, high, low);
    return r != 0 ? r : *high == 0 && *low == 0 ? QMF_AVI_ERR_IDS_EXHAUSTED : 0;
}

uint32_t avi_tr_advance_serial(qmf_AviDb* db, uint32_t high, uint32_t low) {
    if (low == 0xFFFFFFFFu) high = high == 0xFFFFFFFFu ? 0 : high + 1;
    low = low == 0xFFFFFFFFu ? 0 : low + 1;
    uint32_t at = 0, r = avi_db_find_record(db, kAviTrRecHeaderFields, &at);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, at, 28, high));
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, at, 32, low));
    return r;
}

// A member folder (kind 3) or a play-list folder (kind 4) under the root or a folder of
// its own kind that holds sub-folders.
uint32_t avi_tr_new_group_folder(qmf_AviIndex* index, uint8_t kind, qmf_AviEntryId parent, uint32_t position,
                                 uint32_t time, uint32_t selector, uint16_t userCode, uint32_t blocks,
                                 qmf_AviEntryId* out) {
    uint8_t pkind = 0, pcls = 0;
    uint32_t r = avi_tr_kind_class(index, parent, &pkind, &pcls);
    if (r != 0) return r;
    if (pkind != kAviTrRoot && pkind != kind) return QMF_AVI_ERR_ENTRY_TYPE;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDb* db = index->db;
    if (pkind == kAviTrRoot) {
        uint32_t n = 0;
        r = avi_tr_count(db, parent, kind, &n);
        if (r == 0 && n != 0) r = QMF_AVI_ERR_NOT_USABLE;  // the root has one such folder at most
    } else {
        bool has = false;
        r = avi_tr_has_list(db, parent, kind, &has);
        if (r == 0 && !has) r = QMF_AVI_ERR_NOT_USABLE;  // it holds members or items instead
    }
    if (r == 0 && position != kQmfAviAtEnd) {
        uint32_t n = 0;
        r = avi_tr_count(db, parent, kind, &n);
        if (r == 0 && position > n) r = QMF_AVI_ERR_RANGE;
    }
    if (r != 0) return r;
    qmf_AviEntryId e = 0;
    r = qmf_AviDb_CreateEntry(db, parent, kind, blocks, &e);
    if (r == 0) r = avi_tr_stamp(db, e, time, time);
    const bool member = kind == kAviTrMemberFolder;
    if (r == 0 && selector == (member ? kQmfAviHoldsMemberFolders : kQmfAviHoldsPlayListFolders))
        r = qmf_AviPeda_AddLinkList(db, e, kind);
    else if (r == 0 && selector == (member ? kQmfAviHoldsMembers : kQmfAviHoldsPlayListItems))
        r = qmf_AviPeda_AddEmptyItem(db, e, member ? kAviTrMemberTag : kAviTrItemTag);
    if (r == 0) r = avi_tr_user_code(db, e, userCode);
    if (r == 0) r = avi_tr_list_at(db, parent, kind, position, e);
    if (r == 0) r = qmf_AviEa_SetFolderModificationTime(db, parent, time);
    if (r == 0) *out = e;
    return r;
}

// Takes an empty folder out of its parent's list of its kind and deletes it.
uint32_t avi_tr_delete_folder(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t kind, uint32_t time,
                              std::initializer_list<uint16_t> mustBeEmpty) {
    uint32_t r = avi_tr_kind_is(index, entry, kind);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    r = avi_tr_all_empty(db, entry, mustBeEmpty);
    qmf_AviEntryId parent = 0;
    if (r == 0) r = qmf_AviEa_GetParentEntry(db, entry, &parent);
    if (r == 0 && parent == 0) r = QMF_AVI_ERR_MISSING;
    if (r == 0) r = qmf_AviPeda_RemoveLink(db, parent, kind, entry);
    if (r == 0) r = qmf_AviEa_SetFolderModificationTime(db, parent, time);
    return r != 0 ? r : qmf_AviDb_DeleteEntry(db, entry);
}

// Takes a childless, unrelated content out of its parent's list and deletes it.
uint32_t avi_tr_delete_content(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t kind, uint32_t time) {
    uint32_t r = avi_tr_kind_is(index, entry, kind);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    r = avi_tr_all_empty(db, entry, {kAviTrMovie, kAviTrStill, kAviTrMixed, kAviTrBookmark, kAviTrExtension, 258, 259,
                                     260, kAviTrLinkedParentTag, 262, kAviTrSubParentTag, 265, 267, 269});
    qmf_AviEntryId parent = 0;
    uint8_t pkind = 0, pcls = 0;
    if (r == 0) r = qmf_AviEa_GetParentEntry(db, entry, &parent);
    if (r == 0 && parent == 0) r = QMF_AVI_ERR_MISSING;
    if (r == 0) r = qmf_AviEa_GetEntryKind(db, parent, &pkind);
    if (r == 0) r = qmf_AviEa_GetEntryClass(db, parent, &pcls);
    if (r == 0 && pkind != kAviTrFolder && pkind != kAviTrMovie && pkind != kAviTrStill) r = QMF_AVI_ERR_MISSING;
    bool own = false, mixed = false;
    if (r == 0) r = avi_tr_has_list(db, parent, kind, &own);
    if (r == 0) r = avi_tr_has_list(db, parent, kAviTrMixed, &mixed);
    if (r == 0 && !own && !mixed) r = QMF_AVI_ERR_MISSING;
    if (r == 0) r = qmf_AviPeda_RemoveLink(db, parent, own ? kind : kAviTrMixed, entry);
    if (r == 0 && pkind == kAviTrFolder) r = qmf_AviEa_SetFolderModificationTime(db, parent, time);
    return r != 0 ? r : qmf_AviDb_DeleteEntry(db, entry);
}

// Takes a bookmark or an extension entry out of its parent's list and deletes it with its
// sub-records and data blocks; no time is written.
uint32_t avi_tr_delete_attachment(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t kind) {
    uint32_t r = avi_tr_kind_is(index, entry, kind);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    qmf_AviEntryId parent = 0;
    r = qmf_AviEa_GetParentEntry(db, entry, &parent);
    if (r == 0 && parent == 0) r = QMF_AVI_ERR_MISSING;
    if (r == 0) r = qmf_AviPeda_RemoveLink(db, parent, kind, entry);
    return r != 0 ? r : qmf_AviDb_DeleteEntry(db, entry);
}

}  // namespace

uint32_t avi_index_kind_class(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* kind, uint8_t* cls) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    if (r == 0) r = qmf_AviEa_GetEntryKind(index->db, entry, kind);
    if (r == 0) r = qmf_AviEa_GetEntryClass(index->db, entry, cls);
    return r;
}

uint32_t avi_index_entry_of_class(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t wanted) {
    uint8_t kind = 0, cls = 0;
    uint32_t r = avi_index_kind_class(index, entry, &kind, &cls);
    return r != 0 ? r : cls == wanted ? 0 : QMF_AVI_ERR_ENTRY_TYPE;
}

// ---- child counts ----------------------------------------------------------------------------

uint32_t qmf_AviApi_GetChildPlayListFolderCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    return avi_tr_count_of(index, entry, kAviTrPlayListFolder,
                           [](uint8_t k, uint8_t) { return k == kAviTrRoot || k == kAviTrPlayListFolder; }, count);
}
uint32_t qmf_AviApi_GetChildMemberFolderCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    return avi_tr_count_of(index, entry, kAviTrMemberFolder,
                           [](uint8_t k, uint8_t) { return k == kAviTrRoot || k == kAviTrMemberFolder; }, count);
}
uint32_t qmf_AviApi_GetExtensionEntryCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    return avi_tr_count_of(index, entry, kAviTrExtension, [](uint8_t, uint8_t c) { return c == 0 || c == 1; }, count);
}
uint32_t qmf_AviApi_GetBookmarkEntryCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    return avi_tr_count_of(index, entry, kAviTrBookmark, avi_tr_content_class, count);
}
uint32_t qmf_AviApi_GetStillContentCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    return avi_tr_count_of(index, entry, kAviTrStill, avi_tr_content_holder, count);
}
uint32_t qmf_AviApi_GetMovieContentCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    return avi_tr_count_of(index, entry, kAviTrMovie, avi_tr_content_holder, count);
}
uint32_t qmf_AviApi_GetContentCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    return avi_tr_count_of(index, entry, kAviTrMixed, avi_tr_content_holder, count);
}
uint32_t qmf_AviApi_GetChildFolderCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    return avi_tr_count_of(index, entry, kAviTrFolder,
                           [](uint8_t k, uint8_t) { return k == kAviTrRoot || k == kAviTrFolder; }, count);
}

// ---- member and play-list folders ------------------------------------------------------------

uint32_t qmf_AviApi_AppendPlayListFolderEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t time,
                                              uint32_t selector, uint16_t userCode, uint32_t blocks,
                                              qmf_AviEntryId* out) {
    return avi_tr_new_group_folder(index, kAviTrPlayListFolder, parent, kQmfAviAtEnd, time, selector, userCode, blocks,
                                   out);
}
static uint32_t avi_unreported_InsertMemberFolderEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t position,
                                                       uint32_t time, uint32_t selector, uint16_t userCode,
                                                       uint32_t blocks, qmf_AviEntryId* out) {
    return avi_tr_new_group_folder(index, kAviTrMemberFolder, parent, position, time, selector, userCode, blocks, out);
}
uint32_t qmf_AviApi_InsertMemberFolderEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t position,
                                            uint32_t time, uint32_t selector, uint16_t userCode, uint32_t blocks,
                                            qmf_AviEntryId* out) {
    return qmf_avi_TraceError(268, avi_unreported_InsertMemberFolderEntry(index, parent, position, time, selector,
                                                                          userCode, blocks, out), __LINE__);
}
uint32_t qmf_AviApi_AppendMemberFolderEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t time,
                                            uint32_t selector, uint16_t userCode, uint32_t blocks,
                                            qmf_AviEntryId* out) {
    return avi_tr_new_group_folder(index, kAviTrMemberFolder, parent, kQmfAviAtEnd, time, selector, userCode, blocks,
                                   out);
}

uint32_t qmf_AviApi_DeletePlayListFolderEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time) {
    return avi_tr_delete_folder(index, entry, kAviTrPlayListFolder, time,
                                {kAviTrPlayListFolder, kAviTrExtension, kAviTrItemTag});
}
uint32_t qmf_AviApi_DeleteFolderEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time) {
    return avi_tr_delete_folder(index, entry, kAviTrFolder, time,
                                {kAviTrFolder, kAviTrMovie, kAviTrStill, kAviTrMixed, kAviTrExtension});
}
uint32_t qmf_AviApi_DeleteMemberFolderEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time) {
    return avi_tr_delete_folder(index, entry, kAviTrMemberFolder, time,
                                {kAviTrMemberFolder, kAviTrExtension, kAviTrMemberTag});
}

static uint32_t avi_unreported_MoveMemberFolderEntry(qmf_AviIndex* index, qmf_AviEntryId entry,
                                                     qmf_AviEntryId newParent, uint32_t position, uint32_t time) {
    uint32_t r = avi_tr_kind_is(index, entry, kAviTrMemberFolder);
    uint8_t pkind = 0, pcls = 0;
    if (r == 0) r = avi_tr_kind_class(index, newParent, &pkind, &pcls);
    if (r != 0) return r;
    if (pkind != kAviTrRoot && pkind != kAviTrMemberFolder) return QMF_AVI_ERR_ENTRY_TYPE;
    qmf_AviDb* db = index->db;
    uint32_t c = 0;
    if (pkind == kAviTrRoot) {
        r = avi_tr_count(db, newParent, kAviTrMemberFolder, &c);
        if (r == 0 && c != 0) r = QMF_AVI_ERR_NOT_USABLE;
    } else {
        bool has = false;
        r = avi_tr_has_list(db, newParent, kAviTrMemberFolder, &has);
        if (r == 0 && !has) r = QMF_AVI_ERR_NOT_USABLE;
    }
    if (r == 0) r = avi_tr_count(db, newParent, kAviTrMemberFolder, &c);
    if (r == 0 && (c < position || entry == newParent)) r = QMF_AVI_ERR_NOT_USABLE;
    // The target may not lie inside the moved folder: walk its parents up to the root. The
    // walk is bounded by the entry area, so a damaged cycle of parents ends too.
    uint32_t bound = 0;
    if (r == 0) r = qmf_AviBlockFile_GetRecordCount(db->entryBlocks, &bound);
    for (qmf_AviEntryId up = newParent, steps = 0; r == 0 && up != 0; ++steps) {
        if (steps > bound) r = QMF_AVI_ERR_MISSING;
        else if (up == entry) r = QMF_AVI_ERR_NOT_USABLE;
        else r = qmf_AviEa_GetParentEntry(db, up, &up);
    }
    qmf_AviEntryId from = 0;
    uint32_t n = 0, found = 0, i = 0;
    if (r == 0) r = qmf_AviEa_GetParentEntry(db, entry, &from);
    if (r == 0) r = avi_tr_count(db, from, kAviTrMemberFolder, &n);
    if (r == 0 && n == 0) r = QMF_AVI_ERR_MISSING;
    if (r == 0) r = qmf_AviPeda_FindLink(db, from, kAviTrMemberFolder, entry, &found, &i);
    if (r == 0 && !found) r = QMF_AVI_ERR_MISSING;
    if (r != 0) return r;
    const uint32_t to = newParent == from && i < position ? position - 1 : position;
    r = qmf_AviApi_MoveLinkListEntry(index, from, kAviTrMemberFolder, i, newParent, kAviTrMemberFolder, to);
    if (r == 0) r = qmf_AviEa_SetFolderModificationTime(db, from, time);
    if (r == 0 && newParent != from) r = qmf_AviEa_SetFolderModificationTime(db, newParent, time);
    return r;
}
uint32_t qmf_AviApi_MoveMemberFolderEntry(qmf_AviIndex* index, qmf_AviEntryId entry, qmf_AviEntryId newParent,
                                          uint32_t position, uint32_t time) {
    return qmf_avi_TraceError(269, avi_unreported_MoveMemberFolderEntry(index, entry, newParent, position,
                                                                        time), __LINE__);
}

static uint32_t avi_unreported_SetFolderCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_folder_class);
    return r != 0 ? r : qmf_AviEa_SetFolderCreationTime(index->db, entry, time);
}
uint32_t qmf_AviApi_SetFolderCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time) {
    return qmf_avi_TraceError(137, avi_unreported_SetFolderCreationTime(index, entry, time), __LINE__);
}

uint32_t qmf_AviApi_SetEntryUserCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t code) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_SetUInt16Item(index->db, entry, code);
}

// ---- folders of kind 2 -----------------------------------------------------------------------

uint32_t qmf_AviApi_InsertFolderEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t position, uint32_t time,
                                      uint32_t selector, uint8_t folderCode, uint16_t userCode, uint32_t blocks,
                                      qmf_AviEntryId* out) {
    uint8_t pkind = 0, pcls = 0;
    uint32_t r = avi_tr_kind_class(index, parent, &pkind, &pcls);
    if (r != 0) return r;
    if (pkind != kAviTrRoot && pkind != kAviTrFolder) return QMF_AVI_ERR_ENTRY_TYPE;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDb* db = index->db;
    uint32_t n = 0;
    r = avi_tr_count(db, parent, kAviTrFolder, &n);
    if (r == 0 && pkind == kAviTrRoot && n != 0) r = QMF_AVI_ERR_NOT_USABLE;  // the root holds one folder
    if (r == 0 && pkind == kAviTrFolder) {
        bool has = false;
        r = avi_tr_has_list(db, parent, kAviTrFolder, &has);
        if (r == 0 && !has) r = QMF_AVI_ERR_NOT_USABLE;  // it holds contents
    }
    if (r == 0 && position != kQmfAviAtEnd && position > n) r = QMF_AVI_ERR_RANGE;
    if (r != 0) return r;
    qmf_AviEntryId e = 0;
    r = qmf_AviDb_CreateEntry(db, parent, kAviTrFolder, blocks, &e);
    if (r == 0) r = qmf_AviEa_SetFolderCode(db, e, folderCode);
    if (r == 0) r = avi_tr_stamp(db, e, time, time);
    const uint8_t list = selector == kQmfAviHoldsFolders    ? kAviTrFolder
                         : selector == kQmfAviHoldsContents ? kAviTrMixed
                         : selector == kQmfAviHoldsMovies   ? kAviTrMovie
                         : selector == kQmfAviHoldsStills   ? kAviTrStill
                                                            : 0;
    if (r == 0 && list != 0) r = qmf_AviPeda_AddLinkList(db, e, list);
    if (r == 0) r = avi_tr_user_code(db, e, userCode);
    if (r == 0) r = avi_tr_list_at(db, parent, kAviTrFolder, position, e);
    if (r == 0) r = qmf_AviEa_SetFolderModificationTime(db, parent, time);
    if (r == 0) *out = e;
    return r;
}

uint32_t qmf_AviApi_AppendFolderEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t time, uint32_t selector,
                                      uint8_t folderCode, uint16_t userCode, uint32_t blocks, qmf_AviEntryId* out) {
    return qmf_AviApi_InsertFolderEntry(index, parent, kQmfAviAtEnd, time, selector, folderCode, userCode, blocks,
                                        out);
}

static uint32_t avi_unreported_GetFolderCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_folder_class);
    return r != 0 ? r : qmf_AviEa_GetFolderCreationTime(index->db, entry, time);
}
uint32_t qmf_AviApi_GetFolderCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time) {
    return qmf_avi_TraceError(136, avi_unreported_GetFolderCreationTime(index, entry, time), __LINE__);
}
static uint32_t avi_unreported_GetFolderModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_folder_class);
    return r != 0 ? r : qmf_AviEa_GetFolderModificationTime(index->db, entry, time);
}
uint32_t qmf_AviApi_GetFolderModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time) {
    return qmf_avi_TraceError(138, avi_unreported_GetFolderModificationTime(index, entry, time), __LINE__);
}
static uint32_t avi_unreported_SetFolderCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t code) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_folder_class);
    return r != 0 ? r : qmf_AviEa_SetFolderCode(index->db, entry, code);
}
uint32_t qmf_AviApi_SetFolderCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t code) {
    return qmf_avi_TraceError(135, avi_unreported_SetFolderCode(index, entry, code), __LINE__);
}
static uint32_t avi_unreported_GetFolderCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* code) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_folder_class);
    return r != 0 ? r : qmf_AviEa_GetFolderCode(index->db, entry, code);
}
uint32_t qmf_AviApi_GetFolderCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* code) {
    return qmf_avi_TraceError(134, avi_unreported_GetFolderCode(index, entry, code), __LINE__);
}
uint32_t qmf_AviApi_GetFolderAttributeWord(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* word) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_folder_class);
    return r != 0 ? r : qmf_AviEa_GetFolderAttributeWord(index->db, entry, word);
}
uint32_t qmf_AviApi_SetFolderWordValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_folder_class);
    return r != 0 ? r : qmf_AviPeda_SetWordValue(index->db, entry, value);
}
uint32_t qmf_AviApi_GetFolderWordValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found, uint32_t* value) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_folder_class);
    return r != 0 ? r : qmf_AviPeda_GetWordValue(index->db, entry, found, value);
}

uint32_t qmf_AviApi_GetNextContentSerial(qmf_AviIndex* index, uint32_t* high, uint32_t* low) {
    uint32_t r = avi_index_state(index, kAviStateIncomplete, kAviStateUsable);
    if (r != 0) return r;
    return high == nullptr || low == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT
                                             : qmf_AviDb_GetNextContentSerial(index->db, high, low);
}

// ---- entry-level blocks, links and words -----------------------------------------------------

uint32_t qmf_AviApi_ShrinkEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t wanted) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_ShrinkEntry(index->db, entry, wanted);
}
uint32_t qmf_AviApi_GetEntryBlockList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                      uint32_t* blocks) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_GetEntryBlockList(index->db, entry, start, count, blocks);
}
uint32_t qmf_AviApi_GetBlockExtensionLink(qmf_AviIndex* index, uint32_t block, uint32_t* link) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_GetExtensionLink(index->db, block, link);
}
uint32_t qmf_AviApi_GetBlockThumbnailLink(qmf_AviIndex* index, uint32_t block, uint32_t* link) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_GetThumbnailLink(index->db, block, link);
}
uint32_t qmf_AviApi_GetEntryThumbnailAreaNumber(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* area) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviEa_GetThumbnailAreaNumber(index->db, entry, area);
}
uint32_t qmf_AviApi_GetEntryTypeWord(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* word) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviEa_GetTypeWord(index->db, entry, word);
}

uint32_t qmf_AviApi_DeleteEntryCodedString(qmf_AviIndex* index, qmf_AviEntryId entry) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_DeleteItem(index->db, entry, kAviTrCodedStringTag);
}
uint32_t qmf_AviApi_SetEntryCodedString(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t code, uint32_t length,
                                        const uint8_t* bytes) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_SetCodedString(index->db, entry, code, length, bytes);
}
uint32_t qmf_AviApi_GetEntryCodedStringInfo(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                            uint16_t* code, uint32_t* length) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_GetCodedStringInfo(index->db, entry, found, code, length);
}
uint32_t qmf_AviApi_DeleteEntryCodedStringPart(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position,
                                               uint32_t count) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_DeleteCodedStringPart(index->db, entry, position, count);
}
uint32_t qmf_AviApi_InsertEntryCodedStringPart(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position,
                                               uint32_t count, const uint8_t* bytes) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_InsertCodedStringPart(index->db, entry, position, count, bytes);
}
uint32_t qmf_AviApi_WriteEntryCodedStringPart(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position,
                                              uint32_t count, const uint8_t* bytes) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_WriteCodedStringPart(index->db, entry, position, count, bytes);
}
uint32_t qmf_AviApi_ReadEntryCodedStringPart(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position,
                                             uint32_t count, uint8_t* out) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_ReadCodedStringPart(index->db, entry, position, count, out);
}
static uint32_t avi_unreported_DeleteEntryText(qmf_AviIndex* index, qmf_AviEntryId entry) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_DeleteItem(index->db, entry, kAviTrCodedTextTag);
}
uint32_t qmf_AviApi_DeleteEntryText(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return qmf_avi_TraceError(106, avi_unreported_DeleteEntryText(index, entry), __LINE__);
}
static uint32_t avi_unreported_SetEntryText(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t value, uint16_t code,
                                            const uint16_t* text) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_SetCodedText(index->db, entry, value, code, text);
}
uint32_t qmf_AviApi_SetEntryText(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t value, uint16_t code,
                                 const uint16_t* text) {
    return qmf_avi_TraceError(105, avi_unreported_SetEntryText(index, entry, value, code, text), __LINE__);
}
static uint32_t avi_unreported_GetEntryText(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* text,
                                            uint32_t capacity) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_GetCodedTextData(index->db, entry, text, capacity);
}
uint32_t qmf_AviApi_GetEntryText(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* text, uint32_t capacity) {
    return qmf_avi_TraceError(104, avi_unreported_GetEntryText(index, entry, text, capacity), __LINE__);
}
static uint32_t avi_unreported_GetEntryTextInfo(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found,
                                                uint16_t* value, uint16_t* code, uint32_t* length) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_GetCodedTextInfo(index->db, entry, found, value, code, length);
}
uint32_t qmf_AviApi_GetEntryTextInfo(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found, uint16_t* value,
                                     uint16_t* code, uint32_t* length) {
    return qmf_avi_TraceError(103, avi_unreported_GetEntryTextInfo(index, entry, found, value, code, length), __LINE__);
}
uint32_t qmf_AviApi_DeleteEntryUserCode(qmf_AviIndex* index, qmf_AviEntryId entry) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_DeleteItem(index->db, entry, kAviTrUserCodeTag);
}
uint32_t qmf_AviApi_GetEntryUserCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* code) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_GetUInt16Item(index->db, entry, code);
}
uint32_t qmf_AviApi_HasEntryUserCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_not_registry);
    return r != 0 ? r : qmf_AviPeda_ItemExists(index->db, entry, kAviTrUserCodeTag, found);
}

// ---- movie and still contents ----------------------------------------------------------------

namespace {

// The list of parent P a new content of the kind goes into: a content parent must not hold
// the other kind's list and gives its mixed list when it has one, else its own kind's; a
// folder gives its own kind's list, else the mixed one (13 with neither).
uint32_t avi_tr_content_list(qmf_AviIndex* index, qmf_AviEntryId parent, uint8_t kind, uint8_t* list,
                             uint8_t* parentKind) {
    uint8_t pcls = 0;
    uint32_t r = avi_tr_kind_class(index, parent, parentKind, &pcls);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    bool own = false, mixed = false, other = false;
    const uint8_t otherKind = kind == kAviTrMovie ? kAviTrStill : kAviTrMovie;
    if (pcls == 1) {
        r = avi_tr_has_list(db, parent, otherKind, &other);
        if (r == 0 && other) r = QMF_AVI_ERR_NOT_USABLE;
        if (r == 0) r = avi_tr_has_list(db, parent, kAviTrMixed, &mixed);
        *list = mixed ? kAviTrMixed : kind;
        return r;
    }
    if (*parentKind != kAviTrFolder) return QMF_AVI_ERR_ENTRY_TYPE;
    r = avi_tr_has_list(db, parent, kind, &own);
    if (r == 0 && !own) r = avi_tr_has_list(db, parent, kAviTrMixed, &mixed);
    if (r == 0 && !own && !mixed) r = QMF_AVI_ERR_NOT_USABLE;
    *list = own ? kind : kAviTrMixed;
    return r;
}

struct AviTrContentArgs {
    uint32_t position, parentTime, flagNibble, creationTime, modificationTime, duration, ptsDuration, word32,
        recordNumber;
    const qmf_AviMovieInfo* info;
    uint16_t userCode;
    uint32_t blocks;
};

uint32_t avi_tr_new_content(qmf_AviIndex* index, uint8_t kind, qmf_AviEntryId parent, const AviTrContentArgs& a,
                            qmf_AviEntryId* out) {
    uint8_t list = 0, pkind = 0;
    uint32_t r = avi_tr_content_list(index, parent, kind, &list, &pkind);
    if (r != 0) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDb* db = index->db;
    uint32_t high = 0, low = 0;
    r = avi_tr_check_record_number(db, a.recordNumber);
    if (r == 0) r = avi_tr_next_serial(db, &high, &low);
    if (r == 0 && a.position != kQmfAviAtEnd) {
        uint32_t n = 0;
        r = avi_tr_count(db, parent, list, &n);
        if (r == 0 && a.position > n) r = QMF_AVI_ERR_RANGE;
    }
    if (r != 0) return r;
    qmf_AviEntryId e = 0;
    r = qmf_AviDb_CreateEntry(db, parent, kind, a.blocks, &e);
    if (r == 0) r = qmf_AviEa_SetContentFlagNibble(db, e, a.flagNibble & 0xFFu);
    if (r == 0) r = avi_tr_stamp(db, e, a.creationTime, a.modificationTime);
    if (r == 0) r = qmf_AviEa_SetDuration(db, e, a.duration, a.ptsDuration);
    if (r == 0) r = qmf_AviEa_SetWord32(db, e, a.word32);
    if (r == 0) r = qmf_AviEa_SetRecordNumber(db, e, static_cast<uint16_t>(a.recordNumber));
    if (r == 0) r = qmf_AviEa_SetSerialNumber(db, e, high, low);
    if (r == 0 && a.info != nullptr) {
        r = qmf_AviEa_SetWord46(db, e, a.info->word46);
        if (r == 0) r = qmf_AviEa_SetWord50(db, e, a.info->word50);
        if (r == 0) r = qmf_AviEa_SetStringData(db, e, a.info->stringId, a.info->stringData);
    } else if (r == 0) {
        r = qmf_AviEa_SetContentFlagBit15(db, e, 1);
    }
    if (r == 0) r = avi_tr_user_code(db, e, a.userCode);
    if (r == 0) r = avi_tr_advance_serial(db, high, low);
    if (r == 0) r = avi_tr_list_content(index, parent, list, a.position, a.creationTime, e);
    if (r == 0 && pkind == kAviTrFolder) r = qmf_AviEa_SetFolderModificationTime(db, parent, a.parentTime);
    if (r == 0) *out = e;
    return r;
}

}  // namespace

uint32_t qmf_AviApi_InsertMovieContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t position,
                                            uint32_t parentTime, uint32_t flagNibble, uint32_t creationTime,
                                            uint32_t modificationTime, uint32_t duration, uint32_t ptsDuration,
                                            uint32_t word32, uint32_t recordNumber, const qmf_AviMovieInfo* info,
                                            uint16_t userCode, uint32_t blocks, qmf_AviEntryId* out) {
    const AviTrContentArgs a{position, parentTime,   flagNibble, creationTime, modificationTime, duration,
                             ptsDuration, word32,    recordNumber, info,       userCode,         blocks};
    return avi_tr_new_content(index, kAviTrMovie, parent, a, out);
}

uint32_t qmf_AviApi_AppendMovieContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t parentTime,
                                            uint32_t flagNibble, uint32_t creationTime, uint32_t modificationTime,
                                            uint32_t duration, uint32_t ptsDuration, uint32_t word32,
                                            uint32_t recordNumber, const qmf_AviMovieInfo* info, uint16_t userCode,
                                            uint32_t blocks, qmf_AviEntryId* out) {
    return qmf_AviApi_InsertMovieContentEntry(index, parent, kQmfAviAtEnd, parentTime, flagNibble, creationTime,
                                              modificationTime, duration, ptsDuration, word32, recordNumber, info,
                                              userCode, blocks, out);
}

// The form that sets only words 46 and 50 of the description, for registrars that know
// nothing else of the movie.
uint32_t qmf_AviApi_AppendMovieContentEntrySimple(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t parentTime,
                                                  uint32_t creationTime, uint32_t modificationTime, uint32_t word46,
                                                  uint32_t word50, uint16_t userCode, uint32_t blocks,
                                                  qmf_AviEntryId* out) {
    const qmf_AviMovieInfo info{word46, word50, 0, {}};
    return qmf_AviApi_AppendMovieContentEntry(index, parent, parentTime, 0, creationTime, modificationTime, 0, 0, 0, 0,
                                              &info, userCode, blocks, out);
}

uint32_t qmf_AviApi_InsertStillContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t position,
                                            uint32_t parentTime, uint32_t flagNibble, uint32_t creationTime,
                                            uint32_t modificationTime, uint32_t word32, uint32_t recordNumber,
                                            uint16_t userCode, uint32_t blocks, qmf_AviEntryId* out) {
    // A still has no information block: its flag bit 15 is set.
    const AviTrContentArgs a{position, parentTime, flagNibble, creationTime, modificationTime, 0,
                             0,        word32,     recordNumber, nullptr,   userCode,         blocks};
    return avi_tr_new_content(index, kAviTrStill, parent, a, out);
}

uint32_t qmf_AviApi_AppendStillContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t parentTime,
                                            uint32_t flagNibble, uint32_t creationTime, uint32_t modificationTime,
                                            uint32_t word32, uint32_t recordNumber, uint16_t userCode,
                                            uint32_t blocks, qmf_AviEntryId* out) {
    return qmf_AviApi_InsertStillContentEntry(index, parent, kQmfAviAtEnd, parentTime, flagNibble, creationTime,
                                              modificationTime, word32, recordNumber, userCode, blocks, out);
}

uint32_t qmf_AviApi_DeleteStillContentEntry(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t time) {
    return avi_tr_delete_content(index, content, kAviTrStill, time);
}
uint32_t qmf_AviApi_DeleteMovieContentEntry(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t time) {
    return avi_tr_delete_content(index, content, kAviTrMovie, time);
}

uint32_t qmf_AviApi_CreateContentSubList(qmf_AviIndex* index, qmf_AviEntryId content) {
    uint32_t r = avi_tr_check(index, content, avi_tr_content_class);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    bool movies = false, stills = false, mixed = false;
    r = avi_tr_has_list(db, content, kAviTrMovie, &movies);
    if (r == 0) r = avi_tr_has_list(db, content, kAviTrStill, &stills);
    if (r == 0 && (movies || stills)) r = QMF_AVI_ERR_NOT_USABLE;
    if (r == 0) r = avi_tr_has_list(db, content, kAviTrMixed, &mixed);
    return r != 0 || mixed ? r : qmf_AviPeda_AddLinkList(db, content, kAviTrMixed);
}

// ---- bookmarks and extension entries ---------------------------------------------------------

uint32_t qmf_AviApi_CreateBookmarkEntry(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t time,
                                        uint32_t timeOffset, uint16_t userCode, uint32_t blocks, qmf_AviEntryId* out) {
    uint32_t r = avi_tr_check(index, content, avi_tr_content_class);
    if (r != 0) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDb* db = index->db;
    qmf_AviEntryId e = 0;
    uint32_t offset = 0, position = 0;
    r = qmf_AviDb_CreateEntry(db, content, kAviTrBookmark, blocks, &e);
    if (r == 0) r = avi_tr_stamp(db, e, time, time);
    if (r == 0) r = qmf_AviPeda_AddBookmarkTimeOffset(db, e, timeOffset);
    if (r == 0) r = avi_tr_user_code(db, e, userCode);
    if (r == 0) r = qmf_AviPeda_GetBookmarkTimeOffset(db, e, &offset);
    if (r == 0)
        r = qmf_AviIndex_FindOrderedPosition(index, content, kAviTrBookmark, db, avi_tr_offset_key, 1, offset,
                                             &position);
    if (r == 0) r = qmf_AviPeda_InsertLinkAt(db, content, kAviTrBookmark, position, e);
    if (r == 0) *out = e;
    return r;
}

uint32_t qmf_AviApi_DeleteBookmarkEntry(qmf_AviIndex* index, qmf_AviEntryId bookmark) {
    return avi_tr_delete_attachment(index, bookmark, kAviTrBookmark);
}

uint32_t qmf_AviApi_GetBookmarkTimeOffset(qmf_AviIndex* index, qmf_AviEntryId bookmark, uint32_t* timeOffset) {
    uint32_t r = avi_tr_kind_is(index, bookmark, kAviTrBookmark);
    return r != 0 ? r : qmf_AviPeda_GetBookmarkTimeOffset(index->db, bookmark, timeOffset);
}

uint32_t qmf_AviApi_CreateExtensionEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t time,
                                         uint16_t userCode, uint32_t blocks, qmf_AviEntryId* out) {
    uint32_t r = avi_tr_check(index, parent, [](uint8_t, uint8_t c) { return c == 0 || c == 1; });
    if (r != 0) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDb* db = index->db;
    qmf_AviEntryId e = 0;
    r = qmf_AviDb_CreateEntry(db, parent, kAviTrExtension, blocks, &e);
    if (r == 0) r = avi_tr_stamp(db, e, time, time);
    if (r == 0) r = qmf_AviPeda_AddShortExtDataTable(db, e);  // its length 6 and no item
    if (r == 0) r = avi_tr_user_code(db, e, userCode);
    if (r == 0) r = qmf_AviPeda_AppendLink(db, parent, kAviTrExtension, e);
    if (r == 0) *out = e;
    return r;
}

uint32_t qmf_AviApi_DeleteExtensionEntry(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return avi_tr_delete_attachment(index, entry, kAviTrExtension);
}

uint32_t qmf_AviApi_SetAttachmentCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_attachment_class);
    return r != 0 ? r : qmf_AviEa_SetAttachmentCreationTime(index->db, entry, time);
}
uint32_t qmf_AviApi_GetAttachmentCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_attachment_class);
    return r != 0 ? r : qmf_AviEa_GetAttachmentCreationTime(index->db, entry, time);
}
uint32_t qmf_AviApi_GetAttachmentModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_attachment_class);
    return r != 0 ? r : qmf_AviEa_GetAttachmentModificationTime(index->db, entry, time);
}
uint32_t qmf_AviApi_GetAttachmentAttributeWord(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* word) {
    uint32_t r = avi_tr_check(index, entry, avi_tr_attachment_class);
    return r != 0 ? r : qmf_AviEa_GetAttachmentAttributeWord(index->db, entry, word);
}

// ---- content attributes ----------------------------------------------------------------------

namespace {
uint32_t avi_tr_content(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return avi_tr_check(index, entry, avi_tr_content_class);
}
// Contents other than stills.
uint32_t avi_tr_texted_content(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return avi_tr_check(index, entry, [](uint8_t k, uint8_t c) { return c == 1 && k != kAviTrStill; });
}
}  // namespace

uint32_t qmf_AviApi_DeleteContentText(qmf_AviIndex* index, qmf_AviEntryId entry) {
    uint32_t r = avi_tr_texted_content(index, entry);
    return r != 0 ? r : qmf_AviPeda_DeleteItem(index->db, entry, kAviTrTextTag);
}
uint32_t qmf_AviApi_SetContentText(qmf_AviIndex* index, qmf_AviEntryId entry, const char* text) {
    uint32_t r = avi_tr_texted_content(index, entry);
    return r != 0 ? r : qmf_AviPeda_SetString(index->db, entry, text);
}
uint32_t qmf_AviApi_GetContentText(qmf_AviIndex* index, qmf_AviEntryId entry, char* text, uint32_t capacity) {
    uint32_t r = avi_tr_texted_content(index, entry);
    return r != 0 ? r : qmf_AviPeda_GetString(index->db, entry, text, capacity);
}
uint32_t qmf_AviApi_GetContentTextLength(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* length) {
    uint32_t r = avi_tr_texted_content(index, entry);
    return r != 0 ? r : qmf_AviPeda_GetStringLength(index->db, entry, length);
}

uint32_t qmf_AviApi_SetContentStringData(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t id, const uint8_t* data21) {
    uint32_t r = avi_tr_content(index, entry);
    if (r != 0) return r;
    char text[kQmfAviMaxIndexStringChars + 1];
    r = qmf_AviDb_GetIndexString(index->db, id, text);
    if (r == QMF_AVI_ERR_ABSENT) return QMF_AVI_ERR_NOT_REGISTERED;
    return r != 0 ? r : qmf_AviEa_SetStringData(index->db, entry, id, data21);
}
uint32_t qmf_AviApi_GetContentStringData(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* id, uint8_t* data21) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetStringData(index->db, entry, id, data21);
}
uint32_t qmf_AviApi_SetContentWord50(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_SetWord50(index->db, entry, value);
}
uint32_t qmf_AviApi_GetContentWord50(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetWord50(index->db, entry, value);
}
uint32_t qmf_AviApi_SetContentWord46(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_SetWord46(index->db, entry, value);
}
uint32_t qmf_AviApi_GetContentWord46(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetWord46(index->db, entry, value);
}
uint32_t qmf_AviApi_GetContentSerial(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* high, uint32_t* low) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetSerialNumber(index->db, entry, high, low);
}
uint32_t qmf_AviApi_SetContentRecordNumber(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t number) {
    uint32_t r = avi_tr_content(index, entry);
    if (r == 0) r = avi_tr_check_record_number(index->db, number);
    return r != 0 ? r : qmf_AviEa_SetRecordNumber(index->db, entry, static_cast<uint16_t>(number));
}
uint32_t qmf_AviApi_GetContentRecordNumber(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* number) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetRecordNumber(index->db, entry, number);
}
uint32_t qmf_AviApi_SetContentWord32(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_SetWord32(index->db, entry, value);
}
uint32_t qmf_AviApi_GetContentWord32(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetWord32(index->db, entry, value);
}
uint32_t qmf_AviApi_SetContentDuration(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t duration, uint32_t pts) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_SetDuration(index->db, entry, duration, pts);
}
uint32_t qmf_AviApi_GetContentDuration(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* duration, uint32_t* pts) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetDuration(index->db, entry, duration, pts);
}
uint32_t qmf_AviApi_SetContentModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_SetContentModificationTime(index->db, entry, time);
}
uint32_t qmf_AviApi_GetContentModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetContentModificationTime(index->db, entry, time);
}
uint32_t qmf_AviApi_SetContentCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_SetContentCreationTime(index->db, entry, time);
}
uint32_t qmf_AviApi_GetContentCreationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* time) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetContentCreationTime(index->db, entry, time);
}
uint32_t qmf_AviApi_SetContentFlagNibble(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_SetContentFlagNibble(index->db, entry, value);
}
uint32_t qmf_AviApi_GetContentFlagNibble(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetContentFlagNibble(index->db, entry, value);
}
uint32_t qmf_AviApi_SetContentFlagBit4(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_SetContentFlagBit4(index->db, entry, value);
}
uint32_t qmf_AviApi_GetContentFlagBit4(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetContentFlagBit4(index->db, entry, value);
}
uint32_t qmf_AviApi_SetContentFlagBits6(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_SetContentFlagBits6(index->db, entry, value);
}
uint32_t qmf_AviApi_GetContentFlagBits6(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetContentFlagBits6(index->db, entry, value);
}
uint32_t qmf_AviApi_SetContentFlagBit14(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_SetContentFlagBit14(index->db, entry, value);
}
uint32_t qmf_AviApi_GetContentFlagBit14(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetContentFlagBit14(index->db, entry, value);
}
uint32_t qmf_AviApi_SetContentFlagBit15(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_SetContentFlagBit15(index->db, entry, value);
}
uint32_t qmf_AviApi_GetContentFlagBit15(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* value) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetContentFlagBit15(index->db, entry, value);
}
uint32_t qmf_AviApi_GetContentFlagWord(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* word) {
    uint32_t r = avi_tr_content(index, entry);
    return r != 0 ? r : qmf_AviEa_GetContentFlagWord(index->db, entry, word);
}
