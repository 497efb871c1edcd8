// The index object's two-sided relations: members of member folders and collections,
// references between contents, sub-contents and linked contents, play-list items with the
// play-list folder lists of their contents, a play-list folder's information record, and
// the ordered-insertion search of the creators.
//
// Every linking method writes the back side first and the forward side second; unlinking
// removes from the back side first. A position outside the forward list is refused before
// either side is written, so both sides stay in step.
#include "avindex/lib/avi_index_internal.h"

namespace {

// Entry kinds that the checks in this section compare against. Kind 18 is the one content kind
// that sub-content links refuse.
constexpr uint8_t kAviRlMemberFolder = 3, kAviRlPlayListFolder = 4, kAviRlCollection = 5, kAviRlStill = 18;
constexpr uint8_t kAviRlCollectionRegistry = 34, kAviRlExtension = kQmfAviExtensionEntryKind;
// Item tags, paired by relation. 258 on a source lists its destinations and 259 on a destination
// lists its sources; 264/265, 266/267 and 268/269 pair a holder's list with the content's list of
// holders in the same way. Tags 261 and 263 differ: each holds a single parent id, not a list.
constexpr uint16_t kAviRlRefDst = 258, kAviRlRefSrc = 259, kAviRlLinked = 260, kAviRlLinkedParent = 261,
                   kAviRlSub = 262, kAviRlSubParent = 263, kAviRlCollMembers = 264, kAviRlCollections = 265,
                   kAviRlMembers = 266, kAviRlMemberFolders = 267, kAviRlItems = 268, kAviRlPlayLists = 269,
                   kAviRlPlayListInfo = 291, kAviRlCollectionList = 306;
constexpr uint16_t kAviRlRecCollectionRegistry = 19;
// Counted in 16-bit values, so the record must be at least 10 bytes long.
constexpr uint32_t kAviRlInfoValues = 5;

// Returns 0 when the entry has the wanted kind. Callers read index->db only after a check like
// this has returned 0.
uint32_t avi_rl_kind(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t kind) {
    return avi_index_entry_of_kind(index, entry, kind);
}
uint32_t avi_rl_content(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return avi_index_entry_of_class(index, entry, 1);
}
// A content other than a still.
uint32_t avi_rl_composite(qmf_AviIndex* index, qmf_AviEntryId entry) {
    uint8_t kind = 0, cls = 0;
    uint32_t r = avi_index_kind_class(index, entry, &kind, &cls);
    // An error from the lookup wins. After that, a class 1 entry of kind 18 gets the same type
    // error as an entry of another class.
    return r != 0 ? r : cls == 1 && kind != kAviRlStill ? 0 : QMF_AVI_ERR_ENTRY_TYPE;
}

// Takes the result of the caller's entry check as an argument, so each public getter stays a
// single expression. A failed check is returned before index->db is read, and it also takes
// precedence over a null count.
uint32_t avi_rl_count(qmf_AviIndex* index, uint32_t checked, qmf_AviEntryId entry, uint16_t tag, uint32_t* count) {
    if (checked != 0) return checked;
    return count == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT : qmf_AviPeda_GetIdCount(index->db, entry, tag, count);
}
// Same pattern as avi_rl_count: a nonzero checked is handed straight back, and the list is not
// read.
uint32_t avi_rl_range(qmf_AviIndex* index, uint32_t checked, qmf_AviEntryId entry, uint16_t tag, uint32_t first,
                      uint32_t count, qmf_AviEntryId* ids) {
    return checked != 0 ? checked : qmf_AviPeda_GetIdRange(index->db, entry, tag, first, count, ids);
}

// 12 for an insert position past the list's end (kQmfAviAtEnd appends).
uint32_t avi_rl_position_fits(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t position) {
    // Appending is valid for a list of any length, so the count is not read at all.
    if (position == kQmfAviAtEnd) return 0;
    uint32_t n = 0, r = qmf_AviPeda_GetIdCount(db, entry, tag, &n);
    // A position equal to the count is allowed and means insertion behind the last id. With three
    // ids, 0 to 3 pass and 4 is refused.
    return r != 0 ? r : position > n ? QMF_AVI_ERR_RANGE : 0;
}
// Expects a position that avi_rl_position_fits has already accepted. By the time this runs the
// back side has been written, so a refusal here would come too late to keep both sides equal.
uint32_t avi_rl_put(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t position, qmf_AviEntryId id) {
    return position == kQmfAviAtEnd ? qmf_AviPeda_AppendId(db, entry, tag, id)
                                    : qmf_AviPeda_InsertIdAt(db, entry, tag, position, id);
}

// A member of a member folder (kind 3) or a collection (kind 5).
uint32_t avi_rl_add_member(qmf_AviIndex* index, uint8_t kind, qmf_AviEntryId holder, uint32_t position, uint32_t time,
                           qmf_AviEntryId content) {
    uint32_t r = avi_rl_kind(index, holder, kind);
    if (r == 0) r = avi_rl_content(index, content);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    const uint16_t forward = kind == kAviRlMemberFolder ? kAviRlMembers : kAviRlCollMembers;
    const uint16_t back = kind == kAviRlMemberFolder ? kAviRlMemberFolders : kAviRlCollections;
    uint32_t found = 0;
    // Only folders need this test. A collection gets its member list item when it is created,
    // while a folder may exist without one and then takes no members.
    if (kind == kAviRlMemberFolder) {
        r = qmf_AviPeda_ItemExists(db, holder, forward, &found);
        if (r == 0 && !found) r = QMF_AVI_ERR_NOT_USABLE;  // made to hold sub-folders
    }
    if (r == 0) r = avi_rl_position_fits(db, holder, forward, position);
    if (r == 0) r = qmf_AviPeda_AppendId(db, content, back, holder);
    if (r == 0) r = avi_rl_put(db, holder, forward, position, content);
    // The holder's modification time changes only after both lists have been written, so a refused
    // insertion leaves it as it was.
    return r != 0 ? r : qmf_AviEa_SetFolderModificationTime(db, holder, time);
}

// Mirror of avi_rl_add_member with the same tag pairs. The content loses the holder's id first,
// then the holder loses the content's id, and the holder's time is set last.
uint32_t avi_rl_remove_member(qmf_AviIndex* index, uint8_t kind, qmf_AviEntryId holder, uint32_t time,
                              qmf_AviEntryId content) {
    uint32_t r = avi_rl_kind(index, holder, kind);
    if (r == 0) r = avi_rl_content(index, content);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    r = qmf_AviPeda_RemoveId(db, content, kind == kAviRlMemberFolder ? kAviRlMemberFolders : kAviRlCollections, holder);
    if (r == 0) r = qmf_AviPeda_RemoveId(db, holder, kind == kAviRlMemberFolder ? kAviRlMembers : kAviRlCollMembers,
                                         content);
    return r != 0 ? r : qmf_AviEa_SetFolderModificationTime(db, holder, time);
}

// Records that source refers to dest. Both must be contents, and a given pair is recorded at most
// once.
uint32_t avi_rl_add_reference(qmf_AviIndex* index, qmf_AviEntryId source, uint32_t position, qmf_AviEntryId dest) {
    uint32_t r = avi_rl_content(index, source);
    if (r == 0) r = avi_rl_content(index, dest);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    uint32_t there = 0;
    // Looking at one side is enough, because both sides of a reference are written together. The
    // destination's list of sources is the one searched.
    r = qmf_AviPeda_ContainsId(db, dest, kAviRlRefSrc, source, &there);
    // An existing reference counts as success: nothing is written and the old position stays. This
    // comes before the position check, so repeating a reference returns 0 even with a position
    // past the end.
    if (r != 0 || there) return r;
    r = avi_rl_position_fits(db, source, kAviRlRefDst, position);
    if (r == 0) r = qmf_AviPeda_AppendId(db, dest, kAviRlRefSrc, source);
    return r != 0 ? r : avi_rl_put(db, source, kAviRlRefDst, position, dest);
}

// A sub-content (tags 262/263, no stills) or a linked content (tags 260/261) of its tree
// parent.
uint32_t avi_rl_link(qmf_AviIndex* index, bool sub, qmf_AviEntryId parent, uint32_t position, qmf_AviEntryId child) {
    uint32_t r = sub ? avi_rl_composite(index, parent) : avi_rl_content(index, parent);
    if (r == 0) r = sub ? avi_rl_composite(index, child) : avi_rl_content(index, child);
    if (r != 0) return r;
    if (parent == child) return QMF_AVI_ERR_NOT_USABLE;
    qmf_AviDb* db = index->db;
    const uint16_t forward = sub ? kAviRlSub : kAviRlLinked, back = sub ? kAviRlSubParent : kAviRlLinkedParent;
    qmf_AviEntryId treeParent = 0, linked = 0;
    r = qmf_AviEa_GetParentEntry(db, child, &treeParent);
    // Callers must have created or placed the child below this parent beforehand. Any other tree
    // parent is refused before anything is written.
    if (r == 0 && treeParent != parent) r = QMF_AVI_ERR_NOT_USABLE;
    if (r == 0) r = qmf_AviPeda_GetUInt32Item(db, child, back, &linked);
    // The back item has room for one parent id, and 0 means the child is free. Linking the same
    // child to the same parent twice is therefore refused, unlike a repeated reference, which
    // succeeds quietly.
    if (r == 0 && linked != 0) r = QMF_AVI_ERR_NOT_USABLE;
    if (r == 0) r = avi_rl_position_fits(db, parent, forward, position);
    // Sets a single value where the other relations append to a list. The zero check above ensures
    // that no earlier parent id is overwritten.
    if (r == 0) r = qmf_AviPeda_SetUInt32Item(db, child, back, parent);
    return r != 0 ? r : avi_rl_put(db, parent, forward, position, child);
}

// Undoes avi_rl_link using the same type checks and tags. The child keeps its place in the entry
// tree, since only the two link items are changed.
uint32_t avi_rl_unlink(qmf_AviIndex* index, bool sub, qmf_AviEntryId parent, qmf_AviEntryId child) {
    uint32_t r = sub ? avi_rl_composite(index, parent) : avi_rl_content(index, parent);
    if (r == 0) r = sub ? avi_rl_composite(index, child) : avi_rl_content(index, child);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    const uint16_t forward = sub ? kAviRlSub : kAviRlLinked, back = sub ? kAviRlSubParent : kAviRlLinkedParent;
    qmf_AviEntryId linked = 0;
    r = qmf_AviPeda_GetUInt32Item(db, child, back, &linked);
    if (r != 0 || linked != parent) return r;  // linked elsewhere or not at all: nothing to undo
    // The whole item goes, not just its value, so the child counts as unlinked and avi_rl_link can
    // accept it again.
    r = qmf_AviPeda_DeleteItem(db, child, back);
    return r != 0 ? r : qmf_AviPeda_RemoveId(db, parent, forward, child);
}

}  // namespace

