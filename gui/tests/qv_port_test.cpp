#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "gui/base/qv_arena.h"
#include "gui/qv_port.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"

namespace {

class QvPort : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        sys::set_root((std::filesystem::temp_directory_path() / ("qv-port-" + name + "-" + std::to_string(::getpid())))
                          .string());
        ASSERT_TRUE(hw::ram_init());
    }
    void TearDown() override {
        qvHeap_setRegion(nullptr, 0);  // the heap region QvPort_Init handed on
        std::filesystem::remove_all(sys::root());
    }

    // MEM_Initialize's result and its console output.
    static std::pair<int32_t, std::string> initialize(const MemAreaRecord* record) {
        ::testing::internal::CaptureStdout();
        int32_t result = MEM_Initialize(record);
        return {result, ::testing::internal::GetCapturedStdout()};
    }
};

constexpr uint32_t kFramebuffer = 0x10400000;
constexpr uint32_t kUserspace = 0x11000000;

TEST_F(QvPort, BothAreasMapToTheirRamAndPrintTheirLines) {
    MemAreaRecord record{kFramebuffer, 0x800000, kUserspace, 0x100000};
    auto [result, out] = initialize(&record);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(MEM_GetFramebufferAddr(), hw::ram_ptr(kFramebuffer));
    EXPECT_EQ(MEM_GetFramebufferSize(), 0x800000u);
    EXPECT_EQ(MEM_GetUserAddr(), hw::ram_ptr(kUserspace));
    EXPECT_EQ(MEM_GetUserSize(), 0x100000u);
    char expected[160];
    std::snprintf(expected, sizeof expected, "MEM0001I: framebuffer phys=0x10400000 size=0x00800000 logical=0x%08lx\n"
                  "MEM0002I: userspace phys=0x11000000 size=0x00100000 logical=0x%08lx\n",
                  reinterpret_cast<unsigned long>(hw::ram_ptr(kFramebuffer)),
                  reinterpret_cast<unsigned long>(hw::ram_ptr(kUserspace)));
    EXPECT_EQ(out, expected);
}

TEST_F(QvPort, AnAreaOutsideRamOrEmptyFailsAlone) {
    struct Case {
        MemAreaRecord record;
        bool framebuffer_maps;
        bool userspace_maps;
    };
    const Case cases[] = {
        {{0x08000000, 0x1000, kUserspace, 0x1000}, false, true},                  // below RAM
        {{kFramebuffer, 0, kUserspace, 0x1000}, false, true},                     // empty
        {{kFramebuffer, 0x1000, 0x1fff0000, 0x20000}, true, false},               // runs past the end
        {{kFramebuffer, 0x1000, kUserspace, 0}, true, false},
    };
    for (const Case& c : cases) {
        auto [result, out] = initialize(&c.record);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(out.find("MEM0001I: framebuffer") != std::string::npos, c.framebuffer_maps) << out;
        EXPECT_EQ(out.find("MEM0001E: failed to initialize framebuffer\n") != std::string::npos, !c.framebuffer_maps);
        EXPECT_EQ(out.find("MEM0002I: userspace") != std::string::npos, c.userspace_maps) << out;
        EXPECT_EQ(out.find("MEM0002E: failed to initialize userspace\n") != std::string::npos, !c.userspace_maps);
        EXPECT_EQ(MEM_GetFramebufferAddr() != nullptr, c.framebuffer_maps);
        EXPECT_EQ(MEM_GetUserAddr() != nullptr, c.userspace_maps);
    }
}

TEST_F(QvPort, NullRecordFailsWithBothErrorLines) {
    auto [result, out] = initialize(nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, "MEM0001E: failed to initialize framebuffer\nMEM0002E: failed to initialize userspace\n");
    EXPECT_EQ(MEM_GetFramebufferAddr(), nullptr);
}

TEST_F(QvPort, CopyEngineNeedsTwoMappedScreens) {
    struct Case {
        const MemAreaRecord* record;
        int32_t expected;
    };
    const MemAreaRecord small{kFramebuffer, 2 * QV_PORT_SCREEN_BYTES - 1, kUserspace, 0x1000};
    const MemAreaRecord enough{kFramebuffer, 2 * QV_PORT_SCREEN_BYTES, kUserspace, 0x1000};
    for (const Case& c : {Case{nullptr, 1}, Case{&small, 1}, Case{&enough, 0}}) {
        initialize(c.record);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(QvPort_Init(), c.expected);
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.expected != 0 ? "CPY0001E: failed to initialize copyengine\n" : "");
    }
    // The engine heap is laid over the user area.
    ASSERT_EQ(QvArena_startup(), 0);
    void* p = qvMalloc(64);
    EXPECT_TRUE(reinterpret_cast<uint8_t*>(p) >= MEM_GetUserAddr() &&
                reinterpret_cast<uint8_t*>(p) < MEM_GetUserAddr() + MEM_GetUserSize());
    qvFree(p);
    QvArena_shutdown();
    ASSERT_NE(QvPort_GetFirstCallback(), nullptr);
    ASSERT_NE(QvPort_GetSecondCallback(), nullptr);
    EXPECT_EQ(QvPort_GetFirstCallback()(nullptr), 0);
    EXPECT_EQ(QvPort_GetSecondCallback()(nullptr), 0);
}

}  // namespace
