/*
 * Runs a movie reader as a state machine on its own thread. Control posts a command, the table in
 * Machine picks a handler by command and mode, and the result goes back through Callback with the
 * command as its id. Between commands the step of the current mode works: ModeRunProcess reads on,
 * and ModeSuspendProcess waits until reading may resume. Derived readers supply the work in hooks
 * such as Ready, Run, ReadMovie and Stop, while the handlers here keep drive access, movie play
 * and mode changes in order around them. Terminate has to run before destruction, since it joins
 * the thread.
 */
#include "mpr/filter/read/base/base_movie_reader_filter.h"

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/utils/mpr_log.h"

namespace {

constexpr UInt32 kBaserTrace = 2;
constexpr UInt32 kBaserError = 0x10;

// Carries two free values; baser_error below instead splits a 32-bit code into its upper and lower
// 16 bits, so 0x12345678 is logged as 0x1234 and 0x5678.
void baser_trace(UInt32 sub, UInt32 a, UInt32 b) {
    log::Put(kBaserTrace, BaseMovieReaderFilter::kLogMain, sub, a, b, 0);
}

void baser_error(UInt32 sub, UInt32 code, UInt32 site) {
    log::Put(kBaserError, BaseMovieReaderFilter::kLogMain, sub, code >> 16, code & 0xFFFF, site);
}

}  // namespace

BaseMovieReaderFilter::BaseMovieReaderFilter(const BaseMovieReaderInitParam* p, ThreadInfo::Tid tid)
    : BaseThreadFilter(tid, 1, 4), mp_dfs(nullptr), m_editDivideEntryId(), m_threadEnded(false),
      m_pausePrevMode(MODE_RUN), m_readEnd(false), m_readErrorStop(false), m_readPerformance(-1),
      mp_driveMonitor(nullptr), m_execMode(0), m_dubbingCancel(false), m_dubbingCancelEnd(false),
      m_commandWaitTime(1000), mb_suspendPending(false), mb_cancelEndSent(false) {
    // A null parameter block is accepted: the reader then has no file system, no drive monitor and
    // exec mode 0, in which dubbing cancel is refused.
    if (p != nullptr) {
        mp_dfs = p->p_dfs;
        mp_driveMonitor = p->p_driveMonitor;
        m_execMode = p->execMode;
    }
    // Mode and wait time must be set before StartThread, as the loop reads both. In MODE_STOP the
    // loop waits without limit, so no reading step runs until a command arrives.
    m_filterState = MODE_STOP;
    UInt8 wait = 0;
    // The setting is one byte in steps of 10 ms: 5 gives 50 ms and 255 gives 2,550 ms. If it
    // cannot be read, the wait is 1,000 ms.
    m_commandWaitTime = BackupLib::GetEepData(kCommandWaitItem, 1, &wait) == 0 ? Int32{wait} * 10 : 1000;
    BaseMovieReaderMcmd::m_dbg.LogDec("commandWaitTime = ", static_cast<UInt32>(m_commandWaitTime));
    StartThread();
    BaseMovieReaderMcmd::mp_reader = this;
    baser_trace(0x1101, 0, 0);
}

BaseMovieReaderFilter::~BaseMovieReaderFilter() {
    // The shared pointer is cleared only while it still names this reader, so that destroying an
    // older one does not unhook a reader created after it.
    if (BaseMovieReaderMcmd::mp_reader == this) BaseMovieReaderMcmd::mp_reader = nullptr;
    baser_trace(0x1102, 0, 0);
}

// ---- posting and answering --------------------------------------------------------------------

UInt32 BaseMovieReaderFilter::Control(UInt32 command) {
    // A return of 0 means only that the command was queued. Its outcome arrives later from the
    // reader thread through Callback; LOCAL_CMD_TERMINATE is the exception and gets no answer.
    baser_trace(0x1103, command, 0);
    if (!SetCommand(command, kWaitForever)) {
        ReportError(0x1201, "SetCommand()", ER_CONTROL);
        return ER_CONTROL;
    }
    return 0;
}

UInt32 BaseMovieReaderFilter::SetEditDivideEntryId(const pub_EntryId::EntryId* p_entryId) {
    // A null pointer leaves the stored id as it was and still returns 0.
    if (p_entryId != nullptr) m_editDivideEntryId = *p_entryId;
    return 0;
}

