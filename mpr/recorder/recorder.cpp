/*
 * Runs each recorder as a thread that feeds queued callbacks and commands to one media object and
 * steps it, and offers the client interfaces in front of it. Client calls store parameters, pick
 * and equip a media by the medium's type and post commands; a few, such as the cancel, go straight
 * to the media. m_mediaLock keeps a media from being swapped during a pass of the thread. The
 * thread ends when its media has terminated, or through mb_exit when there is none. Manager,
 * memory table and channels have to be set before a media is made, because it receives what is
 * stored at that moment.
 */
#include "mpr/recorder/recorder.h"

#include <cstring>
#include <mutex>

#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/recorder/rec_movie_dsc/rec_movie_dsc.h"
#include "mpr/recorder/rec_thumbnail.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_msgq.h"

namespace {

constexpr UInt32 kRecTidMovie = 6;
constexpr UInt32 kRecTidThumbnail = 68;
constexpr UInt32 kRecCommandCount = 10;
constexpr UInt32 kRecCommandSize = 128;
constexpr UInt32 kRecCallbackCount = 20;
constexpr UInt32 kRecCallbackSize = 128;
constexpr UInt32 kRecTraceMain = 243;

// The console's channels per instance: information, debug, error, frequent, print.
MonCtrl s_recChannels[RecorderMcmd::kInstances][RecMedia::kChannels] = {
    {{"MRec", true}, {"MRec", false}, {"MRec", false}, {"MRec", false}, {"MRec", false}},
    {{"SRec", true}, {"SRec", false}, {"SRec", false}, {"SRec", false}, {"SRec", false}},
    {{"TRec", true}, {"TRec", false}, {"TRec", false}, {"TRec", false}, {"TRec", false}},
};
// The same channels as pointers, the form SetChannels takes. Recorders hold these pointers, so a
// change made through RecorderMcmdChannel takes effect on them at once.
const MonCtrl* s_recChannelTable[RecorderMcmd::kInstances][RecMedia::kChannels] = {
    {&s_recChannels[0][0], &s_recChannels[0][1], &s_recChannels[0][2], &s_recChannels[0][3], &s_recChannels[0][4]},
    {&s_recChannels[1][0], &s_recChannels[1][1], &s_recChannels[1][2], &s_recChannels[1][3], &s_recChannels[1][4]},
    {&s_recChannels[2][0], &s_recChannels[2][1], &s_recChannels[2][2], &s_recChannels[2][3], &s_recChannels[2][4]},
};

// Sends a one-word event from the recorder itself, for the calls that find no media to answer
// them.
UInt32 rec_notify_word(BaseCc* cc, UInt32 event, UInt32 word) { return cc->NotifyCallback(event, &word, sizeof word); }

}  // namespace

MonCtrl* RecorderMcmdChannel(UInt32 kind, UInt32 channel) { return &s_recChannels[kind][channel]; }

// An index out of range gets the movie recorder's channels.
const MonCtrl* const* RecorderMcmd::GetChannels(UInt32 index) {
    return s_recChannelTable[index < kInstances ? index : 0];
}

// The trace code carries the call in its low part and the instance in the top bits: call 9 is
// logged as 0x109 for instance 0, 0x4109 for 1 and 0x8109 for 2.
void RecorderMcmd::Trace(UInt32 index, UInt32 apiCode) {
    UInt32 sub = 0x100 + apiCode;
    if (index == 1) sub |= 0x4000;
    if (index == 2) sub |= 0x8000;
    log::Put(2, kRecTraceMain, sub, 0, 0, 0);
}

// ---- the recorder base ---------------------------------------------------------------------------

const UInt32 Recorder::kAreaSource[kAreas] = {7, 9, 8, 10, 12, 14, 16, 17, 18, 19, 11, 13, 30, 31, 32, 33};

Recorder::Recorder(UInt32 tid, BaseRecorderIf* owner)
    : BaseCc(tid, kRecCommandCount, kRecCommandSize, kRecCallbackCount, kRecCallbackSize), mp_owner(owner) {
    // A callback is in place before the thread starts, so a notification has a target even if the
    // client has set none. The thread may run before the derived constructor has finished; with no
    // media yet it only waits.
    SetCallback(0, DummyCallback, this);
    StartThread();
}

