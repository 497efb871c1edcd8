// The movie playback's speed change: the table of methods between every pair of speeds, the
// change in place in the decoder (its speed or a step), and the change of the stream (the
// filters paused, cleared and run again at the new speed).
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/player/play_movie_cam.h"
#include "mpr/player/play_movie_cam_log.h"
#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"

namespace play_movie_cam_speed {

bool IsIPictureSpeed(UInt32 s) {
    return (s >= 2 && s <= 7) || s == 10 || s == 11 || (s >= 13 && s <= 16) || s == 18 || s == 19;
}
bool IsFullFrameForward(UInt32 s) { return s == 0 || s == 1 || s == 8 || s == 9 || s == 12; }
bool IsForwardOrPause(UInt32 s) {
    return s == 0 || s == 1 || s == 2 || s == 3 || s == 4 || s == 8 || s == 9 || s == 12 || s == 14 || s == 18;
}
bool IsStepSpeed(UInt32 s) { return s >= 12 && s <= 15; }

}  // namespace play_movie_cam_speed

namespace pmsp = play_movie_cam_speed;
namespace pml = play_movie_log;

const Int32 PlayMovieCam::ChgSpdTbl[kSpeedEnd + 1][kSpeedTblNum] = {
    {0, 1, 2, 2, 2, 2, 2, 2, 1, 1, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0},
    {1, 0, 2, 2, 2, 2, 2, 2, 1, 1, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0},
    {2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 0, 0, 0, 0},
    {1, 1, 2, 2, 2, 2, 2, 2, 0, 1, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0},
    {1, 1, 2, 2, 2, 2, 2, 2, 1, 0, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 1, 2, 1, 2, 2, 1, 1, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 0, 2, 1, 2, 2, 1, 1, 2, 2, 0, 0, 0, 0},
    {1, 0, 2, 2, 2, 2, 2, 2, 1, 1, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 2, 1, 2, 2, 1, 0, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 0, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 0, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 2, 1, 2, 2, 0, 1, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 0, 2, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

PlayMovieCam::StreamChange PlayMovieCam::SpeedChange() {
    return StreamChange{STATE_CHANGE_PB_SPEED,
                        "ChangeSubStateInChangePbSpeed",
                        &PlayMovieCam::ExecInternalStopInChangePbSpeed,
                        false,
                        &m_statusChangePbSpeed.callbackErrCode,
                        &m_statusChangePbSpeed.runReadyPending,
                        &m_statusChangePbSpeed.runReadyCode,
                        &PlayMovieCam::CheckRunDoneInChangePbSpeed,
                        &PlayMovieCam::ExecRestartOrStopInChangePbSpeed};
}

UInt32 PlayMovieCam::CheckPlayDirection(UInt32 speed) {
    if (pmsp::IsForwardOrPause(speed) || speed == I_PAUSE) return 0;
    if (PlayMovieFtCtrl::IsBackwardSpeed(speed)) return 1;
    pml::Err("CheckPlayDirection() playSpeed is illegal value.\n\r");
    return 0;
}

void PlayMovieCam::AnswerChangePbSpeed(UInt32 code) {
    ReserveCallback(CBID_ChangePbSpeed, code, code);
    m_cmdId = kCmdNone;
}

void PlayMovieCam::InitChangePbSpeed(UInt32 method, UInt32 offset) {
    const bool on = PlayerMcmd::DbgMsgFlag;
    pml::Dbg("InitChangePbSpeed()\r\n");
    MonLib::PutStr("changePbSpeedMethod[", on);
    MonLib::PutDec(method, on);
    MonLib::PutStr("]\r\n", on);
    m_statusChangePbSpeed.changePbSpeedMethod = method;
    m_statusChangePbSpeed.offset = offset;
    m_statusChangePbSpeed.streamEndFlag = 0;
    m_statusChangePbSpeed.outsideRangeRetried = false;
}

UInt32 PlayMovieCam::changePbSpeedInPlay() {
    const bool on = PlayerMcmd::DbgMsgFlag;
    MonLib::PutStr("**************************************************\r\n", on);
    MonLib::PutStr("PlayMovieCam::changePbSpeedInPlay()\r\n", on);
    MonLib::PutStr("**************************************************\r\n", on);
    const UInt32 a = m_pbSpeed;
    UInt32 b = m_requestPbSpeed;
    m_cmdId = kCmdChangePbSpeed;
    pml::Dbg("Change Speed : [");
    MonLib::PutDec(a, on);
    MonLib::PutStr(":", on);
    MonLib::PutStr(GetSpeedName(a), on);
    MonLib::PutStr("]-->[", on);
    MonLib::PutDec(b, on);
    MonLib::PutStr(":", on);
    MonLib::PutStr(GetSpeedName(b), on);
    MonLib::PutStr("]\r\n", on);
    if (a > kSpeedEnd || b >= kSpeedTblNum) return 5;
    const bool lastFullFrame = m_lastFullFrameFlag;
    const UInt32 previous = m_previousPbSpeed;
    if (b == PAUSE) {
        if (a <= REVIEW_4 && pmsp::IsIPictureSpeed(a)) {
            m_previousPbSpeed = a;
            b = I_PAUSE;
        } else if (a == I_PAUSE) {
            b = I_PAUSE;
        }
        m_lastFullFrameFlag = true;
    } else if (b == I_PAUSE) {
        if (a <= REVIEW_4 && pmsp::IsIPictureSpeed(a)) m_previousPbSpeed = a;
        else if (pmsp::IsFullFrameForward(a)) m_previousPbSpeed = I_PAUSE;
        m_lastFullFrameFlag = true;
    } else {
        m_lastFullFrameFlag = b != ISTEP_FWD && b != ISTEP_RVS;
    }
    Int32 m = 0;
    if (a == I_PAUSE) {
        m = m_previousPbSpeed <= kSpeedEnd ? ChgSpdTbl[m_previousPbSpeed][b] : 0;
        if (m == 0) m = (b == CUE_1 || b == REVIEW_1) ? 2 : 1;
    } else {
        m = ChgSpdTbl[a][b];
    }
    if (m == 1) {
        const bool step = pmsp::IsStepSpeed(b);
        if (!step) {
            const PlaySpeed& row = m_playSpeedTbl[b];
            pml::Dbg("movieChangeSpeedParam\r\n");
            MonLib::PutStr("  : playSpeed M/N [", on);
            MonLib::PutDec(row.M, on);
            MonLib::PutStr("/", on);
            MonLib::PutDec(row.N, on);
            MonLib::PutStr("]\r\n", on);
            m_ftCtrl.SetDecoderChangeSpeedParam(row.M, row.N);
        }
        const bool readerDone = callbackFromReaderOkFlag;
        const bool demuxDone = callbackFromDemuxOkFlag;
        const bool decoderDone = callbackFromDecoderOkFlag;
        SetStopFlags(true, true, false);
        UInt32 refused = 0;
        if (step) {
            refused = m_ftCtrl.MovieDecoderNextFrame();
        } else {
            pml::Dbg("Player >>> MovieDecoder : CMD_CHANGE_SPEED\r\n");
            refused = m_ftCtrl.MovieDecoderControl(MovieDecoderIf::CMD_CHANGE_SPEED);
        }
        if (refused != 0) {
            // The codec refused the change or the step: no answer follows and the decoder goes
            // on at the speed it had, so the change is answered here and the speed kept.
            pml::Ng(step ? "CMD_NEXT_FRAME to Movie Decoder" : "CMD_CHANGE_SPEED to Movie Decoder", "m_eventId",
                    m_cmdId, "m_errCode", refused);
            SetStopFlags(readerDone, demuxDone, decoderDone);
            m_lastFullFrameFlag = lastFullFrame;
            m_previousPbSpeed = previous;
            AnswerChangePbSpeed(ConvertErrorCode(refused));
            return kChangeInPlaceRefused;
        }
        m_pbSpeed = b;
        return step ? 3 : 2;
    }
    if (m == 2) {
        SetStopFlags(false, false, false);
        m_ftCtrl.DemuxStop();
        m_ftCtrl.MovieReaderPause();
        m_ftCtrl.MovieDecoderStop();
        m_pbSpeed = b;
        return 4;
    }
    return m == 0 ? 1 : 5;
}

void PlayMovieCam::HandleChangePbSpeedResult(UInt32 r, UInt32 offset, const char* caller) {
    switch (r) {
    case 1:
        AnswerChangePbSpeed(0);
        return;
    case 2:
        InitChangePbSpeed(0, 0);
        changeState(STATE_CHANGE_PB_SPEED, STATE_SUB_CHANGE_PB_SPEED);
        return;
    case 3:
        InitChangePbSpeed(2, 0);
        changeState(STATE_CHANGE_PB_SPEED, STATE_SUB_NEXT_FRAME);
        return;
    case 4:
        InitChangePbSpeed(1, offset);
        changeState(STATE_CHANGE_PB_SPEED, STATE_SUB_WAIT_STOP);
        return;
    case 5:
        AnswerChangePbSpeed(PlayErr::kInvalidArg);
        return;
    case kChangeInPlaceRefused:
        return;
    default: {
        const bool on = PlayerMcmd::ErrMsgFlag;
        pml::Err(caller);
        MonLib::PutStr(" : from changePbSpeedInPlay : Error[0x", on);
        MonLib::PutHex(8, r, on);
        MonLib::PutStr("]\r\n", on);
        return;
    }
    }
}

UInt32 PlayMovieCam::ProcInPlayRunningCmdChangePbSpeed() {
    HandleChangePbSpeedResult(changePbSpeedInPlay(), 1, "ProcInPlayRunningCmdChangePbSpeed()");
    return 0;
}

// An end or top already reached answers a speed towards it at once; true when answered.
bool PlayMovieCam::AnswerSpeedAtAnEnd(UInt32 endSub, UInt32 topSub) {
    const UInt32 b = m_requestPbSpeed;
    if (b > REVIEW_4) return false;
    const bool forward = pmsp::IsForwardOrPause(b) && b != PAUSE;
    const bool backward = PlayMovieFtCtrl::IsBackwardSpeed(b);
    if ((forward || b == PAUSE) && m_stateSub == endSub) {
        m_cmdId = kCmdChangePbSpeed;
        AnswerChangePbSpeed(PlayErr::kStreamEnd);
        return true;
    }
    if ((backward || b == PAUSE) && m_stateSub == topSub) {
        m_cmdId = kCmdChangePbSpeed;
        AnswerChangePbSpeed(PlayErr::kStreamTop);
        return true;
    }
    return false;
}

UInt32 PlayMovieCam::ProcInInternalStopCmdChangePbSpeed() {
    if (AnswerSpeedAtAnEnd(STATE_SUB_STOP_END, STATE_SUB_STOP_TOP)) return 0;
    HandleChangePbSpeedResult(changePbSpeedInPlay(), 0, "ProcInInternalStopCmdChangePbSpeed()");
    return 0;
}

UInt32 PlayMovieCam::ProcInInternalStopNoExistCmdChangePbSpeed() {
    if (AnswerSpeedAtAnEnd(STATE_SUB_STOP_NO_EXIST_END, STATE_SUB_STOP_NO_EXIST_TOP)) return 0;
    if (!mb_entryValid) {
        ReserveSendErrCallback(kCmdChangePbSpeed, PlayErr::kIllegalState);
        return 0;
    }
    m_cmdId = kCmdChangePbSpeed;
    const UInt32 a = m_pbSpeed;
    const UInt32 b = m_requestPbSpeed;
    if (b == I_PAUSE) {
        if (a <= REVIEW_4 && pmsp::IsIPictureSpeed(a)) m_previousPbSpeed = a;
        else if (pmsp::IsFullFrameForward(a)) m_previousPbSpeed = I_PAUSE;
        m_lastFullFrameFlag = true;
    } else {
        m_lastFullFrameFlag = b != ISTEP_FWD && b != ISTEP_RVS;
    }
    m_pbSpeed = b;
    SetStopFlags(false, false, false);
    m_ftCtrl.MovieReaderPause();
    m_ftCtrl.DemuxStop();
    m_ftCtrl.MovieDecoderStop();
    InitRestart(8, false, false, &m_currentEntry);
    changeState(STATE_RESTART, STATE_SUB_WAIT_STOP);
    return 0;
}

// ---- CHANGE-PB-SPEED -------------------------------------------------------------------------

UInt32 PlayMovieCam::ProcInChangePbSpeed() {
    switch (m_statusChangePbSpeed.changePbSpeedMethod) {
    case 0:
    case 2:
        return ProcInChangePbSpeedInPlace();
    case 1:
        return ProcInChangePbSpeedChangeStream();
    default: {
        const bool on = PlayerMcmd::ErrMsgFlag;
        MonLib::PutStr("******************************************************\r\n", on);
        MonLib::PutStr("****** PlayMovieCam::ProcInChangePbSpeed()         ******\r\n", on);
        MonLib::PutStr("****** changePbSpeedMethod is Illegal Value!!!  ******\r\n", on);
        MonLib::PutStr("******************************************************\r\n", on);
        return 0;
    }
    }
}

UInt32 PlayMovieCam::ProcInChangePbSpeedInPlace() {
    // The stream's errors are taken as error information for the answer's or the flush's look.
    static constexpr EventRow kRows[] = {
        {CB_MovieDecoderChangeSpeed, &PlayMovieCam::ProcInChangePbSpeedCbMovieDecoderChangeSpeed},
        {CB_MovieDecoderNextFrame, &PlayMovieCam::ProcInChangePbSpeedCbMovieDecoderNextFrame},
        {IND_DecoderStreamEnd, &PlayMovieCam::ProcInChangePbSpeedInPlaceEvDecoderStreamEnd},
        {IND_DecoderError, &PlayMovieCam::ProcInChangePbSpeedInPlaceDecoderError},
        {CB_EtcFlush, &PlayMovieCam::ProcInChangePbSpeedInPlaceFlush},
    };
    return RunStateTable({kRows, kReportsTakenLaterRows, true, PlayErr::kIllegalState});
}

UInt32 PlayMovieCam::ProcInChangePbSpeedCbMovieDecoderChangeSpeed() {
    TakeInPlaceAnswer("CHANGE SPEED from Movie Decoder", "check OK ( CHANGE SPEED from Movie Decoder )\r\n");
    return 0;
}

UInt32 PlayMovieCam::ProcInChangePbSpeedCbMovieDecoderNextFrame() {
    TakeInPlaceAnswer("NEXT FRAME from Movie Decoder", "check OK ( NEXT_FRAME from Movie Decoder )\r\n");
    return 0;
}

void PlayMovieCam::TakeInPlaceAnswer(const char* ngName, const char* okLine) {
    if (m_errCode != 0) {
        pml::Ng(ngName, "m_eventId", m_eventId, "m_errCode", m_errCode);
        if (m_errCode == DecoderErr::ER_MOVIE_DECODER_HW_ERROR) {
            ExecInternalStopInChangePbSpeed(ConvertErrorCode(m_errCode));
        } else {
            ExecRestartInChangePbSpeed(ConvertErrorCode(m_errCode), 6);
        }
        return;
    }
    pml::Dbg(okLine);
    if (CheckErrInfoAndExecRestartInChangePbSpeed() == 0) m_ftCtrl.FlushMoviePlayEtc();
}

UInt32 PlayMovieCam::ProcInChangePbSpeedInPlaceEvDecoderStreamEnd() {
    pml::Dbg("Stream End\r\n");
    if (m_readErrorFlag) {
        ExecRestartOrStopInChangePbSpeed(m_indicateErrorCode);
    } else if (m_demuxErrorFlag != 0) {
        ExecRestartOrStopInChangePbSpeed(m_demuxErrorFlag);
    } else {
        mb_existNotYetPlayedEffectPi = false;
        const UInt32 s = m_nowPbSpeed;
        const UInt32 p = m_previousPbSpeed;
        if (pmsp::IsForwardOrPause(s) || (s == I_PAUSE && pmsp::IsForwardOrPause(p) && p != PAUSE)) {
            m_statusChangePbSpeed.streamEndFlag = 2;
        } else if (PlayMovieFtCtrl::IsBackwardSpeed(s) || (s == I_PAUSE && PlayMovieFtCtrl::IsBackwardSpeed(p))) {
            m_statusChangePbSpeed.streamEndFlag = 1;
        } else {
            pml::Err("ProcInChangePbSpeedInPlaceEvDecoderStreamEnd() : no play direction\r\n");
            m_indicateErrorCode = PlayErr::kIllegalState;
            StopAllFiltersAndWait();
            changeState(STATE_STOP, STATE_SUB_STOP_ERROR);
        }
    }
    return 0;
}

UInt32 PlayMovieCam::ProcInChangePbSpeedInPlaceDecoderError() {
    const bool on = PlayerMcmd::ErrMsgFlag;
    pml::Err("Error from Decoder [0x");
    MonLib::PutHex(8, m_errCode, on);
    MonLib::PutStr("]\r\n", on);
    m_readRetryCount = 0;
    const UInt32 c = ConvertErrorCode(m_errCode);
    if (c == PlayErr::kDecoderHwError) {
        AnswerChangePbSpeed(c);
        changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
    } else {
        ExecRestartOrStopInChangePbSpeed(c);
    }
    return 0;
}

UInt32 PlayMovieCam::ProcInChangePbSpeedInPlaceFlush() {
    pml::Dbg("check OK ( FLUSH from Movie Play Etc )\r\n");
    m_readRetryCount = 0;
    m_nowPbSpeed = m_pbSpeed;
    SetStopFlags(false, false, false);
    if (CheckErrInfoAndExecRestartInChangePbSpeed() != 0) return 0;
    const UInt32 s = m_nowPbSpeed;
    const UInt32 end = m_statusChangePbSpeed.streamEndFlag;
    if (end == 1 && s != ISTEP_RVS) {
        if (s == I_PAUSE || s == PAUSE || s == STEP_RVS) {
            changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_TOP);
            ReserveSendErrEvent(CBID_InternalPbStop, PlayErr::kStreamTop);
            AnswerChangePbSpeed(PlayErr::kStreamTop);
        } else {
            AnswerChangePbSpeed(0);
            ClearWaitingRequests();
            m_ftCtrl.FlushMoviePlayEtc();
            changeState(STATE_INTERNAL_STOP, STATE_SUB_WAIT_FLUSH);
        }
        return 0;
    }
    if (end == 2) {
        if (s == ISTEP_FWD) {
            changeState(STATE_PLAY_RUNNING, STATE_SUB_INIT);
            AnswerChangePbSpeed(0);
        } else if (s == I_PAUSE || s == PAUSE || s == STEP_FWD) {
            changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_END);
            ReserveSendErrEvent(CBID_InternalPbStop, PlayErr::kStreamEnd);
            AnswerChangePbSpeed(PlayErr::kStreamEnd);
        } else {
            AnswerChangePbSpeed(0);
            ClearWaitingRequests();
            m_ftCtrl.FlushMoviePlayEtc();
            changeState(STATE_INTERNAL_STOP, STATE_SUB_WAIT_FLUSH);
        }
        return 0;
    }
    changeState(STATE_PLAY_RUNNING, STATE_SUB_INIT);
    AnswerChangePbSpeed(0);
    return 0;
}

