// The SDK wrappers of the relations beside the tree: groups in the group set and their
// members, references between contents, collection folders and their items, play-list
// folders with their items and information record, bookmarks, the chain of contents
// (previous and next), and the byte and 32-bit value sets of folders and contents. Each
// side of a relation lists the other.
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

// Carries SDK calls on the relations between entries to the index library. Each wrapper puts its
// library work in a lambda and gives it, with its own code and source line, to rel_on_index, which
// runs it on the handle that avi_sdk_OnIndex supplies. The status comes back by the same path,
// while results go through the caller's pointers; nothing is kept here between calls. Much of the
// work is a change of terms: a group is the library's collection, the group set its collection
// registry, a collection folder its member folder. Containers come first, since CreateGroupEntry
// needs the entry of a group set.
enum : uint32_t {
    kAviSdkCreateGroupEntry = 0x8070,
    kAviSdkDeleteGroupEntry = 0x8071,
    kAviSdkGetGroupMemberCount = 0x8072,
    kAviSdkGetGroupMemberList = 0x8073,
    kAviSdkAddGroupMember = 0x8074,
    kAviSdkRemoveGroupMember = 0x8075,
    kAviSdkAddReference = 0x807A,
    kAviSdkRemoveReference = 0x807B,
    kAviSdkCreateCollectionFolder = 0x807C,
    kAviSdkDeleteCollectionFolder = 0x807D,
    kAviSdkGetCollectionFolderCount = 0x807F,
    kAviSdkGetCollectionFolderList = 0x8080,
    kAviSdkGetCollectionItemEntryCount = 0x8081,
    kAviSdkGetCollectionItemEntryList = 0x8082,
    kAviSdkAppendCollectionItemEntry = 0x8083,
    kAviSdkInsertCollectionItemEntry = 0x8084,
    kAviSdkRemoveCollectionItemEntry = 0x8085,
    kAviSdkGetCollectionFolderEntryCount = 0x8087,
    kAviSdkGetCollectionFolderEntryList = 0x8088,
    kAviSdkGetPlayListFolderDataFlag = 0x8089,
    kAviSdkGetPlayListFolderData = 0x808A,
    kAviSdkSetPlayListFolderData = 0x808B,
    kAviSdkDeletePlayListFolderData = 0x808C,
    kAviSdkGetBookmarkCount = 0x80DB,
    kAviSdkGetBookmarkList = 0x80DC,
    kAviSdkGetMemberGroupCount = 0x80E7,
    kAviSdkGetMemberGroupList = 0x80E8,
    kAviSdkCreateBookmarkEntry = 0x80EE,
    kAviSdkDeleteBookmarkEntry = 0x80EF,
    kAviSdkGetBookmarkTimeOffset = 0x80F0,
    kAviSdkCreatePlayListFolder = 0x80F1,
    kAviSdkDeletePlayListFolder = 0x80F2,
    kAviSdkAppendPlayListItemEntry = 0x80F8,
    kAviSdkInsertPlayListItemEntry = 0x80F9,
    kAviSdkRemovePlayListItemEntryAt = 0x80FA,
    kAviSdkRemovePlayListItemEntry = 0x80FB,
    kAviSdkGetPlayListFolderEntryCount = 0x80FC,
    kAviSdkGetPlayListFolderEntryList = 0x80FD,
    kAviSdkNewChildEntry = 0x8167,
    kAviSdkLinkEntry = 0x8168,
    kAviSdkMoveEntry = 0x8171,
    kAviSdkGetPairedEntries = 0x8107,
    kAviSdkSetPairedEntries = 0x8108,
    kAviSdkDetachPairedEntry = 0x8109,
    kAviSdkGetEntryByteCount = 0x8191,
    kAviSdkGetEntryByteList = 0x8192,
    kAviSdkAddEntryByte = 0x8193,
    kAviSdkRemoveEntryByte = 0x8194,
    kAviSdkGetFolderValueCount = 0x8195,
    kAviSdkGetFolderValueList = 0x8196,
    kAviSdkAddFolderValue = 0x8197,
    kAviSdkRemoveFolderValue = 0x8198,
    kAviSdkCreateGroupSetEntry = 0x8101,
    kAviSdkDeleteGroupSetEntry = 0x8102,
    kAviSdkGetGroupSetCount = 0x8103,
    kAviSdkGetGroupSetList = 0x8104,
};

