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
// What was written from byte `from` on, at most its last `at_most` bytes; `*end` is the
// length of everything written (where the next look starts).
std::string console_text_from(size_t from, size_t at_most, size_t* end);
// Waits until the text written since byte `from` contains `needle`, or until the
// monotonic deadline (negative: none). Returns the end offset of the match, or -1.
int64_t console_wait(const std::string& needle, int64_t from, int64_t deadline_ns);

}  // namespace sys
