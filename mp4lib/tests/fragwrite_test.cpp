// Fragmented writing: the calling order and its refusals, the fragment's defaults and
// per-sample fields, where the fragment and its data go, the random access index kept while
// recording, and whole fragmented files held against ffprobe.
#include <gtest/gtest.h>

#include <sstream>

#include "mp4lib/testfile/mp4_test_util.h"

namespace {

UInt32 word_at(const std::vector<UInt8>& b, size_t at) {
    return (UInt32{b[at]} << 24) | (UInt32{b[at + 1]} << 16) | (UInt32{b[at + 2]} << 8) | b[at + 3];
}

std::string box_type_at(const std::vector<UInt8>& b, size_t at) { return std::string(b.begin() + at + 4, b.begin() + at + 8); }

// One video track of 1000-tick samples in fragment mode; the track's defaults given.
class FragmentedWriting : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mp4_ApCm_NewMovie(&mp_handle), 0u);
        ASSERT_EQ(mp4_ApCm_SetFileDes(mp_handle, &m_file), 0u);
    }
    void TearDown() override { mp4_ApCm_DeleteMovie(mp_handle); }
    void one_track(UInt32 options) {
        ASSERT_EQ(mp4_ApRc_CreateMovieRes(mp_handle, mp4test::kMinorAvc, mp4test::kVxnv, 0, 0, 0, 0, 90000), 0u);
        ASSERT_EQ(mp4_ApRc_StartFragment(mp_handle, options), 0u);
        ASSERT_EQ(mp4_ApRc_AddTrack(mp_handle, 90000, 0, 0, mp4test::kUnd, 5, 0, &mp_track), 0u);
        ASSERT_EQ(mp4_ApRc_SetVideoTrack(mp_track, 320u << 16, 240u << 16, 5), 0u);
        qmf_DataRefEntry* ref = nullptr;
        ASSERT_EQ(mp4_ApRc_AddDataRef(mp_track, nullptr, &ref), 0u);
        qmf_VideoSampleDesParam video{qmf_Fourcc("avc1"), ref, 320, 240, 0x00480000, 0x00480000, 5};
        ASSERT_EQ(mp4_ApRc_AddVideoSampleDes(mp_track, &video, &mp_entry), 0u);
    }
    // `count` samples of `size` bytes from `offset` as one fragment's chunk, `sync` as the
    // library's sync marking.
    void record(UInt32 count, UInt32 size, UInt64 offset, UInt32 sync, UInt32 composition = 0) {
        for (UInt32 i = 0; i < count; ++i)
            ASSERT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 1000, offset + UInt64{i} * size, size, sync, composition), 0u);
        ASSERT_EQ(mp4_ApRc_CloseFragmentChunk(mp_track, 1), 0u);
    }
    qmf_Handle* mp_handle = nullptr;
    qmf_Track* mp_track = nullptr;
    qmf_SampleEntry* mp_entry = nullptr;
    Mp4TestFile m_file;
};