// Joins the thread before the derived parts and the base go away.
void BaseMovieReaderFilter::Terminate() {
    // If the thread has already ended there is nobody to take the command, and only the join is
    // left. Otherwise the post is tried up to 12 times with 100 ms between tries, at most 1.1 s of
    // sleeping, with none after the last try.
    if (!m_threadEnded) {
        bool posted = false;
        for (int i = 0; i < 12 && !posted; ++i) {
            posted = Control(LOCAL_CMD_TERMINATE) == 0;
            if (!posted && i + 1 < 12) Sleep(100);
        }
        if (!posted) ReportError(0x1203, "Control( LOCAL_CMD_TERMINATE ) Retry Over !", ER_CONTROL);
    }
    JoinThread();
}

// Answers a command: the id is the command itself and the payload its 32-bit result. SendEvent
// below uses the same path for news that no command asked for, with an event number as the id.
void BaseMovieReaderFilter::CallCallback(UInt32 id, UInt32 result) {
    BaseMovieReaderMcmd::m_msg.PutTag();
    BaseMovieReaderMcmd::m_msg.PutStr("Callback ");
    PutCommandName(BaseMovieReaderMcmd::m_msg, id);
    BaseMovieReaderMcmd::m_msg.PutStr(" : 0x");
    BaseMovieReaderMcmd::m_msg.PutHexLn(8, result);
    baser_trace(0x1112, id, result);
    UInt32 param = result;
    Callback(id, &param, sizeof param, false);
}

void BaseMovieReaderFilter::SendEvent(UInt32 event, UInt32 value) {
    BaseMovieReaderMcmd::m_msg.PutTag();
    BaseMovieReaderMcmd::m_msg.PutStr("Event 0x");
    BaseMovieReaderMcmd::m_msg.PutHex(4, event);
    BaseMovieReaderMcmd::m_msg.PutStr(" : 0x");
    BaseMovieReaderMcmd::m_msg.PutHexLn(8, value);
    UInt32 param = value;
    Callback(event, &param, sizeof param, false);
}

// Writes to the error channel and the log only. Where the owner has to learn of a failure, the
// caller also sends EVT_ERROR or returns the code as the command's answer. The low byte of the
// site is logged again as the last value, for example 0x04 for 0x1404.
void BaseMovieReaderFilter::ReportError(UInt32 site, const char* what, UInt32 code) {
    BaseMovieReaderMcmd::m_err.PutTag();
    BaseMovieReaderMcmd::m_err.PutStrLn(what);
    BaseMovieReaderMcmd::m_err.PutTag();
    BaseMovieReaderMcmd::m_err.PutStr("    ErrCd : ");
    BaseMovieReaderMcmd::m_err.PutHexLn(8, code);
    baser_error(site, code, site & 0xFF);
}

UInt32 BaseMovieReaderFilter::SetMode(UInt32 mode) {
    // Setting the present mode again does nothing. This also keeps a repeated MODE_PAUSE from
    // overwriting m_pausePrevMode with MODE_PAUSE, which would lose the mode to return to.
    if (mode == m_filterState) return 0;
    // The mode left behind tells the later handlers whether a paused reader still holds drive
    // access (MODE_RUN) or has given it up (MODE_SUSPEND).
    if (mode == MODE_PAUSE) m_pausePrevMode = m_filterState;
    BaseMovieReaderMcmd::m_stt.PutTag();
    BaseMovieReaderMcmd::m_stt.PutStr(ModeName(m_filterState));
    BaseMovieReaderMcmd::m_stt.PutStr(" -> ");
    BaseMovieReaderMcmd::m_stt.PutStrLn(ModeName(mode));
    baser_trace(0x1114, m_filterState, mode);
    m_filterState = mode;
    return 0;
}

// Tells the loop how long to wait for a command before the next step. While reading it is 0, so
// commands are only polled between reads; with a Suspend still pending, the command wait spaces
// out the retries.
int BaseMovieReaderFilter::GetCommandWaitTime() const {
    switch (m_filterState) {
        case MODE_RUN:
        case MODE_DUBBING_CANCEL: return mb_suspendPending ? m_commandWaitTime : 0;
        // A wait of 0 would poll the consumers without a pause and take the processor from
        // the very threads that drain them: a suspended reader looks again after 10 ms at least.
        case MODE_SUSPEND:
            // After a read end or an error stop, ModeSuspendProcess has nothing left to do, so the
            // thread sleeps until a command comes.
            return !m_readEnd && !m_readErrorStop ? (m_commandWaitTime > 0 ? m_commandWaitTime : 10) : kWaitForever;
        default: return kWaitForever;
    }
}

// ---- drive monitor ------------------------------------------------------------------------------