// ---- members of member folders -------------------------------------------------------------

uint32_t qmf_AviApi_InsertFolderMemberEntry(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t position,
                                            uint32_t time, qmf_AviEntryId content) {
    // Insertion and appending share one helper; appending simply passes kQmfAviAtEnd as the
    // position.
    return avi_rl_add_member(index, kAviRlMemberFolder, folder, position, time, content);
}
uint32_t qmf_AviApi_AppendFolderMemberEntry(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                            qmf_AviEntryId content) {
    return avi_rl_add_member(index, kAviRlMemberFolder, folder, kQmfAviAtEnd, time, content);
}
uint32_t qmf_AviApi_RemoveFolderMemberEntry(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                            qmf_AviEntryId content) {
    return avi_rl_remove_member(index, kAviRlMemberFolder, folder, time, content);
}
uint32_t qmf_AviApi_GetFolderMemberEntryList(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t first,
                                             uint32_t count, qmf_AviEntryId* ids) {
    return avi_rl_range(index, avi_rl_kind(index, folder, kAviRlMemberFolder), folder, kAviRlMembers, first, count,
                        ids);
}
uint32_t qmf_AviApi_GetFolderMemberEntryCount(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t* count) {
    return avi_rl_count(index, avi_rl_kind(index, folder, kAviRlMemberFolder), folder, kAviRlMembers, count);
}
// The reverse view of the membership: reads the content's own list of folders under tag 267, so no
// folder has to be searched.
uint32_t qmf_AviApi_GetMemberFolderEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                             uint32_t count, qmf_AviEntryId* ids) {
    return avi_rl_range(index, avi_rl_content(index, content), content, kAviRlMemberFolders, first, count, ids);
}
uint32_t qmf_AviApi_GetMemberFolderEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count) {
    return avi_rl_count(index, avi_rl_content(index, content), content, kAviRlMemberFolders, count);
}

