// movread reading a 256 MiB file off a 512 MiB FAT32 image, one pass (every piece from the
// card, through a cache area of the camera's size) into OUT, against mcopy copying the same
// file out of the image. The second pass (from the stream cache, whose area then holds the
// whole file) is the difference of a three-pass and a two-pass run that both write OUT to
// /dev/null: with a real OUT both runs pay the same writing of 256 MiB, whose spread (the
// host's writeback) is larger than a pass from memory, and both fill the same area.
// Host clock; the image and the outputs live in the benchmark's own folder below $TMPDIR,
// removed at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../bench_main.h"
#include "../bench_tool.h"

namespace {

// Once in CI (bench::once()) a movie of 8 MiB: the same passes, in seconds.
const size_t kFileBytes = (bench::once() ? size_t(8) : size_t(256)) << 20;

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) std::abort();
}

std::string bench_dir() {
    static std::string dir;
    if (dir.empty()) {
        dir = bench::work_dir("movread-bench");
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
    return bench_tool("movread");
}

std::string movread_cmd(int passes, const std::string& out) {
    return movread_tool() + " " + bench_dir() + "/card.img '\\MOVIE\\REC00001.MTS' " + out + " " +
           std::to_string(passes) + " >/dev/null";
}

// Processor time (user and system) of the waited-for children so far, in milliseconds.
double children_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Elapsed milliseconds of one command; its processor time (the shell's with it) into *cpu.
double timed_ms(const std::string& cmd, double* cpu = nullptr) {
    double c0 = children_cpu_ms();
    auto t0 = std::chrono::steady_clock::now();
    run(cmd);
    double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (cpu != nullptr) *cpu = children_cpu_ms() - c0;
    return elapsed;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Rounds of the four runs one after another, so that a busy spell of the shared host falls
// on all of them alike; each output is removed (untimed) before the run that writes it, so
// that neither pays for truncating the last round's file. Medians of the rounds as counters:
// mcopy and movread's first pass into OUT (elapsed, and processor time as *_cpu_ms), the
// second pass (the median of three passes less that of two, OUT /dev/null), and the two ratios
// the targets name.
void BM_MovreadAgainstMcopy256MiB(benchmark::State& state) {
    const std::string d = bench_dir();
    const int rounds = static_cast<int>(state.range(0));
    std::vector<double> mcopy, first, two, three, mcopyCpu, firstCpu;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            run("rm -f " + d + "/mcopy.ts " + d + "/out.ts");
            double cpu = 0;
            mcopy.push_back(timed_ms(
                "MTOOLS_SKIP_CHECK=1 mcopy -n -i " + d + "/card.img ::/MOVIE/REC00001.MTS " + d + "/mcopy.ts", &cpu));
            mcopyCpu.push_back(cpu);
            first.push_back(timed_ms(movread_cmd(1, d + "/out.ts"), &cpu));
            firstCpu.push_back(cpu);
            two.push_back(timed_ms(movread_cmd(2, "/dev/null")));
            three.push_back(timed_ms(movread_cmd(3, "/dev/null")));
        }
    }
    // A pass from memory is a few milliseconds, within the spread of a run: at least 1 ms.
    const double m = median(mcopy), f = median(first), p2 = std::max(1.0, median(three) - median(two));
    state.counters["mcopy_ms"] = m;
    state.counters["first_pass_ms"] = f;
    state.counters["second_pass_ms"] = p2;
    state.counters["mcopy_cpu_ms"] = median(mcopyCpu);
    state.counters["first_pass_cpu_ms"] = median(firstCpu);
    state.counters["first_per_mcopy"] = f / m;
    state.counters["first_per_second"] = f / p2;
}
BENCHMARK(BM_MovreadAgainstMcopy256MiB)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
