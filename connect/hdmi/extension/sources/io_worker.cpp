// The device I/O worker: "WorkerThread" on the event-loop threads. One job per descriptor
// at a time (later jobs wait in submission order); every completion goes back, posted, to
// the thread that submitted the job.
#include <atomic>
#include <new>

#include "connect/hdmi/extension/sources/self_thread.h"
#include "platform/sys/sys.h"

namespace {

// Lives on the stack of io_worker_call, so the worker may use it only until `done` is set and the
// mutex is released. A nonzero `result` set beforehand means that `perform` is skipped.
struct SyncCall {
    void* context;
    io_perform_fn perform;
    int result;
    bool done;
    sys::CondVar* condition;
    sys::Mutex* mutex;
};

struct Job {
    // Links the job into either the pending or the watched list, never both at once.
    Job* next;
    sthread_watch* watch;
    void* context;  // the request, or a SyncCall
    int descriptor;
    io_perform_fn perform;
    // Null on a job that is not persistent marks it as synchronous, and `context` is then cast to
    // SyncCall.
    io_completion_fn completion;
    sthread* requester;
    bool persistent;
    // Optional. Zero means wait until the descriptor is readable; any other value ends a one-shot
    // job at once with that result.
    io_ready_fn ready;
    sthread_data_source* source;
};

// The two lists have no lock because only code running on the worker touches them. Other threads
// reach them by posting; they read `thread` and `state` directly, hence the atomics.
struct Worker {
    std::atomic<sthread*> thread{nullptr};
    std::atomic<uint32_t> state{0};  // bit 0: run
    Job* pending = nullptr;          // the worker's own
    Job* watched = nullptr;          // jobs with a watch, the worker's own
    sys::Mutex callSlot;             // one synchronous call at a time
};
Worker w;

uintptr_t word(const void* p) { return reinterpret_cast<uintptr_t>(p); }
template <typename T>
T* back(uintptr_t v) {
    return reinterpret_cast<T*>(v);
}

void dispatch(Job* job);

// On the requesting thread.
void deliver(uintptr_t j, uintptr_t r, uintptr_t, uintptr_t) {
    Job* job = back<Job>(j);
    // The result crosses as an unsigned word and is widened through intptr_t, so that -1 arrives
    // as -1.
    if (job->completion != nullptr) job->completion(job->context, int(intptr_t(r)));
    // A persistent job is still being watched and will be delivered again; free_job ends it after
    // an unlisten or a stop.
    if (!job->persistent) delete job;
}
void free_job(uintptr_t j, uintptr_t, uintptr_t, uintptr_t) { delete back<Job>(j); }

// Runs `fn` on the job's requesting thread; a requester that is no event-loop thread (or
// has ended) gets it on the worker.
void to_requester(Job* job, sthread_post_fn fn, int result) {
    if (job->requester == nullptr ||
        sthread_post(job->requester, fn, word(job), uintptr_t(intptr_t(result)), 0, 0) != 0) {
        fn(word(job), uintptr_t(intptr_t(result)), 0, 0);
    }
}

void unwatch(Job* job) {
    for (Job** p = &w.watched; *p != nullptr; p = &(*p)->next) {
        if (*p == job) {
            *p = job->next;
            break;
        }
    }
    job->next = nullptr;
    // The watch is removed before the data source it refers to is freed.
    sthread_remove_watch(&job->watch);
    sthread_free_data_source(job->source);
    job->source = nullptr;
}

// Dispatch appends at the tail, so the first match is the oldest waiting job for the descriptor.
Job* take_pending(int descriptor) {
    for (Job** p = &w.pending; *p != nullptr; p = &(*p)->next) {
        if ((*p)->descriptor == descriptor) {
            Job* j = *p;
            *p = j->next;
            j->next = nullptr;
            return j;
        }
    }
    return nullptr;
}
// If that job finishes at once, dispatch calls back here, so a run of such jobs is worked off in
// one go.
void start_next(int descriptor) {
    if (Job* next = take_pending(descriptor)) dispatch(next);
}

void readable(sthread_watch* watch, sthread_data_source* source, void* user) {
    (void)watch;
    Job* job = static_cast<Job*>(user);
    source->readable = 0;
    source->writable = 0;
    int r = job->perform(job->context);
    if (!job->persistent) {
        Job* next = take_pending(job->descriptor);
        // Must come before the dispatch: while this job is in the watched list its descriptor
        // counts as busy, and the next job would be queued again.
        unwatch(job);
        if (next != nullptr) dispatch(next);
    }
    // Comes last because the delivery may free the job.
    to_requester(job, deliver, r);
}

bool watching(int descriptor) {
    for (Job* j = w.watched; j != nullptr; j = j->next) {
        if (j->descriptor == descriptor) return true;
    }
    return false;
}

void watch(Job* job) {
    job->source = sthread_new_data_source(job->descriptor);
    if (job->source == nullptr || sthread_add_watch(&job->watch, job->source, readable, true, false, job) != 0) {
        sthread_free_data_source(job->source);
        job->source = nullptr;
        // Copied first, because the job may no longer exist when the next one is started.
        const int descriptor = job->descriptor;
        to_requester(job, deliver, -1);  // may free the job
        start_next(descriptor);
        return;
    }
    job->next = w.watched;
    w.watched = job;
}

void dispatch(Job* job) {
    // The descriptor is taken, by a one-shot job or a listener, so the job waits at the end of the
    // queue.
    if (watching(job->descriptor)) {
        Job** at = &w.pending;
        while (*at != nullptr) at = &(*at)->next;
        job->next = nullptr;
        *at = job;
        return;
    }
    if (job->completion != nullptr || job->persistent) {
        int r = job->ready != nullptr ? job->ready(job->context) : 0;
        if (r == 0) {
            watch(job);
            return;
        }
        const int descriptor = job->descriptor;
        to_requester(job, deliver, r);  // may free the job
        start_next(descriptor);
        return;
    }
    auto* call = static_cast<SyncCall*>(job->context);
    // `ready` gets the caller's own context, not the SyncCall that wraps it.
    int r = job->ready != nullptr ? job->ready(call->context) : 0;
    if (r == 0) {
        watch(job);
        return;
    }
    call->result = r;
    // This is signal_call, which skips the operation because the result is nonzero and wakes the
    // caller. `call` must not be touched afterwards. The delivery below has no completion to run
    // and just deletes the job.
    job->perform(call);
    const int descriptor = job->descriptor;
    to_requester(job, deliver, r);  // may free the job
    start_next(descriptor);
}
void dispatch_posted(uintptr_t j, uintptr_t, uintptr_t, uintptr_t) { dispatch(back<Job>(j)); }

// The perform step of a synchronous job, on the worker: the operation's completion read
// (when it was started), then the caller wakes with its result.
int signal_call(void* context) {
    auto* call = static_cast<SyncCall*>(context);
    if (call->result == 0 && call->perform != nullptr) call->result = call->perform(call->context);
    // Read before the caller is let go: its call lives on its stack, which is gone once it
    // sees the call done.
    const int result = call->result;
    // `done` changes under the mutex the caller waits with, so the signal cannot fall between its
    // test and its wait.
    call->mutex->lock();
    call->done = true;
    call->condition->signal();
    call->mutex->unlock();
    return result;
}

void stop_posted(uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
    while (Job* j = w.pending) {
        w.pending = j->next;
        if (j->completion == nullptr && !j->persistent) {
            // A synchronous caller waits for its call: it hears the stop.
            auto* call = static_cast<SyncCall*>(j->context);
            call->result = STHREAD_EFAIL;
            signal_call(call);
            delete j;
        } else if (j->persistent) {
            to_requester(j, free_job, 0);
        } else {
            // An asynchronous job still waiting for its turn: it fails as the one running does.
            to_requester(j, deliver, STHREAD_EFAIL);
        }
    }
    while (Job* j = w.watched) {
        unwatch(j);
        if (j->completion == nullptr && !j->persistent) {
            auto* call = static_cast<SyncCall*>(j->context);
            call->result = STHREAD_EFAIL;
            signal_call(call);
            delete j;
        } else if (j->persistent) {
            // Deliver leaves a persistent job alone, so the listener first hears the failure and
            // the job is freed by a second call.
            if (j->completion != nullptr) to_requester(j, deliver, STHREAD_EFAIL);
            to_requester(j, free_job, 0);
        } else {
            to_requester(j, deliver, STHREAD_EFAIL);
        }
    }
    // Cleared after both lists are empty; the worker's loop tests the bit again once this call has
    // returned.
    w.state &= ~1u;
}

void unlisten_posted(uintptr_t descriptor, uintptr_t, uintptr_t, uintptr_t) {
    for (Job* j = w.watched; j != nullptr; j = j->next) {
        if (j->persistent && j->descriptor == int(descriptor)) {
            unwatch(j);
            to_requester(j, free_job, 0);
            // Only the first listener found is removed, without calling its completion. The walk
            // has to end here because `j` is no longer in the list.
            return;
        }
    }
}

void worker_body(void*) {
    sys::Mutex running;
    running.lock();
    sthread_mark_running(sthread_current());
    while ((w.state.load() & 1u) != 0) sthread_run_once(-1);
    running.unlock();
}

int post_job(int descriptor, io_perform_fn perform, io_completion_fn completion, void* context, io_ready_fn ready,
             bool persistent) {
    sthread* worker = w.thread.load();
    if (worker == nullptr) return STHREAD_EFAIL;
    auto* job = new (std::nothrow) Job{nullptr, nullptr, context, descriptor, perform, completion, sthread_current(),
                                       persistent, ready, nullptr};
    if (job == nullptr) return -1;
    int r = sthread_post(worker, dispatch_posted, word(job), 0, 0, 0);
    // The worker owns the job only once the post has succeeded.
    if (r != 0) delete job;
    return r;
}

}  // namespace

