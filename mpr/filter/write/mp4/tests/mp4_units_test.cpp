// The MP4 filters' pieces without a medium: result conversion and the size formula of the
// library interface, the writer's slot tables, the track parameters per recording mode and
// the open-movie table.
#include <gtest/gtest.h>

#include "mp4lib/testfile/mp4_test_util.h"
#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/utils/onew.h"
#include "mpr/filter/write/mp4/mp4_movie_hndl_info_table.h"
#include "mpr/filter/write/mp4/mp4_movie_writer_filter.h"
#include "mpr/filter/write/mp4/mp4_track_for_writer.h"
#include "mpr/filter/write/mp4/mp4_writer_table.h"

namespace mp4_units_test {

// The checks run in a fixed order because Mp4libErr keeps a pending file system error between
// calls. ConvFsErr stores its first result, and ConvLibErr hands that result out once for
// QMF_ERCD_FILE. Moving or dropping one call changes what the later ones return.
TEST(Mp4libIfCodes, ConversionsKeepTheFirstFileSystemErrorUntilALibraryFileErrorTakesIt) {
    UInt32 value = 0;
    // Worked through: 3003 units at 30000 per second are 3003 * 90000 / 30000 = 9009 units at
    // 90000. A source scale of 0 would divide by zero, so it is answered with an error code.
    EXPECT_EQ(Mp4libIf::ConvertTimeScale(3003, 30000, 90000, &value), 0u);
    EXPECT_EQ(value, 9009u);
    EXPECT_EQ(Mp4libIf::ConvertTimeScale(90000, 0, 90000, &value), 0xB0000006u);

    // Both calls return the conversion of their own argument, yet only 0xB0007004 stays pending.
    // The first QMF_ERCD_FILE below picks it up, and the second finds nothing and falls back to
    // 0xB0000002.
    EXPECT_EQ(Mp4libErr::ConvFsErr(0x0E800006, 0xB0006005, "test", 1), 0xB0007004u);
    EXPECT_EQ(Mp4libErr::ConvFsErr(0x0EF00010, 0xB0006005, "test", 2), 0xB0008004u);  // the first one stays
    EXPECT_EQ(Mp4libErr::ConvLibErr(QMF_ERCD_FILE, "test", 3), 0xB0007004u);
    EXPECT_EQ(Mp4libErr::ConvLibErr(QMF_ERCD_FILE, "test", 4), 0xB0000002u) << "nothing pending any more";
    EXPECT_EQ(Mp4libErr::ConvLibErr(0, "test", 5), 0u);
    EXPECT_EQ(Mp4libErr::ConvLibErr(QMF_ERCD_NOTFOUND, "test", 6), 0xB0002002u);
    // The second argument of ConvFsErr is the fallback. 0x12345678 comes back as that 0xB0006004,
    // while 0x0E123456 gets the general 0xB000000A instead, and 0 stays 0.
    struct Case {
        UInt32 fs, conv;
    } cases[] = {{0x0E200001, 0xB0007001}, {0x0E400002, 0xB0007002}, {0x0E800007, 0xB0007003},
                 {0x0E900001, 0xB0008001}, {0x0EF0000E, 0xB0008002}, {0x0EF00011, 0xB0008005},
                 {0x0E123456, 0xB000000A}, {0x12345678, 0xB0006004}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mp4libErr::ConvFsErr(c.fs, 0xB0006004, "test", 7), c.conv) << std::hex << c.fs;
        // Takes the pending code away after each row. Otherwise the first row's error would still
        // be set at the check after the loop, and would leak into whatever converts a library file
        // error next.
        Mp4libErr::TakeFsErrCd();
    }
    EXPECT_FALSE(Mp4libErr::IsFsErrCdSet());

    UInt32 size = 0;
    EXPECT_EQ(Mp4libIf::EstimateMovieResSize(3, 15, 17, 450, 1400, &size), 0u);
    EXPECT_EQ(size, 12081u);
    EXPECT_EQ(Mp4libIf::EstimateMovieResSize(2, 15, 17, 450, 0, &size), 0u);
    EXPECT_EQ(size, 2060u + 8u) << "MPEG-4 video 2060 bytes, no audio 8";
}

