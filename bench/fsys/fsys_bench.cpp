// Writes a 64 MiB file in 1 MiB writes into the same FAT32 image twice: through the kit
// alone (its host harness on the image file) and through Fsys_Write from a registered
// stream area on the simulated SD/MMC slot; the opens and closes are not timed. Each run overwrites a file made before the
// timing, so that both write the same clusters of the image file. The kit benchmark runs first: Fsys takes the
// kit over for the rest of the process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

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

namespace {

constexpr uint32_t kChunk = 1 << 20;
constexpr uint32_t kChunks = 64;
alignas(4096) uint8_t s_data[kChunk];

std::string s_image;

const std::string& image() {
    if (s_image.empty()) {
        testkit::fresh_machine("fsys-bench");
        // Measured on the host's clock: under virtual time the Fsys timer thread would spin.
        sys::set_time_mode(sys::TimeMode::Real);
        s_image = sys::host_path("/media/bench.img", true);
        std::string cmd = "truncate -s 1G " + s_image + " && mkfs.fat -F 32 -s 64 " + s_image + " >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::abort();
        for (uint32_t i = 0; i < kChunk; ++i) s_data[i] = uint8_t(i * 31 + 7);
    }
    return s_image;
}

PF_CONTEXT s_ctx;
PF_CONTEXT* context() { return &s_ctx; }

void BM_KitWrite(benchmark::State& state) {
    static PF_HOST host;
    PF_MEDIA media;
    pf_media_init(&media);
    if (!pf_media_open_file(&media, image().c_str(), false)) std::abort();
    PF_PORT port{context, nullptr, nullptr};
    pf_host_start(&host, &port, PF_VOLCFG_BLOCK_AWARE);
    pf_host_attach(&host, 0, &media);
    if (pf_host_mount(&host, 0) != 0) std::abort();
    PF_FILE* f = pf_fopen("A:\\KIT.DAT", "w+");
    for (uint32_t i = 0; i < kChunks; ++i) pf_fwrite(s_data, 1, kChunk, f);
    pf_fclose(f);
    for (auto _ : state) {
        state.PauseTiming();
        f = pf_fopen("A:\\KIT.DAT", "r+");
        state.ResumeTiming();
        for (uint32_t i = 0; i < kChunks; ++i) pf_fwrite(s_data, 1, kChunk, f);
        state.PauseTiming();
        pf_fclose(f);
        state.ResumeTiming();
    }
    pf_remove("A:\\KIT.DAT");
    pf_host_unmount(&host, 0);
    pf_media_close(&media);
    state.SetBytesProcessed(int64_t(state.iterations()) * kChunk * kChunks);
}
BENCHMARK(BM_KitWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
BENCHMARK(BM_FsysWriteFromStreamArea)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
