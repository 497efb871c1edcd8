// The private DCF index on a FAT32 card made by mkfs.fat and mounted through Fsys: the file
// the index writes, its size and header as mtools reads them, the prefix-only rewrite, the
// unusable files that are replaced, the sequence checks and their event texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "avindex/port/avi_dsc_mon.h"
#include "flashbackup/content/dcf_prv_file_acsr.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/utils/byte_order.h"

namespace {

// The tests drive a DcfPrvFileAcsr through Fsys on a mounted card image, and unmount the card to
// read or change that image from outside with mtools. m_letter is nonzero while the card is
// mounted; Tool, CardFile and PutCardFile belong to the unmounted side. The accessor is set up
// once and outlives the remounts, so a test can load a file it has damaged itself. State 1 is an
// accessor with no index open, 2 a usable index, and 3 one that has to be started again with
// Open(0).
class DcfPrvFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mcopy");
        fsystest::machine("dcf-prv");
        m_image = fsystest::fat_image("vx.img", 32, 40);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        fsystest::init_fsys();
        // The mount comes before Init because the folder name given to the accessor holds the
        // drive letter.
        Mount();
        PrvInitParam p{};
        std::snprintf(p.dirName, sizeof p.dirName, "%c:\\AVF_INFO", m_letter);
        p.separator = '\\';
        ASSERT_EQ(m_prv.Init(&p), 0u);
        // The path and the accessor keep the letter of this first mount. Tests that mount again do
        // not rebuild them, so they rely on getting the same letter back.
        std::snprintf(m_path, sizeof m_path, "%c:\\AVF_INFO\\PRV00001.BIN", m_letter);
    }
    void TearDown() override {
        // The letter is 0 when a test ended with the card unmounted, or when SetUp stopped before
        // the mount.
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    void Mount() { m_letter = fsystest::mount("/dev/vx"); }
    // The card's state on the image: unmounted while mtools works on it.
    void Unmount() {
        ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
        // Not reached when the unmount fails: ASSERT_EQ returns from this helper, and the letter
        // stays set for TearDown to try again.
        m_letter = 0;
    }
    std::string Tool(const std::string& command) {
        std::string out;
        int rc = fsystest::run(fsystest::mtools(m_image) + command, &out);
        // A fatal assertion needs a void function, so a failed command is only counted and the
        // test goes on.
        EXPECT_EQ(rc, 0) << command << "\n" << out;
        return out;
    }
    std::vector<uint8_t> CardFile() {
        std::string host = m_image + ".prv";
        Tool("mcopy -n -o x:/AVF_INFO/PRV00001.BIN " + host);
        std::vector<uint8_t> bytes = fsystest::host_file(host);
        std::remove(host.c_str());
        return bytes;
    }
    void PutCardFile(const std::vector<uint8_t>& bytes) {
        std::string host = m_image + ".prv";
        // The temporary stream closes at the end of this statement, so the bytes are in the host
        // file before mcopy reads it.
        std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::string out;  // a file the camera removed has no attribute to clear
        // Close leaves the index read-only, so the attribute is cleared before the overwrite. The
        // plain run call drops an exit code that Tool would count as a failure.
        fsystest::run(fsystest::mtools(m_image) + "mattrib -r x:/AVF_INFO/PRV00001.BIN", &out);
        Tool("mcopy -o " + host + " x:/AVF_INFO/PRV00001.BIN");
        std::remove(host.c_str());
    }
    void Register(uint32_t contents, uint32_t entries) {
        std::vector<PrvContentInfo> rows;
        // The fields are DCF number, type bit, recording time and content id, so row 0 is 1000001,
        // 1, 100, 10. The entries below name ids from 10 up too, and name registered rows only
        // while entries is not above contents.
        for (uint32_t i = 0; i < contents; ++i) rows.push_back({1000001 + i, 1, 100 + i, 10 + i});
        ASSERT_EQ(m_prv.RegisterContents(contents, rows.data()), 0u);
        for (uint32_t i = 0; i < entries; ++i) ASSERT_EQ(m_prv.AddEntry(7, 10 + i), 0u);
    }
    uint32_t State() {
        // No test expects 99, so a call that leaves the value unset cannot pass for a real state.
        uint32_t s = 99;
        EXPECT_EQ(m_prv.GetState(&s), 0u);
        return s;
    }

    std::string m_image;
    char m_letter = 0;
    char m_path[64] = {};
    // Zeros fill the name up to 16 bytes. The file holds it at offset 4 and the ten time bytes at
    // 20, which puts the 7 at offset 28 and the closing 0x55 at 29.
    PrvIdentity m_identity{{'A', 'V', 'I', 'N', 'D', 'E', 'X'}, {0x02, 0x1C, 0x07, 0xDA, 3, 4, 5, 6, 7, 0x55}};
    DcfPrvFileAcsr m_prv;
};

