// The accessor's rescues of the index files on a mounted card: the original property file
// rebuilt from the backup and the backup from the original, by a one-shot agent each, the
// copy the whole file; the missing source named; the thumbnail file's check; the two files'
// comparison. fsck.fat passes the card after each case. Each case mounts a card image on a
// machine of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "avindex/lib/avi_host_port.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace acsr_api_checks_card_test {

// Each case writes index files of chosen sizes and fill bytes with Put, calls the accessor, then
// reads the files back whole with Bytes and compares them. SetUp mounts the card before it
// initialises the accessor, because the mount letter becomes the accessor's path prefix, and the
// helpers ask the accessor for their paths in turn. TearDown deletes the accessor and stops the
// manager scope before the unmount, so fsck reads an image that is no longer mounted. State and
// HasAgent show whether a rescue left the accessor idle and without an agent.
class AviAcsrChecksCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir");
        m_letter = fsystest::mount_card("avi-acsr-checks-card", &m_image);
        // Letter 0 means the mount failed. The assertion leaves SetUp, but GoogleTest still runs
        // TearDown, which then deletes a null accessor harmlessly and skips the unmount and fsck.
        ASSERT_NE(m_letter, 0);
        ASSERT_NO_FATAL_FAILURE(m_mgr.Start(true));
        acsr_ = new CS_AviAcsr;
        CS_AviAcsrInitParam p{};
        std::snprintf(p.prefix, sizeof p.prefix, "%c:", m_letter);
        p.separator = '/';
        p.ownerId = 0x0613;
        for (uint8_t& f : p.contSupport) f = 1;
        p.deviceType = 3;
        p.editEntryCount = 64;
        ASSERT_EQ(acsr_->Init(&p), 0u);
        acsr_->SetReadOnlyFlag(0);  // a card the rescues write on
    }
    void TearDown() override {
        delete acsr_;
        m_mgr.Stop();
        if (m_letter != 0) {
            Fsys_Unmount(m_letter, 0);
            std::string out;
            EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
        }
    }
    uint32_t State() { return acsr_->GetMainState(nullptr); }
    bool HasAgent() {
        // Starting at 9 makes an output that was never written read as "agent present", so the
        // EXPECT_FALSE checks fail instead of passing by accident.
        uint8_t exists = 9;
        uint32_t state = 0;
        acsr_->GetAgentState(&exists, &state);
        return exists != 0;
    }
    // The path of an index file: "orig", "bkup" or "thumb".
    std::string Path(const char* name) {
        char orig[100], bkup[100], thumb[100];
        acsr_->MakeAviFilePaths(orig, bkup, thumb);
        // Any name other than "orig" or "bkup" falls through to the thumbnail path, so a misspelt
        // name addresses that file without an error.
        return std::strcmp(name, "orig") == 0 ? orig : std::strcmp(name, "bkup") == 0 ? bkup : thumb;
    }
    std::vector<uint8_t> Bytes(const char* name) {
        std::vector<uint8_t> bytes;
        void* h = nullptr;
        // A file that cannot be opened gives an empty vector and no failure here; the caller's
        // comparison with the expected bytes reports it.
        if (CS_AviFileIf::Open(Path(name).c_str(), 0, &h) != 0) return bytes;
        uint64_t size = 0;
        EXPECT_EQ(CS_AviFileIf::GetFileSize(h, &size), 0u);
        bytes.resize(static_cast<size_t>(size));
        uint32_t got = 0;
        EXPECT_EQ(CS_AviFileIf::Read(h, bytes.data(), static_cast<uint32_t>(bytes.size()), &got), 0u);
        // Cutting the buffer to the count read turns a short read into a size mismatch rather than
        // trailing zeros.
        bytes.resize(got);
        EXPECT_EQ(CS_AviFileIf::Close(h, 0), 0u);
        return bytes;
    }
    void Remove(const char* name) {
        EXPECT_EQ(CS_AviFileIf::Chmod(Path(name).c_str(), 0), 0u);
        EXPECT_EQ(CS_AviFileIf::Remove(Path(name).c_str()), 0u);
    }
    // A file of the index folder with `size` bytes of `fill`.
    void Put(const char* name, uint32_t size, uint8_t fill) {
        Fsys_Mkdir((std::string(1, m_letter) + ":/AVF_INFO").c_str());
        // The results of the mkdir and this chmod are ignored, since the folder may already exist
        // and the file may not exist yet.
        CS_AviFileIf::Chmod(Path(name).c_str(), 0);
        void* h = nullptr;
        // A failed ASSERT returns from Put only; the calling case runs on. Mode 3 must also drop
        // old content: 512 bytes put over a 4096-byte backup are later expected to copy as exactly
        // 512.
        ASSERT_EQ(CS_AviFileIf::Open(Path(name).c_str(), 3, &h), 0u);
        const std::vector<uint8_t> data(size, fill);
        uint32_t put = 0;
        EXPECT_EQ(CS_AviFileIf::Write(h, data.data(), size, &put), 0u);
        EXPECT_EQ(CS_AviFileIf::Close(h, 0), 0u);
    }
    std::string m_image;
    char m_letter = 0;
    avitest::AcsrMgrScope m_mgr;
    CS_AviAcsr* acsr_ = nullptr;
};

