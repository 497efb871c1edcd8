// The movie playback while it plays (PLAY-RUNNING), its way back to IDLE (STOP), and the
// parking at the end or top of the stream or after an error (INTERNAL-STOP), where only a
// stop, a speed or position change and the edit-divide query are served.
#include "mpr/player/play_movie_cam.h"
#include "mpr/player/play_movie_cam_log.h"
#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"

namespace play_movie_cam_run {

bool IsForwardOrPause(UInt32 speed) {
    switch (speed) {
    case 0: case 1: case 2: case 3: case 4: case 8: case 9: case 12: case 14: case 18:
        return true;
    default:
        return false;
    }
}

}  // namespace play_movie_cam_run

namespace pmr = play_movie_cam_run;
namespace pml = play_movie_log;

void PlayMovieCam::ExecPbStop() {
    m_cmdId = kCmdPbStop;
    SetStopFlags(false, false, false);
    m_ftCtrl.DemuxStop();
    m_ftCtrl.MovieReaderStop();
    m_ftCtrl.MovieDecoderStop();
}

void PlayMovieCam::StopAllFiltersAndWait() {
    // The completions of commands sent before must not count as the stops'.
    SetStopFlags(false, false, false);
    m_ftCtrl.StopAllFilters();
}

void PlayMovieCam::EnterRestart(UInt32 type) {
    SetStopFlags(false, false, false);
    m_ftCtrl.MovieReaderPause();
    m_ftCtrl.DemuxStop();
    m_ftCtrl.MovieDecoderStop();
    InitRestart(type, false, false, nullptr);
    changeState(STATE_RESTART, STATE_SUB_WAIT_STOP);
}

bool PlayMovieCam::RequestEditDivideInfo() {
    if (!mb_entryValid) {
        ReserveSendErrCallback(kCmdGetEditDivideInfo, PlayErr::kIllegalState);
        return false;
    }
    const UInt32 e = m_ftCtrl.SetEditDivideEntryId(m_currentEntry);
    if (e != 0) {
        ReserveSendErrCallback(kCmdGetEditDivideInfo, e);
        return false;
    }
    return true;
}

UInt32 PlayMovieCam::AnswerEditDivideInfo() {
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e != 0) {
        ReserveSendErrCallback(kCmdGetEditDivideInfo, e);
        return e;
    }
    // The picture's place in its title comes from the play-etc manager; the protection is
    // the title's when it is protected, else what the reader found for the entry.
    UInt8 edit[5] = {};
    const PlayMovieFtCtrl::PlayEtcOps* ops = m_ftCtrl.GetPlayEtcOps();
    if (m_ftCtrl.GetMoviePlayEtc() != nullptr && ops != nullptr && ops->getEditInfo != nullptr)
        ops->getEditInfo(m_ftCtrl.GetMoviePlayEtc(), edit);
    UInt8 readerProtect = 0;
    EventBytes(4, &readerProtect, 1);
    const UInt8 answer[8] = {0, 0, 0, 0, edit[0], edit[1], edit[2], edit[3] != 0 ? UInt8{1} : readerProtect};
    SendMessage(CBID_GetEditDivideInfo, answer, sizeof(answer), 0);
    return 0;
}

// ---- PLAY-RUNNING ----------------------------------------------------------------------------

