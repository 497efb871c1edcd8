/*
 * Creates the player object for an application type and drives the start of a playback whose
 * decoder is entered as part of the start. Events reach the handlers through tables chosen by
 * sub-state: the reader becomes ready, the reader and demultiplexer run, then the decoder is
 * exited or entered as it asks, and run. The callbackFrom...OkFlag members gather the answers, so
 * a step that needs several filters goes on only after the last one. Cancels and errors leave this
 * path either for a stop, which ends the start with the code kept in afterStopOperation, or for
 * the restart state.
 */
#include "mpr/player/play_movie_dsc.h"
#include "mpr/player/play_movie_cam_log.h"

#include <cstring>

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"

namespace play_movie_dsc {

// Prints the prefix and then the text without ending the line, so Create can add the number and
// closing bracket through MonLib without a second prefix.
void FactoryInf(const char* text) {
    MonLib::PutStr("[PlayMovie] : ", PlayerMcmd::InfMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::InfMsgFlag);
}

}  // namespace play_movie_dsc

namespace pmd = play_movie_dsc;
namespace pml = play_movie_log;

// Entry 0 goes to CUE_1 and entry 1 to REVIEW_1; they differ only in the sign of the last value, 4
// against -4.
const PlayMovieCam::PlaySpeed PlayMovieDsc::PlaySpeedDefaultTblForDsc[2] = {{1, 5, 1, 4}, {1, 5, 1, -4}};

// The base constructor runs first, and the two assignments then replace just the CUE_1 and
// REVIEW_1 speeds; other table entries stay as the base left them.
PlayMovieDsc::PlayMovieDsc(void* owner, PlayFilterCallback filterCallback, UInt32 tvSystem)
    : PlayMovieCam(owner, filterCallback) {
    pml::Dbg("PlayMovieDsc()\r\n");
    SetTvSystem(tvSystem);
    m_playSpeedTbl[CUE_1] = PlaySpeedDefaultTblForDsc[0];
    m_playSpeedTbl[REVIEW_1] = PlaySpeedDefaultTblForDsc[1];
    m_streamAttr[0] = 255;
}

PlayMovieDsc::~PlayMovieDsc() { pml::Dbg("~PlayMovieDsc()\r\n"); }

