#include <cstdio>

#include "app/extif/extif.h"
#include "app/extif/extif_haif.h"
#include "app/sys/sys_haif.h"
#include "app/sys/sys_hwdefs.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/tests/sys_task_fixture.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace {

class Notification : public ::testing::Test {
protected:
    void SetUp() override {
        systest::start_machine("haif");
        CmnCnfData sic{};
        CMN_GetConfData(CNF_SIC, &sic);
        ASSERT_NE(sic.logical, nullptr);
        sic_ = sic.logical;
        extif_haif_Init();
        EXTIF_InstallServiceRequests();  // the key-scan handler, as EXTIF's start hands it down
        sim::soft_int_listen([this](uint32_t value) {
            std::lock_guard<std::mutex> guard(mutex_);
            ints_.push_back(value);
        });
    }
    // The key-scan task stops with the case's machine.
    void TearDown() override { testkit::end_machine(); }
    // Starts the key-scan task with no input device: what it says on standard output.
    static std::string start_without_the_device() {
        posix::unregister_node("/dev/input/event0");
        ::testing::internal::CaptureStdout();
        systest::run_task(tsk_sys_haif);
        systest::settle(3 * sys::kNsPerSec);
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }
    // The companion processor posts a block: the map, the flag, then the wake-up. The map
    // is told apart by its imager temperature word.
    void post_block(uint8_t flag, uint8_t mark = 0x5A) {
        sic_[359] = mark;
        std::atomic_ref<uint8_t>(sic_[SYS_SIC_NEW_DATA]).store(flag, std::memory_order_release);
        sim::event0_raise();
    }
    uint8_t flag() { return std::atomic_ref<uint8_t>(sic_[SYS_SIC_NEW_DATA]).load(); }
    // The imager temperature word of the last map the key-scan handler took; 0 for none.
    static uint16_t handled_mark() {
        uint16_t temps[2] = {};
        extif_haif_GetTemps(temps);
        return temps[0];
    }
    std::vector<uint32_t> ints() {
        std::lock_guard<std::mutex> guard(mutex_);
        return ints_;
    }

    sys::AttachThread attach_;
    uint8_t* sic_ = nullptr;
    std::mutex mutex_;
    std::vector<uint32_t> ints_;
};

TEST_F(Notification, EachWakeUpIsTakenClearedAndAcknowledged) {
    systest::run_task(tsk_sys_haif);
    systest::settle();
    EXPECT_EQ(systest::count_marks("tsk_sys_haif"), 1u);
    struct Step {
        uint8_t flag;
        uint8_t mark;
        uint16_t handled;  // the mark of the last map handled after the step
    } steps[] = {{1, 11, 11}, {0, 12, 11}, {1, 13, 13}, {1, 14, 14}};
    size_t acknowledged = 0;
    for (const Step& s : steps) {
        post_block(s.flag, s.mark);
        systest::settle();
        EXPECT_EQ(handled_mark(), s.handled) << int(s.flag);
        EXPECT_EQ(flag(), 0);  // written 0 after every read, also when it was 0
        auto seen = ints();
        ASSERT_EQ(seen.size(), ++acknowledged);
        EXPECT_EQ(seen.back(), SYS_SOFTINT_SIC_TAKEN);
        EXPECT_EQ(sim::event0_pending(), 0u);
    }
    EXPECT_EQ(extif_haif_GetScanState(), 2u);  // the handler had three maps
}

TEST_F(Notification, AMissingInputDeviceIsReportedAndOpenedWhenItAppears) {
    EXPECT_EQ(start_without_the_device(), "/dev/input/event0 open failed\n");
    EXPECT_TRUE(ints().empty());

    sim::devices_install();  // the device is back
    sim::soft_int_listen([this](uint32_t value) {
        std::lock_guard<std::mutex> guard(mutex_);
        ints_.push_back(value);
    });
    systest::settle(2 * sys::kNsPerSec);
    post_block(1, 21);
    systest::settle();
    EXPECT_EQ(handled_mark(), 21u);
    EXPECT_EQ(ints(), std::vector<uint32_t>{SYS_SOFTINT_SIC_TAKEN});
}

