// Parses 1,000 generated EDIDs as the HDMI driver does (16-byte FIFO copies into the
// information record, the parser per block, the monitor status), against `edid-decode` on
// the same EDIDs, process start included. Each iteration is one EDID.
//   edid_bench [benchmark options]     (its files below $TMPDIR, removed at the end)
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "drivers/avlink/hdmi_edid.h"
#include "platform/klib/host.h"
#include "sim/hdmi/edid_gen.h"
#include "../bench_main.h"

namespace {

// Once in CI (bench::once()) ten sinks: each kind of block the generator varies still comes.
const uint32_t kSinks = bench::once() ? 10 : 1000;
std::vector<std::vector<uint8_t>> s_edids;
std::vector<std::string> s_files;

int parse(const std::vector<uint8_t>& edid, hdmi_monitor_status* status) {
    hdmi_core_edid_data_init();
    int rc = -EAGAIN;
    for (int n = 0; rc == -EAGAIN && n < 8; ++n) {
        uint32_t block = hdmi_core_edid_next_block();
        if ((block + 1) * 128 > edid.size()) return -EIO;
        for (int i = 0; i < 128; i += 16) hdmi_core_copyFIFO(edid.data() + block * 128 + i, 16);
        rc = hdmi_core_edid_parser();
    }
    hdmi_core_edid_get_status(status);
    return rc;
}

void BM_DriverParse(benchmark::State& state) {
    size_t i = 0;
    hdmi_monitor_status status{};
    for (auto _ : state) {
        if (parse(s_edids[i], &status) != 0) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(status);
        i = (i + 1) % s_edids.size();
    }
}
BENCHMARK(BM_DriverParse);

void BM_EdidDecode(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        std::string cmd = "edid-decode '" + s_files[i] + "' > /dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("edid-decode failed");
        i = (i + 1) % s_files.size();
    }
}
BENCHMARK(BM_EdidDecode)->Iterations(kSinks);

}  // namespace

int main(int argc, char** argv) {
    if (!bench::options(&argc, argv)) return 2;
    const std::string& dir = bench::work_dir("edid-bench");
    klib::set_console_loglevel(0);
    for (uint32_t n = 0; n < kSinks; ++n) {
        s_edids.push_back(sim::hdmi::make_edid(sim::hdmi::varied_sink(n)));
        s_files.push_back(dir + "/sink" + std::to_string(n) + ".bin");
        std::ofstream(s_files.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(s_edids.back().data()), long(s_edids.back().size()));
    }
    return bench::run();
}
