// The movie playback's RESTART state: the reader paused, demultiplexer and decoder stopped,
// the play-etc manager flushed, the reader cleared and the stream read again, the same
// entry further on (retry), another entry (skip) or the entry a position change names;
// the commands that arrive meanwhile are held or act at once.
#include <cstring>

#include "mpr/player/play_movie_cam.h"
#include "mpr/player/play_movie_cam_log.h"
#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"

namespace play_movie_cam_restart {

// Counted in the 90 kHz units of m_startTime90k: 2 x 90000 = 180000. A retry after a position
// change moves the start time by this much.
constexpr Int64 kTwoSeconds = 180000;

}  // namespace play_movie_cam_restart

namespace pmre = play_movie_cam_restart;
namespace pml = play_movie_log;

// Sets up the values that ProcInRestartCbMovieReaderClear reads once the old stream is down. A
// stop or a speed change that is already waiting can be handed in and is then held through the
// restart. A held position change is dropped without an answer, and the retry offset begins again
// at 0.
void PlayMovieCam::InitRestart(UInt32 type, bool heldPbStop, bool heldChangePbSpeed, const EntryId* entry) {
    pml::Dbg("InitRestart()\r\n");
    restartType = type;
    mb_heldPbStop = heldPbStop;
    mb_heldChangePbSpeed = heldChangePbSpeed;
    mb_heldChangePbPosition = false;
    m_restartOffset = 0;
    // Without an entry the earlier m_specifiedEntry stays. Type 8 reads it, and type 7 falls back
    // on it when no current entry is valid.
    if (entry != nullptr) m_specifiedEntry = *entry;
}

// Starts a restart of type 8 from the request fields as they stand now, not as they were when the
// command came. ResumeAfterRestart calls it too, for a position change that was held, so such a
// change uses the latest request. The three requests are answered one by one, and
// TakePauseOrStopAnswer counts the answers in WAIT_STOP.
UInt32 PlayMovieCam::ProcInPlayRunningCmdChangePbPosition() {
    pml::Dbg("ProcInPlayRunningCmdChangePbPosition()\r\n");
    m_cmdId = kCmdChangePbPosition;
    m_nowPbSpeed = m_requestPbSpeed;
    m_pbSpeed = m_requestPbSpeed;
    // False for the two step speeds and true for every other speed. The value is used later, when
    // the sync table is set up after the reader's clear.
    m_lastFullFrameFlag = m_pbSpeed != ISTEP_FWD && m_pbSpeed != ISTEP_RVS;
    std::memcpy(m_accessPath, m_requestAccessPath, sizeof(m_accessPath));
    m_startTime90k = m_requestStartTime90k;
    pml::Dbg("Restart : Specified EntryID(or AccessPath)\r\n");
    // Cleared before the requests go out, so that no answer from an earlier round counts towards
    // this one.
    SetStopFlags(false, false, false);
    m_ftCtrl.MovieReaderPause();
    m_ftCtrl.DemuxStop();
    m_ftCtrl.MovieDecoderStop();
    InitRestart(8, false, false, &m_requestEntryId);
    m_indicateErrorCode = 0;
    changeState(STATE_RESTART, STATE_SUB_WAIT_STOP);
    return 0;
}

// Gives up a start that is being cancelled. The reader is stopped and not just paused, because
// nothing will be read again. The cancel is not reported here: afterStopOperation carries the code
// into STATE_START, which first waits for the stops. Held changes are answered at once.
void PlayMovieCam::CancelInRestart() {
    SetStopFlags(false, false, false);
    m_ftCtrl.MovieReaderStop();
    m_ftCtrl.DemuxStop();
    m_ftCtrl.MovieDecoderStop();
    mb_reportAfterStop = true;
    afterStopOperation = PlayErr::kCancelled;
    AnswerHeldChanges(afterStopOperation, afterStopOperation);
    changeState(STATE_START, STATE_SUB_WAIT_STOP);
}

// Answers the command in progress, and then the held changes, as cancelled. It reads m_cmdId, so
// it has to run before the caller puts kCmdPbStop there. The held stop is cleared because the
// caller is about to carry it out.
void PlayMovieCam::CancelCommandsForStop() {
    switch (m_cmdId) {
    case kCmdPbStart:
    case kCmdResumePbStart:
    case kCmdChangePbSpeed:
    case kCmdChangePbPosition:
        ReserveSendErrCallback(m_cmdId, PlayErr::kCancelled);
        break;
    default:
        break;
    }
    AnswerHeldChanges(PlayErr::kCancelled, PlayErr::kCancelled);
    mb_heldPbStop = false;
}

// The stop for the sub-states in which reader, demultiplexer and decoder may all be active, so all
// three are stopped and all three answers are awaited. When the reader has just been cleared,
// ProcInRestartCbMovieReaderClear does a shorter stop of its own.
void PlayMovieCam::StopInRestart() {
    CancelCommandsForStop();
    SetStopFlags(false, false, false);
    m_ftCtrl.MovieReaderStop();
    m_ftCtrl.DemuxStop();
    m_ftCtrl.MovieDecoderStop();
    m_cmdId = kCmdPbStop;
    changeState(STATE_STOP, STATE_SUB_WAIT_STOP);
}

// What every sub-state does with the commands: a stop, a speed change and a position change
// are held, and a held change is dropped by its cancel and answered. The sub-states that serve
// a stop at once (RUNNING, WAIT_FLUSH_AFT_DISP, WAIT_EV_ERROR, WAIT_DEC_READY) and take a
// start's cancel (the same but WAIT_FLUSH_AFT_DISP) list those rows themselves.
const PlayMovieCam::EventRow PlayMovieCam::kRestartCommandRows[5] = {
    {CMD_PbStop, &PlayMovieCam::HoldPbStopInRestart},
    {CMD_ChangePbSpeed, &PlayMovieCam::HoldChangePbSpeedInRestart},
    {CMD_ChangePbPosition, &PlayMovieCam::HoldChangePbPositionInRestart},
    {CMD_CancelChangePbSpeed, &PlayMovieCam::CancelHeldChangePbSpeedInRestart},
    {CMD_CancelChangePbPosition, &PlayMovieCam::CancelHeldChangePbPositionInRestart},
};