// The thread works on this object's queues, lock and media pointer, so both branches join it
// before the members are destroyed.
Recorder::~Recorder() {
    if (mp_media != nullptr) {
        // The flag has to be set before the wake-up, because Run tests it right after its wait and
        // would otherwise go back to sleep.
        DeleteMedia();
    } else {
        // No media whose end would stop the thread: it leaves by the exit flag.
        mb_exit = true;
        if (SetCommand(RecMedia::kCmdExit, nullptr, 0) == 0) EventFlag().Set(RecMedia::kCmdExit);
        JoinThread();
    }
    if (mp_channels[1] != nullptr) mp_channels[1]->PutStrLn("destory..(^^/");
}

void Recorder::SetChannels(const MonCtrl* const* channels) {
    for (UInt32 i = 0; i < RecMedia::kChannels; ++i) mp_channels[i] = channels[i];
}

UInt32 Recorder::SetMMgrInfo(FeaMMgr* mmgr, UInt8 option) {
    if (mmgr == nullptr) return RecErr::kInvalidArg;
    mp_mmgr = mmgr;
    m_mmgrOption = option;
    return 0;
}

// Picks and reorders the areas: own area 4 comes from entry 12 of the caller's table and own area
// 12, the thumbnail writer's work area, from entry 30. The caller's table must reach entry 33. A
// new table gets to a media only when Equip is next called.
UInt32 Recorder::SetMemoryTable(const MemAreaInfo* table) {
    if (table == nullptr) return RecErr::kInvalidArg;
    for (UInt32 k = 0; k < kAreas; ++k) m_areas[k] = table[kAreaSource[k]];
    return 0;
}

// Blocks until the media has terminated. It must not be called on the recorder's own thread, which
// would wait for itself, nor with m_mediaLock held, since Run needs the lock for the pass that
// ends it.
void Recorder::StopThread() {
    SetCommand(RecMedia::kCmdTerminate, nullptr, 0);
    JoinThread();
}

// Belongs before ReplaceMedia: once the media is published, the thread may step it at any moment.
void Recorder::Equip(RecMedia* media) {
    media->SetMonCtrl(mp_channels);
    media->SetBufferTable(m_areas);
}

// Takes ownership of the new media and deletes the old one. Run holds the same lock through a
// whole pass, so after the swap the thread no longer uses the old media and it can be deleted
// outside the lock. A null media always sets the type to 0.
void Recorder::ReplaceMedia(RecMedia* media, UInt32 type) {
    RecMedia* old = nullptr;
    {
        std::lock_guard<sys::Mutex> hold(m_mediaLock);
        old = mp_media;
        mp_media = media;
        m_mediaType = media != nullptr ? type : 0;
    }
    delete old;
}

// The thread has been joined before the media is deleted, so no lock is needed here. Afterwards
// the recorder has neither a media nor a running thread.
void Recorder::DeleteMedia() {
    if (mp_media == nullptr) return;
    StopThread();
    delete mp_media;
    mp_media = nullptr;
    m_mediaType = 0;
}

// Callbacks before commands, one of each per pass; the thread waits only when it found
// nothing to do. Without a media nothing can take a message, so it waits for the next
// wake-up whatever is queued.
void Recorder::Run() {
    UInt32 pending = 0;
    for (;;) {
        bool hasMedia = false;
        int interval = -1;
        {
            std::lock_guard<sys::Mutex> hold(m_mediaLock);
            hasMedia = mp_media != nullptr;
            // The interval is copied under the lock so that the wait below can do without it.
            // Waiting with the lock held would block ReplaceMedia for as long as the thread
            // sleeps.
            if (hasMedia) interval = mp_media->StepInterval();
        }
        if (!hasMedia) {
            // Tested before the wait for an exit requested while the thread was busy, and after it
            // for the exit that woke the thread.
            if (mb_exit) return;
            EventFlag().Wait(-1);
            if (mb_exit) return;
            continue;
        }
        if (pending == 0 && CallbackQueue().GetNum() == 0 && CommandQueue().GetNum() == 0) EventFlag().Wait(interval);
        std::lock_guard<sys::Mutex> hold(m_mediaLock);
        // The lock was free during the wait, so the media seen above may have been replaced or
        // removed meanwhile.
        if (mp_media == nullptr) continue;
        // A nonzero return makes the next pass skip the wait, even when both queues are empty by
        // then.
        pending = mp_media->ReceiveCallback(CallbackQueue());
        if (CommandQueue().GetNum() != 0) mp_media->ReceiveCommand(CommandQueue());
        mp_media->Step();
        // This is how StopThread's join comes to an end: the media has handled the terminate, and
        // the thread leaves without touching it again.
        if (mp_media->IsTerminated()) {
            mb_exit = true;
            return;
        }
    }
}

