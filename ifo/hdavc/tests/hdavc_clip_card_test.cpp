// Clip information files on a FAT card made by mkfs.fat: written through the file layer,
// read back and written again unchanged; a file carrying other writers' extension entries
// or another maker's data is written back without them; a damaged extension is dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "mpr/dfs/tests/dfs_fixture.h"

namespace hdavc_clip_card_test {

using Bytes = std::vector<UInt8>;

// Reads four bytes, most significant first. Nothing checks the range, so at + 3 must lie inside b;
// the tests reach it only with buffers that hold a whole clip file.
UInt32 be32(const Bytes& b, size_t at) {
    return static_cast<UInt32>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}
// The counterpart of be32. It overwrites in place and does not grow the buffer, so the four bytes
// must already exist; i = 0 stores v >> 24, the top byte.
void set32(Bytes& b, size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<UInt8>(v >> (24 - 8 * i));
}

// The clip objects are built on the fixture's one file object. A helper opens a name on it, the
// clip serialises itself through whatever is open there, and the helper closes it, so two clips
// cannot be in transfer at once.
class HdavcClipCard : public dfstest::CardTest {
protected:
    // The client has to be set before the directory calls, which go through it. The change of
    // directory is what lets the helpers use bare names such as 00001.CPI.
    void SetUp() override {
        StartCard("hdavc-clip", 32, 64);
        file.SetDfsIf(MountedClient());
        ASSERT_EQ(file.MkdirWithChk(file.GetClipInfPath()), 0u);
        ASSERT_EQ(file.ChdirWithChk(file.GetClipInfPath()), 0u);
    }
    // A recorded clip: two streams, one STC sequence, three entry points.
    void Build(hdAvcIfo_Clpi& clip) {
        UInt32 index = 0;
        ASSERT_EQ(clip.AddStream(1, &index, {0x1b, 0x1011, 4, 4, 3, 1, 0, 0, {}}), 0u);
        ASSERT_EQ(clip.AddStream(2, &index, {0x81, 0x1100, 0, 0, 0, 0, 3, 1, {'e', 'n', 'g'}}), 0u);
        ASSERT_EQ(clip.SetStreamCodingInfo({0x1011, 0x1b, 1, 77, 0, 40, {}}), 0u);
        ASSERT_EQ(clip.AddSTCInfo(&index, {0x1001, 0, 45000, 180000}), 0u);
        // The second argument is the entry's size in packets: 300, 200 and 500 place the entries
        // at packets 0, 300 and 500 and give the clip 1000 packets. The times are shifted right by
        // 9, so 90000 goes in as 175.
        const EpEntryRecord eps[] = {EpEntryRecord::Make(90000 >> 9, 300, 40), EpEntryRecord::Make(135000 >> 9, 200, 0),
                                     EpEntryRecord::Make(180000 >> 9, 500, 80)};
        ASSERT_EQ(clip.AddEntryPoints(eps, 3), 0u);
        SeamlessInfo seamless{};
        seamless.vInputBufValue = 7;
        seamless.flags = 9;
        ASSERT_EQ(clip.SetSeamlessInfo(&seamless, 1), 0u);
        clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    }
    // The result of Remove is ignored because the name need not exist yet. Close runs after a
    // failed open or write too, so the shared file object is free for the next helper, and the
    // first error code is returned.
    UInt32 Write(hdAvcIfo_Clpi& clip, const char* name = "00001.CPI") {
        file.Remove(name);
        UInt32 rc = file.Open(name, 2, 0);
        if (rc == 0) rc = clip.Write();
        file.Close();
        return rc;
    }
    // size goes in as the buffer's capacity and comes back as the number of bytes read, which then
    // trims the vector. A failed open gives an empty vector, and a file above 4096 bytes would be
    // cut, so larger clips need a larger buffer here.
    Bytes ReadBytes(const char* name = "00001.CPI") {
        Bytes out(4096);
        UInt32 size = static_cast<UInt32>(out.size());
        if (file.Open(name, 0, 0) != 0) return {};
        file.Read(out.data(), &size);
        file.Close();
        out.resize(size);
        return out;
    }
    // Stores raw bytes without any clip object, which is how the tests bring altered files onto
    // the card for Read to parse.
    void Put(const Bytes& b, const char* name = "00001.CPI") {
        file.Remove(name);
        ASSERT_EQ(file.Open(name, 2, 0), 0u);
        ASSERT_EQ(file.Write(b.data(), static_cast<UInt32>(b.size())), 0u);
        file.Close();
    }
    UInt32 Read(hdAvcIfo_Clpi& clip, const char* name = "00001.CPI") {
        UInt32 rc = file.Open(name, 0, 0);
        if (rc == 0) rc = clip.Read();
        file.Close();
        return rc;
    }
    bool Clean() {
        std::string out;
        return fsystest::fsck(m_image, false, &out) == 0;
    }
    // Members are initialised in the order declared, and config takes the address of file, so file
    // has to stay above it. The 2 given to these members is one device type and must agree among
    // them.
    hdAvcIfo_File file{2};
    hdAvcIfo_Config config{&file, 2};
    hdAvcIfo_Ver ver{2};
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(2);
};

}  // namespace hdavc_clip_card_test

