// Navigation commands: the 12-byte words built from command records and records read back
// from words, with the operand kinds, the set-system layouts and the words that are no
// valid command.
#include <gtest/gtest.h>

#include <vector>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_navcmd.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_mobj.h"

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

namespace hdavc_navcmd_test {
using Bytes = std::vector<UInt8>;
void add32(Bytes& b, UInt32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<UInt8>(v >> (24 - 8 * i)));
}
// A movie object file declaring `objects` objects of `commands` commands each, all present.
Bytes mobj_file(const char* version, UInt32 objects, UInt32 commands, UInt32 extAddress = 0) {
    Bytes b = {'M', 'O', 'B', 'J'};
    b.insert(b.end(), version, version + 4);
    add32(b, extAddress);
    b.insert(b.end(), 28, 0);
    add32(b, 6 + objects * (4 + 12 * commands));
    add32(b, 0);
    b.push_back(static_cast<UInt8>(objects >> 8));
    b.push_back(static_cast<UInt8>(objects));
    for (UInt32 i = 0; i < objects; ++i) {
        b.insert(b.end(), {static_cast<UInt8>(i % 2 == 0 ? 0x80 : 0x01), 0x02, static_cast<UInt8>(commands >> 8),
                           static_cast<UInt8>(commands)});
        for (UInt32 k = 0; k < commands; ++k) {
            add32(b, 0x21810000);
            add32(b, i);
            add32(b, k);
        }
    }
    return b;
}
}  // namespace hdavc_navcmd_test

TEST(HdavcNavCmd, MovieObjectsHoldTheirCommandsInObjectOrder) {
    using namespace hdavc_navcmd_test;
    hdAvcIfo_Ver ver{2};
    hdAvcIfo_File file{2};
    hdAvcIfo_MovieObject mobj(&file, &ver, 2);
    ASSERT_TRUE(mobj.IsCreated());
    EXPECT_EQ(mobj.GetStatus()->GetStatus(), hdAvcIfo_Status::kInitial);
    EXPECT_EQ(mobj.CalcLength(), 6u);
    EXPECT_EQ(mobj.GetFileLength(), 50u);
    UInt32 first = 9, second = 9, index = 9;
    ASSERT_EQ(mobj.AddObject(&first), 0u);
    ASSERT_EQ(mobj.AddObject(&second), 0u);
    EXPECT_EQ(second, 1u);
    EXPECT_EQ(mobj.AddCommand(2, &index, hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kBreak)), hdAvcIfo_MovieObject::kNoObject);
    ASSERT_EQ(mobj.AddCommand(1, &index, hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kJumpTitle, {0, 2})), 0u);
    ASSERT_EQ(mobj.AddCommand(1, &index, hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kBreak)), 0u);
    EXPECT_EQ(index, 1u);
    ASSERT_EQ(mobj.AddCommand(0, &index, hdAvcIfo_NavCmd::Make(hdAvcIfo_NavCmd::kJumpTitle, {0, 1})), 0u);
    EXPECT_EQ(index, 0u) << "the first of object 0";
    NavCommand c{};
    ASSERT_EQ(mobj.GetDecodedCommand(1, 0, &c), 0u);
    EXPECT_EQ(c.kind, hdAvcIfo_NavCmd::kJumpTitle);
    EXPECT_EQ(c.destination.value, 2u) << "object 1's commands moved back, still its own";
    ASSERT_EQ(mobj.GetDecodedCommand(0, 0, &c), 0u);
    EXPECT_EQ(c.destination.value, 1u);
    EXPECT_EQ(mobj.CalcLength(), 6u + 8 + 36);
    EXPECT_EQ(mobj.AddCommand(0, &index, hdAvcIfo_NavCmd::Make(14)), 0xa0810001u) << "not encodable";
    UInt8 flags[4] = {};
    ASSERT_EQ(mobj.GetObjectFlags(0, flags), 0u);
    EXPECT_EQ(flags[0], 1) << "resume intention on a new object";
    EXPECT_EQ(mobj.GetCommand(0, 1, flags), 0xa0810001u);

    for (UInt32 i = 2; i < hdAvcIfo_MovieObject::kMaxObjects; ++i) ASSERT_EQ(mobj.AddObject(&index), 0u);
    EXPECT_EQ(mobj.AddObject(&index), hdAvcIfo_MovieObject::kObjectsFull) << "the 1,002nd";
    UInt8 bytes[12] = {1, 2, 3};
    for (UInt32 k = 3; k < 6000; ++k) ASSERT_EQ(mobj.AddCommand(1000, &index, bytes), 0u);
    UInt8 back[12] = {};
    ASSERT_EQ(mobj.GetCommand(1000, 5996, back), 0u) << "place 5,999, beyond 64 KiB";
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(mobj.SetCommand(1000, 20000, bytes), hdAvcIfo_MovieObject::kObjectsFull);
}

TEST(HdavcNavCmd, MovieObjectFilesReadOrRefused) {
    using namespace hdavc_navcmd_test;
    hdAvcIfo_Ver ver{2};
    hdAvcIfo_File file{2};
    const char* own = ver.GetVersion(hdAvcIfo_Ver::kMovieObject);
    Bytes good = mobj_file(own, 2, 3);
    file.AttachImage(static_cast<UInt32>(good.size()), good.data());
    hdAvcIfo_MovieObject mobj(&file, &ver, 2);
    ASSERT_EQ(mobj.Read(), 0u) << "no extension data is no failure";
    EXPECT_EQ(mobj.GetNumOfObjects(), 2u);
    UInt8 flags[4] = {};
    ASSERT_EQ(mobj.GetObjectFlags(1, flags), 0u);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[2], 0x01);
    NavCommand c{};
    ASSERT_EQ(mobj.GetDecodedCommand(1, 2, &c), 0u);
    EXPECT_EQ(c.kind, hdAvcIfo_NavCmd::kJumpTitle);
    EXPECT_EQ(c.destination.value, 1u);

    struct Case {
        const char* what;
        Bytes bytes;
        UInt32 rc;
    };
    Bytes notMobj = good;
    notMobj[0] = 'X';
    const Case cases[] = {
        {"another type", notMobj, 0xa051001c},
        {"another version", mobj_file("0999", 1, 1), 0xa0510001},
        {"1,002 objects", mobj_file(own, 1002, 0), 0xa0510007},
        {"20,001 commands", mobj_file(own, 3, 6667), 0xa0510007},
        {"cut short", Bytes(good.begin(), good.end() - 5), hdAvcIfo_File::kPastImage},
    };
    for (const Case& k : cases) {
        hdAvcIfo_MovieObject fresh(&file, &ver, 2);
        file.AttachImage(static_cast<UInt32>(k.bytes.size()), k.bytes.data());
        EXPECT_EQ(fresh.Read(), k.rc) << k.what;
        EXPECT_LE(fresh.CalcLength(), hdAvcIfo_MovieObject::kMaxFileSize) << k.what;
    }
}
