// The paged array against a plain vector, the stack, the link-cache set's chain walks and
// the allocation bitmap's searches.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

// Drives small in-memory and file-backed containers through handles that a New call writes to an
// out pointer, and checks the numeric result of their calls along with the values they hand back.
// The array and stack tests need memory alone. The link-cache tests lay a block file over a new
// host file and write chains into it, and the bitmap tests keep their bits in an entry of a
// database built by core(). Handles rest on one another, so a set goes before its block file and a
// bitmap before its database. Failure counters of the host heap and host file are shared state,
// armed with a position and disarmed with 0.
class AviPagedArray : public AviHeapCase {};
class AviLinkCacheSet : public AviHeapCase {};
class AviBitmap : public AviHeapCase {
protected:
    // A database core whose entry area holds a few entries of class 2 (whose sub-records
    // begin at 16) to keep bitmaps in.
    qmf_AviDb* core(qmf_AviEntryId* first, qmf_AviEntryId* second) {
        qmf_AviFile* f = open_new("bitmap");
        qmf_AviDb* db = nullptr;
        const qmf_AviSectionConfig section{4096, 4};
        const qmf_AviAreaConfig area{8192, 2, 4};
        // EXPECT rather than ASSERT: a gtest ASSERT returns without a value, which does not
        // compile in a helper that returns a pointer. A failed step is reported and the following
        // ones still run.
        EXPECT_EQ(qmf_AviDb_New(&db), 0u);
        EXPECT_EQ(qmf_AviDb_CreateSection(db, f, 1024, 2, 266, 128, &section), 0u);
        EXPECT_EQ(qmf_AviDb_CreateIndexHeader(db, 1, 1, 0, 0, 0, 64, 0), 0u);
        EXPECT_EQ(qmf_AviDb_CreateEntryAreaDescriptor(db), 0u);
        // Four blocks of 128 bytes, the same block size the section was created with. The two
        // entries below take one block apiece, and the caller deletes the returned database.
        EXPECT_EQ(qmf_AviDb_CreateEntryArea(db, f, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), 128, 4, &area),
                  0u);
        EXPECT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x23, 1, first), 0u);
        EXPECT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x23, 1, second), 0u);
        return db;
    }
};

// Two refusals are told apart here: 6 for a zero element size or page size at creation, 12 for an
// index out of range.
TEST_F(AviPagedArray, RefusesZeroSizesAndIndexesAtOrPastTheCount) {
    qmf_AviPagedArray* a = nullptr;
    EXPECT_EQ(qmf_AviPagedArray_New(0, 4, &a), 6u);
    EXPECT_EQ(qmf_AviPagedArray_New(4, 0, &a), 6u);
    ASSERT_EQ(qmf_AviPagedArray_New(4, 4, &a), 0u);
    uint32_t v = 7, count = 9;
    // The array is still empty, so index 0 already equals the count.
    EXPECT_EQ(qmf_AviPagedArray_Get(a, 0, &v), 12u);
    EXPECT_EQ(qmf_AviPagedArray_Append(a, &v), 0u);
    EXPECT_EQ(qmf_AviPagedArray_GetCount(a, &count), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(qmf_AviPagedArray_Get(a, 1, &v), 12u);  // index = count
    EXPECT_EQ(qmf_AviPagedArray_Set(a, 1, &v), 12u);
    // Insert takes an index equal to the count, where it appends, so its first refused index is
    // one higher than for the other calls: 2 with one element held.
    EXPECT_EQ(qmf_AviPagedArray_Insert(a, 2, &v), 12u);
    EXPECT_EQ(qmf_AviPagedArray_Remove(a, 1), 12u);
    qmf_AviPagedArray_Delete(a);
}

// Applies the same random inserts and removals to the array and to a std::vector and compares the
// two. About two picks in three insert, so the array grows over many pages of three. The inserted
// value is the step number, which never repeats, so an element in the wrong place shows.
TEST_F(AviPagedArray, InsertsAndRemovesLikeAVector) {
    qmf_AviPagedArray* a = nullptr;
    ASSERT_EQ(qmf_AviPagedArray_New(sizeof(uint32_t), 3, &a), 0u);
    std::vector<uint32_t> model;
    // The fixed seed makes a failing step repeatable; the raw generator output is used because the
    // standard fixes its sequence, unlike that of the distributions.
    std::mt19937 rng(68);
    for (uint32_t step = 0; step < 600; ++step) {
        uint32_t pick = rng() % 3;
        // An empty model forces an insert, since the removal branch takes a remainder by the
        // model's size and would divide by zero.
        if (pick < 2 || model.empty()) {
            // One more position than there are elements, so inserting behind the last one is
            // covered too.
            uint32_t at = static_cast<uint32_t>(rng() % (model.size() + 1));
            ASSERT_EQ(qmf_AviPagedArray_Insert(a, at, &step), 0u);
            model.insert(model.begin() + at, step);
        } else {
            uint32_t at = static_cast<uint32_t>(rng() % model.size());
            ASSERT_EQ(qmf_AviPagedArray_Remove(a, at), 0u);
            model.erase(model.begin() + at);
        }
        // A full comparison reads every element, so it runs at step 0, at each 50th step and in
        // the last nine, 591 to 599.
        if (step % 50 == 0 || step > 590) {
            uint32_t count = 0;
            qmf_AviPagedArray_GetCount(a, &count);
            ASSERT_EQ(count, model.size());
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t v = 0;
                ASSERT_EQ(qmf_AviPagedArray_Get(a, i, &v), 0u);
                ASSERT_EQ(v, model[i]) << "element " << i << " after step " << step;
            }
        }
    }
    // Emptied again, it keeps one page at most: the blocks in use are the array and a page.
    while (!model.empty()) {
        // Taking the front element gives all the remaining ones a new index, down to the empty
        // array.
        ASSERT_EQ(qmf_AviPagedArray_Remove(a, 0), 0u);
        model.erase(model.begin());
    }
    // Has to come before the Delete, after which the array's own memory would no longer be
    // counted.
    EXPECT_LE(qmf_avi_HostHeap_LiveBlocks(), 3u);
    qmf_AviPagedArray_Delete(a);
}

