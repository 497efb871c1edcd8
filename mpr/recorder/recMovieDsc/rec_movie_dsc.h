// The MP4 movie recording media of the still camera: the state machine a movie recorder
// hands its commands to. It builds its graph through the movie-record filter manager of
// the medium (the factory, Setup and CreateFilters at the enter; the writer's attribute
// and the encoder's parameters at each start) and answers each command by the recorder's
// event: enter 0, start 2, stop 3 followed by the stream-write completion 6, exit 1;
// while it records, the recording time 7 each second {frames, 0, frames in the chapter}.
// The graph's filters come with the MP4 multiplexer and writer; until then a recording
// runs without them and writes no stream.
#pragma once

#include "mpr/recorder/rec_media.h"
#include "mpr/utils/stop_watch.h"

class MRecFltMgr;

class RecMovieDsc : public RecMedia {
public:
    // The recorder's events this media reports.
    enum Event : UInt32 {
        kEvtEnter = 0,
        kEvtExit = 1,
        kEvtRecStart = 2,
        kEvtRecStop = 3,
        kEvtWriteComplete = 6,
        kEvtRecTime = 7,
    };
    // Result of a command in the wrong state.
    static constexpr UInt32 kErrState = 0x1C000010;

    RecMovieDsc(Recorder* owner, FeaMMgr* mmgr);
    ~RecMovieDsc() override;

    // The movie recorder's media factory: this media for the MP4 type 9, none for others.
    static RecMedia* Make(UInt32 type, Recorder* owner, FeaMMgr* mmgr);

    const MRecFltMgr* GetFltMgr() const { return mp_fltMgr; }
    bool IsRecording() const { return m_state == kRecording; }

protected:
    void ProcCommand(UInt32 id, const void* data, UInt32 size) override;
    void ProcCallback(UInt32 id, UInt32 parameter, const void* data, UInt32 size) override;
    void Step() override;
    int StepInterval() const override { return m_state == kRecording ? 100 : -1; }

private:
    enum State : UInt32 { kIdle, kStandby, kRecording };
    void Report(UInt32 event, UInt32 code);
    void Enter();
    void RecStart();
    void RecStop();
    void Exit();

    State m_state = kIdle;
    MRecFltMgr* mp_fltMgr = nullptr;
    MprUtil_StopWatchRecord m_watch = {};
    UInt32 m_seconds = 0;  // whole seconds reported of this recording
};
