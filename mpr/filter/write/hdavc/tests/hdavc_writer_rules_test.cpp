// The AVCHD writer's code tables and its graphics-type and remaining-capacity mappings.
#include <gtest/gtest.h>

#include "mpr/filter/write/hdavc/hdavc_writer_rules.h"

namespace hdavc_writer_rules_test {

// Pins the writer's mappings with literal values, at the edges of what each accepts and just
// outside. Error conversion keeps 0 as success and returns the caller's default for a code it does
// not know.
TEST(HdAvcWriterRules, CodesModesAndChannels) {
    EXPECT_EQ(hdavcw::ConvIfoErr(0, 0x5a000106), 0u);
    EXPECT_EQ(hdavcw::ConvIfoErr(0xa0400002, 0x5a000106), 0x56000704u);
    EXPECT_EQ(hdavcw::ConvIfoErr(0xa0510024, 0x5a000106), 0x5a000106u) << "unmapped: the default";
    EXPECT_EQ(hdavcw::ConvDfsErr(0xef00011, 0x5a000201), 0x56000705u);
    EXPECT_EQ(hdavcw::ConvDfsErr(0xe800007, 0x5a000201), 0x56000603u);
    EXPECT_EQ(hdavcw::ConvDfsErr(0xe100004, 0x5a000201), 0x5a000201u);
    const UInt32 pg[][2] = {{0, 0}, {4, 4}, {5, 0}, {255, 0}};
    for (const auto& r : pg) EXPECT_EQ(hdavcw::PgTypeForDatabase(r[0]), r[1]) << r[0];
    // The index does not follow the mode's order: 16 to 18 give 5 to 7, while 19 to 23 count down
    // from 4 to 0. 255 means no index.
    const UInt32 modes[][2] = {{15, 255}, {16, 5}, {17, 6}, {18, 7}, {19, 4}, {20, 3}, {21, 2}, {22, 1}, {23, 0}, {24, 255}};
    for (const auto& r : modes) EXPECT_EQ(hdavcw::RemcapModeIndex(r[0]), r[1]) << r[0];
    EXPECT_EQ(hdavcw::RemcapChannelIndex(2), 0);
    EXPECT_EQ(hdavcw::RemcapChannelIndex(6), 1);
    EXPECT_EQ(hdavcw::RemcapChannelIndex(1), -1);
}

}  // namespace hdavc_writer_rules_test
