// A movie recording through the feature core against a plain copy of its source: `mprfea rec
// -d 5` of 60 seconds (1440x1080 H.264 with AAC, the simulated codec writing the source's
// coded samples, the MP4 multiplexer and movie writer onto a host folder; the machine's start
// and virtual time counted) against `ffmpeg -i in.mp4 -t 60 -c copy out.mp4`. Both as whole
// processes on the host's clock. The input is made once in the benchmark's folder below
// $TMPDIR, removed at the end.
// And a recording that encodes: `mprfea rec -e -d 5 -q 1` of 60 seconds whose simulated codec
// encodes 1,800 pictures of 1440x1080 from a y4m pipe (through the sequencer, the movie
// encoder interface, the multiplexer and the writer) against ffmpeg encoding the same pictures
// from the same pipe alike (libx264 on one thread, veryfast, Main profile at level 4.0 as the
// simulated codec sets it, CRF 19, two B pictures, GOP 15, under the codec's rate-control
// buffer of a second at 16 Mb/s, nine tenths full at the start, with
// AAC of a tone into MP4). Both sides pay the same picture generator.
// And a playback: `mprfea play` to its end of the 60 s recording (1440x1080 AVC Main profile,
// recorded once through the core), every picture shown by the simulated codec (parsed, not
// decoded, as nothing takes the pictures), against `ffmpeg -i F -c copy -f null -` and against
// ffmpeg decoding the pictures on one thread.
// And a repair that makes 100 thumbnails: `mprfea repair -n 100` (each content's picture put
// by the index playback, encoded as a 160 x 120 still, registered and written as a file)
// against 100 runs of `ffmpeg -i F -frames:v 1 -s 160x120 t.jpg` on the 640x480 input.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../bench_main.h"
#include "../bench_tool.h"

namespace {

std::string s_dir;

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "mprfea_bench: failed: %s\n", cmd.c_str());
        std::exit(1);  // the folder goes with the exit handlers
    }
}

const std::string& bench_dir() {
    if (s_dir.empty()) {
        s_dir = bench::work_dir("mprfea-bench");
        run("ffmpeg -v error -y -f lavfi -i testsrc2=size=1440x1080:rate=30000/1001 -f lavfi -i "
            "sine=sample_rate=48000 -ac 2 -t 61 -pix_fmt yuv420p -c:v libx264 -preset ultrafast -g 15 -c:a aac "
            "-b:a 128k " + s_dir + "/in.mp4");
        run("mkdir -p " + s_dir + "/root");
    }
    return s_dir;
}

// The tool beside the benchmark in the same build folder: bench/mprfea -> tools/mprfea.
std::string mprfea() {
    return bench_tool("mprfea");
}

void BM_FeatureCoreRecord60s(benchmark::State& state) {
    std::string d = bench_dir(), tool = mprfea();
    for (auto _ : state) {
        run("rm -rf " + d + "/root/MP_ROOT");
        run(tool + " rec -d 5 " + d + "/root " + d + "/in.mp4 60 >/dev/null 2>&1");
    }
}
BENCHMARK(BM_FeatureCoreRecord60s)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FfmpegCopy60s(benchmark::State& state) {
    std::string d = bench_dir();
    for (auto _ : state) run("ffmpeg -v error -y -i " + d + "/in.mp4 -t 60 -c copy " + d + "/out.mp4");
}
BENCHMARK(BM_FfmpegCopy60s)->Unit(benchmark::kMillisecond)->Iterations(1);

// 1,800 pictures of 1440x1080 into a fresh pipe of the benchmark's folder, written while the
// command reads it.
std::string frames_pipe() {
    std::string d = bench_dir(), pipe = d + "/frames.y4m";
    run("rm -f " + pipe + " && mkfifo " + pipe);
    run("(timeout 600 ffmpeg -v error -y -f lavfi -i testsrc2=size=1440x1080:rate=30000/1001 -frames:v 1800 "
        "-pix_fmt yuv420p -f yuv4mpegpipe " + pipe + " &) >/dev/null 2>&1");
    return pipe;
}

