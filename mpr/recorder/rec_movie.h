// RecMovie: the movie recording sequencer. It enters and exits the movie encoder and, for
// every recording, readies, runs and stops the encoder, the multiplexer and the movie
// writer of the filter manager's graph; it flushes the writer's remaining data on request,
// stops by itself on media full, file full and fast-recording completion, forces the graph
// down on errors, and passes recording time, remaining capacity and face counts up.
//
// Commands and filter callbacks only set pending flags; Step runs the handler of the
// current state once per pass of the recorder thread, so every decision is on that thread.
// Upward callbacks: 0 enter, 1 exit, 2 start, 3 stop, 4 flush, 5 internal stop (reason),
// 6 last unit written, 7 recording time, 8 ARI information, 9 remaining times, 10 remaining
// stills, 11 faces, 12 forced stop {error, file open}.
#pragma once

#include "mpr/recorder/rec_media.h"

class BaseFilter;
class MovieEncoderIf;
class MovieRecEtc;
class MRecFltMgr;

namespace RecMovieErr {
constexpr UInt32 kStartCancelled = 0x1C000004;
constexpr UInt32 kEncoderFatal = 0x1C000007;
constexpr UInt32 kMediaFull = 0x1C000008;
constexpr UInt32 kWriterMedium = 0x1C00000A;
constexpr UInt32 kWriterDrive = 0x1C00000B;
constexpr UInt32 kTimeLimit = 0x1C00000E;
constexpr UInt32 kFilterFailed = 0x1C00000F;
constexpr UInt32 kNotAllowed = 0x1C000010;
constexpr UInt32 kEnterFailed = 0x1C00001A;
constexpr UInt32 kWriterInternal = 0x1C000003;
constexpr UInt32 kWriterStop = 0x1C000027;
constexpr UInt32 kWriterAccess = 0x1C00002B;
constexpr UInt32 kFileFull = 0x1C000035;
}  // namespace RecMovieErr

class RecMovie : public RecMedia {
public:
    // Target ids the filters are registered with.
    // kTgtFault: a fault the machine's simulation raises in a filter's place; its first word
    // is the code the recording fails with, as after a filter's error. (5-7 are the still
    // graph's of the movie with DCF thumbnail.)
    enum Target : UInt32 { kTgtEncoder = 1, kTgtMux = 2, kTgtWriter = 3, kTgtEtc = 4, kTgtFault = 8 };
    enum WriterCmd : UInt32 {
        CMD_READY = 0x1001,
        CMD_CANCEL = 0x1002,
        CMD_RUN = 0x1003,
        CMD_STOP = 0x1004,
        CMD_FORCE_STOP = 0x1005,
        CMD_NOTIFY_REC_REMAIN = 0x1006,
    };
    enum WriterEvt : UInt32 { EVT_ERROR = 0x2001, EVT_WRITE_END_LAST_RECORDING_UNIT = 0x2004, EVT_REC_REMAIN = 0x2005 };
    enum MuxCmd : UInt32 { kMuxRun = 4, kMuxStop = 5, kMuxForceStop = 6, kMuxError = 7 };

    RecMovie(Recorder* owner, FeaMMgr* mmgr);
    ~RecMovie() override;

    void SetRecParam(const MovieRecParam& param) override { m_param = param; }
    UInt32 AddHighlightMark(UInt32 kind) override;
    // The encoder's elementary streams, information tables and status words (areas 0-3, 6,
    // 7), the multiplexer's link list (5) and the stream buffer (10).
    UInt32 SetBufferTable(const MemAreaInfo table[kAreas]) override;
    // Nonzero when the medium is full for the current quality; sends callbacks 9 and 10.
    virtual UInt32 CheckRecRemain(const void* payload, UInt32 size);
    // Sorts a writer code into its class and sets the code to report.
    UInt32 ClassifyWriterError(UInt32 code);
    // A medium error of the writer (class 5) issues the self-check code of kind 1 through
    // the media core's sink (MprUpcalls, which the core installs at its start).

    UInt32 GetRecCount() const { return m_recCount; }
    UInt32 GetErrorCode() const { return m_errorCode; }
    const MRecFltMgr* GetFltMgr() const { return mp_fltMgr; }
    MovieEncoderIf* GetMovieEncoder() const { return mp_movieEnc; }
    UInt32 GetDivideSize() const { return m_divideSize; }