// ---- collections -----------------------------------------------------------------------------

uint32_t qmf_AviApi_CreateCollectionEntry(qmf_AviIndex* index, qmf_AviEntryId registry, uint32_t time,
                                          uint16_t userCode, uint32_t blocks, qmf_AviEntryId* out) {
    uint32_t r = avi_rl_kind(index, registry, kAviRlCollectionRegistry);
    if (r != 0) return r;
    // Tested before the entry is created, so a null out leaves no collection behind that the
    // caller could not name.
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDb* db = index->db;
    qmf_AviEntryId e = 0;
    // The parent argument is 0, so the collection is not placed below the registry in the entry
    // tree. The registry knows it only through the id list under tag 306.
    r = qmf_AviDb_CreateEntry(db, 0, kAviRlCollection, blocks, &e);
    if (r == 0) r = qmf_AviEa_SetFolderCreationTime(db, e, time);
    if (r == 0) r = qmf_AviEa_SetFolderModificationTime(db, e, time);
    // The empty member list marks the collection as ready to take members and lets the count be
    // read before the first one arrives.
    if (r == 0) r = qmf_AviPeda_AddEmptyItem(db, e, kAviRlCollMembers);
    // kQmfAviNoUserCode means that no code item is stored at all.
    if (r == 0 && userCode != kQmfAviNoUserCode) r = qmf_AviPeda_SetUInt16Item(db, e, userCode);
    // Registration comes last, so the list does not name a collection whose times and member list
    // are still missing.
    if (r == 0) r = qmf_AviPeda_AppendId(db, registry, kAviRlCollectionList, e);
    if (r == 0) *out = e;
    return r;
}