// Pages of two elements: a page is added only when every place is taken, and given back
// only when a whole page of places is free.
TEST_F(AviPagedArray, PagesComeAndGoAtTheirEdges) {
    qmf_AviPagedArray* a = nullptr;
    ASSERT_EQ(qmf_AviPagedArray_New(sizeof(uint32_t), 2, &a), 0u);
    // Asks for page 0, 1, 2 and so on until the answer is null, so the count relies on pages being
    // numbered without gaps.
    auto pages = [&] {
        uint32_t n = 0;
        while (qmf_AviPagedArray_GetPage(a, n) != nullptr) ++n;
        return n;
    };
    // Reads the content back through Get, in index order. EXPECT is used because the lambda
    // returns a value.
    auto elements = [&] {
        uint32_t count = 0;
        qmf_AviPagedArray_GetCount(a, &count);
        std::vector<uint32_t> all(count);
        for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(qmf_AviPagedArray_Get(a, i, &all[i]), 0u);
        return all;
    };
    EXPECT_EQ(pages(), 0u);
    // The rows build on each other, so a row's numbers hold only after those above it have run.
    // Five elements fill five of six places in three pages; removing one leaves two places free, a
    // whole page, and the count drops to two. Removing another leaves three elements in four
    // places, and both pages stay. The last row is the exception: both places are free, but the
    // only page is kept.
    const struct {
        const char* what;
        char op;  // 'a' append, 'i' insert at, 'r' remove at
        // Appending ignores the position and removing ignores the value; those fields hold 0.
        uint32_t at, value;
        uint32_t pages;
        std::vector<uint32_t> elements;
    } steps[] = {
        {"the first append adds the first page", 'a', 0, 10, 1, {10}},
        {"a free place takes the next", 'a', 0, 11, 1, {10, 11}},
        {"a full array grows by one page", 'a', 0, 12, 2, {10, 11, 12}},
        {"an insert at the count appends", 'i', 3, 13, 2, {10, 11, 12, 13}},
        {"an insert at the front shifts across the pages", 'i', 0, 9, 3, {9, 10, 11, 12, 13}},
        {"removing the only element of the last page frees it", 'r', 0, 0, 2, {10, 11, 12, 13}},
        {"removing element 0 of two full pages keeps both", 'r', 0, 0, 2, {11, 12, 13}},
        {"a whole page of places free: the last page goes", 'r', 2, 0, 1, {11, 12}},
        {"one place free: the page stays", 'r', 1, 0, 1, {11}},
        {"the only page stays", 'r', 0, 0, 1, {}},
    };
    for (const auto& s : steps) {
        // ASSERT stops the table at the first failed operation, because the later rows would start
        // from the wrong content.
        if (s.op == 'a') { ASSERT_EQ(qmf_AviPagedArray_Append(a, &s.value), 0u) << s.what; }
        if (s.op == 'i') { ASSERT_EQ(qmf_AviPagedArray_Insert(a, s.at, &s.value), 0u) << s.what; }
        if (s.op == 'r') { ASSERT_EQ(qmf_AviPagedArray_Remove(a, s.at), 0u) << s.what; }
        EXPECT_EQ(pages(), s.pages) << s.what;
        EXPECT_EQ(elements(), s.elements) << s.what;
    }
    uint32_t v = 5;
    // The kept page has two free places, yet 1 is refused: the count of 0 decides, not the room.
    EXPECT_EQ(qmf_AviPagedArray_Insert(a, 1, &v), 12u);  // past the count
    qmf_AviPagedArray_Delete(a);
}

