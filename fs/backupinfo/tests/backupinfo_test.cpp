// The backup-information file on the simulated internal flash: the first use on a fresh
// flash, a record saved and read back after a power cycle, the records the check refuses,
// the newest of several records, and a flash that cannot keep the file.
#include <cstring>
#include <string>
#include <vector>

#include "flashbackup/engine/tests/flash_machine.h"
#include "fs/backupinfo/backupinfo.h"
#include "platform/bkup/bkup.h"

namespace {

using fbtest::FlashMachine;

// 1,376 is the low 16 bits of 66,912 (66,912 - 65,536), the part of the size that fits in the
// upper half of a handle.
constexpr uint16_t kRegion = 1376;  // what a 66,912-byte region registers as
// The bytes that the tests fill and compare; in a stored record they start at offset 4.
constexpr uint32_t kCopied = 66912;

// Fixture that starts a test with the region registered but the file not yet touched. The module
// is reached through free functions, so its state would outlive a test; it is forgotten both
// before the flash machine is set up and before it is torn down.
class BackupInfoFile : public FlashMachine {
protected:
    void SetUp() override {
        BackupInfo_Forget();
        FlashMachine::SetUp();
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        ASSERT_EQ(FlashLib::Init(), 0u);
        m_handle = BackupInfo_Register(kRegion);
    }
    void TearDown() override {
        BackupInfo_Forget();
        FlashMachine::TearDown();
    }
    // As at a power cycle: the flash keeps what was written, memory starts afresh.
    void PowerCycle(uint16_t region = kRegion) {
        // Module first, then the store, then the flash: the reverse of the start order in SetUp.
        // Forget also drops the registration, so a new handle is taken at the end.
        BackupInfo_Forget();
        FlashLib::Abandon();
        Reload();
        ASSERT_EQ(FlashLib::Init(), 0u);
        m_handle = BackupInfo_Register(region);
    }
    // The tests call this with the lock held, and fetch the pointer again after a power cycle.
    uint8_t* Region() { return static_cast<uint8_t*>(BackupInfo_GetItem(m_handle)); }
    // Erasing before the save keeps the file at one record, at position 0; a save without it adds
    // a record behind those already there. `bytes` must not be longer than the region.
    void Keep(const std::vector<uint8_t>& bytes) {
        BackupInfo_Lock();
        BackupInfo_Erase();
        std::memcpy(Region(), bytes.data(), bytes.size());
        BackupInfo_Save();
        BackupInfo_Unlock();
    }
    // The stored file as the store reads it (the module lets the file go first: a file
    // is open once at a time).
    std::vector<uint8_t> Stored(uint32_t length) {
        BackupInfo_Forget();
        UInt32 h = 0;
        // EXPECT rather than ASSERT, because an ASSERT can only stand in a function that returns
        // void.
        EXPECT_EQ(FlashLib::OpenSectorDefault(BACKUPINFO_FILE_TYPE, &h), 0u);
        std::vector<uint8_t> out(length, 0xFF);
        FlashLib::ChangeSeekPoint(h, 0, 0);
        UInt32 got = 0, stored = 0;
        FlashLib::GetSectorLength(h, &stored);
        FlashLib::ReadSector(h, length, out.data(), &got);
        FlashLib::CloseSector(h);
        // Cut to what the file really holds, so a caller that asks for more than it expects also
        // proves that nothing follows. An empty file gives an empty vector, not 0xFF filler.
        out.resize(stored < length ? stored : length);
        return out;
    }
    // Writes the file behind the module's back.
    void StoreRaw(const std::vector<uint8_t>& file) {
        // The module must let go of the file before it is deleted, and the deletion must finish
        // before the same type is created again. Afterwards m_handle is out of date until
        // PowerCycle registers the region anew.
        BackupInfo_Forget();
        FlashLib::DeleteSector(BACKUPINFO_FILE_TYPE);
        FlashLib::WaitDeleteSector();
        UInt32 h = 0;
        UInt16 id = 0;
        ASSERT_EQ(FlashLib::CreateSectorU16(BACKUPINFO_FILE_TYPE, FBS_REMOVAL, &h, &id), 0u);
        ASSERT_EQ(FlashLib::ChangeSectorToValid(h), 0u);
        UInt32 done = 0;
        ASSERT_EQ(FlashLib::AddSectorData(h, static_cast<UInt32>(file.size()), file.data(), &done), 0u);
        FlashLib::CloseSector(h);
    }
    uint32_t m_handle = 0;
};

std::vector<uint8_t> pattern(uint32_t n, uint32_t seed) { return fbtest::pattern(n, seed); }

// Builds the expected record by hand: two bytes 0x2D, the used size low byte first (1,376 is
// stored as 60 05 in hex), the region, 0xFF filler, and the checksum in the last two bytes.
std::vector<uint8_t> record_of(const std::vector<uint8_t>& region, uint16_t used) {
    std::vector<uint8_t> r(BACKUPINFO_SIZE, 0xFF);
    r[0] = 0x2D;
    r[1] = 0x2D;
    r[2] = static_cast<uint8_t>(used);
    r[3] = static_cast<uint8_t>(used >> 8);
    std::memcpy(r.data() + 4, region.data(), region.size());
    // The sum covers the filler too, so a changed byte behind the region also breaks it. It is the
    // complement of the byte sum, cut to 16 bits: a sum of 3 would be stored as FC FF.
    uint16_t sum = static_cast<uint16_t>(ByteSumChecksum(r.data(), BACKUPINFO_SIZE - 2));
    r[BACKUPINFO_SIZE - 2] = static_cast<uint8_t>(sum);
    r[BACKUPINFO_SIZE - 1] = static_cast<uint8_t>(sum >> 8);
    return r;
}

// A handle holds the size in its upper half and the offset in its lower. The 5 bytes take 8, so
// the next region starts at 1,384; its 2 bytes take 4, which makes 1,388 used.
TEST_F(BackupInfoFile, RegionsAreHandedOutInTurnsOfFourBytes) {
    EXPECT_EQ(m_handle, uint32_t(kRegion) << 16);
    EXPECT_EQ(BackupInfo_Register(5), (5u << 16) | kRegion);
    EXPECT_EQ(BackupInfo_Register(2), (2u << 16) | (kRegion + 8u));
    EXPECT_EQ(BackupInfo_UsedSize(), kRegion + 12u);
    EXPECT_EQ(ByteSumChecksum("\x01\x02", 2), ~3u);
}

TEST_F(BackupInfoFile, AFreshFlashGivesAnErasedRegionAndTheFile) {
    // Registering alone does not create the file; the first access under the lock does.
    EXPECT_EQ(FlashLib::CheckExistFile(BACKUPINFO_FILE_TYPE), uint32_t(FBS_NOT_FOUND_FILETYPE));
    BackupInfo_Lock();
    uint8_t* r = Region();
    BackupInfo_Unlock();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(r, r + kCopied), std::vector<uint8_t>(kCopied, 0xFF));
    EXPECT_EQ(BackupInfo_Flags(), BACKUPINFO_FLAG_LOADED);
    EXPECT_EQ(FlashLib::CheckExistFile(BACKUPINFO_FILE_TYPE), uint32_t(FBS_FILETYPE_EXISTED));
    // Stored comes last because it makes the module forget the state checked above.
    EXPECT_TRUE(Stored(16).empty()) << "created empty";
}

