// The "DFS" console's grammar, parameter switches and volume commands on a started media
// core, with a host folder mounted as a drive.
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <filesystem>

#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/sys/sys.h"

namespace dfs_console_volume_test {

class DfsConsoleVolume : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "dfs-console-volume"; }
};

TEST_F(DfsConsoleVolume, GrammarAndSwitches) {
    EXPECT_NE(Run("DFS").find(": Few argument(s)."), std::string::npos);
    std::string names = Run("DFS ?");
    int found = 0;
    for (const char* n : {"ATTRIB", "CD", "CP", "CHDRV", "CUTOFF", "FILL", "F2M", "GETUFINT", "MKFILE", "SETWV", "VXX"})
        found += names.find(n) != std::string::npos;
    EXPECT_EQ(found, 11) << names;
    EXPECT_NE(Run("DFS NOSUCH").find("???"), std::string::npos);
    std::string rem = Run("DFS REM MOUNT x");
    EXPECT_EQ(rem.find("MOUNT"), rem.rfind("MOUNT")) << "the echo of the line only: " << rem;
    EXPECT_EQ(rem.find("Success"), std::string::npos);
    std::string q = Run("DFS Q:");
    EXPECT_NE(q.find("### Not exist drive letter ###"), std::string::npos) << q;
    EXPECT_NE(q.find("       FSM    P DevType DeviceName       CurDir"), std::string::npos);
    if (dfs_If::GetCurrent() == nullptr) {
        EXPECT_NE(Run("DFS MOUNT").find("### not exist currrent drive ###"), std::string::npos);
    }
    EXPECT_NE(Run("DFS SETETL 0").find(" AVCHD Error Tolerance Level : 03"), std::string::npos);
    std::string wv = Run("DFS SETWV maybe");
    EXPECT_NE(wv.find(" Write Verify : ON"), std::string::npos) << wv;
    EXPECT_NE(wv.find("(0x0E810001)"), std::string::npos) << wv;
    EXPECT_EQ(dfs_Param::m_writeVerify, 1);
    EXPECT_NE(Run("DFS SETWV OFF").find(" Write Verify : OFF"), std::string::npos);
    EXPECT_NE(Run("DFS ERR 0").find("00000000"), std::string::npos);
    EXPECT_NE(Run("DFS ERR 1").find("## Error:Invalid Parameter (0x00000001) ##"), std::string::npos);
}

TEST_F(DfsConsoleVolume, AHostFolderMountsAndReportsItsVolume) {
    std::string host = sys::host_path("/stdfs/x", true);
    host.resize(host.size() - 2);
    std::string made = Run("DFS MKDRV /stdfs 20");
    ASSERT_NE(made.find("/stdfs"), std::string::npos) << made;
    UInt32 before = dfs_MemManager::GetInstanceNum();
    std::string mounted = Run("DFS MOUNT");
    EXPECT_NE(mounted.find("Success!"), std::string::npos) << mounted;
    EXPECT_NE(mounted.find(" Standard File System. [Version = 0x0100(0100)]"), std::string::npos) << mounted;
    EXPECT_NE(mounted.find(" - VolumeLabel           = \"Unknown\""), std::string::npos) << mounted;
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(host.c_str(), &fs), 0);
    char expected[64];
    std::snprintf(expected, sizeof expected, " - Sector(Cluster) Size  = %lu [", static_cast<unsigned long>(fs.f_bsize));
    EXPECT_NE(mounted.find(expected), std::string::npos) << mounted;
    std::snprintf(expected, sizeof expected, " - PartitionSize         = %lu [", static_cast<unsigned long>(fs.f_blocks));
    EXPECT_NE(mounted.find(expected), std::string::npos) << mounted;
    EXPECT_NE(mounted.find("Mount time :"), std::string::npos);
    EXPECT_EQ(dfs_MemManager::GetInstanceNum(), before + 1) << "the mount's own budget";
    std::string again = Run("DFS MOUNT");
    EXPECT_NE(again.find("(0x0EF10002) ##"), std::string::npos) << again;
    EXPECT_NE(again.find(" - VolumeLabel           = "), std::string::npos) << "the report follows";
    std::string memory = Run("DFS DEBUG MEMORY");
    EXPECT_NE(memory.find(" - Memory Allocation Size of the target instance = "), std::string::npos) << memory;

    EXPECT_NE(Run("DFS FORMAT AUTO").find("(0x0E810001) ##"), std::string::npos);
    EXPECT_NE(Run("DFS FLUSH 4").find("## Error:Invalid Parameter (0x00000001) ##"), std::string::npos);
    EXPECT_NE(Run("DFS FLUSH 5").find("Normal(QC)"), std::string::npos);
    EXPECT_NE(Run("DFS UNMOUNT sideways").find("(0x0E810001) ##"), std::string::npos);
    EXPECT_NE(Run("DFS UNMOUNT").find("Success!"), std::string::npos);
    EXPECT_EQ(dfs_MemManager::GetInstanceNum(), before);
    std::string after = Run("DFS DEBUG MEMORY");
    EXPECT_NE(after.find(" * Total Number of instances = " + std::to_string(before + 1)), std::string::npos) << after;
    Run("DFS RMDRV " + std::string(dfs_If::GetCurrent()->GetDriveText()));
}

}  // namespace dfs_console_volume_test
