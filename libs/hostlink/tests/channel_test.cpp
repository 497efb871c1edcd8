// The USB channel through the reactor: connection and channel events, restarts after the
// host closes the channel or pulls the cable, and the workers' slots.
#include <csignal>

#include "libs/hostlink/tests/service_fixture.h"
#include "platform/varsel/service_process.h"

using hltest::header;
using hltest::Response;

namespace {

class VarselChannel : public hltest::Service {
protected:
    // The service answers a request on a fresh channel.
    void expect_serving() {
        ASSERT_TRUE(hltest::wait_until([] { return usb_host_open_channel(); }));
        ASSERT_TRUE(hltest::wait_until([] { return WorkerThreadManager::instance().running(0) && WorkerThreadManager::instance().running(1); }));
        Response r = exchange(header(0x0020, 0));
        EXPECT_EQ(r.header.status, VARSEL_UNSUPPORTED);
    }
    static size_t events(int32_t event) {
        size_t n = 0;
        for (const auto& record : testkit::blog("/dev/blog_varsel")) {
            int32_t logged = -1;
            std::memcpy(&logged, record.bytes.data() + 4, 4);
            n += record.bytes[2] == VarselLog::kPipeEvent && logged == event ? 1 : 0;
        }
        return n;
    }
};

}  // namespace

TEST_F(VarselChannel, AClosedChannelStopsTheWorkersAndTheServiceBecomesReadyAgain) {
    // A transfer parked when the host goes is dropped with the workers.
    std::vector<uint8_t> payload(kVarselFrameLimit, 1);
    send(header(0x7777, kVarselFrameLimit + 1, 0, 3), payload);
    ASSERT_TRUE(hltest::wait_until([] { return varsel_parked_transfers() == 1; }));
    usb_host_close_channel();
    // The slots are free once both workers are joined; the parked transfers are dropped just
    // after, on the reactor's thread, so the wait is for both.
    EXPECT_TRUE(hltest::wait_until([] {
        return !WorkerThreadManager::instance().running(0) && !WorkerThreadManager::instance().running(1) && varsel_parked_transfers() == 0;
    }));
    EXPECT_EQ(varsel_parked_transfers(), 0u);
    // The cable is still in: the service restarts and serves the next use of the channel.
    expect_serving();
}

TEST_F(VarselChannel, AnUnpluggedCableStopsTheServiceUntilTheNextConnection) {
    usb_host_unplug();
    ASSERT_TRUE(hltest::wait_until([] { return !WorkerThreadManager::instance().running(0); }));
    sys::sleep_ns(sys::kNsPerSec / 2);
    EXPECT_FALSE(usb_host_open_channel());  // no function started without the cable
    usb_host_plug(2);
    expect_serving();
}

TEST_F(VarselChannel, EventsThatDoNotFitTheStateChangeNothing) {
    // Another port while the first is in use, and a second connection on the first.
    usb_host_plug(4);
    usb_host_plug(1);
    sys::sleep_ns(sys::kNsPerSec / 2);
    EXPECT_EQ(events(0), 2u);  // the start and the repeated connection on port 1
    EXPECT_TRUE(usb_host_channel_open());
    Response r = exchange(header(0x0020, 0));
    EXPECT_EQ(r.header.status, VARSEL_UNSUPPORTED);
    // A disconnection of a port not in use.
    usb_host_connection_event(0, 4);
    sys::sleep_ns(sys::kNsPerSec / 2);
    EXPECT_TRUE(WorkerThreadManager::instance().running(0));
    EXPECT_EQ(exchange(header(0x0020, 0)).header.status, VARSEL_UNSUPPORTED);
}

TEST(VarselStop, WithoutAStartDoesNothing) {
    testkit::fresh_machine("hl-stop");
    InitiationDispatcher dispatcher;
    varsel_stop(dispatcher);
    bool logged_stop = false;
    for (const auto& record : testkit::blog("/dev/blog_varsel")) logged_stop |= record.bytes[2] == VarselLog::kEntryStop;
    EXPECT_TRUE(logged_stop);
    EXPECT_FALSE(WorkerThreadManager::instance().running(0));
}

TEST(VarselWorkers, AJoinWithoutWorkersStillDropsParkedTransfersAndModules) {
    testkit::fresh_machine("hl-join");
    WorkerThreadManager::instance().join();
    EXPECT_EQ(varsel_parked_transfers(), 0u);
    EXPECT_EQ(varsel_loaded_plugins(), 0);
}

TEST(VarselWorkersDeathTest, StartingWorkersTwiceTripsTheSlotAssertion) {
    // The child runs the program again rather than forking this one: a fork copies the
    // machine's lock while one of its tasks may hold it, and the child would wait on it for
    // ever.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testkit::fresh_machine("hl-twice");
    // The assertion's text goes to standard output; the process ends abnormally.
    EXPECT_EXIT(
        {
            sys::AttachThread attach;
            WorkerThreadManager::instance().run_workers();
            WorkerThreadManager::instance().run_workers();
        },
        testing::KilledBySignal(SIGABRT), "");
}

TEST(VarselServiceProcess, TheLinkStartsTheServiceAndItsStopEndsIt) {
    testkit::fresh_machine("hl-process");
    sys::AttachThread attach;
    ASSERT_EQ(varsel_service_process_start(), 0);
    EXPECT_EQ(varsel_service_process_start(), 0);  // once
    usb_host_plug(1);
    ASSERT_TRUE(hltest::wait_until([] { return usb_host_open_channel(); }));
    const VarselPacket h = header(0x0020, 0);
    usb_host_write(&h, sizeof h);
    VarselPacket answer{};
    ASSERT_TRUE(usb_host_read(&answer, sizeof answer, hltest::kReplyTimeout));
    EXPECT_EQ(answer.status, VARSEL_UNSUPPORTED);
    varsel_service_process_stop();
    EXPECT_FALSE(varsel_service_process_running());
    EXPECT_FALSE(usb_host_channel_open());
    EXPECT_FALSE(WorkerThreadManager::instance().running(0));
    varsel_service_process_stop();  // nothing when it does not run
}
