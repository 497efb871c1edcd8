// The AV-index sequence over a card's own AV index: the still-camera API on the index files
// of a FAT card (its journal on the internal flash) under the AVCHD database. Chapters the
// database recorded while the index knew nothing of them make the load's play-list check
// find the two disagreeing; the database's repair registers the chapters into the index,
// after which the check finds them consistent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/dscapi/tests/dsc_avchd_steps.h"
#include "flashbackup/engine/tests/flash_machine.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "tools/avchd/avchd_recording.h"

namespace {

using pub_EntryId::EntryId;
using Seq = hdAvcIfo_AVISequence;
using Api = avi_DscApi;

class HdavcAviIndexCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-avi-index", 32, 64);
        dfs = MountedClient();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        ASSERT_NO_FATAL_FAILURE(m_flash.add());
        testing::internal::CaptureStdout();
        // The card's API on its index files, as the card's media manager makes it; a new
        // index formatted.
        const DscInitParam p = dsc_avchd_steps::CardIndexParam();
        ASSERT_EQ(avi.Init(&p), Api::ER_OK);
        if (avi.FlashLoad() != Api::ER_OK) {
            ASSERT_EQ(avi.DiskLoad(), Api::ER_OK);
        }
        ASSERT_EQ(avi.UnloadForFormat(0), Api::ER_OK);
        ASSERT_EQ(avi.Format(), Api::ER_OK);
        ASSERT_EQ(avi.GetAviState(), 1u);
    }
    void TearDown() override {
        api.reset();
        avi.UnloadForUnmount();
        // What a failed case printed (its failures too) is shown.
        const std::string printed = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fputs(printed.c_str(), stderr);
        m_flash.remove();
        CardTest::TearDown();
    }
    // The database's journal needs the backup manager, which this machine does not run: the
    // flash load refuses (0xa0100003) and the medium is read from its files, as the media
    // manager's disc load does; that load runs the play-list check against the index.
    void Load() {
        api.reset();
        api.reset(new hdAvcIfo_If(&avi, 2));
        ASSERT_EQ(api->SetTvSystemOfDevice(1), 0u);
        ASSERT_EQ(api->SetVirtualVideoResolution(1), 0u);
        ASSERT_EQ(api->Load(dfs, 0, 2), 0xa0100003u) << "no journal";
        ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
    }
    Seq* Sequence() { return dynamic_cast<Seq*>(api->GetSequence()); }
    hdAvcIfo* Front() { return api->GetSequence()->GetLib()->GetHdAvcIfo(); }
    // Chapters recorded through the database alone: the index is not told of them.
    void Record(UInt32 count) {
        hdAvcIfo_DB& db = *Front()->GetDB();
        ASSERT_EQ(Front()->GetTools()->CreateBdmvDirs(), 0u);
        for (UInt32 k = 0; k < count; ++k) {
            std::vector<avchd::EntryPoint> points;
            for (UInt32 e = 0; e <= 3; ++e) points.push_back({900000 + e * 90000ULL, e * 100, 0x800});
            char clip[6] = {};
            const char* what = "";
            UInt32 rc = avchd::RecordClip(db, 2, points, avchd::FillerStream(400), false, clip, &what);
            ASSERT_EQ(rc, 0u) << what;
        }
        // Without the backup manager no journal is written.
        api->ChkAndUpdateFlash();
    }
    // Chapters recorded through the database alone, then registered into the index by the
    // database's repair at the next load's check.
    void RepairIntoIndex(UInt32 chapters) {
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Record(chapters));
        ASSERT_EQ(avi.SetAvcHdState(2), Api::ER_OK);
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
        api->ExecRepair();
        UInt32 toRegister = 0;
        ASSERT_EQ(api->GetNeedRegisterCount(&toRegister), 0u);
        for (UInt32 i = 0; i < toRegister; ++i) {
            EntryId entry{};
            ASSERT_EQ(api->GetNextRegisterContent(&entry), 0u);
            ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), 0u);
            ASSERT_EQ(api->RegisterContent(static_cast<const void*>("thumbnail")), 0u);
        }
        ASSERT_EQ(api->EndRepair(), 0u);
        ASSERT_EQ(IndexedAvcHdContents(), chapters);
    }
    uint32_t IndexedAvcHdContents() {
        uint32_t contents = 0xFFFFFFFF, playlist = 0;
        EXPECT_EQ(avi.GetAvcHdContentCountForRepair(&contents, &playlist), Api::ER_OK);
        return contents;
    }

    dfs_If* dfs = nullptr;
    fbtest::BackupFlash m_flash;
    avi_DscApi avi;
    std::unique_ptr<hdAvcIfo_If> api;
};

