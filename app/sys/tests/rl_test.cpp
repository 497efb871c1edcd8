/*
 * Runs the release-lock task on a simulated machine and checks what it publishes to a shared area
 * and when it interrupts the companion processor. A request goes to the task's mailbox, so each
 * test calls settle() before it looks at the results. The task works out an effective mask, the
 * factors that no slot hides, and signals only when that mask goes from zero to non-zero or back.
 * The fixture plays the companion: it records the area at each interrupt, and the tests compare
 * those snapshots, the area itself and the event records.
 */
#include <atomic>
#include <bit>

#include "app/sys/sys_hwdefs.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/tests/sys_task_fixture.h"

namespace {

using systest::SoftIntSeen;

// The listener and the test body share seen_ under mutex_, while the area's words are reached
// through atomic references because the task writes them too.
class ReleaseLock : public ::testing::Test {
protected:
    void SetUp() override {
        systest::start_machine("rl");
        CmnCnfData area{};
        CMN_GetConfData(CNF_CMN_SYS_RL, &area);
        ASSERT_NE(area.logical, nullptr);
        area_ = area.logical;
        // The companion processor: reads the area at each interrupt and, unless told not
        // to, takes the change by clearing the pending flag.
        sim::soft_int_listen([this](uint32_t value) {
            std::lock_guard<std::mutex> guard(mutex_);
            // The snapshot is taken before the pending flag is cleared below. In the other order a
            // test could not tell that the flag was already up when the interrupt came.
            seen_.push_back({value, sys::monotonic_ns(), word(SYS_RL_AREA_EFFECTIVE), word(SYS_RL_AREA_PENDING)});
            if (companion_takes_.load()) word_ref(SYS_RL_AREA_PENDING).store(0);
        });
        // The task starts after the listener is in place, so a signal sent during its start would
        // be recorded. StartsLockedAndPublishesWithoutSignal depends on this.
        systest::run_task(tsk_sys_rl);
        systest::settle();
    }

    // The offset is in bytes and must be a multiple of four, as an atomic_ref needs an aligned
    // word.
    std::atomic_ref<uint32_t> word_ref(uint32_t offset) {
        return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(area_ + offset));
    }
    uint32_t word(uint32_t offset) { return word_ref(offset).load(); }
    std::vector<SoftIntSeen> seen() {
        std::lock_guard<std::mutex> guard(mutex_);
        return seen_;
    }
    // Clears every factor one by one, as the modules do after start.
    void clear_start_factors() {
        // One request per set bit, lowest bit first, so the task logs a separate record for each
        // factor and only the last request brings the mask to zero.
        for (int bit = 0; bit < 32; ++bit) {
            if (((SYS_RL_INITIAL_MASK >> bit) & 1u) != 0) {
                ASSERT_EQ(SYS_RL_Set(1u << bit, SYS_RL_MODE_CLEAR), 0);
            }
        }
        systest::settle();
    }

    sys::AttachThread attach_;
    uint8_t* area_ = nullptr;
    // Atomic because a test changes it while the listener may be reading it.
    std::atomic<bool> companion_takes_{true};
    std::mutex mutex_;
    std::vector<SoftIntSeen> seen_;
};

TEST_F(ReleaseLock, StartsLockedAndPublishesWithoutSignal) {
    EXPECT_EQ(SYS_RL_GetSharedStatus(), 0x0A2FBB0Bu);
    EXPECT_EQ(SYS_RL_GetStatus(), 0x0A2FBB0Bu);
    EXPECT_EQ(word(SYS_RL_AREA_EFFECTIVE), 0x0A2FBB0Bu);
    EXPECT_EQ(word(SYS_RL_AREA_PENDING), 0u);
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(systest::count_marks("tsk_sys_rl"), 1u);
}