// Deletes a collection only when it is empty, taking it off the registry's list before the entry
// itself is removed.
uint32_t qmf_AviApi_DeleteCollectionEntry(qmf_AviIndex* index, qmf_AviEntryId collection) {
    uint32_t r = avi_rl_kind(index, collection, kAviRlCollection);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    uint32_t n = 0, members = 0, at = 0;
    qmf_AviEntryId registry = 0;
    r = qmf_AviPeda_GetLinkCount(db, collection, kAviRlExtension, &n);
    if (r == 0) r = qmf_AviPeda_GetIdCount(db, collection, kAviRlCollMembers, &members);
    // Members carry this collection's id in their own lists under tag 265, so deleting a
    // collection that still has members would leave those ids pointing at nothing. Linked
    // extension entries block the deletion too; callers must remove both kinds first.
    if (r == 0 && (n != 0 || members != 0)) r = QMF_AVI_ERR_NOT_USABLE;
    if (r == 0) r = avi_db_find_record(db, kAviRlRecCollectionRegistry, &at);
    // The caller does not pass the registry, so its entry id is read from the first 32-bit value
    // of record 19. An id of 0 means there is no registry, and the deletion stops with
    // QMF_AVI_ERR_MISSING.
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, at, 0, &registry));
    if (r == 0 && registry == 0) r = QMF_AVI_ERR_MISSING;
    // The order matters: were the entry deleted first, a failure here would leave the registry
    // listing an id that no longer exists.
    if (r == 0) r = qmf_AviPeda_RemoveId(db, registry, kAviRlCollectionList, collection);
    return r != 0 ? r : qmf_AviDb_DeleteEntry(db, collection);
}

