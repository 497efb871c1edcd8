// The AVCHD writer's recording-unit path: ring offers, unit arrival and completion around
// a division, EP entries across the ring's end, the save rings' limit, and the graphics
// packets written into the multiplexer's room.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/filter/write/hdavc/hdavc_ruv_path.h"
#include "mpr/filter/write/hdavc/tests/hdavc_pes_list.h"

namespace hdavc_ruv_path_test {

// The path takes plain function pointers and a context pointer, so both callbacks are static and
// reach their counters through c. Post counts completions, Align the alignments of the stream
// buffer.
struct Posts {
    int posts = 0;
    int aligns = 0;
    static bool Post(void* c) {
        ++static_cast<Posts*>(c)->posts;
        return true;
    }
    static void Align(void* c) { ++static_cast<Posts*>(c)->aligns; }
};

// Offers and commits one RUV of `eps` EP units, as the multiplexer does.
UInt32 put_ruv(HdAvcRuvPath& path, UInt32 eps, bool divide, bool last = false) {
    // A list with room for one element limits the offer to a single entry, matching the commit of
    // 1 below.
    BaseList list(1);
    path.GetRuvInfoWritePointer(&list);
    void* p = nullptr;
    UInt32 size = 0;
    // No entry offered; the value stands apart from the status that the commit returns.
    if (list.Get(0, &p, &size) != 0) return 0xFFFFFFFF;
    auto* r = static_cast<RuvTable::RuvInfo*>(p);
    *r = RuvTable::RuvInfo{};
    r->epuNum = eps;
    r->divideRuv = divide ? 1 : 0;
    r->lastRuv = last ? 1 : 0;
    // The unit arrives with this commit and completions may be posted from inside it, so its
    // fields have to be filled before.
    return path.SetRuvInfoWriteSize(1);
}

// Commits n EP entries one at a time, with sizes firstSize, firstSize + 1 and so on, so that a
// reader can check their order. 0xFFFFFFFF means no entry was offered, 0xFFFFFFFE that a commit
// was refused.
UInt32 put_eps(HdAvcRuvPath& path, UInt32 n, UInt32 firstSize) {
    BaseList list(1);
    for (UInt32 i = 0; i < n; ++i) {
        // Asked anew in each pass, since the commit before it moved the write position.
        path.GetEpInfoWritePointer(&list);
        void* p = nullptr;
        UInt32 size = 0;
        if (list.Get(0, &p, &size) != 0) return 0xFFFFFFFF;
        auto* e = static_cast<pub_MuxDmx::RecEpInfo*>(p);
        *e = pub_MuxDmx::RecEpInfo{};
        e->size = firstSize + i;
        if (path.SetEpInfoWriteSize(1) != 0) return 0xFFFFFFFE;
    }
    return 0;
}

TEST(HdAvcRuvPath, TheRingsOfferAllButOneEntry) {
    Posts posts;
    HdAvcRuvPath path(128, &Posts::Post, &Posts::Align, &posts);
    // Longer than either ring, so the rings and not the list set the counts below.
    BaseList big(400);
    path.GetEpInfoWritePointer(&big);
    // The EP ring has twice the constructor's 128 entries, and one is held back: 2 * 128 - 1 =
    // 255.
    EXPECT_EQ(big.GetNum(), 255u);
    path.GetRuvInfoWritePointer(&big);
    EXPECT_EQ(big.GetNum(), 29u);
    EXPECT_EQ(path.SetRuvInfoWriteSize(2), 0x5a00000du);
    // Preset to a value other than 0, so that the 0 expected below must come from the call.
    UInt32 status = 9;
    path.CheckRecordingUnitData(&status);
    EXPECT_EQ(status, 0u) << "a refused count changes nothing";
    EXPECT_EQ(posts.posts, 0);
}

TEST(HdAvcRuvPath, AUnitThatEndsAFileCompletesAfterTheThirdEpEntryOrTheNextUnit) {
    Posts posts;
    HdAvcRuvPath path(128, &Posts::Post, &Posts::Align, &posts);
    ASSERT_EQ(put_eps(path, 1, 10), 0u);
    ASSERT_EQ(put_ruv(path, 1, true), 0u);
    EXPECT_EQ(posts.posts, 0);
    EXPECT_EQ(posts.aligns, 1) << "the stream buffer aligns after a division unit";
    // Two entries beyond the unit's own are not enough; the one after them is the third and posts
    // the completion.
    put_eps(path, 2, 20);
    EXPECT_EQ(posts.posts, 0);
    put_eps(path, 1, 22);
    EXPECT_EQ(posts.posts, 1);
    EXPECT_FALSE(path.CompletionPending());
    // A unit without division arriving first posts twice.
    put_ruv(path, 3, true);
    put_eps(path, 1, 30);
    put_ruv(path, 1, false);
    // One post from before, one for the waiting division unit and one for the plain unit itself: 1
    // + 1 + 1 = 3.
    EXPECT_EQ(posts.posts, 3);
    put_ruv(path, 1, false, true);
    EXPECT_EQ(posts.aligns, 3);
    UInt32 status = 0;
    path.CheckRecordingUnitData(&status);
    EXPECT_EQ(status, HdAvcRuvPath::UNIT_NORMAL);
}

TEST(HdAvcRuvPath, ADivisionUnitCompletesTheDivisionUnitBeforeIt) {
    // Units of one EP entry each, every one ending a file: each unit's arrival completes
    // the one before it (a completion left pending would never be posted).
    Posts posts;
    HdAvcRuvPath path(128, &Posts::Post, &Posts::Align, &posts);
    for (int i = 0; i < 4; ++i) {
        // This single entry follows the waiting division unit and is short of the three that would
        // complete it, so only the next unit's arrival can.
        ASSERT_EQ(put_eps(path, 1, 10), 0u);
        ASSERT_EQ(put_ruv(path, 1, true), 0u);
        // At i = 0 no earlier unit waits and nothing is posted; at i = 3 three are posted and the
        // fourth still waits.
        EXPECT_EQ(posts.posts, i) << "unit " << i;
        EXPECT_TRUE(path.CompletionPending());
    }
    ASSERT_EQ(put_eps(path, 1, 10), 0u);
    ASSERT_EQ(put_ruv(path, 1, false, true), 0u);
    EXPECT_EQ(posts.posts, 5) << "the last unit and the division unit before it";
    EXPECT_FALSE(path.CompletionPending());
}

TEST(HdAvcRuvPath, EpEntriesAcrossTheRingsEndArriveInOrderAndHeldUnitsHaveALimit) {
    Posts posts;
    HdAvcRuvPath path(4, &Posts::Post, &Posts::Align, &posts);  // an EP ring of 8
    const pub_MuxDmx::RecEpInfo* entries = nullptr;
    put_eps(path, 6, 100);
    put_ruv(path, 6, false);
    EXPECT_EQ(path.TakeEpEntries(&entries), 6u);
    // With the first unit's six entries taken and the unit read, five more fit; while they were
    // held, only 7 - 6 = 1 would.
    path.SetRecordingUnitReadSize(1);
    put_eps(path, 5, 200);  // entries 6, 7, 0, 1, 2 of the ring
    put_ruv(path, 5, false);
    ASSERT_EQ(path.TakeEpEntries(&entries), 5u);
    // The entries are read through one plain pointer, so those from both sides of the ring's end
    // must come back as one run, 200 to 204.
    for (UInt32 i = 0; i < 5; ++i) EXPECT_EQ(entries[i].size, 200 + i);
    // Held units: 29 fit, the 30th does not; EP entries only below the ring's capacity.
    HdAvcRuvPath held(128, &Posts::Post, &Posts::Align, &posts);
    RuvTable::RuvInfo r{};
    r.epuNum = 1;
    // As long as the whole EP ring, so that the counts of 227 and 228 tried below stay inside this
    // array.
    std::vector<pub_MuxDmx::RecEpInfo> eps(256);
    HdAvcRuvPath::PgParam time{};
    for (UInt32 i = 0; i < 29; ++i) {
        // Each unit gets its number as its recording time, which shows later whose time comes
        // back.
        time.second = static_cast<UInt8>(i);
        ASSERT_EQ(held.HoldRuv(r, eps.data(), time), 0u) << i;
    }
    EXPECT_EQ(held.HoldRuv(r, eps.data(), time), 0x5a000007u);
    RuvTable::RuvInfo back{};
    HdAvcRuvPath::PgParam pg{};
    pg.second = 99;
    ASSERT_TRUE(held.TakeHeldRuv(&back, &entries, &pg));
    EXPECT_EQ(pg.second, 0u) << "the first unit held keeps its own recording time";
    r.epuNum = 256 - 28;
    EXPECT_EQ(held.HoldRuv(r, eps.data(), time), 0x5a000007u) << "28 held entries + 228 reach the capacity";
    r.epuNum = 227;
    // 28 + 227 = 255 is the most the ring takes. That it fits also shows that the refused call
    // before it left nothing behind.
    EXPECT_EQ(held.HoldRuv(r, eps.data(), time), 0u);
    EXPECT_EQ(held.HeldRuvCount(), 29u) << "the save ring has wrapped";
    // Taking returns false once no unit is held, which ends the loop.
    while (held.TakeHeldRuv(&back, &entries, &pg)) {
    }
    EXPECT_EQ(held.HeldRuvCount(), 0u);
}

using hdavctest::pes_list;

TEST(HdAvcRuvPath, GraphicsEntriesFillTheReservedPacketsWithTheirAdaptationFields) {
    std::vector<UInt8> ring(192 * 8, 0xEE);
    for (int i = 0; i < 8; ++i) ring[i * 192 + 4] = 0x47;
    std::vector<UInt8> list = pes_list({184, 183, 182, 100});
    // Starting at 14, the four packets carry 14, 15, 0 and 1, so the 4-bit counter wraps within
    // the case.
    UInt8 cc = 14;
    // Written from the 6th packet on: the fourth wraps to the ring's start.
    EXPECT_EQ(HdAvcRuvPath::WriteGraphicsPackets(list.data(), static_cast<UInt32>(list.size()), 0x1200, &cc,
                                                 ring.data(), static_cast<UInt32>(ring.size()), ring.data() + 5 * 192, 8),
              4u);
    const UInt8* p[4] = {&ring[5 * 192], &ring[6 * 192], &ring[7 * 192], &ring[0]};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(p[k][0], 0xEE) << "the arrival stamp stays";
        EXPECT_EQ(p[k][4], 0x47);
        // PID 0x1200 is split into 0x12 here and 0x00 in the next byte. 0x40 marks a payload
        // start, set on all four because each entry fits in one packet.
        EXPECT_EQ(p[k][5], 0x40 | 0x12);
        EXPECT_EQ(p[k][6], 0x00);
        EXPECT_EQ(p[k][7] & 0x0F, (14 + k) % 16);
    }
    EXPECT_EQ(p[0][7] & 0xF0, 0x10);
    EXPECT_EQ(p[0][8], 1) << "184 bytes: payload at once";
    // 0x30 announces an adaptation field before the payload, 0x10 payload alone. With 183 bytes
    // one byte is left over, and the length byte itself fills it.
    EXPECT_EQ(p[1][7] & 0xF0, 0x30);
    EXPECT_EQ(p[1][8], 0) << "183 bytes: adaptation length 0";
    EXPECT_EQ(p[1][9], 1);
    EXPECT_EQ(p[2][8], 1);
    EXPECT_EQ(p[2][9], 0) << "182 bytes: one flag byte";
    EXPECT_EQ(p[2][10], 1);
    // 184 - 100 leaves 84 bytes: the length byte, then 83 counted by it, a flag byte and 82 of
    // stuffing. The payload therefore starts at 8 + 84 = 92 and ends with the packet at 191.
    EXPECT_EQ(p[3][8], 83);
    EXPECT_EQ(p[3][9], 0);
    for (int i = 10; i < 10 + 82; ++i) EXPECT_EQ(p[3][i], 0xFF);
    EXPECT_EQ(p[3][92], 1);
    EXPECT_EQ(p[3][191], 100);
    EXPECT_EQ(cc, 2) << "the counter runs on";
}