UInt32 PlayMovieCam::ProcInPlayRunning() {
    // Waiting for the edit-divide answer, the stream's errors are only recorded.
    static constexpr EventRow kEditDivideRows[] = {
        {CB_MovieReaderGetEditDivideInfo, &PlayMovieCam::ProcInPlayRunningCbEditDivideInfo},
        {IND_DecoderStreamEnd, &PlayMovieCam::ProcInPlayRunningEarlyStreamEnd},
    };
    static constexpr EventRow kRows[] = {
        {CMD_PbStop, &PlayMovieCam::ProcInPlayRunningCmdPbStop},
        {CMD_ChangePbSpeed, &PlayMovieCam::ProcInPlayRunningCmdChangePbSpeed},
        {CMD_ChangePbPosition, &PlayMovieCam::ProcInPlayRunningCmdChangePbPosition},
        {CMD_GetEditDivideInfo, &PlayMovieCam::ProcInPlayRunningCmdGetEditDivideInfo},
        {CMD_CancelPbStart, &PlayMovieCam::IgnoreEvent},
        {CMD_CancelResumePbStart, &PlayMovieCam::IgnoreEvent},
        {IND_DemuxError, &PlayMovieCam::ActOnStreamErrorInPlayRunning},
        {IND_DemuxScramble, &PlayMovieCam::ActOnStreamErrorInPlayRunning},
        {IND_DecoderError, &PlayMovieCam::ActOnStreamErrorInPlayRunning},
        {IND_DecoderStreamEnd, &PlayMovieCam::ProcInPlayRunningEvDecoderStreamEnd},
    };
    if (m_stateSub == STATE_SUB_WAIT_GET_EDIT_DIVIDE_INFO)
        return RunStateTable({kEditDivideRows, kPlayRunningReportRows, true, PlayErr::kIllegalState});
    if (m_stateSub != STATE_SUB_INIT) {
        PrintUnknownSubState("EVENT : ****** Main State: STATE_PLAY_RUNNING          ******\r\n", true);
        return 0;
    }
    return RunStateTable({kRows, kPlayRunningReportRows, true, PlayErr::kIllegalState});
}

// The stream's reports while the playback runs: the read end noted, the errors recorded.
const PlayMovieCam::EventRow PlayMovieCam::kPlayRunningReportRows[5] = {
    {IND_MovieReaderReadEnd, &PlayMovieCam::NoteReadEnd},
    {IND_MovieReaderError, &PlayMovieCam::TakeReadError},
    {IND_DemuxError, &PlayMovieCam::TakeStreamErrorInPlayRunning},
    {IND_DemuxScramble, &PlayMovieCam::TakeStreamErrorInPlayRunning},
    {IND_DecoderError, &PlayMovieCam::TakeStreamErrorInPlayRunning},
};

UInt32 PlayMovieCam::TakeStreamErrorInPlayRunning() {
    switch (m_eventId) {
    case IND_DemuxError:
        pml::Err("Demux Error\r\n");
        SetErrInfo(kDemuxError, m_errCode, false);
        break;
    case IND_DemuxScramble:
        pml::Err("!!! Demux Scramble !!!\r\n");
        SetErrInfo(kDemuxScramble, m_errCode, false);
        break;
    default:
        pml::ErrHex("Error from Decoder [0x", m_errCode);
        SetErrInfo(kDecoderError, m_errCode, false);
        break;
    }
    return 0;
}

UInt32 PlayMovieCam::ActOnStreamErrorInPlayRunning() {
    TakeStreamErrorInPlayRunning();
    return CheckErrInfoAndExecRestartcInPlayRunning();
}

UInt32 PlayMovieCam::ProcInPlayRunningCbEditDivideInfo() {
    const UInt32 e = AnswerEditDivideInfo();
    ChangeSubState(STATE_PLAY_RUNNING, STATE_SUB_INIT, "ChangeSubStateInPlayRunning");
    // A stream error recorded while the answer was awaited is acted on now.
    CheckErrInfoAndExecRestartcInPlayRunning();
    return e;
}

UInt32 PlayMovieCam::ProcInPlayRunningEarlyStreamEnd() {
    pml::Dbg("Stream End  Illegal Timing\r\n");
    return 0;
}

UInt32 PlayMovieCam::ProcInPlayRunningCmdGetEditDivideInfo() {
    if (RequestEditDivideInfo())
        ChangeSubState(STATE_PLAY_RUNNING, STATE_SUB_WAIT_GET_EDIT_DIVIDE_INFO, "ChangeSubStateInPlayRunning");
    return 0;
}

UInt32 PlayMovieCam::ProcInPlayRunningCmdPbStop() {
    ExecPbStop();
    changeState(STATE_STOP, STATE_SUB_WAIT_STOP);
    return 0;
}

