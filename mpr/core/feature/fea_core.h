// The feature core, the least the media core interface needs of it until the feature core
// itself is built: the frame (its thread and queue, the API call protocol with its ready
// flag, the registered callbacks), a state word that follows the commands it answers, the
// recording setters with their ranges and the MP4 quality check.
//
// It is scriptable: each API command is answered on the core's thread with the
// completion a test sets (by default the result word 0), and a test can raise any event
// on that thread. The commands and their parameter blocks are remembered in order.
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class MprUtil_Event;
class MprUtil_MsgQueue;
class MprUtil_Thread;
class MMgrIf;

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
    static constexpr UInt32 kMsgEvent = 0x1070;  // an event a test raises, as a component's callback

    FeaCoreBase();
    virtual ~FeaCoreBase();
    FeaCoreBase(const FeaCoreBase&) = delete;
    FeaCoreBase& operator=(const FeaCoreBase&) = delete;

    // 5 for a null function, 10 outside state 2, else stored and 0.
    virtual MPR::ErrCd SetCallback(MprCallbackFunc fn, UInt32 user, void* value) = 0;
    virtual MPR::ErrCd SetMprIfCallback(MprCallbackFunc fn, UInt32 user, void* value) = 0;
    virtual bool IsMprIfCallbackSet() const;
    virtual bool IsApiReady() const;
    // True when the media core interface's callback is set and the core is ready; else
    // writes the API-error record (cmd, 9) and answers false.
    virtual bool CheckApiAcceptable(UInt32 cmd);
    // Reports to the registered callback, on the calling thread.
    virtual void Callback(UInt32 id, void* data, UInt32 size) = 0;
    // Queues the command without waiting: 1, or 0 when the queue is full.
    virtual UInt32 PostApiCommand(UInt32 cmd, const void* data, UInt32 size);

    static CallbackTriple m_mprIfCallback;
    static CallbackTriple GetMprIfCallback() { return m_mprIfCallback; }

    UInt32 GetCurrentApiCommand() const { return m_currentApi; }

protected:
    UInt32 ThreadInit(UInt32 msgSize);
    virtual void ProcApiCommand(UInt32 cmd, const void* data, UInt32 size) = 0;
    virtual void ProcEvent(UInt32 id, const void* data, UInt32 size) = 0;
    UInt32 PostEvent(UInt32 id, const void* data, UInt32 size);

    CallbackTriple m_callback = {};
    std::atomic<bool> mb_ready{true};  // cleared by a post, set again when its answer is reported
    UInt32 m_currentApi = 0x40000000;
    UInt32 m_msgSize = 0;
    MprUtil_Event* mp_event = nullptr;
    MprUtil_Thread* mp_thread = nullptr;
    MprUtil_MsgQueue* mp_queue = nullptr;
    bool mb_running = false;
    std::atomic<bool> mb_busy{false};

private:
    static int Start(void* self);
    void ThreadLoop();
    void ProcMessage();
};

class FeaCore : public FeaCoreBase {
public:
    FeaCore();
    ~FeaCore() override;

    static FeaCore* GetInstance() { return mp_core; }

    UInt32 Init();
    UInt32 GetState() const { return m_state; }
    void ChangeState(UInt32 state) { m_state = state; }

    MPR::ErrCd SetCallback(MprCallbackFunc fn, UInt32 user, void* value) override;
    MPR::ErrCd SetMprIfCallback(MprCallbackFunc fn, UInt32 user, void* value) override;
    void Callback(UInt32 id, void* data, UInt32 size) override;

    // The API parameter area (1,216 bytes) takes a command's record before it is posted;
    // the caller's result word is cleared.
    void SetApiParam(const void* src, UInt32 size, UInt32* resultWord);
    const UInt8* GetApiParamArea() const { return mp_apiParam; }
    void SetEnterRecArg(UInt32 cmd, const void* src, UInt32 size);
    UInt32 GetEnterRecArg() const;
    void ClearPlayerCancelFlag() { mb_playerCancel = false; }
    void ClearRecorderCancelFlag(UInt32 mode) { (void)mode; mb_recorderCancel = false; }
    void ClearMMgrCancelFlag() { mb_mmgrCancel = false; }

