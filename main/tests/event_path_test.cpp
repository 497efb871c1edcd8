// camera_main with a key pressed on the companion's side: what the event manager's routing
// records show of its way to the receivers, its repeats on the machine's time, the events
// held during an application change, and the debug menus on the test FIFO.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"

namespace {

using EventPath = CameraRun;

// The routing records of the event manager's binary log: {time, code, slot, parameters}.
struct Route {
    uint64_t us;
    uint16_t code;
    uint16_t slot;  // 0xFFFF: received
    uint8_t param[5];
};

std::vector<Route> routes(const std::vector<posix::BlogRecord>& log) {
    std::vector<Route> out;
    for (const posix::BlogRecord& r : log) {
        const std::vector<uint8_t>& b = r.bytes;
        if (b.size() < 16 || (b[1] | b[2] << 8) != 132) continue;
        uint32_t code = uint32_t(b[3]) | uint32_t(b[4]) << 8 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 24;
        if (code != 0x82000003) continue;
        Route route{r.microseconds, static_cast<uint16_t>(b[7] << 8 | b[8]), static_cast<uint16_t>(b[9] << 8 | b[10]), {}};
        std::memcpy(route.param, &b[11], 5);
        out.push_back(route);
    }
    return out;
}

std::vector<Route> sent(const std::vector<Route>& all, uint16_t code, uint16_t slot) {
    std::vector<Route> out;
    for (const Route& r : all) {
        if (r.code == code && r.slot == slot) out.push_back(r);
    }
    return out;
}

// The records as text, for a failure's message.
std::string show(const std::vector<Route>& all) {
    std::string text;
    char line[96];
    for (const Route& r : all) {
        std::snprintf(line, sizeof line, "%llu us %04X -> %04X: %02X %02X %02X %02X %02X\n",
                      static_cast<unsigned long long>(r.us), r.code, r.slot, r.param[0], r.param[1], r.param[2],
                      r.param[3], r.param[4]);
        text += line;
    }
    return text;
}

bool has_app_event(const std::vector<posix::BlogRecord>& log, uint32_t code) {
    for (const posix::BlogRecord& r : log) {
        const std::vector<uint8_t>& b = r.bytes;
        if (b.size() < 7 || (b[1] | b[2] << 8) != 0x201) continue;
        if ((uint32_t(b[3]) | uint32_t(b[4]) << 8 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 24) == code) return true;
    }
    return false;
}

// Boots until the key input runs and the first maps are taken.
constexpr const char* kBooted = "wait mark \"->  HAIF Open Comp.\" 10\n"
                                "avwait taken 2 5\n"
                                "wait 1\n";

constexpr uint16_t kRec = 1;  // capture control's slot, which every key reaches first

// The USB cable's raw jack reports (0x3001) go to print control alone, which ends a job whose
// cable is pulled: each report of the cable in and out reaches its slot.
TEST_F(EventPath, TheUsbJacksRawReportsReachPrintControl) {
    ASSERT_EQ(run(std::string(kBooted) + "usb plug\nwait 3\nusb unplug\nwait 3\nend\n"), 0) << err();
    const std::vector<Route> all = routes(blog("event"));
    constexpr uint16_t kPrt = 4;
    const std::vector<Route> jack = sent(all, 0x3001, kPrt);
    ASSERT_GE(jack.size(), 2u) << show(all);
    EXPECT_EQ(jack.front().param[0], 1) << "the cable in first: " << show(jack);
    EXPECT_EQ(jack.back().param[0], 0) << "then out: " << show(jack);
}

TEST_F(EventPath, AHeldKeyRepeatsAfter700MsEvery120MsAndReachesTheApplication) {
    ASSERT_EQ(run(std::string(kBooted) + key("right", "1", "1") + "end\n"), 0) << err();
    std::string m = marks();
    EXPECT_NE(m.find("->  START_EVNT."), std::string::npos) << m;
    EXPECT_NE(m.find("->  HOST_UPDATE_FIRST."), std::string::npos) << m;
    std::vector<posix::BlogRecord> log = blog("event");
    std::vector<Route> cursor = sent(routes(log), 0x9000, kRec);
    ASSERT_EQ(cursor.size(), 5u);
    const uint8_t expected[5][3] = {{4, 1, 0}, {4, 1, 1}, {4, 1, 1}, {4, 1, 1}, {4, 0, 0}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(std::vector<uint8_t>(cursor[i].param, cursor[i].param + 3),
                  std::vector<uint8_t>(expected[i], expected[i] + 3)) << i;
    }
    auto ms = [&](size_t i) { return static_cast<int64_t>(cursor[i].us - cursor[0].us) / 1000; };
    EXPECT_NEAR(ms(1), 700, 10);
    EXPECT_NEAR(ms(2) - ms(1), 120, 10);
    EXPECT_NEAR(ms(3) - ms(2), 120, 10);
    EXPECT_NEAR(ms(4), 1000, 10);
    // Capture control passed it on: the application's notification entry posted it.
    EXPECT_TRUE(has_app_event(log, 0x9000 + 0x120001));
}

TEST_F(EventPath, TheServiceHostsVarselBytesChangeTheRepeatTimes) {
    ASSERT_EQ(run(std::string(kBooted) + "hostram 100 30 5\n" + key("up", "0.5", "0.42") + "end\n"), 0)
        << err();
    std::vector<Route> cursor = sent(routes(blog("event")), 0x9000, kRec);
    ASSERT_EQ(cursor.size(), 5u);
    EXPECT_NEAR(static_cast<int64_t>(cursor[1].us - cursor[0].us) / 1000, 300, 10);
    EXPECT_NEAR(static_cast<int64_t>(cursor[2].us - cursor[1].us) / 1000, 50, 10);
    EXPECT_EQ(cursor[4].param[1], 0);
}

TEST_F(EventPath, TheMainSwitchDuringAnApplicationChangeIsDeliveredWhenTheChangeEnds) {
    // The top screen's boot transition ends the boot's change (bit 0x4000); without the top
    // scene to enter its idle state, the test ends it through the debug menu.
    ASSERT_EQ(run(std::string(kBooted) +
                  "testcmd evntsrv app_ctrl,0x4000,0\n"
                  "wait 0.5\n"
                  "testcmd evntsrv app_ctrl,1,1\n"
                  "wait 0.5\n"
                  "dial main off\n"
                  "wait 0.5\n"
                  "testcmd evntsrv app_ctrl,1,0\n"
                  "wait 1\n"
                  "end\n"),
              0)
        << err();
    std::vector<Route> all = routes(blog("event"));
    // A start-up map of the companion may come while the boot's change still runs (its moment
    // is not tied to the camera's time): its switched-on report is then held as well. Only
    // the switched-off one counts here.
    std::vector<Route> pending;
    for (const Route& r : sent(all, 0x802A, kRec)) {
        if (r.param[1] == 0) pending.push_back(r);
    }
    std::vector<Route> main_sw = sent(all, 0x1000, kRec);
    ASSERT_EQ(pending.size(), 1u) << show(all);
    // The start-up's own main-switch report came first; the held one after the change.
    ASSERT_GE(main_sw.size(), 1u);
    EXPECT_GT(main_sw.back().us, pending[0].us);
    EXPECT_EQ(std::vector<uint8_t>(main_sw.back().param, main_sw.back().param + 2), (std::vector<uint8_t>{0x30, 0}));
}

TEST_F(EventPath, TheEventDebugMenuInjectsReportsOnTheTestFifo) {
    ASSERT_EQ(run(std::string(kBooted) +
                  "testcmd evntsrv KeySingle,2,1\n"
                  "testcmd evntsrv MediaInit,7,0x10,0,0\n"
                  "wait out \"ascii2bin( argv[ EVNT_DBG_CMD_ARRAY_NUM_1 ] ) = 7\" 5\n"
                  "wait out \"ascii2bin( argv[ EVNT_DBG_CMD_ARRAY_NUM_2 ] ) = 16\" 5\n"
                  "testcmd cmnsrv varsel,0,26,8060,8,0,1,2A\n"
                  "wait out \"EvntSrv: Varsel RAM Command: Key Scan 0x2A\" 5\n"
                  "wait 1\n"
                  "end\n"),
              0)
        << err();
    std::vector<Route> key = sent(routes(blog("event")), 0x6000, kRec);
    ASSERT_EQ(key.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(key[0].param, key[0].param + 3), (std::vector<uint8_t>{2, 1, 0}));
}

TEST_F(EventPath, TheApplicationsMonitorAnswersOnTheTestFifo) {
    EXPECT_EQ(run(std::string(kBooted) +
                  "testcmd app hdmi,hdmi,in\n"
                  "wait out \"HDMI IN!\" 5\n"
                  "testcmd apprec rl,card\n"
                  "wait out \"Release Lock NO CARD!\" 5\n"
                  "testcmd app cmn\n"
                  "wait out \"app_cmn_tbl param error!!\" 5\n"
                  "testcmd app cmn,timer\n"
                  "wait out \"s_TIMER_RESULT_FLG = 0\" 5\n"
                  "end\n"),
              0)
        << err();
}

}  // namespace
