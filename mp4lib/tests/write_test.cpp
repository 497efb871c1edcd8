// Building and writing: chunking of added samples, the table boxes, the file layouts and
// their position checks, positions past 4 GiB, and refused writes.
#include <gtest/gtest.h>

#include "mp4lib/testfile/mp4_test_util.h"

namespace {

// Builds movies through the writing calls on a handle whose file descriptor is an Mp4TestFile,
// then checks three things: result codes, the cells of the in-memory tables, and the calls and
// bytes the test file recorded. SetUp gives a handle without a movie, so a test either calls
// one_track() or creates a movie with brands of its own before it adds samples or writes. Refusals
// are checked twice, by their code and by tables or a write count that did not move. be32 reads
// the big-endian size and type words of the boxes written.
UInt32 be32(const std::vector<UInt8>& b, size_t at) {
    return (UInt32{b[at]} << 24) | (UInt32{b[at + 1]} << 16) | (UInt32{b[at + 2]} << 8) | b[at + 3];
}

class Recording : public testing::Test {
protected:
    // A failing ASSERT here skips the test body, but TearDown still runs and passes on whatever
    // mp_handle holds, null included.
    void SetUp() override {
        ASSERT_EQ(mp4_ApCm_NewMovie(&mp_handle), 0u);
        ASSERT_EQ(mp4_ApCm_SetFileDes(mp_handle, &m_file), 0u);
    }
    // m_file is a member of the fixture, so it still exists while the handle that refers to it is
    // deleted.
    void TearDown() override { mp4_ApCm_DeleteMovie(mp_handle); }
    // A movie with one video track of one 'avc1' description.
    void one_track() {
        // Movie and track both get 90000 units per second, so sample durations can be compared
        // with the track and movie durations without conversion.
        ASSERT_EQ(mp4_ApRc_CreateMovieRes(mp_handle, mp4test::kMinorAvc, mp4test::kVxnv, 0, 0, 0, 0, 90000), 0u);
        ASSERT_EQ(mp4_ApRc_AddTrack(mp_handle, 90000, 0, 0, mp4test::kUnd, 5, 0, &mp_track), 0u);
        // The track size is 16.16 fixed point, hence the shift; the sample description below takes
        // the same 320 by 240 as plain integers.
        ASSERT_EQ(mp4_ApRc_SetVideoTrack(mp_track, 320u << 16, 240u << 16, 5), 0u);
        qmf_DataRefEntry* ref = nullptr;
        // The data reference must exist before the description, which carries the pointer to it.
        ASSERT_EQ(mp4_ApRc_AddDataRef(mp_track, nullptr, &ref), 0u);
        qmf_VideoSampleDesParam video{qmf_Fourcc("avc1"), ref, 320, 240, 0x00480000, 0x00480000, 5};
        ASSERT_EQ(mp4_ApRc_AddVideoSampleDes(mp_track, &video, &mp_entry), 0u);
    }
    qmf_Handle* mp_handle = nullptr;
    qmf_Track* mp_track = nullptr;
    qmf_SampleEntry* mp_entry = nullptr;
    Mp4TestFile m_file;
};

TEST_F(Recording, ThirtyRunsInChunksOfTenMergeIntoOneRowEach) {
    one_track();
    for (UInt32 i = 0; i < 30; ++i) {
        ASSERT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 3003, 1000 + 100 * i, 100, 0, 0), 0u);
        // Closes a chunk after i = 9, 19 and 29. The samples lie back to back, 100 bytes each, so
        // the chunks start at 1000, 2000 and 3000.
        if (i % 10 == 9) {
            ASSERT_EQ(qmf_EndChunk(mp_track, 0), 0u);
        }
    }
    // The last pass of the loop has already closed the third chunk, so no sample is waiting; the
    // refusal must not add a fourth row to stco.
    EXPECT_EQ(qmf_EndChunk(mp_track, 0), QMF_ERCD_NOSAMPLE);
    // A reference, not a copy: the row counts read after the later adds are the current ones.
    const qmf_TrackSampleTables& t = mp_track->m_tables;
    ASSERT_EQ(t.m_stts.m_rowCount, 1u);
    EXPECT_EQ(qmf_GetSttsCell(mp_track, 0, 0), 30u);
    EXPECT_EQ(qmf_GetSttsCell(mp_track, 0, 1), 3003u);
    // One row for three chunks: from chunk 1 on, 10 samples each, description 1. A chunk with
    // another count would need a row of its own.
    ASSERT_EQ(t.m_stsc.m_rowCount, 1u);
    EXPECT_EQ(qmf_GetStscCell(mp_track, 0, 0), 1u);
    EXPECT_EQ(qmf_GetStscCell(mp_track, 0, 1), 10u);
    EXPECT_EQ(qmf_GetStscCell(mp_track, 0, 2), 1u);
    ASSERT_EQ(t.m_stco.m_rowCount, 3u);
    // Row 2 is the third chunk, whose first sample is i = 20: 1000 + 100 * 20 = 3000.
    EXPECT_EQ(qmf_GetStcoCell(mp_track, 2), 3000u);
    // While all samples are sync samples the box is left out, which in the file format means just
    // that.
    EXPECT_EQ(t.m_stss.m_size, 0u);
    EXPECT_EQ(mp_track->m_tkhd.m_duration, 90090u);

    // A non-sync run lists every sync sample so far; a run synced at its start adds one.
    ASSERT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 3003, 4000, 100, 1, 0), 0u);
    // Samples 1 to 30 are now listed one by one; sample 31, the non-sync one, is missing from the
    // list.
    ASSERT_EQ(t.m_stss.m_rowCount, 30u);
    ASSERT_EQ(mp4_ApRc_AddSampleEx(mp_track, 5, 3003, 4100, 100, 2, 0), 0u);
    ASSERT_EQ(t.m_stss.m_rowCount, 31u);
    // The run of five is samples 32 to 36 and only its first is a sync sample, so the new row, at
    // index 30, holds 32.
    EXPECT_EQ(qmf_GetStssCell(mp_track, 30), 32u);
    ASSERT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 3003, 4600, 100, 0, 1001), 0u);
    ASSERT_EQ(t.m_ctts.m_rowCount, 2u);
    // The first composition offset that is not zero brings in the table, and the samples before it
    // need a row too: 30 + 1 + 5 = 36 samples with offset 0.
    EXPECT_EQ(qmf_GetCttsCell(mp_track, 0, 0), 36u);
    EXPECT_EQ(qmf_GetCttsCell(mp_track, 0, 1), 0u);
    EXPECT_EQ(qmf_GetCttsCell(mp_track, 1, 1), 1001u);
}

