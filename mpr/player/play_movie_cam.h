// The movie playback sequence: the state machine that plays one movie on the movie
// player's thread. It takes the player's commands and the filters' callbacks as events,
// handles each to completion in its state and then delivers the callbacks the handling
// reserved, in the order reserved. Its error-information manager turns the stream errors
// of the demultiplexer and the decoder into one decision (nothing, restart, stop) that the
// machine fetches at its next step; a demultiplexer error is held back until the decoder
// reaches it, so the good pictures before it are shown.
#pragma once

#include <span>

#include "mpr/player/play_media.h"
#include "mpr/player/play_movie_ft_ctrl.h"

// Movie playback result codes.
namespace PlayErr {
constexpr UInt32 kInvalidArg = 0x1C000001;
constexpr UInt32 kIllegalState = 0x1C000003;
constexpr UInt32 kCancelled = 0x1C000004;
constexpr UInt32 kDecoderHwError = 0x1C000007;
constexpr UInt32 kReadAccessError = 0x1C00000B;
constexpr UInt32 kMediaError = 0x1C00000F;
constexpr UInt32 kNotReady = 0x1C000010;  // refused in this state, or what it needs is not set
constexpr UInt32 kStreamTop = 0x1C000012;
constexpr UInt32 kStreamEnd = 0x1C000013;
constexpr UInt32 kDecodeError = 0x1C00001A;
constexpr UInt32 kScrambled = 0x1C000029;
constexpr UInt32 kFileNotPlayable = 0x1C00002F;
constexpr UInt32 kEntryNotFound = 0x1C000030;
constexpr UInt32 kUnsupportedStream = 0x1C000032;
constexpr UInt32 kNoNextEntry = 0x1C000031;
constexpr UInt32 kEntryUnreadable = 0x1C000033;
}  // namespace PlayErr

namespace DecoderErr {
constexpr UInt32 ER_MOVIE_DECODE_FAILED = 0x16001001;
constexpr UInt32 ER_MOVIE_DECODER_HW_ERROR = 0x16001002;
constexpr UInt32 ER_MOVIE_DECODER_DEMUX_ERROR_STREAM = 0x16001003;
}  // namespace DecoderErr

// What the state machine acts on: kind 0 nothing, 1 restart, 2 stop; restart kind 6 or 7
// for a restart, else 0.
struct PlayErrInfo {
    UInt32 kind;
    UInt32 code;
    UInt32 restartKind;
};

class PlayMovieCam : public PlayMedia {
public:
    enum ErrInformant : UInt32 { kDemuxError = 0, kDemuxScramble = 1, kDecoderError = 2 };
    enum ErrState : UInt32 { kErrNone = 0, kErrRetry = 1, kErrStop = 2 };

    // The play speeds by index (a row of the speed table).
    enum PlaySpeedId : UInt32 {
        FWD = 0, PAUSE = 1, CUE_1 = 2, CUE_2 = 3, CUE_3 = 4, REVIEW_1 = 5, REVIEW_2 = 6, REVIEW_3 = 7,
        SLOW_FWD_1 = 8, SLOW_FWD_2 = 9, SLOW_RVS_1 = 10, SLOW_RVS_2 = 11, STEP_FWD = 12, STEP_RVS = 13,
        ISTEP_FWD = 14, ISTEP_RVS = 15, RVS = 16, I_PAUSE = 17, CUE_4 = 18, REVIEW_4 = 19, kSpeedEnd = 20
    };
    // codingType 0 decodes every picture, 1 only I pictures; M/N the speed (255/255 a
    // still); SkipNum negative backward.
    struct PlaySpeed {
        UInt32 codingType;
        UInt32 M;
        UInt32 N;
        Int32 SkipNum;
    };
    static constexpr UInt32 kSpeedTblNum = 24;
    // The callbacks one event may reserve.
    static constexpr UInt32 kCallbackQueueNum = 16;
    static const PlaySpeed PlaySpeedDefaultTbl[kSpeedEnd + 1];
    // The method of a change from a speed (row) to a speed (column): 0 nothing, 1 in the
    // decoder, 2 the stream run again.
    static const Int32 ChgSpdTbl[kSpeedEnd + 1][kSpeedTblNum];
    enum TvSystem : UInt32 { kNtsc = 0, kPal = 1 };