TEST_F(FragmentedWriting, TheCallingOrderAndItsRefusals) {
    qmf_Handle* other = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&other), 0u);
    ASSERT_EQ(mp4_ApRc_CreateMovieRes(other, mp4test::kMinorAvc, mp4test::kVxnv, 0, 0, 0, 0, 90000), 0u);
    EXPECT_EQ(mp4_ApRc_WriteInitialMovie(other, 0), QMF_ERCD_INIT);
    EXPECT_EQ(mp4_ApRc_WriteFragmentRandomAccess(other, 0, 0), QMF_ERCD_NODATA);
    mp4_ApCm_DeleteMovie(other);

    one_track(2);
    EXPECT_EQ(mp4_ApRc_StartFragment(mp_handle, 2), QMF_ERCD_ALREADY_INIT);
    // An index entry needs an index (none was asked for) and the fragment phase.
    EXPECT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 1000, 0, 100, 4, 0), QMF_ERCD_INVALID_PARAM);
    qmf_FragmentDefaults defaults{mp_entry, 1000, 100, 0};
    EXPECT_EQ(mp4_ApRc_SetTrackFragmentDefault(mp_track, &defaults), 0u);
    qmf_FragmentDefaults foreign{nullptr, 1000, 100, 0};
    EXPECT_EQ(mp4_ApRc_SetTrackFragmentDefault(mp_track, &foreign), QMF_ERCD_SAMPLEDES_HANDLE);
    qmf_MovieFragment* fragment = nullptr;
    EXPECT_EQ(mp4_ApRc_MakeFragment(mp_handle, &fragment), QMF_ERCD_INVALID_TIMING);
    ASSERT_EQ(mp4_ApRc_WriteInitialMovie(mp_handle, 0), 0u);
    EXPECT_EQ(mp4_ApRc_WriteInitialMovie(mp_handle, 0), QMF_ERCD_INVALID_TIMING);
    EXPECT_EQ(mp4_ApRc_SetTrackFragmentDefault(mp_track, &defaults), QMF_ERCD_INVALID_TIMING);
    record(3, 100, 0, 0);
    EXPECT_EQ(mp4_ApRc_CloseFragmentChunk(mp_track, 1), QMF_ERCD_NOSAMPLE);
    ASSERT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 1000, 300, 100, 0, 0), 0u);
    EXPECT_EQ(mp4_ApRc_CloseFragmentChunk(mp_track, 1), QMF_ERCD_INVALID_TIMING) << "a second end before the fragment";
    ASSERT_EQ(mp4_ApRc_MakeFragment(mp_handle, &fragment), 0u);
    EXPECT_EQ(fragment->m_sequenceNumber, 1u);
    EXPECT_EQ(fragment->mp_trafs[0]->m_sampleCount, 3u);
    EXPECT_EQ(fragment->mp_trafs[0]->m_duration, 3000u);
    ASSERT_EQ(mp4_ApRc_DeleteFragment(fragment), 0u);
    EXPECT_EQ(mp_handle->mp_movie->m_loadedFragments, 0u);
    // The fourth sample is in no fragment yet.
    EXPECT_EQ(mp4_ApRc_EndFragment(mp_handle), QMF_ERCD_FRAGMENT_PENDING);
    ASSERT_EQ(mp4_ApRc_CloseFragmentChunk(mp_track, 1), 0u);
    ASSERT_EQ(mp4_ApRc_MakeFragment(mp_handle, &fragment), 0u);
    EXPECT_EQ(fragment->m_sequenceNumber, 2u);
    ASSERT_EQ(mp4_ApRc_DeleteFragment(fragment), 0u);
    // A fragment of a movie where no track ended one: its header alone.
    ASSERT_EQ(mp4_ApRc_MakeFragment(mp_handle, &fragment), 0u);
    UInt64 size = 0;
    ASSERT_EQ(mp4_ApRc_GetFragmentSize(fragment, &size), 0u);
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(fragment->m_trafCount, 0u);
    ASSERT_EQ(mp4_ApRc_DeleteFragment(fragment), 0u);
    EXPECT_EQ(mp4_ApRc_EndFragment(mp_handle), 0u);
    EXPECT_EQ(mp4_ApRc_MakeFragment(mp_handle, &fragment), QMF_ERCD_INVALID_TIMING);
}

TEST_F(FragmentedWriting, TheFragmentTakesTheTrackDefaultsAndWritesOnlyWhatDiffers) {
    one_track(0);
    qmf_FragmentDefaults defaults{mp_entry, 1000, 500, 0};
    ASSERT_EQ(mp4_ApRc_SetTrackFragmentDefault(mp_track, &defaults), 0u);
    ASSERT_EQ(mp4_ApRc_WriteInitialMovie(mp_handle, 0), 0u);
    EXPECT_EQ(mp_handle->mp_movie->mp_mvex->m_trexCount, 1u);
    // All defaults: a 24-byte tfhd (track ID and base offset) and 20-byte runs.
    for (UInt32 chunk = 0; chunk < 2; ++chunk) {
        for (UInt32 i = 0; i < 10; ++i)
            ASSERT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 1000, 8000 + chunk * 6000 + i * 500, 500, 0, 0), 0u);
        ASSERT_EQ(chunk == 0 ? mp4_ApRc_CloseChunk(mp_track) : mp4_ApRc_CloseFragmentChunk(mp_track, 1), 0u);
    }
    qmf_MovieFragment* fragment = nullptr;
    ASSERT_EQ(mp4_ApRc_MakeFragment(mp_handle, &fragment), 0u);
    UInt64 size = 0;
    ASSERT_EQ(mp4_ApRc_GetFragmentSize(fragment, &size), 0u);
    const qmf_TrackFragment& traf = *fragment->mp_trafs[0];
    EXPECT_EQ(traf.m_tfhdSize, 24u);
    EXPECT_EQ(traf.m_tfhdFlags, 0x01u);
    ASSERT_EQ(traf.m_runCount, 2u);
    EXPECT_EQ(traf.mp_firstRun->m_size, 20u);
    EXPECT_EQ(traf.mp_lastRun->m_size, 20u);
    EXPECT_EQ(size, 24u + 8 + 24 + 40);
    ASSERT_EQ(mp4_ApRc_WriteFragment(fragment, 0, 100, 0), 0u);
    std::vector<UInt8> b = m_file.Bytes(100, size);
    EXPECT_EQ(box_type_at(b, 0), "moof");
    EXPECT_EQ(word_at(b, 0), size);
    EXPECT_EQ(box_type_at(b, 24), "traf");
    EXPECT_EQ(box_type_at(b, 32), "tfhd");
    EXPECT_EQ(word_at(b, 44), 1u) << "track ID";
    EXPECT_EQ(word_at(b, 48), 0u);
    EXPECT_EQ(word_at(b, 52), 100u) << "the base is the moof";
    EXPECT_EQ(box_type_at(b, 56), "trun");
    EXPECT_EQ(word_at(b, 68), 10u);
    EXPECT_EQ(word_at(b, 72), 8000u - 100);
    EXPECT_EQ(word_at(b, 92), 14000u - 100);
    ASSERT_EQ(mp4_ApRc_DeleteFragment(fragment), 0u);
}