UInt32 BaseMovieReaderFilter::AccessOn() {
    // A reader without a drive monitor counts as successful here and in the three functions below,
    // so the handlers need no null checks of their own.
    if (mp_driveMonitor == nullptr || mp_driveMonitor->StartAccess() == 0) return 0;
    ReportError(0x1503, "mp_driveMonitor->StartAccess()", ER_START_ACCESS);
    return ER_START_ACCESS;
}

UInt32 BaseMovieReaderFilter::AccessOff() {
    if (mp_driveMonitor == nullptr || mp_driveMonitor->StopAccess() == 0) return 0;
    ReportError(0x1504, "mp_driveMonitor->StopAccess()", ER_STOP_ACCESS);
    return ER_STOP_ACCESS;
}

// Movie play is held longer than access: CmdRun starts it, the handlers keep it through suspend
// and pause, and CmdStop or CmdReadyFromPause ends it.
UInt32 BaseMovieReaderFilter::PlayOn() {
    if (mp_driveMonitor == nullptr || mp_driveMonitor->StartMoviePlay() == 0) return 0;
    ReportError(0x1501, "mp_driveMonitor->StartMoviePlay()", ER_START_MOVIE_PLAY);
    return ER_START_MOVIE_PLAY;
}

UInt32 BaseMovieReaderFilter::PlayOff() {
    if (mp_driveMonitor == nullptr || mp_driveMonitor->StopMoviePlay() == 0) return 0;
    ReportError(0x1502, "mp_driveMonitor->StopMoviePlay()", ER_STOP_MOVIE_PLAY);
    return ER_STOP_MOVIE_PLAY;
}

// ---- default operations -------------------------------------------------------------------------

UInt32 BaseMovieReaderFilter::Ready() { return 0; }
// A reader that does not override this cannot go from pause to ready: CmdReadyFromPause passes the
// error on and the mode stays MODE_PAUSE.
UInt32 BaseMovieReaderFilter::ReadyFromPause() { return ER_INVALID_MODE; }
UInt32 BaseMovieReaderFilter::Cancel() { return 0; }
UInt32 BaseMovieReaderFilter::Run() { return 0; }
UInt32 BaseMovieReaderFilter::Stop() { return 0; }
UInt32 BaseMovieReaderFilter::Pause() { return 0; }
UInt32 BaseMovieReaderFilter::PauseRelease() { return 0; }
UInt32 BaseMovieReaderFilter::DubbingCancel() { return 0; }

// Makes the same monitor call as AccessOff but without a report, because the callers report the
// failure under their own site number. Resume does likewise.
UInt32 BaseMovieReaderFilter::Suspend() {
    if (mp_driveMonitor != nullptr && mp_driveMonitor->StopAccess() != 0) return ER_STOP_ACCESS;
    return 0;
}

UInt32 BaseMovieReaderFilter::Resume() {
    if (mp_driveMonitor != nullptr && mp_driveMonitor->StartAccess() != 0) return ER_START_ACCESS;
    return 0;
}

UInt32 BaseMovieReaderFilter::GetEditDivideInfo(bool* pb_protect) {
    if (pb_protect != nullptr) *pb_protect = false;
    return ER_INVALID_MODE;
}

// ---- thread body --------------------------------------------------------------------------------

