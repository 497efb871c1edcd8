/*
 * Counts how a drive is being used at two levels: each open logical monitor has its own counters,
 * and the logical monitors of one drive share a physical monitor that holds the sums. An operation
 * changes the logical counter under that monitor's lock, then its hook repeats the operation on
 * the physical monitor; an error from below restores the counts on the way back up. Open finds or
 * creates the physical monitor in a static list, and Close takes back the remaining counts and
 * deletes it with its last logical monitor. Locks are taken from logical to physical, and the
 * static list's lock before a drive's own list lock.
 */
#include "mpr/core/drivemonitor/drive_monitor.h"

#include <atomic>
#include <cstring>
#include <new>

#include "mpr/core/drivemonitor/drive_monitor_mcmd.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/stop_watch.h"

// Shared by all logical monitors and guarded by the lock below. Open holds that lock over both
// search and insertion, so two threads opening the same drive cannot each create a monitor for it.
PtrList<PhysicalDriveMonitor> LogicalDriveMonitor::m_physicalDriveMonitorPtrList;
MprUtil_Lock* LogicalDriveMonitor::m_plockOfPhysicalDriveMonitorList = new MprUtil_Lock(false);

namespace {

// The counter locks the calling thread holds, with how often it took each: a monitor's
// counting runs under its own lock and its physical monitor's, Close under its own twice.
struct HeldLock {
    const DriveMonitorLock* lock;
    UInt32 depth;
};
// Locks a thread holds beyond this number are taken but not recorded, so only recorded ones can be
// taken again by the same thread.
constexpr UInt32 kHeldLockNum = 16;
// Per thread, so the table can be searched without a lock of its own.
thread_local HeldLock t_heldLocks[kHeldLockNum];
thread_local UInt32 t_heldLockNum = 0;

// The entry returned is good only until the next final unlock, which may move entries.
HeldLock* dm_held(const DriveMonitorLock* lock) {
    for (UInt32 i = 0; i < t_heldLockNum; ++i) {
        if (t_heldLocks[i].lock == lock) return &t_heldLocks[i];
    }
    return nullptr;
}

}  // namespace

// Re-entrant for the thread that holds it: a repeated take only raises the depth. The table must
// be searched first, because locking m_mutex again from the same thread would not return.
void DriveMonitorLock::lock() {
    if (HeldLock* h = dm_held(this)) {
        ++h->depth;
        return;
    }
    m_mutex.lock();
    if (t_heldLockNum < kHeldLockNum) t_heldLocks[t_heldLockNum++] = HeldLock{this, 1};
}

void DriveMonitorLock::unlock() {
    HeldLock* h = dm_held(this);
    if (h == nullptr) {
        m_mutex.unlock();  // taken beyond the table's depth: never re-entered
        return;
    }
    // Only the outermost unlock goes on. The last table entry then fills the freed slot, which
    // keeps the table dense and lets locks be released in any order: with A and B held, releasing
    // A moves B to slot 0.
    if (--h->depth != 0) return;
    *h = t_heldLocks[--t_heldLockNum];
    m_mutex.unlock();
}

const char* DriveMonitorErrName(UInt32 code) {
    switch (code) {
        case DriveMonitor::ER_OK: return "OK";
        case DriveMonitor::ER_BADARG: return "BADARG";
        case DriveMonitor::ER_NOMEM: return "NOMEM";
        case DriveMonitor::ER_SEQ: return "SEQ";
        case DriveMonitor::ER_OTHER: return "OTHER";
        default: return "Unknown";
    }
}

DriveMonitor::DriveMonitor() : mp_name(nullptr), m_count(), m_previous(), m_failCode(), m_failTimes() {}

DriveMonitor::~DriveMonitor() { delete[] mp_name; }

// Keeps its own copy; null leaves the monitor unnamed. The old name is freed before the copy, so
// the argument must not point into it.
void DriveMonitor::SetName(const char* name) {
    delete[] mp_name;
    mp_name = nullptr;
    if (name == nullptr) return;
    size_t n = std::strlen(name);
    mp_name = new char[n + 1];
    std::memcpy(mp_name, name, n + 1);
}

