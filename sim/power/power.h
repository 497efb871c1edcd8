// The simulated machine's power: the suspend to RAM behind "/sys/power/state" (the devices
// go down, the machine sleeps until the scenario wakes it, the devices come back) and the
// scenario verbs of the power key:
//   poweroff    the main switch goes off: the camera runs its pre-off and shut-off
//   wake        ends the suspend (waiting for it up to 60 s), then the main switch goes on
//   journal     the media journal of a power cut's cases (media_journal.h)
#pragma once

namespace sim {

void power_install();
void power_register_verbs();

}  // namespace sim
