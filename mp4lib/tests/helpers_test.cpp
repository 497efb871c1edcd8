// The shared helpers: dates, sums, the bounded copy, paged arrays, row tables and the size
// list, edit lists and movie time, and the elementary stream descriptor codec.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "mp4lib/testfile/mp4_test_util.h"

namespace {

// Parameters run from year down to second, but the braces fill the struct in its member order,
// which starts at the second. Reordering either list would swap values silently, since they share
// one type.
qmf_DateTime date(UInt16 year, UInt16 month, UInt16 day, UInt16 hour = 0, UInt16 minute = 0, UInt16 second = 0) {
    return qmf_DateTime{second, minute, hour, day, month, year};
}

TEST(Dates, ConvertBothWaysWithinTheMp4Range) {
    struct Case {
        qmf_DateTime m_date;
        UInt32 m_result;
        UInt32 m_seconds;
    };
    // The accepted range is what 32 bits of seconds from 1904-01-01 00:00:00 can hold. 2000-02-29
    // 12:00 is 35123 days and 43200 seconds later: 35123 * 86400 + 43200 = 3034670400. 2040-02-06
    // 06:28:15 gives exactly 0xFFFFFFFF, so one second more must fail. The other refusals are a
    // year before 1904, 29 February in a common year, month 13 and hour 24.
    const Case cases[] = {
        {date(1904, 1, 1), 0, 0},
        {date(2000, 2, 29, 12), 0, 3034670400u},
        {date(2040, 2, 6, 6, 28, 15), 0, 0xFFFFFFFFu},
        {date(1900, 1, 1), QMF_ICD_FAIL, 0},
        {date(2001, 2, 29), QMF_ICD_FAIL, 0},
        {date(2040, 2, 6, 6, 28, 16), QMF_ICD_FAIL, 0},
        {date(2010, 13, 1), QMF_ICD_FAIL, 0},
        {date(2010, 1, 1, 24), QMF_ICD_FAIL, 0},
    };
    for (const Case& c : cases) {
        UInt32 seconds = 0;
        EXPECT_EQ(qmf_DateTimeToSeconds(&c.m_date, &seconds), c.m_result) << c.m_date.m_year;
        // A refused date has no seconds value to compare or convert back.
        if (c.m_result != 0) continue;
        EXPECT_EQ(seconds, c.m_seconds);
        qmf_DateTime back{};
        qmf_SecondsToDateTime(seconds, &back);
        // Comparing whole structs catches a field that the reverse conversion leaves out or puts
        // in the wrong place.
        EXPECT_EQ(std::memcmp(&back, &c.m_date, sizeof back), 0);
    }
}

TEST(Sums, CheckedAdditionAndTheBoundedCopy) {
    // The limit is tested from both sides: 0xFFFFFFFF + 1 needs a 33rd bit and is refused, while
    // 0xFFFFFFFE + 1 is the largest sum that still fits.
    EXPECT_EQ(qmf_CheckAdd32(0xFFFFFFFF, 1, 0, 0, 0), QMF_ERCD_OVER_DATAOFFSET);
    EXPECT_EQ(qmf_CheckAdd32(0xFFFFFFFE, 1, 0, 0, 0), 0u);
    EXPECT_EQ(qmf_CheckAdd64(~UInt64{0}, 1, 0, 0, 0), QMF_ERCD_OVER_DATAOFFSET);
    UInt64 x = ~UInt64{0};
    EXPECT_EQ(qmf_Add64(&x, 1), QMF_ICD_OVERFLOW);
    // On overflow the operand keeps its old value instead of holding a wrapped sum of 0.
    EXPECT_EQ(x, ~UInt64{0});
    UInt64 q = 0;
    UInt32 rest = 0;
    // The dividend 2^32 does not fit in 32 bits, so a division that dropped the high word would
    // give 0. The right answer is 3 * 1431655765 + 1 = 4294967296.
    EXPECT_EQ(qmf_Div64by32(UInt64{1} << 32, 3, &q, &rest), 0u);
    EXPECT_EQ(q, 1431655765u);
    EXPECT_EQ(rest, 1u);
    EXPECT_EQ(qmf_Div64by32(5, 0, &q, &rest), QMF_ICD_FAIL);
    UInt8 bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<UInt8>(i);
    // Source bytes 0..9 overlap destination bytes 3..12. A plain forward copy would overwrite byte
    // 3 with 0 before reading it, and byte 6 would then receive 0 instead of 3. The capacity 13 is
    // the room left after offset 3 in the 16-byte array.
    EXPECT_EQ(qmf_MemMove(bytes + 3, 13, bytes, 10), 0u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[3 + i], i);
    // Five bytes do not fit a capacity of four, and the call is refused rather than shortened.
    EXPECT_EQ(qmf_MemMove(bytes, 4, bytes + 8, 5), QMF_ERCD_INVALID_PARAM);
    EXPECT_EQ(qmf_MemMove(nullptr, 4, bytes, 1), QMF_ERCD_INVALID_PARAM);
}

TEST(PortRoutines, MemoryAndStringsBehaveAsTheStandardOnes) {
    UInt8 block[6] = {1, 2, 3, 4, 5, 6};
    qmf_port_Memset(block + 1, 0x1AB, 3);  // only the low 8 bits fill
    const UInt8 filled[6] = {1, 0xAB, 0xAB, 0xAB, 5, 6};
    EXPECT_EQ(std::memcmp(block, filled, 6), 0);
    UInt8 copy[6] = {};
    qmf_port_Memcpy(copy, 2, block, 6);  // the destination size is not compared here
    EXPECT_EQ(std::memcmp(copy, block, 6), 0);
    // A zero-length copy between null pointers must do nothing. There is no value to check, so the
    // test passes by getting beyond this call.
    qmf_port_Memcpy(nullptr, 0, nullptr, 0);

    char text[16] = {};
    EXPECT_EQ(qmf_port_Strcpy(text, "mo"), text);
    EXPECT_EQ(qmf_port_Strcat(text, "ov"), text);
    EXPECT_STREQ(text, "moov");
    // The limit counts the characters taken from the source, not the size of the result: 2 of
    // "free" are added, and the terminator follows as a seventh byte.
    EXPECT_EQ(qmf_port_Strncat(text, "free", 2), text);
    EXPECT_STREQ(text, "moovfr");
    EXPECT_EQ(qmf_port_Strlen(text), 6u);
    EXPECT_EQ(qmf_port_Strlen(""), 0u);
    // The buffer is filled with 'x' first so that the zero padding can be told from bytes the copy
    // never touched. With a count of 5, "ab" is followed by three zeros and the sixth byte stays
    // 'x'.
    char padded[6];
    std::memset(padded, 'x', sizeof padded);
    EXPECT_EQ(qmf_port_Strncpy(padded, "ab", 5), padded);
    const char expected[6] = {'a', 'b', 0, 0, 0, 'x'};
    EXPECT_EQ(std::memcmp(padded, expected, 6), 0);

    struct Case {
        const char* m_left;
        const char* m_right;
        size_t m_count;
        int m_whole;  // sign of the whole comparison
        int m_first;  // sign of the comparison of the first m_count characters
    };
    // The two expected signs differ where the strings part after the counted prefix: "mdat" and
    // "mdia" share "md", so a count of 2 gives 0 while the whole comparison is negative. A count
    // of 0 compares nothing and gives 0 even for "a" and "b".
    const Case cases[] = {
        {"mdat", "mdat", 4, 0, 0}, {"mdat", "mdia", 2, -1, 0}, {"trak", "traf", 4, 1, 1},
        {"", "a", 1, -1, -1},      {"abc", "ab", 2, 1, 0},     {"a", "b", 0, -1, 0},
    };
    // The standard comparisons promise a sign and no particular magnitude, so results are reduced
    // to -1, 0 or 1 before they are compared.
    auto sign = [](Int32 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(qmf_port_Strcmp(c.m_left, c.m_right)), c.m_whole) << c.m_left << " " << c.m_right;
        EXPECT_EQ(sign(qmf_port_Strncmp(c.m_left, c.m_right, c.m_count)), c.m_first) << c.m_left << " " << c.m_right;
    }
}