using DcfPrvFile = DcfPrvFileTest;

TEST_F(DcfPrvFile, AFlushWritesTheWholeTableOnceAndThenOnlyItsUsedRows) {
    ASSERT_EQ(m_prv.Open(0, &m_identity), 0u);
    Register(10, 2);
    ASSERT_EQ(m_prv.Flush(&m_identity), 0u) << "creates the folder and the file";
    ASSERT_EQ(m_prv.Close(), 0u);
    Unmount();
    // mdir groups digits with a space. The size is a 512-byte header, 44,000 content rows of 16
    // bytes (704,000) and 4,000 entries of 8 bytes (32,000).
    EXPECT_NE(Tool("mdir -a x:/AVF_INFO").find("736 512"), std::string::npos) << Tool("mdir -a x:/AVF_INFO");
    EXPECT_NE(Tool("mattrib x:/AVF_INFO/PRV00001.BIN").find("R"), std::string::npos);
    // Python's reading of the header: size, counts, version, identity name.
    std::string host = m_image + ".py";
    Tool("mcopy -n -o x:/AVF_INFO/PRV00001.BIN " + host);
    std::string header;
    fsystest::run("python3 -c \"import struct; d = open('" + host +
                      "', 'rb').read(); n, name, v = struct.unpack_from('<I16s12xI', d); "
                      "print(len(d), n, v, struct.unpack_from('<I', d, 148)[0], name.rstrip(b'\\\\0').decode())\"",
                  &header);
    std::remove(host.c_str());
    EXPECT_EQ(header, "736512 10 3 2 AVINDEX\n");
    std::vector<uint8_t> file = CardFile();
    ASSERT_EQ(file.size(), 736512u);
    EXPECT_EQ(ByteOrder_ReadLE32(&file[0]), 10u);
    EXPECT_EQ(std::memcmp(&file[4], m_identity.name, 16), 0);
    EXPECT_EQ(std::memcmp(&file[20], m_identity.time, 10), 0);
    EXPECT_EQ(ByteOrder_ReadLE32(&file[32]), 3u);
    EXPECT_EQ(ByteOrder_ReadLE32(&file[148]), 2u);
    EXPECT_EQ(ByteOrder_ReadLE32(&file[152]), 11u) << "the next serial";
    EXPECT_EQ(ByteOrder_ReadLE32(&file[512 + 8]), 10u) << "the first row's content id";
    // Ten rows of 16 bytes put the entries at 512 + 160 = 672, and two entries of 8 bytes end the
    // used part at 688.
    EXPECT_EQ(ByteOrder_ReadLE32(&file[512 + 160 + 4]), 10u) << "the first entry's content id";
    // Bytes behind the used 688 that a rewrite must leave alone.
    for (size_t i = 688; i < file.size(); ++i) file[i] = 0xEE;
    PutCardFile(file);
    Mount();
    ASSERT_EQ(m_prv.Open(1, &m_identity), 0u);
    ASSERT_EQ(State(), 2u);
    // The add and the removal change the index without leaving it longer, so the used part still
    // ends no later than byte 688.
    ASSERT_EQ(m_prv.AddEntry(9, 11), 0u);
    ASSERT_EQ(m_prv.RemoveEntry(11), 0u);
    ASSERT_EQ(m_prv.Flush(&m_identity), 0u);
    ASSERT_EQ(m_prv.Close(), 0u);
    Unmount();
    std::vector<uint8_t> again = CardFile();
    ASSERT_EQ(again.size(), 736512u);
    EXPECT_EQ(again[687], file[687]);
    EXPECT_EQ(again[688], 0xEE);
    EXPECT_EQ(again[736511], 0xEE);
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(DcfPrvFile, AnUnusableFileIsReplacedWholeAtEveryFlushUntilClose) {
    ASSERT_EQ(m_prv.CreateFile(&m_identity), 0u);
    Unmount();
    std::vector<uint8_t> file = CardFile();
    ASSERT_EQ(file.size(), 736512u);
    struct Case {
        const char* what;
        // Offsets 0, 2 and 32 pick a special change in the loop below. At 4, 28 and 29 the byte
        // itself is flipped, and only 29, the last time byte, leaves the file usable.
        size_t offset;  // a byte changed, or the size cut to 736,511 when 0
        uint32_t state;
    } const cases[] = {{"one byte short", 0, 3}, {"version 2", 32, 3}, {"another name", 4, 3},
                       {"another second", 28, 3}, {"the pad byte only", 29, 2}, {"44,001 contents", 2, 3}};
    for (const Case& c : cases) {
        // Each case damages a new copy, so the changes do not add up.
        std::vector<uint8_t> bad = file;
        if (c.offset == 0) bad.pop_back();
        else if (c.offset == 32) bad[32] = 2;
        else if (c.offset == 2) ByteOrder_WriteLE32(&bad[0], 44001);
        else bad[c.offset] ^= 0x40;
        PutCardFile(bad);
        Mount();
        // Open returns 0 for an unusable file as well. Only GetState tells 3 from 2, so a caller
        // has to ask.
        EXPECT_EQ(m_prv.Open(1, &m_identity), 0u) << c.what;
        EXPECT_EQ(State(), c.state) << c.what;
        ASSERT_EQ(m_prv.Close(), 0u);
        Unmount();
    }
    // A foreign file: rebuilt in memory, then written as a new file of full size.
    std::vector<uint8_t> foreign(736512, 0xEE);
    PutCardFile(foreign);
    Mount();
    ASSERT_EQ(m_prv.Open(1, &m_identity), 0u);
    ASSERT_EQ(State(), 3u);
    // Flush is refused in state 3. Open(0) leads out of it with an empty index, and no Close is
    // needed in between.
    EXPECT_EQ(m_prv.Flush(&m_identity), INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_prv.Open(0, &m_identity), 0u);
    Register(3, 0);
    ASSERT_EQ(m_prv.Flush(&m_identity), 0u);
    ASSERT_EQ(m_prv.Flush(&m_identity), 0u);
    Unmount();
    std::vector<uint8_t> rebuilt = CardFile();
    ASSERT_EQ(rebuilt.size(), 736512u);
    EXPECT_EQ(ByteOrder_ReadLE32(&rebuilt[0]), 3u);
    EXPECT_EQ(rebuilt[736511], 0) << "written whole, not over the old bytes";
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// A file with no bytes (its first write cut) is no index: its load removes it, so that the
// card lists no empty file, and the rebuild writes it whole. A torn or another camera's file
// stays until the rebuild replaces it, and a whole one is the index.
TEST_F(DcfPrvFile, AnEmptyFileGoesAtItsLoadAndTheRebuildWritesItWhole) {
    ASSERT_EQ(m_prv.CreateFile(&m_identity), 0u);
    Unmount();
    const std::vector<uint8_t> whole = CardFile();
    ASSERT_EQ(whole.size(), 736512u);
    struct Case {
        const char* what;
        size_t size;  // the file's first bytes put on the card
        uint32_t state;
        // Both short files end in state 3, but only the empty one is gone from the card after the
        // load.
        bool kept;
    } const cases[] = {{"empty", 0, 3, false}, {"one byte short", 736511, 3, true}, {"whole", 736512, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutCardFile(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(c.size)));
        Mount();
        ASSERT_EQ(m_prv.Open(1, &m_identity), 0u);
        EXPECT_EQ(State(), c.state);
        ASSERT_EQ(m_prv.Close(), 0u);
        Unmount();
        EXPECT_EQ(Tool("mdir -a x:/AVF_INFO").find("PRV00001") != std::string::npos, c.kept);
        std::string out;
        EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    }
    // After the empty one: the index made again in memory and written whole.
    PutCardFile({});
    Mount();
    ASSERT_EQ(m_prv.Open(1, &m_identity), 0u);
    ASSERT_EQ(State(), 3u);
    ASSERT_EQ(m_prv.Open(0, &m_identity), 0u);
    Register(2, 0);
    // The load has taken the empty file away, so this flush has to create a full one. The used
    // part alone would be 512 + 2 * 16 = 544 bytes.
    ASSERT_EQ(m_prv.Flush(&m_identity), 0u);
    ASSERT_EQ(m_prv.Close(), 0u);
    Unmount();
    const std::vector<uint8_t> rebuilt = CardFile();
    ASSERT_EQ(rebuilt.size(), 736512u);
    EXPECT_EQ(ByteOrder_ReadLE32(&rebuilt[0]), 2u);
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(DcfPrvFile, SequenceAndLimitChecksAndAFolderInTheFilesPlace) {
    DcfPrvFileAcsr fresh;
    PrvInitParam p{};
    std::snprintf(p.dirName, sizeof p.dirName, "%c:\\AVF_INFO", m_letter);
    p.separator = '\\';
    for (uint32_t i = 0; i < 3; ++i) {
        // Each pass spoils one field of a good set: a count one above its limit of 44,000 or
        // 4,000, or a reserved field that is not 0.
        PrvInitParam bad = p;
        if (i == 0) bad.maxContents = 44001;
        if (i == 1) bad.reserved = 1;
        if (i == 2) bad.maxEntries = 4001;
        testing::internal::CaptureStdout();
        EXPECT_EQ(fresh.Init(&bad), INT_ERCD_INVALID_PARAM);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no event";
    }
    uint32_t state = 9;
    ASSERT_EQ(fresh.GetState(&state), 0u);
    // The three refused calls have left the accessor uninitialised, so CheckFile is out of
    // sequence.
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(fresh.CheckFile(), INT_ERCD_SEQUENCE);
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_prv.Init(&p), INT_ERCD_SEQUENCE);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "[DcfPrvFileAcsr] Sequence Error : apiCode = 0 , m_state = 1"),
              std::string::npos);
    EXPECT_EQ(m_prv.CheckFile(), 0u) << "no folder, no file";
    ASSERT_EQ(m_prv.Open(1, &m_identity), 0u);
    EXPECT_EQ(State(), 3u);
    EXPECT_EQ(m_prv.Close(), 0u);
    EXPECT_EQ(State(), 1u);
    EXPECT_EQ(m_prv.DeleteFile(), 0u);
    Unmount();
    Tool("mmd x:/AVF_INFO");
    Tool("mmd x:/AVF_INFO/PRV00001.BIN");
    Mount();
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_prv.CheckFile(), DcfPrvFileAcsr::kNotRegularFile);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[DcfPrvFileAcsr] Error = 0x"), std::string::npos);
    // CreateFile replaces an old file, but it refuses a folder of that name.
    EXPECT_EQ(m_prv.CreateFile(&m_identity), DcfPrvFileAcsr::kNotRegularFile);
}

