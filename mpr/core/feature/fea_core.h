// The feature core: the one object of the media core that carries out the long movie
// features on a thread of its own (thread 1, a queue of 32 messages of 1,216 bytes) and
// reports every answer and event through one registered callback.
//
// The client's thread (FeaIf) checks a command, copies its parameters into the one
// parameter area and posts its id; the core's thread takes one message per turn, runs the
// command's handler or a component's callback, and answers the command by `Callback`
// with its id and the result word. While a command is unanswered the core is not ready,
// and every further command is refused with 9.
//
// Components (players, recorders, the media accessor) report through `CallbackPoint`,
// which only queues: above 30 queued messages the component's thread is held for 100 ms,
// and a message that still finds the queue full is dropped, each with its warning record.
#pragma once

#include <atomic>

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/mprif/mpr_def.h"
#include "mpr/utils/mpr_types.h"

class MprUtil_Event;
class MprUtil_MsgQueue;
class MprUtil_Thread;
class FeaMediaAcsr;
class MovieRecorderIf;
class ThumbnailRecorderIf;
class IndexPlayerIf;
class MoviePlayerIf;
struct MemAreaInfo;

// The core's own result codes between the core and its sub-sequences.
namespace FeaErr {
constexpr UInt32 kInvalidArg = 0x30000001;
constexpr UInt32 kWrongState = 0x30000006;
}  // namespace FeaErr

class FeaCoreBase {
public:
    struct CallbackTriple {
        MprCallbackFunc fn;
        UInt32 user;
        void* value;
    };
    static constexpr UInt32 kMsgSize = 1216;
    static constexpr UInt32 kMsgCount = 32;
    static constexpr UInt32 kMsgApiCommand = 0x100;
    static constexpr UInt32 kMsgCoreCtrl = 0x1000;
    static constexpr UInt32 kNoCommand = 0x40000000;
    static constexpr UInt32 kBusyThreshold = 30;  // queued messages above which a component is held
    static constexpr int kBusyPauseMs = 100;

    FeaCoreBase();
    virtual ~FeaCoreBase();
    FeaCoreBase(const FeaCoreBase&) = delete;
    FeaCoreBase& operator=(const FeaCoreBase&) = delete;

    virtual MPR::ErrCd SetCallback(MprCallbackFunc fn, UInt32 user, void* value) = 0;
    virtual MPR::ErrCd SetMprIfCallback(MprCallbackFunc fn, UInt32 user, void* value) = 0;
    virtual bool IsMprIfCallbackSet() const;
    virtual bool IsApiReady() const;
    // True when the media core interface's callback is set and the core is ready; else
    // writes the API-error record (cmd, 9) and answers false.
    virtual bool CanAcceptCommand(UInt32 cmd);
    // Reports to the registered callback, on the calling thread.
    virtual void Callback(UInt32 id, void* data, UInt32 size) = 0;
    // Queues the command without waiting: 1, or 0 when the queue refuses it (then nothing
    // is remembered and the core stays ready).
    virtual UInt32 PostApiCommand(UInt32 cmd, const void* data, UInt32 size);

    // The entry every controlled component reports through (its channel type word as
    // user word, the core as owner). Runs on the component's thread and only queues.
    static UInt32 CallbackPoint(UInt32 type, UInt32 id, void* data, UInt32 size, void* owner);

    static CallbackTriple m_mprIfCallback;
    static CallbackTriple GetMprIfCallback() { return m_mprIfCallback; }

    UInt32 GetCurrentApiCommand() const { return m_currentApi; }
    UInt32 GetQueuedCount() const;

protected:
    UInt32 ThreadInit(UInt32 msgSize);
    void StopThread();
    virtual void ProcMessage();
    virtual void ProcApiCommand(UInt32 cmd, const void* data, UInt32 size) = 0;
    virtual void ProcCbFromCoreCtrl(UInt32 type, UInt32 id, const void* data, UInt32 size) = 0;
    void SetReady(bool ready) { mb_ready = ready; }
    void ClearCurrentApi() { m_currentApi = kNoCommand; }

    CallbackTriple m_callback = {};
    std::atomic<bool> mb_ready{true};
    UInt32 m_currentApi = kNoCommand;
    UInt32 m_pendingSub = 0;
    UInt32 m_msgSize = 0;
    MprUtil_Event* mp_event = nullptr;
    MprUtil_Thread* mp_thread = nullptr;
    MprUtil_MsgQueue* mp_queue = nullptr;
    std::atomic<bool> mb_running{false};
    bool mb_joined = false;

private:
    static int Start(void* self);
    void ThreadLoop();
};

