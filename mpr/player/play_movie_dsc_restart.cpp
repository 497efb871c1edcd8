// The still camera's speed change by stream change and its RESTART state. Both follow the
// camcorder's, but the decoder's run-ready names the command wanted next (RUN, or in a
// restart also ENTER), the decoder is stopped only where it is known to run, and there are
// no transition effects.
#include <cstring>

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/player/play_movie_dsc.h"
#include "mpr/player/play_movie_cam_log.h"
#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"

namespace pml = play_movie_log;

namespace play_movie_dsc_restart {

// Ends the trace line that TakeStreamChangeRunReady leaves open after "next command: ". A RUN or
// ENTER request prints a word there instead, so this number shows up for a request about to be
// refused. It is printed under the debug flag alone.
void NextCommandNumber(UInt32 next) {
    const bool on = PlayerMcmd::DbgMsgFlag;
    MonLib::PutDec(next, on);
    MonLib::PutStr("\r\n", on);
}

// Marks a restart asked for with an error code of 0. The caller prints it and goes on with a
// substitute code, so the banner reports the condition and does not stop the change.
void ErOkBanner() {
    static const char* const kLines[] = {
        "**************************************\r\n", "******      ERROR               ******\r\n",
        "****** Func:ExecRestartInStart  ******\r\n", "****** errCd is ER_OK           ******\r\n",
        "**************************************\r\n"};
    pml::Frame(kLines, sizeof(kLines) / sizeof(kLines[0]));
}

}  // namespace play_movie_dsc_restart

namespace pmdr = play_movie_dsc_restart;

void PlayMovieDsc::LogDecoderError() { pml::ErrHex("DECODER ERROR [0x", m_errCode, "]\r\n"); }

// ---- speed change by stream change ----------------------------------------------------------

UInt32 PlayMovieDsc::ProcInChangePbSpeedChangeStream() {
    // The same event means different things in different sub-states, which is why each wait has
    // its own table. A decoder run-ready is held in WAIT_RUN, where the reader and the
    // demultiplexer may still have to answer, and is acted on at once in WAIT_DEC_READY.
    static const EventRow kWaitFlushRows[] = {{CB_EtcFlush, Own(&PlayMovieDsc::ProcInChangePbSpeedDscFlushed)}};
    static const EventRow kWaitClearRows[] = {{CB_MovieReaderClear, Own(&PlayMovieDsc::ProcInChangePbSpeedDscCleared)}};
    static const EventRow kWaitRunRows[] = {
        {IND_DecoderRunReady, Own(&PlayMovieDsc::HoldDscRunReadyInChangePbSpeed)},
        {CB_MovieReaderPause_Release, Own(&PlayMovieDsc::ProcInChangePbSpeedDscPauseReleased)},
        {CB_DemuxRun, Own(&PlayMovieDsc::ProcInChangePbSpeedDscDemuxRun)},
    };
    static const EventRow kWaitDecReadyRows[] = {
        {IND_DecoderRunReady, Own(&PlayMovieDsc::ProcInChangePbSpeedDscRunReady)},
        {IND_DemuxError, Own(&PlayMovieDsc::ActOnDscDemuxReportInChangePbSpeed)},
        {IND_DemuxScramble, Own(&PlayMovieDsc::ActOnDscDemuxReportInChangePbSpeed)},
    };
    // Entered when the decoder's run-ready reported a failure with no read error recorded yet. The
    // reader's or the demultiplexer's own report then decides between retry, skip and stop.
    static const EventRow kWaitEvErrorRows[] = {
        {IND_MovieReaderError, Own(&PlayMovieDsc::ProcInChangePbSpeedDscReadError)},
        {IND_DemuxError, Own(&PlayMovieDsc::ActOnDscDemuxReportInChangePbSpeed)},
        {IND_DemuxScramble, Own(&PlayMovieDsc::ActOnDscDemuxReportInChangePbSpeed)},
    };
    static const EventRow kWaitDecRunRows[] = {{CB_MovieDecoderRun, Own(&PlayMovieDsc::ProcInChangePbSpeedDscDecoderRun)}};
    // A decoder error is given a row here, once the RUN has been confirmed. In the other
    // sub-states of the change it goes the camcorder's way.
    static const EventRow kRunningRows[] = {
        {IND_DecoderError, Own(&PlayMovieDsc::ProcInChangePbSpeedDscDecoderError)},
        {IND_DemuxError, Own(&PlayMovieDsc::ActOnDscDemuxReportInChangePbSpeed)},
        {IND_DemuxScramble, Own(&PlayMovieDsc::ActOnDscDemuxReportInChangePbSpeed)},
    };
    static const EventRow kFlushAfterDisplayRows[] = {
        {CB_EtcFlush, Own(&PlayMovieDsc::ProcInChangePbSpeedDscDisplayFlushed)},
    };
    // What this variant does its own way; every other event as the camcorder's change takes it.
    const EventHandler camcorder = Own(&PlayMovieDsc::ProcInCamcorderChangeStream);
    switch (m_stateSub) {
    case STATE_SUB_WAIT_FLUSH:
        // This wait goes through RunStateTable with its single row and, unlike the cases below,
        // names no camcorder handler to fall back on.
        return RunStateTable({kWaitFlushRows, {}, true, 0});
    case STATE_SUB_WAIT_CLEAR:
        return RunRowsOr(kWaitClearRows, camcorder);
    case STATE_SUB_WAIT_RUN:
        return RunRowsOr(kWaitRunRows, camcorder);
    case STATE_SUB_WAIT_DEC_READY:
        return RunRowsOr(kWaitDecReadyRows, camcorder);
    case STATE_SUB_WAIT_EV_ERROR:
        return RunRowsOr(kWaitEvErrorRows, camcorder);
    case STATE_SUB_WAIT_DEC_RUN:
        return RunRowsOr(kWaitDecRunRows, camcorder);
    case STATE_SUB_RUNNING:
        return RunRowsOr(kRunningRows, camcorder);
    case STATE_SUB_WAIT_FLUSH_AFT_DISP:
        return RunRowsOr(kFlushAfterDisplayRows, camcorder);
    default:
        return ProcInCamcorderChangeStream();
    }
}

