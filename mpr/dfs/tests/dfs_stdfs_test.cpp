// A host folder mounted as a DFS volume: files, positions, names, folders with what a
// camera never writes (FIFOs, links, big files), and the volume report against statvfs.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/dfs/dfs_stdfs.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace dfs_stdfs_test {

// Every test gets a client with /stdfs mounted and, in m_host, the real folder behind it. A test
// can thus plant things through the host that the client would never write, and check the client's
// work without trusting its own answers.
class DfsStdfs : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("dfs-stdfs");
        static char noFsysInit[] = "";
        dfs_If::InitPackage(noFsysInit);
        dfs_Debug::m_bError = false;
        // The path is asked for an entry x inside the folder and then loses its last two
        // characters, "/x", which leaves the folder itself.
        m_host = sys::host_path("/stdfs/x", true);
        m_host.resize(m_host.size() - 2);
        dfs = new dfs_If("/stdfs", dfs::kVFS, 100);
        ASSERT_EQ(dfs->Mount(dfs_Core::kSTDFS, nullptr), 0u);
    }
    void TearDown() override {
        dfs->Unmount(1);
        delete dfs;
    }
    // The stream is a temporary that closes at the end of the statement, so the content is in the
    // file before the client looks for it.
    void Host(const std::string& name, const std::string& content) { std::ofstream(m_host + "/" + name) << content; }
    sys::AttachThread m_attached;
    std::string m_host;
    dfs_If* dfs = nullptr;
};

