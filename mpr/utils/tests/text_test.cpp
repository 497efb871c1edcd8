// Text and number conversions, the stopwatch and the linked list.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "mpr/utils/link_list.h"
#include "mpr/utils/mpr_util_str.h"
#include "mpr/utils/stop_watch.h"

TEST(MprText, NumbersStopAtTheFirstForeignCharacter) {
    EXPECT_EQ(MprUtil_DecToInt("12a3"), 12u);
    EXPECT_EQ(MprUtil_HexToInt("12a3"), 0x12A3u);
    EXPECT_EQ(MprUtil_HexToInt("zz"), 0u);
    EXPECT_EQ(MprUtil_HexToInt("123456789"), 0x23456789u);  // wraps in 32 bits
    EXPECT_EQ(MprUtil_DecToInt(""), 0u);
}

TEST(MprText, HexPairReadsNoFurtherThanTheText) {
    // Each text in a block of its own length, so that a read past its end is seen.
    struct Case {
        const char* text;
        UInt8 value;
    };
    for (const Case& c : {Case{"", 0xFF}, Case{"7", 0x7F}, Case{"Fe", 0xFE}}) {
        size_t size = std::strlen(c.text) + 1;
        auto block = std::make_unique<char[]>(size);
        std::memcpy(block.get(), c.text, size);
        EXPECT_EQ(MprUtil_HexPairToByte(block.get()), c.value) << '"' << c.text << '"';
    }
}

TEST(MprText, CaseInsensitiveCompare) {
    EXPECT_EQ(MprUtil_StrCaseCmp("Info", "INFO"), 0);
    EXPECT_EQ(MprUtil_StrCaseCmp("Inf", "INFO"), 0 - 'O');
    EXPECT_LT(MprUtil_StrCaseCmp("abc", "abd"), 0);
    EXPECT_EQ(MprUtil_StrNCaseCmp("memi", "MEMORY", 3), 0);
    EXPECT_NE(MprUtil_StrNCaseCmp("memi", "MEMORY", 4), 0);
    EXPECT_EQ(MprUtil_StrNCaseCmp("ab", "AB", 10), 0);
}

TEST(MprText, DigitsAndCharacters) {
    char buffer[16];
    EXPECT_STREQ(MprUtil_UIntToHex(8, 0xABCDEF12u, buffer), "ABCDEF12");
    EXPECT_STREQ(MprUtil_UIntToHex(3, 0xABCDEF12u, buffer), "F12");
    EXPECT_STREQ(MprUtil_UIntToDec(0, buffer), "0");
    EXPECT_STREQ(MprUtil_UIntToDec(4294967295u, buffer), "4294967295");
    EXPECT_EQ(MprUtil_HexPairToByte("a5"), 0xA5);
    EXPECT_EQ(MprUtil_HexPairToByteFast("5A"), 0x5A);
    EXPECT_EQ(MprUtil_HexDigitValue('g'), -1);
    EXPECT_TRUE(MprUtil_IsSpace('\v'));
    EXPECT_FALSE(MprUtil_IsPrint(127));
    EXPECT_EQ(MprUtil_ToUpper('q'), 'Q');
}

namespace {
MprUtil_StopWatchRecord record_of(int32_t microseconds) {
    return MprUtil_StopWatchRecord{100, 0, 100 + microseconds / 1000000, microseconds % 1000000};
}
}  // namespace

TEST(MprStopWatch, RoundsToTheUnit) {
    MprUtil_StopWatchRecord r = record_of(1499999);
    EXPECT_EQ(MprUtil_StopWatchElapsed(&r, 0), 1u);
    r = record_of(1500000);
    EXPECT_EQ(MprUtil_StopWatchElapsed(&r, 0), 2u);
    EXPECT_EQ(MprUtil_StopWatchElapsed(&r, 1), 1500u);
    EXPECT_EQ(MprUtil_StopWatchElapsed(&r, 7), 1500000u);
    r.stopSec = -1;
    EXPECT_EQ(MprUtil_StopWatchElapsed(&r, 0), 0xFFFFFFFFu);
    EXPECT_STREQ(MprUtil_StopWatchTimeText(nullptr, &r), "time : ????????");
}