// The caller owns the result and gives it back through Delete. Type 0 yields the base class, 3 and
// 4 yield this class, and another value such as 1 logs an error and yields nullptr, so the result
// must be checked.
PlayMovieCam* PlayMovieDsc::Create(UInt32 pbAppType, void* owner, PlayFilterCallback filterCallback,
                                   UInt32 tvSystem) {
    const bool on = PlayerMcmd::InfMsgFlag;
    pmd::FactoryInf("GetPbAppType() : MMgr PbAppType [");
    MonLib::PutDec(pbAppType, on);
    MonLib::PutStr("]\r\n", on);
    if (pbAppType == 0) {
        pmd::FactoryInf("new PlayMovieCam\r\n");
        PlayMovieCam* cam = new PlayMovieCam(owner, filterCallback);
        // The base constructor takes no TV system, so it is set here; the PlayMovieDsc constructor
        // does this itself.
        cam->SetTvSystem(tvSystem);
        return cam;
    }
    if (pbAppType == 3 || pbAppType == 4) {
        pmd::FactoryInf("new PlayMovieDsc\r\n");
        return new PlayMovieDsc(owner, filterCallback, tvSystem);
    }
    MonLib::PutStr("[PlayMovie] : ERROR!! pbAppType : unknown type : ", PlayerMcmd::ErrMsgFlag);
    MonLib::PutDec(pbAppType, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr("\r\n", PlayerMcmd::ErrMsgFlag);
    return nullptr;
}

// Accepts nullptr, so a failed Create needs no special case. A PlayMovieDsc also arrives here as a
// base pointer, which requires PlayMovieCam to keep a virtual destructor.
void PlayMovieDsc::Delete(PlayMovieCam* playMovie) {
    if (playMovie == nullptr) return;
    pmd::FactoryInf("delete PlayMovieCam\r\n");
    delete playMovie;
}

// Only stores the request; nothing starts here. ProcInIdleCmdPbStart later copies the path into
// the one in use.
void PlayMovieDsc::SetPbStartParamByPath(const char* accessPath, UInt32 speed, Int32 startMs) {
    pml::Dbg("SetPbStartParam()\r\n");
    // Clearing first supplies the terminator, because strncpy adds none when the path has 31 or
    // more characters. A 40-character path keeps its first 31, and a null path leaves an empty
    // string. The array must hold at least 32 bytes for this.
    std::memset(m_requestAccessPath, 0, sizeof(m_requestAccessPath));
    if (accessPath != nullptr) std::strncpy(m_requestAccessPath, accessPath, 31);
    m_requestPbSpeed = speed;
    // Converts milliseconds to 90 kHz ticks, so 1000 becomes 90000, while -1 passes through
    // unchanged as a marker. The cast comes before the multiplication because 30,000,000 ms gives
    // 2,700,000,000, more than 32 signed bits hold.
    m_requestStartTime90k = startMs == -1 ? -1 : static_cast<Int64>(startMs) * 90;
    m_requestRegionId = -1;
    mb_requestStopWhenTopContIsNoExist = true;
    m_requestContinuousFlag = false;
    m_requestEntryId = EntryId{0, 0, 0};
}

// When the decoder is not to be stopped, its flag is set at once, since no answer will come and
// the stop check would otherwise wait for ever. When it is, the flag is cleared before the request
// goes out.
void PlayMovieDsc::StopDecoder(bool stopDecoder) {
    if (stopDecoder) {
        callbackFromDecoderOkFlag = false;
        m_ftCtrl.MovieDecoderStop();
    } else {
        callbackFromDecoderOkFlag = true;
    }
}

// ---- standby ----------------------------------------------------------------------------------

UInt32 PlayMovieDsc::ProcInInit() {
    // The decoder is entered for each start: the standby waits for no decoder answer.
    static const EventRow kRows[] = {{CMD_EnterPbStandby, Own(&PlayMovieDsc::ProcInInitCmdEnterPbStandby)}};
    return RunStateTable({kRows, {}, false, PlayErr::kNotReady});
}

// The memory must be set before this command. The result is reported by callback whether it
// succeeds or fails, but only success moves to STATE_IDLE; after a failure the state is unchanged.
UInt32 PlayMovieDsc::ProcInInitCmdEnterPbStandby() {
    pml::Dbg("ProcInInitCmdEnterPbStandby()\r\n");
    m_cmdId = kCmdEnterPbStandby;
    UInt32 r = 0;
    if (m_setMemoryFlag) {
        r = m_ftCtrl.CreateMovieDecoder();
    } else {
        pml::Err("!!! ERROR !!!   Not set memory information yet.\r\n");
        r = PlayErr::kNotReady;
    }
    // Creating the decoder does not enter it. The flag turns true in a start and tells
    // ProcInIdleCmdExitPbStandby whether an exit must be sent.
    mb_decoderEntered = false;
    ReserveCallback(CBID_EnterPbStandby, r, r);
    m_cmdId = kCmdNone;
    if (r == 0) changeState(STATE_IDLE, STATE_SUB_INIT);
    return r;
}

// An entered decoder has to leave first, so the callback and the state change are left to
// ProcInIdleCbMovieDecoderExit. Otherwise there is nothing to wait for and the command is answered
// here.
UInt32 PlayMovieDsc::ProcInIdleCmdExitPbStandby() {
    m_cmdId = kCmdExitPbStandby;
    if (mb_decoderEntered) return SendDecoderExit();
    ReserveCallback(CBID_ExitPbStandby, 0, 0);
    m_cmdId = kCmdNone;
    changeState(STATE_INIT, STATE_SUB_INIT);
    return 0;
}

// Completes the exit from standby even if the decoder reports an error: the state still returns to
// STATE_INIT, and the callback carries both the converted and the raw code.
UInt32 PlayMovieDsc::ProcInIdleCbMovieDecoderExit() {
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e == 0) {
        pml::Dbg("check OK ( EXIT from Movie Decoder )\r\n");
    } else {
        pml::Ng("EXIT from Movie Decoder", "cmdId", m_eventId, "ret", m_errCode);
    }
    mb_decoderEntered = false;
    ReserveCallback(CBID_ExitPbStandby, e, m_errCode);
    m_cmdId = kCmdNone;
    m_eventId = 0;
    changeState(STATE_INIT, STATE_SUB_INIT);
    return e;
}

