// The "DFS" console's grammar, parameter switches and volume commands on a started media
// core, with a host folder mounted as a drive.
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/sys/sys.h"

namespace dfs_console_volume_test {

// Runs DFS commands against a host folder mounted as a drive, then compares the console's text
// with what the host's own file calls see in that folder. DfsConsoleVolume gives a started console
// without a drive; DfsConsoleFiles adds the drive and the mount in SetUp and unmounts before the
// base class tears down. The console carries state from line to line, such as the current drive,
// its folder, an open file and remembered arguments, so the commands within a case depend on their
// order.
class DfsConsoleVolume : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "dfs-console-volume"; }
};

TEST_F(DfsConsoleVolume, GrammarAndSwitches) {
    // The switches live as long as the process: write verify goes back as the case found it.
    struct KeepWriteVerify {
        // Copied when keep is declared, before the first SETWV line changes the switch; the
        // destructor puts it back however the case is left.
        UInt8 kept = dfs_Param::m_writeVerify;
        ~KeepWriteVerify() { dfs_Param::m_writeVerify = kept; }
    } keep;
    EXPECT_NE(Run("DFS").find(": Few argument(s)."), std::string::npos);
    std::string names = Run("DFS ?");
    // Counts hits rather than checking name by name, so one failure prints the whole list once.
    // The total must equal the eleven names in the loop.
    int found = 0;
    for (const char* n : {"ATTRIB", "CD", "CP", "CHDRV", "CUTOFF", "FILL", "F2M", "GETUFINT", "MKFILE", "SETWV", "VXX"})
        found += names.find(n) != std::string::npos;
    EXPECT_EQ(found, 11) << names;
    EXPECT_NE(Run("DFS NOSUCH").find("???"), std::string::npos);
    std::string rem = Run("DFS REM MOUNT x");
    // Equal first and last positions mean the word does not occur twice. A MOUNT that was run
    // instead of being taken as a remark would also be expected to print Success, which the next
    // check rules out.
    EXPECT_EQ(rem.find("MOUNT"), rem.rfind("MOUNT")) << "the echo of the line only: " << rem;
    EXPECT_EQ(rem.find("Success"), std::string::npos);
    std::string q = Run("DFS Q:");
    EXPECT_NE(q.find("### Not exist drive letter ###"), std::string::npos) << q;
    EXPECT_NE(q.find("       FSM    P DevType DeviceName       CurDir"), std::string::npos);
    // The message belongs to a console without a current drive. If one is current, MOUNT would act
    // on it, so the check is left out.
    if (dfs_If::GetCurrent() == nullptr) {
        EXPECT_NE(Run("DFS MOUNT").find("### not exist currrent drive ###"), std::string::npos);
    }
    EXPECT_NE(Run("DFS SETETL 0").find(" AVCHD Error Tolerance Level : 03"), std::string::npos);
    // A word that is neither ON nor OFF gets the parameter error, but the state is still printed
    // and write verify reads 1 afterwards.
    std::string wv = Run("DFS SETWV maybe");
    EXPECT_NE(wv.find(" Write Verify : ON"), std::string::npos) << wv;
    EXPECT_NE(wv.find("(0x0E810001)"), std::string::npos) << wv;
    EXPECT_EQ(dfs_Param::m_writeVerify, 1);
    EXPECT_NE(Run("DFS SETWV OFF").find(" Write Verify : OFF"), std::string::npos);
    EXPECT_NE(Run("DFS ERR 0").find("00000000"), std::string::npos);
    EXPECT_NE(Run("DFS ERR 1").find("## Error:Invalid Parameter (0x00000001) ##"), std::string::npos);
}

