// movwrite recording 512 MiB onto a fresh 1 GiB FAT32 image (units of 1 MiB, a new file
// every 128 MiB) against mcopy copying the same 512 MiB host file onto a second fresh image.
// Both on the host's clock; each run makes its image anew. The stream is a host file in the
// benchmark's own folder below $TMPDIR, removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../bench_main.h"
#include "../bench_tool.h"

namespace {

constexpr size_t kStreamBytes = 512u << 20;

std::string bench_dir() {
    static std::string dir;
    if (dir.empty()) {
        dir = bench::work_dir("movwrite-bench");
        std::vector<unsigned char> chunk(1u << 20);
        FILE* f = std::fopen((dir + "/stream.ts").c_str(), "wb");
        for (size_t i = 0; i < kStreamBytes / chunk.size(); ++i) {
            for (size_t j = 0; j < chunk.size(); ++j) chunk[j] = static_cast<unsigned char>(i * 131 + j * 7);
            std::fwrite(chunk.data(), 1, chunk.size(), f);
        }
        std::fclose(f);
    }
    return dir;
}

// The tool beside the benchmark in the same build folder: bench/movwrite -> tools/movwrite.
std::string movwrite_tool() {
    return bench_tool("movwrite");
}

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) std::abort();
}

std::string fresh_image(const std::string& name) {
    std::string image = bench_dir() + "/" + name;
    run("rm -f " + image + " && truncate -s 1G " + image + " && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + image +
        " >/dev/null");
    return image;
}

void BM_Movwrite512MiB(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string image = fresh_image("movwrite.img");
        state.ResumeTiming();
        run(movwrite_tool() + " " + image + " " + bench_dir() + "/stream.ts 1048576 134217728 >/dev/null");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamBytes));
}
BENCHMARK(BM_Movwrite512MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Mcopy512MiB(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string image = fresh_image("mcopy.img");
        state.ResumeTiming();
        run("MTOOLS_SKIP_CHECK=1 mcopy -i " + image + " " + bench_dir() + "/stream.ts ::/STREAM.MTS");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamBytes));
}
BENCHMARK(BM_Mcopy512MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
