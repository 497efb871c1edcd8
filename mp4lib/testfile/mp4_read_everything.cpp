/*
 * Runs one in-memory file through six passes: a header scan, an editing read for each of four
 * styles, and a playback read. Each pass makes and deletes its own handle, so no parsed state
 * carries over, while all of them share the same file object. Return codes only decide which calls
 * come next, and a movie that can't be created ends the whole run.
 */
#include "mp4lib/testfile/mp4_read_everything.h"

#include "mp4lib/testfile/mp4_test_file.h"

namespace {

// Looks up the first samples of every track by number and by time, as a player does.
void look_up_samples(qmf_Handle* handle) {
    UInt16 tracks = 0;
    if (mp4_ApPs_GetTrackCount(handle, &tracks) != 0) return;
    // Tracks and samples are numbered from 1. The caps of 4 tracks and 64 samples bound the work,
    // whatever counts the input claims.
    for (UInt32 n = 1; n <= tracks && n <= 4; ++n) {
        qmf_Track* track = nullptr;
        if (mp4_ApPs_GetTrack(handle, n, &track) != 0) continue;
        UInt32 count = 0;
        mp4_ApPs_GetSampleCount(track, &count);
        for (UInt32 s = 1; s <= 64; ++s) {
            qmf_SampleInfo info{};
            UInt32 time = 0, duration = 0, found = 0, sync = 0, offset = 0, distance = 0;
            // A failure stops the loop only beyond the reported count: with a count of 3, a
            // failing sample 2 is passed over but a failing sample 4 ends it.
            if (mp4_ApPs_GetSampleInfo(track, s, s % 2, &info) != 0 && s > count) break;
            mp4_ApPs_GetSampleTime(track, s, &time, &duration);
            // Asks for the middle of the sample, so time 100 with duration 40 looks up 120.
            mp4_ApPs_GetSampleAtTime(track, time + duration / 2, &found, s % 2, &sync, &offset);
            mp4_ApPs_GetSyncSample(track, s, s % 2, &found, &distance);
        }
        UInt32 number = 0, sync = 0, offset = 0;
        mp4_ApPs_GetSampleAtTime(track, 0x7FFFFFFF, &number, 1, &sync, &offset);
        mp4_ApPs_GetSampleAtTime(track, 1, &number, 1, &sync, &offset);
    }
}

}  // namespace

void Mp4ReadEverything(const uint8_t* data, size_t size) {
    Mp4TestFile file;
    file.Assign(data, size);
    file.SetReadMode(true);
    UInt32 status = 0;
    {
        qmf_Handle* handle = nullptr;
        if (mp4_ApCm_NewMovie(&handle) != 0) return;
        mp4_ApCm_SetFileDes(handle, &file);
        // The parity of the input length picks the option, so inputs can reach both values.
        mp4_ApCm_SetReadOption(handle, 0, size % 2);
        mp4_ApPs_ReadMovieInfo(handle, 0x1F, &status);
        mp4_ApCm_DeleteMovie(handle);
    }
    for (UInt32 style = 0; style <= 3; ++style) {
        qmf_Handle* handle = nullptr;
        if (mp4_ApCm_NewMovie(&handle) != 0) return;
        mp4_ApCm_SetFileDes(handle, &file);
        if (mp4_ApPs_ReadMovieResForEdit(handle, &status, style) == 0 && handle->mp_movie != nullptr) {
            Mp4TestFile copy;
            // The rewrite goes to a separate empty file, because the later passes still read the
            // input.
            mp4_ApCm_SetFileDes(handle, &copy);
            UInt64 moov = 0, media = 0;
            if (mp4_ApRc_GetAtomPosition(handle, 2, 0, &moov, &media) == 0)
                mp4_ApRc_WriteMovieRes(handle, 0, moov, 0, 0, nullptr, nullptr);
            for (qmf_Track* t = handle->mp_movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
                UInt32 mediaTime = 0;
                mp4_ApPs_GetMediaTime(t, t->m_tkhd.m_duration / 2, 1, &mediaTime);
                for (qmf_SampleEntry* e = t->m_stsd.mp_first; e != nullptr; e = e->mp_next) {
                    qmf_DecoderConfig config{};
                    mp4_ApPs_GetDecoderConfig(e, &config);
                }
                Mp4ExpandSamples(t);
            }
            look_up_samples(handle);
        }
        mp4_ApCm_DeleteMovie(handle);
    }
    {
        qmf_Handle* handle = nullptr;
        if (mp4_ApCm_NewMovie(&handle) != 0) return;
        mp4_ApCm_SetFileDes(handle, &file);
        if (mp4_ApPs_ReadMovieRes(handle, &status, 3) == 0) look_up_samples(handle);
        mp4_ApCm_DeleteMovie(handle);
    }
}
