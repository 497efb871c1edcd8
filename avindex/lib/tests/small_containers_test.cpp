// The library's fixed-capacity containers: element array, bit set, node list, node pool,
// hash table and the block-chain cache over a block file.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

class AviArray : public AviHeapCase {};
class AviBitSet : public AviHeapCase {};
class AviNodeList : public AviHeapCase {};
class AviHashTable : public AviHeapCase {};
class AviChainCache : public AviHeapCase {};

TEST_F(AviArray, HoldsAtMostItsCapacityInOrder) {
    qmf_AviArray* a = nullptr;
    EXPECT_EQ(qmf_AviArray_New(0, 1, &a), 6u);
    ASSERT_EQ(qmf_AviArray_New(4, 1, &a), 0u);
    uint32_t v = 7;
    EXPECT_EQ(qmf_AviArray_InsertAt(a, 1, &v), 12u);
    ASSERT_EQ(qmf_AviArray_InsertAt(a, 0, &v), 0u);
    EXPECT_EQ(qmf_AviArray_InsertAt(a, 0, &v), 12u);
    qmf_AviArray_Delete(a);
    ASSERT_EQ(qmf_AviArray_New(4, 4, &a), 0u);
    for (uint32_t x : {1u, 3u}) qmf_AviArray_Append(a, &x);
    v = 2;
    ASSERT_EQ(qmf_AviArray_InsertAt(a, 1, &v), 0u);
    ASSERT_EQ(qmf_AviArray_RemoveAt(a, 0), 0u);
    uint32_t got[2] = {};
    qmf_AviArray_Get(a, 0, &got[0]);
    qmf_AviArray_Get(a, 1, &got[1]);
    EXPECT_EQ(got[0], 2u);
    EXPECT_EQ(got[1], 3u);
    EXPECT_EQ(qmf_AviArray_Get(a, 2, &v), 12u);
    qmf_AviArray_Delete(a);
}

