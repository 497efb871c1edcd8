// dfs_If on a FAT volume made by mkfs in the simulated VX slot: mount, files, directories,
// card faults, checked with mtools and fsck.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "sim/cardslot/cardslot.h"

using dfstest::CardTest;

namespace {

// Starts the card without mounting it, for tests that make the client and drive mount or format
// themselves.
class DfsMount : public CardTest {
protected:
    void SetUp() override { StartCard("dfs-mount", 32, 64); }
};

// Gives each test a client already mounted on a card of its own, so changes made by one test are
// not seen by the next.
class DfsFiles : public CardTest {
protected:
    void SetUp() override {
        StartCard("dfs-files", 32, 256);
        dfs = MountedClient();
    }
    dfs_If* dfs = nullptr;
};

}  // namespace

TEST_F(DfsMount, AnyBackEndSkipsStdfsAndMountsFat) {
    dfs_If client("/dev/vx", dfs::kVX, 100);
    // Pins the choice of back end to row 0, the host-folder one. A mount that asks for any back
    // end then has nothing left to try on a card.
    dfs_Param::m_ptargetFTable = &dfs_Core::FTable[0];
    EXPECT_EQ(client.Mount(8, nullptr), 0xE520001u) << "no candidate remains";
    // The pin is a static member, so it has to be taken off again or it would steer the mounts
    // below and in later tests.
    dfs_Param::m_ptargetFTable = nullptr;
    // The cancel flag stays up until it is cleared by hand, and it makes a mount fail with a code
    // of its own.
    client.SetCancelFlag();
    EXPECT_EQ(client.Mount(8, nullptr), 0xEF30001u);
    client.ClearCancelFlag();
    // The first argument picks a row of the back-end table: 0 names the host-folder row, while 8
    // tries the candidates and settles on row 1, as the index checked below shows.
    EXPECT_EQ(client.Mount(0, nullptr), 0xE520001u) << "STDFS does not take a card";
    ASSERT_EQ(client.Mount(8, nullptr), 0u);
    EXPECT_EQ(client.GetCore()->m_ftIndex, 1);
    // A mounted client refuses a second mount and a format with the same code; after the unmount,
    // a further unmount gives 0xEF10001 instead.
    EXPECT_EQ(client.Mount(8, nullptr), 0xEF10002u);
    EXPECT_EQ(client.Format(1, 0, "", true, 0), 0xEF10002u);
    dfs_Global::VolumeInfo info;
    ASSERT_EQ(client.GetVolumeInfo(&info), 0u);
    EXPECT_EQ(info.ftIndex, 1);
    EXPECT_EQ(info.formatRevision, 0x100);
    EXPECT_GT(info.sectorSize, 0u);
    UInt32 a = 0, b = 0, c = 0;
    ASSERT_EQ(client.GetAlignmentSize(&a, &b, &c), 0u);
    EXPECT_EQ(a, info.sectorSize);
    EXPECT_EQ(b, info.sectorSize * info.eccSectors);
    UInt32 align = 0;
    EXPECT_EQ(client.GetEfficFileAccessAlignSize(&align), 0u);
    EXPECT_EQ(align, 512u);
    EXPECT_EQ(client.Unmount(0), 0u);
    EXPECT_EQ(client.Unmount(0), 0xEF10001u);
    EXPECT_EQ(dfs_MemManager::GetInstanceNum(), 0u) << "the device's memory went with the unmount";
}

