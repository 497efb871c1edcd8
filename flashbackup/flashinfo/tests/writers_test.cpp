// The mark writers: sequences accepted and refused, the marks they leave, the salvage
// information the journal gives after a restart.
#include <string>

#include "flashbackup/flashinfo/tests/flashinfo_machine.h"

namespace writers_test {

using fitest::kT1;
using fitest::kT2;
using fitest::kTcub;

class Writers : public fitest::FlashInfoMachine {
protected:
    void SetUp() override {
        FlashInfoMachine::SetUp();
        ASSERT_EQ(Open(0), 0u);
        FillGRec();
    }
    uint32_t AvcHdRec(uint32_t proc) { return m_acsr->MarkAvcHdContentRecStart(proc, 1, 2, 3, 4, 5, 6, 7, 8, 1); }
    uint32_t AvcHdReg(uint32_t proc) {
        return m_acsr->MarkAvcHdContentRegisterStart(proc, 1, 11, 1, &kT1, &kT2, 100, 200, 0, &kTcub);
    }
    uint32_t Still() {
        uint32_t rc = m_acsr->MarkDcfContentRecStart(640, 480, &kT1, &kT2);
        return rc != 0 ? rc : m_acsr->MarkDcfContentRegisterStart("/DCIM/100TEST/TEST0001.JPG");
    }
    MarkTypeInfo m_list[2] = {};
    uint32_t m_count = 0, m_salvage = 0;
    uint32_t List(uint32_t max = 2) { return m_acsr->GetSalvageInfoList(max, &m_salvage, &m_count, m_list); }
};

TEST_F(Writers, ARecordingStartOnABusyProcessWritesAWrongIdle) {
    ASSERT_EQ(AvcHdRec(0), 0u);
    EXPECT_EQ(AvcHdRec(0), INT_ERCD_SEQUENCE);
    EXPECT_EQ(Kinds().back(), MARK_WRONG_IDLE);
    EXPECT_EQ(AvcHdRec(5), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->MarkM2psContentRecStart(5, 1, 2, 3, 4, 5, 6, 7, 8, 0), 0u) << "any value selects process 2";
    EXPECT_EQ(Kinds().back(), MARK_M2PS_CONTENT_REC_START);
}

TEST_F(Writers, UnmountWritesAccordingToTheCurrentKind) {
    EXPECT_EQ(m_acsr->MarkUnmount(), 0u);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{MARK_INIT_UNMOUNT}) << "after an unmount nothing is written";
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    EXPECT_EQ(Marks().back().length, 572u);
    ASSERT_EQ(m_acsr->MarkUnmount(), 0u);
    EXPECT_EQ(Kinds().back(), MARK_NORMAL_UNMOUNT);
    FillGRec();
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    ASSERT_EQ(m_acsr->MarkAVIndexFileFormatStart(), 0u);
    ASSERT_EQ(m_acsr->MarkUpdateFailure(), 0u);
    EXPECT_EQ(Kinds().back(), MARK_AVINDEX_FILE_FORMAT_UNMOUNT);
}

TEST_F(Writers, UnmountWithARecordingAndARegistrationUnderWayIsAFormatUnmount) {
    ASSERT_EQ(AvcHdRec(0), 0u);
    ASSERT_EQ(AvcHdRec(1), 0u);
    ASSERT_EQ(AvcHdReg(1), 0u);
    ASSERT_EQ(m_acsr->MarkUnmount(), 0u);
    EXPECT_EQ(Kinds().back(), MARK_AVINDEX_FILE_FORMAT_UNMOUNT);
    EXPECT_EQ(Marks().back().length, 431u);
    EXPECT_EQ(m_acsr->MarkUnmount(), 0u);
    EXPECT_EQ(Kinds().back(), MARK_AVINDEX_FILE_FORMAT_UNMOUNT) << "after an unmount nothing more";
    EXPECT_EQ(Kinds().size(), 5u);
    EXPECT_EQ(m_acsr->MarkFlashMountInfoUpdate(), INT_ERCD_SEQUENCE) << "the unmount reset the caches";
}

