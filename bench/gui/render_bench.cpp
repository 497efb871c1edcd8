// The render pass on the frame buffer of a simulated machine, through the software copy
// path: a full redraw and present of a recording-screen-like scene (a background texture
// over a clear colour, 40 cells, 10 text images, 5 bitmaps), the redraw and present of one
// changed 32 x 32 cell, the composition of a text at 32 pixels, and a plain memcpy of one
// 640 x 480 RGBA4444 frame, from memory just used and from memory not used for a while.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drivers/corehub2/corehub2.h"
#include "gui/engine/tests/screen_nodes.h"
#include "gui/qv_engine.h"
#include "platform/klib/host.h"
#include "sim/testkit/testkit.h"
#include "tools/scenegen/scenegen.h"
#include "../bench_main.h"

namespace {

struct Scene {
    QvEngine engine;
    std::vector<uint8_t> image;
    screennodes::RecordingScreen screen;
};

Scene* scene() {
    static Scene* s = [] {
        auto* x = new Scene();
        // The machine camera_main boots: the program takes camera_testkit_devices.
        testkit::fresh_machine("render-bench");
        // The flash module's "/dev/ldec" unpacks the compressed background.
        klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0");
        MemParams regions{0x10400000, 0x00800000, 0x11000000, 0x01000000};
        MEM_Initialize(&regions);
        QvPort_Init();
        QvEngine_startup(640, 480);
        QvEngine_init(&x->engine, 0, 1);
        scenegen::Scene description;
        std::string error;
        scenegen::parse_scene(screennodes::recording_scene_text(), &description, &error);
        x->image = scenegen::write_qvf(description, &error);
        QvEngine_loadTopScenarioData(&x->engine, x->image.data(), static_cast<uint32_t>(x->image.size()));
        QvEngine_update();
        QvEngine_render();
        if (!screennodes::build_recording_screen(&x->engine, x->engine.scenarios, 0x7F05, &x->screen))
            std::fprintf(stderr, "render_bench: the scene could not be built\n");
        QvEngine_renderAll();
        return x;
    }();
    return s;
}

void BM_FullRedrawAndPresent(benchmark::State& state) {
    scene();
    for (auto _ : state) QvEngine_renderAll();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480 * 2);
}

void BM_OneCellRedrawAndPresent(benchmark::State& state) {
    Scene* s = scene();
    screennodes::Patch* cell = s->screen.cell(7);
    uint16_t colours[2] = {0xF00F, 0x0F0F};
    int n = 0;
    for (auto _ : state) {
        screennodes::set_colour(cell, colours[n++ & 1]);
        cell->node.changeMark |= 1;
        QvEngine_collectFrameState();
        QvEngine_render();
    }
    if (s->engine.renderContext->regionB->head->right - s->engine.renderContext->regionB->head->left != 32)
        state.SkipWithError("the present region is not the cell");
}

void BM_Text32(benchmark::State& state) {
    scene();
    std::vector<uint16_t> pixels(160 * 40);
    QvTextRequest r{};
    r.text = "ISO 400";
    r.length = 7;
    r.boxWidth = r.imageWidth = 160;
    r.boxHeight = r.imageHeight = 40;
    r.textColor = 0xFFFFFFFF;
    r.fontSize = 32;
    r.weight = 0x10000;
    r.pixels = pixels.data();
    for (auto _ : state) benchmark::DoNotOptimize(qvText_render(&r));
}

void BM_MemcpyFrame(benchmark::State& state) {
    scene();
    constexpr size_t kFrame = 640 * 480 * 2;
    // Cold: each copy reads a frame of its own out of 1,024 (600 MiB, more than any cache).
    size_t frames = state.range(0) != 0 ? 1024 : 1;
    std::vector<uint8_t> sources(kFrame * frames, 0x5A);
    uint8_t* target = reinterpret_cast<uint8_t*>(MEM_OnScrAddr());
    size_t next = 0;
    for (auto _ : state) {
        std::memcpy(target, sources.data() + kFrame * next, kFrame);
        next = (next + 1) % frames;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFrame));
}

}  // namespace

BENCHMARK(BM_FullRedrawAndPresent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneCellRedrawAndPresent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Text32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyFrame)->Arg(0)->Arg(1)->ArgNames({"cold"})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench::main(argc, argv); }
