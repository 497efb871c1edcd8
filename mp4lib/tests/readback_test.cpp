// A camera file read back: every record as it was built, a rewrite with the same dates that
// reproduces the movie box byte for byte, and each allocation and each write failed in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstring>

#include "mp4lib/testfile/mp4_test_util.h"
#include "mpr/utils/onew.h"

namespace {

const qmf_DateTime kCreated{5, 4, 3, 2, 1, 2012};
const qmf_DateTime kModified{6, 7, 8, 9, 10, 2013};

// Builds and writes a camera movie of `frames` frames in `layout` into `file`.
UInt32 write_camera_file(Mp4TestFile* file, UInt32 layout, UInt32 frames, UInt32 reserve = 0) {
    // Each step runs only while r is 0, and the delete further down is reached after any of them
    // fails, which is what the exhaustion tests need to find nothing left allocated.
    qmf_Handle* handle = nullptr;
    UInt32 r = mp4_ApCm_NewMovie(&handle);
    if (r != 0) return r;
    r = mp4_ApCm_SetFileDes(handle, file);
    mp4test::CameraTracks tracks;
    if (r == 0) r = mp4test::build_camera_movie(handle, &tracks);
    if (r == 0 && reserve != 0) r = mp4_ApRc_SetReserveSize(handle, reserve);
    UInt64 header = 0;
    if (r == 0) r = mp4_ApRc_GetFileHeaderSize(handle, &header);
    // With layout 1 the samples follow the header at once, so their offsets are known beforehand:
    // the header's size plus 8 bytes for the size and type of the media box. With layout 0 they
    // are counted from 0 and moved later.
    UInt64 base = layout == 1 ? header + 8 : 0;
    UInt64 bytes = 0;
    if (r == 0) {
        // A total of 0 stands for a failed allocation here and has to become that result, as
        // fail_each_allocation accepts no other failure.
        bytes = mp4test::add_camera_samples(tracks, frames, base);
        if (bytes == 0) r = QMF_ERCD_MALLOC;
    }
    UInt64 moov = 0, media = 0, reserveAt = 0;
    if (r == 0) r = mp4_ApRc_GetAtomPosition(handle, layout, bytes, &moov, &media, &reserveAt);
    // In layout 0 the media comes after the movie box, whose size was not known when the samples
    // were added. Adding the media position turns a chunk offset of 0 into the true one.
    if (r == 0 && layout == 0) r = mp4_ApRc_ShiftChunkOffset(handle, nullptr, static_cast<Int32>(media), 0);
    if (r == 0) r = mp4_ApRc_WriteMovieRes(handle, 0, moov, media, bytes, &kCreated, &kModified);
    mp4_ApCm_DeleteMovie(handle);
    if (r == 0) {
        // The media bytes and the reserve area are the recorder's: the file reaches their end.
        UInt64 end = std::max(media + bytes, reserve != 0 ? reserveAt + reserve : 0);
        // One byte at the last position is enough to extend the file: with the media at 1000 and
        // 500 bytes long, it goes to 1499. A file that is already long enough is left alone, so
        // nothing written is overwritten.
        if (end > file->Size()) file->Put(end - 1, "", 1);
    }
    return r;
}

std::vector<UInt8> moov_bytes(const Mp4TestFile& file, const qmf_Movie* movie) {
    return file.Bytes(movie->m_moovPosition, movie->m_moovSize);
}

TEST(ReadBack, HeaderItemsAsBuilt) {
    Mp4TestFile file;
    ASSERT_EQ(write_camera_file(&file, 1, 45), 0u);
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    mp4_ApCm_SetFileDes(handle, &file);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieInfo(handle, 0x1F, &status), 0u);
    EXPECT_EQ(status, 0u);
    const qmf_Movie* m = handle->mp_movie;
    EXPECT_EQ(m->m_ftyp.m_majorBrand, mp4test::kVxnv);
    EXPECT_EQ(m->m_ftyp.m_minorVersion, mp4test::kMinorAvc);
    ASSERT_EQ(m->m_ftyp.m_brandCount, 3u);
    EXPECT_EQ(m->m_ftyp.mp_brands[1], qmf_Fourcc("mp42"));
    EXPECT_EQ(m->m_prof.m_hasFileEntry, 1u);
    ASSERT_EQ(m->m_prof.m_videoCount, 1u);
    ASSERT_EQ(m->m_prof.m_audioCount, 1u);
    EXPECT_EQ(m->m_prof.mp_video[6], 982057u);
    EXPECT_EQ(m->m_prof.mp_audio[6], 48000u);
    EXPECT_EQ(m->m_mvhd.m_timeScale, 90000u);
    UInt32 created = 0;
    qmf_DateTimeToSeconds(&kCreated, &created);
    EXPECT_EQ(m->m_mvhd.m_creationTime, created);
    // A frame of 1001 ticks at 30000 lasts 3003 ticks on the movie's scale of 90000, so 45 frames
    // make 135135.
    EXPECT_EQ(m->m_mvhd.m_duration, 45u * 3003);
    mp4_ApCm_DeleteMovie(handle);
}