using hdavc_clip_card_test::be32;
using hdavc_clip_card_test::Bytes;
using hdavc_clip_card_test::HdavcClipCard;
using hdavc_clip_card_test::set32;

TEST_F(HdavcClipCard, AClipIsWrittenReadBackAndWrittenAgainUnchanged) {
    hdAvcIfo_Clpi clip(&file, "00001", &ver, 2, &param);
    Build(clip);
    // The length is computed before anything is written, so the comparison with the bytes on the
    // card checks the prediction against the serialiser.
    UInt32 expectedLength = clip.GetFileLength();
    ASSERT_EQ(Write(clip), 0u);
    Bytes first = ReadBytes();
    EXPECT_EQ(first.size(), expectedLength);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 8), "HDMV0100");
    EXPECT_EQ(be32(first, 56), 1000u) << "the packet count grew with the EP map";

    // No name and no parameters are given, so what this object answers afterwards has to come from
    // the file.
    hdAvcIfo_Clpi again(&file, nullptr, &ver, 2, nullptr);
    ASSERT_EQ(Read(again), 0u);
    EXPECT_EQ(again.GetNumberOfSourcePackets(), 1000u);
    EXPECT_EQ(again.GetStreamCount(), 2u);
    EXPECT_EQ(again.GetExtData()->GetFlags(), 7u);
    EXPECT_EQ(again.IsOwnExtData(), 1u);
    EXPECT_EQ(again.IsMakerMatched(), 0u);
    SeamlessInfo seamless{};
    EXPECT_NE(again.GetSeamlessInfo(&seamless), 0u) << "consistent with the clip";
    EXPECT_EQ(seamless.vInputBufValue, 7u);
    EXPECT_EQ(seamless.flags, 9u);
    UInt8 summary[6] = {};
    ASSERT_EQ(again.GetVideoSummaryEx(summary), 0u);
    const UInt8 expectedSummary[6] = {0x1b, 4, 1, 4, 3, 1};
    EXPECT_EQ(Bytes(summary, summary + 6), Bytes(expectedSummary, expectedSummary + 6))
        << "type, format, the extension's size, rate, aspect and the cc flag";
    EXPECT_EQ(again.GetVideoSummaryEx(nullptr), 0xa0810001u);
    CaoInfo cao{};
    // Marker values: Build adds neither GPS nor face data, and the call must leave these two
    // fields as it found them instead of zeroing them.
    cao.gpsInfoSize = 0xeeee;
    cao.fdHeaderSize = 0xdddd;
    ASSERT_EQ(again.GetExtData()->GetMakerPriv()->GetCaoInfo(&cao), 0u);
    EXPECT_EQ(std::string(cao.caoDataId, 8), "CAO_DATA");
    EXPECT_EQ(cao.seamlessLength, 54u);
    EXPECT_EQ(cao.finfoStartAddr, 0u) << "no faces";
    EXPECT_EQ(cao.gpsInfoSize, 0xeeeeu) << "no GPS: the caller's value stays";
    EXPECT_EQ(cao.fdHeaderSize, 0xddddu) << "no face table header: the caller's value stays";
    EXPECT_EQ(again.GetExtData()->GetMakerPriv()->GetCaoInfo(nullptr), 0xa0810001u);
    EntryPointInfo last{};
    ASSERT_EQ(again.GetEntryPointInfo(2, &last), 0u);
    // The start packet is the sum of the sizes before the entry: 300 + 200 = 500.
    EXPECT_EQ(last.spn, 500u);
    EpEntryRecord record{};
    ASSERT_EQ(again.GetEntryRecord(1, &record), 0u);
    EXPECT_EQ(record.Size(), 200u);
    // Entry 1 was made with 0 here and is only 200 packets long, yet reads back as 682. The stored
    // form keeps a class and not the number, so callers get an upper bound that may exceed the
    // entry itself.
    EXPECT_EQ(record.IEndPackets(), 682u) << "the largest of class 1, whatever was given in it";
    // Starts at a value no entry has, so the 0 expected below must have been written by the
    // search.
    UInt32 index = 9;
    EXPECT_EQ(again.SearchEntryByStcTime(0, 10, &index), 0u) << "before the sequence: at its start";
    EXPECT_EQ(index, 0u);
    // Packet 5000 lies beyond the clip's 1000; the search settles on the last entry, index 2,
    // instead of failing.
    EXPECT_EQ(again.SearchEntryBySpn(5000, &index), 0u);
    EXPECT_EQ(index, 2u);
    again.GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
    ASSERT_EQ(Write(again, "00002.CPI"), 0u);
    EXPECT_EQ(ReadBytes("00002.CPI"), first);

    // The clip's reserved fields travel with it.
    UInt8 area[hdAvcIfo_Clpi::kReservedAreaSize] = {};
    // The area is read from the clip that came from the card, changed in its first byte and put
    // into the original object. The header's reserved bytes open the area, so the change shows up
    // in header[0].
    ASSERT_EQ(again.GetReservedArea(area), 0u);
    area[0] = 0x5a;
    ASSERT_EQ(clip.SetReservedArea(area), 0u);
    UInt8 header[12] = {};
    clip.GetHeaderReserved(header);
    EXPECT_EQ(header[0], 0x5a);
    EXPECT_TRUE(Clean());
}

