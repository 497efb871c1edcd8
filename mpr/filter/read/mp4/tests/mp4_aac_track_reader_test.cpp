// The AAC track reader on a camera movie that the MP4 library writes into memory and reads
// back: start frames, interleave units with their PI ends, the end of the audio, a full list.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mp4lib/testfile/mp4_test_file.h"
#include "mp4lib/testfile/mp4_test_util.h"
#include "mpr/filter/read/mp4/mp4_aac_audio_track_for_reader.h"
#include "mpr/utils/mpr_util_lock.h"

namespace mp4_aac_track_reader_test {

// 100 pictures in chunks of 15, each chunk followed by the AAC frames (1024 at 48 kHz) of
// its time: 23 frames after the first chunk, 46 after the second.
class CameraMovie {
public:
    // A non-zero `audioFrameSize` overwrites the audio track's common frame size after writing.
    explicit CameraMovie(UInt32 audioFrameSize = 0) {
        Mp4TestFile written;
        qmf_Handle* handle = nullptr;
        mp4_ApCm_NewMovie(&handle);
        mp4_ApCm_SetFileDes(handle, &written);
        mp4test::CameraTracks tracks;
        UInt32 r = mp4test::build_camera_movie(handle, &tracks);
        UInt64 header = 0;
        mp4_ApRc_GetFileHeaderSize(handle, &header);
        const UInt64 bytes = mp4test::add_camera_samples(tracks, 100, header + 8);
        const qmf_DateTime when{0, 0, 0, 1, 1, 2012};
        UInt64 moov = 0, media = 0;
        if (r == 0) r = mp4_ApRc_GetAtomPosition(handle, 1, bytes, &moov, &media);
        if (r == 0) r = mp4_ApRc_WriteMovieRes(handle, 0, moov, media, bytes, &when, &when);
        mp4_ApCm_DeleteMovie(handle);
        EXPECT_EQ(r, 0u) << "writing the movie";
        std::vector<UInt8> image = written.Bytes();
        if (audioFrameSize != 0) DamageAudioFrameSize(&image, audioFrameSize);
        m_file.Assign(image);
        m_file.SetReadMode(true);
        mp4_ApCm_NewMovie(&mp_handle);
        mp4_ApCm_SetFileDes(mp_handle, &m_file);
        UInt32 status = 0;
        EXPECT_EQ(mp4_ApPs_ReadMovieRes(mp_handle, &status, 3), 0u);
        EXPECT_EQ(mp4_ApPs_GetTrack(mp_handle, 2, &mp_audio), 0u);
    }
    ~CameraMovie() { mp4_ApCm_DeleteMovie(mp_handle); }
    CameraMovie(const CameraMovie&) = delete;
    CameraMovie& operator=(const CameraMovie&) = delete;
    qmf_Track* Audio() const { return mp_audio; }

private:
    // The second size table is the audio track's; its frames share one size.
    static void DamageAudioFrameSize(std::vector<UInt8>* bytes, UInt32 size) {
        const UInt8 tag[4] = {'s', 't', 's', 'z'};
        int seen = 0;
        for (size_t i = 0; i + 12 <= bytes->size(); ++i) {
            if (std::memcmp(bytes->data() + i, tag, 4) != 0 || ++seen < 2) continue;
            UInt8* common = bytes->data() + i + 8;
            for (int k = 0; k < 4; ++k) common[k] = static_cast<UInt8>(size >> (24 - 8 * k));
            return;
        }
        ADD_FAILURE() << "no audio size table";
    }