TEST(ReadBack, EveryRecordAsBuiltAndTheSameMovieBoxWhenRewritten) {
    for (UInt32 layout : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        Mp4TestFile file;
        ASSERT_EQ(write_camera_file(&file, layout, 100), 0u);
        qmf_Handle* handle = nullptr;
        ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
        mp4_ApCm_SetFileDes(handle, &file);
        UInt32 status = 0;
        ASSERT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 1), 0u) << std::hex << status;
        EXPECT_EQ(status, 0u);
        qmf_Movie* m = handle->mp_movie;
        ASSERT_EQ(m->m_trackCount, 2u);
        qmf_Track* video = qmf_GetTrack(m, 0);
        qmf_Track* audio = qmf_GetTrack(m, 1);
        EXPECT_EQ(video->m_tkhd.m_trackId, 1u);
        EXPECT_EQ(audio->m_tkhd.m_trackId, 2u);
        EXPECT_EQ(m->m_mvhd.m_nextTrackId, 3u);
        EXPECT_EQ(video->m_tkhd.m_flags, 7u);
        // Width is 16.16 fixed point, so 320 is stored as 0x01400000; the volume below is 8.8,
        // where 0x0100 is full volume.
        EXPECT_EQ(video->m_tkhd.m_width, 320u << 16);
        EXPECT_EQ(audio->m_tkhd.m_volume, 0x0100u);
        EXPECT_EQ(video->m_mdhd.m_timeScale, 30000u);
        EXPECT_EQ(video->m_mdhd.m_language, mp4test::kUnd);
        // The media duration counts in the track's own scale of 30000: 100 frames of 1001 ticks
        // are 100100.
        EXPECT_EQ(video->m_mdhd.m_duration, 100u * 1001);
        EXPECT_STREQ(video->m_hdlr.m_name, "Video Media Handler");
        EXPECT_STREQ(audio->m_hdlr.m_name, "Sound Media Handler");
        // A box size of 0 marks the edit box as absent: the video track has none, while the audio
        // track has one edit as long as the track itself.
        EXPECT_EQ(video->m_edts.m_size, 0u);
        ASSERT_EQ(audio->m_edts.m_elst.m_entryCount, 1u);
        UInt32 segment = 0;
        qmf_GetEditEntryValue(&audio->m_edts.m_elst, 0, 0, &segment);
        EXPECT_EQ(segment, audio->m_tkhd.m_duration);
        ASSERT_EQ(video->m_dinf.m_dref.m_entryCount, 1u);
        EXPECT_EQ(video->m_dinf.m_dref.mp_first->m_flags, 1u);
        qmf_SampleEntry* avc = video->m_stsd.mp_first;
        ASSERT_NE(avc, nullptr);
        EXPECT_EQ(avc->m_type, qmf_Fourcc("avc1"));
        // The compressor name is a counted string: the first byte holds the length, 10 for "AVC
        // Coding", and the text follows.
        EXPECT_EQ(avc->m_visual.m_compressorName[0], 10);
        EXPECT_EQ(std::memcmp(avc->m_visual.m_compressorName + 1, "AVC Coding", 10), 0);
        ASSERT_NE(avc->mp_avcC, nullptr);
        EXPECT_EQ(avc->mp_avcC->mp_sps->m_count, 1u);
        EXPECT_EQ(avc->mp_avcC->mp_pps->m_count, 1u);
        // The low two bits hold the NAL unit length size less one and the six above them are
        // reserved ones, so 0xFF means lengths of 4 bytes.
        EXPECT_EQ(avc->mp_avcC->m_lengthByte, 0xFF);
        qmf_SampleEntry* aac = audio->m_stsd.mp_first;
        qmf_DecoderConfig config{};
        ASSERT_EQ(mp4_ApPs_GetDecoderConfig(aac, &config), 0u);
        // 0x40 is the object type of MPEG-4 audio. In the configuration below, the top five bits
        // of 0x11 are 2, which is AAC LC.
        EXPECT_EQ(config.m_objectTypeIndication, 0x40);
        EXPECT_EQ(config.m_decoderSpecificInfoLength, 2u);
        UInt8 dsi[2] = {};
        EXPECT_EQ(mp4_ApPs_GetDecoderSpecificInfo(aac, 0, 0, dsi), 0u);
        EXPECT_EQ(dsi[0], 0x11);
        ASSERT_NE(video->mp_usmt, nullptr);
        EXPECT_EQ(video->mp_usmt->m_size, 52u);
        EXPECT_EQ(video->mp_usmt->mp_mtdt->mp_items[0].m_size, 18u);
        std::vector<Mp4Sample> samples = Mp4ExpandSamples(video);
        ASSERT_EQ(samples.size(), 100u);
        for (UInt32 f = 0; f < 100; ++f) {
            // The sizes differ from frame to frame, so a sample out of place shows: frame 15 is a
            // key frame of 4000 bytes, frame 16 has 700 + 2 = 702.
            EXPECT_EQ(samples[f].m_size, f % 15 == 0 ? 4000u : 700u + f % 7);
            EXPECT_EQ(samples[f].m_sync, f % 15 == 0);
            EXPECT_EQ(samples[f].m_decodeTime, UInt64{f} * 1001);
        }
        UInt32 mediaTime = 0;
        EXPECT_EQ(mp4_ApPs_GetMediaTime(audio, 90000, 1, &mediaTime), 0u);
        EXPECT_EQ(mediaTime, 48000u);

        // The old box is saved first and the rewrite goes to a copy, which leaves the source as
        // the yardstick. Comparing the whole files as well shows that nothing outside the box
        // changed.
        std::vector<UInt8> before = moov_bytes(file, m);
        Mp4TestFile copy;
        copy.Assign(file.Bytes());
        mp4_ApCm_SetFileDes(handle, &copy);
        UInt64 moov = m->m_moovPosition;
        ASSERT_EQ(mp4_ApRc_WriteMoovAt(handle, 0, moov, &kCreated, &kModified), 0u);
        EXPECT_EQ(copy.Bytes(moov, before.size()), before);
        EXPECT_EQ(copy.Bytes(), file.Bytes());
        mp4_ApCm_DeleteMovie(handle);
    }
}

