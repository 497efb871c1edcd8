// The look-ahead read cache over a file client with scriptable results.
#include <gtest/gtest.h>

#include <vector>

#include "mpr/core/drivemonitor/look_ahead_cache.h"
#include "mpr/filter/base_list.h"

namespace look_ahead_cache_test {

// The refills below are checked in steps of kMiB, 1048576 bytes, and kPiece is a quarter of that,
// so four sequential reads use up one unit.
constexpr UInt32 kMiB = 1u << 20;
constexpr UInt32 kPiece = 256u << 10;

// A file client: the file's bytes, its position, the calls made and the next failures.
struct FileClient {
    std::vector<UInt8> bytes;
    UInt64 position = 0;
    UInt32 seeks = 0, reads = 0;
    UInt32 seekFailure = 0, readFailure = 0;

    // A dfs_If pointer here is really the FileClient that Dfs() cast, so the cache may only hand
    // it back to Seek and Read and must not look inside it.
    static FileClient* Of(dfs_If* dfs) { return reinterpret_cast<FileClient*>(dfs); }
    static UInt32 Seek(dfs_If* dfs, UInt32, UInt64 offset) {
        FileClient* c = Of(dfs);
        ++c->seeks;
        // A scripted failure leaves the position where it was, and it stays in force until the
        // test sets the field back to 0.
        if (c->seekFailure != 0) return c->seekFailure;
        c->position = offset;
        return 0;
    }
    static UInt32 Read(dfs_If* dfs, UInt32, void* buffer, UInt32 length, UInt32* done) {
        FileClient* c = Of(dfs);
        ++c->reads;
        *done = 0;
        if (c->readFailure != 0) return c->readFailure;
        // A read at or past the end answers the end-of-file code with a count of 0, while a read
        // that starts before the end and runs past it succeeds with fewer bytes than asked.
        if (c->position >= c->bytes.size()) return LookAheadCache::kDfsEndOfFile;
        UInt64 n = std::min<UInt64>(length, c->bytes.size() - c->position);
        std::copy_n(c->bytes.begin() + static_cast<long>(c->position), n, static_cast<UInt8*>(buffer));
        c->position += n;
        *done = static_cast<UInt32>(n);
        return 0;
    }
    dfs_If* Dfs() { return reinterpret_cast<dfs_If*>(this); }
};

const LookAheadCache::FileAccess kClientAccess = {FileClient::Seek, FileClient::Read};

class LookAheadCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_file.bytes = Content();
        LookAheadCache::SetFileAccess(&kClientAccess);
        ASSERT_EQ(LookAheadCache::SetArea(m_area.data(), static_cast<UInt32>(m_area.size())), 0u);
    }
    void TearDown() override {
        // The cache's state is static and outlives the fixture, so the area has to be given up
        // before m_area goes. The test that has already unset it skips this step.
        if (LookAheadCache::IsSetArea()) LookAheadCache::UnsetArea();
        LookAheadCache::SetFileAccess(nullptr);
    }
    // A 10 MiB file whose every 4 KiB differ, made once for the program.
    static const std::vector<UInt8>& Content() {
        static const std::vector<UInt8> bytes = [] {
            std::vector<UInt8> b(10 * kMiB);
            UInt32* words = reinterpret_cast<UInt32*>(b.data());
            // The multiplier is odd, so the product modulo 2^32 differs for each of the 2621440
            // words. Bytes handed out from a wrong offset therefore cannot pass the comparison in
            // Same.
            for (size_t i = 0; i < b.size() / 4; ++i) words[i] = static_cast<UInt32>(i * 2654435761u);
            return b;
        }();
        return bytes;
    }
    // The bytes the list describes equal the file's from offset.
    bool Same(const BaseList& list, UInt64 offset) {
        // The entries are taken in file order, each starting where the one before ended. An empty
        // list passes, so the tests that care also check the count or the result code.
        for (UInt32 i = 0; i < list.GetNum(); ++i) {
            void* p = nullptr;
            UInt32 n = 0;
            list.Get(i, &p, &n);
            if (!std::equal(static_cast<UInt8*>(p), static_cast<UInt8*>(p) + n, m_file.bytes.begin() + static_cast<long>(offset)))
                return false;
            offset += n;
        }
        return true;
    }
    // The default handle is arbitrary, since the file client ignores it.
    UInt32 Read(UInt64 offset, UInt32 size, BaseList* list, UInt32* got, UInt32 handle = 5) {
        return LookAheadCache::Read(m_file.Dfs(), handle, offset, size, list, got);
    }

    FileClient m_file;
    std::vector<UInt8> m_area = std::vector<UInt8>(4 * kMiB);
};