// Adds the command rows and the settings common to RESTART, so that a sub-state names just its own
// rows and the reports it shares with others. A sub-state's own CMD_PbStop row takes the place of
// the holding one.
UInt32 PlayMovieCam::RunRestartTable(std::span<const EventRow> rows, std::span<const EventRow> shared,
                                     bool sideEvents) {
    return RunStateTable({rows, shared, sideEvents, PlayErr::kIllegalState, nullptr, kRestartCommandRows});
}

// Just notes the stop. It is carried out at the next point that looks at the flag: the reader's
// clear, the end of the pause release, or the decoder's run answer.
UInt32 PlayMovieCam::HoldPbStopInRestart() {
    pml::Dbg("PbStop Cmd Received!!\r\n");
    mb_heldPbStop = true;
    return 0;
}

UInt32 PlayMovieCam::ServePbStopInRestart() {
    pml::Dbg("PbStop Cmd Received & Process Start!!\r\n");
    StopInRestart();
    return 0;
}

// The flag holds no speed, and a second command before the first is served merely sets it again.
// ResumeAfterRestart serves it once playback runs; if the restart ends without playing, it is
// answered with the end's code.
UInt32 PlayMovieCam::HoldChangePbSpeedInRestart() {
    pml::Dbg("ChangePbSpeed Cmd Received!!\r\n");
    mb_heldChangePbSpeed = true;
    return 0;
}

UInt32 PlayMovieCam::HoldChangePbPositionInRestart() {
    pml::Dbg("ChangePbPosition Cmd Received!!\r\n");
    mb_heldChangePbPosition = true;
    return 0;
}

// A held change dropped by its cancel is answered as cancelled through its callback.
UInt32 PlayMovieCam::DropHeldChangeInRestart(const char* received, bool* held, UInt32 callbackId) {
    pml::Dbg(received);
    // A cancel that finds nothing held gives no callback. The flag goes down with the answer, so a
    // repeated cancel is not answered twice.
    if (*held) {
        *held = false;
        ReserveCallback(callbackId, PlayErr::kCancelled, PlayErr::kCancelled);
    }
    return 0;
}

UInt32 PlayMovieCam::CancelHeldChangePbSpeedInRestart() {
    return DropHeldChangeInRestart("CancelChangePbSpeed Cmd Received!!\r\n", &mb_heldChangePbSpeed, CBID_ChangePbSpeed);
}

UInt32 PlayMovieCam::CancelHeldChangePbPositionInRestart() {
    return DropHeldChangeInRestart("CancelChangePbPosition Cmd Received!!\r\n", &mb_heldChangePbPosition,
                                   CBID_ChangePbPosition);
}

UInt32 PlayMovieCam::CancelStartInRestart() {
    pml::Dbg("Cancel PbStart/ResumePbStart Received & Process Start!!\r\n");
    CancelInRestart();
    return 0;
}

UInt32 PlayMovieCam::ProcInRestartUnknownSubState() {
    PrintUnknownSubState("EVENT : ****** Main State: STATE_RESTART               ******\r\n", false);
    return 0;
}

// Counts the three answers, which may come in any order, and moves on with the last. A failed stop
// is traced but still counts as an answer. The state and the trace name are parameters, so the
// counting is not tied to RESTART.
void PlayMovieCam::TakePauseOrStopAnswer(UInt32 state, const char* changeName) {
    switch (m_eventId) {
    case CB_MovieReaderPause:
        pml::Check("PAUSE from Movie Reader", m_eventId, m_errCode);
        callbackFromReaderOkFlag = true;
        break;
    case CB_DemuxStop:
        pml::Check("STOP from Movie Demux", m_eventId, m_errCode);
        callbackFromDemuxOkFlag = true;
        break;
    case CB_MovieDecoderStop:
        pml::Check("STOP from Movie Decoder", m_eventId, m_errCode);
        callbackFromDecoderOkFlag = true;
        break;
    default:
        return;
    }
    // The flush may go out only when all three have answered. With reader and decoder in and the
    // demultiplexer still open, for example, the sub-state stays WAIT_STOP.
    if (!callbackFromReaderOkFlag || !callbackFromDemuxOkFlag || !callbackFromDecoderOkFlag) return;
    SetStopFlags(false, false, false);
    pml::Dbg("Filters Stop/Pause Complete\r\n");
    m_ftCtrl.FlushMoviePlayEtc();
    ChangeSubState(state, STATE_SUB_WAIT_FLUSH, changeName);
}

