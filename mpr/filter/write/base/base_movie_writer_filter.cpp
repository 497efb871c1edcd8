/*
 * Runs the writing side of a movie recording as a command-driven thread. Callers post commands
 * with Control(), the thread takes them one by one through the table in Machine(), and the
 * handlers check m_filterState, act and answer through the callback. The unit writer and the
 * thumbnail registration report from static callbacks that store the result in a member and post a
 * local event, so the follow-up work runs on this thread; the file creator's callback goes
 * straight to FileCreatorEvent(). The ring buffer is shared with the unit writer, and
 * container-specific steps are hooks with harmless defaults that a derived writer replaces.
 */
#include "mpr/filter/write/base/base_movie_writer_filter.h"

#include <cstring>
#include <new>

#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/remcap/base_dcf_remcap.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/filter/copy/dub_progress.h"
#include "mpr/filter/write/base/base_movie_writer_mon.h"
#include "mpr/filter/write/base/file_creator/base/base_file_creator.h"
#include "mpr/filter/write/base/register_avi_thumbnail/base/base_register_avi_thumbnail.h"
#include "mpr/filter/write/base/write_recording_unit/write_recording_unit.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_msgq.h"

#include "mpr/filter/write/base/base_movie_writer_local.h"

// A null p is accepted: the members are then set from a zeroed parameter block, which gives an
// empty ring, no file system, no drive monitor and no remaining-capacity object. The later code
// therefore tests mp_dfs, mp_driveMonitor and mp_remcap before using them.
BaseMovieWriterFilter::BaseMovieWriterFilter(const BaseMovieWriterInitParam* p, ThreadInfo::Tid tid,
                                             ThreadInfo::Tid writeRecordingUnitTid,
                                             ThreadInfo::Tid registerAviThumbnailTid, ThreadInfo::Tid fileCreatorTid)
    : BaseThreadFilter(tid, 30, 4), m_mediumClass(0), mp_dfs(nullptr), mp_streamBuffer(nullptr),
      mb_threadEnd(false), m_recordingLine(0), m_recStartCount(0), mb_stopRequest(false),
      mb_forceStopRequest(false), mp_rsvRecUnitQueue(nullptr), m_rsvRecUnitTotalSize(0),
      m_recentRecUnitAddress(nullptr), m_recentRecUnitSize(0), mp_fileHandleQueue(nullptr),
      mp_contentInfoQueue(nullptr), m_registReadyCount(0), mp_aviThumbnailQueue(nullptr), mp_faceInfoQueue(nullptr),
      m_recFileSize(0), mp_writeRecordingUnit(nullptr), m_writeRequest(0), m_writeError(0), m_writePauseError(0),
      m_writePauseReleaseError(0), m_wroteSize(0), m_registerAviThumbnailTid(registerAviThumbnailTid),
      mp_registerAviThumbnail(nullptr), m_registerRequest(0), m_registerError(0), m_recRemainStatus(ER_NO_REC_REMAIN),
      m_writeRemainSize(0), m_remainCalcInfo(), mb_remainCalcInfoValid(false), m_movRecCount(0), m_accessCount(0),
      mb_disableHRec(false), m_bufferAlign(1), mb_needAlign(true), mp_driveMonitor(nullptr), mp_remcap(nullptr),
      mb_openFileForHddRec(false), m_stopWatch(), m_recRemainCount(kMovwRecRemainPasses),
      m_inhibitWriteStillBufSize(0), m_execMode(0), m_pseudoLastState(0), mb_divideRefused(false),
      m_fileCreatorTid(fileCreatorTid), mp_fileCreator(nullptr), mp_subFilterQueue(new MprUtil_MsgQueue(1, 4)),
      m_subFilterData(0), mb_buffOverLocked(false), mb_flushIfoLocked(false), mb_recRemainValid(false) {
    BaseMovieWriterInitParam init{};
    BaseMovieWriterMon::TraceText(BaseMovieWriterMon::CH_DBG, kMovwKind, kMovwFormat, "--- InitParam ---");
    if (p == nullptr) {
        BaseMovieWriterMon::TraceText(BaseMovieWriterMon::CH_DBG, kMovwKind, kMovwFormat, "  + p_initParam == NULL");
    } else {
        init = *p;
        // The trace prints 32-bit words, so on a 64-bit build the pointers in this dump show just
        // their low half.
        movw_dbg_hex("  + streamBufferTopAddress       : 0x",
                     static_cast<UInt32>(reinterpret_cast<uintptr_t>(p->streamBufferTopAddress)));
        movw_dbg_hex("  + streamBufferSize             : 0x", p->streamBufferSize);
        movw_dbg_hex("  + streamBufferAlignmentSize    : 0x", p->streamBufferAlignmentSize);
        movw_dbg_hex("  + blockSizeOfWriting           : 0x", p->blockSizeOfWriting);
        movw_dbg_hex("  + alignmentSizeOfWriting       : 0x", p->alignmentSizeOfWriting);
        movw_dbg_hex("  + b_enableUnderAlignmentSize   : 0x", p->b_enableUnderAlignmentSize);
        movw_dbg_hex("  + intervalWriteAndFlush        : 0x", p->intervalWriteAndFlush);
        movw_dbg_hex("  + p_dfs                        : 0x",
                     static_cast<UInt32>(reinterpret_cast<uintptr_t>(p->p_dfs)));
        movw_dbg_hex("  + p_driveMonitor               : 0x",
                     static_cast<UInt32>(reinterpret_cast<uintptr_t>(p->p_driveMonitor)));
        movw_dbg_hex("  + p_remcap                     : 0x",
                     static_cast<UInt32>(reinterpret_cast<uintptr_t>(p->p_remcap)));
        movw_dbg_hex("  + b_openFileForHddRec          : 0x", p->b_openFileForHddRec);
        movw_dbg_hex("  + inhibitWriteStillBufSize     : 0x", p->inhibitWriteStillBufSize);
        movw_dbg_hex("  + execMode                     : 0x", p->execMode);
    }
    m_filterState = MODE_STOP;
    // The ring length is rounded down to a multiple of the alignment: 1000 bytes with an alignment
    // of 512 gives 1000 / 512 * 512 = 512. An alignment of 0 becomes 1 so that the division is
    // defined, and a null buffer address forces the length to 0 whatever size was given.
    UInt32 align = init.streamBufferAlignmentSize != 0 ? init.streamBufferAlignmentSize : 1;
    UInt32 ringSize = init.streamBufferTopAddress != nullptr ? init.streamBufferSize / align * align : 0;
    mp_streamBuffer = new RingBuffer(init.streamBufferTopAddress, ringSize);
    // Before the first unit exists, the most recent unit is the top of the ring with size 0, so
    // NotifyRecRemain() has a valid place to count from.
    m_recentRecUnitAddress = init.streamBufferTopAddress;
    mp_rsvRecUnitQueue = new BaseMovieWriterQueue<RecUnitInfo>(kMovwRsvCapacity);
    mp_fileHandleQueue = new BaseMovieWriterQueue<void*>(2);
    mp_contentInfoQueue = new BaseMovieWriterQueue<ContentInfo>(60);
    mp_aviThumbnailQueue = new BaseMovieWriterQueue<void*>(2);
    mp_faceInfoQueue = new FaceInfoQueue(2, 111);
    // The unit writer receives the same RingBuffer object that this filter owns, not a second view
    // of the memory, so the ring has to outlive it.
    WriteRecordingUnit::WriteRecordingUnitInitParam wru{mp_streamBuffer,
                                                        init.blockSizeOfWriting,
                                                        init.alignmentSizeOfWriting,
                                                        init.b_enableUnderAlignmentSize,
                                                        init.intervalWriteAndFlush,
                                                        init.execMode,
                                                        init.writeStartSize,
                                                        init.writeStartWriteNum};
    mp_writeRecordingUnit = new WriteRecordingUnit(&wru, writeRecordingUnitTid);
    // The first argument comes back as the sender id: 0 here, 1 for the thumbnail registration and
    // 2 for the file creator. Each static callback rejects an id other than its own, so the
    // numbers must be changed in both places.
    mp_writeRecordingUnit->SetCallback(0, &BaseMovieWriterFilter::CallbackFromWriteRecordingUnit, this);
    // Kept at 1 or more because AlignStreamBuffer() uses it as a modulus.
    m_bufferAlign = init.alignmentSizeOfWriting != 0 ? init.alignmentSizeOfWriting : 1;
    mp_dfs = init.p_dfs;
    mp_driveMonitor = init.p_driveMonitor;
    mp_remcap = init.p_remcap;
    mb_openFileForHddRec = init.b_openFileForHddRec;
    m_inhibitWriteStillBufSize = init.inhibitWriteStillBufSize;
    m_execMode = init.execMode;
    // The thread starts after the queues, the ring and the unit writer exist, since its handlers
    // use them as soon as a command arrives. A member set below this line could be read by the
    // thread before it has its value.
    StartThread();
    BaseMovieWriterMon::LogTrace(0x111, 0, 0);
}

