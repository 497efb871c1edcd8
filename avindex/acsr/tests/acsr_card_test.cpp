// The accessor's file interface on a mounted card: a file's whole round (create, write,
// seek, size, read, status, attributes, removal) read back with mtools, the free space in
// bytes and megabytes, and the log records of a failing call. Each case mounts a card
// image on a machine of its own, so each runs in its own process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "sim/testkit/testkit.h"

namespace {

// Fixture that mounts a new FAT card image and opens the log. Cases work through the mounted
// letter, then unmount and inspect the image file with outside tools, so what is checked is what
// reached the medium.
class AviAcsrCard : public ::testing::Test {
protected:
    void SetUp() override {
        // The tools are asked for before the mount, because the cases run them on the image at
        // their end.
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mattrib");
        m_letter = fsystest::mount_card("avi-acsr-card", &m_image);
        ASSERT_NE(m_letter, 0);
        CS_AviLog::SetLevel(2);
        // The log has to be open before the first file call, or the records of a failing call
        // could not be read back from its device.
        CS_AviLog::Open(nullptr);
        CS_AviFileIf::Init();
    }
    void TearDown() override {
        CS_AviLog::Close();
        // The letter is 0 if the mount failed or if the case has already unmounted the card to
        // look at its image, so the card is not unmounted twice.
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    std::string P(const std::string& rest) const { return std::string(1, m_letter) + ":" + rest; }
    // Runs one mtools command on the image, which the commands address as drive x:. It is meant
    // for after the unmount. The output is returned even if the command failed, so the caller's
    // checks can still show it.
    std::string Tool(const std::string& command) {
        std::string out;
        int rc = fsystest::run(fsystest::mtools(m_image) + command, &out);
        EXPECT_EQ(rc, 0) << command << "\n" << out;
        return out;
    }
    std::string m_image;
    char m_letter = 0;
};

TEST_F(AviAcsrCard, AFileIsWrittenSoughtSizedReadAndMarkedOnTheCard) {
    ASSERT_EQ(CS_AviFileIf::Mkdir(P("/AVF_INFO").c_str()), 0u);
    void* h = nullptr;
    // Mode 3 creates the file in the folder just made and gives a handle for both writing and
    // reading, so the whole round runs on one handle.
    ASSERT_EQ(CS_AviFileIf::Open(P("/AVF_INFO/AVIN0001.BNP").c_str(), 3, &h), 0u);
    std::vector<uint8_t> data = fsystest::pattern(5000, 17);
    uint32_t count = 0;
    ASSERT_EQ(CS_AviFileIf::Write(h, data.data(), 5000, &count), 0u);
    EXPECT_EQ(count, 5000u);
    uint64_t size = 0, at = 0;
    // The third argument is the origin: 0 counts from the start, 1 from the current position, 2
    // from the end. A move of -10 from the end of 5000 bytes therefore gives 4990, and an origin
    // of 3 is refused.
    ASSERT_EQ(CS_AviFileIf::Seek(h, 1000, 0, &at), 0u);
    EXPECT_EQ(at, 1000u);
    ASSERT_EQ(CS_AviFileIf::GetFileSize(h, &size), 0u);
    EXPECT_EQ(size, 5000u);
    std::vector<uint8_t> back(100);
    ASSERT_EQ(CS_AviFileIf::Read(h, back.data(), 100, &count), 0u) << "the size leaves the position where it was";
    EXPECT_EQ(count, 100u);
    // The bytes must be those from offset 1000 on. Had the size query moved the position, the read
    // would have returned other bytes or met the end.
    EXPECT_EQ(0, std::memcmp(back.data(), data.data() + 1000, 100));
    ASSERT_EQ(CS_AviFileIf::Seek(h, -10, 2, &at), 0u);
    EXPECT_EQ(at, 4990u);
    EXPECT_EQ(CS_AviFileIf::Seek(h, 0, 3, &at), CS_AVI_FILE_ERR_PARAM);
    ASSERT_EQ(CS_AviFileIf::Close(h, 0), 0u);

    // Only read-only, hidden, system and archive go to the medium.
    ASSERT_EQ(CS_AviFileIf::Chmod(P("/AVF_INFO/AVIN0001.BNP").c_str(), 0xFF & ~0x01), 0u);
    CS_AviFileStat st{};
    ASSERT_EQ(CS_AviFileIf::Stat(P("/AVF_INFO/AVIN0001.BNP").c_str(), &st), 0u);
    EXPECT_EQ(st.kind, CS_AVI_ENTRY_FILE);
    EXPECT_EQ(st.size, 5000u);
    // The mask 0xFF & ~0x01 is 0xFE, so read-only in element 0 is off, and hidden, system and
    // archive in elements 1 to 3 are on.
    EXPECT_EQ(st.attributes[0], 0);
    EXPECT_EQ(st.attributes[1], 1);
    EXPECT_EQ(st.attributes[2], 1);
    EXPECT_EQ(st.attributes[3], 1);
    EXPECT_GE(st.dateTime[kCsAviModified].year, 1980);
    CS_AviFileStat folder{};
    ASSERT_EQ(CS_AviFileIf::Stat(P("/AVF_INFO").c_str(), &folder), 0u);
    EXPECT_EQ(folder.kind, CS_AVI_ENTRY_FOLDER);
    // The card is unmounted before mtools and fsck open the image, so they see the finished file
    // system and not one still in use. Setting the letter to 0 tells TearDown that this is done.
    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string attrib = Tool("mattrib x:/AVF_INFO/AVIN0001.BNP");
    EXPECT_NE(attrib.find("A"), std::string::npos) << attrib;
    EXPECT_NE(attrib.find("S"), std::string::npos) << attrib;
    EXPECT_NE(attrib.find("H"), std::string::npos) << attrib;
    EXPECT_EQ(attrib.find("R"), std::string::npos) << attrib;
    std::string dir = Tool("mdir -a x:/AVF_INFO");
    EXPECT_NE(dir.find("5000"), std::string::npos) << dir;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(AviAcsrCard, APositionPastTheEndReadsTheEndAndAWriteThereFillsTheGapWithZeros) {
    ASSERT_EQ(CS_AviFileIf::Mkdir(P("/AVF_INFO").c_str()), 0u);
    void* h = nullptr;
    ASSERT_EQ(CS_AviFileIf::Open(P("/AVF_INFO/AVIN0001.BNP").c_str(), 3, &h), 0u);
    std::vector<uint8_t> head = fsystest::pattern(100, 3);
    uint32_t count = 0;
    ASSERT_EQ(CS_AviFileIf::Write(h, head.data(), 100, &count), 0u);
    uint64_t at = 0, size = 0;
    // The file has 100 bytes. The seek to 40000 succeeds and is only remembered: the relative move
    // that follows counts from 40000, not from the real end.
    ASSERT_EQ(CS_AviFileIf::Seek(h, 40000, 0, &at), 0u);
    EXPECT_EQ(at, 40000u);
    ASSERT_EQ(CS_AviFileIf::Seek(h, -1, 1, &at), 0u) << "moved from the kept position";
    EXPECT_EQ(at, 39999u);
    ASSERT_EQ(CS_AviFileIf::GetFileSize(h, &size), 0u);
    EXPECT_EQ(size, 100u) << "a seek alone does not lengthen the file";
    uint8_t byte = 0xEE;
    // A read out there gives the end-of-file error with a count of 0 and does not disturb the
    // position: the write after it lands at 39999, which makes the file 40000 bytes long.
    EXPECT_EQ(CS_AviFileIf::Read(h, &byte, 1, &count), CS_AVI_FILE_ERR_EOF);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(CS_AviFileIf::Write(h, &byte, 1, &count), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(CS_AviFileIf::GetFileSize(h, &size), 0u);
    EXPECT_EQ(size, 40000u);
    // Back inside the file, a write lands where it is sought; from the end past it again.
    ASSERT_EQ(CS_AviFileIf::Seek(h, 50, 0, &at), 0u);
    ASSERT_EQ(CS_AviFileIf::Write(h, &byte, 1, &count), 0u);
    // 40000 + 10 is again past the end, but the position is moved back to 0 before any write, so
    // the size must stay 40000.
    ASSERT_EQ(CS_AviFileIf::Seek(h, 10, 2, &at), 0u);
    EXPECT_EQ(at, 40010u);
    ASSERT_EQ(CS_AviFileIf::Seek(h, 0, 0, &at), 0u);
    ASSERT_EQ(CS_AviFileIf::GetFileSize(h, &size), 0u);
    EXPECT_EQ(size, 40000u) << "the second position was left without a write";
    std::vector<uint8_t> back(40000);
    ASSERT_EQ(CS_AviFileIf::Read(h, back.data(), 40000, &count), 0u);
    ASSERT_EQ(count, 40000u);
    // The first 100 bytes are checked in three parts: 0 to 49 as first written, 50 overwritten
    // with 0xEE, and 51 to 99 as first written, which shows that the write inside the file changed
    // one byte only.
    EXPECT_EQ(0, std::memcmp(back.data(), head.data(), 50));
    EXPECT_EQ(back[50], 0xEE);
    EXPECT_EQ(0, std::memcmp(back.data() + 51, head.data() + 51, 49));
    // The gap runs from byte 100 to byte 39998, which is 39899 bytes. The last byte is left out of
    // the count because it holds the 0xEE written at 39999.
    EXPECT_EQ(std::count(back.begin() + 100, back.end() - 1, 0), 39899) << "the gap is zeros";
    EXPECT_EQ(back.back(), 0xEE);
    ASSERT_EQ(CS_AviFileIf::Close(h, 0), 0u);
    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string dir = Tool("mdir -a x:/AVF_INFO");
    EXPECT_NE(dir.find("40000"), std::string::npos) << dir;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(AviAcsrCard, TheFreeSpaceComesInBytesAndInMegabytes) {
    uint64_t bytes[4] = {};
    uint32_t megabytes[4] = {};
    ASSERT_EQ(CS_AviFileIf::GetMediaRemainInfo(P("/").c_str(), bytes), 0u);
    ASSERT_EQ(CS_AviFileIf::GetMediaRemainRaw(P("/").c_str(), megabytes), 0u);
    // A lower bound rather than an exact number, since the file system's own tables take part of
    // the card.
    EXPECT_GT(bytes[0], 30ull << 20);
    EXPECT_LE(bytes[1], bytes[0]);
    // Megabytes are the bytes shifted right by 20 and so rounded down: 33,000,000 bytes would give
    // 31. Both calls see the same free space because nothing is written between them.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(megabytes[i], static_cast<uint32_t>(bytes[i] >> 20)) << i;
}

TEST_F(AviAcsrCard, AFailingCallIsLoggedWithItsOperationAndThePathsLastTwentyCharacters) {
    const std::string longPath = P("/AVF_INFO/NOSUCHD/MISSING.BIN");  // 31 characters
    const std::string shortPath = P("/NONE.BIN");                        // 11 characters
    ASSERT_EQ(longPath.size(), 31u);
    EXPECT_NE(CS_AviFileIf::Remove(longPath.c_str()), 0u);
    EXPECT_NE(CS_AviFileIf::Remove(shortPath.c_str()), 0u);
    // The status goes to standard output, so it is captured. The code 0x000E is the 14 that the
    // log records below carry as their operation.
    testing::internal::CaptureStdout();
    CS_AviFileIf::PrintStatus();
    std::string status = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, "s_apiCode  = 0x000E\ns_watchDog = 0x0000\n");
    // The handle starts non-null to show that the refused open clears it. As the mode is refused
    // before the file system is called, the open adds no log record and the count below stays at
    // four.
    void* h = &h;
    EXPECT_EQ(CS_AviFileIf::Open(longPath.c_str(), 1, &h), CS_AVI_FILE_ERR_PARAM) << "a bad mode is no call";
    EXPECT_EQ(h, nullptr);
    std::vector<posix::BlogRecord> records = testkit::blog("/dev/blog_avi");
    // Each failed removal leaves two records, first the result and then the path: records 0 and 1
    // belong to the long path, 2 and 3 to the short one.
    ASSERT_EQ(records.size(), 4u);
    // Reads the 32-bit word i of a record's data, which starts after a head of 4 bytes, so word 2
    // is at byte 12. The copy avoids an unaligned access into the byte buffer.
    auto word = [](const posix::BlogRecord& r, int i) {
        uint32_t v;
        std::memcpy(&v, r.bytes.data() + 4 + 4 * i, 4);
        return v;
    };
    for (int k : {0, 2}) {
        // The record's id is stored with its low byte first: 4203 is 0x106B, so the bytes are 0x6B
        // and 0x10.
        EXPECT_EQ(records[k].bytes[0] | records[k].bytes[1] << 8, 4203);
        EXPECT_EQ(records[k].bytes[2], 200);
        EXPECT_EQ(word(records[k], 0), 14u);
        EXPECT_EQ(word(records[k], 1), 0x100Cu);
        EXPECT_NE(word(records[k], 2), 0u) << "the file system's result";
    }
    EXPECT_EQ(records[1].bytes[0] | records[1].bytes[1] << 8, 4189);
    // The path field has room for 20 characters, so a path of 31 loses its first 11 and the end
    // with the file name is kept.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[1].bytes.data() + 4), 20), longPath.substr(11));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[3].bytes.data() + 4), 11), shortPath);
    // A path shorter than the field is logged whole from its start and followed by a zero byte.
    EXPECT_EQ(records[3].bytes[4 + 11], 0);
}

}  // namespace

namespace {

// A search of a card's folder goes on entry by entry to its end, whatever other searches
// run between its steps; a name without wildcards has no next entry.
TEST_F(AviAcsrCard, ASearchOfAFolderOnTheCardGivesEachEntryOnceToItsEnd) {
    ASSERT_EQ(CS_AviFileIf::Mkdir(P("/MP_ROOT").c_str()), 0u);
    ASSERT_EQ(CS_AviFileIf::Mkdir(P("/MP_ROOT/100PNV01").c_str()), 0u);
    ASSERT_EQ(CS_AviFileIf::Mkdir(P("/MP_ROOT/101PNV01").c_str()), 0u);
    // Two files go into the searched folder and one into a subfolder. The last must not turn up in
    // the outer search, which lists one level only.
    for (const char* name : {"/MP_ROOT/A.MPG", "/MP_ROOT/B.MPG", "/MP_ROOT/100PNV01/M2U00001.MPG"}) {
        void* h = nullptr;
        ASSERT_EQ(CS_AviFileIf::Open(P(name).c_str(), 3, &h), 0u) << name;
        ASSERT_EQ(CS_AviFileIf::Close(h, 0), 0u);
    }
    CS_AviFindInfo search{};
    std::vector<std::string> names;
    uint32_t r = CS_AviFileIf::FindFirst(P("/MP_ROOT/*").c_str(), &search);
    // The first call already delivers an entry, so the name is stored before the next step. The
    // limit of 20 ends the loop should a broken search never reach its end.
    while (r == 0 && names.size() < 20) {
        names.push_back(search.name);
        // Another search between the steps.
        CS_AviFindInfo other{};
        // This search has its own CS_AviFindInfo and is dropped without being run to its end. The
        // outer search must still go on from its own place.
        EXPECT_EQ(CS_AviFileIf::FindFirst(P("/MP_ROOT/100PNV01/*.MPG").c_str(), &other), 0u);
        EXPECT_STREQ(other.name, "M2U00001.MPG");
        r = CS_AviFileIf::FindNext(&search);
    }
    EXPECT_EQ(r, INT_ERCD_NO_MORE_FILES);
    // A FAT subfolder also holds the entries for itself and its parent, which are left out here.
    // The order on the card is not part of the check, so the names are sorted, and the exact
    // comparison still catches a missing or repeated one.
    std::vector<std::string> real;
    for (const std::string& n : names)
        if (n != "." && n != "..") real.push_back(n);
    std::sort(real.begin(), real.end());
    EXPECT_EQ(real, (std::vector<std::string>{"100PNV01", "101PNV01", "A.MPG", "B.MPG"}));
    EXPECT_EQ(CS_AviFileIf::FindNext(&search), INT_ERCD_NO_MORE_FILES) << "the end stays the end";

    CS_AviFindInfo one{};
    ASSERT_EQ(CS_AviFileIf::FindFirst(P("/MP_ROOT/A.MPG").c_str(), &one), 0u);
    EXPECT_STREQ(one.name, "A.MPG");
    EXPECT_EQ(CS_AviFileIf::FindNext(&one), INT_ERCD_NO_MORE_FILES);
}

}  // namespace
