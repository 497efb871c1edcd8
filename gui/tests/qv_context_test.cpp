#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gui/qv_engine.h"
#include "platform/sys/sys.h"

namespace {

class QvContext : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string leaf = "qv-context-" + name + "-" + std::to_string(::getpid());
        sys::set_root((std::filesystem::temp_directory_path() / leaf).string());
        ASSERT_EQ(QvEngineContext_Init(&context_, 0, 1), QV_OK);
    }
    void TearDown() override {
        QvEngineContext_Term(&context_);
        std::filesystem::remove_all(sys::root());
    }

    // Writes a product file of `size` bytes in the sandbox.
    static void write_file(const std::string& product_path, size_t size) {
        std::ofstream out(sys::host_path(product_path, true), std::ios::binary);
        out << std::string(size, 'r');
    }

    QvEngineContext context_;
};

TEST(QvContextInit, FlagAndModeCodes) {
    struct Case {
        int32_t flag;
        int32_t mode;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 1, QV_OK},           {0, 0, QV_ERR_FAILED}, {0, 2, QV_ERR_FAILED},
        {1, 1, QV_ERR_RESERVED}, {1, 2, QV_ERR_FAILED}, {-1, 1, QV_ERR_RESERVED},
    };
    for (const Case& c : cases) {
        QvEngineContext context;
        EXPECT_EQ(QvEngineContext_Init(&context, c.flag, c.mode), c.expected) << c.flag << "," << c.mode;
        EXPECT_EQ(context.state != nullptr, c.expected == QV_OK);
        QvEngineContext_Term(&context);
    }
    EXPECT_EQ(QvEngineContext_Init(nullptr, 0, 1), QV_ERR_ARGUMENT);
}

TEST(QvContextInit, UninitialisedOrNullContextIsRefusedEverywhere) {
    QvEngineContext none;
    for (QvEngineContext* c : {static_cast<QvEngineContext*>(nullptr), &none}) {
        EXPECT_EQ(QvEngineContext_SetRun(c, 1), QV_ERR_ARGUMENT);
        EXPECT_EQ(QvEngineContext_SetListener(c, nullptr, nullptr, nullptr), QV_ERR_ARGUMENT);
        EXPECT_EQ(QvEngineContext_LoadResource(c, "/x"), QV_ERR_ARGUMENT);
        EXPECT_EQ(QvEngineContext_SetScenarioDir(c, "/x"), QV_ERR_ARGUMENT);
        EXPECT_EQ(QvEngineContext_LoadScenario(c, "/x"), QV_ERR_ARGUMENT);
        EXPECT_EQ(QvEngineContext_PostEvent(c, 1), QV_ERR_ARGUMENT);
        EXPECT_EQ(QvEngineContext_SendEvent(c, 1), QV_ERR_ARGUMENT);
        EXPECT_EQ(QvEngineContext_PushScenario(c, "dlg"), QV_ERR_ARGUMENT);
        EXPECT_EQ(QvEngineContext_PopScenario(c), QV_ERR_ARGUMENT);
        EXPECT_EQ(QvEngineContext_GetActivity(c), 0);
        EXPECT_EQ(QvEngineContext_GetRoot(c), nullptr);
    }
}

TEST_F(QvContext, LoadResourceReadsTheWholeFile) {
    write_file("/usr/data/scenarios/app_qvt_rsf.rsf", 10000);  // more than one read
    write_file("/usr/data/scenarios/empty.rsf", 0);
    std::filesystem::create_directories(sys::host_path("/usr/data/scenarios/folder.rsf"));
    struct Case {
        const char* path;
        int32_t expected;
        int64_t size_after;
    };
    const Case cases[] = {
        {nullptr, QV_ERR_ARGUMENT, -1},
        {"/usr/data/scenarios/missing.rsf", QV_ERR_RESOURCE, -1},
        {"/usr/data/scenarios/folder.rsf", QV_ERR_RESOURCE, -1},
        {"/usr/data/scenarios/app_qvt_rsf.rsf", QV_OK, 10000},
        {"/usr/data/scenarios/missing.rsf", QV_ERR_RESOURCE, 10000},  // a failed load keeps the last one
        {"/usr/data/scenarios/empty.rsf", QV_OK, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QvEngineContext_LoadResource(&context_, c.path), c.expected) << (c.path ? c.path : "null");
        EXPECT_EQ(QvEngineContext_GetResourceSize(&context_), c.size_after);
    }
}

