// The edit start marks and the end marks of the index file's own operations: the record
// each leaves from an idle journal, the wrong idle out of sequence, list limits, the
// repeated auto-divide delete, dubbing starts, the content registration start and the
// dubbing cancel.
#include <functional>
#include <string>

#include "flashbackup/flashinfo/tests/flashinfo_machine.h"

namespace edit_marks_test {

// Writes start and end marks through one accessor and checks the records they leave in the
// journal. Each test begins on a fresh flash with an init-unmount mark and a normal idle, the base
// record of the current transaction. A start is appended behind the base, and a cancel closes it
// with a base record again. Transaction shows only what is open now, while Marks and Kinds show
// the whole stream, so a test can tell a refused call that wrote nothing from one that left a
// wrong idle.
class EditMarks : public fitest::FlashInfoMachine {
protected:
    void SetUp() override {
        FlashInfoMachine::SetUp();
        ASSERT_EQ(Open(0), 0u);
        FillGRec();
        ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    }
};

// Distinct words, so that a swapped pair or a wrong entry shows up in the stored bytes.
const EntryId kE{0x11, 0x22};
const EntryId kList[3] = {{1, 2}, {3, 4}, {5, 6}};

// One start mark that is accepted from an idle only: the call, and the kind and full length of the
// record it must leave.
struct IdleOnly {
    const char* name;
    std::function<uint32_t(CS_FlashAcsr&)> write;
    uint32_t kind, length;
};

// A record without arguments takes 35 bytes. An entry id adds 8 and a single number 4, so
// AutoDivide takes 35 + 8 + 4 = 47. A list adds 4 for its count and 8 per entry, hence 8 * n + 39,
// and a move adds one more id, hence 8 * n + 47. An empty list may come with a null pointer. For a
// dubbing start the first argument picks the kind and neither argument adds to the length.
const IdleOnly kIdleOnly[] = {
    {"AvcHdDivide", [](CS_FlashAcsr& a) { return a.MarkAvcHdContentDivideStart(kE); }, MARK_AVCHD_CONTENT_DIVIDE_START, 43},
    {"M2psDivide", [](CS_FlashAcsr& a) { return a.MarkM2psContentDivideStart(kE); }, MARK_M2PS_CONTENT_DIVIDE_START, 43},
    {"AutoDivide", [](CS_FlashAcsr& a) { return a.MarkM2psAutoDivideContentDivideStart(kE, 9); },
     MARK_M2PS_AUTO_DIVIDE_CONTENT_DIVIDE_START, 47},
    {"AvcHdTcub", [](CS_FlashAcsr& a) { return a.MarkAvcHdContentTCUBInfoRegStart(kE); },
     MARK_AVCHD_CONTENT_TCUB_INFO_REG_START, 43},
    {"M2psTcub", [](CS_FlashAcsr& a) { return a.MarkM2psContentTCUBInfoRegStart(kE); },
     MARK_M2PS_CONTENT_TCUB_INFO_REG_START, 43},
    {"AvcHdMarking", [](CS_FlashAcsr& a) { return a.MarkAvcHdContentMarkingDataInsertStart(kE); },
     MARK_AVCHD_CONTENT_MARKING_DATA_INSERT_START, 43},
    {"M2psMarking", [](CS_FlashAcsr& a) { return a.MarkM2psContentMarkingDataInsertStart(kE); },
     MARK_M2PS_CONTENT_MARKING_DATA_INSERT_START, 43},
    {"AvcHdPlReg", [](CS_FlashAcsr& a) { return a.MarkAvcHdPlContentRegisterStart(3, kList); },
     MARK_AVCHD_PL_CONTENT_REGISTER_START, 8 * 3 + 39},
    {"M2psPlReg", [](CS_FlashAcsr& a) { return a.MarkM2psPlContentRegisterStart(0, nullptr); },
     MARK_M2PS_PL_CONTENT_REGISTER_START, 39},
    {"AvcHdPlRegAll", [](CS_FlashAcsr& a) { return a.MarkAvcHdPlContentRegisterAllStart(); },
     MARK_AVCHD_PL_CONTENT_REGISTER_ALL_START, 35},
    {"M2psPlRegAll", [](CS_FlashAcsr& a) { return a.MarkM2psPlContentRegisterAllStart(); },
     MARK_M2PS_PL_CONTENT_REGISTER_ALL_START, 35},
    {"AvcHdPlDate", [](CS_FlashAcsr& a) { return a.MarkAvcHdPlContentRegisterDateStart(100); },
     MARK_AVCHD_PL_CONTENT_REGISTER_DATE_START, 39},
    {"M2psPlDate", [](CS_FlashAcsr& a) { return a.MarkM2psPlContentRegisterDateStart(100); },
     MARK_M2PS_PL_CONTENT_REGISTER_DATE_START, 39},
    {"AvcHdPlRelease", [](CS_FlashAcsr& a) { return a.MarkAvcHdPlContentRegReleaseStart(1, kList); },
     MARK_AVCHD_PL_CONTENT_REG_RELEASE_START, 47},
    {"M2psPlRelease", [](CS_FlashAcsr& a) { return a.MarkM2psPlContentRegReleaseStart(2, kList); },
     MARK_M2PS_PL_CONTENT_REG_RELEASE_START, 55},
    {"AvcHdPlReleaseAll", [](CS_FlashAcsr& a) { return a.MarkAvcHdPlContentRegReleaseAllStart(); },
     MARK_AVCHD_PL_CONTENT_REG_RELEASE_ALL_START, 35},
    {"M2psPlReleaseAll", [](CS_FlashAcsr& a) { return a.MarkM2psPlContentRegReleaseAllStart(); },
     MARK_M2PS_PL_CONTENT_REG_RELEASE_ALL_START, 35},
    {"AvcHdPlMove", [](CS_FlashAcsr& a) { return a.MarkAvcHdPlContentRegMoveStart(3, kList, kE); },
     MARK_AVCHD_PL_CONTENT_REG_MOVE_START, 8 * 3 + 47},
    {"M2psPlMove", [](CS_FlashAcsr& a) { return a.MarkM2psPlContentRegMoveStart(1, kList, kE); },
     MARK_M2PS_PL_CONTENT_REG_MOVE_START, 55},
    {"HighlightReg", [](CS_FlashAcsr& a) { return a.MarkHighlightPlaylistRegisterStart(5); },
     MARK_HIGHLIGHT_PLAYLIST_REGISTER_START, 39},
    {"HighlightDelete", [](CS_FlashAcsr& a) { return a.MarkHighlightPlaylistDeleteStart(); },
     MARK_HIGHLIGHT_PLAYLIST_DELETE_START, 35},
    {"DubbingAvcHd", [](CS_FlashAcsr& a) { return a.MarkDubbingStart(0, 5); }, MARK_AVCHD_DUBBING_START, 35},
    {"DubbingM2ps", [](CS_FlashAcsr& a) { return a.MarkDubbingStart(1, 0); }, MARK_M2PS_DUBBING_START, 35},
    {"DubbingDcf", [](CS_FlashAcsr& a) { return a.MarkDubbingStart(3, 2); }, MARK_DCF_DUBBING_START, 35},
};

// The refused second start is not without effect: it writes a wrong idle, which is a base record
// and so leaves a transaction of one. The loop never cancels, so from the second case on each
// start is also shown to be accepted after a wrong idle.
TEST_F(EditMarks, EachIdleOnlyStartFromIdleAndOutOfSequence) {
    for (const IdleOnly& c : kIdleOnly) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.write(*m_acsr), 0u);
        std::vector<fitest::Record> tx = Transaction();
        ASSERT_EQ(tx.size(), 2u);
        EXPECT_EQ(tx[1].kind, c.kind);
        EXPECT_EQ(tx[1].length, c.length);
        EXPECT_EQ(m_acsr->CurMarkType(), c.kind);
        EXPECT_EQ(c.write(*m_acsr), INT_ERCD_SEQUENCE) << "a second start before the first ends";
        tx = Transaction();
        ASSERT_EQ(tx.size(), 1u);
        EXPECT_EQ(tx[0].kind, MARK_WRONG_IDLE);
    }
}

