// The AV index's find over a medium's folders as a user meets it: `avidx scan FILE DIR`
// makes a new index file and registers a still for every file of DIR's ten folders of 200
// files (2,000 in all), each file found through the index library's find view (its first and
// next calls, a folder read once per search) and its size and times taken; against `find DIR
// -type f -exec stat {} +`, which walks the same tree and stats every file. An iteration is
// one call of the tool, process start included; the index file is removed before each
// call, untimed. The tree lives in the benchmark's folder below $TMPDIR, removed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../bench_main.h"

namespace {

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

const std::string& dir() { return bench::work_dir("avidx-bench"); }

// Ten folders of 200 small files each, made once.
const std::string& tree() {
    static std::string made;
    if (!made.empty()) return made;
    const std::string root = dir() + "/tree";
    std::string cmd = "mkdir -p '" + root + "' && cd '" + root + "' && for d in 0 1 2 3 4 5 6 7 8 9; do mkdir 10${d}TEST && "
                      "for i in $(seq -w 1 200); do printf x > 10${d}TEST/DSC0${d}${i}.JPG; done; done";
    if (sh(cmd) != 0) std::abort();
    made = root;
    return made;
}

void BM_AvidxScan(benchmark::State& state) {
    const std::string index = dir() + "/AVIN0001.INP";
    const std::string& root = tree();
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(index.c_str());
        state.ResumeTiming();
        if (bench::spawn({AVIDX_PATH, "scan", index, root}, nullptr, true) != 0) {
            state.SkipWithError("avidx scan failed");
            break;
        }
    }
    std::remove(index.c_str());
}
BENCHMARK(BM_AvidxScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindExecStat(benchmark::State& state) {
    const std::string& root = tree();
    for (auto _ : state) {
        if (bench::spawn({"find", root, "-type", "f", "-exec", "stat", "{}", "+"}, nullptr, true) != 0) {
            state.SkipWithError("find failed");
            break;
        }
    }
}
BENCHMARK(BM_FindExecStat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
