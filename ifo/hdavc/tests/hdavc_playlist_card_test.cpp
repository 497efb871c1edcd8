// Playlist blocks on a FAT card made by mkfs.fat: the PlayList block, the mark table and
// the mark extension written through the file layer in the file's byte layout, read back
// and written again unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_mobj.h"
#include "ifo/hdavc/DB/hdavc_mpls_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_pl_mark.h"
#include "ifo/hdavc/DB/hdavc_playlist_block.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "cmake/test_main.h"

namespace hdavc_playlist_card_test {

using Bytes = std::vector<UInt8>;

// The result is 32 bits wide so that big32 can shift the upper half by 16 without losing it.
// Neither helper checks the range, so the size has to be asserted before they are used.
UInt32 be16(const Bytes& b, size_t at) { return static_cast<UInt32>(b[at]) << 8 | b[at + 1]; }
UInt32 big32(const Bytes& b, size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }

const hdAvcIfo_PlayItemSTN::Capacities kStreams{1, 4, 2, 2};

// The three blocks of one playlist, in the order the file keeps them.
struct Blocks {
    hdAvcIfo_PlayList list;
    hdAvcIfo_PlayListMark marks;
    hdAvcIfo_PlayListMarkExt ext;
    // The mark table and its extension share one capacity, since the tests add one extension entry
    // for each mark. A capacity of 1 makes the reading of two marks fail.
    Blocks(hdAvcIfo_File* f, const hdAvcIfo_Ver* v, UInt32 markCapacity = 10)
        : list(f, 8, kStreams, 2), marks(f, markCapacity), ext(f, v, markCapacity) {}
    // The blocks carry no position of their own here: each goes on where the one before ended, so
    // reading needs the same order as writing. The first failure stops the run, and the blocks
    // after it stay as they were.
    UInt32 Rw(UInt32 mode) {
        UInt32 rc = list.ReadWrite(mode);
        if (rc == 0) rc = marks.RwMarks(mode);
        if (rc == 0) rc = ext.RwEntries(mode);
        return rc;
    }
};

class HdavcPlaylistCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-playlist", 32, 64);
        // The file object is built together with the fixture, before there is a card, so it gets
        // its file system client only once the card is mounted.
        file.SetDfsIf(MountedClient());
    }
    UInt32 Write(Blocks& b, const char* name) {
        // The result is ignored, because on the first write there is no such file to remove.
        file.Remove(name);
        UInt32 rc = file.Open(name, 2, 0);
        if (rc == 0) rc = b.Rw(hdavc_db::kWrite);
        // The flush is part of the result, as a failure to bring buffered bytes to the card would
        // otherwise go unseen: the code of Close is not looked at.
        if (rc == 0) rc = file.FlushBuffer();
        file.Close();
        return rc;
    }
    UInt32 Read(Blocks& b, const char* name) {
        UInt32 rc = file.Open(name, 0, 0);
        if (rc == 0) rc = b.Rw(hdavc_db::kRead);
        file.Close();
        return rc;
    }
    Bytes ReadBytes(const char* name) {
        Bytes out(8192);
        // The size goes in as the room in the buffer and comes back as the bytes read, to which
        // the vector is then cut. A file longer than 8192 bytes would be compared by its beginning
        // only.
        UInt32 size = static_cast<UInt32>(out.size());
        if (file.Open(name, 0, 0) != 0) return {};
        file.Read(out.data(), &size);
        file.Close();
        out.resize(size);
        return out;
    }
    // An empty PlayList block, then the maker-private area, with the CRC from the first byte.
    UInt32 RwPrivate(UInt32 mode, hdAvcIfo_MplsMakerPriv& priv, const char* name) {
        if (mode == hdavc_db::kWrite) file.Remove(name);
        UInt32 rc = file.Open(name, mode == hdavc_db::kWrite ? 2 : 0, 0);
        hdAvcIfo_PlayList list(&file, 1, kStreams, 1);
        // The calculation has to start before the PlayList block passes through the file, because
        // the CRC stored in the maker block covers those first 10 bytes too.
        file.StartCalcCrcValue(mode);
        if (rc == 0) rc = list.ReadWrite(mode);
        // The code of the maker block is passed on unchanged, so a test can tell another version
        // (3) from a read that went through. An open that failed skips both blocks.
        UInt32 result = rc == 0 ? priv.Rw(mode) : rc;
        if (result == 0 && mode == hdavc_db::kWrite) result = file.FlushBuffer();
        file.Close();
        return result;
    }
    // Writes raw bytes past the block classes, for files these would not write themselves. It
    // returns nothing because ASSERT needs a void function; a failure ends this method, but the
    // calling test goes on.
    void Put(const Bytes& b, const char* name) {
        file.Remove(name);
        ASSERT_EQ(file.Open(name, 2, 0), 0u);
        ASSERT_EQ(file.Write(b.data(), static_cast<UInt32>(b.size())), 0u);
        file.Close();
    }
    hdAvcIfo_File file{2};
    // Takes the address of the file, so it is declared after it: members are built in the order of
    // their declaration.
    hdAvcIfo_Config config{&file, 2};  // the medium's folder names
    hdAvcIfo_Ver ver{2};
};

}  // namespace hdavc_playlist_card_test

