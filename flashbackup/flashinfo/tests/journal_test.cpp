// The flash-info accessor and its journal on the simulated flash: start on an empty, a
// broken and a failed store, the transaction and its limits, start after a restart.
#include "flashbackup/engine/dfb_mcmd.h"
#include "flashbackup/flashinfo/tests/flashinfo_machine.h"

namespace journal_test {

using fitest::FlashInfoMachine;
using fitest::Record;

// Runs the accessor through its starts, on an empty, damaged, disabled or nearly full store, and
// checks what the journal holds and what salvage reports. Most tests write marks, then use Restart
// to drop the accessor and read the flash again, so the second look depends on stored records
// alone. A base record opens a transaction and operation marks follow it; salvage is needed when a
// start is still open. When the store is lost, marks go on in memory and salvage reports that it
// cannot be done.
class Journal : public FlashInfoMachine {};

TEST_F(Journal, AnEmptyJournalGetsOneInitUnmountMark) {
    CS_FlashAcsr bad;
    EXPECT_EQ(bad.Init(3), INT_ERCD_INVALID_PARAM);
    // The refused type must not be entered in the monitor's table; an accepted one is entered at
    // its own index, and destroying the accessor clears that entry again.
    EXPECT_EQ(CS_FlashMon::m_pFlashAcsr[2], nullptr);
    ASSERT_EQ(Open(0), 0u);
    EXPECT_EQ(CS_FlashMon::m_pFlashAcsr[0], m_acsr.get());
    std::vector<Record> marks = Marks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].kind, MARK_INIT_UNMOUNT);
    EXPECT_EQ(marks[0].length, 35u);
    EXPECT_EQ(Salvage(), SLVG_NO_NEED);
    EXPECT_EQ(m_acsr->CurMarkType(), 0x1101u);
    uint32_t n = 0;
    EXPECT_EQ(m_acsr->PrintMarkInfoCount(&n), 0u);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(Restart(0), 0u);
    EXPECT_EQ(Marks().size(), 1u) << "a journal that holds a base mark is not written again";
    m_acsr.reset();
    EXPECT_EQ(CS_FlashMon::m_pFlashAcsr[0], nullptr);
}

TEST_F(Journal, AFiveByteStreamIsClearedAndStartedAfresh) {
    {
        CS_FlashDataAcsr store;
        ASSERT_EQ(store.Init(128), 0u);
        uint32_t n = 0;
        ASSERT_EQ(store.GetTotalDataSize(&n), 0u);
        // Five bytes are fewer than the 8 of a trailer, so no record can be read back from them.
        ASSERT_EQ(store.WriteData(1, 5, "abcde"), 0u);
    }
    ASSERT_EQ(Open(0), 0u);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{MARK_INIT_UNMOUNT});
    EXPECT_EQ(Salvage(), SLVG_NO_NEED);
}

TEST_F(Journal, AFailedStoreLeavesTheJournalInMemoryAndSalvageCannot) {
    ASSERT_EQ(FlashLib::Disable(), 0u);
    ASSERT_EQ(Open(1), 0u);
    EXPECT_EQ(Salvage(), SLVG_CANNOT);
    EXPECT_EQ(m_acsr->CurMarkType(), MARK_INIT_UNMOUNT);
    // A value that no count here would give: finding it unchanged shows that the call returned 0
    // without setting it.
    uint32_t n = 77;
    EXPECT_EQ(m_acsr->PrintMarkInfoCount(&n), 0u);
    EXPECT_EQ(n, 77u) << "CANNOT ACCESS FLASH";
    EXPECT_EQ(m_acsr->MarkAVIndexFileFormatStart(), 0u) << "marks live in memory";
    EXPECT_EQ(m_acsr->CurMarkType(), MARK_AVINDEX_FILE_FORMAT_START);
    // Both start from wrong values, so the checks prove that the call sets them even though it has
    // no entries to list.
    uint32_t salvage = 0, count = 9;
    MarkTypeInfo list[2];
    EXPECT_EQ(m_acsr->GetSalvageInfoList(2, &salvage, &count, list), 0u);
    EXPECT_EQ(salvage, SLVG_CANNOT);
    EXPECT_EQ(count, 0u);
}

