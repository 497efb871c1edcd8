// The movie playback's START state: the read readied, reader and demultiplexer run, the
// decoder run once it is ready, up to the first displayed picture and the play-etc
// manager's flush; an entry that cannot be read is skipped on a continuous play, and a
// start that gives up stops its filters before it is answered.
#include "mpr/player/play_movie_cam.h"
#include "mpr/player/play_movie_cam_log.h"
#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"

namespace play_movie_cam_start {

bool IsForwardSpeed(UInt32 speed) {
    switch (speed) {
    case 0: case 2: case 3: case 4: case 8: case 9: case 12: case 14: case 18:
        return true;
    default:
        return false;
    }
}

}  // namespace play_movie_cam_start

namespace pms = play_movie_cam_start;
namespace pml = play_movie_log;

UInt32 PlayMovieCam::ProcInStart() {
    switch (m_stateSub) {
    case STATE_SUB_WAIT_READY:
        return ProcInStartWaitReady();
    case STATE_SUB_WAIT_RUN:
        return ProcInStartWaitRun();
    case STATE_SUB_WAIT_STOP:
        return ProcInStartWaitStop();
    case STATE_SUB_RUNNING:
        return ProcInStartRunning();
    case STATE_SUB_WAIT_FLUSH:
        return ProcInStartWaitFlush();
    case STATE_SUB_WAIT_EV_ERROR:
        return ProcInStartWaitEvError();
    case STATE_SUB_WAIT_DEC_RUN:
        return ProcInStartWaitDecRun();
    case STATE_SUB_WAIT_DEC_READY:
        return ProcInStartWaitDecReady();
    default:
        PrintUnknownSubState("EVENT : ****** Main State: STATE_START                 ******\r\n", true);
        return 0;
    }
}

void PlayMovieCam::PrintUnknownSubState(const char* stateLine, bool errorLine) {
    const bool on = PlayerMcmd::ErrMsgFlag;
    MonLib::PutStr("EVENT : *****************************************************\r\n", on);
    MonLib::PutStr(stateLine, on);
    MonLib::PutStr("EVENT : ****** Sub  State: UNKNOWN                     ******\r\n", on);
    if (errorLine) MonLib::PutStr("EVENT : ****** ERROR...                                ******\r\n", on);
    MonLib::PutStr("EVENT : ****** This Sub State is Illegal.              ******\r\n", on);
}

void PlayMovieCam::SetStopFlags(bool reader, bool demux, bool decoder) {
    callbackFromReaderOkFlag = reader;
    callbackFromDemuxOkFlag = demux;
    callbackFromDecoderOkFlag = decoder;
}

void PlayMovieCam::RecordReadError() {
    const bool on = PlayerMcmd::ErrMsgFlag;
    pml::Err("!!! READ ERROR !!!   ErrorCode: 0x");
    MonLib::PutHex(8, m_errCode, on);
    MonLib::PutStr("\r\n", on);
    m_readErrorFlag = true;
    m_indicateErrorCode = ConvertErrorCode(m_errCode);
}

void PlayMovieCam::EndStart(UInt32 code) {
    ReserveSendErrCallback(m_cmdId, code);
    m_cmdId = kCmdNone;
    changeState(STATE_IDLE, STATE_SUB_INIT);
}

void PlayMovieCam::RunStreamInStart() {
    m_readerRunError = 0;
    mb_runReadyPending = false;
    m_runReadyCode = 0;
    callbackFromReaderOkFlag = false;
    callbackFromDemuxOkFlag = false;
    m_ftCtrl.DemuxRun();
    m_ftCtrl.MovieReaderRun();
    ChangeSubState(STATE_START, STATE_SUB_WAIT_RUN, "ChangeSubStateInStart");
}

// ---- WAIT_READY ------------------------------------------------------------------------------

UInt32 PlayMovieCam::ProcInStartWaitReady() {
    static constexpr EventRow kRows[] = {
        {CB_MovieReaderReady, &PlayMovieCam::ProcInStartCbMovieReaderReady},
        {CB_MovieDecoderEffectClose, &PlayMovieCam::ProcInStartCbMovieDecoderEffectClose},
        {CB_MovieDecoderEffectBreak, &PlayMovieCam::ProcInStartCbMovieDecoderEffectBreak},
        {CB_MovieDecoderEffectOpen, &PlayMovieCam::ProcInStartCbMovieDecoderEffectOpened},
        {CB_MovieDecoderEffectRestart, &PlayMovieCam::ProcInStartCbMovieDecoderEffectRestart},
    };
    return RunStateTable({kRows, {}, false, PlayErr::kIllegalState});
}