void PlayMovieCam::ClearWaitingRequests() {
    m_requestPbStopFlag = false;
    m_requestChangePbSpeedFlag = false;
    m_requestChangePbPositionStatus = 0;
    mb_requestEditDivide = false;
}

UInt32 PlayMovieCam::ProcInChangePbSpeedChangeStream() {
    static constexpr EventRow kWaitStopRows[] = {
        {CB_MovieReaderPause, &PlayMovieCam::ProcInChangePbSpeedCbStop},
        {CB_DemuxStop, &PlayMovieCam::ProcInChangePbSpeedCbStop},
        {CB_MovieDecoderStop, &PlayMovieCam::ProcInChangePbSpeedCbStop},
    };
    static constexpr EventRow kWaitClearRows[] = {
        {CB_MovieReaderClear, &PlayMovieCam::ProcInChangePbSpeedCbMovieReaderClear},
    };
    static constexpr EventRow kWaitRunRows[] = {{IND_DecoderError, &PlayMovieCam::TakeLateDecoderError}};
    static constexpr EventRow kWaitDecReadyRows[] = {
        {IND_DecoderRunReady, &PlayMovieCam::ProcInChangePbSpeedIndDecoderRunReady},
        {IND_DemuxError, &PlayMovieCam::ActOnDemuxReportInChangePbSpeed},
        {IND_DemuxScramble, &PlayMovieCam::ActOnDemuxReportInChangePbSpeed},
    };
    static constexpr EventRow kWaitEvErrorRows[] = {
        {IND_MovieReaderError, &PlayMovieCam::ProcInChangePbSpeedWaitEvErrorReadError},
        {IND_DemuxError, &PlayMovieCam::ActOnDemuxReportInChangePbSpeed},
        {IND_DemuxScramble, &PlayMovieCam::ActOnDemuxReportInChangePbSpeed},
        {IND_MovieReaderReadEnd, &PlayMovieCam::IgnoreEvent},
    };
    static constexpr EventRow kWaitDecRunRows[] = {
        {CB_MovieDecoderRun, &PlayMovieCam::ProcInChangePbSpeedCbMovieDecoderRun},
    };
    static constexpr EventRow kRunningRows[] = {
        {IND_DecoderDisplayed, &PlayMovieCam::ProcInChangePbSpeedIndDecoderDisplayed},
        {IND_DecoderStreamEnd, &PlayMovieCam::ProcInChangePbSpeedChangeStreamEvDecoderStreamEnd},
        {IND_DecoderError, &PlayMovieCam::ProcInChangePbSpeedRunningDecoderError},
        {IND_DemuxError, &PlayMovieCam::ActOnDemuxReportInChangePbSpeed},
        {IND_DemuxScramble, &PlayMovieCam::ActOnDemuxReportInChangePbSpeed},
    };
    static constexpr EventRow kFlushAfterDisplayRows[] = {
        {CB_EtcFlush, &PlayMovieCam::ProcInChangePbSpeedCbEtcFlush},
        {IND_DecoderStreamEnd, &PlayMovieCam::HoldStreamEndInChangePbSpeed},
    };
    // The read end and read errors, then the side events, in every sub-state but WAIT_STOP,
    // WAIT_CLEAR and WAIT_EV_ERROR; a refusal's result is 0 but in WAIT_STOP and WAIT_RUN.
    switch (m_stateSub) {
    case STATE_SUB_WAIT_STOP:
        return RunStateTable({kWaitStopRows, kStreamReportsPassedOverRows, true, PlayErr::kIllegalState});
    case STATE_SUB_WAIT_FLUSH: {
        UInt32 result = 0;
        if (ProcStreamChangeFlush(SpeedChange(), &result)) return result;
        return RunStateTable({{}, kStreamReportRows, true, 0});
    }
    case STATE_SUB_WAIT_CLEAR:
        return RunStateTable({kWaitClearRows, {}, false, 0});
    case STATE_SUB_WAIT_RUN:
        if (ProcStreamChangeRun(SpeedChange())) return 0;
        return RunStateTable({kWaitRunRows, kReportsTakenAtOnceRows, true, PlayErr::kIllegalState});
    case STATE_SUB_WAIT_DEC_READY:
        return RunStateTable({kWaitDecReadyRows, kStreamReportRows, true, 0});
    case STATE_SUB_WAIT_EV_ERROR:
        return RunStateTable({kWaitEvErrorRows, {}, false, 0});
    case STATE_SUB_WAIT_DEC_RUN:
        return RunStateTable({kWaitDecRunRows, kReportsTakenAtOnceRows, true, 0});
    case STATE_SUB_RUNNING:
        return RunStateTable({kRunningRows, kStreamReportRows, true, 0});
    case STATE_SUB_WAIT_FLUSH_AFT_DISP:
        return RunStateTable({kFlushAfterDisplayRows, kReportsTakenLaterRows, true, 0});
    default: {
        const bool on = PlayerMcmd::ErrMsgFlag;
        MonLib::PutStr("EVENT : ****** Main State: STATE_CHANGE_PB_SPEED       ******\r\n", on);
        MonLib::PutStr("EVENT : ****** This Sub State is Illegal.              ******\r\n", on);
        return 0;
    }
    }
}