// Edits are added after the samples: each is checked against the media, appended, and the
// track and movie durations follow their sum; a refused edit changes nothing.
TEST_F(Recording, EditsAreCheckedAgainstTheMediaAndTheDurationsFollowThem) {
    one_track();
    ASSERT_EQ(mp4_ApRc_AddSampleEx(mp_track, 30, 3000, 1000, 100, 0, 0), 0u);  // one second
    struct Step {
        UInt32 m_duration;
        // Signed, since -1 marks an empty edit.
        Int32 m_mediaTime;
        UInt32 m_result;
        UInt32 m_entries;        // after the step
        UInt32 m_trackDuration;  // after the step
    };
    // The rows build on one another, so their order matters. Without edits the track duration is
    // the media's 90000; the first accepted edit replaces it with 45000, and the next two add up
    // to 135000 and 135001.
    const Step steps[] = {
        {0, 0, QMF_ERCD_EDIT_RANGE, 0, 90000},      // a zero segment
        {90001, 0, QMF_ERCD_EDIT_RANGE, 0, 90000},  // longer than the media
        {45000, -1, 0, 1, 45000},                   // an empty edit of any length
        {90000, 3000, 0, 2, 135000},                // the whole media, from its second frame
        {1, 0, 0, 3, 135001},
    };
    for (const Step& step : steps) {
        // Names the failing step, as the checks in the loop are the same lines for all of them.
        SCOPED_TRACE(testing::Message() << step.m_duration << " at " << step.m_mediaTime);
        EXPECT_EQ(mp4_ApRc_AddEdit(mp_track, step.m_duration, step.m_mediaTime, 0x00010000), step.m_result);
        EXPECT_EQ(mp_track->m_edts.m_elst.m_entryCount, step.m_entries);
        EXPECT_EQ(mp_track->m_tkhd.m_duration, step.m_trackDuration);
    }
    EXPECT_EQ(mp_handle->mp_movie->m_mvhd.m_duration, 135001u);
    UInt32 mediaTime = 0;
    ASSERT_EQ(qmf_GetEditEntryValue(&mp_track->m_edts.m_elst, 0, 1, &mediaTime), 0u);
    // The cell is read back unsigned, so the -1 of the empty edit appears as 0xFFFFFFFF.
    EXPECT_EQ(mediaTime, 0xFFFFFFFFu);
    // With edits of the caller's own the track takes no more samples.
    EXPECT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 3000, 4000, 100, 0, 0), QMF_ERCD_NOTSUPPORT);
    EXPECT_EQ(mp4_ApRc_AddEdit(nullptr, 1, 0, 0x00010000), QMF_ERCD_HANDLE);
}

