// The console's terminal on the host: what the console puts into its output ring reaches the
// terminal's reader whole, however slowly the reader takes it, and a terminal nobody reads
// does not stop the ring.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/hw/hw.h"
#include "sim/monitor/monitor_link.h"
#include "sim/testkit/testkit.h"

namespace {

// The rings' layout, as the console writes them: four index words, the input, the output.
constexpr uint32_t kOutputOffset = 16 + 1024;
constexpr uint32_t kOutputSize = 19440;
constexpr uint32_t kRingsSize = kOutputOffset + kOutputSize;
enum { kOutRead = 2, kOutWrite = 3 };

using Clock = std::chrono::steady_clock;  // the terminal's side runs on the host's time

class MonitorTerminal : public ::testing::Test {
protected:
    // One terminal a process, as the camera has: its bridge lives as long as the process.
    static void SetUpTestSuite() {
        testkit::fresh_machine("monitor-terminal");
        path_ = sim::monitor_pty_start();
    }
    void SetUp() override {
        ASSERT_FALSE(path_.empty());
        fd_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd_, 0);
        rings_ = static_cast<uint8_t*>(hw::ram_ptr(sim::kMonitorRingsPhys, kRingsSize));
        ASSERT_NE(rings_, nullptr);
        drain();
    }
    // What a case left in the ring or the terminal goes before the next.
    void TearDown() override {
        if (fd_ < 0) return;
        drain();
        close(fd_);
    }

    std::atomic_ref<uint32_t> index(int n) { return std::atomic_ref<uint32_t>(reinterpret_cast<uint32_t*>(rings_)[n]); }
    bool ring_empty() {
        return index(kOutRead).load(std::memory_order_acquire) == index(kOutWrite).load(std::memory_order_acquire);
    }
    // Puts the text into the output ring as the console does, waiting (up to 20 s) for room;
    // how many bytes went in.
    size_t produce(const std::string& text) {
        const auto until = Clock::now() + std::chrono::seconds(20);
        size_t done = 0;
        while (done < text.size() && Clock::now() < until) {
            uint32_t w = index(kOutWrite).load(std::memory_order_relaxed) % kOutputSize;
            uint32_t next = (w + 1) % kOutputSize;
            if (next == index(kOutRead).load(std::memory_order_acquire) % kOutputSize) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));  // real time: the bridge's
                continue;
            }
            rings_[kOutputOffset + w] = static_cast<uint8_t>(text[done++]);
            index(kOutWrite).store(next, std::memory_order_release);
        }
        return done;
    }
    // Reads the terminal until `size` bytes came or nothing came for `quiet_ms`.
    std::string consume(size_t size, int quiet_ms) {
        std::string text;
        auto last = Clock::now();
        while (text.size() < size && Clock::now() - last < std::chrono::milliseconds(quiet_ms)) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            char piece[4096];
            ssize_t n = read(fd_, piece, sizeof piece);
            if (n > 0) {
                text.append(piece, static_cast<size_t>(n));
                last = Clock::now();
            }
        }
        return text;
    }
    void drain() {
        for (int i = 0; i < 100 && !ring_empty(); ++i) consume(SIZE_MAX, 50);
        consume(SIZE_MAX, 200);
    }
    // Numbered lines of `size` bytes in all.
    static std::string lines(size_t size) {
        std::string text;
        for (int n = 0; text.size() < size; ++n) {
            char line[32];
            std::snprintf(line, sizeof line, "line %06d of the trace\r\n", n);
            text += line;
        }
        text.resize(size);
        return text;
    }

    static std::string path_;
    int fd_ = -1;
    uint8_t* rings_ = nullptr;
};

std::string MonitorTerminal::path_;

// Three times what the terminal and the ring hold together: the reader starts late and each
// byte waits for it, in order.
TEST_F(MonitorTerminal, AReaderSlowerThanTheConsoleGetsEveryByteInOrder) {
    const std::string text = lines(120 * 1024);
    std::string heard;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // real time: a late reader
        heard = consume(text.size(), 5000);
    });
    EXPECT_EQ(produce(text), text.size());
    reader.join();
    ASSERT_EQ(heard.size(), text.size());
    EXPECT_TRUE(heard == text) << "the text differs from its byte " << std::mismatch(heard.begin(), heard.end(), text.begin()).first - heard.begin();
}

// Nobody reads the terminal: once it is full the ring still empties, so that the console's
// writers meet their ring's own rule, not a terminal left open on a desk.
TEST_F(MonitorTerminal, ATerminalNobodyReadsDoesNotHoldTheRing) {
    EXPECT_EQ(produce(lines(60 * 1024)), 60u * 1024);
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!ring_empty() && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: the bridge's
    }
    EXPECT_TRUE(ring_empty());
}

}  // namespace
