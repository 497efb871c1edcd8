// The engine on the simulated internal flash: the control area's alternating commits and
// their recovery, the file pairs' statuses and appends, write points and reads.
#include <cstring>

#include "flashbackup/engine/dfb_mcmd.h"
#include "flashbackup/engine/tests/flash_machine.h"
#include "mpr/utils/mpr_util_thread.h"

namespace fbtest {
namespace {

using Engine = FlashMachine;

// Tells erases from programs in a journal. The control area tests use it because an update needs
// an erase only when it has to clear a block that was written before.
int CountErases(const std::vector<sim::onenand::Op>& ops) {
    int n = 0;
    for (const auto& op : ops) n += op.erase ? 1 : 0;
    return n;
}

// The control area is partition blocks 0 and 1 with 252 slots each, numbered 0 to 503. On a blank
// area m_ctrlInfoIndex stands at 503, the last slot, so the next slot in turn is 0.
TEST_F(Engine, AFreshPartitionStartsBlankAndItsFirstUpdateLandsInSlotZero) {
    Int32 blocks = 0, sectors = 0, size = 0;
    ASSERT_EQ(DvdFlashBackupLib::Init(&blocks, &sectors, &size), 0);
    EXPECT_EQ(blocks, 80);
    EXPECT_EQ(sectors, 252);
    EXPECT_EQ(size, 512);
    EXPECT_EQ(DvdFlashBackupLib::Init(&blocks, &sectors, &size), 0) << "a second start does nothing";
    EXPECT_EQ(DFB::m_ctrlInfoIndex, 2 * 252 - 1);
    sim::onenand::journal_start();
    UInt8 reserve[156];
    std::memset(reserve, 0x42, sizeof reserve);
    ASSERT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0);
    auto ops = sim::onenand::journal_take();
    // Slot 0 lies in a block that is still blank, so the first update must not spend an erase on
    // it.
    EXPECT_EQ(CountErases(ops), 0);
    EXPECT_EQ(DFB::m_ctrlInfoIndex, 0);
    ASSERT_EQ(RestartEngine(), 0);
    // The slot the start loaded from. Matching it and the reserve bytes below shows that the data
    // came back from flash and not from memory left by the first run.
    EXPECT_EQ(DFB::m_firstGetCtrlInfoIndex, 0);
    UInt8 back[156] = {};
    ASSERT_EQ(DvdFlashBackupLib::GetReserveAreaData(back), 0);
    EXPECT_EQ(std::memcmp(back, reserve, sizeof back), 0);
}

TEST_F(Engine, AfterAFullCycleBlockZeroThenBlockOneAreErasedAndACutAfterTheEraseKeepsTheLastRecord) {
    ASSERT_EQ(StartEngine(), 0);
    UInt8 reserve[156] = {};
    // Fills all 504 slots, each record tagged with its number in two bytes, low byte first, since
    // one byte would repeat after 256 updates. The last, 503, is stored as 0xF7, 0x01 (247 + 256).
    for (int i = 0; i < 2 * 252; ++i) {
        reserve[0] = static_cast<UInt8>(i);
        reserve[1] = static_cast<UInt8>(i >> 8);
        ASSERT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0) << i;
    }
    ASSERT_EQ(DFB::m_ctrlInfoIndex, 2 * 252 - 1);
    // Taken while the cycle is full and before anything is erased, so that the power cut below can
    // be rebuilt from this state plus a single journalled operation.
    sim::onenand::Snapshot before = sim::onenand::snapshot();
    sim::onenand::journal_start();
    reserve[0] = 0xAA;
    ASSERT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0);
    auto first = sim::onenand::journal_take();
    EXPECT_EQ(DFB::m_ctrlInfoIndex, 0);
    ASSERT_GE(first.size(), 2u);
    // The erase of block 0 has to come before the new record. It costs nothing that is needed,
    // because the newest record is in slot 503, in block 1.
    EXPECT_TRUE(first[0].erase);
    sim::onenand::journal_start();
    ASSERT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0);
    auto second = sim::onenand::journal_take();
    EXPECT_EQ(DFB::m_ctrlInfoIndex, 1);
    // Slot 1 is in block 0, yet this update erases once: block 1 is cleared only now, when slot 0
    // already holds a good record. Until then block 1 has the only valid copy.
    EXPECT_EQ(CountErases(second), 1);

    // Power lost right after block 0 was erased: the last record of the old cycle loads.
    FlashLib::Abandon();
    klib::rmmod("corehub2_drv");
    m_loaded = false;
    // Flash returns to the full cycle and only the erase of block 0 is replayed, not the program
    // after it. Slots 0 to 251 are then blank, and the load must find slot 503 in block 1.
    sim::onenand::restore(before);
    sim::onenand::apply(first[0], false);
    Load();
    ASSERT_EQ(StartEngine(), 0);
    EXPECT_EQ(DFB::m_firstGetCtrlInfoIndex, 2 * 252 - 1);
    UInt8 back[156] = {};
    DvdFlashBackupLib::GetReserveAreaData(back);
    // The shift binds tighter than the OR, so this is 0xF7 | 0x100 = 503, the tag of the last
    // record written before the cut.
    EXPECT_EQ(back[0] | back[1] << 8, 2 * 252 - 1);
}

