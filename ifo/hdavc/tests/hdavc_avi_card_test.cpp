// The AV-index sequence on a FAT card with recorded chapters: the repair state the index's
// consistency word gives at load, the repair's time, its batches, its registrations and its
// cancel, and the directory rename with the format rescue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avindex/dscapi/avi_dsc_api.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"
#include "ifo/hdavc/tests/hdavc_avi_index_card_fixture.h"
#include "mpr/filter/copy/dub_progress.h"
#include "mpr/filter/copy/dub_table.h"
#include "mpr/filter/copy/hdavc_file_copy.h"
#include "sim/cardslot/cardslot.h"
#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mcmd.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_index_blocks.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "ifo/hdavc/tests/hdavc_mon_switch.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "tools/avchd/avchd_recording.h"

namespace {

using pub_EntryId::EntryId;
using Seq = hdAvcIfo_AVISequence;
using Api = avi_DscApi;

// The AV-index sequence over the card's own index, the database's journal kept by the backup
// manager on the internal flash beside the index's.
class HdavcAviCard : public hdavctest::HdavcAviIndexCard {
protected:
    bool Journalled() const override { return true; }
    // The medium loaded with the index's consistency word `state` (0 consistent, 1 not, 2
    // unknown): the first load reads the card's files (which checks the database against the
    // index) and starts the journal with their base data, as the media manager's disc load
    // does; the index is then given the word, and the journalled load takes it.
    void Load(UInt32 state) {
        if (!m_journalStarted) {
            ASSERT_NO_FATAL_FAILURE(LoadJournalled());
        }
        ASSERT_EQ(avi->SetAvcHdState(state), Api::ER_OK);
        ASSERT_NO_FATAL_FAILURE(LoadJournalled());
        ASSERT_NO_FATAL_FAILURE(WatchProgress());
    }
};

TEST_F(HdavcAviCard, TheStatusShowsTheRepairStateTheIndexsWordGaveAtLoad) {
    const struct {
        UInt32 word;
        UInt32 state;
        const char* shown;
    } cases[] = {{2, Seq::kRepairUnknown, "Unknown"},
                 {1, Seq::kRepairInconsistent, "Inconsistency"},
                 {0, Seq::kRepairConsistent, "Consintency"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        Load(c.word);
        UInt32 state = 99;
        ASSERT_EQ(api->GetRepairState(&state), 0u);
        EXPECT_EQ(state, c.state);
        bool need = false;
        ASSERT_EQ(api->IsNeedRepair(&need), 0u);
        EXPECT_EQ(need, c.state == Seq::kRepairInconsistent);
        std::string status = Console("HDAVC GETSTATUS");
        EXPECT_NE(status.find("Operation Mode   : \r\nNORMAL_MODE\r\nRepairState      : \r\n" + std::string(c.shown) +
                              "\r\n"),
                  std::string::npos)
            << status;
    }
}

// The repair's time is the index's estimate shared 30, 2 and 68 per cent (each share rounded
// up); the estimate follows the index's content information and the database's play lists,
// handed to the index in one batch of records; once known the index is not asked again. The
// comparison then takes the index's contents in batches of ten.
TEST_F(HdavcAviCard, ARepairTimeIsSharedThirtyTwoAndSixtyEightOfTheIndexsEstimate) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(21));
    ASSERT_NO_FATAL_FAILURE(Record(2));
    ASSERT_NO_FATAL_FAILURE(Load(1));
    ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
    UInt32 check = 0, remove = 0, reg = 0;
    const std::vector<std::string> calls =
        ApiCalls([&] { ASSERT_EQ(Sequence()->GetRepairTime(&check, &remove, &reg), 0u); });
    // The index's content information, then the database's play lists, then the estimate.
    EXPECT_EQ(calls.front(), "BeginAviContentInfoLoad");
    EXPECT_GE(Count(calls, "RunAviContentInfoLoad"), 1u);
    EXPECT_EQ(From(calls, "EndAviContentInfoLoad"),
              (std::vector<std::string>{"EndAviContentInfoLoad", "BeginRealMplsFileInfoLoad", "RunRealMplsFileInfoLoad",
                                        "EndRealMplsFileInfoLoad", "GetAviConsistencyTime"}))
        << "one play list, one batch of records";
    uint32_t estimate = 0;
    ASSERT_EQ(avi->GetAviConsistencyTime(2, &estimate), Api::ER_OK);
    ASSERT_NE(estimate, 0u);
    EXPECT_EQ(check, (30 * estimate + 99) / 100);
    EXPECT_EQ(remove, (2 * estimate + 99) / 100);
    EXPECT_EQ(reg, (68 * estimate + 99) / 100);
    // The estimate known, the shares are given again without asking the index.
    remove = reg = 7;
    EXPECT_TRUE(ApiCalls([&] { ASSERT_EQ(api->GetRepairTime(0, &remove, &reg), 0u); }).empty());
    EXPECT_EQ(remove, (2 * estimate + 99) / 100);
    EXPECT_EQ(reg, (68 * estimate + 99) / 100);
    // The play list's record as the database filled it makes the index find the two new
    // chapters; its 21 contents are compared in batches of ten.
    std::vector<std::string> compared = ApiCalls([&] { ASSERT_EQ(api->ExecRepair(), 0xa0f20021u); });
    EXPECT_EQ(Count(compared, "RunInconsistencyAviAvcHdContentInfoLoad"), 3u);
    EXPECT_EQ(Count(compared, "GetAviConsistencyTime"), 0u) << "the estimate is known";
    UInt32 need = 0;
    ASSERT_EQ(api->GetNeedRegisterCount(&need), 0u);
    EXPECT_EQ(need, 2u);
    ASSERT_EQ(api->EndRepair(), 0u);

}

// The contents the index holds whose chapters the database lost (deleted by the database alone)
// are removed in batches of ten, the remove's progress counting twice the removed of twice the
// total (with 34 a registration, none here); the medium is then consistent.
TEST_F(HdavcAviCard, ARepairRemovesTheContentsTheDatabaseLostInBatchesOfTen) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(13));
    hdAvcIfo_Lib& lib = *api->GetSequence()->GetLib();
    ASSERT_EQ(lib.BeginDeleteChapter(0), 0u);
    for (UInt32 k = 0; k < 12; ++k) ASSERT_EQ(lib.ExecDeleteChapter(0xffff, 1, 1), 0u) << k;
    ASSERT_EQ(lib.EndDeleteChapter(), 0u);
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    ASSERT_NO_FATAL_FAILURE(Load(1));
    ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
    const std::vector<std::string> calls = ApiCalls([&] { EXPECT_EQ(api->ExecRepair(), 0u); });
    EXPECT_EQ(Count(calls, "RunInconsistencyRegRemove"), 2u) << testing::PrintToString(calls);
    EXPECT_EQ(Count(calls, "BeginInconsistencyRegister"), 0u) << "nothing to register";
    ASSERT_FALSE(progress.events.empty());
    EXPECT_EQ(progress.events.back(), 0x3005u);
    EXPECT_EQ(progress.executed.back(), 2u * 12);
    EXPECT_EQ(progress.totals.back(), 2u * 12);
    UInt32 need = 9;
    ASSERT_EQ(api->GetNeedRegisterCount(&need), 0u);
    EXPECT_EQ(need, 0u);
    UInt32 state = 9;
    ASSERT_EQ(api->GetRepairState(&state), 0u);
    EXPECT_EQ(state, Seq::kRepairConsistent);
    ASSERT_EQ(api->EndRepair(), 0u);
    EXPECT_EQ(IndexedAvcHdContents(), 1u) << "the one chapter the database kept";
    EXPECT_EQ(Status(), 0u);
    EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP"));
    api.reset();
    avi->NotifyPullOutMedia();
    ASSERT_EQ(avi->DiskLoad(), Api::ER_OK);
    EXPECT_EQ(LoadedAvcHdContents(), 1u) << "as the card's files hold it";
}

TEST_F(HdavcAviCard, ARepairRegistersInBatchesOfFiveAndEndsConsistent) {
    ASSERT_NO_FATAL_FAILURE(Load(1));
    ASSERT_NO_FATAL_FAILURE(Record(16));
    ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
    UInt32 need = 0;
    // A repair of an index lacking sixteen chapters the database recorded: the sixteen
    // registered in batches of five, each ended and the next begun; the last registration
    // ends the batch and tells the index the medium is consistent.
    std::vector<std::string> calls = ApiCalls([&] { ASSERT_EQ(api->ExecRepair(), 0xa0f20021u); });
    EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kRepairThmMode);
    EXPECT_EQ(Count(calls, "BeginInconsistencyRegRemove"), 0u) << "nothing to remove";
    ASSERT_EQ(api->GetNeedRegisterCount(&need), 0u);
    EXPECT_EQ(need, 16u);

    calls.clear();
    for (UInt32 i = 0; i < need; ++i) {
        const std::vector<std::string> step = ApiCalls([&] {
            EntryId entry{};
            ASSERT_EQ(api->GetNextRegisterContent(&entry), 0u) << i;
            EXPECT_EQ(entry.entryType, 3u);
            EXPECT_EQ(entry.groupId, 0xffffu);
            EXPECT_EQ(entry.contentId, i + 1) << "the chapters in order";
            // The caller makes the content's thumbnail first, which names the content.
            ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), 0u) << i;
            if (i == 0) {
                UInt16 width = 0, height = 0;
                ASSERT_EQ(api->GetChapterVideoResolution(&entry, &width, &height), 0u);
                EXPECT_EQ(width, 1440u);
                EXPECT_EQ(height, 1080u);
                EXPECT_EQ(api->SetTimeOffsetPBAttribute(0, 1, 0, &entry, 0, 0), 0u);
                ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), 0u);
            }
            ASSERT_EQ(api->RegisterContent(static_cast<const void*>("thumbnail")), 0u) << i;
        });
        calls.insert(calls.end(), step.begin(), step.end());
    }
    // Ended and begun again after 5, 10 and 15; the last registration ends the batch.
    std::vector<std::string> batches;
    for (const std::string& c : calls) {
        if (c == "EndInconsistencyRegister" || c == "BeginInconsistencyRegister") batches.push_back(c);
    }
    std::vector<std::string> expected;
    for (int k = 0; k < 3; ++k) {
        expected.push_back("EndInconsistencyRegister");
        expected.push_back("BeginInconsistencyRegister");
    }
    expected.push_back("EndInconsistencyRegister");
    EXPECT_EQ(batches, expected);
    EXPECT_EQ(Count(calls, "RunInconsistencyAvcHdRegister"), 16u);
    EXPECT_EQ(Count(calls, "NotifyFlashMountInfoUpdate"), 1u);
    uint32_t state = 9;
    ASSERT_EQ(avi->GetAvcHdState(&state), Api::ER_OK);
    EXPECT_EQ(state, 0u) << "the index is told the medium is consistent";
    UInt32 repairState = 0;
    ASSERT_EQ(api->GetRepairState(&repairState), 0u);
    EXPECT_EQ(repairState, Seq::kRepairConsistent);
    EntryId entry{};
    EXPECT_EQ(api->GetNextRegisterContent(&entry), 0xa0f20024u);
    ASSERT_EQ(api->EndRepair(), 0u);
    EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kNormalMode);
    EXPECT_FALSE(Sequence()->IsRegisterOpen());
    EXPECT_EQ(Status(), 0u);
    EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP"));
    EXPECT_EQ(IndexedAvcHdContents(), 16u);
    EXPECT_EQ(LoadedAvcHdContents(), 16u);
    // The chapter's video as the index took it: 1080 lines in 16:9, three seconds.
    const MPR::EntryId first{0, 1, 1};
    uint32_t playlist = 0;
    DscAvcHdContentAttrib attribute{};
    ASSERT_EQ(avi->GetAvcHdContentAttribute(&first, &playlist, &attribute), Api::ER_OK);
    EXPECT_EQ(attribute.bVideoAttrValid, 1u);
    EXPECT_EQ(attribute.height, 1080u);
    EXPECT_EQ(attribute.pixelAspectRatio, 1u);
    EXPECT_EQ(attribute.duration, 3000u) << "chapter 1's three seconds";
}