// Round n lets the nth host allocation fail while a stack is created and filled, so every
// allocation on that path fails once. The five pushes go beyond the 2 given at creation, which
// brings in allocations made while growing. The second half checks the stack's order and its empty
// results.
TEST_F(AviPagedArray, EachFailedAllocationIsReportedAndLeaksNothing) {
    // Has no upper bound: the loop ends with the first n beyond the number of allocations made,
    // when nothing fails.
    for (uint32_t n = 1;; ++n) {
        qmf_avi_HostHeap_FailNth(n);
        qmf_AviStack* s = nullptr;
        uint32_t r = qmf_AviStack_New(8, 2, &s);
        // The check of r ends the pushes at the first failure and keeps its code. The literal
        // supplies the 8 bytes of one element.
        for (uint32_t i = 0; r == 0 && i < 5; ++i) r = qmf_AviStack_Push(s, "12345678");
        if (s != nullptr) qmf_AviStack_Delete(s);
        // Disarmed at once, so that a count not used up cannot fail an allocation in the rest of
        // the test.
        qmf_avi_HostHeap_FailNth(0);
        ASSERT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "allocation " << n;
        // Leaves after the leak check, so the successful round is checked for leaks as well.
        if (r == 0) break;
        EXPECT_EQ(r, 1u) << "allocation " << n;
    }
    qmf_AviStack* s = nullptr;
    ASSERT_EQ(qmf_AviStack_New(4, 2, &s), 0u);
    uint32_t v = 0, empty = 0;
    // Pop and Peek on an empty stack both give 13.
    EXPECT_EQ(qmf_AviStack_Pop(s, &v), 13u);
    EXPECT_EQ(qmf_AviStack_Peek(s, &v), 13u);
    qmf_AviStack_IsEmpty(s, &empty);
    EXPECT_EQ(empty, 1u);
    for (uint32_t i = 1; i <= 3; ++i) qmf_AviStack_Push(s, &i);
    EXPECT_EQ(qmf_AviStack_Pop(s, &v), 0u);
    EXPECT_EQ(v, 3u);
    // 1 and 2 are still on the stack, so Clear has something to discard.
    EXPECT_EQ(qmf_AviStack_Clear(s), 0u);
    qmf_AviStack_IsEmpty(s, &empty);
    EXPECT_EQ(empty, 1u);
    qmf_AviStack_Delete(s);
}

namespace {

// A block file of count blocks of 32 bytes in a new file, with chain links written into
// the blocks' next-block fields.
qmf_AviBlockFile* avi_chain_blocks(qmf_AviFile* f, uint32_t count, const std::vector<std::pair<uint32_t, uint32_t>>& links) {
    qmf_AviBlockFile* bf = nullptr;
    EXPECT_EQ(qmf_AviBlockFile_New(32, 1, 0, 0, 512, &bf), 0u);
    EXPECT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, f, 0, count), 0u);
    // A block that no pair names as its source keeps the 0 of the zero region. That 0 ends a
    // chain, and blocks are numbered from 1.
    for (auto [from, to] : links) EXPECT_EQ(qmf_AviBlockFile_WriteU32(bf, from, kQmfAviNextBlockOffset, to), 0u);
    return bf;
}

}  // namespace

