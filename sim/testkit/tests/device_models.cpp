// The device models a kit of the test kit registers before the program's main runs: each kit
// (camera_testkit_<kit>, sim/testkit/CMakeLists.txt) compiles this file with the models it
// names (TESTKIT_MODELS_<KIT>) and links only their libraries. A program may take several.
#include <cstdio>
#include <cstdlib>

#include "sim/boot/boot.h"
#if TESTKIT_MODELS_CARDS || TESTKIT_MODELS_VXCARD
#include "sim/cardslot/cardslot.h"
#include "sim/vxcard/vxcard.h"
#endif
#if TESTKIT_MODELS_CARDS
#include "sim/sdcard/sdcard.h"
#endif
#if TESTKIT_MODELS_DISPLAY
#include "sim/display/display.h"
#endif
#if TESTKIT_MODELS_SCENE
#include "sim/scene/scene.h"
#endif
#if TESTKIT_MODELS_CODEC
#include "sim/avcodec/avcodec.h"
#endif
#if TESTKIT_MODELS_FLASH
#include "sim/onenand/onenand.h"
#endif
#if TESTKIT_MODELS_LDEC
#include "sim/ldec/ldec.h"
#endif
#if TESTKIT_MODELS_UPDATER
#include "sim/updater/updater_sim.h"
#endif
#if TESTKIT_MODELS_HDMI
#include "sim/hdmi/hdmi.h"
#include "sim/i2c/i2c.h"
#endif

namespace {

bool add_model(const char* name, sim::DeviceInstall install) {
    if (!sim::add_device_model(name, install)) {
        std::fprintf(stderr, "testkit: the boot order has no device model \"%s\"\n", name);
        std::abort();
    }
    return true;
}

bool add_kit_models() {
#if TESTKIT_MODELS_CARDS || TESTKIT_MODELS_VXCARD
    add_model("cardslot", sim::cardslot_install);
    add_model("vxcard", sim::vxcard::install);
#endif
#if TESTKIT_MODELS_CARDS
    add_model("sdcard", sim::sdcard::install);
#endif
#if TESTKIT_MODELS_DISPLAY
    add_model("display", sim::display_install);
#endif
#if TESTKIT_MODELS_SCENE
    add_model("scene", sim::scene_install);
#endif
#if TESTKIT_MODELS_CODEC
    add_model("avcodec", sim::avcodec_install);
#endif
#if TESTKIT_MODELS_FLASH
    add_model("onenand", [] { sim::onenand::install(); });
#endif
#if TESTKIT_MODELS_LDEC
    add_model("ldec", sim::ldec::install);
#endif
#if TESTKIT_MODELS_UPDATER
    add_model("updater", sim::updater::install);
#endif
#if TESTKIT_MODELS_HDMI
    add_model("i2c", sim::i2c::install);
    add_model("hdmi", [] { sim::hdmi::install(); });
#endif
    return true;
}

const bool s_kit_models = add_kit_models();

}  // namespace