// The path is copied before the base starts, so a later request does not change the path of this
// playback. The length is that of m_accessPath, so m_requestAccessPath must be at least as long.
UInt32 PlayMovieDsc::ProcInIdleCmdPbStart() {
    std::memcpy(m_accessPath, m_requestAccessPath, sizeof(m_accessPath));
    return PlayMovieCam::ProcInIdleCmdPbStart();
}

void PlayMovieDsc::ExecPbStop() {
    m_cmdId = kCmdPbStop;
    // Cleared before the requests below, so that a flag seen as true later stands for an answer to
    // this stop.
    callbackFromReaderOkFlag = false;
    callbackFromDemuxOkFlag = false;
    m_ftCtrl.DemuxStop();
    m_ftCtrl.MovieReaderStop();
    // A decoder that was never entered is not asked to stop, and its answer counts as received.
    StopDecoder(mb_decoderEntered);
}

// ---- START ------------------------------------------------------------------------------------

UInt32 PlayMovieDsc::ProcInStart() {
    static const EventRow kWaitReadyRows[] = {{CB_MovieReaderReady, Own(&PlayMovieDsc::ProcInStartDscReaderReady)}};
    // A cancel is held here because the reader and demultiplexer still owe their run answers;
    // CheckRunDoneInStartForDsc tests it after both. The decoder may also report ready early, and
    // that report is kept for the same moment.
    static const EventRow kWaitRunRows[] = {
        {CMD_CancelPbStart, &PlayMovieDsc::HoldCancel},
        {CMD_CancelResumePbStart, &PlayMovieDsc::HoldCancel},
        {CB_MovieReaderRun, Own(&PlayMovieDsc::ProcInStartDscReaderRun)},
        {CB_DemuxRun, Own(&PlayMovieDsc::ProcInStartDscDemuxRun)},
        {IND_DemuxError, &PlayMovieDsc::TakeLoggedDemuxReportInStart},
        {IND_DemuxScramble, &PlayMovieDsc::TakeLoggedDemuxReportInStart},
        {IND_DecoderRunReady, Own(&PlayMovieDsc::HoldDscRunReadyInStart)},
    };
    // The reader's answer is either a cancel or a stop, depending on which was requested, so both
    // lead to the same handler.
    static const EventRow kWaitStopRows[] = {
        {CB_MovieReaderCancel, Own(&PlayMovieDsc::ProcInStartDscStopped)},
        {CB_MovieReaderStop, Own(&PlayMovieDsc::ProcInStartDscStopped)},
        {CB_DemuxStop, Own(&PlayMovieDsc::ProcInStartDscStopped)},
        {CB_MovieDecoderStop, Own(&PlayMovieDsc::ProcInStartDscStopped)},
    };
    static const EventRow kWaitDecReadyRows[] = {
        {CB_MovieDecoderEnter, Own(&PlayMovieDsc::ProcInStartDscDecoderEntered)},
        {CB_MovieDecoderExit, Own(&PlayMovieDsc::ProcInStartDscDecoderExited)},
        {IND_DecoderRunReady, Own(&PlayMovieDsc::ProcInStartDscDecoderRunReady)},
    };
    // The decoder has failed without a known read error, and the start waits for a report that
    // gives the cause. No run is pending, so a cancel is acted on at once instead of being held.
    static const EventRow kWaitEvErrorRows[] = {
        {CMD_CancelPbStart, Own(&PlayMovieDsc::StopDscStartForCancel)},
        {CMD_CancelResumePbStart, Own(&PlayMovieDsc::StopDscStartForCancel)},
        {IND_MovieReaderError, Own(&PlayMovieDsc::ProcInStartDscWaitEvErrorReadError)},
        {IND_DemuxError, Own(&PlayMovieDsc::ActOnDscDemuxReportInStart)},
        {IND_DemuxScramble, Own(&PlayMovieDsc::ActOnDscDemuxReportInStart)},
    };
    static const EventRow kWaitDecRunRows[] = {{CB_MovieDecoderRun, Own(&PlayMovieDsc::ProcInStartDscDecoderRun)}};
    // What the running decoder's stream meets; the rest as the camcorder's RUNNING takes it.
    static const EventRow kRunningRows[] = {
        {CMD_CancelPbStart, Own(&PlayMovieDsc::StopDscStartForCancel)},
        {CMD_CancelResumePbStart, Own(&PlayMovieDsc::StopDscStartForCancel)},
        {IND_DemuxError, Own(&PlayMovieDsc::ActOnDscDemuxReportInStart)},
        {IND_DemuxScramble, Own(&PlayMovieDsc::ActOnDscDemuxReportInStart)},
        {IND_DecoderError, Own(&PlayMovieDsc::ProcInStartDscDecoderError)},
        {IND_DecoderStreamEnd, Own(&PlayMovieDsc::ProcInStartDscStreamEnd)},
        {IND_DecoderDisplayed, &PlayMovieDsc::ProcInStartIndDecoderDisplayed},
    };
    switch (m_stateSub) {
    case STATE_SUB_WAIT_READY:
        return RunStateTable({kWaitReadyRows, {}, false, PlayErr::kIllegalState});
    case STATE_SUB_WAIT_RUN:
        return RunStateTable({kWaitRunRows, kStreamReportRows, false, PlayErr::kIllegalState});
    case STATE_SUB_WAIT_STOP:
        return RunStateTable({kWaitStopRows, {}, true, PlayErr::kIllegalState});
    case STATE_SUB_WAIT_DEC_READY:
        return RunStateTable({kWaitDecReadyRows, kDscStartWaitRows, false, PlayErr::kIllegalState});
    case STATE_SUB_WAIT_EV_ERROR:
        return RunStateTable({kWaitEvErrorRows, kDscStartWaitRows, false, PlayErr::kIllegalState});
    case STATE_SUB_WAIT_DEC_RUN:
        return RunStateTable({kWaitDecRunRows, kDscStartWaitRows, false, PlayErr::kIllegalState});
    case STATE_SUB_RUNNING:
        return RunStateTable({kRunningRows, kStreamReportRows, true, PlayErr::kIllegalState});
    // This sub-state is left entirely to the base class.
    case STATE_SUB_WAIT_FLUSH:
        return PlayMovieCam::ProcInStart();
    default: {
        const bool on = PlayerMcmd::ErrMsgFlag;
        MonLib::PutStr("EVENT : *****************************************************\r\n", on);
        MonLib::PutStr("EVENT : ****** Sub State: UNKNOWN                      ******\r\n", on);
        MonLib::PutStr("EVENT : ****** ERROR...                                ******\r\n", on);
        MonLib::PutStr("EVENT : ****** This Sub State is Illegal.              ******\r\n", on);
        MonLib::PutStr("EVENT : *****************************************************\r\n", on);
        return 0;
    }
    }
}