// An effect's close or break answered: the effect opened or restarted next, the start
// stopped after a failure.
UInt32 PlayMovieCam::ProcInStartCbMovieDecoderEffectClose() {
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e != 0) {
        pml::Ng("EFFECT CLOSE from Movie Decoder", "eventId", m_eventId, "errCd", m_errCode);
        ExecInternalStopInStart(e);
        return e;
    }
    pml::Dbg("check OK ( EFFECT CLOSE from Movie Decoder )\r\n");
    return StopStartIfEffectRefused(m_ftCtrl.SetEffectParam());
}

UInt32 PlayMovieCam::ProcInStartCbMovieDecoderEffectBreak() {
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e != 0) {
        pml::Ng("EFFECT BREAK from Movie Decoder", "eventId", m_eventId, "errCd", m_errCode);
        ExecInternalStopInStart(e);
        return e;
    }
    pml::Dbg("check OK ( EFFECT BREAK from Movie Decoder )\r\n");
    return StopStartIfEffectRefused(m_ftCtrl.EffectRestart());
}

UInt32 PlayMovieCam::ProcInStartCbMovieDecoderEffectOpened() { return ProcInStartCbMovieDecoderEffectOpen(false); }
UInt32 PlayMovieCam::ProcInStartCbMovieDecoderEffectRestart() { return ProcInStartCbMovieDecoderEffectOpen(true); }

UInt32 PlayMovieCam::ProcInStartCbMovieDecoderEffectOpen(bool keepEffectPi) {
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e != 0) {
        ExecInternalStopInStart(e);
        return e;
    }
    if (!keepEffectPi) mb_existNotYetPlayedEffectPi = false;
    RunStreamInStart();
    return 0;
}

bool PlayMovieCam::SkipEntryInStart(UInt32* code) {
    const bool forward = !IsBackwardPlay();
    EntryId next{};
    if (m_ftCtrl.GetNextEntryId(m_startedEntry, forward, &next) != 0) return false;
    m_lastFullFrameFlag = m_pbSpeed != ISTEP_FWD && m_pbSpeed != ISTEP_RVS;
    const PlaySpeed& row = m_playSpeedTbl[m_pbSpeed < kSpeedTblNum ? m_pbSpeed : 0];
    UInt32 result = 0;
    if (!forward && m_ftCtrl.IsReverseStartFromEnd() != 0) {
        m_startTime90k = -1;
        result = m_ftCtrl.Ready(false, next, m_continuousFlag, row.SkipNum, row.codingType, -1, true);
    } else if (!forward) {
        m_startTime90k = 0;
        result = m_ftCtrl.Ready(false, m_startedEntry, m_continuousFlag, row.SkipNum, row.codingType, 0, true);
    } else {
        m_startTime90k = 0;
        result = m_ftCtrl.Ready(false, next, m_continuousFlag, row.SkipNum, row.codingType, 0, true);
    }
    if (result != 0) {
        *code = result;
        return false;
    }
    m_startedEntry = next;
    ChangeSubState(STATE_START, STATE_SUB_WAIT_READY, "ChangeSubStateInStart");
    return true;
}

UInt32 PlayMovieCam::ProcInStartCbMovieReaderReady() {
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e == 0) {
        pml::Dbg("check OK ( READY from Movie Reader )\r\n");
        if (m_cancelFlag != CANCEL_OFF) {
            SetStopFlags(false, true, true);
            m_ftCtrl.MovieReaderCancel();
            mb_reportAfterStop = true;
            afterStopOperation = PlayErr::kCancelled;
            ChangeSubState(STATE_START, STATE_SUB_WAIT_STOP, "ChangeSubStateInStart");
            return 0;
        }
        if (m_ftCtrl.GetMovieDecoder() != nullptr) m_ftCtrl.InitDecoderTable();
        m_ftCtrl.InitVpiSyncInfoTable(m_lastFullFrameFlag);
        m_ftCtrl.SetPlayFormatType();
        if (mb_effectPlay)
            return StopStartIfEffectRefused(mb_existNotYetPlayedEffectPi ? m_ftCtrl.EffectClose()
                                                                         : m_ftCtrl.EffectBreak());
        RunStreamInStart();
        return 0;
    }
    pml::Ng("Ready from Movie Reader", "m_eventId", m_eventId, "m_errCode", m_errCode);
    if (e == PlayErr::kEntryUnreadable || !m_continuousFlag || CheckReadRetry(e) == 3) {
        EndStart(e);
        return e;
    }
    if (m_cancelFlag == CANCEL_ON) {
        EndStart(PlayErr::kCancelled);
        return PlayErr::kCancelled;
    }
    UInt32 code = e;
    if (!SkipEntryInStart(&code)) EndStart(code);
    return code;
}

