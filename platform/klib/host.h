// The host side of the kernel layer: what the simulated machine, the start-up and the
// tests use to drive it. Not for driver code.
#pragma once

#include <string>
#include <vector>

#include "platform/klib/module.h"
#include "platform/klib/sched.h"

namespace klib {

// ---- interrupts ---------------------------------------------------------------------------

// A device model asserts an interrupt line: the line's handlers run on the interrupt
// thread as soon as local interrupts are enabled. Callable from any thread, with no
// platform lock held.
void raise_irq(unsigned int line);
// The same from a device model's own thread (no platform lock held, interrupts enabled),
// which then takes the interrupt itself, as a processor takes it at once: the handlers and
// the tasklets they schedule run on the calling thread before this returns, instead of
// waking the interrupt thread (a bus model whose every frame the handler follows with the
// next one would otherwise hand over twice a frame).
void raise_irq_and_take(unsigned int line);
// Whether raise_irq_and_take on the calling thread now takes the interrupt at once, as on a
// device model's own thread: a tracked thread with interrupts enabled, in no handler, tasklet
// or register access. Takes no lock (a device action asks it under the kernel lock).
bool takes_interrupts_at_once();
// Counts of handler runs per line, for diagnostics.
unsigned long irq_count(unsigned int line);

// ---- modules ------------------------------------------------------------------------------

// Loads a built-in module: sets its parameters from "name=value ..." and calls its init.
// Returns the init's result, -EEXIST when loaded, -EINVAL for an unknown parameter.
int insmod(const ModuleRef& module, const std::string& parameters = "");
// Loads a built-in module that stands in for part of the module `whole` while that one is
// not loaded (the simulated machine's user space needs some of a module's devices in
// processes that never load the module). Loading `whole`, built in or as its twin, unloads
// the part first, and loads it again when `whole`'s init fails. -EEXIST when the part or
// `whole` is loaded.
int insmod_part(const ModuleRef& module, const std::string& whole);
// Loads the loadable twin "<dir>/<name>.so" (its kernel symbols come from this process).
int insmod_file(const std::string& path, const std::string& parameters = "");
// Calls the module's exit; -ENOENT when it is not loaded.
int rmmod(const std::string& name);
bool module_loaded(const std::string& name);

// ---- nodes -------------------------------------------------------------------------------

// Makes a character node served by the driver that registered `major` (register_chrdev).
// -EEXIST when the path is taken; the same node made again after its path was unregistered
// is put back.
int mknod(const std::string& path, unsigned int major, unsigned int minor);

// ---- power management ------------------------------------------------------------------------

// System suspend and resume of the bound AMBA devices (suspend in reverse order of
// registration). A refused suspend resumes the ones already suspended and returns the error.
int suspend_devices(int event = 2);
int resume_devices();

// ---- signals ----------------------------------------------------------------------------------

// The task of the calling thread (made on first use).
task_struct* current_task();
// Sends a signal: the task's interruptible sleep ends with -ERESTARTSYS.
void send_signal(task_struct* task);

// ---- kernel messages ---------------------------------------------------------------------------

// The ring of printk lines, as written (level prefix included), oldest first.
std::vector<std::string> printk_lines();
void printk_clear();
// Lines whose level is below this go to standard error too (default 7: all but debug).
void set_console_loglevel(int level);

// ---- terminals ---------------------------------------------------------------------------------

// Makes the tty of minor `index` and its node at `path` (major 4).
int tty_create(const std::string& path, unsigned int index);
// What the tty's hardware sent since the last call (the ordinary discipline's writes).
std::string tty_output(unsigned int index);
// Bytes the tty's hardware receives: the attached discipline's receive operation gets them,
// or the ordinary discipline's readers.
void tty_input(unsigned int index, const std::string& bytes);

// ---- fault injection --------------------------------------------------------------------------

// The next `count` kmalloc/kzalloc calls fail (0 ends an earlier injection).
void fail_next_allocations(int count);
// After `pass` more kmalloc/kzalloc calls succeed, the `count` after them fail.
void fail_allocations_after(int pass, int count);
// The same for the calling thread's own calls only: the kernel's other threads (timers, work
// queues) allocate as ever, so a case that fails one request's allocations is not beaten to
// them by a thread that happened to run first. (0, 0) ends it.
void fail_this_threads_allocations_after(int pass, int count);
// The next registration of the AMBA driver named `name` fails with -ENOMEM ("" ends it).
void fail_driver_registration(const std::string& name);
// Creations of the /proc entry `name` ("driver/hdmi") fail until this is called with "".
void fail_proc_creation(const std::string& name);

}  // namespace klib