// The total divided by the count is the share of one entry: 31 / 8 gives 3 bytes, too few for a
// 4-byte link, while 32 / 8 gives 4, room for exactly one. A null block file and a count of 0 are
// refused with the same 6.
TEST_F(AviLinkCacheSet, RefusesSharesOfThreeBytesOrLess) {
    qmf_AviFile* f = open_new("refuse");
    qmf_AviBlockFile* bf = avi_chain_blocks(f, 2, {});
    qmf_AviLinkCacheSet* set = nullptr;
    struct {
        qmf_AviBlockFile* blocks;
        uint32_t total, count, result;
    } cases[] = {{bf, 31, 8, 6}, {bf, 32, 8, 0}, {bf, 12800, 8, 0}, {nullptr, 12800, 8, 6}, {bf, 12800, 0, 6}};
    for (auto& c : cases) {
        // Reset for every row, so that a refused creation cannot leave the set deleted in the row
        // before for the Delete below.
        set = nullptr;
        EXPECT_EQ(qmf_AviLinkCacheSet_New(c.blocks, c.total, c.count, &set), c.result) << c.total << "/" << c.count;
        qmf_AviLinkCacheSet_Delete(set);
    }
    qmf_AviBlockFile_Delete(bf);
}

TEST_F(AviLinkCacheSet, WalksTheChainThroughTheNextBlockFields) {
    qmf_AviFile* f = open_new("walk");
    // A chain of ten blocks out of order: 2 -> 5 -> 3 -> 9 -> 4 -> 6 -> 7 -> 10 -> 8 -> 11.
    const uint32_t chain[] = {2, 5, 3, 9, 4, 6, 7, 10, 8, 11};
    std::vector<std::pair<uint32_t, uint32_t>> links;
    // Ten blocks need nine links. Block 11 gets none, so its 0 ends the chain; blocks 1 and 12
    // stay outside it.
    for (int i = 0; i + 1 < 10; ++i) links.push_back({chain[i], chain[i + 1]});
    qmf_AviBlockFile* bf = avi_chain_blocks(f, 12, links);
    qmf_AviLinkCacheSet* set = nullptr;
    ASSERT_EQ(qmf_AviLinkCacheSet_New(bf, 12800, 8, &set), 0u);
    // Positions count from 0, and position 0 is the head itself.
    for (uint32_t n = 0; n < 10; ++n) {
        uint32_t block = 0;
        ASSERT_EQ(qmf_AviLinkCacheSet_GetNth(set, 2, n, &block), 0u);
        EXPECT_EQ(block, chain[n]) << n;
    }
    // Starts at 1, so that the 0 expected next must have been written by the call.
    uint32_t block = 1;
    // Position 10 is one past the last block. That is a success with block 0, not an error, so
    // callers have to look at the block as well as the result.
    EXPECT_EQ(qmf_AviLinkCacheSet_GetNth(set, 2, 10, &block), 0u);
    EXPECT_EQ(block, 0u);  // fewer blocks
    // Takes a position and the block standing there, 7 and block 10, and gives the block behind
    // it, which is 8.
    EXPECT_EQ(qmf_AviLinkCacheSet_GetNthOrNext(set, 2, 7, 10, &block), 0u);
    EXPECT_EQ(block, 8u);
    int32_t at = 0;
    // Find gives the index of the entry holding a head's links, the first one in a new set, or -1
    // when none holds them.
    qmf_AviLinkCacheSet_Find(set, 2, &at);
    EXPECT_EQ(at, 0);
    // Also prepares the loop check below: block 11 is rewritten through the block file, past the
    // set, and links still held for head 2 could hide the change.
    EXPECT_EQ(qmf_AviLinkCacheSet_Drop(set, 2), 0u);
    qmf_AviLinkCacheSet_Find(set, 2, &at);
    EXPECT_EQ(at, -1);
    EXPECT_EQ(qmf_AviLinkCacheSet_Drop(set, 2), 0u);  // held by none: nothing happens
    EXPECT_EQ(qmf_AviLinkCacheSet_GetNth(set, 13, 1, &block), 16386u);  // past the area

    // A damaged chain that loops is refused, not walked for ever.
    qmf_AviBlockFile_WriteU32(bf, 11, kQmfAviNextBlockOffset, 2);
    // Block 11 now leads back to 2. Position 1000 lies far beyond the 12 blocks of the area, so a
    // walk that gets there must have gone round.
    EXPECT_EQ(qmf_AviLinkCacheSet_GetNth(set, 2, 1000, &block), 16385u);
    qmf_AviLinkCacheSet_Delete(set);
    qmf_AviBlockFile_Delete(bf);
}

