/*
 * Keeps semaphore sets as integer vectors behind one mutex, with a condition variable for each
 * set. A semaphore operation tests its whole list against a copy of the values, waits while the
 * list does not fit, and changes the real values only once it does. Setting a value, a completed
 * operation and a removal each broadcast, so that blocked operations look again. A removed set
 * stays in the map, marked, and later calls with its id are refused.
 */
#include "platform/posix/sysv_sem.h"

#include <cerrno>
#include <map>
#include <vector>

#include "platform/posix/errno_result.h"
#include "platform/sys/sys.h"

namespace posix {

namespace {

struct SemSet {
    std::vector<int> values;
    sys::CondVar changed;
    bool removed = false;  // kept after IPC_RMID: a waiter may still be on `changed`
};

// Ids from 1 up, never reused; the map and every value are guarded by the one mutex.
struct Sets {
    sys::Mutex mutex;
    std::map<int, SemSet*> sets;
    int next_id = 1;
};
Sets& sets() {
    static auto* s = new Sets();  // never destroyed: tasks may still log while the process exits
    return *s;
}

// Tries the operations in order on a copy, so each sees the effect of those before it: from 0, +1
// then -1 fits, while -1 then +1 does not. Each sem_num must already be checked against the set's
// size, since it indexes the copy directly.
bool applicable(const SemSet& set, const sembuf* ops, size_t count) {
    std::vector<int> values = set.values;
    for (size_t i = 0; i < count; ++i) {
        int& v = values[ops[i].sem_num];
        if (ops[i].sem_op == 0) {
            if (v != 0) return false;
        } else if (v + ops[i].sem_op < 0) {
            return false;
        } else {
            v += ops[i].sem_op;
        }
    }
    return true;
}

}  // namespace

int semget(key_t key, int count, int flags) {
    if (key != IPC_PRIVATE || (flags & IPC_CREAT) == 0) return fail_with_errno(ENOENT);
    if (count < 1 || count > 32) return fail_with_errno(EINVAL);
    Sets& s = sets();
    s.mutex.lock();
    int id = s.next_id++;
    auto* set = new SemSet();
    set->values.assign(static_cast<size_t>(count), 0);
    s.sets[id] = set;
    s.mutex.unlock();
    return id;
}

int semctl(int id, int number, int command, int value) {
    Sets& s = sets();
    s.mutex.lock();
    auto it = s.sets.find(id);
    int rc = 0;
    if (it == s.sets.end() || it->second->removed) {
        rc = fail_with_errno(EINVAL);
    } else if (command == IPC_RMID) {
        it->second->removed = true;
        it->second->changed.broadcast();
    } else if (number < 0 || static_cast<size_t>(number) >= it->second->values.size()) {
        rc = fail_with_errno(EINVAL);
    } else if (command == SETVAL) {
        if (value < 0 || value > 32767) rc = fail_with_errno(ERANGE);
        else {
            it->second->values[static_cast<size_t>(number)] = value;
            it->second->changed.broadcast();
        }
    } else if (command == GETVAL) {
        rc = it->second->values[static_cast<size_t>(number)];
    } else {
        rc = fail_with_errno(EINVAL);
    }
    s.mutex.unlock();
    return rc;
}

int semtimedop(int id, struct sembuf* ops, size_t count, const struct timespec* timeout) {
    if (ops == nullptr || count == 0) return fail_with_errno(EINVAL);
    // Fixed once as an absolute time, so that a wake-up followed by another wait does not extend
    // the time-out; -1 stands for no limit.
    int64_t deadline = timeout != nullptr ? sys::monotonic_ns() + sys::from_timespec(*timeout) : -1;
    Sets& s = sets();
    s.mutex.lock();
    auto it = s.sets.find(id);
    if (it == s.sets.end() || it->second->removed) {
        s.mutex.unlock();
        return fail_with_errno(EINVAL);
    }
    SemSet* set = it->second;
    for (size_t i = 0; i < count; ++i)
        if (ops[i].sem_num >= set->values.size()) {
            s.mutex.unlock();
            return fail_with_errno(EFBIG);
        }
    while (!applicable(*set, ops, count)) {
        bool nowait = false;
        // One operation with IPC_NOWAIT is enough to keep the whole call from waiting.
        for (size_t i = 0; i < count; ++i) nowait = nowait || (ops[i].sem_flg & IPC_NOWAIT) != 0;
        if (nowait) {
            s.mutex.unlock();
            return fail_with_errno(EAGAIN);
        }
        bool woke = deadline < 0 ? set->changed.wait(s.mutex) : set->changed.wait_until_monotonic(s.mutex, deadline);
        if (set->removed) {
            s.mutex.unlock();
            return fail_with_errno(EIDRM);
        }
        // A time-out fails the call only if the list still does not fit; if the values have
        // changed in the meantime, the loop ends normally.
        if (!woke && !applicable(*set, ops, count)) {
            s.mutex.unlock();
            return fail_with_errno(EAGAIN);
        }
    }
    for (size_t i = 0; i < count; ++i) set->values[ops[i].sem_num] += ops[i].sem_op;
    // Wakes all waiters, because a decrease may satisfy one that waits for zero and an increase
    // one that waits to subtract.
    set->changed.broadcast();
    s.mutex.unlock();
    return 0;
}

}  // namespace posix