// A camera movie in memory whose file type carries `minor`; the two profile readings' flags.
void profile_flags(UInt32 minor, bool forPlay, UInt8* isOwnBrand, UInt8* isSelf) {
    // The ASSERT macros return from this helper only, so the caller carries on after a failure
    // here. It therefore has to preset the flags to values that no successful reading gives.
    Mp4TestFile file;
    qmf_Handle* h = nullptr;
    mp4test::CameraTracks tracks;
    ASSERT_EQ(mp4_ApCm_NewMovie(&h), 0u);
    ASSERT_EQ(mp4_ApCm_SetFileDes(h, &file), 0u);
    ASSERT_EQ(mp4test::build_camera_movie(h, &tracks), 0u);
    UInt64 moov = 0, media = 0;
    // Asked with 0 media bytes first, because the samples need the media start position before
    // their total size is known. The second call, with the real byte count, gives the positions
    // that WriteMovieRes uses.
    ASSERT_EQ(mp4_ApRc_GetAtomPosition(h, 1, 0, &moov, &media), 0u);
    UInt64 bytes = mp4test::add_camera_samples(tracks, 30, media);
    ASSERT_EQ(mp4_ApRc_GetAtomPosition(h, 1, bytes, &moov, &media), 0u);
    ASSERT_EQ(mp4_ApRc_WriteMovieRes(h, 0, moov, media, bytes, nullptr, nullptr), 0u);
    mp4_ApCm_DeleteMovie(h);
    // The minor version is stored high byte first: 0x012B0059 becomes 01 2B 00 59. It sits at
    // offset 12, behind the box size, the box type and the major brand, four bytes each. The patch
    // must follow WriteMovieRes and precede the reading.
    const UInt8 word[4] = {UInt8(minor >> 24), UInt8(minor >> 16), UInt8(minor >> 8), UInt8(minor)};
    file.Put(12, word, 4);
    file.SetReadMode(true);
    // A second handle on the same in-memory file, so the flags come from the stored bytes and not
    // from the state of the handle that wrote them.
    ASSERT_EQ(mp4_ApCm_NewMovie(&h), 0u);
    ASSERT_EQ(mp4_ApCm_SetFileDes(h, &file), 0u);
    UInt32 fileProfile = 0, video[10] = {}, audio[8] = {};
    UInt32 rc = forPlay ? Mp4libIf::GetMovieProfileInfoForPlay(h, isOwnBrand, isSelf, &fileProfile, video, audio)
                        : Mp4libIf::GetMovieProfileInfo(h, isOwnBrand, isSelf, &fileProfile, video, audio);
    EXPECT_EQ(rc, 0u);
    mp4_ApCm_DeleteMovie(h);
}

TEST(Mp4libIfCodes, TheCamerasOwnFilesAreKnownByBrandAndMinorVersion) {
    // 0x022C0058 appears twice because the two readings disagree on it: the plain one answers 0,
    // the one for play 1. The brand is left untouched by the patch, so own is 1 in all rows.
    struct Case {
        UInt32 minor;
        bool forPlay;
        UInt8 self;
    } cases[] = {{0x012B0059, false, 1}, {0x012B0058, false, 1}, {0x022C0058, false, 0},
                 {0x022C0058, true, 1},  {0x012B0057, true, 0}};
    for (const Case& c : cases) {
        // 9 is neither flag value, so an output that was never written fails the checks.
        UInt8 own = 9, self = 9;
        profile_flags(c.minor, c.forPlay, &own, &self);
        EXPECT_EQ(own, 1) << std::hex << c.minor;
        EXPECT_EQ(self, c.self) << std::hex << c.minor << (c.forPlay ? " for play" : "");
    }
}