class FeaCore : public FeaCoreBase {
public:
    FeaCore();
    ~FeaCore() override;

    static FeaCore* GetInstance() { return mp_core; }

    UInt32 Init();
    UInt32 GetState() const { return m_state; }
    void ChangeState(UInt32 state);
    void SetWaitCoreCtrl(UInt32 bits, bool set);
    UInt32 GetWaitCoreCtrl() const;

    MPR::ErrCd SetCallback(MprCallbackFunc fn, UInt32 user, void* value) override;
    MPR::ErrCd SetMprIfCallback(MprCallbackFunc fn, UInt32 user, void* value) override;
    void Callback(UInt32 id, void* data, UInt32 size) override;
    // The completion path of the repair and salvage sequences.
    void CallbackFromSeq(UInt32 id, void* data, UInt32 size);

    // The API parameter area (1,216 bytes) takes a command's record before it is posted;
    // the caller's result word is cleared. A larger block is cut to the area.
    void SetApiParam(const void* src, UInt32 size, UInt32* resultWord);
    const UInt8* GetApiParamArea() const { return mp_apiParam; }
    void GetApiParam(void* dst, UInt32 size) const;
    void SetEnterRecParam(UInt32 cmd, const void* src, UInt32 size);
    UInt32 GetEnterRecArg() const;
    // The movie recorder's cancel flag cleared before a start is posted (recording standby
    // and recording only; elsewhere there is no recorder to ask).
    void ClearRecorderCancelFlag(UInt32 mode);
    // The medium's cancel flags (its file system's, its database's and its manager's)
    // cleared before a repair is posted: a repair cancelled before would otherwise find them
    // still set and stop at once.
    void ClearMMgrCancelFlag(UInt32 mmgrId);
    // The players' cancel flags cleared (before a play, stop or speed request is posted).
    void ClearPlayerCancelFlag();

    // Recording settings: 10 outside movie-record standby, 5 out of range.
    MPR::ErrCd SetRecQuality(UInt32 quality);
    MPR::ErrCd SetRecAudioType(UInt32 type);
    MPR::ErrCd SetRecDefinitionFlag(UInt32 flag);  // 0 standard, 1 high definition
    MPR::ErrCd SetRecDefinition(MPR::VResolution definition);
    MPR::ErrCd SetRecDateCode(UInt32 code);
    MPR::ErrCd SetRecXvYccInfo(UInt8 flag, const UInt8* data);
    MPR::ErrCd SetRecDateInfo(UInt8 flag, const MPR::ContentTime* time);
    MPR::ErrCd SetRecAriMnfiHiData(const UInt8* data);
    MPR::ErrCd SetRecAccessPath(const char* path);
    MPR::ErrCd GetRecAverageRate(MPR::CodecType codec, MPR::VResolution definition, UInt32 quality, UInt32 audio,
                                 UInt32* out);
    MPR::ErrCd GetRecLimitSize(MPR::CodecType codec, MPR::VResolution definition, UInt32 quality, UInt32 audio,
                               UInt64* out);
    // The shared stream memory (kept by the memory areas).
    MPR::ErrCd SetStreamMemory(UInt32 address, UInt32 size);
    MPR::ErrCd ClearStreamMemory();

