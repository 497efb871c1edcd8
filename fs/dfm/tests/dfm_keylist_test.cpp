#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_keylist.h"

namespace {

struct Record {
    uint32_t value;
    uint8_t pad[8];
};
static_assert(sizeof(Record) == 12, "a 12-byte record like the manager's");

// One pool with one list whose head and tail the test keeps.
class KeyList : public ::testing::Test {
protected:
    void init(uint16_t capacity) {
        nodes_.assign(capacity, DfmListNode{});
        records_.assign(capacity, Record{});
        DfmListParam param;
        ASSERT_TRUE(dfm_KeyListSetup(&header_, nodes_.data(), capacity, sizeof(Record), records_.data(), &param));
        ASSERT_EQ(dfm_KeyListInit(&param), DFM_ERR_OK);
    }
    uint32_t add(uint32_t key, uint8_t mode = DFM_LIST_ADD_SORTED, uint16_t* node = nullptr) {
        Record r{key * 10, {}};
        uint16_t n = 0;
        uint32_t result = dfm_KeyListAdd(&header_, key, &r, length_, &head_, &tail_, mode, &n);
        if (result == DFM_ERR_OK) ++length_;
        if (node != nullptr) *node = n;
        return result;
    }
    uint32_t remove(uint32_t key) {
        uint16_t node = DFM_LIST_INITDATA;
        uint32_t result = dfm_KeyListDelete(&header_, key, length_, &head_, &tail_, &node);
        if (result == DFM_ERR_OK) --length_;
        return result;
    }
    // Keys from the head, checking the links both ways.
    std::vector<uint32_t> keys() {
        std::vector<uint32_t> out;
        if (head_ == DFM_LIST_INITDATA) return out;
        uint16_t n = head_;
        for (uint16_t i = 0; i < length_; ++i) {
            out.push_back(nodes_[n].key);
            EXPECT_EQ(nodes_[nodes_[n].next].prev, n);
            n = nodes_[n].next;
        }
        EXPECT_EQ(n, head_);
        EXPECT_EQ(nodes_[head_].prev, tail_);
        return out;
    }

    DfmListHeader header_{};
    std::vector<DfmListNode> nodes_;
    std::vector<Record> records_;
    uint16_t head_ = DFM_LIST_INITDATA;
    uint16_t tail_ = DFM_LIST_INITDATA;
    uint16_t length_ = 0;
};

TEST_F(KeyList, AnUninitialisedHeaderIsRefused) {
    DfmListHeader none{};
    uint16_t cap = 0, used = 0;
    EXPECT_EQ(dfm_KeyListGetCount(&none, &cap, &used), DFM_ERR_NOTINIT_LIST);
    Record r{};
    uint16_t h = DFM_LIST_INITDATA, t = DFM_LIST_INITDATA, node = 0;
    EXPECT_EQ(dfm_KeyListAdd(&none, 1, &r, 0, &h, &t, 2, &node), DFM_ERR_NOTINIT_LIST);
    EXPECT_EQ(dfm_KeyListFind(&none, 1, 0, h, t, nullptr, nullptr), DFM_ERR_NOTINIT_LIST);
    DfmListParam param;
    EXPECT_FALSE(dfm_KeyListSetup(&none, nullptr, 4, 12, &r, &param));
}

TEST_F(KeyList, SortedInsertionKeepsAscendingOrderAndCircularLinks) {
    init(16);
    for (uint32_t k : {5u, 1u, 3u}) ASSERT_EQ(add(k), DFM_ERR_OK);
    EXPECT_EQ(keys(), (std::vector<uint32_t>{1, 3, 5}));
    EXPECT_EQ(nodes_[head_].key, 1u);
    EXPECT_EQ(nodes_[tail_].key, 5u);
    EXPECT_EQ(nodes_[head_].prev, tail_);
    for (uint32_t k : {4u, 2u, 9u, 0u, 7u, 6u}) ASSERT_EQ(add(k), DFM_ERR_OK);
    EXPECT_EQ(keys(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 9}));
    void* data = nullptr;
    uint16_t node = DFM_LIST_INITDATA;
    ASSERT_EQ(dfm_KeyListFind(&header_, 7, length_, head_, tail_, &node, &data), DFM_ERR_OK);
    EXPECT_EQ(static_cast<Record*>(data)->value, 70u);
    EXPECT_EQ(nodes_[node].data, data);
    node = DFM_LIST_INITDATA;
    EXPECT_EQ(dfm_KeyListFind(&header_, 8, length_, head_, tail_, &node, &data), DFM_ERR_NOT_KEYWORD);
}

