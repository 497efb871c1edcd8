// Writes a 256 MiB file in 1 MiB pieces through dfs_If into a 1 GiB FAT32 image in the
// simulated VX slot and reads it back, and does the same with the DFS console's MKFILE
// and READ, against mcopy copying a host file of the same size into a second image and out
// again. Each run removes its file first, so all write the same amount into an empty
// volume.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fs/fsys/fsys.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/dfs_mcmd.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"
#include "../bench_main.h"

namespace {

constexpr UInt32 kPiece = 1 << 20;
constexpr UInt32 kPieces = 256;
std::vector<UInt8> s_piece(kPiece);

std::string make_image(const char* name) {
    std::string path = sys::host_path(std::string("/media/") + name, true);
    std::string cmd = "truncate -s 1G " + path + " && mkfs.fat -F 32 " + path + " >/dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
    return path;
}

void start_machine() {
    static bool started = false;
    if (started) return;
    started = true;
    // The machine camera_main boots: the program takes camera_testkit_devices.
    testkit::fresh_machine("dfs-bench");
    // Measured on the host's clock: under virtual time the Fsys timer thread would spin.
    sys::set_time_mode(sys::TimeMode::Real);
    for (UInt32 i = 0; i < kPiece; ++i) s_piece[i] = static_cast<UInt8>(i * 31 + 7);
}

dfs_If* client() {
    static dfs_If* dfs = nullptr;
    if (dfs != nullptr) return dfs;
    start_machine();
    make_image("dfs.img");
    Bkup_init();
    Bkup_start();
    if (!sim::cardslot_insert(sim::CardKind::Vx, "dfs.img").empty()) std::abort();
    int fd = posix::open("/dev/vx-char", O_RDWR);
    UInt8 record[72] = {};
    posix::ioctl(fd, sim::kVxMount, record);
    posix::close(fd);
    if (Fsys_Init() != 0) std::abort();
    static char noFsysInit[] = "";
    dfs_If::InitPackage(noFsysInit);
    dfs = new dfs_If("/dev/vx", dfs::kVX, 60000);
    if (dfs->Mount(dfs_If::kAnyBackEnd, nullptr) != 0) std::abort();
    return dfs;
}

void BM_DfsWriteAndReadBack(benchmark::State& state) {
    dfs_If* dfs = client();
    std::vector<UInt8> back(kPiece);
    for (auto _ : state) {
        dfs->Remove("\\BENCH.BIN");
        UInt32 h = 0, done = 0;
        if (dfs->Open("\\BENCH.BIN", 0x46, &h) != 0) std::abort();
        for (UInt32 i = 0; i < kPieces; ++i) dfs->Write(h, s_piece.data(), kPiece, &done);
        dfs->Close(h, 0);
        if (dfs->Open("\\BENCH.BIN", 1, &h) != 0) std::abort();
        for (UInt32 i = 0; i < kPieces; ++i) dfs->Read(h, back.data(), kPiece, &done);
        dfs->Close(h, 0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kPiece * kPieces);
}
BENCHMARK(BM_DfsWriteAndReadBack)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The console's own write and read test of 256 MiB, as typed at "MON>" (its buffer, 32 KiB
// by default, is the argument: "DFS MKFILE BENCH.BIN 256M -b N", "DFS READ BENCH.BIN -b N").
void BM_ConsoleMkfileAndRead(benchmark::State& state) {
    dfs_If* dfs = client();
    dfs_If::SetCurrent(dfs);
    std::string buffer = std::to_string(state.range(0) / 1024) + "K";
    auto console = [](std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        dfs_Mcmd::Dfs(static_cast<long>(argv.size()), argv.data());
    };
    for (auto _ : state) {
        dfs->Remove("\\CONSOLE.BIN");
        console({"DFS", "MKFILE", "CONSOLE.BIN", "256M", "-b", buffer});
        console({"DFS", "READ", "CONSOLE.BIN", "-b", buffer});
    }
    UInt64 length = 0;
    UInt32 h = 0;
    if (dfs->Open("\\CONSOLE.BIN", 1, &h) != 0 || dfs->GetFileLength(h, &length) != 0 || length != UInt64{kPiece} * kPieces)
        std::abort();
    dfs->Close(h, 0);
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kPiece * kPieces);
}
BENCHMARK(BM_ConsoleMkfileAndRead)->Arg(32 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same transfers straight through Fsys on the mounted drive: what the library adds.
void BM_FsysWriteAndReadBack(benchmark::State& state) {
    client();
    char letter = Fsys_GetDriveLetter("/dev/vx");
    std::string path = std::string(1, letter) + ":\\FSYS.BIN";
    std::vector<UInt8> back(kPiece);
    for (auto _ : state) {
        Fsys_Remove(path.c_str());
        FsysFileHandle h = 0;
        if (Fsys_Open(path.c_str(), &h, 0x0F) != 0) std::abort();
        for (UInt32 i = 0; i < kPieces; ++i) Fsys_Write(h, s_piece.data(), kPiece);
        Fsys_Close(h);
        if (Fsys_Open(path.c_str(), &h, 1) != 0) std::abort();
        for (UInt32 i = 0; i < kPieces; ++i) Fsys_Read(h, back.data(), kPiece);
        Fsys_Close(h);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kPiece * kPieces);
}
BENCHMARK(BM_FsysWriteAndReadBack)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_McopyInAndOut(benchmark::State& state) {
    start_machine();
    static std::string image = make_image("mtools.img");
    static std::string source = sys::host_path("/media/source.bin", true);
    static std::string copy = sys::host_path("/media/copy.bin", true);
    static bool made = false;
    if (!made) {
        made = true;
        FILE* f = std::fopen(source.c_str(), "wb");
        for (UInt32 i = 0; i < kPieces; ++i) std::fwrite(s_piece.data(), 1, kPiece, f);
        std::fclose(f);
        FILE* rc = std::fopen((image + ".mtoolsrc").c_str(), "w");
        std::fprintf(rc, "drive x: file=\"%s\"\nmtools_skip_check=1\n", image.c_str());
        std::fclose(rc);
    }
    std::string env = "MTOOLSRC=" + image + ".mtoolsrc ";
    for (auto _ : state) {
        if (std::system((env + "mdel x:/BENCH.BIN 2>/dev/null; " + env + "mcopy -o " + source + " x:/BENCH.BIN && " +
                         env + "mcopy -o -n x:/BENCH.BIN " + copy)
                            .c_str()) != 0) {
            std::abort();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kPiece * kPieces);
}
BENCHMARK(BM_McopyInAndOut)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
