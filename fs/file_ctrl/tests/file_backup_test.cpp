#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fs/file_ctrl/file_backup.h"
#include "platform/bkup/bkup.h"
#include "platform/sys/console.h"
#include "sim/testkit/testkit.h"

namespace {

class FileBackup : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("file-backup");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
    }
};

TEST_F(FileBackup, TheSerialIsTwoOneByteItems) {
    ASSERT_EQ(file_backup_SetSerialNo(0x1234), 0);
    EXPECT_EQ(Bkup_read(FILE_BACKUP_SERIAL_LOW), 0x34);
    EXPECT_EQ(Bkup_read(FILE_BACKUP_SERIAL_HIGH), 0x12);
    EXPECT_EQ(file_backup_GetSerialNo(), 0x1234);
    // It survives a restart of the store.
    bkup_host_reload();
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(file_backup_GetSerialNo(), 0x1234);
}

TEST_F(FileBackup, DerivedReaders) {
    struct Case {
        uint8_t stored;
        uint32_t bytes;
    };
    for (Case k : {Case{0, 0x1c00000}, Case{14, 0x1c00000}, Case{1, 0x200000}}) {
        ASSERT_EQ(file_backup_SetReadMaxSize(k.stored), 0);
        EXPECT_EQ(file_backup_GetReadMaxBytes(), k.bytes) << int(k.stored);
    }
    file_backup_SetBcLockTimer(27);
    EXPECT_EQ(file_backup_GetBcLockTimer() * 10, 270);
    file_backup_SetFormatType(0);
    EXPECT_EQ(file_backup_IsFormatTypeZero(), 1);
    file_backup_SetFormatType(1);
    EXPECT_EQ(file_backup_IsFormatTypeZero(), 0);
    file_backup_SetFastMount(0);
    EXPECT_EQ(file_backup_IsFastMountOn(), 0);
}

TEST_F(FileBackup, ResetWritesTheDefaultsAndThePrintShowsThem) {
    file_backup_SetSerialNo(77);
    file_backup_SetStopWatch(1);
    file_backup_ResetDefaults();
    EXPECT_EQ(file_backup_GetSerialNo(), 0);
    EXPECT_EQ(file_backup_GetFormatType(), 1);
    EXPECT_EQ(file_backup_GetFastMount(), 1);
    EXPECT_EQ(file_backup_GetReadMaxSize(), 14);
    EXPECT_EQ(file_backup_GetBcLockTimer(), 27);
    EXPECT_EQ(file_backup_GetStopWatch(), 0);
    sys::console_install();
    size_t from = sys::console_text().size();
    file_backup_DebugPrint();
    std::fflush(stdout);
    std::string out = sys::console_text().substr(from);
    EXPECT_NE(out.find("###### file_backup_DebugPrint() ########\r\n"), std::string::npos);
    EXPECT_NE(out.find(" serial No     : 0x0000\r\n"), std::string::npos);
    EXPECT_NE(out.find(" read max size : 0x0e\r\n BC lock timer : 0x1b\r\n"), std::string::npos);
}

}  // namespace