UInt32 PlayMovieCam::ProcInChangePbSpeedCbStop() {
    TakePauseOrStopAnswer(STATE_CHANGE_PB_SPEED, "ChangeSubStateInChangePbSpeed");
    return 0;
}

const PlayMovieCam::EventRow PlayMovieCam::kStreamReportsPassedOverRows[6] = {
    {IND_MovieReaderReadEnd, &PlayMovieCam::IgnoreStreamReport},
    {IND_MovieReaderError, &PlayMovieCam::IgnoreStreamReport},
    {IND_DemuxError, &PlayMovieCam::IgnoreStreamReport},
    {IND_DemuxScramble, &PlayMovieCam::IgnoreStreamReport},
    {IND_DecoderStreamEnd, &PlayMovieCam::IgnoreStreamReport},
    {IND_DecoderError, &PlayMovieCam::IgnoreStreamReport},
};

// A stream report while the filters stop for the change: printed and left.
UInt32 PlayMovieCam::IgnoreStreamReport() {
    const char* text = "";
    switch (m_eventId) {
    case IND_MovieReaderReadEnd: text = "EVENT : \"Read End\" from MovieReader  ----> Ignore\r\n"; break;
    case IND_MovieReaderError: text = "EVENT : \"Read Error\" from MovieReader  ----> Ignore\r\n"; break;
    case IND_DemuxError: text = "EVENT : \"Demux Error\" from MovieDemux  ----> Ignore\r\n"; break;
    case IND_DemuxScramble: text = "EVENT : \"Demux Scramble\" from MovieDemux  ----> Ignore\r\n"; break;
    case IND_DecoderStreamEnd: text = "EVENT : \"Stream End\" from MovieDecoder  ----> Ignore\r\n"; break;
    default: text = "EVENT : \"Decoder Error\" from MovieDecoder  ----> Ignore\r\n"; break;
    }
    pml::Dbg(text);
    return 0;
}