TEST_F(Engine, AReadBackMismatchMovesOnAndAFailureEverywhereGivesUp) {
    ASSERT_EQ(StartEngine(), 0);
    UInt8 reserve[156] = {};
    for (int i = 0; i < 5; ++i) ASSERT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0);
    ASSERT_EQ(DFB::m_ctrlInfoIndex, 4);
    // The index is 4, so the next record goes to slot 5. Its read-back fails, and the same call
    // must go on to slot 6 and still report success.
    FailSlotReads(5);
    reserve[0] = 5;
    ASSERT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0);
    EXPECT_EQ(DFB::m_ctrlInfoIndex, 6);
    sim::onenand::clear_faults();
    ASSERT_EQ(RestartEngine(), 0);
    // Slot 5 can be read again by now, so this also checks that the load prefers the later slot,
    // 6.
    EXPECT_EQ(DFB::m_firstGetCtrlInfoIndex, 6);

    // With all 504 slots failing, the update has to give up and not circle for ever. The detail
    // code 64 is FBS_FATAL_WRITE_ERROR; the caller sees 1.
    for (int slot = 0; slot < 2 * 252; ++slot) FailSlotReads(slot);
    EXPECT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 1) << "64 made public";
}

// With the index at 503, slot 0 is next and block 0 is erased for it. If slot 0 then fails its
// read-back, moving on to slot 1 would bring the erase of block 1 and destroy the last good
// record, so the update must fail instead.
TEST_F(Engine, AFailedReadBackAtSlotZeroNeverErasesTheBlockWithTheOnlyGoodRecord) {
    ASSERT_EQ(StartEngine(), 0);
    UInt8 reserve[156] = {};
    for (int i = 0; i < 2 * 252; ++i) {
        reserve[0] = static_cast<UInt8>(i);
        reserve[1] = static_cast<UInt8>(i >> 8);
        ASSERT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0);
    }
    FailSlotReads(0);
    // Block 1 in the numbering the journal uses, so that its erases can be compared with it.
    const uint32_t block1 = Physical(1);
    sim::onenand::journal_start();
    reserve[0] = 0xEE;
    EXPECT_NE(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0);
    auto ops = sim::onenand::journal_take();
    sim::onenand::clear_faults();
    EXPECT_GE(CountErases(ops), 1);
    for (const auto& op : ops) EXPECT_FALSE(op.erase && op.block == block1) << "block 1 keeps the last record that read back";
    // The index stays on the last good record, so a failed update does not shift where the next
    // one begins.
    EXPECT_EQ(DFB::m_ctrlInfoIndex, 2 * 252 - 1);
    // The next update starts the cycle again at slot 0, and a restart finds it.
    reserve[0] = 0xEF;
    ASSERT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0);
    EXPECT_EQ(DFB::m_ctrlInfoIndex, 0);
    ASSERT_EQ(RestartEngine(), 0);
    EXPECT_EQ(DFB::m_firstGetCtrlInfoIndex, 0);
    UInt8 back[156] = {};
    DvdFlashBackupLib::GetReserveAreaData(back);
    EXPECT_EQ(back[0], 0xEF);
}

TEST_F(Engine, AFailedReadBackAtTheLastSlotKeepsEveryLaterRecordFindable) {
    ASSERT_EQ(StartEngine(), 0);
    UInt8 reserve[156] = {};
    // Runs one update short of a full cycle: 503 records in slots 0 to 502, which leaves only slot
    // 503 to fail.
    for (int i = 0; i < 2 * 252 - 1; ++i) {
        reserve[0] = static_cast<UInt8>(i);
        reserve[1] = static_cast<UInt8>(i >> 8);
        ASSERT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0);
    }
    ASSERT_EQ(DFB::m_ctrlInfoIndex, 2 * 252 - 2);
    FailSlotReads(2 * 252 - 1);
    reserve[0] = 0xE0;
    EXPECT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0) << "the cycle starts again at slot 0";
    EXPECT_EQ(DFB::m_ctrlInfoIndex, 0);
    sim::onenand::clear_faults();
    // Four more records follow the one in slot 0, tagged 0xE1 to 0xE4. After the restart the last
    // tag must win over whatever the old cycle and the failed slot 503 left in block 1.
    for (int n = 1; n <= 4; ++n) {
        reserve[0] = static_cast<UInt8>(0xE0 + n);
        EXPECT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0) << n;
    }
    ASSERT_EQ(RestartEngine(), 0);
    UInt8 back[156] = {};
    DvdFlashBackupLib::GetReserveAreaData(back);
    EXPECT_EQ(back[0], 0xE4) << "the newest record loads, slot " << DFB::m_firstGetCtrlInfoIndex;
}

