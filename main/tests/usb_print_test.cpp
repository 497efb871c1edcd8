// A direct-print printer on camera_main's USB jack: with "USB_CONNECTION" 2 the camera
// offers the still-image class, the printer finds the camera's DPS object, and the camera
// configures the print service and asks for the printer's capabilities.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "main/tests/camera_run.h"

namespace {

using UsbPrint = CameraRun;

TEST_F(UsbPrint, APrinterOnTheJackIsConfiguredAndAskedForItsCapabilities) {
    ASSERT_EQ(run("wait mark \"App Changed\" 20\ntestcmd stgsrv setval,1,172,2\nwait 1\nprinter attach\nwait 3\n"
                  "printer detach\nwait 1\nend\n"),
              0)
        << err();
    const std::filesystem::path kept = root_ / "root/sim/printer";
    std::string camera, printer;
    ASSERT_TRUE(std::filesystem::is_directory(kept)) << err();
    for (const auto& f : std::filesystem::directory_iterator(kept)) {
        const std::string name = f.path().filename().string();
        if (name.find("DREQUEST") != std::string::npos) camera += read_file(f.path());
        if (name.find("HDISCVRY") != std::string::npos) printer += "discovered ";
    }
    EXPECT_EQ(printer, "discovered ");
    EXPECT_NE(camera.find("<configurePrintService>"), std::string::npos);
    EXPECT_NE(camera.find("<vendorName>Qiru Corporation</vendorName>"), std::string::npos) << camera;
    EXPECT_NE(camera.find("<getCapability>"), std::string::npos);
}

}  // namespace
