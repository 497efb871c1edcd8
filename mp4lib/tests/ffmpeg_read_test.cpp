// Files made by ffmpeg, read for editing: every sample's size, position, sync flag and
// times agree with what ffprobe reports for its packets.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "mp4lib/testfile/mp4_test_util.h"

namespace {

// One packet line of ffprobe's output. m_stream counts from 0, so it equals a track's index in the
// movie and is one less than the number mp4_ApPs_GetTrack takes; m_pts and m_dts are signed
// because an edit can push the first times below zero.
struct Packet {
    int m_stream;
    Int64 m_pts;
    Int64 m_dts;
    UInt64 m_size;
    UInt64 m_pos;
    bool m_key;
};

// Returns the packets of all streams in the order ffprobe prints them, so callers pick out one
// stream by m_stream and rely on the order within it being sample order. Output without a usable
// line gives an empty vector.
std::vector<Packet> probe_packets(const std::string& path) {
    std::vector<Packet> packets;
    // The p=0 option drops the section name, so each line starts directly with the stream index,
    // as the scan below expects.
    mp4test::Output out = mp4test::run("ffprobe -v error -show_entries packet=stream_index,pts,dts,size,pos,flags -of csv=p=0 " + path);
    std::istringstream lines(out.m_text);
    std::string line;
    while (std::getline(lines, line)) {
        Packet p{};
        char flags[16] = {};
        long long pts = 0, dts = 0;
        unsigned long long size = 0, pos = 0;
        // All six fields have to convert, so a line with N/A for a time or a position is left out.
        // For example "0,1024,0,873,48,K__" gives stream 0, pts 1024, dts 0, size 873, position 48
        // and a key packet. The width 15 leaves room for the terminator in flags.
        if (std::sscanf(line.c_str(), "%d,%lld,%lld,%llu,%llu,%15s", &p.m_stream, &pts, &dts, &size, &pos, flags) != 6)
            continue;
        p.m_pts = pts;
        p.m_dts = dts;
        p.m_size = size;
        p.m_pos = pos;
        p.m_key = flags[0] == 'K';
        packets.push_back(p);
    }
    return packets;
}

// The media time of the track's first non-empty edit (0 without edits).
Int64 edit_media_time(qmf_Track* track) {
    const qmf_Elst& list = track->m_edts.m_elst;
    // An empty edit has media time -1, which arrives here as the unsigned 0xFFFFFFFF and is
    // recognised after the cast. With entries of media time -1 and then 1024 the result is 1024,
    // which callers subtract from decode times, because ffprobe reports times with the edit list
    // applied.
    for (UInt32 i = 0; i < list.m_entryCount; ++i) {
        UInt32 media = 0;
        qmf_GetEditEntryValue(&list, i, 1, &media);
        if (static_cast<Int32>(media) != -1) return static_cast<Int32>(media);
    }
    return 0;
}

// The parameter is a string of extra ffmpeg arguments that shapes the file under test; the empty
// string means the plain call.
class FfmpegReadTest : public testing::TestWithParam<const char*> {};

// Compares the sample tables as loaded for editing, expanded to one record per sample, with the
// packets of the stream of the same index.
TEST_P(FfmpegReadTest, SamplesMatchFfprobePackets) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    std::string path = mp4test::ffmpeg_file(GetParam());
    ASSERT_FALSE(path.empty());
    Mp4TestFile file;
    ASSERT_TRUE(file.Load(path));
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    ASSERT_EQ(mp4_ApCm_SetFileDes(handle, &file), 0u);
    UInt32 status = 0;
    // The editing read brings the tables into memory, which Mp4ExpandSamples needs below. On
    // failure the status bits are printed in hex.
    ASSERT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 1), 0u) << std::hex << status;
    qmf_Movie* movie = handle->mp_movie;
    ASSERT_EQ(movie->m_trackCount, 2u);
    std::vector<Packet> packets = probe_packets(path);
    // Without packets the comparison would have nothing to stand on, so an empty ffprobe result
    // ends the test here.
    ASSERT_FALSE(packets.empty());
    for (UInt32 index = 0; index < movie->m_trackCount; ++index) {
        qmf_Track* track = qmf_GetTrack(movie, index);
        std::vector<Mp4Sample> samples = Mp4ExpandSamples(track);
        std::vector<Packet> mine;
        for (const Packet& p : packets) {
            if (p.m_stream == static_cast<int>(index)) mine.push_back(p);
        }
        // This has to stop the test, not just record a failure, since the loop below indexes mine
        // by the sample count.
        ASSERT_EQ(samples.size(), mine.size()) << "track " << index;
        Int64 shift = edit_media_time(track);
        for (size_t i = 0; i < samples.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "track " << index << " sample " << i);
            EXPECT_EQ(samples[i].m_size, mine[i].m_size);
            EXPECT_EQ(samples[i].m_offset, mine[i].m_pos);
            EXPECT_EQ(samples[i].m_sync, mine[i].m_key);
            // Decode times in the file start at 0, while ffprobe's start at minus the edit's media
            // time. With a shift of 1024 the first sample gets dts 0 - 1024 = -1024, and a
            // composition offset of 1024 brings its pts to 0.
            Int64 dts = static_cast<Int64>(samples[i].m_decodeTime) - shift;
            EXPECT_EQ(dts, mine[i].m_dts);
            EXPECT_EQ(dts + samples[i].m_compositionOffset, mine[i].m_pts);
        }
    }
    mp4_ApCm_DeleteMovie(handle);
}