    // How every filter of the graph reports: into the recorder's callback queue.
    static Int32 FilterCallback(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                                void* owner);
    static UInt32 EtcCallback(UInt32 user, UInt32 event, void* data, UInt32 size, bool sync, void* owner);

protected:
    void ProcCommand(UInt32 id, const void* data, UInt32 size) override;
    void ProcCallback(UInt32 id, UInt32 parameter, const void* data, UInt32 size) override;
    void Step() override;
    void OnTerminate() override;
    bool RecordsCallback(UInt32 target, UInt32 event) const override;

    // Makes the encoder, registers it and gives it its enter parameters: 0 or its error.
    virtual UInt32 CreateEncoder();
    virtual MRecFltMgr* CreateFilterMgr();
    virtual void WriteEndLastRecordingUnit();
    // Just before the writer is asked to ready a recording.
    virtual void BeforeReady() {}
    // The word that stands in the enter parameters' table sizes of areas 2 and 3.
    virtual UInt32 EncoderTableSize() const { return 128; }
    // The class of a writer code the fixed table does not list.
    virtual UInt32 ConvWriterError(UInt32 code);
    // Whether the side information's recording limit stops a recording (reason 0x1C00000E).
    virtual bool StopsAtRecLimit() const { return false; }
    // Whether a medium error of the writer issues the self-check report.
    virtual bool IssuesSelfCheck() const { return true; }
    // Whether the multiplexer's file-full code stops with 0x1C000035 (else it is an error).
    virtual bool StopsAtFileFull() const { return true; }
    // The points where the movie with DCF thumbnail does more: a start cancelled after the
    // writer was asked to ready it; the writer's run answered; the recording running; a
    // stop or an internal stop reported (callback 3 or 5).
    virtual void OnStartCancelled() {}
    virtual void AfterWriterRun() {}
    virtual void OnRecordingRunning() {}
    virtual void AfterStopReported() {}
    // The writer's end of a recording while one records, stops or is forced down.
    virtual void OnWriteEnd() { WriteEndLastRecordingUnit(); }
    // While true a stop asked for waits, and a stop or forced stop does not complete.
    virtual bool StillBusy() { return false; }
    // Whether a forced stop reports its internal stop (callback 5) before callback 12.
    virtual bool ReportsInternalStopOnForce() const { return false; }
    // Whether the sequence names more of its steps on DBG, EVT and ERR (the writer's access
    // and internal errors, its error during the run, the stop asked for while running, the
    // fast recording complete, the information event).
    virtual bool PrintsSequenceDetail() const { return false; }

    void Notify(UInt32 id, UInt32 word);
    void Notify(UInt32 id, const void* data, UInt32 size);
    UInt32 EncoderCommand(UInt32 command);
    void ExitEncoder();
    void EncoderRefused(const char* what, UInt32 code);
    void MuxCommand(UInt32 command);
    void WriterCommand(UInt32 command);

    BaseFilter* mp_encoder = nullptr;     // owned
    MovieEncoderIf* mp_movieEnc = nullptr;  // the same object when it is the codec's encoder
    MRecFltMgr* mp_fltMgr = nullptr;
    bool mb_encFatal = false;
    UInt32 m_recCount = 0;
    UInt32 m_divideSize = 0x80000000u;  // the movie file divide size

private:
    void StateIdle();
    void StateStandby();
    void StateWaitEnter();
    void StateWaitReady();
    void StateWaitCancel();
    void StateWaitWriterRun();
    void StateWaitRun();
    void StateRunning();
    void StateWaitStop();
    void StateWaitExit();
    void StateWaitForceStop();
    void StateError();
    void EtcInRunning();
    void ForceStop(bool encoder, bool mux, bool writer);
    void StopGraph();
    void ReadyWriter();
    void EncoderErrorMark(UInt32 code);
    void FlushAnswered();
    void NotifyFaces();

    bool mb_reqEnter = false, mb_reqExit = false, mb_reqStart = false, mb_reqCancelRecStart = false;
    bool mb_reqStop = false, mb_reqFlush = false;
    [[maybe_unused]] bool mb_terminate = false;
    bool mb_cbEtc = false, mb_cbEnc = false, mb_cbMux = false, mb_cbWriter = false, mb_cbFault = false;
    bool mb_encDone = false, mb_muxDone = false, mb_writerDone = false;
    bool mb_readyRefused = false;
    bool mb_mediaFull = false, mb_fastRecComplete = false, mb_fileFull = false, mb_recLimit = false;
    bool mb_error = false, mb_internalStop = false;
    UInt32 m_errorCode = 0;
    bool mb_fileOpen = false;
    bool mb_flushBusy = false;

};
