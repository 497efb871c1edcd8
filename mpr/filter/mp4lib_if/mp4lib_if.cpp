#include "mpr/filter/mp4lib_if/mp4lib_if.h"

#include "mpr/filter/mp4_local_cache/mp4_local_cache.h"

namespace {
constexpr const char* kLibIfSrc = "mp4libIf";
}  // namespace

#define MP4LIB_CONV(expr) Mp4libErr::ConvLibErr((expr), kLibIfSrc, __LINE__)

UInt32 Mp4libErr::m_fileSystemErrCd = 0;
bool Mp4libErr::mb_isFsErrCdSet = false;

UInt32 Mp4libErr::ConvLibErr(UInt32 code, const char* file, int line) {
    UInt32 result = 0;
    if (code == 0) return 0;
    if (code == QMF_ERCD_FILE) {
        result = mb_isFsErrCdSet ? TakeFsErrCd() : ER_FILE;
        if (result == 0) result = ER_FILE;
    } else {
        result = code | kLibFamily;
    }
    Mp4LibPutErr(0x100, result, file, line);
    return result;
}

UInt32 Mp4libErr::ConvFsErr(UInt32 fsCode, UInt32 defaultCode, const char* file, int line) {
    if (fsCode == 0) return 0;
    UInt32 result = defaultCode;
    if ((fsCode >> 24) == 0x0E) {
        switch (fsCode) {
            case 0x0E200001: result = 0xB0007001; break;
            case 0x0E400002: result = 0xB0007002; break;
            case 0x0E800007: result = 0xB0007003; break;
            case 0x0E800006: result = 0xB0007004; break;
            case 0x0E900001: result = 0xB0008001; break;
            case 0x0EF0000E: result = 0xB0008002; break;
            case 0x0EF0000F: result = 0xB0008003; break;
            case 0x0EF00010: result = 0xB0008004; break;
            case 0x0EF00011: result = 0xB0008005; break;
            default: result = 0xB000000A; break;
        }
    }
    SetFsErrCd(result);
    Mp4LibPutErr(0x200, result, file, line);
    return result;
}

void Mp4libErr::SetFsErrCd(UInt32 code) {
    if (mb_isFsErrCdSet) return;
    m_fileSystemErrCd = code;
    mb_isFsErrCdSet = true;
}

UInt32 Mp4libErr::TakeFsErrCd() {
    UInt32 code = m_fileSystemErrCd;
    m_fileSystemErrCd = 0;
    mb_isFsErrCdSet = false;
    return code;
}

