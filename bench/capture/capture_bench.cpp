// The camera's share of a shot (from the companion's write request, the spool filled, to the
// file closed on the card image) against `mcopy` writing the same file into the same image
// (process start included); the whole shot, from the companion's S2 permission request
// reaching capture control, which adds the simulated companion's own work (round trips,
// exposure, JPEG encoding); and a continuous burst of 10, every frame on the card.
//
// camera_main runs once, on the host's clock, with a scenario of 20 single shots and the
// burst on a fresh 4 GiB FAT32 image of 32 KiB clusters (as such cards come); the times come
// from its binary event log (capture control's dispatch of S2 permission, the file server's
// record of the closed JPEG) and its scheduler-clock marks (the companion's "companion: write
// request"), both microseconds since the start. Each iteration of BM_WriteRequestToClosedFile
// and BM_ShotToClosedFile is one of the single shots after the first (the first also makes
// /DCIM, its folder, /MP_ROOT and /MISC).
//   capture_bench [benchmark options]
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/blog.h"
#include "sim/testkit/testkit.h"
#include "../bench_main.h"

namespace {

constexpr int kSingleShots = 20;
constexpr int kBurst = 10;
constexpr uint16_t kCaptureControlLog = 138;
constexpr uint32_t kDispatchCode = 0x88000001;
constexpr uint32_t kS2Permission = 100;
constexpr uint16_t kFileServerFmgrLog = 147;
constexpr uint32_t kJpegClosedCode = 0x8F000026;

struct Run {
    bool done = false;
    std::string failure;
    std::vector<double> shots;   // seconds, single shots after the first
    std::vector<double> writes;  // seconds, their write requests to the closed files
    double burst = 0;           // seconds from the burst's first permission to its last file
    int burst_files = 0;
    int files = 0;
    std::string image;
    std::string jpeg;  // the second shot's file, copied out
};
Run s_run;

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::string camera_main_path() {
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path().parent_path() / "main" / "camera_main").string();
}

// The companion's write requests in the scheduler-clock trace, in order.
std::vector<uint64_t> read_write_requests(const std::string& root) {
    std::vector<uint64_t> times;
    std::istringstream in(read_file(root + "/proc/sched_clock"));
    for (std::string line; std::getline(in, line);) {
        size_t space = line.find(' ');
        if (space == std::string::npos || line.compare(space + 1, std::string::npos, "companion: write request") != 0)
            continue;
        times.push_back(std::stoull(line.substr(0, space)));
    }
    return times;
}

// The shots' start and end times in the log, in order.
void read_times(const std::string& root, std::vector<uint64_t>* starts, std::vector<uint64_t>* ends) {
    for (const posix::BlogRecord& r : posix::blog_read_file(root + "/dev/blog_event")) {
        const std::vector<uint8_t>& b = r.bytes;
        if (b.size() < 16) continue;
        uint16_t id = static_cast<uint16_t>(b[1] | b[2] << 8);
        uint32_t code = u32(b, 3);
        if (id == kCaptureControlLog && code == kDispatchCode && u32(b, 10) == kS2Permission) starts->push_back(r.microseconds);
        if (id == kFileServerFmgrLog && code == kJpegClosedCode) ends->push_back(r.microseconds);
    }
}

