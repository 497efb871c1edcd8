// A program that names camera_testkit_cards boots each machine with the card slots and their
// cards (the slot model, the Vexa Card and the SD host controllers) beside the core's devices,
// registered before its main runs.
#include <cstdio>
#include <cstdlib>

#include "sim/boot/boot.h"
#include "sim/cardslot/cardslot.h"
#include "sim/sdcard/sdcard.h"
#include "sim/vxcard/vxcard.h"

namespace {
bool add_card_models() {
    const bool added = sim::add_device_model("cardslot", sim::cardslot_install) &&
                       sim::add_device_model("vxcard", sim::vxcard::install) &&
                       sim::add_device_model("sdcard", sim::sdcard::install);
    if (!added) {
        std::fprintf(stderr, "testkit: the boot order has no card models\n");
        std::abort();
    }
    return added;
}
const bool s_card_models = add_card_models();
}  // namespace