// The blocks an entry made without initial data starts with.
constexpr uint32_t kAviSdkFirstBlocks = 1;

// Takes the library work as a callable and runs it on the handle of the owner's index. A null
// handle gives QMF_AVI_ERR_NULL_OBJECT and the callable is skipped, so a wrapper that must write a
// result on failure has to do so before coming here. The lambdas capture their wrapper's
// parameters by reference, which holds only while that wrapper is on the stack; they must not be
// stored for later. The line is a parameter because __LINE__ written inside this template would be
// the same number for all callers.
template <typename Call>
uint32_t rel_on_index(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    return avi_sdk_OnIndex(owner, code, line, [&](qmf_AviIndex* h) {
        return h != nullptr ? call(h) : uint32_t{QMF_AVI_ERR_NULL_OBJECT};
    });
}

// A count the library keeps in 8 bits, as the caller's 32-bit count.
template <typename Get>
uint32_t rel_count8(uint32_t* count, Get get) {
    // The library writes one byte here, so it gets a local of that width. Given the caller's
    // 32-bit pointer cast to a byte pointer, it would leave the other three bytes as they were.
    uint8_t n = 0;
    const uint32_t r = get(&n);
    // Widening loses nothing: the largest count, 255, arrives as 255. On failure the caller's
    // count keeps its earlier value, and with a null pointer the caller still gets the status.
    if (r == 0 && count != nullptr) *count = n;
    return r;
}

// Keeps the 16 bits of the signed offset and changes just the type, as it is passed to the library
// unsigned. An offset of -300 goes out as 65236 (0xFED4), and a cast back to int16_t gives -300
// again. Zero and positive offsets are unchanged.
uint16_t rel_zone(int16_t offset) { return static_cast<uint16_t>(offset); }

}  // namespace

// ---- groups ----------------------------------------------------------------------------------

uint32_t avi_sdk_CreateGroupEntry(CS_AviAcsr* owner, qmf_AviEntryId groupSetEntry, uint32_t time,
                                  int16_t timeZoneOffset, const void*, qmf_AviEntryId* entry) {
    // The unnamed pointer is not read, so initial data passed by a caller has no effect and the
    // group starts with kAviSdkFirstBlocks. The new entry is written through the last argument,
    // and the member wrappers take it as their groupEntry.
    return rel_on_index(owner, kAviSdkCreateGroupEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_CreateCollectionEntry(h, groupSetEntry, time, rel_zone(timeZoneOffset), kAviSdkFirstBlocks,
                                                entry);
    });
}

uint32_t avi_sdk_DeleteGroupEntry(CS_AviAcsr* owner, qmf_AviEntryId groupEntry) {
    return rel_on_index(owner, kAviSdkDeleteGroupEntry, __LINE__,
                        [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteCollectionEntry(h, groupEntry); });
}

// Goes from the group to its contents. The library names its two directions almost alike:
// GetCollectionMemberEntryCount starts from a group, GetCollectionEntryCount from a content. Both
// take a handle, an entry and a count pointer, so a mix-up would compile and count the wrong side.
uint32_t avi_sdk_GetGroupMemberCount(CS_AviAcsr* owner, qmf_AviEntryId groupEntry, uint32_t* count) {
    return rel_on_index(owner, kAviSdkGetGroupMemberCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetCollectionMemberEntryCount(h, groupEntry, count);
    });
}

