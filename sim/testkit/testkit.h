// A fresh simulated machine for a test: its own CAMERA_ROOT, virtual time, the RAM with the
// memory-map block filled, the memory, mark and log nodes, the OS objects of the mailbox
// numbering and a reloaded backup store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/blog.h"

namespace testkit {

// Prepares the machine; `name` makes the root unique ("$TMPDIR/camera-test-<name>-<pid>").
// The root is removed when the process ends (kept when CAMERA_KEEP_ROOTS is set).
void fresh_machine(const std::string& name);
// Ends the current machine's threads (sys::machine_end): its tasks and drivers' threads stop
// for good, so that nothing of one case runs on in the next, then the module resets below
// run. A fixture whose case started the camera's tasks calls it in its tear-down; a module
// that starts a thread once a process (and keeps it for the next machine) is not ended so.
void end_machine();
// A module's state that lives in the process, not in the machine (a file system started once,
// a table filled at start-up), put back by `reset` at each machine's end and before the next
// machine is made: that machine then starts the module as a power-on would. A helper
// registers its module's reset once; a reset registered again is kept once.
void at_machine_end(void (*reset)());
// The sandbox root of the current machine.
const std::string& root();
// Records of a binary log device, e.g. "/dev/blog_event".
std::vector<posix::BlogRecord> blog(const std::string& device);
// Whether `size` bytes at `mapped` (a mapping of the memory-map device, say) are the
// simulated RAM at `phys`: a byte written through the mapping at either end is there. The
// bytes are as they were afterwards.
bool maps_ram(void* mapped, uint32_t phys, size_t size);
// The address a module loaded now would bind `name` to (the program's own symbols and those
// of the objects loaded RTLD_GLOBAL, the loadable twins among them), or null. Unlike a
// dlsym through RTLD_DEFAULT, the look-up does not tie the object found to the program: the
// loader would keep that object mapped for good, so that a twin removed and loaded again
// found its statics as its first load left them.
void* global_symbol(const char* name);

}  // namespace testkit