const FilterMachine<BaseMovieReaderFilter>& BaseMovieReaderFilter::Machine() {
    using M = FilterMachine<BaseMovieReaderFilter>;
    using F = BaseMovieReaderFilter;
// Rows that use this have false in the last column, since InvalidCommand sends the answer itself.
// The 0 returned is not the result the sender sees.
auto invalid = [](F& f, UInt32 command) {
        f.InvalidCommand(command);
        return UInt32{0};
    };
    // A kAnyState row also covers the modes named in the other rows of its command, so keep it
    // behind them. Most handlers stay at kSameState because they call SetMode themselves, and only
    // on success; a failed command leaves the mode unchanged. A null handler with true in the last
    // column just answers success, as for CMD_STOP when already stopped.
    static const M::Transition kTransitions[] = {
        {CMD_READY, M::In(MODE_STOP), [](F& f, UInt32) { return f.CmdReadyFromStop(); }, M::kSameState, true},
        {CMD_READY, M::In(MODE_PAUSE), [](F& f, UInt32) { return f.CmdReadyFromPause(); }, M::kSameState, true},
        {CMD_READY, M::kAnyState, invalid, M::kSameState, false},
        {CMD_CANCEL, M::In(MODE_READY), [](F& f, UInt32) { return f.CmdCancel(); }, M::kSameState, true},
        {CMD_CANCEL, M::kAnyState, invalid, M::kSameState, false},
        {CMD_RUN, M::In(MODE_READY), [](F& f, UInt32) { return f.CmdRun(); }, M::kSameState, true},
        {CMD_RUN, M::kAnyState, invalid, M::kSameState, false},
        {CMD_STOP, M::In(MODE_STOP), nullptr, M::kSameState, true},
        {CMD_STOP, M::In(MODE_READY), [](F& f, UInt32) { return f.CmdCancel(); }, M::kSameState, true},
        {CMD_STOP, M::In(MODE_RUN, MODE_DUBBING_CANCEL, MODE_SUSPEND, MODE_PAUSE),
         [](F& f, UInt32) { return f.CmdStop(); }, M::kSameState, true},
        {CMD_STOP, M::kAnyState, invalid, M::kSameState, false},
        {CMD_PAUSE, M::In(MODE_RUN, MODE_SUSPEND), [](F& f, UInt32) { return f.CmdPause(); }, M::kSameState, true},
        {CMD_PAUSE, M::In(MODE_PAUSE), nullptr, M::kSameState, true},
        {CMD_PAUSE, M::kAnyState, invalid, M::kSameState, false},
        {CMD_PAUSE_RELEASE, M::In(MODE_PAUSE), [](F& f, UInt32) { return f.CmdPauseRelease(); }, M::kSameState, true},
        {CMD_PAUSE_RELEASE, M::kAnyState, invalid, M::kSameState, false},
        {CMD_CLEAR, M::In(MODE_PAUSE), [](F& f, UInt32) { return f.CmdClear(); }, M::kSameState, true},
        {CMD_CLEAR, M::kAnyState, invalid, M::kSameState, false},
        // Dubbing cancel also asks for the dubbing's exec mode, and answers itself.
        {CMD_DUBBING_CANCEL, M::In(MODE_RUN, MODE_SUSPEND),
         [](F& f, UInt32) {
             f.RecvDubbingCancelCommand();
             return UInt32{0};
         },
         M::kSameState, false},
        {CMD_DUBBING_CANCEL, M::kAnyState, invalid, M::kSameState, false},
        {CMD_GET_EDIT_DIVIDE_INFO, M::kAnyState,
         [](F& f, UInt32) {
             f.RecvGetEditDivideInfoCommand();
             return UInt32{0};
         },
         M::kSameState, false},
        {LOCAL_CMD_TERMINATE, M::In(MODE_STOP), nullptr, MODE_TERMINATE, false},
        {LOCAL_CMD_TERMINATE, M::kAnyState,
         [](F& f, UInt32) {
             // Terminating outside MODE_STOP is reported as an error, yet the row still leads to
             // MODE_TERMINATE, so the thread ends either way.
             f.ReportError(0x1221, "LOCAL_CMD_TERMINATE is invalid command", ER_TERMINATE_NOT_STOP);
             return UInt32{0};
         },
         MODE_TERMINATE, false},
    };
    // The working modes' step a turn; every mode waits for commands as the wait setting says.
    static const M::Step kSteps[] = {
        {MODE_SUSPEND,
         [](F& f) {
             // The wait is asked for after the step, so a mode change or a read end within the
             // step already decides how long the thread sleeps. The other two steps follow the
             // same order.
             f.ModeSuspendProcess();
             return f.GetCommandWaitTime();
         },
         false},
        {MODE_DUBBING_CANCEL,
         [](F& f) {
             f.ModeDubbingCancelProcess();
             return f.GetCommandWaitTime();
         },
         false},
        {MODE_RUN,
         [](F& f) {
             f.ModeRunProcess();
             return f.GetCommandWaitTime();
         },
         false},
        {MODE_TERMINATE, nullptr, true},
    };
    // One table serves all readers. Its functions capture nothing and get the reader as an
    // argument, so no state of a single reader may be kept here.
    static const M kMachine{
        .transitions = kTransitions,
        .steps = kSteps,
        .otherState = [](F& f) { return f.GetCommandWaitTime(); },
        .received =
            [](F& f, UInt32 command) {
                baser_trace(0x1111, command, f.m_filterState);
                BaseMovieReaderMcmd::m_msg.PutTag();
                BaseMovieReaderMcmd::m_msg.PutStr("Receive ");
                PutCommandName(BaseMovieReaderMcmd::m_msg, command);
                BaseMovieReaderMcmd::m_msg.PutCrLf();
            },
        .unknownCommand = [](F& f, UInt32 command) { f.RecvUndefinedCommand(command); },
        .enter = [](F& f, UInt32 state) { f.SetMode(state); },
        .answer = [](F& f, UInt32 command, UInt32 result) { f.CallCallback(command, result); },
        .ended =
            [](F& f) {
                // Runs on the way out of the machine. m_threadEnded is set after Clear, and from
                // then on Terminate no longer posts a command.
                UInt32 rc = f.Clear();
                if (rc != 0) f.ReportError(0x1307, "Clear() is failed", rc);
                baser_trace(0x1113, rc, 0);
                f.m_threadEnded = true;
                return rc;
            },
    };
    return kMachine;
}