// Terminate() comes first because the thread's handlers work with the objects deleted below. The
// unit writer goes before the ring buffer whose pointer it was given.
BaseMovieWriterFilter::~BaseMovieWriterFilter() {
    Terminate();
    delete mp_writeRecordingUnit;
    delete mp_registerAviThumbnail;
    delete mp_fileCreator;
    delete mp_rsvRecUnitQueue;
    delete mp_fileHandleQueue;
    delete mp_contentInfoQueue;
    delete mp_aviThumbnailQueue;
    delete mp_faceInfoQueue;
    delete mp_streamBuffer;
    delete mp_subFilterQueue;
    // The static pointer is cleared just when it names this object, so destroying one writer does
    // not unhook another that has taken its place.
    if (BaseMovieWriterMcmd::mp_movieWriter == this) BaseMovieWriterMcmd::mp_movieWriter = nullptr;
    BaseMovieWriterMon::LogTrace(0x112, 0, 0);
}

// ---- posting, answering and state --------------------------------------------------------------

UInt32 BaseMovieWriterFilter::Control(UInt32 command) {
    // A return of 0 means that the command was queued, not that it succeeded. The outcome arrives
    // later through the callback, sent by the handler on the filter's thread.
    BaseMovieWriterMon::TraceCommandControl(kMovwKind, kMovwFormat, command);
    BaseMovieWriterMon::LogTrace(0x113, command, 0);
    if (!SetCommand(command, kWaitForever)) {
        FLT_ERROR(0x201, "SetCommand() is failed", ER_CONTROL);
        return ER_CONTROL;
    }
    return 0;
}

// Posts the terminate command up to 12 times with a pause between attempts, which makes at most 11
// pauses, and then waits for the thread to end. When the loop has already ended, mb_threadEnd is
// set and posting is skipped, as nobody would take the command; the join is still done. If no
// attempt succeeds the method returns without joining, because the thread would not know that it
// has to stop.
void BaseMovieWriterFilter::Terminate() {
    if (!mb_threadEnd) {
        bool posted = false;
        for (int i = 0; i < 12 && !posted; ++i) {
            posted = Control(LOCAL_CMD_TERMINATE) == 0;
            if (!posted && i + 1 < 12) Sleep(100);
        }
        if (!posted) {
            FLT_ERROR(0x203, "Control( LOCAL_CMD_TERMINATE ) Retry Over !", ER_CONTROL);
            return;
        }
    }
    JoinThread();
}

// State changes go through here so that the trace shows both the old and the new state; the old
// one has to be reported before the assignment.
void BaseMovieWriterFilter::SetState(UInt32 state) {
    BaseMovieWriterMon::TraceState(kMovwKind, kMovwFormat, m_filterState, state);
    BaseMovieWriterMon::LogTrace(0x124, m_filterState, state);
    m_filterState = state;
}

void BaseMovieWriterFilter::SetWriteRequest(UInt32 value) {
    BaseMovieWriterMon::TraceRequestState(kMovwKind, kMovwFormat, "[State][WRU_REQ] ", m_writeRequest, value);
    m_writeRequest = value;
}

void BaseMovieWriterFilter::SetRegisterRequest(UInt32 value) {
    BaseMovieWriterMon::TraceRequestState(kMovwKind, kMovwFormat, "[State][RAT_REQ] ", m_registerRequest, value);
    m_registerRequest = value;
}

// Setting the value it already has returns early, so the trace and the log hold changes and no
// repeats.
void BaseMovieWriterFilter::SetPseudoLastState(UInt32 value) {
    if (value == m_pseudoLastState) return;
    BaseMovieWriterMon::TraceRequestState(kMovwKind, kMovwFormat, "[State][PSEUDO_LAST] ", m_pseudoLastState, value);
    BaseMovieWriterMon::LogTrace(0x126, m_pseudoLastState, value);
    m_pseudoLastState = value;
}

// Hands the result to the callback as one 4-byte word under the command's own number. A callback
// that fails is logged, and the answer is not sent a second time.
void BaseMovieWriterFilter::Answer(UInt32 command, UInt32 result) {
    BaseMovieWriterMon::TraceCommandCallback(kMovwKind, kMovwFormat, command, result);
    BaseMovieWriterMon::LogTrace(0x122, command, result);
    if (Callback(command, &result, 4, false) != 0) FLT_ERROR(0x260, "Callback error! : ", result);
}

// Force stop is answered with a structure of result and close flag instead of the single word of
// the other commands, so the receiver must choose the layout by the command number.
void BaseMovieWriterFilter::AnswerForceStop(UInt32 result, bool closeFlag) {
    ForceStopResult answer{result, closeFlag};
    BaseMovieWriterMon::TraceCommandCallback(kMovwKind, kMovwFormat, CMD_FORCE_STOP, result);
    BaseMovieWriterMon::LogTrace(0x122, CMD_FORCE_STOP, result);
    if (Callback(CMD_FORCE_STOP, &answer, sizeof answer, false) != 0) FLT_ERROR(0x260, "Callback error! : ", result);
}

// Events share the callback with the command answers and are told apart by their number. The
// payload is a single word, which is why NotifyRecRemain() calls Callback() itself for its larger
// structure.
void BaseMovieWriterFilter::SendEvent(UInt32 event, UInt32 word) {
    BaseMovieWriterMon::TraceEvent(kMovwKind, kMovwFormat, event);
    if (event == EVT_WRITE_START_FIRST_RECORDING_UNIT) BaseMovieWriterMon::LogTrace(0x131, 0, 0);
    if (event == EVT_WRITE_END_LAST_RECORDING_UNIT) BaseMovieWriterMon::LogTrace(0x132, 0, 0);
    if (event == EVT_REGIST_END_CONTENT_INFO) BaseMovieWriterMon::LogTrace(0x136, 0, 0);
    if (Callback(event, &word, 4, false) != 0) FLT_ERROR(0x260, "Callback error! : ", event);
}

void BaseMovieWriterFilter::SendError(UInt32 code) { SendEvent(EVT_ERROR, code); }

// Puts an event of a helper thread into this filter's own command queue. The handler then runs in
// the command loop and needs no lock against the other handlers.
bool BaseMovieWriterFilter::PostLocal(UInt32 event, const char* failText) {
    if (SetCommand(event, kWaitForever)) return true;
    FLT_ERROR(0x266, failText, event);
    return false;
}

// ---- the drive monitor's access bracket ---------------------------------------------------------

