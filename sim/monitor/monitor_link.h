// The companion processor's end of the media core's "MON>" console: the two byte rings
// in the work area "Monitor", and a bridge that offers them to a terminal on the host
// through a pseudo-terminal.
//
// The work area and the stream area are the machine's memory plan (sim/boot/memory_plan.h).
#pragma once

#include <cstdint>
#include <string>

#include "sim/boot/memory_plan.h"

namespace sim {

constexpr uint32_t kMonitorRingsPhys = kMediaWorkAreaPhys + 0x8C00;

// The rings as the companion sees them (layout: four index words {input read, input
// write, output read, output write}, 1,024 input bytes, 19,440 output bytes). Safe to use
// from one thread at a time.
class MonitorLink {
public:
    explicit MonitorLink(uint32_t rings_phys = kMonitorRingsPhys);

    // Puts text into the console's input; returns how many bytes fitted.
    size_t write(const std::string& text);
    size_t write(const char* text, size_t length);
    // Everything the console has written since the last read.
    std::string read();
    // At most `size` bytes of it into `out` (the rest stays for the next read); how many.
    size_t read_into(char* out, size_t size);
    // Reads until the text read contains `needle` (searching from `from`), or until the
    // timeout on the machine's clock; returns what was read either way.
    std::string read_until(const std::string& needle, int64_t timeout_ns, size_t from = 0);
    // Types a command line (with CR) and reads until the next prompt.
    std::string command(const std::string& line, const std::string& prompt = "MON>",
                        int64_t timeout_ns = 30LL * 1000 * 1000 * 1000);

private:
    uint8_t* rings();
    uint32_t phys_;
};

// Opens a pseudo-terminal whose other end carries the console's rings, readable and
// writable by the owner only, and links it as "$CAMERA_ROOT/dev/monitor". A thread copies
// between the two as long as the process runs. Returns the terminal's path, or "" when
// the host offers none.
std::string monitor_pty_start();

}  // namespace sim
