// The still-camera AV-index API's AVCHD side on a card's index: the AVCHD state the flash
// information caches, the play-list check and the repair's loads through the accessor, and
// the removal and registration procedures with their journal marks, status file and
// journalled commit, on a FAT card made by mkfs.fat beside the internal flash's journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/dscapi/tests/dsc_avchd_steps.h"
#include "avindex/sdk/avi_sdk.h"
#include "flashbackup/engine/tests/flash_machine.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"

namespace dsc_avchd_test {

using Api = avi_DscApi;

constexpr const char* kStat = "A:\\AVF_INFO\\STAT0000.BIN";
constexpr const char* kInp = "A:\\AVF_INFO\\AVIN0001.INP";
constexpr const char* kBnp = "A:\\AVF_INFO\\AVIN0001.BNP";
constexpr uint32_t kAvcHd = 2;

// The card's files through the file system, as another reader sees them.
std::vector<uint8_t> ReadFile(const char* path) { return fsystest::read_file(path); }

// A card with a formatted index, its API made as the card's media manager makes it.
class DscAvcHdCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
        fsystest::machine("dsc-avchd");
        // A recording's clip goes into the date folder of the day the clock shows at its
        // registration. The machine's clock runs on from case to case (a case here takes an
        // hour or two of it): each case starts at 03:00 of one day, so that no midnight falls
        // between two registrations a case expects on one day.
        m_wallOffset = sys::realtime_offset_ns();
        sys::set_realtime_ns(kCaseStartNs);
        ASSERT_NO_FATAL_FAILURE(m_flash.add());
        m_image = fsystest::fat_image("vx.img", 32, 40);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        fsystest::init_fsys();
        m_letter = fsystest::mount("/dev/vx");
        ASSERT_EQ(m_letter, 'A');
        m_api = std::make_unique<Api>();
        const DscInitParam p = dsc_avchd_steps::CardIndexParam();
        ASSERT_EQ(m_api->Init(&p), Api::ER_OK);
        if (m_api->FlashLoad() != Api::ER_OK) { ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK); }
        // What a blank card's load leaves, before the format vouches for an empty index.
        ASSERT_EQ(m_api->GetAvcHdState(&m_stateBeforeFormat), Api::ER_OK);
        ASSERT_EQ(m_api->UnloadForFormat(0), Api::ER_OK);
        ASSERT_EQ(m_api->Format(), Api::ER_OK);
        ASSERT_EQ(m_api->GetAviState(), 1u);
    }
    void TearDown() override {
        m_api.reset();
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
        m_flash.remove();
        sys::set_realtime_ns(sys::realtime_ns() - sys::realtime_offset_ns() + m_wallOffset);
    }
    CS_FlashAcsr* Flash() { return m_api->GetImpl()->GetFlashAcsr(); }
    avi_DscAcsr* Impl() { return m_api->GetImpl(); }
    uint32_t Status() {
        const std::vector<uint8_t> stat = ReadFile(kStat);
        if (stat.size() != 20) return 0xFFFFFFFF;
        uint32_t w[5];
        std::memcpy(w, stat.data(), sizeof w);
        return w[1];
    }
    static void Collect(void* context, uint32_t kind, uint32_t, const uint8_t*) {
        static_cast<std::vector<uint32_t>*>(context)->push_back(kind);
    }
    std::vector<uint32_t> Journal() {
        std::vector<uint32_t> kinds;
        EXPECT_EQ(Flash()->ReadTransaction(Collect, &kinds), 0u);
        return kinds;
    }
    void CompareNothing() { dsc_avchd_steps::CompareNothing(*m_api); }

    fbtest::BackupFlash m_flash;
    std::unique_ptr<Api> m_api;
    std::string m_image;
    char m_letter = 0;
    uint32_t m_stateBeforeFormat = 9;
    int64_t m_wallOffset = 0;
    // 2026-12-30 03:00:00.
    static constexpr int64_t kCaseStartNs = 1798599600LL * 1000000000LL;
};

// Nothing has vouched for a blank card's AVCHD database: invalid (2); the format of an
// empty index makes it consistent; "not formatted" cached reads as invalid too; 2 is cached
// as "invalid" (3); a value the API does not know is refused and the cache kept; 0 and 1
// come back as set.
TEST_F(DscAvcHdCard, TheAvcHdStateIsInvalidUntilSetAndKeepsItsCacheOnARefusedValue) {
    EXPECT_EQ(m_stateBeforeFormat, 2u) << "nothing cached";
    uint32_t state = 9;
    ASSERT_EQ(m_api->GetAvcHdState(&state), Api::ER_OK);
    EXPECT_EQ(state, 0u) << "the format's empty index";
    EXPECT_EQ(m_api->GetAvcHdState(nullptr), Api::ER_BADARG);
    ASSERT_EQ(Flash()->UpdateAvcHdStateCache(2), 0u);  // not formatted
    ASSERT_EQ(m_api->GetAvcHdState(&state), Api::ER_OK);
    EXPECT_EQ(state, 2u);
    ASSERT_EQ(m_api->SetAvcHdState(2), Api::ER_OK);
    uint8_t has = 0;
    uint32_t cached = 9;
    ASSERT_EQ(Flash()->GetAvcHdStateCache(&has, &cached), 0u);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(cached, 3u) << "invalid";
    EXPECT_EQ(m_api->SetAvcHdState(3), Api::ER_INTERNAL);
    ASSERT_EQ(Flash()->GetAvcHdStateCache(&has, &cached), 0u);
    EXPECT_EQ(cached, 3u) << "the cache kept";
    for (uint32_t set : {1u, 0u}) {
        ASSERT_EQ(m_api->SetAvcHdState(set), Api::ER_OK);
        ASSERT_EQ(m_api->GetAvcHdState(&state), Api::ER_OK);
        EXPECT_EQ(state, set);
    }
}