TEST_F(DfsConsoleVolume, AHostFolderMountsAndReportsItsVolume) {
    std::string host = sys::host_path("/stdfs/x", true);
    // Drops the trailing "/x", two characters, to leave the folder behind the mount: a path ending
    // in "stdfs/x" becomes one ending in "stdfs".
    host.resize(host.size() - 2);
    std::string made = Run("DFS MKDRV /stdfs 20");
    ASSERT_NE(made.find("/stdfs"), std::string::npos) << made;
    // Taken after MKDRV and before MOUNT, so the difference of one seen later belongs to the mount
    // alone and must disappear again with UNMOUNT.
    UInt32 before = dfs_MemManager::GetInstanceNum();
    std::string mounted = Run("DFS MOUNT");
    EXPECT_NE(mounted.find("Success!"), std::string::npos) << mounted;
    EXPECT_NE(mounted.find(" Standard File System. [Version = 0x0100(0100)]"), std::string::npos) << mounted;
    EXPECT_NE(mounted.find(" - VolumeLabel           = \"Unknown\""), std::string::npos) << mounted;
    struct statvfs fs {};
    // The expected sizes are asked of the host at run time because they depend on the disk holding
    // the folder.
    ASSERT_EQ(::statvfs(host.c_str(), &fs), 0);
    char expected[64];
    // The bracket after the number marks where it ends, so an expected 4096 cannot be satisfied by
    // a printed 40960.
    std::snprintf(expected, sizeof expected, " - Sector(Cluster) Size  = %lu [", static_cast<unsigned long>(fs.f_bsize));
    EXPECT_NE(mounted.find(expected), std::string::npos) << mounted;
    std::snprintf(expected, sizeof expected, " - PartitionSize         = %lu [", static_cast<unsigned long>(fs.f_blocks));
    EXPECT_NE(mounted.find(expected), std::string::npos) << mounted;
    EXPECT_NE(mounted.find("Mount time :"), std::string::npos);
    EXPECT_EQ(dfs_MemManager::GetInstanceNum(), before + 1) << "the mount's own budget";
    // Mounting a mounted drive is an error, yet the volume report is still printed and the first
    // mount stays usable for the commands below.
    std::string again = Run("DFS MOUNT");
    EXPECT_NE(again.find("(0x0EF10002) ##"), std::string::npos) << again;
    EXPECT_NE(again.find(" - VolumeLabel           = "), std::string::npos) << "the report follows";
    std::string memory = Run("DFS DEBUG MEMORY");
    EXPECT_NE(memory.find(" - Memory Allocation Size of the target instance = "), std::string::npos) << memory;

    EXPECT_NE(Run("DFS FORMAT AUTO").find("(0x0E810001) ##"), std::string::npos);
    EXPECT_NE(Run("DFS FLUSH 4").find("## Error:Invalid Parameter (0x00000001) ##"), std::string::npos);
    EXPECT_NE(Run("DFS FLUSH 5").find("Normal(QC)"), std::string::npos);
    // The unknown word must be refused without unmounting, or the plain UNMOUNT after it would
    // have nothing left to succeed on.
    EXPECT_NE(Run("DFS UNMOUNT sideways").find("(0x0E810001) ##"), std::string::npos);
    EXPECT_NE(Run("DFS UNMOUNT").find("Success!"), std::string::npos);
    EXPECT_EQ(dfs_MemManager::GetInstanceNum(), before);
    std::string after = Run("DFS DEBUG MEMORY");
    // The total printed by the command is one above what GetInstanceNum returns here: with 3
    // before the mount, the report shows 4.
    EXPECT_NE(after.find(" * Total Number of instances = " + std::to_string(before + 1)), std::string::npos) << after;
    // Unmounting leaves the drive in place, so GetCurrent still gives an object to ask for its
    // letter. The case does not assume which letter MKDRV chose.
    Run("DFS RMDRV " + std::string(dfs_If::GetCurrent()->GetDriveText()));
}

}  // namespace dfs_console_volume_test