// Two entries of eight links each over a chain 2 -> 5 -> 3.
TEST_F(AviLinkCacheSet, AHeadsLinksAreReadOnceAndForgottenWhenItsEntryIsTaken) {
    qmf_AviFile* f = open_new("cached");
    qmf_AviBlockFile* bf = avi_chain_blocks(f, 12, {{2, 5}, {5, 3}});
    qmf_AviLinkCacheSet* set = nullptr;
    ASSERT_EQ(qmf_AviLinkCacheSet_New(bf, 64, 2, &set), 0u);
    // The block starts at 99, a number not expected anywhere below, so a call that leaves it
    // unwritten is noticed.
    auto nth = [&](uint32_t head, uint32_t n) {
        uint32_t block = 99;
        EXPECT_EQ(qmf_AviLinkCacheSet_GetNth(set, head, n, &block), 0u) << head << " " << n;
        return block;
    };
    // Walks 2 -> 5 -> 3, which leaves the links of 2 and 5 in the set for the checks made while
    // reads are refused.
    EXPECT_EQ(nth(2, 2), 3u);
    // The links walked once are answered without reading a block (a refused read would fail).
    qmf_avi_HostFile_FailNthRead(1);
    EXPECT_EQ(nth(2, 1), 5u);
    uint32_t block = 0;
    EXPECT_EQ(qmf_AviLinkCacheSet_GetNthOrNext(set, 2, 1, 5, &block), 0u);
    EXPECT_EQ(block, 3u);
    // A link set is remembered, and nothing is written.
    EXPECT_EQ(qmf_AviLinkCacheSet_SetLink(set, 2, 2, 7), 0u);
    // The link was set for position 2, block 3, so block 7 now stands at position 3.
    EXPECT_EQ(nth(2, 3), 7u);
    // Disarmed before the stored block is read, which may need the host file.
    qmf_avi_HostFile_FailNthRead(0);
    uint32_t link = 99;
    ASSERT_EQ(qmf_AviBlockFile_ReadU32(bf, 3, kQmfAviNextBlockOffset, &link), 0u);
    // The stored chain still ends at block 3 while the set says 7: SetLink changes the set alone,
    // and keeping the blocks in step is up to its caller.
    EXPECT_EQ(link, 0u);

    // Heads 8 and 9 take the free entry and head 2's, whose links are forgotten: the chain
    // is read again from the blocks.
    EXPECT_EQ(nth(8, 0), 8u);
    // Both entries were in use, and head 2's was used longer ago than head 8's, so it is the one
    // given up.
    EXPECT_EQ(nth(9, 0), 9u);
    int32_t at = 0;
    qmf_AviLinkCacheSet_Find(set, 2, &at);
    EXPECT_EQ(at, -1);
    // A 7 here would mean that the link set above had outlived its entry; the stored chain has
    // nothing at position 3.
    EXPECT_EQ(nth(2, 3), 0u);
    // A dropped head's links are forgotten too.
    EXPECT_EQ(nth(2, 1), 5u);
    ASSERT_EQ(qmf_AviBlockFile_WriteU32(bf, 2, kQmfAviNextBlockOffset, 6), 0u);
    // Needed because the write to block 2 bypasses the set, which would otherwise go on answering
    // 5 from its remembered link.
    EXPECT_EQ(qmf_AviLinkCacheSet_Drop(set, 2), 0u);
    EXPECT_EQ(nth(2, 1), 6u);
    qmf_AviLinkCacheSet_Delete(set);

    // A creation failing at any allocation gives back what it took.
    const uint32_t live = qmf_avi_HostHeap_LiveBlocks();
    // The block file is still alive, so a failed creation is measured against the count taken just
    // before and not against 0.
    for (uint32_t n = 1;; ++n) {
        qmf_avi_HostHeap_FailNth(n);
        set = nullptr;
        uint32_t r = qmf_AviLinkCacheSet_New(bf, 12800, 8, &set);
        qmf_avi_HostHeap_FailNth(0);
        if (r == 0) {
            qmf_AviLinkCacheSet_Delete(set);
            break;
        }
        EXPECT_EQ(r, 1u) << n;
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), live) << n;
    }
    qmf_AviBlockFile_Delete(bf);
}

