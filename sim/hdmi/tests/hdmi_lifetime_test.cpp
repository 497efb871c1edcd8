#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/sys/sys.h"
#include "sim/hdmi/hdmi.h"
#include "sim/i2c/i2c.h"

namespace {

// Accesses to the model by the thread below; -1 while it has not started.
std::atomic<long> g_accesses{-1};

// Made before every object of default priority, so destroyed after them all, the model's
// own: when the program ends with exit(), it gives the thread time to reach the model after
// the other statics are gone, as the I2C bus thread and the drivers' tasks do while a
// program ends.
struct LastToGo {
    ~LastToGo() {
        const long seen = g_accesses.load();
        if (seen < 0) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (g_accesses.load() < seen + 20 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    }
};
[[gnu::init_priority(101)]] LastToGo g_last_to_go;

TEST(HdmiModelLifetime, AThreadThatReachesTheModelWhileTheProgramEndsFindsItThere) {
    EXPECT_EXIT(
        {
            sim::i2c::install();
            sim::hdmi::install();
            // The TV sends, and the line keeps its frames, each millisecond.
            std::thread([] {
                for (long n = 0;; ++n) {
                    sim::hdmi::tv_send({0x04, 0x8F});
                    (void)sim::hdmi::cec_frames();
                    g_accesses.store(n);
                    sys::sleep_ns(1000000);
                }
            }).detach();
            while (g_accesses.load() < 0) std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
