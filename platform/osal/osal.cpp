/*
 * Keeps numbered message queues and counting semaphores in maps that one kernel lock guards. A
 * blocking call looks its object up by number, takes what is there, or waits and then starts over
 * from the lookup. A send or signal only changes the object's state and wakes one waiter; the
 * woken task takes the message or the unit itself. A message is plain heap memory that passes from
 * allocation through send and receive to free, tracked in a set throughout. A queue or semaphore
 * must be created before use, and only a reset removes it.
 */
#include "platform/osal/osal.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "platform/sys/sys.h"

namespace {

struct MsgQueue {
    uint32_t msg_size;
    // Raw pointers that the queue's destructor does not free, so whoever drops a queue must first
    // free what is still in it.
    std::deque<void*> messages;
    sys::WaitQueue receivers;
    // Tasks inside the receive's wait, raised and lowered under the kernel lock; only the status
    // call reads it.
    uint32_t waiting = 0;
};

struct Semaphore {
    int32_t count;
    int32_t max_count;
    // Set by each successful take and zeroed by each signal. It is for status only: a signal does
    // not compare it with the caller, so a task may signal a semaphore that another one took.
    uint32_t holder = 0;
    sys::WaitQueue waiters;
    uint32_t waiting = 0;
};

// Guarded by the kernel lock.
std::map<uint32_t, std::unique_ptr<MsgQueue>>& queues() {
    // Allocated once and never destroyed, so threads still running while the process exits find
    // the map intact.
    static auto* m = new std::map<uint32_t, std::unique_ptr<MsgQueue>>();
    return *m;
}
std::map<uint32_t, std::unique_ptr<Semaphore>>& semaphores() {
    static auto* m = new std::map<uint32_t, std::unique_ptr<Semaphore>>();
    return *m;
}
// Messages handed out and not yet freed, so a double free is refused, not a crash.
std::set<void*>& live_messages() {
    static auto* s = new std::set<void*>();
    return *s;
}

// Counts the resets: a task woken by one finds the object it waited on gone, even when a
// new machine has made one of the same number since.
uint64_t s_resets = 0;

// The pointer holds only while the kernel lock stays held; after a wait or a yield the object must
// be looked up again.
MsgQueue* find_queue(uint32_t no) {
    auto it = queues().find(no);
    return it == queues().end() ? nullptr : it->second.get();
}

Semaphore* find_sem(uint32_t no) {
    auto it = semaphores().find(no);
    return it == semaphores().end() ? nullptr : it->second.get();
}

// Turns a relative time-out into an absolute time in nanoseconds: 30 gives now + 30,000,000, and
// any negative value gives -1, no deadline. The widening comes before the multiplication because
// 3000 ms is already 3,000,000,000 ns, more than 32 signed bits hold.
int64_t deadline_of(int32_t timeout_ms) {
    return timeout_ms < 0 ? -1 : sys::monotonic_ns() + int64_t(timeout_ms) * 1000000;
}

uint32_t thread_tag() {
    // A small id for status dumps: the low bits of the platform thread record.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sys::thread_self()) & 0xffffffffu);
}

}  // namespace

int32_t osal_cre_msgq(uint32_t queue_no, uint32_t msg_size) {
    sys::KernelLock lock = sys::kernel_lock();
    if (msg_size == 0) return OSAL_E_PAR;
    if (find_queue(queue_no) != nullptr) return OSAL_E_OBJ;
    auto q = std::make_unique<MsgQueue>();
    q->msg_size = msg_size;
    queues()[queue_no] = std::move(q);
    return OSAL_E_OK;
}

int32_t osal_cre_sem(uint32_t sem_no, int32_t initial, int32_t max_count) {
    sys::KernelLock lock = sys::kernel_lock();
    if (initial < 0 || max_count < 1 || initial > max_count) return OSAL_E_PAR;
    if (find_sem(sem_no) != nullptr) return OSAL_E_OBJ;
    auto s = std::make_unique<Semaphore>();
    s->count = initial;
    s->max_count = max_count;
    semaphores()[sem_no] = std::move(s);
    return OSAL_E_OK;
}

void osal_reset() {
    sys::KernelLock lock = sys::kernel_lock();
    // Counted under the same lock hold as the removals, so a woken waiter that sees the old count
    // knows its object still exists.
    ++s_resets;
    for (auto& [no, q] : queues()) {
        for (void* m : q->messages) {
            live_messages().erase(m);
            std::free(m);
        }
        // The waiters are woken before the clear below destroys the wait queue they are on.
        q->receivers.wake_all(lock);
    }
    queues().clear();
    for (auto& [no, s] : semaphores()) s->waiters.wake_all(lock);
    semaphores().clear();
}

int32_t osal_valloc_msg_wait(uint32_t queue_no, uint32_t size, void** msg) {
    if (msg == nullptr) return OSAL_E_PAR;
    sys::KernelLock lock = sys::kernel_lock();
    MsgQueue* q = find_queue(queue_no);
    if (q == nullptr) return OSAL_E_ID;
    if (size == 0 || size > q->msg_size) return OSAL_E_PAR;
    // Takes the queue's full message size, zeroed, whatever smaller size was asked for: 8 bytes
    // requested from a 24-byte queue still gives 24.
    void* m = std::calloc(1, q->msg_size);
    if (m == nullptr) return OSAL_E_NOMEM;
    live_messages().insert(m);
    *msg = m;
    return OSAL_E_OK;
}