// Waits for an operation in progress, hook included, so it never sees a count that is later taken
// back. A counter out of range reads as 0.
UInt32 DriveMonitor::GetCount(Counter c) const {
    DriveMonitorLock& lock = const_cast<DriveMonitorLock&>(m_lock);
    lock.lock();
    UInt32 n = c < kCounterNum ? m_count[c] : 0;
    lock.unlock();
    return n;
}

// Takes no lock, so it does not wait for a running hook, but it may return a count that a failing
// hook then takes back. The atomic load pairs with the store in StoreCount.
UInt32 DriveMonitor::PeekCount(Counter c) const {
    if (c >= kCounterNum) return 0;
    return std::atomic_ref<UInt32>(const_cast<UInt32&>(m_count[c])).load(std::memory_order_relaxed);
}

// Counts must be written through here, under m_lock, since PeekCount may be reading at the same
// moment.
void DriveMonitor::StoreCount(Counter c, UInt32 value) {
    std::atomic_ref<UInt32>(m_count[c]).store(value, std::memory_order_relaxed);
}

void DriveMonitor::RestoreCounts() {
    for (UInt32 i = 0; i < kCounterNum; ++i) StoreCount(static_cast<Counter>(i), m_previous[i]);
}

// Makes the next calls of one operation fail without running its hook: with times 2, two calls
// return the code and the third runs the hook again. A code of 0 would skip the hook yet count as
// success.
void DriveMonitor::ScriptFailure(Op op, UInt32 code, UInt32 times) {
    if (op >= OP_NUM) return;
    m_lock.lock();
    m_failCode[op] = code;
    m_failTimes[op] = times;
    m_lock.unlock();
}

// Needs m_lock held. A scripted failure on a logical monitor leaves the physical monitor
// untouched, as the hook is what reaches it.
UInt32 DriveMonitor::RunHook(Op op, Hook hook) {
    if (m_failTimes[op] != 0) {
        --m_failTimes[op];
        return m_failCode[op];
    }
    return (this->*hook)();
}

// The count is raised before the hook runs, so the hook can compare m_previous with m_count. If
// ACTIVE goes from 1 to 2 and the hook fails, it returns to 1 and the caller gets the hook's code.
// The lock is held throughout, so operations on one monitor run one at a time.
UInt32 DriveMonitor::Increase(Counter c, Op op, Hook hook) {
    m_lock.lock();
    std::memcpy(m_previous, m_count, sizeof(m_count));
    // At the maximum the count is refused, since wrapping to 0 would make a drive in use look
    // unused.
    if (m_count[c] == 0xFFFFFFFF) {
        m_lock.unlock();
        return ER_OTHER;
    }
    StoreCount(c, m_count[c] + 1);
    // Printed before the hook, so the line also appears for a change that is then taken back.
    PrintStatus();
    UInt32 rc = RunHook(op, hook);
    if (rc != 0) RestoreCounts();
    m_lock.unlock();
    return rc;
}

UInt32 DriveMonitor::Decrease(Counter c, Op op, Hook hook, const char* sequenceText) {
    m_lock.lock();
    std::memcpy(m_previous, m_count, sizeof(m_count));
    // An unmatched call ends here with ER_SEQ and never reaches the hook, so one logical monitor
    // cannot take away counts that another added to the shared physical monitor.
    if (m_count[c] == 0) {
        PrintDebug(sequenceText);
        m_lock.unlock();
        return ER_SEQ;
    }
    StoreCount(c, m_count[c] - 1);
    PrintStatus();
    UInt32 rc = RunHook(op, hook);
    // After a failed hook the count stands where it was, so the use still counts and the call can
    // be repeated.
    if (rc != 0) RestoreCounts();
    m_lock.unlock();
    return rc;
}

// For operations that need a running check but change no count. The hook is called directly, so
// failures set by ScriptFailure do not apply here.
UInt32 DriveMonitor::DvdOperation(Hook hook, const char* sequenceText) {
    m_lock.lock();
    UInt32 rc;
    if (m_count[DVD_CHECK] == 0) {
        PrintDebug(sequenceText);
        rc = ER_SEQ;
    } else {
        rc = (this->*hook)();
    }
    m_lock.unlock();
    return rc;
}

