// Event-loop threads: each owns a queue of posted callbacks, a wake-up pipe and a list of
// watched descriptors, and runs posted callbacks and descriptor callbacks one at a time in
// its loop. Other threads post a function with four word arguments to it. On these threads
// runs one device I/O worker ("WorkerThread"): it issues a device operation, waits until
// the descriptor becomes readable, reads the completion and hands the result back, as a
// posted callback, to the thread that submitted the job.
#pragma once

#include <cstdint>

#include "platform/sys/sys.h"

// Errors of the module.
constexpr int STHREAD_EFAIL = -5;      // general failure, no such record, worker not running
constexpr int STHREAD_EBADF = -7;      // unknown thread or bad descriptor
constexpr int STHREAD_EDUP = -11;      // duplicate item
constexpr int STHREAD_EAGAIN = -15;    // interrupted or would block
constexpr int STHREAD_EMFILE = -40;    // too many open files
constexpr int STHREAD_EISDIR = -45;
constexpr int STHREAD_ENOSPC = -48;
constexpr int STHREAD_EEND = -49;      // end of data
constexpr int STHREAD_EFBIG = -51;
constexpr int STHREAD_EUNKNOWN = -9999;
int sthread_map_errno(int error);

// Flags of sthread_create.
constexpr uint32_t STHREAD_NO_QUEUE = 0x1;  // no callback queue; no handle comes back
constexpr uint32_t STHREAD_JOINABLE = 0x2;
constexpr uint32_t STHREAD_FIFO = 0x10000000;  // SCHED_FIFO at the middle priority

struct sthread;

// A lock its holder may take again (a thread is known by a thread-local token).
class sthread_recursive_mutex {
public:
    void lock();
    void unlock();

private:
    sys::Mutex m_;
    sys::CondVar free_;
    const void* owner_ = nullptr;
    int depth_ = 0;
};
struct sthread_data_source {
    void* link;
    int descriptor;
    uint8_t sticky, readable, writable, exception;
};
struct sthread_watch;
using sthread_watch_cb = void (*)(sthread_watch* watch, sthread_data_source* source, void* user);
using sthread_fn = void (*)(void* argument);
using sthread_post_fn = void (*)(uintptr_t a0, uintptr_t a1, uintptr_t a2, uintptr_t a3);

int sthread_init();
int sthread_fini();
// 0 and the new thread in *out (null with STHREAD_NO_QUEUE), or an error.
int sthread_create(sthread** out, sthread_fn function, uint32_t flags, void* argument, const char* name);
int sthread_join(sthread* thread);
// Runs function(a0, a1, a2, a3) later on `thread`: 0; -7 when the thread has ended; -1
// without memory.
int sthread_post(sthread* thread, sthread_post_fn function, uintptr_t a0, uintptr_t a1, uintptr_t a2, uintptr_t a3);
// One iteration of the calling thread's loop (timeout in milliseconds, -1 no limit).
int sthread_run_once(int timeout_ms);
sthread* sthread_current();
void sthread_mark_running(sthread* thread);
const char* sthread_name(const sthread* thread);

sthread_data_source* sthread_new_data_source(int descriptor);
void sthread_free_data_source(sthread_data_source* source);
// Watches on the calling thread; new watches go to the head of its list.
int sthread_add_watch(sthread_watch** out, sthread_data_source* source, sthread_watch_cb callback, bool want_read,
                      bool want_write, void* user);
void sthread_remove_watch(sthread_watch** holder);
// The watch's source and user data.
sthread_data_source* sthread_watch_source(const sthread_watch* watch);
void* sthread_watch_user(const sthread_watch* watch);
// A byte channel between two descriptors (read end first) whose polls are the platform's
// waits: 0, or -1 with errno.
int sthread_make_pipe(int fds[2]);
// Closes a descriptor: an interrupted close is tried again, at most 9 more times.
int sthread_close_fd(int descriptor);

// ---- the device I/O worker ------------------------------------------------------------------------

using io_perform_fn = int (*)(void* context);
using io_completion_fn = void (*)(void* context, int result);
// 0: the operation was started and its completion must be read later; any other value ends
// the job at once with that value.
using io_ready_fn = int (*)(void* context);

int io_worker_start();
int io_worker_stop();
int io_worker_submit(int descriptor, io_perform_fn perform, io_completion_fn completion, void* context,
                     io_ready_fn ready);
int io_worker_listen(int descriptor, io_perform_fn perform, io_completion_fn completion, void* context);
int io_worker_unlisten(int descriptor);
// Returns once the worker has run everything posted to it before (an unlisten, say).
int io_worker_flush();
int io_worker_call(int descriptor, io_perform_fn perform, void* context, io_ready_fn ready);
