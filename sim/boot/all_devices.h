// Every device model of the camera's machine, for the programs that run the whole camera
// (camera_main, the host tools that boot a machine, the test programs of the tasks above the
// drivers): the boot installs each at its place in the boot order (sim/boot/boot.h).
#pragma once

namespace sim {

// Registers every optional model of the boot order (add_device_model).
void add_every_device_model();
// add_every_device_model, then machine_install. False when the RAM cannot be mapped.
bool machine_install_all();

}  // namespace sim