TEST_F(DfsMount, FormatMakesAVolumeOthersRead) {
    dfs_If client("/dev/vx", dfs::kVX, 100);
    // Mount takes 8 as "any back end", but a format has to name a concrete one, so 8 is a
    // parameter error here.
    EXPECT_EQ(client.Format(8, 0, "", true, 0), 1u);
    ASSERT_EQ(client.Format(1, 0, "", true, 0), 0u);
    ASSERT_EQ(client.Mount(1, nullptr), 0u);
    EXPECT_EQ(PutFile(&client, "\\NEW.TXT", "formatted"), 0u);
    EXPECT_EQ(client.Unmount(0), 0u);
    // The card is partitioned: the volume starts where the first partition entry says.
    std::vector<uint8_t> mbr = fsystest::host_file(m_image);
    ASSERT_GE(mbr.size(), 512u);
    // Builds the number byte by byte because the fields are little-endian and lie off a four-byte
    // boundary: 446 + 8 = 454, which leaves 2 when divided by 4.
    auto le32 = [&](size_t at) { return UInt32{mbr[at]} | UInt32{mbr[at + 1]} << 8 | UInt32{mbr[at + 2]} << 16 | UInt32{mbr[at + 3]} << 24; };
    // The partition table of an MBR starts at byte 446. In its first 16-byte entry the start
    // sector is at offset 8 and the sector count at offset 12.
    UInt32 first = le32(446 + 8), count = le32(446 + 12);
    std::string view = m_image + ".volume", out;
    // Cuts the partition out into a file of its own, so that fsck finds the file system at offset
    // 0. The block size of 512 lets skip and count be given in sectors.
    ASSERT_EQ(fsystest::run("dd if=" + m_image + " of=" + view + " bs=512 skip=" + std::to_string(first) +
                                " count=" + std::to_string(count) + " status=none", &out), 0) << out;
    EXPECT_EQ(fsystest::fsck(view, false, &out), 0) << out;
    // mtools gets the partition start in bytes. The widening comes before the multiplication,
    // since a start sector of 8388608 times 512 is already 2^32.
    fsystest::run(fsystest::mtools(m_image, UInt64{first} * 512) + "mdir -b x:/", &out);
    EXPECT_NE(out.find("NEW.TXT"), std::string::npos) << out;
}

