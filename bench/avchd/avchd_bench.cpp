// avchd rec writing 512 MiB as the next recording file STREAM\NNNNN.MTS of a fresh 1 GiB
// FAT32 image through the database library (stream-file writes of 1 MiB, one entry-point unit
// each) against mcopy copying the same 512 MiB host file onto a second fresh image.
// Both on the host's clock; each run makes its image anew. The stream is a host file in the
// benchmark's own folder below $TMPDIR, removed at the end.
// avchd mux of 10 minutes at 16 Mbit/s (1080 lines at 30000/1001, I picture every 15, two
// B pictures, AC-3 256 kbit/s; a minute of ffmpeg's encoding looped ten times) against
// ffmpeg writing the same MPEG-TS as 192-byte source packets (-c copy -mpegts_m2ts_mode 1).
// avchd play of the same 10 minutes (remuxed as 192-byte source packets onto a 2 GiB FAT32
// image, one EP unit per key frame) against ffmpeg extracting the same file's H.264 and AC-3
// (-f h264 and -f ac3).
// avchd load of a card with 3 title playlists and 300 clips (made once by 300 avchd record
// runs, a new title at the 1st, 101st and 201st) against bd_info of the same tree copied off
// the card under the long names.
// avchd edit delete of the middle 20 s of a 1 GiB recording (the 10 minutes' first GiB as
// source packets, recorded onto a 2 GiB FAT32 image with chapter marks 20 s apart around its
// middle; each run on a fresh copy of that image) against ffmpeg writing the two parts that
// are kept (-c copy, before and after the 20 s).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../bench_main.h"
#include "../bench_tool.h"

namespace {

constexpr size_t kStreamBytes = 512u << 20;

std::string bench_dir() {
    static std::string dir;
    if (dir.empty()) {
        dir = bench::work_dir("avchd-bench");
        std::vector<unsigned char> chunk(1u << 20);
        FILE* f = std::fopen((dir + "/stream.ts").c_str(), "wb");
        for (size_t i = 0; i < kStreamBytes / chunk.size(); ++i) {
            for (size_t j = 0; j < chunk.size(); ++j) chunk[j] = static_cast<unsigned char>(i * 131 + j * 7);
            std::fwrite(chunk.data(), 1, chunk.size(), f);
        }
        std::fclose(f);
    }
    return dir;
}

// The tool beside the benchmark in the same build folder: bench/avchd -> tools/avchd.
std::string avchd_tool() {
    return bench_tool("avchd");
}

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) std::abort();
}

std::string fresh_image(const std::string& name) {
    std::string image = bench_dir() + "/" + name;
    run("rm -f " + image + " && truncate -s 1G " + image + " && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + image +
        " >/dev/null");
    return image;
}