// The gate's queries of a read camera movie: its dates, the recorder's presentation item,
// the descriptor size, the data reference, and an edit list removed; null handles give 4.
TEST(Mp4libIfCodes, QueriesOfAReadMovieGoThroughTheGate) {
    Mp4TestFile file;
    qmf_Handle* h = nullptr;
    mp4test::CameraTracks tracks;
    ASSERT_EQ(mp4_ApCm_NewMovie(&h), 0u);
    ASSERT_EQ(mp4_ApCm_SetFileDes(h, &file), 0u);
    ASSERT_EQ(mp4test::build_camera_movie(h, &tracks), 0u);
    UInt64 moov = 0, media = 0;
    ASSERT_EQ(mp4_ApRc_GetAtomPosition(h, 1, 0, &moov, &media), 0u);
    const UInt64 bytes = mp4test::add_camera_samples(tracks, 30, media);
    ASSERT_EQ(mp4_ApRc_GetAtomPosition(h, 1, bytes, &moov, &media), 0u);
    // Seconds come first and the year last, which is why the checks below expect second 5 with
    // year 2012, and minute 30 with year 2013.
    const qmf_DateTime created{5, 4, 3, 2, 1, 2012}, changed{0, 30, 12, 31, 12, 2013};
    ASSERT_EQ(mp4_ApRc_WriteMovieRes(h, 0, moov, media, bytes, &created, &changed), 0u);
    mp4_ApCm_DeleteMovie(h);
    file.SetReadMode(true);
    ASSERT_EQ(mp4_ApCm_NewMovie(&h), 0u);
    ASSERT_EQ(mp4_ApCm_SetFileDes(h, &file), 0u);
    UInt32 status = 0;
    ASSERT_EQ(Mp4libIf::ReadMovieRes(h, &status), 0u);

    qmf_DateTime c{}, m{};
    EXPECT_EQ(Mp4libIf::GetMovieCreTime(h, &c, &m), 0u);
    EXPECT_EQ(c.m_year, 2012);
    EXPECT_EQ(c.m_second, 5);
    EXPECT_EQ(m.m_year, 2013);
    EXPECT_EQ(m.m_minute, 30);
    qmf_Track* video = nullptr;
    qmf_Track* audio = nullptr;
    ASSERT_EQ(Mp4libIf::GetTrackHndl(h, 1, &video), 0u);
    ASSERT_EQ(Mp4libIf::GetTrackHndl(h, 2, &audio), 0u);
    UInt32 first = 9, second = 9;
    EXPECT_EQ(Mp4libIf::GetTrackMetaItem(video, &first, &second), 0u);
    EXPECT_EQ(first, 1u) << "the recorder's presentation type";
    EXPECT_EQ(second, 0u);
    qmf_SampleEntry* entry = nullptr;
    ASSERT_EQ(Mp4libIf::GetSampleDesHndl(audio, 1, &entry), 0u);
    UInt32 size = 0;
    EXPECT_EQ(Mp4libIf::GetESDescriptorSize(entry, &size), 0u);
    EXPECT_GT(size, 0u);
    // The data reference is reached through the sample description, so GetAudioSampleDes has to
    // succeed before mp_dataRef can be used.
    qmf_AudioSampleDesParam sound{};
    ASSERT_EQ(Mp4libIf::GetAudioSampleDes(entry, &sound), 0u);
    // Set to a non-zero value again, so that the 0 expected next must have been written by the
    // call.
    size = 9;
    EXPECT_EQ(Mp4libIf::GetDataRefLocationSize(sound.mp_dataRef, &size), 0u);
    EXPECT_EQ(size, 0u) << "the media are in the same file";
    UInt32 edits = 0;
    ASSERT_EQ(Mp4libIf::GetEditListCount(audio, &edits), 0u);
    // Proves that the track has edits before they are cleared. Without it, the not-found code
    // after ClearEditList could just mean there never were any. 0xB0002002 is the same code that
    // QMF_ERCD_NOTFOUND converts to.
    EXPECT_GT(edits, 0u);
    EXPECT_EQ(Mp4libIf::ClearEditList(audio), 0u);
    EXPECT_EQ(Mp4libIf::GetEditListCount(audio, &edits), 0xB0002002u) << "no edit list any more";

    EXPECT_EQ(Mp4libIf::GetMovieCreTime(nullptr, &c, &m), 0xB0000004u);
    EXPECT_EQ(Mp4libIf::GetTrackMetaItem(nullptr, &first, &second), 0xB0000004u);
    EXPECT_EQ(Mp4libIf::GetESDescriptorSize(nullptr, &size), 0xB0000004u);
    EXPECT_EQ(Mp4libIf::GetDataRefLocationSize(nullptr, &size), 0xB0000004u);
    EXPECT_EQ(Mp4libIf::ClearEditList(nullptr), 0xB0000004u);
    mp4_ApCm_DeleteMovie(h);
}

// The MP4L console's allocator load ends at a refused allocation instead of ending the program.
TEST(Mp4libIfCodes, TheConsolesAllocatorLoadStopsAtARefusedAllocation) {
    // Arrays rather than literals, since argv needs pointers to writable characters.
    char cmd[] = "MP4L", sub[] = "TEST", size[] = "16", count[] = "3", pause[] = "0";
    char* argv[] = {cmd, sub, size, count, pause};
    int answer = 0;
    testing::internal::CaptureStdout();
    // Armed only after the capture has started, because starting it allocates too and could use up
    // the failure meant for the console command.
    onew::FailNth(1);  // the first: nothing is kept
    EXPECT_NO_THROW(answer = Mp4libMcmd::Mp4Lib(5, argv));
    const std::string out = testing::internal::GetCapturedStdout();
    // Disarmed before the checks, whose messages may allocate.
    onew::FailNth(0);
    EXPECT_EQ(answer, 1);
    EXPECT_NE(out.find(" Alloc Failed!! : 0"), std::string::npos) << out;
}

