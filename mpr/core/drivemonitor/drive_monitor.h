// The drive monitors count what the media core is doing on each drive: active use, movie
// record-ready and quick-record standby, movie recording and playback, file accesses and
// the DVD drive-event check. A media manager owns one LogicalDriveMonitor per medium
// (`new LogicalDriveMonitor()`, then Open(deviceName, driveType)) and hands it to the
// filters it builds, which count their work on it. Logical monitors whose device names
// differ only in a trailing number share one PhysicalDriveMonitor, which sums their counts
// and applies every change to the drive (UpdateDriveState). A bare DriveMonitor is a drive
// without state of its own: it only counts.
#pragma once

#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class MprUtil_Lock;
class PhysicalDriveMonitor;
class LogicalDriveMonitor;

// A doubly linked list of pointers; destroying it frees the nodes, never the elements.
template <typename T>
class PtrList {
public:
    struct Node {
        Node* next;
        Node* prev;
        T* element;
    };
    PtrList() = default;
    virtual ~PtrList() {
        while (first != nullptr) Remove(first);
    }
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    Node* PushFront(T* element) {
        Node* n = new Node{first, nullptr, element};
        if (first != nullptr) first->prev = n;
        first = n;
        if (last == nullptr) last = n;
        ++count;
        return n;
    }
    Node* PushBack(T* element) {
        Node* n = new Node{nullptr, last, element};
        if (last != nullptr) last->next = n;
        last = n;
        if (first == nullptr) first = n;
        ++count;
        return n;
    }
    void Remove(Node* n) {
        if (n->prev != nullptr) n->prev->next = n->next;
        else first = n->next;
        if (n->next != nullptr) n->next->prev = n->prev;
        else last = n->prev;
        --count;
        delete n;
    }

    Node* first = nullptr;
    Node* last = nullptr;
    UInt32 count = 0;
};

// The counter lock: the thread that holds it may take it again (Close undoes counts
// through the monitor's own counting operations).
class DriveMonitorLock {
public:
    void lock();
    void unlock();

private:
    sys::Mutex m_mutex;
};

class DriveMonitor {
public:
    static constexpr UInt32 ER_OK = 0;
    static constexpr UInt32 ER_BADARG = 0xD000000;
    static constexpr UInt32 ER_NOMEM = 0xD000001;
    static constexpr UInt32 ER_SEQ = 0xD000002;
    static constexpr UInt32 ER_OTHER = 0xD000003;
    static constexpr UInt32 E_SEQUENCE = ER_SEQ;     // a stop with the count at 0
    static constexpr UInt32 E_COUNT_MAX = ER_OTHER;  // a start with the count at its maximum
    static constexpr UInt32 kMaxCount = 0xFFFFFFFF;
    static constexpr UInt32 kCounterNum = 7;
    enum Counter : UInt32 { ACTIVE, MOVIE_REC_READY, QUICK_REC_STANDBY, MOVIE_REC, MOVIE_PLAY, ACCESS, DVD_CHECK };

    // The operations, for scripted failures of a bare monitor's drive.
    enum Op : UInt32 {
        OP_START_ACCESS, OP_STOP_ACCESS, OP_START_MOVIE_PLAY, OP_STOP_MOVIE_PLAY, OP_START_MOVIE_REC,
        OP_STOP_MOVIE_REC, OP_ACTIVE, OP_INACTIVE, OP_ENTER_MOVIE_REC_READY, OP_EXIT_MOVIE_REC_READY,
        OP_ENTER_QUICK_REC_STANDBY, OP_EXIT_QUICK_REC_STANDBY, OP_START_DVD_CHECK, OP_STOP_DVD_CHECK, OP_NUM
    };

    // The exception Open uses inside itself to carry a result code.
    struct ErrCd {
        UInt32 code;
    };

    DriveMonitor();
    virtual ~DriveMonitor();
    DriveMonitor(const DriveMonitor&) = delete;
    DriveMonitor& operator=(const DriveMonitor&) = delete;

    virtual const char* GetName() { return "DM"; }

    UInt32 Active();
    UInt32 Inactive();
    UInt32 EnterMovieRecReady();
    UInt32 ExitMovieRecReady();
    UInt32 EnterQuickRecStandBy();
    UInt32 ExitQuickRecStandBy();
    UInt32 StartMovieRec();
    UInt32 StopMovieRec();
    UInt32 StartMoviePlay();
    UInt32 StopMoviePlay();
    UInt32 StartAccess();
    UInt32 StopAccess();
    UInt32 StartDvdDriveEventsCheck();
    UInt32 StopDvdDriveEventsCheck();
    UInt32 DoDvdDriveEventsCheck();
    UInt32 SuspendDvdDriveEventsCheck();
    UInt32 ResumeDvdDriveEventsCheck();