void shoot_once() {
    if (s_run.done) return;
    s_run.done = true;
    std::string root = testkit::root() + "/camera";
    std::filesystem::create_directories(root + "/media");
    s_run.image = root + "/media/card.img";
    if (sh("truncate -s 4G " + s_run.image + " && mkfs.fat -F 32 -s 64 " + s_run.image + " >/dev/null") != 0) {
        s_run.failure = "mkfs.fat failed";
        return;
    }
    std::string scenario = testkit::root() + "/scenario.txt";
    {
        std::ofstream out(scenario);
        out << "insert card vx card.img\nwait mark \"drawsrv\" 20\nwait 2\navcapt ignore 0x08203801\n";
        for (int i = 0; i < kSingleShots; ++i) out << "shoot 1\nwait 0.3\n";
        out << "avcapt burst " << kBurst << "\nshoot\nwait 1\nend\n";
    }
    pid_t pid = fork();
    if (pid == 0) {
        setenv("CAMERA_ROOT", root.c_str(), 1);
        setenv("CAMERA_TIME", "real", 1);
        setenv("CAMERA_SCENARIO", scenario.c_str(), 1);
        if (freopen((testkit::root() + "/stdout.txt").c_str(), "w", stdout) == nullptr) _exit(126);
        if (freopen((testkit::root() + "/stderr.txt").c_str(), "w", stderr) == nullptr) _exit(126);
        std::string program = camera_main_path();
        execl(program.c_str(), "camera_main", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        s_run.failure = "camera_main failed: " + read_file(testkit::root() + "/stderr.txt");
        return;
    }
    std::vector<uint64_t> starts;
    std::vector<uint64_t> ends;
    read_times(root, &starts, &ends);
    if (starts.size() != kSingleShots + kBurst || ends.size() != kSingleShots + kBurst) {
        s_run.failure = "expected " + std::to_string(kSingleShots + kBurst) + " shots, the log has " +
                        std::to_string(starts.size()) + " starts and " + std::to_string(ends.size()) + " files";
        return;
    }
    std::vector<uint64_t> requests = read_write_requests(root);
    if (requests.size() != ends.size()) {
        s_run.failure = "the trace has " + std::to_string(requests.size()) + " write requests for " +
                        std::to_string(ends.size()) + " files";
        return;
    }
    for (int i = 1; i < kSingleShots; ++i) {
        s_run.shots.push_back(double(ends[i] - starts[i]) * 1e-6);
        s_run.writes.push_back(double(ends[i] - requests[i]) * 1e-6);
    }
    s_run.burst = double(ends.back() - starts[kSingleShots]) * 1e-6;

    // Every frame on the card, numbered in shooting order.
    std::string listing = testkit::root() + "/listing.txt";
    if (sh("mdir -b -/ -i " + s_run.image + " ::DCIM/100VXDCF >" + listing) != 0) {
        s_run.failure = "mdir failed";
        return;
    }
    std::istringstream in(read_file(listing));
    int expected = 1;
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 4 || line.compare(line.size() - 4, 4, ".JPG") != 0) continue;
        char name[64];
        std::snprintf(name, sizeof name, "::/DCIM/100VXDCF/DSC%05d.JPG", expected);
        if (line != name) break;
        ++expected;
    }
    s_run.files = expected - 1;
    s_run.burst_files = s_run.files - kSingleShots;
    s_run.jpeg = testkit::root() + "/DSC00002.JPG";
    if (sh("mcopy -o -i " + s_run.image + " ::DCIM/100VXDCF/DSC00002.JPG " + s_run.jpeg) != 0) {
        s_run.failure = "mcopy out failed";
    }
}

// One iteration per single shot, its time taken from the run.
void replay_shots(benchmark::State& state, const std::vector<double> Run::*times) {
    shoot_once();
    if (!s_run.failure.empty()) {
        state.SkipWithError(s_run.failure.c_str());
        return;
    }
    const std::vector<double>& t = s_run.*times;
    size_t n = 0;
    for (auto _ : state) state.SetIterationTime(t[n++ % t.size()]);
    state.counters["bytes"] = double(std::filesystem::file_size(s_run.jpeg));
    // On a shared host one shot that waits for a processor moves the mean: the median too.
    std::vector<double> sorted = t;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2] * 1e3;
    state.counters["max_ms"] = sorted.back() * 1e3;
}

void BM_WriteRequestToClosedFile(benchmark::State& state) { replay_shots(state, &Run::writes); }

void BM_ShotToClosedFile(benchmark::State& state) { replay_shots(state, &Run::shots); }

void BM_McopyIntoTheImage(benchmark::State& state) {
    shoot_once();
    if (!s_run.failure.empty()) {
        state.SkipWithError(s_run.failure.c_str());
        return;
    }
    std::string cmd = "mcopy -o -i " + s_run.image + " " + s_run.jpeg + " ::DCIM/100VXDCF/MCOPY.JPG";
    std::vector<double> t;
    for (auto _ : state) {
        auto from = std::chrono::steady_clock::now();
        if (sh(cmd) != 0) state.SkipWithError("mcopy failed");
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
        state.SetIterationTime(t.back());
    }
    if (t.empty()) return;
    std::sort(t.begin(), t.end());
    state.counters["median_ms"] = t[t.size() / 2] * 1e3;
    state.counters["max_ms"] = t.back() * 1e3;
}

void BM_BurstFrame(benchmark::State& state) {
    shoot_once();
    if (!s_run.failure.empty()) {
        state.SkipWithError(s_run.failure.c_str());
        return;
    }
    if (s_run.burst_files != kBurst) state.SkipWithError("a frame of the burst is missing on the card");
    for (auto _ : state) state.SetIterationTime(s_run.burst / kBurst);
    state.counters["frames"] = double(s_run.burst_files);
    state.counters["dropped"] = double(kBurst - s_run.burst_files);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_WriteRequestToClosedFile", BM_WriteRequestToClosedFile)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kSingleShots - 1);
    benchmark::RegisterBenchmark("BM_ShotToClosedFile", BM_ShotToClosedFile)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kSingleShots - 1);
    benchmark::RegisterBenchmark("BM_McopyIntoTheImage", BM_McopyIntoTheImage)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kSingleShots - 1);
    benchmark::RegisterBenchmark("BM_BurstFrame", BM_BurstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    if (!bench::options(&argc, argv)) return 2;
    testkit::fresh_machine("capture-bench");
    return bench::run();
}
