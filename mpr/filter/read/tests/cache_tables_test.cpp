// The stream cache's preload list and read-cancel table on their own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "mpr/filter/read/cache/preload_info_list.h"
#include "mpr/filter/read/cache/read_cancel_flag.h"
#include "mpr/filter/read/cache/stream_cache_mon.h"

namespace {

// The cache's console channel on for the dumps.
class ConsoleOn {
public:
    // The flag is static and shared by the whole process, so its old value is kept and put back in
    // the destructor. That happens even when a failed ASSERT leaves the block early.
    ConsoleOn() : m_saved(StreamCacheMon::mb_errFlg) { StreamCacheMon::mb_errFlg = true; }
    ~ConsoleOn() { StreamCacheMon::mb_errFlg = m_saved; }

private:
    bool m_saved;
};

// A list made for 100 items shows 101 indexes, 0 to 100. After 100 adds the write mark stands on
// index 100, which holds no item, and the next Add is refused.
TEST(CacheTables, ThePreloadListHoldsItsCapacityInOrderAndDumpsEveryIndex) {
    PreloadInfoList list(100);
    PreloadInfoList::Item item{nullptr, "DCIM", "MOV00001.MP4", PreloadInfoList::TYPE_MAIN};
    EXPECT_EQ(list.Add(&item), PreloadInfoList::E_SEQUENCE);  // not started
    PreloadInfoList::Item out{};
    EXPECT_EQ(list.GetNext(&out), PreloadInfoList::E_SEQUENCE);
    ASSERT_EQ(list.Start(), 0u);
    EXPECT_EQ(list.Start(), PreloadInfoList::E_SEQUENCE);
    UInt32 priority = 0;
    EXPECT_EQ(list.GetReadPriority(&priority), PreloadInfoList::E_NO_PRIORITY);
    EXPECT_EQ(list.GetWritePriority(&priority), PreloadInfoList::E_NO_PRIORITY);
    {
        ConsoleOn on;
        testing::internal::CaptureStdout();
        list.Print();
        std::string said = testing::internal::GetCapturedStdout();
        std::istringstream lines(said);
        std::string line;
        int indexLines = 0;
        // Counts table rows by their first mark. Rows begin with W or an underscore, while the
        // title, the column heading and the dashes do not.
        while (std::getline(lines, line))
            if (line.size() > 2 && (line[0] == 'W' || line[0] == '_')) ++indexLines;
        EXPECT_EQ(indexLines, 101);
        // A position of 0 means the output starts with the heading. Both marks stand on index 0
        // while nothing has been added or taken.
        EXPECT_EQ(said.find("PreloadInfoTable\r\nPt Idx DFS      DIR_NAME FILE_NAME        TYPE\r\n"
                            "----------------------------------------------\r\nWR   0 \r\n__   1 \r\n"),
                  0u)
            << said;
    }
    for (UInt32 i = 0; i < 100; ++i) {
        // Index 1 gets type 7, which has no name and is dumped as a number. The other even indexes
        // get 0 (MAIN) and the other odd ones 1 (THUM), so index 3 prints THUM.
        item.type = i == 1 ? 7 : i % 2;
        ASSERT_EQ(list.Add(&item), 0u) << i;
    }
    EXPECT_EQ(list.Add(&item), PreloadInfoList::E_FULL);
    ASSERT_EQ(list.GetNext(&out), 0u);
    EXPECT_STREQ(out.fileName, "MOV00001.MP4");
    // One GetNext moved the read position from 0 to 1, and 100 adds moved the write position to
    // 100. Before that, both answered E_NO_PRIORITY.
    EXPECT_EQ(list.GetReadPriority(&priority), 0u);
    EXPECT_EQ(priority, 1u);
    EXPECT_EQ(list.GetWritePriority(&priority), 0u);
    EXPECT_EQ(priority, 100u);
    {
        ConsoleOn on;
        testing::internal::CaptureStdout();
        list.Print();
        std::string said = testing::internal::GetCapturedStdout();
        // The question marks are escaped because two of them followed by an opening bracket would
        // form a trigraph.
        EXPECT_NE(said.find("__   0 00000000 DCIM     MOV00001.MP4     MAIN\r\n"
                            "_R   1 00000000 DCIM     MOV00001.MP4     \?\?\?\?(00000007)\r\n"
                            "__   2 00000000 DCIM     MOV00001.MP4     MAIN\r\n"
                            "__   3 00000000 DCIM     MOV00001.MP4     THUM\r\n"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("W_ 100 \r\n"), std::string::npos);
    }
    EXPECT_EQ(list.End(), 0u);
    EXPECT_EQ(list.GetNext(&out), PreloadInfoList::E_SEQUENCE);
}

TEST(CacheTables, TheReadCancelTableFlagsUpToItsCellsAndDumpsItsLinks) {
    ReadCancelFlag table(5, 2);
    // Handles 0x10001, 0x10002 and 0x10003 take cells 0 to 2. Handle 2 takes cell 3 here and cell
    // 4 with the next Set, so all five cells are used.
    for (UInt32 h = 1; h <= 4; ++h) ASSERT_EQ(table.Set(h == 4 ? 2 : 0x10000 + h), 0u);  // handle 2 twice
    ASSERT_EQ(table.Set(2), 0u);
    {
        ConsoleOn on;
        testing::internal::CaptureStdout();
        // A sixth flag finds no cell, and the message goes out on the console channel that
        // ConsoleOn opened.
        EXPECT_EQ(table.Set(9), ReadCancelFlag::E_CELL_MAX);
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("[CACHE]ReadCancel Cell MAX"), std::string::npos) << said;
    }
    EXPECT_EQ(table.Clear(2), 0u);
    EXPECT_TRUE(table.IsSet(2));  // flagged twice: one clear frees one cell
    EXPECT_EQ(table.Clear(2), 0u);
    EXPECT_FALSE(table.IsSet(2));
    EXPECT_EQ(table.Clear(2), ReadCancelFlag::E_NOT_FOUND);
    {
        ConsoleOn on;
        testing::internal::CaptureStdout();
        table.Print();
        std::string said = testing::internal::GetCapturedStdout();
        // Cells 3 and 4 went back to the free list, in that order.
        EXPECT_NE(said.find("----- FREE LIST -----\r\n LIST SIZE = 00000002\r\n[TOP]\r\n + 00000000\r\n"
                            " + 00000000\r\n[BOTTOM]\r\n----- CANCEL LIST -----\r\n LIST SIZE = 00000003\r\n"
                            "[TOP]\r\n + 00010001\r\n + 00010002\r\n + 00010003\r\n[BOTTOM]\r\n"),
                  std::string::npos)
            << said;
        // The prv and nxt columns give cell numbers, or the list's end mark where there is no
        // neighbour. Cell 0 is the top of the cancel list (caT) and is followed by cell 1.
        EXPECT_NE(said.find(" no.  prv nxt file_handle\r\n[000] caT 001 00010001\r\n"), std::string::npos) << said;
        EXPECT_NE(said.find("[002] 001 caB 00010003\r\n[003] frT 004 00000000\r\n[004] 003 frB 00000000\r\n"),
                  std::string::npos)
            << said;
    }
    // Init with the same count keeps the cells and empties the cancel list.
    table.Init(5, 2);
    EXPECT_FALSE(table.IsSet(0x10001));
    // Five new handles fit again, which proves that the cells of the three remaining flags went
    // back to the free list.
    for (UInt32 h = 1; h <= 5; ++h) EXPECT_EQ(table.Set(h), 0u);
}

}  // namespace
