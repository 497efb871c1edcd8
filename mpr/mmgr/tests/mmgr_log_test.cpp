// The media managers' records in the media core's event log.
#include <gtest/gtest.h>

#include <vector>

#include "mpr/mmgr/mmgr_log.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/tests/console_fixture.h"

namespace mmgr_log_test {

// The decoded part of a 16-byte log record: the word at bytes 6-7 and the three words at bytes
// 8-13.
struct Rec {
    UInt32 sub, d1, d2, d3;
    bool operator==(const Rec& o) const { return sub == o.sub && d1 == o.d1 && d2 == o.d2 && d3 == o.d3; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Rec;
// without it a mismatch would be shown as raw bytes.
void PrintTo(const Rec& r, std::ostream* os) {
    *os << std::hex << "{" << r.sub << ", " << r.d1 << ", " << r.d2 << ", " << r.d3 << "}";
}

class MMgrLog : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "mmgr-log"; }
    // The index is taken after the base set-up, so records written during that set-up do not count
    // as the test's own.
    void SetUp() override {
        ConsoleTest::SetUp();
        m_from = log_template::m_pLogMngInfo->index;
    }
    // The managers' records written since the last call.
    std::vector<Rec> Written() {
        std::vector<Rec> out;
        UInt32 end = log_template::m_pLogMngInfo->index;
        // The table is a ring, so the walk ends on equality and not on "less than": in a table of
        // 100, going from 98 to 1 reads 98, 99 and 0. A step that filled the whole table would
        // look like one that wrote nothing.
        for (UInt32 i = m_from; i != end; i = (i + 1) % log::GetTableNum()) {
            const UInt8* r = log_template::m_pBuffer + i * 16;
            // Other parts of the media core write into the same table; their records are passed
            // over.
            if (r[5] != MMgr_Log::kMain) continue;
            out.push_back(Rec{UInt32(r[6] | r[7] << 8), UInt32(r[8] | r[9] << 8), UInt32(r[10] | r[11] << 8),
                              UInt32(r[12] | r[13] << 8)});
        }
        // Moving the start makes the next call answer new records only, so each check also clears
        // the way for the following one.
        m_from = end;
        return out;
    }
    UInt32 m_from = 0;
};

// A name matches with leading directories and with or without an extension, but only from a
// directory boundary: "xmmgr/MMgr.cpp" is not taken for "mmgr/MMgr". Unknown names and null give
// 0xFFFF.
TEST(MMgrLogIds, SourceFilesAndChannels) {
    EXPECT_EQ(MMgr_Log::GetFileId("mmgrcontrol/MMgrCtrlCmd.cpp"), 0x61);
    EXPECT_EQ(MMgr_Log::GetFileId("mpr/mmgr/mmgrcontrol/MMgrCtrlCmd.cpp"), 0x61);
    EXPECT_EQ(MMgr_Log::GetFileId("mmgrcommon/MMgrCommonLog"), 0x92);
    EXPECT_EQ(MMgr_Log::GetFileId("mmgr/MMgr.h"), 0x10);
    EXPECT_EQ(MMgr_Log::GetFileId("xmmgr/MMgr.cpp"), 0xFFFF);
    EXPECT_EQ(MMgr_Log::GetFileId("mmgr/Unknown.cpp"), 0xFFFF);
    EXPECT_EQ(MMgr_Log::GetFileId(nullptr), 0xFFFF);
    const struct {
        UInt32 type, kind;
        UInt16 flags, module, channel;
    } cases[] = {{1, 1, 0, 0x2000, 0x10}, {2, 3, 1, 0x3000, 0x31}, {4, 0, 0, 0x6000, 0xF0}, {5, 5, 0, 0x7000, 0x70},
                 {6, 6, 0, 0x5000, 0x40}, {7, 7, 0, 0x4000, 0x80}, {9, 8, 0, 0xF000, 0x60}, {2, 4, 0, 0x3000, 0xF0}};
    for (const auto& c : cases) {
        MMgr_Log l(c.type, c.kind, c.flags);
        EXPECT_EQ(l.GetModule(), c.module) << c.type;
        EXPECT_EQ(l.GetChannel(), c.channel) << c.type;
    }
}

// The second word joins module and function (0x3000 and 12 give 0x300C), the third joins event and
// channel (3 and 0x31 give 0x331), and the last is the caller's final number.
TEST_F(MMgrLog, OperationsCommandsErrorsAndLists) {
    MMgr_Log card(2, 3, 1);
    card.PutEntry(12, 100);
    card.PutExit(12, 0, 101);
    EXPECT_EQ(Written(), (std::vector<Rec>{{0x1001, 0x300C, 0x331, 100}, {0x1001, 0x300C, 0x431, 101}}));
    card.PutEntry(12, 100);
    card.PutExit(12, 0x31000007, 102);
    std::vector<Rec> three = Written();
    // ASSERT stops the test here, since the next line would index past the end of a shorter
    // vector.
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2], (Rec{0x1002, 0x3100, 0x0007, 0xFFFF}));
    MMgr_Log::PutError(3, MMgr_Log::kModuleController, MMgr_Log::kChannelOther, 0x31000005, 7,
                       "mmgrcontrol/MMgrCtrlCmd.cpp");
    MMgr_Log::PutCmdEnd(3, MMgr_Log::kModuleController, MMgr_Log::kChannelOther, 0, 8);
    // Words hold 16 bits, so 0x12345678 is recorded as 0x5678, and 0x10002 below as 2.
    card.PutValue(5, 0xABCD, 0x12345678, 9);
    card.PutValues(6, 1, 0x10002, 3, 10);
    EXPECT_EQ(Written(), (std::vector<Rec>{{0x1001, 0x6003, 0x7F0, 7},
                                           {0x1002, 0x3100, 0x0005, 0x61},
                                           {0x1001, 0x6003, 0x6F0, 8},
                                           {0x1001, 0x3005, 0x831, 9},
                                           {0x1003, 0xABCD, 0x5678, 0},
                                           {0x1001, 0x3006, 0x931, 10},
                                           {0x1004, 1, 2, 3}}));
    // An empty list writes no header either, whether the pointer is null or the count is 0.
    card.PutList(7, nullptr, 0, 11);
    const MMgr_Log::Pair pairs[] = {{1, 2}, {0x30004, 5}};
    card.PutList(7, pairs, 0, 11);
    EXPECT_TRUE(Written().empty());
    card.PutList(7, pairs, 2, 12);
    EXPECT_EQ(Written(), (std::vector<Rec>{{0x1001, 0x3007, 0xD31, 12}, {0x100A, 2, 0, 0}, {0x100B, 1, 2, 0},
                                           {0x100B, 4, 5, 0}}));
    // Clearing the flag turns channel 0x31 into 0x30, which shows in the low byte of 0x530.
    card.SetChannel(MMgr_Log::ChannelOf(3), 0);
    card.PutCmdStart(1, 13);
    EXPECT_EQ(Written(), (std::vector<Rec>{{0x1001, 0x3001, 0x530, 13}}));
}