TEST(ReadBack, ARewriteRefreshesOnlyTheMovieModificationTime) {
    Mp4TestFile file;
    ASSERT_EQ(write_camera_file(&file, 1, 20), 0u);
    qmf_Handle* handle = nullptr;
    mp4_ApCm_NewMovie(&handle);
    mp4_ApCm_SetFileDes(handle, &file);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 1), 0u);
    const qmf_DateTime later{0, 0, 12, 1, 1, 2020};
    qmf_Movie* m = handle->mp_movie;
    // Both times are taken before the write, because the write updates the movie's record in
    // memory too.
    UInt32 created = m->m_mvhd.m_creationTime;
    UInt32 trackModified = m->mp_firstTrack->m_tkhd.m_modificationTime;
    // The later date is passed as the creation time as well, and the checks below expect it to be
    // ignored there: a movie read from a file keeps the creation time it came with.
    ASSERT_EQ(mp4_ApRc_WriteMoovAt(handle, 0, m->m_moovPosition, &later, &later), 0u);
    UInt32 seconds = 0;
    qmf_DateTimeToSeconds(&later, &seconds);
    EXPECT_EQ(m->m_mvhd.m_modificationTime, seconds);
    EXPECT_EQ(m->m_mvhd.m_creationTime, created);
    EXPECT_EQ(m->mp_firstTrack->m_tkhd.m_modificationTime, trackModified);
    mp4_ApCm_DeleteMovie(handle);
}

// An edit of a track read for editing marks the track changed: the next write gives its
// header the new modification time, while the other track keeps its own.
TEST(ReadBack, AnEditedTrackGetsTheNewModificationTime) {
    Mp4TestFile source;
    ASSERT_EQ(write_camera_file(&source, 1, 20), 0u);
    struct Edit {
        const char* mp_name;
        UInt32 m_track;  // 1 video (no edit list), 2 audio (with one)
        UInt32 (*mp_apply)(qmf_Track*);
    };
    const Edit edits[] = {
        {"an edit added", 1, [](qmf_Track* t) { return mp4_ApRc_AddEdit(t, 30000, 0, 0x00010000); }},
        {"the edit list deleted", 2, [](qmf_Track* t) { return mp4_ApRc_DeleteEditList(t); }},
        {"a sample range kept", 1, [](qmf_Track* t) { return mp4_ApRc_KeepSampleRange(t, 1, 15); }},
        {"a sample added", 1,
         [](qmf_Track* t) {
             // AddSample takes no sample description, so the one the new sample belongs to has to
             // be selected first. It is fetched by number, and numbers start at 1.
             qmf_SampleEntry* entry = nullptr;
             UInt32 r = mp4_ApPs_GetSampleDes(t, 1, &entry);
             if (r == 0) r = mp4_ApRc_SelectSampleDes(entry);
             return r != 0 ? r : mp4_ApRc_AddSample(t, 1, 1001, 0x100000, 700, 1, 0);
         }},
    };
    const qmf_DateTime later{0, 0, 12, 1, 1, 2020};
    UInt32 seconds = 0;
    ASSERT_EQ(qmf_DateTimeToSeconds(&later, &seconds), 0u);
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.mp_name);
        Mp4TestFile file;  // each edit writes its own copy
        file.Assign(source.Bytes());
        qmf_Handle* handle = nullptr;
        ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
        // A failed ASSERT returns from the test in mid-loop, so the handle needs an owner that
        // deletes it. Being declared after the file, the owner is destroyed first, while the file
        // is still there.
        std::unique_ptr<qmf_Handle, UInt32 (*)(qmf_Handle*)> owner(handle, mp4_ApCm_DeleteMovie);
        mp4_ApCm_SetFileDes(handle, &file);
        UInt32 status = 0;
        ASSERT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 1), 0u);
        qmf_Track* edited = nullptr;
        qmf_Track* other = nullptr;
        ASSERT_EQ(mp4_ApPs_GetTrack(handle, edit.m_track, &edited), 0u);
        // There are two tracks, so 3 less the number gives the other one: 1 gives 2, and 2 gives
        // 1.
        ASSERT_EQ(mp4_ApPs_GetTrack(handle, 3 - edit.m_track, &other), 0u);
        const UInt32 otherModified = other->m_tkhd.m_modificationTime;
        // If the track already carried the later date, the check after the write would prove
        // nothing.
        ASSERT_NE(edited->m_tkhd.m_modificationTime, seconds);
        ASSERT_EQ(edit.mp_apply(edited), 0u);
        ASSERT_EQ(mp4_ApRc_WriteMoovAt(handle, 0, handle->mp_movie->m_moovPosition, &later, &later), 0u);
        EXPECT_EQ(edited->m_tkhd.m_modificationTime, seconds);
        EXPECT_EQ(other->m_tkhd.m_modificationTime, otherModified);
    }
}

