// Mp4MovieReaderFilter: plays an MP4 movie file from a medium. Per read turn the video
// track reader and the AAC track reader describe the next interleave unit, the filter reads
// its file ranges into the stream cache and publishes the cache pieces, the read
// information and the parameter sets to the demultiplexer and the presentation information
// (PI) to the decoder. The playback control gives a read attribute before Run and drives it
// with the reader base's commands; a full cache or a list near its end suspends reading,
// and it resumes when the consumers have drained the lists to their low marks.
//
// Threads: the attribute operations run on the caller's thread, the plug callbacks on the
// demultiplexer's and decoder's, the rest on the filter's own. Only the audio read
// information list is shared under a lock; the others have one producer and one consumer.
#pragma once

#include "mpr/etc/movie_play_rsm_mgr.h"

#include <atomic>

#include "mp4lib/mp4lib.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/mp4_local_cache/mp4_local_cache.h"
#include "mpr/filter/read/base/base_movie_reader_filter.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/read/mp4/mp4_aac_audio_track_for_reader.h"
#include "mpr/filter/read/mp4/mp4_read_records.h"
#include "mpr/filter/read/mp4/mp4_video_track_for_reader.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/utils/mpr_types.h"
#include "mpr/utils/mpr_util_lock.h"

class MoviePlayEtc;

struct Mp4MovieReaderInitParam {
    BaseMovieReaderFilter::BaseMovieReaderInitParam base;
    MoviePlayEtc* p_playEtc;  // may be null: no resume record and no V.PI sync records
    UInt32 bufferOver;        // stream-cache bytes in use at which reading suspends
    UInt32 bufferUnder;       // ... at or below which it may resume
    UInt32 streamListSize;
    UInt32 videoInfoListSize, videoInfoListOver, videoInfoListUnder;
    UInt32 audioInfoListSize, audioInfoListOver, audioInfoListUnder;
    UInt32 outBandListSize;
    UInt32 vpiListSize, vpiListUnder;
    UInt32 apiListSize, apiListUnder;
    // Virtual minus physical address of the decoder's PI entries, which its video PI
    // slots name by physical address.
    Int64 piAreaAdrOffset;
};

struct Mp4ReadAttribute {
    UInt32 playType;
    Int32 skipDuration;  // 90 kHz; 0 normal play, negative backward
    UInt32 codingType;   // 0 every picture, else sync pictures only
    UInt32 reserved;
    UInt64 startOffset;  // 90 kHz
    UInt32 resumePlay;   // 1: from the play-etc manager's resume record
    const char* p_filePath;
    UInt8 lastFullFrame;
};

struct Mp4ChgReadAttribute {
    Int32 skipDuration;
    UInt32 codingType;
    UInt64 skipOffset;
    UInt8 lastFullFrame;
};

struct Mp4ReadParam {
    UInt32 videoObject;  // 0 MPEG-4 Visual, 1 AVC, 5 none
    UInt32 aspectRatio;
    UInt32 audioObject;  // 3 AAC, 5 none
    UInt32 audioChCount; // 255 without audio
};

// The resume record's MP4 layout: bytes 4-7 the sync sample, 8-11 its media time, 12-19
// the folder name, 20-31 the file name.
namespace mp4rsm {
constexpr UInt8 kFormatMp4 = 15;
}

// The decoder's video PI slot.
struct Mp4VideoPiSlot {
    UInt32 piEntry;  // physical address of the 44-byte PI
    UInt32 height;
    UInt32 width;
    UInt8 flags;     // bit 0: each sample a field
    UInt8 pad[3];
};
static_assert(sizeof(Mp4VideoPiSlot) == 16, "video PI slot");

class Mp4ReaderTable {};

class Mp4MovieReaderFilter : public BaseMovieReaderFilter, public Mp4ReaderTable {
public:
    enum Object : UInt32 { kMpeg4 = 0, kAvc = 1, kAac = 3, kNone = 5 };
    enum PiKind : UInt32 { kPiNormal = 0, kPiSyncOnly = 1, kPiEnd = 2, kPiError = 3, kPiDummy = 4 };
    static constexpr UInt32 kLogMain = 104;
    static constexpr UInt32 kPathChars = 32;
    // Words of the file's video profile entry: the attribute flags (bit 3: each sample is a
    // field) and the average bit rate.
    static constexpr UInt32 kProfileAttributeFlags = 3;
    static constexpr UInt32 kProfileFieldSamples = 0x8;
    static constexpr UInt32 kProfileAverageBitrate = 4;

    Mp4MovieReaderFilter(const Mp4MovieReaderInitParam* p_initParam, ThreadInfo::Tid tid);
    ~Mp4MovieReaderFilter() override;

    UInt32 SetReadAttribute(const Mp4ReadAttribute* p_attribute);
    UInt32 ChgReadAttribute(const Mp4ChgReadAttribute* p_attribute);
    UInt32 GetReadParam(Mp4ReadParam* p_param);
    // The movie's sound track the last Run passed over and why: 0 when the movie plays with
    // its sound or has none; else the refusal (0x54003002 a sound track this reader does not
    // play: its edits, rate, channels or coding), the movie then playing without sound.
    UInt32 GetRefusedAudioTrack() const { return m_refusedAudio; }