UInt32 BaseMovieReaderFilter::Main() { return RunMachine(Machine()); }

// A read end whose Suspend failed: only Suspend is tried again. True while it still fails.
bool BaseMovieReaderFilter::RetryPendingSuspend() {
    if (!mb_suspendPending) return false;
    UInt32 rc = Suspend();
    if (rc != 0) {
        // A repeated failure is only logged. ModeRunProcess has already sent EVT_ERROR for the
        // first one, so the owner is not flooded while the retries go on.
        baser_error(0x1402, rc, 5);
        return true;
    }
    mb_suspendPending = false;
    SetMode(MODE_SUSPEND);
    return false;
}

// One turn does a single thing: retry a pending Suspend, go to suspend, or call ReadMovie once.
// Commands can thus be served between reads. ModeDubbingCancelProcess calls it too, so
// m_filterState need not be MODE_RUN here.
void BaseMovieReaderFilter::ModeRunProcess() {
    if (mb_suspendPending) {
        RetryPendingSuspend();
        return;
    }
    bool needSuspend = false;
    UInt32 rc = CheckNeedToSuspend(&needSuspend);
    if (rc != 0) {
        // This flag keeps ModeSuspendProcess from resuming after the error. It stays set until
        // CmdStop, CmdReadyFromPause or a pause release with a new read attribute clears it.
        m_readErrorStop = true;
        ReportError(0x1404, "CheckNeedToSuspend() is failed", rc);
        SendEvent(EVT_ERROR, rc);
        UInt32 s = Suspend();
        if (s != 0) {
            ReportError(0x1402, "Suspend() is failed", s);
            SendEvent(EVT_ERROR, s);
        }
        SetMode(MODE_SUSPEND);
        return;
    }
    if (needSuspend) {
        BaseMovieReaderMcmd::m_dbg.Log("needSuspend == true");
        // A wanted suspend sends no event and leaves m_readErrorStop clear, so reading resumes
        // once CheckNeedToResume agrees. Only a failing Suspend turns it into an error stop.
        UInt32 s = Suspend();
        if (s != 0) {
            m_readErrorStop = true;
            ReportError(0x1402, "Suspend() is failed", s);
            SendEvent(EVT_ERROR, s);
        }
        SetMode(MODE_SUSPEND);
        return;
    }
    bool readEnd = false;
    Int32 performance = -1;
    rc = ReadMovie(&readEnd, &performance);
    if (rc != 0) {
        m_readErrorStop = true;
        ReportError(0x1406, "ReadMovie() is failed", rc);
        SendEvent(EVT_ERROR, rc);
        UInt32 s = Suspend();
        if (s != 0) {
            ReportError(0x1402, "Suspend() is failed", s);
            SendEvent(EVT_ERROR, s);
        }
        SetMode(MODE_SUSPEND);
        return;
    }
    // A value of -2 leaves the last figure alone, and others are sent only when they change.
    // Starting from -1, the results 3, 3, -2, 3 give a single event with 3.
    if (performance != -2 && performance != m_readPerformance) {
        BaseMovieReaderMcmd::m_dbg.LogDec("readPerformance = ", static_cast<UInt32>(performance));
        baser_trace(0x1122, static_cast<UInt32>(m_readPerformance), static_cast<UInt32>(performance));
        m_readPerformance = performance;
        SendEvent(EVT_READ_PERFORMANCE, static_cast<UInt32>(performance));
    }
    if (readEnd) {
        BaseMovieReaderMcmd::m_dbg.Log("readEnd == true");
        m_readEnd = true;
        // During a dubbing cancel in exec mode 1 the plain end event is held back, because
        // ModeDubbingCancelProcess announces the end with EVT_DUBBING_CANCEL_END.
        if (!(m_execMode == 1 && m_filterState == MODE_DUBBING_CANCEL)) {
            baser_trace(0x1121, 0, 0);
            SendEvent(EVT_READ_END, 0);
        }
        UInt32 s = Suspend();
        if (s == 0) {
            SetMode(MODE_SUSPEND);
        } else {
            // The end is reported once; Suspend alone is retried after each command wait.
            ReportError(0x1402, "Suspend() is failed", s);
            SendEvent(EVT_ERROR, s);
            // The mode is left as it is, so the next turn comes back here and goes to
            // RetryPendingSuspend. Without the flag that turn would call ReadMovie again past the
            // end.
            mb_suspendPending = true;
        }
    }
}