// The decoder's waits of a start: a cancel held, the read end passed over, a read error
// recorded and the demultiplexer's reports taken at once.
const PlayMovieCam::EventRow PlayMovieDsc::kDscStartWaitRows[6] = {
    {CMD_CancelPbStart, &PlayMovieDsc::HoldCancel},
    {CMD_CancelResumePbStart, &PlayMovieDsc::HoldCancel},
    {IND_MovieReaderReadEnd, &PlayMovieDsc::IgnoreEvent},
    {IND_MovieReaderError, &PlayMovieDsc::TakeReadError},
    {IND_DemuxError, &PlayMovieDsc::TakeDemuxReportAtOnce},
    {IND_DemuxScramble, &PlayMovieDsc::TakeDemuxReportAtOnce},
};

// A ready report held from an earlier start is dropped here, so CheckRunDoneInStartForDsc cannot
// replay it in this one.
UInt32 PlayMovieDsc::ProcInStartDscReaderReady() {
    const UInt32 r = ProcInStartCbMovieReaderReady();
    mb_startRunReadyPending = false;
    m_startRunReadyCode = 0;
    return r;
}

UInt32 PlayMovieDsc::ProcInStartDscReaderRun() {
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e != 0) {
        // The error is only recorded: the demultiplexer's answer is still due, and
        // CheckRunDoneInStartForDsc acts on it once both have come.
        m_readerRunError = e;
    } else {
        m_readErrorFlag = false;
        mb_existNotYetPlayedEffectPi = true;
    }
    // Set on failure as well, as it means answered and not succeeded; without it a failed run
    // would never be dealt with.
    callbackFromReaderOkFlag = true;
    CheckRunDoneInStartForDsc();
    return e;
}