// Holds the actual insertion, so that the public method below can pass its result through the
// trace call in one place.
static uint32_t avi_unreported_InsertCollectionMemberEntry(qmf_AviIndex* index, qmf_AviEntryId collection,
                                                           uint32_t position, uint32_t time, qmf_AviEntryId content) {
    return avi_rl_add_member(index, kAviRlCollection, collection, position, time, content);
}
uint32_t qmf_AviApi_InsertCollectionMemberEntry(qmf_AviIndex* index, qmf_AviEntryId collection, uint32_t position,
                                                uint32_t time, qmf_AviEntryId content) {
    // Callers receive what the trace call returns. The other collection methods return their
    // helper's result directly.
    return qmf_avi_TraceError(196, avi_unreported_InsertCollectionMemberEntry(index, collection, position, time,
                                                                              content), __LINE__);
}
uint32_t qmf_AviApi_AppendCollectionMemberEntry(qmf_AviIndex* index, qmf_AviEntryId collection, uint32_t time,
                                                qmf_AviEntryId content) {
    return avi_rl_add_member(index, kAviRlCollection, collection, kQmfAviAtEnd, time, content);
}
uint32_t qmf_AviApi_RemoveCollectionMemberEntry(qmf_AviIndex* index, qmf_AviEntryId collection, uint32_t time,
                                                qmf_AviEntryId content) {
    return avi_rl_remove_member(index, kAviRlCollection, collection, time, content);
}
uint32_t qmf_AviApi_GetCollectionMemberEntryList(qmf_AviIndex* index, qmf_AviEntryId collection, uint32_t first,
                                                 uint32_t count, qmf_AviEntryId* ids) {
    return avi_rl_range(index, avi_rl_kind(index, collection, kAviRlCollection), collection, kAviRlCollMembers, first,
                        count, ids);
}
uint32_t qmf_AviApi_GetCollectionMemberEntryCount(qmf_AviIndex* index, qmf_AviEntryId collection, uint32_t* count) {
    return avi_rl_count(index, avi_rl_kind(index, collection, kAviRlCollection), collection, kAviRlCollMembers, count);
}
// Reads the relation from the content's side: the collections that contain it, from tag 265.
uint32_t qmf_AviApi_GetCollectionEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                           uint32_t count, qmf_AviEntryId* ids) {
    return avi_rl_range(index, avi_rl_content(index, content), content, kAviRlCollections, first, count, ids);
}
uint32_t qmf_AviApi_GetCollectionEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count) {
    return avi_rl_count(index, avi_rl_content(index, content), content, kAviRlCollections, count);
}

// ---- references ------------------------------------------------------------------------------

uint32_t qmf_AviApi_InsertReferenceEntry(qmf_AviIndex* index, qmf_AviEntryId source, uint32_t position,
                                         qmf_AviEntryId destination) {
    return avi_rl_add_reference(index, source, position, destination);
}
uint32_t qmf_AviApi_AppendReferenceEntry(qmf_AviIndex* index, qmf_AviEntryId source, qmf_AviEntryId destination) {
    return avi_rl_add_reference(index, source, kQmfAviAtEnd, destination);
}
// Type checks cover both ends before anything is removed. The destination then drops the source
// from tag 259, and the source drops the destination from tag 258.
uint32_t qmf_AviApi_RemoveReferenceEntry(qmf_AviIndex* index, qmf_AviEntryId source, qmf_AviEntryId destination) {
    uint32_t r = avi_rl_content(index, source);
    if (r == 0) r = avi_rl_content(index, destination);
    if (r == 0) r = qmf_AviPeda_RemoveId(index->db, destination, kAviRlRefSrc, source);
    return r != 0 ? r : qmf_AviPeda_RemoveId(index->db, source, kAviRlRefDst, destination);
}
// Lists the contents that refer to this one. The Dst getters below go the other way and list what
// this one refers to.
uint32_t qmf_AviApi_GetReferenceSrcEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                             uint32_t count, qmf_AviEntryId* ids) {
    return avi_rl_range(index, avi_rl_content(index, content), content, kAviRlRefSrc, first, count, ids);
}
uint32_t qmf_AviApi_GetReferenceSrcEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count) {
    return avi_rl_count(index, avi_rl_content(index, content), content, kAviRlRefSrc, count);
}
uint32_t qmf_AviApi_GetReferenceDstEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                             uint32_t count, qmf_AviEntryId* ids) {
    return avi_rl_range(index, avi_rl_content(index, content), content, kAviRlRefDst, first, count, ids);
}
uint32_t qmf_AviApi_GetReferenceDstEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count) {
    return avi_rl_count(index, avi_rl_content(index, content), content, kAviRlRefDst, count);
}

