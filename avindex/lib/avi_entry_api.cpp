// The index object's entry queries, typed child lists, link-list lookups and moves, the
// changes of single entries, the next content serial, the registries' presence, the
// collection registry and the areas' allocation map entries. Each checks the state first
// (17), then the entry's kind or class (16388 for a dead id, 16389 for a wrong one).
#include <initializer_list>

#include "avindex/lib/avi_index_internal.h"

namespace {

// Numbers of fixed records in the index's record file, a numbering apart from the entry kinds
// below: 34 is the extension area's record here and the collection registry's kind there. Records
// 5, 18 and 19 keep a registry's entry id in their first word; 33 and 34 are only tested for
// presence here.
constexpr uint16_t kAviEqRecHeaderFields = 1, kAviEqRecRecordRegistry = 5, kAviEqRecOwnerRegistry = 18,
                   kAviEqRecCollectionRegistry = 19, kAviEqRecThumbTable = 33, kAviEqRecExtArea = 34;
// Entry kinds. Kinds 2, 3 and 4 are also passed as link list codes by the child folder lists
// below, so the list of child folders of kind 2 is list 2 of its parent. A change to one of these
// values changes both the type check and the list that is read.
constexpr uint8_t kAviEqRootKind = 1, kAviEqFolderKind = 2, kAviEqMemberFolderKind = 3, kAviEqPlayListFolderKind = 4,
                  kAviEqCollectionRegistryKind = 34, kAviEqAreaMapKind = 36;
// The sub-record that holds the collection registry's ids. Creation, the range read and the count
// must all use the same tag, or a registry just made would look as if it had no list.
constexpr uint16_t kAviEqCollectionTag = 306;

// The strict state check: the usable state alone passes. Callers return its error before they
// touch index->db. The registry lookups and the next serial use a wider check that takes the
// incomplete state too.
uint32_t avi_ea_usable(qmf_AviIndex* index) { return avi_index_state(index, kAviStateUsable); }

// The entry's kind and class, the kind read first.
uint32_t avi_ea_kind_class(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* kind, uint8_t* cls) {
    uint32_t r = avi_ea_usable(index);
    // The class is read only when the kind could be read, so the first error is the one returned.
    // Callers may use kind and cls only after a 0 result.
    if (r == 0) r = qmf_AviEa_GetEntryKind(index->db, entry, kind);
    if (r == 0) r = qmf_AviEa_GetEntryClass(index->db, entry, cls);
    return r;
}

// Gate for operations open to a whole class. A failed lookup keeps its own error code, so the
// caller can tell a dead id from a live entry of the wrong class.
uint32_t avi_ea_of_class(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t wanted) {
    uint8_t kind = 0, cls = 0;
    uint32_t r = avi_ea_kind_class(index, entry, &kind, &cls);
    return r != 0 ? r : cls == wanted ? 0 : QMF_AVI_ERR_ENTRY_TYPE;
}

// Gate for operations tied to one kind, such as the registries and the area maps. The class is
// read as well but only the kind is compared, and a lookup error again comes before the type
// error.
uint32_t avi_ea_of_kind(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t wanted) {
    uint8_t kind = 0, cls = 0;
    uint32_t r = avi_ea_kind_class(index, entry, &kind, &cls);
    return r != 0 ? r : kind == wanted ? 0 : QMF_AVI_ERR_ENTRY_TYPE;
}

// A child list: the entry must pass `allowed`; an absent list is a range outside it (12).
uint32_t avi_ea_child_list(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t code, bool (*allowed)(uint8_t, uint8_t),
                           uint32_t first, uint32_t count, qmf_AviEntryId* ids) {
    uint8_t kind = 0, cls = 0;
    uint32_t r = avi_ea_kind_class(index, entry, &kind, &cls);
    if (r != 0) return r;
    // The type is judged before the ids pointer, so a wrong entry gives the type error even when
    // ids is null.
    if (!allowed(kind, cls)) return QMF_AVI_ERR_ENTRY_TYPE;
    if (ids == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0;
    // The list is looked up first so that a missing one becomes a range error and not whatever the
    // range read would report. This holds for a count of 0 too: without the list the answer is
    // still the range error.
    r = qmf_AviPeda_LinkListExists(index->db, entry, code, &found);
    if (r != 0) return r;
    return found ? qmf_AviPeda_GetLinkRange(index->db, entry, code, first, count, ids) : QMF_AVI_ERR_RANGE;
}

// A registry's entry id from its fixed record; 0 when the record is absent.
uint32_t avi_ea_registry(qmf_AviIndex* index, uint16_t record, qmf_AviEntryId* out) {
    // The incomplete state is accepted as well, so the registries can be asked for before the
    // index is usable.
    uint32_t r = avi_index_state(index, kAviStateIncomplete, kAviStateUsable);
    if (r != 0) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t at = 0;
    r = avi_db_find_record(index->db, record, &at);
    // An absent record is a normal answer and not an error: the caller gets 0 and an id of 0.
    // Creation depends on this to tell "no registry yet" from a failed read.
    if (r == QMF_AVI_ERR_ABSENT) {
        *out = 0;
        return 0;
    }
    // The id is the first word of the record. Results of direct record file reads and writes go
    // through avi_db_fixed throughout this code, so that they come back as the index's own error
    // codes.
    return r != 0 ? r : avi_db_fixed(qmf_AviRecordFile_ReadU32(index->db->records, at, 0, out));
}

uint32_t avi_ea_has_record(qmf_AviIndex* index, uint16_t record, uint32_t* present) {
    uint32_t r = avi_index_state(index, kAviStateIncomplete, kAviStateUsable);
    if (r != 0) return r;
    // Presence says only that the record exists. A registry's record can be present and still hold
    // 0, so registries are looked up with avi_ea_registry and not with this.
    return present == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT : qmf_AviDb_HasRecord(index->db, record, present);
}

}  // namespace

// ---- entry queries ---------------------------------------------------------------------------

uint32_t qmf_AviApi_GetEntryKind(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* kind) {
    uint32_t r = avi_ea_usable(index);
    return r != 0 ? r : qmf_AviEa_GetEntryKind(index->db, entry, kind);
}

uint32_t qmf_AviApi_GetEntryClass(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* cls) {
    uint32_t r = avi_ea_usable(index);
    return r != 0 ? r : qmf_AviEa_GetEntryClass(index->db, entry, cls);
}

uint32_t qmf_AviApi_GetParentEntry(qmf_AviIndex* index, qmf_AviEntryId entry, qmf_AviEntryId* parent) {
    uint32_t r = avi_ea_usable(index);
    return r != 0 ? r : qmf_AviEa_GetParentEntry(index->db, entry, parent);
}

uint32_t qmf_AviApi_GetEntryBlockCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    uint32_t r = avi_ea_usable(index);
    return r != 0 ? r : qmf_AviDb_GetEntryBlockCount(index->db, entry, count);
}

