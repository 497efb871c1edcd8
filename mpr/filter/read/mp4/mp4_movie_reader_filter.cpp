/*
 * Runs the reading side of MP4 playback: opens the movie, picks one video track and at most one
 * AAC track, and turns the file into read records, stream bytes and presentation entries for the
 * peers behind its plugs. Run builds the track readers and finds the start; ReadMovie then handles
 * one interleave unit a call: video records, audio records up to the same time, the bytes of both,
 * then the PIs. CheckNeedToSuspend and CheckNeedToResume weigh how full the cache and lists are,
 * while plug callbacks take consumed entries back and wake a waiting reader. A new or changed read
 * attribute waits in m_readAttributeStatus (1 or 2) until PauseRelease acts on it. A full cache is
 * no error: m_restartStep remembers the read that stopped, and the next turn repeats that read
 * without making its records twice.
 */
#include "mpr/filter/read/mp4/mp4_movie_reader_filter.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_rsm_mgr.h"
#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/filter/read/mp4/mp4_reader_mcmd.h"

namespace {
constexpr const char* kSource = "read/mp4/mp4MovieReaderFilter";
constexpr UInt32 kInvalidArgument = 0x54002001;
constexpr UInt32 kRefusedInState = 0x54001017;
constexpr UInt32 kNotSupported = 0x54003002;
// Audio read information records a turn adds beside its frames: the PI end, the interleave
// bound and the error or dummy record.
constexpr UInt32 kAudioMarkerRoom = 4;
constexpr UInt32 kNoReader = 0x54001001;
// ReadStream's answer when the stream cache has no room. ReadMovie turns it into a restart of the
// same turn and returns 0, so its caller sees it through mb_isCacheFull and not as an error.
constexpr UInt32 kCacheFull = 0x5400101E;
constexpr UInt32 kFreeFailed = 0x50000002;
// In 90 kHz units, 65536 / 90000 or about 0.73 s; StartAudio hands it to the AAC reader so that
// sound and AVC pictures stay on one time line.
constexpr UInt32 kAvcPtsOffset = 0x10000;
constexpr UInt32 kSamplesPerAacFrame = 1024;

using mp4rd::k90kHz;
using mp4rd::kTimeConversion;

// The whole destination is zeroed first, so `to` must hold kPathChars bytes whatever n is. At most
// kPathChars - 1 characters are copied, which keeps a terminator, and the zero tail lets later
// code copy a fixed 8 or 12 bytes of a shorter name.
void CopyName(char* to, const char* from, size_t n) {
    std::memset(to, 0, Mp4MovieReaderFilter::kPathChars);
    if (n >= Mp4MovieReaderFilter::kPathChars) n = Mp4MovieReaderFilter::kPathChars - 1;
    std::memcpy(to, from, n);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A data reference naming another file: the media are not in this one.
bool IsExternal(qmf_DataRefEntry* reference) {
    if (reference == nullptr) return false;
    UInt32 length = 0;
    // A failed size query counts as not external, as does a location of length 0; a track is
    // turned away only when a location is really there.
    return Mp4libIf::GetDataRefLocationSize(reference, &length) == 0 && length != 0;
}
// A track that carries the presentation metadata item plays only when its first word is 1.
bool PassesMetaItemTest(qmf_Track* track) {
    UInt32 first = 0, second = 0;
    // A nonzero result means the item could not be had, and the track then passes; the second word
    // is fetched but plays no part.
    return Mp4libIf::GetTrackMetaItem(track, &first, &second) != 0 || first == 1;
}
}  // namespace

// Sizes of the lists and rings come from m_initParam, the filter's own copy, so that member has to
// be declared ahead of them. The plugs get static callbacks with `this` as owner, through which
// the consumers reach the lists. A ring gets at least one record even for a list size of 0, so its
// first slot exists.
Mp4MovieReaderFilter::Mp4MovieReaderFilter(const Mp4MovieReaderInitParam* p_initParam, ThreadInfo::Tid tid)
    : BaseMovieReaderFilter(&p_initParam->base, tid),
      m_initParam(*p_initParam),
      mp_localCache(new Mp4LocalCache(0x20000)),
      mp_videoReadInfoPlug(new Mp4VideoReadInfoOutputPlug(&GetVideoReadInfoPtr, &SetVideoReadInfoSize, this)),
      mp_audioReadInfoPlug(new Mp4AudioReadInfoOutputPlug(&GetAudioReadInfoPtr, &SetAudioReadInfoSize, this)),
      mp_movieStreamPlug(new Mp4MovieStreamOutputPlug(&GetMovieStreamReadPtr, &SetMovieStreamReadSize, this)),
      mp_outBandPlug(new Mp4OutBandParamInfoOutputPlug(&GetOutBandParamInfoReadPtr, &SetOutBandParamInfoReadSize, this)),
      mp_videoPiPlug(new DecodeVideoPiOutputPlug()),
      mp_audioPiPlug(new DecodeAudioPiOutputPlug()),
      mp_videoReadInfoList(new BaseList(m_initParam.videoInfoListSize)),
      mp_audioReadInfoList(new BaseList(m_initParam.audioInfoListSize)),
      mp_streamList(new BaseList(m_initParam.streamListSize)),
      mp_outBandList(new BaseList(m_initParam.outBandListSize)),
      mp_videoPiList(new BaseList(m_initParam.vpiListSize)),
      mp_audioPiList(new BaseList(m_initParam.apiListSize)),
      mp_readPieces(new BaseList(m_initParam.streamListSize)),
      mp_videoRing(new Mp4VideoReadInfo[m_initParam.videoInfoListSize == 0 ? 1 : m_initParam.videoInfoListSize]()),
      mp_audioRing(new Mp4AudioReadInfo[m_initParam.audioInfoListSize == 0 ? 1 : m_initParam.audioInfoListSize]()) {
    // The array has at least one element, but the capacity keeps the configured number, so a size
    // of 0 still means no room for handles.
    m_sampleDesHndlList.handles = new void*[m_initParam.outBandListSize == 0 ? 1 : m_initParam.outBandListSize]();
    m_sampleDesHndlList.capacity = m_initParam.outBandListSize;
    Mp4RdPutDbg("*********** InitParam ****************", __LINE__);
    Mp4RdPutDbgDec("   BufferOver         ", m_initParam.bufferOver, __LINE__);
    Mp4RdPutDbgDec("   BufferUnder        ", m_initParam.bufferUnder, __LINE__);
    Mp4RdPutDbgDec("   StreamListSize     ", m_initParam.streamListSize, __LINE__);
    Mp4RdPutDbgDec("   VideoInfoListSize  ", m_initParam.videoInfoListSize, __LINE__);
    Mp4RdPutDbgDec("   VideoInfoListOver  ", m_initParam.videoInfoListOver, __LINE__);
    Mp4RdPutDbgDec("   VideoInfoListUnder ", m_initParam.videoInfoListUnder, __LINE__);
    Mp4RdPutDbgDec("   AudioInfoListSize  ", m_initParam.audioInfoListSize, __LINE__);
    Mp4RdPutDbgDec("   AudioInfoListOver  ", m_initParam.audioInfoListOver, __LINE__);
    Mp4RdPutDbgDec("   AudioInfoListUnder ", m_initParam.audioInfoListUnder, __LINE__);
    Mp4RdPutDbgDec("   OutBandListSize    ", m_initParam.outBandListSize, __LINE__);
    Mp4RdPutDbgDec("   APIListSize        ", m_initParam.apiListSize, __LINE__);
    Mp4RdPutDbgDec("   VPIListSize        ", m_initParam.vpiListSize, __LINE__);
    Mp4RdLogEvent(0x1101, 0, 0);
}

// Clear has to run while the lists exist: it gives the listed pieces back to the stream cache and
// frees the out-of-band blocks. The readers go before the rings and lists they were given pointers
// to, and mp_localCache goes last because CloseMovie works on it.
Mp4MovieReaderFilter::~Mp4MovieReaderFilter() {
    Terminate();
    Clear();
    CloseMovie();
    DeleteReaders();
    Mp4RdLogEvent(0x1102, 1, 0);
    delete mp_videoReadInfoPlug;
    delete mp_audioReadInfoPlug;
    delete mp_movieStreamPlug;
    delete mp_outBandPlug;
    delete mp_videoPiPlug;
    delete mp_audioPiPlug;
    delete mp_videoReadInfoList;
    delete mp_audioReadInfoList;
    delete mp_streamList;
    delete mp_outBandList;
    delete mp_videoPiList;
    delete mp_audioPiList;
    delete mp_readPieces;
    delete[] mp_videoRing;
    delete[] mp_audioRing;
    delete[] m_sampleDesHndlList.handles;
    delete mp_localCache;
}

// Logs the code with the caller's line and hands it back unchanged, so that an error exit can be
// written as one return statement.
UInt32 Mp4MovieReaderFilter::Fail(UInt32 code, int line) {
    Mp4RdPutErr(kMp4RdLevelFilter, code, kSource, line);
    return code;
}

// Takes the audio list lock itself, so a caller must have let go of it; SetAudioReadInfoSize
// closes its locked block before WakeIfDrained comes here.
UInt32 Mp4MovieReaderFilter::AudioReadInfoCount() {
    std::lock_guard<sys::Mutex> guard(m_audioListLock.m_mutex);
    return mp_audioReadInfoList->GetNum();
}

// ---- attributes ------------------------------------------------------------------------------

UInt32 Mp4MovieReaderFilter::SetReadAttribute(const Mp4ReadAttribute* a) {
    Mp4RdPutDbg("******** SET ReadAttribute Param ***************", __LINE__);
    Mp4RdPutDbgDec("m_playType     ", a->playType, __LINE__);
    Mp4RdPutDbgHex("m_skipDuration ", static_cast<UInt32>(a->skipDuration), __LINE__);
    Mp4RdPutDbgDec("m_codingType   ", a->codingType, __LINE__);
    Mp4RdPutDbgHex("m_startOffset  ", static_cast<UInt32>(a->startOffset), __LINE__);
    Mp4RdPutDbgDec("m_resumePlay   ", a->resumePlay, __LINE__);
    if (a->p_filePath != nullptr) Mp4RdPutDbg(a->p_filePath, __LINE__);
    const UInt32 mode = GetMode();
    // One attribute can be pending at a time: a second one is refused until the first has been
    // taken up or dropped, and both need the filter stopped or paused.
    if (m_readAttributeStatus != 0 || (mode != MODE_STOP && mode != MODE_PAUSE)) return Fail(kRefusedInState, __LINE__);
    // Coding type and skip duration are zero together (normal play) or nonzero together (skip
    // play). Coding type 0 with a skip duration of 500 is refused, and so is coding type 1 with a
    // skip duration of 0.
    if ((a->codingType == 0) != (a->skipDuration == 0)) return Fail(kInvalidArgument, __LINE__);
    m_playType = a->playType;
    m_skipDuration = a->skipDuration;
    m_codingType = a->codingType;
    m_startOffset = a->startOffset;
    m_resumePlay = a->resumePlay;
    mb_lastFullFrame = a->lastFullFrame != 0;
    const char* path = a->p_filePath != nullptr ? a->p_filePath : "";
    const size_t n = strnlen(path, kPathChars);
    // strnlen gives kPathChars when no terminator lies within that many characters, so the longest
    // accepted path has kPathChars - 1. A null path was made an empty one above.
    if (n >= kPathChars) return Fail(kInvalidArgument, __LINE__);
    CopyName(m_filePath, path, n);
    // Set last, so that a refused call leaves no attribute pending. The value 1 makes PauseRelease
    // seek m_startOffset or open another file.
    m_readAttributeStatus = 1;
    Mp4RdLogEvent(0x1111, a->codingType, static_cast<UInt32>(a->skipDuration));
    Mp4RdLogEvent(0x1112, a->resumePlay, static_cast<UInt32>(a->startOffset));
    Mp4RdLogEvent(0x1109, 0, 0);
    return 0;
}

// Changes the way the open movie is played: file path, play type, start offset and resume flag
// keep their values, and a skip offset comes in instead. Status 2 makes PauseRelease move from the
// picture last shown rather than to a start time.
UInt32 Mp4MovieReaderFilter::ChgReadAttribute(const Mp4ChgReadAttribute* a) {
    Mp4RdPutDbg("******** CHANGE ReadAttribute Param ***************", __LINE__);
    Mp4RdPutDbgHex("p_readAttribute->skipDuration ", static_cast<UInt32>(a->skipDuration), __LINE__);
    Mp4RdPutDbgDec("p_readAttribute->codingType   ", a->codingType, __LINE__);
    Mp4RdPutDbgHex("p_readAttribute->skipOffset   ", static_cast<UInt32>(a->skipOffset), __LINE__);
    Mp4RdPutDbgDec("m_readAttributeStatus         ", m_readAttributeStatus, __LINE__);
    Mp4RdPutDbgDec("m_state                       ", GetMode(), __LINE__);
    const UInt32 mode = GetMode();
    if (m_readAttributeStatus != 0 || (mode != MODE_STOP && mode != MODE_PAUSE)) return Fail(kRefusedInState, __LINE__);
    if ((a->codingType == 0) != (a->skipDuration == 0)) return Fail(kInvalidArgument, __LINE__);
    m_skipDuration = a->skipDuration;
    m_codingType = a->codingType;
    m_skipOffset = a->skipOffset;
    mb_lastFullFrame = a->lastFullFrame != 0;
    m_readAttributeStatus = 2;
    Mp4RdLogEvent(0x1113, a->codingType, 0);
    Mp4RdLogEvent(0x1114, static_cast<UInt32>(a->skipDuration), static_cast<UInt32>(a->skipOffset));
    Mp4RdLogEvent(0x110A, 0, 0);
    return 0;
}

UInt32 Mp4MovieReaderFilter::GetReadParam(Mp4ReadParam* p) {
    if (GetMode() != MODE_RUN) return Fail(0x54001018, __LINE__);
    Mp4VideoTrackForReader* video = VideoReader();
    p->videoObject = m_videoObject;
    p->aspectRatio = video != nullptr ? video->AspectRatio() : 0;
    p->audioObject = m_audioObject;
    // 255 stands for no channel count, as for a movie without a usable AAC track; the aspect ratio
    // likewise falls back to 0 without a video reader.
    p->audioChCount = m_audioObject == kAac && mp_aacReader != nullptr ? mp_aacReader->ChannelCount() : 255;
    Mp4RdPutDbg("******** CHANGE GetReadParam ***********************", __LINE__);
    Mp4RdPutDbgDec("videoObject  ", p->videoObject, __LINE__);
    Mp4RdPutDbgDec("aspectRatio  ", p->aspectRatio, __LINE__);
    Mp4RdPutDbgDec("audioObject  ", p->audioObject, __LINE__);
    Mp4RdPutDbgDec("audioChCount ", p->audioChCount, __LINE__);
    Mp4RdLogEvent(0x110B, p->videoObject, p->audioObject);
    return 0;
}

UInt32 Mp4MovieReaderFilter::CheckNewReadAttribute(bool* pb_newReadAttribute) {
    *pb_newReadAttribute = m_readAttributeStatus != 0;
    Mp4RdLogEvent(0x1108, m_readAttributeStatus, 0);
    return 0;
}

// ---- plug callbacks --------------------------------------------------------------------------

UInt32 Mp4MovieReaderFilter::GetVideoReadInfoPtr(BaseList* list, void* owner) {
    return static_cast<Mp4MovieReaderFilter*>(owner)->mp_videoReadInfoList->CopyTo(list);
}

// n counts records, not bytes. The records live in mp_videoRing, so dropping them from the list
// frees no memory; it makes room for later ones and may be what a suspended reader waits for.
UInt32 Mp4MovieReaderFilter::SetVideoReadInfoSize(unsigned long n, void* owner) {
    auto* self = static_cast<Mp4MovieReaderFilter*>(owner);
    if (n > self->mp_videoReadInfoList->GetNum()) return self->Fail(kInvalidArgument, __LINE__);
    if (self->mp_videoReadInfoList->Del(static_cast<UInt32>(n)) != 0) return self->Fail(0x5400100F, __LINE__);
    self->WakeIfDrained();
    return 0;
}

UInt32 Mp4MovieReaderFilter::GetAudioReadInfoPtr(BaseList* list, void* owner) {
    auto* self = static_cast<Mp4MovieReaderFilter*>(owner);
    // The reader's thread may append during the copy, so the copy is made under the same lock as
    // the appends.
    std::lock_guard<sys::Mutex> guard(self->m_audioListLock.m_mutex);
    return self->mp_audioReadInfoList->CopyTo(list);
}

UInt32 Mp4MovieReaderFilter::SetAudioReadInfoSize(unsigned long n, void* owner) {
    auto* self = static_cast<Mp4MovieReaderFilter*>(owner);
    {
        // The lock covers the count check and the removal together, and ends with this block:
        // WakeIfDrained below takes it again to count the records.
        std::lock_guard<sys::Mutex> guard(self->m_audioListLock.m_mutex);
        if (n > self->mp_audioReadInfoList->GetNum()) return self->Fail(kInvalidArgument, __LINE__);
        if (self->mp_audioReadInfoList->Del(static_cast<UInt32>(n)) != 0) return self->Fail(0x54001010, __LINE__);
    }
    self->WakeIfDrained();
    return 0;
}

UInt32 Mp4MovieReaderFilter::GetOutBandParamInfoReadPtr(BaseList* list, void* owner) {
    return static_cast<Mp4MovieReaderFilter*>(owner)->mp_outBandList->CopyTo(list);
}

// An entry of the out-of-band list points to a BaseList of parameter blocks that belongs to the
// filter. This frees the first n of those but leaves the entries in place, so the caller has to
// remove them at once or they point to freed memory.
void Mp4MovieReaderFilter::FreeOutBandEntries(BaseList* list, UInt32 n) {
    for (UInt32 i = 0; i < n; ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        if (list->Get(i, &p, &size) == 0 && p != nullptr) {
            Mp4VideoTrackForReader::FreeParamBlocks(static_cast<BaseList*>(p));
        }
    }
}

UInt32 Mp4MovieReaderFilter::SetOutBandParamInfoReadSize(unsigned long n, void* owner) {
    auto* self = static_cast<Mp4MovieReaderFilter*>(owner);
    if (n > self->mp_outBandList->GetNum()) return self->Fail(kInvalidArgument, __LINE__);
    // Freed before Del, because the list entries are what leads to the blocks.
    FreeOutBandEntries(self->mp_outBandList, static_cast<UInt32>(n));
    if (self->mp_outBandList->Del(static_cast<UInt32>(n)) != 0) return self->Fail(kFreeFailed, __LINE__);
    return 0;
}

UInt32 Mp4MovieReaderFilter::GetMovieStreamReadPtr(BaseList* list, void* owner) {
    auto* self = static_cast<Mp4MovieReaderFilter*>(owner);
    UInt32 r = self->mp_streamList->CopyTo(list);
    // The consumer may have used part of the first piece. That part is cut from the copy and not
    // from mp_streamList, since the cache takes back whole pieces: with a first piece of 2048
    // bytes and 500 consumed, the copy begins 500 bytes in.
    if (r == 0 && self->m_streamHeadConsumed != 0 && list->DelByLen(self->m_streamHeadConsumed) != 0) {
        r = self->Fail(kFreeFailed, __LINE__);
    }
    return r;
}

// Takes back n consumed bytes. Pieces consumed to their end return to the stream cache; what is
// used of the next one is kept in m_streamHeadConsumed. With three pieces of 1000 bytes, 300
// already consumed and n = 1200, rest starts at 1500, the first piece goes back, and 500 becomes
// the new head count.
UInt32 Mp4MovieReaderFilter::SetMovieStreamReadSize(unsigned long n, void* owner) {
    auto* self = static_cast<Mp4MovieReaderFilter*>(owner);
    UInt32 remain = 0, total = 0;
    if (StreamCache::GetRemainSize(&remain, &total) != 0) return self->Fail(0x54001013, __LINE__);
    // total - remain is what the cache has in use; a consumer cannot have finished more than that.
    if (n > total - remain) return self->Fail(kInvalidArgument, __LINE__);
    // Counted from the start of the first listed piece, not from where the consumer last stopped,
    // so that it compares with whole piece sizes. The sum is made in 64 bits to keep it from
    // wrapping.
    UInt64 rest = n + UInt64{self->m_streamHeadConsumed};
    BaseList done(self->m_initParam.streamListSize);
    UInt32 moved = 0;
    const UInt32 count = self->mp_streamList->GetNum();
    while (rest > 0 && moved < count) {
        void* p = nullptr;
        UInt32 size = 0;
        // A piece larger than what is left is only partly consumed and ends the walk; a piece of
        // exactly that size still goes back.
        if (self->mp_streamList->Get(moved, &p, &size) != 0 || size > rest) break;
        done.Add(p, size);
        rest -= size;
        ++moved;
    }
    if (moved > 0 && StreamCache::Free(&done) != 0) {
        self->m_streamHeadConsumed = static_cast<UInt32>(rest);
        return self->Fail(kFreeFailed, __LINE__);
    }
    if (self->mp_streamList->Del(moved) != 0) return self->Fail(0x54001011, __LINE__);
    self->m_streamHeadConsumed = static_cast<UInt32>(rest);
    // Without a returned piece the cache is as full as before, so there is no reason to look
    // whether the reader can go on.
    if (moved > 0) self->WakeIfDrained();
    return 0;
}

// ---- set-up, stop, clear ---------------------------------------------------------------------

Mp4VideoTrackForReader* Mp4MovieReaderFilter::VideoReader() {
    // Null while no video track is chosen, and also between the choice in SelectTracks and the
    // making of the reader in Run, so callers outside Run's success path test the result.
    if (m_videoObject == kAvc) return mp_avcReader;
    if (m_videoObject == kMpeg4) return mp_mpeg4Reader;
    return nullptr;
}

// Sets the pointers to null as well, because Run, Stop, Cancel and the destructor call it in turn
// and a repeated call must find nothing to delete.
void Mp4MovieReaderFilter::DeleteReaders() {
    delete mp_avcReader;
    mp_avcReader = nullptr;
    delete mp_mpeg4Reader;
    mp_mpeg4Reader = nullptr;
    delete mp_aacReader;
    mp_aacReader = nullptr;
}

// Resets the count alone; the array stays allocated for the next movie, and entries beyond the
// count are not to be used.
void Mp4MovieReaderFilter::EmptySampleDesHndlList() { m_sampleDesHndlList.count = 0; }

// Drops a pending attribute, so that a new SetReadAttribute is accepted.
UInt32 Mp4MovieReaderFilter::Ready() {
    m_readAttributeStatus = 0;
    Mp4RdLogEvent(0x1102, 0, 0);
    return 0;
}

// Keeps the last path component as file name and the one above it as folder, with either kind of
// slash. In "\MP_ROOT\AAAAAAAA\BBBBBBBB.CCC" the last separator is character 17 and the one before
// it 8, so the folder is characters 9 to 16 and the file starts at 18. Without a separator the
// whole path is the file name and the folder is empty.
void Mp4MovieReaderFilter::SplitFilePath() {
    const char* path = m_filePath;
    const char* last = nullptr;
    const char* previous = nullptr;
    for (const char* p = path; *p != '\0'; ++p) {
        if (IsSeparator(*p)) {
            previous = last;
            last = p;
        }
    }
    if (last == nullptr) {
        CopyName(m_fileName, path, std::strlen(path));
        CopyName(m_folderName, "", 0);
    } else {
        CopyName(m_fileName, last + 1, std::strlen(last + 1));
        const char* from = previous == nullptr ? path : previous + 1;
        CopyName(m_folderName, from, static_cast<size_t>(last - from));
    }
    // The request takes the open file's handle, so this has to run after the file is opened.
    // ReadStream later changes just the offset.
    m_readRequest = StreamCache::FileRef{m_fileHndl, m_folderName, m_fileName, 0};
}

// Takes the first playable video track and the first playable sound track; a track that fails a
// test is passed over and does not fail the movie. The caller must pass null track pointers, since
// a non-null one means already found. Finding neither still returns 0, and Run decides what that
// means.
UInt32 Mp4MovieReaderFilter::SelectTracks(qmf_Track** p_video, qmf_Track** p_audio, UInt32* p_videoFirst,
                                          UInt32* p_audioFirst) {
    UInt16 count = 0;
    UInt32 r = Mp4libIf::GetTrackCount(m_movieHndl, &count);
    if (r != 0) return Fail(Mp4RdErrCnv(r, 0x54003017), __LINE__);
    UInt64 videoOffset = 0, audioOffset = 0;
    // Track numbers start at 1, so the loop includes count itself.
    for (UInt32 n = 1; n <= count; ++n) {
        qmf_Track* track = nullptr;
        if (Mp4libIf::GetTrackHndl(m_movieHndl, n, &track) != 0) continue;
        if (!PassesMetaItemTest(track)) continue;
        qmf_TrackInfo info{};
        if (Mp4libIf::GetTrackInfo(track, &info) != 0 || info.m_enabled != 1) continue;
        UInt32 descriptions = 0;
        qmf_SampleEntry* description = nullptr;
        UInt32 handler = 0;
        if (Mp4libIf::GetSampleDesCount(track, &descriptions) != 0 || descriptions == 0) continue;
        // A track is judged by its first sample description; further ones are not looked at here.
        if (Mp4libIf::GetSampleDesHndl(track, 1, &description) != 0) continue;
        if (Mp4libIf::GetMediaHandlerType(track, &handler) != 0) continue;
        qmf_SampleInfo first{};
        if (handler == qmf_Fourcc("vide") && *p_video == nullptr) {
            qmf_VideoSampleDesParam visual{};
            if (Mp4libIf::GetVisualSampleDes(description, &visual) != 0) continue;
            UInt32 object = kNone;
            if (visual.m_entryType == qmf_Fourcc("avc1")) {
                UInt8 config[4] = {};
                UInt32 sps = 0, pps = 0;
                if (Mp4libIf::GetAVCConfig(description, config, &sps, &pps) != 0) continue;
                const bool compatible = config[1] == 0 || config[1] == 0x40;
                // In H.264 terms, 77 is Main profile and 30 and 40 are levels 3 and 4; another
                // combination leaves object at kNone and the track is passed over.
                if (config[0] == 77 && compatible && (config[2] == 30 || config[2] == 40)) object = kAvc;
            } else if (visual.m_entryType == qmf_Fourcc("mp4v")) {
                qmf_DecoderConfig decoder{};
                if (Mp4libIf::GetDecoderConfigDes(description, &decoder) != 0) continue;
                // 0x20 is the MPEG-4 systems code for MPEG-4 Visual; the sound branch below tests
                // for 0x40, MPEG-4 Audio.
                if (decoder.m_objectTypeIndication == 0x20) object = kMpeg4;
            }
            if (object == kNone || IsExternal(visual.mp_dataRef)) continue;
            // Sample 1 gives two things: its duration goes to the caller, and its file offset
            // decides below which track is read first. The outputs are set after the last test, so
            // a track that fails leaves them untouched.
            if (Mp4libIf::GetSampleInfo(track, 1, 0, &first) != 0) continue;
            *p_video = track;
            *p_videoFirst = first.m_duration;
            videoOffset = first.m_offset;
            m_videoObject = object;
        } else if (handler == qmf_Fourcc("soun") && *p_audio == nullptr) {
            // A sound track passed over below leaves the movie without sound: said so.
            m_refusedAudio = kNotSupported;
            qmf_AudioSampleDesParam audio{};
            qmf_DecoderConfig decoder{};
            if (Mp4libIf::GetAudioSampleDes(description, &audio) != 0) continue;
            // The rate is a 16.16 fixed-point number with the hertz in the upper half: 0xBB800000
            // gives 48000.
            const UInt32 rate = audio.m_sampleRate >> 16;
            if (audio.m_entryType != qmf_Fourcc("mp4a") || (rate != 24000 && rate != 48000) || audio.m_channelCount > 2) {
                continue;
            }
            if (Mp4libIf::GetDecoderConfigDes(description, &decoder) != 0 || decoder.m_objectTypeIndication != 0x40) {
                continue;
            }
            if (IsExternal(audio.mp_dataRef)) continue;
            if (Mp4libIf::GetSampleInfo(track, 1, 0, &first) != 0) continue;
            *p_audio = track;
            // Clears a refusal left by an earlier sound track. Later sound tracks no longer enter
            // this branch, so the refusal stays cleared here.
            m_refusedAudio = 0;
            *p_audioFirst = first.m_duration;
            audioOffset = first.m_offset;
            m_audioObject = kAac;
        }
    }
    if (*p_audio == nullptr) mb_isVideoFirst = false;
    if (*p_video == nullptr) mb_isVideoFirst = true;
    // Fixes the order of the two reads in ReadMovie by where the tracks begin in the file: a first
    // picture at 4096 and a first audio frame at 90000 mean video first in each turn.
    if (*p_audio != nullptr && *p_video != nullptr) mb_isVideoFirst = videoOffset < audioOffset;
    return 0;
}

// Needs the file already open in mp_localCache, through which the library reads it. The profile is
// read before the movie resource because the brand decides whether the file is accepted and how
// its samples count, as frames or fields. Closing after a failure is left to the caller.
UInt32 Mp4MovieReaderFilter::SetAndCheckMovie(qmf_Track** p_video, qmf_Track** p_audio, UInt32* p_videoFirst,
                                              UInt32* p_audioFirst) {
    UInt32 r = Mp4libIf::NewMovieWithFileDes(mp_localCache, &m_movieHndl);
    if (r != 0) return Fail(Mp4RdErrCnv(r, 0x5400301A), __LINE__);
    UInt8 isJvmb = 0, isSelf = 0;
    UInt32 fileProfile = 0, video[10] = {}, audio[8] = {};
    r = Mp4libIf::GetMovieProfileInfoForPlay(m_movieHndl, &isJvmb, &isSelf, &fileProfile, video, audio);
    if (r != 0) return Fail(Mp4RdErrCnv(r, 0x5400301D), __LINE__);
    mb_isJvmbCompatible = isJvmb != 0;
    mb_isSelfRecord = isSelf != 0;
    // A file with the camera's brand must also carry file profile 0; for other files the profile
    // number is not looked at.
    if (mb_isJvmbCompatible && fileProfile != 0) return Fail(kNotSupported, __LINE__);
    // The video profile entry: track ID, codec, profile and level, attribute flags, average
    // bit rate, maximum bit rate, two frame rates, visual size, pixel aspect. The attribute
    // flags' bit 3 says that each sample is a field; the writer sets it for an interlaced
    // recording. A file without the camera's brand says nothing (2).
    if (mb_isJvmbCompatible) m_frameFieldType = (video[kProfileAttributeFlags] & kProfileFieldSamples) != 0 ? 1 : 0;
    // Used when a video PI is made: with the picture size it tells the two camera modes from the
    // rest.
    m_videoAverageBitrate = video[kProfileAverageBitrate];
    UInt32 status = 0;
    r = Mp4libIf::ReadMovieRes(m_movieHndl, &status);
    if (r != 0) return Fail(Mp4RdErrCnv(r, 0x5400301B), __LINE__);
    r = Mp4libIf::GetMovieTimeScale(m_movieHndl, &m_movieTimeScale);
    if (r != 0) return Fail(Mp4RdErrCnv(r, 0x5400301E), __LINE__);
    // Later times are converted from this scale, and a scale of 0 has no meaning there.
    if (m_movieTimeScale == 0) return Fail(kNotSupported, __LINE__);
    r = Mp4libIf::GetMovieDuration(m_movieHndl, &m_movieDuration);
    if (r != 0) return Fail(Mp4RdErrCnv(r, 0x54003025), __LINE__);
    r = SelectTracks(p_video, p_audio, p_videoFirst, p_audioFirst);
    if (r != 0) return r;
    Mp4RdPutDbg("*********** PARAM by SetAndCheckMovie ****************", __LINE__);
    Mp4RdPutDbgDec("movieTimeScale        :", m_movieTimeScale, __LINE__);
    Mp4RdPutDbgDec("frameFieldType        :", m_frameFieldType, __LINE__);
    Mp4RdPutDbgDec("mainVideoFirstDuration:", *p_videoFirst, __LINE__);
    Mp4RdPutDbgDec("mainAudioFirstDuration:", *p_audioFirst, __LINE__);
    return 0;
}

// Looks up the audio sample that goes with the video's start, so the video has to be positioned
// first. A movie without an AAC reader succeeds with nothing done.
UInt32 Mp4MovieReaderFilter::StartAudio(UInt32 videoStartPtm) {
    if (m_audioObject != kAac || mp_aacReader == nullptr) return 0;
    UInt32 startSample = 0, startPtm = 0;
    // The AAC times are lifted as the AVC decoding times are; MPEG-4 times are not.
    const UInt32 lift = m_videoObject == kAvc ? kAvcPtsOffset : 0;
    const UInt32 r = mp_aacReader->SetPlayStart(m_codingType, videoStartPtm, lift, &startSample, &startPtm);
    // A start behind the last audio frame is no failure: the pictures play on, and ReadMovie fills
    // the time with audio PIs that have no frames.
    if (r == Mp4AacAudioTrackForReader::kStartPastAudio) {
        mb_isAudioEnd = true;
        return 0;
    }
    if (r != 0) return r;
    mb_isAudioEnd = false;
    return 0;
}

// Starts playback of a file from the beginning of set-up: resets the state, opens the file,
// chooses tracks, builds the readers, positions video and then audio, and last derives the marks
// at which reading pauses. The steps share r: once it is nonzero the later ones are skipped and
// the local cache is closed at the end.
UInt32 Mp4MovieReaderFilter::Run() {
    m_frameFieldType = 2;
    m_audioObject = m_videoObject = kNone;
    m_fileHndl = 0;
    mb_isJvmbCompatible = mb_isSelfRecord = false;
    m_refusedAudio = 0;
    m_videoAverageBitrate = m_movieTimeScale = m_movieDuration = m_audioScaleFactor = 0;
    mb_isVideoFirst = true;
    // What an earlier movie left goes first, since the new one uses the same movie handle, local
    // cache and reader pointers.
    CloseMovie();
    DeleteReaders();
    EmptySampleDesHndlList();
    mb_isVideoEnd = mb_isAudioEnd = false;
    m_readStep = m_restartStep = 0;
    m_vPiMediaTimeOffset = 0;
    mb_isCacheFull = false;
    m_readAttributeStatus = 0;

    MoviePlayEtc* etc = m_initParam.p_playEtc;
    RsmInfo resume{};
    if (m_resumePlay == 1 && etc != nullptr) {
        etc->GetResumeInfo(&resume);
        char folder[9] = {}, file[13] = {};
        // Resume play ignores the attribute's path and rebuilds it from the resume record. The
        // names there have fixed lengths of 8 and 12 bytes without a terminator, so the zeroed
        // arrays are one byte longer.
        std::memcpy(folder, resume.bytes + 12, 8);
        std::memcpy(file, resume.bytes + 20, 12);
        char path[64] = {};
        std::snprintf(path, sizeof path, "\\MP_ROOT\\%s\\%s", folder, file);
        CopyName(m_filePath, path, std::strlen(path));
        // The file name of a path built so: characters 18-23 and 24-29 (from 0), the first two
        // of each six as a 16-bit value and the next four as a 32-bit one, big-endian.
        auto c = [this](UInt32 i) { return static_cast<UInt32>(static_cast<UInt8>(m_filePath[i])); };
        for (UInt32 from : {18u, 24u}) {
            Mp4RdLogEvent(from == 18 ? 0x110F : 0x1110, (c(from) << 8) | c(from + 1),
                          (c(from + 2) << 24) | (c(from + 3) << 16) | (c(from + 4) << 8) | c(from + 5));
        }
    }
    UInt32 r = mp_localCache->Open(mp_dfs, m_filePath, 1, &m_fileHndl);
    if (r != 0) return Fail(Mp4RdErrCnv(r, 0x54003001), __LINE__);
    // Kept apart from m_filePath, which the next SetReadAttribute overwrites; PauseRelease
    // compares the two to see whether the same file is meant.
    std::memcpy(m_openPath, m_filePath, kPathChars);
    SplitFilePath();
    // A fresh start writes a resume record that points to the beginning. Its layout, used here, in
    // Reposition and in MakeVideoPi: format in byte 0, sync sample number at 4, media time at 8,
    // folder at 12 (8 bytes), file at 20 (12 bytes). Here the sample is 1 and the media time 0.
    if (m_resumePlay != 1 && etc != nullptr) {
        RsmInfo start{};
        start.bytes[0] = mp4rsm::kFormatMp4;
        const UInt32 one = 1;
        std::memcpy(start.bytes + 4, &one, 4);
        std::memcpy(start.bytes + 12, m_folderName, 8);
        std::memcpy(start.bytes + 20, m_fileName, 12);
        etc->SetResumeInfo(&start);
    }
    qmf_Track* videoTrack = nullptr;
    qmf_Track* audioTrack = nullptr;
    UInt32 videoFirst = 0, audioFirst = 0;
    r = SetAndCheckMovie(&videoTrack, &audioTrack, &videoFirst, &audioFirst);
    // Video is a must, sound is not: a movie with sound alone is refused.
    if (r == 0 && videoTrack == nullptr) r = Fail(kNotSupported, __LINE__);
    if (r == 0) {
        // The reader writes into this filter's ring and lists, so they outlive it, and records
        // already listed stay readable after the reader is deleted.
        const Mp4VideoRecordRing ring{mp_videoReadInfoList, mp_videoRing, m_initParam.videoInfoListSize,
                                      &m_sampleDesHndlList, mp_outBandList};
        if (m_videoObject == kAvc) {
            mp_avcReader = new Mp4AvcVideoTrackForReader(videoTrack, mb_isJvmbCompatible, mb_isVideoFirst,
                                                         m_frameFieldType, m_movieTimeScale, ring);
        } else {
            mp_mpeg4Reader = new Mp4Mpeg4VideoTrackForReader(videoTrack, mb_isJvmbCompatible, mb_isVideoFirst,
                                                             m_frameFieldType, m_movieTimeScale, ring);
        }
        r = VideoReader()->Init();
    }
    if (r == 0 && m_audioObject == kAac) {
        const Mp4AudioRecordRing ring{mp_audioReadInfoList, mp_audioRing, m_initParam.audioInfoListSize,
                                      &m_audioListLock};
        mp_aacReader = new Mp4AacAudioTrackForReader(audioTrack, mb_isJvmbCompatible, m_movieTimeScale, ring);
        r = mp_aacReader->Init();
        if (r == kNotSupported) {
            // Played without sound, as the refusal says: the owner asks for it.
            m_refusedAudio = r;
            r = 0;
            m_audioObject = kNone;
            delete mp_aacReader;
            mp_aacReader = nullptr;
        } else if (r == 0 && mp_aacReader->MediaTimeScale() == 0) {
            r = Fail(kNoReader, __LINE__);
        } else if (r == 0) {
            // The length of one audio frame in the movie's time scale: 1024 at 48000 becomes 1920
            // in a movie scale of 90000.
            const UInt32 cr = Mp4libIf::ConvertTimeScale(mp_aacReader->FirstSampleDuration(),
                                                         mp_aacReader->MediaTimeScale(), m_movieTimeScale,
                                                         &m_audioScaleFactor);
            if (cr != 0) r = Fail(Mp4RdErrCnv(cr, kTimeConversion), __LINE__);
            Mp4RdPutDbg("*********** Scale Factor ****************", __LINE__);
            Mp4RdPutDbgDec("audioScaleFactor        :", m_audioScaleFactor, __LINE__);
        }
    }
    if (r == 0 && m_audioObject == kAac) {
        // The empty edit at the head of one track is checked against the first sample of the
        // other; the audio reader's turn comes below with the roles exchanged.
        r = VideoReader()->CheckInitialEmpty(mp_aacReader->MediaTimeScale(), mp_aacReader->FirstSampleDuration());
    }
    UInt32 sync = 0, videoPtm = 0;
    if (r == 0) {
        UInt64 start = m_startOffset;
        if (m_resumePlay == 1) {
            // The resume record's media time in the video's time scale, as a 90 kHz start.
            UInt32 mediaTime = 0, t90 = 0;
            std::memcpy(&mediaTime, resume.bytes + 8, 4);
            // The resume time replaces m_startOffset only when the conversion succeeds; otherwise
            // the attribute's start stands.
            if (Mp4libIf::ConvertTimeScale(mediaTime, VideoReader()->MediaTimeScale(), k90kHz, &t90) == 0) start = t90;
        }
        r = VideoReader()->SetPlayStart(m_skipDuration, m_codingType, start, mb_lastFullFrame, &sync, &videoPtm);
    }
    if (r == 0 && m_audioObject == kAac) {
        // The audio start is looked up from videoPtm, the time the video really starts at after
        // seeking, and not from the time asked for.
        r = mp_aacReader->CheckInitialEmpty(VideoReader()->MediaTimeScale(), VideoReader()->FirstSampleDuration());
        if (r == 0) r = StartAudio(videoPtm);
    }
    if (r == 0) {
        // At most a second of video records beyond the mark, and two seconds of audio frames.
        const UInt32 perSecond = VideoReader()->MediaTimeScale() / VideoReader()->FirstSampleDuration();
        // With a time scale of 30000 and samples of 1001, perSecond is 29, so a list of 300 gets
        // the mark 300 - 29 - 2 = 269. A list of 31 or fewer gets 1, because the unsigned
        // subtraction would otherwise reach 0 or wrap.
        m_initParam.videoInfoListOver =
            m_initParam.videoInfoListSize > perSecond + 2 ? m_initParam.videoInfoListSize - perSecond - 2 : 1;
        if (m_audioObject == kAac) {
            // At 48000 Hz this is 96000 / 1024 = 93, plus 1: 94 records kept free, so a list of
            // 400 gets the mark 306.
            const UInt32 frames = mp_aacReader->MediaTimeScale() * 2 / kSamplesPerAacFrame + 1;
            m_initParam.audioInfoListOver =
                m_initParam.audioInfoListSize > frames ? m_initParam.audioInfoListSize - frames : 1;
        } else {
            // Without sound the list receives just the few marker records of each turn, so no
            // block of frames needs room kept for it.
            m_initParam.audioInfoListOver = m_initParam.audioInfoListSize;
        }
        Mp4RdPutDbg("*********** ReadInfo Threshold *********************", __LINE__);
        Mp4RdPutDbgDec("videoReadInfoListOverflowThreshold ", m_initParam.videoInfoListOver, __LINE__);
        Mp4RdPutDbgDec("audioReadInfoListOverflowThreshold ", m_initParam.audioInfoListOver, __LINE__);
        Mp4RdLogEvent(0x1104, 0, 0);
        return 0;
    }
    Mp4RdPutErr(kMp4RdLevelFilter, r, kSource, __LINE__);
    mp_localCache->Close();
    return r;
}

// Can be called with nothing open and then returns 0. The movie goes before the local cache,
// because it was made on top of it.
UInt32 Mp4MovieReaderFilter::CloseMovie() {
    UInt32 result = 0;
    if (m_movieHndl != nullptr) {
        const UInt32 r = Mp4libIf::DeleteMovie(m_movieHndl);
        // Cleared before the result is looked at, so a failed delete is not tried again on the
        // same handle.
        m_movieHndl = nullptr;
        if (r != 0) return Fail(Mp4RdErrCnv(r, 0x54001020), __LINE__);
    }
    if (mp_localCache->IsOpen()) {
        const UInt32 r = mp_localCache->Close();
        if (r != 0) result = Fail(Mp4RdErrCnv(r, 0x54004001), __LINE__);
    }
    return result;
}

// Closes the movie and forgets its tracks, but leaves the queued records and stream pieces alone;
// emptying those is Clear's work. A close error is reported under one code, whatever its cause.
UInt32 Mp4MovieReaderFilter::Stop() {
    m_readAttributeStatus = 0;
    const UInt32 r = CloseMovie();
    EmptySampleDesHndlList();
    DeleteReaders();
    m_videoObject = m_audioObject = kNone;
    Mp4RdLogEvent(0x1105, 0, 0);
    return r != 0 ? 0x54004003 : 0;
}

// Does the same as Stop, except that a close error is logged and not returned.
UInt32 Mp4MovieReaderFilter::Cancel() {
    m_readAttributeStatus = 0;
    CloseMovie();
    EmptySampleDesHndlList();
    DeleteReaders();
    m_videoObject = m_audioObject = kNone;
    Mp4RdLogEvent(0x111A, 0, 0);
    return 0;
}

// Empties what is queued for the consumers. It carries on after an error and returns the first
// one, so that one failing list does not keep the others full. Pieces go back to the cache before
// their list is cleared, since the list is where their addresses are kept.
UInt32 Mp4MovieReaderFilter::Clear() {
    UInt32 result = 0;
    if (mp_streamList->GetNum() > 0 && StreamCache::Free(mp_streamList) != 0) result = Fail(0x5400101F, __LINE__);
    if (mp_streamList->Clear() != 0 && result == 0) result = Fail(0x5400100B, __LINE__);
    // The count belonged to the first piece, which is gone; kept, it would cut good bytes from the
    // next one.
    m_streamHeadConsumed = 0;
    if (mp_videoReadInfoList->Clear() != 0 && result == 0) result = Fail(0x5400100C, __LINE__);
    {
        std::lock_guard<sys::Mutex> guard(m_audioListLock.m_mutex);
        if (mp_audioReadInfoList->Clear() != 0 && result == 0) result = Fail(0x5400100D, __LINE__);
    }
    FreeOutBandEntries(mp_outBandList, mp_outBandList->GetNum());
    if (mp_outBandList->Clear() != 0 && result == 0) result = Fail(kFreeFailed, __LINE__);
    m_vPiMediaTimeOffset = 0;
    // A turn stopped by a full cache cannot be resumed once its records are dropped, so the next
    // turn makes new ones.
    m_restartStep = 0;
    Mp4RdLogEvent(0x110C, 0, 0);
    return result;
}

// Moves within the open file, keeping the movie and the readers. The order matters: the resume
// position is given to the video reader first, then the video is positioned, and the audio follows
// from the time the video arrived at.
UInt32 Mp4MovieReaderFilter::Reposition(bool change) {
    Mp4VideoTrackForReader* video = VideoReader();
    if (video == nullptr) return Fail(kNoReader, __LINE__);
    // The picture last shown (the play-etc manager's resume record) is where a change
    // moves from; a new attribute seeks its start time.
    if (m_initParam.p_playEtc != nullptr) {
        RsmInfo resume{};
        m_initParam.p_playEtc->GetResumeInfo(&resume);
        UInt32 sync = 0, mediaTime = 0;
        std::memcpy(&sync, resume.bytes + 4, 4);
        std::memcpy(&mediaTime, resume.bytes + 8, 4);
        Mp4RdPutDbg("*********** ResumeInfo in PauseRelease ****************", __LINE__);
        Mp4RdPutDbgDec("vSyncSampleNo       ", sync, __LINE__);
        Mp4RdPutDbgDec("vSyncPtm(MediaTime) ", mediaTime, __LINE__);
        // Sample numbers start at 1, so 0 means the record names no picture, and the reader keeps
        // the position it has.
        if (sync != 0) video->SetResumePosition(&resume);
    }
    UInt32 sync = 0, ptm = 0;
    UInt32 r = change ? video->ChgPlayStart(m_skipDuration, m_codingType, m_skipOffset, mb_lastFullFrame, &sync, &ptm)
                      : video->SetPlayStart(m_skipDuration, m_codingType, m_startOffset, mb_lastFullFrame, &sync, &ptm);
    if (r != 0) return r;
    // Lets the End PIs be sent again: playback that had reached the end can go on from an earlier
    // place.
    mb_isVideoEnd = false;
    r = StartAudio(ptm);
    if (r != 0) return r;
    EmptySampleDesHndlList();
    m_readAttributeStatus = 0;
    return 0;
}

// Acts on the attribute set while paused. Status 1 with another file stops and runs anew; status 1
// with the open file seeks; status 2 changes speed or position from the picture last shown; status
// 0 just goes on reading.
UInt32 Mp4MovieReaderFilter::PauseRelease() {
    UInt32 result = 0;
    if (m_readAttributeStatus == 1) {
        char current[3 * kPathChars] = {};
        std::snprintf(current, sizeof current, "\\MP_ROOT\\%s\\%s", m_folderName, m_fileName);
        // The open file may be named in two ways, by the path it was opened with or by its folder
        // and file under \MP_ROOT. The new path has to differ from both, ignoring case, to count
        // as another file.
        if (strcasecmp(current, m_filePath) != 0 && strcasecmp(m_openPath, m_filePath) != 0) {
            char next[kPathChars] = {};
            std::memcpy(next, m_filePath, kPathChars);
            Stop();
            std::memcpy(m_filePath, next, kPathChars);
            result = Run();
        } else {
            result = Reposition(false);
        }
    } else if (m_readAttributeStatus == 2) {
        result = Reposition(true);
    }
    // Cleared whatever the result, so a failed attribute is not tried again at the next release
    // and a new one can be set.
    m_readAttributeStatus = 0;
    Mp4RdLogEvent(0x1106, result, 0);
    return result;
}

// The full-cache flag has done its work once the filter is suspended. Left set, it would make
// CheckNeedToSuspend ask for a suspend again right after the resume. m_restartStep stays, as the
// stopped turn is still to be finished.
UInt32 Mp4MovieReaderFilter::Suspend() {
    const UInt32 r = BaseMovieReaderFilter::Suspend();
    mb_isCacheFull = false;
    return r;
}

// Called by the consumers' callbacks after they took entries away. It ends the reader's wait when
// video records, audio records and cache use are all at or below their lower marks, so that
// reading goes on without waiting for the next regular look.
void Mp4MovieReaderFilter::WakeIfDrained() {
    // The caller's change to the lists comes before the look at the flag (the reader sets the
    // flag before it looks at the lists).
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // A false flag means that the reader is not held back by full lists, so there is no wait to
    // cut.
    if (!mb_wakeWhenDrained) return;
    if (mp_videoReadInfoList->GetNum() > m_initParam.videoInfoListUnder) return;
    if (AudioReadInfoCount() > m_initParam.audioInfoListUnder) return;
    UInt32 remain = 0, total = 0;
    if (StreamCache::GetRemainSize(&remain, &total) != 0 || total - remain > m_initParam.bufferUnder) return;
    CutCommandWait();
}

// ---- suspend and resume ----------------------------------------------------------------------

UInt32 Mp4MovieReaderFilter::UsedPiEntries(BaseOutputPlug* plug, BaseList* list, UInt32 size, UInt32 failure,
                                           UInt32* p_used) {
    // The plug lists its free entries for writing, and the rest of the configured size must be in
    // use: size 8 with 6 free gives 2. The list is refilled by this, so MakeVideoPi and
    // MakeAudioPi fetch their entries again at index 0.
    list->Clear();
    if (plug->GetWritePointer(list) != 0) return Fail(failure, __LINE__);
    const UInt32 free = list->GetNum();
    *p_used = size > free ? size - free : 0;
    return 0;
}

// Tells whether reading must pause and why. The tests run in the order 7, 1, 4, 5, 6, 2, 3 and the
// first that holds ends them, so the logged reason is the first one found and others may hold as
// well.
UInt32 Mp4MovieReaderFilter::CheckNeedToSuspend(bool* pb_need) {
    *pb_need = false;
    // Set before the lists are looked at: a consumer that empties them meanwhile leaves its
    // cut for the wait to come (WakeIfDrained), rather than finding no one to wake.
    mb_wakeWhenDrained = true;
    UInt32 reason = 0, used = 0;
    UInt32 remain = 0, total = 0;
    // Set by ReadMovie when a read found no room. It comes first because the byte count may still
    // lie below the mark when the cache refuses a read.
    if (mb_isCacheFull) {
        reason = 7;
        Mp4RdPutDbg("StreamCache BufferFull or MemoryCellFull : ", __LINE__);
    }
    if (reason == 0) {
        if (StreamCache::GetRemainSize(&remain, &total) != 0) return Fail(0x54001006, __LINE__);
        used = total - remain;
        if (used >= m_initParam.bufferOver) reason = 1;
    }
    UInt32 piUsed = 0;
    if (reason == 0) {
        const UInt32 r = UsedPiEntries(mp_videoPiPlug, mp_videoPiList, m_initParam.vpiListSize, 0x54001004, &piUsed);
        if (r != 0) return r;
        // Reading goes on only with two entries free, the most a turn can write: a stream PI and
        // the End PI, or an Error PI and the End PI. The audio PIs follow the same rule.
        if (piUsed >= m_initParam.vpiListSize - 1) reason = 4;
    }
    if (reason == 0) {
        const UInt32 r = UsedPiEntries(mp_audioPiPlug, mp_audioPiList, m_initParam.apiListSize, 0x54001005, &piUsed);
        if (r != 0) return r;
        if (piUsed >= m_initParam.apiListSize - 1) reason = 5;
    }
    if (reason == 0 && mp_streamList->GetNum() + 2 >= m_initParam.streamListSize) reason = 6;
    if (reason == 0 && mp_videoReadInfoList->GetNum() >= m_initParam.videoInfoListOver) reason = 2;
    if (reason == 0 && AudioReadInfoCount() >= m_initParam.audioInfoListOver) reason = 3;
    // No wait will follow, so the consumers need not cut one.
    if (reason == 0) mb_wakeWhenDrained = false;
    if (reason != 0) {
        *pb_need = true;
        m_lastSuspendReason = reason;
        ++m_suspendCount;
        Mp4RdPutDbgDec("####### Need To Suspend", reason, __LINE__);
        Mp4RdLogEvent(0x110D, reason, used);
    }
    return 0;
}

// Tells whether a paused reader may go on: everything must have drained, whereas one full place is
// enough to pause. The lower marks differ from the ones for pausing, which keeps the reader from
// switching at each small change. An error return leaves *pb_need true.
UInt32 Mp4MovieReaderFilter::CheckNeedToResume(bool* pb_need) {
    *pb_need = true;
    UInt32 remain = 0, total = 0;
    if (StreamCache::GetRemainSize(&remain, &total) != 0) return Fail(0x54001006, __LINE__);
    bool need = total - remain <= m_initParam.bufferUnder;
    if (need) need = mp_videoReadInfoList->GetNum() <= m_initParam.videoInfoListUnder;
    if (need) need = AudioReadInfoCount() <= m_initParam.audioInfoListUnder;
    UInt32 used = 0;
    if (need) {
        const UInt32 r = UsedPiEntries(mp_videoPiPlug, mp_videoPiList, m_initParam.vpiListSize, 0x54001004, &used);
        if (r != 0) return r;
        need = used <= m_initParam.vpiListUnder;
    }
    if (need) {
        const UInt32 r = UsedPiEntries(mp_audioPiPlug, mp_audioPiList, m_initParam.apiListSize, 0x54001005, &used);
        if (r != 0) return r;
        need = used <= m_initParam.apiListUnder;
    }
    // The exact opposite of the suspend test for this list, which has no lower mark of its own.
    if (need) need = mp_streamList->GetNum() + 2 < m_initParam.streamListSize;
    *pb_need = need;
    if (need) {
        mb_wakeWhenDrained = false;
        ++m_resumeCount;
        Mp4RdPutDbg("####### Need To Resume", __LINE__);
        Mp4RdLogEvent(0x110E, 0, 0);
    }
    return 0;
}

// ---- the read turn ---------------------------------------------------------------------------

UInt32 Mp4MovieReaderFilter::ReadStream(UInt32 offset, UInt32 size, bool* pb_eof) {
    *pb_eof = false;
    // A unit can have nothing to read for one track, such as audio that is already past the bound.
    // That is a success with nothing added.
    if (size == 0) {
        Mp4RdPutDbg("******** ReadSize = 0 !!!!!! ***********", __LINE__);
        return 0;
    }
    // bufferOver is the fill at which reading pauses, so a single request above it is refused as
    // not playable.
    if (size > m_initParam.bufferOver) return Fail(kNotSupported, __LINE__);
    m_readRequest.offset = offset;
    mp_readPieces->Clear();
    UInt32 done = 0;
    const UInt32 r = StreamCache::Read(mp_dfs, &m_readRequest, size, 0, 1, 512, mp_readPieces, &done);
    // What was read so far goes back, so that the stream list holds a range wholly or not at all,
    // and the same range can be asked for again after the suspend.
    if (r == StreamCache::E_BUFFER_FULL || r == StreamCache::E_CELL_MAX) {
        Mp4RdPutDbg(" ################# CELL MAX or BUFFER FULL!!! Go To Suspend ", __LINE__);
        if (mp_readPieces->GetNum() > 0) StreamCache::Free(mp_readPieces);
        mp_readPieces->Clear();
        return kCacheFull;
    }
    if (r != 0) {
        if (mp_readPieces->GetNum() > 0) StreamCache::Free(mp_readPieces);
        return Fail(Mp4RdErrCnv(r, kNotSupported), __LINE__);
    }
    // Fewer bytes than the records promise means the file is shorter than its tables say. The flag
    // tells the caller that the end was met, and the turn fails as well.
    if (done < size) {
        Mp4RdPutDbg("################# READ CACHE END OF FILE !! ", __LINE__);
        Mp4RdPutDbgDec(" readSize         ", size, __LINE__);
        Mp4RdPutDbgDec(" readCompleteSize ", done, __LINE__);
        *pb_eof = true;
        if (mp_readPieces->GetNum() > 0) StreamCache::Free(mp_readPieces);
        mp_readPieces->Clear();
        return Fail(kNotSupported, __LINE__);
    }
    // The pieces go to the stream list in file order, and with that the duty to free them passes
    // to SetMovieStreamReadSize or Clear.
    const UInt32 n = mp_readPieces->GetNum();
    for (UInt32 i = 0; i < n; ++i) {
        void* p = nullptr;
        UInt32 length = 0;
        UInt32 fail = 0;
        if (mp_readPieces->Get(i, &p, &length) != 0) fail = 0x54001019;
        else if (mp_streamList->Add(p, length) != 0) fail = 0x5400100E;
        if (fail != 0) {
            // The pieces already listed stay for the demultiplexer; the rest go back.
            BaseList rest(n);
            // Starts at the piece that failed, i, because pieces 0 to i - 1 are already in the
            // stream list and must not be freed twice.
            for (UInt32 k = i; k < n; ++k) {
                if (mp_readPieces->Get(k, &p, &length) == 0) rest.Add(p, length);
            }
            StreamCache::Free(&rest);
            mp_readPieces->Clear();
            return Fail(fail, __LINE__);
        }
    }
    Mp4RdPutDbg("******** PARAM of ReadStream ***********", __LINE__);
    Mp4RdPutDbgDec(" ReadStream. listCount ", mp_streamList->GetNum(), __LINE__);
    Mp4RdPutDbgDec(" ReadStream. size      ", size, __LINE__);
    // Cleared without a Free: the pieces now belong to the stream list.
    mp_readPieces->Clear();
    return 0;
}

// Times come in the movie's scale and PIs want 90 kHz: 1200 in a scale of 600 becomes 180000. An
// equal scale skips the library call.
UInt32 Mp4MovieReaderFilter::To90k(UInt32 movieTime, UInt32* p_90k) {
    if (m_movieTimeScale == k90kHz) {
        *p_90k = movieTime;
        return 0;
    }
    const UInt32 r = Mp4libIf::ConvertTimeScale(movieTime, m_movieTimeScale, k90kHz, p_90k);
    return r == 0 ? 0 : Fail(Mp4RdErrCnv(r, kTimeConversion), __LINE__);
}

// Writes a marker record for a movie without an AAC reader, which otherwise makes these records
// itself. The list holds the slot's address and not a copy, so the record lives in the ring, and
// the lock covers filling and listing it together.
UInt32 Mp4MovieReaderFilter::AppendAudioMarker(UInt32 kind, UInt8 infoType) {
    std::lock_guard<sys::Mutex> guard(m_audioListLock.m_mutex);
    Mp4AudioReadInfo* slot = &mp_audioRing[m_audioRingWrite];
    std::memset(slot, 0, sizeof *slot);
    slot->readInfoKind = kind;
    slot->info.infoType = infoType;
    if (mp_audioReadInfoList->Add(slot, sizeof *slot) != 0) return 0x5400101D;
    // Moves on only after the record is listed, so a failed Add uses the same slot next time;
    // after the last slot it goes back to 0.
    m_audioRingWrite = m_audioRingWrite + 1 == m_initParam.audioInfoListSize ? 0 : m_audioRingWrite + 1;
    return 0;
}

// Does one read turn. First the records of the unit are made, then its bytes are read, and the PIs
// come only after the reads succeeded, so that no PI announces data that is not there. Success
// ends both record lists with an interleave-end record. A full cache keeps the records and repeats
// the reads in the next call; another error sends Error and End PIs and sets *pb_readEnd.
UInt32 Mp4MovieReaderFilter::ReadMovie(bool* pb_readEnd, Int32* p_readPerformance) {
    *pb_readEnd = false;
    *p_readPerformance = -2;
    m_readStep = 0;
    // A nonzero step, 1 or 2, says which read of the last turn stopped for want of room.
    const bool restart = m_restartStep > 0;
    if (restart) {
        Mp4RdPutDbgDec("ReadMovie() Cache Full Restart : ", m_restartStep, __LINE__);
        Mp4RdLogEvent(0x1107, 257, m_restartStep);
    }
    UInt32 vOffset = 0, vSize = 0, vStart = 0, vEnd = 0, vPiOffset = 0;
    bool needVpi = false, videoEnd = false;
    UInt32 aOffset = 0, aSize = 0, aStart = 0, aEnd = 0;
    bool needApi = false, audioEnd = false, audioMade = false;
    UInt32 videoPiCount = 0, audioPiCount = 0;
    UInt32 u = 0;
    Mp4VideoTrackForReader* video = VideoReader();
    if (video == nullptr || video->MediaTimeScale() == 0) u = Fail(kNoReader, __LINE__);

    UInt32 interleaveBase = 0;
    if (u == 0) {
        if (restart) {
            Mp4RdPutDbg("ReadMovie() Cache Full Restart :Skip MakeVideoReadInfo ", __LINE__);
            Mp4RdLogEvent(0x1107, 258, 0);
            // The records of this unit are already listed from the stopped turn. Making them again
            // would list them twice and move the reader on, so the reader's stored results are
            // taken instead.
            vOffset = video->LastStreamOffset();
            vSize = video->LastStreamSize();
            needVpi = video->LastNeedVpi();
            videoEnd = video->LastVideoEnd();
            vStart = video->StartMovieTimePtm();
            vEnd = video->EndMovieTimePtm();
            vPiOffset = video->PiMediaTimeOffset();
        } else {
            // Forwards, the PI's media time is where the reader stands before the unit is made;
            // backwards it is where the reader stands afterwards. The member keeps the value over
            // a cache-full restart, which skips these lines.
            if (m_skipDuration >= 0) m_vPiMediaTimeOffset = video->MediaTimeOffset();
            u = video->MakeVideoReadInfo(&vOffset, &vSize, &vStart, &vEnd, &vPiOffset, &needVpi, &videoEnd);
            if (m_skipDuration < 0) m_vPiMediaTimeOffset = video->MediaTimeOffset();
        }
        // Where the video has got to after this unit; the audio is read up to the same time.
        interleaveBase = u == 0 ? video->MediaTimeOffset() : 0;
        Mp4RdPutDbg("**** PARAM by MakeVideoReadInfo *********************", __LINE__);
    }

    // Sound goes with normal play alone, coding type 0; skip play reads pictures only.
    // mb_isAudioEnd comes from an earlier turn or from the start, not from this turn.
    const bool withAudio = m_audioObject == kAac && mp_aacReader != nullptr && m_codingType == 0 && !mb_isAudioEnd;
    if (u == 0 && !withAudio) {
        Mp4RdPutDbg("**** AudioRealDataNotExist!! *********************", __LINE__);
        Mp4RdPutDbg("--->[Not AAC] or [Only I] or [Already End]", __LINE__);
    }
    // Divides the times below, so a first duration of 0 is replaced by the 1024 samples of an AAC
    // frame.
    const UInt32 spf = withAudio && mp_aacReader->FirstSampleDuration() != 0 ? mp_aacReader->FirstSampleDuration()
                                                                             : kSamplesPerAacFrame;
    if (u == 0 && withAudio) {
        UInt32 piCount = 0, interleaveCount = 0, t = 0;
        UInt32 r = 0;
        // The end of the video PI as a count of whole audio frames: 45000 at 90 kHz is 24000 at 48
        // kHz, and 24000 / 1024 gives 23. Without a PI to end the count stays 0, which asks
        // MakeAudioReadInfo for no PI end.
        if (needVpi) {
            r = Mp4libIf::ConvertTimeScale(vPiOffset, video->MediaTimeScale(), mp_aacReader->MediaTimeScale(), &t);
            piCount = t / spf;
        }
        if (r == 0) {
            // The same for the end of the unit. The division drops a frame that crosses the bound,
            // and a later unit brings it: 90000 at 90 kHz gives 48000 / 1024 = 46.
            r = Mp4libIf::ConvertTimeScale(interleaveBase, video->MediaTimeScale(), mp_aacReader->MediaTimeScale(), &t);
            interleaveCount = t / spf;
        }
        if (r != 0) u = Fail(Mp4RdErrCnv(r, kTimeConversion), __LINE__);
        // With the video's last unit the audio is read on to its own end: the frames that
        // outlast the last picture would otherwise never be read. At most a second of them
        // (and no more than the audio read information list has room for): they go as one
        // unit, and a longer one would not fit the decoder's information table, so the
        // demultiplexer could never hand it over, the last pictures' unit with it. Frames
        // past that second are not played.
        if (videoEnd) {
            // Example for the lines below: a list of 400 with 300 listed leaves room for 400 - 300
            // - 4 = 96 frames. The subtraction is made only when the list is larger than the sum,
            // since it is unsigned.
            const UInt32 listed = AudioReadInfoCount();
            const UInt32 room = m_initParam.audioInfoListSize > listed + kAudioMarkerRoom
                                    ? m_initParam.audioInfoListSize - listed - kAudioMarkerRoom
                                    : 0;
            // 48000 / 1024 + 1 = 47 frames, rounded up to cover the full second.
            const UInt32 oneSecond = mp_aacReader->MediaTimeScale() / spf + 1;
            UInt32 tail = mp_aacReader->SampleCount();
            if (tail > interleaveCount + oneSecond) tail = interleaveCount + oneSecond;
            // NextSampleNo() - 1 is the last frame already listed, so this bound is the last one
            // that still fits. With 1000 frames in the track, an interleave count of 900, next
            // sample 880 and room for 50, the second allows 947 and the room 929, and both counts
            // become 929.
            if (tail > mp_aacReader->NextSampleNo() - 1 + room) tail = mp_aacReader->NextSampleNo() - 1 + room;
            // A tail that does not go past the video's bound changes nothing. Otherwise both
            // counts get it, so the audio PI ends with the last frame read.
            if (tail > interleaveCount) piCount = interleaveCount = tail;
        }
        Mp4RdPutDbg("**** PARAM of Audio Interleav/PI Bound *************", __LINE__);
        Mp4RdPutDbgDec(" audioPiSampleCount         ", piCount, __LINE__);
        Mp4RdPutDbgDec(" audioInterleaveSampleCount ", interleaveCount, __LINE__);
        // As with the video, the stopped turn has already listed these records.
        if (u == 0 && restart) {
            Mp4RdPutDbg("ReadMovie() Cache Full Restart :Skip MakeAudioReadInfo ", __LINE__);
            Mp4RdLogEvent(0x1107, 259, 0);
            aOffset = mp_aacReader->LastStreamOffset();
            aSize = mp_aacReader->LastStreamSize();
            needApi = mp_aacReader->LastNeedApi();
            audioEnd = mp_aacReader->LastAudioEnd();
            aStart = mp_aacReader->StartMovieTimePtm();
            aEnd = mp_aacReader->EndMovieTimePtm();
            audioMade = true;
        } else if (u == 0) {
            u = mp_aacReader->MakeAudioReadInfo(piCount, interleaveCount, &aOffset, &aSize, &aStart, &aEnd, &needApi,
                                                &audioEnd);
            audioMade = u == 0;
            Mp4RdPutDbg("**** PARAM by MakeAudioReadInfo *********************", __LINE__);
        }
        // The audio catch-up keeps its counts for later calls.
        if (u == 0) {
            auto readVideo = [&]() -> UInt32 {
                m_readStep = mb_isVideoFirst ? 1 : 2;
                // A read with a lower step than the stopped one was finished in that turn, and its
                // bytes are in the stream list. If video is first and the audio read stopped,
                // m_restartStep is 2: video, step 1, is skipped and audio, step 2, is read again.
                if (m_readStep < m_restartStep) {
                    Mp4RdPutDbg("ReadMovie() Cache Full Restart :Skip Video ReadStream ", __LINE__);
                    Mp4RdLogEvent(0x1107, 260, 0);
                    return 0;
                }
                bool eof = false;
                const UInt32 rr = ReadStream(vOffset, vSize, &eof);
                if (eof) videoEnd = true;
                return rr;
            };
            auto readAudio = [&]() -> UInt32 {
                m_readStep = mb_isVideoFirst ? 2 : 1;
                if (m_readStep < m_restartStep) {
                    Mp4RdPutDbg("ReadMovie() Cache Full Restart :Skip Audio ReadStream ", __LINE__);
                    Mp4RdLogEvent(0x1107, 261, 0);
                    return 0;
                }
                bool eof = false;
                UInt32 rr = ReadStream(aOffset, aSize, &eof);
                if (eof) {
                    audioEnd = true;
                    if (!mb_isVideoFirst) videoEnd = true;
                }
                // The video PI ends in this unit but the audio has not reached the same point.
                // More audio is made and read up to piCount until the audio PI can end too, the
                // sound runs out or a read fails; the two PIs then come out in one turn.
                while (rr == 0 && needVpi && !needApi && !audioEnd) {
                    rr = mp_aacReader->MakeAudioReadInfo(piCount, piCount, &aOffset, &aSize,
                                                         &aStart, &aEnd, &needApi, &audioEnd);
                    // Nothing left before the boundary: the audio is where the video PI ends.
                    if (rr == 0 && aSize == 0 && !needApi && !audioEnd) break;
                    // The offset and size now describe just the part made by the call above; the
                    // earlier part is already read.
                    if (rr == 0) rr = ReadStream(aOffset, aSize, &eof);
                    if (eof) audioEnd = true;
                }
                return rr;
            };
            if (mb_isVideoFirst) {
                u = readVideo();
                if (u == 0 && audioMade && !videoEnd) u = readAudio();
                else if (u == 0 && audioMade) u = readAudio();
            } else {
                if (audioMade) u = readAudio();
                if (u == 0) u = readVideo();
            }
        }
    } else if (u == 0) {
        // With video alone there is one read, so a turn that stopped here is repeated from step 1.
        m_readStep = 1;
        if (m_readStep >= m_restartStep) {
            bool eof = false;
            u = ReadStream(vOffset, vSize, &eof);
            if (eof) videoEnd = true;
        }
    }

    if (u == 0) {
        // The video PI, and the audio PI that goes with it.
        UInt32 s90 = 0, e90 = 0;
        if (needVpi) {
            u = To90k(vStart, &s90);
            if (u == 0) u = To90k(vEnd, &e90);
            UInt32 kind = m_codingType == 0 ? kPiNormal : kPiSyncOnly;
            // The last unit of a forward skip is marked as normal when the attribute asked for a
            // full last frame; other skip units stay sync-only.
            if (videoEnd && mb_lastFullFrame && m_skipDuration > 0) kind = kPiNormal;
            if (u == 0) u = MakeVideoPi(0, s90, e90, m_vPiMediaTimeOffset, kind);
            if (u == 0) videoPiCount = 1;
        }
        // The audio reader has closed a PI with this unit, so its own start and end are used, not
        // the video's.
        if (u == 0 && needApi) {
            UInt32 as = 0, ae = 0;
            u = To90k(aStart, &as);
            if (u == 0) u = To90k(aEnd, &ae);
            if (u == 0) u = MakeAudioPi(0, as, ae, kPiNormal);
            if (u == 0) audioPiCount = 1;
        } else if (u == 0 && needVpi) {
            // The sound ended before the pictures did. Each further video PI still gets an audio
            // PI, which runs from the last audio end to the end of the video PI and has no frames.
            if (m_audioObject == kAac && mp_aacReader != nullptr && mb_isAudioEnd) {
                UInt32 as = 0;
                const UInt32 last = mp_aacReader->EndMovieTimePtm();
                u = To90k(last, &as);
                // The start is held to the end of the PI so that the span is not negative. Sound
                // ending at 900000 under a video PI ending at 990000 gives 900000 to 990000; sound
                // ending at 1000000 gives an empty span at 990000.
                if (u == 0) u = MakeAudioPi(0, as < e90 ? as : e90, e90, kPiNormal);
                // The span becomes the sound's last one: the next audio PI starts where this ends.
                if (u == 0) mp_aacReader->SetPiBounds(last < vEnd ? last : vEnd, vEnd);
                // No frames were made, so the PI-end record has to be added here for the audio
                // list to match the PI.
                if (u == 0) u = mp_aacReader->MakePiEndInfo();
                if (u == 0) audioPiCount = 1;
            } else if (m_audioObject != kAac) {
                // A movie without usable sound gets a dummy audio PI over the video's span and a
                // PI-end record, so that audio PIs are there for each video PI.
                u = MakeAudioPi(0, s90, e90, kPiDummy);
                if (u == 0) u = AppendAudioMarker(mp4rec::kInformation, mp4rec::kPiEnd);
                if (u == 0) audioPiCount = 1;
            }
        }
    }
    if (u == 0) {
        Mp4RdPutDbg("==========> Make Video InterleaveBoundInfo !!", __LINE__);
        // Comes after the PI-end records, so that the interleave-end record closes the unit in
        // both lists.
        if (video->MakeInterleaveEndInfo() != 0) u = Fail(0x5400101C, __LINE__);
    }
    if (u == 0) {
        Mp4RdPutDbg("==========> Make Audio InterleaveBoundInfo !!", __LINE__);
        const UInt32 r = m_audioObject == kAac && mp_aacReader != nullptr
                             ? mp_aacReader->MakeInterleaveEndInfo()
                             : AppendAudioMarker(mp4rec::kInterleaveEnd, 0);
        if (r != 0) u = Fail(0x5400101D, __LINE__);
    }
    if (u == 0) {
        // The End PIs take the index behind the stream PIs of this turn. mb_isVideoEnd keeps them
        // from being sent a second time should another turn run at the end.
        if (videoEnd && !mb_isVideoEnd) {
            Mp4RdPutDbg("#####################VIDEO_END!!", __LINE__);
            UInt32 r = MakeVideoPi(videoPiCount, 0, 0, 0, kPiEnd);
            if (r == 0) {
                ++videoPiCount;
                r = MakeAudioPi(audioPiCount, 0, 0, kPiEnd);
                if (r == 0) ++audioPiCount;
            }
            if (r != 0) u = r;
            mb_isVideoEnd = true;
            *pb_readEnd = true;
        }
        // Noted only now: this turn's audio still went through the reader, and the frameless audio
        // PIs begin with the next turn.
        if (audioEnd) mb_isAudioEnd = true;
        m_readStep = m_restartStep = 0;
    } else if (u == kCacheFull) {
        Mp4RdLogEvent(0x1107, 256, m_readStep);
        // The step is kept for the next call and the result becomes 0, since waiting for room is
        // normal. No PI was made, so both write sizes below are 0; the repeated turn makes them.
        // mb_isCacheFull makes CheckNeedToSuspend pause the reader.
        m_restartStep = m_readStep;
        m_readStep = 0;
        mb_isCacheFull = true;
        u = 0;
    } else {
        Mp4RdPutDbg("==========> Make Video ErrorInfo !!", __LINE__);
        if (video != nullptr) video->MakeErrorInfo();
        if (m_audioObject == kAac && mp_aacReader != nullptr) {
            Mp4RdPutDbg("==========> Make Audio ErrorInfo !!", __LINE__);
            mp_aacReader->MakeErrorInfo();
        }
        m_readStep = m_restartStep = 0;
        *pb_readEnd = true;
        // PIs prepared earlier in this turn are given up: the count returns to 0, and index 0
        // fetches the entries again and writes over them.
        videoPiCount = audioPiCount = 0;
        // Error comes before End, so the failure is known before the stream closes. After an End
        // PI has gone out, neither is sent.
        if (!mb_isVideoEnd && MakeVideoPi(videoPiCount, 0, 0, 0, kPiError) == 0) {
            ++videoPiCount;
            if (MakeAudioPi(audioPiCount, 0, 0, kPiError) == 0) ++audioPiCount;
            const UInt32 r = MakeVideoPi(videoPiCount, 0, 0, 0, kPiEnd);
            if (r != 0) return r;
            ++videoPiCount;
            mb_isVideoEnd = true;
            if (MakeAudioPi(audioPiCount, 0, 0, kPiEnd) == 0) ++audioPiCount;
        }
    }
    // Passes on as many entries as were filled in, 0 included. An earlier error is kept rather
    // than replaced by one from here.
    if (mp_videoPiPlug->SetWriteSize(videoPiCount) != 0 && u == 0) u = Fail(0x54001009, __LINE__);
    if (mp_audioPiPlug->SetWriteSize(audioPiCount) != 0 && u == 0) u = Fail(0x54001009, __LINE__);
    Mp4RdPutDbg("**** Set PI List Count *********************", __LINE__);
    Mp4RdPutDbgDec(" setVideoPiCount      ", videoPiCount, __LINE__);
    Mp4RdPutDbgDec(" setAudioPiCount      ", audioPiCount, __LINE__);
    Mp4RdPutDbg("**** PARAM of flags *********************", __LINE__);
    Mp4RdPutDbgDec(" b_isNeedVpi   ", needVpi, __LINE__);
    Mp4RdPutDbgDec(" b_isNeedApi   ", needApi, __LINE__);
    Mp4RdPutDbgDec(" b_isVideoEnd  ", videoEnd, __LINE__);
    Mp4RdPutDbgDec(" b_isAudioEnd  ", audioEnd, __LINE__);
    Mp4RdPutDbgDec(" mb_isVideoEnd ", mb_isVideoEnd, __LINE__);
    Mp4RdPutDbgDec(" mb_isAudioEnd ", mb_isAudioEnd, __LINE__);
    Mp4RdPutDbgDec(" *pb_readEnd   ", *pb_readEnd, __LINE__);
    // The turn's records are out: the demultiplexer need not wait for its next look.
    mp_videoReadInfoPlug->NotifyPeer();
    mp_audioReadInfoPlug->NotifyPeer();
    return u;
}

// ---- presentation information ----------------------------------------------------------------

UInt32 Mp4MovieReaderFilter::MakeVideoPi(UInt32 index, UInt32 start, UInt32 end, UInt32 piMediaTimeOffset,
                                         UInt32 kind) {
    if (kind > kPiError) return Fail(0x5400101B, __LINE__);
    // Index 0 opens a turn by fetching the free entries from the plug; index 1 uses the same list.
    // The PIs of a turn must therefore be made in order from 0.
    if (index == 0) {
        mp_videoPiList->Clear();
        if (mp_videoPiPlug->GetWritePointer(mp_videoPiList) != 0) return Fail(0x54001007, __LINE__);
    }
    void* p = nullptr;
    UInt32 size = 0;
    if (mp_videoPiList->Get(index, &p, &size) != 0 || p == nullptr || size < sizeof(Mp4VideoPiSlot)) {
        return Fail(0x54001007, __LINE__);
    }
    auto* slot = static_cast<Mp4VideoPiSlot*>(p);
    // The slot holds the entry's address as another address space sees it; adding the configured
    // offset gives the address to write through here.
    auto* pi = reinterpret_cast<UInt8*>(static_cast<intptr_t>(slot->piEntry) + m_initParam.piAreaAdrOffset);
    slot->height = slot->width = 0;
    slot->flags = 0;
    // Clears the 44 bytes of the entry, which may hold an older PI. End and Error set nothing but
    // the type byte afterwards.
    std::memset(pi, 0, 44);
    VpiSyncInfo sync{};
    // Copies byte by byte in the processor's own order, so that `pi` needs no alignment.
    auto put32 = [pi](UInt32 at, UInt32 v) { std::memcpy(pi + at, &v, 4); };
    if (kind == kPiEnd || kind == kPiError) {
        pi[0] = kind == kPiEnd ? 17 : 18;
        sync.state = kind == kPiEnd ? 2 : 3;
        Mp4RdPutDbgDec(kind == kPiEnd ? "=========> Make Video End PI!! piIndex"
                                      : "=========> Make Video Error PI!! piIndex",
                       index, __LINE__);
    } else {
        Mp4VideoTrackForReader* video = VideoReader();
        if (video == nullptr) return Fail(0x5400101B, __LINE__);
        const bool avc = m_videoObject == kAvc;
        // The field count below needs to know whether a sample is a frame (0) or a field (1); the
        // value 2, not known, is refused.
        if (m_frameFieldType > 1) return Fail(kInvalidArgument, __LINE__);
        const UInt32 frame = video->GetFrameDurationFor90kHz();
        pi[0] = avc ? 3 : 2;
        pi[1] = 1;
        put32(4, start);
        put32(8, end);
        put32(12, end);
        put32(16, start);
        put32(20, end);
        pi[24] = video->IsHd() ? 2 : 0;
        pi[26] = static_cast<UInt8>(video->AspectRatio() & 3);
        put32(28, k90kHz);
        put32(32, frame);
        pi[36] = kind == kPiSyncOnly ? 1 : 0;
        pi[37] = avc ? 3 : 0;
        pi[38] = avc ? 3 : 0;
        slot->height = video->Height();
        slot->width = video->Width();
        slot->flags = m_frameFieldType == 1 ? 1 : 0;
        // Both sample numbers belong to the PI, hence the + 1: samples 31 to 45 are 15. An end
        // before the start gives 0 instead of a wrapped difference.
        UInt32 fields = video->EndPiSampleNo() >= video->StartPiSampleNo()
                            ? video->EndPiSampleNo() - video->StartPiSampleNo() + 1
                            : 0;
        // A frame has two fields, so 15 frames count as 30, while 15 field samples stay 15.
        if (m_frameFieldType != 1) fields *= 2;
        sync.state = 1;
        sync.fieldCount = fields;
        sync.videoCoding = avc ? 3 : 2;
        sync.aspectRatio = pi[26];
        sync.horizontalSize = static_cast<Int16>(video->Width());
        sync.verticalSize = static_cast<Int16>(video->Height());
        // A file of the camera's own gets format 16 when size and average bit rate match the pair
        // for its codec, and 17 otherwise. A file from elsewhere gets 0xFF00 without regard to
        // this test.
        const bool cameraMode = avc ? video->Width() == 1440 && video->Height() == 1080 && m_videoAverageBitrate == 12000
                                    : video->Width() == 1280 && video->Height() == 720 && m_videoAverageBitrate == 9000;
        sync.videoFormat = !mb_isSelfRecord ? 0xFF00 : cameraMode ? 16 : 17;
        sync.startField = 1;
        sync.endField = static_cast<UInt16>(fields);
        if (m_audioObject == kAac && mp_aacReader != nullptr) {
            sync.audioCoding = mp_aacReader->SampleRate() == 48000 ? 3 : 2;
            sync.audioChannels = static_cast<UInt8>(mp_aacReader->ChannelCount());
        } else {
            sync.audioCoding = 0xFE;
        }
        // The frame rate is given as a fraction: 90000 over the length of a frame in 90 kHz, so
        // 3003 means 29.97 frames a second.
        sync.frameRateDenominator = frame;
        sync.frameRateNumerator = k90kHz;
        sync.picturePeriod = frame;
        UInt32 duration = m_movieDuration;
        if (m_movieTimeScale != k90kHz) {
            UInt32 d = 0;
            if (Mp4libIf::ConvertTimeScale(m_movieDuration, m_movieTimeScale, k90kHz, &d) == 0) duration = d;
        }
        sync.entryLength = duration;
        sync.entryStart = 0;  // the movie is one entry from its first sample; the PI's own start is its presentation time
        sync.presentationTime = start;
        sync.entryId[0] = video->StartPiSampleNo();
        sync.entryId[1] = piMediaTimeOffset;
        // Fixed lengths without a terminator; the name buffers are zero-filled by CopyName, so a
        // shorter name is padded with zeros.
        std::memcpy(sync.directoryName, m_folderName, 8);
        std::memcpy(sync.fileName, m_fileName, 12);
        // The PI's first picture (a sync picture) with its decoding time is where playing starts
        // again when this PI is on screen: a pause, a change of speed, a later resume play.
        UInt32 decodeTime = 0, sampleDuration = 0;
        const UInt32 firstSample = video->StartPiSampleNo();
        // If the time cannot be found, the PI is still made, but sync gets no resume record from
        // here.
        if (Mp4libIf::GetSampleTime(video->Track(), firstSample, &decodeTime, &sampleDuration) == 0) {
            // A member and not a local, because sync.resume points to it and is used after this
            // block has ended. The layout is the one Run writes and Reposition reads.
            m_piResume = RsmInfo{};
            m_piResume.bytes[0] = mp4rsm::kFormatMp4;
            std::memcpy(m_piResume.bytes + 4, &firstSample, 4);
            std::memcpy(m_piResume.bytes + 8, &decodeTime, 4);
            std::memcpy(m_piResume.bytes + 12, m_folderName, 8);
            std::memcpy(m_piResume.bytes + 20, m_fileName, 12);
            sync.resume = &m_piResume;
        }
        Mp4RdPutDbgDec("=========> Make Video Stream PI!! piIndex", index, __LINE__);
    }
    // End and Error PIs are reported too, with little more than their state, so whoever follows
    // the sync information learns of the end.
    if (m_initParam.p_playEtc != nullptr) m_initParam.p_playEtc->SetVpiSyncInfo(&sync);
    return 0;
}

// Counterpart of MakeVideoPi for sound, with the same rule that index 0 comes first in a turn.
// There is no sync-only audio PI, and that kind is refused; the dummy kind exists here alone, for
// movies without sound.
UInt32 Mp4MovieReaderFilter::MakeAudioPi(UInt32 index, UInt32 start, UInt32 end, UInt32 kind) {
    if (kind == kPiSyncOnly || kind > kPiDummy) return Fail(0x5400101B, __LINE__);
    if (index == 0) {
        mp_audioPiList->Clear();
        if (mp_audioPiPlug->GetWritePointer(mp_audioPiList) != 0) return Fail(0x54001008, __LINE__);
    }
    void* p = nullptr;
    UInt32 size = 0;
    // Unlike the video slot, the plug's entry is the PI itself, so it must hold the full 28 bytes
    // cleared below.
    if (mp_audioPiList->Get(index, &p, &size) != 0 || p == nullptr || size < 28) return Fail(0x54001008, __LINE__);
    auto* pi = static_cast<UInt8*>(p);
    std::memset(pi, 0, 28);
    switch (kind) {
    case kPiNormal: pi[0] = 11; break;
    case kPiDummy: pi[0] = 16; break;
    case kPiEnd: pi[0] = 17; break;
    default: pi[0] = 18; break;
    }
    // Only PIs that cover a span carry times, in 90 kHz; End and Error keep the zeros.
    if (kind == kPiNormal || kind == kPiDummy) {
        pi[1] = 1;
        std::memcpy(pi + 4, &start, 4);
        std::memcpy(pi + 8, &end, 4);
    }
    Mp4RdPutDbgDec(kind == kPiNormal  ? "=========> Make Audio Stream PI!! piIndex"
                   : kind == kPiEnd   ? "=========> Make Audio END PI!! piIndex"
                   : kind == kPiError ? "=========> Make Audio Error PI!! piIndex"
                                      : "=========> Make Audio Dummy PI!! piIndex",
                   index, __LINE__);
    return 0;
}