// Contents the repair registers through the index's registration with a mark id and GPS
// entries: the registration takes the representative of the entries that carry a fix (the
// second, the first with status "A"), which a restart finds with the content; entries
// without a fix register the content without one; a mark id asked for without one, or the
// representative without its common record, fails the step.
TEST_F(HdavcAviCard, ARegistrationsGpsRepresentativeIsFoundAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(Load(1));
    ASSERT_NO_FATAL_FAILURE(Record(2));
    ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
    ASSERT_EQ(api->ExecRepair(), 0xa0f20021u);
    std::vector<MPR::GpsInfoWithTime> fixes(3), noFix(3);
    for (uint32_t i = 0; i < fixes.size(); ++i) {
        fixes[i].time = noFix[i].time = 90000ull * i;
        fixes[i].gpsInfo.bStatusValid = 1;
        fixes[i].gpsInfo.status = i == 1 ? 0 : 1;
        fixes[i].gpsInfo.bLatitudeValid = noFix[i].gpsInfo.bLatitudeValid = 1;
        fixes[i].gpsInfo.latitude[0] = noFix[i].gpsInfo.latitude[0] = MPR::Rational{static_cast<UInt16>(30 + i), 1};
    }
    const DscAvcHdGpsComInfo common{90000, 3};
    const uint32_t markId = 0;
    const struct {
        const char* what;
        uint8_t markIdFlag;
        const uint32_t* pMarkId;
        const DscAvcHdGpsComInfo* gps;
        const MPR::GpsInfoWithTime* entries;
        bool registers;
    } cases[] = {
        {"a mark id asked for without one", 1, nullptr, &common, fixes.data(), false},
        {"a representative without its common record", 1, &markId, nullptr, fixes.data(), false},
        {"entries without a fix", 0, nullptr, &common, noFix.data(), true},
        {"a mark id and the representative", 1, &markId, &common, fixes.data(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntryId entry{};
        ASSERT_EQ(api->GetNextRegisterContent(&entry), 0u);
        ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), 0u);
        AviAvcHdContentDetail detail{};
        ASSERT_EQ(Sequence()->GetContentDetailInfo(0, entry.groupId, entry.contentId, &detail), 0u);
        MPR::ContentTime times[2] = {};
        std::memcpy(&times[0], detail.date[0], sizeof times[0]);
        std::memcpy(&times[1], detail.date[1], sizeof times[1]);
        const uint32_t r = avi->RunInconsistencyAvcHdRegister(
            1, times, 0, static_cast<uint32_t>(detail.duration[0]), static_cast<uint32_t>(detail.duration[0] >> 32),
            &detail, c.markIdFlag, c.pMarkId, 0, nullptr, nullptr, 1, c.gps, c.entries);
        EXPECT_EQ(r == Api::ER_OK, c.registers) << std::hex << r;
    }
    ASSERT_EQ(api->EndRepair(), 0u);
    EXPECT_EQ(IndexedAvcHdContents(), 2u);
    ASSERT_NO_FATAL_FAILURE(PowerCutAndRestart());
    EXPECT_EQ(LoadedAvcHdContents(), 2u) << "as the card's files hold it";
    uint32_t ids[4] = {}, n = 0;
    ASSERT_EQ(avi->GetContentsCountAndId(5, 0, 0x1F, 0, 0, 0, 4, &n, ids), Api::ER_OK);
    ASSERT_EQ(n, 2u);
    uint8_t exists[2] = {9, 9};
    MPR::GpsCommonInfo gpsCommon{};
    MPR::GpsInfoWithTime representative{};
    ASSERT_EQ(avi->GetContentGpsRepresentativeInfo(ids[0], &exists[0], &gpsCommon, &representative), Api::ER_OK);
    ASSERT_EQ(avi->GetContentGpsRepresentativeInfo(ids[1], &exists[1], &gpsCommon, &representative), Api::ER_OK);
    EXPECT_EQ(exists[0], 0u) << "registered without a fix";
    ASSERT_EQ(exists[1], 1u) << "the registration kept the representative";
    EXPECT_EQ(gpsCommon.timescale, 90000u);
    EXPECT_EQ(representative.gpsInfo.status, 0u);
    EXPECT_EQ(representative.gpsInfo.latitude[0].numer, 31u) << "the second entry, the first with status A";
}

// The halves of a divided chapter as the divide registration takes them: the chapter's
// playlist and mark (each less one), the playlist's and the chapter's durations and the
// chapter's recording date; a chapter the database does not hold ends it. Registering a
// divide's content (the current entry's chapter and the one before it) ends a divide salvage
// and goes back to the normal mode, also when a half is not there.
TEST_F(HdavcAviCard, ADividedChaptersHalvesAndTheirRegistration) {
    ASSERT_NO_FATAL_FAILURE(Load(0));
    ASSERT_NO_FATAL_FAILURE(Record(3));
    const struct {
        UInt32 chapter;
        bool found;
        UInt32 markId;
    } halves[] = {{1, true, 0}, {3, true, 2}, {0, false, 0}, {4, false, 0}};
    for (const auto& c : halves) {
        SCOPED_TRACE(c.chapter);
        Seq::DivideContentInfo info{};
        const UInt32 rc = Sequence()->GetDivideContentInfo(c.chapter, &info);
        ASSERT_EQ(rc == 0u, c.found) << std::hex << rc;
        if (!c.found) continue;
        EXPECT_EQ(info.nPlayListNo, 0u) << "the one playlist";
        EXPECT_EQ(info.nMarkId, c.markId);
        EXPECT_EQ(info.chapterDuration, 3u * 90000u);
        EXPECT_EQ(info.playListDuration, 9u * 90000u);
        MPR::ContentTime date{};
        std::memcpy(&date, info.recDate, sizeof date);
        EXPECT_GE(date.year, 2000u);
    }
    EXPECT_EQ(Sequence()->GetDivideContentInfo(1, nullptr), hdavc::kBadArgument);

    const struct {
        UInt32 mode;
        UInt32 contentId;
        bool registers;
        UInt32 salvageEnds;
    } cases[] = {{Seq::kDivideSalvageMode, 2, true, 1},
                 {Seq::kDivideRecoveryMode, 3, true, 0},
                 {Seq::kDivideSalvageMode, 1, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentId);
        const EntryId entry{3, 0xffff, c.contentId};
        ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), 0u);
        Sequence()->SetOperationMode(c.mode);
        UInt32 rc = 9;
        const std::vector<std::string> calls =
            ApiCalls([&] { rc = api->RegisterContent(static_cast<const void*>("thumbnail")); });
        EXPECT_EQ(rc == 0u, c.registers) << std::hex << rc;
        EXPECT_EQ(Count(calls, "EndSalvage"), c.salvageEnds);
        EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kNormalMode);
    }
}

// A repair registering is not begun again (the index refuses a second comparison); EndRepair
// ends the open batch, then the index's repair. The repair of a dubbing's salvage closes the
// salvage with it.
TEST_F(HdavcAviCard, ARepairAlreadyRegisteringIsRefusedAndEndRepairClosesItsBatch) {
    ASSERT_NO_FATAL_FAILURE(Load(1));
    ASSERT_NO_FATAL_FAILURE(Record(2));
    ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
    ASSERT_EQ(api->ExecRepair(), 0xa0f20021u);
    EXPECT_EQ(api->ExecRepair(), hdavc::kInternal) << "the index refuses a second comparison";
    EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kRepairThmMode);
    const std::vector<std::string> calls = ApiCalls([&] { ASSERT_EQ(api->EndRepair(), 0u); });
    EXPECT_EQ(calls, (std::vector<std::string>{"EndInconsistencyRegister", "EndRepair"}))
        << "the batch ended, then the repair";
    EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kNormalMode);
    EXPECT_EQ(IndexedAvcHdContents(), 0u) << "nothing registered";
    EXPECT_EQ(Status(), 0u);

    ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
    Sequence()->SetOperationMode(Seq::kDubSalvageMode);
    const std::vector<std::string> ended = ApiCalls([&] { EXPECT_EQ(api->EndRepair(), 0u); });
    EXPECT_EQ(ended, (std::vector<std::string>{"EndRepair", "EndSalvage"}));
    EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kNormalMode);
}

// Outside a repair nothing is handed out and nothing registered. An index that can take no
// more contents (its journal's size information says it is full) stops a repair short of the
// contents still needed: 0xa0f20023 and the batch ends.
TEST_F(HdavcAviCard, NothingToRegisterInModeZeroAndTheIndexCannotContinue) {
    ASSERT_NO_FATAL_FAILURE(Load(1));
    ASSERT_NO_FATAL_FAILURE(Record(3));
    EntryId entry{};
    EXPECT_EQ(api->GetNextRegisterContent(&entry), 0xa0f20024u);
    EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kNormalMode);
    EXPECT_EQ(api->RegisterContent(static_cast<const void*>(nullptr)), 0xa0100001u);

    ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
    ASSERT_EQ(api->ExecRepair(), 0xa0f20021u);
    ASSERT_EQ(api->GetNextRegisterContent(&entry), 0u);
    ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), 0u);
    ASSERT_EQ(api->RegisterContent(static_cast<const void*>("thumbnail")), 0u);
    CS_FlashAcsr* flash = avi->GetImpl()->GetFlashAcsr();
    uint8_t has = 0;
    GRecInfo grec{};
    ASSERT_EQ(flash->GetGRecInfoCache(&has, &grec), 0u);
    ASSERT_EQ(has, 1u);
    grec.aviSizeInfo = 1;
    ASSERT_EQ(flash->UpdateGRecInfoCache(&grec), 0u);
    uint8_t more = 9;
    ASSERT_EQ(avi->IsContinueInconsistencyRegister(&more), Api::ER_OK);
    ASSERT_EQ(more, 0u);
    const std::vector<std::string> calls =
        ApiCalls([&] { EXPECT_EQ(api->GetNextRegisterContent(&entry), 0xa0f20023u); });
    EXPECT_EQ(calls, (std::vector<std::string>{"IsContinueInconsistencyRegister", "EndInconsistencyRegister"}));
    EXPECT_FALSE(Sequence()->IsRegisterOpen());
    EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kNormalMode);
    EXPECT_EQ(api->EndRepair(), 0u);
    EXPECT_EQ(IndexedAvcHdContents(), 1u) << "the one registered before";
}

// A cancel set first ends the index's content load after its session began; the state stays.
// An index that cannot read its files (the card failing a read) stops the load at its begin,
// answered as an internal failure, and nothing more is asked.
TEST_F(HdavcAviCard, ACancelSetFirstEndsTheFirstLoaderAfterItsSessionEnds) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(1));
    ASSERT_NO_FATAL_FAILURE(Record(1));
    ASSERT_NO_FATAL_FAILURE(Load(1));
    ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
    ASSERT_EQ(api->SetCancelFlag(), 0u);
    std::vector<std::string> calls = ApiCalls([&] { EXPECT_EQ(api->ExecRepair(), 0xa0f30001u); });
    EXPECT_EQ(From(calls, "BeginAviContentInfoLoad"),
              (std::vector<std::string>{"BeginAviContentInfoLoad", "EndAviContentInfoLoad"}));
    UInt32 state = 0;
    ASSERT_EQ(api->GetRepairState(&state), 0u);
    EXPECT_EQ(state, Seq::kRepairInconsistent) << "a cancel leaves the state";
    ASSERT_EQ(api->ClrCancelFlag(), 0u);
    ASSERT_EQ(api->EndRepair(), 0u);

    ASSERT_EQ(api->BeginRepair(0, nullptr), 0u);
    UInt32 rc = 0;
    calls = ApiCalls([&] {
        sim::cardslot_fail(sim::CardKind::Vx, false, 0, 0xFFFFFFFFu, true, false);
        rc = api->ExecRepair();
        sim::cardslot_clear_faults(sim::CardKind::Vx);
    });
    EXPECT_EQ(rc, hdavc::kInternal) << std::hex << rc;
    EXPECT_EQ(calls, (std::vector<std::string>{"BeginAviContentInfoLoad"})) << "nothing after the failed load";
    ASSERT_EQ(api->GetRepairState(&state), 0u);
    EXPECT_EQ(state, Seq::kRepairInconsistent);
    EXPECT_EQ(api->EndRepair(), 0u);
    EXPECT_EQ(Status(), 0u);
}

// The rename with the format rescue over an index without AVCHD contents: the rename's 10 and
// the format's 40 of 40, the index's removal begun and ended with no batch between.
TEST_F(HdavcAviCard, TheRenameWithTheFormatRescueReportsTenAndFortyWhenNothingIsToDelete) {
    ASSERT_NO_FATAL_FAILURE(Load(1));
    UInt32 seconds = 0;
    ASSERT_EQ(api->GetRenameDirTime(dfs, 1, &seconds), 0u);
    progress = {};
    ASSERT_EQ(avi->BeginRepair(1), Api::ER_OK);
    const std::vector<std::string> calls = ApiCalls([&] { ASSERT_EQ(api->RenameDirectory(dfs, 1), 0u); });
    ASSERT_EQ(avi->EndRepair(), Api::ER_OK);
    EXPECT_EQ(progress.events, (std::vector<UInt32>{0x3006, 0x3006}));
    EXPECT_EQ(progress.executed, (std::vector<UInt32>{10, 40}));
    EXPECT_EQ(progress.totals, (std::vector<UInt32>{40, 40}));
    EXPECT_EQ(From(calls, "BeginDeleteAvcHdContentForRepair"),
              (std::vector<std::string>{"BeginDeleteAvcHdContentForRepair", "EndDeleteAvcHdContentForRepair"}));
    EXPECT_EQ(Status(), 0u);
}

// With twelve contents in the index: removed in batches of ten, the time with the removal's
// share (the card's 150 ms a content); the index is then empty of AVCHD contents.
TEST_F(HdavcAviCard, TheFormatRescueDeletesTheIndexsContentsInBatchesOfTen) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(12));
    ASSERT_NO_FATAL_FAILURE(Load(0));
    UInt32 seconds = 0, plain = 0, format = 0;
    ASSERT_EQ(api->GetRenameDirTime(dfs, 0, &plain), 0u);
    ASSERT_EQ(api->GetRenameDirTime(dfs, 1, &seconds), 0u);
    ASSERT_EQ(api->GetFormatTime(&format), 0u);
    EXPECT_EQ(seconds, plain + format + 2u) << "150 ms for each of 12 contents";
    progress = {};
    ASSERT_EQ(avi->BeginRepair(1), Api::ER_OK);
    ASSERT_EQ(api->RenameDirectory(dfs, 1), 0u);
    ASSERT_EQ(avi->EndRepair(), Api::ER_OK);
    EXPECT_EQ(progress.executed, (std::vector<UInt32>{10, 40, 50, 52}));
    EXPECT_EQ(progress.totals.back(), 52u);
    EXPECT_EQ(IndexedAvcHdContents(), 0u);
    EXPECT_EQ(Status(), 0u);
    EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP"));
}

}  // namespace