TEST_F(FragmentedWriting, SyncAndCompositionChooseThePerSampleFields) {
    one_track(0);
    ASSERT_EQ(mp4_ApRc_WriteInitialMovie(mp_handle, 0), 0u);
    struct Case {
        const char* m_name;
        UInt32 m_syncMarking;  // 2: only the first; 0 every one
        UInt32 m_composition;
        UInt32 m_runFlags;
        bool m_secondSync;
    };
    // The first chunk makes a sync table (its later samples are not sync samples).
    for (const Case& c : {Case{"first sync only", 2, 0, 0x000005, false},
                          Case{"a second sync sample", 2, 0, 0x000401, true},
                          Case{"composition offsets", 2, 512, 0x000805, false}}) {
        SCOPED_TRACE(c.m_name);
        for (UInt32 i = 0; i < 4; ++i) {
            UInt32 sync = i == 0 || (c.m_secondSync && i == 2) ? 0 : 1;
            ASSERT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 1000, 1000 + i * 100, 100, sync, c.m_composition), 0u);
        }
        ASSERT_EQ(mp4_ApRc_CloseFragmentChunk(mp_track, 1), 0u);
        qmf_MovieFragment* fragment = nullptr;
        ASSERT_EQ(mp4_ApRc_MakeFragment(mp_handle, &fragment), 0u);
        const qmf_TrackFragment& traf = *fragment->mp_trafs[0];
        // trex has zero defaults: the tfhd gives duration, size and "not sync".
        EXPECT_EQ(traf.m_tfhdFlags, 0x39u);
        EXPECT_EQ(traf.m_defaultFlags, QMF_SAMPLE_NOT_SYNC);
        EXPECT_EQ(traf.mp_firstRun->m_flags, c.m_runFlags);
        EXPECT_EQ(traf.mp_firstRun->m_firstSampleFlags, 0u);
        ASSERT_EQ(mp4_ApRc_DeleteFragment(fragment), 0u);
    }
}