TEST_F(AviBitSet, FirstBitIsTheTopBitAndFindsRespectTheSize) {
    qmf_AviBitSet* s = nullptr;
    EXPECT_EQ(qmf_AviBitSet_New(0, &s), 6u);
    ASSERT_EQ(qmf_AviBitSet_New(40, &s), 0u);
    ASSERT_EQ(qmf_AviBitSet_Resize(s, 33), 0u);
    ASSERT_EQ(qmf_AviBitSet_SetBit(s, 0), 0u);
    uint32_t w = 0, found = 0, bit = 0;
    qmf_AviBitSet_GetWord(s, 0, &w);
    EXPECT_EQ(w, 0x80000000u);
    EXPECT_EQ(qmf_AviBitSet_FindNextSet(s, 32, &found, &bit), 0u);
    EXPECT_EQ(found, 0u);
    qmf_AviBitSet_SetBit(s, 32);
    EXPECT_EQ(qmf_AviBitSet_FindNextSet(s, 1, &found, &bit), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(bit, 32u);
    EXPECT_EQ(qmf_AviBitSet_SetBit(s, 33), 12u);
    // Clear bits: not past the size, although the word has room.
    qmf_AviBitSet_SetRange(s, 1, 31);
    EXPECT_EQ(qmf_AviBitSet_FindNextClear(s, 0, &found, &bit), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(qmf_AviBitSet_SetRange(s, 30, 0xFFFFFFF0u), 12u);  // no wrap of first + count

    // Shrinking from 40 to 10 clears bits 10-39; growing back leaves them clear.
    ASSERT_EQ(qmf_AviBitSet_Resize(s, 40), 0u);
    qmf_AviBitSet_SetAll(s);
    ASSERT_EQ(qmf_AviBitSet_Resize(s, 10), 0u);
    uint32_t set = 0, clear = 0;
    qmf_AviBitSet_GetSetCount(s, &set);
    qmf_AviBitSet_GetClearCount(s, &clear);
    EXPECT_EQ(set, 10u);
    EXPECT_EQ(clear, 0u);
    ASSERT_EQ(qmf_AviBitSet_Resize(s, 40), 0u);
    qmf_AviBitSet_GetClearCount(s, &clear);
    EXPECT_EQ(clear, 30u);
    EXPECT_EQ(qmf_AviBitSet_FindNextClear(s, 0, &found, &bit), 0u);
    EXPECT_EQ(bit, 10u);
    EXPECT_EQ(qmf_AviBitSet_FindNextSet(s, 10, &found, &bit), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(qmf_AviBitSet_Resize(s, 41), 12u);
    qmf_AviBitSet_Delete(s);
}

TEST_F(AviNodeList, MovesNodesToEitherEnd) {
    qmf_AviNodeList* l = nullptr;
    ASSERT_EQ(qmf_AviNodeList_New(8, 3, &l), 0u);
    qmf_AviListNode* n1 = l->head->next;
    ASSERT_EQ(qmf_AviNodeList_MoveToHead(l, n1), 0u);
    ASSERT_EQ(qmf_AviNodeList_MoveToTail(l, l->head->next), 0u);  // node 0
    std::vector<qmf_AviListNode*> order;
    for (qmf_AviListNode* n = l->head; n != nullptr; n = n->next) order.push_back(n);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], &l->nodes[1]);
    EXPECT_EQ(order[1], &l->nodes[2]);
    EXPECT_EQ(order[2], &l->nodes[0]);
    EXPECT_EQ(l->tail, &l->nodes[0]);
    EXPECT_EQ(l->nodes[2].data, static_cast<void*>(l->dataBlock + 16));
    EXPECT_EQ(qmf_AviNodeList_MoveToHead(nullptr, n1), 4u);
    qmf_AviNodeList_Delete(l);
    for (uint32_t n = 1; n <= 3; ++n) {
        qmf_avi_HostHeap_FailNth(n);
        EXPECT_EQ(qmf_AviNodeList_New(8, 3, &l), 1u) << n;
        qmf_avi_HostHeap_FailNth(0);
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << n;
    }
}

TEST_F(AviHashTable, DefaultHashPoolLimitAndChains) {
    qmf_AviHashTable* t = nullptr;
    ASSERT_EQ(qmf_AviHashTable_New(2, 4, 100, 2, &t), 0u);
    const uint8_t key[2] = {0x01, 0x02};
    void* bucket = nullptr;
    uint32_t value = 5;
    ASSERT_EQ(qmf_AviHashTable_Put(t, key, &value), 0u);
    uint32_t length = 0;
    qmf_AviHashTable_GetChainLength(t, 12, &length);
    EXPECT_EQ(length, 1u);  // ((17 * 37 + 1) * 37 + 2) mod 100
    qmf_AviHashTable_GetBucket(t, key, &bucket);
    EXPECT_NE(bucket, nullptr);
    const uint8_t k2[2] = {0, 1}, k3[2] = {0, 2};
    ASSERT_EQ(qmf_AviHashTable_Put(t, k2, &value), 0u);
    EXPECT_EQ(qmf_AviHashTable_Put(t, k3, &value), 13u);
    value = 9;
    EXPECT_EQ(qmf_AviHashTable_Put(t, key, &value), 0u);  // present: overwritten
    uint32_t found = 0, got = 0;
    qmf_AviHashTable_Get(t, key, &found, &got);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(got, 9u);
    EXPECT_EQ(qmf_AviHashTable_Put(t, nullptr, &value), 6u);
    qmf_AviHashTable_Delete(t);

    // One bucket: keys chain in the order put; removing the first keeps the second.
    ASSERT_EQ(qmf_AviHashTable_New(1, 1, 1, 3, &t), 0u);
    for (uint8_t k : {'a', 'b', 'c'}) {
        uint8_t v = static_cast<uint8_t>(k + 1);
        ASSERT_EQ(qmf_AviHashTable_Put(t, &k, &v), 0u);
    }
    uint8_t k = 0, v = 0;
    ASSERT_EQ(qmf_AviHashTable_GetAt(t, 0, 1, &k, &v), 0u);
    EXPECT_EQ(k, 'b');
    EXPECT_EQ(qmf_AviHashTable_GetAt(t, 0, 3, &k, &v), 12u);
    const uint8_t a = 'a', b = 'b';
    ASSERT_EQ(qmf_AviHashTable_Remove(t, &a), 0u);
    qmf_AviHashTable_Contains(t, &b, &found);
    EXPECT_EQ(found, 1u);
    ASSERT_EQ(qmf_AviHashTable_Put(t, &a, &a), 0u);  // the freed node is reused
    std::multiset<uint8_t> seen;
    qmf_AviHashTable_ResetIteration(t);
    for (uint32_t more = 1;;) {
        ASSERT_EQ(qmf_AviHashTable_Next(t, &more, &k, &v), 0u);
        if (!more) break;
        seen.insert(k);
    }
    EXPECT_EQ(seen, (std::multiset<uint8_t>{'a', 'b', 'c'}));
    qmf_AviHashTable_Clear(t);
    uint32_t used = 9;
    qmf_AviHashTable_GetUsedCount(t, &used);
    EXPECT_EQ(used, 0u);
    qmf_AviHashTable_Delete(t);
}

TEST_F(AviHashTable, PoolIgnoresAddressesOffTheSlots) {
    qmf_AviNodePool* p = nullptr;
    ASSERT_EQ(qmf_AviNodePool_New(2, 16, &p), 0u);
    uint8_t* s0 = static_cast<uint8_t*>(qmf_AviNodePool_Take(p));
    uint8_t* s1 = static_cast<uint8_t*>(qmf_AviNodePool_Take(p));
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1, s0 + 16);
    EXPECT_EQ(qmf_AviNodePool_Take(p), nullptr);
    qmf_AviNodePool_Give(p, s0 + 3);
    qmf_AviNodePool_Give(p, s1 + 16);
    uint32_t used = 0;
    qmf_AviNodePool_GetUsedCount(p, &used);
    EXPECT_EQ(used, 2u);
    qmf_AviNodePool_Give(p, s0);
    EXPECT_EQ(qmf_AviNodePool_Take(p), s0);
    qmf_AviNodePool_Delete(p);
    for (uint32_t n = 1; n <= 4; ++n) {
        qmf_avi_HostHeap_FailNth(n);
        qmf_AviHashTable* t = nullptr;
        EXPECT_EQ(qmf_AviHashTable_New(2, 2, 4, 4, &t), 1u) << n;
        qmf_avi_HostHeap_FailNth(0);
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << n;
    }
}

