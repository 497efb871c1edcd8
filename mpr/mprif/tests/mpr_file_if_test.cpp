// The media core's file layer over AV-index managers on a simulated card made by mtools:
// registration limits, paths by prefix, handles by list, the status and search records,
// the remaining space and the close rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/mmgr/mmgr.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_file_if.h"
#include "mpr/mprif/tests/card_managers.h"
#include "mpr/utils/mpr_util_lock.h"

namespace mpr_file_if_test {

class MprFileLayer : public dfstest::CardTest {
protected:
    void SetUp() override {
        MMgrCtrlState::Init();
        StartCard("mpr-file-layer", 32, 64);
        if (IsSkipped()) return;
        m_jpeg = fsystest::pattern(70000, 7);
        std::string host = m_image + ".jpg";
        FILE* f = std::fopen(host.c_str(), "wb");
        std::fwrite(m_jpeg.data(), 1, m_jpeg.size(), f);
        std::fclose(f);
        Mtools("mmd x:/DCIM");
        Mtools("mmd x:/DCIM/100VXDCF");
        Mtools("mcopy " + host + " x:/DCIM/100VXDCF/DSC00001.JPG");
        std::remove(host.c_str());
        m_card = Made("/mnt/vx", 1);
        ASSERT_NE(m_card, nullptr);
        ASSERT_EQ(mprtest::MountCard(m_card, &m_done), MPR::ER_OK);
    }
    void TearDown() override {
        MprFileIf::Init(nullptr, 0);
        for (MMgrIf* m : m_made) MMgrIf::DeleteMMgr(m);
        mprtest::UnmountCardDrive();
        CardTest::TearDown();
    }
    MMgrIf* Made(const char* prefix, UInt32 id) {
        MMgrIf* made = mprtest::MakeCardManager(prefix, id, &m_done);
        EXPECT_NE(made, nullptr);
        if (made != nullptr) m_made.push_back(made);
        return made;
    }
    std::vector<UInt8> m_jpeg;
    MMgrIf* m_card = nullptr;
    std::vector<MMgrIf*> m_made;
    mprtest::ManagerCompletion m_done;
};

TEST_F(MprFileLayer, AFileByPathReadsBackAndItsHandleRoutesToItsManager) {
    UInt32 id = m_card->GetHandle();
    ASSERT_EQ(MprFileIf::Init(&id, 1), MPR::ER_OK);
    EXPECT_EQ(MprFileIf::GetRegisteredCount(), 1u);
    UInt32 h = 99;
    ASSERT_EQ(MprFileIf::Open("/mnt/vx/DCIM/100VXDCF/DSC00001.JPG", 0, &h), MPR::ER_OK);
    EXPECT_NE(h, 0u);
    std::vector<UInt8> back(80000);
    UInt32 done = 0;
    ASSERT_EQ(MprFileIf::Read(h, back.data(), 32768, &done), MPR::ER_OK);
    ASSERT_EQ(done, 32768u);
    EXPECT_EQ(std::memcmp(back.data(), m_jpeg.data(), 32768), 0) << "the file's first bytes";
    UInt64 size = 0, at = 0;
    EXPECT_EQ(MprFileIf::GetFileSize(h, &size), MPR::ER_OK);
    EXPECT_EQ(size, m_jpeg.size());
    EXPECT_EQ(MprFileIf::Seek(h, -10, 2, &at), MPR::ER_OK);
    EXPECT_EQ(at, m_jpeg.size() - 10);
    EXPECT_EQ(MprFileIf::Seek(h, 0, 3, &at), MPR::ER_INVALID_PARAM) << "origin 3";
    MPR::Stat st;
    std::memset(&st, 0xAB, sizeof st);
    EXPECT_EQ(MprFileIf::Fstat(h, &st), MPR::ER_OK);
    EXPECT_EQ(st.isDirectory, 0u);
    EXPECT_EQ(st.size, m_jpeg.size());
    EXPECT_EQ(MprFileIf::Close(h, 0), MPR::ER_OK);
    EXPECT_EQ(MprFileIf::Read(h, back.data(), 16, &done), MPR::ER_INVALID_PARAM) << "a closed handle is no one's";
    EXPECT_EQ(MprFileIf::Close(h, 0), MPR::ER_INVALID_PARAM);

    EXPECT_EQ(MprFileIf::Open("/mnt/vx/DCIM/100VXDCF/DSC00001.JPG", 7, &h), MPR::ER_INVALID_PARAM) << "mode 7";
    EXPECT_EQ(MprFileIf::Open("/mnt/vxDCIM", 0, &h), MPR::ER_INVALID_PARAM) << "the prefix and a letter";
    EXPECT_EQ(MprFileIf::Open("/mnt/other/A.JPG", 0, &h), MPR::ER_INVALID_PARAM) << "no manager's prefix";
    EXPECT_EQ(MprFileIf::Open(nullptr, 0, &h), MPR::ER_INVALID_PARAM);
    EXPECT_EQ(MprFileIf::Stat("/mnt/vx/DCIM/NONE.JPG", &st), 0x100Du) << "object name not found";
    ASSERT_EQ(MprFileIf::Stat("/mnt/vx/DCIM", &st), MPR::ER_OK);
    EXPECT_EQ(st.isDirectory, 1u);

    // Write, make a folder, change attributes, remove: mtools sees each.
    ASSERT_EQ(MprFileIf::Mkdir("/mnt/vx/NEW"), MPR::ER_OK);
    ASSERT_EQ(MprFileIf::Open("/mnt/vx/NEW/W.BIN", 3, &h), MPR::ER_OK);
    std::vector<UInt8> data(5000, 0x5A);
    ASSERT_EQ(MprFileIf::WriteAndFlush(h, data.data(), 5000, &done), MPR::ER_OK);
    EXPECT_EQ(done, 5000u);
    ASSERT_EQ(MprFileIf::Close(h, 0), MPR::ER_OK);
    EXPECT_EQ(MprFileIf::Access("/mnt/vx/NEW/W.BIN", 2), MPR::ER_OK);
    ASSERT_EQ(MprFileIf::Chmod("/mnt/vx/NEW/W.BIN", 1), MPR::ER_OK);
    EXPECT_NE(MprFileIf::Access("/mnt/vx/NEW/W.BIN", 2), MPR::ER_OK) << "read-only";
    EXPECT_EQ(MprFileIf::Access("/mnt/vx/NEW/W.BIN", 4), MPR::ER_OK);
    std::string attrib = Mtools("mattrib x:/NEW/W.BIN");
    EXPECT_NE(attrib.find("R"), std::string::npos) << attrib;
    ASSERT_EQ(MprFileIf::Chmod("/mnt/vx/NEW/W.BIN", 0), MPR::ER_OK);
    EXPECT_EQ(Mtools("mtype x:/NEW/W.BIN"), std::string(5000, 'Z'));
    ASSERT_EQ(MprFileIf::Remove("/mnt/vx/NEW/W.BIN"), MPR::ER_OK);
    EXPECT_EQ(Mtools("mdir -b x:/NEW").find("W.BIN"), std::string::npos);

    UInt64 media = 0, whole = 0, movie = 0, still = 0;
    ASSERT_EQ(MprFileIf::GetMediaRemainInfo("/mnt/vx/", &media, &whole, &movie, &still), MPR::ER_OK);
    dfs_Global::VolumeInfo volume{};
    ASSERT_EQ(static_cast<dfs_If*>(m_card->GetMMgr()->GetDfsIf())->GetVolumeInfo(&volume), 0u);
    auto mb = [&](UInt32 clusters) { return UInt64{volume.sectorSize} * clusters / (1024 * 1024); };
    EXPECT_EQ(media, mb(volume.freeSpace[0]));
    EXPECT_GE(media, 60u) << "a 64 MiB card of 512-byte clusters";
    EXPECT_EQ(whole, mb(volume.freeSpace[1]));
    EXPECT_EQ(movie, mb(volume.freeSpace[2]) - 15) << "movie space keeps 15 MB back";
    EXPECT_EQ(still, 0u) << "below 16 MB for stills";
    std::string out;
    ASSERT_EQ(m_card->Unmount(), MPR::ER_OK);
    m_done.event.Wait(60000);
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(MprFileLayer, ASearchWalksAFolderAndFindsItsManagerAgainByPrefix) {
    MMgrIf* other = Made("/mnt/b", 2);
    ASSERT_NE(other, nullptr);
    UInt32 ids[2] = {other->GetHandle(), m_card->GetHandle()};
    ASSERT_EQ(MprFileIf::Init(ids, 2), MPR::ER_OK);
    // Another program writes the card only while it is unmounted: the manager's mount reads
    // the card's folders (its AV index), so the card is mounted again afterwards.
    const char drive[3] = {Fsys_GetDriveLetter("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m_card->Unmount(), MPR::ER_OK);
    m_done.event.Wait(60000);
    ASSERT_EQ(Fsys_Unmount(drive[0], 0), 0);
    Mtools("mcopy -o " + std::string("/dev/null") + " x:/DCIM/100VXDCF/DSC00002.JPG");
    ASSERT_EQ(mprtest::MountCard(m_card, &m_done), MPR::ER_OK);
    auto* info = new MPR::_FindInfo{};
    ASSERT_EQ(MprFileIf::FindFirst("/mnt/vx/DCIM/100VXDCF/*.*", info), MPR::ER_OK);
    EXPECT_STREQ(info->prefix, "/mnt/vx");
    std::vector<std::string> names{info->name};
    while (MprFileIf::FindNext(info) == MPR::ER_OK) names.push_back(info->name);
    EXPECT_NE(std::find(names.begin(), names.end(), "DSC00001.JPG"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "DSC00002.JPG"), names.end());
    std::snprintf(info->prefix, sizeof info->prefix, "/mnt/none");
    EXPECT_EQ(MprFileIf::FindNext(info), MPR::ER_INVALID_PARAM) << "no manager of that prefix";
    delete info;
}

TEST_F(MprFileLayer, RegistrationLimitsAndTheCloseOfAHandleNoOneOpened) {
    MMgrIf* b = Made("/mnt/b", 2);
    MMgrIf* c = Made("/mnt/c", 3);
    ASSERT_NE(c, nullptr);
    UInt32 ids[6] = {m_card->GetHandle(), b->GetHandle(), c->GetHandle(), m_card->GetHandle(), b->GetHandle(),
                     c->GetHandle()};
    EXPECT_EQ(MprFileIf::Init(ids, 6), MPR::ER_INVALID_PARAM) << "more than five";
    EXPECT_EQ(MprFileIf::GetRegisteredCount(), 0u);
    UInt32 unknown[1] = {0x12345678};
    EXPECT_EQ(MprFileIf::Init(unknown, 1), MPR::ER_INVALID_PARAM) << "no such manager";
    ASSERT_EQ(MprFileIf::Init(ids, 3), MPR::ER_OK);
    EXPECT_EQ(MprFileIf::RegisterMMgrIf(ids, 3), MPR::ER_INVALID_PARAM) << "over MAX_MMGR_COUNT";
    EXPECT_EQ(MprFileIf::GetRegisteredCount(), 3u);
    EXPECT_EQ(MprFileIf::RegisterMMgrIf(ids, 2), MPR::ER_OK);
    EXPECT_EQ(MprFileIf::GetRegisteredCount(), 5u);
    EXPECT_EQ(MprFileIf::ClearRegisteredMMgrIf(ids, 6), MPR::ER_INVALID_PARAM) << "over the count";
    // Clearing a manager takes each of its entries; those after move up.
    ASSERT_EQ(MprFileIf::ClearRegisteredMMgrIf(&ids[1], 1), MPR::ER_OK);
    EXPECT_EQ(MprFileIf::GetRegisteredCount(), 3u);
    EXPECT_EQ(MprFileIfCore::m_mmgrInsTbl[1].mp_mmgr, c->GetMMgr());
    UInt32 h = 0;
    ASSERT_EQ(MprFileIf::Open("/mnt/vx/DCIM/100VXDCF/DSC00001.JPG", 0, &h), MPR::ER_OK);
    EXPECT_EQ(MprFileIfCore::m_mmgrInsTbl[0].list.mp_first->handle, h) << "listed with the first entry of its manager";
    EXPECT_EQ(MprFileIf::Close(h + 1000, 0), MPR::ER_INVALID_PARAM);
    EXPECT_EQ(MprFileIf::Close(h, 1), MPR::ER_OK);
    EXPECT_EQ(MprFileIfCore::m_mmgrInsTbl[0].list.mp_first, nullptr);
    EXPECT_EQ(MprFileIf::ClearRegisteredMMgrIf(ids, 0), MPR::ER_OK);
}

// Clearing waits for an operation that is running on the table: lookups hold its lock shared.
TEST_F(MprFileLayer, AClearingWaitsForARunningLookup) {
    UInt32 id = m_card->GetHandle();
    ASSERT_EQ(MprFileIf::Init(&id, 1), MPR::ER_OK);
    ASSERT_EQ(MprFileIfCore::TableLock().Lock(0, 100), MprUtil_RwLock::kOk) << "an operation's shared hold";
    int64_t before = sys::monotonic_ns();
    EXPECT_EQ(MprFileIf::ClearRegisteredMMgrIf(&id, 1), MPR::ER_INTERNAL) << "it timed out";
    EXPECT_GE(sys::monotonic_ns() - before, 9900LL * 1000 * 1000);
    EXPECT_EQ(MprFileIf::GetRegisteredCount(), 1u) << "nothing changed";
    MprFileIfCore::TableLock().Unlock();
    EXPECT_EQ(MprFileIf::ClearRegisteredMMgrIf(&id, 1), MPR::ER_OK);
}

}  // namespace mpr_file_if_test