// The public queries answer the same: for each packet its sample by number, and by its
// decode time the sample of that size, key flag and composition time.
TEST_P(FfmpegReadTest, LookupsMatchFfprobePackets) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    std::string path = mp4test::ffmpeg_file(GetParam());
    ASSERT_FALSE(path.empty());
    Mp4TestFile file;
    ASSERT_TRUE(file.Load(path));
    // Read for editing (the tables in memory) and for playback (their entries on demand).
    for (bool playback : {false, true}) {
        // Each way of reading gets its own handle, so nothing loaded by the editing read can
        // answer for the playback read; the Mp4TestFile is shared by both.
        SCOPED_TRACE(playback ? "playback read" : "editing read");
        qmf_Handle* handle = nullptr;
        ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
        ASSERT_EQ(mp4_ApCm_SetFileDes(handle, &file), 0u);
        UInt32 status = 0;
        // Both calls return 0 on success and fill the same status word, so one assertion covers
        // them.
        ASSERT_EQ(playback ? mp4_ApPs_ReadMovieRes(handle, &status, 3) : mp4_ApPs_ReadMovieResForEdit(handle, &status, 1), 0u)
            << std::hex << status;
        UInt16 tracks = 0;
        ASSERT_EQ(mp4_ApPs_GetTrackCount(handle, &tracks), 0u);
        ASSERT_EQ(tracks, 2u);
        std::vector<Packet> packets = probe_packets(path);
        // Track numbers count from 1 here and stream indexes from 0, hence the number - 1 in the
        // filter below.
        for (UInt32 number = 1; number <= tracks; ++number) {
            qmf_Track* track = nullptr;
            ASSERT_EQ(mp4_ApPs_GetTrack(handle, number, &track), 0u);
            std::vector<Packet> mine;
            for (const Packet& p : packets) {
                if (p.m_stream == static_cast<int>(number - 1)) mine.push_back(p);
            }
            UInt32 count = 0;
            ASSERT_EQ(mp4_ApPs_GetSampleCount(track, &count), 0u);
            // Equal counts are a precondition of the loop, which reads mine[s - 1] for every s up
            // to count.
            ASSERT_EQ(count, mine.size());
            const Int64 shift = edit_media_time(track);
            // Sample numbers start at 1, so 0 can stand for no keyframe seen yet. It is updated
            // only after the backward search from the current keyframe has been checked.
            UInt32 lastKey = 0;
            for (UInt32 s = 1; s <= count; ++s) {
                SCOPED_TRACE(testing::Message() << "track " << number << " sample " << s);
                const Packet& p = mine[s - 1];
                qmf_SampleInfo info{};
                ASSERT_EQ(mp4_ApPs_GetSampleInfo(track, s, 1, &info), 0u);
                EXPECT_EQ(info.m_size, p.m_size);
                EXPECT_EQ(info.m_offset, p.m_pos);
                EXPECT_EQ(info.m_sync != 0, p.m_key);
                UInt32 dts = 0, duration = 0;
                ASSERT_EQ(mp4_ApPs_GetSampleTime(track, s, &dts, &duration), 0u);
                EXPECT_EQ(Int64{dts} - shift, p.m_dts);
                // The info holds the composition offset as an unsigned value; the cast to Int32
                // restores a negative one before it is widened and added.
                EXPECT_EQ(Int64{dts} - shift + static_cast<Int32>(info.m_compositionOffset), p.m_pts);
                UInt32 found = 0, sync = 0, offset = 0;
                // The lookup takes the track's own decode time, before the edit shift. Since dts
                // is exactly where sample s starts, the answer has to be s itself with an offset
                // of 0 into the sample.
                ASSERT_EQ(mp4_ApPs_GetSampleAtTime(track, dts, &found, 1, &sync, &offset), 0u);
                EXPECT_EQ(found, s);
                EXPECT_EQ(offset, 0u);
                EXPECT_EQ(sync != 0, p.m_key);
                if (p.m_key) {
                    // The previous keyframe is the backward sync neighbour of this one.
                    UInt32 before = 0, distance = 0;
                    // Direction 0 searches backwards and does not count the starting sample. With
                    // keyframes at 1 and 31, a search from 31 gives 1, and a search from 1 has no
                    // answer and returns QMF_ERCD_MOVIE_NOSAMPLE.
                    UInt32 r = mp4_ApPs_GetSyncSample(track, s, 0, &before, &distance);
                    if (lastKey == 0) {
                        EXPECT_EQ(r, QMF_ERCD_MOVIE_NOSAMPLE);
                    } else {
                        ASSERT_EQ(r, 0u);
                        EXPECT_EQ(before, lastKey);
                    }
                    lastKey = s;
                }
            }
        }
        mp4_ApCm_DeleteMovie(handle);
    }
}

// The baseline profile has no B pictures, so it covers files whose pictures are not reordered, and
// faststart puts the movie box before the media, which changes every sample offset.
INSTANTIATE_TEST_SUITE_P(Profiles, FfmpegReadTest,
                         testing::Values("", "-profile:v baseline", "-movflags +faststart"));

}  // namespace

namespace {

// ffmpeg's High-profile configuration ends with extension bytes after the counted sets;
// they are kept and written back.
TEST(FfmpegAvcConfig, ExtensionBytesAreKeptAndWrittenBack) {
    // Reads a movie, writes its movie box to a second, empty file, reads that back and compares
    // the configuration records of the first track.
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    std::string path = mp4test::ffmpeg_file("");
    ASSERT_FALSE(path.empty());
    Mp4TestFile file, copy;
    ASSERT_TRUE(file.Load(path));
    qmf_Handle* handle = nullptr;
    mp4_ApCm_NewMovie(&handle);
    mp4_ApCm_SetFileDes(handle, &file);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 1), 0u);
    const qmf_AvcC* read = qmf_GetTrack(handle->mp_movie, 0)->m_stsd.mp_first->mp_avcC;
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->m_extensionLength, 4u);
    // The bytes and the size are copied out because read points into the movie, which is deleted
    // before the comparison.
    std::vector<UInt8> extension(read->mp_extension, read->mp_extension + 4);
    const UInt32 size = read->m_size;
    // From here the handle works on the empty copy, so the movie box is written there and the
    // source stays as it was. The copy then holds no media, which is enough for reading the movie
    // box back.
    mp4_ApCm_SetFileDes(handle, &copy);
    ASSERT_EQ(mp4_ApRc_WriteMoovAt(handle, 0, 0, nullptr, nullptr), 0u);
    mp4_ApCm_DeleteMovie(handle);
    // A fresh handle makes sure that the configuration compared below comes from the written bytes
    // and not from the structures of the first read.
    mp4_ApCm_NewMovie(&handle);
    mp4_ApCm_SetFileDes(handle, &copy);
    ASSERT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 1), 0u) << std::hex << status;
    const qmf_AvcC* back = qmf_GetTrack(handle->mp_movie, 0)->m_stsd.mp_first->mp_avcC;
    ASSERT_EQ(back->m_extensionLength, 4u);
    EXPECT_EQ(std::vector<UInt8>(back->mp_extension, back->mp_extension + 4), extension);
    // An equal record size shows that the extension is still counted in the size after the round
    // trip.
    EXPECT_EQ(back->m_size, size);
    mp4_ApCm_DeleteMovie(handle);
}

}  // namespace