// The count is the one size that goes with ids, so the array must have room for that many 32-bit
// entry ids. A caller can take the total from GetGroupMemberCount and then read in portions by
// moving startIndex.
uint32_t avi_sdk_GetGroupMemberList(CS_AviAcsr* owner, qmf_AviEntryId groupEntry, uint32_t startIndex, uint32_t count,
                                    uint32_t* ids) {
    return rel_on_index(owner, kAviSdkGetGroupMemberList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetCollectionMemberEntryList(h, groupEntry, startIndex, count, ids);
    });
}

uint32_t avi_sdk_AddGroupMember(CS_AviAcsr* owner, qmf_AviEntryId groupEntry, uint32_t modificationTime,
                                qmf_AviEntryId contentEntry) {
    return rel_on_index(owner, kAviSdkAddGroupMember, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AppendCollectionMemberEntry(h, groupEntry, modificationTime, contentEntry);
    });
}

uint32_t avi_sdk_RemoveGroupMember(CS_AviAcsr* owner, qmf_AviEntryId groupEntry, uint32_t modificationTime,
                                   qmf_AviEntryId contentEntry) {
    return rel_on_index(owner, kAviSdkRemoveGroupMember, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_RemoveCollectionMemberEntry(h, groupEntry, modificationTime, contentEntry);
    });
}

uint32_t avi_sdk_GetMemberGroupCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count) {
    return rel_on_index(owner, kAviSdkGetMemberGroupCount, __LINE__,
                        [&](qmf_AviIndex* h) { return qmf_AviApi_GetCollectionEntryCount(h, contentEntry, count); });
}

uint32_t avi_sdk_GetMemberGroupList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                    uint32_t count, uint32_t* ids) {
    return rel_on_index(owner, kAviSdkGetMemberGroupList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetCollectionEntryList(h, contentEntry, startIndex, count, ids);
    });
}

// The group set: the single entry at the root that lists the groups.
uint32_t avi_sdk_CreateGroupSetEntry(CS_AviAcsr* owner, const void*, qmf_AviEntryId* entry) {
    // The entry written here is what CreateGroupEntry takes as groupSetEntry, so it is made before
    // the first group. The unnamed pointer goes unread, as in the group's own creation.
    return rel_on_index(owner, kAviSdkCreateGroupSetEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_CreateCollectionRegistry(h, kAviSdkFirstBlocks, entry);
    });
}

uint32_t avi_sdk_DeleteGroupSetEntry(CS_AviAcsr* owner, qmf_AviEntryId groupSetEntry) {
    return rel_on_index(owner, kAviSdkDeleteGroupSetEntry, __LINE__,
                        [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteCollectionRegistry(h, groupSetEntry); });
}

uint32_t avi_sdk_GetGroupSetCount(CS_AviAcsr* owner, qmf_AviEntryId groupSetEntry, uint32_t* count) {
    return rel_on_index(owner, kAviSdkGetGroupSetCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetCollectionRegistryCount(h, groupSetEntry, count);
    });
}

uint32_t avi_sdk_GetGroupSetList(CS_AviAcsr* owner, qmf_AviEntryId groupSetEntry, uint32_t startIndex, uint32_t count,
                                 uint32_t* ids) {
    return rel_on_index(owner, kAviSdkGetGroupSetList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetCollectionRegistryList(h, groupSetEntry, startIndex, count, ids);
    });
}

// ---- references ------------------------------------------------------------------------------

uint32_t avi_sdk_AddReference(CS_AviAcsr* owner, qmf_AviEntryId sourceContentEntry,
                              qmf_AviEntryId destinationContentEntry) {
    // The source goes first and the destination second, the same order as in RemoveReference. Both
    // are content entries of one type, so swapped arguments compile and record the reference the
    // other way round.
    return rel_on_index(owner, kAviSdkAddReference, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AppendReferenceEntry(h, sourceContentEntry, destinationContentEntry);
    });
}