// A restart that goes well passes through WAIT_STOP, WAIT_FLUSH, WAIT_CLEAR, WAIT_RUN_PAUSEREL,
// WAIT_DEC_READY, WAIT_DEC_RUN, RUNNING and WAIT_FLUSH_AFT_DISP, and then goes to
// STATE_PLAY_RUNNING. WAIT_EV_ERROR is a side branch for a decoder that reports a failed run-ready
// before the read error behind it is known. A retry or a skip leads back to WAIT_STOP.
UInt32 PlayMovieCam::ProcInRestart() {
    static constexpr EventRow kWaitStopRows[] = {
        {CB_MovieReaderPause, &PlayMovieCam::ProcInRestartCbMovieReaderPause},
        {CB_DemuxStop, &PlayMovieCam::ProcInRestartCbStop},
        {CB_MovieDecoderStop, &PlayMovieCam::ProcInRestartCbStop},
        {CB_EtcFlush, &PlayMovieCam::NoteEtcFlush},
    };
    static constexpr EventRow kWaitClearRows[] = {{CB_MovieReaderClear, &PlayMovieCam::ProcInRestartCbMovieReaderClear}};
    // Until the decoder runs, its errors are merely recorded. CheckErrInfoAndExecRestartInRestart
    // acts on them when the wait is over, so the answers still due are not mixed with those of a
    // new round.
    static constexpr EventRow kWaitRunRows[] = {{IND_DecoderError, &PlayMovieCam::TakeDecoderErrorInRestart}};
    static constexpr EventRow kWaitDecReadyRows[] = {
        {IND_DecoderRunReady, &PlayMovieCam::ProcInRestartIndDecoderRunReady},
        {CMD_PbStop, &PlayMovieCam::ServePbStopInRestart},
        {CMD_CancelPbStart, &PlayMovieCam::CancelStartInRestart},
        {CMD_CancelResumePbStart, &PlayMovieCam::CancelStartInRestart},
    };
    static constexpr EventRow kWaitEvErrorRows[] = {
        {IND_MovieReaderError, &PlayMovieCam::ProcInRestartWaitEvErrorReadError},
        {CMD_PbStop, &PlayMovieCam::ServePbStopInRestart},
        {CMD_CancelPbStart, &PlayMovieCam::CancelStartInRestart},
        {CMD_CancelResumePbStart, &PlayMovieCam::CancelStartInRestart},
    };
    static constexpr EventRow kWaitDecRunRows[] = {
        {CB_MovieDecoderRun, &PlayMovieCam::ProcInRestartCbMovieDecoderRun},
        {IND_DecoderError, &PlayMovieCam::TakeDecoderErrorInRestart},
    };
    static constexpr EventRow kRunningRows[] = {
        {IND_DecoderDisplayed, &PlayMovieCam::ProcInRestartIndDecoderDisplayed},
        {IND_DecoderStreamEnd, &PlayMovieCam::ProcInRestartEvDecoderStreamEnd},
        {IND_DecoderError, &PlayMovieCam::ActOnDecoderErrorInRestart},
        {IND_DemuxError, &PlayMovieCam::ActOnQuietDemuxReportInRestart},
        {IND_DemuxScramble, &PlayMovieCam::ActOnQuietDemuxReportInRestart},
        {CMD_PbStop, &PlayMovieCam::ServePbStopInRestart},
        {CMD_CancelPbStart, &PlayMovieCam::CancelStartInRestart},
        {CMD_CancelResumePbStart, &PlayMovieCam::CancelStartInRestart},
    };
    static constexpr EventRow kFlushAfterDisplayRows[] = {
        {CB_EtcFlush, &PlayMovieCam::ProcInRestartCbEtcFlush},
        {IND_DecoderStreamEnd, &PlayMovieCam::ProcInRestartEvDecoderStreamEnd},
        {CMD_PbStop, &PlayMovieCam::ServePbStopInRestart},
    };
    // The commands as kRestartCommandRows takes them where a sub-state's rows do not; read end
    // and read errors in every sub-state but WAIT_STOP and WAIT_CLEAR, then the side events.
    UInt32 result = 0;
    switch (m_stateSub) {
    case STATE_SUB_WAIT_STOP:
        return RunRestartTable(kWaitStopRows, {}, true);
    case STATE_SUB_WAIT_FLUSH:
        // The steps shared with other stream changes see the event first. The tables get only what
        // they leave, such as commands and stream reports.
        if (ProcStreamChangeFlush(RestartChange(), &result)) return result;
        return RunRestartTable({}, kStreamReportRows, true);
    case STATE_SUB_WAIT_CLEAR:
        return RunRestartTable(kWaitClearRows, {}, false);
    case STATE_SUB_WAIT_RUN_PAUSEREL:
        if (ProcStreamChangeRun(RestartChange())) return 0;
        return RunRestartTable(kWaitRunRows, kReportsTakenAtOnceRows, true);
    case STATE_SUB_WAIT_DEC_READY:
        return RunRestartTable(kWaitDecReadyRows, kRestartDecoderWaitRows, true);
    case STATE_SUB_WAIT_EV_ERROR:
        return RunRestartTable(kWaitEvErrorRows, kRestartDecoderWaitRows, true);
    case STATE_SUB_WAIT_DEC_RUN:
        return RunRestartTable(kWaitDecRunRows, kReportsTakenAtOnceRows, true);
    case STATE_SUB_RUNNING:
        return RunRestartTable(kRunningRows, kStreamReportRows, true);
    case STATE_SUB_WAIT_FLUSH_AFT_DISP:
        return RunRestartTable(kFlushAfterDisplayRows, kReportsTakenLaterRows, true);
    default:
        return RunRowsOr(kRestartCommandRows, &PlayMovieCam::ProcInRestartUnknownSubState);
    }
}

// Shared by the two sub-states that wait on the decoder before it runs. A demultiplexer report is
// acted on at once here, while a read error is taken by TakeReadError. WAIT_EV_ERROR has its own
// row for the read error, since that is the event it waits for.
const PlayMovieCam::EventRow PlayMovieCam::kRestartDecoderWaitRows[4] = {
    {IND_MovieReaderReadEnd, &PlayMovieCam::NoteReadEnd},
    {IND_MovieReaderError, &PlayMovieCam::TakeReadError},
    {IND_DemuxError, &PlayMovieCam::ActOnDemuxReportInRestart},
    {IND_DemuxScramble, &PlayMovieCam::ActOnDemuxReportInRestart},
};

// A failed pause ends the restart with the converted code, even if demultiplexer and decoder have
// not answered yet. A good one is counted together with their stops.
UInt32 PlayMovieCam::ProcInRestartCbMovieReaderPause() {
    if (m_errCode != 0) {
        // A failed pause would leave the wait open: the restart stops instead.
        pml::Check("PAUSE from Movie Reader", m_eventId, m_errCode);
        ExecInternalStopInRestart(ConvertErrorCode(m_errCode));
        return 0;
    }
    return ProcInRestartCbStop();
}

UInt32 PlayMovieCam::ProcInRestartCbStop() {
    TakePauseOrStopAnswer(STATE_RESTART, "ChangeSubStateInRestart");
    return 0;
}

// In WAIT_STOP this round's flush has not been asked for yet. An answer can still arrive from the
// flush that followed the first picture, when a read error sent the restart back from
// WAIT_FLUSH_AFT_DISP. It must not move the state on, so it is only traced.
UInt32 PlayMovieCam::NoteEtcFlush() {
    pml::Dbg("check OK ( FLUSH from Movie Play Etc )\r\n");
    return 0;
}

UInt32 PlayMovieCam::TakeDecoderErrorInRestart() {
    pml::ErrHex("DECODER ERROR [0x", m_errCode);
    SetErrInfo(kDecoderError, m_errCode, false);
    return 0;
}

// In RUNNING no run or stop answer is outstanding, so the error is recorded and acted on in one
// go.
UInt32 PlayMovieCam::ActOnDecoderErrorInRestart() {
    TakeDecoderErrorInRestart();
    CheckErrInfoAndExecRestartInRestart();
    return 0;
}

UInt32 PlayMovieCam::TakeLateDecoderError() {
    SetErrInfo(kDecoderError, m_errCode, false);
    return 0;
}

UInt32 PlayMovieCam::ActOnDemuxReportInRestart() {
    pml::Err(m_eventId == IND_DemuxError ? "Demux Error\r\n" : "!!! DEMUX SCRAMBLE !!!\r\n");
    return ActOnQuietDemuxReportInRestart();
}

