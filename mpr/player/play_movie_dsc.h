// The still camera's movie playback: the movie playback machine with the decoder entered
// for each start rather than for the standby. The decoder's run-ready tells in its second
// word which command it wants next (3 ENTER, 4 RUN, 13 EXIT); the machine follows it and
// stops the decoder only while it is entered. There are no transition effects here.
#pragma once

#include "mpr/player/play_movie_cam.h"

class PlayMovieDsc : public PlayMovieCam {
public:
    enum NextCommand : UInt32 { kNextEnter = 3, kNextRun = 4, kNextExit = 13 };

    PlayMovieDsc(void* owner = nullptr, PlayFilterCallback filterCallback = nullptr, UInt32 tvSystem = kNtsc);
    ~PlayMovieDsc() override;

    // The playback object of the medium's playback application type: 0 a PlayMovieCam, 3 or 4
    // a PlayMovieDsc; null for another type.
    static PlayMovieCam* Create(UInt32 pbAppType, void* owner, PlayFilterCallback filterCallback, UInt32 tvSystem);
    static void Delete(PlayMovieCam* playMovie);

    using PlayMedia::SetPbStartParamByPath;
    // An MP4 file opened by its path: the entry id is cleared.
    void SetPbStartParamByPath(const char* accessPath, UInt32 speed, Int32 startMs);
    bool IsDecoderEntered() const { return mb_decoderEntered; }

    static const PlaySpeed PlaySpeedDefaultTblForDsc[2];

protected:
    UInt32 ProcInInit() override;
    UInt32 ProcInInitCmdEnterPbStandby() override;
    UInt32 ProcInIdleCmdExitPbStandby() override;
    UInt32 ProcInIdleCbMovieDecoderExit() override;
    UInt32 ProcInIdleCmdPbStart() override;
    UInt32 ProcInStart() override;
    void ExecPbStop() override;
    // The speed change by stream change: the run-ready's next command must be RUN; there is
    // no effect step; the decoder is stopped only where it runs.
    UInt32 ProcInChangePbSpeedChangeStream() override;
    UInt32 ProcInChangePbSpeedEvDecoderReadyForDsc(UInt32 code, UInt32 next);
    void ExecRestartOrStopInChangePbSpeed(UInt32 code, bool stopDecoder);
    UInt32 CheckErrInfoAndExecRestartInChangePbSpeedForDsc();
    // The events of a stream change's sub-states this variant takes its own way.
    UInt32 ProcInCamcorderChangeStream();
    UInt32 ProcInChangePbSpeedDscFlushed();
    UInt32 ProcInChangePbSpeedDscCleared();
    UInt32 HoldDscRunReadyInChangePbSpeed();
    UInt32 ProcInChangePbSpeedDscPauseReleased();
    UInt32 ProcInChangePbSpeedDscDemuxRun();
    UInt32 ProcInChangePbSpeedDscRunReady();
    UInt32 ActOnDscDemuxReportInChangePbSpeed();
    UInt32 ProcInChangePbSpeedDscReadError();
    UInt32 ProcInChangePbSpeedDscDecoderRun();
    UInt32 ProcInChangePbSpeedDscDecoderError();
    UInt32 ProcInChangePbSpeedDscDisplayFlushed();
    // RESTART: the run-ready's next command decides ENTER or RUN; a stop arriving while the
    // decoder gets ready is held until the run-ready or the ENTER completion. A failed pause
    // release ends the restart unless it is to be retried.
    UInt32 ProcInRestart() override;
    UInt32 ProcInRestartEvDecoderReadyForDsc(UInt32 code, UInt32 next);
    // A stream change (the restart, the speed change) as the decoder's run-ready meets it: its
    // state and trace name, the failure's name, the word its trace gives a RUN request, the
    // read error's retry or stop after a failure and the end of a request it does not take.
    struct DscStreamChange {
        UInt32 state;
        const char* name;
        const char* readyName;
        const char* runWord;
        void (PlayMovieDsc::*failed)(UInt32 code, bool stopDecoder);
        void (PlayMovieDsc::*refused)(UInt32 code);
    };
    bool TakeStreamChangeRunReady(const DscStreamChange& change, UInt32 code, UInt32 next, UInt32* result);
    UInt32 RefuseNextCommand(const DscStreamChange& change, UInt32 next);
    void StopChangeForBadRequest(UInt32 code);
    void RestartForBadRequest(UInt32 code);
    UInt32 ProcInRestartCbMovieDecoderEnter();
    // The events of RESTART's sub-states this variant takes its own way.
    static const EventRow kDscRestartReportRows[5];
    UInt32 ProcInCamcorderRestart();
    UInt32 ProcInRestartDscFlushed();
    UInt32 ProcInRestartDscCleared();
    UInt32 ProcInRestartDscPauseReleased();
    UInt32 ProcInRestartDscDemuxRun();
    UInt32 HoldDscRunReadyInRestart();
    UInt32 TakeDscDecoderError();
    UInt32 ActOnDscDecoderErrorInRestart();
    UInt32 TakeDscDemuxReportLater();
    UInt32 ActOnDscDemuxReportInRestart();
    UInt32 ProcInRestartDscReadError();
    UInt32 ProcInRestartDscRunReady();
    UInt32 ServeDscPbStopInRestart();
    UInt32 CancelDscRestartRunning();
    UInt32 CancelDscRestartAtError();
    UInt32 ReserveDscCancelInRestart();
    // The decoder's ENTER answered with `code` (the completion's, or the refusal of the
    // command, after which no answer need come).
    UInt32 AnswerDecoderEnterInRestart(UInt32 code);
    // These take the still camera's meaning (a result code and whether the decoder is to be
    // stopped) and hide the camcorder's forms, which the inherited handlers keep calling.
    void ExecRestartInRestart(UInt32 code, bool stopDecoder);
    void ExecInternalStopInRestart(UInt32 code, bool stopDecoder);
    UInt32 CheckErrInfoAndExecRestartInRestart(bool stopDecoder);