// ---- WAIT_RUN --------------------------------------------------------------------------------

UInt32 PlayMovieCam::ProcInStartWaitRun() {
    static constexpr EventRow kRows[] = {
        {CMD_CancelPbStart, &PlayMovieCam::HoldCancel},
        {CMD_CancelResumePbStart, &PlayMovieCam::HoldCancel},
        {CB_MovieReaderRun, &PlayMovieCam::ProcInStartCbMovieReaderRun},
        {CB_DemuxRun, &PlayMovieCam::ProcInStartCbDemuxRun},
        {IND_DemuxError, &PlayMovieCam::TakeLoggedDemuxReportInStart},
        {IND_DemuxScramble, &PlayMovieCam::TakeLoggedDemuxReportInStart},
        {IND_DecoderRunReady, &PlayMovieCam::HoldRunReadyInStart},
    };
    return RunStateTable({kRows, kStreamReportRows, false, PlayErr::kIllegalState});
}

UInt32 PlayMovieCam::ProcInStartCbMovieReaderRun() {
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e != 0) {
        pml::Ng("RUN from Movie Reader", "cmdId", m_eventId, "ret", m_errCode);
        m_readerRunError = e;
    } else {
        pml::Dbg("check OK ( RUN from Movie Reader )\r\n");
        m_readErrorFlag = false;
        mb_existNotYetPlayedEffectPi = true;
    }
    callbackFromReaderOkFlag = true;
    CheckRunDoneInStart();
    return e;
}

UInt32 PlayMovieCam::ProcInStartCbDemuxRun() {
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e == 0) {
        pml::Dbg("check OK ( RUN from Movie Demux )\r\n");
    } else {
        // A failed demultiplexer run would leave the wait for ever: it ends the start
        // the way a failed reader run does.
        pml::Ng("RUN from Movie Demux", "cmdId", m_eventId, "ret", m_errCode);
        if (m_readerRunError == 0) m_readerRunError = e;
    }
    callbackFromDemuxOkFlag = true;
    CheckRunDoneInStart();
    return e;
}

// A decoder ready before the reader and the demultiplexer run: taken up once both do.
UInt32 PlayMovieCam::HoldRunReadyInStart() {
    mb_runReadyPending = true;
    m_runReadyCode = m_errCode;
    return 0;
}

void PlayMovieCam::CheckRunDoneInStart() {
    if (!callbackFromReaderOkFlag || !callbackFromDemuxOkFlag) return;
    const UInt32 d = m_readerRunError;
    if (d != 0) {
        if (d == PlayErr::kFileNotPlayable) {
            mb_reportAfterStop = false;
        } else if (d == PlayErr::kEntryNotFound) {
            mb_reportAfterStop = m_cmdId == kCmdPbStart && mb_requestStopWhenTopContIsNoExist;
        } else {
            const UInt32 retry = CheckReadRetry(d);
            if (retry == 1 || retry == 2) {
                pml::Dbg("!!! CHANGE ENTRY !!!\r\n");
                pml::Dbg("Restart : Skip\r\n");
                mb_reportAfterStop = false;
            } else {
                pml::Dbg("!!! RETRY ERROR !!!\r\n");
                pml::Dbg("Restart : Stop\r\n");
                mb_reportAfterStop = true;
            }
        }
        afterStopOperation = d;
        SetStopFlags(false, false, false);
        m_ftCtrl.MovieReaderCancel();
        m_ftCtrl.DemuxStop();
        m_ftCtrl.MovieDecoderStop();
        ChangeSubState(STATE_START, STATE_SUB_WAIT_STOP, "ChangeSubStateInStart");
        return;
    }
    pml::Dbg("Reader and Demux's states are \"RUN\"\r\n");
    if (m_cancelFlag != CANCEL_OFF) {
        ExecInternalStopInStart(PlayErr::kCancelled);
        return;
    }
    ChangeSubState(STATE_START, STATE_SUB_WAIT_DEC_READY, "ChangeSubStateInStart");
    if (CheckErrInfoAndExecRestartInStart(m_startedEntry) == 0 && mb_runReadyPending) {
        mb_runReadyPending = false;
        ProcInStartEvDecoderRunReady(m_runReadyCode);
    }
}

