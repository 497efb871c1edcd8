// The machine's devices: every model of the camera, in the boot's order, for a program that
// takes them all (as camera_main does); a model taken out leaves the others in their order;
// the core's steps cannot be replaced and a model the boot does not know is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/boot/boot.h"
#include "sim/ldec/ldec.h"
#include "sim/testkit/testkit.h"

namespace {

const std::vector<std::string> kCameraBootOrder = {
    "timer",  "devices", "display", "scene",          "copy engine node", "cardslot", "vxcard", "sdcard",
    "avcodec", "dmac",   "memory drivers", "onenand", "ldec",             "updater",  "i2c",    "hdmi",
};

int s_ldec_installs = 0;
void counted_ldec_install() {
    ++s_ldec_installs;
    sim::ldec::install();
}

TEST(BootOrder, AMachineWithEveryModelInstallsThemInTheCamerasOrder) {
    EXPECT_EQ(sim::device_models(), kCameraBootOrder);
    EXPECT_TRUE(sim::missing_device_models().empty());
    testkit::fresh_machine("boot-order");
    EXPECT_EQ(sim::installed_devices(), kCameraBootOrder);
    testkit::end_machine();
}

TEST(BootOrder, AModelRegisteredAgainIsInstalledAtItsOwnPlace) {
    ASSERT_TRUE(sim::add_device_model("ldec", counted_ldec_install));
    s_ldec_installs = 0;
    testkit::fresh_machine("boot-order-again");
    EXPECT_EQ(s_ldec_installs, 1);
    EXPECT_EQ(sim::installed_devices(), kCameraBootOrder);
    testkit::end_machine();
    ASSERT_TRUE(sim::add_device_model("ldec", sim::ldec::install));  // as the program took it
}

TEST(BootOrder, AModelTakenOutIsNotInstalledAndTheOthersKeepTheirOrder) {
    ASSERT_TRUE(sim::add_device_model("ldec", nullptr));
    EXPECT_EQ(sim::missing_device_models(), std::vector<std::string>{"ldec"});
    testkit::fresh_machine("boot-order-out");
    std::vector<std::string> without = kCameraBootOrder;
    without.erase(without.begin() + 12);
    EXPECT_EQ(sim::installed_devices(), without);
    testkit::end_machine();
    ASSERT_TRUE(sim::add_device_model("ldec", sim::ldec::install));
    EXPECT_TRUE(sim::missing_device_models().empty());
}

TEST(BootOrder, RefusesACoreStepAndAnUnknownModel) {
    const struct {
        const char* name;
        sim::DeviceInstall install;
    } rows[] = {
        {"timer", counted_ldec_install},
        {"memory drivers", counted_ldec_install},
        {"floppy", counted_ldec_install},
        {"", counted_ldec_install},
        {"timer", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(sim::add_device_model(row.name, row.install));
    }
    s_ldec_installs = 0;
    testkit::fresh_machine("boot-order-refused");
    EXPECT_EQ(s_ldec_installs, 0);
    EXPECT_EQ(sim::installed_devices(), kCameraBootOrder);
    testkit::end_machine();
}

}  // namespace
