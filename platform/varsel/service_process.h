// The outside service process, as a thread group of the camera's process: it loads
// libhostlink (linked here), starts the service in USB mode, runs the reactor's event loop
// on a thread of its own, and stops the service again. USB connection control starts and
// stops it with the service link.
#pragma once

// 0 when the service runs (also when it ran already), else 1.
int varsel_service_process_start();
// Stops the loop and the service; nothing when it does not run.
void varsel_service_process_stop();
bool varsel_service_process_running();