// The error is stored only if none is there, while the reader's handler overwrites. The reader's
// error therefore wins in either order of arrival.
UInt32 PlayMovieDsc::ProcInStartDscDemuxRun() {
    const UInt32 e = ConvertErrorCode(m_errCode);
    // A failed demultiplexer run ends the start as a failed reader run does.
    if (e != 0 && m_readerRunError == 0) m_readerRunError = e;
    callbackFromDemuxOkFlag = true;
    CheckRunDoneInStartForDsc();
    return e;
}

// The code and the second word belong to the current event, so they are copied for use when a
// later event completes the wait.
UInt32 PlayMovieDsc::HoldDscRunReadyInStart() {
    mb_startRunReadyPending = true;
    m_startRunReadyCode = m_errCode;
    m_startRunReadyNext = SecondEventWord();
    return 0;
}

UInt32 PlayMovieDsc::ProcInStartDscStopped() {
    switch (m_eventId) {
    case CB_DemuxStop: callbackFromDemuxOkFlag = true; break;
    case CB_MovieDecoderStop: callbackFromDecoderOkFlag = true; break;
    default: callbackFromReaderOkFlag = true; break;
    }
    CheckStopDoneInStartForDsc();
    return 0;
}

// The returned code is the decoder's own, even when a cancel turned the start into a stop. An
// entry that succeeded during a cancel is thus still recorded, and the exit from standby will send
// the decoder its exit.
UInt32 PlayMovieDsc::ProcInStartDscDecoderEntered() {
    const UInt32 r = ProcInStartCbMovieDecoderEnter();
    if (r == 0) mb_decoderEntered = true;
    return r;
}

// The handler may already have sent a new CMD_ENTER; its answer is a separate event, which sets
// the flag again.
UInt32 PlayMovieDsc::ProcInStartDscDecoderExited() {
    const UInt32 r = ProcInStartCbMovieDecoderExit();
    mb_decoderEntered = false;
    return r;
}

// A held cancel comes first, then a recorded error, and only then the decoder's report. The
// decoder is not running yet, so neither stop includes it.
UInt32 PlayMovieDsc::ProcInStartDscDecoderRunReady() {
    if (m_cancelFlag != CANCEL_OFF) {
        ExecInternalStopInStart(PlayErr::kCancelled, false);
        return 0;
    }
    if (CheckErrInfoAndExecRestartInStart(false) != 0) return 0;
    return ProcInStartEvDecoderReadyForDsc(m_errCode, SecondEventWord());
}

// A cancel stops the start, the decoder too once it runs (RUNNING).
UInt32 PlayMovieDsc::StopDscStartForCancel() {
    ExecInternalStopInStart(PlayErr::kCancelled, m_stateSub == STATE_SUB_RUNNING);
    return 0;
}

UInt32 PlayMovieDsc::ProcInStartDscWaitEvErrorReadError() {
    ExecRestartOrStopInStart(ConvertErrorCode(m_errCode), false);
    return 0;
}