// ---- sub-contents and linked contents --------------------------------------------------------

uint32_t qmf_AviApi_InsertSubContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t position,
                                          qmf_AviEntryId child) {
    return avi_rl_link(index, true, parent, position, child);
}
uint32_t qmf_AviApi_AppendSubContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, qmf_AviEntryId child) {
    return avi_rl_link(index, true, parent, kQmfAviAtEnd, child);
}
uint32_t qmf_AviApi_RemoveSubContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, qmf_AviEntryId child) {
    return avi_rl_unlink(index, true, parent, child);
}
// Reads the single parent id from tag 263, not the entry tree. A content can have a tree parent
// without being linked to it as a sub-content.
uint32_t qmf_AviApi_GetSubContentParent(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId* parent) {
    uint32_t r = avi_rl_composite(index, content);
    return r != 0 ? r : qmf_AviPeda_GetUInt32Item(index->db, content, kAviRlSubParent, parent);
}
uint32_t qmf_AviApi_GetSubContentEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                           uint32_t count, qmf_AviEntryId* ids) {
    return avi_rl_range(index, avi_rl_composite(index, content), content, kAviRlSub, first, count, ids);
}
uint32_t qmf_AviApi_GetSubContentEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count) {
    return avi_rl_count(index, avi_rl_composite(index, content), content, kAviRlSub, count);
}
// Linked contents are only appended here, so with sub set to false avi_rl_link always receives
// kQmfAviAtEnd.
uint32_t qmf_AviApi_AppendLinkedContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, qmf_AviEntryId child) {
    return avi_rl_link(index, false, parent, kQmfAviAtEnd, child);
}
uint32_t qmf_AviApi_RemoveLinkedContentEntry(qmf_AviIndex* index, qmf_AviEntryId parent, qmf_AviEntryId child) {
    return avi_rl_unlink(index, false, parent, child);
}
uint32_t qmf_AviApi_GetLinkedContentParent(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId* parent) {
    uint32_t r = avi_rl_content(index, content);
    return r != 0 ? r : qmf_AviPeda_GetUInt32Item(index->db, content, kAviRlLinkedParent, parent);
}
uint32_t qmf_AviApi_GetLinkedContentEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                              uint32_t count, qmf_AviEntryId* ids) {
    return avi_rl_range(index, avi_rl_content(index, content), content, kAviRlLinked, first, count, ids);
}
uint32_t qmf_AviApi_GetLinkedContentEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count) {
    return avi_rl_count(index, avi_rl_content(index, content), content, kAviRlLinked, count);
}

// ---- play-list items -------------------------------------------------------------------------

namespace {
// Checks the folder before the content, so when both are wrong the caller sees the folder's error.
uint32_t avi_rl_item_pair(qmf_AviIndex* index, qmf_AviEntryId folder, qmf_AviEntryId content) {
    uint32_t r = avi_rl_kind(index, folder, kAviRlPlayListFolder);
    return r != 0 ? r : avi_rl_content(index, content);
}
}  // namespace

uint32_t qmf_AviApi_GetPlayListItemEntryCount(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t* count) {
    return avi_rl_count(index, avi_rl_kind(index, folder, kAviRlPlayListFolder), folder, kAviRlItems, count);
}
uint32_t qmf_AviApi_GetPlayListItemEntryList(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t first,
                                             uint32_t count, qmf_AviEntryId* ids) {
    return avi_rl_range(index, avi_rl_kind(index, folder, kAviRlPlayListFolder), folder, kAviRlItems, first, count,
                        ids);
}

// Note the argument order: time comes before position here, while the member-folder and collection
// insertions take position first. Both are uint32_t, so a swap compiles without complaint. A
// content may be inserted more than once; each insertion also appends the folder's id to the
// content's list, which keeps the number of entries equal on both sides.
uint32_t qmf_AviApi_InsertPlayListItemEntry(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                            uint32_t position, qmf_AviEntryId content) {
    uint32_t r = avi_rl_item_pair(index, folder, content);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    r = avi_rl_position_fits(db, folder, kAviRlItems, position);
    if (r == 0) r = qmf_AviPeda_AppendId(db, content, kAviRlPlayLists, folder);
    if (r == 0) r = avi_rl_put(db, folder, kAviRlItems, position, content);
    return r != 0 ? r : qmf_AviEa_SetFolderModificationTime(db, folder, time);
}