// Records the report and lets the recorded error info decide. If nothing is recorded, the
// sub-state stays as it is.
UInt32 PlayMovieCam::ActOnQuietDemuxReportInRestart() {
    TakeDemuxReport(false, true);
    CheckErrInfoAndExecRestartInRestart();
    return 0;
}

// The code is passed on as an argument because a run-ready may also be replayed later from
// m_restartRunReadyCode, when m_errCode belongs to another event.
UInt32 PlayMovieCam::ProcInRestartIndDecoderRunReady() { return ProcInRestartEvDecoderRunReady(m_errCode); }

// The read error that explains the decoder's failed run-ready. Its code, and not the decoder's,
// decides between retry, skip and stop.
UInt32 PlayMovieCam::ProcInRestartWaitEvErrorReadError() {
    pml::ErrHex("!!! READ ERROR !!!   ErrorCode: 0x", m_errCode, "\r\n");
    ExecRestartOrStopInRestart(ConvertErrorCode(m_errCode));
    return 0;
}

// A picture on the screen proves the entry readable, so the retry count starts afresh for later
// errors. The command is not answered yet: that waits for the flush requested here.
UInt32 PlayMovieCam::ProcInRestartIndDecoderDisplayed() {
    pml::Dbg("Displayed\r\n");
    m_readRetryCount = 0;
    m_ftCtrl.FlushMoviePlayEtc();
    ChangeSubState(STATE_RESTART, STATE_SUB_WAIT_FLUSH_AFT_DISP, "ChangeSubStateInRestart");
    return 0;
}

// Gives the shared stream-change steps what differs for RESTART: the state and trace name, the
// functions to go on or stop with, and the places for the run error and an early run-ready. The
// pointers lead into this object's own fields, so what the steps store there is what
// CheckPauseReleaseDoneInRestart reads.
PlayMovieCam::StreamChange PlayMovieCam::RestartChange() {
    return StreamChange{STATE_RESTART,
                        "ChangeSubStateInRestart",
                        &PlayMovieCam::ExecInternalStopInRestart,
                        true,
                        &m_pauseReleaseError,
                        &mb_restartRunReadyPending,
                        &m_restartRunReadyCode,
                        &PlayMovieCam::CheckPauseReleaseDoneInRestart,
                        &PlayMovieCam::ExecRestartOrStopInRestart};
}

// Returns true when the event was one of its own, with any error in result. Without an effect the
// flush answer leads straight to the reader's clear. With one, the sub-state stays WAIT_FLUSH
// through two more answers: effect close, then effect open, and only then is the reader cleared.
// An error on the way calls change.stop, which leaves the sub-state.
bool PlayMovieCam::ProcStreamChangeFlush(const StreamChange& change, UInt32* result) {
    *result = 0;
    switch (m_eventId) {
    case CB_EtcFlush:
        if (mb_effectPlay) {
            // A close the codec refuses gives no answer: the change stops as after a failed one.
            *result = m_ftCtrl.EffectClose();
            if (*result != 0) (this->*change.stop)(*result);
            return true;
        }
        m_ftCtrl.MovieReaderClear();
        m_ftCtrl.ClearInfoTable();
        ChangeSubState(change.state, STATE_SUB_WAIT_CLEAR, change.name);
        return true;
    case CB_MovieDecoderEffectClose: {
        UInt32 e = ConvertErrorCode(m_errCode);
        if (e == 0) {
            // So does an open the codec refuses.
            e = m_ftCtrl.SetEffectParam();
            // The open has been asked for, and its answer arrives as CB_MovieDecoderEffectOpen in
            // this same sub-state.
            if (e == 0) return true;
        } else if (change.traceCloseNg) {
            pml::Check("EFFECT CLOSE from Movie Decoder", m_eventId, m_errCode);
        }
        (this->*change.stop)(e);
        *result = e;
        return true;
    }
    case CB_MovieDecoderEffectOpen: {
        const UInt32 e = ConvertErrorCode(m_errCode);
        if (e != 0) {
            (this->*change.stop)(e);
            *result = e;
            return true;
        }
        mb_existNotYetPlayedEffectPi = false;
        m_ftCtrl.MovieReaderClear();
        m_ftCtrl.ClearInfoTable();
        ChangeSubState(change.state, STATE_SUB_WAIT_CLEAR, change.name);
        return true;
    }
    default:
        return false;
    }
}

// Collects the answers to the pause release and the demultiplexer's run. runDone is called after
// either one and itself returns until both flags are set, so their order does not matter.
bool PlayMovieCam::ProcStreamChangeRun(const StreamChange& change) {
    switch (m_eventId) {
    case CB_MovieReaderPause_Release:
        if (m_errCode != 0) {
            *change.runError = ConvertErrorCode(m_errCode);
        } else {
            mb_existNotYetPlayedEffectPi = true;
            *change.runError = 0;
            // The new stream is being read, so a read error of the old one must no longer steer
            // the handling of run-ready and stream end, which both look at this flag.
            m_readErrorFlag = false;
        }
        callbackFromReaderOkFlag = true;
        (this->*change.runDone)();
        return true;
    case CB_DemuxRun:
        if (m_errCode == 0) {
            callbackFromDemuxOkFlag = true;
        } else if (*change.runError == 0) {
            // A failed demultiplexer run ends the wait as a failed pause release does.
            *change.runError = ConvertErrorCode(m_errCode);
            callbackFromDemuxOkFlag = true;
        }
        (this->*change.runDone)();
        return true;
    // The decoder may be ready before reader and demultiplexer have both answered. The event comes
    // once, so it is kept with its code and replayed when the wait ends.
    case IND_DecoderRunReady:
        *change.runReadyPending = true;
        *change.runReadyCode = m_errCode;
        return true;
    default:
        return false;
    }
}

UInt32 PlayMovieCam::SetReadOf(const EntryId& entry, Int64 start) {
    // A speed beyond the table falls back to row 0, so the index stays within bounds.
    const PlaySpeed& row = m_playSpeedTbl[m_pbSpeed < kSpeedTblNum ? m_pbSpeed : 0];
    return m_ftCtrl.SetReadAttribute(false, entry, m_continuousFlag, row.SkipNum, row.codingType, start, true);
}