// The derived destructor runs first, so the interface is already out of RecorderMcmd when its
// recorder is torn down.
BaseRecorderIf::~BaseRecorderIf() {
    delete mp_recorder;
    mp_recorder = nullptr;
}

// ---- the movie recorder --------------------------------------------------------------------------

MovieRecorder::MediaFactory MovieRecorder::mp_makeMedia = &RecMovieDsc::Make;

MovieRecorder::MovieRecorder(BaseRecorderIf* owner) : Recorder(kRecTidMovie, owner) {}

MovieRecorder::~MovieRecorder() = default;

// GetRecMediaType can also give 2, 3 and 4, but those get no media here, and Enter answers them
// with kNoMedia.
RecMedia* MovieRecorder::MakeMedia(UInt32 type) {
    if (type != 5 && type != 9) return nullptr;
    return mp_makeMedia != nullptr ? mp_makeMedia(type, this, mp_mmgr) : nullptr;
}

// Maps the medium to a media type, with 0 for no manager, a failed codec query or a codec without
// a type. Codec 0, for example, gives type 5 and codecs 3 and 4 both give type 9.
UInt32 MovieRecorder::GetRecMediaType() {
    if (mp_mmgr == nullptr) return 0;
    if (mp_mmgr->GetMMgrType() == 1) {
        UInt32 sub = 0;
        // The condition covers the whole comparison: only a subtype that was read successfully and
        // equals 6 gives 3. A failed query falls back to 2.
        return mp_mmgr->GetMMgrSubType(&sub) == 0 && sub == 6 ? 3 : 2;
    }
    UInt32 codec = 0xFF;
    if (mp_mmgr->GetCodecType(&codec) != 0) return 0;
    switch (codec) {
    case 0: return 5;
    case 1: return 4;
    case 3:
    case 4: return 9;
    default: return 0;
    }
}

// The order matters: the media is equipped, then published, and only then is the command queued,
// because a thread without a media takes no messages. A second enter is refused while a media
// exists. The mode argument is not used.
UInt32 MovieRecorder::Enter(UInt32) {
    if (mp_media != nullptr) return RecErr::kNotReady;
    UInt32 type = GetRecMediaType();
    RecMedia* media = MakeMedia(type);
    if (media == nullptr) return RecErr::kNoMedia;
    Equip(media);
    ReplaceMedia(media, type);
    SetCommand(RecMedia::kCmdEnter, nullptr, 0);
    return 0;
}

UInt32 MovieRecorder::Exit() {
    if (mp_media != nullptr) {
        SetCommand(RecMedia::kCmdExit, nullptr, 0);
        return 0;
    }
    // With no media to work through an exit, the recorder lets the thread go and reports success
    // itself.
    mb_exit = true;
    SetCommand(RecMedia::kCmdExit, nullptr, 0);
    rec_notify_word(this, MovieRecorderIf::kEvtExit, 0);
    return 0;
}

// A medium whose media type changed since the enter gets a new media of the new type;
// the recorder's thread goes on with it.
UInt32 MovieRecorder::RecStart() {
    if (mp_media == nullptr) return RecErr::kNotReady;
    UInt32 type = GetRecMediaType();
    // Refused before the current media is touched, so a medium that cannot be identified at this
    // moment does not cost the client the media it entered with.
    if (type == 0 || type == 1 || type == 6 || type == 7) return RecErr::kNotReady;
    if (type != m_mediaType) {
        RecMedia* media = MakeMedia(type);
        if (media != nullptr) Equip(media);
        // The old media goes even when no new one could be made. If type 5 has become 4, the
        // recorder is left without a media and with type 0, and further starts return kNotReady
        // until the next enter.
        ReplaceMedia(media, type);
        if (media == nullptr) return RecErr::kNoMedia;
    }
    mp_media->SetRecParam(m_param);  // every type that gets here: 2 to 5 and 9
    // Queued after the parameters, so the media has them by the time the thread takes the start.
    SetCommand(RecMedia::kCmdRecStart, nullptr, 0);
    return 0;
}

