// Synchronisation classes of the media core, on the platform's mutexes and condition
// variables (so that virtual time sees every wait).
//
// Every time-out of the media core is a signed count of milliseconds: 0 does not wait,
// -1 waits for ever, any other value expires that long after the call.
#pragma once

#include <ctime>

#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

constexpr int MPRUTIL_WAIT_FOREVER = -1;
constexpr int MPRUTIL_NO_WAIT = 0;
constexpr int MPRUTIL_ETIMEDOUT = 110;  // the wait result of an expired deadline

// The time of day plus `timeout` milliseconds.
void MprUtil_GetAbsTime(int timeout, timespec* out);
// One timed wait on the condition (mutex held) with the deadline `timeout` milliseconds
// from now: 0, or MPRUTIL_ETIMEDOUT.
int MprUtil_CondTimedWait(int timeout, sys::CondVar* cond, sys::Mutex* mutex);
// One wait of a re-test loop (mutex held): for ever with -1, else until `deadline` (from
// MprUtil_GetAbsTime). 0, or MPRUTIL_ETIMEDOUT.
int MprUtil_CondWaitUntil(sys::CondVar* cond, sys::Mutex* mutex, int timeout, const timespec& deadline);
void MprUtil_SleepMilli(int milliseconds);
void MprUtil_SleepSec(int seconds);
// Sleeps the milliseconds, going back to sleep for what remains after an interruption (the
// name the DFS library, the filters and the flash backup use).
void MprUtil_SleepMs(int milliseconds);
// The local time of day from the clock library; returns 0.
int MprUtil_GetTimeOfDay(UInt32* hour, UInt32* minute, UInt32* second, UInt32* millisecond);

class MprUtil_Base {
public:
    virtual ~MprUtil_Base();
};

// A plain mutex; its users lock and unlock m_mutex directly.
class MprUtil_Lock {
public:
    // `typed` asks for an error-checking mutex on the target; the platform's mutex has one
    // kind, so both behave alike here.
    explicit MprUtil_Lock(bool typed = false);
    virtual ~MprUtil_Lock();
    MprUtil_Lock(const MprUtil_Lock&) = delete;
    MprUtil_Lock& operator=(const MprUtil_Lock&) = delete;

    sys::Mutex m_mutex;
};

// A bounded counting semaphore whose maximum is its initial count.
class MprUtil_Semaphore : public MprUtil_Base {
public:
    enum Result : UInt32 { kOk = 0, kTimeout = 1, kFull = 2, kWaitError = 3 };

    explicit MprUtil_Semaphore(int initial);
    ~MprUtil_Semaphore() override;
    // 0, or 2 when the count is at its maximum (nothing changes).
    UInt32 Post();
    // 0 taken; 1 none with time-out 0, or the wait expired; 3 another wait error.
    UInt32 Wait(int timeout);

private:
    UInt32 m_max;
    UInt32 m_count;
    UInt32 m_waiters;
    sys::Mutex m_mutex;
    sys::CondVar m_cond;
};

// A mutex and a condition; its users lock, wait and signal on the members directly.
class MprUtil_SignalLock : public MprUtil_Base {
public:
    MprUtil_SignalLock() = default;
    ~MprUtil_SignalLock() override;

    sys::Mutex m_mutex;
    sys::CondVar m_cond;
};

// A one-shot event carrying one word.
class MprUtil_Event {
public:
    MprUtil_Event() : m_value(0), m_set(0) {}
    // 1 when stored; 0 when already set (the earlier value is kept).
    int Set(UInt32 value);
    // Waits once (not with time-out 0) unless set, then returns the stored value (0 when
    // nothing was set) and clears the event.
    UInt32 Wait(int timeout);

private:
    sys::Mutex m_mutex;
    sys::CondVar m_cond;
    UInt32 m_value;
    UInt32 m_set;
};

// A shared/exclusive lock. With a non-zero attribute it tracks its exclusive owner and
// its shared holders, so it can refuse requests that would deadlock.
class MprUtil_RwLock {
public:
    enum Attribute : int { kFast = 0, kRecursive = 1, kErrorCheck = 2 };
    enum State : int { kFree = 0, kShared = 1, kExclusive = 2 };
    enum Result : int { kOk = 0, kBusy = 1, kDeadlock = 2, kNotLocked = 3, kNoMemory = 4, kWaitError = 5 };

    explicit MprUtil_RwLock(int attribute = kFast);
    ~MprUtil_RwLock();
    MprUtil_RwLock(const MprUtil_RwLock&) = delete;
    MprUtil_RwLock& operator=(const MprUtil_RwLock&) = delete;

    // exclusive 0 shared, 1 exclusive.
    int Lock(int exclusive, int timeout);
    int Unlock();
    void Dump();

private:
    struct Holder {
        Holder* mp_next;
        sys::ThreadHandle m_thread;
    };

    int WaitOn(sys::CondVar& cond, UInt32& waitCount, int timeout, const timespec& deadline);
    bool IsHolder(sys::ThreadHandle self) const;
    void WakeOnFree();

    int m_attribute;
    int m_state;
    UInt32 m_sharedHolders;
    UInt32 m_waitShared;
    UInt32 m_waitExclusive;
    sys::ThreadHandle m_owner;
    UInt32 m_recursion;
    sys::Mutex m_mutex;
    sys::CondVar m_sharedCond;
    sys::CondVar m_exclusiveCond;
    Holder* mp_holders;
};
