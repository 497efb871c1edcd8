#include "mpr/utils/mpr_util_lock.h"

#include <sys/time.h>

#include <new>

#include "mpr/utils/clock_lib.h"
#include "platform/posix/posix.h"

namespace {

// Deadline of a time-out, in wall-clock nanoseconds. Computed in 64 bits, so long
// time-outs (above 35 minutes) do not wrap into the past.
int64_t deadline_ns(int timeout) {
    timeval now{};
    posix::gettimeofday(&now);
    return static_cast<int64_t>(now.tv_sec) * sys::kNsPerSec + static_cast<int64_t>(now.tv_usec) * 1000 +
           static_cast<int64_t>(timeout) * 1000000;
}

int wait_until(sys::CondVar& cond, sys::Mutex& mutex, int timeout, const timespec& deadline) {
    return MprUtil_CondWaitUntil(&cond, &mutex, timeout, deadline);
}

}  // namespace

void MprUtil_GetAbsTime(int timeout, timespec* out) { *out = sys::to_timespec(deadline_ns(timeout)); }

int MprUtil_CondTimedWait(int timeout, sys::CondVar* cond, sys::Mutex* mutex) {
    timespec deadline;
    MprUtil_GetAbsTime(timeout, &deadline);
    return cond->wait_until_realtime(*mutex, sys::from_timespec(deadline)) ? 0 : MPRUTIL_ETIMEDOUT;
}

int MprUtil_CondWaitUntil(sys::CondVar* cond, sys::Mutex* mutex, int timeout, const timespec& deadline) {
    if (timeout == MPRUTIL_WAIT_FOREVER) {
        cond->wait(*mutex);
        return 0;
    }
    return cond->wait_until_realtime(*mutex, sys::from_timespec(deadline)) ? 0 : MPRUTIL_ETIMEDOUT;
}