uint32_t avi_sdk_RemoveReference(CS_AviAcsr* owner, qmf_AviEntryId sourceContentEntry,
                                 qmf_AviEntryId destinationContentEntry) {
    return rel_on_index(owner, kAviSdkRemoveReference, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_RemoveReferenceEntry(h, sourceContentEntry, destinationContentEntry);
    });
}

// ---- collection folders -------------------------------------------------------------------------

uint32_t avi_sdk_CreateCollectionFolder(CS_AviAcsr* owner, uint32_t parent, uint32_t time, qmf_AviEntryId folderKind,
                                        int16_t timeZoneOffset, uint32_t sizeHint, qmf_AviEntryId* entry) {
    // Appends, so no position is asked for; NewChildEntry is the form that takes one. The size
    // hint is the caller's and goes on unchanged, where the play-list folder wrapper passes a
    // fixed first block count.
    return rel_on_index(owner, kAviSdkCreateCollectionFolder, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AppendMemberFolderEntry(h, parent, time, folderKind, rel_zone(timeZoneOffset), sizeHint,
                                                  entry);
    });
}

// Despite the general name, this makes a collection folder, at a chosen position under the parent
// given as key. The entry type fills the place that the folder kind has in CreateCollectionFolder.
// Position, time, type and size hint are all plain 32-bit values, so the order must be kept by
// hand: position comes before time.
uint32_t avi_sdk_NewChildEntry(CS_AviAcsr* owner, qmf_AviEntryId key, uint32_t position, uint32_t time,
                               uint32_t entryType, int16_t timeZoneOffset, uint32_t sizeHint,
                               qmf_AviEntryId* newEntryId) {
    return rel_on_index(owner, kAviSdkNewChildEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_InsertMemberFolderEntry(h, key, position, time, entryType, rel_zone(timeZoneOffset), sizeHint,
                                                  newEntryId);
    });
}

uint32_t avi_sdk_MoveEntry(CS_AviAcsr* owner, qmf_AviEntryId entryId, qmf_AviEntryId targetEntryId, uint32_t position,
                           uint32_t modificationTime) {
    return rel_on_index(owner, kAviSdkMoveEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_MoveMemberFolderEntry(h, entryId, targetEntryId, position, modificationTime);
    });
}

// The entry linked is a member appended to a collection (kind 5) at the time the value gives
// (qmf_AviApi_AppendCollectionMemberEntry); the object is the caller's and stays unread.
uint32_t avi_sdk_LinkEntry(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t value, void*,
                           qmf_AviEntryId entryIdToLink) {
    // The same library call as in AddGroupMember, with value in the place of its modificationTime;
    // the two wrappers differ in the code and line they pass. A change to how members are appended
    // has to be made in both.
    return rel_on_index(owner, kAviSdkLinkEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AppendCollectionMemberEntry(h, entryId, value, entryIdToLink);
    });
}

uint32_t avi_sdk_DeleteCollectionFolder(CS_AviAcsr* owner, qmf_AviEntryId collectionFolder,
                                        uint32_t modificationTime) {
    return rel_on_index(owner, kAviSdkDeleteCollectionFolder, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_DeleteMemberFolderEntry(h, collectionFolder, modificationTime);
    });
}

uint32_t avi_sdk_GetCollectionFolderCount(CS_AviAcsr* owner, qmf_AviEntryId rootCollectionFolder, uint32_t* count) {
    return rel_on_index(owner, kAviSdkGetCollectionFolderCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetChildMemberFolderCount(h, rootCollectionFolder, count);
    });
}

uint32_t avi_sdk_GetCollectionFolderList(CS_AviAcsr* owner, qmf_AviEntryId rootCollectionFolder, uint32_t startIndex,
                                         uint32_t count, uint32_t* ids) {
    return rel_on_index(owner, kAviSdkGetCollectionFolderList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetChildMemberFolderList(h, rootCollectionFolder, startIndex, count, ids);
    });
}