    Mp4TestFile m_file;
    qmf_Handle* mp_handle = nullptr;
    qmf_Track* mp_audio = nullptr;
};

struct Reader {
    explicit Reader(const CameraMovie& movie, UInt32 listCapacity = 200)
        : list(listCapacity), ring(256), track(movie.Audio(), true, 90000, {&list, ring.data(), 256, &lock}) {}
    const Mp4AudioReadInfo& Record(UInt32 i) const {
        void* p = nullptr;
        UInt32 size = 0;
        EXPECT_EQ(list.Get(i, &p, &size), 0u);
        EXPECT_EQ(size, sizeof(Mp4AudioReadInfo));
        return *static_cast<const Mp4AudioReadInfo*>(p);
    }
    BaseList list;
    std::vector<Mp4AudioReadInfo> ring;
    MprUtil_Lock lock;
    Mp4AacAudioTrackForReader track;
};

struct Unit {
    UInt32 result, offset, size, startPtm, endPtm;
    bool needApi, audioEnd;
};
Unit Read(Reader& r, UInt32 piEnd, UInt32 interleaveEnd) {
    Unit u{};
    u.result = r.track.MakeAudioReadInfo(piEnd, interleaveEnd, &u.offset, &u.size, &u.startPtm, &u.endPtm, &u.needApi,
                                         &u.audioEnd);
    return u;
}

TEST(Mp4AacTrackReader, InitAndStartFrames) {
    CameraMovie movie;
    Reader r(movie);
    ASSERT_EQ(r.track.Init(), 0u);
    EXPECT_EQ(r.track.MediaTimeScale(), 48000u);
    EXPECT_EQ(r.track.SampleRate(), 48000u);
    EXPECT_EQ(r.track.ChannelCount(), 2u);
    EXPECT_EQ(r.track.FirstSampleDuration(), 1024u);
    EXPECT_EQ(r.track.CheckInitialEmpty(30000, 1001), r.track.InitialEmpty() < 3003 ? 0u : 0x54003002u);

    struct StartCase {
        const char* name;
        UInt32 start;  // movie time scale (90 kHz)
        UInt32 result, sample, ptm;
    };
    const UInt32 e = r.track.InitialEmpty();
    const StartCase cases[] = {
        {"the beginning", 0, 0, 1, e},
        {"a frame's start", e + 1920, 0, 2, e + 1920},
        // The first frame (a priming frame the picture's empty edit waits for) is kept whole.
        {"inside the first frame", e + 1000, 0, 1, e},
        {"inside the second frame", e + 1920 + 10, 0, 3, e + 2 * 1920},
        {"inside the tenth frame", e + 9 * 1920 + 10, 0, 11, e + 10 * 1920},
        {"past the audio", 100 * 90000, 0x54003021, 0, 0},
    };
    for (const StartCase& c : cases) {
        UInt32 sample = 0, ptm = 0;
        ASSERT_EQ(r.track.SetPlayStart(0, c.start, 0x10000, &sample, &ptm), c.result) << c.name;
        if (c.result != 0) continue;
        EXPECT_EQ(sample, c.sample) << c.name;
        EXPECT_EQ(ptm, c.ptm) << c.name;
        EXPECT_EQ(r.track.NextSampleNo(), c.sample) << c.name;
        EXPECT_EQ(r.track.EndMovieTimePtm(), c.ptm) << c.name;
    }
}

TEST(Mp4AacTrackReader, UnitsFollowTheFileAndTheAudioEndsOnce) {
    CameraMovie movie;
    Reader r(movie);
    ASSERT_EQ(r.track.Init(), 0u);
    ASSERT_EQ(r.track.InitialEmpty(), 0u) << "the times below start at 0";
    UInt32 sample = 0, ptm = 0;
    ASSERT_EQ(r.track.SetPlayStart(0, 0, 0x10000, &sample, &ptm), 0u);

    // The first unit is the run of 23 frames behind the first video chunk; the PI ends there.
    Unit u = Read(r, 23, 1000);
    ASSERT_EQ(u.result, 0u);
    EXPECT_EQ(u.size, 23u * 371);
    EXPECT_TRUE(u.needApi);
    EXPECT_FALSE(u.audioEnd);
    EXPECT_EQ(u.startPtm, 0u);
    EXPECT_EQ(u.endPtm, 23u * 1920);
    ASSERT_EQ(r.list.GetNum(), 24u);
    for (UInt32 i = 0; i < 23; ++i) {
        const Mp4AudioReadInfo& rec = r.Record(i);
        EXPECT_EQ(rec.info.infoType, 0u);
        EXPECT_EQ(rec.info.auDataLength, 371u);
        EXPECT_EQ(rec.info.pts31_0, i * 1920 + 0x10000) << i;
        EXPECT_EQ(rec.info.flags, 2u << 2);
        EXPECT_EQ(rec.info.auNum, 1u);
    }
    EXPECT_EQ(r.Record(23).info.infoType, 3u);
    EXPECT_EQ(r.track.NextSampleNo(), 24u);

    // The interleave end asked for stops a run early; the PI end one past it comes first
    // in the next turn.
    ASSERT_EQ(r.list.Clear(), 0u);
    u = Read(r, 30, 29);
    ASSERT_EQ(u.result, 0u);
    EXPECT_EQ(u.size, 6u * 371);
    EXPECT_FALSE(u.needApi);
    EXPECT_EQ(r.list.GetNum(), 6u);
    EXPECT_EQ(r.track.NextSampleNo(), 30u);

    // Read the rest with no PI end asked: one PI end, at the audio's end, and nothing after.
    ASSERT_EQ(r.list.Clear(), 0u);
    UInt32 frames = 0, piEnds = 0, turns = 0;
    do {
        u = Read(r, 0, 0xFFFFFFFF);
        ASSERT_EQ(u.result, 0u);
        for (UInt32 i = 0; i < r.list.GetNum(); ++i) {
            const UInt8 type = r.Record(i).info.infoType;
            frames += type == 0;
            piEnds += type == 3;
        }
        ASSERT_EQ(r.list.Clear(), 0u);
        ASSERT_LT(++turns, 20u);
    } while (!u.audioEnd);
    EXPECT_EQ(frames, r.track.SampleCount() - 29);
    EXPECT_EQ(piEnds, 1u);
    EXPECT_TRUE(u.needApi);
    EXPECT_EQ(r.track.NextSampleNo(), r.track.SampleCount() + 1);
    u = Read(r, 0, 0xFFFFFFFF);
    EXPECT_EQ(u.result, 0u);
    EXPECT_TRUE(u.audioEnd);
    EXPECT_EQ(u.size, 0u);
    EXPECT_EQ(r.list.GetNum(), 0u) << "a turn after the end reads nothing";
}

TEST(Mp4AacTrackReader, AFullListEndsTheTurnAtTheLastGoodUnit) {
    CameraMovie movie;
    Reader r(movie, 5);
    ASSERT_EQ(r.track.Init(), 0u);
    UInt32 sample = 0, ptm = 0;
    ASSERT_EQ(r.track.SetPlayStart(0, 0, 0x10000, &sample, &ptm), 0u);
    const Unit u = Read(r, 23, 1000);
    EXPECT_EQ(u.result, 0x54001002u) << "not even the error record fits";
    EXPECT_EQ(u.size, 0u);
    EXPECT_EQ(r.track.NextSampleNo(), 1u);
    EXPECT_EQ(r.track.MediaTimeOffset(), 0u);
    ASSERT_EQ(r.list.Clear(), 0u);
    // With room again the same unit is read whole.
    Reader roomy(movie);
    ASSERT_EQ(roomy.track.Init(), 0u);
    ASSERT_EQ(roomy.track.SetPlayStart(0, 0, 0, &sample, &ptm), 0u);
    EXPECT_EQ(Read(roomy, 23, 1000).size, 23u * 371);
}

// Frames whose bytes pass the file's 32-bit range end the turn with an error record; the
// unit's byte count does not wrap into a short read.
TEST(Mp4AacTrackReader, FramesBeyondTheFilesRangeGiveAnErrorRecord) {
    CameraMovie movie(0xFFFFFFF0);
    Reader r(movie);
    ASSERT_EQ(r.track.Init(), 0u);
    UInt32 sample = 0, ptm = 0;
    ASSERT_EQ(r.track.SetPlayStart(0, 0, 0x10000, &sample, &ptm), 0u);
    const Unit u = Read(r, 23, 1000);
    EXPECT_EQ(u.result, 0u) << "the error record is listed";
    EXPECT_EQ(u.size, 0u);
    ASSERT_EQ(r.list.GetNum(), 1u);
    EXPECT_EQ(r.Record(0).info.infoType, 4u);
    EXPECT_EQ(r.track.NextSampleNo(), 1u) << "the state stays at the last good unit";
}

}  // namespace mp4_aac_track_reader_test