UInt32 BaseMovieWriterFilter::OpenAccess() {
    // m_accessCount counts the brackets that were opened and not yet closed. It goes up after
    // StartAccess() has succeeded, so a failed open needs no close. Without a drive monitor the
    // count still moves, which keeps the open and close calls paired.
    if (mp_driveMonitor != nullptr && mp_driveMonitor->StartAccess() != 0) {
        FLT_ERROR(0x503, "mp_driveMonitor->StartAccess()", ER_START_ACCESS);
        return ER_START_ACCESS;
    }
    ++m_accessCount;
    return 0;
}

// With no open bracket this is a successful no-op. When StopAccess() fails the count stays up, and
// that is how CloseLeftAccess() later finds that a bracket is still open.
UInt32 BaseMovieWriterFilter::CloseAccess() {
    if (m_accessCount == 0) return 0;
    if (mp_driveMonitor != nullptr && mp_driveMonitor->StopAccess() != 0) {
        FLT_ERROR(0x504, "mp_driveMonitor->StopAccess()", ER_STOP_ACCESS);
        return ER_STOP_ACCESS;
    }
    --m_accessCount;
    return 0;
}

// Handlers save m_accessCount on entry and pass it here before they leave. Example: entry 0,
// OpenAccess() makes it 1, StopAccess() fails in CloseAccess() and it stays 1; this call sees 1 >
// 0 and tries StopAccess() once more. One call gives back at most one bracket, and a second
// failure is logged without changing the caller's result.
void BaseMovieWriterFilter::CloseLeftAccess(UInt32 entryCount) {
    if (m_accessCount == entryCount) return;
    if (m_accessCount > entryCount) {
        if (mp_driveMonitor == nullptr || mp_driveMonitor->StopAccess() == 0) {
            --m_accessCount;
        } else {
            FLT_ERROR(0x504, "mp_driveMonitor->StopAccess()", ER_STOP_ACCESS);
        }
    }
}

// The count is raised after the monitor has accepted the start, so m_movRecCount equals the number
// of starts that still need an end, and a failed start adds nothing.
UInt32 BaseMovieWriterFilter::StartMovieRecCounted() {
    if (mp_driveMonitor != nullptr && mp_driveMonitor->StartMovieRec() != 0) {
        FLT_ERROR(0x501, "mp_driveMonitor->StartMovieRec()", ER_START_MOVIE_REC);
        return ER_START_MOVIE_REC;
    }
    ++m_movRecCount;
    return 0;
}

// ---- the thread loop ----------------------------------------------------------------------------

const FilterMachine<BaseMovieWriterFilter>& BaseMovieWriterFilter::Machine() {
    using M = FilterMachine<BaseMovieWriterFilter>;
    using F = BaseMovieWriterFilter;
    // Each handler checks the state itself and answers; the two events that free room in
    // the buffer also tell the derived writer.
#define ROW_RUN(handler)  \
    [](F& f, UInt32) {    \
        f.handler();      \
        return UInt32{0}; \
    }
#define MOVW_ROW(command, handler) {(command), M::kAnyState, ROW_RUN(handler), M::kSameState, false}
    // For ready, cancel and run, the row for the permitted state stands ahead of the kAnyState row
    // that refuses the command, so keep that order when adding rows. The rows name kSameState
    // because the handlers change the state themselves through SetState(). The 0 returned by the
    // macro rows says nothing about success; errors go out in the answer.
    static const M::Transition kTransitions[] = {
        // Ready from stop, cancel and run when ready; out of those states they are refused.
        {CMD_READY, M::In(MODE_STOP), ROW_RUN(HandleReady), M::kSameState, false},
        {CMD_READY, M::kAnyState,
         [](F& f, UInt32) { return f.RefuseCommand(CMD_READY, 0x301, "CMD_READY is invalid command"); }, M::kSameState,
         false},
        {CMD_CANCEL, M::In(MODE_READY), ROW_RUN(HandleCancel), M::kSameState, false},
        {CMD_CANCEL, M::kAnyState,
         [](F& f, UInt32) { return f.RefuseCommand(CMD_CANCEL, 0x302, "CMD_CANCEL is invalid command"); }, M::kSameState,
         false},
        {CMD_RUN, M::In(MODE_READY), ROW_RUN(HandleRun), M::kSameState, false},
        {CMD_RUN, M::kAnyState,
         [](F& f, UInt32) { return f.RefuseCommand(CMD_RUN, 0x303, "CMD_RUN is invalid command"); }, M::kSameState,
         false},
        MOVW_ROW(CMD_STOP, HandleStop),
        MOVW_ROW(CMD_FORCE_STOP, HandleForceStop),
        MOVW_ROW(CMD_NOTIFY_REC_REMAIN, HandleNotifyRecRemain),
        MOVW_ROW(LOCAL_CMD_TERMINATE, HandleTerminate),
        {LOCAL_EVT_COMPLETE_RECORDING_UNIT, M::kAnyState,
         [](F& f, UInt32) {
             // RoomMade() follows the handler, so the derived writer is told after the handler's
             // own bookkeeping for the event is done.
             f.HandleCompleteRecordingUnit();
             f.RoomMade();
             return UInt32{0};
         },
         M::kSameState, false},
        {LOCAL_EVT_WRITE_SUCCESS, M::kAnyState,
         [](F& f, UInt32) {
             f.HandleWriteSuccess();
             f.RoomMade();
             return UInt32{0};
         },
         M::kSameState, false},
        MOVW_ROW(LOCAL_EVT_WRITE_PAUSE, HandleWritePause),
        MOVW_ROW(LOCAL_EVT_WRITE_PAUSE_RELEASE, HandleWritePauseRelease),
        MOVW_ROW(LOCAL_EVT_WRITE_RECORDING_UNIT_ERROR, HandleWriteError),
        MOVW_ROW(LOCAL_EVT_REGISTER_AVI_THUMBNAIL_SUCCESS, HandleRegisterSuccess),
        MOVW_ROW(LOCAL_EVT_REGISTER_AVI_THUMBNAIL_ERROR, HandleRegisterError),
    };
#undef MOVW_ROW
#undef ROW_RUN
    // While running (and while the stop waits for the last writes) the command wait is paced,
    // and every kMovwRecRemainPasses turns the remaining recording time is told.
    static const M::Step kSteps[] = {
        {MODE_RUN, [](F&) { return kMovwRunWait; }, false},
        {MODE_WAIT_WRITE_STOP, [](F&) { return kMovwRunWait; }, false},
        {MODE_TERMINATE, nullptr, true},
    };
    // The machine and its tables are static and shared by all writer objects. The lambdas
    // therefore capture nothing and reach the object through f.
    static const M kMachine{
        .transitions = kTransitions,
        .steps = kSteps,
        .otherState =
            [](F& f) {
                // States without a step of their own wait for a command without a time limit.
                // Filling the counter here makes the first time-out after a return to a running
                // state report the remaining time at once, not a full round later.
                f.m_recRemainCount = kMovwRecRemainPasses;
                return kWaitForever;
            },
        .received =
            [](F& f, UInt32 command) {
                BaseMovieWriterMon::TraceCommandReceive(kMovwKind, kMovwFormat, command);
                // The log takes the public commands by number range and leaves out the frequent
                // local events. A public command numbered outside CMD_READY to
                // CMD_NOTIFY_REC_REMAIN would not appear in it.
                if (command == LOCAL_CMD_TERMINATE || (command >= CMD_READY && command <= CMD_NOTIFY_REC_REMAIN))
                    BaseMovieWriterMon::LogTrace(0x121, command, f.m_filterState);
            },
        .unknownCommand =
            [](F& f, UInt32 command) {
                // An unknown number is answered as well, so the sender gets an error and not
                // silence.
                FLT_ERROR(0x202, "Recv undefined command", ER_UNDEFINED_COMMAND);
                f.Answer(command, ER_UNDEFINED_COMMAND);
            },
        .afterCommand = [](F& f, UInt32) { ++f.m_recRemainCount; },
        .timedOut =
            [](F& f) {
                // Commands and time-outs both advance the counter, but the notice goes out on a
                // time-out. After a notice the counter is reset to 0 and raised to 1 below, so
                // kMovwRecRemainPasses - 1 further turns bring it to the limit and the next
                // time-out reports. When commands carry it past the limit, the notice waits for
                // the first quiet turn, which is why the test is >= and not ==.
                if (f.m_recRemainCount >= kMovwRecRemainPasses) {
                    f.NotifyRecRemain();
                    f.m_recRemainCount = 0;
                }
                ++f.m_recRemainCount;
            },
        .ended =
            [](F& f) {
                BaseMovieWriterMon::LogTrace(0x123, 5, 0);
                // Terminate() reads this flag to avoid posting to a loop that no longer runs.
                f.mb_threadEnd = true;
                BaseMovieWriterMon::TraceFunctionOut(kMovwKind, kMovwFormat, "BaseMovieWriterFilter::Main()", 0);
                return UInt32{0};
            },
    };
    return kMachine;
}