TEST_F(DfsStdfs, FilesPositionsAndNames) {
    Host("A.BIN", "abc");
    UInt32 h = 0;
    char buffer[8];
    // Starts at 9, a count no read here can give, so a call that left it alone would be noticed.
    UInt32 done = 9;
    ASSERT_EQ(dfs->Open("A.BIN", 1, &h), 0u);
    // Asking for 8 of 3 bytes is a success with a short count; only the next read, with nothing
    // left, reports the end.
    ASSERT_EQ(dfs->Read(h, buffer, 8, &done), 0u);
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(dfs->Read(h, buffer, 8, &done), 0xEF00007u) << "at the end";
    EXPECT_EQ(done, 0u);
    UInt64 position = 0;
    // The seek itself succeeds even at 2^31, one more than a signed 32-bit offset holds; it is the
    // read that fails.
    EXPECT_EQ(dfs->Seek(h, 0, Int64{1} << 31, &position), 0u);
    EXPECT_EQ(dfs->Read(h, buffer, 1, &done), 0xE800002u) << "past a 32-bit seek";
    EXPECT_EQ(done, 0u);
    // Cut to 32 bits this position would be 5, past the end of a 3-byte file, and the read would
    // report the end of file. The expected error shows that the full position was looked at.
    EXPECT_EQ(dfs->Seek(h, 0, (Int64{1} << 32) + 5, &position), 0u);
    EXPECT_EQ(dfs->Read(h, buffer, 1, &done), 0xE800002u);
    EXPECT_EQ(dfs->Close(h, 0), 0u);

    EXPECT_EQ(dfs->Open("A.BIN", 0x6, &h), 0xEF00002u) << "creating an existing name";
    EXPECT_EQ(dfs->Open("NONE.BIN", 1, &h), 0xEF00001u);
    EXPECT_EQ(dfs->Open("B*.BIN", 1, &h), 0xE810001u);
    EXPECT_EQ(dfs->Open(std::string(256, 'N').c_str(), 1, &h), 0xE810001u);
    ASSERT_EQ(dfs->Open("NEW FILE_1.txt", 0x6, &h), 0u) << "blanks and lower case are names here";
    // A write of zero bytes is accepted and adds nothing: the file ends up 3 bytes long.
    ASSERT_EQ(dfs->Write(h, "xyz", 0, &done), 0u);
    ASSERT_EQ(dfs->Write(h, "xyz", 3, &done), 0u);
    EXPECT_EQ(dfs->Close(h, 0), 0u);
    EXPECT_EQ(std::filesystem::file_size(m_host + "/NEW FILE_1.txt"), 3u);

    // A plain POSIX rename would silently replace the target, so the volume has to refuse this
    // itself and leave the source in place.
    EXPECT_EQ(dfs->Rename("A.BIN", "NEW FILE_1.txt"), 0xE810001u) << "onto a file";
    EXPECT_TRUE(std::filesystem::exists(m_host + "/A.BIN"));
    EXPECT_EQ(dfs->Rename("A.BIN", "C.BIN"), 0u);
    EXPECT_TRUE(std::filesystem::exists(m_host + "/C.BIN"));
    // Host permissions can express read-only, by a cleared write bit, but not hidden, so hidden is
    // refused and not dropped silently.
    EXPECT_EQ(dfs->Chmod("C.BIN", dfs::kAttrHidden), 0xE810001u);
    EXPECT_EQ(dfs->Chmod("C.BIN", dfs::kAttrReadOnly), 0u);
    EXPECT_EQ(std::filesystem::status(m_host + "/C.BIN").permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
    EXPECT_EQ(dfs->RemoveAll("*.txt"), 0xE810001u);

    // The file was made read-only above and still opens for reading.
    ASSERT_EQ(dfs->Open("C.BIN", 1, &h), 0u);
    EXPECT_EQ(dfs->Unmount(0), 0xEF00006u) << "a file is open";
    EXPECT_EQ(dfs->Close(h, 0), 0u);
}

// A write of a recording's size reaches the host in pieces: every byte in its place, the count
// whole; one the host cuts short (a file-size limit) counts what it took, the next fails.
TEST_F(DfsStdfs, LargeWritesWholeAndOneTheHostCutsShort) {
    std::vector<UInt8> data(100 * 1024 + 5);
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
    // is 1792 + 1, which is 1 in a byte. A piece written to the wrong place would therefore show.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<UInt8>(i * 7 + i / 251);
    UInt32 h = 0, done = 0;
    ASSERT_EQ(dfs->Open("BIG.MP4", 0x6, &h), 0u);
    // Three bytes go first so that the large write starts at an odd file position. The count
    // checked below, 102402, is that of the second write alone.
    ASSERT_EQ(dfs->Write(h, data.data(), 3, &done), 0u);
    ASSERT_EQ(dfs->Write(h, data.data() + 3, static_cast<UInt32>(data.size() - 3), &done), 0u);
    EXPECT_EQ(done, data.size() - 3);
    EXPECT_EQ(dfs->Close(h, 0), 0u);
    std::ifstream in(m_host + "/BIG.MP4", std::ios::binary);
    std::vector<UInt8> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, data);

    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    struct rlimit limit = before;
    limit.rlim_cur = 40000;
    // SIGXFSZ ends the process by default; ignored, it lets the host's write return an error that
    // the volume can report.
    void (*signal_before)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(dfs->Open("CUT.MP4", 0x6, &h), 0u);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const UInt32 first = dfs->Write(h, data.data(), static_cast<UInt32>(data.size()), &done);
    // Saved because the next write reuses done. The results are compared after the limit and the
    // signal handler are back, so no check runs under the lowered limit.
    const UInt32 firstDone = done;
    const UInt32 next = dfs->Write(h, data.data(), 10, &done);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal_before);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(firstDone, 40000u) << "the pieces up to the limit";
    EXPECT_NE(next, 0u);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(dfs->Close(h, 0), 0u);
    EXPECT_EQ(std::filesystem::file_size(m_host + "/CUT.MP4"), 40000u);
}