// The modes do not follow the order of the qualities: 1 gives 17 and 2 gives 16. Values outside 1
// to 7, such as 0 or 8, give 18.
UInt32 MovieRecorder::RecModeOf(UInt32 quality) {
    switch (quality) {
    case 1: return 17;
    case 2: return 16;
    case 3: return 19;
    case 4: return 20;
    case 5: return 21;
    case 6: return 22;
    case 7: return 23;
    default: return 18;
    }
}

// The codec matters only for requests 4, 5 and 6. Request 4 with codec 4 gives type 2 with two
// channels; request 5 with codec 3 gives type 3 with one channel. Request 2 is the only one with
// six channels.
void MovieRecorder::AudioOf(UInt32 audio, UInt32 codec, UInt32* type, UInt32* channels) {
    switch (audio) {
    case 2: *type = 0; *channels = 6; break;
    case 4:
    case 6: *type = codec == 4 ? 2 : 3; *channels = 2; break;
    case 5: *type = codec == 4 ? 2 : 3; *channels = 1; break;
    default: *type = 0; *channels = 2; break;
    }
}

MovieRecorderIf::MovieRecorderIf() : BaseRecorderIf(0) {
    mp_recorder = new MovieRecorder(this);
    mp_recorder->SetChannels(RecorderMcmd::GetChannels(0));
    RecorderMcmd::RegisterRecorderIf(0, this);
}

MovieRecorderIf::~MovieRecorderIf() {
    // Unregisters only itself, so destroying an older interface does not remove a newer one
    // registered in its place.
    if (RecorderMcmd::mp_movieIf == this) RecorderMcmd::UnregisterRecorderIf(0);
}

UInt32 MovieRecorderIf::SetCallback(UInt32 user, MprCallbackFunc fn, void* owner) {
    RecorderMcmd::Trace(m_index, 3);
    return mp_recorder->SetCallback(user, fn, owner);
}

UInt32 MovieRecorderIf::SetMMgrInfo(FeaMMgr* mmgr, UInt8 option) {
    RecorderMcmd::Trace(m_index, 4);
    return mp_recorder->SetMMgrInfo(mmgr, option);
}

UInt32 MovieRecorderIf::SetMemoryTable(const MemAreaInfo* table) { return mp_recorder->SetMemoryTable(table); }

UInt32 MovieRecorderIf::Enter(UInt32 mode) {
    RecorderMcmd::Trace(m_index, 5);
    return mp_recorder->Enter(mode);
}

UInt32 MovieRecorderIf::Exit() {
    RecorderMcmd::Trace(m_index, 6);
    return mp_recorder->Exit();
}

UInt32 MovieRecorderIf::SetAccessPath(const char* path) {
    if (path == nullptr) return RecErr::kInvalidArg;
    MovieRecParam& param = GetRecorder()->Param();
    // The search stops at the size of the field, so a longer or unterminated path is not read
    // beyond that. The longest accepted path is one byte shorter than the field, which leaves room
    // for the terminating zero. A refused path leaves the previous one in force.
    size_t length = strnlen(path, sizeof param.accessPath);
    if (length == 0 || length >= sizeof param.accessPath) return RecErr::kInvalidArg;
    std::memset(param.accessPath, 0, sizeof param.accessPath);
    std::memcpy(param.accessPath, path, length);
    param.accessPathValid = 1;
    param.accessPathLength = static_cast<UInt32>(length);
    return 0;
}

UInt32 MovieRecorderIf::SetRecDateInfo(UInt8 valid, const UInt8* date) {
    MovieRecParam& param = GetRecorder()->Param();
    // A null date is treated like an invalid one and is no error. Only the flag is cleared; the
    // old date bytes stay behind it, so the flag has to be checked before they are used.
    if (valid == 0 || date == nullptr) {
        param.recDateValid = 0;
        return 0;
    }
    param.recDateValid = 1;
    std::memcpy(param.recDate, date, sizeof param.recDate);
    return 0;
}