TEST(Mp4WriterTables, OneSlotStaysFreeAndAFullRingOffersNothing) {
    Mp4WriterTable::VideoWriteInfo slots[4] = {};
    Mp4WriterTable::Table<Mp4WriterTable::VideoWriteInfo> table{slots, 4, 0, 0};
    // Room for 8 entries, more than the ring has slots, so the counts below are limited by the
    // ring alone.
    BaseList list(8);
    struct Case {
        // Equal indexes mean empty, so one slot must stay unused to tell a full ring apart. The
        // count is (read - write - 1) modulo 4: for 2/3 that is 2, slots 3 and 0, with slot 1 left
        // free. For 0/3 it is 0. In rows offering nothing, the value of first is not looked at.
        UInt32 read, write, offered, first;
    } cases[] = {{0, 0, 3, 0}, {0, 2, 1, 2}, {0, 3, 0, 0}, {2, 1, 0, 0}, {2, 3, 2, 3}, {3, 0, 2, 0}};
    for (const Case& c : cases) {
        table.readIndex = c.read;
        table.writeIndex = c.write;
        // The same list serves all rows, and the exact counts require each call to replace the
        // former entries instead of adding to them.
        table.GetWritePointer(&list);
        ASSERT_EQ(list.GetNum(), c.offered) << c.read << "/" << c.write;
        if (c.offered > 0) {
            void* p = nullptr;
            UInt32 size = 0;
            list.Get(0, &p, &size);
            EXPECT_EQ(p, &slots[c.first]);
            EXPECT_EQ(size, sizeof slots[0]);
        }
    }
    // The empty ring has 3 slots to offer, but the list takes one.
    BaseList small(1);
    table.readIndex = 0;
    table.writeIndex = 0;
    table.GetWritePointer(&small);
    EXPECT_EQ(small.GetNum(), 1u) << "no more than the list holds";
}

TEST(Mp4TrackParams, RecordingModesGiveTheFileTheirCodecParameters) {
    Mp4VideoTrackForWriter video;
    // The picture is coded 1440 wide but shown 1920 wide, so the track width and the sample
    // description's width differ. Track sizes are 16.16 fixed point, hence the shift by 16. 25000
    // / 1000 gives 25 frames per second.
    Mp4VideoTrackForWriter::Param hdPal{16, 1, 3, 1, 1440, 1080, 0};
    EXPECT_EQ(video.SetParam(&hdPal), 0u);
    EXPECT_EQ(video.m_timeScale, 25000u);
    EXPECT_EQ(video.m_sampleDuration, 1000u);
    EXPECT_EQ(video.m_trackWidth, 1920u << 16);
    EXPECT_EQ(video.m_trackHeight, 1080u << 16);
    EXPECT_EQ(video.m_profile[9], 0x00040003u);
    EXPECT_EQ(video.m_profile[3], 0x0002000Au) << "interlaced";
    EXPECT_EQ(video.m_sampleDes.m_verticalResolution, 0x00600000u);
    // 77 is the H.264 Main profile and 40 is level 4.0. The same bytes, 0x4D and 0x28, appear in
    // m_profile[2] below.
    EXPECT_EQ(video.m_avcConfig[0], 77);
    EXPECT_EQ(video.m_avcConfig[2], 40);

    // Reuses the object already set up for 1440x1080 on purpose: a size without a table row leaves
    // the earlier values standing, as the width of 1440 checked below shows. A fresh object has
    // nothing to keep, so the same parameters end in an error and a duration of 0.
    Mp4VideoTrackForWriter::Param small{16, 1, 3, 1, 320, 240, 0};
    video.SetParam(&small);
    EXPECT_EQ(video.m_profile[2], 0x014D0028u) << "320x240 has no table row: the profile keeps its values";
    Mp4VideoTrackForWriter fresh;
    EXPECT_EQ(fresh.SetParam(&small), 0x50000002u) << "no frame rate for the sample duration";
    EXPECT_EQ(fresh.m_sampleDuration, 0u);
    EXPECT_EQ(video.m_sampleDes.m_width, 1440);

    // 30000 / 1001 is about 29.97 frames per second.
    Mp4VideoTrackForWriter mpeg4;
    Mp4VideoTrackForWriter::Param vga{16, 0, 2, 0, 640, 480, 1};
    EXPECT_EQ(mpeg4.SetParam(&vga), 0u);
    EXPECT_EQ(mpeg4.m_timeScale, 30000u);
    EXPECT_EQ(mpeg4.m_sampleDuration, 1001u);
    EXPECT_EQ(mpeg4.m_syncInfoType, 1u);
    EXPECT_EQ(mpeg4.m_esParam.bufferSize, 229376u);

    Mp4AudioTrackForWriter audio;
    Mp4AudioTrackForWriter::Param stereo{3, 2};
    EXPECT_EQ(audio.SetParam(&stereo), 0u);
    // The profile holds kilobits and the descriptor bits: 128 against 128000. The sample rate is
    // 16.16 fixed point, 0xBB80 being 48000.
    EXPECT_EQ(audio.m_profile[4], 128u);
    EXPECT_EQ(audio.m_profile[5], 128u);
    EXPECT_EQ(audio.m_esParam.bufferSize, 1536u);
    EXPECT_EQ(audio.m_esParam.maxBitrate, 128000u);
    EXPECT_EQ(audio.m_sampleDes.m_sampleRate, 0xBB800000u);

    // The index does not simply follow the mode number: 23 down to 19 give 0 to 4, then 16 up to
    // 18 give 5 to 7. Modes outside 16 to 23 give -1, so a caller must test the sign before
    // indexing with it.
    struct Mode {
        UInt32 recMode;
        Int32 index;
    } modes[] = {{23, 0}, {22, 1}, {21, 2}, {20, 3}, {19, 4}, {16, 5}, {17, 6}, {18, 7}, {24, -1}, {0, -1}};
    for (const Mode& m : modes) EXPECT_EQ(Mp4MovieWriterFilter::RecModeIndex(m.recMode), m.index) << m.recMode;
    // The second argument is the fallback for codes without a writer error of their own.
    // 0xB0008002 has one, 0xB0006005 does not, and success stays 0 whatever the fallback is.
    EXPECT_EQ(Mp4MovieWriterFilter::ConvertWriterError(0xB0008002, 0x5900102E), 0x56000702u);
    EXPECT_EQ(Mp4MovieWriterFilter::ConvertWriterError(0xB0006005, 0x5900102E), 0x5900102Eu);
    EXPECT_EQ(Mp4MovieWriterFilter::ConvertWriterError(0, 0x5900102E), 0u);
}