UInt32 PlayMovieCam::ProcInChangePbSpeedCbMovieReaderClear() {
    if (m_errCode != 0) {
        // A failed clear would leave the change waiting: it ends as a final error.
        pml::Ng("CLEAR from Movie Reader", "m_eventId", m_eventId, "m_errCode", m_errCode);
        ExecInternalStopInChangePbSpeed(ConvertErrorCode(m_errCode));
        return 0;
    }
    pml::Dbg("check OK ( CLEAR from Movie Reader )\r\n");
    m_statusChangePbSpeed.callbackErrCode = 0;
    m_statusChangePbSpeed.runReadyPending = false;
    m_statusChangePbSpeed.runReadyCode = 0;
    m_statusChangePbSpeed.outsideRangeRetried = false;
    callbackFromReaderOkFlag = false;
    callbackFromDemuxOkFlag = false;
    ResetErrInfo();
    m_ftCtrl.InitDecoderTable();
    m_ftCtrl.InitVpiSyncInfoTable(m_lastFullFrameFlag);
    m_ftCtrl.SetPlayFormatType();
    m_ftCtrl.ChgReadAttribute(static_cast<Int32>(m_statusChangePbSpeed.offset));
    m_ftCtrl.DemuxRun();
    m_ftCtrl.MovieReaderPauseRelease();
    ChangeSubState(STATE_CHANGE_PB_SPEED, STATE_SUB_WAIT_RUN, "ChangeSubStateInChangePbSpeed");
    return 0;
}