TEST_F(ReleaseLock, ClearingTheStartFactorsSignalsOnceAtTheLastAndTheCompanionSeesEachChange) {
    clear_start_factors();
    auto signals = seen();
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(signals[0].value, SYS_SOFTINT_RL_CHANGE);
    EXPECT_EQ(signals[0].rl_word0, 0u);
    EXPECT_EQ(signals[0].rl_pending, 1u);  // set before the interrupt
    EXPECT_EQ(systest::count_marks("App RL CLR."), 1u);
    EXPECT_NE(sys_tc_debug_boottime[12], 0u);
    EXPECT_EQ(SYS_RL_GetSharedStatus(), 0u);

    // One record per change: the effective mask (most significant byte first), the signal
    // flag and the result.
    auto records = systest::event_records(143);
    // The start mask 0x0A2FBB0B has 16 bits set, so 16 records are due. The first clears bit 0 and
    // shows 0x0A2FBB0A with signal flag 0; the last shows mask 0 with signal flag 1.
    ASSERT_EQ(records.size(), size_t(std::popcount(SYS_RL_INITIAL_MASK)));
    for (const auto& r : records) EXPECT_EQ(r.code, 0x8D000001u);
    EXPECT_EQ(records[0].data, (std::vector<uint8_t>{0x0A, 0x2F, 0xBB, 0x0A, 0, 0, 0, 0, 0}));
    EXPECT_EQ(records.back().data, (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 0}));

    // Locked again: the next signal, and the area shows the factor.
    ASSERT_EQ(SYS_RL_Set(0x400, SYS_RL_MODE_SET), 0);
    ASSERT_EQ(SYS_RL_Set(0x800, SYS_RL_MODE_SET), 0);  // still locked: no signal
    systest::settle();
    signals = seen();
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[1].rl_word0, 0x400u);
    EXPECT_EQ(word(SYS_RL_AREA_EFFECTIVE), 0xC00u);
}

TEST_F(ReleaseLock, ASlotHidesItsFactorsUntilItIsCleared) {
    clear_start_factors();
    // The slot is set before the factor. In the other order the effective mask would go from 0 to
    // 0x40 first and cause a signal.
    ASSERT_EQ(SYS_RL_SetMask(2, 0x40), 0);
    ASSERT_EQ(SYS_RL_Set(0x40, SYS_RL_MODE_SET), 0);
    systest::settle();
    EXPECT_EQ(word(SYS_RL_AREA_EFFECTIVE), 0u);
    EXPECT_EQ(seen().size(), 1u);  // only the unlock after start
    EXPECT_EQ(SYS_RL_GetSharedStatus(), 0x40u);
    EXPECT_EQ(SYS_RL_GetStatus(), 0u);
    EXPECT_EQ(SYS_RL_GetMask(2), 0x40u);

    // The factor has been set all along; uncovering it takes the effective mask from 0 to 0x40,
    // which counts as locking and sends the second signal.
    ASSERT_EQ(SYS_RL_ClearMask(2), 0);
    systest::settle();
    auto signals = seen();
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[1].rl_word0, 0x40u);
    EXPECT_EQ(SYS_RL_GetStatus(), 0x40u);
}

TEST_F(ReleaseLock, FreeSlotsAndSlotNumbersOutOfRange) {
    // Starts at 9 so that the 0 expected below must have been written by the call.
    uint8_t slot = 9;
    EXPECT_EQ(SYS_RL_GetFreeMaskSlot(&slot), 0);
    EXPECT_EQ(slot, 0);
    const uint32_t masks[] = {5, 0, 3, 0};
    for (uint8_t i = 0; i < 4; ++i) ASSERT_EQ(SYS_RL_SetMask(i, masks[i]), 0);
    ASSERT_EQ(SYS_RL_SetMask(4, 0xFF), 0);  // ignored
    systest::settle();
    // Slots 1 and 3 hold zero, which marks them free, and the lowest free one is reported. Once
    // both are filled the call returns 2, and a null pointer gives 1.
    EXPECT_EQ(SYS_RL_GetFreeMaskSlot(&slot), 0);
    EXPECT_EQ(slot, 1);
    ASSERT_EQ(SYS_RL_SetMask(1, 8), 0);
    ASSERT_EQ(SYS_RL_SetMask(3, 16), 0);
    systest::settle();
    EXPECT_EQ(SYS_RL_GetFreeMaskSlot(&slot), 2);
    EXPECT_EQ(SYS_RL_GetFreeMaskSlot(nullptr), 1);
    EXPECT_EQ(SYS_RL_GetMask(4), 0u);
    EXPECT_EQ(SYS_RL_GetMask(-1), 0u);
    // Slots hide bits 0, 2, 3, 4 of the start mask.
    EXPECT_EQ(SYS_RL_GetStatus(), 0x0A2FBB0Bu & ~0x1Fu);
    EXPECT_EQ(word(SYS_RL_AREA_EFFECTIVE), 0x0A2FBB0Bu & ~0x1Fu);
}