TEST_F(DfsStdfs, FoldersWithWhatTheCameraNeverWrites) {
    ASSERT_EQ(dfs->Mkdir("DIR"), 0u);
    ASSERT_EQ(dfs->Chdir("\\DIR", false), 0u);
    Host("DIR/BIG.BIN", "");
    // The file is extended without writing any data. Its size, 3 << 30, is 0xC0000000 with bit 31
    // set, so a trip through a signed 32-bit value would turn it into 0xFFFFFFFFC0000000.
    std::filesystem::resize_file(m_host + "/DIR/BIG.BIN", (UInt64{3} << 30));
    // Opening a FIFO for reading blocks until a writer comes, so its type must be found out before
    // the open.
    ASSERT_EQ(mkfifo((m_host + "/DIR/PIPE").c_str(), 0600), 0);
    std::filesystem::create_symlink("/etc/passwd", m_host + "/DIR/LINK");
    dfs_Global::Status status{};
    ASSERT_EQ(dfs->Stat("BIG.BIN", &status), 0u);
    EXPECT_EQ(status.size, UInt64{3} << 30) << "whole, not sign-extended";
    UInt32 h = 0;
    EXPECT_EQ(dfs->Open("PIPE", 1, &h), 0xE810001u) << "refused unopened, no hang";
    EXPECT_EQ(dfs->Open("LINK", 1, &h), 0xE810001u) << "no way out of the folder";
    UInt32 count = 0;
    ASSERT_EQ(dfs->GetDirEntryCount(nullptr, &count), 0u);
    // BIG.BIN, PIPE and LINK; the host's "." and ".." are not counted.
    EXPECT_EQ(count, 3u);
    int files = 0, refused = 0;
    // The host lists entries in no fixed order, so results are counted and not tied to an index.
    // The FIFO and the link keep their index but give an error, and index 3, one past the end,
    // gives 0xEF00003.
    for (UInt32 i = 0; i < 4; ++i) {
        dfs_Global::DirEntry e{};
        e.detail = 1;
        UInt32 rc = dfs->GetDirEntry(nullptr, i, &e);
        if (rc == 0) ++files;
        else if (rc == 0xE810001u) ++refused;
        else EXPECT_EQ(rc, 0xEF00003u) << i;
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(refused, 2);
    ASSERT_EQ(dfs->Chdir("\\", false), 0u);

    // Times as the camera's clock gives them, in summer too.
    ASSERT_EQ(dfs->Open("\\DIR\\BIG.BIN", 3, &h), 0u);
    // A July date, because a conversion that ignores summer time would put the hour at 9 or 11 in
    // a zone that has it.
    dfs_Global::DateTime july{0, 2024, 7, 15, 10, 20, 30, 0};
    ASSERT_EQ(dfs->SetFileTime(h, &july, nullptr, nullptr), 0u);
    EXPECT_EQ(dfs->Close(h, 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat((m_host + "/DIR/BIG.BIN").c_str(), &st), 0);
    struct tm local {};
    localtime_r(&st.st_mtime, &local);
    EXPECT_EQ(local.tm_hour, 10);
    EXPECT_EQ(local.tm_min, 20);

    dfs_Global::VolumeInfo info{};
    ASSERT_EQ(dfs->GetVolumeInfo(&info), 0u);
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(m_host.c_str(), &fs), 0);
    EXPECT_EQ(info.sectorSize, fs.f_bsize);
    // The first free-space field carries f_blocks, the total number of blocks of the host's file
    // system.
    EXPECT_EQ(info.freeSpace[0], fs.f_blocks);
    EXPECT_STREQ(info.label, "Unknown");
}

// A ".." the client hands on as a name, or inside a name taken unchanged, would reach the
// host folder around the volume, and a "." the folder itself: a recursive removal of either
// would empty it.
TEST_F(DfsStdfs, NoNameLeadsAboveTheVolumeFolder) {
    // A folder beside the volume's own, with a file whose survival shows that nothing reached
    // above the root.
    const std::string outside = m_host + "/../OUTSIDE";
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/KEEP.TXT") << "keep";
    Host("A.BIN", "abc");
    ASSERT_EQ(dfs->Mkdir("DIR"), 0u);
    Host("DIR/IN.BIN", "in");
    ASSERT_EQ(dfs->Chdir("\\DIR", false), 0u);
    // From inside DIR, ".." would be the volume's root and "." DIR itself; IN.BIN must survive
    // both. The same ".." is tried again from the root, where it would lead out of the volume.
    EXPECT_EQ(dfs->Rmdir("..", true), 0xE810001u);
    EXPECT_EQ(dfs->Rmdir(".", true), 0xE810001u) << "the folder itself is no entry of it";
    EXPECT_TRUE(std::filesystem::exists(m_host + "/DIR/IN.BIN"));
    ASSERT_EQ(dfs->Chdir("\\", false), 0u);
    EXPECT_EQ(dfs->Rmdir("..", true), 0xE810001u);
    EXPECT_TRUE(std::filesystem::exists(outside + "/KEEP.TXT"));
    EXPECT_TRUE(std::filesystem::exists(m_host + "/A.BIN"));
    UInt32 h = 0;
    // The 0x800 bit added to mode 1 skips the usual treatment of the name, so the volume itself
    // has to catch the ".." inside it.
    EXPECT_EQ(dfs->Open("..\\OUTSIDE\\KEEP.TXT", 0x801, &h), 0xE810001u) << "a name taken unchanged";
    EXPECT_EQ(dfs->Rename("A.BIN", "..\\OUTSIDE\\A.BIN"), 0xE810001u);
    EXPECT_TRUE(std::filesystem::exists(m_host + "/A.BIN"));
    // At the root ".." stays where it is, so this path ends in DIR and is no error.
    EXPECT_EQ(dfs->Chdir("\\..\\DIR", false), 0u) << "a directory walk stays at the root";
    // Nor does a folder link inside a name that holds more than one component.
    ASSERT_EQ(dfs->Chdir("\\", false), 0u);
    std::filesystem::create_directory_symlink(outside, m_host + "/LINKDIR");
    EXPECT_EQ(dfs->Open("\\\\LINKDIR\\KEEP.TXT", 1, &h), 0xE810001u) << "a full-path name";
    EXPECT_EQ(dfs->Open("LINKDIR\\KEEP.TXT", 0x801, &h), 0xE810001u);
    // Creating through the link is tried as well as reading, since a refused open could still have
    // left a new file outside.
    EXPECT_EQ(dfs->Open("LINKDIR\\NEW.TXT", 0x806, &h), 0xE810001u);
    EXPECT_FALSE(std::filesystem::exists(outside + "/NEW.TXT"));
    EXPECT_EQ(dfs->Rename("A.BIN", "LINKDIR\\A.BIN"), 0xE810001u);
    EXPECT_EQ(dfs->Chmod("\\\\LINKDIR\\KEEP.TXT", 0x01), 0xE810001u);
    EXPECT_TRUE(std::filesystem::exists(m_host + "/A.BIN"));
    EXPECT_FALSE(std::filesystem::exists(outside + "/A.BIN"));
    std::filesystem::create_symlink(outside + "/KEEP.TXT", m_host + "/LINK.TXT");
    // Taken from the target itself, because a chmod through LINK.TXT would change KEEP.TXT and not
    // the link.
    const auto before = std::filesystem::status(outside + "/KEEP.TXT").permissions();
    // Asks for read-only on the link alone and returns other attributes unchanged. ChmodAll still
    // returns 0, so the link is passed over and does not stop the run.
    auto readOnly = [](const char* name, UInt8 attributes, void*) -> UInt32 {
        return std::strcmp(name, "LINK.TXT") == 0 ? attributes | 0x01 : attributes;
    };
    EXPECT_EQ(dfs->ChmodAll("*.*", readOnly, nullptr), 0u);
    EXPECT_EQ(std::filesystem::status(outside + "/KEEP.TXT").permissions(), before) << "not through a link";
    // Removing a symbolic link by its name removes the link, not the file it points to.
    std::filesystem::remove(m_host + "/LINK.TXT");
    ASSERT_EQ(dfs->Mkdir("SUB"), 0u);
    Host("SUB/S.BIN", "s");
    // The counterpart of the refusals: a name with several parts is refused for the link in it,
    // not for its depth.
    ASSERT_EQ(dfs->Open("\\\\SUB\\S.BIN", 1, &h), 0u) << "a real folder inside a name still opens";
    EXPECT_EQ(dfs->Close(h, 0), 0u);
    std::filesystem::remove(m_host + "/LINKDIR");
    std::filesystem::remove_all(outside);
}

// These functions are static and need no mounted volume, hence a plain TEST without the fixture.
TEST(DfsStdfsNames, ErrnoTextsAndNameChecks) {
    // Name and number are padded to a common width, so that the texts line up in a trace.
    EXPECT_STREQ(dfs_Stdfs::GetErrnoText(1), "EPERM                     1 Operation not permitted");
    EXPECT_STREQ(dfs_Stdfs::GetErrnoText(11), "EAGAIN                   11 Try again or Operation would block");
    EXPECT_STREQ(dfs_Stdfs::GetErrnoText(125), "ECANCELED               125 Operation Canceled");
    // Linux leaves number 41 unassigned, so there is no text and a caller must expect null.
    EXPECT_EQ(dfs_Stdfs::GetErrnoText(41), nullptr);
    // The second argument is the separator allowed between parts. "/" is refused here because it
    // would split the name on the host, and 255 characters is the longest name taken.
    EXPECT_TRUE(dfs_Stdfs::CheckName("DCIM\\100 MEDIA\\a-b_c.JPG", '\\'));
    EXPECT_FALSE(dfs_Stdfs::CheckName("A/B", '\\'));
    EXPECT_FALSE(dfs_Stdfs::CheckName("A*", '\\'));
    EXPECT_TRUE(dfs_Stdfs::CheckName(std::string(255, 'a').c_str(), '\\'));
    EXPECT_FALSE(dfs_Stdfs::CheckName(std::string(256, 'a').c_str(), '\\'));
    // Missing, existing and disk-full errors (2, 17, 28) get codes of their own; an I/O error (5)
    // gives 0xE800002, and 0 means no error.
    EXPECT_EQ(dfs_Stdfs::ReportError("open", 2, 1), 0xEF00001u);
    EXPECT_EQ(dfs_Stdfs::ReportError("open", 17, 1), 0xEF00002u);
    EXPECT_EQ(dfs_Stdfs::ReportError("open", 28, 1), 0xEF00008u);
    EXPECT_EQ(dfs_Stdfs::ReportError("open", 5, 1), 0xE800002u);
    EXPECT_EQ(dfs_Stdfs::ReportError("open", 0, 1), 0u);
}

}  // namespace dfs_stdfs_test