// Reads the whole file in 256 KiB pieces, freeing each before the next. The first read must fill 3
// MiB: one byte of the 4 MiB area stays unused, and 4194303 bytes hold three whole units.
TEST_F(LookAheadCacheTest, SequentialReadsRefillInWholeUnitsAndEndWithTheRest) {
    BaseList list(2);
    UInt32 got = 0;
    ASSERT_EQ(Read(0, kPiece, &list, &got), 0u);
    EXPECT_EQ(got, kPiece);
    EXPECT_EQ(LookAheadCache::m_lookAheadOffset, 3ull * kMiB) << "4 MiB less one byte, in whole units";
    EXPECT_TRUE(Same(list, 0));
    ASSERT_EQ(LookAheadCache::Free(&list), 0u);
    UInt64 offset = kPiece;
    UInt64 lastAhead = LookAheadCache::m_lookAheadOffset;
    UInt32 refills = 0;
    for (;;) {
        // Taken before the read, since a refill during the read moves the look-ahead offset and
        // would hide how little was left.
        UInt32 heldBefore = static_cast<UInt32>(LookAheadCache::m_lookAheadOffset - offset);
        ASSERT_EQ(Read(offset, kPiece, &list, &got), 0u) << offset;
        if (LookAheadCache::m_lookAheadOffset != lastAhead) {
            ++refills;
            EXPECT_LE(heldBefore, kMiB) << "a refill only at 1 MiB or less held, at " << offset;
            // A refill grows by whole units unless it reaches the end of the file, where the rest
            // may be shorter.
            EXPECT_EQ((LookAheadCache::m_lookAheadOffset - lastAhead) % kMiB == 0 ||
                          LookAheadCache::m_lookAheadOffset == m_file.bytes.size(),
                      true);
            lastAhead = LookAheadCache::m_lookAheadOffset;
        }
        EXPECT_TRUE(Same(list, offset)) << offset;
        offset += got;
        ASSERT_EQ(LookAheadCache::Free(&list), 0u);
        if (got < kPiece) break;
        // 10 MiB is exactly 40 pieces, so the last piece is a full one and the short-read exit
        // above is not taken. One more read at the end must succeed with nothing.
        if (offset == m_file.bytes.size()) {
            ASSERT_EQ(Read(offset, kPiece, &list, &got), 0u);
            break;
        }
    }
    EXPECT_EQ(offset, m_file.bytes.size());
    EXPECT_EQ(got, 0u) << "nothing once everything was handed out";
    // The 7 MiB left after the first fill need at least three refills of at most 3 MiB, for
    // example 3, 3 and 1.
    EXPECT_GE(refills, 3u) << "7 MiB after the first 3, 2 to 3 MiB a refill";
    EXPECT_EQ(LookAheadCache::mb_isCacheEnd, 1u);
}