// This and the operations below tie a counter to its own Op and hook. The pointer names the base
// hook, but the call lands in the derived class's override, which is how a logical monitor passes
// the operation on.
UInt32 DriveMonitor::Active() { return Increase(ACTIVE, OP_ACTIVE, &DriveMonitor::OnActive); }
UInt32 DriveMonitor::Inactive() {
    return Decrease(ACTIVE, OP_INACTIVE, &DriveMonitor::OnInactive, "Inactive : Sequence error. countOfActive is 0.");
}
UInt32 DriveMonitor::EnterMovieRecReady() {
    return Increase(MOVIE_REC_READY, OP_ENTER_MOVIE_REC_READY, &DriveMonitor::OnEnterMovieRecReady);
}
UInt32 DriveMonitor::ExitMovieRecReady() {
    return Decrease(MOVIE_REC_READY, OP_EXIT_MOVIE_REC_READY, &DriveMonitor::OnExitMovieRecReady,
                    "ExitMovieRecReady : Sequence error. countOfMovieRecReady is 0.");
}
UInt32 DriveMonitor::EnterQuickRecStandBy() {
    return Increase(QUICK_REC_STANDBY, OP_ENTER_QUICK_REC_STANDBY, &DriveMonitor::OnEnterQuickRecStandBy);
}
UInt32 DriveMonitor::ExitQuickRecStandBy() {
    return Decrease(QUICK_REC_STANDBY, OP_EXIT_QUICK_REC_STANDBY, &DriveMonitor::OnExitQuickRecStandBy,
                    "ExitQuickRecStandBy : Sequence error. countOfQuickRecStandBy is 0.");
}
UInt32 DriveMonitor::StartMovieRec() { return Increase(MOVIE_REC, OP_START_MOVIE_REC, &DriveMonitor::OnStartMovieRec); }
UInt32 DriveMonitor::StopMovieRec() {
    return Decrease(MOVIE_REC, OP_STOP_MOVIE_REC, &DriveMonitor::OnStopMovieRec,
                    "StopMovieRec : Sequence error. countOfMovieRec is 0.");
}
UInt32 DriveMonitor::StartMoviePlay() {
    return Increase(MOVIE_PLAY, OP_START_MOVIE_PLAY, &DriveMonitor::OnStartMoviePlay);
}
UInt32 DriveMonitor::StopMoviePlay() {
    return Decrease(MOVIE_PLAY, OP_STOP_MOVIE_PLAY, &DriveMonitor::OnStopMoviePlay,
                    "StopMoviePlay : Sequence error. countOfMoviePlay is 0.");
}
UInt32 DriveMonitor::StartAccess() { return Increase(ACCESS, OP_START_ACCESS, &DriveMonitor::OnStartAccess); }
UInt32 DriveMonitor::StopAccess() {
    return Decrease(ACCESS, OP_STOP_ACCESS, &DriveMonitor::OnStopAccess, "StopAccess : Sequence error. countOfAccess is 0.");
}
UInt32 DriveMonitor::StartDvdDriveEventsCheck() {
    return Increase(DVD_CHECK, OP_START_DVD_CHECK, &DriveMonitor::OnStartDvdDriveEventsCheck);
}
UInt32 DriveMonitor::StopDvdDriveEventsCheck() {
    return Decrease(DVD_CHECK, OP_STOP_DVD_CHECK, &DriveMonitor::OnStopDvdDriveEventsCheck,
                    "StopDvdDriveEventsCheck : Sequence error. countOfDvdDriveEventsCheck is 0.");
}
UInt32 DriveMonitor::DoDvdDriveEventsCheck() {
    return DvdOperation(&DriveMonitor::OnDoDvdDriveEventsCheck,
                        "DoDvdDriveEventsCheck : Sequence error. countOfDvdDriveEventsCheck is 0.");
}
UInt32 DriveMonitor::SuspendDvdDriveEventsCheck() {
    return DvdOperation(&DriveMonitor::OnSuspendDvdDriveEventsCheck,
                        "SuspendDvdDriveEventsCheck : Sequence error. countOfDvdDriveEventsCheck is 0.");
}
UInt32 DriveMonitor::ResumeDvdDriveEventsCheck() {
    return DvdOperation(&DriveMonitor::OnResumeDvdDriveEventsCheck,
                        "ResumeDvdDriveEventsCheck : Sequence error. countOfDvdDriveEventsCheck is 0.");
}

