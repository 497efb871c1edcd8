// A program that takes no device model's kit: its machines have the core's devices alone, and
// a model registered later is installed at its place in the boot order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/boot/boot.h"
#include "sim/testkit/testkit.h"

namespace {

// In the boot order, since the tests compare whole vectors and a swapped pair would fail.
const std::vector<std::string> kCoreSteps = {"timer", "devices", "copy engine node", "dmac", "memory drivers"};
const std::vector<std::string> kOptionalModels = {"display", "scene", "cardslot", "vxcard", "sdcard", "avcodec",
                                                  "onenand", "ldec", "updater", "i2c", "hdmi"};

int s_stand_in_installs = 0;
void stand_in_install() { ++s_stand_in_installs; }

TEST(CoreBoot, AMachineWithoutModelsHasTheCoresDevicesAlone) {
    EXPECT_EQ(sim::missing_device_models(), kOptionalModels);
    testkit::fresh_machine("core-boot");
    EXPECT_EQ(sim::installed_devices(), kCoreSteps);
    testkit::end_machine();
}

// The rows put a model at three kinds of place: display ahead of the copy engine node, avcodec
// between that node and dmac, and hdmi behind the last core step.
TEST(CoreBoot, AModelRegisteredLaterIsInstalledAtItsPlaceUntilItIsTakenOut) {
    const struct {
        const char* model;
        std::vector<std::string> installed;
    } rows[] = {
        {"display", {"timer", "devices", "display", "copy engine node", "dmac", "memory drivers"}},
        {"avcodec", {"timer", "devices", "copy engine node", "avcodec", "dmac", "memory drivers"}},
        {"hdmi", {"timer", "devices", "copy engine node", "dmac", "memory drivers", "hdmi"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        ASSERT_TRUE(sim::add_device_model(row.model, stand_in_install));
        // Set back before the machine is made, so that the 1 expected below counts this machine's
        // installs alone.
        s_stand_in_installs = 0;
        testkit::fresh_machine("core-boot-model");
        EXPECT_EQ(sim::installed_devices(), row.installed);
        EXPECT_EQ(s_stand_in_installs, 1);
        testkit::end_machine();
        // A registration holds for the whole process, so each row takes its model out again; left
        // in, it would show up in the next row's machine and in the missing models at the end.
        ASSERT_TRUE(sim::add_device_model(row.model, nullptr));
        testkit::fresh_machine("core-boot-out");
        EXPECT_EQ(sim::installed_devices(), kCoreSteps);
        testkit::end_machine();
    }
    EXPECT_EQ(sim::missing_device_models(), kOptionalModels);
}

}  // namespace