// Reads of varied sizes, mostly in sequence with some jumps, over an area that is no whole
// number of units, with up to three requests held at once: every byte handed out is the
// file's, and no byte handed out is overwritten before it is freed.
TEST_F(LookAheadCacheTest, HeldDataStaysIntactOverAnOddArea) {
    std::vector<UInt8> area(5 * kMiB / 2 + 4097);
    // Replaces the area from SetUp with one of 2625537 bytes, two whole units and a remainder.
    ASSERT_EQ(LookAheadCache::SetArea(area.data(), static_cast<UInt32>(area.size())), 0u);
    struct Held {
        BaseList list{2};
        UInt64 offset = 0;
    };
    std::vector<Held> held(3);
    UInt32 next = 0, oldest = 0, count = 0;
    UInt64 offset = 0;
    UInt32 seed = 12345, served = 0, jumps = 0;
    // The seed is fixed, so each run makes the same steps and a failing step number can be
    // reproduced. The shift drops the low bits, which repeat quickly in a generator of this kind.
    auto rnd = [&seed](UInt32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 400; ++step) {
        // Requests are freed in the order they were read, from the ring of three slots. The data
        // is compared once more just before the free, the last moment it must still be intact.
        if (count == 3 || (count != 0 && rnd(3) == 0)) {
            EXPECT_TRUE(Same(held[oldest].list, held[oldest].offset)) << step;
            ASSERT_EQ(LookAheadCache::Free(&held[oldest].list), 0u);
            oldest = (oldest + 1) % 3;
            --count;
            continue;
        }
        if (rnd(10) == 0) {
            offset = rnd(static_cast<UInt32>(m_file.bytes.size()));
            ++jumps;
        }
        UInt32 want = 1 + rnd(kMiB / 2);
        Held& h = held[next];
        UInt32 got = 0;
        UInt32 rc = Read(offset, want, &h.list, &got);
        // A refused read leaves the slot, the count and the offset alone, so a later step tries
        // again from the same place after something may have been freed.
        if (rc != 0) continue;  // no room beside what is held, or not enough read ahead
        h.offset = offset;
        ++served;
        EXPECT_TRUE(Same(h.list, offset)) << step;
        offset += got;
        // Starting over at the end keeps the sequence going for all 400 steps.
        if (offset >= m_file.bytes.size()) offset = 0;
        next = (next + 1) % 3;
        ++count;
        // All held requests are compared after each new read, so a refill that ran over one of
        // them shows at the step that did it.
        for (UInt32 i = 0, j = oldest; i < count; ++i, j = (j + 1) % 3) {
            EXPECT_TRUE(Same(held[j].list, held[j].offset)) << step << " held " << i;
        }
    }
    // Without these floors the test could pass with nearly all reads refused and prove little.
    EXPECT_GT(served, 100u);
    EXPECT_GT(jumps, 5u);
}

// The first read leaves 3 MiB read ahead, so 5 MiB + 3 lies outside it. The new data must start on
// a unit boundary of the area although the file offset is odd, and the read offset must end at
// 5505027.
TEST_F(LookAheadCacheTest, AJumpDropsTheDataAheadAndRealigns) {
    BaseList list(2);
    UInt32 got = 0;
    ASSERT_EQ(Read(0, 100, &list, &got), 0u);
    ASSERT_EQ(LookAheadCache::Free(&list), 0u);
    ASSERT_EQ(Read(5 * kMiB + 3, kPiece, &list, &got), 0u);
    EXPECT_TRUE(Same(list, 5 * kMiB + 3));
    void* p = nullptr;
    UInt32 n = 0;
    list.Get(0, &p, &n);
    EXPECT_EQ((static_cast<UInt8*>(p) - m_area.data()) % kMiB, 0) << "handed out from a unit boundary";
    EXPECT_EQ(LookAheadCache::m_readOffset, 5 * kMiB + 3 + kPiece);
    EXPECT_EQ(LookAheadCache::Free(&list), 0u);
}