void BaseMovieReaderFilter::ModeSuspendProcess() {
    if (m_readEnd || m_readErrorStop) return;
    bool needResume = false;
    UInt32 rc = CheckNeedToResume(&needResume);
    if (rc != 0) {
        // From here the wait becomes unlimited and the check is not repeated, so the error is sent
        // once.
        m_readErrorStop = true;
        ReportError(0x1405, "CheckNeedToResume() is failed", rc);
        SendEvent(EVT_ERROR, rc);
        return;
    }
    if (!needResume) return;
    rc = Resume();
    if (rc != 0) {
        // Unlike a failed check, a failed Resume does not set m_readErrorStop: the reader stays
        // suspended and tries again after the next wait, with an event for each failure.
        ReportError(0x1403, "Resume() is failed", rc);
        SendEvent(EVT_ERROR, rc);
        return;
    }
    // A reader suspended in the middle of a dubbing cancel goes back to that mode and not to plain
    // running; otherwise the cancel's end event would not be sent.
    SetMode(m_dubbingCancel ? MODE_DUBBING_CANCEL : MODE_RUN);
}

void BaseMovieReaderFilter::ModeDubbingCancelProcess() {
    if (mb_suspendPending)
        RetryPendingSuspend();
    else if (m_readEnd || m_readErrorStop)
        SetMode(MODE_SUSPEND);
    else
        ModeRunProcess();
    // Tested after the step, so an end reached in this very turn is announced at once. It also
    // covers a cancel that arrives when the movie had already been read to its end: the step only
    // returns to MODE_SUSPEND, and the event still goes out. mb_cancelEndSent limits it to one per
    // cancel.
    if (m_readEnd && !mb_cancelEndSent) {
        mb_cancelEndSent = true;
        baser_trace(0x1123, 0, 0);
        FlagResult end{0, m_dubbingCancelEnd ? UInt8{1} : UInt8{0}, {0, 0, 0}};
        Callback(EVT_DUBBING_CANCEL_END, &end, sizeof end, false);
    }
}

// ---- command handlers ---------------------------------------------------------------------------

void BaseMovieReaderFilter::InvalidCommand(UInt32 command) {
    // Refuses a command the present mode does not allow: it logs the command's low byte within the
    // site number together with the mode, and answers ER_INVALID_MODE. The mode does not change.
    BaseMovieReaderMcmd::m_err.PutTag();
    PutCommandName(BaseMovieReaderMcmd::m_err, command);
    BaseMovieReaderMcmd::m_err.PutStrLn(" is invalid command");
    BaseMovieReaderMcmd::m_err.PutTag();
    BaseMovieReaderMcmd::m_err.PutStr("    ErrCd : ");
    BaseMovieReaderMcmd::m_err.PutHexLn(8, ER_INVALID_MODE);
    baser_error(0x1210 + (command & 0xFF), ER_INVALID_MODE, m_filterState);
    CallCallback(command, ER_INVALID_MODE);
}

// Drive access is held only around Ready, so a ready reader holds none. AccessOff runs even when
// Ready fails, and its error then replaces Ready's in the answer.
UInt32 BaseMovieReaderFilter::CmdReadyFromStop() {
    UInt32 rc = Clear();
    if (rc != 0) {
        ReportError(0x1307, "Clear() is failed", rc);
    } else if ((rc = AccessOn()) == 0) {
        rc = Ready();
        if (rc != 0) ReportError(0x1301, "Ready() is failed", rc);
        UInt32 off = AccessOff();
        if (off != 0) rc = off;
        if (rc == 0) SetMode(MODE_READY);
    }
    return rc;
}

UInt32 BaseMovieReaderFilter::CmdReadyFromPause() {
    UInt32 rc = 0;
    bool accessHere = false;
    // A reader paused while suspended has given up its access and must take it for ReadyFromPause;
    // one paused while running still has it.
    if (m_pausePrevMode == MODE_SUSPEND) {
        rc = AccessOn();
        accessHere = rc == 0;
    }
    if (rc == 0) {
        rc = ReadyFromPause();
        if (rc != 0) ReportError(0x1301, "ReadyFromPause() is failed", rc);
        // On success access is released whoever took it. On failure only access taken here goes
        // back, so a reader paused from MODE_RUN stays paused with its access intact.
        if (rc == 0 || accessHere) {
            UInt32 off = AccessOff();
            if (off != 0 && rc == 0) rc = off;
        }
        if (rc == 0) {
            // A ready reader holds no movie play either.
            rc = PlayOff();
        }
        if (rc == 0) {
            m_readEnd = false;
            m_readErrorStop = false;
            mb_suspendPending = false;
            SetMode(MODE_READY);
        }
    }
    return rc;
}

