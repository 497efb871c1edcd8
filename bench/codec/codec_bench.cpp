// 300 pictures of 1920x1080 at 30000/1001 through the codec door against ffmpeg on one
// thread: codecrun decode of an H.264 stream (its pictures to /dev/null) against
// `ffmpeg -threads 1 -i IN.264 -f null -`, and codecrun encode of a y4m file against ffmpeg
// encoding the same file with the simulated codec's settings (libx264 veryfast, Main profile
// at level 4.0, CRF 20 under a 16 Mb/s buffer, two B pictures, a GOP of 15, one thread; AAC at 48 kHz in two channels from a tone). The
// door runs on virtual time, so the pictures' display times cost nothing; both sides on the
// host's clock. The same encodes of a real scene: 300 pictures panning over a photograph-like
// picture (gradients under a fractal's detail, a grid, a lens's blur and a sensor's grain),
// where the test source's flat fields give the encoder little to do. The inputs are made once
// in the benchmark's folder below $TMPDIR, removed at the end.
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
        std::fprintf(stderr, "codec_bench: failed: %s\n", cmd.c_str());
        std::exit(1);  // the folder goes with the exit handlers
    }
}

const std::string& bench_dir() {
    if (s_dir.empty()) {
        s_dir = bench::work_dir("codec-bench");
        run("ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30000/1001 -frames:v 300 -pix_fmt yuv420p " +
            s_dir + "/src.y4m");
        run("ffmpeg -v error -y -i " + s_dir + "/src.y4m -c:v libx264 -preset veryfast -crf 20 -bf 2 -g 15 " + s_dir +
            "/in.264");
    }
    return s_dir;
}

// The tool beside the benchmark in the same build folder: bench/codec -> tools/codecrun.
std::string codecrun() {
    return bench_tool("codecrun");
}

// The real scene beside the test source, made at its first use.
const std::string& scene_dir() {
    static bool made = false;
    const std::string& d = bench_dir();
    if (!made) {
        run("ffmpeg -v error -y -f lavfi -i \"gradients=s=4000x3000:c0=0x3060a0:c1=0xd0b080:c2=0x406030:c3=0xa04020:"
            "nb_colors=4:seed=7,format=rgb24\" -f lavfi -i \"mandelbrot=s=4000x3000:start_scale=1.2:start_x=-0.75:"
            "maxiter=200,format=rgb24\" -filter_complex \"[0][1]blend=all_mode=overlay:all_opacity=0.6,drawgrid=w=500:"
            "h=375:t=3:c=white@0.5,gblur=sigma=0.8,noise=alls=3:allf=t\" -frames:v 1 " + d + "/photo.png");
        run("ffmpeg -v error -y -loop 1 -framerate 30000/1001 -i " + d + "/photo.png -vf \"crop=w=2400:h=1350:"
            "x='200+t*120':y='600+t*40',scale=1920:1080,format=yuv420p\" -frames:v 300 " + d + "/scene.y4m");
        made = true;
    }
    return d;
}

void door_encode(const std::string& d, const std::string& source) {
    run(codecrun() + " encode " + d + "/" + source + " " + d + "/door.264 " + d + "/door.aac >/dev/null 2>&1");
}

// ffmpeg with the simulated codec's settings, its rate control's buffer too (a second at the
// 1080 definitions' 16 Mb/s, nine tenths full at the start).
void ffmpeg_encode(const std::string& d, const std::string& source) {
    run("ffmpeg -v error -y -threads 1 -i " + d + "/" + source + " -f lavfi -i sine=frequency=1000:sample_rate=48000 "
        "-map 0:v -map 1:a -shortest -c:v libx264 -threads 1 -preset veryfast -profile:v main -level 4.0 -crf 20 "
        "-bf 2 -g 15 -maxrate 16000000 -bufsize 16000000 -rc_init_occupancy 14400000 "
        "-x264-params repeat-headers=1:aud=1 -c:a aac -ac 2 -b:a 128k -f tee '[select=v:f=h264]" + d +
        "/ff.264|[select=a:f=adts]" + d + "/ff.aac'");
}

void BM_DoorDecode300(benchmark::State& state) {
    std::string d = bench_dir(), tool = codecrun();
    for (auto _ : state) run(tool + " decode " + d + "/in.264 /dev/null >/dev/null 2>&1");
}
BENCHMARK(BM_DoorDecode300)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FfmpegDecode300(benchmark::State& state) {
    std::string d = bench_dir();
    for (auto _ : state) run("ffmpeg -v error -threads 1 -i " + d + "/in.264 -f null -");
}
BENCHMARK(BM_FfmpegDecode300)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DoorEncode300(benchmark::State& state) {
    std::string d = bench_dir();
    for (auto _ : state) door_encode(d, "src.y4m");
}
BENCHMARK(BM_DoorEncode300)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FfmpegEncode300(benchmark::State& state) {
    std::string d = bench_dir();
    for (auto _ : state) ffmpeg_encode(d, "src.y4m");
}
BENCHMARK(BM_FfmpegEncode300)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DoorEncodeScene300(benchmark::State& state) {
    std::string d = scene_dir();
    for (auto _ : state) door_encode(d, "scene.y4m");
}
BENCHMARK(BM_DoorEncodeScene300)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FfmpegEncodeScene300(benchmark::State& state) {
    std::string d = scene_dir();
    for (auto _ : state) ffmpeg_encode(d, "scene.y4m");
}
BENCHMARK(BM_FfmpegEncodeScene300)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