// The play-list check of an index and a card without AVCHD play lists: the accessor's
// check loads none from either side and finds them consistent; the estimate of a check is
// the accessor's, a content type the index does not know refused.
TEST_F(DscAvcHdCard, ThePlayListCheckOfAnIndexAndACardWithoutPlayListsFindsThemConsistent) {
    ASSERT_EQ(m_api->BeginMplsFileInfoCheck(), Api::ER_OK);
    uint32_t count = 9, done = 9;
    ASSERT_EQ(m_api->BeginAviMplsFileInfoLoadForCheck(&count), Api::ER_OK);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(m_api->RunAviMplsFileInfoLoadForCheck(10, &done), Api::ER_OK);
    EXPECT_EQ(done, 0u);
    ASSERT_EQ(m_api->EndAviMplsFileInfoLoadForCheck(), Api::ER_OK);
    AviAvcHdMplsInfo* records = nullptr;
    ASSERT_EQ(m_api->BeginRealMplsFileInfoLoadForCheck(0, &records), Api::ER_OK);
    ASSERT_EQ(m_api->RunRealMplsFileInfoLoadForCheck(0, &done), Api::ER_OK);
    ASSERT_EQ(m_api->EndRealMplsFileInfoLoadForCheck(), Api::ER_OK);
    uint8_t consistent = 9;
    ASSERT_EQ(m_api->EndMplsFileInfoCheck(&consistent), Api::ER_OK);
    EXPECT_EQ(consistent, 1);
    EXPECT_EQ(m_api->EndMplsFileInfoCheck(nullptr), Api::ER_BADARG);

    uint32_t time = 9;
    EXPECT_EQ(m_api->GetAviConsistencyTime(3, &time), Api::ER_INTERNAL);
    uint8_t more = 9;
    ASSERT_EQ(m_api->IsContinueInconsistencyRegister(&more), Api::ER_OK);
    EXPECT_EQ(more, 1) << "an index not size-full takes more";
}

// A registration ended right after its Begin: the start mark is cancelled, the status file
// back at 0, nothing committed (the backup still the original's copy), ER_OK; the procedure
// idle again with its End recorded. A content type the index does not know is refused
// before anything is written.
TEST_F(DscAvcHdCard, ARegistrationEndedRightAfterItsBeginCancelsItsMarkAndCommitsNothing) {
    ASSERT_NO_FATAL_FAILURE(CompareNothing());
    const std::vector<uint32_t> before = Journal();
    uint32_t n = 9;
    EXPECT_EQ(m_api->BeginInconsistencyRegRemove(3, &n), Api::ER_INTERNAL);
    EXPECT_EQ(Journal(), before) << "no mark";
    EXPECT_EQ(Status(), 0u) << "no status";
    EXPECT_EQ(Impl()->GetTypeForRepair(), 3u);

    const std::vector<uint8_t> bnp = ReadFile(kBnp);
    ASSERT_EQ(m_api->BeginInconsistencyRegister(kAvcHd, nullptr), Api::ER_OK);
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVCHD_INCONSISTENCY_REPAIR_START));
    EXPECT_EQ(Status(), 1u);
    EXPECT_EQ(Impl()->GetTypeForRepair(), kAvcHd);
    ASSERT_EQ(m_api->EndInconsistencyRegister(), Api::ER_OK);
    EXPECT_NE(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVCHD_INCONSISTENCY_REPAIR_START));
    EXPECT_EQ(Status(), 0u);
    EXPECT_EQ(ReadFile(kBnp), bnp);
    EXPECT_EQ(Impl()->GetEndFlag(), 1);
    EXPECT_EQ(Impl()->GetEndErrCd(), Api::ER_OK);
    EXPECT_EQ(Impl()->GetTypeForRepair(), 3u);
    ASSERT_EQ(m_api->EndRepair(), Api::ER_OK);
}

// A removal whose Run failed (the accessor refuses it out of its sequence): End answers the
// Run's code, writes no mark and no status, and leaves the start mark current for the salvage.
TEST_F(DscAvcHdCard, AFailedRunIsNotCommittedAndLeavesItsStartMarkForTheSalvage) {
    ASSERT_NO_FATAL_FAILURE(CompareNothing());
    uint32_t n = 9;
    ASSERT_EQ(m_api->BeginInconsistencyRegister(kAvcHd, nullptr), Api::ER_OK);
    uint32_t done = 0;
    const uint32_t run = m_api->RunInconsistencyRegRemove(10, &done);
    ASSERT_NE(run, Api::ER_OK) << "a removal's step inside a registration";
    const std::vector<uint32_t> before = Journal();
    EXPECT_EQ(m_api->EndInconsistencyRegister(), run);
    EXPECT_EQ(Journal(), before);
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVCHD_INCONSISTENCY_REPAIR_START));
    EXPECT_EQ(Status(), 1u);
    EXPECT_EQ(Impl()->GetEndErrCd(), run);
    EXPECT_EQ(Impl()->GetTypeForRepair(), 3u);
    (void)n;
}

// A removal that ran is committed in order: the original written, the backup start mark,
// status 3, the backup written, status 0, the repair's end mark; the backup then equals the
// original and the AV state follows the index's size (1).
TEST_F(DscAvcHdCard, ARemovalThatRanIsCommittedToTheOriginalThenTheBackup) {
    ASSERT_NO_FATAL_FAILURE(CompareNothing());
    uint32_t n = 9, done = 9;
    ASSERT_EQ(m_api->BeginInconsistencyRegRemove(kAvcHd, &n), Api::ER_OK);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(Status(), 1u);
    ASSERT_EQ(m_api->RunInconsistencyRegRemove(10, &done), Api::ER_OK);
    EXPECT_EQ(done, 0u);
    ASSERT_EQ(m_api->EndInconsistencyRegRemove(), Api::ER_OK);
    EXPECT_EQ(Status(), 0u);
    EXPECT_EQ(ReadFile(kBnp), ReadFile(kInp));
    EXPECT_EQ(Impl()->GetEndFlag(), 1);
    EXPECT_EQ(Impl()->GetEndErrCd(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    EXPECT_NE(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVCHD_INCONSISTENCY_REPAIR_START));
    ASSERT_EQ(m_api->EndRepair(), Api::ER_OK);
}

// A removal whose commit meets a card that takes no more writes: End answers the failure and
// records it as its outcome, the journal notes it (the start mark closed as a failed update),
// and the AV state is the one the failing step leaves: 3 when the original was not written,
// 4 when the backup was not, else as it was.
TEST_F(DscAvcHdCard, ARemovalWhoseCommitCannotWriteTheCardFailsAndNotesItInTheJournal) {
    ASSERT_NO_FATAL_FAILURE(CompareNothing());
    uint32_t n = 9, done = 9;
    ASSERT_EQ(m_api->BeginInconsistencyRegRemove(kAvcHd, &n), Api::ER_OK);
    ASSERT_EQ(m_api->RunInconsistencyRegRemove(10, &done), Api::ER_OK);
    sim::cardslot_fail(sim::CardKind::Vx, true, 0, 0xFFFFFFFFu, false, false);
    const uint32_t end = m_api->EndInconsistencyRegRemove();
    sim::cardslot_clear_faults(sim::CardKind::Vx);
    EXPECT_NE(end, Api::ER_OK);
    EXPECT_EQ(Impl()->GetEndErrCd(), end);
    EXPECT_EQ(Impl()->GetTypeForRepair(), 3u);
    const uint32_t state = m_api->GetAviState();
    EXPECT_TRUE(state == 1 || state == 3 || state == 4) << state;
    EXPECT_NE(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVCHD_INCONSISTENCY_REPAIR_START)) << "the failure noted";
    m_api->EndRepair();
}