TEST_F(EditMarks, RecordsHoldTheirArgumentsInOrder) {
    ASSERT_EQ(m_acsr->MarkAvcHdPlContentRegMoveStart(2, kList, kE), 0u);
    // The count, the listed ids in their order, then the single id: 4 + 2 * 8 + 8 = 28 bytes, all
    // big-endian.
    const std::vector<uint8_t> head = {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3,
                                       0, 0, 0, 4, 0, 0, 0, 0x11, 0, 0, 0, 0x22};
    std::vector<uint8_t> bytes = Marks().back().bytes;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 28), head);
    // Closes the open move; without it the next start would be out of sequence.
    ASSERT_EQ(m_acsr->MarkCancel(), 0u);
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentDivideStart(kE, 0x0102), 0u);
    bytes = Marks().back().bytes;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12),
              (std::vector<uint8_t>{0, 0, 0, 0x11, 0, 0, 0, 0x22, 0, 0, 1, 2}));
}

TEST_F(EditMarks, ListsPastTheirLimitAndBadDubbingArgumentsAreRefused) {
    // The vector holds 101 entries, so the count of 102 below has to be refused before the list is
    // read.
    std::vector<EntryId> many(101, kE);
    EXPECT_EQ(m_acsr->MarkAvcHdPlContentRegisterStart(1, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->MarkM2psPlContentRegReleaseStart(102, many.data()), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->MarkAvcHdPlContentRegMoveStart(101, many.data(), kE), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->MarkDubbingStart(4, 0), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->MarkDubbingStart(0, 6), INT_ERCD_INVALID_PARAM);
    // A bad argument differs from a bad sequence: it returns an error and leaves the journal
    // alone.
    EXPECT_EQ(Kinds().back(), MARK_NORMAL_IDLE) << "nothing written";
    // The limit is 100 entries for a move but 101 for a registration. Both then reach the same
    // length, 8 * 100 + 47 = 8 * 101 + 39 = 847, and the transaction refuses an operation record
    // of 848.
    ASSERT_EQ(m_acsr->MarkM2psPlContentRegMoveStart(100, many.data(), kE), 0u);
    EXPECT_EQ(Marks().back().length, 8u * 100 + 47);
    ASSERT_EQ(m_acsr->MarkCancel(), 0u);
    ASSERT_EQ(m_acsr->MarkAvcHdPlContentRegisterStart(101, many.data()), 0u);
    EXPECT_EQ(Marks().back().length, 8u * 101 + 39);
}

TEST_F(EditMarks, ARepeatedAutoDivideDeleteRedoesOnlyASalvagedOne) {
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentDeleteStart(kE), 0u);
    EXPECT_EQ(Marks().back().length, 43u);
    // Without a salvage request a repeat is an ordinary sequence error, and the wrong idle it
    // leaves lets the third call start afresh.
    EXPECT_EQ(m_acsr->MarkM2psAutoDivideContentDeleteStart(kE), INT_ERCD_SEQUENCE);
    EXPECT_EQ(Kinds().back(), MARK_WRONG_IDLE);
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentDeleteStart(kE), 0u);
    // From here on the open delete counts as one to be salvaged, which is what makes the next
    // repeat acceptable.
    ASSERT_EQ(m_acsr->NotifyNeedSalvage(), 0u);
    std::vector<fitest::Record> before = Marks();
    EntryId other{0x33, 0x44};
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentDeleteStart(other), 0u);
    std::vector<fitest::Record> tx = Transaction();
    ASSERT_EQ(tx.size(), 2u);
    // The second newest record before the repeat was the base, here the wrong idle. The redone
    // transaction keeps that base and replaces the old start: with the old one still there it
    // would hold three records.
    EXPECT_EQ(tx[0], before[before.size() - 2]);
    EXPECT_EQ(tx[1].kind, MARK_M2PS_AUTO_DIVIDE_CONTENT_DELETE_START);
    // The id is read after a restart, so it must come from the stored record and not from memory.
    ASSERT_EQ(Restart(0), 0u);
    EntryId back{};
    ASSERT_EQ(m_acsr->GetM2psAutoDivideContentDeleteStartMarkInfo(&back), 0u);
    EXPECT_EQ(back.w0, 0x33u);
    EXPECT_EQ(back.w1, 0x44u);
}