UInt32 MovieRecorderIf::SetMovieRecParam(const MovieRecRequest* request) {
    if (request == nullptr) return RecErr::kInvalidArg;
    MovieRecParam& param = GetRecorder()->Param();
    param.tvSystem = request->tvSystem == 1 ? 1 : 0;
    param.recMode = MovieRecorder::RecModeOf(request->quality);
    // The audio type is settled here, not at the start, so the manager has to be set first.
    // Without one the codec counts as 0, and audio request 4 gives type 3.
    UInt32 codec = 0;
    if (GetRecorder()->GetMMgr() != nullptr) GetRecorder()->GetMMgr()->GetCodecType(&codec);
    MovieRecorder::AudioOf(request->audio, codec, &param.audioType, &param.audioChannels);
    param.aspect = request->aspect == 0 ? 0 : 1;
    param.definition = request->definition;
    param.source = request->source;
    param.subTitleEnable = request->subTitleEnable;
    param.subTitleData = request->subTitleData;
    param.fastRecEnable = request->fastRecEnable;
    param.fastRecAudio = request->fastRecAudio;
    param.faceIndexEnable = request->faceIndexEnable;
    // With the face index off, the counts and areas are cleared whatever the request holds, so
    // values from an earlier request cannot remain in the parameters.
    bool face = request->faceIndexEnable != 0;
    param.faceThumbTotalApp = face ? request->faceThumbTotalApp : 0;
    param.faceThumbTotalCompanion = face ? request->faceThumbTotalCompanion : 0;
    param.faceThumbPerFrame = face ? request->faceThumbPerFrame : 0;
    param.faceStatusArea = face ? request->faceStatusArea : MemAreaInfo{};
    param.faceDataArea = face ? request->faceDataArea : MemAreaInfo{};
    param.xvYccWriterEnable = request->xvYccWriterEnable;
    param.gpsRecord = request->gpsRecord;
    std::memcpy(param.mnfiData, request->mnfiData, sizeof param.mnfiData);
    param.xvYccEnable = request->xvYccEnable;
    std::memcpy(param.xvYccData, request->xvYccData, sizeof param.xvYccData);
    return 0;
}

UInt32 MovieRecorderIf::RecStart() {
    RecorderMcmd::Trace(m_index, 9);
    return GetRecorder()->RecStart();
}

UInt32 MovieRecorderIf::RecStop() {
    RecorderMcmd::Trace(m_index, 11);
    if (mp_recorder->GetMedia() != nullptr) {
        mp_recorder->SetCommand(RecMedia::kCmdRecStop, nullptr, 0);
    } else {
        // Nothing is recording without a media, so the stop is reported as done at once and the
        // client gets its event either way.
        rec_notify_word(mp_recorder, kEvtRecStop, 0);
    }
    return 0;
}

UInt32 MovieRecorderIf::FlushRecRemain() {
    RecorderMcmd::Trace(m_index, 18);
    if (mp_recorder->GetMedia() != nullptr) {
        mp_recorder->SetCommand(RecMedia::kCmdFlushRecRemain, nullptr, 0);
    } else {
        // Unlike the stop, a flush without a media is a failure. It arrives as the event's result,
        // while the call itself still returns 0.
        rec_notify_word(mp_recorder, kEvtFlush, RecErr::kNotReady);
    }
    return 0;
}

UInt32 MovieRecorderIf::CancelRecStart() {
    RecorderMcmd::Trace(m_index, 10);
    if (mp_recorder->GetMedia() == nullptr) return RecErr::kNotReady;
    // Goes to the media directly and not through the command queue, where the cancel would wait
    // behind the start it is meant to cancel.
    mp_recorder->GetMedia()->ReqCancelRecStart();
    return 0;
}

UInt32 MovieRecorderIf::ClearCancelFlag(UInt32) {
    if (mp_recorder->GetMedia() != nullptr) mp_recorder->GetMedia()->ClearReqCancelRecStart();
    return 0;
}

UInt32 MovieRecorderIf::GetUnregisteredThmInfo(void* list, UInt32* count) {
    RecorderMcmd::Trace(m_index, 16);
    UInt32 type = mp_recorder->GetMediaType();
    // Only types 4 and 5 are asked for their thumbnails; a media of type 9 gives kNotReady here.
    if (mp_recorder->GetMedia() == nullptr || (type != 4 && type != 5)) return RecErr::kNotReady;
    return mp_recorder->GetMedia()->GetUnregisteredThmInfo(list, count);
}