UInt32 BaseMovieWriterFilter::Main() {
    BaseMovieWriterMon::TraceFunctionIn(kMovwKind, kMovwFormat, "BaseMovieWriterFilter::Main()");
    return RunMachine(Machine());
}

// ---- commands -----------------------------------------------------------------------------------

UInt32 BaseMovieWriterFilter::RefuseCommand(UInt32 command, UInt32 site, const char* text) {
    // A refusal leaves the state and the recording untouched; the sender can repeat the command
    // once the state fits.
    FLT_ERROR(site, text, ER_INVALID_STATE);
    Answer(command, ER_INVALID_STATE);
    return ER_INVALID_STATE;
}

// Prepares a recording: it creates the helpers, opens the drive access, checks the medium, loads
// the capacity parameters, asks IsEnableReady() and then calls the Ready() hook. Whichever step
// fails, CMD_READY is answered exactly once and the access bracket is closed again.
void BaseMovieWriterFilter::HandleReady() {
    // The helpers are made at the first ready and reused by later ones. By now the object is fully
    // built, so a derived class's version of the Create hooks can be reached; a call from the base
    // constructor could not reach it.
    if (mp_registerAviThumbnail == nullptr) {
        mp_registerAviThumbnail = CreateRegisterAviThumbnail(m_registerAviThumbnailTid);
        BaseRegisterAviThumbnail::INIT_PARAM init{m_execMode};
        mp_registerAviThumbnail->Init(&init);
        mp_registerAviThumbnail->SetCallback(1, &BaseMovieWriterFilter::CallbackFromRegisterAviThumbnail, this);
    }
    if (mp_fileCreator == nullptr) {
        mp_fileCreator = CreateFileCreator(m_fileCreatorTid);
        mp_fileCreator->SetCallback(2, &BaseMovieWriterFilter::CallbackFromFileCreator, this);
    }
    UInt32 entry = m_accessCount;
    UInt32 rc = OpenAccess();
    if (rc != 0) {
        SetState(MODE_INTERNAL_STOP);
        Answer(CMD_READY, rc);
        return;
    }
    rc = CheckRecMedia();
    if (rc != 0) {
        FLT_ERROR(0x227, "CheckRecMedia() is failed", rc);
    } else {
        // The capacity parameters are loaded when no recording is counted yet. With one already
        // running, the values and m_recRemainStatus set for it are kept. A failure here does not
        // refuse the ready: it is stored in m_recRemainStatus, and as long as that is not 0 no
        // remaining-time notices are sent.
        if (m_recStartCount == 0) {
            UInt32 excerpt[6] = {}, remain = 0, params[11] = {};
            UInt32 info = GetRecRemainInfo(excerpt, &remain, params);
            if (info != 0) FLT_ERROR(0x231, "GetRecRemainInfo() Error", info);
            UInt32 pending = 0;
            BaseDcfRemcap::VolumeInfo volume = BaseDcfRemcap::FromWords(excerpt);
            if (mp_remcap != nullptr) mp_remcap->SetRecordingMovieParameter(params, &volume, pending);
            m_recRemainStatus = info;
        }
        bool enable = false;
        rc = IsEnableReady(&enable);
        if (rc != 0) {
            FLT_ERROR(0x404, "IsEnableReady() is failed", rc);
        } else if (enable) {
            rc = Ready();
            if (rc != 0) FLT_ERROR(0x401, "Ready() is failed", rc);
        } else {
            rc = ER_DISABLE_READY;
            FLT_ERROR(0x204, "Disable Ready", rc);
        }
    }
    // A failed close outweighs the result so far. Even when Ready() succeeded, the filter goes to
    // MODE_INTERNAL_STOP and answers with the close error.
    UInt32 closed = CloseAccess();
    if (closed != 0) {
        CloseLeftAccess(entry);
        SetState(MODE_INTERNAL_STOP);
        Answer(CMD_READY, closed);
        return;
    }
    CloseLeftAccess(entry);
    // There are three outcomes. Success moves to MODE_READY and drops a stop request left from an
    // earlier recording, which would otherwise end the new one. ER_DISABLE_READY keeps the current
    // state, so ready can be tried again later. Other errors lead to MODE_INTERNAL_STOP.
    if (rc == 0) {
        SetState(MODE_READY);
        mb_stopRequest = false;
    } else if (rc != ER_DISABLE_READY) {
        SetState(MODE_INTERNAL_STOP);
    }
    Answer(CMD_READY, rc);
}

// The hook has two ways to say no. An error code moves the filter to MODE_INTERNAL_STOP, while
// enable = false keeps MODE_READY and answers ER_CANCEL_DISABLE. The flag starts as true, so a
// hook that leaves it alone permits the cancel.
void BaseMovieWriterFilter::HandleCancel() {
    bool enable = true;
    UInt32 rc = Cancel(&enable);
    if (rc != 0) {
        FLT_ERROR(0x402, "Cancel() is failed", rc);
        SetState(MODE_INTERNAL_STOP);
    } else if (enable) {
        SetState(MODE_STOP);
    } else {
        rc = ER_CANCEL_DISABLE;
        FLT_ERROR(0x402, "Cancel() is disable", rc);
    }
    Answer(CMD_CANCEL, rc);
}

// Works in two phases around the answer. Errors of Run() and of its access bracket are the result
// of CMD_RUN. Opening the file and StartMovieRec() come after the answer has gone out, so their
// errors can be told just as EVT_ERROR, together with the move to MODE_INTERNAL_STOP.
void BaseMovieWriterFilter::HandleRun() {
    UInt32 entry = m_accessCount;
    // The unit writer reads a new recording's file from a write-alignment boundary: the
    // producer pads the ring up to one before the recording's first byte (AlignStreamBuffer),
    // wherever the previous recording of this enter left it.
    mb_needAlign = true;
    UInt32 rc = OpenAccess();
    if (rc == 0) {
        rc = Run();
        if (rc != 0) FLT_ERROR(0x403, "Run() is failed", rc);
        // The bracket is closed after a failed Run() too, and the first error wins: the close
        // result counts when Run() itself returned 0.
        UInt32 closed = CloseAccess();
        if (rc == 0) rc = closed;
    }
    if (rc == 0) {
        SetRemcapRecParam();
        // Both counters go up for a run that succeeded. HandleTerminate() expects them to be back
        // at 0 when the thread ends.
        ++m_recStartCount;
        ++m_recordingLine;
        SetState(MODE_RUN);
        MprUtil_StopWatchStart(&m_stopWatch);
        m_recRemainCount = kMovwRecRemainPasses;
    } else {
        SetState(MODE_INTERNAL_STOP);
    }
    Answer(CMD_RUN, rc);
    if (rc == 0) {
        // With this option the file is opened now and not when it is first needed. If that fails,
        // StartMovieRecCounted() is skipped, so no start is left on the drive monitor for a
        // recording that has no file.
        if (mb_openFileForHddRec) {
            rc = OpenFileWithCheck();
            if (rc != 0) {
                FLT_ERROR(0x245, "OpenFileWithCheck() : ", rc);
                SetState(MODE_INTERNAL_STOP);
                SendError(rc);
            }
        }
        if (rc == 0) {
            rc = StartMovieRecCounted();
            if (rc != 0) {
                SetState(MODE_INTERNAL_STOP);
                SendError(rc);
            }
        }
    }
    CloseLeftAccess(entry);
}