// A card may hold a tree deeper than the nine levels of the current directory: a recursive
// removal walks it with handles of its own, and every level's path must name that level.
TEST_F(DfsMount, RecursiveRmdirRemovesATreeDeeperThanTheDirectoryStack) {
    std::string dirs, path = "x:";
    // A to T makes 20 nested levels. The growing path is added to the command at each step, so
    // each parent is named, and made, before its child.
    for (char level = 'A'; level <= 'T'; ++level) {
        path += std::string("/") + level;
        dirs += " " + path;
    }
    Mtools("mmd" + dirs);
    Mtools("mmd x:/KEEP");
    // Checks the precondition: if mmd had stopped early, the removal would pass without having met
    // a deep tree.
    ASSERT_NE(Mtools("mdir -b " + path + "/.."), "") << "the tree is on the card";
    dfs_If* dfs = MountedClient();
    EXPECT_EQ(dfs->Rmdir("\\A", true), 0u);
    dfs_Global::Status st{};
    EXPECT_EQ(dfs->Stat("\\A", &st), 0xEF00001u);
    // The sibling must survive. A path that named the wrong level during the walk could have
    // removed something outside the tree.
    EXPECT_EQ(dfs->Stat("\\KEEP", &st), 0u);
    EXPECT_EQ(dfs->Unmount(0), 0u);
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(DfsFiles, OpenModes) {
    ASSERT_EQ(PutFile(dfs, "\\A.TXT", "abc"), 0u);
    // The odd start value shows that a failing Open sets the handle to 0 and does not leave it
    // alone.
    UInt32 h = 99;
    // The file exists, so mode 0x6 is refused. Mode 0x46 opens the same file and empties it, and
    // 0x26 below creates one without looking for it first.
    EXPECT_EQ(dfs->Open("\\A.TXT", 0x6, &h), 0xEF00002u);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(dfs->GetCore()->GetOpenCount(), 0u) << "no handle left open";
    ASSERT_EQ(dfs->Open("\\A.TXT", 0x46, &h), 0u);
    UInt64 length = 9;
    EXPECT_EQ(dfs->GetFileLength(h, &length), 0u);
    EXPECT_EQ(length, 0u) << "0x46 empties it";
    EXPECT_EQ(dfs->Close(h, 0), 0u);
    ASSERT_EQ(dfs->Open("\\B.TXT", 0x26, &h), 0u) << "created without a lookup";
    EXPECT_EQ(dfs->Close(h, 0), 0u);
    ASSERT_EQ(dfs->Mkdir("\\DIR"), 0u);
    EXPECT_EQ(dfs->Open("\\DIR", 1, &h), 1u) << "a directory";
    EXPECT_EQ(dfs->GetCore()->GetOpenCount(), 0u);
    // Nine characters, the dot and three more make 13, one over the 12 of an 8.3 name.
    EXPECT_EQ(dfs->Open("\\ABCDEFGHI.JKL", 1, &h), 0xE810001u) << "13 characters, before any Fsys call";
    EXPECT_EQ(dfs->Open("\\MISSING.TXT", 1, &h), 0xEF00001u);
}

// The status word may lie anywhere in the caller's memory: its whole address reaches the back
// end (a heap word of a 64-bit process lies above 4 GiB).
TEST_F(DfsFiles, TheSeamlessStatusReachesTheCallersWord) {
    // Starts at 7 so that the expected 1 can only come from the call. The word is on the heap so
    // that its address may need more than 32 bits.
    auto status = std::make_unique<UInt32>(7);
    EXPECT_EQ(dfs->GetSeamlessStatus(reinterpret_cast<uintptr_t>(status.get()), 0), 0u);
    EXPECT_EQ(*status, 1u);
    *status = 7;
    UInt32 h = 0;
    ASSERT_EQ(dfs->Open("\\S.MTS", 0x26, &h), 0u);
    EXPECT_EQ(dfs->GetSeamlessStatus(reinterpret_cast<uintptr_t>(status.get()), h), 0u);
    EXPECT_EQ(*status, 1u) << "for an open file too";
    EXPECT_EQ(dfs->Close(h, 0), 0u);
    EXPECT_EQ(dfs->GetSeamlessStatus(0, 0), 0u) << "no word: nothing written";
}

TEST_F(DfsFiles, ReadSeekAndTheCurrentDirectory) {
    ASSERT_EQ(dfs->Mkpath("\\DCIM\\100"), 0u);
    ASSERT_EQ(dfs->Chdir("\\", false), 0u);
    ASSERT_EQ(PutFile(dfs, "\\DCIM\\100\\A.JPG", "xyz"), 0u);
    char cwd[256];
    ASSERT_EQ(dfs->Getwd(cwd), 0u);
    // The root was current before PutFile, so it was the full path used there that moved the
    // current directory to the file's folder.
    EXPECT_STREQ(cwd, "\\DCIM\\100");
    UInt32 h = 0;
    ASSERT_EQ(dfs->Open("A.JPG", 1, &h), 0u) << "relative to the current directory";
    char buf[8];
    UInt32 done = 9;
    EXPECT_EQ(dfs->Read(h, buf, 8, &done), 0u);
    EXPECT_EQ(done, 3u) << "a short read is success";
    // The first read took all 3 bytes. A read that starts at the end of the file is an error with
    // a count of 0, unlike the short read before it.
    EXPECT_EQ(dfs->Read(h, buf, 8, &done), 0xEF00007u);
    EXPECT_EQ(done, 0u);
    UInt64 pos = 7;
    // Five bytes back from the end of a 3-byte file would be -2; the position is held at 0 and the
    // call still succeeds.
    EXPECT_EQ(dfs->Seek(h, 2, -5, &pos), 0u);
    EXPECT_EQ(pos, 0u);
    // From 0, the steps lead to 2^63 - 1 and then 2^64 - 2. The third would pass the 64-bit range,
    // so the position stops at the highest value and does not wrap.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dfs->Seek(h, 1, INT64_MAX, &pos), 0u);
    EXPECT_EQ(pos, ~UInt64{0});
    EXPECT_EQ(dfs->Seek(h, 3, 0, &pos), 1u);
    EXPECT_EQ(dfs->Close(h, 0), 0u);
    UInt64 point = 0;
    EXPECT_EQ(dfs->AdjustDividePoint(5000, 0, &point), 0u);
    dfs_Global::VolumeInfo info;
    ASSERT_EQ(dfs->GetVolumeInfo(&info), 0u);
    UInt64 unit = info.sectorSize;
    // Mode 0 rounds down to the unit and mode 1 rounds up. With a unit of 512, 5000 becomes 4608
    // or 5120.
    EXPECT_EQ(point, 5000 / unit * unit);
    EXPECT_EQ(dfs->AdjustDividePoint(5000, 1, &point), 0u);
    EXPECT_EQ(point, (5000 + unit - 1) / unit * unit);
    EXPECT_EQ(dfs->AdjustDividePoint(5000, 2, &point), 0xE810001u);
    // 5000 is no multiple of the sector size, and Divide refuses such a point; it does not round
    // it by itself.
    EXPECT_EQ(dfs->Divide("A.JPG", "B.JPG", "C.JPG", 5000, 5000), 0xE810001u);
}

TEST_F(DfsFiles, DirectoryWalks) {
    ASSERT_EQ(dfs->Mkpath("\\A\\B\\C"), 0u);
    EXPECT_EQ(dfs->GetCore()->m_dirDepth, 3u);
    ASSERT_EQ(dfs->Chdir("\\", false), 0u);
    EXPECT_EQ(dfs->GetCore()->m_dirDepth, 0u);
    EXPECT_EQ(dfs->Chdir("..", false), 0u) << "at the root: nothing";
    // A component that is absent on the way gives 0xEF00012, while an absent last component gives
    // 0xEF00001, so callers can tell the two apart.
    EXPECT_EQ(dfs->Chdir("\\X\\Y", false), 0xEF00012u);
    EXPECT_EQ(dfs->Chdir("\\X", false), 0xEF00001u);
    std::string deep(256, 'A');
    EXPECT_EQ(dfs->Chdir(deep.c_str(), false), 0xE810001u);
    // The tenth level does not fit the stack. The call fails there without going back: the nine
    // levels it has entered stay current.
    EXPECT_EQ(dfs->Mkpath("\\L1\\L2\\L3\\L4\\L5\\L6\\L7\\L8\\L9\\L10"), 0xE800002u);
    EXPECT_EQ(dfs->GetCore()->m_dirDepth, 9u) << "nine levels left";
    ASSERT_EQ(dfs->Chdir("\\A\\B", false), 0u);
    // \A\B and \A\D have the first level in common. The failed change must neither close nor
    // reopen that level, which comparing the handle before and after shows.
    UInt32 keptA = dfs->GetCore()->m_dirStack[1];
    ASSERT_EQ(dfs->Chdir("\\A\\D", false), 0xEF00001u);
    EXPECT_EQ(dfs->GetCore()->m_dirStack[1], keptA) << "the shared level keeps its handle";
    ASSERT_EQ(PutFile(dfs, "\\A\\F.TXT", "f"), 0u);
    EXPECT_EQ(dfs->Chdir("\\A\\F.TXT", false), 0xE810001u) << "a file";
    EXPECT_EQ(dfs->Rmdir("\\A", false), 0xE810001u) << "not empty";
    EXPECT_EQ(dfs->Rmdir("\\A", true), 0u);
    dfs_Global::Status st{};
    EXPECT_EQ(dfs->Stat("\\A", &st), 0xEF00001u);
    // An unforced unmount is refused while a file is open. The handles held for the current
    // directory must not count as such.
    EXPECT_EQ(dfs->Unmount(0), 0u) << "the directory stack is no open file";
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(DfsFiles, RemoveAllKeepsProtectedEntries) {
    for (const char* name : {"\\P.TXT", "\\H.TXT", "\\R.TXT", "\\S.TXT", "\\AR.TXT"}) ASSERT_EQ(PutFile(dfs, name, "x"), 0u);
    ASSERT_EQ(dfs->Mkdir("\\KEEP"), 0u);
    // These are the FAT attribute bits: 0x02 hidden, 0x01 read-only, 0x04 system, 0x20 archive.
    // Read-only and system protect an entry from RemoveAll; hidden and archive do not.
    ASSERT_EQ(dfs->Chmod("\\H.TXT", 0x02), 0u);
    ASSERT_EQ(dfs->Chmod("\\R.TXT", 0x01), 0u);
    ASSERT_EQ(dfs->Chmod("\\S.TXT", 0x04), 0u);
    ASSERT_EQ(dfs->Chmod("\\AR.TXT", 0x20), 0u);
    ASSERT_EQ(dfs->Chdir("\\", false), 0u);
    EXPECT_EQ(dfs->RemoveAll("*.*"), 0u);
    dfs_Global::Status st{};
    for (const char* gone : {"P.TXT", "H.TXT", "AR.TXT"}) EXPECT_EQ(dfs->Stat(gone, &st), 0xEF00001u) << gone;
    for (const char* kept : {"R.TXT", "S.TXT", "KEEP"}) EXPECT_EQ(dfs->Stat(kept, &st), 0u) << kept;
    UInt32 count = 0;
    EXPECT_EQ(dfs->GetDirEntryCount(nullptr, &count), 0u);
    EXPECT_EQ(count, 3u);
    dfs_Global::DirEntry entry{};
    entry.detail = 1;
    // The three entries left have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(dfs->GetDirEntry(nullptr, 3, &entry), 0xEF00003u);
}

TEST_F(DfsFiles, UnmountWithAFileOpen) {
    ASSERT_EQ(dfs->Mkpath("\\DCIM"), 0u);
    UInt32 h = 0;
    ASSERT_EQ(dfs->Open("\\DCIM\\OPEN.TXT", 0x6, &h), 0u);
    EXPECT_EQ(dfs->Unmount(0), 0xEF00006u);
    EXPECT_EQ(dfs->Salvage(nullptr), 0xEF00006u);
    EXPECT_EQ(dfs->Unmount(1), 0u) << "forced";
    // A forced unmount leaves the client usable: the same object mounts again although the file
    // was never closed.
    EXPECT_EQ(dfs->Mount(8, nullptr), 0u);
    ASSERT_EQ(dfs->Chdir("\\DCIM", false), 0u);
    EXPECT_EQ(dfs->Salvage(nullptr), 0u);
    // The current directory can be set again after the salvage, and the unforced unmount then
    // succeeds, so the volume was still mounted and no file was left open.
    ASSERT_EQ(dfs->Chdir("\\DCIM", false), 0u);
    EXPECT_EQ(dfs->Unmount(0), 0u);
}

TEST_F(DfsFiles, BigFileReadsBackWithMtools) {
    constexpr UInt32 kPiece = 1 << 20;
    constexpr UInt32 kPieces = 100;
    std::vector<uint8_t> piece = fsystest::pattern(kPiece, 5);
    UInt32 h = 0;
    ASSERT_EQ(dfs->Open("\\BIG.BIN", 0x46, &h), 0u);
    for (UInt32 i = 0; i < kPieces; ++i) {
        // The first byte carries the piece number, so pieces that were swapped, repeated or lost
        // show up in the comparison although the rest of the pattern is the same. 100 pieces fit
        // in one byte.
        piece[0] = static_cast<uint8_t>(i);
        UInt32 done = 0;
        ASSERT_EQ(dfs->Write(h, piece.data(), kPiece, &done), 0u) << i;
        ASSERT_EQ(done, kPiece);
    }
    ASSERT_EQ(dfs->Close(h, 0), 0u);
    // The image is read by other tools from here on, so the volume is unmounted first.
    ASSERT_EQ(dfs->Unmount(0), 0u);
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    std::string copy = m_image + ".big";
    Mtools("mcopy -n x:/BIG.BIN " + copy);
    std::vector<uint8_t> back = fsystest::host_file(copy);
    ASSERT_EQ(back.size(), size_t{kPiece} * kPieces);
    for (UInt32 i = 0; i < kPieces; ++i) {
        piece[0] = static_cast<uint8_t>(i);
        ASSERT_EQ(std::memcmp(back.data() + size_t{i} * kPiece, piece.data(), kPiece), 0) << "piece " << i;
    }
}

TEST_F(DfsFiles, CardFaultsGiveDfsCodes) {
    UInt32 h = 0;
    ASSERT_EQ(dfs->Open("\\W.BIN", 0x46, &h), 0u);
    std::vector<uint8_t> data(64 * 1024, 0x5A);
    sim::cardslot_fail(sim::CardKind::Vx, true, 0, 0xFFFFFFFF, false, false);
    UInt32 done = 0;
    EXPECT_EQ(dfs->Write(h, data.data(), static_cast<UInt32>(data.size()), &done), 0xEF0000Fu);
    sim::cardslot_clear_faults(sim::CardKind::Vx);
    // Close and unmount are forced and their results ignored: after the failed write the only aim
    // is to let go of the volume before the card is pulled.
    dfs->Close(h, 1);
    dfs->Unmount(1);
    sim::cardslot_remove(sim::CardKind::Vx);
    UInt32 rc = dfs->Mount(8, nullptr);
    // Any code from 0xE000000 to 0xEFFFFFF will do. The point is that the mount of an empty slot
    // reports a DFS code and neither succeeds nor leaks a foreign error number.
    EXPECT_GE(rc, 0xE000000u) << std::hex << rc;
    EXPECT_LE(rc, 0xEFFFFFFu) << std::hex << rc;
}

namespace {
struct BadBlockSeen {
    int calls = 0;
    UInt32 funcId = 0;
};
// The user pointer is the one given to SetCallback, here the test's own record. The count shows
// repeated calls, which the stored function id alone would hide.
void on_bad_block(void* user, UInt32 funcId, UInt32) {
    auto* seen = static_cast<BadBlockSeen*>(user);
    ++seen->calls;
    seen->funcId = funcId;
}
}  // namespace

TEST_F(DfsFiles, BadBlocksPastTheReserveReachTheCallbackOnce) {
    BadBlockSeen seen;
    dfs->SetCallback(on_bad_block, &seen);
    UInt32 h = 0;
    ASSERT_EQ(dfs->Open("\\BB.BIN", 0x46, &h), 0u);
    sim::cardslot_badblocks_after(sim::CardKind::Vx, 0);
    // The same call as in the card-fault test but for the fifth argument. The write now ends with
    // 0xEF00010 instead of 0xEF0000F, and the callback runs.
    sim::cardslot_fail(sim::CardKind::Vx, true, 0, 0xFFFFFFFF, true, false);
    std::vector<uint8_t> data(64 * 1024, 0x11);
    UInt32 done = 0;
    EXPECT_EQ(dfs->Write(h, data.data(), static_cast<UInt32>(data.size()), &done), 0xEF00010u);
    // One write of 64 KiB must give one report, however many transfers it takes on the way to the
    // card.
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.funcId, static_cast<UInt32>(dfs::kWrite));
    sim::cardslot_clear_faults(sim::CardKind::Vx);
    dfs->Close(h, 1);
}

namespace {
class DfsExfat : public CardTest {
protected:
    void SetUp() override { StartCard("dfs-exfat", 0, 256); }
};
}  // namespace

TEST_F(DfsExfat, BigFileReadsBackAndTheVolumeStaysClean) {
    dfs_If* dfs = MountedClient();
    constexpr UInt32 kPiece = 1 << 20;
    std::vector<uint8_t> piece = fsystest::pattern(kPiece, 9);
    UInt32 h = 0;
    ASSERT_EQ(dfs->Open("\\BIG.BIN", 0x46, &h), 0u);
    for (UInt32 i = 0; i < 100; ++i) {
        piece[0] = static_cast<uint8_t>(i);
        UInt32 done = 0;
        ASSERT_EQ(dfs->Write(h, piece.data(), kPiece, &done), 0u) << i;
    }
    ASSERT_EQ(dfs->Close(h, 0), 0u);
    ASSERT_EQ(dfs->Open("\\BIG.BIN", 1, &h), 0u);
    std::vector<uint8_t> back(kPiece);
    // Reads back through the client itself, stamping the pattern with the same numbers in the same
    // order as the write loop did.
    for (UInt32 i = 0; i < 100; ++i) {
        piece[0] = static_cast<uint8_t>(i);
        UInt32 done = 0;
        ASSERT_EQ(dfs->Read(h, back.data(), kPiece, &done), 0u);
        ASSERT_EQ(done, kPiece);
        ASSERT_EQ(std::memcmp(back.data(), piece.data(), kPiece), 0) << i;
    }
    dfs->Close(h, 0);
    ASSERT_EQ(dfs->Unmount(0), 0u);
    std::string out;
    // The flag is true for this exFAT volume where the FAT tests pass false.
    EXPECT_EQ(fsystest::fsck(m_image, true, &out), 0) << out;
}

TEST_F(DfsFiles, RepairOnlyModeAdmitsOnlyTheRepairUntilSalvage) {
    ASSERT_EQ(PutFile(dfs, "\\R.TXT", "r"), 0u);
    // What a mount of a volume whose status asks for salvage leaves behind.
    dfs->GetCore()->m_accessMode = 2;
    UInt32 h = 0;
    char cwd[256];
    dfs_Global::VolumeInfo info;
    // Open and Mkdir need full access and are refused. Getwd and GetVolumeInfo below still answer,
    // so a caller can look at the volume before repairing it.
    EXPECT_EQ(dfs->Open("\\R.TXT", 1, &h), 0xE100006u);
    EXPECT_EQ(dfs->Mkdir("\\D"), 0xE100006u);
    EXPECT_EQ(dfs->Getwd(cwd), 0u);
    EXPECT_EQ(dfs->GetVolumeInfo(&info), 0u);
    EXPECT_EQ(dfs->Chdir("\\", false), 0u) << "the root needs no arbitration";
    EXPECT_EQ(dfs->Salvage(nullptr), 0u);
    // The successful salvage itself sets the mode back to 0; no new mount is needed before files
    // open again.
    EXPECT_EQ(dfs->GetCore()->m_accessMode, 0u);
    ASSERT_EQ(dfs->Open("\\R.TXT", 1, &h), 0u);
    EXPECT_EQ(dfs->Close(h, 0), 0u);
    UInt32 times[3] = {9, 9, 9};
    // 8 names no concrete back end, so the call is a parameter error, as it is for Format.
    EXPECT_EQ(dfs->GetFormatTime(8, 0, 0, times), 1u);
}