// A file type owns a pair of files, IDs 0 and 1, so a new copy can be built under one ID while the
// other stays committed. The test walks the pair through the states a power loss can leave behind.
TEST_F(Engine, FilePairsThroughReadyValidAndMove) {
    ASSERT_EQ(StartEngine(), 0);
    int h = 0, id = -1;
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x50, FBS_ID_NO_CHECK, kB, 7 * kB, &h, &id), 0);
    EXPECT_EQ(id, 0);
    UInt32 r = 0;
    auto a = pattern(3000, 1);
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, 3000, a.data(), &r), 0);
    ASSERT_EQ(DvdFlashBackupLib::ChangeSectorToValid(h), 0);
    int other = 0;
    EXPECT_EQ(DvdFlashBackupLib::CreateSector(0x50, FBS_ID_NO_CHECK, kB, 7 * kB, &other, &id), 4) << "a committed file exists";
    ASSERT_EQ(DvdFlashBackupLib::CloseSector(h), 0);
    // A READY copy beside the VALID one, as a power loss leaves it.
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x50, FBS_ID_CHECK, kB, 7 * kB, &h, &id), 0);
    // FBS_ID_CHECK lets the second file of the pair be made beside the committed one, where
    // FBS_ID_NO_CHECK was refused with 4 above.
    EXPECT_EQ(id, 1);
    ASSERT_EQ(RestartEngine(), 0);
    ASSERT_EQ(DvdFlashBackupLib::OpenSector(0x50, 0, FBS_ID_NO_CHECK, &h), 0);
    // 0x50 is the first type of a blank partition and sits in entry 0, so its ID 1 is file info 0
    // * 2 + 1 = 1. A top block of 0xFF means that the file has no chain.
    EXPECT_EQ(DFCM(DFB::m_ctrlInfo).GetTopBlock(1), 0xFF) << "the READY copy is discarded";
    EXPECT_EQ(DvdFlashBackupLib::DeleteSector(0, 0, FBS_ID_NO_CHECK), 4) << "a handle is open";
    // Relocation cut before its end: the MOVE copy opens, read only.
    ASSERT_EQ(DvdFlashBackupLib::ChangeSectorRelocateReady(h), 0);
    ASSERT_EQ(RestartEngine(), 0);
    ASSERT_EQ(DvdFlashBackupLib::OpenSector(0x50, 0, FBS_ID_NO_CHECK, &h), 0);
    int status = 0;
    ASSERT_EQ(DvdFlashBackupLib::GetStatus(h, &status), 0);
    EXPECT_EQ(status, FBS_MOVE);
    // The append padded 3000 bytes to whole sectors, 6 * 512 = 3072, and that padded end is the
    // write point to give back after a restart.
    ASSERT_EQ(DvdFlashBackupLib::SetWritePoint(h, 3072), 0);
    auto back = ReadAll(h, 3000);
    EXPECT_EQ(back, a);
    EXPECT_EQ(DvdFlashBackupLib::AddSectorData(h, 512, a.data(), &r), 8) << "MOVE is read only";
    EXPECT_EQ(DvdFlashBackupLib::OpenSector(0x77, 0, FBS_ID_NO_CHECK, &other), 16);
    // Valid handles are 1 to 48. One above the range and a negative one must both be refused with
    // 9 before they are used as an index.
    EXPECT_EQ(DvdFlashBackupLib::CloseSector(49), 9);
    EXPECT_EQ(DvdFlashBackupLib::CloseSector(-3), 9);
}

