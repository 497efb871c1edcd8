/*
 * Pairs the name of each optional boot step with its install function and registers the pairs, so
 * that a following machine_install runs them at their places in the boot order. The check goes
 * both ways: a name that the boot order refuses and an optional step left without a model both end
 * the process.
 */
#include "sim/boot/all_devices.h"

#include <cstdio>
#include <cstdlib>

#include "sim/avcodec/avcodec.h"
#include "sim/boot/boot.h"
#include "sim/cardslot/cardslot.h"
#include "sim/display/display.h"
#include "sim/hdmi/hdmi.h"
#include "sim/i2c/i2c.h"
#include "sim/ldec/ldec.h"
#include "sim/onenand/onenand.h"
#include "sim/scene/scene.h"
#include "sim/sdcard/sdcard.h"
#include "sim/updater/updater_sim.h"
#include "sim/vxcard/vxcard.h"

namespace sim {

void add_every_device_model() {
    // The order of these rows has no effect: add_device_model files each install under the boot
    // step of that name.
    const struct {
        const char* name;
        DeviceInstall install;
    } models[] = {
        {"display", display_install},
        {"scene", scene_install},
        {"cardslot", cardslot_install},
        {"vxcard", vxcard::install},
        {"sdcard", sdcard::install},
        {"avcodec", avcodec_install},
        {"onenand", [] { onenand::install(); }},
        {"ldec", ldec::install},
        {"updater", updater::install},
        {"i2c", i2c::install},
        {"hdmi", [] { hdmi::install(); }},
    };
    for (const auto& model : models) {
        if (!add_device_model(model.name, model.install)) {
            std::fprintf(stderr, "sim: the boot order has no device model \"%s\"\n", model.name);
            std::abort();
        }
    }
    // A model the boot order gained is one this list must take too.
    if (!missing_device_models().empty()) {
        std::fprintf(stderr, "sim: the device model \"%s\" is not installed\n", missing_device_models().front().c_str());
        std::abort();
    }
}

bool machine_install_all() {
    add_every_device_model();
    return machine_install();
}

}  // namespace sim
