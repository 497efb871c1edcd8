#include <sys/syscall.h>
#include <unistd.h>

#include "ifo/framework/ifo_framework.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_thread.h"

namespace {
// The framework's error channel: refusals of the guard are always worth seeing.
MonCtrl& ifo_framework_err() {
    static MonCtrl channel("IFO|FRAMEWORK", true);
    return channel;
}
constexpr UInt32 kSemaphoreErrorLine = 143;
constexpr UInt32 kEndTraceSub = 511;
}  // namespace

IfoFramework_Semaphore::IfoFramework_Semaphore(UInt32 traceKind, UInt32 guardId)
    : m_free(1), m_holderPid(0), m_holderTid(0), m_holderCommand(0), m_traceKind(traceKind), m_guardId(guardId) {}

UInt32 IfoFramework_Semaphore::CurrentPid() { return static_cast<UInt32>(MprUtil_GetPid()); }
UInt32 IfoFramework_Semaphore::CurrentTid() { return static_cast<UInt32>(::syscall(SYS_gettid)); }

UInt32 IfoFramework_Semaphore::TraceMainId() const {
    switch (m_traceKind) {
    case 1: return 163;
    case 2: return 162;
    case 3: return 161;
    case 4: return 164;
    default: return 0;
    }
}

UInt32 IfoFramework_Semaphore::TryAcquire(UInt32 command, bool trace) {
    UInt32 pid = CurrentPid();
    UInt32 tid = CurrentTid();
    m_lock.lock();
    if (m_free == 1) {
        m_free = 0;
        m_holderPid = pid;
        m_holderTid = tid;
        m_holderCommand = command;
        m_lock.unlock();
        if (trace) log::Put(2, TraceMainId(), command & 0xff, m_guardId, pid, tid);
        return 0;
    }
    UInt32 holderPid = m_holderPid, holderTid = m_holderTid, holderCommand = m_holderCommand;
    m_lock.unlock();
    // The error record carries the source and line of the refusal, then the two parties.
    log::Put(16, TraceMainId(), 0xff00, kSemaphoreErrorLine, kBusy >> 16, kBusy & 0xffff);
    log::Put(16, TraceMainId(), 0xff01, pid, tid, command);
    log::Put(16, TraceMainId(), 0xff02, holderPid, holderTid, holderCommand);
    MonCtrl& err = ifo_framework_err();
    err.PutStrLn("ER_FAILED_ACQUIRE_SEMAPHORE");
    err.PutStr(" ### REJECT PID = ");
    err.PutDec(pid);
    err.PutStr(" TID = ");
    err.PutDec(tid);
    err.PutStr(" CMD = ");
    err.PutDecLn(command);
    err.PutStr(" ### ACTIVE PID = ");
    err.PutDec(holderPid);
    err.PutStr(" TID = ");
    err.PutDec(holderTid);
    err.PutStr(" CMD = ");
    err.PutDecLn(holderCommand);
    return kBusy;
}

UInt32 IfoFramework_Semaphore::Release(bool trace) {
    m_lock.lock();
    UInt32 command = m_holderCommand;
    m_free = 1;
    m_holderPid = 0;
    m_holderTid = 0;
    m_holderCommand = 0;
    m_lock.unlock();
    if (trace) log::Put(2, TraceMainId(), kEndTraceSub, command, m_guardId, 0);
    return 0;
}

UInt32 IfoFramework_Semaphore::TraceAcquire(UInt32 command) {
    log::Put(2, TraceMainId(), command & 0xff, m_guardId, CurrentPid(), CurrentTid());
    return 1;
}

UInt32 IfoFramework_Semaphore::TraceRelease(UInt32 command) {
    log::Put(2, TraceMainId(), kEndTraceSub, command, m_guardId, 0);
    return 1;
}

bool IfoFramework_Semaphore::IsFree() const {
    m_lock.lock();
    bool free = m_free == 1;
    m_lock.unlock();
    return free;
}

UInt32 IfoFramework_Semaphore::GetHolderCommand() const {
    m_lock.lock();
    UInt32 command = m_holderCommand;
    m_lock.unlock();
    return command;
}
