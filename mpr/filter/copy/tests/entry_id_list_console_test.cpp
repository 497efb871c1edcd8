// The entry-id list's texts on a started media core's console: the list printed at the end
// of its build while DBG is on, with its paths, and the error block of a refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mpr/filter/copy/entry_id_list.h"
#include "mpr/utils/tests/console_fixture.h"

// Checks the monitor output by running list operations and searching the text that comes back over
// the console link. One case calls a list object directly, the other types ELST commands and reads
// slots, entries and paths from the answers. Order matters in both: a list has nothing to show
// until its build has started, and paths are added once the build has ended. The monitor switches
// are static members shared by all lists, so the fixture turns them off after each case, or the
// next one would start with them on.
class EntryIdListConsole : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "entry-id-list-console"; }
    void TearDown() override {
        EntryIdList::m_monDbg.SetEnable(false);
        EntryIdList::m_monMsg.SetEnable(false);
        ConsoleTest::TearDown();
    }
};

TEST_F(EntryIdListConsole, TheBuildPrintsTheListAndARefusalItsErrorBlock) {
    // Room for 3 entries of 20 bytes and 2 paths of 32 bytes, 124 bytes in all, which is what a
    // list with a path table takes.
    std::vector<UInt8> area(20 * 3 + 32 * 2);
    EntryIdList list({EntryIdList::START_POS_BACKWARD, EntryIdList::OPERATION_COPY, EntryIdList::IMAGE_MOVIE,
                      area.data(), static_cast<UInt32>(area.size()), 3, 2});
    m_link.read();
    // The entry table does not exist until StartAddEntryId, so a display before it reports the
    // null pointer instead of entries.
    list.DispEntryIdList();
    std::string out = m_link.read_until("NULL!!", kTimeout);
    EXPECT_NE(out.find("[ELST][ERR]DispEntryIdList\r\n[ELST][ERR] mp_entryIdList is NULL!!"), std::string::npos) << out;

    ASSERT_EQ(list.StartAddEntryId(), 0u);
    ASSERT_EQ(list.ExecAddEntryId({1, 7, 9}), 0u);
    ASSERT_EQ(list.ExecAddEntryId({1, 3, 5}), 0u);
    // Group id 0 is refused and not stored: the display below still counts 2 entries although
    // there is room for 3.
    EXPECT_EQ(list.ExecAddEntryId({1, 0, 5}), EntryIdList::ER_BADARG);
    // Waits for the closing row of stars. The opening row has only ten before its title, so it
    // cannot end the wait early.
    out = m_link.read_until(" **********************************", kTimeout);
    EXPECT_NE(out.find("[ELST][ERR] ********** ELST ERROR!! **********\r\n[ELST][ERR] ec = [ER_BADARG]\r\n"
                       "[ELST][ERR] LINE = ["),
              std::string::npos)
        << out;
    // Must be on before EndAddEntryId, because the print at the end of the build depends on it.
    EntryIdList::m_monDbg.SetEnable(true);
    const EntryIdList::EntryId destination{1, 2, 4};
    ASSERT_EQ(list.EndAddEntryId(&destination), 0u);
    ASSERT_EQ(list.AddPathData(0, true, 3, true, "/A/B.MTS"), 0u);
    list.DispEntryIdList();
    // Only the second display can hold this path, so the wait leaves both prints in the text: the
    // first shows entry 0 with pathNum 0 and stat 0, the second with 1 and 3.
    out = m_link.read_until("Path = [/A/B.MTS]", kTimeout);
    // Group 7 was added before group 3, yet group 3 is at index 0. m_nextGetIdx is 1 because a
    // backward list of 2 entries starts at its last index, 2 - 1.
    for (const char* line : {"[ELST][ERR] m_operationType is = OPERATION_COPY!!\r\n",
                             "[ELST][ERR] m_imageType is = IMAGE_MOVIE!!\r\n",
                             "[ELST][ERR] m_startPos is = START_POS_BACKWARD!!\r\n", "[ELST][ERR] m_category = [1]\r\n",
                             "[ELST][ERR] m_entryIdNum = [2]\r\n",
                             "[ELST][ERR] Index = [0] groupId = [3] contentId = [5] pathNum = [0] pathTblIdx = [0] stat = [0]\r\n",
                             "[ELST][ERR] Index = [1] groupId = [7] contentId = [9]",
                             "[ELST][ERR] DstCategory = [1]\r\n[ELST][ERR] DstGroupId = [2]\r\n"
                             "[ELST][ERR] DstContentId = [4]\r\n[ELST][ERR] m_nextGetIdx = [1]\r\n"
                             "[ELST][ERR] m_pathTblNum = [2]\r\n",
                             "[ELST][ERR]\n\rPathTable!\r\n[ELST][ERR] m_pathNum = [1]\r\n",
                             "[ELST][ERR] Idx = [0] Path = [/A/B.MTS]"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << " in " << out;
    }
    EXPECT_NE(out.find("pathNum = [1] pathTblIdx = [0] stat = [3]"), std::string::npos)
        << "entry 0 with its status and path: " << out;

    // With MSG on each operation names itself, with DBG the next entry its ids.
    ASSERT_EQ(MonLib::SetFilterFlag("ELST", "MSG", 1), 0);
    m_link.read();
    EntryIdList::EntryIdInfo info{};
    ASSERT_EQ(list.GetNextEntryInfo(&info), 0u);
    out = m_link.read_until("contentId = [9]", kTimeout);
    EXPECT_NE(out.find("[ELST][MSG]GetNextEntryInfo \r\n[ELST][DBG] mp_entryIdList[nextGetIdx].groupId = [7] "
                       "mp_entryIdList[nextGetIdx].contentId = [9]"),
              std::string::npos)
        << "backward: the last entry first: " << out;
}

TEST_F(EntryIdListConsole, ElstDrivesTheListsByHand) {
    std::string out = Run("ELST ls");
    EXPECT_NE(out.find(" ID : Cur    :INSTANCE \r\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" 0    --->  :NOTHING  \r\n"), std::string::npos) << out;
    EXPECT_NE(Run("ELST disp").find("mp_entryIdList is NULL!!"), std::string::npos);
    // The console's own list: 20 entries, 10 paths.
    Run("ELST cnst 0 0 0 20 10");
    // A second construction is refused while the console's own list still exists.
    EXPECT_NE(Run("ELST cnst 0 0 0 20 10").find("[ELST MCMD] new err"), std::string::npos);
    std::vector<UInt8> area(64);
    {
        EntryIdList other({0, 0, 0, area.data(), 64, 4, 0});
        out = Run("ELST ls");
        EXPECT_NE(out.find(" 0          :   OK    \r\n 1    --->  :   OK    \r\n 2          :NOTHING  "), std::string::npos)
            << "the newest list is the current one: " << out;
        // Back to slot 0, so that the commands after this block reach the console's own list of 20
        // entries.
        out = Run("ELST ch 0");
        EXPECT_NE(out.find(" 0    --->  :   OK    "), std::string::npos) << out;
        EXPECT_NE(Run("ELST ch 4").find("[ELST MCMD]Ch Param err"), std::string::npos) << "an empty slot";
    }
    EXPECT_NE(Run("ELST ls").find(" 1          :NOTHING  "), std::string::npos) << "the list left its slot";

    // The test fill stops where the list is full; the entries come out sorted.
    out = Run("ELST addeid");
    EXPECT_NE(out.find("ec = [ER_BADARG]"), std::string::npos) << "the 21st refused: " << out;
    EXPECT_NE(out.find("]msec"), std::string::npos) << out;
    EXPECT_NE(Run("ELST disp").find(" entryIdNum = [20]"), std::string::npos);
    // Reading the next entry does not move the list on; only the result given by setrsltinf
    // further down does.
    out = Run("ELST getntent");
    EXPECT_NE(out.find(" entryId.groupId = [100]\r\n entryId.contentId = [9980]"), std::string::npos) << out;
    // Content 9981 follows 9980 in the same group, while index 19 has no successor to compare
    // with.
    EXPECT_NE(Run("ELST isseq 0").find("[ELST MCMD]IsSequenceEntryId TRUE!!"), std::string::npos);
    EXPECT_NE(Run("ELST isseq 19").find("[ELST MCMD]IsSequenceEntryId FALSE!!"), std::string::npos) << "the last";
    out = Run("ELST getentid 19");
    EXPECT_NE(out.find(" entryId.category = [1]\r\n entryId.groupId = [100]\r\n entryId.contentId = [9999]"),
              std::string::npos)
        << out;
    EXPECT_NE(Run("ELST getpath").find("[ELST MCMD]GetPathData [pathTblIdx]"), std::string::npos) << "the usage";

    // Sample paths until the path table is full: three for each of the first entries.
    Run("ELST addpath");
    EXPECT_NE(Run("ELST getpath 0").find(" path = [/MP_ROOT/101PNV01/M2U00001.MPG]"), std::string::npos);
    EXPECT_NE(Run("ELST getpath 9").find(" path = [/MP_ROOT/101PNV01/M2U00010.MPG]"), std::string::npos);
    // Entries 0 to 2 hold three paths each and entry 3 the one left, so the first four entries
    // cover 3 + 3 + 3 + 1 = 10.
    out = Run("ELST gpidx 4");
    EXPECT_NE(out.find(" pathTblInfo.startIndex = [0]\r\n pathTblInfo.pathNum = [10]"), std::string::npos) << out;
    // Two entries from entry 1 on: entry 0's three paths lie before them, so the run starts at 3
    // and holds 3 + 3 = 6.
    out = Run("ELST gpidx2 1 2");
    EXPECT_NE(out.find(" pathTblInfo.startIndex = [3]\r\n pathTblInfo.pathNum = [6]"), std::string::npos) << out;
    EXPECT_NE(Run("ELST getestat 0").find(" tblStat = [0]"), std::string::npos);
    Run("ELST setrsltinf 1 1 0");
    out = Run("ELST getntent");
    // The entry now next was stored as 9981. One content before it in its group is gone, so it
    // reads 9981 - 1 = 9980, the same id as the first.
    EXPECT_NE(out.find(" entryId.contentId = [9980]"), std::string::npos) << "renumbered after the delete: " << out;

    Run("ELST dest");
    EXPECT_NE(Run("ELST dest").find("[ELST MCMD] delete err"), std::string::npos);
    EXPECT_NE(Run("ELST disp").find("mp_entryIdList is NULL!!"), std::string::npos);
}
