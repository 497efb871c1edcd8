/*
 * Checks how the engine's update call paces frames: how many ticks or idles one update gives in
 * timing modes 2, 3 and 4, after a wait of known length. One counter is handed to both a tick and
 * an idle callback, and the tests read it after each update. A test calls start() or sets the mode
 * and rate itself, waits, updates and compares. The last tests cover update results, the update
 * policy and the argument checks of the init calls.
 */
#include "gui/engine/tests/engine_fixture.h"

namespace {

using enginetest::Engine;

struct Counter {
    int ticks = 0;
    int idles = 0;
    int nested = 0;
    bool reenter = false;
};
// With reenter set, the tick calls the update it is running inside and keeps the result. The
// recursion ends because the engine refuses the inner call with QV_ERR_FAILED before another tick
// runs.
void count_tick(void* user, void*) {
    auto* c = static_cast<Counter*>(user);
    ++c->ticks;
    if (c->reenter) c->nested = QvEngine_update();
}
void count_idle(void* user, void*) { ++static_cast<Counter*>(user)->idles; }

class Frames : public Engine {
protected:
    void SetUp() override {
        Engine::SetUp();
        ASSERT_EQ(QvEngine_addTickCallback(count_tick, &counter_, nullptr), 0);
        ASSERT_EQ(QvEngine_addIdleCallback(count_idle, &counter_, nullptr), 0);
    }
    // The callbacks are taken off by the same function and pointer pair that registered them,
    // before the base fixture shuts down and counter_ goes away.
    void TearDown() override {
        QvEngine_removeCallback(count_tick, &counter_);
        QvEngine_removeCallback(count_idle, &counter_);
        Engine::TearDown();
    }
    // Starts mode `mode` at 30 frames a second: the first update restarts the timeline.
    void start(uint32_t mode) {
        QvEngine_clearTimingMode();
        QvEngine_setTimingMode(mode);
        QvEngine_setFrameRate(30);
        QvEngine_update();
        // Wipes whatever the restarting update counted, so a test sees only its own frames.
        counter_ = Counter{};
    }
    void wait_ms(int64_t ms) { sys::sleep_ns(ms * 1000000); }
    Counter counter_;
    std::vector<uint8_t> image_;  // a memory image stays the caller's while loaded
};

TEST_F(Frames, CatchUpRunsEveryDueFrame) {
    start(2);
    wait_ms(100);
    QvEngine_update();
    EXPECT_EQ(counter_.ticks, 3);  // 100 ms at 33.33 ms a frame
    wait_ms(2500);
    counter_ = Counter{};
    QvEngine_update();
    EXPECT_EQ(counter_.ticks, 1);  // more than 2 s late: one frame and the timeline jumps
    // 40 ms is one period and a bit. A single tick here shows that the 75 or so frames missed in
    // the 2500 ms were discarded, not postponed.
    wait_ms(40);
    counter_ = Counter{};
    QvEngine_update();
    EXPECT_EQ(counter_.ticks, 1);
}

TEST_F(Frames, DropModeRunsOneFrameAndAbsorbsTheRest) {
    start(3);
    wait_ms(100);
    QvEngine_update();
    EXPECT_EQ(counter_.ticks, 1);
    // 34 ms is just over one period of 33.33 ms, so exactly one new frame is due. If the two
    // frames dropped above were still owed, a catch-up would show here.
    wait_ms(34);
    counter_ = Counter{};
    QvEngine_update();
    EXPECT_EQ(counter_.ticks, 1);  // the dropped frames are not run later
}

TEST_F(Frames, AnEarlyUpdateIdlesUntilAFrameIsForced) {
    start(2);
    wait_ms(5);
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_IDLE);
    EXPECT_EQ(counter_.ticks, 0);
    EXPECT_EQ(counter_.idles, 1);
    // The clock is still short of the next frame, so the tick below comes from the force alone.
    // The idle count stays at 1 because an update that runs a frame does not idle as well.
    QvEngine_forceFrame();
    QvEngine_update();
    EXPECT_EQ(counter_.ticks, 1);
    EXPECT_EQ(counter_.idles, 1);
}