int io_worker_start() {
    if (w.thread.load() != nullptr) return STHREAD_EFAIL;
    // Set before the thread exists, otherwise its loop could find the bit clear and end at once.
    w.state |= 1u;
    sthread* t = nullptr;
    int r = sthread_create(&t, worker_body, STHREAD_JOINABLE, nullptr, "WorkerThread");
    if (r != 0) {
        w.state &= ~1u;
        return r;
    }
    w.thread = t;
    return 0;
}

int io_worker_stop() {
    sthread* t = w.thread.load();
    if (t == nullptr) return STHREAD_EFAIL;
    int r = sthread_post(t, stop_posted, 0, 0, 0, 0);
    if (r != 0) return r;
    // Waits for the worker to finish, so this must not be called on the worker itself. `thread` is
    // cleared only afterwards.
    sthread_join(t);
    w.thread = nullptr;
    return 0;
}

int io_worker_submit(int descriptor, io_perform_fn perform, io_completion_fn completion, void* context,
                     io_ready_fn ready) {
    if (w.thread.load() == nullptr) return STHREAD_EFAIL;
    // A job without a completion would be taken for a synchronous one and its context misread as a
    // SyncCall.
    if (completion == nullptr) return STHREAD_EBADF;
    return post_job(descriptor, perform, completion, context, ready, false);
}