// Where the fragment goes against its data [D, E): moof, filler, mdat header, data; or the
// data first and the moof after it.
TEST_F(FragmentedWriting, TheFragmentIsPlacedAroundItsData) {
    one_track(0);
    ASSERT_EQ(mp4_ApRc_WriteInitialMovie(mp_handle, 0), 0u);
    record(4, 100, 0, 0);
    qmf_MovieFragment* fragment = nullptr;
    ASSERT_EQ(mp4_ApRc_MakeFragment(mp_handle, &fragment), 0u);
    UInt64 s = 0;
    ASSERT_EQ(mp4_ApRc_GetFragmentSize(fragment, &s), 0u);
    struct Case {
        const char* m_name;
        UInt64 m_data;  // D
        UInt64 m_moof;  // P
        UInt32 m_mode;
        UInt32 m_result;
        const char* m_filler;  // the box expected at the gap, or ""
        UInt64 m_fillerAt;
    };
    const UInt64 p = 1000;
    for (const Case& c : {Case{"data right after", p + s + 8, p, 1, 0, "", 0},
                          Case{"a gap of 5", p + s + 8 + 5, p, 1, QMF_ERCD_MOOFPOS, "", 0},
                          Case{"a gap of 16", p + s + 8 + 16, p, 1, 0, "free", p + s},
                          Case{"mode 2", p + s + 8, p, 2, QMF_ERCD_MDATPOS, "", 0},
                          Case{"data ending 4 before", p - 404, p, 1, QMF_ERCD_MOOFPOS, "", 0},
                          Case{"data ending 8 before", p - 408, p, 1, 0, "free", p - 8},
                          Case{"no room for the mdat header", 4, p, 1, QMF_ERCD_MDATPOS, "", 0}}) {
        SCOPED_TRACE(c.m_name);
        ASSERT_EQ(mp4_ApRc_SetChunkOffset(mp_handle, fragment, nullptr, 0, c.m_data), 0u);
        m_file.Assign(std::vector<UInt8>{});
        ASSERT_EQ(mp4_ApRc_WriteFragment(fragment, 0, c.m_moof, c.m_mode), c.m_result);
        if (c.m_result != 0) continue;
        std::vector<UInt8> b = m_file.Bytes(0, m_file.Size());
        EXPECT_EQ(box_type_at(b, c.m_moof), "moof");
        EXPECT_EQ(box_type_at(b, c.m_data - 8), "mdat");
        EXPECT_EQ(word_at(b, c.m_data - 8), 408u);
        if (*c.m_filler != '\0') {
            EXPECT_EQ(box_type_at(b, c.m_fillerAt), c.m_filler);
            EXPECT_EQ(c.m_fillerAt + word_at(b, c.m_fillerAt), c.m_data < c.m_moof ? c.m_moof : c.m_data - 8);
        }
        // The run points at the data from the moof.
        EXPECT_EQ(static_cast<Int64>(c.m_moof) + fragment->mp_trafs[0]->mp_firstRun->m_dataOffset,
                  static_cast<Int64>(c.m_data));
    }
    ASSERT_EQ(mp4_ApRc_DeleteFragment(fragment), 0u);
}