    // States and sub-states (the dump's names in the source).
    enum State : UInt32 {
        STATE_INIT = 0, STATE_IDLE = 1, STATE_START = 2, STATE_PLAY_RUNNING = 3, STATE_STOP = 4,
        STATE_CHANGE_PB_SPEED = 5, STATE_RESTART = 6, STATE_INTERNAL_STOP = 7
    };
    enum StateSub : UInt32 {
        STATE_SUB_INIT = 0, STATE_SUB_WAIT_READY = 1, STATE_SUB_WAIT_RUN = 2, STATE_SUB_WAIT_STOP = 3,
        STATE_SUB_WAIT_CLEAR = 4, STATE_SUB_CHANGE_PB_SPEED = 5, STATE_SUB_NEXT_FRAME = 6, STATE_SUB_RUNNING = 7,
        STATE_SUB_STOP_END = 8, STATE_SUB_STOP_TOP = 9, STATE_SUB_STOP_ERROR = 10, STATE_SUB_CANCEL = 11,
        STATE_SUB_WAIT_FLUSH = 12, STATE_SUB_DISPLAYED = 13, STATE_SUB_WAIT_READ_PAUSE = 14,
        STATE_SUB_WAIT_READ_RELEASE = 15, STATE_SUB_WAIT_RUN_PAUSEREL = 16, STATE_SUB_WAIT_FLUSH_AFT_DISP = 17,
        STATE_SUB_WAIT_DEC_RUN_READY = 18, STATE_SUB_WAIT_EV_ERROR = 19, STATE_SUB_WAIT_DEC_RUN = 20,
        STATE_SUB_WAIT_GET_EDIT_DIVIDE_INFO = 21, STATE_SUB_WAIT_DEC_READY = 22, STATE_SUB_STOP_NO_EXIST_END = 23,
        STATE_SUB_STOP_NO_EXIST_TOP = 24
    };
    // The machine's events: the player's commands, then the filters' callbacks by filter.
    enum EventId : UInt32 {
        EVENT_ILLEGAL = 1,
        CMD_EnterPbStandby = 0x100, CMD_ExitPbStandby = 0x101, CMD_PbStart = 0x102, CMD_PbStop = 0x103,
        CMD_ChangePbSpeed = 0x104, CMD_ResumePbStart = 0x105, CMD_ChangePbPosition = 0x106,
        CMD_GetEditDivideInfo = 0x107, CMD_CancelPbStart = 0x180, CMD_CancelChangePbSpeed = 0x181,
        CMD_CancelResumePbStart = 0x182, CMD_CancelChangePbPosition = 0x183,
        CB_MovieReaderReady = 0x200, CB_MovieReaderCancel = 0x201, CB_MovieReaderRun = 0x202,
        CB_MovieReaderStop = 0x203, CB_MovieReaderPause = 0x204, CB_MovieReaderPause_Release = 0x205,
        CB_MovieReaderClear = 0x206, CB_MovieReaderGetEditDivideInfo = 0x207, IND_MovieReaderReadEnd = 0x280,
        IND_MovieReaderPerformance = 0x281, IND_MovieReaderError = 0x2F0,
        CB_DemuxRun = 0x300, CB_DemuxStop = 0x301, CB_DemuxEnd = 0x380, IND_DemuxError = 0x3F0,
        IND_DemuxInternalError = 0x3F1, IND_DemuxScramble = 0x3F2,
        CB_MovieDecoderRun = 0x400, CB_MovieDecoderChangeSpeed = 0x401, CB_MovieDecoderNextFrame = 0x402,
        CB_MovieDecoderFreeze = 0x403, CB_MovieDecoderStop = 0x404, CB_MovieDecoderEnter = 0x405,
        CB_MovieDecoderExit = 0x406, CB_MovieDecoderEffectOpen = 0x407, CB_MovieDecoderEffectClose = 0x408,
        CB_MovieDecoderEffectBreak = 0x409, CB_MovieDecoderEffectRestart = 0x40A, IND_DecoderUnhandled = 0x470,
        IND_DecoderRunReady = 0x471, IND_DecoderDisplayed = 0x480, IND_DecoderStreamEnd = 0x481,
        IND_DecoderError = 0x4F0,
        IND_EtcChangeHMS = 0x600, IND_EtcChangeVideoInfo = 0x601, IND_EtcChangeAudioInfo = 0x602,
        IND_EtcChangeEntryId = 0x603, IND_EtcChangeARIData = 0x604, CB_EtcFlush = 0x605,
        IND_EtcChangeContent = 0x606, IND_EtcxvYCCDataUpdate = 0x607, IND_EtcGPSDataUpdate = 0x608
    };
    // The filters by the source id their callbacks carry.
    enum FilterSource : UInt32 { kSrcReader = 1, kSrcDemux = 3, kSrcDecoder = 4, kSrcEtc = 8 };
    // The commands in progress (m_cmdId).
    enum CmdId : UInt32 {
        kCmdNone = 0, kCmdEnterPbStandby = 1, kCmdExitPbStandby = 2, kCmdPbStart = 3, kCmdResumePbStart = 4,
        kCmdPbStop = 5, kCmdChangePbSpeed = 6, kCmdGetEditDivideInfo = 7, kCmdChangePbPosition = 8
    };
    // The callbacks to the player.
    enum CallbackId : UInt32 {
        CBID_EnterPbStandby = 0, CBID_ExitPbStandby = 1, CBID_PbStart = 2, CBID_ResumePbStart = 3,
        CBID_PbStop = 4, CBID_ChangePbSpeed = 5, CBID_GetEditDivideInfo = 6, CBID_InternalPbStop = 7,
        CBID_MovieDisplayed = 8, CBID_MoviePbTime = 9, CBID_ChangeEntryID = 10, CBID_ChangeStreamAttribute = 11,
        CBID_MovieAriDataSet = 12, CBID_xvYccDataUpdate = 13, CBID_GpsDataUpdate = 14, CBID_ChangePbPosition = 15
    };
    using EntryId = PlayMovieFtCtrlMedia::EntryId;

