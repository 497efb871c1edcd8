// EXTIF over the real "/dev/ipcm": corehub_drv's messaging core and PL320 mailbox driver,
// with the simulated PL320 and its companion end on the far side.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"
#include "app/extif/tests/extif_fixture.h"
#include "app/extif/tests/ipcm_double.h"
#include "drivers/corehub/corehub.h"
#include "platform/klib/host.h"
#include "platform/posix/sched_clock.h"
#include "sim/pl320/pl320.h"
#include "sim/testkit/testkit.h"

namespace {

using ipcm_test::message;
using ipcm_test::wait_until;

std::mutex g_lock;
std::vector<sim::pl320::Message> g_received;  // what the companion got
std::atomic<int> g_calls{0};
std::atomic<uint8_t> g_open{0xff};

int32_t traffic_checked(void* data, uint32_t, ExtifCmdDesc*) {
    g_open = *static_cast<uint8_t*>(data);
    g_calls++;
    return 0;
}

class ExtifOverTheDriver : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("extif-driver");
        CMN_Setconf_Param();
        CMN_SchedClockOpen();
        ipcm_Close();
        klib::set_console_loglevel(0);
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_received.clear();
        }
        g_calls = 0;
        g_open = 0xff;
        // The receive task polls the driver's files until the machine's end.
        companion_ = new sim::pl320::Pl320();
        companion_->set_receiver([](const sim::pl320::Message& m) {
            std::lock_guard<std::mutex> guard(g_lock);
            g_received.push_back(m);
        });
        companion_->attach();
        ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub_drv)), 0);
        ASSERT_EQ(ipcm_test::start_extif(), 0);
        ASSERT_TRUE(wait_until([] { return m_isPortOpen == 1; })) << "the driver binds all 41 ports";
    }

    // The application's ports and the driver end with the case, then the machine's tasks and
    // the mailbox, so that the next case loads the driver afresh.
    void TearDown() override {
        ipcm_Close();
        EXPECT_EQ(klib::rmmod("corehub_drv"), 0);
        testkit::end_machine();
        if (companion_ != nullptr) companion_->detach();
        delete companion_;
        companion_ = nullptr;
    }

    static std::vector<sim::pl320::Message> received() {
        std::lock_guard<std::mutex> guard(g_lock);
        return g_received;
    }

    sys::AttachThread attach_;
    sim::pl320::Pl320* companion_ = nullptr;
};

TEST_F(ExtifOverTheDriver, TheTrafficCheckReachesTheCompanionAndItsAnswerTheCallback) {
    ExtifReqHead request{0, traffic_checked};
    ASSERT_EQ(EXTIF_SendCommand(EXTIF_LAYER_MODE, EXTIF_CMD_ID_CHECK_IPCM_TRAFFIC, &request, traffic_checked), 0);
    ASSERT_TRUE(wait_until([] { return !received().empty(); }));
    sim::pl320::Message out = received()[0];
    EXPECT_EQ(out.id, IPCM_MID_AVIF_MODESW);
    EXPECT_EQ(out.source, 0u);
    EXPECT_EQ(out.destination, 1u);
    ASSERT_EQ(out.length, IPCM_MSG_SIZE);
    EXPECT_EQ(std::vector<uint8_t>(out.data, out.data + IPCM_MSG_SIZE), message(0x0000));

    sim::pl320::Message answer;
    answer.mailbox = 1;
    answer.source = 1;
    answer.destination = 0;
    answer.id = IPCM_MID_AVIF_MODESW;
    answer.length = IPCM_MSG_SIZE;
    std::vector<uint8_t> bytes = message(0x8000, {0});
    std::copy(bytes.begin(), bytes.end(), answer.data);
    companion_->send(answer);
    ASSERT_TRUE(wait_until([] { return g_calls == 1; }));
    EXPECT_EQ(g_open, 1);
    EXPECT_GE(posix::sched_clock_wait("-> IPCM Open Comp.", 0, sys::monotonic_ns()), 0);
}

}  // namespace
