// The dubbing tables' dumps and the dubbing progress's lines on a started media core's console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mpr/filter/copy/double_dub_info_list.h"
#include "mpr/filter/copy/dub_progress.h"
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

namespace {
Int32 refuse_report(unsigned long, unsigned long, void*, unsigned long, bool, void*) { return 0; }
}  // namespace

TEST_F(DubTableConsole, TheProgressPrintsItsSharesAndWarnsOfARefusedReport) {
    DubProgress::Init();
    ASSERT_EQ(DubProgress::SetCallBackFunc(nullptr, &refuse_report, nullptr), 0u);
    m_link.read();
    DubProgress::SetCallBackFunc(nullptr, &refuse_report, nullptr);
    std::string out = m_link.read_until("already set!", kTimeout);
    EXPECT_NE(out.find("CallBackFunc has already set!\r\n"), std::string::npos) << out;
    // The warning channel is off until its flag in the "DUBPROG" group is set.
    DubProgress::SetTotalInfo(4, 8000, 10);
    DubProgress::AddFileWriteSize(1);
    ASSERT_EQ(MonLib::SetFilterFlag("DUBPROG", "WARN", 1), 0);
    DubProgress::AddOtherTime(5);
    DubProgress::PrintStatus();
    out = m_link.read_until("fileWritePart = 25 [%]\r\n", kTimeout);
    EXPECT_EQ(out.find("CallBack failed!"), out.rfind("CallBack failed!")) << "once, with the flag on: " << out;
    EXPECT_NE(out.find("CallBack failed!\r\nDubProgress Status\r\nmetadataPart  = 50 [%]\r\nfileWritePart = 25 [%]\r\n"),
              std::string::npos)
        << out;
    MonLib::SetFilterFlag("DUBPROG", "WARN", 0);
    DubProgress::Init();
}