// Starts from the folder. Its counterpart GetCollectionFolderEntryCount starts from the content,
// and the library names differ just in word order: GetFolderMemberEntryCount here,
// GetMemberFolderEntryCount there.
uint32_t avi_sdk_GetCollectionItemEntryCount(CS_AviAcsr* owner, qmf_AviEntryId collectionFolder, uint32_t* count) {
    return rel_on_index(owner, kAviSdkGetCollectionItemEntryCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetFolderMemberEntryCount(h, collectionFolder, count);
    });
}

uint32_t avi_sdk_GetCollectionItemEntryList(CS_AviAcsr* owner, qmf_AviEntryId collectionFolder, uint32_t startIndex,
                                            uint32_t count, uint32_t* ids) {
    return rel_on_index(owner, kAviSdkGetCollectionItemEntryList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetFolderMemberEntryList(h, collectionFolder, startIndex, count, ids);
    });
}

uint32_t avi_sdk_AppendCollectionItemEntry(CS_AviAcsr* owner, qmf_AviEntryId collectionFolder,
                                           uint32_t modificationTime, qmf_AviEntryId contentEntry) {
    return rel_on_index(owner, kAviSdkAppendCollectionItemEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AppendFolderMemberEntry(h, collectionFolder, modificationTime, contentEntry);
    });
}

// The index stands before the time here, while InsertPlayListItemEntry has the time first. Both
// are uint32_t, so code copied from one to the other compiles with the two exchanged: index 2 and
// time 5000 would become a position of 5000 and a time of 2.
uint32_t avi_sdk_InsertCollectionItemEntry(CS_AviAcsr* owner, qmf_AviEntryId collectionFolder, uint32_t itemIndex,
                                           uint32_t modificationTime, qmf_AviEntryId contentEntry) {
    return rel_on_index(owner, kAviSdkInsertCollectionItemEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_InsertFolderMemberEntry(h, collectionFolder, itemIndex, modificationTime, contentEntry);
    });
}

uint32_t avi_sdk_RemoveCollectionItemEntry(CS_AviAcsr* owner, qmf_AviEntryId collectionFolder,
                                           uint32_t modificationTime, qmf_AviEntryId contentEntry) {
    return rel_on_index(owner, kAviSdkRemoveCollectionItemEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_RemoveFolderMemberEntry(h, collectionFolder, modificationTime, contentEntry);
    });
}

uint32_t avi_sdk_GetCollectionFolderEntryCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count) {
    return rel_on_index(owner, kAviSdkGetCollectionFolderEntryCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetMemberFolderEntryCount(h, contentEntry, count);
    });
}

uint32_t avi_sdk_GetCollectionFolderEntryList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                              uint32_t count, uint32_t* ids) {
    return rel_on_index(owner, kAviSdkGetCollectionFolderEntryList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetMemberFolderEntryList(h, contentEntry, startIndex, count, ids);
    });
}

// ---- play-list folders ------------------------------------------------------------------------

uint32_t avi_sdk_CreatePlayListFolder(CS_AviAcsr* owner, uint32_t parent, uint32_t time, qmf_AviEntryId folderKind,
                                      int16_t timeZoneOffset, const void*, qmf_AviEntryId* entry) {
    // Play-list folders have no size hint: the unnamed pointer is ignored and the library gets
    // kAviSdkFirstBlocks. Parent, time and kind keep the order they have for collection folders.
    return rel_on_index(owner, kAviSdkCreatePlayListFolder, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AppendPlayListFolderEntry(h, parent, time, folderKind, rel_zone(timeZoneOffset),
                                                    kAviSdkFirstBlocks, entry);
    });
}

uint32_t avi_sdk_DeletePlayListFolder(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t modificationTime) {
    return rel_on_index(owner, kAviSdkDeletePlayListFolder, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_DeletePlayListFolderEntry(h, playListFolder, modificationTime);
    });
}

