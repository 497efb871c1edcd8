// The exception monitor: the post-mortem report of a processor exception and its console.
#pragma once

#include "platform/klib/exception.h"

// Row 0 of corehub_drv: installs the monitor in the kernel's exception hook.
int init_module_exception(void);
void cleanup_module_exception(void);

// The hook's function: mode 1, 2 or 3 chooses the call-stack listing (others: 3).
void em_exception_monitor(int mode, struct pt_regs* regs);

// Callbacks run on every exception: user-mode ones in process context for exceptions
// taken in user mode, atomic ones with interrupts disabled for every exception. The
// handle is null when there is no memory.
typedef void (*em_callback_t)(struct pt_regs* regs, void* data);
void* em_register_usermode_callback(em_callback_t callback, void* data);
void em_unregister_usermode_callback(void* handle);
void* em_register_atomic_callback(em_callback_t callback, void* data);
void em_unregister_atomic_callback(void* handle);

// Formats (at most 511 characters) onto the console and the log file, when one is open.
void em_dump_write(const char* format, ...) __attribute__((format(printf, 1, 2)));
