// Counted allocation: the program's global operator new, new[], delete and delete[]
// (plain, sized and non-throwing forms) count every block of the process with its peak,
// so the console command "ONEW" can show what the media core holds.
//
// Every block gets a header that records its requested size. The statistics are kept as
// the camera counts them, with a header word of 4 bytes per block ("peak with headers" =
// peak bytes + 4 x live blocks at that moment); the host header is 16 bytes so that
// blocks keep the default new alignment.
//
// The throwing forms raise std::bad_alloc, the media core's out-of-memory exception, which
// the media managers' initialisation turns into a result code; the non-throwing forms
// return null. A failed allocation leaves the statistics unchanged. No lock and no atomic
// read-modify-write is taken on the allocation path: each thread counts in a slot of its
// own and the readers add the slots up. The peak is taken whenever a thread's own bytes
// reach a new high: exact for the allocations of one thread; with several threads
// allocating at once it can miss a momentary total that no single thread's high marked.
#pragma once

#include <new>

#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class MprUtil_Lock;

class onew {
public:
    // Module start (media-core start-up): creates the module lock and clears the thread
    // table; until then the thread-table functions do nothing (lookups give -1).
    static void Init();
    // Module end: the thread table and the module lock go, and the thread-table functions do
    // nothing again until the next Init (the counters stay: they count the whole process).
    static void End();

    // Live allocations (allocations minus deletions), live bytes, the highest live bytes
    // ever and the live bytes plus 4 per block at that peak.
    static UInt32 GetCount();
    static UInt32 GetSize();
    static UInt32 GetPeak();
    static UInt32 GetPeakWithHeader();

    // Attribution of blocks to media-core threads: 100 entries {thread, Tid}. A full
    // table drops the registration.
    static constexpr int kThreadTableSize = 100;
    static void AddThread(sys::ThreadHandle thread, Int32 tid);
    static void RemoveThread(sys::ThreadHandle thread);
    // The thread's Tid, or -1 when it is not in the table.
    static Int32 GetTid(sys::ThreadHandle thread);

    // A counted block of `size` zero bytes, freed by delete; null (statistics unchanged) when
    // the heap is exhausted. A large one comes as pages the process has not touched yet, so
    // that a table laid out at its full capacity costs no page until it is used.
    static void* NewZeroed(size_t size);

    // Test support: the n-th allocation from now (1 = the next) fails as if the heap were
    // exhausted; 0 disarms. Counts allocations of every thread.
    static void FailNth(UInt32 n);
    // Registers "ONEW" with the console (media-core start-up, after the console).
    static void RegisterCommand();

private:
    friend class onew_Mcmd;
    static MprUtil_Lock* gp_lock;
};

// The "ONEW" console command: "ONEW" prints the four counters. The allocation list is a
// build option that is off, so any argument gets the "Please define" answer.
class onew_Mcmd {
public:
    static int Onew(long argc, char** argv);
};
