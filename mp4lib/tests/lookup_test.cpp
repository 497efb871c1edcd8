// Sample lookup through the public queries, on movies written and read back: the sample at
// a time, a sample's time, size, place, chunk and sync neighbours, against a model of the
// samples as they were recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "mp4lib/testfile/mp4_test_util.h"

namespace {

// A run of video samples as the recorder adds them.
struct SampleRun {
    UInt32 m_count;
    // In units of the media time scale, which Build sets to 30000 a second. 0 is allowed and gives
    // samples that take no time.
    UInt32 m_duration;
    UInt32 m_size;
    UInt32 m_sync;          // 0 all sync, 1 none, 2 only the first
    bool m_closeChunk;      // the chunk ends after the run
    UInt32 m_description;   // 1 or 2
};

// What the queries must answer for one sample. The sample numbered n is at index n - 1 of the
// model, m_offset counts from the start of the file, and m_time is the sum of the durations before
// the sample.
struct ModelSample {
    UInt64 m_offset;
    UInt32 m_size;
    UInt32 m_time;
    UInt32 m_duration;
    bool m_sync;
    UInt32 m_description;
};

// A movie of one video track with two AVC descriptions, written moov last and read back
// for editing.
class LookupMovie {
public:
    // The body runs before the members are destroyed, so the movie is deleted while m_file, which
    // it was given to read from, still exists. The handle stays null when Build fails before the
    // read back.
    ~LookupMovie() {
        if (mp_handle != nullptr) mp4_ApCm_DeleteMovie(mp_handle);
    }

    // playback: read as a player does, with the tables' entries read on demand.
    UInt32 Build(const std::vector<SampleRun>& runs, bool playback = false) {
        qmf_Handle* writer = nullptr;
        UInt32 r = mp4_ApCm_NewMovie(&writer);
        if (r != 0) return r;
        mp4_ApCm_SetFileDes(writer, &m_file);
        qmf_Track* track = nullptr;
        qmf_SampleEntry* entries[2] = {};
        qmf_DataRefEntry* ref = nullptr;
        r = mp4_ApRc_CreateMovieRes(writer, mp4test::kMinorAvc, mp4test::kVxnv, 0, 0, 0, 0, mp4test::kMovieScale);
        if (r == 0) r = mp4_ApRc_AddTrack(writer, 30000, 0, 0, mp4test::kUnd, 5, 0, &track);
        // The track's width and height are given in 16.16 fixed point, while the sample
        // descriptions below take whole pixels.
        if (r == 0) r = mp4_ApRc_SetVideoTrack(track, 320u << 16, 240u << 16, 5);
        if (r == 0) r = mp4_ApRc_AddDataRef(track, nullptr, &ref);
        const UInt8 config[4] = {0x42, 0xC0, 0x1E, 3};
        const UInt8 sps[] = {0x67, 0x42, 0xC0, 0x1E, 0xD9, 0x01, 0x40, 0x7B, 0x20};
        const UInt8 pps[] = {0x68, 0xCB, 0x83, 0xCB, 0x20};
        // Both entries get the same parameters and share one data reference, so only the
        // description index tells them apart in a lookup.
        for (qmf_SampleEntry*& entry : entries) {
            qmf_VideoSampleDesParam video{qmf_Fourcc("avc1"), ref, 320, 240, 0x00480000, 0x00480000, 5};
            if (r == 0) r = mp4_ApRc_AddVideoSampleDes(track, &video, &entry);
            if (r == 0) r = mp4_ApRc_SetAVCConfig(entry, config);
            if (r == 0) r = mp4_ApRc_AddAVCSeqParamSet(entry, sizeof sps, sps);
            if (r == 0) r = mp4_ApRc_AddAVCPicParamSet(entry, sizeof pps, pps);
        }
        UInt64 header = 0;
        if (r == 0) r = mp4_ApRc_GetFileHeaderSize(writer, &header);
        // The samples start after the file header and the 8 bytes of the media data box's size and
        // type. The same 8 are taken off again below to get the count of media bytes.
        UInt64 at = header + 8;
        // No description has number 0, so the first run selects its description whatever it is.
        UInt32 time = 0, current = 0;
        for (const SampleRun& run : runs) {
            if (r != 0) break;
            if (run.m_description != current) {
                r = mp4_ApRc_SelectSampleDes(entries[run.m_description - 1]);
                current = run.m_description;
            }
            // One call records the whole run, while the model gets an entry a sample. A run of 3
            // samples of 100 bytes at offset at gives model offsets at, at + 100 and at + 200.
            if (r == 0) r = mp4_ApRc_AddSampleEx(track, run.m_count, run.m_duration, at, run.m_size, run.m_sync, 0);
            for (UInt32 i = 0; i < run.m_count; ++i) {
                bool sync = run.m_sync == 0 || (run.m_sync == 2 && i == 0);
                m_model.push_back({at, run.m_size, time, run.m_duration, sync, run.m_description});
                at += run.m_size;
                time += run.m_duration;
            }
            if (r == 0 && run.m_closeChunk) r = mp4_ApRc_CloseChunk(track);
        }
        // The end of the last sample, so times below it lie inside the track and the time itself
        // does not.
        m_duration = time;
        UInt64 bytes = at - header - 8, moov = 0, media = 0;
        if (r == 0) r = mp4_ApRc_GetAtomPosition(writer, 1, bytes, &moov, &media);
        if (r == 0) r = mp4_ApRc_WriteMovieRes(writer, 0, moov, media, bytes, nullptr, nullptr);
        // The writer goes on success and on failure alike, before the result is looked at, so an
        // early return leaves no handle behind.
        mp4_ApCm_DeleteMovie(writer);
        if (r != 0) return r;
        // No sample contents are written, as the lookups need only the tables. A single byte at
        // the last media position makes the file long enough for the offsets they hold: media 40
        // and 500 bytes would put it at 539.
        if (media + bytes > m_file.Size()) m_file.Put(media + bytes - 1, "", 1);
        r = mp4_ApCm_NewMovie(&mp_handle);
        if (r == 0) r = mp4_ApCm_SetFileDes(mp_handle, &m_file);
        UInt32 status = 0;
        // The playback read gives the track the on-demand cache that the TableCache tests look
        // into. The trimming tests change the movie and use the read for editing.
        if (r == 0) r = playback ? mp4_ApPs_ReadMovieRes(mp_handle, &status, 3) : mp4_ApPs_ReadMovieResForEdit(mp_handle, &status, 1);
        if (r == 0) r = mp4_ApPs_GetTrack(mp_handle, 1, &mp_track);
        return r;
    }