TEST_F(Engine, TheFortyNinthOpenFindsNoHandle) {
    ASSERT_EQ(StartEngine(), 0);
    int h = 0, id = 0;
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x50, FBS_ID_NO_CHECK, kB, kB, &h, &id), 0);
    ASSERT_EQ(DvdFlashBackupLib::ChangeSectorToValid(h), 0);
    ASSERT_EQ(DvdFlashBackupLib::CloseSector(h), 0);
    // Fills the handle table directly, as opening 48 files would need far more set-up. Info entry
    // 31 is not the file opened next, so none of these handles belongs to it.
    for (int i = 1; i < kFbsHandleNum; ++i) DFB::m_handleMgr[i].fileInfoIndex = 31;  // 48 handles on another file
    EXPECT_EQ(DvdFlashBackupLib::OpenSector(0x50, 0, FBS_ID_CHECK, &h), 6);
    // -1 marks a handle as free. Putting it back keeps the made-up handles from looking like open
    // files when the engine is stopped.
    for (int i = 1; i < kFbsHandleNum; ++i) DFB::m_handleMgr[i].fileInfoIndex = -1;
}

TEST_F(Engine, AppendsPadTheLastSectorStopAtTheMaximumAndNeedAWritePointAfterARestart) {
    ASSERT_EQ(StartEngine(), 0);
    int h = 0, id = 0;
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x50, FBS_ID_NO_CHECK, kB, kB, &h, &id), 0);
    auto a = pattern(kB + 1000, 2);
    UInt32 r = 0;
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, 700, a.data(), &r), 0);
    // The result length counts the padding: 700 bytes take two sectors, so 1024 is reported and
    // the next append starts there.
    EXPECT_EQ(r, 1024u);
    Int32 length = 0;
    ASSERT_EQ(DvdFlashBackupLib::GetSectorLength(h, &length), 0);
    EXPECT_EQ(length, 1024);
    auto back = ReadAll(h, 1024);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 700, back.begin()));
    // Byte 700 is the first one after the caller's data, and the padding is 0xFF.
    EXPECT_EQ(back[700], 0xFF);
    // One block at most: what fits is written, then 6, then every append is refused.
    EXPECT_EQ(DvdFlashBackupLib::AddSectorData(h, kB, a.data() + 700, &r), 6);
    // A block holds 252 * 512 = 129024 bytes and 1024 are in use, so 128000 of the bytes asked for
    // are written even though the call returns 6. A caller has to look at the result length as
    // well as the code.
    EXPECT_EQ(r, kB - 1024);
    EXPECT_EQ(DvdFlashBackupLib::AddSectorData(h, 512, a.data(), &r), 6);
    ASSERT_EQ(DvdFlashBackupLib::GetSectorLength(h, &length), 0);
    EXPECT_EQ(length, static_cast<Int32>(kB));
    ASSERT_EQ(DvdFlashBackupLib::ChangeSectorToValid(h), 0);
    EXPECT_EQ(DvdFlashBackupLib::ChangeSectorToValid(h), 7) << "valid already";
    DfbSectorInfo info{};
    ASSERT_EQ(DvdFlashBackupLib::GetSectorInfo(h, &info), 0);
    // The refused append stays recorded with the file: the flag holds its code, 6, even after the
    // change to valid.
    EXPECT_EQ(info.writeErrorFlag, 6);
    EXPECT_EQ(info.freeDataSize, 0);
}