using hdavc_playlist_card_test::be16;
using hdavc_playlist_card_test::Bytes;
using hdavc_playlist_card_test::big32;
using hdavc_playlist_card_test::Blocks;
using hdavc_playlist_card_test::HdavcPlaylistCard;

TEST_F(HdavcPlaylistCard, EmptyBlocksAreTenAndTwiceSixBytes) {
    Blocks b(&file, &ver);
    ASSERT_EQ(Write(b, "EMPTY.BIN"), 0u);
    // Each length counts the bytes behind its own 4-byte field. The PlayList block has 6, with
    // both counts 0, and the mark table and the extension have 2 each, which are their empty
    // counts: 10 + 6 + 6 = 22 bytes.
    const Bytes expected = {0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 0};
    EXPECT_EQ(ReadBytes("EMPTY.BIN"), expected);
}

TEST_F(HdavcPlaylistCard, TwoRecordingsWriteReadBackAndRewriteUnchanged) {
    Blocks b(&file, &ver);
    PlayItemRecord item{};
    for (UInt32 n = 0; n < 2; ++n) {
        // The template is set again on each pass, so the second item inherits nothing from the
        // first.
        hdAvcIfo_PlayList::InitPlayItemRecord(&item);
        std::memcpy(item.Clip_Information_file_name, n == 0 ? "00000" : "00001", 5);
        item.connection_condition = n == 0 ? 1 : 5;
        item.field = 0x3000;
        item.IN_time = 0;
        // With the 45 kHz clock the items last 90000 and 135000 ticks, 2 s and 3 s, which makes
        // the total of 225000 checked after reading back.
        item.OUT_time = 45000 * (n + 2);
        item.random_access_flag = 1;
        UInt32 index = 0;
        ASSERT_EQ(b.list.AddPlayItem(&index, &item), 0u);
        hdAvcIfo_PlayItemSTN* stn = b.list.GetSTN();
        ASSERT_EQ(stn->SetCount(index, hdAvcIfo_PlayItemSTN::kVideo, 1), 0u);
        // One video and two audio streams fix the size of the item: a stream table of 16 bytes and
        // 3 x 16 for the streams is 64, and with the 32 fixed bytes the PlayItem length is 96.
        ASSERT_EQ(stn->SetCount(index, hdAvcIfo_PlayItemSTN::kAudio, 2), 0u);
        StreamInfo s{};
        s.record.entryType = 1;
        s.record.pid = 0x1011;
        s.record.stream_coding_type = 0x1b;
        s.format = 6;
        s.rate = 4;
        ASSERT_EQ(stn->SetStream(index, hdAvcIfo_PlayItemSTN::kVideo, 0, &s), 0u);
        // Both audio streams reuse the video's record; the entry type stays, while PID, coding
        // type, language, format and rate are replaced.
        for (UInt32 k = 0; k < 2; ++k) {
            s.record.pid = static_cast<UInt16>(0x1100 + k);
            s.record.stream_coding_type = 0x81;
            std::memcpy(s.record.attr + 1, "eng", 3);
            s.format = 3;
            s.rate = 1;
            ASSERT_EQ(stn->SetStream(index, hdAvcIfo_PlayItemSTN::kAudio, k, &s), 0u);
        }
        PlayListMarkEntry mark{};
        hdAvcIfo_PlayListMark::InitEntry(&mark);
        mark.ref_to_PlayItem_id = static_cast<UInt16>(index);
        mark.entry_ES_PID = 0x1011;
        ASSERT_EQ(b.marks.AddMark(&mark, nullptr), 0u);
        ASSERT_EQ(b.ext.AddEntry(nullptr, nullptr), 0u);
        hdAvcIfo_DbTimeUtil::DateTimeRecord when{2009, 3, 7, 14, 5, 9};
        hdAvcIfo_DbTimeUtil::TimeZoneRecord zone{0, 0, 0, 9};
        ASSERT_EQ(b.ext.SetTimeInfo(index, &zone, &when), 0u);
        // The value given is not the value kept: 5 is stored as 3, and GetPulldown gives 3 after
        // reading back.
        ASSERT_EQ(b.ext.SetPulldown(index, 5), 0u);
        ASSERT_EQ(b.ext.SetWriteProtect(index, 1), 0u);
    }
    ASSERT_EQ(Write(b, "PLAY.BIN"), 0u);
    Bytes bytes = ReadBytes("PLAY.BIN");
    // An item takes its 2 length bytes and the 96 they count, so the list is 206 bytes. With 14
    // bytes for each mark and 66 for each extension entry the file comes to 206 + 34 + 138 = 378.
    const size_t listSize = 10 + 2 * 98;
    ASSERT_EQ(bytes.size(), listSize + 6 + 2 * 14 + 6 + 2 * 66);
    EXPECT_EQ(big32(bytes, 0), listSize - 4);
    EXPECT_EQ(be16(bytes, 6), 2u) << "two play items";
    EXPECT_EQ(be16(bytes, 10), 96u) << "PlayItem length";
    // The first item starts at byte 10; behind its length come the 5 digits of the clip name and
    // the 4 letters of the codec, with no terminator between or after them.
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 21), "00000M2TS");
    // Field and connection condition share these 16 bits: 0x3000 and 1 give 0x3001. The second
    // item holds 0x3005, which reading splits into 5 and 0x3000 again.
    EXPECT_EQ(be16(bytes, 21), 0x3001u) << "connection condition in the low bits";
    EXPECT_EQ(bytes[10 + 2 + 32], 0) << "STN length high byte";
    EXPECT_EQ(be16(bytes, 10 + 2 + 32), 62u) << "STN length";
    EXPECT_EQ(std::string(bytes.begin() + 10 + 98 + 2, bytes.begin() + 10 + 98 + 7), "00001");
    size_t marks = listSize;
    EXPECT_EQ(big32(bytes, marks), 2u + 28);
    EXPECT_EQ(be16(bytes, marks + 4), 2u);
    EXPECT_EQ(bytes[marks + 6 + 14 + 1], 1) << "an entry mark";
    EXPECT_EQ(be16(bytes, marks + 6 + 14 + 2), 1u) << "in play item 1";
    size_t ext = marks + 6 + 28;
    EXPECT_EQ(big32(bytes, ext), 2u + 132);
    // The protection is bit 0 and the pulldown lies above it: 3 << 1 | 1 is 7.
    EXPECT_EQ(bytes[ext + 6 + 7], 0x07) << "pulldown 3 and protected";
    EXPECT_EQ(bytes[ext + 6 + 10], 9 << 1) << "time zone +9";
    // The date is packed decimal, two digits a byte: 20 09 03 07 14 05 09 from here on, so the
    // last of them, 0x09, is the seconds.
    EXPECT_EQ(bytes[ext + 6 + 11], 0x20);
    EXPECT_EQ(bytes[ext + 6 + 17], 0x09);
    EXPECT_EQ(bytes[ext + 6 + 18], 0x91);
    EXPECT_EQ(be16(bytes, ext + 6 + 44), 0xFFFFu);

    // A fresh set of blocks, so whatever it holds afterwards came from the card.
    Blocks again(&file, &ver);
    ASSERT_EQ(Read(again, "PLAY.BIN"), 0u);
    EXPECT_EQ(again.list.GetPlayItemCount(), 2u);
    EXPECT_EQ(again.marks.GetEntryMarkCount(), 2u);
    EXPECT_EQ(again.list.GetTotalDuration(), 45000u * 5);
    PlayItemRecord r{};
    ASSERT_EQ(again.list.GetGI()->GetItem(1, &r), 0u);
    EXPECT_EQ(r.connection_condition, 5);
    EXPECT_EQ(r.field, 0x3000u);
    UInt8 pulldown = 0;
    ASSERT_EQ(again.ext.GetPulldown(1, &pulldown), 0u);
    EXPECT_EQ(pulldown, 3);
    EXPECT_EQ(again.ext.CheckMakers(true), 0u) << "written by this model";
    ASSERT_EQ(Write(again, "PLAY2.BIN"), 0u);
    // Equal bytes show that reading dropped nothing, not even the fields that have no check of
    // their own above.
    EXPECT_EQ(ReadBytes("PLAY2.BIN"), bytes);

    // More marks than the table holds are refused on reading and never written.
    Blocks small(&file, &ver, 1);
    // The play items fit and are read first; the mark table then finds 2 marks for 1 place and
    // fails, so the extension is not reached and no mark is kept in part.
    EXPECT_EQ(Read(small, "PLAY.BIN"), hdavc_db::kOverCapacity);
    EXPECT_EQ(small.marks.GetCount(), 0u);
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(HdavcPlaylistCard, MakerBlockCarriesProductHighlightAndCrc) {
    hdAvcIfo_MplsMakerPriv priv(&file, &ver);
    EXPECT_EQ(priv.GetHighlight(), 1u);
    ASSERT_EQ(priv.SetHighlight(2), 0u);
    EXPECT_EQ(priv.GetHighlight(), 2u);
    // Set to ones beforehand, so the 0 below can only come from the call.
    UInt8 flags[2] = {0xff, 0xff};
    ASSERT_EQ(priv.GetFlags(flags), 0u);
    EXPECT_EQ(flags[0], 0) << "the highlight bit never shows";
    // The name field has 16 bytes, so these 27 characters are cut after "A PRODUCT NAME T", and no
    // terminator is stored.
    ASSERT_EQ(priv.SetProductName("A PRODUCT NAME THAT IS LONG"), 0u);
    ASSERT_EQ(RwPrivate(hdavc_db::kWrite, priv, "PRIV.BIN"), 0u);
    Bytes bytes = ReadBytes("PRIV.BIN");
    ASSERT_EQ(bytes.size(), 10u + priv.GetSize());
    // The maker block is the last 28 bytes: length 4, version 4, name 16, flags 2 and CRC 2. Its
    // length field leaves itself out, hence 24.
    const size_t block = bytes.size() - 28;
    EXPECT_EQ(big32(bytes, block), 24u);
    EXPECT_EQ(std::string(bytes.begin() + block + 4, bytes.begin() + block + 8),
              std::string(ver.GetMakersPrivateVersion(hdAvcIfo_Ver::kPlayList), 4));
    EXPECT_EQ(std::string(bytes.begin() + block + 8, bytes.begin() + block + 24), "A PRODUCT NAME T");
    // Highlight 2 is kept as the top bit of the first flag byte, the same bit that GetFlags hides.
    EXPECT_EQ(bytes[block + 24], 0x80);
    const UInt16 crc = hdAvcIfo_File::Crc16(0, bytes.data(), static_cast<UInt32>(block + 26));
    EXPECT_EQ(be16(bytes, block + 26), crc) << "CRC-16 of the file up to the field";

    hdAvcIfo_MplsMakerPriv back(&file, &ver);
    ASSERT_EQ(RwPrivate(hdavc_db::kRead, back, "PRIV.BIN"), 0u);
    EXPECT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetHighlight(), 2u);
    EXPECT_EQ(std::string(back.GetProductName(), 16), "A PRODUCT NAME T");

    Bytes changed = bytes;
    // This turns the P of the name into a Q, while the stored CRC stays that of the old bytes.
    changed[block + 10] ^= 0x01;
    Put(changed, "BAD.BIN");
    hdAvcIfo_MplsMakerPriv damaged(&file, &ver);
    // A wrong CRC is not an error of the read. The block falls back to its defaults, an empty name
    // and highlight 1, so a caller has to ask IsValid to notice.
    ASSERT_EQ(RwPrivate(hdavc_db::kRead, damaged, "BAD.BIN"), 0u) << "read, but not trusted";
    EXPECT_FALSE(damaged.IsValid());
    EXPECT_EQ(damaged.GetProductName()[0], 0);
    EXPECT_EQ(damaged.GetHighlight(), 1u);

    Bytes foreign = bytes;
    // The last character of the version changes and the CRC no longer fits either, yet the result
    // is 3 and not the 0 of the damaged block: the version is judged apart from the CRC.
    foreign[block + 7] = static_cast<UInt8>(foreign[block + 7] + 1);
    Put(foreign, "VER.BIN");
    hdAvcIfo_MplsMakerPriv other(&file, &ver);
    EXPECT_EQ(RwPrivate(hdavc_db::kRead, other, "VER.BIN"), 3u) << "another version";
}

