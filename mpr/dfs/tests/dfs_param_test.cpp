// The DFS parameters from the backup store, their getters' rules, and the progress
// reporters' traces and hand-over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_param.h"
#include "mpr/playback/progress.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/bkup/bkup.h"

namespace dfs_param_test {

class DfsParam : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "dfs-param"; }
};

// One byte of 7 in the store reaches all eleven parameters in the list, and before the host has
// started LoadDefaults leaves the built-in values instead.
TEST_F(DfsParam, StartUpReadsTheStoreOrKeepsTheDefaults) {
    bkup_host_reload();  // not started: nothing can be read
    dfs_Param::LoadDefaults();
    EXPECT_EQ(dfs_Param::m_dataSectionDefaultSize, 20);
    EXPECT_EQ(dfs_Param::m_errRetryLevel, 3);
    EXPECT_EQ(dfs_Param::m_closeBorderRsvSize, 200);
    EXPECT_EQ(dfs_Param::m_monFilter, 4);
    for (UInt32 i = 0; i < 6; ++i) EXPECT_EQ(dfs_Param::GetBlankCheckLsn(i), -1) << i;

    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    UInt8 seven = 7;
    ASSERT_EQ(BackupLib::SetEepData(dfs_Param::kParamItem, 1, &seven), 0u);
    dfs_Param::LoadDefaults();
    for (const auto* m : {&dfs_Param::m_dataSectionDefaultSize, &dfs_Param::m_dataSectionExpandSize,
                          &dfs_Param::m_paddingAfterVideoSection, &dfs_Param::m_MDPDefaultSize,
                          &dfs_Param::m_MDPExpandSize, &dfs_Param::m_descriptorTagCheck, &dfs_Param::m_compatibility,
                          &dfs_Param::m_errRetryLevel, &dfs_Param::m_eraseAVDP, &dfs_Param::m_avcHdErrorToleranceLevel,
                          &dfs_Param::m_closeBorderRsvSize})
        EXPECT_EQ(m->load(), 7);
    // The blank-check value is two bytes wide: 7 in both bytes gives 7 * 256 + 7 = 0x0707. Only
    // indexes 0 to 3 come from the store, so index 4 keeps its -1.
    for (UInt32 i = 0; i < 4; ++i) EXPECT_EQ(dfs_Param::GetBlankCheckLsn(i), 0x0707) << i;
    EXPECT_EQ(dfs_Param::GetBlankCheckLsn(4), -1);
    EXPECT_EQ(dfs_Param::m_monFilter, 4) << "another item";

    // A stored 0 is treated per parameter: the retry level goes back from 7 to its default 3,
    // while the tag check goes from 7 to 0.
    UInt8 zero = 0;
    ASSERT_EQ(BackupLib::SetEepData(dfs_Param::kParamItem, 1, &zero), 0u);
    dfs_Param::LoadDefaults();
    EXPECT_EQ(dfs_Param::m_errRetryLevel, 3) << "a stored 0 gives the default";
    EXPECT_EQ(dfs_Param::m_descriptorTagCheck, 0);
}

TEST_F(DfsParam, GetterAndSetterRules) {
    // The getter turns 255 into 0 and does not hand the raw byte on. The field is static and
    // outlives the test, hence the 20 put back by hand.
    dfs_Param::m_dataSectionDefaultSize = 255;
    EXPECT_EQ(dfs_Param::GetDataSectionDefaultSize(), 0u);
    dfs_Param::m_dataSectionDefaultSize = 20;
    // These two setters replace 0 with a default, 100 and 3, so a caller cannot store 0 through
    // them.
    dfs_Param::SetMDPDefaultSizeForBDMV_N(0);
    EXPECT_EQ(dfs_Param::m_MDPDefaultSizeForBDMV_N, 100);
    dfs_Param::SetAvcHdErrorToleranceLevel(0);
    EXPECT_EQ(dfs_Param::m_avcHdErrorToleranceLevel, 3);
    // The setter returns the 9 it was given, but the getter answers 1 once and then 0: reading the
    // request uses it up.
    EXPECT_EQ(dfs_Param::SetRestructTest(9), 9u);
    EXPECT_EQ(dfs_Param::GetRestructTest(), 1u);
    EXPECT_EQ(dfs_Param::GetRestructTest(), 0u);
    // The value is a bit mask: 6 is binary 110, so asking for 2 finds a set bit and asking for 1
    // does not. The answer is 1 or 0, not the masked value.
    dfs_Param::SetDescriptorTagCheck(6);
    EXPECT_EQ(dfs_Param::IsDescriptorTagCheck(2), 1u);
    EXPECT_EQ(dfs_Param::IsDescriptorTagCheck(1), 0u);
    dfs_Param::RestoreDescriptorTagCheck();
    EXPECT_EQ(dfs_Param::m_descriptorTagCheck, 0);
}