// The index: tfra per track in track ID order, number widths from the largest number, the
// lookups, and what keeps it from being written.
TEST(FragmentIndex, TracksInIdOrderNumbersWidenedAndLookups) {
    qmf_FragmentRandomAccess* index = nullptr;
    ASSERT_EQ(qmf_CreateFragmentRandomAccess(&index), 0u);
    ASSERT_EQ(qmf_AddRandomAccessEntry(index, 2, 0, 1, 1), 0u);
    ASSERT_EQ(qmf_AddRandomAccessEntry(index, 1, 0, 1, 1), 0u);
    ASSERT_EQ(qmf_AddRandomAccessEntry(index, 1, 3000, 1, 300), 0u);
    ASSERT_EQ(qmf_AddRandomAccessEntry(index, 1, 6000, 2, 1), 0u);
    UInt32 size = 0;
    EXPECT_EQ(qmf_GetFragmentRandomAccessSize(index, &size), QMF_ERCD_FRAGMENT_PENDING) << "open groups";
    ASSERT_EQ(qmf_CloseRandomAccessGroup(index, 1), 0u);
    ASSERT_EQ(qmf_CloseRandomAccessGroup(index, 2), 0u);
    EXPECT_EQ(qmf_GetFragmentRandomAccessSize(index, &size), QMF_ERCD_FRAGMENT_PENDING) << "not in a fragment";
    ASSERT_EQ(qmf_BeginFragmentIndexRecord(index, 1), 0u);
    ASSERT_EQ(qmf_SetFragmentTrafNumber(index, 1, 1, 1), 0u);
    ASSERT_EQ(qmf_SetFragmentTrafNumber(index, 1, 2, 2), 0u);
    EXPECT_EQ(qmf_GetFragmentRandomAccessSize(index, &size), QMF_ERCD_FRAGMENT_PENDING) << "not written";
    ASSERT_EQ(qmf_SetFragmentMoofOffset(index, 1, 0x1234), 0u);
    ASSERT_EQ(qmf_GetFragmentRandomAccessSize(index, &size), 0u);
    // Track 1: three entries of 16 + 1 + 1 + 2 bytes; track 2: one of 19.
    EXPECT_EQ(size, 8u + (24 + 3 * 20) + (24 + 19) + 16);
    Mp4TestFile file;
    qmf_ReadContext context{};
    context.mp_file = &file;
    ASSERT_EQ(qmf_WriteFragmentRandomAccessBox(index, &context, 0), 0u);
    std::vector<UInt8> b = file.Bytes(0, file.Size());
    ASSERT_EQ(b.size(), size);
    EXPECT_EQ(box_type_at(b, 0), "mfra");
    EXPECT_EQ(box_type_at(b, 8), "tfra");
    EXPECT_EQ(word_at(b, 8 + 8), 0x01000000u) << "version 1";
    EXPECT_EQ(word_at(b, 8 + 12), 1u) << "track 1 first";
    EXPECT_EQ(word_at(b, 8 + 16), 0x01u) << "two-byte sample numbers";
    EXPECT_EQ(word_at(b, 8 + 84 + 12), 2u);
    EXPECT_EQ(box_type_at(b, size - 16), "mfro");
    EXPECT_EQ(word_at(b, size - 4), size);
    struct Case {
        UInt64 m_time;
        UInt32 m_found;
        UInt64 m_entryTime;
    };
    for (const Case& c : {Case{4500, 1, 3000}, Case{3000, 1, 3000}, Case{7000, 1, 6000}}) {
        UInt32 found = 0;
        qmf_RandomAccessEntry entry{};
        ASSERT_EQ(qmf_FindRandomAccessEntryByTime(index, 1, c.m_time, &found, &entry), 0u);
        EXPECT_EQ(found, c.m_found);
        EXPECT_EQ(entry.m_time, c.m_entryTime);
    }
    UInt32 found = 0;
    UInt64 moof = 0;
    ASSERT_EQ(qmf_FindFragmentBeforeTime(index, 1, 3000, &found, &moof), 0u);
    EXPECT_EQ(found, 1u) << "the fragment of the entry at 0";
    EXPECT_EQ(moof, 0x1234u);
    ASSERT_EQ(qmf_FindFragmentBeforeTime(index, 1, 0, &found, &moof), 0u);
    EXPECT_EQ(found, 0u);
    // A fragment released before it was written leaves the index unwritable.
    ASSERT_EQ(qmf_ReleaseFragmentIndexRecord(index, 1), 0u);
    ASSERT_EQ(qmf_AddRandomAccessEntry(index, 1, 9000, 1, 1), 0u);
    ASSERT_EQ(qmf_CloseRandomAccessGroup(index, 1), 0u);
    ASSERT_EQ(qmf_BeginFragmentIndexRecord(index, 2), 0u);
    ASSERT_EQ(qmf_ReleaseFragmentIndexRecord(index, 2), 0u);
    EXPECT_EQ(qmf_GetFragmentRandomAccessSize(index, &size), QMF_ERCD_FRAGMENT_PENDING);
    qmf_DestroyFragmentRandomAccess(index);

    ASSERT_EQ(qmf_CreateFragmentRandomAccess(&index), 0u);
    ASSERT_EQ(qmf_AddRandomAccessEntry(index, 1, 1000, 1, 1), 0u);
    for (auto lookup : {0, 1}) {
        qmf_RandomAccessEntry entry{};
        if (lookup == 0) ASSERT_EQ(qmf_FindRandomAccessEntryByTime(index, 1, 500, &found, &entry), 0u);
        else ASSERT_EQ(qmf_FindFragmentBeforeTime(index, 1, 500, &found, &moof), 0u);
        EXPECT_EQ(found, 0u);
    }
    qmf_DestroyFragmentRandomAccess(index);
}

// ffprobe's packets of a stream: "dts,size,flags" lines.
std::vector<std::string> probe_size_dts_key(const std::string& path, int stream) {
    std::istringstream lines(mp4test::run("ffprobe -v error -select_streams " + std::to_string(stream) +
                                          " -show_entries packet=size,dts,flags -of csv=p=0 " + path)
                                 .m_text);
    std::vector<std::string> packets;
    for (std::string line; std::getline(lines, line);) packets.push_back(line);
    return packets;
}