    // Belongs to the movie handle, so it is good only while this object lives, and null until
    // Build has succeeded.
    qmf_Track* Track() const { return mp_track; }
    // Lets a test make reads and seeks fail after Build has finished.
    Mp4TestFile& File() { return m_file; }
    const std::vector<ModelSample>& Model() const { return m_model; }
    UInt32 Duration() const { return m_duration; }

private:
    Mp4TestFile m_file;
    qmf_Handle* mp_handle = nullptr;
    qmf_Track* mp_track = nullptr;
    std::vector<ModelSample> m_model;
    UInt32 m_duration = 0;
};

// m_number and m_offset are compared only when m_result is 0.
struct TimeCase {
    UInt32 m_time;
    UInt32 m_direction;
    UInt32 m_result;
    UInt32 m_number;
    UInt32 m_offset;
};

TEST(SampleLookup, SampleAtTimeFollowsTheTimeToSampleRows) {
    LookupMovie movie;
    ASSERT_EQ(movie.Build({{3, 1000, 100, 0, false, 1}, {2, 500, 100, 0, true, 1}}), 0u);
    // The samples start at 0, 1000, 2000, 3000 and 3500 and the last ends at 4000. With direction
    // 1 a sample holds its start but not its end, so 3000 is sample 4 at offset 0. With direction
    // 0 it holds its end but not its start, so 3000 is sample 3 at offset 1000, and time 0 has no
    // answer.
    const TimeCase cases[] = {
        {0, 1, 0, 1, 0},        {2999, 1, 0, 3, 999}, {3000, 1, 0, 4, 0}, {3999, 1, 0, 5, 499},
        {4000, 1, QMF_ERCD_SAMPLE_TIME, 0, 0},
        // Direction 0 looks for the sample that ends at the time.
        {0, 0, QMF_ERCD_SAMPLE_TIME, 0, 0}, {1, 0, 0, 1, 1}, {3000, 0, 0, 3, 1000}, {4000, 0, 0, 5, 500},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.m_time << " direction " << c.m_direction);
        // sync starts at 9, which is no valid answer, so the check for 1 below also shows that the
        // call wrote it.
        UInt32 number = 0, sync = 9, offset = 0;
        ASSERT_EQ(mp4_ApPs_GetSampleAtTime(movie.Track(), c.m_time, &number, c.m_direction, &sync, &offset), c.m_result);
        if (c.m_result != 0) continue;
        EXPECT_EQ(number, c.m_number);
        EXPECT_EQ(offset, c.m_offset);
        EXPECT_EQ(sync, 1u);
    }
}

TEST(SampleLookup, AZeroDurationSampleIsNeverTheSampleAtATime) {
    LookupMovie movie;
    ASSERT_EQ(movie.Build({{2, 1000, 10, 0, false, 1}, {1, 0, 10, 0, false, 1}, {2, 1000, 10, 0, true, 1}}), 0u);
    for (UInt32 time = 0; time < 4000; time += 250) {
        UInt32 number = 0, sync = 0, offset = 0;
        ASSERT_EQ(mp4_ApPs_GetSampleAtTime(movie.Track(), time, &number, 1, &sync, &offset), 0u) << time;
        EXPECT_NE(number, 3u) << time;
        // Sample 3 starts at 2000 and takes no time, so sample 4 starts there too and the numbers
        // skip one: 1750 gives 1 + 1 = 2, 2000 gives 2 + 2 = 4.
        EXPECT_EQ(number, time < 2000 ? time / 1000 + 1 : time / 1000 + 2) << time;
    }
}

TEST(SampleLookup, SyncNeighboursNeverTheSampleItself) {
    LookupMovie movie;
    // 70 samples with sync samples 1, 31 and 61 (numbers from 1).
    ASSERT_EQ(movie.Build({{30, 1001, 50, 2, true, 1}, {30, 1001, 50, 2, true, 1}, {10, 1001, 50, 2, true, 1}}), 0u);
    qmf_SampleInfo info{};
    ASSERT_EQ(mp4_ApPs_GetSampleInfo(movie.Track(), 31, 0, &info), 0u);
    EXPECT_EQ(info.m_sync, 1u);
    ASSERT_EQ(mp4_ApPs_GetSampleInfo(movie.Track(), 32, 0, &info), 0u);
    EXPECT_EQ(info.m_sync, 0u);
    struct SyncCase {
        // m_distance is in media time between the two sample starts, not in samples: from 31 to 61
        // it is 30 * 1001 = 30030.
        UInt32 m_number, m_direction, m_result, m_found, m_distance;
    };
    // Samples 31 and 61 are sync samples themselves and must still answer with another one. A
    // valid number with no neighbour on that side gives QMF_ERCD_MOVIE_NOSAMPLE, while 0 and 71,
    // outside the 70 samples, give QMF_ERCD_SAMPLENO.
    const SyncCase cases[] = {
        {31, 1, 0, 61, 30 * 1001}, {31, 0, 0, 1, 30 * 1001}, {1, 0, QMF_ERCD_MOVIE_NOSAMPLE, 0, 0},
        {62, 1, QMF_ERCD_MOVIE_NOSAMPLE, 0, 0}, {61, 0, 0, 31, 30 * 1001}, {70, 0, 0, 61, 9 * 1001},
        {0, 1, QMF_ERCD_SAMPLENO, 0, 0}, {71, 1, QMF_ERCD_SAMPLENO, 0, 0},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "sample " << c.m_number << " direction " << c.m_direction);
        UInt32 found = 0, distance = 0;
        ASSERT_EQ(mp4_ApPs_GetSyncSample(movie.Track(), c.m_number, c.m_direction, &found, &distance), c.m_result);
        if (c.m_result != 0) continue;
        EXPECT_EQ(found, c.m_found);
        EXPECT_EQ(distance, c.m_distance);
    }
}

TEST(SampleLookup, EverySampleSyncWithoutASyncTable) {
    LookupMovie movie;
    ASSERT_EQ(movie.Build({{10, 1001, 50, 0, true, 1}}), 0u);
    UInt32 found = 0, distance = 0;
    // When all samples are sync, the neighbour is simply the next sample, one duration away, and
    // the last sample has none after it.
    ASSERT_EQ(mp4_ApPs_GetSyncSample(movie.Track(), 6, 1, &found, &distance), 0u);
    EXPECT_EQ(found, 7u);
    EXPECT_EQ(distance, 1001u);
    EXPECT_EQ(mp4_ApPs_GetSyncSample(movie.Track(), 10, 1, &found, &distance), QMF_ERCD_MOVIE_NOSAMPLE);
}

