// The IFO framework: the data-less root of the database's class family, the busy guard
// that makes one database single-entry, and the instance lists through which the debug
// consoles find their live objects.
#pragma once

#include <atomic>

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class IfoFramework_Base {
public:
    virtual ~IfoFramework_Base() = default;
};

// The framework's binary event-log records: the guard's acquire and release records and
// the error and detail records of a refusal. log::Put gives no answer.
class IfoFramework_Log {
public:
    static constexpr UInt32 kFileCount = 5;
    static const char* const mp_fileNameTbl[kFileCount + 1];
    // Main id of a library type: 1 0xA3, 2 0xA2, 3 0xA1, 4 0xA4, else 0.
    static UInt32 MainId(UInt32 logType);
    static void PutSemaphoreAcquire(UInt32 logType, UInt32 instanceNo, UInt32 commandId, UInt32 pid, UInt32 tid);
    static void PutSemaphoreRelease(UInt32 logType, UInt32 instanceNo, UInt32 commandId);
    static void PutParam(UInt32 index, UInt32 value);
    static void PutParamWords(UInt32 index, UInt32 w1, UInt32 w2, UInt32 w3);
    static void PutParamBytes(UInt32 index, UInt32 a, UInt32 b, UInt32 c, UInt32 d, UInt32 e, UInt32 f);
    // Nothing for code 0; the file's number in the table (0xFF when absent) in the sub id.
    static void PutError(const char* file, UInt32 line, UInt32 code);
};

// The framework's three print channels, tagged "IFOFRMWK", and their filter group.
class IfoFramework_MonLib {
public:
    static MonCtrl m_monErr;
    static MonCtrl m_monMsg;
    static MonCtrl m_monDbg;
    static MonFltTbl m_fltdesc[4];
    static constexpr UInt32 kDefaultMask = 0x01;  // ERR on, MSG and DBG off

    // The group "IFOFRMWK" and the default switches; once at the media core's start.
    static int RegisterFilter();
    static void ApplyDefaultFilter();

#define IFO_FRAMEWORK_FORWARDS(channel, member)                                                              \
    static void channel##Dump(UInt32 a, const void* d, UInt32 n, bool h) { member.Dump(a, d, n, h); }      \
    static int channel##WaitOutput() { return member.WaitOutput(); }                                         \
    static void channel##LogDec(const char* t, UInt32 v) { member.LogDec(t, v); }                            \
    static void channel##LogHex(const char* t, UInt32 n, UInt32 v) { member.LogHex(t, n, v); }              \
    static void channel##Log(const char* t) { member.Log(t); }                                               \
    static void channel##PutTag() { member.PutTag(); }                                                       \
    static void channel##PutDecWidthLn(UInt32 n, UInt32 v) { member.PutDecWidthLn(n, v); }                  \
    static void channel##PutDecWidthSp(UInt32 n, UInt32 v) { member.PutDecWidthSp(n, v); }                  \
    static void channel##PutDecLn(UInt32 v) { member.PutDecLn(v); }                                          \
    static void channel##PutDecSp(UInt32 v) { member.PutDecSp(v); }                                          \
    static void channel##PutHexLn(UInt32 n, UInt32 v) { member.PutHexLn(n, v); }                            \
    static void channel##PutHexSp(UInt32 n, UInt32 v) { member.PutHexSp(n, v); }                            \
    static void channel##PutStrLn(const char* t) { member.PutStrLn(t); }                                     \
    static void channel##PutStrSp(const char* t) { member.PutStrSp(t); }                                     \
    static void channel##PutFewArgs() { member.PutFewArgs(); }                                               \
    static void channel##PutCrLf() { member.PutCrLf(); }                                                     \
    static void channel##PutSpace() { member.PutSpace(); }                                                   \
    static void channel##PutDecWidth(UInt32 n, UInt32 v) { member.PutDecWidth(n, v); }                      \
    static void channel##PutDec(UInt32 v) { member.PutDec(v); }                                              \
    static void channel##PutHex(UInt32 n, UInt32 v) { member.PutHex(n, v); }                                \
    static void channel##PutStr(const char* t) { member.PutStr(t); }                                         \
    static void channel##PutChar(int c) { member.PutChar(c); }
    IFO_FRAMEWORK_FORWARDS(Err, m_monErr)
    IFO_FRAMEWORK_FORWARDS(Msg, m_monMsg)
    IFO_FRAMEWORK_FORWARDS(Dbg, m_monDbg)
#undef IFO_FRAMEWORK_FORWARDS
};