namespace {

// An inconsistent medium marks every word of the enable table the index's and the repair's
// steps fill; consistent, only what the index's inhibit words say (their bits 0 and 2 the
// table's 0x1000000, bit 3 the protect reason's 0x80).
TEST_F(HdavcAviCard, AnInconsistentMediumMarksTheIndexsWordsOfTheEnableTable) {
    ASSERT_NO_FATAL_FAILURE(Load(1));
    ASSERT_NO_FATAL_FAILURE(Record(1));
    UInt32 table[17] = {};
    ASSERT_EQ(api->GetEnableFuncTbl(table), 0u);
    for (UInt32 word : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
        EXPECT_NE(table[word] & 0x1000000u, 0u) << word;
    }
    for (UInt32 word : {2u, 13u, 14u, 15u, 16u}) EXPECT_EQ(table[word] & 0x1000000u, 0u) << word;

    ASSERT_NO_FATAL_FAILURE(Load(0));
    uint32_t inhibit[10] = {};
    ASSERT_EQ(avi->GetInhInfo(2, inhibit), Api::ER_OK);
    std::fill(std::begin(table), std::end(table), 0u);
    ASSERT_EQ(api->GetEnableFuncTbl(table), 0u);
    const UInt32 positions[10] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10};
    for (UInt32 i = 0; i < 10; ++i) {
        EXPECT_EQ((table[positions[i]] & 0x1000000u) != 0, (inhibit[i] & 5u) != 0) << i;
        EXPECT_EQ((table[positions[i]] & 0x80u) != 0, (inhibit[i] & 8u) != 0) << i;
    }
    EXPECT_EQ(table[11] & 0x1000000u, 0u);
    EXPECT_EQ(table[12] & 0x1000000u, 0u);
    EXPECT_EQ(api->GetEnableFuncTbl(nullptr), 0xa0810001u) << "no table to fill";
}

// The chapter counts are the index's: all its AVCHD contents, those of a date group, those of
// its play list; category 2 steps through the database's play list; an index entry stands
// for the chapter of the original title it was registered from.
TEST_F(HdavcAviCard, ChapterCountsComeFromTheIndexAndCategoryTwoStepsThroughItsPlaylist) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(3));
    ASSERT_NO_FATAL_FAILURE(Load(0));
    UInt32 count = 0;
    ASSERT_EQ(api->GetChapterCnt(0, 0xffffffff, &count), 0u);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(api->GetChapterCnt(0, 1, &count), 0u);
    EXPECT_EQ(count, 3u) << "one day's group";
    EXPECT_EQ(api->GetChapterCnt(0, 2, &count), 0xa0810001u) << "no second day's group";
    uint32_t contents = 0, playlist = 9;
    ASSERT_EQ(avi->GetAvcHdContentCountForRepair(&contents, &playlist), Api::ER_OK);
    ASSERT_EQ(api->GetChapterCnt(1, 1, &count), 0u);
    EXPECT_EQ(count, playlist);
    EXPECT_EQ(api->GetChapterCnt(1, 2, &count), 0xa0810001u);
    EXPECT_EQ(api->GetChapterCnt(3, 1, &count), 0xa0810001u);

    EntryId next{};
    const EntryId first{2, 1, 1}, third{2, 1, 3}, other{2, 2, 1};
    EXPECT_EQ(api->GetNextEntryId(&first, 0, &next), 0xa0f20025u);
    ASSERT_EQ(api->GetNextEntryId(&third, 0, &next), 0u);
    EXPECT_EQ(next.entryType, 2u);
    EXPECT_EQ(next.groupId, 1u);
    EXPECT_EQ(next.contentId, 2u);
    EXPECT_EQ(api->GetNextEntryId(&other, 0, &next), 0xa0810001u);
    EXPECT_EQ(api->GetNextEntryId(&third, 1, &next), 0xa0f20025u) << "the playlist has no fourth chapter";
    EXPECT_EQ(api->GetNextEntryId(nullptr, 0, &next), 0xa0810001u);
    EXPECT_EQ(api->GetNextEntryId(&third, 0, nullptr), 0xa0810001u);

    const EntryId second{0, 1, 2}, unknown{0, 1, 9};
    UInt32 type = 5, playList = 0, chapter = 0;
    ASSERT_EQ(Sequence()->EntryIdToChapter(&second, &type, &playList, &chapter), 0u);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(playList, 0xffffu);
    EXPECT_EQ(chapter, 2u);
    EXPECT_EQ(Sequence()->EntryIdToChapter(&unknown, &type, &playList, &chapter), 0xa0810001u);
    EXPECT_EQ(Sequence()->EntryIdToChapter(nullptr, &type, &playList, &chapter), 0xa0810001u);
}

TEST_F(HdavcAviCard, AFinalizationCutBeforeItsEndAsksForItsRestartEverywhereButFinalizing) {
    Load(0);
    Record(1);
    hdAvcIfo* front = Front();
    UInt32 before[17] = {};
    ASSERT_EQ(front->GetEnableFuncTblCmd(before), 0u);
    for (UInt32 word = 0; word < 17; ++word) EXPECT_EQ(before[word] & 0x10000u, 0u) << word;
    // The playback's file entries are flushed, but not while a finalization runs.
    auto flushed = [this]() {
        hdavctest::MonSwitch file(hdAvcIfo_Mon::File(), true);
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        EXPECT_EQ(api->FlushFileInfo(), 0u);
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out.find("FlushFileEntry()") != std::string::npos;
    };
    EXPECT_TRUE(flushed());
    ASSERT_EQ(api->BeginFinalize(), 0u);
    EXPECT_FALSE(flushed()) << "a finalization is running";
    // The power goes before the end: the step stays where the finalization began.
    UInt32 step = 0, cancelled = 9;
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 1u);
    EXPECT_EQ(cancelled, 0u) << "cut, not cancelled";
    UInt32 table[17] = {};
    ASSERT_EQ(front->GetEnableFuncTblCmd(table), 0u);
    for (UInt32 word = 0; word < 17; ++word) {
        EXPECT_EQ((table[word] & 0x10000u) != 0, word != 12 && word != 13) << word;
    }
    EXPECT_NE(Console("HDAVC GETSTATUS").find("Finalize Step     : FINALIZE_START\r\nFinalize Cancel   : BATT OFF\r\n"),
              std::string::npos);
    EXPECT_EQ(api->BeginFinalize(), 0u) << "one is running: its restart goes on with it";
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 1u) << "unchanged";
    ASSERT_EQ(api->CancelFinalize(), 0u);
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(cancelled, 1u);
    ASSERT_EQ(api->RestartFinalize(), 0u);
    ASSERT_EQ(api->EndFinalize(nullptr, 0), 0u);
    // The completed database's step stays in the journal's status until the medium goes.
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 5u);
    EXPECT_EQ(api->RestartFinalize(), 0u) << "a completed one reloads";
    ASSERT_EQ(api->Unload(0), 0u);
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 0u);
    EXPECT_EQ(cancelled, 1u) << "none: step 0, cancelled";
    ASSERT_EQ(front->GetEnableFuncTblCmd(table), 0u);
    for (UInt32 word = 0; word < 17; ++word) EXPECT_EQ(table[word] & 0x10000u, 0u) << word;
    EXPECT_EQ(api->RestartFinalize(), 0xa0510002u) << "nothing to restart";
}

}  // namespace

namespace {

// The file layer's model of what directory entries cost on a destination medium.
TEST_F(HdavcAviCard, TheConsumptionModelOfTheThreeParameterSets) {
    Load(0);
    hdAvcIfo_File& file = *Front()->GetFile();
    ASSERT_EQ(file.GetFileNameLength(), 9u) << "8.3 names";
    ASSERT_EQ(file.InitFSConsumptionSize(3), 0u);
    hdAvcIfo_File::FsModel m = file.GetFSModel();
    EXPECT_EQ(m.mode, 3u);
    EXPECT_EQ(m.consumption, 0u);
    EXPECT_EQ(m.margin, 2048u * 48480);
    EXPECT_EQ(m.structure, 2048u * 94);
    EXPECT_EQ(m.writesPerFiles, 248u);
    EXPECT_EQ(m.writeCountDown, 248u);
    EXPECT_EQ(m.idCountDown, 1u);
    EXPECT_EQ(m.idsPerSector, 40u);
    file.DummyAddFileEntry();
    EXPECT_EQ(file.GetFSModel().consumption, 2048u);
    EXPECT_EQ(file.GetFSModel().structure, 2048u * 95);
    EXPECT_EQ(file.GetFSModel().idCountDown, 40u);
    EXPECT_EQ(file.GetFSConsumptionSize(), 0u) << "this mode reports nothing";

    // The mounted medium's own geometry: a block to begin with, a sector per 32-byte entries.
    ASSERT_EQ(file.InitFSConsumptionSize(5), 0u);
    m = file.GetFSModel();
    EXPECT_EQ(m.mode, 4u);
    EXPECT_EQ(m.consumption, m.bytesPerBlock);
    EXPECT_EQ(m.idsPerSector, m.bytesPerSector / 32);
    for (UInt32 i = 0; i < m.idsPerSector; ++i) file.DummyAddFileEntry();
    EXPECT_EQ(file.GetFSConsumptionSize(), m.bytesPerBlock + m.bytesPerSector) << "one sector for a sector's entries";

    // In every mode a removal right after an addition gives the state back.
    for (UInt32 set : {2u, 3u, 5u}) {
        ASSERT_EQ(file.InitFSConsumptionSize(set), 0u);
        for (UInt32 n : {1u, 39u, 247u, 300u}) {
            for (UInt32 i = 0; i < n; ++i) file.DummyAddFileEntry();
            const hdAvcIfo_File::FsModel before = file.GetFSModel();
            file.DummyAddFileEntry();
            file.DummyRemoveFileEntry();
            const hdAvcIfo_File::FsModel after = file.GetFSModel();
            EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "set " << set << " after " << n;
        }
    }
    EXPECT_EQ(file.InitFSConsumptionSize(4), 0xa0810001u);
}

}  // namespace

namespace {

// The console's rows of photo-movie reservations, the menu attribute, the finalization steps
// and the stream paths.
TEST_F(HdavcAviCard, TheConsoleReservesFinalizesAndNamesStreamFiles) {
    Load(0);
    Record(1);
    EXPECT_NE(Console("HDAVC LDEBUG SETRSVPHOTO").find("SETRSVPHOTO [num]: Few argument(s)."), std::string::npos);
    Console("HDAVC LDEBUG SETRSVPHOTO 300");
    UInt32 amount = 0, second = 0;
    ASSERT_EQ(api->GetReservedPhotoMovieResource(&amount, &second), 0u);
    EXPECT_EQ(amount, 300u);
    EXPECT_NE(Console("HDAVC LDEBUG GETRSVPHOTO").find("Reserved Photo Movie : 300"), std::string::npos);

    Console("HDAVC LDEBUG SETMENURECATTR OFF 3 0 1");
    const hdAvcIfo_MenuRecAttribute& attribute = Front()->GetMenu()->GetMenuRecAttribute();
    EXPECT_EQ(attribute.menuMake, 0u);
    EXPECT_EQ(attribute.menuType, 3u);
    EXPECT_EQ(attribute.aspect, 0u);
    EXPECT_EQ(attribute.pictureType, 1u);
    EXPECT_NE(Console("HDAVC LDEBUG SETMENURECATTR MAYBE").find("INVALID ARG"), std::string::npos);
    EXPECT_NE(Console("HDAVC LDEBUG SETMENURECATTR ON 1 2").find("INVALID ARG"), std::string::npos);
    Console("HDAVC LDEBUG SETMENURECATTR");
    EXPECT_EQ(attribute.menuMake, 1u) << "the defaults: on, type 1, 16:9, interlace";
    EXPECT_EQ(attribute.aspect, 1u);
    EXPECT_EQ(attribute.pictureType, 0u);

    UInt32 step = 0, cancelled = 0;
    Console("HDAVC LDEBUG BEGINFINALIZE");
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 1u);
    Console("HDAVC LDEBUG CANCELFINALIZE");
    EXPECT_NE(Console("HDAVC GETSTATUS").find("Finalize Cancel   : CANCELED"), std::string::npos);
    Console("HDAVC LDEBUG RESTARTFINALIZE");
    Console("HDAVC LDEBUG ENDFINALIZE");
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 5u) << "the database completed, in the journal's status until the medium goes";
    Console("HDAVC LDEBUG WRITEDATABASE");

    std::string path = Console("HDAVC LDEBUG GETSTREAMPATH SRC 7");
    EXPECT_NE(path.find("Full Path  : "), std::string::npos) << path;
    EXPECT_NE(path.find("\\BDMV\\STREAM\\00007.MTS\r\n"), std::string::npos) << path;
    EXPECT_NE(Console("HDAVC LDEBUG GETSTREAMPATH DST 7").find("00007.MTS"), std::string::npos);
    EXPECT_NE(Console("HDAVC LDEBUG GETSTREAMPATH SIDE 7").find("INVALID ARG"), std::string::npos);
    EXPECT_NE(Console("HDAVC LDEBUG GETSTREAMPATH SRC").find("GETSTREAMPATH: Few argument(s)."), std::string::npos);
}

}  // namespace