// The class name in the call picks the base body directly. Without it the virtual call would come
// back to this variant's override, whose default case calls here again, and the recursion would
// not end.
UInt32 PlayMovieDsc::ProcInCamcorderChangeStream() { return PlayMovieCam::ProcInChangePbSpeedChangeStream(); }

UInt32 PlayMovieDsc::ProcInChangePbSpeedDscFlushed() {
    pml::Dbg("check OK ( FLUSH from Movie Play Etc )\r\n");
    // The flush has to be complete before the reader is cleared. The clear is a request, answered
    // by CB_MovieReaderClear, and WAIT_CLEAR is the sub-state whose table takes that answer.
    m_ftCtrl.MovieReaderClear();
    m_ftCtrl.ClearInfoTable();
    ChangeSubState(STATE_CHANGE_PB_SPEED, STATE_SUB_WAIT_CLEAR, "ChangeSubStateInChangePbSpeed");
    return 0;
}

UInt32 PlayMovieDsc::ProcInChangePbSpeedDscCleared() {
    // Forgets a run-ready held by an earlier speed change before the camcorder's handler carries
    // this one on. Otherwise CheckRunDoneInChangePbSpeedForDsc could replay the old request
    // against the new stream.
    mb_speedRunReadyPending = false;
    m_speedRunReadyCode = 0;
    m_speedRunReadyNext = 0;
    return ProcInCamcorderChangeStream();
}

// The decoder may be ready before the reader and the demultiplexer have both answered. Its result
// and next command are copied because both are read from the event now being handled.
// CheckRunDoneInChangePbSpeedForDsc replays the copy; a second run-ready in the same wait replaces
// the first.
UInt32 PlayMovieDsc::HoldDscRunReadyInChangePbSpeed() {
    mb_speedRunReadyPending = true;
    m_speedRunReadyCode = m_errCode;
    m_speedRunReadyNext = SecondEventWord();
    return 0;
}

UInt32 PlayMovieDsc::ProcInChangePbSpeedDscPauseReleased() {
    if (m_errCode != 0) {
        m_statusChangePbSpeed.callbackErrCode = ConvertErrorCode(m_errCode);
    } else {
        // The read error flag decides what a failed run-ready does later: set, it retries at once
        // with the recorded code; clear, it waits for the error's event. A successful release
        // therefore clears it, so that a failure of the previous read is not taken for one of this
        // read.
        m_readErrorFlag = false;
        m_statusChangePbSpeed.callbackErrCode = 0;
    }
    // Set after a failure too: the flag means that the reader has answered, while the result is in
    // callbackErrCode.
    callbackFromReaderOkFlag = true;
    CheckRunDoneInChangePbSpeedForDsc();
    return 0;
}

UInt32 PlayMovieDsc::ProcInChangePbSpeedDscDemuxRun() {
    // Example: the pause release succeeded, so the reader flag is true and callbackErrCode is 0.
    // If the demultiplexer's run now fails, its converted code is stored and the second flag is
    // set, and the check below passes its gate and takes the failure branch.
    if (m_errCode == 0) {
        callbackFromDemuxOkFlag = true;
    } else if (m_statusChangePbSpeed.callbackErrCode == 0) {
        // A failed demultiplexer run ends the wait as a failed pause release does.
        m_statusChangePbSpeed.callbackErrCode = ConvertErrorCode(m_errCode);
        callbackFromDemuxOkFlag = true;
    }
    CheckRunDoneInChangePbSpeedForDsc();
    return 0;
}

UInt32 PlayMovieDsc::ProcInChangePbSpeedDscRunReady() {
    return ProcInChangePbSpeedEvDecoderReadyForDsc(m_errCode, SecondEventWord());
}

UInt32 PlayMovieDsc::ActOnDscDemuxReportInChangePbSpeed() {
    // The report is taken first and the error information is looked at straight afterwards. If
    // nothing is recorded there, the check returns 0 and the change simply stays in its sub-state.
    TakeDemuxReport(false, true);
    CheckErrInfoAndExecRestartInChangePbSpeedForDsc();
    return 0;
}

UInt32 PlayMovieDsc::ProcInChangePbSpeedDscReadError() {
    pml::ErrHex("!!! READ ERROR !!!   ErrorCode: 0x", m_errCode, "\r\n");
    // The decoder is not to be stopped: this wait follows a run-ready that reported a failure, so
    // no RUN was given for this stream.
    ExecRestartOrStopInChangePbSpeed(ConvertErrorCode(m_errCode), false);
    return 0;
}

UInt32 PlayMovieDsc::ProcInChangePbSpeedDscDecoderRun() {
    if (m_errCode != 0) {
        pml::Ng("RUN from Movie Decoder", "m_eventId", m_eventId, "m_errCode", m_errCode);
        return 0;
    }
    // Errors recorded while the RUN was under way are served before the change counts as running.
    // A result of 1 means that the check has already moved the machine to another state, which a
    // sub-state change here would overwrite.
    if (CheckErrInfoAndExecRestartInChangePbSpeedForDsc() == 0)
        ChangeSubState(STATE_CHANGE_PB_SPEED, STATE_SUB_RUNNING, "ChangeSubStateInChangePbSpeed");
    return 0;
}

// The retry count stays: a picture that cannot be decoded is no successful read.
UInt32 PlayMovieDsc::ProcInChangePbSpeedDscDecoderError() {
    pml::Err("!!! DECODE ERROR !!!\r\n");
    // The error is recorded and then collected again by the check, so that a decoder error gets
    // its retry, skip or stop decision on the same path as the errors that were recorded earlier.
    SetErrInfo(kDecoderError, m_errCode, false);
    CheckErrInfoAndExecRestartInChangePbSpeedForDsc();
    return 0;
}