namespace dfs_console_volume_test {

// Gives each case a mounted, current drive plus m_host, the same folder as the host sees it. A
// failed mount is a fatal failure in SetUp, so the test body is skipped while TearDown still runs.
class DfsConsoleFiles : public DfsConsoleVolume {
protected:
    void SetUp() override {
        DfsConsoleVolume::SetUp();
        m_host = sys::host_path("/stdfs/x", true);
        m_host.resize(m_host.size() - 2);
        Run("DFS MKDRV /stdfs 20");
        ASSERT_NE(Run("DFS MOUNT").find("Success!"), std::string::npos);
    }
    void TearDown() override {
        // The unmount is a console command and needs the running console, so it goes before the
        // base class's TearDown.
        Run("DFS UNMOUNT compulsion");
        DfsConsoleVolume::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the content is written out
    // before the next console command. The folder in the name must already exist, since a stream
    // does not create it.
    void Host(const std::string& name, const std::string& content) { std::ofstream(m_host + "/" + name) << content; }
    std::string m_host;
};

TEST_F(DfsConsoleFiles, DumpPagesThroughAFileInAlignedReads) {
    std::string data(1200, 'd');
    // Makes each byte follow from its offset, so a dump row shows whether it came from the right
    // place. Offset 992 gives 992 % 26 = 4, the letter E.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('A' + i % 26);
    Host("DATA.BIN", data);
    std::string out = Run("DFS DUMP DATA.BIN 0 1000");
    EXPECT_NE(out.find("DATA.BIN 0 1000 256 0"), std::string::npos) << out;
    EXPECT_NE(out.find(" 00000300 | "), std::string::npos) << "the fourth read begins at 768";
    // With reads of 256 bytes, three cover 768 and the fourth takes the remaining 232. The last
    // row starts at 0x3E0, or 992, and holds the eight bytes up to 999; the rest of it is padding.
    EXPECT_NE(out.find(" 000003E0 | 45 46 47 48 49 4A 4B 4C                         | EFGHIJKL        "), std::string::npos)
        << "232 bytes end at 999: " << out;
    EXPECT_EQ(out.find(" 000003F0 |"), std::string::npos);
    // Offset 300 is 0x12C, twelve bytes into the row at 0x120. The row keeps its aligned address
    // and its first twelve columns stay blank.
    out = Run("DFS DUMP DATA.BIN 300 16");
    EXPECT_NE(out.find(" 00000120 |                                     "), std::string::npos) << out;
}

TEST_F(DfsConsoleFiles, DirectoriesAttributesRemovalAndTouch) {
    Host("A.TXT", "a");
    Host("B.TXT", "b");
    EXPECT_NE(Run("DFS MKDIR SUB").find("Success!"), std::string::npos);
    std::string ls = Run("DFS LS");
    EXPECT_NE(ls.find(" total 3 files(directories)."), std::string::npos) << ls;
    EXPECT_NE(ls.find(" D-     SUB"), std::string::npos) << ls;
    EXPECT_NE(Run("DFS CHMOD -w A.TXT").find("Success!"), std::string::npos);
    std::filesystem::perms writable = std::filesystem::perms::owner_write;
    EXPECT_EQ(std::filesystem::status(m_host + "/A.TXT").permissions() & writable, std::filesystem::perms::none);
    EXPECT_NE(Run("DFS ATTRIB +Q B.TXT").find("(0x0E810001)"), std::string::npos);
    // The pattern also matches the read-only A.TXT and the folder SUB. Both are passed over
    // without turning the answer into an error.
    std::string rm = Run("DFS RM *");
    EXPECT_NE(rm.find("Success!"), std::string::npos) << rm;
    EXPECT_TRUE(std::filesystem::exists(m_host + "/A.TXT")) << "read-only: skipped";
    EXPECT_FALSE(std::filesystem::exists(m_host + "/B.TXT"));
    EXPECT_TRUE(std::filesystem::exists(m_host + "/SUB"));
    // The folder is skipped with a message, but the pattern goes on to A.TXT, which becomes
    // writable again.
    EXPECT_NE(Run("DFS CHMOD +w *").find("[ChmodProc] SUB skip."), std::string::npos);
    EXPECT_NE(std::filesystem::status(m_host + "/A.TXT").permissions() & writable, std::filesystem::perms::none);
    // Sets the time 400 days back, so that only a real change by TOUCH can bring it within five
    // seconds of the clock compared below.
    std::filesystem::last_write_time(m_host + "/A.TXT", std::filesystem::file_time_type::clock::now() -
                                                             std::chrono::hours(24 * 400));
    EXPECT_NE(Run("DFS TOUCH A.TXT").find("Success!"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((m_host + "/A.TXT").c_str(), &st), 0);
    EXPECT_LT(std::llabs(static_cast<long long>(st.st_mtime) - sys::realtime_ns() / 1000000000), 5) << "the camera clock";
    EXPECT_NE(Run("DFS TOUCH NONE.TXT").find("(0x0EF00001)"), std::string::npos);
    EXPECT_NE(Run("DFS CD SUB").find("\\SUB"), std::string::npos);
    EXPECT_NE(Run("DFS PWD").find("\\SUB"), std::string::npos);
    // SUB is given as a relative name, so the current folder has to be the root again before RMDIR
    // can find it.
    Run("DFS CD \\");
    EXPECT_NE(Run("DFS RMDIR SUB").find("Success!"), std::string::npos);
    EXPECT_NE(Run(std::string("DFS RM ") + std::string(300, 'x')).find("(0x0E810001)"), std::string::npos);
}

}  // namespace dfs_console_volume_test

namespace dfs_console_volume_test {

TEST_F(DfsConsoleFiles, MkfileReadAndFill) {
    EXPECT_NE(Run("DFS MKFILE T.BIN 1M").find("Success!"), std::string::npos);
    std::ifstream in(m_host + "/T.BIN", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 1048576u);
    // The explicit length 7 is needed because the expected bytes begin with zero, where a plain C
    // string would end. The four bytes at 0x8000 hold 1, those at the file's start hold 0.
    EXPECT_EQ(bytes.substr(0x8000, 7), std::string("\x00\x00\x00\x01\x04\x05\x06", 7));
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x00\x00", 4));
    // Quick creation seeks to 1048576 - 1 = 1048575 and writes there, which is enough to give the
    // file its full size.
    EXPECT_NE(Run("DFS MKFILE Q.BIN 1M -q").find(" - SeekPoint  = 1048575"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(m_host + "/Q.BIN"), 1048576u) << "one byte written at the end";
    std::string help = Run("DFS MKFILE T.BIN 100 -h");
    size_t rows = 0;
    // Counts option rows by the line break and indent before each dash. Moving on by one from each
    // match keeps the loop from finding the same row again.
    for (size_t at = help.find("\r\n  -"); at != std::string::npos; at = help.find("\r\n  -", at + 1)) ++rows;
    EXPECT_EQ(rows, 17u) << help;
    EXPECT_NE(help.find("  -b [BufferSize]  : Set BufferSize ex) 1M@2048"), std::string::npos) << help;
    EXPECT_NE(Run("DFS MKFILE T.BIN 1M -b 0").find("## Error:Invalid Parameter (0x00000001) ##"), std::string::npos);

    // The echo shows the values in use: 64K becomes 65536, and the 0 after the @ comes out as
    // 4096.
    std::string read = Run("DFS READ T.BIN -b 64K@0");
    EXPECT_NE(read.find("65536@4096"), std::string::npos) << read;
    EXPECT_NE(read.find("Read time  :"), std::string::npos) << read;
    EXPECT_EQ(read.find("## Error"), std::string::npos) << read;
    std::string bad = Run("DFS READ T.BIN -x");
    EXPECT_NE(bad.find(" Unrecognize option : -x"), std::string::npos);
    EXPECT_NE(bad.find("  -b [BufferSize] : Set BufferSize ex) 1M@2048"), std::string::npos);
    EXPECT_NE(bad.find("## Error:Invalid Parameter (0x00000001) ##"), std::string::npos);

    // A host folder keeps quick-created files sparse: FILL stops when a file took nothing.
    std::string fill = Run("DFS FILL 1G");
    // Numbering starts at DMY00000.BIN. With DMY00002.BIN absent, the command gave up by the
    // second file instead of going on towards 1G.
    EXPECT_NE(fill.find("(0x0E800002)"), std::string::npos) << fill;
    EXPECT_TRUE(std::filesystem::exists(m_host + "/FILL_DIR/DMY00000.BIN"));
    EXPECT_FALSE(std::filesystem::exists(m_host + "/FILL_DIR/DMY00002.BIN"));
}

}  // namespace dfs_console_volume_test

namespace dfs_console_volume_test {

TEST_F(DfsConsoleFiles, CopyTreesWithinOneDriveKeepEachSidesFolder) {
    // Creates both levels first, because Host writes files but makes no folders.
    std::filesystem::create_directories(m_host + "/DIR/SUB");
    Host("DIR/00001.CPI", "clip information");
    Host("DIR/SUB/00001.MTS", std::string(100000, 's'));
    Host("X.BIN", "x-data");
    std::string cp = Run("DFS CP -r DIR NEWDIR");
    EXPECT_NE(cp.find("Success!"), std::string::npos) << cp;
    EXPECT_NE(cp.find("Mkdir \\NEWDIR"), std::string::npos) << cp;
    // Copying changes the extension on the way: .CPI arrives as .clpi, and .MTS in the subfolder
    // as .m2ts.
    std::ifstream clip(m_host + "/NEWDIR/00001.clpi");
    std::string text((std::istreambuf_iterator<char>(clip)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "clip information") << "a host folder keeps the stream names in their long form";
    EXPECT_EQ(std::filesystem::file_size(m_host + "/NEWDIR/SUB/00001.m2ts"), 100000u);
    // Source and destination are one file here. Opening it for writing with truncation would lose
    // the six bytes of "x-data" before they were read.
    std::string self = Run("DFS CP -f -c X.BIN X.BIN");
    EXPECT_NE(self.find("Success!"), std::string::npos) << self;
    EXPECT_EQ(std::filesystem::file_size(m_host + "/X.BIN"), 6u) << "nothing truncated onto itself";
    Run("DFS CD DIR");
    // The source is named from the root and the destination relative to DIR, so each side needs
    // its own folder during the copy. PWD afterwards must still give DIR.
    EXPECT_NE(Run("DFS CP \\X.BIN COPY.BIN").find("Success!"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(m_host + "/DIR/COPY.BIN")) << "into the destination's folder";
    EXPECT_NE(Run("DFS PWD").find("\\DIR"), std::string::npos) << "the folder is given back";
    EXPECT_NE(Run("DFS CP NONE.BIN Y.BIN").find("(0x0E810001)"), std::string::npos);
    EXPECT_NE(Run("DFS CP A").find(": Few argument(s)."), std::string::npos);
}

}  // namespace dfs_console_volume_test

namespace dfs_console_volume_test {

TEST_F(DfsConsoleFiles, VideoStructureCommandsEndInTheBackEndsAnswer) {
    // These lines have acceptable arguments, so they get as far as the volume, which answers
    // 0x0E100004. The lines after the loop show malformed input ending earlier, with the parameter
    // error or the missing-argument text.
    for (const char* line : {"DFS VF MKVTS 1", "DFS VF MKVMG", "DFS VF LOVMG", "DFS VF LOVTS 1", "DFS VF RMVTS 1",
                             "DFS VF RDVTS 1 20", "DFS VF RDVMG 0", "DFS VXX LAYOUT VTS1", "DFS VXX TRUNCATE"}) {
        EXPECT_NE(Run(line).find("## Error:Not supported (0x0E100004) ##"), std::string::npos) << line;
    }
    EXPECT_NE(Run("DFS VXX LAYOUT XYZ").find("(0x0E810001)"), std::string::npos);
    EXPECT_NE(Run("DFS VF RDVTS 1 7").find("(0x0E810001)"), std::string::npos);
    EXPECT_NE(Run("DFS VF MKVTS").find(": Few argument(s)."), std::string::npos);
    EXPECT_NE(Run("DFS VF FINALIZE").find("(0x0E100004)"), std::string::npos);
}

}  // namespace dfs_console_volume_test

namespace dfs_console_volume_test {

// The item readers remember their values from line to line; another VTS or item starts again
// at offset 0 with 256 bytes and no pass-through, unless the line gives them.
TEST_F(DfsConsoleFiles, TheItemReadersRememberTheirValuesUntilTheItemChanges) {
    // The rows run in order and each builds on the one before. Numbers are hexadecimal, and the
    // echo gives the VTS (0 for RDVMG), offset, size and pass-through. Item 0 of VTS 2 takes
    // offset 30; changing to item 10 puts it back to 0. Returning to VTS 1 does not bring back its
    // earlier 10 and 20.
    const struct {
        const char* line;
        const char* echo;
    } kLines[] = {
        {"DFS VF RDVTS 1 0 10 20 1", "1 00000010 00000020 1\r\n"},
        {"DFS VF RDVTS", "1 00000010 00000020 1\r\n"},
        {"DFS VF RDVTS 2", "2 00000000 00000100 0\r\n"},
        {"DFS VF RDVTS 2 0 30", "2 00000030 00000100 0\r\n"},
        {"DFS VF RDVTS 2 10", "2 00000000 00000100 0\r\n"},
        {"DFS VF RDVTS 1 0", "1 00000000 00000100 0\r\n"},  // the values the console starts with
        {"DFS VF RDVMG 0 40 10", "0 00000040 00000010 0\r\n"},
        {"DFS VF RDVMG 31", "0 00000000 00000100 0\r\n"},
        {"DFS VF RDVMG 0", "0 00000000 00000100 0\r\n"},
    };
    for (const auto& l : kLines) {
        const std::string said = Run(l.line);
        // The echo carries the values in use and is present even though the command then fails, so
        // remembering can be checked without a video structure to read.
        EXPECT_NE(said.find(l.echo), std::string::npos) << l.line << ": " << said;
        EXPECT_NE(said.find("(0x0E100004)"), std::string::npos) << "the card has no video structure: " << said;
        EXPECT_EQ(said.find("Read "), std::string::npos) << "nothing is read: " << said;
    }
}

}  // namespace dfs_console_volume_test

namespace dfs_console_volume_test {

TEST_F(DfsConsoleFiles, RawAddressesOnlyInsideTheMappedMemory) {
    Host("M.BIN", "0123456789");
    // The address is refused before the output file is created, so a bad M2F leaves no empty
    // OUT.BIN behind.
    EXPECT_NE(Run("DFS M2F 1000 10 OUT.BIN").find("(0x0E810001)"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_host + "/OUT.BIN"));
    EXPECT_NE(Run("DFS F2M M.BIN 1000 10").find("(0x0E810001)"), std::string::npos);
    EXPECT_NE(Run("DFS LN M.BIN N.BIN").find("(0x0E100004)"), std::string::npos);
    // One argument is too few here, and the answer is the usage line.
    EXPECT_NE(Run("DFS DIVIDE A").find("DIVIDE <TargetFileName>"), std::string::npos);
    EXPECT_NE(Run("DFS CUTOFF M.BIN 0").find("(0x0E810001)"), std::string::npos);
}

}  // namespace dfs_console_volume_test

namespace dfs_console_volume_test {

TEST_F(DfsConsoleFiles, TheFileSubConsoleDrivesOneFile) {
    Host("F.BIN", "0123456789");
    // The sub-console keeps one open file between lines. Reading before Open is a parameter error,
    // and a second Open is turned away while the first file is held.
    EXPECT_NE(Run("DFS FILE Read").find("(0x0E810001)"), std::string::npos) << "no file open";
    EXPECT_NE(Run("DFS FILE Open -w F.BIN").find("Success!"), std::string::npos);
    EXPECT_NE(Run("DFS FILE Open F.BIN").find("already opened."), std::string::npos);
    // The end of the ten-byte file is position 10, and -5 moves back from there to 5. Writing
    // three q's then replaces bytes 5 to 7, so the length stays 10.
    EXPECT_NE(Run("DFS FILE Seek -e").find("Result Pos = 10"), std::string::npos);
    EXPECT_NE(Run("DFS FILE Seek -5").find("Result Pos = 5"), std::string::npos);
    EXPECT_NE(Run("DFS FILE Write 3 q").find("Success!"), std::string::npos);
    EXPECT_NE(Run("DFS FILE Fstat").find("file length       = 0000000A,10"), std::string::npos);
    EXPECT_NE(Run("DFS FILE Close").find("Success!"), std::string::npos);
    // The host reads the file after Close, when the console no longer holds it. The digits on both
    // sides of the q's show that the write neither shifted nor cut the content.
    std::ifstream in(m_host + "/F.BIN");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "01234qqq89");
    // An unknown log name is answered with the list of logs.
    EXPECT_NE(Run("DFS DEBUG LOG NOSUCH").find(" HISTORY: Function History"), std::string::npos);
}

}  // namespace dfs_console_volume_test