    explicit PlayMovieCam(void* owner = nullptr, PlayFilterCallback filterCallback = nullptr);
    ~PlayMovieCam() override;

    // ---- the machine ----------------------------------------------------------------------
    // A filter callback (source id, filter code, data whose first word is the error word) as
    // an event: 0 always; an unknown code gives EVENT_ILLEGAL with the word, an unknown
    // filter EVENT_ILLEGAL with 0x1C000003.
    UInt32 ConvertCallback(UInt32 callbackId, UInt32 parameter, void* data, UInt32 size, UInt32* eventId,
                           UInt32* errCode) override;
    // Handles the stored event in the current state, then delivers the reserved callbacks.
    void ProcessEvent(void* data) override;
    // The result of the last event's handler.
    UInt32 GetProcessResult() const { return m_processResult; }
    void PrintEventName(UInt32 eventId) override;
    void PrintCmdName(UInt32 cmdId) override;
    UInt32 GetCmdId() const { return m_cmdId; }
    UInt32 GetPbSpeed() const { return m_pbSpeed; }
    Int64 GetStartTime90k() const { return m_startTime90k; }
    UInt32 GetPreviousPbSpeed() const { return m_previousPbSpeed; }

    // ---- parameters, stored on the caller's thread before the command is posted ----------
    using PlayMedia::SetChangePbPositionParam;
    using PlayMedia::SetEnterPbStandbyParam;
    using PlayMedia::SetPbStartParam;
    using PlayMedia::SetResumePbStartParam;
    void SetEnterPbStandbyParam(const UInt8 enter[3], bool effectPlay);
    void SetPbStartParam(const EntryId& entryId, UInt32 speed, Int32 startMs, Int32 regionId, bool continuous,
                         bool stopWhenTopContIsNoExist, bool playOutValid, const EntryId& playOutEntryId);
    void SetResumePbStartParam(const UInt32 resumeInfo[12], UInt32 speed, Int32 regionId, bool continuous,
                               bool addOffset, bool stopWhenTopContIsNoExist);
    void SetChangePbPositionParam(const char* accessPath, UInt32 speed, Int32 startMs);
    void SetChangePbPositionParam(const EntryId& entryId, UInt32 speed, UInt32 startMs);
    void SetChangePbSpeedParam(UInt32 speed) override;
    // The console's switches of the callbacks printed at delivery (9, 12, 13).
    void SetLogFlags(bool hms, bool ariData, bool xvYccData);
    void SetXvYccDataLogFlag(bool on);
    void SetAriDataLogFlag(bool on);
    void SetHmsLogFlag(bool on);
    // The state dump: state, requests, speeds, error and request flags, filters, the speed
    // table and the memory table.
    UInt32 PrintPlayerState() override;
    // The queries of the picture on screen, answered by the play-etc manager: 0, or
    // 0x1C000010 while the manager or the reader does not exist. The resume point is 48
    // bytes; the edit flags are top, last, photo movie, title protect, delete prohibit.
    UInt32 GetResumeInfo(void* buffer) override;
    UInt32 GetEditInfo(UInt8* flags) override;
    using PlayMedia::GetCopyInhibitInfo;
    UInt32 GetCopyInhibitInfo(bool* inhibit);

    // The medium's playback application type (0 AVCHD, 3 and 4 MP4) and device type, which
    // choose the graph; the type stays unknown for a graph handed in from outside.
    static constexpr UInt32 kPbAppTypeUnknown = 0xFFFFFFFF;
    void SetPbAppType(UInt32 type, UInt32 deviceType) {
        m_pbAppType = type;
        m_deviceType = deviceType;
    }
    UInt32 GetPbAppType() const { return m_pbAppType; }
    UInt32 GetDeviceType() const { return m_deviceType; }
    // The DFS client and drive monitor of the medium (the readers read through them).
    void* GetDfs() const { return mp_dfs; }
    void* GetDriveMonitor() const { return mp_driveMonitor; }
    const char* GetAccessPath() const { return m_accessPath; }
    bool GetLastFullFrameFlag() const { return m_lastFullFrameFlag; }

