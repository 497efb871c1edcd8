// The two-level dubbing list on work areas of our own: the runs of options of each entry
// kept consecutive while options are added, inserted and deleted under any entry, the
// firsts of the runs behind them moved, an entry deleted with its options, and the
// refusals of a list too big for its area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mpr/filter/copy/double_dub_info_list.h"

namespace double_dub_test {

struct ListArea {
    explicit ListArea(UInt32 n) : bytes(n, 0xAA), area{bytes.data(), n} {}
    UInt32 Used() const { return static_cast<UInt32>(area.address - bytes.data()); }
    std::vector<UInt8> bytes;
    DubWorkArea area;
};

struct Entry {
    UInt32 id;
    UInt32 extra;
};
struct Option {
    UInt32 value;
};

// Entry i's options as "v v v", read through the list.
std::string options_of(const BaseDoubleDubInfoList& list, UInt32 i) {
    std::string out;
    for (UInt32 j = 0; j < list.GetOptionCount(i); ++j) {
        Option o{};
        EXPECT_EQ(list.GetOptionData(i, j, &o), 1);
        out += (out.empty() ? "" : " ") + std::to_string(o.value);
    }
    return out;
}
}  // namespace double_dub_test

using namespace double_dub_test;

TEST(DoubleDubInfoList, RunsStayConsecutiveAndTheRunsBehindMove) {
    ListArea a(4096);
    BaseDoubleDubInfoList list(&a.area, 8, 4, 4, 10);
    EXPECT_EQ(list.GetEntrySize(), 8u);
    EXPECT_EQ(list.GetOptionSize(), 4u);
    EXPECT_EQ(a.Used(), (4u + 4u * 10 + 4u * 10) + (4u + 16u * 4) + 4u * 4) << "options, entries, order";
    for (UInt32 id = 1; id <= 2; ++id) {
        Entry e{id, 0};
        ASSERT_EQ(list.Add(&e), 1);
    }
    Option o{};
    EXPECT_EQ(list.AddOption(2, &o), 0) << "no third entry";
    EXPECT_EQ(list.InsertOption(2, 0, &o), 0);
    // Runs [0,2) for the first entry and [2,3) for the second.
    for (UInt32 v : {10u, 11u}) {
        o.value = v;
        ASSERT_EQ(list.AddOption(0, &o), 1);
    }
    o.value = 20;
    ASSERT_EQ(list.AddOption(1, &o), 1);
    // One more under the first goes in at position 2 and moves the second's run to 3.
    o.value = 12;
    ASSERT_EQ(list.AddOption(0, &o), 1);
    EXPECT_EQ(options_of(list, 0), "10 11 12");
    EXPECT_EQ(options_of(list, 1), "20");
    EXPECT_EQ(list.GetTotalOptionCount(), 4u);
    // Insert at the front of the second run, and into the middle of the first.
    o.value = 19;
    ASSERT_EQ(list.InsertOption(1, 0, &o), 1);
    o.value = 105;
    ASSERT_EQ(list.InsertOption(0, 1, &o), 1);
    EXPECT_EQ(list.InsertOption(0, 5, &o), 0) << "past the run's end";
    EXPECT_EQ(options_of(list, 0), "10 105 11 12");
    EXPECT_EQ(options_of(list, 1), "19 20");
    // An entry inserted before the others starts with no options; its first one goes to
    // the end of the option list.
    Entry e0{0, 0};
    ASSERT_EQ(list.Insert(0, &e0), 1);
    o.value = 1;
    ASSERT_EQ(list.InsertOption(0, 0, &o), 1);
    EXPECT_EQ(options_of(list, 0), "1");
    EXPECT_EQ(options_of(list, 1), "10 105 11 12");
    EXPECT_EQ(options_of(list, 2), "19 20");
    // Deleting options: the runs behind come down.
    ASSERT_EQ(list.DeleteOption(1, 0), 1);
    EXPECT_EQ(list.DeleteOption(1, 3), 0);
    EXPECT_EQ(options_of(list, 1), "105 11 12");
    EXPECT_EQ(options_of(list, 2), "19 20");
    EXPECT_EQ(options_of(list, 0), "1");
    o.value = 111;
    ASSERT_EQ(list.SetOptionData(2, 1, &o), 1);
    EXPECT_EQ(options_of(list, 2), "19 111");
    // The middle entry goes with its three options.
    ASSERT_EQ(list.Delete(1), 1);
    EXPECT_EQ(list.GetEntryCount(), 2u);
    EXPECT_EQ(list.GetTotalOptionCount(), 3u);
    EXPECT_EQ(options_of(list, 0), "1");
    EXPECT_EQ(options_of(list, 1), "19 111");
    Entry got{};
    ASSERT_EQ(list.Get(1, &got), 1);
    EXPECT_EQ(got.id, 2u);
    // An entry's last option gone: no run; its next option starts one at the end.
    ASSERT_EQ(list.DeleteOption(0, 0), 1);
    EXPECT_EQ(list.GetOptionCount(0), 0u);
    EXPECT_EQ(options_of(list, 1), "19 111");
    o.value = 2;
    ASSERT_EQ(list.AddOption(0, &o), 1);
    EXPECT_EQ(options_of(list, 0), "2");
    ASSERT_EQ(list.Clear(), 1);
    EXPECT_EQ(list.GetEntryCount(), 0u);
    EXPECT_EQ(list.GetTotalOptionCount(), 0u);
    EXPECT_EQ(list.GetOptionCount(0), 0u);
}

TEST(DoubleDubInfoList, AFullOptionListRefusesAndAShortAreaLeavesAListThatRefusesEverything) {
    ListArea a(4096);
    BaseDoubleDubInfoList list(&a.area, 18, 2, 4, 2);
    EXPECT_EQ(list.GetEntrySize(), 20u) << "18 bytes and the header round to 28";
    Entry e{1, 0};
    UInt8 entry[20] = {1};
    ASSERT_EQ(list.Add(entry), 1);
    ASSERT_EQ(list.Add(entry), 1);
    EXPECT_EQ(list.Add(entry), 0) << "two entries at most";
    Option o{7};
    ASSERT_EQ(list.AddOption(0, &o), 1);
    ASSERT_EQ(list.AddOption(1, &o), 1);
    EXPECT_EQ(list.AddOption(0, &o), 0) << "the option list is full";
    EXPECT_EQ(list.GetOptionCount(0), 1u);
    EXPECT_EQ(list.GetOptionCount(1), 1u);
    // The options, then the entries, but not the order array: nothing works.
    const UInt32 options = 4 + 4 * 2 + 4 * 2;
    const UInt32 entries = 4 + 28 * 2;
    ListArea shortArea(options + entries + 7);
    BaseDoubleDubInfoList none(&shortArea.area, 18, 2, 4, 2);
    EXPECT_EQ(none.Add(&e), 0);
    EXPECT_EQ(none.AddOption(0, &o), 0);
    EXPECT_EQ(none.Clear(), 0);
    EXPECT_EQ(none.GetMaxEntryCount(), 0u);
    EXPECT_EQ(shortArea.Used(), options + entries) << "what the pieces took stays taken";
    BaseDoubleDubInfoList nothing(nullptr, 8, 2, 4, 2);
    EXPECT_EQ(nothing.Add(&e), 0);
}