// The report is recorded and then acted on in the same call; if it left no error, the start simply
// goes on. The decoder is included in a stop only once it runs.
UInt32 PlayMovieDsc::ActOnDscDemuxReportInStart() {
    TakeDemuxReport(false, true);
    CheckErrInfoAndExecRestartInStart(m_stateSub == STATE_SUB_RUNNING);
    return 0;
}

UInt32 PlayMovieDsc::ProcInStartDscDecoderRun() {
    pml::Dbg("check OK ( RUN from Movie Decoder )\r\n");
    if (m_cancelFlag != CANCEL_OFF) {
        ExecInternalStopInStart(PlayErr::kCancelled, true);
        return 0;
    }
    // The sub-state changes before the check, because the check may move on to WAIT_STOP or
    // STATE_RESTART, and a later change would overwrite that.
    ChangeSubState(STATE_START, STATE_SUB_RUNNING, "ChangeSubStateInStart");
    CheckErrInfoAndExecRestartInStart(true);
    return 0;
}

UInt32 PlayMovieDsc::ProcInStartDscDecoderError() {
    pml::Err("!!! DECODE ERROR !!!\r\n");
    SetErrInfo(kDecoderError, m_errCode, false);
    CheckErrInfoAndExecRestartInStart(true);
    return 0;
}

// The stream ended before its first picture: every filter, the entered decoder too, stops
// before the start is answered.
UInt32 PlayMovieDsc::ProcInStartDscStreamEnd() {
    pml::Dbg("Stream End\r\n");
    // The answer depends on the speed: backward playback gives kStreamTop, the two pause speeds
    // give 0, so the start counts as successful, and other speeds give kStreamEnd.
    ExecInternalStopInStart(PlayMovieFtCtrl::IsBackwardSpeed(m_nowPbSpeed) ? PlayErr::kStreamTop
                            : m_nowPbSpeed == PAUSE || m_nowPbSpeed == I_PAUSE ? 0
                                                                               : PlayErr::kStreamEnd,
                            true);
    return 0;
}
// Called after each of the two run answers; the first call returns at once and the second decides
// how the start continues.
void PlayMovieDsc::CheckRunDoneInStartForDsc() {
    if (!callbackFromReaderOkFlag || !callbackFromDemuxOkFlag) return;
    const UInt32 d = m_readerRunError;
    // A run error is tested before the held cancel, so a start with both is answered with the run
    // error and not with kCancelled.
    if (d != 0) {
        mb_reportAfterStop = true;
        afterStopOperation = d;
        SetStopFlags(false, false, true);
        m_ftCtrl.MovieReaderCancel();
        m_ftCtrl.DemuxStop();
        ChangeSubState(STATE_START, STATE_SUB_WAIT_STOP, "ChangeSubStateInStart");
        return;
    }
    pml::Dbg("Reader and Demux's states are \"RUN\"\r\n");
    if (m_cancelFlag != CANCEL_OFF) {
        ExecInternalStopInStart(PlayErr::kCancelled, false);
        return;
    }
    ChangeSubState(STATE_START, STATE_SUB_WAIT_DEC_READY, "ChangeSubStateInStart");
    // The held ready report is replayed only if no recorded error has diverted the start, and its
    // flag is cleared first so that it is used once.
    if (CheckErrInfoAndExecRestartInStart(false) == 0 && mb_startRunReadyPending) {
        mb_startRunReadyPending = false;
        ProcInStartEvDecoderReadyForDsc(m_startRunReadyCode, m_startRunReadyNext);
    }
}

// Ends the start only after the reader, demultiplexer and decoder flags are all true. The code was
// stored when the stop was requested; a decoder hardware error is also sent as an error event
// before the start is answered.
void PlayMovieDsc::CheckStopDoneInStartForDsc() {
    if (!callbackFromReaderOkFlag || !callbackFromDemuxOkFlag || !callbackFromDecoderOkFlag) return;
    SetStopFlags(false, false, false);
    const UInt32 c = afterStopOperation;
    if (c == PlayErr::kDecoderHwError) ReserveSendErrEvent(CBID_InternalPbStop, c);
    EndStart(c);
}