// Also serves CMD_STOP in MODE_READY. There is neither access nor movie play to give back, because
// both handlers that lead to MODE_READY release them first.
UInt32 BaseMovieReaderFilter::CmdCancel() {
    UInt32 rc = Cancel();
    if (rc != 0)
        ReportError(0x1302, "Cancel() is failed", rc);
    else
        SetMode(MODE_STOP);
    return rc;
}

UInt32 BaseMovieReaderFilter::CmdRun() {
    // Access is taken for Run, released, and taken again once movie play has started, so MODE_RUN
    // is entered holding both. The mode changes only if the whole chain succeeds.
    UInt32 rc = AccessOn();
    if (rc == 0) {
        rc = Run();
        if (rc != 0) ReportError(0x1303, "Run() is failed", rc);
        UInt32 off = AccessOff();
        if (off != 0 && rc == 0) rc = off;
    }
    if (rc == 0) rc = PlayOn();
    // If the second access fails, movie play is taken back so that a refused CMD_RUN does not
    // leave it on.
    if (rc == 0 && AccessOn() != 0) {
        PlayOff();
        rc = ER_START_ACCESS;
    }
    if (rc == 0) SetMode(MODE_RUN);
    return rc;
}

UInt32 BaseMovieReaderFilter::CmdStop() {
    UInt32 mode = m_filterState;
    UInt32 rc = 0;
    // A suspended reader, or one paused from suspend, holds no access. It takes it here so that
    // Stop runs with access held and the AccessOff below has something to release. From MODE_RUN
    // the order is Stop, AccessOff, PlayOff; from MODE_SUSPEND an AccessOn comes first.
    bool suspended = mode == MODE_SUSPEND || (mode == MODE_PAUSE && m_pausePrevMode == MODE_SUSPEND);
    // A reader whose pending Suspend has not gone through still holds its access.
    if (suspended) rc = AccessOn();
    if (rc == 0) {
        rc = Stop();
        if (rc != 0) {
            ReportError(0x1304, "Stop() is failed", rc);
            // After a failed Stop only the access taken above is returned. A reader that was
            // running keeps its own, as its mode does not change.
            if (suspended && AccessOff() != 0) rc = ER_STOP_ACCESS;
        }
    }
    if (rc == 0) rc = AccessOff();
    if (rc == 0) rc = PlayOff();
    // The flags are cleared only when each step succeeded, so the next run starts without an old
    // read end, error stop or cancel.
    if (rc == 0) {
        m_readEnd = false;
        m_readErrorStop = false;
        m_dubbingCancel = false;
        m_dubbingCancelEnd = false;
        mb_suspendPending = false;
        SetMode(MODE_STOP);
    }
    return rc;
}

// Access is left as it is: held when pausing from MODE_RUN, not held from MODE_SUSPEND. SetMode
// notes which case applies for the handlers that leave the pause.
UInt32 BaseMovieReaderFilter::CmdPause() {
    UInt32 rc = Pause();
    if (rc != 0)
        ReportError(0x1305, "Pause() is failed", rc);
    else
        SetMode(MODE_PAUSE);
    return rc;
}

UInt32 BaseMovieReaderFilter::CmdPauseRelease() {
    UInt32 rc = 0;
    bool newAttribute = false;
    bool accessHere = false;
    // Only a reader paused from suspend asks for a new read attribute. If there is one, reading
    // starts afresh, so access is taken and the old end and error flags are dropped. If not, the
    // reader goes back to waiting in MODE_SUSPEND.
    if (m_pausePrevMode == MODE_SUSPEND) {
        rc = CheckNewReadAttribute(&newAttribute);
        if (rc != 0) {
            ReportError(0x1401, "CheckNewReadAttribute() is failed", rc);
            return rc;
        }
        if (newAttribute) {
            rc = AccessOn();
            if (rc != 0) return rc;
            accessHere = true;
        }
    }
    rc = PauseRelease();
    if (rc != 0) {
        ReportError(0x1306, "PauseRelease() is failed", rc);
        if (accessHere) AccessOff();
        return rc;
    }
    if (m_pausePrevMode == MODE_SUSPEND && newAttribute) {
        m_readEnd = false;
        m_readErrorStop = false;
        mb_suspendPending = false;
        SetMode(MODE_RUN);
    } else {
        // The flags are left alone here. A reader paused with a Suspend still pending returns to
        // MODE_RUN and carries on with the retries.
        SetMode(m_pausePrevMode);
    }
    return 0;
}