// The removal for a renewed AVCHD database ended right after its Begin: the index's format
// mark cancelled, the status file back at 0, ER_OK; the removal's step refused before the
// database's own format mark opened the way.
TEST_F(DscAvcHdCard, ARemovalForARenewedDatabaseEndedRightAfterItsBeginIsCancelled) {
    ASSERT_EQ(m_api->BeginRepair(1), Api::ER_OK);
    EXPECT_NE(m_api->BeginDeleteAvcHdContentForRepair(), Api::ER_OK) << "no database format mark yet";
    ASSERT_EQ(m_api->NotifyDeleteAvcHdContentForRepair(), Api::ER_OK);
    ASSERT_EQ(m_api->BeginDeleteAvcHdContentForRepair(), Api::ER_OK);
    EXPECT_EQ(Status(), 1u);
    const std::vector<uint8_t> bnp = ReadFile(kBnp);
    ASSERT_EQ(m_api->EndDeleteAvcHdContentForRepair(), Api::ER_OK);
    EXPECT_EQ(Status(), 0u);
    EXPECT_EQ(ReadFile(kBnp), bnp) << "nothing committed";
    EXPECT_EQ(Impl()->GetEndFlag(), 1);
    EXPECT_EQ(Impl()->GetEndErrCd(), Api::ER_OK);
    ASSERT_EQ(m_api->EndRepair(), Api::ER_OK);
}