// The busy flag of one database. There is no queue and no wait: a second guarded call
// while one runs is refused at once. Testing and clearing the free flag is one atomic
// step; the owner fields are written by the taker and read only for the refusal report.
class IfoFramework_Semaphore {
public:
    static constexpr UInt32 kBusy = 0xca001001;
    static constexpr UInt32 kRefusalLine = 143;

    IfoFramework_Semaphore(UInt32 logType, UInt32 instanceNo);
    virtual ~IfoFramework_Semaphore() = default;

    // 0 taken; kBusy (refusal records written and printed on the error channel).
    UInt32 TryAcquire(UInt32 commandId, bool log);
    // Frees the flag whoever holds it; 0.
    UInt32 Release(bool log);
    // Records alone, for the calls that never take the flag.
    UInt32 TraceAcquire(UInt32 commandId);
    UInt32 TraceRelease(UInt32 commandId);

    bool IsFree() const { return mb_free.load() == 1; }
    UInt32 GetHolderCommand() const { return m_ownerCmd.load(); }
    UInt32 GetInstanceNo() const { return m_instanceNo; }
    UInt32 GetLogType() const { return m_logType; }
    UInt32 TraceMainId() const { return IfoFramework_Log::MainId(m_logType); }

    // The calling thread's process and thread id as the records and the refusal give them.
    static UInt32 CurrentPid();
    static UInt32 CurrentTid();

private:
    void SetOwner(UInt32 pid, UInt32 tid, UInt32 commandId);
    void ClearOwner();

    std::atomic<UInt8> mb_free;
    std::atomic<UInt32> m_ownerPid;
    std::atomic<UInt32> m_ownerTid;
    std::atomic<UInt32> m_ownerCmd;
    UInt32 m_logType;
    UInt32 m_instanceNo;
};

// The process-wide registry of live media-core objects, one list per list kind (1
// "RecBufferFilter List" ... 6 "MDV List"), each with a current instance, under one lock
// that its holder may take again. Errors print "[InstList]### ERROR ### " and the
// operation's name.
class InsList {
public:
    static constexpr UInt32 kNameLength = 10;
    static constexpr long kAllLists = -1;

    // Empties the registry (the media core's start does it once).
    static void Init();
    static void AddInstanceList(UInt32 listKind);
    static bool HasInstanceList(UInt32 listKind);
    // Appends the instance (names cut to 10 characters) and makes it current.
    static void AddInstance(UInt32 listKind, void* instance, UInt32 instanceKind, const char* name);
    // The head becomes current when the current instance leaves.
    static void DeleteInstance(UInt32 listKind, void* instance);
    static void SetInstanceKind(UInt32 listKind, void* instance, UInt32 instanceKind, const char* name);
    static void* GetCurrentInstance(UInt32 listKind);
    static UInt32 GetCurrentInstanceKind(UInt32 listKind);
    // The display name of the current instance's kind, "not exist instance." without one.
    static const char* GetCurrentInstanceKindName(UInt32 listKind);
    // The instance kind of a registered instance, 0 when it is not in the list.
    static UInt32 GetInstanceKind(UInt32 listKind, const void* instance);
    static UInt32 GetInstanceCount(UInt32 listKind);
    // The display name of a registered instance's kind, "Unknown instance" when it is not in
    // the list (or its kind has no name).
    static const char* GetInstanceKindName(UInt32 listKind, const void* instance);
    // The walk of one list in registration order, the current mark left where it is: the
    // head's and the tail's instance, and the neighbours of a registered instance; null for
    // an empty or unknown list, at either end, and for an instance that is not in the list.
    static void* GetFirst(UInt32 listKind);
    static void* GetLast(UInt32 listKind);
    static void* GetPrev(UInt32 listKind, const void* instance);
    static void* GetNext(UInt32 listKind, const void* instance);
    // The n-th (from 1) instance becomes current; null (the mark stays) for 0 or past the end.
    static void* SelectByNumber(UInt32 listKind, UInt32 n);
    // Runs `use` on the current instance under the registry's lock, so that the instance
    // cannot leave the list (its destructor unregisters first) while it is used. False, and
    // nothing run, without a current instance.
    static bool UseCurrentInstance(UInt32 listKind, void (*use)(void* instance, void* context), void* context);
    // One list, or every list for kAllLists.
    static void PrintInstanceList(long listKind);
    static const char* GetListName(UInt32 listKind);
    static const char* GetKindName(UInt32 instanceKind);
    // Console "ls": the list; a number makes that entry current; "all" (any case) every list.
    static int LsCommand(UInt32 listKind, long argc, char** argv);
};