TEST_F(QvContext, ScenarioDirGetsOneSlash) {
    struct Case {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {
        {"/usr/data/scenarios/", "/usr/data/scenarios/"},
        {"/usr/data/scenarios", "/usr/data/scenarios/"},
        {"", "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QvEngineContext_SetScenarioDir(&context_, c.given), QV_OK);
        EXPECT_STREQ(QvEngineContext_GetScenarioDir(&context_), c.stored);
    }
    EXPECT_EQ(QvEngineContext_SetScenarioDir(&context_, nullptr), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineContext_SetScenarioList(&context_, nullptr), QV_ERR_ARGUMENT);
}

TEST_F(QvContext, DirectoryAndListAreFixedOnceAScenarioLoaded) {
    write_file("/usr/data/scenarios/app_top_snr.qvf", 64);
    write_file("/usr/data/scenarios/app_dlg_snr.qvf", 64);
    QvScenarioRow rows[] = {{"app_dlg_snr.qvf", {}}};
    QvScenarioList list{0, 1, rows};
    ASSERT_EQ(QvEngineContext_SetScenarioDir(&context_, "/usr/data/scenarios"), QV_OK);
    ASSERT_EQ(QvEngineContext_SetScenarioList(&context_, &list), QV_OK);
    EXPECT_EQ(QvEngineContext_LoadScenario(&context_, nullptr), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineContext_LoadScenario(&context_, "/usr/data/scenarios/none.qvf"), QV_ERR_RESOURCE);
    // A failed load loads nothing: the directory may still change.
    EXPECT_EQ(QvEngineContext_SetScenarioDir(&context_, "/usr/data/scenarios/"), QV_OK);
    EXPECT_EQ(QvEngineContext_LoadScenario(&context_, "/usr/data/scenarios/app_top_snr.qvf"), QV_OK);
    EXPECT_EQ(QvEngineContext_SetScenarioDir(&context_, "/other"), QV_ERR_LOADED);
    EXPECT_EQ(QvEngineContext_SetScenarioList(&context_, &list), QV_ERR_LOADED);
    EXPECT_EQ(QvEngineContext_SetScenarioDir(&context_, nullptr), QV_ERR_ARGUMENT);
    EXPECT_STREQ(QvEngineContext_GetScenarioDir(&context_), "/usr/data/scenarios/");
    // A bare name is taken from the directory.
    EXPECT_EQ(QvEngineContext_LoadScenario(&context_, "app_dlg_snr.qvf"), QV_OK);
    EXPECT_EQ(QvEngineContext_LoadScenario(&context_, "app_top_snr"), QV_ERR_RESOURCE);
}

TEST_F(QvContext, ActivityFollowsPlayingScenariosThenQueuedEvents) {
    write_file("/usr/data/scenarios/app_top_snr.qvf", 16);
    ASSERT_EQ(QvEngineContext_SetRun(&context_, 1), QV_OK);
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 0);
    ASSERT_EQ(QvEngineContext_LoadScenario(&context_, "/usr/data/scenarios/app_top_snr.qvf"), QV_OK);
    ASSERT_EQ(QvEngineContext_PostEvent(&context_, 4042), QV_OK);
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 2);  // playing wins over queued events
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_RENDER);
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 0);  // first frame shown, queue delivered
    ASSERT_EQ(QvEngineContext_PostEvent(&context_, 4042), QV_OK);
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 1);
    // A context that is not running keeps its events.
    ASSERT_EQ(QvEngineContext_SetRun(&context_, 0), QV_OK);
    QvEngine_update();
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 1);
}

TEST_F(QvContext, ActivitySelectsTheRenderMode) {
    struct Case {
        int32_t state;
        int32_t result;
        int32_t mode;
    };
    const Case cases[] = {
        {0, QV_OK, QV_RENDER_MODE_ON_CHANGE}, {2, QV_OK, QV_RENDER_MODE_CONTINUOUS},
        {1, QV_OK, QV_RENDER_MODE_ON_CHANGE}, {3, QV_ERR_FAILED, QV_RENDER_MODE_NONE},
        {2, QV_OK, QV_RENDER_MODE_CONTINUOUS}, {-1, QV_ERR_FAILED, QV_RENDER_MODE_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QvEngine_SetActivity(&context_, c.state), c.result) << c.state;
        EXPECT_EQ(QvEngine_GetRenderMode(), c.mode) << c.state;
    }
}

TEST_F(QvContext, ScenarioStackPushesAndPops) {
    EXPECT_EQ(QvEngineContext_PopScenario(&context_), QV_ERR_FAILED);
    EXPECT_EQ(QvEngineContext_PushScenario(&context_, nullptr), QV_ERR_ARGUMENT);
    for (int32_t i = 0; i < QV_SCENARIO_STACK_MAX; ++i) {
        EXPECT_EQ(QvEngineContext_PushScenario(&context_, "dlg"), QV_OK);
    }
    EXPECT_EQ(QvEngineContext_PushScenario(&context_, "play"), QV_ERR_FAILED);
    EXPECT_EQ(QvEngineContext_GetScenarioDepth(&context_), QV_SCENARIO_STACK_MAX);
    EXPECT_EQ(QvEngineContext_GetRoot(&context_), nullptr);
    for (int32_t i = 0; i < QV_SCENARIO_STACK_MAX; ++i) EXPECT_EQ(QvEngineContext_PopScenario(&context_), QV_OK);
    EXPECT_EQ(QvEngineContext_PopScenario(&context_), QV_ERR_FAILED);
}

TEST(QvEngine, OptionsScreenAndStartFlag) {
    EXPECT_EQ(QvEngine_SetDebugOption(0, 0), QV_OK);
    EXPECT_EQ(QvEngine_SetDebugOption(1, 256), QV_OK);
    EXPECT_EQ(QvEngine_SetDebugOption(2, 129), QV_OK);
    EXPECT_EQ(QvEngine_SetDebugOption(3, 1), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngine_SetDebugOption(-1, 1), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngine_GetDebugOption(1), 256);
    EXPECT_EQ(QvEngine_GetDebugOption(2), 129);
    EXPECT_EQ(QvEngine_Init(0, 480, 1), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngine_Init(640, 480, 1), QV_OK);
    EXPECT_EQ(QvEngine_GetScreenWidth(), 640u);
    EXPECT_EQ(QvEngine_GetScreenHeight(), 480u);
    QvEngine_SetStartFlag(1);
    EXPECT_EQ(QvEngine_GetStartFlag(), 1);
    QvEngine_SetStartFlag(0);
    EXPECT_EQ(QvEngine_GetStartFlag(), 0);
}

}  // namespace