// The code and next word are parameters because a replayed report is handled during another event,
// when m_errCode no longer belongs to it.
UInt32 PlayMovieDsc::ProcInStartEvDecoderReadyForDsc(UInt32 code, UInt32 next) {
    const UInt32 e = ConvertErrorCode(code);
    if (e != 0) {
        pml::Ng("EvEnterReady from Movie Decoder", "m_eventId", m_eventId, "errCodeOfFilter", code);
        // With a read error already known, its code decides between restart and stop. Otherwise
        // the cause is still to come, and WAIT_EV_ERROR waits for it.
        if (m_readErrorFlag) {
            ExecRestartOrStopInStart(m_indicateErrorCode, false);
        } else {
            ChangeSubState(STATE_START, STATE_SUB_WAIT_EV_ERROR, "ChangeSubStateInStart");
        }
        return e;
    }
    pml::Dbg("check OK ( EvReady from Movie Decoder )\r\n");
    // The decoder names the command it needs next. Run goes straight to WAIT_DEC_RUN. Exit leads
    // by its answer to a new enter, and enter leads by its answer to the run; both are awaited in
    // the present sub-state, WAIT_DEC_READY.
    switch (next) {
    case kNextRun:
        pml::Dbg("next command: Run\r\n");
        m_ftCtrl.SetDecoderRunParam();
        m_ftCtrl.MovieDecoderRun();
        ChangeSubState(STATE_START, STATE_SUB_WAIT_DEC_RUN, "ChangeSubStateInStart");
        return 0;
    case kNextExit:
        pml::Dbg("next command: Exit\r\n");
        pml::Dbg("Player >>> MovieDecoder : CMD_EXIT\r\n");
        if (const UInt32 refused = m_ftCtrl.MovieDecoderControl(MovieDecoderIf::CMD_EXIT); refused != 0)
            return DecoderRefusedInStart("CMD_EXIT to Movie Decoder", refused);
        return 0;
    case kNextEnter:
        pml::Dbg("next command: Enter\r\n");
        return EnterDecoderInStart();
    default:
        pml::Err("next command: unknown\r\n");
        return 0;
    }
}

UInt32 PlayMovieDsc::ProcInStartCbMovieDecoderEnter() { return AnswerDecoderEnterInStart(m_errCode); }

// Takes the code as a parameter so that a refused command can be treated like a failed answer. A
// cancel outranks an error, and an error recorded during the wait still prevents the run after a
// successful entry.
UInt32 PlayMovieDsc::AnswerDecoderEnterInStart(UInt32 code) {
    const UInt32 e = ConvertErrorCode(code);
    if (m_cancelFlag != CANCEL_OFF) {
        ExecInternalStopInStart(PlayErr::kCancelled, false);
    } else if (e != 0) {
        pml::Ng("ENTER from Movie Decoder", "cmdId", m_eventId, "ret", code);
        m_indicateErrorCode = e;
        ExecRestartOrStopInStart(e, false);
    } else {
        pml::Dbg("check OK ( ENTER from Movie Decoder )\r\n");
        if (CheckErrInfoAndExecRestartInStart(false) == 0) {
            m_ftCtrl.SetDecoderRunParam();
            m_ftCtrl.MovieDecoderRun();
            ChangeSubState(STATE_START, STATE_SUB_WAIT_DEC_RUN, "ChangeSubStateInStart");
        }
    }
    m_eventId = 0;
    return e;
}

// An exit error is only logged: unless a cancel or a recorded error intervenes, the decoder is
// entered again all the same.
UInt32 PlayMovieDsc::ProcInStartCbMovieDecoderExit() {
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e == 0) {
        pml::Dbg("check OK ( EXIT from Movie Decoder )\r\n");
    } else {
        pml::Ng("EXIT from Movie Decoder", "cmdId", m_eventId, "ret", m_errCode);
    }
    if (m_cancelFlag != CANCEL_OFF) {
        ExecInternalStopInStart(PlayErr::kCancelled, false);
    } else if (CheckErrInfoAndExecRestartInStart(false) == 0) {
        EnterDecoderInStart();
    }
    m_eventId = 0;
    return e;
}