    MPR::ErrCd CancelRecStart();
    MPR::ErrCd CancelPlayMp4Movie(bool seek);
    MPR::ErrCd CancelPlayAvcHdMovie(bool seek);
    MPR::ErrCd CancelChangePbSpeed();
    // The player instances: mode 1 the movie player of the movie manager (with the playback
    // cache of the table), 2 the index player; 1 done, 0 failed.
    UInt32 SetUpPlayerInstance(UInt32 mode, UInt32 movieId, UInt32 indexId, MemAreaInfo* table, UInt32 cmdIdOfIndex);
    UInt32 ClearPlayerInstance(UInt32 mode);
    MoviePlayerIf* GetMoviePlayerIf() const { return mp_moviePlayerIf; }
    IndexPlayerIf* GetIndexPlayerIf() const { return mp_indexPlayerIf; }
    // The recovery's internal exit and re-entry of movie recording: 0 when started (the
    // completion comes as 0x40000007 / 0x40000006). Not in the core yet: 10.
    // The recovery's internal exit and re-entry of movie recording (state 9): 0 when taken
    // (the sequence hears the completion as 0x40000007 or 0x40000006), else 0x30000006.
    UInt32 CallExitRecAtRecovery();
    UInt32 CallEnterRecAtRecovery();
    UInt32 GetInternalApiState() const { return m_internalApiState; }
    // The completion of a recording's recovery: the interrupted recording is finished.
    static UInt32 CallbackPointForNewRecovery(UInt32 value, UInt32 id, void* data, UInt32 size, void* owner);
    // The medium's events routed to the core (the sequences' manager requests): false when
    // the manager refuses the registration.
    bool RouteMMgrEvents(UInt32 mmgrId);
    // The client's recording quality of a played stream (255 where none fits).
    UInt32 GetPbRecQuality(UInt32 videoType, UInt32 xSize, UInt32 ySize, UInt32 quality, UInt32 flag);
    MPR::ErrCd CancelDelete();
    MPR::ErrCd CancelProtect();
    MPR::ErrCd CancelRepairAvi();

    // The recording quality an MP4 content of that video type and size has: 0, 1, or
    // 255 for a size of 0 or a combination the camera does not record.
    static UInt32 CheckMp4RecQuality(UInt32 videoType, UInt32 xSize, UInt32 ySize, UInt32 quality, UInt32 mode);

    // The recording settings as the setters left them.
    static constexpr UInt32 kAccessPathSize = 64;  // the longest access path and its end
    struct RecSettings {
        UInt32 quality, audioType, aspect, definition, dateCode;
        UInt8 xvYccFlag, dateFlag;
        UInt8 xvYccData[10];
        MPR::ContentTime date;
        UInt8 mnfiHiData[16];
        char accessPath[kAccessPathSize];
    };
    const RecSettings& GetRecSettings() const { return m_rec; }

    // ---- movie recording ----------------------------------------------------------------
    // The recorder components: mode 1 a movie recorder on the movie medium, mode 2 a
    // thumbnail recorder on the thumbnail medium; 1 when set up.
    UInt32 SetUpRecorderInstance(UInt32 mode, UInt32 movieId, UInt32 thumbId, MemAreaInfo* table);
    // Unless forced, refused (0) while a recording is counted, running or starting.
    UInt32 ClearRecorderInstance(UInt32 mode, bool force);
    ThumbnailRecorderIf* GetThumbnailRecorderIf() const { return mp_thumbRecIf; }
    MovieRecorderIf* GetMovieRecorderIf() const { return mp_movieRecIf; }
    // The quality the recorder gets for the medium's codec (255: none).
    UInt32 GetRecQuality(UInt32 definition, UInt32 quality);
    // 2 AVCHD, 3 MP4, 1, or 0 by the medium's recording codec; else the converted failure.
    MPR::ErrCd GetMovieRecType(UInt32 mmgrId, UInt32* type);
    UInt32 GetMRecCnt() const { return m_mrecCnt; }
    bool GetMRecErr() const { return mb_mrecErr; }
    void PrintRecInfo() const;

    // The recorded thumbnails not yet registered, kept for the recovery: room for three of
    // at most 12,283 bytes; more or larger ones are not taken.
    static constexpr UInt32 kThumbSlots = 3;
    static constexpr UInt32 kThumbBytes = 12283;
    struct UnregisteredThumb {
        UInt8 valid;
        UInt8 data[kThumbBytes];
        UInt32 size;
    };
    struct UnregisteredThumbInfo {
        UInt8 valid;
        UInt32 count;
        UnregisteredThumb entries[kThumbSlots];
        UInt32 mmgrId;
    };
    UInt32 GetUnregisteredThmInfo(UnregisteredThumbInfo* info, UInt32* count);

protected:
    void ProcApiCommand(UInt32 cmd, const void* data, UInt32 size) override;
    void ProcCbFromCoreCtrl(UInt32 type, UInt32 id, const void* data, UInt32 size) override;
    // Answers a command with its result word.
    void Answer(UInt32 cmd, MPR::ErrCd result);

private:
    void ProcCbFromCoreCtrlAtMakeThumb(UInt32 channel, UInt32 id, const void* data, UInt32 size);
    void ProcMMgrEvent(UInt32 id, const void* data, UInt32 size);
    // The AV-index repair's three steps, handed to the repair sequence.
    void BeginAviRepair(UInt32 mmgrId, UInt32 repairType);
    void RepairAvi(const MPR::FeaCmdRepairAvi& arg);
    void EndAviRepair();
    static constexpr UInt32 kRepairWorkEntry = 48;  // the thumbnail layout's work area
    // Format, protect and delete (answered at the manager's completion) and the utilities.
    void Format(const MPR::FeaCmdFormat& arg);
    void EditContents(UInt32 cmd, UInt32 mmgrId, bool listValid, const MPR::EntryId* list, UInt32 count, bool protect);
    // The manager's format, protect and delete events; false for another id.
    bool ProcMediaOpEvent(UInt32 id, const UInt32 words[3]);
    void ExecMprUtility(const MPR::FeaCmdExecMprUtility& arg);
    void SalvageOrRestore(UInt32 cmd, UInt32 mmgrId);
    // The handlers whose features are not in the core yet: checked against the state,
    // then answered as failed.
    void RefuseFeature(UInt32 cmd, UInt32 neededState);

