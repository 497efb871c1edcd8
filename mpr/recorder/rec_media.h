// The recording media: the recording state machine a recorder hands its commands and
// callbacks to, one per recording kind (MP4 movie, AVCHD movie, thumbnail). This is the
// base the recorders drive; the concrete media come with the movie recording sequencer.
#pragma once

#include "mpr/memlib/mem_config.h"
#include "mpr/utils/mpr_types.h"

class FeaMMgr;
class MonCtrl;
class MprUtil_MsgQueue;
class RecLog;
class Recorder;

// A filter's callback as the recorder installs it: (id, parameter, data, size, synchronous,
// owner).
typedef UInt32 (*RecFilterCallback)(UInt32 id, UInt32 parameter, const void* data, UInt32 size, bool synchronous,
                                    void* owner);

// The movie recording parameter block the recorder hands to its media at each start.
struct MovieRecParam {
    UInt32 tvSystem;
    UInt32 recMode;  // 16 HQ, 17 SP, 18 LP, 19 HQ+, 20 XP, 21 FS, 22 FH, 23 FX
    UInt32 audioType;  // 0 AC-3, 2 AAC 24 kHz, 3 AAC 48 kHz
    UInt32 audioChannels;
    UInt32 aspect;
    UInt32 definition;
    UInt32 source;
    UInt8 subTitleEnable, subTitleData;
    UInt8 fastRecEnable, fastRecAudio;
    UInt8 faceIndexEnable;
    UInt16 faceThumbTotalApp, faceThumbTotalCompanion, faceThumbPerFrame;
    MemAreaInfo faceStatusArea;
    MemAreaInfo faceDataArea;
    UInt8 xvYccWriterEnable;
    UInt8 gpsRecord;
    UInt8 mnfiData[16];
    UInt8 xvYccEnable;
    UInt8 xvYccData[10];
    UInt8 accessPathValid;
    char accessPath[32];
    UInt32 accessPathLength;
    UInt8 recDateValid;
    UInt8 recDate[10];
};

// The request the feature core fills for SetMovieRecParam: the same values before their
// conversion, without the channel count.
struct MovieRecRequest {
    UInt32 tvSystem, quality, audio, aspect, definition, source;
    UInt8 subTitleEnable, subTitleData;
    UInt8 fastRecEnable, fastRecAudio;
    UInt8 faceIndexEnable;
    UInt16 faceThumbTotalApp, faceThumbTotalCompanion, faceThumbPerFrame;
    MemAreaInfo faceStatusArea;
    MemAreaInfo faceDataArea;
    UInt8 xvYccWriterEnable;
    UInt8 gpsRecord;
    UInt8 mnfiData[16];
    UInt8 xvYccEnable;
    UInt8 xvYccData[10];
};

class RecMedia {
public:
    static constexpr UInt32 kChannels = 5;
    static constexpr UInt32 kAreas = 16;
    static constexpr UInt32 kCommandBlock = 324;
    // The commands a recorder posts to its media.
    enum Command : UInt32 {
        kCmdEnter = 1,
        kCmdExit = 2,
        kCmdRecStart = 3,
        kCmdRecStop = 5,
        kCmdFlushRecRemain = 6,
        kCmdThumbnailRecStart = 9,
        kCmdTerminate = 10,
    };

    // The log kind names this media's records in the event log (RecLog).
    RecMedia(Recorder* owner, RecFilterCallback callback, FeaMMgr* mmgr, UInt32 logKind = 0);
    virtual ~RecMedia();
    RecMedia(const RecMedia&) = delete;
    RecMedia& operator=(const RecMedia&) = delete;

    void SetMonCtrl(const MonCtrl* const channels[kChannels]);
    // Takes the memory areas the media needs from the recorder's table into the same places
    // of its own: 1 when every one of them has a size, else 0 and nothing is taken.
    virtual UInt32 SetBufferTable(const MemAreaInfo table[kAreas]) = 0;
    virtual void SetRecParam(const MovieRecParam& param) { m_param = param; }
    virtual void SetThumbnailRecParam(const UInt32 words[5]);
    virtual void SetThumbnailMMgr(FeaMMgr* mmgr) { mp_mmgr = mmgr; }
    void ReqCancelRecStart() { mb_cancelStart = true; }
    void ClearReqCancelRecStart() { mb_cancelStart = false; }
    bool GetCancelStartFlag() const { return mb_cancelStart; }
    virtual UInt32 GetUnregisteredThmInfo(void* list, UInt32* count);
    virtual UInt32 AddHighlightMark(UInt32 kind);

    // The recorder thread's side: takes and handles one callback (answers how many were
    // queued before it took one), one command, and the periodic step.
    UInt32 ReceiveCallback(MprUtil_MsgQueue& queue);
    void ReceiveCommand(MprUtil_MsgQueue& queue);
    // Queues a callback as a filter would have sent it (the console's injections).
    void InjectCallback(UInt32 target, UInt32 event, UInt32 word);
    virtual void Step() {}
    // Milliseconds the recorder thread may wait before the next step; -1 until a message.
    virtual int StepInterval() const { return -1; }
    bool IsTerminated() const { return mb_finished; }