    UInt32 ProcInStartEvDecoderReadyForDsc(UInt32 code, UInt32 next);
    // A handler of this variant as a row of the machine's tables.
    static EventHandler Own(UInt32 (PlayMovieDsc::*run)()) { return static_cast<EventHandler>(run); }
    static const EventRow kDscStartWaitRows[6];
    // The events of START's sub-states.
    UInt32 ProcInStartDscReaderReady();
    UInt32 ProcInStartDscReaderRun();
    UInt32 ProcInStartDscDemuxRun();
    UInt32 HoldDscRunReadyInStart();
    UInt32 ProcInStartDscStopped();
    UInt32 ProcInStartDscDecoderEntered();
    UInt32 ProcInStartDscDecoderExited();
    UInt32 ProcInStartDscDecoderRunReady();
    UInt32 StopDscStartForCancel();
    UInt32 ProcInStartDscWaitEvErrorReadError();
    UInt32 ActOnDscDemuxReportInStart();
    UInt32 ProcInStartDscDecoderRun();
    UInt32 ProcInStartDscDecoderError();
    UInt32 ProcInStartDscStreamEnd();
    UInt32 ProcInStartCbMovieDecoderEnter();
    UInt32 ProcInStartCbMovieDecoderExit();
    UInt32 AnswerDecoderEnterInStart(UInt32 code);
    // CMD_ENTER; a refusal stands for a failed ENTER answer.
    UInt32 EnterDecoderInStart();
    // A decoder ENTER or EXIT the codec refused brings no answer: the start goes on as
    // after a failed ENTER (restart, skip or stop, or the pending cancel).
    UInt32 DecoderRefusedInStart(const char* command, UInt32 refused);
    void ExecRestartOrStopInStart(UInt32 code, bool stopDecoder);
    void ExecInternalStopInStart(UInt32 code, bool stopDecoder);
    UInt32 CheckErrInfoAndExecRestartInStart(bool stopDecoder);

private:
    void StopDecoder(bool stopDecoder);
    void CheckRunDoneInStartForDsc();
    void CheckStopDoneInStartForDsc();
    UInt32 SecondEventWord() const { return EventWord(1); }
    void CheckRunDoneInChangePbSpeedForDsc();
    // The restart or stop of a retry decision already taken (1 retry, 2 skip, 3 give up).
    void RestartOrStopInChangePbSpeed(UInt32 retry, UInt32 code, bool stopDecoder);
    void RestartOrStopInRestart(UInt32 retry, UInt32 code, bool stopDecoder);
    void CheckPauseReleaseDoneInRestartForDsc();
    // A stop served in RESTART: the commands it ends answered, ExecPbStop, STOP/WAIT_STOP.
    void StopDscRestart();
    UInt32 ProcInRestartCbMovieDecoderRunForDsc();
    UInt32 ProcInRestartCbEtcFlushForDsc();
    void LogDecoderError();

    bool mb_decoderEntered = false;
    bool mb_startRunReadyPending = false;
    UInt32 m_startRunReadyCode = 0;
    UInt32 m_startRunReadyNext = 0;
    UInt32 m_restartRunReadyNext = kNextRun;
    // The speed change's run-ready that came before both RUN completions.
    bool mb_speedRunReadyPending = false;
    UInt32 m_speedRunReadyCode = 0;
    UInt32 m_speedRunReadyNext = 0;
};