    const PlaySpeed& GetPlaySpeed(UInt32 index) const { return m_playSpeedTbl[index]; }
    void SetTvSystem(UInt32 tvSystem) { m_tvSystem = tvSystem; }
    UInt32 GetTvSystem() const { return m_tvSystem; }
    PlayMovieFtCtrl& GetFtCtrl() { return m_ftCtrl; }

    void InitErrInfo();
    void ResetErrInfo();
    void SetErrInfo(UInt32 errInformant, UInt32 code, bool immediate);
    void GetErrInfo(PlayErrInfo* out);
    UInt32 GetErrState() const { return m_errInfoMgrState; }
    // The decoder reached a demultiplex error the demultiplexer has not reported yet.
    bool DecodeErrorAtDemux() const { return mb_decoderReachedError; }

protected:
    // ---- the state tables ------------------------------------------------------------------
    // A state's table (a sub-state's where the state has them): what each event it takes does,
    // the first row of the event running. An event without a row gets the machine's defaults,
    // in order: the commands the sub-states of a state share (`commands`), the rows the state
    // shares with its neighbours (`shared`), the play-etc manager's side events where the
    // state takes them, and last the refusal (IllegalSequence) with `refused` as the result. A
    // row without a handler refuses an event the commands or the shared rows would take, so
    // that a table lists only where it differs. Every event the state takes (its rows', the commands', the shared
    // rows' and the side events) ends with `taken` where it has one.
    using EventHandler = UInt32 (PlayMovieCam::*)();
    struct EventRow {
        UInt32 event;
        EventHandler run;  // null: refused
    };
    struct StateTable {
        std::span<const EventRow> rows;
        std::span<const EventRow> shared;
        bool sideEvents;
        UInt32 refused;
        void (PlayMovieCam::*taken)() = nullptr;
        std::span<const EventRow> commands = {};
    };
    UInt32 RunStateTable(const StateTable& table);
    // The event's row, or for an event without one `otherwise` (a variant's table over the
    // machine it refines).
    UInt32 RunRowsOr(std::span<const EventRow> rows, EventHandler otherwise);
    // The stream's reports while a start or the playback runs: the read end is noted and a
    // read error recorded.
    static const EventRow kStreamReportRows[2];
    // The same with the demultiplexer's error or scramble taken as error information at once
    // (SetErrInfo's immediate), or with the decoder's and the demultiplexer's errors kept for
    // later (while a display's flush is awaited).
    static const EventRow kReportsTakenAtOnceRows[4];
    static const EventRow kReportsTakenLaterRows[5];
    // What the running sub-states of START share: the stream's reports, a cancel that stops
    // the start, and a demultiplexer error that restarts it or stops.
    static const EventRow kStartRunningRows[6];
    UInt32 NoteReadEnd();
    UInt32 IgnoreEvent();  // taken, nothing to do: 0
    UInt32 TakeReadError();
    UInt32 HoldCancel();
    UInt32 StopStartForCancel();
    // The demultiplexer's error or scramble report as error information; `logged` prints it
    // first, `immediate` as SetErrInfo takes it.
    void TakeDemuxReport(bool logged, bool immediate);
    UInt32 TakeDemuxReportAtOnce();
    UInt32 TakeLoggedDemuxReportInStart();
    UInt32 ActOnDemuxReportInStart();
    UInt32 ActOnLoggedDemuxReportInStart();
    UInt32 TakeDemuxReportLater();