UInt32 PlayMovieCam::ProcInPlayRunningEvDecoderStreamEnd() {
    pml::Dbg("Stream End\r\n");
    const UInt32 c = m_readErrorFlag ? m_indicateErrorCode : m_demuxErrorFlag;
    if (c == 0) {
        mb_existNotYetPlayedEffectPi = false;
        m_requestChangePbSpeedFlag = false;
        m_requestChangePbPositionStatus = 0;
        m_requestPbStopFlag = false;
        mb_requestEditDivide = false;
        m_ftCtrl.FlushMoviePlayEtc();
        changeState(STATE_INTERNAL_STOP, STATE_SUB_WAIT_FLUSH);
        return 0;
    }
    switch (CheckReadRetry(c)) {
    case 2:
        pml::Dbg("!!! CHANGE ENTRY !!!\r\n");
        pml::Dbg("Restart : Skip\r\n");
        EnterRestart(7);
        return 0;
    case 1:
        pml::Dbg("!!! RETRY !!!\r\n");
        pml::Dbg("Restart : Read Retry\r\n");
        EnterRestart(6);
        return 0;
    case 3: {
        pml::Dbg("!!! RETRY ERROR !!!\r\n");
        pml::Dbg("Restart : Stop\r\n");
        const bool on = PlayerMcmd::DbgMsgFlag;
        MonLib::PutStr("m_nowPbSpeed[", on);
        MonLib::PutDec(m_nowPbSpeed, on);
        MonLib::PutStr("]\r\n", on);
        ReserveSendErrEvent(CBID_InternalPbStop, m_indicateErrorCode);
        return 0;
    }
    default:
        pml::Err("!!! Illegal !!!\r\n");
        return 0;
    }
}

UInt32 PlayMovieCam::CheckErrInfoAndExecRestartcInPlayRunning() {
    pml::Dbg("CheckErrInfoAndExecRestartcInPlayRunning()\r\n");
    PlayErrInfo info{};
    GetErrInfo(&info);
    if (info.kind == 0) return 0;
    ResetErrInfo();
    if (info.kind == 1) {
        m_indicateErrorCode = info.code;
        EnterRestart(info.restartKind);
    } else {
        ReserveSendErrEvent(CBID_InternalPbStop, info.code);
        changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
    }
    return 0;
}

// ---- STOP ------------------------------------------------------------------------------------

UInt32 PlayMovieCam::ProcInStop() {
    // Each event taken may be the last of the three stops awaited.
    static constexpr EventRow kRows[] = {
        {CB_MovieReaderStop, &PlayMovieCam::ProcInStopCbMovieReaderStop},
        {CB_DemuxStop, &PlayMovieCam::ProcInStopCbDemuxStop},
        {CB_MovieDecoderStop, &PlayMovieCam::ProcInStopCbMovieDecoderStop},
        {IND_MovieReaderReadEnd, &PlayMovieCam::NoteReadEnd},
        {IND_DecoderStreamEnd, &PlayMovieCam::ProcInStopEvDecoderStreamEnd},
        {CB_EtcFlush, &PlayMovieCam::ProcInStopCbEtcFlush},
    };
    return RunStateTable({kRows, {}, true, PlayErr::kIllegalState, &PlayMovieCam::CheckStopDone});
}

UInt32 PlayMovieCam::ProcInStopCbMovieReaderStop() {
    pml::Check("STOP from Movie Reader", m_eventId, m_errCode, "ret");
    callbackFromReaderOkFlag = true;
    return 0;
}

UInt32 PlayMovieCam::ProcInStopCbDemuxStop() {
    pml::Check("STOP from Movie Demux", m_eventId, m_errCode, "ret");
    callbackFromDemuxOkFlag = true;
    return 0;
}

UInt32 PlayMovieCam::ProcInStopCbMovieDecoderStop() {
    pml::Check("STOP from Movie Decoder", m_eventId, m_errCode, "ret");
    callbackFromDecoderOkFlag = true;
    return 0;
}

UInt32 PlayMovieCam::ProcInStopEvDecoderStreamEnd() {
    pml::Dbg("Stream End\r\n");
    if (!m_readErrorFlag) {
        mb_existNotYetPlayedEffectPi = false;
        ReserveSendErrEvent(CBID_InternalPbStop, IsBackwardPlay() ? PlayErr::kStreamTop : PlayErr::kStreamEnd);
    }
    return 0;
}

UInt32 PlayMovieCam::ProcInStopCbEtcFlush() {
    pml::Dbg("check OK ( FLUSH from Movie Play Etc )\r\n");
    SetStopFlags(true, true, true);
    return 0;
}