// In MODE_STOP there is nothing to end and the answer is 0 at once. While recording, the request
// is just noted and the answer comes later. A second stop before that answer is refused with
// ER_INVALID_STATE, and the first one stays in force.
void BaseMovieWriterFilter::HandleStop() {
    if (m_filterState == MODE_STOP) {
        Answer(CMD_STOP, 0);
        return;
    }
    if ((m_filterState == MODE_RUN || m_filterState == MODE_WAIT_WRITE_STOP) && !mb_stopRequest) {
        mb_stopRequest = true;  // answered when the last unit is reserved (or written)
        return;
    }
    FLT_ERROR(0x304, "CMD_STOP is invalid command", ER_INVALID_STATE);
    Answer(CMD_STOP, ER_INVALID_STATE);
}

void BaseMovieWriterFilter::HandleForceStop() {
    // The comparison relies on the numeric order of the MODE_ values: states up to
    // MODE_INTERNAL_STOP accept a force stop, those above it refuse. Check this line when adding a
    // state.
    if (m_filterState <= MODE_INTERNAL_STOP) {
        if (m_filterState != MODE_INTERNAL_STOP) SetState(MODE_INTERNAL_STOP);
        // No answer is sent here. The flag records that one is owed, and ForceStopCompletion() is
        // tried at once. The state was changed before that, so it already sees MODE_INTERNAL_STOP.
        mb_forceStopRequest = true;
        ForceStopCompletion();
        return;
    }
    UInt32 code = m_filterState == MODE_TERMINATE ? ER_INVALID_STATE : ER_FORCE_STOP_STATE;
    FLT_ERROR(0x305, "CMD_FORCE_STOP is invalid command", code);
    AnswerForceStop(code, false);
}

void BaseMovieWriterFilter::HandleNotifyRecRemain() {
    UInt32 rc = 0;
    // The notice goes out before the answer, so a caller that waits for the answer has already
    // been sent the figures. A nonzero m_recRemainStatus means the capacity parameters could not
    // be loaded, and the request is then refused even while recording.
    if ((m_filterState == MODE_RUN || m_filterState == MODE_WAIT_WRITE_STOP) && m_recRemainStatus == 0) {
        NotifyRecRemain();
    } else {
        rc = m_filterState == MODE_INTERNAL_STOP ? ER_NO_REC_REMAIN : ER_REC_REMAIN_REFUSED;
        FLT_ERROR(0x205, "CMD_NOTIFY_REC_REMAIN is rejected.", rc);
    }
    Answer(CMD_NOTIFY_REC_REMAIN, rc);
}

// The checks just log that the filter was not idle. The state becomes MODE_TERMINATE in every
// case, because refusing would leave Terminate() waiting in its join. No answer is sent; the
// caller learns of the end by the join.
void BaseMovieWriterFilter::HandleTerminate() {
    UInt32 rc = 0;
    if (m_filterState != MODE_STOP) {
        rc = ER_TERMINATE_NOT_STOP;
        FLT_ERROR(0x311, "Recv LOCAL_CMD_TERMINATE. But Not MODE_STOP : ", rc);
    } else if (m_recordingLine != 0) {
        rc = ER_TERMINATE_RECORDING;
        FLT_ERROR(0x311, "Recv LOCAL_CMD_TERMINATE. But Not Zero RecordingLine : ", rc);
    } else if (m_recStartCount != 0) {
        rc = ER_TERMINATE_RECORDING;
        FLT_ERROR(0x311, "Recv LOCAL_CMD_TERMINATE. But Not Zero RecStartCount : ", rc);
    }
    SetState(MODE_TERMINATE);
}

void BaseMovieWriterFilter::NotifyRecRemain() {
    if (m_filterState == MODE_INTERNAL_STOP || m_recRemainStatus != 0 || mp_remcap == nullptr) return;
    // Adds up the bytes the recording still has to put on the medium: the ring's data counted from
    // the most recent unit, m_writeRemainSize, the reserved units and the metadata. The sum is
    // made in 64 bits and capped, as 0xC0000000 + 0x50000000 would wrap to 0x10000000 in 32 bits
    // and make the medium look emptier than it is; here it becomes 0xFFFFFFFF.
    const UInt64 owed = UInt64{mp_streamBuffer->GetUsedSizeFrom(m_recentRecUnitAddress, m_recentRecUnitSize)} +
                        m_writeRemainSize + m_rsvRecUnitTotalSize + GetReservedMetaSize();
    const UInt32 pending = owed > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UInt32>(owed);
    // The outstanding amount is handed over before the capacity is asked for, so that the figures
    // can take it into account.
    mp_remcap->SetVolumeInfo(nullptr, pending);
    RemainCapacityInfo cap{};
    mp_remcap->GetRemCap(&cap, 1);
    MprUtil_StopWatchStop(&m_stopWatch);
    const MonCtrl* dbg = BaseMovieWriterMon::Channel(BaseMovieWriterMon::CH_DBG);
    // The dump runs just when the channel is enabled. The names in kModes follow the index order
    // of the movieRecRemain arrays, so the two must change together.
    if (dbg->GetEnable()) {
        BaseMovieWriterMon::TraceText(BaseMovieWriterMon::CH_DBG, kMovwKind, kMovwFormat,
                                      MprUtil_StopWatchTimeText("Callback(EVT_REC_REMAIN) ", &m_stopWatch));
        dbg->PutStrLn("--------------------------------------------------------------");
        dbg->PutStrLn("[Notify RecRemain Info]");
        static const char* const kModes[8] = {"FX", "FH", "FS", "XP", "HQplus", "HQ", "SP", "LP"};
        dbg->PutStrLn(" |-for 5.1ch");
        for (int i = 0; i < 8; ++i) {
            dbg->PutStr(i < 7 ? " |   |-" : " |   `-");
            dbg->PutStrWidth(kModes[i], 34);
            dbg->PutStr(": ");
            dbg->PutHexLn(8, cap.movieRecRemain[i]);
        }
        dbg->PutStrLn(" |-for 2ch");
        for (int i = 0; i < 8; ++i) {
            dbg->PutStr(i < 7 ? " |   |-" : " |   `-");
            dbg->PutStrWidth(kModes[i], 34);
            dbg->PutStr(": ");
            dbg->PutHexLn(8, cap.movieRecRemain2ch[i]);
        }
        const char* const kRest[6] = {"movieRecordingStillRecRemain", "remainCapacity",
                                      "remainCapacityForHighBitrate", "realRemainCapacity",
                                      "realRemainCapacityForHighBitrate", "clusterSize"};
        // The casts cut the capacities to 32 bits for the trace. The event below is filled from
        // the uncut fields.
        const UInt32 values[6] = {cap.stillRecRemainInMRec, static_cast<UInt32>(cap.remainCapacityAll),
                                  static_cast<UInt32>(cap.remainCapacityHighBitrate),
                                  static_cast<UInt32>(cap.realRemainCapacityAll),
                                  static_cast<UInt32>(cap.realRemainCapacityHighBitrate), cap.clusterSize};
        for (int i = 0; i < 6; ++i) {
            dbg->PutStr(i < 5 ? " |-" : " `-");
            dbg->PutStrWidth(kRest[i], 38);
            dbg->PutStr(": ");
            dbg->PutHexLn(8, values[i]);
        }
    }
    RecRemainInfo info{};
    // The copy length is the size of the destination, so the arrays in RemainCapacityInfo must be
    // at least as long as those in RecRemainInfo.
    std::memcpy(info.movieRecRemain, cap.movieRecRemain, sizeof info.movieRecRemain);
    std::memcpy(info.movieRecRemain2ch, cap.movieRecRemain2ch, sizeof info.movieRecRemain2ch);
    info.movieRecordingStillRecRemain = cap.stillRecRemainInMRec;
    info.remainCapacity = cap.remainCapacityAll;
    info.remainCapacityForHighBitrate = cap.remainCapacityHighBitrate;
    info.realRemainCapacity = cap.realRemainCapacityAll;
    info.realRemainCapacityForHighBitrate = cap.realRemainCapacityHighBitrate;
    info.clusterSize = cap.clusterSize;
    BaseMovieWriterMon::TraceEvent(kMovwKind, kMovwFormat, EVT_REC_REMAIN);
    if (Callback(EVT_REC_REMAIN, &info, sizeof info, false) != 0)
        FLT_ERROR(0x260, "EVT_REC_REMAIN send error! : ", EVT_REC_REMAIN);
}