TEST_F(EditMarks, AContentRegistrationStartIsWrittenOnce) {
    ASSERT_EQ(m_acsr->MarkAVIndexFileContentRegStart(), 0u);
    // The repeat succeeds but adds nothing: the record before the newest is still the idle, not a
    // first registration start.
    ASSERT_EQ(m_acsr->MarkAVIndexFileContentRegStart(), 0u);
    std::vector<uint32_t> k = Kinds();
    EXPECT_EQ(k.back(), MARK_AVINDEX_FILE_CONTENT_REG_START);
    EXPECT_EQ(k[k.size() - 2], MARK_NORMAL_IDLE);
    ASSERT_EQ(m_acsr->MarkCancel(), 0u);
    ASSERT_EQ(m_acsr->MarkAvcHdContentDivideStart(kE), 0u);
    // The leniency covers only its own repeat; behind another operation's start the call is out of
    // sequence and writes the wrong idle.
    EXPECT_EQ(m_acsr->MarkAVIndexFileContentRegStart(), INT_ERCD_SEQUENCE);
    EXPECT_EQ(Kinds().back(), MARK_WRONG_IDLE);
}

// The journal's file filled with idle marks nearly to the size where it must move, then
// content registrations and their backups alternate: the mark that finds the file full
// first cuts the journal down to its base record and the newest record, then is
// appended after them; a restart reads the same.
TEST_F(EditMarks, AContentRegistrationOnAFullFileKeepsOnlyTheBaseAndTheNewestRecord) {
    // Stopping 4096 bytes early keeps the idle marks from moving the file themselves, so that a
    // registration mark is the one to find it full.
    ASSERT_NO_FATAL_FAILURE(FillBelow(35840 + 4096));
    std::vector<fitest::Record> before, after;
    uint32_t written = 0;
    for (int i = 0; i < 20 && after.empty(); ++i) {
        // Taken before each write, since it is not known which of them will move the file.
        before = Transaction();
        uint32_t stream = m_acsr->DataAcsr()->TotalSize();
        // The two marks must alternate: a registration start repeated directly writes nothing, so
        // the file would never fill.
        bool backup = i % 2 == 1;
        ASSERT_EQ(backup ? m_acsr->MarkAVIndexFileContentRegBackupStart() : m_acsr->MarkAVIndexFileContentRegStart(), 0u)
            << i;
        written = backup ? MARK_AVINDEX_FILE_CONTENT_REG_BACKUP_START : MARK_AVINDEX_FILE_CONTENT_REG_START;
        // The stream otherwise only grows, so a smaller total shows that the file was cut down.
        // The bound of 20 ends the loop if that never happens.
        if (m_acsr->DataAcsr()->TotalSize() < stream) after = Transaction();
    }
    ASSERT_EQ(after.size(), 3u) << "the file moved";
    // With fewer than three records the base and the newest would be the whole transaction, and
    // the cut would have nothing to drop.
    ASSERT_GE(before.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before.back());
    EXPECT_EQ(after[2].kind, written);
    ASSERT_EQ(Restart(0), 0u);
    EXPECT_EQ(Transaction(), after);
    // The registration is still open after the cut, so the restart must ask for salvage.
    EXPECT_EQ(Salvage(), SLVG_NEED);
}

