// Whole playlist and index files on a FAT card made by mkfs.fat: a new playlist's layout, a recorded
// one with its extension data written, read back, rewritten unchanged and read by
// bdcheck.py from a copy taken off the card with mtools; damaged and short extension data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "cmake/test_main.h"

namespace hdavc_mpls_card_test {

using Bytes = std::vector<UInt8>;

// Fixture for the tests below. Each test gets a card of its own, and everything goes through the
// one member file: a playlist or index object is built with its address and reads or writes
// whatever that file has open. So a name is opened, used and closed before the next one is opened.
class HdavcMplsCard : public dfstest::CardTest {
protected:
    using Bytes = hdavc_mpls_card_test::Bytes;
    // Big-endian; the shift binds tighter than the or, so bytes 01 44 give 0x0144 = 324. The
    // vector's index operator does not check its range, so a caller must know that the file
    // reaches at + 1.
    static UInt32 be16(const Bytes& b, size_t at) { return static_cast<UInt32>(b[at]) << 8 | b[at + 1]; }
    // Two 16-bit halves, the high one first; the same precondition reaches to at + 3.
    static UInt32 big32(const Bytes& b, size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
    // A fatal failure here keeps googletest from running the test body, so no test works on a
    // half-prepared card.
    void SetUp() override {
        StartCard("hdavc-mpls", 32, 64);
        // Needs the card started by the line above, and comes before the first folder call made
        // through file.
        file.SetDfsIf(MountedClient());
        ASSERT_EQ(file.MkdirWithChk(file.GetClipInfPath()), 0u);
        ASSERT_EQ(file.MkdirWithChk(file.GetPlayListPath()), 0u);
        // PLAYLIST stays the current folder, which is why the tests can use bare names such as
        // "00000.MPL". The index tests change to the BDMV folder first.
        ASSERT_EQ(file.ChdirWithChk(file.GetPlayListPath()), 0u);
    }
    // Returns the first failing code of opening or writing. The playlist gets no name here: it
    // writes into what file has open. A new playlist and a recorded one both take this path.
    UInt32 Write(hdAvcIfo_Mpls& pl, const char* name) {
        // Takes away an older file of that name, so that none of its bytes can stand behind a
        // shorter new one. The result is not looked at, since at the first write there is nothing
        // to remove.
        file.Remove(name);
        UInt32 rc = file.Open(name, 2, 0);
        if (rc == 0) rc = pl.Write();
        file.Close();
        return rc;
    }
    // The counterpart of Write, with open mode 0 in place of 2. The code comes back to the test,
    // because several tests expect a particular refusal.
    UInt32 Read(hdAvcIfo_Mpls& pl, const char* name) {
        UInt32 rc = file.Open(name, 0, 0);
        if (rc == 0) rc = pl.Read();
        file.Close();
        return rc;
    }
    // The file as raw bytes, so that a layout can be checked without the library's own parser. A
    // name that cannot be opened gives an empty vector, which the size checks of the callers then
    // report.
    Bytes ReadBytes(const char* name) {
        Bytes out(65536);
        // Goes in as the room in the buffer and comes out as the count read, to which the vector
        // is then cut. One call reads at most 65536 bytes.
        UInt32 size = static_cast<UInt32>(out.size());
        if (file.Open(name, 0, 0) != 0) return {};
        file.Read(out.data(), &size);
        file.Close();
        out.resize(size);
        return out;
    }
    // Puts hand-altered bytes on the card as a file. It returns void because the ASSERT macros
    // leave a function with a plain return.
    void Put(const Bytes& b, const char* name) {
        file.Remove(name);
        ASSERT_EQ(file.Open(name, 2, 0), 0u);
        ASSERT_EQ(file.Write(b.data(), static_cast<UInt32>(b.size())), 0u);
        file.Close();
    }
    // Two recordings: each a play item with a video and two audio streams and an entry mark.
    static void Record(hdAvcIfo_Mpls& pl) {
        // Item 0 runs from 0 to 90000 and item 1 from 0 to 135000. At 45000 ticks a second that is
        // 2 s and 3 s, a total of 225000.
        for (UInt32 n = 0; n < 2; ++n) {
            PlayItemDesc item{};
            std::memcpy(item.clipName, n == 0 ? "00000" : "00001", 5);
            item.connectionCondition = 1;
            item.outTime = 45000 * (n + 2);
            item.randomAccess = 1;
            UInt32 index = 0;
            // index receives the new item's place, which the streams and the mark below refer to.
            ASSERT_EQ(pl.AddPlayItemGI(&index, &item), 0u);
            StreamInfo s{};
            s.record.entryType = 1;
            s.record.pid = 0x1011;
            s.record.stream_coding_type = 0x1b;
            s.format = 6;
            s.rate = 4;
            ASSERT_EQ(pl.AddSTNEntry(index, &s), 0u);
            // The same StreamInfo is used again, so entryType stays 1 from the video stream. The
            // PIDs become 0x1100 and 0x1101, by which a test can tell the two audio streams apart.
            for (UInt32 k = 0; k < 2; ++k) {
                s.record.pid = static_cast<UInt16>(0x1100 + k);
                s.record.stream_coding_type = 0x81;
                std::memcpy(s.record.attr + 1, "eng", 3);
                s.format = 3;
                s.rate = 1;
                ASSERT_EQ(pl.AddSTNEntry(index, &s), 0u);
            }
            // The marks are dated 14:05:09 and 14:05:10, one second apart although item 0 lasts
            // two. A time derived from item 0's mark therefore differs from one derived from item
            // 1's own mark, and the record time checks rely on that.
            PlayListMarkDesc mark{0, index, 1, {0, 0, 0, 9}, {2009, 3, 7, 14, 5, static_cast<UInt32>(9 + n)}};
            // index was already copied into the mark, so it can now take the mark's own place.
            ASSERT_EQ(pl.AddPlayListMark(&index, &mark), 0u);
        }
        pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    }
    // bdcheck's reading of a file on the card, one summary line.
    std::string Check(const char* path, const char* summary, const char* reader = "mpls") {
        // Looked for before the scratch folder is made, so this return leaves nothing behind.
        if (std::system("command -v mcopy >/dev/null && command -v python3 >/dev/null") != 0) return "skip";
        // mkdtemp writes the real name over the X characters, so this must be a writable array and
        // not a pointer to a literal.
        char scratch[] = "/tmp/hdavc-mpls-XXXXXX";
        if (::mkdtemp(scratch) == nullptr) return "no scratch";
        std::string dir = scratch, rc = dir + "/rc", copy = dir + "/copy", out = dir + "/out";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // mcopy reads the settings. They bind drive x: to the card's image file.
        std::ofstream(rc) << "drive x: file=\"" << m_image << "\"\nmtools_skip_check=1\n";
        // mcopy takes the file off the image, the reader prints it as JSON, and a second python3
        // prints the summary, a Python expression over d. The expression stands inside a
        // double-quoted shell word, so its own strings need single quotes. Several values
        // separated by commas are printed with a space between them, as in "[58, 68, 74] 324 330".
        std::string cmd = "MTOOLSRC='" + rc + "' mcopy -o 'x:" + path + "' '" + copy + "' && python3 '" +
                          camera_test_built(HDAVC_BDCHECK) + "' " + reader + " '" + copy +
                          "' | python3 -c \"import json,sys; d=json.load(sys.stdin); print(" + summary + ")\" > '" +
                          out + "' 2>&1";
        // The status of a pipeline is that of its last command. If the reader prints no JSON, the
        // second python3 fails to load it, and so the failure still shows here.
        int status = std::system(cmd.c_str());
        std::string line;
        {
            // Only the first line is taken, so a summary must print as one line. The block closes
            // the stream before the folder is removed.
            std::ifstream in(out);
            std::getline(in, line);
        }
        std::system(("rm -rf '" + dir + "'").c_str());
        // On failure the whole command comes back in place of the summary, so the failed
        // comparison prints it.
        return status == 0 ? line : "failed: " + cmd;
    }
    // Members are built in the order of declaration and destroyed in reverse: file must stand
    // before config, which takes its address.
    hdAvcIfo_File file{2};
    hdAvcIfo_Config config{&file, 2};  // the medium's folder names
    hdAvcIfo_Ver ver{2};
    PlayListLimits limits = PlayListLimits::Default(2);
};

}  // namespace hdavc_mpls_card_test


using hdavc_mpls_card_test::HdavcMplsCard;

// An empty playlist, never given an item, pins down the fixed sizes. Each block's length field
// leaves out its own four bytes, so a block takes its length plus 4, and the addresses in the
// header must agree with that.
TEST_F(HdavcMplsCard, ANewPlaylistHasItsBlocksAtTheirAddressesAndAFullExtension) {
    hdAvcIfo_Mpls pl(&file, "00000", &ver, 2, limits);
    ASSERT_TRUE(pl.IsBuilt());
    ASSERT_EQ(Write(pl, "00000.MPL"), 0u);
    Bytes b = ReadBytes("00000.MPL");
    ASSERT_EQ(b.size(), pl.GetFileLength());
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "MPLS");
    EXPECT_EQ(big32(b, 8), 58u);
    EXPECT_EQ(big32(b, 12), 68u) << "58 + a 10-byte PlayList block";
    EXPECT_EQ(big32(b, 16), 74u) << "and a 6-byte PlayListMark block";
    // The block at 40 ends at 40 + 4 + 14 = 58, exactly where the PlayList block starts.
    EXPECT_EQ(big32(b, 40), 14u);
    EXPECT_EQ(b[45], 1) << "sequential playback";
    // 4 + 6 bytes make the 10 that put the next block at 68.
    EXPECT_EQ(big32(b, 58), 6u);
    // The addresses inside the PLEX block count from its own first byte, not from the start of the
    // file, so the checks below add plex to them.
    const size_t plex = 74 + hdAvcIfo_Mpls::kExtHeaderSize;
    ASSERT_GT(b.size(), plex + 40);
    EXPECT_EQ(std::string(b.begin() + plex, b.begin() + plex + 4), "PLEX");
    // The metadata starts at 40 and takes 4 + 280 = 284 bytes, which gives 324. An empty mark
    // extension takes 6 more, which gives 330.
    EXPECT_EQ(big32(b, plex + 8), 324u) << "mark extension behind 40 + 284 bytes";
    EXPECT_EQ(big32(b, plex + 12), 330u) << "maker data behind an empty mark extension";
    EXPECT_EQ(big32(b, plex + 40), 280u) << "metadata length";
    EXPECT_EQ(be16(b, plex + 40 + 12), 0xFFFFu) << "no thumbnail";
    // The hours stand one bit up in this byte, so the value 15 is stored as 0x1E.
    EXPECT_EQ(b[plex + 40 + 14], 15 << 1) << "time zone unknown";
    EXPECT_EQ(b[plex + 40 + 23], 0x91);
    EXPECT_EQ(b.size(), plex + 330 + 52);
    // The last 28 bytes start with their own length, 28 - 4 = 24. They end the 52 bytes of maker
    // data, and with them the file.
    EXPECT_EQ(big32(b, b.size() - 28), 24u) << "the maker block: 28 bytes";