// Three titles' movie objects as the flush builds them, written with the time stamp, read
// back, and read by bdcheck.py from a copy taken off the card with mtools.
TEST_F(HdavcPlaylistCard, MovieObjectsWrittenReadBackAndReadIndependently) {
    hdAvcIfo_MovieObject empty(&file, &ver, 2);
    ASSERT_EQ(file.MkdirWithChk(file.GetClipInfPath()), 0u) << "and the folders above it";
    // The bare names opened from here on, also those in ReadBytes, are relative to this folder,
    // and mcopy later fetches the file from it.
    ASSERT_EQ(file.ChdirWithChk(file.GetBdmvPath()), 0u);
    ASSERT_EQ(file.Open("EMPTY.BDM", 2, 0), 0u);
    ASSERT_EQ(empty.Write(), 0u);
    file.Close();
    // A header of 40 bytes, the 4-byte length at byte 40 and the 6 bytes that it counts when there
    // are no objects.
    EXPECT_EQ(ReadBytes("EMPTY.BDM").size(), 50u);
    const hdAvcIfo_DbTimeUtil::TimeZoneRecord emptyZone{0, 0, 0, 9};
    const hdAvcIfo_DbTimeUtil::DateTimeRecord emptyWhen{2009, 3, 7, 14, 5, 9};
    ASSERT_EQ(file.Open("STAMPED.BDM", 2, 0), 0u);
    ASSERT_EQ(empty.WriteWithTimeStamp(&emptyZone, &emptyWhen), 0u);
    file.Close();
    EXPECT_EQ(ReadBytes("STAMPED.BDM").size(), 58u) << "with the time stamp";

    hdAvcIfo_MovieObject mobj(&file, &ver, 2);
    UInt32 index = 0;
    using Nav = hdAvcIfo_NavCmd;
    const NavOperand title1{0, 1}, title2{0, 2};
    ASSERT_EQ(mobj.AddObject(&index), 0u);
    // The object number is passed by value before the call writes to the same variable through the
    // pointer. Afterwards it no longer names the object, so the next calls give the number as a
    // literal.
    ASSERT_EQ(mobj.AddCommand(index, &index, Nav::Make(Nav::kJumpTitle, title1)), 0u);
    ASSERT_EQ(mobj.AddCommand(0, &index, Nav::Make(Nav::kBreak)), 0u);
    ASSERT_EQ(mobj.AddObject(&index), 0u);
    ASSERT_EQ(mobj.AddCommand(1, &index, Nav::Make(Nav::kPlayPL, NavOperand{0, 0})), 0u);
    ASSERT_EQ(mobj.AddCommand(1, &index, Nav::Make(Nav::kJumpTitle, title2)), 0u);
    ASSERT_EQ(mobj.AddCommand(1, &index, Nav::Make(Nav::kBreak)), 0u);
    hdAvcIfo_DbTimeUtil::TimeZoneRecord zone{0, 0, 0, 9};
    hdAvcIfo_DbTimeUtil::DateTimeRecord when{2009, 3, 7, 14, 5, 9};
    ASSERT_EQ(file.Open("MOVIEOBJ.BDM", 2, 0), 0u);
    ASSERT_EQ(mobj.WriteWithTimeStamp(&zone, &when), 0u);
    file.Close();
    Bytes bytes = ReadBytes("MOVIEOBJ.BDM");
    // GetFileLength leaves out the time stamp: 44 + 74 = 118 bytes, and 126 on the card.
    ASSERT_EQ(bytes.size(), mobj.GetFileLength() + 8);
    // Behind the 6 bytes each object has 4 of its own and 12 for each command: 4 + 2 x 12 and 4 +
    // 3 x 12, together 74.
    EXPECT_EQ(big32(bytes, 40), 6u + 4 + 24 + 4 + 36);
    const Bytes stamp = {9 << 1, 0x20, 0x09, 0x03, 0x07, 0x14, 0x05, 0x09};
    EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()), stamp);

    hdAvcIfo_MovieObject back(&file, &ver, 2);
    ASSERT_EQ(file.Open("MOVIEOBJ.BDM", 0, 0), 0u);
    // Read takes the file with the 8 stamp bytes still behind the objects; they are no error and
    // add no object.
    ASSERT_EQ(back.Read(), 0u);
    file.Close();
    EXPECT_EQ(back.GetNumOfObjects(), 2u);
    NavCommand c{};
    ASSERT_EQ(back.GetDecodedCommand(1, 0, &c), 0u);
    EXPECT_EQ(c.kind, Nav::kPlayPL);

    if (std::system("command -v mcopy >/dev/null && command -v python3 >/dev/null") != 0)
        GTEST_SKIP() << "mtools or python3 missing (scripts/setup.sh)";
    char scratch[] = "/tmp/hdavc-mobj-XXXXXX";
    ASSERT_NE(::mkdtemp(scratch), nullptr);
    std::string dir = scratch, rc = dir + "/rc", copy = dir + "/MovieObject.bdmv", json = dir + "/out";
    // The temporary stream is closed at the end of the statement, so the settings are on disk
    // before mcopy starts. They map drive x to the card image and switch off the consistency
    // checks of mtools.
    std::ofstream(rc) << "drive x: file=\"" << m_image << "\"\nmtools_skip_check=1\n";
    // The inline script prints the number of bytes behind the objects, then each command as name
    // and destination, with commas between commands and a semicolon between objects.
    std::string cmd = "MTOOLSRC='" + rc + "' mcopy -o x:/AVCHD/BDMV/MOVIEOBJ.BDM '" + copy + "' && python3 '" +
                      camera_test_built(HDAVC_BDCHECK) + "' mobj '" + copy +
                      "' | python3 -c \"import json,sys; d=json.load(sys.stdin); "
                      "print(d['trailing'], ';'.join(','.join(c['op'] + ':' + str(c['dst']) for c in o['commands']) "
                      "for o in d['objects']))\" > '" + json + "'";
    int status = std::system(cmd.c_str());
    std::string out;
    {
        std::ifstream in(json);
        std::getline(in, out);
    }
    // The output is already in memory, so the folder can go before the assertions, which may leave
    // the test early.
    std::system(("rm -rf '" + dir + "'").c_str());
    ASSERT_EQ(status, 0) << cmd;
    // The 8 is the time stamp. A Break was made without an operand and shows destination 0.
    EXPECT_EQ(out, "8 JumpTitle:1,Break:0;PlayPL:0,JumpTitle:2,Break:0");
}
