// Index playback of 32 contents (1920x1080 at 30000/1001, a group of pictures of 15, two B
// pictures, 60 pictures each) through the index player: `codecrun index` of the 32 chapters
// of a card (each file recorded on it by `avchd record`, a key frame an entry point) in one list
// against `ffmpeg -v error -i F -frames:v 1 -f null -` for each of the files in turn.
// The index player runs on virtual time, so the pictures' display times cost nothing; both
// sides on the host's clock. The inputs are made once in the benchmark's folder below
// $TMPDIR, removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../bench_main.h"
#include "../bench_tool.h"

namespace {

constexpr int kContents = 32;
std::string s_dir;

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "player_bench: failed: %s\n", cmd.c_str());
        std::exit(1);  // the folder goes with the exit handlers
    }
}

std::string content(int i) { return s_dir + "/c" + std::to_string(i) + ".m2ts"; }

// A tool beside the benchmark in the same build folder: bench/player -> tools/NAME/NAME.
std::string tool_path(const char* name) {
    return bench_tool(name);
}

const std::string& bench_dir() {
    if (s_dir.empty()) {
        s_dir = bench::work_dir("player-bench");
        static const char* const kSources[] = {"testsrc2", "mandelbrot", "testsrc", "smptehdbars"};
        run("truncate -s 512M '" + s_dir + "/card.img' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + s_dir +
            "/card.img' >/dev/null");
        const std::string avchd = "CAMERA_ROOT='" + s_dir + "/root' CAMERA_TIME=virtual " + tool_path("avchd");
        for (int i = 1; i <= kContents; ++i) {
            const std::string ep = s_dir + "/c" + std::to_string(i) + ".ep";
            run("ffmpeg -v error -y -f lavfi -i " + std::string(kSources[i % 4]) +
                "=size=1920x1080:rate=30000/1001 -frames:v 60 -c:v libx264 -preset veryfast -bf 2 -g 15 "
                "-pix_fmt yuv420p -streamid 0:0x1011 -f mpegts -mpegts_m2ts_mode 1 " + content(i) +
                " && ffprobe -v error -select_streams v -show_packets -show_entries packet=pts,pos,flags -of csv=p=0 " +
                content(i) + " | awk -F, 'NF >= 3 {n++; pts[n] = $1; spn[n] = int($2 / 192); key[n] = ($3 ~ /^K/)} "
                "END {for (i = 1; i <= n; i++) if (key[i]) print pts[i], spn[i], i < n ? spn[i + 1] - spn[i] : 1}' > " +
                ep + " && " + avchd + " record " + s_dir + "/card.img VX " + content(i) + " " + ep +
                " --pictures 1920x1080 >/dev/null 2>&1");
        }
    }
    return s_dir;
}

void BM_IndexPlayback32(benchmark::State& state) {
    std::string d = bench_dir(), tool = tool_path("codecrun"), entries;
    for (int i = 1; i <= kContents; ++i) entries += " 1." + std::to_string(i);
    run("mkdir -p " + d + "/out");
    for (auto _ : state) run(tool + " index " + d + "/out " + d + "/card.img VX" + entries + " >/dev/null 2>&1");
}
BENCHMARK(BM_IndexPlayback32)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FfmpegFirstPicture32(benchmark::State& state) {
    bench_dir();
    for (auto _ : state) {
        for (int i = 1; i <= kContents; ++i) run("ffmpeg -v error -i " + content(i) + " -frames:v 1 -f null -");
    }
}
BENCHMARK(BM_FfmpegFirstPicture32)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
