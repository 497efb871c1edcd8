// Parses the header of a 6 MB camera-like JPEG (Exif with GPS and an IFD1 thumbnail, made
// by cjpeg and exiftool) as the file server does: open the file, read the header block
// (at most 1 MiB) and run the parser. Against it: `exiv2 -pa` on the same file, process
// start included. Each iteration is one file.
//   stl_bench [benchmark options]     (its files below $TMPDIR, removed at the end)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fs/file_ctrl/stl_parse.h"
#include "../bench_main.h"

namespace {

std::string s_file;

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

// 3600 x 2400 pixels of gradient and noise at quality 95: about 6 MB.
bool make_file(const std::string& dir) {
    std::string ppm = dir + "/camera.ppm", thumb_ppm = dir + "/thumb.ppm";
    s_file = dir + "/camera.jpg";
    FILE* f = std::fopen(ppm.c_str(), "wb");
    if (f == nullptr) return false;
    const int w = 3600, h = 2400;
    std::fprintf(f, "P6 %d %d 255\n", w, h);
    std::vector<unsigned char> row(size_t(w) * 3);
    uint32_t noise = 1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            row[size_t(x) * 3] = static_cast<unsigned char>(x * 255 / w);
            row[size_t(x) * 3 + 1] = static_cast<unsigned char>((y * 255 / h + (noise >> 28)) & 0xff);
            row[size_t(x) * 3 + 2] = static_cast<unsigned char>(noise >> 24);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
    FILE* t = std::fopen(thumb_ppm.c_str(), "wb");
    if (t == nullptr) return false;
    std::fprintf(t, "P6 160 120 255\n");
    for (int i = 0; i < 160 * 120 * 3; ++i) std::fputc(i % 251, t);
    std::fclose(t);
    return sh("cjpeg -quality 95 '" + ppm + "' > '" + s_file + "' && cjpeg -quality 75 '" + thumb_ppm + "' > '" + dir +
              "/thumb.jpg' && exiftool -q -overwrite_original -Make='Maker Co' -Model='Cam X1' "
              "-DateTimeOriginal='2026:01:02 03:04:05' -ExposureTime=0.01 -FNumber=2.8 -ISO=200 -Orientation#=1 "
              "-GPSLatitude=35.5 -GPSLatitudeRef=N -GPSLongitude=139.25 -GPSLongitudeRef=E '-ThumbnailImage<=" + dir +
              "/thumb.jpg' '" + s_file + "'") == 0;
}

void BM_ParseHeaderInProcess(benchmark::State& state) {
    std::vector<uint8_t> block(STL_HEADER_LIMIT);
    STL_ParseData pd;
    for (auto _ : state) {
        int fd = ::open(s_file.c_str(), O_RDONLY);
        ssize_t n = ::read(fd, block.data(), block.size());
        ::close(fd);
        STL_HeaderBlock header{0, 0, block.data(), static_cast<uint32_t>(n > 0 ? n : 0)};
        if (STL_IFDParser(&header, &pd, EXIF_PARSE_NORMAL) != STL_PARSE_OK) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(pd.gps_info.gps_valid);
    }
    struct stat st {};
    ::stat(s_file.c_str(), &st);
    state.counters["file_MB"] = double(st.st_size) / 1e6;
}
BENCHMARK(BM_ParseHeaderInProcess)->Unit(benchmark::kMicrosecond);

void BM_Exiv2PrintAll(benchmark::State& state) {
    std::string cmd = "exiv2 -pa '" + s_file + "' >/dev/null 2>&1";
    for (auto _ : state) {
        if (sh(cmd) != 0) state.SkipWithError("exiv2 failed");
    }
}
BENCHMARK(BM_Exiv2PrintAll)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!bench::options(&argc, argv)) return 2;
    if (!make_file(bench::work_dir("stl-bench"))) {
        std::fprintf(stderr, "stl_bench: could not make the JPEG (cjpeg, exiftool)\n");
        return 1;
    }
    return bench::run();
}
