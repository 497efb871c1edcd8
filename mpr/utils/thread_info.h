// Media-core thread identities: a ThreadInfo::Tid selects a thread's scheduling policy,
// real-time priority and display name from one fixed table; ThreadList keeps the
// running media-core threads for the console's thread listing.
#pragma once

#include "mpr/utils/mpr_types.h"
#include "mpr/utils/mon_lib.h"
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

    // Policy and priority of the row; 0 and 0 above 81. Returns the Tid.
    static Tid GetSchedParam(Tid tid, UInt32* policy, UInt32* priority);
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

    // Marks every slot free and stores the pid-output switch (media-core start-up, once).
    static void Reset(bool pidOutputOn);
    // In the creating thread: the first slot that is free or holds the Tid takes Tid and
    // handle; nothing when all 32 hold other identities.
    static void Register(ThreadInfo::Tid tid, sys::ThreadHandle thread);
    // In the new thread: the same slot takes the id word, process id, policy and priority,
    // after the pid announcement (OutputPid).
    static void RegisterSelf(ThreadInfo::Tid tid, UInt32 policy, UInt32 priority);
    // Clears the slot of that handle; 1.
    static int Unregister(sys::ThreadHandle thread);
    // With the pid output on: "0x<id> <pid>" on standard output and in "/proc/sched_clock",
    // or "[0x<id>]pid=<pid>" when that file cannot be opened.
    static void OutputPid(UInt32 id);
    // The console listing ("PLOT list"); reads the slots without the lock.
    static void Print();
    // A copy of the records under the lock; returns the count of used ones.
    static int Snapshot(Record out[kMaxRecords]);

    static Record m_list[kMaxRecords];
    static int m_cnt;
    static bool mb_isPidOutputOn;
};

// The console command "PLOT": the kernel's thread-plot recorder ("/dev/threadplot") and
// the thread list.
class ThreadProtMcmd {
public:
    static void Init();
    static int Prot(long argc, char** argv);
    static int CmdStart(long argc, char** argv);
    static int CmdStop(long argc, char** argv);
    static int CmdView(long argc, char** argv);

    static int m_fd;
    static const struct MonCmdTbl m_cmdSubTableThreadProt[];
};