TEST_F(KeyList, AFullPoolRefusesAndFreedSlotsAreReusedOnlyAfterTheFreshOnes) {
    init(4);
    uint16_t node = 0;
    for (uint32_t k = 1; k <= 3; ++k) ASSERT_EQ(add(k), DFM_ERR_OK);
    ASSERT_EQ(remove(2), DFM_ERR_OK);
    ASSERT_EQ(add(10, DFM_LIST_ADD_SORTED, &node), DFM_ERR_OK);
    EXPECT_EQ(node, 3);  // the fresh slot first
    ASSERT_EQ(add(11, DFM_LIST_ADD_SORTED, &node), DFM_ERR_OK);
    EXPECT_EQ(node, 1);  // then the freed one
    uint16_t cap = 0, used = 0;
    EXPECT_EQ(add(12), DFM_ERR_NOTFREE_LIST);
    ASSERT_EQ(dfm_KeyListGetCount(&header_, &cap, &used), DFM_ERR_OK);
    EXPECT_EQ(used, 4);
    EXPECT_EQ(cap, 4);
    EXPECT_EQ(keys(), (std::vector<uint32_t>{1, 3, 10, 11}));
    // Delete down to nothing and up again.
    for (uint32_t k : {1u, 11u, 3u, 10u}) ASSERT_EQ(remove(k), DFM_ERR_OK);
    EXPECT_EQ(head_, DFM_LIST_INITDATA);
    EXPECT_EQ(tail_, DFM_LIST_INITDATA);
    EXPECT_EQ(remove(3), DFM_ERR_NOT_KEYWORD);
    ASSERT_EQ(add(5), DFM_ERR_OK);
    EXPECT_EQ(keys(), std::vector<uint32_t>{5});
}

TEST_F(KeyList, TheNextKeyIsFoundAmongTheCachedNodesNeighbours) {
    init(64);
    for (uint32_t k = 1; k <= 40; ++k) ASSERT_EQ(add(k * 2, 0), DFM_ERR_OK);
    uint16_t node = DFM_LIST_INITDATA;
    ASSERT_EQ(dfm_KeyListFind(&header_, 40, length_, head_, tail_, &node, nullptr), DFM_ERR_OK);
    EXPECT_EQ(header_.cache[0] >> 16, node);
    // A walk would stop at once on these bogus ends; only the cache can find 42.
    uint16_t bogus_head = node, bogus_tail = node;
    uint16_t next = DFM_LIST_INITDATA;
    ASSERT_EQ(dfm_KeyListFind(&header_, 42, length_, bogus_head, bogus_tail, &next, nullptr), DFM_ERR_OK);
    EXPECT_EQ(next, nodes_[node].next);
    EXPECT_EQ(header_.cache[0] >> 16, next);
    EXPECT_EQ(header_.cache[1] >> 16, node);
    // A delete clears the cache.
    ASSERT_EQ(remove(42), DFM_ERR_OK);
    EXPECT_EQ(header_.cache[0], 0xffffffffu);
}

