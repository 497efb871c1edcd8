// A fresh simulated machine with the engine started over its user region (the player's
// memory is the engine arena) and the decompressor driver loaded.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drivers/corehub2/corehub2.h"
#include "gui/engine/qv.h"
#include "gui/play2d/flash.h"
#include "gui/port/port.h"
#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "sim/testkit/testkit.h"
#include "tools/scenegen/swfgen.h"

namespace playertest {

constexpr uint32_t kFrameBuffer = 0x10400000;
constexpr uint32_t kFrameBufferSize = 0x00800000;
constexpr uint32_t kUserRegion = 0x11000000;
constexpr uint32_t kUserSize = 0x01000000;

// Runs `swfparser -t` on a movie written to a temporary file (removed again); its exit
// status, with its output in *out.
inline int swfparser(const std::vector<uint8_t>& movie, std::string* out) {
    static int serial = 0;
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("play2d-swf-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".swf");
    {
        std::ofstream f(file, std::ios::binary);
        f.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    }
    std::string command = "/usr/bin/swfparser -t " + file.string() + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        std::filesystem::remove(file);
        return -1;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) *out += buffer;
    int status = ::pclose(pipe);
    std::filesystem::remove(file);
    return status;
}

inline std::vector<std::string>& messages() {
    static std::vector<std::string> m;
    return m;
}

class Player : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        testkit::fresh_machine("play2d-" + name);
        ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);
        MemParams regions{kFrameBuffer, kFrameBufferSize, kUserRegion, kUserSize};
        ASSERT_EQ(MEM_Initialize(&regions), 0);
        qvHeap_setRegion(hw::ram_ptr(kUserRegion, kUserSize), kUserSize);
        ASSERT_EQ(QvEngine_startup(640, 480), 0);
        QvEngine_startPlayer();
        messages().clear();
        Play2D_SetMessageCallback(nullptr, [](void*, const char* text) { messages().emplace_back(text); });
        ASSERT_EQ(Play2D_Create(&player_), 0);
    }
    void TearDown() override {
        if (player_ != nullptr) Play2D_Destroy(player_);
        Play2D_SetMessageCallback(nullptr, nullptr);
        Play2D_SetCopyEngineDisabled(0);
        Play2D_GlobalTerm();
        QvEngine_shutdown();
        if (MEM_IsMapped()) MEM_Terminate();
        klib::rmmod("corehub2_drv");
    }
    // Loads and starts a movie kept in movie_.
    int32_t start(std::vector<uint8_t> movie) {
        movie_ = std::move(movie);
        int32_t rc = Play2D_Load(player_, movie_.data(), static_cast<uint32_t>(movie_.size()), 0x10000, 0x10000);
        if (rc == 0) Play2D_StartRootMovie(player_, 0x10000, 0x10000);
        return rc;
    }
    // Renders the whole stage into a cleared target of the stage's size.
    std::vector<uint16_t> render(int32_t w, int32_t h) {
        std::vector<uint16_t> px(static_cast<size_t>(w) * h, 0);
        EXPECT_EQ(Play2D_RenderFull(player_, px.data(), w * 2), 0);
        return px;
    }

    Play2DPlayer* player_ = nullptr;
    std::vector<uint8_t> movie_;
};

}  // namespace playertest