// Refuses a play-list folder that has no item list, then leaves the work to the insertion method,
// which checks both entries again.
uint32_t qmf_AviApi_AppendPlayListItemEntry(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                            qmf_AviEntryId content) {
    uint32_t r = avi_rl_item_pair(index, folder, content);
    uint32_t found = 0;
    if (r == 0) r = qmf_AviPeda_ItemExists(index->db, folder, kAviRlItems, &found);
    if (r == 0 && !found) r = QMF_AVI_ERR_NOT_USABLE;  // made to hold sub-folders
    return r != 0 ? r : qmf_AviApi_InsertPlayListItemEntry(index, folder, time, kQmfAviAtEnd, content);
}

// Removes one occurrence by its index. For items A, B, A and position 2, the id read is A; A's
// list loses this folder once, and the item at index 2 goes. A, B remain, and A still lists the
// folder once.
uint32_t qmf_AviApi_DeletePlayListItemEntryAt(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                              uint32_t position) {
    uint32_t r = avi_rl_kind(index, folder, kAviRlPlayListFolder);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    qmf_AviEntryId content = 0;
    // The content's id must be fetched first, because it is needed to find the back side and is
    // gone from the list once the item is removed.
    r = qmf_AviPeda_GetIdRange(db, folder, kAviRlItems, position, 1, &content);
    if (r == 0) r = qmf_AviPeda_RemoveId(db, content, kAviRlPlayLists, folder);
    // Removal by index rather than by id, so that the chosen occurrence goes and not another copy
    // of the same content.
    if (r == 0) r = qmf_AviPeda_RemoveIdAt(db, folder, kAviRlItems, position);
    return r != 0 ? r : qmf_AviEa_SetFolderModificationTime(db, folder, time);
}

// Removes every occurrence of the content. Both sides use the All form, because a content inserted
// three times has three entries in each list.
uint32_t qmf_AviApi_RemovePlayListItemEntry(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                            qmf_AviEntryId content) {
    uint32_t r = avi_rl_item_pair(index, folder, content);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    r = qmf_AviPeda_RemoveIdAll(db, content, kAviRlPlayLists, folder);
    if (r == 0) r = qmf_AviPeda_RemoveIdAll(db, folder, kAviRlItems, content);
    return r != 0 ? r : qmf_AviEa_SetFolderModificationTime(db, folder, time);
}

// Counts list entries, not distinct folders: a content that was inserted twice into one folder has
// that folder's id in its list twice.
uint32_t qmf_AviApi_GetPlayListFolderEntryCount(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* count) {
    return avi_rl_count(index, avi_rl_content(index, content), content, kAviRlPlayLists, count);
}
uint32_t qmf_AviApi_GetPlayListFolderEntryList(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t first,
                                               uint32_t count, qmf_AviEntryId* ids) {
    return avi_rl_range(index, avi_rl_content(index, content), content, kAviRlPlayLists, first, count, ids);
}

// ---- a play-list folder's information (tag 291: five u16) --------------------------------------

namespace {
// The record's index; found 0 without one, 16385 when it is shorter than its five values.
uint32_t avi_rl_info(qmf_AviDb* db, qmf_AviEntryId folder, uint32_t* found, uint32_t* at) {
    uint32_t length = 0, r = qmf_AviEa_FindSubRecord(db, folder, kAviRlPlayListInfo, found, at);
    if (r == 0 && *found) r = qmf_AviEa_GetSubRecordLength(db, folder, *at, &length);
    // Fewer than 10 bytes is an error, exactly 10 or more passes. With no record at all the result
    // is 0 and found is 0, so callers can tell absent from damaged.
    return r == 0 && *found && length < 2 * kAviRlInfoValues ? QMF_AVI_ERR_MISSING : r;
}
}  // namespace