uint32_t avi_sdk_AppendPlayListItemEntry(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t modificationTime,
                                         qmf_AviEntryId contentEntry) {
    return rel_on_index(owner, kAviSdkAppendPlayListItemEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AppendPlayListItemEntry(h, playListFolder, modificationTime, contentEntry);
    });
}

uint32_t avi_sdk_InsertPlayListItemEntry(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t modificationTime,
                                         uint32_t itemIndex, qmf_AviEntryId contentEntry) {
    return rel_on_index(owner, kAviSdkInsertPlayListItemEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_InsertPlayListItemEntry(h, playListFolder, modificationTime, itemIndex, contentEntry);
    });
}

// Picks the item by its place, so the caller need not know which content stands there.
// RemovePlayListItemEntry has the same shape but ends in a content entry; an index given there
// would be taken as an entry id.
uint32_t avi_sdk_RemovePlayListItemEntryAt(CS_AviAcsr* owner, qmf_AviEntryId playListFolder,
                                           uint32_t modificationTime, uint32_t itemIndex) {
    return rel_on_index(owner, kAviSdkRemovePlayListItemEntryAt, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_DeletePlayListItemEntryAt(h, playListFolder, modificationTime, itemIndex);
    });
}

uint32_t avi_sdk_RemovePlayListItemEntry(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t modificationTime,
                                         qmf_AviEntryId contentEntry) {
    return rel_on_index(owner, kAviSdkRemovePlayListItemEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_RemovePlayListItemEntry(h, playListFolder, modificationTime, contentEntry);
    });
}

// Starts from a content and gives the number of play-list folders listing it, though the name
// could be read as the number of items in a folder.
uint32_t avi_sdk_GetPlayListFolderEntryCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count) {
    return rel_on_index(owner, kAviSdkGetPlayListFolderEntryCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetPlayListFolderEntryCount(h, contentEntry, count);
    });
}

uint32_t avi_sdk_GetPlayListFolderEntryList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                            uint32_t count, uint32_t* ids) {
    return rel_on_index(owner, kAviSdkGetPlayListFolderEntryList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetPlayListFolderEntryList(h, contentEntry, startIndex, count, ids);
    });
}

// The information record: five 16-bit fields. The flag is written on every call, 0 when
// the call fails.
uint32_t avi_sdk_GetPlayListFolderDataFlag(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t* flag) {
    // Written before the index is asked for, because a null handle makes rel_on_index skip the
    // lambda. Setting it inside would leave the caller's old value in that case.
    if (flag != nullptr) *flag = 0;
    return rel_on_index(owner, kAviSdkGetPlayListFolderDataFlag, __LINE__, [&](qmf_AviIndex* h) {
        uint32_t set = 0;
        const uint32_t r = qmf_AviApi_IsPlayListFolderInfoSet(h, playListFolder, &set);
        // A non-zero word from the library becomes 1, so callers may compare with 1; a word of 4,
        // say, is stored as 1. The local is used after a status of 0 and not otherwise.
        if (r == 0 && flag != nullptr) *flag = set != 0 ? 1 : 0;
        return r;
    });
}

// The record is untyped for the caller but is passed on as 16-bit units. It has to be aligned for
// uint16_t and have room for ten bytes, five fields of two. No size goes with it, so this is the
// caller's duty.
uint32_t avi_sdk_GetPlayListFolderData(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, void* record) {
    return rel_on_index(owner, kAviSdkGetPlayListFolderData, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetPlayListFolderInfo(h, playListFolder, static_cast<uint16_t*>(record));
    });
}

uint32_t avi_sdk_SetPlayListFolderData(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t modificationTime,
                                       const void* record) {
    return rel_on_index(owner, kAviSdkSetPlayListFolderData, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetPlayListFolderInfo(h, playListFolder, modificationTime,
                                                static_cast<const uint16_t*>(record));
    });
}