UInt32 PlayMovieCam::ProcInChangePbSpeedIndDecoderRunReady() { return ProcInChangePbSpeedEvDecoderRunReady(m_errCode); }

UInt32 PlayMovieCam::ActOnDemuxReportInChangePbSpeed() {
    TakeDemuxReport(false, true);
    CheckErrInfoAndExecRestartInChangePbSpeed();
    return 0;
}

UInt32 PlayMovieCam::ProcInChangePbSpeedWaitEvErrorReadError() {
    ExecRestartOrStopInChangePbSpeed(ConvertErrorCode(m_errCode));
    return 0;
}

UInt32 PlayMovieCam::ProcInChangePbSpeedCbMovieDecoderRun() {
    if (m_errCode != 0) {
        pml::Ng("RUN from Movie Decoder", "m_eventId", m_eventId, "m_errCode", m_errCode);
        return 0;
    }
    if (CheckErrInfoAndExecRestartInChangePbSpeed() == 0)
        ChangeSubState(STATE_CHANGE_PB_SPEED, STATE_SUB_RUNNING, "ChangeSubStateInChangePbSpeed");
    return 0;
}

UInt32 PlayMovieCam::ProcInChangePbSpeedIndDecoderDisplayed() {
    pml::Dbg("Displayed\r\n");
    m_statusChangePbSpeed.bReceivedStreamEnd = false;
    m_readRetryCount = 0;
    m_ftCtrl.FlushMoviePlayEtc();
    ChangeSubState(STATE_CHANGE_PB_SPEED, STATE_SUB_WAIT_FLUSH_AFT_DISP, "ChangeSubStateInChangePbSpeed");
    return 0;
}