// The salvage a content type needs, from the operations the journal has open: none at
// first; an AVCHD recording begun (HD) asks for its chapters to be registered again with
// their thumbnails, for AVCHD only; the order of the salvage lists the AVCHD type, a list of
// one refused; a format begun asks for the index files of a still's medium.
TEST_F(DscAvcHdCard, TheSalvageOfAContentTypeFollowsTheOperationTheJournalHasOpen) {
    struct Salvage {
        uint32_t type = 9;
        uint8_t thumbnail = 9, rescue = 9;
        bool operator==(const Salvage& o) const { return type == o.type && thumbnail == o.thumbnail && rescue == o.rescue; }
    };
    auto salvage = [&](uint32_t contentType) {
        Salvage s;
        EXPECT_EQ(m_api->GetSalvageType(contentType, &s.type, &s.thumbnail, &s.rescue), Api::ER_OK) << contentType;
        return s;
    };
    const Salvage none{0, 0, 0};
    EXPECT_TRUE(salvage(kAvcHd) == none);
    uint32_t type = 0;
    uint8_t flag = 0;
    EXPECT_EQ(m_api->GetSalvageType(kAvcHd, &type, nullptr, &flag), Api::ER_BADARG);
    EXPECT_EQ(m_api->GetSalvageType(4, &type, &flag, &flag), Api::ER_INTERNAL);

    ASSERT_EQ(Flash()->MarkAvcHdContentRecStart(0, 0, 5, 23, 0, 2, 1, 0, 0, 0), 0u);
    EXPECT_TRUE(salvage(kAvcHd) == (Salvage{1, 1, 0}));
    EXPECT_TRUE(salvage(1) == none) << "not an SD recording";
    EXPECT_TRUE(salvage(3) == none) << "no content type";
    uint32_t count = 9, types[2] = {9, 9};
    EXPECT_EQ(m_api->GetSalvageOrderInfo(1, &count, types), Api::ER_BADARG);
    ASSERT_EQ(m_api->GetSalvageOrderInfo(2, &count, types), Api::ER_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(types[0], kAvcHd);
    ASSERT_EQ(Flash()->MarkCancelAvcHdContentRecStart(0), 0u);
    EXPECT_TRUE(salvage(kAvcHd) == none);

    ASSERT_EQ(Flash()->MarkFormatStart(0), 0u);
    uint32_t recovery = 9;
    uint8_t thumbnail = 9, rescue = 9;
    ASSERT_EQ(m_api->GetSalvageType(0, &recovery, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(recovery, 5u);
    EXPECT_EQ(thumbnail, 0);
    EXPECT_EQ(rescue, 1);
    ASSERT_EQ(Flash()->MarkCancel(), 0u);

    // In the salvage, a recording whose index files need nothing salvaged stays the
    // recording's salvage: its chapters may still be missing from the index, and the
    // journal's marks name them.
    ASSERT_EQ(m_api->BeginSalvage(), Api::ER_OK);
    ASSERT_EQ(Flash()->MarkAvcHdContentRecStart(0, 0, 5, 23, 0, 2, 1, 0, 0, 0), 0u);
    EXPECT_TRUE(salvage(kAvcHd) == (Salvage{1, 1, 0}));
    ASSERT_EQ(m_api->EndSalvage(), Api::ER_OK);
}

// A removal cut off by a power loss after it changed the index in memory only: the camera
// starts again with the journal's repair start open, and the load asks for the salvage (AV
// state 2). The index's files need none (the original was never written), so the AVCHD
// side's salvage is the index files' own (5, rescue) and the rescue only clears the journal's
// information; the next load then goes by the status file, still 1: the original to rescue
// (AV state 3), the backup as it was.
TEST_F(DscAvcHdCard, ARemovalCutOffBeforeItsCommitLeavesTheOriginalToRescue) {
    ASSERT_NO_FATAL_FAILURE(CompareNothing());
    uint32_t n = 9, done = 9;
    ASSERT_EQ(m_api->BeginInconsistencyRegRemove(kAvcHd, &n), Api::ER_OK);
    ASSERT_EQ(m_api->RunInconsistencyRegRemove(10, &done), Api::ER_OK);
    // The power goes: nothing unloaded or closed, the card and the flash keep what they took
    // (the objects go without a word to either).
    m_api.reset();
    m_api = std::make_unique<Api>();
    const DscInitParam p = dsc_avchd_steps::CardIndexParam();
    ASSERT_EQ(m_api->Init(&p), Api::ER_OK);
    const std::vector<uint8_t> bnp = ReadFile(kBnp);
    m_api->FlashLoad();
    EXPECT_EQ(m_api->GetAviState(), 2u) << "the salvage asked for";
    ASSERT_EQ(m_api->BeginSalvage(), Api::ER_OK);
    uint32_t type = 9;
    uint8_t thumbnail = 9, rescue = 9;
    ASSERT_EQ(m_api->GetSalvageType(kAvcHd, &type, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(type, 5u);
    EXPECT_EQ(rescue, 1);
    ASSERT_EQ(m_api->SalvageRescue(), Api::ER_OK);
    ASSERT_EQ(m_api->EndSalvage(), Api::ER_OK);
    EXPECT_NE(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVCHD_INCONSISTENCY_REPAIR_START));
    m_api->NotifyPullOutMedia();
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 3u);
    EXPECT_EQ(Status(), 1u);
    EXPECT_EQ(ReadFile(kBnp), bnp);
}

// The original a load finds to rescue (AV state 3, status 1, as a removal cut off before its
// commit leaves it) is rescued from the backup by FormatRescue in the journal's rescue
// bracket: the two property files alike again, status 0, the journal idle, AV state 1; a
// second FormatRescue in state 1 changes nothing on the card.
TEST_F(DscAvcHdCard, TheOriginalALoadFindsToRescueIsRescuedFromTheBackup) {
    ASSERT_NO_FATAL_FAILURE(CompareNothing());
    uint32_t n = 9, done = 9;
    ASSERT_EQ(m_api->BeginInconsistencyRegRemove(kAvcHd, &n), Api::ER_OK);
    ASSERT_EQ(m_api->RunInconsistencyRegRemove(10, &done), Api::ER_OK);
    m_api.reset();  // the power goes
    m_api = std::make_unique<Api>();
    const DscInitParam p = dsc_avchd_steps::CardIndexParam();
    ASSERT_EQ(m_api->Init(&p), Api::ER_OK);
    m_api->FlashLoad();
    ASSERT_EQ(m_api->BeginSalvage(), Api::ER_OK);
    uint32_t type = 9;
    uint8_t thumbnail = 9, rescue = 9;
    ASSERT_EQ(m_api->GetSalvageType(kAvcHd, &type, &thumbnail, &rescue), Api::ER_OK);
    ASSERT_EQ(m_api->SalvageRescue(), Api::ER_OK);
    ASSERT_EQ(m_api->EndSalvage(), Api::ER_OK);
    m_api->NotifyPullOutMedia();
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    ASSERT_EQ(m_api->GetAviState(), 3u);
    // Overwritten in part, as a cut write of the original leaves it.
    const std::vector<uint8_t> backup = ReadFile(kBnp);
    ASSERT_FALSE(backup.empty());

    // The database was in step with the original before the cut.
    ASSERT_EQ(m_api->SetAvcHdState(0), Api::ER_OK);
    ASSERT_EQ(m_api->BeginRepair(0), Api::ER_OK);
    ASSERT_EQ(m_api->FormatRescue(), Api::ER_OK);
    ASSERT_EQ(m_api->EndRepair(), Api::ER_OK) << "the rescue's read of the index ended the accessor's repairer";
    EXPECT_EQ(m_api->GetAviState(), 1u);
    // The rescued copy's agreement with the AVCHD database is for its next load to check.
    uint32_t avcHd = 9;
    ASSERT_EQ(m_api->GetAvcHdState(&avcHd), Api::ER_OK);
    EXPECT_EQ(avcHd, 2u) << "nothing vouches for the rescued index and the database";
    EXPECT_EQ(Status(), 0u);
    EXPECT_EQ(ReadFile(kInp), ReadFile(kBnp));
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_NORMAL_IDLE));
    const std::vector<uint8_t> original = ReadFile(kInp);
    ASSERT_EQ(m_api->SetAvcHdState(0), Api::ER_OK);
    ASSERT_EQ(m_api->FormatRescue(), Api::ER_OK);
    EXPECT_EQ(ReadFile(kInp), original);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    ASSERT_EQ(m_api->GetAvcHdState(&avcHd), Api::ER_OK);
    EXPECT_EQ(avcHd, 0u) << "nothing was rescued: the agreement stands";
    // Loaded again, the card is usable as it is.
    m_api->NotifyPullOutMedia();
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 1u);
}

