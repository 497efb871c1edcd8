// Writes a 64 MiB file in 1 MiB writes into a FAT32 image twice: through the kit alone (its
// host harness on the image file) and through Fsys_Write from a registered stream area on the
// simulated SD/MMC slot; the opens and closes are not timed. Each run overwrites a file made
// before the timing. Fsys takes the kit over in its process, so the kit alone runs in a child
// forked at the start, before any thread, on an image of its own that mkfs.fat makes alike
// (the same clusters of the same layout): the benchmarks can run in any order.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fs/fsys/fsys.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/prfile/pf_drivers.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"
#include "../bench_main.h"

namespace {

constexpr uint32_t kChunk = 1 << 20;
const uint32_t kChunks = bench::once() ? 4 : 64;  // once in CI (bench::once()) 4 MiB
alignas(4096) uint8_t s_data[kChunk];

std::string s_image;

void fill_data() {
    for (uint32_t i = 0; i < kChunk; ++i) s_data[i] = uint8_t(i * 31 + 7);
}

void make_image(const std::string& path) {
    std::string cmd = "truncate -s 1G " + path + " && mkfs.fat -F 32 -s 64 " + path + " >/dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
}

const std::string& image() {
    if (s_image.empty()) {
        // The machine camera_main boots: the program takes camera_testkit_devices.
        testkit::fresh_machine("fsys-bench");
        // Measured on the host's clock: under virtual time the Fsys timer thread would spin.
        sys::set_time_mode(sys::TimeMode::Real);
        s_image = sys::host_path("/media/bench.img", true);
        make_image(s_image);
        fill_data();
    }
    return s_image;
}

PF_CONTEXT s_ctx;
PF_CONTEXT* context() { return &s_ctx; }

// The kit's process: a round for each byte read from `in`, its seconds written to `out`.
[[noreturn]] void kit_child(int in, int out, const std::string& path) {
    fill_data();
    make_image(path);
    static PF_HOST host;
    PF_MEDIA media;
    pf_media_init(&media);
    if (!pf_media_open_file(&media, path.c_str(), false)) _exit(1);
    PF_PORT port{context, nullptr, nullptr};
    pf_host_start(&host, &port, PF_VOLCFG_BLOCK_AWARE);
    pf_host_attach(&host, 0, &media);
    if (pf_host_mount(&host, 0) != 0) _exit(1);
    PF_FILE* f = pf_fopen("A:\\KIT.DAT", "w+");
    for (uint32_t i = 0; i < kChunks; ++i) pf_fwrite(s_data, 1, kChunk, f);
    pf_fclose(f);
    char command = 0;
    while (read(in, &command, 1) == 1) {
        f = pf_fopen("A:\\KIT.DAT", "r+");
        auto t0 = std::chrono::steady_clock::now();
        for (uint32_t i = 0; i < kChunks; ++i) pf_fwrite(s_data, 1, kChunk, f);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        pf_fclose(f);
        if (write(out, &seconds, sizeof seconds) != sizeof seconds) break;
    }
    pf_host_unmount(&host, 0);
    pf_media_close(&media);
    _exit(0);  // the parent removes the folder
}

struct Kit {
    pid_t pid = -1;
    int to = -1, from = -1;
} s_kit;

void start_kit() {
    const std::string& dir = bench::work_dir("fsys-bench-kit");
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) std::abort();
    pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        close(down[1]);
        close(up[0]);
        kit_child(down[0], up[1], dir + "/kit.img");
    }
    close(down[0]);
    close(up[1]);
    s_kit = {pid, down[1], up[0]};
}

void stop_kit() {
    if (s_kit.pid < 0) return;
    close(s_kit.to);
    close(s_kit.from);
    int st = 0;
    waitpid(s_kit.pid, &st, 0);
    s_kit.pid = -1;
}

void BM_KitWrite(benchmark::State& state) {
    for (auto _ : state) {
        double seconds = -1;
        char command = 'w';
        if (write(s_kit.to, &command, 1) != 1 || read(s_kit.from, &seconds, sizeof seconds) != sizeof seconds) {
            state.SkipWithError("the kit's process ended");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kChunk * kChunks);
}
BENCHMARK(BM_KitWrite)->Unit(benchmark::kMillisecond)->MinTime(bench::min_time(1.0))->UseManualTime();

void BM_FsysWriteFromStreamArea(benchmark::State& state) {
    static char letter = 0;
    if (letter == 0) {
        image();
        Bkup_init();
        Bkup_start();
        sim::CardProfile p;
        p.kind = sim::CardKind::Sd;
        p.erase_sectors = 8192;
        if (!sim::cardslot_insert(sim::CardKind::Sd, "bench.img", p).empty()) std::abort();
        int fd = posix::open("/dev/mmca-char", O_RDWR);
        int32_t r = 0;
        posix::ioctl(fd, sim::kSdMount, &r);
        posix::close(fd);
        if (Fsys_Init() != 0 || Fsys_Mount("/dev/mmca", 0, &letter, nullptr) != 0) std::abort();
        Fsys_SetStreamArea(s_data, kChunk);
    }
    std::string path = std::string(1, letter) + ":\\FSYS.DAT";
    FsysFileHandle h = 0;
    if (Fsys_Open(path.c_str(), &h, 0x0E) != 0) std::abort();
    for (uint32_t i = 0; i < kChunks; ++i) Fsys_Write(h, s_data, kChunk);
    Fsys_Close(h);
    for (auto _ : state) {
        state.PauseTiming();
        if (Fsys_Open(path.c_str(), &h, FSYS_OPEN_READ | FSYS_OPEN_WRITE) != 0) std::abort();
        state.ResumeTiming();
        for (uint32_t i = 0; i < kChunks; ++i) Fsys_Write(h, s_data, kChunk);
        // The close (the kit's FAT and entry write-back, the stored boot information) is
        // not Fsys_Write's part.
        state.PauseTiming();
        Fsys_Close(h);
        state.ResumeTiming();
    }
    Fsys_Remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * kChunk * kChunks);
}
BENCHMARK(BM_FsysWriteFromStreamArea)->Unit(benchmark::kMillisecond)->MinTime(bench::min_time(1.0));

}  // namespace

int main(int argc, char** argv) {
    if (!bench::options(&argc, argv)) return 2;
    start_kit();  // before any thread of this process
    return bench::run(&stop_kit);
}