TEST(HdAvcRuvPath, GraphicsStopAtTheRoomsEndAndNeedTheLeastBuffer) {
    std::vector<UInt8> ring(192 * 6, 0xEE);
    std::vector<UInt8> list = pes_list({1000});
    UInt8 cc = 0;
    // The list itself is longer; only the size passed in is below the limit.
    EXPECT_EQ(HdAvcRuvPath::WriteGraphicsPackets(list.data(), 27, 0x1200, &cc, ring.data(),
                                                 static_cast<UInt32>(ring.size()), ring.data(), 6),
              0u);
    EXPECT_EQ(ring[5], 0xEE) << "a buffer below 28 bytes inserts nothing";
    // 28 bytes: the list's header and one entry over its own last 8 bytes.
    std::vector<UInt8> small(28, 0);
    // Written at byte 16: a count of 1, then the entry's offset 20 and size 8. The entry's data is
    // thus its own table record, and 20 + 8 ends exactly at 28.
    const UInt32 one[3] = {1, 20, 8};
    std::memcpy(small.data() + 16, one, sizeof one);
    EXPECT_EQ(HdAvcRuvPath::WriteGraphicsPackets(small.data(), 28, 0x1200, &cc, ring.data(),
                                                 static_cast<UInt32>(ring.size()), ring.data(), 6),
              1u);
    // 1000 bytes need 6 packets; a room of 3 takes 3 and leaves the packets after it.
    cc = 0;
    // The 28-byte case wrote into the first packet, so the ring is refilled before looking for
    // untouched bytes.
    std::fill(ring.begin(), ring.end(), 0xEE);
    // At 184 payload bytes a packet, 1000 bytes fill five and part of a sixth; three packets carry
    // the first 552.
    EXPECT_EQ(HdAvcRuvPath::WriteGraphicsPackets(list.data(), static_cast<UInt32>(list.size()), 0x1200, &cc,
                                                 ring.data(), static_cast<UInt32>(ring.size()), ring.data(), 3),
              3u);
    for (size_t i = 3 * 192; i < ring.size(); ++i) ASSERT_EQ(ring[i], 0xEE) << i;
}

}  // namespace hdavc_ruv_path_test