UInt32 MovieRecorderIf::AddHighlightMark(UInt32 kind) {
    RecorderMcmd::Trace(m_index, 17);
    UInt32 type = mp_recorder->GetMediaType();
    // Covers types 2 to 5, so a media of type 9 is refused here too.
    if (mp_recorder->GetMedia() == nullptr || type < 2 || type > 5) return RecErr::kNotReady;
    return mp_recorder->GetMedia()->AddHighlightMark(kind);
}

// ---- the thumbnail recorder ----------------------------------------------------------------------

ThumbnailRecorder::MediaFactory ThumbnailRecorder::mp_makeMedia = &RecThumbnail::Make;

ThumbnailRecorder::ThumbnailRecorder(BaseRecorderIf* owner) : Recorder(kRecTidThumbnail, owner) {}

ThumbnailRecorder::~ThumbnailRecorder() = default;

// Kept apart from the manager that SetMMgrInfo of the base stores; ThumbnailRecStart hands this
// one to the media.
UInt32 ThumbnailRecorder::SetThumbnailMMgr(FeaMMgr* mmgr) {
    if (mmgr == nullptr) return RecErr::kInvalidArg;
    mp_thumbMMgr = mmgr;
    return 0;
}

void ThumbnailRecorder::SetThumbnailRecParam(const UInt32 words[5]) { std::memcpy(m_param, words, sizeof m_param); }

// Needs type 8 and no media in place. A start while a media still exists is refused with the same
// kNoMedia as an unsuitable type.
UInt32 ThumbnailRecorder::ThumbnailRecStart() {
    UInt32 type = GetRecMediaType();
    if (type != 8 || mp_media != nullptr) return RecErr::kNoMedia;
    RecMedia* media = mp_makeMedia != nullptr ? mp_makeMedia(this) : nullptr;
    if (media == nullptr) return RecErr::kNoMedia;
    Equip(media);
    // Manager and parameters are handed over before ReplaceMedia, while the thread cannot yet see
    // the media.
    media->SetThumbnailMMgr(mp_thumbMMgr);
    media->SetThumbnailRecParam(m_param);
    ReplaceMedia(media, type);
    SetCommand(RecMedia::kCmdThumbnailRecStart, nullptr, 0);
    return 0;
}

ThumbnailRecorderIf::ThumbnailRecorderIf() : BaseRecorderIf(2) {
    mp_recorder = new ThumbnailRecorder(this);
    mp_recorder->SetChannels(RecorderMcmd::GetChannels(2));
    RecorderMcmd::RegisterRecorderIf(2, this);
}

ThumbnailRecorderIf::~ThumbnailRecorderIf() {
    if (RecorderMcmd::mp_thumbIf == this) RecorderMcmd::UnregisterRecorderIf(2);
}

UInt32 ThumbnailRecorderIf::SetCallback(UInt32 user, MprCallbackFunc fn, void* owner) {
    RecorderMcmd::Trace(m_index, 3);
    return mp_recorder->SetCallback(user, fn, owner);
}

// Stores the manager as the thumbnail manager and drops the option, unlike the movie interface.
UInt32 ThumbnailRecorderIf::SetMMgrInfo(FeaMMgr* mmgr, UInt8) {
    RecorderMcmd::Trace(m_index, 4);
    return GetRecorder()->SetThumbnailMMgr(mmgr);
}

UInt32 ThumbnailRecorderIf::SetMemoryTable(const MemAreaInfo* table) { return mp_recorder->SetMemoryTable(table); }
UInt32 ThumbnailRecorderIf::Enter(UInt32 mode) { return mp_recorder->Enter(mode); }
UInt32 ThumbnailRecorderIf::Exit() { return mp_recorder->Exit(); }

UInt32 ThumbnailRecorderIf::SetThumbnailRecParam(const UInt32* block) {
    if (block == nullptr) return RecErr::kInvalidArg;
    // Copies the words, so the client may reuse its block after the call. The block must be at
    // least as long as m_param.
    std::memcpy(m_param, block, sizeof m_param);
    GetRecorder()->SetThumbnailRecParam(m_param);
    return 0;
}

UInt32 ThumbnailRecorderIf::ThumbnailRecStart() {
    RecorderMcmd::Trace(m_index, 9);
    return GetRecorder()->ThumbnailRecStart();
}