UInt32 PlayMovieDsc::ProcInChangePbSpeedDscDisplayFlushed() {
    // A recorded error must win over success: once the command is answered with 0, the change
    // could no longer be reported as failed.
    if (CheckErrInfoAndExecRestartInChangePbSpeedForDsc() != 0) return 0;
    AnswerChangePbSpeed(0);
    changeState(STATE_PLAY_RUNNING, STATE_SUB_INIT);
    // A stream end that arrived during the change was only noted. It is delivered now, after the
    // move to PLAY_RUNNING, because the handler called is the one for that state.
    if (m_statusChangePbSpeed.bReceivedStreamEnd) ProcInPlayRunningEvDecoderStreamEnd();
    return 0;
}
void PlayMovieDsc::CheckRunDoneInChangePbSpeedForDsc() {
    // Both completion handlers call this and the two answers may come in either order. The first
    // call returns here and the second one goes on.
    if (!callbackFromReaderOkFlag || !callbackFromDemuxOkFlag) return;
    if (m_statusChangePbSpeed.callbackErrCode != 0) {
        // A failed run retries, skips or gives up as the camcorder's does.
        CheckRunDoneInChangePbSpeed();
        return;
    }
    // The requested speed becomes the current one only after both filters have answered without an
    // error. After a failure the camcorder's routine above takes over and this line is not
    // reached.
    m_nowPbSpeed = m_pbSpeed;
    SetStopFlags(false, false, false);
    pml::Dbg("Filter's state all \"RUN\"\r\n");
    if (CheckErrInfoAndExecRestartInChangePbSpeedForDsc() != 0) return;
    ChangeSubState(STATE_CHANGE_PB_SPEED, STATE_SUB_WAIT_DEC_READY, "ChangeSubStateInChangePbSpeed");
    // The sub-state is changed before the held run-ready is replayed, because the replay sets a
    // sub-state of its own, WAIT_DEC_RUN for a RUN request. In the opposite order WAIT_DEC_READY
    // would overwrite it and the RUN completion would meet the wrong table.
    if (mb_speedRunReadyPending) {
        mb_speedRunReadyPending = false;
        ProcInChangePbSpeedEvDecoderReadyForDsc(m_speedRunReadyCode, m_speedRunReadyNext);
    }
}

// A stream change's run-ready: after a failure the read error's retry or stop where a read
// error is recorded, else the wait for the error's event; a RUN request runs the decoder.
// True where it is handled here, with *result; false leaves the request to the caller.
bool PlayMovieDsc::TakeStreamChangeRunReady(const DscStreamChange& change, UInt32 code, UInt32 next,
                                            UInt32* result) {
    *result = ConvertErrorCode(code);
    if (*result != 0) {
        pml::Ng(change.readyName, "m_eventId", m_eventId, "errCodeOfFilter", code);
        // With a read error on record its code is passed on instead of the decoder's, so the retry
        // decision is about the read that failed. The decoder is not stopped, as no RUN has been
        // given yet.
        if (m_readErrorFlag) {
            (this->*change.failed)(m_indicateErrorCode, false);
        } else {
            ChangeSubState(change.state, STATE_SUB_WAIT_EV_ERROR, change.name);
        }
        return true;
    }
    pml::Dbg("check OK ( EvReady from Movie Decoder )\r\n");
    pml::Dbg("next command: ");
    // Here *result is 0, and false says that the request is still open. With next 3 (ENTER) the
    // restart enters the decoder and the speed change refuses; with 13 (EXIT) both refuse.
    if (next != kNextRun) return false;
    MonLib::PutStr(change.runWord, PlayerMcmd::DbgMsgFlag);
    m_ftCtrl.SetDecoderRunParam();
    m_ftCtrl.MovieDecoderRun();
    ChangeSubState(change.state, STATE_SUB_WAIT_DEC_RUN, change.name);
    return true;
}

// A request the decoder should not make in a stream change: a fault, given to `failed`.
UInt32 PlayMovieDsc::RefuseNextCommand(const DscStreamChange& change, UInt32 next) {
    // The member called is `refused`, not `failed`, and the two changes differ in it: the speed
    // change ends in an internal stop without a retry, while the restart asks CheckReadRetry and
    // may try again.
    pmdr::NextCommandNumber(next);
    pml::Ng("EvEnterReady from Movie Decoder", "m_eventId", m_eventId, "nextCommand", next);
    (this->*change.refused)(PlayErr::kDecodeError);
    return PlayErr::kDecodeError;
}

UInt32 PlayMovieDsc::ProcInChangePbSpeedEvDecoderReadyForDsc(UInt32 code, UInt32 next) {
    // The two function pointers are what sets this change apart. A read error may lead to a retry
    // or a skip through ExecRestartOrStopInChangePbSpeed, whereas a request other than RUN goes to
    // StopChangeForBadRequest.
    static const DscStreamChange kChange{STATE_CHANGE_PB_SPEED, "ChangeSubStateInChangePbSpeed",
                                             "EvReady from Movie Decoder", "RUN\r\n",
                                             &PlayMovieDsc::ExecRestartOrStopInChangePbSpeed,
                                             &PlayMovieDsc::StopChangeForBadRequest};
    UInt32 result = 0;
    if (TakeStreamChangeRunReady(kChange, code, next, &result)) return result;
    // The decoder stays entered through a speed change: any other request is a fault.
    return RefuseNextCommand(kChange, next);
}

void PlayMovieDsc::StopChangeForBadRequest(UInt32 code) { ExecInternalStopInChangePbSpeed(code); }
// The refused request is treated like a failed read, so the retry limit applies and a decoder that
// keeps asking for the wrong command cannot restart without end. No RUN was given, hence false.
void PlayMovieDsc::RestartForBadRequest(UInt32 code) { ExecRestartInRestart(code, false); }
void PlayMovieDsc::ExecRestartOrStopInChangePbSpeed(UInt32 code, bool stopDecoder) {
    // A code of 0 would tell the waiting command that it succeeded when the change is being given
    // up, so it is replaced by kIllegalState before the retry decision and any answer.
    if (code == 0) {
        pmdr::ErOkBanner();
        code = PlayErr::kIllegalState;
    }
    // CheckReadRetry takes the decision for a new failure. Failures from the error information
    // enter RestartOrStopInChangePbSpeed directly instead, since asking again would count them
    // twice.
    RestartOrStopInChangePbSpeed(CheckReadRetry(code), code, stopDecoder);
}

