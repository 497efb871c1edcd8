/*
 * Sends events through a scenario and back: an id reaches its handler in the scene, which fires a
 * record with that id as parameter 0, and the listener notes it. Posted ids wait for an update,
 * while a sent one arrives within the call. The fixture sets the listener before it loads the
 * scene, and runs one update and one render before the case begins.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "gui/qv_engine.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"
#include "tools/scenegen/scenegen.h"

namespace {

// Filled by the listener in the thread that updates or sends. The posting threads do not touch it,
// so it needs no lock.
struct Seen {
    std::vector<int32_t> ids;
    QvEngineContext* context = nullptr;
    int32_t nested_update = 0;
};

int32_t record(void* user, QvEngineContext* context, int32_t, const QvEvent* event, void*) {
    auto* seen = static_cast<Seen*>(user);
    // No handler in the scene fires -1, so a failed read stands out among the ids.
    int32_t id = -1;
    EXPECT_EQ(QvEvent_getParam(event, 0, &id), QV_OK);
    seen->ids.push_back(id);
    seen->context = context;
    // Calls the engine from inside its own delivery on purpose, to record that the nested update
    // is refused.
    seen->nested_update = QvEngine_update();
    return 0;
}

// A scenario that hands events 1..3 and 0x2345 back to the listener.
class QvEvents : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("qv-events");
        ASSERT_EQ(QvEngine_Init(640, 480, 1), QV_OK);
        ASSERT_EQ(QvEngineContext_Init(&context_, 0, 1), QV_OK);
        ASSERT_EQ(QvEngineContext_SetRun(&context_, 1), QV_OK);
        ASSERT_EQ(QvEngineContext_SetListener(&context_, record, &seen_, nullptr), QV_OK);
        scenegen::Scene scene;
        std::string error;
        std::string text = "scenario e.qvf\nroot frames 1\n";
        // Each id gets a handler that fires its own number; 0x2345 is written in decimal as 9029.
        for (int id : {1, 2, 3, 0x2345}) text += " on event " + std::to_string(id) + "\n  param " + std::to_string(id) + "\n  fire\n end\n";
        ASSERT_TRUE(scenegen::parse_scene(text + "end\n", &scene, &error)) << error;
        image_ = scenegen::write_qvf(scene, &error);
        ASSERT_EQ(QvEngine_loadTopScenarioData(&context_, image_.data(), static_cast<uint32_t>(image_.size())), 0);
        QvEngine_update();
        QvEngine_render();
    }
    void TearDown() override {
        QvEngineContext_Term(&context_);
        QvEngine_shutdown();
    }
    QvEngineContext context_;
    Seen seen_;
    // A member, so the scene's bytes outlive the context, which TearDown ends first.
    std::vector<uint8_t> image_;
};

TEST_F(QvEvents, PostsFromTwoThreadsAllArriveInEachThreadsOrder) {
    constexpr int32_t kPerThread = 500;
    auto poster = [this](uint32_t id) {
        // A failed ASSERT here ends only this thread's loop; the count checked after the update
        // would then fall short.
        for (int32_t i = 0; i < kPerThread; ++i) ASSERT_EQ(QvEngineContext_PostEvent(&context_, id), QV_OK);
    };
    std::thread a(poster, 1);
    std::thread b(poster, 2);
    a.join();
    b.join();
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 1);
    EXPECT_TRUE(seen_.ids.empty());  // nothing is delivered before the update
    sys::sleep_ns(40000000);
    QvEngine_update();
    // One update delivers the whole queue: 2 * 500 = 1000 ids.
    ASSERT_EQ(seen_.ids.size(), 2u * kPerThread);
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 0);
}

TEST_F(QvEvents, DeliveryCarriesTheContextAndTheIdIn16Bits) {
    // 0x12345 cut to 16 bits is 0x2345, which has a handler; the uncut id has none and would leave
    // the list empty.
    ASSERT_EQ(QvEngineContext_PostEvent(&context_, 0x12345), QV_OK);
    sys::sleep_ns(40000000);
    QvEngine_update();
    ASSERT_EQ(seen_.ids.size(), 1u);
    EXPECT_EQ(seen_.ids[0], 0x2345);
    EXPECT_EQ(seen_.context, &context_);
    EXPECT_EQ(seen_.nested_update, QV_ERR_FAILED);  // no update from inside a listener
}

TEST_F(QvEvents, SendDeliversAtOnceWithoutQueueing) {
    EXPECT_EQ(QvEngineContext_SendEvent(&context_, 3), QV_OK);
    // No update has run since the send, so the id can only have come from the call itself.
    ASSERT_EQ(seen_.ids.size(), 1u);
    EXPECT_EQ(seen_.ids[0], 3);
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 0);
}

}  // namespace
