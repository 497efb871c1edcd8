/*
 * Checks where the engine heap ends up after QvPort_Init, with and without mapped regions, and
 * that both drawing callbacks succeed. The arena is started after QvPort_Init, because one already
 * started keeps its region, and is shut down before TearDown takes the region back.
 */
#include <gtest/gtest.h>

#include "gui/base/qv_arena.h"
#include "gui/qv_port.h"
#include "platform/hw/hw.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr uint32_t kFramebuffer = 0x10400000;
constexpr uint32_t kUserspace = 0x11000000;

class QvPort : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("qv-port-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    void TearDown() override { qvHeap_setRegion(nullptr, 0); }  // the heap region QvPort_Init handed on
};

TEST_F(QvPort, TheEngineHeapLiesOverTheUserRegionAndFramesArePresented) {
    MemParams p{kFramebuffer, 0x800000, kUserspace, 0x100000};
    ASSERT_EQ(MEM_Initialize(&p), 0);
    // The simulated machine has no copy engine: the software path draws.
    EXPECT_EQ(QvPort_Init(), 1);
    ASSERT_EQ(QvArena_startup(), 0);
    void* block = qvMalloc(64);
    auto* user = static_cast<uint8_t*>(MEM_UserAddr());
    EXPECT_TRUE(static_cast<uint8_t*>(block) >= user && static_cast<uint8_t*>(block) < user + MEM_UserSize());
    qvFree(block);
    QvArena_shutdown();
    // A marked off-screen pixel has to appear at the same index on screen once the first callback
    // has copied the buffer.
    MEM_OffScrAddr()[12345] = 0xF80F;
    ASSERT_NE(QvPort_GetFirstCallback(), nullptr);
    EXPECT_EQ(QvPort_GetFirstCallback()(nullptr), 0);
    EXPECT_EQ(MEM_OnScrAddr()[12345], 0xF80F);
    ASSERT_NE(QvPort_GetSecondCallback(), nullptr);
    EXPECT_EQ(QvPort_GetSecondCallback()(nullptr), 0);
}

TEST_F(QvPort, WithoutMappedRegionsTheHeapIsLeftAlone) {
    // The 1 comes from the copy engine, as in the mapped case; unmapped regions add no error of
    // their own.
    EXPECT_EQ(QvPort_Init(), 1);
    ASSERT_EQ(QvArena_startup(), 0);
    void* block = qvMalloc(64);
    EXPECT_EQ(hw::ram_phys(block), 0u);  // the arena's own block, not the simulated RAM
    qvFree(block);
    QvArena_shutdown();
}

}  // namespace