// Carries out a decision already taken. A retry or a skip leaves the speed change for the RESTART
// state, and giving up answers the command and goes to the internal stop. Another value is only
// printed and leaves the state as it was.
void PlayMovieDsc::RestartOrStopInChangePbSpeed(UInt32 retry, UInt32 code, bool stopDecoder) {
    if (retry == 1 || retry == 2) {
        pml::Dbg(retry == 2 ? "!!! CHANGE ENTRY !!!\r\n" : "!!! RETRY !!!\r\n");
        pml::Dbg(retry == 2 ? "Restart : Skip\r\n" : "Restart : Read Retry\r\n");
        // Cleared before the pause and the stop are requested. Both flags are still true from the
        // run that has just completed, and WAIT_STOP would otherwise take those old answers for
        // the new ones.
        callbackFromReaderOkFlag = false;
        callbackFromDemuxOkFlag = false;
        m_ftCtrl.MovieReaderPause();
        m_ftCtrl.DemuxStop();
        StopDecoder(stopDecoder);
        // Restart type 7 is the skip and 6 the read retry. The speed change command is not
        // answered on this branch; ExecInternalStopInRestart has a case that answers it should the
        // restart fail as well.
        InitRestart(retry == 2 ? 7 : 6, false, false, nullptr);
        m_indicateErrorCode = code;
        changeState(STATE_RESTART, STATE_SUB_WAIT_STOP);
    } else if (retry == 3) {
        pml::Dbg("!!! RETRY ERROR !!!\r\n");
        pml::Dbg("Restart : Stop\r\n");
        // Giving up sends both the internal stop's error event and the answer of the speed change.
        // The command id is then cleared so that the following states do not answer the same
        // command again.
        ReserveSendErrEvent(CBID_InternalPbStop, code);
        ReserveCallback(CBID_ChangePbSpeed, code, code);
        m_cmdId = kCmdNone;
        changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
    } else {
        pml::Err("!!! Illegal !!!\r\n");
    }
}

UInt32 PlayMovieDsc::CheckErrInfoAndExecRestartInChangePbSpeedForDsc() {
    pml::Dbg("CheckErrInfoAndExecRestartInChangePbSpeedForDsc()\r\n");
    PlayErrInfo info{};
    GetErrInfo(&info);
    if (info.kind == 0) return 0;
    // Reset before anything is done about the error, so that the next check does not act on the
    // same failure a second time.
    ResetErrInfo();
    if (info.kind == 1) {
        // The error information has counted this failure already: its decision is taken.
        RestartOrStopInChangePbSpeed(info.restartKind == 7 ? 2 : 1, info.code, true);
    } else {
        ExecInternalStopInChangePbSpeed(info.code);
    }
    // Tells the caller that the state has been changed here. Callers that would go on to another
    // sub-state or answer the command must return instead.
    return 1;
}

// ---- RESTART ----------------------------------------------------------------------------------

UInt32 PlayMovieDsc::ProcInRestart() {
    // RESTART begins at WAIT_STOP, which is left to the camcorder, then passes flush, clear and
    // the reader's and demultiplexer's run. WAIT_DEC_READY follows, with an ENTER if the decoder
    // asks for one, then WAIT_DEC_RUN, RUNNING and the flush after the first display. A failure on
    // the way returns to WAIT_STOP or leaves the state.
    static const EventRow kWaitFlushRows[] = {{CB_EtcFlush, Own(&PlayMovieDsc::ProcInRestartDscFlushed)}};
    static const EventRow kWaitClearRows[] = {{CB_MovieReaderClear, Own(&PlayMovieDsc::ProcInRestartDscCleared)}};
    static const EventRow kWaitRunRows[] = {
        {CB_MovieReaderPause_Release, Own(&PlayMovieDsc::ProcInRestartDscPauseReleased)},
        {CB_DemuxRun, Own(&PlayMovieDsc::ProcInRestartDscDemuxRun)},
        {IND_DecoderRunReady, Own(&PlayMovieDsc::HoldDscRunReadyInRestart)},
    };
    static const EventRow kRunningRows[] = {
        {IND_DecoderDisplayed, &PlayMovieDsc::ProcInRestartIndDecoderDisplayed},
        {IND_DecoderStreamEnd, Own(&PlayMovieDsc::ProcInCamcorderRestart)},  // its banner and stream end
        {IND_DecoderError, Own(&PlayMovieDsc::ActOnDscDecoderErrorInRestart)},
        {IND_DemuxError, Own(&PlayMovieDsc::ActOnDscDemuxReportInRestart)},
        {IND_DemuxScramble, Own(&PlayMovieDsc::ActOnDscDemuxReportInRestart)},
        {CMD_PbStop, Own(&PlayMovieDsc::ServeDscPbStopInRestart)},
        {CMD_CancelPbStart, Own(&PlayMovieDsc::CancelDscRestartRunning)},
        {CMD_CancelResumePbStart, Own(&PlayMovieDsc::CancelDscRestartRunning)},
    };
    static const EventRow kFlushAfterDisplayRows[] = {
        {CB_EtcFlush, Own(&PlayMovieDsc::ProcInRestartCbEtcFlushForDsc)},
        {IND_DecoderStreamEnd, Own(&PlayMovieDsc::ProcInCamcorderRestart)},
        {IND_DemuxError, Own(&PlayMovieDsc::TakeDscDemuxReportLater)},
        {IND_DemuxScramble, Own(&PlayMovieDsc::TakeDscDemuxReportLater)},
        {CMD_PbStop, Own(&PlayMovieDsc::ServeDscPbStopInRestart)},
    };
    // IND_DecoderError has a row without a handler here, where the shared report rows would record
    // it. The wait is for the report that explains the failure already seen from the decoder.
    static const EventRow kWaitEvErrorRows[] = {
        {IND_MovieReaderError, Own(&PlayMovieDsc::ProcInRestartDscReadError)},
        {IND_DemuxError, Own(&PlayMovieDsc::ActOnDscDemuxReportInRestart)},
        {IND_DemuxScramble, Own(&PlayMovieDsc::ActOnDscDemuxReportInRestart)},
        {IND_DecoderError, nullptr},
        {CMD_PbStop, Own(&PlayMovieDsc::ServeDscPbStopInRestart)},
        {CMD_CancelPbStart, Own(&PlayMovieDsc::CancelDscRestartAtError)},
        {CMD_CancelResumePbStart, Own(&PlayMovieDsc::CancelDscRestartAtError)},
    };
    static const EventRow kWaitDecRunRows[] = {{CB_MovieDecoderRun, Own(&PlayMovieDsc::ProcInRestartCbMovieDecoderRunForDsc)}};
    // ENTER is sent without leaving WAIT_DEC_READY, so this table takes both the run-ready and the
    // ENTER completion. After a successful ENTER the decoder is run directly, without waiting for
    // another run-ready.
    static const EventRow kWaitDecReadyRows[] = {
        {CB_MovieDecoderEnter, Own(&PlayMovieDsc::ProcInRestartCbMovieDecoderEnter)},
        {IND_DecoderRunReady, Own(&PlayMovieDsc::ProcInRestartDscRunReady)},
        {CMD_CancelPbStart, Own(&PlayMovieDsc::ReserveDscCancelInRestart)},
        {CMD_CancelResumePbStart, Own(&PlayMovieDsc::ReserveDscCancelInRestart)},
    };
    // The commands as the camcorder's restart takes them (kRestartCommandRows) but a stop served
    // at once only in RUNNING, WAIT_FLUSH_AFT_DISP and WAIT_EV_ERROR (WAIT_STOP is the
    // camcorder's altogether) and a start's cancel where these rows take it.
    switch (m_stateSub) {
    case STATE_SUB_WAIT_STOP:
        return PlayMovieCam::ProcInRestart();
    // The flush and clear waits pass no report rows. From WAIT_RUN_PAUSEREL on, the shared rows
    // take the stream's reports as well.
    case STATE_SUB_WAIT_FLUSH:
        return RunRestartTable(kWaitFlushRows, {}, true);
    case STATE_SUB_WAIT_CLEAR:
        return RunRestartTable(kWaitClearRows, {}, true);
    case STATE_SUB_WAIT_RUN_PAUSEREL:
        return RunRestartTable(kWaitRunRows, kDscRestartReportRows, true);
    case STATE_SUB_RUNNING:
        return RunRestartTable(kRunningRows, kDscRestartReportRows, true);
    case STATE_SUB_WAIT_FLUSH_AFT_DISP:
        return RunRestartTable(kFlushAfterDisplayRows, kDscRestartReportRows, true);
    case STATE_SUB_WAIT_EV_ERROR:
        return RunRestartTable(kWaitEvErrorRows, kDscRestartReportRows, true);
    case STATE_SUB_WAIT_DEC_RUN:
        return RunRestartTable(kWaitDecRunRows, kDscRestartReportRows, true);
    case STATE_SUB_WAIT_DEC_READY:
        return RunRestartTable(kWaitDecReadyRows, kDscRestartReportRows, true);
    default:
        return PlayMovieCam::ProcInRestart();  // the unknown sub-state's banner
    }
}

