// fwhost over a port: the camera's end of the update channel in this process (channel 122
// of the USB command module, packets into the updater's C API as the camera passes them,
// the guard check and the switch answered), reached through the scenario's update bridge.
// `fwhost IMAGE --port` plays the camera's part of the update against it; `fwhost IMAGE
// --updater` then plays the updater program on the machine that switched, from the flag the
// camera wrote.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "cmake/test_main.h"
#include "libs/fwrenew/fwrenew.h"
#include "platform/sys/sys.h"
#include "platform/usbcmd/usbcmd.h"
#include "sim/testkit/testkit.h"
#include "sim/updater/updater_sim.h"
#include "sim/updater/usb_update.h"

namespace fwhost_port {
namespace {

int run_tool(const std::string& command, std::string* output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    size_t n;
    output->clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The camera's end: one receive posted at a time, each packet through SetData, the reply sent.
UsbcmdChannel* g_channel = nullptr;
UsbcmdChannel* g_late_channel = nullptr;
uint8_t* g_buffer = nullptr;
uint32_t g_size = 0;
uint8_t g_reply[512];
std::atomic<int> g_guard_calls{0}, g_switch_calls{0};

void on_send(UsbcmdChannel*, int32_t);
void post_receive();

void on_receive(UsbcmdChannel*, void* data, uint32_t length, int32_t status) {
    if (status != 0) return;
    std::memset(g_reply, 0, sizeof g_reply);
    const uint8_t* reply = nullptr;
    uint32_t reply_size = 0;
    if (SetData(static_cast<uint8_t*>(data), length, &reply, &reply_size) == 0) {
        std::memcpy(g_reply, reply, reply_size < sizeof g_reply ? reply_size : sizeof g_reply);
        GetCommandBuffer(&g_buffer, &g_size);
    }
    UsbcmdDataParam param{g_reply, sizeof g_reply, {0, 0, 0}};
    usbcmd_send(g_channel, &param, on_send);
}
void on_send(UsbcmdChannel*, int32_t status) {
    if (status == 0) post_receive();
}
void post_receive() {
    UsbcmdDataParam param{g_buffer, g_size, {0, 0, 0}};
    usbcmd_receive(g_channel, &param, on_receive);
}
void on_callback(UpdaterAPI::CALLBACK_ID id, void*) {
    if (id == UpdaterAPI::CALLBACK_CHK_GUARD) ++g_guard_calls;
    if (id == UpdaterAPI::CALLBACK_SWITCH_MODE) ++g_switch_calls;
}

// Each case leaves the cable out, the update channel closed and the bridge's wait as a
// process starts with them, however it ends; it counts the camera's callbacks from nothing.
class BridgeCase : public ::testing::Test {
protected:
    void SetUp() override {
        g_guard_calls = 0;
        g_switch_calls = 0;
    }
    void TearDown() override {
        sim::updater_usb_unplug();
        sim::updater_usb_set_channel_wait(sim::kUpdateChannelWaitMs);
        for (UsbcmdChannel** channel : {&g_channel, &g_late_channel}) {
            if (*channel != nullptr) usbcmd_destroy(*channel);
            *channel = nullptr;
        }
    }
    // A connection to the bridge on the port, or -1.
    static int connect_to(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        const timeval limit{20, 0};  // real time: a hung bridge fails the case instead of holding it
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        return fd;
    }
};
using FwhostPort = BridgeCase;
using FwhostBridge = BridgeCase;

TEST_F(FwhostPort, TheCameraSideOverTheBridgedChannelThenTheUpdaterOnTheSwitchedMachine) {
    testkit::fresh_machine("FwhostPort");
    sim::updater::set_reset_ends_run(false);
    const std::string dir = testkit::root() + "/../fwhost-port-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir + "/body/bodylib");
    std::filesystem::copy_file(camera_test_built(FWHOST_TEST_BODY), dir + "/body/bodylib/libupdaterbody.so");
    std::ofstream(dir + "/body/data.bin") << std::string(70000, 'd');
    std::ofstream(dir + "/firmware.bin") << std::string(300000, 'f');
    std::string out;
    ASSERT_EQ(run_tool("mkfs.cramfs '" + dir + "/body' '" + dir + "/body.cramfs'", &out), 0) << out;
    const std::string tool = camera_test_built(FWHOST_PATH);
    ASSERT_EQ(run_tool(tool + " pack '" + dir + "/body.cramfs' '" + dir + "/firmware.bin' '" + dir + "/image.bin' --major 1 --minor 5", &out), 0) << out;

    ASSERT_EQ(OpenUpdater(nullptr), 0);
    ASSERT_EQ(Initialize(on_callback, nullptr), 0);
    ASSERT_EQ(GetCommandBuffer(&g_buffer, &g_size), 0);
    int32_t result = -1;
    g_channel = usbcmd_create(sim::kUpdateChannel, 0, 0, 0, &result);
    ASSERT_NE(g_channel, nullptr);
    post_receive();
    const int port = camera_test_free_port();
    ASSERT_EQ(sim::updater_usb_plug(std::to_string(port)), "");
    EXPECT_NE(sim::updater_usb_check("0"), "");
    EXPECT_NE(sim::updater_usb_check("65536"), "");

    // The application's part, as the camera's mode task does it: the guard passes, the
    // switch is granted.
    std::atomic<bool> running{true};
    std::thread application([&] {
        int guard = 0, switches = 0;
        while (running.load()) {
            if (g_guard_calls.load() > guard) {
                guard = g_guard_calls.load();
                UpdaterAPI::GUARD_STATUS_ID ok = UpdaterAPI::GUARD_STATUS_OK;
                SetChkGuardResult(&ok, 1);
            }
            if (g_switch_calls.load() > switches) {
                switches = g_switch_calls.load();
                if (ReadyToSwitchMode() == 0) SwitchMode(UpdaterAPI::MODE_OPTION_UPDATER);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // real time: fwhost, another process, drives the exchange
        }
    });
    const int status = run_tool(tool + " '" + dir + "/image.bin' --port " + std::to_string(port), &out);
    running = false;
    application.join();
    EXPECT_EQ(status, 0) << out;
    for (const char* step : {"camera: Init", "QueryVersion: installed 1.2", "ChkGuard: 0x0001", "SwitchMode: the camera starts into the updater next"}) {
        EXPECT_NE(out.find(step), std::string::npos) << step << "\n" << out;
    }
    EXPECT_EQ(g_guard_calls.load(), 1);
    EXPECT_TRUE(std::filesystem::exists(testkit::root() + "/media/nflasha2/updater/mode")) << "the camera switched";
    usbcmd_destroy(g_channel);
    g_channel = nullptr;
    Finalize();
    CloseUpdater();

    // The updater program on the machine the camera switched.
    const std::string updater = "CAMERA_ROOT='" + testkit::root() + "' " + tool + " '" + dir + "/image.bin' --updater";
    EXPECT_EQ(run_tool(updater, &out), 0) << out;
    EXPECT_NE(out.find("updater: Init"), std::string::npos) << out;
    EXPECT_NE(out.find("Complete"), std::string::npos) << out;
    EXPECT_EQ(run_tool("cmp '" + dir + "/body.cramfs' '" + testkit::root() + "/var/updater/bodyimg'", &out), 0) << out;
    EXPECT_FALSE(std::filesystem::exists(testkit::root() + "/media/nflasha2/updater/mode")) << "the updater's start cleared it";
    std::filesystem::remove_all(dir);
}

// A camera that never opens its update channel: the bridge answers the host's packet with the
// empty answer once its wait for the channel ends, and says why, instead of holding the host.
TEST_F(FwhostBridge, APacketForAChannelTheCameraNeverOpensGetsTheEmptyAnswerAtTheBound) {
    testkit::fresh_machine("FwhostBridge");
    sim::updater_usb_set_channel_wait(300);
    const int port = camera_test_free_port();
    ASSERT_EQ(sim::updater_usb_plug(std::to_string(port)), "");
    const int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    testing::internal::CaptureStderr();
    const uint8_t packet[] = {2, 0, 0, 0, 0x01, 0x00};
    ASSERT_TRUE(sim::stream_send_all(fd, packet, sizeof packet));
    uint8_t head[4] = {1, 1, 1, 1};
    const bool answered = sim::stream_recv_all(fd, head, sizeof head);
    const std::string said = testing::internal::GetCapturedStderr();
    ::close(fd);
    sim::updater_usb_unplug();
    ASSERT_TRUE(answered) << "the bridge held the host";
    EXPECT_EQ(head[0] | head[1] | head[2] | head[3], 0) << "an answer of length 0";
    EXPECT_NE(said.find("did not open its update channel (122) within 300 ms"), std::string::npos) << said;
}

// The next plug of the process on another port (the next scenario or case): the bridge
// listens there, and no longer on the port before.
TEST_F(FwhostBridge, APlugOnAnotherPortListensThereAndNoLongerOnTheFirst) {
    testkit::fresh_machine("FwhostBridgePorts");
    const int first = camera_test_free_port();
    ASSERT_EQ(sim::updater_usb_plug(std::to_string(first)), "");
    sim::updater_usb_unplug();
    int next = camera_test_free_port();
    while (next == first) next = camera_test_free_port();
    ASSERT_EQ(sim::updater_usb_plug(std::to_string(next)), "");
    const int fd = connect_to(next);
    EXPECT_GE(fd, 0) << "nothing listens on the port of the second plug";
    if (fd >= 0) ::close(fd);
    // The first listener goes on its bridge's thread: a moment of the host's clock.
    int old = -1;
    for (int i = 0; i < 100; ++i) {
        old = connect_to(first);
        if (old < 0) break;
        ::close(old);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // real time: the bridge's thread
    }
    EXPECT_LT(old, 0) << "the first plug's port still listens";
}

// The camera's end answers only once a lock is free that a thread of the host holds for a
// while (the application thread of the case above, granting the switch): the camera's tasks
// all wait meanwhile, so the machine's time runs ahead, but the bridge waits for the answer on
// the host's clock and hands it on.
sys::Mutex g_late_lock;
uint8_t g_late_buffer[64];
uint8_t g_late_reply[8];

void late_receive(UsbcmdChannel*, void* data, uint32_t length, int32_t status) {
    if (status != 0) return;
    g_late_lock.lock();
    g_late_lock.unlock();
    std::memset(g_late_reply, 0, sizeof g_late_reply);
    std::memcpy(g_late_reply, data, length < sizeof g_late_reply ? length : sizeof g_late_reply);
    UsbcmdDataParam param{g_late_reply, sizeof g_late_reply, {0, 0, 0}};
    usbcmd_send(g_late_channel, &param, [](UsbcmdChannel*, int32_t) {});
}

TEST_F(FwhostBridge, AnAnswerHeldUpByAHostThreadStillReachesTheHost) {
    testkit::fresh_machine("FwhostBridgeLate");
    int32_t result = -1;
    g_late_channel = usbcmd_create(sim::kUpdateChannel, 0, 0, 0, &result);
    ASSERT_NE(g_late_channel, nullptr);
    UsbcmdDataParam receive{g_late_buffer, sizeof g_late_buffer, {0, 0, 0}};
    ASSERT_EQ(usbcmd_receive(g_late_channel, &receive, late_receive), 0);
    const int port = camera_test_free_port();
    ASSERT_EQ(sim::updater_usb_plug(std::to_string(port)), "");
    const int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    std::atomic<bool> held{false};
    std::thread host_thread([&] {
        g_late_lock.lock();
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // real time: the host's work
        g_late_lock.unlock();
    });
    while (!held.load()) std::this_thread::yield();
    const uint8_t packet[] = {5, 0, 0, 0, 0x30, 0x00, 0x07, 0x00, 0x01};
    const bool sent = sim::stream_send_all(fd, packet, sizeof packet);
    uint8_t head[4] = {};
    const bool answered = sent && sim::stream_recv_all(fd, head, sizeof head);
    uint8_t answer[8] = {};
    const uint32_t length = uint32_t{head[0]} | uint32_t{head[1]} << 8;
    const bool whole = answered && length == sizeof answer && sim::stream_recv_all(fd, answer, sizeof answer);
    host_thread.join();
    ::close(fd);
    sim::updater_usb_unplug();
    usbcmd_destroy(g_late_channel);
    g_late_channel = nullptr;
    ASSERT_TRUE(answered) << "the bridge held the host";
    EXPECT_EQ(length, sizeof answer) << "the camera's answer, not the empty one";
    EXPECT_TRUE(whole);
    EXPECT_EQ(answer[0], 0x30);
    EXPECT_EQ(answer[4], 0x01);
}

}  // namespace
}  // namespace fwhost_port