UInt32 PlayMovieCam::ProcInChangePbSpeedRunningDecoderError() {
    pml::Err("!!! DECODE ERROR !!!\r\n");
    m_readRetryCount = 0;
    SetErrInfo(kDecoderError, m_errCode, false);
    CheckErrInfoAndExecRestartInChangePbSpeed();
    return 0;
}

UInt32 PlayMovieCam::ProcInChangePbSpeedCbEtcFlush() {
    if (CheckErrInfoAndExecRestartInChangePbSpeed() != 0) return 0;
    AnswerChangePbSpeed(0);
    changeState(STATE_PLAY_RUNNING, STATE_SUB_INIT);
    if (m_statusChangePbSpeed.bReceivedStreamEnd) ProcInPlayRunningEvDecoderStreamEnd();
    return 0;
}

// The stream's end before the display's flush: taken up once the change is answered.
UInt32 PlayMovieCam::HoldStreamEndInChangePbSpeed() {
    pml::Dbg("Stream End\r\n");
    m_statusChangePbSpeed.bReceivedStreamEnd = true;
    return 0;
}

void PlayMovieCam::CheckRunDoneInChangePbSpeed() {
    if (!callbackFromReaderOkFlag || !callbackFromDemuxOkFlag) return;
    m_nowPbSpeed = m_pbSpeed;
    SetStopFlags(false, false, false);
    const UInt32 f = m_statusChangePbSpeed.callbackErrCode;
    if (f == 0) {
        pml::Dbg("Filter's state all \"RUN\"\r\n");
        if (CheckErrInfoAndExecRestartInChangePbSpeed() != 0) return;
        ChangeSubState(STATE_CHANGE_PB_SPEED, STATE_SUB_WAIT_DEC_READY, "ChangeSubStateInChangePbSpeed");
        if (m_statusChangePbSpeed.runReadyPending) {
            m_statusChangePbSpeed.runReadyPending = false;
            ProcInChangePbSpeedEvDecoderRunReady(m_statusChangePbSpeed.runReadyCode);
        }
        return;
    }
    if (f == PlayErr::kFileNotPlayable) {
        if (!m_statusChangePbSpeed.outsideRangeRetried) {
            m_statusChangePbSpeed.outsideRangeRetried = true;
            m_statusChangePbSpeed.callbackErrCode = 0;
            m_ftCtrl.ChgReadAttribute(0);
            m_ftCtrl.MovieReaderPauseRelease();
            callbackFromDemuxOkFlag = true;
            callbackFromReaderOkFlag = false;
            return;
        }
        const bool backward = IsBackwardPlay();
        AnswerChangePbSpeed(backward ? PlayErr::kStreamTop : PlayErr::kStreamEnd);
        changeState(STATE_INTERNAL_STOP, backward ? STATE_SUB_STOP_TOP : STATE_SUB_STOP_END);
        return;
    }
    m_indicateErrorCode = f;
    const UInt32 retry = CheckReadRetry(f);
    if (retry == 1 || retry == 2) {
        pml::Dbg(retry == 2 ? "!!! CHANGE ENTRY !!!\r\n" : "!!! RETRY !!!\r\n");
        pml::Dbg(retry == 2 ? "Restart : Skip\r\n" : "Restart : Read Retry\r\n");
        SetStopFlags(true, false, false);
        m_ftCtrl.DemuxStop();
        m_ftCtrl.MovieDecoderStop();
        InitRestart(retry == 2 ? 7 : 6, false, false, nullptr);
        changeState(STATE_RESTART, STATE_SUB_WAIT_STOP);
    } else if (retry == 3) {
        pml::Dbg("!!! RETRY ERROR !!!\r\n");
        pml::Dbg("Restart : Stop\r\n");
        ExecInternalStopInChangePbSpeed(m_indicateErrorCode);
    } else {
        pml::Err("!!! Illegal !!!\r\n");
    }
}

