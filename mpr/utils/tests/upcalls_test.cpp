// The media runtime's calls into the media core's top, as a program without the core sees them.
#include <gtest/gtest.h>

#include <vector>

#include "mpr/utils/mpr_upcalls.h"

namespace {

std::vector<UInt32> s_sunk;

UInt32 sink(UInt32 kind) {
    s_sunk.push_back(kind);
    return kind;
}

TEST(MprUpcalls, ASelfCheckCodeGoesToTheInstalledSinkAndWithoutOneIsDropped) {
    const MprUpcalls before = MprUtil_Upcalls();
    MprUtil_SetUpcalls(MprUpcalls{});
    EXPECT_EQ(MprUtil_IssueSelfCheckCode(4), 4u) << "the kind comes back also without a sink";

    MprUpcalls upcalls{};
    upcalls.issue_self_check_code = sink;
    MprUtil_SetUpcalls(upcalls);
    EXPECT_EQ(MprUtil_Upcalls().issue_self_check_code, &sink);
    s_sunk.clear();
    EXPECT_EQ(MprUtil_IssueSelfCheckCode(1), 1u);
    EXPECT_EQ(MprUtil_IssueSelfCheckCode(4), 4u);
    EXPECT_EQ(s_sunk, (std::vector<UInt32>{1, 4}));
    MprUtil_SetUpcalls(before);
}

}  // namespace