// The id goes to the check without a kind or class gate in front, since a gate would turn a dead
// id into an error before the check could report on it through valid.
uint32_t qmf_AviApi_CheckEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* valid, uint8_t* kind) {
    uint32_t r = avi_ea_usable(index);
    return r != 0 ? r : qmf_AviEa_CheckEntry(index->db, entry, valid, kind);
}

uint32_t qmf_AviApi_GetContentListCode(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found, uint8_t* code) {
    uint32_t r = avi_ea_usable(index);
    return r != 0 ? r : qmf_AviEa_FindContentListHead(index->db, entry, found, code);
}

// Only entries of class 2 have this word; others are turned away before the sub-records are read.
uint32_t qmf_AviApi_GetRegistryAttributeWord(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* value) {
    uint32_t r = avi_ea_of_class(index, entry, 2);
    return r != 0 ? r : qmf_AviEa_GetRegistryAttributeWord(index->db, entry, value);
}

// ---- typed child lists -----------------------------------------------------------------------

uint32_t qmf_AviApi_GetChildFolderList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                       qmf_AviEntryId* ids) {
    // The parent may be the root or another folder of kind 2, which lets a tree of folders be
    // walked with the same call at each level. The lambda captures nothing, as it has to convert
    // to a plain function pointer.
    return avi_ea_child_list(index, entry, kAviEqFolderKind,
                             [](uint8_t k, uint8_t) { return k == kAviEqRootKind || k == kAviEqFolderKind; }, first, count,
                             ids);
}