// ---- WAIT_STOP -------------------------------------------------------------------------------

UInt32 PlayMovieCam::ProcInStartWaitStop() {
    const char* what = nullptr;
    switch (m_eventId) {
    case CB_MovieReaderCancel:
        what = "CANCEL from Movie Reader";
        callbackFromReaderOkFlag = true;
        break;
    case CB_MovieReaderStop:
        what = "STOP from Movie Reader";
        callbackFromReaderOkFlag = true;
        break;
    case CB_DemuxStop:
        what = "STOP from Movie Demux";
        callbackFromDemuxOkFlag = true;
        break;
    case CB_MovieDecoderStop:
        what = "STOP from Movie Decoder";
        callbackFromDecoderOkFlag = true;
        break;
    default:
        if (ProcSideEvent()) return 0;
        IllegalSequence(m_eventId);
        return PlayErr::kIllegalState;
    }
    if (m_errCode == 0) {
        const bool on = PlayerMcmd::DbgMsgFlag;
        pml::Dbg("check OK ( ");
        MonLib::PutStr(what, on);
        MonLib::PutStr(" )\r\n", on);
    } else {
        pml::Ng(what, "cmdId", m_eventId, "ret", m_errCode);
    }
    CheckStopDoneInStart();
    return 0;
}

void PlayMovieCam::CheckStopDoneInStart() {
    if (!callbackFromReaderOkFlag || !callbackFromDemuxOkFlag || !callbackFromDecoderOkFlag) return;
    SetStopFlags(false, false, false);
    UInt32 c = afterStopOperation;
    if (mb_reportAfterStop) {
        if (c == PlayErr::kDecoderHwError) ReserveSendErrEvent(CBID_InternalPbStop, c);
        EndStart(c);
        return;
    }
    if (c == PlayErr::kFileNotPlayable) {
        static const char* const kBanner[] = {
            "EVENT : *****************************************************\r\n",
            "EVENT : ****** Main State: STATE_START                 ******\r\n",
            "EVENT : ****** Sub  State: STATE_SUB_WAIT_STOP         ******\r\n",
            "EVENT : ****** ERROR...                                ******\r\n",
            "EVENT : ****** afterStopOperation == ER_OUTSIDE_RANGE  ******\r\n",
            "EVENT : *****************************************************\r\n",
        };
        pml::Frame(kBanner, sizeof(kBanner) / sizeof(kBanner[0]));
    }
    if (!m_continuousFlag) {
        if (c == PlayErr::kDecoderHwError) ReserveSendErrEvent(CBID_InternalPbStop, c);
        EndStart(c);
        return;
    }
    if (CheckReadRetry(c) == 3) {
        EndStart(c);
        return;
    }
    UInt32 code = c;
    EntryId next{};
    if (m_ftCtrl.GetNextEntryId(m_startedEntry, !IsBackwardPlay(), &next) != 0) {
        if (c == PlayErr::kEntryNotFound) afterStopOperation = c = PlayErr::kNoNextEntry;
        EndStart(c);
        return;
    }
    if (!SkipEntryInStart(&code)) EndStart(code);
}

// ---- WAIT_DEC_READY, WAIT_EV_ERROR, WAIT_DEC_RUN ---------------------------------------------

UInt32 PlayMovieCam::ProcInStartWaitDecReady() {
    static constexpr EventRow kRows[] = {{IND_DecoderRunReady, &PlayMovieCam::ProcInStartIndDecoderRunReady}};
    return RunStateTable({kRows, kStartRunningRows, false, PlayErr::kIllegalState});
}

UInt32 PlayMovieCam::ProcInStartIndDecoderRunReady() { return ProcInStartEvDecoderRunReady(m_errCode); }

