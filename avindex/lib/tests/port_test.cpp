// The memory port, the pending I/O error rule, the stdio port over host files, the error
// hook, and the date and wide-number utilities.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "avindex/lib/tests/avi_test_files.h"

// These tests call the port functions directly and check results, pending errors and output values
// against fixed numbers. The AviPort tests run on the heap that AviHeapCase provides, and the
// AviDates tests need no fixture. An I/O failure is kept on the stream, or on the calling thread
// when no stream is given, until it is popped. A test therefore pops each expected error before it
// provokes the next one.
class AviPort : public AviHeapCase {};

TEST_F(AviPort, MemoryComesFromTheThreadsHeapAndTheHookFailsTheNth) {
    void* a = qmf_avi_Malloc(10);
    ASSERT_NE(a, nullptr);
    // Counting starts at this call, so the block already held in a does not count. Calloc is the
    // first allocation and succeeds, Malloc(4) is the second and fails, and the one after it
    // succeeds again, which shows that the hook fails one allocation only.
    qmf_avi_HostHeap_FailNth(2);
    void* b = qmf_avi_Calloc(8);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::memcmp(b, "\0\0\0\0\0\0\0\0", 8), 0);
    EXPECT_EQ(qmf_avi_Malloc(4), nullptr);  // the second from the hook's start
    void* c = qmf_avi_Malloc(4);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 3u);
    qmf_avi_Free(a);
    qmf_avi_Free(b);
    qmf_avi_Free(c);
    qmf_avi_Free(nullptr);

    // A thread without a heap gets nothing, and its pop without a stream answers 6.
    void* other = &other;
    uint32_t pop = 0;
    std::thread t([&] {
        other = qmf_avi_Malloc(1);
        pop = qmf_avi_PopAviIOError(nullptr);
        qmf_avi_Free(&pop);  // not a block of any heap: ignored without a heap
    });
    t.join();
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(pop, 6u);
}

TEST_F(AviPort, TheFirstPendingErrorWinsUntilItIsPopped) {
    qmf_AviFile* f = open_new("pending");
    EXPECT_EQ(qmf_avi_FSeek(f, 0, 3), 4114u);  // whence out of range
    // Push answers 0 because 4114 is already pending and 77 is dropped. Get leaves the error in
    // place and Pop clears it, so the second Pop reads 0.
    EXPECT_EQ(qmf_avi_PushAviIOError(f, 77), 0u);
    EXPECT_EQ(qmf_avi_GetAviIOError(f), 4114u);
    EXPECT_EQ(qmf_avi_PopAviIOError(f), 4114u);
    EXPECT_EQ(qmf_avi_PopAviIOError(f), 0u);
    // Without a stream: the calling thread's registration.
    EXPECT_EQ(qmf_avi_PushAviIOError(nullptr, 5), 1u);
    // Push answers 1 when it stores the error and 0 when one is already waiting, so 5 survives and
    // 9 is lost.
    EXPECT_EQ(qmf_avi_PushAviIOError(nullptr, 9), 0u);
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), 5u);
    qmf_avi_SetAviIOError(nullptr, 9);
    qmf_avi_InitAviIOError();
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), 0u);
    // A closed stream reads nothing and keeps the error.
    qmf_AviFile closed;
    char b;
    EXPECT_EQ(qmf_avi_FRead(&b, 1, &closed), 0u);
    EXPECT_EQ(qmf_avi_PopAviIOError(&closed), 4114u);
    EXPECT_EQ(qmf_avi_FGetFileSize(&closed), kQmfAviNoFileSize);
}

