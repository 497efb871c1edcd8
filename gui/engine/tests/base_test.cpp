/*
 * Exercises the base layer directly, without an engine instance: packed numbers, fixed-point math,
 * the arena and heap allocators, logging and messages, regions, and interpolation. Much of that
 * layer keeps process-wide state, such as the global arena, the heap region and the clock, so a
 * case that changes it puts it back before it ends. Where a case supplies its own memory, the
 * region is set before the arena starts and withdrawn after the arena shuts down, because the
 * memory is a local vector. Many expected values are exact results, including rounding, so a
 * change of algorithm shows up even when the result stays close.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "gui/base/qv_arena.h"
#include "gui/base/qv_container.h"
#include "gui/base/qv_diag.h"
#include "gui/base/qv_heap.h"
#include "gui/base/qv_math.h"

namespace {

// Each row is decoded by the reader of its kind and must give both the value and the number of
// bytes used. For example, 0x40 read as S16 is -64 because bit 0x40 is the sign of a one-byte
// value, while 0x3F is 63.
TEST(Numbers, PackedDecodersReadTheirLengths) {
    struct Case {
        std::vector<uint8_t> bytes;
        int kind;  // 0 U15, 1 S16, 2 U32, 3 S32
        int64_t value;
        int32_t length;
    };
    const Case cases[] = {
        {{0xC1, 0x02, 0x03, 0x04}, 2, 0x01020304, 4}, {{0xC1, 0x02, 0x03, 0x04}, 3, 0x01020304, 4},
        {{0xE1, 0x02, 0x03, 0x04}, 3, -0x1EFDFCFC, 4}, {{0x7F}, 0, 0x7F, 1},
        {{0x81, 0x02}, 0, 0x102, 2},                   {{0x40}, 1, -64, 1},
        {{0x3F}, 1, 63, 1},                            {{0xC0, 0x01}, 1, -0x3FFF, 2},
        {{0x3F}, 3, -1, 1},                            {{0x45, 0x00}, 2, 0x500, 2},
    };
    for (const Case& c : cases) {
        int32_t n = 0;
        int64_t got = 0;
        uint32_t u = 0;
        int32_t s = 0;
        switch (c.kind) {
        case 0: n = qvReadU15(c.bytes.data(), &u), got = u; break;
        case 1: n = qvReadS16(c.bytes.data(), &s), got = s; break;
        case 2: n = qvReadU32(c.bytes.data(), &u), got = u; break;
        default: n = qvReadS32(c.bytes.data(), &s), got = s; break;
        }
        EXPECT_EQ(got, c.value);
        EXPECT_EQ(n, c.length);
        // The length must also follow from the first byte alone. The cast needs the row's kind
        // numbers to equal the QvPackedKind enumerators.
        EXPECT_EQ(qvPackedLength(static_cast<QvPackedKind>(c.kind), c.bytes[0]), c.length);
    }
}

// Values are 16.16 fixed point and angles are in degrees, so 0x18000 is 1.5 and 0x5A0000 is 90
// degrees. 1.5 times 1.5 gives 2.25, which is 0x24000.
TEST(FixedPoint, ScalarsMatchTheirReferenceValues) {
    EXPECT_EQ(mulx(0x18000, 0x18000), 0x24000);
    // The tiny negative product rounds down to -1, not toward zero.
    EXPECT_EQ(mulx(-1, 1), -1);
    EXPECT_EQ(divx(0x10000, 0x30000), 0x5555);
    EXPECT_EQ(divx(-0x10000, 0x20000), -0x8000);
    EXPECT_EQ(sinx(0x5A0000), 0x10000);
    EXPECT_EQ(sinx(-0x5A0000), -0x10000);
    EXPECT_EQ(cosx(0), 0x10000);
    // The tangent of 90 degrees saturates at the largest 32-bit value.
    EXPECT_EQ(tanx(0x5A0000), 0x7FFFFFFF);
    // The arc tangent is an approximation, and its exact output is pinned: zero gives 2190, about
    // 0.03 degrees. The same offset shows in atan2x(0, -0x10000), where 180 degrees is 11796480
    // and the result is 2190 more.
    EXPECT_EQ(atanx(0), 2190);
    EXPECT_EQ(atanx(0x10000), 2947396);
    EXPECT_EQ(atanx(-0x10000), -2948654);
    EXPECT_EQ(atanx(0x20000), 4157482);
    EXPECT_EQ(atan2x(0, -0x10000), 11798670);
    EXPECT_EQ(atan2x(-0x10000, 0), -0x5A0000);
    EXPECT_EQ(sqrtx(0x40000), 0x20000);
    // The result is strictly greater than the argument, so 16 gives 32, and 0x8000 gives 0 instead
    // of 0x10000.
    EXPECT_EQ(qvNextPowerOfTwo(16), 32u);
    EXPECT_EQ(qvNextPowerOfTwo(0x8000), 0u);
    QvMat4 zero{};
    QvMat4 out;
    // Starts nonzero so that the 0 expected below proves the determinant is written even when the
    // inversion fails.
    int32_t det = 1;
    EXPECT_EQ(qvMat4Inverse(&out, &zero, &det), nullptr);
    EXPECT_EQ(det, 0);
    QvMat4 m;
    qvMat4Translation(&m, 3 << 16, 4 << 16, 5 << 16);
    ASSERT_NE(qvMat4Inverse(&out, &m, &det), nullptr);
    EXPECT_NEAR(out.m[12], -(3 << 16), 16);
}

TEST(Arena, SubArenaFirstFitSplitsAndMerges) {
    alignas(8) uint8_t block[1000];
    QvArena arena{};
    ASSERT_EQ(QvArena_init(&arena, block, sizeof block), 0);
    // The arena keeps 8 of the 1000 bytes for itself, and the 5-byte request then costs 16 (992 to
    // 976).
    EXPECT_EQ(QvArena_freeBytes(&arena), 992);
    void* a = QvArena_malloc(&arena, 5);
    EXPECT_EQ(QvArena_freeBytes(&arena), 976);
    void* b = QvArena_malloc(&arena, 16);
    EXPECT_EQ(QvArena_free(&arena, a), 0);
    EXPECT_EQ(QvArena_free(&arena, b), 0);
    // One free block holding all 992 bytes shows that both freed pieces were joined with the rest.
    EXPECT_EQ(QvArena_freeBlockCount(&arena), 1);
    EXPECT_EQ(QvArena_freeBytes(&arena), 992);
    // The pointer passed is 8 bytes into the array, so a look back over that distance stays inside
    // it. The arena must refuse a block it did not hand out.
    uint32_t fake[4] = {0, 0, 0, 0};
    EXPECT_EQ(QvArena_free(&arena, fake + 2), QV_ERR_ARGUMENT);
    QvArena_term(&arena);
}

TEST(Arena, GlobalArenaAlignedBuffersAndLimits) {
    std::vector<uint8_t> region(1 << 20);
    qvHeap_setRegion(region.data(), region.size());
    ASSERT_EQ(QvArena_startup(), 0);
    void* one = qvDataBuffer_alloc(1);
    // Even a one-byte data buffer starts on a 32-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(one) % 32, 0u);
    EXPECT_EQ(qvDataBuffer_stats().blocks, 1u);
    qvDataBuffer_free(one);
    EXPECT_EQ(qvDataBuffer_stats().live, 0u);
    testing::internal::CaptureStdout();
    // The request is larger than the whole 1 MiB region. The failure is reported on standard
    // output, hence the capture around it.
    EXPECT_EQ(QvArena_malloc(QvArena_getGlobal(), 10000001), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QvArena_malloc : can not allocate memory"), std::string::npos);
    int x = 0;
    void* target = nullptr;
    // Resolving accepts a plain pointer, which comes back unchanged, as well as a handle, which
    // yields the pointer it was made from.
    EXPECT_EQ(qvHandle_resolve(&x, &target), 0);
    EXPECT_EQ(target, &x);
    void** h = qvHandle_new(&x);
    EXPECT_EQ(qvHandle_resolve(h, &target), 0);
    EXPECT_EQ(target, &x);
    qvHandle_delete(h);
    EXPECT_EQ(QvArena_shutdown(), 0);
    qvHeap_setRegion(nullptr, 0);
}

TEST(Heap, NeverGrowsBeyondItsBlockAndReusesFreedChunks) {
    std::vector<uint8_t> block(64 * 1024);
    QvHeap* h = qvHeap_create(block.data(), block.size());
    ASSERT_NE(h, nullptr);
    // 504 bytes are too few to hold a heap, so creation answers null.
    EXPECT_EQ(qvHeap_create(block.data(), 504), nullptr);
    std::vector<void*> taken;
    while (void* p = qvHeap_malloc(h, 1000)) taken.push_back(p);
    EXPECT_GT(taken.size(), 50u);
    EXPECT_EQ(errno, ENOMEM);
    // Freeing every second chunk leaves holes with used chunks between them, and the 900-byte
    // request below fits into one.
    for (size_t i = 0; i < taken.size(); i += 2) qvHeap_free(h, taken[i]);
    EXPECT_NE(qvHeap_malloc(h, 900), nullptr);
    // A size this close to the 32-bit limit would wrap if overhead were added in 32 bits; it must
    // fail, not yield a small chunk.
    EXPECT_EQ(qvHeap_malloc(h, 0xFFFFFFC0u), nullptr);
    void* r = qvHeap_realloc(h, nullptr, 10);
    ASSERT_NE(r, nullptr);
    std::memset(r, 7, 10);
    void* grown = qvHeap_realloc(h, r, 100);
    ASSERT_NE(grown, nullptr);
    // Byte 9 is the last of the ten written, so growing has to carry over the whole old content.
    EXPECT_EQ(static_cast<uint8_t*>(grown)[9], 7);
    QvHeapStats s = qvHeap_stats(h);
    EXPECT_LE(s.in_use_bytes, s.system_bytes);
    EXPECT_LE(s.system_bytes, s.max_system_bytes);
    qvHeap_destroy(h);
}

// An allocation takes the first chunk that fits, from its own size's bin up: a bin with
// chunks too small is passed for the next one, and what a split leaves serves the next
// request of its size.
TEST(Heap, AnAllocationTakesTheFirstFreeChunkThatFitsFromItsOwnBinUp) {
    std::vector<uint8_t> block(256 * 1024);
    QvHeap* h = qvHeap_create(block.data(), block.size());
    ASSERT_NE(h, nullptr);
    // The chunk sizes in this case are the request plus 16, rounded up to a multiple of 16: 200
    // gives 224. The guards stay allocated so that the three freed chunks cannot merge with each
    // other.
    auto* p200 = static_cast<uint8_t*>(qvHeap_malloc(h, 200));     // a 224-byte chunk
    void* guard1 = qvHeap_malloc(h, 40);
    auto* p3000 = static_cast<uint8_t*>(qvHeap_malloc(h, 3000));   // 3,024: the bin of 2 to 4 KiB
    void* guard2 = qvHeap_malloc(h, 40);
    auto* p5000 = static_cast<uint8_t*>(qvHeap_malloc(h, 5000));   // 5,024: the bin of 4 to 8 KiB
    void* guard3 = qvHeap_malloc(h, 40);
    for (void* p : {static_cast<void*>(p200), guard1, static_cast<void*>(p3000), guard2, static_cast<void*>(p5000), guard3})
        ASSERT_NE(p, nullptr);
    qvHeap_free(h, p200);
    qvHeap_free(h, p3000);
    qvHeap_free(h, p5000);
    // The order of the steps matters, since later ones use what earlier ones left. Of the 5,024
    // bytes, 4,016 go first and leave 1,008; then 528 leave 480, and 128 leave 352. The last
    // request needs 416 and no longer fits there.
    const struct {
        size_t bytes;
        uint8_t* expected;
        const char* why;
    } steps[] = {
        {100, p200, "its own bin empty: the next one up"},
        {4000, p5000, "the 3,024 bytes of its own bin too small: the bin above"},
        {3000, p3000, "its own bin"},
        {500, p5000 + 4016, "what the 4,000 left of the 5,024"},
        {60, p200 + 128, "what the 100 left of the 224"},
        {100, p5000 + 4016 + 528, "what the 500 left of the 1,008"},
        {400, nullptr, "no free chunk fits: from the reserve, past the last guard"},
    };
    for (const auto& step : steps) {
        auto* got = static_cast<uint8_t*>(qvHeap_malloc(h, step.bytes));
        if (step.expected != nullptr) EXPECT_EQ(got, step.expected) << step.bytes << ": " << step.why;
        else EXPECT_GT(got, static_cast<uint8_t*>(guard3)) << step.bytes << ": " << step.why;
    }
    qvHeap_destroy(h);
}

TEST(Diag, DebugLogFormatsFixedPointAndSurvivesLongFormats) {
    testing::internal::CaptureStdout();
    // %r prints a 16.16 number with nine decimals, and a null string prints as a fixed text.
    qvDebugLog("%r %r %s|%d\n", 0x18000, -0x8000, static_cast<const char*>(nullptr), 42);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1.500000000 -0.500000000 Pointer NULL|42\n");
    std::string huge(5000, 'a');
    huge += "%d";
    testing::internal::CaptureStdout();
    // The format itself is over 5000 characters, and the log reports that instead of printing it.
    qvDebugLog(huge.c_str(), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("qvDebugLog out of memory"), std::string::npos);
    // A long substitution is cut to its field instead of running past the buffer.
    testing::internal::CaptureStdout();
    qvDebugLog("%s", std::string(3000, 'b').c_str());
    EXPECT_LT(testing::internal::GetCapturedStdout().size(), 100u);
}

TEST(Diag, MessageRegistryDeliversInOrderAndRefusesBadTypes) {
    std::vector<uint8_t> region(1 << 20);
    qvHeap_setRegion(region.data(), region.size());
    ASSERT_EQ(QvArena_startup(), 0);
    ASSERT_EQ(QvMessage_start(), 0);
    // Static, because the callback is a lambda without captures and can reach it only that way; it
    // is cleared so that a repeated run starts empty.
    static std::vector<uintptr_t> seen;
    seen.clear();
    int32_t slot = QvMessage_register(0, 8);
    ASSERT_EQ(slot, 0);
    QvMessage_setCallback(slot, 1, [](int32_t, QvMessage* m) {
        seen.push_back(m->param[0]);
        return 0;
    });
    QvMessage m{nullptr, 0, 3, {0, 0, 0}};
    EXPECT_EQ(QvMessage_post(static_cast<int32_t>(QV_MESSAGE_CURRENT), &m), QV_ERR_FAILED);
    m.type = 1;
    m.param[0] = 1;
    QvMessage_post(static_cast<int32_t>(QV_MESSAGE_CURRENT), &m);
    // The same message object is changed and posted again. Receiving 1 and then 2 shows that a
    // post keeps its own copy.
    m.param[0] = 2;
    QvMessage_post(static_cast<int32_t>(QV_MESSAGE_CURRENT), &m);
    EXPECT_EQ(QvMessage_setCurrent(slot), 0);
    EXPECT_EQ(QvMessage_dispatchAll(), 0);
    EXPECT_EQ(seen, (std::vector<uintptr_t>{1, 2}));
    // Slot 0 is taken, so registration hands out the rest in rising order and answers -1 once the
    // table is full. Freeing slot 5 makes it the next one given.
    for (int i = 1; i < QV_MESSAGE_SLOTS; ++i) EXPECT_EQ(QvMessage_register(0, 0), i);
    EXPECT_EQ(QvMessage_register(0, 0), -1);
    QvMessage_unregister(5);
    EXPECT_EQ(QvMessage_register(0, 0), 5);
    QvDiagRecord r{0, 0x10003, {}};
    EXPECT_STREQ(qvFormatMessage(&r), "Unknown error ID :0x00010003");
    r.id = 0x10008;
    r.param[0] = 0;
    EXPECT_STREQ(qvFormatMessage(&r), "No target object found. TargetPath='[NULL]'");
    QvMessage_stop();
    QvArena_shutdown();
    qvHeap_setRegion(nullptr, 0);
}

TEST(Regions, RectanglesMergeAndClip) {
    // The rectangles come from the engine's memory: the case starts it and gives it back, so
    // that a later engine's start lays the memory out in the region it is given.
    ASSERT_EQ(QvArena_startup(), 0);
    QvRegion r;
    QvRegion_init(&r);
    QvRegion_addRect(&r, 0, 0, 10, 10);
    // The second rectangle starts at x 10, where the first ends, so the two become one that
    // reaches 20 and has no successor.
    QvRegion_addRect(&r, 10, 0, 10, 10);
    ASSERT_NE(QvRegion_head(&r), nullptr);
    EXPECT_EQ(QvRegion_head(&r)->right, 20);
    EXPECT_EQ(QvRegion_head(&r)->next, nullptr);
    QvRegion_clear(&r);
    QvRegion_setMerge(&r, 0);
    QvRegion_addRect(&r, 0, 0, 1, 1);
    QvRegion_addRect(&r, 100, 100, 1, 1);
    EXPECT_EQ(QvRegion_head(&r)->right, 101);
    QvRegion_clear(&r);
    // The pool's rectangles live in the arena, so they are given back before it shuts down.
    QvRectPool_release();
    // The hash multiplies by 37 and adds the next character: 97 * 37 + 98 = 3687.
    EXPECT_EQ(qvHashString("ab"), 3687u);
    EXPECT_EQ(QvArena_shutdown(), 0);
    EXPECT_FALSE(QvArena_started());
}

}  // namespace

namespace {

TEST(Interpolation, EasingsMeetTheirEnds) {
    EXPECT_EQ(qvEaseInOut(0), 0);
    EXPECT_EQ(qvEaseInOut(0x8000), 0x8000);
    EXPECT_EQ(qvEaseInOut(0x10000), 0x10000);
    // The curve does not start at zero: an input of 0 gives 2601, about 0.04, while a negative
    // input gives 0.
    EXPECT_EQ(qvEaseCurve(0), 2601);
    EXPECT_EQ(qvEaseCurve(-5), 0);
    EXPECT_EQ(qvEaseCurve(0x10000), 0x10000);  // capped
    int32_t out = 0;
    // A position of 1.5 lies beyond the end and is refused, not extrapolated.
    EXPECT_EQ(qvLerp(0, 100 << 16, 0x18000, &out), static_cast<int32_t>(0x80000000u));
    const int32_t a[3] = {0, 10 << 16, -4 << 16}, b[3] = {2 << 16, 20 << 16, 4 << 16};
    int32_t v[3];
    // Halfway, each component is the mean of its ends: (10 + 20) / 2 = 15 and (-4 + 4) / 2 = 0.
    ASSERT_EQ(qvLerpVec3(a, b, 0x8000, v), 0);
    EXPECT_EQ(v[0], 1 << 16);
    EXPECT_EQ(v[1], 15 << 16);
    EXPECT_EQ(v[2], 0);
}

// A scalar tween moves one value as its vector twin moves three, linearly or in steps, and is
// finished with its timer.
TEST(Interpolation, AScalarTweenFollowsItsTimerAsTheVectorOneDoes) {
    // The clock is shared by the whole process, so its mode and animation time are saved here and
    // restored at the end. The time is read after leaving real-time mode, so that it is the
    // animation time.
    const int32_t saved = QvClock_isRealTime();
    QvClock_setRealTime(0);
    const uint32_t animation = QvClock_now();
    struct Case {
        int32_t segment, amplitude;  // 0, 0: linear
        int32_t loop;
    } cases[] = {{0, 0, 0}, {0x4000, 0x8000, 0}, {0x8000, 0x4000, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        // The clock is set before the tweens start, so both run from 1000 to 1400. The samples
        // take in the start, the end and two times past it.
        QvClock_setAnimationTime(1000);
        QvScalarTween scalar{};
        QvVec3Tween vector{};
        const int32_t from[3] = {10 << 16, 0, 0}, to[3] = {30 << 16, 0, 0};
        if (c.segment == 0) {
            QvScalarTween_start(&scalar, 10 << 16, 30 << 16, 400, c.loop);
            QvVec3Tween_start(&vector, from, to, 400, c.loop);
        } else {
            QvScalarTween_startStepped(&scalar, 10 << 16, 30 << 16, 400, c.loop, c.segment, c.amplitude);
            QvVec3Tween_startStepped(&vector, from, to, 400, c.loop, c.segment, c.amplitude);
        }
        for (uint32_t ms : {1000u, 1100u, 1200u, 1300u, 1400u, 1500u, 1800u}) {
            QvClock_setAnimationTime(ms);
            int32_t one = 0, three[3] = {};
            ASSERT_EQ(QvScalarTween_value(&scalar, &one), 0) << ms;
            ASSERT_EQ(QvVec3Tween_value(&vector, three), 0) << ms;
            // Only the first vector component moves, over the same range as the scalar, so the two
            // must agree exactly at each sample.
            EXPECT_EQ(one, three[0]) << ms << " segment " << c.segment;
            EXPECT_EQ(QvScalarTween_isFinished(&scalar), QvVec3Tween_isFinished(&vector)) << ms;
        }
        if (c.loop == 0) {
            EXPECT_EQ(QvScalarTween_isFinished(&scalar), 1) << "past its duration";
        }
    }
    QvScalarTween linear{};
    QvClock_setAnimationTime(0);
    QvScalarTween_start(&linear, 0, 100 << 16, 1000, 0);
    QvClock_setAnimationTime(250);
    int32_t quarter = 0;
    ASSERT_EQ(QvScalarTween_value(&linear, &quarter), 0);
    // 250 of 1000 ms is a quarter of the way to 100, so about 25, with a tolerance of one whole
    // unit.
    EXPECT_NEAR(quarter, 25 << 16, 1 << 16);
    EXPECT_EQ(QvScalarTween_value(&linear, nullptr), static_cast<int32_t>(0x80000000u));
    QvClock_setAnimationTime(animation);
    QvClock_setRealTime(saved);
}

}  // namespace