// Heads 1 to 8 fill entries 0 to 7 in order. Using head 1 again makes head 2 the oldest, so head 9
// lands in entry 1, and head 1 keeps entry 0.
TEST_F(AviLinkCacheSet, ANinthHeadTakesTheLeastRecentlyUsedEntry) {
    qmf_AviFile* f = open_new("lru");
    qmf_AviBlockFile* bf = avi_chain_blocks(f, 12, {});
    qmf_AviLinkCacheSet* set = nullptr;
    ASSERT_EQ(qmf_AviLinkCacheSet_New(bf, 12800, 8, &set), 0u);
    uint32_t block = 0;
    // No block has a link, so every head is a chain of one; asking for position 0 is enough to
    // take an entry.
    for (uint32_t head = 1; head <= 8; ++head) qmf_AviLinkCacheSet_GetNth(set, head, 0, &block);
    qmf_AviLinkCacheSet_GetNth(set, 1, 0, &block);  // head 1 used again: head 2 is oldest
    qmf_AviLinkCacheSet_GetNth(set, 9, 0, &block);
    int32_t at = 0;
    qmf_AviLinkCacheSet_Find(set, 2, &at);
    EXPECT_EQ(at, -1);
    qmf_AviLinkCacheSet_Find(set, 9, &at);
    EXPECT_EQ(at, 1);
    qmf_AviLinkCacheSet_Find(set, 1, &at);
    EXPECT_EQ(at, 0);
    qmf_AviLinkCacheSet_Delete(set);
    qmf_AviBlockFile_Delete(bf);
}

TEST_F(AviBitmap, SetsBitsMostSignificantFirstAndWritesThemThrough) {
    qmf_AviEntryId e40 = 0, e41 = 0;
    qmf_AviDb* index = core(&e40, &e41);
    qmf_AviBitmap* bm = nullptr;
    // A missing database and a window of 0 bytes are both refused with 6.
    EXPECT_EQ(qmf_AviBitmap_New(nullptr, 4096, &bm), 6u);
    EXPECT_EQ(qmf_AviBitmap_New(index, 0, &bm), 6u);
    ASSERT_EQ(qmf_AviBitmap_New(index, 4096, &bm), 0u);
    ASSERT_EQ(qmf_AviBitmap_Create(bm, e40), 0u);
    EXPECT_EQ(qmf_AviBitmap_Extend(bm, 0), 0u);
    // Two bytes store 16 bits. A range must lie within the stored bits, so the attribute is
    // extended before any bit is set.
    ASSERT_EQ(qmf_AviBitmap_Extend(bm, 2), 0u);
    qmf_AviBitmap_AddLimit(bm, 16);
    uint32_t changed = 0, high = 0;
    EXPECT_EQ(qmf_AviBitmap_SetRange(bm, 1, 3, &changed, &high), 0u);
    // changed tells whether the highest set bit moved, and high is where it is now: from none to
    // 3.
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(high, 3u);
    uint8_t stored[2] = {};
    ASSERT_EQ(qmf_AviPeda_ReadBytes(index, e40, 0, 2, stored), 0u);
    // Bits are numbered from 1, starting at the top of byte 0: 128 + 64 + 32 = 224. The byte is
    // read through the database, not the bitmap, so it shows what was stored.
    EXPECT_EQ(stored[0], 224);
    // There is no bit 0.
    EXPECT_EQ(qmf_AviBitmap_SetRange(bm, 0, 3, &changed, &high), 12u);
    EXPECT_EQ(qmf_AviBitmap_SetRange(bm, 3, 17, &changed, &high), 12u);  // past the 16 stored bits
    EXPECT_EQ(qmf_AviBitmap_SetRange(bm, 9, 10, &changed, &high), 0u);
    // Bits 9 and 10 go; 8, 11 and 12 were clear already, which is no error.
    EXPECT_EQ(qmf_AviBitmap_ClearRange(bm, 8, 12, &changed, &high), 0u);
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(high, 3u);  // the highest set bit below the range
    qmf_AviBitmap_Delete(bm);

    // Attached again, the bits come back from the attribute.
    ASSERT_EQ(qmf_AviBitmap_New(index, 4096, &bm), 0u);
    // The refused attach does not use up the handle: the next line attaches the same one to the
    // right entry.
    EXPECT_EQ(qmf_AviBitmap_Attach(bm, e41, 0), 9u);  // no byte array there
    // The caller passes the highest set bit, 3 as left by the clear above.
    ASSERT_EQ(qmf_AviBitmap_Attach(bm, e40, 3), 0u);
    qmf_AviBitmap_AddLimit(bm, 16);
    uint32_t free = 0;
    EXPECT_EQ(qmf_AviBitmap_FindFree(bm, 1, &free), 0u);
    EXPECT_EQ(free, 4u);
    // A search from bit 0 gives 6, whereas a range from bit 0 gives 12.
    EXPECT_EQ(qmf_AviBitmap_FindFree(bm, 0, &free), 6u);
    qmf_AviBitmap_Delete(bm);
    qmf_AviDb_Delete(index);
}

