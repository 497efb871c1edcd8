// Still play on camera_main against djpeg: how long the still-play server takes from a
// draw request to the decode request it sends the companion, for a 6 MB picture on the card
// image, against djpeg decoding the same file's screennail (a process a call, as a user
// meets it). camera_main runs on real time; the server's own trace records (source 137)
// give the two moments: the request's command received and the decode sent. One iteration
// is one run of camera_main with 16 requests; after each decode sent (the camera then waits
// for the next request a second later) one djpeg runs, so the two take turns. Counters, in
// milliseconds: the medians of the run's requests from the thumbnail and from the primary,
// and of its djpeg calls. The files live in the benchmark's folder below $TMPDIR (about
// 300 MB), removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../bench_main.h"
#include "platform/posix/blog.h"
#include "sim/stillenc/stillenc.h"

extern char** environ;

namespace {

// Files per draw kind: each file is read once, from the card. Once in CI (bench::once()) one
// of each, of 640 x 480, a request every half second: the same draws, in seconds.
int files() { return bench::once() ? 1 : 8; }

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// The screennail behind the maker note's header: SOI to EOI.
std::vector<uint8_t> screennail_of(const std::vector<uint8_t>& file) {
    static const char kTag[] = "QIRU DSC ";
    auto at = std::search(file.begin(), file.end(), kTag, kTag + sizeof kTag - 1);
    for (; at + 1 < file.end(); ++at) {
        if (at[0] == 0xFF && at[1] == 0xD8) break;
    }
    for (auto end = at + 2; end + 1 < file.end(); ++end) {
        if (end[0] == 0xFF && end[1] == 0xD9) return std::vector<uint8_t>(at, end + 2);
    }
    return {};
}

// A picture of `width` x `height` with enough noise for about half a byte a pixel, by cjpeg.
std::vector<uint8_t> noisy_jpeg(const std::string& work, uint32_t width, uint32_t height, uint32_t seed) {
    std::string ppm = work + "/noise.ppm", jpg = work + "/noise.jpg";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        std::vector<uint8_t> row(size_t(width) * 3);
        uint32_t state = seed * 2654435761u + 1;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    state = state * 1664525u + 1013904223u;
                    int base = c == 0 ? int(x * 255 / width) : c == 1 ? int(y * 255 / height) : 128;
                    int v = base + int(state >> 26) - 32;
                    row[size_t(x) * 3 + c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
                }
            }
            out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
        }
    }
    if (sh("cjpeg -quality 92 " + ppm + " >" + jpg) != 0) return {};
    std::ifstream in(jpg, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(ppm);
    std::filesystem::remove(jpg);
    return bytes;
}

// The camera file's SOI and APP1, then `primary` from its first table on (its SOI and
// JFIF segment left out).
std::vector<uint8_t> splice(const std::vector<uint8_t>& camera, const std::vector<uint8_t>& primary) {
    if (camera.size() < 6 || camera[2] != 0xFF || camera[3] != 0xE1) return {};
    size_t app1_end = 4 + (size_t(camera[4]) << 8 | camera[5]);
    size_t tables = 2;
    while (tables + 4 <= primary.size() && primary[tables] == 0xFF && primary[tables + 1] >= 0xE0 &&
           primary[tables + 1] <= 0xEF)
        tables += 2 + (size_t(primary[tables + 2]) << 8 | primary[tables + 3]);
    if (app1_end > camera.size() || tables >= primary.size()) return {};
    std::vector<uint8_t> out(camera.begin(), camera.begin() + std::ptrdiff_t(app1_end));
    out.insert(out.end(), primary.begin() + std::ptrdiff_t(tables), primary.end());
    return out;
}