// The stream's reports in a restart's later sub-states: the read end noted, a read error
// recorded, the decoder's errors kept for later and the demultiplexer's taken at once, each
// error printed first.
const PlayMovieCam::EventRow PlayMovieDsc::kDscRestartReportRows[5] = {
    {IND_MovieReaderReadEnd, &PlayMovieDsc::NoteReadEnd},
    {IND_MovieReaderError, &PlayMovieDsc::TakeReadError},
    {IND_DecoderError, Own(&PlayMovieDsc::TakeDscDecoderError)},
    {IND_DemuxError, &PlayMovieDsc::TakeLoggedDemuxReportInStart},
    {IND_DemuxScramble, &PlayMovieDsc::TakeLoggedDemuxReportInStart},
};

UInt32 PlayMovieDsc::ProcInCamcorderRestart() { return PlayMovieCam::ProcInRestart(); }

// The decoder is stopped only where it is entered (ExecPbStop); the commands the stop ends
// are answered as cancelled.
void PlayMovieDsc::StopDscRestart() {
    // Reached from a stop served at once and from one held until an answer came. Callers that
    // serve a held stop clear mb_heldPbStop first, so that it is not served twice.
    CancelCommandsForStop();
    ExecPbStop();
    changeState(STATE_STOP, STATE_SUB_WAIT_STOP);
}

UInt32 PlayMovieDsc::ServeDscPbStopInRestart() {
    pml::Dbg("PbStop Cmd Received & Process Start!!\r\n");
    StopDscRestart();
    return 0;
}

UInt32 PlayMovieDsc::CancelDscRestartRunning() {
    pml::Dbg("Cancel PbStart/ResumePbStart Received & Process Start!!\r\n");
    // A restart may also belong to a speed or position change, or to no command at all. There is
    // then no start to cancel, and the request is only traced. In RUNNING the decoder has been
    // run, so the stop includes it.
    const bool starting = m_cmdId == kCmdPbStart || m_cmdId == kCmdResumePbStart;
    if (starting) ExecInternalStopInRestart(PlayErr::kCancelled, true);
    return 0;
}

// The decoder did not run: it is not stopped.
UInt32 PlayMovieDsc::CancelDscRestartAtError() {
    pml::Dbg("Cancel PbStart/ResumePbStart Received & Process Start!!\r\n");
    const bool starting = m_cmdId == kCmdPbStart || m_cmdId == kCmdResumePbStart;
    if (starting) ExecInternalStopInRestart(PlayErr::kCancelled, false);
    return 0;
}

// The cancel is served by the run-ready or the ENTER completion that follows.
UInt32 PlayMovieDsc::ReserveDscCancelInRestart() {
    // Nothing is stored here. ProcInRestartDscRunReady and AnswerDecoderEnterInRestart test
    // m_cancelFlag themselves before they do anything else with the restart.
    pml::Dbg("PbStart/ResumePbStart Cancel Reserved\r\n");
    return 0;
}

UInt32 PlayMovieDsc::ProcInRestartDscFlushed() {
    pml::Dbg("check OK ( FLUSH from Movie Play Etc )\r\n");
    m_ftCtrl.MovieReaderClear();
    m_ftCtrl.ClearInfoTable();
    ChangeSubState(STATE_RESTART, STATE_SUB_WAIT_CLEAR, "ChangeSubStateInRestart");
    return 0;
}

