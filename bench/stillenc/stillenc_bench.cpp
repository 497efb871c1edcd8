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

#include <jpeglib.h>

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

// The picture at a size, by the nearest pixel.
std::vector<uint8_t> scaled(const Picture& p, uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            std::memcpy(&rgb[(size_t{y} * width + x) * 3],
                        &p.rgb[(size_t{y * kHeight / height} * kWidth + x * kWidth / width) * 3], 3);
    return rgb;
}

void BM_StillEncodeFine(benchmark::State& state) {
    const Picture& p = picture();
    sim::stillenc::StillInfo info;
    info.width = kWidth;
    info.height = kHeight;
    info.make = "bench";
    info.model = "bench";
    info.quality = kQuality;
    // The sensor's side: each of its pictures held in memory and copied into the encoder's
    // memory for it, the frame and the two small pictures (taken from the frame by the
    // nearest pixel once, before the runs, as the sensor's own scaler would hand them over).
    const std::vector<uint8_t> thumb = scaled(p, sim::stillenc::kThumbWidth, sim::stillenc::kThumbHeight);
    const std::vector<uint8_t> screennail = scaled(p, sim::stillenc::kScreennailWidth, sim::stillenc::kScreennailHeight);
    info.picture = [&](uint32_t width, uint32_t height, bool, uint8_t* rgb) {
        if (width == kWidth && height == kHeight) {
            std::memcpy(rgb, p.rgb.data(), p.rgb.size());
        } else if (width == sim::stillenc::kThumbWidth && height == sim::stillenc::kThumbHeight) {
            std::memcpy(rgb, thumb.data(), thumb.size());
        } else if (width == sim::stillenc::kScreennailWidth && height == sim::stillenc::kScreennailHeight) {
            std::memcpy(rgb, screennail.data(), screennail.size());
        } else {
            const std::vector<uint8_t> other = scaled(p, width, height);
            std::memcpy(rgb, other.data(), other.size());
        }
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

// What the file's main picture alone takes libjpeg-turbo: the same settings as the encoder's
// (baseline tables at the quality, no JFIF segment), rows straight from the picture in
// memory, into memory kept from run to run. Not a case of the table: the floor under the
// first benchmark, which adds to it the Exif segment's two small pictures and the frame's
// copy into frame memory.
void BM_LibjpegMainPicture(benchmark::State& state) {
    const Picture& p = picture();
    std::vector<unsigned char> kept(p.rgb.size());
    unsigned long size = 0;
    for (auto _ : state) {
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr error;
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_compress(&cinfo);
        unsigned char* buffer = kept.data();
        size = static_cast<unsigned long>(kept.size());
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, kQuality, TRUE);
        cinfo.write_JFIF_header = FALSE;
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<uint8_t*>(&p.rgb[size_t{cinfo.next_scanline} * kWidth * 3]);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        if (buffer != kept.data()) {
            std::free(buffer);
            state.SkipWithError("the stream outgrew the memory kept for it");
        }
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_LibjpegMainPicture)->Unit(benchmark::kMillisecond);

// The frame's copy into frame memory alone, the sensor's side of the first benchmark.
void BM_FrameCopy(benchmark::State& state) {
    const Picture& p = picture();
    std::vector<uint8_t> frame(p.rgb.size());
    for (auto _ : state) {
        std::memcpy(frame.data(), p.rgb.data(), p.rgb.size());
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);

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
