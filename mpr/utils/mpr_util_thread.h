// MprUtil_Thread: the one thread of a long-lived media-core worker. Its ThreadInfo::Tid
// selects the scheduling policy and priority; starting registers the thread in the
// thread list and in the counted allocator's thread table.
//
// Calling order: construct, Start, (the entry runs), the owner makes the entry return
// (a terminate command through its queue), Join, destroy. The object must outlive the
// thread; destroying it neither joins nor cancels.
#pragma once

#include "mpr/utils/mpr_types.h"
#include "mpr/utils/thread_info.h"
#include "platform/sys/sys.h"

typedef int (*MprUtil_ThreadEntry)(void* argument);

class MprUtil_Thread {
public:
    MprUtil_Thread(MprUtil_ThreadEntry entry, void* argument, ThreadInfo::Tid tid);
    // Without a Tid the thread runs time-shared, listed as "undecleared".
    MprUtil_Thread(MprUtil_ThreadEntry entry, void* argument);
    ~MprUtil_Thread();
    MprUtil_Thread(const MprUtil_Thread&) = delete;
    MprUtil_Thread& operator=(const MprUtil_Thread&) = delete;

    // Before Start: the time-shared policy at the stored priority (1); once started, 0.
    int SetNormalPolicy();
    // Creates the thread: 0, or the error number of a creation that failed (then said on
    // standard error; Join returns at once).
    int Start();
    // Waits for the thread's end: 0 or an error number; 0 at once when never created.
    int Join();
    bool IsSelf() const;
    static sys::ThreadHandle GetSelf();

    ThreadInfo::Tid GetTid() const { return m_tid; }
    UInt32 GetPolicy() const { return m_policy; }
    UInt32 GetPriority() const { return m_priority; }

private:
    static void* ThreadInit(void* self);

    ThreadInfo::Tid m_tid;
    sys::ThreadHandle m_thread;
    UInt32 m_priority;
    UInt32 m_policy;
    MprUtil_ThreadEntry mp_entry;
    void* mp_argument;
    UInt8 mb_started;
};

void MprUtil_SRand(unsigned int seed);
int MprUtil_Rand();
int MprUtil_GetPid();