TEST_F(Frames, OneFramePerUpdateAlsoWhenEarly) {
    start(4);
    for (int i = 0; i < 3; ++i) {
        // Three waits of 1 ms stay far below one period, yet mode 4 ticks on every update.
        wait_ms(1);
        QvEngine_update();
    }
    EXPECT_EQ(counter_.ticks, 3);
    EXPECT_EQ(counter_.idles, 0);
}

TEST_F(Frames, UpdateOutcomesAndReentry) {
    start(4);
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_NOTHING);  // no scenario, no context
    std::vector<uint8_t>& image = image_ = scene_bytes("scenario a.qvf\nroot frames 3\n clip c frames 2\n end\nend\n");
    ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image.data(), static_cast<uint32_t>(image.size())), 0);
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_RENDER);  // the scene was placed
    EXPECT_EQ(QvEngine_render(), 0);
    counter_.reenter = true;
    // Needs no wait: mode 4 ticks on each update, so the nested call is sure to happen.
    QvEngine_update();
    EXPECT_EQ(counter_.nested, QV_ERR_FAILED);
    counter_.reenter = false;
    QvEngine_suspend();
    counter_ = Counter{};
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_NOTHING);
    EXPECT_EQ(counter_.ticks + counter_.idles, 0);
    QvEngine_resume();
}

TEST_F(Frames, TheFirstRateWinsAndTheSameRateRestarts) {
    QvEngine_clearTimingMode();
    QvEngine_setTimingMode(2);
    QvEngine_setFrameRate(30);
    QvEngine_update();
    // At 25 a second a frame lasts 40 ms and 100 ms would give 2 ticks, so the 3 expected below
    // tells the two rates apart.
    QvEngine_setFrameRate(25);
    wait_ms(100);
    counter_ = Counter{};
    QvEngine_update();
    EXPECT_EQ(counter_.ticks, 3);  // still 30 a second
    QvEngine_setFrameRate(30);     // restarts: the next update runs one frame at once
    counter_ = Counter{};
    QvEngine_update();
    EXPECT_EQ(counter_.ticks, 1);
}

TEST_F(Frames, UpdatePolicyFollowsTheActivity) {
    struct Case {
        int32_t activity;
        int32_t result;
        int32_t policy;
    };
    // The order matters, since each row starts from the policy the one before left: activity 1 has
    // to bring 2 back to 0. Activities 3 and -1 return an error but still leave the policy at 3.
    const Case cases[] = {{0, 0, 0}, {2, 0, 2}, {1, 0, 0}, {3, QV_ERR_FAILED, 3}, {-1, QV_ERR_FAILED, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(QvEngine_setUpdatePolicy(&engine_, c.activity), c.result) << c.activity;
        EXPECT_EQ(QvEngine_getUpdatePolicy(), c.policy) << c.activity;
    }
}

TEST_F(Frames, InitChecksVersionAndReserved) {
    QvEngine other;
    EXPECT_EQ(QvEngine_init(&other, 0, 2), QV_ERR_FAILED);
    EXPECT_EQ(QvEngine_init(&other, 1, 1), QV_ERR_RESERVED);
    EXPECT_EQ(QvEngine_initWithRenderer(&other, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 1), QV_ERR_ARGUMENT);
    // The directory is stored with a slash added at its end. Once a scenario is loaded it can no
    // longer be changed, hence QV_ERR_STATE below.
    EXPECT_EQ(QvEngine_setScenarioDirectory(&engine_, "/usr/data/scenarios"), 0);
    EXPECT_STREQ(engine_.scenarioDirectory, "/usr/data/scenarios/");
    std::vector<uint8_t>& image = image_ = scene_bytes("scenario a.qvf\nroot frames 1\nend\n");
    QvEngine_loadTopScenarioData(&engine_, image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_EQ(QvEngine_setScenarioDirectory(&engine_, "/x"), QV_ERR_STATE);
    EXPECT_STREQ(QvEngine_getVersion(), "2.2.0.1012171933");
}

}  // namespace