void BM_AvchdRec512MiB(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string image = fresh_image("avchd.img");
        state.ResumeTiming();
        run("CAMERA_ROOT=" + bench_dir() + "/root CAMERA_TIME=virtual " + avchd_tool() + " rec " + image + " VX " +
            bench_dir() + "/stream.ts 1048576 >/dev/null");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamBytes));
}
BENCHMARK(BM_AvchdRec512MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Mcopy512MiB(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string image = fresh_image("mcopy.img");
        state.ResumeTiming();
        run("MTOOLS_SKIP_CHECK=1 mcopy -i " + image + " " + bench_dir() + "/stream.ts ::/STREAM.MTS");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamBytes));
}
BENCHMARK(BM_Mcopy512MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The 10-minute source and its elementary streams with their frame lists, made on first use.
void mux_source() {
    static bool made = false;
    if (made) return;
    made = true;
    const std::string d = bench_dir();
    const std::string probe = "ffprobe -v error -show_entries packet=pts,dts,size,flags -of csv=p=0 ";
    run("cd " + d + " && ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30000/1001 -f lavfi -i "
        "sine=frequency=440:sample_rate=48000 -t 60 -c:v libx264 -preset ultrafast -g 15 -bf 2 -b:v 16M -maxrate 16M "
        "-bufsize 8M -c:a ac3 -b:a 256k -ac 2 -f mpegts minute.ts && ffmpeg -v error -y -stream_loop 9 -i minute.ts "
        "-c copy -f mpegts src.ts && rm minute.ts && ffmpeg -v error -y -i src.ts -map 0:v -c copy -f h264 src.v "
        "-map 0:a -c copy -f ac3 src.a && " + probe + "-select_streams v src.ts > src.v.frames && " + probe +
        "-select_streams a src.ts > src.a.frames");
}

void BM_AvchdMux10Min16Mbit(benchmark::State& state) {
    mux_source();
    const std::string d = bench_dir();
    for (auto _ : state) run(avchd_tool() + " mux " + d + "/src.v " + d + "/src.a " + d + "/mux.m2ts >/dev/null");
    run("rm -f " + d + "/mux.m2ts");
}
BENCHMARK(BM_AvchdMux10Min16Mbit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FfmpegM2ts10Min16Mbit(benchmark::State& state) {
    mux_source();
    const std::string d = bench_dir();
    for (auto _ : state)
        run("ffmpeg -v error -y -i " + d + "/src.ts -c copy -f mpegts -mpegts_m2ts_mode 1 " + d + "/ff.m2ts");
    run("rm -f " + d + "/ff.m2ts");
}
BENCHMARK(BM_FfmpegM2ts10Min16Mbit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The 10 minutes as the camera's stream file on a card image, with its key frames as
// "SPN PTS" lines, made on first use.
void play_source() {
    static bool made = false;
    if (made) return;
    made = true;
    mux_source();
    const std::string d = bench_dir();
    run("cd " + d + " && ffmpeg -v error -y -i src.ts -c copy -f mpegts -mpegts_m2ts_mode 1 play.m2ts && "
        "ffprobe -v error -select_streams v -show_entries packet=pos,pts,flags -of csv=p=0 play.m2ts | grep K | "
        "awk -F, '{print $2 / 192, $1}' > play.ep && rm -f play.img && truncate -s 2G play.img && "
        "PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 play.img >/dev/null && mmd -i play.img ::/AVCHD ::/AVCHD/BDMV "
        "::/AVCHD/BDMV/STREAM && MTOOLS_SKIP_CHECK=1 mcopy -i play.img play.m2ts ::/AVCHD/BDMV/STREAM/00000.MTS");
}

void BM_AvchdPlay10Min16Mbit(benchmark::State& state) {
    play_source();
    const std::string d = bench_dir();
    for (auto _ : state) {
        run("CAMERA_ROOT=" + d + "/root CAMERA_TIME=virtual " + avchd_tool() + " play " + d + "/play.img VX "
            "'\\AVCHD\\BDMV\\STREAM\\00000.MTS' " + d + "/play.ep " + d + "/play.v " + d + "/play.a >/dev/null 2>&1");
    }
    run("rm -f " + d + "/play.v " + d + "/play.a");
}
BENCHMARK(BM_AvchdPlay10Min16Mbit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FfmpegEs10Min16Mbit(benchmark::State& state) {
    play_source();
    const std::string d = bench_dir();
    for (auto _ : state) {
        run("ffmpeg -v error -y -i " + d + "/play.m2ts -map 0:v -c copy -f h264 " + d + "/ff.v -map 0:a -c copy -f ac3 " +
            d + "/ff.a");
    }
    run("rm -f " + d + "/ff.v " + d + "/ff.a");
}
BENCHMARK(BM_FfmpegEs10Min16Mbit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

constexpr int kTitles = 3;
constexpr int kClips = 300;

// The card with its titles and clips, and its long-name copy, made on first use.
const std::string& titles_image() {
    static std::string image;
    if (!image.empty()) return image;
    const std::string dir = bench_dir();
    image = dir + "/titles.img";
    run("rm -f " + image + " && truncate -s 256M " + image + " && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + image +
        " >/dev/null");
    run("head -c 19200 /dev/urandom > " + dir + "/short.ts && printf '0 0\n90000 50\n' > " + dir + "/short.ep");
    for (int i = 0; i < kClips; ++i)
        run("CAMERA_ROOT=" + dir + "/root CAMERA_TIME=virtual " + avchd_tool() + " record " + image + " VX " + dir +
            "/short.ts " + dir + "/short.ep" + (i % (kClips / kTitles) == 0 ? " --title" : "") + " >/dev/null 2>&1");
    // The copy: every file of BDMV under the name a disc reader expects.
    run("mkdir -p " + dir + "/copy && MTOOLS_SKIP_CHECK=1 mcopy -s -n -i " + image + " ::/AVCHD/BDMV " + dir +
        "/copy/ && python3 -c \"import os,sys\nfor d,_,fs in os.walk(sys.argv[1]):\n for f in fs:\n  u=f.upper()\n  "
        "n={'INDEX.BDM':'index.bdmv','MOVIEOBJ.BDM':'MovieObject.bdmv'}.get(u) or u.replace('.MPL','.mpls')"
        ".replace('.CPI','.clpi').replace('.MTS','.m2ts')\n  os.rename(os.path.join(d,f),os.path.join(d,n))\" " +
        dir + "/copy/BDMV");
    return image;
}

// Both sides spawned directly, not through a shell, whose own start would be most of a run
// of either (a few milliseconds each): the tool's settings in this program's environment for
// the benchmark's time.
void BM_AvchdLoad3Titles300Clips(benchmark::State& state) {
    const std::string& image = titles_image();
    const std::vector<std::string> load = {avchd_tool(), "load", image, "VX"};
    setenv("CAMERA_ROOT", (bench_dir() + "/root").c_str(), 1);
    setenv("CAMERA_TIME", "virtual", 1);
    for (auto _ : state)
        if (bench::spawn(load, nullptr, true) != 0) std::abort();
    unsetenv("CAMERA_ROOT");
    unsetenv("CAMERA_TIME");
}
BENCHMARK(BM_AvchdLoad3Titles300Clips)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_BdInfo3Titles300Clips(benchmark::State& state) {
    titles_image();
    const std::vector<std::string> info = {"bd_info", bench_dir() + "/copy"};
    for (auto _ : state)
        if (bench::spawn(info, nullptr, true) != 0) std::abort();
}
BENCHMARK(BM_BdInfo3Titles300Clips)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The recording of the deletion's benchmark: the image with its marks, the host stream and
// the two times of the deleted range (seconds from the first key frame, which starts the
// play item; ffmpeg's output times count from the stream's start, within a frame of it).
struct DeleteSource {
    std::string image, stream;
    double from = 0, to = 0;
};

const DeleteSource& delete_source() {
    static DeleteSource source;
    if (!source.image.empty()) return source;
    play_source();
    const std::string d = bench_dir();
    source.image = d + "/delete.img";
    source.stream = d + "/delete.m2ts";
    run("cd " + d + " && ffmpeg -v error -y -i play.m2ts -c copy -fs 1073741824 -f mpegts -mpegts_m2ts_mode 1 "
        "delete.m2ts && ffprobe -v error -select_streams v -show_entries packet=pts,pos,flags -of csv=p=0 delete.m2ts "
        "| awk -F, '$3 ~ /^K/ {print $1, int($2/192), 100}' > delete.ep && rm -f delete.img && truncate -s 2G "
        "delete.img && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 delete.img >/dev/null");
    const std::string tool = "CAMERA_ROOT=" + d + "/root CAMERA_TIME=virtual " + avchd_tool();
    run(tool + " record " + source.image + " VX " + source.stream + " " + d + "/delete.ep >/dev/null 2>&1");
    // The play item runs from the first key frame to the last: its middle.
    FILE* ep = std::fopen((d + "/delete.ep").c_str(), "r");
    double first = -1, last = 0, pts = 0, spn = 0, iend = 0;
    while (ep != nullptr && std::fscanf(ep, "%lf %lf %lf", &pts, &spn, &iend) == 3) {
        if (first < 0) first = pts;
        last = pts;
    }
    if (ep != nullptr) std::fclose(ep);
    const double middle = (last - first) / 90000.0 / 2;
    source.from = middle - 10;
    source.to = middle + 10;
    run(tool + " edit " + source.image + " VX mark " + std::to_string(source.from) + " >/dev/null 2>&1 && " + tool +
        " edit " + source.image + " VX mark " + std::to_string(source.to) + " >/dev/null 2>&1");
    return source;
}

void BM_AvchdDeleteMiddle20sOf1GiB(benchmark::State& state) {
    const DeleteSource& source = delete_source();
    const std::string work = bench_dir() + "/delete-work.img";
    for (auto _ : state) {
        state.PauseTiming();
        run("cp --sparse=always " + source.image + " " + work);
        state.ResumeTiming();
        run("CAMERA_ROOT=" + bench_dir() + "/root CAMERA_TIME=virtual " + avchd_tool() + " edit " + work +
            " VX delete 2 >/dev/null 2>&1");
    }
    run("rm -f " + work);
}
BENCHMARK(BM_AvchdDeleteMiddle20sOf1GiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FfmpegHeadAndTailOf1GiB(benchmark::State& state) {
    const DeleteSource& source = delete_source();
    const std::string d = bench_dir();
    for (auto _ : state)
        run("ffmpeg -v error -y -i " + source.stream + " -map 0 -c copy -t " + std::to_string(source.from) +
            " -f mpegts -mpegts_m2ts_mode 1 " + d + "/head.m2ts -map 0 -c copy -ss " + std::to_string(source.to) +
            " -f mpegts -mpegts_m2ts_mode 1 " + d + "/tail.m2ts");
    run("rm -f " + d + "/head.m2ts " + d + "/tail.m2ts");
}
BENCHMARK(BM_FfmpegHeadAndTailOf1GiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
