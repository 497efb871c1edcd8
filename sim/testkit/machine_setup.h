// What each fresh machine of the test kit (sim/testkit/testkit.h) holds before its first task
// runs beside the core's devices: the OS objects a module's configuration would create, made
// by a kit's setup once the devices are in.
#pragma once

namespace testkit {

// `setup` runs in each testkit::fresh_machine after the devices are installed, the setups in
// the order of registration. A kit registers its setup before the program's main; a setup
// registered again is kept once.
void at_fresh_machine(void (*setup)());

}  // namespace testkit