    // The sequencers' states; StateName gives "STATE_UNKNOWN" outside 1-16.
    enum State : UInt32 {
        STATE_IDLE = 1,
        STATE_REC_STANDBY,
        STATE_WRITE_STANDBY,
        STATE_REC_RUNNING,
        STATE_WAIT_INIT_CB,
        STATE_WAIT_ENTER_CB,
        STATE_WAIT_READY_CB,
        STATE_WAIT_WRITER_CANCEL_CB,
        STATE_WAIT_WRITER_RUN_CB,
        STATE_WAIT_RUN_CB,
        STATE_WAIT_WRITE_CB,
        STATE_WAIT_STOP_CB,
        STATE_WAIT_EXIT_CB,
        STATE_WAIT_FORCE_STOP_CB,
        STATE_ERROR,
        STATE_WAIT_THUMB_ENCODED_EVT,
    };
    // The print channels, in the order SetMonCtrl takes them.
    enum Channel : UInt32 { kErr = 0, kDbg, kHms, kRem, kEvt };
    static const char* StateName(UInt32 state);
    UInt32 GetState() const { return m_state; }
    const RecLog* GetLog() const { return mp_log; }

    // The writer parameters the console shows; the recording neither fills nor reads them.
    struct WriteParam {
        UInt32 intervalWriteAndFlush;
        UInt32 inhibitWriteStillBufSize;
        UInt32 ruvLimitSize;
        UInt32 streamBufferAlignmentSize;
        UInt32 blockSizeOfWriting;
        UInt32 alignmentSizeOfWriting;
        bool b_enableUnderAlignmentSize;
        bool b_nextRuvWriteAlignment;
        UInt32 nextRuvWriteAlignmentSize;
        bool b_openFileForHddRec;
    };
    const WriteParam& GetWriteParam() const { return m_writeParam; }
    // 0 HD, 1 SD (3 until set); 0 DVD, 1 HDD, 2 memory card, 3 flash (4 until set).
    UInt32 GetWriteDefinition() const { return m_writeDefinition; }
    UInt32 GetWriteDevice() const { return m_writeDevice; }

    // {time scale x 100 / frame duration, total frames, entry frames} of a side-information
    // time payload {0, total, entry, frame duration, time scale}; a frame duration of 0
    // gives 0 as the first value and " ### DIV /0! ###" on ERR.
    void CalcRecTime(const UInt32 in[5], UInt32 out[3]) const;
    // {totalFaceNumMax, totalFaceNum} of the encoder's face status (its 16-bit fields at
    // bytes 18 and 16); both 0 for a payload too short to hold them.
    static void GetEncoderInfo(const UInt8* payload, UInt32 size, UInt16 out[2]);

protected:
    virtual void ProcCommand(UInt32 id, const void* data, UInt32 size) = 0;
    virtual void ProcCallback(UInt32 id, UInt32 parameter, const void* data, UInt32 size) = 0;
    // The terminate command came: the thread ends after this.
    virtual void OnTerminate() {}
    // A media that finishes its request first keeps the terminate command pending instead
    // (TerminateRequested) and finishes by itself.
    virtual bool HoldsTerminate() const { return false; }
    // Whether a callback taken leaves a filter-callback record in the event log.
    virtual bool RecordsCallback(UInt32, UInt32) const { return true; }
    bool TerminateRequested() const { return mb_reqTerminate; }
    void Finish() { mb_finished = true; }

    // The current callback: every callback taken overwrites it.
    void SetCurrentCallback(UInt32 target, UInt32 event, const void* data, UInt32 size);
    // Target matches and event is 0xF0000000 (any) or the current one.
    bool IsCallbackFrom(UInt32 target, UInt32 event) const;
    // A 32-bit word of the current payload; 0 past its end.
    UInt32 CbWord(UInt32 index) const;
    void ChangeState(UInt32 state);
    // The copy of SetBufferTable: the listed areas, all or none.
    UInt32 TakeAreas(const MemAreaInfo table[kAreas], const UInt32* needed, UInt32 count);
    void Print(UInt32 channel, const char* text) const;
    void PrintCode(UInt32 channel, const char* text, UInt32 code) const;
    bool Enabled(UInt32 channel) const;

    UInt32 m_state = STATE_IDLE;
    UInt32 m_cbTarget = 0;
    UInt32 m_cbEvent = 0;
    UInt32 m_cbSize = 0;
    UInt8 m_cbPayload[kCommandBlock] = {};

    RecLog* mp_log;
    Recorder* mp_owner;
    RecFilterCallback mp_callback;
    FeaMMgr* mp_mmgr;
    const MonCtrl* mp_channels[kChannels] = {};
    MemAreaInfo m_areas[kAreas] = {};
    MovieRecParam m_param = {};
    UInt32 m_thumbParam[5] = {};
    WriteParam m_writeParam = {};
    UInt32 m_writeDefinition = 3;
    UInt32 m_writeDevice = 4;

private:
    bool mb_cancelStart = false;
    bool mb_reqTerminate = false;
    bool mb_finished = false;
};