UInt32 PlayMovieDsc::ProcInRestartDscCleared() {
    const bool starting = m_cmdId == kCmdPbStart || m_cmdId == kCmdResumePbStart;
    // A failed clear stops the restart only when neither a cancelled start nor a held stop is
    // pending. With one of those the camcorder's handler below is called despite the error, since
    // the restart is to end for that reason anyway.
    if (m_errCode != 0 && !(starting && m_cancelFlag != CANCEL_OFF) && !mb_heldPbStop) {
        // A failed clear would leave the wait open: the restart stops instead.
        pml::Ng("CLEAR from Movie Reader", "m_eventId", m_eventId, "m_errCode", m_errCode);
        ExecInternalStopInRestart(ConvertErrorCode(m_errCode), false);
        return 0;
    }
    // The next command is this class's private field, which the inherited handler cannot reset.
    // RUN is the starting value until a run-ready is held in the coming wait.
    m_restartRunReadyNext = kNextRun;
    return ProcInRestartCbMovieReaderClear();
}

UInt32 PlayMovieDsc::ProcInRestartDscPauseReleased() {
    if (m_errCode != 0) {
        m_pauseReleaseError = ConvertErrorCode(m_errCode);
    } else {
        // A good release also clears the read error flag, so that a later failed run-ready waits
        // for this read's own error instead of retrying with an old code.
        m_pauseReleaseError = 0;
        m_readErrorFlag = false;
    }
    // Set whatever the result, so that a failed release ends the wait too.
    // CheckPauseReleaseDoneInRestartForDsc reads m_pauseReleaseError to tell the two apart.
    callbackFromReaderOkFlag = true;
    CheckPauseReleaseDoneInRestartForDsc();
    return 0;
}

UInt32 PlayMovieDsc::ProcInRestartDscDemuxRun() {
    if (m_errCode == 0) {
        callbackFromDemuxOkFlag = true;
    } else if (m_pauseReleaseError == 0) {
        // A failed demultiplexer run ends the wait as a failed pause release does.
        m_pauseReleaseError = ConvertErrorCode(m_errCode);
        callbackFromDemuxOkFlag = true;
    }
    CheckPauseReleaseDoneInRestartForDsc();
    return 0;
}

// Held because the reader and the demultiplexer have not both answered yet. The code and the next
// command are both needed for the replay: without the second word an ENTER request would be
// replayed as the RUN set at the clear.
UInt32 PlayMovieDsc::HoldDscRunReadyInRestart() {
    mb_restartRunReadyPending = true;
    m_restartRunReadyCode = m_errCode;
    m_restartRunReadyNext = SecondEventWord();
    return 0;
}

UInt32 PlayMovieDsc::TakeDscDecoderError() {
    LogDecoderError();
    // Recorded but not acted on. An error arriving in WAIT_DEC_RUN, for example, is found by the
    // check that follows the RUN completion, which can then stop the decoder in the regular way.
    SetErrInfo(kDecoderError, m_errCode, false);
    return 0;
}

UInt32 PlayMovieDsc::ActOnDscDecoderErrorInRestart() {
    TakeDscDecoderError();
    CheckErrInfoAndExecRestartInRestart(true);
    return 0;
}

UInt32 PlayMovieDsc::TakeDscDemuxReportLater() {
    // In WAIT_FLUSH_AFT_DISP the report is kept until the flush completes.
    // ProcInRestartCbEtcFlushForDsc makes the error check that acts on it.
    TakeDemuxReport(true, false);
    return 0;
}

// The decoder runs in RUNNING: a stop that follows stops it too.
UInt32 PlayMovieDsc::ActOnDscDemuxReportInRestart() {
    TakeDemuxReport(true, true);
    CheckErrInfoAndExecRestartInRestart(m_stateSub == STATE_SUB_RUNNING);
    return 0;
}

UInt32 PlayMovieDsc::ProcInRestartDscReadError() {
    pml::ErrHex("!!! READ ERROR !!!   ErrorCode: 0x", m_errCode, "\r\n");
    ExecRestartInRestart(ConvertErrorCode(m_errCode), false);
    return 0;
}

UInt32 PlayMovieDsc::ProcInRestartDscRunReady() {
    // Requests are served by rank: a cancelled start first, then a held stop, then a recorded
    // error, and only then the run-ready itself. Running the decoder earlier would start work that
    // one of the others is about to end.
    const bool starting = m_cmdId == kCmdPbStart || m_cmdId == kCmdResumePbStart;
    if (starting && m_cancelFlag != CANCEL_OFF) {
        pml::Dbg("Callback Run ( from All Filter )\r\n");
        pml::Dbg("Cancel PbStart/ResumePbStart Process Start!!\r\n");
        ExecInternalStopInRestart(PlayErr::kCancelled, false);
        return 0;
    }
    if (mb_heldPbStop) {
        pml::Dbg("PbStop Cmd Process Start!!\r\n");
        mb_heldPbStop = false;
        StopDscRestart();
        return 0;
    }
    if (CheckErrInfoAndExecRestartInRestart(false) != 0) return 0;
    return ProcInRestartEvDecoderReadyForDsc(m_errCode, SecondEventWord());
}

