// The companion's still encoder against cjpeg on a photograph-like picture of the sensor's
// frame (4272 x 2848) at the camera's fine quality (README.md beside this file).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "sim/stillenc/stillenc.h"

namespace {

// Once in CI (bench::once()) an eighth of each side: the same encode, in a fraction of the time.
const uint32_t kWidth = bench::once() ? 534 : 4272, kHeight = bench::once() ? 356 : 2848;
constexpr int kQuality = 85;

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "stillenc_bench: failed: %s\n", cmd.c_str());
        std::exit(1);  // the folder goes with the exit handlers
    }
}

struct Picture {
    std::string dir;
    std::vector<uint8_t> rgb;  // kWidth x kHeight, three bytes a pixel
};

// The picture, made once: a PPM of the folder and its pixels in memory.
const Picture& picture() {
    static Picture p;
    if (!p.dir.empty()) return p;
    p.dir = bench::work_dir("stillenc-bench");
    const std::string ppm = p.dir + "/photo.ppm";
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    run("ffmpeg -v error -y -f lavfi -i \"gradients=s=" + size + ":c0=0x3060a0:c1=0xd0b080:c2=0x406030:c3=0xa04020:"
        "nb_colors=4:seed=7,format=rgb24\" -f lavfi -i \"mandelbrot=s=" + size + ":start_scale=1.2:start_x=-0.75:"
        "maxiter=200,format=rgb24\" -filter_complex \"[0][1]blend=all_mode=overlay:all_opacity=0.6,drawgrid=w=" +
        std::to_string(kWidth / 8) + ":h=" + std::to_string(kHeight / 8) +
        ":t=3:c=white@0.5,gblur=sigma=0.8,noise=alls=3:allf=t,format=rgb24\" -frames:v 1 " + ppm);
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    uint32_t w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    if (magic != "P6" || w != kWidth || h != kHeight || max != 255) {
        std::fprintf(stderr, "stillenc_bench: %s is no %ux%u PPM\n", ppm.c_str(), kWidth, kHeight);
        std::exit(1);
    }
    p.rgb.resize(size_t{kWidth} * kHeight * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
    if (!in) std::exit(1);
    return p;
}

void BM_StillEncodeFine(benchmark::State& state) {
    const Picture& p = picture();
    sim::stillenc::StillInfo info;
    info.width = kWidth;
    info.height = kHeight;
    info.make = "bench";
    info.model = "bench";
    info.quality = kQuality;
    info.picture = [&p](uint32_t width, uint32_t height, bool, uint8_t* rgb) {
        if (width == kWidth && height == kHeight) {
            std::memcpy(rgb, p.rgb.data(), p.rgb.size());
            return true;
        }
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                std::memcpy(rgb + (size_t{y} * width + x) * 3,
                            &p.rgb[(size_t{y * kHeight / height} * kWidth + x * kWidth / width) * 3], 3);
        return true;
    };
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> file = sim::stillenc::encode_still(info);
        if (file.empty()) state.SkipWithError("the encoder gave nothing");
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StillEncodeFine)->Unit(benchmark::kMillisecond);

void BM_CjpegFine(benchmark::State& state) {
    const Picture& p = picture();
    const std::string out = p.dir + "/cjpeg.jpg";
    for (auto _ : state) run("cjpeg -quality " + std::to_string(kQuality) + " " + p.dir + "/photo.ppm >" + out);
    std::error_code error;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out, error));
}
BENCHMARK(BM_CjpegFine)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
