// The sector store over the engine on the simulated flash: its switch, its failure
// records, write packs and aligned writes with their padding, merged reads, custom data.
#include <cstring>

#include "flashbackup/engine/tests/flash_machine.h"
#include "mpr/core/feature/hms_mgr.h"
#include "platform/bkup/bkup.h"

namespace fbtest {
namespace {

using Bytes = std::vector<uint8_t>;

// Each test starts on a fresh machine with the EEPROM side running but the store not yet started.
// The tests call FlashLib::Init themselves, so one of them can change the EEPROM before it.
class Store : public FlashMachine {
protected:
    void SetUp() override {
        FlashMachine::SetUp();
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
    }
    UInt32 m_h = 0;

    // Leaves the file not yet valid, with its handle in m_h. A failed ASSERT ends this helper
    // only, not the test that called it.
    void Create(UInt32 type = 0x50) { ASSERT_EQ(FlashLib::CreateSector(type, FBS_REMOVAL, &m_h), 0u); }
    // The engine's view of the file, written sectors only.
    Bytes Raw(UInt32 length) {
        // Filled with zeros and returned whole: the count in got is dropped, so bytes the engine
        // does not deliver show as 0.
        Bytes out(length);
        DvdFlashBackupLib::ChangeSeekPoint(static_cast<int>(m_h), 0, 0);
        UInt32 got = 0;
        DvdFlashBackupLib::ReadSector(static_cast<int>(m_h), length, out.data(), &got);
        return out;
    }
    Int32 EngineLength() {
        // Starts at -1 so that a call that sets nothing cannot pass for an empty file of length 0.
        Int32 n = -1;
        DvdFlashBackupLib::GetSectorLength(static_cast<int>(m_h), &n);
        return n;
    }
};

TEST_F(Store, SwitchedOffByItsEepromBitEveryOperationAnswersMinusOne) {
    UInt8 off = 1;
    // Has to come before Init, as the store is expected to be off from that call on.
    ASSERT_GE(Bkup_pwrite(0x01017200, &off, 1), 0);
    FlashLib::Init();
    UInt32 h = 0;
    EXPECT_EQ(FlashLib::CreateSector(0x50, FBS_REMOVAL, &h), FlashLib::kDisabled);
    EXPECT_EQ(FlashLib::OpenSector(0x50, FBS_FIX, &h), FlashLib::kDisabled);
    EXPECT_EQ(FlashLib::DeleteSector(0x50), FlashLib::kDisabled);
    UInt32 n = 0;
    // No file is open and handle 1 is made up: the switch has to answer before the handle matters.
    EXPECT_EQ(FlashLib::AddSectorData(1, 4, "abcd", &n), FlashLib::kDisabled);
    EXPECT_EQ(FlashLib::GetCustomData(4, &n), FlashLib::kDisabled);
    EXPECT_EQ(FlashLib::IsNeedRepairFlashBackup(), 1u);
    UInt32 aligned = 0;
    // Rounding needs no flash and still works when the store is off: 513 bytes take two sectors of
    // 512.
    EXPECT_EQ(FlashLib::GetAlignSize(513, &aligned), 0u);
    EXPECT_EQ(aligned, 1024u);
    EXPECT_EQ(FlashLib::ForceDeleteSector(), 0u) << "only a disabled store wipes";
}

TEST_F(Store, FailuresAreRecordedThirtyTwoTimesAndWipingNeedsADisabledStore) {
    ASSERT_EQ(FlashLib::Init(), 0u);
    EXPECT_EQ(FlashLib::ForceDeleteSector(), FlashLib::kDisabled);
    // Cleared here so that the zero count checked below speaks for the failures of this test
    // alone.
    HmsMgr::State() = {};
    // Runs right up to the limit: the counter reads 33 afterwards, and one more failure must not
    // move it.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(FlashLib::DeleteSector(0x33), 16u);
    EXPECT_EQ(FlashLib::m_errCount, 33);
    EXPECT_EQ(FlashLib::DeleteSector(0x33), 16u);
    EXPECT_EQ(FlashLib::m_errCount, 33) << "the 33rd failure writes no record";
    EXPECT_EQ(HmsMgr::State().count, 0u) << "the dead message waits for its EEPROM bit";
    UInt32 h = 0;
    EXPECT_EQ(FlashLib::OpenSector(0x51, FBS_FIX, &h), 16u);
    UInt32 id = 0;
    EXPECT_NE(FlashLib::CreateSector(0, FBS_REMOVAL, &h, &id), 0u);
    EXPECT_EQ(id, 255u);
    // 0x104 does not fit in a byte; an id cut to 8 bits would come back as 4.
    ASSERT_EQ(FlashLib::CreateSector(0x104, FBS_REMOVAL, &h, &id), 0u);
    EXPECT_EQ(id, 0x104u);
    // The same wipe was refused at the top of the test; Disable is what lets it through now.
    EXPECT_EQ(FlashLib::Disable(), 0u);
    EXPECT_EQ(FlashLib::ForceDeleteSector(), 0u);
}

TEST_F(Store, PackedWritesWaitForAFullSectorAndShowInLengthsAndReads) {
    ASSERT_EQ(FlashLib::Init(), 0u);
    Create();
    Bytes d = pattern(2000, 31);
    UInt32 done = 0, start = 0;
    // The file is not valid yet, so small writes gather in the pack. Tests that call
    // ChangeSectorToValid first see their 1000 bytes reach the engine at once.
    ASSERT_EQ(FlashLib::AddSectorData(m_h, 100, d.data(), &done, &start), 0u);
    EXPECT_EQ(start, 0u);
    ASSERT_EQ(FlashLib::AddSectorData(m_h, 120, d.data() + 100, &done, &start), 0u);
    EXPECT_EQ(start, 100u);
    EXPECT_EQ(EngineLength(), 0) << "nothing written yet";
    UInt32 length = 0;
    ASSERT_EQ(FlashLib::GetSectorLength(m_h, &length), 0u);
    // The 220 waiting bytes already count as one whole sector, here and in the free space below,
    // though the engine still reports 0.
    EXPECT_EQ(length, 512u);
    FlashSectorInfo info{};
    ASSERT_EQ(FlashLib::GetSectorInfo(m_h, &info), 0u);
    EXPECT_EQ(info.validDataSize, 512u);
    EXPECT_EQ(info.freeDataSize, 7 * kB - 512);
    // 220 + 600 = 820 bytes: 292 of the new ones complete the first sector and 308 stay in the
    // pack.
    ASSERT_EQ(FlashLib::AddSectorData(m_h, 600, d.data() + 220, &done, &start), 0u);
    EXPECT_EQ(start, 220u);
    EXPECT_EQ(done, 600u);
    EXPECT_EQ(EngineLength(), 512) << "220 + 292 went out as one sector";
    // The length is kept low byte first: 308 is 0x0134, stored as 0x34, 0x01.
    EXPECT_EQ(FlashLib::m_packWriteInfo[m_h].pendingLength[0] | FlashLib::m_packWriteInfo[m_h].pendingLength[1] << 8, 308);
    // A read across the flash data and the pack: flash bytes, pack bytes, then 0xFF.
    ASSERT_EQ(FlashLib::ChangeSeekPoint(m_h, 0, 400), 0u);
    // Zeroed, so the 0xFF found at index 420 must have been put there by the read.
    Bytes back(600, 0);
    UInt32 count = 0;
    // From offset 400 the flash holds 512 - 400 = 112 bytes and the pack 308 more, so 420 bytes
    // are data. The count covers just the first part.
    ASSERT_EQ(FlashLib::ReadSector(m_h, 600, back.data(), &count), 0u);
    EXPECT_EQ(count, 112u) << "only the flash bytes count";
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 420, d.begin() + 400));
    EXPECT_EQ(back[420], 0xFF);
    // The pack goes out padded when the file becomes valid.
    ASSERT_EQ(FlashLib::ChangeSectorToValid(m_h), 0u);
    EXPECT_EQ(EngineLength(), 1024);
    Bytes raw = Raw(1024);
    EXPECT_TRUE(std::equal(raw.begin(), raw.begin() + 820, d.begin()));
    // Padding fills the 1024 - 820 = 204 bytes left: the mark 0xF0, then the rest after these two
    // bytes counted in pairs, (204 - 2) / 2 = 101, then zeros.
    EXPECT_EQ(raw[820], 0xF0);
    EXPECT_EQ(raw[821], (204 - 2) / 2);
    EXPECT_EQ(raw[822], 0);
}