void PlayMovieDsc::CheckPauseReleaseDoneInRestartForDsc() {
    // Called after each of the two completions; the work below is done once both flags are set,
    // whichever answer came last.
    if (!callbackFromReaderOkFlag || !callbackFromDemuxOkFlag) return;
    m_nowPbSpeed = m_pbSpeed;
    const bool starting = m_cmdId == kCmdPbStart || m_cmdId == kCmdResumePbStart;
    if (starting && m_cancelFlag != CANCEL_OFF) {
        pml::Dbg("Callback Run ( from All Filter )\r\n");
        pml::Dbg("Cancel PbStart/ResumePbStart Process Start!!\r\n");
        ExecInternalStopInRestart(PlayErr::kCancelled, false);
        return;
    }
    if (mb_heldPbStop) {
        pml::Dbg("Callback Run ( from All Filter )\r\n");
        pml::Dbg("PbStop Process Start!!\r\n");
        mb_heldPbStop = false;
        StopDscRestart();
        return;
    }
    const UInt32 p = m_pauseReleaseError;
    // These two errors are final: reading the same entry again would not help, so CheckReadRetry
    // is not asked and no retry is used up.
    if (p == PlayErr::kFileNotPlayable || p == PlayErr::kEntryNotFound) {
        pml::Dbg(p == PlayErr::kFileNotPlayable ? "PauseRelease NG: ER_OUTSIDE_RANGE\r\n"
                                                   : "PauseRelease NG: ER_CONTENT_NO_EXIST\r\n");
        ExecInternalStopInRestart(p, false);
        return;
    }
    if (p != 0) {
        pml::Dbg("PauseRelease NG: OTHER Error\r\n");
        switch (CheckReadRetry(p)) {
        case 2:
            // No other entry is read here: the restart ends.
            pml::Dbg("!!! CHANGE ENTRY !!!\r\n");
            pml::Dbg("Restart : Skip\r\n");
            ExecInternalStopInRestart(p, false);
            return;
        case 3: {
            pml::Dbg("!!! RETRY ERROR !!!\r\n");
            pml::Dbg("Restart : Stop\r\n");
            ExecInternalStopInRestart(p, false);
            static const char* const kLines[] = {
                "******************************************************\r\n",
                "******               ERROR                      ******\r\n",
                "****** Main State: STATE_RESTART                ******\r\n",
                "****** Sub State : STATE_SUB_WAIT_RUN_PAUSEREL  ******\r\n",
                "****** !!!!!!!!!!!!!!!!RETRY ERROR!!!!!!!!!!!!!!******\r\n",
                "******************************************************\r\n"};
            pml::Frame(kLines, sizeof(kLines) / sizeof(kLines[0]));
            return;
        }
        case 1:
            // The reader stays paused and the decoder did not run: only the demultiplexer stops.
            restartType = 6;
            // No pause or decoder stop is requested on this branch, so no completion will come to
            // set these two flags and they are set by hand. The demultiplexer's flag is cleared
            // before its stop is requested and is the one answer left to wait for.
            callbackFromReaderOkFlag = true;
            callbackFromDecoderOkFlag = true;
            callbackFromDemuxOkFlag = false;
            m_ftCtrl.DemuxStop();
            ChangeSubState(STATE_RESTART, STATE_SUB_WAIT_STOP, "ChangeSubStateInRestart");
            return;
        default:
            pml::Err("!!! Illegal !!!\r\n");
            return;
        }
    }
    pml::Dbg("Reader and Demux's states \"RUN\"\r\n");
    if (CheckErrInfoAndExecRestartInRestart(false) != 0) return;
    // Changed before the replay below, which may move on to WAIT_DEC_RUN or WAIT_EV_ERROR. With an
    // ENTER request the machine stays in this sub-state, and its table takes the completion.
    ChangeSubState(STATE_RESTART, STATE_SUB_WAIT_DEC_READY, "ChangeSubStateInRestart");
    if (mb_restartRunReadyPending) {
        mb_restartRunReadyPending = false;
        ProcInRestartEvDecoderReadyForDsc(m_restartRunReadyCode, m_restartRunReadyNext);
    }
}

UInt32 PlayMovieDsc::ProcInRestartEvDecoderReadyForDsc(UInt32 code, UInt32 next) {
    // Both failures can be retried in a restart: a failed run-ready through ExecRestartInRestart
    // and a bad request through RestartForBadRequest, which calls the same method.
    static const DscStreamChange kChange{STATE_RESTART, "ChangeSubStateInRestart",
                                             "EvEnterReady from Movie Decoder", "Run\r\n",
                                             &PlayMovieDsc::ExecRestartInRestart, &PlayMovieDsc::RestartForBadRequest};
    UInt32 result = 0;
    if (TakeStreamChangeRunReady(kChange, code, next, &result)) return result;
    if (next != kNextEnter) return RefuseNextCommand(kChange, next);
    MonLib::PutStr("Enter\r\n", PlayerMcmd::DbgMsgFlag);
    m_ftCtrl.SetDecoderEnterParam();
    pml::Dbg("Player >>> MovieDecoder : CMD_ENTER\r\n");
    if (const UInt32 refused = m_ftCtrl.MovieDecoderControl(MovieDecoderIf::CMD_ENTER); refused != 0) {
        // No ENTER answer need follow a refused open: the refusal is taken for a failed one.
        pml::Ng("CMD_ENTER to Movie Decoder", "cmdId", m_cmdId, "ret", refused);
        // The refusal is passed on unconverted, as AnswerDecoderEnterInRestart converts the code
        // itself, just as it does for the completion's m_errCode.
        return AnswerDecoderEnterInRestart(refused);
    }
    return 0;
}
UInt32 PlayMovieDsc::ProcInRestartCbMovieDecoderEnter() { return AnswerDecoderEnterInRestart(m_errCode); }

UInt32 PlayMovieDsc::AnswerDecoderEnterInRestart(UInt32 code) {
    const UInt32 e = ConvertErrorCode(code);
    const bool starting = m_cmdId == kCmdPbStart || m_cmdId == kCmdResumePbStart;
    // Entered before anything else, so that a stop served here stops the entered decoder.
    if (e == 0) mb_decoderEntered = true;
    // A pending cancel or stop is served before the ENTER result is looked at, so a failed ENTER
    // cannot start a retry of something the user has already ended.
    if (starting && m_cancelFlag != CANCEL_OFF) {
        pml::Dbg("Callback Run ( from All Filter )\r\n");
        pml::Dbg("Cancel PbStart/ResumePbStart Process Start!!\r\n");
        ExecInternalStopInRestart(PlayErr::kCancelled, false);
    } else if (mb_heldPbStop) {
        pml::Dbg("PbStop Cmd Process Start!!\r\n");
        mb_heldPbStop = false;
        StopDscRestart();
    } else if (e != 0) {
        pml::Ng("ENTER from Movie Decoder", "cmdId", m_eventId, "ret", code);
        m_indicateErrorCode = e;
        ExecRestartInRestart(e, false);
    } else {
        pml::Dbg("check OK ( ENTER from Movie Decoder )\r\n");
        // Errors recorded while the decoder was being entered come before the RUN. If the check
        // acts on one, it has set the next state and no RUN may follow.
        if (CheckErrInfoAndExecRestartInRestart(false) == 0) {
            m_ftCtrl.SetDecoderRunParam();
            m_ftCtrl.MovieDecoderRun();
            ChangeSubState(STATE_RESTART, STATE_SUB_WAIT_DEC_RUN, "ChangeSubStateInRestart");
        }
    }
    // The cancel, the held stop, the failure and the success all pass here, so the event id is
    // cleared whichever of them was served. The value returned is the converted ENTER result even
    // when a cancel or a stop decided what happened.
    m_eventId = 0;
    return e;
}