// Removes the record and leaves the folder; DeletePlayListFolder is the one that deletes the
// folder itself.
uint32_t avi_sdk_DeletePlayListFolderData(CS_AviAcsr* owner, qmf_AviEntryId playListFolder,
                                          uint32_t modificationTime) {
    return rel_on_index(owner, kAviSdkDeletePlayListFolderData, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_DeletePlayListFolderInfo(h, playListFolder, modificationTime);
    });
}

// ---- bookmarks -------------------------------------------------------------------------------

uint32_t avi_sdk_CreateBookmarkEntry(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t time,
                                     uint32_t timeOffset, int16_t timeZoneOffset, const void*,
                                     qmf_AviEntryId* entry) {
    // The order is time, then timeOffset, both uint32_t, so an exchange would compile. timeOffset
    // is the value GetBookmarkTimeOffset reads back; timeZoneOffset is a third, signed value and
    // passes through rel_zone. The unnamed pointer is unread.
    return rel_on_index(owner, kAviSdkCreateBookmarkEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_CreateBookmarkEntry(h, contentEntry, time, timeOffset, rel_zone(timeZoneOffset),
                                              kAviSdkFirstBlocks, entry);
    });
}

uint32_t avi_sdk_DeleteBookmarkEntry(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry) {
    return rel_on_index(owner, kAviSdkDeleteBookmarkEntry, __LINE__,
                        [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteBookmarkEntry(h, bookmarkEntry); });
}

uint32_t avi_sdk_GetBookmarkTimeOffset(CS_AviAcsr* owner, qmf_AviEntryId bookmarkEntry, uint32_t* offset) {
    return rel_on_index(owner, kAviSdkGetBookmarkTimeOffset, __LINE__,
                        [&](qmf_AviIndex* h) { return qmf_AviApi_GetBookmarkTimeOffset(h, bookmarkEntry, offset); });
}

uint32_t avi_sdk_GetBookmarkCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count) {
    return rel_on_index(owner, kAviSdkGetBookmarkCount, __LINE__,
                        [&](qmf_AviIndex* h) { return qmf_AviApi_GetBookmarkEntryCount(h, contentEntry, count); });
}

uint32_t avi_sdk_GetBookmarkList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex, uint32_t count,
                                 uint32_t* ids) {
    return rel_on_index(owner, kAviSdkGetBookmarkList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetBookmarkEntryList(h, contentEntry, startIndex, count, ids);
    });
}

// ---- the chain of contents -------------------------------------------------------------------

uint32_t avi_sdk_GetPairedEntries(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, qmf_AviEntryId* previous,
                                  qmf_AviEntryId* next) {
    return rel_on_index(owner, kAviSdkGetPairedEntries, __LINE__,
                        [&](qmf_AviIndex* h) { return qmf_AviApi_GetContentLinks(h, contentEntry, previous, next); });
}

// The content being linked comes first, then its neighbours, previous before next, as
// GetPairedEntries returns them. The flag is handed on as the caller's full word, with no
// reduction to 0 or 1, unlike the flag GetPlayListFolderDataFlag gives out.
uint32_t avi_sdk_SetPairedEntries(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, qmf_AviEntryId previousEntry,
                                  qmf_AviEntryId nextEntry, uint32_t alsoLinkFlag) {
    return rel_on_index(owner, kAviSdkSetPairedEntries, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_LinkContent(h, contentEntry, previousEntry, nextEntry, alsoLinkFlag);
    });
}

uint32_t avi_sdk_DetachPairedEntry(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t alsoUnlinkFlag) {
    return rel_on_index(owner, kAviSdkDetachPairedEntry, __LINE__,
                        [&](qmf_AviIndex* h) { return qmf_AviApi_UnlinkContent(h, contentEntry, alsoUnlinkFlag); });
}

// ---- value sets --------------------------------------------------------------------------------

uint32_t avi_sdk_GetEntryByteCount(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* count) {
    return rel_on_index(owner, kAviSdkGetEntryByteCount, __LINE__, [&](qmf_AviIndex* h) {
        return rel_count8(count, [&](uint8_t* n) { return qmf_AviApi_GetEntryByteSetCount(h, entry, n); });
    });
}