// The old stream is gone and the new one is not yet started, which makes this the place to serve a
// start's cancel or a held stop. Both are looked at before the error code, so they take effect
// even if the clear failed. Otherwise the tables are set up afresh, restartType picks what to
// read, and RunStreamInRestart starts it.
UInt32 PlayMovieCam::ProcInRestartCbMovieReaderClear() {
    const bool starting = m_cmdId == kCmdPbStart || m_cmdId == kCmdResumePbStart;
    if (starting && m_cancelFlag != CANCEL_OFF) {
        pml::Dbg("Callback CLEAR ( from Movie Reader )\r\n");
        pml::Dbg("Cancel PbStart/ResumePbStart Process Start!!\r\n");
        // Demultiplexer and decoder stopped in WAIT_STOP and will send no further answer, so they
        // are marked as done. Only the reader's stop is awaited.
        SetStopFlags(false, true, true);
        m_ftCtrl.MovieReaderStop();
        mb_reportAfterStop = true;
        afterStopOperation = PlayErr::kCancelled;
        AnswerHeldChanges(afterStopOperation, afterStopOperation);
        changeState(STATE_START, STATE_SUB_WAIT_STOP);
        return 0;
    }
    if (mb_heldPbStop) {
        pml::Dbg("Callback CLEAR ( from Movie Reader )\r\n");
        pml::Dbg("PbStop Process Start!!\r\n");
        CancelCommandsForStop();
        SetStopFlags(false, true, true);
        m_ftCtrl.MovieReaderStop();
        m_cmdId = kCmdPbStop;
        changeState(STATE_STOP, STATE_SUB_WAIT_STOP);
        return 0;
    }
    if (m_errCode != 0) {
        // A failed clear would leave the wait open: the restart stops instead.
        pml::Check("CLEAR from Movie Reader", m_eventId, m_errCode);
        ExecInternalStopInRestart(ConvertErrorCode(m_errCode));
        return 0;
    }
    pml::Dbg("check OK ( CLEAR from Movie Reader )\r\n");
    // Errors recorded while the old stream was being taken down must not trigger another restart
    // of the new one.
    ResetErrInfo();
    m_ftCtrl.InitDecoderTable();
    m_ftCtrl.InitVpiSyncInfoTable(m_lastFullFrameFlag);
    m_ftCtrl.SetPlayFormatType();
    UInt32 r = 0;
    // Type 6 reads the same entry further on, 7 and 9 go to the neighbouring entry in play
    // direction, and 8 reads the entry given to InitRestart.
    switch (restartType) {
    case 6:
        pml::Dbg("RESULT_RESTART_RETRY\r\n");
        // Each retry in a row goes further on: the offset is 2 for the first, 4 for the second. A
        // skip or a specified entry sets it back to 0.
        m_restartOffset += 2;
        r = m_ftCtrl.GetCurrentEntryId(&m_restartEntry);
        // After a position change to a real time the retry moves that time. The values 0 and -1
        // stand for no such time, so those cases use the offset instead.
        if (m_cmdId == kCmdChangePbPosition && m_startTime90k != 0 && m_startTime90k != -1) {
            Int64 start = 0;
            if (IsBackwardPlay()) {
                // Backward play retries two seconds earlier: 500000 becomes 320000. A time of
                // 180000 or less becomes 1 and not 0, since 0 would make the next retry take the
                // offset branch.
                m_startTime90k = m_startTime90k <= pmre::kTwoSeconds ? 1 : m_startTime90k - pmre::kTwoSeconds;
                start = -1;
            } else {
                m_startTime90k += pmre::kTwoSeconds;
            }
            r = SetReadOf(m_restartEntry, start);
        } else {
            m_ftCtrl.ChgReadAttribute(static_cast<Int32>(m_restartOffset));
        }
        break;
    case 7:
    case 9: {
        m_restartOffset = 0;
        if (!m_continuousFlag) {
            pml::Dbg("!!! RESTART END: Can not Skip Chapter For One Chapter Play !!!\r\n");
            EndRestart();
            return 0;
        }
        pml::Dbg(restartType == 7 ? "RESULT_RESTART_CHANGE_ENTRY\r\n" : "RESULT_RESTART_NEXT_ENTRY\r\n");
        // Type 9 counts on from the entry this restart last tried, so repeated skips do not start
        // over from the entry that was playing. Type 7 starts from the current entry, or from the
        // specified one if none is valid.
        const EntryId from = restartType == 9 ? m_restartEntry : (mb_entryValid ? m_currentEntry : m_specifiedEntry);
        const bool backward = IsBackwardPlay();
        EntryId next{};
        // No neighbour in this direction means the top or the end has been reached, and the
        // restart ends there.
        if (m_ftCtrl.GetNextEntryId(from, !backward, &next) != 0) {
            EndRestart();
            return 0;
        }
        EntryId read = next;
        Int64 start = 0;
        if (backward && m_ftCtrl.IsReverseStartFromEnd() != 0) {
            start = -1;
            m_startTime90k = -1;
        } else if (backward) {
            read = from;
            m_startTime90k = 0;
        } else {
            m_startTime90k = 0;
        }
        SetReadOf(read, start);
        m_restartEntry = read;
        r = 0;
        break;
    }
    case 8: {
        pml::Dbg("RESULT_RESTART_SPECIFIED_ENTRY\r\n");
        m_restartOffset = 0;
        Int64 start = 0;
        // A position change keeps the start time it brought in m_startTime90k. Other commands set
        // it here, to -1 for reverse play that starts from the end and otherwise to 0.
        if (m_cmdId != kCmdChangePbPosition) {
            start = CheckPlayDirection(m_pbSpeed) == 1 && m_ftCtrl.IsReverseStartFromEnd() != 0 ? -1 : 0;
            m_startTime90k = start;
        }
        r = SetReadOf(m_specifiedEntry, start);
        m_restartEntry = m_specifiedEntry;
        break;
    }
    default:
        pml::Err("****** restartType is Illegal Value             ******\r\n");
        r = 1;
        break;
    }
    // Reached with a non-zero r when the read could not be set up or the type is unknown. Nothing
    // has been started yet, so the restart can end without stopping demultiplexer or decoder.
    if (r != 0) {
        EndRestart();
        return 0;
    }
    RunStreamInRestart();
    return 0;
}