namespace {

TEST(HdavcAviGps, AFixAcrossMidnightCarriesTheNeighbouringDay) {
    using Date = Seq::GpsStampDate;
    const struct {
        Date local;
        UInt8 h, m, s;
        Int32 difference;
        bool dst;
        UInt32 fix[6];
        Date expected;
    } cases[] = {
        // Begun 23:59:50 UTC, the fix at 00:00:05: the next day, over the year's end too.
        {{2026, 12, 31}, 23, 59, 50, 0, false, {0, 1, 0, 1, 5, 1}, {2027, 1, 1}},
        // Begun 00:00:10, the fix at 23:59:55: the day before.
        {{2026, 3, 1}, 0, 0, 10, 0, false, {23, 1, 59, 1, 55, 1}, {2026, 2, 28}},
        // Local 08:59:50 nine hours ahead of UTC: 23:59:50 UTC of the day before, fix after midnight.
        {{2026, 6, 15}, 8, 59, 50, 540, false, {0, 1, 0, 1, 5, 1}, {2026, 6, 15}},
        // Daylight saving adds an hour to the difference: 09:59:50 local at +9 h is 23:59:50 UTC.
        {{2026, 6, 15}, 9, 59, 50, 540, true, {0, 1, 0, 1, 5, 1}, {2026, 6, 15}},
        // A fix in the same minute stays on the day; rationals are divided (3000/100 s = 30 s).
        {{2026, 6, 15}, 12, 0, 0, 0, false, {12, 1, 0, 1, 3000, 100}, {2026, 6, 15}},
    };
    for (const auto& c : cases) {
        Date out{};
        ASSERT_TRUE(Seq::GpsUtcDate(c.local, c.h, c.m, c.s, c.difference, c.dst, c.fix, &out));
        EXPECT_EQ(out.year, c.expected.year) << int(c.h);
        EXPECT_EQ(out.month, c.expected.month) << int(c.h);
        EXPECT_EQ(out.day, c.expected.day) << int(c.h);
    }
    // A zero denominator has no usable time: no stamp.
    const UInt32 broken[6] = {0, 1, 0, 0, 5, 1};
    Date out{1, 1, 1};
    EXPECT_FALSE(Seq::GpsUtcDate({2026, 1, 1}, 23, 59, 50, 0, false, broken, &out));
    EXPECT_EQ(out.year, 1u);
    EXPECT_FALSE(Seq::GpsUtcDate({2026, 13, 1}, 0, 0, 0, 0, false, cases[0].fix, &out));
}

}  // namespace

namespace {

TEST_F(HdavcAviCard, TheSalvageFollowsTheKindOfOperationTheIndexSaysWasInterrupted) {
    ASSERT_NO_FATAL_FAILURE(Load(0));
    Seq::ContentRecorded created{};
    ASSERT_NO_FATAL_FAILURE(RecordOnIndex(&created));
    // The power goes after the clip was written, before its registration: the journal keeps
    // the recording's start.
    ArmCut(1000);
    ASSERT_NO_FATAL_FAILURE(PowerCutAndRestart());
    ASSERT_NO_FATAL_FAILURE(LoadJournalled());
    bool need = false;
    ASSERT_EQ(api->IsNeedSalvage(&need), 0u);
    EXPECT_TRUE(need) << "the index's salvage type";
    // The index's answer on thumbnails comes with the salvage query.
    bool salvage = false, thumbnail = false;
    ASSERT_EQ(api->GetSalvageInfo(&salvage, &thumbnail), 0u);
    EXPECT_TRUE(salvage);
    EXPECT_TRUE(thumbnail);
    // One chapter on the card: the index gets the last content's record only (there is no
    // second-to-last), asks for it, and the salvage stays open for its registration, handed
    // out as {3, title, chapter}; the registration closes the salvage once.
    std::vector<std::string> calls = ApiCalls([&] { ASSERT_EQ(api->Salvage(), 0xa0f20021u); });
    EXPECT_EQ(Count(calls, "BeginSalvage"), 1u);
    EXPECT_EQ(Count(calls, "PrepareRegisterAvcHdContent"), 1u);
    EXPECT_EQ(Count(calls, "EndSalvage"), 0u) << "the salvage stays open for the registration";
    EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kRecSalvageMode);
    EntryId entry{};
    ASSERT_EQ(api->GetNextRegisterContent(&entry), 0u);
    EXPECT_EQ(entry.entryType, 3u);
    EXPECT_EQ(entry.groupId, 1u) << "playlist 0 is title 1";
    EXPECT_EQ(entry.contentId, 1u) << "mark 0 is chapter 1";
    ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), 0u);
    const std::vector<UInt8> extension = Extension();
    calls = ApiCalls([&] { ASSERT_EQ(api->RegisterContent(static_cast<const void*>(extension.data())), 0u); });
    EXPECT_EQ(Count(calls, "RegisterAvcHdContent"), 1u);
    EXPECT_EQ(Count(calls, "EndSalvage"), 1u);
    EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kNormalMode);
    EXPECT_EQ(api->GetNextRegisterContent(&entry), 0xa0f20024u);
    EXPECT_EQ(LoadedAvcHdContents(), 1u);

    // Nothing interrupted: the salvage ends at once.
    calls = ApiCalls([&] { EXPECT_EQ(api->Salvage(), 0u); });
    EXPECT_EQ(Count(calls, "GetSalvageType"), 1u);
    EXPECT_EQ(Count(calls, "EndSalvage"), 1u);
    ASSERT_EQ(api->GetSalvageInfo(&salvage, &thumbnail), 0u);
    EXPECT_FALSE(salvage) << "neither the database nor the index";
    EXPECT_FALSE(thumbnail);
    EXPECT_EQ(Status(), 0u);
    EXPECT_EQ(fsystest::read_file("A:\\AVF_INFO\\AVIN0001.BNP"), fsystest::read_file("A:\\AVF_INFO\\AVIN0001.INP"));
}

// The flash journal keeps what the index was told across a power cycle: the AVCHD consistency
// word (2 read back as 2, nothing vouching for the database) and a recording's start, whose
// salvage the restarted index asks for (type 1, thumbnails, no rescue of its files).
TEST_F(HdavcAviCard, TheJournalKeepsTheAvcHdStateAndARecordingsStartAcrossAPowerCycle) {
    ASSERT_NO_FATAL_FAILURE(Load(0));
    for (uint32_t word : {1u, 0u, 2u}) {
        ASSERT_EQ(avi->SetAvcHdState(word), Api::ER_OK);
        ArmCut(1000);
        ASSERT_NO_FATAL_FAILURE(PowerCutAndRestart());
        uint32_t state = 9;
        ASSERT_EQ(avi->GetAvcHdState(&state), Api::ER_OK);
        EXPECT_EQ(state, word);
    }
    ASSERT_NO_FATAL_FAILURE(LoadJournalled());
    const hdAvcIfo_RecAttribute attribute{16, 0, 0, 2, 1, 0};
    ASSERT_EQ(api->SetRecAttribute(&attribute), 0u);
    ASSERT_EQ(api->MovieRecReady(), 0u);
    UInt32 handle = 0;
    ASSERT_EQ(api->OpenRecFile(0, &handle), 0u);
    ArmCut(1000);
    ASSERT_NO_FATAL_FAILURE(PowerCutAndRestart());
    uint32_t type = 9;
    uint8_t thumbnail = 9, rescue = 9;
    ASSERT_EQ(avi->GetSalvageType(2, &type, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(thumbnail, 1u);
    EXPECT_EQ(rescue, 0u);
    ASSERT_EQ(avi->GetSalvageType(1, &type, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(type, 0u) << "not an SD recording";
}

// The recovery after an unfinished operation asks the index what it was, as the salvage does,
// and registers what the index lacks: a clip written whose registration never came (its
// recording's start still open in the journal). It opens no salvage session of the index and
// closes none.
TEST_F(HdavcAviCard, TheRecoveryRegistersTheRecordingTheIndexSaysWasInterrupted) {
    ASSERT_NO_FATAL_FAILURE(Load(0));
    Seq::ContentRecorded created{};
    ASSERT_NO_FATAL_FAILURE(RecordOnIndex(&created));
    bool need = false;
    ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
    EXPECT_TRUE(need) << "the index's recovery type, though the database's journal is clean";
    uint32_t type = 9;
    uint8_t thumbnail = 9, rescue = 9;
    ASSERT_EQ(avi->GetRecoveryType(2, &type, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(type, 1u);
    std::vector<std::string> calls = ApiCalls([&] { ASSERT_EQ(api->Recovery(), 0xa0f20021u); });
    EXPECT_EQ(Count(calls, "RecoveryRescue"), rescue != 0 ? 1u : 0u);
    EXPECT_EQ(Count(calls, "PrepareRegisterAvcHdContent"), 1u);
    EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kRecRecoveryMode);
    EntryId entry{};
    ASSERT_EQ(api->GetNextRegisterContent(&entry), 0u);
    EXPECT_EQ(entry.entryType, 3u);
    EXPECT_EQ(entry.groupId, 1u);
    EXPECT_EQ(entry.contentId, 1u);
    ASSERT_EQ(api->SetThumbnailPBAttribute(&entry, 0), 0u);
    const std::vector<UInt8> extension = Extension();
    const std::vector<std::string> registered =
        ApiCalls([&] { ASSERT_EQ(api->RegisterContent(static_cast<const void*>(extension.data())), 0u); });
    calls.insert(calls.end(), registered.begin(), registered.end());
    EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kNormalMode);
    EXPECT_EQ(Count(calls, "BeginSalvage"), 0u);
    EXPECT_EQ(Count(calls, "EndSalvage"), 0u);
    EXPECT_EQ(LoadedAvcHdContents(), 1u);

    // Nothing open: the recovery asks and ends; a delete's mark with equal counts is undone.
    calls = ApiCalls([&] { EXPECT_EQ(api->Recovery(), 0u); });
    EXPECT_EQ(Count(calls, "GetRecoveryType"), 1u);
    EXPECT_EQ(Count(calls, "EndSalvage"), 0u);
    ASSERT_EQ(avi->DeleteStartAvcHdContent(0, 1, 1), Api::ER_OK);
    calls = ApiCalls([&] { EXPECT_EQ(api->Recovery(), 0u); });
    EXPECT_EQ(Count(calls, "CancelDeleteStartAvcHdContent"), 1u);
    EXPECT_EQ(Count(calls, "EndSalvage"), 0u);
    EXPECT_EQ(Sequence()->GetOperationMode(), Seq::kNormalMode);
    ASSERT_EQ(api->IsNeedRecovery(&need), 0u);
    EXPECT_FALSE(need);
    ASSERT_EQ(api->Unload(0), 0u);
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

}  // namespace

namespace {

// (A recording on a medium with the AV index: HdavcAviIndexCard, on the card's own index.)

// Chapter protections and deletes go through the index's entries to the database's chapters.
TEST_F(HdavcAviCard, ChapterDeletesCopiesAndProtectionsOverTheIndexsEntries) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(4));
    ASSERT_NO_FATAL_FAILURE(Load(0));
    ASSERT_NO_FATAL_FAILURE(WatchProgress());
    std::vector<UInt8> work(8 * hdAvcIfo_CommonSequence::kEntryListCapacity);
    const UInt32 size = static_cast<UInt32>(work.size());
    hdAvcIfo_Lib& lib = *api->GetSequence()->GetLib();
    auto chapters = [&] {
        UInt32 n = 0;
        EXPECT_EQ(lib.GetChapterCnt(0, 0xffff, &n), 0u);
        return n;
    };
    bool need = true;

    // Whole groups need a single source: the list's build fails, and End still runs.
    const EntryId allGroups[2] = {{0, 0xffffffff, 0xffffffff}, {0, 0xffffffff, 0xffffffff}};
    std::vector<std::string> calls =
        ApiCalls([&] { EXPECT_EQ(api->DeleteChapter(allGroups, 2, work.data(), size), 0xa0810001u); });
    EXPECT_EQ(chapters(), 4u) << "nothing deleted";
    EXPECT_EQ(Count(calls, "DeleteStartAvcHdContent"), 0u);
    EXPECT_EQ(IndexedAvcHdContents(), 4u);

    // Protection of the index's entry through its chapter; playlists cannot be protected;
    // an entry the index does not hold stops with the index's answer.
    const EntryId firstEntry{0, 1, 1};
    progress = {};
    EXPECT_EQ(api->ProtectChapter(&firstEntry, 1, work.data(), size, 1), 0u);
    EXPECT_EQ(progress.executed, (std::vector<UInt32>{1}));
    UInt8 property = 0;
    ASSERT_EQ(lib.GetChapterProperty(0, 0xffff, 1, &property), 0u);
    EXPECT_EQ(property & 1u, 1u) << "chapter 1's mark protected";
    const EntryId unknown{0, 6, 1};
    EXPECT_EQ(api->ProtectChapter(&unknown, 1, work.data(), size, 1), 0xa0810001u);
    const EntryId playlist{1, 1, 1};
    EXPECT_EQ(api->ProtectChapter(&playlist, 1, work.data(), size, 1), 0xa0100006u);
    EXPECT_EQ(api->ProtectChapter(&firstEntry, 1, work.data(), size, 0), 0u);

    // A content deleted: from the database, then from the index.
    const EntryId fourth{0, 1, 4};
    calls = ApiCalls([&] { ASSERT_EQ(api->DeleteChapter(&fourth, 1, work.data(), size), 0u); });
    EXPECT_EQ(Count(calls, "DeleteStartAvcHdContent"), 1u) << testing::PrintToString(calls);
    EXPECT_EQ(Count(calls, "DeleteAvcHdContent"), 1u);
    EXPECT_EQ(chapters(), 3u);
    EXPECT_EQ(IndexedAvcHdContents(), 3u);

    // A content the index holds whose chapter the database lost (deleted by the database
    // alone): a protection passes it and goes on to the next one; a delete of it stops with
    // the database's answer and leaves no delete open in the index.
    ASSERT_EQ(lib.BeginDeleteChapter(0), 0u);
    ASSERT_EQ(lib.ExecDeleteChapter(0xffff, 3, 1), 0u);
    ASSERT_EQ(lib.EndDeleteChapter(), 0u);
    const EntryId ghosts[2] = {{0, 1, 3}, {0, 1, 2}};
    progress = {};
    EXPECT_EQ(api->ProtectChapter(ghosts, 2, work.data(), size, 1), 0u);
    EXPECT_EQ(progress.executed, (std::vector<UInt32>{1, 2}));
    ASSERT_EQ(lib.GetChapterProperty(0, 0xffff, 2, &property), 0u);
    EXPECT_EQ(property & 1u, 1u);
    EXPECT_EQ(api->ProtectChapter(&ghosts[1], 1, work.data(), size, 0), 0u);
    calls = ApiCalls([&] { EXPECT_EQ(api->DeleteChapter(&ghosts[0], 1, work.data(), size), 0xa0810001u); });
    EXPECT_EQ(Count(calls, "DeleteStartAvcHdContent"), 1u) << testing::PrintToString(calls);
    EXPECT_EQ(Count(calls, "CancelDeleteStartAvcHdContent"), 1u);
    ASSERT_EQ(api->IsNeedSalvage(&need), 0u);
    EXPECT_FALSE(need) << "no delete mark left open";
    EXPECT_EQ(IndexedAvcHdContents(), 3u);
    EXPECT_EQ(chapters(), 2u);
    EXPECT_EQ(Status(), 0u);
}

// A date group of three deleted: each content from the database, then from the index, 1/3 to
// 3/3; both registrations empty, no delete left open.
TEST_F(HdavcAviCard, ADateGroupIsDeletedContentByContentFromBothRegistrations) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(3));
    ASSERT_NO_FATAL_FAILURE(Load(0));
    std::vector<UInt8> work(8 * hdAvcIfo_CommonSequence::kEntryListCapacity);
    const EntryId group{0, 1, 0xffffffff};
    progress = {};
    const std::vector<std::string> calls =
        ApiCalls([&] { ASSERT_EQ(api->DeleteChapter(&group, 1, work.data(), static_cast<UInt32>(work.size())), 0u); });
    EXPECT_EQ(progress.events, (std::vector<UInt32>{0x3000, 0x3000, 0x3000}));
    EXPECT_EQ(progress.executed, (std::vector<UInt32>{1, 2, 3}));
    EXPECT_EQ(progress.totals, (std::vector<UInt32>{3, 3, 3}));
    EXPECT_EQ(Count(calls, "DeleteStartAvcHdContent"), 3u) << testing::PrintToString(calls);
    EXPECT_EQ(Count(calls, "DeleteAvcHdContent"), 3u);
    UInt32 chapters = 9;
    ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 0u);
    EXPECT_EQ(IndexedAvcHdContents(), 0u);
    bool need = true;
    ASSERT_EQ(api->IsNeedSalvage(&need), 0u);
    EXPECT_FALSE(need);
    EXPECT_EQ(Status(), 0u);
}