UInt32 PlayMovieDsc::ProcInRestartCbMovieDecoderRunForDsc() {
    // The cancel and the held stop are tested before m_errCode, so they are served even when the
    // RUN failed. The decoder has been given its RUN by now, and the cancel therefore asks for it
    // to be stopped.
    const bool starting = m_cmdId == kCmdPbStart || m_cmdId == kCmdResumePbStart;
    if (starting && m_cancelFlag != CANCEL_OFF) {
        pml::Dbg("Callback Run ( from All Filter )\r\n");
        ExecInternalStopInRestart(PlayErr::kCancelled, true);
        return 0;
    }
    if (mb_heldPbStop) {
        pml::Dbg("Callback Run ( from All Filter )\r\n");
        mb_heldPbStop = false;
        StopDscRestart();
        return 0;
    }
    if (m_errCode != 0) {
        pml::Ng("RUN from Movie Decoder", "m_eventId", m_eventId, "m_errCode", m_errCode);
        return 0;
    }
    pml::Dbg("check OK ( RUN from Movie Decoder )\r\n");
    // RUNNING is set before the error check, because a check that finds an error sets WAIT_STOP or
    // another state itself and that must be the last change.
    ChangeSubState(STATE_RESTART, STATE_SUB_RUNNING, "ChangeSubStateInRestart");
    CheckErrInfoAndExecRestartInRestart(true);
    return 0;
}

UInt32 PlayMovieDsc::ProcInRestartCbEtcFlushForDsc() {
    pml::Dbg("check OK ( FLUSH from Movie Play Etc )\r\n");
    // The answers are reserved before the error check, so a recorded error that begins another
    // restart does not hold them back. Playback is resumed only if the check found nothing.
    ReserveRestartAnswers();
    if (CheckErrInfoAndExecRestartInRestart(true) != 0) return 0;
    return ResumeAfterRestart();
}

void PlayMovieDsc::ExecRestartInRestart(UInt32 code, bool stopDecoder) {
    // For a failure that has not been counted yet. Errors already counted by the error information
    // go straight to RestartOrStopInRestart.
    RestartOrStopInRestart(CheckReadRetry(code), code, stopDecoder);
}

void PlayMovieDsc::RestartOrStopInRestart(UInt32 retry, UInt32 code, bool stopDecoder) {
    switch (retry) {
    case 1:
    case 2: {
        const bool skip = retry == 2;
        pml::Dbg(skip ? "!!! CHANGE ENTRY !!!\r\n" : "!!! RETRY !!!\r\n");
        pml::Dbg(skip ? "Restart : Skip\r\n" : "Restart : Read Retry\r\n");
        // The machine is already in RESTART, so InitRestart is not called again: the type is
        // replaced, the sub-state goes back to WAIT_STOP and m_cmdId keeps the command that is
        // still waiting for its answer.
        restartType = skip ? 7 : 6;
        callbackFromReaderOkFlag = false;
        callbackFromDemuxOkFlag = false;
        m_ftCtrl.MovieReaderPause();
        m_ftCtrl.DemuxStop();
        StopDecoder(stopDecoder);
        ChangeSubState(STATE_RESTART, STATE_SUB_WAIT_STOP, "ChangeSubStateInRestart");
        return;
    }
    case 3:
        pml::Dbg("!!! RETRY ERROR !!!\r\n");
        pml::Dbg("Restart : Stop\r\n");
        ExecInternalStopInRestart(code, stopDecoder);
        return;
    default:
        pml::Err("!!! Illegal !!!\r\n");
        return;
    }
}

void PlayMovieDsc::ExecInternalStopInRestart(UInt32 code, bool stopDecoder) {
    // The command in progress decides how the failure is reported. Only the start cases use
    // stopDecoder and request the filter stops here; the others reserve their report and leave the
    // stopping to INTERNAL_STOP.
    switch (m_cmdId) {
    case kCmdPbStart:
    case kCmdResumePbStart:
        // A start is not answered yet. Its result is kept for after the stop, and m_cmdId stays
        // set while START waits for the filters. A cancelled start, for example, carries
        // kCancelled in afterStopOperation until then.
        mb_reportAfterStop = true;
        afterStopOperation = code;
        AnswerHeldChanges(afterStopOperation, afterStopOperation);
        // Cleared before the stops are requested, so that answers from the earlier run are not
        // counted as theirs.
        callbackFromReaderOkFlag = false;
        callbackFromDemuxOkFlag = false;
        m_ftCtrl.MovieReaderStop();
        m_ftCtrl.DemuxStop();
        StopDecoder(stopDecoder);
        changeState(STATE_START, STATE_SUB_WAIT_STOP);
        return;
    case kCmdChangePbSpeed:
        // The command is answered with the failure first and then cleared, so that the internal
        // stop finds no command left to answer. Changes that were held behind it end with the same
        // code.
        ReserveCallback(CBID_ChangePbSpeed, code, code);
        m_cmdId = kCmdNone;
        AnswerHeldChanges(code, code);
        changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
        return;
    case kCmdChangePbPosition:
        ReserveCallback(CBID_ChangePbPosition, code, code);
        m_cmdId = kCmdNone;
        AnswerHeldChanges(code, code);
        changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
        return;
    default:
        // No command is waiting for a result, so the failure is reported as an error event instead
        // of a command's callback.
        ReserveSendErrEvent(CBID_InternalPbStop, code);
        AnswerHeldChanges(code, code);
        changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
        return;
    }
}

UInt32 PlayMovieDsc::CheckErrInfoAndExecRestartInRestart(bool stopDecoder) {
    pml::Dbg("CheckErrInfoAndExecRestartInRestart()\r\n");
    PlayErrInfo info{};
    GetErrInfo(&info);
    if (info.kind == 0) return 0;
    ResetErrInfo();
    if (info.kind == 1) {
        // The decision was taken when the error was recorded: restartKind 7 becomes 2, a skip, and
        // another value becomes 1, a retry. CheckReadRetry is not asked again. An error of a kind
        // other than 1 ends the restart below without a retry.
        RestartOrStopInRestart(info.restartKind == 7 ? 2 : 1, info.code, stopDecoder);
    } else {
        ExecInternalStopInRestart(info.code, stopDecoder);
    }
    return 1;
}
