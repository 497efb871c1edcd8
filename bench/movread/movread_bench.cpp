// movread reading a 256 MiB file off a 512 MiB FAT32 image, one pass (every piece from the
// card) and two passes (the second from the stream cache), against mcopy copying the same
// file out of the image. The second pass's time is the difference of the two movread runs.
// Host clock; the image and the outputs live in the benchmark's own folder below $TMPDIR,
// removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t kFileBytes = 256u << 20;

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) std::abort();
}

std::string bench_dir() {
    static std::string dir;
    if (dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/movread-bench-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) std::abort();
        dir = buffer.data();
        std::vector<unsigned char> chunk(1u << 20);
        FILE* f = std::fopen((dir + "/stream.ts").c_str(), "wb");
        for (size_t i = 0; i < kFileBytes / chunk.size(); ++i) {
            for (size_t j = 0; j < chunk.size(); ++j) chunk[j] = static_cast<unsigned char>(i * 131 + j * 7);
            std::fwrite(chunk.data(), 1, chunk.size(), f);
        }
        std::fclose(f);
        run("truncate -s 512M " + dir + "/card.img && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + dir +
            "/card.img >/dev/null && MTOOLS_SKIP_CHECK=1 mmd -i " + dir + "/card.img ::/MOVIE && MTOOLS_SKIP_CHECK=1 "
            "mcopy -i " + dir + "/card.img " + dir + "/stream.ts ::/MOVIE/REC00001.MTS && rm " + dir + "/stream.ts");
    }
    return dir;
}

// The tool beside the benchmark in the same build folder: bench/movread -> tools/movread.
std::string movread_tool() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) std::abort();
    self[n] = '\0';
    std::string dir(self);
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../../tools/movread/movread";
}

void movread(benchmark::State& state, int passes) {
    const std::string d = bench_dir();
    for (auto _ : state)
        run(movread_tool() + " " + d + "/card.img '\\MOVIE\\REC00001.MTS' " + d + "/out.ts " + std::to_string(passes) +
            " >/dev/null");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes) * passes);
}

void BM_MovreadOnePass256MiB(benchmark::State& state) { movread(state, 1); }
BENCHMARK(BM_MovreadOnePass256MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_MovreadTwoPasses256MiB(benchmark::State& state) { movread(state, 2); }
BENCHMARK(BM_MovreadTwoPasses256MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_McopyOut256MiB(benchmark::State& state) {
    const std::string d = bench_dir();
    for (auto _ : state)
        run("MTOOLS_SKIP_CHECK=1 mcopy -n -i " + d + "/card.img ::/MOVIE/REC00001.MTS " + d + "/mcopy.ts");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}
BENCHMARK(BM_McopyOut256MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run("rm -rf " + bench_dir());
    return 0;
}