// Fails the n-th counted allocation for n = 1, 2, ... until the work succeeds: each failure
// must be result 1 with nothing left allocated.
template <class Work>
void fail_each_allocation(Work&& work) {
    UInt32 n = 1;
    for (;; ++n) {
        // The balance is taken just before the work and compared once the fault is switched off,
        // so whatever the caller allocated earlier does not count.
        UInt32 live = onew::GetCount();
        onew::FailNth(n);
        UInt32 r = work();
        onew::FailNth(0);
        EXPECT_EQ(onew::GetCount(), live) << "allocation " << n;
        // Success is taken to mean that the work ended before its n-th allocation, so each earlier
        // one has had its turn.
        if (r == 0) break;
        ASSERT_EQ(r, QMF_ERCD_MALLOC) << "allocation " << n;
        // A bound for work that never succeeds, which would otherwise loop without end.
        ASSERT_LT(n, 100000u);
    }
    // n ends one past the number of allocations, so this asks for at least five: with fewer, the
    // injection would hardly have been put to work.
    EXPECT_GT(n, 5u);
}

TEST(Exhaustion, EachAllocationFailedInTurnGivesOneAndLeaksNothing) {
    fail_each_allocation([] {
        Mp4TestFile file;
        return write_camera_file(&file, 1, 30);
    });
    Mp4TestFile source;
    ASSERT_EQ(write_camera_file(&source, 1, 30), 0u);
    fail_each_allocation([&] {
        qmf_Handle* handle = nullptr;
        UInt32 r = mp4_ApCm_NewMovie(&handle);
        if (r != 0) return r;
        mp4_ApCm_SetFileDes(handle, &source);
        UInt32 status = 0;
        r = mp4_ApPs_ReadMovieResForEdit(handle, &status, 1);
        // After a read for editing, the information read must be refused for its mode. Any other
        // outcome becomes 10, which is neither success nor a failed allocation and so fails the
        // helper's check.
        if (r == 0) r = mp4_ApPs_ReadMovieInfo(handle, 0x1F, &status) == QMF_ERCD_MODE ? 0 : 10;
        mp4_ApCm_DeleteMovie(handle);
        return r;
    });
    // The information read is run on a handle of its own, since the mode left by the read for
    // editing would refuse it.
    fail_each_allocation([&] {
        qmf_Handle* handle = nullptr;
        UInt32 r = mp4_ApCm_NewMovie(&handle);
        if (r != 0) return r;
        mp4_ApCm_SetFileDes(handle, &source);
        UInt32 status = 0;
        r = mp4_ApPs_ReadMovieInfo(handle, 0x1F, &status);
        mp4_ApCm_DeleteMovie(handle);
        return r;
    });
}

// Fragmented writing, allocation by allocation and write by write: 1 or 2, nothing leaked.
TEST(Exhaustion, FragmentedWritingGivesOneOrTwoAndLeaksNothing) {
    fail_each_allocation([] {
        Mp4TestFile file;
        return mp4test::write_fragmented_camera_file(&file, 2, 15, true);
    });
    Mp4TestFile reference;
    ASSERT_EQ(mp4test::write_fragmented_camera_file(&reference, 2, 15, true), 0u);
    const UInt32 writes = reference.Calls(Mp4TestFile::kWrite), seeks = reference.Calls(Mp4TestFile::kSeek);
    for (auto operation : {Mp4TestFile::kWrite, Mp4TestFile::kSeek}) {
        const UInt32 calls = operation == Mp4TestFile::kWrite ? writes : seeks;
        // The step keeps the runs at about 80 or fewer: 400 calls give a step of 6 and 67 runs,
        // and below 80 calls each one is tried.
        for (UInt32 n = 1; n <= calls; n += 1 + calls / 80) {
            Mp4TestFile file;
            file.FailNth(operation, n);
            UInt32 live = onew::GetCount();
            EXPECT_EQ(mp4test::write_fragmented_camera_file(&file, 2, 15, true), QMF_ERCD_FILE)
                << "call " << n << " of " << operation;
            EXPECT_EQ(onew::GetCount(), live);
        }
    }
}

// Reads `file` for playback and looks up every sample of every track by number and by
// time: the first failure.
UInt32 play_every_sample(Mp4TestFile* file) {
    qmf_Handle* handle = nullptr;
    UInt32 r = mp4_ApCm_NewMovie(&handle);
    if (r != 0) return r;
    mp4_ApCm_SetFileDes(handle, file);
    UInt32 status = 0;
    r = mp4_ApPs_ReadMovieRes(handle, &status, 3);
    UInt16 tracks = 0;
    if (r == 0) r = mp4_ApPs_GetTrackCount(handle, &tracks);
    // Both loops also test r, so the first failure ends them and is the one returned after the
    // handle is deleted.
    for (UInt32 n = 1; r == 0 && n <= tracks; ++n) {
        qmf_Track* track = nullptr;
        UInt32 count = 0;
        r = mp4_ApPs_GetTrack(handle, n, &track);
        if (r == 0) r = mp4_ApPs_GetSampleCount(track, &count);
        for (UInt32 s = 1; r == 0 && s <= count; ++s) {
            qmf_SampleInfo info{};
            UInt32 time = 0, found = 0, sync = 0, offset = 0;
            r = mp4_ApPs_GetSampleInfo(track, s, 1, &info);
            if (r == 0) r = mp4_ApPs_GetSampleTime(track, s, &time, nullptr);
            // The time found for a sample number is looked up again and must lead back to the same
            // number. This needs a different time for each sample in a track; a mismatch is
            // reported as an internal error, which none of the callers accepts.
            if (r == 0) r = mp4_ApPs_GetSampleAtTime(track, time, &found, 1, &sync, &offset);
            if (r == 0 && found != s) r = QMF_ERCD_INTERNAL;
        }
    }
    mp4_ApCm_DeleteMovie(handle);
    return r;
}