TEST_F(HdavcClipCard, ForeignExtensionEntriesAndAnotherMakersDataAreNotWrittenBack) {
    hdAvcIfo_Clpi clip(&file, "00001", &ver, 2, &param);
    Build(clip);
    ASSERT_EQ(Write(clip), 0u);
    Bytes own = ReadBytes();
    // Byte 24 of the file holds the address of the extension data, and 0 there stands for none.
    UInt32 area = be32(own, 24);
    ASSERT_NE(area, 0u);
    // The area rebuilt with a foreign entry before and after the own one.
    Bytes clex(own.begin() + area + 24, own.end());
    // With a single entry the area's head is 24 bytes: 12 of its own and 12 for the entry. What
    // follows up to the end of the file is the own block, l bytes long.
    UInt32 l = static_cast<UInt32>(clex.size());
    // The part before the area is kept as it is, so the address at byte 24 stays right for the
    // rebuilt area.
    Bytes foreign(own.begin(), own.begin() + area);
    auto push32 = [&](UInt32 v) {
        foreign.resize(foreign.size() + 4);
        set32(foreign, foreign.size() - 4, v);
    };
    // Three entries make the head 12 + 3 * 12 = 48 bytes. The blocks of 8, l and 4 bytes follow
    // it, and the length field does not count its own four bytes.
    push32(48 + 8 + l + 4 - 4);
    push32(48);
    push32(3);  // reserved bytes and three entries
    // Three words to an entry: identifier, start within the area, length. The starts are 48, 48 +
    // 8 = 56 and 56 + l, so the blocks must be appended below in this same order and with these
    // sizes.
    for (UInt32 e : {0x20000100u, 48u, 8u, static_cast<UInt32>(ver.GetExtDataIdCode(8, 0)) << 16 | 0x0100u, 56u, l,
                     0x30000100u, 56 + l, 4u})
        push32(e);
    foreign.insert(foreign.end(), 8, 0xee);
    foreign.insert(foreign.end(), clex.begin(), clex.end());
    foreign.insert(foreign.end(), 4, 0xdd);
    Put(foreign);
    hdAvcIfo_Clpi read(&file, nullptr, &ver, 2, nullptr);
    ASSERT_EQ(Read(read), 0u);
    EXPECT_EQ(read.GetExtData()->GetFlags(), 7u);
    read.GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
    ASSERT_EQ(Write(read), 0u);
    EXPECT_EQ(ReadBytes(), own) << "the foreign entries and their blocks are gone";

    // Another maker's entry in the MakersPrivateData area: the clip keeps the rest.
    Bytes other = own;
    size_t clexAt = area + 24;
    // The word at byte 12 of the own block is the offset of the maker data, counted from the start
    // of that block and not from the file.
    UInt32 makers = be32(other, clexAt + 12);
    ASSERT_NE(makers, 0u);
    // Changing one bit of the entry's identification is enough for the reader to take the data as
    // another maker's.
    other[clexAt + makers + 12] ^= 0x40;
    Put(other);
    hdAvcIfo_Clpi another(&file, nullptr, &ver, 2, nullptr);
    ASSERT_EQ(Read(another), 0u);
    // The value was 7 with the own maker's data; the bit worth 4 is gone and the other two stay.
    EXPECT_EQ(another.GetExtData()->GetFlags(), 3u);
    another.GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
    ASSERT_EQ(Write(another), 0u);
    Bytes back = ReadBytes();
    EXPECT_EQ(be32(back, clexAt + 12), 0u) << "no maker-private data";
    EXPECT_LT(back.size(), own.size());
    EXPECT_EQ(another.GetSeamlessInfo(nullptr), 0u);
    EXPECT_TRUE(Clean());
}