UInt32 PlayMovieCam::ProcInStartEvDecoderRunReady(UInt32 code) {
    const UInt32 e = ConvertErrorCode(code);
    if (e != 0) {
        pml::Ng("EvRunReady from Movie Decoder", "m_eventId", m_eventId, "errCodeOfFilter", code);
        if (m_readErrorFlag) {
            ExecRestartOrStopInStart(m_indicateErrorCode);
        } else {
            ChangeSubState(STATE_START, STATE_SUB_WAIT_EV_ERROR, "ChangeSubStateInStart");
        }
        return e;
    }
    pml::Dbg("check OK ( EvRunReady from Movie Decoder )\r\n");
    m_ftCtrl.SetDecoderRunParam();
    m_ftCtrl.MovieDecoderRun();
    ChangeSubState(STATE_START, STATE_SUB_WAIT_DEC_RUN, "ChangeSubStateInStart");
    return 0;
}

UInt32 PlayMovieCam::ProcInStartWaitEvError() {
    static constexpr EventRow kRows[] = {{IND_MovieReaderError, &PlayMovieCam::ProcInStartWaitEvErrorReadError}};
    return RunStateTable({kRows, kStartRunningRows, false, PlayErr::kIllegalState});
}

// The read error the decoder's failed run-ready waited for: the retry, the skip or the stop.
UInt32 PlayMovieCam::ProcInStartWaitEvErrorReadError() {
    pml::ErrHex("!!! READ ERROR !!!   ErrorCode: 0x", m_errCode, "\r\n");
    ExecRestartOrStopInStart(ConvertErrorCode(m_errCode));
    return 0;
}

UInt32 PlayMovieCam::ProcInStartWaitDecRun() {
    static constexpr EventRow kRows[] = {
        {CMD_CancelPbStart, &PlayMovieCam::HoldCancel},
        {CMD_CancelResumePbStart, &PlayMovieCam::HoldCancel},
        {CB_MovieDecoderRun, &PlayMovieCam::ProcInStartCbMovieDecoderRun},
    };
    return RunStateTable({kRows, kReportsTakenAtOnceRows, false, PlayErr::kIllegalState});
}

UInt32 PlayMovieCam::ProcInStartCbMovieDecoderRun() {
    pml::Dbg("check OK ( RUN from Movie Decoder )\r\n");
    if (m_cancelFlag != CANCEL_OFF) {
        ExecInternalStopInStart(PlayErr::kCancelled);
        return 0;
    }
    ChangeSubState(STATE_START, STATE_SUB_RUNNING, "ChangeSubStateInStart");
    CheckErrInfoAndExecRestartInStart(m_startedEntry);
    return 0;
}

// ---- RUNNING, WAIT_FLUSH ---------------------------------------------------------------------

UInt32 PlayMovieCam::ProcInStartRunning() {
    static constexpr EventRow kRows[] = {
        {IND_DemuxError, &PlayMovieCam::ActOnLoggedDemuxReportInStart},
        {IND_DemuxScramble, &PlayMovieCam::ActOnLoggedDemuxReportInStart},
        {IND_DecoderDisplayed, &PlayMovieCam::ProcInStartIndDecoderDisplayed},
        {IND_DecoderStreamEnd, &PlayMovieCam::ProcInStartRunningStreamEnd},
        {IND_DecoderError, &PlayMovieCam::ProcInStartRunningDecoderError},
    };
    return RunStateTable({kRows, kStartRunningRows, true, PlayErr::kIllegalState});
}

UInt32 PlayMovieCam::ProcInStartIndDecoderDisplayed() {
    pml::Dbg("Displayed\r\n");
    m_readRetryCount = 0;
    m_ftCtrl.FlushMoviePlayEtc();
    ChangeSubState(STATE_START, STATE_SUB_WAIT_FLUSH, "ChangeSubStateInStart");
    return 0;
}

UInt32 PlayMovieCam::ProcInStartRunningStreamEnd() {
    return WarnStreamEndInStart("****** Sub State : STATE_SUB_RUNNING            ******\r\n");
}