// The salvage's other rows on the card's index: the recovery's fallback gives up a salvage
// only in AV state 2; the journal's last G-rec record gives the AVCHD counts; the medium given
// up for the salvage answers ER_OK and leaves the index closed; a deletion's start mark is
// cancelled, and without a deletion open the salvage has none to finish (its outputs kept).
TEST_F(DscAvcHdCard, TheSalvagesRowsOnTheCardsIndex) {
    EXPECT_EQ(m_api->RecoveryRescue(), Api::ER_OK) << "AV state 1";
    uint32_t contents = 9;
    const uint32_t counted = m_api->GetAvcHdContentCountForSalvage(&contents);
    EXPECT_TRUE(counted == Api::ER_OK || counted == Api::ER_INTERNAL) << std::hex << counted;
    if (counted == Api::ER_OK) { EXPECT_EQ(contents, 0u); }
    EXPECT_EQ(m_api->GetAvcHdContentCountForSalvage(nullptr), Api::ER_BADARG);

    uint32_t entry[3] = {7, 7, 7}, playlist = 7;
    uint8_t isLast = 7, need = 7;
    ASSERT_EQ(m_api->PrepareDeleteAvcHdContent(entry, &isLast, &playlist, &need), Api::ER_OK);
    EXPECT_EQ(need, 0);
    EXPECT_EQ(entry[0], 7u);
    EXPECT_EQ(isLast, 7);
    EXPECT_EQ(playlist, 7u);
    EXPECT_EQ(m_api->PrepareDeleteAvcHdContent(entry, nullptr, &playlist, &need), Api::ER_BADARG);
    ASSERT_EQ(m_api->DeleteStartAvcHdContent(0, 1, 1), Api::ER_OK);
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVCHD_CONTENT_DELETE_START));
    uint32_t type = 9;
    uint8_t thumbnail = 9, rescue = 9;
    ASSERT_EQ(m_api->GetSalvageType(kAvcHd, &type, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(type, 2u) << "a deletion to finish or cancel";
    EXPECT_EQ(rescue, 0) << "the index was not touched";
    ASSERT_EQ(m_api->CancelDeleteStartAvcHdContent(), Api::ER_OK);
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_NORMAL_IDLE));

    const std::vector<uint8_t> original = ReadFile(kInp);
    EXPECT_EQ(m_api->DetachForSalvage(), Api::ER_OK);
    EXPECT_EQ(ReadFile(kInp), original);
    EXPECT_EQ(m_api->DetachForSalvage(), Api::ER_OK) << "again, with nothing open";
}

// Which chapters of a recording cut off the database registers again: with the recording's
// start open and a last chapter the index does not hold, the last; with its registration's
// start open, the last whatever the index holds; with nothing open, none; a chapter record the
// database gives shorter than the index reads it is refused.
TEST_F(DscAvcHdCard, TheChaptersOfARecordingCutOffThatTheIndexLacksAreRegisteredAgain) {
    DscAvcHdCreatedContent chapter{};
    chapter.nPlayListNo = 0;
    chapter.nMarkId = 0;
    chapter.created = MPR::ContentTime{0, 2026, 12, 30, 7, 0, 0};
    chapter.nDurationTimePTS = 90000 * 4;
    uint8_t preLast = 9, last = 9;
    ASSERT_EQ(m_api->PrepareRegisterAvcHdContent(&chapter, &chapter, sizeof chapter, &preLast, &last), Api::ER_OK);
    EXPECT_EQ(preLast, 0);
    EXPECT_EQ(last, 0) << "nothing open";
    EXPECT_EQ(m_api->PrepareRegisterAvcHdContent(&chapter, &chapter, 8, &preLast, &last), Api::ER_BADARG);
    EXPECT_EQ(m_api->PrepareRegisterAvcHdContent(&chapter, &chapter, sizeof chapter, nullptr, &last), Api::ER_BADARG);

    ASSERT_EQ(Flash()->MarkAvcHdContentRecStart(0, 0, 5, 23, 0, 2, 1, 0, 0, 0), 0u);
    preLast = 9, last = 9;
    ASSERT_EQ(m_api->PrepareRegisterAvcHdContent(nullptr, &chapter, sizeof chapter, &preLast, &last), Api::ER_OK);
    EXPECT_EQ(preLast, 0);
    EXPECT_EQ(last, 1) << "the index holds no chapter";
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVCHD_CONTENT_REC_START)) << "left for its registration";
    // In the salvage, the database without a last chapter: nothing to register, the start
    // mark cancelled.
    ASSERT_EQ(m_api->BeginSalvage(), Api::ER_OK);
    ASSERT_EQ(m_api->PrepareRegisterAvcHdContent(nullptr, nullptr, 0, &preLast, &last), Api::ER_OK);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_NORMAL_IDLE));
    ASSERT_EQ(m_api->EndSalvage(), Api::ER_OK);
}

// A load that asks for the salvage (AV state 2, a removal cut off before its commit): the
// recovery's diagnosis asks for the rescue whatever the journal's list says, and the recovery's
// fallback gives the salvage up (ER_FAILED) and forgets the recordings in progress.
TEST_F(DscAvcHdCard, TheRecoveryOfALoadThatAsksForTheSalvageGivesItUp) {
    ASSERT_NO_FATAL_FAILURE(CompareNothing());
    uint32_t n = 9, done = 9;
    ASSERT_EQ(m_api->BeginInconsistencyRegRemove(kAvcHd, &n), Api::ER_OK);
    ASSERT_EQ(m_api->RunInconsistencyRegRemove(10, &done), Api::ER_OK);
    m_api.reset();  // the power goes
    m_api = std::make_unique<Api>();
    const DscInitParam p = dsc_avchd_steps::CardIndexParam();
    ASSERT_EQ(m_api->Init(&p), Api::ER_OK);
    m_api->FlashLoad();
    ASSERT_EQ(m_api->GetAviState(), 2u);
    uint32_t type = 9;
    uint8_t thumbnail = 9, rescue = 9;
    ASSERT_EQ(m_api->GetRecoveryType(1, &type, &thumbnail, &rescue), Api::ER_OK);
    EXPECT_EQ(type, 0u) << "nothing open for SD contents";
    EXPECT_EQ(thumbnail, 0);
    EXPECT_EQ(rescue, 1) << "the load asked for the salvage";
    EXPECT_EQ(m_api->GetRecoveryType(kAvcHd, &type, nullptr, &rescue), Api::ER_BADARG);
    EXPECT_EQ(m_api->RecoveryRescue(), Api::ER_FAILED);
    EXPECT_EQ(Impl()->GetAvcHdRecCount(), 0u);
}

// ---- the registration of a recorded clip ----------------------------------------------------------