// Finds the class of the medium once and keeps it in m_mediumClass. The value 0 means not known,
// so the volume is read again at the next ready until it gives a known class.
UInt32 BaseMovieWriterFilter::CheckRecMedia() {
    if (m_mediumClass != 0) return 0;
    if (mp_dfs == nullptr) return ER_GET_VOLUME_INFO;
    dfs_Global::VolumeInfo* info = new (std::nothrow) dfs_Global::VolumeInfo();
    if (info == nullptr) {
        FLT_ERROR(0x602, "Memory Allocate Error (dfs_Global::VolumeInfo)", ER_ALLOC_VOLUME_INFO);
        return ER_ALLOC_VOLUME_INFO;
    }
    UInt32 rc = mp_dfs->GetVolumeInfo(info);
    if (rc != 0) {
        rc = movw_dfs_code(rc, ER_GET_VOLUME_INFO);
        FLT_ERROR(0x601, "mp_dfs->GetVolumeInfo()", rc);
        delete info;
        return rc;
    }
    UInt8 index = info->ftIndex;
    // Index 1 gives class 2, indexes 2 to 5 give class 1, and others such as 0 or 6 give 0. An
    // unknown index is not an error: the method still returns 0.
    m_mediumClass = index == 1 ? 2 : (index >= 2 && index <= 5) ? 1 : 0;
    delete info;
    return 0;
}

UInt32 BaseMovieWriterFilter::GetRecRemainInfo(UInt32 excerpt[6], UInt32* p_remainWriteSize, UInt32 params[11]) {
    // In this case the method reports success without touching the outputs, so the caller must set
    // them beforehand, as HandleReady() does with its zeroed arrays.
    if (m_writeRequest == 1) return 0;
    std::memset(excerpt, 0, 6 * sizeof(UInt32));
    std::memset(params, 0, 11 * sizeof(UInt32));
    *p_remainWriteSize = 0;
    if (mp_dfs == nullptr) return ER_GET_VOLUME_INFO;
    dfs_Global::VolumeInfo* info = new (std::nothrow) dfs_Global::VolumeInfo();
    if (info == nullptr) return ER_ALLOC_VOLUME_INFO;
    UInt32 rc = mp_dfs->GetVolumeInfo(info);
    // The file system's own code is replaced by a fixed one here, unlike in CheckRecMedia(), which
    // passes it through movw_dfs_code(). The volume record is on the heap, so each exit below has
    // to delete it.
    if (rc != 0) {
        delete info;
        return ER_GET_VOLUME_INFO;
    }
    rc = mp_dfs->GetRemainCalcParameters(params);
    if (rc != 0) {
        delete info;
        return ER_GET_REMAIN_CALC;
    }
    // Takes words 22 to 27 of the volume record, which are bytes 88 to 111, by position and not by
    // field name. A change in the layout of VolumeInfo must be followed here and in
    // BaseDcfRemcap::FromWords(), which reads the six words.
    const UInt32* words = reinterpret_cast<const UInt32*>(info);
    for (int i = 0; i < 6; ++i) excerpt[i] = words[22 + i];
    *p_remainWriteSize = mp_writeRecordingUnit->GetRemainWriteSize();
    delete info;
    return 0;
}

UInt32 BaseMovieWriterFilter::OpenFileWithCheck() {
    // A waiting handle means that a file is already prepared, so nothing is opened and the result
    // is 0. Otherwise Open() runs inside its own access bracket, and its error takes precedence
    // over one from closing the bracket.
    if (!mp_fileHandleQueue->IsEmpty()) return 0;
    UInt32 rc = OpenAccess();
    if (rc != 0) return rc;
    rc = Open();
    if (rc != 0) FLT_ERROR(0x40c, "Open() : ", rc);
    UInt32 closed = CloseAccess();
    return rc != 0 ? rc : closed;
}

// ---- the default hooks --------------------------------------------------------------------------

UInt32 BaseMovieWriterFilter::Ready() { return 0; }
UInt32 BaseMovieWriterFilter::Cancel(bool* p_enable) {
    *p_enable = true;
    return 0;
}
// The default permits a ready while fewer than two recordings are counted: with m_recStartCount at
// 0 or 1 it says yes, at 2 it says no. The next recording can thus be prepared while one is still
// being finished.
UInt32 BaseMovieWriterFilter::IsEnableReady(bool* p_enableReady) {
    *p_enableReady = m_recStartCount < 2;
    return 0;
}
// A secondary recording follows the same rule as a primary one unless a derived writer decides
// otherwise.
UInt32 BaseMovieWriterFilter::IsEnableReadySecondaryRec(bool* p_enable) { return IsEnableReady(p_enable); }
UInt32 BaseMovieWriterFilter::RecErrorClose(void*, UInt32, bool* p_close) {
    *p_close = true;
    return 0;
}
UInt32 BaseMovieWriterFilter::ClearRecordingState() { return 0; }
// Not dividing is reported as a warning with a return of 0, so a caller has to look at p_warning
// to learn that the file was not split.
UInt32 BaseMovieWriterFilter::DivideFile(UInt32, UInt32, UInt32* p_warning) {
    *p_warning = WR_NOT_DIVIDED;
    return 0;
}
UInt32 BaseMovieWriterFilter::Open() { return 0; }
UInt32 BaseMovieWriterFilter::FileCreatorEvent(UInt32, void*, UInt32) { return 0; }
BaseRegisterAviThumbnail* BaseMovieWriterFilter::CreateRegisterAviThumbnail(ThreadInfo::Tid tid) {
    return new BaseRegisterAviThumbnail(tid);
}
BaseFileCreator* BaseMovieWriterFilter::CreateFileCreator(ThreadInfo::Tid tid) { return new BaseFileCreator(tid); }
// The whole record is cleared, so a writer without content information hands on zeros and no stale
// data.
UInt32 BaseMovieWriterFilter::GetContentInfo(UInt32, ContentInfo* p_info) {
    std::memset(static_cast<void*>(p_info), 0, sizeof *p_info);
    return 0;
}
UInt32 BaseMovieWriterFilter::GetGpsInfoForAvi(UInt32* p_word1, UInt32* p_word2) {
    *p_word1 = 0;
    *p_word2 = 0;
    return 0;
}
UInt32 BaseMovieWriterFilter::ClearGpsInfo() { return 0; }
UInt32 BaseMovieWriterFilter::GetMarkingInfoForAvi(UInt32* p_word1, UInt32* p_word2) {
    *p_word1 = 0;
    *p_word2 = 0;
    return 0;
}
UInt32 BaseMovieWriterFilter::ClearMarkingInfo() { return 0; }
UInt32 BaseMovieWriterFilter::ForceClearEtcInfo() { return 0; }
UInt32 BaseMovieWriterFilter::SetRemcapRecParam() {
    if (mp_remcap != nullptr) mp_remcap->SetRecParam(-1, -1);
    return 0;
}