// The flags and the kept run-ready are cleared before the requests, so that only answers of this
// round count. The demultiplexer is asked to run before the reader is let go, as it takes the data
// the reader delivers.
void PlayMovieCam::RunStreamInRestart() {
    m_pauseReleaseError = 0;
    mb_restartRunReadyPending = false;
    callbackFromReaderOkFlag = false;
    callbackFromDemuxOkFlag = false;
    m_ftCtrl.DemuxRun();
    m_ftCtrl.MovieReaderPauseRelease();
    ChangeSubState(STATE_RESTART, STATE_SUB_WAIT_RUN_PAUSEREL, "ChangeSubStateInRestart");
}

// The speed and position changes a restart held when it ends without playing: answered
// with the end's code, so that none is left waiting (and none is served later by mistake).
void PlayMovieCam::AnswerHeldChanges(UInt32 reported, UInt32 result) {
    // The payload and the message's result are separate because they can differ: EndRestart may
    // report kStreamEnd while the result stays kEntryNotFound.
    if (mb_heldChangePbSpeed) SendMessage(CBID_ChangePbSpeed, &reported, sizeof(reported), result);
    if (mb_heldChangePbPosition) SendMessage(CBID_ChangePbPosition, &reported, sizeof(reported), result);
    mb_heldChangePbSpeed = false;
    mb_heldChangePbPosition = false;
}

// Ends a restart that has nothing left to read, with m_indicateErrorCode as the reason. In the
// cases that report a plain top or end, kEntryNotFound is translated: in forward play with no
// command open, the payload is kStreamEnd, the sub-state is STOP_NO_EXIST_END and the result
// remains kEntryNotFound.
void PlayMovieCam::EndRestart() {
    pml::Dbg("!!! RESTART END: END or TOP ENTRY!!!\r\n");
    const UInt32 c = m_indicateErrorCode;
    UInt32 reported = c;
    UInt32 sub = STATE_SUB_STOP_ERROR;
    if (c == PlayErr::kEntryNotFound) {
        const bool backward = IsBackwardPlay();
        reported = backward ? PlayErr::kStreamTop : PlayErr::kStreamEnd;
        sub = backward ? STATE_SUB_STOP_NO_EXIST_TOP : STATE_SUB_STOP_NO_EXIST_END;
    }
    switch (m_cmdId) {
    case kCmdPbStart:
    case kCmdResumePbStart:
        afterStopOperation = c;
        AnswerHeldChanges(afterStopOperation, afterStopOperation);
        mb_reportAfterStop = true;
        // This runs from the reader's clear, when demultiplexer and decoder have already stopped,
        // so just the reader is left to answer.
        SetStopFlags(false, true, true);
        m_ftCtrl.MovieReaderStop();
        changeState(STATE_START, STATE_SUB_WAIT_STOP);
        return;
    case kCmdChangePbSpeed:
        // The internal stop is announced before the speed change and the held changes are
        // answered.
        SendMessage(CBID_InternalPbStop, &reported, sizeof(reported), c);
        changeState(STATE_INTERNAL_STOP, sub);
        AnswerChangePbSpeed(reported);
        AnswerHeldChanges(reported, c);
        return;
    case kCmdChangePbPosition:
        ReserveSendErrEvent(CBID_InternalPbStop, c);
        changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
        ReserveSendErrCallback(kCmdChangePbPosition, c);
        m_cmdId = kCmdNone;
        AnswerHeldChanges(c, c);
        return;
    default:
        SendMessage(CBID_InternalPbStop, &reported, sizeof(reported), c);
        changeState(STATE_INTERNAL_STOP, sub);
        if (mb_heldChangePbSpeed) {
            mb_heldChangePbSpeed = false;
            SendMessage(CBID_ChangePbSpeed, &reported, sizeof(reported), c);
        }
        if (mb_heldChangePbPosition) {
            mb_heldChangePbPosition = false;
            SendMessage(CBID_ChangePbPosition, &reported, sizeof(reported), c);
        }
        return;
    }
}

// Runs after each run answer and goes on only when both are in. A start's cancel comes first, then
// a held stop, then an error of the run, then errors recorded meanwhile. Only when none of these
// applies does the restart wait for the decoder.
void PlayMovieCam::CheckPauseReleaseDoneInRestart() {
    if (!callbackFromReaderOkFlag || !callbackFromDemuxOkFlag) return;
    m_nowPbSpeed = m_pbSpeed;
    const bool starting = m_cmdId == kCmdPbStart || m_cmdId == kCmdResumePbStart;
    if (starting && m_cancelFlag != CANCEL_OFF) {
        pml::Dbg("Callback Run ( from All Filter )\r\n");
        pml::Dbg("Cancel PbStart/ResumePbStart Process Start!!\r\n");
        CancelInRestart();
        return;
    }
    if (mb_heldPbStop) {
        pml::Dbg("Callback Run ( from All Filter )\r\n");
        pml::Dbg("PbStop Process Start!!\r\n");
        StopInRestart();
        return;
    }
    const UInt32 p = m_pauseReleaseError;
    // These two codes concern the entry itself, so reading it again is no use. The restart skips
    // to the next entry without asking CheckReadRetry.
    if (p == PlayErr::kFileNotPlayable || p == PlayErr::kEntryNotFound) {
        pml::Dbg(p == PlayErr::kFileNotPlayable ? "PauseRelease NG: ER_OUTSIDE_RANGE\r\n"
                                                        : "PauseRelease NG: ER_CONTENT_NO_EXIST\r\n");
        // The first error is kept, so that a later failure during the skips does not hide the one
        // reported at the end.
        if (m_indicateErrorCode == 0) m_indicateErrorCode = p;
        ExecRestartInRestart(9, false);
        return;
    }
    if (p != 0) {
        pml::Dbg("PauseRelease NG: OTHER Error\r\n");
        if (m_indicateErrorCode == 0) m_indicateErrorCode = p;
        const UInt32 retry = CheckReadRetry(p);
        if (retry == 3) {
            pml::Dbg("!!! RETRY ERROR !!!\r\n");
            pml::Dbg("Restart : Stop\r\n");
            ExecInternalStopInRestart(p);
        } else if (retry == 1 && restartType == 6) {
            pml::Dbg("!!! RETRY !!!\r\n");
            pml::Dbg("Restart : Read Retry\r\n");
            ExecRestartInRestart(6, false);
        } else if (retry == 1 || retry == 2) {
            pml::Dbg("!!! CHANGE ENTRY !!!\r\n");
            pml::Dbg("Restart : Skip\r\n");
            ExecRestartInRestart(9, false);
        } else {
            pml::Err("!!! Illegal !!!\r\n");
        }
        return;
    }
    pml::Dbg("Reader and Demux's states \"RUN\"\r\n");
    // A non-zero return means that a new round or a stop has begun and the sub-state has changed.
    // Going on would overwrite it.
    if (CheckErrInfoAndExecRestartInRestart() != 0) return;
    ChangeSubState(STATE_RESTART, STATE_SUB_WAIT_DEC_READY, "ChangeSubStateInRestart");
    // Replayed only after the change to WAIT_DEC_READY, because the handler moves the sub-state on
    // itself and that change would otherwise undo it.
    if (mb_restartRunReadyPending) {
        mb_restartRunReadyPending = false;
        ProcInRestartEvDecoderRunReady(m_restartRunReadyCode);
    }
}