namespace {

// The camera's 1080i FH profile (one the index's set of profiles holds), and a clip of `seconds` as the database hands it over.
DscAvcHdRecInfo Profile() { return DscAvcHdRecInfo{0, 1, 1920, 1080, 0, 22, 0, 2, 1, 0}; }
DscAvcHdCreatedContent Clip(uint32_t playlist, uint32_t mark, uint64_t seconds) {
    DscAvcHdCreatedContent c{};
    c.nPlayListNo = playlist;
    c.nMarkId = mark;
    c.created = MPR::ContentTime{540, 2026, 12, 30, 7, 0, static_cast<uint8_t>(mark)};
    c.nDurationTimePTS = 90000 * seconds;
    c.nMplsDurationPTS = 90000 * seconds * (mark + 1);
    return c;
}
// GPS entries with a fix, entry i at i seconds.
std::vector<MPR::GpsInfoWithTime> Fixes(uint32_t n) {
    std::vector<MPR::GpsInfoWithTime> fixes(n);
    for (uint32_t i = 0; i < n; ++i) {
        fixes[i].time = 90000ull * i;
        fixes[i].gpsInfo.bStatusValid = 1;
        fixes[i].gpsInfo.bLatitudeValid = 1;
        fixes[i].gpsInfo.latitude[0] = MPR::Rational{35, 1};
    }
    return fixes;
}
// An extension block: its length word, then bytes of its own.
std::vector<uint8_t> Extension(uint32_t length) {
    std::vector<uint8_t> block(std::max<uint32_t>(length, 4), 0x5A);
    std::memcpy(block.data(), &length, sizeof length);
    return block;
}

}  // namespace

// A recorded clip reaches the card's index at once: its recording counted at the start and
// taken back, the index written with its backup (the two property files alike, status 0,
// the journal idle), the clip in the index's AVCHD count, and of 152 GPS entries the 150
// inside the clip (the count cut and handed back) stored in two chunks, all 150 read back
// in time order. A second recording's clip joins it; both are there after a new load.
TEST_F(DscAvcHdCard, ARecordedClipIsRegisteredAndCommittedWithItsGpsInsideTheClip) {
    const DscAvcHdRecInfo profile = Profile();
    ASSERT_EQ(m_api->RecStartAvcHdContent(&profile, sizeof profile), Api::ER_OK);
    EXPECT_EQ(Impl()->GetAvcHdRecCount(), 1u);
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVCHD_CONTENT_REC_START));
    const DscAvcHdCreatedContent clip = Clip(0, 0, 150);
    std::vector<MPR::GpsInfoWithTime> fixes = Fixes(152);
    DscAvcHdGpsComInfo gps{90000, 152};
    std::vector<uint8_t> extension = Extension(64);
    const std::vector<uint8_t> extensionBefore = extension;
    ASSERT_EQ(m_api->RegisterAvcHdContent(&clip, sizeof clip, extension.data(), nullptr, nullptr, &gps, fixes.data(),
                                          nullptr, nullptr),
              Api::ER_OK);
    EXPECT_EQ(gps.nInfoCount, 150u) << "the entries at and after the clip's end dropped";
    EXPECT_EQ(extension, extensionBefore) << "the caller's block is only read";
    EXPECT_EQ(Impl()->GetAvcHdRecCount(), 0u);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    EXPECT_EQ(Status(), 0u) << "committed by itself";
    EXPECT_EQ(ReadFile(kInp), ReadFile(kBnp));
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_NORMAL_IDLE));
    uint32_t count = 9;
    ASSERT_EQ(m_api->GetContentCount(kAvcHd, 0, &count), Api::ER_OK);
    EXPECT_EQ(count, 1u);

    CS_AviAcsr* index = m_api->GetAviAcsrInstance();
    const CS_AviEntryPos first{1, 1};
    std::vector<AviDscGpsRecord> records(200);
    static_assert(sizeof(AviDscGpsRecord) == 120, "the index's GPS record");
    uint32_t copied = 0, total = 0;
    ASSERT_EQ(index->GetConsistencyRecords(kAvcHd, 0, &first, 1, 200, records.data(), &copied, &total), 0u);
    EXPECT_EQ(total, 150u);
    ASSERT_EQ(copied, 150u);
    EXPECT_EQ(records[0].time, 0u);
    EXPECT_EQ(records[100].time, 90000ull * 100) << "the second chunk's first";
    EXPECT_EQ(records[149].time, 90000ull * 149);

    ASSERT_EQ(m_api->RecStartAvcHdContent(&profile, sizeof profile), Api::ER_OK);
    const DscAvcHdCreatedContent second = Clip(0, 1, 20);
    ASSERT_EQ(m_api->RegisterAvcHdContent(&second, sizeof second, nullptr), Api::ER_OK);
    m_api->NotifyPullOutMedia();
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    ASSERT_EQ(m_api->GetContentCount(kAvcHd, 0, &count), Api::ER_OK);
    EXPECT_EQ(count, 2u);
    uint32_t playlist = 9, durationMs = 0;
    const MPR::EntryId secondEntry{0, 1, 2};
    ASSERT_EQ(m_api->GetAvcHdPbInfo(&secondEntry, &playlist, &durationMs), Api::ER_OK);
    EXPECT_EQ(playlist, 2u) << "the second clip's mark in the playlist";
    EXPECT_EQ(durationMs, 20000u);
}

