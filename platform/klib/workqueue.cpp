// The shared work queue: one kernel thread of the machine, started on its first use. A
// process that holds one machine after another starts it again in the next machine.
#include "platform/klib/workqueue.h"

#include <cstdint>

#include "platform/klib/sched.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/wait.h"
#include "platform/sys/sys.h"

namespace {

struct SharedQueue {
    struct list_head items;
    wait_queue_head_t wait;  // the thread's, and the flushers'
    struct work_struct* running = nullptr;
    unsigned long queued = 0;  // items ever queued
    unsigned long done = 0;    // items run or cancelled
    bool started = false;
    uint64_t machine = 0;  // sys::machines_ended() when the queue was last used
};

// The queue as the calling machine finds it. Its thread stopped with the machine that
// started it: a later machine starts with the queue empty and no thread, as a power-on
// does (the items an ended machine left queued are its own and are not run).
SharedQueue& shared_queue() {
    static auto* q = [] {
        auto* s = new SharedQueue();
        INIT_LIST_HEAD(&s->items);
        init_waitqueue_head(&s->wait);
        return s;
    }();
    const uint64_t machine = sys::machines_ended();
    unsigned long flags;
    local_irq_save(flags);
    if (q->machine != machine) {
        q->machine = machine;
        INIT_LIST_HEAD(&q->items);
        q->running = nullptr;
        q->done = q->queued;
        q->started = false;
    }
    local_irq_restore(flags);
    return *q;
}

int events_thread(void*) {
    SharedQueue& q = shared_queue();
    daemonize("events/0");
    for (;;) {
        wait_event(q.wait, !list_empty(&q.items));
        unsigned long flags;
        local_irq_save(flags);
        struct work_struct* work = list_first_entry(&q.items, struct work_struct, entry);
        list_del_init(&work->entry);
        work->pending = 0;
        q.running = work;
        local_irq_restore(flags);
        work->func(work);
        local_irq_save(flags);
        q.running = nullptr;
        q.done++;
        local_irq_restore(flags);
        wake_up(&q.wait);
    }
    return 0;
}

}  // namespace

int schedule_work(struct work_struct* work) {
    SharedQueue& q = shared_queue();
    unsigned long flags;
    bool start = false;

    local_irq_save(flags);
    if (work->pending & 1) {
        local_irq_restore(flags);
        return 0;
    }
    work->pending |= 1;
    list_add_tail(&work->entry, &q.items);
    q.queued++;
    if (!q.started) start = q.started = true;
    local_irq_restore(flags);
    if (start) kernel_thread(events_thread, nullptr, CLONE_FS | CLONE_FILES | CLONE_SIGHAND);
    wake_up(&q.wait);
    return 1;
}

void flush_scheduled_work(void) {
    SharedQueue& q = shared_queue();
    unsigned long flags;

    local_irq_save(flags);
    unsigned long target = q.queued;
    local_irq_restore(flags);
    wait_event(q.wait, (long)(q.done - target) >= 0);
}

int cancel_work_sync(struct work_struct* work) {
    SharedQueue& q = shared_queue();
    unsigned long flags;
    int was = 0;

    local_irq_save(flags);
    if (work->pending & 1) {
        list_del_init(&work->entry);
        work->pending = 0;
        q.done++;
        was = 1;
    }
    local_irq_restore(flags);
    wait_event(q.wait, q.running != work);
    return was;
}