namespace {

// Fragmented files made by ffmpeg: every packet through the fragment windows of both reads,
// with at most two fragments held at any time.
class FfmpegFragmentTest : public testing::TestWithParam<const char*> {};

// Walks each track in order and then looks every sample up by time, for both ways of reading,
// while watching how many fragments the movie holds. A keyframe every 30 pictures over four
// seconds gives several fragments, so the window has to move.
TEST_P(FfmpegFragmentTest, FragmentedSamplesMatchFfprobePackets) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    std::string path = mp4test::ffmpeg_file(std::string("-g 30 -movflags ") + GetParam(), 4.0);
    ASSERT_FALSE(path.empty());
    Mp4TestFile file;
    ASSERT_TRUE(file.Load(path));
    std::vector<Packet> packets = probe_packets(path);
    for (bool playback : {false, true}) {
        SCOPED_TRACE(playback ? "playback read" : "editing read");
        qmf_Handle* handle = nullptr;
        ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
        ASSERT_EQ(mp4_ApCm_SetFileDes(handle, &file), 0u);
        UInt32 status = 0;
        ASSERT_EQ(playback ? mp4_ApPs_ReadMovieRes(handle, &status, 3) : mp4_ApPs_ReadMovieResForEdit(handle, &status, 1),
                  0u)
            << std::hex << status;
        EXPECT_NE(status & QMF_RDST_FRAGMENTS, 0u);
        // The highest number of loaded fragments seen after any query of either track; it is
        // checked once both tracks are done.
        UInt32 mostLoaded = 0;
        for (UInt32 number = 1; number <= 2; ++number) {
            qmf_Track* track = nullptr;
            ASSERT_EQ(mp4_ApPs_GetTrack(handle, number, &track), 0u);
            std::vector<Packet> mine;
            for (const Packet& p : packets) {
                if (p.m_stream == static_cast<int>(number - 1)) mine.push_back(p);
            }
            // Read-ahead as a player asks for it: at most one fragment each time.
            if (playback) {
                // Three requests in a row have to succeed, yet they must not pile up fragments:
                // the count stays within two, although the file has more to offer.
                for (int i = 0; i < 3; ++i) EXPECT_EQ(mp4_ApPs_LoadNextFragments(track), 0u);
                EXPECT_LE(handle->mp_movie->m_loadedFragments, 2u);
            }
            // In order, as a player reads, then each packet's decode time looked up.
            for (int pass = 0; pass < 2; ++pass) {
                for (UInt32 s = 1; s <= mine.size(); ++s) {
                    SCOPED_TRACE(testing::Message() << "track " << number << " sample " << s << " pass " << pass);
                    const Packet& p = mine[s - 1];
                    if (pass == 0) {
                        qmf_SampleInfo info{};
                        ASSERT_EQ(mp4_ApPs_GetSampleInfo(track, s, 0, &info), 0u);
                        EXPECT_EQ(info.m_size, p.m_size);
                        EXPECT_EQ(info.m_offset, p.m_pos);
                        EXPECT_EQ(info.m_sync != 0, p.m_key);
                        UInt32 dts = 0;
                        ASSERT_EQ(mp4_ApPs_GetSampleTime(track, s, &dts, nullptr), 0u);
                        // No edit shift is applied in this test, unlike the tests of unfragmented
                        // files, so the decode times must equal ffprobe's as they stand.
                        EXPECT_EQ(Int64{dts}, p.m_dts);
                        EXPECT_EQ(Int64{dts} + static_cast<Int32>(info.m_compositionOffset), p.m_pts);
                    } else {
                        UInt32 found = 0, sync = 0, offset = 0;
                        // The window works with unsigned 32-bit times, hence the cast; the first
                        // pass has already compared these decode times with the track's own
                        // unsigned ones.
                        ASSERT_EQ(mp4_ApPs_GetSampleAtTime(track, static_cast<UInt32>(p.m_dts), &found, 1, &sync, &offset),
                                  0u);
                        EXPECT_EQ(found, s);
                        EXPECT_EQ(sync != 0, p.m_key);
                    }
                    mostLoaded = std::max(mostLoaded, handle->mp_movie->m_loadedFragments);
                }
            }
            UInt32 count = 0;
            ASSERT_EQ(mp4_ApPs_GetSampleCount(track, &count), 0u);
            EXPECT_EQ(count, mine.size());
        }
        EXPECT_LE(mostLoaded, 2u);
        // The lower bound shows that fragments were really loaded, without which the upper bound
        // would hold trivially.
        EXPECT_GE(mostLoaded, 1u);
        mp4_ApCm_DeleteMovie(handle);
    }
}

// The default_base_moof flag makes data offsets count from the fragment's own moof, and
// skip_trailer leaves out the random access index at the end, so the reader also has to manage
// without one.
INSTANTIATE_TEST_SUITE_P(Flags, FfmpegFragmentTest,
                         testing::Values("frag_keyframe+empty_moov", "frag_keyframe+empty_moov+default_base_moof",
                                         "frag_keyframe+empty_moov+skip_trailer"));

}  // namespace

namespace {

// Big-endian bytes, as box fields are stored: 16 becomes 0, 0, 0, 16.
std::vector<UInt8> u32(UInt32 v) { return {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)}; }

// The top-level boxes of a file: {position, size, type}.
struct TopBox {
    UInt64 m_at;
    UInt32 m_size;
    std::string m_type;
};
// Steps from box to box by the 32-bit size in each header, so positions come out in ascending
// order. A box is listed as soon as its eight header bytes fit, even if its body runs past the end
// of the file.
std::vector<TopBox> top_boxes(const Mp4TestFile& file) {
    std::vector<TopBox> boxes;
    for (UInt64 at = 0; at + 8 <= file.Size();) {
        std::vector<UInt8> head = file.Bytes(at, 8);
        // Each byte is widened to UInt32 before the shift, because a byte of 0x80 or more moved up
        // by 24 does not fit a signed int.
        UInt32 size = (UInt32{head[0]} << 24) | (UInt32{head[1]} << 16) | (UInt32{head[2]} << 8) | head[3];
        boxes.push_back({at, size, std::string(head.begin() + 4, head.end())});
        // Sizes 0 (to the end of the file) and 1 (a 64-bit size follows) are special values in the
        // format. The walk ends after listing such a box; stepping on by 0 would never finish.
        if (size < 8) break;
        at += size;
    }
    return boxes;
}

// Reads every sample of both tracks for playback: the first failure, and the samples read.
UInt32 read_all(Mp4TestFile* file, UInt32* samples) {
    // After a failure the r == 0 conditions skip all later steps and end both loops, so the first
    // error code is the one returned, and the count holds the samples read up to that point.
    qmf_Handle* handle = nullptr;
    UInt32 status = 0, r = mp4_ApCm_NewMovie(&handle);
    if (r == 0) r = mp4_ApCm_SetFileDes(handle, file);
    if (r == 0) r = mp4_ApPs_ReadMovieRes(handle, &status, 3);
    *samples = 0;
    for (UInt32 n = 1; r == 0 && n <= 2; ++n) {
        qmf_Track* track = nullptr;
        r = mp4_ApPs_GetTrack(handle, n, &track);
        for (UInt32 s = 1; r == 0; ++s) {
            qmf_SampleInfo info{};
            r = mp4_ApPs_GetSampleInfo(track, s, 0, &info);
            // The end of a track is only known by asking for one sample too many. That answer is
            // turned back into success so that the next track is read; any other error stays in r.
            if (r == QMF_ERCD_SAMPLENO) {
                r = 0;
                break;
            }
            if (r == 0) ++*samples;
        }
    }
    mp4_ApCm_DeleteMovie(handle);
    return r;
}