TEST_F(HdavcAviCard, ACopyOfTheIndexsEntriesEndsAtThePlaceholdersFirstAnswer) {
    Load(0);
    std::vector<EntryId> sources;
    for (UInt32 k = 1; k <= 250; ++k) sources.push_back({0, 1, k});
    const EntryId destination{1, 1, 1};
    std::vector<UInt8> work(8 * hdAvcIfo_CommonSequence::kEntryListCapacity);
    // The index's copy is a placeholder: its first batch answers "not supported", and the
    // step is done with nothing copied.
    ASSERT_EQ(api->CopyChapter(sources.data(), &destination, 250, work.data(), static_cast<UInt32>(work.size())), 0u);
    UInt32 chapters = 0;
    ASSERT_EQ(api->GetSequence()->GetLib()->GetChapterCnt(0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 0u);
}

}  // namespace

namespace {

TEST_F(HdavcAviCard, TheDubListTakesASelectionOrAWholeGroupAndAnEmptyOneFitsWhole) {
    ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(2));
    ASSERT_NO_FATAL_FAILURE(Load(0));
    std::vector<UInt8> pool(1u << 20);
    ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
    bool all = false, divide = false;
    UInt32 factor = 9;
    ASSERT_EQ(api->CheckDubbingContents(2048, 2048, nullptr, &all, &divide, &factor), 0u);
    EXPECT_TRUE(all);
    EXPECT_TRUE(divide);
    EXPECT_EQ(factor, 0u);

    // A date group: DATE mode, both chapters; a single chapter may not join it.
    const EntryId group{0, 1, 0xffffffff}, single{0, 1, 2};
    ASSERT_EQ(api->AddDubbingContent(&group, 0), 0u);
    EXPECT_EQ(Sequence()->GetDubbingMode(), 3u);
    AvchdDubChapterList* list = Sequence()->GetDubChapterList();
    ASSERT_EQ(list->GetEntryCount(), 2u);
    AvchdDubChapterEntry second{};
    ASSERT_NE(list->Get(1, &second), 0);
    EXPECT_EQ(second.chapterNo, 2u);
    EXPECT_EQ(second.srcPlayList, 0u);
    EXPECT_EQ(second.srcMark, 1u);
    EXPECT_EQ(api->AddDubbingContent(&single, 0), 0xa0100006u);

    // A fresh list: single chapters make a selection; a group may not join it.
    ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
    ASSERT_EQ(api->AddDubbingContent(&single, 0), 0u);
    EXPECT_EQ(Sequence()->GetDubbingMode(), 2u);
    EXPECT_EQ(api->AddDubbingContent(&single, 0xffffffff), 0xa0810001u) << "no position";
    EXPECT_EQ(api->AddDubbingContent(&group, 0), 0xa0100006u);
    const EntryId noGroups{0, 0xffffffff, 0xffffffff}, otherPlaylist{1, 2, 0xffffffff}, playlistChapter{1, 1, 1};
    EXPECT_EQ(api->AddDubbingContent(&noGroups, 0), 0xa0100001u);
    EXPECT_EQ(api->AddDubbingContent(&otherPlaylist, 0), 0xa0100001u);
    EXPECT_EQ(api->AddDubbingContent(&playlistChapter, 0), 0xa0810001u);
    const EntryId highlight{2, 1, 1};
    EXPECT_EQ(api->AddDubbingContent(&highlight, 0), 0xa0100001u) << "a category the dubbing does not take";
    EXPECT_EQ(Sequence()->GetDubChapterList()->GetEntryCount(), 1u) << "the selection alone";

    // The index's play list holds none of its contents (the AVCHD registrations go to the
    // date groups): a whole play list is refused and the list stays no playlist's.
    const EntryId playlist{1, 1, 0xffffffff};
    uint32_t contents = 0, playlistContents = 9;
    ASSERT_EQ(avi->GetAvcHdContentCountForRepair(&contents, &playlistContents), Api::ER_OK);
    ASSERT_EQ(playlistContents, 0u);
    ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
    EXPECT_EQ(api->AddDubbingContent(&playlist, 0), 0xa0810001u);
    EXPECT_EQ(Sequence()->GetDubbingMode(), 0u);
    ASSERT_EQ(api->DestroyDubbingInfoList(), 0u);
}

}  // namespace

namespace {

class HdavcAviDubCard : public HdavcAviCard {
protected:
    // Three recorded chapters of 400 packets each, registered into the index as contents
    // {0, 1, k} (one day's group) by the database's repair; the
    // stream file of chapter `big` made 2000 packets long (0: none).
    void Prepare(UInt32 big) {
        ASSERT_NO_FATAL_FAILURE(RepairIntoIndex(3));
        ASSERT_NO_FATAL_FAILURE(Load(0));
        if (big != 0) { ASSERT_EQ(WriteStream(big, 2000), 0u); }
        pool.assign(1u << 20, 0);
    }
    // The stream file of chapter k (clip k - 1) rewritten with `packets` source packets, or
    // removed with none.
    UInt32 WriteStream(UInt32 k, UInt32 packets) {
        hdAvcIfo_File& file = *Front()->GetFile();
        char name[16];
        std::snprintf(name, sizeof name, "%05u", k - 1);
        file.AppendStreamExt(name);
        UInt32 rc = file.ChdirWithChk(file.GetStreamPath());
        if (rc != 0 || packets == 0) return rc != 0 ? rc : file.Remove(name);
        std::vector<UInt8> data(192 * packets, 0xff);
        rc = file.Open(name, 2, 0);
        if (rc == 0) rc = file.Write(data.data(), static_cast<UInt32>(data.size()));
        UInt32 closed = file.Close();
        return rc != 0 ? rc : closed;
    }
    void List(const EntryId& entry, UInt32 position = 0) {
        ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
        ASSERT_EQ(api->AddDubbingContent(&entry, position), 0u);
    }
    void LoadSecond(UInt32 speed) {
        UInt32 parameters[5] = {1000, 10, 500, 0, speed};  // MC, OH, MD, OR, W
        ASSERT_EQ(api->LoadSecondaryMedia(dfs, 2, 0, parameters), 0u);
    }
    struct Check {
        UInt32 rc;
        bool all, divide;
        UInt32 factor;
    };
    Check CheckAgainst(UInt64 totalFileSize, UInt32 fileCount = 0xffffffff) {
        const avchd_disc_limits limits = {0xffffffff, fileCount, totalFileSize};
        Check c{};
        c.rc = api->CheckDubbingContents(2048, 2048, &limits, &c.all, &c.divide, &c.factor);
        return c;
    }

