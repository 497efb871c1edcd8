// The operation marks of the index file's own operations (rescue, restore, format,
// inconsistency, dubbing, releases and divisions, content registration): each chain's
// records, the states they refuse without a wrong idle, bad arguments, and the dubbing's
// steps with its end and cancel.
#include <functional>

#include "flashbackup/flashinfo/tests/flashinfo_machine.h"

namespace operation_marks_test {

using Step = std::function<uint32_t(CS_FlashAcsr&)>;

// Each test starts from an open accessor whose current transaction is one base record. Counts in
// the tests include it: one accepted mark after SetUp makes a transaction of two.
class OperationMarks : public fitest::FlashInfoMachine {
protected:
    void SetUp() override {
        FlashInfoMachine::SetUp();
        // A failed ASSERT here is fatal, so googletest skips the test body and no mark is tried on
        // an accessor that did not open.
        ASSERT_EQ(Open(0), 0u);
        FillGRec();
        ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    }
};

// One row of the table: the steps that must succeed first, the step under test, and the kind and
// byte length expected of the record it writes.
struct Chain {
    const char* name;
    std::vector<Step> before;
    Step write;
    uint32_t kind, length;
};

// It stands at namespace scope so that the captureless steps can use it, and pass its address as a
// delete list of one entry.
const EntryId kE{1, 2};

// The steps capture nothing and take the accessor as an argument, so the table holds no state of a
// test. The rows without earlier steps, OrgRescue and Touch, are also picked out by name in the
// test below; renaming one, or adding another row that may start from idle, means changing that
// condition too.
std::vector<Chain> Chains() {
    return {
        {"OrgRescue", {}, [](CS_FlashAcsr& a) { return a.MarkAVIndexFileRescueStart(1); },
         MARK_AVINDEX_FILE_ORG_RESCUE_START, 35},
        {"SizeFullRescueBackup", {[](CS_FlashAcsr& a) { return a.MarkAVIndexFileRescueStart(3); }},
         [](CS_FlashAcsr& a) { return a.MarkAVIndexFileRescueBackupStart(); }, MARK_AVINDEX_FILE_RESCUE_BACKUP_START, 35},
        {"Touch", {}, [](CS_FlashAcsr& a) { return a.MarkAVIndexFileTouchStart(); }, MARK_AVINDEX_FILE_TOUCH_START, 35},
        {"RestoreBackup", {[](CS_FlashAcsr& a) { return a.MarkAVIndexFileTouchStart(); }},
         [](CS_FlashAcsr& a) { return a.MarkAVIndexFileRestoreBackupStart(); }, MARK_AVINDEX_FILE_RESCUE_BACKUP_START, 35},
        {"AvcHdFormat", {[](CS_FlashAcsr& a) { return a.MarkFormatStart(2); }},
         [](CS_FlashAcsr& a) { return a.MarkAVIndexFileAvcHdFormatStart(); }, MARK_AVINDEX_FILE_AVCHD_FORMAT_START, 35},
        {"FormatBackup",
         {[](CS_FlashAcsr& a) { return a.MarkFormatStart(2); },
          [](CS_FlashAcsr& a) { return a.MarkAVIndexFileAvcHdFormatStart(); }},
         [](CS_FlashAcsr& a) { return a.MarkAVIndexFileFormatBackupStart(); }, MARK_AVINDEX_FILE_FORMAT_BACKUP_START, 435},
        {"AvcHdRelease", {[](CS_FlashAcsr& a) { return a.MarkAvcHdContentDeleteStart(kE); }},
         [](CS_FlashAcsr& a) { return a.MarkAvcHdContentRegReleaseStart(1, 2, 3); },
         MARK_AVCHD_CONTENT_REG_RELEASE_START, 47},
        {"AvcHdReleasePlain", {[](CS_FlashAcsr& a) { return a.MarkAvcHdContentDeleteStart(kE); }},
         [](CS_FlashAcsr& a) { return a.MarkAvcHdContentRegReleaseStart(); }, MARK_AVCHD_CONTENT_REG_RELEASE_START, 35},
        {"M2psRelease", {[](CS_FlashAcsr& a) { return a.MarkM2psContentDeleteStart(1, &kE); }},
         [](CS_FlashAcsr& a) { return a.MarkM2psContentRegReleaseStart(); }, MARK_M2PS_CONTENT_REG_RELEASE_START, 35},
        {"AutoDivideRelease", {[](CS_FlashAcsr& a) { return a.MarkM2psAutoDivideContentDeleteStart(kE); }},
         [](CS_FlashAcsr& a) { return a.MarkM2psAutoDivideContentRegReleaseStart(); },
         MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_RELEASE_START, 35},
        {"DivideRelease", {[](CS_FlashAcsr& a) { return a.MarkM2psContentDivideStart(kE); }},
         [](CS_FlashAcsr& a) { return a.MarkM2psContentRegDivideReleaseStart(); },
         MARK_M2PS_CONTENT_REG_DIVIDE_RELEASE_START, 35},
        {"AutoDivideDivideRelease", {[](CS_FlashAcsr& a) { return a.MarkM2psAutoDivideContentDivideStart(kE, 1); }},
         [](CS_FlashAcsr& a) { return a.MarkM2psAutoDivideContentRegDivideReleaseStart(); },
         MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_DIVIDE_RELEASE_START, 35},
        {"SimpleDivide", {[](CS_FlashAcsr& a) { return a.MarkM2psAutoDivideContentDivideStart(kE, 1); }},
         [](CS_FlashAcsr& a) { return a.MarkM2psAutoDivideContentRegSimpleDivideStart(4); },
         MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_SIMPLE_DIVIDE_START, 39},
        {"ContentRegBackup", {[](CS_FlashAcsr& a) { return a.MarkAVIndexFileContentRegStart(); }},
         [](CS_FlashAcsr& a) { return a.MarkAVIndexFileContentRegBackupStart(); },
         MARK_AVINDEX_FILE_CONTENT_REG_BACKUP_START, 35},
        {"DubbingRegister", {[](CS_FlashAcsr& a) { return a.MarkDubbingStart(1, 0); }},
         [](CS_FlashAcsr& a) { return a.MarkDubbingContentRegisterStart(3, 0); },
         MARK_DCF_DUBBING_CONTENT_REGISTER_START, 35},
        {"DubbingBackup",
         {[](CS_FlashAcsr& a) { return a.MarkDubbingStart(0, 0); },
          [](CS_FlashAcsr& a) { return a.MarkDubbingContentRegisterStart(0, 0); }},
         [](CS_FlashAcsr& a) { return a.MarkDubbingBackupStart(true, CONTENT_TYPE_HD); }, MARK_DUBBING_BACKUP_START, 40},
    };
}

// Each row is tried twice: straight from idle, then after its earlier steps. The cancels between
// the tries and at the end of the loop bring the next try back to the single idle record.
TEST_F(OperationMarks, EachChainWritesItsRecordAndItsLastStepIsRefusedFromIdle) {
    for (const Chain& c : Chains()) {
        SCOPED_TRACE(c.name);
        // The name is turned into a std::string because == on two char pointers would compare
        // addresses. The two named rows are expected to succeed from idle, the others to answer
        // with the sequence error.
        EXPECT_EQ(c.write(*m_acsr), c.name == std::string("OrgRescue") || c.name == std::string("Touch")
                                         ? 0u
                                         : INT_ERCD_SEQUENCE);
        // For the two rows accepted from idle this drops the record just written; for a refused
        // row it must succeed with nothing to undo.
        ASSERT_EQ(m_acsr->MarkCancel(), 0u);
        std::vector<fitest::Record> tx = Transaction();
        ASSERT_EQ(tx.size(), 1u);
        EXPECT_EQ(tx[0].kind, MARK_NORMAL_IDLE) << "a refusal writes no wrong idle";
        for (const Step& s : c.before) ASSERT_EQ(s(*m_acsr), 0u);
        ASSERT_EQ(c.write(*m_acsr), 0u);
        tx = Transaction();
        // The newest record is checked instead of a fixed index, because the chains differ in
        // depth: OrgRescue has no step before it, FormatBackup has two.
        EXPECT_EQ(tx.back().kind, c.kind);
        // The length follows the arguments: the AVCHD release is 47 bytes with its three values
        // and 35 without them, and the simple divide with its one index is 39.
        EXPECT_EQ(tx.back().length, c.length);
        EXPECT_EQ(m_acsr->CurMarkType(), c.kind);
        // Without this cancel the next row's try from idle would run in the middle of this row's
        // chain.
        ASSERT_EQ(m_acsr->MarkCancel(), 0u);
    }
}

// Arguments are judged before the sequence: from the same idle state the dubbing register start
// answers INVALID_PARAM for (0, 6) but SEQUENCE for the acceptable pair (0, 0).
TEST_F(OperationMarks, BadArgumentsAndUnknownTypes) {
    EXPECT_EQ(m_acsr->MarkInconsistencyRegisterStart(3), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->MarkInconsistencyRegRemoveStart(3), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->MarkDubbingContentRegisterStart(0, 6), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->MarkDubbingContentRegisterStart(4, 0), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->MarkM2psAutoDivideContentRegisterStart(2), INT_ERCD_INVALID_PARAM);
    // An unknown rescue or format type gives the internal error, unlike the bad arguments above,
    // so a caller can't test for INVALID_PARAM alone.
    EXPECT_EQ(m_acsr->MarkAVIndexFileRescueStart(0), INT_ERCD_INTERNAL);
    EXPECT_EQ(m_acsr->MarkFormatStart(4), INT_ERCD_INTERNAL);
    EXPECT_EQ(m_acsr->MarkDubbingContentRegisterStart(0, 0), INT_ERCD_SEQUENCE) << "no dubbing started";
    EXPECT_EQ(m_acsr->MarkAVIndexFileRescueBackupStart(), INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_acsr->MarkAVIndexFileRescueStart(1), 0u);
    // The same call is accepted after a rescue start of type 3, as the SizeFullRescueBackup row
    // shows, so the type given to the start decides.
    EXPECT_EQ(m_acsr->MarkAVIndexFileRescueBackupStart(), INT_ERCD_SEQUENCE) << "only the full-size rescue";
    // The two records are the base idle and the rescue start; the refused calls on either side of
    // it added nothing to the transaction.
    EXPECT_EQ(Transaction().size(), 2u);
}

// These starts are accepted while another operation is open, but with different effects: an
// inconsistency mark is appended to the open chain, while a format start replaces it.
TEST_F(OperationMarks, InconsistencyAndFormatStartsFollowAnyState) {
    ASSERT_EQ(m_acsr->MarkAvcHdContentDeleteStart(kE), 0u);
    ASSERT_EQ(m_acsr->MarkInconsistencyRegisterStart(2), 0u);
    ASSERT_EQ(m_acsr->MarkInconsistencyRegRemoveStart(2), 0u);
    std::vector<fitest::Record> tx = Transaction();
    // The four are the base idle, the delete start and the two repairs. Register and remove both
    // write the same kind, so the kind alone does not tell them apart.
    ASSERT_EQ(tx.size(), 4u);
    EXPECT_EQ(tx[2].kind, MARK_DCF_INCONSISTENCY_REPAIR_START);
    EXPECT_EQ(tx[3].kind, MARK_DCF_INCONSISTENCY_REPAIR_START);
    ASSERT_EQ(m_acsr->MarkCancel(), 0u);
    // Kept to show later that the format start leaves the base record as it was and drops just
    // what followed it.
    std::vector<fitest::Record> base = Transaction();
    EntryId ids[2] = {{1, 1}, {2, 2}};
    ASSERT_EQ(m_acsr->MarkM2psContentDeleteStart(2, ids), 0u);
    ASSERT_EQ(m_acsr->MarkFormatStart(1), 0u);
    tx = Transaction();
    // Plain appending would have given three records: idle, delete start, format start.
    ASSERT_EQ(tx.size(), 2u) << "the interrupted delete is dropped";
    EXPECT_EQ(tx[0], base[0]);
    EXPECT_EQ(tx[1].kind, MARK_FORMAT_QUICK_START);
    EXPECT_EQ(m_acsr->CurMarkType(), MARK_FORMAT_QUICK_START);
    // Reading the journal again shows that the drop holds in flash too: the delete does not come
    // back after a restart.
    ASSERT_EQ(Restart(0), 0u);
    EXPECT_EQ(m_acsr->CurMarkType(), MARK_FORMAT_QUICK_START);
    EXPECT_EQ(Transaction().size(), 2u);
}

// The first argument of the backup start decides how the step ends: false leaves the dubbing idle,
// ready for another content, and true closes the whole dubbing with the normal idle.
TEST_F(OperationMarks, ADubbingOfTwoStepsEndsIdleAfterTheLast) {
    ASSERT_EQ(m_acsr->MarkDubbingStart(0, 0), 0u);
    // An end without its backup start is refused, and the chain goes on from the dubbing start as
    // if the call had not been made.
    EXPECT_EQ(m_acsr->MarkDubbingBackupEnd(), INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_acsr->MarkDubbingContentRegisterStart(0, 0), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingBackupStart(false, CONTENT_TYPE_HD), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingBackupEnd(), 0u);
    EXPECT_EQ(Transaction().back().kind, MARK_CONTENT_DUBBING_IDLE);
    EXPECT_EQ(Transaction().back().length, 572u);
    ASSERT_EQ(m_acsr->MarkDubbingContentRegisterStart(0, 0), 0u) << "the next content of the same dubbing";
    ASSERT_EQ(m_acsr->MarkDubbingBackupStart(true, CONTENT_TYPE_HD), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingBackupEnd(), 0u);
    std::vector<fitest::Record> tx = Transaction();
    // The last end begins a new transaction, so none of the dubbing's earlier records are part of
    // the current one.
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_EQ(tx[0].kind, MARK_NORMAL_IDLE);
}

// A dubbing of many contents stays in one transaction; when the journal's file must move,
// a step's end compacts it to a base record carrying the last finished step and the step's
// two records, so the journal neither fills the file nor loses what it saved.
TEST_F(OperationMarks, ALongDubbingMovesItsJournalAtAStepsEnd) {
    // Enough steps to force a move: with a 40-byte backup start and a 572-byte dubbing idle, 230
    // steps write 230 * 612 = 140760 bytes, not counting the register starts.
    const int steps = 230;
    ASSERT_EQ(m_acsr->MarkDubbingStart(0, 2), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingContentRegisterStart(0, 2), 0u);
    GRecInfo g{};
    for (int i = 0; i < steps; ++i) {
        ASSERT_EQ(m_acsr->MarkDubbingBackupStart(false, CONTENT_TYPE_HD), 0u) << i;
        // The count differs in each step, so the value read after the restart tells which step's
        // end was the last one saved.
        g.avcHdContentCount = i + 1;
        ASSERT_EQ(m_acsr->UpdateGRecInfoCache(&g), 0u);
        ASSERT_EQ(m_acsr->MarkDubbingBackupEnd(), 0u) << i;
        uint32_t type = 9;
        // Read between the step's end and the next register start, while the dubbing idle is still
        // the newest mark.
        ASSERT_EQ(m_acsr->GetContentDubbingIdleMarkInfo(&type), 0u) << i;
        EXPECT_EQ(type, CONTENT_TYPE_HD);
        ASSERT_EQ(m_acsr->MarkDubbingContentRegisterStart(0, 2), 0u) << i;
    }
    EXPECT_EQ(Salvage(), SLVG_NO_NEED) << "the journal's file is still in use";
    std::vector<fitest::Record> tx = Transaction();
    // Uncompacted, the transaction would hold the idle, the dubbing start, the first register
    // start and three records per step: 3 + 690 = 693, above the bound of 692.
    EXPECT_LT(tx.size(), size_t{2 + 3 * steps}) << "the journal was compacted";
    // The least a compaction at a step's end leaves is the base record and the step's two records,
    // to which the next register start is added.
    ASSERT_GE(tx.size(), 4u);
    EXPECT_EQ(tx.back().kind, MARK_AVCHD_DUBBING_CONTENT_REGISTER_START);
    // Power lost in the middle of the dubbing: the next start finds it under way, with the
    // counters of the last finished step.
    ASSERT_EQ(Restart(0), 0u);
    // The newest mark is the same as before the restart, where the answer was that no salvage is
    // needed.
    EXPECT_EQ(Salvage(), SLVG_NEED);
    EXPECT_EQ(m_acsr->CurMarkType(), MARK_AVCHD_DUBBING_CONTENT_REGISTER_START);
    uint8_t has = 0;
    ASSERT_EQ(m_acsr->GetGRecInfoCache(&has, &g), 0u);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(g.avcHdContentCount, steps);
    // The dubbing goes on from the recovered register start without being started again, and its
    // last step can close it.
    ASSERT_EQ(m_acsr->MarkDubbingBackupStart(true, CONTENT_TYPE_HD), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingBackupEnd(), 0u);
    ASSERT_EQ(Restart(0), 0u);
    EXPECT_EQ(Salvage(), SLVG_NO_NEED);
    EXPECT_EQ(m_acsr->CurMarkType(), MARK_NORMAL_IDLE);
}

TEST_F(OperationMarks, CancellingADubbingAfterAStepKeepsThatStep) {
    ASSERT_EQ(m_acsr->MarkDubbingStart(2, 0), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingContentRegisterStart(2, 0), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingBackupStart(false, CONTENT_TYPE_STILL), 0u);
    GRecInfo g{};
    g.dcfContentCount = 4;
    ASSERT_EQ(m_acsr->UpdateGRecInfoCache(&g), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingBackupEnd(), 0u);
    // This value is set after the step's end and belongs to no finished step, so the cancel has to
    // discard it and bring back 4.
    g.dcfContentCount = 9;
    ASSERT_EQ(m_acsr->UpdateGRecInfoCache(&g), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingContentRegisterStart(2, 0), 0u);
    ASSERT_EQ(m_acsr->MarkCancelDubbing(), 0u);
    std::vector<fitest::Record> tx = Transaction();
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_EQ(tx[0].kind, MARK_NORMAL_IDLE);
    // g still holds 9 here, so a read that left it untouched would fail the check below.
    uint8_t has = 0;
    ASSERT_EQ(m_acsr->GetGRecInfoCache(&has, &g), 0u);
    EXPECT_EQ(g.dcfContentCount, 4) << "the counters the finished step saved";
}

// The order of marks is kept per process: a section recorded by process 1 lets process 1 register,
// and process 0 is still refused although that section is the newest mark in the journal.
TEST_F(OperationMarks, AnAutoDivideRegistrationFollowsARecordedSectionOfItsProcess) {
    EXPECT_EQ(m_acsr->MarkM2psAutoDivideContentRegisterStart(1), INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_acsr->MarkM2psContentRecStart(1, 1, 2, 3, 4, 5, 6, 7, 8, 0), 0u);
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentRecorded(1, "/A.MPG", &fitest::kT1, &fitest::kT2, 1, 2, 0,
                                                        &fitest::kTcub),
              0u);
    EXPECT_EQ(m_acsr->MarkM2psAutoDivideContentRegisterStart(0), INT_ERCD_SEQUENCE) << "the other process";
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentRegisterStart(1), 0u);
    fitest::Record r = Transaction().back();
    EXPECT_EQ(r.kind, MARK_M2PS_AUTO_DIVIDE_CONTENT_REGISTER_START);
    EXPECT_EQ(r.length, 39u);
    // The record's bytes begin with the process number, high byte first, so process 1 is stored as
    // 0, 0, 0, 1. These four bytes make the length 39 instead of the plain 35.
    EXPECT_EQ(std::vector<uint8_t>(r.bytes.begin(), r.bytes.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 1}));
    ASSERT_EQ(m_acsr->MarkM2psContentRecBackupStart(1), 0u) << "the registration is the process's newest mark";
}

}  // namespace operation_marks_test