TEST_F(LookAheadCacheTest, AReadBeyondTheFreeBytesChangesNothing) {
    BaseList a(2), b(2), c(2);
    UInt32 got = 0;
    ASSERT_EQ(Read(0, 2 * kMiB, &a, &got), 0u);
    ASSERT_EQ(Read(2 * kMiB, kMiB, &b, &got), 0u);
    UInt64 readOffset = LookAheadCache::m_readOffset;
    UInt64 ahead = LookAheadCache::m_lookAheadOffset;
    // With 3 MiB held, the fourth unit is not free as a whole because one byte of the area stays
    // unused, so this read is refused and both offsets must stay put.
    EXPECT_EQ(Read(3 * kMiB, kMiB, &c, &got), 0xC2000002u);
    EXPECT_EQ(LookAheadCache::m_readOffset, readOffset);
    EXPECT_EQ(LookAheadCache::m_lookAheadOffset, ahead);
    // Freeing the later entry releases the earlier bytes too.
    ASSERT_EQ(LookAheadCache::Free(&b), 0u);
    UInt32 remain = 0, size = 0;
    ASSERT_EQ(LookAheadCache::GetRemainSize(&remain, &size), 0u);
    EXPECT_EQ(size, 4 * kMiB);
    EXPECT_EQ(remain, 3 * kMiB) << "all but the last byte free, in whole units";
    EXPECT_EQ(Read(3 * kMiB, kMiB, &c, &got), 0u);
    EXPECT_TRUE(Same(c, 3 * kMiB));
}

TEST_F(LookAheadCacheTest, FileSystemFailuresAreTranslated) {
    const struct {
        bool seek;
        UInt32 dfs, cache;
    } cases[] = {{false, 0xE800007, 0xC2000203}, {false, 0xE123456, 0xC2000102}, {false, 0xEF00011, 0xC2000305},
                 {true, 0xE900001, 0xC2000301}, {true, 0xE123456, 0xC2000101}};
    for (const auto& c : cases) {
        // Each round starts from a cleared cache, so the read has to go to the file client and
        // meet the failure. Only one of the two failures is set, which ties the answer to that
        // operation: 0xE123456 gives 0xC2000102 from a read but 0xC2000101 from a seek.
        LookAheadCache::ClearReadFile();
        m_file.seekFailure = c.seek ? c.dfs : 0;
        m_file.readFailure = c.seek ? 0 : c.dfs;
        BaseList list(2);
        UInt32 got = 0;
        EXPECT_EQ(Read(0, kPiece, &list, &got), c.cache) << std::hex << c.dfs;
    }
    m_file.seekFailure = m_file.readFailure = 0;
    BaseList list(2);
    UInt32 got = 0;
    // No clear comes between the last failure and this read, so the cache itself must recover from
    // a failed fill.
    EXPECT_EQ(Read(0, kPiece, &list, &got), 0u) << "the same read once the medium answers";
    EXPECT_TRUE(Same(list, 0));
}

// The first unset succeeds, and from there the same code must come back from each call, a second
// unset included.
TEST_F(LookAheadCacheTest, WithoutAnAreaEveryOperationAnswersNotSet) {
    ASSERT_EQ(LookAheadCache::UnsetArea(), 0u);
    BaseList list(2);
    UInt32 got = 0, remain = 0, size = 0;
    EXPECT_EQ(Read(0, kPiece, &list, &got), 0xC2000003u);
    EXPECT_EQ(LookAheadCache::GetRemainSize(&remain, &size), 0xC2000003u);
    EXPECT_EQ(LookAheadCache::ClearReadFile(), 0xC2000003u);
    EXPECT_EQ(LookAheadCache::Free(&list), 0xC2000003u);
    EXPECT_EQ(LookAheadCache::UnsetArea(), 0xC2000003u);
    EXPECT_EQ(LookAheadCache::mp_streamBuffer, nullptr);
}

TEST_F(LookAheadCacheTest, FreeRefusesAnEntryOutsideTheArea) {
    BaseList list(2);
    UInt8 elsewhere[4];
    // The entry points into a stack buffer, so the refusal can only come from comparing its
    // address with the area.
    list.Add(elsewhere, 4);
    EXPECT_EQ(LookAheadCache::Free(&list), 0xC2000005u);
}

}  // namespace look_ahead_cache_test