void DriveMonitor::PutLineHead(const MonCtrl& channel) {
    channel.PutTag();
    channel.PutStr("[");
    channel.PutStr(GetName());
    channel.PutStr("]");
}

void DriveMonitor::PrintStatus() {
    const MonCtrl& c = DriveMonitorMcmd::m_status;
    if (!c.GetEnable()) return;
    // Indexed by Counter, so the order must follow that enumeration. A changed counter shows both
    // values: MOVIE_REC going from 0 to 1 prints as MR:0->1.
    static const char* const kLabels[kCounterNum] = {"Act", "MRR", "QRS", "MR", "MP", "Acs", "DDEC"};
    PutLineHead(c);
    for (UInt32 i = 0; i < kCounterNum; ++i) {
        c.PutStr(kLabels[i]);
        c.PutStr(":");
        if (m_previous[i] != m_count[i]) {
            c.PutDec(m_previous[i]);
            c.PutStr("->");
        }
        c.PutDecSp(m_count[i]);
    }
    c.PutCrLf();
}

void DriveMonitor::PrintDebug(const char* text) {
    const MonCtrl& c = DriveMonitorMcmd::m_debug;
    if (!c.GetEnable()) return;
    PutLineHead(c);
    c.PutStrLn(text);
}

void DriveMonitor::PrintDebugValue(const char* text, UInt32 value) {
    const MonCtrl& c = DriveMonitorMcmd::m_debug;
    if (!c.GetEnable()) return;
    PutLineHead(c);
    c.PutStr(text);
    c.PutDecLn(value);
}

// The list of logical monitors has a lock apart from the counters' m_lock, so a monitor can be
// attached while a count is being changed.
PhysicalDriveMonitor::PhysicalDriveMonitor(const char* driveName) : mp_listLock(new MprUtil_Lock(false)) {
    SetName(driveName);
}

PhysicalDriveMonitor::~PhysicalDriveMonitor() { delete mp_listLock; }

// Hands the counts before and after the change to UpdateDriveState. The time is measured only when
// the time channel is on, and the result is returned unchanged either way.
UInt32 PhysicalDriveMonitor::Timed(const char* label) {
    const MonCtrl& c = DriveMonitorMcmd::m_time;
    if (!c.GetEnable()) return UpdateDriveState(m_previous, m_count);
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 rc = UpdateDriveState(m_previous, m_count);
    MprUtil_StopWatchStop(&watch);
    PutLineHead(c);
    c.PutStr(label);
    c.PutDecLn(MprUtil_StopWatchElapsed(&watch, 1));
    return rc;
}

// The list lock is held while the handlers run, so no logical monitor can be detached or deleted
// in the middle of its call. A handler must therefore not wait for another thread that is opening
// or closing a monitor on this drive.
void PhysicalDriveMonitor::CallMovieRecReadyHandlers() {
    mp_listLock->m_mutex.lock();
    for (auto* n = m_logicalList.first; n != nullptr; n = n->next) {
        LogicalDriveMonitor* l = n->element;
        if (CanNotifyMovieRecReady(l) != 0 && l->pf_movieRecReadyHandler != nullptr) {
            l->pf_movieRecReadyHandler(l->mp_movieRecReadyPointer);
        }
    }
    mp_listLock->m_mutex.unlock();
}

void PhysicalDriveMonitor::CallDvdDriveEventsHandlers(UInt32 event, void* data) {
    mp_listLock->m_mutex.lock();
    for (auto* n = m_logicalList.first; n != nullptr; n = n->next) {
        LogicalDriveMonitor* l = n->element;
        // No CanNotify question here: every logical monitor with a handler gets the event.
        if (l->pf_dvdDriveEventsHandler != nullptr) l->pf_dvdDriveEventsHandler(l->mp_dvdDriveEventsPointer, event, data);
    }
    mp_listLock->m_mutex.unlock();
}