// ---- the callbacks of the sub-threads -----------------------------------------------------------

Int32 BaseMovieWriterFilter::CallbackFromWriteRecordingUnit(unsigned long id, unsigned long command, void* param,
                                                            unsigned long size, bool, void* user) {
    // The user pointer is the filter that was passed to SetCallback(). The local event carries no
    // data, so the outcome is stored in a member before the event is posted; in the other order
    // the handler could read the previous value. The return is 1 when the callback was dealt with
    // and 0 when it was rejected or could not be posted.
    BaseMovieWriterFilter* self = static_cast<BaseMovieWriterFilter*>(user);
    if (id != 0) {
        FLT_ERROR(0x261, "CallbackSenderId Undefined : ", static_cast<UInt32>(id));
        return 0;
    }
    const UInt32* words = static_cast<const UInt32*>(param);
    // A callback without a readable result word is treated as a failure and never as success.
    UInt32 result = words != nullptr && size >= 4 ? words[0] : WriteRecordingUnit::ER_UNDEFINED_COMMAND;
    UInt32 event = 0;
    switch (command) {
    case WriteRecordingUnit::CMD_WRITE:
        self->m_writeError = 0;
        // The second word is the size written. It is read when at least 8 bytes were delivered;
        // otherwise the size is 0.
        self->m_wroteSize = words != nullptr && size >= 8 ? words[1] : 0;
        if (result != 0) {
            self->m_writeError = result;
            event = LOCAL_EVT_WRITE_RECORDING_UNIT_ERROR;
            FLT_ERROR(0x263, "Callback WriteRecordingUnit::CMD_WRITE : ", result);
        } else {
            event = LOCAL_EVT_WRITE_SUCCESS;
        }
        break;
    case WriteRecordingUnit::CMD_WRITE_PAUSE:
        self->m_writePauseError = 0;
        // The pause met no write in progress, so there is nothing to wait for. It is logged and
        // reported as handled, and no event is posted; m_writePauseError has already been cleared
        // above.
        if (result == WriteRecordingUnit::ER_NOT_WRITING_NOW) {
            BaseMovieWriterMon::TraceText(BaseMovieWriterMon::CH_DBG, kMovwKind, kMovwFormat,
                                          "Callback WriteRecordingUnit::CMD_WRITE_PAUSE ER_NOT_WRITING_NOW");
            BaseMovieWriterMon::LogError(0x141, result, __LINE__);
            return 1;
        }
        // Write, pause and release failures all post the same event. The handler can tell them
        // apart just by which of the three error members is set, which is why each case clears its
        // own member first.
        if (result != 0) {
            self->m_writePauseError = result;
            event = LOCAL_EVT_WRITE_RECORDING_UNIT_ERROR;
            FLT_ERROR(0x264, "Callback WriteRecordingUnit::CMD_WRITE_PAUSE : ", result);
        } else {
            event = LOCAL_EVT_WRITE_PAUSE;
        }
        break;
    case WriteRecordingUnit::CMD_WRITE_PAUSE_RELEASE:
        self->m_writePauseReleaseError = 0;
        if (result != 0) {
            self->m_writePauseReleaseError = result;
            event = LOCAL_EVT_WRITE_RECORDING_UNIT_ERROR;
            FLT_ERROR(0x265, "Callback WriteRecordingUnit::CMD_WRITE_PAUSE_RELEASE : ", result);
        } else {
            event = LOCAL_EVT_WRITE_PAUSE_RELEASE;
        }
        break;
    default:
        FLT_ERROR(0x262, "Callback WriteRecordingUnit::CmdId Undefined : ", static_cast<UInt32>(command));
        return 0;
    }
    return self->PostLocal(event, "CallbackFromWriteRecordingUnit SetCommand Error !  cmdId : ") ? 1 : 0;
}

Int32 BaseMovieWriterFilter::CallbackFromRegisterAviThumbnail(unsigned long id, unsigned long command, void* param,
                                                              unsigned long size, bool, void* user) {
    BaseMovieWriterFilter* self = static_cast<BaseMovieWriterFilter*>(user);
    if (id != 1) {
        FLT_ERROR(0x261, "CallbackSenderId Undefined : ", static_cast<UInt32>(id));
        return 0;
    }
    if (command != BaseRegisterAviThumbnail::CMD_REGISTER) {
        FLT_ERROR(0x267, "Callback RegisterAviThumbnail::CmdId Undefined : ", static_cast<UInt32>(command));
        return 0;
    }
    // A missing result becomes ER_RAT_UNMAPPED, so an empty callback takes the error path.
    UInt32 result = param != nullptr && size >= 4 ? *static_cast<const UInt32*>(param) : ER_RAT_UNMAPPED;
    UInt32 event = LOCAL_EVT_REGISTER_AVI_THUMBNAIL_SUCCESS;
    if (result != 0) {
        FLT_ERROR(0x268, "Callback RegisterAviThumbnail::CMD_REGISTER : ", result);
        self->m_registerError = result;
        event = LOCAL_EVT_REGISTER_AVI_THUMBNAIL_ERROR;
    } else {
        self->m_registerError = 0;
    }
    return self->PostLocal(event, "CallbackFromRegisterAviThumbnail SetCommand Error !  cmdId : ") ? 1 : 0;
}

Int32 BaseMovieWriterFilter::CallbackFromFileCreator(unsigned long id, unsigned long command, void* param,
                                                     unsigned long size, bool, void* user) {
    // Unlike the other two callbacks, this one posts nothing: FileCreatorEvent() is called
    // directly and its value is returned to the sender. An override therefore runs outside the
    // command loop and cannot count on being in step with the handlers.
    BaseMovieWriterFilter* self = static_cast<BaseMovieWriterFilter*>(user);
    if (id != 2) {
        FLT_ERROR(0x261, "CallbackSenderId Undefined : ", static_cast<UInt32>(id));
        return 0;
    }
    if (command < BaseFileCreator::CMD_OPEN_REC_FILE || command > BaseFileCreator::CMD_MOVIE_REC_READY) {
        FLT_ERROR(0x269, "Callback FileCreator::CmdId Undefined : ", static_cast<UInt32>(command));
        return 0;
    }
    return static_cast<Int32>(self->FileCreatorEvent(static_cast<UInt32>(command), param, static_cast<UInt32>(size)));
}

// ---- protected helpers --------------------------------------------------------------------------

UInt32 BaseMovieWriterFilter::EnqueueFileHandle(void* fileHandle) {
    // The queue stores the pointer value, hence the address of the parameter. As long as a handle
    // waits here, OpenFileWithCheck() opens no further file.
    if (mp_fileHandleQueue->Enqueue(&fileHandle) != 0) {
        FLT_ERROR(0x241, "mp_fileHandleQueue->Enqueue() Error", ER_FH_ENQUEUE);
        return ER_FH_ENQUEUE;
    }
    return 0;
}

UInt32 BaseMovieWriterFilter::SetAviThumbnail(void* thumbnail) {
    if (mp_aviThumbnailQueue->Enqueue(&thumbnail) != 0) {
        FLT_ERROR(0x281, "mp_aviThumbnailQueue->Enqueue() Error", ER_TH_ENQUEUE);
        return ER_TH_ENQUEUE;
    }
    return 0;
}