// A power cycle: the task of the next start opens the device of its own machine, and says
// so when there is none, rather than keeping the descriptor of the start before.
TEST_F(Notification, TheTaskOfTheNextStartOpensItsOwnDevice) {
    systest::run_task(tsk_sys_haif);
    systest::settle();
    TearDown();
    SetUp();
    EXPECT_EQ(start_without_the_device(), "/dev/input/event0 open failed\n");
}

TEST(NotificationArea, ABlockAreaTooSmallForTheMapIsNotHandedOver) {
    testkit::fresh_machine("haif-small");
    sys::AttachThread attach;
    // The companion says its area is 100 bytes: less than the key-scan map.
    hw::phys_wr32(0x100000CC, 100);
    CMN_Setconf_Param();
    extif_haif_Init();
    CmnCnfData sic{};
    CMN_GetConfData(CNF_SIC, &sic);
    ASSERT_NE(sic.logical, nullptr);
    ASSERT_EQ(sic.size, 100u);
    std::atomic_ref<uint8_t>(sic.logical[0]).store(1);
    ::testing::internal::CaptureStdout();
    systest::run_task(tsk_sys_haif);
    sim::event0_raise();
    systest::settle();
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tsk_sys_haif: CNF_SIC too small for the key-scan map (100 bytes)\n");
    EXPECT_EQ(extif_haif_GetScanState(), 0u);  // no map was handled
    EXPECT_EQ(std::atomic_ref<uint8_t>(sic.logical[0]).load(), 0);
    EXPECT_EQ(sim::soft_int_history(), std::vector<uint32_t>{SYS_SOFTINT_SIC_TAKEN});
}

class EventHold : public ::testing::Test {
protected:
    void SetUp() override {
        systest::start_machine("hold");
        systest::run_task(tsk_sys_rl);
        ASSERT_EQ(SYS_RL_Set(SYS_RL_INITIAL_MASK, SYS_RL_MODE_CLEAR), 0);
        systest::settle();
    }
    // The release-lock task stops with the case's machine.
    void TearDown() override { testkit::end_machine(); }
    bool factor_set() { return (SYS_RL_GetSharedStatus() & SYS_RL_FACTOR_EVENT_HOLD) != 0; }
    sys::AttachThread attach_;
};

TEST_F(EventHold, TheFactorStaysSetUntilTheLastHoldIsReleased) {
    struct Step {
        int32_t take;
        bool factor;
        int32_t count;
    } steps[] = {{1, true, 1}, {1, true, 2}, {0, true, 1}, {0, false, 0}};
    for (const Step& s : steps) {
        SYS_HAIF_Hold(s.take);
        systest::settle();
        EXPECT_EQ(factor_set(), s.factor) << s.take << " " << s.count;
        EXPECT_EQ(SYS_HAIF_GetHoldCount(), s.count);
    }
    EXPECT_TRUE(systest::event_records(150).empty());
}

TEST_F(EventHold, AReleaseWithoutAHoldIsLoggedAndRepaired) {
    SYS_RL_Set(SYS_RL_FACTOR_EVENT_HOLD, SYS_RL_MODE_SET);  // set by someone else
    SYS_HAIF_Hold(0);
    systest::settle();
    EXPECT_EQ(SYS_HAIF_GetHoldCount(), 0);
    EXPECT_FALSE(factor_set());
    auto records = systest::event_records(150);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].code, 0x94000003u);
    // After it the count works again from zero.
    SYS_HAIF_Hold(1);
    SYS_HAIF_Hold(0);
    systest::settle();
    EXPECT_FALSE(factor_set());
    EXPECT_EQ(systest::event_records(150).size(), 1u);
}

TEST_F(EventHold, ResumeLeavesNoHold) {
    SYS_HAIF_Hold(1);
    SYS_HAIF_Hold(1);
    EXPECT_EQ(SYS_Resume(), 0);
    EXPECT_EQ(SYS_HAIF_GetHoldCount(), 0);
}

}  // namespace
