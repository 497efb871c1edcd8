// The movie player's drawing, in Mpixel/s of covered stage pixels: the scanline rasteriser
// on a rectangle forced to software, a 100-edge polygon, a circle of radius 200 and a
// translucent fill over an opaque one; and a 320 x 240 bitmap copied at unit scale against
// the same bitmap rasterised at scale 1.5.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "drivers/corehub2/corehub2.h"
#include "gui/engine/qv.h"
#include "gui/play2d/play2d.h"
#include "gui/port/port.h"
#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "sim/testkit/testkit.h"
#include "tools/scenegen/swfgen.h"
#include "../bench_main.h"

namespace {

using scenegen::SwfBuilder;

void machine() {
    static bool started = [] {
        testkit::fresh_machine("play2d-bench");
        klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0");
        MemParams regions{0x10400000, 0x00800000, 0x11000000, 0x01000000};
        MEM_Initialize(&regions);
        qvHeap_setRegion(hw::ram_ptr(0x11000000, 0x01000000), 0x01000000);
        QvEngine_startup(640, 480);
        QvEngine_startPlayer();
        return true;
    }();
    (void)started;
}

struct Movie {
    std::vector<uint8_t> bytes;
    Play2DPlayer* player = nullptr;
    std::vector<uint16_t> target = std::vector<uint16_t>(640 * 480);
};

// `prepare` (when given) sets the objects up once the movie has started.
void run(benchmark::State& state, const SwfBuilder& b, double pixels, bool software,
         void (*prepare)(Play2DPlayer*) = nullptr) {
    machine();
    Movie m;
    m.bytes = b.finish(640, 480, 1);
    Play2D_Create(&m.player);
    Play2D_SetClearBackground(m.player, 0);
    Play2D_Load(m.player, m.bytes.data(), static_cast<uint32_t>(m.bytes.size()), 0x10000, 0x10000);
    Play2D_StartRootMovie(m.player, 0x10000, 0x10000);
    if (prepare != nullptr) prepare(m.player);
    Play2D_SetCopyEngineDisabled(software ? 1 : 0);
    for (auto _ : state) {
        Play2D_RenderFull(m.player, m.target.data(), 640 * 2);
        benchmark::DoNotOptimize(m.target.data());
    }
    Play2D_SetCopyEngineDisabled(0);
    state.counters["Mpixel/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    Play2D_Unload(m.player);
    Play2D_Destroy(m.player);
}

void BM_SoftwareRectangle(benchmark::State& state) {
    SwfBuilder b;
    b.rect_shape(1, 0, 0, 640, 480, 0xFF8000FFu);
    b.place(1, 1);
    b.show_frame();
    run(state, b, 640.0 * 480, true);
}

void BM_Polygon100(benchmark::State& state) {
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int i = 0; i < 100; ++i) {
        double t = 2 * M_PI * i / 100;
        double r = i % 2 == 0 ? 220 : 180;
        points.emplace_back(static_cast<int32_t>(320 + r * std::cos(t)), static_cast<int32_t>(240 + r * std::sin(t)));
    }
    SwfBuilder b;
    b.polygon_shape(1, points, 0x00FF00FFu);
    b.place(1, 1);
    b.show_frame();
    run(state, b, M_PI * 200 * 200, false);
}

void BM_Circle200(benchmark::State& state) {
    SwfBuilder b;
    b.circle_shape(1, 320, 240, 200, 0x0000FFFFu);
    b.place(1, 1);
    b.show_frame();
    run(state, b, M_PI * 200 * 200, false);
}

void BM_TranslucentOverOpaque(benchmark::State& state) {
    SwfBuilder b;
    b.rect_shape(1, 0, 0, 640, 480, 0x0000FFFFu);
    b.rect_shape(2, 0, 0, 640, 480, 0xFF000080u);
    b.place(1, 1);
    b.place(2, 2);
    b.show_frame();
    run(state, b, 640.0 * 480 * 2, true);
}

// The 320 x 240 bitmap at `scale`, placed through `place` (by default where it stands).
SwfBuilder bitmap_movie(int32_t scale, SwfBuilder::Matrix place = {}) {
    std::vector<uint16_t> px(320 * 240);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint16_t>(i * 2654435761u >> 16) | 0xF;
    SwfBuilder b;
    b.bitmap(1, 320, 240, px, 0);
    int32_t w = static_cast<int32_t>((320LL * scale) >> 16), h = static_cast<int32_t>((240LL * scale) >> 16);
    b.bitmap_shape(2, 1, w, h, SwfBuilder::Matrix{scale, 0, 0, scale, 0, 0});
    b.place(1, 2, place, "bitmap");
    b.show_frame();
    return b;
}

void BM_BitmapUnitScale(benchmark::State& state) { run(state, bitmap_movie(0x10000), 320.0 * 240, false); }
void BM_BitmapScale1_5(benchmark::State& state) { run(state, bitmap_movie(0x18000), 480.0 * 360, false); }
void smooth(Play2DPlayer* p) {
    Play2DBitmapProperties smooth{};
    smooth.flags = PLAY2D_BITMAP_SMOOTHING;
    smooth.smoothing = 1;
    Play2D_SetBitmapPropertiesByPath(p, "bitmap", &smooth);
}
void BM_BitmapScale1_5Smoothed(benchmark::State& state) { run(state, bitmap_movie(0x18000), 480.0 * 360, false, smooth); }
// Scale 1.2 turned by 30 degrees (384 x 288 pixels, the whole of it on the stage): every
// sample of a row lies on other bitmap rows.
void BM_BitmapTurnedSmoothed(benchmark::State& state) {
    const SwfBuilder::Matrix turn{56756, 32768, -32768, 56756, 150, 10};  // cos 30, sin 30 in 16.16
    run(state, bitmap_movie(0x13333, turn), 384.0 * 288, false, smooth);
}

}  // namespace

BENCHMARK(BM_SoftwareRectangle);
BENCHMARK(BM_Polygon100);
BENCHMARK(BM_Circle200);
BENCHMARK(BM_TranslucentOverOpaque);
BENCHMARK(BM_BitmapUnitScale);
BENCHMARK(BM_BitmapScale1_5);
BENCHMARK(BM_BitmapScale1_5Smoothed);
BENCHMARK(BM_BitmapTurnedSmoothed);
int main(int argc, char** argv) { return bench::main(argc, argv); }