TEST_F(BackupInfoFile, ASavedRecordIsReadBackUnchangedAfterAPowerCycle) {
    std::vector<uint8_t> bytes = pattern(kCopied, 7);
    Keep(bytes);
    std::vector<uint8_t> file = Stored(2 * BACKUPINFO_SIZE);
    ASSERT_EQ(file.size(), BACKUPINFO_SIZE) << "one record at position 0";
    EXPECT_EQ(file, record_of(bytes, kRegion));
    PowerCycle();
    BackupInfo_Lock();
    uint8_t* r = Region();
    BackupInfo_Unlock();
    EXPECT_EQ(std::vector<uint8_t>(r, r + kCopied), bytes);
    // Kept again: erased first, so still one record.
    Keep(pattern(kCopied, 8));
    EXPECT_EQ(Stored(2 * BACKUPINFO_SIZE).size(), BACKUPINFO_SIZE);
}

// Records the check refuses: each is reset to 0xFF and the next save writes after it.
TEST_F(BackupInfoFile, ARecordThatFailsItsCheckIsResetAndTheNextSaveGoesAfterIt) {
    const std::vector<uint8_t> good = record_of(pattern(kCopied, 3), kRegion);
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // One byte of a good record changes per case while the stored checksum stays, except in the
    // last case, which changes the checksum itself. The magic and size cases therefore break the
    // sum as well.
    const Case cases[] = {
        {"magic", 0, 0x2E},
        {"used size of another layout", 2, uint8_t(kRegion + 4)},
        {"a byte of the region", 4 + 40000, 0x5A},
        {"the last region byte", 4 + kCopied - 1, 0x00},
        {"a byte after the region", 4 + kCopied + 10, 0x00},
        {"checksum", BACKUPINFO_SIZE - 1, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        // If the byte already has the chosen value, its lowest bit is flipped, so the record is
        // truly damaged whatever the pattern holds there: 0x00 over 0x00 becomes 0x01.
        bad[c.at] = bad[c.at] == c.value ? uint8_t(c.value ^ 1) : c.value;
        StoreRaw(bad);
        PowerCycle();
        BackupInfo_Lock();
        uint8_t* r = Region();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(r, r + kCopied), std::vector<uint8_t>(kCopied, 0xFF));
        EXPECT_EQ(BackupInfo_Flags(), BACKUPINFO_FLAG_LOADED);
        std::vector<uint8_t> next = pattern(kCopied, 4);
        // No erase here, unlike Keep, so the save must go behind the refused record.
        std::memcpy(r, next.data(), next.size());
        BackupInfo_Save();
        BackupInfo_Unlock();
        std::vector<uint8_t> file = Stored(3 * BACKUPINFO_SIZE);
        ASSERT_EQ(file.size(), 2 * BACKUPINFO_SIZE);
        // The refused record stays on the flash as it was; only the copy in memory was reset.
        EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + BACKUPINFO_SIZE), bad);
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + BACKUPINFO_SIZE, file.end()), record_of(next, kRegion));
        PowerCycle();
        BackupInfo_Lock();
        r = Region();
        BackupInfo_Unlock();
        EXPECT_EQ(std::vector<uint8_t>(r, r + kCopied), next) << "the newest record is read";
    }
}

