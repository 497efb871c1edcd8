// The media core library's calls over the flash backup service, on the flash backup tests'
// machine.
#include <gtest/gtest.h>

#include "flashbackup/engine/tests/flash_machine.h"
#include "mpr/mprif/mpr_lib.h"

namespace fbtest {
namespace {

using MprLibFlash = FlashMachine;

// The media core library's checks and erase of the partition, as the feature core's utility
// command runs them.
TEST_F(MprLibFlash, TheMediaCoreLibraryChecksAndErasesThePartition) {
    Start(8);  // a small partition: the erase walks every block
    ASSERT_EQ(StartEngine(), 0);
    int h = 0, id = 0;
    UInt32 r = 0;
    ASSERT_EQ(DvdFlashBackupLib::CreateSector(0x50, FBS_ID_NO_CHECK, kB, kB, &h, &id), 0);
    auto a = pattern(2048, 9);
    ASSERT_EQ(DvdFlashBackupLib::AddSectorData(h, 2048, a.data(), &r), 0);
    EXPECT_EQ(MprLib_CheckFlashBackupStatus(), MPR::ER_OK);
    EXPECT_EQ(MprLib_CheckPartitionAllBlockErased(), MPR::ER_FAILED) << "blocks in use";
    EXPECT_EQ(MprLib_PartitionAllBlockErase(), MPR::ER_OK);
    EXPECT_EQ(MprLib_CheckPartitionAllBlockErased(), MPR::ER_OK);
    EXPECT_EQ(MprLib_CheckFlashBackupStatus(), MPR::ER_FAILED) << "no control information after the erase";
}

}  // namespace
}  // namespace fbtest
