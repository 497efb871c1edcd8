// The index utilities: the time-zone correction, the 90 kHz conversions and the frame
// period of a rate.
#include "avindex/lib/avi_lib.h"

#include <gtest/gtest.h>

#include <cstring>

#include "avindex/lib/avi_host_port.h"

namespace utilities_test {

// Any non-null index: the functions tested here never look behind it.
qmf_AviIndex* const kIndex = reinterpret_cast<qmf_AviIndex*>(alignof(std::max_align_t));

// The offset counts minutes: -60 takes 3600 seconds off, so 3601 gives 1, while 1800 would fall
// below zero and gives 0. At the other end 0xFFFFFFFF - 3599 + 3600 is exactly 2^32, one past the
// range, and stays at 0xFFFFFFFF. kQmfAviZoneNone is a marker and not an offset: the time comes
// back unchanged.
TEST(AviUtilities, ATimeZoneMovesTheTimeAndSaturatesAtBothEnds) {
    struct Case {
        uint32_t seconds;
        int16_t offset;
        uint32_t expected;
    } cases[] = {
        {1800, -60, 0},          {3600, -60, 0},        {3601, -60, 1},
        {0xFFFFFFFFu - 3599, 60, 0xFFFFFFFFu},          {100, 60, 3700},
        {12345, kQmfAviZoneNone, 12345},                {0, 0, 0},
    };
    for (const Case& c : cases) {
        // 7 is the expected result of no row, so a call that left the output unwritten would fail
        // here.
        uint32_t out = 7;
        EXPECT_EQ(qmf_AviApi_ApplyTimeZone(kIndex, c.seconds, c.offset, &out), 0u);
        EXPECT_EQ(out, c.expected) << c.seconds << " " << c.offset;
    }
    uint32_t out = 7;
    // A null index and a null output have different answers, so a caller can tell them apart.
    EXPECT_EQ(qmf_AviApi_ApplyTimeZone(nullptr, 5, 0, &out), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_ApplyTimeZone(kIndex, 5, 0, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
}

// Mode 1 counts in whole frame periods and mode 0 in plain ticks, 90 to the millisecond. At
// kQmfAviFramePeriod25 one period is 3600 ticks or 40 ms, so 39 ms holds no whole period and gives
// 0. At kQmfAviFramePeriod30, 1000 ms gives 90090 ticks in mode 1 but 90000 in mode 0.
TEST(AviUtilities, LengthsBecomeWholeFramePeriodsAndTicksComeBackAsMilliseconds) {
    struct Case {
        uint32_t mode, period, ms;
        uint64_t ticks;
    } cases[] = {
        {1, kQmfAviFramePeriod30, 1000, 90090}, {1, kQmfAviFramePeriod25, 1000, 90000},
        {0, kQmfAviFramePeriod30, 1000, 90000}, {1, kQmfAviFramePeriod25, 40, 3600},
        {1, kQmfAviFramePeriod25, 39, 0},
        {1, kQmfAviFramePeriod25, 0, 0},        {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFull * 90},
        {1, kQmfAviFramePeriod30, 0, 0},        {0, kQmfAviFramePeriod25, 40, 3600},
    };
    for (const Case& c : cases) {
        // Both words start at 1 because most results leave the high word 0: a call that wrote only
        // the low word would be caught.
        uint32_t high = 1, low = 1;
        ASSERT_EQ(qmf_AviApi_ConvertTimeToTicks(kIndex, c.mode, c.period, c.ms, &high, &low), 0u);
        EXPECT_EQ((static_cast<uint64_t>(high) << 32) | low, c.ticks) << c.mode << " " << c.period << " " << c.ms;
    }
    uint32_t ms = 0;
    // The way back depends on the mode too: 90090 ticks are the 1000 ms they came from in mode 1,
    // but 90090 / 90 = 1001 ms in mode 0.
    ASSERT_EQ(qmf_AviApi_TicksToTime(kIndex, 1, kQmfAviFramePeriod30, 0, 90090, &ms), 0u);
    EXPECT_EQ(ms, 1000u);
    ASSERT_EQ(qmf_AviApi_TicksToTime(kIndex, 0, kQmfAviFramePeriod30, 0, 90090, &ms), 0u);
    EXPECT_EQ(ms, 1001u);
    uint32_t high = 0, low = 0;
    EXPECT_EQ(qmf_AviApi_ConvertTimeToTicks(nullptr, 1, 3003, 1, &high, &low), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_TicksToTime(nullptr, 1, 3003, 0, 1, &ms), QMF_AVI_ERR_NULL_OBJECT);

    struct Rate {
        uint32_t rate, value;
    } rates[] = {{15, 0}, {16, 368640000}, {1600, 3686400}};
    // Rate times value is 5898240000 (90000 x 65536) in both non-zero rows: 16 x 368640000 and
    // 1600 x 3686400. Rate 15 answers 0 with a success code, although its quotient, 393216000,
    // would fit in 32 bits; callers must be ready for that 0.
    for (const Rate& r : rates) {
        uint32_t v = 9;
        ASSERT_EQ(qmf_AviApi_RateToTicks(kIndex, r.rate, &v), 0u);
        EXPECT_EQ(v, r.value) << r.rate;
    }
}

}  // namespace utilities_test

namespace utilities_test {

TEST(AviUtilities, WideProductsQuotientsAndSignedSumsSaturateAsTheirCallersExpect) {
    uint32_t h = 0, l = 0;
    // The largest product, (2^32 - 1)^2 = 0xFFFFFFFE00000001, still fits in the two words, so this
    // call needs no overflow result.
    qmf_avi_Mul32x32(0xFFFFFFFFu, 0xFFFFFFFFu, &h, &l);
    EXPECT_EQ(h, 0xFFFFFFFEu);
    EXPECT_EQ(l, 1u);
    qmf_avi_Div64By32(1, 0, 2, &h, &l);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(l, 0x80000000u);
    EXPECT_EQ(qmf_avi_Mul64By32(1, 2, 3, &h, &l), 0u);
    EXPECT_EQ(h, 3u);
    EXPECT_EQ(l, 6u);
    EXPECT_EQ(qmf_avi_Mul64By32(0x80000000u, 0, 2, &h, &l), 1u) << "the high product needs 33 bits";
    EXPECT_EQ(h, 0xFFFFFFFFu);
    // 0x55555555 x 3 is 0xFFFFFFFF and fits by itself; the low product then carries 2 into it,
    // which passes 64 bits. The overflow test must therefore come after the carry is added as
    // well.
    EXPECT_EQ(qmf_avi_Mul64By32(0x55555555u, 0xFFFFFFFFu, 3, &h, &l), 1u) << "the carry passes 64 bits";
    // The saturated sum is the largest signed value, 0x7FFFFFFF:FFFFFFFF, unlike the product
    // above, which saturates to all ones.
    EXPECT_EQ(qmf_avi_AddSigned64(0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1, &h, &l), 1u);
    EXPECT_EQ(h, 0x7FFFFFFFu);
    EXPECT_EQ(l, 0xFFFFFFFFu);
    // -1 is passed as the high word -1 and the low word 0xFFFFFFFF. The carry out of the top word
    // that this addition makes is no overflow.
    EXPECT_EQ(qmf_avi_AddSigned64(0, 5, -1, 0xFFFFFFFFu, &h, &l), 0u) << "adding -1";
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(l, 4u);
    int32_t c = 9;
    qmf_avi_CompareSigned64(-1, 0, 0, 0, &c);
    EXPECT_EQ(c, -1);
    // Read as signed, the low word 0xFFFFFFFF would be -1 and sort below 1.
    qmf_avi_CompareSigned64(0, 0xFFFFFFFFu, 0, 1, &c);
    EXPECT_EQ(c, 1) << "low words unsigned";
    qmf_avi_CompareSigned64(3, 4, 3, 4, &c);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(qmf_avi_Make64(2, 1), 0x100000002ull);
}

TEST(AviUtilities, TheKeyHashesReadOnlyTheirBytes) {
    uint8_t a[16] = {1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 8, 9, 0, 0, 0};
    uint8_t b[16];
    std::memcpy(b, a, sizeof a);
    // Bytes 7 to 10 and 13 to 15 take no part in the 16-byte hash, so changing them must not
    // change it. Byte 11 does count, as the next change shows.
    b[7] = b[8] = b[9] = b[10] = b[13] = b[14] = b[15] = 0xEE;
    EXPECT_EQ(qmf_AviHash_Key16(nullptr, a), qmf_AviHash_Key16(nullptr, b));
    b[11] = 0;
    EXPECT_NE(qmf_AviHash_Key16(nullptr, a), qmf_AviHash_Key16(nullptr, b));
    const uint8_t k[4] = {0x01, 0x02, 0, 0};
    // The hash starts at 17 and for each byte multiplies by 37 and adds the byte; the two zero
    // bytes at the end leave just the two multiplications.
    EXPECT_EQ(qmf_AviHash_Key4(nullptr, k), ((17u * 37 + 1) * 37 + 2) * 37 * 37);

    // In a table of 100 buckets four zero bytes (17 x 37^4 = 31860737) fall into bucket 37,
    // and 16-byte keys differing only in the bytes left out share a bucket.
    qmf_avi_HostHeap_Attach();
    qmf_AviHashTable* four = nullptr;
    qmf_AviHashTable* sixteen = nullptr;
    ASSERT_EQ(qmf_AviHashTable_New(4, 4, 100, 4, &four), 0u);
    ASSERT_EQ(qmf_AviHashTable_SetHashFunction(four, qmf_AviHash_Key4), 0u);
    const uint8_t zeros[4] = {};
    const uint32_t value = 7;
    ASSERT_EQ(qmf_AviHashTable_Put(four, zeros, &value), 0u);
    uint32_t length = 0;
    ASSERT_EQ(qmf_AviHashTable_GetChainLength(four, 37, &length), 0u);
    EXPECT_EQ(length, 1u);
    ASSERT_EQ(qmf_AviHashTable_New(16, 4, 100, 4, &sixteen), 0u);
    ASSERT_EQ(qmf_AviHashTable_SetHashFunction(sixteen, qmf_AviHash_Key16), 0u);
    // Putting byte 11 back makes b hash like a again, while the keys still differ as bytes. The
    // second Put must therefore add an entry to the same chain and not replace the first, hence
    // the length 2.
    b[11] = 8;
    ASSERT_EQ(qmf_AviHashTable_Put(sixteen, a, &value), 0u);
    ASSERT_EQ(qmf_AviHashTable_Put(sixteen, b, &value), 0u);
    ASSERT_EQ(qmf_AviHashTable_GetChainLength(sixteen, qmf_AviHash_Key16(nullptr, a) % 100, &length), 0u);
    EXPECT_EQ(length, 2u);
    qmf_AviHashTable_Delete(sixteen);
    qmf_AviHashTable_Delete(four);
    // The count is read after both tables are deleted and before the heap is detached, so a block
    // that a table failed to give back shows here.
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
    qmf_avi_HostHeap_Detach();
}

TEST(AviUtilities, PagesOfAPagedArrayAreReachedByNumber) {
    qmf_avi_HostHeap_Attach();
    qmf_AviPagedArray* a = nullptr;
    // Elements of 4 bytes, 2 to a page: 10 and 20 fill page 0, and 30 opens page 1 as its first
    // element.
    ASSERT_EQ(qmf_AviPagedArray_New(4, 2, &a), 0u);
    const uint32_t v[3] = {10, 20, 30};
    for (uint32_t x : v) ASSERT_EQ(qmf_AviPagedArray_Append(a, &x), 0u);
    ASSERT_NE(qmf_AviPagedArray_GetPage(a, 1), nullptr);
    uint32_t third = 0;
    std::memcpy(&third, qmf_AviPagedArray_GetPage(a, 1), sizeof third);
    EXPECT_EQ(third, 30u);
    // Asking for a page past the end gives null and does not create it; page 2 exists only after
    // AddPage.
    EXPECT_EQ(qmf_AviPagedArray_GetPage(a, 2), nullptr);
    EXPECT_EQ(qmf_AviPagedArray_AddPage(a), 0u);
    EXPECT_NE(qmf_AviPagedArray_GetPage(a, 2), nullptr);
    EXPECT_EQ(qmf_AviPagedArray_AddPage(nullptr), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviPagedArray_Delete(a), 0u);
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
    qmf_avi_HostHeap_Detach();

    // The pointer starts out non-null, so the null found after the failed New proves that New
    // cleared it. The map below is tested in the same way.
    qmf_AviRecordTester* tester = reinterpret_cast<qmf_AviRecordTester*>(&tester);
    EXPECT_EQ(qmf_AviRecordTester_New(nullptr, 3, &tester), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(tester, nullptr);
    qmf_AviFreeRecordMap* map = reinterpret_cast<qmf_AviFreeRecordMap*>(&map);
    EXPECT_EQ(qmf_AviFreeRecordMap_New(nullptr, 16, 4, &map), QMF_AVI_ERR_BAD_ARGUMENT);  // no tester
    EXPECT_EQ(map, nullptr);
    uint32_t record = 5;
    EXPECT_EQ(qmf_AviFreeRecordMap_FindFree(nullptr, 1, &record), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(record, 0u);
}

}  // namespace utilities_test

namespace utilities_test {

TEST(AviUtilities, TheReconstructorKnowsTheMediumsFolderAndFileNames) {
    struct Case {
        const char* name;
        uint32_t dcfFolder, dcfFile, mpegFolder, mpegFile;
    } cases[] = {
        {"100MSDCF", 1, 0, 0, 0}, {"999_a_Z9", 1, 0, 0, 0}, {"000MSDCF", 0, 0, 0, 0}, {"100MSDC", 0, 0, 0, 0},
        {"100PNV01", 1, 0, 1, 0}, {"100pnv01", 1, 0, 0, 0},  {"DSC_0000.JPG", 0, 1, 0, 0},
        {"DSC00001.jpg", 0, 1, 0, 0}, {"DSC0000A.JPG", 0, 0, 0, 0}, {"DSC00001.JPEG", 0, 0, 0, 0},
        {"M2U00001.MPG", 0, 0, 0, 1}, {"M2U00000.MPG", 0, 0, 0, 0}, {"M2U00001.mpg", 0, 0, 0, 0}, {"", 0, 0, 0, 0},
    };
    // Each name goes through all four checks, since the kinds overlap: 100PNV01 is both a DCF and
    // an MPEG folder name. Letter case matters for the MPEG names but not for the DCF extension,
    // and the number 0000 is allowed in DSC_0000.JPG while M2U00000.MPG is refused.
    for (const Case& c : cases) {
        EXPECT_EQ(qmf_AviRcst_IsDcfFolderName(c.name), c.dcfFolder) << c.name;
        EXPECT_EQ(qmf_AviRcst_IsDcfFileName(c.name), c.dcfFile) << c.name;
        EXPECT_EQ(qmf_AviRcst_IsMpegFolderName(c.name), c.mpegFolder) << c.name;
        EXPECT_EQ(qmf_AviRcst_IsMpegFileName(c.name), c.mpegFile) << c.name;
    }
    EXPECT_EQ(qmf_AviRcst_IsDcfFileName(nullptr), 0u);
}

}  // namespace utilities_test

#include "avindex/lib/tests/avi_clock_case.h"

namespace utilities_test {

TEST(AviUtilities, TheCameraClockGivesItsZoneItsLocalSecondsAndUtc) {
    const int64_t t = 1243859696;  // 2009-06-01 12:34:56 UTC
    AviClockAt clock(t, 540);
    int16_t zone = 0;
    uint32_t local = 0, utc = 0;
    ASSERT_EQ(qmf_avi_GetTimeZone(&zone), 0u);
    ASSERT_EQ(qmf_avi_GetLocalSeconds(&local), 0u);
    ASSERT_EQ(qmf_avi_GetUtcSeconds(&utc), 0u);
    EXPECT_EQ(zone, 540);
    const uint32_t want = avi_clock_local_since_1972(t);
    EXPECT_GE(local, want);
    EXPECT_LE(local, want + 2) << "a second or two may pass";
    EXPECT_EQ(local - utc, 540u * 60) << "UTC is the local time less the zone";
    EXPECT_EQ(qmf_avi_GetUtcSeconds(nullptr), QMF_AVI_ERR_BAD_ARGUMENT);

    // A clock before 1972 cannot be counted: the strict conversion's 6.
    AviClockAt early(0, 0);
    EXPECT_EQ(qmf_avi_GetLocalSeconds(&local), QMF_AVI_ERR_BAD_ARGUMENT);
}

}  // namespace utilities_test