// A box the reader does not know between two fragments is passed over: the fragments after
// it are still read, their samples where ffprobe finds them.
TEST(FfmpegFragmentOddities, ABoxBetweenFragmentsIsPassedOver) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    // With default_base_moof the offsets count from each moof, so the fragments after the inserted
    // box stay valid when they move 16 bytes further on.
    std::string path = mp4test::ffmpeg_file("-g 30 -movflags frag_keyframe+empty_moov+default_base_moof", 4.0);
    ASSERT_FALSE(path.empty());
    Mp4TestFile file;
    ASSERT_TRUE(file.Load(path));
    std::vector<TopBox> boxes = top_boxes(file);
    auto firstMoof = std::find_if(boxes.begin(), boxes.end(), [](const TopBox& b) { return b.m_type == "moof"; });
    ASSERT_NE(firstMoof, boxes.end());
    ASSERT_EQ((firstMoof + 1)->m_type, "mdat");
    // The end of the first mdat is the border between the first and the second fragment.
    const UInt64 insertAt = (firstMoof + 1)->m_at + (firstMoof + 1)->m_size;
    std::vector<UInt8> bytes = file.Bytes(), junk = u32(16);
    for (char c : std::string("junk")) junk.push_back(static_cast<UInt8>(c));
    // The size field and the type take 8 bytes, and 8 filler bytes bring the box to the 16 its
    // size field states.
    junk.resize(16, 0xEE);
    bytes.insert(bytes.begin() + static_cast<long>(insertAt), junk.begin(), junk.end());
    Mp4TestFile odd;
    odd.Assign(bytes);
    std::string oddPath = mp4test::scratch() + "/junk-between-fragments.mp4";
    // ffprobe needs a file on disk, while the reader works on the same bytes in memory.
    ASSERT_TRUE(odd.Save(oddPath));
    UInt32 samples = 0;
    ASSERT_EQ(read_all(&odd, &samples), 0u);
    EXPECT_EQ(samples, probe_packets(oddPath).size());
}

// A file cut inside its last fragment: the samples before it are read, the cut fragment is
// a format error, and nothing reads outside a box.
TEST(FfmpegFragmentOddities, AFileCutInsideItsLastFragment) {
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    // Without the trailer, the last moof and its mdat are the end of the file, so a cut inside
    // that moof removes only parts of the last fragment.
    std::string path = mp4test::ffmpeg_file("-g 30 -movflags frag_keyframe+empty_moov+skip_trailer", 4.0);
    ASSERT_FALSE(path.empty());
    Mp4TestFile file;
    ASSERT_TRUE(file.Load(path));
    std::vector<TopBox> boxes = top_boxes(file);
    auto lastMoof = std::find_if(boxes.rbegin(), boxes.rend(), [](const TopBox& b) { return b.m_type == "moof"; });
    ASSERT_NE(lastMoof, boxes.rend());
    UInt32 whole = 0;
    ASSERT_EQ(read_all(&file, &whole), 0u);
    // The cuts leave the 8-byte header and one byte more, half of the box, and all but its last 3
    // bytes. For a moof of 1000 bytes that is 9, 500 and 997 bytes; each time its header promises
    // more than the file has.
    for (UInt32 cut : {9u, lastMoof->m_size / 2, lastMoof->m_size - 3}) {
        Mp4TestFile shorter;
        shorter.Assign(file.Bytes(0, lastMoof->m_at + cut));
        UInt32 samples = 0;
        EXPECT_EQ(read_all(&shorter, &samples), QMF_ERCD_FORMAT) << cut;
        EXPECT_LT(samples, whole) << cut;
        // Video is track 1 and read_all stops at the first failure, so the error comes up after
        // three fragments of 30 pictures, 90 samples, before any audio is counted.
        EXPECT_GE(samples, 90u) << cut;  // the video of the three whole fragments before
    }
}

}  // namespace

namespace {

// ffmpeg's random access index (version-1 tfra) names, for each keyframe's time (ffmpeg
// writes its presentation time), the moof that holds it.
TEST(FfmpegFragmentOddities, TheRandomAccessIndexFindsEachKeyframesMoof) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    std::string path = mp4test::ffmpeg_file("-g 30 -movflags frag_keyframe+empty_moov", 4.0);
    ASSERT_FALSE(path.empty());
    Mp4TestFile file;
    ASSERT_TRUE(file.Load(path));
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    mp4_ApCm_SetFileDes(handle, &file);
    // The option has to be set before the movie is read, as it makes that read load the random
    // access index too; the status bit and mp_mfra below confirm it.
    ASSERT_EQ(mp4_ApCm_SetReadOption(handle, 0, 1), 0u);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieRes(handle, &status, 3), 0u) << std::hex << status;
    EXPECT_NE(status & QMF_RDST_FRAGINDEX, 0u);
    const auto* index = static_cast<const qmf_FragmentRandomAccess*>(handle->mp_movie->mp_mfra);
    ASSERT_NE(index, nullptr);
    std::vector<UInt64> moofs;
    for (const TopBox& b : top_boxes(file))
        if (b.m_type == "moof") moofs.push_back(b.m_at);
    UInt32 keys = 0;
    for (const Packet& p : probe_packets(path)) {
        if (p.m_stream != 0 || !p.m_key) continue;
        ++keys;
        // The last moof at or before the packet's position is the one holding it. With moofs at
        // 1000, 50000 and 90000 and a packet at 51200, upper_bound points to 90000 and one step
        // back gives 50000. This needs moofs sorted, which the walk in top_boxes provides.
        const UInt64 holder = *(std::upper_bound(moofs.begin(), moofs.end(), p.m_pos) - 1);
        // A time a little after the keyframe has to give the same entry, since the lookup takes
        // the latest entry not after the time asked for.
        for (UInt64 time : {UInt64(p.m_pts), UInt64(p.m_pts) + 100}) {
            UInt32 found = 0;
            qmf_RandomAccessEntry entry{};
            ASSERT_EQ(qmf_FindRandomAccessEntryByTime(index, 1, time, &found, &entry), 0u);
            EXPECT_EQ(found, 1u) << time;
            EXPECT_EQ(entry.m_time, UInt64(p.m_pts));
            EXPECT_EQ(entry.m_moofOffset, holder) << time;
            EXPECT_EQ(entry.m_trafNumber, 1u);
        }
    }
    // Four seconds with 120 pictures and a keyframe every 30 make 4. The check also shows that the
    // loop above really compared something.
    EXPECT_EQ(keys, 4u);
    mp4_ApCm_DeleteMovie(handle);
}