// The playback read with its on-demand tables, and a fragmented file's windows: each
// allocation failed in turn is result 1 and leaves nothing allocated.
TEST(Exhaustion, PlaybackReadsAndLookupsGiveOneAndLeakNothing) {
    Mp4TestFile source;
    ASSERT_EQ(write_camera_file(&source, 1, 300), 0u);
    fail_each_allocation([&] { return play_every_sample(&source); });
    // The camera half above has run by now, but the test is reported as skipped when ffmpeg is
    // absent.
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    // The flags give a movie box without samples and a new fragment at each key frame, so the
    // samples can be reached only through the fragments.
    std::string path = mp4test::ffmpeg_file("-g 30 -movflags frag_keyframe+empty_moov", 4.0);
    ASSERT_FALSE(path.empty());
    Mp4TestFile fragmented;
    ASSERT_TRUE(fragmented.Load(path));
    fail_each_allocation([&] { return play_every_sample(&fragmented); });
}

// Each read or seek of a fragmented file refused in turn: result 2, never a half fragment
// held (every sample found is where an unhindered read finds it).
TEST(Refusals, EachFragmentReadOrSeekRefusedInTurnGivesTwo) {
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    std::string path = mp4test::ffmpeg_file("-g 30 -movflags frag_keyframe+empty_moov", 4.0);
    ASSERT_FALSE(path.empty());
    Mp4TestFile file;
    ASSERT_TRUE(file.Load(path));
    // Loading may already have used the counters, so the calls of one undisturbed playback are
    // taken as a difference.
    const UInt32 reads = file.Calls(Mp4TestFile::kRead), seeks = file.Calls(Mp4TestFile::kSeek);
    ASSERT_EQ(play_every_sample(&file), 0u);
    const UInt32 readCalls = file.Calls(Mp4TestFile::kRead) - reads, seekCalls = file.Calls(Mp4TestFile::kSeek) - seeks;
    for (auto operation : {Mp4TestFile::kRead, Mp4TestFile::kSeek}) {
        const UInt32 calls = operation == Mp4TestFile::kRead ? readCalls : seekCalls;
        for (UInt32 n = 1; n <= calls; n += 1 + calls / 60) {
            // The one file object serves all rounds, so n has to count from this call and not from
            // the file's first read. The fault is cleared after the round, so that it cannot reach
            // into the next one.
            file.FailNth(operation, n, Mp4TestFile::kCode, kMp4Refused6);
            EXPECT_EQ(play_every_sample(&file), QMF_ERCD_FILE) << "call " << n << " of " << operation;
            file.FailNth(operation, 0);
        }
    }
}

TEST(Refusals, EachWriteRefusedInTurnGivesTwo) {
    Mp4TestFile reference;
    ASSERT_EQ(write_camera_file(&reference, 1, 10, 64), 0u);
    const UInt32 writes = reference.Calls(Mp4TestFile::kWrite);
    ASSERT_GT(writes, 100u);
    for (Mp4TestFile::FaultKind kind : {Mp4TestFile::kCode, Mp4TestFile::kDetached, Mp4TestFile::kShort}) {
        // The other two kinds go to writes 1, 4, 7 and so on. Each run starts from an empty file,
        // so a partly written one does not carry over.
        for (UInt32 n = 1; n <= writes; n += kind == Mp4TestFile::kCode ? 1 : 3) {
            Mp4TestFile file;
            file.FailNth(Mp4TestFile::kWrite, n, kind);
            ASSERT_EQ(write_camera_file(&file, 1, 10, 64), QMF_ERCD_FILE) << "write " << n << " kind " << kind;
        }
    }
    for (UInt32 n = 1; n <= reference.Calls(Mp4TestFile::kSeek); ++n) {
        Mp4TestFile file;
        file.FailNth(Mp4TestFile::kSeek, n);
        ASSERT_EQ(write_camera_file(&file, 1, 10, 64), QMF_ERCD_FILE) << "seek " << n;
    }
}

TEST(Refusals, EachReadRefusedInTurnGivesTwo) {
    Mp4TestFile source;
    ASSERT_EQ(write_camera_file(&source, 0, 10), 0u);
    // A copy of its own does the counting, so that the calls made while building the source stay
    // out of the number of reads.
    Mp4TestFile counting;
    counting.Assign(source.Bytes());
    qmf_Handle* handle = nullptr;
    mp4_ApCm_NewMovie(&handle);
    mp4_ApCm_SetFileDes(handle, &counting);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 1), 0u);
    mp4_ApCm_DeleteMovie(handle);
    const UInt32 reads = counting.Calls(Mp4TestFile::kRead);
    for (Mp4TestFile::FaultKind kind : {Mp4TestFile::kCode, Mp4TestFile::kDetached, Mp4TestFile::kShort}) {
        // Every read refused with a code; the other two kinds at every third read.
        for (UInt32 n = 1; n <= reads; n += kind == Mp4TestFile::kCode ? 1 : 3) {
            Mp4TestFile file;
            file.Assign(source.Bytes());
            file.FailNth(Mp4TestFile::kRead, n, kind);
            mp4_ApCm_NewMovie(&handle);
            mp4_ApCm_SetFileDes(handle, &file);
            EXPECT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 1), QMF_ERCD_FILE) << "read " << n;
            // A refused read must leave the handle without a movie, not with one that is half
            // filled, and the handle is still deleted as usual.
            EXPECT_EQ(handle->mp_movie, nullptr);
            mp4_ApCm_DeleteMovie(handle);
        }
    }
}

