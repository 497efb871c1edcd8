// A program that links the mailbox numbering (app_core) and the test kit has this object too
// (cmake/camera.cmake adds it at the end of the configure step): each fresh machine then holds
// the numbering's queues and semaphores, as the OS abstraction layer's configuration creates
// them before task 0 runs. A program without app_core has no mailbox numbering, nor its machines
// the numbering's objects.
#include "app/core/cmn.h"
#include "sim/testkit/machine_setup.h"

namespace {
const bool s_mailbox_objects = (testkit::at_fresh_machine(CMN_CreateOsalObjects), true);
}  // namespace