// Allowed only in MODE_PAUSE, and the reader stays paused whatever the result.
UInt32 BaseMovieReaderFilter::CmdClear() {
    UInt32 rc = Clear();
    if (rc != 0) ReportError(0x1307, "Clear() is failed", rc);
    return rc;
}

void BaseMovieReaderFilter::RecvDubbingCancelCommand() {
    // InvalidCommand has already sent the answer, so this path must return before the CallCallback
    // at the end, or the sender would get two.
    if (m_execMode != 1) {
        InvalidCommand(CMD_DUBBING_CANCEL);
        return;
    }
    // A suspended reader that will read on takes its access again, as a resume does, so
    // that the reading steps and the Suspend at the read end find it held.
    bool accessHere = false;
    UInt32 rc = 0;
    // After a read end or an error stop nothing more is read, so access is not taken;
    // ModeDubbingCancelProcess would only go back to MODE_SUSPEND and leave it held.
    if (m_filterState == MODE_SUSPEND && !m_readEnd && !m_readErrorStop) {
        rc = AccessOn();
        accessHere = rc == 0;
    }
    if (rc == 0) {
        rc = DubbingCancel();
        if (rc != 0) {
            ReportError(0x1308, "DubbingCancel() is failed", rc);
            if (accessHere) AccessOff();
        } else {
            m_dubbingCancel = true;
            // Cleared for each accepted cancel, so that its end event can be sent even if an
            // earlier cancel already had one.
            mb_cancelEndSent = false;
            SetMode(MODE_DUBBING_CANCEL);
        }
    }
    CallCallback(CMD_DUBBING_CANCEL, rc);
}

// The answer carries a flag beside the result, so it cannot go through CallCallback, which sends a
// bare 32-bit value. The three trailing bytes are set to zero so that the whole structure has
// defined contents.
void BaseMovieReaderFilter::RecvGetEditDivideInfoCommand() {
    bool protect = false;
    UInt32 rc = GetEditDivideInfo(&protect);
    FlagResult answer{rc, protect ? UInt8{1} : UInt8{0}, {0, 0, 0}};
    baser_trace(0x1112, CMD_GET_EDIT_DIVIDE_INFO, rc);
    Callback(CMD_GET_EDIT_DIVIDE_INFO, &answer, sizeof answer, false);
}

void BaseMovieReaderFilter::RecvUndefinedCommand(UInt32 command) {
    // An unknown command is still answered, so the sender gets a result for it as well.
    ReportError(0x1202, "Undefined command", ER_UNDEFINED_COMMAND);
    CallCallback(command, ER_UNDEFINED_COMMAND);
}

// ---- names ----------------------------------------------------------------------------------------

const char* BaseMovieReaderFilter::ModeName(UInt32 mode) {
    // The names are picked by number, so their order must match the values of the MODE constants,
    // with MODE_TERMINATE last. Larger values give null.
    static const char* const kNames[] = {"MODE_STOP",  "MODE_READY",          "MODE_RUN",      "MODE_SUSPEND",
                                         "MODE_PAUSE", "MODE_DUBBING_CANCEL", "MODE_TERMINATE"};
    return mode <= MODE_TERMINATE ? kNames[mode] : nullptr;
}

const char* BaseMovieReaderFilter::CommandName(UInt32 command) {
    switch (command) {
        case CMD_READY: return "CMD_READY";
        case CMD_CANCEL: return "CMD_CANCEL";
        case CMD_RUN: return "CMD_RUN";
        case CMD_STOP: return "CMD_STOP";
        case CMD_PAUSE: return "CMD_PAUSE";
        case CMD_PAUSE_RELEASE: return "CMD_PAUSE_RELEASE";
        case CMD_CLEAR: return "CMD_CLEAR";
        case CMD_DUBBING_CANCEL: return "CMD_DUBBING_CANCEL";
        case LOCAL_CMD_TERMINATE: return "LOCAL_CMD_TERMINATE";
        // Null marks a command with no name here; PutCommandName then prints CMD_UNKNOWN with the
        // number in eight hex digits.
        default: return nullptr;
    }
}

void BaseMovieReaderFilter::PutCommandName(const MonCtrl& channel, UInt32 command) {
    const char* name = CommandName(command);
    if (name != nullptr) {
        channel.PutStr(name);
        return;
    }
    channel.PutStr("CMD_UNKNOWN(");
    channel.PutHex(8, command);
    channel.PutStr(")");
}