TEST_F(Writers, UpdateFailureUnderABackupStartRestoresFromTheOriginal) {
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    EntryId id{1, 2};
    ASSERT_EQ(m_acsr->MarkDcfContentDeleteStart(1, &id), 0u);
    EXPECT_EQ(m_acsr->MarkBackupStart(), INT_ERCD_SEQUENCE) << "a delete start is followed by its release";
    ASSERT_EQ(m_acsr->MarkDcfContentRegReleaseStart(), 0u);
    ASSERT_EQ(m_acsr->MarkBackupStart(), 0u);
    EXPECT_EQ(Marks().back().length, 435u);
    ASSERT_EQ(m_acsr->MarkUpdateFailure(), 0u);
    fitest::Record r = Marks().back();
    EXPECT_EQ(r.kind, MARK_AVINDEX_FILE_RESTORE_UNMOUNT);
    EXPECT_EQ(r.length, 435u);
    EXPECT_EQ(csmark::GetBE32(r.bytes.data()), 0x4101u);
}

TEST_F(Writers, ASecondDeleteIsRefusedUnlessItRedoesASalvagedOne) {
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    EntryId a[2] = {{1, 1}, {2, 2}}, b[1] = {{3, 3}};
    ASSERT_EQ(m_acsr->MarkDcfContentDeleteStart(2, a), 0u);
    EXPECT_EQ(m_acsr->MarkDcfContentDeleteStart(1, b), INT_ERCD_SEQUENCE);
    EXPECT_EQ(Kinds().back(), MARK_WRONG_IDLE);
    ASSERT_EQ(m_acsr->MarkDcfContentDeleteStart(2, a), 0u);
    ASSERT_EQ(m_acsr->NotifyNeedSalvage(), 0u);
    std::vector<fitest::Record> before = Marks();
    ASSERT_EQ(m_acsr->MarkDcfContentDeleteStart(1, b), 0u);
    std::vector<fitest::Record> after = Marks();
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(after[after.size() - 2], before[before.size() - 2]) << "the base record";
    EXPECT_EQ(after.back().kind, MARK_DCF_CONTENT_DELETE_START);
    EXPECT_EQ(after.back().length, 47u);
    ASSERT_EQ(Restart(0), 0u);
    ASSERT_EQ(List(), 0u);
    ASSERT_EQ(m_count, 1u);
    EXPECT_EQ(m_list[0].markType, MARK_DCF_CONTENT_DELETE_START);
    EXPECT_EQ(m_list[0].contentType, CONTENT_TYPE_STILL);
}

TEST_F(Writers, CancelGoesBackToTheBaseOrKeepsAChangeThatReachedItsBackup) {
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    EntryId id{7, 7};
    ASSERT_EQ(m_acsr->MarkDcfContentDeleteStart(1, &id), 0u);
    ASSERT_EQ(m_acsr->MarkCancel(), 0u);
    std::vector<fitest::Record> m = Marks();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m.back(), m[1]) << "a copy of the idle base record";
    FillGRec();
    ASSERT_EQ(m_acsr->MarkDcfContentDeleteStart(1, &id), 0u);
    ASSERT_EQ(m_acsr->MarkDcfContentRegReleaseStart(), 0u);
    ASSERT_EQ(m_acsr->MarkBackupStart(), 0u);
    ASSERT_EQ(m_acsr->MarkCancel(), 0u);
    EXPECT_EQ(Kinds().back(), MARK_NORMAL_IDLE);
    EXPECT_EQ(m_acsr->MarkCancel(), 0u) << "nothing open: nothing written";
    EXPECT_EQ(Kinds().back(), MARK_NORMAL_IDLE);
}

// The base record that a cancel appends again is a base write like any other: on a full
// file it moves the journal instead of losing it.
TEST_F(Writers, ACancelOnAFullFileMovesTheJournal) {
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    FlashSectorInfo info{};
    CS_FlashDataAcsr* store = m_acsr->DataAcsr();
    int marks = 0;
    for (;; ++marks) {
        ASSERT_EQ(store->GetSectorInfo(store->FileHandle(), &info), 0u);
        if (info.freeDataSize == 0) break;
        ASSERT_EQ(m_acsr->MarkAVIndexFileFormatStart(), 0u) << marks;
    }
    ASSERT_GT(marks, 700);
    ASSERT_EQ(m_acsr->MarkCancel(), 0u);
    EXPECT_NE(Salvage(), SLVG_CANNOT) << "the journal's file is still in use";
    std::vector<fitest::Record> tx = Transaction();
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_EQ(tx[0].kind, MARK_NORMAL_IDLE);
    ASSERT_EQ(Restart(0), 0u);
    EXPECT_EQ(Salvage(), SLVG_NO_NEED);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{MARK_NORMAL_IDLE});
}