    void SetName(const char* name);
    const char* GetDeviceName() const { return mp_name; }
    UInt32 GetCount(Counter c) const;
    // The counter without the counter lock, for a listing that holds the list locks: Open
    // and Close take the counter lock before those, so the listing must not wait for it.
    // The value is whole, and may be one change behind a counting operation under way.
    UInt32 PeekCount(Counter c) const;
    UInt32 GetAccessCount() const { return GetCount(ACCESS); }
    UInt32 GetMoviePlayCount() const { return GetCount(MOVIE_PLAY); }
    UInt32 GetMovieRecCount() const { return GetCount(MOVIE_REC); }

    void PrintStatus();
    void PrintDebug(const char* text);
    void PrintDebugValue(const char* text, UInt32 value);

    // The next `times` calls of op fail in the drive with code, as a drive that refuses
    // would make them (the counts are restored); times 0 ends the script.
    void ScriptFailure(Op op, UInt32 code, UInt32 times);

protected:
    virtual UInt32 OnActive() { return 0; }
    virtual UInt32 OnInactive() { return 0; }
    virtual UInt32 OnEnterMovieRecReady() { return 0; }
    virtual UInt32 OnExitMovieRecReady() { return 0; }
    virtual UInt32 OnEnterQuickRecStandBy() { return 0; }
    virtual UInt32 OnExitQuickRecStandBy() { return 0; }
    virtual UInt32 OnStartMovieRec() { return 0; }
    virtual UInt32 OnStopMovieRec() { return 0; }
    virtual UInt32 OnStartMoviePlay() { return 0; }
    virtual UInt32 OnStopMoviePlay() { return 0; }
    virtual UInt32 OnStartAccess() { return 0; }
    virtual UInt32 OnStopAccess() { return 0; }
    virtual UInt32 OnStartDvdDriveEventsCheck() { return 0; }
    virtual UInt32 OnStopDvdDriveEventsCheck() { return 0; }
    virtual UInt32 OnDoDvdDriveEventsCheck() { return 0; }
    virtual UInt32 OnSuspendDvdDriveEventsCheck() { return 0; }
    virtual UInt32 OnResumeDvdDriveEventsCheck() { return 0; }

    void PutLineHead(const class MonCtrl& channel);

    DriveMonitorLock m_lock;
    char* mp_name;
    UInt32 m_count[kCounterNum];
    UInt32 m_previous[kCounterNum];

private:
    typedef UInt32 (DriveMonitor::*Hook)();
    UInt32 Increase(Counter c, Op op, Hook hook);
    UInt32 Decrease(Counter c, Op op, Hook hook, const char* sequenceText);
    UInt32 DvdOperation(Hook hook, const char* sequenceText);
    UInt32 RunHook(Op op, Hook hook);
    // The counter writes, under the counter lock; whole words, so that PeekCount may read
    // them without it.
    void StoreCount(Counter c, UInt32 value);
    void RestoreCounts();

    UInt32 m_failCode[OP_NUM];
    UInt32 m_failTimes[OP_NUM];
};

class PhysicalDriveMonitor : public DriveMonitor {
public:
    explicit PhysicalDriveMonitor(const char* driveName);
    ~PhysicalDriveMonitor() override;

    const char* GetName() override = 0;
    // Applies a change of the counts to the drive: both point at seven counters.
    virtual UInt32 UpdateDriveState(const UInt32* previous, const UInt32* current) = 0;
    virtual UInt32 CanNotifyMovieRecReady(LogicalDriveMonitor* logical) {
        (void)logical;
        return 1;
    }
    void CallMovieRecReadyHandlers();
    void CallDvdDriveEventsHandlers(UInt32 event, void* data);