    Mp4VideoReadInfoOutputPlug* GetVideoReadInfoOutputPlug() { return mp_videoReadInfoPlug; }
    Mp4AudioReadInfoOutputPlug* GetAudioReadInfoOutputPlug() { return mp_audioReadInfoPlug; }
    Mp4MovieStreamOutputPlug* GetMovieStreamOutputPlug() { return mp_movieStreamPlug; }
    Mp4OutBandParamInfoOutputPlug* GetOutBandParamInfoOutputPlug() { return mp_outBandPlug; }
    DecodeVideoPiOutputPlug* GetDecodeVideoPiOutputPlug() { return mp_videoPiPlug; }
    DecodeAudioPiOutputPlug* GetDecodeAudioPiOutputPlug() { return mp_audioPiPlug; }
    UInt32 ConnectVideoReadInfoOutputPlug(Mp4VideoReadInfoInputPlug* in) { return mp_videoReadInfoPlug->Connect(in); }
    UInt32 ConnectAudioReadInfoOutputPlug(Mp4AudioReadInfoInputPlug* in) { return mp_audioReadInfoPlug->Connect(in); }
    UInt32 ConnectMovieStreamOutputPlug(Mp4MovieStreamInputPlug* in) { return mp_movieStreamPlug->Connect(in); }
    UInt32 ConnectOutBandParamInfoOutputPlug(Mp4OutBandParamInfoInputPlug* in) { return mp_outBandPlug->Connect(in); }
    UInt32 ConnectDecodeVideoPiOutputPlug(DecodeVideoPiInputPlug* in) { return mp_videoPiPlug->Connect(in); }
    UInt32 ConnectDecodeAudioPiOutputPlug(DecodeAudioPiInputPlug* in) { return mp_audioPiPlug->Connect(in); }
    UInt32 DisconnectVideoReadInfoOutputPlug() { return mp_videoReadInfoPlug->Disconnect(); }
    UInt32 DisconnectAudioReadInfoOutputPlug() { return mp_audioReadInfoPlug->Disconnect(); }
    UInt32 DisconnectMovieStreamOutputPlug() { return mp_movieStreamPlug->Disconnect(); }
    UInt32 DisconnectOutBandParamInfoOutputPlug() { return mp_outBandPlug->Disconnect(); }
    UInt32 DisconnectDecodeVideoPiOutputPlug() { return mp_videoPiPlug->Disconnect(); }
    UInt32 DisconnectDecodeAudioPiOutputPlug() { return mp_audioPiPlug->Disconnect(); }

    // The plug callbacks (owner = the filter).
    static UInt32 GetVideoReadInfoPtr(BaseList* list, void* owner);
    static UInt32 SetVideoReadInfoSize(unsigned long n, void* owner);
    static UInt32 GetAudioReadInfoPtr(BaseList* list, void* owner);
    static UInt32 SetAudioReadInfoSize(unsigned long n, void* owner);
    static UInt32 GetOutBandParamInfoReadPtr(BaseList* list, void* owner);
    static UInt32 SetOutBandParamInfoReadSize(unsigned long n, void* owner);
    static UInt32 GetMovieStreamReadPtr(BaseList* list, void* owner);
    static UInt32 SetMovieStreamReadSize(unsigned long n, void* owner);

    // For the console and the tests.
    const Mp4MovieReaderInitParam& InitParam() const { return m_initParam; }
    UInt32 ReadAttributeStatus() const { return m_readAttributeStatus; }
    Int32 SkipDuration() const { return m_skipDuration; }
    UInt32 CodingType() const { return m_codingType; }
    UInt32 RestartStep() const { return m_restartStep; }
    UInt32 VideoObject() const { return m_videoObject; }
    UInt32 AudioObject() const { return m_audioObject; }
    const char* FilePath() const { return m_filePath; }
    UInt32 StreamListCount() const { return mp_streamList->GetNum(); }
    UInt32 VideoReadInfoCount() const { return mp_videoReadInfoList->GetNum(); }
    UInt32 AudioReadInfoCount();
    UInt32 LastSuspendReason() const { return m_lastSuspendReason; }
    // Suspends and resumes of reading since construction.
    UInt32 SuspendCount() const { return m_suspendCount; }
    UInt32 ResumeCount() const { return m_resumeCount; }

protected:
    UInt32 Ready() override;
    UInt32 Cancel() override;
    UInt32 Run() override;
    UInt32 Stop() override;
    UInt32 PauseRelease() override;
    UInt32 Suspend() override;
    // On a consumer's thread: ends the suspended reader's wait once the video and audio
    // read information lists and the stream cache are at their low marks.
    void WakeIfDrained();
    UInt32 Clear() override;
    UInt32 CheckNewReadAttribute(bool* pb_newReadAttribute) override;
    UInt32 CheckNeedToSuspend(bool* pb_needToSuspend) override;
    UInt32 CheckNeedToResume(bool* pb_needToResume) override;
    UInt32 ReadMovie(bool* pb_readEnd, Int32* p_readPerformance) override;

private:
    UInt32 SetAndCheckMovie(qmf_Track** p_videoTrack, qmf_Track** p_audioTrack, UInt32* p_videoFirstDuration,
                            UInt32* p_audioFirstDuration);
    UInt32 SelectTracks(qmf_Track** p_videoTrack, qmf_Track** p_audioTrack, UInt32* p_videoFirstDuration,
                        UInt32* p_audioFirstDuration);
    UInt32 CloseMovie();
    void SplitFilePath();
    void DeleteReaders();
    void EmptySampleDesHndlList();
    UInt32 Reposition(bool change);
    UInt32 StartAudio(UInt32 videoStartPtm);
    UInt32 ReadStream(UInt32 offset, UInt32 size, bool* pb_eof);
    UInt32 MakeVideoPi(UInt32 index, UInt32 start, UInt32 end, UInt32 piMediaTimeOffset, UInt32 kind);
    UInt32 MakeAudioPi(UInt32 index, UInt32 start, UInt32 end, UInt32 kind);
    UInt32 AppendAudioMarker(UInt32 kind, UInt8 infoType);
    UInt32 To90k(UInt32 movieTime, UInt32* p_90k);
    UInt32 UsedPiEntries(BaseOutputPlug* plug, BaseList* list, UInt32 size, UInt32 failure, UInt32* p_used);
    Mp4VideoTrackForReader* VideoReader();
    UInt32 Fail(UInt32 code, int line);
    static void FreeOutBandEntries(BaseList* list, UInt32 n);

