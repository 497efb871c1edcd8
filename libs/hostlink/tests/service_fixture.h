// A running service on a fresh machine: libhostlink started in USB mode, the reactor on a
// thread of its own, the cable in and the channel open, and the host's end of the channel
// to send requests and read responses.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "libs/hostlink/functions.h"
#include "libs/hostlink/hostlink.h"
#include "platform/sys/sys.h"
#include "platform/usb/usbif.h"
#include "sim/testkit/testkit.h"

namespace hltest {

constexpr int64_t kReplyTimeout = 60 * sys::kNsPerSec;

inline bool wait_until(const std::function<bool()>& done, double seconds = 5) {
    const int64_t deadline = sys::monotonic_ns() + static_cast<int64_t>(seconds * sys::kNsPerSec);
    while (!done()) {
        if (sys::monotonic_ns() > deadline) return false;
        sys::sleep_ns(1000000);
    }
    return true;
}

inline VarselPacket header(uint16_t function, uint32_t length, uint8_t subfunction = 0, uint16_t handler = 0) {
    VarselPacket p{};
    p.length = length;
    p.function_code = function;
    p.handler_id = handler;
    p.reserved0 = 0x5A;
    p.subfunction = subfunction;
    p.reserved1 = 0xA5;
    return p;
}

template <typename T>
inline void append(std::vector<uint8_t>* bytes, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes->insert(bytes->end(), p, p + sizeof value);
}

struct Response {
    VarselPacket header{};
    std::vector<uint8_t> data;
};

// Installs a test plug-in built beside the tests under the sandbox's /usr/lib.
inline void install_plugin(const char* built_name, const std::string& as_name) {
    const std::string from = camera_test_built((std::string(HOSTLINK_PLUGIN_DIR) + "/" + built_name).c_str());
    const std::string to = sys::host_path("/usr/lib/" + as_name, true);
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

class Service : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        testkit::fresh_machine(std::string("hl-") + info->test_suite_name() + "-" + info->name());
        // The test's thread holds the machine's time while it runs, as the workers do.
        attach_.emplace();
        ASSERT_EQ(varsel_usb_mode_start(dispatcher_), 1);
        sys::ThreadAttr attr;
        attr.name = "service process";
        ASSERT_EQ(sys::thread_create(&reactor_, attr, run_reactor, &dispatcher_), 0);
        usb_host_plug(1);
        ASSERT_TRUE(wait_until([] { return usb_host_open_channel(); }));
        ASSERT_TRUE(wait_until([] { return WorkerThreadManager::instance().running(1); }));
    }
    void TearDown() override {
        dispatcher_.stop_events();
        if (reactor_ != nullptr) sys::thread_join(reactor_);
        varsel_stop(dispatcher_);
        attach_.reset();
    }
    static void* run_reactor(void* dispatcher) {
        static_cast<InitiationDispatcher*>(dispatcher)->handle_events();
        return nullptr;
    }

    static void send(const VarselPacket& h, const std::vector<uint8_t>& payload = {}) {
        usb_host_write(&h, sizeof h);
        if (!payload.empty()) usb_host_write(payload.data(), payload.size());
    }
    // One response frame: its header and its data.
    static Response receive() {
        Response r;
        EXPECT_TRUE(usb_host_read(&r.header, sizeof r.header, kReplyTimeout));
        uint32_t n = r.header.length < kVarselFrameLimit ? r.header.length : kVarselFrameLimit;
        r.data.resize(n);
        if (n != 0) {
            EXPECT_TRUE(usb_host_read(r.data.data(), n, kReplyTimeout));
        }
        return r;
    }
    static Response exchange(const VarselPacket& h, const std::vector<uint8_t>& payload = {}) {
        send(h, payload);
        return receive();
    }

    std::optional<sys::AttachThread> attach_;
    InitiationDispatcher dispatcher_;
    sys::ThreadHandle reactor_ = nullptr;
};

}  // namespace hltest
