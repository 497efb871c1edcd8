// The MP4 library at the camera's rates and on a 300 MB hour made by ffmpeg, against ffmpeg
// and ffprobe doing the same work. Peak bytes are the counted allocator's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "mp4lib/testfile/mp4_test_util.h"
#include "mpr/utils/onew.h"
#include "tools/mp4remux/remux.h"
#include "../bench_main.h"

namespace {

constexpr UInt32 kVideoFrames = 107892;  // an hour at 29.97 frames a second (1001 at 30000)
constexpr UInt32 kAudioFrames = 168750;  // an hour at 46.875 AAC frames a second (1024 at 48000)

// Records an hour's samples in two chunks a second per track and writes the movie box.
void BM_RecordHourAndWriteMoov(benchmark::State& state) {
    UInt64 peak = 0;
    for (auto _ : state) {
        // Taken before the file and the movie exist, so whatever both take from the counted
        // allocator is part of the bytes held.
        UInt32 base = onew::GetSize();
        Mp4TestFile file;
        qmf_Handle* handle = nullptr;
        mp4_ApCm_NewMovie(&handle);
        mp4_ApCm_SetFileDes(handle, &file);
        mp4test::CameraTracks tracks;
        if (mp4test::build_camera_movie(handle, &tracks) != 0) state.SkipWithError("build");
        // Nothing in the loop below writes media: samples are only described by offset and size.
        // Offsets begin at 96, so at - 96 is the length of the media laid out so far.
        UInt64 at = 96;
        UInt32 audio = 0;
        for (UInt32 frame = 0; frame < kVideoFrames; ++frame) {
            // One large picture in fifteen, the others of changing size, so that no single size
            // can stand for the whole track. An hour comes to about 1.4 GB with its sound, so the
            // offsets still fit the 32 bits they are cut to.
            UInt32 size = frame % 15 == 0 ? 60000 : 9000 + frame % 97;
            mp4_ApRc_AddSample(tracks.mp_video, 1, 1001, static_cast<UInt32>(at), size, frame % 15 == 0 ? 0 : 1, 0);
            at += size;
            if (frame % 15 == 14) {  // half a second of video, then the audio of that time
                mp4_ApRc_CloseChunk(tracks.mp_video);
                // Counted from the start of the movie, not from the last chunk, so the rounding
                // down never adds up: 15 pictures give 23.46 and so 23 audio frames, 30 give 46.92
                // and so 46. The product needs 64 bits, as it passes 32 bits at the 90th picture,
                // three seconds in.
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
        // Read once the samples are in and before the movie box is written, so memory taken by the
        // writing itself is not in the figure.
        UInt32 live = onew::GetSize() - base;
        if (mp4_ApRc_WriteMovieRes(handle, 0, moov, media, at - 96, nullptr, nullptr) != 0) state.SkipWithError("write");
        if (live > peak) peak = live;
        mp4_ApCm_DeleteMovie(handle);
    }
    state.counters["held_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_RecordHourAndWriteMoov)->Unit(benchmark::kMillisecond)->Iterations(5);

// An empty path means both not made yet and failed, so after a failure the next benchmark that
// asks runs the encoder again. Callers ask before their timed loop, which keeps the encoding out
// of the results.
const std::string& hour_file() {
    static std::string path;
    if (!path.empty()) return path;
    path = mp4test::scratch() + "/hour.mp4";
    // 600 kbit/s of video and 64 kbit/s of sound over 3600 seconds come to about 299 MB.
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
        // Closed within the timed pass, so finishing the output counts as part of the remux.
        out.Close();
        // The peak is a high mark and base a current size; the test gives 0 instead of an unsigned
        // wrap when the mark is not above base.
        UInt64 used = onew::GetPeak() > base ? onew::GetPeak() - base : 0;
        if (used > peak) peak = used;
    }
    state.counters["held_bytes"] = static_cast<double>(peak);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(input)) / 1e6;
}
BENCHMARK(BM_RemuxHour)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The counterpart of BM_RemuxHour on the same input. ffmpeg allocates in its own process, out of
// reach of the counted allocator, so there is no counter of held bytes here.
void BM_FfmpegCopyHour(benchmark::State& state) {
    const std::string& input = hour_file();
    if (input.empty()) return state.SkipWithError("ffmpeg could not make the hour");
    std::string output = mp4test::scratch() + "/hour-copy.mp4";
    for (auto _ : state) {
        if (mp4test::run("ffmpeg -v error -y -i " + input + " -c copy " + output).m_status != 0) state.SkipWithError("ffmpeg");
    }
}
// The work is done in a child process, whose processor time is not this thread's; elapsed time is
// the measure that covers it.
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
        // Taken after the movie is made, unlike in the recording benchmark, so the figure is what
        // the read alone leaves allocated.
        UInt32 base = onew::GetSize();
        if (mp4_ApPs_ReadMovieResForEdit(handle, &status, 1) != 0) state.SkipWithError("read");
        UInt64 held = onew::GetSize() - base;
        if (held > peak) peak = held;
        mp4_ApCm_DeleteMovie(handle);
    }
    state.counters["held_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_ReadHourMoov)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The counterpart of BM_ReadHourMoov: ffprobe lists the streams without walking the packets.
// Starting the process is part of every pass.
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

namespace {

// The camera's hour with small samples (its tables are an hour's; its media 22 MB of holes),
// saved for ffprobe. Made once.
const std::string& camera_hour_file() {
    static std::string path;
    if (!path.empty()) return path;
    Mp4TestFile file;
    qmf_Handle* handle = nullptr;
    mp4_ApCm_NewMovie(&handle);
    mp4_ApCm_SetFileDes(handle, &file);
    mp4test::CameraTracks tracks;
    mp4test::build_camera_movie(handle, &tracks);
    UInt64 header = 0;
    mp4_ApRc_GetFileHeaderSize(handle, &header);
    // The first sample's offset; at - base is then the media length that the position call, the
    // movie box and the final file size all rely on.
    const UInt64 base = header + 8;
    UInt64 at = base;
    UInt32 audio = 0;
    for (UInt32 frame = 0; frame < kVideoFrames; ++frame) {
        UInt32 size = frame % 15 == 0 ? 600 : 150 + frame % 7;
        mp4_ApRc_AddSample(tracks.mp_video, 1, 1001, static_cast<UInt32>(at), size, frame % 15 == 0 ? 0 : 1, 0);
        at += size;
        // 107892 pictures are 7192 groups of 15 and 12 more; the second condition closes the chunk
        // of those 12 and adds their sound.
        if (frame % 15 == 14 || frame + 1 == kVideoFrames) {
            mp4_ApRc_CloseChunk(tracks.mp_video);
            UInt64 until = UInt64{frame + 1} * 1001 * 48000 / 30000 / 1024;
            for (; audio < until && audio < kAudioFrames; ++audio) {
                mp4_ApRc_AddSample(tracks.mp_audio, 1, 1024, static_cast<UInt32>(at), 20 + audio % 5, 0, 0);
                at += 20 + audio % 5;
            }
            mp4_ApRc_CloseChunk(tracks.mp_audio);
        }
    }
    UInt64 moov = 0, media = 0;
    mp4_ApRc_GetAtomPosition(handle, 1, at - base, &moov, &media);
    // The result is kept and tested further down, so that the movie is deleted on failure too. The
    // file is a separate object and is still extended and saved after that.
    UInt32 r = mp4_ApRc_WriteMovieRes(handle, 0, moov, media, at - base, nullptr, nullptr);
    mp4_ApCm_DeleteMovie(handle);
    // One byte at the last media position stretches the file to its full length, so that the
    // sample offsets lie inside it. With media at 1000 and 200 bytes of it, the byte goes to 1199
    // and the size becomes 1200.
    if (media + (at - base) > file.Size()) file.Put(media + (at - base) - 1, "", 1);
    path = mp4test::scratch() + "/camera-hour.mp4";
    if (r != 0 || !file.Save(path)) path.clear();
    return path;
}

// The hour as a fragmented camera file: 7,193 fragments of 15 pictures (half a second) with
// their sound, an empty movie box and the random access index; its media bytes are holes.
const std::string& fragmented_hour_file() {
    static std::string path;
    if (!path.empty()) return path;
    Mp4TestFile file;
    // Rounded up: (107892 + 14) / 15 is 7193. Every fragment is full, so this hour has 107895
    // pictures, three more than the unfragmented one.
    const UInt32 fragments = (kVideoFrames + 14) / 15;
    UInt32 r = mp4test::write_fragmented_camera_file(&file, fragments, 15, false);
    path = mp4test::scratch() + "/camera-hour-fragmented.mp4";
    if (r != 0 || !file.Save(path)) path.clear();
    return path;
}

// A playback read of the hour, then every sample looked up by its time with its
// information, in order and at 1,000 random seeks; argument 1: random, 2: the fragmented
// hour in order (through its window of two fragments), 3: the fragmented hour at 1,000
// random times (each found through the random access index).
void BM_PlaybackLookupsHour(benchmark::State& state) {
    const bool fragmented = state.range(0) >= 2;
    const std::string& path = fragmented ? fragmented_hour_file() : camera_hour_file();
    if (path.empty()) return state.SkipWithError("the camera hour could not be made");
    // Opened once and shared by the passes; each pass makes and deletes a movie of its own on it.
    Mp4HostFile file;
    if (!file.Open(path, "r")) return state.SkipWithError("open");
    UInt64 peak = 0;
    // Odd arguments seek at random and even ones go in order, while 2 and above choose the
    // fragmented file; argument 0 is the plain file in order.
    const bool random = state.range(0) % 2 != 0;
    UInt32 maxLoaded = 0;
    for (auto _ : state) {
        UInt32 base = onew::GetSize();
        qmf_Handle* handle = nullptr;
        UInt32 status = 0;
        mp4_ApCm_NewMovie(&handle);
        mp4_ApCm_SetFileDes(handle, &file);
        if (fragmented) mp4_ApCm_SetReadOption(handle, 0, 1);  // with the random access index
        if (mp4_ApPs_ReadMovieRes(handle, &status, 3) != 0) state.SkipWithError("read");
        // Set again in every pass, so that each repeats the same seeks. The second track carries
        // on where the first left the sequence.
        UInt32 seed = 78;
        for (UInt32 n = 1; n <= 2; ++n) {
            qmf_Track* track = nullptr;
            UInt32 count = 0;
            mp4_ApPs_GetTrack(handle, n, &track);
            mp4_ApPs_GetSampleCount(track, &count);
            // The 1,000 seeks are per track.
            const UInt32 lookups = random ? 1000 : count;
            UInt32 duration = 0;
            mp4_ApPs_GetMediaDuration(track, &duration);
            for (UInt32 i = 0; i < lookups; ++i) {
                // The low bits of such a generator repeat after short periods, so both uses below
                // shift them away before taking the remainder.
                seed = seed * 1103515245u + 12345u;
                if (random && fragmented) {
                    // After a restart at an indexed fragment sample numbers count from it:
                    // a seek is by time, and the sample found must hold that time.
                    const UInt32 t = duration == 0 ? 0 : (seed >> 4) % duration;
                    UInt32 found = 0, sync = 0, offset = 0, dts = 0, length = 0;
                    qmf_SampleInfo info{};
                    // The calls run left to right and stop at the first failure, so found is set
                    // before it is used. A sample at 3003 of length 1001 holds the times 3003 to
                    // 4003; testing dts > t first keeps t - dts from wrapping.
                    if (mp4_ApPs_GetSampleAtTime(track, t, &found, 1, &sync, &offset) != 0 ||
                        mp4_ApPs_GetSampleTime(track, found, &dts, &length) != 0 ||
                        mp4_ApPs_GetSampleInfo(track, found, 0, &info) != 0 || dts > t || t - dts >= length) {
                        state.SkipWithError("lookup");
                        // Leaves this track's lookups only, so the movie is still deleted below.
                        break;
                    }
                    benchmark::DoNotOptimize(info);
                    // Read after every lookup, because the number of loaded fragments changes as
                    // the window moves.
                    if (handle->mp_movie->m_loadedFragments > maxLoaded) maxLoaded = handle->mp_movie->m_loadedFragments;
                    continue;
                }
                // Sample numbers start at 1, so the remainder 0 to count - 1 is moved up by one.
                const UInt32 s = random ? (seed >> 8) % count + 1 : i + 1;
                UInt32 dts = 0, found = 0, sync = 0, offset = 0;
                qmf_SampleInfo info{};
                // A round trip: the number gives a time, and that time must lead back to the same
                // number. The sample's length is not needed, hence the null pointer.
                if (mp4_ApPs_GetSampleTime(track, s, &dts, nullptr) != 0 ||
                    mp4_ApPs_GetSampleAtTime(track, dts, &found, 1, &sync, &offset) != 0 ||
                    mp4_ApPs_GetSampleInfo(track, found, 0, &info) != 0 || found != s) {
                    state.SkipWithError("lookup");
                    break;
                }
                benchmark::DoNotOptimize(info);
                if (handle->mp_movie->m_loadedFragments > maxLoaded) maxLoaded = handle->mp_movie->m_loadedFragments;
            }
        }
        // The pools are fixed at the read: what is held after the lookups is the most held.
        UInt64 live = onew::GetSize() - base;
        if (live > peak) peak = live;
        mp4_ApCm_DeleteMovie(handle);
    }
    state.counters["held_bytes"] = static_cast<double>(peak);
    if (fragmented) state.counters["most_fragments_held"] = maxLoaded;
}
// Both ends are included, so the four cases 0, 1, 2 and 3 run.
BENCHMARK(BM_PlaybackLookupsHour)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Argument 0 is the plain hour and 1 the fragmented one. Listing the packets makes ffprobe go
// through every sample, which sets it against the lookups in order; the time also includes
// starting the process and printing the list.
void BM_FfprobeHourPackets(benchmark::State& state) {
    const std::string& path = state.range(0) != 0 ? fragmented_hour_file() : camera_hour_file();
    if (path.empty()) return state.SkipWithError("the camera hour could not be made");
    for (auto _ : state) {
        if (mp4test::run("ffprobe -v error -show_packets " + path + " >/dev/null").m_status != 0)
            state.SkipWithError("ffprobe");
    }
}
BENCHMARK(BM_FfprobeHourPackets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