uint32_t qmf_AviApi_GetChildMemberFolderList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                             uint32_t count, qmf_AviEntryId* ids) {
    // Same scheme for kind 3: the root holds the top level, and deeper levels hang below entries
    // of kind 3. A folder of kind 2 is refused here, although it passes in the call above.
    return avi_ea_child_list(index, entry, kAviEqMemberFolderKind,
                             [](uint8_t k, uint8_t) { return k == kAviEqRootKind || k == kAviEqMemberFolderKind; }, first,
                             count, ids);
}

uint32_t qmf_AviApi_GetChildPlayListFolderList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                               uint32_t count, qmf_AviEntryId* ids) {
    // Same scheme for kind 4, again with the root as the common top.
    return avi_ea_child_list(index, entry, kAviEqPlayListFolderKind,
                             [](uint8_t k, uint8_t) { return k == kAviEqRootKind || k == kAviEqPlayListFolderKind; },
                             first, count, ids);
}

namespace {
// Tells whether an entry may hold content lists: anything of class 1, or a folder of kind 2. An
// entry of kind 3 or 4 passes only if its class is 1. The three content lists and the duplication
// below share this rule, so a change here affects them together.
bool avi_ea_content_holder(uint8_t kind, uint8_t cls) { return cls == 1 || kind == kAviEqFolderKind; }
}  // namespace

uint32_t qmf_AviApi_GetContentList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                   qmf_AviEntryId* ids) {
    // The code is fixed at 16, so a parent whose contents are kept under 17 or 18 gives a range
    // error here. qmf_AviApi_GetContentListCode finds out which list a parent has.
    return avi_ea_child_list(index, entry, 16, avi_ea_content_holder, first, count, ids);
}

uint32_t qmf_AviApi_GetMovieContentList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                        qmf_AviEntryId* ids) {
    return avi_ea_child_list(index, entry, 17, avi_ea_content_holder, first, count, ids);
}

uint32_t qmf_AviApi_GetStillContentList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                        qmf_AviEntryId* ids) {
    return avi_ea_child_list(index, entry, 18, avi_ea_content_holder, first, count, ids);
}

uint32_t qmf_AviApi_GetBookmarkEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                         qmf_AviEntryId* ids) {
    // List 49 is looked for on entries of class 1 only; folders are refused, unlike in the content
    // lists.
    return avi_ea_child_list(index, entry, 49, [](uint8_t, uint8_t c) { return c == 1; }, first, count, ids);
}

uint32_t qmf_AviApi_GetExtensionEntryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                          qmf_AviEntryId* ids) {
    // Both folders (class 0) and contents (class 1) may carry extension entries. The list code is
    // the extension entry kind itself, as with the folder lists.
    return avi_ea_child_list(index, entry, kQmfAviExtensionEntryKind,
                             [](uint8_t, uint8_t c) { return c == 0 || c == 1; }, first, count, ids);
}

// ---- link lists ------------------------------------------------------------------------------

