// The SDK's wrappers of the entry tree on an editor's new index: a folder of folders under
// the root with a folder of movies and one of stills; entries told used or not with their
// type; folders and contents deleted only once nothing refers to them; sub-contents and
// linked contents attached and detached by the content that is their tree parent.
#include "avindex/sdk/tests/avi_sdk_tree_case.h"

namespace entry_tree_test {

// Each case builds entries with the base fixture's movie() and still() helpers, which take a
// parent id and a number, and then drives the SDK through owner_. A refused call is checked by its
// code, and the tree is read back after changes to show what moved and what stayed. Being created
// under a parent and being attached to it are separate states: the first is fixed by the helper's
// first argument, the second comes only from the attach calls. Deletes depend on order, since a
// folder must lose its contents and a child its holder first.
class AviSdkEntryTree : public AviSdkTreeCase {};

TEST_F(AviSdkEntryTree, AnIdIsAUsedEntryWithItsTypeOrNot) {
    const qmf_AviEntryId m = movie(movies_, 200);
    uint32_t entries = 0;
    // The block count supplies an id past the end: entries + 5 cannot name a block of this index,
    // yet asking about it is answered with valid 0 and not with an error code.
    ASSERT_EQ(avi_sdk_GetPropBlockCount(&owner_, &entries), 0u);
    struct {
        qmf_AviEntryId id;
        uint32_t valid;
        uint8_t type;
    } cases[] = {{root_, 1, 1}, {top_, 1, 2}, {m, 1, 17}, {stills_ + 1000, 0, 0xEE}, {entries + 5, 0, 0xEE}};
    for (const auto& c : cases) {
        // Both outputs start at values no used entry expects. The 9 shows that valid is written in
        // every row, and 0xEE must come back untouched in the two rows of unused ids.
        uint32_t valid = 9;
        uint8_t type = 0xEE;
        ASSERT_EQ(avi_sdk_GetEntryInfo(&owner_, c.id, &valid, &type), 0u) << c.id;
        EXPECT_EQ(valid, c.valid) << c.id;
        EXPECT_EQ(type, c.type) << c.id << " the type of an id not used stays as it was";
    }
    uint16_t word = 0, sub = 9;
    ASSERT_EQ(avi_sdk_GetEntryTypeWord(&owner_, m, &word), 0u);
    // Only the low byte of the type word is compared: 17 is the type GetEntryInfo gave for the
    // same movie.
    EXPECT_EQ(word & 0xFFu, 17u);
    ASSERT_EQ(avi_sdk_GetEntrySubType(&owner_, m, &sub), 0u);
    EXPECT_EQ(sub, 0u) << "no thumbnail data yet";
    uint32_t blocks = 0, first = 0;
    ASSERT_EQ(avi_sdk_GetEntryBlockCount(&owner_, m, &blocks), 0u);
    ASSERT_GE(blocks, 1u);
    ASSERT_EQ(avi_sdk_GetEntryBlockIdList(&owner_, m, 0, 1, &first), 0u);
    EXPECT_EQ(first, m) << "the head block is the entry's id";
    // The start index counts from 0, so a start equal to the block count is already out of range.
    // With one block, index 0 is the last and a start of 1 gives 0x800C.
    EXPECT_EQ(avi_sdk_GetEntryBlockIdList(&owner_, m, blocks, 1, &first), 0x800Cu);
    EXPECT_EQ(avi_sdk_TrimEntryBlocks(&owner_, m, 0), 0x8006u);
    EXPECT_EQ(avi_sdk_TrimEntryBlocks(&owner_, m, 1), 0u);
}

TEST_F(AviSdkEntryTree, FoldersAndContentsGoOnlyOnceEmptyAndStampTheirParent) {
    const qmf_AviEntryId s = still(stills_, 300);
    const qmf_AviEntryId m = movie(movies_, 310);
    EXPECT_EQ(avi_sdk_DeleteFolderEntry(&owner_, stills_, 400), 0x800Du) << "it lists a content";
    // The refused delete must change nothing, so the still is counted again before anything is
    // really removed.
    uint32_t count = 0;
    ASSERT_EQ(avi_sdk_GetType12EntryCount(&owner_, stills_, &count), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(avi_sdk_DeleteType11Entry(&owner_, s, 400), 0x8014u) << "a still is no movie";
    EXPECT_EQ(avi_sdk_DeleteType12Entry(&owner_, m, 400), 0x8014u) << "a movie is no still";
    ASSERT_EQ(avi_sdk_DeleteType12Entry(&owner_, s, 410), 0u);
    ASSERT_EQ(avi_sdk_DeleteType11Entry(&owner_, m, 420), 0u);
    // The last argument of a delete that succeeds becomes the parent's modification time. Here
    // stills_ reads 410, from the still's delete; neither the refused 400 nor the 420 of the
    // movie, which lies in movies_, reaches it.
    uint32_t time = 0;
    ASSERT_EQ(qmf_AviApi_GetFolderModificationTime(index(), stills_, &time), 0u);
    EXPECT_EQ(time, 410u);
    ASSERT_EQ(avi_sdk_DeleteFolderEntry(&owner_, stills_, 430), 0u);
    // Deleting stills_ leaves movies_ as the only folder under top_, and the stamp of 430 moves up
    // one level to top_.
    ASSERT_EQ(avi_sdk_GetFolderEntryCount(&owner_, top_, &count), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(qmf_AviApi_GetFolderModificationTime(index(), top_, &time), 0u);
    EXPECT_EQ(time, 430u);
    uint32_t valid = 9;
    uint8_t type = 0;
    ASSERT_EQ(avi_sdk_GetEntryInfo(&owner_, s, &valid, &type), 0u);
    EXPECT_EQ(valid, 0u);
    EXPECT_EQ(avi_sdk_DeleteFolderEntry(&owner_, s, 440), 0x8013u) << "an id no longer used";
}

TEST_F(AviSdkEntryTree, SubContentsHangOnlyUnderTheirTreeParent) {
    const qmf_AviEntryId parent = movie(movies_, 500);
    const qmf_AviEntryId child = movie(parent, 501), other = movie(movies_, 502), stray = movie(other, 503);
    // The rows run in order on one tree: an entry under itself, an entry whose tree parent is
    // another movie, the valid pair, and the same pair again. The last is refused only because the
    // third succeeded.
    struct {
        qmf_AviEntryId parent, child;
        uint32_t code;
    } attaches[] = {{parent, parent, 0x800D}, {parent, stray, 0x800D}, {parent, child, 0}, {parent, child, 0x800D}};
    for (const auto& a : attaches)
        EXPECT_EQ(avi_sdk_AttachChildEntry(&owner_, a.parent, a.child), a.code) << a.parent << " " << a.child;
    qmf_AviEntryId holder = 0, listed = 0;
    uint32_t count = 0;
    ASSERT_EQ(avi_sdk_GetChildParentEntry(&owner_, child, &holder), 0u);
    EXPECT_EQ(holder, parent);
    ASSERT_EQ(avi_sdk_GetChildEntryCount(&owner_, parent, &count), 0u);
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(avi_sdk_GetChildEntryList(&owner_, parent, 0, 1, &listed), 0u);
    EXPECT_EQ(listed, child);
    ASSERT_EQ(avi_sdk_DetachChildEntry(&owner_, other, child), 0u) << "another holder: nothing";
    // A detach by the wrong holder returns 0 just as a real one does, so the return code alone
    // says nothing about a change; the holder has to be read again.
    ASSERT_EQ(avi_sdk_GetChildParentEntry(&owner_, child, &holder), 0u);
    EXPECT_EQ(holder, parent);
    EXPECT_EQ(avi_sdk_DeleteType11Entry(&owner_, child, 600), 0x800Du) << "a child is deleted after its detach";
    ASSERT_EQ(avi_sdk_DetachChildEntry(&owner_, parent, child), 0u);
    ASSERT_EQ(avi_sdk_GetChildParentEntry(&owner_, child, &holder), 0u);
    // A holder id of 0 means the entry is attached to nothing.
    EXPECT_EQ(holder, 0u);
    ASSERT_EQ(avi_sdk_GetChildEntryCount(&owner_, parent, &count), 0u);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(avi_sdk_DetachChildEntry(&owner_, parent, child), 0u) << "detached already: nothing";
    const qmf_AviEntryId s = still(stills_, 700);
    EXPECT_EQ(avi_sdk_GetChildEntryCount(&owner_, s, &count), 0x8014u) << "a still takes no sub-contents";
}

TEST_F(AviSdkEntryTree, LinkedContentsHaveOneHolderAtATime) {
    const qmf_AviEntryId holder = movie(movies_, 800);
    const qmf_AviEntryId linked = movie(holder, 801), other = movie(movies_, 802);
    // The link succeeds because linked was created under holder; creation alone had not linked it.
    ASSERT_EQ(avi_sdk_AttachLinkedEntry(&owner_, holder, linked), 0u);
    EXPECT_EQ(avi_sdk_AttachLinkedEntry(&owner_, holder, linked), 0x800Du) << "linked already";
    EXPECT_EQ(avi_sdk_AttachLinkedEntry(&owner_, other, linked), 0x800Du) << "not its tree parent";
    EXPECT_EQ(avi_sdk_AttachLinkedEntry(&owner_, holder, holder), 0x800Du);
    qmf_AviEntryId got = 0;
    uint32_t count = 0;
    ASSERT_EQ(avi_sdk_GetLinkHolderEntry(&owner_, linked, &got), 0u);
    EXPECT_EQ(got, holder);
    ASSERT_EQ(avi_sdk_GetLinkedEntryCount(&owner_, holder, &count), 0u);
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(avi_sdk_GetLinkedEntryList(&owner_, holder, 0, 1, &got), 0u);
    EXPECT_EQ(got, linked);
    // One entry is linked, so index 0 is the only one that can be listed and a start of 1 gives
    // 0x800C.
    EXPECT_EQ(avi_sdk_GetLinkedEntryList(&owner_, holder, 1, 1, &got), 0x800Cu);
    ASSERT_EQ(avi_sdk_DetachLinkedEntry(&owner_, other, linked), 0u);
    ASSERT_EQ(avi_sdk_GetLinkedEntryCount(&owner_, holder, &count), 0u);
    EXPECT_EQ(count, 1u) << "another holder's detach changes nothing";
    ASSERT_EQ(avi_sdk_DetachLinkedEntry(&owner_, holder, linked), 0u);
    ASSERT_EQ(avi_sdk_GetLinkHolderEntry(&owner_, linked, &got), 0u);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(avi_sdk_GetLinkedEntryCount(&owner_, holder, &count), 0u);
    EXPECT_EQ(count, 0u);
}

}  // namespace entry_tree_test
