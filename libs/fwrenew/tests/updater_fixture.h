// A fresh machine for the updater's tests, packets through an instance, firmware images made
// with mkfs.cramfs around the test body library, and the updater's log.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "libs/fwrenew/fwrenew.h"
#include "libs/fwrenew/host/fw_host.h"
#include "libs/fwrenew/host/fw_image.h"
#include "platform/sys/sys.h"
#include "platform/updsup/updsup.h"
#include "sim/testkit/testkit.h"
#include "sim/updater/updater_sim.h"

namespace fwtest {

inline std::string read_file(const std::string& host_path) {
    std::ifstream in(host_path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void write_file(const std::string& host_path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(host_path).parent_path());
    std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The machine's time runs on while the test waits.
inline bool wait_until(const std::function<bool()>& done, double seconds = 5) {
    int64_t deadline = sys::monotonic_ns() + static_cast<int64_t>(seconds * sys::kNsPerSec);
    while (!done()) {
        if (sys::monotonic_ns() > deadline) return false;
        sys::sleep_ns(1000000);
    }
    return true;
}

class Machine : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        testkit::fresh_machine(std::string(info->test_suite_name()) + "-" + info->name());
        sim::updater::set_reset_ends_run(false);
    }
    void TearDown() override {
        if (up != nullptr) {
            Finalize();
            CloseUpdater();
        }
    }
    static std::string host(const char* product_path) { return sys::host_path(product_path); }
    static std::string log() { return read_file(host(updsup::kLogPath)); }

    // One packet through the instance, the way the camera passes it: the reply's 512 bytes,
    // or empty when SetData refused (its result in *rc).
    static std::vector<uint8_t> send(UpdaterAPI::UpdaterInterface* u, const std::vector<uint8_t>& packet,
                                     int* rc = nullptr) {
        uint8_t* buffer = nullptr;
        uint32_t size = 0;
        int r = u->GetCommandBuffer(&buffer, &size);
        if (r == 0 && packet.size() <= size) {
            if (!packet.empty()) std::memcpy(buffer, packet.data(), packet.size());
            const uint8_t* reply = nullptr;
            uint32_t reply_size = 0;
            r = u->SetData(buffer, static_cast<uint32_t>(packet.size()), &reply, &reply_size);
            if (rc != nullptr) *rc = r;
            if (r == 0) return std::vector<uint8_t>(reply, reply + reply_size);
            return {};
        }
        if (rc != nullptr) *rc = r;
        return {};
    }
    static fwimage::UpdateHost host_for(UpdaterAPI::UpdaterInterface* u) {
        return fwimage::UpdateHost([u](const std::vector<uint8_t>& p) { return send(u, p); },
                                   [] { sys::sleep_ns(1000000); });
    }
};

// A body image: mkfs.cramfs of a folder holding the test body library (and the chassis
// file when given).
inline std::vector<uint8_t> body_image(const char* chassis = nullptr, const std::string& extra_file = "") {
    std::string stage = testkit::root() + "/../stage-" + std::to_string(std::rand());
    std::filesystem::create_directories(stage + "/bodylib");
    std::filesystem::copy_file(camera_test_built(FWRENEW_TEST_BODY), stage + "/bodylib/libupdaterbody.so",
                               std::filesystem::copy_options::overwrite_existing);
    if (chassis != nullptr) write_file(stage + "/config/chassis", chassis);
    if (!extra_file.empty()) write_file(stage + "/data/extra.bin", extra_file);
    std::string image = stage + ".cramfs";
    std::string command = "mkfs.cramfs '" + stage + "' '" + image + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::string bytes = read_file(image);
    std::filesystem::remove_all(stage);
    std::filesystem::remove(image);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A plain firmware stream: the header, the body image at 512 (an entry of `kind`), the
// firmware data right behind it.
inline std::vector<uint8_t> plain_stream(fwimage::Header h, const std::vector<uint8_t>& image,
                                         const std::vector<uint8_t>& firmware, uint8_t kind = 'U') {
    h.entries = {{kind, 512, static_cast<uint32_t>(image.size())}};
    h.firmware_offset = 512 + static_cast<uint32_t>(image.size());
    std::vector<uint8_t> out = fwimage::firmware_header(h);
    out.insert(out.end(), image.begin(), image.end());
    out.insert(out.end(), firmware.begin(), firmware.end());
    return out;
}

inline std::vector<uint8_t> pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = static_cast<uint8_t>(x);
    }
    return out;
}

}  // namespace fwtest
