// The "DFS" console on a started media core with a FAT card that has a media id: the
// volume report of a card already mounted, a flush kind out of range, the device report
// with the id, a divide point off the allocation unit, the memory test's rounds, and the
// stream areas handed to Fsys as this process sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fs/fsys/fsys_dep.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/tests/dfs_console_fixture.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/memlib/mem_noncache.h"

namespace dfs_console_card_test {

// Each test starts with drive A: made and mounted through console commands, on a card whose media
// id is known.
class DfsConsoleCard : public dfstest::ConsoleCardTest {
protected:
    const char* MachineName() const override { return "dfs-console-card"; }
    const sim::CardProfile* Profile() const override {
        // Built once and kept for the whole run, so the pointer returned stays valid after the
        // call.
        static const sim::CardProfile profile = [] {
            sim::CardProfile p;
            // Gives 15 * (i + 1): 0x0F, 0x1E and so on up to 0xF0 for i = 15. All 16 bytes differ,
            // so a swapped or repeated byte would show in the device report.
            for (int i = 0; i < 16; ++i) p.id[i] = static_cast<uint8_t>(0x10 * i + 0x0F - i);
            return p;
        }();
        return &profile;
    }
    void SetUp() override {
        dfstest::ConsoleCardTest::SetUp();
        // The base class may have skipped the test; a return from its SetUp does not end this one,
        // and the commands below need the started machine.
        if (IsSkipped()) return;
        ASSERT_NE(Run("DFS MKDRV /dev/vx 4 60000").find(">>> A: "), std::string::npos);
        ASSERT_NE(Run("DFS MOUNT").find("Success!"), std::string::npos);
    }
    void TearDown() override {
        // Forced, because a test that stopped halfway may have left a file open. It has to run
        // before the base class takes the machine down.
        Run("DFS UNMOUNT compulsion");
        dfstest::ConsoleCardTest::TearDown();
    }
};

TEST_F(DfsConsoleCard, VolumeAndDeviceReportsOfAMountedCard) {
    std::string again = Run("DFS MOUNT");
    size_t error = again.find("## Error:");
    ASSERT_NE(error, std::string::npos) << again;
    // The first error found must be this one, so no other error line comes before it.
    EXPECT_EQ(again.find("## Error:Mounted (0x0EF10002) ##"), error) << again;
    size_t report = again.find(" - VolumeLabel           = ");
    EXPECT_NE(report, std::string::npos) << again;
    EXPECT_GT(report, error) << "the error line first, then the whole report";
    EXPECT_NE(again.find(" - PartitionSize         = "), std::string::npos) << again;

    EXPECT_NE(Run("DFS FLUSH 4").find("## Error:Invalid Parameter (0x00000001) ##"), std::string::npos);
    EXPECT_NE(Run("DFS FLUSH").find("Success!"), std::string::npos);

    std::string device = Run("DFS GETDINF");
    EXPECT_NE(device.find("deviceName   = /dev/vx"), std::string::npos) << device;
    EXPECT_NE(device.find("deviceType   = VX"), std::string::npos) << device;
    EXPECT_NE(device.find("writeProtect = OFF"), std::string::npos) << device;
    EXPECT_NE(device.find("Media ID"), std::string::npos) << device;
    // The text column shows printable bytes as characters and the others as dots: 2D 3C 4B 5A 69
    // 78 are "-<KZix", while 0F, 1E and the bytes from 87 up are dots.
    EXPECT_NE(device.find(" 00000000 | 0F 1E 2D 3C 4B 5A 69 78 87 96 A5 B4 C3 D2 E1 F0 | ..-<KZix........"),
              std::string::npos)
        << "the card's 16-byte id: " << device;
    EXPECT_NE(device.find("Success!"), std::string::npos);
}

TEST_F(DfsConsoleCard, ADividePointOffTheAllocationUnitIsRefusedBeforeAnyChange) {
    ASSERT_NE(Run("DFS MKFILE A.JPG 64K").find("Success!"), std::string::npos);
    std::string divide = Run("DFS DIVIDE A.JPG B.JPG C.JPG 5000");
    // 5000 is 0x1388. It is no multiple of 512, so it cannot lie on a sector boundary.
    EXPECT_NE(divide.find(" Err!! Posision :0x00001388"), std::string::npos) << divide;
    EXPECT_NE(divide.find("## Error:Invalid parameter (0x0E810001) ##"), std::string::npos) << divide;
    // The directory is read from the image with mtools, so the check does not rest on the
    // console's own view: A.JPG is still there and B.JPG was not made.
    std::string listing;
    fsystest::run(fsystest::mtools(m_image) + "mdir -b x:/", &listing);
    EXPECT_NE(listing.find("A.JPG"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("B.JPG"), std::string::npos) << listing;
}

TEST_F(DfsConsoleCard, TheMemoryTestReadsOneFileInRoundsUntilCtrlC) {
    ASSERT_NE(Run("DFS MKFILE M.BIN 600K").find("Success!"), std::string::npos);
    // Run before the memory set-up below on purpose: the command has to report that it got no
    // buffer and return to the prompt.
    std::string none = Run("DFS DEBUG MEMTEST \\M.BIN");
    EXPECT_NE(none.find("[DFS] ## allocate error ##\r\n"), std::string::npos)
        << "no non-cached memory before the stream area is laid out: " << none;
    ASSERT_EQ(MemInfo::Setup(0), 1u);
    // The command goes on until Ctrl-C, so the test writes the line itself and reads as far as the
    // third round instead of waiting for a prompt.
    ASSERT_GT(m_link.write("DFS DEBUG MEMTEST \\M.BIN\r"), 0u);
    std::string rounds = m_link.read_until("[DFS] @@ count = 00000003", kTimeout);
    EXPECT_NE(rounds.find("MEMTEST \\M.BIN\r\n"), std::string::npos) << rounds;
    EXPECT_NE(rounds.find("[DFS] @@ count = 00000001\r\n[DFS] @@ count = 00000002\r\n"), std::string::npos) << rounds;
    ASSERT_GT(m_link.write("\x03"), 0u);
    std::string end = rounds + m_link.read_until("MON>", kTimeout);
    // The interrupt ends the test with the same "comp error" line that a difference would. The "##
    // offset" line checked next is what tells a real difference from a stop by hand.
    EXPECT_NE(end.find("[DFS] ## comp error ##\r\n"), std::string::npos) << end;
    EXPECT_EQ(end.find("## offset = "), std::string::npos) << "the same bytes each round: " << end;

    std::string missing = Run("DFS DEBUG MEMTEST NONE.BIN");
    EXPECT_EQ(missing.find("@@ count"), std::string::npos) << "a file that does not open ends it: " << missing;
    EXPECT_EQ(missing.find("comp error"), std::string::npos) << missing;
    EXPECT_NE(Run("DFS DEBUG MEMORY").find(" * Memrory Allocation Size of DFS = 0\r\n"), std::string::npos)
        << "the 1 MiB buffer went back";
    // An unforced unmount fails while a file is open, so its success shows that both the
    // interrupted run and the failed one closed theirs.
    EXPECT_NE(Run("DFS UNMOUNT").find("Success!"), std::string::npos) << "no file left open";
}

// A file a command opened is closed with compulsion when its normal close fails: the card
// is left with no open file, and a normal unmount goes through.
TEST_F(DfsConsoleCard, AFailedCloseOfACommandsFileIsFollowedByACompulsionClose) {
    ASSERT_NE(Run("DFS MKFILE D.BIN 4K").find("Success!"), std::string::npos);
    ASSERT_NE(Run("DFS SE CHDRV /dev/vx").find("Success!"), std::string::npos);
    const struct {
        const char* line;
        const char* result;
    } commands[] = {
        {"DFS DUMP D.BIN", "## Error:Unsuccessful (0x0E800002) ##"},
        {"DFS READ D.BIN", "## Error:Unsuccessful (0x0E800002) ##"},
        {"DFS CUTOFF D.BIN 0 end", "## Error:Not supported (0x0E100004) ##"},
    };
    for (const auto& [line, result] : commands) {
        // The close error is set up anew for each command, because every round needs its own
        // failing close.
        ASSERT_NE(Run("DFS SE SET 1 CLOSE NG 0 D.BIN").find("Success!"), std::string::npos);
        std::string out = Run(line);
        EXPECT_NE(out.find(result), std::string::npos) << line << ": " << out;
        // The unforced unmount is the proof: it would be refused if the failed close had left the
        // file open.
        EXPECT_NE(Run("DFS UNMOUNT").find("Success!"), std::string::npos) << line << " left its file open";
        // Mounted again for the next round, and after the last one for the tear-down's unmount.
        ASSERT_NE(Run("DFS MOUNT").find("Success!"), std::string::npos);
    }
    // The simulated errors belong to the class, not to a client, so they are cleared before
    // another test closes a file.
    dfs_Debug::ResetSimulateError();
}

// The card reads straight into a stream area only when Fsys holds the area at the address
// the buffers have here, not at its physical one.
TEST_F(DfsConsoleCard, StreamAreasGoToFsysAtTheirMappedAddresses) {
    ASSERT_GE(Mem_NonCache::GetAreaNum(), 1u);
    UInt32 physical = 0, length = 0;
    void* logical = nullptr;
    ASSERT_EQ(Mem_NonCache::GetArea(0, &physical, &logical, &length), 1);
    ASSERT_NE(logical, nullptr);
    // If the two addresses were equal, the checks below would pass whichever of them had been
    // registered.
    ASSERT_NE(reinterpret_cast<uintptr_t>(logical), uintptr_t{physical}) << "the test needs the two to differ";
    auto* area = static_cast<UInt8*>(logical);
    EXPECT_FALSE(fsysDep_IsDirectBuffer(area, 0x40000)) << "nothing registered yet";

    Run("DFS DEBUG TORVE Set");
    EXPECT_TRUE(fsysDep_IsDirectBuffer(area, 0x40000));
    // The last 0x40000 bytes of the area are still inside. With 0x200 more the buffer ends past
    // the area and must be refused, even though it starts within it.
    EXPECT_TRUE(fsysDep_IsDirectBuffer(area + length - 0x40000, 0x40000)) << "the whole area";
    EXPECT_FALSE(fsysDep_IsDirectBuffer(area + length - 0x40000, 0x40200)) << "not past its end";
    // Entries of size 0 are passed over; in the others the start must not be the physical address.
    for (const FsysDirectArea& e : m_directBufferMPR)
        EXPECT_FALSE(e.size != 0 && e.start == uintptr_t{physical}) << "no area kept by its physical address";

    // A read into the area lands byte for byte.
    ASSERT_NE(Run("DFS MKFILE S.BIN 300K").find("Success!"), std::string::npos);
    dfs_If* client = dfs_If::GetCurrent();
    ASSERT_NE(client, nullptr);
    UInt32 h = 0, got = 0;
    ASSERT_EQ(client->Open("\\S.BIN", 1, &h), 0u);
    // 0x50000 is 327680 bytes and the read covers 307200, so 20480 marked bytes lie behind it. A
    // transfer that ran too far would overwrite the first of them, which is tested below.
    std::memset(area, 0xA5, 0x50000);
    EXPECT_EQ(client->Read(h, area, 300 * 1024, &got), 0u);
    EXPECT_EQ(got, 300u * 1024);
    // The second read goes to ordinary heap memory, outside the registered area. Equal contents
    // show that the read into the area delivered the same bytes.
    std::vector<UInt8> copy(300 * 1024);
    UInt64 at = 0;
    ASSERT_EQ(client->Seek(h, 0, 0, &at), 0u);
    ASSERT_EQ(client->Read(h, copy.data(), UInt32(copy.size()), &got), 0u);
    EXPECT_EQ(std::memcmp(copy.data(), area, copy.size()), 0);
    EXPECT_EQ(area[300 * 1024], 0xA5) << "nothing past the read";
    client->Close(h, 0);

    Run("DFS DEBUG TORVE Clear");
    // After the clear the area must no longer be taken as a direct buffer, although its memory is
    // still there.
    EXPECT_FALSE(fsysDep_IsDirectBuffer(area, 0x40000));
}

}  // namespace dfs_console_card_test

namespace dfs_console_card_test {

class DfsConsoleBigCard : public DfsConsoleCard {
protected:
    const char* MachineName() const override { return "dfs-console-big-card"; }
    // Slightly more than the 1024 MiB that FILL 1G leaves free, so about 76 MiB less the file
    // system's own space is written, which fits in one file.
    uint64_t CardMiB() const override { return 1100; }
};

TEST_F(DfsConsoleBigCard, FillLeavesTheReserveFree) {
    std::string fill = Run("DFS FILL 1G");
    EXPECT_NE(fill.find("Success!"), std::string::npos) << fill;
    std::string info = Run("DFS MOUNT INFO");
    size_t at = info.find(" - freeSpaceSizeForMovie = ");
    ASSERT_NE(at, std::string::npos) << info;
    // 27 is the length of the label, and the label searched for below is equally long. The number
    // parsed is a count of sectors, so it needs the sector size to become bytes.
    UInt64 sectors = std::stoull(info.substr(at + 27));
    at = info.find(" - Sector(Cluster) Size  = ");
    ASSERT_NE(at, std::string::npos) << info;
    UInt64 sectorSize = std::stoull(info.substr(at + 27));
    EXPECT_LE(sectors * sectorSize, UInt64{1} << 30) << "filled down to the reserve";
    // Allows at most 4 MiB less than the reserve, so a fill that ran on past it would fail here.
    EXPECT_GT(sectors * sectorSize, (UInt64{1} << 30) - (UInt64{4} << 20)) << "and no further";
    std::string listing;
    fsystest::run(fsystest::mtools(m_image) + "mdir -a -b x:/FILL_DIR", &listing);
    EXPECT_NE(listing.find("X:/FILL_DIR/DMY00000.BIN"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("DMY00001.BIN"), std::string::npos) << "one file took all above the reserve: " << listing;
    std::string mdir;
    fsystest::run(fsystest::mtools(m_image) + "mdir x:/FILL_DIR/DMY00000.BIN", &mdir);
    // A size of 0 would stand between blanks in the listing, so its absence shows that the file
    // has contents.
    EXPECT_EQ(mdir.find(" 0 "), std::string::npos) << "written whole: " << mdir;
    // The volume is unmounted before fsck reads the image, so that the check sees its final state.
    ASSERT_NE(Run("DFS UNMOUNT").find("Success!"), std::string::npos);
    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;
}

}  // namespace dfs_console_card_test

namespace dfs_console_card_test {

// A card with about 3.5 GiB free (a sparse image: only the written files take room on the
// host, and they are removed with the machine).
class DfsConsoleHugeCard : public DfsConsoleCard {
protected:
    const char* MachineName() const override { return "dfs-console-huge-card"; }
    uint64_t CardMiB() const override { return 3592; }
    // The free space for movies, in bytes.
    UInt64 FreeBytes() {
        std::string info = Run("DFS MOUNT INFO");
        size_t at = info.find(" - freeSpaceSizeForMovie = ");
        size_t size = info.find(" - Sector(Cluster) Size  = ");
        // When a label is absent the failure is recorded and 0 returned; the lower bound tested
        // first by the caller then stops the test.
        if (at == std::string::npos || size == std::string::npos) {
            ADD_FAILURE() << info;
            return 0;
        }
        return std::stoull(info.substr(at + 27)) * std::stoull(info.substr(size + 27));
    }
};

// FILL 1G with 3.5 GiB free: files of 1 GiB, 1 GiB and the half GiB above the reserve, each
// named from the folder's entry count at its creation, and 1 GiB left.
TEST_F(DfsConsoleHugeCard, FillWritesWholeGibibytesThenTheRestAboveTheReserve) {
    constexpr UInt64 kGiB = UInt64{1} << 30;
    const UInt64 before = FreeBytes();
    // 3.5 GiB is 3584 MiB, and the window is 8 MiB to either side. The file count and sizes below
    // hold only for a start within it.
    ASSERT_GT(before, 3 * kGiB + kGiB / 2 - (UInt64{8} << 20)) << "about 3.5 GiB free";
    ASSERT_LT(before, 3 * kGiB + kGiB / 2 + (UInt64{8} << 20)) << "about 3.5 GiB free";
    std::string fill = Run("DFS FILL 1G");
    EXPECT_NE(fill.find("Success!"), std::string::npos) << fill;
    const UInt64 after = FreeBytes();
    EXPECT_LE(after, kGiB) << "filled down to the reserve";
    EXPECT_GT(after, kGiB - (UInt64{4} << 20)) << "and no further";
    std::string listing;
    fsystest::run(fsystest::mtools(m_image) + "mdir -a -b x:/FILL_DIR", &listing);
    for (const char* name : {"DMY00000.BIN", "DMY00001.BIN", "DMY00002.BIN"})
        EXPECT_NE(listing.find(std::string("X:/FILL_DIR/") + name), std::string::npos) << name << ": " << listing;
    // 3584 MiB less the 1024 MiB reserve leaves 2560 to fill: two files of 1024 and one of 512. A
    // fourth name would mean that the split or the stop went wrong.
    EXPECT_EQ(listing.find("DMY00003.BIN"), std::string::npos) << listing;
    auto size_of = [&](const char* name) {
        std::string out;
        fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/FILL_DIR/" + name, &out);
        // "DMY00000 BIN 1073741824 2026-..." : the number behind the extension.
        size_t at = out.find(" BIN ");
        if (at == std::string::npos) return UInt64{0};
        std::string digits;
        // Starts behind the 5 characters of " BIN ", skips leading blanks and stops at the first
        // other character after the digits, so the year that follows is not joined to the size. No
        // digits at all give 0.
        for (char c : out.substr(at + 5)) {
            if (c >= '0' && c <= '9') digits += c;
            else if (c != ' ' || !digits.empty()) break;
        }
        return digits.empty() ? UInt64{0} : UInt64{std::stoull(digits)};
    };
    EXPECT_EQ(size_of("DMY00000.BIN"), kGiB);
    EXPECT_EQ(size_of("DMY00001.BIN"), kGiB);
    // The third file takes what remains, which depends on the file system's own space, so it gets
    // a window around 512 MiB where the first two must match exactly.
    const UInt64 third = size_of("DMY00002.BIN");
    EXPECT_GT(third, kGiB / 2 - (UInt64{8} << 20)) << "about half a GiB";
    EXPECT_LT(third, kGiB / 2 + (UInt64{8} << 20)) << "about half a GiB";
    ASSERT_NE(Run("DFS UNMOUNT").find("Success!"), std::string::npos);
    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;
}

}  // namespace dfs_console_card_test