uint32_t qmf_AviApi_SetPlayListFolderInfo(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time,
                                          const uint16_t* values5) {
    uint32_t r = avi_rl_kind(index, folder, kAviRlPlayListFolder);
    if (r != 0) return r;
    if (values5 == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDb* db = index->db;
    uint32_t found = 0, at = 0;
    // Called for its length check: a record that is too short stops the update, while an absent
    // one lets the write go ahead.
    r = avi_rl_info(db, folder, &found, &at);
    if (r == 0) r = qmf_AviPeda_SetFiveWords(db, folder, values5);
    return r != 0 ? r : qmf_AviEa_SetFolderModificationTime(db, folder, time);
}

uint32_t qmf_AviApi_GetPlayListFolderInfo(qmf_AviIndex* index, qmf_AviEntryId folder, uint16_t* values5) {
    uint32_t r = avi_rl_kind(index, folder, kAviRlPlayListFolder);
    if (r != 0) return r;
    if (values5 == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, at = 0;
    // The length is verified before the five values are read into the caller's array. When there
    // is no record, the result comes from qmf_AviPeda_GetFiveWords.
    r = avi_rl_info(index->db, folder, &found, &at);
    return r != 0 ? r : qmf_AviPeda_GetFiveWords(index->db, folder, values5);
}

uint32_t qmf_AviApi_IsPlayListFolderInfoSet(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t* set) {
    uint32_t r = avi_rl_kind(index, folder, kAviRlPlayListFolder);
    if (r != 0) return r;
    // Tests only that the item exists, not its length. A record that is too short is still
    // reported as set, although reading it gives an error.
    return set == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT : qmf_AviPeda_ItemExists(index->db, folder, kAviRlPlayListInfo, set);
}

uint32_t qmf_AviApi_DeletePlayListFolderInfo(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t time) {
    uint32_t r = avi_rl_kind(index, folder, kAviRlPlayListFolder);
    if (r == 0) r = qmf_AviPeda_DeleteItem(index->db, folder, kAviRlPlayListInfo);
    return r != 0 ? r : qmf_AviEa_SetFolderModificationTime(index->db, folder, time);
}

// Accepts class 3 entries only, where the content methods above ask for class 1.
uint32_t qmf_AviApi_SetAttachmentModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time) {
    uint32_t r = avi_index_entry_of_class(index, entry, 3);
    return r != 0 ? r : qmf_AviEa_SetAttachmentModificationTime(index->db, entry, time);
}

// ---- ordered insertion -----------------------------------------------------------------------

uint32_t qmf_AviIndex_FindOrderedPosition(qmf_AviIndex* index, qmf_AviEntryId parent, uint8_t code, void* context,
                                          uint32_t (*keyOf)(void*, qmf_AviEntryId, uint32_t*), uint32_t ascending,
                                          uint32_t key, uint32_t* position) {
    // No entry check runs first in this method, so it has to test the index itself before reading
    // index->db.
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (keyOf == nullptr || position == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDb* db = index->db;
    uint32_t n = 0, r = qmf_AviPeda_GetLinkCount(db, parent, code, &n);
    // Searches from the end, so an entry that belongs last is placed after one key lookup.
    // Counting i from n down to 1 and reading i - 1 keeps the unsigned counter from wrapping, and
    // an empty list skips the loop.
    for (uint32_t i = n; r == 0 && i > 0; --i) {
        qmf_AviEntryId id = 0;
        uint32_t v = 0;
        r = qmf_AviPeda_GetLinkRange(db, parent, code, i - 1, 1, &id);
        // An error from the callback ends the search and is returned unchanged.
        if (r == 0) r = keyOf(context, id, &v);
        // Ascending with keys 10, 20, 20, 30 and a new key 20: i = 4 reads 30 and goes on, i = 3
        // reads 20 and stops with position 3, between the second 20 and 30. Descending with 30,
        // 20, 20, 10 also gives 3.
        if (r == 0 && (ascending ? v <= key : v >= key)) {
            *position = i;  // just after it: equal keys keep their order of arrival
            return 0;
        }
    }
    // Reached without error when the list is empty or the new key belongs before every existing
    // one.
    if (r == 0) *position = 0;
    return r;
}
