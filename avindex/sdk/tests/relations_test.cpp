// The SDK's wrappers of the relations beside the tree on an editor's new index: groups in
// the group set with their members seen from both sides, references, collection folders
// and play-list folders with their items in order, a play-list folder's information
// record, bookmarks in the order of their offsets, the chain of contents and the value
// sets of folders and contents.
#include "avindex/sdk/tests/avi_sdk_tree_case.h"

namespace relations_test {

// Links entries through the SDK wrappers and checks that each link can be counted and listed,
// mostly from both of its ends. The base class supplies owner_, root_, movies_ and the movie()
// maker, and direct library calls on the same index fill in where a case needs a stamp or a
// collection. Several cases follow one path: build, link, read back, try a delete while the link
// stands and expect 0x800D, unlink, delete. The numbers passed as times rise through a case, so a
// stamp read back tells which call wrote it.
class AviSdkRelations : public AviSdkTreeCase {};

TEST_F(AviSdkRelations, AGroupListsItsMembersAndEachMemberItsGroups) {
    qmf_AviEntryId set = 0, empty = 0;
    ASSERT_EQ(avi_sdk_CreateGroupSetEntry(&owner_, nullptr, &set), 0u);
    EXPECT_EQ(avi_sdk_CreateGroupSetEntry(&owner_, nullptr, &empty), 0x801Bu) << "a second one";
    // The variable given to the refused create is filled again by the getter, so the comparison
    // shows that the refusal left the first set in place.
    ASSERT_EQ(avi_sdk_GetGroupSetEntry(&owner_, &empty), 0u);
    EXPECT_EQ(empty, set) << "the group set the index names";
    qmf_AviEntryId g1 = 0, g2 = 0;
    ASSERT_EQ(avi_sdk_CreateGroupEntry(&owner_, set, 900, 0x7FFF, nullptr, &g1), 0u);
    ASSERT_EQ(avi_sdk_CreateGroupEntry(&owner_, set, 901, 540, nullptr, &g2), 0u);
    const qmf_AviEntryId a = movie(movies_, 910), b = movie(movies_, 911);
    // The members are spread unevenly: g1 holds a and b, g2 holds a alone. Seen from the other
    // side, a has two groups and b has one, so a mix-up of the two directions gives a wrong list.
    ASSERT_EQ(avi_sdk_AddGroupMember(&owner_, g1, 920, a), 0u);
    ASSERT_EQ(avi_sdk_AddGroupMember(&owner_, g1, 921, b), 0u);
    ASSERT_EQ(avi_sdk_AddGroupMember(&owner_, g2, 922, a), 0u);
    uint32_t count = 0, time = 0;
    // This array is shared by the list calls below and has two slots, so none of them may ask for
    // more than 2 entries.
    qmf_AviEntryId ids[2] = {};
    ASSERT_EQ(avi_sdk_GetGroupSetCount(&owner_, set, &count), 0u);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(avi_sdk_GetGroupSetList(&owner_, set, 0, 2, ids), 0u);
    EXPECT_EQ(ids[0], g1);
    EXPECT_EQ(ids[1], g2);
    ASSERT_EQ(avi_sdk_GetGroupMemberCount(&owner_, g1, &count), 0u);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(avi_sdk_GetGroupMemberList(&owner_, g1, 0, 2, ids), 0u);
    EXPECT_EQ(ids[0], a);
    EXPECT_EQ(ids[1], b);
    ASSERT_EQ(avi_sdk_GetMemberGroupCount(&owner_, a, &count), 0u);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(avi_sdk_GetMemberGroupList(&owner_, a, 0, 2, ids), 0u);
    EXPECT_EQ(ids[0], g1);
    EXPECT_EQ(ids[1], g2);
    // The range must lie wholly inside the list. Starting at 1 and asking for 2 would end at 3,
    // but a has 2 groups, so the call fails instead of returning the one that is left.
    EXPECT_EQ(avi_sdk_GetMemberGroupList(&owner_, a, 1, 2, ids), 0x800Cu);
    // The last change to g1 was b joining it at 921. The 922 belongs to g2 and must not show here.
    ASSERT_EQ(qmf_AviApi_GetFolderModificationTime(index(), g1, &time), 0u);
    EXPECT_EQ(time, 921u) << "the group stamped by its last change";
    // Things are taken down from the inside out: members leave a group before it can go, and
    // groups leave the set before the set can. Both refused deletes must leave the links as they
    // are, because the removals below still need them.
    EXPECT_EQ(avi_sdk_DeleteGroupEntry(&owner_, g1), 0x800Du) << "it has members";
    EXPECT_EQ(avi_sdk_DeleteGroupSetEntry(&owner_, set), 0x800Du) << "it holds groups";
    ASSERT_EQ(avi_sdk_RemoveGroupMember(&owner_, g1, 930, a), 0u);
    ASSERT_EQ(avi_sdk_RemoveGroupMember(&owner_, g1, 931, b), 0u);
    // The count falls from 2 to 1 since g2 still holds a. A removal that cleared only the group's
    // side would still read 2 here.
    ASSERT_EQ(avi_sdk_GetMemberGroupCount(&owner_, a, &count), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(avi_sdk_DeleteGroupEntry(&owner_, g1), 0u);
    ASSERT_EQ(avi_sdk_GetGroupSetCount(&owner_, set, &count), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(avi_sdk_AddGroupMember(&owner_, a, 940, b), 0x8014u) << "a content is no group";
}

TEST_F(AviSdkRelations, AReferenceIsKeptOnBothSidesOnce) {
    const qmf_AviEntryId a = movie(movies_, 1000), b = movie(movies_, 1001);
    ASSERT_EQ(avi_sdk_AddReference(&owner_, a, b), 0u);
    ASSERT_EQ(avi_sdk_AddReference(&owner_, a, b), 0u) << "made again: nothing changes";
    // Each end keeps its own count, so both are read: a repeated add recorded on either side would
    // give 2.
    uint32_t dst = 0, src = 0;
    ASSERT_EQ(avi_sdk_GetReferenceDstEntryCount(&owner_, a, &dst), 0u);
    ASSERT_EQ(avi_sdk_GetReferenceSrcEntryCount(&owner_, b, &src), 0u);
    EXPECT_EQ(dst, 1u);
    EXPECT_EQ(src, 1u);
    // The refusal protects the target. Nothing was linked from b, but a still names it, and the
    // delete would leave a pointing at an entry that is gone. Once the reference is removed, the
    // same delete goes through.
    EXPECT_EQ(avi_sdk_DeleteType11Entry(&owner_, b, 1010), 0x800Du) << "still referenced";
    ASSERT_EQ(avi_sdk_RemoveReference(&owner_, a, b), 0u);
    ASSERT_EQ(avi_sdk_GetReferenceSrcEntryCount(&owner_, b, &src), 0u);
    EXPECT_EQ(src, 0u);
    ASSERT_EQ(avi_sdk_DeleteType11Entry(&owner_, b, 1011), 0u);
}

TEST_F(AviSdkRelations, PlayListItemsGoWhereTheyAreInsertedAndTheirFoldersKnowThem) {
    qmf_AviEntryId top = 0, list = 0, second = 0;
    ASSERT_EQ(avi_sdk_CreatePlayListFolder(&owner_, root_, 1100, 19, 0x7FFF, nullptr, &top), 0u);
    EXPECT_EQ(avi_sdk_CreatePlayListFolder(&owner_, root_, 1101, 19, 0x7FFF, nullptr, &second), 0x800Du)
        << "the root holds one";
    // The second folder goes under top, not under the root, which already has its one. From then
    // on top is a folder of folders.
    ASSERT_EQ(avi_sdk_CreatePlayListFolder(&owner_, top, 1102, 50, 0x7FFF, nullptr, &list), 0u);
    // The argument is evaluated before the call, so the content for 1104 is made even though the
    // append is refused.
    EXPECT_EQ(avi_sdk_AppendPlayListItemEntry(&owner_, top, 1103, movie(movies_, 1104)), 0x800Du)
        << "a folder of folders takes no items";
    const qmf_AviEntryId a = movie(movies_, 1110), b = movie(movies_, 1111);
    // Step by step the list reads a, then b a, then b a a. A play list may hold one content twice,
    // unlike references and value sets, where a repeat changes nothing.
    ASSERT_EQ(avi_sdk_AppendPlayListItemEntry(&owner_, list, 1120, a), 0u);
    ASSERT_EQ(avi_sdk_InsertPlayListItemEntry(&owner_, list, 1121, 0, b), 0u);
    ASSERT_EQ(avi_sdk_AppendPlayListItemEntry(&owner_, list, 1122, a), 0u);
    qmf_AviEntryId first = 0, folder = 0;
    uint32_t count = 0;
    ASSERT_EQ(avi_sdk_GetPlayListItemEntryList(&owner_, list, 0, 1, &first), 0u);
    EXPECT_EQ(first, b) << "inserted at 0: first";
    ASSERT_EQ(avi_sdk_GetPlayListFolderEntryList(&owner_, b, 0, 1, &folder), 0u);
    EXPECT_EQ(folder, list);
    ASSERT_EQ(avi_sdk_GetPlayListFolderEntryCount(&owner_, a, &count), 0u);
    EXPECT_EQ(count, 2u) << "once per time it was added";
    // Removal by content takes out both places of a, so three items become one. To take out a
    // single place, use the call that goes by position, as below.
    ASSERT_EQ(avi_sdk_RemovePlayListItemEntry(&owner_, list, 1130, a), 0u);
    ASSERT_EQ(avi_sdk_GetPlayListItemEntryCount(&owner_, list, &count), 0u);
    EXPECT_EQ(count, 1u) << "every occurrence gone";
    ASSERT_EQ(avi_sdk_GetPlayListFolderEntryCount(&owner_, a, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(avi_sdk_DeletePlayListFolder(&owner_, list, 1140), 0x800Du) << "it has an item";
    // With both places of a gone, b stands at position 0. Removing by position must also update
    // b's own count of folders.
    ASSERT_EQ(avi_sdk_RemovePlayListItemEntryAt(&owner_, list, 1141, 0), 0u);
    ASSERT_EQ(avi_sdk_GetPlayListFolderEntryCount(&owner_, b, &count), 0u);
    EXPECT_EQ(count, 0u);

    // The 7 is a value the call should never give, so a success that wrote nothing would be
    // caught.
    uint32_t flag = 7;
    ASSERT_EQ(avi_sdk_GetPlayListFolderDataFlag(&owner_, list, &flag), 0u);
    EXPECT_EQ(flag, 0u);
    uint16_t record[5] = {};
    // With no record set, asking for the flag succeeds and gives 0, while asking for the record
    // itself is an error. A caller can therefore test the flag first.
    EXPECT_EQ(avi_sdk_GetPlayListFolderData(&owner_, list, record), 0x8009u);
    // The last two values have the top bit set, so the round trip also covers numbers above
    // 0x7FFF.
    const uint16_t values[5] = {1, 2, 3, 0x8000, 0xFFFF};
    ASSERT_EQ(avi_sdk_SetPlayListFolderData(&owner_, list, 1150, values), 0u);
    ASSERT_EQ(avi_sdk_GetPlayListFolderDataFlag(&owner_, list, &flag), 0u);
    EXPECT_EQ(flag, 1u);
    ASSERT_EQ(avi_sdk_GetPlayListFolderData(&owner_, list, record), 0u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(record[i], values[i]) << i;
    ASSERT_EQ(avi_sdk_DeletePlayListFolderData(&owner_, list, 1160), 0u);
    ASSERT_EQ(avi_sdk_GetPlayListFolderDataFlag(&owner_, list, &flag), 0u);
    EXPECT_EQ(flag, 0u);
    ASSERT_EQ(avi_sdk_DeletePlayListFolder(&owner_, list, 1170), 0u);
    uint32_t time = 0;
    // The child is gone, so the stamp is read from top. It is 1170, the time handed to the delete
    // of list, and no longer the 1102 at which list was made.
    ASSERT_EQ(qmf_AviApi_GetFolderModificationTime(index(), top, &time), 0u);
    EXPECT_EQ(time, 1170u) << "the parent stamped";
}

// A content linked to a collection (kind 5) is its member, appended at the time given.
TEST_F(AviSdkRelations, ALinkedEntryIsACollectionsMember) {
    qmf_AviIndex* index = editor_->head.aviHandle;
    qmf_AviEntryId registry = 0, collection = 0;
    // A collection is created inside a registry, so the registry comes first. Both are made with
    // library calls, and the SDK is used for the linking.
    ASSERT_EQ(qmf_AviApi_CreateCollectionRegistry(index, 1, &registry), 0u);
    ASSERT_EQ(qmf_AviApi_CreateCollectionEntry(index, registry, 1300, kQmfAviNoUserCode, 1, &collection), 0u);
    const qmf_AviEntryId a = movie(movies_, 1310), b = movie(movies_, 1311);
    ASSERT_EQ(avi_sdk_LinkEntry(&owner_, collection, 1320, nullptr, a), 0u);
    ASSERT_EQ(avi_sdk_LinkEntry(&owner_, collection, 1321, nullptr, b), 0u);
    uint32_t count = 0;
    qmf_AviEntryId members[2] = {};
    ASSERT_EQ(qmf_AviApi_GetCollectionMemberEntryCount(index, collection, &count), 0u);
    // This is an assertion because the next call asks for exactly two members and would be out of
    // range with fewer.
    ASSERT_EQ(count, 2u);
    ASSERT_EQ(qmf_AviApi_GetCollectionMemberEntryList(index, collection, 0, 2, members), 0u);
    EXPECT_EQ(members[0], a);
    EXPECT_EQ(members[1], b);
    // Any failure will do here: the case fixes that the link is refused, not which code is given.
    EXPECT_NE(avi_sdk_LinkEntry(&owner_, a, 1322, nullptr, b), 0u) << "a content is no collection";
}

TEST_F(AviSdkRelations, CollectionFoldersHoldItemsInOrderAndEachItemItsFolders) {
    qmf_AviEntryId top = 0, folder = 0;
    // Two levels are needed, as with play lists: top holds folders and the inner one holds items.
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, root_, 1200, 18, 0x7FFF, 1, &top), 0u);
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&owner_, top, 1201, 49, 0x7FFF, 1, &folder), 0u);
    uint32_t count = 0;
    ASSERT_EQ(avi_sdk_GetCollectionFolderCount(&owner_, top, &count), 0u);
    EXPECT_EQ(count, 1u);
    qmf_AviEntryId listed = 0;
    ASSERT_EQ(avi_sdk_GetCollectionFolderList(&owner_, top, 0, 1, &listed), 0u);
    EXPECT_EQ(listed, folder);
    const qmf_AviEntryId a = movie(movies_, 1210), b = movie(movies_, 1211);
    ASSERT_EQ(avi_sdk_AppendCollectionItemEntry(&owner_, folder, 1220, a), 0u);
    // The position comes before the time here, while InsertPlayListItemEntry takes the time first.
    // Both are plain integers, so swapped arguments would still compile. Inserting b at 0 puts it
    // ahead of a, which was appended earlier.
    ASSERT_EQ(avi_sdk_InsertCollectionItemEntry(&owner_, folder, 0, 1221, b), 0u);
    qmf_AviEntryId items[2] = {};
    ASSERT_EQ(avi_sdk_GetCollectionItemEntryList(&owner_, folder, 0, 2, items), 0u);
    EXPECT_EQ(items[0], b);
    EXPECT_EQ(items[1], a);
    ASSERT_EQ(avi_sdk_GetCollectionFolderEntryCount(&owner_, a, &count), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(avi_sdk_GetCollectionFolderEntryList(&owner_, a, 0, 1, &listed), 0u);
    EXPECT_EQ(listed, folder);
    // The content is one that folder has just accepted, so the refusal comes from top and not from
    // a.
    EXPECT_EQ(avi_sdk_AppendCollectionItemEntry(&owner_, top, 1230, a), 0x800Du) << "a folder of folders";
    EXPECT_EQ(avi_sdk_DeleteCollectionFolder(&owner_, folder, 1240), 0x800Du);
    // Both items must leave before the delete refused at 1240 can succeed at 1250.
    ASSERT_EQ(avi_sdk_RemoveCollectionItemEntry(&owner_, folder, 1241, a), 0u);
    ASSERT_EQ(avi_sdk_RemoveCollectionItemEntry(&owner_, folder, 1242, b), 0u);
    ASSERT_EQ(avi_sdk_GetCollectionItemEntryCount(&owner_, folder, &count), 0u);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(avi_sdk_DeleteCollectionFolder(&owner_, folder, 1250), 0u);
}

TEST_F(AviSdkRelations, BookmarksStandInTheOrderOfTheirOffsets) {
    const qmf_AviEntryId m = movie(movies_, 1300);
    // The marks are made out of order on purpose. Sorted by offset they are marks[1] at 1000,
    // marks[2] at 3000 and marks[0] at 5000, whereas the order of creation would list marks[0]
    // first.
    const uint32_t offsets[] = {5000, 1000, 3000};
    qmf_AviEntryId marks[3] = {};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(avi_sdk_CreateBookmarkEntry(&owner_, m, 1310 + i, offsets[i], 0x7FFF, nullptr, &marks[i]), 0u);
    uint32_t count = 0;
    ASSERT_EQ(avi_sdk_GetBookmarkCount(&owner_, m, &count), 0u);
    ASSERT_EQ(count, 3u);
    qmf_AviEntryId listed[3] = {};
    ASSERT_EQ(avi_sdk_GetBookmarkList(&owner_, m, 0, 3, listed), 0u);
    EXPECT_EQ(listed[0], marks[1]);
    EXPECT_EQ(listed[1], marks[2]);
    EXPECT_EQ(listed[2], marks[0]);
    uint32_t offset = 0;
    // The offset is asked for by the listed id, which ties the middle place in the list to the
    // stored 3000.
    ASSERT_EQ(avi_sdk_GetBookmarkTimeOffset(&owner_, listed[1], &offset), 0u);
    EXPECT_EQ(offset, 3000u);
    EXPECT_EQ(avi_sdk_DeleteType11Entry(&owner_, m, 1320), 0x800Du) << "it owns bookmarks";
    // A bookmark is deleted by its own id alone, without naming the content, yet the content's
    // count must drop to 0.
    for (const qmf_AviEntryId mark : marks) ASSERT_EQ(avi_sdk_DeleteBookmarkEntry(&owner_, mark), 0u);
    ASSERT_EQ(avi_sdk_GetBookmarkCount(&owner_, m, &count), 0u);
    EXPECT_EQ(count, 0u);
}

TEST_F(AviSdkRelations, TheChainOfContentsAndTheValueSets) {
    const qmf_AviEntryId a = movie(movies_, 1400), b = movie(movies_, 1401), c = movie(movies_, 1402);
    // Both start at 9 so that the zeros below prove the call wrote them. A content with no
    // neighbours is no error: 0 stands for none on either side.
    qmf_AviEntryId previous = 9, next = 9;
    ASSERT_EQ(avi_sdk_GetPairedEntries(&owner_, b, &previous, &next), 0u);
    EXPECT_EQ(previous, 0u) << "no pair record";
    EXPECT_EQ(next, 0u);
    // One call on b builds the chain a, b, c. The neighbours are updated too, so a names b as its
    // next although the call was made for b.
    ASSERT_EQ(avi_sdk_SetPairedEntries(&owner_, b, a, c, 1), 0u);
    ASSERT_EQ(avi_sdk_GetPairedEntries(&owner_, a, &previous, &next), 0u);
    EXPECT_EQ(next, b) << "linked both ways";
    // Detaching b also clears the link its neighbour holds. The 0 read from c shows that c is not
    // joined to a in its place.
    ASSERT_EQ(avi_sdk_DetachPairedEntry(&owner_, b, 1), 0u);
    ASSERT_EQ(avi_sdk_GetPairedEntries(&owner_, c, &previous, &next), 0u);
    EXPECT_EQ(previous, 0u);

    // The values act as a set that keeps the order of adding: three adds of two different values
    // count 2, with 0x11223344 still first.
    ASSERT_EQ(avi_sdk_AddFolderValue(&owner_, movies_, 0x11223344), 0u);
    ASSERT_EQ(avi_sdk_AddFolderValue(&owner_, movies_, 7), 0u);
    ASSERT_EQ(avi_sdk_AddFolderValue(&owner_, movies_, 7), 0u) << "present already: unchanged";
    uint32_t count = 0;
    uint32_t values[2] = {};
    ASSERT_EQ(avi_sdk_GetFolderValueCount(&owner_, movies_, &count), 0u);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(avi_sdk_GetFolderValueList(&owner_, movies_, 0, 2, values), 0u);
    EXPECT_EQ(values[0], 0x11223344u);
    EXPECT_EQ(values[1], 7u);
    // Adding a value that is present succeeds quietly, but removing one that is absent is an
    // error, so the two are not symmetrical.
    EXPECT_EQ(avi_sdk_RemoveFolderValue(&owner_, movies_, 8), 0x800Au) << "not in the list";
    ASSERT_EQ(avi_sdk_RemoveFolderValue(&owner_, movies_, 0x11223344), 0u);
    ASSERT_EQ(avi_sdk_GetFolderValueCount(&owner_, movies_, &count), 0u);
    EXPECT_EQ(count, 1u);

    // Bytes on a content follow the same rule: adding 3, 9 and 3 again leaves two, in the order 3,
    // 9.
    ASSERT_EQ(avi_sdk_AddEntryByte(&owner_, a, 3), 0u);
    ASSERT_EQ(avi_sdk_AddEntryByte(&owner_, a, 9), 0u);
    ASSERT_EQ(avi_sdk_AddEntryByte(&owner_, a, 3), 0u);
    ASSERT_EQ(avi_sdk_GetEntryByteCount(&owner_, a, &count), 0u);
    EXPECT_EQ(count, 2u);
    uint8_t bytes[2] = {};
    ASSERT_EQ(avi_sdk_GetEntryByteList(&owner_, a, 0, 2, bytes), 0u);
    EXPECT_EQ(bytes[0], 3u);
    EXPECT_EQ(bytes[1], 9u);
    ASSERT_EQ(avi_sdk_RemoveEntryByte(&owner_, a, 3), 0u);
    ASSERT_EQ(avi_sdk_GetEntryByteCount(&owner_, a, &count), 0u);
    EXPECT_EQ(count, 1u);
}

}  // namespace relations_test
