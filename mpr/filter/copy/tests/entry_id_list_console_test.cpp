// The entry-id list's texts on a started media core's console: the list printed at the end
// of its build while DBG is on, with its paths, and the error block of a refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mpr/filter/copy/entry_id_list.h"
#include "mpr/utils/tests/console_fixture.h"

class EntryIdListConsole : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "entry-id-list-console"; }
    void TearDown() override { EntryIdList::m_monDbg.SetEnable(false); }
};

TEST_F(EntryIdListConsole, TheBuildPrintsTheListAndARefusalItsErrorBlock) {
    std::vector<UInt8> area(20 * 3 + 32 * 2);
    EntryIdList list({EntryIdList::START_POS_BACKWARD, EntryIdList::OPERATION_COPY, EntryIdList::IMAGE_MOVIE,
                      area.data(), static_cast<UInt32>(area.size()), 3, 2});
    m_link.read();
    list.DispEntryIdList();
    std::string out = m_link.read_until("NULL!!", kTimeout);
    EXPECT_NE(out.find("[ELST][ERR]DispEntryIdList\r\n[ELST][ERR] mp_entryIdList is NULL!!"), std::string::npos) << out;

    ASSERT_EQ(list.StartAddEntryId(), 0u);
    ASSERT_EQ(list.ExecAddEntryId({1, 7, 9}), 0u);
    ASSERT_EQ(list.ExecAddEntryId({1, 3, 5}), 0u);
    EXPECT_EQ(list.ExecAddEntryId({1, 0, 5}), EntryIdList::ER_BADARG);
    out = m_link.read_until(" **********************************", kTimeout);
    EXPECT_NE(out.find("[ELST][ERR] ********** ELST ERROR!! **********\r\n[ELST][ERR] ec = [ER_BADARG]\r\n"
                       "[ELST][ERR] LINE = ["),
              std::string::npos)
        << out;
    EntryIdList::m_monDbg.SetEnable(true);
    const EntryIdList::EntryId destination{1, 2, 4};
    ASSERT_EQ(list.EndAddEntryId(&destination), 0u);
    ASSERT_EQ(list.AddPathData(0, true, 3, true, "/A/B.MTS"), 0u);
    list.DispEntryIdList();
    out = m_link.read_until("Path = [/A/B.MTS]", kTimeout);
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
}