namespace {

// A block file of n 16-byte blocks chained 1 -> 2 -> ... -> n.
qmf_AviBlockFile* chained_blocks(qmf_AviFile* f, uint32_t n) {
    qmf_AviBlockFile* bf = nullptr;
    EXPECT_EQ(qmf_AviBlockFile_New(16, 1, 0, 0, 16, &bf), 0u);
    EXPECT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, f, 0, n), 0u);
    for (uint32_t b = 1; b < n; ++b) EXPECT_EQ(qmf_AviBlockFile_WriteU32(bf, b, kQmfAviNextBlockOffset, b + 1), 0u);
    return bf;
}

}  // namespace

TEST_F(AviChainCache, FollowsLinksPastItsCapacity) {
    qmf_AviBlockFile* bf = chained_blocks(open_new("chain"), 10);
    qmf_AviChainCache* c = nullptr;
    EXPECT_EQ(qmf_AviChainCache_New(bf, 3, &c), 6u);
    ASSERT_EQ(qmf_AviChainCache_New(bf, 16, &c), 0u);  // four entries
    uint32_t block = 0;
    ASSERT_EQ(qmf_AviChainCache_GetBlock(c, 1, 7, &block), 0u);
    EXPECT_EQ(block, 8u);
    ASSERT_EQ(qmf_AviChainCache_GetBlock(c, 1, 2, &block), 0u);
    EXPECT_EQ(block, 3u);
    ASSERT_EQ(qmf_AviChainCache_GetBlock(c, 1, 10, &block), 0u);
    EXPECT_EQ(block, 0u);  // the chain has 10 blocks
    ASSERT_EQ(qmf_AviChainCache_GetNextBlock(c, 1, 5, 6, &block), 0u);
    EXPECT_EQ(block, 7u);
    // A new successor recorded at position 0 replaces what follows it in the cache.
    ASSERT_EQ(qmf_AviChainCache_SetLink(c, 1, 0, 9), 0u);
    ASSERT_EQ(qmf_AviChainCache_GetBlock(c, 1, 1, &block), 0u);
    EXPECT_EQ(block, 9u);
    ASSERT_EQ(qmf_AviChainCache_GetBlock(c, 1, 2, &block), 0u);
    EXPECT_EQ(block, 10u);
    // Another head starts over; a short chain ends with 0.
    ASSERT_EQ(qmf_AviChainCache_GetBlock(c, 10, 1, &block), 0u);
    EXPECT_EQ(block, 0u);
    qmf_AviChainCache_Delete(c);
    qmf_AviBlockFile_Delete(bf);
}

TEST_F(AviChainCache, AChainThatLoopsEndsAsDamaged) {
    qmf_AviFile* f = open_new("loop");
    qmf_AviBlockFile* bf = chained_blocks(f, 6);
    ASSERT_EQ(qmf_AviBlockFile_WriteU32(bf, 6, kQmfAviNextBlockOffset, 5), 0u);
    qmf_AviChainCache* c = nullptr;
    ASSERT_EQ(qmf_AviChainCache_New(bf, 8, &c), 0u);
    uint32_t block = 0;
    EXPECT_EQ(qmf_AviChainCache_GetBlock(c, 1, 0xFFFFFFF0u, &block), 16385u);
    EXPECT_EQ(qmf_AviChainCache_GetBlock(c, 1, 0xFFFFFFFFu, &block), 16385u);
    qmf_AviChainCache_Delete(c);
    qmf_AviBlockFile_Delete(bf);
}

