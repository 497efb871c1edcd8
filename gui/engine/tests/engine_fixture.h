// A fresh simulated machine with the frame-buffer and user regions mapped, the engine started
// over its user region, the generated scenarios installed where the camera reads them, and
// an engine instance whose render contexts come from a recording factory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "drivers/corehub2/corehub2.h"
#include "gui/engine/qv_internal.h"
#include "gui/qv_engine.h"
#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"
#include "tools/scenegen/scenegen.h"

namespace enginetest {

constexpr uint32_t kFrameBuffer = 0x10400000;
constexpr uint32_t kFrameBufferSize = 0x00800000;
constexpr uint32_t kUserRegion = 0x11000000;
constexpr uint32_t kUserSize = 0x01800000;

// What the factory made and destroyed.
struct Recorder {
    std::vector<std::unique_ptr<QvRenderContext>> made;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    int32_t destroyed = 0;
};

inline QvRenderContext* record_create(void* user, void*, int32_t w, int32_t h, int32_t x, int32_t y) {
    auto* r = static_cast<Recorder*>(user);
    r->made.push_back(std::make_unique<QvRenderContext>());
    if (QvRenderContext_createWindow(r->made.back().get(), w, h, nullptr, nullptr) != 0) return nullptr;
    QvRenderContext_setPosition(r->made.back().get(), x, y);
    r->sizes.emplace_back(w, h);
    return r->made.back().get();
}

inline void record_destroy(void* user, void*, QvRenderContext* c) {
    auto* r = static_cast<Recorder*>(user);
    QvRenderContext_destroy(c);
    ++r->destroyed;
}

// Listener records: each record's parameters as numbers (strings as -1).
struct Heard {
    std::vector<std::vector<int32_t>> records;
    std::vector<std::vector<std::string>> strings;
};

inline int32_t record_listener(void* user, QvEngineContext*, int32_t count, const QvEvent* event, void*) {
    auto* h = static_cast<Heard*>(user);
    std::vector<int32_t> numbers;
    std::vector<std::string> texts;
    for (int32_t i = 0; i < count; ++i) {
        int32_t v = -1;
        char text[256] = "";
        if (QvEvent_getParam(event, i, &v) != 0) v = -1;
        if (QvEvent_getString(event, i, text, sizeof text) == 0) texts.emplace_back(text);
        numbers.push_back(v);
    }
    h->records.push_back(numbers);
    h->strings.push_back(texts);
    return 0;
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        testkit::fresh_machine("gui-" + name);
        // The decompressor "/dev/ldec" of compressed scenarios is the flash module's.
        ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);
        // The render contexts draw into the frame buffer's off-screen buffer.
        MemParams regions{kFrameBuffer, kFrameBufferSize, kUserRegion, kUserSize};
        // An application started by an earlier case of the program keeps its regions mapped
        // (over that case's machine): this machine's are mapped afresh.
        if (MEM_IsMapped()) MEM_Terminate();
        ASSERT_EQ(MEM_Initialize(&regions), 0);
        qvHeap_setRegion(hw::ram_ptr(kUserRegion, kUserSize), kUserSize);
        ASSERT_EQ(QvEngine_startup(640, 480), 0);
        ASSERT_EQ(QvEngine_initWithRenderer(&engine_, 0, record_create, record_destroy, nullptr, &recorder_, nullptr, 1), 0);
        QvEngine_setListener(&engine_, record_listener, &heard_, &engine_);
        install_scenarios();
    }
    void TearDown() override {
        QvEngine_term(&engine_);
        QvEngine_shutdown();
        if (MEM_IsMapped()) MEM_Terminate();
        klib::rmmod("corehub2_drv");
    }

    static void install_scenarios() {
        std::filesystem::path target = sys::host_path("/usr/data/scenarios/x", true);
        for (const auto& entry : std::filesystem::directory_iterator(camera_test_built(CAMERA_SCENARIOS_DIR)))
            std::filesystem::copy_file(entry.path(), target.parent_path() / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // Updates and renders as the application task does after each message, 40 ms apart.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            sys::sleep_ns(40 * 1000000);
            if (QvEngine_update() == QV_UPDATE_RENDER) {
                QvEngine_render();
                QvEngine_afterRender();
            }
        }
    }

    // Runs updates with `ms` of virtual time between them.
    void run(int updates, int64_t ms = 40) {
        for (int i = 0; i < updates; ++i) {
            sys::sleep_ns(ms * 1000000);
            QvEngine_update();
        }
    }

    static std::vector<uint8_t> scene_bytes(const std::string& text) {
        scenegen::Scene scene;
        std::string error;
        EXPECT_TRUE(scenegen::parse_scene(text, &scene, &error)) << error;
        std::vector<uint8_t> bytes = scenegen::write_qvf(scene, &error);
        EXPECT_FALSE(bytes.empty()) << error;
        return bytes;
    }

    QvEngine engine_;
    Recorder recorder_;
    Heard heard_;
};

}  // namespace enginetest
