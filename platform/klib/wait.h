// Wait queues, semaphores and mutexes.
//
// Sleeps are platform waits under the kernel lock (sys::WaitQueue), so virtual time stays
// correct. A wait condition is evaluated with local interrupts disabled, so a waker that
// changes the condition under a spinlock and then wakes the queue is never missed.
// Waking a queue that a device file polls also tells the device switch (poll wakes).
#pragma once

#include "platform/klib/kernel.h"
#include "platform/klib/sched.h"
#include "platform/sys/sys.h"

#include <type_traits>

struct wait_queue_head {
    sys::WaitQueue queue;
};
typedef struct wait_queue_head wait_queue_head_t;

#define DECLARE_WAIT_QUEUE_HEAD(name) wait_queue_head_t name
// Makes a queue in zeroed or allocated memory ready for use.
void init_waitqueue_head(wait_queue_head_t* wq);

void klib_wake_up(wait_queue_head_t* wq);
#define wake_up(wq) klib_wake_up(wq)
#define wake_up_all(wq) klib_wake_up(wq)
#define wake_up_interruptible(wq) klib_wake_up(wq)
#define wake_up_interruptible_all(wq) klib_wake_up(wq)

// Sleeps until condition(context) holds. timeout in jiffies (negative: none). Returns
// the jiffies left (at least 1) when the condition held, 0 on time-out, -ERESTARTSYS
// when an interruptible sleep meets a signal.
long klib_wait_event(wait_queue_head_t* wq, bool (*condition)(void*), void* context, bool interruptible,
                     long timeout);

template <typename F>
long klib_wait_event_for(wait_queue_head_t* wq, F&& condition, bool interruptible, long timeout) {
    using Fn = typename std::remove_reference<F>::type;
    return klib_wait_event(
        wq, [](void* c) -> bool { return (*static_cast<Fn*>(c))(); }, &condition, interruptible, timeout);
}

#define wait_event(wq, condition) \
    ((void)klib_wait_event_for(&(wq), [&]() -> bool { return (condition); }, false, -1))
#define wait_event_interruptible(wq, condition) \
    ((int)(klib_wait_event_for(&(wq), [&]() -> bool { return (condition); }, true, -1) < 0 ? -ERESTARTSYS : 0))
#define wait_event_timeout(wq, condition, timeout) \
    klib_wait_event_for(&(wq), [&]() -> bool { return (condition); }, false, (long)(timeout))
#define wait_event_interruptible_timeout(wq, condition, timeout) \
    klib_wait_event_for(&(wq), [&]() -> bool { return (condition); }, true, (long)(timeout))

// ---- semaphores and mutexes ---------------------------------------------------------------------

struct semaphore {
    int count;
    sys::WaitQueue waiters;
};

void sema_init(struct semaphore* sem, int count);
#define init_MUTEX(sem) sema_init(sem, 1)
void down(struct semaphore* sem);
int down_interruptible(struct semaphore* sem);  // 0 or -EINTR
int down_trylock(struct semaphore* sem);        // 0 when taken
void up(struct semaphore* sem);

struct mutex {
    struct semaphore sem;
};

void mutex_init(struct mutex* lock);
void mutex_lock(struct mutex* lock);
int mutex_lock_interruptible(struct mutex* lock);  // 0 or -EINTR
int mutex_trylock(struct mutex* lock);             // 1 when taken
void mutex_unlock(struct mutex* lock);
