// The recorders: the control components that record (Recorder, on the control-component
// base) with their interface objects (BaseRecorderIf), the movie recorder and the
// thumbnail recorder. A recorder owns its recording media, and its thread hands every
// queued callback and command to that media, callbacks first, one of each per pass.
#pragma once

#include "mpr/memlib/mem_config.h"
#include "mpr/player/base_cc.h"
#include "mpr/recorder/rec_media.h"
#include <atomic>

#include "mpr/utils/mpr_util_lock.h"
#include "platform/sys/sys.h"

class FeaMMgr;
class MonCtrl;

namespace RecErr {
constexpr UInt32 kInvalidArg = 0x1C000001;
constexpr UInt32 kNoMedia = 0x1C000003;  // no recording media for the medium
constexpr UInt32 kNotReady = 0x1C000010;  // the operation needs what is not there
}  // namespace RecErr

// The recorder console's print channels, five per instance (0 movie, 1 still, 2 thumbnail).
class BaseRecorderIf;
class MovieRecorderIf;
class ThumbnailRecorderIf;

// "REC": the recorders driven by hand on the "MON>" console (create, enter, parameters,
// start, stop, flush, exit, delete) and filter errors put into a running recording.
class RecorderMcmd {
public:
    static constexpr UInt32 kInstances = 3;
    static const MonCtrl* const* GetChannels(UInt32 index);
    // Registers "REC" and its print filters; once.
    static void Register();
    static int ExecSubCmd(long argc, char** argv);
    // How "setMmgrinfo" finds the manager of an index (the feature core's accessor puts it in).
    typedef FeaMMgr* (*MMgrLookup)(UInt32 index);
    static MMgrLookup mp_findMMgr;
    // The recorder kind the commands address: 0 movie, 1 still, 2 thumbnail.
    static UInt32 mb_rec_type;
    // The movie and thumbnail recorder interfaces enter themselves here when they are made
    // (kind 0 movie, 2 thumbnail) and leave when they are deleted, so that the commands
    // address the recorder the feature core uses as well as one made on the console.
    static MovieRecorderIf* mp_movieIf;
    static ThumbnailRecorderIf* mp_thumbIf;
    static void RegisterRecorderIf(UInt32 kind, BaseRecorderIf* recorderIf);
    static void UnregisterRecorderIf(UInt32 kind);
    // The media manager "setMmgrinfo" chose for the thumbnail recorder (null: none).
    static FeaMMgr* mp_mmgrThumbnail;
    // The recorder trace record of an interface call (0x100 + the call's code, with
    // 0x4000 for instance 1 and 0x8000 for instance 2).
    static void Trace(UInt32 index, UInt32 apiCode);
};

class BaseRecorderIf;

class Recorder : public BaseCc {
public:
    static constexpr UInt32 kAreas = RecMedia::kAreas;
    static constexpr UInt32 kTableEntries = 49;
    // Which entry of the shared 49-entry table each of the recorder's 16 areas is.
    static const UInt32 kAreaSource[kAreas];

    Recorder(UInt32 tid, BaseRecorderIf* owner);
    // Ends the thread in every case before the queues go: through the media when there is
    // one, else by the exit flag and a wake-up.
    ~Recorder() override;

    UInt32 SetMMgrInfo(FeaMMgr* mmgr, UInt8 option);
    UInt32 SetMemoryTable(const MemAreaInfo* table);
    // Posts the terminate command and joins the thread.
    void StopThread();

    virtual UInt32 Enter(UInt32 mode) = 0;
    virtual UInt32 Exit() = 0;
    virtual UInt32 GetRecMediaType() = 0;

    RecMedia* GetMedia() const { return mp_media; }
    FeaMMgr* GetMMgr() const { return mp_mmgr; }
    UInt32 GetMediaType() const { return m_mediaType; }
    const MemAreaInfo* GetAreas() const { return m_areas; }
    void SetChannels(const MonCtrl* const* channels);

    static UInt32 DummyCallback(UInt32, UInt32, void*, UInt32, void*) { return 0; }

protected:
    void Run() override;
    // Equips a new media with the channels and the memory table.
    void Equip(RecMedia* media);
    // Puts a new media in (or none), deleting the old one while the thread goes on: the
    // thread takes the media only under the lock.
    void ReplaceMedia(RecMedia* media, UInt32 type);
    // Deletes the media, which ends the thread.
    void DeleteMedia();

    UInt8 m_mmgrOption = 0;
    FeaMMgr* mp_mmgr = nullptr;
    RecMedia* mp_media = nullptr;
    UInt32 m_mediaType = 0;
    BaseRecorderIf* mp_owner;
    MemAreaInfo m_areas[kAreas] = {};
    const MonCtrl* mp_channels[RecMedia::kChannels] = {};
    std::atomic<bool> mb_exit{false};

private:
    sys::Mutex m_mediaLock;
};