    // ---- state handlers --------------------------------------------------------------------
    virtual UInt32 ProcInInit();
    virtual UInt32 ProcInInitCmdEnterPbStandby();
    UInt32 ProcInInitCbMovieDecoderEnter();
    UInt32 ProcInInitCbMovieDecoderEffectOpen();
    UInt32 ProcInIdle();
    virtual UInt32 ProcInIdleCmdExitPbStandby();
    virtual UInt32 ProcInIdleCmdPbStart();
    UInt32 ProcInIdleCmdResumePbStart();
    UInt32 BeginStart(UInt32 cmdId);
    UInt32 EndStartIfFailed(UInt32 result);
    UInt32 ReadyStartedEntry(bool resume, const EntryId& entry, Int64 start);
    UInt32 ProcInIdleCmdPbStop();
    virtual UInt32 ProcInIdleCbMovieDecoderExit();
    UInt32 ProcInIdleCbMovieDecoderEffectClose();
    // The filters of a start; 0 or the failing step's code.
    virtual UInt32 PrepareFilters(Int32 regionId);
    // START (filters readied and run up to the first displayed picture).
    virtual UInt32 ProcInStart();
    UInt32 ProcInStartWaitReady();
    UInt32 ProcInStartWaitRun();
    UInt32 ProcInStartWaitStop();
    UInt32 ProcInStartRunning();
    UInt32 ProcInStartWaitFlush();
    UInt32 ProcInStartWaitDecReady();
    UInt32 ProcInStartWaitDecRun();
    UInt32 ProcInStartWaitEvError();
    // The events of START's sub-states.
    UInt32 ProcInStartCbMovieDecoderEffectClose();
    UInt32 ProcInStartCbMovieDecoderEffectBreak();
    UInt32 ProcInStartCbMovieDecoderEffectOpened();
    UInt32 ProcInStartCbMovieDecoderEffectRestart();
    UInt32 ProcInStartCbMovieReaderRun();
    UInt32 ProcInStartCbDemuxRun();
    UInt32 HoldRunReadyInStart();
    UInt32 ProcInStartIndDecoderRunReady();
    UInt32 ProcInStartWaitEvErrorReadError();
    UInt32 ProcInStartCbMovieDecoderRun();
    UInt32 ProcInStartIndDecoderDisplayed();
    UInt32 ProcInStartRunningStreamEnd();
    UInt32 WarnStreamEndInStart(const char* subStateLine);
    UInt32 ProcInStartRunningDecoderError();
    UInt32 ProcInStartWaitFlushStreamEnd();
    UInt32 ProcInStartWaitFlushDecoderError();
    UInt32 ProcInStartCbEtcFlush();
    UInt32 ProcInStartCbMovieReaderReady();
    UInt32 ProcInStartEvDecoderRunReady(UInt32 code);
    UInt32 ProcInStartEvDecoderStreamEnd();
    UInt32 ProcInStartCbMovieDecoderEffectOpen(bool keepEffectPi);
    void RunStreamInStart();
    void CheckRunDoneInStart();
    void CheckStopDoneInStart();
    // Reads the next (or previous) entry after a failed one; false when the start must end
    // with *code.
    bool SkipEntryInStart(UInt32* code);
    void EndStart(UInt32 code);
    void ExecInternalStopInStart(UInt32 code);
    // An effect command's result in a start: a refusal gives no answer, so the start stops as
    // after an effect answered with a failure. Returns the result.
    UInt32 StopStartIfEffectRefused(UInt32 result);
    void ExecRestartInStart(UInt32 code, UInt32 restartType, const EntryId* entry);
    void ExecRestartOrStopInStart(UInt32 code);
    UInt32 CheckErrInfoAndExecRestartInStart(const EntryId& entry);
    void RecordReadError();
    void SetStopFlags(bool reader, bool demux, bool decoder);
    // The side events of the play-etc manager; false for any other id.
    bool ProcSideEvent();
    UInt32 ProcEvChangeHMS();
    UInt32 ProcEvChangeVideoInfo();
    UInt32 ProcEvChangeAudioInfo();
    UInt32 ProcEvChangeEntryId();
    UInt32 ProcEvChangeARIData();
    UInt32 ProcEvxvYCCDataUpdate();
    UInt32 ProcEvGPSDataUpdate();
    void ReportStreamAttribute();
    // The event data's word or bytes; what lies beyond the data reads as 0.
    UInt32 EventWord(UInt32 index) const;
    void EventBytes(UInt32 offset, void* out, UInt32 size) const;
    void PrintUnknownSubState(const char* stateLine, bool errorLine);
    // PLAY-RUNNING, STOP and INTERNAL-STOP.
    UInt32 ProcInPlayRunning();
    UInt32 ProcInPlayRunningCmdPbStop();
    static const EventRow kPlayRunningReportRows[5];
    UInt32 TakeStreamErrorInPlayRunning();
    UInt32 ActOnStreamErrorInPlayRunning();
    UInt32 ProcInPlayRunningCbEditDivideInfo();
    UInt32 ProcInPlayRunningEarlyStreamEnd();
    UInt32 ProcInPlayRunningCmdGetEditDivideInfo();
    UInt32 ProcInPlayRunningEvDecoderStreamEnd();
    UInt32 CheckErrInfoAndExecRestartcInPlayRunning();
    UInt32 ProcInStop();
    UInt32 ProcInStopCbMovieReaderStop();
    UInt32 ProcInStopCbDemuxStop();
    UInt32 ProcInStopCbMovieDecoderStop();
    UInt32 ProcInStopEvDecoderStreamEnd();
    UInt32 ProcInStopCbEtcFlush();
    void CheckStopDone();
    UInt32 ProcInInternalStop();
    // What the parked sub-states (at an end or a top, the entry there or not) share: a stop and
    // the edit-divide query with its answer.
    static const EventRow kParkedRows[3];
    UInt32 ProcInInternalStopCmdPbStop();
    UInt32 ProcInInternalStopCmdGetEditDivideInfo();
    // The requests held while the end-of-stream flush is awaited.
    UInt32 HoldPbStopInInternalStop();
    UInt32 HoldChangePbSpeedInInternalStop();
    UInt32 HoldChangePbPositionInInternalStop();
    UInt32 HoldEditDivideInInternalStop();
    UInt32 ProcInInternalStopCbEtcFlush();
    void RefuseWaitingRequests();
    virtual void ExecPbStop();
    // Decoder, demultiplexer and reader stopped, STOP waiting for all three completions.
    void StopAllFiltersAndWait();
    // Asks the reader for the edit-divide answer of the current entry; false when it was
    // answered at once (no current entry, or the reader refused).
    bool RequestEditDivideInfo();
    // The reader's edit-divide completion answered as callback 6; the converted error word.
    UInt32 AnswerEditDivideInfo();
    // Pause, stop, stop and RESTART/WAIT_STOP with the restart type.
    void EnterRestart(UInt32 type);
    // The speed change.
    UInt32 CheckPlayDirection(UInt32 speed);
    void AnswerChangePbSpeed(UInt32 code);
    void InitChangePbSpeed(UInt32 method, UInt32 offset);
    // 1 nothing to change, 2 decoder speed change, 3 decoder step, 4 stream change, 5 bad
    // table value.
    UInt32 changePbSpeedInPlay();
    // changePbSpeedInPlay's result when the decoder refused the change or step in place: the
    // change is already answered with the converted refusal and the machine left as it was.
    static constexpr UInt32 kChangeInPlaceRefused = 6;
    void HandleChangePbSpeedResult(UInt32 result, UInt32 offset, const char* caller);
    UInt32 ProcInPlayRunningCmdChangePbSpeed();
    bool AnswerSpeedAtAnEnd(UInt32 endSub, UInt32 topSub);
    UInt32 ProcInInternalStopCmdChangePbSpeed();
    UInt32 ProcInInternalStopNoExistCmdChangePbSpeed();
    UInt32 ProcInChangePbSpeed();
    UInt32 ProcInChangePbSpeedInPlace();
    // The decoder's answer of a change in place (its speed, or the step's next frame).
    UInt32 ProcInChangePbSpeedCbMovieDecoderChangeSpeed();
    UInt32 ProcInChangePbSpeedCbMovieDecoderNextFrame();
    void TakeInPlaceAnswer(const char* ngName, const char* okLine);
    UInt32 ProcInChangePbSpeedInPlaceEvDecoderStreamEnd();
    UInt32 ProcInChangePbSpeedInPlaceDecoderError();
    UInt32 ProcInChangePbSpeedInPlaceFlush();
    virtual UInt32 ProcInChangePbSpeedChangeStream();
    void CheckRunDoneInChangePbSpeed();
    UInt32 ProcInChangePbSpeedEvDecoderRunReady(UInt32 code);
    UInt32 ProcInChangePbSpeedChangeStreamEvDecoderStreamEnd();
    // The events of a stream change's sub-states.
    UInt32 ProcInChangePbSpeedCbStop();
    UInt32 IgnoreStreamReport();
    // The stream's reports while the filters stop for a stream change: each passed over.
    static const EventRow kStreamReportsPassedOverRows[6];
    UInt32 ProcInChangePbSpeedCbMovieReaderClear();
    UInt32 ProcInChangePbSpeedIndDecoderRunReady();
    UInt32 ActOnDemuxReportInChangePbSpeed();
    UInt32 ProcInChangePbSpeedWaitEvErrorReadError();
    UInt32 ProcInChangePbSpeedCbMovieDecoderRun();
    UInt32 ProcInChangePbSpeedIndDecoderDisplayed();
    UInt32 ProcInChangePbSpeedRunningDecoderError();
    UInt32 ProcInChangePbSpeedCbEtcFlush();
    UInt32 HoldStreamEndInChangePbSpeed();
    void ClearWaitingRequests();
    void ExecRestartInChangePbSpeed(UInt32 code, UInt32 type);
    void ExecRestartOrStopInChangePbSpeed(UInt32 code);
    void ExecInternalStopInChangePbSpeed(UInt32 code);
    UInt32 CheckErrInfoAndExecRestartInChangePbSpeed();
    // RESTART (the stream read again after an error or for a position change).
    void InitRestart(UInt32 type, bool heldPbStop, bool heldChangePbSpeed, const EntryId* entry);
    UInt32 ProcInPlayRunningCmdChangePbPosition();
    virtual UInt32 ProcInRestart();
    // A restart's or a stream change's WAIT_STOP: the reader's pause or a demultiplexer or
    // decoder stop answered (logged, that filter's done flag set whatever the result); with all
    // three in, the play-etc flush and the state's WAIT_FLUSH.
    void TakePauseOrStopAnswer(UInt32 state, const char* changeName);
    // What RESTART's sub-states do with the commands where their rows do not say otherwise,
    // and a sub-state's table with them (the refusal's result IllegalState).
    static const EventRow kRestartCommandRows[5];
    UInt32 RunRestartTable(std::span<const EventRow> rows, std::span<const EventRow> shared, bool sideEvents);
    UInt32 HoldPbStopInRestart();
    UInt32 ServePbStopInRestart();  // the filters stopped at once, for STOP
    UInt32 HoldChangePbSpeedInRestart();
    UInt32 HoldChangePbPositionInRestart();
    UInt32 CancelHeldChangePbSpeedInRestart();
    UInt32 CancelHeldChangePbPositionInRestart();
    UInt32 DropHeldChangeInRestart(const char* received, bool* held, UInt32 callbackId);
    UInt32 CancelStartInRestart();
    UInt32 ProcInRestartUnknownSubState();
    UInt32 ProcInRestartCbMovieReaderClear();
    // The events of RESTART's sub-states.
    UInt32 ProcInRestartCbMovieReaderPause();
    UInt32 ProcInRestartCbStop();
    UInt32 NoteEtcFlush();
    UInt32 TakeDecoderErrorInRestart();
    UInt32 ActOnDecoderErrorInRestart();
    UInt32 TakeLateDecoderError();
    UInt32 ActOnDemuxReportInRestart();
    UInt32 ActOnQuietDemuxReportInRestart();
    // RESTART's waits for the decoder's run-ready and for the error after a failed one.
    static const EventRow kRestartDecoderWaitRows[4];
    UInt32 ProcInRestartIndDecoderRunReady();
    UInt32 ProcInRestartWaitEvErrorReadError();
    UInt32 ProcInRestartIndDecoderDisplayed();
    void CheckPauseReleaseDoneInRestart();
    // A change of the stream that stops the filters, flushes, clears the reader and runs them
    // again (the restart, the play-speed change): its state, its trace name, its stop after a
    // failure and where it keeps the run's answers.
    struct StreamChange {
        UInt32 state;
        const char* name;
        void (PlayMovieCam::*stop)(UInt32 code);
        bool traceCloseNg;  // a failed effect close traced
        UInt32* runError;  // the first failure of the pause release and the demultiplexer's run
        bool* runReadyPending;
        UInt32* runReadyCode;
        void (PlayMovieCam::*runDone)();  // looks whether both answered
        void (PlayMovieCam::*restartOrStop)(UInt32 code);  // a read error's retry, skip or stop
    };
    // The flush's wait (WAIT_FLUSH): with an effect playing its codec is closed and opened
    // again first, then the reader is cleared. True for the wait's events, with the result.
    bool ProcStreamChangeFlush(const StreamChange& change, UInt32* result);
    // The run's wait (WAIT_RUN): the reader's pause release, the demultiplexer's run and the
    // decoder's early run-ready. True for those events.
    bool ProcStreamChangeRun(const StreamChange& change);
    // The decoder's run-ready (WAIT_DEC_READY): the decoder run, or after a failure the read
    // error's retry or stop, else the wait for the error's event. Its converted result.
    UInt32 ProcStreamChangeRunReady(const StreamChange& change, UInt32 code);
    StreamChange RestartChange();
    StreamChange SpeedChange();
    virtual UInt32 ProcInRestartEvDecoderRunReady(UInt32 code);
    UInt32 ProcInRestartCbMovieDecoderRun();
    UInt32 ProcInRestartCbEtcFlush();
    // The restart's end after the display's flush, for the camera and the still camera alike:
    // the answers of the command that started it reserved (ReserveRestartAnswers), then, when
    // no error met meanwhile restarted it again, play running and the held changes taken up
    // (ResumeAfterRestart).
    void ReserveRestartAnswers();
    UInt32 ResumeAfterRestart();
    UInt32 ProcInRestartEvDecoderStreamEnd();
    void EndRestart();
    void AnswerHeldChanges(UInt32 reported, UInt32 result);
    void CancelInRestart();
    // A stop that overtakes a restart ends what the restart was carrying out: the running
    // start, speed or position change and the held changes are answered as cancelled, so
    // that none is left waiting for an answer.
    void CancelCommandsForStop();
    void StopInRestart();
    void RunStreamInRestart();
    void ExecRestartInRestart(UInt32 type, bool pauseReader);
    void ExecRestartOrStopInRestart(UInt32 code);
    void ExecInternalStopInRestart(UInt32 code);
    UInt32 CheckErrInfoAndExecRestartInRestart();
    UInt32 SetReadOf(const EntryId& entry, Int64 start);