// The duration from the index's last entry of a track and the fragments after it, against
// the window that walks every fragment; a restart at an indexed fragment numbers its
// samples from that fragment on, at the track's own times.
TEST(FfmpegFragmentOddities, IndexDurationsAndARestartAtAnIndexedFragment) {
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    // Without B pictures, decode and presentation times agree. The index records presentation
    // times, so only then can an entry's time be used below as the decode time at which the track
    // restarts.
    std::string path = mp4test::ffmpeg_file("-g 30 -bf 0 -movflags frag_keyframe+empty_moov", 4.0);
    ASSERT_FALSE(path.empty());
    Mp4TestFile file;
    ASSERT_TRUE(file.Load(path));
    // Durations of the video and the audio track, measured without the index on a separate copy of
    // the file; the results obtained with the index are held against them.
    UInt32 walked[2] = {};
    {
        Mp4TestFile plain;
        plain.Assign(file.Bytes(0, file.Size()));
        qmf_Handle* handle = nullptr;
        ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
        mp4_ApCm_SetFileDes(handle, &plain);
        UInt32 status = 0;
        ASSERT_EQ(mp4_ApPs_ReadMovieRes(handle, &status, 1), 0u);
        for (UInt32 n = 1; n <= 2; ++n) {
            qmf_Track* track = nullptr;
            ASSERT_EQ(mp4_ApPs_GetTrack(handle, n, &track), 0u);
            ASSERT_EQ(qmf_GetMediaDuration(track, &walked[n - 1], 1), 0u);
        }
        mp4_ApCm_DeleteMovie(handle);
    }
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    mp4_ApCm_SetFileDes(handle, &file);
    ASSERT_EQ(mp4_ApCm_SetReadOption(handle, 0, 1), 0u);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieRes(handle, &status, 3), 0u) << std::hex << status;
    const auto* index = static_cast<const qmf_FragmentRandomAccess*>(handle->mp_movie->mp_mfra);
    ASSERT_NE(index, nullptr);
    qmf_Track* video = nullptr;
    ASSERT_EQ(mp4_ApPs_GetTrack(handle, 1, &video), 0u);
    UInt32 duration = 0;
    // This duration is asked for first, before any query has moved the window, and then again
    // through the public call; both have to agree with the walked value.
    ASSERT_EQ(qmf_GetFragmentedTrackDuration(video, &duration), 0u);
    ASSERT_NE(video->mp_state, nullptr) << "a read with the index builds the windows too";
    EXPECT_EQ(duration, walked[0]);
    ASSERT_EQ(mp4_ApPs_GetMediaDuration(video, &duration), 0u);
    EXPECT_EQ(duration, walked[0]);
    qmf_Track* audio = nullptr;
    ASSERT_EQ(mp4_ApPs_GetTrack(handle, 2, &audio), 0u);
    ASSERT_EQ(mp4_ApPs_GetMediaDuration(audio, &duration), 0u);
    EXPECT_EQ(duration, walked[1]);

    // The third keyframe's fragment: its first sample is the 61st of the track.
    UInt32 expectedTime = 0, sampleDuration = 0;
    // Two fragments of 30 pictures come before it, hence 61. The time is taken before the restart,
    // since afterwards the same picture is sample 1.
    ASSERT_EQ(mp4_ApPs_GetSampleTime(video, 61, &expectedTime, &sampleDuration), 0u);
    UInt32 found = 0;
    qmf_RandomAccessEntry entry{};
    // Half a sample past the keyframe still belongs to it. With a start of 30720 and a duration of
    // 512 the time asked for is 30976, and the entry found is the one at 30720.
    ASSERT_EQ(qmf_FindRandomAccessEntryByTime(index, 1, expectedTime + sampleDuration / 2, &found, &entry), 0u);
    ASSERT_EQ(found, 1u);
    EXPECT_EQ(entry.m_time, expectedTime);
    qmf_MovieFragment* fragment = nullptr;
    UInt64 next = 0;
    ASSERT_EQ(qmf_GetMovieFragment(handle->mp_movie, handle->mp_readContext, entry.m_moofOffset, &fragment, &next),
              0u);
    // A missing fragment is refused with an error code; the real restart follows and has to
    // succeed after that.
    EXPECT_EQ(qmf_RestartAtFragment(video, nullptr, 0), QMF_ICD_NULL_OBJECT);
    // A fragment by itself does not tell the reader which samples came before it, so the start
    // time is passed in along with it, here from the index entry.
    ASSERT_EQ(qmf_RestartAtFragment(video, fragment, static_cast<UInt32>(entry.m_time)), 0u);
    UInt32 time = 0;
    ASSERT_EQ(mp4_ApPs_GetSampleTime(video, 1, &time, &sampleDuration), 0u);
    EXPECT_EQ(time, expectedTime) << "sample 1 is now the fragment's first, at its time in the track";
    qmf_SampleInfo info{};
    ASSERT_EQ(mp4_ApPs_GetSampleInfo(video, 1, 0, &info), 0u);
    EXPECT_NE(info.m_sync, 0u);
    // Rows already written keep their numbers; a row not yet marked takes the one given.
    qmf_TrackTableState* state = video->mp_state;
    ASSERT_GT(state->m_fragmentCount, 0u);
    UInt32 sequence = 0;
    ASSERT_EQ(qmf_RowTable_GetCell(state->mp_fragments, 0, 1, &sequence), 0u);
    ASSERT_EQ(qmf_RowTable_SetCell(state->mp_fragments, 0, 3, 0, 0), 0u);
    // Row 0 has just been reset to not written, so this call has to mark it and give it sequence
    // number 77; cell 0 is the written mark and cell 1 the sequence number.
    ASSERT_EQ(qmf_MarkFragmentsWritten(video, 77), 0u);
    UInt32 written = 0;
    ASSERT_EQ(qmf_RowTable_GetCell(state->mp_fragments, 0, 0, &written), 0u);
    ASSERT_EQ(qmf_RowTable_GetCell(state->mp_fragments, 0, 1, &sequence), 0u);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(sequence, 77u);
    mp4_ApCm_DeleteMovie(handle);
}

// A fragmented file without a movie extends header: its movie duration is the longest
// track's, fragments loaded to count it, in the movie time scale.
TEST(FfmpegFragmentOddities, TheMovieDurationWithoutExtendsHeaderCountsTheFragments) {
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    std::string path = mp4test::ffmpeg_file("-g 30 -bf 0 -movflags frag_keyframe+empty_moov", 4.0);
    ASSERT_FALSE(path.empty());
    // The duration must not depend on the read style, so each style gets its own file object and
    // handle.
    for (UInt32 style : {1u, 3u}) {
        SCOPED_TRACE(style);
        Mp4TestFile file;
        ASSERT_TRUE(file.Load(path));
        qmf_Handle* handle = nullptr;
        ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
        mp4_ApCm_SetFileDes(handle, &file);
        UInt32 status = 0;
        ASSERT_EQ(mp4_ApPs_ReadMovieRes(handle, &status, style), 0u);
        ASSERT_NE(handle->mp_movie->mp_mvex, nullptr);
        // A size of 0 means the extends box came without a header, so the file itself states no
        // total duration and the fragments have to be counted.
        ASSERT_EQ(handle->mp_movie->mp_mvex->m_mehdSize, 0u);
        EXPECT_EQ(status & QMF_RDST_FRAGDURATION, 0u) << "no fragment duration in the file";
        UInt32 movieScale = 0;
        ASSERT_EQ(mp4_ApPs_GetMovieTimeScale(handle, &movieScale), 0u);
        UInt32 longest = 0;
        for (UInt32 n = 1; n <= 2; ++n) {
            qmf_Track* track = nullptr;
            ASSERT_EQ(mp4_ApPs_GetTrack(handle, n, &track), 0u);
            UInt32 media = 0, scale = 0, converted = 0;
            ASSERT_EQ(mp4_ApPs_GetMediaDuration(track, &media), 0u);
            ASSERT_EQ(mp4_ApPs_GetMediaTimeScale(track, &scale), 0u);
            // The tracks count in different time scales, so their durations can only be compared
            // after conversion. For example 61440 ticks at 15360 per second become 4000 in a movie
            // scale of 1000.
            ASSERT_EQ(mp4_ApCm_ConvertTimeScale(media, scale, movieScale, &converted), 0u);
            longest = std::max(longest, converted);
        }
        UInt32 duration = 0;
        ASSERT_EQ(mp4_ApPs_GetMovieDuration(handle, &duration), 0u);
        EXPECT_EQ(duration, longest);
        // The margins allow for tracks that do not end exactly at four seconds: with a movie scale
        // of 1000 the duration may lie between 3900 and 4200.
        EXPECT_GE(duration, movieScale * 39 / 10) << "about four seconds";
        EXPECT_LE(duration, movieScale * 42 / 10);
        mp4_ApCm_DeleteMovie(handle);
    }
}