TEST_F(HdavcAviIndexCard, ChaptersTheIndexLacksAreFoundByTheCheckAndRegisteredByTheRepair) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Record(2));
    EXPECT_EQ(IndexedAvcHdContents(), 0u);
    // Nothing vouches for the database any more: the next load checks it against the index.
    ASSERT_EQ(avi.SetAvcHdState(2), Api::ER_OK);
    ASSERT_NO_FATAL_FAILURE(Load());
    bool need = false;
    ASSERT_EQ(api->IsNeedRepair(&need), 0u);
    EXPECT_TRUE(need) << "two chapters the index lacks";
    uint32_t state = 9;
    ASSERT_EQ(avi.GetAvcHdState(&state), Api::ER_OK);
    EXPECT_EQ(state, 1u) << "the index is told they disagree";

    ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
    const UInt32 exec = api->ExecRepair();
    ASSERT_TRUE(exec == 0u || exec == 0xa0f20021u) << std::hex << exec;
    UInt32 toRegister = 0;
    ASSERT_EQ(api->GetNeedRegisterCount(&toRegister), 0u);
    EXPECT_EQ(toRegister, 2u);
    for (UInt32 i = 0; i < toRegister; ++i) {
        EntryId entry{};
        ASSERT_EQ(api->GetNextRegisterContent(&entry), 0u) << i;
        ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), 0u) << i;
        ASSERT_EQ(api->RegisterContent(static_cast<const void*>("thumbnail")), 0u) << i;
    }
    ASSERT_EQ(api->EndRepair(), 0u);
    EXPECT_EQ(IndexedAvcHdContents(), 2u);
    // Each registered content plays as long as its chapter (the index keeps its duration in
    // its own clock's ticks, and gives it back in milliseconds).
    for (UInt32 chapter = 1; chapter <= 2; ++chapter) {
        UInt64 ticks = 0;
        ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterPbTime(0, 0xffff, chapter, &ticks), 0u);
        const MPR::EntryId entry{0, 1, chapter};  // both recorded the same day: one date group
        uint32_t playlist = 0, duration = 0;
        ASSERT_EQ(avi.GetAvcHdPbInfo(&entry, &playlist, &duration), Api::ER_OK) << chapter;
        EXPECT_EQ(duration, ticks / 90) << chapter;
        // And it was recorded when its chapter's mark says.
        Int16 zone = 0;
        UInt8 date[7] = {};
        ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterRecDateTime(0, 0xffff, chapter, &zone, date), 0u);
        DscAvcHdContentAttrib attribute{};
        ASSERT_EQ(avi.GetAvcHdContentAttribute(&entry, &playlist, &attribute), Api::ER_OK) << chapter;
        EXPECT_EQ(attribute.firstTime.year, date[0] << 8 | date[1]) << chapter;
        EXPECT_EQ(attribute.firstTime.month, date[2]) << chapter;
        EXPECT_EQ(attribute.firstTime.day, date[3]) << chapter;
        EXPECT_EQ(attribute.firstTime.minute, date[5]) << chapter;
    }
    ASSERT_EQ(avi.GetAvcHdState(&state), Api::ER_OK);
    EXPECT_EQ(state, 0u);
    // Committed to both copies of the index, the status file back at 0.
    const std::vector<uint8_t> original = fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP");
    EXPECT_FALSE(original.empty());
    EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), original);
    const std::vector<uint8_t> stat = fsystest::read_file("A:\\AVF_INFO\\STAT0000.BIN");
    ASSERT_EQ(stat.size(), 20u);
    EXPECT_EQ(stat[4] | stat[5] << 8 | stat[6] << 16 | stat[7] << 24, 0) << "status";

    // The card's files read again hold the two.
    api.reset();
    avi.NotifyPullOutMedia();
    ASSERT_EQ(avi.DiskLoad(), Api::ER_OK);
    EXPECT_EQ(avi.GetAviState(), 1u);
    EXPECT_EQ(IndexedAvcHdContents(), 2u);
    uint32_t listed = 0;
    ASSERT_EQ(avi.GetContentsCountByType(0x10, &listed), Api::ER_OK);
    EXPECT_EQ(listed, 2u) << "the private file's AVCHD entries are the repaired index's";
    // A check on the next load finds index and database agreeing.
    ASSERT_EQ(avi.SetAvcHdState(2), Api::ER_OK);
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_EQ(api->IsNeedRepair(&need), 0u);
    EXPECT_FALSE(need);
    // Unloaded, the card is sound to fsck.
    ASSERT_EQ(api->Unload(0), 0u);
    avi.UnloadForUnmount();
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// The database made anew empties the index of its AVCHD contents: the database's format mark,
// the index's removal in batches of ten, committed to both copies; the index then agrees with
// the empty database and its private file lists no AVCHD content.
TEST_F(HdavcAviIndexCard, TheRemovalForARenewedDatabaseEmptiesTheIndexOfItsChapters) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(2));

    api.reset();
    uint32_t contents = 0, playlist = 0, removed = 0, done = 0;
    ASSERT_EQ(avi.GetAvcHdContentCountForRepair(&contents, &playlist), Api::ER_OK);
    ASSERT_EQ(avi.BeginRepair(1), Api::ER_OK);  // a new AVCHD database
    ASSERT_EQ(avi.NotifyDeleteAvcHdContentForRepair(), Api::ER_OK);
    ASSERT_EQ(avi.BeginDeleteAvcHdContentForRepair(), Api::ER_OK);
    for (int batch = 0; batch < 10 && removed < contents; ++batch) {
        ASSERT_EQ(avi.ExecDeleteAvcHdContentForRepair(10, &done), Api::ER_OK);
        removed += done;
    }
    EXPECT_EQ(removed, 2u);
    ASSERT_EQ(avi.EndDeleteAvcHdContentForRepair(), Api::ER_OK);
    ASSERT_EQ(avi.EndRepair(), Api::ER_OK);
    uint32_t state = 9;
    ASSERT_EQ(avi.GetAvcHdState(&state), Api::ER_OK);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP"));
    avi.NotifyPullOutMedia();
    ASSERT_EQ(avi.DiskLoad(), Api::ER_OK);
    EXPECT_EQ(avi.GetAviState(), 1u);
    EXPECT_EQ(IndexedAvcHdContents(), 0u);
    uint32_t listed = 9;
    ASSERT_EQ(avi.GetContentsCountByType(0x10, &listed), Api::ER_OK);
    EXPECT_EQ(listed, 0u);
}

}  // namespace