uint32_t qmf_AviApi_FindLinkListEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t code, qmf_AviEntryId id,
                                      uint32_t* found, uint32_t* position) {
    uint32_t r = avi_ea_usable(index);
    if (r != 0) return r;
    // Both outputs are needed, even if the caller wants only one of them, because the search fills
    // them together.
    if (found == nullptr || position == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t listed = 0;
    r = qmf_AviPeda_LinkListExists(index->db, entry, code, &listed);
    if (r != 0) return r;
    *found = 0;
    // Without the list the id is simply not found: the result is 0 with found 0, and position is
    // left as it was. The child lists treat the same case as a range error.
    return listed ? qmf_AviPeda_FindLink(index->db, entry, code, id, found, position) : 0;
}

// Takes the id at a position out of one list, puts it into another and then makes the new parent
// the entry's parent. Source and target may be the same list.
uint32_t qmf_AviApi_MoveLinkListEntry(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t code, uint32_t position,
                                      qmf_AviEntryId newParent, uint8_t newCode, uint32_t newPosition) {
    uint32_t r = avi_ea_usable(index);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    uint32_t listed = 0;
    r = qmf_AviPeda_LinkListExists(db, entry, code, &listed);
    if (r == 0 && !listed) r = QMF_AVI_ERR_RANGE;
    qmf_AviEntryId moved = 0;
    // The id is read before the link is removed, because afterwards the position names the next
    // link or none. The read also checks the position against the list.
    if (r == 0) r = qmf_AviPeda_GetLinkRange(db, entry, code, position, 1, &moved);
    if (r == 0) r = qmf_AviPeda_RemoveLinkAt(db, entry, code, position);
    if (r != 0) return r;
    // The new list is made when it is absent and the id goes first.
    uint32_t there = 0, n = 0;
    r = qmf_AviPeda_LinkListExists(db, newParent, newCode, &there);
    if (r == 0 && there) r = qmf_AviPeda_GetLinkCount(db, newParent, newCode, &n);
    // The count is taken after the removal. Moving within a list of 5 therefore leaves 4 links,
    // and newPosition may be 0 to 4, where 4 appends. With no target list only position 0 is
    // possible.
    if (r == 0 && (there ? newPosition > n : newPosition != 0)) r = QMF_AVI_ERR_RANGE;
    if (r == 0) r = qmf_AviPeda_InsertLinkAt(db, newParent, newCode, newPosition, moved);
    // The parent is changed last, once the link is in the new list. The link lists and the entry's
    // own parent field are separate data and have to be kept in step.
    return r != 0 ? r : qmf_AviEa_SetParentEntry(db, moved, newParent);
}

// ---- single entries --------------------------------------------------------------------------

static uint32_t avi_unreported_SetFolderModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time) {
    // Folder times belong to class 0. That is wider than kind 2, so other entries of class 0 pass
    // as well.
    uint32_t r = avi_ea_of_class(index, entry, 0);
    return r != 0 ? r : qmf_AviEa_SetFolderModificationTime(index->db, entry, time);
}
uint32_t qmf_AviApi_SetFolderModificationTime(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t time) {
    // The work is done in the function above so that all its return paths pass through the trace
    // call once. 139 identifies this operation there, and the line number goes with it.
    return qmf_avi_TraceError(139, avi_unreported_SetFolderModificationTime(index, entry, time), __LINE__);
}

uint32_t qmf_AviApi_SetContentSerial(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t high, uint32_t low) {
    // The serial is a 64-bit number given as two 32-bit halves, the high one first, and is kept on
    // entries of class 1.
    uint32_t r = avi_ea_of_class(index, entry, 1);
    return r != 0 ? r : qmf_AviEa_SetSerialNumber(index->db, entry, high, low);
}

// Makes a new entry next to an existing content: same parent, same kind and same number of blocks,
// linked directly behind it. The checks run before the creation, so a content that is not properly
// linked leaves the index unchanged.
uint32_t qmf_AviApi_DuplicateContentEntry(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t time,
                                          qmf_AviEntryId* out) {
    uint32_t r = avi_ea_of_class(index, content, 1);
    if (r != 0) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDb* db = index->db;
    qmf_AviEntryId parent = 0;
    uint8_t kind = 0, cls = 0, pkind = 0, pcls = 0, code = 0;
    r = qmf_AviEa_GetParentEntry(db, content, &parent);
    // The parent is checked like an entry handed in by a caller, since its kind also decides below
    // whether a folder time is set.
    if (r == 0) r = avi_ea_kind_class(index, parent, &pkind, &pcls);
    if (r == 0 && !avi_ea_content_holder(pkind, pcls)) r = QMF_AVI_ERR_ENTRY_TYPE;
    uint32_t found = 0, at = 0, blocks = 0;
    // A parent's contents may be under different list codes. The code found here is used for both
    // the search and the insertion, so the new entry lands in the list that holds the original.
    if (r == 0) r = qmf_AviEa_FindContentListHead(db, parent, &found, &code);
    if (r == 0 && !found) r = QMF_AVI_ERR_MISSING;
    // The parent field alone is not enough: the content must really be in the parent's list,
    // because its position there is where the new link goes. If it isn't, the parent and the list
    // disagree, which is reported as missing data.
    if (r == 0) r = qmf_AviPeda_FindLink(db, parent, code, content, &found, &at);
    if (r == 0 && !found) r = QMF_AVI_ERR_MISSING;
    // The class check at the top dropped the kind, so it is read again here for the new entry.
    if (r == 0) r = avi_ea_kind_class(index, content, &kind, &cls);
    if (r == 0) r = qmf_AviDb_GetEntryBlockCount(db, content, &blocks);
    qmf_AviEntryId made = 0;
    if (r == 0) r = qmf_AviDb_CreateEntry(db, parent, kind, blocks, &made);
    // Directly behind the original: with the content at position 3 the new entry gets position 4,
    // and the later links move up by one.
    if (r == 0) r = qmf_AviPeda_InsertLinkAt(db, parent, code, at + 1, made);
    // Only a folder of kind 2 gets the time. For a parent of class 1 the time argument has no
    // effect.
    if (r == 0 && pkind == kAviEqFolderKind) r = qmf_AviEa_SetFolderModificationTime(db, parent, time);
    // The new id is handed out only when the link and the folder time have been written too.
    if (r == 0) *out = made;
    return r;
}