    // Recording settings: 10 outside movie-record standby, 5 out of range.
    MPR::ErrCd SetRecQuality(UInt32 quality);
    MPR::ErrCd SetRecAudioType(UInt32 type);
    MPR::ErrCd SetRecAspect(UInt32 aspect);  // the high-definition flag of the interface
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
    // The shared stream memory: 5 for a null address or size; the start rounded up to 4,096.
    MPR::ErrCd SetStreamMemory(UInt32 address, UInt32 size);
    MPR::ErrCd ClearStreamMemory();

    MPR::ErrCd CancelRecStart();
    MPR::ErrCd CancelPlayMp4Movie(bool seek);
    MPR::ErrCd CancelPlayAvcHdMovie(bool seek);
    MPR::ErrCd CancelChangePbSpeed();
    MPR::ErrCd CancelDelete();
    MPR::ErrCd CancelProtect();
    MPR::ErrCd CancelRepairAvi();

    // The recording quality an MP4 content of that video type and size has: 0, 1, or
    // 255 for a size of 0 or a combination the camera does not record.
    static UInt32 CheckMp4RecQuality(UInt32 videoType, UInt32 xSize, UInt32 ySize, UInt32 quality, UInt32 mode);

    // ---- the script ---------------------------------------------------------------------
    struct Posted {
        UInt32 cmd;
        std::vector<UInt8> param;  // the parameter area as the command found it
    };
    // The completion a command is answered with (in the core's layout); by default its
    // result word 0. A seek is answered under its own id.
    void SetCompletion(UInt32 replyId, const void* record, UInt32 size);
    void SetAcceptable(bool acceptable) { mb_acceptable = acceptable; }
    bool CheckApiAcceptable(UInt32 cmd) override;
    // Raises an event on the core's thread (as a component's callback would).
    void RaiseEvent(UInt32 id, const void* data, UInt32 size) { PostEvent(id, data, size); }
    // Waits (on the machine's clock) until the queue is empty and nothing is being handled.
    bool WaitIdle(int milliseconds);
    std::vector<Posted> TakePosted();
    struct RecSettings {
        UInt32 quality, audioType, aspect, definition, dateCode;
        UInt8 xvYccFlag, dateFlag;
        UInt8 xvYccData[10];
        MPR::ContentTime date;
        UInt8 mnfiHiData[16];
        char accessPath[32];
        UInt32 lastDefinitionAsked;  // what the last SetRecDefinition was given, even if refused
        UInt32 aspectCalls;
    };
    const RecSettings& GetRecSettings() const { return m_rec; }
    UInt32 GetStreamStart() const { return m_streamStart; }
    UInt32 GetStreamSize() const { return m_streamSize; }
    UInt32 GetCancelCount() const { return m_cancels; }

protected:
    void ProcApiCommand(UInt32 cmd, const void* data, UInt32 size) override;
    void ProcEvent(UInt32 id, const void* data, UInt32 size) override;

private:
    static FeaCore* mp_core;
    UInt8* mp_apiParam = nullptr;
    UInt8* mp_enterRecArg = nullptr;
    UInt32 m_state = 1;
    bool mb_acceptable = true;
    bool mb_playerCancel = false;
    bool mb_recorderCancel = false;
    bool mb_mmgrCancel = false;
    RecSettings m_rec = {};
    UInt32 m_streamStart = 0;
    UInt32 m_streamSize = 0;
    UInt32 m_cancels = 0;
    sys::Mutex m_scriptLock;  // the completions and the posted list: the test's thread and the core's
    std::map<UInt32, std::vector<UInt8>> m_completions;
    std::vector<Posted> m_posted;
};

// The feature core's media accessor: the path conversion of a manager's requests.
class FeaMediaAcsr {
public:
    static FeaMediaAcsr* mp_mediaAcsr;
    // 0x31000006 for a handle that names no manager; else the manager's path conversion.
    UInt32 ConvertPath(UInt32 mmgrId, const char* path, UInt32 size, char* buffer);
};