int io_worker_listen(int descriptor, io_perform_fn perform, io_completion_fn completion, void* context) {
    // Here a null completion is allowed, since the persistent flag already keeps the job apart
    // from a synchronous one.
    return post_job(descriptor, perform, completion, context, nullptr, true);
}

int io_worker_unlisten(int descriptor) {
    sthread* t = w.thread.load();
    if (t == nullptr) return STHREAD_EFAIL;
    // Zero says only that the request was posted; the listener may still fire before the worker
    // handles it.
    return sthread_post(t, unlisten_posted, uintptr_t(descriptor), 0, 0, 0);
}

namespace {
struct Flush {
    sys::Mutex mutex;
    sys::CondVar condition;
    bool done = false;
};
void flush_posted(uintptr_t f, uintptr_t, uintptr_t, uintptr_t) {
    Flush* flush = back<Flush>(f);
    flush->mutex.lock();
    flush->done = true;
    flush->condition.signal();
    flush->mutex.unlock();
}
}  // namespace

int io_worker_flush() {
    sthread* t = w.thread.load();
    if (t == nullptr) return STHREAD_EFAIL;
    // On the worker itself the wait could never end, because the posted call needs this same
    // thread.
    if (t == sthread_current()) return 0;
    Flush flush;
    flush.mutex.lock();
    int r = sthread_post(t, flush_posted, word(&flush), 0, 0, 0);
    if (r == 0) {
        while (!flush.done) flush.condition.wait(flush.mutex);
    }
    flush.mutex.unlock();
    return r;
}

int io_worker_call(int descriptor, io_perform_fn perform, void* context, io_ready_fn ready) {
    if (w.thread.load() == nullptr) return STHREAD_EFAIL;
    w.callSlot.lock();
    sys::CondVar condition;
    sys::Mutex mutex;
    SyncCall call{context, perform, 0, false, &condition, &mutex};
    mutex.lock();
    // signal_call stands in as the perform step and the null completion marks the job as
    // synchronous. The caller then blocks until the worker answers, so this must not run on the
    // worker.
    int r = post_job(descriptor, signal_call, nullptr, &call, ready, false);
    if (r == 0) {
        while (!call.done) condition.wait(mutex);
        r = call.result;
    }
    mutex.unlock();
    w.callSlot.unlock();
    return r;
}