TEST_F(AviPort, StreamsReadWriteAndSeekBigEndian) {
    qmf_AviFile* f = open_new("stream");
    EXPECT_EQ(qmf_avi_FWrite32(0x01020304, f), 4u);
    EXPECT_EQ(qmf_avi_FWrite16(0xA0B0, f), 2u);
    EXPECT_EQ(qmf_avi_FGetFileSize(f), 6u);
    EXPECT_EQ(qmf_avi_FTell(f), 6u);
    // The end is at 6, so -2 leads to offset 4, where the 16-bit value starts.
    EXPECT_EQ(qmf_avi_FSeek(f, -2, QMF_AVI_SEEK_END), 0u);  // sign-extended
    uint16_t v16 = 0;
    EXPECT_EQ(qmf_avi_FRead16(&v16, f), 2u);
    EXPECT_EQ(v16, 0xA0B0);
    EXPECT_EQ(qmf_avi_FSeek(f, 0, QMF_AVI_SEEK_SET), 0u);
    uint32_t v32 = 0;
    EXPECT_EQ(qmf_avi_FRead32(&v32, f), 4u);
    EXPECT_EQ(v32, 0x01020304u);
    char rest[8];
    EXPECT_EQ(qmf_avi_FRead(rest, 8, f), 2u);  // a short count at the end, no error
    EXPECT_EQ(qmf_avi_PopAviIOError(f), 0u);

    qmf_AviFile missing;
    // The failed open leaves its error on the stream object even though no handle was obtained, so
    // the caller can still pop it there.
    EXPECT_EQ(qmf_avi_FOpen("/avi/no-such-folder/x", &missing, QMF_AVI_OPEN_READ), 8457u);
    EXPECT_EQ(missing.handle, nullptr);
    EXPECT_EQ(qmf_avi_PopAviIOError(&missing), 8457u);
}

TEST_F(AviPort, PositionsPastTwoGibibytesAndSizesPastFour) {
    qmf_AviFile* f = open_new("sparse");
    // This is 2147483748, above the largest signed 32-bit value, so an offset held in an int32_t
    // would turn negative.
    const uint64_t far = (1ull << 31) + 100;
    EXPECT_EQ(qmf_avi_WriteAt(f, far, 4, "abcd"), 0u);
    char got[4] = {};
    EXPECT_EQ(qmf_avi_ReadAt(f, far, 4, got), 0u);
    EXPECT_EQ(std::memcmp(got, "abcd", 4), 0);
    EXPECT_EQ(qmf_avi_FGetFileSize(f), uint32_t(far + 4));
    EXPECT_EQ(qmf_avi_ReadAt(f, far + 2, 4, got), 2u);  // past the end: short
    // The first pending error wins, so anything the short read left has to go before 4124 is
    // expected below.
    qmf_avi_PopAviIOError(f);

    // One byte at offset 4294967295 makes the length 2^32, one more than a uint32_t can hold. The
    // size query then answers its marker value and leaves an error pending.
    EXPECT_EQ(qmf_avi_WriteAt(f, (1ull << 32) - 1, 1, "z"), 0u);  // exactly 4 GiB long
    EXPECT_EQ(qmf_avi_FGetFileSize(f), kQmfAviNoFileSize);
    EXPECT_EQ(qmf_avi_PopAviIOError(f), 4124u);
}

TEST_F(AviPort, TheErrorHookKeepsFailuresOnly) {
    qmf_avi_TraceLog_Clear();
    // The hook hands back the status it was given, and a status of 0 adds no event to the log.
    EXPECT_EQ(qmf_avi_TraceError(12, 0, 100), 0u);
    EXPECT_EQ(qmf_avi_TraceError(13, 16385, 200), 16385u);
    ASSERT_EQ(qmf_avi_TraceLog_Count(), 1u);
    qmf_AviTraceEvent e;
    ASSERT_TRUE(qmf_avi_TraceLog_Get(0, &e));
    EXPECT_EQ(e.module, 204u);
    EXPECT_EQ(e.functionNumber, 13u);
    EXPECT_EQ(e.status, 16385u);
    EXPECT_EQ(e.callSite, 200u);
    EXPECT_FALSE(qmf_avi_TraceLog_Get(1, &e));
}