TEST_F(Engine, WritePointsAfterARestart) {
    ASSERT_EQ(StartEngine(), 0);
    int h = 0, id = 0;
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x70, FBS_ID_NO_CHECK, kB, 7 * kB, &h, &id), 0);
    auto a = pattern(2 * kB, 3);
    UInt32 r = 0;
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, 2 * kB, a.data(), &r), 0);
    ASSERT_EQ(DvdFlashBackupLib::ChangeSectorToValid(h), 0);
    ASSERT_EQ(RestartEngine(), 0);
    ASSERT_EQ(DvdFlashBackupLib::OpenSector(0x70, 0, FBS_ID_NO_CHECK, &h), 0);
    Int32 length = 0;
    // The control record keeps a file's block chain but no byte length, so after a restart the
    // engine cannot tell where the data ends. It answers 17, FBS_UNCERTAIN_WRITE_POINT, until
    // SetWritePoint supplies the end.
    EXPECT_EQ(DvdFlashBackupLib::GetSectorLength(h, &length), 17);
    EXPECT_EQ(DvdFlashBackupLib::AddSectorData(h, 512, a.data(), &r), 17);
    EXPECT_EQ(DvdFlashBackupLib::SetWritePoint(h, 3 * kB), 17) << "past the chain";
    // The file fills two blocks, so a write point at one block would send the next append onto
    // sectors that are already programmed.
    EXPECT_EQ(DvdFlashBackupLib::SetWritePoint(h, kB), 17) << "onto written sectors";
    ASSERT_EQ(DvdFlashBackupLib::SetWritePoint(h, 2 * kB), 0);
    DfbSectorInfo info{};
    ASSERT_EQ(DvdFlashBackupLib::GetSectorInfo(h, &info), 0);
    EXPECT_EQ(info.validDataSize, static_cast<Int32>(2 * kB));
    EXPECT_EQ(info.writeErrorFlag, 0) << "an unknown write point is not held against the file";
    auto more = pattern(600, 4);
    // Both blocks are full, so this append has to add a third block to the chain. Its 600 bytes
    // take two sectors, which gives the 2 * kB + 1024 below.
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, 600, more.data(), &r), 0);
    ASSERT_EQ(DvdFlashBackupLib::GetSectorLength(h, &length), 0);
    EXPECT_EQ(length, static_cast<Int32>(2 * kB + 1024));
    std::vector<uint8_t> tail(600);
    ASSERT_EQ(DvdFlashBackupLib::ChangeSeekPoint(h, 0, static_cast<Int32>(2 * kB)), 0);
    ASSERT_EQ(DvdFlashBackupLib::ReadSector(h, 600, tail.data(), &r), 0);
    EXPECT_EQ(tail, more);
    // Past the chain the reader gets 0xFF; a seek before the start is refused.
    ASSERT_EQ(DvdFlashBackupLib::ChangeSeekPoint(h, 0, static_cast<Int32>(5 * kB)), 0);
    std::vector<uint8_t> far(100, 0);
    ASSERT_EQ(DvdFlashBackupLib::ReadSector(h, 100, far.data(), &r), 0);
    EXPECT_EQ(r, 100u);
    EXPECT_EQ(far, std::vector<uint8_t>(100, 0xFF));
    // Origin 0 counts from the start, so -1 lies before the file and gives 11. Origin 3 is not an
    // origin and gives 9, while origin 2 accepts a negative offset.
    EXPECT_EQ(DvdFlashBackupLib::ChangeSeekPoint(h, 0, -1), 11);
    EXPECT_EQ(DvdFlashBackupLib::ChangeSeekPoint(h, 3, 0), 9);
    EXPECT_EQ(DvdFlashBackupLib::ChangeSeekPoint(h, 2, -10), 0);
}

// A handle carries the end of the file it serves. When it is closed and used for another file,
// that end must not pass to the next one.
TEST_F(Engine, AReopenedFileHasItsOwnEndNotThatOfTheHandlesLastFile) {
    ASSERT_EQ(StartEngine(), 0);
    int h = 0, id = 0;
    UInt32 r = 0;
    auto a = pattern(2 * kB, 9);
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x51, FBS_ID_NO_CHECK, kB, kB, &h, &id), 0);
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, 1536, a.data(), &r), 0);
    ASSERT_EQ(DvdFlashBackupLib::ChangeSectorToValid(h), 0);
    ASSERT_EQ(DvdFlashBackupLib::CloseSector(h), 0);
    // The same handle then serves a longer file.
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x52, FBS_ID_NO_CHECK, kB, 7 * kB, &h, &id), 0);
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, kB + 512, a.data(), &r), 0);
    ASSERT_EQ(DvdFlashBackupLib::CloseSector(h), 0);
    int again = 0;
    ASSERT_EQ(DvdFlashBackupLib::OpenSector(0x51, 0, FBS_ID_NO_CHECK, &again), 0);
    // The case only arises if the same handle number comes back, so the test stops here if another
    // one is given out.
    ASSERT_EQ(again, h);
    DfbSectorInfo info{};
    ASSERT_EQ(DvdFlashBackupLib::GetSectorInfo(again, &info), 0);
    EXPECT_EQ(info.validDataSize, 1536);
    EXPECT_EQ(info.freeDataSize, static_cast<Int32>(kB - 1536));
    // The handle last served a file of kB + 512 bytes. With that end left over, this one-block
    // file would look full and the append would be refused with 6.
    EXPECT_EQ(DvdFlashBackupLib::AddSectorData(again, 512, a.data() + 1536, &r), 0) << "the file has room";
    ASSERT_EQ(DvdFlashBackupLib::GetSectorInfo(again, &info), 0);
    EXPECT_EQ(info.writeErrorFlag, 0);
    EXPECT_EQ(info.validDataSize, 2048);
    auto back = ReadAll(again, 2048);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), a.begin()));
}