// A clip registered on the next day of the clock opens a new date folder behind the first
// one, though both belong to one play list and carry the same recording date.
TEST_F(DscAvcHdCard, AClipRegisteredOnTheNextDayOpensADateFolderOfItsOwn) {
    const DscAvcHdRecInfo profile = Profile();
    ASSERT_EQ(m_api->RecStartAvcHdContent(&profile, sizeof profile), Api::ER_OK);
    const DscAvcHdCreatedContent first = Clip(0, 0, 10);
    ASSERT_EQ(m_api->RegisterAvcHdContent(&first, sizeof first, nullptr), Api::ER_OK);
    sys::set_realtime_ns(kCaseStartNs + 24LL * 3600 * 1000000000LL);
    ASSERT_EQ(m_api->RecStartAvcHdContent(&profile, sizeof profile), Api::ER_OK);
    const DscAvcHdCreatedContent second = Clip(0, 1, 20);
    ASSERT_EQ(m_api->RegisterAvcHdContent(&second, sizeof second, nullptr), Api::ER_OK);
    m_api->NotifyPullOutMedia();
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    uint32_t count = 0;
    ASSERT_EQ(m_api->GetContentCount(kAvcHd, 0, &count), Api::ER_OK);
    EXPECT_EQ(count, 2u);
    uint32_t playlist = 9, durationMs = 0;
    const MPR::EntryId nextDay{0, 2, 1};
    ASSERT_EQ(m_api->GetAvcHdPbInfo(&nextDay, &playlist, &durationMs), Api::ER_OK);
    EXPECT_EQ(playlist, 2u) << "the second mark of the one play list";
    EXPECT_EQ(durationMs, 20000u);
    const MPR::EntryId sameDay{0, 1, 2};
    EXPECT_NE(m_api->GetAvcHdPbInfo(&sameDay, &playlist, &durationMs), Api::ER_OK) << "the first day holds one clip";
}

// The camera's recording profiles start on the card's index: each recording counted in
// progress and its profile in the journal's recording start (a start the database then
// reports no chapter for is cancelled in the journal and stays counted until the medium
// goes, as before); the medium going takes the recordings in progress with it.
TEST_F(DscAvcHdCard, AnAvcHdRecordingStartsInOneOfTheCamerasProfilesAndIsCountedInProgress) {
    const struct {
        const char* what;
        DscAvcHdRecInfo info;
    } rows[] = {
        {"1080 progressive FS", {1, 1, 1920, 1080, 1, 21, 1, 2, 1, 1}},
        {"1440 interlaced HQ", {0, 1, 1440, 1080, 0, 16, 0, 2, 0, 0}},
        {"480 lines LP, either scan", {0, 1, 720, 480, 1, 18, 2, 6, 0, 0}},
        {"an unknown aspect", {0, 1, 720, 576, 0, 17, 3, 0, 7, 0}},
    };
    uint32_t started = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(m_api->RecStartAvcHdContent(&r.info, sizeof r.info), Api::ER_OK);
        EXPECT_EQ(Impl()->GetAvcHdRecCount(), ++started);
        EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVCHD_CONTENT_REC_START));
        uint8_t preLast = 9, last = 9;
        ASSERT_EQ(m_api->PrepareRegisterAvcHdContent(nullptr, nullptr, 0, &preLast, &last), Api::ER_OK);
        EXPECT_EQ(last, 0);
        EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_NORMAL_IDLE));
    }
    EXPECT_EQ(m_api->UnloadForUnmount(), Api::ER_OK);
    EXPECT_EQ(Impl()->GetAvcHdRecCount(), 0u);
}

// What the camera records registers: 1080 progressive FH (kept under the index's 1920 x 1080
// row, the profiles telling a definition by its frame size) and 1080 interlaced alike, each
// with the writer's thumbnail block empty (its length word 0: no thumbnail made while
// recording), counted in the index and the AV state left as it was.
TEST_F(DscAvcHdCard, TheCamerasProgressiveRecordingWithAnEmptyThumbnailBlockIsRegistered) {
    const struct {
        const char* what;
        DscAvcHdRecInfo info;
    } rows[] = {
        {"1080 progressive FH", {0, 1, 1920, 1080, 1, 22, 0, 2, 1, 0}},
        {"1080 interlaced FH", {0, 1, 1920, 1080, 0, 22, 0, 2, 1, 0}},
    };
    uint32_t clips = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(m_api->RecStartAvcHdContent(&r.info, sizeof r.info), Api::ER_OK);
        const DscAvcHdCreatedContent clip = Clip(0, clips, 10);
        std::vector<uint8_t> empty = Extension(0);
        ASSERT_EQ(m_api->RegisterAvcHdContent(&clip, sizeof clip, empty.data()), Api::ER_OK);
        ++clips;
        EXPECT_EQ(m_api->GetAviState(), 1u);
        uint32_t count = 0;
        ASSERT_EQ(m_api->GetContentCount(kAvcHd, 0, &count), Api::ER_OK);
        EXPECT_EQ(count, clips);
        EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_NORMAL_IDLE));
    }
}

