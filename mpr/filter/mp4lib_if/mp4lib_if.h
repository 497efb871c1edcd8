// Mp4libIf: the one gate through which the MP4 filters call the MP4 file library. Each
// operation passes its arguments through, converts the library's 16-bit result into the
// system's result space (library code | 0xB0000000, or the file-system error that caused
// a library file error) and traces every failure on the "MP4L" channels. Mp4libErr keeps
// the first file-system error that the local cache met until a library file error takes it.
//
// Threads: no lock. Mp4libErr is shared by every thread that uses MP4 files (the first
// recorded error wins); one movie handle belongs to one thread at a time.
#pragma once

#include "mp4lib/mp4lib.h"
#include "mpr/utils/mpr_types.h"

class Mp4LocalCache;

class Mp4libErr {
public:
    static constexpr UInt32 kLibFamily = 0xB0000000;
    static constexpr UInt32 ER_FILE = 0xB0000002;

    // 0 → 0; library file error 2 → the pending file-system code, or 0xB0000002; any
    // other → code | 0xB0000000. A failure is traced with level 0x100.
    static UInt32 ConvLibErr(UInt32 code, const char* file, int line);
    // A DFS code (top byte 0x0E) becomes its 0xB0007xxx/0xB0008xxx equivalent (0xB000000A
    // for the others), any other non-zero code the default; the result is recorded as
    // pending (first one wins) and traced with level 0x200.
    static UInt32 ConvFsErr(UInt32 fsCode, UInt32 defaultCode, const char* file, int line);
    static void SetFsErrCd(UInt32 code);
    static UInt32 TakeFsErrCd();
    static bool IsFsErrCdSet() { return mb_isFsErrCdSet; }

    static UInt32 m_fileSystemErrCd;
    static bool mb_isFsErrCdSet;
};