TEST_F(DcfPrvFile, AMediumWithoutRoomGetsNoFileAndLosesTheOldOne) {
    uint64_t remain[4] = {};
    std::string medium = std::string(1, m_letter) + ":\\";
    // The free space to the byte (the file interface gives it in whole megabytes).
    FsysDevInfo info{};
    ASSERT_EQ(Fsys_GetFreeSpace(m_letter, &info), 0);
    // The 64-bit first factor keeps the product from overflowing, and the check below keeps
    // freeBytes - 700000 from wrapping.
    const uint64_t freeBytes = uint64_t{info.bytes_per_sector} * info.sectors_per_cluster * info.free_clusters;
    ASSERT_GT(freeBytes, 700000u);
    Unmount();
    // A filler file leaves about 700,000 bytes free on the empty card.
    std::string host = m_image + ".fill";
    {
        std::ofstream f(host, std::ios::binary);
        // One byte written after the seek makes a file of freeBytes - 700,000 bytes. What stays
        // free is less than the 736,512 the index needs. The braces close the stream before mcopy
        // runs.
        f.seekp(static_cast<std::streamoff>(freeBytes - 700000 - 1));
        f.put(1);
    }
    Tool("mcopy " + host + " x:/FILL.BIN");
    std::remove(host.c_str());
    // An old file of a few bytes, which the create removes first.
    std::ofstream(host) << "old";
    Tool("mmd x:/AVF_INFO");
    Tool("mcopy " + host + " x:/AVF_INFO/PRV00001.BIN");
    std::remove(host.c_str());
    Mount();
    ASSERT_EQ(CS_AviFileIf::GetMediaRemainInfo(medium.c_str(), remain), 0u);
    ASSERT_LT(remain[1], 736512u);
    // A card without room is no error here: the call returns 0 and writes nothing, so 0 does not
    // prove that a file exists.
    EXPECT_EQ(m_prv.CreateFile(&m_identity), 0u);
    CS_AviFindInfo find{};
    EXPECT_EQ(CS_AviFileIf::FindFirst(m_path, &find), INT_ERCD_NO_MORE_FILES) << "the old file is gone";
    ASSERT_EQ(m_prv.Open(0, &m_identity), 0u);
    EXPECT_EQ(m_prv.Flush(&m_identity), 0u);
    EXPECT_EQ(CS_AviFileIf::FindFirst(m_path, &find), INT_ERCD_NO_MORE_FILES);
    // A category row is not written to the file.
    PrvCategoryRow row{1, {1, 0, 0}};
    ASSERT_EQ(m_prv.InsertCategoryRow(&row, 1), 0u);
    Unmount();
    Tool("mdel x:/FILL.BIN");
    Mount();
    // There is room again, so it is the category row that stops this flush. Once the table is
    // reset, the same call writes the file.
    EXPECT_EQ(m_prv.Flush(&m_identity), INT_ERCD_INTERNAL);
    EXPECT_EQ(CS_AviFileIf::FindFirst(m_path, &find), INT_ERCD_NO_MORE_FILES) << "no empty file left behind";
    ASSERT_EQ(m_prv.ResetCategoryTable(0, 0), 0u);
    EXPECT_EQ(m_prv.Flush(&m_identity), 0u);
    ASSERT_EQ(CS_AviFileIf::FindFirst(m_path, &find), 0u);
    EXPECT_EQ(find.size, 736512u);
    EXPECT_EQ(find.attributes[1], 1) << "hidden";
    EXPECT_EQ(find.attributes[0], 0) << "writable until the close";
}

}  // namespace