// A stream's end before the start has shown its first picture, which is rare: warned with
// the sub-state's line, then taken as the end of the stream.
UInt32 PlayMovieCam::WarnStreamEndInStart(const char* subStateLine) {
    const char* const banner[] = {
        "******************************************************\r\n",
        "******               WARNING                    ******\r\n",
        "****** Main State: STATE_START                  ******\r\n",
        subStateLine,
        "****** EVENT     : EVENT_IND_DECODER_STREAM_END ******\r\n",
        "****** This Sequence is Rarely                  ******\r\n",
        "******************************************************\r\n",
    };
    pml::Frame(banner, sizeof(banner) / sizeof(banner[0]));
    return ProcInStartEvDecoderStreamEnd();
}
UInt32 PlayMovieCam::ProcInStartRunningDecoderError() {
    pml::Err("!!! DECODE ERROR !!!\r\n");
    SetErrInfo(kDecoderError, m_errCode, false);
    CheckErrInfoAndExecRestartInStart(m_startedEntry);
    return 0;
}

UInt32 PlayMovieCam::ProcInStartWaitFlush() {
    static constexpr EventRow kRows[] = {
        {IND_DecoderStreamEnd, &PlayMovieCam::ProcInStartWaitFlushStreamEnd},
        {IND_DecoderError, &PlayMovieCam::ProcInStartWaitFlushDecoderError},
        {CB_EtcFlush, &PlayMovieCam::ProcInStartCbEtcFlush},
    };
    return RunStateTable({kRows, kReportsTakenLaterRows, true, PlayErr::kIllegalState});
}

UInt32 PlayMovieCam::ProcInStartWaitFlushStreamEnd() {
    return WarnStreamEndInStart("****** Sub State : STATE_SUB_WAIT_FLUSH         ******\r\n");
}
UInt32 PlayMovieCam::ProcInStartWaitFlushDecoderError() {
    pml::ErrHex("Error from Decoder [0x", m_errCode);
    SetErrInfo(kDecoderError, m_errCode, false);
    return 0;
}

UInt32 PlayMovieCam::ProcInStartCbEtcFlush() {
    pml::Dbg("check OK ( FLUSH from Movie Play Etc )\r\n");
    if (m_cmdId == kCmdPbStart) ReserveCallback(CBID_PbStart, 0, 0);
    if (m_cmdId == kCmdResumePbStart) ReserveCallback(CBID_ResumePbStart, 0, 0);
    m_cmdId = kCmdNone;
    ReserveCallback(CBID_MovieDisplayed, 0, 0);
    changeState(STATE_PLAY_RUNNING, STATE_SUB_INIT);
    // An error recorded while the flush was pending is acted on now.
    return CheckErrInfoAndExecRestartcInPlayRunning();
}

// ---- the rows the START sub-states share -------------------------------------------------------

const PlayMovieCam::EventRow PlayMovieCam::kStartRunningRows[6] = {
    {CMD_CancelPbStart, &PlayMovieCam::StopStartForCancel},
    {CMD_CancelResumePbStart, &PlayMovieCam::StopStartForCancel},
    {IND_MovieReaderReadEnd, &PlayMovieCam::NoteReadEnd},
    {IND_MovieReaderError, &PlayMovieCam::TakeReadError},
    {IND_DemuxError, &PlayMovieCam::ActOnDemuxReportInStart},
    {IND_DemuxScramble, &PlayMovieCam::ActOnDemuxReportInStart},
};

UInt32 PlayMovieCam::HoldCancel() {
    pml::Dbg("PbStart/ResumePbStart Cancel Reserved\r\n");
    return 0;
}

UInt32 PlayMovieCam::StopStartForCancel() {
    ExecInternalStopInStart(PlayErr::kCancelled);
    return 0;
}

UInt32 PlayMovieCam::TakeDemuxReportAtOnce() {
    TakeDemuxReport(false, true);
    return 0;
}

UInt32 PlayMovieCam::TakeLoggedDemuxReportInStart() {
    TakeDemuxReport(true, true);
    return 0;
}

UInt32 PlayMovieCam::TakeDemuxReportLater() {
    TakeDemuxReport(false, false);
    return 0;
}

UInt32 PlayMovieCam::ActOnDemuxReportInStart() {
    TakeDemuxReport(false, true);
    CheckErrInfoAndExecRestartInStart(m_startedEntry);
    return 0;
}

UInt32 PlayMovieCam::ActOnLoggedDemuxReportInStart() {
    TakeDemuxReport(true, true);
    CheckErrInfoAndExecRestartInStart(m_startedEntry);
    return 0;
}

