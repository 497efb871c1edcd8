// Fake mode: the two card kinds swap places in paths and type codes.
#include <gtest/gtest.h>

#include <string>

#include "fs/mediamount/mediamount.h"

namespace {

// Copies the answer into a string before the local buffer goes. Results here must fit in 31
// characters, since the call cuts at the size it is given.
std::string fake(const char* path) {
    char out[32];
    MediaDetect_GetFakePath(path, out, sizeof out);
    return out;
}

TEST(FakeMode, PathsSwapOnlyInTheSwappingModes) {
    MediaDetect_SetFakeMode(0);
    EXPECT_EQ(fake("/dev/vx/DCIM"), "/dev/vx/DCIM");
    MediaDetect_SetFakeMode(1);
    EXPECT_EQ(fake("/dev/vx"), "/dev/mmca");
    EXPECT_EQ(fake("/dev/vx/DCIM"), "/dev/mmca/DCIM");
    EXPECT_EQ(fake("/dev/mmca/X"), "/dev/vx/X");
    // The device name has to match as a whole path component: "/dev/vxm" begins with "/dev/vx" yet
    // stays as it is, even in mode 1.
    EXPECT_EQ(fake("/dev/vxm/X"), "/dev/vxm/X");
    EXPECT_EQ(fake("A:\\X"), "A:\\X");
    // Six bytes hold five characters and the terminator, so the swapped "/dev/mmca" is cut to
    // "/dev/".
    char small[6];
    MediaDetect_GetFakePath("/dev/vx", small, sizeof small);
    EXPECT_STREQ(small, "/dev/");
    // The mode outlives a call, so it goes back to 0 for whatever runs next in this process.
    MediaDetect_SetFakeMode(0);
}

TEST(FakeMode, TypeCodesFollowTheMode) {
    struct Case {
        int32_t mode;
        uint16_t type, out_type, out_sub;
    };
    // Modes 1 and 5 turn 0x80xx codes into 0x84xx and mode 2 turns them back. The last two rows
    // expect no change: mode 0, and a type outside both groups.
    const Case cases[] = {{1, 0x8000, 0x8400, 0x9000}, {5, 0x8003, 0x8401, 0x9000}, {2, 0x8400, 0x8000, 0x8000},
                          {2, 0x8401, 0x8003, 0x8004},  {2, 0x8402, 0x8002, 0x8004}, {0, 0x8000, 0x8000, 0x1234},
                          {1, 0x0400, 0x0400, 0x1234}};
    for (const Case& c : cases) {
        MediaDetect_SetFakeMode(c.mode);
        // The subtype starts as 0x1234, a value no conversion yields, so finding it afterwards
        // proves the call left it alone.
        uint16_t t = c.type, s = 0x1234;
        MediaDetect_GetFakeType(&t, &s);
        EXPECT_EQ(t, c.out_type) << c.mode << " " << c.type;
        EXPECT_EQ(s, c.out_sub) << c.mode << " " << c.type;
    }
    MediaDetect_SetFakeMode(0);
}

}  // namespace