TEST(MprStopWatch, CountsAcrossTheWrapOfTheSeconds) {
    // Started in the last second that 32 bits hold, stopped 1.25 seconds later.
    MprUtil_StopWatchRecord r{INT32_MAX, 500000, INT32_MIN, 750000};
    EXPECT_EQ(MprUtil_StopWatchElapsed(&r, 1), 1250u);
    EXPECT_STREQ(MprUtil_StopWatchTimeText(nullptr, &r), "time : 1.250sec");
}

TEST(MprStopWatch, SpeedAndTexts) {
    MprUtil_StopWatchRecord r = record_of(1000000);
    EXPECT_EQ(MprUtil_StopWatchSpeed(1000000, &r, 1), 8000u);
    EXPECT_STREQ(MprUtil_StopWatchSpeedText(nullptr, 1000000, &r), "speed : 8.0Mbps");
    r = record_of(2045000);
    EXPECT_STREQ(MprUtil_StopWatchTimeText(nullptr, &r), "time : 2.045sec");
    EXPECT_STREQ(MprUtil_StopWatchTimeText("format", &r), "format 2.045sec");
    r = record_of(0);
    EXPECT_EQ(MprUtil_StopWatchSpeed(1, &r, 0), 0xFFFFFFFFu);
    EXPECT_STREQ(MprUtil_StopWatchSpeedText(nullptr, 1, &r), "speed : ????????");
}

TEST(MprStopWatch, StartStampsBothEnds) {
    MprUtil_StopWatchRecord r;
    EXPECT_EQ(MprUtil_StopWatchStart(&r), 0);
    EXPECT_EQ(r.startSec, r.stopSec);
    MprUtil_StopWatchStop(&r);
    EXPECT_NE(MprUtil_StopWatchElapsed(&r, 2), 0xFFFFFFFFu);
}

namespace {
struct Item {
    LinkNode node;
    int value;
};
std::string walk(const LinkList& list) {
    std::string s;
    for (LinkNode* n = list.GetHead(); n != nullptr; n = n->mp_next) s += std::to_string(reinterpret_cast<Item*>(n)->value);
    std::string back;
    for (LinkNode* n = list.GetTail(); n != nullptr; n = n->mp_prev) back.insert(0, std::to_string(reinterpret_cast<Item*>(n)->value));
    EXPECT_EQ(s, back) << "links disagree";
    return s;
}
}  // namespace

TEST(MprLinkList, KeepsOrderAndEnds) {
    Item a{{}, 1}, b{{}, 2}, c{{}, 3}, d{{}, 4}, e{{}, 5};
    LinkList list;
    list.AddTail(&b.node);
    list.AddHead(&a.node);
    list.AddTail(&d.node);
    list.InsertBefore(&d.node, &c.node);
    list.InsertAt(99, &e.node);  // beyond the count: appended
    EXPECT_EQ(walk(list), "12345");
    EXPECT_EQ(list.GetCount(), 5u);
    list.Remove(&a.node);
    list.Remove(&e.node);
    list.InsertAfter(&d.node, &a.node);
    list.InsertAt(0, &e.node);
    EXPECT_EQ(walk(list), "52341");
    EXPECT_EQ(list.Contains(&c.node), 1);
    list.Remove(&c.node);
    EXPECT_EQ(list.Contains(&c.node), 0);
}

TEST(MprLinkList, RemovingTheOnlyNodeEmptiesIt) {
    Item a{{}, 1};
    LinkList list;
    list.AddTail(&a.node);
    list.Remove(&a.node);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetCount(), 0u);
}