    std::vector<UInt8> pool;
    const EntryId group{0, 1, 0xffffffff};
};

// 400 packets are 76,800 bytes, 77,824 in 2,048-byte units. The plan writes a clip
// information a chapter besides its stream file, and a playlist, the movie object and the
// index: six database files of 100 ms each.
TEST_F(HdavcAviDubCard, TheDubCheckCountsTheChaptersThatFitADiscAndEstimatesTheirTime) {
    Prepare(0);
    LoadSecond(8000000);
    List(group);
    Check c = CheckAgainst(1u << 30);
    ASSERT_EQ(c.rc, 0u);
    EXPECT_TRUE(c.all);
    EXPECT_TRUE(c.divide);
    EXPECT_EQ(c.factor, 0u);
    EXPECT_EQ(Sequence()->GetDubbingContentCount(), 3u);
    EXPECT_EQ(Sequence()->GetDubProgress().streamCount, 3u);
    EXPECT_EQ(Sequence()->GetTotalStreamSize(), 3u * 77824);
    EXPECT_EQ(Sequence()->GetDubProgress().dbWriteTime, 600u);
    // B = 30,000, E = 7,089,088, N = S + 500 E / 8000 = 676,540; 600 + 1000 + N / (E / 8) s.
    EXPECT_EQ(DubProgress::GetTotalTime(), 2363u);
    UInt32 dbSeconds = 9, writeSeconds = 9, index = 9;
    ASSERT_EQ(api->GetDubbingTime(&dbSeconds, &writeSeconds, &index), 0u);
    EXPECT_EQ(dbSeconds, 2u) << "600 + 1,000 ms";
    EXPECT_EQ(writeSeconds, 1u) << "763 ms";
    EXPECT_EQ(index, 0u);

    // Two of three on a disc of 14 files: eight are kept for the database's backups, the
    // index and the movie object take two (the backup copies of the card's own playlist, clips,
    // index and movie object take no file on a FAT medium), and each chapter's stream file
    // must find room (a chapter takes two with its clip information).
    List(group);
    c = CheckAgainst(1u << 30, 15);
    ASSERT_EQ(c.rc, 0u);
    EXPECT_EQ(Sequence()->GetDubbingContentCount(), 3u) << "fifteen files hold the three";
    List(group);
    c = CheckAgainst(1u << 30, 14);
    ASSERT_EQ(c.rc, 0u);
    EXPECT_TRUE(c.divide);
    EXPECT_TRUE(c.all) << "no chapter is cut";
    EXPECT_EQ(Sequence()->GetDubbingContentCount(), 2u);
    EXPECT_EQ(DubProgress::GetTotalTime(), 2175u) << "500 ms of database files";
    UInt32 required = 0;
    const UInt16 chapters[] = {1, 2, 3};
    // Empty media of 12 files hold two chapters each (nothing of their own to keep).
    const avchd_disc_limits limits = {0xffffffff, 12, 1u << 30};
    EXPECT_EQ(Front()->CalcRequiredNumberOfMediaCmd(3, chapters, 0, nullptr, 2048, 2048, 4, 1, &limits, &required), 0u);
    EXPECT_EQ(required, 2u);
    const avchd_disc_limits under = {0xffffffff, 0xffffffff, 10485760};
    EXPECT_EQ(Front()->CalcRequiredNumberOfMediaCmd(3, chapters, 0, nullptr, 2048, 2048, 4, 1, &under, &required), 0u);
    EXPECT_EQ(required, 0u) << "10 MiB or less leaves no room once the database's is kept";
    const avchd_disc_limits tooSmall = {6, 0xffffffff, 1u << 30};
    EXPECT_EQ(Front()->CalcRequiredNumberOfMediaCmd(3, chapters, 0, nullptr, 2048, 2048, 4, 1, &tooSmall, &required), 0u);
    EXPECT_EQ(required, 0u) << "seven directories do not fit six";

    // A write speed of 0 has no time (a second medium is bound after the first let go).
    ASSERT_EQ(api->UnloadSecondaryMedia(1, false), 0u);
    LoadSecond(0);
    List(group);
    ASSERT_EQ(CheckAgainst(1u << 30).rc, 0u);
    EXPECT_EQ(DubProgress::GetTotalTime(), 0xffffffffu);
    ASSERT_EQ(api->GetDubbingTime(&dbSeconds, &writeSeconds, &index), 0u);
    EXPECT_EQ(dbSeconds, 2u);
    EXPECT_EQ(writeSeconds, (0xffffffffu - 1600 + 999) / 1000);
    // An empty list has no time.
    ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
    ASSERT_EQ(CheckAgainst(1u << 30).rc, 0u);
    ASSERT_EQ(api->GetDubbingTime(&dbSeconds, &writeSeconds, &index), 0u);
    EXPECT_EQ(dbSeconds + writeSeconds, 0u);
    ASSERT_EQ(api->DestroyDubbingInfoList(), 0u);
}

TEST_F(HdavcAviDubCard, TheDubbingCommandsPrintTheirArgumentsAndForward) {
    Prepare(0);
    hdAvcIfo* front = Front();
    hdavctest::MonSwitch msg(hdAvcIfo_Mon::Msg(), true);
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u) << "none bound: nothing to discard";
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(0, 0), hdavc::kNotPossible) << "none bound";
    EXPECT_EQ(front->LoadSecondaryMediaCmd(dfs, 5), 0u) << "an unknown device type still forwards";
    EXPECT_TRUE(front->GetDubbing()->HasSecondaryMedia());
    const UInt16 chapters[] = {1, 2};
    const DubbingPosition resume = {1, 2, 0x30};
    const avchd_disc_limits limits = {9, 100, 0x100000000ULL + 5};
    UInt32 index = 0, files = 0, factor = 9;
    UInt64 size = 0;
    hdAvcIfo_DubProgressInfo info{};
    EXPECT_EQ(front->CheckBuildAvchdCmd(2, chapters, 1, &resume, 2048, 0x8000, &limits, &index, nullptr, nullptr, &files,
                                        &size, &factor, &info),
              0xa0800001u)
        << "the resume position lies beyond the chapter's play items: nothing of it to plan";
    EXPECT_EQ(front->CheckBuildAvchdCmd(2, chapters, 0, &resume, 2048, 0x8000, &limits, &index, nullptr, nullptr, &files,
                                        &size, &factor, &info),
              0u);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(factor, 0x1000000u) << "nine directories less the eight kept for the database";
    const avchd_disc_limits roomy = {20, 100, 0x100000000ULL + 5};
    EXPECT_EQ(front->CheckBuildAvchdCmd(2, chapters, 0, &resume, 2048, 0x8000, &roomy, &index, nullptr, nullptr, &files,
                                        &size, &factor, &info),
              0u);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(factor, 0u);
    EXPECT_EQ(files, 9u) << "the index and the movie object kept (their backups take no file on the FAT), "
                            "the playlist, movie object and index, two chapters of two";
    EXPECT_EQ(size, 256512u);
    EXPECT_EQ(info.streamCount, 2u);
    EXPECT_EQ(info.totalStreamSize, 2u * 0x18000) << "76,800 bytes are three 32 KiB units";
    EXPECT_EQ(front->BeginBuildAvchdCmd(), 0u);
    UInt32 built = 0;
    EXPECT_EQ(front->ExecBuildAvchdCmd(2, chapters, 1, &resume, 0, nullptr, 100, &built, &files, nullptr),
              hdavc::kBadArgument)
        << "the resume position lies beyond the chapter's play items";
    EXPECT_EQ(front->EndBuildAvchdCmd(1), 0u);
    UInt32 breaks = 0, padding = 0;
    EXPECT_EQ(front->GetDubbingBreakPointCmd("00012.MTS", 1, 0x12345, 0x20000, &breaks, &padding), hdavc::kNotPossible)
        << "no build open";
    UInt8 effects[64] = {};
    EXPECT_EQ(front->SetEffectInfoBufferCmd(effects, sizeof effects), 0u);
    EXPECT_TRUE(front->GetDB()->GetEffectInfo()->IsEnabled());
    EXPECT_EQ(front->SetEffectInfoBufferCmd(nullptr, 0), 0u);
    EXPECT_FALSE(front->GetDB()->GetEffectInfo()->IsEnabled());
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(7, 0), hdavc::kBadArgument);
    EXPECT_EQ(front->UnloadSecondaryMediaCmd(2, 0), 0u);
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    msg.Restore();
    for (const char* line :
         {"Start UnloadSecondaryMediaCmd(DISCARD)\r\n", "Start LoadSecondaryMediaCmd(XXXXXX)\r\n",
          "Start CheckBuildAvchdCmd()\r\ncontents_count  = 2\r\nresume_position\r\n  + b_is_resume = true\r\n"
          "  + PIOffset  : 2\r\n  + time      : 48\r\ndatabase_alignment_size = 2048\r\n"
          "stream_alignment_size   = 32768\r\navchd_disc_limits\r\n  + dirCount      : 9\r\n"
          "  + fileCount     : 100\r\n  + totalFileSize : 0000000100000005\r\n",
          "Start ExecBuildAvchdCmd()\r\n  contents_count  : 2\r\n", "interrupt_position(NULL)\r\nmin_build_mark_count = 100\r\n",
          "Start GetDubbingBreakPointCmd(File:00012.MTS/Start:00000001/Cur:00012345/Ttl:00020000)\r\n",
          "Start UnloadSecondaryMediaCmd(XXXXXX)\r\n", "Start UnloadSecondaryMediaCmd(FINALIZE)\r\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in " << out;
}

TEST_F(HdavcAviDubCard, TheConsoleBindsTheSecondMediumAndChecksAndCountsTheBuild) {
    Prepare(0);
    hdAvcIfo_Dubbing& dubbing = *Front()->GetDubbing();
    EXPECT_NE(Console("HDAVC LDEBUG LLOADSECOND").find("LOADSECOND: Few argument(s)."), std::string::npos);
    Console(std::string("HDAVC LDEBUG LLOADSECOND ") + dfs->GetDeviceName() + " HDD");
    EXPECT_TRUE(dubbing.HasSecondaryMedia());
    EXPECT_EQ(dubbing.GetSecondaryDeviceType(), 1u);
    EXPECT_EQ(hdAvcIfo_Mcmd::mp_dfs_second, dfs);
    hdavctest::MonSwitch msg(hdAvcIfo_Mon::Msg(), true);
    std::string check = Console("HDAVC LDEBUG LCHECKBUILD 1 x2 3");
    for (const char* line : {" add build_list = 00001\r\n add build_list = 00003\r\n", "contents_count  = 2\r\n",
                             "resume_position\r\n  + b_is_resume = false\r\n", "  + totalFileSize : 0000000012C00000\r\n"})
        EXPECT_NE(check.find(line), std::string::npos) << line << " in " << check;
    EXPECT_FALSE(hdAvcIfo_Mcmd::mb_is_interrupt);
    Console("HDAVC LDEBUG LBGNBUILD");
    EXPECT_TRUE(dubbing.IsBuilding());
    std::string dub = Console("HDAVC INFO DUB");
    EXPECT_NE(dub.find("***** DEBUG INFO <Dub> *****\r\n  Second Media : HDD\r\n  Building     : ON\r\n"
                       "  Cancel       : OFF\r\n"),
              std::string::npos)
        << dub;
    EXPECT_NE(Console("HDAVC LDEBUG LENDBUILD OK").find("INVALID ARG"), std::string::npos);
    EXPECT_TRUE(dubbing.IsBuilding());
    Console("HDAVC LDEBUG LENDBUILD ERR");
    EXPECT_FALSE(dubbing.IsBuilding());
    std::string count = Console("HDAVC LDEBUG GETREQCNT");
    EXPECT_NE(count.find("contents_count  = 3\r\n"), std::string::npos) << count;
    EXPECT_NE(count.find("device_type             = BD\r\nmedia_type              = WRITE ONCE\r\n"),
              std::string::npos)
        << count;
    EXPECT_NE(count.find("*p_required_number = 1\r\n"), std::string::npos) << count;
    msg.Restore();
    Console("HDAVC LDEBUG LUNLOADSECOND NORMAL");
    EXPECT_FALSE(dubbing.HasSecondaryMedia());
    EXPECT_EQ(hdAvcIfo_Mcmd::mp_dfs_second, nullptr);
}

// The rows over the recording object, the menu's page count, the build with its copy, the
// break point and the chapter property: what each prints and sets.
TEST_F(HdavcAviDubCard, TheConsoleDividesPlaylistsCountsPagesBuildsWithCopyAndShowsChapters) {
    Prepare(0);
    hdAvcIfo* front = Front();
    EXPECT_NE(Console("HDAVC LDEBUG PLDIVIDE").find("PLDIVIDE [ON/OFF]: Few argument(s)."), std::string::npos);
    Console("HDAVC LDEBUG PLDIVIDE ON");
    EXPECT_EQ(front->GetRec()->GetPlayListDivide(), 1u);
    EXPECT_NE(Console("HDAVC INFO REC").find("  Rec File     : CLOSE\r\n  PL Divide    : ON\r\n"), std::string::npos);
    EXPECT_NE(Console("HDAVC LDEBUG PLDIVIDE MAYBE").find("INVALID ARG"), std::string::npos);
    EXPECT_EQ(front->GetRec()->GetPlayListDivide(), 1u) << "a bad word leaves the flag";
    Console("HDAVC LDEBUG PLDIVIDE off");
    EXPECT_EQ(front->GetRec()->GetPlayListDivide(), 0u);

    hdavctest::MonSwitch msg(hdAvcIfo_Mon::Msg(), true);
    hdavctest::MonSwitch err(hdAvcIfo_Mon::Err(), true);
    EXPECT_NE(Console("HDAVC LDEBUG GETPAGECNT").find("Start GetTotalPageCountCmd()\r\n"), std::string::npos);
    // No build is open: the build is refused, no copy follows, the failure's banner shows.
    Console(std::string("HDAVC LDEBUG LLOADSECOND ") + dfs->GetDeviceName() + " HDD");
    std::string build = Console("HDAVC LDEBUG EXEBUILDCOPY 1 x2 3");
    for (const char* line : {" add build_list = 00001\r\n add build_list = 00003\r\n",
                             "Start ExecBuildAvchdCmd()\r\n  contents_count  : 2\r\n", "## HD-AVC IFO ERROR ##\r\n",
                             "ERR  : A0100006\r\n"})
        EXPECT_NE(build.find(line), std::string::npos) << line << " in " << build;
    EXPECT_EQ(build.find("Start CopyStreamFilesCmd"), std::string::npos) << build;
    std::string point = Console("HDAVC LDEBUG LGETDUBBP 12 1 12345 20000");
    for (const char* line : {"Start GetDubbingBreakPointCmd(File:00012.MTS/Start:00000001/Cur:00012345/Ttl:00020000)\r\n",
                             "Stream File Name   : 00012.MTS\r\n", "Current Copy Count : 00012345\r\n",
                             "Copy Break Count   : 00000000\r\nLast Padding Count : 00000000\r\n"})
        EXPECT_NE(point.find(line), std::string::npos) << line << " in " << point;
    EXPECT_NE(Console("HDAVC LDEBUG LGETDUBBP 12 1").find("GETDUBBP: Few argument(s)."), std::string::npos);

    EXPECT_NE(Console("HDAVC GETFILEINFO").find("****** Unwritten File Info ******\r\n  Unwritten File Count : 2\r\n"
                                                "  Unwritten File Size  : 32768\r\n"),
              std::string::npos)
        << "all written: the two files of a write alone";
    // The index's first content is chapter 1: a demonstration content while its mark is
    // protected, not for another chapter's.
    EXPECT_NE(Console("HDAVC DEBUG GETDEMOCONTENTINFO").find(" DemoContent : NOT EXIST\r\n"), std::string::npos);
    // Chapter 2 protected: its mark only; its playlist and the index wait to be written.
    ASSERT_EQ(front->BeginProtectChapterCmd(0), 0u);
    ASSERT_EQ(front->ExecProtectChapterCmd(0xffff, 2, 1), 0u);
    ASSERT_EQ(front->EndProtectChapterCmd(), 0u);
    EXPECT_NE(Console("HDAVC DEBUG GETDEMOCONTENTINFO").find(" DemoContent : NOT EXIST\r\n"), std::string::npos);
    ASSERT_EQ(front->BeginProtectChapterCmd(0), 0u);
    ASSERT_EQ(front->ExecProtectChapterCmd(0xffff, 1, 1), 0u);
    ASSERT_EQ(front->EndProtectChapterCmd(), 0u);
    EXPECT_NE(Console("HDAVC DEBUG GETDEMOCONTENTINFO").find(" DemoContent : EXIST\r\n"), std::string::npos);
    ASSERT_EQ(front->BeginProtectChapterCmd(0), 0u);
    ASSERT_EQ(front->ExecProtectChapterCmd(0xffff, 1, 0), 0u);
    ASSERT_EQ(front->EndProtectChapterCmd(), 0u);
    hdAvcIfo_UnwrittenFileInfo unwritten{};
    ASSERT_EQ(api->GetUnwrittenFileInfo(&unwritten), 0u);
    hdAvcIfo_Index& index = *front->GetDB()->GetIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    EXPECT_EQ(unwritten.unwrittenFileCount, 5u) << "index and movie object, the playlist, a write's two";
    EXPECT_EQ(unwritten.unwrittenFileSize, index.GetFileLength() + 102400 +
                                               front->GetDB()->GetPlayList(0)->GetFileLength() + 32768);
    const UInt32 backups = 2 + ext.GetTable()->TitleCount() + ext.GetMakerPriv()->GetClipCount() + 2;
    EXPECT_EQ(unwritten.backupFileCount, backups);
    EXPECT_GT(unwritten.backupFileSize, index.GetFileLength() + 102400 + 32768);
    EXPECT_EQ(unwritten.totalMenuPageCount, (ext.SumTitleEntryCounts() + 5) / 6 + 55);
    std::string files = Console("HDAVC GETFILEINFO");
    EXPECT_NE(files.find("  Unwritten File Count : 5\r\n  Unwritten File Size  : " +
                         std::to_string(unwritten.unwrittenFileSize) + "\r\n  Backup File Count    : " +
                         std::to_string(backups) + "\r\n"),
              std::string::npos)
        << files;
    std::string second = Console("HDAVC GETPROPERTY 2");
    EXPECT_NE(second.find("Start GetChapterPropertyCmd(REAL/TITLE SET/2)\r\n"), std::string::npos) << second;
    EXPECT_NE(second.find("****** Chapter Property ******\r\n  Mark Protect  : 1\r\n  Title Protect : 0\r\n"
                          "  Disc Protect  : 0\r\n  Photo Movie   : 0\r\n"),
              std::string::npos)
        << second;
    std::string first = Console("HDAVC GETPROPERTY");
    EXPECT_NE(first.find("(REAL/TITLE SET/1)"), std::string::npos) << first;
    EXPECT_NE(first.find("  Mark Protect  : 0\r\n"), std::string::npos) << first;
    EXPECT_NE(Console("HDAVC GETPROPERTY 3 V").find("Start GetChapterPropertyCmd(VIRTUAL/1/3)"),
              std::string::npos);
    EXPECT_NE(Console("HDAVC GETPROPERTY 1 X").find("GETPROPERTY [CHP] [CAT(R/V/H)] [TTL]"), std::string::npos);
    // Chapter 2: the second mark of playlist 00000, three seconds of 1440x1080 50i with AC-3.
    std::string info = Console("HDAVC GETCHPINFO 2");
    for (const char* line :
         {"****** Chapter Info ******\r\n  PlayList File No   : 00000\r\n  PlayList Mark ID   : 1\r\n"
          "  Time Valid Flag    : Valid\r\n",
          "  Chapter Pb Time    : 3.000\r\n  Chapter Seamless   : NOT_SEAMLESS_CONNECTION\r\n",
          "*** Chapter Video Attr ***\r\n  CodingProfile      : MAIN_PROFILE\r\n  CodingLevel        : LEVEL_4\r\n"
          "  FrameRate          : 25\r\n  Resolution H       : 1440 V : 1080\r\n  AspectRatio        : 16:9\r\n"
          "  PictureType        : Interlace\r\n",
          "*** Chapter Audio Attr ***\r\n  AudioStreamExist   : Exist\r\n  TypeOfAudio        : AC3\r\n"
          "  SamplingRate       : 48\r\n"})
        EXPECT_NE(info.find(line), std::string::npos) << line << " in " << info;
    std::string none = Console("HDAVC GETCHPINFO 9");
    EXPECT_NE(none.find("  Time Valid Flag    : Invalid\r\n"), std::string::npos) << none;
    EXPECT_NE(none.find("  FrameRate          : UNKNOWN\r\n"), std::string::npos) << none;
    EXPECT_NE(none.find("  AudioStreamExist   : None\r\n"), std::string::npos) << none;
    EXPECT_NE(Console("HDAVC GETCHPINFO 1 Q").find("GETCHPINFO [CHP] [CAT(R/V/H)] [TTL]"), std::string::npos);
    EXPECT_NE(Console("HDAVC GETDUBCHPCNT").find("****** Chapter [Real Title] ******\r\nTitle Set   : 3\r\n"),
              std::string::npos);
    UInt32 count = 9;
    EXPECT_EQ(front->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kDubbing, 1, 0xffff, &count), hdavc::kBadArgument)
        << "virtual titles are not dubbed";
    err.Restore();
    msg.Restore();
    Console("HDAVC LDEBUG LUNLOADSECOND NORMAL");
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    ASSERT_EQ(api->GetUnwrittenFileInfo(&unwritten), 0u);
    EXPECT_EQ(unwritten.unwrittenFileCount, 2u) << "written out: a write's two files alone";
    EXPECT_EQ(unwritten.unwrittenFileSize, 32768u);
    EXPECT_EQ(api->GetUnwrittenFileInfo(nullptr), hdavc::kBadArgument);
}

