// "MPR File" on a started media core with two AV-index managers of a card made by mtools:
// the file's bytes dumped, the path, handle and order checks with their texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/tests/avi_fsys_file_layer.h"
#include "mpr/dfs/tests/dfs_console_fixture.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_file_if.h"
#include "mpr/mprif/tests/card_managers.h"

namespace mpr_file_console_test {

class MprFileConsole : public dfstest::ConsoleCardTest {
protected:
    const char* MachineName() const override { return "mpr-file-console"; }
    void SetUp() override {
        dfstest::ConsoleCardTest::SetUp();
        if (IsSkipped()) return;
        std::string host = m_image + ".jpg";
        std::FILE* f = std::fopen(host.c_str(), "wb");
        for (int i = 0; i < 300; ++i) std::fputc(i * 7 + 3, f);
        std::fclose(f);
        std::string mt = fsystest::mtools(m_image);
        fsystest::run(mt + "mmd x:/DCIM && " + mt + "mmd x:/DCIM/100VXDCF && " + mt + "mcopy " + host +
                      " x:/DCIM/100VXDCF/DSC00001.JPG");
        std::remove(host.c_str());
        MMgrCtrlState::Init();
        // The started media core installed its file layer, which knows none of these managers
        // (the feature core registers its own): the AV index of the mount reaches the card by
        // its drive.
        CS_AviFileIf::SetFileLayer(AviFsysFileLayer());
        for (const char* prefix : {"vx:", "ms:"}) {
            MMgrIf* made = mprtest::MakeCardManager(prefix, 1, &m_mounted);
            ASSERT_NE(made, nullptr);
            m_made.push_back(made);
        }
        ASSERT_EQ(mprtest::MountCard(m_made[0], &m_mounted), 0u);
    }
    void TearDown() override {
        MprFileIf::Init(nullptr, 0);
        for (MMgrIf* m : m_made) MMgrIf::DeleteMMgr(m);
        mprtest::UnmountCardDrive();
        dfstest::ConsoleCardTest::TearDown();
    }
    std::vector<MMgrIf*> m_made;
    mprtest::ManagerCompletion m_mounted;
};

TEST_F(MprFileConsole, AFileOpensByPathAndReadsAsADump) {
    EXPECT_NE(Run("MPR File Read").find("Not set current handle!\r\n"), std::string::npos);
    EXPECT_NE(Run("MPR File FNext").find("At First, Need Executing FFirst!\r\n"), std::string::npos);
    EXPECT_NE(Run("MPR File Init").find("Success.\r\n"), std::string::npos);
    EXPECT_NE(Run("MPR File Init").find("Already init!\r\n"), std::string::npos);
    EXPECT_EQ(MprFileIf::GetRegisteredCount(), 2u);

    std::string open = Run("MPR File Open vx:/DCIM/100VXDCF/DSC00001.JPG");
    EXPECT_NE(open.find("\r\nMprFileIf : OPEN\r\nFile path is vx:/DCIM/100VXDCF/DSC00001.JPG\r\n Opened handle =  "),
              std::string::npos)
        << open;
    std::string read = Run("MPR File Read");
    EXPECT_NE(read.find("\r\n     +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +a +b +c +d +e +f\r\n"
                        "[00] 03 0A 11 18 1F 26 2D 34 3B 42 49 50 57 5E 65 6C \r\n"),
              std::string::npos)
        << read;
    EXPECT_NE(read.find("[12] E3 EA F1 F8 FF 06 0D 14 1B 22 29 30 00 00 00 00 \r\nRead OK.\r\n"), std::string::npos)
        << "300 bytes: 19 lines, the last one padded with the cleared buffer: " << read;
    std::string end = Run("MPR File Read");
    EXPECT_NE(end.find("ec = 0x00001004\r\n"), std::string::npos) << "the card's end of file: " << end;
    std::string list = Run("MPR File List");
    EXPECT_NE(list.find("[0] ( AVI         ) --[0]"), std::string::npos) << list;
    EXPECT_NE(list.find("[1] ( AVI         ) -- NULL"), std::string::npos) << list;
    EXPECT_NE(Run("MPR File Close").find("Close OK.\r\n"), std::string::npos);

    std::string bad = Run("MPR File Open vx:X");
    EXPECT_NE(bad.find("[MPRFILE] Error : FilePath is not full path!\r\n"), std::string::npos) << bad;
    EXPECT_NE(bad.find("ec = ER_INVALID_PARAM\r\n"), std::string::npos) << bad;
    std::string again = Run("MPR File RegMMgr 0");
    EXPECT_NE(again.find("Success.\r\n"), std::string::npos) << again;
    std::string third = Run("MPR File RegMMgr 2");
    EXPECT_NE(third.find("MMgr is not available!\r\n"), std::string::npos) << third;

    std::string stat = Run("MPR File Stat vx:/DCIM/100VXDCF/DSC00001.JPG");
    EXPECT_NE(stat.find("kind           : FILE \r\n"), std::string::npos) << stat;
    EXPECT_NE(stat.find("file length = 300\r\n"), std::string::npos) << stat;
    std::string find = Run("MPR File FFirst vx:/DCIM/100VXDCF/*.*");
    EXPECT_NE(find.find("FindFirst OK.\r\n"), std::string::npos) << find;
    EXPECT_NE(Run("MPR File FNext c").find("FindNext Fin.\r\n"), std::string::npos);
    EXPECT_NE(Run("MPR File Chmod vx:/DCIM/100VXDCF/DSC00001.JPG -x").find("Chmod OK.\r\n"), std::string::npos);
    std::string gmri = Run("MPR File GMRI vx:/");
    EXPECT_NE(gmri.find("Remain Size For Still = 0 [MB]\r\nGMRI OK.\r\n"), std::string::npos) << gmri;
}

TEST_F(MprFileConsole, ACloseOfAHandleNoOneOpenedSaysSo) {
    ASSERT_NE(Run("MPR File Init").find("Success.\r\n"), std::string::npos);
    ASSERT_NE(Run("MPR File Open vx:/DCIM/100VXDCF/DSC00001.JPG").find(" Opened handle =  "), std::string::npos);
    EXPECT_EQ(MprFileIf::Close(0x7777, 0), MPR::ER_INVALID_PARAM);
    std::string out = m_link.read();
    EXPECT_NE(out.find("[MPRFILE] Error : Can't find handle!\r\n[MPRFILE] Error : Close 00000005\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(Run("MPR File Close").find("Close OK.\r\n"), std::string::npos);
    EXPECT_NE(Run("MPR File Close").find("Not set current handle!"), std::string::npos);
}

}  // namespace mpr_file_console_test