void BM_RecorderEncode60s(benchmark::State& state) {
    std::string d = bench_dir(), tool = mprfea();
    for (auto _ : state) {
        run("rm -rf " + d + "/root/MP_ROOT");
        run(tool + " rec -e -d 5 -q 1 " + d + "/root " + frames_pipe() + " 60 >/dev/null 2>&1");
    }
}
BENCHMARK(BM_RecorderEncode60s)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FfmpegEncode60s(benchmark::State& state) {
    std::string d = bench_dir();
    for (auto _ : state) {
        run("ffmpeg -v error -y -threads 1 -f yuv4mpegpipe -i " + frames_pipe() +
            " -f lavfi -i sine=frequency=1000:sample_rate=48000 -map 0:v -map 1:a -shortest -c:v libx264 -threads 1 "
            "-preset veryfast -profile:v main -level 4.0 -crf 19 -bf 2 -g 15 -maxrate 16000000 -bufsize 16000000 "
            "-rc_init_occupancy 14400000 -x264-params repeat-headers=1:aud=1 "
            "-c:a aac -ac 2 -b:a 128k " + d + "/encoded.mp4");
    }
}
BENCHMARK(BM_FfmpegEncode60s)->Unit(benchmark::kMillisecond)->Iterations(1);

// The camera's own 60 s recording of a Main-profile source (the player reads the camera's
// profiles), made once.
const std::string& played_movie() {
    static std::string s_movie;
    if (s_movie.empty()) {
        std::string d = bench_dir();
        run("ffmpeg -v error -y -f lavfi -i testsrc2=size=1440x1080:rate=30000/1001 -f lavfi -i sine=sample_rate=48000 "
            "-ac 2 -t 61 -pix_fmt yuv420p -c:v libx264 -profile:v main -level 4.0 -preset veryfast -bf 1 -g 15 -c:a aac "
            "-b:a 128k " + d + "/main.mp4");
        run("rm -rf " + d + "/played && mkdir -p " + d + "/played");
        run(mprfea() + " rec -d 5 -q 1 " + d + "/played " + d + "/main.mp4 60 >/dev/null 2>&1");
        s_movie = d + "/played/MP_ROOT/101ANV01/MAH00001.MP4";
    }
    return s_movie;
}

void BM_FeatureCorePlay60s(benchmark::State& state) {
    const std::string movie = played_movie(), tool = mprfea();
    for (auto _ : state) run(tool + " play " + bench_dir() + "/played /MP_ROOT/101ANV01/MAH00001.MP4 >/dev/null 2>&1");
}
BENCHMARK(BM_FeatureCorePlay60s)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FfmpegCopyNull60s(benchmark::State& state) {
    const std::string movie = played_movie();
    for (auto _ : state) run("ffmpeg -v error -i " + movie + " -c copy -f null -");
}
BENCHMARK(BM_FfmpegCopyNull60s)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FfmpegDecode60s(benchmark::State& state) {
    const std::string movie = played_movie();
    for (auto _ : state) run("ffmpeg -v error -threads 1 -i " + movie + " -an -f null -");
}
BENCHMARK(BM_FfmpegDecode60s)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FeatureCoreRepair100(benchmark::State& state) {
    const std::string d = bench_dir(), tool = mprfea();
    run("rm -rf " + d + "/repair && mkdir -p " + d + "/repair");
    run("ffmpeg -v error -y -i " + d + "/in.mp4 -frames:v 1 -s 160x120 -f rawvideo -pix_fmt yuyv422 " + d + "/frame.yuv");
    for (auto _ : state) run(tool + " repair -n 100 -f " + d + "/frame.yuv " + d + "/repair 4 >/dev/null 2>&1");
}
BENCHMARK(BM_FeatureCoreRepair100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Ffmpeg100Thumbnails(benchmark::State& state) {
    const std::string d = bench_dir();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            run("ffmpeg -v error -y -i " + d + "/in.mp4 -frames:v 1 -s 160x120 " + d + "/t.jpg");
    }
}
BENCHMARK(BM_Ffmpeg100Thumbnails)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
