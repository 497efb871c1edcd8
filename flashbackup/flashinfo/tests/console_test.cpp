// The "FLASH" rows of the "AVI" console command, run as the console runs them.
#include <string>

#include "avindex/dscapi/avi_dsc_mon.h"
#include "flashbackup/flashinfo/tests/flashinfo_machine.h"

namespace flash_console_test {

class FlashConsole : public fitest::FlashInfoMachine {
protected:
    void SetUp() override {
        FlashInfoMachine::SetUp();
        CS_FlashMon::InstallConsole();
    }
    void TearDown() override {
        for (CS_FlashAcsr*& a : CS_FlashMon::m_pFlashAcsr) {
            if (a == nullptr) continue;
            CS_FlashAcsr* made = a;
            made->~CS_FlashAcsr();  // the console made it; it clears its own slot
            ::operator delete(made);
        }
        CS_FlashMon::RemoveConsole();
        FlashInfoMachine::TearDown();
    }
    // One command line, "AVI FLASH ..."; its console output.
    std::string Run(std::vector<std::string> words, int* result = nullptr) {
        words.insert(words.begin(), {"AVI", "FLASH"});
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        testing::internal::CaptureStdout();
        int rc = AviDscMon::SetCmd(static_cast<long>(argv.size()), argv.data());
        std::string out = testing::internal::GetCapturedStdout();
        if (result != nullptr) *result = rc;
        return out;
    }
    // Power lost and back, with no accessor left in the slots.
    void PowerCycle() {
        for (CS_FlashAcsr*& a : CS_FlashMon::m_pFlashAcsr) {
            if (a == nullptr) continue;
            CS_FlashAcsr* made = a;
            made->~CS_FlashAcsr();
            ::operator delete(made);
        }
        FlashLib::Abandon();
        Reload();
        ASSERT_EQ(FlashLib::Init(), 0u);
    }
};

TEST_F(FlashConsole, AJournalMadeOnTheConsoleReadsTheSameAfterARestart) {
    std::string out = Run({"IDADD", "1"});
    EXPECT_NE(out.find("New CS_FlashAcsr Create !  ID = 1"), std::string::npos) << out;
    out = Run({"markinfo", "30", "0"});
    EXPECT_NE(out.find("MARK INFO COUNT = 1"), std::string::npos) << out;
    EXPECT_NE(out.find("Type = MARK_INIT_UNMOUNT[0x1101], Size = 35"), std::string::npos) << out;
    // The first still chain finds the journal unmounted, not idle: it is refused with a
    // wrong-idle mark. The second starts from that idle mark and stops at its end, for
    // want of the recorded-content counts: the chain stays open.
    int rc = 1;
    Run({"Adddcfmark", "1"}, &rc);
    EXPECT_EQ(rc, 0);
    Run({"Adddcfmark", "1"}, &rc);
    EXPECT_EQ(rc, 0);
    std::string count = Run({"markcnt"});
    std::string list = Run({"markinfo", "30", "0"});
    EXPECT_NE(count.find("MarkCount      5"), std::string::npos) << count;
    EXPECT_NE(list.find("MARK_DCF_CONTENT_REC_START"), std::string::npos) << list;
    PowerCycle();
    out = Run({"IDADD", "1"});
    EXPECT_NE(out.find("Create !"), std::string::npos) << out;
    EXPECT_EQ(Run({"markcnt"}), count);
    EXPECT_EQ(Run({"markinfo", "30", "0"}), list);
    uint32_t salvage = 0, kind = 0;
    ASSERT_NE(CS_FlashMon::m_pFlashAcsr[0], nullptr);
    ASSERT_EQ(CS_FlashMon::m_pFlashAcsr[0]->GetSalvageInfo(&salvage, &kind), 0u);
    EXPECT_EQ(salvage, SLVG_NEED) << "the still chain was left open";
    EXPECT_EQ(kind, MARK_BACKUP_START);
}

TEST_F(FlashConsole, BadIdsAndCountsAreRefused) {
    int rc = 1;
    std::string out = Run({"IDchange", "4"}, &rc);
    EXPECT_NE(out.find(" Flash ID Error!"), std::string::npos) << out;
    EXPECT_EQ(rc, 0);
    Run({"IDADD", "1"});
    out = Run({"IDADD", "1"}, &rc);
    EXPECT_NE(out.find(" There is already a FlashAcsr"), std::string::npos) << out;
    out = Run({"loop", "1025"}, &rc);
    EXPECT_NE(out.find(" loopcount Error [loop > 1024 ]"), std::string::npos) << out;
    EXPECT_EQ(rc, 0);
    std::string before = Run({"markcnt"});
    Run({"AddUnmountmark", "192"}, &rc);
    EXPECT_EQ(rc, 0);
    out = Run({"AddUnmountmark", "0"}, &rc);
    EXPECT_NE(out.find(" cnt Error!"), std::string::npos) << out;
    EXPECT_EQ(Run({"markcnt"}), before) << "nothing was written";
    out = Run({"loop", "3"}, &rc);
    EXPECT_NE(out.find("FlashWriteloop Completed"), std::string::npos) << out;
}

TEST_F(FlashConsole, TheMarkTestCommandsWriteTheirSequences) {
    Run({"IDADD", "1"});
    CS_FlashAcsr* a = CS_FlashMon::m_pFlashAcsr[0];
    ASSERT_NE(a, nullptr);
    GRecInfo g{};
    ASSERT_EQ(a->UpdateGRecInfoCache(&g), 0u);
    ASSERT_EQ(a->MarkFlashMountInfoUpdate(), 0u);
    int rc = 0;
    std::string out = Run({"Dubbingmark", "2", "1"}, &rc);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("MARK_CONTENT_DUBBING_IDLE"), std::string::npos) << out;
    DifferenceDubbingInfo d{};
    ASSERT_EQ(a->GetDifferenceDubbingInfoCache(1, &d), 0u);
    EXPECT_EQ(d.avcHdDifferenceInfo.RecOrder, 3u) << "one more per dubbed content";
    out = Run({"ClearDubbingInfo", "1"}, &rc);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("     entryIndex:            2\n"), std::string::npos) << out;
    ASSERT_EQ(a->GetDifferenceDubbingInfoCache(1, &d), 0u);
    EXPECT_EQ(d.m2psDifferenceInfo.entryIndex, 0u);
    EXPECT_EQ(d.AviFileId[15], 16);
    out = Run({"DscRegMarkTest", "0"}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find(" MarkAVIndexFileContentRegBackupEnd Error!"), std::string::npos) << out;
    Run({"DscRegMarkTest", "2"}, &rc);
    EXPECT_EQ(rc, 1);
    std::string before = Run({"markcnt"});
    Run({"AvcHdDualmark", "174"}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Run({"markcnt"}), before) << "nothing was written";
    out = Run({"AvcHdDualmark", "1"}, &rc);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_EQ(a->CurMarkType(), MARK_NORMAL_IDLE);
    for (const char* command : {"AvcHddischargemark", "M2psdischargemark"}) {
        out = Run({command}, &rc);
        EXPECT_EQ(rc, 1) << command << out;
        EXPECT_EQ(a->CurMarkType(), MARK_NORMAL_IDLE) << command;
    }
    out = Run({"M2psDualmark", "2"}, &rc);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_EQ(a->CurMarkType(), MARK_NORMAL_IDLE);
}

}  // namespace flash_console_test
