// The video track reader's acceptance of a track and its start positions, on movies that
// the MP4 library writes into memory and reads back as playback does.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mp4lib/testfile/mp4_test_file.h"
#include "mp4lib/testfile/mp4_test_util.h"
#include "mpr/etc/movie_play_rsm_mgr.h"
#include "mpr/filter/read/mp4/mp4_video_track_for_reader.h"
#include "mpr/utils/mpr_log.h"

namespace mp4_video_track_reader_test {

// Tests the video track reader on movies made to order: a VideoSpec describes the movie, and Movie
// writes it with the MP4 library, reads it back and hands out readers on its track. The play tests
// call Init, then SetPlayStart, then MakeVideoReadInfo once a turn, and look at the records that
// arrive in the list. Those records live in a ring owned by the Movie or the test, so the reader
// has to be destroyed first. Sample n is written with a size of 499 + n bytes, which lets a record
// be traced to its sample. Parameter-set blocks handed out on the way are freed by the test.
struct VideoSpec {
    UInt32 scale = 30000;
    UInt32 frames = 45;
    UInt32 duration = 1001;  // of every sample
    // Duration of sample 1 alone. The picture rate is judged by it, so a 0 here makes Init refuse
    // the track although the other samples have a duration.
    UInt32 firstDuration = 1001;
    UInt32 gop = 15;         // a sync sample at each group's start
    bool firstSync = true;
    bool syncPairs = false;  // the sample after each group's first is a sync sample too (I-I field pairs)
    UInt16 width = 320, height = 240;
    // Fixed point with 16 fraction bits: 0x48 is 72, the same as the horizontal value the movie is
    // written with, which makes square pixels.
    UInt32 vResolution = 0x00480000;
    std::vector<Mp4EditEntry> edits;
    bool bPictures = false;  // the second of each three pictures shown one picture late
    UInt32 chunk = 0;        // samples a chunk; 0: a group of pictures
    // The default is an index that no sample reaches, so there is no gap unless a test asks for
    // one.
    UInt32 gapBefore = ~0u;  // a chunk's first sample (0-based)  // the sample (0-based) whose bytes do not follow the previous one's
    UInt32 damagedSample = ~0u;  // the sample (0-based) whose size entry is overwritten after writing
    UInt32 damagedSize = 0;
};

// Overwrites the size-table entry of sample n (0-based) of the file's first track.
void DamageSampleSize(std::vector<UInt8>* bytes, UInt32 n, UInt32 size) {
    const UInt8 tag[4] = {'s', 't', 's', 'z'};
    // The bound asks for room up to entry n and 4 bytes beyond it, so a tag found near the end of
    // the file cannot lead to a write outside the buffer.
    for (size_t i = 0; i + 20 + 4 * (n + 1) <= bytes->size(); ++i) {
        if (std::memcmp(bytes->data() + i, tag, 4) != 0) continue;
        // Behind the tag come 4 bytes of version and flags, the common size and the sample count,
        // so the entries start 16 bytes on: n = 2 is at tag + 24. The written samples differ in
        // size, hence the table has an entry for each.
        UInt8* entry = bytes->data() + i + 16 + 4 * n;
        // Numbers in the file have their high byte first.
        for (int k = 0; k < 4; ++k) entry[k] = static_cast<UInt8>(size >> (24 - 8 * k));
        return;
    }
    ADD_FAILURE() << "no size table";
}

// A video-only camera movie written and read back; the video track stays valid as long as
// the object lives.
class Movie {
public:
    explicit Movie(const VideoSpec& spec) {
        // The writer's file and handle end with this constructor; the tests see only the movie
        // that is read back from a copy of the bytes.
        Mp4TestFile written;
        qmf_Handle* handle = nullptr;
        mp4_ApCm_NewMovie(&handle);
        mp4_ApCm_SetFileDes(handle, &written);
        // From here on a step runs only while r is 0, so the first failure is kept and reported
        // once, at the end of the writing.
        UInt32 r = mp4_ApRc_CreateMovieRes(handle, mp4test::kMinorAvc, mp4test::kVxnv, 0, 0, 0, 0, mp4test::kMovieScale);
        qmf_Track* track = nullptr;
        qmf_DataRefEntry* ref = nullptr;
        qmf_SampleEntry* entry = nullptr;
        if (r == 0) r = mp4_ApRc_AddTrack(handle, spec.scale, 0, 0, mp4test::kUnd, 5, 0, &track);
        if (r == 0) r = mp4_ApRc_SetVideoTrack(track, UInt32{spec.width} << 16, UInt32{spec.height} << 16, 5);
        if (r == 0) r = mp4_ApRc_AddDataRef(track, nullptr, &ref);
        qmf_VideoSampleDesParam video{qmf_Fourcc("avc1"), ref, spec.width, spec.height, 0x00480000, spec.vResolution, 5};
        if (r == 0) r = mp4_ApRc_AddVideoSampleDes(track, &video, &entry);
        const UInt8 config[4] = {0x42, 0xC0, 0x1E, 3};
        if (r == 0) r = mp4_ApRc_SetAVCConfig(entry, config);
        // The lengths matter later: 20 bytes here and 8 in the picture set are the 28 bytes that
        // the parameter record has to announce.
        const UInt8 sps[20] = {0x67, 0x4D, 0x40, 0x28};
        const UInt8 pps[8] = {0x68, 0xEE, 0x3C, 0x80};
        if (r == 0) r = mp4_ApRc_AddAVCSeqParamSet(entry, sizeof sps, sps);
        if (r == 0) r = mp4_ApRc_AddAVCPicParamSet(entry, sizeof pps, pps);
        UInt64 header = 0;
        mp4_ApRc_GetFileHeaderSize(handle, &header);
        // Sample data starts behind the file header and 8 more bytes for the media atom's own
        // header. The loop only enters positions and sizes in the tables; it supplies no picture
        // data.
        UInt64 at = header + 8;
        for (UInt32 f = 0; f < spec.frames && r == 0; ++f) {
            // With groups of 15 the indexes 0, 15 and 30 are sync, which are samples 1, 16 and 31
            // in the library's count from 1. syncPairs adds 2, 17 and 32.
            const bool sync = f == 0 ? spec.firstSync : f % spec.gop == 0 || (spec.syncPairs && f % spec.gop == 1);
            if (f == spec.gapBefore) at += 4000;  // another track's unit lies between
            // The size 500 + f gives each sample a length of its own, from which Drain works out
            // the sample number. With bPictures, samples 2, 5, 8 and so on get a composition
            // offset of one duration.
            r = mp4_ApRc_AddSampleEx(track, 1, f == 0 ? spec.firstDuration : spec.duration, at, 500 + f, sync ? 0 : 1,
                                     spec.bPictures && f % 3 == 1 ? spec.duration : 0);
            at += 500 + f;
            const UInt32 chunk = spec.chunk != 0 ? spec.chunk : spec.gop;
            // The last chunk is closed even when it is short: 20 samples in chunks of 9 make
            // chunks of 9, 9 and 2.
            if (r == 0 && ((f + 1) % chunk == 0 || f + 1 == spec.frames)) r = mp4_ApRc_CloseChunk(track);
        }
        for (const Mp4EditEntry& e : spec.edits) {
            if (r == 0) r = mp4_ApRc_AddEdit(track, e.segmentDuration, e.mediaTime, e.rate);
        }
        const qmf_DateTime when{0, 0, 0, 1, 1, 2012};
        UInt64 moov = 0, media = 0;
        // The difference at - header - 8 is the length of the sample data, a gap included.
        if (r == 0) r = mp4_ApRc_GetAtomPosition(handle, 1, at - header - 8, &moov, &media);
        if (r == 0) r = mp4_ApRc_WriteMovieRes(handle, 0, moov, media, at - header - 8, &when, &when);
        mp4_ApCm_DeleteMovie(handle);
        EXPECT_EQ(r, 0u) << "writing the movie";

        std::vector<UInt8> bytes = written.Bytes();
        // Changed after writing, so that the positions and the other tables still describe the
        // movie as it was built.
        if (spec.damagedSample != ~0u) DamageSampleSize(&bytes, spec.damagedSample, spec.damagedSize);
        m_file.Assign(bytes);
        m_file.SetReadMode(true);
        mp4_ApCm_NewMovie(&mp_handle);
        mp4_ApCm_SetFileDes(mp_handle, &m_file);
        UInt32 status = 0;
        EXPECT_EQ(mp4_ApPs_ReadMovieRes(mp_handle, &status, 3), 0u);
        EXPECT_EQ(mp4_ApPs_GetTrack(mp_handle, 1, &mp_track), 0u);
    }
    ~Movie() { mp4_ApCm_DeleteMovie(mp_handle); }
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // The reader uses the Movie's track and, unless a test brings its own ring, the Movie's list
    // and records, so it must not outlive the Movie. The field type 2 is neither frames (0) nor
    // fields (1); Init then settles the type from the rate.
    std::unique_ptr<Mp4AvcVideoTrackForReader> Reader(UInt32 frameFieldType = 2,
                                                      const Mp4VideoRecordRing* ring = nullptr) {
        return std::make_unique<Mp4AvcVideoTrackForReader>(mp_track, true, true, frameFieldType, mp4test::kMovieScale,
                                                           ring != nullptr ? *ring : Ring());
    }
    // Asks the library about the movie that was read back, so a test can compare the reader with
    // the tables themselves; n counts from 1.
    qmf_SampleInfo Sample(UInt32 n) const {
        qmf_SampleInfo info{};
        EXPECT_EQ(mp4_ApPs_GetSampleInfo(mp_track, n, 0, &info), 0u);
        return info;
    }
    // Holds pointers to the members, not copies of them. A test can replace single fields of the
    // result, such as list or size, and still share the rest with the Movie.
    Mp4VideoRecordRing Ring() { return {&m_list, m_ring, 32, &m_descriptions, &m_outBand}; }
    BaseList m_list{32};
    Mp4VideoReadInfo m_ring[32] = {};
    void* m_handles[2] = {};
    Mp4SampleDesHndlList m_descriptions{m_handles, 0, 2};
    BaseList m_outBand{4};

private:
    Mp4TestFile m_file;
    qmf_Handle* mp_handle = nullptr;
    qmf_Track* mp_track = nullptr;
};

// The event records written while it lives, in a table of its own.
class LogCapture {
public:
    // The initializers save the four globals before the body points them at this object's own
    // table. The destructor puts them back, so nested captures have to end in the reverse order of
    // their start.
    LogCapture()
        : m_saveInfo(log_template::m_pLogMngInfo), m_saveBuffer(log_template::m_pBuffer),
          m_saveNum(log_template::m_tableNum), m_saveMask(log::m_mask) {
        m_info = LogMngInfo{};
        log_template::m_pLogMngInfo = &m_info;
        log_template::m_pBuffer = m_records.data();
        log_template::m_tableNum = kNum;
        log::m_mask = 255;
    }
    ~LogCapture() {
        log_template::m_pLogMngInfo = m_saveInfo;
        log_template::m_pBuffer = m_saveBuffer;
        log_template::m_tableNum = m_saveNum;
        log::m_mask = m_saveMask;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // {sub, d1, d2, d3} of each record of main id `main`.
    std::vector<std::vector<UInt32>> Records(UInt32 main) const {
        std::vector<std::vector<UInt32>> out;
        // Bounded by the records written so far and by the table's 256 places, whichever is less.
        for (UInt32 i = 0; i < m_info.index && i < kNum; ++i) {
            const UInt8* r = m_records.data() + i * 16;
            // A record takes 16 bytes; its 16-bit fields have the low byte first, so bytes 02 30
            // read as 0x3002. Byte 5 is the main id.
            auto word = [r](int at) { return UInt32(r[at] | r[at + 1] << 8); };
            if (r[5] == main) out.push_back({word(6), word(8), word(10), word(12)});
        }
        return out;
    }

private:
    static constexpr UInt32 kNum = 256;
    LogMngInfo m_info{};
    std::vector<UInt8> m_records = std::vector<UInt8>(kNum * 16);
    LogMngInfo* m_saveInfo;
    UInt8* m_saveBuffer;
    UInt32 m_saveNum;
    UInt8 m_saveMask;
};

constexpr UInt32 kNo = Mp4VideoTrackForReader::kNotSupported;

TEST(Mp4VideoTrackReader, InitAcceptsCameraTracksAndRefusesOthers) {
    struct InitCase {
        const char* name;
        VideoSpec spec;
        UInt32 result;
        Int32 rate;
        UInt32 fieldType;
        UInt32 aspect;
        bool hd;
        UInt32 frame90k;
    };
    VideoSpec camera;
    VideoSpec nonSync = camera;
    nonSync.firstSync = false;
    VideoSpec zeroFirst = camera;
    zeroFirst.firstDuration = 0;
    VideoSpec empty = camera;
    empty.frames = 0;
    VideoSpec film = camera;
    film.scale = 24000;
    VideoSpec fields = camera;
    fields.scale = 60000;
    VideoSpec hd = camera;
    hd.width = 1440;
    hd.height = 1080;
    VideoSpec wide = camera;
    wide.width = 720;
    wide.height = 480;
    // About 87.27 in 16.16 fixed point, against 72 horizontally: a pixel is some 1.21 times as
    // wide as it is high. That alone turns the expected aspect to 1, without the picture counting
    // as HD.
    wide.vResolution = 0x5745D1;
    VideoSpec pal = camera;
    pal.scale = 90000;
    pal.duration = pal.firstDuration = 3600;
    VideoSpec lateEdit = camera;  // 45 frames of 3003 at 90 kHz, the first one empty
    // The two segments add up to 135135 ticks, all 45 pictures. Media time 1001 at 30000 a second
    // is as long as the empty edit's 3003 at 90 kHz; the next list breaks just this match with
    // 500.
    lateEdit.edits = {{3003, -1, 0x10000}, {45 * 3003 - 3003, 1001, 0x10000}};
    VideoSpec oddEdit = camera;
    oddEdit.edits = {{3003, -1, 0x10000}, {45 * 3003 - 3003, 500, 0x10000}};
    // For a refused track only the result is compared; the columns behind it are not looked at.
    const InitCase cases[] = {
        {"camera", camera, 0, 30, 0, 0, false, 3003},
        {"non-sync first sample", nonSync, kNo, -1, 2, 0, false, 0},
        {"first sample of no duration", zeroFirst, kNo, -1, 2, 0, false, 0},
        {"no samples", empty, kNo, -1, 2, 0, false, 0},
        {"24 a second", film, kNo, -1, 0, 0, false, 0},
        {"60 a second as fields", fields, 0, 60, 1, 0, false, 3003},
        {"1440x1080", hd, 0, 30, 0, 1, true, 3003},
        {"720x480 wide pixels", wide, 0, 30, 0, 1, false, 3003},
        {"25 at 90 kHz", pal, 0, 25, 0, 0, false, 3600},
        {"empty edit then media time 1001", lateEdit, 0, 30, 0, 0, false, 3003},
        {"media time 500", oddEdit, kNo, -1, 0, 0, false, 0},
    };
    for (const InitCase& c : cases) {
        Movie movie(c.spec);
        auto reader = movie.Reader();
        ASSERT_EQ(reader->Init(), c.result) << c.name;
        if (c.result != 0) continue;
        EXPECT_EQ(reader->FrameRate(), c.rate) << c.name;
        EXPECT_EQ(reader->FrameFieldType(), c.fieldType) << c.name;
        EXPECT_EQ(reader->AspectRatio(), c.aspect) << c.name;
        EXPECT_EQ(reader->IsHd(), c.hd) << c.name;
        // A picture of 1001 / 30000 s is 3003 ticks. At a scale of 60000 one field is 1501.5
        // ticks, and the two fields of a frame make 3003 again.
        EXPECT_EQ(reader->GetFrameDurationFor90kHz(), c.frame90k) << c.name;
    }
    Movie late(lateEdit);
    auto reader = late.Reader();
    ASSERT_EQ(reader->Init(), 0u);
    EXPECT_EQ(reader->InitialEmpty(), 3003u);
    EXPECT_EQ(reader->EditMediaTime(), 1001u);
    // The leading empty edit must be shorter than the audio's first frame.
    EXPECT_EQ(reader->CheckInitialEmpty(48000, 1024), kNo) << "3003 ticks against 1920";
    // The audio frame is brought to 90 kHz first: 2048 * 90000 / 48000 = 3840, which is longer
    // than the empty edit, while 1024 gives only 1920.
    EXPECT_EQ(reader->CheckInitialEmpty(48000, 2048), 0u) << "3003 ticks against 3840";
}

TEST(Mp4VideoTrackReader, StartsAtSyncSamples) {
    VideoSpec spec;  // 45 pictures of 3003 ticks (90 kHz), sync samples 1, 16, 31
    Movie movie(spec);
    auto reader = movie.Reader();
    ASSERT_EQ(reader->Init(), 0u);
    struct StartCase {
        const char* name;
        UInt64 start;  // 90 kHz
        UInt32 sync;
        UInt32 ptm;    // movie time scale
    };
    // A start inside a group goes back to the group's sync sample: 20 * 3003 + 100 lies in sample
    // 21, so play begins at sample 16, tick 45045. A start past the end is no error and gives the
    // last sync sample.
    const StartCase cases[] = {
        {"the beginning", 0, 1, 0},
        {"inside the second group", 20 * 3003 + 100, 16, 15 * 3003},
        {"on a sync sample", 30 * 3003, 31, 30 * 3003},
        {"past the end", 10 * 90000, 31, 30 * 3003},
        {"the last sample", ~UInt64{0}, 31, 30 * 3003},
    };
    for (const StartCase& c : cases) {
        // ptm begins at 7 because 0 is the right answer of the first case and must really be
        // written.
        UInt32 sync = 0, ptm = 7;
        ASSERT_EQ(reader->SetPlayStart(0, 0, c.start, false, &sync, &ptm), 0u) << c.name;
        EXPECT_EQ(sync, c.sync) << c.name;
        EXPECT_EQ(ptm, c.ptm) << c.name;
        EXPECT_EQ(reader->NextSampleNo(), c.sync) << c.name;
        EXPECT_EQ(reader->EndMovieTimePtm(), c.ptm) << c.name;
        // The PI before the start counts as finished: a start at 16 leaves 15 as its last sample,
        // and a start at 1 leaves 0, which is no sample.
        EXPECT_EQ(reader->EndPiSampleNo(), c.sync - 1) << c.name;
        EXPECT_EQ(reader->NextSampleInfo().m_sync, 1u) << c.name;
    }

    // Backward skip play reads first the sync sample one skip after the start.
    UInt32 sync = 0, ptm = 0;
    ASSERT_EQ(reader->SetPlayStart(-90000, 1, 0, false, &sync, &ptm), 0u);
    EXPECT_EQ(sync, 1u);
    // The start handed back is sample 1, yet reading is set up at 31: a second is 30000 media
    // ticks, and sample 31 lies 30030 ticks on.
    EXPECT_EQ(reader->NextSampleNo(), 31u);
    EXPECT_EQ(reader->MediaTimeOffset(), 30u * 1001);
    EXPECT_EQ(reader->StartMovieTimePtm(), 30u * 3003);
    EXPECT_EQ(reader->PiMediaTimeOffset(), 30u * 1001);
    // From the last group there is nothing ahead: reading starts at the track's end time.
    ASSERT_EQ(reader->SetPlayStart(-90000, 1, 40 * 3003, false, &sync, &ptm), 0u);
    EXPECT_EQ(sync, 31u);
    EXPECT_EQ(reader->NextSampleNo(), 31u);
    // The time and the sample part here: 45045 is the end of the track, while the next sample, 31,
    // begins at 30030. Code that derives one from the other would go wrong in this state.
    EXPECT_EQ(reader->MediaTimeOffset(), 45u * 1001);
}

// A changed attribute moves from the start position (the resume record's picture, when one
// is given) by the skip offset to a sync sample; no sync sample that way keeps the start.
TEST(Mp4VideoTrackReader, AChangedStartMovesFromTheResumePositionBySyncSamples) {
    VideoSpec spec;  // sync samples 1, 16, 31, 1001 ticks (30000) a picture
    Movie movie(spec);
    auto reader = movie.Reader();
    ASSERT_EQ(reader->Init(), 0u);
    struct ChangeCase {
        const char* name;
        UInt32 resumeSync, resumeTime;  // 0: no resume record
        Int64 skipOffset;               // 90 kHz
        UInt32 sync, mediaOffset;
    };
    // An offset of 45045 ticks is 15 pictures, exactly one group. Where no sync sample lies that
    // way the call still returns 0 and the start stays as it was, unlike SchSkipSyncSample, which
    // answers with a code of its own.
    const ChangeCase cases[] = {
        {"half a second on from the resume picture", 16, 15 * 1001, 45045, 31, 30 * 1001},
        {"half a second back from it", 16, 15 * 1001, -45045, 1, 0},
        {"nothing ahead of the last group", 31, 30 * 1001, 90000, 31, 30 * 1001},
        {"nothing before the first", 1, 0, -90000, 1, 0},
        {"no offset", 16, 15 * 1001, 0, 16, 15 * 1001},
        {"from where the last start left it", 0, 0, 45045, 31, 30 * 1001},
    };
    for (const ChangeCase& c : cases) {
        UInt32 sync = 0, ptm = 0;
        ASSERT_EQ(reader->SetPlayStart(0, 0, 20 * 3003, false, &sync, &ptm), 0u) << c.name;  // at sync 16
        if (c.resumeSync != 0) {
            RsmInfo record{};
            // The resume record keeps the sync sample's number at byte 4 and its media time at
            // byte 8, both copied in the byte order of the machine.
            std::memcpy(record.bytes + 4, &c.resumeSync, 4);
            std::memcpy(record.bytes + 8, &c.resumeTime, 4);
            ASSERT_EQ(reader->SetResumePosition(&record), 0u);
        }
        // The signed offset travels through an unsigned parameter: -45045 arrives as 2^64 - 45045
        // and still has to move the start backward.
        ASSERT_EQ(reader->ChgPlayStart(0, 0, static_cast<UInt64>(c.skipOffset), false, &sync, &ptm), 0u) << c.name;
        EXPECT_EQ(sync, c.sync) << c.name;
        EXPECT_EQ(reader->NextSampleNo(), c.sync) << c.name;
        EXPECT_EQ(reader->MediaTimeOffset(), c.mediaOffset) << c.name;
        // Media ticks of 1/30000 s become ticks of 1/90000 s, hence the factor 3.
        EXPECT_EQ(ptm, c.mediaOffset * 3) << c.name << ": movie time of the new start";
        EXPECT_EQ(reader->EndPiSampleNo(), c.sync - 1) << c.name;
    }
    // Skip play backward from a changed start reads one skip ahead first.
    UInt32 sync = 0, ptm = 0;
    ASSERT_EQ(reader->SetPlayStart(0, 0, 0, false, &sync, &ptm), 0u);
    // Two moves follow each other: the offset takes the start from sample 1 to 16, and the
    // backward skip then sets reading one more group ahead, at 31.
    ASSERT_EQ(reader->ChgPlayStart(-45045, 1, 45045, false, &sync, &ptm), 0u);
    EXPECT_EQ(sync, 16u);
    EXPECT_EQ(reader->NextSampleNo(), 31u);
}

// The two codings' field rules: AVC takes 50, 59 and 60 samples a second as fields,
// MPEG-4 Visual refuses them; a first sample of no duration is refused by both.
TEST(Mp4VideoTrackReader, FieldRatesAreAvcFieldsAndRefusedForMpeg4) {
    struct RateCase {
        UInt32 scale, duration;
        UInt32 avcResult, avcType, mpeg4Result;
    };
    const RateCase cases[] = {
        {30000, 1001, 0, Mp4VideoTrackForReader::kFrames, 0},
        {25000, 1000, 0, Mp4VideoTrackForReader::kFrames, 0},
        {60000, 1001, 0, Mp4VideoTrackForReader::kFields, kNo},
        {50000, 1000, 0, Mp4VideoTrackForReader::kFields, kNo},
        {60000, 1000, 0, Mp4VideoTrackForReader::kFields, kNo},
        {30000, 0, kNo, 0, kNo},
    };
    BaseList list(4), outBand(2);
    Mp4VideoReadInfo ring[4] = {};
    void* handles[2] = {};
    Mp4SampleDesHndlList descriptions{handles, 0, 2};
    const Mp4VideoRecordRing r{&list, ring, 4, &descriptions, &outBand};
    // The field type follows from the two numbers passed in, so both readers can do with a null
    // track and are never initialised.
    Mp4AvcVideoTrackForReader avc(nullptr, true, true, 2, 90000, r);
    Mp4Mpeg4VideoTrackForReader mpeg4(nullptr, true, true, 2, 90000, r);
    for (const RateCase& c : cases) {
        UInt32 type = 7;
        EXPECT_EQ(avc.ResolveFrameFieldType(c.scale, c.duration, &type), c.avcResult) << c.scale << "/" << c.duration;
        // A refused rate has no type to compare, so the 0 in the last row's type column is not
        // used.
        if (c.avcResult == 0) { EXPECT_EQ(type, c.avcType) << c.scale << "/" << c.duration; }
        type = 7;
        EXPECT_EQ(mpeg4.ResolveFrameFieldType(c.scale, c.duration, &type), c.mpeg4Result) << c.scale << "/" << c.duration;
        if (c.mpeg4Result == 0) { EXPECT_EQ(type, Mp4VideoTrackForReader::kFrames); }
    }
}

TEST(Mp4VideoTrackReader, SkipSearchesStopAtTheEnds) {
    VideoSpec spec;
    Movie movie(spec);
    auto reader = movie.Reader();
    ASSERT_EQ(reader->Init(), 0u);
    struct SkipCase {
        const char* name;
        UInt32 base;
        Int32 skip;  // 90 kHz
        UInt32 result, target, offset;
    };
    // The offset is the distance from the base in media ticks and is positive in both directions:
    // from 31 back to 1 it is 30030. A skip beyond the last sync sample stops there, with 15015
    // from sample 16. Only when no sync sample lies in that direction does a code come back, with
    // the base as target and an offset of 0.
    const SkipCase cases[] = {
        {"no skip", 16, 0, 0, 16, 0},
        {"one second forward", 1, 90000, 0, 31, 30 * 1001},
        {"half a second forward", 1, 45000, 0, 16, 15 * 1001},
        {"past the last sync sample", 16, 10 * 90000, 0, 31, 15 * 1001},
        {"forward from the last sync sample", 31, 90000, Mp4VideoTrackForReader::kNoSyncForward, 31, 0},
        {"one second back", 31, -90000, 0, 1, 30 * 1001},
        {"back from the first", 1, -90000, Mp4VideoTrackForReader::kNoSyncBackward, 1, 0},
    };
    for (const SkipCase& c : cases) {
        UInt32 target = 0, offset = 99;
        EXPECT_EQ(reader->SchSkipSyncSample(c.base, c.skip, &target, &offset), c.result) << c.name;
        EXPECT_EQ(target, c.target) << c.name;
        EXPECT_EQ(offset, c.offset) << c.name;
    }
}

// Counted steps: sync samples, frames of field pairs, the resume start, and the earliest
// presentation within a window.
TEST(Mp4VideoTrackReader, CountedSyncStepsAndTheEarliestPresentation) {
    struct StepCase {
        const char* name;
        bool fields;  // 60 fields a second, each group starting with two sync fields
        bool frames;  // SchSkipSyncFrameByCnt, else SchSkipSyncSampleBySyncCnt
        UInt32 base;
        Int32 count;
        UInt32 result, target, offset;
    };
    constexpr UInt32 kForward = Mp4VideoTrackForReader::kNoSyncForward;
    constexpr UInt32 kBackward = Mp4VideoTrackForReader::kNoSyncBackward;
    // In the field movie samples 1, 2, 16, 17, 31 and 32 are sync. Counting samples, one step from
    // 1 leads to 2; counting frames, the pair 1 and 2 is one frame and the step leads to 16. At
    // the ends the sample count answers with a code, while the frame count answers 0 and stays on
    // the first field of the last pair it can reach.
    const StepCase cases[] = {
        {"no step", false, false, 16, 0, 0, 16, 0},
        {"one sync sample on", false, false, 1, 1, 0, 16, 15 * 1001},
        {"two on", false, false, 1, 2, 0, 31, 30 * 1001},
        {"past the last", false, false, 1, 5, 0, 31, 30 * 1001},
        {"on from the last", false, false, 31, 1, kForward, 31, 0},
        {"one back", false, false, 16, -1, 0, 1, 15 * 1001},
        {"back from the first", false, false, 1, -1, kBackward, 1, 0},
        {"frames are sync samples", false, true, 1, 2, 0, 31, 30 * 1001},
        {"frames at the end answer 0", false, true, 31, 1, 0, 31, 0},
        {"a field pair is one frame", true, false, 1, 1, 0, 2, 1001},
        {"one frame of field pairs on", true, true, 1, 1, 0, 16, 15 * 1001},
        {"two frames on", true, true, 1, 2, 0, 31, 30 * 1001},
        {"the last pair is not left", true, true, 16, 3, 0, 31, 15 * 1001},
        {"one frame back to its first field", true, true, 31, -1, 0, 16, 15 * 1001},
        {"back to the track start", true, true, 31, -5, 0, 1, 30 * 1001},
    };
    for (const StepCase& c : cases) {
        VideoSpec spec;  // 45 samples, groups of 15
        if (c.fields) {
            spec.scale = 60000;
            spec.syncPairs = true;
        }
        Movie movie(spec);
        auto reader = movie.Reader();
        ASSERT_EQ(reader->Init(), 0u) << c.name;
        UInt32 target = 0, offset = 99;
        const UInt32 r = c.frames ? reader->SchSkipSyncFrameByCnt(c.base, c.count, &target, &offset)
                                  : reader->SchSkipSyncSampleBySyncCnt(c.base, c.count, &target, &offset);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(target, c.target) << c.name;
        EXPECT_EQ(offset, c.offset) << c.name;
    }

    VideoSpec spec;
    spec.bPictures = true;  // samples 2, 5, 8 ... shown one picture late
    Movie movie(spec);
    auto reader = movie.Reader();
    ASSERT_EQ(reader->Init(), 0u);
    UInt32 target = 0, offset = 0;
    EXPECT_EQ(reader->GetStartPos(1, 90000, 1, &target, &offset), 0u) << "a second on from the resume picture";
    EXPECT_EQ(target, 31u);
    // With nothing ahead, the target is still written: it is the base itself, so a caller has a
    // valid sample beside the code.
    EXPECT_EQ(reader->GetStartPos(31, 90000, 1, &target, &offset), Mp4VideoTrackForReader::kNoSyncForward);
    EXPECT_EQ(target, 31u);
    struct PtsCase {
        UInt32 sample, window, offset;
    };
    // Sample 2 is shown at 2002 (decoded at 1001, one picture late), sample 3 at 2002.
    for (const PtsCase& c : {PtsCase{1, 3003, 2002}, PtsCase{2, 1001, 1001}, PtsCase{1, 1001, 1001},
                             PtsCase{1, 0, 0}, PtsCase{45, 3003, 3003}}) {
        UInt32 earliest = 7;
        // Offsets count from the decoding time of the given sample. With a window of 3003 from
        // sample 1, sample 3 is shown at 2002, before the window ends. The last sample has none
        // after it and gets its whole window back, and a window of 0 gives 0.
        EXPECT_EQ(reader->GetMinPtsOffset(c.sample, c.window, &earliest), 0u) << c.sample << "/" << c.window;
        EXPECT_EQ(earliest, c.offset) << c.sample << "/" << c.window;
    }
    UInt32 earliest = 7;
    EXPECT_EQ(reader->GetMinPtsOffset(46, 3003, &earliest), 0x5400300cu) << "no such sample";
}

TEST(Mp4VideoTrackReader, MarkerRecordsGoToTheListThroughTheRing) {
    VideoSpec spec;
    spec.frames = 15;
    Movie movie(spec);
    BaseList list(3);
    Mp4VideoRecordRing ring = movie.Ring();  // a ring of 4 records, a list of 3
    ring.list = &list;
    ring.size = 4;
    // Init is not called in this test: marker records need neither a checked track nor a start
    // position.
    auto reader = movie.Reader(2, &ring);
    ASSERT_EQ(reader->MakeInterleaveEndInfo(), 0u);
    ASSERT_EQ(reader->MakeErrorInfo(), 0u);
    ASSERT_EQ(reader->MakeInterleaveEndInfo(), 0u);
    EXPECT_EQ(reader->MakeErrorInfo(), 0x54001002u) << "the list is full";
    // Frees the oldest place in the list. The ring has one record more than the list, so the slot
    // written next is not one that the list still refers to.
    ASSERT_EQ(list.Del(1), 0u);
    ASSERT_EQ(reader->MakeErrorInfo(), 0u);
    ASSERT_EQ(list.Del(1), 0u);
    ASSERT_EQ(reader->MakeInterleaveEndInfo(), 0u) << "the ring wraps";
    ASSERT_EQ(list.GetNum(), 3u);
    const UInt32 kinds[3] = {mp4rec::kInterleaveEnd, mp4rec::kInformation, mp4rec::kInterleaveEnd};
    // An interleave end is told by readInfoKind and has an infoType of 0; an error is of the kind
    // kInformation and is told by infoType. A receiver therefore has to look at the kind first.
    const UInt8 types[3] = {0, mp4rec::kReadError, 0};
    // Slots 0 to 2 took the first three records. The record refused by the full list used up no
    // slot, so the next one went to 3 and the last one wrapped to 0.
    const void* slots[3] = {&movie.m_ring[2], &movie.m_ring[3], &movie.m_ring[0]};
    for (UInt32 i = 0; i < 3; ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        ASSERT_EQ(list.Get(i, &p, &size), 0u);
        EXPECT_EQ(p, slots[i]) << i;
        EXPECT_EQ(size, sizeof(Mp4VideoReadInfo));
        const auto* rec = static_cast<const Mp4VideoReadInfo*>(p);
        EXPECT_EQ(rec->isVideoFirst, 1u) << i;
        EXPECT_EQ(rec->readInfoKind, kinds[i]) << i;
        EXPECT_EQ(rec->info.infoType, types[i]) << i;
    }
}

TEST(Mp4VideoTrackReader, AccessUnitRecordsCarryTheirTimesAndThePiEndMovesIntoPlace) {
    struct TimesCase {
        const char* name;
        bool lateEdit;
        UInt32 dts1, pts1;  // of sample 1
    };
    // The edit shows media time 1001 at movie tick 3003, which puts media time 0 at tick 0. Sample
    // 1 therefore keeps its presentation time of 0x10000, and its decoding time moves one picture
    // ahead of it, to 0x10000 - 3003.
    const TimesCase cases[] = {
        {"no edit list", false, 0x10000, 0x10000},
        {"an empty edit and media time 1001", true, 0x10000 - 3003, 0x10000},
    };
    for (const TimesCase& c : cases) {
        VideoSpec spec;
        spec.bPictures = true;
        if (c.lateEdit) spec.edits = {{3003, -1, 0x10000}, {45 * 3003 - 3003, 1001, 0x10000}};
        Movie movie(spec);
        auto reader = movie.Reader();
        ASSERT_EQ(reader->Init(), 0u) << c.name;
        // MakeReadInfo fills ring records without listing them. The index noted here tells
        // AddReadInfoToList where the batch of five begins.
        const UInt32 first = reader->WriteIndex();
        for (UInt32 n = 1; n <= 4; ++n) {
            const qmf_SampleInfo info = movie.Sample(n);
            ASSERT_EQ(reader->MakeReadInfo(mp4rec::kAccessUnit, (n - 1) * 1001, &info), 0u) << c.name << n;
        }
        ASSERT_EQ(reader->MakeReadInfo(mp4rec::kPiEnd, 0, nullptr), 0u);
        EXPECT_EQ(reader->MakeReadInfo(1, 0, nullptr), 0x54001001u) << "parameter records are not made here";
        // The PI end was made last but belongs behind sample 2: of the five records, the last is
        // put in after the first two, and the others keep their order.
        ASSERT_EQ(reader->AddReadInfoToList(first, 5, 2), 0u);
        ASSERT_EQ(movie.m_list.GetNum(), 5u);
        // Samples 1 and 2, the PI end, samples 3 and 4.
        const UInt32 samples[5] = {1, 2, 0, 3, 4};
        for (UInt32 i = 0; i < 5; ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            ASSERT_EQ(movie.m_list.Get(i, &p, &size), 0u);
            const auto& rec = *static_cast<const Mp4VideoReadInfo*>(p);
            const UInt32 n = samples[i];
            if (n == 0) {
                EXPECT_EQ(rec.info.infoType, mp4rec::kPiEnd) << c.name;
                continue;
            }
            const bool late = n % 3 == 2;  // shown one picture after its decoding
            EXPECT_EQ(rec.info.infoType, mp4rec::kAccessUnit) << c.name << n;
            EXPECT_EQ(rec.info.auDataLength, 499 + n) << c.name << n;
            // The decoding time is filled in even when the flags below say that only the
            // presentation time counts.
            EXPECT_EQ(rec.info.dts31_0, c.dts1 + (n - 1) * 3003) << c.name << n;
            EXPECT_EQ(rec.info.pts31_0, c.pts1 + (n - 1) * 3003 + (late ? 3003 : 0)) << c.name << n;
            // The two bits from bit 2 up are 3 when the decoding time differs from the
            // presentation time and 2 when they are equal. With the late edit they differ for all
            // four samples, without it only for sample 2.
            EXPECT_EQ(rec.info.flags, (late || c.lateEdit ? 3u : 2u) << 2) << c.name << n;
            // Of these four samples only the first is a sync sample, and so the only place where
            // play may enter.
            EXPECT_EQ(rec.info.entry, n == 1 ? 1u : 0u) << c.name << n;
            EXPECT_EQ(rec.info.auNum, 1u);
        }
    }
}

// Drains the list and gives each record as a letter: A access unit (with its sample number
// taken from the size), P parameter sets, E PI end, X error.
std::string Drain(Movie& movie, BaseList& list, std::vector<const Mp4VideoReadInfo*>* p_records = nullptr) {
    std::string out;
    while (list.GetNum() > 0) {
        void* p = nullptr;
        UInt32 size = 0;
        EXPECT_EQ(list.Get(0, &p, &size), 0u);
        const auto* rec = static_cast<const Mp4VideoReadInfo*>(p);
        // The pointers lead into the ring, not the list, so they stay usable after Del until the
        // reader writes those slots again.
        if (p_records != nullptr) p_records->push_back(rec);
        switch (rec->info.infoType) {
        case mp4rec::kAccessUnit: out += std::to_string(rec->info.auDataLength - 499) + " "; break;
        case mp4rec::kAvcParamSets: out += "P "; break;
        case mp4rec::kPiEnd: out += "E "; break;
        default: out += "X "; break;
        }
        EXPECT_EQ(list.Del(1), 0u);
    }
    (void)movie;
    return out;
}

// Each entry of the list is a BaseList made with new, whose entries are blocks made with new[].
// Both belong to whoever takes them from the list, so a test that has played from a start with
// parameter sets calls this before it ends.
void FreeOutBand(BaseList& outBand) {
    while (outBand.GetNum() > 0) {
        void* p = nullptr;
        UInt32 size = 0;
        ASSERT_EQ(outBand.Get(0, &p, &size), 0u);
        auto* blocks = static_cast<BaseList*>(p);
        for (UInt32 i = 0; i < blocks->GetNum(); ++i) {
            void* b = nullptr;
            UInt32 n = 0;
            ASSERT_EQ(blocks->Get(i, &b, &n), 0u);
            delete[] static_cast<UInt8*>(b);
        }
        // The blocks have to go first, since this list is the only holder of their addresses.
        delete blocks;
        ASSERT_EQ(outBand.Del(1), 0u);
    }
}

TEST(Mp4VideoTrackReader, NormalPlayGivesUnitsWithThePiEndAfterEachGroup) {
    VideoSpec spec;
    spec.frames = 20;
    spec.gop = 6;            // sync samples 1, 7, 13, 19
    spec.chunk = 9;
    spec.gapBefore = 9;      // the unit ends after sample 9
    Movie movie(spec);
    BaseList list(64);
    Mp4VideoReadInfo ring[64] = {};
    Mp4VideoRecordRing r = movie.Ring();
    r.list = &list;
    r.ring = ring;
    r.size = 64;
    auto reader = movie.Reader(2, &r);
    ASSERT_EQ(reader->Init(), 0u);
    UInt32 sync = 0, ptm = 0;
    ASSERT_EQ(reader->SetPlayStart(0, 0, 0, false, &sync, &ptm), 0u);

    struct Turn {
        std::string records;
        UInt32 offsetSample, bytes;
        bool needVpi, videoEnd;
        UInt32 startPtm, endPtm, piFirst, piLast;
    };
    // Adds up the written sizes: samples 1 to 9 have 500 to 508 bytes, together 4536.
    auto bytesOf = [](UInt32 from, UInt32 to) {
        UInt32 b = 0;
        for (UInt32 n = from; n <= to; ++n) b += 499 + n;
        return b;
    };
    // The first unit stops at the gap in front of sample 10. It holds the full group 1 to 6 and
    // the beginning of the group 7 to 12, so the PI end goes behind 6 and the end time is 6 *
    // 3003. The PI left open starts at sample 7 and is closed by the second unit, which is why
    // that unit's start time lies before its own first sample.
    const Turn turns[] = {
        {"P 1 2 3 4 5 6 E 7 8 9 ", 1, bytesOf(1, 9), true, false, 0, 6 * 3003, 1, 6},
        // Only the last group's end of a unit is marked: here the track's.
        {"10 11 12 13 14 15 16 17 18 19 20 E ", 10, bytesOf(10, 20), true, true, 6 * 3003, 20 * 3003, 7, 20},
    };
    for (const Turn& t : turns) {
        UInt32 offset = 0, size = 0, start = 0, end = 0, piOffset = 0;
        bool needVpi = false, videoEnd = false;
        ASSERT_EQ(reader->MakeVideoReadInfo(&offset, &size, &start, &end, &piOffset, &needVpi, &videoEnd), 0u);
        std::vector<const Mp4VideoReadInfo*> records;
        EXPECT_EQ(Drain(movie, list, &records), t.records);
        // A unit is one unbroken run of bytes, so the file position of its first sample and the
        // byte count describe the whole read.
        EXPECT_EQ(offset, static_cast<UInt32>(movie.Sample(t.offsetSample).m_offset));
        EXPECT_EQ(size, t.bytes);
        EXPECT_EQ(needVpi, t.needVpi);
        EXPECT_EQ(videoEnd, t.videoEnd);
        EXPECT_EQ(start, t.startPtm);
        EXPECT_EQ(end, t.endPtm);
        EXPECT_EQ(reader->StartPiSampleNo(), t.piFirst);
        EXPECT_EQ(reader->EndPiSampleNo(), t.piLast);
        EXPECT_EQ(reader->LastStreamSize(), t.bytes);
        if (t.offsetSample == 1) {
            // The parameter record: both sets ahead of the first sync sample, its times.
            EXPECT_EQ(records[0]->outBandIndex, 0u);
            EXPECT_EQ(records[0]->info.auDataLength, 28u);
            // Both times are flagged here although they are equal, unlike for an access unit,
            // where equal times give 2.
            EXPECT_EQ(records[0]->info.flags, 3u << 2);
            EXPECT_EQ(records[0]->info.entry, 1u);
            EXPECT_EQ(records[0]->info.dts31_0, records[1]->info.dts31_0);
        }
    }
    ASSERT_EQ(movie.m_outBand.GetNum(), 1u) << "one description, announced once";
    void* p = nullptr;
    UInt32 size = 0;
    ASSERT_EQ(movie.m_outBand.Get(0, &p, &size), 0u);
    EXPECT_EQ(size, 28u);
    // One block for the sequence set and one for the picture set; the size listed with them is
    // their sum.
    EXPECT_EQ(static_cast<BaseList*>(p)->GetNum(), 2u);
    FreeOutBand(movie.m_outBand);
}

TEST(Mp4VideoTrackReader, SkipPlayGivesSyncSamplesToTheEnds) {
    VideoSpec spec;  // 45 pictures, sync samples 1, 16, 31
    struct SkipCase {
        const char* name;
        Int32 skip;
        UInt64 start;
        bool lastFullFrame;
        std::vector<std::string> turns;  // the records of each turn; the last one ends the video
    };
    // A skip of 45045 ticks moves one group a turn, and a turn gives a single sync sample closed
    // by a PI end. Backward from sample 16, SetPlayStart sets reading ahead at 31, so the first
    // turn steps back onto 16 itself and the next onto 1. With lastFullFrame the final turn goes
    // on to sample 45. The parameter sets come with the first turn only.
    const SkipCase cases[] = {
        {"forward", 45045, 0, false, {"P 1 E ", "16 E ", "31 E "}},
        {"backward", -45045, 20 * 3003, false, {"P 16 E ", "1 E "}},
        {"forward to the last group in full", 45045, 0, true,
         {"P 1 E ", "16 E ", "31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 E "}},
    };
    for (const SkipCase& c : cases) {
        Movie movie(spec);
        auto reader = movie.Reader();
        ASSERT_EQ(reader->Init(), 0u) << c.name;
        UInt32 sync = 0, ptm = 0;
        ASSERT_EQ(reader->SetPlayStart(c.skip, 1, c.start, c.lastFullFrame, &sync, &ptm), 0u) << c.name;
        for (size_t i = 0; i < c.turns.size(); ++i) {
            UInt32 offset = 0, size = 0, start = 0, end = 0, piOffset = 0;
            bool needVpi = false, videoEnd = false;
            const UInt32 r = reader->MakeVideoReadInfo(&offset, &size, &start, &end, &piOffset, &needVpi, &videoEnd);
            ASSERT_EQ(r, 0u) << c.name << i;
            EXPECT_EQ(Drain(movie, movie.m_list), c.turns[i]) << c.name << i;
            EXPECT_TRUE(needVpi) << c.name << i;
            // The end is reported together with the last records, not by an extra empty turn.
            EXPECT_EQ(videoEnd, i + 1 == c.turns.size()) << c.name << i;
            if (c.skip > 0) EXPECT_LT(start, end) << c.name << i;
            else EXPECT_GT(end, start) << c.name << i;
        }
        FreeOutBand(movie.m_outBand);
    }
}

// A size the file cannot hold (the library's answer for an unreadable entry is 0xFFFFFFFF)
// ends the unit with an error record instead of a byte count that wrapped past 2^32.
TEST(Mp4VideoTrackReader, ASampleBeyondTheFilesRangeFailsItsUnit) {
    VideoSpec spec;
    spec.frames = 20;
    spec.gop = 6;
    // Counted from 0, so this is sample 3: two good samples of the same unit come before it.
    spec.damagedSample = 2;
    // Added to the 1001 bytes of samples 1 and 2 in 32 bits, this size would give 1000, a
    // believable but wrong length.
    spec.damagedSize = 0xFFFFFFFF;
    Movie movie(spec);
    auto reader = movie.Reader();
    ASSERT_EQ(reader->Init(), 0u);
    UInt32 sync = 0, ptm = 0;
    ASSERT_EQ(reader->SetPlayStart(0, 0, 0, false, &sync, &ptm), 0u);
    UInt32 offset = 0, size = 0, start = 0, end = 0, piOffset = 0;
    bool needVpi = false, videoEnd = false;
    std::vector<UInt32> levels;
    {
        // The failure's event record names the AVC reader's level.
        LogCapture capture;
        EXPECT_EQ(reader->MakeVideoReadInfo(&offset, &size, &start, &end, &piOffset, &needVpi, &videoEnd), kNo);
        // The 32-bit code is split over two 16-bit fields of the event record, the high half
        // first; the field in front of them is the level collected here.
        for (const auto& r : capture.Records(104))
            if (r[1] == (kNo >> 16) && r[2] == (kNo & 0xFFFF)) levels.push_back(r[0]);
    }
    // Comparing the whole vector also demands that the failure is logged exactly once.
    EXPECT_EQ(levels, std::vector<UInt32>{0x400});
    EXPECT_EQ(Drain(movie, movie.m_list), "P 1 2 X ") << "the records made, then the error";
    // Samples 1 and 2 are already in the list, but the position does not move past them, so
    // another call would begin the unit again from its first sample.
    EXPECT_EQ(reader->NextSampleNo(), 1u) << "the state stays at the last good unit";
    // The parameter sets were handed out before the unit failed, so their blocks have to be freed
    // in this case as well.
    FreeOutBand(movie.m_outBand);
}

}  // namespace mp4_video_track_reader_test