TEST_F(Recording, OffsetsAndDurationsThatOverflowAreRefusedBeforeAnyChange) {
    one_track();
    // Two samples of 0x100 bytes need 0x200 bytes, but only 0x100 are left below 2^64. The next
    // line does the same at the 32-bit limit of mp4_ApRc_AddSample.
    EXPECT_EQ(mp4_ApRc_AddSampleEx(mp_track, 2, 3003, 0xFFFFFFFFFFFFFF00ull, 0x100, 0, 0), QMF_ERCD_OVER_DATAOFFSET);
    EXPECT_EQ(mp4_ApRc_AddSample(mp_track, 2, 3003, 0xFFFFFF00u, 0x100, 0, 0), QMF_ERCD_OVER_DATAOFFSET);
    // 2 * 0x80000000 is 2^32, one more than a 32-bit duration can hold.
    EXPECT_EQ(mp4_ApRc_AddSampleEx(mp_track, 2, 0x80000000u, 0, 1, 0, 0), QMF_ERCD_OVER_DURATION);
    // The sync argument is 0, 1 or 2 in the accepted calls of these tests; 3 and 12 are refused.
    EXPECT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 1, 0, 1, 3, 0), QMF_ERCD_INVALID_PARAM);
    EXPECT_EQ(mp4_ApRc_AddSampleEx(mp_track, 1, 1, 0, 1, 12, 0), QMF_ERCD_INVALID_PARAM);
    EXPECT_EQ(mp_track->m_tables.m_stsz.m_sampleCount, 0u);
    EXPECT_EQ(mp_track->m_tables.m_stco.m_rowCount, 0u);
}

TEST_F(Recording, SamplesOfOneSizeWriteATwentyByteSizeBox) {
    one_track();
    for (UInt32 i = 0; i < 5; ++i) ASSERT_EQ(mp4_ApRc_AddSample(mp_track, 1, 3003, 100 * i, 100, 0, 0), 0u);
    // The box size is read after this call, so the call is repeated once the sixth sample is in.
    qmf_ComputeTableBoxSizes(mp_track);
    EXPECT_EQ(mp_track->m_tables.m_stsz.m_size, 20u);
    ASSERT_EQ(mp4_ApRc_AddSample(mp_track, 1, 3003, 500, 99, 0, 0), 0u);
    qmf_ComputeTableBoxSizes(mp_track);
    // One differing size ends the common size: each of the six samples gets a 4-byte cell, 20 + 24
    // = 44 bytes. The five earlier samples must get their cells as well, which the checks of rows
    // 4 and 5 cover.
    EXPECT_EQ(mp_track->m_tables.m_stsz.m_size, 20u + 4 * 6);
    EXPECT_EQ(qmf_GetStszCell(mp_track, 4), 100u);
    EXPECT_EQ(qmf_GetStszCell(mp_track, 5), 99u);
}