TEST_F(Engine, ReadsNeverShowWhatABlockHeldBeforeItWasReused) {
    ASSERT_EQ(StartEngine(), 0);
    int h = 0, id = 0;
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x50, FBS_ID_NO_CHECK, kB, kB, &h, &id), 0);
    auto a = pattern(2048, 5);
    UInt32 r = 0;
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, 1024, a.data(), &r), 0);
    std::vector<uint8_t> back(2048);
    ASSERT_EQ(DvdFlashBackupLib::ChangeSeekPoint(h, 0, 0), 0);
    // Reads 1024 bytes past the written data on purpose, so that blank sectors may enter the read
    // buffer before the next append fills them on flash.
    ASSERT_EQ(DvdFlashBackupLib::ReadSector(h, 2048, back.data(), &r), 0);
    EXPECT_EQ(back[1500], 0xFF);
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, 1024, a.data() + 1024, &r), 0);
    ASSERT_EQ(DvdFlashBackupLib::ChangeSeekPoint(h, 0, 0), 0);
    ASSERT_EQ(DvdFlashBackupLib::ReadSector(h, 2048, back.data(), &r), 0);
    EXPECT_EQ(back, a) << "the appended sectors read, not the cached blank";
    ASSERT_EQ(DvdFlashBackupLib::CloseSector(h), 0);
    ASSERT_EQ(DvdFlashBackupLib::DeleteSector(0x50, 0, FBS_ID_NO_CHECK), 0);
    // Deletion only marks the blocks for erasing; this waits until they are erased, so that the
    // states checked below are final.
    ASSERT_EQ(DvdFlashBackupLib::WaitDeleteSector(), 0);
    // Every block is free again; the next file may get the same block.
    DFCM cm(DFB::m_ctrlInfo);
    for (int d = 0; d < 78; ++d) EXPECT_EQ(cm.GetBlockStatus(d), kBlockFree) << d;
    // The new file has another type and another pattern. Stale buffer contents or leftovers in a
    // reused block would show as the first file's bytes.
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x60, FBS_ID_NO_CHECK, kB, kB, &h, &id), 0);
    auto b = pattern(2048, 6);
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, 2048, b.data(), &r), 0);
    ASSERT_EQ(DvdFlashBackupLib::ChangeSeekPoint(h, 0, 0), 0);
    ASSERT_EQ(DvdFlashBackupLib::ReadSector(h, 2048, back.data(), &r), 0);
    EXPECT_EQ(back, b);
}

TEST_F(Engine, ALineCacheThatDoesNotDivideTheBlockReadsEveryBlockRight) {
    ASSERT_EQ(StartEngine(), 0);
    int h = 0, id = 0;
    UInt32 r = 0;
    auto a = pattern(3 * kB, 12);
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x53, FBS_ID_NO_CHECK, kB, 7 * kB, &h, &id), 0);
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, 3 * kB, a.data(), &r), 0);
    std::vector<UInt8> line(65536);
    UInt32 size = 0;
    ASSERT_EQ(DFB::SetReadBuffer(line.data(), 65536, 65536, &size), 0);
    ASSERT_EQ(size, 65536u);
    // A block is 129024 = 65536 + 63488 bytes, so its second line is short. kB - 10 takes 10 bytes
    // from one block and 290 from the next; kB + 65536 - 5 crosses from one line to the other
    // inside the second block.
    for (UInt32 at : {0u, 100u, kB - 10, kB, kB + 65536 - 5, 2 * kB + 3}) {
        std::vector<uint8_t> back(300);
        ASSERT_EQ(DvdFlashBackupLib::ChangeSeekPoint(h, 0, static_cast<Int32>(at)), 0);
        ASSERT_EQ(DvdFlashBackupLib::ReadSector(h, 300, back.data(), &r), 0);
        EXPECT_TRUE(std::equal(back.begin(), back.end(), a.begin() + at)) << at;
    }
    // The line buffer is a local vector, so it has to be taken from the engine before the vector
    // goes out of scope.
    DFB::SetReadBuffer(nullptr, 0, 0, nullptr);
}

TEST_F(Engine, AFormatLeavesNoFileAndEveryBlockFree) {
    ASSERT_EQ(StartEngine(), 0);
    int h = 0, id = 0;
    UInt32 r = 0;
    auto a = pattern(kB + 512, 7);
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x50, FBS_ID_NO_CHECK, kB, 7 * kB, &h, &id), 0);
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, kB + 512, a.data(), &r), 0);
    // The handle is still open here. A single delete is refused in that case, but the format goes
    // through.
    ASSERT_EQ(DvdFlashBackupLib::AllDeleteFileType(), 0);
    DFCM cm(DFB::m_ctrlInfo);
    // A type entry without a file reads as all ones, so a type of 0xFFFFFFFF stands for a free
    // entry.
    for (int e = 0; e < 16; ++e) EXPECT_EQ(cm.GetFileType(e), 0xFFFFFFFFu);
    for (int d = 0; d < 78; ++d) EXPECT_EQ(cm.GetBlockStatus(d), kBlockFree) << d;
    EXPECT_TRUE(DvdFlashBackupLib::IsValidCtrlInfoFormation());
    EXPECT_EQ(DvdFlashBackupLib::Quit(), 0);
    EXPECT_EQ(DvdFlashBackupLib::CreateSector(0x50, FBS_ID_NO_CHECK, kB, kB, &h, &id), 7);
}

