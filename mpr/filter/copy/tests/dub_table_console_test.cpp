// The dubbing tables' dumps on a started media core's console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mpr/filter/copy/double_dub_info_list.h"
#include "mpr/utils/tests/console_fixture.h"

class DubTableConsole : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "dub-table-console"; }
};

TEST_F(DubTableConsole, AListDumpsItsFieldsItsTableAndItsFreeBits) {
    std::vector<UInt8> bytes(1024);
    DubWorkArea area{bytes.data(), 1024};
    BaseDoubleDubInfoList list(&area, 8, 13, 4, 3);
    const UInt8 entry[8] = {};
    ASSERT_EQ(list.Add(entry), 1);
    m_link.read();
    list.Dump();
    std::string out = m_link.read_until("<Option List>", kTimeout);
    out += m_link.read_until("\r\n\r\n\r\n", kTimeout);
    for (const char* text : {"## Class name : BaseDoubleDubInfoList\r\n<Entry List>\r\n- m_maxEntryCount  = 0000000D\r\n"
                             "- m_entryCount     = 00000001\r\n- mp_table         = ",
                             "## Class name : DubTable\r\n- m_bytesPerEntry  = 00000010\r\n- m_maxEntryCount  = 0000000D\r\n",
                             "## Class name : DubBitmap\r\n- m_maxBitCount  = 0000000D\r\n[DFS] - m_maxBitCount : , 0x",
                             "FE 1F 00 00\r\n", "<Option List>\r\n## Class name : BaseDubInfoList\r\n"
                                                "- m_maxEntryCount  = 00000003\r\n- m_entryCount     = 00000000\r\n",
                             "- m_maxBitCount  = 00000003\r\n", "07 00 00 00\r\n"}) {
        EXPECT_NE(out.find(text), std::string::npos) << text << " in " << out;
    }
}