// The samples of a track as a playback read finds them, by number and by time, as
// "dts,size,flags" lines; a failure ends the list with "failed N at sample S".
std::vector<std::string> played_size_dts_key(Mp4FileIf* file, UInt32 trackNumber) {
    std::vector<std::string> out;
    qmf_Handle* handle = nullptr;
    UInt32 r = mp4_ApCm_NewMovie(&handle);
    if (r == 0) r = mp4_ApCm_SetFileDes(handle, file);
    UInt32 status = 0;
    if (r == 0) r = mp4_ApPs_ReadMovieRes(handle, &status, 3);
    qmf_Track* track = nullptr;
    UInt32 count = 0;
    if (r == 0) r = mp4_ApPs_GetTrack(handle, trackNumber, &track);
    if (r == 0) r = mp4_ApPs_GetSampleCount(track, &count);
    UInt32 s = 1;
    for (; r == 0 && s <= count; ++s) {
        qmf_SampleInfo info{};
        UInt32 time = 0, found = 0, sync = 0, offset = 0;
        r = mp4_ApPs_GetSampleInfo(track, s, 0, &info);
        if (r == 0) r = mp4_ApPs_GetSampleTime(track, s, &time, nullptr);
        if (r == 0) r = mp4_ApPs_GetSampleAtTime(track, time, &found, 1, &sync, &offset);
        if (r == 0 && found != s) r = QMF_ERCD_INTERNAL;
        if (r == 0) out.push_back(std::to_string(time) + "," + std::to_string(info.m_size) + (info.m_sync ? ",K_" : ",__"));
    }
    if (r != 0) out.push_back("failed " + std::to_string(r) + " at sample " + std::to_string(s));
    if (handle != nullptr) mp4_ApCm_DeleteMovie(handle);
    return out;
}

// The window of a track whose movie box holds 30 samples before fragments of 10, 10 and 10:
// the movie box is the first fragment; the third load drops it (firstSample 30, baseTime the
// decoding time of sample 30); a time inside the movie box's samples loads from it again;
// read-ahead while the reader is in the older of two fragments loads nothing.
TEST(FragmentedFiles, TheMovieBoxsSamplesAreTheWindowsFirstFragment) {
    Mp4TestFile file;
    ASSERT_EQ(mp4test::write_fragmented_camera_file(&file, 3, 10, true, 30), 0u);
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    ASSERT_EQ(mp4_ApCm_SetFileDes(handle, &file), 0u);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieRes(handle, &status, 3), 0u);
    qmf_Track* video = nullptr;
    ASSERT_EQ(mp4_ApPs_GetTrack(handle, 1, &video), 0u);
    qmf_TrackTableState* state = video->mp_state;
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(qmf_LoadNextFragment(video), 0u) << "the movie box";
    EXPECT_EQ(video->m_tables.m_stsz.m_sampleCount, 30u);
    ASSERT_EQ(qmf_LoadNextFragment(video), 0u);
    EXPECT_EQ(state->m_fragmentCount, 2u);
    // In the older fragment of the two (the movie box's): nothing to read ahead yet.
    state->m_nextSample = 5;
    EXPECT_EQ(qmf_LoadFragmentsAhead(video), QMF_ICD_NOTHING_TO_LOAD);
    EXPECT_EQ(state->m_fragmentCount, 2u);
    ASSERT_EQ(qmf_LoadNextFragment(video), 0u);
    EXPECT_EQ(state->m_fragmentCount, 2u) << "the oldest dropped";
    EXPECT_EQ(state->m_firstSample, 30u);
    EXPECT_EQ(state->m_baseTime, 30u * 1001);
    EXPECT_EQ(video->m_tables.m_stsz.m_sampleCount, 20u);
    EXPECT_LE(handle->mp_movie->m_loadedFragments, 2u);
    // A time in the movie box's samples: the window starts again there.
    UInt32 number = 0, sync = 0, offset = 0;
    ASSERT_EQ(mp4_ApPs_GetSampleAtTime(video, 12 * 1001 + 7, &number, 1, &sync, &offset), 0u);
    EXPECT_EQ(number, 13u);
    EXPECT_EQ(offset, 7u);
    EXPECT_EQ(state->m_firstSample, 0u);
    // The whole track, by number: the movie box's and the fragments' pictures in order.
    UInt32 count = 0;
    ASSERT_EQ(mp4_ApPs_GetSampleCount(video, &count), 0u);
    EXPECT_EQ(count, 60u);
    for (UInt32 s = 1; s <= count; ++s) {
        qmf_SampleInfo info{};
        ASSERT_EQ(mp4_ApPs_GetSampleInfo(video, s, 0, &info), 0u) << s;
        const bool first = s == 1 || (s > 30 && (s - 31) % 10 == 0);
        EXPECT_EQ(info.m_sync, first ? 1u : 0u) << s;
        EXPECT_EQ(info.m_size, first ? 4000u : 700 + (s - 1) % 7) << s;
    }
    mp4_ApCm_DeleteMovie(handle);
}