TEST_F(ReleaseLock, ClearAllClearsTheListedFactorsOnly) {
    ASSERT_EQ(SYS_RL_ClearAll(), 0);
    systest::settle();
    // The factors removed are 0x0225A200. Others stay set, so the mask never reaches zero and no
    // signal is due.
    EXPECT_EQ(SYS_RL_GetSharedStatus(), 0x080A190Bu);
    EXPECT_TRUE(seen().empty());
}

TEST_F(ReleaseLock, TheEventHoldFactorIsNotLoggedAndUnknownModesChangeNothing) {
    size_t before = systest::event_records(143).size();
    ASSERT_EQ(SYS_RL_Set(SYS_RL_FACTOR_EVENT_HOLD, SYS_RL_MODE_SET), 0);
    ASSERT_EQ(SYS_RL_Set(SYS_RL_FACTOR_EVENT_HOLD, SYS_RL_MODE_CLEAR), 0);
    systest::settle();
    EXPECT_EQ(systest::event_records(143).size(), before);

    // Mode 2 is neither set nor clear. Bit 2 is not in the start mask, so taking the request as a
    // set would show 0x0A2FBB0F. The call itself still returns 0; the refusal appears only in the
    // record.
    ASSERT_EQ(SYS_RL_Set(0x4, 2), 0);
    systest::settle();
    EXPECT_EQ(SYS_RL_GetSharedStatus(), 0x0A2FBB0Bu);
    auto records = systest::event_records(143);
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records.back().data[5], 1);  // result 1
}

TEST_F(ReleaseLock, MalformedMessagesAreDroppedAndTheTaskGoesOn) {
    SysRlMsg unknown{3, 0, 0xFFFFFFFFu};
    ASSERT_EQ(CMN_SndMbf(SYS_RL_MBF, &unknown, sizeof unknown), 0);
    uint8_t short_message[4] = {SYS_RL_CMD_SET, SYS_RL_MODE_CLEAR, 0, 0};
    ASSERT_EQ(CMN_SndMbf(SYS_RL_MBF, short_message, sizeof short_message), 0);
    // A valid request behind the two bad ones: its effect shows that the task is still receiving,
    // and the single signal shows that the bad ones caused none.
    ASSERT_EQ(SYS_RL_Set(SYS_RL_INITIAL_MASK, SYS_RL_MODE_CLEAR), 0);
    systest::settle();
    EXPECT_EQ(SYS_RL_GetSharedStatus(), 0u);
    EXPECT_EQ(seen().size(), 1u);
}

TEST_F(ReleaseLock, ASignalWaitsABoundedTimeForTheCompanionToTakeThePreviousOne) {
    struct Case {
        bool companion_takes;
        int64_t min_gap_ns;
        int64_t max_gap_ns;
    } cases[] = {
        {true, 0, 1000000},                   // taken at once: no wait
        {false, 100000000, 110000000},        // never taken: 100,000 counts, then anyway
    };
    for (const Case& c : cases) {
        companion_takes_.store(c.companion_takes);
        size_t first = seen().size();
        // Two changes in a row, to 0 and then to 0x1, each call for a signal. The second finds the
        // pending flag as the companion left it, so the gap between the two interrupts is the time
        // the task waited.
        ASSERT_EQ(SYS_RL_Set(SYS_RL_INITIAL_MASK, SYS_RL_MODE_CLEAR), 0);
        ASSERT_EQ(SYS_RL_Set(0x1, SYS_RL_MODE_SET), 0);
        systest::settle();
        auto signals = seen();
        ASSERT_EQ(signals.size(), first + 2);
        int64_t gap = signals[first + 1].at_ns - signals[first].at_ns;
        EXPECT_GE(gap, c.min_gap_ns) << c.companion_takes;
        EXPECT_LE(gap, c.max_gap_ns) << c.companion_takes;
        EXPECT_EQ(signals[first + 1].rl_word0, 0x1u);
        EXPECT_EQ(signals[first + 1].rl_pending, 1u);
        // Taken by hand, since in the second case the companion leaves the flag up. Going from 0x1
        // back to the start mask stays locked, so it adds no signal.
        word_ref(SYS_RL_AREA_PENDING).store(0);
        ASSERT_EQ(SYS_RL_Set(SYS_RL_INITIAL_MASK, SYS_RL_MODE_SET), 0);  // back to the start state
        systest::settle();
        word_ref(SYS_RL_AREA_PENDING).store(0);
    }
}

}  // namespace
