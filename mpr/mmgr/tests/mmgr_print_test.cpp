// The media managers' print channel on a started media core: tags, the switches from the
// backup store, the format language, code names and the dump, as the console shows them.
#include <gtest/gtest.h>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/bkup/bkup.h"

namespace mmgr_print_test {

class MMgrPrint : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "mmgr-print"; }
    // What the console shows of the prints a step makes, up to a closing mark.
    template <class Step>
    std::string Shown(Step step) {
        step();
        MonLib::PutStr("<END>");
        return m_link.read_until("<END>", kTimeout);
    }
};

TEST(MMgrTags, ManagerAndDeviceTypesPickTheTag) {
    const struct {
        UInt32 manager, device;
        const char* tag;
    } cases[] = {
        {1, 7, "[DISCMMGR][ExtDVD]"}, {1, 2, "[DISCMMGR]"}, {2, 2, "[AVIMMGR][HDD]"}, {2, 3, "[AVIMMGR][VX]"},
        {2, 6, "[AVIMMGR][FLASH]"},   {2, 9, "[AVIMMGR]"},  {6, 3, "[DSCMP4MMGR]"},  {7, 0, "[BGMMMGR]"},
        {4, 0, "[UNKOWN]"},
    };
    for (const auto& c : cases) EXPECT_STREQ(MMgr_Mcmd(c.manager, c.device).GetTag(), c.tag);
    EXPECT_STREQ(MMgr_Mcmd().GetTag(), "");
}

TEST(MMgrTags, CodeNamesTakeTheFirstRow) {
    EXPECT_STREQ(MMgr_Mcmd::GetErrName(1), "MPR::ER_KERNEL");
    EXPECT_STREQ(MMgr_Mcmd::GetErrName(9), "MPR::ER_CANNOT_ACCEPT");
    EXPECT_STREQ(MMgr_Mcmd::GetErrName(5), "MPR::ER_INVALID_PARAM");
    EXPECT_STREQ(MMgr_Mcmd::GetErrName(0), "MMgrGlobal::ER_OK");
    EXPECT_STREQ(MMgr_Mcmd::GetErrName(0x31000005), "MMgrGlobal::ER_CMD_CONFLICT");
    EXPECT_STREQ(MMgr_Mcmd::GetErrName(0x31002013), "MMgrGlobal::ER_DISC_ACCESS");
    EXPECT_STREQ(MMgr_Mcmd::GetErrName(0x31002014), "Unknown Error");
}

TEST_F(MMgrPrint, SwitchesComeFromTheBackupStore) {
    auto expect_switches = [](bool err, bool dbg, bool cb, bool time) {
        EXPECT_EQ(MMgr_Mcmd::m_bErr, err);
        EXPECT_EQ(MMgr_Mcmd::m_bDbg, dbg);
        EXPECT_EQ(MMgr_Mcmd::m_bCb, cb);
        EXPECT_EQ(MMgr_Mcmd::m_bTime, time);
    };
    // The store as the camera's start leaves it, holding 5 in the item.
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    UInt8 five = 5;
    ASSERT_EQ(BackupLib::SetEepData(MMgr_Mcmd::kSwitchItem, 1, &five), 0u);
    MMgr_Mcmd::Register();
    expect_switches(true, false, true, false);
    EXPECT_TRUE(MMgr_Mcmd::m_bGps) << "not the store's";
    bkup_host_reload();  // the store is not started again: the item cannot be read
    MMgr_Mcmd::Register();
    expect_switches(true, false, false, false);
    // The store started after the registration: the first manager's set-up reads the item
    // (3: ERR and DBG), and only that once.
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    UInt8 three = 3;
    ASSERT_EQ(BackupLib::SetEepData(MMgr_Mcmd::kSwitchItem, 1, &three), 0u);
    MMgr_Mcmd::TakeSwitchesIfUnread();
    expect_switches(true, true, false, false);
    ASSERT_EQ(BackupLib::SetEepData(MMgr_Mcmd::kSwitchItem, 1, &five), 0u);
    MMgr_Mcmd::TakeSwitchesIfUnread();
    EXPECT_TRUE(MMgr_Mcmd::m_bDbg) << "read once";
    // A registration that read the store leaves nothing to take.
    MMgr_Mcmd::Register();
    expect_switches(true, false, true, false);
    ASSERT_EQ(BackupLib::SetEepData(MMgr_Mcmd::kSwitchItem, 1, &three), 0u);
    MMgr_Mcmd::TakeSwitchesIfUnread();
    EXPECT_FALSE(MMgr_Mcmd::m_bDbg);
}

TEST_F(MMgrPrint, TheFormatLanguageAndTheSwitch) {
    MMgr_Mcmd avi(2, 3);
    std::string out = Shown([&] {
        MMgr_Mcmd::Printf(&avi, 1, "a%4x|%x|%d|%s|%c|%%|%q|%3z|%9x\\n\\t.", 0x12ABCDEFu, 0xBEEFu, 4000000000u, "txt",
                          'Z');
    });
    EXPECT_NE(out.find("[AVIMMGR][VX]aCDEF|0000BEEF|4000000000|txt|Z|%|||x\r\n."), std::string::npos) << out;
    out = Shown([&] {
        MMgr_Mcmd::Printf(&avi, 0, "no %s", "x");
        MMgr_Mcmd::ConsolePrintf(0, "no");
        avi.Print("no", 0);
        avi.PrintLine("no", 0);
        MMgr_Mcmd::PrintCrLf(0);
        MMgr_Mcmd::Dump(0, "abc", 3, true);
        avi.PrintLine("line", 1);
        MMgr_Mcmd::ConsolePrintf(1, "%2x", 0x1F5u);
    });
    EXPECT_EQ(out.find("no"), std::string::npos) << out;
    EXPECT_NE(out.find("[AVIMMGR][VX]line\r\nF5"), std::string::npos) << out;
}

TEST_F(MMgrPrint, DumpAndTheWholeNameTable) {
    const char data[] = "0123456789ABCDEFGHIJ";
    std::string out = Shown([&] { MMgr_Mcmd::Dump(0x1008, data, 10, false); });
    EXPECT_NE(out.find(" 00001000 |                         30 31 32 33 34 35 36 37 |         01234567\r\n"
                       " 00001010 | 38 39                                           | 89              \r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(" Address  |"), std::string::npos) << "no header without the flag";
    out = Shown([&] { MMgr_Mcmd::Dump(0x1000, data, 4, true); });
    EXPECT_NE(out.find(" Address  | +0 +1 +2 +3"), std::string::npos) << out;
    out = Shown([] { EXPECT_EQ(MMgr_Mcmd::GetErrName(0xFFFFFFFF), nullptr); });
    EXPECT_NE(out.find("<00000009:MPR::ER_CANNOT_ACCEPT\r\n<00000009:MPR::ER_CMD_CONFLICT\r\n<00000005:MPR::ER_INVALID_ARG"),
              std::string::npos);
    EXPECT_NE(out.find("<31002013:MMgrGlobal::ER_DISC_ACCESS\r\n\r\n"), std::string::npos);
}

}  // namespace mmgr_print_test