// The GPS entries' edges and the registration's refusals: a first entry at the clip's end
// cuts the count to 0 and stores none; entries without a fix store none; a missing record,
// one cut short, or an extension shorter than its length word are refused, outside the
// salvage with the AV state asking for the salvage and the recording taken back (a refused
// extension after the clip went in leaves the journal's registration start for the
// salvage); in AV state 2 nothing is registered.
TEST_F(DscAvcHdCard, TheRegistrationsGpsEdgesAndRefusals) {
    const DscAvcHdRecInfo profile = Profile();
    CS_AviAcsr* index = m_api->GetAviAcsrInstance();
    std::vector<AviDscGpsRecord> records(10);
    const struct {
        const char* what;
        uint64_t firstAt;  // seconds
        uint8_t fix;
        uint32_t kept;
    } rows[] = {{"the first entry at the end", 10, 1, 0}, {"no entry with a fix", 0, 0, 5}};
    uint32_t clips = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(m_api->RecStartAvcHdContent(&profile, sizeof profile), Api::ER_OK);
        const DscAvcHdCreatedContent clip = Clip(0, clips, 10);
        std::vector<MPR::GpsInfoWithTime> fixes = Fixes(5);
        for (auto& f : fixes) {
            f.time += 90000 * row.firstAt;
            f.gpsInfo.bStatusValid = row.fix;
        }
        DscAvcHdGpsComInfo gps{90000, 5};
        ASSERT_EQ(m_api->RegisterAvcHdContent(&clip, sizeof clip, nullptr, nullptr, nullptr, &gps, fixes.data(),
                                              nullptr, nullptr),
                  Api::ER_OK);
        EXPECT_EQ(gps.nInfoCount, row.kept);
        ++clips;
        const CS_AviEntryPos at{1, clips};
        uint32_t copied = 9, total = 9;
        const uint32_t r = index->GetConsistencyRecords(kAvcHd, 0, &at, 1, 10, records.data(), &copied, &total);
        EXPECT_TRUE(r != 0 || total == 0) << std::hex << r;
    }
    EXPECT_EQ(m_api->GetAviState(), 1u);

    ASSERT_EQ(m_api->RecStartAvcHdContent(&profile, sizeof profile), Api::ER_OK);
    const DscAvcHdCreatedContent clip = Clip(0, clips, 10);
    EXPECT_EQ(m_api->RegisterAvcHdContent(nullptr, sizeof clip, nullptr), Api::ER_BADARG);
    EXPECT_EQ(Impl()->GetAvcHdRecCount(), 0u);
    EXPECT_EQ(m_api->GetAviState(), 2u);
    EXPECT_EQ(m_api->RegisterAvcHdContent(&clip, sizeof clip, nullptr), Api::ER_FAILED) << "the salvage comes first";
    ASSERT_EQ(m_api->SetAvcHdState(0), Api::ER_OK);
    m_api->NotifyPullOutMedia();
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    ASSERT_EQ(m_api->GetAviState(), 1u);
    EXPECT_EQ(m_api->RegisterAvcHdContent(&clip, sizeof clip - 8, nullptr), Api::ER_BADARG) << "a record cut short";
    EXPECT_EQ(m_api->GetAviState(), 2u);
    m_api->NotifyPullOutMedia();
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    ASSERT_EQ(m_api->GetAviState(), 1u);
    ASSERT_EQ(m_api->RecStartAvcHdContent(&profile, sizeof profile), Api::ER_OK);
    std::vector<uint8_t> shortBlock = Extension(2);
    EXPECT_EQ(m_api->RegisterAvcHdContent(&clip, sizeof clip, shortBlock.data()), Api::ER_BADARG);
    EXPECT_EQ(m_api->GetAviState(), 2u);
    EXPECT_EQ(Impl()->GetAvcHdRecCount(), 0u);
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVCHD_CONTENT_REGISTER_START));
    EXPECT_EQ(Status(), 1u);

    Api bare;
    EXPECT_EQ(bare.RegisterAvcHdContent(&clip, sizeof clip, nullptr), Api::ER_INTERNAL) << "no implementation";
}

// The conversions of the AVCHD side: the durations in ms (a damaged one above 2^32 ms
// saturates instead of wrapping to a small one), the content types of the marks, the AVCHD
// state both ways, and a clip's profile from the database's record, which is only read.
TEST(DscAvcHdConv, DurationsTypesStatesAndTheClipsProfileConvertAsTheIndexKeepsThem) {
    EXPECT_EQ(AviDscConv::ConvertPtsToMsec(90 * 1500), 1500u);
    EXPECT_EQ(AviDscConv::ConvertPtsToMsec(90ull * 0xFFFFFFFFull), 0xFFFFFFFFu);
    EXPECT_EQ(AviDscConv::ConvertPtsToMsec(90ull * 0x100000005ull), 0xFFFFFFFFu) << "not 5";
    struct TypeRow {
        uint32_t api, mark;
    };
    for (const TypeRow row : {TypeRow{0, 2}, TypeRow{1, 1}, TypeRow{2, 0}, TypeRow{3, 3}}) {
        uint32_t out = 9, back = 9;
        ASSERT_EQ(AviDscConv::ConvContentTypeToMarkType(row.api, &out), 0u);
        EXPECT_EQ(out, row.mark);
        ASSERT_EQ(AviDscConv::ConvMarkTypeToContentType(out, &back), 0u);
        EXPECT_EQ(back, row.api);
    }
    uint32_t out = 0;
    EXPECT_NE(AviDscConv::ConvContentTypeToMarkType(4, &out), 0u);
    EXPECT_NE(AviDscConv::ConvContentTypeToMarkType(0, nullptr), 0u);
    EXPECT_NE(AviDscConv::CheckContentKind(3), 0u);
    for (uint32_t cache : {0u, 1u, 2u, 3u}) {
        ASSERT_EQ(AviDscConv::ConvCacheToAvcHdState(cache, &out), 0u);
        EXPECT_EQ(out, cache < 2 ? cache : 2u);
    }
    EXPECT_NE(AviDscConv::ConvCacheToAvcHdState(4, &out), 0u);
    ASSERT_EQ(AviDscConv::ConvAvcHdStateToCache(2, &out), 0u);
    EXPECT_EQ(out, 3u);
    EXPECT_NE(AviDscConv::ConvAvcHdStateToCache(3, &out), 0u);

    AviAvcHdContentDetail detail{};
    AviAvcHdVideoAttr video{};
    video.present = 1;
    video.aspectValid = 1;
    video.aspect = 2;
    video.frameRateValid = video.frameRateValid2 = 1;
    video.frameRate = 1572864;  // 24
    video.frameRate2 = 1234;
    video.sizeValid = 1;
    video.pictureSize = 1920u << 16 | 1080u;
    std::memcpy(detail.video, &video, sizeof video);
    AviAvcHdAudioAttr audio{};
    audio.present = audio.formatValid = 1;
    audio.format = 3;
    audio.channelLayout = 2;
    std::memcpy(detail.audio, &audio, sizeof audio);
    const AviAvcHdContentDetail copy = detail;
    avi_RepairProfileInfo profile{};
    ASSERT_EQ(AviDscConv::ConvAvcHdDetailToProfile(detail, &profile), 0u);
    EXPECT_EQ(std::memcmp(&copy, &detail, sizeof detail), 0) << "the caller's record untouched";
    EXPECT_EQ(profile.averageFrameRate.value, 1u);
    EXPECT_EQ(profile.maximumFrameRate.value, 6u);
    EXPECT_EQ(profile.visualSize.value, 1920u << 16 | 1080u);
    EXPECT_EQ(profile.aspect, 3u);
    EXPECT_EQ(profile.audioCodec.value, 2u);
    audio.format = 4;
    std::memcpy(detail.audio, &audio, sizeof audio);
    EXPECT_NE(AviDscConv::ConvAvcHdDetailToProfile(detail, &profile), 0u) << "an audio format the index lacks";
}

}  // namespace dsc_avchd_test