// Writes the two halves into the header fields record, the high one at byte 28 and the low one at
// 32. Unlike the registry lookups, an absent record is an error here, and no record is made. The
// value is stored as given, without a comparison with serials in use.
uint32_t qmf_AviApi_SetNextContentSerial(qmf_AviIndex* index, uint32_t high, uint32_t low) {
    uint32_t r = avi_index_state(index, kAviStateIncomplete, kAviStateUsable);
    uint32_t at = 0;
    if (r == 0) r = avi_db_find_record(index->db, kAviEqRecHeaderFields, &at);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU32(index->db->records, at, 28, high));
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU32(index->db->records, at, 32, low));
    return r;
}

// ---- registries ------------------------------------------------------------------------------

uint32_t qmf_AviApi_HasThumbnailArea(qmf_AviIndex* index, uint32_t* present) {
    return avi_ea_has_record(index, kAviEqRecThumbTable, present);
}
uint32_t qmf_AviApi_HasExtensionArea(qmf_AviIndex* index, uint32_t* present) {
    return avi_ea_has_record(index, kAviEqRecExtArea, present);
}
uint32_t qmf_AviApi_GetRecordRegistry(qmf_AviIndex* index, qmf_AviEntryId* out) {
    return avi_ea_registry(index, kAviEqRecRecordRegistry, out);
}
uint32_t qmf_AviApi_GetCollectionRegistry(qmf_AviIndex* index, qmf_AviEntryId* out) {
    return avi_ea_registry(index, kAviEqRecCollectionRegistry, out);
}
uint32_t qmf_AviApi_GetExtensionOwnerRegistry(qmf_AviIndex* index, qmf_AviEntryId* out) {
    return avi_ea_registry(index, kAviEqRecOwnerRegistry, out);
}

namespace {

// Kinds of the other two registries. Each goes with one fixed record: 33 with record 5, 35 with
// record 18, and the collection registry's 34 with record 19.
constexpr uint8_t kAviEqRecordRegistryKind = 33, kAviEqOwnerRegistryKind = 35;

// A registry entry of the kind (no parent) with its empty content sub-record, its id kept
// in the fixed record (made when absent); a record naming one already is 16396.
uint32_t avi_ea_create_registry(qmf_AviIndex* index, uint8_t kind, uint16_t record, uint32_t blocks,
                                uint32_t (*content)(qmf_AviDb*, qmf_AviEntryId), qmf_AviEntryId* out) {
    // Creation asks for the usable state, although the lookup it calls below would also accept the
    // incomplete one.
    uint32_t r = avi_ea_usable(index);
    if (r != 0) return r;
    if (out == nullptr || blocks == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviEntryId existing = 0, made = 0;
    r = avi_ea_registry(index, record, &existing);
    if (r != 0) return r;
    // At most one registry of each sort is named at a time; a second creation is refused before an
    // entry is made.
    if (existing != 0) return QMF_AVI_ERR_EXISTS;
    qmf_AviDb* db = index->db;
    r = qmf_AviDb_CreateEntry(db, 0, kind, blocks, &made);
    // The content sub-record goes in before the fixed record names the entry, so a registry that
    // can be found already has its list.
    if (r == 0) r = content(db, made);
    uint32_t present = 0, at = 0;
    // The record may be there although no registry exists, because deletion sets its id to 0 and
    // keeps the record. In that case the word is overwritten; otherwise the record is made with
    // the id in it.
    if (r == 0) r = qmf_AviDb_HasRecord(db, record, &present);
    if (r == 0 && present) r = avi_db_find_record(db, record, &at);
    if (r == 0 && present) r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, at, 0, made));
    // Each record has its own function to make it. The last branch takes whatever is neither 19
    // nor 5, which is record 18 with the present callers; a further registry would need a branch
    // of its own.
    if (r == 0 && !present)
        r = record == kAviEqRecCollectionRegistry ? qmf_AviDb_CreateCollectionRegistryRef(db, made)
            : record == kAviEqRecRecordRegistry   ? qmf_AviDb_CreateRecordRegistryRef(db, made)
                                                  : qmf_AviDb_CreateExtensionOwnerRegistryRef(db, made);
    if (r == 0) *out = made;
    return r;
}