LogicalDriveMonitor::LogicalDriveMonitor()
    : pf_movieRecReadyHandler(nullptr), mp_movieRecReadyPointer(nullptr), m_owner(0), pf_dvdDriveEventsHandler(nullptr),
      mp_dvdDriveEventsPointer(nullptr), mp_physical(nullptr), mp_physicalNode(nullptr), mp_logicalNode(nullptr) {}

// Has to happen here and not in the base destructor, where the calls would no longer reach this
// class's forwarding hooks.
LogicalDriveMonitor::~LogicalDriveMonitor() { Close(1); }

// The caller holds the static list's lock. The name must match exactly, and mp_physicalNode
// follows the search so that Close can later remove the right node.
void LogicalDriveMonitor::Attach(const char* physicalName, UInt32 driveType) {
    PtrList<PhysicalDriveMonitor>& list = m_physicalDriveMonitorPtrList;
    PhysicalDriveMonitor* found = nullptr;
    for (auto* n = list.first; n != nullptr; n = n->next) {
        mp_physicalNode = n;
        PrintDebug(physicalName);
        PrintDebug(n->element->GetDeviceName() != nullptr ? n->element->GetDeviceName() : "");
        if (n->element->GetDeviceName() != nullptr && std::strcmp(n->element->GetDeviceName(), physicalName) == 0) {
            found = n->element;
            break;
        }
    }
    if (found == nullptr) {
        // Thrown before anything is created or linked; Open turns it into a return code.
        if (driveType > DRIVE_OTHER) throw ErrCd{ER_BADARG};
        found = DummyPhysicalDriveMonitor::Create(physicalName);
        mp_physicalNode = list.PushFront(found);
    }
    // Another thread may be walking this list to call handlers.
    found->mp_listLock->m_mutex.lock();
    mp_logicalNode = found->m_logicalList.PushBack(this);
    found->mp_listLock->m_mutex.unlock();
    // A non-null mp_physical is what marks the monitor as open for Open, Close and the forwarding
    // hooks.
    mp_physical = found;
}

UInt32 LogicalDriveMonitor::Open(const char* deviceName, UInt32 driveType) {
    m_lock.lock();
    if (mp_physical != nullptr) {
        m_lock.unlock();
        return ER_SEQ;  // opened already: Close first
    }
    SetName(deviceName);
    size_t n = deviceName == nullptr ? 0 : std::strlen(deviceName);
    // Trailing digits are dropped so that the partitions of a drive share one physical monitor:
    // for "drive12" keep goes from 7 to 5 and leaves "drive". A null name becomes an empty string.
    size_t keep = n;
    while (keep > 0 && deviceName[keep - 1] >= '0' && deviceName[keep - 1] <= '9') --keep;
    char* physicalName = new (std::nothrow) char[keep + 1];
    if (physicalName == nullptr) {
        SetName(nullptr);
        m_lock.unlock();
        return ER_NOMEM;
    }
    if (keep != 0) std::memcpy(physicalName, deviceName, keep);
    physicalName[keep] = '\0';
    UInt32 rc = 0;
    // The second attempt uses the full name and is reached only if the first threw, for example
    // when driveType is out of range and no drive is listed under the shortened name. It can still
    // find a drive whose own name ends in digits.
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_plockOfPhysicalDriveMonitorList->m_mutex.lock();
        // Catching ErrCd here makes sure the list lock is released before the next attempt or the
        // return.
        try {
            Attach(attempt == 0 ? physicalName : (deviceName != nullptr ? deviceName : ""), driveType);
            rc = 0;
        } catch (const ErrCd& e) {
            rc = e.code;
        }
        m_plockOfPhysicalDriveMonitorList->m_mutex.unlock();
        if (rc == 0) break;
    }
    delete[] physicalName;
    if (rc != 0) SetName(nullptr);
    m_lock.unlock();
    return rc;
}