namespace Mp4libIf {

// The camera's own files: major brand and first compatible brand.
inline constexpr UInt32 kCameraBrand = qmf_Fourcc("VXNV");
inline constexpr UInt32 kMinorAvc = 0x012B0058;
inline constexpr UInt32 kMinorMpeg4 = 0x012B0059;
inline constexpr Int32 kFormatType = 5;

UInt32 ConvertTimeScale(UInt32 value, UInt32 fromScale, UInt32 toScale, UInt32* result);
UInt32 ConvertTimeScaleForWriter(UInt32 value, UInt32 fromScale, UInt32 toScale, UInt32* result);
// out := value x multiplier / scale, in 64 bits and rounded down; 1 (out untouched) for a
// scale of 0 or a result beyond 32 bits, else 0.
UInt32 ScaleTime(UInt32 value, UInt32 scale, UInt32 multiplier, UInt32* out);
// A size formula only: kind 2 MPEG-4 Visual, else AVC; always 0.
UInt32 EstimateMovieResSize(UInt32 kind, UInt32 perChunk, UInt32 divisor, UInt32 videoSamples, UInt32 audioSamples,
                            UInt32* size);

// ---- movie ----------------------------------------------------------------------------------
UInt32 NewMovieWithFileDes(Mp4LocalCache* fileDes, qmf_Handle** movie);
UInt32 DeleteMovie(qmf_Handle* movie);
UInt32 ReadMovieRes(qmf_Handle* movie, UInt32* status);
UInt32 GetMovieProfileInfo(qmf_Handle* movie, UInt8* isJvmb, UInt8* isSelfRecord, UInt32* fileProfile,
                           UInt32 video[10], UInt32 audio[8]);
UInt32 GetMovieProfileInfoForPlay(qmf_Handle* movie, UInt8* isJvmb, UInt8* isSelfRecord, UInt32* fileProfile,
                                  UInt32 video[10], UInt32 audio[8]);
UInt32 IsJvmbCompatible(qmf_Handle* movie, UInt8* flag);
UInt32 AddCompatibleBrands(qmf_Handle* movie, UInt32 brand1, UInt32 brand2, UInt32 brand3);
UInt32 CreateMovieRes(qmf_Handle* movie, UInt32 majorBrand, UInt32 minorVersion, UInt32 timeScale);
UInt32 SetFileProfileInfo(qmf_Handle* movie, UInt32 value);
UInt32 SetVideoProfileInfo(qmf_Handle* movie, UInt32 entry, const UInt32 words[10]);
UInt32 SetAudioProfileInfo(qmf_Handle* movie, UInt32 entry, const UInt32 words[8]);
UInt32 GetFileProfileInfo(qmf_Handle* movie, UInt32* value);
UInt32 GetVideoProfileInfo(qmf_Handle* movie, UInt32 entry, UInt32 words[10]);
UInt32 GetAudioProfileInfo(qmf_Handle* movie, UInt32 entry, UInt32 words[8]);
UInt32 GetFileType(qmf_Handle* movie, UInt32* majorBrand, UInt32* minorVersion);
UInt32 GetMovieTimeScale(qmf_Handle* movie, UInt32* scale);
UInt32 GetMovieDuration(qmf_Handle* movie, UInt32* duration);
UInt32 GetMovieCreTime(qmf_Handle* movie, qmf_DateTime* creation, qmf_DateTime* modification);
UInt32 GetTrackCount(qmf_Handle* movie, UInt16* count);
UInt32 GetTrackHndl(qmf_Handle* movie, UInt32 number, qmf_Track** track);
UInt32 AddTrack(qmf_Handle* movie, UInt32 timeScale, UInt16 language, UInt32 kind, qmf_Track** track);
// layout 1: the movie resource behind the media data.
UInt32 GetAtomPosition(qmf_Handle* movie, UInt32 layout, UInt64 mediaSize, UInt64* moovPosition,
                       UInt64* mediaPosition);
UInt32 WriteMovieRes(qmf_Handle* movie, UInt32 reserved, UInt64 moovPosition, UInt64 mediaPosition,
                     UInt64 mediaSize, const qmf_DateTime* creation, const qmf_DateTime* modification);

// ---- track ----------------------------------------------------------------------------------
UInt32 GetTrackInfo(qmf_Track* track, qmf_TrackInfo* info);
// The 8 data bytes of the recorder's presentation item as two big-endian words; 0xB0002003
// when the track has none.
UInt32 GetTrackMetaItem(qmf_Track* track, UInt32* first, UInt32* second);
UInt32 GetMediaHandlerType(qmf_Track* track, UInt32* type);
UInt32 GetMediaTimeScale(qmf_Track* track, UInt32* scale);
UInt32 GetMediaDuration(qmf_Track* track, UInt32* duration);
// The media time at a movie time (the edit that contains it): 0xB0002007 inside an empty
// edit, 0xB0002004 beyond the track.
UInt32 GetMediaTimeByMovieTime(qmf_Track* track, UInt32 movieTime, UInt32* mediaTime);
UInt32 GetSampleCount(qmf_Track* track, UInt32* count);
UInt32 GetSampleInfo(qmf_Track* track, UInt32 number, UInt32 withChunk, qmf_SampleInfo* info);
UInt32 GetSampleTime(qmf_Track* track, UInt32 number, UInt32* decodeTime, UInt32* duration);
UInt32 GetSampleNoByTime(qmf_Track* track, UInt32 time, UInt32* number, UInt32 forward, UInt8* isSync,
                         UInt32* offset);
UInt32 SearchSyncSample(qmf_Track* track, UInt32 start, UInt32 direction, UInt32* sync, UInt32* distance);
UInt32 GetEditListCount(qmf_Track* track, UInt32* count);
UInt32 GetEditListEntry(qmf_Track* track, UInt32 number, UInt32* segmentDuration, Int32* mediaTime, UInt32* rate);
UInt32 AddEditListEntry(qmf_Track* track, UInt32 segmentDuration, Int32 mediaTime, UInt32 rate);
UInt32 ClearEditList(qmf_Track* track);
UInt32 GetSampleDesCount(qmf_Track* track, UInt32* count);
UInt32 GetSampleDesHndl(qmf_Track* track, UInt32 number, qmf_SampleEntry** description);
UInt32 SetVideoTrack(qmf_Track* track, UInt32 width, UInt32 height);
UInt32 SetAudioTrack(qmf_Track* track);
UInt32 SetTrackPresentationType(qmf_Track* track, UInt32 type, UInt32 second);
UInt32 AddDataRef(qmf_Track* track, const char* location, qmf_DataRefEntry** reference);
UInt32 AddVideoSampleDes(qmf_Track* track, const qmf_VideoSampleDesParam* param, qmf_SampleEntry** description);
UInt32 AddAudioSampleDes(qmf_Track* track, const qmf_AudioSampleDesParam* param, qmf_SampleEntry** description);
// nonSync 1: not a sync sample.
UInt32 AddSamples(qmf_Track* track, UInt32 count, UInt32 duration, UInt32 dataOffset, UInt32 size, UInt32 nonSync,
                  UInt32 compositionOffset);
UInt32 EndChunk(qmf_Track* track);

// ---- sample description -----------------------------------------------------------------
struct EsParam {
    UInt8 objectTypeIndication;
    UInt8 streamType;
    UInt32 bufferSize;
    UInt32 maxBitrate;
    UInt32 avgBitrate;
};
UInt32 GetVisualSampleDes(qmf_SampleEntry* description, qmf_VideoSampleDesParam* param);
UInt32 GetAudioSampleDes(qmf_SampleEntry* description, qmf_AudioSampleDesParam* param);
UInt32 GetDecoderConfigDes(qmf_SampleEntry* description, qmf_DecoderConfig* config);
UInt32 GetDecoderSpecificInfo(qmf_SampleEntry* description, UInt32 length, UInt8* bytes);
// The descriptor box's size less 12, or 0.
UInt32 GetESDescriptorSize(qmf_SampleEntry* description, UInt32* size);
UInt32 GetAVCConfig(qmf_SampleEntry* description, UInt8 config[4], UInt32* spsCount, UInt32* ppsCount);
UInt32 GetAVCSeqParamSetSize(qmf_SampleEntry* description, UInt32 number, UInt16* size);
UInt32 GetAVCPicParamSetSize(qmf_SampleEntry* description, UInt32 number, UInt16* size);
UInt32 GetAVCSeqParamSet(qmf_SampleEntry* description, UInt32 number, UInt8* bytes);
UInt32 GetAVCPicParamSet(qmf_SampleEntry* description, UInt32 number, UInt8* bytes);
UInt32 SetAVCConfig(qmf_SampleEntry* description, const UInt8 config[4]);
UInt32 AddAVCSeqParamSet(qmf_SampleEntry* description, UInt16 size, const UInt8* bytes);
UInt32 AddAVCPicParamSet(qmf_SampleEntry* description, UInt16 size, const UInt8* bytes);
UInt32 SetMpeg4ESDesByParam(qmf_SampleEntry* description, const EsParam* param, UInt32 size, const UInt8* bytes);
// The location's length plus 1, or 0 when the media are in the same file.
UInt32 GetDataRefLocationSize(qmf_DataRefEntry* reference, UInt32* size);

}  // namespace Mp4libIf

// The "MP4L" console's channels and print functions (mp4lib_mcmd.cpp).
class Mp4libMcmd {
public:
    static void Init();
    static int Mp4Lib(long argc, char** argv);
};

// level 0x100 library, 0x200 file system; nothing for code 0.
void Mp4LibPutErr(UInt32 level, UInt32 code, const char* file, int line);
// The library's name of a result with "\r\n", "error...\r\n" for an unnamed one, nothing for 0.
void Mp4LibPutErrName(UInt32 code);
void Mp4LibPutFunc(const char* mark, const char* file, int line, const char* signature);
void Mp4LibPutLog(int line, const char* text);
void Mp4LibPutDbg(int line, const char* text);
void Mp4LibPutDbgDec(int line, const char* label, UInt32 value);
void Mp4LibPutDbgHex(int line, const char* label, UInt32 value);