#include "mpr/dfs/dfs_mcmd.h"
#include "mpr/dfs/tests/dfs_fixture.h"

namespace dfs_stdfs_test {

class DfsStdfsToCard : public dfstest::CardTest {
protected:
    void SetUp() override { StartCard("dfs-stdfs-card", 32, 64); }
    // The words are taken by value, so the command gets writable strings that stay alive until it
    // returns.
    int Console(std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        return dfs_Mcmd::Dfs(static_cast<long>(argv.size()), argv.data());
    }
};

TEST_F(DfsStdfsToCard, CopyATreeTurnsStreamNamesIntoTheCardsForm) {
    std::string host = sys::host_path("/stdfs/DIR/SUB/x", true);
    // The path was asked for down to SUB/x; cutting off that tail leaves the folder that gets
    // mounted.
    host.resize(host.size() - std::string("/DIR/SUB/x").size());
    std::ofstream(host + "/DIR/00001.clpi") << "clip";
    std::ofstream(host + "/DIR/00001.mpls") << "playlist";
    std::ofstream(host + "/DIR/SUB/00001.m2ts") << std::string(70000, 'm');
    dfs_If folder("/stdfs", dfs::kVFS, 100);
    ASSERT_EQ(folder.Mount(dfs_Core::kSTDFS, nullptr), 0u);
    dfs_If* card = MountedClient();
    const char* a = folder.GetDriveText();
    const char* b = card->GetDriveText();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // NEWDIR does not exist yet, so it becomes the copy of DIR and the files lie directly in it.
    // The long endings become clpi to CPI, mpls to MPL and m2ts to MTS, to fit three characters.
    Console({"DFS", "CP", "-r", std::string(a) + "\\DIR", std::string(b) + "\\NEWDIR"});
    std::string listing = Mtools("mdir -/ -b x:/NEWDIR");
    EXPECT_NE(listing.find("X:/NEWDIR/00001.CPI"), std::string::npos) << listing;
    EXPECT_NE(listing.find("X:/NEWDIR/00001.MPL"), std::string::npos) << listing;
    EXPECT_NE(listing.find("X:/NEWDIR/SUB/00001.MTS"), std::string::npos) << listing;
    EXPECT_EQ(Mtools("mtype x:/NEWDIR/00001.MPL"), "playlist");
    // Both volumes are unmounted before fsck reads the image, so the check sees the card in its
    // final state; -n keeps it from repairing anything.
    EXPECT_EQ(folder.Unmount(0), 0u);
    ASSERT_EQ(card->Unmount(0), 0u);
    std::string fsck;
    EXPECT_EQ(fsystest::run("fsck.fat -n " + m_image, &fsck), 0) << fsck;
}

}  // namespace dfs_stdfs_test