UInt32 PlayMovieCam::ProcInChangePbSpeedEvDecoderRunReady(UInt32 code) {
    return ProcStreamChangeRunReady(SpeedChange(), code);
}

UInt32 PlayMovieCam::ProcInChangePbSpeedChangeStreamEvDecoderStreamEnd() {
    pml::Dbg("Stream End\r\n");
    if (m_readErrorFlag) {
        ExecRestartOrStopInChangePbSpeed(m_indicateErrorCode);
        return 0;
    }
    if (m_demuxErrorFlag != 0) {
        ExecRestartOrStopInChangePbSpeed(m_demuxErrorFlag);
        return 0;
    }
    mb_existNotYetPlayedEffectPi = false;
    const UInt32 s = m_nowPbSpeed;
    const UInt32 p = m_previousPbSpeed;
    const bool forward = pmsp::IsForwardOrPause(s) || (s == I_PAUSE && pmsp::IsForwardOrPause(p) && p != PAUSE);
    const bool backward = PlayMovieFtCtrl::IsBackwardSpeed(s) || (s == I_PAUSE && PlayMovieFtCtrl::IsBackwardSpeed(p));
    if (!forward && !backward) {
        pml::Err("ProcInChangePbSpeedChangeStreamEvDecoderStreamEnd() : no play direction\r\n");
        m_indicateErrorCode = PlayErr::kIllegalState;
        StopAllFiltersAndWait();
        ReserveSendErrCallback(m_cmdId, PlayErr::kIllegalState);
        m_cmdId = kCmdNone;
        changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
        return 0;
    }
    const UInt32 code = forward ? PlayErr::kStreamEnd : PlayErr::kStreamTop;
    ReserveSendErrCallback(m_cmdId, code);
    m_cmdId = kCmdNone;
    changeState(STATE_INTERNAL_STOP, forward ? STATE_SUB_STOP_END : STATE_SUB_STOP_TOP);
    return 0;
}

