// The IFO framework: the data-less root of the database's class family, the busy guard
// that makes one database single-entry, and the instance lists through which the debug
// consoles find their live objects.
#pragma once

#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class IfoFramework_Base {
public:
    virtual ~IfoFramework_Base() = default;
};

// The busy guard of one database. There is no queue and no wait: a second guarded call
// while one runs is refused at once. Testing the free flag and recording the holder is
// one step under the lock, and so is giving it back.
class IfoFramework_Semaphore {
public:
    static constexpr UInt32 kBusy = 0xca001001;

    IfoFramework_Semaphore(UInt32 traceKind, UInt32 guardId);

    // 0 taken; kBusy (refusal printed on the error channel, error records logged).
    UInt32 TryAcquire(UInt32 command, bool trace);
    // Frees the guard whoever holds it; 0.
    UInt32 Release(bool trace);
    // Trace records alone, for the calls that never take the guard.
    UInt32 TraceAcquire(UInt32 command);
    UInt32 TraceRelease(UInt32 command);

    bool IsFree() const;
    UInt32 GetHolderCommand() const;
    UInt32 GetGuardId() const { return m_guardId; }
    UInt32 GetTraceKind() const { return m_traceKind; }
    // The event-log main id of this guard's trace records (161 to 164; 0 for another kind).
    UInt32 TraceMainId() const;

    // The calling thread's process and thread id as the refusal prints them.
    static UInt32 CurrentPid();
    static UInt32 CurrentTid();

private:
    mutable sys::Mutex m_lock;  // guards the free flag and the holder fields
    UInt8 m_free;
    UInt32 m_holderPid;
    UInt32 m_holderTid;
    UInt32 m_holderCommand;
    UInt32 m_traceKind;
    UInt32 m_guardId;
};

// The process-wide registry of live media-core objects, one list per list kind, each with
// a current instance, under one lock. Errors print "[InstList]### ERROR ### " and the
// operation's name.
class InsList {
public:
    static constexpr UInt32 kNameLength = 10;

    static void AddInstanceList(UInt32 listKind);
    static bool HasInstanceList(UInt32 listKind);
    static void AddInstance(UInt32 listKind, void* instance, UInt32 instanceKind, const char* name);
    static void DeleteInstance(UInt32 listKind, void* instance);
    static void* GetCurrentInstance(UInt32 listKind);
    // The instance kind of a registered instance, 0 when it is not in the list.
    static UInt32 GetInstanceKind(UInt32 listKind, const void* instance);
    static UInt32 GetInstanceCount(UInt32 listKind);
    // Console "LS": the list; a number makes that entry current; "all" every list.
    static int LsCommand(UInt32 listKind, long argc, char** argv);
};