TEST_F(KeyList, GetKeysRunsOnceRoundFromTheKey) {
    init(16);
    // The header's own list.
    for (uint32_t k : {10u, 20u, 30u, 40u}) {
        Record r{k, {}};
        uint16_t node = 0;
        ASSERT_EQ(dfm_KeyListAdd(&header_, k, &r, header_.used, &header_.head, &header_.tail, 2, &node), DFM_ERR_OK);
    }
    uint32_t out[10] = {};
    uint16_t count = 0;
    ASSERT_EQ(dfm_KeyListGetKeys(&header_, 20, 0, 10, out, &count), DFM_ERR_OK);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{20, 30, 40, 10}));
    // From an offset the run still stops before it would reach the key's node again.
    ASSERT_EQ(dfm_KeyListGetKeys(&header_, 20, 1, 10, out, &count), DFM_ERR_OK);
    EXPECT_EQ(std::vector<uint32_t>(out, out + count), (std::vector<uint32_t>{30, 40, 10}));
    ASSERT_EQ(dfm_KeyListGetKeys(&header_, 20, -1, 2, out, &count), DFM_ERR_OK);
    EXPECT_EQ(std::vector<uint32_t>(out, out + count), std::vector<uint32_t>{10});
    ASSERT_EQ(dfm_KeyListGetKeys(&header_, 30, -1, 2, out, &count), DFM_ERR_OK);
    EXPECT_EQ(std::vector<uint32_t>(out, out + count), (std::vector<uint32_t>{20}));
    EXPECT_EQ(dfm_KeyListGetKeys(&header_, 25, 0, 2, out, &count), DFM_ERR_NOT_KEYWORD);
    uint32_t first = 0, last = 0;
    ASSERT_EQ(dfm_KeyListGetMinMax(&header_, &first, &last), DFM_ERR_OK);
    EXPECT_EQ(first, 10u);
    EXPECT_EQ(last, 40u);
}

TEST_F(KeyList, SortRelinksAnAppendedListAndKeepsEqualKeys) {
    init(2000);
    uint32_t seed = 7;
    std::vector<uint32_t> expected;
    for (int i = 0; i < 1500; ++i) {
        seed = seed * 1103515245u + 12345u;
        uint32_t key = (seed >> 8) % 700;  // many equal keys
        ASSERT_EQ(add(key, 0), DFM_ERR_OK);
        expected.push_back(key);
    }
    std::sort(expected.begin(), expected.end());
    dfm_KeyListSort(nodes_.data(), length_, &head_, &tail_);
    EXPECT_EQ(keys(), expected);

    init(4);
    length_ = 0;
    head_ = tail_ = DFM_LIST_INITDATA;
    ASSERT_EQ(add(3, 0), DFM_ERR_OK);
    dfm_KeyListSort(nodes_.data(), length_, &head_, &tail_);
    EXPECT_EQ(nodes_[head_].next, head_);
    EXPECT_EQ(nodes_[head_].prev, head_);
    EXPECT_EQ(head_, tail_);
}

TEST_F(KeyList, ReleasingAChainReturnsItsNodesToTheFreeList) {
    init(3);
    for (uint32_t k = 1; k <= 3; ++k) ASSERT_EQ(add(k), DFM_ERR_OK);
    dfm_KeyListReleaseChain(&header_, head_, tail_);
    header_.used = static_cast<uint16_t>(header_.used - length_);  // the caller adjusts the counts
    length_ = 0;
    head_ = tail_ = DFM_LIST_INITDATA;
    for (uint32_t k = 7; k <= 9; ++k) ASSERT_EQ(add(k), DFM_ERR_OK);
    EXPECT_EQ(add(10), DFM_ERR_NOTFREE_LIST);
    EXPECT_EQ(keys(), (std::vector<uint32_t>{7, 8, 9}));
    DfmListHeader copy{};
    dfm_CopyListHeader(&copy, &header_);
    EXPECT_EQ(std::memcmp(&copy, &header_, sizeof(copy)), 0);
}

}  // namespace