UInt32 PlayMovieCam::ProcInRestartEvDecoderRunReady(UInt32 code) {
    return ProcStreamChangeRunReady(RestartChange(), code);
}

// On success the decoder gets its run parameters before it is told to run. On failure a read error
// already noted settles what to do. If none is noted yet, WAIT_EV_ERROR waits for the one that
// explains the failure.
UInt32 PlayMovieCam::ProcStreamChangeRunReady(const StreamChange& change, UInt32 code) {
    const UInt32 e = ConvertErrorCode(code);
    if (e != 0) {
        pml::Check("EvRunReady from Movie Decoder", m_eventId, code);
        if (m_readErrorFlag) {
            (this->*change.restartOrStop)(m_indicateErrorCode);
        } else {
            ChangeSubState(change.state, STATE_SUB_WAIT_EV_ERROR, change.name);
        }
        return e;
    }
    pml::Dbg("check OK ( EvRunReady from Movie Decoder )\r\n");
    m_ftCtrl.SetDecoderRunParam();
    m_ftCtrl.MovieDecoderRun();
    ChangeSubState(change.state, STATE_SUB_WAIT_DEC_RUN, change.name);
    return 0;
}

// Commands held while the run was pending are served before the error code is looked at, so a
// failed run does not keep a cancel or a stop waiting. A start's cancel goes before a held stop.
UInt32 PlayMovieCam::ProcInRestartCbMovieDecoderRun() {
    const bool starting = m_cmdId == kCmdPbStart || m_cmdId == kCmdResumePbStart;
    if ((starting && m_cancelFlag != CANCEL_OFF) || mb_heldPbStop) {
        pml::Dbg("Callback Run ( from All Filter )\r\n");
        if (starting && m_cancelFlag != CANCEL_OFF) {
            CancelInRestart();
        } else {
            StopInRestart();
        }
        return 0;
    }
    if (m_errCode != 0) {
        pml::Check("RUN from Movie Decoder", m_eventId, m_errCode);
        return 0;
    }
    pml::Dbg("check OK ( RUN from Movie Decoder )\r\n");
    ChangeSubState(STATE_RESTART, STATE_SUB_RUNNING, "ChangeSubStateInRestart");
    // Errors recorded while waiting for the run are acted on now that the sub-state is RUNNING.
    CheckErrInfoAndExecRestartInRestart();
    return 0;
}

// The command is answered as done before recorded errors are checked, because its picture has been
// shown. A restart or stop that follows then finds no command open and does not answer it a second
// time.
UInt32 PlayMovieCam::ProcInRestartCbEtcFlush() {
    pml::Dbg("check OK ( FLUSH from Movie Play Etc )\r\n");
    ReserveRestartAnswers();
    if (CheckErrInfoAndExecRestartInRestart() != 0) return 0;
    return ResumeAfterRestart();
}

// A start gets two callbacks, its own and then the one for the displayed picture. Clearing m_cmdId
// marks the command as answered.
void PlayMovieCam::ReserveRestartAnswers() {
    switch (m_cmdId) {
    case kCmdPbStart:
        ReserveCallback(CBID_PbStart, 0, 0);
        ReserveCallback(CBID_MovieDisplayed, 0, 0);
        break;
    case kCmdResumePbStart:
        ReserveCallback(CBID_ResumePbStart, 0, 0);
        ReserveCallback(CBID_MovieDisplayed, 0, 0);
        break;
    case kCmdChangePbSpeed:
        ReserveCallback(CBID_ChangePbSpeed, 0, 0);
        break;
    case kCmdChangePbPosition:
        ReserveCallback(CBID_ChangePbPosition, 0, 0);
        break;
    default:
        break;
    }
    m_cmdId = kCmdNone;
}

// The main state changes first, because the held commands are run by the handlers of
// STATE_PLAY_RUNNING. One held change is started here, speed before position, and its flag is
// cleared beforehand so that it is not served again.
UInt32 PlayMovieCam::ResumeAfterRestart() {
    changeState(STATE_PLAY_RUNNING, STATE_SUB_INIT);
    if (mb_heldChangePbSpeed) {
        mb_heldChangePbSpeed = false;
        return ProcInPlayRunningCmdChangePbSpeed();
    }
    if (mb_heldChangePbPosition) {
        mb_heldChangePbPosition = false;
        return ProcInPlayRunningCmdChangePbPosition();
    }
    return 0;
}

