// The wireless-card identification test.
#include <gtest/gtest.h>

#include "fs/eyefi/eyefi.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace {

const uint8_t kEyeFi[5] = {'E', 'Y', 'E', 'F', 'I'};

TEST(EyeFiId, FiveBytesAndTheBackupSwitchDecide) {
    testkit::fresh_machine("eyefi-id");
    EXPECT_EQ(EyeFi_IsEyeFiId(kEyeFi), 1);
    const uint8_t other[5] = {'E', 'Y', 'E', 'F', 'J'};
    EXPECT_EQ(EyeFi_IsEyeFiId(other), 0);
    EXPECT_EQ(EyeFi_IsEyeFiId(nullptr), 0);
    ASSERT_EQ(Bkup_write(0xD0000, 1), 0);
    EXPECT_EQ(EyeFi_IsEyeFiId(kEyeFi), 0) << "switched off in the backup store";
    ASSERT_EQ(Bkup_write(0xD0000, 0), 0);
    EXPECT_EQ(EyeFi_IsEyeFiId(kEyeFi), 1);
    // The test leaves the store running for every other user.
    EXPECT_GE(Bkup_read(0xD0000), 0);
}

}  // namespace
