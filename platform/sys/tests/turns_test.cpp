// The turns of the tracked threads under virtual time: one runs at a time, a ready thread of
// a higher rank before the running one, and among equals the order the schedule gives, the
// same each time for the same schedule.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/sys.h"

namespace turns_test {
namespace {

class Turns : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        sys::set_schedule(sys::Schedule{});
    }
    void TearDown() override { sys::set_schedule(sys::Schedule{}); }
};

sys::ThreadAttr task(int priority, const char* name = "turns") {
    sys::ThreadAttr attr;
    attr.policy = priority > 0 ? sys::Policy::Fifo : sys::Policy::Other;
    attr.priority = priority;
    attr.explicit_sched = priority > 0;
    attr.name = name;
    return attr;
}

// What the threads of a case write down, in the order they did; under the turns no lock is
// needed, and the check that only one is inside at a time is what the case is about.
struct Trace {
    std::string steps;
    std::atomic<int> inside{0};
    int most_inside = 0;
    void step(char who) {
        const int now = inside.fetch_add(1) + 1;
        if (now > most_inside) most_inside = now;
        // Real time passes inside: a second thread running at once would come in meanwhile.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (std::chrono::steady_clock::now() < until) {
        }
        steps += who;
        inside.fetch_sub(1);
    }
};

struct Racer {
    Trace* trace;
    char name;
    int rounds;
    sys::Mutex* mutex;  // taken around each step when set
};

// Each round a step, then a sleep that ends at the same instant for every racer: the racers
// are ready together each time, and the schedule orders them.
void* racer(void* p) {
    auto* r = static_cast<Racer*>(p);
    const int64_t start = sys::monotonic_ns();
    for (int i = 0; i < r->rounds; ++i) {
        if (r->mutex != nullptr) r->mutex->lock();
        r->trace->step(r->name);
        if (r->mutex != nullptr) r->mutex->unlock();
        sys::sleep_until_ns(start + (i + 1) * 1000000);
    }
    return nullptr;
}

// Four racers of one priority, `rounds` rounds each; the order their steps came in.
std::string race(int rounds, bool with_mutex, int* most_inside = nullptr) {
    sys::AttachThread attach;
    Trace trace;
    sys::Mutex mutex;
    Racer racers[4];
    sys::ThreadHandle handles[4];
    for (int i = 0; i < 4; ++i) {
        racers[i] = Racer{&trace, static_cast<char>('a' + i), rounds, with_mutex ? &mutex : nullptr};
        EXPECT_EQ(sys::thread_create(&handles[i], task(30), racer, &racers[i]), 0);
    }
    for (sys::ThreadHandle h : handles) EXPECT_EQ(sys::thread_join(h), 0);
    if (most_inside != nullptr) *most_inside = trace.most_inside;
    return trace.steps;
}

TEST_F(Turns, OneThreadRunsAtATime) {
    int most_inside = 0;
    std::string steps = race(10, false, &most_inside);
    EXPECT_EQ(steps.size(), 40u);
    EXPECT_EQ(most_inside, 1);
}

TEST_F(Turns, InOrderTheThreadReadyLongestGoesFirst) {
    // Made in the order a, b, c, d, each waits for the same instants in that order.
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += "abcd";
    EXPECT_EQ(race(5, false), expected);
}

struct ScheduleCase {
    const char* seed;
    bool with_mutex;
};

class TurnsOfASeed : public Turns, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(TurnsOfASeed, TheSameSeedGivesTheSameOrderAndAnotherSeedAnother) {
    sys::Schedule first, other;
    std::string error;
    ASSERT_TRUE(sys::parse_schedule(GetParam().seed, &first, &error)) << error;
    other = first;
    other.seed += 1;
    sys::set_schedule(first);
    const std::string once = race(12, GetParam().with_mutex);
    sys::set_schedule(first);
    const std::string again = race(12, GetParam().with_mutex);
    sys::set_schedule(other);
    const std::string elsewhere = race(12, GetParam().with_mutex);
    EXPECT_EQ(once.size(), 48u);
    EXPECT_EQ(once, again);
    EXPECT_NE(once, elsewhere) << "seed " << first.seed + 1 << " gave the order of seed " << first.seed;
}

INSTANTIATE_TEST_SUITE_P(Seeds, TurnsOfASeed,
                         ::testing::Values(ScheduleCase{"7", false}, ScheduleCase{"123456789", true},
                                           ScheduleCase{"explore:7", false}, ScheduleCase{"explore:31", true}));

struct Chain {
    Trace trace;
    sys::Mutex mutex;
    sys::CondVar cond;
    bool posted = false;
};

// Priority 60: waits for the post, then writes 'H'.
void* high(void* p) {
    auto* c = static_cast<Chain*>(p);
    c->mutex.lock();
    while (!c->posted) c->cond.wait(c->mutex);
    c->mutex.unlock();
    c->trace.step('H');
    return nullptr;
}

// Priority 20: 'l', the post (the high thread runs as the mutex is let go), 'L'.
void* low(void* p) {
    auto* c = static_cast<Chain*>(p);
    c->trace.step('l');
    c->mutex.lock();
    c->posted = true;
    c->cond.signal();
    c->trace.step('s');  // still under the mutex: the switch waits for its release
    c->mutex.unlock();
    c->trace.step('L');
    return nullptr;
}

TEST_F(Turns, AWokenThreadAboveTheWakerRunsBeforeTheWakerGoesOn) {
    sys::AttachThread attach;
    Chain c;
    sys::ThreadHandle h, l;
    ASSERT_EQ(sys::thread_create(&h, task(60), high, &c), 0);  // runs to its wait at once
    ASSERT_EQ(sys::thread_create(&l, task(20), low, &c), 0);
    ASSERT_EQ(sys::thread_join(l), 0);
    ASSERT_EQ(sys::thread_join(h), 0);
    EXPECT_EQ(c.trace.steps, "lsHL");
}