TEST_F(AviAcsrChecksCard, EachPropertyFileIsRebuiltFromTheOtherAsAWholeCopy) {
    // Sizes and fills all differ, so the result identifies its source: 8192 bytes of 0xB2 in the
    // original can only have come from the backup.
    Put("orig", 2048, 0xA1);
    Put("bkup", 8192, 0xB2);
    Put("thumb", 1024, 0xC3);
    uint8_t same = 9;
    EXPECT_EQ(acsr_->IsBackupFileSame(&same), 0u);
    EXPECT_EQ(same, 0);
    EXPECT_EQ(acsr_->CheckThumbnailFile(), 0u) << "the index folder holds its three files";
    EXPECT_EQ(acsr_->OriginalRescue(), 0u);
    EXPECT_EQ(Bytes("orig"), std::vector<uint8_t>(8192, 0xB2));
    EXPECT_FALSE(HasAgent());
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
    Put("orig", 4096, 0xD4);
    // Type 2 writes the backup from the original; type 1, used with Rescue below, writes the
    // original from the backup.
    EXPECT_EQ(acsr_->RescueFile(2), 0u);
    EXPECT_EQ(Bytes("bkup"), std::vector<uint8_t>(4096, 0xD4));
    EXPECT_EQ(Bytes("orig"), std::vector<uint8_t>(4096, 0xD4)) << "the source left as it was";
    Put("bkup", 512, 0xE5);
    EXPECT_EQ(acsr_->Rescue(1), 0u);
    // The original shrinks from 4096 bytes to 512 here, so a copy that overwrote without
    // truncating would leave a longer file and fail.
    EXPECT_EQ(Bytes("orig"), std::vector<uint8_t>(512, 0xE5));
    Put("orig", 1024, 0xF6);
    EXPECT_EQ(acsr_->BackupRescue(), 0u);
    EXPECT_EQ(Bytes("bkup"), std::vector<uint8_t>(1024, 0xF6));
    EXPECT_EQ(acsr_->CloseAllAVIndexFiles(), 0u) << "the files closed and protected";
    EXPECT_FALSE(HasAgent());
}

TEST_F(AviAcsrChecksCard, ARescueWithoutItsSourceNamesTheMissingFileAndChangesNothing) {
    Put("orig", 2048, 0xA1);
    Put("thumb", 1024, 0xC3);
    EXPECT_EQ(acsr_->OriginalRescue(), INT_ERCD_NO_AVI_FILE) << "no backup";
    EXPECT_EQ(acsr_->RescueFile(1), INT_ERCD_NO_AVI_FILE);
    EXPECT_EQ(Bytes("orig"), std::vector<uint8_t>(2048, 0xA1));
    EXPECT_EQ(acsr_->BackupRescue(), 0u);
    EXPECT_EQ(Bytes("bkup"), std::vector<uint8_t>(2048, 0xA1));
    Remove("thumb");
    EXPECT_EQ(acsr_->CheckThumbnailFile(), INT_ERCD_NO_AVI_FILE);
    Remove("orig");
    EXPECT_EQ(acsr_->BackupRescue(), INT_ERCD_NO_AVI_FILE) << "no original";
    // With its source gone, the failed rescue must leave the destination alone: the backup still
    // holds the 2048 bytes copied earlier.
    EXPECT_EQ(Bytes("bkup"), std::vector<uint8_t>(2048, 0xA1));
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
    EXPECT_FALSE(HasAgent());
}

}  // namespace acsr_api_checks_card_test