TEST_F(Writers, AnAutoDividedSegmentIsRecordedOnce) {
    ASSERT_EQ(m_acsr->MarkM2psContentRecStart(0, 1, 2, 3, 4, 5, 6, 7, 8, 0), 0u);
    const char* path = "/PRIVATE/AVCHD/BDMV/STREAM/00001.MTS";
    ASSERT_EQ(m_acsr->TryMarkM2psAutoDivideContentRecorded(0, path, &kT1, &kT2, 10, 20, 1, &kTcub), 0u);
    TCUBInfo other = kTcub;
    other.frameCount = 7;
    ASSERT_EQ(m_acsr->TryMarkM2psAutoDivideContentRecorded(0, path, &kT1, &kT2, 10, 20, 1, &other), 0u);
    std::vector<uint32_t> k = Kinds();
    EXPECT_EQ(std::count(k.begin(), k.end(), MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED), 1);
    EXPECT_EQ(Marks().back().length, std::strlen(path) + 1 + 99);
    ASSERT_EQ(m_acsr->TryMarkM2psAutoDivideContentRecorded(0, path, &kT1, &kT2, 10, 20, 0, &kTcub), 0u);
    k = Kinds();
    EXPECT_EQ(std::count(k.begin(), k.end(), MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED), 2);
    EXPECT_EQ(m_acsr->MarkM2psContentRegisterStart(0, path, &kT1, &kT2, 10, 20, 0, &kTcub), INT_ERCD_SEQUENCE);
}

// Paths are read back into 256-byte buffers: a longer one is refused when written.
TEST_F(Writers, APathLongerThanItsReaderTakesIsRefused) {
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    ASSERT_EQ(m_acsr->MarkDcfContentRecStart(640, 480, &kT1, &kT2), 0u);
    std::string longPath(300, 'A');
    EXPECT_EQ(m_acsr->MarkDcfContentRegisterStart(longPath.c_str()), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->MarkDcfContentRegisterStart(std::string(255, 'B').c_str()), 0u);
    EXPECT_EQ(Marks().back().length, 256u + 43);
    ASSERT_EQ(m_acsr->MarkM2psContentRecStart(0, 1, 2, 3, 4, 5, 6, 7, 8, 0), 0u);
    EXPECT_EQ(m_acsr->MarkM2psAutoDivideContentRecorded(0, longPath.c_str(), &kT1, &kT2, 1, 2, 0, &kTcub),
              INT_ERCD_INVALID_PARAM);
}

TEST_F(Writers, SalvageListsAfterARestart) {
    ASSERT_EQ(AvcHdRec(1), 0u);
    ASSERT_EQ(Restart(0), 0u);
    ASSERT_EQ(List(), 0u);
    EXPECT_EQ(m_salvage, SLVG_NEED);
    ASSERT_EQ(m_count, 1u);
    EXPECT_EQ(m_list[0].markType, 0x2100u);
    EXPECT_EQ(m_list[0].contentType, CONTENT_TYPE_HD);
    EXPECT_EQ(m_list[0].recProcType, 1u);
    // A still registration, started later, comes before the recording: it is in its
    // AV-index phase.
    ASSERT_EQ(Still(), 0u);
    ASSERT_EQ(Restart(0), 0u);
    ASSERT_EQ(List(), 0u);
    ASSERT_EQ(m_count, 2u);
    EXPECT_EQ(m_list[0].markType, MARK_DCF_CONTENT_REGISTER_START);
    EXPECT_EQ(m_list[0].recProcType, kProcNone);
    EXPECT_EQ(m_list[1].markType, MARK_AVCHD_CONTENT_REC_START);
    m_count = 99;
    EXPECT_EQ(List(1), INT_ERCD_INTERNAL);
    EXPECT_EQ(m_count, 99u);
    uint8_t org = 9, bck = 9;
    ASSERT_EQ(m_acsr->GetAVIndexFileUpdateInfo(&org, &bck), 0u);
    EXPECT_EQ(org, 1);
    EXPECT_EQ(bck, 0);
}