// Clears the fixed record naming the registry and deletes its entry.
uint32_t avi_ea_delete_registry(qmf_AviIndex* index, uint16_t record, qmf_AviEntryId entry) {
    // The id is cleared before the entry is deleted, so the record does not name an entry that is
    // gone if the deletion fails. The callers have checked the entry's kind already.
    uint32_t at = 0, r = avi_db_find_record(index->db, record, &at);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU32(index->db->records, at, 0, 0));
    return r != 0 ? r : qmf_AviDb_DeleteEntry(index->db, entry);
}

}  // namespace

uint32_t qmf_AviApi_CreateCollectionRegistry(qmf_AviIndex* index, uint32_t blocks, qmf_AviEntryId* out) {
    // The lambda supplies the tag, which the general function for empty items needs as a third
    // argument. The other two registries pass their functions directly, as those take only the
    // database and the entry.
    return avi_ea_create_registry(
        index, kAviEqCollectionRegistryKind, kAviEqRecCollectionRegistry, blocks,
        [](qmf_AviDb* db, qmf_AviEntryId e) { return qmf_AviPeda_AddEmptyItem(db, e, kAviEqCollectionTag); }, out);
}

uint32_t qmf_AviApi_GetCollectionRegistryList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                              uint32_t count, qmf_AviEntryId* ids) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqCollectionRegistryKind);
    return r != 0 ? r : qmf_AviPeda_GetIdRange(index->db, entry, kAviEqCollectionTag, first, count, ids);
}

uint32_t qmf_AviApi_GetCollectionRegistryCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqCollectionRegistryKind);
    return r != 0 ? r : qmf_AviPeda_GetIdCount(index->db, entry, kAviEqCollectionTag, count);
}

uint32_t qmf_AviApi_DeleteCollectionRegistry(qmf_AviIndex* index, qmf_AviEntryId entry) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqCollectionRegistryKind);
    uint32_t count = 0;
    // Only an empty registry may be deleted. An absent id list counts as empty, and any id left in
    // it gives the not usable error.
    if (r == 0) r = qmf_AviPeda_GetIdCount(index->db, entry, kAviEqCollectionTag, &count);
    if (r == QMF_AVI_ERR_ABSENT) r = 0, count = 0;
    if (r == 0 && count != 0) r = QMF_AVI_ERR_NOT_USABLE;
    return r != 0 ? r : avi_ea_delete_registry(index, kAviEqRecCollectionRegistry, entry);
}

// ---- the record registry and the extension owner registry ------------------------------------

