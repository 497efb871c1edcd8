// The "dfm" debug menu: rows by name with the help list for anything else, the current
// entry and its prints, results by name, the test list, the asynchronous rows whose
// completions print in the manager's task, and the state dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_table.h"
#include "fs/dfm/tests/dfm_card_fixture.h"
#include "sim/testkit/testkit.h"

using namespace dfmtest;

namespace {

// One menu line ("ff,1,0x64,5") as the monitor splits it at commas.
void run_line(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    for (;;) {
        size_t comma = line.find(',', at);
        words.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    DFM_DbgMenu(int32_t(argv.size()), argv.data());
}

// What a line printed.
std::string menu(const std::string& line) {
    ::testing::internal::CaptureStdout();
    run_line(line);
    return ::testing::internal::GetCapturedStdout();
}

// What an asynchronous row printed, its completion (in tsk_file_dfm) included.
std::string menu_until(const std::string& line, const char* last) {
    ::testing::internal::CaptureStdout();
    run_line(line);
    sys::sleep_ns(20000 * 1000000ll);  // virtual time: passes once every task waits
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(last), std::string::npos) << out;
    return out;
}

// The menu's entry and its detail flag last as long as the program: a case that sets them
// puts back the first ones (drive 0, folder 0, object 0, detail off) as it ends.
class EntryBack {
public:
    EntryBack() = default;
    ~EntryBack() {
        menu("ff,0,0,0");
        menu("detail,off");
    }
    EntryBack(const EntryBack&) = delete;
    EntryBack& operator=(const EntryBack&) = delete;
};

TEST(DfmMenu, RowsByNameAndTheHelpListForAnythingElse) {
    testkit::fresh_machine("dfm-menu-help");
    for (const std::string& line : {std::string("zz"), std::string("")}) {
        std::string out = menu(line);
        EXPECT_EQ(out.rfind("\n*** Help ***\n", 0), 0u) << line;
        EXPECT_NE(out.find("00\t:\tStart                       func.\n"), std::string::npos);
        EXPECT_NE(out.find("2f\t:\tDirGetObjectMinMaxNumberForUSB func.\n"), std::string::npos);
        EXPECT_NE(out.find("05\t:\tSetFolderForm func. [05] [0:STD 1:DATE]\n"), std::string::npos);
        EXPECT_NE(out.find("exit\t:\tGo to Top Menu.\n"), std::string::npos);
    }
    EXPECT_EQ(menu("ver"), "\n\n: " + std::string(61, '-') + " \n: RS-232C Serial Debug Monitor Ver 0.02  \n"
                               ": Current Command Table = DFM Menu Table  \n: " + std::string(61, '-') + " \n");
}

TEST(DfmMenu, TheCurrentEntryAndTheDetailFlag) {
    testkit::fresh_machine("dfm-menu-entry");
    const EntryBack back;
    std::string out = menu("ff,1,0x64,5");
    EXPECT_EQ(out,
              ">>> params\n"
              "debug_dfm_drive   : 0x00 ( 0 )\ndebug_dfm_dir_no  : 0x0000 ( 0 )\ndebug_dfm_obj_no  : 0x0000 ( 0 )\n"
              ">>> new params\n"
              "debug_dfm_drive   : 0x01 ( 1 )\ndebug_dfm_dir_no  : 0x0064 ( 100 )\ndebug_dfm_obj_no  : 0x0005 ( 5 )\n");
    // Rows that use the entry print it first; a missing number argument counts as 0.
    EXPECT_EQ(menu("ff,0"), ">>> params\n"
                            "debug_dfm_drive   : 0x01 ( 1 )\ndebug_dfm_dir_no  : 0x0064 ( 100 )\n"
                            "debug_dfm_obj_no  : 0x0005 ( 5 )\n>>> new params\n"
                            "debug_dfm_drive   : 0x00 ( 0 )\ndebug_dfm_dir_no  : 0x0064 ( 100 )\n"
                            "debug_dfm_obj_no  : 0x0005 ( 5 )\n");
    EXPECT_EQ(menu("36"), "InputMedia:0\nInputdirNo:100\nInputObjNo:5\nobjType:0\n");
    EXPECT_EQ(menu("19"), "InputMedia:0\nA:/DCIM0\n");
    EXPECT_EQ(menu("46"), "InputMedia:0\nInputdirNo:100\nInputObjNo:5\nkeyword:0x00640005\n");
    EXPECT_EQ(menu("detail"), "Please Input [on] or [off]\n DfmDbgDetailFlag OFF \n");
    EXPECT_EQ(menu("detail,on"), " DfmDbgDetailFlag ON \n");
    EXPECT_EQ(gb_DfmDbgDetailFlag, 1);
    EXPECT_EQ(menu("detail"), "Please Input [on] or [off]\n DfmDbgDetailFlag ON \n");
}

TEST(DfmMenu, TheTestListRows) {
    testkit::fresh_machine("dfm-menu-list");
    EXPECT_EQ(menu("50"), "result:DFM_ERR_OK\n");
    EXPECT_EQ(menu("51,5"), "result:DFM_ERR_OK\n");  // record {4, 5}: the key word 3 plus 1 and 2
    EXPECT_EQ(menu("51,1"), "result:DFM_ERR_OK\n");
    EXPECT_EQ(menu("55"), "totalCnt:3\nusedCnt:2\n");
    EXPECT_EQ(menu("56,0,1,9"), "getCnt:0\n");  // key word 3 is not in the list
    menu("fe,1");
    EXPECT_EQ(menu("56,0,1,9"), "getCnt:2\nkeyWord:1\nkeyWord:5\n");
    EXPECT_EQ(menu("56,1,1,9"), "getCnt:1\nkeyWord:5\n");
    EXPECT_EQ(menu("54,5"), "result:DFM_ERR_OK\ndata1:4\ndata2:5\n");
    EXPECT_EQ(menu("54,9"), "result:DFM_ERR_NOT_KEYWORD\ndata1:0\ndata2:0\n");
    EXPECT_EQ(menu("57"), "minNum:1\nmaxNum:5\n");
    EXPECT_EQ(menu("53,5"), "result:DFM_ERR_OK\n");
    EXPECT_EQ(menu("53,5"), "result:DFM_ERR_NOT_KEYWORD\n");
}

class DfmMenuCard : public DfmCard {};

TEST_F(DfmMenuCard, AsynchronousRowsPrintTheirCompletionAndTheDumpShowsTheTables) {
    DFM_REQUIRE_MTOOLS();
    boot("dfm-menu-card", {{"DCIM/100VXDCF/DSC00001.JPG", 16},
                           {"DCIM/100VXDCF/DSC00001.THM", 4},
                           {"DCIM/100VXDCF/DSC00002.JPG", 32, true}});
    const EntryBack back;
    menu("ff,0,100,2");
    std::string out = menu_until("00", "DebugDfmStartCB Success");
    EXPECT_NE(out.find("InputMedia:0\nInputdirNo:100\nresult:DFM_ERR_OK\nplay drive:0\n"
                       "play dir_no:100\nplay obj_no:2\nrec drive:0\nrec dir_no:100\nDebugDfmStartCB Success\n"),
              std::string::npos)
        << out;
    // "05,1" asks for the date form, "05,7" for the standard one.
    out = menu_until("05,1", "DebugDfmSetFolderFormCB Success");
    EXPECT_NE(out.find("drive:0\ndir_no:0\n"), std::string::npos) << out;
    EXPECT_EQ(dfm_CtrlInfo.folderForm, 1);
    out = menu_until("05,7", "DebugDfmSetFolderFormCB Success");
    EXPECT_NE(out.find("drive:0\ndir_no:100\n"), std::string::npos) << out;
    EXPECT_EQ(dfm_CtrlInfo.folderForm, 0);
    // An object run longer than the menu's result buffer is cut to it.
    out = menu_until("33,0,1,500,1", "ResultObjNo:2\n");
    EXPECT_NE(out.find("InputOffset:0\nInputCnt:100\nInputlockReq:1\n"), std::string::npos) << out;
    EXPECT_EQ(menu("39"), "InputMedia:0\nInputdirNo:100\nInputObjNo:2\nprotect:1\n");
    EXPECT_EQ(menu("3c,0"), "InputMedia:0\nInputdirNo:100\nInputObjNo:2\nOutputMedia:0\nOutputdirNo:100\n"
                            "OutputobjNo:2\n");
    out = menu("print");
    for (const char* part :
         {"----------------------------------------------\n# Other Info\n----------------------------------------------\n",
          "# [A:]MediaInfo\n", "totalDirNum                : 0x0001 ( 1 )\n",
          "lastObjData / validFlag    : 0x00 ( 0 )\n", "\r\n>>> Dir No. 0100\r\n",
          "fileName  size        status    types\r\n", "DSC00001  0x00000010  MEDIA  -  ------TJ\r\n",
          "DSC00002  0x00000020  MEDIA  P  -------J\r\n", "# Movie Info\n", "======= DFM_Start DFM MOV INFO\n",
          "@ print time : "}) {
        EXPECT_NE(out.find(part), std::string::npos) << part;
    }
}

TEST_F(DfmMenuCard, AResultWithoutANameIsNotFound) {
    start("dfm-menu-noname");
    run_dfm_task();
    std::string out = menu_until("00", "DebugDfmStartCB Success");
    EXPECT_NE(out.find("\nresult:DFM_ERR_NOT_FOUND\nplay drive:"), std::string::npos) << out;  // a card error
}

}  // namespace