UInt32 BaseMovieWriterFilter::SetFaceInfo(const FaceInfoRecord* record) {
    // A null record is refused with the same code as a failed enqueue, so the caller cannot tell
    // the two apart by the result.
    if (record == nullptr || mp_faceInfoQueue->Enqueue(record) != 0) {
        FLT_ERROR(0x2a1, "mp_faceInfoQueue->Enqueue() Error", ER_FACE_ENQUEUE);
        return ER_FACE_ENQUEUE;
    }
    return 0;
}

UInt32 BaseMovieWriterFilter::GetRemainWriteSize(UInt32* p_remainWriteSize) {
    UInt32 total = 0;
    UInt32 n = mp_rsvRecUnitQueue->GetSize();
    // With m_writeRequest at 2 the head of the queue is skipped, because what is left of it is
    // counted by the unit writer below. Example: units of 100, 200 and 300 bytes with 40 left in
    // the unit writer give 200 + 300 + 40 = 540; starting at index 0 would count the first unit
    // twice.
    for (UInt32 i = m_writeRequest == 2 ? 1 : 0; i < n; ++i) {
        RecUnitInfo unit{};
        if (mp_rsvRecUnitQueue->GetDataByIndex(i, &unit) != 0) {
            FLT_ERROR(0x213, "mp_rsvRecUnitQueue->GetDataByIndex() Error", ER_RSV_READ);
            return ER_RSV_READ;
        }
        total += unit.size;
    }
    *p_remainWriteSize = total + mp_writeRecordingUnit->GetRemainWriteSize();
    return 0;
}

UInt32 BaseMovieWriterFilter::SetRemainCalcInfo(const UInt32 info[6]) {
    // The copy length is that of m_remainCalcInfo, and the [6] in the parameter is not enforced by
    // the compiler, so info must really point to that many words.
    std::memcpy(m_remainCalcInfo, info, sizeof m_remainCalcInfo);
    mb_remainCalcInfoValid = true;
    return 0;
}

// Pads the ring up to the next write boundary before a recording's first byte. The return is 0 in
// every case; the caller must look at p_aligned and, while it is false, call again after room has
// been made and put no data in before that.
UInt32 BaseMovieWriterFilter::AlignStreamBuffer(bool* p_aligned) {
    if (!mb_needAlign) {
        *p_aligned = true;
        return 0;
    }
    UInt32 position = mp_streamBuffer->GetWriteOffset();
    // With an alignment of 512 and an offset of 1300, 1300 % 512 is 276 and the padding is 236,
    // which leads to 1536. At offset 1536 the inner term is 512 and the outer modulo turns it into
    // 0; without it an aligned position would waste a whole block.
    UInt32 pad = (m_bufferAlign - position % m_bufferAlign) % m_bufferAlign;
    UInt32 free = mp_streamBuffer->GetRemainSize();
    if (pad == 0) {
        *p_aligned = true;
    } else if (free >= pad) {
        mp_streamBuffer->SetWriteSize(pad);
        *p_aligned = true;
    } else {
        // Too little room: the free part is used up as padding and mb_needAlign stays set. In the
        // example above with 100 bytes free, the offset becomes 1400 and the next call finds the
        // remaining 136.
        if (free != 0) mp_streamBuffer->SetWriteSize(free);
        *p_aligned = false;
    }
    if (*p_aligned) mb_needAlign = false;
    return 0;
}

UInt32 BaseMovieWriterFilter::SetNeedAlign(bool a, bool b) {
    // Either flag raises the request. Two false flags do not withdraw one that is still open;
    // AlignStreamBuffer() clears it once the boundary is reached.
    if (a || b) mb_needAlign = true;
    return 0;
}

UInt32 BaseMovieWriterFilter::UpdateInhibitWriteStill() {
    if (mp_dfs == nullptr) return 0;
    // Holds the BUFF_OVER lock while the ring is filled to the limit or beyond; a fill equal to
    // the limit counts as over. mb_buffOverLocked keeps repeated calls from taking or releasing
    // the lock twice. If WriteLock() fails the flag stays false and the next call tries again.
    if (mp_streamBuffer->GetUsedSize() < m_inhibitWriteStillBufSize) {
        if (mb_buffOverLocked) FsExclusive::WriteUnLock(mp_dfs, FsExclusive::BUFF_OVER);
        mb_buffOverLocked = false;
    } else if (!mb_buffOverLocked) {
        mb_buffOverLocked = FsExclusive::WriteLock(mp_dfs, FsExclusive::BUFF_OVER) == 0;
    }
    return 0;
}

bool BaseMovieWriterFilter::SetSubFilterEvent(UInt32 event, int wait) {
    // The first attempt does not wait and is made under the mutex, so the event and its broadcast
    // cannot fall between the receiver's look at the queue and the start of its wait.
    m_subFilterMutex.lock();
    UInt32 rc = mp_subFilterQueue->Send(event, 0, &m_subFilterData, 0, 0);
    if (rc == MprUtil_MsgQueue::kOk) m_subFilterCond.broadcast();
    m_subFilterMutex.unlock();
    // The queue was full, so this Send() may block. It has to run without the mutex, because
    // WaitSubFilterEvent() holds that mutex while it takes an event out; keeping it would stop the
    // one call that can make room. The mutex is taken again just for the broadcast.
    if (rc == MprUtil_MsgQueue::kFull && wait != 0) {
        rc = mp_subFilterQueue->Send(event, 0, &m_subFilterData, 0, wait);
        if (rc == MprUtil_MsgQueue::kOk) {
            m_subFilterMutex.lock();
            m_subFilterCond.broadcast();
            m_subFilterMutex.unlock();
        }
    }
    return rc == MprUtil_MsgQueue::kOk;
}

UInt32 BaseMovieWriterFilter::WaitSubFilterEvent(int wait, UInt32* p_event) {
    // The mutex is held from the look at the queue to the removal of the event, and each return
    // path has to release it. An event already waiting is taken at once, whatever wait says.
    m_subFilterMutex.lock();
    if (mp_subFilterQueue->GetNum() == 0) {
        if (wait == 0) {
            m_subFilterMutex.unlock();
            return E_CMD_NOT_REACHED;
        }
        // Waiting forever is built from limited waits with a new look at the queue after each. An
        // event that a sender queued without the mutex is thus found at the next round even if its
        // broadcast came too early.
        if (wait == kWaitForever) {
            while (mp_subFilterQueue->GetNum() == 0) MprUtil_CondTimedWait(1000, &m_subFilterCond, &m_subFilterMutex);
        } else {
            timespec deadline{};
            // The end time is fixed once, before the loop, so wake-ups that bring no event do not
            // lengthen the total wait.
            MprUtil_GetAbsTime(wait, &deadline);
            while (mp_subFilterQueue->GetNum() == 0) {
                // After a time-out the queue is looked at once more, so an event that came in at
                // the last moment is delivered and not reported as a time-out.
                if (MprUtil_CondWaitUntil(&m_subFilterCond, &m_subFilterMutex, wait, deadline) == MPRUTIL_ETIMEDOUT &&
                    mp_subFilterQueue->GetNum() == 0) {
                    m_subFilterMutex.unlock();
                    return E_CMD_TIMEOUT;
                }
            }
        }
    }
    UInt32 event = 0, size = 0;
    // A failed Receive() is passed on as event 0 with a return of 0, so callers have to be ready
    // for event 0.
    if (mp_subFilterQueue->Receive(&event, nullptr, &m_subFilterData, &size, 0) != MprUtil_MsgQueue::kOk) event = 0;
    *p_event = event;
    m_subFilterMutex.unlock();
    return 0;
}