// The journal's file nearly full, so that the next base write moves it; the move's write
// then breaks (the backup console's "next write crash" on the journal's file type, 0x80).
// The store is cleared and given up for the run: what follows lives in memory only, and
// the store is not written again, so that the next start finds an empty journal rather
// than records written after the loss without their base.
TEST_F(Journal, AMoveThatLosesTheStoreLeavesLaterMarksInMemoryOnly) {
    ASSERT_EQ(Open(0), 0u);
    FillGRec();
    ASSERT_NO_FATAL_FAILURE(FillBelow(35840));
    // Armed only after the filling; earlier, one of the idle marks would take the crash instead of
    // the move.
    char* crash[] = {const_cast<char*>("DFB"), const_cast<char*>("nwc"), const_cast<char*>("80")};
    DVDFlashBackup_Mcmd::DvdFlashBackup(3, crash);
    // Only the mark that loses the store reports it. The later ones return 0, so a caller learns
    // from the salvage state that nothing is being kept.
    EXPECT_EQ(m_acsr->MarkFlashMountInfoUpdate(), INT_ERCD_FATAL);
    EXPECT_EQ(Salvage(), SLVG_CANNOT);
    EXPECT_EQ(m_acsr->DataAcsr()->TotalSize(), 0u) << "the store was cleared";
    EXPECT_EQ(m_acsr->MarkAVIndexFileFormatStart(), 0u) << "marks go on in memory";
    EXPECT_EQ(m_acsr->CurMarkType(), MARK_AVINDEX_FILE_FORMAT_START);
    EXPECT_EQ(m_acsr->MarkFormatEnd(), 0u);
    EXPECT_EQ(m_acsr->CurMarkType(), MARK_NORMAL_IDLE);
    EXPECT_EQ(Salvage(), SLVG_CANNOT);
    EXPECT_EQ(m_acsr->DataAcsr()->TotalSize(), 0u) << "nothing written into the store given up";
    uint32_t n = 77;
    EXPECT_EQ(m_acsr->PrintMarkInfoCount(&n), 0u);
    EXPECT_EQ(n, 77u) << "CANNOT ACCESS FLASH";
    // The marks made in memory are gone after the restart, and the empty store gets its single
    // init unmount.
    ASSERT_EQ(Restart(0), 0u);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{MARK_INIT_UNMOUNT});
    EXPECT_EQ(Salvage(), SLVG_NO_NEED);
}

TEST_F(Journal, TheTransactionTakes755OperationMarksAndABaseMarkEmptiesIt) {
    ASSERT_EQ(Open(0), 0u);
    fitest::FlashInfoMachine::FillGRec();
    // The base record and 755 operation marks make 756, the number that Marks asks for. This start
    // may be repeated without a sequence error, so the refusal after the loop comes from the
    // count.
    for (int i = 0; i < 755; ++i) ASSERT_EQ(m_acsr->MarkAVIndexFileFormatStart(), 0u) << i;
    EXPECT_EQ(m_acsr->MarkAVIndexFileFormatStart(), INT_ERCD_SEQUENCE);
    EXPECT_EQ(m_acsr->MarkFormatEnd(), 0u) << "a base mark relocates the full file";
    // The earlier init unmount is gone as well: the move leaves the new base as the whole stream.
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{MARK_NORMAL_IDLE});
    ASSERT_EQ(Restart(0), 0u);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{MARK_NORMAL_IDLE});
    EXPECT_EQ(Salvage(), SLVG_NO_NEED);
    uint8_t has = 0;
    GRecInfo g{};
    ASSERT_EQ(m_acsr->GetGRecInfoCache(&has, &g), 0u);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(g.dcfContentCount, 3) << "the idle mark carried the cache across the restart";
}

