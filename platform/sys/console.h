// The program's own output (standard output), watched for "wait out" in scenarios.
#pragma once

#include <cstdint>
#include <string>

namespace sys {

// Routes stdout through a stream that writes to the real standard output and keeps what
// was written, in the writing thread, so a watcher sees text before the writer goes on.
void console_install();
// Everything written to stdout since console_install.
std::string console_text();
// Waits until the text written since byte `from` contains `needle`, or until the
// monotonic deadline (negative: none). Returns the end offset of the match, or -1.
int64_t console_wait(const std::string& needle, int64_t from, int64_t deadline_ns);

}  // namespace sys