TEST_F(Writers, ARecordingBackupEndClosesOnlyItsProcessWhileAnotherRecords) {
    ASSERT_EQ(AvcHdRec(0), 0u);
    ASSERT_EQ(AvcHdReg(0), 0u);
    ASSERT_EQ(AvcHdRec(1), 0u);
    ASSERT_EQ(m_acsr->MarkAvcHdContentRecBackupStart(0), 0u);
    uint8_t recFlag = 0;
    uint32_t cont = 0, proc = 0;
    ASSERT_EQ(m_acsr->GetBackupStartMarkInfo(&recFlag, &cont, &proc), 0u);
    EXPECT_EQ(recFlag, 1);
    EXPECT_EQ(cont, CONTENT_TYPE_HD);
    EXPECT_EQ(proc, 0u);
    ASSERT_EQ(m_acsr->MarkAvcHdContentRecBackupEnd(0), 0u);
    fitest::Record idle = Marks().back();
    EXPECT_EQ(idle.kind, MARK_CONTENT_REC_IDLE);
    EXPECT_EQ(idle.length, 576u);
    ASSERT_EQ(Restart(0), 0u);
    ASSERT_EQ(List(), 0u);
    ASSERT_EQ(m_count, 1u) << "process 0 closed, process 1 open";
    EXPECT_EQ(m_list[0].markType, MARK_AVCHD_CONTENT_REC_START);
    EXPECT_EQ(m_list[0].recProcType, 1u);
    EXPECT_EQ(AvcHdRec(0), 0u) << "process 0 is free again";
    EXPECT_EQ(m_acsr->MarkCancelAvcHdContentRecStart(1), 0u);
}

// A recording closes while the other processes hold 51 open records and the file must
// move: one rewrite takes at most 50, so the content-rec idle mark is appended instead
// (the move waits for a later base write) and the others' chains stay open.
TEST_F(Writers, AContentRecIdleThatCannotRewriteTheOpenMarksIsAppended) {
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    FlashSectorInfo info{};
    do {
        ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
        ASSERT_EQ(FlashLib::GetSectorInfo(m_acsr->DataAcsr()->FileHandle(), &info), 0u);
    } while (info.freeDataSize > 35840 + 50 * 512);
    ASSERT_EQ(m_acsr->MarkM2psContentRecStart(1, 1, 2, 3, 4, 5, 6, 7, 8, 0), 0u);
    for (int i = 0; i < 48; ++i) {
        std::string path = "/PRIVATE/MOVIE/" + std::to_string(i) + ".MPG";
        ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentRecorded(1, path.c_str(), &kT1, &kT2, 1, 2, 0, &kTcub), 0u) << i;
    }
    ASSERT_EQ(Still(), 0u);
    ASSERT_EQ(AvcHdRec(0), 0u);
    ASSERT_EQ(AvcHdReg(0), 0u);
    ASSERT_EQ(m_acsr->MarkAvcHdContentRecBackupStart(0), 0u);
    uint8_t move = 0;
    ASSERT_EQ(m_acsr->DataAcsr()->GetFileMoveInfo(&move), 0u);
    ASSERT_EQ(move, 1);
    ASSERT_EQ(m_acsr->MarkAvcHdContentRecBackupEnd(0), 0u);
    EXPECT_EQ(Transaction().back().kind, MARK_CONTENT_REC_IDLE);
    ASSERT_EQ(Restart(0), 0u);
    ASSERT_EQ(List(), 0u);
    ASSERT_EQ(m_count, 2u);
    EXPECT_EQ(m_list[0].markType, MARK_DCF_CONTENT_REGISTER_START);
    EXPECT_EQ(m_list[1].markType, MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED);
    EXPECT_EQ(m_list[1].recProcType, 1u);
}

TEST_F(Writers, TheInterruptedDeleteIsReadBackCappedToTheCallersArray) {
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    EntryId ids[5] = {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}};
    ASSERT_EQ(m_acsr->MarkDcfContentDeleteStart(5, ids), 0u);
    ASSERT_EQ(Restart(0), 0u);
    EntryId got[3] = {};
    uint32_t count = 0;
    ASSERT_EQ(m_acsr->GetDcfContentDeleteStartMarkInfo(3, &count, got), 0u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(got[2].w0, 3u);
    EXPECT_EQ(got[2].w1, 30u);
    EXPECT_EQ(m_acsr->GetDcfContentDeleteStartMarkInfo(0, &count, nullptr), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(m_acsr->GetM2psContentDeleteStartMarkInfo(3, &count, got), INT_ERCD_SEQUENCE);
    EntryId one{};
    EXPECT_EQ(m_acsr->GetAvcHdContentDeleteStartMarkInfo(&one), INT_ERCD_SEQUENCE);
    EXPECT_EQ(m_acsr->GetDcfContentDeleteStartMarkInfo(3, nullptr, got), INT_ERCD_INVALID_PARAM);
}

}  // namespace writers_test