class AviMatchList : public AviHeapCase {};

// Stored A, B, C; observed B, X: A missing, B found, X new after B, C missing; then the
// run X followed by C becomes X replacing, C replaced.
TEST_F(AviMatchList, KeyListMarksFoundNewMissingAndReplacing) {
    qmf_AviKeyMatchList* l = nullptr;
    EXPECT_EQ(qmf_AviKeyMatchList_New(0, 1, 1, 4, &l), 6u);
    ASSERT_EQ(qmf_AviKeyMatchList_New(1, 1, 1, 2, &l), 0u);  // room for four records
    for (uint8_t k : {'A', 'B', 'C'}) {
        uint8_t second = static_cast<uint8_t>(k + 32);
        ASSERT_EQ(qmf_AviKeyMatchList_AppendListed(l, &k, &second), 0u);
    }
    const uint8_t b = 'B', x = 'X', t1 = 1, t2 = 2;
    ASSERT_EQ(qmf_AviKeyMatchList_Match(l, &b, &t1), 0u);
    ASSERT_EQ(qmf_AviKeyMatchList_Match(l, &x, &t2), 0u);
    const struct {
        uint8_t key, state;
    } before[] = {{'A', 3}, {'B', 1}, {'X', 2}, {'C', 0}}, after[] = {{'A', 3}, {'B', 1}, {'X', 5}, {'C', 4}};
    for (int pass = 0; pass < 2; ++pass) {
        const auto* want = pass == 0 ? before : after;
        for (uint32_t i = 0; i < 4; ++i) {
            uint8_t state = 9, key = 0, second = 0, third = 0;
            ASSERT_EQ(qmf_AviKeyMatchList_Get(l, i, &state, &key, &second, &third), 0u);
            EXPECT_EQ(key, want[i].key) << pass << " " << i;
            EXPECT_EQ(state, want[i].state) << pass << " " << i;
            if (key == 'B') {
                EXPECT_EQ(third, 1);
            }
            if (key == 'X') {
                EXPECT_EQ(second, 0);
            }
        }
        if (pass == 0) {
            ASSERT_EQ(qmf_AviKeyMatchList_Finish(l), 0u);
        }
    }
    uint32_t c[7] = {};
    qmf_AviKeyMatchList_CountStates(l, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6]);
    EXPECT_EQ(c[1], 1u);
    EXPECT_EQ(c[5], 1u);
    EXPECT_EQ(c[6], 1u);
    uint32_t found = 0, index = 0;
    qmf_AviKeyMatchList_FindState(l, 4, 0, &found, &index, nullptr, nullptr, nullptr);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(index, 3u);
    const uint8_t y = 'Y';
    EXPECT_EQ(qmf_AviKeyMatchList_Match(l, &y, &t1), 12u);  // full
    qmf_AviKeyMatchList_Clear(l);
    qmf_AviKeyMatchList_GetCount(l, &found);
    EXPECT_EQ(found, 0u);
    qmf_AviKeyMatchList_Delete(l);
}