uint32_t avi_sdk_GetEntryByteList(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t startIndex, uint32_t count,
                                  uint8_t* bytes) {
    return rel_on_index(owner, kAviSdkGetEntryByteList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetEntryByteSetList(h, entry, startIndex, count, bytes);
    });
}

uint32_t avi_sdk_AddEntryByte(CS_AviAcsr* owner, qmf_AviEntryId entry, uint8_t byteValue) {
    return rel_on_index(owner, kAviSdkAddEntryByte, __LINE__,
                        [&](qmf_AviIndex* h) { return qmf_AviApi_AddEntryByteSetValue(h, entry, byteValue); });
}

// Passes the value straight to the library, with no search beforehand. RemoveFolderValue does
// search, so the two can differ in what they return for a value that is not in the set.
uint32_t avi_sdk_RemoveEntryByte(CS_AviAcsr* owner, qmf_AviEntryId entry, uint8_t byteValue) {
    return rel_on_index(owner, kAviSdkRemoveEntryByte, __LINE__,
                        [&](qmf_AviIndex* h) { return qmf_AviApi_RemoveEntryByteSetValue(h, entry, byteValue); });
}

// The folder values are the library's group id set, reached through other calls than the groups of
// GetMemberGroupList. At most 255 can be counted, as the library's count is a byte.
uint32_t avi_sdk_GetFolderValueCount(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* count) {
    return rel_on_index(owner, kAviSdkGetFolderValueCount, __LINE__, [&](qmf_AviIndex* h) {
        return rel_count8(count, [&](uint8_t* n) { return qmf_AviApi_GetGroupIdSetCount(h, entry, n); });
    });
}

uint32_t avi_sdk_GetFolderValueList(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t startIndex, uint32_t count,
                                    uint32_t* values) {
    return rel_on_index(owner, kAviSdkGetFolderValueList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetGroupIdSetList(h, entry, startIndex, count, values);
    });
}

// The full 32 bits of the value reach the library, where AddEntryByte takes a uint8_t and cuts a
// wider argument, 300 becoming 44.
uint32_t avi_sdk_AddFolderValue(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t value) {
    return rel_on_index(owner, kAviSdkAddFolderValue, __LINE__,
                        [&](qmf_AviIndex* h) { return qmf_AviApi_AddGroupIdSetValue(h, entry, value); });
}

// A value not in the list is the library's internal failure (10), as its callers expect.
uint32_t avi_sdk_RemoveFolderValue(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t value) {
    return rel_on_index(owner, kAviSdkRemoveFolderValue, __LINE__, [&](qmf_AviIndex* h) {
        // The set is searched before the removal so that an absent value gets a status chosen
        // here, instead of whatever the library's removal returns for it.
        uint8_t n = 0;
        uint32_t r = qmf_AviApi_GetGroupIdSetCount(h, entry, &n);
        bool present = false;
        // Reads one value per turn, which needs no buffer of n items and takes at most 255 calls.
        // With the values 7 and 9 and 9 to be removed, i = 0 reads 7, i = 1 reads 9, and present
        // ends the loop. A request for 5 reads both and leaves present false. An empty set runs no
        // turn, and a failed read ends the loop too, since r is tested first.
        for (uint32_t i = 0; r == 0 && i < n && !present; ++i) {
            uint32_t v = 0;
            r = qmf_AviApi_GetGroupIdSetList(h, entry, i, 1, &v);
            present = r == 0 && v == value;
        }
        // A failed count or read is returned as it is, before present is looked at; otherwise it
        // would be reported as a missing value.
        if (r != 0) return r;
        return present ? qmf_AviApi_RemoveGroupIdSetValue(h, entry, value) : uint32_t{QMF_AVI_ERR_INTERNAL};
    });
}
