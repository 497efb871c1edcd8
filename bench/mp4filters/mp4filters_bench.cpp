// The MP4 container filters through their host tools, on the host's clock, with the camera's
// own waits on virtual time (CAMERA_TIME=virtual, as the tools' cases run them):
// - mp4rec of a 10-minute 16 Mbit/s movie (1440x1080 AVC Main at 29.97, AAC 48 kHz stereo)
//   onto a fresh 2 GiB FAT32 image, against `ffmpeg -i in.mp4 -c copy out.mp4`;
// - mp4play of the camera file it wrote, Annex B and ADTS out, against ffmpeg copying the
//   file's video through h264_mp4toannexb and its sound into ADTS.
// The movie is ten seconds of noisy test pictures encoded once and looped by stream copy;
// the image and the outputs live in the benchmark's own folder below $TMPDIR, removed at the
// end. Rounds of the four runs one after another; medians as counters, elapsed (*_ms) and
// processor time (*_cpu_ms).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../bench_main.h"
#include "../bench_tool.h"

namespace {

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "mp4filters_bench: failed: %s\n", cmd.c_str());
        std::abort();
    }
}

std::string bench_dir() {
    static std::string dir;
    if (dir.empty()) {
        dir = bench::work_dir("mp4filters-bench");
        run("ffmpeg -v error -y -f lavfi -i testsrc=size=1440x1080:rate=30000/1001 -f lavfi -i sine=sample_rate=48000 "
            "-ac 2 -t 10 -vf noise=alls=12:allf=t -pix_fmt yuv420p -c:v libx264 -preset ultrafast -x264-params cabac=1 "
            "-profile:v main -level 4.0 -g 15 -b:v 16M -maxrate 16M -bufsize 8M -c:a aac -b:a 128k " + dir + "/ten.mp4");
        run("ffmpeg -v error -y -stream_loop 59 -i " + dir + "/ten.mp4 -c copy " + dir + "/in.mp4 && rm " + dir +
            "/ten.mp4");
    }
    return dir;
}

// A tool beside the benchmark in the same build folder: bench/mp4filters -> tools/NAME.
std::string tool(const char* name) {
    return bench_tool(name);
}

double children_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Elapsed milliseconds of one command; its processor time (the shell's with it) added to *cpu.
double timed_ms(const std::string& cmd, std::vector<double>* cpu) {
    const double c0 = children_cpu_ms();
    auto t0 = std::chrono::steady_clock::now();
    run(cmd);
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    cpu->push_back(children_cpu_ms() - c0);
    return elapsed;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_Mp4FiltersAgainstFfmpeg10Minutes(benchmark::State& state) {
    const std::string d = bench_dir();
    const int rounds = static_cast<int>(state.range(0));
    const std::string path = "'\\MP_ROOT\\101ANV01\\MAH00001.MP4'";
    std::vector<double> rec, copy, play, annexb, recCpu, copyCpu, playCpu, annexbCpu;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            run("rm -f " + d + "/card.img " + d + "/copy.mp4 " + d + "/*.264 " + d + "/*.aac && truncate -s 2G " + d +
                "/card.img && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + d + "/card.img >/dev/null");
            rec.push_back(timed_ms("CAMERA_TIME=virtual " + tool("mp4rec") + " " + d + "/card.img " + d +
                                   "/in.mp4 >/dev/null", &recCpu));
            copy.push_back(timed_ms("ffmpeg -v error -y -i " + d + "/in.mp4 -c copy " + d + "/copy.mp4", &copyCpu));
            if (r == 0) {
                run("MTOOLS_SKIP_CHECK=1 mcopy -o -i " + d + "/card.img ::/MP_ROOT/101ANV01/MAH00001.MP4 " + d +
                    "/cam.mp4");
            }
            play.push_back(timed_ms("CAMERA_TIME=virtual " + tool("mp4play") + " " + d + "/card.img " + path + " " + d +
                                    "/v.264 " + d + "/a.aac --annexb --adts >/dev/null", &playCpu));
            annexb.push_back(timed_ms("ffmpeg -v error -y -i " + d + "/cam.mp4 -map 0:v -c copy -bsf:v h264_mp4toannexb "
                                      "-f h264 " + d + "/f.264 -map 0:a -c copy -f adts " + d + "/f.aac", &annexbCpu));
        }
    }
    state.counters["mp4rec_ms"] = median(rec);
    state.counters["ffmpeg_copy_ms"] = median(copy);
    state.counters["rec_per_copy"] = median(rec) / median(copy);
    state.counters["mp4play_ms"] = median(play);
    state.counters["ffmpeg_annexb_ms"] = median(annexb);
    state.counters["play_per_annexb"] = median(play) / median(annexb);
    state.counters["mp4rec_cpu_ms"] = median(recCpu);
    state.counters["ffmpeg_copy_cpu_ms"] = median(copyCpu);
    state.counters["mp4play_cpu_ms"] = median(playCpu);
    state.counters["ffmpeg_annexb_cpu_ms"] = median(annexbCpu);
}
BENCHMARK(BM_Mp4FiltersAgainstFfmpeg10Minutes)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