TEST_F(MMgrLog, AnswerFieldsByFunctionAndModule) {
    MMgr_Log avi(2, 3, 1);
    MMgr_Log disc(1, 1, 0);
    UInt32 answer[40] = {};
    // One field record comes out of these two words, for the 1; the 255 leaves no trace.
    answer[5] = 255;
    answer[6] = 1;
    avi.PutMediaInfo(119, answer, 20);
    EXPECT_EQ(Written(), (std::vector<Rec>{{0x1001, 0x3077, 0xB31, 20}, {0x1006, 8, 0, 1}}));
    answer[2] = 3;
    disc.PutMediaInfo(120, answer, 21);
    EXPECT_TRUE(Written().empty()) << "a disc manager traces nothing for 120";
    avi.PutMediaInfo(120, answer, 22);
    EXPECT_EQ(Written(), (std::vector<Rec>{{0x1006, 52, 0, 3}}));
    // A field record splits its word into halves, so this one reads back as 1 and 2.
    answer[1] = 0x00010002;
    answer[39] = 9;
    avi.PutInhInfo(117, answer, 23);
    EXPECT_EQ(Written(), (std::vector<Rec>{{0x1001, 0x3075, 0xA31, 23}, {0x1005, 3, 1, 2}, {0x1005, 24, 0, 9}}));
    disc.PutInhInfo(117, answer, 24);
    EXPECT_EQ(Written(), (std::vector<Rec>{{0x1001, 0x2075, 0xA10, 24}}));
    disc.PutInhInfo(116, answer, 25);
    EXPECT_EQ(Written(), (std::vector<Rec>{{0x1001, 0x2074, 0xA10, 25}, {0x1005, 0, 1, 2}, {0x1005, 1, 0, 3}}));
    // A non-zero first word marks the answer as failed, and then even the header record is left
    // out.
    answer[0] = 1;
    avi.PutInhInfo(116, answer, 26);
    avi.PutInhInfo(99, answer, 26);
    EXPECT_TRUE(Written().empty()) << "a failed answer is not traced";
}

}  // namespace mmgr_log_test