void MprUtil_SleepMilli(int milliseconds) {
    timespec request{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    posix::nanosleep(&request, nullptr);
}

void MprUtil_SleepMs(int milliseconds) {
    if (milliseconds <= 0) return;
    timespec request{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    timespec remaining{};
    while (posix::nanosleep(&request, &remaining) != 0 && (remaining.tv_sec > 0 || remaining.tv_nsec > 0)) {
        request = remaining;
    }
}

int MprUtil_GetTimeOfDay(UInt32* hour, UInt32* minute, UInt32* second, UInt32* millisecond) {
    UInt32 h = 0, m = 0, s = 0, ms = 0;
    ClockLib::GetTimeOfDay(&h, &m, &s, &ms);
    if (hour != nullptr) *hour = h;
    if (minute != nullptr) *minute = m;
    if (second != nullptr) *second = s;
    if (millisecond != nullptr) *millisecond = ms;
    return 0;
}

void MprUtil_SleepSec(int seconds) {
    timespec request{seconds, 0};
    posix::nanosleep(&request, nullptr);
}

MprUtil_Base::~MprUtil_Base() = default;

MprUtil_Lock::MprUtil_Lock(bool typed) { (void)typed; }
MprUtil_Lock::~MprUtil_Lock() = default;

// ---- semaphore ---------------------------------------------------------------------------

MprUtil_Semaphore::MprUtil_Semaphore(int initial)
    : m_max(initial > 0 ? static_cast<UInt32>(initial) : 0), m_count(m_max), m_waiters(0) {}

MprUtil_Semaphore::~MprUtil_Semaphore() = default;

UInt32 MprUtil_Semaphore::Post() {
    m_mutex.lock();
    UInt32 result = kFull;
    if (m_count < m_max) {
        ++m_count;
        if (m_waiters > 0) m_cond.broadcast();
        result = kOk;
    }
    m_mutex.unlock();
    return result;
}

UInt32 MprUtil_Semaphore::Wait(int timeout) {
    m_mutex.lock();
    UInt32 result = kOk;
    if (m_count == 0) {
        if (timeout == MPRUTIL_NO_WAIT) {
            m_mutex.unlock();
            return kTimeout;
        }
        timespec deadline{};
        if (timeout != MPRUTIL_WAIT_FOREVER) MprUtil_GetAbsTime(timeout, &deadline);
        ++m_waiters;
        while (m_count == 0) {
            int rc = wait_until(m_cond, m_mutex, timeout, deadline);
            if (rc != 0 && m_count == 0) {
                result = rc == MPRUTIL_ETIMEDOUT ? kTimeout : kWaitError;
                break;
            }
        }
        --m_waiters;
    }
    if (result == kOk) --m_count;
    m_mutex.unlock();
    return result;
}

MprUtil_SignalLock::~MprUtil_SignalLock() = default;

// ---- event -------------------------------------------------------------------------------

int MprUtil_Event::Set(UInt32 value) {
    m_mutex.lock();
    int result = 0;
    if (m_set == 0) {
        m_value = value;
        m_set = 1;
        m_cond.signal();
        result = 1;
    }
    m_mutex.unlock();
    return result;
}

UInt32 MprUtil_Event::Wait(int timeout) {
    m_mutex.lock();
    if (m_set == 0 && timeout != MPRUTIL_NO_WAIT) {
        timespec deadline{};
        if (timeout != MPRUTIL_WAIT_FOREVER) MprUtil_GetAbsTime(timeout, &deadline);
        wait_until(m_cond, m_mutex, timeout, deadline);
    }
    UInt32 value = m_set != 0 ? m_value : 0;
    m_value = 0;
    m_set = 0;
    m_mutex.unlock();
    return value;
}

// ---- shared/exclusive lock -----------------------------------------------------------------

MprUtil_RwLock::MprUtil_RwLock(int attribute)
    : m_attribute(attribute),
      m_state(kFree),
      m_sharedHolders(0),
      m_waitShared(0),
      m_waitExclusive(0),
      m_owner(nullptr),
      m_recursion(0),
      mp_holders(nullptr) {}

MprUtil_RwLock::~MprUtil_RwLock() {
    // Holder records left by threads that never unlocked go with the lock.
    while (mp_holders != nullptr) {
        Holder* next = mp_holders->mp_next;
        delete[] reinterpret_cast<char*>(mp_holders);
        mp_holders = next;
    }
}

bool MprUtil_RwLock::IsHolder(sys::ThreadHandle self) const {
    for (const Holder* h = mp_holders; h != nullptr; h = h->mp_next) {
        if (h->m_thread == self) return true;
    }
    return false;
}

int MprUtil_RwLock::WaitOn(sys::CondVar& cond, UInt32& waitCount, int timeout, const timespec& deadline) {
    ++waitCount;
    int rc = wait_until(cond, m_mutex, timeout, deadline);
    --waitCount;
    if (rc == 0) return kOk;
    return rc == MPRUTIL_ETIMEDOUT ? kBusy : kWaitError;
}

int MprUtil_RwLock::Lock(int exclusive, int timeout) {
    sys::ThreadHandle self = sys::thread_self();
    m_mutex.lock();
    int result = kOk;
    if (m_state == kExclusive && m_attribute != kFast && m_owner == self) {
        if (m_attribute == kRecursive) ++m_recursion;
        else result = kDeadlock;
        m_mutex.unlock();
        return result;
    }
    if (m_attribute != kFast && m_state == kShared && exclusive != 0 && IsHolder(self)) {
        m_mutex.unlock();
        return kDeadlock;
    }
    timespec deadline{};
    if (timeout != MPRUTIL_WAIT_FOREVER && timeout != MPRUTIL_NO_WAIT) MprUtil_GetAbsTime(timeout, &deadline);

    if (exclusive == 0) {
        // A shared request is not held back by waiting exclusive requests.
        while (m_state == kExclusive && result == kOk) {
            result = timeout == MPRUTIL_NO_WAIT ? kBusy : WaitOn(m_sharedCond, m_waitShared, timeout, deadline);
            if (result != kOk && m_state != kExclusive) result = kOk;
        }
        if (result == kOk && m_attribute != kFast) {
            auto* holder = reinterpret_cast<Holder*>(new (std::nothrow) char[sizeof(Holder)]);
            if (holder == nullptr) {
                result = kNoMemory;
            } else {
                holder->m_thread = self;
                holder->mp_next = mp_holders;
                mp_holders = holder;
            }
        }
        if (result == kOk) {
            ++m_sharedHolders;
            m_state = kShared;
        }
    } else {
        while (m_state != kFree && result == kOk) {
            result = timeout == MPRUTIL_NO_WAIT ? kBusy : WaitOn(m_exclusiveCond, m_waitExclusive, timeout, deadline);
            if (result != kOk && m_state == kFree) result = kOk;
        }
        if (result == kOk) {
            m_state = kExclusive;
            if (m_attribute != kFast) m_owner = self;
        }
    }
    m_mutex.unlock();
    return result;
}

void MprUtil_RwLock::WakeOnFree() {
    if (m_waitExclusive > 0) m_exclusiveCond.signal();
    else if (m_waitShared > 0) m_sharedCond.broadcast();
}

int MprUtil_RwLock::Unlock() {
    sys::ThreadHandle self = sys::thread_self();
    m_mutex.lock();
    int result = kOk;
    if (m_state == kShared) {
        if (m_attribute != kFast) {
            Holder** link = &mp_holders;
            while (*link != nullptr && (*link)->m_thread != self) link = &(*link)->mp_next;
            if (*link == nullptr) {
                m_mutex.unlock();
                return kNotLocked;
            }
            Holder* found = *link;
            *link = found->mp_next;
            delete[] reinterpret_cast<char*>(found);
        }
        if (m_sharedHolders > 0) --m_sharedHolders;
        if (m_sharedHolders == 0) {
            m_state = kFree;
            WakeOnFree();
        }
    } else if (m_state == kExclusive) {
        if (m_attribute != kFast && m_owner != self) {
            result = kNotLocked;
        } else if (m_recursion > 0) {
            --m_recursion;
        } else {
            m_owner = nullptr;
            m_state = kFree;
            WakeOnFree();
        }
    } else {
        result = kNotLocked;
    }
    m_mutex.unlock();
    return result;
}