int32_t osal_snd_msg(uint32_t queue_no, void* msg) {
    {
        sys::KernelLock lock = sys::kernel_lock();
        MsgQueue* q = find_queue(queue_no);
        if (q == nullptr) return OSAL_E_ID;
        if (msg == nullptr || live_messages().count(msg) == 0) return OSAL_E_PAR;
        q->messages.push_back(msg);
        q->receivers.wake_one(lock);
    }
    // Reached after the block has released the kernel lock, which the receiver needs to take the
    // message.
    sys::preempt_point();  // a receiver above the sender runs now
    return OSAL_E_OK;
}

int32_t osal_rcv_msg_tmo(uint32_t queue_no, void** msg, int32_t timeout_ms) {
    if (msg == nullptr) return OSAL_E_PAR;
    // Fixed once before the loop, so a receiver that wakes to find the message already taken waits
    // only for the rest of its time.
    int64_t deadline = deadline_of(timeout_ms);
    sys::KernelLock lock = sys::kernel_lock();
    for (;;) {
        MsgQueue* q = find_queue(queue_no);
        if (q == nullptr) return OSAL_E_ID;
        if (!q->messages.empty()) {
            *msg = q->messages.front();
            q->messages.pop_front();
            return OSAL_E_OK;
        }
        if (timeout_ms == 0) {
            // A task above the caller that is ready to run would have run first (and may be
            // the one that sends).
            if (sys::yield_to_higher(lock)) continue;
            return OSAL_E_TMOUT;
        }
        q->waiting++;
        const uint64_t resets = s_resets;
        bool woken = q->receivers.wait(lock, deadline);
        // Must come before q is touched again: after a reset q points to a destroyed queue, so
        // even the waiting count is left alone.
        if (s_resets != resets) return OSAL_E_ID;
        q->waiting--;
        if (!woken) return OSAL_E_TMOUT;
    }
}

int32_t osal_free_msg(uint32_t queue_no, void* msg) {
    sys::KernelLock lock = sys::kernel_lock();
    if (find_queue(queue_no) == nullptr) return OSAL_E_ID;
    // The erase is both check and removal, so a second free of the pointer finds no entry and
    // never reaches std::free.
    if (msg == nullptr || live_messages().erase(msg) == 0) return OSAL_E_OBJ;
    std::free(msg);
    return OSAL_E_OK;
}

int32_t osal_stat_msgq(uint32_t queue_no, OSAL_T_RMSGQ* status) {
    if (status == nullptr) return OSAL_E_PAR;
    sys::KernelLock lock = sys::kernel_lock();
    MsgQueue* q = find_queue(queue_no);
    if (q == nullptr) return OSAL_E_ID;
    status->msg_count = static_cast<uint32_t>(q->messages.size());
    status->wait_count = q->waiting;
    status->msg_size = q->msg_size;
    return OSAL_E_OK;
}

int32_t osal_wai_sem_tmo(uint32_t sem_no, int32_t timeout_ms) {
    int64_t deadline = deadline_of(timeout_ms);
    sys::KernelLock lock = sys::kernel_lock();
    for (;;) {
        Semaphore* s = find_sem(sem_no);
        if (s == nullptr) return OSAL_E_ID;
        if (s->count > 0) {
            s->count--;
            s->holder = thread_tag();
            return OSAL_E_OK;
        }
        if (timeout_ms == 0) {
            // As for a message poll: a ready task above the caller (the receiver that frees a
            // mailbox slot) runs before the poll reports the semaphore taken.
            if (sys::yield_to_higher(lock)) continue;
            return OSAL_E_TMOUT;
        }
        s->waiting++;
        const uint64_t resets = s_resets;
        bool woken = s->waiters.wait(lock, deadline);
        // As in the receive, s is gone after a reset and must not be used, not even to lower its
        // count.
        if (s_resets != resets) return OSAL_E_ID;
        s->waiting--;
        if (!woken) return OSAL_E_TMOUT;
    }
}

int32_t osal_sig_sem(uint32_t sem_no) {
    {
        sys::KernelLock lock = sys::kernel_lock();
        Semaphore* s = find_sem(sem_no);
        if (s == nullptr) return OSAL_E_ID;
        // A signal at the maximum is refused and changes nothing: with a maximum of 1, a second
        // signal in a row gets OSAL_E_OBJ.
        if (s->count >= s->max_count) return OSAL_E_OBJ;
        s->count++;
        s->holder = 0;
        s->waiters.wake_one(lock);
    }
    sys::preempt_point();  // a waiter above the giver runs now
    return OSAL_E_OK;
}

int32_t osal_stat_sem(uint32_t sem_no, OSAL_T_RSEM* status) {
    if (status == nullptr) return OSAL_E_PAR;
    sys::KernelLock lock = sys::kernel_lock();
    Semaphore* s = find_sem(sem_no);
    if (s == nullptr) return OSAL_E_ID;
    status->count = s->count;
    status->max_count = s->max_count;
    status->holder = s->holder;
    status->waiter = s->waiting > 0 ? 1 : 0;
    return OSAL_E_OK;
}