    // No name is given to a playlist that is about to be read.
    hdAvcIfo_Mpls back(&file, nullptr, &ver, 2, limits);
    ASSERT_EQ(Read(back, "00000.MPL"), 0u);
    // 7 is three bits set, for metadata, mark extension and maker data; a playlist without
    // extension data gives 0.
    EXPECT_EQ(back.GetExtData()->GetFlags(), 7u);
    EXPECT_EQ(back.GetPlayItemCount(), 0u);
    EXPECT_EQ(back.CheckMetaMaker(), 0u);
    EXPECT_EQ(Check("/AVCHD/BDMV/PLAYLIST/00000.MPL",
                    "d['start_addresses'], d['plex']['mark_ext_start'], d['plex']['makers_private_start']"),
              "[58, 68, 74] 324 330");
}

// Three views of one file: the library reads it back, the library writes what it read under a
// second name, and the Python reader looks at the first file on its own. A mistake made alike in
// reading and writing would pass the first two and show only in the third.
TEST_F(HdavcMplsCard, ARecordedPlaylistReadsBackRewritesUnchangedAndReadsIndependently) {
    hdAvcIfo_Mpls pl(&file, "00000", &ver, 2, limits);
    Record(pl);
    ASSERT_EQ(pl.SetProductName("CAMERA PRODUCT"), 0u);
    ASSERT_EQ(Write(pl, "00000.MPL"), 0u);
    Bytes b = ReadBytes("00000.MPL");
    ASSERT_EQ(b.size(), pl.GetFileLength());
    // The first item starts at 68, behind the 10 bytes that open the PlayList block. Its length of
    // 96 leaves out the 2-byte length field, so an item takes 98 bytes, and the marks start at 58
    // + 10 + 196 = 264.
    EXPECT_EQ(be16(b, 58 + 10), 96u) << "PlayItem length with one video and two audio streams";
    EXPECT_EQ(big32(b, 12), 58u + 10 + 2 * 98);

    hdAvcIfo_Mpls back(&file, nullptr, &ver, 2, limits);
    ASSERT_EQ(Read(back, "00000.MPL"), 0u);
    ASSERT_EQ(back.GetPlayItemCount(), 2u);
    EXPECT_EQ(back.GetMarkCount(), 2u);
    EXPECT_EQ(back.GetTotalDuration(), 45000u * 5);
    // Five characters without a closing zero, so the string below is built with its length.
    char name[5];
    ASSERT_EQ(back.GetClipName(1, name), 0u);
    EXPECT_EQ(std::string(name, 5), "00001");
    PlayListMarkDesc mark{};
    ASSERT_EQ(back.GetPlayListMark(1, &mark), 0u);
    EXPECT_EQ(mark.playItem, 1u);
    EXPECT_EQ(mark.dateTime.second, 10u);
    // Room for the 14 characters of the name and the closing zero.
    char product[16];
    ASSERT_EQ(back.GetProductName(product), 0u);
    EXPECT_EQ(std::string(product), "CAMERA PRODUCT");
    EXPECT_TRUE(back.GetExtData()->GetMakerPriv()->IsValid());
    ASSERT_EQ(Write(back, "00001.MPL"), 0u);
    // Byte for byte, so a field that reading dropped or writing filled in differently shows here,
    // even one that has no check of its own.
    EXPECT_EQ(ReadBytes("00001.MPL"), b);

    EXPECT_EQ(Check("/AVCHD/BDMV/PLAYLIST/00000.MPL",
                    "' '.join(i['clip'] + ':' + str(len(i['stn']['streams'])) for i in d['play_list']['play_items']),"
                    " [(m['play_item'], m['type']) for m in d['marks']], d['plex']['record_time'], "
                    "len(d['plex']['mark_ext'])"),
              "00000:3 00001:3 [(0, 1), (1, 1)] 0000-00-00 00:00:00 2");
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// Each case alters a copy of one good file and reads it into a new object, so nothing from the
// case before can stand in for data that was not read. Damage to the extension data alone leaves
// the playlist readable; damage to the header or the playlist's own blocks is an error.
TEST_F(HdavcMplsCard, DamagedShortAndMissingExtensionData) {
    hdAvcIfo_Mpls pl(&file, "00000", &ver, 2, limits);
    Record(pl);
    ASSERT_EQ(pl.SetProductName("CAMERA PRODUCT"), 0u);
    ASSERT_EQ(Write(pl, "00000.MPL"), 0u);
    const Bytes b = ReadBytes("00000.MPL");

    // A byte changed before the maker block's CRC: read, but with an empty product name.
    Bytes changed = b;
    // Byte 100 lies inside the first play item, which takes 68 to 165. The maker block itself is
    // untouched, yet its product name is given up, because the CRC covers bytes in front of it.
    changed[100] ^= 0x01;
    Put(changed, "CRC.MPL");
    hdAvcIfo_Mpls crc(&file, nullptr, &ver, 2, limits);
    ASSERT_EQ(Read(crc, "CRC.MPL"), 0u);
    char product[16];
    ASSERT_EQ(crc.GetProductName(product), 0u);
    EXPECT_EQ(product[0], 0);
    // Preset to 1, so that the zeros checked below must have been written by the call.
    UInt8 flags[2] = {1, 1};
    ASSERT_EQ(crc.GetExtData()->GetMakerPriv()->GetFlags(flags), 0u);
    EXPECT_EQ(flags[0] | flags[1], 0);

    // No extension data: presence 0, and one default mark extension record per mark.
    Bytes none = b;
    // Bytes 16 to 19 hold the address of the extension data, and 0 there means that there is none.
    // The cut below takes the old address from b, since this copy no longer has it.
    none[16] = none[17] = none[18] = none[19] = 0;
    none.resize(big32(b, 16));
    Put(none, "NOEXT.MPL");
    hdAvcIfo_Mpls plain(&file, nullptr, &ver, 2, limits);
    ASSERT_EQ(Read(plain, "NOEXT.MPL"), 0u);
    EXPECT_EQ(plain.GetExtData()->GetFlags(), 0u);
    UInt16 records = 0;
    plain.GetExtData()->GetMarkExt()->GetCount(&records);
    EXPECT_EQ(records, 2u);
    // The default mark records exist in memory only: they add nothing to the length the file would
    // have.
    EXPECT_EQ(plain.GetFileLength(), none.size());

    // A PLEX whose block is cut short is dropped; the playlist itself still reads.
    Bytes cut = b;
    // Keeps 24 bytes of header and 60 of the PLEX block. Its metadata runs from 40 to 324, so the
    // data ends 20 bytes into it.
    cut.resize(big32(b, 16) + 24 + 60);
    Put(cut, "CUT.MPL");
    hdAvcIfo_Mpls shortExt(&file, nullptr, &ver, 2, limits);
    ASSERT_EQ(Read(shortExt, "CUT.MPL"), 0u);
    EXPECT_EQ(shortExt.GetExtData()->GetFlags(), 0u);
    EXPECT_EQ(shortExt.GetPlayItemCount(), 2u);

    // Foreign or damaged headers.
    Bytes type = b;
    type[0] = 'X';
    Put(type, "TYPE.MPL");
    hdAvcIfo_Mpls wrongType(&file, nullptr, &ver, 2, limits);
    EXPECT_EQ(Read(wrongType, "TYPE.MPL"), hdavc_db::kWrongType);
    Bytes version = b;
    // Byte 7 is the last character of the version that follows the four type letters.
    version[7] = '9';
    Put(version, "VER.MPL");
    hdAvcIfo_Mpls wrongVersion(&file, nullptr, &ver, 2, limits);
    EXPECT_EQ(Read(wrongVersion, "VER.MPL"), hdavc_db::kBadVersion);
    Bytes early = b;
    // The lowest byte of the address at 8, which turns 58 into 50 and points into the block in
    // front.
    early[11] = 50;
    Put(early, "EARLY.MPL");
    hdAvcIfo_Mpls before(&file, nullptr, &ver, 2, limits);
    EXPECT_EQ(Read(before, "EARLY.MPL"), hdavc_db::kBadArgument) << "PlayList_start_address below 58";
    // 80 bytes end 12 bytes into the first play item. Any error will do here, since the case does
    // not fix which check meets the end first.
    Bytes trunc(b.begin(), b.begin() + 80);
    Put(trunc, "TRUNC.MPL");
    hdAvcIfo_Mpls truncated(&file, nullptr, &ver, 2, limits);
    EXPECT_NE(Read(truncated, "TRUNC.MPL"), 0u);
}

// Marks refer to their item by number, so every insertion, division or removal of an item has to
// renumber them. The test follows the same few marks through a division and a removal.
TEST_F(HdavcMplsCard, EditsKeepItemsStreamsAndMarksInStep) {
    hdAvcIfo_Mpls pl(&file, "00000", &ver, 2, limits);
    Record(pl);
    // Marks at the item's ends are accepted, one tick outside is not.
    PlayListMarkDesc mark{90000, 0, 1, {}, {}};
    UInt32 index = 0;
    // 90000 is the OUT_time of item 0. The accepted mark becomes number 2 and is deleted again
    // below, so the division starts from the two recorded marks.
    EXPECT_EQ(pl.AddPlayListMark(&index, &mark), 0u);
    mark.timeStamp = 90001;
    EXPECT_EQ(pl.AddPlayListMark(&index, &mark), 0xa051001bu);
    EXPECT_EQ(pl.DelPlayListMark(2), 0u);
    // A division at IN_time or OUT_time is refused; inside, the marks of the second half follow.
    EXPECT_EQ(pl.DivPlayItem(0, 0), hdavc_db::kBadArgument);
    EXPECT_EQ(pl.DivPlayItem(0, 90000), hdavc_db::kBadArgument);
    mark = {60000, 0, 1, {}, {}};
    ASSERT_EQ(pl.AddPlayListMark(&index, &mark), 0u);
    // Item 0 becomes [0, 45000] and [45000, 90000], and the second recording moves from item 1 to
    // item 2. The marks keep their places in the list and only their item numbers change: 0, 2, 1.
    ASSERT_EQ(pl.DivPlayItem(0, 45000), 0u);
    ASSERT_EQ(pl.GetPlayItemCount(), 3u);
    PlayListMarkEntry m{};
    ASSERT_EQ(pl.GetMark(2, &m), 0u);
    EXPECT_EQ(m.ref_to_PlayItem_id, 1u) << "the mark at 60000 now in the second half";
    ASSERT_EQ(pl.GetMark(1, &m), 0u);
    EXPECT_EQ(m.ref_to_PlayItem_id, 2u) << "the second recording's mark follows its item";
    // A second video stream and an unknown coding type are refused.
    StreamInfo s{};
    s.record.entryType = 1;
    s.record.stream_coding_type = 0x1b;
    EXPECT_EQ(pl.AddSTNEntry(0, &s), 0xa0510019u);
    s.record.stream_coding_type = 0x82;
    EXPECT_EQ(pl.AddSTNEntry(0, &s), hdavc_db::kBadArgument);
    // Deleting the first item drops its marks and gives the next one connection condition 1.
    ASSERT_EQ(pl.DelPlayItem(0), 0u);
    EXPECT_EQ(pl.GetPlayItemCount(), 2u);
    ASSERT_EQ(pl.GetMarkCount(), 2u);
    ASSERT_EQ(pl.GetMark(0, &m), 0u);
    EXPECT_EQ(m.ref_to_PlayItem_id, 1u) << "the second recording's mark";
    ASSERT_EQ(pl.GetMark(1, &m), 0u);
    EXPECT_EQ(m.ref_to_PlayItem_id, 0u) << "the mark of the divided item's second half";
    UInt16 records = 0;
    pl.GetExtData()->GetMarkExt()->GetCount(&records);
    // There is one extension record for each mark, and this must still hold after all the edits
    // above.
    EXPECT_EQ(records, pl.GetMarkCount());

    // Connectable after a seamless item only from 135,000 ticks on.
    hdAvcIfo_Mpls seam(&file, "00002", &ver, 2, limits);
    AudioAttributes audio{0x81, 0, 3, 1, {'e', 'n', 'g'}};
    // Starts at a value that is neither answer, so the 0 below must come from the call.
    UInt8 flag = 9;
    EXPECT_EQ(seam.IsConnectable(0, &audio, 0, &flag), 0u);
    EXPECT_EQ(flag, 0);
    // Each pass appends an item and asks about the place right behind it, so the item just added
    // is the one that counts. 135000 ticks are 3 s; one tick less is refused. The audio stream
    // added has the same coding type, format, rate and language as the one asked for.
    for (UInt32 duration : {134999u, 135000u}) {
        PlayItemDesc item{};
        std::memcpy(item.clipName, "00002", 5);
        item.connectionCondition = 5;
        item.outTime = duration;
        ASSERT_EQ(seam.AddPlayItemGI(&index, &item), 0u);
        s.record.stream_coding_type = 0x81;
        std::memcpy(s.record.attr + 1, "eng", 3);
        s.format = 3;
        s.rate = 1;
        ASSERT_EQ(seam.AddSTNEntry(index, &s), 0u);
        ASSERT_EQ(seam.IsConnectable(index + 1, &audio, 0, &flag), 0u);
        EXPECT_EQ(flag, duration == 135000u ? 1 : 0) << duration;
        ASSERT_EQ(seam.IsConnectable(index + 1, &audio, 1, &flag), 0u);
        EXPECT_EQ(flag, 0) << "a PG stream asked for, none there";
    }
}

// The index: header, AppInfoBDMV, Indexes and the IDEX block with its three parts.
TEST_F(HdavcMplsCard, ANewIndexAndOneWithTitlesAndSummariesReadBackAndReadIndependently) {
    // SetUp left PLAYLIST as the current folder, but the index lives one level up.
    ASSERT_EQ(file.ChdirWithChk(file.GetBdmvPath()), 0u);
    hdAvcIfo_Index index(&file, &ver, 2);
    index.GetExtData()->GetUIAppInfo()->SetTvSystemFlags(1, 1);
    // The steps of the fixture's Write, spelled out because that helper takes a playlist object.
    file.Remove("INDEX.BDM");
    ASSERT_EQ(file.Open("INDEX.BDM", 2, 0), 0u);
    ASSERT_EQ(index.Write(), 0u);
    file.Close();
    Bytes b = ReadBytes("INDEX.BDM");
    ASSERT_EQ(b.size(), index.GetFileLength());
    // 40 + 4 + 34 = 78 is where Indexes starts, and 78 + 4 + 26 = 108 is where the extension data
    // starts: the blocks follow each other without a gap.
    EXPECT_EQ(big32(b, 40), 34u) << "AppInfoBDMV";
    EXPECT_EQ(b[44], 0x80);
    EXPECT_EQ(big32(b, 78), 26u) << "Indexes";
    EXPECT_EQ(big32(b, 12), 108u) << "ExtensionData";
    const size_t idex = 108 + 24;
    EXPECT_EQ(std::string(b.begin() + idex, b.begin() + idex + 4), "IDEX");
    // The first part starts at 40 and takes 4 + 310 = 314 bytes, which gives 354; the next one
    // takes 18 and ends at 372.
    EXPECT_EQ(big32(b, idex + 8), 354u);
    EXPECT_EQ(big32(b, idex + 12), 372u);
    EXPECT_EQ(big32(b, idex + 40), 310u) << "UI information of 314 bytes";
    EXPECT_EQ(b[idex + 40 + 41], 0x06) << "50 Hz and flag 3";

    // Three titles, two clip summaries; written, read back, rewritten unchanged.
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    for (const char* name : {"00000", "00001", "00002"}) {
        TitleRecord title{};
        std::memcpy(title.name, name, 5);
        title.type = 1;
        UInt32 at = 0;
        ASSERT_EQ(ext.AddTitlePlayList(&at, &title), 0u);
    }
    char free5[6] = {};
    // The titles hold 00000 to 00002. With 3 and 4 set by hand, the first free number counted from
    // 1 is 5. These two bits belong to the map in memory only, so the index read back below finds
    // 3 free.
    ext.SetNumberUsed(3, true);
    ext.SetNumberUsed(4, true);
    ASSERT_EQ(ext.GetFreeNumber(free5, 1), 0u);
    EXPECT_STREQ(free5, "00005");
    index.RebuildTitles();
    // The lowest and the highest number that five digits can hold.
    for (const char* name : {"00000", "99999"}) {
        IndexClipRecord clip{12, 345, 1, 1u << 20, {}, {}};
        std::memcpy(clip.name, name, 5);
        ASSERT_EQ(index.UpdateClipEntry(-1, &clip), 0u);
    }
    ASSERT_EQ(ext.GetMakerPriv()->SetPlaylistSummary(2, 2, 2, 45000, 0, 1000, 1), 0u);
    ASSERT_EQ(index.SetProductName("CAMERA PRODUCT"), 0u);
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    file.Remove("INDEX.BDM");
    ASSERT_EQ(file.Open("INDEX.BDM", 2, 0), 0u);
    ASSERT_EQ(index.Write(), 0u);
    file.Close();
    b = ReadBytes("INDEX.BDM");
    ASSERT_EQ(b.size(), index.GetFileLength());
    // Counted from the end of the file: two clip records of 11 bytes, three playlist summaries of
    // 16 and two closing bytes make 72, so this is the start of the first clip record.
    const size_t clips = b.size() - 2 * 11 - 3 * 16 - 2;
    // The number fills the first 17 bits of its record. 99999 is 0x1869F, in bits 11000011
    // 01001111 1, which gives C3, 4F and the top bit of the third byte.
    EXPECT_EQ(b[clips + 11], 0xC3) << "clip 99999";
    EXPECT_EQ(b[clips + 12], 0x4F);
    EXPECT_EQ(b[clips + 13] & 0x80, 0x80);

    hdAvcIfo_Index back(&file, &ver, 2);
    ASSERT_EQ(file.Open("INDEX.BDM", 0, 0), 0u);
    ASSERT_EQ(back.Read(), 0u);
    file.Close();
    EXPECT_EQ(back.GetExtData()->GetState(), 7u);
    EXPECT_EQ(back.GetTitleCount(), 3u);
    IndexEntry top{};
    ASSERT_EQ(back.GetTopMenu(&top), 0u);
    // The top menu takes the number after the titles 1 to 3.
    EXPECT_EQ(top.id, 4u);
    EXPECT_EQ(back.GetExtData()->GetMakerPriv()->FindClipEntry("99999"), 1u);
    UInt64 duration = 0;
    // Null stands for the values not asked for; only the duration is fetched.
    ASSERT_EQ(back.GetExtData()->GetMakerPriv()->GetEntryInfo(2, nullptr, nullptr, &duration, nullptr, nullptr), 0u);
    EXPECT_EQ(duration, 45000u);
    ASSERT_EQ(back.GetExtData()->GetFreeNumber(free5, 1), 0u);
    EXPECT_STREQ(free5, "00003") << "the map rebuilt from the table";
    back.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    file.Remove("AGAIN.BDM");
    ASSERT_EQ(file.Open("AGAIN.BDM", 2, 0), 0u);
    ASSERT_EQ(back.Write(), 0u);
    file.Close();
    EXPECT_EQ(ReadBytes("AGAIN.BDM"), b);
    EXPECT_EQ(Check("/AVCHD/BDMV/INDEX.BDM",
                    "d['top_menu']['id'], [t['id'] for t in d['titles']], [t['name'] for t in d['idex']['titles']], "
                    "d['idex']['summaries']['clips']",
                    "index"),
              "4 [1, 2, 3] ['00000', '00001', '00002'] 2");

    // A byte changed before the CRC: the maker data reads as absent with empty lists.
    Bytes changed = b;
    // Byte 90 lies in Indexes, in front of the extension data. State 3 below is 7 without the bit
    // 4 of the maker data; the other two parts stay.
    changed[90] ^= 0x01;
    Put(changed, "CRC.BDM");
    hdAvcIfo_Index crc(&file, &ver, 2);
    ASSERT_EQ(file.Open("CRC.BDM", 0, 0), 0u);
    EXPECT_EQ(crc.Read(), 0u);
    file.Close();
    EXPECT_EQ(crc.GetExtData()->GetState(), 3u);
    EXPECT_EQ(crc.GetExtData()->GetMakerPriv()->GetClipCount(), 0u);
    EXPECT_EQ(crc.GetExtData()->GetMakerPriv()->GetPlaylistCount(), 0u);
    EXPECT_EQ(crc.GetExtData()->GetMakerPriv()->GetInvalidClipCount(), 0u);

    // A clip number above 99999 in the 17-bit field has no bit in the used-number map: the
    // read is refused with 0xa0510026 (logged) and the index keeps no extension data.
    Bytes above = b;
    // All 17 bits set give 131071. The state below is 0 and not 3, the value a CRC mismatch
    // leaves, so it is the number itself that is refused.
    above[clips] = 0xFF;
    above[clips + 1] = 0xFF;
    above[clips + 2] |= 0x80;
    Put(above, "ABOVE.BDM");
    hdAvcIfo_Index illegal(&file, &ver, 2);
    ASSERT_EQ(file.Open("ABOVE.BDM", 0, 0), 0u);
    EXPECT_EQ(illegal.Read(), 0u);
    file.Close();
    EXPECT_EQ(illegal.GetExtData()->GetState(), 0u);
    EXPECT_EQ(illegal.GetExtData()->GetMakerPriv()->GetClipCount(), 0u);
    EXPECT_EQ(illegal.GetTitleCount(), 3u) << "the index itself reads";
    // The log can hold other records too, so all of them are looked through until GetLog returns
    // 0. Byte 4 is the kind, and bytes 8 to 11 hold the code with its highest byte first.
    bool logged = false;
    UInt8 record[hdAvcIfo_Log::kRecordSize] = {};
    for (UInt32 n = 0; hdAvcIfo_Log::GetLog(n, record) != 0; ++n)
        logged = logged || (record[4] == hdAvcIfo_Log::kKindError && record[8] == 0xa0 && record[9] == 0x51 &&
                            record[10] == 0x00 && record[11] == 0x26);
    EXPECT_TRUE(logged) << "0xa0510026 in the library's log";

    // 1000 titles are refused.
    Bytes many = b;
    // The 16-bit title count stands at 106, behind 78 + 4 + 24 bytes. 1000 is stored as 3 and 232.
    // Unlike bad extension data, this fails the whole read.
    many[106] = 1000 >> 8;
    many[107] = 1000 & 0xff;
    Put(many, "MANY.BDM");
    hdAvcIfo_Index refused(&file, &ver, 2);
    ASSERT_EQ(file.Open("MANY.BDM", 0, 0), 0u);
    EXPECT_EQ(refused.Read(), hdavc_db::kOverCapacity);
    file.Close();
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// Playlist names of the index's table that would name a file outside the playlist folder
// make its extension data unreadable: the index is kept without it, so no such name reaches
// the playlist operations.
TEST_F(HdavcMplsCard, AnIndexNamingAPlaylistOutsideItsFolderIsKeptWithoutItsTable) {
    ASSERT_EQ(file.ChdirWithChk(file.GetBdmvPath()), 0u);
    // One expected count serves for titles and top menus alike: a bad name in either drops the
    // whole table, so the good name beside it is gone as well.
    struct Case {
        const char* what;
        const char* title;
        const char* topMenu;
        UInt32 titlesRead;
    };
    // Each name has exactly five characters, since five bytes are copied into the record without
    // looking for an end.
    const Case cases[] = {
        {"own names", "00001", "00002", 1},
        {"a title a folder up", "..\\01", "00002", 0},
        {"a top menu a folder up", "00001", "..\\02", 0},
        {"a title with a slash", "0/001", "00002", 0},
    };
    for (const Case& c : cases) {
        hdAvcIfo_Index index(&file, &ver, 2);
        hdAvcIfo_IndexExtData& ext = *index.GetExtData();
        TitleRecord title{};
        std::memcpy(title.name, c.title, 5);
        title.type = 1;
        UInt32 at = 0;
        // Adding and writing take these names as they come. The refusal happens in Read, which is
        // why every case goes through a file.
        ASSERT_EQ(ext.AddTitlePlayList(&at, &title), 0u) << c.what;
        ASSERT_EQ(ext.AddTopMenuPlayList(&at, c.topMenu), 0u) << c.what;
        file.Remove("INDEX.BDM");
        ASSERT_EQ(file.Open("INDEX.BDM", 2, 0), 0u);
        ASSERT_EQ(index.Write(), 0u) << c.what;
        file.Close();
        hdAvcIfo_Index back(&file, &ver, 2);
        ASSERT_EQ(file.Open("INDEX.BDM", 0, 0), 0u);
        EXPECT_EQ(back.Read(), 0u) << c.what;
        file.Close();
        EXPECT_EQ(back.GetExtData()->GetTable()->TitleCount(), c.titlesRead) << c.what;
        EXPECT_EQ(back.GetExtData()->GetTable()->TopCount(), c.titlesRead) << c.what;
    }
}

// Works on the maker data object alone, without a file on the card.
TEST_F(HdavcMplsCard, IndexMakerDataLimits) {
    hdAvcIfo_IndexMakerPriv priv(&ver);
    EXPECT_EQ(priv.CalcDataLength(), 30u);
    IndexClipRecord clip{1, 2, 1, 3, {'0', '0', '0', '0', '7'}, {}};
    UInt32 at = 9;
    ASSERT_EQ(priv.AddClipEntry(&at, &clip), 0u);
    // 30 + 11 = 41 is odd, and one byte of padding makes it 42.
    EXPECT_EQ(priv.CalcDataLength(), 42u) << "30 + 11 and a padding byte";
    // A name already there is refused, but at still receives the place of the entry that holds it.
    EXPECT_EQ(priv.AddClipEntry(&at, &clip), 0xa051000bu);
    EXPECT_EQ(at, 0u);
    char name[6] = {};
    // The search starts at 7, which the clip above uses, so 8 is the first free number.
    ASSERT_EQ(priv.GetFreeClipNumber(name, 7), 0u);
    EXPECT_STREQ(name, "00008");
    ASSERT_EQ(priv.SetInvalidClip(1, "00010"), 0u);
    // The same clip again adds no second entry: its kinds are joined, 1 | 2 = 3.
    ASSERT_EQ(priv.SetInvalidClip(2, "00010"), 0u);
    UInt32 kind = 0;
    ASSERT_EQ(priv.GetInvalidClip(0, &kind, name), 0u);
    EXPECT_EQ(kind, 3u);
    // The invalid clip list holds what a read accepts, no more.
    for (UInt32 n = 1; n < 4000; ++n) {
        char digits[5];
        hdAvcIfo_Util::NumToDigits(20000 + n, digits, 5);
        ASSERT_EQ(priv.SetInvalidClip(1, digits), 0u) << n;
    }
    EXPECT_EQ(priv.SetInvalidClip(1, "30000"), 0xa0510009u);
    EXPECT_EQ(priv.GetInvalidClipCount(), 4000u);
}

// The place of a mark comes from its item and time, not from the order of the calls. The mark at
// 45000 in item 0 goes behind (0, 0) and in front of (1, 0).
TEST_F(HdavcMplsCard, MarksInOrderInsertedItemsAndMovedMarks) {
    hdAvcIfo_Mpls pl(&file, "00000", &ver, 2, limits);
    Record(pl);
    UInt32 index = 9;
    // A value other than the default on mark 0, so that the copy in the inserted mark's record can
    // be recognised.
    ASSERT_EQ(pl.GetExtData()->GetMarkExt()->SetPulldown(0, 2), 0u);
    PlayListMarkDesc mark{45000, 0, 1, {}, {}};
    ASSERT_EQ(pl.AddPlayListMarkInOrder(&index, &mark), 0u);
    EXPECT_EQ(index, 1u) << "between the two recordings' marks";
    UInt8 pulldown = 0;
    ASSERT_EQ(pl.GetExtData()->GetMarkExt()->GetPulldown(1, &pulldown), 0u);
    EXPECT_EQ(pulldown, 2) << "taken from the mark before it";
    const UInt32 count = pl.GetMarkCount();
    ASSERT_EQ(pl.AddPlayListMarkInOrder(&index, &mark), 0u);
    EXPECT_EQ(pl.GetMarkCount(), count) << "an equal mark changes nothing";
    mark.markType = 2;
    ASSERT_EQ(pl.AddPlayListMarkInOrder(&index, &mark), 0u);
    PlayListMarkEntry m{};
    ASSERT_EQ(pl.GetMark(1, &m), 0u);
    EXPECT_EQ(m.mark_type, 2) << "only the type changes";
    EXPECT_EQ(pl.GetMarkCount(), count);

    PlayItemDesc item{};
    std::memcpy(item.clipName, "00009", 5);
    item.outTime = 1000;
    // The new item takes number 0, and the two recordings move up by one together with their
    // marks.
    ASSERT_EQ(pl.InsPlayItemGI(0, &item), 0u);
    ASSERT_EQ(pl.GetMark(0, &m), 0u);
    EXPECT_EQ(m.ref_to_PlayItem_id, 1u) << "the marks follow their items";
    // Mark 1 leaves the first recording for the new item 0, which ends at 1000: 500 fits, and 1001
    // below is one tick too far.
    ASSERT_EQ(pl.ChgPlayListMarkEnt(1, 45000, 0, 500), 0u);
    ASSERT_EQ(pl.GetMark(1, &m), 0u);
    EXPECT_EQ(m.ref_to_PlayItem_id, 0u);
    EXPECT_EQ(m.mark_time_stamp, 500u);
    EXPECT_EQ(pl.ChgPlayListMarkEnt(0, 500, 0, 1001), hdavc_db::kBadArgument) << "outside the item";
    UInt16 records = 0;
    pl.GetExtData()->GetMarkExt()->GetCount(&records);
    EXPECT_EQ(records, pl.GetMarkCount());
}

// CheckDelPlayItemPart only forecasts a cut and changes nothing: it gives the number of items that
// would be left and whether the range touches one. DelPlayItemPart makes the cut.
TEST_F(HdavcMplsCard, ASpanOfAnItemIsCutOutWithADatedMarkAtTheKeptTail) {
    hdAvcIfo_Mpls pl(&file, "00000", &ver, 2, limits);
    Record(pl);  // 00000 [0, 90000], 00001 [0, 135000], marks (0, 0) at 14:05:09 and (1, 0) at 14:05:10
    UInt32 count = 0;
    UInt8 touched = 9;
    ASSERT_EQ(pl.CheckDelPlayItemPart(&count, "00001", 0, 45000, 0, 90000, &touched), 0u);
    EXPECT_EQ(count, 3u) << "a middle cut makes one item more";
    EXPECT_EQ(touched, 1);
    // The end lies past the OUT_time of 135000, and the range is still taken as covering the item
    // to its end.
    ASSERT_EQ(pl.CheckDelPlayItemPart(&count, "00001", 0, 0, 0, 200000, &touched), 0u);
    EXPECT_EQ(count, 1u) << "the whole item goes";
    ASSERT_EQ(pl.CheckDelPlayItemPart(&count, "00001", 0, 7, 0, 7, &touched), 0u);
    EXPECT_EQ(touched, 0) << "an empty range touches nothing";
    ASSERT_EQ(pl.GetExtData()->GetMarkExt()->SetWriteProtect(1, 1), 0u);
    // The range starts at 0, where the protected mark of item 1 stands, so the cut is refused.
    EXPECT_EQ(pl.CheckDelPlayItemPart(&count, "00001", 0, 0, 0, 45000, &touched), 0xa0620003u);
    EXPECT_EQ(touched, 0) << "a protected mark inside the head";
    ASSERT_EQ(pl.CheckDelPlayItemPart(&count, "00001", 0, 45000, 0, 90000, &touched), 0u)
        << "the protected mark lies before the range";
    // Taken off again, so that the protection has no part in the real cut below.
    ASSERT_EQ(pl.GetExtData()->GetMarkExt()->SetWriteProtect(1, 0), 0u);

    ASSERT_EQ(pl.DelPlayItemPart("00001", 0, 45000, 90000), 0u);
    ASSERT_EQ(pl.GetPlayItemCount(), 3u);
    // Item 1 splits into what stood before 45000 and what stood after 90000; the kept tail keeps
    // its old times and does not start again at 0.
    const UInt32 times[3][2] = {{0, 90000}, {0, 45000}, {90000, 135000}};
    for (UInt32 i = 0; i < 3; ++i) {
        UInt32 in = 0, out = 0;
        ASSERT_EQ(pl.GetPlayItemTimes(i, &in, &out), 0u);
        EXPECT_EQ(in, times[i][0]) << i;
        EXPECT_EQ(out, times[i][1]) << i;
    }
    UInt8 cc = 0;
    ASSERT_EQ(pl.GetConnectionCondition(2, &cc), 0u);
    EXPECT_EQ(cc, 1);
    // The two recorded marks and one new mark at the start of the tail. Its date is that of the
    // item's mark moved on by 90000 / 45000 = 2 s.
    ASSERT_EQ(pl.GetMarkCount(), 3u);
    PlayListMarkDesc tail{};
    ASSERT_EQ(pl.GetPlayListMark(2, &tail), 0u);
    EXPECT_EQ(tail.playItem, 2u);
    EXPECT_EQ(tail.timeStamp, 90000u);
    EXPECT_EQ(tail.markType, 1u);
    EXPECT_EQ(tail.dateTime.second, 12u) << "14:05:10 and two seconds on";
    EXPECT_EQ(tail.dateTime.minute, 5u);
    EXPECT_EQ(pl.GetEntryMarkIndex(2), 2);
    EXPECT_EQ(pl.GetEntryMarkNumber(2), 2);
    EXPECT_EQ(pl.GetEntryMarkIndex(3), -1);
    UInt32 item = 0, stamp = 0;
    ASSERT_EQ(pl.GetEntryMarkPosition(2, &item, &stamp), 0u);
    EXPECT_EQ(item, 2u);
    EXPECT_EQ(stamp, 90000u);
    Int32 chapter = 7;
    ASSERT_EQ(pl.GetChapterNumberAt(&chapter, 2, 90000), 0u);
    EXPECT_EQ(chapter, 2);
    // A chapter number is given only for the exact time of a mark; one tick later there is none.
    ASSERT_EQ(pl.GetChapterNumberAt(&chapter, 2, 90001), 0u);
    EXPECT_EQ(chapter, -1) << "no mark there";

    // The whole of a one-item playlist: nothing is left, not even a mark.
    hdAvcIfo_Mpls one(&file, "00001", &ver, 2, limits);
    PlayItemDesc desc{};
    std::memcpy(desc.clipName, "00007", 5);
    desc.outTime = 45000;
    UInt32 at = 0;
    ASSERT_EQ(one.AddPlayItemGI(&at, &desc), 0u);
    PlayListMarkDesc mark{0, 0, 1, {}, {}};
    ASSERT_EQ(one.AddPlayListMark(&at, &mark), 0u);
    EXPECT_EQ(one.DelPlayItemPart(nullptr, 0, 0, 1), hdavc_db::kBadArgument);
    ASSERT_EQ(one.DelPlayItemPart("00007", 0, 0, 45000), 0u);
    EXPECT_EQ(one.GetPlayItemCount(), 0u);
    EXPECT_EQ(one.GetMarkCount(), 0u);
    // The same question to a playlist that has just lost its last item is an error, not a count of
    // 0.
    EXPECT_EQ(one.CheckDelPlayItemPart(&count, "00007", 0, 0, 0, 1, &touched), hdavc_db::kNotSupported);
}

TEST_F(HdavcMplsCard, StreamLookUpsRecordTimesAndSubPaths) {
    hdAvcIfo_Mpls pl(&file, "00000", &ver, 2, limits);
    Record(pl);
    EXPECT_EQ(pl.GetNumOfVideoStreams(0), 1);
    EXPECT_EQ(pl.GetNumOfAudioStreams(0), 2);
    EXPECT_EQ(pl.GetNumOfPGStreams(0), 0);
    EXPECT_EQ(pl.GetNumOfStreams(1), 3);
    EXPECT_EQ(pl.GetNumOfStreams(2), -1);
    hdAvcIfo_PlayItemSTN::Header header{};
    ASSERT_EQ(pl.GetSTNHeader(0, &header), 0u);
    // 14 bytes and three stream entries of 16 make 62. With its own 2-byte length and 32 bytes of
    // item data this gives the 96 of the PlayItem length.
    EXPECT_EQ(header.length, 62u);
    StreamInfo s{};
    ASSERT_EQ(pl.GetSTNEntry(0, 0, 2, &s), 0u);
    EXPECT_EQ(s.record.pid, 0x1101u) << "kind 0 counts through video, then audio";
    ASSERT_EQ(pl.GetAudioSTNEntry(0, 0, &s), 0u);
    EXPECT_EQ(s.record.pid, 0x1100u);
    ASSERT_EQ(pl.GetVideoSTNEntry(0, 0, &s), 0u);
    EXPECT_EQ(s.record.stream_coding_type, 0x1bu);
    // The item has three streams, 0 to 2, so 3 is the first number past the end.
    EXPECT_EQ(pl.GetSTNEntry(0, 0, 3, &s), hdavc_db::kBadArgument);
    EXPECT_EQ(pl.GetPGSTNEntry(0, 0, &s), hdavc_db::kBadArgument);
    EXPECT_EQ(pl.GetSTNEntry(0, 5, 0, &s), hdavc_db::kBadArgument);
    // A smaller count in the header hides the last audio stream.
    header.counts[1] = 1;
    ASSERT_EQ(pl.SetSTNHeader(0, &header), 0u);
    EXPECT_EQ(pl.GetNumOfAudioStreams(0), 1);
    header.counts[0] = 2;
    EXPECT_EQ(pl.SetSTNHeader(0, &header), hdavc_db::kBadArgument) << "above the video capacity";

    // Record times: from the first dated mark of the position's recording run.
    hdAvcIfo_DbTimeUtil::TimeZoneRecord zone{};
    hdAvcIfo_DbTimeUtil::DateTimeRecord when{};
    // The position is 1 s into item 1, whose own mark is dated 14:05:10.
    ASSERT_EQ(pl.GetRecordDateTime(1, 45000, &zone, &when), 0u);
    EXPECT_EQ(when.second, 11u);
    EXPECT_EQ(zone.hours, 9u);
    PlayItemDesc desc{};
    ASSERT_EQ(pl.GetPlayItemGI(1, &desc), 0u);
    // Condition 6 joins item 1 to the run of item 0. With the mark of item 1 deleted, the search
    // goes back to item 0: 9 s + 2 s + 1 s = 12.
    desc.connectionCondition = 6;
    ASSERT_EQ(pl.SetPlayItemGI(1, &desc), 0u);
    EXPECT_EQ(pl.GetNumOfStreams(1), 3) << "the streams stay";
    ASSERT_EQ(pl.DelPlayListMark(1), 0u);
    ASSERT_EQ(pl.GetRecordDateTime(1, 45000, &zone, &when), 0u);
    EXPECT_EQ(when.second, 12u) << "from item 0's mark: 2 s of item 0 and 1 s of item 1";
    // Condition 1 starts a new run at item 1, so the mark of item 0 no longer counts for it.
    desc.connectionCondition = 1;
    ASSERT_EQ(pl.SetPlayItemGI(1, &desc), 0u);
    EXPECT_EQ(pl.GetRecordDateTime(1, 45000, &zone, &when), hdavc_db::kNoEntry) << "no mark in its run";
    ASSERT_EQ(pl.GetMarkRecordDateTime(0, 90000, &zone, &when), 0u);
    EXPECT_EQ(when.second, 11u);
    // when still holds the date from the call before, so a year of 0 shows that it was cleared.
    ASSERT_EQ(pl.GetMarkRecordDateTime(0, 0, &zone, &when), 0u);
    EXPECT_EQ(when.year, 0u) << "not after the mark: cleared";

    SubPathHead head{};
    EXPECT_EQ(pl.GetSubPath(0, &head), hdavc_db::kBadArgument) << "the playlist has no sub paths";
    SubPlayItemRecord sub{};
    EXPECT_EQ(pl.SetSubPlayItem(0, 0, &sub), hdavc_db::kBadArgument);
}

TEST_F(HdavcMplsCard, SecondRecordsOfItemsAndMarksAreKeptThroughTheFile) {
    hdAvcIfo_Mpls pl(&file, "00003", &ver, 2, limits);
    PlayItemDesc item{};
    std::memcpy(item.clipName, "00007", 5);
    item.connectionCondition = 5;
    item.outTime = 90000;
    PlayItemDescExt itemExt{};
    std::memcpy(itemExt.codecIdentifier, "M2TS", 4);
    // The low four bits are the connection condition, which comes from the item's own field, here
    // 5. So 0x0817 is read back as 0x0810.
    itemExt.field = 0x0817;  // is_multi_angle clear; the condition bits do not stay
    const UInt8 mask[8] = {0x20, 0x00, 0x01, 0xdf, 0x40, 0, 0, 0};
    std::memcpy(itemExt.uoMaskTable, mask, 8);
    itemExt.reservedBits = 0xff;
    UInt32 at = 0;
    ASSERT_EQ(pl.AddPlayItemGI(&at, &item, &itemExt), 0u);
    PlayListMarkDescExt markExt{};
    markExt.entryEsPid = 0x1011;
    markExt.duration = 45000;
    // Fills the whole record with defaults, so it has to run before single fields are set.
    pl.GetExtData()->GetMarkExt()->InitEntry(&markExt.ext);
    markExt.ext.mark_write_protect_flag = 1;
    markExt.ext.pulldown = 2;
    PlayListMarkDesc mark{0, 0, 1, {0, 0, 0, 9}, {2009, 3, 7, 14, 5, 9}};
    ASSERT_EQ(pl.AddPlayListMark(&at, &mark, &markExt), 0u);
    PlayListMarkDesc second{45000, 0, 1, {}, {}};
    ASSERT_EQ(pl.AddPlayListMarkInOrder(&at, &second), 0u);
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    ASSERT_EQ(Write(pl, "00003.MPL"), 0u);

    hdAvcIfo_Mpls back(&file, "00003", &ver, 2, limits);
    ASSERT_EQ(Read(back, "00003.MPL"), 0u);
    PlayItemDesc gotItem{};
    PlayItemDescExt gotExt{};
    ASSERT_EQ(back.GetPlayItemGI(0, &gotItem, &gotExt), 0u);
    EXPECT_EQ(gotItem.connectionCondition, 5);
    EXPECT_EQ(gotExt.field, 0x0810u);
    // The top bit of the byte does not stay, so 0xff comes back as 0x7f.
    EXPECT_EQ(gotExt.reservedBits, 0x7f);
    EXPECT_EQ(std::memcmp(gotExt.uoMaskTable, mask, 8), 0);
    EXPECT_EQ(std::memcmp(gotExt.codecIdentifier, "M2TS", 4), 0);
    // Without streams the 96 of a recorded item loses three entries of 16, which leaves 48.
    EXPECT_EQ(gotExt.length, 96u - 2 * 16 - 14 - 2) << "no streams: the item's own length";
    PlayListMarkDesc gotMark{};
    PlayListMarkDescExt gotMarkExt{};
    ASSERT_EQ(back.GetPlayListMark(0, &gotMark, &gotMarkExt), 0u);
    EXPECT_EQ(gotMarkExt.entryEsPid, 0x1011u);
    EXPECT_EQ(gotMarkExt.duration, 45000u);
    EXPECT_EQ(gotMarkExt.ext.mark_write_protect_flag, 1);
    EXPECT_EQ(gotMark.dateTime.second, 9u);
    ASSERT_EQ(back.GetPlayListMark(1, &gotMark, &gotMarkExt), 0u);
    EXPECT_EQ(gotMarkExt.ext.pulldown, 2) << "a mark without a second record takes the pulldown before it";
    // The default of a mark that was added without a second record.
    EXPECT_EQ(gotMarkExt.entryEsPid, 0xffffu);
}

// The headers handed out follow the tables; one handed back is taken only as they stand.
TEST_F(HdavcMplsCard, TheBlockHeadersFollowTheTablesAndAreTakenBackOnlyAsTheyStand) {
    hdAvcIfo_Mpls pl(&file, "00000", &ver, 2, limits);
    Record(pl);
    PlayListMarkHeader marks{};
    ASSERT_EQ(pl.GetPlayListMarkHeader(&marks), 0u);
    // The 2-byte count and two marks of 14 bytes each.
    EXPECT_EQ(marks.length, 2u + 14 * 2);
    EXPECT_EQ(marks.number_of_PlayList_marks, 2u);
    EXPECT_EQ(marks.number_of_entry_marks, 2u);
    EXPECT_EQ(pl.GetPlayListMarkHeader(nullptr), 0xa0810001u);
    hdAvcIfo_PlayList::HeaderRecord items{};
    pl.GetPlayList()->GetHeader(&items);
    // The length is set from a fresh calculation, so the first row below starts from a header that
    // matches the table.
    items.length = pl.GetPlayList()->CalcLength();
    ASSERT_EQ(items.number_of_PlayItems, 2u);
    // Differences to a matching header, used for both kinds of header: items also shifts the
    // number of marks, and subPaths the number of entry marks.
    struct Row {
        const char* what;
        Int32 length, items, subPaths;
        UInt32 rc;
    };
    // In the second row the length grows by 98, the size of one recorded item, so length and count
    // agree with each other. It is still refused, because the table holds only two items.
    const Row rows[] = {
        {"as they stand", 0, 0, 0, 0},
        {"an item more than held", 98, 1, 0, 0xa0810001},
        {"an item fewer", 0, -1, 0, 0xa0810001},
        {"a sub path that is not there", 0, 0, 1, 0xa0810001},
        {"another length", 4, 0, 0, 0xa0810001},
    };
    for (const Row& r : rows) {
        // A new copy for each row, so one row's change does not carry over into the next.
        hdAvcIfo_PlayList::HeaderRecord given = items;
        given.length = static_cast<UInt32>(static_cast<Int32>(given.length) + r.length);
        given.number_of_PlayItems = static_cast<UInt16>(given.number_of_PlayItems + r.items);
        given.number_of_SubPaths = static_cast<UInt16>(given.number_of_SubPaths + r.subPaths);
        EXPECT_EQ(pl.SetPlayListHeader(&given), r.rc) << r.what;
        PlayListMarkHeader mark = marks;
        mark.length = static_cast<UInt32>(static_cast<Int32>(mark.length) + r.length);
        mark.number_of_PlayList_marks = static_cast<UInt16>(mark.number_of_PlayList_marks + r.items);
        mark.number_of_entry_marks = static_cast<UInt16>(mark.number_of_entry_marks + r.subPaths);
        EXPECT_EQ(pl.SetPlayListMarkHeader(&mark), r.rc) << r.what;
    }
    EXPECT_EQ(pl.SetPlayListHeader(nullptr), 0xa0810001u);
    EXPECT_EQ(pl.SetPlayListMarkHeader(nullptr), 0xa0810001u);
    // Nothing refused changed the file: it is written and read back whole.
    ASSERT_EQ(Write(pl, "00000.MPL"), 0u);
    hdAvcIfo_Mpls back(&file, nullptr, &ver, 2, limits);
    ASSERT_EQ(Read(back, "00000.MPL"), 0u);
    EXPECT_EQ(back.GetPlayItemCount(), 2u);
    EXPECT_EQ(back.GetMarkCount(), 2u);
}