// The initial movie's media data, written from its chunks, leaves out a chunk the caller put
// in the reserve area after the movie box: the plain mdat holds the other chunk only, the
// reserve keeps its own header, and ffprobe finds both chunks' samples where they lie.
TEST_F(FragmentedWriting, TheInitialMediaDataLeavesOutTheReserveArea) {
    one_track(0);
    const UInt8 config[4] = {0x42, 0xC0, 0x1E, 3};
    const UInt8 sps[] = {0x67, 0x42, 0xC0, 0x1E, 0xD9, 0x01, 0x40, 0x7B, 0x20};
    const UInt8 pps[] = {0x68, 0xCB, 0x83, 0xCB, 0x20};
    ASSERT_EQ(mp4_ApRc_SetAVCConfig(mp_entry, config), 0u);
    ASSERT_EQ(mp4_ApRc_AddAVCSeqParamSet(mp_entry, sizeof sps, sps), 0u);
    ASSERT_EQ(mp4_ApRc_AddAVCPicParamSet(mp_entry, sizeof pps, pps), 0u);
    ASSERT_EQ(mp4_ApRc_SetReserveSize(mp_handle, 4096), 0u);
    for (UInt32 i = 0; i < 3; ++i) ASSERT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 1000, i * 100, 100, 0, 0), 0u);
    ASSERT_EQ(mp4_ApRc_CloseChunk(mp_track), 0u);
    for (UInt32 i = 0; i < 3; ++i) ASSERT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 1000, 300 + i * 100, 100, 0, 0), 0u);
    ASSERT_EQ(mp4_ApRc_CloseFragmentChunk(mp_track, 1), 0u);
    ASSERT_EQ(mp4_ApRc_WriteInitialMovie(mp_handle, 0), 0u);
    UInt64 header = 0;
    UInt32 moov = 0;
    ASSERT_EQ(mp4_ApRc_GetFileHeaderSize(mp_handle, &header), 0u);
    ASSERT_EQ(mp4_ApRc_GetMovieResSize(mp_handle, &moov), 0u);
    UInt64 reserve = 0;
    ASSERT_EQ(mp4_ApRc_GetReservedMdatPosition(mp_handle, 0, header, &reserve), 0u);
    ASSERT_EQ(reserve, header + moov + 8);
    const UInt64 media = reserve + 4096 + 8;
    ASSERT_EQ(mp4_ApRc_SetChunkOffset(mp_handle, nullptr, mp_track, 1, reserve + 1000), 0u);
    ASSERT_EQ(mp4_ApRc_SetChunkOffset(mp_handle, nullptr, mp_track, 2, media), 0u);
    ASSERT_EQ(mp4_ApRc_WriteFragmentedMovieRes(mp_handle, 0, header, 1, nullptr, nullptr), 0u);
    // Each picture: a NAL unit length and the head of an IDR slice.
    const UInt8 picture[6] = {0, 0, 0, 96, 0x65, 0x88};
    for (UInt64 chunk : {reserve + 1000, media}) {
        for (UInt32 i = 0; i < 3; ++i) m_file.Put(chunk + i * 100, picture, sizeof picture);
    }
    const UInt8 last = 0;
    m_file.Put(media + 299, &last, 1);
    std::vector<UInt8> b = m_file.Bytes(0, m_file.Size());
    ASSERT_EQ(box_type_at(b, header), "moov");
    ASSERT_EQ(box_type_at(b, reserve - 8), "mdat");
    EXPECT_EQ(word_at(b, reserve - 8), 4096u + 8);
    ASSERT_EQ(box_type_at(b, media - 8), "mdat");
    EXPECT_EQ(word_at(b, media - 8), 300u + 8) << "the second chunk only";
    if (!mp4test::have("ffprobe")) return;
    const std::string path = mp4test::scratch() + "/initial-with-reserve.mp4";
    ASSERT_TRUE(m_file.Save(path));
    EXPECT_EQ(mp4test::run("ffprobe -v error -show_streams -show_packets " + path + " 2>&1 >/dev/null").m_text, "");
    std::istringstream lines(
        mp4test::run("ffprobe -v error -show_entries packet=pos,size -of csv=p=0 " + path).m_text);
    std::vector<std::string> packets;
    for (std::string line; std::getline(lines, line);) packets.push_back(line);
    std::vector<std::string> expected;
    for (UInt32 i = 0; i < 3; ++i) expected.push_back("100," + std::to_string(reserve + 1000 + i * 100));
    for (UInt32 i = 0; i < 3; ++i) expected.push_back("100," + std::to_string(media + i * 100));
    EXPECT_EQ(packets, expected);
}