TEST(SampleLookup, ChunksAndDescriptionsFromTheSampleToChunkRows) {
    LookupMovie movie;
    // stsc {1, 10, 1}, {3, 5, 2}: chunks of 10, 10, 5 and 5 samples.
    ASSERT_EQ(movie.Build({{10, 1001, 100, 2, true, 1}, {10, 1001, 101, 2, true, 1}, {5, 1001, 102, 2, true, 2},
                           {5, 1001, 103, 2, true, 2}}),
              0u);
    // Each run is a chunk of its own with its own sample size, so an answer taken from the wrong
    // chunk shows in the size as well as in the offset.
    const auto& model = movie.Model();
    struct ChunkCase {
        UInt32 m_number, m_description, m_restSamples;
    };
    // Sample 20 ends the second chunk, 21 starts the third; 28 is the third of the last five.
    for (const ChunkCase& c : {ChunkCase{20, 1, 1}, ChunkCase{21, 2, 5}, ChunkCase{28, 2, 3}, ChunkCase{30, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << "sample " << c.m_number);
        qmf_SampleInfo info{};
        // The third argument 1 asks for the rest of the chunk too. The calls that pass 0 leave the
        // rest fields unchecked.
        ASSERT_EQ(mp4_ApPs_GetSampleInfo(movie.Track(), c.m_number, 1, &info), 0u);
        const ModelSample& m = model[c.m_number - 1];
        EXPECT_EQ(info.m_offset, m.m_offset);
        EXPECT_EQ(info.m_size, m.m_size);
        EXPECT_EQ(info.m_descriptionIndex, c.m_description);
        EXPECT_NE(info.mp_description, nullptr);
        // The rest counts the sample itself. Sample 28 lies in the chunk of 26 to 30, so 28, 29
        // and 30 remain: 3 samples, 3 * 103 = 309 bytes and 3 * 1001 = 3003 time units. The
        // products hold because size and duration are the same within a chunk here.
        EXPECT_EQ(info.m_restSamples, c.m_restSamples);
        EXPECT_EQ(info.m_restBytes, UInt64{c.m_restSamples} * m.m_size);
        EXPECT_EQ(info.m_restDuration, c.m_restSamples * 1001u);
    }
}

// Lookups in any order agree with the samples as recorded: the cursors and the walks that
// start from the nearest known row give the answers a walk from the start would.
TEST(SampleLookup, LookupsInAnyOrderAgreeWithTheRecordedSamples) {
    // A fixed seed gives the same runs each time, so a failure can be repeated. Adding or moving a
    // call of random() changes all the values drawn after it.
    std::mt19937 random(78);
    std::vector<SampleRun> runs;
    for (int i = 0; i < 300; ++i) {
        UInt32 count = 1 + random() % 7;
        // About one run in nine takes no time; the others last 200, 600 or 1000 a sample.
        UInt32 duration = random() % 9 == 0 ? 0 : 200 + random() % 3 * 400;
        // The second description can be drawn only from the twelfth run on, so the movie starts
        // with a stretch that uses the first one alone.
        runs.push_back({count, duration, 10 + static_cast<UInt32>(random() % 90), static_cast<UInt32>(random() % 3),
                        random() % 3 == 0, 1 + static_cast<UInt32>(random() % 2 == 0 && i > 10)});
    }
    // Like the other run lists here, this one ends with a closed chunk.
    runs.back().m_closeChunk = true;
    LookupMovie movie;
    ASSERT_EQ(movie.Build(runs), 0u);
    const auto& model = movie.Model();
    UInt32 count = 0;
    ASSERT_EQ(mp4_ApPs_GetSampleCount(movie.Track(), &count), 0u);
    ASSERT_EQ(count, model.size());
    // Holds indexes from 0, so each query below passes s + 1.
    std::vector<UInt32> order(model.size());
    for (UInt32 i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    // Each sample is asked for once, in shuffled order, so whatever position the previous lookup
    // left behind is usually far from the one wanted now, on either side.
    for (UInt32 s : order) {
        SCOPED_TRACE(testing::Message() << "sample " << s + 1);
        qmf_SampleInfo info{};
        ASSERT_EQ(mp4_ApPs_GetSampleInfo(movie.Track(), s + 1, 0, &info), 0u);
        EXPECT_EQ(info.m_offset, model[s].m_offset);
        EXPECT_EQ(info.m_size, model[s].m_size);
        EXPECT_EQ(info.m_sync, model[s].m_sync ? 1u : 0u);
        EXPECT_EQ(info.m_duration, model[s].m_duration);
        EXPECT_EQ(info.m_descriptionIndex, model[s].m_description);
        UInt32 time = 0, duration = 0;
        ASSERT_EQ(mp4_ApPs_GetSampleTime(movie.Track(), s + 1, &time, &duration), 0u);
        EXPECT_EQ(time, model[s].m_time);
        // The nearest sync sample after the sample, from the model.
        UInt32 expected = 0;
        // Index s + 1 is already the sample after the one asked for, so the sample itself is left
        // out. Sample numbers start at 1, which lets 0 stand for none found.
        for (UInt32 n = s + 1; n < model.size() && expected == 0; ++n)
            if (model[n].m_sync) expected = n + 1;
        UInt32 found = 0, distance = 0;
        UInt32 r = mp4_ApPs_GetSyncSample(movie.Track(), s + 1, 1, &found, &distance);
        if (expected == 0) {
            EXPECT_EQ(r, QMF_ERCD_MOVIE_NOSAMPLE);
        } else {
            ASSERT_EQ(r, 0u);
            EXPECT_EQ(found, expected);
            // The distance can be 0: a sample that takes no time starts together with its
            // successor.
            EXPECT_EQ(distance, model[expected - 1].m_time - model[s].m_time);
        }
    }
    for (int i = 0; i < 2000; ++i) {
        UInt32 time = random() % movie.Duration();
        // The sample holding the time: the last one starting at or before it with a duration.
        UInt32 expected = 0;
        // Samples with a duration cover the track without gaps or overlaps, and time is below the
        // track's end, so exactly one matches. That keeps expected above 0 and the index expected
        // - 1 below valid.
        for (UInt32 n = 0; n < model.size(); ++n)
            if (model[n].m_duration != 0 && model[n].m_time <= time && time < model[n].m_time + model[n].m_duration)
                expected = n + 1;
        UInt32 number = 0, sync = 0, offset = 0;
        ASSERT_EQ(mp4_ApPs_GetSampleAtTime(movie.Track(), time, &number, 1, &sync, &offset), 0u) << time;
        EXPECT_EQ(number, expected) << time;
        EXPECT_EQ(offset, time - model[expected - 1].m_time) << time;
        EXPECT_EQ(sync, model[expected - 1].m_sync ? 1u : 0u) << time;
    }
}

TEST(SampleLookup, QueriesOnTheMovieAndItsTrack) {
    LookupMovie movie;
    ASSERT_EQ(movie.Build({{3, 1000, 100, 0, true, 1}}), 0u);
    qmf_TrackInfo info{};
    ASSERT_EQ(mp4_ApPs_GetTrackInfo(movie.Track(), &info), 0u);
    // Whole pixels come back here, although the track was given 320 << 16.
    EXPECT_EQ(info.m_width, 320u);
    EXPECT_EQ(info.m_height, 240u);
    EXPECT_EQ(info.m_language, mp4test::kUnd);
    UInt32 type = 0, scale = 0, duration = 0, size = 0, first = 0, count = 0;
    ASSERT_EQ(mp4_ApPs_GetHandlerType(movie.Track(), &type), 0u);
    EXPECT_EQ(type, qmf_Fourcc("vide"));
    ASSERT_EQ(mp4_ApPs_GetMediaTimeScale(movie.Track(), &scale), 0u);
    EXPECT_EQ(scale, 30000u);
    ASSERT_EQ(mp4_ApPs_GetMediaDuration(movie.Track(), &duration), 0u);
    EXPECT_EQ(duration, 3000u);
    // Number 0 and a number past the end are refused with different codes by the size query. The
    // time query further down answers 0 with QMF_ERCD_SAMPLENO instead.
    EXPECT_EQ(mp4_ApPs_GetSampleSize(movie.Track(), 0, &size), QMF_ERCD_INVALID_PARAM);
    EXPECT_EQ(mp4_ApPs_GetSampleSize(movie.Track(), 4, &size), QMF_ERCD_NOTFOUND);
    ASSERT_EQ(mp4_ApPs_GetSampleSize(movie.Track(), 3, &size), 0u);
    EXPECT_EQ(size, 100u);
    ASSERT_EQ(mp4_ApPs_GetSampleRange(movie.Track(), &first, &count), 0u);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(mp4_ApPs_GetSampleTime(movie.Track(), 0, nullptr, nullptr), QMF_ERCD_SAMPLENO);
    // A track without an edit list is reported as not found, not as having 0 edits.
    EXPECT_EQ(mp4_ApPs_GetEditCount(movie.Track(), &count), QMF_ERCD_NOTFOUND);
    ASSERT_EQ(mp4_ApPs_GetSampleDesCount(movie.Track(), &count), 0u);
    // Both descriptions count, although the only run uses the first.
    EXPECT_EQ(count, 2u);
    qmf_SampleEntry* entry = nullptr;
    EXPECT_EQ(mp4_ApPs_GetSampleDes(movie.Track(), 3, &entry), QMF_ERCD_NOTFOUND);
    // entry is now the second description, and the codec queries below all work on it.
    EXPECT_EQ(mp4_ApPs_GetSampleDes(movie.Track(), 2, &entry), 0u);
    // The description as it was built.
    qmf_VideoSampleDesParam video{};
    ASSERT_EQ(mp4_ApPs_GetVideoSampleDes(entry, &video), 0u);
    EXPECT_EQ(video.m_entryType, qmf_Fourcc("avc1"));
    EXPECT_EQ(video.m_width, 320u);
    EXPECT_EQ(video.m_height, 240u);
    qmf_AudioSampleDesParam audio{};
    // The entry is a video one, so the audio query refuses it.
    EXPECT_EQ(mp4_ApPs_GetAudioSampleDes(entry, &audio), QMF_ERCD_HANDLE);
    UInt8 config[4] = {};
    UInt32 sps = 0, pps = 0;
    ASSERT_EQ(mp4_ApPs_GetAVCConfig(entry, config, &sps, &pps), 0u);
    EXPECT_EQ(std::vector<UInt8>(config, config + 4), (std::vector<UInt8>{0x42, 0xC0, 0x1E, 3}));
    EXPECT_EQ(sps, 1u);
    EXPECT_EQ(pps, 1u);
    UInt16 length = 0;
    // Parameter sets are numbered from 1. The length is asked first because the buffer passed to
    // the read must hold the whole set: 8 bytes for a set of 9 are refused.
    ASSERT_EQ(mp4_ApPs_GetSeqParamSetLength(entry, 1, &length), 0u);
    ASSERT_EQ(length, 9u);
    UInt8 set[9] = {};
    EXPECT_EQ(mp4_ApPs_GetSeqParamSet(entry, 1, 1, 8, set), QMF_ERCD_INVALID_PARAM);  // a buffer too short
    ASSERT_EQ(mp4_ApPs_GetSeqParamSet(entry, 1, 1, sizeof set, set), 0u);
    // The first byte of the set that Build handed over.
    EXPECT_EQ(set[0], 0x67);
    EXPECT_EQ(mp4_ApPs_GetPicParamSetLength(entry, 2, &length), QMF_ERCD_NOTFOUND);
    EXPECT_EQ(mp4_ApPs_GetPicParamSetLength(entry, 0, &length), QMF_ERCD_INVALID_PARAM);
    ASSERT_EQ(mp4_ApPs_GetPicParamSetLength(entry, 1, &length), 0u);
    EXPECT_EQ(length, 5u);
    // For an AVC entry the length query succeeds with 0, while asking for the descriptor itself is
    // an error.
    ASSERT_EQ(mp4_ApPs_GetESDesLength(entry, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(mp4_ApPs_GetESDes(entry, 0, 0, config), QMF_ERCD_FORMAT);
    // Starts at 9 so that the 0 expected below must have been written by the call.
    UInt32 locationLength = 9;
    ASSERT_EQ(mp4_ApPs_GetDataRefLocationLength(video.mp_dataRef, &locationLength), 0u);
    EXPECT_EQ(locationLength, 0u);  // the media is in the file itself
    char location[8] = {};
    EXPECT_EQ(mp4_ApPs_GetDataRefLocation(video.mp_dataRef, 1, sizeof location, location), QMF_ERCD_NODATA);
    UInt32 matrix[9] = {};
    // With a null movie and a track, the track's matrix is returned. It is the identity: the first
    // element is 1.0 in 16.16 and the last is 1.0 in 2.30 fixed point. With neither a movie nor a
    // track the call is refused.
    ASSERT_EQ(mp4_ApPs_GetMatrix(nullptr, movie.Track(), matrix), 0u);
    EXPECT_EQ(matrix[0], 0x00010000u);
    EXPECT_EQ(matrix[8], 0x40000000u);
    EXPECT_EQ(mp4_ApPs_GetMatrix(nullptr, nullptr, matrix), QMF_ERCD_HANDLE);
}

// Three chunks of ten samples, a sync sample at each chunk's start.
std::vector<SampleRun> three_chunks() {
    return {{10, 1000, 100, 2, true, 1}, {10, 1000, 200, 2, true, 1}, {10, 1000, 300, 2, true, 1}};
}

// m_first is a sample number from 1. m_samplesAfter is compared in all cases, m_durationAfter only
// when m_result is 0.
struct KeepCase {
    UInt32 m_first, m_count, m_result;
    UInt32 m_samplesAfter, m_durationAfter;
};

TEST(TrimTrack, KeepsChunkAlignedRangesAndRefusesOthers) {
    // A range can be kept when the sample after it starts a chunk, or there is none, and the
    // sample before it ends one, or there is none. The tail is dealt with before the head: 6 to 20
    // passes the tail check and loses samples 21 to 30 before the head is refused. 25 to 34 runs
    // past sample 30 and changes nothing.
    const KeepCase cases[] = {
        {11, 10, 0, 10, 10000},                        // the middle chunk alone
        {1, 30, 0, 30, 30000},                         // everything: nothing changes
        {21, 10, 0, 10, 10000},                        // the head cut alone
        {1, 20, 0, 20, 20000},                         // the tail cut alone
        {6, 10, QMF_ERCD_SAMPLENO, 30, 30000},         // sample 16 starts no chunk: unchanged
        {6, 15, QMF_ERCD_SAMPLENO, 20, 20000},         // the tail is cut, then sample 5 ends no chunk
        {0, 10, QMF_ERCD_SAMPLENO, 30, 30000}, {1, 0, QMF_ERCD_INVALID_PARAM, 30, 30000},
        {25, 10, QMF_ERCD_SAMPLENO, 30, 30000},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "keep " << c.m_first << ", " << c.m_count);
        // A new movie for each case, since the call changes the track, in one case even when it
        // fails.
        LookupMovie movie;
        ASSERT_EQ(movie.Build(three_chunks()), 0u);
        ASSERT_EQ(mp4_ApRc_KeepSampleRange(movie.Track(), c.m_first, c.m_count), c.m_result);
        UInt32 count = 0, duration = 0;
        ASSERT_EQ(mp4_ApPs_GetSampleCount(movie.Track(), &count), 0u);
        EXPECT_EQ(count, c.m_samplesAfter);
        ASSERT_EQ(mp4_ApPs_GetMediaDuration(movie.Track(), &duration), 0u);
        EXPECT_EQ(duration, c.m_result == 0 ? c.m_durationAfter : 30000u);
        if (c.m_result != 0) continue;
        // The kept samples are the model's, in place, with their sync flags; times from 0.
        const UInt32 base = c.m_first - 1;
        for (UInt32 s = 1; s <= count; ++s) {
            const ModelSample& m = movie.Model()[base + s - 1];
            qmf_SampleInfo info{};
            ASSERT_EQ(mp4_ApPs_GetSampleInfo(movie.Track(), s, 1, &info), 0u) << s;
            EXPECT_EQ(info.m_offset, m.m_offset) << s;
            EXPECT_EQ(info.m_size, m.m_size) << s;
            EXPECT_EQ(info.m_sync, m.m_sync ? 1u : 0u) << s;
            UInt32 time = 0;
            ASSERT_EQ(mp4_ApPs_GetSampleTime(movie.Track(), s, &time, nullptr), 0u);
            EXPECT_EQ(time, m.m_time - movie.Model()[base].m_time) << s;
        }
        // The number after the last kept sample must be refused, so none of the cut samples can
        // still be reached.
        EXPECT_EQ(mp4_ApPs_GetSampleTime(movie.Track(), count + 1, nullptr, nullptr), QMF_ERCD_SAMPLENO);
    }
}

// A tail cut keeps the chunk numbers of the rows before it: with chunks of 10, 10, 5 and 5
// samples, keeping the first 25 leaves the second run starting at chunk 3.
TEST(TrimTrack, TailCutKeepsTheChunkNumbersOfTheKeptRows) {
    LookupMovie movie;
    ASSERT_EQ(movie.Build({{10, 1000, 100, 2, true, 1}, {10, 1000, 101, 2, true, 1}, {5, 1000, 102, 2, true, 1},
                           {5, 1000, 103, 2, true, 1}}),
              0u);
    ASSERT_EQ(mp4_ApRc_KeepSampleRange(movie.Track(), 1, 25), 0u);
    for (UInt32 s = 1; s <= 25; ++s) {
        qmf_SampleInfo info{};
        ASSERT_EQ(mp4_ApPs_GetSampleInfo(movie.Track(), s, 1, &info), 0u) << s;
        EXPECT_EQ(info.m_offset, movie.Model()[s - 1].m_offset) << s;
        // Samples 1 to 20 lie in chunks of ten: 1 has 10 left and 20 has 10 - 19 % 10 = 1. Samples
        // 21 to 25 are the third chunk, with 5 down to 1 left. A kept row that started at another
        // chunk number would change these counts.
        EXPECT_EQ(info.m_restSamples, s <= 20 ? 10 - (s - 1) % 10 : 26 - s) << s;
    }
}

// Keeping only the chunks of the second description removes the first one.
TEST(TrimTrack, UnusedDescriptionsLeaveTheList) {
    LookupMovie movie;
    ASSERT_EQ(movie.Build({{10, 1000, 100, 2, true, 1}, {10, 1000, 200, 2, true, 2}}), 0u);
    ASSERT_EQ(mp4_ApRc_KeepSampleRange(movie.Track(), 11, 10), 0u);
    UInt32 count = 0;
    ASSERT_EQ(mp4_ApPs_GetSampleDesCount(movie.Track(), &count), 0u);
    EXPECT_EQ(count, 1u);
    qmf_SampleInfo info{};
    ASSERT_EQ(mp4_ApPs_GetSampleInfo(movie.Track(), 1, 0, &info), 0u);
    // The kept samples used description 2. With the first one gone theirs is number 1, so the
    // samples' index must move along with the list.
    EXPECT_EQ(info.m_descriptionIndex, 1u);
    // Trimming changes the tables, not the media: the sample stays at its old place in the file.
    EXPECT_EQ(info.m_offset, movie.Model()[10].m_offset);
}

TEST(SampleLookup, QueriesOnTheCameraMovie) {
    // Here the movie is queried on the handle it was built on, without being written and read back
    // first.
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    mp4test::CameraTracks tracks;
    ASSERT_EQ(mp4test::build_camera_movie(handle, &tracks), 0u);
    EXPECT_EQ(mp4_ApPs_CheckMovie(handle), 0u);
    // yes and value start at 9, so an expected 0 has to come from the call.
    UInt32 major = 0, minor = 0, yes = 9, value = 9;
    ASSERT_EQ(mp4_ApPs_GetFileType(handle, &major, &minor), 0u);
    EXPECT_EQ(major, mp4test::kVxnv);
    EXPECT_EQ(minor, mp4test::kMinorAvc);
    ASSERT_EQ(mp4_ApPs_IsCompatibleBrand(handle, qmf_Fourcc("mp42"), &yes), 0u);
    EXPECT_EQ(yes, 1u);
    // A brand that is not listed is a normal answer of 0, not an error, even though avc1 is the
    // video's entry type.
    ASSERT_EQ(mp4_ApPs_IsCompatibleBrand(handle, qmf_Fourcc("avc1"), &yes), 0u);
    EXPECT_EQ(yes, 0u);
    UInt16 count = 0;
    ASSERT_EQ(mp4_ApPs_GetTrackCount(handle, &count), 0u);
    EXPECT_EQ(count, 2u);
    qmf_Track* track = nullptr;
    // Tracks are looked up by position, from 1, or by id, and the two ways fail with different
    // codes. Position 0 and position 3 of two tracks give the same error, while id 0 is an invalid
    // parameter and an unused id is not found.
    EXPECT_EQ(mp4_ApPs_GetTrack(handle, 0, &track), QMF_ERCD_TRACKNO);
    EXPECT_EQ(mp4_ApPs_GetTrack(handle, 3, &track), QMF_ERCD_TRACKNO);
    ASSERT_EQ(mp4_ApPs_GetTrackById(handle, 2, &track), 0u);
    EXPECT_EQ(track, tracks.mp_audio);
    EXPECT_EQ(mp4_ApPs_GetTrackById(handle, 9, &track), QMF_ERCD_NOTFOUND);
    EXPECT_EQ(mp4_ApPs_GetTrackById(handle, 0, &track), QMF_ERCD_INVALID_PARAM);
    ASSERT_EQ(mp4_ApPs_GetFileProfileInfo(handle, &value), 0u);
    EXPECT_EQ(value, 0u);
    UInt32 video[10] = {}, audio[8] = {};
    ASSERT_EQ(mp4_ApPs_GetVideoProfileInfo(handle, 1, video), 0u);
    EXPECT_EQ(video[1], qmf_Fourcc("avc1"));
    EXPECT_EQ(video[9], 0x00010001u);
    ASSERT_EQ(mp4_ApPs_GetAudioProfileInfo(handle, 1, audio), 0u);
    EXPECT_EQ(audio[6], 48000u);
    EXPECT_EQ(mp4_ApPs_GetAudioProfileInfo(handle, 2, audio), QMF_ERCD_NOTFOUND);
    EXPECT_EQ(mp4_ApPs_GetVideoProfileInfo(handle, 0, video), QMF_ERCD_INVALID_PARAM);
    UInt64 position = 0;
    EXPECT_EQ(mp4_ApPs_GetMtsdPosition(handle, &position), QMF_ERCD_NODATA);
    // Counting gives 0 and succeeds when there are none; asking for the first one is an error.
    ASSERT_EQ(mp4_ApPs_GetForeignUuidCount(handle, &value), 0u);
    EXPECT_EQ(value, 0u);
    UInt8 userType[16] = {};
    UInt32 size = 0;
    EXPECT_EQ(mp4_ApPs_GetForeignUuid(handle, 1, &position, &size, userType), QMF_ERCD_NODATA);
    qmf_AudioSampleDesParam sound{};
    ASSERT_EQ(mp4_ApPs_GetAudioSampleDes(tracks.mp_audioEntry, &sound), 0u);
    EXPECT_EQ(sound.m_channelCount, 2u);
    // The rate is in 16.16 fixed point. 48000 << 16 is 3145728000, which fits an unsigned 32-bit
    // value but not a signed one, so the u suffix is needed.
    EXPECT_EQ(sound.m_sampleRate, 48000u << 16);
    UInt32 length = 0;
    ASSERT_EQ(mp4_ApPs_GetESDesLength(tracks.mp_audioEntry, &length), 0u);
    // The length sizes the buffer for the read below, so a descriptor too short to be one stops
    // the test first.
    ASSERT_GT(length, 2u);
    std::vector<UInt8> descriptor(length);
    ASSERT_EQ(mp4_ApPs_GetESDes(tracks.mp_audioEntry, 1, length, descriptor.data()), 0u);
    EXPECT_EQ(descriptor[0], 0x03);  // an ES descriptor
    EXPECT_EQ(mp4_ApPs_GetAVCConfig(tracks.mp_audioEntry, nullptr, nullptr, nullptr), QMF_ERCD_CODECTYPE);
    UInt32 first = 9, second = 9;
    ASSERT_EQ(mp4_ApPs_GetTrackPresentationType(tracks.mp_video, &first, &second, 5), 0u);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 0u);
    // Set back to 9 because the call before has written it.
    first = 9;
    EXPECT_EQ(mp4_ApPs_GetTrackPresentationType(tracks.mp_video, &first, &second, 4), 0u);
    EXPECT_EQ(first, 9u);  // another format type: nothing written
    // The reference type does not exist until AddTrackRefSync makes it from the video track to the
    // audio track. After that index 1 gives the audio track itself, and index 2 or another type is
    // not found.
    EXPECT_EQ(mp4_ApPs_GetTrackRefSyncCount(tracks.mp_video, qmf_Fourcc("sync"), &value), QMF_ERCD_NOTFOUND);
    UInt32 index = 0;
    ASSERT_EQ(mp4_ApRc_AddTrackRefSync(tracks.mp_video, tracks.mp_audio, &index), 0u);
    ASSERT_EQ(mp4_ApPs_GetTrackRefSyncCount(tracks.mp_video, qmf_Fourcc("sync"), &value), 0u);
    EXPECT_EQ(value, 1u);
    qmf_Track* referenced = nullptr;
    ASSERT_EQ(mp4_ApPs_GetTrackRefSync(tracks.mp_video, qmf_Fourcc("sync"), 1, &referenced), 0u);
    EXPECT_EQ(referenced, tracks.mp_audio);
    EXPECT_EQ(mp4_ApPs_GetTrackRefSync(tracks.mp_video, qmf_Fourcc("sync"), 2, &referenced), QMF_ERCD_NOTFOUND);
    EXPECT_EQ(mp4_ApPs_GetTrackRefSync(tracks.mp_video, qmf_Fourcc("hint"), 1, &referenced), QMF_ERCD_NOTFOUND);
    // The sound track's edit list goes; the track lasts as long as its media.
    ASSERT_EQ(mp4test::add_camera_samples(tracks, 30, 1000) != 0, true);
    ASSERT_EQ(mp4_ApRc_DeleteEditList(tracks.mp_audio), 0u);
    EXPECT_EQ(mp4_ApPs_GetEditCount(tracks.mp_audio, &value), QMF_ERCD_NOTFOUND);
    qmf_TrackInfo info{};
    ASSERT_EQ(mp4_ApPs_GetTrackInfo(tracks.mp_audio, &info), 0u);
    // The track's duration is in movie time and the media's in 48000ths of a second: a media
    // duration of 48000 makes kMovieScale. The factor is widened to 64 bits before the
    // multiplication, which could overflow 32 bits.
    EXPECT_EQ(info.m_duration, UInt64{tracks.mp_audio->m_mdhd.m_duration} * mp4test::kMovieScale / 48000);
    mp4_ApCm_DeleteMovie(handle);
}

// ---- the on-demand tables of a playback read ----------------------------------------------------------

TEST(TableCache, WindowPlans) {
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    // A new handle already has its read context, so the planning can be tested without a file or a
    // track.
    const qmf_ReadContext* context = handle->mp_readContext;
    struct PlanCase {
        // m_sample is an entry index from 0. m_start and m_count are the window held now, with a
        // count of 0 for none, and the last two fields are the window wanted.
        UInt32 m_sample, m_start, m_count, m_total, m_planStart, m_planCount;
    };
    const PlanCase cases[] = {
        {0, 0, 0, 5000, 0, 2000},            // the first window
        {2000, 0, 2000, 5000, 0, 4000},      // right after it: grows
        {4000, 0, 4000, 5000, 0, 5000},      // growing to the end
        {9000, 0, 2000, 20000, 9000, 2000},  // elsewhere: placed at the aligned start
        {9500, 0, 2000, 20000, 9000, 2000},
        {12000, 0, 12000, 20000, 2000, 12000},  // at the largest: slides
        {19000, 0, 2000, 19500, 19000, 500},    // placed near the end
        {100, 0, 0, 1500, 0, 1500},             // a short table whole
    };
    for (const PlanCase& c : cases) {
        UInt32 start = 0, count = 0;
        // Entry 2000 lies just past a window of 0 to 1999, which grows by 2000 to 4000 entries. At
        // 12000 entries it keeps its size and moves: reading on from entry 12000 ends the window
        // at 14000, so it starts at 2000. The end of the table cuts a window short, as in 19500 -
        // 19000 = 500.
        ASSERT_EQ(qmf_PlanWindow(context, c.m_sample, c.m_start, c.m_count, c.m_total, &start, &count), 0u);
        EXPECT_EQ(start, c.m_planStart) << c.m_sample;
        EXPECT_EQ(count, c.m_planCount) << c.m_sample;
    }
    mp4_ApCm_DeleteMovie(handle);
}

// Runs of one sample of varied durations: every table but the chunk tables has an entry a
// sample, more than a pool holds.
std::vector<SampleRun> long_track(UInt32 samples) {
    std::mt19937 random(7);
    std::vector<SampleRun> runs;
    for (UInt32 s = 0; s < samples; ++s)
        runs.push_back({1, 300 + static_cast<UInt32>(random() % 4) * 100, 20 + static_cast<UInt32>(random() % 50),
                        s % 30 == 0 ? 0u : 1u, s % 15 == 14 || s + 1 == samples, 1});
    return runs;
}

TEST(TableCache, PlaybackAnswersAsTheRecordedSamplesWithinItsPools) {
    LookupMovie movie;
    ASSERT_EQ(movie.Build(long_track(30000), true), 0u);
    const auto& model = movie.Model();
    // The pointer stays in use over all the queries below, to see what they leave in the windows
    // and pools.
    const qmf_TableCache* cache = movie.Track()->mp_cache;
    ASSERT_NE(cache, nullptr);
    // Checked again after the random lookups: no pool may grow past 14 blocks, however the track
    // is read.
    for (const qmf_CachedTable& table : cache->m_tables) EXPECT_LE(table.m_blockCount, 14u);
    EXPECT_EQ(cache->m_tables[QMF_TABLE_STCO].m_blockCount, 2u);  // 2000 chunks: the table whole
    // In order, as a player reads: the size window grows and then slides.
    for (UInt32 s = 0; s < model.size(); ++s) {
        qmf_SampleInfo info{};
        // The rest of the chunk is asked for, so the sizes are needed up to the chunk's end and a
        // window moves on before s itself reaches its edge.
        ASSERT_EQ(mp4_ApPs_GetSampleInfo(movie.Track(), s + 1, 1, &info), 0u) << s;
        ASSERT_EQ(info.m_offset, model[s].m_offset) << s;
        ASSERT_EQ(info.m_size, model[s].m_size) << s;
        ASSERT_EQ(info.m_sync, model[s].m_sync ? 1u : 0u) << s;
        // Still before the next chunk, 3990 to 4004, which is the first to need sizes past entry
        // 3999.
        if (s == 3980) {  // the chunk of 3975 to 3989 asked with its rest
            EXPECT_EQ(cache->m_tables[QMF_TABLE_STSZ].m_windowStart, 0u);
            EXPECT_EQ(cache->m_tables[QMF_TABLE_STSZ].m_windowCount, 4000u);
        }
        // Index 12000 starts a chunk and is the first to need a size past the full window of 0 to
        // 11999, so the window has just slid to 2000 to 13999.
        if (s == 12000) {
            EXPECT_EQ(cache->m_tables[QMF_TABLE_STSZ].m_windowStart, 2000u);
            EXPECT_EQ(cache->m_tables[QMF_TABLE_STSZ].m_windowCount, 12000u);
        }
    }
    // At random times, as a player seeks.
    std::mt19937 random(11);
    for (int i = 0; i < 500; ++i) {
        UInt32 s = random() % model.size();
        // A time anywhere inside sample s, whose number and offset are then known without
        // searching the model.
        UInt32 time = model[s].m_time + random() % model[s].m_duration;
        UInt32 number = 0, sync = 0, offset = 0;
        ASSERT_EQ(mp4_ApPs_GetSampleAtTime(movie.Track(), time, &number, 1, &sync, &offset), 0u) << time;
        EXPECT_EQ(number, s + 1) << time;
        EXPECT_EQ(offset, time - model[s].m_time);
        UInt32 decode = 0, found = 0, distance = 0;
        ASSERT_EQ(mp4_ApPs_GetSampleTime(movie.Track(), s + 1, &decode, nullptr), 0u);
        EXPECT_EQ(decode, model[s].m_time);
        // The first sample has no sync sample before it.
        if (s > 0) {
            ASSERT_EQ(mp4_ApPs_GetSyncSample(movie.Track(), s + 1, 0, &found, &distance), 0u);
            // Sync samples are at indexes 0, 30, 60 and so on. Subtracting 1 first leaves out the
            // sample itself: index 30 gives 29 / 30 * 30 + 1 = 1, index 31 gives 31.
            EXPECT_EQ(found, (s - 1) / 30 * 30 + 1) << s;
        }
    }
    for (const qmf_CachedTable& table : cache->m_tables) EXPECT_LE(table.m_blockCount, 14u);
    UInt32 first = 0, count = 0;
    ASSERT_EQ(mp4_ApPs_LoadSampleRange(movie.Track(), 20001, 10, &first, &count), 0u);
    // The range returned is that of the whole track, not the ten samples asked for or the window
    // loaded for them.
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(count, 30000u);
    const qmf_CachedTable& sizes = cache->m_tables[QMF_TABLE_STSZ];
    // Sample 20001 is entry 20000, which the size window must now cover.
    EXPECT_LE(sizes.m_windowStart, 20000u);
    EXPECT_GT(sizes.m_windowStart + sizes.m_windowCount, 20000u);
    EXPECT_EQ(mp4_ApPs_LoadSampleRange(movie.Track(), 0, 10, &first, &count), QMF_ERCD_SAMPLENO);
    EXPECT_EQ(mp4_ApPs_LoadSampleRange(movie.Track(), 1, 0, &first, &count), QMF_ERCD_INVALID_PARAM);
}

// A refused read while a block is loaded is the lookup's result 2; the same lookup succeeds
// once the file answers again, and no half-read block is ever used.
TEST(TableCache, RefusedReadsAreFileErrorsAndLeaveNoHalfBlock) {
    LookupMovie movie;
    ASSERT_EQ(movie.Build(long_track(20000), true), 0u);
    const auto& model = movie.Model();
    // Samples far apart: each needs blocks the pools do not hold.
    const UInt32 samples[] = {19000, 3, 15000, 8000};
    UInt32 refusedTimes = 0;
    for (UInt32 i = 0; i < 4; ++i) {
        const UInt32 s = samples[i];
        // Makes the next read fail, in turn with an error code and by giving too few bytes. The
        // lookup must report both as QMF_ERCD_FILE.
        movie.File().FailNth(Mp4TestFile::kRead, 1, i % 2 == 0 ? Mp4TestFile::kCode : Mp4TestFile::kShort, kMp4Refused6);
        qmf_SampleInfo info{};
        EXPECT_EQ(mp4_ApPs_GetSampleInfo(movie.Track(), s + 1, 0, &info), QMF_ERCD_FILE) << s;
        // A count of 0 switches the failure off, so the same lookup can be tried again.
        movie.File().FailNth(Mp4TestFile::kRead, 0);
        // The retry must read the block anew. Were the block of the failed read taken as loaded,
        // the offset or size would differ from the model.
        ASSERT_EQ(mp4_ApPs_GetSampleInfo(movie.Track(), s + 1, 0, &info), 0u) << s;
        EXPECT_EQ(info.m_offset, model[s].m_offset) << s;
        EXPECT_EQ(info.m_size, model[s].m_size) << s;
        movie.File().FailFrom(Mp4TestFile::kSeek, 1);
        UInt32 time = 0;
        // Mirrors the sample to the other end of the track: 19000, 3, 15000 and 8000 ask for the
        // times of samples 1000, 19997, 5000 and 12000.
        UInt32 r = mp4_ApPs_GetSampleTime(movie.Track(), 20000 - s, &time, nullptr);
        movie.File().FailNth(Mp4TestFile::kSeek, 0);
        // The time table's blocks near that sample may be held from earlier walks.
        if (r != 0) {
            EXPECT_EQ(r, QMF_ERCD_FILE) << s;
            ++refusedTimes;
        }
        ASSERT_EQ(mp4_ApPs_GetSampleTime(movie.Track(), 20000 - s, &time, nullptr), 0u);
        EXPECT_EQ(time, model[20000 - s - 1].m_time);
    }
    // Success is accepted in the loop for a time already held in memory, so this makes sure that
    // at least one lookup really met the failing seek.
    EXPECT_GT(refusedTimes, 0u);
}

// The on-demand cache released as a box object gives back the cache and every block of its
// pools, and leaves its track without one, so that releasing the movie frees nothing twice.
TEST(TableCache, ReleasedAsABoxObjectItGivesBackItsPools) {
    LookupMovie movie;
    ASSERT_EQ(movie.Build(long_track(5000), true), 0u);
    qmf_SampleInfo info{};
    // A lookup first, so that the release meets a cache that has been used.
    ASSERT_EQ(mp4_ApPs_GetSampleInfo(movie.Track(), 4000, 1, &info), 0u);
    auto* held = movie.Track()->mp_cache;
    ASSERT_NE(held, nullptr);
    // Starts at 1 for the cache itself. Each table with a pool adds one allocation for its list of
    // blocks and one for each block. It has to be counted now, as held points to freed memory
    // after the release.
    UInt32 blocks = 1;
    for (const qmf_CachedTable& table : held->m_tables)
        if (table.mp_blocks != nullptr) blocks += 1 + table.m_blockCount;
    // 5000 sizes take 5 blocks, so a block holds 1000 entries.
    EXPECT_EQ(held->m_tables[QMF_TABLE_STSZ].m_blockCount, 5u);
    // The allocations not yet freed. Nothing else may allocate or free between here and the last
    // check, or the difference would no longer be the cache's alone.
    const UInt32 live = mallocCounter - freeCounter;
    // The release clears the pointer it is given, which is this copy. The track's own pointer is a
    // separate one and is checked after it, because deleting the movie at the end of the test
    // would otherwise meet the freed cache.
    void* cache = held;
    EXPECT_EQ(qmf_ReleaseBoxObject(&cache, qmf_Fourcc("vtbl")), 0u);
    EXPECT_EQ(cache, nullptr);
    EXPECT_EQ(movie.Track()->mp_cache, nullptr);
    EXPECT_EQ(live - (mallocCounter - freeCounter), blocks);
}

}  // namespace