UInt32 PlayMovieCam::ProcInStartEvDecoderStreamEnd() {
    pml::Dbg("Stream End\r\n");
    if (m_readErrorFlag) {
        ExecRestartOrStopInStart(m_indicateErrorCode);
        return 0;
    }
    mb_existNotYetPlayedEffectPi = false;
    afterStopOperation = pms::IsForwardSpeed(m_nowPbSpeed) ? PlayErr::kStreamEnd
                         : IsBackwardPlay()                ? PlayErr::kStreamTop
                                                           : 0;
    mb_reportAfterStop = true;
    SetStopFlags(false, false, false);
    m_ftCtrl.MovieReaderStop();
    m_ftCtrl.DemuxStop();
    m_ftCtrl.MovieDecoderStop();
    ChangeSubState(STATE_START, STATE_SUB_WAIT_STOP, "ChangeSubStateInStart");
    return 0;
}

// ---- leaving START ---------------------------------------------------------------------------

void PlayMovieCam::ExecInternalStopInStart(UInt32 code) {
    pml::Dbg("ExecInternalStopInStart\r\n");
    mb_reportAfterStop = true;
    SetStopFlags(false, false, false);
    afterStopOperation = code;
    m_ftCtrl.MovieReaderStop();
    m_ftCtrl.DemuxStop();
    m_ftCtrl.MovieDecoderStop();
    ChangeSubState(STATE_START, STATE_SUB_WAIT_STOP, "ChangeSubStateInStart");
}

UInt32 PlayMovieCam::StopStartIfEffectRefused(UInt32 result) {
    if (result != 0) ExecInternalStopInStart(result);
    return result;
}

void PlayMovieCam::ExecRestartInStart(UInt32 code, UInt32 type, const EntryId* entry) {
    if (code == 0) {
        static const char* const kBanner[] = {
            "**************************************\r\n", "******      ERROR               ******\r\n",
            "****** Func:ExecRestartInStart  ******\r\n", "****** errCd is ER_OK           ******\r\n",
            "**************************************\r\n",
        };
        pml::Frame(kBanner, sizeof(kBanner) / sizeof(kBanner[0]));
        code = PlayErr::kIllegalState;
    }
    SetStopFlags(false, false, false);
    m_ftCtrl.MovieReaderPause();
    m_ftCtrl.DemuxStop();
    m_ftCtrl.MovieDecoderStop();
    m_indicateErrorCode = code;
    InitRestart(type, false, false, entry);
    changeState(STATE_RESTART, STATE_SUB_WAIT_STOP);
}

void PlayMovieCam::ExecRestartOrStopInStart(UInt32 code) {
    if (code == 0) {
        static const char* const kBanner[] = {
            "**************************************\r\n", "******      ERROR               ******\r\n",
            "****** Func:ExecRestartInStart  ******\r\n", "****** errCd is ER_OK           ******\r\n",
            "**************************************\r\n",
        };
        pml::Frame(kBanner, sizeof(kBanner) / sizeof(kBanner[0]));
        code = PlayErr::kIllegalState;
    }
    switch (CheckReadRetry(code)) {
    case 1:
        pml::Dbg("!!! RETRY !!!\r\n");
        pml::Dbg("Restart : Read Retry\r\n");
        ExecRestartInStart(code, 6, nullptr);
        return;
    case 2:
        pml::Dbg("!!! CHANGE ENTRY !!!\r\n");
        pml::Dbg("Restart : Skip\r\n");
        ExecRestartInStart(code, 7, &m_startedEntry);
        return;
    case 3:
        pml::Dbg("!!! RETRY ERROR !!!\r\n");
        pml::Dbg("Restart : Stop\r\n");
        ExecInternalStopInStart(code);
        return;
    default:
        pml::Err("!!! Illegal !!!\r\n");
        return;
    }
}

UInt32 PlayMovieCam::CheckErrInfoAndExecRestartInStart(const EntryId& entry) {
    pml::Dbg("CheckErrInfoAndExecRestartInStart()\r\n");
    PlayErrInfo info{};
    GetErrInfo(&info);
    if (info.kind == 0) return 0;
    ResetErrInfo();
    if (info.kind == 1) {
        ExecRestartInStart(info.code, info.restartKind, &entry);
    } else {
        ExecInternalStopInStart(info.code);
    }
    return 1;
}
