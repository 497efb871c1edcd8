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
// for good, so that nothing of one case runs on in the next. fresh_machine calls it first;
// a fixture whose case started threads calls it in its tear-down.
void end_machine();
// The sandbox root of the current machine.
const std::string& root();
// Records of a binary log device, e.g. "/dev/blog_event".
std::vector<posix::BlogRecord> blog(const std::string& device);
// Whether `size` bytes at `mapped` (a mapping of the memory-map device, say) are the
// simulated RAM at `phys`: a byte written through the mapping at either end is there. The
// bytes are as they were afterwards.
bool maps_ram(void* mapped, uint32_t phys, size_t size);

}  // namespace testkit
