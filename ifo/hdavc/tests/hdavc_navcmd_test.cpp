// Navigation commands: the 12-byte words built from command records and records read back
// from words, with the operand kinds, the set-system layouts and the words that are no
// valid command.
#include <gtest/gtest.h>

#include <vector>

#include "ifo/hdavc/CMN/hdavc_navcmd.h"

namespace hdavc_navcmd_test {

struct Words {
    UInt32 op, dst, src;
};

Words words_of(const UInt8* b) {
    auto w = [&](int at) {
        return static_cast<UInt32>(b[at]) << 24 | static_cast<UInt32>(b[at + 1]) << 16 |
               static_cast<UInt32>(b[at + 2]) << 8 | b[at + 3];
    };
    return {w(0), w(4), w(8)};
}

void bytes_of(const Words& w, UInt8* b) {
    const UInt32 v[3] = {w.op, w.dst, w.src};
    for (int i = 0; i < 12; ++i) b[i] = static_cast<UInt8>(v[i / 4] >> (24 - 8 * (i % 4)));
}

constexpr NavOperand imm(UInt32 v) { return {0, v}; }
constexpr NavOperand gpr(UInt32 v) { return {1, v}; }
constexpr NavOperand psr(UInt32 v) { return {2, v}; }

}  // namespace hdavc_navcmd_test

using hdavc_navcmd_test::Words;

TEST(HdavcNavCmd, CommandsEncodeToTheirWordsAndDecodeBack) {
    using namespace hdavc_navcmd_test;
    struct Case {
        NavCommand command;
        Words words;
    };
    const Case cases[] = {
        {hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kNop), {0, 0, 0}},
        {hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kJumpTitle, imm(3)), {0x21810000, 3, 0}},
        {hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kBreak), {0x00020000, 0, 0}},
        {hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kPlayPL, imm(7)), {0x22800000, 7, 0}},
        {hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kPlayPLatMK, imm(1), gpr(5)), {0x42820000, 1, 5}},
        {hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kMove, gpr(10), psr(2)), {0x50000001, 0x0A, 0x80000002}},
        {hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kLT, gpr(4095), imm(0xFFFFFFFF)), {0x48400700, 4095, 0xFFFFFFFF}},
        {hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kShiftRight, gpr(1), imm(2)), {0x5040000F, 1, 2}},
        {hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kSetNVTimer, imm(1001), imm(65535)), {0x51C00002, 1001, 65535}},
    };
    for (const Case& c : cases) {
        UInt8 bytes[12] = {};
        ASSERT_EQ(hdAvcIfo_NavCmd::EncodeCommand(&c.command, bytes), 0u) << c.command.kind;
        Words w = words_of(bytes);
        EXPECT_EQ(w.op, c.words.op) << std::hex << c.command.kind;
        EXPECT_EQ(w.dst, c.words.dst) << c.command.kind;
        EXPECT_EQ(w.src, c.words.src) << c.command.kind;
        NavCommand back{};
        ASSERT_EQ(hdAvcIfo_NavCmd::DecodeCommand(bytes, &back), 0u);
        EXPECT_EQ(back.kind, c.command.kind);
        EXPECT_EQ(back.destination.kind, c.command.destination.kind) << c.command.kind;
        EXPECT_EQ(back.destination.value, c.command.destination.value) << c.command.kind;
        EXPECT_EQ(back.source.kind, c.command.source.kind) << c.command.kind;
        EXPECT_EQ(back.source.value, c.command.source.value) << c.command.kind;
    }

    NavCommand stream = hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kSetStream, imm(0), imm(2));
    stream.special = {1, 4, 1, 0, 2, 1};
    UInt8 bytes[12] = {};
    ASSERT_EQ(hdAvcIfo_NavCmd::EncodeCommand(&stream, bytes), 0u);
    Words w = words_of(bytes);
    EXPECT_EQ(w.op, 0x51C00001u);
    EXPECT_EQ(w.dst, 0x80048002u);
    EXPECT_EQ(w.src, 0x80020000u);
    NavCommand back{};
    ASSERT_EQ(hdAvcIfo_NavCmd::DecodeCommand(bytes, &back), 0u);
    EXPECT_EQ(back.kind, hdAvcIfo_NavCmd::kSetStream);
    EXPECT_EQ(back.special.valueA, 4u);
    EXPECT_EQ(back.special.valueB, 2u);
    EXPECT_EQ(back.special.flagB, 1);
    EXPECT_EQ(back.source.value, 2u);

    NavCommand page = hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kSetButtonPage, gpr(100), imm(255));
    ASSERT_EQ(hdAvcIfo_NavCmd::EncodeCommand(&page, bytes), 0u);
    EXPECT_EQ(words_of(bytes).src, 0x400000FFu) << "bit 30 always set";
    ASSERT_EQ(hdAvcIfo_NavCmd::DecodeCommand(bytes, &back), 0u);
    EXPECT_EQ(back.destination.kind, 1);
    EXPECT_EQ(back.destination.value, 100u);
}

TEST(HdavcNavCmd, OutOfRangeCommandsAreRefusedAndInvalidWordsDecodeAsNone) {
    using namespace hdavc_navcmd_test;
    const NavCommand refused[] = {
        hdAvcIfo_NavCmd::Make(14),
        hdAvcIfo_NavCmd::Make(41),
        hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kMove, gpr(4096), imm(0)),
        hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kMove, gpr(1), psr(64)),
        hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kJumpTitle, NavOperand{3, 1}),
        hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kSetNVTimer, imm(1002), imm(0)),
        hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kSetButtonPage, imm(0), imm(256)),
        hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kSetStream, psr(1), imm(0)),
    };
    for (const NavCommand& c : refused) {
        UInt8 bytes[12] = {0x77, 0x77};
        EXPECT_EQ(hdAvcIfo_NavCmd::EncodeCommand(&c, bytes), 0xa0810001u) << c.kind;
        EXPECT_EQ(bytes[0], 0x77) << "output untouched";
    }
    NavCommand nop = hdAvcIfo_NavCmd::Make(0);
    EXPECT_EQ(hdAvcIfo_NavCmd::EncodeCommand(&nop, nullptr), 0xa0810001u);
    EXPECT_EQ(hdAvcIfo_NavCmd::DecodeCommand(nullptr, &nop), 0xa0810001u);

    const Words invalid[] = {
        {0x18000000, 0, 0},           // group 3
        {0x60000000, 0, 0},           // three operands
        {0x00030000, 0, 0},           // go-to option 3
        {0x03000000, 0, 0},           // branch sub-group 3
        {0x48000000, 0, 0},           // compare option 0
        {0x40000000 | 0x10000010, 0, 0},  // set option 16
        {0x51000004, 0, 0},           // set-system option 4
        {0x50000001, 0x80000040, 0},  // system register 64
        {0x30000001, 1, 2},           // a set command with one operand
    };
    for (const Words& w : invalid) {
        UInt8 bytes[12];
        bytes_of(w, bytes);
        NavCommand c = hdAvcIfo_NavCmd::Make(5);
        EXPECT_EQ(hdAvcIfo_NavCmd::DecodeCommand(bytes, &c), 0u);
        EXPECT_EQ(c.kind, -1) << std::hex << w.op;
    }
}
