/*
 * Tests the application's context calls on a simulated machine: argument refusals, file checks,
 * load queueing, activity, render modes and the scenario stack. Scenes are written as text, turned
 * into bytes by scenegen, and loaded from a file in the machine or straight from memory. One
 * fixture wraps a case in the engine's start and end, and the one derived from it adds an
 * initialised context inside that. Cases run an update after a load before they look for the
 * scene's objects.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gui/qv_engine.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"
#include "tools/scenegen/scenegen.h"

namespace {

// A context's start and its refusals, inside the engine's start and end as the application
// calls them: a context's first allocation starts the engine's heap of its own accord, and only
// the engine's end stops it again, so that the next machine's heap takes the region it is given.
class QvContextInit : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The case's name becomes part of the machine's name, so cases do not share one.
        testkit::fresh_machine("qv-context-" + name);
        ASSERT_EQ(QvEngine_Init(640, 480, 1), QV_OK);
    }
    void TearDown() override { QvEngine_shutdown(); }
};

// The application's names for the engine, as its set-up and screens call them.
class QvContext : public QvContextInit {
protected:
    void SetUp() override {
        QvContextInit::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this test the
        // context would be initialised on an engine that did not start.
        if (HasFatalFailure()) return;
        ASSERT_EQ(QvEngineContext_Init(&context_, 0, 1), QV_OK);
    }
    void TearDown() override {
        // The reverse of SetUp: the context has to go first, because the engine's end stops the
        // heap its memory came from.
        QvEngineContext_Term(&context_);
        QvContextInit::TearDown();
    }

    static void write_file(const std::string& product_path, const std::vector<uint8_t>& bytes) {
        // Binary mode keeps the bytes unchanged, and the stream closes on return, so the file is
        // complete when the caller loads it.
        std::ofstream out(sys::host_path(product_path, true), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> scene(const std::string& text) {
        scenegen::Scene s;
        std::string error;
        // EXPECT does not stop the case: a bad scene text is reported with the parser's message
        // and the case runs on.
        EXPECT_TRUE(scenegen::parse_scene(text, &s, &error)) << error;
        return scenegen::write_qvf(s, &error);
    }

    QvEngineContext context_;
};

// The row {1, 2} has both arguments wrong and fixes which code wins: the mode's, QV_ERR_FAILED.
TEST_F(QvContextInit, FlagAndModeCodes) {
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
        // A new context for each row, so that one row's success cannot make the next look
        // initialised. Term is called on the refused contexts too and has to accept them.
        QvEngineContext context;
        EXPECT_EQ(QvEngineContext_Init(&context, c.flag, c.mode), c.expected) << c.flag << "," << c.mode;
        EXPECT_EQ(QvEngine_isInitialised(&context), c.expected == QV_OK);
        QvEngineContext_Term(&context);
    }
    EXPECT_EQ(QvEngineContext_Init(nullptr, 0, 1), QV_ERR_ARGUMENT);
}

TEST_F(QvContextInit, UninitialisedOrNullContextIsRefusedEverywhere) {
    // Constructed but never given to Init, so it stands for the uninitialised case beside the null
    // one.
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
        // The queries answer with a neutral value, 0 or null, where the calls above give an error
        // code.
        EXPECT_EQ(QvEngineContext_GetActivity(c), 0);
        EXPECT_EQ(QvEngineContext_GetRoot(c), nullptr);
        EXPECT_EQ(SCN_FindObject(c, "_qvroot"), nullptr);
    }
}

TEST_F(QvContext, ResourceAndScenarioFilesMustBeReadable) {
    // The contents do not matter, since no scenario is loaded here; only the length of 100 comes
    // back below.
    write_file("/usr/data/scenarios/app_qvt_rsf.rsf", std::vector<uint8_t>(100, 'r'));
    // A directory with a resource file's name: it exists, but it is not a regular file, so the
    // load must refuse it.
    std::filesystem::create_directories(sys::host_path("/usr/data/scenarios/folder.rsf"));
    EXPECT_EQ(QvEngineContext_LoadResource(&context_, nullptr), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineContext_LoadResource(&context_, "/usr/data/scenarios/missing.rsf"), QV_ERR_RESOURCE);
    EXPECT_EQ(QvEngineContext_LoadResource(&context_, "/usr/data/scenarios/folder.rsf"), QV_ERR_RESOURCE);
    // The three refused loads stored no path, so there is still nothing to measure.
    EXPECT_EQ(QvEngineContext_GetResourceSize(&context_), -1);
    EXPECT_EQ(QvEngineContext_LoadResource(&context_, "/usr/data/scenarios/app_qvt_rsf.rsf"), QV_OK);
    EXPECT_EQ(QvEngineContext_GetResourceSize(&context_), 100);
    EXPECT_EQ(QvEngineContext_LoadScenario(&context_, "/usr/data/scenarios/none.qvf"), QV_ERR_RESOURCE);
}

TEST_F(QvContext, DirectoryAndListAreFixedOnceAScenarioIsQueued) {
    write_file("/usr/data/scenarios/app_top_snr.qvf", scene("scenario t.qvf\nroot frames 1\nend\n"));
    QvScenarioRow rows[] = {{"app_dlg_snr.qvf", {}}};
    QvScenarioList list{0, 1, rows};
    // Given without the final slash, which the next line expects to have been added.
    ASSERT_EQ(QvEngineContext_SetScenarioDir(&context_, "/usr/data/scenarios"), QV_OK);
    EXPECT_STREQ(QvEngineContext_GetScenarioDir(&context_), "/usr/data/scenarios/");
    ASSERT_EQ(QvEngineContext_SetScenarioList(&context_, &list), QV_OK);
    // Nothing is queued yet, so the null list itself is the reason for the refusal:
    // QV_ERR_ARGUMENT, not QV_ERR_LOADED.
    EXPECT_EQ(QvEngineContext_SetScenarioList(&context_, nullptr), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineContext_LoadScenario(&context_, "app_top_snr.qvf"), QV_OK);  // from the directory
    // No update has run since the load call, so a scenario that is merely queued already locks
    // both settings.
    EXPECT_EQ(QvEngineContext_SetScenarioDir(&context_, "/other"), QV_ERR_LOADED);
    EXPECT_EQ(QvEngineContext_SetScenarioList(&context_, &list), QV_ERR_LOADED);
    EXPECT_EQ(QvEngine_processLoads(&context_), 0);
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_RENDER);
    EXPECT_NE(SCN_FindObject(&context_, "_qvroot"), nullptr);
}

TEST_F(QvContext, ActivityFollowsPlayingScenariosThenQueuedEvents) {
    // The root has a single frame, which leaves the clip c as the one thing in the scene that can
    // keep playing.
    write_file("/usr/data/scenarios/a.qvf", scene("scenario a.qvf\nroot frames 1\n clip c frames 3\n end\nend\n"));
    ASSERT_EQ(QvEngineContext_SetRun(&context_, 1), QV_OK);
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 0);
    ASSERT_EQ(QvEngineContext_LoadScenario(&context_, "/usr/data/scenarios/a.qvf"), QV_OK);
    QvEngine_update();
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 2);  // the clip of 3 frames keeps playing
    // Once the clip stops nothing moves, and the next update lets the activity fall from 2 to 0.
    QvEngineObjectEntity_stop(SCN_FindObject(&context_, "c"));
    QvEngine_update();
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 0);
    // Posted with no update after it, so the event stays in the queue. The clip had to be stopped
    // first, because a playing scenario would report 2 and hide the 1.
    ASSERT_EQ(QvEngineContext_PostEvent(&context_, 4042), QV_OK);
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 1);
}

TEST_F(QvContext, ActivitySelectsTheRenderMode) {
    struct Case {
        int32_t state;
        int32_t result;
        int32_t mode;
    };
    // The order of the rows matters: 3 follows a valid 1 and -1 follows a valid 2. The refused
    // states must therefore clear a mode that was selected, not merely find none.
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

TEST_F(QvContext, ScenarioStackPushesNamedScenarios) {
    // Static storage keeps the bytes alive past the body, until TearDown has ended the context
    // that was given pointers to them.
    static std::vector<uint8_t> top;
    static std::vector<uint8_t> dlg;
    top = scene("scenario t.qvf\nroot frames 1\nend\n");
    // Only this scenario has a clip named box, so finding box or not tells which scenario is
    // current.
    dlg = scene("scenario d.qvf\nroot frames 1\n clip box frames 1\n end\nend\n");
    ASSERT_EQ(QvEngine_loadTopScenarioData(&context_, top.data(), static_cast<uint32_t>(top.size())), QV_OK);
    QvEngine_update();
    ASSERT_EQ(QvEngine_loadNamedScenarioData(&context_, dlg.data(), static_cast<uint32_t>(dlg.size()), 256, "dlg",
                                             nullptr, 0), QV_OK);
    // Nothing has been pushed, so a pop on the empty stack is refused.
    EXPECT_EQ(QvEngineContext_PopScenario(&context_), QV_ERR_FAILED);
    // The unknown name must not take a slot either: all ten pushes after it still fit.
    EXPECT_EQ(QvEngineContext_PushScenario(&context_, "none"), QV_ERR_ARGUMENT);
    // The same name may be on the stack many times, so one scenario is enough to fill it.
    for (int32_t i = 0; i < QV_SCENARIO_STACK_MAX; ++i) EXPECT_EQ(QvEngineContext_PushScenario(&context_, "dlg"), QV_OK);
    EXPECT_EQ(QvEngineContext_PushScenario(&context_, "dlg"), QV_ERR_FAILED);  // the 11th
    EXPECT_EQ(QvEngineContext_GetScenarioDepth(&context_), QV_SCENARIO_STACK_MAX);
    EXPECT_NE(SCN_FindObject(&context_, "box"), nullptr);
    // A clip is a movie kind, so the conversion gives back the same object.
    EXPECT_EQ(QvEngineObjectEntity_asMovie(SCN_FindObject(&context_, "box")), SCN_FindObject(&context_, "box"));
    for (int32_t i = 0; i < QV_SCENARIO_STACK_MAX; ++i) EXPECT_EQ(QvEngineContext_PopScenario(&context_), QV_OK);
    EXPECT_EQ(SCN_FindObject(&context_, "box"), nullptr);  // the top scenario's root again
}

// Runs without a fixture, since these settings belong to the engine and need no context; it
// therefore has to start and shut down the engine itself.
TEST(QvEngine, OptionsScreenAndStartFlag) {
    // These three values have to match the engine's build; a mismatch would halt the task instead
    // of failing the case.
    EXPECT_EQ(QvEngine_SetDebugOption(0, 0), QV_OK);
    EXPECT_EQ(QvEngine_SetDebugOption(1, 256), QV_OK);
    EXPECT_EQ(QvEngine_SetDebugOption(2, 129), QV_OK);
    EXPECT_EQ(QvEngine_SetDebugOption(3, 1), QV_OK);  // not an option the engine checks
    EXPECT_EQ(QvEngine_GetDebugOption(1), 256);
    // Refused before the engine's start-up is reached, so the next call is the real start.
    EXPECT_EQ(QvEngine_Init(0, 480, 1), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngine_Init(640, 480, 1), QV_OK);
    EXPECT_EQ(QvEngine_GetScreenWidth(), 640u);
    EXPECT_EQ(QvEngine_GetScreenHeight(), 480u);
    // Start-up sets the flag to 1, so the 0 written next is a visible change.
    EXPECT_EQ(QvEngine_GetStartFlag(), 1);
    QvEngine_SetStartFlag(0);
    EXPECT_EQ(QvEngine_GetStartFlag(), 0);
    QvEngine_shutdown();
}

}  // namespace
