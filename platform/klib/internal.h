// Shared between the kernel layer's own sources; not an interface.
#pragma once

#include "platform/klib/wait.h"

namespace klib::detail {

// Poll notifications: a woken queue that device files polled is marked; the files are told
// (posix::File::changed) once the waker has local interrupts enabled again.
void notify_mark(wait_queue_head_t* wq);
void notify_flush();

// Syscall boundary: a signal sent to the calling task counts as delivered.
void deliver_signals();

// Interrupt depth of the calling thread (0: interrupts enabled).
int irq_depth();

}  // namespace klib::detail