TEST_F(Recording, LayoutPositionsAndTheirChecks) {
    ASSERT_EQ(mp4_ApRc_CreateMovieRes(mp_handle, mp4test::kMinorAvc, mp4test::kVxnv, 3, mp4test::kVxnv,
                                      qmf_Fourcc("mp42"), qmf_Fourcc("isom"), 90000),
              0u);
    ASSERT_EQ(mp4_ApRc_SetFileProfileInfo(mp_handle, 0), 0u);
    UInt64 header = 0;
    ASSERT_EQ(mp4_ApRc_GetFileHeaderSize(mp_handle, &header), 0u);
    ASSERT_EQ(header, 80u);  // a 28-byte ftyp and a 52-byte PROF
    UInt64 moov = 0, media = 0, reserve = 0;
    ASSERT_EQ(mp4_ApRc_GetAtomPosition(mp_handle, 1, 1000, &moov, &media), 0u);
    // Layout 1 puts the media first: 80 bytes of header boxes, 8 of mdat header, then 1000 bytes
    // of media up to the moov at 1088.
    EXPECT_EQ(media, 88u);
    EXPECT_EQ(moov, 1088u);
    EXPECT_EQ(mp4_ApRc_GetAtomPosition(mp_handle, 3, 1000, &moov, &media), QMF_ERCD_INVALID_PARAM);
    ASSERT_EQ(mp4_ApRc_GetAtomPosition(mp_handle, 0, 1000, &moov, &media), 0u);
    UInt64 withoutReserve = media;
    ASSERT_EQ(mp4_ApRc_SetReserveSize(mp_handle, 4096), 0u);
    ASSERT_EQ(mp4_ApRc_GetAtomPosition(mp_handle, 0, 1000, &moov, &media, &reserve), 0u);
    // The reserve costs its 4096 bytes plus an 8-byte box header.
    EXPECT_EQ(media, withoutReserve + 4104);
    UInt32 moovSize = 0;
    ASSERT_EQ(mp4_ApRc_GetMovieResSize(mp_handle, &moovSize), 0u);
    // The reserve follows the moov, and the position given is that of its contents, past the box
    // header.
    EXPECT_EQ(reserve, 80u + moovSize + 8);
    UInt64 reserveAt = 0;
    EXPECT_EQ(mp4_ApRc_GetReservedMdatPosition(mp_handle, 0, moov, &reserveAt), 0u);
    EXPECT_EQ(reserveAt, reserve);
    mp4_ApRc_SetReserveSize(mp_handle, 0);

    // A moov 4 bytes after its place leaves no room for a free box; 8 bytes get one.
    EXPECT_EQ(mp4_ApRc_WriteMovieRes(mp_handle, 0, 88 + 1000 + 4, 88, 1000, nullptr, nullptr), QMF_ERCD_MOOVPOS);
    // The positions are checked before the first write, so a refusal leaves the file untouched.
    EXPECT_EQ(m_file.Calls(Mp4TestFile::kWrite), 0u);
    // Media at 84 would put the mdat header at 76, inside the 80 bytes of ftyp and PROF.
    EXPECT_EQ(mp4_ApRc_WriteMovieRes(mp_handle, 0, 88 + 1000 + 8, 84, 1000, nullptr, nullptr), QMF_ERCD_MDATPOS);
    ASSERT_EQ(mp4_ApRc_WriteMovieRes(mp_handle, 0, 88 + 1000 + 8, 88, 1000, nullptr, nullptr), 0u);
    std::vector<UInt8> bytes = m_file.Bytes();
    EXPECT_EQ(be32(bytes, 80), 1008u);  // mdat size
    EXPECT_EQ(be32(bytes, 1088), 8u);   // the free box
    EXPECT_EQ(be32(bytes, 1092), qmf_Fourcc("free"));
    // The free box fills 1088 to 1095, so the moov starts at 1096 with its size word and has its
    // type at 1100.
    EXPECT_EQ(be32(bytes, 1100), qmf_Fourcc("moov"));
}

