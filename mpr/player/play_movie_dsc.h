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
    // RESTART: the run-ready's next command decides ENTER or RUN; a stop arriving while the
    // decoder gets ready is held until the run-ready or the ENTER completion.
    UInt32 ProcInRestart() override;
    UInt32 ProcInRestartEvDecoderRunReady(UInt32 code) override;
    UInt32 ProcInRestartCbMovieDecoderEnter();

    UInt32 ProcInStartEvDecoderReadyForDsc(UInt32 code, UInt32 next);
    UInt32 ProcInStartCbMovieDecoderEnter();
    UInt32 ProcInStartCbMovieDecoderExit();
    void ExecRestartOrStopInStart(UInt32 code, bool stopDecoder);
    void ExecInternalStopInStart(UInt32 code, bool stopDecoder);
    UInt32 CheckErrInfoAndExecRestartInStart(bool stopDecoder);

private:
    void StopDecoder(bool stopDecoder);
    void CheckRunDoneInStartForDsc();
    void CheckStopDoneInStartForDsc();
    UInt32 SecondEventWord() const { return EventWord(1); }

    bool mb_decoderEntered = false;
    bool mb_startRunReadyPending = false;
    UInt32 m_startRunReadyCode = 0;
    UInt32 m_startRunReadyNext = 0;
    UInt32 m_restartRunReadyNext = kNextRun;
};
