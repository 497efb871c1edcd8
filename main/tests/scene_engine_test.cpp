#include "main/tests/camera_run.h"

namespace {

class CameraScenes : public CameraRun {};

TEST_F(CameraScenes, TheApplicationStartsTheEngineWithTheInstalledScenarios) {
    int status = run("wait mark \"tsk_app\" 10\nwait 2\nend\n");
    EXPECT_EQ(status, 0) << err();
    for (const char* file : {"app_top_snr.qvf", "app_dlg_snr.qvf", "app_menu_snr.qvf", "app_qvt_rsf.rsf"})
        EXPECT_TRUE(std::filesystem::exists(root_ / "root/usr/data/scenarios" / file)) << file;
    std::string out = read_file(root_ / "stdout.txt");
    EXPECT_NE(out.find("MEM0001I: framebuffer"), std::string::npos) << out;
    EXPECT_NE(out.find("MEM0002I: userspace phys=0x11000000 size=0x01000000"), std::string::npos) << out;
    EXPECT_EQ(out.find("qvt_Engine err"), std::string::npos) << out;
    EXPECT_EQ(out.find("CPY0001E"), std::string::npos) << out;
}

}  // namespace
