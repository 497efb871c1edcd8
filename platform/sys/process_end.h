// The end of the process. The simulated machine's tasks never return: a run ends from
// wherever it ends (a signal, the scenario, the suspend with nothing to come, a reset, a
// kernel panic, the program's start giving up).
#pragma once

namespace sys {

// Registers what must go with the machine, such as a link to a terminal that closes with
// the process: at most eight, run last registered first.
void at_end(void (*fn)());
// Flushes the standard streams, runs what `at_end` registered and ends the process with
// the status, without static destructors (the tasks still run). Safe from any thread; a
// second caller waits for the first one's end.
[[noreturn]] void end_process(int status);

}  // namespace sys