// Returns 0 if nothing is open. With counts left and force 0 it changes nothing and returns
// ER_SEQ; otherwise it first undoes each count.
UInt32 LogicalDriveMonitor::Close(UInt32 force) {
    m_lock.lock();
    if (mp_physical == nullptr) {
        m_lock.unlock();
        return 0;
    }
    bool counting = false;
    for (UInt32 c : m_count) counting = counting || c != 0;
    if (counting) {
        if (force == 0) {
            m_lock.unlock();
            return ER_SEQ;
        }
        typedef UInt32 (DriveMonitor::*Undo)();
        // Indexed by Counter like m_count, so each entry must be the operation that lowers that
        // counter.
        static const Undo kUndo[kCounterNum] = {&DriveMonitor::Inactive,      &DriveMonitor::ExitMovieRecReady,
                                                &DriveMonitor::ExitQuickRecStandBy, &DriveMonitor::StopMovieRec,
                                                &DriveMonitor::StopMoviePlay, &DriveMonitor::StopAccess,
                                                &DriveMonitor::StopDvdDriveEventsCheck};
        for (UInt32 i = 0; i < kCounterNum; ++i) {
            // The normal operations are used so that the physical monitor's counts drop by the
            // same amount: an ACTIVE count of 2 calls Inactive twice. Each call takes m_lock
            // again, which works because the lock is re-entrant.
            while (m_count[i] != 0) {
                UInt32 rc = (this->*kUndo[i])();
                // A failed undo puts its count back, so going on would loop forever. The monitor
                // stays attached with the counts that are left.
                if (rc != 0) {
                    m_lock.unlock();
                    return rc;
                }
            }
        }
    }
    // Held until after the delete, so that no Open can find a physical monitor that is about to
    // go.
    m_plockOfPhysicalDriveMonitorList->m_mutex.lock();
    PhysicalDriveMonitor* p = mp_physical;
    p->mp_listLock->m_mutex.lock();
    p->m_logicalList.Remove(mp_logicalNode);
    mp_logicalNode = nullptr;
    bool last = p->m_logicalList.count == 0;
    if (last) m_physicalDriveMonitorPtrList.Remove(mp_physicalNode);
    mp_physicalNode = nullptr;
    // The list lock belongs to p and must be released before p is deleted.
    p->mp_listLock->m_mutex.unlock();
    if (last) delete p;
    mp_physical = nullptr;
    m_plockOfPhysicalDriveMonitorList->m_mutex.unlock();
    m_lock.unlock();
    return 0;
}

// A hook repeats its operation on the physical monitor. When nothing is open it returns ER_SEQ,
// which makes the caller restore the logical count.
#define DM_FORWARD(hook, operation)                              \
    UInt32 LogicalDriveMonitor::hook() {                         \
        return mp_physical == nullptr ? ER_SEQ : mp_physical->operation(); \
    }
// With StartAccess called on two logical monitors of one drive, each holds an ACCESS count of 1
// and the physical monitor holds 2.
DM_FORWARD(OnActive, Active)
DM_FORWARD(OnInactive, Inactive)
DM_FORWARD(OnEnterMovieRecReady, EnterMovieRecReady)
DM_FORWARD(OnExitMovieRecReady, ExitMovieRecReady)
DM_FORWARD(OnEnterQuickRecStandBy, EnterQuickRecStandBy)
DM_FORWARD(OnExitQuickRecStandBy, ExitQuickRecStandBy)
DM_FORWARD(OnStartMovieRec, StartMovieRec)
DM_FORWARD(OnStopMovieRec, StopMovieRec)
DM_FORWARD(OnStartMoviePlay, StartMoviePlay)
DM_FORWARD(OnStopMoviePlay, StopMoviePlay)
DM_FORWARD(OnStartAccess, StartAccess)
DM_FORWARD(OnStopAccess, StopAccess)
DM_FORWARD(OnStartDvdDriveEventsCheck, StartDvdDriveEventsCheck)
DM_FORWARD(OnStopDvdDriveEventsCheck, StopDvdDriveEventsCheck)
DM_FORWARD(OnDoDvdDriveEventsCheck, DoDvdDriveEventsCheck)
DM_FORWARD(OnSuspendDvdDriveEventsCheck, SuspendDvdDriveEventsCheck)
DM_FORWARD(OnResumeDvdDriveEventsCheck, ResumeDvdDriveEventsCheck)
#undef DM_FORWARD