    Mp4MovieReaderInitParam m_initParam;
    UInt32 m_playType = 0;
    Int32 m_skipDuration = 0;
    UInt32 m_codingType = 0;
    UInt64 m_startOffset = 0;
    UInt64 m_skipOffset = 0;
    UInt32 m_resumePlay = 0;
    bool mb_lastFullFrame = false;
    volatile UInt32 m_readAttributeStatus = 0;
    bool mb_isVideoEnd = false;
    bool mb_isAudioEnd = false;
    char m_filePath[kPathChars] = {};
    char m_fileName[kPathChars] = {};
    char m_folderName[kPathChars] = {};
    char m_openPath[kPathChars] = {};  // the path Run opened
    StreamCache::FileRef m_readRequest{};
    UInt32 m_streamHeadConsumed = 0;
    UInt32 m_vPiMediaTimeOffset = 0;
    // The resume record of the last video PI's first sync picture, handed with its sync record.
    RsmInfo m_piResume{};
    Mp4LocalCache* mp_localCache;
    UInt32 m_fileHndl = 0;
    qmf_Handle* m_movieHndl = nullptr;
    bool mb_isJvmbCompatible = false;
    bool mb_isSelfRecord = false;
    UInt32 m_refusedAudio = 0;
    UInt32 m_videoAverageBitrate = 0;
    UInt32 m_movieTimeScale = 0;
    UInt32 m_movieDuration = 0;
    UInt32 m_videoObject = kNone;
    UInt32 m_audioObject = kNone;
    Mp4AvcVideoTrackForReader* mp_avcReader = nullptr;
    Mp4Mpeg4VideoTrackForReader* mp_mpeg4Reader = nullptr;
    Mp4AacAudioTrackForReader* mp_aacReader = nullptr;
    UInt32 m_frameFieldType = 2;
    UInt32 m_audioScaleFactor = 0;
    bool mb_isVideoFirst = true;
    bool mb_isCacheFull = false;
    UInt32 m_readStep = 0;
    UInt32 m_restartStep = 0;
    std::atomic<UInt32> m_lastSuspendReason{0};
    std::atomic<UInt32> m_suspendCount{0};
    std::atomic<UInt32> m_resumeCount{0};
    // Set while reading is suspended for a full list or cache: the consumers' calls that
    // bring the lists and the cache down to their low marks end the reader's wait.
    std::atomic<bool> mb_wakeWhenDrained{false};
    MprUtil_Lock m_audioListLock;
    Mp4VideoReadInfoOutputPlug* mp_videoReadInfoPlug;
    Mp4AudioReadInfoOutputPlug* mp_audioReadInfoPlug;
    Mp4MovieStreamOutputPlug* mp_movieStreamPlug;
    Mp4OutBandParamInfoOutputPlug* mp_outBandPlug;
    DecodeVideoPiOutputPlug* mp_videoPiPlug;
    DecodeAudioPiOutputPlug* mp_audioPiPlug;
    BaseList* mp_videoReadInfoList;
    BaseList* mp_audioReadInfoList;
    BaseList* mp_streamList;
    BaseList* mp_outBandList;
    BaseList* mp_videoPiList;
    BaseList* mp_audioPiList;
    BaseList* mp_readPieces;  // one stream read's cache pieces
    Mp4VideoReadInfo* mp_videoRing;
    Mp4AudioReadInfo* mp_audioRing;
    UInt32 m_audioRingWrite = 0;
    Mp4SampleDesHndlList m_sampleDesHndlList{};
};