void PlayMovieCam::CheckStopDone() {
    if (!callbackFromReaderOkFlag || !callbackFromDemuxOkFlag || !callbackFromDecoderOkFlag) return;
    SetStopFlags(false, false, false);
    switch (m_stateSub) {
    case STATE_SUB_WAIT_STOP:
        m_ftCtrl.FlushMoviePlayEtc();
        changeState(STATE_STOP, STATE_SUB_WAIT_FLUSH);
        return;
    case STATE_SUB_STOP_ERROR:
        ReserveSendErrEvent(CBID_InternalPbStop, m_indicateErrorCode);
        changeState(STATE_INTERNAL_STOP, STATE_SUB_STOP_ERROR);
        return;
    default:
        if (m_cmdId == kCmdPbStop) {
            ReserveCallback(CBID_PbStop, 0, 0);
            m_cmdId = kCmdNone;
        } else {
            Trace(0x1002, m_cmdId);
        }
        changeState(STATE_IDLE, STATE_SUB_INIT);
        return;
    }
}

// ---- INTERNAL-STOP ---------------------------------------------------------------------------

UInt32 PlayMovieCam::ProcInInternalStopCmdPbStop() {
    ExecPbStop();
    changeState(STATE_STOP, STATE_SUB_WAIT_STOP);
    return 0;
}

UInt32 PlayMovieCam::ProcInInternalStop() {
    static constexpr EventRow kAtAnEndRows[] = {
        {CMD_ChangePbSpeed, &PlayMovieCam::ProcInInternalStopCmdChangePbSpeed},
        {CMD_ChangePbPosition, &PlayMovieCam::ProcInPlayRunningCmdChangePbPosition},
    };
    static constexpr EventRow kNoExistRows[] = {
        {CMD_ChangePbSpeed, &PlayMovieCam::ProcInInternalStopNoExistCmdChangePbSpeed},
    };
    static constexpr EventRow kStopErrorRows[] = {{CMD_PbStop, &PlayMovieCam::ProcInInternalStopCmdPbStop}};
    static constexpr EventRow kWaitFlushRows[] = {
        {CMD_PbStop, &PlayMovieCam::HoldPbStopInInternalStop},
        {CMD_ChangePbSpeed, &PlayMovieCam::HoldChangePbSpeedInInternalStop},
        {CMD_ChangePbPosition, &PlayMovieCam::HoldChangePbPositionInInternalStop},
        {CMD_GetEditDivideInfo, &PlayMovieCam::HoldEditDivideInInternalStop},
        {CB_EtcFlush, &PlayMovieCam::ProcInInternalStopCbEtcFlush},
    };
    switch (m_stateSub) {
    case STATE_SUB_STOP_END:
    case STATE_SUB_STOP_TOP:
        return RunStateTable({kAtAnEndRows, kParkedRows, true, PlayErr::kIllegalState});
    case STATE_SUB_STOP_NO_EXIST_END:
    case STATE_SUB_STOP_NO_EXIST_TOP:
        return RunStateTable({kNoExistRows, kParkedRows, true, PlayErr::kIllegalState});
    case STATE_SUB_STOP_ERROR:
        return RunStateTable({kStopErrorRows, {}, true, PlayErr::kIllegalState});
    case STATE_SUB_WAIT_FLUSH:
        return RunStateTable({kWaitFlushRows, {}, true, PlayErr::kIllegalState});
    default:
        PrintUnknownSubState("EVENT : ****** Main State: STATE_INTERNAL_STOP         ******\r\n", false);
        return 0;
    }
}

const PlayMovieCam::EventRow PlayMovieCam::kParkedRows[3] = {
    {CMD_PbStop, &PlayMovieCam::ProcInInternalStopCmdPbStop},
    {CMD_GetEditDivideInfo, &PlayMovieCam::ProcInInternalStopCmdGetEditDivideInfo},
    {CB_MovieReaderGetEditDivideInfo, &PlayMovieCam::AnswerEditDivideInfo},
};

UInt32 PlayMovieCam::ProcInInternalStopCmdGetEditDivideInfo() {
    RequestEditDivideInfo();
    return 0;
}

UInt32 PlayMovieCam::HoldPbStopInInternalStop() {
    pml::Dbg("Waiting Request[PbStop]\r\n");
    m_requestPbStopFlag = true;
    return 0;
}

UInt32 PlayMovieCam::HoldChangePbSpeedInInternalStop() {
    pml::Dbg("Waiting Request[ChangePbSpeed]\r\n");
    m_requestChangePbSpeedFlag = true;
    return 0;
}

