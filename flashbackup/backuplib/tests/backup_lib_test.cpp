// The backup-store wrapper: which EEPROM ids it lets through, what it answers when the
// store fails, and its "NBL" console on a started media core.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace {

class BackupLibStore : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("nbl");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
    }
    sys::AttachThread m_attached;
};

TEST_F(BackupLibStore, EepromIdsInsideBothRangesOnly) {
    struct Case {
        UInt32 id;
        UInt32 result;
    };
    const Case cases[] = {
        {0x0100CF00, 1}, {0x0100D000, 0}, {0x0100FF00, 0}, {0x0100FF01, 1}, {0x0100FFFF, 1},
        {0x01010000, 0}, {0x0101FF00, 0}, {0x0101FF01, 1}, {0x01020000, 1}, {0x00000000, 1},
    };
    for (const Case& c : cases) {
        UInt8 byte = 0x5A;
        EXPECT_EQ(BackupLib::GetEepData(c.id, 1, &byte), c.result) << std::hex << c.id;
        if (c.result != 0) {
            EXPECT_EQ(byte, 0x5A) << "a refused read leaves the buffer " << std::hex << c.id;
        }
        EXPECT_EQ(BackupLib::SetEepData(c.id, 1, &byte), c.result) << std::hex << c.id;
    }
    EXPECT_EQ(BackupLib::GetEepData(0x0101E500, 1, nullptr), 1u);
    EXPECT_EQ(BackupLib::SetEepData(0x0101E500, 1, nullptr), 1u);
}

TEST_F(BackupLibStore, AWrittenSwitchReadsBackAndOnlyIdZeroIsNormalData) {
    UInt8 on = 1;
    ASSERT_EQ(BackupLib::SetEepData(0x0101E500, 1, &on), 0u);
    UInt8 got = 0;
    ASSERT_EQ(BackupLib::GetEepData(0x0101E500, 1, &got), 0u);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(Bkup_read(0x0101E500), 1);
    UInt8 buffer[16] = {};
    EXPECT_EQ(BackupLib::GetNormalBackupData(1, sizeof buffer, buffer), 1u);
    EXPECT_EQ(BackupLib::SetNormalBackupData(1, sizeof buffer, buffer), 1u);
    EXPECT_EQ(BackupLib::GetNormalBackupData(0, sizeof buffer, nullptr), 1u);
}

TEST_F(BackupLibStore, AFailingStoreGivesTheWrappersCodes) {
    ASSERT_EQ(Bkup_final(), 0);  // the store ended (a stopped one still answers)
    UInt8 byte = 0;
    EXPECT_EQ(BackupLib::GetEepData(0x0101E500, 1, &byte), 0xC9100001u);
    EXPECT_EQ(BackupLib::SetEepData(0x0101E500, 1, &byte), 0xC9100002u);
    EXPECT_EQ(BackupLib::GetNormalBackupData(0, 1, &byte), 0xC9100001u);
    EXPECT_EQ(BackupLib::SetNormalBackupData(0, 1, &byte), 0xC9100002u);
    EXPECT_EQ(BackupLib::BackupCallback(static_cast<int32_t>(0x80010002), 0x12345), 0);
}

class NblConsole : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "nbl-console"; }
};

TEST_F(NblConsole, SilentUntilSwitchedOnThenSetAndGetOneByte) {
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    std::string quiet = Run("NBL SetEep 1 e5 1");
    EXPECT_EQ(quiet.find("id:0x"), std::string::npos) << quiet;
    Run("FLT NBL MCmd ON");
    std::string set = Run("NBL SetEep 1 e6 7");
    EXPECT_NE(set.find("id:0x0101E600"), std::string::npos) << set;
    EXPECT_EQ(Bkup_read(0x0101E600), 7);
    std::string get = Run("nbl geteep 1 e6");
    EXPECT_NE(get.find(" 00 | 07"), std::string::npos) << get;
    std::string refused = Run("NBL SetEep 2 0 1");
    EXPECT_NE(refused.find("id:0x01020000"), std::string::npos) << refused;
    EXPECT_NE(Run("NBL GetEep 1").find("GetEep [PAGE(HEX)] [ADDRESS(HEX)]"), std::string::npos);
    std::string dump = Run("NBL GetNBD 0 20");
    EXPECT_NE(dump.find(" 10 |"), std::string::npos) << dump;
}

}  // namespace