// The parameters are set before the command that uses them. An accepted command returns 0 and its
// answer comes later as an event; a refusal is handled immediately.
UInt32 PlayMovieDsc::EnterDecoderInStart() {
    m_ftCtrl.SetDecoderEnterParam();
    pml::Dbg("Player >>> MovieDecoder : CMD_ENTER\r\n");
    const UInt32 refused = m_ftCtrl.MovieDecoderControl(MovieDecoderIf::CMD_ENTER);
    return refused != 0 ? DecoderRefusedInStart("CMD_ENTER to Movie Decoder", refused) : 0;
}

UInt32 PlayMovieDsc::DecoderRefusedInStart(const char* command, UInt32 refused) {
    pml::Ng(command, "cmdId", m_cmdId, "ret", refused);
    return AnswerDecoderEnterInStart(refused);
}

// Each stop goes through WAIT_STOP, where CheckStopDoneInStartForDsc later ends the start with
// this code. The code may be 0, as when the stream ends while paused. StopDecoder sets the
// decoder's flag to match whether it is asked.
void PlayMovieDsc::ExecInternalStopInStart(UInt32 code, bool stopDecoder) {
    pml::Dbg("ExecInternalStopInStart\r\n");
    afterStopOperation = code;
    mb_reportAfterStop = true;
    callbackFromReaderOkFlag = false;
    callbackFromDemuxOkFlag = false;
    m_ftCtrl.MovieReaderStop();
    m_ftCtrl.DemuxStop();
    StopDecoder(stopDecoder);
    ChangeSubState(STATE_START, STATE_SUB_WAIT_STOP, "ChangeSubStateInStart");
}

void PlayMovieDsc::ExecRestartOrStopInStart(UInt32 code, bool stopDecoder) {
    // A caller may pass a converted code of 0; replacing it keeps a failed start from being
    // answered as a success.
    if (code == 0) code = PlayErr::kIllegalState;
    const UInt32 retry = CheckReadRetry(code);
    // Result 1 retries and 2 changes the entry, while 3 gives up and stops with the error code.
    if (retry == 1 || retry == 2) {
        pml::Dbg(retry == 2 ? "!!! CHANGE ENTRY !!!\r\n" : "!!! RETRY !!!\r\n");
        callbackFromReaderOkFlag = false;
        callbackFromDemuxOkFlag = false;
        // For a restart the reader is paused, whereas ExecInternalStopInStart stops it.
        m_ftCtrl.MovieReaderPause();
        m_ftCtrl.DemuxStop();
        StopDecoder(stopDecoder);
        InitRestart(retry == 2 ? 7 : 6, false, false, nullptr);
        m_indicateErrorCode = code;
        // The start is left here, so the answers to the pause and stops arrive in STATE_RESTART
        // and not in CheckStopDoneInStartForDsc.
        changeState(STATE_RESTART, STATE_SUB_WAIT_STOP);
    } else if (retry == 3) {
        pml::Dbg("!!! RETRY ERROR !!!\r\n");
        ExecInternalStopInStart(code, stopDecoder);
    } else {
        pml::Err("!!! Illegal !!!\r\n");
    }
}

// Returns 1 when a recorded error has diverted the start; callers must then leave the state alone
// and send no further command. Returns 0 when nothing was recorded.
UInt32 PlayMovieDsc::CheckErrInfoAndExecRestartInStart(bool stopDecoder) {
    pml::Dbg("CheckErrInfoAndExecRestartInStart()\r\n");
    PlayErrInfo info{};
    GetErrInfo(&info);
    if (info.kind == 0) return 0;
    // The record is cleared before it is acted on, so the same error is not taken again by the
    // next check.
    ResetErrInfo();
    // Kind 1 may be retried through CheckReadRetry; other kinds stop the start directly.
    if (info.kind == 1) {
        ExecRestartOrStopInStart(info.code, stopDecoder);
    } else {
        ExecInternalStopInStart(info.code, stopDecoder);
    }
    return 1;
}