// The transaction's own checks, on a store of its own.
TEST_F(Journal, TheTransactionRefusesRecordsThatLieOrExceedTheLimits) {
    CS_FlashDataAcsr store;
    CS_FlashAcsr::TransactionAcsr t;
    uint8_t empty = 0;
    ASSERT_EQ(t.Init(&store, 2, &empty), 0u);
    EXPECT_EQ(empty, 1);
    std::vector<uint8_t> r(900, 0);
    // Writes just the trailer, the kind 8 and the length 4 bytes before the end; the rest of the
    // record stays zero.
    auto trailer = [&r](uint32_t length, uint32_t kind) {
        csmark::PutBE32(r.data() + length - 8, kind);
        csmark::PutBE32(r.data() + length - 4, length);
    };
    // A base record has a lower limit than an operation record, so each is tried with a trailer
    // that is itself correct.
    trailer(573, MARK_NORMAL_IDLE);
    EXPECT_EQ(t.AddMark(573, r.data()), INT_ERCD_INVALID_PARAM) << "base of 573";
    trailer(848, MARK_BACKUP_START);
    EXPECT_EQ(t.AddMark(848, r.data()), INT_ERCD_INVALID_PARAM) << "operation of 848";
    trailer(40, MARK_BACKUP_START);
    // The last four of these 41 bytes read as 40 * 256 = 10240, not 41.
    EXPECT_EQ(t.AddMark(41, r.data()), INT_ERCD_INVALID_PARAM) << "a trailer that lies";
    std::vector<uint8_t> buf(200, 0);
    auto put = [&buf](uint32_t at, uint32_t length, uint32_t kind) {
        csmark::PutBE32(buf.data() + at + length - 8, kind);
        csmark::PutBE32(buf.data() + at + length - 4, length);
    };
    put(0, 35, MARK_INIT_UNMOUNT);
    put(35, 40, MARK_DCF_CONTENT_DELETE_START);
    put(75, 60, MARK_DCF_CONTENT_REG_RELEASE_START);
    // The base takes the first 35 bytes, and the two operations the 100 behind it, 40 + 60.
    ASSERT_EQ(t.Rewrite(35, 100, 2, buf.data(), false), 0u);
    uint32_t kind = 0, length = 0;
    // Index 0 is the first operation, not the base, hence 40 and not 35. With two operations,
    // index 2 is past the end.
    ASSERT_EQ(t.GetMark(0, &kind, &length), 0u);
    EXPECT_EQ(length, 40u);
    uint8_t acc = 0;
    std::vector<uint8_t> got(60);
    // The second mark starts at 35 + 40 = 75. The records differ in their trailers, so reading
    // from a wrong offset would not compare equal.
    ASSERT_EQ(t.ReadMarkData(1, 0, 60, &acc, got.data()), 0u);
    EXPECT_EQ(got, std::vector<uint8_t>(buf.begin() + 75, buf.begin() + 135));
    ASSERT_EQ(t.ReadMarkData(0, 0, 40, &acc, got.data()), 0u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 40, buf.begin() + 35));
    EXPECT_EQ(t.GetMark(2, &kind, &length), INT_ERCD_INVALID_PARAM);
}

TEST_F(Journal, TwoTransactionsOnlyTheNewerIsLoaded) {
    ASSERT_EQ(Open(0), 0u);
    FillGRec();
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    EntryId ids[2] = {{1, 2}, {3, 4}};
    // The first transaction holds several operations and is finished by the backup's end; the
    // delete start further down belongs to the newer one and stays open.
    ASSERT_EQ(m_acsr->MarkDcfContentDeleteStart(2, ids), 0u);
    ASSERT_EQ(m_acsr->MarkDcfContentRegReleaseStart(), 0u);
    ASSERT_EQ(m_acsr->MarkBackupStart(), 0u);
    ASSERT_EQ(m_acsr->MarkBackupEnd(), 0u);
    ASSERT_EQ(m_acsr->MarkAvcHdContentDeleteStart(EntryId{5, 6}), 0u);
    ASSERT_EQ(Restart(0), 0u);
    EXPECT_EQ(Salvage(), SLVG_NEED);
    EXPECT_EQ(m_acsr->CurMarkType(), MARK_AVCHD_CONTENT_DELETE_START);
    uint32_t salvage = 0, count = 0;
    MarkTypeInfo list[2];
    // The list has room for two, so a count of 1 means that just one operation was loaded, not
    // that the list was cut.
    ASSERT_EQ(m_acsr->GetSalvageInfoList(2, &salvage, &count, list), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].markType, MARK_AVCHD_CONTENT_DELETE_START);
    EXPECT_EQ(list[0].contentType, CONTENT_TYPE_HD);
    EXPECT_EQ(list[0].recProcType, kProcNone);
    // Cancelling after the restart shows that the base was loaded from flash together with the
    // open start. The stream then ends in base, delete start, base.
    EXPECT_EQ(m_acsr->MarkCancel(), 0u);
    std::vector<Record> marks = Marks();
    ASSERT_GE(marks.size(), 2u);
    EXPECT_EQ(marks.back().kind, MARK_NORMAL_IDLE);
    EXPECT_EQ(marks.back(), marks[marks.size() - 3]) << "the cancel wrote the base record again";
}

}  // namespace journal_test