void PlayMovieCam::ExecRestartInChangePbSpeed(UInt32 code, UInt32 type) {
    EnterRestart(type);
    m_indicateErrorCode = code;
}

void PlayMovieCam::ExecRestartOrStopInChangePbSpeed(UInt32 code) {
    if (code == 0) code = PlayErr::kIllegalState;
    switch (CheckReadRetry(code)) {
    case 1:
        pml::Dbg("!!! RETRY !!!\r\n");
        pml::Dbg("Restart : Read Retry\r\n");
        ExecRestartInChangePbSpeed(code, 6);
        return;
    case 2:
        pml::Dbg("!!! CHANGE ENTRY !!!\r\n");
        pml::Dbg("Restart : Skip\r\n");
        ExecRestartInChangePbSpeed(code, 7);
        return;
    case 3:
        pml::Dbg("!!! RETRY ERROR !!!\r\n");
        pml::Dbg("Restart : Stop\r\n");
        ExecInternalStopInChangePbSpeed(code);
        return;
    default:
        pml::Err("!!! Illegal !!!\r\n");
        return;
    }
}

void PlayMovieCam::ExecInternalStopInChangePbSpeed(UInt32 code) {
    ReserveSendErrEvent(CBID_InternalPbStop, code);
    AnswerChangePbSpeed(code);
    changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
}

UInt32 PlayMovieCam::CheckErrInfoAndExecRestartInChangePbSpeed() {
    pml::Dbg("CheckErrInfoAndExecRestartInChangePbSpeed()\r\n");
    PlayErrInfo info{};
    GetErrInfo(&info);
    if (info.kind == 0) return 0;
    ResetErrInfo();
    if (info.kind == 1) {
        ExecRestartInChangePbSpeed(info.code, info.restartKind);
    } else {
        ExecInternalStopInChangePbSpeed(info.code);
    }
    return 1;
}
