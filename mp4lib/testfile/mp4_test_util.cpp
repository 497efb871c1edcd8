/*
 * Gives tests a scratch folder for the process, runs shell commands through a pipe, and makes
 * movies in two ways: with the ffmpeg tool, cached by path, or with the library's own calls. The
 * folder's path is shared state: it is set on first use, read again by the exit handler, and the
 * ffmpeg files go below it. The fragmented writer has the camera builder add the tracks, records
 * samples at offsets from 0, and places them once the size of what precedes them is known. After a
 * first library failure the remaining building and writing steps are skipped.
 */
#include "mp4lib/testfile/mp4_test_util.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace mp4test {

namespace {

// Empty until scratch() first runs; remove_root takes empty as nothing to remove.
std::string s_root;

// Runs while the process exits, so a failed removal is reported into an error_code and dropped; an
// exception leaving an exit handler would end in std::terminate.
void remove_root() {
    if (s_root.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(s_root, ignored);
}

}  // namespace

const std::string& scratch() {
    if (s_root.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // The process id keeps test programs that run side by side out of each other's folders. A
        // TMPDIR that is unset or set to nothing falls back to /tmp.
        s_root = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/mp4lib-test-" + std::to_string(getpid());
        std::filesystem::create_directories(s_root);
        // A normal exit does not run quick_exit handlers, nor the reverse, so the removal is
        // registered for both. The static makes the registration happen once.
        static const bool registered = std::at_quick_exit(remove_root) == 0 && std::atexit(remove_root) == 0;
        (void)registered;
    }
    return s_root;
}

// The redirection is appended to the end of the text, so in a command list such as "a; b" it
// applies to b alone.
Output run(const std::string& command, bool withErrors) {
    std::string full = command + (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(full.c_str(), "r");
    // The status starts at -1, outside the 0 to 255 of real exit codes, so a pipe that could not
    // be opened is not mistaken for a command that failed.
    Output out{-1, {}};
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.m_text.append(buffer, got);
    // Called only after the output is read to its end, so the command is not cut off while it
    // still writes. A command ended by a signal has no exit code and answers -1.
    int status = pclose(pipe);
    out.m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

bool have(const char* tool) { return run(std::string("command -v ") + tool).m_status == 0; }

// The key joins the options and the length: no options and 2.0 seconds give "/2.000000". A failed
// run is remembered too, as an empty path, so callers test for empty and ffmpeg is not started
// again for that key.
std::string ffmpeg_file(const std::string& extra, double seconds) {
    static std::map<std::string, std::string> s_made;
    std::string key = extra + "/" + std::to_string(seconds);
    auto found = s_made.find(key);
    if (found != s_made.end()) return found->second;
    // Numbered by the entries made so far, failed ones included. Entries are not removed, so the
    // names ffmpeg-0.mp4, ffmpeg-1.mp4 and so on do not repeat.
    std::string path = scratch() + "/ffmpeg-" + std::to_string(s_made.size()) + ".mp4";
    std::string command = "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30 -f lavfi -i sine=sample_rate=48000 -t " +
                          std::to_string(seconds) + " -pix_fmt yuv420p -c:v libx264 -preset veryfast -c:a aac " + extra +
                          " " + path;
    if (run(command).m_status != 0) path.clear();
    s_made[key] = path;
    return path;
}

// Each step runs only while r is 0, so the first failure falls through to the return. The movie
// may then be half built, and deleting the handle stays with the caller.
UInt32 build_camera_movie(qmf_Handle* handle, CameraTracks* tracks, UInt32 fragmentOptions) {
    UInt32 r = mp4_ApRc_CreateMovieRes(handle, kMinorAvc, kVxnv, 0, 0, 0, 0, kMovieScale);
    for (UInt32 brand : {kVxnv, qmf_Fourcc("mp42"), qmf_Fourcc("isom")}) {
        if (r == 0) r = mp4_ApRc_AddCompatibleBrand(handle, brand);
    }
    if (r == 0) r = mp4_ApRc_SetFileProfileInfo(handle, 0);
    if (r == 0 && fragmentOptions != 0) r = mp4_ApRc_StartFragment(handle, fragmentOptions);
    qmf_DataRefEntry* ref = nullptr;
    if (r == 0) r = mp4_ApRc_AddTrack(handle, 30000, 0, 0, kUnd, 5, 0, &tracks->mp_video);
    if (r == 0) r = mp4_ApRc_SetVideoTrack(tracks->mp_video, 320u << 16, 240u << 16, 5);
    if (r == 0) r = mp4_ApRc_AddDataRef(tracks->mp_video, nullptr, &ref);
    // Takes the reference that AddDataRef has just stored; ref is used again for the audio track
    // further down, so this must be filled before then.
    qmf_VideoSampleDesParam video{qmf_Fourcc("avc1"), ref, 320, 240, 0x00480000, 0x00480000, 5};
    if (r == 0) r = mp4_ApRc_AddVideoSampleDes(tracks->mp_video, &video, &tracks->mp_videoEntry);
    // The first three bytes repeat bytes 1 to 3 of the sequence parameter set below; change them
    // together.
    const UInt8 config[4] = {0x42, 0xC0, 0x1E, 3};
    const UInt8 sps[] = {0x67, 0x42, 0xC0, 0x1E, 0xD9, 0x01, 0x40, 0x7B, 0x20};
    const UInt8 pps[] = {0x68, 0xCB, 0x83, 0xCB, 0x20};
    if (r == 0) r = mp4_ApRc_SetAVCConfig(tracks->mp_videoEntry, config);
    if (r == 0) r = mp4_ApRc_AddAVCSeqParamSet(tracks->mp_videoEntry, sizeof sps, sps);
    if (r == 0) r = mp4_ApRc_AddAVCPicParamSet(tracks->mp_videoEntry, sizeof pps, pps);
    if (r == 0) r = mp4_ApRc_SetTrackPresentationType(tracks->mp_video, 1, 0);
    const UInt32 vprf[10] = {1, qmf_Fourcc("avc1"), 0x0103, 0, 384, 384, 982057, 982057, 0x014000F0, 0x00010001};
    if (r == 0) r = mp4_ApRc_SetVideoProfileInfo(handle, 1, vprf);
    if (r == 0) r = mp4_ApRc_AddTrack(handle, 48000, 0, 0, kUnd, 5, 1, &tracks->mp_audio);
    if (r == 0) r = mp4_ApRc_SetAudioTrack(tracks->mp_audio, 5);
    if (r == 0) r = mp4_ApRc_AddDataRef(tracks->mp_audio, nullptr, &ref);
    // The unsigned suffix is needed: 48000 << 16 is 3,145,728,000, more than a signed 32-bit int
    // holds.
    qmf_AudioSampleDesParam audio{qmf_Fourcc("mp4a"), ref, 2, 48000u << 16};
    if (r == 0) r = mp4_ApRc_AddAudioSampleDes(tracks->mp_audio, &audio, &tracks->mp_audioEntry);
    const UInt8 dsi[2] = {0x11, 0x90};
    if (r == 0) r = mp4_ApRc_SetMpeg4ESDesByParam(tracks->mp_audioEntry, 0x40, 5, 1536, 128000, 128000, 2, dsi, 5);
    if (r == 0) r = mp4_ApRc_SetTrackPresentationType(tracks->mp_audio, 1, 0);
    const UInt32 aprf[8] = {2, qmf_Fourcc("mp4a"), 0x020F, 0, 128, 128, 48000, 2};
    if (r == 0) r = mp4_ApRc_SetAudioProfileInfo(handle, 1, aprf);
    return r;
}

// Both tracks draw on one running offset, so their chunks alternate without gaps. The first 15
// frames take 4000 + 9842 = 13842 video bytes and 23 audio samples of 371, 8533 bytes, so the
// second video chunk starts at base + 22375. Zero frames also return 0, the same answer as a
// failure.
UInt64 add_camera_samples(const CameraTracks& tracks, UInt32 frames, UInt64 base) {
    UInt64 at = base;
    UInt64 audioTime = 0;  // 48 kHz units
    for (UInt32 f = 0; f < frames;) {
        // A chunk of up to 15 frames, then the audio of the same time as one chunk.
        UInt32 end = f + 15 < frames ? f + 15 : frames;
        // The inner loop alone advances f. 100 frames make six chunks of 15 and one of 10.
        for (; f < end; ++f) {
            UInt32 size = f % 15 == 0 ? 4000 : 700 + f % 7;
            if (mp4_ApRc_AddSampleEx(tracks.mp_video, 1, 1001, at, size, f % 15 == 0 ? 0 : 1, 0) != 0) return 0;
            at += size;
        }
        if (mp4_ApRc_CloseChunk(tracks.mp_video) != 0) return 0;
        // Computed anew from the frame count, so rounding does not add up over chunks. The 64-bit
        // cast is needed because the product passes 32 bits from frame 90 on.
        UInt64 videoEnd = UInt64{f} * 1001 * 48000 / 30000;
        bool any = false;
        // Only whole audio samples that end within the video are added. After 15 frames the video
        // ends at 24024 and the audio at 23552; the 472 units left over count towards the next
        // chunk.
        while (audioTime + 1024 <= videoEnd) {
            if (mp4_ApRc_AddSampleEx(tracks.mp_audio, 1, 1024, at, 371, 0, 0) != 0) return 0;
            at += 371;
            audioTime += 1024;
            any = true;
        }
        if (any && mp4_ApRc_CloseChunk(tracks.mp_audio) != 0) return 0;
    }
    return at - base;
}

UInt32 write_fragmented_camera_file(Mp4FileIf* file, UInt32 fragments, UInt32 framesPerFragment, bool initialSamples,
                                    UInt32 initialFrames) {
    qmf_Handle* handle = nullptr;
    UInt32 r = mp4_ApCm_NewMovie(&handle);
    // The only early return: from here on failures travel in r, so the movie is deleted at the end
    // on every path.
    if (r != 0) return r;
    CameraTracks tracks;
    r = mp4_ApCm_SetFileDes(handle, file);
    if (r == 0) r = build_camera_movie(handle, &tracks, 2 | 4);
    UInt32 frame = 0;
    UInt64 audioTime = 0;
    // Each picture's first bytes: a NAL unit length and an IDR or non-IDR slice header, so
    // that a reader that parses the stream sees the pictures the tables describe.
    // (Kept off the heap: the allocation tests fail the counted allocator's calls in turn.)
    struct Picture {
        UInt32 m_size;
        UInt8 m_nal;
    };
    Picture pictures[64];
    UInt32 pictureCount = 0;
    if (initialFrames == 0) initialFrames = framesPerFragment;
    // Checked before record runs, which fills the 64-entry array without a bounds test of its own.
    if (framesPerFragment > 64 || initialFrames > 64) r = QMF_ERCD_INVALID_PARAM;
    // One fragment's samples at offsets from 0: video, then the audio of the same time; each
    // sync picture and the first audio frame are random access samples.
    UInt32 failed = 0;
    // Keeps the first failing result aside, because record returns a byte count and can only
    // signal failure with ~0.
    auto check = [&](UInt32 result) {
        if (failed == 0) failed = result;
        return result == 0;
    };
    // The offset and the picture list restart with each group, while frame and audioTime run on
    // over the whole file. Groups of 15 pictures therefore take 23, 23 and then 24 audio samples.
    auto record = [&](bool randomAccess, UInt32 frames) -> UInt64 {
        UInt64 at = 0;
        pictureCount = 0;
        for (UInt32 n = 0; n < frames; ++n, ++frame) {
            UInt32 size = n == 0 ? 4000 : 700 + frame % 7;
            UInt32 flags = n == 0 ? (randomAccess ? 4u : 0u) : 1u;
            if (!check(mp4_ApRc_AddSampleEx(tracks.mp_video, 1, 1001, at, size, flags, 0))) return ~0ull;
            pictures[pictureCount++] = Picture{size, UInt8(n == 0 ? 0x65 : 0x41)};
            at += size;
        }
        UInt64 videoEnd = UInt64{frame} * 1001 * 48000 / 30000;
        bool first = true;
        while (audioTime + 1024 <= videoEnd) {
            if (!check(mp4_ApRc_AddSampleEx(tracks.mp_audio, 1, 1024, at, 371, first && randomAccess ? 4u : 0u, 0)))
                return ~0ull;
            first = false;
            at += 371;
            audioTime += 1024;
        }
        if (!check(mp4_ApRc_CloseFragmentChunk(tracks.mp_video, 1))) return ~0ull;
        // first is still true when no audio sample was added, and then there is no audio chunk to
        // close.
        if (!first && !check(mp4_ApRc_CloseFragmentChunk(tracks.mp_audio, 1))) return ~0ull;
        return at;
    };
    // Relies on record placing the pictures one after another ahead of the audio, so adding up
    // sizes finds each one. The length leaves out its own four bytes: a 4000-byte sync picture
    // begins 00 00 0F 9C 65 88.
    auto write_pictures = [&](UInt64 at) -> UInt32 {
        for (UInt32 p = 0; p < pictureCount; ++p) {
            const UInt32 size = pictures[p].m_size;
            const UInt8 head[6] = {UInt8((size - 4) >> 24), UInt8((size - 4) >> 16), UInt8((size - 4) >> 8),
                                   UInt8(size - 4), pictures[p].m_nal, 0x88};
            if (qmf_SeekAbs(file, at) != 0 || qmf_port_Write(head, sizeof head, file) != sizeof head) return QMF_ERCD_FILE;
            at += size;
        }
        return 0;
    };
    UInt64 header = 0;
    UInt32 moov = 0;
    UInt64 initial = 0;
    if (r == 0 && initialSamples) {
        initial = record(false, initialFrames);
        if (initial == ~0ull) r = failed;
    }
    if (r == 0) r = mp4_ApRc_WriteInitialMovie(handle, 0);
    if (r == 0) r = mp4_ApRc_GetFileHeaderSize(handle, &header);
    if (r == 0) r = mp4_ApRc_GetMovieResSize(handle, &moov);
    UInt64 position = header + moov;
    if (r == 0 && initialSamples) {
        // The samples were recorded from 0; this gives the real position of the first one, past
        // eight bytes left for the media box's header.
        r = mp4_ApRc_SetChunkOffset(handle, nullptr, nullptr, 0, position + 8);
        if (r == 0) r = write_pictures(position + 8);
        position += 8 + initial;
    }
    if (r == 0) r = mp4_ApRc_WriteFragmentedMovieRes(handle, 0, header, initialSamples ? 1 : 0, nullptr, nullptr);
    for (UInt32 f = 0; r == 0 && f < fragments; ++f) {
        UInt64 bytes = record(true, framesPerFragment);
        if (bytes == ~0ull) r = failed;
        qmf_MovieFragment* fragment = nullptr;
        UInt64 size = 0;
        if (r == 0) r = mp4_ApRc_MakeFragment(handle, &fragment);
        if (r == 0) r = mp4_ApRc_GetFragmentSize(fragment, &size);
        // The fragment's own size decides where its media starts, so it has to be made and
        // measured before the offsets are set, and written only after that.
        if (r == 0) r = mp4_ApRc_SetChunkOffset(handle, fragment, nullptr, 0, position + size + 8);
        if (r == 0) r = mp4_ApRc_WriteFragment(fragment, 0, position, 1);
        if (r == 0) r = write_pictures(position + size + 8);
        // A fragment that was made is deleted even when a later step failed; the deletion's result
        // counts only if nothing failed before it.
        if (fragment != nullptr) {
            UInt32 deleted = mp4_ApRc_DeleteFragment(fragment);
            if (r == 0) r = deleted;
        }
        position += size + 8 + bytes;
    }
    if (r == 0) r = mp4_ApRc_WriteFragmentRandomAccess(handle, 0, position);
    if (r == 0) r = mp4_ApRc_WriteMoovAt(handle, 0, header, nullptr, nullptr);
    if (r == 0) r = mp4_ApRc_EndFragment(handle);
    mp4_ApCm_DeleteMovie(handle);
    return r;
}

}  // namespace mp4test