struct Ranked {
    Trace* trace;
    char name;
    int64_t at;
};

void* ranked(void* p) {
    auto* r = static_cast<Ranked*>(p);
    sys::sleep_until_ns(r->at);
    r->trace->step(r->name);
    return nullptr;
}

TEST_F(Turns, DevicesThenInterruptsThenTasksByPriorityAtOneInstant) {
    sys::AttachThread attach;
    Trace trace;
    const int64_t at = sys::monotonic_ns() + sys::kNsPerSec;
    sys::ThreadAttr device = task(0, "device"), interrupts = task(0, "interrupts");
    device.role = sys::ThreadRole::Device;
    interrupts.role = sys::ThreadRole::Interrupts;
    // Made lowest first, so that each is ready before the next one above it.
    Ranked rs[5] = {{&trace, 'o', at}, {&trace, 'l', at}, {&trace, 'h', at}, {&trace, 'i', at}, {&trace, 'd', at}};
    const sys::ThreadAttr attrs[5] = {task(0), task(10), task(90), interrupts, device};
    sys::ThreadHandle handles[5];
    for (int i = 0; i < 5; ++i) ASSERT_EQ(sys::thread_create(&handles[i], attrs[i], ranked, &rs[i]), 0);
    for (sys::ThreadHandle h : handles) ASSERT_EQ(sys::thread_join(h), 0);
    EXPECT_EQ(trace.steps, "dihlo");
}

struct Outside {
    std::atomic<bool> back{false};
    std::atomic<bool> ran_after{false};
};

// Goes outside the platform (a host sleep stands for a host call), then marks that it runs.
void* goes_outside(void* p) {
    auto* o = static_cast<Outside*>(p);
    {
        sys::OutsideWait outside;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // real time: a host call of 5 ms
        o->back = true;
    }
    o->ran_after = true;
    return nullptr;
}

TEST_F(Turns, AThreadBackFromOutsideRunsOnlyOnceTheRunningOneWaits) {
    sys::AttachThread attach;
    Outside o;
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, task(50), goes_outside, &o), 0);  // above this thread
    // It went outside; this thread has the turn and keeps it while the other comes back.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!o.back && std::chrono::steady_clock::now() < until) {
    }
    ASSERT_TRUE(o.back.load());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: the other one had time to run
    EXPECT_FALSE(o.ran_after.load()) << "it ran beside the thread that held the turn";
    ASSERT_EQ(sys::thread_join(h), 0);  // this thread waits: the other one's turn
    EXPECT_TRUE(o.ran_after.load());
}

TEST_F(Turns, TheSwitchesAreCountedAndExploringMakesMoreOfThem) {
    const uint64_t before = sys::turn_switches();
    race(4, true);
    const uint64_t in_order = sys::turn_switches() - before;
    EXPECT_GT(in_order, 0u);
    sys::Schedule explore;
    std::string error;
    ASSERT_TRUE(sys::parse_schedule("explore:5", &explore, &error)) << error;
    sys::set_schedule(explore);
    const uint64_t start = sys::turn_switches();
    race(4, true);
    EXPECT_GT(sys::turn_switches() - start, in_order);
}

struct Setting {
    const char* text;  // null: unset
    bool ok;
    sys::SchedulePick pick;
    uint64_t seed;
};

TEST(TurnSchedule, TheSeedSettingsFormsAndTheirRefusals) {
    const Setting cases[] = {
        {nullptr, true, sys::SchedulePick::InOrder, 0},
        {"0", true, sys::SchedulePick::InOrder, 0},
        {"42", true, sys::SchedulePick::Seeded, 42},
        {"18446744073709551", true, sys::SchedulePick::Seeded, 18446744073709551ULL},
        {"18446744073709551615", true, sys::SchedulePick::Seeded, 18446744073709551615ULL},
        {"0x2A", true, sys::SchedulePick::Seeded, 42},
        {"0XfF", true, sys::SchedulePick::Seeded, 255},
        {"explore:0x10", true, sys::SchedulePick::Explore, 16},
        {"explore:0", true, sys::SchedulePick::Explore, 0},
        {"explore:9", true, sys::SchedulePick::Explore, 9},
        {"", false, sys::SchedulePick::InOrder, 0},
        {"-1", false, sys::SchedulePick::InOrder, 0},
        {"12a", false, sys::SchedulePick::InOrder, 0},
        {"explore:", false, sys::SchedulePick::InOrder, 0},
        {"explore", false, sys::SchedulePick::InOrder, 0},
        {"99999999999999999999", false, sys::SchedulePick::InOrder, 0},
        {"18446744073709551616", false, sys::SchedulePick::InOrder, 0},
        {"0x", false, sys::SchedulePick::InOrder, 0},
        {"0x1g", false, sys::SchedulePick::InOrder, 0},
        {"0x10000000000000000", false, sys::SchedulePick::InOrder, 0},
        {" 42", false, sys::SchedulePick::InOrder, 0},
    };
    for (const Setting& c : cases) {
        sys::Schedule s;
        std::string error;
        const std::string shown = c.text != nullptr ? c.text : "(unset)";
        EXPECT_EQ(sys::parse_schedule(c.text, &s, &error), c.ok) << shown;
        if (!c.ok) {
            EXPECT_NE(error.find("CAMERA_SEED"), std::string::npos) << shown;
            continue;
        }
        EXPECT_EQ(s.pick, c.pick) << shown;
        EXPECT_EQ(s.seed, c.seed) << shown;
    }
}

}  // namespace
}  // namespace turns_test
