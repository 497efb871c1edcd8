// The flash sector store against the partition node: an 882 KiB file appended and read
// back through FlashLib, and the same bytes written and read through /dev/cnflasha9 at
// the same place directly (Google Benchmark; not a test; run by hand, see README.md).
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drivers/corehub2/corehub2.h"
#include "flashbackup/engine/dvd_flash_backup_lib.h"
#include "flashbackup/store/flash_lib.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/klib/host.h"
#include "platform/posix/posix.h"
#include "sim/dmac/dmac.h"
#include "sim/flashparts/flashparts.h"
#include "sim/ldec/ldec.h"
#include "sim/onenand/onenand.h"
#include "sim/testkit/testkit.h"
#include "../bench_main.h"

namespace {

constexpr UInt32 kFile = 0xDC800;  // 882 KiB, seven blocks' data
constexpr UInt32 kBlock = 129024;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double through_store(const std::vector<uint8_t>& data, std::vector<uint8_t>& back) {
    FlashLib::DeleteSector(0x50);
    FlashLib::WaitDeleteSector();
    auto t0 = std::chrono::steady_clock::now();
    UInt32 h = 0, done = 0;
    if (FlashLib::CreateSector(0x50, FBS_REMOVAL, &h) != 0) return -1;
    if (FlashLib::AddSectorData(h, kFile, data.data(), &done, static_cast<UInt8>(0)) != 0) return -1;
    FlashLib::ChangeSectorToValid(h);
    FlashLib::ChangeSeekPoint(h, 0, 0);
    UInt32 got = 0;
    FlashLib::ReadSector(h, kFile, back.data(), &got);
    FlashLib::CloseSector(h);
    double s = seconds_since(t0);
    return back == data ? s : -1;
}

double through_node(const std::vector<uint8_t>& data, std::vector<uint8_t>& back) {
    int fd = posix::open("/dev/cnflasha9", O_RDWR);
    int fdErase = fd;
    // The same seven data blocks, erased first as the store's blocks are.
    for (int b = 40; b < 47; ++b) {
        int first = b * 256;
        posix::ioctl(fdErase, 0xC0045320, &first);
    }
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 7; ++k) {
        posix::lseek(fd, off_t(40 + k) * 131072 + 2048, SEEK_SET);
        posix::write(fd, data.data() + size_t(k) * kBlock, kBlock);
    }
    for (int k = 0; k < 7; ++k) {
        posix::lseek(fd, off_t(40 + k) * 131072 + 2048, SEEK_SET);
        posix::read(fd, back.data() + size_t(k) * kBlock, kBlock);
    }
    double s = seconds_since(t0);
    // The blocks are the store's too: they go back erased, as its record says they are.
    for (int b = 40; b < 47; ++b) {
        int first = b * 256;
        posix::ioctl(fdErase, 0xC0045320, &first);
    }
    posix::close(fd);
    return back == data ? s : -1;
}

// The machine with the internal flash and the media core (which starts the store), made at
// the first benchmark.
void start_machine() {
    static bool started = false;
    if (started) return;
    started = true;
    static sys::AttachThread attach;
    testkit::fresh_machine("flashbackup-bench");
    klib::set_console_loglevel(0);
    sim::dmac::install();
    sim::onenand::Config c;
    c.density = 2;
    c.user_area = 8;
    sim::onenand::install(c);
    sim::ldec::install();
    klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0");
    sim::flashparts::write_table_if_missing();
    klib::rmmod("corehub2_drv");
    klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0");
    MprCoreInitData init = mprtest::machine_init_data();
    MprCore::Init(&init);  // starts the store
    DvdFlashBackupLib::GetReadBuffer();
}

void run_rounds(benchmark::State& state, double (*round)(const std::vector<uint8_t>&, std::vector<uint8_t>&)) {
    start_machine();
    std::vector<uint8_t> data(kFile), back(kFile);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + (i >> 9));
    for (auto _ : state) {
        double seconds = round(data, back);
        if (seconds < 0) {
            state.SkipWithError("the bytes did not read back");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFile);
}

void BM_StoreWriteRead882KiB(benchmark::State& state) { run_rounds(state, &through_store); }
BENCHMARK(BM_StoreWriteRead882KiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(11));

void BM_NodeWriteRead882KiB(benchmark::State& state) { run_rounds(state, &through_node); }
BENCHMARK(BM_NodeWriteRead882KiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(11));

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