TEST_F(BackupInfoFile, ATornRecordAndAShortFileReadAsNoRecord) {
    const std::vector<uint8_t> good = record_of(pattern(kCopied, 5), kRegion);
    // Just the two magic bytes, a part of the region, and everything but the checksum.
    for (size_t length : {size_t(2), size_t(4096), size_t(BACKUPINFO_SIZE - 2)}) {
        SCOPED_TRACE(length);
        StoreRaw(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(length)));
        PowerCycle();
        BackupInfo_Lock();
        uint8_t* r = Region();
        BackupInfo_Unlock();
        EXPECT_EQ(std::vector<uint8_t>(r, r + kCopied), std::vector<uint8_t>(kCopied, 0xFF));
    }
}

TEST_F(BackupInfoFile, TheNewestOfSeveralRecordsIsTaken) {
    std::vector<uint8_t> file;
    for (uint32_t i = 0; i < 3; ++i) {
        std::vector<uint8_t> rec = record_of(pattern(kCopied, 20 + i), kRegion);
        file.insert(file.end(), rec.begin(), rec.end());
    }
    StoreRaw(file);
    PowerCycle();
    BackupInfo_Lock();
    uint8_t* r = Region();
    // Three records lie at 0, 1 and 2 times the record size; the last, made with seed 22, must
    // win.
    EXPECT_EQ(GetBackupInfoPos(0, int32_t(BACKUPINFO_FILE_LIMIT)), int32_t(2 * BACKUPINFO_SIZE));
    BackupInfo_Unlock();
    EXPECT_EQ(std::vector<uint8_t>(r, r + kCopied), pattern(kCopied, 22));
}

TEST_F(BackupInfoFile, AStoreThatIsSwitchedOffDisablesWritingAndTheRegionStillWorks) {
    // Switched off after registration but before the first access, so it is the open during
    // loading that fails.
    FlashLib::Disable();
    testing::internal::CaptureStdout();
    BackupInfo_Lock();
    uint8_t* r = Region();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0], 0xFF);
    r[0] = 1;
    BackupInfo_Save();
    // The second save shows that repeated saves stay silent too.
    BackupInfo_Save();
    BackupInfo_Unlock();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[flashif_FileSrv] error - signed long FlashLib_Open()(173)"), std::string::npos) << out;
    EXPECT_EQ(BackupInfo_Flags(), BACKUPINFO_FLAG_LOADED | BACKUPINFO_FLAG_NO_WRITE);
    EXPECT_EQ(out.find("FlashLib_Write"), std::string::npos) << "saves are skipped silently";
}

}  // namespace