    PtrList<LogicalDriveMonitor> m_logicalList;
    MprUtil_Lock* mp_listLock;  // owned; guards m_logicalList

protected:
    UInt32 OnActive() override { return Timed("Active Time : "); }
    UInt32 OnInactive() override { return Timed("Inactive Time : "); }
    UInt32 OnEnterMovieRecReady() override { return Timed("EnterMovieRecReady Time : "); }
    UInt32 OnExitMovieRecReady() override { return Timed("ExitMovieRecReady Time : "); }
    UInt32 OnEnterQuickRecStandBy() override { return Timed("EnterQuickRecStandBy Time : "); }
    UInt32 OnExitQuickRecStandBy() override { return Timed("ExitQuickRecStandBy Time : "); }
    UInt32 OnStartMovieRec() override { return Timed("StartMovieRec Time : "); }
    UInt32 OnStopMovieRec() override { return Timed("StopMovieRec Time : "); }
    UInt32 OnStartMoviePlay() override { return Timed("StartMoviePlay Time : "); }
    UInt32 OnStopMoviePlay() override { return Timed("StopMoviePlay Time : "); }
    UInt32 OnStartAccess() override { return Timed("StartAccess Time : "); }
    UInt32 OnStopAccess() override { return Timed("StopAccess Time : "); }
    UInt32 OnStartDvdDriveEventsCheck() override { return Timed("StartDvdDriveEventsCheck Time : "); }
    UInt32 OnStopDvdDriveEventsCheck() override { return Timed("StopDvdDriveEventsCheck Time : "); }

private:
    UInt32 Timed(const char* label);
};

// The drive of this system: every change succeeds.
class DummyPhysicalDriveMonitor : public PhysicalDriveMonitor {
public:
    explicit DummyPhysicalDriveMonitor(const char* driveName) : PhysicalDriveMonitor(driveName) {}
    const char* GetName() override { return "DMY"; }
    UInt32 UpdateDriveState(const UInt32*, const UInt32*) override { return 0; }
    static DummyPhysicalDriveMonitor* Create(const char* driveName) { return new DummyPhysicalDriveMonitor(driveName); }
};

class LogicalDriveMonitor : public DriveMonitor {
public:
    // Drive types of Open.
    enum DriveType : UInt32 { DRIVE_DVD = 0, DRIVE_HDD = 1, DRIVE_VX = 2, DRIVE_FLASH = 3, DRIVE_ROM = 4, DRIVE_OTHER = 5 };
    typedef void (*MovieRecReadyHandler)(void* pointer);
    typedef void (*DvdDriveEventsHandler)(void* pointer, UInt32 event, void* data);

    LogicalDriveMonitor();
    ~LogicalDriveMonitor() override;  // closes with force

    const char* GetName() override { return "LOG"; }
    UInt32 Open(const char* deviceName, UInt32 driveType);
    UInt32 Close(UInt32 force);
    PhysicalDriveMonitor* GetPhysicalDriveMonitor() const { return mp_physical; }

    // Set by the owner after construction.
    MovieRecReadyHandler pf_movieRecReadyHandler;
    void* mp_movieRecReadyPointer;
    UInt32 m_owner;
    DvdDriveEventsHandler pf_dvdDriveEventsHandler;
    void* mp_dvdDriveEventsPointer;

    static PtrList<PhysicalDriveMonitor> m_physicalDriveMonitorPtrList;
    static MprUtil_Lock* m_plockOfPhysicalDriveMonitorList;

protected:
    UInt32 OnActive() override;
    UInt32 OnInactive() override;
    UInt32 OnEnterMovieRecReady() override;
    UInt32 OnExitMovieRecReady() override;
    UInt32 OnEnterQuickRecStandBy() override;
    UInt32 OnExitQuickRecStandBy() override;
    UInt32 OnStartMovieRec() override;
    UInt32 OnStopMovieRec() override;
    UInt32 OnStartMoviePlay() override;
    UInt32 OnStopMoviePlay() override;
    UInt32 OnStartAccess() override;
    UInt32 OnStopAccess() override;
    UInt32 OnStartDvdDriveEventsCheck() override;
    UInt32 OnStopDvdDriveEventsCheck() override;
    UInt32 OnDoDvdDriveEventsCheck() override;
    UInt32 OnSuspendDvdDriveEventsCheck() override;
    UInt32 OnResumeDvdDriveEventsCheck() override;

private:
    // Finds or creates the physical monitor of that name and attaches to it; throws ErrCd.
    void Attach(const char* physicalName, UInt32 driveType);

    PhysicalDriveMonitor* mp_physical;
    PtrList<PhysicalDriveMonitor>::Node* mp_physicalNode;
    PtrList<LogicalDriveMonitor>::Node* mp_logicalNode;
};

// Name of a drive monitor result ("OK", "BADARG", "NOMEM", "SEQ", "OTHER", "Unknown").
const char* DriveMonitorErrName(UInt32 code);
