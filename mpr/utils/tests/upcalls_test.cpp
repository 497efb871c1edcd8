// The media runtime's calls into the media core's top, as a program without the core sees them.
#include <gtest/gtest.h>

#include <cstring>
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

UInt8 s_area[64];

UInt32 one_area(UInt32 id, UInt32* physical, void** logical, UInt32* size) {
    *physical = id == 1 ? 0x1000 : 0;
    *logical = id == 1 ? s_area : nullptr;
    *size = id == 1 ? sizeof s_area : 0;
    return *size;
}

bool in_area(const void* logical, UInt32 length) {
    auto p = static_cast<const UInt8*>(logical);
    return p >= s_area && p + length <= s_area + sizeof s_area;
}

TEST(MprUpcalls, TheWorkAreasAndSharedMemoryComeFromTheInstalledMemoryMapAndWithoutOneAreNone) {
    const MprUpcalls before = MprUtil_Upcalls();
    MprUtil_SetUpcalls(MprUpcalls{});
    UInt32 physical = 7, size = 7;
    void* logical = s_area;
    EXPECT_EQ(MprUtil_GetWorkArea(1, &physical, &logical, &size), 0u);
    EXPECT_EQ(physical, 0u);
    EXPECT_EQ(logical, nullptr);
    EXPECT_EQ(size, 0u) << "no memory map: no work area, the console writes to standard output";
    EXPECT_FALSE(MprUtil_IsSharedMemory(s_area, 4));

    MprUpcalls upcalls{};
    upcalls.get_work_area = one_area;
    upcalls.is_shared_memory = in_area;
    MprUtil_SetUpcalls(upcalls);
    EXPECT_EQ(MprUtil_GetWorkArea(1, &physical, &logical, &size), sizeof s_area);
    EXPECT_EQ(logical, s_area);
    EXPECT_EQ(physical, 0x1000u);
    EXPECT_EQ(MprUtil_GetWorkArea(0, &physical, &logical, &size), 0u);
    EXPECT_TRUE(MprUtil_IsSharedMemory(s_area + 8, 8));
    EXPECT_FALSE(MprUtil_IsSharedMemory(s_area + 60, 8)) << "a range that runs past the area";
    MprUtil_SetUpcalls(before);
}

const char* no_name() { return nullptr; }
const char* a_name() {
    static const char name[13] = "DSC-X1";
    return name;
}

TEST(MprUpcalls, TheProductNameComesFromTheInstalledLookupAndWithoutOneIsThirteenZeros) {
    const MprUpcalls before = MprUtil_Upcalls();
    // (the lookup installed, none, one that answers null)
    const struct {
        const char* (*lookup)();
        const char* name;
    } cases[] = {{a_name, "DSC-X1"}, {nullptr, ""}, {no_name, ""}};
    for (const auto& c : cases) {
        MprUpcalls upcalls{};
        upcalls.product_name = c.lookup;
        MprUtil_SetUpcalls(upcalls);
        const char* name = MprUtil_ProductName();
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name);
        // The readers take twelve characters and the end, whatever the name's length.
        for (size_t i = std::strlen(c.name); i < 13; ++i) EXPECT_EQ(name[i], '\0') << c.name << " at " << i;
    }
    MprUtil_SetUpcalls(before);
}

}  // namespace