// Two of the 6 blocks hold the control area, which leaves 4 for data. The file may grow to 7
// blocks, so it is the lack of free blocks that ends the append after 4 * kB.
TEST_F(Engine, APartitionOfFewBlocksIsUsedAsItIs) {
    Start(6);
    Int32 blocks = 0, sectors = 0, size = 0;
    ASSERT_EQ(DvdFlashBackupLib::Init(&blocks, &sectors, &size), 0);
    EXPECT_EQ(blocks, 6);
    int h = 0, id = 0;
    UInt32 r = 0;
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x50, FBS_ID_NO_CHECK, kB, 7 * kB, &h, &id), 0);
    auto a = pattern(5 * kB, 8);
    EXPECT_EQ(DvdFlashBackupLib::AddSectorData(h, 5 * kB, a.data(), &r), 6) << "4 data blocks";
    EXPECT_EQ(r, 4 * kB);
}

}  // namespace
}  // namespace fbtest

namespace fbtest {
namespace {

TEST_F(Engine, InjectedWriteCrashesFailTheAppendOrTheCommitAndTheFileKeepsItsError) {
    ASSERT_EQ(StartEngine(), 0);
    int h = 0, id = 0;
    UInt32 r = 0;
    auto a = pattern(4096, 9);
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x50, FBS_ID_NO_CHECK, kB, 7 * kB, &h, &id), 0);
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, 1024, a.data(), &r), 0);
    ASSERT_EQ(DvdFlashBackupLib::ChangeSectorToValid(h), 0);
    // The next append to this type crashes its write: public 1, the file refuses from then on.
    DVDFlashBackup_Mcmd::m_fileTypeOfNextWriteCrash = 0x50;
    EXPECT_EQ(DvdFlashBackupLib::AddSectorData(h, 1024, a.data() + 1024, &r), 1);
    // Nothing is injected for this append: the 8 comes from the error that the crashed write left
    // on the file.
    EXPECT_EQ(DvdFlashBackupLib::AddSectorData(h, 512, a.data(), &r), 8);
    ASSERT_EQ(DvdFlashBackupLib::CloseSector(h), 0);
    // A control write that crashes leaves the record on flash as it was.
    DVDFlashBackup_Mcmd::m_ctrlInfoNextWriteCrashFlag = true;
    EXPECT_NE(DvdFlashBackupLib::CreateSector(0x70, FBS_ID_NO_CHECK, kB, kB, &h, &id), 0);
    // The flag works once. The engine clears it when it fires, so the restart below is not hit by
    // the same crash.
    EXPECT_FALSE(DVDFlashBackup_Mcmd::m_ctrlInfoNextWriteCrashFlag);
    ASSERT_EQ(RestartEngine(), 0);
    ASSERT_EQ(DvdFlashBackupLib::OpenSector(0x50, 0, FBS_ID_NO_CHECK, &h), 0) << "the committed file is still there";
    DfbSectorInfo info{};
    info.validDataSize = -1;
    ASSERT_EQ(DvdFlashBackupLib::GetSectorInfo(h, &info), 0);
    // The error code shares the status byte of the file-info entry, in bits 3 to 7, so it is
    // stored with the control record and is still there after the restart.
    EXPECT_EQ(info.writeErrorFlag, 1) << "with the error that stopped it";
    // Type 0x70 existed only in the commit that crashed, so the loaded record does not know it.
    // The id variable is just a place for the unused handle.
    EXPECT_EQ(DvdFlashBackupLib::OpenSector(0x70, 0, FBS_ID_NO_CHECK, &id), 16);
}