namespace Mp4libIf {

UInt32 ConvertTimeScale(UInt32 value, UInt32 fromScale, UInt32 toScale, UInt32* result) {
    return MP4LIB_CONV(mp4_ApCm_ConvertTimeScale(value, fromScale, toScale, result));
}

UInt32 ConvertTimeScaleForWriter(UInt32 value, UInt32 fromScale, UInt32 toScale, UInt32* result) {
    return MP4LIB_CONV(mp4_ApCm_ConvertTimeScale(value, fromScale, toScale, result));
}

UInt32 ScaleTime(UInt32 value, UInt32 scale, UInt32 multiplier, UInt32* out) {
    if (scale == 0 || out == nullptr) return 1;
    const UInt64 scaled = static_cast<UInt64>(value) * multiplier / scale;
    if (scaled > 0xFFFFFFFFu) return 1;
    *out = static_cast<UInt32>(scaled);
    return 0;
}

UInt32 EstimateMovieResSize(UInt32 kind, UInt32 b, UInt32 c, UInt32 d, UInt32 e, UInt32* size) {
    UInt32 chunks = b == 0 ? 0 : (d + b - 1) / b;
    UInt32 video = (kind == 2 ? 4 * d : 12 * d) + 8 * chunks + 20;
    UInt32 div = 100 * c;
    UInt32 audio = 4 * e + 8 + (div == 0 ? 0 : (612 * e) / div + (376 * e) / div);
    *size = video + audio;
    return 0;
}

UInt32 NewMovieWithFileDes(Mp4LocalCache* fileDes, qmf_Handle** movie) {
    UInt32 r = mp4_ApCm_NewMovie(movie);
    if (r != 0) {
        Mp4LibPutErr(0x100, r, kLibIfSrc, __LINE__);
        return MP4LIB_CONV(r);
    }
    r = mp4_ApCm_SetFileDes(*movie, fileDes);
    if (r != 0) Mp4LibPutErr(0x100, r, kLibIfSrc, __LINE__);
    return MP4LIB_CONV(r);
}

UInt32 DeleteMovie(qmf_Handle* movie) { return MP4LIB_CONV(mp4_ApCm_DeleteMovie(movie)); }

UInt32 ReadMovieRes(qmf_Handle* movie, UInt32* status) {
    UInt32 r = mp4_ApPs_ReadMovieRes(movie, status, 3);
    if (r != 0) {
        Mp4LibPutErr(0x100, r, kLibIfSrc, __LINE__);
        return MP4LIB_CONV(r);
    }
    r = mp4_ApPs_CheckMovie(movie);
    if (r != 0) Mp4LibPutErr(0x100, r, kLibIfSrc, __LINE__);
    return MP4LIB_CONV(r);
}

namespace {

UInt32 profile_info(qmf_Handle* movie, bool forPlay, UInt8* isJvmb, UInt8* isSelf, UInt32* fileProfile,
                    UInt32 video[10], UInt32 audio[8]) {
    UInt32 status = 0;
    UInt32 r = forPlay ? mp4_ApPs_ReadFileHeader(movie, &status) : mp4_ApPs_ReadMovieInfo(movie, 7, &status);
    if (r != 0) return MP4LIB_CONV(r);
    UInt32 major = 0, minor = 0, listed = 0;
    r = mp4_ApPs_GetFileType(movie, &major, &minor);
    if (r != 0) return MP4LIB_CONV(r);
    bool own = major == kCameraBrand &&
               (forPlay ? ((minor & 0xFFFF) == (kMinorAvc & 0xFFFF) || (minor & 0xFFFF) == (kMinorMpeg4 & 0xFFFF))
                        : (minor == kMinorAvc || minor == kMinorMpeg4));
    r = mp4_ApPs_IsCompatibleBrand(movie, kCameraBrand, &listed);
    if (r != 0) return MP4LIB_CONV(r);
    if (listed == 0) {
        *isJvmb = 0;
        *isSelf = 0;
        return 0;
    }
    *isJvmb = 1;
    *isSelf = 0;
    if (own) {
        UInt32 mp42 = 0, isom = 0;
        r = mp4_ApPs_IsCompatibleBrand(movie, qmf_Fourcc("mp42"), &mp42);
        if (r == 0 && mp42 != 0) r = mp4_ApPs_IsCompatibleBrand(movie, qmf_Fourcc("isom"), &isom);
        if (r != 0) return MP4LIB_CONV(r);
        *isSelf = mp42 != 0 && isom != 0 ? 1 : 0;
    }
    r = mp4_ApPs_GetFileProfileInfo(movie, fileProfile);
    if (r == 0) r = mp4_ApPs_GetVideoProfileInfo(movie, 1, video);
    if (r == 0) {
        r = mp4_ApPs_GetAudioProfileInfo(movie, 1, audio);
        if (r == QMF_ERCD_NOTFOUND) r = 0;
    }
    if (r != 0) Mp4LibPutErr(0x100, r, kLibIfSrc, __LINE__);
    return MP4LIB_CONV(r);
}

}  // namespace

UInt32 GetMovieProfileInfo(qmf_Handle* movie, UInt8* isJvmb, UInt8* isSelfRecord, UInt32* fileProfile,
                           UInt32 video[10], UInt32 audio[8]) {
    return profile_info(movie, false, isJvmb, isSelfRecord, fileProfile, video, audio);
}

UInt32 GetMovieProfileInfoForPlay(qmf_Handle* movie, UInt8* isJvmb, UInt8* isSelfRecord, UInt32* fileProfile,
                                  UInt32 video[10], UInt32 audio[8]) {
    return profile_info(movie, true, isJvmb, isSelfRecord, fileProfile, video, audio);
}

UInt32 IsJvmbCompatible(qmf_Handle* movie, UInt8* flag) {
    UInt32 listed = 0;
    UInt32 r = mp4_ApPs_IsCompatibleBrand(movie, kCameraBrand, &listed);
    if (r == 0) *flag = listed != 0 ? 1 : 0;
    return MP4LIB_CONV(r);
}

UInt32 AddCompatibleBrands(qmf_Handle* movie, UInt32 brand1, UInt32 brand2, UInt32 brand3) {
    UInt32 r = mp4_ApRc_AddCompatibleBrand(movie, brand1);
    if (r == 0) r = mp4_ApRc_AddCompatibleBrand(movie, brand2);
    if (r == 0) r = mp4_ApRc_AddCompatibleBrand(movie, brand3);
    return MP4LIB_CONV(r);
}

UInt32 CreateMovieRes(qmf_Handle* movie, UInt32 majorBrand, UInt32 minorVersion, UInt32 timeScale) {
    return MP4LIB_CONV(mp4_ApRc_CreateMovieRes(movie, minorVersion, majorBrand, 0, 0, 0, 0, timeScale));
}

UInt32 SetFileProfileInfo(qmf_Handle* movie, UInt32 value) { return MP4LIB_CONV(mp4_ApRc_SetFileProfileInfo(movie, value)); }
UInt32 SetVideoProfileInfo(qmf_Handle* movie, UInt32 entry, const UInt32 words[10]) {
    return MP4LIB_CONV(mp4_ApRc_SetVideoProfileInfo(movie, entry, words));
}
UInt32 SetAudioProfileInfo(qmf_Handle* movie, UInt32 entry, const UInt32 words[8]) {
    return MP4LIB_CONV(mp4_ApRc_SetAudioProfileInfo(movie, entry, words));
}
UInt32 GetFileProfileInfo(qmf_Handle* movie, UInt32* value) { return MP4LIB_CONV(mp4_ApPs_GetFileProfileInfo(movie, value)); }
UInt32 GetVideoProfileInfo(qmf_Handle* movie, UInt32 entry, UInt32 words[10]) {
    return MP4LIB_CONV(mp4_ApPs_GetVideoProfileInfo(movie, entry, words));
}
UInt32 GetAudioProfileInfo(qmf_Handle* movie, UInt32 entry, UInt32 words[8]) {
    return MP4LIB_CONV(mp4_ApPs_GetAudioProfileInfo(movie, entry, words));
}
UInt32 GetFileType(qmf_Handle* movie, UInt32* majorBrand, UInt32* minorVersion) {
    return MP4LIB_CONV(mp4_ApPs_GetFileType(movie, majorBrand, minorVersion));
}
UInt32 GetMovieTimeScale(qmf_Handle* movie, UInt32* scale) { return MP4LIB_CONV(mp4_ApPs_GetMovieTimeScale(movie, scale)); }
UInt32 GetMovieDuration(qmf_Handle* movie, UInt32* duration) {
    return MP4LIB_CONV(mp4_ApPs_GetMovieDuration(movie, duration));
}
UInt32 GetMovieCreTime(qmf_Handle* movie, qmf_DateTime* creation, qmf_DateTime* modification) {
    return MP4LIB_CONV(mp4_ApPs_GetMovieTime(movie, creation, modification));
}
UInt32 GetTrackCount(qmf_Handle* movie, UInt16* count) { return MP4LIB_CONV(mp4_ApPs_GetTrackCount(movie, count)); }
UInt32 GetTrackHndl(qmf_Handle* movie, UInt32 number, qmf_Track** track) {
    return MP4LIB_CONV(mp4_ApPs_GetTrack(movie, number, track));
}
UInt32 AddTrack(qmf_Handle* movie, UInt32 timeScale, UInt16 language, UInt32 kind, qmf_Track** track) {
    return MP4LIB_CONV(mp4_ApRc_AddTrack(movie, timeScale, 0, 0, language, kFormatType, kind, track));
}
UInt32 GetAtomPosition(qmf_Handle* movie, UInt32 layout, UInt64 mediaSize, UInt64* moovPosition,
                       UInt64* mediaPosition) {
    return MP4LIB_CONV(mp4_ApRc_GetAtomPosition(movie, layout, mediaSize, moovPosition, mediaPosition));
}
UInt32 WriteMovieRes(qmf_Handle* movie, UInt32 reserved, UInt64 moovPosition, UInt64 mediaPosition,
                     UInt64 mediaSize, const qmf_DateTime* creation, const qmf_DateTime* modification) {
    return MP4LIB_CONV(
        mp4_ApRc_WriteMovieRes(movie, reserved, moovPosition, mediaPosition, mediaSize, creation, modification));
}

UInt32 GetTrackInfo(qmf_Track* track, qmf_TrackInfo* info) { return MP4LIB_CONV(mp4_ApPs_GetTrackInfo(track, info)); }
UInt32 GetTrackMetaItem(qmf_Track* track, UInt32* first, UInt32* second) {
    return MP4LIB_CONV(mp4_ApPs_GetTrackPresentationType(track, first, second, kFormatType));
}
UInt32 GetMediaHandlerType(qmf_Track* track, UInt32* type) { return MP4LIB_CONV(mp4_ApPs_GetHandlerType(track, type)); }
UInt32 GetMediaTimeScale(qmf_Track* track, UInt32* scale) { return MP4LIB_CONV(mp4_ApPs_GetMediaTimeScale(track, scale)); }
UInt32 GetMediaDuration(qmf_Track* track, UInt32* duration) {
    return MP4LIB_CONV(mp4_ApPs_GetMediaDuration(track, duration));
}
UInt32 GetMediaTimeByMovieTime(qmf_Track* track, UInt32 movieTime, UInt32* mediaTime) {
    *mediaTime = 0;
    return MP4LIB_CONV(mp4_ApPs_GetMediaTime(track, movieTime, 1, mediaTime));
}
UInt32 GetSampleCount(qmf_Track* track, UInt32* count) { return MP4LIB_CONV(mp4_ApPs_GetSampleCount(track, count)); }
UInt32 GetSampleInfo(qmf_Track* track, UInt32 number, UInt32 withChunk, qmf_SampleInfo* info) {
    return MP4LIB_CONV(mp4_ApPs_GetSampleInfo(track, number, withChunk, info));
}
UInt32 GetSampleTime(qmf_Track* track, UInt32 number, UInt32* decodeTime, UInt32* duration) {
    return MP4LIB_CONV(mp4_ApPs_GetSampleTime(track, number, decodeTime, duration));
}
UInt32 GetSampleNoByTime(qmf_Track* track, UInt32 time, UInt32* number, UInt32 forward, UInt8* isSync,
                         UInt32* offset) {
    *number = 0;
    *isSync = 0;
    *offset = 0;
    UInt32 sync = 0;
    UInt32 r = mp4_ApPs_GetSampleAtTime(track, time, number, forward == 1 ? 1 : 0, &sync, offset);
    if (r == 0 && sync == 1) *isSync = 1;
    return MP4LIB_CONV(r);
}
UInt32 SearchSyncSample(qmf_Track* track, UInt32 start, UInt32 direction, UInt32* sync, UInt32* distance) {
    return MP4LIB_CONV(mp4_ApPs_GetSyncSample(track, start, direction, sync, distance));
}
UInt32 GetEditListCount(qmf_Track* track, UInt32* count) { return MP4LIB_CONV(mp4_ApPs_GetEditCount(track, count)); }
UInt32 GetEditListEntry(qmf_Track* track, UInt32 number, UInt32* segmentDuration, Int32* mediaTime, UInt32* rate) {
    return MP4LIB_CONV(mp4_ApPs_GetEdit(track, number, segmentDuration, mediaTime, rate));
}
UInt32 AddEditListEntry(qmf_Track* track, UInt32 segmentDuration, Int32 mediaTime, UInt32 rate) {
    return MP4LIB_CONV(mp4_ApRc_AddEdit(track, segmentDuration, mediaTime, rate));
}
UInt32 ClearEditList(qmf_Track* track) { return MP4LIB_CONV(mp4_ApRc_DeleteEditList(track)); }
UInt32 GetSampleDesCount(qmf_Track* track, UInt32* count) { return MP4LIB_CONV(mp4_ApPs_GetSampleDesCount(track, count)); }
UInt32 GetSampleDesHndl(qmf_Track* track, UInt32 number, qmf_SampleEntry** description) {
    return MP4LIB_CONV(mp4_ApPs_GetSampleDes(track, number, description));
}
UInt32 SetVideoTrack(qmf_Track* track, UInt32 width, UInt32 height) {
    return MP4LIB_CONV(mp4_ApRc_SetVideoTrack(track, width, height, kFormatType));
}
UInt32 SetAudioTrack(qmf_Track* track) { return MP4LIB_CONV(mp4_ApRc_SetAudioTrack(track, kFormatType)); }
UInt32 SetTrackPresentationType(qmf_Track* track, UInt32 type, UInt32 second) {
    return MP4LIB_CONV(mp4_ApRc_SetTrackPresentationType(track, type, second));
}
UInt32 AddDataRef(qmf_Track* track, const char* location, qmf_DataRefEntry** reference) {
    return MP4LIB_CONV(mp4_ApRc_AddDataRef(track, location, reference));
}
UInt32 AddVideoSampleDes(qmf_Track* track, const qmf_VideoSampleDesParam* param, qmf_SampleEntry** description) {
    return MP4LIB_CONV(mp4_ApRc_AddVideoSampleDes(track, param, description));
}
UInt32 AddAudioSampleDes(qmf_Track* track, const qmf_AudioSampleDesParam* param, qmf_SampleEntry** description) {
    return MP4LIB_CONV(mp4_ApRc_AddAudioSampleDes(track, param, description));
}
UInt32 AddSamples(qmf_Track* track, UInt32 count, UInt32 duration, UInt32 dataOffset, UInt32 size, UInt32 nonSync,
                  UInt32 compositionOffset) {
    return MP4LIB_CONV(mp4_ApRc_AddSample(track, count, duration, dataOffset, size, nonSync, compositionOffset));
}
UInt32 EndChunk(qmf_Track* track) { return MP4LIB_CONV(mp4_ApRc_CloseChunk(track)); }

UInt32 GetVisualSampleDes(qmf_SampleEntry* description, qmf_VideoSampleDesParam* param) {
    return MP4LIB_CONV(mp4_ApPs_GetVideoSampleDes(description, param));
}
UInt32 GetAudioSampleDes(qmf_SampleEntry* description, qmf_AudioSampleDesParam* param) {
    return MP4LIB_CONV(mp4_ApPs_GetAudioSampleDes(description, param));
}
UInt32 GetDecoderConfigDes(qmf_SampleEntry* description, qmf_DecoderConfig* config) {
    return MP4LIB_CONV(mp4_ApPs_GetDecoderConfig(description, config));
}
UInt32 GetDecoderSpecificInfo(qmf_SampleEntry* description, UInt32 length, UInt8* bytes) {
    return MP4LIB_CONV(mp4_ApPs_GetDecoderSpecificInfo(description, 1, length, bytes));
}
UInt32 GetESDescriptorSize(qmf_SampleEntry* description, UInt32* size) {
    return MP4LIB_CONV(mp4_ApPs_GetESDesLength(description, size));
}
UInt32 GetAVCConfig(qmf_SampleEntry* description, UInt8 config[4], UInt32* spsCount, UInt32* ppsCount) {
    return MP4LIB_CONV(mp4_ApPs_GetAVCConfig(description, config, spsCount, ppsCount));
}
UInt32 GetAVCSeqParamSetSize(qmf_SampleEntry* description, UInt32 number, UInt16* size) {
    return MP4LIB_CONV(mp4_ApPs_GetSeqParamSetLength(description, number, size));
}
UInt32 GetAVCPicParamSetSize(qmf_SampleEntry* description, UInt32 number, UInt16* size) {
    return MP4LIB_CONV(mp4_ApPs_GetPicParamSetLength(description, number, size));
}
UInt32 GetAVCSeqParamSet(qmf_SampleEntry* description, UInt32 number, UInt8* bytes) {
    return MP4LIB_CONV(mp4_ApPs_GetSeqParamSet(description, number, 0, 0, bytes));
}
UInt32 GetAVCPicParamSet(qmf_SampleEntry* description, UInt32 number, UInt8* bytes) {
    return MP4LIB_CONV(mp4_ApPs_GetPicParamSet(description, number, 0, 0, bytes));
}
UInt32 SetAVCConfig(qmf_SampleEntry* description, const UInt8 config[4]) {
    return MP4LIB_CONV(mp4_ApRc_SetAVCConfig(description, config));
}
UInt32 AddAVCSeqParamSet(qmf_SampleEntry* description, UInt16 size, const UInt8* bytes) {
    return MP4LIB_CONV(mp4_ApRc_AddAVCSeqParamSet(description, size, bytes));
}
UInt32 AddAVCPicParamSet(qmf_SampleEntry* description, UInt16 size, const UInt8* bytes) {
    return MP4LIB_CONV(mp4_ApRc_AddAVCPicParamSet(description, size, bytes));
}
UInt32 SetMpeg4ESDesByParam(qmf_SampleEntry* description, const EsParam* p, UInt32 size, const UInt8* bytes) {
    return MP4LIB_CONV(mp4_ApRc_SetMpeg4ESDesByParam(description, p->objectTypeIndication, p->streamType,
                                                     p->bufferSize, p->maxBitrate, p->avgBitrate, size, bytes,
                                                     kFormatType));
}

UInt32 GetDataRefLocationSize(qmf_DataRefEntry* reference, UInt32* size) {
    return MP4LIB_CONV(mp4_ApPs_GetDataRefLocationLength(reference, size));
}

}  // namespace Mp4libIf
