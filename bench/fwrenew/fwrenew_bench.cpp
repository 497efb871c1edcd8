// The updater's hot paths (Google Benchmark; not a test): SHA-1 over a 256 MiB file through
// TALK_Update (the file read in 1 MiB pieces, as the updater reads its package) against
// `sha1sum` of the same file, process start included; and the descrambling of a 64 MiB stream
// (keystream and record sums, as the descrambler's worker runs them). The file lives in the
// benchmark's folder below $TMPDIR (/dev/shm keeps the disk out), removed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../bench_main.h"
#include "libs/fwrenew/fwrenew.h"

namespace {

constexpr size_t kHashSize = 256u << 20;
constexpr size_t kStreamSize = 64u << 20;

std::string hex(const uint8_t* d) {
    std::string out;
    char two[3];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(two, sizeof two, "%02x", d[i]);
        out += two;
    }
    return out;
}

std::vector<uint8_t>& data() {
    static std::vector<uint8_t> bytes;
    if (bytes.empty()) {
        bytes.resize(kHashSize);
        uint32_t x = 12345;
        for (auto& b : bytes) {
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 24);
        }
    }
    return bytes;
}

// The 256 MiB file, written once (and read once, so that both sides find it in the page cache).
const std::string& file() {
    static std::string path;
    if (path.empty()) {
        path = bench::work_dir("fwrenew-bench") + "/package.bin";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data().data()), static_cast<std::streamsize>(data().size()));
        if (std::system(("cat '" + path + "' > /dev/null").c_str()) != 0) std::abort();
    }
    return path;
}

// sha1sum's digest of the file, once.
const std::string& tool_digest() {
    static std::string digest;
    if (digest.empty()) {
        FILE* pipe = ::popen(("sha1sum '" + file() + "'").c_str(), "r");
        char line[256] = {};
        if (pipe == nullptr || std::fgets(line, sizeof line, pipe) == nullptr) std::abort();
        ::pclose(pipe);
        digest.assign(line, 40);
    }
    return digest;
}

void BM_TalkUpdate256MiB(benchmark::State& state) {
    const std::string& path = file();
    const std::string& expected = tool_digest();
    std::vector<uint8_t> chunk(1 << 20);
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        TALK_CTX context;
        TALK_create(&context);
        while (in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size())) ||
               in.gcount() > 0)
            TALK_Update(&context, chunk.data(), static_cast<uint32_t>(in.gcount()));
        uint8_t digest[20];
        TALK_Final(&context, digest);
        if (hex(digest) != expected) {
            state.SkipWithError("the digests differ");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHashSize));
}
BENCHMARK(BM_TalkUpdate256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Sha1sum256MiB(benchmark::State& state) {
    const std::string cmd = "sha1sum '" + file() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("sha1sum failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kHashSize));
}
BENCHMARK(BM_Sha1sum256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Descramble64MiB(benchmark::State& state) {
    std::vector<uint8_t> stream(data().begin(), data().begin() + kStreamSize);
    uint32_t sums = 0;
    for (auto _ : state) {
        TALK_CTX keystream;
        ScrambleInit(&keystream);
        for (size_t off = 0; off + 1000 <= kStreamSize; off += 1000) {
            uint8_t* record = stream.data() + off;
            for (int b = 0; b < 1000; b += 20) Scramble20B(&keystream, record + b);
            uint16_t sum = 0;
            for (int w = 2; w < 1000; w += 2) sum = static_cast<uint16_t>(sum + (record[w] | record[w + 1] << 8));
            sums += sum;
        }
    }
    benchmark::DoNotOptimize(sums);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamSize));
}
BENCHMARK(BM_Descramble64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