namespace dfs_stdfs_test {

TEST_F(DfsStdfsToCard, ConsoleFormatOfACardWithALabel) {
    dfs_If* card = new dfs_If("/dev/vx", dfs::kVX, 100);
    mp_client = card;
    // The console commands below name no drive, so the client has to be the current one.
    dfs_If::SetCurrent(card);
    // AUTO without further words must not format: mdir can still read the card.
    Console({"DFS", "FORMAT", "AUTO"});
    EXPECT_NE(Mtools("mdir -b x:/").find("Cannot"), 0u) << "untouched";
    Console({"DFS", "FORMAT", "FAT", "0", "LABEL1", "ON"});
    // The card is partitioned: the volume starts where the first partition entry says.
    std::vector<uint8_t> mbr = fsystest::host_file(m_image);
    ASSERT_GE(mbr.size(), 512u);
    // Partition entries store numbers with the low byte first: bytes 00 08 00 00 give 8 << 8 =
    // 2048. Each byte is widened before its shift.
    auto le32 = [&](size_t at) {
        return UInt32{mbr[at]} | UInt32{mbr[at + 1]} << 8 | UInt32{mbr[at + 2]} << 16 | UInt32{mbr[at + 3]} << 24;
    };
    // The first partition entry starts at byte 446; its start sector is at offset 8 and its sector
    // count at offset 12.
    UInt32 first = le32(446 + 8), count = le32(446 + 12);
    std::string label, fsck, view = m_image + ".volume";
    // The sector is widened to 64 bits before it is multiplied, as a start of 8388608 sectors
    // would already overflow 32 bits.
    fsystest::run(fsystest::mtools(m_image, UInt64{first} * 512) + "mlabel -s x:", &label);
    EXPECT_NE(label.find("LABEL1"), std::string::npos) << label;
    // The partition is cut out into a file of its own, so that the checker finds a file system at
    // byte 0.
    ASSERT_EQ(fsystest::run("dd if=" + m_image + " of=" + view + " bs=512 skip=" + std::to_string(first) +
                                " count=" + std::to_string(count) + " status=none", &fsck), 0) << fsck;
    EXPECT_EQ(fsystest::fsck(view, false, &fsck), 0) << fsck;
    Console({"DFS", "MOUNT"});
    dfs_Global::DeviceInfo info{};
    EXPECT_EQ(card->GetDeviceInfo(&info), 0u);
    Console({"DFS", "GETDINF"});
    EXPECT_EQ(card->Unmount(0), 0u);
}

}  // namespace dfs_stdfs_test
