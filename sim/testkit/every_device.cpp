// A program that names camera_testkit_devices boots each machine with every device model of the
// camera (sim/boot/all_devices.h), registered before its main runs.
#include "sim/boot/all_devices.h"

namespace {
const bool s_every_device_model = (sim::add_every_device_model(), true);
}  // namespace