TEST_F(Recording, AFreeBoxIsWrittenInChunks) {
    one_track();
    ASSERT_EQ(mp4_ApRc_WriteFreeBox(mp_handle, 0, 16, 300), 0u);
    EXPECT_EQ(m_file.Calls(Mp4TestFile::kWrite), 2u + 3u);  // size, type, 128, 128, 36
    // The box starts at 16, so the file ends at 16 + 300; its contents are 300 - 8 = 292 bytes.
    EXPECT_EQ(m_file.Size(), 316u);
    EXPECT_EQ(mp4_ApRc_WriteFreeBox(mp_handle, 0, 16, 7), QMF_ERCD_INVALID_PARAM);
    // A uuid box header takes 24 bytes: size, type and the 16-byte identifier.
    EXPECT_EQ(mp4_ApRc_WriteUuidHeader(mp_handle, 0, 16, 23, (const UInt8*)"0123456789abcdef"), QMF_ERCD_INVALID_PARAM);
}

TEST_F(Recording, BrandsBeyondThreeAtCreationAreRefused) {
    EXPECT_EQ(mp4_ApRc_CreateMovieRes(mp_handle, 0, mp4test::kVxnv, 4, 1, 2, 3, 90000), QMF_ERCD_INVALID_PARAM);
    // The refusal leaves no movie behind, so the creation below works on the same handle.
    EXPECT_EQ(mp_handle->mp_movie, nullptr);
    ASSERT_EQ(mp4_ApRc_CreateMovieRes(mp_handle, 0, mp4test::kVxnv, 3, 1, 2, 3, 90000), 0u);
    EXPECT_EQ(mp_handle->mp_movie->m_ftyp.m_size, 28u);
    EXPECT_EQ(mp_handle->mp_movie->m_ftyp.m_brandCapacity, 5u);
    // Brand 2 is already listed: the call succeeds and the box stays at 28 bytes.
    ASSERT_EQ(mp4_ApRc_AddCompatibleBrand(mp_handle, 2), 0u);
    EXPECT_EQ(mp_handle->mp_movie->m_ftyp.m_size, 28u);
}

