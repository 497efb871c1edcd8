// The dubbing tables on work areas of our own: what each piece takes, the free-slot
// bitmap, the list order apart from the slots, and the refusals of a list too big for
// its area; the dubbing time estimate.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/filter/copy/dub_progress.h"
#include "mpr/filter/copy/dub_table.h"

namespace {
struct Area {
    explicit Area(UInt32 n) : bytes(n, 0xAA), area{bytes.data(), n} {}
    UInt32 Used() const { return static_cast<UInt32>(area.address - bytes.data()); }
    std::vector<UInt8> bytes;
    DubWorkArea area;
};
}  // namespace

TEST(DubTable, ChunksAreTakenRoundedAndTheBitmapMarksEverySlotFree) {
    Area a(1024);
    DubTable table(&a.area, 18, 13);
    EXPECT_EQ(table.GetBytesPerEntry(), 20u);
    EXPECT_EQ(table.GetMaxEntryCount(), 13u);
    EXPECT_EQ(a.Used(), 4u + 20u * 13u) << "13 bits take 2 bytes, rounded to 4";
    EXPECT_EQ(a.bytes[0], 0xFF);
    EXPECT_EQ(a.bytes[1], 0x1F);
    // Slots are handed out lowest first and a freed one is the next one again.
    void* s0 = table.Alloc();
    void* s1 = table.Alloc();
    EXPECT_EQ(table.GetIndex(s0), 0);
    EXPECT_EQ(table.GetIndex(s1), 1);
    EXPECT_EQ(table.GetIndex(static_cast<UInt8*>(s1) + 2), -1) << "not on a slot boundary";
    table.Free(s0);
    EXPECT_EQ(table.Alloc(), s0);
    for (int i = 2; i < 13; ++i) EXPECT_NE(table.Alloc(), nullptr);
    EXPECT_EQ(table.Alloc(), nullptr) << "all 13 taken";
    table.Reset();
    EXPECT_EQ(table.Alloc(), s0);
}

TEST(DubTable, TheListOrderIsKeptApartFromTheSlots) {
    Area a(4096);
    BaseDubInfoList list(&a.area, sizeof(AvchdDubFileEntry), 5);
    ASSERT_EQ(list.GetMaxEntryCount(), 5u);
    for (UInt32 i = 0; i < 5; ++i) {
        AvchdDubFileEntry e{};
        e.startSpn = 100 + i;
        ASSERT_EQ(list.Add(&e), 1);
    }
    AvchdDubFileEntry extra{};
    extra.startSpn = 999;
    EXPECT_EQ(list.Add(&extra), 0) << "full";
    void* slotOf2 = list.GetItem(2);
    ASSERT_EQ(list.Delete(2), 1);
    ASSERT_EQ(list.Add(&extra), 1);
    EXPECT_EQ(list.GetItem(4), slotOf2) << "the new entry reuses entry 2's slot but stands last";
    const UInt32 order[5] = {100, 101, 103, 104, 999};
    for (UInt32 i = 0; i < 5; ++i) {
        AvchdDubFileEntry e{};
        ASSERT_EQ(list.Get(i, &e), 1);
        EXPECT_EQ(e.startSpn, order[i]) << i;
    }
    EXPECT_EQ(list.Get(5, &extra), 0);
    EXPECT_EQ(list.Delete(5), 0);
    ASSERT_EQ(list.Delete(0), 1);
    EXPECT_EQ(list.Insert(5, &extra), 0) << "past the end";
    EXPECT_EQ(list.Insert(4, &extra), 1) << "at the count: appends";
    EXPECT_EQ(list.Clear(), 1);
    EXPECT_EQ(list.GetEntryCount(), 0u);
    EXPECT_EQ(list.GetItem(0), nullptr);
}

TEST(DubTable, AListItsAreaCannotHoldRefusesEverything) {
    // Room for the bitmap and the slots, not for the order array.
    Area a(4 + 48 * 10 + 39);
    AvchdDubChapterList list(&a.area, 10);
    AvchdDubChapterEntry e{};
    EXPECT_EQ(list.Add(&e), 0);
    EXPECT_EQ(list.GetEntryCount(), 0u);
    EXPECT_EQ(list.Clear(), 0);
    EXPECT_EQ(a.Used(), 4u + 480u) << "what the table took stays taken";
    Area none(0);
    BaseDubInfoList empty(&none.area, 20, 4);
    EXPECT_EQ(empty.Add(&e), 0);
    BaseDubInfoList nothing(nullptr, 20, 4);
    EXPECT_EQ(nothing.Add(&e), 0);
}

TEST(DubTable, TheDubbingTimeIsTheOtherTimePlusTheBytesAtTheRate) {
    DubProgress::SetTotalInfo(1000000, 8000000, 2500);  // 1 MB at 1 MB/s
    EXPECT_EQ(DubProgress::GetTotalTime(), 3500u);
    DubProgress::SetTotalInfo(1000000, 0, 2500);
    EXPECT_EQ(DubProgress::GetTotalTime(), 0xffffffffu);
    DubProgress::SetTotalInfo(1000000, 7, 2500);
    EXPECT_EQ(DubProgress::GetTotalTime(), 0xffffffffu) << "no whole byte a second";
}