// Sync neighbours in a fragmented file: the next keyframe lies in a fragment not loaded yet,
// the previous one in a fragment the window has already dropped; both are found as ffprobe
// marks them, in order and out of order.
TEST(FfmpegFragmentOddities, SyncNeighboursAcrossFragmentsNotHeld) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    std::string path = mp4test::ffmpeg_file("-g 30 -bf 0 -movflags frag_keyframe+empty_moov", 4.0);
    ASSERT_FALSE(path.empty());
    std::vector<UInt32> keys;  // 1-based numbers of the video keyframes
    UInt32 pictures = 0;
    for (const Packet& p : probe_packets(path)) {
        if (p.m_stream != 0) continue;
        ++pictures;
        if (p.m_key) keys.push_back(pictures);
    }
    ASSERT_GE(keys.size(), 4u);
    // The expected answers, worked out from ffprobe's flags alone. Both helpers leave out s itself
    // and return 0 for none: with keyframes 1, 31, 61 and 91, next_key(31) is 61, next_key(91) is
    // 0 and previous_key(31) is 1.
    auto next_key = [&](UInt32 s) -> UInt32 {
        for (UInt32 k : keys) {
            if (k > s) return k;
        }
        return 0;
    };
    auto previous_key = [&](UInt32 s) -> UInt32 {
        UInt32 found = 0;
        for (UInt32 k : keys) {
            if (k < s) found = k;
        }
        return found;
    };
    std::vector<UInt32> order;
    for (UInt32 s = 1; s <= pictures; ++s) order.push_back(s);
    // The way back makes the window move against the file order; stopping at 1 keeps the unsigned
    // counter from passing below 0.
    for (UInt32 s = pictures; s >= 1; --s) order.push_back(s);
    // Jumps between distant fragments: with 120 pictures these are samples 5, 118, 33, 80 and 2.
    for (UInt32 s : {5u, pictures - 2, 33u, pictures - 40, 2u}) order.push_back(s);
    for (bool playback : {false, true}) {
        SCOPED_TRACE(playback ? "playback read" : "editing read");
        Mp4TestFile file;
        ASSERT_TRUE(file.Load(path));
        qmf_Handle* handle = nullptr;
        ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
        mp4_ApCm_SetFileDes(handle, &file);
        UInt32 status = 0;
        ASSERT_EQ(playback ? mp4_ApPs_ReadMovieRes(handle, &status, 3) : mp4_ApPs_ReadMovieResForEdit(handle, &status, 1),
                  0u);
        qmf_Track* video = nullptr;
        ASSERT_EQ(mp4_ApPs_GetTrack(handle, 1, &video), 0u);
        for (UInt32 backward = 0; backward < 2; ++backward) {
            for (UInt32 s : order) {
                SCOPED_TRACE(testing::Message() << (backward ? "backward" : "forward") << " from " << s);
                const UInt32 expected = backward ? previous_key(s) : next_key(s);
                UInt32 found = 0, distance = 0;
                const UInt32 r = mp4_ApPs_GetSyncSample(video, s, backward ? 0 : 1, &found, &distance);
                // Past the last keyframe, or before the first, there is no neighbour, and found
                // and distance have no value to compare.
                if (expected == 0) {
                    EXPECT_EQ(r, QMF_ERCD_MOVIE_NOSAMPLE);
                    continue;
                }
                ASSERT_EQ(r, 0u);
                EXPECT_EQ(found, expected);
                UInt32 from = 0, to = 0;
                ASSERT_EQ(mp4_ApPs_GetSampleTime(video, s, &from, nullptr), 0u);
                ASSERT_EQ(mp4_ApPs_GetSampleTime(video, found, &to, nullptr), 0u);
                // The distance is a positive number of media ticks in both directions, so the
                // subtraction is turned round for a backward search.
                EXPECT_EQ(distance, backward ? from - to : to - from);
            }
        }
        EXPECT_LE(handle->mp_movie->m_loadedFragments, 2u);
        mp4_ApCm_DeleteMovie(handle);
    }
}

// The video samples of a fragmented file as a read that loads every fragment has them.
struct WholeReadSample {
    // time and duration are in the track's media ticks, size is in bytes, and sync is nonzero for
    // a keyframe.
    UInt32 time, duration, size, sync;
};
// Gives the tests that use the index a reference obtained without it. The bytes are copied into a
// file object of its own, and an error ends the list early, so callers check its length.
std::vector<WholeReadSample> whole_read_video(const Mp4TestFile& file) {
    std::vector<WholeReadSample> samples;
    Mp4TestFile whole;
    whole.Assign(file.Bytes(0, file.Size()));
    qmf_Handle* handle = nullptr;
    if (mp4_ApCm_NewMovie(&handle) != 0) return samples;
    mp4_ApCm_SetFileDes(handle, &whole);
    UInt32 status = 0;
    qmf_Track* video = nullptr;
    if (mp4_ApPs_ReadMovieRes(handle, &status, 1) == 0 && mp4_ApPs_GetTrack(handle, 1, &video) == 0) {
        // The first number that cannot be read ends the list; 1000 is only an upper limit against
        // an endless loop.
        for (UInt32 n = 1; n <= 1000; ++n) {
            qmf_SampleInfo info{};
            if (mp4_ApPs_GetSampleInfo(video, n, 0, &info) != 0) break;
            WholeReadSample e{0, 0, info.m_size, info.m_sync};
            if (mp4_ApPs_GetSampleTime(video, n, &e.time, &e.duration) != 0) break;
            samples.push_back(e);
        }
    }
    mp4_ApCm_DeleteMovie(handle);
    return samples;
}