TEST_F(Store, ASecondStartKeepsTheGeometryOfTheRunningEngine) {
    ASSERT_EQ(FlashLib::Init(), 0u);
    // Init must answer 0 again with the geometry still in place; the rounding and the padded write
    // below check that it is usable, not just present.
    ASSERT_EQ(FlashLib::Init(), 0u) << "the engine runs already";
    EXPECT_EQ(FlashLib::m_sectorSize, 512u);
    EXPECT_EQ(FlashLib::m_sectorNum, 252u);
    EXPECT_EQ(FlashLib::m_blockNum, 80u);
    UInt32 aligned = 0;
    FlashLib::GetAlignSize(513, &aligned);
    EXPECT_EQ(aligned, 1024u);
    Create();
    ASSERT_EQ(FlashLib::ChangeSectorToValid(m_h), 0u);
    Bytes d = pattern(1000, 33);
    UInt32 done = 0;
    ASSERT_EQ(FlashLib::AddSectorData(m_h, 1000, d.data(), &done), 0u);
    EXPECT_EQ(done, 1000u);
    EXPECT_EQ(EngineLength(), 1024);
}

TEST_F(Store, AlignedWritesEndInAPaddingRecord) {
    ASSERT_EQ(FlashLib::Init(), 0u);
    Create();
    ASSERT_EQ(FlashLib::ChangeSectorToValid(m_h), 0u);
    Bytes d = pattern(1000, 32);
    UInt32 done = 0;
    ASSERT_EQ(FlashLib::AddSectorData(m_h, 1000, d.data(), &done), 0u);
    // Counts the caller's bytes; the 24 bytes of padding show in the engine's length alone.
    EXPECT_EQ(done, 1000u);
    EXPECT_EQ(EngineLength(), 1024);
    Bytes raw = Raw(1024);
    EXPECT_TRUE(std::equal(raw.begin(), raw.begin() + 1000, d.begin()));
    Bytes padding(24, 0);
    padding[0] = 0xF0;
    // 1024 - 1000 leaves 24 bytes: two for the head and 22 zeros, which are 11 pairs.
    padding[1] = 11;
    EXPECT_EQ(Bytes(raw.begin() + 1000, raw.end()), padding);
    // 220 pending bytes go out with a 292-byte padding record when the file closes.
    UInt32 h2 = 0;
    ASSERT_EQ(FlashLib::CreateSector(0x70, FBS_REMOVAL, &h2), 0u);
    ASSERT_EQ(FlashLib::AddSectorData(h2, 220, d.data(), &done), 0u);
    ASSERT_EQ(FlashLib::CloseSector(h2), 0u);
    ASSERT_EQ(FlashLib::CloseSector(m_h), 0u);
    ASSERT_EQ(RestartEngine(), 0);
    int h = 0;
    // Closing wrote the data but did not make the file valid, so after the restart the engine
    // answers 16, as the store does for a type never created.
    ASSERT_EQ(DvdFlashBackupLib::OpenSector(0x70, 0, FBS_ID_NO_CHECK, &h), 16) << "never made valid";
}