TEST(MetaQueries, ItemsWrittenReadBackThroughTheQueries) {
    Mp4TestFile file;
    {
        // The writing handle lives in a block of its own and is deleted there, so the queries
        // further down can draw only on what reached the file.
        qmf_Handle* handle = nullptr;
        ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
        mp4_ApCm_SetFileDes(handle, &file);
        mp4test::CameraTracks tracks;
        ASSERT_EQ(mp4test::build_camera_movie(handle, &tracks), 0u);
        qmf_Mtsm* mtsm = nullptr;
        ASSERT_EQ(mp4_ApRc_CreateMetaSampleBox(handle, &kCreated, &kModified, &mtsm), 0u);
        qmf_DataRefEntry* reference = nullptr;
        // The order matters: the image description names its data reference by pointer, so the
        // reference has to exist first.
        ASSERT_EQ(mp4_ApRc_AddMetaSampleDataRef(mtsm, "THUMB.PNG", &reference), 0u);
        const qmf_PngSampleDesParam png{qmf_Fourcc("PNG "), reference, 160, 120, 0x00480000, 0x00480000};
        UInt32 descriptions = 0;
        ASSERT_EQ(mp4_ApRc_AddPngSampleDes(mtsm, &png, &descriptions), 0u);
        qmf_MetaItem* structured = nullptr;
        ASSERT_EQ(mp4_ApRc_AddMetaDataItem(handle, 0xA04, mp4test::kUnd, 0x0101, 0x11223344, &structured), 0u);
        // The item is created with one group inline; this entry becomes a further group that the
        // item stores after it.
        ASSERT_EQ(mp4_ApRc_AddMdstEntry(structured, mtsm, 5, 6, 7), 0u);
        const UInt8 raw[5] = {1, 2, 3, 4, 5};
        ASSERT_EQ(mp4_ApRc_AddMetaDataItemRaw(handle, nullptr, 0xB01, mp4test::kUnd, 0, sizeof raw, raw), 0u);
        const UInt8 title[] = "HOLIDAY";
        // The length of 7 leaves out the terminating zero of the array, so the text query later
        // has to return a terminated string on its own.
        ASSERT_EQ(mp4_ApRc_SetMetaTextItem(handle, nullptr, 0xC01, mp4test::kUnd, 0, 7, title), 0u);
        UInt64 header = 0;
        mp4_ApRc_GetFileHeaderSize(handle, &header);
        UInt64 bytes = mp4test::add_camera_samples(tracks, 30, header + 8);
        UInt64 moov = 0, media = 0, reserveAt = 0;
        ASSERT_EQ(mp4_ApRc_GetAtomPosition(handle, 1, bytes, &moov, &media, &reserveAt), 0u);
        ASSERT_EQ(mp4_ApRc_WriteMovieRes(handle, 0, moov, media, bytes, &kCreated, &kModified), 0u);
        mp4_ApCm_DeleteMovie(handle);
    }
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    mp4_ApCm_SetFileDes(handle, &file);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 0), 0u);
    UInt32 count = 0;
    ASSERT_EQ(mp4_ApPs_GetMetaDataItemCount(handle, nullptr, &count), 0u);
    // These are items 0xA04 and 0xB01; the text item is not counted here because it has its own
    // list and its own queries.
    EXPECT_EQ(count, 2u);
    qmf_Track* video = nullptr;
    ASSERT_EQ(mp4_ApPs_GetTrack(handle, 1, &video), 0u);
    ASSERT_EQ(mp4_ApPs_GetMetaDataItemCount(handle, video, &count), 0u);
    EXPECT_EQ(count, 1u) << "the track's own box: its presentation item";
    qmf_MetaItem* item = nullptr;
    UInt32 code = 0, size = 0;
    UInt16 language = 0, encoding = 0;
    // Items are numbered from 1: 0 is a bad parameter, while 3 is one past the two items present
    // and simply not found.
    EXPECT_EQ(mp4_ApPs_GetMetaDataItem(handle, nullptr, 0, &item, &code, &language, &encoding, &size),
              QMF_ERCD_INVALID_PARAM);
    EXPECT_EQ(mp4_ApPs_GetMetaDataItem(handle, nullptr, 3, &item, &code, &language, &encoding, &size),
              QMF_ERCD_NOTFOUND);
    ASSERT_EQ(mp4_ApPs_GetMetaDataItem(handle, nullptr, 2, &item, &code, &language, &encoding, &size), 0u);
    EXPECT_EQ(code, 0xB01u);
    EXPECT_EQ(size, 5u);
    UInt8 data[16] = {};
    EXPECT_EQ(mp4_ApPs_GetMetaDataItemData(item, 1, 4, data), QMF_ERCD_INVALID_PARAM) << "a short buffer";
    ASSERT_EQ(mp4_ApPs_GetMetaDataItemData(item, 1, sizeof data, data), 0u);
    EXPECT_EQ(std::vector<UInt8>(data, data + 5), std::vector<UInt8>({1, 2, 3, 4, 5}));
    UInt32 first = 0, second = 0;
    EXPECT_EQ(mp4_ApPs_GetMetaDataItemWords(item, &first, &second), QMF_ERCD_NODATA) << "not 0xA04 or 0xA05";
    UInt16 found = 0;
    EXPECT_EQ(mp4_ApPs_FindMetaDataItem(handle, nullptr, 0xA04, mp4test::kUnd, 0x0100, &found, &item, &size),
              QMF_ERCD_NOTFOUND) << "another encoding";
    ASSERT_EQ(mp4_ApPs_FindMetaDataItem(handle, nullptr, 0xA04, mp4test::kUnd | 0x8000, 0x0101, &found, &item, &size),
              0u) << "the language's top bit does not count";
    EXPECT_EQ(found, mp4test::kUnd);
    // Each group is 12 bytes, so two make 24. The inline one starts with the first word, 11 22 33
    // 44, and its last four bytes hold the number of further groups, with the 1 in byte 11.
    EXPECT_EQ(size, 24u) << "the inline group and one stored group";
    UInt8 groups[24] = {};
    ASSERT_EQ(mp4_ApPs_GetMetaDataItemData(item, 1, sizeof groups, groups), 0u);
    EXPECT_EQ(groups[0], 0x11);
    EXPECT_EQ(groups[3], 0x44);
    EXPECT_EQ(groups[11], 1) << "one further group";
    ASSERT_EQ(mp4_ApPs_GetMetaDataItemWords(item, &first, &second), 0u);
    EXPECT_EQ(first, 0x11223344u);
    qmf_Mtsm* box = nullptr;
    UInt32 values[3] = {};
    // One entry was added, so number 2 has no data. The box returned for entry 1 serves the
    // description and reference queries that follow.
    EXPECT_EQ(mp4_ApPs_GetMdstEntry(handle, item, 2, &box, values), QMF_ERCD_NODATA);
    ASSERT_EQ(mp4_ApPs_GetMdstEntry(handle, item, 1, &box, values), 0u);
    EXPECT_EQ(values[0], 5u);
    EXPECT_EQ(values[1], 6u);
    EXPECT_EQ(values[2], 7u);
    UInt32 n = 0;
    ASSERT_EQ(mp4_ApPs_GetMetaSampleDesCount(box, &n), 0u);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(mp4_ApPs_GetMetaDataRefCount(box, &n), 0u);
    EXPECT_EQ(n, 1u);
    qmf_DataRefEntry* reference = nullptr;
    EXPECT_EQ(mp4_ApPs_GetMetaDataRef(box, 2, &reference), QMF_ERCD_NODATA);
    ASSERT_EQ(mp4_ApPs_GetMetaDataRef(box, 1, &reference), 0u);
    ASSERT_NE(reference->mp_location, nullptr);
    EXPECT_STREQ(reference->mp_location, "THUMB.PNG");
    qmf_PngSampleDesParam png{};
    ASSERT_EQ(mp4_ApPs_GetMetaSampleDes(box, 1, &png), 0u);
    EXPECT_EQ(png.m_width, 160u);
    EXPECT_EQ(png.m_height, 120u);
    // The description must point at the same record the reference query returned, not at an equal
    // copy.
    EXPECT_EQ(png.mp_dataRef, reference);
    EXPECT_EQ(mp4_ApPs_GetMetaSampleDes(box, 2, &png), QMF_ERCD_NODATA);
    UInt8 text[32];
    EXPECT_EQ(mp4_ApPs_GetMetaTextItem(handle, nullptr, 1, &code, &language, &encoding, 1, 31, text),
              QMF_ERCD_INVALID_PARAM) << "with limitText the buffer holds 32 bytes";
    ASSERT_EQ(mp4_ApPs_GetMetaTextItem(handle, nullptr, 1, &code, &language, &encoding, 1, 32, text), 0u);
    EXPECT_EQ(code, 0xC01u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text)), "HOLIDAY");
    EXPECT_EQ(mp4_ApPs_GetMetaTextItem(handle, nullptr, 2, &code, &language, &encoding, 0, 0, text), QMF_ERCD_NOTFOUND);
    EXPECT_EQ(mp4_ApPs_GetMetaTextItemByCode(handle, nullptr, 0xC02, &language, &encoding, 0, 0, text),
              QMF_ERCD_NOTFOUND);
    // A two-byte text of 40 bytes, as a file may carry it: 30 bytes and two zero bytes.
    qmf_TextItem& stored = handle->mp_movie->mp_usmt->mp_mtdf->mp_items[0];
    // The item is altered in memory, after the read. Its size of 50 counts 10 bytes ahead of the
    // text, which leaves 40, and kind 1 marks two-byte characters.
    stored.m_kind = 1;
    stored.m_size = 50;
    std::memset(stored.m_text, 'A', sizeof stored.m_text);
    // No limit is asked for, yet the result still has to fit 32 bytes: 15 two-byte characters fill
    // bytes 0 to 29 and a two-byte zero ends the text.
    ASSERT_EQ(mp4_ApPs_GetMetaTextItemByCode(handle, nullptr, 0xC01, &language, &encoding, 0, 0, text), 0u);
    EXPECT_EQ(encoding, 1u);
    EXPECT_EQ(text[29], 'A');
    EXPECT_EQ(text[30], 0);
    EXPECT_EQ(text[31], 0);
    mp4_ApCm_DeleteMovie(handle);
}

}  // namespace