// These calls are refused from a plain idle, the format backup's start among them. They return the
// sequence error without touching the journal, unlike the start marks above.
TEST_F(EditMarks, EndMarksNeedTheirOwnStart) {
    EXPECT_EQ(m_acsr->MarkAVIndexFileRescueEnd(), INT_ERCD_SEQUENCE);
    EXPECT_EQ(m_acsr->MarkAVIndexFileRestoreEnd(), INT_ERCD_SEQUENCE);
    EXPECT_EQ(m_acsr->MarkAVIndexFileContentRegBackupEnd(), INT_ERCD_SEQUENCE);
    EXPECT_EQ(m_acsr->MarkAVIndexFileFormatBackupStart(), INT_ERCD_SEQUENCE);
    EXPECT_EQ(Kinds().back(), MARK_NORMAL_IDLE) << "none of them writes a wrong idle";
    // An open registration is not enough: the backup's end needs the backup's own start before it.
    ASSERT_EQ(m_acsr->MarkAVIndexFileContentRegStart(), 0u);
    EXPECT_EQ(m_acsr->MarkAVIndexFileContentRegBackupEnd(), INT_ERCD_SEQUENCE);
}

TEST_F(EditMarks, CancellingADubbingWithoutAFinishedStepGoesBackToTheBase) {
    EXPECT_EQ(m_acsr->MarkCancelDubbing(), 0u);
    std::vector<fitest::Record> before = Marks();
    ASSERT_EQ(before.size(), 2u) << "nothing open: nothing written";
    ASSERT_EQ(m_acsr->MarkDubbingStart(0, 1), 0u);
    ASSERT_EQ(m_acsr->MarkCancelDubbing(), 0u);
    std::vector<fitest::Record> after = Marks();
    // The init unmount, the idle, the dubbing start and the idle written by the cancel. The
    // dubbing start stays in the stream; the new base behind it is what closes it.
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after.back(), before.back()) << "a copy of the base record";
    EXPECT_EQ(m_acsr->CurMarkType(), MARK_NORMAL_IDLE);
    EXPECT_EQ(Salvage(), SLVG_NO_NEED);
}

}  // namespace edit_marks_test