TEST_F(HdavcClipCard, PaddingIsSkippedAndADamagedExtensionIsDropped) {
    hdAvcIfo_Clpi clip(&file, "00001", &ver, 2, &param);
    Build(clip);
    ASSERT_EQ(Write(clip), 0u);
    Bytes own = ReadBytes();
    // Eight zero bytes before the ProgramInfo block, its address and the later ones moved.
    UInt32 program = be32(own, 12);
    Bytes padded(own.begin(), own.begin() + program);
    padded.insert(padded.end(), 8, 0);
    padded.insert(padded.end(), own.begin() + program, own.end());
    // Moves the four addresses at bytes 12, 16, 20 and 24. Leaving one behind would point the
    // reader 8 bytes before its block.
    for (size_t at = 12; at < 28; at += 4) set32(padded, at, be32(own, at) + 8);
    Put(padded);
    hdAvcIfo_Clpi read(&file, nullptr, &ver, 2, nullptr);
    ASSERT_EQ(Read(read), 0u);
    read.GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
    ASSERT_EQ(Write(read), 0u);
    EXPECT_EQ(ReadBytes(), own) << "written back to back";

    Bytes damaged = own;
    UInt32 area = be32(own, 24);
    // Overwrites the first four bytes of the own block, its signature, while the area's head and
    // entry stay valid. The failure is therefore met inside the block.
    std::memcpy(damaged.data() + area + 24, "PLEX", 4);
    Put(damaged);
    hdAvcIfo_Clpi dropped(&file, nullptr, &ver, 2, nullptr);
    ASSERT_EQ(Read(dropped), 0u) << "read without its extension data";
    // The address taken from the file is still held although the data is disabled; it becomes 0
    // only in the file written next.
    EXPECT_NE(dropped.GetStartAddress(4), 0u);
    EXPECT_FALSE(dropped.GetExtData()->IsEnabled());
    dropped.GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
    ASSERT_EQ(Write(dropped), 0u);
    Bytes without = ReadBytes();
    EXPECT_EQ(be32(without, 24), 0u);
    // The extension was the last block, so the file now ends where the area used to begin.
    EXPECT_EQ(without.size(), area + 0u);

    Bytes other = own;
    // Bytes 4 to 7 are the version after HDMV. Unlike a damaged extension, a version that is not
    // accepted fails the whole read.
    std::memcpy(other.data() + 4, "0300", 4);
    Put(other);
    hdAvcIfo_Clpi version(&file, nullptr, &ver, 2, nullptr);
    EXPECT_EQ(Read(version), 0xa0510001u);
    EXPECT_TRUE(Clean());
}
