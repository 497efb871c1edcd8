// "/proc/sched_clock": the kernel's scheduler-clock trace. Each write becomes one line
// "<microseconds since start> <text as written>" in $CAMERA_ROOT/proc/sched_clock, and
// is kept so that scenarios and tests can wait for a mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace posix {

// Registers the node (idempotent) and starts a new, empty trace file.
void sched_clock_install();
// The marks written so far, in order.
std::vector<std::string> sched_clock_marks();
// Waits until a mark at index `from` or later contains `needle`; returns its index, or -1
// when the monotonic deadline (negative: none) passes first.
int64_t sched_clock_wait(const std::string& needle, int64_t from, int64_t deadline_ns);

}  // namespace posix