// A fragment of two tracks: track 1 has two track fragments, the first with a run of three
// samples of their own sizes and durations after a run of two samples taking the defaults.
TEST(FragmentSamples, LocatedSummedAndTimedAcrossRunsAndTrackFragments) {
    // Each row holds duration, size, flags and composition offset, in that order. The sample count
    // is given apart from the rows, so a run can have samples but no rows, and its samples then
    // take the defaults of the track fragment.
    auto run_of = [](UInt32 count, UInt32 flags, const std::vector<std::vector<UInt32>>& rows, UInt64 position) {
        auto* run = qmf_New<qmf_TrackRun>();
        run->m_sampleCount = count;
        run->m_flags = flags;
        run->m_position = position;
        run->m_positionKnown = 1;
        for (const auto& row : rows) EXPECT_EQ(qmf_RowTable_AppendRow(&run->mp_rows, 4, row.data(), QMF_ROWS_PER_BLOCK), 0u);
        return run;
    };
    auto traf_of = [](UInt32 trackId, std::initializer_list<qmf_TrackRun*> runs) {
        auto* traf = qmf_New<qmf_TrackFragment>();
        traf->m_trackId = trackId;
        // These bits say that the track fragment supplies its own defaults. A value below whose
        // bit is missing would not count, as the duration check further down shows by clearing one
        // bit.
        traf->m_tfhdFlags = QMF_TFHD_DURATION | QMF_TFHD_SIZE | QMF_TFHD_FLAGS | QMF_TFHD_DESCRIPTION;
        traf->m_defaultDuration = 10;
        traf->m_defaultSize = 100;
        traf->m_defaultFlags = QMF_SAMPLE_NOT_SYNC;
        traf->m_descriptionIndex = 1;
        for (qmf_TrackRun* run : runs) {
            // The runs form a singly linked list with a tail pointer, and the order of the list is
            // the order of the samples. The first run has to set both ends.
            if (traf->mp_lastRun == nullptr) traf->mp_firstRun = run;
            else traf->mp_lastRun->mp_next = run;
            traf->mp_lastRun = run;
            ++traf->m_runCount;
        }
        return traf;
    };
    const UInt32 all = QMF_TRUN_DURATION | QMF_TRUN_SIZE | QMF_TRUN_FLAGS | QMF_TRUN_COMPOSITION;
    qmf_MovieFragment fragment{};
    // Samples are numbered across the runs of a track fragment: here 0 and 1 lie in the run at
    // 1000, and 2 to 4 in the run at 5000.
    fragment.mp_trafs[0] = traf_of(1, {run_of(2, QMF_TRUN_FIRST_FLAGS, {}, 1000),
                                       run_of(3, all, {{20, 7, 0, 5}, {30, 8, QMF_SAMPLE_NOT_SYNC, 6}, {40, 9, 0, 7}}, 5000)});
    // The default flags mark samples as not sync. The first-sample flags override that for sample
    // 0 alone, so sample 1 still expects sync 0.
    fragment.mp_trafs[0]->mp_firstRun->m_firstSampleFlags = 0;
    fragment.mp_trafs[1] = traf_of(2, {run_of(4, 0, {}, 8000)});
    fragment.mp_trafs[2] = traf_of(1, {run_of(1, 0, {}, 9000)});
    fragment.m_trafCount = 3;

    EXPECT_EQ(qmf_CountTrackFragments(&fragment, 1), 2u);
    EXPECT_EQ(qmf_CountTrackFragments(&fragment, 2), 1u);
    EXPECT_EQ(qmf_CountTrackFragments(&fragment, 3), 0u);
    qmf_TrackFragment* traf = nullptr;
    // The third argument counts the fragments of that track from 0, not slots in the array: index
    // 1 of track 1 is slot 2, because slot 1 belongs to track 2.
    EXPECT_EQ(qmf_GetTrackFragmentOfTrack(&fragment, 1, 1, &traf), 0u);
    EXPECT_EQ(traf, fragment.mp_trafs[2]);
    EXPECT_EQ(qmf_GetTrackFragmentOfTrack(&fragment, 1, 2, &traf), QMF_ERCD_NOTFOUND);
    // A failed search must clear the pointer, which still held the result of the previous call.
    EXPECT_EQ(traf, nullptr);

    struct Case {
        UInt32 m_sample;
        UInt32 m_result, m_run, m_inRun;
        UInt32 m_size;
        UInt64 m_position;
        UInt32 m_duration, m_sync, m_composition;
    };
    // Positions add up the sizes of the earlier samples in the same run: sample 4 is the third of
    // its run, at 5000 + 7 + 8 = 5015. Sample 5 is one past the last of the five samples. A run
    // without a composition column reports offset 0.
    const Case cases[] = {
        {0, 0, 0, 0, 100, 1000, 10, 1, 0},  // the run's first-sample flags make it a sync sample
        {1, 0, 0, 1, 100, 1100, 10, 0, 0},
        {2, 0, 1, 0, 7, 5000, 20, 1, 5},
        {4, 0, 1, 2, 9, 5015, 40, 1, 7},
        {5, QMF_ERCD_NOSAMPLE, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The value 99 matches no expected index, so an output that was never written shows up as
        // a failure.
        UInt32 runIndex = 99, inRun = 99;
        const qmf_TrackRun* run = nullptr;
        EXPECT_EQ(qmf_LocateRunSample(fragment.mp_trafs[0], c.m_sample, &runIndex, &inRun, &run), c.m_result) << c.m_sample;
        qmf_FragmentSampleInfo info{};
        UInt32 description = 0;
        EXPECT_EQ(qmf_GetFragmentSampleInfo(fragment.mp_trafs[0], nullptr, c.m_sample, &info, &description), c.m_result);
        if (c.m_result != 0) continue;
        EXPECT_EQ(runIndex, c.m_run) << c.m_sample;
        EXPECT_EQ(inRun, c.m_inRun) << c.m_sample;
        EXPECT_EQ(info.m_size, c.m_size) << c.m_sample;
        EXPECT_EQ(info.m_position, c.m_position) << c.m_sample;
        EXPECT_EQ(info.m_duration, c.m_duration) << c.m_sample;
        EXPECT_EQ(info.m_sync, c.m_sync) << c.m_sample;
        EXPECT_EQ(info.m_compositionOffset, c.m_composition) << c.m_sample;
        EXPECT_EQ(description, 1u);
    }

    const qmf_TrackRun* second = fragment.mp_trafs[0]->mp_firstRun->mp_next;
    UInt64 sum = 0;
    // Both sample bounds are inclusive and relative to the run: 0 to 2 gives 7 + 8 + 9 = 24. The
    // next call ends at 3, one beyond the last sample, and is refused instead of being cut short.
    EXPECT_EQ(qmf_SumRunSampleSizes(nullptr, fragment.mp_trafs[0], second, 0, 2, &sum), 0u);
    EXPECT_EQ(sum, 24u);
    EXPECT_EQ(qmf_SumRunSampleSizes(nullptr, fragment.mp_trafs[0], second, 1, 3, &sum), QMF_ERCD_NOSAMPLE);

    UInt64 duration = 0;
    // Two samples at the default of 10 plus 20 + 30 + 40 make 110.
    EXPECT_EQ(qmf_GetTrackFragmentDuration(fragment.mp_trafs[0], 0, &duration), 0u);
    EXPECT_EQ(duration, 110u);
    // Without a tfhd duration the trex default counts.
    fragment.mp_trafs[1]->m_tfhdFlags &= ~QMF_TFHD_DURATION;
    // Four samples at the passed default of 3 make 12. The fragment's own value of 10 is still
    // stored but no longer applies, so 40 here would mean that the flag was ignored.
    EXPECT_EQ(qmf_GetTrackFragmentDuration(fragment.mp_trafs[1], 3, &duration), 0u);
    EXPECT_EQ(duration, 12u);

    struct TimeCase {
        UInt32 m_slot, m_run, m_sample;
        UInt64 m_offset;
    };
    // Times count from the first sample of the track in this movie fragment. Slot 0, run 1, sample
    // 2 lies after 2 * 10 + 20 + 30 = 70. Slot 2 starts at 110, the length of slot 0, because slot
    // 1 is another track and adds nothing.
    const TimeCase times[] = {{0, 0, 0, 0}, {0, 0, 1, 10}, {0, 1, 0, 20}, {0, 1, 2, 70}, {2, 0, 0, 110}};
    for (const TimeCase& t : times) {
        UInt64 offset = 0;
        EXPECT_EQ(qmf_GetSampleTimeInFragment(&fragment, 1, t.m_slot, t.m_run, t.m_sample, &offset), 0u);
        EXPECT_EQ(offset, t.m_offset) << t.m_slot << " " << t.m_run << " " << t.m_sample;
    }
    // The movie fragment itself is a local variable, so its track fragments are released one by
    // one.
    for (UInt32 i = 0; i < fragment.m_trafCount; ++i) qmf_FreeTrackFragment(fragment.mp_trafs[i]);
}

TEST(PagedArray, InsertAndRemoveMoveAcrossPagesAndReleaseSpareOnes) {
    qmf_PagedArray* array = nullptr;
    // Pages hold 4 elements, so the 8 appended values fill two pages exactly, and the insertion at
    // the front has to push one value over each page edge and into a third page.
    ASSERT_EQ(qmf_PagedArray_Create(sizeof(UInt32), 4, &array), 0u);
    for (UInt32 i = 1; i <= 8; ++i) ASSERT_EQ(qmf_PagedArray_Append(array, &i), 0u);
    UInt32 zero = 0;
    ASSERT_EQ(qmf_PagedArray_Insert(array, 0, &zero), 0u);
    EXPECT_EQ(array->m_pageCount, 3u);
    for (UInt32 i = 0; i <= 8; ++i) {
        UInt32 v = 99;
        EXPECT_EQ(qmf_PagedArray_Get(array, i, &v), 0u);
        EXPECT_EQ(v, i);
    }
    ASSERT_EQ(qmf_PagedArray_Remove(array, 0), 0u);
    // Going from 9 to 8 elements leaves the third page empty, and it is released at once.
    EXPECT_EQ(array->m_pageCount, 2u);  // the third page had 4 free slots
    for (UInt32 i = 0; i < 8; ++i) {
        UInt32 v = 0;
        qmf_PagedArray_Get(array, i, &v);
        EXPECT_EQ(v, i + 1);
    }
    UInt32 v = 0;
    // With 8 elements, index 8 is already out of range for a read, and an insertion at 9 would
    // leave a gap.
    EXPECT_EQ(qmf_PagedArray_Get(array, 8, &v), QMF_ICD_ARRAY_INDEX);
    EXPECT_EQ(qmf_PagedArray_Insert(array, 9, &v), QMF_ICD_ARRAY_INDEX);
    while (array->m_count > 0) qmf_PagedArray_Remove(array, 0);
    // An emptied array keeps one page.
    EXPECT_EQ(array->m_pageCount, 1u);
    qmf_PagedArray_Destroy(array);
}

TEST(RowTable, ChainsBlocksDeletesAcrossThemAndSumsWithoutWrapping) {
    qmf_RowTable table = nullptr;
    // A block takes 1000 rows, so 2000 appends give a chain of two full blocks. The row count read
    // through the table pointer is that of the first block, not of the whole table.
    for (UInt32 i = 0; i < 2000; ++i) ASSERT_EQ(qmf_RowTable_AppendRow(&table, 1, &i, 1000), 0u);
    ASSERT_NE(table->mp_next, nullptr);
    EXPECT_EQ(table->m_rowCount, 1000u);
    UInt32 value = 0;
    // The bounds are inclusive, and the range takes the second half of the first block and the
    // first half of the second. Each block keeps 500 rows and they are not merged, so row lookups
    // cannot assume that every block but the last is full.
    ASSERT_EQ(qmf_RowTable_DeleteRows(&table, 500, 1499, 1), 0u);
    EXPECT_EQ(table->m_rowCount, 500u);
    EXPECT_EQ(table->mp_next->m_rowCount, 500u);
    // Row 500 is now the first row of the second block, which held 1500 once its first half was
    // gone.
    qmf_RowTable_GetCell(table, 500, 0, &value);
    EXPECT_EQ(value, 1500u);
    UInt32 row = 0;
    EXPECT_EQ(qmf_RowTable_UpperIndex(table, 1700, 0, &row), 0u);
    // Value 1700 is 200 rows after 1500, which sits at row 500, hence row 700.
    EXPECT_EQ(row, 700u);
    ASSERT_EQ(qmf_RowTable_DeleteRows(&table, 0, 999, 1), 0u);
    // Deleting the last remaining rows frees the chain and clears the caller's pointer, so the
    // same variable can start a new table below.
    EXPECT_EQ(table, nullptr);

    const UInt32 two[2] = {5, 6};
    ASSERT_EQ(qmf_RowTable_AppendRow(&table, 3, (const UInt32[3]){1, 2, 3}, 1000), 0u);
    // A row narrower than the table is accepted, and its missing cell reads back as 0.
    ASSERT_EQ(qmf_RowTable_AppendRow(&table, 2, two, 1000), 0u);
    UInt32 cells[3];
    qmf_RowTable_GetRow(table, 1, cells);
    EXPECT_EQ(cells[2], 0u);
    // The search fails when the value lies below the first cell of the column: 0 comes before 1.
    EXPECT_EQ(qmf_RowTable_UpperIndex(table, 0, 0, &row), QMF_ICD_FAIL);
    qmf_RowTable_Release(table);

    // Column sums are taken in 64 bits: two cells of 2^31 pass 2^32 - 1.
    table = nullptr;
    const UInt32 half = 0x80000000u;
    qmf_RowTable_AppendRow(&table, 1, &half, 1000);
    qmf_RowTable_AppendRow(&table, 1, &half, 1000);
    UInt32 sum = 7;
    EXPECT_EQ(qmf_RowTable_SumColumn(table, 0, 1, 0, &sum), QMF_ERCD_FORMAT);
    // The same column succeeds over row 0 alone, so it was the sum that was refused, not the large
    // cell.
    EXPECT_EQ(qmf_RowTable_SumColumn(table, 0, 0, 0, &sum), 0u);
    EXPECT_EQ(sum, half);
    qmf_RowTable_Release(table);
}

// Appends go to the chain's end however deletions and bulk blocks changed it before; each
// case ends with rows 0..n-1 reading back in order.
TEST(RowTable, AppendsFollowTheChainsEndAfterDeletionsAndBulkBlocks) {
    struct Case {
        const char* what;
        UInt32 first, last;  // rows deleted after 3,000 appends in blocks of 1,000
    };
    // Each range leaves the end of the chain in a different state: its last block removed, a block
    // unlinked from the middle, a last block cut to 500 rows with the one behind it gone, or a
    // single row left in the first block.
    for (const Case& c : {Case{"the last block", 2000, 2999}, Case{"the middle block", 1000, 1999},
                          Case{"across the last two blocks", 1500, 2999}, Case{"all but one row", 1, 2999}}) {
        SCOPED_TRACE(c.what);
        qmf_RowTable table = nullptr;
        for (UInt32 i = 0; i < 3000; ++i) ASSERT_EQ(qmf_RowTable_AppendRow(&table, 1, &i, 1000), 0u);
        ASSERT_EQ(qmf_RowTable_DeleteRows(&table, c.first, c.last, 1), 0u);
        std::vector<UInt32> expect;
        for (UInt32 i = 0; i < 3000; ++i)
            if (i < c.first || i > c.last) expect.push_back(i);
        // The 1500 new rows exceed one block, so the chain has to grow again whatever room the
        // deletion left. Starting at 5000 keeps the new values apart from the surviving ones,
        // which stay below 3000.
        for (UInt32 i = 5000; i < 6500; ++i) {
            ASSERT_EQ(qmf_RowTable_AppendRow(&table, 1, &i, 1000), 0u);
            expect.push_back(i);
        }
        qmf_RowBlock* bulk = nullptr;
        // A bulk block is linked first and filled by the caller, who must also set its row count,
        // since the rows are not counted by writing the cells.
        ASSERT_EQ(qmf_RowTable_AppendBlock(&table, 1, 2, false, &bulk), 0u);
        bulk->mp_cells32[0] = 7000;
        bulk->mp_cells32[1] = 7001;
        bulk->m_rowCount = 2;
        UInt32 after = 7002;
        // This ordinary append must land behind the two bulk rows. An append that still used an
        // earlier block as the end would put 7002 in front of them.
        ASSERT_EQ(qmf_RowTable_AppendRow(&table, 1, &after, 1000), 0u);
        for (UInt32 v : {7000u, 7001u, 7002u}) expect.push_back(v);
        // Reading by row number walks the chain, so a lost or misplaced block shows as the first
        // row with a wrong value.
        for (size_t row = 0; row < expect.size(); ++row) {
            UInt32 value = 0;
            ASSERT_EQ(qmf_RowTable_GetCell(table, static_cast<UInt32>(row), 0, &value), 0u);
            ASSERT_EQ(value, expect[row]) << "row " << row;
        }
        qmf_RowTable_Release(table);
    }
}

TEST(SizeList, StaysConstantUntilADifferentSize) {
    qmf_SizeTable list{};
    for (UInt32 s : {100u, 100u, 100u}) ASSERT_EQ(qmf_SizeList_Add(&list, s), 0u);
    // While the sizes agree the list stores a count and one size, with no rows.
    EXPECT_EQ(list.m_rowCount, 0u);
    EXPECT_EQ(list.m_constantSize, 100u);
    // The first different size turns the list into rows, and the three earlier samples must be
    // written out as 100 each. Size 0 is a telling choice, because a constant size of 0 is also
    // what the list holds once it uses rows.
    ASSERT_EQ(qmf_SizeList_Add(&list, 0), 0u);
    EXPECT_EQ(list.m_sampleCount, 4u);
    EXPECT_EQ(list.m_constantSize, 0u);
    for (UInt32 i = 0; i < 4; ++i) {
        UInt32 v = 9;
        qmf_RowTable_GetCell(list.mp_rows, i, 0, &v);
        EXPECT_EQ(v, i < 3 ? 100u : 0u);
    }
    qmf_RowTable_Release(list.mp_rows);
}

// The movie runs at 1000 units per second and the track's media at 48000, so a result in the wrong
// scale is off by a factor of 48. The track points at the movie beside it. The edit rows are what
// the tests allocate, so they are all that has to be released.
class EditTime : public testing::Test {
protected:
    void SetUp() override {
        m_movie.m_mvhd.m_size = 108;
        m_movie.m_mvhd.m_timeScale = 1000;
        m_track.mp_movie = &m_movie;
        m_track.m_mdhd.m_size = 32;
        m_track.m_mdhd.m_timeScale = 48000;
        m_track.m_tkhd.m_duration = 1000;
    }
    void TearDown() override { qmf_RowTable_Release(m_track.m_edts.m_elst.mp_rows); }
    qmf_Movie m_movie{};
    qmf_Track m_track{};
};

TEST_F(EditTime, PlainTrackEdges) {
    // Equal scales make media time equal movie time, which leaves the edges as the thing tested.
    // There is no edit list, and the track lasts 1000 units. With a third argument of 0 the end
    // 1000 is accepted and 0 is refused; with 1 it is the other way round.
    m_track.m_mdhd.m_timeScale = 1000;
    UInt32 media = 5;
    EXPECT_EQ(qmf_MovieTimeToMediaTime(&m_track, 1000, 0, &media), 0u);
    EXPECT_EQ(qmf_MovieTimeToMediaTime(&m_track, 1000, 1, &media), QMF_ERCD_MOVIE_TIME);
    EXPECT_EQ(qmf_MovieTimeToMediaTime(&m_track, 0, 1, &media), 0u);
    EXPECT_EQ(media, 0u);
    EXPECT_EQ(qmf_MovieTimeToMediaTime(&m_track, 0, 0, &media), QMF_ERCD_MOVIE_TIME);
    m_movie.m_mvhd.m_timeScale = 0;  // from a hostile file: never a divisor
    EXPECT_EQ(qmf_MovieTimeToMediaTime(&m_track, 10, 1, &media), QMF_ERCD_FORMAT);
}

TEST_F(EditTime, EmptyEditsAndInsertion) {
    // An entry is duration, media time and rate, the duration being in movie units. Media time
    // 0xFFFFFFFF, which is -1, marks an empty edit, and 0x10000 is a rate of 1.0 in 16.16 fixed
    // point.
    const UInt32 empty[3] = {500, 0xFFFFFFFF, 0x10000};
    const UInt32 play[3] = {1000, 0, 0x10000};
    ASSERT_EQ(qmf_SetEditEntry(&m_track.m_edts, 0, empty, 1), 0u);
    ASSERT_EQ(qmf_SetEditEntry(&m_track.m_edts, 1, play, 1), 0u);
    UInt32 media = 0;
    // Time 200 falls in the empty edit covering the first 500 units, where there is no media to
    // map to, and this has its own result code.
    EXPECT_EQ(qmf_MovieTimeToMediaTime(&m_track, 200, 1, &media), QMF_ERCD_MUTE_TRACK);
    EXPECT_EQ(qmf_MovieTimeToMediaTime(&m_track, 700, 1, &media), 0u);
    // Time 700 is 200 units into the second edit, which starts at media time 0: 200 * 48000 / 1000
    // = 9600.
    EXPECT_EQ(media, 9600u);
    const UInt32 first[3] = {7, 7, 7};
    // A last argument of 2 inserts before the entry at the index instead of replacing it, so the
    // durations then read 7, 500, 1000.
    ASSERT_EQ(qmf_SetEditEntry(&m_track.m_edts, 0, first, 2), 0u);
    UInt32 v = 0;
    qmf_GetEditEntryValue(&m_track.m_edts.m_elst, 0, 0, &v);
    EXPECT_EQ(v, 7u);
    qmf_GetEditEntryValue(&m_track.m_edts.m_elst, 1, 0, &v);
    EXPECT_EQ(v, 500u);
    qmf_GetEditEntryValue(&m_track.m_edts.m_elst, 2, 0, &v);
    EXPECT_EQ(v, 1000u);
}

TEST_F(EditTime, EditEndsPastFourGigaUnitsDoNotWrap) {
    // The second edit ends at 0xFFFFFF00 + 0x200 = 0x100000100, which takes 33 bits.
    const UInt32 longEdit[3] = {0xFFFFFF00u, 0, 0x10000};
    const UInt32 second[3] = {0x200, 0, 0x10000};
    m_track.m_mdhd.m_timeScale = 1000;
    qmf_SetEditEntry(&m_track.m_edts, 0, longEdit, 1);
    qmf_SetEditEntry(&m_track.m_edts, 1, second, 1);
    UInt32 index = 9, offset = 0;
    // With 32-bit ends the second edit would end at 0x100 and time 0x80 would land in it.
    ASSERT_EQ(qmf_FindEditAtTime(&m_track.m_edts.m_elst, 0x80, &index, &offset), 0u);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(offset, 0x80u);
}

// ---- the descriptor codec ----------------------------------------------------------------------------------

const UInt8 kAacDescriptor[] = {0x03, 0x19, 0x00, 0x00, 0x00, 0x04, 0x11, 0x40, 0x15, 0x00, 0x06, 0x00, 0x00, 0x01,
                                0xF4, 0x00, 0x00, 0x01, 0xF4, 0x00, 0x05, 0x02, 0x12, 0x10, 0x06, 0x01, 0x02};

TEST(EsDescriptor, ParsesAndBuildsTheSameBytes) {
    qmf_EsDescriptor* es = nullptr;
    ASSERT_EQ(qmf_ParseEsDescriptor(sizeof kAacDescriptor, kAacDescriptor, &es), 0u);
    EXPECT_EQ(es->m_objectTypeIndication, 0x40);
    EXPECT_EQ(es->m_streamType, 5);
    EXPECT_EQ(es->m_bufferSizeDB, 1536u);
    EXPECT_EQ(es->m_maxBitrate, 128000u);
    EXPECT_EQ(es->m_avgBitrate, 128000u);
    // The length has to hold before the two bytes are read, so a mismatch stops the test here.
    ASSERT_EQ(es->m_dsiLength, 2u);
    EXPECT_EQ(es->mp_dsi[0], 0x12);
    EXPECT_EQ(es->mp_dsi[1], 0x10);
    EXPECT_EQ(es->m_predefined, 2);
    qmf_EsDescriptor* built = nullptr;
    UInt32 total = 0;
    // The builder gets the values checked above, so its bytes can be compared with the parsed
    // input. It also reports the full size, which the buffer below relies on.
    ASSERT_EQ(qmf_SetEsDescriptorByParam(&built, 0x40, 5, 1536, 128000, 128000, 2, es->mp_dsi, &total), 0u);
    ASSERT_EQ(total, sizeof kAacDescriptor);
    UInt8 bytes[sizeof kAacDescriptor];
    // A buffer one byte short is refused.
    EXPECT_EQ(qmf_WriteEsDescriptor(built, sizeof bytes - 1, bytes), QMF_ERCD_INVALID_PARAM);
    ASSERT_EQ(qmf_WriteEsDescriptor(built, sizeof bytes, bytes), 0u);
    EXPECT_EQ(std::memcmp(bytes, kAacDescriptor, sizeof bytes), 0);
    qmf_FreeEsDescriptor(built);
    qmf_FreeEsDescriptor(es);
}

TEST(EsDescriptor, MalformedDescriptorsAreRefused) {
    struct Case {
        std::vector<UInt8> m_bytes;
        UInt32 m_result;
    };
    std::vector<UInt8> twelveByteConfig = {0x03, 0x12, 0x00, 0x00, 0x00, 0x04, 0x0C, 0x40, 0x15, 0x00, 0x06, 0x00,
                                           0x00, 0x01, 0xF4, 0x00, 0x00, 0x01, 0xF4, 0x06, 0x01, 0x02};
    std::vector<UInt8> trailing(kAacDescriptor, kAacDescriptor + sizeof kAacDescriptor);
    // The outer size grows by one together with the buffer, from 25 to 26, so the two still agree
    // and the refusal has to come from the stray byte itself.
    trailing[1] = 0x1A;
    trailing.push_back(0x00);
    const Case cases[] = {
        {{0x03, 0x80, 0x80, 0x80, 0x80, 0x01}, QMF_ERCD_FORMAT},  // a fifth size byte
        {{0x03, 0x80, 0x80, 0x80, 0x03, 0x00, 0x00, 0x00}, 0},     // a padded size
        {twelveByteConfig, QMF_ERCD_FORMAT},
        {trailing, QMF_ERCD_FORMAT},  // one stray byte after the last sub-descriptor
        {{0x03, 0x02, 0x00}, QMF_ERCD_FORMAT},
        {{0x05, 0x09, 0x00}, QMF_ERCD_FORMAT},  // a skipped descriptor larger than the payload
    };
    for (const Case& c : cases) {
        qmf_EsDescriptor* es = nullptr;
        EXPECT_EQ(qmf_ParseEsDescriptor(static_cast<UInt32>(c.m_bytes.size()), c.m_bytes.data(), &es), c.m_result);
        // An object exists exactly when parsing succeeded, so a caller has nothing to release
        // after an error.
        EXPECT_EQ(es != nullptr, c.m_result == 0);
        // This runs for refused input as well, so the release must accept a null pointer.
        qmf_FreeEsDescriptor(es);
    }
    UInt8 tag = 0;
    UInt32 body = 0, header = 0;
    const UInt8 size5[] = {0x03, 0x80, 0x80, 0x80, 0x80, 0x01};
    // The header reader reports the error by itself, so other users of it get the same limit on
    // size bytes.
    EXPECT_EQ(qmf_ReadDescriptorHeader(size5, sizeof size5, &tag, &body, &header), QMF_ERCD_FORMAT);
}

// Releasing a box object by its four-character code gives back every block it holds, lists
// and linked objects included, and clears the pointer; an unknown code leaves it.
TEST(BoxRelease, EachKindGivesBackAllItHolds) {
    auto run_of = [](UInt32 samples) {
        auto* run = qmf_New<qmf_TrackRun>();
        for (UInt32 k = 0; k < samples; ++k) {
            const UInt32 row[4] = {512, 100 + k, 0x00010000, 0};
            EXPECT_EQ(qmf_RowTable_AppendRow(&run->mp_rows, 4, row, QMF_ROWS_PER_BLOCK), 0u);
            // The sample count is kept equal to the number of rows appended.
            ++run->m_sampleCount;
        }
        return run;
    };
    auto traf_of = [&](UInt32 runs) {
        auto* traf = qmf_New<qmf_TrackFragment>();
        for (UInt32 i = 0; i < runs; ++i) {
            qmf_TrackRun* run = run_of(3);
            if (traf->mp_lastRun == nullptr) traf->mp_firstRun = run;
            else traf->mp_lastRun->mp_next = run;
            traf->mp_lastRun = run;
            ++traf->m_runCount;
        }
        return traf;
    };
    auto moof_of = [&](UInt32 trafs) {
        auto* fragment = qmf_New<qmf_MovieFragment>();
        for (UInt32 i = 0; i < trafs; ++i) fragment->mp_trafs[fragment->m_trafCount++] = traf_of(2);
        return fragment;
    };
    struct Case {
        UInt32 m_code;
        // Objects come from a function rather than being stored in the table, so that they are
        // allocated after the live count is taken. Building them with the table would hide their
        // blocks from the check.
        std::function<void*()> m_make;
    };
    const Case cases[] = {
        {qmf_Fourcc("moof"),
         [&]() -> void* {
             qmf_MovieFragment* first = moof_of(2);
             first->mp_next = moof_of(1);  // linked after it: released with it
             return first;
         }},
        {qmf_Fourcc("traf"), [&]() -> void* { return traf_of(3); }},
        {qmf_Fourcc("trun"),
         [&]() -> void* {
             qmf_TrackRun* first = run_of(2000);  // rows in two blocks
             first->mp_next = run_of(1);
             return first;
         }},
        {qmf_Fourcc("mvex"),
         [&]() -> void* {
             auto* extends = qmf_New<qmf_MovieExtends>();
             for (UInt32 i = 0; i < 3; ++i) extends->mp_trex[extends->m_trexCount++] = qmf_New<qmf_TrackExtends>();
             return extends;
         }},
        {qmf_Fourcc("trex"), [&]() -> void* { return qmf_New<qmf_TrackExtends>(); }},
        {qmf_Fourcc("sync"),
         [&]() -> void* {
             auto* sync = qmf_New<qmf_TrefSync>();
             // The id array is a block of its own, so freeing the object alone would leave one
             // block behind.
             sync->mp_ids = static_cast<UInt32*>(qmf_Calloc(3 * sizeof(UInt32)));
             sync->m_count = sync->m_capacity = 3;
             return sync;
         }},
        {qmf_Fourcc("tref"),
         [&]() -> void* {
             auto* tref = qmf_New<qmf_Tref>();
             tref->mp_sync = qmf_New<qmf_TrefSync>();
             // Three blocks hang together here: the tref, its sync object and the id array. The
             // counts are not filled in, so the array has to be freed because the pointer is set,
             // not because a count says so.
             tref->mp_sync->mp_ids = static_cast<UInt32*>(qmf_Calloc(2 * sizeof(UInt32)));
             return tref;
         }},
        {qmf_Fourcc("ftyp"),
         [&]() -> void* {
             auto* ftyp = qmf_New<qmf_Ftyp>();
             ftyp->mp_brands = static_cast<UInt32*>(qmf_Calloc(5 * sizeof(UInt32)));
             // The capacity is set but no brand is counted, so the release cannot go by the number
             // of brands in use.
             ftyp->m_brandCapacity = 5;
             return ftyp;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_code);
        // Blocks in use are allocations minus frees. Taking the difference before and after makes
        // the check independent of what earlier tests did.
        const UInt32 live = mallocCounter - freeCounter;
        void* object = c.m_make();
        ASSERT_NE(object, nullptr);
        // This proves that the counters see the allocation. Without it the equality below would
        // also hold if nothing had been counted.
        ASSERT_GT(mallocCounter - freeCounter, live);
        EXPECT_EQ(qmf_ReleaseBoxObject(&object, c.m_code), 0u);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(mallocCounter - freeCounter, live) << "blocks left behind";
    }
    void* plain = qmf_New<qmf_TrackExtends>();
    // A second pointer goes to the call, so the object can still be freed through the first one if
    // the call clears its argument.
    void* kept = plain;
    EXPECT_EQ(qmf_ReleaseBoxObject(&kept, qmf_Fourcc("abcd")), QMF_ICD_FAIL);
    EXPECT_EQ(kept, plain);
    qmf_Free(plain);
    // A null address for the pointer is refused even with a known code.
    EXPECT_EQ(qmf_ReleaseBoxObject(nullptr, qmf_Fourcc("trex")), QMF_ICD_FAIL);
}

}  // namespace