// With the random access index a lookup by time restarts the window at the fragment the
// index names: every video sample is found at its time, the sample of its size and key flag,
// with at most two fragments loaded, and a late time is not reached by walking from the start.
TEST(FfmpegFragmentOddities, LookupsByTimeGoThroughTheIndex) {
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    std::string path = mp4test::ffmpeg_file("-g 30 -bf 0 -movflags frag_keyframe+empty_moov", 4.0);
    ASSERT_FALSE(path.empty());
    Mp4TestFile file;
    ASSERT_TRUE(file.Load(path));
    using Expected = WholeReadSample;
    std::vector<Expected> samples = whole_read_video(file);
    ASSERT_EQ(samples.size(), 120u);
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    mp4_ApCm_SetFileDes(handle, &file);
    ASSERT_EQ(mp4_ApCm_SetReadOption(handle, 0, 1), 0u);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieRes(handle, &status, 3), 0u);
    qmf_Track* video = nullptr;
    ASSERT_EQ(mp4_ApPs_GetTrack(handle, 1, &video), 0u);
    // Backwards from the end, then forwards: each lookup may move the window.
    std::vector<UInt32> order;
    // Visits 119, 112 and so on down to 0. The check comes before the step because i is unsigned
    // and would wrap round below 0.
    for (UInt32 i = 119;; i -= 7) {
        order.push_back(i);
        if (i < 7) break;
    }
    for (UInt32 i = 0; i < 120; i += 5) order.push_back(i);
    for (UInt32 i : order) {
        SCOPED_TRACE(i);
        const Expected& e = samples[i];
        UInt32 number = 0, sync = 0, offset = 0;
        // The time asked for lies in the middle of the sample, so the lookup also has to report
        // how far into the sample it falls.
        ASSERT_EQ(mp4_ApPs_GetSampleAtTime(video, e.time + e.duration / 2, &number, 1, &sync, &offset), 0u);
        EXPECT_EQ(offset, e.duration / 2);
        EXPECT_EQ(sync, e.sync);
        qmf_SampleInfo info{};
        // A restart numbers samples from the fragment it starts at, so number need not be i + 1.
        // The sample is therefore identified by its size, time and sync flag, not by its number.
        ASSERT_EQ(mp4_ApPs_GetSampleInfo(video, number, 0, &info), 0u);
        EXPECT_EQ(info.m_size, e.size);
        UInt32 time = 0, duration = 0;
        ASSERT_EQ(mp4_ApPs_GetSampleTime(video, number, &time, &duration), 0u);
        EXPECT_EQ(time, e.time);
        EXPECT_LE(handle->mp_movie->m_loadedFragments, 2u);
        if (i == 119) {
            EXPECT_NE(video->m_restartPosition, 0u) << "the last fragment, reached through the index";
        }
    }
    mp4_ApCm_DeleteMovie(handle);
}

// Fragments cut by time, not at sync pictures: a lookup of a picture that is not a sync
// picture leaves the window holding the sync picture it decodes from.
TEST(FfmpegFragmentOddities, ALookupKeepsTheSyncPictureBeforeItHeld) {
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    // At 30 pictures a second, fragments of 250000 microseconds hold about 7.5 pictures, while a
    // keyframe comes every 7. The borders drift apart, so many fragments begin with pictures that
    // depend on a keyframe in the fragment before. A scene cut threshold of 0 keeps extra
    // keyframes out.
    std::string path = mp4test::ffmpeg_file("-g 7 -keyint_min 7 -sc_threshold 0 -bf 0 -movflags empty_moov -frag_duration 250000", 3.0);
    ASSERT_FALSE(path.empty());
    Mp4TestFile file;
    ASSERT_TRUE(file.Load(path));
    std::vector<WholeReadSample> samples = whole_read_video(file);
    std::vector<UInt32> lastSyncTime;
    // For each sample, the time of the latest sync sample up to and including itself. Sync flags
    // 1, 0, 0, 1 at times 0, 512, 1024, 1536 give 0, 0, 0, 1536.
    for (const WholeReadSample& e : samples) lastSyncTime.push_back(e.sync != 0 ? e.time : lastSyncTime.empty() ? 0 : lastSyncTime.back());
    ASSERT_EQ(samples.size(), 90u);
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    mp4_ApCm_SetFileDes(handle, &file);
    ASSERT_EQ(mp4_ApCm_SetReadOption(handle, 0, 1), 0u);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieRes(handle, &status, 3), 0u);
    qmf_Track* video = nullptr;
    ASSERT_EQ(mp4_ApPs_GetTrack(handle, 1, &video), 0u);
    UInt32 moved = 0;
    for (UInt32 i = 89;; i -= 4) {
        SCOPED_TRACE(i);
        const WholeReadSample& e = samples[i];
        UInt32 number = 0, sync = 0, offset = 0;
        ASSERT_EQ(mp4_ApPs_GetSampleAtTime(video, e.time + e.duration / 2, &number, 1, &sync, &offset), 0u);
        EXPECT_EQ(sync, e.sync);
        UInt32 time = 0;
        ASSERT_EQ(mp4_ApPs_GetSampleTime(video, number, &time, nullptr), 0u);
        EXPECT_EQ(time, e.time);
        if (e.sync == 0) {
            UInt32 syncSample = 0, distance = 0, syncTime = 0, duration = 0;
            // The last argument 0 forbids loading, so the search succeeds only if the sync picture
            // is already in the window. The inner functions count samples from 0, hence number -
            // 1, and syncSample goes on to qmf_TimeOfSample in the same counting.
            ASSERT_EQ(qmf_FindSyncSample(video, number - 1, 0, &syncSample, &distance, 0), 0u) << "held without a load";
            ASSERT_EQ(qmf_TimeOfSample(video, syncSample, &syncTime, &duration, 0), 0u);
            EXPECT_EQ(syncTime, lastSyncTime[i]);
            // Counts the lookups whose sync picture is not the one at time 0 and lies at or after
            // the window's start. One at time 0 proves little, as a window that never left the
            // beginning would hold it too.
            if (lastSyncTime[i] > 0 && video->mp_state->m_baseTime <= lastSyncTime[i]) ++moved;
        }
        EXPECT_LE(handle->mp_movie->m_loadedFragments, 2u);
        if (i < 4) break;
    }
    EXPECT_GT(moved, 0u);
    mp4_ApCm_DeleteMovie(handle);
}

// Entries are compared by all 64 bits of their times.
TEST(FfmpegFragmentOddities, RandomAccessTimesCompareInSixtyFourBits) {
    // The second time is 2^32 + 3, whose low half, 3, is smaller than the first entry's 5, so a
    // comparison of the low 32 bits alone would put the entries in the wrong order.
    qmf_RandomAccessEntry entries[2] = {{5, 100, 1, 1, 1}, {(UInt64{1} << 32) + 3, 200, 1, 1, 1}};
    qmf_TrackRandomAccess track{};
    track.m_trackId = 1;
    track.m_version = 1;
    track.m_entryCount = 2;
    track.mp_entries = entries;
    qmf_FragmentRandomAccess index{};
    index.m_trackCount = 1;
    // The index is built on the stack and only passed to the lookup, so nothing here is handed
    // over to a movie to be freed.
    index.mp_tracks = &track;
    struct Case {
        UInt64 m_time;
        UInt32 m_found;
        UInt64 m_moof;
    };
    // Time 4 lies before the first entry, so nothing is found. Times 10 and 2^32 + 2 both fall
    // between the entries and give the first, with its moof at 100. Time 2^32 + 3 equals the
    // second entry's time, and equality counts as a match, giving 200.
    for (const Case& c : {Case{4, 0, 0}, Case{10, 1, 100}, Case{(UInt64{1} << 32) + 2, 1, 100},
                          Case{(UInt64{1} << 32) + 3, 1, 200}}) {
        // Starting from 9, a value the lookup never returns in these cases, shows that found is
        // written even when there is no entry.
        UInt32 found = 9;
        qmf_RandomAccessEntry entry{};
        ASSERT_EQ(qmf_FindRandomAccessEntryByTime(&index, 1, c.m_time, &found, &entry), 0u);
        EXPECT_EQ(found, c.m_found) << c.m_time;
        EXPECT_EQ(found != 0 ? entry.m_moofOffset : 0, c.m_moof) << c.m_time;
    }
    UInt32 found = 9;
    qmf_RandomAccessEntry entry{};
    ASSERT_EQ(qmf_FindRandomAccessEntryByTime(&index, 2, 10, &found, &entry), 0u);
    EXPECT_EQ(found, 0u);  // no index for that track
}

}  // namespace