// Tells two ends apart. With a read error noted, the stream ended because data ran out, and
// CheckReadRetry decides whether to read again (type 6) or skip (type 9). Without one, it is the
// real end of the stream.
UInt32 PlayMovieCam::ProcInRestartEvDecoderStreamEnd() {
    pml::Dbg("Stream End\r\n");
    const bool starting = m_cmdId == kCmdPbStart || m_cmdId == kCmdResumePbStart;
    if (m_readErrorFlag) {
        const UInt32 retry = CheckReadRetry(m_indicateErrorCode);
        if (retry == 1 || retry == 2) {
            pml::Dbg(retry == 2 ? "!!! CHANGE ENTRY !!!\r\n" : "!!! RETRY !!!\r\n");
            ExecRestartInRestart(retry == 2 ? 9 : 6, true);
            return 0;
        }
        if (retry != 3) {
            pml::Err("!!! Illegal !!!\r\n");
            return 0;
        }
        pml::Dbg("!!! RETRY ERROR !!!\r\n");
        pml::Dbg("Restart : Stop\r\n");
        if (starting) {
            ExecInternalStopInRestart(m_indicateErrorCode);
        } else if (m_cmdId == kCmdChangePbSpeed) {
            AnswerChangePbSpeed(m_indicateErrorCode);
        } else if (m_cmdId == kCmdChangePbPosition) {
            ReserveSendErrCallback(kCmdChangePbPosition, m_indicateErrorCode);
            m_cmdId = kCmdNone;
        } else {
            ReserveSendErrEvent(CBID_InternalPbStop, m_indicateErrorCode);
            if (mb_heldChangePbSpeed) ReserveCallback(CBID_ChangePbSpeed, m_indicateErrorCode, m_indicateErrorCode);
            if (mb_heldChangePbPosition)
                ReserveCallback(CBID_ChangePbPosition, m_indicateErrorCode, m_indicateErrorCode);
            mb_heldChangePbSpeed = false;
            mb_heldChangePbPosition = false;
        }
        return 0;
    }
    mb_existNotYetPlayedEffectPi = false;
    // A start whose stream ends before it was answered is stopped like a failed one, with
    // kStreamTop for backward play or kStreamEnd for forward play as its code.
    if (starting) {
        SetStopFlags(false, false, false);
        m_ftCtrl.MovieReaderStop();
        m_ftCtrl.DemuxStop();
        m_ftCtrl.MovieDecoderStop();
        mb_reportAfterStop = true;
        afterStopOperation = IsBackwardPlay() ? PlayErr::kStreamTop : PlayErr::kStreamEnd;
        AnswerHeldChanges(afterStopOperation, afterStopOperation);
        changeState(STATE_START, STATE_SUB_WAIT_STOP);
        return 0;
    }
    // Older requests are cleared first, so that just the one chosen below remains. The command in
    // progress goes before a held change, and speed before position. A position change is marked 2
    // if it was in progress and 1 if it was merely held.
    ClearWaitingRequests();
    if (m_cmdId == kCmdChangePbSpeed) {
        m_requestChangePbSpeedFlag = true;
    } else if (m_cmdId == kCmdChangePbPosition) {
        m_requestChangePbPositionStatus = 2;
    } else if (mb_heldChangePbSpeed) {
        m_requestChangePbSpeedFlag = true;
    } else if (mb_heldChangePbPosition) {
        m_requestChangePbPositionStatus = 1;
    }
    m_ftCtrl.FlushMoviePlayEtc();
    changeState(STATE_INTERNAL_STOP, STATE_SUB_WAIT_FLUSH);
    return 0;
}

// Begins a new round on the same command, with held commands kept. With pauseReader false no pause
// is requested, and the reader is marked as having answered, so WAIT_STOP ends with the two stops
// alone. CheckPauseReleaseDoneInRestart uses that form.
void PlayMovieCam::ExecRestartInRestart(UInt32 type, bool pauseReader) {
    restartType = type;
    if (pauseReader) {
        SetStopFlags(false, false, false);
        m_ftCtrl.MovieReaderPause();
    } else {
        SetStopFlags(true, false, false);
    }
    m_ftCtrl.DemuxStop();
    m_ftCtrl.MovieDecoderStop();
    ChangeSubState(STATE_RESTART, STATE_SUB_WAIT_STOP, "ChangeSubStateInRestart");
}

// Turns the verdict of CheckReadRetry into action: 1 reads the same entry again, 2 skips to the
// next, 3 gives up with the code. The reader is paused in the first two cases, as it may still be
// reading.
void PlayMovieCam::ExecRestartOrStopInRestart(UInt32 code) {
    switch (CheckReadRetry(code)) {
    case 1:
        pml::Dbg("!!! RETRY !!!\r\n");
        pml::Dbg("Restart : Read Retry\r\n");
        ExecRestartInRestart(6, true);
        return;
    case 2:
        pml::Dbg("!!! CHANGE ENTRY !!!\r\n");
        pml::Dbg("Restart : Skip\r\n");
        ExecRestartInRestart(9, true);
        return;
    case 3:
        pml::Dbg("!!! RETRY ERROR !!!\r\n");
        pml::Dbg("Restart : Stop\r\n");
        ExecInternalStopInRestart(code);
        return;
    default:
        pml::Err("!!! Illegal !!!\r\n");
        return;
    }
}

// Ends the restart with an error, and m_cmdId decides who hears of it. A start stops all three
// parts and reports from STATE_START afterwards. A speed or position change is answered here, and
// with no command open the stop itself is reported as an event. These last cases go to
// STATE_INTERNAL_STOP, and in all of them the held changes get the same code.
void PlayMovieCam::ExecInternalStopInRestart(UInt32 code) {
    switch (m_cmdId) {
    case kCmdPbStart:
    case kCmdResumePbStart:
        mb_reportAfterStop = true;
        afterStopOperation = code;
        AnswerHeldChanges(afterStopOperation, afterStopOperation);
        SetStopFlags(false, false, false);
        m_ftCtrl.MovieReaderStop();
        m_ftCtrl.DemuxStop();
        m_ftCtrl.MovieDecoderStop();
        changeState(STATE_START, STATE_SUB_WAIT_STOP);
        return;
    case kCmdChangePbSpeed:
        AnswerChangePbSpeed(code);
        AnswerHeldChanges(code, code);
        changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
        return;
    case kCmdChangePbPosition:
        ReserveSendErrCallback(kCmdChangePbPosition, code);
        m_cmdId = kCmdNone;
        AnswerHeldChanges(code, code);
        changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
        return;
    default:
        ReserveSendErrEvent(CBID_InternalPbStop, code);
        if (mb_heldChangePbSpeed) ReserveCallback(CBID_ChangePbSpeed, code, code);
        if (mb_heldChangePbPosition) ReserveCallback(CBID_ChangePbPosition, code, code);
        mb_heldChangePbSpeed = false;
        mb_heldChangePbPosition = false;
        changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
        return;
    }
}

// Returns 1 when it has started a new round or a stop, so a caller with further steps must leave
// off, and 0 when nothing was recorded.
UInt32 PlayMovieCam::CheckErrInfoAndExecRestartInRestart() {
    pml::Dbg("CheckErrInfoAndExecRestartInRestart()\r\n");
    PlayErrInfo info{};
    GetErrInfo(&info);
    if (info.kind == 0) return 0;
    // Cleared once the local copy is taken, so that the same error is not acted on twice.
    ResetErrInfo();
    if (info.kind == 1) {
        // A restart kind of 6 reads the same entry again, and any other kind becomes a skip.
        ExecRestartInRestart(info.restartKind == 6 ? 6 : 9, true);
    } else {
        ExecInternalStopInRestart(info.code);
    }
    return 1;
}