    // ---- support -------------------------------------------------------------------------
    // Logs the event as not accepted; a command among 256-263 is answered with 0x1C000010.
    void IllegalSequence(UInt32 eventId);
    void ReserveSendErrCallback(UInt32 cmdId, UInt32 code);
    void ReserveSendErrEvent(UInt32 eventId, UInt32 code);
    // The one-word callback {value} with its result.
    void ReserveCallback(UInt32 callbackId, UInt32 value, UInt32 result);
    // CMD_EXIT to the decoder; a refusal answers the exit at once with its converted code.
    UInt32 SendDecoderExit();
    void DeliverReservedCallbacks();
    // Binary trace records (main id 32): a value as its low and high 16 bits.
    static void Trace(UInt32 sub, UInt32 value);
    UInt32 TraceEventIn();
    static void TraceAnswer(UInt32 callbackId, UInt32 result);
    static const char* EventText(UInt32 eventId);
    static const char* CallbackName(UInt32 callbackId);
    bool IsBackwardPlay() const;
    void ChangeSubState(UInt32 state, UInt32 stateSub, const char* function);

    // The player result code of a filter result (the filter control's table).
    virtual UInt32 ConvertErrorCode(UInt32 code);
    // 1 retry, 2 skip to another entry, 3 give up; counted but for a missing content.
    virtual UInt32 CheckReadRetry(UInt32 code);