UInt32 PlayMovieCam::HoldChangePbPositionInInternalStop() {
    pml::Dbg("Waiting Request[ChangePbPosition]\r\n");
    m_requestChangePbPositionStatus = 1;
    return 0;
}

UInt32 PlayMovieCam::HoldEditDivideInInternalStop() {
    pml::Dbg("Waiting Request[GetEditDivideInfo]\r\n");
    mb_requestEditDivide = true;
    return 0;
}

// The requests held during the end-of-stream flush that will not be served: answered with
// 0x1C000010 (a position change already carried out with success), so that none is left
// waiting; the edit-divide query without a current entry as its request answers it.
void PlayMovieCam::RefuseWaitingRequests() {
    if (m_requestPbStopFlag) ReserveCallback(CBID_PbStop, PlayErr::kNotReady, PlayErr::kNotReady);
    if (m_requestChangePbSpeedFlag) ReserveCallback(CBID_ChangePbSpeed, PlayErr::kNotReady, PlayErr::kNotReady);
    if (mb_requestEditDivide && !mb_entryValid) {
        RequestEditDivideInfo();
    } else if (mb_requestEditDivide) {
        ReserveSendErrCallback(kCmdGetEditDivideInfo, PlayErr::kNotReady);
    }
    if (m_requestChangePbPositionStatus == 1)
        ReserveCallback(CBID_ChangePbPosition, PlayErr::kNotReady, PlayErr::kNotReady);
    if (m_requestChangePbPositionStatus == 2) ReserveCallback(CBID_ChangePbPosition, 0, 0);
    ClearWaitingRequests();
}

UInt32 PlayMovieCam::ProcInInternalStopCbEtcFlush() {
    pml::Dbg("check OK ( FLUSH from Movie Play Etc )\r\n");
    const UInt32 s = m_pbSpeed == I_PAUSE ? m_previousPbSpeed : m_pbSpeed;
    const bool forward = pmr::IsForwardOrPause(s);
    const bool backward = PlayMovieFtCtrl::IsBackwardSpeed(s);
    if (s > REVIEW_4 || (!forward && !backward)) {
        m_indicateErrorCode = PlayErr::kIllegalState;
        StopAllFiltersAndWait();
        changeState(STATE_STOP, STATE_SUB_STOP_ERROR);
        RefuseWaitingRequests();
        return 0;
    }
    ReserveSendErrEvent(CBID_InternalPbStop, forward ? PlayErr::kStreamEnd : PlayErr::kStreamTop);
    ChangeSubState(STATE_INTERNAL_STOP, forward ? STATE_SUB_STOP_END : STATE_SUB_STOP_TOP,
                   "ChangeSubStateInInternalStop");
    if (m_requestPbStopFlag) {
        // The stop goes first and ends the playback: what else waited is refused rather than
        // started on filters that are stopping (and the stop's answer kept).
        m_requestPbStopFlag = false;
        ExecPbStop();
        changeState(STATE_STOP, STATE_SUB_WAIT_STOP);
        RefuseWaitingRequests();
        return 0;
    }
    // One waiting request is served; one it leaves behind is refused rather than dropped, so
    // that it is answered.
    const bool speed = m_requestChangePbSpeedFlag;
    const bool editDivide = mb_requestEditDivide;
    const UInt32 position = m_requestChangePbPositionStatus;
    m_requestChangePbSpeedFlag = false;
    mb_requestEditDivide = false;
    m_requestChangePbPositionStatus = 0;
    if (speed) {
        ProcInInternalStopCmdChangePbSpeed();
    } else if (editDivide) {
        RequestEditDivideInfo();
    } else if (position == 1) {
        ProcInPlayRunningCmdChangePbPosition();
    }
    if (speed && editDivide) ReserveSendErrCallback(kCmdGetEditDivideInfo, PlayErr::kNotReady);
    if (position == 1 && (speed || editDivide))
        ReserveCallback(CBID_ChangePbPosition, PlayErr::kNotReady, PlayErr::kNotReady);
    if (position == 2) {
        // The position change was carried out before the end was reached.
        ReserveCallback(CBID_ChangePbPosition, 0, 0);
        if (!speed) m_cmdId = kCmdNone;
    }
    return 0;
}