TEST_F(Recording, NothingIsWrittenPastFourGigabytes) {
    one_track();
    ASSERT_EQ(mp4_ApRc_AddSample(mp_track, 1, 3003, 100, 100, 0, 0), 0u);
    // A movie box past 4 GiB would land at its position modulo 2^32, over the file's start.
    EXPECT_EQ(mp4_ApRc_WriteMovieRes(mp_handle, 0, 0x100000010ull, 24, 0x100000000ull - 40, nullptr, nullptr),
              QMF_ERCD_OVER_DATAOFFSET);
    // This start is still below 4 GiB, but only 16 bytes are left there, too few for the movie
    // box.
    EXPECT_EQ(mp4_ApRc_WriteMoovAt(mp_handle, 0, 0xFFFFFFF0ull, nullptr, nullptr), QMF_ERCD_OVER_DATAOFFSET);
    EXPECT_EQ(m_file.Calls(Mp4TestFile::kWrite), 0u);
    // A chunk offset that stco cannot hold fails the write before anything is written.
    ASSERT_EQ(mp4_ApRc_ShiftChunkOffset(mp_handle, nullptr, 0x7FFFFFFF, 0), 0u);
    // The offset goes from 100 to 0x80000063, then 0x100000062, then 0x1000000C6: the table in
    // memory holds more than 32 bits, and only writing it as stco fails.
    ASSERT_EQ(mp4_ApRc_ShiftChunkOffset(mp_handle, nullptr, 0x7FFFFFFF, 0), 0u);
    ASSERT_EQ(mp4_ApRc_ShiftChunkOffset(mp_handle, nullptr, 100, 0), 0u);
    EXPECT_GT(qmf_GetStcoCell(mp_track, 0), 0xFFFFFFFFull);
    EXPECT_EQ(mp4_ApRc_WriteMoovAt(mp_handle, 0, 0, nullptr, nullptr), QMF_ERCD_OVER_DATAOFFSET);
    EXPECT_EQ(m_file.Calls(Mp4TestFile::kWrite), 0u);
    ASSERT_EQ(mp4_ApRc_ShiftChunkOffset(mp_handle, mp_track, -0x7FFFFFFF, 1), 0u);
    // Chunks count from 1 and the track has one, so chunk 2 does not exist.
    EXPECT_EQ(mp4_ApRc_ShiftChunkOffset(mp_handle, mp_track, -0x7FFFFFFF, 2), QMF_ERCD_CHUNKNO);
}

TEST_F(Recording, PositionsOfTwoGigabytesAndMoreAreReachedInTwoSeeks) {
    one_track();
    ASSERT_EQ(mp4_ApRc_WriteMdatHeader(mp_handle, 0, 0xC0000000ull, 8), 0u);
    // 0xC0000000 is more than a signed 32-bit seek offset can express, so the distance is split.
    EXPECT_EQ(m_file.Calls(Mp4TestFile::kSeek), 2u);
    std::vector<UInt8> bytes = m_file.Bytes(0xC0000000ull, 8);
    EXPECT_EQ(be32(bytes, 0), 8u);
    EXPECT_EQ(be32(bytes, 4), qmf_Fourcc("mdat"));
}

TEST_F(Recording, AFailedHeaderIsNotHiddenByAGoodMovieBox) {
    one_track();
    ASSERT_EQ(mp4_ApRc_AddSample(mp_track, 1, 3003, 100, 100, 0, 0), 0u);
    UInt64 moov = 0, media = 0;
    ASSERT_EQ(mp4_ApRc_GetAtomPosition(mp_handle, 1, 100, &moov, &media), 0u);
    m_file.FailNth(Mp4TestFile::kWrite, 1);
    // The first write belongs to the boxes ahead of the moov; its error must survive the later
    // writes that succeed.
    EXPECT_EQ(mp4_ApRc_WriteMovieRes(mp_handle, 0, moov, media, 100, nullptr, nullptr), QMF_ERCD_FILE);
    // An adapter without its file system object answers success and writes nothing.
    m_file.FailNth(Mp4TestFile::kWrite, 3, Mp4TestFile::kDetached);
    // The third write reports success without storing anything, so the result of the write call
    // alone cannot reveal it.
    EXPECT_EQ(mp4_ApRc_WriteMovieRes(mp_handle, 0, moov, media, 100, nullptr, nullptr), QMF_ERCD_FILE);
    m_file.FailNth(Mp4TestFile::kSeek, 2);
    EXPECT_EQ(mp4_ApRc_WriteMovieRes(mp_handle, 0, moov, media, 100, nullptr, nullptr), QMF_ERCD_FILE);
    // With no failure left to come, the same call succeeds: the failed attempts did not spoil the
    // handle or the movie.
    ASSERT_EQ(mp4_ApRc_WriteMovieRes(mp_handle, 0, moov, media, 100, nullptr, nullptr), 0u);
}

}  // namespace