// A stream file copied through the file-copy filters from the database's file list, first
// whole, then with the card pulled during the copy: the copy fails with the source's or the
// destination's code, the dubbing's end position keeps nothing, nothing hangs.
TEST_F(HdavcAviDubCard, ACardPulledDuringAStreamCopyFailsTheCopyAndTheDubbingKeepsNothing) {
    Prepare(0);
    LoadSecond(8000000);
    List(group);
    ASSERT_EQ(CheckAgainst(1u << 30).rc, 0u);
    auto copyClip = [&](UInt32 dstFileNo, UInt32* files) {
        AvchdDubFileEntry entry{};
        entry.orgFileNo = 0;
        entry.dstFileNo = static_cast<UInt16>(dstFileNo);
        entry.copyCount = 400;
        EXPECT_NE(Sequence()->GetDubFileList()->Add(&entry), 0);
        hdAvcIfo_If* database = api.get();
        return HdAvcFileCopyJob::Run(&database, dfs, dfs, files);
    };
    ASSERT_EQ(api->BeginBuildAvchd(), 0u);
    UInt32 files = 9;
    ASSERT_EQ(copyClip(7, &files), 0u);
    EXPECT_EQ(files, 1u);
    char from[64] = {}, to[64] = {};
    ASSERT_EQ(api->GetStreamFullPathStr(0, 0, from), 0u);
    ASSERT_EQ(api->GetStreamFullPathStr(7, 1, to), 0u);
    const std::string source = dfstest::ReadCardFile(dfs, from);
    EXPECT_EQ(source.size(), 400u * 192) << from;
    EXPECT_EQ(dfstest::ReadCardFile(dfs, to), source) << to;
    ASSERT_EQ(api->EndBuildAvchd(true, false, 0), 0u);

    ASSERT_EQ(api->BeginBuildAvchd(), 0u);
    sim::cardslot_remove_after(sim::CardKind::Vx, 2);
    const UInt32 rc = copyClip(8, &files);
    EXPECT_TRUE((rc >> 24) == 0x70 || (rc >> 24) == 0x71) << std::hex << rc;
    EXPECT_EQ(files, 0u);
    EXPECT_EQ(api->UpdateDubbingEndPosition(false, false, files), 0u);
    EXPECT_EQ(Sequence()->GetDubbingContentCount(), 0u) << "nothing of the pass was copied";
    EXPECT_EQ(api->EndBuildAvchd(false, false, 0), 0u);
    UInt32 result = 9, dubbed = 9, skipped = 9;
    ASSERT_EQ(api->GetDubbingResultInfo(&result, &dubbed, &skipped), 0u);
    EXPECT_EQ(dubbed, 3u) << "the first pass's three only";
    EXPECT_FALSE(sim::cardslot_present(sim::CardKind::Vx));
}

// Chapter 2's stream file holds 2,000 packets where its clip information says 400: the
// chapter is not dubbed (its stop factor 0x40), whatever room the disc has.
TEST_F(HdavcAviDubCard, AChapterOfAnotherLengthThanItsClipStopsASelectionAndIsSkippedInADateGroup) {
    Prepare(2);
    LoadSecond(8000000);
    const EntryId single{0, 1, 2};
    List(single);
    Check c = CheckAgainst(1u << 30);
    ASSERT_EQ(c.rc, 0u);
    EXPECT_EQ(c.factor, 8u);
    EXPECT_FALSE(c.all);
    EXPECT_FALSE(c.divide);

    List(group);
    c = CheckAgainst(1u << 30);
    ASSERT_EQ(c.rc, 0u);
    EXPECT_EQ(c.factor, 0u);
    EXPECT_TRUE(c.all);
    EXPECT_TRUE(c.divide);
    EXPECT_EQ(Sequence()->GetDubbingContentCount(), 2u);
    EXPECT_EQ(Sequence()->GetSkipContentCount(), 1u);
    AvchdDubChapterList* list = Sequence()->GetDubChapterList();
    ASSERT_EQ(list->GetEntryCount(), 2u);
    AvchdDubChapterEntry moved{};
    ASSERT_NE(list->Get(1, &moved), 0);
    EXPECT_EQ(moved.chapterNo, 3u);
    EXPECT_EQ(moved.skipCount, 1u) << "the chapter after the skipped one carries the count";
    UInt32 required = 9;
    const UInt16 chapters[] = {1, 2, 3};
    const avchd_disc_limits limits = {0xffffffff, 0xffffffff, 1u << 30};
    EXPECT_EQ(Front()->CalcRequiredNumberOfMediaCmd(3, chapters, 0, nullptr, 2048, 2048, 4, 1, &limits, &required), 0u);
    EXPECT_EQ(required, 1u) << "chapters 1 and 3 on one disc, 2 on none";

    // Chapter 3's stream file gone: passed as well once the second medium is bound again (what
    // a chapter needs is worked out once for a medium bound).
    ASSERT_EQ(WriteStream(3, 0), 0u);
    List(group);
    c = CheckAgainst(1u << 30);
    ASSERT_EQ(c.rc, 0u);
    EXPECT_EQ(Sequence()->GetDubbingContentCount(), 2u);
    ASSERT_EQ(api->UnloadSecondaryMedia(0, false), 0u);
    LoadSecond(8000000);
    List(group);
    c = CheckAgainst(1u << 30);
    ASSERT_EQ(c.rc, 0u);
    EXPECT_EQ(Sequence()->GetDubbingContentCount(), 1u);
    EXPECT_EQ(Sequence()->GetSkipContentCount(), 4u) << "the count goes on over the checks: 1, 1, then 2";

    // A cancel set first ends the check before the front end.
    List(group);
    ASSERT_EQ(api->SetCancelFlag(), 0u);
    EXPECT_EQ(CheckAgainst(1u << 30).rc, hdavc::kCancelled);
    ASSERT_EQ(api->ClrCancelFlag(), 0u);
    ASSERT_EQ(api->UnloadSecondaryMedia(0, false), 0u);
    EXPECT_EQ(api->UnloadSecondaryMedia(0, false), hdavc::kNotPossible) << "none bound";
    ASSERT_EQ(api->DestroyDubbingInfoList(), 0u);
}

// A pass of the three chapters (3 s each) onto the card itself, which joins them to its own
// title of three, whose copy ends after the second stream file: the destination is repaired
// to the two copied, and the contents handed out afterwards are the two, each with the
// playlist's length up to its own end; the second ends where the repaired playlist of five
// chapters ends, its own time counted once.
TEST_F(HdavcAviDubCard, AfterACopyThatEndedEarlyTheLastContentEndsWithTheRepairedPlaylist) {
    Prepare(0);
    LoadSecond(8000000);
    List(group);
    ASSERT_EQ(CheckAgainst(1u << 30).rc, 0u);
    ASSERT_EQ(api->BeginBuildAvchd(), 0u);
    ASSERT_EQ(api->ExecBuildAvchd(100), 0u);
    hdAvcIfo_If* database = api.get();
    UInt32 files = 0;
    ASSERT_EQ(HdAvcFileCopyJob::Run(&database, dfs, dfs, &files), 0u);
    ASSERT_EQ(files, 3u);
    ASSERT_EQ(api->UpdateDubbingEndPosition(false, false, 2), 0u) << "the third stream's copy failed";
    EXPECT_EQ(Sequence()->GetDubbingContentCount(), 2u);
    constexpr UInt64 kChapter = 3 * 90000;
    const UInt64 ends[] = {4 * kChapter, 5 * kChapter};
    for (UInt32 k = 0; k < 2; ++k) {
        HdAvcContentCopyRecord record{};
        ASSERT_EQ(api->GetNextDubbingContentInfo(&record, nullptr), 0u) << k;
        EXPECT_EQ(record.dstPlayList, 0u);
        EXPECT_EQ(record.dstMark, 3 + k);
        EXPECT_EQ(record.dstPlayListDuration, ends[k]) << k;
        EXPECT_EQ(record.last, k == 1 ? 1u : 0u);
    }
    HdAvcContentCopyRecord extra{};
    EXPECT_EQ(api->GetNextDubbingContentInfo(&extra, nullptr), 0xa0100006u) << "the third is not on the destination";
    ASSERT_EQ(api->EndBuildAvchd(false, false, 0), 0u);
    ASSERT_EQ(api->DestroyDubbingInfoList(), 0u);
}

