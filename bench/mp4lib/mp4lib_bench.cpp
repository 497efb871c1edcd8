// The MP4 library at the camera's rates and on a 300 MB hour made by ffmpeg, against ffmpeg
// and ffprobe doing the same work. Peak bytes are the counted allocator's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "mp4lib/testfile/mp4_test_util.h"
#include "mpr/utils/onew.h"
#include "tools/mp4remux/remux.h"

namespace {

constexpr UInt32 kVideoFrames = 107892;  // an hour at 29.97 frames a second (1001 at 30000)
constexpr UInt32 kAudioFrames = 168750;  // an hour at 46.875 AAC frames a second (1024 at 48000)

// Records an hour's samples in two chunks a second per track and writes the movie box.
void BM_RecordHourAndWriteMoov(benchmark::State& state) {
    UInt64 peak = 0;
    for (auto _ : state) {
        UInt32 base = onew::GetSize();
        Mp4TestFile file;
        qmf_Handle* handle = nullptr;
        mp4_ApCm_NewMovie(&handle);
        mp4_ApCm_SetFileDes(handle, &file);
        mp4test::CameraTracks tracks;
        if (mp4test::build_camera_movie(handle, &tracks) != 0) state.SkipWithError("build");
        UInt64 at = 96;
        UInt32 audio = 0;
        for (UInt32 frame = 0; frame < kVideoFrames; ++frame) {
            UInt32 size = frame % 15 == 0 ? 60000 : 9000 + frame % 97;
            mp4_ApRc_AddSample(tracks.mp_video, 1, 1001, static_cast<UInt32>(at), size, frame % 15 == 0 ? 0 : 1, 0);
            at += size;
            if (frame % 15 == 14) {  // half a second of video, then the audio of that time
                mp4_ApRc_CloseChunk(tracks.mp_video);
                UInt64 until = UInt64{frame + 1} * 1001 * 48000 / 30000 / 1024;
                for (; audio < until && audio < kAudioFrames; ++audio) {
                    mp4_ApRc_AddSample(tracks.mp_audio, 1, 1024, static_cast<UInt32>(at), 371 + audio % 5, 0, 0);
                    at += 371 + audio % 5;
                }
                mp4_ApRc_CloseChunk(tracks.mp_audio);
            }
        }
        UInt64 moov = 0, media = 0;
        mp4_ApRc_GetAtomPosition(handle, 1, at - 96, &moov, &media);
        UInt32 live = onew::GetSize() - base;
        if (mp4_ApRc_WriteMovieRes(handle, 0, moov, media, at - 96, nullptr, nullptr) != 0) state.SkipWithError("write");
        if (live > peak) peak = live;
        mp4_ApCm_DeleteMovie(handle);
    }
    state.counters["held_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_RecordHourAndWriteMoov)->Unit(benchmark::kMillisecond)->Iterations(5);

const std::string& hour_file() {
    static std::string path;
    if (!path.empty()) return path;
    path = mp4test::scratch() + "/hour.mp4";
    std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=640x360:rate=30000/1001 -f lavfi -i sine=sample_rate=48000 "
        "-t 3600 -pix_fmt yuv420p -c:v libx264 -threads 4 -preset ultrafast -b:v 600k -c:a aac -b:a 64k " + path;
    if (mp4test::run(command).m_status != 0) path = "";
    return path;
}

void BM_RemuxHour(benchmark::State& state) {
    const std::string& input = hour_file();
    if (input.empty()) return state.SkipWithError("ffmpeg could not make the hour");
    std::string output = mp4test::scratch() + "/hour-camera.mp4";
    UInt64 peak = 0;
    for (auto _ : state) {
        Mp4HostFile in, out;
        in.Open(input, "r");
        out.Open(output, "w");
        UInt32 base = onew::GetSize();
        std::string error;
        if (Mp4Remux(&in, &out, 1, 0, &error) != 0) state.SkipWithError(error.c_str());
        out.Close();
        UInt64 used = onew::GetPeak() > base ? onew::GetPeak() - base : 0;
        if (used > peak) peak = used;
    }
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(input)) / 1e6;
}
BENCHMARK(BM_RemuxHour)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FfmpegCopyHour(benchmark::State& state) {
    const std::string& input = hour_file();
    if (input.empty()) return state.SkipWithError("ffmpeg could not make the hour");
    std::string output = mp4test::scratch() + "/hour-copy.mp4";
    for (auto _ : state) {
        if (mp4test::run("ffmpeg -v error -y -i " + input + " -c copy " + output).m_status != 0) state.SkipWithError("ffmpeg");
    }
}
BENCHMARK(BM_FfmpegCopyHour)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadHourMoov(benchmark::State& state) {
    const std::string& input = hour_file();
    if (input.empty()) return state.SkipWithError("ffmpeg could not make the hour");
    UInt64 peak = 0;
    for (auto _ : state) {
        Mp4HostFile in;
        in.Open(input, "r");
        qmf_Handle* handle = nullptr;
        mp4_ApCm_NewMovie(&handle);
        mp4_ApCm_SetFileDes(handle, &in);
        UInt32 status = 0;
        UInt32 base = onew::GetSize();
        if (mp4_ApPs_ReadMovieResForEdit(handle, &status, 1) != 0) state.SkipWithError("read");
        UInt64 held = onew::GetSize() - base;
        if (held > peak) peak = held;
        mp4_ApCm_DeleteMovie(handle);
    }
    state.counters["held_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_ReadHourMoov)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_FfprobeHourStreams(benchmark::State& state) {
    const std::string& input = hour_file();
    if (input.empty()) return state.SkipWithError("ffmpeg could not make the hour");
    for (auto _ : state) {
        if (mp4test::run("ffprobe -v error -show_streams " + input + " >/dev/null").m_status != 0)
            state.SkipWithError("ffprobe");
    }
}
BENCHMARK(BM_FfprobeHourStreams)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
