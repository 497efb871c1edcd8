// Byte-order fields: both-order layouts, reads at odd addresses, wrapping arithmetic with
// its carry and borrow across the words of a 64-bit field, and the appenders that grow a
// message or a stream by one field at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/bytes/byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteOrder, LayoutsReadsAndArithmeticAtAnyAddress) {
    uint8_t area[20] = {};
    uint8_t* p = area + 1;  // an odd address
    EXPECT_EQ(Bytes(ByteOrder_WriteBoth16(p, 0x1234), p + 4), (Bytes{0x34, 0x12, 0x12, 0x34}));
    EXPECT_EQ(Bytes(ByteOrder_WriteBoth32(p, 0x12345678), p + 8), (Bytes{0x78, 0x56, 0x34, 0x12, 0x12, 0x34, 0x56, 0x78}));
    ByteOrder_WriteBoth64(p, 0x0102030405060708ULL);
    EXPECT_EQ(Bytes(p, p + 16), (Bytes{8, 7, 6, 5, 4, 3, 2, 1, 1, 2, 3, 4, 5, 6, 7, 8}));
    const uint8_t both[8] = {1, 0, 0, 0, 0, 0, 0, 2};
    EXPECT_EQ(ByteOrder_ReadBoth32(both), 1u) << "the big-endian copy is not checked";
    ByteOrder_WriteBE16(p, 0xABCDEF);
    EXPECT_EQ(ByteOrder_ReadBE16(p), 0xCDEFu) << "the low 16 bits";
    EXPECT_EQ(ByteOrder_ReadLE16(p), 0xEFCDu);
    ByteOrder_WriteBE64(p, 0x1122334455667788ULL);
    EXPECT_EQ(ByteOrder_ReadBE64(p), 0x1122334455667788ULL);
    EXPECT_EQ(ByteOrder_ReadLE64(p), 0x8877665544332211ULL);
    EXPECT_EQ(ByteOrder_ReadBE32(p + 4), 0x55667788u);
    ByteOrder_Swap64(p);
    EXPECT_EQ(ByteOrder_ReadLE64(p), 0x1122334455667788ULL);
    ByteOrder_WriteLE32(p, 0xA1B2C3D4);
    ByteOrder_Swap32(p);
    EXPECT_EQ(ByteOrder_ReadBE32(p), 0xA1B2C3D4u) << "the little-endian bytes reversed";
    ByteOrder_Swap16(p);
    EXPECT_EQ(ByteOrder_ReadLE16(p), 0xA1B2u);

    ByteOrder_WriteLE16(p, 0xFFFF);
    EXPECT_EQ(ByteOrder_ReadLE16(ByteOrder_AddLE16(p, 1)), 0u);
    ByteOrder_WriteBE32(p, 0);
    EXPECT_EQ(Bytes(ByteOrder_SubBE32(p, 1), p + 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    const uint8_t low[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::copy(low, low + 8, p);
    EXPECT_EQ(Bytes(ByteOrder_AddBE64(p, 1), p + 8), (Bytes{0, 0, 0, 1, 0, 0, 0, 0})) << "the carry";
    EXPECT_EQ(ByteOrder_ReadLE64(ByteOrder_SubLE64(ByteOrder_WriteLE64(p, 0x100000000ULL), 1)), 0xFFFFFFFFULL) << "the borrow";
    ByteOrder_WriteLE32(p, 5);
    EXPECT_EQ(ByteOrder_ReadLE32(ByteOrder_SubLE32(ByteOrder_AddLE32(p, 0xFFFFFFFF), 4)), 0u);
    ByteOrder_WriteBE16(p, 1);
    EXPECT_EQ(ByteOrder_ReadBE16(ByteOrder_SubBE16(ByteOrder_AddBE16(p, 0x10000), 2)), 0xFFFFu);
    EXPECT_EQ(area[0], 0) << "nothing before the field";
    EXPECT_EQ(area[17], 0) << "nothing past the longest field";
}

// Each row appends its field behind what the bytes hold already; the field reads back as the
// low bits of the value, and nothing before it changes.
TEST(ByteOrder, AppendersPutTheFieldAtTheEnd) {
    struct Row {
        const char* field;
        void (*append)(Bytes&, uint64_t);
        uint64_t (*read)(const uint8_t*);
        uint64_t value;
        Bytes bytes;
    };
    const Row rows[] = {
        {"LE16", [](Bytes& b, uint64_t v) { ByteOrder_AppendLE16(b, static_cast<uint32_t>(v)); },
         [](const uint8_t* p) -> uint64_t { return ByteOrder_ReadLE16(p); }, 0x1234, {0x34, 0x12}},
        {"BE16", [](Bytes& b, uint64_t v) { ByteOrder_AppendBE16(b, static_cast<uint32_t>(v)); },
         [](const uint8_t* p) -> uint64_t { return ByteOrder_ReadBE16(p); }, 0x1234, {0x12, 0x34}},
        {"LE16 of a wider value", [](Bytes& b, uint64_t v) { ByteOrder_AppendLE16(b, static_cast<uint32_t>(v)); },
         [](const uint8_t* p) -> uint64_t { return ByteOrder_ReadLE16(p); }, 0xABCDEF, {0xEF, 0xCD}},
        {"LE32", [](Bytes& b, uint64_t v) { ByteOrder_AppendLE32(b, static_cast<uint32_t>(v)); },
         [](const uint8_t* p) -> uint64_t { return ByteOrder_ReadLE32(p); }, 0x12345678, {0x78, 0x56, 0x34, 0x12}},
        {"BE32", [](Bytes& b, uint64_t v) { ByteOrder_AppendBE32(b, static_cast<uint32_t>(v)); },
         [](const uint8_t* p) -> uint64_t { return ByteOrder_ReadBE32(p); }, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"LE64", [](Bytes& b, uint64_t v) { ByteOrder_AppendLE64(b, v); },
         [](const uint8_t* p) -> uint64_t { return ByteOrder_ReadLE64(p); }, 0x0102030405060708ULL,
         {8, 7, 6, 5, 4, 3, 2, 1}},
        {"BE64", [](Bytes& b, uint64_t v) { ByteOrder_AppendBE64(b, v); },
         [](const uint8_t* p) -> uint64_t { return ByteOrder_ReadBE64(p); }, 0x0102030405060708ULL,
         {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        Bytes out{0xAA, 0xBB};
        row.append(out, row.value);
        ASSERT_EQ(out.size(), 2 + row.bytes.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 2), (Bytes{0xAA, 0xBB})) << "the bytes before it";
        EXPECT_EQ(Bytes(out.begin() + 2, out.end()), row.bytes);
        const uint64_t mask = row.bytes.size() == 8 ? ~0ULL : (1ULL << (8 * row.bytes.size())) - 1;
        EXPECT_EQ(row.read(out.data() + 2), row.value & mask);
    }

    // A message built field by field, in another container of bytes.
    std::deque<uint8_t> message;
    ByteOrder_AppendLE32(message, 12);
    ByteOrder_AppendBE16(message, 0x0102);
    ByteOrder_AppendLE16(message, 0x0304);
    EXPECT_EQ(message, (std::deque<uint8_t>{12, 0, 0, 0, 1, 2, 4, 3}));
}

}  // namespace

// A payload's words: each row's word of a 10-byte block (two whole words and a half one).
TEST(ByteOrder, AWordOfABlockIsZeroPastItsLastWholeWord) {
    const uint8_t block[10] = {1, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB};
    struct Row {
        const void* data;
        uint64_t size, index;
        uint32_t word;
    };
    const Row rows[] = {
        {block, sizeof block, 0, 1u},
        {block, sizeof block, 1, 0x12345678u},
        {block, sizeof block, 2, 0u},                    // the half word at the end
        {block, 8, 1, 0x12345678u},                      // a block of exactly two words
        {block, 7, 1, 0u},
        {nullptr, sizeof block, 0, 0u},
        {block, sizeof block, 0x4000000000000000ULL, 0u},  // an index whose byte offset wraps
        {block, sizeof block, 0x40000000ULL, 0u},          // ... in 32 bits
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ByteOrder_WordLE32(r.data, r.size, r.index), r.word) << "size " << r.size << " word " << r.index;
    }
}

// A block of zeros, whatever its length and wherever a byte that is not zero stands in it.
TEST(ByteOrder, ABlockIsAllZeroOnlyWithoutAByteThatIsNot) {
    uint8_t block[4096] = {};
    struct Row {
        uint64_t size;
        int set;  // the byte given a value, or -1
        bool zero;
    };
    const Row rows[] = {
        {0, -1, true}, {1, -1, true}, {4096, -1, true}, {4096, 0, false}, {4096, 1, false}, {4096, 2048, false},
        {4096, 4095, false}, {4095, 4095, true},  // the byte past the block is not the block's
        {1, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.size << " bytes, byte " << row.set);
        std::memset(block, 0, sizeof block);
        if (row.set >= 0) block[row.set] = 0x80;
        EXPECT_EQ(ByteOrder_AllZero(block, row.size), row.zero);
    }
}