// A window of 2 bytes over 6 stored bytes: ranges across window borders go step by step,
// each within its window, and searches cross the borders both ways.
TEST_F(AviBitmap, RangesAndSearchesCrossTheWindowBorders) {
    qmf_AviEntryId e = 0, other = 0;
    qmf_AviDb* index = core(&e, &other);
    qmf_AviBitmap* bm = nullptr;
    // Two bytes hold 16 bits, so the windows cover bits 1-16, 17-32 and 33-48.
    ASSERT_EQ(qmf_AviBitmap_New(index, 2, &bm), 0u);
    ASSERT_EQ(qmf_AviBitmap_Create(bm, e), 0u);
    ASSERT_EQ(qmf_AviBitmap_Extend(bm, 6), 0u);  // appended in chunks of the window's size
    qmf_AviBitmap_AddLimit(bm, 48);
    // Goes through the database and not the window, so a change left in memory would show as a
    // difference.
    auto stored = [&] {
        std::vector<uint8_t> bytes(6);
        EXPECT_EQ(qmf_AviPeda_ReadBytes(index, e, 0, 6, bytes.data()), 0u);
        return bytes;
    };
    EXPECT_EQ(stored(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
    uint32_t changed = 0, high = 0, free = 0;
    // The rows are cumulative. Setting 10 to 35 leaves bit 9 clear in byte 1 (0x7F), fills bytes 2
    // and 3 and sets 33 to 35 at the top of byte 4 (0xE0). Clearing bit 20, the fourth of byte 2,
    // gives 0xEF. Clearing 41 to 48 later makes the search for the highest bit pass the empty last
    // window and stop at 29 in the one before.
    const struct {
        const char* what;
        bool set;
        uint32_t a, b;
        uint32_t changed, highest, firstFree;
        std::vector<uint8_t> bytes;
    } steps[] = {
        {"three windows set", true, 10, 35, 1, 35, 1, {0x00, 0x7F, 0xFF, 0xFF, 0xE0, 0x00}},
        {"the front filled", true, 1, 9, 0, 35, 36, {0xFF, 0xFF, 0xFF, 0xFF, 0xE0, 0x00}},
        {"a hole in the middle window", false, 20, 20, 0, 35, 20, {0xFF, 0xFF, 0xEF, 0xFF, 0xE0, 0x00}},
        {"the top cleared across a border", false, 30, 35, 1, 29, 20, {0xFF, 0xFF, 0xEF, 0xF8, 0x00, 0x00}},
        {"the last window set", true, 41, 48, 1, 48, 20, {0xFF, 0xFF, 0xEF, 0xF8, 0x00, 0xFF}},
        {"the top cleared down over empty windows", false, 41, 48, 1, 29, 20,
         {0xFF, 0xFF, 0xEF, 0xF8, 0x00, 0x00}},
        {"all but bit 1 cleared", false, 2, 29, 1, 1, 2, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& s : steps) {
        // 99 is expected by no row, so an output left unwritten fails the comparison of changed.
        changed = high = 99;
        if (s.set)
            ASSERT_EQ(qmf_AviBitmap_SetRange(bm, s.a, s.b, &changed, &high), 0u) << s.what;
        else
            ASSERT_EQ(qmf_AviBitmap_ClearRange(bm, s.a, s.b, &changed, &high), 0u) << s.what;
        EXPECT_EQ(changed, s.changed) << s.what;
        // high is compared only when the highest bit moved; in the other rows the table gives the
        // bit that stays highest.
        if (s.changed) { EXPECT_EQ(high, s.highest) << s.what; }
        EXPECT_EQ(stored(), s.bytes) << s.what;
        ASSERT_EQ(qmf_AviBitmap_FindFree(bm, 1, &free), 0u);
        EXPECT_EQ(free, s.firstFree) << s.what;
    }
    qmf_AviBitmap_Delete(bm);

    // Attached again with its highest bit, a bitmap finds the bits in the stored bytes.
    ASSERT_EQ(qmf_AviBitmap_New(index, 2, &bm), 0u);
    // Bit 1 is the only one the last row left set, so 1 is passed as the highest.
    ASSERT_EQ(qmf_AviBitmap_Attach(bm, e, 1), 0u);
    qmf_AviBitmap_AddLimit(bm, 48);
    ASSERT_EQ(qmf_AviBitmap_SetRange(bm, 18, 40, &changed, &high), 0u);
    uint32_t start = 0, grow = 0;
    ASSERT_EQ(qmf_AviBitmap_FindRun(bm, 2, 17, &start, &grow), 0u);
    EXPECT_EQ(start, 0u);  // 2 .. 17 holds 16 free bits only, 41 .. 48 eight
    // Exactly 16 bits are free, 2 to 16 in the first window and 17 in the second, so the run has
    // to be counted on across the border.
    ASSERT_EQ(qmf_AviBitmap_FindRun(bm, 2, 16, &start, &grow), 0u);
    EXPECT_EQ(start, 2u);
    ASSERT_EQ(qmf_AviBitmap_ClearRange(bm, 40, 40, &changed, &high), 0u);
    // Clearing the highest bit moves it down by one, since 39 is still set.
    EXPECT_EQ(high, 39u);
    EXPECT_EQ(stored(), (std::vector<uint8_t>{0x80, 0x00, 0x7F, 0xFF, 0xFE, 0x00}));
    qmf_AviBitmap_Delete(bm);
    qmf_AviDb_Delete(index);
}

TEST_F(AviBitmap, FindsRunsAndSaysWhenTheAttributeMustGrow) {
    qmf_AviEntryId e7 = 0, other = 0;
    qmf_AviDb* index = core(&e7, &other);
    qmf_AviBitmap* bm = nullptr;
    ASSERT_EQ(qmf_AviBitmap_New(index, 4096, &bm), 0u);
    ASSERT_EQ(qmf_AviBitmap_Create(bm, e7), 0u);
    ASSERT_EQ(qmf_AviBitmap_Extend(bm, 1), 0u);  // 8 bits stored
    // The limit lies above the 8 stored bits: 9 and 10 may be used but have no byte yet.
    qmf_AviBitmap_AddLimit(bm, 10);
    uint32_t changed = 0, high = 0;
    // Leaves 3, 5, 6 and 8 free among the stored bits.
    for (uint32_t bit : {1u, 2u, 4u, 7u}) ASSERT_EQ(qmf_AviBitmap_SetRange(bm, bit, bit, &changed, &high), 0u);
    uint32_t start = 0, grow = 0;
    EXPECT_EQ(qmf_AviBitmap_FindRun(bm, 1, 3, &start, &grow), 0u);
    EXPECT_EQ(start, 8u);
    // The run 8, 9, 10 starts in the stored byte and ends behind it, so grow asks for an extension
    // before the run can be set.
    EXPECT_EQ(grow, 1u);
    EXPECT_EQ(qmf_AviBitmap_FindRun(bm, 1, 2, &start, &grow), 0u);
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(grow, 0u);
    EXPECT_EQ(qmf_AviBitmap_FindRun(bm, 1, 4, &start, &grow), 0u);
    // No run is reported as start 0 with a successful result, so the caller has to test start.
    EXPECT_EQ(start, 0u);  // 8, 9, 10 are all the limit leaves
    uint32_t free = 0;
    qmf_AviBitmap_FindFree(bm, 5, &free);
    EXPECT_EQ(free, 5u);
    // The range covers 4 and 7, which are set already; overlapping is allowed.
    qmf_AviBitmap_SetRange(bm, 3, 8, &changed, &high);
    qmf_AviBitmap_FindFree(bm, 1, &free);
    // Bit 9 is within the limit but not stored, and FindFree, unlike FindRun, has no output that
    // says so.
    EXPECT_EQ(free, 9u);  // every bit up to the highest is set
    qmf_AviBitmap_Delete(bm);
    qmf_AviDb_Delete(index);
}
