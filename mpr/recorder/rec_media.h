// The recording media: the recording state machine a recorder hands its commands and
// callbacks to, one per recording kind (MP4 movie, AVCHD movie, thumbnail). This is the
// base the recorders drive; the concrete media come with the movie recording sequencer.
#pragma once

#include "ifo/hdavc/CMN/mem_config.h"
#include "mpr/utils/mpr_types.h"

class FeaMMgr;
class MonCtrl;
class MprUtil_MsgQueue;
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

    RecMedia(Recorder* owner, RecFilterCallback callback, FeaMMgr* mmgr);
    virtual ~RecMedia();
    RecMedia(const RecMedia&) = delete;
    RecMedia& operator=(const RecMedia&) = delete;

    void SetMonCtrl(const MonCtrl* const channels[kChannels]);
    void SetMemoryTable(const MemAreaInfo table[kAreas]);
    virtual void SetRecParam(const MovieRecParam& param) { m_param = param; }
    virtual void SetThumbnailRecParam(const UInt32 words[5]);
    virtual void SetThumbnailMMgr(FeaMMgr* mmgr) { mp_mmgr = mmgr; }
    void SetCancelStartFlag() { mb_cancelStart = true; }
    void ClearCancelStartFlag() { mb_cancelStart = false; }
    bool GetCancelStartFlag() const { return mb_cancelStart; }
    virtual UInt32 GetUnregisteredThmInfo(void* list, UInt32* count);
    virtual UInt32 AddHighlightMark(UInt32 kind);

    // The recorder thread's side: takes and handles one callback (answers how many were
    // queued before it took one), one command, and the periodic step.
    UInt32 TakeCallback(MprUtil_MsgQueue& queue);
    void TakeCommand(MprUtil_MsgQueue& queue);
    virtual void Step() {}
    // Milliseconds the recorder thread may wait before the next step; -1 until a message.
    virtual int StepInterval() const { return -1; }
    bool IsFinished() const { return mb_finished; }

protected:
    virtual void ProcCommand(UInt32 id, const void* data, UInt32 size) = 0;
    virtual void ProcCallback(UInt32 id, UInt32 parameter, const void* data, UInt32 size) = 0;
    void Finish() { mb_finished = true; }

    Recorder* mp_owner;
    RecFilterCallback mp_callback;
    FeaMMgr* mp_mmgr;
    const MonCtrl* mp_channels[kChannels] = {};
    MemAreaInfo m_areas[kAreas] = {};
    MovieRecParam m_param = {};
    UInt32 m_thumbParam[5] = {};

private:
    bool mb_cancelStart = false;
    bool mb_finished = false;
};
