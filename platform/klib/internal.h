// Shared between the kernel layer's own sources; not an interface.
#pragma once

#include <memory>
#include <string>

#include "platform/klib/wait.h"

namespace posix {
class File;
}
struct file_operations;
struct inode;
struct block_device;

namespace klib::detail {

// Poll notifications: a woken queue that device files polled is marked; the files are told
// (posix::File::changed) once the waker has local interrupts enabled again.
void notify_mark(wait_queue_head_t* wq);
void notify_flush();

// Syscall boundary: a signal sent to the calling task counts as delivered.
void deliver_signals();

// Interrupt depth of the calling thread (0: interrupts enabled).
int irq_depth();

// A device register access of the calling thread (readl, writew, ...; nested ones count
// once): an interrupt the access raises on a tracked thread with interrupts enabled is
// taken by that thread when the access ends, as a processor takes it after the store that
// raised it, instead of waking the interrupt thread and waiting for it.
class DeviceAccess {
public:
    DeviceAccess();
    ~DeviceAccess();
    DeviceAccess(const DeviceAccess&) = delete;
    DeviceAccess& operator=(const DeviceAccess&) = delete;
};

// Hands a kernel message (level prefix and all) to the registered consoles.
void console_print(const char* text);

// The DMA zone of the simulated RAM: null when the RAM is not mapped or the zone is full.
// zone_free returns false for memory outside the zone.
void* zone_alloc(size_t size, size_t align);
bool zone_free(const void* address);

// A device file served by a driver's file operations: calls its open; 0 or -errno.
int open_driver_file(const file_operations* fops, inode* node, int flags, std::unique_ptr<posix::File>* out);
// The block device behind a block node's file (null for other files).
::block_device* file_bdev(posix::File* file);
// Converts a kernel error into what user space sees (-ERESTARTSYS is -EINTR ...).
long to_user_result(long rc);

// The host range a device file's mmap reserved for the area it hands its driver, on the
// calling thread while the driver's mmap runs: remap_pfn_range maps RAM frames into it.
void set_mapping_reservation(unsigned long start, unsigned long end);

// Copies n bytes between the machine's user memory and the kernel's as the kernel would: a
// range that is not mapped (or, for to_user, not writable) gives false, never a fault.
bool copy_checked(void* to, const void* from, unsigned long n, bool to_user);
// The same for several runs into user memory at once: run i copies lengths[i] bytes from
// from + offsets[i] to to + offsets[i]. A run that cannot be written is left out and the
// others are still written, as one copy_checked each would; false when any was left out.
// kRunsACopy runs go in one system call.
constexpr size_t kRunsACopy = 256;
bool copy_runs_to_user(void* to, const void* from, const unsigned short* offsets, const unsigned short* lengths,
                       size_t count);
// Copies between one run of user memory at `user` and `count` pieces of kernel memory, in
// order (piece i: lengths[i] bytes at pieces[i]), as copy_checked would piece by piece: false
// when any of the user run cannot be reached (what came before it is copied). kRunsACopy
// pieces go in one system call.
bool copy_pieces_checked(void* user, void* const* pieces, const size_t* lengths, size_t count, bool to_user);

}  // namespace klib::detail