TEST_F(AviMatchList, GroupNumbersFollowTheRunsOfTypes) {
    qmf_AviGroupMatchList* l = nullptr;
    EXPECT_EQ(qmf_AviGroupMatchList_New(0, &l), 6u);
    ASSERT_EQ(qmf_AviGroupMatchList_New(20, &l), 0u);
    qmf_AviGroupMatchPayload p{0, 5, 0};  // P1 5: no group closes
    EXPECT_EQ(qmf_AviGroupMatchList_Match(l, 3, 1, 1, &p, 1), 6u);
    EXPECT_EQ(qmf_AviGroupMatchList_AppendListed(l, 5, 1, 1, &p), 6u);
    ASSERT_EQ(qmf_AviGroupMatchList_Match(l, 5, 1, 1, &p, 1), 0u);
    ASSERT_EQ(qmf_AviGroupMatchList_Match(l, 5, 2, 1, &p, 1), 0u);
    ASSERT_EQ(qmf_AviGroupMatchList_Match(l, 2, 3, 1, &p, 1), 0u);
    ASSERT_EQ(qmf_AviGroupMatchList_Match(l, 5, 4, 1, &p, 1), 0u);
    uint8_t g[4];
    for (uint32_t i = 0; i < 4; ++i) ASSERT_EQ(qmf_AviGroupMatchList_GetGroup(l, i, &g[i]), 0u);
    EXPECT_EQ(g[0], g[1]);  // two type-5 calls in a row share their group
    EXPECT_EQ(g[2], 16);
    EXPECT_EQ(g[3], (g[0] + 1) % 16);
    for (int k = 0; k < 16; ++k) {
        qmf_AviGroupMatchList_Match(l, 2, 9, 9, &p, 1);
        qmf_AviGroupMatchList_Match(l, 5, 100 + k, 1, &p, 1);
    }
    uint32_t n = 0;
    qmf_AviGroupMatchList_GetCount(l, &n);
    uint8_t last = 0;
    qmf_AviGroupMatchList_GetGroup(l, n - 1, &last);
    EXPECT_EQ(last, g[3]);  // 16 groups later the number has wrapped round
    qmf_AviGroupMatchList_Delete(l);

    // A listed pair found again, one missing before it, one new at the end.
    ASSERT_EQ(qmf_AviGroupMatchList_New(4, &l), 0u);
    qmf_AviGroupMatchPayload q{7, 5, 0};
    qmf_AviGroupMatchList_AppendListed(l, 4, 1, 1, &q);
    qmf_AviGroupMatchList_AppendListed(l, 4, 2, 2, &q);
    qmf_AviGroupMatchList_ResetState(l);
    ASSERT_EQ(qmf_AviGroupMatchList_Match(l, 5, 2, 2, &q, 1), 0u);
    ASSERT_EQ(qmf_AviGroupMatchList_Match(l, 5, 3, 3, &q, 1), 0u);
    ASSERT_EQ(qmf_AviGroupMatchList_Finish(l), 0u);
    uint32_t c[4] = {};
    qmf_AviGroupMatchList_CountStates(l, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 1u);  // {3, 3} new
    EXPECT_EQ(c[2], 1u);  // {1, 1} missing before the match, replaced
    uint8_t state = 0;
    uint32_t a = 0;
    ASSERT_EQ(qmf_AviGroupMatchList_ReadForward(l, &state, &a, nullptr, nullptr), 0u);
    EXPECT_EQ(a, 3u);
    ASSERT_EQ(qmf_AviGroupMatchList_ReadBackward(l, &state, &a, nullptr, nullptr), 0u);
    EXPECT_EQ(a, 1u);
    qmf_AviGroupMatchList_NextForward(l);
    EXPECT_EQ(qmf_AviGroupMatchList_ReadForward(l, &state, &a, nullptr, nullptr), 12u);
    qmf_AviGroupMatchList_Delete(l);
}

TEST(AviAccessors, CopyTheirWordOrRunAndRefuseANullFirstArgument) {
    uint32_t source = 0x12345678;
    uint32_t object[2] = {1, 0xCAFE};
    uint32_t out = 0;
    EXPECT_EQ(qmf_AviAccess_CopyU32(&source, &out), 0u);
    EXPECT_EQ(out, 0x12345678u);
    EXPECT_EQ(qmf_AviAccess_CopySecondU32(object, &out), 0u);
    EXPECT_EQ(out, 0xCAFEu);
    int context = 0;
    out = 0;
    EXPECT_EQ(qmf_AviAccess_CopyU32InContext(&context, &source, &out), 0u);
    EXPECT_EQ(out, 0x12345678u);
    uint8_t bytes[4] = {1, 2, 3, 4};
    qmf_AviRunDescriptor run{0, 0, 3};
    qmf_AviRunBuffer buffer{0, 0, bytes};
    uint8_t read[4] = {9, 9, 9, 9};
    EXPECT_EQ(qmf_AviAccess_ReadRun(&run, &buffer, read), 0u);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 4), (std::vector<uint8_t>{1, 2, 3, 9}));
    const uint8_t written[3] = {7, 8, 6};
    EXPECT_EQ(qmf_AviAccess_WriteRun(&run, &buffer, written), 0u);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{7, 8, 6, 4}));
    out = 5;
    EXPECT_EQ(qmf_AviAccess_CopyU32(nullptr, &out), 4u);
    EXPECT_EQ(qmf_AviAccess_CopySecondU32(nullptr, &out), 4u);
    EXPECT_EQ(qmf_AviAccess_CopyU32InContext(nullptr, &source, &out), 4u);
    EXPECT_EQ(out, 5u);
    EXPECT_EQ(qmf_AviAccess_ReadRun(nullptr, &buffer, read), 4u);
    EXPECT_EQ(qmf_AviAccess_WriteRun(nullptr, &buffer, written), 4u);
    EXPECT_EQ(bytes[0], 7u);
}