// A pass over the three chapters of a date group: the build session, the contents handed
// out one by one (the index's copy information a placeholder), the dump of the pass; a build
// the front end cannot make forgets the pass; a copy that stops before a file is copied
// keeps nothing of it.
TEST_F(HdavcAviDubCard, ABuildPassHandsOutItsContentsAndAFailedBuildForgetsIt) {
    Prepare(0);
    LoadSecond(8000000);
    // A difference dubbing: the index's placeholders report nothing left to dub.
    ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
    EXPECT_EQ(api->AddBackupDubbingContent(), 0u);
    EXPECT_EQ(Sequence()->GetDubbingMode(), 0u);
    EXPECT_EQ(api->AddBackupDubbingContent(), 0u) << "again: the placeholder answers the same";
    EXPECT_EQ(api->SetDiffDubbedInfoToMediaEnd(), 0u) << "not a difference dubbing";
    List(group);
    EXPECT_EQ(api->AddBackupDubbingContent(), 0xa0100006u) << "a date group is listed";
    ASSERT_EQ(CheckAgainst(1u << 30).rc, 0u);
    hdAvcIfo_Dubbing& dubbing = *Front()->GetDubbing();
    ASSERT_EQ(api->BeginBuildAvchd(), 0u);
    EXPECT_TRUE(dubbing.IsBuilding());
    EXPECT_EQ(Sequence()->GetDubbingContentCount(), 3u);
    for (UInt32 k = 1; k <= 3; ++k) {
        HdAvcContentCopyRecord record{};
        ASSERT_EQ(api->GetNextDubbingContentInfo(&record, nullptr), 0u) << k;
        EXPECT_EQ(record.entry.groupId, 1u);
        EXPECT_EQ(record.entry.contentId, k);
        EXPECT_EQ(record.dubbingMode, 3u);
        EXPECT_EQ(record.last, k == 3 ? 1u : 0u);
    }
    HdAvcContentCopyRecord extra{};
    EXPECT_EQ(api->GetNextDubbingContentInfo(&extra, nullptr), 0xa0100006u) << "all were handed out";
    EXPECT_EQ(Sequence()->GetExecDubbingContentCount(), 3u);
    hdavctest::MonSwitch err(hdAvcIfo_Mon::Err(), true);
    std::string dump = Console("HDAVC INFO DUBSEQ");
    err.Restore();
    for (const char* line : {"***** DEBUG INFO <DUBSEQ> *****\r\n", "Dubbing Mode                      : DATE      \r\n",
                             "Dst AVI                           : NULL\r\n",
                             "    Write Speed                   : 8000000[msec]\r\n",
                             "    Stream Count                  : 3\r\n",
                             "    Total Stream Size             : 233472[Byte]\r\n",
                             "Dub Restart Info                  : Invalid\r\n    [Dub Restart Info]\r\n"
                             "        Dubbing Type              : NOT AVCHD\r\n",
                             "Dub Interrupt Info                : Invalid\r\n    [Dub Interrupt Info]\r\n",
                             "Dub Result                        : Complete\r\n",
                             "Exec Dub Content Count            : 0003 / 0003\r\n",
                             "Result Contents Count             : 0000\r\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << " in " << dump;
    ASSERT_EQ(api->EndBuildAvchd(true, false, 3), 0u);
    EXPECT_FALSE(dubbing.IsBuilding());
    EXPECT_EQ(Sequence()->GetDubChapterList()->GetEntryCount(), 3u) << "a complete pass keeps its list";
    UInt32 result = 9, dubbed = 0, skipped = 9;
    ASSERT_EQ(api->GetDubbingResultInfo(&result, &dubbed, &skipped), 0u);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(dubbed, 3u);

    // A build that fails (here one cancelled) forgets its pass.
    ASSERT_EQ(api->BeginBuildAvchd(), 0u);
    ASSERT_EQ(api->SetCancelFlag(), 0u);
    EXPECT_EQ(api->ExecBuildAvchd(100), 0xa0f30001u);
    ASSERT_EQ(api->ClrCancelFlag(), 0u);
    EXPECT_EQ(Sequence()->GetDubbingContentCount(), 0u);
    EXPECT_EQ(Sequence()->GetDubResult(), 0u);
    EXPECT_EQ(api->GetNextDubbingContentInfo(&extra, nullptr), 0xa0100006u);
    // A cancel during the copy: the session ends, nothing more is counted.
    EXPECT_EQ(api->UpdateDubbingEndPosition(false, true, 0), 0u);
    ASSERT_EQ(api->EndBuildAvchd(false, true, 0), 0u);
    EXPECT_FALSE(dubbing.IsBuilding());
    ASSERT_EQ(api->GetDubbingResultInfo(&result, &dubbed, &skipped), 0u);
    EXPECT_EQ(dubbed, 3u);

    // A copy that stopped after a file the build never listed.
    ASSERT_EQ(api->BeginBuildAvchd(), 0u);
    EXPECT_EQ(api->UpdateDubbingEndPosition(false, false, 2), 0xa0800001u);
    EXPECT_EQ(Sequence()->GetDubbingContentCount(), 3u) << "the pass is left as it was";
    EXPECT_EQ(api->UpdateDubbingEndPosition(false, false, 0), 0u);
    EXPECT_EQ(Sequence()->GetDubbingContentCount(), 0u);
    EXPECT_EQ(api->UpdateDubbingEndPosition(true, false, 3), 0u);
    ASSERT_EQ(api->EndBuildAvchd(false, false, 0), 0u);
    ASSERT_EQ(api->DestroyDubbingInfoList(), 0u);
    EXPECT_EQ(api->BeginBuildAvchd(), 0u) << "no list: an empty pass";
    EXPECT_EQ(api->GetNextDubbingContentInfo(&extra, nullptr), 0xa0100006u);
    EXPECT_EQ(api->EndBuildAvchd(true, false, 0), 0u);
}

}  // namespace

namespace {

// The counts of a pass after the front end's build answered.
TEST(HdavcAviDub, ABuildStoppedInsideAContentContinuesAndAShortBuildNeedsAnotherDisc) {
    struct Case {
        UInt32 rc, built;
        bool interrupt;
        UInt32 expectRc, expectCount, expectResult, expectSkip;
    } cases[] = {
        {0xa0f30003, 2, true, 0, 3, Seq::kDubContinue, 7},
        {0xa0f30003, 2, false, 0, 2, Seq::kDubContinue, 7},
        {0, 2, false, 0, 2, Seq::kDubChangeMedia, 7},
        {0, 3, false, 0, 3, Seq::kDubComplete, 7},
        {0xa0100001, 2, true, 0xa0100001, 0, Seq::kDubComplete, 5},
    };
    for (const Case& c : cases) {
        UInt32 count = 3, result = 9, skip = 7;
        EXPECT_EQ(Seq::ApplyBuildResult(c.rc, c.built, c.interrupt, 5, &count, &result, &skip), c.expectRc);
        EXPECT_EQ(count, c.expectCount) << std::hex << c.rc << " " << c.built;
        EXPECT_EQ(result, c.expectResult) << std::hex << c.rc << " " << c.built;
        EXPECT_EQ(skip, c.expectSkip) << std::hex << c.rc;
    }
}

// Four contents on destination playlists 0, 1, 1, 1 (marks 0, 0, 1, 2); where a copy
// stopped decides how many of them count as dubbed.
TEST(HdavcAviDub, TheEndOfACopyKeepsTheContentsBeforeItAndDropsADubbedPrefix) {
    std::vector<UInt8> pool(1u << 16);
    auto fill = [&](DubWorkArea* area) {
        auto list = std::make_unique<AvchdDubChapterList>(area, 8);
        const UInt32 playLists[] = {0, 1, 1, 1}, marks[] = {0, 0, 1, 2};
        const UInt16 skips[] = {1, 0, 2, 0};
        // Where each chapter begins in its playlist and how long it is, as the build made them.
        const UInt64 starts[] = {0, 0, 0x400, 0xc00}, durations[] = {0x300, 0x400, 0x800, 0x800};
        for (UInt32 i = 0; i < 4; ++i) {
            AvchdDubChapterEntry e{};
            e.chapterNo = static_cast<UInt16>(i + 1);
            e.dstPlayList = playLists[i];
            e.dstMark = marks[i];
            e.skipCount = skips[i];
            e.dstMplsDuration = starts[i];
            e.dstDuration = durations[i];
            EXPECT_NE(list->Add(&e), 0);
        }
        return list;
    };
    struct Case {
        Seq::DubEndInfo end;
        UInt32 passed, skip;
    } cases[] = {
        {{1, 2, 0x1000, 0x200}, 3, 2},  // playlist 1's second mark is its last: the walk stops after it
        {{1, 5, 0x1000, 0x200}, 4, 2},  // every content is inside the copied part
        {{0, 0, 0, 0}, 0, 9},           // nothing of playlist 0 was copied
        {{2, 1, 0, 0}, 4, 2},           // all before playlist 2
    };
    for (const Case& c : cases) {
        DubWorkArea area = {pool.data(), static_cast<UInt32>(pool.size())};
        auto list = fill(&area);
        UInt32 skip = 9, passed = 99;
        ASSERT_EQ(Seq::WalkDubbedContents(list.get(), 4, c.end, &skip, &passed), 0u);
        EXPECT_EQ(passed, c.passed) << c.end.playList << "/" << c.end.marks;
        EXPECT_EQ(skip, c.skip) << c.end.playList << "/" << c.end.marks;
    }
    // The copy ended 0x200 into playlist 1's second chapter, which the repair made its last:
    // the playlist is 0x600 long. Each content is handed out with the playlist's length up to
    // its own end (its start and its duration): the last one's is the repaired playlist's.
    DubWorkArea area = {pool.data(), static_cast<UInt32>(pool.size())};
    auto list = fill(&area);
    UInt32 skip = 0, passed = 0;
    ASSERT_EQ(Seq::WalkDubbedContents(list.get(), 4, {1, 2, 0x600, 0x200}, &skip, &passed), 0u);
    ASSERT_EQ(passed, 3u);
    AvchdDubChapterEntry e{};
    ASSERT_NE(list->Get(1, &e), 0);
    EXPECT_EQ(e.dstMplsDuration, 0u) << "the first chapter still begins the playlist";
    EXPECT_EQ(e.dstDuration, 0x400u) << "and is as long as it was";
    ASSERT_NE(list->Get(2, &e), 0);
    EXPECT_EQ(e.dstMplsDuration, 0x400u);
    EXPECT_EQ(e.dstDuration, 0x200u) << "cut where the copy ended";
    EXPECT_EQ(e.dstMplsDuration + e.dstDuration, 0x600u) << "the last chapter ends with the playlist, once";
    ASSERT_NE(list->Get(3, &e), 0);
    EXPECT_EQ(e.dstMplsDuration, 0xc00u) << "past the walk";
    EXPECT_EQ(e.dstDuration, 0x800u);
    EXPECT_EQ(Seq::WalkDubbedContents(list.get(), 5, {2, 1, 0, 0}, &skip, &passed), 0xa0800001u)
        << "a count past the list";

    // After a pass that continues, its three contents leave the list.
    UInt32 lastSkip = 0;
    ASSERT_EQ(Seq::DropDubbedEntries(list.get(), 3, &lastSkip), 0u);
    EXPECT_EQ(lastSkip, 2u);
    ASSERT_EQ(list->GetEntryCount(), 1u);
    ASSERT_NE(list->Get(0, &e), 0);
    EXPECT_EQ(e.chapterNo, 4u);
    EXPECT_EQ(Seq::DropDubbedEntries(list.get(), 2, &lastSkip), 0xa0800001u);
}

// The build check's factor for one content, as the dub check classifies it.
TEST(HdavcAviDub, AFactorTwentyStopsASelectionWithEightAndIsSkippedInADateGroup) {
    using Step = hdAvcIfo_AVISequence::DubFactorStep;
    std::vector<UInt8> pool(1u << 16);
    DubWorkArea area = {pool.data(), static_cast<UInt32>(pool.size())};
    AvchdDubChapterList list(&area, 8);
    ASSERT_EQ(list.GetMaxEntryCount(), 8u);
    for (UInt16 k = 1; k <= 3; ++k) {
        AvchdDubChapterEntry e{};
        e.chapterNo = k;
        ASSERT_NE(list.Add(&e), 0);
    }
    UInt32 count = 3, skipped = 0, prohibition = 0;
    Step step = Step::Next;

    ASSERT_EQ(hdAvcIfo_AVISequence::ApplyDubFactor(2, 0x20, 0, &list, &count, &skipped, &prohibition, &step), 0u);
    EXPECT_EQ(step, Step::Flags);
    EXPECT_EQ(prohibition, 8u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(list.GetEntryCount(), 3u);

    prohibition = 0;
    ASSERT_EQ(hdAvcIfo_AVISequence::ApplyDubFactor(3, 0x20, 0, &list, &count, &skipped, &prohibition, &step), 0u);
    EXPECT_EQ(step, Step::Next);
    EXPECT_EQ(prohibition, 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(skipped, 1u);
    ASSERT_EQ(list.GetEntryCount(), 2u);
    AvchdDubChapterEntry first{};
    ASSERT_NE(list.Get(0, &first), 0);
    EXPECT_EQ(first.chapterNo, 2u);
    EXPECT_EQ(first.skipCount, 1u);

    // The last one skipped leaves nothing to check: on to the estimate.
    ASSERT_EQ(hdAvcIfo_AVISequence::ApplyDubFactor(3, 0x10000, 1, &list, &count, &skipped, &prohibition, &step), 0u);
    EXPECT_EQ(step, Step::Estimate);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(skipped, 2u);

    ASSERT_EQ(hdAvcIfo_AVISequence::ApplyDubFactor(2, 0x10000, 0, &list, &count, &skipped, &prohibition, &step), 0u);
    EXPECT_EQ(prohibition, 4u);
    ASSERT_EQ(hdAvcIfo_AVISequence::ApplyDubFactor(3, 0x1000000, 0, &list, &count, &skipped, &prohibition, &step), 0u);
    EXPECT_EQ(step, Step::Flags);
    EXPECT_EQ(prohibition, 1u);
    ASSERT_EQ(hdAvcIfo_AVISequence::ApplyDubFactor(5, 0x2000000, 0, &list, &count, &skipped, &prohibition, &step), 0u);
    EXPECT_EQ(prohibition, 2u);
    EXPECT_EQ(hdAvcIfo_AVISequence::ApplyDubFactor(3, 0x80, 0, &list, &count, &skipped, &prohibition, &step),
              0xa0800001u);
    ASSERT_EQ(hdAvcIfo_AVISequence::ApplyDubFactor(2, 0, 0, &list, &count, &skipped, &prohibition, &step), 0u);
    EXPECT_EQ(step, Step::Estimate);
    EXPECT_EQ(count, 1u);
}

}  // namespace
