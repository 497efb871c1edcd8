// The writer side of the camera's test FIFO ($CAMERA_ROOT/tmp/test_fifo): one 104-byte
// record {"TEST", 4 unused bytes, command name (32 bytes, NUL-terminated), argument text
// (64 bytes, NUL-terminated, arguments split at commas)} per write.
#pragma once

#include <signal.h>

#include <array>
#include <cstdint>
#include <string>

namespace sim {

constexpr size_t kTestCmdRecordSize = 104;

// Builds the record; false when the name or the argument text does not fit its field.
bool testcmd_record(const std::string& name, const std::string& args, std::array<uint8_t, kTestCmdRecordSize>* out);

// True for a module the camera's test FIFO knows; `testcmd_modules` lists them,
// blank-separated, for an error or a usage text.
bool testcmd_known_module(const std::string& name);
std::string testcmd_modules();
// Why a command cannot be sent as given (an unknown module, a name or argument text too
// long for its field), or an empty string.
std::string testcmd_check(const std::string& name, const std::string& args);

// Holds SIGPIPE off the calling thread while it lives; one raised meanwhile is taken, not
// delivered. A writer whose FIFO's reader closed its end meets EPIPE instead of the signal.
class PipeSignalHeld {
public:
    PipeSignalHeld();
    ~PipeSignalHeld();
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
};

// Writes one record to the FIFO at a host path without blocking on the open, and returns
// when the camera has read it: an empty string, or why it could not ("no reader", "name too
// long", ...).
std::string testcmd_send(const std::string& fifo_host_path, const std::string& name, const std::string& args);
// The same for any bytes (a record, part of one, several, or none of one): one open, one
// write, and the return once the camera has read them or ended its read.
std::string testcmd_write(const std::string& fifo_host_path, const uint8_t* bytes, size_t size);

// Registers the scenario verb `testcmd NAME [ARGS]` writing to the running camera's FIFO.
void testcmd_register_verb();

}  // namespace sim
