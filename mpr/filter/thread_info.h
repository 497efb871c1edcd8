// Media-core thread identities: a ThreadInfo::Tid selects a thread's scheduling policy,
// real-time priority and display name from one fixed table; ThreadList keeps the
// running media-core threads for the console's thread listing.
#pragma once

#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class ThreadInfo {
public:
    typedef UInt32 Tid;
    static constexpr Tid kTidNum = 82;
    static constexpr Tid kUndeclared = 81;

    // Linux numbering.
    enum Policy : UInt32 { kOther = 0, kFifo = 1, kRoundRobin = 2 };

    struct Row {
        UInt32 id;  // 0x06000000 for Tid 0, 0x06010000 + Tid for 1-80, 0x06FFFFFF for 81
        UInt32 policy;
        UInt32 priority;
        const char* name;
    };
    static const Row m_tbl[kTidNum];

    // Policy and priority of the row; 0 and 0 above 81.
    static void GetSchedule(Tid tid, UInt32* policy, UInt32* priority);
    // The row's name; that of row 81 above 81.
    static const char* GetName(Tid tid);
    // The row's id word; that of row 81 above 81.
    static UInt32 GetId(Tid tid);
};

class ThreadList {
public:
    static constexpr int kMaxRecords = 32;

    struct Record {
        UInt8 used;
        ThreadInfo::Tid tid;
        UInt32 id;
        Int32 pid;
        sys::ThreadHandle thread;
        UInt32 policy;
        UInt32 priority;
    };

    // The record with that Tid, or the first free one, takes Tid and thread; nothing when
    // all are used by others.
    static void Add(ThreadInfo::Tid tid, sys::ThreadHandle thread);
    // Called on the new thread: stores its id word, process id, policy and priority, and
    // with the pid output on says "0x<id> <pid>" on standard output and in
    // "/proc/sched_clock".
    static void SetRunning(ThreadInfo::Tid tid, UInt32 policy, UInt32 priority);
    static void Remove(sys::ThreadHandle thread);
    // A copy of the records; returns the count of used ones.
    static int Snapshot(Record out[kMaxRecords]);

    static int m_cnt;
    static bool mb_isPidOutputOn;
};