    void EnterMovieRec(UInt32 mmgrId);
    void ExitMovieRec();
    void RecStart();
    void RecStop();
    void ProcCbFromMovieRecorder(UInt32 id, const void* data, UInt32 size);
    void CompleteEnterMovieRec();
    void CompleteExitMovieRec();
    void ProcEvtEmergency(const void* data, UInt32 size);
    void FinishRecAfterRecovery();
    UInt32 CheckIsReadyRecovery();
    UInt32 StartRecRecovery();
    void ExitRecAtRecovery();
    void CompleteExitRecAtRecovery();
    void EnterRecAtRecovery(UInt32 mmgrId);
    void CompleteEnterRecAtRecovery();
    MPR::ErrCd RecStartSteps();

    // Movie playback.
    void EnterMoviePb();
    void ExitMoviePb();
    void PlayMp4Movie();
    void PlayAvcHdMovie();
    void PbStop();
    void ChangePbSpeed();
    void ProcCbFromMoviePlayer(UInt32 id, const void* data, UInt32 size);
    void ProcPbSideEvent(UInt32 id, const void* data, UInt32 size);
    void ForgetPlaybackMedium(bool clearStream);
    // Takes the stream cache's area away, whoever lent it.
    void DropStreamCache();

    static FeaCore* mp_core;
    UInt8* mp_apiParam = nullptr;
    UInt8* mp_enterRecArg = nullptr;
    MPR::ErrCd m_enterExitResult = 0;
    FeaMediaAcsr* mp_mediaAcsr = nullptr;
    UInt32 m_state = MprFeaStat::kInit;
    UInt32 m_asyncStatus = 0;
    UInt32 m_playerMode = 0;
    UInt32 m_recorderMode = 0;
    UInt32 m_recMMgrId = 0;
    UInt32 m_pbMMgrId = 0;
    UInt32 m_editMMgrId = 0;
    // The medium whose repair holds the thumbnails' work area (0: none is held).
    UInt32 m_repairAreaMMgrId = 0;
    // The entries of the protect or delete that runs: the manager reads them on its own
    // thread after the request was taken, so they live here until the next edit.
    MPR::EntryId m_editList[MPR::kFeaCmdListMax] = {};
    MemAreaInfo* mp_memTbl = nullptr;
    bool mb_playerCancel = false;
    bool mb_recorderCancel = false;
    bool mb_mmgrCancel = false;
    RecSettings m_rec = {};
    UInt32 m_tvSystem = 0;
    MovieRecorderIf* mp_movieRecIf = nullptr;
    ThumbnailRecorderIf* mp_thumbRecIf = nullptr;
    MoviePlayerIf* mp_moviePlayerIf = nullptr;
    IndexPlayerIf* mp_indexPlayerIf = nullptr;
    bool mb_pbCacheSet = false;
    UInt32 m_mrecCnt = 0;
    bool mb_startInProgress = false;
    bool mb_stopRequested = false;
    bool mb_recording = false;
    bool mb_mrecErr = false;
    bool mb_startReported = false;
    struct Emergency {
        UInt8 flag;
        UInt32 code;
        UInt8 fileOpen;
    } m_emergency = {};
    UInt32 m_internalApiState = 0;
    UInt32 m_internalApiCmd = 0;
    MPR::ErrCd m_internalResult = 0;
    UInt32 m_stateBeforeRecovery = 0;
    UnregisteredThumbInfo* mp_thumbInfo = nullptr;
};