// Seconds one djpeg call takes, its output thrown away.
double djpeg_once(const std::string& jpeg) {
    double t0 = now();
    return bench::spawn({"djpeg", jpeg}) == 0 ? now() - t0 : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// From each draw request's command (0x87000001 carrying command 3) to its decode sent
// (0x87000004), in seconds, in the order of the requests.
std::vector<double> request_to_decode(const std::string& blog_path) {
    std::vector<double> out;
    uint64_t start = 0;
    bool open = false;
    for (const posix::BlogRecord& r : posix::blog_read_file(blog_path)) {
        const std::vector<uint8_t>& b = r.bytes;
        if (b.size() < 11 || (b[1] | b[2] << 8) != 137) continue;
        uint32_t code = uint32_t(b[3]) | uint32_t(b[4]) << 8 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 24;
        if (code == 0x87000001 && b[7] == 0 && b[8] == 0 && b[9] == 0 && b[10] == 3) {
            start = r.microseconds;
            open = true;
        } else if (code == 0x87000004 && open) {
            out.push_back(double(r.microseconds - start) / 1e6);
            open = false;
        }
    }
    return out;
}

struct Setup {
    std::string work, failure, screennail;
};

// The card with the pictures, the backup items and the scenario, made once.
const Setup& setup() {
    static Setup s;
    static bool made = false;
    if (made) return s;
    made = true;
    namespace fs = std::filesystem;
    const std::string work = bench::work_dir("playsrv-bench");
    s.work = work;
    fs::create_directories(work + "/root/media");
    fs::create_directories(work + "/root/nv");
    std::string card = work + "/root/media/card.img";
    if (sh("mkfs.fat -C -F 32 " + card + " 524288 >/dev/null 2>&1") != 0 ||
        sh("MTOOLS_SKIP_CHECK=1 mmd -i " + card + " ::DCIM ::DCIM/100VXDCF") != 0) {
        s.failure = "mkfs.fat and mtools are needed";
        return s;
    }
    // The largest picture still play draws (backup items of a real camera).
    std::ofstream(work + "/root/nv/bkup.txt") << "0110f000 401f0000\n0110d200 70170000\n";

    // Pictures of about 6 MB laid out as the camera writes them: the camera's header block
    // (Exif with thumbnail and screennail) in front of a primary that cjpeg made of a noisy
    // picture (the camera's own test picture compresses far below 6 MB).
    sim::stillenc::StillInfo info;
    info.width = bench::once() ? 640 : 4000;
    info.height = bench::once() ? 480 : 3000;
    info.make = "QIRU";
    info.model = "BENCH";
    std::vector<uint8_t> screennail;
    for (int i = 0; i < 2 * files(); ++i) {
        info.seed = uint32_t(i + 1);
        std::vector<uint8_t> camera = sim::stillenc::encode_still(info);
        std::vector<uint8_t> primary = noisy_jpeg(work, info.width, info.height, uint32_t(i + 1));
        std::vector<uint8_t> file = splice(camera, primary);
        if (file.empty()) {
            s.failure = "no picture (cjpeg is needed)";
            return s;
        }
        // The work folder's path has no fixed length (TMPDIR, the run's own folders).
        char base[16];
        std::snprintf(base, sizeof base, "DSC%05d.JPG", i + 1);
        const std::string name = work + "/" + base;
        if (!write_file(name, file) || sh("MTOOLS_SKIP_CHECK=1 mcopy -i " + card + " " + name + " ::DCIM/100VXDCF/") != 0) {
            s.failure = name + " could not be put on the card";
            return s;
        }
        if (i == 0) screennail = screennail_of(file);
        fs::remove(name);
    }
    s.screennail = work + "/screennail.jpg";
    if (screennail.empty() || !write_file(s.screennail, screennail)) {
        s.failure = "no screennail in the picture";
        return s;
    }
    // The server: files 1-8 drawn from the thumbnail (draw kind 0), 9-16 from the primary
    // (kind 2), one request a second on real time.
    // In playback (the play key) the file server has its cache memory.
    std::string scenario =
        "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\npress play\nwait 0.3\nrelease play\nwait 2\n";
    for (int i = 0; i < 2 * files(); ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "testcmd playsrv decode,0x%08x,%d\nwait %s\n", 0x04190001 + i,
                      i < files() ? 0 : 2, bench::once() ? "0.5" : "1");
        scenario += line;
    }
    scenario += "end\n";
    std::ofstream(work + "/scenario.txt") << scenario;
    return s;
}

off_t file_size(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

void BM_StillPlay(benchmark::State& state) {
    const Setup& s = setup();
    if (!s.failure.empty()) return state.SkipWithError(s.failure.c_str());
    std::vector<double> thumb, primary, djpeg;
    for (auto _ : state) {
        std::filesystem::remove_all(s.work + "/root/dev");
        const std::string blog = s.work + "/root/dev/blog_event";
        std::string run = "CAMERA_ROOT=" + s.work + "/root CAMERA_TIME=real CAMERA_SCENARIO=" + s.work +
                          "/scenario.txt exec " CAMERA_MAIN_PATH " >" + s.work + "/stdout.txt 2>" + s.work + "/stderr.txt";
        const char* argv[] = {"sh", "-c", run.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
            return state.SkipWithError("camera_main could not be started");
        // A djpeg after each decode sent: the camera waits for its next request meanwhile.
        size_t seen = 0;
        off_t size = 0;
        int st = 0;
        for (;;) {
            pid_t done = waitpid(pid, &st, WNOHANG);
            off_t now_size = file_size(blog);
            if (now_size != size) {
                size = now_size;
                size_t sent = request_to_decode(blog).size();
                for (; seen < sent; ++seen) {
                    double t = djpeg_once(s.screennail);
                    if (t < 0) return state.SkipWithError("djpeg failed");
                    djpeg.push_back(t);
                }
            }
            if (done == pid) break;
            usleep(20000);
        }
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
            std::fprintf(stderr, "playsrv_bench: camera_main failed:\n");
            sh("tail -n 20 " + s.work + "/stderr.txt >&2");
            return state.SkipWithError("camera_main failed");
        }
        // The last 16 are the benchmark's requests (play's own first draw comes before them).
        std::vector<double> server = request_to_decode(blog);
        if (server.size() < size_t(2 * files())) {
            std::fprintf(stderr, "playsrv_bench: %zu of %d decodes were sent\n", server.size(), 2 * files());
            sh("tail -n 20 " + s.work + "/stdout.txt >&2");
            return state.SkipWithError("decodes missing");
        }
        server.erase(server.begin(), server.end() - 2 * files());
        thumb.insert(thumb.end(), server.begin(), server.begin() + files());
        primary.insert(primary.end(), server.begin() + files(), server.end());
        state.SetIterationTime(median(std::vector<double>(server.begin(), server.end())));
    }
    state.counters["thumbnail_ms"] = median(thumb) * 1e3;
    state.counters["primary_ms"] = median(primary) * 1e3;
    state.counters["djpeg_ms"] = median(djpeg) * 1e3;
    state.counters["thumbnail_best_ms"] = *std::min_element(thumb.begin(), thumb.end()) * 1e3;
    state.counters["primary_best_ms"] = *std::min_element(primary.begin(), primary.end()) * 1e3;
}
BENCHMARK(BM_StillPlay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