TEST_F(Engine, ProgramAndEraseFailuresTheDriverAbsorbsLeaveTheDataIntact) {
    ASSERT_EQ(StartEngine(), 0);
    int h = 0, id = 0;
    UInt32 r = 0;
    auto a = pattern(4096, 10);
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x50, FBS_ID_NO_CHECK, kB, 7 * kB, &h, &id), 0);
    UInt8 first = DFCM(DFB::m_ctrlInfo).GetTopBlock(DFB::m_handleMgr[h].fileInfoIndex);
    // The record counts data blocks from 0, but partition blocks 0 and 1 hold the control area, so
    // data block d is partition block d + 2.
    sim::onenand::fail_program(Physical(first + 2u), 1);
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, 4096, a.data(), &r), 0);
    sim::onenand::clear_faults();
    ASSERT_EQ(DvdFlashBackupLib::ChangeSectorToValid(h), 0);
    EXPECT_EQ(ReadAll(h, 4096), a);
    ASSERT_EQ(DvdFlashBackupLib::CloseSector(h), 0);
    sim::onenand::fail_erase(Physical(first + 2u), 1);
    ASSERT_EQ(DvdFlashBackupLib::DeleteSector(0x50, 0, FBS_ID_NO_CHECK), 0);
    EXPECT_EQ(DvdFlashBackupLib::WaitDeleteSector(), 0);
    sim::onenand::clear_faults();
    // The block must end up free and not kBlockBad: the driver dealt with the failed erase, and
    // the engine does not lose a block over it.
    EXPECT_EQ(DFCM(DFB::m_ctrlInfo).GetBlockStatus(first), kBlockFree);
    ASSERT_EQ(RestartEngine(), 0);
    EXPECT_EQ(DvdFlashBackupLib::OpenSector(0x50, 0, FBS_ID_NO_CHECK, &h), 16);
}

}  // namespace
}  // namespace fbtest

namespace fbtest {
namespace {

// Thread body for the two-writer test. It uses no test assertions and returns the number of the
// step that failed, or the result of the close. The argument must stay alive until the thread has
// been joined.
int create_and_fill(void* argument) {
    UInt32 type = *static_cast<UInt32*>(argument);
    int h = 0, id = 0;
    if (DvdFlashBackupLib::CreateSector(type, FBS_ID_NO_CHECK, kB, 7 * kB, &h, &id) != 0) return 1;
    // The type is also the seed of the pattern, so blocks mixed up between the two files would
    // show when they are compared.
    auto data = pattern(3 * kB, type);
    UInt32 r = 0;
    if (DvdFlashBackupLib::AddSectorData(h, static_cast<UInt32>(data.size()), data.data(), &r) != 0) return 2;
    if (DvdFlashBackupLib::ChangeSectorToValid(h) != 0) return 3;
    return DvdFlashBackupLib::CloseSector(h);
}

TEST_F(Engine, TwoWritersAtOnceAreSerialisedAndTheEraseThreadFreesWhatADeletionLeft) {
    ASSERT_EQ(StartEngine(), 0);
    UInt32 types[2] = {0x50, 0x70};
    // Both threads take blocks from the same free pool and commit to the same control record,
    // which is where unserialised calls would give one block to two files or lose a commit.
    MprUtil_Thread a(create_and_fill, &types[0]);
    MprUtil_Thread b(create_and_fill, &types[1]);
    ASSERT_EQ(a.Start(), 0);
    ASSERT_EQ(b.Start(), 0);
    // Both writers must have ended before the engine is restarted under them.
    a.Join();
    b.Join();
    ASSERT_EQ(RestartEngine(), 0);
    for (UInt32 type : types) {
        int h = 0;
        ASSERT_EQ(DvdFlashBackupLib::OpenSector(type, 0, FBS_ID_NO_CHECK, &h), 0) << std::hex << type;
        ASSERT_EQ(DvdFlashBackupLib::SetWritePoint(h, 3 * kB), 0);
        EXPECT_EQ(ReadAll(h, 3 * kB), pattern(3 * kB, type)) << std::hex << type;
        ASSERT_EQ(DvdFlashBackupLib::CloseSector(h), 0);
    }
    // A deletion leaves its blocks to the erase thread, which frees them on its own.
    ASSERT_EQ(DvdFlashBackupLib::DeleteSector(0x50, 0, FBS_ID_NO_CHECK), 0);
    // Polls for up to 100 * 10 ms, about a second, and does not call WaitDeleteSector, since the
    // blocks have to be freed without any caller asking for it.
    for (int i = 0; i < 100 && DFB::GetEraseBlockCount() > 0; ++i) sys::sleep_ns(10 * 1000 * 1000);
    EXPECT_EQ(DFB::GetEraseBlockCount(), 0);
    // DFCM reads the live record and not a copy, so the lock is held until the last block state
    // has been counted; the erase thread changes those states.
    DFB::Lock();
    DFCM cm(DFB::m_ctrlInfo);
    int erasing = 0;
    for (int d = 0; d < 78; ++d) erasing += cm.GetBlockStatus(d) == kBlockEraseWait ? 1 : 0;
    DFB::Unlock();
    EXPECT_EQ(erasing, 0);
}

}  // namespace
}  // namespace fbtest