std::vector<UInt32> s_reported;
UInt32 record_progress(UInt32, const UInt32* data, UInt32 count, void*) {
    EXPECT_EQ(count, 3u);
    s_reported.push_back(data[1]);
    return 0;
}

TEST_F(DfsParam, AProgressThatFallsBackTracesItsLastValue) {
    s_reported.clear();
    dfs_Debug::m_bInfo = true;
    ASSERT_EQ(Progress::SetCallBackFunc(Progress::kFormat, record_progress, nullptr), 0u);
    std::string out;
    // The first 40 is traced, the repeated 40 prints nothing, and 30 prints its own line and then
    // the error line with the old 40.
    for (UInt32 p : {40u, 40u, 30u}) EXPECT_EQ(DfsFormatProgressFileSystem(p), 0u);
    // The marker ends the read, and as the expected text runs up to it, an extra trace line after
    // the error would fail the test.
    MonLib::PutStr("<END>");
    out = m_link.read_until("<END>", kTimeout);
    EXPECT_NE(out.find("[DFS] PROGRESS : Format_FileSystem = 40\r\n[DFS] PROGRESS : Format_FileSystem = 30\r\n"
                       "[DFS] PROGRESS : ## ERR oldProgress = 40\r\n<END>"),
              std::string::npos)
        << out;
    EXPECT_EQ(s_reported, (std::vector<UInt32>{40}));  // the relay tells a step only when it grows
    EXPECT_EQ(Progress::ClearCallBackFunc(Progress::kFormat), 0u);
    EXPECT_EQ(DfsFormatProgressPhysical(101), 0u) << "no callback: a warning only";
    dfs_Debug::m_bInfo = false;
}

TEST(DfsHomeDir, TheFirstHomeEntryOfAnEnvironmentSetsIt) {
    // Copied into a string because the home directory is one process-wide buffer that the calls
    // below overwrite.
    const std::string kept = GetEnvValue::GetHomeDir();
    // HOMEDIR begins with HOME but has no "=" right after it, so it must not match; 0 says nothing
    // was set.
    const char* none[] = {"PATH=/bin", "HOMEDIR=/x", nullptr};
    EXPECT_EQ(GetEnvValue::SetFromEnv(none), 0u);
    EXPECT_EQ(GetEnvValue::GetHomeDir(), kept) << "left as it was";
    const char* two[] = {"PATH=/bin", "HOME=/usr/cam", "HOME=/other", nullptr};
    EXPECT_EQ(GetEnvValue::SetFromEnv(two), 8u);
    EXPECT_STREQ(GetEnvValue::GetHomeDir(), "/usr/cam");
    // The result is the length stored, 255, not the 300 characters offered; above, "/usr/cam" gave
    // 8.
    const std::string longHome = "HOME=" + std::string(300, 'h');
    const char* overlong[] = {longHome.c_str(), nullptr};
    EXPECT_EQ(GetEnvValue::SetFromEnv(overlong), 255u);
    EXPECT_EQ(std::string(GetEnvValue::GetHomeDir()), std::string(255, 'h')) << "cut to its buffer";
    const std::string back = "HOME=" + kept;
    const char* restore[] = {back.c_str(), nullptr};
    GetEnvValue::SetFromEnv(restore);
    EXPECT_EQ(GetEnvValue::GetHomeDir(), kept);
}

}  // namespace dfs_param_test