TEST(Mp4MovieHndlTable, RecordsByFileHandle) {
    Mp4MovieHndlInfoTable table(4);
    for (UInt32 h = 1; h <= 4; ++h) {
        // The fourth value is streamSize, read back as 70 for handle 7 below. The record r ends
        // with each pass, so the later lookups rely on the table keeping its own copy.
        MovieHndlInfo r{h, nullptr, nullptr, h * 10, 0, 0, {0, 0}};
        ASSERT_EQ(table.Add(&r), 0u);
    }
    MovieHndlInfo fifth{5, nullptr, nullptr, 0, 0, 0, {0, 0}};
    EXPECT_EQ(table.Add(&fifth), 0x59009001u);
    MovieHndlInfo found{};
    // Also shows that the refused fifth record left no trace in the full table.
    EXPECT_EQ(table.Find(5, &found), 0x59001001u);
    EXPECT_EQ(table.Remove(4), 0u);
    EXPECT_EQ(table.Find(4, &found), 0x59001001u) << "a removed record is gone";
    EXPECT_EQ(table.Remove(4), 0x59001001u);
    MovieHndlInfo c{7, nullptr, nullptr, 70, 0, 0, {0, 0}};
    EXPECT_EQ(table.Add(&c), 0u);
    EXPECT_EQ(table.Find(7, &found), 0u);
    EXPECT_EQ(found.streamSize, 70u);
    // Handle 2 lies between records still in use, unlike handle 4, which was the last one added.
    // The table now holds 1, 3 and 7, and adding 8 fills it again to the 4 counted at the end.
    EXPECT_EQ(table.Remove(2), 0u);
    MovieHndlInfo d{8, nullptr, nullptr, 80, 0, 0, {0, 0}};
    EXPECT_EQ(table.Add(&d), 0u) << "a slot freed out of order is used again";
    EXPECT_EQ(table.Find(1, &found), 0u);
    EXPECT_EQ(table.Find(3, &found), 0u);
    EXPECT_EQ(table.Find(8, &found), 0u);
    EXPECT_EQ(table.GetCount(), 4u);
}

}  // namespace mp4_units_test