    UInt32 m_errInfoMgrState = kErrNone;
    UInt32 m_processResult = 0;
    PlaySpeed m_playSpeedTbl[kSpeedTblNum] = {};
    UInt32 m_pbSpeed = 0;
    bool m_lastFullFrameFlag = true;
    Int64 m_startTime90k = -1;
    EntryId m_requestEntryId = {};
    bool RequestAddOffsetFlag = false;
    UInt32 m_resumeInfo[12] = {};
    Int32 m_requestRegionId = -1;
    bool m_requestContinuousFlag = false;
    bool mb_requestStopWhenTopContIsNoExist = false;
    UInt32 m_requestPbSpeed = 0;
    bool mb_requestPlayOutValid = false;
    EntryId m_requestPlayOutEntryId = {};
    bool mb_effectPlay = false;
    Int32 m_regionId = -1;
    bool m_continuousFlag = false;
    UInt32 m_previousPbSpeed = 0;
    UInt32 m_nowPbSpeed = 0;
    UInt32 m_readRetryCount = 0;
    bool mb_entryValid = false;
    EntryId m_startedEntry = {};
    // Stream attributes: audio type, audio channels, video type, aspect, x and y size.
    Int32 m_streamAttr[6] = {255, 0, 255, 255, 0, 0};
    Int32 m_quality = 255;
    bool mb_existNotYetPlayedEffectPi = false;
    bool m_readErrorFlag = false;
    UInt32 m_readerRunError = 0;
    bool mb_runReadyPending = false;
    UInt32 m_runReadyCode = 0;
    bool mb_reportAfterStop = false;
    UInt32 afterStopOperation = 0;
    UInt32 restartType = 0;
    UInt32 m_demuxErrorFlag = 0;
    struct StatusChangePbSpeed {
        UInt32 changePbSpeedMethod;
        UInt32 offset;
        bool outsideRangeRetried;
        UInt32 callbackErrCode;
        bool runReadyPending;
        UInt32 runReadyCode;
        bool bReceivedStreamEnd;
        UInt32 streamEndFlag;  // 0 none, 1 top reached, 2 end reached
    } m_statusChangePbSpeed = {};
    bool m_requestPbStopFlag = false;
    bool m_requestChangePbSpeedFlag = false;
    UInt32 m_requestChangePbPositionStatus = 0;
    bool mb_requestEditDivide = false;
    EntryId m_currentEntry = {};
    UInt32 m_eventDataSize = 0;
    UInt8 m_ariDate[9] = {};
    UInt8 m_ariMnfi[16] = {};
    UInt8 m_ariCamInfo[114] = {};
    char m_accessPath[32] = {};
    UInt32 m_restartOffset = 0;
    EntryId m_specifiedEntry = {};
    EntryId m_restartEntry = {};
    UInt32 m_pauseReleaseError = 0;
    bool mb_restartRunReadyPending = false;
    UInt32 m_restartRunReadyCode = 0;
    bool mb_heldPbStop = false;
    bool mb_heldChangePbSpeed = false;
    bool mb_heldChangePbPosition = false;
    char m_requestAccessPath[33] = {};
    Int64 m_requestStartTime90k = -1;
    bool mb_hmsLog = false;
    bool mb_ariDataLog = false;
    bool mb_xvYccDataLog = false;
    UInt32 m_tvSystem = kNtsc;
    UInt32 m_pbAppType = kPbAppTypeUnknown;
    UInt32 m_deviceType = 3;
    PlayMovieFtCtrl m_ftCtrl;

    friend class PlayMovieFtCtrl;  // overrides speed rows from the EEPROM settings

private:
    UInt32 m_error = 0;
    UInt32 m_pendingError = 0;
    bool mb_decoderReachedError = false;
};