namespace {

// The size field counts the 8 header bytes as well, so an empty body gives a box of size 8. The
// first four characters of type are used.
std::vector<UInt8> box(const char* type, const std::vector<UInt8>& body) {
    std::vector<UInt8> out = u32(static_cast<UInt32>(body.size() + 8));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
std::vector<UInt8> words(std::initializer_list<UInt32> values) {
    std::vector<UInt8> out;
    for (UInt32 v : values) {
        std::vector<UInt8> w = u32(v);
        out.insert(out.end(), w.begin(), w.end());
    }
    return out;
}
std::vector<UInt8> cat(std::initializer_list<std::vector<UInt8>> parts) {
    std::vector<UInt8> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ffmpeg's empty movie box followed by one fragment of ours for track 1: the moof with its
// track fragments, then 2000 bytes of media.
std::vector<UInt8> with_fragment(const Mp4TestFile& source, const std::vector<std::vector<UInt8>>& trafs) {
    std::vector<TopBox> boxes = top_boxes(source);
    auto moof = std::find_if(boxes.begin(), boxes.end(), [](const TopBox& b) { return b.m_type == "moof"; });
    // Everything before the first moof is kept, so the new fragment starts at exactly the position
    // where the source had its first one. The source therefore has to be a fragmented file.
    std::vector<UInt8> bytes = source.Bytes(0, moof->m_at);
    // The two words are version and flags 0 and the fragment's sequence number 1.
    std::vector<UInt8> body = box("mfhd", words({0, 1}));
    for (const auto& traf : trafs) body.insert(body.end(), traf.begin(), traf.end());
    std::vector<UInt8> fragment = box("moof", body);
    bytes.insert(bytes.end(), fragment.begin(), fragment.end());
    std::vector<UInt8> media = box("mdat", std::vector<UInt8>(2000, 0x11));
    bytes.insert(bytes.end(), media.begin(), media.end());
    return bytes;
}

// tfhd of track 1 counting from the moof with default duration 512, size 100 and flags.
std::vector<UInt8> tfhd(UInt32 extraBytes = 0) {
    // The flags 0x020038 say that offsets count from the moof (0x020000) and that default duration
    // (0x08), size (0x10) and flags (0x20) follow, in that order after the track ID. In the
    // default sample flags the bit 0x00010000 marks a sample as not a sync sample.
    std::vector<UInt8> body = words({0x020038, 1, 512, 100, 0x01010000});
    // Extra bytes are included in the box size but not announced by the flags, which makes the
    // header longer than its flags account for.
    body.resize(body.size() + extraBytes, 0);
    return box("tfhd", body);
}

TEST(FfmpegFragmentOddities, HandMadeFragmentsAndTheirFaults) {
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    std::string path = mp4test::ffmpeg_file("-g 30 -movflags frag_keyframe+empty_moov", 4.0);
    ASSERT_FALSE(path.empty());
    Mp4TestFile source;
    ASSERT_TRUE(source.Load(path));
    const std::vector<TopBox> boxes = top_boxes(source);
    // with_fragment puts its own moof at this same position, so the expected sample offsets can be
    // worked out from the source file.
    const UInt64 moofAt =
        std::find_if(boxes.begin(), boxes.end(), [](const TopBox& b) { return b.m_type == "moof"; })->m_at;
    // Two runs: the first at data offset 200 from the moof with 5 samples, the second (no
    // offset) right after it; the first sample alone a sync sample.
    const std::vector<UInt8> twoRuns = box("traf", cat({tfhd(), box("trun", words({0x000005, 5, 200, 0})),
                                                        box("trun", words({0, 3}))}));
    struct Case {
        const char* mp_name;
        std::vector<std::vector<UInt8>> m_trafs;
        UInt32 m_result;
    };
    // Each of these track fragments is well formed and has a run of 0 samples, so it is their
    // number alone that the reader turns down.
    std::vector<std::vector<UInt8>> many(128, box("traf", cat({tfhd(), box("trun", words({0, 0}))})));
    // The result is what the first sample query returns. In the trun case the flags announce a
    // size for each of 10 samples, which takes 40 bytes, but only three words, 12 bytes, follow.
    const Case cases[] = {
        {"two runs", {twoRuns}, 0},
        {"a tfhd longer than its flags", {box("traf", cat({tfhd(4), box("trun", words({0, 5}))}))}, QMF_ERCD_FORMAT},
        {"a trun past its box", {box("traf", cat({tfhd(), box("trun", cat({words({0x000201, 10, 200}), words({9, 9, 9})}))}))},
         QMF_ERCD_FORMAT},
        {"128 track fragments", many, QMF_ERCD_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mp_name);
        Mp4TestFile file;
        file.Assign(with_fragment(source, c.m_trafs));
        qmf_Handle* handle = nullptr;
        ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
        mp4_ApCm_SetFileDes(handle, &file);
        UInt32 status = 0;
        // The movie box is sound in every case, so this read has to succeed; a fault in the
        // fragment shows only when a sample is asked for.
        ASSERT_EQ(mp4_ApPs_ReadMovieRes(handle, &status, 3), 0u);
        qmf_Track* track = nullptr;
        ASSERT_EQ(mp4_ApPs_GetTrack(handle, 1, &track), 0u);
        qmf_SampleInfo info{};
        EXPECT_EQ(mp4_ApPs_GetSampleInfo(track, 1, 0, &info), c.m_result);
        if (c.m_result == 0) {
            UInt32 count = 0;
            ASSERT_EQ(mp4_ApPs_GetSampleCount(track, &count), 0u);
            // 5 samples of the first run and 3 of the second.
            EXPECT_EQ(count, 8u);
            const UInt64 moof = moofAt;
            for (UInt32 s = 1; s <= 8; ++s) {
                ASSERT_EQ(mp4_ApPs_GetSampleInfo(track, s, 0, &info), 0u) << s;
                EXPECT_EQ(info.m_offset, moof + 200 + (s - 1) * 100) << s;  // the second run 500 after the first
                EXPECT_EQ(info.m_size, 100u);
                // The flags given for the first sample apply to that one sample of the first run.
                // Sample 6, the first of the second run, keeps the default and is not a sync
                // sample.
                EXPECT_EQ(info.m_sync, s == 1 ? 1u : 0u) << s;
                UInt32 time = 0;
                ASSERT_EQ(mp4_ApPs_GetSampleTime(track, s, &time, nullptr), 0u);
                // Decode times run on from one run to the next: sample 6 starts at 5 * 512 = 2560.
                EXPECT_EQ(time, (s - 1) * 512) << s;
            }
            // Behind the last fragment the answer is the end of the samples, not a format error;
            // read_all relies on the same distinction.
            EXPECT_EQ(mp4_ApPs_GetSampleInfo(track, 9, 0, &info), QMF_ERCD_SAMPLENO);
        }
        mp4_ApCm_DeleteMovie(handle);
    }
}

}  // namespace