TEST_F(Store, CustomDataSurvivesARestartOnceFlushed) {
    ASSERT_EQ(FlashLib::Init(), 0u);
    UInt8 card[16];
    for (int i = 0; i < 16; ++i) card[i] = static_cast<UInt8>(0xC0 + i);
    // Entries are 16 bytes apart: index 4 lands at 4 * 16 = 64, while index 5 is refused with 73.
    EXPECT_EQ(FlashLib::SetCustomData(5, card), 73u);
    ASSERT_EQ(FlashLib::SetCustomData(4, card), 0u);
    EXPECT_EQ(std::memcmp(FlashLib::m_customDataBuf + 64, card, 16), 0);
    ASSERT_EQ(FlashLib::CustomDataFlush(), 0u);
    FlashLib::Abandon();
    Reload();
    ASSERT_EQ(FlashLib::Init(), 0u);
    UInt8 back[16] = {};
    ASSERT_EQ(FlashLib::GetCustomData(4, back), 0u);
    EXPECT_EQ(std::memcmp(back, card, 16), 0);
    // Starts at 9 so that the first row proves a size of 0 really writes 0.
    UInt32 aligned = 9;
    const UInt32 sizes[][2] = {{0, 0}, {1, 512}, {512, 512}, {513, 1024}};
    for (const auto& s : sizes) {
        FlashLib::GetAlignSize(s[0], &aligned);
        EXPECT_EQ(aligned, s[1]);
    }
    EXPECT_STREQ(FlashLib::GetFileTypeName(49), "HDD M2PS+HDM");
    // The blank at the end belongs to the name, and the comparison is exact.
    EXPECT_STREQ(FlashLib::GetSectorStatusName(11), "unknown ");
    EXPECT_STREQ(FlashLib::GetSectorStatusName(0xE123), "invalid ");
}

}  // namespace
}  // namespace fbtest
