// The "REMCAP" console and the trace switches on a started media core.
#include <gtest/gtest.h>

#include <memory>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/core/remcap/hdd_dcf_remcap.h"
#include "mpr/core/remcap/remcap_mon_lib.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/bkup/bkup.h"

namespace remcap_console_test {

class RemcapConsole : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "remcap-console"; }
};

TEST_F(RemcapConsole, SwitchesComeFromTheBackupItem) {
    // The store as the camera's start leaves it.
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    // 0x87 has bits 0, 1, 2 and 7 set, four bits for the four switches expected on below.
    UInt8 b = 0x87;
    // The item has to be in the store before the command runs, because REMCAP EEP takes the
    // switches from there.
    ASSERT_EQ(BackupLib::SetEepData(RemcapMonLib::kSwitchItem, 1, &b), 0u);
    Run("REMCAP EEP");
    EXPECT_TRUE(RemcapMonLib::m_filterFlag[0]);
    EXPECT_TRUE(RemcapMonLib::m_filterFlag[1]);
    EXPECT_TRUE(RemcapMonLib::m_filterFlag[2]);
    EXPECT_EQ(RemcapMonLib::m_debugFlag, 1u);
    std::string out = Run("REMCAP DEBUG OFF");
    EXPECT_NE(out.find("REMCAP \"DEBUG\" OFF"), std::string::npos) << out;
    EXPECT_EQ(RemcapMonLib::m_debugFlag, 0u);
}

TEST_F(RemcapConsole, ViewSetAndApi) {
    // No calculator has been constructed yet, so the view finds an empty registry and an API
    // command has no target to act on.
    std::string out = Run("REMCAP VIEW REMCAP");
    EXPECT_NE(out.find("RemCap does not exist at all."), std::string::npos) << out;
    out = Run("REMCAP API SETSTILLSIZEINMREC 100");
    EXPECT_NE(out.find("Operation is not permitted now."), std::string::npos) << out;
    out = Run("REMCAP BOGUS");
    EXPECT_NE(out.find(": Illegal argument(s)."), std::string::npos) << out;
    out = Run("REMCAP SET TARGET");
    EXPECT_NE(out.find(": Few argument(s)."), std::string::npos) << out;

    // Constructing a calculator registers it: the first takes slot 0, the second slot 1, and the
    // newest becomes the current one, shown by the asterisk.
    auto mp4 = std::make_unique<DscMp4Remcap>();
    auto base = std::make_unique<BaseDcfRemcap>(BaseDcfRemcap::DCF, BaseDcfRemcap::kSafeAllSize, 0);
    out = Run("REMCAP VIEW REMCAP");
    EXPECT_NE(out.find(" ( ) [0] DscMp4Remcap (0x"), std::string::npos) << out;
    EXPECT_NE(out.find(" (*) [1] DcfRemcap (0x"), std::string::npos) << out;
    // Slot 2 is empty, so the command is refused; the old target stays until a command names an
    // occupied slot.
    out = Run("REMCAP SET TARGET 2");
    EXPECT_NE(out.find("Operation is not permitted now."), std::string::npos) << out;
    out = Run("REMCAP SET TARGET 0");
    EXPECT_NE(out.find("Set Operation Target Remcap : [ 0 ] DscMp4Remcap"), std::string::npos) << out;
    out = Run("REMCAP API SETSTILLSIZEINMREC 100");
    EXPECT_NE(out.find("DscMp4Remcap::SetStillSizeForMovieRec(100): Failed"), std::string::npos) << out;

    // Back to the DCF calculator, because the volume commands below have to reach the object that
    // base points to.
    Run("REMCAP SET TARGET 1");
    // Set before the volume is handed over, since the free size read back afterwards already has
    // this amount taken off: 1048576 / 2048 = 512 units.
    out = Run("REMCAP SET DEBUGSIZE 1048576");
    EXPECT_NE(out.find("Set Remain Capacity to Substract : 1048576 Byte"), std::string::npos) << out;
    Run("REMCAP API SETVOLUMEINFO");  // 2 KiB units, 4,096 free
    BaseDcfRemcap::VolumeInfo v{};
    base->GetVolumeInfo(&v);
    EXPECT_EQ(v.freeSpaceSize, 4096u - 512 - 2048) << "1 MiB and the safe-all size in 2 KiB units";
    // 4096 - 512 - 2048 = 1536, the same figure as read from the object directly.
    out = Run("REMCAP VIEW VOLINFO");
    EXPECT_NE(out.find("  + Free Space Size       : 1536"), std::string::npos) << out;
    out = Run("REMCAP API GETREMCAP 2");
    EXPECT_NE(out.find("*** Remain Capacity ***"), std::string::npos) << out;
    EXPECT_NE(out.find("+ Cluster Size            : 2048"), std::string::npos) << out;
}

TEST_F(RemcapConsole, TheFatCalculatorsFormatAndDubbingFigure) {
    auto hdd = std::make_unique<HddDcfRemcap>();
    hdd->SetAppFormat(20);
    std::string out = Run("REMCAP VIEW APPFORMAT");
    EXPECT_NE(out.find("Application Format : HD-AVC"), std::string::npos) << out;
    Run("REMCAP API SETVOLUMEINFO 16 65536 100000 1000 1000 1000");
    // 1000 x 65,536 = 65,536,000 bytes; less 14,090,240 that leaves 51,445,760, which is 785 x
    // 65,536 or 0x03110000.
    out = Run("REMCAP API GTRCPDUB");
    // 1,000 units of 64 KiB less the HD margin of 14,090,240 bytes.
    EXPECT_NE(out.find("dubbingRemainCapacity(LOW  32BIT) = [03110000]"), std::string::npos) << out;
    out = Run("REMCAP API GETREMCAP 0");
    EXPECT_NE(out.find("| + for FX                :   18 (sec) [ 00:00:18 ]"), std::string::npos) << out;
    EXPECT_EQ(out.find("Unknown AppFormat"), std::string::npos) << out;
    // The command must answer for a calculator without these parameters too, and name its kind.
    out = Run("REMCAP VIEW DFSPARAM");
    EXPECT_NE(out.find("DFS Remain Calc Parameters : Unsupported ( HddDcfRemcap )"), std::string::npos) << out;
}

}  // namespace remcap_console_test