namespace {

// The chapter count of the play-list category is the index's count of its play-list
// contents: after the repair registered the database's two chapters, none of them in the
// play list, the AV-index sequence counts what the index and the database itself count there.
TEST_F(HdavcAviIndexCard, ThePlayListCategorysChapterCountIsTheIndexs) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(2));
    uint32_t contents = 0, playlist = 9;
    ASSERT_EQ(avi.GetAvcHdContentCountForRepair(&contents, &playlist), Api::ER_OK);
    UInt32 own = 9;
    ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(1, 1, &own), 0u);
    EXPECT_EQ(own, playlist) << "the database's play list";
    UInt32 count = 9;
    ASSERT_EQ(api->GetChapterCnt(1, 1, &count), 0u);
    EXPECT_EQ(count, playlist);
    ASSERT_EQ(api->GetChapterCnt(0, 0xffffffff, &count), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(api->GetChapterCnt(1, 2, &count), 0xa0810001u);
}

// The database asks the index whether a salvage or a recovery is due and what the salvage
// wants (the index answers its three outputs together): nothing open, nothing due; a
// deletion's start mark open, a salvage of type 2 due, which needs no thumbnails.
TEST_F(HdavcAviIndexCard, TheDatabaseAsksTheIndexWhetherASalvageIsDue) {
    ASSERT_NO_FATAL_FAILURE(Load());
    bool need = true, thumbnail = true;
    ASSERT_EQ(api->IsNeedSalvage(&need), 0u);
    EXPECT_FALSE(need);
    ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
    EXPECT_FALSE(need);
    ASSERT_EQ(avi.DeleteStartAvcHdContent(0, 1, 1), Api::ER_OK);
    ASSERT_EQ(api->IsNeedSalvage(&need), 0u);
    EXPECT_TRUE(need);
    ASSERT_EQ(Sequence()->GetSalvageInfo(&need, &thumbnail), 0u);
    EXPECT_TRUE(need);
    EXPECT_FALSE(thumbnail);
    ASSERT_EQ(avi.CancelDeleteStartAvcHdContent(), Api::ER_OK);
    ASSERT_EQ(api->IsNeedSalvage(&need), 0u);
    EXPECT_FALSE(need);
}

}  // namespace
