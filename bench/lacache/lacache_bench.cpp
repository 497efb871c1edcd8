// The look-ahead cache reading a 256 MiB file sequentially (a 4 MiB area, 256 KiB reads,
// each freed before the next) through a file client over the host file, against
// `dd if=FILE of=/dev/null bs=256k`. Both run warm (the file in the page cache). The file
// lives in the benchmark's own folder below $TMPDIR, removed at the end.
#include <benchmark/benchmark.h>

#include "../bench_main.h"
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mpr/core/drivemonitor/look_ahead_cache.h"
#include "mpr/filter/base_list.h"

namespace {

// Once in CI (bench::once()) a file of 16 MiB: the area fills and drains four times over.
const UInt32 kFileBytes = (bench::once() ? 16u : 256u) << 20;
constexpr UInt32 kPiece = 256u << 10;

struct HostFile {
    int fd = -1;
    UInt64 position = 0;
};

UInt32 host_seek(dfs_If* dfs, UInt32, UInt64 offset) {
    reinterpret_cast<HostFile*>(dfs)->position = offset;
    return 0;
}

UInt32 host_read(dfs_If* dfs, UInt32, void* buffer, UInt32 length, UInt32* done) {
    HostFile* f = reinterpret_cast<HostFile*>(dfs);
    ssize_t n = pread(f->fd, buffer, length, static_cast<off_t>(f->position));
    if (n < 0) return 0xE800007;
    if (n == 0) return LookAheadCache::kDfsEndOfFile;
    f->position += static_cast<UInt64>(n);
    *done = static_cast<UInt32>(n);
    return 0;
}

const LookAheadCache::FileAccess kHostAccess = {host_seek, host_read};

std::string bench_dir() {
    static std::string dir;
    if (dir.empty()) {
        dir = bench::work_dir("lacache-bench");
        std::vector<unsigned char> chunk(1u << 20);
        FILE* f = std::fopen((dir + "/file.bin").c_str(), "wb");
        if (f == nullptr) std::abort();
        for (UInt32 i = 0; i < kFileBytes / chunk.size(); ++i) {
            for (size_t j = 0; j < chunk.size(); ++j) chunk[j] = static_cast<unsigned char>(i * 131 + j * 7);
            std::fwrite(chunk.data(), 1, chunk.size(), f);
        }
        std::fclose(f);
        // Warm: one pass of the file through the page cache before either runs.
        if (std::system(("cat " + dir + "/file.bin > /dev/null").c_str()) != 0) std::abort();
    }
    return dir;
}

void BM_LookAheadCache256MiB(benchmark::State& state) {
    HostFile file;
    file.fd = open((bench_dir() + "/file.bin").c_str(), O_RDONLY);
    if (file.fd < 0) std::abort();
    std::vector<UInt8> area(4u << 20);
    LookAheadCache::SetFileAccess(&kHostAccess);
    LookAheadCache::SetArea(area.data(), static_cast<UInt32>(area.size()));
    BaseList list(2);
    UInt64 sum = 0;
    for (auto _ : state) {
        LookAheadCache::ClearReadFile();
        UInt64 offset = 0;
        for (;;) {
            UInt32 got = 0;
            if (LookAheadCache::Read(reinterpret_cast<dfs_If*>(&file), 1, offset, kPiece, &list, &got) != 0) std::abort();
            if (got == 0) break;
            void* p = nullptr;
            UInt32 n = 0;
            list.Get(0, &p, &n);
            sum += static_cast<UInt8*>(p)[0];
            offset += got;
            LookAheadCache::Free(&list);
        }
        if (offset != kFileBytes) std::abort();
    }
    benchmark::DoNotOptimize(sum);
    LookAheadCache::UnsetArea();
    LookAheadCache::SetFileAccess(nullptr);
    close(file.fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_LookAheadCache256MiB)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5))->UseRealTime();

void BM_Dd256MiB(benchmark::State& state) {
    const std::string cmd = "dd if=" + bench_dir() + "/file.bin of=/dev/null bs=256k status=none";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_Dd256MiB)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