// The movie duration of a fragmented file: the movie extends header's fragment duration
// when the file has one, not the initial movie's headers; the read reports that duration.
TEST(FragmentedFiles, TheMovieDurationCoversTheFragments) {
    Mp4TestFile file;
    ASSERT_EQ(mp4test::write_fragmented_camera_file(&file, 3, 10, true, 30), 0u);
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    ASSERT_EQ(mp4_ApCm_SetFileDes(handle, &file), 0u);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieRes(handle, &status, 3), 0u);
    EXPECT_NE(status & QMF_RDST_FRAGDURATION, 0u) << std::hex << status;
    EXPECT_NE(status & QMF_RDST_FRAGMENTS, 0u) << std::hex << status;
    UInt32 duration = 0;
    ASSERT_EQ(mp4_ApPs_GetMovieDuration(handle, &duration), 0u);
    EXPECT_EQ(duration, 60u * 1001 * 3) << "60 pictures of 1001 at 30000, in 90000";
    mp4_ApCm_DeleteMovie(handle);
}

// A whole fragmented camera file, with and without samples in its initial movie: ffprobe
// reads every sample, and the index names the moof of each fragment's first picture.
TEST(FragmentedFiles, FfprobeReadsEverySampleAndTheIndexFindsEachFragment) {
    if (!mp4test::have("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    for (bool initial : {false, true}) {
        SCOPED_TRACE(initial ? "samples in the movie box" : "an empty movie box");
        Mp4TestFile file;
        ASSERT_EQ(mp4test::write_fragmented_camera_file(&file, 3, 15, initial), 0u);
        std::string path = mp4test::scratch() + (initial ? "/frag-initial.mp4" : "/frag-empty.mp4");
        ASSERT_TRUE(file.Save(path));
        EXPECT_EQ(mp4test::run("ffprobe -v error -show_streams -show_packets " + path + " 2>&1 >/dev/null").m_text, "");
        const UInt32 groups = initial ? 4 : 3;
        std::vector<std::string> video = probe_size_dts_key(path, 0), audio = probe_size_dts_key(path, 1);
        ASSERT_EQ(video.size(), groups * 15);
        for (UInt32 f = 0; f < video.size(); ++f) {
            UInt32 size = f % 15 == 0 ? 4000 : 700 + f % 7;
            EXPECT_EQ(video[f], std::to_string(f * 1001) + "," + std::to_string(size) + (f % 15 == 0 ? ",K_" : ",__"))
                << "picture " << f;
        }
        ASSERT_EQ(audio.size(), groups * 15 * 1001 * 48000 / 30000 / 1024);
        for (UInt32 n = 0; n < audio.size(); ++n) EXPECT_EQ(audio[n], std::to_string(n * 1024) + ",371,K_");
        // The library plays its own file back: the movie box's samples, then the fragments'.
        EXPECT_EQ(played_size_dts_key(&file, 1), video);
        EXPECT_EQ(played_size_dts_key(&file, 2), audio);

        // The index: one video entry per fragment, each naming a moof whose first track
        // fragment's first run starts with that picture.
        std::vector<UInt8> b = file.Bytes(0, file.Size());
        ASSERT_EQ(box_type_at(b, b.size() - 16), "mfro");
        const size_t mfra = b.size() - word_at(b, b.size() - 4);
        ASSERT_EQ(box_type_at(b, mfra), "mfra");
        ASSERT_EQ(box_type_at(b, mfra + 8), "tfra");
        EXPECT_EQ(word_at(b, mfra + 8 + 12), 1u);
        ASSERT_EQ(word_at(b, mfra + 8 + 20), 3u);
        for (UInt32 e = 0; e < 3; ++e) {
            const size_t at = mfra + 8 + 24 + e * 19;
            const UInt32 frame = (initial ? 15 : 0) + e * 15;
            EXPECT_EQ(word_at(b, at + 4), frame * 1001u);
            const size_t moof = word_at(b, at + 12);
            EXPECT_EQ(box_type_at(b, moof), "moof");
            EXPECT_EQ(b[at + 16], 1) << "traf";
            EXPECT_EQ(b[at + 17], 1) << "trun";
            EXPECT_EQ(b[at + 18], 1) << "sample";
        }
    }
}

}  // namespace
