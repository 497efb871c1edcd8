// The updater's hot paths, timed by hand (not a test): SHA-1 over a 256 MiB file against
// `sha1sum` of the same file, and the descrambling of a 64 MiB stream (keystream and record
// sums, as the descrambler's worker runs them). Run from a release build:
//   fwrenew_bench [WORK_DIR]   (default $TMPDIR or /tmp; /dev/shm keeps the disk out)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "libs/fwrenew/fwrenew.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string hex(const uint8_t* d) {
    std::string out;
    char two[3];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(two, sizeof two, "%02x", d[i]);
        out += two;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const char* base = argc > 1 ? argv[1] : (std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp");
    std::string path = std::string(base) + "/fwrenew_bench.bin";
    constexpr size_t kHashSize = 256u << 20;
    constexpr size_t kStreamSize = 64u << 20;
    std::vector<uint8_t> data(kHashSize);
    uint32_t x = 12345;
    for (auto& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 24);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));

    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        std::string command = "sha1sum '" + path + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        char line[256] = {};
        if (pipe == nullptr || std::fgets(line, sizeof line, pipe) == nullptr) return 1;
        ::pclose(pipe);
        double tool = seconds_since(start);

        start = std::chrono::steady_clock::now();
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> chunk(1 << 20);
        TALK_CTX context;
        TALK_create(&context);
        while (in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
            TALK_Update(&context, chunk.data(), static_cast<uint32_t>(in.gcount()));
        }
        uint8_t digest[20];
        TALK_Final(&context, digest);
        double ours = seconds_since(start);
        bool same = std::strncmp(line, hex(digest).c_str(), 40) == 0;
        std::printf("SHA-1 of 256 MiB: TALK_Update %.3f s, sha1sum %.3f s (%s)\n", ours, tool, same ? "same digest" : "DIGESTS DIFFER");
    }

    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        TALK_CTX keystream;
        ScrambleInit(&keystream);
        uint32_t sums = 0;
        for (size_t off = 0; off + 1000 <= kStreamSize; off += 1000) {
            uint8_t* record = data.data() + off;
            for (int b = 0; b < 1000; b += 20) Scramble20B(&keystream, record + b);
            uint16_t sum = 0;
            for (int w = 2; w < 1000; w += 2) sum = static_cast<uint16_t>(sum + (record[w] | record[w + 1] << 8));
            sums += sum;
        }
        double t = seconds_since(start);
        std::printf("descrambling 64 MiB: %.3f s (%.1f MiB/s; %u)\n", t, 64 / t, sums & 1);
    }
    std::remove(path.c_str());
    return 0;
}