TEST(AviDates, SecondsSince1972) {
    // A date that does not exist gives result 6. A real date outside the range gives result 0 with
    // flag -1 or 1. For example, 1973 starts 366 x 86400 = 31622400 seconds in, because 1972 is a
    // leap year.
    struct Case {
        qmf_AviDateTime date;
        uint32_t result;
        int32_t flag;
        uint32_t seconds;
    } cases[] = {
        {{1972, 1, 1, 0, 0, 0}, 0, 0, 0},
        {{1973, 1, 1, 0, 0, 0}, 0, 0, 31622400},
        {{1972, 3, 1, 0, 0, 0}, 0, 0, 60 * 86400},
        {{2000, 2, 29, 0, 0, 0}, 0, 0, 888710400},
        {{2100, 2, 29, 0, 0, 0}, 6, 0, 0},
        {{1971, 12, 31, 0, 0, 0}, 0, -1, 0},
        {{2108, 2, 7, 6, 28, 15}, 0, 0, 4294967295u},
        {{2108, 2, 7, 6, 28, 16}, 0, 1, 0},
        {{2200, 1, 1, 0, 0, 0}, 0, 1, 0},
        {{2009, 13, 1, 0, 0, 0}, 6, 0, 0},
        {{2009, 4, 31, 0, 0, 0}, 6, 0, 0},
        {{2009, 4, 1, 24, 0, 0}, 6, 0, 0},
        {{2009, 4, 1, 0, 60, 0}, 6, 0, 0},
    };
    for (const Case& c : cases) {
        // No row expects 99, so a flag that was never written shows up.
        int32_t flag = 99;
        uint32_t seconds = 0;
        SCOPED_TRACE(c.date.year * 10000 + c.date.month * 100 + c.date.day);
        EXPECT_EQ(qmf_avi_DateToSeconds(&c.date, &flag, &seconds), c.result);
        EXPECT_EQ(flag, c.flag);
        if (c.result == 0 && c.flag == 0) {
            EXPECT_EQ(seconds, c.seconds);
            qmf_AviDateTime back{};
            qmf_avi_SecondsToDate(seconds, &back);
            EXPECT_EQ(std::memcmp(&back, &c.date, sizeof back), 0);
        }
    }
    uint32_t s = 1;
    qmf_AviDateTime y1971{1971, 12, 31, 0, 0, 0};
    EXPECT_EQ(qmf_avi_DateToSecondsStrict(&y1971, &s), 6u);
    qmf_AviDateTime y2200{2200, 1, 1, 0, 0, 0};
    EXPECT_EQ(qmf_avi_DateToSecondsStrict(&y2200, &s), 6u);
    // The variable started as 1, so a refused strict conversion still writes its output.
    EXPECT_EQ(s, 0xFFFFFFFFu);
}

TEST(AviDates, WideNumbers) {
    uint32_t h = 0, l = 0;
    // Arguments are high and low word pairs. 0xFFFFFFFF00000001 + 0xFFFFFFFF is exactly 2^64, so
    // the sum is held at all ones and 1 is returned. A subtraction that would go below zero is
    // held at 0 in the same way.
    EXPECT_EQ(qmf_avi_Add64(0xFFFFFFFF, 1, 0, 0xFFFFFFFF, &h, &l), 1u);
    EXPECT_EQ(h, 0xFFFFFFFFu);
    EXPECT_EQ(l, 0xFFFFFFFFu);
    EXPECT_EQ(qmf_avi_Add64(0, 0xFFFFFFFF, 0, 1, &h, &l), 0u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(l, 0u);
    EXPECT_EQ(qmf_avi_Sub64(0, 0, 0, 1, &h, &l), 1u);
    EXPECT_EQ(h | l, 0u);
    int32_t cmp = 0;
    qmf_avi_Compare64(1, 0, 0, 0xFFFFFFFF, &cmp);
    EXPECT_EQ(cmp, 1);
    const uint8_t b[5] = {1, 0, 0, 0, 2};
    EXPECT_EQ(qmf_avi_Read40(b, &h, &l), 0u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(l, 2u);
    uint8_t w[5];
    // Only the low 8 bits of the high word fit into five bytes, so 0x1FF is stored as 0xFF.
    qmf_avi_Write40(0x1FF, 0x01020304, w);
    EXPECT_EQ(std::memcmp(w, "\xFF\x01\x02\x03\x04", 5), 0);
}