class BaseRecorderIf : public BaseCcIf {
public:
    explicit BaseRecorderIf(UInt32 index) : m_index(index) {}
    ~BaseRecorderIf() override;
    virtual UInt32 Enter(UInt32 mode) = 0;
    virtual UInt32 Exit() = 0;
    virtual UInt32 SetMMgrInfo(FeaMMgr* mmgr, UInt8 option) = 0;
    virtual UInt32 SetMemoryTable(const MemAreaInfo* table) = 0;
    UInt32 GetIndex() const { return m_index; }

protected:
    UInt32 m_index;
    Recorder* mp_recorder = nullptr;
};

// ---- the movie recorder ------------------------------------------------------------------------

class MovieRecorder : public Recorder {
public:
    // The recording media of a type for this recorder (null: none for that type). The
    // camera's factory is put in by the recording sequencer; tests put in doubles.
    typedef RecMedia* (*MediaFactory)(UInt32 type, Recorder* owner, FeaMMgr* mmgr);
    static MediaFactory mp_makeMedia;

    explicit MovieRecorder(BaseRecorderIf* owner);
    ~MovieRecorder() override;

    UInt32 Enter(UInt32 mode) override;
    UInt32 Exit() override;
    UInt32 GetRecMediaType() override;
    UInt32 RecStart();

    MovieRecParam& Param() { return m_param; }

    // The recording mode of a request's quality, and the audio type and channels of a
    // request's audio on a medium of that codec type.
    static UInt32 RecModeOf(UInt32 quality);
    static void AudioOf(UInt32 audio, UInt32 codec, UInt32* type, UInt32* channels);

private:
    RecMedia* MakeMedia(UInt32 type);

    MovieRecParam m_param = {};
};

class MovieRecorderIf : public BaseRecorderIf {
public:
    static constexpr UInt32 kUserValue = 0x1010;
    // The recorder's own events.
    static constexpr UInt32 kEvtEnter = 0;
    static constexpr UInt32 kEvtExit = 1;
    static constexpr UInt32 kEvtRecStop = 3;
    static constexpr UInt32 kEvtFlush = 4;

    MovieRecorderIf();
    ~MovieRecorderIf() override;

    UInt32 SetCallback(UInt32 user, MprCallbackFunc fn, void* owner) override;
    UInt32 Enter(UInt32 mode) override;
    UInt32 Exit() override;
    UInt32 SetMMgrInfo(FeaMMgr* mmgr, UInt8 option) override;
    UInt32 SetMemoryTable(const MemAreaInfo* table) override;

    // 0x1C000001 for a null text or a length outside 1..31 (the previous path is kept).
    UInt32 SetAccessPath(const char* path);
    UInt32 SetRecDateInfo(UInt8 valid, const UInt8* date);
    UInt32 SetMovieRecParam(const MovieRecRequest* request);
    UInt32 RecStart();
    UInt32 RecStop();
    UInt32 FlushRecRemain();
    UInt32 CancelRecStart();
    UInt32 ClearCancelFlag(UInt32 mode);
    UInt32 GetUnregisteredThmInfo(void* list, UInt32* count);
    UInt32 AddHighlightMark(UInt32 kind);

    MovieRecorder* GetRecorder() const { return static_cast<MovieRecorder*>(mp_recorder); }
};

// ---- the thumbnail recorder ----------------------------------------------------------------------

class ThumbnailRecorder : public Recorder {
public:
    typedef RecMedia* (*MediaFactory)(Recorder* owner);
    static MediaFactory mp_makeMedia;

    explicit ThumbnailRecorder(BaseRecorderIf* owner);
    ~ThumbnailRecorder() override;

    UInt32 Enter(UInt32) override { return 0; }
    UInt32 Exit() override { return 0; }
    UInt32 GetRecMediaType() override { return 8; }
    UInt32 SetThumbnailMMgr(FeaMMgr* mmgr);
    void SetThumbnailRecParam(const UInt32 words[5]);
    UInt32 ThumbnailRecStart();

private:
    UInt32 m_param[5] = {};
    FeaMMgr* mp_thumbMMgr = nullptr;
};

class ThumbnailRecorderIf : public BaseRecorderIf {
public:
    static constexpr UInt32 kUserValue = 0x1020;

    ThumbnailRecorderIf();
    ~ThumbnailRecorderIf() override;

    UInt32 SetCallback(UInt32 user, MprCallbackFunc fn, void* owner) override;
    UInt32 Enter(UInt32 mode) override;
    UInt32 Exit() override;
    UInt32 SetMMgrInfo(FeaMMgr* mmgr, UInt8 option) override;
    UInt32 SetMemoryTable(const MemAreaInfo* table) override;
    UInt32 SetThumbnailRecParam(const UInt32* block);
    UInt32 ThumbnailRecStart();

    ThumbnailRecorder* GetRecorder() const { return static_cast<ThumbnailRecorder*>(mp_recorder); }

private:
    UInt32 m_param[5] = {};
};
