// A fresh simulated machine for the port's tests: its RAM (the frame-buffer and user regions
// of the boot stage's memory map), "/dev/mmap", "/dev/fb0" and the binary log devices.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/port/port.h"
#include "sim/testkit/testkit.h"

namespace porttest {

constexpr uint32_t kFrameBuffer = 0x10400000;  // as the boot stage lays it out
constexpr uint32_t kFrameBufferSize = 0x00800000;
constexpr uint32_t kUser = 0x11000000;
constexpr uint32_t kUserSize = 0x01000000;

class Port : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("port-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    // The regions a case mapped go with it: a later case in the process finds none mapped.
    void TearDown() override {
        if (MEM_IsMapped()) MEM_Terminate();
    }

    static MemParams regions() { return MemParams{kFrameBuffer, kFrameBufferSize, kUser, kUserSize}; }

    // The texts of the engine log's messages (continuation records joined).
    static std::vector<std::string> log_messages() {
        std::vector<std::string> out;
        for (const posix::BlogRecord& r : testkit::blog("/dev/blog_tavrin")) {
            if (r.bytes.size() != BLOG_RECORD_SIZE) continue;
            std::string text(reinterpret_cast<const char*>(r.bytes.data() + 1), BLOG_TEXT_PER_RECORD);
            text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
            if (r.bytes[0] == 0 || out.empty()) out.push_back(text);
            else out.back() += text;
        }
        return out;
    }

    static bool logged(const std::string& text) {
        for (const std::string& m : log_messages())
            if (m == text) return true;
        return false;
    }
};

}  // namespace porttest