namespace {

// Items deleted by code, from a track's box and the movie's: the box goes with its last item.
TEST(MetaQueries, ItemsDeletedByCodeAndTheEmptyBoxReleased) {
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    mp4test::CameraTracks tracks;
    ASSERT_EQ(mp4test::build_camera_movie(handle, &tracks), 0u);
    const UInt8 text[4] = {'T', 'E', 'S', 'T'};
    const UInt8 data[3] = {1, 2, 3};
    // The same codes are used for a text item and a data item, so a delete that went to the wrong
    // list would show in the counts below.
    for (UInt32 code : {0x41414141u, 0x42424242u}) {
        ASSERT_EQ(mp4_ApRc_SetMetaTextItem(handle, tracks.mp_video, code, mp4test::kUnd, 1, sizeof text, text), 0u);
        ASSERT_EQ(mp4_ApRc_AddMetaDataItemRaw(handle, tracks.mp_video, code, mp4test::kUnd, 1, sizeof data, data), 0u);
    }
    EXPECT_EQ(mp4_ApRc_DeleteMetaTextItem(handle, tracks.mp_video, 0x43434343u), QMF_ERCD_NOTFOUND);
    ASSERT_EQ(mp4_ApRc_DeleteMetaTextItem(handle, tracks.mp_video, 0x41414141u), 0u);
    EXPECT_EQ(mp4_ApRc_DeleteMetaTextItem(handle, tracks.mp_video, 0x41414141u), QMF_ERCD_NOTFOUND);
    ASSERT_NE(tracks.mp_video->mp_usmt, nullptr);
    ASSERT_NE(tracks.mp_video->mp_usmt->mp_mtdf, nullptr);
    EXPECT_EQ(tracks.mp_video->mp_usmt->mp_mtdf->m_count, 1u);
    ASSERT_EQ(mp4_ApRc_DeleteMetaTextItem(handle, tracks.mp_video, 0x42424242u), 0u);
    // The text box is gone, but the track's outer box has to stay because data items are still in
    // it.
    EXPECT_EQ(tracks.mp_video->mp_usmt->mp_mtdf, nullptr);
    // The track also holds the presentation item the recorder set.
    UInt32 before = 0, after = 0;
    ASSERT_EQ(mp4_ApPs_GetMetaDataItemCount(handle, tracks.mp_video, &before), 0u);
    ASSERT_EQ(mp4_ApRc_DeleteMetaDataItem(handle, tracks.mp_video, 0x42424242u), 0u);
    ASSERT_EQ(mp4_ApRc_DeleteMetaDataItem(handle, tracks.mp_video, 0x41414141u), 0u);
    ASSERT_EQ(mp4_ApPs_GetMetaDataItemCount(handle, tracks.mp_video, &after), 0u);
    // With the presentation item the total is 3 before and 1 after.
    EXPECT_EQ(after, before - 2);
    EXPECT_EQ(mp4_ApRc_DeleteMetaDataItem(handle, tracks.mp_video, 0x41414141u), QMF_ERCD_NOTFOUND);
    // The movie's box with one text item: gone with it.
    ASSERT_EQ(mp4_ApRc_SetMetaTextItem(handle, nullptr, 0x41414141u, mp4test::kUnd, 1, sizeof text, text), 0u);
    ASSERT_NE(handle->mp_movie->mp_usmt, nullptr);
    ASSERT_EQ(mp4_ApRc_DeleteMetaTextItem(handle, nullptr, 0x41414141u), 0u);
    EXPECT_EQ(handle->mp_movie->mp_usmt, nullptr);
    EXPECT_EQ(mp4_ApRc_DeleteMetaDataItem(nullptr, nullptr, 1), QMF_ERCD_HANDLE);
    // A graphics description reads back as added; other descriptions have no graphics fields.
    qmf_Track* graphics = nullptr;
    ASSERT_EQ(mp4_ApRc_AddTrack(handle, 90000, 0, 0, mp4test::kUnd, 5, 0, &graphics), 0u);
    ASSERT_EQ(mp4_ApRc_SetGraphicsTrack(graphics, 320u << 16, 240u << 16), 0u);
    qmf_DataRefEntry* ref = nullptr;
    ASSERT_EQ(mp4_ApRc_AddDataRef(graphics, nullptr, &ref), 0u);
    const qmf_GraphicsSampleDesParam added{qmf_Fourcc("mp4s"), ref, 1, 2, 3, 4, 5, 6, 7, 8};
    qmf_SampleEntry* entry = nullptr;
    ASSERT_EQ(mp4_ApRc_AddGraphicsSampleDes(graphics, &added, &entry), 0u);
    qmf_GraphicsSampleDesParam read{};
    ASSERT_EQ(mp4_ApPs_GetGraphicsSampleDes(entry, &read), 0u);
    EXPECT_EQ(read.m_entryType, added.m_entryType);
    EXPECT_EQ(read.mp_dataRef, ref);
    EXPECT_EQ(read.m_value1 + read.m_value2 + read.m_value3, 6u);
    EXPECT_EQ(read.m_value4 + read.m_value5 + read.m_value6 + read.m_value7, 22u);
    EXPECT_EQ(read.m_value8, 8u);
    // A null output is a bad parameter, while an entry of another kind, here the video one, is
    // refused as a bad handle.
    EXPECT_EQ(mp4_ApPs_GetGraphicsSampleDes(entry, nullptr), QMF_ERCD_INVALID_PARAM);
    EXPECT_EQ(mp4_ApPs_GetGraphicsSampleDes(tracks.mp_videoEntry, &read), QMF_ERCD_HANDLE);
    mp4_ApCm_DeleteMovie(handle);
}

}  // namespace