uint32_t qmf_AviApi_CreateRecordRegistry(qmf_AviIndex* index, uint32_t blocks, qmf_AviEntryId* out) {
    return avi_ea_create_registry(index, kAviEqRecordRegistryKind, kAviEqRecRecordRegistry, blocks,
                                  qmf_AviPeda_AddRecordArray, out);
}
uint32_t qmf_AviApi_AddRecordRegistryItem(qmf_AviIndex* index, qmf_AviEntryId entry,
                                          const qmf_AviRegistryRecord* record) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqRecordRegistryKind);
    return r != 0 ? r : qmf_AviPeda_AppendRecord(index->db, entry, record);
}
uint32_t qmf_AviApi_GetRecordRegistryItemList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first,
                                              uint32_t count, qmf_AviRegistryRecord* out) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqRecordRegistryKind);
    return r != 0 ? r : qmf_AviPeda_ReadRecords(index->db, entry, first, count, out);
}
// The count is read as 32 bits and handed out as 16. The output is written only when the read
// succeeded.
uint32_t qmf_AviApi_GetRecordRegistryItemCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* count) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqRecordRegistryKind), n = 0;
    if (r != 0) return r;
    if (count == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = qmf_AviPeda_GetRecordCount(index->db, entry, &n);
    if (r == 0) *count = static_cast<uint16_t>(n);
    return r;
}
uint32_t qmf_AviApi_DeleteRecordRegistry(qmf_AviIndex* index, qmf_AviEntryId entry) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqRecordRegistryKind), n = 0;
    // As with collections, items left in the registry block the deletion. Here an absent record
    // array is not taken as empty: the error of the count is returned.
    if (r == 0) r = qmf_AviPeda_GetRecordCount(index->db, entry, &n);
    if (r == 0 && n != 0) r = QMF_AVI_ERR_NOT_USABLE;
    return r != 0 ? r : avi_ea_delete_registry(index, kAviEqRecRecordRegistry, entry);
}

uint32_t qmf_AviApi_CreateExtensionOwnerRegistry(qmf_AviIndex* index, uint32_t blocks, qmf_AviEntryId* out) {
    return avi_ea_create_registry(index, kAviEqOwnerRegistryKind, kAviEqRecOwnerRegistry, blocks,
                                  qmf_AviPeda_AddTextItemList, out);
}
uint32_t qmf_AviApi_SetExtensionOwnerName(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviTextItemKey* key,
                                          const uint16_t* text) {
    // The names are text items selected by a key, so setting, reading and removing one must be
    // given the same key.
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqOwnerRegistryKind);
    return r != 0 ? r : qmf_AviPeda_SetTextItem(index->db, entry, key, text);
}
uint32_t qmf_AviApi_GetExtensionOwnerName(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviTextItemKey* key,
                                          uint8_t* text32) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqOwnerRegistryKind);
    return r != 0 ? r : qmf_AviPeda_GetTextItem(index->db, entry, key, text32);
}
uint32_t qmf_AviApi_RemoveExtensionOwnerName(qmf_AviIndex* index, qmf_AviEntryId entry,
                                             const qmf_AviTextItemKey* key) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqOwnerRegistryKind);
    return r != 0 ? r : qmf_AviPeda_RemoveTextItem(index->db, entry, key);
}
uint32_t qmf_AviApi_RemoveExtensionOwner(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t owner) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqOwnerRegistryKind);
    // Works by owner number and not by key, so it removes all the text items of that owner in one
    // call.
    return r != 0 ? r : qmf_AviPeda_RemoveTextItemsOfOwner(index->db, entry, owner);
}
uint32_t qmf_AviApi_GetExtensionOwnerList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                          qmf_AviTextItemInfo* out) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqOwnerRegistryKind);
    return r != 0 ? r : qmf_AviPeda_ListTextItems(index->db, entry, first, count, out);
}
uint32_t qmf_AviApi_GetExtensionOwnerCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* count) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqOwnerRegistryKind), n = 0;
    if (r != 0) return r;
    if (count == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = qmf_AviPeda_GetTextItemCount(index->db, entry, &n);
    if (r == 0) *count = static_cast<uint16_t>(n);
    return r;
}
uint32_t qmf_AviApi_DeleteExtensionOwnerRegistry(qmf_AviIndex* index, qmf_AviEntryId entry) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqOwnerRegistryKind);
    // The kind is the only condition; the number of names is not asked, unlike in the other two
    // deletions.
    return r != 0 ? r : avi_ea_delete_registry(index, kAviEqRecOwnerRegistry, entry);
}

uint32_t qmf_AviApi_ReadAreaMapBytes(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t position, uint32_t count,
                                     uint8_t* out) {
    // Area maps are read as plain bytes from the given position. The size from the call below
    // tells how far position and count may reach.
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqAreaMapKind);
    return r != 0 ? r : qmf_AviPeda_ReadBytes(index->db, entry, position, count, out);
}

uint32_t qmf_AviApi_GetAreaMapSize(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* size) {
    uint32_t r = avi_ea_of_kind(index, entry, kAviEqAreaMapKind);
    return r != 0 ? r : qmf_AviPeda_GetByteArraySize(index->db, entry, size);
}
